// The generated project of the project-model benchmarks: 1,000 clips, 700 videos over ten 2-s
// 320 x 240 H.264 files, 200 photos over ten 640 x 480 JPEGs, 50 titles and 50 slides, each with an
// effects text and a colour correction, one in ten with a censorship area of ten key points, and
// 200 audio entries; saved once as a project file. Made on first use.
#pragma once

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "BenchMedia.h"
#include "Units/foundation/vx_Consts.h"
#include "Units/project/SplicerClass.h"
#include "Units/project/StoryboardModel.h"
#include "platform/raster/Bitmap32.h"

struct TProjectModelBench {
  QTemporaryDir Dir{QDir::tempPath() + QStringLiteral("/tessaromedia-bench-project-XXXXXX")};
  TStoryboardModel Board;
  std::unique_ptr<TProjectSplicer> P;
  QString File;
  bool Ok = false;
};

inline TProjectModelBench& ProjectModelBenchData() {
  static TProjectModelBench B;
  static bool Made = false;
  if (Made) return B;
  Made = true;
  qputenv("XDG_DATA_HOME", B.Dir.path().toUtf8());
  AppDataPath = B.Dir.path() + QStringLiteral("/data/");
  QStringList Videos, Photos;
  for (int i = 0; i < 10; ++i) {
    Videos << MakeBenchFile(QStringLiteral("v%1.mp4").arg(i),
                            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("testsrc=size=320x240:rate=25:duration=2"), QStringLiteral("-c:v"),
                             QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    QImage I(640, 480, QImage::Format_RGB32);
    I.fill(qRgb(20 * i, 100, 200));
    Photos << B.Dir.path() + QStringLiteral("/p%1.jpg").arg(i);
    I.save(Photos.last(), "JPEG");
  }
  if (Videos.contains(QString())) return B;
  B.P = std::make_unique<TProjectSplicer>();
  B.P->StoryBoard = &B.Board;
  std::vector<std::unique_ptr<TVideoItemFile>> Probed(10);
  for (int i = 0; i < 10; ++i) {
    Probed[size_t(i)] = std::make_unique<TVideoItemFile>();
    Probed[size_t(i)]->LoadFromFileVideo(Videos[i]);
  }
  const QString Effects = QStringLiteral("<Effects><Rotate Enabled=\"-1\"/><Sepia/><Blur/></Effects>");
  TBitmap32 Preview(32, 18);
  for (int i = 0; i < 1000; ++i) {
    std::unique_ptr<TVideoItem> V;
    if (i % 20 < 14) {
      V = TProjectSplicer::DuplicateItem(*Probed[size_t(i % 10)]);
    } else if (i % 20 < 18) {
      auto F = std::make_unique<TVideoItemPhoto>();
      F->PhotoFile = Photos[i % 10];
      V = std::move(F);
    } else if (i % 20 == 18) {
      V = std::make_unique<TVideoItemTitles>();
    } else {
      V = std::make_unique<TVideoItemSlide>();
    }
    V->EffectsData = Effects;
    V->UpdateVideo.Brightness = 10;
    if (i % 10 == 0) {
      TCensorArea* A = V->Censors()->GetCensorArea(V->Censors()->AddCensorship());
      for (int k = 0; k < 10; ++k) A->AddKeyPoint(k * 100);
    }
    B.P->AddItem(std::move(V), false, true, -1, true, &Preview);
  }
  for (int i = 0; i < 200; ++i)
    B.P->AudioList->AudioFiles.push_back(TAudioFile{Videos[i % 10], QString(), 0, 2000, QString()});
  B.File = B.Dir.path() + QStringLiteral("/bench.prjnsp");
  B.P->SaveProject(B.File, false, true);
  B.Ok = true;
  return B;
}

