// Timeline edit gestures in the main window on the generator's 1,000-clip project (BenchProject.h),
// every lane linked, in ms of processor time of the user-interface thread: the press, one move step
// and the release of a right trim sent as mouse input to the control, a clip moved across 500
// positions (the drop as the clip lane carries it out), a mouse move step while a clip is dragged,
// and the undo after the trim and after the move; beside them one whole-project AddRecord timed in
// the same run, the snapshot every such gesture takes. Aims: a move step at most 1 ms, a release at
// most three times that snapshot.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include "BenchProject.h"
#include "BenchProjectWindow.h"
#include "BenchClock.h"
#include "program/window/Main.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "plx/PlxObject.h"

namespace {

void TleMouse(TTimeLineEx& C, QEvent::Type Type, QPoint P) {
  const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent e(Type, QPointF(P), QPointF(C.mapToGlobal(P)), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(&C, &e);
}

// The first point of the clip lane whose hit test satisfies Want; (-1, -1) when none.
QPoint TleFind(TTimeLineEx& C, const std::function<bool(const THitTestInfoSlide&)>& Want) {
  const TTimeLineLayerSlides& L = *C.TimeLineBlock->LayerSlides;
  for (int y = L.Top; y < std::min(L.Top + L.Height(), C.height()); ++y)
    for (int x = 92; x < C.width() - 20; ++x)
      if (Want(L.HitTestClient(TPoint(x, y), -1))) return QPoint(x, y);
  return QPoint(-1, -1);
}

}  // namespace

void BM_TimelineEditGestures(benchmark::State& State) {
  TMainForm* W = BenchProjectWindow();
  if (!W) return State.SkipWithError("no fixtures or the project did not open whole");
  TTimeLineEx& C = *W->TimeLineEx;
  THistorySPManager& H = *W->HistoryManager;
  double Snapshot = 0, TrimPress = 0, TrimStep = 0, TrimRelease = 0, TrimUndo = 0;
  double MoveStep = 0, MoveRelease = 0, MoveUndo = 0;
  int32_t Clip = 10;  // where the view is scrolled to
  bool Ok = true;
  for (auto _ : State) {
    // The reference: a whole-project AddRecord beside one already kept (as every gesture's is).
    H.Clear();
    H.AddRecord(thssrtStandard);
    Snapshot += BenchThreadCpu([&] { H.AddRecord(thssrtStandard); });
    H.DelLastRecord();

    // A right trim of the first clip in view with a handle, sent as mouse input.
    C.ScrollToFrame(Clip);
    C.Resize();
    const QPoint From = TleFind(C, [&](const THitTestInfoSlide& h) { return h.IsSeparatorRight && h.SlideIndex >= 0; });
    if (From.x() < 0) {
      Ok = false;
      break;
    }
    Clip = C.TimeLineBlock->LayerSlides->HitTestClient(TPoint(From.x(), From.y()), -1).SlideIndex;
    TrimPress += BenchThreadCpu([&] { TleMouse(C, QEvent::MouseButtonPress, From); });
    TleMouse(C, QEvent::MouseMove, From + QPoint(-2, 0));
    TrimStep += BenchThreadCpu([&] { TleMouse(C, QEvent::MouseMove, From + QPoint(-6, 0)); });
    TrimRelease += BenchThreadCpu([&] { TleMouse(C, QEvent::MouseButtonRelease, From + QPoint(-6, 0)); });
    TrimUndo += BenchThreadCpu([&] { H.Undo(); });

    // Mouse steps while a clip body is dragged, released where it started.
    const QPoint Body = TleFind(C, [&](const THitTestInfoSlide& h) {
      return h.IsSlide && !h.IsSeparatorLeft && !h.IsSeparatorRight && h.SlideIndex == Clip + 1;
    });
    if (Body.x() >= 0) {
      TleMouse(C, QEvent::MouseButtonPress, Body);
      for (int i = 1; i <= 4; ++i) TleMouse(C, QEvent::MouseMove, Body + QPoint(4 * i, 0));
      MoveStep += BenchThreadCpu([&] { TleMouse(C, QEvent::MouseMove, Body + QPoint(20, 0)); });
      TleMouse(C, QEvent::MouseMove, Body);
      TleMouse(C, QEvent::MouseButtonRelease, Body);
    }

    // A clip moved across 500 positions: the drop as the clip lane carries it out.
    const int32_t To = Clip < 500 ? Clip + 500 : Clip - 500;
    MoveRelease += BenchThreadCpu([&] {
      C.OnStartMoveFrames(&C);
      C.OnBeforeMoveFrames(&C, To);
      C.SelectFrame(Clip, false, false);
      C.MoveSelection(Clip, To);
      C.OnMoveFrames(&C, To, true);
    });
    MoveUndo += BenchThreadCpu([&] { H.Undo(); });
    Clip = Clip < 100 ? 300 : 10;
  }
  if (!Ok) return State.SkipWithError("no trim handle found");
  const double N = double(State.iterations());
  State.counters["snapshot_ms"] = Snapshot / N;
  State.counters["trim_press_ms"] = TrimPress / N;
  State.counters["trim_step_ms"] = TrimStep / N;
  State.counters["trim_release_ms"] = TrimRelease / N;
  State.counters["trim_undo_ms"] = TrimUndo / N;
  State.counters["move_step_ms"] = MoveStep / N;
  State.counters["move_release_ms"] = MoveRelease / N;
  State.counters["move_undo_ms"] = MoveUndo / N;
  State.counters["trim_release_per_snapshot"] = Snapshot > 0 ? TrimRelease / Snapshot : 0;
  State.counters["move_release_per_snapshot"] = Snapshot > 0 ? MoveRelease / Snapshot : 0;
  State.counters["step_target_ms"] = 1;
  State.counters["release_target_per_snapshot"] = 3;
  // The split at the cursor and its undo go here, beside the trim and the move:
  // State.counters["split_ms"], State.counters["split_undo_ms"], State.counters["split_per_snapshot"].
  BenchCloseProjectWindow();
}
BENCHMARK(BM_TimelineEditGestures)->Unit(benchmark::kMillisecond)->Iterations(3);
