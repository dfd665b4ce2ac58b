// The clipboard of the timeline on the generator's 1,000-clip project (BenchProject.h), in ms of
// processor time of the user-interface thread:
// - clips: the copy of 100 clips and their paste at the end of the storyboard, per clip, beside
//   AddItem of copies of the same clips timed in the same run, and the longest stall of the event
//   loop while the paste runs (the gap between two turns of a zero-interval timer, wall time);
// - layers: the copy and the paste of 200 overlay tracks of text into another layer document,
//   beside the write and read of the project's layer section (the layer document and the overlay
//   lane) holding the same tracks, and the lane alone for comparison.
// Aims: the clip paste at most 1.3 times AddItem per clip, the layer paste at most twice the section.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "BenchProject.h"
#include "BenchClock.h"
#include "support/LayerDocFixture.h"
#include "program/window/Main.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassLayers.h"
#include "engine/project/StoryboardModel.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/ContainerStream.h"
#include "plx/PlxObject.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"

namespace {

constexpr int32_t kCbClips = 100;
constexpr int32_t kCbTracks = 200;

}  // namespace

void BM_ClipboardClips(benchmark::State& State) {
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  InitPlxEngine();
  auto W = std::make_unique<TMainForm>();
  W->resize(1400, 900);
  W->show();
  W->ProjectOpen(B.File);
  W->SetAutosaveEnabled(false);
  TTimeLineEx& TL = *W->TimeLineEx;
  const int32_t Count = W->Editor->Count();
  if (Count != TProjectShape::Benchmark().Clips) return State.SkipWithError("the project did not open whole");
  double Copy = 0, Paste = 0, Add = 0, Stall = 0, Clips = 0;
  for (auto _ : State) {
    // The copy of clips 100 .. 199, then their paste at the end.
    TL.DeselectAll(-1);
    TL.SetFrameIndex(100);
    for (int32_t i = 100; i < 100 + kCbClips; ++i) TL.FrameList().GetFrame(i)->SetSelect(true);
    Copy += BenchThreadCpu([&] { W->PopupMenuTimeLineCopyClpbrdClick(); });
    TL.DeselectAll(-1);
    TL.SetFrameIndex(-1);
    QElapsedTimer Clock;
    qint64 Last = 0, Longest = 0;
    QTimer Turn;
    Turn.setInterval(0);
    QObject::connect(&Turn, &QTimer::timeout, [&] {
      const qint64 Now = Clock.elapsed();
      Longest = std::max(Longest, Now - Last);
      Last = Now;
    });
    Clock.start();
    Turn.start();
    Paste += BenchThreadCpu([&] { W->PopupMenuTimeLinePasteClick(nullptr); });
    Turn.stop();
    Stall = std::max(Stall, double(std::max(Longest, Clock.elapsed() - Last)));
    // The clips the paste placed (a title whose picture is not beside its template is left out).
    const int32_t Placed = W->Editor->Count() - Count;
    if (Placed < kCbClips / 2) return State.SkipWithError("the paste placed too few clips");
    Clips += Placed;
    // The reference: copies of the same clips added at the end.
    std::vector<std::unique_ptr<TVideoItem>> Copies;
    for (int32_t i = Count; i < W->Editor->Count(); ++i)
      Copies.push_back(TProjectSplicer::DuplicateItem(*TL.FrameList().GetFrame(i)->DataPointer));
    W->HistoryManager->Undo();
    Add += BenchThreadCpu([&] {
      for (auto& C : Copies) W->Editor->AddItem(std::move(C), false, true, 0, false, nullptr);
    });
    for (int32_t i = W->Editor->Count() - 1; i >= Count; --i) W->Editor->Delete(i);
  }
  const double N = double(State.iterations()) * kCbClips;
  State.counters["copy_per_clip_ms"] = Copy / N;
  State.counters["paste_per_clip_ms"] = Clips > 0 ? Paste / Clips : 0;
  State.counters["additem_per_clip_ms"] = Clips > 0 ? Add / Clips : 0;
  State.counters["paste_per_additem"] = Add > 0 ? Paste / Add : 0;
  State.counters["paste_target_per_additem"] = 1.3;
  State.counters["longest_stall_ms"] = Stall;
  W->FormClose();
  W.reset();
  QApplication::clipboard()->clear();
}
BENCHMARK(BM_ClipboardClips)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ClipboardLayers(benchmark::State& State) {
  InitPlxEngine();
  TLayerDocFixture From;
  TlayersList& Lane = From.Board.LayerLayers();
  for (int32_t i = 0; i < kCbTracks; ++i) {
    auto T = std::make_unique<TLayerTrack>(&Lane);
    T->Level = i % 8;
    T->CutBegin = 500 * i;
    T->CutEnd = 500 * i + 3000;
    auto* L = TPlxLayerText::Create(From.Page());
    L->Text()->SetText(QStringLiteral("Титр %1").arg(i));
    L->SetLocation(TFloatRect(10, 10 + i % 20, 300, 80 + i % 20));
    T->ID = Lane.GetNextID();
    L->SetID(T->ID);
    T->AddPlxLayer(T->ID, L);
    Lane.AppendLayer(std::move(T));
  }
  double Copy = 0, Paste = 0, Section = 0, Lanes = 0;
  for (auto _ : State) {
    QByteArray Bytes;
    Copy += BenchThreadCpu([&] {
      TProjectStream S;
      TElementDocXML* Root = S.AddElementXML(QStringLiteral("CutLayer"));
      for (int32_t i = 0; i < Lane.Count(); ++i) WriteLayerItem(*Lane.GetLayer(i), Root, S, false);
      S.FlushXML();
      Bytes = S.Stream()->data();
    });
    TLayerDocFixture Into;
    TProjectStream S;
    S.LoadFromBytes(Bytes);
    int32_t Pasted = 0;
    Paste += BenchThreadCpu([&] { Pasted = PasteLayersFromStream(S, Into.View, Into.Board); });
    if (Pasted != kCbTracks) return State.SkipWithError("the paste did not make every layer");
    // The reference: the project's layer section, that is the layer document and the lane, written
    // and read into a document and a lane of their own.
    TLayerDocFixture Other;
    Section += BenchThreadCpu([&] {
      QString Document;
      if (!From.View->SaveToString(Document)) return;
      const QString Text = SaveLayersToString(Lane, false);
      LoadTemplateFromString(Other.View, Document, QString(), QString(), QString());
      LoadLayersFromString(Text, Other.Board.LayerLayers(), false, nullptr);
    });
    if (!Other.Page() || Other.Page()->Layers()->Count() != kCbTracks) return State.SkipWithError("the section did not read");
    // The lane alone, for comparison: the track values without the layers' objects.
    TStoryboardModel Bare;
    Lanes += BenchThreadCpu([&] { LoadLayersFromString(SaveLayersToString(Lane, false), Bare.LayerLayers(), false, nullptr); });
  }
  const double N = double(State.iterations());
  State.counters["copy_ms"] = Copy / N;
  State.counters["paste_ms"] = Paste / N;
  State.counters["section_write_read_ms"] = Section / N;
  State.counters["lane_only_write_read_ms"] = Lanes / N;
  State.counters["paste_per_section"] = Section > 0 ? Paste / Section : 0;
  State.counters["paste_target_per_section"] = 2;
  Lane.Clear();
}
BENCHMARK(BM_ClipboardLayers)->Unit(benchmark::kMillisecond)->Iterations(3);
