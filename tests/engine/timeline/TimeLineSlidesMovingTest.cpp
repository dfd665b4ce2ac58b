// Moving clips in the timeline view: the drag picture (the part of a long clip around the grab point,
// faded cut sides, the several-clips picture, the layers linked to the clip), the drop marker between
// the clips and the marker on the video-layer lane, on an 800 x 400 control with a small solid skin.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <memory>
#include <vector>

#include "engine/timeline/DlgTimeLineEx.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "controls/ImageScrollBar.h"
#include "support/TimeLineSkinSupport.h"

namespace {

constexpr TColor32 SmvFrame[3] = {0xFF202020, 0xFF404040, 0xFF606060};
constexpr TColor32 SmvStrip[3] = {0xFF102030, 0xFF203040, 0xFF305070};
constexpr TColor32 SmvMarker = 0xFFFF00FF;
constexpr TColor32 SmvMulti = 0xFF00C0C0;
constexpr int SmvMarkerW = 6, SmvMarkerH = 40;

// A lane whose drawn layers a test sets.
class TSmvLayerLane : public TTimeLineLayerLayers {
public:
  using TTimeLineLayerLayers::TTimeLineLayerLayers;
  std::vector<TLayerDrawInfo> Drawn;
  void UpdateVisibleLayers() override { FVisibleLayers = Drawn; }
};

// Three clips of 5000 ms with waveforms at zoom Scale; at zoom 30 the boxes span 90..390, 390..690
// and 690..990, at zoom 120 they are 1200 pixels wide.
struct TSmvRig {
  std::unique_ptr<TTimeLineEx> C;
  TBitmap32List Skin;

  explicit TSmvRig(double Scale, bool Mask = true) {
    C = std::make_unique<TTimeLineEx>();
    C->resize(800, 400);
    C->SetMode(tlmTimeLine);
    C->SetAddSlidesHintVisible(false);
    TTimeLineBitmaps& s = *C->TimeLineBitmaps;
    SetSolidClipSkin(s, Skin, SmvFrame, SmvStrip);
    s.BitmapSeparatorMove = Pic(SmvMarkerW, SmvMarkerH, SmvMarker);
    s.BitmapMultiForMovingPreview = Pic(120, 60, SmvMulti);
    if (Mask) {
      // Black at the left edge to white 15 pixels in.
      TBitmap32& m = Skin.Add();
      m.SetSize(16, 98);
      for (int y = 0; y < 98; ++y)
        for (int x = 0; x < 16; ++x) m.SetPixel(x, y, 0xFF000000u | (x * 17u) * 0x010101u);
      s.BitmapMaskForMovingPreview = Skin.Count() - 1;
    }
    C->ChangeTimeLineBitmaps();
    for (int i = 0; i < 3; ++i) {
      TFrame* f = C->AddEmptyFrame();
      f->SetCutRight(5000);
      f->SetDuration(5000);
      f->SetEffectDuration(0);
      TWavePaintData& w = *f->WavePaintData;
      w.FileName = QStringLiteral("a.wav");
      w.WaveData.assign(441 * 5, 0);
      w.WaveDataPos = 441 * 5;
      w.EndTime = 5000;
    }
    C->TimeLineBlock->SetScale(Scale);
    C->Resize();
  }
  ~TSmvRig() {
    if (TFormTimeLineMoving* f = FormTimeLineMovingIfAny()) f->hide();
  }
  int32_t Pic(int w, int h, TColor32 c) { return AddSolidSkinPicture(Skin, w, h, c); }
  TTimeLineBlock& B() { return *C->TimeLineBlock; }
  TTimeLineLayerSlides& L() { return *B().LayerSlides; }
  TRect Box(int I) {
    for (const TSlideDrawInfo& e : L().SlidesVisible())
      if (e.Index == I) return e.Rect;
    return TRect();
  }
  void Mouse(QEvent::Type Type, QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(Type, QPointF(P), QPointF(C->mapToGlobal(P)), Qt::LeftButton, held, Mods);
    QApplication::sendEvent(C.get(), &e);
  }
  // Presses at P and drags to To, the screen's pointer going along; the button stays down.
  void StartDrag(QPoint P, QPoint To, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QCursor::setPos(C->mapToGlobal(P));
    Mouse(QEvent::MouseButtonPress, P, Mods);
    QCursor::setPos(C->mapToGlobal(To));
    Mouse(QEvent::MouseMove, To);
  }
  TBitmap32& Picture() { return FormTimeLineMoving()->Image32; }
  // The columns of the painted buffer that hold the marker's colour in row Y.
  std::vector<int> MarkerColumns(int Y) {
    C->Paint();
    std::vector<int> xs;
    for (int x = 0; x < C->TimeLineBuffer.Width(); ++x)
      if (C->TimeLineBuffer.PixelS(x, Y) == SmvMarker) xs.push_back(x);
    return xs;
  }
};

std::vector<int> SmvSpan(int From, int Count) {
  std::vector<int> v;
  for (int i = 0; i < Count; ++i) v.push_back(From + i);
  return v;
}

uint32_t SmvAlpha(TColor32 C) { return C >> 24; }
TColor32 SmvRgb(TColor32 C) { return C & 0x00FFFFFFu; }

}  // namespace

// ---- Drag picture ----

TEST(TimeLineSlidesMoving, ALongClipIsShownAroundTheGrabPointWithFadedCutSides) {
  struct TCase {
    const char* Name;
    double Scale;
    int Scroll;
    int Grab;  // x inside clip 0 where it is pressed
    int Width, Offset;
    bool FadeLeft, FadeRight;
  };
  const TCase cases[] = {
      {"grabbed in the middle", 120, 0, 700, 300, -550, true, true},
      {"grabbed near its left edge", 120, 0, 50, 300, 0, false, true},
      {"grabbed near its right edge", 120, 480, 1180, 300, -900, true, false},
      {"a clip narrower than the picture", 10, 0, 30, 100, 0, false, false},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    TSmvRig r(t.Scale);
    if (t.Scroll) {
      // Clip 0 is the current clip already, so the press does not scroll it into view.
      r.C->SetFrameIndex(0);
      r.C->ScrollBar->SetPosition(t.Scroll);
      r.C->Resize();
    }
    const TRect box = r.Box(0);
    const QPoint press(box.Left + t.Grab, box.Top + 20);
    r.StartDrag(press, press + QPoint(0, 10));
    ASSERT_EQ(r.B().MovingMode, mmFrameFromComponent);
    ASSERT_EQ(r.L().LastHitTestInfo().DxDy.X, t.Grab);
    EXPECT_EQ(r.B().MovingPoint, TPoint(t.Grab + t.Offset, 20));
    const TBitmap32& pic = r.Picture();
    ASSERT_EQ(pic.Width(), t.Width);
    ASSERT_EQ(pic.Height(), 98);
    const int mid = 40;
    EXPECT_EQ(SmvAlpha(pic.Pixel(0, mid)), t.FadeLeft ? 0u : 255u);
    EXPECT_EQ(SmvAlpha(pic.Pixel(t.Width - 1, mid)), t.FadeRight ? 0u : 255u);
    EXPECT_EQ(SmvAlpha(pic.Pixel(t.Width / 2, mid)), 255u);
    // The pressed clip is drawn selected, its sound strip under the whole part shown.
    EXPECT_EQ(SmvRgb(pic.Pixel(t.Width / 2, mid)), SmvRgb(SmvFrame[2]));
    for (int x : {2, t.Width / 2, t.Width - 3}) EXPECT_EQ(SmvRgb(pic.Pixel(x, 98 - 10)), SmvRgb(SmvStrip[2])) << x;
    r.Mouse(QEvent::MouseButtonRelease, press + QPoint(0, 10));
    EXPECT_TRUE(r.Picture().Empty());
  }
}

TEST(TimeLineSlidesMoving, WithoutAMaskTheCutSidesStayHard) {
  TSmvRig r(120, false);
  const QPoint press(r.Box(0).Left + 700, r.Box(0).Top + 20);
  r.StartDrag(press, press + QPoint(10, 0));
  const TBitmap32& pic = r.Picture();
  ASSERT_EQ(pic.Width(), 300);
  EXPECT_EQ(pic.Pixel(0, 40), SmvFrame[2]);
  EXPECT_EQ(pic.Pixel(299, 40), SmvFrame[2]);
}

TEST(TimeLineSlidesMoving, SeveralSelectedClipsShowTheSeveralClipsPicture) {
  TSmvRig r(30);
  const QPoint first(r.Box(0).Left + 100, r.Box(0).Top + 20);
  r.Mouse(QEvent::MouseButtonPress, first);
  r.Mouse(QEvent::MouseButtonRelease, first);
  const QPoint second(r.Box(1).Left + 40, r.Box(1).Top + 20);
  r.Mouse(QEvent::MouseButtonPress, second, Qt::ControlModifier);
  r.Mouse(QEvent::MouseButtonRelease, second, Qt::ControlModifier);
  ASSERT_EQ(r.C->IsSelect(), 2);
  r.StartDrag(second, second + QPoint(30, 0));
  const TBitmap32& pic = r.Picture();
  ASSERT_EQ(pic.Width(), 120);
  ASSERT_EQ(pic.Height(), 60);
  EXPECT_EQ(pic.Pixel(60, 30), SmvMulti);
  // s = 120 / 2 - 40 = 20 lies above 0, so the clip's left edge sits at the picture's.
  EXPECT_EQ(r.B().MovingPoint, TPoint(40, 20));
}

TEST(TimeLineSlidesMoving, LinkedLayersTravelInThePictureAboveTheClip) {
  TSmvRig r(30);
  TTimeLineBlock& b = r.B();
  auto lane = std::make_unique<TSmvLayerLane>(&b, b.LayerLayers->Top);
  lane->Layers = b.LayerLayers->Layers;
  lane->SetHeight(b.LayerLayers->Height());
  TSmvLayerLane& l = *lane;
  b.LayerLayers = std::move(lane);
  l.SetLink(true);
  r.C->Resize();
  // Clip 1 plays 5000 .. 10000 ms: the track starting at 6000 travels with it, the one at 12000 not.
  for (int64_t begin : {6000, 12000}) {
    auto t = std::make_unique<TLayerTrack>(r.C->LayersList.get());
    t->ID = begin / 1000;
    t->CutBegin = begin;
    t->CutEnd = begin + 2500;
    r.C->LayersList->AppendLayer(std::move(t));
  }
  auto drawn = [](int32_t Index, const TRect& R, int64_t Begin) {
    TLayerDrawInfo d;
    d.Index = Index;
    d.Rect = R;
    d.TrackTimeBegin = Begin;
    return d;
  };
  l.Drawn = {drawn(0, TRect(450, l.Top, 600, l.Top + 35), 6000), drawn(1, TRect(810, l.Top, 960, l.Top + 35), 12000)};
  const TRect box = r.Box(1);
  const QPoint press(box.Left + 10, box.Top + 20);
  r.StartDrag(press, press + QPoint(0, 8));
  EXPECT_EQ(r.L().FLinkLayerIDs, (std::vector<int64_t>{6}));
  EXPECT_TRUE(r.L().FLinkVideoLayerIDs.empty());
  const TBitmap32& pic = r.Picture();
  ASSERT_EQ(pic.Width(), 300);
  ASSERT_EQ(pic.Height(), box.Bottom - l.Top);
  EXPECT_EQ(r.B().MovingPoint, TPoint(10, 20));
  // The link line of the layer at 60 .. 210 of the picture, below the layer's top + 32.
  EXPECT_EQ(pic.Pixel(64, 34), l.LineLinkColor);
  EXPECT_EQ(pic.Pixel(65, 34), l.LineLinkColor);
  EXPECT_EQ(pic.Pixel(63, 34), 0xFFFFFFFFu);
  // The clip at the bottom, at its place relative to the box holding both.
  const int clipTop = box.Top - l.Top;
  EXPECT_EQ(SmvRgb(pic.Pixel(150, clipTop + 40)), SmvRgb(SmvFrame[2]));
  EXPECT_EQ(SmvRgb(pic.Pixel(150, clipTop - 1)), 0xFFFFFFu);
  // The window is lifted so that the clip, not the picture's top, lies under the grab point.
  const QPoint cursor = QCursor::pos();
  EXPECT_EQ(FormTimeLineMoving()->pos(), QPoint(cursor.x() - 10, cursor.y() - 20 - (pic.Height() - 98)));
  r.Mouse(QEvent::MouseButtonRelease, press + QPoint(0, 8));
  EXPECT_TRUE(r.L().FLinkLayerIDs.empty());
}

// ---- Drop marker ----

TEST(TimeLineSlidesMoving, TheDropMarkerStandsOnTheBorderWhereTheClipWouldLand) {
  struct TCase {
    const char* Name;
    double Scale;
    int PointerX;
    int MarkerX;  // -1: none
  };
  const TCase cases[] = {
      {"right half of clip 1", 30, 600, 690},
      {"left half of clip 1", 30, 420, 390},
      {"left half of clip 0", 30, 95, 90},
      {"after the last clip", 10, 500, 390},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    TSmvRig r(t.Scale);
    const TRect box = r.Box(0);
    r.StartDrag(QPoint(box.Left + 40, box.Top + 20), QPoint(t.PointerX, box.Top + 30));
    const int middle = box.Top + (98 - SmvMarkerH) / 2 + SmvMarkerH / 2;
    EXPECT_EQ(r.MarkerColumns(middle), SmvSpan(t.MarkerX - SmvMarkerW / 2, SmvMarkerW));
    EXPECT_TRUE(r.MarkerColumns(box.Top + (98 - SmvMarkerH) / 2 - 1).empty()) << "centred on the box";
    r.Mouse(QEvent::MouseButtonRelease, QPoint(t.PointerX, box.Top + 30));
  }
}

TEST(TimeLineSlidesMoving, TheVideoLaneMarkerNeedsVideoClipsAndTheHostsConsent) {
  enum TAnswer { aUnset, aNo, aYes };
  struct TCase {
    const char* Name;
    TAnswer IsVideo, Ability;
    bool WindowShown;
    bool Drawn;
  };
  const TCase cases[] = {
      {"no video callback", aUnset, aYes, false, false},
      {"not videos", aNo, aYes, false, false},
      {"host refuses", aYes, aNo, false, false},
      {"host silent, window hidden", aYes, aUnset, false, true},
      {"host agrees, window shown", aYes, aYes, true, true},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    TSmvRig r(30);
    if (t.IsVideo != aUnset) r.C->SelectedSlidesIsVideo = [&t] { return t.IsVideo == aYes; };
    if (t.Ability != aUnset)
      r.C->AbilityDragDropToTrackVideoLayers = [&t](TObject*, bool& Ability) { Ability = t.Ability == aYes; };
    const TTimeLineLayer& video = *r.B().LayerVideoLayers;
    const QPoint to(300, video.Top + video.Height() / 2);
    r.StartDrag(QPoint(r.Box(0).Left + 40, r.Box(0).Top + 20), to);
    TFormTimeLineMoving& form = *FormTimeLineMoving();
    if (!t.WindowShown) form.hide();
    int x = to.x();
    int top = video.Top - 1, height = video.Height() + 4;
    if (t.WindowShown) {
      ASSERT_TRUE(form.isVisible());
      const QPoint corner = r.C->mapFromGlobal(form.pos() + QPoint(0, form.height()));
      x = std::max(corner.x(), 90);
      top = corner.y() + (SmvMarkerH - 98) / 2 - SmvMarkerH;
      height = SmvMarkerH;
    }
    const int probe = std::clamp(top + height / 2, 0, 399);
    const std::vector<int> cols = r.MarkerColumns(probe);
    if (!t.Drawn) {
      EXPECT_TRUE(cols.empty());
      continue;
    }
    EXPECT_EQ(cols, SmvSpan(x - SmvMarkerW / 2, SmvMarkerW));
    // The marker spans the lane (stretched) or keeps its own height beside the window.
    int rows = 0;
    for (int y = 0; y < r.C->TimeLineBuffer.Height(); ++y) rows += r.C->TimeLineBuffer.PixelS(x, y) == SmvMarker;
    EXPECT_EQ(rows, std::min(top + height, r.C->TimeLineBuffer.Height()) - std::max(top, 0));
  }
}
