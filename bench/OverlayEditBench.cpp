// Editing overlays in the main window, offscreen with the window at 1920 x 1080:
//
//   BM_OverlayEditDragStep  one mouse-move step of a drag of a twelve-layer title by its bottom layer
//     (the eleven above follow: the group step), with the canvas repainted, against a plain repaint
//     of the same canvas in the same run: processor µs of the user-interface thread for each
//     (step_us, repaint_us) and their ratio (ratio_to_repaint). Targets: at most 1.3 and under 16 ms.
//   BM_OverlayEditClipsToLayers  40 selected 1080p video clips converted to video layers (undone
//     between runs), against 40 first-frame reads of the same files alone in the same run: wall ms
//     of each and the overhead of the conversion over the reads (overhead). Target: at most 25 %.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchBoxCloser.h"
#include "BenchClock.h"
#include "BenchMedia.h"
#include "program/window/Main.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/Consts.h"
#include "program/routines/LibMainForm.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxLayer.h"
#include "plx/PlxObject.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/MainWindowSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"

namespace {

constexpr int32_t kTitleLayers = 12;
constexpr int32_t kClips = 40;

std::unique_ptr<TMainForm> FullHdWindow() {
  InitPlxEngine();
  auto W = std::make_unique<TMainForm>();
  W->resize(1920, 1080);
  W->show();
  QCoreApplication::processEvents();
  return W;
}

// A document point as a canvas pixel.
QPoint ToCanvas(TPlxProjectView& Canvas, float X, float Y) {
  const TFloatPoint S = Canvas.ViewScale(), Sh = Canvas.ViewShift();
  return QPoint(int(std::lround(X * S.X + Sh.X)), int(std::lround(Y * S.Y + Sh.Y)));
}

void SendMouse(QWidget* To, QEvent::Type Type, const QPoint& At, Qt::MouseButtons Buttons) {
  QMouseEvent E(Type, QPointF(At), To->mapToGlobal(QPointF(At)), Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                Buttons, Qt::NoModifier);
  QApplication::sendEvent(To, &E);
}

// 40 copies of a 2-s 1080p video with sound, each under a name of its own.
QStringList FullHdClips() {
  static QStringList Files;
  if (!Files.isEmpty()) return Files;
  const QString Video = MakeBenchVideoWithTone(QStringLiteral("overlayedit-1920x1080.mp4"), QStringLiteral("1920x1080"));
  if (Video.isEmpty()) return Files;
  QStringList All;
  for (int32_t i = 0; i < kClips; ++i) {
    const QString Copy = BenchFileCopy(Video, i);
    if (Copy.isEmpty()) return Files;
    All << Copy;
  }
  Files = All;
  return Files;
}

}  // namespace

void BM_OverlayEditDragStep(benchmark::State& State) {
  TBenchBoxCloser Closer;
  TProjectShape Shape = TProjectShape::Small();
  Shape.OverlayTracks = 0;
  Shape.VideoLayerTracks = 0;
  const QString File = GenerateProjectFile(TestRootDir() + QStringLiteral("overlayedit/"), Shape,
                                           QStringLiteral("drag.prjnsp"));
  if (File.isEmpty()) return State.SkipWithError("no project");
  auto W = FullHdWindow();
  OpenSharedProject(*W, File);
  auto* Page = dynamic_cast<TPlxPage*>(W->PlxView()->Pages()->Item(0));
  if (W->Editor->Count() == 0 || !Page) return State.SkipWithError("the project did not open");
  W->TimeLineEx->SetTimePosition(0);
  // The title: twelve text layers on one track, drawn bottom to top, each a little higher.
  std::vector<TPlxLayerText*> Title;
  TLayerTrack* Track = nullptr;
  for (int32_t i = 0; i < kTitleLayers; ++i) {
    auto* L = TPlxLayerText::Create(Page);
    L->Text()->SetText(QStringLiteral("Слой %1").arg(i));
    // The bottom layer apart from the others, so that a press in its middle picks it.
    L->SetLocation(i == 0 ? TFloatRect(40, 40, 240, 80) : TFloatRect(300 + 10 * i, 40 + 25 * i, 500 + 10 * i, 60 + 25 * i));
    if (!Track) {
      Track = W->AddLayerTrackAtCursor(L, 5000);
    } else {
      L->SetID(Track->ID * 100 + i);
      W->AddLayerToLayerTrack(L, Track);
    }
    Title.push_back(L);
  }
  if (!Track) return State.SkipWithError("no layer track");
  W->SaveTemplate();
  W->PlxProjectViewRealign();
  W->PlxProjectView->show();
  W->PlxView()->UnSelectLayer(false);
  QApplication::processEvents();
  TPlxProjectView& Canvas = *W->PlxProjectView;
  // The bottom layer picked by a click, then pressed in its middle: a move drag.
  const TFloatRect P = Title[0]->Position();
  const QPoint Mid = ToCanvas(Canvas, (P.Left + P.Right) / 2, (P.Top + P.Bottom) / 2);
  QTest::mouseMove(&Canvas, Mid);
  QTest::mouseClick(&Canvas, Qt::LeftButton, Qt::NoModifier, Mid);
  if (Canvas.GetActiveLayer() != Title[0]) {
    std::fprintf(stderr, "active %p bottom %p top %p at %d,%d canvas %dx%d visible %d scale %g shift %g\n",
                 (void*)Canvas.GetActiveLayer(), (void*)Title[0], (void*)Title.back(), Mid.x(), Mid.y(), Canvas.width(),
                 Canvas.height(), int(Canvas.isVisible()), Canvas.ViewScale().X, Canvas.ViewShift().X);
    return State.SkipWithError("the click did not pick the bottom layer");
  }
  SendMouse(&Canvas, QEvent::MouseButtonPress, Mid, Qt::LeftButton);
  const TFloatRect TopBefore = Title.back()->Position();
  double Step = 0, Repaint = 0;
  int64_t Steps = 0;
  for (auto _ : State) {
    // Back and forth between two points off the press, so every step moves the title.
    const QPoint To = Mid + (Steps % 2 ? QPoint(6, 4) : QPoint(12, 8));
    Step += BenchThreadCpu([&] {
      SendMouse(&Canvas, QEvent::MouseMove, To, Qt::LeftButton);
      Canvas.repaint();
    });
    Repaint += BenchThreadCpu([&] { Canvas.repaint(); });
    ++Steps;
  }
  const bool Followed = Title.back()->Position().Left != TopBefore.Left;
  SendMouse(&Canvas, QEvent::MouseButtonRelease, Mid + QPoint(12, 8), Qt::NoButton);
  const int32_t CanvasWidth = Canvas.width(), CanvasHeight = Canvas.height();
  W->FormClose();
  // A title whose upper layers stayed put timed no group step.
  if (!Followed) return State.SkipWithError("the layers above did not follow the drag");
  const double N = double(std::max<int64_t>(1, Steps));
  State.counters["canvas_w"] = CanvasWidth;
  State.counters["canvas_h"] = CanvasHeight;
  State.counters["step_us"] = Step * 1000 / N;
  State.counters["repaint_us"] = Repaint * 1000 / N;
  State.counters["ratio_to_repaint"] = Repaint > 0 ? Step / Repaint : 0;
  State.counters["ratio_target"] = 1.3;
  State.counters["step_target_us"] = 16000;
}
BENCHMARK(BM_OverlayEditDragStep)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_OverlayEditClipsToLayers(benchmark::State& State) {
  const QStringList Files = FullHdClips();
  if (Files.size() != kClips) return State.SkipWithError("no fixtures");
  TBenchBoxCloser Closer;
  auto W = FullHdWindow();
  W->SetAutosaveEnabled(false);
  NewFilesQueue.clear();
  W->IsDragPhotosOrVideos = true;
  DropClipIndex = 0;
  W->AddFiles(Files);
  // The add queue works through the files; a file it never takes ends the wait after two minutes.
  QElapsedTimer Adding;
  Adding.start();
  while (!(W->Editor->Count() == kClips && NewFilesQueue.empty() && !W->TimerAddNewFiles->Enabled()) &&
         Adding.elapsed() < 120000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  if (W->Editor->Count() != kClips) {
    std::fprintf(stderr, "clips %d, queue %d, timer %d tag %d\n", int(W->Editor->Count()), int(NewFilesQueue.size()),
                 int(W->TimerAddNewFiles->Enabled()), int(W->TimerAddNewFiles->Tag));
    return State.SkipWithError("not every file became a clip");
  }
  TTimeLineEx& TL = *W->TimeLineEx;
  W->HistoryManager->Clear();
  W->UndoRedoTestEnable();
  double Convert = 0, Reads = 0;
  bool Whole = true;
  for (auto _ : State) {
    // The reference: the first frame of every file read alone.
    QElapsedTimer R;
    R.start();
    for (const QString& F : Files) {
      TBitmap32 Frame;
      int32_t Audio = 0, Rotation = 0;
      LoadVideoLayerFrame(nullptr, F, 0, TVLCropInfo(), QString(), Frame, Audio, Rotation);
      benchmark::DoNotOptimize(Frame.Width());
    }
    Reads += R.nsecsElapsed() / 1e6;
    // Every clip selected and dropped on the video-layer lane.
    TL.DeselectAll(-1);
    for (int32_t i = 0; i < kClips; ++i) TL.TimeLineBlock->MultySelectFrame(i, false);
    QElapsedTimer C;
    C.start();
    TL.OnMoveSlideToVideoLayers(TL.TimeLineBlock->LayerSlides.get(), 0);
    Convert += C.nsecsElapsed() / 1e6;
    Whole = Whole && TL.LayerVideoLayers().Count() == kClips && W->Editor->Count() == 0;
    W->HistoryManager->Undo();
    QCoreApplication::processEvents();
    Whole = Whole && W->Editor->Count() == kClips && TL.LayerVideoLayers().Count() == 0;
    if (!Whole) break;
  }
  W->FormClose();
  NewFilesQueue.clear();
  // A run that converted part of the clips would time only part of the work.
  if (!Whole) return State.SkipWithError("the clips did not all become layers, or the undo did not bring them back");
  const double N = double(State.iterations());
  State.counters["convert_ms"] = Convert / N;
  State.counters["reads_ms"] = Reads / N;
  State.counters["overhead"] = Reads > 0 ? Convert / Reads - 1 : 0;
  State.counters["overhead_target"] = 0.25;
}
BENCHMARK(BM_OverlayEditClipsToLayers)->Unit(benchmark::kMillisecond)->Iterations(3);
