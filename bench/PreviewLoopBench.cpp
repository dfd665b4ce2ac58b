// The main window's view tick.
//
//   BM_PreviewLoopTick/size:S/case:C  one view tick of the window over the real preview engine, the
//                              frames composed already: S 0 = 800 x 450, 1 = 1920 x 1080; C 0 the plain
//                              picture, 1 the closing transition at p = 0.5 (a dissolve into the next
//                              clip's frame)
//
// Counters: tick_us (CPU microseconds of the user-interface thread per tick), ref_us (the same frame
// drawn with QPainter onto a page-sized picture, plus for case 1 the library's transition on the same
// two frames, timed in the same run) and ratio = tick_us / ref_us. Target: within 1.3x.
#include <benchmark/benchmark.h>

#include <QPainter>
#include <ctime>

#include "BenchMedia.h"
#include "Main.h"
#include "Units/preview/Players.h"
#include "Units/project/SplicerClass.h"
#include "controls/TimePosbarAccess.h"
#include "foundation/vx_Consts.h"
#include "mainwindow/LibMainFormFrames.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxFormat.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "support/MediaFixtures.h"
#include "support/PreviewFixtures.h"

namespace {

double ThreadCpuUs() {
  timespec T{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
  return double(T.tv_sec) * 1e6 + double(T.tv_nsec) / 1e3;
}

TPlxPage* BenchFirstPage(TMainForm& Main) {
  TPlxView* View = Main.PlxProjectView->View();
  return View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
}

void BM_PreviewLoopTick(benchmark::State& state) {
  const TTwoCores Cores;
  ProgramClosing = false;
  const int32_t W = state.range(0) == 0 ? 800 : 1920;
  const int32_t H = state.range(0) == 0 ? 450 : 1080;
  const bool Transition = state.range(1) == 1;
  TPreviewBoard B;
  const QString File = MediaFixture(QStringLiteral("gray.mp4"));
  for (int i = 0; i < 2; ++i) {
    TVideoItemFile* V = B.AddVideo(File);
    if (!V) {
      state.SkipWithError("the clip did not probe");
      return;
    }
    V->Transition.Duration = 500;
    V->Transition.Index = 0;
  }
  B.LayOut();
  auto Main = std::make_unique<TMainForm>();
  Main->Editor = &B.Project;
  Main->TimeLine = &B.Board;
  Main->PanelPLX->resize(W, H);
  Main->PlxProjectView->setGeometry(0, 0, W, H);
  Main->SetFrameWidth(W);
  Main->SetFrameHeight(H);
  TPlxView* View = Main->PlxProjectView->View();
  View->Empty();
  View->Format()->SetSize(TFloatPoint(W, H));
  View->ApplyPageSize(TFloatPoint(W, H));
  auto P = PreviewPlayers(B, W, H);
  Main->FFPlayers = P.get();
  Main->ConnectPlayersEvents();
  Main->InitTimesOffset();
  SetTimePosbarMax(Main->ProgressBar, B.Project.GetProjectDuration());
  Main->FFPlayersSeek(Transition ? 1400000 : 800000, true, true);
  // Seeks land outside transitions: frame steps go into it, and the next slot is made ready.
  for (int i = 0; Transition && i < 10 && P->MainPlayer()->CurrentPTS() < 1550000; ++i) Main->ButtonNextStepClick();
  if (TPlayerContext* Ns = P->GetNextPlayerContext(); Transition && Ns)
    for (int i = 0; i < 3000 && !Ns->isReady(); ++i) TPlayers::WaitStep();
  P->SetProgressTransition(0.5f);
  TPlxPage* Page = BenchFirstPage(*Main);
  if (!Page || !Page->Bitmap()) {
    state.SkipWithError("no page");
    return;
  }
  // One tick composes the frames; the timed ones draw them.
  Main->FUpdatePosition = true;
  Main->TimerViewTimer();
  TPlayerContext* Slot = P->MainPlayerContext();
  TBitmap32 Frame, Next;
  Frame.Assign(Slot->Frame(Slot->IdxFramePlay()).BmpEff);
  if (TPlayerContext* N = P->GetNextPlayerContext()) Next.Assign(N->Frame(N->IdxFramePlay()).BmpEff);
  if (Next.Width() != Frame.Width() || Next.Height() != Frame.Height()) {
    Next.SetSize(Frame.Width(), Frame.Height());
    Next.Clear(0xFF000000u);
  }
  // The picture the timed ticks must draw: the transition's or the plain frame.
  const bool Blended = Page->Bitmap()->Pixel(W / 2, H / 2) != Frame.Pixel(Frame.Width() / 2, Frame.Height() / 2);
  state.counters["transition_drawn"] = Blended ? 1 : 0;
  double Tick = 0, Ref = 0;
  int64_t N = 0;
  QImage Target(W, H, QImage::Format_ARGB32);
  const QImage FrameImage = Frame.ToImage();
  TBitmap32 Src, Dst;
  for (auto _ : state) {
    Main->FUpdatePosition = true;
    const double T0 = ThreadCpuUs();
    Main->TimerViewTimer();
    const double T1 = ThreadCpuUs();
    // The reference: the same drawing by Qt (and the transition by the library).
    if (Transition) {
      Src.Assign(Frame);
      Dst.Assign(Next);
      DrawTransitionFrame(0.5, Src, Dst, Src.Width(), Src.Height(), TMainForm::PreviewTransitionEffect(0), nullptr);
    }
    {
      QPainter Painter(&Target);
      Painter.setCompositionMode(QPainter::CompositionMode_Source);
      if (Transition)
        Painter.drawImage(0, 0, Src.ToImage());
      else
        Painter.drawImage(0, 0, FrameImage);
    }
    const double T2 = ThreadCpuUs();
    Tick += T1 - T0;
    Ref += T2 - T1;
    ++N;
  }
  state.counters["tick_us"] = Tick / double(std::max<int64_t>(N, 1));
  state.counters["ref_us"] = Ref / double(std::max<int64_t>(N, 1));
  state.counters["ratio"] = Ref > 0 ? Tick / Ref : 0;
  Main->FFPlayers = Main->FPlayersOwned.get();
  P.reset();
  Main.reset();
  ProgramClosing = false;
}
BENCHMARK(BM_PreviewLoopTick)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"size", "case"})->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
