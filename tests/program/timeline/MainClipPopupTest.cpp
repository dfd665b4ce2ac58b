// The clip and transition pop-up of the timeline, opened as a user opens it: a right click on a clip
// of the timeline, on a storyboard tile or transition tile, on a clip whose file is missing, and the
// Menu key with a clip selected; the items it shows, and an item of each kind run from the menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include "program/window/Main.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "support/MainWindowSupport.h"
#include "support/PointerSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace MainClipPopupTest {

class MainClipPopup : public TWindowProjectTest {
public:
  static QString ProjectFile() {
    static const QString File = GenerateProjectFile(TestRootDir() + QStringLiteral("mainclippopup/"),
                                                    TProjectShape::ClipsOnly(4), QStringLiteral("popup.prjnsp"));
    return File;
  }
  void SetUp() override { OpenProject(ProjectFile(), 4); }
  void TearDown() override {
    if (QMenu* M = W ? W->PopupMenuTimeLine() : nullptr) M->hide();
    TWindowProjectTest::TearDown();
  }
  TTimeLineEx& TL() { return *W->TimeLineEx; }
  QMenu* Menu() { return W->PopupMenuTimeLine(); }
  QAction* Item(const char* Name) { return W->PopupMenuTimeLineItem(QString::fromLatin1(Name)); }
  void Mode(TTimeLineMode M) {
    TL().SetMode(M);
    TL().Resize();
    TL().repaint();
    QApplication::processEvents();
  }
  // A point of the timeline's clip lane on clip Index: its box, or its transition.
  QPoint OnClip(int32_t Index, bool Transition) {
    TTimeLineLayerSlides* Lane = TL().TimeLineBlock->LayerSlides.get();
    for (int32_t y = 0; y < TL().height(); y += 2)
      for (int32_t x = 0; x < TL().width(); x += 2) {
        const THitTestInfoSlide H = Lane->HitTestClient(TPoint(x, y), -1);
        const int32_t Clip = Transition ? H.TransitionSlideIndex : H.SlideIndex;
        if (Clip == Index && H.IsBtnEffect == btnNone && (Transition ? H.IsTransition : H.IsSlide && !H.IsTransition))
          return QPoint(x, y);
      }
    return QPoint(-1, -1);
  }
  // The centre of storyboard tile Index: its picture, or its transition tile.
  QPoint OnTile(int32_t Index, bool Transition) {
    for (const TFrameImageInfo& T : TL().CurrentFrames)
      if (T.Index == Index) {
        const TRect& R = Transition ? T.EffectRect : T.FrameRect;
        return QPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
      }
    return QPoint(-1, -1);
  }
  void RightClick(const QPoint& At) {
    ASSERT_TRUE(MovePointerTo(&TL(), At));
    QTest::mouseClick(&TL(), Qt::RightButton, Qt::NoModifier, At);
    QApplication::processEvents();
  }
  // The shown items of the menu, by name.
  QStringList Shown() {
    QStringList Names;
    for (QAction* A : Menu()->actions())
      if (A->isVisible() && !A->isSeparator()) Names << A->objectName();
    return Names;
  }
  // Clicks the item in the open menu (Parent: its submenu's item, which is hovered open first).
  void Choose(QAction* A, QAction* Parent = nullptr) {
    QMenu* M = Menu();
    if (Parent) {
      ASSERT_TRUE(MovePointerTo(M, M->actionGeometry(Parent).center()));
      QTest::mouseClick(M, Qt::LeftButton, Qt::NoModifier, M->actionGeometry(Parent).center());
      M = Parent->menu();
      ASSERT_TRUE(WaitFor([&] { return M->isVisible(); }));
    }
    ASSERT_TRUE(MovePointerTo(M, M->actionGeometry(A).center()));
    QTest::mouseClick(M, Qt::LeftButton, Qt::NoModifier, M->actionGeometry(A).center());
    QApplication::processEvents();
  }
};

// Each way of asking opens the menu for what lies under the pointer: the clip's items for a clip, the
// transition's for a transition; the press has made that clip the current one.
TEST_F(MainClipPopup, ARightClickOpensTheMenuOfWhatLiesUnderThePointer) {
  TWatchdog Watchdog;
  struct TCase {
    const char* Name;
    TTimeLineMode Mode;
    int32_t Clip;
    bool Transition;
  };
  for (const TCase& C : {TCase{"timeline clip", tlmTimeLine, 1, false}, TCase{"timeline transition", tlmTimeLine, 0, true},
                         TCase{"storyboard tile", tlmStoryBoard, 2, false},
                         TCase{"storyboard transition tile", tlmStoryBoard, 1, true}}) {
    SCOPED_TRACE(C.Name);
    TL().DeselectAll(-1);
    Mode(C.Mode);
    const QPoint At = C.Mode == tlmTimeLine ? OnClip(C.Clip, C.Transition) : OnTile(C.Clip, C.Transition);
    ASSERT_GE(At.x(), 0) << "nothing drawn to click";
    RightClick(At);
    ASSERT_TRUE(Menu()->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), Menu());
    EXPECT_EQ(TL().FrameIndex(), C.Clip);
    if (C.Transition) {
      EXPECT_GE(TL().EffectIndex(), 0);
      EXPECT_EQ(Shown(), (QStringList{"MI_EffectsDurations", "MI_EffectsCopy", "MI_EffectsLengthCopy", "MI_EffectsDelete",
                                      "MI_DeleteAllEffects"}));
    } else {
      const QStringList Names = Shown();
      for (const char* N : {"PopupMenuTimeLineEdit", "PopupMenuTimeLineTools", "PopupMenuTimeLineCut",
                            "PopupMenuTimeLineDelete", "PopupMenuTimeLineDivide"})
        EXPECT_TRUE(Names.contains(QString::fromLatin1(N))) << N;
      EXPECT_FALSE(Names.contains(QStringLiteral("MI_EffectsDurations")));
      EXPECT_FALSE(Names.contains(QStringLiteral("PopupMenuTimeLineFindFile")));
      EXPECT_TRUE(Item("PopupMenuTimeLineEdit")->isEnabled());
    }
    Menu()->hide();
    // The press was ended by its release: a move afterwards drags nothing.
    QTest::mouseMove(&TL(), At + QPoint(60, 0));
    EXPECT_EQ(TL().StoryBoard->MovingMode, mmNone);
  }
}

// The clip's items act on the clip clicked: moved to the end from the menu.
TEST_F(MainClipPopup, AClipItemRunsOnTheClipClicked) {
  TWatchdog Watchdog;
  Mode(tlmTimeLine);
  TVideoItem* Second = W->Editor->List[1].get();
  RightClick(OnClip(1, false));
  ASSERT_TRUE(Menu()->isVisible());
  QAction* MoveEnd = Item("PopupMenuTimeLineMoveEnd");
  ASSERT_TRUE(MoveEnd->isEnabled());
  Choose(MoveEnd);
  EXPECT_FALSE(Menu()->isVisible());
  EXPECT_EQ(W->Editor->List.back().get(), Second);
}

// The transition's items act on its transition: a length chosen from "Установить длительность".
TEST_F(MainClipPopup, ATransitionItemSetsItsLength) {
  TWatchdog Watchdog;
  Mode(tlmStoryBoard);
  // The first transition between clips long enough for a second of it.
  QAction* Durations = Item("MI_EffectsDurations");
  QAction* One = Item("MI_EffectsDur1");
  int32_t Clip = 0;
  for (; Clip < W->Editor->Count() - 1; ++Clip) {
    RightClick(OnTile(Clip, true));
    ASSERT_TRUE(Menu()->isVisible());
    if (One->isEnabled()) break;
    Menu()->hide();
  }
  ASSERT_TRUE(One->isEnabled()) << "no transition takes a second";
  Choose(One, Durations);
  EXPECT_FALSE(Menu()->isVisible());
  EXPECT_EQ(W->Editor->List[size_t(Clip)]->Transition.Duration, 1000);
}

// A clip whose file is missing offers the search for it, and the item starts that search.
TEST_F(MainClipPopup, AMissingClipOffersItsSearch) {
  TWatchdog Watchdog;
  int32_t Video = -1;
  for (int32_t i = 0; i < W->Editor->Count() && Video < 0; ++i)
    if (W->Editor->List[size_t(i)]->TypeItem == tiVideo) Video = i;
  ASSERT_GE(Video, 0);
  const QString Missing = TestRootDir() + QStringLiteral("mainclippopup/gone.mp4");
  static_cast<TVideoItemFile*>(W->Editor->List[size_t(Video)].get())->VideoFile = Missing;
  QStringList Asked;
  W->FindMissingFileHook = [&](const QString& File) {
    Asked << File;
    return QString();
  };
  Mode(tlmTimeLine);
  RightClick(OnClip(Video, false));
  ASSERT_TRUE(Menu()->isVisible());
  QAction* Find = Item("PopupMenuTimeLineFindFile");
  ASSERT_TRUE(Find->isVisible());
  Choose(Find);
  W->FindMissingFileHook = nullptr;
  EXPECT_EQ(Asked, QStringList{Missing});
}

// The Menu key opens the menu of the selected clip.
TEST_F(MainClipPopup, TheMenuKeyOpensTheSelectedClipsMenu) {
  TWatchdog Watchdog;
  Mode(tlmStoryBoard);
  // A left click selects the clip as a user does.
  const QPoint At = OnTile(3, false);
  QTest::mouseClick(&TL(), Qt::LeftButton, Qt::NoModifier, At);
  ASSERT_EQ(TL().FrameIndex(), 3);
  QContextMenuEvent Key(QContextMenuEvent::Keyboard, At, TL().mapToGlobal(At));
  QApplication::sendEvent(&TL(), &Key);
  ASSERT_TRUE(Menu()->isVisible());
  EXPECT_TRUE(Shown().contains(QStringLiteral("PopupMenuTimeLineEdit")));
  EXPECT_TRUE(Item("PopupMenuTimeLineMoveBegin")->isEnabled());
  EXPECT_FALSE(Item("PopupMenuTimeLineMoveEnd")->isEnabled());
}

}  // namespace MainClipPopupTest
