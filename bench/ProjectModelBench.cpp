// Saving and loading a generated project of 1,000 clips: 700 videos over ten 2-s 320 x 240 H.264
// files, 200 photos over ten 640 x 480 JPEGs, 50 titles and 50 slides, each with an effects text and
// a colour correction, one in ten with a censorship area of ten key points, and 200 audio entries.
// Reports SaveProject, SaveProjectBkp and LoadProject (warm file cache) warm and cold by phase, and
// the load with its caches switched off as the reference.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "BenchMedia.h"
#include "Units/foundation/vx_Consts.h"
#include "Units/project/ProjectLoadCache.h"
#include "Units/project/SplicerClass.h"
#include "Units/project/StoryboardModel.h"
#include "platform/raster/Bitmap32.h"

namespace {

struct TProjectModelBench {
  QTemporaryDir Dir{QDir::tempPath() + QStringLiteral("/tessaromedia-bench-project-XXXXXX")};
  TStoryboardModel Board;
  std::unique_ptr<TProjectSplicer> P;
  QString File;
  bool Ok = false;
};

TProjectModelBench& ProjectModelBenchData() {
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

void BM_ProjectSave(benchmark::State& State) {
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  for (auto _ : State) B.P->SaveProject(B.File, false, true);
}
BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProjectSaveBkp(benchmark::State& State) {
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  for (auto _ : State) {
    B.P->Modified = true;
    B.P->SaveProjectBkp();
  }
}
BENCHMARK(BM_ProjectSaveBkp)->Unit(benchmark::kMillisecond)->Iterations(3);

// One load of the generated project into a fresh project object; only the load is timed (making and
// freeing the project object is not). The load's phases go to the counters, in seconds.
void ProjectModelBenchLoad(benchmark::State& State, TProjectModelBench& B, bool DropCaches) {
  TProjectLoadTimes Sum;
  for (auto _ : State) {
    State.PauseTiming();
    if (DropCaches) DropProjectLoadCaches();
    auto Board = std::make_unique<TStoryboardModel>();
    auto L = std::make_unique<TProjectSplicer>();
    L->StoryBoard = Board.get();
    State.ResumeTiming();
    L->LoadProject(B.File, nullptr);
    benchmark::DoNotOptimize(L->List.size());
    State.PauseTiming();
    const TProjectLoadTimes T = LastProjectLoadTimes();
    Sum.Parse += T.Parse;
    Sum.Clips += T.Clips;
    Sum.Probes += T.Probes;
    Sum.Pictures += T.Pictures;
    Sum.LayersTracks += T.LayersTracks;
    Sum.Names += T.Names;
    Sum.LongestEventGap = std::max(Sum.LongestEventGap, T.LongestEventGap);
    L.reset();
    Board.reset();
    State.ResumeTiming();
  }
  const double N = double(std::max<benchmark::IterationCount>(State.iterations(), 1));
  State.counters["parse_s"] = Sum.Parse / N;
  State.counters["clips_s"] = Sum.Clips / N;
  State.counters["probes_s"] = Sum.Probes / N;
  State.counters["pictures_s"] = Sum.Pictures / N;
  State.counters["layers_tracks_s"] = Sum.LayersTracks / N;
  State.counters["names_s"] = Sum.Names / N;
  State.counters["longest_event_gap_s"] = Sum.LongestEventGap;
}

// Warm: a load ran before, so the blank layer document every clip starts from is kept; the
// per-load caches (probes, frames, pictures) start empty in every load, as they always do.
void BM_ProjectLoadWarm(benchmark::State& State) {
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  SetProjectLoadCachesEnabled(true);
  {
    TStoryboardModel Board;
    TProjectSplicer L;
    L.StoryBoard = &Board;
    L.LoadProject(B.File, nullptr);
  }
  ProjectModelBenchLoad(State, B, false);
}
BENCHMARK(BM_ProjectLoadWarm)->Unit(benchmark::kMillisecond)->Iterations(3);

// Cold: the process-wide caches are dropped before every load, as at the program's first load.
// The operating system's file cache stays warm: it cannot be dropped from here.
void BM_ProjectLoadCold(benchmark::State& State) {
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  SetProjectLoadCachesEnabled(true);
  ProjectModelBenchLoad(State, B, true);
}
BENCHMARK(BM_ProjectLoadCold)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: the same load with every cache switched off (each clip unpacks the blank document,
// every video is probed and decoded for each of its clips, every photo decoded for its size).
// "cached_speedup" is its time over the warm cached load's, timed in the same run.
void BM_ProjectLoadUncached(benchmark::State& State) {
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  auto Once = [&B] {
    TStoryboardModel Board;
    TProjectSplicer L;
    L.StoryBoard = &Board;
    L.LoadProject(B.File, nullptr);
    return LastProjectLoadTimes().Total;
  };
  SetProjectLoadCachesEnabled(true);
  Once();
  const double Cached = Once();
  SetProjectLoadCachesEnabled(false);
  ProjectModelBenchLoad(State, B, true);
  SetProjectLoadCachesEnabled(true);
  const double Uncached = LastProjectLoadTimes().Total;
  State.counters["cached_speedup"] = Cached > 0 ? Uncached / Cached : 0;
}
BENCHMARK(BM_ProjectLoadUncached)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
