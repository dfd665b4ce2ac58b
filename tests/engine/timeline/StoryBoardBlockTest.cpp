// The storyboard view: its geometry, what it paints (read back at a few pixels of a skin of one
// colour per picture), the music bar's layout, the hit test, selection by clicks, the clip drag with
// its drop place and undo snapshot, drags started by the host, scrolling and the shared drag window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QtTest/QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/timeline/DlgTimeLineEx.h"
#include "engine/timeline/StoryBoardBlock.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageScrollBar.h"
#include "platform/base/Exceptions.h"

namespace {

class TSbtIdleWorker : public TWaveExtractWorker {
public:
  void PauseExtract() override {}
  void ResumeExtract() override {}
  void Stop() override {}
  void Wait() override {}
};

// The skin's colours, one per picture group.
constexpr TColor32 SbtFrame = 0xFF102030, SbtFrameSel = 0xFF20C040, SbtFrameMove = 0xFF405060;
constexpr TColor32 SbtPanel = 0xFF304050, SbtEffect = 0xFF506070, SbtEffectSel = 0xFF60A080;
constexpr TColor32 SbtEffectMove = 0xFF708090, SbtEffectPanel = 0xFF8090A0;
constexpr TColor32 SbtTrack = 0xFF90A0B0, SbtTrackDown = 0xFFA0B0C0, SbtTrackMove = 0xFFB0C0D0;
constexpr TColor32 SbtEnd1 = 0xFFC0D0E0, SbtEnd2 = 0xFFD0E0F0, SbtAdd = 0xFFE0F000, SbtAddMove = 0xFFF00010;
constexpr TColor32 SbtHint = 0xFF00FF00, SbtStar = 0xFF0000FF, SbtBg = 0xFFEEEEEE;

void SbtSolid(TBitmap32& B, int32_t W, int32_t H, TColor32 Color) {
  B.SetSize(W, H);
  B.Clear(Color);
}

using TSbtSetter = void (TTimeLineEx::*)(const TBitmap32&);

void SbtSkin(TTimeLineEx& C, TSbtSetter Setter, int32_t W, int32_t H, TColor32 Color) {
  TBitmap32 b;
  SbtSolid(b, W, H, Color);
  (C.*Setter)(b);
}

// An 800 x 200 control over Clips clips of 4000 ms (transitions of 2000 ms) with a small skin:
// tiles 239 pixels apart from x = -4 (B 32, TH 164, E 44, PW 187 with a 24-pixel panel).
struct TSbtRig {
  std::unique_ptr<TTimeLineEx> C;

  explicit TSbtRig(int Clips = 6, int W = 800, int H = 200) {
    C = std::make_unique<TTimeLineEx>();
    for (auto& w : C->WaveWorkers) w = std::make_unique<TSbtIdleWorker>();
    C->resize(W, H);
    TTimeLineEx& c = *C;
    SbtSkin(c, &TTimeLineEx::SetStoryBoardFrameL, 1, 100, SbtFrame);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardFrameC, 1, 1, SbtFrame);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardFrameR, 1, 100, SbtFrame);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardFrameSelL, 1, 100, SbtFrameSel);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardFrameSelC, 1, 1, SbtFrameSel);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardFrameSelR, 1, 100, SbtFrameSel);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardFrameMoveL, 1, 100, SbtFrameMove);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardFrameMoveC, 1, 1, SbtFrameMove);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardFrameMoveR, 1, 100, SbtFrameMove);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardFramePanL, 1, 24, SbtPanel);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardFramePanC, 1, 24, SbtPanel);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardFramePanR, 1, 24, SbtPanel);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardEffectL, 1, 40, SbtEffect);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardEffectC, 1, 40, SbtEffect);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardEffectR, 1, 40, SbtEffect);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardEffectSelL, 1, 40, SbtEffectSel);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardEffectSelC, 1, 40, SbtEffectSel);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardEffectSelR, 1, 40, SbtEffectSel);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardEffectMoveL, 1, 48, SbtEffectMove);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardEffectMoveC, 1, 48, SbtEffectMove);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardEffectMoveR, 1, 48, SbtEffectMove);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardEffectPanL, 1, 16, SbtEffectPanel);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardEffectPanC, 1, 16, SbtEffectPanel);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardEffectPanR, 1, 16, SbtEffectPanel);
    for (TSbtSetter s : {&TTimeLineEx::SetStoryBoardTrackLeft, &TTimeLineEx::SetStoryBoardTrackCenter,
                         &TTimeLineEx::SetStoryBoardTrackRight, &TTimeLineEx::SetStoryBoardTrackSplit})
      SbtSkin(c, s, 4, 16, SbtTrack);
    for (TSbtSetter s : {&TTimeLineEx::SetStoryBoardTrackLeftDown, &TTimeLineEx::SetStoryBoardTrackCenterDown,
                         &TTimeLineEx::SetStoryBoardTrackRightDown, &TTimeLineEx::SetStoryBoardTrackSplitDown})
      SbtSkin(c, s, 4, 16, SbtTrackDown);
    for (TSbtSetter s : {&TTimeLineEx::SetStoryBoardTrackLeftMove, &TTimeLineEx::SetStoryBoardTrackCenterMove,
                         &TTimeLineEx::SetStoryBoardTrackRightMove, &TTimeLineEx::SetStoryBoardTrackSplitMove})
      SbtSkin(c, s, 4, 16, SbtTrackMove);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardTrackEnd1, 4, 16, SbtEnd1);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardTrackEnd2, 4, 16, SbtEnd2);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardTrackAdd, 16, 16, SbtAdd);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardTrackAddMove, 16, 16, SbtAddMove);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardTrackAddDown, 16, 16, SbtAddMove);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardStarNormal, 10, 10, SbtStar);
    SbtSkin(c, &TTimeLineEx::SetStoryBoardTextNormal, 10, 10, SbtStar);
    for (int i = 0; i < Clips; ++i) AddClip(0xFF000000u | static_cast<TColor32>(0x111111 * (i + 1)));
    C->Resize();
    C->ScrollBar->SetPosition(0);
  }
  TStoryBoardBlock& S() { return *C->StoryBoard; }
  TFrameList& F() { return C->FrameList(); }
  TFrame* AddClip(TColor32 Color) {
    TFrame* f = C->AddEmptyFrame();
    SbtSolid(*f->Bitmap32, 8, 6, Color);
    return f;
  }
  const TBitmap32& Paint() {
    C->Paint();
    return C->TimeLineBuffer;
  }
  void AddMusic(int64_t Silence, int64_t Ms, const QString& Title = QString()) {
    auto t = std::make_unique<TMusicTrack>(C->TrackList.get());
    t->SilenceDuration = Silence;
    t->CutEnd = Ms;
    t->Duration = Ms;
    t->Title = Title;
    C->TrackList->AddTrack(std::move(t), true);
  }
  void Mouse(QEvent::Type Type, QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(Type, QPointF(P), QPointF(C->mapToGlobal(P)), Qt::LeftButton, held, Mods);
    QApplication::sendEvent(C.get(), &e);
  }
  void Click(QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, P, Mods);
    Mouse(QEvent::MouseButtonRelease, P, Mods);
  }
  void Move(QPoint P) { Mouse(QEvent::MouseMove, P); }
  // The x of tile I's left edge and a point on its picture or its transition.
  int32_t X(int I) const { return C->StoryBoard->Geometry().TileX(I); }
  QPoint OnPicture(int I) const { return QPoint(X(I) + 100, 60); }
  QPoint OnTransition(int I) const { return QPoint(X(I) + 215, 60); }
  std::vector<bool> Selected() {
    std::vector<bool> v;
    for (int i = 0; i < F().Count(); ++i) v.push_back(F().GetFrame(i)->Select());
    return v;
  }
  std::vector<TFrame*> Order() {
    std::vector<TFrame*> v;
    for (int i = 0; i < F().Count(); ++i) v.push_back(F().GetFrame(i));
    return v;
  }
};

}  // namespace

// ---- Geometry ----

TEST(StoryBoardBlock, GeometryFollowsTheHeightTheMusicBarAndTheSettings) {
  struct TCase {
    const char* Name;
    int H;
    bool MusicBar;
    int RatioX, RatioY;
    float EffectSize;
    int B, TH, E, PW, FW;
  };
  const float inf = std::numeric_limits<float>::infinity();
  for (const TCase& c : {
           TCase{"defaults", 200, true, 4, 3, 0.22f, 32, 164, 44, 187, 239},
           TCase{"no music bar", 200, false, 4, 3, 0.22f, 4, 192, 44, 224, 276},
           TCase{"tile lower than the panel", 40, true, 4, 3, 0.22f, 32, 4, 9, 8, 25},
           TCase{"ratio parts not above 0", 200, true, 0, -3, 0.22f, 32, 164, 44, 187, 239},
           TCase{"negative effect size", 200, true, 4, 3, -1.0f, 32, 164, 44, 187, 239},
           TCase{"infinite effect size", 200, true, 4, 3, inf, 32, 164, 44, 187, 239},
       }) {
    TSbtRig r(1, 800, c.H);
    r.C->SetMusicBarVisible(c.MusicBar);
    r.C->SetStoryBoardRatioX(c.RatioX);
    r.C->SetStoryBoardRatioY(c.RatioY);
    r.S().SetEffectSize(c.EffectSize);
    const TStoryBoardGeometry g = r.S().Geometry();
    EXPECT_EQ(g.B, c.B) << c.Name;
    EXPECT_EQ(g.TH, c.TH) << c.Name;
    EXPECT_EQ(g.E, c.E) << c.Name;
    EXPECT_EQ(g.PW, c.PW) << c.Name;
    EXPECT_EQ(g.FW, c.FW) << c.Name;
    EXPECT_EQ(r.C->GetFrameWidth(), c.FW) << c.Name;
    r.S().Resize();
    EXPECT_GE(r.S().FrameNormal.Width(), 0) << c.Name;
    EXPECT_GE(r.S().FrameNormal.Height(), 0) << c.Name;
    r.Paint();
  }
  // Negative margins count as 0; the strip is as wide as its tiles and one spare slot.
  TSbtRig r(6);
  r.C->StoryBoardLeftRight = -10;
  r.C->StoryBoardTop = -10;
  EXPECT_EQ(r.S().Geometry().LR, 0);
  EXPECT_EQ(r.S().Geometry().T, 0);
  r.C->StoryBoardLeftRight = 4;
  r.C->StoryBoardTop = 4;
  EXPECT_EQ(r.S().GetEmptySlotCount(), 1);
  EXPECT_EQ(r.S().GetWidth(), 239 * 7);
  EXPECT_EQ(r.S().GetPreviewFrameSize(), TPoint(183, 140));
}

// The composites are made again whenever what they are made of changed (a piece of the skin, the
// tile's size, a composite drawn over) and then hold what a fresh block composes; a layout that
// changes none of it leaves them as they stand.
TEST(StoryBoardBlock, CompositesFollowTheirPiecesAndSizesAndStayOtherwise) {
  const auto Pixels = [](const TBitmap32& B) {
    std::vector<TColor32> P;
    for (int32_t y = 0; y < B.Height(); ++y) P.insert(P.end(), B.ScanLine(y), B.ScanLine(y) + B.Width());
    return std::make_pair(TPoint(B.Width(), B.Height()), P);
  };
  struct TCase {
    const char* Name;
    std::function<void(TSbtRig&)> Change;
    bool Input;  // a change of what the composites are made of (a fresh block is given it too)
  };
  for (const TCase& c : {
           TCase{"nothing", [](TSbtRig&) {}, true},
           TCase{"a piece", [](TSbtRig& r) { SbtSkin(*r.C, &TTimeLineEx::SetStoryBoardFrameSelC, 1, 1, 0xFF123456u); },
                 true},
           TCase{"the height", [](TSbtRig& r) { r.C->resize(800, 260); }, true},
           TCase{"the ratio", [](TSbtRig& r) { r.C->SetStoryBoardRatioX(16); }, true},
           TCase{"a composite drawn over", [](TSbtRig& r) { r.S().FrameSelect.Clear(0xFF00FF00u); }, false},
       }) {
    TSbtRig r(2);
    r.S().Resize();
    const uint64_t Kept = r.S().FrameNormal.ContentGeneration();
    c.Change(r);
    r.S().Resize();
    TSbtRig Fresh(2);
    if (c.Input) c.Change(Fresh);
    Fresh.S().Resize();
    EXPECT_EQ(Pixels(r.S().FrameNormal), Pixels(Fresh.S().FrameNormal)) << c.Name;
    EXPECT_EQ(Pixels(r.S().FrameSelect), Pixels(Fresh.S().FrameSelect)) << c.Name;
    EXPECT_EQ(Pixels(r.S().EffectPanel), Pixels(Fresh.S().EffectPanel)) << c.Name;
    if (std::string(c.Name) == "nothing") {
      EXPECT_EQ(r.S().FrameNormal.ContentGeneration(), Kept);
    }
  }
}

// ---- Painting ----

TEST(StoryBoardBlock, TilesShowTheirSelectionPicturesAndTexts) {
  struct TCase {
    const char* Name;
    std::vector<int> Clips, Transitions;  // selected clips, clips with their transition selected
    std::vector<TColor32> Frame, Effect;  // expected frame colours of clips and transitions 1 and 2
  };
  for (const TCase& c : {
           TCase{"none", {}, {}, {SbtFrame, SbtFrame}, {SbtEffect, SbtEffect}},
           TCase{"one clip", {1}, {}, {SbtFrameSel, SbtFrame}, {SbtEffect, SbtEffect}},
           TCase{"a transition", {}, {2}, {SbtFrame, SbtFrame}, {SbtEffect, SbtEffectSel}},
           TCase{"two clips", {1, 2}, {}, {SbtFrameSel, SbtFrameSel}, {SbtEffectSel, SbtEffectSel}},
       }) {
    TSbtRig r(3);
    for (int i : c.Clips) r.F().GetFrame(i)->SetSelect(true);
    for (int i : c.Transitions) r.F().GetFrame(i)->SetSelectEffect(true);
    r.C->FLastMouseMove = TPoint(-100, -100);
    const TBitmap32& b = r.Paint();
    ASSERT_EQ(r.C->CurrentFrames.size(), 3u) << c.Name;
    for (int i = 1; i < 3; ++i) {
      const TFrameImageInfo& t = r.C->CurrentFrames[static_cast<size_t>(i)];
      const size_t k = static_cast<size_t>(i - 1);
      EXPECT_EQ(t.Index, i);
      EXPECT_EQ(t.FrameRect, TRect(r.X(i) + 4, 4, r.X(i) + 191, 144)) << c.Name;
      EXPECT_EQ(b.Pixel(t.FrameRect.Left - 3, 60), c.Frame[k]) << c.Name << " clip " << i;
      EXPECT_EQ(b.Pixel(t.EffectRect.Left + 10, t.EffectRect.Top - 2), c.Effect[k]) << c.Name << " transition " << i;
      // The clip's picture, its dark frame, the panel and the transition without a picture.
      EXPECT_EQ(b.Pixel(t.FrameRect.Left + 90, 60), r.F().GetFrame(i)->Bitmap32->Pixel(0, 0)) << c.Name;
      EXPECT_EQ(b.Pixel(t.FrameRect.Left - 1, 60), 0xFF1B1B1Bu) << c.Name;
      EXPECT_EQ(b.Pixel(t.FrameRect.Left + 100, 147), SbtPanel) << c.Name;
      EXPECT_EQ(b.Pixel(t.EffectRect.Left + 5, t.EffectRect.Top + 5), 0xFF7F7F7Fu) << c.Name;
      EXPECT_EQ(b.Pixel(t.EffectRect.Left + 2, t.EffectRect.Bottom + 2), SbtEffectPanel) << c.Name;
    }
  }
  // The transition picture comes from the host; the panel holds the buttons and the texts' boxes.
  TSbtRig r(3);
  TBitmap32 trans;
  SbtSolid(trans, 4, 4, 0xFFAA5500);
  r.C->OnGetTransitionBitmap32 = [&](TObject*, int32_t, int32_t) { return &trans; };
  const TBitmap32& b = r.Paint();
  const TFrameImageInfo& t = r.C->CurrentFrames[1];
  EXPECT_EQ(b.Pixel((t.EffectRect.Left + t.EffectRect.Right) / 2, (t.EffectRect.Top + t.EffectRect.Bottom) / 2),
            0xFFAA5500u);
  EXPECT_EQ(t.EffectTimeRect, TRect(t.EffectRect.Left, t.EffectRect.Bottom, t.EffectRect.Left + 44, t.EffectRect.Bottom + 16));
  // Star: min(left + 1 - 12, left + 187 div 2 - 0) = left - 11, centred in the 24-pixel panel.
  EXPECT_EQ(t.FrameStarButtonRect, TRect(t.FrameRect.Left - 11, 151, t.FrameRect.Left - 1, 161));
  EXPECT_EQ(t.FrameTextButtonRect, TRect(t.FrameRect.Left, 151, t.FrameRect.Left + 10, 161));
  EXPECT_EQ(b.Pixel(t.FrameStarButtonRect.Left + 2, 155), SbtStar);
  EXPECT_EQ(t.FrameTimeRect, TRect(t.FrameRect.Right + 11, 144, t.FrameRect.Right - 4, 168));
}

TEST(StoryBoardBlock, HoverLightsOnlyThePartUnderThePointerWithoutADrag) {
  TSbtRig r(3);
  r.C->FLastMouseMove = TPoint(r.X(1) + 100, 60);
  const TBitmap32& b = r.Paint();
  // The glow reaches 2 x OB beyond the tile; the normal frame lies over it inside.
  EXPECT_EQ(b.Pixel(r.X(1) + 4 - 7, 60), SbtFrameMove);
  EXPECT_NE(b.Pixel(r.X(2) + 4 - 7, 60), SbtFrameMove);
  r.C->FLastMouseMove = TPoint(r.X(1) + 215, 60);
  const TRect e = (r.Paint(), r.C->CurrentFrames[1].EffectRect);
  EXPECT_EQ(r.C->TimeLineBuffer.Pixel(e.Left + 10, e.Top - 5), SbtEffectMove);
  // A drag in progress lights nothing.
  r.C->FLastMouseMove = TPoint(r.X(1) + 100, 60);
  r.C->StartMoving(mmFrameWithBorder, TPoint(0, -50));
  EXPECT_NE(r.Paint().Pixel(r.X(1) + 4 - 7, 60), SbtFrameMove);
  r.C->StopMoving();
}

TEST(StoryBoardBlock, PlaceholdersFollowTheLastClipAndTheFirstInvitesFiles) {
  for (int clips : {0, 2}) {
    TSbtRig r(clips);
    TBitmap32 hint;
    SbtSolid(hint, 20, 10, SbtHint);
    r.C->SetStoryBoardHint(hint);
    r.C->FLastMouseMove = TPoint(-100, -100);
    const TBitmap32& b = r.Paint();
    const int32_t x = r.X(clips);
    EXPECT_EQ(r.C->AddFrameRect, TRect(x + 4, 4, x + 191, 168)) << clips;
    EXPECT_EQ(b.Pixel(x + 4 + 93, 4 + 82), SbtHint) << clips;
    // Frames at alpha 140 on the first placeholder, 40 on the next, over the background.
    const auto blend = [](uint8_t A) {
      const auto ch = [A](uint32_t F, uint32_t B) { return (F * A + B * (255 - A) + 127) / 255; };
      return std::array<uint32_t, 3>{ch(0x10, 0xEE), ch(0x20, 0xEE), ch(0x30, 0xEE)};
    };
    for (int j = 0; j < 2; ++j) {
      const TColor32 p = b.Pixel(r.X(clips + j) + 50, 60);
      const auto want = blend(j == 0 ? 140 : 40);
      EXPECT_NEAR((p >> 16) & 0xFF, want[0], 2) << clips << " " << j;
      EXPECT_NEAR(p & 0xFF, want[2], 2) << clips << " " << j;
    }
    EXPECT_EQ(r.S().FrameNormal.MasterAlpha(), 255);
    EXPECT_EQ(r.S().EffectNormal.MasterAlpha(), 255);
    EXPECT_EQ(r.C->CurrentFrames.size(), static_cast<size_t>(clips));
  }
  // Scrolled away from the last clip: no placeholder and no add-files tile.
  TSbtRig r(12);
  TBitmap32 hint;
  SbtSolid(hint, 20, 10, SbtHint);
  r.C->SetStoryBoardHint(hint);
  r.Paint();
  EXPECT_EQ(r.C->AddFrameRect, TRect(-1, -1, -1, -1));
}

// ---- Music bar ----

TEST(StoryBoardBlock, MusicBarMapsTracksAgainstTheTilesTheyPlayUnder) {
  struct TTrack {
    int64_t Silence, Ms;
  };
  struct TCase {
    const char* Name;
    bool Brisvane;
    std::vector<int32_t> ClipMs;
    std::vector<TTrack> Tracks;
    std::vector<double> X, W;
    std::vector<bool> Full;
  };
  for (const TCase& c : {
           // Picture parts 195 px for 4000 ms, transition parts 44 px for 2000 ms, from x = -4.
           TCase{"normal", false, {4000, 4000, 4000}, {{0, 4000}, {1000, 3000}, {0, 20000}},
                 {-4, 213, 332.5}, {195, 119.5, 380.5}, {true, true, false}},
           // One part of 239 px per clip for its length less the previous transition.
           TCase{"alternative", true, {4000, 4000, 4000}, {{0, 4000}, {0, 1000}}, {-4, 235}, {239, 119.5}, {true, true}},
           // Clip 1 no longer than the transition before it takes no time but keeps its pitch: 4000 ms
           // maps to its start, 5000 ms half into clip 2.
           TCase{"empty part", true, {4000, 2000, 4000}, {{0, 4000}, {0, 1000}}, {-4, 235}, {239, 358.5}, {true, true}},
       }) {
    TSbtRig r(0);
    r.C->BrisvaneMode = c.Brisvane;
    for (int32_t ms : c.ClipMs) r.AddClip(0xFF808080)->SetDuration(ms);
    for (const TTrack& t : c.Tracks) r.AddMusic(t.Silence, t.Ms);
    r.S().LayoutMusicBar();
    for (size_t k = 0; k < c.Tracks.size(); ++k) {
      const TMusicTrack* t = r.C->TrackList->GetTrack(static_cast<int32_t>(k));
      EXPECT_NEAR(t->PaintX, c.X[k], 0.01) << c.Name << " " << k;
      EXPECT_NEAR(t->PaintW, c.W[k], 0.01) << c.Name << " " << k;
      EXPECT_EQ(t->IsFullShow, c.Full[k]) << c.Name << " " << k;
    }
  }
  // Clips and tracks of no length divide nothing.
  TSbtRig r(0);
  r.AddClip(0xFF808080)->SetDuration(0);
  r.F().GetFrame(0)->SetEffectDuration(0);
  r.AddMusic(0, 0);
  r.S().LayoutMusicBar();
  EXPECT_TRUE(std::isfinite(r.C->TrackList->GetTrack(0)->PaintX));
  EXPECT_EQ(r.C->TrackList->GetTrack(0)->PaintW, 0);
}

TEST(StoryBoardBlock, MusicBarEndsWithTheAddButtonOrTheOpenEnd) {
  const int32_t y = 184;  // a row of the bar's pieces
  {
    // A track shorter than the clips: the add button right after it, the rest at alpha 80.
    TSbtRig r(3);
    r.AddMusic(0, 4000);
    r.C->FLastMouseMove = TPoint(-100, -100);
    const TBitmap32& b = r.Paint();
    EXPECT_EQ(b.Pixel(20, y), SbtTrack);
    const TRect add = r.S().TrackAddButtonRect();
    EXPECT_EQ(add, TRect(191, 176, 207, 192));
    EXPECT_EQ(b.Pixel(add.Left + 8, y), SbtAdd);
    EXPECT_NE(b.Pixel(400, y), SbtTrack);  // the faded rest
    // Over the button: its hover picture; a click raises the add event on release only.
    r.C->FLastMouseMove = TPoint(add.Left + 8, y);
    EXPECT_EQ(r.Paint().Pixel(add.Left + 8, y), SbtAddMove);
    int adds = 0;
    r.C->OnAddTrackClick = [&](TObject* S, TTrackList* T) {
      EXPECT_EQ(S, r.C.get());
      EXPECT_EQ(T, r.C->TrackList.get());
      ++adds;
    };
    r.Mouse(QEvent::MouseButtonPress, QPoint(add.Left + 8, y));
    EXPECT_EQ(r.S().MouseMode, sbmMusicAdd);
    EXPECT_EQ(adds, 0);
    r.Mouse(QEvent::MouseButtonRelease, QPoint(add.Left + 8, y));
    EXPECT_EQ(adds, 1);
    // A double click on an empty part of the bar asks for a track; on a track, for the settings.
    int dbl = 0;
    r.C->OnTracksDblClick = [&](TObject*) { ++dbl; };
    r.Mouse(QEvent::MouseButtonDblClick, QPoint(600, y));
    EXPECT_EQ(adds, 2);
    r.Mouse(QEvent::MouseButtonDblClick, QPoint(20, y));
    EXPECT_EQ(dbl, 1);
    EXPECT_TRUE(r.C->TrackList->GetTrack(0)->Select());
    EXPECT_EQ(r.S().MouseFrameLast(), -1);
  }
  {
    // A track longer than the clips: it ends in the open-end picture and no button.
    TSbtRig r(2);
    r.AddMusic(0, 60000);
    r.Paint();
    EXPECT_EQ(r.S().TrackAddButtonRect(), TRect(-1, -1, -1, -1));
    const int32_t end = static_cast<int32_t>(std::nearbyint(r.C->TrackList->GetTrack(0)->PaintW)) - 4;
    EXPECT_EQ(r.C->TimeLineBuffer.Pixel(end + 1, y), SbtEnd1);
  }
  {
    // No clips: a faded hint bar; hiding the bar paints none.
    TSbtRig r(0);
    r.C->HintMusic = QStringLiteral("Музыка");
    const TColor32 p = r.Paint().Pixel(400, y);
    EXPECT_NE(p, SbtTrack);
    EXPECT_NE(p, 0xFF686868u);
    r.C->SetMusicBarVisible(false);
    EXPECT_EQ(r.Paint().Pixel(400, y), 0xFF686868u);
  }
}

// ---- Hit test ----

TEST(StoryBoardBlock, HitTestFindsTilesTransitionsThePlaceholderAndTheBar) {
  TSbtRig r(3);
  r.AddMusic(0, 4000);
  r.AddMusic(0, 4000);
  r.Paint();
  struct TCase {
    int32_t X, Y;
    int32_t Index;
    TStoryBoardMouseMode Part;
  };
  for (const TCase& c : {
           TCase{-4, 60, 0, sbmImage}, {187, 60, 0, sbmImage}, {188, 60, 0, sbmEffect},
           {235, 60, 0, sbmEffect},  // the boundary belongs to the earlier tile
           {236, 60, 1, sbmImage}, {235, 4, 0, sbmEffect}, {235, 168, 0, sbmEffect}, {100, 3, -1, sbmNone},
           {100, 169, -1, sbmNone}, {720, 60, -1, sbmHintFrame}, {960, 60, -1, sbmNone},
           {20, 184, 0, sbmMusic}, {300, 184, 1, sbmMusic}, {700, 184, -1, sbmMusic}}) {
    int32_t index = -2;
    TStoryBoardMouseMode part = sbmLayer;
    TPoint offset;
    r.S().GetItemAtPos(c.X, c.Y, index, part, offset);
    EXPECT_EQ(index, c.Index) << c.X << "," << c.Y;
    EXPECT_EQ(part, c.Part) << c.X << "," << c.Y;
    if (c.Part == sbmImage) {
      EXPECT_EQ(offset, TPoint(c.X - r.X(c.Index) - 4, c.Y - 4));
    }
  }
}

// ---- Clicks ----

TEST(StoryBoardBlock, ShiftAndCtrlClicksSelectRangesAndToggle) {
  TSbtRig r(6);
  r.C->resize(1600, 200);
  r.C->Resize();
  int selects = 0;
  TObject* lastSender = nullptr;
  r.C->SetOnSelectFrame([&](TObject* S) {
    ++selects;
    lastSender = S;
  });
  r.Click(r.OnPicture(2));
  EXPECT_EQ(r.S().MouseFrameLast(), 2);
  selects = 0;
  r.Click(r.OnPicture(5), Qt::ShiftModifier);
  EXPECT_EQ(r.Selected(), (std::vector<bool>{false, false, true, true, true, true}));
  EXPECT_EQ(selects, 1);
  EXPECT_EQ(lastSender, r.F().GetFrame(5));
  EXPECT_EQ(r.S().MouseFrameLast(), 2);
  EXPECT_TRUE(static_cast<bool>(r.F().OnSelect));  // put back
  r.Click(r.OnPicture(0), Qt::ShiftModifier);
  EXPECT_EQ(r.Selected(), (std::vector<bool>{true, true, true, false, false, false}));
  // Ctrl toggles and moves the anchor.
  r.Click(r.OnPicture(1), Qt::ControlModifier);
  EXPECT_EQ(r.Selected(), (std::vector<bool>{true, false, true, false, false, false}));
  EXPECT_EQ(r.S().MouseFrameLast(), 1);
  r.Click(r.OnPicture(4), Qt::ControlModifier);
  EXPECT_EQ(r.Selected(), (std::vector<bool>{true, false, true, false, true, false}));
  // A plain press on a selected clip among several, released without moving, keeps only it.
  r.Click(r.OnPicture(2));
  EXPECT_EQ(r.Selected(), (std::vector<bool>{false, false, true, false, false, false}));
  // On its transition the press selects the transition; on the picture again, the clip.
  r.Click(r.OnTransition(2));
  EXPECT_TRUE(r.F().GetFrame(2)->SelectEffect());
  EXPECT_EQ(r.C->EffectIndex(), 2);
  r.Click(r.OnPicture(2));
  EXPECT_FALSE(r.F().GetFrame(2)->SelectEffect());
  EXPECT_TRUE(r.F().GetFrame(2)->Select());
  // A press on the transition of an unselected clip selects only that transition.
  r.Click(r.OnTransition(4));
  EXPECT_EQ(r.Selected(), (std::vector<bool>{false, false, false, false, true, false}));
  EXPECT_TRUE(r.F().GetFrame(4)->SelectEffect());
  // Modifiers on nothing change nothing; a plain press on nothing deselects.
  r.Click(QPoint(100, 2), Qt::ShiftModifier);
  EXPECT_EQ(r.C->IsSelect(), 1);
  r.Click(QPoint(100, 2));
  EXPECT_EQ(r.C->IsSelect(), 0);
  EXPECT_EQ(r.S().MouseFrameLast(), -1);
}

TEST(StoryBoardBlock, DoubleClicksOpenTheClipOrOfferFiles) {
  TSbtRig r(2);
  r.Paint();
  std::vector<int32_t> clips;
  int hints = 0;
  r.C->OnDblClickFrame = [&](TObject*, int32_t I) { clips.push_back(I); };
  r.C->OnDblClickHintFrame = [&](TObject*) { ++hints; };
  for (QPoint p : {r.OnPicture(1), r.OnTransition(0), QPoint(r.X(2) + 50, 60), QPoint(r.X(3) + 50, 60)}) {
    r.Mouse(QEvent::MouseButtonPress, p);
    r.Mouse(QEvent::MouseButtonRelease, p);
    r.Mouse(QEvent::MouseButtonDblClick, p);
    r.Mouse(QEvent::MouseButtonRelease, p);
  }
  EXPECT_EQ(clips, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(hints, 1);
}

// ---- The clip drag ----

TEST(StoryBoardBlock, DragStartsAtFourPixelsAndShowsTheTileInTheDragWindow) {
  TSbtRig r(3);
  r.C->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(r.C.get(), 60000));
  const QPoint p = r.OnPicture(1);
  r.Mouse(QEvent::MouseButtonPress, p);
  r.Move(p + QPoint(3, -3));
  EXPECT_EQ(r.S().MovingMode, mmNone);
  r.Move(p + QPoint(4, 0));
  EXPECT_EQ(r.S().MovingMode, mmFrameFromComponent);
  EXPECT_TRUE(r.C->TimerHelper->isActive());
  EXPECT_EQ(r.C->ScreenCursor(), crDrag);
  TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  // The tile: FrameSelect's size, the clip picture at (OB, OB).
  EXPECT_EQ(form->Image32.Width(), r.S().FrameSelect.Width());
  EXPECT_EQ(form->Image32.Pixel(4 + 90, 4 + 50), r.F().GetFrame(1)->Bitmap32->Pixel(0, 0));
  EXPECT_EQ(form->Image32.Pixel(1, 50), SbtFrameSel);
  r.Mouse(QEvent::MouseButtonRelease, p + QPoint(4, 0));
  EXPECT_EQ(r.S().MovingMode, mmNone);
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(r.C->TimerHelper->isActive());
}

TEST(StoryBoardBlock, DropsReorderWithOneUndoSnapshotBeforeTheFirstRealMove) {
  struct TCase {
    const char* Name;
    std::vector<int> Selected;
    int Pressed;
    int DropX;  // x of the release, relative to a tile's left edge
    int DropTile;
    std::vector<int> Order;  // resulting order of the original clips
    int Snapshots;
    int Index;
  };
  for (const TCase& c : {
           // Clip 1 onto the right half of clip 3 (drop place 4) lands at index 3.
           TCase{"right half of clip 3", {1}, 1, 200, 3, {0, 2, 3, 1, 4}, 1, 3},
           TCase{"left half of clip 0", {1}, 1, 20, 0, {1, 0, 2, 3, 4}, 1, 0},
           TCase{"its own place", {1}, 1, 20, 1, {0, 1, 2, 3, 4}, 0, 1},
           TCase{"two clips dropped at 1", {1, 3}, 1, 20, 1, {0, 1, 3, 2, 4}, 1, 1},
       }) {
    TSbtRig r(5);
    r.C->resize(1400, 200);
    r.C->Resize();
    const std::vector<TFrame*> before = r.Order();
    for (int i : c.Selected) r.F().GetFrame(i)->SetSelect(true);
    std::vector<QString> log;
    std::vector<TFrame*> snapshot;
    int snapshots = 0;
    r.C->OnBeforeMoveFrames = [&](TObject* S, int32_t T) {
      EXPECT_EQ(S, r.C.get());
      ++snapshots;
      snapshot = r.Order();
      log.push_back(QStringLiteral("snapshot %1").arg(T));
    };
    r.C->OnBeforeMoveFrame = [&](TObject*, int32_t O, int32_t N) { log.push_back(QStringLiteral("move %1 %2").arg(O).arg(N)); };
    std::vector<std::pair<int32_t, bool>> moved;
    r.C->OnMoveFrames = [&](TObject*, int32_t I, bool Done) { moved.emplace_back(I, Done); };
    const QPoint p = r.OnPicture(c.Pressed);
    r.Mouse(QEvent::MouseButtonPress, p, c.Selected.size() > 1 ? Qt::ControlModifier : Qt::NoModifier);
    if (c.Selected.size() > 1) r.F().GetFrame(c.Pressed)->SetSelect(true);  // Ctrl toggled it off
    const QPoint drop(r.X(c.DropTile) + c.DropX, 60);
    r.Move(drop);
    r.Move(drop + QPoint(1, 0));
    r.Mouse(QEvent::MouseButtonRelease, drop + QPoint(1, 0), c.Selected.size() > 1 ? Qt::ControlModifier : Qt::NoModifier);
    std::vector<int> order;
    for (TFrame* f : r.Order()) order.push_back(static_cast<int>(std::find(before.begin(), before.end(), f) - before.begin()));
    EXPECT_EQ(order, c.Order) << c.Name;
    EXPECT_EQ(snapshots, c.Snapshots) << c.Name;
    if (c.Snapshots) {
      EXPECT_EQ(snapshot, before) << c.Name;
      EXPECT_TRUE(log.front().startsWith(QStringLiteral("snapshot"))) << c.Name;
    }
    ASSERT_EQ(moved.size(), 1u) << c.Name;
    EXPECT_EQ(moved[0], std::make_pair(c.Index, true)) << c.Name;
    EXPECT_EQ(r.C->FrameList().LastSelectIndex(), c.Index) << c.Name;
    EXPECT_EQ(r.S().MouseFrameLast(), c.Index) << c.Name;
  }
  // Released above the control: the old index with False, and nothing moves.
  TSbtRig r(3);
  const std::vector<TFrame*> before = r.Order();
  std::vector<std::pair<int32_t, bool>> moved;
  r.C->OnMoveFrames = [&](TObject*, int32_t I, bool Done) { moved.emplace_back(I, Done); };
  r.Mouse(QEvent::MouseButtonPress, r.OnPicture(1));
  r.Move(QPoint(r.X(2) + 100, -30));
  r.Mouse(QEvent::MouseButtonRelease, QPoint(r.X(2) + 100, -30));
  EXPECT_EQ(r.Order(), before);
  EXPECT_EQ(moved, (std::vector<std::pair<int32_t, bool>>{{1, false}}));
}

TEST(StoryBoardBlock, HostDragsGetTheirDropPlaceAndMarks) {
  struct TCase {
    TMovingMode Mode;
    int32_t X;
    int32_t Drop;
  };
  // Tiles 0..3 are tried (3 lies partly in view); 700 lies on tile 2 past its middle; beyond the
  // middle of the last tried tile any x drops after it.
  for (const TCase& c : {TCase{mmFrame, 100, 0}, {mmFrame, 200, 1}, {mmFrame, 700, 3}, {mmFrame, 790, 3}, {mmFrame, 850, 4},
                         {mmFrameFromComponent, 700, 3}, {mmFrameWithBorder, 700, 2}, {mmFrameWithBorder, 235, 0},
                         {mmEffect, 235, 1}, {mmEffect, 700, 2}, {mmTrack, 700, -1}}) {
    TSbtRig r(5);
    r.C->StartMoving(c.Mode, TPoint(c.X, 60));
    EXPECT_EQ(r.S().GetMovingFrameIndex(), c.Drop) << int(c.Mode) << " " << c.X;
    const TBitmap32& b = r.Paint();
    if (c.Mode == mmFrame && c.X == 200) {
      EXPECT_EQ(b.Pixel(r.X(1) + 1, 100), 0xFFFFFFFFu);  // the bar before tile 1
    }
    if (c.Mode == mmFrameWithBorder && c.X == 700) {
      EXPECT_EQ(b.Pixel(r.X(2) + 2, 100), 0xFFFFFFFFu);
    }
    if (c.Mode == mmEffect && c.X == 700) {
      const TRect e = r.C->CurrentFrames[2].EffectRect;
      EXPECT_EQ(b.Pixel(e.Left - 4, e.Top + 5), 0xFFFFFFFFu);
    }
    EXPECT_EQ(r.C->StopMoving(), c.Mode == mmFrame || c.Mode == mmFrameFromComponent ? std::max(c.Drop, 0) : c.Drop);
    EXPECT_EQ(r.S().MovingMode, mmNone);
  }
  // Without clips a frame drop goes to the start.
  TSbtRig r(0);
  r.C->StartMoving(mmFrame, TPoint(300, 60));
  EXPECT_EQ(r.C->StopMoving(), 0);
}

// ---- Scrolling and selection through the control ----

TEST(StoryBoardBlock, ScrollingSelectionAndTheArrowKeys) {
  TSbtRig r(10);
  r.C->ScrollToFrame(9);
  EXPECT_EQ(r.C->ScrollBar->Position(), r.C->ScrollBar->Max() - r.C->ScrollBar->PageSize());
  r.S().MoveToFrame(0);
  EXPECT_EQ(r.C->ScrollBar->Position(), 0);
  // Tile 4 ends at 5 x 239 = 1195 beyond the 800 pixels in view.
  r.S().MoveToFrame(4);
  EXPECT_EQ(r.C->ScrollBar->Position(), 5 * 239 - 800);
  r.S().MoveToFrame(1);
  EXPECT_EQ(r.C->ScrollBar->Position(), 239);
  r.S().MoveToFrame(99);
  EXPECT_EQ(r.C->ScrollBar->Position(), 239);
  // The control selects through the storyboard: the clip is clamped and becomes the anchor.
  r.C->SelectFrame(9, true, true);
  EXPECT_EQ(r.C->FrameIndex(), 9);
  EXPECT_EQ(r.S().MouseFrameLast(), 9);
  r.C->setFocus();
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(r.C.get(), &right);
  EXPECT_EQ(r.C->FrameIndex(), 9);
  EXPECT_EQ(r.C->IsSelect(), 1);
  EXPECT_TRUE(r.S().SelectFrame(50, false, false));
  EXPECT_EQ(r.C->FrameIndex(), 9);
  // Switching views keeps the selection.
  r.C->SetMode(tlmTimeLine);
  r.C->SetMode(tlmStoryBoard);
  EXPECT_EQ(r.C->FrameIndex(), 9);
  EXPECT_TRUE(r.F().GetFrame(9)->Select());
  // A music track is selected and scrolled to; SelectEffect does not mark the transition.
  r.AddMusic(0, 4000);
  r.C->ScrollBar->SetPosition(800);
  r.C->SelectMusic(0);
  EXPECT_TRUE(r.C->TrackList->GetTrack(0)->Select());
  EXPECT_EQ(r.C->ScrollBar->Position(), 0);
  EXPECT_EQ(r.C->IsSelect(), 0);
  r.C->SelectEffect(3, false);
  EXPECT_EQ(r.C->FrameIndex(), 3);
  EXPECT_FALSE(r.F().GetFrame(3)->SelectEffect());
  TSbtRig empty(0);
  EXPECT_FALSE(empty.S().SelectMusic(0));
  EXPECT_FALSE(empty.S().SelectFrame(0, true, true));
}

TEST(StoryBoardBlock, TwoControlsShareTheDragWindowAndOneMayGo) {
  auto a = std::make_unique<TSbtRig>(3);
  TSbtRig b(3);
  a->C->show();
  b.C->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(a->C.get(), 60000));
  a->Mouse(QEvent::MouseButtonPress, a->OnPicture(0));
  a->Move(a->OnPicture(0) + QPoint(20, 0));
  TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  a.reset();  // destroyed in the middle of its drag
  EXPECT_EQ(FormTimeLineMovingIfAny(), form);
  EXPECT_FALSE(form->isVisible());
  b.Mouse(QEvent::MouseButtonPress, b.OnPicture(1));
  b.Move(b.OnPicture(1) + QPoint(20, 0));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->Image32.Pixel(4 + 90, 4 + 50), b.F().GetFrame(1)->Bitmap32->Pixel(0, 0));
  b.Mouse(QEvent::MouseButtonRelease, b.OnPicture(1) + QPoint(20, 0));
  EXPECT_FALSE(form->isVisible());
}

// ---- The control reads the painted tiles ----

TEST(StoryBoardBlock, PaintedTilesDriveTheCursorTheButtonsAndTheEditor) {
  TSbtRig r(3);
  SbtSkin(*r.C, &TTimeLineEx::SetStoryBoardFramePanL, 30, 24, SbtPanel);
  SbtSkin(*r.C, &TTimeLineEx::SetStoryBoardFramePanR, 40, 24, SbtPanel);
  TBitmap32 hint;
  SbtSolid(hint, 20, 10, SbtHint);
  r.C->SetStoryBoardHint(hint);
  r.C->FLastMouseMove = TPoint(-100, -100);
  r.Paint();
  ASSERT_EQ(r.C->CurrentFrames.size(), 3u);
  const TFrameImageInfo t0 = r.C->CurrentFrames[0], t1 = r.C->CurrentFrames[1];
  // Star at min(left + 30 - 12, left + 187 div 2): 18 pixels into the picture; the length text from
  // the picture's right + 12 - 40 to its right - 4.
  EXPECT_EQ(t1.FrameStarButtonRect.Left, t1.FrameRect.Left + 18);
  EXPECT_EQ(t1.FrameTimeRect, TRect(t1.FrameRect.Right - 28, 144, t1.FrameRect.Right - 4, 168));
  const auto centre = [](const TRect& R) { return QPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); };
  r.C->UpdateCursor(TPoint(centre(t1.FrameTimeRect).x(), centre(t1.FrameTimeRect).y()));
  EXPECT_EQ(r.C->CursorDragTag, 1);
  EXPECT_EQ(r.C->ScreenCursor(), crHandPoint);
  r.C->UpdateCursor(TPoint(centre(r.C->AddFrameRect).x(), centre(r.C->AddFrameRect).y()));
  EXPECT_EQ(r.C->CursorDragTag, 5);
  // A press on one tile's star released over another's raises the event for the tile released on.
  std::vector<int32_t> stars;
  r.C->OnStarClick = [&](TObject*, int32_t I) { stars.push_back(I); };
  r.Mouse(QEvent::MouseButtonPress, centre(t0.FrameStarButtonRect));
  r.Mouse(QEvent::MouseButtonRelease, centre(t1.FrameStarButtonRect));
  EXPECT_EQ(stars, (std::vector<int32_t>{1}));
  // A press on the length text opens the editor over a widened box and ends the block's press.
  r.Mouse(QEvent::MouseButtonPress, centre(t1.FrameTimeRect));
  EXPECT_TRUE(r.C->EditorShown());
  EXPECT_EQ(r.C->FEditFrame.Index, 1);
  EXPECT_LE(r.C->Editor->x(), t1.FrameTimeRect.Left);
  EXPECT_EQ(r.S().MouseMode, sbmNone);
  r.Mouse(QEvent::MouseButtonRelease, centre(t1.FrameTimeRect));
}

TEST(StoryBoardBlock, SeveralSelectedClipsDragTheSharedMultiPicture) {
  TSbtRig r(3);
  TBitmap32 multi;
  SbtSolid(multi, 30, 20, 0xFF123456);
  r.C->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(r.C.get(), 60000));
  // After the first paint, which hands the timeline skin to the lanes.
  r.C->TimeLineBlock->LayerSlides->MultiForMovingPreview = &multi;
  r.F().GetFrame(0)->SetSelect(true);
  r.Mouse(QEvent::MouseButtonPress, r.OnPicture(1), Qt::ControlModifier);
  ASSERT_EQ(r.C->IsSelect(), 2);
  r.Move(r.OnPicture(1) + QPoint(30, 0));
  TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Image32.Width(), 30);
  EXPECT_EQ(form->Image32.Pixel(5, 5), 0xFF123456u);
  r.Mouse(QEvent::MouseButtonRelease, r.OnPicture(1) + QPoint(30, 0), Qt::ControlModifier);
  r.C->TimeLineBlock->LayerSlides->MultiForMovingPreview = nullptr;
  EXPECT_FALSE(form->isVisible());
}

TEST(StoryBoardBlock, AFailingHandlerEndsTheDragAndHidesTheWindow) {
  TSbtRig r(3);
  r.C->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(r.C.get(), 60000));
  r.C->OnMoveFrames = [](TObject*, int32_t, bool) { throw Exception(QStringLiteral("host failed")); };
  r.Mouse(QEvent::MouseButtonPress, r.OnPicture(0));
  r.Move(r.OnPicture(0) + QPoint(300, 0));
  ASSERT_EQ(r.S().MovingMode, mmFrameFromComponent);
  r.Mouse(QEvent::MouseButtonRelease, r.OnPicture(0) + QPoint(300, 0));
  EXPECT_EQ(r.S().MovingMode, mmNone);
  EXPECT_FALSE(r.C->TimerHelper->isActive());
  ASSERT_NE(FormTimeLineMovingIfAny(), nullptr);
  EXPECT_FALSE(FormTimeLineMovingIfAny()->isVisible());
}

TEST(StoryBoardBlock, TrackTitlesFallBackToTheFileNameAndShortenWithDots) {
  TBitmap32 b(10, 10);
  TFont font(QFont(QStringLiteral("Arial"), 9));
  font.setBold(true);
  b.SetFont(font);
  TTrackList list;
  TMusicTrack t(&list);
  t.FileName = QStringLiteral("/music/folder/Song.mp3");
  EXPECT_EQ(TStoryBoardBlock::TrackTitle(b, t, 400), QStringLiteral("Song.mp3"));
  t.FileName = QStringLiteral("C:\\music\\Song.mp3");
  EXPECT_EQ(TStoryBoardBlock::TrackTitle(b, t, 400), QStringLiteral("Song.mp3"));
  t.Title = QStringLiteral("A rather long title of a music track");
  const int32_t full = b.TextWidth(t.Title);
  EXPECT_EQ(TStoryBoardBlock::TrackTitle(b, t, full + 4), t.Title);
  const QString cut = TStoryBoardBlock::TrackTitle(b, t, full / 2);
  EXPECT_TRUE(cut.endsWith(QStringLiteral("..."))) << cut.toStdString();
  EXPECT_TRUE(t.Title.startsWith(cut.chopped(3).trimmed())) << cut.toStdString();
  EXPECT_LE(b.TextWidth(cut), full / 2 - 8);
  // However short the segment, four characters stay.
  EXPECT_EQ(TStoryBoardBlock::TrackTitle(b, t, 0), QStringLiteral("A ra..."));
}
