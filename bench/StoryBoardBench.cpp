// The timeline control at 1920 x 240 in storyboard mode over the synthetic project's clips (with
// 160 x 90 pictures and transition pictures) and its 200 music tracks, scrolled to the start, the
// middle and the end, with 1,000 and 10,000 clips: a full repaint and one step of a clip drag, in CPU
// milliseconds per call against a reference timed in the same run (a QPainter fill and drawImage of
// a 1920 x 240 ARGB32 image).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "TimeLineBench.h"
#include "engine/timeline/StoryBoardBlock.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageScrollBar.h"

namespace {

// The target starts uninitialised, which is harmless because the fill covers every pixel. The
// picture is ARGB32 and the target premultiplied, so the drawn pixels are converted on the way and
// the reference costs more than a plain copy.
double SbnReferenceMs() {
  QImage target(1920, 240, QImage::Format_ARGB32_Premultiplied);
  QImage picture(1920, 240, QImage::Format_ARGB32);
  picture.fill(0xFF808080);
  return TimeLineBenchBestCpuMs(20, [&] {
    QPainter p(&target);
    p.fillRect(target.rect(), Qt::lightGray);
    p.drawImage(0, 0, picture);
  });
}

void SbnSolid(TBitmap32& B, int32_t W, int32_t H, TColor32 Color) {
  B.SetSize(W, H);
  B.Clear(Color);
}

// Lives on the heap behind a unique_ptr because the control's transition callback keeps the
// address of Transition; moving the struct itself would leave that address stale.
struct TSbnControl {
  std::unique_ptr<TTimeLineEx> C;
  TBitmap32 Transition;
};

// A shown storyboard over Clips clips (the synthetic project's repeated) with a skin of small
// pictures, every clip with its own 160 x 90 picture.
std::unique_ptr<TSbnControl> SbnControl(int Clips) {
  // Needed only while the control is filled: clip durations are read from it into new frames, and
  // its music tracks are moved out.
  TTimeLineBenchProject project;
  auto r = std::make_unique<TSbnControl>();
  r->C = std::make_unique<TTimeLineEx>();
  TTimeLineEx& c = *r->C;
  c.resize(1920, 240);
  c.SetMode(tlmStoryBoard);
  TBitmap32 piece;
  SbnSolid(piece, 6, 40, 0xC0404040);
  for (auto setter : {&TTimeLineEx::SetStoryBoardFrameL, &TTimeLineEx::SetStoryBoardFrameC, &TTimeLineEx::SetStoryBoardFrameR,
                      &TTimeLineEx::SetStoryBoardFrameSelL, &TTimeLineEx::SetStoryBoardFrameSelC,
                      &TTimeLineEx::SetStoryBoardFrameSelR, &TTimeLineEx::SetStoryBoardFrameMoveL,
                      &TTimeLineEx::SetStoryBoardFrameMoveC, &TTimeLineEx::SetStoryBoardFrameMoveR,
                      &TTimeLineEx::SetStoryBoardEffectL, &TTimeLineEx::SetStoryBoardEffectC, &TTimeLineEx::SetStoryBoardEffectR,
                      &TTimeLineEx::SetStoryBoardEffectSelL, &TTimeLineEx::SetStoryBoardEffectSelC,
                      &TTimeLineEx::SetStoryBoardEffectSelR})
    (c.*setter)(piece);
  SbnSolid(piece, 8, 24, 0xFF303030);
  for (auto setter : {&TTimeLineEx::SetStoryBoardFramePanL, &TTimeLineEx::SetStoryBoardFramePanC,
                      &TTimeLineEx::SetStoryBoardFramePanR, &TTimeLineEx::SetStoryBoardEffectPanL,
                      &TTimeLineEx::SetStoryBoardEffectPanC, &TTimeLineEx::SetStoryBoardEffectPanR})
    (c.*setter)(piece);
  SbnSolid(piece, 6, 16, 0xFF608060);
  for (auto setter : {&TTimeLineEx::SetStoryBoardTrackLeft, &TTimeLineEx::SetStoryBoardTrackCenter,
                      &TTimeLineEx::SetStoryBoardTrackRight, &TTimeLineEx::SetStoryBoardTrackSplit,
                      &TTimeLineEx::SetStoryBoardTrackEnd1, &TTimeLineEx::SetStoryBoardTrackEnd2,
                      &TTimeLineEx::SetStoryBoardTrackAdd})
    (c.*setter)(piece);
  SbnSolid(piece, 14, 14, 0xFFE0C000);
  for (auto setter : {&TTimeLineEx::SetStoryBoardStarNormal, &TTimeLineEx::SetStoryBoardStarOn,
                      &TTimeLineEx::SetStoryBoardTextNormal, &TTimeLineEx::SetStoryBoardTextOn})
    (c.*setter)(piece);
  SbnSolid(r->Transition, 160, 90, 0xFF2080C0);
  TBitmap32* transition = &r->Transition;
  // One picture answers for every transition, whatever indices are asked for, so making transition
  // pictures adds nothing to the timings.
  c.OnGetTransitionBitmap32 = [transition](TObject*, int32_t, int32_t) { return transition; };
  for (int i = 0; i < Clips; ++i) {
    auto f = std::make_unique<TFrame>(&c.FrameList());
    // The modulo starts the project's clips over when Clips exceeds their number, so the project
    // must hold at least one clip.
    const TFrame& s = *project.Frames.GetFrame(i % project.Frames.Count());
    f->SetDuration(s.Duration());
    f->SetCutRight(s.Duration());
    f->SetEffectDuration(s.EffectDuration());
    // The unsigned product wraps at 32 bits without overflow trouble, and its low 24 bits become
    // an opaque colour: clip 0 gets FF000000, clip 1 FF3779B1, clip 2 FF6EF362. As the multiplier
    // is odd, no two clips here share a colour.
    SbnSolid(*f->Bitmap32, 160, 90, 0xFF000000u | static_cast<TColor32>((i * 2654435761u) & 0xFFFFFF));
    c.FrameList().AddFrame(std::move(f));
  }
  // The project's list gives up ownership here and each track is moved on into the control, so the
  // tracks outlive the local project.
  for (auto& t : project.Music.ClearWithoutFree()) {
    t->Duration = t->CutEnd;
    t->Title = QStringLiteral("Музыкальная дорожка");
    c.TrackList->AddTrack(std::move(t), true);
  }
  c.show();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  // Runs after the clips and tracks are in and the shown window has handled its events, so that
  // the scroll range SbnScrollTo reads next belongs to the full storyboard.
  c.Resize();
  c.UpdateHorizScrollBar();
  return r;
}

// Where is 0 for the start, 1 for the middle, anything else for the end. The last position is Max
// less one page: with a Max of 10000 and a page of 1920 the three are 0, 4040 and 8080.
void SbnScrollTo(TTimeLineEx& C, int Where) {
  TImageScrollBar& bar = *C.ScrollBar;
  bar.SetPosition(Where == 0 ? 0 : Where == 1 ? (bar.Max() - bar.PageSize()) / 2 : bar.Max() - bar.PageSize());
}

void BM_StoryBoardRepaint(benchmark::State& State) {
  const int where = int(State.range(0));
  auto r = SbnControl(int(State.range(1)));
  TTimeLineEx& c = *r->C;
  SbnScrollTo(c, where);
  double ours = 0, ref = 0;
  for (auto _ : State) {
    // repaint() paints before it returns, so the drawing falls inside the timing; update() would
    // only post it.
    ours = TimeLineBenchBestCpuMs(20, [&] { c.repaint(); });
    ref = SbnReferenceMs();
  }
  State.counters["cpu_ms"] = ours;
  State.counters["visible_tiles"] = double(c.CurrentFrames.size());
  State.counters["ratio_vs_fill_draw"] = ours / ref;
}
// The first argument is the scroll position and the second the clip count, six runs in all. One
// iteration is enough as the helper repeats the call itself. The library's own time also includes
// the reference, so read the counters instead.
BENCHMARK(BM_StoryBoardRepaint)
    ->ArgsProduct({{0, 1, 2}, {1000, 10000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Name("StoryBoard/Repaint");

// One move of a clip drag: the block follows the pointer and the control repaints.
void BM_StoryBoardDragStep(benchmark::State& State) {
  const int where = int(State.range(0));
  auto r = SbnControl(int(State.range(1)));
  TTimeLineEx& c = *r->C;
  SbnScrollTo(c, where);
  c.repaint();
  // Taken after a repaint at the new scroll position, and as a copy, so repaints during the drag
  // cannot alter it. At least two tiles must be listed.
  const TFrameImageInfo tile = c.CurrentFrames.at(1);
  const int32_t x = (tile.FrameRect.Left + tile.FrameRect.Right) / 2, y = tile.FrameRect.Top + 20;
  c.DoMouseDown(mbLeft, TShiftState(ssLeft), x, y);
  int step = 0;
  double ours = 0, ref = 0;
  for (auto _ : State) {
    ours = TimeLineBenchBestCpuMs(20, [&] {
      // step lives outside the lambda, so successive calls never repeat a position. The pointer
      // goes from x + 12 (step 1) up to x + 808 (step 399), then back to x + 10 (step 0), always
      // at least 10 pixels from the press.
      step = (step + 1) % 400;
      c.DoMouseMove(TShiftState(ssLeft), x + 10 + step * 2, y);
      c.repaint();
    });
    ref = SbnReferenceMs();
  }
  // Ends the drag begun before the loop, outside the timing and with the pointer far off the
  // control.
  c.DoMouseUp(mbLeft, TShiftState(), -1000, -1000);
  State.counters["cpu_ms"] = ours;
  State.counters["ratio_vs_fill_draw"] = ours / ref;
}
BENCHMARK(BM_StoryBoardDragStep)
    ->ArgsProduct({{0, 1, 2}, {1000, 10000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Name("StoryBoard/DragStep");

}  // namespace
