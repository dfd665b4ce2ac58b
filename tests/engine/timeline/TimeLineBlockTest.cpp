// The lanes' shared drawing routines, the time ruler's divisions and picture, and the message box.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <memory>

#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageScrollBar.h"
#include "platform/raster/Bitmap32.h"

namespace {

// An 800 x 400 control in timeline mode with one clip (the cursor paints only over clips).
std::unique_ptr<TTimeLineEx> TlbControl(int W = 800, int H = 400) {
  auto c = std::make_unique<TTimeLineEx>();
  c->resize(W, H);
  c->SetMode(tlmTimeLine);
  c->FrameList().AddEmptyFrame();
  c->Resize();
  return c;
}

// Height of the run of tick-coloured pixels ending at the ruler's bottom row in column X.
int TlbTickHeight(const TBitmap32& B, int X) {
  const TColor32 tick = Color32(176, 176, 176);
  int h = 0;
  for (int y = 23; y >= 0 && B.Pixel(X, y) == tick; --y) ++h;
  return h;
}

}  // namespace

TEST(TimeLineRoutines, SubtractChannelsLowersTheChosenChannelsWithoutWrapping) {
  struct TCase {
    uint8_t Channels;
    TColor32 Expected;
  };
  const TCase cases[] = {
      {ChannelBlue, 0x80402000},
      {ChannelGreen, 0x80400030},
      {ChannelRed, 0x80102030},
      {ChannelAlpha, 0x50402030},
      {ChannelBlue | ChannelRed | ChannelAlpha, 0x50102000},
      {0, 0x80402030},
  };
  for (const TCase& c : cases) {
    TBitmap32 b(2, 1);
    b.Clear(0x80402030);
    SubtractChannels(b, c.Channels, 0x30);
    EXPECT_EQ(b.Pixel(1, 0), c.Expected) << int(c.Channels);
  }
}

TEST(TimeLineRoutines, RenderTextHaloDrawsTheTextMaskAtTheFourNeighbours) {
  TBitmap32 text(60, 30);
  text.Clear(0);
  text.RenderText(20, 8, QStringLiteral("Hi"), 0, 0xFFFFFFFF);
  TBitmap32 halo(60, 30);
  halo.Clear(0);
  RenderTextHalo(halo, 20, 8, QStringLiteral("Hi"), 0, 0xFFFF0000);
  int covered = 0;
  for (int y = 1; y < 29; ++y)
    for (int x = 1; x < 59; ++x) {
      const bool expected = (text.Pixel(x - 1, y) >> 24) || (text.Pixel(x + 1, y) >> 24) ||
                            (text.Pixel(x, y - 1) >> 24) || (text.Pixel(x, y + 1) >> 24);
      const bool drawn = (halo.Pixel(x, y) >> 24) != 0;
      ASSERT_EQ(drawn, expected) << x << "," << y;
      if (drawn) {
        ++covered;
        EXPECT_EQ(halo.Pixel(x, y) & 0x00FFFFFF, 0x00FF0000u);
      }
    }
  EXPECT_GT(covered, 10);
  // A colour of alpha 0 draws nothing.
  TBitmap32 none(60, 30);
  none.Clear(0);
  RenderTextHalo(none, 20, 8, QStringLiteral("Hi"), 0, 0x00FF0000);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(none.Pixel(x, y), 0u);
}

TEST(TimeLineRoutines, MonitorOriginAtPointFindsTheScreenEdgesIncluded) {
  EXPECT_EQ(MonitorOriginAtPoint(TPoint(-100000, -100000)), TPoint(0, 0));
  QScreen* screen = QGuiApplication::screens().value(0);
  ASSERT_NE(screen, nullptr);
  const QRect r = screen->geometry();
  EXPECT_EQ(MonitorOriginAtPoint(TPoint(r.left() + r.width(), r.top() + r.height())), TPoint(r.left(), r.top()));
}

TEST(TimeLineRoutines, PointNearSegmentAndYOnSegmentOrderTheEndsByX) {
  struct Case {
    TPoint P, A, B;
    int32_t Tol;
    bool Near;
  };
  const Case cases[] = {
      {{5, 5}, {0, 0}, {10, 10}, 2, true},     // on the line
      {{5, 7}, {10, 10}, {0, 0}, 2, true},     // ends given right to left, at the tolerance
      {{5, 8}, {0, 0}, {10, 10}, 2, false},    // just outside
      {{11, 11}, {0, 0}, {10, 10}, 2, false},  // x past the right end
      {{0, 2}, {0, 0}, {10, 10}, 2, true},     // x at the left end, included
      {{4, 3}, {4, 1}, {4, 9}, 2, true},       // vertical: measured from the left end's y
      {{4, 6}, {4, 1}, {4, 9}, 2, false},      // inside the span, yet farther than 2 from y = 1
      {{3, 1}, {4, 1}, {4, 9}, 2, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PointNearSegment(c.P, c.A, c.B, c.Tol), c.Near) << c.P.X << "," << c.P.Y;
  EXPECT_DOUBLE_EQ(YOnSegment(5, TPoint(10, 20), TPoint(0, 0)), 10.0);
  EXPECT_DOUBLE_EQ(YOnSegment(3, TPoint(0, 0), TPoint(4, 1)), 0.75);
  EXPECT_DOUBLE_EQ(YOnSegment(11, TPoint(0, 0), TPoint(10, 10)), 0.0);
  EXPECT_DOUBLE_EQ(YOnSegment(4, TPoint(4, 7), TPoint(4, 9)), 7.0);
}

TEST(TimeLineRoutines, TrackDrawInfoCollectsVolumeLinePoints) {
  TTrackDrawInfo info;
  EXPECT_EQ(info.AddVolumeLinePoint(TPoint(1, 2)), 0);
  EXPECT_EQ(info.AddVolumeLinePoint(TPoint(3, 4)), 1);
  EXPECT_EQ(info.VolumeLinePoints[1], TPoint(3, 4));
  info.ResetVolumeLinePoints();
  EXPECT_TRUE(info.VolumeLinePoints.empty());
}

TEST(TimeLineRuler, EveryZoomStepHasItsOwnRowWithLabelsAbout120PixelsApart) {
  TTimeLineBlock block(nullptr);
  for (int i = 0; i < TimeLineScaleCount; ++i) {
    block.SetScale(TimeLineScales[i]);
    block.LayerTime->UpdateDivisions();
    EXPECT_EQ(block.LayerTime->CurrentIndexScale(), i);
    const double spacing = block.LayerTime->RangeInMs() / 1000.0 * 2.0 * block.Scale();
    EXPECT_NEAR(spacing, 120.0, 0.1) << i;
  }
  block.SetScale(1);
  block.LayerTime->UpdateDivisions();
  EXPECT_EQ(block.LayerTime->RangeInMs(), 60000);
  EXPECT_EQ(block.LayerTime->RangeCountMaxDiv(), 3);
  EXPECT_EQ(block.LayerTime->RangeCountMinDiv(), 4);
}

TEST(TimeLineRuler, PictureAtZoomOneHasTicksEvery120And30And6PixelsAndLabelsFromZero) {
  auto c = TlbControl();
  c->Paint();
  const TBitmap32& b = c->TimeLineBuffer;
  const TColor32 bg = Color32(230, 230, 230);
  for (int x = 90; x < 700; ++x) {
    const int o = x - 90;
    const int expected = o % 120 == 0 ? 9 : o % 30 == 0 ? 6 : o % 6 == 0 ? 2 : 0;
    // The cursor's column and its neighbours are covered by nothing: the test skin has no cursor.
    ASSERT_EQ(TlbTickHeight(b, x), expected) << x;
  }
  // The start's label begins right of its tick, clear of the header; a label centred over 00:01:00.
  const auto labelPixels = [&](int X0, int X1) {
    int n = 0;
    for (int y = 0; y < 14; ++y)
      for (int x = X0; x < X1; ++x) n += b.Pixel(x, y) != bg && b.Pixel(x, y) != Color32(176, 176, 176);
    return n;
  };
  EXPECT_GT(labelPixels(91, 150), 10);
  EXPECT_GT(labelPixels(180, 240), 10);
  // The header covers the ruler's left column.
  EXPECT_EQ(b.Pixel(45, 12), Color32(251, 251, 251));
}

TEST(TimeLineRuler, ScrolledRulerDrawsTheTicksBeforeItsFirstLabel) {
  auto c = TlbControl();
  c->TrackList->AddTrack(std::make_unique<TMusicTrack>(c->TrackList.get()), true);
  c->TrackList->GetTrack(0)->CutEnd = 3600000;
  c->Resize();
  c->ScrollBar->SetPosition(70);
  ASSERT_EQ(c->ScrollBar->Position(), 70);
  c->Paint();
  const TBitmap32& b = c->TimeLineBuffer;
  // The interval before the first label (x = 140) starts at 20, under the header.
  struct TTick {
    int X;
    int Height;
  };
  for (const TTick& t : {TTick{92, 2}, {98, 2}, {104, 2}, {110, 6}, {116, 2}, {122, 2}, {128, 2}, {134, 2},
                         {140, 9}, {170, 6}, {95, 0}, {111, 0}})
    EXPECT_EQ(TlbTickHeight(b, t.X), t.Height) << t.X;
}

TEST(TimeLineMessages, ARightAlignedTextThatDoesNotFitIsBrokenOnceAndKept) {
  auto c = TlbControl();
  TTimeLineLayerMessages& m = *c->TimeLineBlock->LayerMessages;
  m.Text = QStringLiteral("cut here now");
  m.ShowHint(20, 200);
  c->Paint();
  const QString first = m.Text;
  EXPECT_EQ(first, QStringLiteral("cut\r\n here\r\n now"));
  const TRect box = m.BoxRect();
  EXPECT_GE(box.Left, 0);
  EXPECT_EQ(box.Bottom, 200);
  for (int i = 0; i < 5; ++i) c->Paint();
  EXPECT_EQ(m.Text, first);
  EXPECT_EQ(m.BoxRect(), box);
  // Three lines: the box is three text lines high.
  const int lh = c->TimeLineBuffer.TextHeight(QStringLiteral("Wg"));
  EXPECT_EQ(box.Height(), 3 * lh + 4);
  // A fitting text stays on one line and ends at X.
  m.HideHint();
  m.Text = QStringLiteral("cut here");
  m.ShowHint(500, 200);
  c->Paint();
  EXPECT_EQ(m.Text, QStringLiteral("cut here"));
  EXPECT_EQ(m.BoxRect().Right, 500);
  EXPECT_EQ(c->TimeLineBuffer.Pixel(499, 199), Color32(0, 0, 0));
  EXPECT_EQ(c->TimeLineBuffer.Pixel(497, 197), Color32(255, 255, 240));
}

TEST(TimeLineMessages, LeftAndCentredBoxesAndHiddenStates) {
  auto c = TlbControl();
  TTimeLineLayerMessages& m = *c->TimeLineBlock->LayerMessages;
  m.Text = QStringLiteral("abc");
  m.Align = taLeftJustify;
  m.ShowHint(300, 100);
  c->Paint();
  const int w = c->TimeLineBuffer.TextWidth(QStringLiteral("abc"));
  EXPECT_EQ(m.BoxRect().Left, 300);
  EXPECT_EQ(m.BoxRect().Right, 300 + w + 8);
  m.Align = taCenter;
  c->Paint();
  EXPECT_EQ(m.BoxRect().Left, 300 - w / 2 - 4);
  m.HideHint();
  EXPECT_FALSE(m.FShowing);
  EXPECT_EQ(m.Align, taRightJustify);
  m.ShowHint(1, 1);
  EXPECT_FALSE(m.FShowing);  // no text, nothing to show
}
