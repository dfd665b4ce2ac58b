// Saves and undo snapshots write every clip's element: µs per clip element through the file and the
// stream writer with the layer document unchanged, with the packed document kept between writes
// and packed afresh each time.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <memory>

#include "engine/project/SplicerClass.h"
#include "foundation/ContainerFile.h"
#include "foundation/ContainerStream.h"

namespace {

// A photo clip with a censorship area, an audio entry and the blank layer document; its work
// folder below a temporary data folder.
TVideoItemPhoto& ClipElementBenchClip() {
  static QTemporaryDir Data(QDir::tempPath() + QStringLiteral("/tessaromedia-bench-clip-XXXXXX"));
  static std::unique_ptr<TVideoItemPhoto> Clip = [] {
    qputenv("XDG_DATA_HOME", Data.path().toUtf8());
    auto V = std::make_unique<TVideoItemPhoto>();
    V->PhotoFile = QStringLiteral("/home/user/Pictures/photo.jpg");
    V->PhotoSize = TPoint(4000, 3000);
    V->EffectsData = QStringLiteral("<Effects><Rotate Enabled=\"1\"/></Effects>");
    V->Censors()->GetCensorArea(V->Censors()->AddCensorship())->AddKeyPoint(1000);
    V->AudioList->AudioFiles.push_back(TAudioFile{QStringLiteral("/home/user/a.mp3"), QString(), 0, 5000, QString()});
    V->PreviewMini().SetSize(96, 54);
    V->PreviewMini().Clear(0xFF405060u);
    return V;
  }();
  return *Clip;
}

void BM_ClipElementFileWriter(benchmark::State& State) {
  TVideoItemPhoto& V = ClipElementBenchClip();
  const bool Cache = State.range(0) != 0;
  V.DropLayerPackCache();
  for (auto _ : State) {
    if (!Cache) V.DropLayerPackCache();
    QByteArray Bytes;
    QBuffer B(&Bytes);
    B.open(QIODevice::ReadWrite);
    TProjectFile F;
    F.AttachStream(&B, false, 0, false);
    V.SaveToFile(F.AddElementXML(QStringLiteral("Project")), F);
    benchmark::DoNotOptimize(Bytes.size());
  }
  State.SetLabel(Cache ? "pack kept" : "packed each time");
}
BENCHMARK(BM_ClipElementFileWriter)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_ClipElementStreamWriter(benchmark::State& State) {
  TVideoItemPhoto& V = ClipElementBenchClip();
  const bool Cache = State.range(0) != 0;
  V.DropLayerPackCache();
  for (auto _ : State) {
    if (!Cache) V.DropLayerPackCache();
    TProjectStream S;
    V.SaveToStream(S.AddElementXML(QStringLiteral("Project")), S);
    benchmark::DoNotOptimize(S.Stream()->size());
  }
  State.SetLabel(Cache ? "pack kept" : "packed each time");
}
BENCHMARK(BM_ClipElementStreamWriter)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
