// The title editor's add commands, text page, style browser and eyedroppers, driven through the
// frame's own controls on the fixture title.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "Dialogs/FrameEditTitleTemplate/TitleEditorFrame.h"
#include "engine/project/LibTitleAnimation.h"
#include "controls/ImageEnMView.h"
#include "controls/PosBar.h"
#include "controls/SkinArt.h"
#include "controls/NumberEdits.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFill.h"
#include "plx/PlxLayer.h"
#include "plx/PlxLayerShape.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxStroke.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/ModalSupport.h"
#include "support/PointerSupport.h"
#include "support/TestSupport.h"
#include "support/TitleFixtures.h"
#include "support/Watchdog.h"

namespace {

// The fixture title in the editor; a selection here runs no page fill of its own.
struct TTextPageFrame : TTitleEditorFrame {
  using TTitleEditorFrame::TTitleEditorFrame;
  // Clears the selection before adding L, so L ends up as the only selected layer whatever an
  // earlier step left behind. Checks on ActiveLayer() and on what the pages show rely on this.
  void Select(TPlxLayer* L) const {
    View()->UnSelectLayer(false);
    View()->SelectLayer(L, false);
  }
  // Looks a control up by its Qt object name among all descendants of the frame, and T narrows the
  // match as well: a widget of another class under the same name is not found. A miss is recorded
  // as a failure and null is returned, since a function with a return value cannot use the ASSERT
  // macros; a name therefore has to match the frame's exactly.
  template <class T = QWidget>
  T* W(const char* Name) const {
    T* Found = F->findChild<T*>(QString::fromLatin1(Name));
    EXPECT_TRUE(Found) << Name;
    return Found;
  }
  // The canvas point of a document point.
  QPoint CanvasPoint(float X, float Y) const {
    // Rounds to the nearest pixel, so turning the result back into document units can be off by up
    // to half a pixel divided by the scale. Checks on positions compute from the rounded point for
    // that reason.
    const TFloatPoint S = View()->ViewScale();
    return QPoint(int(std::lround(X * S.X)), int(std::lround(Y * S.Y)));
  }
};

// Walks the effects in list order and returns the first of type T, or null when the layer has
// none. Callers that dereference the result directly count on the fixture layer carrying that
// effect.
template <class T>
T* FirstEffect(TPlxLayer* L) {
  for (int i = 0; i < L->Effects()->Count(); ++i)
    if (auto* E = dynamic_cast<T*>(L->Effects()->Item(i))) return E;
  return nullptr;
}

// The cast is unchecked, so W has to be a TPosbar. The position is cut to a whole number, which
// lets tests compare bar steps exactly.
int32_t BarOf(QWidget* W) { return int32_t(static_cast<TPosbar*>(W)->Position()); }

}  // namespace

TEST(FrameEditTitleAdd, TextLayerDefaultsOnTheFirstPage) {
  TWatchdog Dog(120);
  TTextPageFrame P(QStringLiteral("add-text"));
  // No styles: the layer keeps its own defaults.
  P.F->TextStylesFolder = MakeTestDir(QStringLiteral("title-add-text-nostyles"));
  // The folder is set first and the browser refilled afterwards, so that the list reflects the
  // empty folder by the time the add command runs and no style can alter the defaults checked
  // below.
  P.F->FillTextStylesBrowser();
  const int Before = P.Count();
  P.Select(P.Layer(2));  // a picture is active: the text still goes on the first page
  P.F->ButtonAddText->click();
  ASSERT_EQ(P.Count(), Before + 1);
  auto* T = dynamic_cast<TPlxLayerText*>(P.Last());
  ASSERT_TRUE(T);
  EXPECT_EQ(P.F->ActiveLayer(), T);
  EXPECT_EQ(T->Text()->Text(), QStringLiteral("Текст надписи"));
  EXPECT_EQ(T->Text()->HAlign(), tah_Center);
  EXPECT_FALSE(T->HitAlpha());
  EXPECT_TRUE(T->Prop());
  auto* S = FirstEffect<TPlxEffectShadow>(T);
  ASSERT_TRUE(S);
  EXPECT_TRUE(S->Persent());
  EXPECT_NEAR(S->Size(), std::sqrt(0.005), 1e-6);
  EXPECT_NEAR(S->Smooth(), 0.04, 1e-6);
  EXPECT_FALSE(S->Enable());
  EXPECT_NEAR(T->Stroke()->Width(), 0.002, 1e-6);
  // The animation times live in a record beside the layer, not in the layer itself. They are in
  // milliseconds: 1000 here is one second, just as 3000 reads as 3.0 in the entrance field of a
  // later test.
  const TTitleLayerRec* R = LayerAnimRec(T);
  ASSERT_TRUE(R);
  EXPECT_EQ(R->TimeIn, 1000);
  EXPECT_EQ(R->TimeOut, 1000);
  EXPECT_EQ(R->AnimationIn, 0u);
  // Shown on the text page, centred in the page.
  EXPECT_EQ(P.F->PageControlEditor->currentWidget(), P.F->TabSheetText);
  EXPECT_EQ(P.F->MemoText->toPlainText(), QStringLiteral("Текст надписи"));
  EXPECT_TRUE(P.W<QPushButton>("ButtonFontAlign2")->isChecked());
  // The page is 960 by 540 document units, so its horizontal middle is 480. Vertically the test
  // only asks that the box lies strictly between 0 and 540, which leaves room for differing font
  // heights.
  const TFloatRect L = T->Location();
  EXPECT_NEAR((L.Left + L.Right) / 2, 480, 1);
  EXPECT_GT(L.Top, 0);
  EXPECT_LT(L.Bottom, 540);
}

TEST(FrameEditTitleAdd, AFailedTextAddSaysSoAndAddsNothing) {
  TWatchdog Dog(120);
  TTextPageFrame P(QStringLiteral("add-fail"));
  // A crafted title without a page.
  P.F->DeselectLayers();
  // The selection is dropped before this call because the selected layer belongs to the page being
  // freed. Freeing the page also takes it out of the view's list, which the next check confirms
  // before the add command is tried.
  P.Page()->Free();
  ASSERT_EQ(P.View()->Pages()->Count(), 0);
  // The script has to exist before the click: the message box is modal, so click() does not return
  // until something answers it. The script gives that answer and keeps the text for the checks
  // below.
  TModalScript Script({TModalScript::Ok()});
  P.F->ButtonAddText->click();
  ASSERT_EQ(Script.Texts.size(), 1);
  EXPECT_EQ(Script.Texts[0], QStringLiteral("Не удалось добавить текст."));
  // The shape commands add nothing there either, and nothing breaks.
  P.F->PMS_AddArrowClick(P.F->PopupMenuShape->actions().at(1));
  EXPECT_EQ(P.View()->Pages()->Count(), 0);
}

TEST(FrameEditTitleAdd, AShapeOfEachMenuItem) {
  TWatchdog Dog(120);
  TTextPageFrame P(QStringLiteral("add-shape"));
  const QList<QAction*> Items = P.F->PopupMenuShape->actions();
  // Checked with ASSERT because the loop below indexes both the menu and the table from 0 to 8; a
  // shorter menu would be read past its end.
  ASSERT_EQ(Items.size(), 9);
  // One row per menu item, in menu order. Is tests the concrete layer class through a captureless
  // lambda, which converts to a plain function pointer, and Prop is the state of the proportion
  // flag expected on the new layer.
  struct Row {
    const char* Caption;
    bool (*Is)(TPlxLayer*);
    bool Prop;
  };
  const Row Rows[] = {
      {"Добавить стрелку", [](TPlxLayer* L) { return !!dynamic_cast<TPlxLayerShapeArrow*>(L); }, false},
      {"Добавить прямоугольник", [](TPlxLayer* L) { return !!dynamic_cast<TPlxLayerShapeRect*>(L); }, false},
      {"Добавить звезду", [](TPlxLayer* L) { return !!dynamic_cast<TPlxLayerShapeStar*>(L); }, false},
      {"Добавить круг", [](TPlxLayer* L) { return !!dynamic_cast<TPlxLayerShapeCircle*>(L); }, true},
      {"Добавить полукруг", [](TPlxLayer* L) { return !!dynamic_cast<TPlxLayerShapeSemicircle*>(L); }, true},
      {"Добавить параллелограмм", [](TPlxLayer* L) { return !!dynamic_cast<TPlxLayerShapeParallelogram*>(L); }, false},
      {"Добавить трапецию", [](TPlxLayer* L) { return !!dynamic_cast<TPlxLayerShapeTrapeze*>(L); }, false},
      {"Добавить ромб", [](TPlxLayer* L) { return !!dynamic_cast<TPlxLayerShapeRhombus*>(L); }, false},
      {"Добавить дугу", [](TPlxLayer* L) { return !!dynamic_cast<TPlxLayerShapeArc*>(L); }, false},
  };
  // The layers pile up on one page from pass to pass, so the count is taken afresh each time and
  // the newest layer is always the last one. Each pass also starts with the previous shape active.
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(Rows[i].Caption);
    EXPECT_EQ(Items[i]->text(), QString::fromUtf8(Rows[i].Caption));
    const int Before = P.Count();
    Items[i]->trigger();
    ASSERT_EQ(P.Count(), Before + 1);
    auto* L = dynamic_cast<TPlxLayerShape*>(P.Last());
    ASSERT_TRUE(L);
    EXPECT_TRUE(Rows[i].Is(L));
    EXPECT_EQ(P.F->ActiveLayer(), L);
    EXPECT_EQ(L->Fill()->Mode(), fm_Solid);
    // Colours are written as alpha, red, green, blue, so this is opaque red.
    EXPECT_EQ(L->Fill()->Solid(), 0xFFFF0000u);
    // Added with an absolute outline, which the shape page's fill makes relative (its width kept).
    EXPECT_TRUE(L->Stroke()->Persent());
    EXPECT_FALSE(L->HitAlpha());
    EXPECT_EQ(L->Prop(), Rows[i].Prop);
    const TFloatRect R = L->Location();
    // The page is 540 high, and 0.3 * 540 = 162.
    if (i == 2) {  // 0.3 of the page height
      EXPECT_NEAR(R.Width(), 162, 0.5);
    }
    if (i == 3) {  // square on 16:9
      EXPECT_NEAR(R.Height(), R.Width(), 0.5);
    }
    if (i == 4) {  // half as high as wide
      EXPECT_NEAR(R.Height(), R.Width() / 2, 0.5);
    }
    // The arrow is measured against the page width instead: 0.3 * 960 = 288.
    if (i == 0) {
      EXPECT_NEAR(R.Width(), 288, 0.5);
    }
    EXPECT_EQ(P.F->PageControlEditor->currentWidget(), P.F->TabSheetShape);
  }
  // A sender that is no menu item adds nothing.
  const int Before = P.Count();
  // The sender decides which shape is made. A push button is not one of the menu's actions, so the
  // handler has nothing to choose by and must leave the page alone.
  P.F->PMS_AddArrowClick(P.F->ButtonAddShape);
  EXPECT_EQ(P.Count(), Before);
}

// Checks three things about one dialog answer with several names: the layers follow the order of
// the names, only the last one becomes active, and a file that fails to load ends the run without
// undoing the layers before it.
TEST(FrameEditTitleAdd, PicturesInTheDialogsOrderOnlyTheLastPicked) {
  TWatchdog Dog(120);
  TTextPageFrame P(QStringLiteral("add-pictures"));
  const QString Dir = MakeTestDir(QStringLiteral("title-add-pictures"));
  QStringList Files;
  for (const char* N : {"one.png", "two.png", "three.png"}) {
    QImage I(40, 20, QImage::Format_ARGB32);
    I.fill(Qt::darkCyan);
    ASSERT_TRUE(I.save(Dir + QString::fromLatin1(N)));
    Files << Dir + QString::fromLatin1(N);
  }
  const int Before = P.Count();
  // Three files chosen at once in the open dialog.
  const auto Choose = [](const QStringList& Names) {
    // Names is captured by value because the returned function runs later, inside the dialog's
    // modal loop. One call below passes a temporary list that is gone by then.
    return [Names](QWidget* W) {
      auto* D = qobject_cast<QFileDialog*>(W);
      // Any other window is closed so its modal loop can end and the test does not hang. The comma
      // with void() makes this a void return, matching the other returns of the lambda.
      if (!D) return W->close(), void();
      EXPECT_TRUE(D->nameFilters().join(QString()).contains(QStringLiteral("*.png")));
      if (!TypeFileNames(D, Names)) return D->reject();
      // accept() is protected in QFileDialog, so it is called by name through the meta-object. The
      // direct connection runs it at once, which means the visibility check on the next line
      // already sees whether the dialog took the names.
      QMetaObject::invokeMethod(D, "accept", Qt::DirectConnection);
      if (D->isVisible()) D->reject();  // a name the dialog refused: no answer
    };
  };
  {
    // The inner scope ends this script right after the click, before another script is set up
    // further down.
    TModalScript Script({Choose(Files)});
    P.F->ButtonAddImage->click();
  }
  ASSERT_EQ(P.Count(), Before + 3);
  for (int i = 0; i < 3; ++i) {
    // New layers are appended, so file i of the selection is found at Before + i. With Before at
    // 4, for example, the three pictures would be layers 4, 5 and 6.
    auto* L = dynamic_cast<TPlxLayerPicture*>(P.Layer(Before + i));
    ASSERT_TRUE(L);
    EXPECT_EQ(L->Image()->FileName(), Files[i]);
    // The flag is on for the first two pictures and off for the last one, the same layer that is
    // left active.
    EXPECT_EQ(L->HitAlpha(), i != 2);
    auto* C = FirstEffect<TPlxEffectConture>(L);
    ASSERT_TRUE(C);
    EXPECT_TRUE(C->Persent());
    EXPECT_NEAR(C->Size().Left, 0.05, 1e-6);
  }
  EXPECT_EQ(P.F->ActiveLayer(), P.Last());
  EXPECT_EQ(P.View()->GetActiveLayerCount(), 1);
  EXPECT_TRUE(P.F->ProjectViewMenu->isEnabled());

  // A file no reader takes: the one before it stays, no empty layer, the loader's message.
  WriteTestFile(Dir + QStringLiteral("broken.png"), QByteArray("not a picture"));
  const int Now = P.Count();
  TModalScript Script({Choose({Files[0], Dir + QStringLiteral("broken.png"), Files[1]}), TModalScript::Ok()});
  P.F->ButtonAddImage->click();
  // Of the three names only Files[0] yields a layer. The broken file stops the run, so the good
  // file after it is not loaded either; a loop that merely skipped the bad one would give Now + 2.
  EXPECT_EQ(P.Count(), Now + 1);
  ASSERT_EQ(Script.Texts.size(), 2);
  EXPECT_EQ(Script.Texts[1], QStringLiteral("Invalid image format"));

  // One file chosen; a cancel adds nothing.
  {
    // The two answers serve the two clicks in turn: a real file first, then an empty name, which
    // stands for a cancelled dialog. Seen() at the end proves that both dialogs really opened, so
    // the unchanged count is due to the cancel and not to a click that did nothing.
    TModalScript Dialog({TModalScript::File(Files[2]), TModalScript::File(QString())});
    P.F->ButtonAddImage->click();
    EXPECT_EQ(P.Count(), Now + 2);
    P.F->ButtonAddImage->click();
    EXPECT_EQ(P.Count(), Now + 2);
    EXPECT_EQ(Dialog.Seen(), 2);
  }
  // The canvas must be usable again after every outcome tried here: several files, a failed load,
  // a single file and a cancel.
  EXPECT_TRUE(P.F->ProjectViewMenu->isEnabled());
}

TEST(FrameEditTitleText, PageShowsTheLayer) {
  TWatchdog Dog(120);
  TTextPageFrame P(QStringLiteral("text-fill"));
  auto* Fonts = P.W<QComboBox>("ComboBoxFonts");
  // At least two fonts are needed, because item 1 must be distinguishable from item 0, the
  // fallback shown for an unknown font.
  ASSERT_GT(Fonts->count(), 1);
  auto* T = dynamic_cast<TPlxLayerText*>(P.Layer(0));
  ASSERT_TRUE(T);
  // The values are set on the layer itself while it is not yet shown. What the controls display
  // afterwards can then only come from the page reading the layer on selection.
  T->Text()->SetFont(Fonts->itemText(1));
  T->Text()->SetStyle(TFontStyles(fsBold) | fsItalic);
  T->Text()->SetHAlign(tah_Right);
  T->Fill()->SetSolid(0xFF102030);
  T->Stroke()->SetEnable(true);
  T->Stroke()->SetSolid(0xFF405060);
  T->Stroke()->SetPersent(true);
  T->Stroke()->SetWidth(0.05f);
  P.Select(T);
  EXPECT_EQ(P.F->MemoText->toPlainText(), QStringLiteral("Первая строка"));
  EXPECT_EQ(Fonts->currentIndex(), 1);
  EXPECT_TRUE(P.W<QPushButton>("ButtonFontStyle1")->isChecked());
  EXPECT_TRUE(P.W<QPushButton>("ButtonFontStyle2")->isChecked());
  EXPECT_FALSE(P.W<QPushButton>("ButtonFontAlign2")->isChecked());
  EXPECT_TRUE(P.W<QPushButton>("ButtonFontAlign3")->isChecked());
  EXPECT_TRUE(P.W<QAbstractButton>("CheckBoxTextConture")->isChecked());
  // 0.05 of the text height on a bar of 100 with the tag 10.
  EXPECT_EQ(BarOf(P.W("ThickTextConture")), 50);
  EXPECT_EQ(P.F->SwatchColor("ShapeTextSolid"), WinColor(0xFF102030));
  EXPECT_EQ(P.F->SwatchColor("ShapeTextConture"), WinColor(0xFF405060));

  // A font the box does not hold shows its first item, and a write-back stores that one.
  T->Text()->SetFont(QStringLiteral("No Such Font Anywhere"));
  // The font was changed behind the page's back, so the selection goes to another layer and
  // returns to make the page read the layer again.
  P.Select(P.Layer(1));
  P.Select(T);
  EXPECT_EQ(Fonts->currentIndex(), 0);
  // Writes the page's controls to the layer. The box stands on item 0 by now, so the unknown font
  // name is replaced for good; merely showing the layer does not do that.
  P.F->TextChange(true);
  EXPECT_EQ(T->Text()->Font(), Fonts->itemText(0));

  // A picture made active: no font, the buttons released, the swatches black.
  P.Select(P.Layer(2));
  EXPECT_EQ(Fonts->currentIndex(), -1);
  for (const char* N : {"ButtonFontStyle1", "ButtonFontStyle2", "ButtonFontAlign1", "ButtonFontAlign2", "ButtonFontAlign3"})
    EXPECT_FALSE(P.W<QPushButton>(N)->isChecked()) << N;
  for (const char* N : {"ShapeTextSolid", "ShapeTextShadow", "ShapeTextConture"})
    EXPECT_EQ(P.F->SwatchColor(N), 0u) << N;
}

TEST(FrameEditTitleText, ControlsChangeTheLayer) {
  TWatchdog Dog(120);
  TTextPageFrame P(QStringLiteral("text-write"));
  auto* T = dynamic_cast<TPlxLayerText*>(P.Layer(0));
  P.Select(T);
  // Brings the option sheet of the text page to the front before its controls are clicked.
  QTest::mouseClick(P.W("LabelTextOption"), Qt::LeftButton);
  auto* Fonts = P.W<QComboBox>("ComboBoxFonts");
  // Act works a control and Holds reads the layer afterwards. The rows run in order on one layer
  // and build on each other: bold on, italic added, then bold released, which leaves italic alone.
  // Moving or removing a row changes what the following ones should expect.
  struct Row {
    const char* What;
    std::function<void()> Act;
    std::function<bool()> Holds;
  };
  const Row Rows[] = {
      {"bold", [&] { QTest::mouseClick(P.W<QPushButton>("ButtonFontStyle1"), Qt::LeftButton); },
       [&] { return T->Text()->Style() == TFontStyles(fsBold); }},
      {"bold and italic", [&] { QTest::mouseClick(P.W<QPushButton>("ButtonFontStyle2"), Qt::LeftButton); },
       [&] { return T->Text()->Style() == (TFontStyles(fsBold) | fsItalic); }},
      {"italic only", [&] { QTest::mouseClick(P.W<QPushButton>("ButtonFontStyle1"), Qt::LeftButton); },
       [&] { return T->Text()->Style() == TFontStyles(fsItalic); }},
      {"left", [&] { QTest::mouseClick(P.W<QPushButton>("ButtonFontAlign1"), Qt::LeftButton); },
       [&] { return T->Text()->HAlign() == tah_Left; }},
      {"right", [&] { QTest::mouseClick(P.W<QPushButton>("ButtonFontAlign3"), Qt::LeftButton); },
       [&] { return T->Text()->HAlign() == tah_Right; }},
      {"font", [&] { Fonts->setCurrentIndex(2); }, [&] { return T->Text()->Font() == Fonts->itemText(2); }},
      {"outline switched", [&] { QTest::mouseClick(P.W<QAbstractButton>("CheckBoxTextConture"), Qt::LeftButton); },
       [&] { return T->Stroke()->Enable() == P.W<QAbstractButton>("CheckBoxTextConture")->isChecked(); }},
      {"shadow switched", [&] { QTest::mouseClick(P.W<QAbstractButton>("CheckBoxTextShadow"), Qt::LeftButton); },
       [&] { return FirstEffect<TPlxEffectShadow>(T)->Enable() == P.W<QAbstractButton>("CheckBoxTextShadow")->isChecked(); }},
      {"proportions off", [&] { QTest::mouseClick(P.W<QAbstractButton>("CheckBoxProp1"), Qt::LeftButton); },
       [&] { return !T->Prop(); }},
      {"typed", [&] {
         P.F->MemoText->setFocus();
         // With everything selected, the first typed character replaces the old text, so the layer
         // must end up with exactly the typed words.
         P.F->MemoText->selectAll();
         QTest::keyClicks(P.F->MemoText, QStringLiteral("New words"));
       },
       [&] { return T->Text()->Text() == QStringLiteral("New words"); }},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.What);
    R.Act();
    EXPECT_TRUE(R.Holds());
  }
  // Filling the page writes nothing back.
  const QString Before = T->Text()->Text();
  // The flag marks changes made by the program rather than the user. While it is set, the memo's
  // change signal must not reach the layer; otherwise a page half filled from one layer would be
  // written back over it. Memo and layer differ on purpose after this.
  P.F->FUpdatingComponents = true;
  P.F->MemoText->setPlainText(QStringLiteral("not written"));
  P.F->FUpdatingComponents = false;
  EXPECT_EQ(T->Text()->Text(), Before);
}

TEST(FrameEditTitleText, PasteOnceHeldTo255AndFittedToThePage) {
  TWatchdog Dog(120);
  TTextPageFrame P(QStringLiteral("text-paste"));
  auto* T = dynamic_cast<TPlxLayerText*>(P.Layer(0));
  P.Select(T);
  QPlainTextEdit* Memo = P.F->MemoText;
  Memo->setFocus();
  // The cursor is put at the end so that the pasted text has one known place, after the existing
  // words.
  Memo->moveCursor(QTextCursor::End);
  const QString Before = Memo->toPlainText();
  QApplication::clipboard()->setText(QStringLiteral("abc"));
  // The result must hold the clipboard text a single time. If both a shortcut and the memo itself
  // handled the key, the text would end in abcabc.
  QTest::keyClick(Memo, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Memo->toPlainText(), Before + QStringLiteral("abc"));
  EXPECT_EQ(T->Text()->Text(), Before + QStringLiteral("abc"));

  // A long paste: 255 characters at most; the layer stays inside the page.
  QApplication::clipboard()->setText(QString(300, QLatin1Char('W')));
  // Selecting all makes the paste replace the old text, so the limit applies to the pasted
  // characters alone: 300 go in, the first-come total stops at 255.
  Memo->selectAll();
  QTest::keyClick(Memo, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Memo->toPlainText().size(), 255);
  const TFloatRect L = T->Location(), Pg = P.Page()->Location();
  // A line of 255 wide letters would run far past the page at its old size, so the layer has to be
  // fitted. The margin of 0.01 only absorbs float rounding, and the width check below rules out a
  // box collapsed to nothing.
  EXPECT_GE(L.Left, Pg.Left - 0.01f);
  EXPECT_LE(L.Right, Pg.Right + 0.01f);
  EXPECT_GE(L.Top, Pg.Top - 0.01f);
  EXPECT_LE(L.Bottom, Pg.Bottom + 0.01f);
  EXPECT_GT(L.Width(), 0);

  // An empty text is stored and is fitted nowhere: its box keeps its corner.
  const TFloatRect Kept = T->Location();
  // Clearing goes through the same change path as typing, so the empty string does reach the
  // layer. Fitting is skipped for it, since an empty text offers no extent to scale by.
  Memo->clear();
  EXPECT_TRUE(T->Text()->Text().isEmpty());
  EXPECT_FLOAT_EQ(T->Location().Left, Kept.Left);
  EXPECT_FLOAT_EQ(T->Location().Top, Kept.Top);
}

TEST(FrameEditTitleText, AbsoluteOutlineAndTheEntranceLimit) {
  TWatchdog Dog(120);
  TTextPageFrame P(QStringLiteral("text-outline"));
  auto* A = dynamic_cast<TPlxLayerText*>(P.Layer(0));
  auto* B = dynamic_cast<TPlxLayerText*>(P.Layer(1));
  // An absolute width becomes a fraction of the text height once the page shows it.
  const float H = A->Text()->Height();
  ASSERT_GT(H, 0);
  A->Stroke()->SetPersent(false);
  // With an absolute width of H / 10 the relative width is (H / 10) / H = 0.1, whatever font
  // height the fixture has.
  A->Stroke()->SetWidth(H / 10);
  P.Select(A);
  EXPECT_TRUE(A->Stroke()->Persent());
  EXPECT_NEAR(A->Stroke()->Width(), 0.1, 1e-4);
  // A text height of 0 leaves the width and its mode alone.
  B->Stroke()->SetPersent(false);
  B->Stroke()->SetWidth(12);
  B->Text()->SetHeight(0);
  // Read back after the height was set, so the comparison covers only what showing the layer does.
  // Dividing 12 by a height of 0 would give infinity, which the last check of this block excludes.
  const float Kept = B->Stroke()->Width();
  P.Select(B);
  EXPECT_FALSE(B->Stroke()->Persent());
  EXPECT_FLOAT_EQ(B->Stroke()->Width(), Kept);
  EXPECT_TRUE(std::isfinite(B->Stroke()->Width()));

  // A 2-s layer shown before a 5-s layer whose entrance is 3 s: the field shows 3 s.
  TTitleLayerRec* RA = LayerAnimRec(A);
  TTitleLayerRec* RB = LayerAnimRec(B);
  RB->CutBegin = 0;
  RB->CutEnd = 2000;
  RA->CutBegin = 0;
  RA->CutEnd = 5000;
  RA->TimeIn = 3000;
  // B goes first so that the field's upper limit stands at 2 s when A arrives. A's limit of 5 s
  // must be set before its value: the other way round, 3 s would be cut to 2 s, and a write-back
  // would turn TimeIn into 2000. The last check makes sure the layer still holds 3000.
  P.Select(B);
  P.Select(A);
  auto* In = P.W<TsVxDecimalSpinEdit>("DecimalSpinEditTextAnimTimeIn");
  EXPECT_DOUBLE_EQ(In->Value(), 3.0);
  EXPECT_DOUBLE_EQ(In->MaxValue(), 5.0);
  EXPECT_EQ(RA->TimeIn, 3000);
}

namespace {

// A style folder made at test time: "a" bold green, "b" italic red with a shadow, "c" a picture
// without a style file.
QString MakeStyleFolder(const QString& Name) {
  // File names are appended straight to the result, so the directory path has to end with a
  // separator.
  const QString Dir = MakeTestDir(Name);
  for (const char* N : {"a.png", "b.png", "c.png"}) {
    QImage I(109, 40, QImage::Format_ARGB32);
    I.fill(QColor(90, 90, 90));
    I.save(Dir + QString::fromLatin1(N));
  }
  // A style belongs to the thumbnail with the same base name. The colours are decimal
  // alpha-red-green-blue values: 4278255360 is 0xFF00FF00, opaque green, and 4294901760 in the
  // next file is 0xFFFF0000, opaque red. The checks on fills below use these hexadecimal forms.
  WriteTestFile(Dir + QStringLiteral("a.tdat"), QByteArray("[Main]\nText=Sample\nColor=4278255360\nfsBold=1\n"));
  WriteTestFile(Dir + QStringLiteral("b.tdat"),
                QByteArray("[Main]\nText=Sample\nColor=4294901760\nfsItalic=1\n[Shadow]\nColor=4278190080\nSize=0.05\n"));
  return Dir;
}

// Adds the style folder to the fixture frame and offers helpers that find a thumbnail and drag it.
// The base constructor has to finish first, because the folder and the browser belong to the frame
// it creates.
struct TStyledFrame : TTextPageFrame {
  explicit TStyledFrame(const QString& Name) : TTextPageFrame(Name) {
    F->TextStylesFolder = MakeStyleFolder(Name + QStringLiteral("-styles"));
    F->FillTextStylesBrowser();
  }
  TImageEnMView* B() const { return F->BrowserTextStyles; }
  // Finds a thumbnail by its file's base name, so the tests do not depend on the order in which
  // the browser lists the folder. Returns -1 when there is none; the tests check for that before
  // using the index.
  int Item(const char* Base) const {
    for (int i = 0; i < B()->ImageCount(); ++i)
      if (QFileInfo(B()->ImageFileName(i)).completeBaseName() == QLatin1String(Base)) return i;
    return -1;
  }
  // A point inside thumbnail i in viewport coordinates. The vertical scroll offset is subtracted
  // because ImageY counts from the top of the content, and 20 by 10 lies well within a thumbnail
  // of 109 by 40.
  QPoint ItemPoint(int i) const {
    return QPoint(B()->ImageX(i) + 20, B()->ImageY(i) - B()->ViewY() + 10);
  }
  // A drag of item i from the browser released over the canvas point At.
  void Drag(int i, const QPoint& At, int FirstStep = 10) const {
    const QPoint Down = ItemPoint(i);
    F->BrowserTextStylesMouseDown(mbLeft, TShiftState(), Down.x(), Down.y());
    F->BrowserTextStylesMouseMove(TShiftState(ssLeft), Down.x() + FirstStep, Down.y());
    const QPoint Over = B()->viewport()->mapFromGlobal(F->ProjectViewMenu->mapToGlobal(At));
    F->BrowserTextStylesMouseMove(TShiftState(ssLeft), Over.x(), Over.y());
    F->BrowserTextStylesMouseUp(mbLeft, TShiftState(), Over.x(), Over.y());
  }
};

}  // namespace

TEST(FrameEditTitleStyles, ClickDoubleClickAndDrops) {
  TWatchdog Dog(180);
  TStyledFrame P(QStringLiteral("styles"));
  ASSERT_EQ(P.B()->ImageCount(), 3);
  const int A = P.Item("a"), Bi = P.Item("b"), C = P.Item("c");
  ASSERT_GE(A, 0);
  ASSERT_GE(Bi, 0);
  ASSERT_GE(C, 0);
  auto* T0 = dynamic_cast<TPlxLayerText*>(P.Layer(0));
  auto* T1 = dynamic_cast<TPlxLayerText*>(P.Layer(1));
  // An overlapping text layer after the first one in the page's order.
  auto* Over = TPlxLayerText::Create(P.Page());
  Over->Text()->SetText(QStringLiteral("Поверх"));
  Over->SetLocation(TFloatRect(100, 70, 500, 150));
  const QString OverText = Over->Text()->Text();
  // The active text layer's text and fill, which a drop on another layer leaves alone.
  auto ActiveText = [&] {
    // Returns a pair of values and not a pointer, so a later comparison sees whether the layer's
    // content changed. Without an active text layer it gives an empty text and 0.
    auto* T = dynamic_cast<TPlxLayerText*>(P.F->ActiveLayer());
    return T ? std::pair(T->Text()->Text(), T->Fill()->Solid()) : std::pair(QString(), 0u);
  };
  std::pair<QString, uint32_t> ActiveBefore;

  // Here too the rows share one page and run in order. Layers is the running count: a row that
  // should add a layer raises it in its check, and a row that should add none compares it
  // unchanged.
  struct Row {
    const char* What;
    std::function<void()> Act;
    std::function<void()> Check;
  };
  int Layers = P.Count();
  const Row Rows[] = {
      {"click on a text layer applies",
       [&] {
         P.Select(T0);
         P.B()->SetSelectedImage(A);
         P.F->BrowserTextStylesClick();
       },
       [&] {
         EXPECT_EQ(T0->Fill()->Solid(), 0xFF00FF00u);
         EXPECT_EQ(T0->Text()->Style(), TFontStyles(fsBold));
         // The layer keeps its own text, line ends and all.
         EXPECT_EQ(T0->Text()->Text(), QStringLiteral("Первая строка"));
         EXPECT_EQ(P.F->TextStyleCurIndex(), A);
         EXPECT_TRUE(P.W<QPushButton>("ButtonFontStyle1")->isChecked());
       }},
      {"a thumbnail without a style does nothing",
       [&] {
         P.B()->SetSelectedImage(C);
         P.F->BrowserTextStylesClick();
       },
       [&] { EXPECT_EQ(T0->Fill()->Solid(), 0xFF00FF00u); }},
      {"double click on an active text layer only applies",
       [&] {
         P.B()->SetSelectedImage(Bi);
         // Imitates a double click, whose first click already applies the style. The double-click
         // handler must then find an active text layer and refrain from adding another.
         P.F->BrowserTextStylesClick();
         P.F->BrowserTextStylesDblClick();
       },
       [&] {
         EXPECT_EQ(P.Count(), Layers);
         EXPECT_EQ(T0->Text()->Style(), TFontStyles(fsItalic));
         EXPECT_EQ(P.F->TextStyleCurIndex(), Bi);
       }},
      {"double click with no text layer active adds a styled one",
       [&] {
         P.Select(P.Layer(2));
         P.B()->SetSelectedImage(A);
         P.F->BrowserTextStylesDblClick();
       },
       [&] {
         ASSERT_EQ(P.Count(), ++Layers);
         auto* N = dynamic_cast<TPlxLayerText*>(P.Last());
         ASSERT_TRUE(N);
         EXPECT_EQ(N->Fill()->Solid(), 0xFF00FF00u);
         EXPECT_EQ(P.F->ActiveLayer(), N);
       }},
      {"a drop on overlapping layers styles the first in the page's order",
       [&] {
         // Taken just before the drop. The text layer added by the previous row is still active,
         // so a drop that styled the active layer instead of the one under the pointer would show
         // here.
         ActiveBefore = ActiveText();
         P.Drag(Bi, P.CanvasPoint(300, 110));
       },
       [&] {
         EXPECT_EQ(P.Count(), Layers);
         EXPECT_EQ(T0->Fill()->Solid(), 0xFFFF0000u);
         EXPECT_NE(Over->Fill()->Solid(), 0xFFFF0000u);
         EXPECT_EQ(Over->Text()->Text(), OverText);
         EXPECT_EQ(T0->Text()->Text(), QStringLiteral("Первая строка"));
         // The active layer, which the text page shows, is left as it was.
         EXPECT_EQ(ActiveText(), ActiveBefore);
         // The click after the drag's release is ignored once.
         P.F->BrowserTextStylesClick();
         EXPECT_EQ(P.F->BrowserTextStylesTag, 0);
       }},
      {"a drop on the second layer's edge styles it",
       [&] {
         // The canvas pixel on the layer's right and bottom edge (a rounded point may fall past it).
         const TFloatPoint S = P.View()->ViewScale();
         P.Drag(A, QPoint(int(std::floor(880 * S.X)), int(std::floor(470 * S.Y))));
       },
       [&] { EXPECT_EQ(T1->Fill()->Solid(), 0xFF00FF00u); }},
      {"a drop on free space adds a layer at the point",
       [&] { P.Drag(C, P.CanvasPoint(150, 200)); },
       [&] {
         ASSERT_EQ(P.Count(), ++Layers);
         auto* N = dynamic_cast<TPlxLayerText*>(P.Last());
         ASSERT_TRUE(N);
         EXPECT_EQ(N->Text()->Text().trimmed(), QStringLiteral("Текст надписи"));
         EXPECT_EQ(N->Text()->HAlign(), tah_Center);
         // 55 pixels left of and 20 above the release, in document units.
         const TFloatPoint S = P.View()->ViewScale();
         // The expected corner comes from the rounded pixel, which is all the handler gets to see.
         // At a scale of 0.5 the point would be 75, 100, giving a left of (75 - 55) / 0.5 = 40 and
         // a top of (100 - 20) / 0.5 = 160.
         const QPoint At = P.CanvasPoint(150, 200);
         EXPECT_NEAR(N->Location().Left, (At.x() - 55) / S.X, 0.01);
         EXPECT_NEAR(N->Location().Top, (At.y() - 20) / S.Y, 0.01);
         // The browser's click after the release is ignored once.
         EXPECT_EQ(P.F->BrowserTextStylesTag, 1);
         P.F->BrowserTextStylesClick();
         EXPECT_EQ(P.F->BrowserTextStylesTag, 0);
       }},
      {"a drop on free space with a style gives the new layer that style",
       [&] { P.Drag(Bi, P.CanvasPoint(700, 520)); },
       [&] {
         ASSERT_EQ(P.Count(), ++Layers);
         auto* N = dynamic_cast<TPlxLayerText*>(P.Last());
         ASSERT_TRUE(N);
         EXPECT_EQ(N->Fill()->Solid(), 0xFFFF0000u);
         EXPECT_EQ(N->Text()->Style(), TFontStyles(fsItalic));
         EXPECT_EQ(P.F->TextStyleCurIndex(), Bi);
       }},
      {"a drop whose point lies left of the page adds nothing",
       [&] { P.Drag(A, QPoint(10, 10)); },
       [&] {
         // The new layer's left edge would be 10 - 55 = -45 pixels, outside the page, so the drop
         // is refused. Nothing was dropped, and so no following click is marked to be ignored.
         EXPECT_EQ(P.Count(), Layers);
         EXPECT_EQ(P.F->BrowserTextStylesTag, 0);
       }},
      {"a move of 3 pixels starts no drag",
       [&] {
         const QPoint D = P.ItemPoint(A);
         P.F->BrowserTextStylesMouseDown(mbLeft, TShiftState(), D.x(), D.y());
         // The distance is judged per axis. A move of 3 by 3 is about 4.2 pixels in a straight
         // line and still starts nothing, while 4 pixels along one axis do, as the check shows.
         // The button stays down between the two, so the check continues the same press.
         P.F->BrowserTextStylesMouseMove(TShiftState(ssLeft), D.x() + 3, D.y() - 3);
       },
       [&] {
         EXPECT_FALSE(P.F->FDragStart);
         P.F->BrowserTextStylesMouseMove(TShiftState(ssLeft), P.ItemPoint(A).x() + 4, P.ItemPoint(A).y());
         EXPECT_TRUE(P.F->FDragStart);
         // The release must clear both drag flags; if one stayed set, the next plain move over the
         // browser could be taken for a drag.
         P.F->BrowserTextStylesMouseUp(mbLeft, TShiftState(), 0, 0);
         EXPECT_FALSE(P.F->FDragStart);
         EXPECT_FALSE(P.F->FNewPos);
       }},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.What);
    R.Act();
    R.Check();
  }
  // A stored index outside the browser selects nothing and applies nothing.
  P.Select(T1);
  const TColor32 Kept = T1->Fill()->Solid();
  // The browser holds three thumbnails, so 99 is out of range, and -1 means no selection. The
  // click has to cope with both and leave the layer's fill as it was.
  P.F->SetTextStyleCurIndex(99);
  P.B()->SetSelectedImage(-1);
  P.F->BrowserTextStylesClick();
  EXPECT_EQ(T1->Fill()->Solid(), Kept);
}

TEST(FrameEditTitleStyles, TheStyleSheetShowsOnTheTextPage) {
  TWatchdog Dog(120);
  TStyledFrame P(QStringLiteral("styles-sheet"));
  auto* Sheets = P.F->PageControlText;
  ASSERT_TRUE(Sheets);
  EXPECT_EQ(Sheets->currentWidget(), P.B());
  QTest::mouseClick(P.W("LabelTextOption"), Qt::LeftButton);
  EXPECT_EQ(Sheets->currentIndex(), 1);
  QTest::mouseClick(P.W("LabelTextStyle"), Qt::LeftButton);
  EXPECT_EQ(Sheets->currentIndex(), 0);
  // The test pictures are made in exactly this size.
  EXPECT_EQ(P.B()->ThumbWidth(), 109);
  EXPECT_EQ(P.B()->ThumbHeight(), 40);
}

TEST(FrameEditTitleEyedroppers, ACanvasPixelColoursEachTarget) {
  TWatchdog Dog(120);
  TTextPageFrame P(QStringLiteral("pipettes"));
  // The page's background colour, where no layer lies (document point 20, 20).
  const QPoint At = P.CanvasPoint(20, 20);
  const TColor Bg = WinColor(0xFF1B2A4A);
  auto* Text = P.Layer(0);
  auto* Shape = P.Layer(3);
  auto* Picture = P.Layer(2);
  // One row per eyedropper. A null Active means the page background, picked with no layer
  // selected, and a null Box means the target has no switch to check. LayerColour is a function
  // because the colour must be read after the pick, not when the table is built.
  struct Row {
    const char* Button;
    TPlxLayer* Active;
    const char* Swatch;
    const char* Box;  // checked afterwards
    std::function<TColor32()> LayerColour;
  };
  const Row Rows[] = {
      {"ButtonPipetteTextSolid", Text, "ShapeTextSolid", nullptr,
       [&] { return dynamic_cast<TPlxLayerText*>(Text)->Fill()->Solid(); }},
      {"ButtonPipetteTextShadow", Text, "ShapeTextShadow", "CheckBoxTextShadow",
       [&] { return FirstEffect<TPlxEffectShadow>(Text)->Color(); }},
      {"ButtonPipetteTextConture", Text, "ShapeTextConture", "CheckBoxTextConture",
       [&] { return dynamic_cast<TPlxLayerText*>(Text)->Stroke()->Solid(); }},
      {"ButtonPipetteShapeSolid", Shape, "ShapeShapeSolid", nullptr,
       [&] { return dynamic_cast<TPlxLayerShape*>(Shape)->Fill()->Solid(); }},
      {"ButtonPipetteShapeShadow", Shape, "ShapeShapeShadow", "CheckBoxShapeShadow",
       [&] { return FirstEffect<TPlxEffectShadow>(Shape)->Color(); }},
      {"ButtonPipetteShapeConture", Shape, "ShapeShapeConture", "CheckBoxShapeConture",
       [&] { return dynamic_cast<TPlxLayerShape*>(Shape)->Stroke()->Solid(); }},
      {"ButtonPipetteImageSolid", Picture, "ShapeImageConture", "CheckBoxImageConture",
       [&] { return FirstEffect<TPlxEffectConture>(Picture)->Color(); }},
      {"ButtonPipetteBgSolid", nullptr, "ShapeBgSolid", "ButtonBgSolid", [&] { return P.Page()->Fill()->Solid(); }},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Button);
    if (R.Active) {
      P.Select(R.Active);
    } else {
      P.View()->UnSelectLayer(false);
    }
    auto* B = P.W<QPushButton>(R.Button);
    // QAbstractButton::click() does nothing on a disabled button, so the button is enabled first,
    // whatever state the page left it in.
    B->setEnabled(true);
    B->click();
    ASSERT_TRUE(P.F->PipetteDown());
    EXPECT_TRUE(P.F->ProjectViewMenu->HasToolCursor());
    EXPECT_EQ(P.F->ProjectViewMenu->cursor().shape(), PipetteCursor().shape());
    // Entering the canvas keeps the eyedropper's own cursor, no other laid over the program.
    P.F->ProjectViewMenuMouseEnter();
    EXPECT_EQ(P.F->ProjectViewMenu->cursor().shape(), PipetteCursor().shape());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The pick takes a canvas pixel, reads its colour and raises the button again, so each
    // eyedropper serves for a single click.
    P.F->PipetteCanvasClick(At);
    EXPECT_FALSE(P.F->PipetteDown());
    EXPECT_EQ(P.F->SwatchColor(R.Swatch), Bg);
    if (R.Box) {
      // Picking a colour also switches the shadow, outline or solid background on, as otherwise
      // the chosen colour would not be visible.
      EXPECT_TRUE(P.W<QAbstractButton>(R.Box)->isChecked());
    }
    // Only red, green and blue are compared. The swatch colour carries no opacity of its own, so
    // the alpha byte of the layer's colour is masked out.
    EXPECT_EQ(R.LayerColour() & 0xFFFFFF, Color32(Bg) & 0xFFFFFF);
  }
  // One down at a time; all may be up.
  auto* B1 = P.W<QPushButton>("ButtonPipetteTextSolid");
  auto* B2 = P.W<QPushButton>("ButtonPipetteShapeSolid");
  B1->setEnabled(true);
  B2->setEnabled(true);
  B1->click();
  B2->click();
  EXPECT_FALSE(B1->isChecked());
  EXPECT_TRUE(B2->isChecked());
  // A second click on the same button raises it again. A plain exclusive button group would keep
  // one button down at all times, which would leave no way to put the eyedropper away.
  B2->click();
  EXPECT_FALSE(P.F->PipetteDown());
  // A click elsewhere releases them all.
  B1->click();
  P.F->ReleasePipettes();
  EXPECT_FALSE(P.F->PipetteDown());
}

// The browser's own pointer events: a press, a drag past 3 pixels and the release over a text
// layer style it (the click the release brings is ignored); a double click with no text layer
// active adds one styled layer and no second one for the click of the release.
TEST(FrameEditTitleStyles, ThroughTheBrowsersOwnEvents) {
  TWatchdog Dog(120);
  TStyledFrame P(QStringLiteral("styles-events"));
  const int A = P.Item("a"), Bi = P.Item("b");
  ASSERT_GE(A, 0);
  ASSERT_GE(Bi, 0);
  auto* T1 = dynamic_cast<TPlxLayerText*>(P.Layer(1));
  // A shape is made active so that the drop cannot reach a text layer through the selection, and
  // so that the double click further down finds no active text layer.
  P.Select(P.Layer(3));
  QWidget* Port = P.B()->viewport();
  const QPoint Grab = P.ItemPoint(A);
  QTest::mousePress(Port, Qt::LeftButton, Qt::NoModifier, Grab);
  EXPECT_EQ(P.B()->SelectedImage(), A);
  // 8 pixels lie past the 3 that are still taken for a click, so this move alone must start the
  // drag.
  ASSERT_TRUE(MovePointerTo(Port, Grab + QPoint(8, 0)));
  EXPECT_TRUE(P.F->FDragStart);
  const QPoint Drop = Port->mapFromGlobal(P.F->ProjectViewMenu->mapToGlobal(P.CanvasPoint(480, 420)));
  ASSERT_TRUE(MovePointerTo(Port, Drop));
  QTest::mouseRelease(Port, Qt::LeftButton, Qt::NoModifier, Drop);
  EXPECT_EQ(T1->Fill()->Solid(), 0xFF00FF00u);
  EXPECT_FALSE(P.F->FDragStart);
  // The release already brought its own click, and that click used up the mark. When the handlers
  // are called by hand, as in the drop test, the mark stays at 1 until the click handler is
  // called.
  EXPECT_EQ(P.F->BrowserTextStylesTag, 0);
  // The shape stays active: the drop styled the layer under it without selecting it.
  EXPECT_EQ(P.F->ActiveLayer(), P.Layer(3));

  const int Layers = P.Count();
  // A double click's first press and release, then its second press.
  QTest::mouseClick(Port, Qt::LeftButton, Qt::NoModifier, P.ItemPoint(Bi));
  // A single click only applies a style to an active text layer. With the shape active it must add
  // nothing, so the one layer gained below is the double click's.
  EXPECT_EQ(P.Count(), Layers);
  QTest::mouseDClick(Port, Qt::LeftButton, Qt::NoModifier, P.ItemPoint(Bi));
  ASSERT_EQ(P.Count(), Layers + 1);
  auto* N = dynamic_cast<TPlxLayerText*>(P.Last());
  ASSERT_TRUE(N);
  EXPECT_EQ(N->Fill()->Solid(), 0xFFFF0000u);
  EXPECT_EQ(P.F->TextStyleCurIndex(), Bi);

  // A wheel turn over a thumbnail brings the hand, as a move there would.
  Port->setCursor(Qt::ArrowCursor);
  const QPointF Over(P.ItemPoint(A));
  QWheelEvent Wheel(Over, Port->mapToGlobal(Over), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(Port, &Wheel);
  QApplication::processEvents();
  // Makes sure the same thumbnail is still under the pointer after the turn. Had the list scrolled
  // it away, the cursor check would say nothing about it.
  ASSERT_EQ(P.B()->ImageAtPos(int(Over.x()), int(Over.y())), A);
  EXPECT_EQ(Port->cursor().shape(), Qt::PointingHandCursor);
}
