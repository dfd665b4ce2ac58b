// Text layers in the real window: the titles page's text categories and styles (a catalogue written at
// test time into a program folder of its own), styled text layers added by double click and by drags
// onto the canvas and the timeline, and the text layer's property page with its style tab.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <QTimer>

#include "Dialogs/DlgAfterAddTextLayer/DlgAfterAddTextLayer.h"
#include "program/window/Main.h"
#include "engine/overlay/OverlayCanvas.h"
#include "engine/content/ActionsCheckNew.h"
#include "engine/overlay/TextStyles.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/PosBar.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/IniFile.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFormat.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxStroke.h"
#include "plx/PlxView.h"
#include "support/MainWindowSupport.h"
#include "support/ModalSupport.h"
#include "support/HttpTestServer.h"
#include "support/PointerSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/TrackingSupport.h"
#include "program/MainPictureFiles.h"
#include "support/Watchdog.h"

namespace {

QString TextProject() {
  static const QString File = [] {
    TProjectShape S = TProjectShape::ClipsOnly(4);
    return GenerateProjectFile(TestRootDir() + QStringLiteral("maintextlayers-project/"), S, QStringLiteral("text.prjnsp"));
  }();
  return File;
}

struct TTextTrack {
  QString Text, Font;
  int64_t Begin, End;
  friend bool operator==(const TTextTrack&, const TTextTrack&) = default;
};

void PrintTo(const TTextTrack& T, std::ostream* Os) {
  *Os << T.Text.toStdString() << " in " << T.Font.toStdString() << " " << T.Begin << ".." << T.End;
}

class MainTextLayers : public ::testing::Test {
protected:
  void SetUp() override {
    ProgramClosing = false;
    SavedAppPath = AppPath;
    Root = MakeTestDir(QStringLiteral("maintextlayers"));
    const QString styles = Root + QStringLiteral("Data/LabelStyles/");
    const QString ctg = Root + QStringLiteral("Data/TitleImageCtg/");
    // Three styles: a serif one, a mono one with an outline, a bold one; a preview without a style.
    WriteStyle(styles + QStringLiteral("a_serif.tdat"), QStringLiteral("DejaVu Serif"), false, false);
    WriteStyle(styles + QStringLiteral("b_mono.tdat"), QStringLiteral("DejaVu Sans Mono"), false, true);
    WriteStyle(styles + QStringLiteral("c_bold.tdat"), QStringLiteral("DejaVu Sans"), true, false);
    for (const char* n : {"a_serif", "b_mono", "c_bold", "d_lonely"})
      SavePng(styles + QString::fromLatin1(n) + QStringLiteral(".png"), Filled(218, 80, 0xFF336699u));
    ASSERT_TRUE(QDir().mkpath(ctg));
    WriteIniFile(ctg + QStringLiteral("TextCtgNames.dat"),
                 {TIniSection{QStringLiteral("russian"),
                              {{QStringLiteral("all_text"), QStringLiteral("Все")},
                               {QStringLiteral("plain"), QStringLiteral("Простые")},
                               {QStringLiteral("bold"), QString()}}}});
    QFile list(ctg + QStringLiteral("TextPresetsCtg.dat"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("1 a_serif.png\n1 B_MONO.png\n2 c_bold.png\n2 b_mono.png\n1 ../x.png\n");
    list.close();
    for (int i = 0; i < 3; ++i)
      for (int k = 1; k <= 3; ++k)
        SavePng(ctg + QStringLiteral("Ctg%1_%2.png").arg(i, 2, 10, QLatin1Char('0')).arg(k), Filled(42, 42, 0xFFFF0000u));
    W = ShownMainWindow();
    // The text window after an addition has tests of its own.
    W->ShowDlgAfterAddTextLayer = false;
  }
  void TearDown() override {
    TMainForm::TextLayerCreateProbe = nullptr;
    W.reset();
    AppPath = SavedAppPath;
    ProgramClosing = false;
  }
  static void WriteStyle(const QString& File, const QString& Font, bool Bold, bool Stroke) {
    QDir().mkpath(QFileInfo(File).path());
    TIniSections s{{QStringLiteral("Main"),
                    {{QStringLiteral("Text"), QStringLiteral("Текст")},
                     {QStringLiteral("FontName"), Font},
                     {QStringLiteral("Color"), QStringLiteral("4294901760")},
                     {QStringLiteral("fsBold"), Bold ? QStringLiteral("1") : QStringLiteral("0")},
                     {QStringLiteral("TextHeight"), QStringLiteral("60")},
                     {QStringLiteral("LctnWidth"), QStringLiteral("300")},
                     {QStringLiteral("LctnHeight"), QStringLiteral("80")}}}};
    if (Stroke) s.push_back({QStringLiteral("Stroke"), {{QStringLiteral("Color"), QStringLiteral("4278190080")}}});
    WriteIniFile(File, s);
  }
  void Load(bool WithProject) {
    if (WithProject) {
      OpenSharedProject(*W, TextProject());
      W->HistoryManager->Clear();
      W->UndoRedoTestEnable();
    }
    AppPath = Root;
    W->LoadTitlesCatalogue();
    W->SetActivePageIndex(1);
    W->PageControlChange();
    ASSERT_TRUE(W->BrowserAddText->isVisible());
    // The open's preview seeks are over: landing later, one would move the cursor set here.
    ASSERT_TRUE(WaitPreviewSettled(*W));
    W->TimeLineEx->SetTimePosition(2000);
  }
  QStringList Items(TImageEnMView* B) const {
    QStringList r;
    for (int i = 0; i < B->ImageCount(); ++i) r << B->ImageBottomText(i);
    return r;
  }
  void Choose(int Row) {
    W->ListBoxSimpleTextCtg->setCurrentRow(Row);
    W->ListBoxSimpleTextCtgClick();
  }
  QPoint Centre(int Index) const {
    return QPoint(W->BrowserAddText->ImageX(Index) + 54, W->BrowserAddText->ImageY(Index) + 20);
  }
  std::vector<TTextTrack> Tracks() const {
    std::vector<TTextTrack> r;
    TlayersList& list = W->TimeLineEx->LayerLayers();
    for (int32_t i = 0; i < list.Count(); ++i) {
      TLayerTrack* t = list.GetLayer(i);
      auto* l = dynamic_cast<TPlxLayerText*>(t->GetPlxLayerFromIndex(0));
      if (l) r.push_back({l->Text()->Text(), l->Text()->Font(), t->CutBegin, t->CutEnd});
    }
    return r;
  }
  // A styled layer added by a double click, active, with its property page open.
  void OpenPageOnNewLayer() {
    W->BrowserAddText->SetSelectedImage(0);
    W->BrowserAddTextDblClick();
    W->PlxView()->SelectLayer(Layer(0), false);
    W->PopupMenuPLXLayerEditClick();
    ASSERT_TRUE(W->PanelTextOptions->isVisible());
  }
  TPlxLayerText* Layer(int Index) const {
    return dynamic_cast<TPlxLayerText*>(W->TimeLineEx->LayerLayers().GetLayer(Index)->GetPlxLayerFromIndex(0));
  }

  QString SavedAppPath, Root;
  std::unique_ptr<TMainForm> W;
};

}  // namespace

// The categories come from the names file in order, under their names (a key without one under its
// key), three icons each; choosing one fills the browser with its styles in the master list's order,
// "all_text" every style; a preview without a style file is no style; the style page's list is a copy.
TEST_F(MainTextLayers, CategoriesFilterTheStyles) {
  TWatchdog Dog;
  Load(false);
  ASSERT_EQ(W->ListBoxSimpleTextCtg->count(), 3);
  EXPECT_EQ(W->GetTitlesCategoryName(QStringLiteral("plain")), QStringLiteral("Простые"));
  EXPECT_EQ(W->GetTitlesCategoryName(QStringLiteral("bold")), QStringLiteral("bold"));
  EXPECT_EQ(W->Bitmap32ListCtgTitles.size(), 9u);
  for (const QImage& icon : W->Bitmap32ListCtgTitles) EXPECT_LE(icon.width(), 21);
  EXPECT_EQ(W->ListBoxCtgTextStyle->count(), 3);
  const QStringList all{QStringLiteral("a_serif"), QStringLiteral("b_mono"), QStringLiteral("c_bold")};
  EXPECT_EQ(Items(W->BrowserTextPresets), all);
  Choose(0);
  EXPECT_EQ(Items(W->BrowserAddText), all);
  Choose(1);
  EXPECT_EQ(Items(W->BrowserAddText), (QStringList{QStringLiteral("a_serif"), QStringLiteral("b_mono")}));
  // The chosen style stays chosen by name in the next category.
  W->BrowserAddText->SetSelectedImage(1);
  Choose(2);
  EXPECT_EQ(Items(W->BrowserAddText), (QStringList{QStringLiteral("b_mono"), QStringLiteral("c_bold")}));
  EXPECT_EQ(W->BrowserAddText->SelectedImage(), 0);
  EXPECT_EQ(W->BrowserAddText->ImageBottomText(0), QStringLiteral("b_mono"));
}

// With no clip on the storyboard a double click and both drops say so once each and add nothing.
TEST_F(MainTextLayers, EmptyStoryboardAddsNothing) {
  TWatchdog Dog;
  Load(false);
  ASSERT_EQ(W->Editor->ProjectDuration(), 0);
  W->BrowserAddText->SetSelectedImage(0);
  W->FDragTextStyleIndex = 0;
  const int before = W->HistoryManager->Count();
  EXPECT_EQ(ModalWindowsDuring([&] { W->BrowserAddTextDblClick(); }), 1);
  EXPECT_EQ(ModalWindowsDuring([&] { W->TextCanvasDrop(QRect(10, 10, 109, 40)); }), 1);
  EXPECT_EQ(ModalWindowsDuring([&] { W->TextTimelineDrop(200); }), 1);
  EXPECT_TRUE(Tracks().empty());
  EXPECT_EQ(W->HistoryManager->Count(), before);
  EXPECT_FALSE(W->HistoryManager->Locked());
}

// A user's double click adds the default caption in the style's look, centred, with a 7000 ms track at
// the cursor: one undo step, undone and redone exactly.
TEST_F(MainTextLayers, DoubleClickAddsAStyledLayer) {
  TWatchdog Dog;
  Load(true);
  Choose(0);
  ASSERT_TRUE(MovePointerTo(W->BrowserAddText->viewport(), Centre(1)));
  QTest::mouseClick(W->BrowserAddText->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(1));
  QTest::mouseDClick(W->BrowserAddText->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(1));
  const TTextTrack added{TxtMediaCaptionText, QStringLiteral("DejaVu Sans Mono"), 2000, 9000};
  ASSERT_EQ(Tracks(), std::vector<TTextTrack>{added});
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_FALSE(W->HistoryManager->Locked());
  EXPECT_TRUE(Layer(0)->Stroke()->Enable()) << "the style's outline";
  EXPECT_EQ(Layer(0)->Fill()->Solid(), 0xFFFF0000u);
  const TFloatRect r = Layer(0)->Location();
  const TFloatPoint page = W->PlxView()->Format()->Size();
  // Centred on the frame (the default box fitted to its text).
  EXPECT_NEAR((r.Left + r.Right) / 2, page.X / 2, page.X * 0.03);
  EXPECT_NEAR((r.Top + r.Bottom) / 2, page.Y / 2, page.Y * 0.03);
  EXPECT_EQ(W->Editor->TextStyleCurIndex, 1);
  W->HistoryManager->Undo();
  EXPECT_TRUE(Tracks().empty());
  W->HistoryManager->Redo();
  EXPECT_EQ(Tracks(), std::vector<TTextTrack>{added});
}

// The layer's creation failing: one message, every bracket closed (the preview timer runs, the history
// is unlocked and undo works), no layer and no step left.
TEST_F(MainTextLayers, FailingCreationLeavesNothingOpen) {
  TWatchdog Dog;
  Load(true);
  W->BrowserAddText->SetSelectedImage(0);
  W->BrowserAddTextDblClick();
  ASSERT_EQ(Tracks().size(), 1u);
  const int steps = W->HistoryManager->Count();
  const int layers = W->PlxView()->Pages()->Count() > 0
                         ? dynamic_cast<TPlxPage*>(W->PlxView()->Pages()->Item(0))->Layers()->Count()
                         : -1;
  TMainForm::TextLayerCreateProbe = [] { throw Exception(QStringLiteral("probe")); };
  for (const std::function<void()>& add :
       std::vector<std::function<void()>>{[&] { W->BrowserAddTextDblClick(); }, [&] { W->TextTimelineDrop(300); }}) {
    EXPECT_EQ(ModalWindowsDuring(add), 1);
    EXPECT_TRUE(W->TimerView->Enabled());
    EXPECT_FALSE(W->HistoryManager->Locked());
    EXPECT_EQ(Tracks().size(), 1u);
    EXPECT_EQ(W->HistoryManager->Count(), steps);
    EXPECT_EQ(dynamic_cast<TPlxPage*>(W->PlxView()->Pages()->Item(0))->Layers()->Count(), layers);
  }
  // A canvas drop that raises passes the failure on to the handler's report with every bracket closed.
  W->FDragTextStyleIndex = 0;
  EXPECT_THROW(W->TextCanvasDrop(QRect(20, 20, 109, 40)), Exception);
  EXPECT_EQ(W->HistoryManager->Count(), steps);
  EXPECT_TRUE(W->TimerView->Enabled());
  EXPECT_FALSE(W->HistoryManager->Locked());
  EXPECT_EQ(Tracks().size(), 1u);
  TMainForm::TextLayerCreateProbe = nullptr;
  W->HistoryManager->Undo();
  EXPECT_TRUE(Tracks().empty());
}

// Drags with real mouse events: 3 pixels start nothing, 4 start a drag; on the canvas the layer's corner
// lies at the drop box's and its height is the box's; on the timeline it starts at the time under the
// drop point, clamped to the project. Each is one undo step.
TEST_F(MainTextLayers, DragsOntoTheCanvasAndTheTimeline) {
  TWatchdog Dog;
  Load(true);
  Choose(0);
  QWidget* view = W->BrowserAddText->viewport();
  const QPoint from = Centre(2);
  const auto dragTo = [&](const QPoint& Global) {
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    ASSERT_TRUE(MovePointerTo(view, from + QPoint(3, 0)));
    EXPECT_FALSE(W->DragFromBrowser) << "3 pixels are no drag";
    ASSERT_TRUE(MovePointerTo(view, from + QPoint(4, 0)));
    EXPECT_TRUE(W->DragFromBrowser) << "4 pixels are";
    const QPoint local = view->mapFromGlobal(Global);
    QTest::mouseMove(view, local);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, local);
    EXPECT_FALSE(W->DragFromBrowser);
  };
  QWidget* canvas = W->PlxProjectView;
  const QPoint canvasTarget = canvas->mapToGlobal(QPoint(canvas->width() / 4, canvas->height() / 4));
  dragTo(canvasTarget);
  ASSERT_EQ(Tracks().size(), 1u);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_EQ(Tracks()[0].Font, QStringLiteral("DejaVu Sans"));
  EXPECT_TRUE(Layer(0)->Text()->Style().testFlag(fsBold));
  const TFloatPoint scale = W->PlxView()->ViewScale();
  const TFloatRect r = Layer(0)->Position();
  EXPECT_NEAR(r.Height(), 40 / scale.Y, 0.5);
  EXPECT_LT(r.Left, canvas->width() / 4 / scale.X);
  TTimeLineEx& TL = *W->TimeLineEx;
  const TTimeLineLayer& lane = *TL.TimeLineBlock->LayerLayers;
  const QPoint laneTarget = TL.mapToGlobal(QPoint(TL.width() - 5, lane.Top + lane.Height() / 2));
  dragTo(laneTarget);
  ASSERT_EQ(Tracks().size(), 2u);
  EXPECT_EQ(W->HistoryManager->Count(), 2);
  const int64_t end = W->Editor->ProjectDuration();
  const int64_t t = std::clamp<int64_t>(TL.GetTimeForPosition(TL.width() - 5 - (from.x() - W->BrowserAddText->ImageX(2))), 0, end);
  EXPECT_EQ(Tracks()[1].Begin, t);
  W->HistoryManager->Undo();
  W->HistoryManager->Undo();
  EXPECT_TRUE(Tracks().empty());
}

// With the window's setting on, a double click on a text style opens the text and animation window
// over the new layer; what the user types and the entrance chosen land in the layer, its track and
// the saved layers, all in the addition's one undo step. Closed at once by Escape, the last edit
// still lands.
TEST_F(MainTextLayers, TextWindowAfterAStyledLayer) {
  TWatchdog Dog;
  Load(true);
  Choose(0);
  W->ShowDlgAfterAddTextLayer = true;
  for (const bool Escape : {false, true}) {
    SCOPED_TRACE(Escape ? "Escape" : "button");
    W->HistoryManager->Clear();
    W->BrowserAddText->SetSelectedImage(1);
    QString Offered;
    WithModal<TFormAfterAddTextLayer, bool>(
        [&] {
          W->BrowserAddTextDblClick();
          return true;
        },
        [&](TFormAfterAddTextLayer* D) {
          Offered = D->MemoText->toPlainText();
          D->ComboBoxTextAnimationIn->setCurrentIndex(1);
          emit D->ComboBoxTextAnimationIn->activated(1);
          D->MemoText->setFocus();
          D->MemoText->selectAll();
          D->MemoText->insertPlainText(QStringLiteral("Мой текст"));
          if (Escape)
            QTest::keyClick(D, Qt::Key_Escape);
          else
            D->ButtonApply->click();
        });
    EXPECT_EQ(Offered, TxtMediaCaptionText);
    EXPECT_TRUE(W->ShowDlgAfterAddTextLayer);
    TLayerTrack* Track = W->TimeLineEx->LayerLayers().GetLayer(0);
    ASSERT_NE(Track, nullptr);
    EXPECT_EQ(Layer(0)->Text()->Text(), QStringLiteral("Мой текст"));
    EXPECT_EQ(Track->Title, QStringLiteral("Мой текст"));
    EXPECT_EQ(Track->GetPlxRecFromIndex(0)->AnimationIn, uint32_t(1) << atArrival);
    EXPECT_TRUE(UnescapeLayersTemplate(W->Editor->LayersData()).contains(QStringLiteral("Мой текст")));
    EXPECT_EQ(W->HistoryManager->Count(), 1);
    EXPECT_FALSE(W->HistoryManager->Locked());
    W->HistoryManager->Undo();
    EXPECT_TRUE(Tracks().empty());
    W->HistoryManager->Redo();
    ASSERT_EQ(Tracks().size(), 1u);
    EXPECT_EQ(Layer(0)->Text()->Text(), QStringLiteral("Мой текст"));
    EXPECT_EQ(W->TimeLineEx->LayerLayers().GetLayer(0)->GetPlxRecFromIndex(0)->AnimationIn, uint32_t(1) << atArrival);
    W->HistoryManager->Undo();
  }
}

// The property page opens for the active text layer filled from it; applying it unchanged changes
// nothing; each edit is one undo step: typing, bold, the shadow box, a drag of the opacity bar (the
// layer and its track's record), a point size.
TEST_F(MainTextLayers, PropertyPageEditsOneStepEach) {
  TWatchdog Dog;
  Load(true);
  W->BrowserAddText->SetSelectedImage(0);
  W->BrowserAddTextDblClick();
  ASSERT_EQ(Tracks().size(), 1u);
  // The canvas menu's "Редактировать" opens the page for the active text layer.
  W->PlxView()->SelectLayer(Layer(0), false);
  EXPECT_TRUE(W->CommandWindowAvailable(QStringLiteral("PopupMenuPLXLayerEdit")));
  W->PopupMenuPLXLayerEditClick();
  ASSERT_TRUE(W->PanelTextOptions->isVisible());
  EXPECT_EQ(W->MemoText->toPlainText(), TxtMediaCaptionText);
  EXPECT_EQ(W->ComboBoxFonts->currentText(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(W->TrackBarTextAlpha->Position(), 0);
  EXPECT_EQ(W->LabelTextAlpha->text(), QStringLiteral("0 %"));
  const QString before = W->SaveTemplate();
  W->HistoryManager->Clear();
  W->ApplyTextPanelToLayer(true, false);
  EXPECT_EQ(W->SaveTemplate(), before) << "a fill applied back changes nothing";
  EXPECT_EQ(W->HistoryManager->Count(), 0);

  // Typing: one step a keystroke, the text and the track's title follow.
  W->MemoText->setFocus();
  W->MemoText->moveCursor(QTextCursor::End);
  QTest::keyClicks(W->MemoText, QStringLiteral("!?"));
  EXPECT_EQ(Layer(0)->Text()->Text(), TxtMediaCaptionText + QStringLiteral("!?"));
  EXPECT_EQ(W->TimeLineEx->LayerLayers().GetLayer(0)->Title, TxtMediaCaptionText + QStringLiteral("!?"));
  EXPECT_EQ(W->HistoryManager->Count(), 2);
  EXPECT_FALSE(W->HistoryManager->Locked());

  W->HistoryManager->Clear();
  QTest::mouseClick(W->ButtonFontStyle1, Qt::LeftButton);
  EXPECT_TRUE(Layer(0)->Text()->Style().testFlag(fsBold));
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  W->HistoryManager->Undo();
  EXPECT_FALSE(Layer(0)->Text()->Style().testFlag(fsBold));

  W->PlxView()->SelectLayer(Layer(0), false);
  W->SettingsTextToPanel();
  W->HistoryManager->Clear();
  const bool shadow = TextLayerShadow(*Layer(0))->Enable();
  QTest::mouseClick(W->CheckBoxTextShadow, Qt::LeftButton, Qt::NoModifier, QPoint(5, W->CheckBoxTextShadow->height() / 2));
  EXPECT_NE(TextLayerShadow(*Layer(0))->Enable(), shadow);
  EXPECT_EQ(W->HistoryManager->Count(), 1);

  // The shadow's swatch: a colour chosen in the dialog is one step and ticks the shadow; a cancelled
  // dialog changes nothing.
  W->HistoryManager->Clear();
  const auto choose = [&](bool Accept) {
    WithModal<QColorDialog, int>(
        [&] {
          W->ShapeTextShadowMouseDown();
          return 0;
        },
        [&](QColorDialog* D) {
          D->setCurrentColor(QColor(0x11, 0x22, 0x33));
          if (Accept)
            D->accept();
          else
            D->reject();
        });
  };
  choose(false);
  EXPECT_EQ(W->HistoryManager->Count(), 0);
  choose(true);
  EXPECT_EQ(TextLayerShadow(*Layer(0))->Color(), 0xFF112233u);
  EXPECT_TRUE(W->CheckBoxTextShadow->isChecked());
  EXPECT_EQ(W->HistoryManager->Count(), 1);

  // A drag of the opacity bar from 0 to 40: one step, the layer and its record.
  W->HistoryManager->Clear();
  TPosbarEx& bar = *W->TrackBarTextAlpha;
  bar.OnChangePosBegin(&bar, TMovingState{}, 0);
  for (int p : {10, 25, 40}) {
    bar.SetPosition(p);
    bar.OnChangePosMoving(&bar, TMovingState{}, p);
  }
  bar.OnChangePosEnd(&bar, TMovingState{}, 40);
  EXPECT_FLOAT_EQ(Layer(0)->Transparent(), 0.4f);
  EXPECT_FLOAT_EQ(float(W->TimeLineEx->LayerLayers().GetLayer(0)->GetPlxRecFromIndex(0)->Transparent), 0.4f);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_FALSE(W->HistoryManager->Locked());
  EXPECT_EQ(W->LabelTextAlpha->text(), QStringLiteral("40 %"));

  // The size box: entering 72 writes the height; a typed 0 counts as 1, never an infinite size.
  W->PlxView()->SelectLayer(Layer(0), false);
  W->HistoryManager->Clear();
  QFocusEvent in(QEvent::FocusIn);
  QApplication::sendEvent(W->ComboBoxFontSize, &in);
  W->ComboBoxFontSize->setCurrentText(QStringLiteral("72"));
  const float big = Layer(0)->Text()->Height();
  W->ComboBoxFontSize->setCurrentText(QStringLiteral("0"));
  EXPECT_TRUE(std::isfinite(Layer(0)->Text()->Height()));
  EXPECT_LT(Layer(0)->Text()->Height(), big);
  EXPECT_GT(Layer(0)->Text()->Height(), 0);
  EXPECT_EQ(W->HistoryManager->Count(), 1) << "one visit of the box is one step";
  // Leaving the box shows the layer's size; a size changed on the canvas is then not overwritten.
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(W->ComboBoxFontSize, &out);
  EXPECT_EQ(W->FFontSizeTag, 0);
  const float small = Layer(0)->Text()->Height();
  W->ApplyTextPanelToLayer(true, false);
  EXPECT_FLOAT_EQ(Layer(0)->Text()->Height(), small);

  // A font this system lacks shows as the box's first font and stays the layer's when the page is
  // applied; a font chosen in the box replaces it.
  Layer(0)->Text()->SetFont(QStringLiteral("No Such Font Zz"));
  W->PlxView()->SelectLayer(Layer(0), false);
  W->SettingsTextToPanel();
  EXPECT_EQ(W->ComboBoxFonts->currentIndex(), 0);
  W->ApplyTextPanelToLayer(true, false);
  EXPECT_EQ(Layer(0)->Text()->Font(), QStringLiteral("No Such Font Zz"));
  W->ComboBoxFonts->setCurrentIndex(W->ComboBoxFonts->findText(QStringLiteral("DejaVu Sans Mono")));
  W->ApplyTextPanelToLayer(true, false);
  EXPECT_EQ(Layer(0)->Text()->Font(), QStringLiteral("DejaVu Sans Mono"));
}

// A keystroke in the text box leaves the canvas's frame to the canvas's next paint, which shows the
// typed text: the frame is owed after the keystroke and drawn by the paint; the canvas renders at
// once again afterwards.
TEST_F(MainTextLayers, TypingShowsOnTheCanvasAtItsNextPaint) {
  TWatchdog Dog;
  Load(true);
  ASSERT_NO_FATAL_FAILURE(OpenPageOnNewLayer());
  const QImage before = W->PlxProjectView->grab().toImage();
  W->MemoText->setFocus();
  W->MemoText->moveCursor(QTextCursor::End);
  QTest::keyClicks(W->MemoText, QStringLiteral("WWW"));
  EXPECT_EQ(Layer(0)->Text()->Text(), TxtMediaCaptionText + QStringLiteral("WWW"));
  EXPECT_TRUE(W->PlxView()->FramePending());
  const QImage after = W->PlxProjectView->grab().toImage();
  EXPECT_FALSE(W->PlxView()->FramePending());
  EXPECT_NE(after, before) << "the typed letters are drawn";
  // Outside the keystroke an update renders at once.
  W->PlxView()->BeginUpdate();
  W->PlxView()->EndUpdate(0);
  EXPECT_FALSE(W->PlxView()->FramePending());
}

// The style tab: three style clicks on the active layer are one undo step, restoring the look before
// the first; a click with a picture layer or none active does nothing.
TEST_F(MainTextLayers, StyleTabRestylesInOneStep) {
  TWatchdog Dog;
  Load(true);
  W->BrowserAddText->SetSelectedImage(0);
  W->BrowserAddTextDblClick();
  W->PlxView()->SelectLayer(Layer(0), false);
  W->SpeedButtonOptionsClick();
  W->ImageButtonTextOptionClick(1);
  ASSERT_TRUE(W->BrowserTextStyle->isVisible());
  ASSERT_EQ(W->BrowserTextStyle->ImageCount(), 3);
  W->HistoryManager->Clear();
  W->FOldPlxLayerText = nullptr;
  for (int i : {1, 2, 1}) {
    W->BrowserTextStyle->SetSelectedImage(i);
    W->BrowserTextStyleClick();
  }
  EXPECT_EQ(Layer(0)->Text()->Font(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  W->HistoryManager->Undo();
  EXPECT_EQ(Layer(0)->Text()->Font(), QStringLiteral("DejaVu Serif"));
  W->PlxView()->UnSelectLayer(false);
  W->BrowserTextStyle->SetSelectedImage(2);
  W->BrowserTextStyleClick();
  EXPECT_EQ(Layer(0)->Text()->Font(), QStringLiteral("DejaVu Serif"));
}

// A run of style clicks is one undo step only while nothing else is done between them: a style chosen,
// another edit, another style chosen are three steps, each undone by itself, the chosen style kept
// by the undo of the edit after it; after an undo a style chosen is a step of its own; a style that
// changes nothing takes no step.
TEST_F(MainTextLayers, AStyleChosenAfterAnotherEditIsAStepOfItsOwn) {
  TWatchdog Dog;
  Load(true);
  ASSERT_NO_FATAL_FAILURE(OpenPageOnNewLayer());
  ASSERT_EQ(Layer(0)->Text()->Font(), QStringLiteral("DejaVu Serif"));
  W->HistoryManager->Clear();
  W->FOldPlxLayerText = nullptr;
  const auto choose = [&](int Index) {
    W->ImageButtonTextOptionClick(1);
    ASSERT_TRUE(W->BrowserTextStyle->isVisible());
    W->BrowserTextStyle->SetSelectedImage(Index);
    W->BrowserTextStyleClick();
  };
  const auto bold = [&] { return Layer(0)->Text()->Style().testFlag(fsBold); };
  const auto font = [&] { return Layer(0)->Text()->Font(); };
  ASSERT_NO_FATAL_FAILURE(choose(1));
  ASSERT_EQ(font(), QStringLiteral("DejaVu Sans Mono"));
  W->ImageButtonTextOptionClick(0);
  QTest::mouseClick(W->ButtonFontStyle1, Qt::LeftButton);
  ASSERT_TRUE(bold());
  ASSERT_NO_FATAL_FAILURE(choose(0));
  EXPECT_EQ(font(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(W->HistoryManager->Count(), 3);
  W->SpeedButtonUndoClick();
  EXPECT_EQ(font(), QStringLiteral("DejaVu Sans Mono")) << "the last style undone";
  EXPECT_TRUE(bold()) << "the edit before it stays";
  W->SpeedButtonUndoClick();
  EXPECT_FALSE(bold());
  EXPECT_EQ(font(), QStringLiteral("DejaVu Sans Mono")) << "the style chosen before the edit stays";
  EXPECT_TRUE(Layer(0)->Stroke()->Enable());
  W->SpeedButtonUndoClick();
  EXPECT_EQ(font(), QStringLiteral("DejaVu Serif")) << "the style before it comes back";
  EXPECT_FALSE(Layer(0)->Stroke()->Enable());

  // After the undo the same layer chosen again is a step of its own.
  W->PlxView()->SelectLayer(Layer(0), false);
  ASSERT_NO_FATAL_FAILURE(choose(1));
  ASSERT_EQ(font(), QStringLiteral("DejaVu Sans Mono"));
  W->SpeedButtonUndoClick();
  EXPECT_EQ(font(), QStringLiteral("DejaVu Serif"));

  // The style the layer already has: no step, and the next style that changes it takes one.
  W->PlxView()->SelectLayer(Layer(0), false);
  W->HistoryManager->Clear();
  ASSERT_NO_FATAL_FAILURE(choose(0));
  EXPECT_EQ(W->HistoryManager->Count(), 0) << "a style that changes nothing takes no step";
  ASSERT_NO_FATAL_FAILURE(choose(1));
  ASSERT_EQ(font(), QStringLiteral("DejaVu Sans Mono"));
  W->SpeedButtonUndoClick();
  EXPECT_EQ(font(), QStringLiteral("DejaVu Serif"));
}

// A style dragged onto a text layer on the canvas restyles that layer in one undo step and adds no
// layer; the same style dropped again changes nothing and leaves no step.
TEST_F(MainTextLayers, DroppingAStyleOnATextLayerRestylesIt) {
  TWatchdog Dog;
  Load(true);
  Choose(0);
  W->BrowserAddText->SetSelectedImage(0);
  W->BrowserAddTextDblClick();
  ASSERT_EQ(Tracks().size(), 1u);
  ASSERT_EQ(Layer(0)->Text()->Font(), QStringLiteral("DejaVu Serif"));
  W->PlxView()->UnSelectLayer(false);
  const int steps = W->HistoryManager->Count();
  const QString text = Layer(0)->Text()->Text();
  // The drag window's centre over the layer's centre: pressed at an item's centre, released there.
  QWidget* view = W->BrowserAddText->viewport();
  const TFloatPoint scale = W->PlxView()->ViewScale();
  const TFloatRect r = Layer(0)->Location();
  const QPoint onLayer = W->PlxProjectView->mapToGlobal(
      QPoint(int((r.Left + r.Right) / 2 * scale.X), int((r.Top + r.Bottom) / 2 * scale.Y)));
  const auto dropStyle = [&](int Index) {
    const QPoint from = Centre(Index);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    ASSERT_TRUE(MovePointerTo(view, from + QPoint(8, 0)));
    ASSERT_TRUE(W->DragFromBrowser);
    const QPoint local = view->mapFromGlobal(onLayer);
    QTest::mouseMove(view, local);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, local);
  };
  dropStyle(1);
  ASSERT_EQ(Tracks().size(), 1u) << "no layer is added";
  EXPECT_EQ(Layer(0)->Text()->Font(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_TRUE(Layer(0)->Stroke()->Enable());
  EXPECT_EQ(Layer(0)->Text()->Text(), text + QStringLiteral("\r\n"));
  EXPECT_EQ(W->HistoryManager->Count(), steps + 1);
  EXPECT_FALSE(W->HistoryManager->Locked());
  EXPECT_EQ(W->Editor->TextStyleCurIndex, 1);
  dropStyle(1);
  EXPECT_EQ(Tracks().size(), 1u);
  EXPECT_EQ(W->HistoryManager->Count(), steps + 1) << "a style that changes nothing takes no step";
  W->HistoryManager->Undo();
  EXPECT_EQ(Layer(0)->Text()->Font(), QStringLiteral("DejaVu Serif"));
  EXPECT_FALSE(Layer(0)->Stroke()->Enable());
  EXPECT_EQ(Tracks().size(), 1u);
}

// The text page's scroll box: the wheel over the page moves it 10 pixels a step, down for a step
// towards the user; a focused list, bar or number box inside the page keeps the wheel; a press on
// the page's background focuses the scroll box; however wide the page, its rows stay within 600
// pixels from the left margin.
TEST_F(MainTextLayers, TextPageScrollsByTheWheelAndKeepsItsRowsNarrow) {
  TWatchdog Dog;
  Load(true);
  // A window low enough for the page to scroll, made so before the page opens: the preview's new
  // size seeks it again (TimerPlxProjectViewRealign), and that seek, like the one the load asked for,
  // selects the clip under the cursor, which deselects the overlay layers and closes a property page
  // opened before it lands.
  W->resize(W->width(), W->minimumHeight());
  QApplication::processEvents();
  ASSERT_TRUE(WaitPreviewSettled(*W));
  ASSERT_NO_FATAL_FAILURE(OpenPageOnNewLayer());
  QScrollArea* box = W->ScrollBoxPageText;
  QApplication::processEvents();
  QScrollBar* bar = box->verticalScrollBar();
  ASSERT_GT(box->widget()->height(), box->viewport()->height());
  ASSERT_GT(bar->maximum(), 20);
  bar->setValue(0);
  const auto wheel = [&](int Delta) {
    const QPointF at(box->viewport()->width() - 3, 3);
    QWheelEvent e(at, box->viewport()->mapToGlobal(at), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(box->viewport(), &e);
  };
  box->setFocus();
  wheel(-120);
  EXPECT_EQ(bar->value(), 10);
  wheel(-120);
  EXPECT_EQ(bar->value(), 20);
  wheel(120);
  EXPECT_EQ(bar->value(), 10);
  // A focused control of the page keeps the wheel.
  W->ComboBoxFontSize->setFocus();
  ASSERT_EQ(W->focusWidget(), W->ComboBoxFontSize);
  EXPECT_FALSE(W->ScrollBoxPageTextMouseWheel(-120));
  W->TrackBarTextAlpha->setFocus();
  EXPECT_FALSE(W->ScrollBoxPageTextMouseWheel(-120));
  W->MemoText->setFocus();
  EXPECT_TRUE(W->ScrollBoxPageTextMouseWheel(-120)) << "the memo is no list, bar or number box";
  // A press on the page's background gives the focus back to the scroll box.
  QTest::mousePress(W->PanelPageTextOption, Qt::LeftButton, Qt::NoModifier,
                    QPoint(W->PanelPageTextOption->width() - 2, W->PanelPageTextOption->height() - 2));
  EXPECT_EQ(W->focusWidget(), box);
  // Hidden page: the wheel is not the page's.
  W->ButtonOptionsCloseClick();
  EXPECT_FALSE(W->ScrollBoxPageTextMouseWheel(-120));

  // The rows of a wide page.
  W->PanelPageTextOption->resize(1000, W->PanelPageTextOption->height());
  int rows = 0;
  for (QWidget* row : W->PanelPageTextOption->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (row->isHidden() || !qobject_cast<QFrame*>(row)) continue;
    ++rows;
    EXPECT_EQ(row->x(), 10) << row->objectName().toStdString();
    EXPECT_LE(row->width(), 600) << row->objectName().toStdString();
  }
  EXPECT_GE(rows, 8);
}

// The two category lists are one list for the keys: Down or End on the text list's last row goes on to
// the title list (its first or last row), Up or Home on the title list's first row back (to the text
// list's last or first row); a key that moves inside a list chooses that category as a click does;
// with the title list hidden the text list keeps the focus.
TEST_F(MainTextLayers, KeysMoveBetweenTheTwoCategoryLists) {
  TWatchdog Dog;
  Load(false);
  QListWidget* text = W->ListBoxSimpleTextCtg;
  QListWidget* titles = W->ListBoxTitleCtg;
  ASSERT_EQ(text->count(), 3);
  // The window active, as under the user's keys: the lists' focus is the application's.
  W->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(W.get()));
  // Inside the text list: Down from the first row chooses the second category.
  text->setFocus();
  Choose(0);
  QTest::keyClick(text, Qt::Key_Down);
  EXPECT_EQ(text->currentRow(), 1);
  EXPECT_EQ(Items(W->BrowserAddText), (QStringList{QStringLiteral("a_serif"), QStringLiteral("b_mono")}));
  // The title list hidden: the last row keeps the focus.
  text->setCurrentRow(2);
  QTest::keyClick(text, Qt::Key_Down);
  EXPECT_EQ(text->currentRow(), 2);
  EXPECT_EQ(W->focusWidget(), text);

  titles->clear();
  titles->addItems({QStringLiteral("t0"), QStringLiteral("t1"), QStringLiteral("t2")});
  titles->show();
  struct Row {
    const char* Name;
    bool FromText;
    int From;
    Qt::Key Key;
    bool ToText;
    int To;
  };
  const Row rows[] = {
      {"Down on the text list's last row", true, 2, Qt::Key_Down, false, 0},
      {"End on the text list's last row", true, 2, Qt::Key_End, false, 2},
      {"Up on the title list's first row", false, 0, Qt::Key_Up, true, 2},
      {"Home on the title list's first row", false, 0, Qt::Key_Home, true, 0},
      {"Down inside the title list", false, 0, Qt::Key_Down, false, 1},
      {"Up inside the text list", true, 2, Qt::Key_Up, true, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    QListWidget* from = r.FromText ? text : titles;
    QListWidget* to = r.ToText ? text : titles;
    (r.FromText ? titles : text)->setCurrentRow(-1);
    from->setCurrentRow(r.From);
    from->setFocus();
    W->PanelTitlesType->setProperty("Tag", r.FromText ? 1 : 2);
    QTest::keyClick(from, r.Key);
    EXPECT_EQ(W->focusWidget(), to);
    EXPECT_EQ(to->currentRow(), r.To);
    if (from != to) {
      EXPECT_EQ(from->currentRow(), -1);
    }
    EXPECT_EQ(W->PanelTitlesType->property("Tag").toInt(), r.ToText ? 1 : 2);
  }
}

// Files and packs on disk in any letter case keep their places: the lists hold the lower-cased names
// their comparisons use, and every existence test and open finds the file as the folder lists it.
TEST_F(MainTextLayers, MixedCaseFilesAndPacksKeepTheirCategories) {
  TWatchdog Dog;
  const QString styles = Root + QStringLiteral("Data/LabelStyles/");
  WriteStyle(styles + QStringLiteral("E_Mixed.TDAT"), QStringLiteral("DejaVu Sans"), true, false);
  SavePng(styles + QStringLiteral("E_Mixed.PNG"), Filled(218, 80, 0xFF336699u));
  QFile list(Root + QStringLiteral("Data/TitleImageCtg/TextPresetsCtg.dat"));
  ASSERT_TRUE(list.open(QIODevice::Append));
  list.write("  2   e_mixed.png  \r\n");
  list.close();
  const QString pack = Root + QStringLiteral("Templates/TITLES/ADDITIONS/Wedding/");
  ASSERT_TRUE(QDir().mkpath(pack + QStringLiteral("Info")));
  SavePng(pack + QStringLiteral("Rings.JPG"), Filled(96, 54, 0xFF804020u));
  ASSERT_TRUE(WriteTestFile(pack + QStringLiteral("rings.ACDT"), "packed"));
  ASSERT_TRUE(WriteTestFile(pack + QStringLiteral("Info/TitlePresets.dat"), "wedding\\rings.jpg\r\n"));
  WriteIniFile(pack + QStringLiteral("Info/TitleCtgName.dat"),
               {TIniSection{QStringLiteral("russian"), {{QStringLiteral("wedding"), QStringLiteral("Свадьба")}}}});
  SavePng(pack + QStringLiteral("Info/Icon_ctg.png"), Filled(42, 42, 0xFF00FF00u));
  Load(false);

  ASSERT_EQ(W->TextPresetsLst.size(), 3u);
  EXPECT_TRUE(W->TextPresetsLst[2].contains(QStringLiteral("e_mixed.png")));
  EXPECT_TRUE(ListTextStylePreviews(styles).contains(QStringLiteral("E_Mixed.PNG")));
  EXPECT_EQ(TextStyleFileOf(styles + QStringLiteral("E_Mixed.PNG")), styles + QStringLiteral("E_Mixed.TDAT"));
  EXPECT_TRUE(W->IsTextPresetInCategory(2, QStringLiteral("E_MIXED")));
  const int32_t row = W->FInternalTitleCtg;
  ASSERT_GT(W->ListBoxTitleCtg->count(), row);
  EXPECT_EQ(W->ListBoxTitleCtg->item(row)->data(Qt::UserRole).toString(), QStringLiteral("wedding"));
  EXPECT_EQ(W->GetTitlesCategoryName(QStringLiteral("wedding")), QStringLiteral("Свадьба"));
  EXPECT_EQ(int(W->Bitmap32ListCtgTitles.size()), 3 * (W->ListBoxSimpleTextCtg->count() + W->ListBoxTitleCtg->count()))
      << "the pack's icon serves its three entries";
  ASSERT_GT(int(W->TitlePresetsLst.size()), row);
  EXPECT_EQ(W->TitlePresetsLst[size_t(row)], QStringList{QStringLiteral("wedding\\rings.jpg")});
  EXPECT_EQ(W->GetTitlePresetCategory(QStringLiteral("WEDDING\\Rings")), row);
  EXPECT_EQ(W->GetTitleTemplateFileName(QStringLiteral("wedding\\rings")), pack + QStringLiteral("Rings.JPG"));
  EXPECT_EQ(W->TitleTemplateFileOf(QStringLiteral("wedding\\rings"), 1), pack + QStringLiteral("rings.ACDT"));
}

// The shipped content: every style reads and draws on a layer, every category has a name and three
// icons, every catalogue line names a shipped style.
TEST_F(MainTextLayers, ShippedStylesAndCatalogue) {
  TWatchdog Dog;
  AppPath = SavedAppPath;
  W->LoadTitlesCatalogue();
  const QString styles = TMainForm::TextStylesFolder();
  const QStringList previews = ListTextStylePreviews(styles);
  ASSERT_GE(previews.size(), 10);
  for (const QString& p : previews) {
    SCOPED_TRACE(p.toStdString());
    const QImage preview(styles + p);
    ASSERT_FALSE(preview.isNull());
    int opaque = 0;
    for (int y = 0; y < preview.height(); ++y)
      for (int x = 0; x < preview.width(); ++x) opaque += qAlpha(preview.pixel(x, y)) > 128;
    EXPECT_GT(opaque, 100) << "the preview draws its text";
    TIniSections ini;
    ASSERT_TRUE(ReadIniFile(TextStyleFileOf(styles + p), ini));
    EXPECT_NE(FindIniSection(ini, QStringLiteral("Main")), nullptr);
    // It applies to a text layer of a document of its own.
    TPlxView* doc = TPlxView::Create(nullptr);
    doc->Empty();
    doc->Format()->SetSize(TFloatPoint(1280, 720));
    auto* layer = TPlxLayerText::Create(dynamic_cast<TPlxPage*>(doc->Pages()->Item(0)));
    layer->SetLocation(TFloatRect(100, 100, 500, 200));
    EXPECT_TRUE(ApplyTextStyleFile(*layer, TextStyleFileOf(styles + p), AppPath, false, {}));
    EXPECT_GT(layer->Location().Width(), 0);
    doc->Free();
  }
  const int n = W->ListBoxSimpleTextCtg->count();
  ASSERT_GE(n, 4);
  EXPECT_EQ(W->ListBoxSimpleTextCtg->item(0)->data(Qt::UserRole).toString(), QStringLiteral("all_text"));
  EXPECT_GE(int(W->Bitmap32ListCtgTitles.size()), 3 * n);
  for (int i = 0; i < n; ++i) {
    const QString key = W->ListBoxSimpleTextCtg->item(i)->data(Qt::UserRole).toString();
    EXPECT_NE(W->GetTitlesCategoryName(key), key);
  }
  int listed = 0;
  for (const QStringList& row : W->TextPresetsLst)
    for (const QString& name : row) {
      ++listed;
      EXPECT_TRUE(previews.contains(name, Qt::CaseInsensitive)) << name.toStdString();
    }
  EXPECT_GE(listed, previews.size());
  EXPECT_FALSE(W->ActionsNewCtgTitles->StringsNames.isEmpty());
}

namespace {

// The text page's usage events reach the tracking gate: each control reports once until another
// control reports.
class MainTextUsage : public TTrackingGateTest {
protected:
  void SetUp() override {
    TTrackingGateTest::SetUp();
    SetGate(Server.URL(QStringLiteral("t/")));
    ASSERT_TRUE(Start());
  }
  QStringList Events() {
    TTrackingAPI::FinalSDK();
    return SentUsageEvents(Server, {QStringLiteral("EdText")});
  }
  THttpTestServer Server;
};

}  // namespace

TEST_F(MainTextUsage, EachControlReportsOnceUntilAnotherDoes) {
  TWatchdog Dog;
  ProgramClosing = false;
  auto W = ShownMainWindow();
  OpenSharedProject(*W, TextProject());
  W->ButtonAddTextClick();
  ASSERT_TRUE(W->ActiveTextLayer());
  W->SpeedButtonOptionsClick();
  ASSERT_TRUE(W->PanelTextOptions->isVisible());
  QTest::mouseClick(W->ButtonFontStyle1, Qt::LeftButton);
  QTest::mouseClick(W->ButtonFontStyle1, Qt::LeftButton);
  QTest::mouseClick(W->ButtonFontStyle2, Qt::LeftButton);
  QTest::mouseClick(W->CheckBoxTextShadow, Qt::LeftButton, Qt::NoModifier, QPoint(5, W->CheckBoxTextShadow->height() / 2));
  W.reset();
  ProgramClosing = false;
  EXPECT_EQ(Events(), (QStringList{QStringLiteral("EdText|Font|"), QStringLiteral("EdText|Font|"),
                                   QStringLiteral("EdText|Design|")}));
}

// "NewAddText" names the chosen style and the two animations after every addition from the text
// styles: "Без анимации" twice with the window turned off (and no style chosen), the user's
// choice with it on.
TEST_F(MainTextUsage, AdditionsReportTheirAnimations) {
  TWatchdog Dog;
  ProgramClosing = false;
  auto W = ShownMainWindow();
  OpenSharedProject(*W, TextProject());
  W->ShowDlgAfterAddTextLayer = false;
  W->BrowserAddTextDblClick();
  ASSERT_TRUE(W->ActiveTextLayer());
  W->ShowDlgAfterAddTextLayer = true;
  WithModal<TFormAfterAddTextLayer, bool>(
      [&] {
        W->BrowserAddTextDblClick();
        return true;
      },
      [&](TFormAfterAddTextLayer* D) {
        D->ComboBoxTextAnimationOut->setCurrentIndex(2);
        emit D->ComboBoxTextAnimationOut->activated(2);
        D->CheckBoxNoShow->setChecked(true);
        D->ButtonApply->click();
      });
  EXPECT_FALSE(W->ShowDlgAfterAddTextLayer);
  W.reset();
  ProgramClosing = false;
  TTrackingAPI::FinalSDK();
  EXPECT_EQ(SentUsageEventsWithValues(Server, {QStringLiteral("NewAddText")}, 3),
            (QStringList{QStringLiteral("NewAddText||Без анимации|Без анимации"),
                         QStringLiteral("NewAddText||Без анимации|Вылет вправо")}));
}
