// The timeline control's input: presses and releases with the waveform workers, double clicks,
// keys, the wheel, leaving, context menus, the storyboard's cursor and balloon, the inline duration
// editor, star and text clicks, drags hosts start and stop, and the selection of lane items.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <limits>
#include <memory>
#include <vector>

#include "engine/timeline/StoryBoardBlock.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageScrollBar.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FormatSettings.h"
#include "platform/widgets/CustomHint.h"

namespace {

// Counts the pauses and resumes the control asks of a waveform worker.
class TTliCountingWorker : public TWaveExtractWorker {
public:
  // Both counters belong to the rig and outlast the worker, which only adds to them. The rig must
  // therefore stay at its address while its control holds workers.
  int* Pauses;
  int* Resumes;
  TTliCountingWorker(int* P, int* R) : Pauses(P), Resumes(R) {}
  void PauseExtract() override { ++*Pauses; }
  void ResumeExtract() override { ++*Resumes; }
  void Stop() override {}
  void Wait() override {}
};

// An 800 x 400 control over three clips of 5000 ms; workers that count.
struct TTliRig {
  std::unique_ptr<TTimeLineEx> C;
  int Pauses = 0, Resumes = 0;

  explicit TTliRig(TTimeLineMode Mode = tlmTimeLine, int W = 800, int H = 400) {
    C = std::make_unique<TTimeLineEx>();
    C->resize(W, H);
    C->SetMode(Mode);
    for (int i = 0; i < 3; ++i) {
      TFrame* F = C->AddEmptyFrame();
      F->SetCutRight(5000);
      F->SetDuration(5000);
    }
    // Every slot shares the same pair of counters, so a press that pauses each worker once reads
    // as 3 in the tests.
    for (auto& w : C->WaveWorkers) w = std::make_unique<TTliCountingWorker>(&Pauses, &Resumes);
    // Qt holds back the resize event of a widget that is not shown yet, and resize() above ran
    // before there were clips, so the control's own Resize is called here by hand.
    C->Resize();
  }
  TTimeLineBlock& B() { return *C->TimeLineBlock; }
  void Mouse(QEvent::Type Type, QPoint P, Qt::MouseButton Button = Qt::LeftButton,
             Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    // Qt's buttons() holds the state after the event, so a release must not list its own button,
    // while a press or a drag does. Passing Qt::NoButton with a move gives a hover move.
    const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Button);
    QMouseEvent e(Type, QPointF(P), QPointF(C->mapToGlobal(P)), Button, held, Mods);
    // sendEvent delivers the event before it returns, so a test can check the result on the next
    // line without running an event loop.
    QApplication::sendEvent(C.get(), &e);
  }
  void Key(int K, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, K, Mods);
    QApplication::sendEvent(C.get(), &e);
  }
  void AddMusic(int64_t Ms) {
    auto t = std::make_unique<TMusicTrack>(C->TrackList.get());
    t->CutEnd = Ms;
    C->TrackList->AddTrack(std::move(t), true);
  }
  void AddRecord(int64_t Ms) {
    auto t = std::make_unique<TMusicTrack>(C->RecordsTrackList.get());
    t->CutEnd = Ms;
    C->RecordsTrackList->AddTrack(std::move(t), true);
  }
  void AddLayer(TlayersList& List, int64_t Begin, int64_t End) {
    auto l = std::make_unique<TLayerTrack>(&List);
    l->CutBegin = Begin;
    l->CutEnd = End;
    List.AppendLayer(std::move(l));
  }
};

// One storyboard tile at X: star button, text button, clip length text and transition text.
TFrameImageInfo TliTile(int32_t Index, int32_t X, int32_t TimeLeft = 100, int32_t TimeRight = 140) {
  TFrameImageInfo t;
  t.Index = Index;
  // For X = 200 the star button spans 210 to 226, the text button 230 to 246, the length text 300
  // to 340 and the transition 350 to 370. The elements do not overlap, so the centre of each hits
  // that element alone.
  t.FrameRect = TRect(X, 10, X + 150, 110);
  t.FrameStarButtonRect = TRect(X + 10, 90, X + 26, 106);
  t.FrameTextButtonRect = TRect(X + 30, 90, X + 46, 106);
  t.FrameTimeRect = TRect(X + TimeLeft, 90, X + TimeRight, 106);
  t.EffectRect = TRect(X + 150, 40, X + 170, 80);
  t.EffectTimeRect = TRect(X + 150, 80, X + 170, 90);
  return t;
}

// Reaches the clip lane's last hit test, which the lane's own mouse-down sets.
struct TTliSlidesPeek : TTimeLineLayerSlides {
  // A derived class may name a protected member only through itself, but the resulting pointer has
  // the base class's type. It can therefore be applied to the control's real lane, which is no
  // TTliSlidesPeek, without a cast.
  static constexpr THitTestInfoSlide TTimeLineLayerSlides::*LastHit = &TTliSlidesPeek::FLastHitTestInfo;
};

QPoint TliCenter(const TRect& R) { return QPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

}  // namespace

// ---- Presses, releases and the workers ----

TEST(TimeLineExInput, PressesPauseTheWorkersAndADoubleClickPausesNothingMore) {
  TTliRig r;
  r.C->show();
  // hasFocus() below needs an active window, so the control is really shown here. The assert ends
  // the test if the window is not exposed within 60000 ms.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(r.C.get(), 60000));
  r.C->activateWindow();
  std::vector<QString> log;
  r.C->OnMouseDown = [&](TObject*, TMouseButton, TShiftState S, int32_t, int32_t) {
    log.push_back(S.testFlag(ssDouble) ? QStringLiteral("down2") : QStringLiteral("down"));
  };
  r.C->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { log.push_back(QStringLiteral("up")); };
  // Taking y from the lane's Top keeps the point in the music lane when the heights of other lanes
  // change.
  const QPoint P(300, r.B().LayerMusic->Top + 5);
  r.Mouse(QEvent::MouseButtonPress, P);
  EXPECT_TRUE(r.C->IsMouseDown());
  EXPECT_TRUE(r.C->hasFocus());
  EXPECT_EQ(r.Pauses, 3);
  EXPECT_EQ(r.Resumes, 0);
  r.Mouse(QEvent::MouseButtonRelease, P);
  EXPECT_FALSE(r.C->IsMouseDown());
  EXPECT_EQ(r.Resumes, 3);
  // The second press of a double click reaches the block as a press with ssDouble.
  r.Mouse(QEvent::MouseButtonDblClick, P);
  // Already false although the button has not come up yet, because the double-click press ends
  // with a release of its own.
  EXPECT_FALSE(r.C->IsMouseDown());
  r.Mouse(QEvent::MouseButtonRelease, P);
  // Neither the double-click press nor the two releases that follow add to the counters, so pauses
  // and resumes stay balanced at 3 each.
  EXPECT_EQ(r.Pauses, 3);
  EXPECT_EQ(r.Resumes, 3);
  EXPECT_FALSE(r.B().FMouseDown);
  // The block's double-click press runs the control's release at once, before the real one.
  EXPECT_EQ(log, (std::vector<QString>{"down", "up", "down2", "up", "up"}));
  // The right button pauses as well; a move with it held is a hover move.
  r.Mouse(QEvent::MouseButtonPress, P, Qt::RightButton);
  EXPECT_EQ(r.C->MouseButton, mbRight);
  EXPECT_EQ(r.Pauses, 6);
  r.Mouse(QEvent::MouseButtonRelease, P, Qt::RightButton);
  EXPECT_EQ(r.Resumes, 6);
}

TEST(TimeLineExInput, NoExceptionLeavesAnEventHandler) {
  TTliRig r;
  // Qt does not support exceptions that pass through its event delivery, so the control has to
  // catch them itself. The handlers throw both the program's Exception and a std::runtime_error,
  // on mouse and key events.
  r.C->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
    throw Exception(QStringLiteral("host failure"));
  };
  r.C->OnMouseMove = [](TObject*, TShiftState, int32_t, int32_t) { throw std::runtime_error("move failure"); };
  r.C->OnDeleteDown = [](TObject*) { throw Exception(QStringLiteral("delete failure")); };
  EXPECT_NO_THROW(r.Mouse(QEvent::MouseButtonPress, QPoint(300, 200)));
  EXPECT_NO_THROW(r.Mouse(QEvent::MouseMove, QPoint(310, 200)));
  EXPECT_NO_THROW(r.Mouse(QEvent::MouseButtonRelease, QPoint(310, 200)));
  EXPECT_NO_THROW(r.Key(Qt::Key_Delete));
  // A failure part-way must not leave the buffer clipped to a smaller area, or later painting
  // would be cut off.
  EXPECT_EQ(r.C->TimeLineBuffer.ClipRect(), r.C->TimeLineBuffer.BoundsRect());
  // With the throwing handler removed, a normal press must register again, which shows that the
  // failures left no stuck mouse state.
  r.C->OnMouseDown = {};
  r.Mouse(QEvent::MouseButtonPress, QPoint(300, 200));
  EXPECT_TRUE(r.C->IsMouseDown());
  r.Mouse(QEvent::MouseButtonRelease, QPoint(300, 200));
}

// ---- Keys ----

TEST(TimeLineExInput, ArrowsStepMusicThenVoiceThenLayerThenClip) {
  enum TSel { selNone, selClip, selLayer, selRecord, selMusic };
  struct TCase {
    const char* Name;
    std::vector<TSel> Selected;
    int Key;
    TSel Expect;
    int32_t Index;  // expected selected index of that kind
  };
  const std::vector<TCase> cases = {
      {"music over clip", {selClip, selMusic}, Qt::Key_Left, selMusic, 0},
      {"voice over layer", {selLayer, selRecord}, Qt::Key_Right, selRecord, 1},
      {"layer over clip", {selClip, selLayer}, Qt::Key_Right, selLayer, 1},
      {"clip right", {selClip}, Qt::Key_Right, selClip, 2},
      {"clip past the end", {selClip, selClip}, Qt::Key_Right, selClip, 2},
      {"clip before the start", {}, Qt::Key_Left, selNone, -1},
  };
  // Each row starts from a new rig with two music tracks, two records and two layers besides the
  // three clips, so a step has a neighbour to go to in each kind.
  for (const TCase& c : cases) {
    TTliRig r;
    r.AddMusic(3000);
    r.AddMusic(3000);
    r.AddRecord(3000);
    r.AddRecord(3000);
    r.AddLayer(*r.C->LayersList, 0, 1000);
    r.AddLayer(*r.C->LayersList, 2000, 3000);
    int hostKeys = 0;
    r.C->OnKeyDown = [&](TObject*, int&, TShiftState) { ++hostKeys; };
    for (TSel s : c.Selected) {
      switch (s) {
        // The row that lists the clip twice is the one at the end: it selects clip 2, the last,
        // and Right must stay there. Other rows with a clip select clip 1, from which Right leads
        // to 2.
        case selClip: r.C->FrameList().GetFrame(c.Selected.size() == 2 && c.Expect == selClip ? 2 : 1)->SetSelect(true); break;
        // Layers and records start at item 0 and step right to 1, while music starts at 1 and
        // steps left to 0. So an item that did not move fails the check.
        case selLayer: r.C->LayersList->GetLayer(0)->SetSelect(true); break;
        case selRecord: r.C->RecordsTrackList->GetTrack(0)->SetSelect(true); break;
        case selMusic: r.C->TrackList->GetTrack(1)->SetSelect(true); break;
        default: break;
      }
    }
    r.Key(c.Key);
    EXPECT_EQ(hostKeys, 0) << c.Name << ": arrows get no default handling";
    switch (c.Expect) {
      case selMusic:
        EXPECT_TRUE(r.C->TrackList->GetTrack(c.Index)->Select()) << c.Name;
        // A step in a higher-ranking kind also drops the clip's selection, so a single kind stays
        // selected.
        EXPECT_EQ(r.C->IsSelect(), 0) << c.Name;
        break;
      case selRecord: EXPECT_TRUE(r.C->RecordsTrackList->GetTrack(c.Index)->Select()) << c.Name; break;
      case selLayer:
        EXPECT_TRUE(r.C->LayersList->GetLayer(c.Index)->Select()) << c.Name;
        EXPECT_EQ(r.C->IsSelect(), 0) << c.Name;
        break;
      case selClip:
        EXPECT_EQ(r.C->FrameIndex(), c.Index) << c.Name;
        EXPECT_EQ(r.C->IsSelect(), 1) << c.Name;
        break;
      default:
        // This row selects nothing, so Left has no item to start from and must not pick one.
        EXPECT_EQ(r.C->IsSelect() + r.C->IsTracksSelect() + r.C->IsLayersSelect(), 0) << c.Name;
        break;
    }
  }
}

TEST(TimeLineExInput, DeleteRaisesItsEventOnlyWithoutCtrlAndWithAHandler) {
  TTliRig r;
  int deletes = 0, hostKeys = 0;
  // Counts the Delete presses that reach the default key handling, to tell them apart from those
  // turned into OnDeleteDown.
  r.C->OnKeyDown = [&](TObject*, int& Key, TShiftState) {
    if (Key == Qt::Key_Delete) ++hostKeys;
  };
  r.Key(Qt::Key_Delete);
  EXPECT_EQ(hostKeys, 1) << "without a handler the default handling runs";
  r.C->OnDeleteDown = [&](TObject* Sender) {
    EXPECT_EQ(Sender, r.C.get());
    ++deletes;
  };
  r.Key(Qt::Key_Delete);
  EXPECT_EQ(deletes, 1);
  EXPECT_EQ(hostKeys, 1);
  // Ctrl+Delete skips the delete event even with a handler set and goes to the default handling,
  // so only the second counter rises.
  r.Key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(deletes, 1);
  EXPECT_EQ(hostKeys, 2);
}

// ---- Wheel ----

TEST(TimeLineExInput, WheelScrollsOrZoomsByItsStateInsideTheControl) {
  struct TCase {
    const char* Name;
    std::vector<int> Deltas;
    Qt::MouseButtons Buttons;
    Qt::KeyboardModifiers Mods;
    QPoint Pos;
    int HSteps, VSteps;  // in 6 x SmallChange
    bool Zoomed;
  };
  const QPoint in(400, 150);
  const std::vector<TCase> cases = {
      {"plain down", {-120}, Qt::NoButton, Qt::NoModifier, in, 1, 0, false},
      {"plain up after down", {-240, 120}, Qt::NoButton, Qt::NoModifier, in, 1, 0, false},
      {"small deltas add up", {-40, -40, -40, -40}, Qt::NoButton, Qt::NoModifier, in, 1, 0, false},
      {"button held", {-120}, Qt::LeftButton, Qt::NoModifier, in, 0, 0, false},
      {"shift", {-120}, Qt::NoButton, Qt::ShiftModifier, in, 0, 1, false},
      {"ctrl", {-120}, Qt::NoButton, Qt::ControlModifier, in, 0, 0, true},
      {"outside", {-120}, Qt::NoButton, Qt::NoModifier, QPoint(800, 150), 0, 0, false},
  };
  // One step needs a summed delta of 120. The deltas -240 and 120 leave one step down; four times
  // -40 makes -160, which is one step with 40 left over that does not scroll. The outside row uses
  // x = 800, one past the last pixel of the 800 wide control.
  for (const TCase& c : cases) {
    TTliRig r(tlmTimeLine, 800, 300);
    // The long track and the low height of 300 are there to bring up both scroll bars; without
    // them the expected positions could not be reached.
    r.AddMusic(600000);
    r.C->Resize();
    // isVisibleTo is asked instead of isVisible because the control is never shown here, and
    // isVisible would be false for any child.
    ASSERT_TRUE(r.C->ScrollBar->isVisibleTo(r.C.get()));
    ASSERT_TRUE(r.C->VertScrollBar->isVisibleTo(r.C.get()));
    bool scaleEvent = false;
    r.C->OnChangeScale = [&](TObject*) { scaleEvent = true; };
    const int h0 = r.C->ScrollBar->Position(), v0 = r.C->VertScrollBar->Position();
    const double s0 = r.B().Scale();
    for (int d : c.Deltas) {
      // Each delta travels in an event of its own, so the adding up has to happen inside the
      // control.
      QWheelEvent e(QPointF(c.Pos), QPointF(r.C->mapToGlobal(c.Pos)), QPoint(), QPoint(0, d), c.Buttons, c.Mods,
                    Qt::NoScrollPhase, false);
      QApplication::sendEvent(r.C.get(), &e);
    }
    EXPECT_EQ(r.C->ScrollBar->Position() - h0, c.HSteps * 6 * r.C->ScrollBar->SmallChange()) << c.Name;
    // A bar can go no further than Max less PageSize. The expected vertical way is capped there,
    // as the lanes may overhang by less than six small steps.
    EXPECT_EQ(r.C->VertScrollBar->Position() - v0,
              std::min(c.VSteps * 6 * r.C->VertScrollBar->SmallChange(),
                       r.C->VertScrollBar->Max() - r.C->VertScrollBar->PageSize()))
        << c.Name;
    // Turning down with Ctrl makes the scale smaller. In the other rows it must not shrink, and
    // even the zoom raises no OnChangeScale.
    EXPECT_EQ(r.B().Scale() < s0, c.Zoomed) << c.Name;
    EXPECT_FALSE(scaleEvent) << c.Name;
  }
}

// ---- Leaving and menus ----

TEST(TimeLineExInput, LeavingTheTimelineHidesTheBalloon) {
  TTliRig r;
  r.C->BallonHint->SetTitle(QStringLiteral("hint"));
  r.C->BallonHint->ShowHint(TPoint(10, 10));
  // Tag, cursor and balloon are set by hand to values that differ from the resting state, so the
  // checks after the leave event can only pass if each one was reset.
  r.C->CursorDragTag = 6;
  r.C->SetScreenCursor(crSizeWE);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(r.C.get(), &leave);
  EXPECT_FALSE(r.C->BallonHint->Showing());
  EXPECT_EQ(r.C->BallonHint->Title(), QString());
  EXPECT_EQ(r.C->CursorDragTag, -1);
  EXPECT_EQ(r.C->ScreenCursor(), crDefault);
}

TEST(TimeLineExInput, ContextMenuByLaneAndTheControlsOwnAsFallback) {
  TTliRig r;
  QMenu own, tracks, layers, videoLayers, slideTrack;
  r.C->PopupMenu = &own;
  TTimeLineBlock& b = r.B();
  // Three pixels below the lane's Top is inside the lane whatever its height, and x = 300 is the
  // same for all lanes.
  const auto at = [](TTimeLineLayer* Lane) { return TPoint(300, Lane->Top + 3); };
  // Without the tracks menu the control's own menu serves everywhere.
  EXPECT_EQ(r.C->ChoosePopupMenu(at(b.LayerMusic.get())), &own);
  r.C->PopupTracksMenu = &tracks;
  r.C->PopupLayersMenu = &layers;
  r.C->PopupVideoLayersMenu = &videoLayers;
  r.C->PopupSlideTrackMenu = &slideTrack;
  struct TCase {
    TTimeLineLayer* Lane;
    QMenu* Menu;
    TObject* Sender;
  };
  // The two track lanes share one menu, so the lane is handed over as the sender to tell them
  // apart. Layer lanes have a menu each and leave the sender null. The clip lane gives the
  // control's own menu as long as no sound strip was hit.
  for (const TCase& c : {TCase{b.LayerMusic.get(), &tracks, b.LayerMusic.get()},
                         {b.LayerRecords.get(), &tracks, b.LayerRecords.get()},
                         {b.LayerLayers.get(), &layers, nullptr},
                         {b.LayerVideoLayers.get(), &videoLayers, nullptr},
                         {b.LayerSlides.get(), &own, nullptr}}) {
    EXPECT_EQ(r.C->ChoosePopupMenu(at(c.Lane)), c.Menu) << c.Lane->ClassName().toStdString();
    EXPECT_EQ(r.C->SenderMusicMenu, c.Sender);
    EXPECT_EQ(r.C->SenderPopupMenuLastMousePos, at(c.Lane));
  }
  // Over the clip lane, or anywhere else, the clip's sound menu follows a hit on its sound strip.
  for (int k = 0; k < 3; ++k) {
    // A new hit test per pass with exactly one of the three sound flags set, so each flag is shown
    // to be enough by itself.
    THitTestInfoSlide hit;
    hit.IsSoundMarker = k == 0;
    hit.IsSoundLine = k == 1;
    hit.IsSoundBlock = k == 2;
    // The hit is written straight into the lane, in place of the mouse-down that would normally
    // record it.
    b.LayerSlides.get()->*TTliSlidesPeek::LastHit = hit;
    EXPECT_EQ(r.C->ChoosePopupMenu(at(b.LayerSlides.get())), &slideTrack) << k;
    EXPECT_EQ(r.C->ChoosePopupMenu(TPoint(300, 5)), &slideTrack) << k;
  }
  // Clears the sound hit planted by the loop, so the lookups below do not depend on it.
  b.LayerSlides->ResetLastHitTestInfo();
  // An unassigned lane menu falls back as well.
  r.C->PopupLayersMenu = nullptr;
  EXPECT_EQ(r.C->ChoosePopupMenu(at(b.LayerLayers.get())), &own);
  // The storyboard offers the tracks menu after a press on its music bar.
  r.C->SetMode(tlmStoryBoard);
  EXPECT_EQ(r.C->ChoosePopupMenu(TPoint(10, 10)), &own);
  // The mode is set directly in place of a real press on the music bar; the same point then gives
  // another menu and names the storyboard as sender.
  r.C->StoryBoard->MouseMode = sbmMusic;
  EXPECT_EQ(r.C->ChoosePopupMenu(TPoint(10, 10)), &tracks);
  EXPECT_EQ(r.C->SenderMusicMenu, r.C->StoryBoard.get());
}

// ---- Storyboard cursor and balloon ----

TEST(TimeLineExInput, StoryboardCursorAndBalloonFollowTheElementUnderThePointer) {
  TTliRig r(tlmStoryBoard);
  r.C->HintDuration = QStringLiteral("duration");
  r.C->HintEffectDuration = QStringLiteral("transition");
  r.C->HintStarButton = QStringLiteral("star");
  r.C->HintTextButton = QStringLiteral("text");
  r.C->HintAddFrame = QStringLiteral("add");
  // The tiles are placed by hand, so the hit areas are known numbers and do not depend on the
  // storyboard's own layout.
  r.C->CurrentFrames = {TliTile(0, 0), TliTile(1, 200)};
  r.C->AddFrameRect = TRect(400, 10, 550, 110);
  struct TCase {
    QPoint P;
    int32_t Kind;
    TCursor Cursor;
    const char* Title;
  };
  const TFrameImageInfo& t1 = r.C->CurrentFrames[1];
  // Kinds 1 to 5 stand for the length text, transition text, star button, text button and add
  // tile, and -1 for none. x = 340 is the Right edge of the length text and no longer belongs to
  // it. x = 60 lies on tile 0 between its text button, which ends at 46, and its length text,
  // which starts at 100.
  for (const TCase& c : {TCase{TliCenter(t1.FrameTimeRect), 1, crHandPoint, "duration"},
                         {TliCenter(t1.EffectTimeRect), 2, crHandPoint, "transition"},
                         {TliCenter(t1.FrameStarButtonRect), 3, crHandPoint, "star"},
                         {TliCenter(t1.FrameTextButtonRect), 4, crHandPoint, "text"},
                         {QPoint(450, 50), 5, crDefault, "add"},
                         {QPoint(t1.FrameTimeRect.Right, 95), -1, crDefault, nullptr},
                         {QPoint(60, 50), -1, crDefault, nullptr}}) {
    r.Mouse(QEvent::MouseMove, c.P, Qt::NoButton);
    EXPECT_EQ(r.C->CursorDragTag, c.Kind) << c.P.x();
    EXPECT_EQ(r.C->ScreenCursor(), c.Cursor) << c.P.x();
    EXPECT_EQ(r.C->BallonHint->Tag, c.Kind);
    EXPECT_EQ(r.C->BallonHint->Showing(), c.Title != nullptr) << c.P.x();
    if (c.Title) {
      EXPECT_EQ(r.C->BallonHint->Title(), QString::fromUtf8(c.Title));
      const QPoint screen = r.C->mapToGlobal(c.P);
      // The balloon points below the pointer: 48 pixels under it with the hand cursor, 28 with the
      // default one. For the add tile at (450, 50) that is y = 78 in the control's coordinates,
      // then mapped to the screen.
      EXPECT_EQ(r.C->BallonHint->Point(), TPoint(screen.x(), screen.y() + (c.Cursor == crHandPoint ? 48 : 28)));
    }
  }
  // The same kind again, or kind 8, changes nothing.
  r.Mouse(QEvent::MouseMove, TliCenter(t1.FrameStarButtonRect), Qt::NoButton);
  // Hidden by hand, so a second show would be noticed. The next move shifts one pixel within the
  // same star button, the kind stays 3, and the balloon has to stay away.
  r.C->BallonHint->HideHint();
  r.Mouse(QEvent::MouseMove, TliCenter(t1.FrameStarButtonRect) + QPoint(1, 0), Qt::NoButton);
  EXPECT_FALSE(r.C->BallonHint->Showing());
  r.C->CursorDragTag = 8;
  r.C->UpdateHint();
  // The balloon still carries kind 3 from the star button, so UpdateHint did not touch it for kind
  // 8.
  EXPECT_EQ(r.C->BallonHint->Tag, 3);
}

TEST(TimeLineExInput, StarAndTextClicksCountWhereTheyAreReleased) {
  TTliRig r(tlmStoryBoard);
  r.C->CurrentFrames = {TliTile(0, 0), TliTile(1, 200)};
  std::vector<std::pair<QString, int32_t>> clicks;
  r.C->OnStarClick = [&](TObject*, int32_t I) { clicks.emplace_back(QStringLiteral("star"), I); };
  r.C->OnTextClick = [&](TObject*, int32_t I) { clicks.emplace_back(QStringLiteral("text"), I); };
  const auto& t = r.C->CurrentFrames;
  // Pressed on the star of tile 0 and released on that of tile 1: the click is reported for tile
  // 1. The text buttons below go the other way, from 1 to 0.
  r.Mouse(QEvent::MouseButtonPress, TliCenter(t[0].FrameStarButtonRect));
  EXPECT_TRUE(r.C->ClickStar);
  r.Mouse(QEvent::MouseButtonRelease, TliCenter(t[1].FrameStarButtonRect));
  EXPECT_FALSE(r.C->ClickStar);
  r.Mouse(QEvent::MouseButtonPress, TliCenter(t[1].FrameTextButtonRect));
  r.Mouse(QEvent::MouseButtonRelease, TliCenter(t[0].FrameTextButtonRect));
  // Released away from any button, or pressed elsewhere: nothing.
  r.Mouse(QEvent::MouseButtonPress, TliCenter(t[0].FrameStarButtonRect));
  r.Mouse(QEvent::MouseButtonRelease, QPoint(60, 50));
  r.Mouse(QEvent::MouseButtonPress, QPoint(60, 50));
  r.Mouse(QEvent::MouseButtonRelease, TliCenter(t[0].FrameStarButtonRect));
  // With Ctrl the press arms nothing.
  r.Mouse(QEvent::MouseButtonPress, TliCenter(t[0].FrameStarButtonRect), Qt::LeftButton, Qt::ControlModifier);
  r.Mouse(QEvent::MouseButtonRelease, TliCenter(t[0].FrameStarButtonRect));
  // Of the five pairs of press and release only the first two report a click, each with the index
  // of the tile under the release.
  EXPECT_EQ(clicks, (std::vector<std::pair<QString, int32_t>>{{"star", 1}, {"text", 0}}));
}

// ---- Inline duration editor ----

TEST(TimeLineExInput, ClipEditorWidensANarrowTextInThreeStages) {
  struct TCase {
    int32_t TimeLeft, TimeRight, ExpectL;
  };
  // Text button right edge 46, star button left edge 10.
  for (const TCase& c : {TCase{100, 140, 73}, {60, 100, 46}, {50, 90, 10}, {40, 100, 40}}) {
    TTliRig r(tlmStoryBoard);
    r.C->FrameList().GetFrame(0)->SetMinDuration(1000);
    r.C->FrameList().GetFrame(0)->SetSpeed(2.0f);
    const TFrameImageInfo tile = TliTile(0, 0, c.TimeLeft, c.TimeRight);
    r.C->CurrentFrames = {tile};
    r.Mouse(QEvent::MouseButtonPress, TliCenter(tile.FrameTimeRect));
    ASSERT_TRUE(r.C->EditorShown());
    EXPECT_FALSE(r.B().FMouseDown);
    EXPECT_EQ(r.C->FEditFrame.Index, 0);
    EXPECT_FALSE(r.C->FIsEditEffect);
    TsDurationSpinEdit& e = *r.C->Editor;
    // The shortest clip length is 1000 ms, and at speed 2 that plays in 1000 / 2 = 500 ms, so the
    // editor's lower limit is 500.
    EXPECT_EQ(e.MinValue(), 500);
    EXPECT_EQ(e.Value(), 5000);
    const int32_t R = c.TimeRight;
    // The editor fills its room less 2 pixels but never gets narrower than its optimal width. With
    // the edges 73 and 140 the room is 67, so it is 65 wide if the optimal width allows.
    const int32_t w = std::max(e.GetOptimalWidth(), R - c.ExpectL - 2);
    EXPECT_EQ(e.width(), w) << c.TimeLeft;
    // Centred in the room: 73 + (67 - 65) / 2 = 74. If the optimal width exceeds the room, the
    // difference is negative and the editor sticks out on both sides.
    EXPECT_EQ(e.x(), c.ExpectL + (R - c.ExpectL - w) / 2) << c.TimeLeft;
    EXPECT_EQ(e.y(), 106 - 15 - 2);
    r.Mouse(QEvent::MouseButtonRelease, TliCenter(tile.FrameTimeRect));
  }
}

TEST(TimeLineExInput, TransitionEditorEndsAtTheTextsRightEdge) {
  TTliRig r(tlmStoryBoard);
  TFrame* f = r.C->FrameList().GetFrame(1);
  f->SetMinEffectDuration(100);
  f->SetEffectDuration(1500);
  const TFrameImageInfo tile = TliTile(1, 200);
  r.C->CurrentFrames = {tile};
  r.Mouse(QEvent::MouseButtonPress, TliCenter(tile.EffectTimeRect));
  ASSERT_TRUE(r.C->EditorShown());
  EXPECT_TRUE(r.C->FIsEditEffect);
  TsDurationSpinEdit& e = *r.C->Editor;
  EXPECT_EQ(e.MinValue(), 100);
  EXPECT_EQ(e.Value(), 1500);
  // The transition text is only 20 pixels wide, 350 to 370, so in practice the optimal width may
  // decide.
  const int32_t w = std::max(e.GetOptimalWidth(), tile.EffectTimeRect.Width());
  EXPECT_EQ(e.width(), w);
  // The right edge stays fixed at 370 and any extra width goes to the left, unlike the clip
  // editor, which is centred.
  EXPECT_EQ(e.x(), tile.EffectTimeRect.Right - w);
  EXPECT_EQ(e.y(), tile.EffectTimeRect.Bottom - 15);
  // The press that opens a clip's length editor stops there; this one is still handled as a press,
  // so the control or its block holds it as down.
  EXPECT_TRUE(r.B().FMouseDown || r.C->IsMouseDown()) << "the press goes on";
  r.Mouse(QEvent::MouseButtonRelease, TliCenter(tile.EffectTimeRect));
  // Closed before the next press, so that EditorShown() below speaks about that press alone.
  r.C->CloseEditor();
  // Transition 48 of group 1 gets no editor.
  f->SetEffectGroup(1);
  f->SetEffectIndex(48);
  r.Mouse(QEvent::MouseButtonPress, TliCenter(tile.EffectTimeRect));
  EXPECT_FALSE(r.C->EditorShown());
  r.Mouse(QEvent::MouseButtonRelease, TliCenter(tile.EffectTimeRect));
}

TEST(TimeLineExInput, EditorTakesDigitsAndTheDecimalSeparatorOnly) {
  // The separator is shared by the whole program, so it is put back at the end; otherwise later
  // tests would read numbers with a comma.
  const QChar saved = DecimalSeparator();
  for (QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
    SetDecimalSeparator(sep);
    TTliRig r(tlmStoryBoard);
    r.C->ShowFrameEditor(TliTile(0, 0), false);
    r.C->Editor->SetText(QString());
    // The letters are dropped and the comma turns into the current separator, so the same keys
    // give 12.5 or 12,5.
    QTest::keyClicks(r.C->Editor, QStringLiteral("12a,5x"));
    EXPECT_EQ(r.C->Editor->Text(), QStringLiteral("12") + sep + QStringLiteral("5"));
    // The dot is taken as a separator too and makes the text one longer, 12.5. with a dot, so two
    // backspaces take away that separator and the 5.
    QTest::keyClicks(r.C->Editor, QStringLiteral("."));
    QTest::keyClick(r.C->Editor, Qt::Key_Backspace);
    QTest::keyClick(r.C->Editor, Qt::Key_Backspace);
    EXPECT_EQ(r.C->Editor->Text(), QStringLiteral("12") + sep);
  }
  SetDecimalSeparator(saved);
}

TEST(TimeLineExInput, EnterStoresTheValueBetweenTheChangeEventsClampedTo32Bits) {
  struct TCase {
    QString Typed;
    int32_t MaxDuration;
    int32_t Expect;
  };
  // Typed values are seconds and stored ones milliseconds, so 12 becomes 12000. 3000000000 s would
  // be 3000000000000 ms, far above the 32-bit maximum 2147483647, and is held there. A MaxDuration
  // of -1 sets no limit of its own, while 600000 wins over the 32-bit one.
  for (const TCase& c : {TCase{QStringLiteral("12"), -1, 12000}, {QStringLiteral("3000000000"), -1, 2147483647},
                         {QStringLiteral("3000000000"), 600000, 600000}}) {
    TTliRig r(tlmStoryBoard);
    TFrame* f = r.C->FrameList().GetFrame(1);
    f->SetMaxDuration(c.MaxDuration);
    std::vector<int32_t> seen;
    r.C->OnBeginChangeFrame = [&](TObject*, int32_t I) {
      EXPECT_EQ(I, 1);
      // Reads the clip's length at the moment of the event. The begin event must still see 5000
      // and the end event the new value, which fixes the store between the two.
      seen.push_back(r.C->FrameList().GetFrame(I)->Duration());
    };
    r.C->OnEndChangeFrame = [&](TObject*, int32_t I) { seen.push_back(r.C->FrameList().GetFrame(I)->Duration()); };
    r.C->ShowFrameEditor(TliTile(1, 200), false);
    r.C->Editor->SetText(c.Typed);
    QTest::keyClick(r.C->Editor, Qt::Key_Return);
    EXPECT_EQ(seen, (std::vector<int32_t>{5000, c.Expect})) << c.Typed.toStdString();
    // A value that wrapped around in 32 bits could come out negative or zero.
    EXPECT_GT(f->Duration(), 0);
    EXPECT_FALSE(r.C->EditorShown());
    EXPECT_EQ(r.C->FEditFrame.Index, -1);
  }
}

TEST(TimeLineExInput, EscapeThenFocusLossAppliesNothing) {
  TTliRig r(tlmStoryBoard);
  int begins = 0;
  r.C->OnBeginChangeFrame = [&](TObject*, int32_t) { ++begins; };
  r.C->ShowFrameEditor(TliTile(0, 0), false);
  r.C->Editor->SetText(QStringLiteral("9"));
  QTest::keyClick(r.C->Editor, Qt::Key_Escape);
  EXPECT_FALSE(r.C->EditorShown());
  // The focus event is sent by hand, since the control is not shown and has no real focus to lose.
  // After Escape the editor is closed, so this event must not store the 9.
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(r.C->Editor, &out);
  EXPECT_EQ(begins, 0);
  EXPECT_EQ(r.C->FrameList().GetFrame(0)->Duration(), 5000);
  // Leaving an open editor applies it.
  r.C->ShowFrameEditor(TliTile(0, 0), false);
  r.C->Editor->SetText(QStringLiteral("9"));
  // The same event now meets an open editor and does store it: 9 s become 9000 ms, with one begin
  // event.
  QApplication::sendEvent(r.C->Editor, &out);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(r.C->FrameList().GetFrame(0)->Duration(), 9000);
}

TEST(TimeLineExInput, ModeSwitchAppliesAndRemovalsCloseUnapplied) {
  {
    TTliRig r(tlmStoryBoard);
    // The last argument chooses the transition instead of the clip's length, which is why the
    // typed 1 ends up as an EffectDuration of 1000.
    r.C->ShowFrameEditor(TliTile(2, 400), true);
    r.C->Editor->SetText(QStringLiteral("1"));
    r.C->SetMode(tlmTimeLine);
    EXPECT_EQ(r.C->FrameList().GetFrame(2)->EffectDuration(), 1000);
    EXPECT_FALSE(r.C->EditorShown());
  }
  {
    // In the timeline the editor edits the transition of the clip lane's clip.
    TTliRig r(tlmTimeLine);
    // The clip whose transition is edited comes from the lane, so it has to be set here; the test
    // calls ShowTransitionEditor directly and not through the lane's ShowEditor.
    r.B().LayerSlides->EditorIndexSlide = 1;
    r.C->ShowTransitionEditor(1, TRect(300, 200, 340, 260));
    // Centred over the 40 pixels from 300 to 340. An editor 60 wide would start at 300 + (40 - 60)
    // / 2 = 290.
    EXPECT_EQ(r.C->Editor->x(), 300 + (40 - r.C->Editor->width()) / 2);
    EXPECT_EQ(r.C->Editor->y(), 260 - 15 - 2);
    r.C->Editor->SetText(QStringLiteral("0.5"));
    // Key_Enter is the keypad's key; it has to store the value just as Key_Return does.
    QTest::keyClick(r.C->Editor, Qt::Key_Enter);
    EXPECT_EQ(r.C->FrameList().GetFrame(1)->EffectDuration(), 500);
    EXPECT_EQ(r.C->FrameList().GetFrame(1)->Duration(), 5000);
  }
  {
    // The clip lane opens the editor over a drawn clip's transition tile.
    TTliRig r(tlmTimeLine);
    r.B().SetScale(20);
    r.C->Resize();
    TTimeLineLayerSlides& lane = *r.B().LayerSlides;
    // The list of drawn clips is filled here without a paint, and the assert keeps front() and
    // back() from being called on an empty list.
    lane.UpdateVisibleSlides();
    ASSERT_FALSE(lane.SlidesVisible().empty());
    // Taken as a copy, so the rectangle stays usable even if the lane rebuilds its list while the
    // editor opens.
    const TSlideDrawInfo entry = lane.SlidesVisible().front();
    r.C->FrameList().GetFrame(entry.Index)->SetEffectDuration(1200);
    lane.ShowEditor(entry.Index);
    ASSERT_TRUE(r.C->EditorShown());
    EXPECT_EQ(lane.EditorIndexSlide, entry.Index);
    EXPECT_EQ(r.C->Editor->Value(), 1200);
    const TRect& tile = entry.TransitionRect;
    EXPECT_EQ(r.C->Editor->width(), std::max(r.C->Editor->GetOptimalWidth(), tile.Width() - 2));
    EXPECT_EQ(r.C->Editor->x(), tile.Left + (tile.Width() - r.C->Editor->width()) / 2);
    r.C->CloseEditor();
    // A clip that is not drawn gets nothing; transition 48 of group 1 only becomes the lane's clip.
    lane.ShowEditor(99);
    EXPECT_FALSE(r.C->EditorShown());
    // An index that is not drawn leaves the lane's clip as it was.
    EXPECT_EQ(lane.EditorIndexSlide, entry.Index);
    TFrame* last = r.C->FrameList().GetFrame(lane.SlidesVisible().back().Index);
    last->SetEffectGroup(1);
    last->SetEffectIndex(48);
    lane.ShowEditor(lane.SlidesVisible().back().Index);
    EXPECT_FALSE(r.C->EditorShown());
    EXPECT_EQ(lane.EditorIndexSlide, lane.SlidesVisible().back().Index);
  }
  struct TCase {
    const char* Name;
    std::function<void(TTimeLineEx&)> Remove;
  };
  // Clip 1 is the one being edited. Three of the four ways remove a different clip, 0 or 2, and
  // the editor still has to close, because a removal can shift the index it holds.
  for (const TCase& c : std::vector<TCase>{
           {"DelFrame", [](TTimeLineEx& C) { C.DelFrame(0); }},
           {"DelFrameItem", [](TTimeLineEx& C) { C.DelFrameItem(C.FrameList().GetFrame(2)); }},
           {"Clear", [](TTimeLineEx& C) { C.Clear(); }},
           {"ClearSelection",
            [](TTimeLineEx& C) {
              C.FrameList().GetFrame(0)->SetSelect(true);
              C.ClearSelection();
            }},
       }) {
    TTliRig r(tlmStoryBoard);
    int begins = 0;
    r.C->OnBeginChangeFrame = [&](TObject*, int32_t) { ++begins; };
    r.C->ShowFrameEditor(TliTile(1, 200), false);
    r.C->Editor->SetText(QStringLiteral("9"));
    c.Remove(*r.C);
    EXPECT_FALSE(r.C->EditorShown()) << c.Name;
    EXPECT_EQ(r.C->FEditFrame.Index, -1) << c.Name;
    // Applying after the close must find nothing to store: no begin event, and the clips that are
    // left keep their 5000 ms. After Clear the loop below has no clip to check.
    r.C->ApplyEditor();
    EXPECT_EQ(begins, 0) << c.Name;
    for (int32_t i = 0; i < r.C->FrameList().Count(); ++i)
      EXPECT_EQ(r.C->FrameList().GetFrame(i)->Duration(), 5000) << c.Name;
  }
  // A clip removed behind the control's back: applying changes nothing and still closes.
  TTliRig r(tlmStoryBoard);
  r.C->ShowFrameEditor(TliTile(2, 400), false);
  // Removed through the list itself, so the control is not told and its editor stays open with
  // index 2, which no longer names a clip.
  r.C->FrameList().DelFrame(2);
  r.C->ApplyEditor();
  EXPECT_FALSE(r.C->EditorShown());
}

// ---- Drags the host starts and stops ----

TEST(TimeLineExInput, StopMovingEndsTheDragAndAnswersByItsKind) {
  struct TCase {
    TTimeLineMode Mode;
    TMovingMode Moving;
    int32_t Expect;
  };
  // No clip or track of the timeline lies under the drop: frame drags answer 0, the others -1. In the
  // storyboard (tiles 581 pixels apart from x = -4) x = 300 lies past the middle of clip 0.
  for (const TCase& c : {TCase{tlmTimeLine, mmFrame, 0}, {tlmTimeLine, mmFrameLayer, 0},
                         {tlmTimeLine, mmFrameWithBorder, -1}, {tlmTimeLine, mmTrack, -1},
                         {tlmTimeLine, mmLayer, -1}, {tlmTimeLine, mmNewVideoLayer, -1},
                         {tlmStoryBoard, mmFrame, 1}, {tlmStoryBoard, mmEffect, 0},
                         {tlmStoryBoard, mmTrack, -1}}) {
    TTliRig r(c.Mode);
    // The drag starts in the block that belongs to the current mode, so the mode is looked up
    // there; after the stop both blocks must be back at mmNone.
    r.C->StartMoving(c.Moving, TPoint(300, 200));
    if (c.Mode == tlmTimeLine) {
      EXPECT_EQ(r.B().MovingMode, c.Moving);
      EXPECT_EQ(r.B().MovingPos, TPoint(300, 200));
    } else {
      EXPECT_EQ(r.C->StoryBoard->MovingMode, c.Moving);
    }
    EXPECT_EQ(r.C->StopMoving(), c.Expect) << int(c.Moving);
    EXPECT_EQ(r.B().MovingMode, mmNone);
    EXPECT_EQ(r.C->StoryBoard->MovingMode, mmNone);
  }
  // The auto-scroll's upward flag is cleared; a transition drop reads the pointer, kept in the control.
  TTliRig r(tlmTimeLine);
  r.C->StartMoving(mmFrame, TPoint(300, 200));
  r.C->TimerTag = 1;
  // The timer's handler is called directly, which raises the upward flag without waiting for a
  // real tick.
  r.C->TimerHelperTimer();
  EXPECT_TRUE(r.C->ScrollUp());
  r.C->StopMoving();
  EXPECT_FALSE(r.C->ScrollUp());
  r.C->StartMoving(mmEffect, TPoint(300, 200));
  QCursor::setPos(r.C->mapToGlobal(QPoint(5000, 120)));
  // A platform may refuse to put the pointer that far out, for instance on a small screen. The
  // test stops here then, since the next check would mean nothing.
  ASSERT_EQ(r.C->mapFromGlobal(QCursor::pos()), QPoint(5000, 120));
  r.C->StopMoving();
  // The drop used the pointer and not the starting point (300, 200), and x = 5000 was cut back to
  // the control's width of 800.
  EXPECT_EQ(r.B().MovingPos, TPoint(800, 120));
}

// ---- Selection of lane items ----

TEST(TimeLineExInput, SelectingLaneItemsGoesThroughTheActiveBlock) {
  {
    // With no clips nothing is selected and the clip index is reset.
    TTliRig r;
    r.C->Clear();
    r.AddLayer(*r.C->LayersList, 0, 1000);
    r.C->SelectLayer(0);
    EXPECT_EQ(r.C->IsLayersSelect(), 0);
    EXPECT_EQ(r.C->FrameIndex(), -1);
  }
  TTliRig r;
  r.AddLayer(*r.C->LayersList, 0, 1000);
  r.AddLayer(*r.C->VideoLayersList, 0, 1000);
  r.AddMusic(1000);
  r.AddRecord(1000);
  // A clip is selected first, and from here each selection has to drop the one before it: clip,
  // layer, video layer, music, record, transition.
  r.C->SelectFrame(1, false, false);
  r.C->SelectLayer(0);
  EXPECT_EQ(r.C->IsSelect(), 0);
  EXPECT_EQ(r.C->LayerIndex(), 0);
  EXPECT_EQ(r.C->FirstSelectLayer(), r.C->LayersList->GetLayer(0));
  r.C->SelectVideoLayer(0);
  EXPECT_EQ(r.C->IsLayersSelect(), 0);
  EXPECT_EQ(r.C->IsVideoLayersSelect(), 1);
  r.C->SelectMusic(0);
  EXPECT_EQ(r.C->IsVideoLayersSelect(), 0);
  EXPECT_EQ(r.C->IsTracksSelect(), 1);
  r.C->SelectRecord(0);
  EXPECT_EQ(r.C->IsTracksSelect(), 0);
  EXPECT_EQ(r.C->IsRecordsSelect(), 1);
  r.C->SelectEffect(2, false);
  EXPECT_EQ(r.C->IsRecordsSelect(), 0);
  EXPECT_EQ(r.C->FrameIndex(), 2);
  // The storyboard selects music tracks itself; records always go through the timeline block.
  r.C->SetMode(tlmStoryBoard);
  r.C->SelectMusic(0);
  EXPECT_EQ(r.C->IsTracksSelect(), 1);
  r.C->SelectRecord(0);
  EXPECT_EQ(r.C->IsRecordsSelect(), 1);
  // Deselecting one layer list spares the given index there only.
  r.AddLayer(*r.C->LayersList, 2000, 3000);
  r.C->LayersList->GetLayer(0)->Select();
  // Flags all layers of both lists, two overlays and one video layer, so the deselection below has
  // something to spare and something to leave alone.
  for (TlayersList* list : {r.C->LayersList.get(), r.C->VideoLayersList.get()})
    for (int32_t i = 0; i < list->Count(); ++i) list->GetLayer(i)->SetSelect(true);
  r.C->LayersDeselect(1);
  EXPECT_EQ(r.C->IsLayersSelect(), 1);
  EXPECT_TRUE(r.C->LayersList->GetLayer(1)->Select());
  EXPECT_EQ(r.C->IsVideoLayersSelect(), 1);
  // An index of -1 spares no layer, so the list ends with nothing selected and its index at -1.
  r.C->DeselectVideoLayers(-1);
  EXPECT_EQ(r.C->IsVideoLayersSelect(), 0);
  EXPECT_EQ(r.C->VideoLayerIndex(), -1);
}

TEST(TimeLineExInput, LaneOperationsWorkOnTheLanesLists) {
  TTliRig r;
  TTimeLineBlock& b = r.B();
  r.AddLayer(*r.C->LayersList, 0, 1000);
  r.AddLayer(*r.C->LayersList, 6000, 7000);
  // Only layers from 5000 ms on move, by 500: the one at 6000 goes to 6500 and the one at 0 stays.
  r.C->MoveLayers(b.LayerLayers.get(), 5000, 500);
  EXPECT_EQ(r.C->LayersList->GetLayer(1)->CutBegin, 6500);
  EXPECT_EQ(r.C->LayersList->GetLayer(0)->CutBegin, 0);
  // The first layer starts at 0, within 0 to 100, and moves by 200. The other layer lies outside
  // the interval.
  r.C->MoveLayersInInterval(b.LayerLayers.get(), 0, 100, 200);
  EXPECT_EQ(r.C->LayersList->GetLayer(0)->CutBegin, 200);
  std::vector<std::unique_ptr<TLayerTrack>> taken;
  // The layer at 6500 falls into 6000 to 7000 and leaves the list for the vector, which now owns
  // it until BackMoveLayers hands it back.
  r.C->ExtractLayersToInterval(b.LayerLayers.get(), &taken, 6000, 7000);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(r.C->LayersList->Count(), 1);
  // Starts as true, so the false checked below must have been written by the call.
  bool changed = true;
  r.C->BackMoveLayers(b.LayerLayers.get(), std::move(taken), changed);
  EXPECT_EQ(r.C->LayersList->Count(), 2);
  EXPECT_FALSE(changed);
  r.AddMusic(10000);
  // Cutting 2000 to 3000 out of the middle of a 10000 ms track leaves a piece on either side,
  // hence two tracks.
  r.C->DelTracksToTimeInterval(b.LayerMusic.get(), 2000, 3000, true);
  ASSERT_EQ(r.C->TrackList->Count(), 2);
  r.C->MoveTracks(b.LayerMusic.get(), 0, 100);
  // A shift of the first track by 100 ms shows up as silence in front of it.
  EXPECT_EQ(r.C->TrackList->GetTrack(0)->SilenceDuration, 100);
  // Lanes without lists are left alone.
  r.C->MoveLayers(static_cast<TTimeLineLayerLayers*>(nullptr), 0, 1);
  // Nothing can be compared for a null lane; the test passes if the calls return. The casts give
  // the null the type of each kind of lane.
  r.C->MoveTracks(static_cast<TTimeLineLayerTracks*>(nullptr), 0, 1);
}
