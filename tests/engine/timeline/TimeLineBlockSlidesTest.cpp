// The clip lane of the timeline view: layout of the drawn clips, the pixel/time mapping, the border
// magnet, what lies under a point, and the drawing read back from the control's buffer with a tiny
// skin of one colour per state picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/timeline/StoryBoardBlock.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "controls/ImageScrollBar.h"
#include "platform/raster/Picture.h"
#include "support/TimeLineSkinSupport.h"

namespace {

// One colour per state picture: normal, hot, selected.
constexpr TColor32 SltFrame[3] = {0xFF800000, 0xFF008000, 0xFF000080};
constexpr TColor32 SltTile[3] = {0xFF804000, 0xFF408000, 0xFF004080};
constexpr TColor32 SltStrip[3] = {0xFF600060, 0xFF606000, 0xFF006060};
constexpr TColor32 SltMarker = 0xFFFF00FF;
constexpr TColor32 SltThumb = 0xFFFFFF00;
constexpr TColor32 SltEffect = 0xFF00FFFF;
constexpr TColor32 SltWave = 0xFF0000FF;
constexpr TColor32 SltWaveMute = 0xFF00FF00;

// An 800 x 400 control in timeline mode with Clips clips of 4000 ms (transition 2000 ms) at zoom
// Scale: at zoom 30 the boxes span 90..270, 270..390 and 390..570.
struct TSltRig {
  std::unique_ptr<TTimeLineEx> C;
  TBitmap32List Skin;
  TBitmap32 Effect;

  explicit TSltRig(int Clips = 3, double Scale = 30, int W = 800, int H = 400) {
    C = std::make_unique<TTimeLineEx>();
    C->resize(W, H);
    C->SetMode(tlmTimeLine);
    TTimeLineBitmaps& s = *C->TimeLineBitmaps;
    SetSolidClipSkin(s, Skin, SltFrame, SltStrip);
    int32_t* tiles[3] = {&s.BitmapIdxTransitionNormal, &s.BitmapIdxTransitionMove, &s.BitmapIdxTransitionDown};
    for (int st = 0; st < 3; ++st) *tiles[st] = Pic(46, 46, SltTile[st]);
    s.BitmapIdxSoundLineMarker = Pic(9, 9, SltMarker);
    C->ChangeTimeLineBitmaps();
    Effect.SetSize(10, 10);
    Effect.Clear(SltEffect);
    C->OnGetTransitionBitmap32 = [this](TObject*, int32_t, int32_t) { return &Effect; };
    C->SetAddSlidesHintVisible(false);
    for (int i = 0; i < Clips; ++i) C->FrameList().AddEmptyFrame();
    C->TimeLineBlock->SetScale(Scale);
    Relayout();
    L().ColorTrackWaveNormal = L().ColorTrackWaveMove = L().ColorTrackWaveDown = SltWave;
    L().ColorTrackWaveMute = SltWaveMute;
  }
  int32_t Pic(int w, int h, TColor32 c) {
    TBitmap32& b = Skin.Add();
    b.SetSize(w, h);
    b.Clear(c);
    return Skin.Count() - 1;
  }
  TTimeLineLayerSlides& L() { return *C->TimeLineBlock->LayerSlides; }
  TFrame& F(int i) { return *C->FrameList().GetFrame(i); }
  int Top() { return L().Top; }
  int Bottom() { return L().Top + L().Height(); }
  void Relayout() { C->Resize(); }
  // Paints the control with the pointer last seen at Hover.
  void PaintAt(TPoint Hover = TPoint(-100, -100)) {
    C->FLastMouseMove = Hover;
    C->Paint();
  }
  TColor32 At(int x, int y) { return C->TimeLineBuffer.PixelS(x, y); }
  int Count(TRect R, TColor32 Color) {
    int n = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Right; ++x) n += At(x, y) == Color ? 1 : 0;
    return n;
  }
  THitTestInfoSlide Hit(int x, int y, int visible = -1) { return L().HitTestClient(TPoint(x, y), visible); }
  // A waveform of full peaks covering the clip's source.
  void Wave(int i) {
    TWavePaintData& w = *F(i).WavePaintData;
    w.FileName = QStringLiteral("a.wav");
    const int32_t n = 441 * 5;
    w.WaveData.assign(static_cast<size_t>(n), 255);
    w.WaveDataPos = n;
    w.EndTime = 5000;
  }
  void Thumb(int i, int w, int h, TColor32 Color = SltThumb) {
    TBitmap32 b;
    if (w > 0 && h > 0) {
      b.SetSize(w, h);
      b.Clear(Color);
    }
    F(i).SetBitmap32(b);
  }
};

}  // namespace

// ---- Layout ----

TEST(TimeLineSlidesLayout, WithoutClipsNothingIsDrawnOrFound) {
  TSltRig r(0);
  EXPECT_TRUE(r.L().SlidesVisible().empty());
  EXPECT_EQ(r.L().GetFirstVisibleSlides(), nullptr);
  int32_t index = 5;
  int64_t time = 5;
  r.L().GetSlideFromPos(TPoint(300, r.Top() + 10), index, time);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(time, 0);
  int64_t border = 5;
  EXPECT_EQ(r.L().FindNearBorderPosition(90, -1, border), -1);
  EXPECT_EQ(border, -1);
  EXPECT_EQ(r.L().GetSlideDrawInfo(0).Index, -1);
  EXPECT_TRUE(r.L().GetSlideDrawInfo(0).Rect.IsEmpty());
  // 230 plus half the tile; a hint picture of width w >= 80 gives 150 + w.
  EXPECT_EQ(r.L().GetWidth(), 230 + 23);
  TBitmap32 hint(100, 20);
  r.C->StoryBoard->HintBitmap = &hint;
  EXPECT_EQ(r.L().GetWidth(), 150 + 100 + 23);
  hint.SetSize(50, 20);
  EXPECT_EQ(r.L().GetWidth(), 230 + 23);
  r.C->StoryBoard->HintBitmap = nullptr;
}

TEST(TimeLineSlidesLayout, BoxesTilesAndHalvesByCase) {
  struct TCase {
    const char* Name;
    std::vector<int32_t> Durations, Effects;
    std::vector<float> Speeds;
    double Scale;
    std::vector<TRect> Boxes;  // Left and Right only
    std::vector<int64_t> Bgn, End;
    int TileOf;
    TRect Tile;  // Left and Right only
  };
  const TCase cases[] = {
      {"one clip: no halves in its length, own half still in EffDurEnd", {4000}, {2000}, {1}, 1,
       {TRect(90, 0, 98, 0)}, {0}, {1000}, 0, TRect(97, 0, 99, 0)},
      {"two clips share the first transition", {4000, 4000}, {2000, 0}, {1, 1}, 30,
       {TRect(90, 0, 270, 0), TRect(270, 0, 450, 0)}, {0, 1000}, {1000, 0}, 0, TRect(247, 0, 293, 0)},
      {"a short clip keeps two thirds of itself beside the tile", {4000, 1000}, {500, 0}, {1, 1}, 30,
       {TRect(90, 0, 315, 0), TRect(315, 0, 360, 0)}, {0, 250}, {250, 0}, 0, TRect(308, 0, 322, 0)},
      {"the tile stays within the transition's time", {4000, 4000}, {400, 0}, {1, 1}, 30,
       {TRect(90, 0, 318, 0), TRect(318, 0, 546, 0)}, {0, 200}, {200, 0}, 0, TRect(306, 0, 330, 0)},
      {"speed 2 halves the box", {4000, 4000}, {0, 0}, {2, 1}, 30,
       {TRect(90, 0, 210, 0), TRect(210, 0, 450, 0)}, {0, 0}, {0, 0}, -1, TRect()},
      {"speed 0, below 0 and no number count as 1", {4000, 4000, 4000}, {0, 0, 0},
       {0, -1, std::numeric_limits<float>::quiet_NaN()}, 30,
       {TRect(90, 0, 330, 0), TRect(330, 0, 570, 0), TRect(570, 0, 810, 0)}, {0, 0, 0}, {0, 0, 0}, -1, TRect()},
  };
  for (const TCase& c : cases) {
    TSltRig r(static_cast<int>(c.Durations.size()), c.Scale);
    for (size_t i = 0; i < c.Durations.size(); ++i) {
      r.F(static_cast<int>(i)).SetDuration(c.Durations[i]);
      r.F(static_cast<int>(i)).SetEffectDuration(c.Effects[i]);
      r.F(static_cast<int>(i)).SetSpeed(c.Speeds[i]);
    }
    r.Relayout();
    const TSlideDrawInfoDynArray& v = r.L().SlidesVisible();
    ASSERT_EQ(v.size(), c.Boxes.size()) << c.Name;
    for (size_t i = 0; i < v.size(); ++i) {
      EXPECT_EQ(v[i].Index, static_cast<int32_t>(i)) << c.Name;
      EXPECT_EQ(v[i].Rect.Left, c.Boxes[i].Left) << c.Name << " " << i;
      EXPECT_EQ(v[i].Rect.Right, c.Boxes[i].Right) << c.Name << " " << i;
      EXPECT_EQ(v[i].Rect.Top, r.Top()) << c.Name;
      EXPECT_EQ(v[i].Rect.Bottom, r.Bottom()) << c.Name;
      EXPECT_EQ(v[i].EffDurBgn, c.Bgn[i]) << c.Name << " " << i;
      EXPECT_EQ(v[i].EffDurEnd, c.End[i]) << c.Name << " " << i;
    }
    if (c.TileOf >= 0) {
      const TRect& t = v[static_cast<size_t>(c.TileOf)].TransitionRect;
      EXPECT_EQ(t.Left, c.Tile.Left) << c.Name;
      EXPECT_EQ(t.Right, c.Tile.Right) << c.Name;
      EXPECT_EQ(t.Width(), t.Height()) << c.Name;  // fitted to the square tile picture
    }
  }
}

TEST(TimeLineSlidesLayout, ZeroSpeedIsStoredAsOne) {
  TSltRig r(1);
  r.F(0).SetSpeed(0);
  r.Relayout();
  EXPECT_FLOAT_EQ(r.F(0).Speed(), 1.0f);
}

TEST(TimeLineSlidesLayout, OnlyClipsNearTheViewAreLaidOut) {
  TSltRig r(100, 30);
  r.C->ScrollBar->SetPosition(6000);
  r.Relayout();
  const int32_t P = r.C->ScrollBar->Position();
  ASSERT_EQ(P, 6000);
  const TSlideDrawInfoDynArray& v = r.L().SlidesVisible();
  ASSERT_GE(v.size(), 3u);
  // The first entry starts at most two of its lengths left of the view.
  EXPECT_GE(v.front().Rect.Left - 90, -2 * v.front().Rect.Width());
  EXPECT_GT(v.front().Index, 0);
  // The last entry is the first clip starting beyond the right edge.
  EXPECT_GT(v.back().Rect.Left - 90, r.C->width());
  EXPECT_LE(v[v.size() - 2].Rect.Left - 90, r.C->width());
  for (size_t i = 1; i < v.size(); ++i) EXPECT_EQ(v[i].Index, v[i - 1].Index + 1);
}

TEST(TimeLineSlidesLayout, VolumePointsOnTheStrip) {
  TSltRig r(1, 30);
  r.F(0).SetEffectDuration(0);
  r.F(0).SetCutLeft(1000);
  TVolumeMapControl& m = *r.F(0).VolumeMapControl;
  // Two points before CutLeft (the later one is pulled onto the box), then 100 % and 0 %.
  m.AddPoint({0, 50}, false);
  m.AddPoint({500, 50}, false);
  m.AddPoint({2500, 100}, false);
  m.AddPoint({4000, 0}, false);
  r.Relayout();
  const TArraySoundMarkerInfo& s = r.L().SlidesVisible()[0].SoundMarkers;
  ASSERT_EQ(s.size(), 4u);
  // The box spans 90..330 for the source 1000..4000.
  EXPECT_EQ(s[0].P.X, 10);
  EXPECT_EQ(s[1].P.X, 90);
  EXPECT_EQ(s[2].P.X, 210);
  EXPECT_EQ(s[3].P.X, 330);
  EXPECT_EQ(s[2].P.Y, r.Bottom() - 21);
  EXPECT_EQ(s[3].P.Y, r.Bottom() - 3);
  EXPECT_EQ(s[0].P.Y, r.Bottom() - 12);
  EXPECT_EQ(s[1].IndexMarker, 1);
  EXPECT_EQ(s[1].IndexTrack, 0);
}

TEST(TimeLineSlidesLayout, EqualCutsPutEveryPointAtTheLeftEdgeAndPaint) {
  TSltRig r(2, 30);
  r.F(1).SetCutLeft(1000);
  r.F(1).SetCutRight(1000);
  ASSERT_EQ(r.F(1).CutLeft(), r.F(1).CutRight());
  for (int64_t t : {0, 1000, 3000}) r.F(1).VolumeMapControl->AddPoint({t, 80}, false);
  r.Wave(1);
  r.Relayout();
  const TSlideDrawInfo& e = r.L().SlidesVisible()[1];
  ASSERT_EQ(e.SoundMarkers.size(), 3u);
  // The strip starts under the previous transition's half: 270 - 60.
  for (const TSoundMarkerInfo& s : e.SoundMarkers) EXPECT_LE(s.P.X, e.Rect.Left);
  EXPECT_EQ(e.SoundMarkers[0].P.X, 210);
  r.PaintAt();
  EXPECT_EQ(r.L().SlidesVisible()[1].VolumeLinePoints.size(), 5u);
}

TEST(TimeLineSlidesLayout, DrawInfoInContentPixels) {
  TSltRig r(3, 30);
  r.C->ScrollBar->SetPosition(100);
  struct TCase {
    int32_t Ask, Index, Left, Right;
  };
  for (const TCase& c : {TCase{0, 0, 0, 180}, {1, 1, 180, 300}, {2, 2, 300, 480}, {7, 2, 300, 480}, {-3, 0, 0, 180}}) {
    const TSlideDrawInfo i = r.L().GetSlideDrawInfo(c.Ask);
    EXPECT_EQ(i.Index, c.Index) << c.Ask;
    EXPECT_EQ(i.Rect, TRect(c.Left, r.Top(), c.Right, r.Bottom())) << c.Ask;
    EXPECT_EQ(i.TransitionRect, i.Rect) << c.Ask;
  }
}

TEST(TimeLineSlidesLayout, StartTimesSumRealLengthsAndTruncateOnce) {
  TSltRig r(3, 30);
  EXPECT_EQ(r.L().GetDurationToFrame(0), 0);
  EXPECT_EQ(r.L().GetDurationToFrame(1), 2000);
  EXPECT_EQ(r.L().GetDurationToFrame(2), 4000);
  EXPECT_EQ(r.L().GetDurationToFrame(3), 6000);
  EXPECT_EQ(r.L().GetDurationToFrame(99), 6000);
  for (int i = 0; i < 3; ++i) {
    r.F(i).SetDuration(1000);
    r.F(i).SetEffectDuration(0);
    r.F(i).SetSpeed(1.5f);
  }
  // 666.67 + 666.67 truncated once; truncating each would give 1332.
  EXPECT_EQ(r.L().GetDurationToFrame(2), 1333);
}

TEST(TimeLineSlidesLayout, PositionToClipAndSourceTime) {
  TSltRig r(3, 30);
  struct TCase {
    int X;
    int32_t Index;
    int64_t Time;
  };
  // Clip 0 always leaves out its own half; the last clip (not clip 0) has none.
  for (const TCase& c : {TCase{90, 0, 0}, {270, 0, 3000}, {330, 1, 2000}, {570, 2, 4000}, {480, 2, 2500},
                         {89, -1, 0}, {571, -1, 0}}) {
    int32_t index = 9;
    int64_t time = 9;
    r.L().GetSlideFromPos(TPoint(c.X, 0), index, time);
    EXPECT_EQ(index, c.Index) << c.X;
    EXPECT_EQ(time, c.Time) << c.X;
  }
}

TEST(TimeLineSlidesLayout, MagnetFindsTheNearestEdgeAndTheLaterOnAClash) {
  TSltRig r(3, 30);
  struct TCase {
    int64_t X;
    int32_t Skip, Result;
    int64_t Time;
  };
  // Edges: 90 (0 ms), 270 (3000, twice), 390 (5000, twice), 570 (8000).
  for (const TCase& c : {TCase{275, -1, 270, 3000}, {280, 1, 270, 3000}, {300, -1, -1, -1}, {384, -1, 390, 5000},
                         {584, -1, 570, 8000}, {585, -1, -1, -1}, {100, 0, -1, -1}, {76, -1, 90, 0}}) {
    int64_t time = 7;
    EXPECT_EQ(r.L().FindNearBorderPosition(c.X, c.Skip, time), c.Result) << c.X;
    EXPECT_EQ(time, c.Time) << c.X;
  }
  // At equal distance the later edge wins: clip 1 now spans 270..290 and 280 lies 10 px from both.
  r.F(1).SetDuration(1333);
  r.F(1).SetEffectDuration(0);
  r.F(2).SetEffectDuration(0);
  r.Relayout();
  ASSERT_EQ(r.L().SlidesVisible()[1].Rect.Right, 290);
  for (int32_t skip : {-1, 1, 2}) {
    int64_t time = 0;
    EXPECT_EQ(r.L().FindNearBorderPosition(280, skip, time), 290) << skip;
    EXPECT_EQ(time, 3333) << skip;
  }
}

TEST(TimeLineSlidesLayout, WidthCoversClipsHintAndHalfATile) {
  TSltRig r(3, 30);
  EXPECT_EQ(r.L().GetWidth(), 480 + 90 + 140 + 23);
}

// ---- Hit test ----

TEST(TimeLineSlidesHit, PriorityAndZones) {
  TSltRig r(3, 30);
  const int T = r.Top(), B = r.Bottom();
  r.F(1).VolumeMapControl->AddPoint({2000, 50}, false);  // drawn at (330, B - 12)
  r.Relayout();
  struct TCase {
    const char* Name;
    int X, Y;
    bool Slide, Transition, SepLeft, SepRight, Marker, Line, Block;
    int32_t SlideIndex, TransitionIndex;
    TCursor Cursor;
    int32_t SMLeft, SMRight;
  };
  const TCase cases[] = {
      {"volume point", 330, B - 12, false, false, false, false, true, false, false, 1, -1, crHandPoint, -1, -1},
      {"line from the left edge", 300, B - 12, false, false, false, false, false, true, false, 1, -1, crSizeNS, -1, 0},
      {"line to the right edge", 360, B - 14, false, false, false, false, false, true, false, 1, -1, crSizeNS, 0, -1},
      {"line too far", 300, B - 15, true, false, false, false, false, false, true, 1, -1, crNone, -1, -1},
      {"tile over the box", 260, T + 30, false, true, false, false, false, false, false, 0, 0, crNone, -1, -1},
      {"duration text of the tile", 260, T + 60, false, true, false, false, false, false, false, 0, 0, crHandPoint,
       -1, -1},
      {"tile over the next box", 280, T + 30, false, true, false, false, false, false, false, 0, 0, crNone, -1, -1},
      {"right handle", 386, T + 5, false, false, false, true, false, false, false, 1, -1, crSizeWE, -1, -1},
      {"no left handle without ctLeft", 272, T + 5, true, false, false, false, false, false, false, 1, -1, crNone, -1,
       -1},
      {"last entry's handle reaches 5 px further", 574, T + 5, false, false, false, true, false, false, false, 2, -1,
       crSizeWE, -1, -1},
      {"past it", 575, T + 5, false, false, false, false, false, false, false, -1, -1, crNone, -1, -1},
      {"box", 150, T + 40, true, false, false, false, false, false, false, 0, -1, crNone, -1, -1},
      {"sound strip", 150, B - 5, true, false, false, false, false, false, true, 0, -1, crNone, -1, -1},
      {"above the lane", 150, T - 1, false, false, false, false, false, false, false, -1, -1, crNone, -1, -1},
  };
  for (const TCase& c : cases) {
    const THitTestInfoSlide h = r.Hit(c.X, c.Y);
    EXPECT_EQ(h.IsSlide, c.Slide) << c.Name;
    EXPECT_EQ(h.IsTransition, c.Transition) << c.Name;
    EXPECT_EQ(h.IsSeparatorLeft, c.SepLeft) << c.Name;
    EXPECT_EQ(h.IsSeparatorRight, c.SepRight) << c.Name;
    EXPECT_EQ(h.IsSoundMarker, c.Marker) << c.Name;
    EXPECT_EQ(h.IsSoundLine, c.Line) << c.Name;
    EXPECT_EQ(h.IsSoundBlock, c.Block) << c.Name;
    EXPECT_EQ(h.SlideIndex, c.SlideIndex) << c.Name;
    EXPECT_EQ(h.TransitionSlideIndex, c.TransitionIndex) << c.Name;
    EXPECT_EQ(h.Cursor, c.Cursor) << c.Name;
    EXPECT_EQ(h.SMLeftIndex, c.SMLeft) << c.Name;
    EXPECT_EQ(h.SMRightIndex, c.SMRight) << c.Name;
  }
  EXPECT_EQ(r.Hit(150, T + 40).DxDy, TPoint(60, 40));
  EXPECT_EQ(r.Hit(150, T + 40).ShownCursor(), crDefault);
  EXPECT_EQ(r.Hit(330, B - 12).ShownCursor(), crHandPoint);
  // The left handle with ctLeft.
  r.F(1).CutMode = CuttingBit(ctLeft) | CuttingBit(ctRight);
  EXPECT_TRUE(r.Hit(272, T + 5).IsSeparatorLeft);
}

TEST(TimeLineSlidesHit, TheCurrentClipComesFirstUnlessItIsTheFirstEntry) {
  TSltRig r(3, 30);
  const int B = r.Bottom();
  // Both points are pulled onto the common border at x 390, at 100 %.
  r.F(1).VolumeMapControl->AddPoint({4000, 100}, false);
  r.F(2).VolumeMapControl->AddPoint({0, 100}, false);
  r.Relayout();
  EXPECT_EQ(r.L().SlidesVisible()[1].SoundMarkers[0].P, TPoint(390, B - 21));
  EXPECT_EQ(r.L().SlidesVisible()[2].SoundMarkers[0].P, TPoint(390, B - 21));
  EXPECT_EQ(r.Hit(390, B - 21).SlideIndex, 1);
  r.C->SelectFrame(2, false, false);
  THitTestInfoSlide h = r.Hit(390, B - 21);
  EXPECT_TRUE(h.IsSoundMarker);
  EXPECT_EQ(h.SlideIndex, 2);
  EXPECT_EQ(h.VisibleIndex, 2);
  // While a transition is dragged the points are not tested at all.
  r.C->TimeLineBlock->MovingMode = mmEffect;
  h = r.Hit(390, B - 21);
  EXPECT_FALSE(h.IsSoundMarker);
  r.C->TimeLineBlock->MovingMode = mmNone;
}

TEST(TimeLineSlidesHit, DraggedTransitionFindsDropZones) {
  TSltRig r(3, 30);
  const int T = r.Top();
  r.C->TimeLineBlock->MovingMode = mmEffect;
  // Clip 0's zone runs from its left edge to half the next box past its right edge, from y 0.
  THitTestInfoSlide h = r.Hit(200, 5);
  EXPECT_TRUE(h.IsTransition);
  EXPECT_EQ(h.TransitionSlideIndex, 0);
  EXPECT_EQ(h.SlideIndex, 0);
  h = r.Hit(300, T + 40, 0);
  EXPECT_TRUE(h.IsTransition);
  EXPECT_EQ(h.TransitionSlideIndex, 0);
  // Clip 1's zone starts in the middle of its box.
  EXPECT_FALSE(r.Hit(320, T + 40, 1).IsTransition);
  EXPECT_TRUE(r.Hit(335, T + 40, 1).IsTransition);
  EXPECT_FALSE(r.Hit(335, T + 40, 1).IsSlide);
  r.C->TimeLineBlock->MovingMode = mmNone;
}

TEST(TimeLineSlidesHit, IconButtonsNeedTheirEnableBit) {
  TSltRig r(3, 30);
  const int T = r.Top(), B = r.Bottom();
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::red);
  r.C->SetIcon(iiEffect, TPicture(icon));
  r.C->SetIcon(iiMute, TPicture(icon));
  r.Thumb(0, 160, 90);
  r.F(0).SetEffectIconVisible(true);
  r.F(0).SetMuteIconVisible(true);
  r.Relayout();
  // The thumbnail spans 101..202; the first icon's square is 178..194 from T + 15.
  THitTestInfoSlide h = r.Hit(185, T + 20);
  EXPECT_EQ(h.IsBtnEffect, btnEffect);
  EXPECT_TRUE(h.IsSlide);
  EXPECT_EQ(h.Cursor, crHandPoint);
  h = r.Hit(95, B - 13);
  EXPECT_EQ(h.IsBtnEffect, btnMute);
  r.C->BtnEffectsEnable = static_cast<TBtnEffectsEnable>(0x3FF & ~(1u << beEffect) & ~(1u << beMute));
  h = r.Hit(185, T + 20);
  EXPECT_EQ(h.IsBtnEffect, btnNone);
  EXPECT_TRUE(h.IsSlide);
  EXPECT_EQ(r.Hit(95, B - 13).IsBtnEffect, btnNone);
}

TEST(TimeLineSlidesHit, NothingUnderTheVerticalScrollBarAndScreenPointsMapToClient) {
  TSltRig r(3, 60, 800, 200);
  r.C->show();
  r.Relayout();
  const int T = r.Top();
  ASSERT_TRUE(r.C->VertScrollBar->isVisibleTo(r.C.get()));
  const int bar = r.C->VertScrollBar->x();
  // The lane may lie below the control's bottom; test its rows anyway.
  EXPECT_TRUE(r.Hit(bar - 5, T + 40).IsSlide);
  EXPECT_EQ(r.Hit(bar, T + 40), THitTestInfoSlide());
  const QPoint screen = r.C->mapToGlobal(QPoint(150, T + 40));
  const THitTestInfoSlide h = r.L().HitTestSlideAtPos(screen.x(), screen.y(), -1);
  EXPECT_TRUE(h.IsSlide);
  EXPECT_EQ(h.SlideIndex, 0);
  const THitTestInfoSlide a = r.L().HitTestInfoAtPos(screen.x(), screen.y());
  EXPECT_TRUE(a.IsSlide);
  EXPECT_EQ(a.VisibleIndex, 0);
  EXPECT_EQ(r.L().HitTestSlideAtPos(screen.x(), screen.y(), 7), THitTestInfoSlide());
  r.L().ResetLastHitTestInfo();
  EXPECT_EQ(r.L().LastHitTestInfo(), THitTestInfoSlide());
}

// ---- Painting ----

TEST(TimeLineSlidesPaint, BoxStatesReadFromThePixels) {
  TSltRig r(3, 30);
  const int T = r.Top();
  r.C->SelectFrame(1, false, false);
  r.PaintAt(TPoint(480, T + 40));  // hovering clip 2
  EXPECT_EQ(r.At(150, T + 2), SltFrame[0]);
  EXPECT_EQ(r.At(330, T + 2), SltFrame[2]);
  EXPECT_EQ(r.At(480, T + 2), SltFrame[1]);
  // A held button shows no hover.
  r.C->TimeLineBlock->FMouseDown = true;
  r.PaintAt(TPoint(480, T + 40));
  EXPECT_EQ(r.At(480, T + 2), SltFrame[0]);
  r.C->TimeLineBlock->FMouseDown = false;
  // A disabled control shows no hover either.
  r.C->setEnabled(false);
  r.PaintAt(TPoint(480, T + 40));
  EXPECT_EQ(r.At(480, T + 2), SltFrame[0]);
}

TEST(TimeLineSlidesPaint, InnerFrameOnlyInBoxesWideEnoughForIt) {
  constexpr TColor32 arrowColor = 0xFF102030;
  for (double zoom : {30.0, 1.0}) {
    TSltRig r(2, zoom);
    TTimeLineBitmaps& s = *r.C->TimeLineBitmaps;
    s.BitmapIdxArrowL = r.Pic(10, 60, arrowColor);
    s.BitmapIdxArrowR = r.Pic(10, 60, arrowColor);
    r.C->ChangeTimeLineBitmaps();
    r.Relayout();
    r.PaintAt();
    // At zoom 30 the inner area (171 px) is over three picture widths; at zoom 1 (6 px) it is not.
    const int drawn = r.Count(TRect(91, r.Top(), 800, r.Bottom()), arrowColor);
    if (zoom > 1)
      EXPECT_GT(drawn, 0);
    else
      EXPECT_EQ(drawn, 0);
  }
}

TEST(TimeLineSlidesPaint, TilesByWidthStateAndTransition) {
  {
    TSltRig r(3, 30);
    const int T = r.Top();
    const auto tile = [&](size_t I) { return r.L().SlidesVisible()[I].TransitionRect; };
    // The boxes are 180, 120 and 180 pixels: the tiles on the joins are a third of the shorter box
    // (40), the last one's at its end 46.
    ASSERT_EQ(tile(0).Width(), 40);
    ASSERT_EQ(tile(1).Width(), 40);
    ASSERT_EQ(tile(2).Width(), 46);
    r.F(0).SetSelectEffect(true);
    const TRect t0 = tile(0), t1 = tile(1), t2 = tile(2);
    r.PaintAt(TPoint(t1.Left + 20, t1.Top + 10));  // hovering clip 1's tile
    // Tiles over 32 pixels: the picture's top part and the duration text below.
    EXPECT_EQ(r.At(t0.Left + 1, t0.Top + 1), SltTile[2]);
    EXPECT_EQ(r.At(t0.Left + 20, t0.Top + 10), SltEffect);
    EXPECT_EQ(r.At(t1.Left + 1, t1.Top + 1), SltTile[1]);
    EXPECT_EQ(r.At(t1.Left + 1, t1.Bottom - 3), SltTile[1]);
    EXPECT_EQ(r.At(t2.Left + 1, t2.Top + 1), SltTile[0]);
    // A clip without a transition gets no tile: clip 2's box shows through.
    r.F(2).SetEffectDuration(0);
    r.PaintAt();
    EXPECT_NE(r.At(t2.Left + 1, t2.Top + 1), SltTile[0]);
    (void)T;
  }
  {
    // Zoom 12: a 24-pixel tile shows only the picture, down to its bottom.
    TSltRig r(2, 12);
    const TRect t = r.L().SlidesVisible()[0].TransitionRect;
    ASSERT_EQ(t.Width(), 24);
    r.PaintAt();
    EXPECT_EQ(r.At(t.Left, t.Top), SltTile[0]);
    EXPECT_EQ(r.At(t.Left + 12, t.Top + 18), SltEffect);
  }
  {
    // One clip at zoom 1: its end tile is 8 pixels wide or less and not drawn.
    TSltRig r(1, 1);
    const TRect t = r.L().SlidesVisible()[0].TransitionRect;
    ASSERT_LE(t.Width(), 8);
    r.PaintAt();
    EXPECT_EQ(r.Count(TRect(t.Left - 4, t.Top - 4, t.Right + 4, t.Bottom + 4), SltTile[0]), 0);
  }
}

TEST(TimeLineSlidesPaint, ThumbnailFramedAndFittedPicturesOfAnySize) {
  TSltRig r(3, 30);
  const int T = r.Top();
  r.Thumb(0, 160, 90);
  r.PaintAt();
  EXPECT_EQ(r.At(150, T + 30), SltThumb);
  EXPECT_EQ(r.At(101, T + 30), 0xFF161616u);  // the frame round it
  EXPECT_EQ(r.At(210, T + 30), r.At(240, T + 30));  // right of it the box as it was
  // A tall, narrow picture fits to less than a pixel: nothing is drawn. Other sizes draw safely.
  r.Thumb(0, 1, 10000);
  r.PaintAt();
  EXPECT_EQ(r.Count(TRect(91, T, 270, r.Bottom()), SltThumb), 0);
  r.Thumb(0, 10000, 1);
  r.PaintAt();
  r.Thumb(0, 0, 0);
  r.PaintAt();
  EXPECT_EQ(r.Count(TRect(91, T, 270, r.Bottom()), SltThumb), 0);
  // Side by side pictures when each clip shows a row of them.
  r.Thumb(0, 16, 90);
  r.L().SingleImagePreview = false;
  r.PaintAt();
  EXPECT_GT(r.Count(TRect(150, T + 30, 260, T + 31), SltThumb), 40);
}

TEST(TimeLineSlidesPaint, WaveformVolumeLineAndPoints) {
  TSltRig r(3, 30);
  const int B = r.Bottom();
  r.Wave(1);
  r.F(1).VolumeMapControl->AddPoint({2000, 50}, false);
  r.Relayout();
  r.PaintAt();
  const TRect strip(271, B - 27, 389, B);
  EXPECT_GT(r.Count(strip, SltWave), 0);
  EXPECT_EQ(r.Count(strip, SltWaveMute), 0);
  EXPECT_EQ(r.At(330, B - 12), SltMarker);
  // The volume line: the vertices from edge to edge, the same after a second paint.
  EXPECT_EQ(r.L().SlidesVisible()[1].VolumeLinePoints.size(), 3u);
  r.PaintAt();
  EXPECT_EQ(r.L().SlidesVisible()[1].VolumeLinePoints.size(), 3u);
  EXPECT_NE(r.At(300, B - 12), r.At(300, B - 6));
  // A muted clip draws its waveform in the mute colour.
  r.F(1).SetMuteIconVisible(true);
  r.PaintAt();
  EXPECT_GT(r.Count(strip, SltWaveMute), 0);
  EXPECT_EQ(r.Count(strip, SltWave), 0);
  // Only the selected current clip shows its envelope when the control says so.
  r.C->SetDrawVolumePointOnlySelectTrack(true);
  r.PaintAt();
  EXPECT_NE(r.At(330, B - 12), SltMarker);
  r.C->SelectFrame(1, false, false);
  r.PaintAt();
  EXPECT_EQ(r.At(330, B - 12), SltMarker);
}

TEST(TimeLineSlidesPaint, AFailingTransitionPictureLeavesTheClipRectangleWhole) {
  TSltRig r(3, 30);
  bool fail = true;
  r.C->OnGetTransitionBitmap32 = [&](TObject*, int32_t, int32_t) -> TBitmap32* {
    if (fail) throw std::runtime_error("no picture");
    return &r.Effect;
  };
  TBitmap32& buf = r.C->TimeLineBuffer;
  EXPECT_THROW(r.L().Paint(buf), std::runtime_error);
  EXPECT_EQ(buf.ClipRect(), buf.BoundsRect());
  fail = false;
  r.PaintAt();
  EXPECT_EQ(buf.ClipRect(), buf.BoundsRect());
  EXPECT_EQ(r.At(270, r.Top() + 30), SltEffect);
}

TEST(TimeLineSlidesPaint, AddHintAfterTheLastClip) {
  TSltRig r(1, 30);
  r.C->SetAddSlidesHintVisible(true);
  TBitmap32 hint(40, 20);
  hint.Clear(0xFF123456);
  r.C->StoryBoard->HintBitmap = &hint;
  r.C->HintTimeLineAdd = QStringLiteral("Add\nclips");
  r.PaintAt();
  // The box's end tile ends at 353; the hint is 140 wide from there and its picture at +30.
  const TRect& t = r.L().SlidesVisible()[0].TransitionRect;
  EXPECT_EQ(r.C->AddFrameRect, TRect(t.Right, r.Top(), t.Right + 140, r.Bottom()));
  EXPECT_EQ(r.At(t.Right + 30, r.Top() + 49), 0xFF123456u);
  r.C->StoryBoard->HintBitmap = nullptr;
}

// ---- Bad input ----

TEST(TimeLineSlidesBadInput, OverlongTransitionsAndEmptyBoxes) {
  TSltRig r(3, 30);
  r.F(0).SetDuration(1000);
  r.F(0).SetEffectDuration(5000);  // longer than its clip: the box is inverted
  r.F(1).SetDuration(0);
  r.Wave(0);
  r.Thumb(0, 160, 90);
  r.F(0).VolumeMapControl->AddPoint({500, 50}, false);
  r.Relayout();
  // A clip drawn over no length or less is skipped; whatever is laid out answers sensibly.
  r.PaintAt(TPoint(100, r.Top() + 40));
  EXPECT_EQ(r.C->TimeLineBuffer.ClipRect(), r.C->TimeLineBuffer.BoundsRect());
  for (const TSlideDrawInfo& e : r.L().SlidesVisible()) {
    if (e.Rect.Right >= e.Rect.Left) continue;
    int32_t index = 0;
    int64_t time = 0;
    r.L().GetSlideFromPos(TPoint(e.Rect.Left, 0), index, time);
    EXPECT_NE(index, e.Index);
    EXPECT_FALSE(r.Hit(e.Rect.Left, r.Top() + 40).IsSlide && r.Hit(e.Rect.Left, r.Top() + 40).SlideIndex == e.Index);
  }
  r.F(0).SetSpeed(-2);
  r.F(1).SetSpeed(std::numeric_limits<float>::infinity());
  r.Relayout();
  r.PaintAt();
  EXPECT_GT(r.L().GetWidth(), 0);
}

TEST(TimeLineSlidesBadInput, SixHundredHoursAtTheHighestZoomSaturate) {
  TSltRig r(2, 1500);
  for (int i = 0; i < 2; ++i) {
    r.F(i).SetMaxDuration(-1);
    r.F(i).SetDuration(int64_t{300} * 3600 * 1000);
    r.F(i).SetEffectDuration(0);
  }
  r.Relayout();
  EXPECT_EQ(r.L().GetWidth(), INT32_MAX);
  const TSlideDrawInfo second = r.L().GetSlideDrawInfo(1);
  // Positions stop at 2^29, where every width (even from -2^29 to 2^29) still fits into 32 bits.
  EXPECT_EQ(second.Rect.Left, 1 << 29);
  EXPECT_GE(second.Rect.Right, second.Rect.Left);
  r.C->ScrollBar->SetPosition(r.C->ScrollBar->Max());
  r.Relayout();
  for (const TSlideDrawInfo& e : r.L().SlidesVisible()) EXPECT_GE(e.Rect.Right, e.Rect.Left);
  r.PaintAt();
  int64_t time = 0;
  r.L().FindNearBorderPosition(400, -1, time);
}

TEST(TimeLineSlidesBadInput, LongNamesWithSlashesStayInTheirBox) {
  TSltRig r(3, 30);
  r.PaintAt();
  std::vector<TColor32> before;
  for (int x = 600; x < 780; ++x) before.push_back(r.At(x, r.Top() + 40));
  r.F(2).Name = QStringLiteral("C:\\clips/sub\\") + QString(400, QLatin1Char('W'));
  r.F(1).Name = QStringLiteral("dir/") + QString(400, QLatin1Char('M'));
  r.PaintAt();
  std::vector<TColor32> after;
  for (int x = 600; x < 780; ++x) after.push_back(r.At(x, r.Top() + 40));
  EXPECT_EQ(before, after);
  // The name is drawn inside its box.
  EXPECT_GT(r.Count(TRect(400, r.Top() + 7, 560, r.Top() + 60), SltFrame[0]), 0);
}
