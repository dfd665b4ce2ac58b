// The picture layer's property page in the real window: it opens for a picture layer, shows the
// layer, and every control writes back as one undo step that undo and redo restore exactly.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>

#include "program/window/Main.h"
#include "controls/ControlTestSupport.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/DlgGallery.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/PosBar.h"
#include "controls/NumberEdits.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "platform/raster/GifImage.h"
#include "platform/widgets/Shape.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxView.h"
#include "support/MainWindowSupport.h"
#include "support/ModalSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// What the page edits of the layer and its record.
struct TPictureState {
  bool Prop, Shadow, Contour, MaskApply;
  QString Mask;
  float Transparent, RecTransparent;
  TColor32 ContourColour;
  int64_t AnimTimeIn, AnimTimeOut;
  int32_t RunLineHoriz, TypeDirectionIn, CornerOut;
  friend bool operator==(const TPictureState&, const TPictureState&) = default;
};

void PrintTo(const TPictureState& S, std::ostream* Os) {
  *Os << "prop " << S.Prop << " shadow " << S.Shadow << " contour " << S.Contour << " mask " << S.MaskApply << " "
      << S.Mask.toStdString() << " transparent " << S.Transparent << "/" << S.RecTransparent << " colour " << std::hex << S.ContourColour
      << std::dec << " in " << S.AnimTimeIn << " out " << S.AnimTimeOut << " dirs " << S.RunLineHoriz << "/"
      << S.TypeDirectionIn << "/" << S.CornerOut;
}

class MainClipartPage : public ::testing::Test {
protected:
  static QString ProjectFile() {
    static const QString File = [] {
      TProjectShape S = TProjectShape::ClipsOnly(4);
      return GenerateProjectFile(TestRootDir() + QStringLiteral("mainclipartpage/"), S, QStringLiteral("page.prjnsp"));
    }();
    return File;
  }
  void SetUp() override {
    ProgramClosing = false;
    SavedAppPath = AppPath;
    Root = MakeTestDir(QStringLiteral("mainclipartpage-files"));
    Picture = Root + QStringLiteral("sticker.png");
    ASSERT_TRUE(WriteTestFile(Picture, EncodedPicture(SolidImage(40, 20, 0xFF3366CC), "png")));
    W = ShownMainWindow();
    OpenSharedProject(*W, ProjectFile());
    W->AddFilesToLayers({Picture}, 0);
    ASSERT_EQ(W->TimeLineEx->LayerLayers().Count(), 1);
    Layer = dynamic_cast<TPlxLayerPicture*>(Track()->GetPlxLayerFromIndex(0));
    ASSERT_TRUE(Layer);
    W->HistoryManager->Clear();
    W->UndoRedoTestEnable();
    W->PlxView()->SelectLayer(Layer, false);
    W->SpeedButtonOptionsClick();
    ASSERT_TRUE(W->PanelClipartOptions);
    ASSERT_TRUE(W->PanelClipartOptions->isVisible());
    QApplication::processEvents();
  }
  void TearDown() override {
    W.reset();
    AppPath = SavedAppPath;
    ProgramClosing = false;
  }
  TLayerTrack* Track() const { return W->TimeLineEx->LayerLayers().GetLayer(0); }
  TPlxLayerPicture* Active() const { return dynamic_cast<TPlxLayerPicture*>(W->PlxView()->GetActiveLayer()); }
  // The layer as it is now (undo rebuilds layers, so it is looked up again by its track).
  TPictureState State() const {
    TLayerTrack* T = Track();
    auto* L = T ? dynamic_cast<TPlxLayerPicture*>(T->GetPlxLayerFromIndex(0)) : nullptr;
    if (!L) return {};
    auto* Shadow = L->Effects()->First<TPlxEffectShadow>();
    auto* Contour = L->Effects()->First<TPlxEffectConture>();
    const TPlxRec& R = *T->GetPlxRecFromIndex(0);
    return {L->Prop(),
            Shadow && Shadow->Enable(),
            Contour && Contour->Enable(),
            L->Image()->MaskApply(),
            L->Image()->MaskFileName(),
            ShownTransparency ? L->Transparent() : 0.0f,
            float(R.Transparent),
            Contour ? Contour->Color() : 0u,
            R.AnimTimeIn,
            R.AnimTimeOut,
            int32_t(R.RunLineHorizDirection),
            int32_t(R.TypeDirectionIn),
            int32_t(R.CornerDirectionOut)};
  }
  // One user edit: exactly one undo step, whose undo gives Before and redo After again.
  void ExpectOneStep(const TPictureState& Before, const std::function<void()>& Edit) {
    W->HistoryManager->Clear();
    Edit();
    const TPictureState After = State();
    EXPECT_NE(After, Before);
    EXPECT_EQ(W->HistoryManager->Count(), 1);
    EXPECT_FALSE(W->HistoryManager->Locked());
    W->HistoryManager->Undo();
    EXPECT_EQ(State(), Before);
    W->HistoryManager->Redo();
    EXPECT_EQ(State(), After);
  }
  void Reopen() {
    W->PlxView()->SelectLayer(dynamic_cast<TPlxLayerPicture*>(Track()->GetPlxLayerFromIndex(0)), false);
    W->SpeedButtonOptionsClick();
  }

  QString SavedAppPath, Root, Picture;
  std::unique_ptr<TMainForm> W;
  TPlxLayerPicture* Layer = nullptr;
  // The layer's transparency as drawn: the play-time refresh sets it from the record and the animation
  // at the cursor, so a test of animations compares the record's alone.
  bool ShownTransparency = true;
};

}  // namespace

// The page opens over the pages for the active picture, shows its settings, and closes again.
TEST_F(MainClipartPage, OpensForAPictureAndShowsIt) {
  TWatchdog Dog;
  EXPECT_TRUE(W->ContainerOptionsVisible());
  EXPECT_FALSE(W->PageControl->isVisible());
  EXPECT_TRUE(W->PanelPageClipartOption->isVisible());
  EXPECT_FALSE(W->PanelPageClipartAnimation->isVisible());
  EXPECT_TRUE(W->ImageButtonClipartOption->Down());
  // Filled from the layer: the bar is the layer's transparency in percent.
  Layer->SetTransparent(0.25f);
  Layer->SetProp(true);
  Layer->Effects()->First<TPlxEffectConture>()->SetEnable(true);
  Layer->Effects()->First<TPlxEffectConture>()->SetColor(0xFF102030);
  W->SettingsClipartToPanel();
  EXPECT_EQ(W->TrackBarClipartAlpha->Position(), 25);
  EXPECT_EQ(W->LabelClipartAlpha->text(), QStringLiteral("25 %"));
  EXPECT_TRUE(W->CheckBoxClipartProp->isChecked());
  EXPECT_TRUE(W->CheckBoxClipartConture->isChecked());
  EXPECT_FALSE(W->CheckBoxClipartShadow->isHidden());
  EXPECT_EQ(W->ShapeClipartConture->Brush().Color(), TColor(0x302010));
  EXPECT_EQ(W->DecimalSpinEditClipartAnimTimeIn->MaxValue(), 7.0);
  EXPECT_EQ(W->HistoryManager->Count(), 0) << "filling takes no step";
  for (const char* Name : {"TrackBarClipartAlpha", "CheckBoxClipartShadow", "CheckBoxClipartMask", "ButtonDeleteClipart"})
    EXPECT_TRUE(W->findChild<QWidget*>(QString::fromLatin1(Name))->isEnabled()) << Name;

  // "Применить" closes the page; the active page comes back, once: its own content panel, or the
  // page control for a page without one, never both.
  QTest::mouseClick(W->ButtonApplyClipart, Qt::LeftButton);
  EXPECT_FALSE(W->ContainerOptionsVisible());
  int32_t Shown = W->PageControl->isVisible() ? 1 : 0;
  for (const char* Name : {"PanelFiles", "PanelTitlesMain", "PanelPicturesMain", "PanelTransitionMain", "PanelEffects"})
    if (QWidget* Panel = W->findChild<QWidget*>(QString::fromLatin1(Name)); Panel && Panel->isVisible()) ++Shown;
  EXPECT_EQ(Shown, 1);
  Reopen();
  EXPECT_TRUE(W->ContainerOptionsVisible());
  // The close button too.
  auto* Close = W->findChild<TImageButton*>(QStringLiteral("ButtonOptionsCloseClipart"));
  ASSERT_TRUE(Close);
  QTest::mouseClick(Close, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(W->ContainerOptionsVisible());
}

// The check boxes, each a user's click: one undo step each, undone and redone exactly.
TEST_F(MainClipartPage, CheckBoxesWriteBackAsOneStepEach) {
  TWatchdog Dog;
  struct Row {
    const char* Name;
    std::function<void(TPictureState&)> Expect;
  };
  const std::vector<Row> Rows{
      {"CheckBoxClipartShadow", [](TPictureState& S) { S.Shadow = !S.Shadow; }},
      {"CheckBoxClipartProp", [](TPictureState& S) { S.Prop = !S.Prop; }},
      {"CheckBoxClipartConture", [](TPictureState& S) { S.Contour = !S.Contour; }},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Name);
    Reopen();
    auto* Box = W->findChild<QCheckBox*>(QString::fromLatin1(R.Name));
    ASSERT_TRUE(Box && Box->isVisible());
    const TPictureState Before = State();
    TPictureState Expected = Before;
    R.Expect(Expected);
    ExpectOneStep(Before, [&] { QTest::mouseClick(Box, Qt::LeftButton, Qt::NoModifier, QPoint(8, Box->height() / 2)); });
    W->HistoryManager->Undo();
    W->HistoryManager->Redo();
    EXPECT_EQ(State(), Expected);
  }
}

// A drag of the transparency bar is one undo step; the track's record follows the layer.
TEST_F(MainClipartPage, TransparencyDragIsOneStep) {
  TWatchdog Dog;
  TPosbar* Bar = W->TrackBarClipartAlpha;
  ASSERT_TRUE(Bar->isVisible());
  const TPictureState Before = State();
  ExpectOneStep(Before, [&] {
    const int Y = Bar->height() / 2;
    QTest::mousePress(Bar, Qt::LeftButton, Qt::NoModifier, QPoint(Bar->width() - 3, Y));
    for (int X = Bar->width() - 6; X > Bar->width() / 2; X -= 7) QTest::mouseMove(Bar, QPoint(X, Y));
    QTest::mouseRelease(Bar, Qt::LeftButton, Qt::NoModifier, QPoint(Bar->width() / 2, Y));
  });
  const TPictureState After = State();
  EXPECT_GT(After.Transparent, 0.3f);
  EXPECT_LT(After.Transparent, 0.7f);
  EXPECT_FLOAT_EQ(After.Transparent, float(Bar->Position()) / 100.0f);
  EXPECT_FLOAT_EQ(After.RecTransparent, After.Transparent);
  EXPECT_EQ(W->LabelClipartAlpha->text(), QString::number(Bar->Position()) + QStringLiteral(" %"));
}

// The mask box with no mask opens the gallery: cancelled, the box stays clear; a mask chosen is
// applied and checks the box. Either way one step; the same mask again changes nothing.
TEST_F(MainClipartPage, MaskFromTheGallery) {
  TWatchdog Dog;
  AppPath = Root;
  const QString Mask = Root + QStringLiteral("Resources/Masks/oval.png");
  ASSERT_TRUE(WriteTestFile(Mask, EncodedPicture(SolidImage(8, 8, 0xFF808080), "png")));
  auto ClickBox = [&] {
    QTest::mouseClick(W->CheckBoxClipartMask, Qt::LeftButton, Qt::NoModifier, QPoint(8, W->CheckBoxClipartMask->height() / 2));
  };
  const TPictureState Before = State();
  WithModal<TFormGallery, int>(
      [&] {
        ClickBox();
        return 0;
      },
      [](TFormGallery* G) { G->ButtonCancel->click(); });
  EXPECT_FALSE(W->CheckBoxClipartMask->isChecked());
  EXPECT_EQ(State(), Before);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_FALSE(W->HistoryManager->Locked());

  WithModal<TFormGallery, int>(
      [&] {
        ClickBox();
        return 0;
      },
      [](TFormGallery* G) {
        G->BrowserGallery->SetSelectedImage(0);
        G->ButtonOK->click();
      });
  EXPECT_TRUE(W->CheckBoxClipartMask->isChecked());
  EXPECT_EQ(W->EditClipartMask->text(), Mask);
  TPictureState Masked = Before;
  Masked.MaskApply = true;
  Masked.Mask = Mask;
  EXPECT_EQ(State(), Masked);
  EXPECT_EQ(W->HistoryManager->Count(), 2);
  W->HistoryManager->Undo();
  EXPECT_EQ(State(), Before);
  W->HistoryManager->Redo();
  EXPECT_EQ(State(), Masked);

  // The mask button choosing the mask already set: no step.
  Reopen();
  W->HistoryManager->Clear();
  WithModal<TFormGallery, int>(
      [&] {
        QTest::mouseClick(W->ButtonClipartMask, Qt::LeftButton);
        return 0;
      },
      [](TFormGallery* G) {
        G->BrowserGallery->SetSelectedImage(0);
        G->ButtonOK->click();
      });
  EXPECT_EQ(W->HistoryManager->Count(), 0);
  // Unchecking the box is one step that keeps the name.
  ExpectOneStep(State(), ClickBox);
  EXPECT_FALSE(State().MaskApply);
  EXPECT_EQ(State().Mask, Mask);
}

// The background swatch: the colour chosen becomes the background's, shown; one step. A cancelled
// dialog changes nothing.
TEST_F(MainClipartPage, BackgroundColourFromTheSwatch) {
  TWatchdog Dog;
  const TPictureState Before = State();
  WithModal<QColorDialog, int>(
      [&] {
        QTest::mouseClick(W->ShapeClipartConture, Qt::LeftButton);
        return 0;
      },
      [](QColorDialog* D) { D->reject(); });
  EXPECT_EQ(State(), Before);
  EXPECT_EQ(W->HistoryManager->Count(), 0);
  TPictureState Expected = Before;
  Expected.Contour = true;
  Expected.ContourColour = 0xFFC81E0Au;
  ExpectOneStep(Before, [&] {
    WithModal<QColorDialog, int>(
        [&] {
          QTest::mouseClick(W->ShapeClipartConture, Qt::LeftButton);
          return 0;
        },
        [](QColorDialog* D) {
          D->setCurrentColor(QColor(200, 30, 10));
          D->accept();
        });
  });
  EXPECT_EQ(State(), Expected);
  EXPECT_TRUE(W->CheckBoxClipartConture->isChecked());
  EXPECT_EQ(W->ShapeClipartConture->Brush().Color(), TColor(0x0A1EC8));
}

// The animation durations: the other side gives way inside the track, each visit of a field takes
// one step, and the fields keep their range.
TEST_F(MainClipartPage, AnimationDurations) {
  TWatchdog Dog;
  QTest::mouseClick(W->ImageButtonClipartAnimation, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_TRUE(W->PanelPageClipartAnimation->isVisible());
  EXPECT_FALSE(W->PanelPageClipartOption->isVisible());
  TsVxDecimalSpinEdit* In = W->DecimalSpinEditClipartAnimTimeIn;
  TsVxDecimalSpinEdit* Out = W->DecimalSpinEditClipartAnimTimeOut;
  struct Row {
    int64_t Length;
    uint32_t OutAnimation;
    const char* Typed;
    int64_t In, Out;
  };
  // A 4 s track with 2 s out: 3 s in leaves 1 s out. A 3 s track: the in-side stops 0.1 s short and
  // the out-side shrinks to its minimum. No out-animation: the in-side may take the whole track;
  // 0.05 s is raised to the minimum.
  for (const Row& R : {Row{4000, 1, "3", 3000, 1000}, Row{3000, 1, "3", 2900, 100}, Row{3000, 0, "20000", 3000, 2000},
                       Row{4000, 1, "0.05", 100, 2000}}) {
    SCOPED_TRACE(R.Typed);
    TLayerTrack* T = Track();
    T->CutEnd = T->CutBegin + R.Length;
    TPlxRec& Rec = *T->GetPlxRecFromIndex(0);
    Rec.AnimationIn = 1;
    Rec.AnimationOut = R.OutAnimation;
    Rec.AnimTimeIn = 1000;
    Rec.AnimTimeOut = 2000;
    W->SettingsClipartToPanel();
    const int32_t Count = W->HistoryManager->Count();
    In->setEnabled(true);
    In->setFocus();
    W->DecimalSpinEditTextAnimTimeInEnter();
    In->SetText(QString::fromLatin1(R.Typed));
    EXPECT_EQ(Rec.AnimTimeIn, R.In);
    EXPECT_EQ(Rec.AnimTimeOut, R.Out);
    W->DecimalSpinEditClipartAnimTimeInExit(In);
    EXPECT_EQ(W->HistoryManager->Count(), Count + 1);
  }

  // Ten presses of the up arrow in one visit: one step; the next visit takes the next.
  TLayerTrack* T = Track();
  T->CutEnd = T->CutBegin + 20000;
  TPlxRec& Rec = *T->GetPlxRecFromIndex(0);
  Rec.AnimationOut = 0;
  Rec.AnimTimeIn = 1000;
  W->SettingsClipartToPanel();
  const int32_t Count = W->HistoryManager->Count();
  W->DecimalSpinEditTextAnimTimeInEnter();
  for (int i = 0; i < 10; ++i) W->DecimalSpinEditClipartAnimTimeInUpClick(In);
  EXPECT_EQ(Rec.AnimTimeIn, 6000);
  EXPECT_EQ(W->HistoryManager->Count(), Count + 1);
  W->DecimalSpinEditClipartAnimTimeInExit(In);
  W->DecimalSpinEditTextAnimTimeInEnter();
  W->DecimalSpinEditClipartAnimTimeInDownClick(In);
  EXPECT_EQ(Rec.AnimTimeIn, 5500);
  EXPECT_EQ(W->HistoryManager->Count(), Count + 2);
  W->DecimalSpinEditClipartAnimTimeInExit(In);
  W->HistoryManager->Undo();
  EXPECT_EQ(Track()->GetPlxRecFromIndex(0)->AnimTimeIn, 6000);
  W->HistoryManager->Undo();
  EXPECT_EQ(Track()->GetPlxRecFromIndex(0)->AnimTimeIn, 1000);
  (void)Out;
}

// The direction boxes store their item in the record, one step each; the same item again, none.
// (A project keeps the directions of the animations the layer has.)
TEST_F(MainClipartPage, DirectionBoxes) {
  TWatchdog Dog;
  Track()->GetPlxRecFromIndex(0)->AnimationIn = 1;
  Track()->GetPlxRecFromIndex(0)->AnimationOut = 1;
  ShownTransparency = false;
  struct Row {
    QComboBox* Box;
    int32_t Index;
    std::function<void(TPictureState&, int32_t)> Expect;
  };
  for (const Row& R : {Row{W->ClipartRunLineHorizDirection, 0, [](TPictureState& S, int32_t I) { S.RunLineHoriz = I; }},
                       Row{W->ClipartTypeDrawDirection, 4, [](TPictureState& S, int32_t I) { S.TypeDirectionIn = I; }},
                       Row{W->ClipartMoveToCornerDirection, 3, [](TPictureState& S, int32_t I) { S.CornerOut = I; }}}) {
    SCOPED_TRACE(R.Box->objectName().toStdString());
    Reopen();
    const TPictureState Before = State();
    TPictureState Expected = Before;
    R.Expect(Expected, R.Index);
    ExpectOneStep(Before, [&] { R.Box->setCurrentIndex(R.Index); });
    EXPECT_EQ(State(), Expected);
    Reopen();
    const int32_t Count = W->HistoryManager->Count();
    R.Box->setCurrentIndex(R.Index);
    EXPECT_EQ(W->HistoryManager->Count(), Count);
  }
}

// Delete removes the sticker with its track and closes the page, one step; the bottom bar's double
// click turns the layer by 15 degrees.
TEST_F(MainClipartPage, DeleteAndTurn) {
  TWatchdog Dog;
  for (int i = 0; i < 4; ++i) QTest::mouseDClick(W->PanelBottomClipartProp, Qt::LeftButton, Qt::NoModifier, QPoint(300, 20));
  EXPECT_FLOAT_EQ(Active()->Angle(), 60.0f);
  EXPECT_EQ(W->HistoryManager->Count(), 0);
  QTest::mouseClick(W->ButtonDeleteClipart, Qt::LeftButton);
  EXPECT_EQ(W->TimeLineEx->LayerLayers().Count(), 0);
  EXPECT_FALSE(W->ContainerOptionsVisible());
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_FALSE(W->HistoryManager->Locked());
  W->HistoryManager->Undo();
  ASSERT_EQ(W->TimeLineEx->LayerLayers().Count(), 1);
  EXPECT_EQ(dynamic_cast<TPlxLayerPicture*>(Track()->GetPlxLayerFromIndex(0))->Image()->FileName(), Picture);
  W->HistoryManager->Redo();
  EXPECT_EQ(W->TimeLineEx->LayerLayers().Count(), 0);
}

// The animation demonstration paints the current frame into the visible demo pictures only.
TEST_F(MainClipartPage, AnimationDemoPaintsTheVisibleDemosOnly) {
  TWatchdog Dog;
  const QString File = Root + QStringLiteral("demo.gif");
  ASSERT_TRUE(WriteTestFile(File, EncodedGif(4, 4, {0xFFFF0000u, 0xFF00FF00u},
                                             {{std::vector<uint8_t>(16, 0), 5, -1, 0}, {std::vector<uint8_t>(16, 1), 5, -1, 0}})));
  W->Gif = std::make_unique<TGIFImage>();
  ASSERT_TRUE(W->Gif->LoadFromFile(File));
  QTest::mouseClick(W->ImageButtonClipartAnimation, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  W->GifClipartDemoIn->show();
  W->GifClipartDemoOut->hide();
  W->Gif->SetCurrentIndex(1);
  W->GifDemoChange();
  ASSERT_FALSE(W->GifClipartDemoIn->pixmap().isNull());
  const QImage Shown = W->GifClipartDemoIn->pixmap().toImage();
  EXPECT_EQ(Shown.pixel(Shown.width() / 2, Shown.height() / 2), 0xFF00FF00u);
  EXPECT_TRUE(W->GifClipartDemoOut->pixmap().isNull());
}

// The pictures and effects pages' tips: shown until their close button is pressed, then gone for good.
TEST(MainPicturesHint, ClosedForGood) {
  TWatchdog Dog;
  struct TTip {
    int Page;
    QLabel* TMainForm::*Label;
    const char* Button;
    const char* Setting;
  } const Tips[] = {{2, &TMainForm::PanelHintPictures, "ButtonCloseHintPictures", "PanelHintPictures"},
                    {4, &TMainForm::PanelHintEffetcs, "ButtonCloseHintEffetcs", "PanelHintEffetcs"}};
  for (const TTip& T : Tips) {
    SCOPED_TRACE(T.Setting);
    const QString Setting = QString::fromLatin1(T.Setting);
    {
      TRegistry Reg;
      if (Reg.OpenKey(TMainForm::PicturesSettingsKey, true)) Reg.DeleteValue(Setting);
    }
    {
      std::unique_ptr<TMainForm> W = ShownMainWindow();
      W->SetActivePageIndex(T.Page);
      W->PageControlChange();
      QLabel* Tip = (*W).*T.Label;
      ASSERT_TRUE(Tip->isVisible());
      auto* Close = Tip->findChild<TImageButton*>(QString::fromLatin1(T.Button));
      ASSERT_TRUE(Close && Close->isVisible());
      EXPECT_EQ(Close->geometry().right(), Tip->width() - 5) << "in the tip's top right corner";
      QTest::mouseClick(Close, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
      EXPECT_FALSE(Tip->isVisible());
    }
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKeyReadOnly(TMainForm::PicturesSettingsKey));
    EXPECT_FALSE(Reg.ReadBool(Setting, true));
    std::unique_ptr<TMainForm> W = ShownMainWindow();
    W->SetActivePageIndex(T.Page);
    W->PageControlChange();
    EXPECT_FALSE(((*W).*T.Label)->isVisible());
    Reg.DeleteValue(Setting);
  }
}
