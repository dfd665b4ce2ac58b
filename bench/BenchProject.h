// The generated project of the project-model benchmarks, of the generator's benchmark shape
// (tests/support/ProjectGenerator: 1,000 clips of every kind, music, voice, overlay and video-layer
// tracks), saved once as a project file. Made on first use, outside every timed region.
#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "engine/project/ProjectHost.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "foundation/Consts.h"
#include "support/ProjectGenerator.h"

// The main window as far as a history needs one: the layer-parameters document it writes back is
// the one it was given.
class TModelOnlyHost : public IProjectHost {
public:
  double GetAspect() override { return DefaultProjectAspect; }
  void PlayerVideoLayersSetLevelCount(int32_t) override {}
  void SetCaption(const QString&) override {}
  void LoadPlxParamsLayersFromString(const QString& Text) override { Params = Text; }
  QString GetPLXParamsLayers() override { return Params; }
  QString Params;
};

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
  const TProjectShape Shape = TProjectShape::Benchmark();
  const TGeneratedMedia Media = GenerateProjectMedia(B.Dir.path() + QStringLiteral("/media/"), Shape);
  if (!Media.Ok) return B;
  B.P = std::make_unique<TProjectSplicer>();
  B.P->StoryBoard = &B.Board;
  GenerateProject(*B.P, Media, Shape);
  B.File = B.Dir.path() + QStringLiteral("/bench.prjnsp");
  B.P->SaveProject(B.File, false, true);
  B.Ok = QFile::exists(B.File);
  return B;
}
