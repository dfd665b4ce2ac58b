// The title editor from the main window: a double-click on a title clip (in the storyboard, or on
// the canvas with the clip selected and no layer under the pointer) opens it on the clip's title;
// "Применить" hands a changed span back as one undo step that undo restores exactly;
// "Отмена" changes nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <optional>

#include "Dialogs/DlgTemplateWizard/DlgTemplateWizard.h"
#include "Dialogs/EditDlg/EditDlg.h"
#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "services/tracking/TrackingSDK.h"
#include "program/window/Main.h"
#include "engine/effects/EffectsManager.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/titles/TitleDocumentLoad.h"
#include "engine/titles/TitleLibraryFolders.h"
#include "engine/overlay/TitleCatalogue.h"
#include "platform/widgets/Forms.h"
#include "controls/ImageEnMView.h"
#include "controls/NumberEdits.h"
#include "platform/base/FormatSettings.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxCollection.h"
#include "plx/PlxFill.h"
#include "plx/PlxLayerShape.h"
#include "plx/PlxText.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "support/DesktopSupport.h"
#include "support/MainWindowSupport.h"
#include "support/ModalSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/TrackingSupport.h"
#include "support/TitleEditorSupport.h"
#include "support/TitleFixtures.h"
#include "support/Watchdog.h"

namespace {

// Gives the project's last title clip Fixture's title and selects it in the storyboard (where a
// double-click always means the clip, never a transition); its index, -1 without a title clip.
int32_t PutTitleFixture(TMainForm& W, const TTitleFixture& Fixture) {
  TTimeLineEx& TL = *W.TimeLineEx;
  int32_t Index = -1;
  for (int32_t i = 0; i < TL.FrameList().Count(); ++i)
    if (TL.FrameList().GetFrame(i)->DataPointer->TypeItem == tiTitle) Index = i;
  if (Index < 0) return -1;
  TVideoItem* Title = TL.FrameList().GetFrame(Index)->DataPointer;
  Title->LayersData = Fixture.TemplateString;
  Title->SavePlxTemplateToFile(Title->ProjectPLX);
  TL.SetMode(tlmStoryBoard);
  TL.SelectFrame(Index, false, false);
  return Index;
}

class MainTitleEditor : public ::testing::Test {
public:
  static QString ProjectFile() {
    TProjectShape S = TProjectShape::Small();
    S.Clips = 4;
    static const QString File =
        GenerateProjectFile(TestRootDir() + QStringLiteral("titleeditor/"), S, QStringLiteral("titles.prjnsp"));
    return File;
  }
  void SetUp() override {
    ProgramClosing = false;
    ASSERT_FALSE(ProjectFile().isEmpty());
    W = ShownMainWindow();
    OpenSharedProject(*W, ProjectFile());
    W->HistoryManager->Clear();
    TMainForm::TitleEditorFactory = nullptr;
    Fixture = MakeTitleFixture(QStringLiteral("main"));
    ASSERT_TRUE(Fixture.Ok);
    Index = PutTitleFixture(*W, Fixture);
    ASSERT_GE(Index, 0);
    Title = TL().FrameList().GetFrame(Index)->DataPointer;
  }
  void TearDown() override {
    W.reset();
    ProgramClosing = false;
  }
  TTimeLineEx& TL() { return *W->TimeLineEx; }
  // The editor opened by a double-click on the title clip, Act run on it while it is shown.
  void EditByDoubleClick(const std::function<void(TFormTEMPLATEWizard*)>& Act) {
    WithModal<TFormTEMPLATEWizard, int>(
        [&] {
          TL().SelectFrame(Index, false, false);
          TL().OnDblClickFrame(&TL(), Index);
          return 0;
        },
        Act);
  }
  // The stored record of layer i of a document text; none when the layer has none.
  std::optional<TLayerAnimRec> StoredRec(const QString& Text, int i) {
    TFrameTitleTemplate F(nullptr);
    F.SetDuration(Title->CutDuration());
    F.Doc.LoadPlxTemplateFromString(Text);
    auto* Page = dynamic_cast<TPlxPage*>(F.ProjectViewMenu->View()->Pages()->Item(0));
    const TLayerAnimRec* R = LayerAnimRec(dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i)));
    if (!R) return std::nullopt;
    TLayerAnimRec Copy = *R;
    Copy.Layer = nullptr;
    return Copy;
  }
  // The stored span of layer 2 of a document text, -1 when it has none.
  std::pair<int64_t, int64_t> Span(const QString& Text) {
    const std::optional<TLayerAnimRec> R = StoredRec(Text, 1);
    return R ? std::pair{R->CutBegin, R->CutEnd} : std::pair<int64_t, int64_t>{-1, -1};
  }
  // Layer i of the editor's first page selected, the pages filled from it.
  static void SelectEditorLayer(TFrameTitleTemplate* F, int i) {
    TPlxView* V = F->ProjectViewMenu->View();
    V->UnSelectLayer(false);
    V->SelectLayer(dynamic_cast<TPlxPage*>(V->Pages()->Item(0))->Layers()->Item(i), false);
    F->ProjectViewMenuChangeActiveLayer();
  }
  static bool AllRendered(const TImageEnMView& B) {
    if (B.ImageCount() == 0) return false;
    for (int32_t i = 0; i < B.ImageCount(); ++i)
      if (B.ImageTag(i) != 2) return false;
    return true;
  }
  // The editor's effects tab on Category, its thumbnails rendered.
  static void EffectsTab(TFrameTitleTemplate* F, int32_t Category) {
    F->PageControlEditor->setCurrentWidget(F->PageEffects);
    F->PresetCategoryItemClick(F->PopupMenuPresetCategoryes->actions().at(Category));
    ASSERT_TRUE(WaitFor([&] { return AllRendered(*F->BrowserEffects); }));
  }
  std::unique_ptr<TMainForm> W;
  TTitleFixture Fixture;
  int32_t Index = -1;
  TVideoItem* Title = nullptr;
};

}  // namespace

TEST_F(MainTitleEditor, DoubleClickOpensApplyIsOneExactUndoStep) {
  TWatchdog Dog(300);
  const QString Before = Title->LayersData;
  const QString Effects = Title->EffectsData;
  // "Отмена": nothing changes and no step is taken.
  EditByDoubleClick([&](TFormTEMPLATEWizard* D) {
    EXPECT_EQ(D->windowTitle(), QStringLiteral("Редактирование титров"));
    EXPECT_TRUE(D->ButtonApply->isVisible());
    EXPECT_TRUE(D->ButtonSaveTemplate->isVisible());
    EXPECT_EQ(D->FrameTitleTemplate->TypeItem, 2);
    D->ButtonCancel->click();
  });
  EXPECT_EQ(Title->LayersData, Before);
  EXPECT_EQ(W->HistoryManager->Count(), 0);

  // A span typed for the second text layer, applied.
  EditByDoubleClick([&](TFormTEMPLATEWizard* D) {
    TFrameTitleTemplate* F = D->FrameTitleTemplate;
    SelectEditorLayer(F, 1);
    F->CutEdit->setText(QStringLiteral("00:00:01.000 - 00:00:03.000"));
    F->CutEditChange();
    D->ButtonApply->click();
  });
  const QString After = Title->LayersData;
  EXPECT_NE(After, Before);
  EXPECT_EQ(Span(After), (std::pair<int64_t, int64_t>{1000, 3000}));
  EXPECT_EQ(Title->EffectsData, Effects);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_FALSE(W->HistoryManager->Locked());
  W->SpeedButtonUndoClick();
  Title = TL().FrameList().GetFrame(Index)->DataPointer;
  // The title comes back as it was, to the letter.
  EXPECT_EQ(Title->LayersData, Before);
  EXPECT_EQ(Span(Title->LayersData), Span(Before));
  // Redo brings the applied title back, and a second undo the original one again.
  ASSERT_TRUE(W->HistoryManager->RedoActive());
  W->SpeedButtonRedoClick();
  Title = TL().FrameList().GetFrame(Index)->DataPointer;
  EXPECT_EQ(Title->LayersData, After);
  EXPECT_EQ(Span(Title->LayersData), (std::pair<int64_t, int64_t>{1000, 3000}));
  EXPECT_EQ(Title->EffectsData, Effects);
  W->SpeedButtonUndoClick();
  Title = TL().FrameList().GetFrame(Index)->DataPointer;
  EXPECT_EQ(Title->LayersData, Before);
}

// The document "Применить" hands back is the one the clip holds after a redo, to the letter, and the
// undo after it gives the first one back, whether or not the clip's title picture is still there.
// "Сохранить как шаблон" in the editor, then the titles page: the template saved under the typed name
// is listed at once in the user's category, "Мои шаблоны", the last of the full-frame categories
// (there once the user has a template of their own), and names the file just written.
TEST_F(MainTitleEditor, ASavedTemplateIsListedInTheUsersCategoryAtOnce) {
  TWatchdog Dog(300);
  TUrlCatcher Desktop({QStringLiteral("file")});
  // A name no earlier run left in the user's folder.
  const QString Name = QStringLiteral("Заставка %1").arg(QCoreApplication::applicationPid());
  const QString Folder = UserTitleTemplatesFolder();
  for (const char* Ext : {".acdt", ".jpg", ".anim"}) QFile::remove(Folder + Name + QLatin1String(Ext));
  QListWidget* Categories = W->ListBoxTitleCtg;
  ASSERT_NE(Categories, nullptr);
  const auto MineRow = [&] {
    const int32_t Last = Categories->count() - 1;
    return Last >= 0 && Categories->item(Last)->data(Qt::UserRole).toString() == UserTitleCategoryKey ? Last : -1;
  };
  // The page on the user's category, by a click on its row.
  const auto ShowMine = [&](int32_t Row) {
    W->ButtonTitlesClick();
    Categories->scrollToItem(Categories->item(Row));
    QTest::mouseClick(Categories->viewport(), Qt::LeftButton, {}, Categories->visualItemRect(Categories->item(Row)).center());
    ASSERT_EQ(Categories->currentRow(), Row);
    ASSERT_TRUE(W->ImageEnTitles->isVisible());
  };
  const auto Listed = [&] {
    for (int32_t i = 0; i < W->ImageEnTitles->ImageCount(); ++i)
      if (W->ImageEnTitles->ImageBottomText(i) == UserTitleTemplatePrefix() + Name) return i;
    return -1;
  };
  const int32_t Rows = Categories->count();
  if (const int32_t Before = MineRow(); Before >= 0) {
    ShowMine(Before);
    EXPECT_LT(Listed(), 0);
  }

  EditByDoubleClick([&](TFormTEMPLATEWizard* D) {
    TModalScript Script({[&](QWidget* Prompt) {
      auto* E = qobject_cast<TEditForm*>(Prompt);
      if (!E) return Prompt->close(), void();
      E->TextEdit->setText(Name);
      E->OKButton->click();
    }});
    Script.Windows << QStringLiteral("EditForm");
    D->ButtonSaveTemplate->click();
    EXPECT_EQ(Script.Seen(), 1);
    D->ButtonCancel->click();
  });
  ASSERT_TRUE(QFileInfo::exists(Folder + Name + QStringLiteral(".acdt")));

  const int32_t Mine = MineRow();
  ASSERT_GE(Mine, 0);
  EXPECT_GE(Categories->count(), Rows);
  EXPECT_EQ(W->GetTitlesCategoryName(UserTitleCategoryKey), QStringLiteral("Мои шаблоны"));
  ShowMine(Mine);
  const int32_t Item = Listed();
  ASSERT_GE(Item, 0);
  for (int32_t i = 0; i < W->ImageEnTitles->ImageCount(); ++i)
    EXPECT_TRUE(W->ImageEnTitles->ImageBottomText(i).startsWith(UserTitleTemplatePrefix()))
        << "the user's own templates only";
  EXPECT_EQ(QFileInfo(W->TitleTemplateFileOf(W->ImageEnTitles->ImageBottomText(Item), 1)).canonicalFilePath(),
            QFileInfo(Folder + Name + QStringLiteral(".acdt")).canonicalFilePath());
  for (const char* Ext : {".acdt", ".jpg", ".anim"}) QFile::remove(Folder + Name + QLatin1String(Ext));
}

TEST_F(MainTitleEditor, RedoGivesTheAppliedDocumentBackExactly) {
  TWatchdog Dog(300);
  const QString Before = Title->LayersData;
  const QString Applied = Before + QStringLiteral("\n");
  TMainForm::TitleEditorFactory = [&](TMainForm&) {
    struct TEditor : TMainForm::ITitleEditor {
      QString Answer;
      void SetDuration(int64_t) override {}
      int32_t Exec() override {
        TemplateData = Answer;
        return mrYes;
      }
    };
    auto E = std::make_unique<TEditor>();
    E->Answer = Applied;
    return E;
  };
  W->EditTitleClip(Index);
  TMainForm::TitleEditorFactory = nullptr;
  ASSERT_EQ(Title->LayersData, Applied);
  ASSERT_EQ(W->HistoryManager->Count(), 1);
  for (const bool PictureKept : {true, false}) {
    SCOPED_TRACE(PictureKept ? "picture kept" : "picture gone");
    W->SpeedButtonUndoClick();
    Title = TL().FrameList().GetFrame(Index)->DataPointer;
    EXPECT_EQ(Title->LayersData, Before);
    if (!PictureKept) QFile::remove(static_cast<TVideoItemTitles*>(Title)->TitleFile);
    ASSERT_TRUE(W->HistoryManager->RedoActive());
    W->SpeedButtonRedoClick();
    Title = TL().FrameList().GetFrame(Index)->DataPointer;
    EXPECT_EQ(Title->LayersData, Applied);
  }
}

TEST_F(MainTitleEditor, CanvasDoubleClickWithTheClipSelectedOpensIt) {
  TWatchdog Dog(300);
  W->PlxProjectView->View()->UnSelectLayer(false);
  bool Opened = false;
  WithModal<TFormTEMPLATEWizard, int>(
      [&] {
        W->PlxProjectView->OnDblClick(W->PlxProjectView);
        return 0;
      },
      [&](TFormTEMPLATEWizard* D) {
        Opened = true;
        EXPECT_EQ(D->FrameTitleTemplate->TemplateData, Title->LayersData);
        D->ButtonCancel->click();
      });
  EXPECT_TRUE(Opened);
}

// The editor at work from the window: a text layer added, typed and styled by a drag from the style
// browser, a star added and coloured with the eyedropper from the canvas; "Применить" hands all of
// it to the clip as one undo step.
TEST_F(MainTitleEditor, AddedTypedStyledAndColouredLayersAreOneStep) {
  TWatchdog Dog(300);
  const QString Before = Title->LayersData;
  const QString Styles = MakeTestDir(QStringLiteral("titleeditor-styles"));
  QImage Thumb(109, 40, QImage::Format_ARGB32);
  Thumb.fill(QColor(60, 60, 60));
  ASSERT_TRUE(Thumb.save(Styles + QStringLiteral("green.png")));
  WriteTestFile(Styles + QStringLiteral("green.tdat"), QByteArray("[Main]\nText=Sample\nColor=4278255360\nfsBold=1\n"));
  TColor Picked = 0;
  EditByDoubleClick([&](TFormTEMPLATEWizard* D) {
    TFrameTitleTemplate* F = D->FrameTitleTemplate;
    TPlxView* V = F->ProjectViewMenu->View();
    auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
    F->TextStylesFolder = Styles;
    F->FillTextStylesBrowser();
    const int Layers = Page->Layers()->Count();
    QTest::mouseClick(F->ButtonAddText, Qt::LeftButton);
    ASSERT_EQ(Page->Layers()->Count(), Layers + 1);
    auto* T = dynamic_cast<TPlxLayerText*>(Page->Layers()->Item(Layers));
    ASSERT_TRUE(T);
    F->MemoText->setFocus();
    F->MemoText->selectAll();
    QTest::keyClicks(F->MemoText, QStringLiteral("Hello title"));
    EXPECT_EQ(T->Text()->Text(), QStringLiteral("Hello title"));

    // The style dragged from its thumbnail onto the new layer's middle.
    TImageEnMView* B = F->BrowserTextStyles;
    ASSERT_EQ(B->ImageCount(), 1);
    const TFloatRect R = T->Location();
    const TFloatPoint S = V->ViewScale();
    const QPoint OnLayer(int((R.Left + R.Right) / 2 * S.X), int((R.Top + R.Bottom) / 2 * S.Y));
    const QPoint Grab(B->ImageX(0) + 20, B->ImageY(0) - B->ViewY() + 10);
    const QPoint Drop = B->viewport()->mapFromGlobal(F->ProjectViewMenu->mapToGlobal(OnLayer));
    F->BrowserTextStylesMouseDown(mbLeft, TShiftState(), Grab.x(), Grab.y());
    F->BrowserTextStylesMouseMove(TShiftState(ssLeft), Grab.x() + 8, Grab.y());
    F->BrowserTextStylesMouseMove(TShiftState(ssLeft), Drop.x(), Drop.y());
    F->BrowserTextStylesMouseUp(mbLeft, TShiftState(), Drop.x(), Drop.y());
    EXPECT_EQ(T->Fill()->Solid(), 0xFF00FF00u);
    EXPECT_EQ(T->Text()->Style(), TFontStyles(fsBold));
    EXPECT_EQ(T->Text()->Text().trimmed(), QStringLiteral("Hello title"));

    // A star from the shape menu, coloured from the canvas's background.
    F->PageControlEditor->setCurrentWidget(F->TabSheetShape);
    QAction* Star = F->PopupMenuShape->findChild<QAction*>(QStringLiteral("PMS_AddStar"));
    ASSERT_TRUE(Star);
    Star->trigger();
    auto* Shape = dynamic_cast<TPlxLayerShapeStar*>(Page->Layers()->Item(Page->Layers()->Count() - 1));
    ASSERT_TRUE(Shape);
    EXPECT_EQ(F->ActiveLayer(), Shape);
    QPushButton* Pipette = PressShapeEyedropper(F);
    ASSERT_TRUE(Pipette);
    ASSERT_TRUE(F->PipetteDown());
    const QPoint Corner(int(10 * S.X), int(10 * S.Y));
    QTest::mouseClick(F->ProjectViewMenu, Qt::LeftButton, Qt::NoModifier, Corner);
    EXPECT_FALSE(F->PipetteDown());
    Picked = WinColor(Shape->Fill()->Solid());
    EXPECT_EQ(Shape->Fill()->Solid() & 0xFFFFFF, 0x1B2A4Au);
    // A press on the eyedropper that is down raises it; a press elsewhere releases it.
    QTest::mouseClick(Pipette, Qt::LeftButton);
    ASSERT_TRUE(F->PipetteDown());
    QTest::mouseClick(Pipette, Qt::LeftButton);
    EXPECT_FALSE(F->PipetteDown());
    QTest::mouseClick(Pipette, Qt::LeftButton);
    QTest::mouseClick(F->MemoText, Qt::LeftButton);
    EXPECT_FALSE(F->PipetteDown());
    D->ButtonApply->click();
  });
  ASSERT_NE(Title->LayersData, Before);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  {
    TFrameTitleTemplate F(nullptr);
    F.SetDuration(Title->CutDuration());
    F.Doc.LoadPlxTemplateFromString(Title->LayersData);
    auto* Page = dynamic_cast<TPlxPage*>(F.ProjectViewMenu->View()->Pages()->Item(0));
    TPlxLayerText* Typed = nullptr;
    TPlxLayerShapeStar* Star = nullptr;
    for (int i = 0; i < Page->Layers()->Count(); ++i) {
      if (auto* T = dynamic_cast<TPlxLayerText*>(Page->Layers()->Item(i)); T && T->Text()->Text().trimmed() == QStringLiteral("Hello title"))
        Typed = T;
      if (auto* S = dynamic_cast<TPlxLayerShapeStar*>(Page->Layers()->Item(i))) Star = S;
    }
    ASSERT_TRUE(Typed);
    EXPECT_EQ(Typed->Fill()->Solid(), 0xFF00FF00u);
    EXPECT_EQ(Typed->Text()->Style(), TFontStyles(fsBold));
    ASSERT_TRUE(Star);
    EXPECT_EQ(WinColor(Star->Fill()->Solid()), Picked);
    EXPECT_TRUE(LayerAnimRec(Typed) != nullptr);
  }
  W->SpeedButtonUndoClick();
  Title = TL().FrameList().GetFrame(Index)->DataPointer;
  EXPECT_EQ(Title->LayersData, Before);
}

// An entrance chosen for the picture layer and its duration typed, applied: one undo step, and the
// clip's document holds both.
TEST_F(MainTitleEditor, AnEntranceWithItsDurationIsOneStep) {
  TWatchdog Dog(300);
  const QString Before = Title->LayersData;
  EditByDoubleClick([&](TFormTEMPLATEWizard* D) {
    TFrameTitleTemplate* F = D->FrameTitleTemplate;
    SelectEditorLayer(F, 2);
    F->AnimationList(TFrameTitleTemplate::apImage, true)->setCurrentIndex(3);  // "Вылет слева"
    TsVxDecimalSpinEdit* In = F->AnimationTimeField(TFrameTitleTemplate::apImage, true);
    ASSERT_TRUE(In->isEnabled());
    In->SetText(QStringLiteral("0") + DecimalSeparator() + QStringLiteral("75"));
    QTest::keyClick(In, Qt::Key_Return);
    EXPECT_TRUE(D->isVisible());  // Enter stays in the field
    D->ButtonApply->click();
  });
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  const std::optional<TLayerAnimRec> R = StoredRec(Title->LayersData, 2);
  ASSERT_TRUE(R);
  EXPECT_EQ(R->AnimationIn, LayerAnimationBit(atRollInLeft));
  EXPECT_EQ(R->TimeIn, 750);
  W->SpeedButtonUndoClick();
  Title = TL().FrameList().GetFrame(Index)->DataPointer;
  EXPECT_EQ(Title->LayersData, Before);
}

namespace {

class MainTitleEditorUsage : public TTrackingServerTest {};

}  // namespace

// The editor's usage event goes once in a run of the program, on the first "Применить": not on
// "Отмена", not again on later applies.
TEST_F(MainTitleEditorUsage, TheEditorsEventGoesOncePerRun) {
  TWatchdog Dog(300);
  ProgramClosing = false;
  auto W = ShownMainWindow();
  OpenSharedProject(*W, MainTitleEditor::ProjectFile());
  TMainForm::TitleEditorFactory = nullptr;
  const TTitleFixture Fixture = MakeTitleFixture(QStringLiteral("usage"));
  ASSERT_TRUE(Fixture.Ok);
  const int32_t Index = PutTitleFixture(*W, Fixture);
  ASSERT_GE(Index, 0);
  ASSERT_FALSE(W->TitleChangeEndFlag());
  struct TRun {
    const char* Button;
    bool SentAfter;  // the window's flag afterwards
  };
  const TRun Runs[] = {{"ButtonCancel", false}, {"ButtonApply", true}, {"ButtonApply", true}, {"ButtonCancel", true}};
  for (const TRun& R : Runs) {
    WithModal<TFormTEMPLATEWizard, int>(
        [&] {
          W->TimeLineEx->SelectFrame(Index, false, false);
          W->TimeLineEx->OnDblClickFrame(W->TimeLineEx, Index);
          return 0;
        },
        [&](TFormTEMPLATEWizard* D) { D->findChild<QPushButton*>(QLatin1String(R.Button))->click(); });
    EXPECT_EQ(W->TitleChangeEndFlag(), R.SentAfter) << R.Button;
  }
  W.reset();
  ProgramClosing = false;
  TTrackingAPI::FinalSDK();
  EXPECT_EQ(SentUsageEventsWithValues(Server, {QStringLiteral("EdTitle")}, 0), QStringList{QStringLiteral("EdTitle")});
}

// The window's layer canvas and the title editor's show their handles in the program's pictures
// (written beside the program by the build): corners, sides, the turning handle; the window's crop
// frame too.
TEST(MainCanvasHandles, TheWindowAndTheTitleEditorDrawTheProgramsHandlePictures) {
  TWatchdog Dog(300);
  ProgramClosing = false;
  auto W = ShownMainWindow();
  TFrameTitleTemplate Editor(nullptr);
  struct TCanvas {
    const char* Name;
    TPlxView* View;
    bool Crop;
  };
  for (const TCanvas& C : {TCanvas{"window", W->PlxView(), true},
                           TCanvas{"title editor", Editor.ProjectViewMenu->View(), false}}) {
    SCOPED_TRACE(C.Name);
    ASSERT_NE(C.View, nullptr);
    for (int32_t I : {1, 2, 3, 4, 6, 7, 8, 9, 10}) {
      TPlxViewCorner* K = C.View->GetCorner(I);
      EXPECT_EQ(K->Style, vcs_Image) << I;
      EXPECT_FALSE(K->HandleRect(TFloatPoint(40, 40)).IsEmpty()) << I;
    }
    EXPECT_EQ(C.View->GetCorner(5)->Style, vcs_None);
    EXPECT_EQ(C.View->CornerCrop()->Style, C.Crop ? vcs_Image : vcs_Rect);
  }
  W.reset();
  ProgramClosing = false;
}

// An effect chosen on the editor's effects tab and applied: one undo step, the clip holds the
// effect, the player's chain of the clip takes it; undo gives the clip its former effect text.
TEST_F(MainTitleEditor, EffectAppliedFromTheEditorIsOneStepAndReachesThePlayer) {
  TWatchdog Dog(300);
  const int64_t Start = TL().FrameList().GetFrame(Index)->DataPointer->time_offset_us;
  W->FFPlayersSeek(Start + 500000, true, false);
  ASSERT_TRUE(WaitFor([&] {
    TPlayerContext* S = W->FFPlayers->MainPlayerContext();
    return S && S->IndexVideo() == Index && S->EffectsManager();
  }));
  const QString Before = Title->EffectsData;
  QString Chosen;
  EditByDoubleClick([&](TFormTEMPLATEWizard* D) {
    TFrameTitleTemplate* F = D->FrameTitleTemplate;
    EffectsTab(F, 1);
    F->BrowserEffects->SetSelectedImage(3);
    Chosen = F->FEffectsData();
    D->ButtonApply->click();
  });
  ASSERT_FALSE(Chosen.isEmpty());
  EXPECT_EQ(Title->EffectsData, Chosen);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_FALSE(W->HistoryManager->Locked());
  TVideoEffectsManager Read;
  Read.LoadFromString(Title->EffectsData, true, false);
  EXPECT_EQ(Read.CategoryIndex, 1);
  EXPECT_EQ(Read.PresetIndex, 2);
  TPlayerContext* S = W->FFPlayers->MainPlayerContext();
  ASSERT_TRUE(S && S->IndexVideo() == Index && S->EffectsManager());
  {
    std::lock_guard<std::recursive_mutex> L(S->EffectsManager()->CS());
    EXPECT_EQ(S->EffectsManager()->ImageEffectsCount(), Read.ImageEffectsCount());
    EXPECT_EQ(S->EffectsManager()->PresetIndex, 2);
  }
  W->SpeedButtonUndoClick();
  Title = TL().FrameList().GetFrame(Index)->DataPointer;
  EXPECT_EQ(Title->EffectsData, Before);
}

// The window's effects page and the editor's effects tab each render into their own grid: with the
// page's cells rendered, the editor's pass renders the title's chains into the editor's grid and
// leaves every cell of the page as it was.
TEST_F(MainTitleEditor, EffectsPageAndEditorTabRenderTheirOwnThumbnails) {
  TWatchdog Dog(300);
  W->ButtonEffectsClick();
  W->ListBoxPresetCategoryesList->setCurrentRow(1);
  W->ListBoxPresetCategoryesListClick();
  TImageEnMView& Page = *W->BrowserImages;
  ASSERT_TRUE(WaitFor([&] {
    return AllRendered(Page) && !W->TimerEffectPreviewUpdate->Enabled() && W->PreviewEffectsParams.Index >= 0;
  }));
  std::vector<QImage> PageCells;
  for (int32_t i = 0; i < Page.ImageCount(); ++i) PageCells.push_back(Page.Thumbnail(i));
  EditByDoubleClick([&](TFormTEMPLATEWizard* D) {
    TFrameTitleTemplate* F = D->FrameTitleTemplate;
    EffectsTab(F, 1);
    TImageEnMView& Tab = *F->BrowserEffects;
    // The tab's grid: the no-effect item first, then the category's presets, each rendered.
    ASSERT_EQ(Tab.ImageCount(), Page.ImageCount() + 1);
    for (int32_t i = 1; i < Tab.ImageCount(); ++i)
      EXPECT_EQ(QFileInfo(Tab.ImageFileName(i)).fileName(), QFileInfo(Page.ImageFileName(i - 1)).fileName());
    // The page's cells are untouched.
    ASSERT_EQ(Page.ImageCount(), static_cast<int32_t>(PageCells.size()));
    for (int32_t i = 0; i < Page.ImageCount(); ++i) {
      EXPECT_EQ(Page.ImageTag(i), 2) << i;
      EXPECT_EQ(Page.Thumbnail(i), PageCells[size_t(i)]) << i;
    }
    // The tab's cells are the title's: its picture differs from the page's cell of the same preset.
    int32_t Differ = 0;
    for (int32_t i = 1; i < Tab.ImageCount(); ++i) Differ += Tab.Thumbnail(i) != Page.Thumbnail(i - 1);
    EXPECT_EQ(Differ, Tab.ImageCount() - 1);
    D->ButtonCancel->click();
  });
  for (int32_t i = 0; i < Page.ImageCount(); ++i) EXPECT_EQ(Page.Thumbnail(i), PageCells[size_t(i)]) << i;
}
