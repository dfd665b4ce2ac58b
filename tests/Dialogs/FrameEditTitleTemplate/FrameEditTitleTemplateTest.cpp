// The title editor frame and its window: modes, the canvas placement, steps, drags on the bar, the
// typed layer time, control states through the widgets, apply (the title's effect and pictures
// kept), playback with the worker and closing while playing, saving as a template.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTabBar>
#include <QScrollBar>
#include <QScrollArea>
#include <chrono>

#include "Dialogs/DlgTemplateWizard/DlgTemplateWizard.h"
#include "Dialogs/EditDlg/EditDlg.h"
#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "engine/media/OldBackend.h"
#include "engine/titles/TitleEditorPlacement.h"
#include "controls/ImageButton.h"
#include "plx/PlxCollection.h"
#include "plx/PlxLayer.h"
#include "plx/PlxManagerFolder.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxProject.h"
#include "plx/PlxUtils.h"
#include "plx/PlxView.h"
#include "support/DesktopSupport.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"
#include "support/TitleFixtures.h"
#include "support/Watchdog.h"

namespace {

// A shown frame in mode Mode over the fixture title.
struct TShownFrame {
  std::unique_ptr<TFrameTitleTemplate> F;
  TTitleFixture Fixture;
  TShownFrame(int Mode, const QString& Name, const QString& Effects = QString()) {
    Fixture = MakeTitleFixture(Name);
    F = std::make_unique<TFrameTitleTemplate>(nullptr);
    F->resize(1000, 640);
    F->show();
    F->SetDuration(Fixture.Duration);
    F->TypeItem = Mode;
    F->TemplateName = Mode == 0 || Mode == 1 ? Fixture.TemplateFile : Fixture.Folder + QStringLiteral("Fixture.acdt");
    F->TemplateData = Fixture.TemplateString;
    F->FEffectsData() = Effects;
    F->FormShow();
  }
  TPlxLayer* Layer(int i) const {
    auto* Page = dynamic_cast<TPlxPage*>(F->ProjectViewMenu->View()->Pages()->Item(0));
    return dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i));
  }
  void Select(int i) const {
    TPlxView* V = F->ProjectViewMenu->View();
    V->UnSelectLayer(false);
    V->SelectLayer(Layer(i), false);
    F->ProjectViewMenuChangeActiveLayer();
  }
};

int LayerCount(TFrameTitleTemplate* F) {
  TPlxView* V = F->ProjectViewMenu->View();
  return V->Pages()->Count() ? dynamic_cast<TPlxPage*>(V->Pages()->Item(0))->Layers()->Count() : 0;
}

TEST(FrameEditTitleTemplate, ModesLoadTheirContent) {
  TWatchdog Dog(180);
  struct Row {
    int Mode;
    int Layers;           // layers on the first page after the show
    bool ActiveText;      // the first text layer is active
    bool BareName;        // TemplateName became the bare name
    const char* Base;     // the first base folder's end ("" when none is set)
  };
  const Row Rows[] = {
      {-1, 0, false, false, ""},
      {0, 5, false, true, "Templates/SLIDE/"},
      {1, 5, false, true, "Templates/TITLE/"},
      {2, 5, true, false, "Templates/TITLE/"},
      {3, 5, true, false, "Templates/TITLE/"},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Mode);
    if (PlxManager) PlxManager->FolderBase.clear();
    TShownFrame S(R.Mode, QStringLiteral("modes-%1").arg(R.Mode + 1));
    ASSERT_TRUE(S.Fixture.Ok);
    EXPECT_EQ(LayerCount(S.F.get()), R.Layers);
    EXPECT_EQ(S.F->ActiveLayer() != nullptr && S.F->ActiveLayer() == S.Layer(0), R.ActiveText);
    EXPECT_EQ(S.F->TemplateName == QStringLiteral("Fixture"), R.BareName);
    const QString Base = PlxManager && !PlxManager->FolderBase.isEmpty() ? PlxManager->FolderBase.first() : QString();
    if (R.Mode < 0) {
      // No mode: no template folders are set.
      EXPECT_FALSE(Base.contains(QStringLiteral("Templates/"))) << Base.toStdString();
    } else {
      EXPECT_TRUE(Base.endsWith(QString::fromLatin1(R.Base))) << Base.toStdString();
    }
    if (R.Mode >= 0) {
      EXPECT_TRUE(PlxManager->FolderAdvance.first().contains(QStringLiteral("VLM Software/TessaroMEDIA/")));
    }
    // The preview stands in the middle of the bar in every mode.
    EXPECT_EQ(S.F->ProgressBar->Position(), S.F->ProgressBar->Max() / 2);
    EXPECT_EQ(S.F->LabelTime->text(), QStringLiteral("00:00:05.000"));
    // Every layer carries a timing record from the start.
    for (int i = 0; i < R.Layers; ++i) EXPECT_NE(LayerAnimRec(S.Layer(i)), nullptr);
    // The preview's clock is open in every mode.
    EXPECT_FALSE(S.F->PlayerTitle()->GetFileName().isEmpty());
  }
}

TEST(FrameEditTitleTemplate, CanvasPlacementFollowsTheRatio) {
  struct Row {
    TPoint Ratio, Video;
    int W, H;
    TTitleCanvasRect Expect;
  };
  const Row Rows[] = {
      {{16, 9}, {0, 0}, 800, 600, {0, 75, 800, 450}},
      {{4, 3}, {0, 0}, 800, 400, {133, 0, 533, 400}},
      {{0, 0}, {1080, 1920}, 800, 400, {287, 0, 225, 400}},
      {{0, 0}, {0, 0}, 640, 640, {0, 140, 640, 360}},
      {{16, 0}, {0, 0}, 640, 360, {0, 0, 640, 360}},  // a zero side counts as none: 16:9
  };
  for (const Row& R : Rows) {
    const TTitleCanvasRect C = TitleCanvasRect(R.W, R.H, TitleEditorRatio(R.Ratio, R.Video));
    EXPECT_EQ(C.Left, R.Expect.Left);
    EXPECT_EQ(C.Top, R.Expect.Top);
    EXPECT_EQ(C.Width, R.Expect.Width);
    EXPECT_EQ(C.Height, R.Expect.Height);
  }
  // A panel without size leaves the canvas as it was.
  const TTitleCanvasRect Empty = TitleCanvasRect(0, 300, TPoint(16, 9));
  EXPECT_EQ(Empty.Width, 0);
  TShownFrame S(2, QStringLiteral("place"));
  const QRect Before = S.F->ProjectViewMenu->geometry();
  S.F->PanelPlxView->resize(0, 0);
  S.F->PlxProjectViewRealign();
  EXPECT_EQ(S.F->ProjectViewMenu->geometry(), Before);
}

TEST(FrameEditTitleTemplate, StepsFollowTheGrid) {
  TShownFrame S(2, QStringLiteral("steps"));
  struct Row {
    int64_t From;
    bool Next;
    int64_t To;
  };
  for (const Row& R : {Row{5023, true, 5050}, Row{5023, false, 4950}, Row{10000, true, 10000}, Row{20, false, 0}}) {
    S.F->ProgressBar->SetPosition(R.From);
    if (R.Next)
      S.F->ButtonNextStepClick();
    else
      S.F->ButtonBackStepClick();
    EXPECT_EQ(S.F->ProgressBar->Position(), R.To) << R.From;
    // A step deselects the layer.
    EXPECT_EQ(S.F->ActiveLayer(), nullptr);
  }
}

TEST(FrameEditTitleTemplate, TypedLayerTimesAndSteps) {
  TShownFrame S(2, QStringLiteral("typed"));
  S.Select(1);
  struct Row {
    const char* Typed;
    int64_t Begin, End;
    const char* Shown;  // the text afterwards ("" when left as typed)
  };
  const Row Rows[] = {
      {"00:00:01.500 - 00:00:04.000", 1500, 4000, ""},
      {"00:00:05.000 - 00:00:03.000", 2900, 3000, "00:00:02.900 - 00:00:03.000"},
      {"00:00:00.000 - 00:00:00.000", 0, 100, "00:00:00.000 - 00:00:00.100"},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Typed);
    S.F->CutEdit->setText(QString::fromLatin1(R.Typed));
    S.F->CutEdit->setCursorPosition(0);
    S.F->CutEditChange();
    EXPECT_EQ(S.F->ProgressBar->CutBegin(), R.Begin);
    EXPECT_EQ(S.F->ProgressBar->CutEnd(), R.End);
    const TLayerAnimRec* Rec = LayerAnimRec(S.Layer(1));
    EXPECT_EQ(Rec->CutBegin, R.Begin);
    EXPECT_EQ(Rec->CutEnd, R.End);
    if (*R.Shown) {
      EXPECT_EQ(S.F->CutEdit->text(), QString::fromLatin1(R.Shown));
    }
  }
  // The step buttons move the span by one preview step; the end button, held, repeats.
  S.F->CutEdit->setText(QStringLiteral("00:00:02.000 - 00:00:08.000"));
  S.F->CutEditChange();
  S.F->CutStepMouseDown(S.F->ButtonUpLeft);
  S.F->CutStepMouseUp();
  EXPECT_EQ(LayerAnimRec(S.Layer(1))->CutBegin, 2050);
  S.F->CutStepMouseDown(S.F->ButtonDownRight);
  S.F->CutStepMouseUp();
  EXPECT_EQ(LayerAnimRec(S.Layer(1))->CutEnd, 7950);
  EXPECT_EQ(S.F->CutEdit->text(), QStringLiteral("00:00:02.050 - 00:00:07.950"));
}

TEST(FrameEditTitleTemplate, DragsOnTheBarSnapToTheCursor) {
  TShownFrame S(2, QStringLiteral("drags"));
  S.Select(1);
  TPosbar* Bar = S.F->ProgressBar;
  Bar->resize(1000, Bar->height());
  Bar->SetPosition(5000);
  // The left handle dragged within 10 pixels of the time cursor snaps onto it.
  S.F->ProgressBarChangePosBegin(msLeftCut);
  Bar->SetCutBegin(4950);
  S.F->ProgressBarChangePosMoving(msLeftCut);
  EXPECT_EQ(Bar->CutBegin(), 5000);
  // Dragged more than 10 pixels away, it no longer snaps in this drag.
  Bar->SetCutBegin(3000);
  S.F->ProgressBarChangePosMoving(msLeftCut);
  Bar->SetCutBegin(4990);
  S.F->ProgressBarChangePosMoving(msLeftCut);
  EXPECT_EQ(Bar->CutBegin(), 4990);
  S.F->ProgressBarChangePosEnd(msLeftCut);
  EXPECT_EQ(LayerAnimRec(S.Layer(1))->CutBegin, 4990);
  EXPECT_EQ(S.F->BarTag, 0);
  // A thumb drag moves the time shown.
  S.F->ProgressBarChangePosBegin(msProgress);
  Bar->SetPosition(7000);
  S.F->ProgressBarChangePosMoving(msProgress);
  S.F->ProgressBarChangePosEnd(msProgress);
  EXPECT_EQ(S.F->LabelTime->text(), QStringLiteral("00:00:07.000"));
}

TEST(FrameEditTitleTemplate, ControlStatesThroughTheWidgets) {
  TShownFrame S(2, QStringLiteral("states"));
  auto Enabled = [&](const char* Name) {
    QWidget* W = S.F->findChild<QWidget*>(QString::fromLatin1(Name));
    return W && W->isEnabled();
  };
  // A text layer is active after the show.
  EXPECT_TRUE(Enabled("MemoText"));
  EXPECT_TRUE(Enabled("CutEdit"));
  EXPECT_TRUE(S.F->ProgressBar->CutMode());
  EXPECT_FALSE(Enabled("ButtonDeleteImage"));
  // A shown title starts on its background page.
  EXPECT_EQ(S.F->PageControlEditor->currentWidget(), S.F->TabSheetBackground);
  S.Select(2);
  EXPECT_FALSE(Enabled("MemoText"));
  EXPECT_TRUE(Enabled("ButtonDeleteImage"));
  EXPECT_EQ(S.F->PageControlEditor->currentWidget(), S.F->TabSheetImage);
  S.F->DeselectLayers();
  S.F->UpdateLayerComponents();
  EXPECT_FALSE(Enabled("CutEdit"));
  EXPECT_FALSE(S.F->ProgressBar->CutMode());
  EXPECT_EQ(S.F->MemoText->toPlainText(), QStringLiteral("Текст надписи"));
  EXPECT_FALSE(S.F->FUpdatingComponents);
}

// Applying keeps the title's effect whether or not its effects were ever looked at, and the
// changed span lands in the document's timing description.
TEST(FrameEditTitleTemplate, ApplyKeepsTheEffectAndStoresTheSpan) {
  const QString Effects = QStringLiteral("<Effects><Preset Name=\"Sepia\"/></Effects>");
  TShownFrame S(2, QStringLiteral("apply"), Effects);
  S.Select(1);
  S.F->CutEdit->setText(QStringLiteral("00:00:03.000 - 00:00:06.000"));
  S.F->CutEditChange();
  S.F->ApplyTitleTemplate();
  EXPECT_EQ(S.F->ModalResult, 6);
  EXPECT_EQ(S.F->FEffectsData(), Effects);
  // The document read back holds the new span.
  TShownFrame Back(-1, QStringLiteral("apply-back"));
  Back.F->SetDuration(10000);
  Back.F->Doc.LoadPlxTemplateFromString(S.F->TemplateData);
  EXPECT_EQ(LayerAnimRec(Back.Layer(1))->CutBegin, 3000);
  EXPECT_EQ(LayerAnimRec(Back.Layer(1))->CutEnd, 6000);
}

// Pictures stay where they are and are never copied onto themselves; a bare template name keeps
// them in the working folder the template was unpacked into.
TEST(FrameEditTitleTemplate, ApplyKeepsPicturesInTheirFolder) {
  struct Row {
    int Mode;
    bool SaveFirst;
  };
  for (const Row& R : {Row{2, false}, Row{1, false}, Row{2, true}}) {
    SCOPED_TRACE(testing::Message() << R.Mode << (R.SaveFirst ? " after a save" : ""));
    TShownFrame S(R.Mode, QStringLiteral("pictures-%1-%2").arg(R.Mode).arg(R.SaveFirst));
    const QString Folder = S.F->PicturesFolder();
    ASSERT_FALSE(Folder.isEmpty());
    EXPECT_NE(QDir(Folder).absolutePath(), QDir::currentPath());
    if (R.SaveFirst) S.F->TemplateName = QStringLiteral("Bare");
    S.F->ApplyTitleTemplate();
    EXPECT_EQ(S.F->ModalResult, 6);
    auto* Pic = dynamic_cast<TPlxLayerPicture*>(S.Layer(2));
    ASSERT_NE(Pic, nullptr);
    const QFileInfo Info(PlxDiskPath(Pic->Image()->FileName()));
    EXPECT_TRUE(Info.isFile()) << Info.filePath().toStdString();
    EXPECT_GT(Info.size(), 0);
    EXPECT_EQ(QDir(Info.absolutePath() + QLatin1Char('/')).absolutePath(), QDir(Folder).absolutePath());
  }
}

// The preview switch: cleared, every layer shows at rest and no pass runs; set again, the layers
// follow the time once more.
TEST(FrameEditTitleTemplate, AnimationSwitchShowsLayersAtRest) {
  TShownFrame S(2, QStringLiteral("switch"));
  S.F->DeselectLayers();
  S.F->ProgressBar->SetPosition(500);
  S.F->UpdateVisibleLayersAt(500);
  // At 0.5 s the second text (shown from 2 s) is fully transparent.
  EXPECT_FLOAT_EQ(S.Layer(1)->Transparent(), 1.0f);
  S.F->CheckBoxLayersAnimation->setChecked(false);
  S.F->CheckBoxLayersAnimationClick();
  EXPECT_FLOAT_EQ(S.Layer(1)->Transparent(), 0.0f);
  const int64_t Passes = S.F->PassCount.load();
  S.F->UpdateVisibleLayersAt(600);
  EXPECT_EQ(S.F->PassCount.load(), Passes);
  EXPECT_FLOAT_EQ(S.Layer(1)->Transparent(), 0.0f);
  S.F->CheckBoxLayersAnimation->setChecked(true);
  S.F->CheckBoxLayersAnimationClick();
  EXPECT_FLOAT_EQ(S.Layer(1)->Transparent(), 1.0f);
}

// Playback runs the pass through the worker while the test repaints and steps; closing while
// playing stops and joins the worker.
TEST(FrameEditTitleTemplate, PlaybackAndClosingWhilePlaying) {
  TWatchdog Dog(180);
  TShownFrame S(2, QStringLiteral("play"));
  S.F->ProgressBar->SetPosition(0);
  const int64_t Before = S.F->PassCount.load();
  S.F->ButtonPlayClick();
  EXPECT_TRUE(S.F->ButtonPlay->Down());
  EXPECT_EQ(S.F->ActiveLayer(), nullptr);
  ASSERT_TRUE(WaitFor([&] {
    QApplication::processEvents();
    S.F->ProjectViewMenu->repaint();
    return S.F->PassCount.load() > Before + 2 && S.F->ProgressBar->Position() > 0;
  }));
  S.F->FrameClose();
  EXPECT_EQ(S.F->Worker(), nullptr);
  EXPECT_FALSE(S.F->ButtonPlay->Down());
  EXPECT_FALSE(S.F->Playing());
}

// Played to its end from a click on the play button: the button shows pause while the title plays
// and comes up again (play) when the title ends, the bar standing at the end.
TEST(FrameEditTitleTemplate, PlayButtonComesUpAtTheEnd) {
  TWatchdog Dog(180);
  TShownFrame S(2, QStringLiteral("playend"));
  // Half a second before the end.
  S.F->ProgressBar->SetPosition(std::max<int64_t>(S.F->ProgressBar->Max() - 500, 0));
  QTest::mouseClick(S.F->ButtonPlay, Qt::LeftButton, Qt::NoModifier, S.F->ButtonPlay->rect().center());
  EXPECT_TRUE(S.F->ButtonPlay->Down()) << "pause while playing";
  ASSERT_TRUE(WaitFor([&] { return !S.F->ButtonPlay->Down(); })) << "play again at the end";
  EXPECT_FALSE(S.F->Playing());
  EXPECT_EQ(S.F->ProgressBar->Position(), S.F->ProgressBar->Max());
  // Another click plays from the start.
  QTest::mouseClick(S.F->ButtonPlay, Qt::LeftButton, Qt::NoModifier, S.F->ButtonPlay->rect().center());
  EXPECT_TRUE(S.F->ButtonPlay->Down());
  EXPECT_LT(S.F->ProgressBar->Position(), S.F->ProgressBar->Max());
  S.F->FrameClose();
}

TEST(FormTEMPLATEWizard, ButtonsByModeAndApplyClosesWithSix) {
  TWatchdog Dog(180);
  const TTitleFixture Fx = MakeTitleFixture(QStringLiteral("wizard"));
  struct Row {
    int Mode;
    bool Save, Apply;
    const char* Caption;
  };
  for (const Row& R : {Row{0, true, false, "Создать заставку"}, Row{1, true, false, "Создать титры"},
                       Row{2, true, true, "Редактирование титров"}, Row{3, false, true, "Редактирование титров"}}) {
    SCOPED_TRACE(R.Mode);
    TFormTEMPLATEWizard W(nullptr);
    W.FrameTitleTemplate->SetDuration(Fx.Duration);
    W.FrameTitleTemplate->TypeItem = R.Mode;
    W.FrameTitleTemplate->TemplateName = Fx.TemplateFile;
    W.FrameTitleTemplate->TemplateData = Fx.TemplateString;
    const int Result = WithModal<TFormTEMPLATEWizard, int>([&] { return W.exec(); },
                                                           [&](TFormTEMPLATEWizard* D) {
                                                             EXPECT_EQ(D->windowTitle(), QString::fromUtf8(R.Caption));
                                                             EXPECT_EQ(D->ButtonSaveTemplate->isVisible(), R.Save);
                                                             EXPECT_EQ(D->ButtonApply->isVisible(), R.Apply);
                                                             EXPECT_TRUE(D->ButtonCancel->isVisible());
                                                             if (R.Apply)
                                                               D->ButtonApply->click();
                                                             else
                                                               D->ButtonCancel->click();
                                                           });
    EXPECT_EQ(Result, R.Apply ? 6 : 2);
    EXPECT_EQ(W.FrameTitleTemplate->Worker(), nullptr);
  }
}

// At the size the editor opens at, every page fits: a click on each tab shows a page that scrolls
// no way sideways and whose every control stands inside it (the text page's style buttons and size
// box, the shape page's values among them).
TEST(FormTEMPLATEWizard, EveryPageFitsTheEditorsSize) {
  TWatchdog Dog(180);
  const TTitleFixture Fx = MakeTitleFixture(QStringLiteral("wizardfit"));
  TFormTEMPLATEWizard W(nullptr);
  W.FrameTitleTemplate->SetDuration(Fx.Duration);
  W.FrameTitleTemplate->TypeItem = 2;
  W.FrameTitleTemplate->TemplateName = Fx.TemplateFile;
  W.FrameTitleTemplate->TemplateData = Fx.TemplateString;
  WithModal<TFormTEMPLATEWizard, int>([&] { return W.exec(); }, [&](TFormTEMPLATEWizard* D) {
    QTabWidget* Tabs = D->FrameTitleTemplate->PageControlEditor;
    QTabBar* Bar = Tabs->tabBar();
    int Scrolled = 0;
    for (int i = 0; i < Tabs->count(); ++i) {
      SCOPED_TRACE(Tabs->tabText(i).toStdString());
      QTest::mouseClick(Bar, Qt::LeftButton, Qt::NoModifier, Bar->tabRect(i).center());
      ASSERT_EQ(Tabs->currentIndex(), i);
      // The page's layout, which the switch only asks for, done now.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      for (QScrollArea* S : Tabs->currentWidget()->findChildren<QScrollArea*>()) {
        if (!S->isVisible() || !S->widget()) continue;
        ++Scrolled;
        EXPECT_EQ(S->horizontalScrollBar()->maximum(), 0) << S->objectName().toStdString();
        for (QWidget* C : S->widget()->findChildren<QWidget*>()) {
          if (!C->isVisible()) continue;
          const int Right = C->mapTo(S->viewport(), QPoint(C->width(), 0)).x();
          EXPECT_LE(Right, S->viewport()->width()) << C->objectName().toStdString();
        }
      }
    }
    EXPECT_GE(Scrolled, 2) << "the text and shape pages are among them";
    D->ButtonCancel->click();
  });
}

// The name the save prompt starts with: the title's first text for a shipped template (whose file
// name is English), a user template's own name, "Мой шаблон" for a title without text.
TEST(FrameEditTitleTemplate, SaveAsTemplateOffersAReadableName) {
  TWatchdog Dog(240);
  TShownFrame S(2, QStringLiteral("savename"));
  const QString Folder = MakeTestDir(QStringLiteral("title-save-name-user"));
  PlxManager->FolderAdvance.prepend(Folder);
  auto* Page = dynamic_cast<TPlxPage*>(S.F->ProjectViewMenu->View()->Pages()->Item(0));
  auto* First = dynamic_cast<TPlxLayerText*>(S.Layer(0));
  auto* Second = dynamic_cast<TPlxLayerText*>(S.Layer(1));
  ASSERT_TRUE(Page && First && Second);
  struct TRow {
    const char* Case;
    QString TemplateName, FirstText, SecondText, Offered;
  } Rows[] = {
      {"a shipped template", QStringLiteral("/opt/tm/Templates/TITLES/STANDART/intro_sunset.acdt"),
       QStringLiteral("  Летний вечер\nна море"), QStringLiteral("Вторая"), QStringLiteral("Летний вечер")},
      {"a first text with a slash", QStringLiteral("intro_sunset.acdt"), QStringLiteral("Вечер 1/2"), QString(),
       QStringLiteral("Вечер 12")},
      {"a blank first text", QStringLiteral("intro_sunset.acdt"), QStringLiteral("   "), QStringLiteral("Вторая строка"),
       QStringLiteral("Вторая строка")},
      {"no text at all", QStringLiteral("intro_sunset.acdt"), QString(), QString(), QStringLiteral("Мой шаблон")},
      {"the user's own template", Folder + QStringLiteral("Заставка 1.acdt"), QStringLiteral("Летний вечер"), QString(),
       QStringLiteral("Заставка 1")},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Case);
    S.F->TemplateName = Row.TemplateName;
    First->Text()->SetText(Row.FirstText);
    Second->Text()->SetText(Row.SecondText);
    QString Offered;
    TModalScript Script({[&](QWidget* W) {
      auto* D = qobject_cast<TEditForm*>(W);
      if (!D) return W->close(), void();
      Offered = D->TextEdit->text();
      D->CancelButton->click();
    }});
    Script.Windows << QStringLiteral("EditForm");
    S.F->TitleSaveTemplate();
    EXPECT_EQ(Offered, Row.Offered);
  }
  PlxManager->FolderAdvance.removeFirst();
}

// Saving as a template: the name prompt's rows, the files written, the file manager asked; a folder
// that cannot be written tells so and changes nothing.
TEST(FrameEditTitleTemplate, SaveAsTemplateNames) {
  TWatchdog Dog(240);
  TUrlCatcher Desktop({QStringLiteral("file")});
  TShownFrame S(2, QStringLiteral("save"));
  const QString Folder = MakeTestDir(QStringLiteral("title-save-user"));
  PlxManager->FolderAdvance.prepend(Folder);
  auto Type = [](const QString& Name) {
    return [Name](QWidget* W) {
      auto* D = qobject_cast<TEditForm*>(W);
      if (!D) return W->close(), void();
      D->TextEdit->setText(Name);
      D->OKButton->click();
    };
  };
  auto CancelPrompt = [](QWidget* W) {
    if (auto* D = qobject_cast<TEditForm*>(W)) D->CancelButton->click();
  };
  {
    // A slash, a question mark, an empty name: the warning or the prompt again; then a good name.
    TModalScript Script({Type(QStringLiteral("a/b")), TModalScript::Ok(), Type(QStringLiteral("why?")),
                         TModalScript::Ok(), Type(QString()), Type(QStringLiteral("Заставка 1"))});
    Script.Windows << QStringLiteral("EditForm");
    S.F->TitleSaveTemplate();
    ASSERT_GE(Script.Texts.size(), 2);
    EXPECT_TRUE(Script.Texts[1].startsWith(QStringLiteral("Имя шаблона не должно содержать следующих знаков:")));
    EXPECT_TRUE(Script.Texts[1].endsWith(QStringLiteral(" \\ / : * ? \" > < |")));
  }
  EXPECT_TRUE(QFileInfo::exists(Folder + QStringLiteral("Заставка 1.acdt")));
  EXPECT_TRUE(QFileInfo::exists(Folder + QStringLiteral("Заставка 1.jpg")));
  EXPECT_FALSE(QFileInfo::exists(Folder + QStringLiteral("Заставка 1.anim")));
  EXPECT_EQ(S.F->TemplateName, QStringLiteral("Заставка 1"));
  EXPECT_EQ(S.F->ModalResult, 6);
  EXPECT_FALSE(Desktop.Urls.isEmpty());
  {
    // An existing name: No asks again, Yes overwrites.
    TModalScript Script({Type(QStringLiteral("Заставка 1")), TModalScript::No(), Type(QStringLiteral("Заставка 1")),
                         TModalScript::Yes()});
    Script.Windows << QStringLiteral("EditForm");
    S.F->TitleSaveTemplate();
    EXPECT_EQ(Script.Seen(), 4);
  }
  {
    // Cancelled: nothing saved.
    TModalScript Script({CancelPrompt});
    Script.Windows << QStringLiteral("EditForm");
    S.F->TitleSaveTemplate();
    EXPECT_FALSE(QFileInfo::exists(Folder + QStringLiteral("Другой.acdt")));
  }
  {
    // A folder that cannot be written (a file stands in its place): the message, the name
    // unchanged, no file manager.
    const QString Blocker = MakeTestDir(QStringLiteral("title-save-locked")) + QStringLiteral("blocker");
    ASSERT_TRUE(WriteTestFile(Blocker, "not a folder"));
    PlxManager->FolderAdvance.prepend(Blocker + QLatin1Char('/'));
    const int Urls = int(Desktop.Urls.size());
    TModalScript Script({Type(QStringLiteral("Закрыто")), TModalScript::Ok()});
    Script.Windows << QStringLiteral("EditForm");
    S.F->TitleSaveTemplate();
    ASSERT_EQ(Script.Texts.size(), 2);
    EXPECT_EQ(Script.Texts[1], QStringLiteral("Ошибка упаковки файла"));
    EXPECT_EQ(S.F->TemplateName, QStringLiteral("Заставка 1"));
    EXPECT_EQ(int(Desktop.Urls.size()), Urls);
    PlxManager->FolderAdvance.removeFirst();
  }
  PlxManager->FolderAdvance.removeFirst();
}

}  // namespace
