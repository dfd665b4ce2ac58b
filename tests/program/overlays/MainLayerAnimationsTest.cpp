// The entrance and exit animation browsers of the text and picture layer pages in the real window:
// each kind chosen is one undo step on the layer's record, the durations fit the track, and the
// kind under the pointer is demonstrated by its GIF.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include "program/window/Main.h"
#include "controls/ControlTestSupport.h"
#include "engine/overlay/OverlayEditing.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/LibTitleAnimation.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/NumberEdits.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/raster/GifImage.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/MainWindowSupport.h"
#include "support/PointerSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

constexpr uint32_t Bit(TLayerAnimationType Kind) { return uint32_t(1) << uint32_t(Kind); }

class MainLayerAnimations : public ::testing::Test {
protected:
  static QString ProjectFile() {
    static const QString File = [] {
      TProjectShape S = TProjectShape::ClipsOnly(4);
      return GenerateProjectFile(TestRootDir() + QStringLiteral("mainlayeranimations/"), S, QStringLiteral("anim.prjnsp"));
    }();
    return File;
  }
  void SetUp() override {
    ProgramClosing = false;
    SavedAppPath = AppPath;
    Root = MakeTestDir(QStringLiteral("mainlayeranimations-files"));
    // A program folder whose text entrances lack picture 3 and whose kind 2 has a two-frame GIF.
    const QString In = Root + QStringLiteral("Data/AnimLayer/TextIn/");
    ASSERT_TRUE(QDir().mkpath(In));
    for (int i : {0, 1, 2, 4})
      ASSERT_TRUE(WriteTestFile(In + QString::number(i) + QStringLiteral(".png"),
                                EncodedPicture(SolidImage(71, 59, 0xFF000000u | uint32_t(i * 40)), "png")));
    ASSERT_TRUE(WriteTestFile(In + QStringLiteral("2.gif"),
                              EncodedGif(8, 8, {0xFFFF0000u, 0xFF00FF00u},
                                         {{std::vector<uint8_t>(64, 0), 5, -1, 0}, {std::vector<uint8_t>(64, 1), 5, -1, 0}})));
    // A picture past the table and a stray one: items that stand for no kind.
    for (const char* Name : {"20.png", "notes.png"})
      ASSERT_TRUE(WriteTestFile(In + QLatin1String(Name), EncodedPicture(SolidImage(71, 59, 0xFF808080u), "png")));
    // Kind 1's GIF is broken.
    ASSERT_TRUE(WriteTestFile(In + QStringLiteral("1.gif"), QByteArray("GIF89a broken")));
    AppPath = Root;
    W = ShownMainWindow();
    OpenSharedProject(*W, ProjectFile());
    W->TimeLineEx->SetTimePosition(0);
    // The open's seek lands before the layer is added: landing later, on the first clip while the
    // open left the last one current, it would choose that clip and drop the layer's track selection.
    ASSERT_TRUE(WaitPreviewSettled(*W));
    auto* Page = dynamic_cast<TPlxPage*>(W->PlxView()->Pages()->Item(0));
    ASSERT_TRUE(Page);
    auto* T = TPlxLayerText::Create(Page);
    T->Text()->SetText(QStringLiteral("Титр"));
    T->SetLocation(TFloatRect(40, 40, 200, 90));
    ASSERT_TRUE(W->AddLayerTrackAtCursor(T, 3000));
    W->HistoryManager->Clear();
    W->UndoRedoTestEnable();
    W->PlxView()->SelectLayer(T, false);
    W->PopupMenuPLXLayerEditClick();
    ASSERT_TRUE(W->PanelTextOptions && W->PanelTextOptions->isVisible());
    // The page laid out first, so that the click lands on the tab.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
    ASSERT_TRUE(WaitFor([&] { return W->ImageButtonTextAnimation->isVisible(); }));
    // A page refresh still queued on a busy machine may show the first tab again: click until the
    // animation tab holds.
    ASSERT_TRUE(WaitFor([&] {
      if (!W->ImageButtonTextAnimation->Down())
        QTest::mouseClick(W->ImageButtonTextAnimation, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
      QApplication::processEvents();
      return W->ImageButtonTextAnimation->Down() && W->BrowserTextAnimationIn->isVisible();
    }));
  }
  void TearDown() override {
    W.reset();
    AppPath = SavedAppPath;
    ProgramClosing = false;
  }
  TLayerTrack* Track() const { return W->TimeLineEx->LayerLayers().GetLayer(0); }
  TPlxRec& Rec() const { return *Track()->GetPlxRecFromIndex(0); }
  // A user's click on item Index of Browser.
  void Click(TImageEnMView* B, int32_t Index) {
    B->SetViewY(std::max(0, B->ImageY(Index) + B->ViewY() - 2));
    const QPoint At(B->ImageX(Index) + B->ThumbWidth() / 2, B->ImageY(Index) + B->ThumbHeight() / 2);
    ASSERT_EQ(B->ImageAtPos(At.x(), At.y()), Index);
    QTest::mouseClick(B->viewport(), Qt::LeftButton, Qt::NoModifier, At);
  }
  void Hover(TImageEnMView* B, int32_t Index) {
    // Scrolled into view only when out of it.
    if (B->ImageY(Index) < 0 || B->ImageY(Index) + B->ThumbHeight() > B->viewport()->height())
      B->SetViewY(std::max(0, B->ImageY(Index) + B->ViewY() - 2));
    const QPoint At(B->ImageX(Index) + B->ThumbWidth() / 2, B->ImageY(Index) + B->ThumbHeight() / 2);
    ASSERT_EQ(B->ImageAtPos(At.x(), At.y()), Index) << B->viewport()->width() << "x" << B->viewport()->height();
    ASSERT_TRUE(MovePointerTo(B->viewport(), At));
  }
  // The layer chosen again (undo rebuilds the layers) and the page filled from it.
  void Reselect() {
    ASSERT_TRUE(Track()->GetPlxLayerFromIndex(0));
    W->PlxView()->SelectLayer(Track()->GetPlxLayerFromIndex(0), false);
    W->SettingsTextToPanel();
  }

  QString SavedAppPath, Root;
  std::unique_ptr<TMainForm> W;
};

}  // namespace

// The text page's tab shows every kind, a picture on its own kind's item (the missing one has a
// placeholder), and a record the browsers cannot show reads as "none".
TEST_F(MainLayerAnimations, BrowsersShowEveryKindOnItsOwnItem) {
  TWatchdog Dog;
  ASSERT_TRUE(W->BrowserTextAnimationIn->isVisible());
  // Items 0 .. 20, then the stray name; the exit browser all placeholders.
  ASSERT_EQ(W->BrowserTextAnimationIn->ImageCount(), 22);
  ASSERT_EQ(W->BrowserTextAnimationOut->ImageCount(), 11);
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(W->BrowserTextAnimationIn->ImageBottomText(i), QString::number(i)) << i;
  EXPECT_EQ(W->BrowserTextAnimationIn->ImageBottomText(21), QStringLiteral("notes"));
  // Item 2 shows picture 2, item 4 picture 4: the gap at 3 moves nothing.
  const QImage Two = W->BrowserTextAnimationIn->Thumbnail(2), Four = W->BrowserTextAnimationIn->Thumbnail(4);
  EXPECT_EQ(qBlue(Two.pixel(Two.width() / 2, Two.height() / 2)), 80);
  EXPECT_EQ(qBlue(Four.pixel(Four.width() / 2, Four.height() / 2)), 160);
  // Items past the table store nothing.
  for (int32_t Item : {20, 21, 15}) {
    Click(W->BrowserTextAnimationIn, Item);
    EXPECT_EQ(Rec().AnimationIn, 0u) << Item;
  }
  EXPECT_EQ(W->HistoryManager->Count(), 0);
  // Two kinds at once show as "none".
  Rec().AnimationIn = Bit(atArrival) | Bit(atZoomIn);
  Rec().AnimationOut = Bit(atZoomOut);
  W->SettingsTextToPanel();
  EXPECT_EQ(W->BrowserTextAnimationIn->SelectedImage(), 0);
  EXPECT_EQ(W->BrowserTextAnimationOut->SelectedImage(), 6);
  EXPECT_EQ(W->HistoryManager->Count(), 0) << "filling takes no step";
}

// Each kind clicked on either page is one undo step that undo and redo restore; the same item again
// takes none; a running line on the text page empties the exit within its one step.
TEST_F(MainLayerAnimations, ChoosingAKindIsOneStep) {
  TWatchdog Dog;
  struct Row {
    int32_t Item;
    bool In;
    uint32_t ExpectIn, ExpectOut;
  };
  Rec().AnimationOut = Bit(atDeparture);
  for (const Row& R : {Row{8, true, Bit(atZoomIn), Bit(atDeparture)}, Row{14, true, Bit(atCharByCharIn), Bit(atDeparture)},
                       Row{10, false, Bit(atCharByCharIn), Bit(atMoveToCorner)}, Row{0, false, Bit(atCharByCharIn), 0},
                       Row{4, false, Bit(atCharByCharIn), Bit(atRollOutTop)},
                       Row{7, true, Bit(atRunLineVert), 0}}) {
    SCOPED_TRACE(R.Item);
    W->HistoryManager->Clear();
    const uint32_t InBefore = Rec().AnimationIn, OutBefore = Rec().AnimationOut;
    Click(R.In ? W->BrowserTextAnimationIn : W->BrowserTextAnimationOut, R.Item);
    EXPECT_EQ(Rec().AnimationIn, R.ExpectIn);
    EXPECT_EQ(Rec().AnimationOut, R.ExpectOut);
    EXPECT_EQ(W->HistoryManager->Count(), 1);
    EXPECT_FALSE(W->HistoryManager->Locked());
    W->HistoryManager->Undo();
    EXPECT_EQ(Rec().AnimationIn, InBefore);
    EXPECT_EQ(Rec().AnimationOut, OutBefore);
    W->HistoryManager->Redo();
    EXPECT_EQ(Rec().AnimationIn, R.ExpectIn);
    EXPECT_EQ(Rec().AnimationOut, R.ExpectOut);
    Reselect();
  }
  // The same item again: nothing stored, no step.
  W->HistoryManager->Clear();
  Click(W->BrowserTextAnimationIn, 7);
  EXPECT_EQ(W->HistoryManager->Count(), 0);
  // A running line leaves the exit browser disabled.
  EXPECT_FALSE(W->BrowserTextAnimationOut->isEnabled());
  EXPECT_EQ(W->BrowserTextAnimationOut->SelectedImage(), 0);
}

// The picture page's browsers: no letter-by-letter kind, and a running line clears the exit in a
// step of its own before the entrance's.
TEST_F(MainLayerAnimations, PicturePageBrowsers) {
  TWatchdog Dog;
  const QString Picture = Root + QStringLiteral("sticker.png");
  ASSERT_TRUE(WriteTestFile(Picture, EncodedPicture(SolidImage(40, 20, 0xFF3366CC), "png")));
  W->ButtonOptionsCloseClick();
  W->AddFilesToLayers({Picture}, 0);
  TLayerTrack* T = nullptr;
  for (int32_t i = 0; i < W->TimeLineEx->LayerLayers().Count(); ++i)
    if (dynamic_cast<TPlxLayerPicture*>(W->TimeLineEx->LayerLayers().GetLayer(i)->GetPlxLayerFromIndex(0)))
      T = W->TimeLineEx->LayerLayers().GetLayer(i);
  ASSERT_TRUE(T);
  auto* L = dynamic_cast<TPlxLayerPicture*>(T->GetPlxLayerFromIndex(0));
  W->PlxView()->SelectLayer(L, false);
  W->SpeedButtonOptionsClick();
  ASSERT_TRUE(W->PanelClipartOptions->isVisible());
  QTest::mouseClick(W->ImageButtonClipartAnimation, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  ASSERT_EQ(W->BrowserClipartAnimationIn->ImageCount(), 14);
  ASSERT_EQ(W->BrowserClipartAnimationOut->ImageCount(), 11);
  const int64_t ID = T->ID;
  auto R = [&]() -> TPlxRec& {
    for (int32_t i = 0; i < W->TimeLineEx->LayerLayers().Count(); ++i)
      if (W->TimeLineEx->LayerLayers().GetLayer(i)->ID == ID) return *W->TimeLineEx->LayerLayers().GetLayer(i)->GetPlxRecFromIndex(0);
    throw std::runtime_error("no track");
  };
  W->HistoryManager->Clear();
  Click(W->BrowserClipartAnimationIn, 13);
  EXPECT_EQ(R().AnimationIn, Bit(atMoveFromCorner));
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  Click(W->BrowserClipartAnimationOut, 2);
  EXPECT_EQ(R().AnimationOut, Bit(atRollOutRight));
  W->HistoryManager->Clear();
  Click(W->BrowserClipartAnimationIn, 12);
  EXPECT_EQ(R().AnimationIn, Bit(atRunLineDiag));
  EXPECT_EQ(R().AnimationOut, 0u);
  EXPECT_EQ(W->HistoryManager->Count(), 2);
  W->HistoryManager->Undo();
  EXPECT_EQ(R().AnimationIn, Bit(atMoveFromCorner));
  EXPECT_EQ(R().AnimationOut, 0u);
  W->HistoryManager->Undo();
  EXPECT_EQ(R().AnimationOut, Bit(atRollOutRight));
}

// A 3 s track with a 1 s exit: 2.5 s in shrinks the exit to 0.5 s; 2.95 s in stops at 2.9 s and an
// exit of 0.1 s. One step per visit of the field.
TEST_F(MainLayerAnimations, TextDurationsFitTheTrack) {
  TWatchdog Dog;
  TLayerTrack* T = Track();
  T->CutEnd = T->CutBegin + 3000;
  struct Row {
    const char* Typed;
    int64_t In, Out;
  };
  for (const Row& Case : {Row{"2.5", 2500, 500}, Row{"2.95", 2900, 100}}) {
    SCOPED_TRACE(Case.Typed);
    Rec().AnimationIn = Bit(atArrival);
    Rec().AnimationOut = Bit(atDeparture);
    Rec().AnimTimeIn = 1000;
    Rec().AnimTimeOut = 1000;
    W->SettingsTextToPanel();
    EXPECT_DOUBLE_EQ(W->DecimalSpinEditTextAnimTimeIn->MaxValue(), 3.0);
    W->HistoryManager->Clear();
    W->DecimalSpinEditTextAnimTimeInEnter();
    W->DecimalSpinEditTextAnimTimeIn->SetText(QString::fromLatin1(Case.Typed));
    W->DecimalSpinEditTextAnimTimeInExit(W->DecimalSpinEditTextAnimTimeIn);
    EXPECT_EQ(Rec().AnimTimeIn, Case.In);
    EXPECT_EQ(Rec().AnimTimeOut, Case.Out);
    EXPECT_EQ(W->HistoryManager->Count(), 1);
    W->HistoryManager->Undo();
    EXPECT_EQ(Rec().AnimTimeIn, 1000);
    EXPECT_EQ(Rec().AnimTimeOut, 1000);
    W->HistoryManager->Redo();
    EXPECT_EQ(Rec().AnimTimeIn, Case.In);
    EXPECT_EQ(Rec().AnimTimeOut, Case.Out);
    Reselect();
  }
}

// The wheel over the unfocused "Длительность" box and the ease list scrolls the page and changes
// nothing; once a click gave the box the focus, the wheel is the box's.
TEST_F(MainLayerAnimations, WheelOverUnfocusedBoxesScrollsThePage) {
  TWatchdog Dog;
  QScrollArea* Box = W->ScrollBoxPageText;
  QScrollBar* Bar = Box->verticalScrollBar();
  ASSERT_GT(Bar->maximum(), 40) << "the animation tab is taller than its page";
  // An entrance chosen, so that its boxes are there to use.
  Rec().AnimationIn = Bit(atArrival);
  W->SettingsTextToPanel();
  TsVxDecimalSpinEdit* Duration = W->DecimalSpinEditTextAnimTimeIn;
  ASSERT_TRUE(Duration->isEnabled());
  QComboBox* Ease = W->TextTypeInDirection;
  const auto Visible = [&](QWidget* Control) {
    // Scrolled so that Control stands inside the page.
    Bar->setValue(std::max(0, Bar->value() + Control->mapTo(Box->viewport(), QPoint(0, 0)).y() - 20));
    return Box->viewport()->rect().contains(QRect(Control->mapTo(Box->viewport(), QPoint(0, 0)), Control->size()));
  };
  // One notch towards the user with the pointer over Control's middle, delivered as the window
  // system delivers it: to the widget under the pointer, then to its parents while none takes it.
  const auto Turn = [&](QWidget* Control) {
    QWidget* Top = Control->window();
    const QPoint Global = Control->mapToGlobal(Control->rect().center());
    QWidget* Under = Top->childAt(Top->mapFromGlobal(Global));
    ASSERT_TRUE(Under && (Under == Control || Control->isAncestorOf(Under)));
    QWheelEvent Notch(Under->mapFromGlobal(QPointF(Global)), QPointF(Global), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&Notch);
    qApp->notify(Under, &Notch);  // sendEvent would make it synthesized, and then it goes no further
  };
  W->ScrollBoxPageText->setFocus();
  const QString Text = Duration->Text();
  const int32_t Index = Ease->currentIndex();
  for (QWidget* Control : std::initializer_list<QWidget*>{Duration, Ease}) {
    SCOPED_TRACE(Control->objectName().toStdString());
    ASSERT_TRUE(Visible(Control));
    const int32_t Before = Bar->value();
    Turn(Control);
    EXPECT_EQ(Bar->value(), std::min(Before + 10, Bar->maximum())) << "the page moves";
    EXPECT_EQ(Duration->Text(), Text);
    EXPECT_EQ(Ease->currentIndex(), Index);
    EXPECT_FALSE(Control->hasFocus()) << "the wheel gives no focus";
    EXPECT_EQ(W->HistoryManager->Count(), 0);
    EXPECT_FALSE(W->HostModified());
  }
  // A click gives the box the focus (on its edit field, the widget under the pointer): now the wheel
  // steps it, and the page stays.
  ASSERT_TRUE(Visible(Duration));
  auto* Field = Duration->findChild<QLineEdit*>();
  ASSERT_TRUE(Field);
  QTest::mouseClick(Field, Qt::LeftButton, Qt::NoModifier, Field->rect().center());
  ASSERT_EQ(W->focusWidget(), Duration);
  const int32_t Before = Bar->value();
  Turn(Duration);
  EXPECT_NE(Duration->Text(), Text);
  EXPECT_EQ(Bar->value(), Before);
}

// The text page's direction and ease boxes: one step each, undone exactly.
TEST_F(MainLayerAnimations, TextDirectionsAndEase) {
  TWatchdog Dog;
  Rec().AnimationIn = Bit(atDrawByDirection);
  Rec().AnimationOut = Bit(atMoveToCorner);
  W->SettingsTextToPanel();
  struct Row {
    QComboBox* Box;
    int32_t Index;
    std::function<int32_t(const TPlxRec&)> Field;
  };
  for (const Row& R : {Row{W->TextTypeDrawDirection, 4, [](const TPlxRec& P) { return int32_t(P.TypeDirectionIn); }},
                       Row{W->TextMoveToCornerDirection, 2, [](const TPlxRec& P) { return int32_t(P.CornerDirectionOut); }},
                       Row{W->TextTypeInDirection, 2, [](const TPlxRec& P) { return int32_t(P.TypeAnimationIn); }},
                       Row{W->TextTypeOutDirection, 5, [](const TPlxRec& P) { return int32_t(P.TypeAnimationOut); }}}) {
    SCOPED_TRACE(R.Box->objectName().toStdString());
    W->HistoryManager->Clear();
    const int32_t Before = R.Field(Rec());
    ASSERT_NE(Before, R.Index);
    R.Box->setCurrentIndex(R.Index);
    EXPECT_EQ(R.Field(Rec()), R.Index);
    EXPECT_EQ(W->HistoryManager->Count(), 1);
    W->HistoryManager->Undo();
    EXPECT_EQ(R.Field(Rec()), Before);
    W->HistoryManager->Redo();
    EXPECT_EQ(R.Field(Rec()), R.Index);
    Reselect();
  }
}

// Hovering a kind arms the demonstration (pending), the timer plays its GIF over the item (showing,
// frames reaching the picture), a kind without a GIF and item 0 end it (idle).
TEST_F(MainLayerAnimations, HoverDemonstration) {
  TWatchdog Dog;
  TImageEnMView* B = W->BrowserTextAnimationIn;
  Hover(B, 2);
  EXPECT_EQ(W->GifTextDemoIn->property("Tag").toInt(), 3);
  EXPECT_EQ(W->TimerGifAnim->Tag, 1);
  EXPECT_TRUE(W->TimerGifAnim->Enabled());
  EXPECT_FALSE(W->GifTextDemoIn->isVisible());
  W->TimerGifAnimTimer();
  EXPECT_EQ(W->TimerGifAnim->Tag, 0);
  ASSERT_TRUE(W->GifTextDemoIn->isVisible());
  ASSERT_TRUE(W->Gif);
  EXPECT_TRUE(W->Gif->Animate());
  W->Gif->SetCurrentIndex(1);
  const QImage Shown = W->GifTextDemoIn->pixmap().toImage();
  ASSERT_FALSE(Shown.isNull());
  EXPECT_EQ(Shown.pixel(Shown.width() / 2, Shown.height() / 2), 0xFF00FF00u);
  // A press in the browser ends it.
  QTest::mousePress(B->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(B->ImageX(2) + B->ThumbWidth() / 2, B->ImageY(2) + B->ThumbHeight() / 2));
  QTest::mouseRelease(B->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(B->ImageX(2) + B->ThumbWidth() / 2, B->ImageY(2) + B->ThumbHeight() / 2));
  EXPECT_FALSE(W->GifTextDemoIn->isVisible());
  EXPECT_EQ(W->GifTextDemoIn->property("Tag").toInt(), 0);
  EXPECT_FALSE(W->Gif->Animate());
  // Item 5 (the next column) has no GIF: the demonstration stops when its timer fires.
  Hover(B, 5);
  EXPECT_EQ(W->GifTextDemoIn->property("Tag").toInt(), 6);
  W->TimerGifAnimTimer();
  EXPECT_FALSE(W->GifTextDemoIn->isVisible());
  EXPECT_EQ(W->GifTextDemoIn->property("Tag").toInt(), 0);
  // A broken GIF stops it too.
  Hover(B, 1);
  W->TimerGifAnimTimer();
  EXPECT_FALSE(W->GifTextDemoIn->isVisible());
  EXPECT_EQ(W->GifTextDemoIn->property("Tag").toInt(), 0);
  // Item 0 ends a pending one at once.
  Hover(B, 3);
  EXPECT_TRUE(W->TimerGifAnim->Enabled());
  Hover(B, 0);
  EXPECT_FALSE(W->TimerGifAnim->Enabled());
  EXPECT_EQ(W->GifTextDemoIn->property("Tag").toInt(), 0);
}

// The overlay lane's "Анимация титров" with the track selected and no layer active: the track's
// layer becomes the active one and its page opens on the animation tab.
TEST_F(MainLayerAnimations, LaneItemOpensTheAnimationTab) {
  TWatchdog Dog;
  W->ButtonOptionsCloseClick();
  W->PlxView()->UnSelectLayer(false);
  ASSERT_FALSE(W->PlxProjectView->GetActiveLayer());
  W->TimeLineEx->DeselectLayers(-1);
  Track()->SetSelect(true);
  W->TimeLineEx->SetLayerIndex(0);
  W->PopupMenuTimeLineLayerPopup();
  QAction* Item = W->PopupMenuTimeLineLayer->findChild<QAction*>(QStringLiteral("ItemLayerAnimation"));
  ASSERT_TRUE(Item);
  ASSERT_TRUE(Item->isEnabled());
  Item->trigger();
  EXPECT_EQ(W->PlxProjectView->GetActiveLayer(), Track()->GetPlxLayerFromIndex(0));
  ASSERT_TRUE(W->PanelTextOptions->isVisible());
  EXPECT_TRUE(W->ImageButtonTextAnimation->Down());
  EXPECT_TRUE(W->BrowserTextAnimationIn->isVisible());
}
