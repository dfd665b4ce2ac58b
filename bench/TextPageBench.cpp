// The text layer's property page in the main window, offscreen:
//
//   BM_TextPageMemoKeystroke  one keystroke in the page's text box with 50 overlay layers in the
//     project (the page applied to the layer and the template saved), against the template save alone
//     in the same run: processor µs of the user-interface thread for each (keystroke_us, save_us) and
//     their ratio (ratio_to_save). Targets: at most 1.5 and under 16 ms.
//   BM_TextPageShadowBar  one move of the shadow's angle bar on a 1920 x 1080 page with a large text
//     layer, against that layer's redraw alone in the same run: processor µs of each (bar_us,
//     redraw_us) and their ratio (ratio_to_redraw). Target: at most 1.3.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <cstdio>
#include <memory>

#include "BenchBoxCloser.h"
#include "BenchClock.h"
#include "program/window/Main.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/PosBar.h"
#include "program/routines/LibMainForm.h"
#include "plx/PlxFormat.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/MainWindowSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"

namespace {

std::unique_ptr<TMainForm> TextPageWindow() {
  InitPlxEngine();
  auto W = std::make_unique<TMainForm>();
  W->resize(1920, 1080);
  W->show();
  QCoreApplication::processEvents();
  return W;
}

// The window over a small project of clips, with Layers text layers on tracks of their own and the
// text page open on the last one.
TPlxLayerText* OpenTextPage(TMainForm& W, int32_t Layers, const TFloatRect& Box, float Height) {
  TProjectShape Shape = TProjectShape::Small();
  Shape.OverlayTracks = 0;
  Shape.VideoLayerTracks = 0;
  const QString File =
      GenerateProjectFile(TestRootDir() + QStringLiteral("textpage/"), Shape, QStringLiteral("text.prjnsp"));
  if (File.isEmpty()) return nullptr;
  OpenSharedProject(W, File);
  auto* Page = dynamic_cast<TPlxPage*>(W.PlxView()->Pages()->Item(0));
  if (!Page) return nullptr;
  TPlxLayerText* Last = nullptr;
  for (int32_t i = 0; i < Layers; ++i) {
    auto* L = TPlxLayerText::Create(Page);
    L->Text()->SetText(QStringLiteral("Надпись %1").arg(i));
    L->Text()->SetHeight(Height);
    L->SetLocation(Box);
    W.AddLayerTrackAtCursor(L, 5000);
    Last = L;
  }
  W.SaveTemplate();
  QCoreApplication::processEvents();
  // The layer as the last track holds it now.
  TlayersList& Tracks = W.TimeLineEx->LayerLayers();
  if (Tracks.Count() > 0) Last = dynamic_cast<TPlxLayerText*>(Tracks.GetLayer(Tracks.Count() - 1)->GetPlxLayerFromIndex(0));
  if (!Last) return nullptr;
  W.PlxView()->SelectLayer(Last, false);
  W.SpeedButtonOptionsClick();
  QApplication::processEvents();
  if (!W.PanelTextOptions || !W.PanelTextOptions->isVisible())
    std::fprintf(stderr, "text page: page %d active %d clips %d\n", W.PanelTextOptions != nullptr,
                 W.PlxView()->GetActiveLayerCount(), int(W.Editor->Count()));
  return W.PanelTextOptions && W.PanelTextOptions->isVisible() ? Last : nullptr;
}

}  // namespace

void BM_TextPageMemoKeystroke(benchmark::State& State) {
  TBenchBoxCloser Closer;
  auto W = TextPageWindow();
  if (!OpenTextPage(*W, 50, TFloatRect(100, 100, 600, 200), 60)) return State.SkipWithError("no text page");
  W->MemoText->setFocus();
  double Key = 0, Save = 0;
  int64_t N = 0;
  for (auto _ : State) {
    Key += BenchThreadCpu([&] { QTest::keyClick(W->MemoText, N % 2 ? Qt::Key_Backspace : Qt::Key_A); });
    Save += BenchThreadCpu([&] { W->SaveTemplate(); });
    // The history grows by a step a keystroke; it is emptied outside the timing.
    if (W->HistoryManager->Count() > 50) W->HistoryManager->Clear();
    ++N;
  }
  W->FormClose();
  const double n = double(std::max<int64_t>(1, N));
  State.counters["keystroke_us"] = Key * 1000 / n;
  State.counters["save_us"] = Save * 1000 / n;
  State.counters["ratio_to_save"] = Save > 0 ? Key / Save : 0;
  State.counters["ratio_target"] = 1.5;
  State.counters["keystroke_target_us"] = 16000;
}
BENCHMARK(BM_TextPageMemoKeystroke)->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_TextPageShadowBar(benchmark::State& State) {
  TBenchBoxCloser Closer;
  auto W = TextPageWindow();
  TPlxLayerText* L = OpenTextPage(*W, 1, TFloatRect(100, 100, 1800, 900), 400);
  if (!L) return State.SkipWithError("no text page");
  TPosbarEx& Bar = *W->AngleTextShadow;
  Bar.OnChangePosBegin(&Bar, TMovingState{}, Bar.Position());
  double Move = 0, Redraw = 0;
  int64_t N = 0;
  for (auto _ : State) {
    const int64_t P = 30 + (N % 2) * 60;
    Move += BenchThreadCpu([&] {
      Bar.SetPosition(P);
      Bar.OnChangePosMoving(&Bar, TMovingState{}, P);
    });
    Redraw += BenchThreadCpu([&] {
      L->BeginUpdate();
      L->EndUpdate(2);
    });
    ++N;
  }
  Bar.OnChangePosEnd(&Bar, TMovingState{}, Bar.Position());
  W->FormClose();
  const double n = double(std::max<int64_t>(1, N));
  State.counters["bar_us"] = Move * 1000 / n;
  State.counters["redraw_us"] = Redraw * 1000 / n;
  State.counters["ratio_to_redraw"] = Redraw > 0 ? Move / Redraw : 0;
  State.counters["ratio_target"] = 1.3;
}
BENCHMARK(BM_TextPageShadowBar)->Unit(benchmark::kMicrosecond)->Iterations(60);
