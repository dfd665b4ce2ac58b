#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QSplitter>

#include "program/window/Main.h"
#include "program/app/MainProgram.h"
#include "controls/ImageButton.h"
#include "controls/ImageScrollBar.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/Consts.h"
#include "support/MainWindowSupport.h"
#include "support/PointerSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"

namespace {

class MainLayout : public ::testing::Test {
protected:
  void SetUp() override {
    ProgramClosing = false;
    Form = std::make_unique<TMainForm>();
  }
  void TearDown() override {
    Form.reset();
    ProgramClosing = false;
  }
  std::array<TImageButton*, 5> Buttons() const {
    return {Form->ButtonImportFiles, Form->ButtonTitles, Form->ButtonLayers, Form->ButtonTransitions,
            Form->ButtonEffects};
  }
  std::array<QLabel*, 5> Icons() const {
    return {Form->ImageViewImportFiles, Form->ImageViewTitles, Form->ImageViewLayers, Form->ImageViewTransitions,
            Form->ImageViewEffects};
  }
  std::unique_ptr<TMainForm> Form;
};

// A work area lower than 740 pixels shrinks the title row, the row above the page buttons and the
// buttons themselves; 740 and more keep the sizes as laid out.
TEST_F(MainLayout, FitsTheToolButtonsToLowWorkAreas) {
  Form->FitToWorkArea(740);
  std::array<int32_t, 5> iconTops{}, textOffsets{};
  for (size_t k = 0; k < 5; ++k) {
    iconTops[k] = Icons()[k]->y();
    textOffsets[k] = Buttons()[k]->OffsetTextY();
  }
  EXPECT_EQ(Form->FConstraintsMinHeight, 740);
  EXPECT_EQ(Form->ButtonImportFiles->height(), 75);
  EXPECT_EQ(Form->PanelTools->height(), 375);
  struct TCase {
    int32_t H, Button, Lift, Tools, MinHeight, Top, ToolsButton;
  };
  for (const TCase c : {TCase{700, 69, 6, 345, 700, 38, 2}, TCase{736, 75, 0, 375, 736, 38, 8},
                        TCase{740, 75, 0, 375, 740, 40, 10}, TCase{900, 75, 0, 375, 740, 40, 10}}) {
    SCOPED_TRACE(c.H);
    Form->FitToWorkArea(c.H);
    EXPECT_EQ(Form->FConstraintsMinHeight, c.MinHeight);
    EXPECT_EQ(Form->PanelTools->height(), c.Tools);
    EXPECT_EQ(Form->PanelMainTop->height(), c.Top);
    EXPECT_EQ(Form->PanelToolsButton->height(), c.ToolsButton);
    EXPECT_EQ(Form->fSectionButtonsHeight, c.Button);
    for (size_t k = 0; k < 5; ++k) {
      EXPECT_EQ(Buttons()[k]->height(), c.Button);
      EXPECT_EQ(iconTops[k] - Icons()[k]->y(), c.Lift * static_cast<int32_t>(k + 1));
      EXPECT_EQ(textOffsets[k] - Buttons()[k]->OffsetTextY(), c.Lift);
    }
  }
}

TEST(MainCreation, LogsTheMonitorsAndShowsTheNewIconOnlyForItsVersion) {
  EXPECT_EQ(TMainForm::MonitorLogLines({QRect(0, 0, 1920, 1080), QRect(1920, -200, 1280, 1024)}),
            (QStringList{"Monitors", "Count = 2", "_______________________________", "[0]", "Left=0", "Top=0",
                         "Width=1920", "Height=1080", "[1]", "Left=1920", "Top=-200", "Width=1280", "Height=1024",
                         "_______________________________"}));
  EXPECT_EQ(TMainForm::MonitorLogLines({}),
            (QStringList{"Monitors", "Count = 0", "_______________________________", "_______________________________"}));
  struct TCase {
    const char* Version;
    int32_t Runs;
    bool Visible;
  };
  for (const TCase c : {TCase{"16.0", 1, false}, TCase{"16.0", 2, true}, TCase{"16.0", 5, true},
                        TCase{"16.0", 6, false}, TCase{"21.1", 3, false}})
    EXPECT_EQ(TMainForm::VideoLayersNewIconVisible(QString::fromLatin1(c.Version), c.Runs), c.Visible)
        << c.Version << " " << c.Runs;
}

// The splitters refuse a work area below its minimum or a player narrower than its minimum + 5,
// and a timeline below its minimum or leaving less than 410 pixels above it.
TEST_F(MainLayout, SplittersRefuseDragsPastTheLimits) {
  Form->resize(1200, 900);
  Form->show();
  QCoreApplication::processEvents();
  const int32_t main = Form->PanelMain->width(), split = Form->SplitterPlayer->handleWidth();
  const int32_t workMin = Form->PanelWork->minimumWidth(), playerMin = Form->FPanelPlayerMinWidth;
  struct TCase {
    int32_t Size;
    bool Accept;
  };
  for (const TCase c : {TCase{workMin - 1, false}, TCase{workMin, true}, TCase{main - split - playerMin - 6, true},
                        TCase{main - split - playerMin - 5, false}}) {
    int32_t size = c.Size;
    bool accept = !c.Accept;
    Form->SplitterPlayerCanResize(size, accept);
    EXPECT_EQ(accept, c.Accept) << c.Size;
  }
  const int32_t client = Form->PanelForm->height(), timeMin = Form->PanelTimeLine->minimumHeight();
  ASSERT_GT(client - 410, timeMin);
  for (const TCase c : {TCase{timeMin - 1, false}, TCase{timeMin, true}, TCase{client - 410, true},
                        TCase{client - 409, false}}) {
    int32_t size = c.Size;
    bool accept = !c.Accept;
    Form->SplitterTimeLineCanResize(size, accept);
    EXPECT_EQ(accept, c.Accept) << c.Size;
  }
  // A window made lower gives the room above the timeline back first.
  Form->SplitterTimeLine->setSizes({100, client - 100});
  Form->FormResize();
  EXPECT_GE(Form->PanelForm->height() - Form->SplitterTimeLine->sizes().value(1), 410 - split);
}

// With three buttons hidden the remaining two share the tools panel; their icons keep their places
// relative to the first button's height.
TEST_F(MainLayout, TwoPageButtonsShareTheToolsPanel) {
  for (TImageButton* b : {Form->ButtonTitles, Form->ButtonLayers, Form->ButtonTransitions}) b->hide();
  Form->PanelTools->setFixedHeight(100);
  Form->PanelToolsResize();
  EXPECT_EQ(Form->ButtonImportFiles->geometry(), QRect(0, 0, 116, 50));
  EXPECT_EQ(Form->ButtonEffects->geometry(), QRect(0, 50, 116, 50));
  const int32_t d = 19 - (75 - 50) / 2;
  EXPECT_EQ(Form->ButtonImportFiles->OffsetTextY(), d + 1);
  for (size_t k = 0; k < 5; ++k) EXPECT_EQ(Icons()[k]->y(), d + static_cast<int32_t>(k) * 50) << k;
  // Room for all: the preferred height each.
  Form->PanelTools->setFixedHeight(400);
  Form->PanelToolsResize();
  EXPECT_EQ(Form->ButtonEffects->geometry(), QRect(0, 75, 116, 75));
}

// A dialog is centred over a visible wizard, else over the main window; a larger one starts left
// of and above the reference's corner.
TEST_F(MainLayout, CentresDialogsOverTheirReference) {
  Form->setGeometry(100, 100, 1000, 760);
  Form->show();
  QDialog dialog;
  dialog.resize(200, 100);
  CentreOnShow(&dialog);
  EXPECT_EQ(dialog.frameGeometry().center(), Form->frameGeometry().center());
  QWidget wizard;
  wizard.setObjectName(QStringLiteral("FormWizardPostcard"));
  wizard.setGeometry(300, 200, 400, 300);
  wizard.show();
  CentreOnShow(&dialog);
  EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(300 + (400 - 200) / 2, 200 + (300 - 100) / 2));
  dialog.resize(600, 500);
  CentreOnShow(&dialog);
  EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(300 - 100, 200 - 100));
  wizard.hide();
  CentreOnShow(&dialog);
  EXPECT_EQ(dialog.frameGeometry().center(), Form->frameGeometry().center());
}

// The page buttons follow the active page; the active caption is light, the others muted.
TEST_F(MainLayout, PageButtonsFollowTheActivePage) {
  for (int32_t page : {3, 0}) {
    Form->SetActivePageIndex(page);
    Form->PageControlChange();
    for (int32_t k = 0; k < 5; ++k) {
      EXPECT_EQ(Buttons()[static_cast<size_t>(k)]->Down(), k == page);
      Buttons()[static_cast<size_t>(k)]->ensurePolished();
      EXPECT_EQ(Buttons()[static_cast<size_t>(k)]->palette().color(QPalette::WindowText),
                k == page ? QColor(231, 240, 246) : QColor(0xA8, 0xB0, 0xBE));
    }
    EXPECT_EQ(Form->PanelNotch->y(), 16 + page * 75);
  }
  // A property page leaves the buttons as they are.
  Form->SetActivePageIndex(5);
  Form->PageControlChange();
  EXPECT_TRUE(Form->ButtonImportFiles->Down());
}

// The rows of a vertical scroll bar's picture where its thumb is drawn: lighter than the track in
// the bar's middle column. {-1, -1} when no row is.
std::pair<int32_t, int32_t> ThumbRows(const QImage& Bar) {
  int32_t First = -1, Last = -1;
  const int32_t X = Bar.width() / 2;
  int32_t Track = 255;
  for (int32_t Y = 0; Y < Bar.height(); ++Y) Track = std::min(Track, qGray(Bar.pixel(X, Y)));
  for (int32_t Y = 0; Y < Bar.height(); ++Y)
    if (qGray(Bar.pixel(X, Y)) > Track + 24) {
      if (First < 0) First = Y;
      Last = Y;
    }
  return {First, Last};
}

// A project with music and voice in a window of 1600 x 900: the splitter cannot squeeze the ruler
// and the clip lane, the lanes that do not fit get a vertical scroll bar that is drawn (track and
// thumb), and dragging its thumb brings every lane whole into view.
TEST(MainTimeLineLanes, EveryLaneComesIntoViewThroughTheDrawnScrollBar) {
  TProjectShape Shape = TProjectShape::ClipsOnly(3);
  Shape.MusicTracks = 1;
  Shape.VoiceTracks = 1;
  const QString File = GenerateProjectFile(TestRootDir() + QStringLiteral("maintimelinelanes/"), Shape,
                                           QStringLiteral("lanes.prjnsp"));
  ASSERT_FALSE(File.isEmpty());
  ProgramClosing = false;
  auto W = std::make_unique<TMainForm>();
  W->resize(1600, 900);
  W->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
  OpenSharedProjectClosingMessages(*W, File);
  ASSERT_TRUE(WaitPreviewSettled(*W));
  TTimeLineEx& TL = *W->TimeLineEx;
  TTimeLineBlock& B = *TL.TimeLineBlock;
  ASSERT_EQ(TL.Mode(), tlmTimeLine);
  ASSERT_GT(TL.LayerMusic().Count(), 0);
  ASSERT_GT(TL.LayerRecords().Count(), 0);
  const int32_t Ruler = B.LayerTime->Top + B.LayerTime->Height();
  const auto LaneArea = [&] { return TL.height() - B.LayerScroll->Height(); };

  // Pushed down as far as the splitter lets it, the timeline keeps the ruler and the clip lane.
  TImageScrollBar& Bar = *TL.VertScrollBar;
  // The bar follows the timeline's height as it is laid out.
  const auto BarFollows = [&] { return Bar.PageSize() == TL.height() && Bar.y() + Bar.height() == TL.height() - 12; };
  W->SplitterTimeLine->setSizes({W->PanelForm->height(), 0});
  ASSERT_TRUE(WaitFor(BarFollows));
  EXPECT_GE(LaneArea() - Ruler, B.LayerSlides->Height());
  // At the window's own share the lanes are taller than the area they have.
  W->SplitterTimeLine->setSizes({W->PanelForm->height() - 300, 300});
  ASSERT_TRUE(WaitFor(BarFollows));
  ASSERT_GT(B.LayerRecords->Top + B.LayerRecords->Height(), LaneArea());
  ASSERT_TRUE(Bar.isVisible());
  // The bar is drawn over the lanes: opaque, with a thumb lighter than its track.
  const QImage Picture = Bar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  for (int32_t Y = 0; Y < Picture.height(); Y += 7)
    EXPECT_EQ(qAlpha(Picture.pixel(Picture.width() / 2, Y)), 255) << Y;
  const auto [ThumbTop, ThumbBottom] = ThumbRows(Picture);
  ASSERT_GE(ThumbTop, 0);
  ASSERT_LT(ThumbBottom, Picture.height() - 1);

  // Each lane is whole in the lane area at the top or, once the thumb is dragged to the bottom, there.
  struct TLane {
    const char* Name;
    TTimeLineLayer* Lane;
    bool Whole = false;
  };
  std::vector<TLane> Lanes{{"overlay layers", B.LayerLayers.get()}, {"video layers", B.LayerVideoLayers.get()},
                           {"clips", B.LayerSlides.get()},          {"music", B.LayerMusic.get()},
                           {"voice", B.LayerRecords.get()}};
  const auto Note = [&] {
    for (TLane& L : Lanes)
      L.Whole = L.Whole || (L.Lane->Top >= Ruler && L.Lane->Top + L.Lane->Height() <= LaneArea());
  };
  Note();
  const QPoint Grip(Bar.width() / 2, (ThumbTop + ThumbBottom) / 2);
  ASSERT_TRUE(MovePointerTo(&Bar, Grip));
  QTest::mousePress(&Bar, Qt::LeftButton, Qt::NoModifier, Grip);
  QTest::mouseMove(&Bar, QPoint(Grip.x(), Bar.height() + 40));
  QTest::mouseRelease(&Bar, Qt::LeftButton, Qt::NoModifier, QPoint(Grip.x(), Bar.height() + 40));
  EXPECT_EQ(Bar.Position(), Bar.Max() - Bar.PageSize());
  Note();
  for (const TLane& L : Lanes) EXPECT_TRUE(L.Whole) << L.Name;
  W.reset();
  ProgramClosing = false;
}

}  // namespace
