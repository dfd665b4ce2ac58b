// The title editor from the main window: a double-click on a title clip (in the storyboard, or on
// the canvas with the clip selected and no layer under the pointer) opens it on the clip's title;
// "Применить" hands a changed span back as one undo step that undo restores exactly;
// "Отмена" changes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "Dialogs/DlgTemplateWizard/DlgTemplateWizard.h"
#include "Libs/Tracking/TrackingSDK.h"
#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "Main.h"
#include "Units/project/ActionsHistorySplicer.h"
#include "Units/project/SP_Classes.h"
#include "Units/project/SplicerClass.h"
#include "Units/timeline/TimeLineClasses.h"
#include "Units/timeline/TimeLineEx.h"
#include "Units/titles/TitleDocumentLoad.h"
#include "platform/widgets/Forms.h"
#include "plx/PlxCollection.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "support/MainWindowSupport.h"
#include "support/ModalSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/TrackingSupport.h"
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
  // The stored span of layer 2 of a document text, -1 when it has none.
  std::pair<int64_t, int64_t> Span(const QString& Text) {
    TFrameTitleTemplate F(nullptr);
    F.SetDuration(Title->CutDuration());
    F.Doc.LoadPlxTemplateFromString(Text);
    auto* Page = dynamic_cast<TPlxPage*>(F.ProjectViewMenu->View()->Pages()->Item(0));
    const TLayerAnimRec* R = LayerAnimRec(dynamic_cast<TPlxLayer*>(Page->Layers()->Item(1)));
    return R ? std::pair{R->CutBegin, R->CutEnd} : std::pair<int64_t, int64_t>{-1, -1};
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
  WithModal<TFormTEMPLATEWizard, int>(
      [&] {
        TL().SelectFrame(Index, false, false);
        TL().OnDblClickFrame(&TL(), Index);
        return 0;
      },
      [&](TFormTEMPLATEWizard* D) {
        EXPECT_EQ(D->windowTitle(), QStringLiteral("Редактирование титров"));
        EXPECT_TRUE(D->ButtonApply->isVisible());
        EXPECT_TRUE(D->ButtonSaveTemplate->isVisible());
        EXPECT_EQ(D->FrameTitleTemplate->TypeItem, 2);
        D->ButtonCancel->click();
      });
  EXPECT_EQ(Title->LayersData, Before);
  EXPECT_EQ(W->HistoryManager->Count(), 0);

  // A span typed for the second text layer, applied.
  WithModal<TFormTEMPLATEWizard, int>(
      [&] {
        TL().SelectFrame(Index, false, false);
        TL().OnDblClickFrame(&TL(), Index);
        return 0;
      },
      [&](TFormTEMPLATEWizard* D) {
        TFrameTitleTemplate* F = D->FrameTitleTemplate;
        TPlxView* V = F->ProjectViewMenu->View();
        auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
        V->UnSelectLayer(false);
        V->SelectLayer(Page->Layers()->Item(1), false);
        F->ProjectViewMenuChangeActiveLayer();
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
