// The slideshow wizard in the main window: its way in from the menu, and the project its generation
// builds into the window (clips in the wizard's order with their cut, turn, crop and mute, titles,
// transitions of each style, music, a cancel part way, files that no longer read, a failure part
// way), the usage record it closes and the kind of project it leaves.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <memory>
#include <set>

#include "Dialogs/DlgWizardProject/DlgWizardProject.h"
#include "controls/DlgProgressEvent.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/NumberEdits.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "engine/transitions/TransitionTables.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "program/window/Main.h"
#include "support/CraftedJpeg.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"
#include "support/TrackingSupport.h"
#include "support/Watchdog.h"

namespace {

class MainWizardProject : public TTrackingServerTest {
protected:
  void SetUp() override {
    TTrackingServerTest::SetUp();
    ProgramClosing = false;
    TProjectSplicer::DelBkpFromRegisrty();
    Folder = MakeTestDir(QStringLiteral("wizardgen"));
    const QRgb Colours[] = {qRgb(220, 40, 40), qRgb(40, 200, 40), qRgb(40, 40, 220)};
    for (int i = 0; i < 3; ++i) {
      QImage I(320, 240, QImage::Format_RGB32);
      I.fill(Colours[i]);
      Photos << Folder + QStringLiteral("photo%1.png").arg(i);
      ASSERT_TRUE(WriteTestFile(Photos.back(), EncodedPicture(I, "png")));
    }
    Video = MediaFixture(QStringLiteral("gray.mp4"));
    Sound = MediaFixture(QStringLiteral("audio.m4a"));
    W = std::make_unique<TMainForm>();
    W->resize(1200, 800);
    W->show();
    QApplication::processEvents();
    // The window's usage record: a new project, neither saved nor exported.
    W->fTrkTpPrj = 1;
    W->fTrkPrjSave = false;
    W->fTrkVideoCreate = false;
  }
  void TearDown() override {
    Wizard.reset();
    W.reset();
    TProjectSplicer::DelBkpFromRegisrty();
    ProgramClosing = false;
    TTrackingServerTest::TearDown();
  }

  // A new wizard of the window, its files: the three photos, then the video trimmed to 0.4 .. 1.6 s,
  // turned and muted.
  TFormWizardProject& NewWizard() {
    Wizard = TMainForm::WizardFactory.Make(TMainForm::wkSlideshow);
    EXPECT_NE(Wizard, nullptr);
    auto* F = qobject_cast<TFormWizardProject*>(Wizard->Window());
    EXPECT_NE(F, nullptr);
    F->AddFiles({Photos[0], Photos[1], Video, Photos[2]}, false);
    EXPECT_EQ(F->FileItems.size(), 4u);
    TWizardFileItem& V = F->FileItems[2];
    V.CutBegin = 400;
    V.Duration = 1200;
    V.RotateAngle = 90;
    V.IsVideoMute = true;
    return *F;
  }
  // Generation, the progress window's end awaited.
  void Generate(TFormWizardProject&) { Wizard->GenerateProject(*W); }
  TFrameList& Frames() const { return W->TimeLineEx->FrameList(); }
  QList<TVideoItemType> Kinds() const {
    QList<TVideoItemType> K;
    for (int32_t i = 0; i < Frames().Count(); ++i) K << Frames().GetFrame(i)->DataPointer->TypeItem;
    return K;
  }
  std::vector<int32_t> Indexes() const {
    std::vector<int32_t> I;
    for (int32_t i = 0; i < Frames().Count(); ++i) I.push_back(Frames().GetFrame(i)->EffectIndex());
    return I;
  }
  // The set's indexes taken in turn from its first, Count of them.
  static std::vector<int32_t> InTurn(const char* Set, int32_t Count) {
    const std::vector<int32_t> S =
        TFormWizardProject::ReadTransitionSet(TFormWizardProject::TransitionSetsFolder() + QString::fromLatin1(Set), TransitionCount);
    std::vector<int32_t> R;
    for (int32_t i = 0; i < Count && !S.empty(); ++i) R.push_back(S[size_t(i) % S.size()]);
    return R;
  }

  QString Folder, Video, Sound;
  QStringList Photos;
  std::unique_ptr<TMainForm> W;
  std::unique_ptr<TMainForm::IProjectWizard> Wizard;
};

const QString Intro() { return AppPath + QStringLiteral("Templates/TITLES/STANDART/intro_plain.acdt"); }

}  // namespace

// The menu item is there; the wizard opens from it and a cancel changes nothing.
TEST_F(MainWizardProject, TheMenuOpensTheWizardAndACancelChangesNothing) {
  TWatchdog Dog(180);
  QAction* Item = W->MenuItem(QStringLiteral("ItemNewWizardProject"));
  ASSERT_NE(Item, nullptr);
  W->ApplyCommandAvailability(qobject_cast<QMenu*>(Item->parent()));
  EXPECT_TRUE(Item->isEnabled());
  EXPECT_EQ(Item->text(), QStringLiteral("Быстрое создание видео"));
  for (const char* Postcard : {"ItemNewWizardPostcard", "MI_VideoCardNew"}) {
    QAction* P = W->MenuItem(QString::fromLatin1(Postcard));
    ASSERT_NE(P, nullptr);
    W->ApplyCommandAvailability(qobject_cast<QMenu*>(P->parent()));
    EXPECT_FALSE(P->isEnabled()) << Postcard;
  }
  W->Editor->Modified = false;
  bool Shown = false;
  WithModal<TFormWizardProject, int>(
      [&] {
        Item->trigger();
        return 0;
      },
      [&](TFormWizardProject* F) {
        Shown = F->isVisible();
        EXPECT_FALSE(W->isEnabled());
        F->ButtonClose->click();
      });
  EXPECT_TRUE(Shown);
  EXPECT_TRUE(W->isEnabled());
  EXPECT_EQ(W->Editor->Count(), 0);
  EXPECT_FALSE(W->Editor->Modified);
  EXPECT_EQ(W->fTrkTpPrj, 1);
}

// The generation over the styles, titles, music and a cancel.
TEST_F(MainWizardProject, TheProjectGenerationBuilds) {
  TWatchdog Dog(600);
  struct TRow {
    const char* Name;
    int32_t Style;  // 0 none, 1 random, 2 simple, 3 dissolving, 4 art
    double Opening;  // seconds, 0 for none
    bool Closing;
    bool Music, Faders;
    int32_t CancelAt;  // the file the cancel comes at, -1 for none
  };
  const std::vector<TRow> Rows = {
      {"no transitions, nothing else", 0, 0, false, false, true, -1},
      {"simple, a 7 s opening and a closing title, music", 2, 7, true, true, true, -1},
      {"dissolving, a 3 s opening title, music without fades", 3, 3, false, true, false, -1},
      {"art", 4, 0, false, false, true, -1},
      {"random", 1, 0, true, false, true, -1},
      {"cancelled at the third file, a closing title and music", 2, 0, true, true, true, 2},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    W->Editor->Modified = false;
    W->MI_NewProjectClick(false);
    ASSERT_EQ(Frames().Count(), 0);
    TFormWizardProject& F = NewWizard();
    TImageButton* Styles[] = {F.ButtonNoTransition, F.ButtonRndTransition, F.ButtonSimpleTransition,
                              F.ButtonDissolvingTransition, F.ButtonArtTransition};
    F.ButtonTransitionClick(Styles[R.Style]);
    F.Random.seed(11);
    if (R.Opening > 0) {
      F.FirstBMP = std::make_unique<TBitmap32>(1920, 1080);
      F.FirstTemplateFile = Intro();
      F.FirstFileName = QStringLiteral("StartSlide.bmp");
      F.EditTitleBgnDur->SetValue(R.Opening);
    }
    if (R.Closing) {
      F.SecondBMP = std::make_unique<TBitmap32>(1920, 1080);
      F.SecondTemplateFile = Intro();
      F.SecondFileName = QStringLiteral("FinishSlide.bmp");
      F.EditTitleEndDur->SetValue(2.3);
    }
    TTrackList& Music = *W->TimeLineEx->TrackList;
    Music.FadersEnabled = R.Faders;
    Music.Volume = 60;
    if (R.Music) {
      auto T = std::make_unique<TMusicTrack>(F.TempTrackList.get());
      T->FileName = Sound;
      T->Duration = 2000;
      T->CutBegin = 300;
      T->CutEnd = 1800;
      F.TempTrackList->AddTrack(std::move(T), true);
    }
    // The Cancel pressed while the file before CancelAt becomes a clip: the next progress step
    // finds it.
    if (R.CancelAt >= 0)
      F.BeforeFileConversion = [&](int32_t Index) {
        if (Index != R.CancelAt - 1) return;
        auto* P = qobject_cast<TFormProgressEvent*>(QApplication::activeModalWidget());
        ASSERT_NE(P, nullptr);
        P->ButtonCancel->click();
      };
    Generate(F);

    // The clips: titles at either end, the files in the wizard's order, up to a cancel.
    QList<TVideoItemType> Want;
    if (R.Opening > 0) Want << tiTitle;
    const QList<TVideoItemType> Files{tiPhoto, tiPhoto, tiVideo, tiPhoto};
    Want += Files.mid(0, R.CancelAt >= 0 ? R.CancelAt : 4);
    if (R.Closing) Want << tiTitle;
    ASSERT_EQ(Kinds(), Want);
    EXPECT_EQ(W->Editor->Count(), Frames().Count());
    const int32_t First = R.Opening > 0 ? 1 : 0;
    for (int32_t i = 0; i < Frames().Count(); ++i) EXPECT_EQ(Frames().GetFrame(i)->DataPointer, W->Editor->List[size_t(i)].get());
    EXPECT_EQ(Frames().GetFrame(First)->DataPointer->Duration, 7000);
    if (R.CancelAt < 0 || R.CancelAt > 2) {
      auto* V = dynamic_cast<TVideoItemFile*>(Frames().GetFrame(First + 2)->DataPointer);
      ASSERT_NE(V, nullptr);
      EXPECT_EQ(V->CutBegin, 400);
      EXPECT_EQ(V->CutEnd, 1600);
      EXPECT_EQ(V->GetAngleRotate(), 90);
      EXPECT_TRUE(V->Mute);
      EXPECT_TRUE(Frames().GetFrame(First + 2)->IconsVisible[iiRotate]);
    }
    if (R.Opening > 0) {
      const TVideoItem* T = Frames().GetFrame(0)->DataPointer;
      EXPECT_EQ(T->Duration, TFormWizardProject::TitleDurationMs(R.Opening));
      if (R.Style != 0) {
        EXPECT_EQ(T->Transition.Duration, std::min<int64_t>(2000, T->Duration / 2));
      }
      EXPECT_TRUE(QFileInfo::exists(static_cast<const TVideoItemTitles*>(T)->TitleFile));
    }
    if (R.Closing) {
      EXPECT_EQ(Frames().GetFrame(Frames().Count() - 1)->DataPointer->Duration, 2300);
    }

    // The transitions of the style, titles included.
    const std::vector<int32_t> I = Indexes();
    switch (R.Style) {
      case 0:
        for (int32_t i = 0; i < Frames().Count(); ++i) {
          EXPECT_EQ(Frames().GetFrame(i)->DataPointer->Transition.Duration, 0) << i;
          EXPECT_EQ(Frames().GetFrame(i)->EffectDuration(), Frames().GetFrame(i)->MinEffectDuration()) << i;
        }
        break;
      case 1:
        for (int32_t x : I) EXPECT_TRUE(x >= 0 && x < TransitionCount) << x;
        break;
      case 2: EXPECT_EQ(I, InTurn("Simple.dat", Frames().Count())); break;
      case 3: EXPECT_EQ(I, InTurn("Dissolving.dat", Frames().Count())); break;
      case 4: EXPECT_EQ(I, InTurn("Art.dat", Frames().Count())); break;
    }
    for (int32_t i = 0; i < Frames().Count(); ++i)
      EXPECT_EQ(Frames().GetFrame(i)->DataPointer->Transition.Index, Frames().GetFrame(i)->EffectIndex()) << i;

    // The music: the list's fades (none when they are off) and volume, an envelope point at each end.
    const int32_t Tracks = R.Music && R.CancelAt < 0 ? 1 : 0;
    ASSERT_EQ(Music.Count(), Tracks);
    if (Tracks) {
      const TMusicTrack* T = Music.GetTrack(0);
      EXPECT_EQ(T->FileName, Sound);
      EXPECT_EQ(T->FaderIn, R.Faders ? Music.FadersStart : 0);
      EXPECT_EQ(T->FaderOut, R.Faders ? Music.FadersEnd : 0);
      EXPECT_EQ(T->VolumeTrack, 60);
      std::set<int64_t> Times;
      for (const TVolumePoint& P : T->VolumeMapControl->Points()) Times.insert(P.Time);
      EXPECT_TRUE(Times.count(300) && Times.count(1800));
    }
    // The project, not an undo step, and the record of a project the wizard built.
    EXPECT_TRUE(W->Editor->Modified);
    EXPECT_EQ(W->fTrkTpPrj, 3);
    EXPECT_FALSE(W->fTrkPrjSave);
    EXPECT_FALSE(W->fTrkVideoCreate);
    EXPECT_FALSE(StoryboardBatchEdit);
    EXPECT_FALSE(W->fPlxUpdating);
    EXPECT_TRUE(bool(W->TimeLineEx->OnSelectFrame()));
    EXPECT_TRUE(F.SkippedFiles().isEmpty());
    Wizard.reset();
    Music.Clear(true, false);
    W->fTrkTpPrj = 1;
  }
  ASSERT_TRUE(TTrackingAPI::FinalSDK());
  // The generation closed the report of the project before it: a new project left unsaved.
  const QStringList Sent = SentUsageEventsWithValues(Server, {QStringLiteral("FnNewProject"), QStringLiteral("FnFastVideo")}, 1);
  EXPECT_GE(Sent.count(QStringLiteral("FnNewProject|Cancel")), int(Rows.size())) << Sent.join(" ").toStdString();
}

// Random: every transition of the tables is drawn as often, the last one too, whatever the main
// window's browser shows; the Dissolving set wins over the others when more than one is down.
TEST_F(MainWizardProject, RandomDrawsEveryTransitionAndSetsTakeTurns) {
  TWatchdog Dog(300);
  TFormWizardProject& F = NewWizard();
  F.ButtonTransitionClick(F.ButtonRndTransition);
  // The main window's browser on one transition.
  W->ImageEnMViewTransitions->Clear();
  W->ImageEnMViewTransitions->AppendImage();
  Generate(F);
  ASSERT_EQ(Frames().Count(), 4);
  std::set<int32_t> Seen;
  for (int32_t Seed = 0; Seed < 200; ++Seed) {
    F.Random.seed(uint32_t(Seed));
    F.ApplyTransitions();
    for (int32_t x : Indexes()) {
      ASSERT_GE(x, 0);
      ASSERT_LT(x, TransitionCount);
      Seen.insert(x);
    }
  }
  EXPECT_TRUE(Seen.count(TransitionCount - 1)) << "the last transition is never drawn";
  EXPECT_GT(Seen.size(), size_t(TransitionCount) * 9 / 10);
  // Two set styles down: "Растворение" comes first, then "Простые", then "Художественные".
  F.ButtonRndTransition->SetDown(false);
  F.ButtonSimpleTransition->SetDown(true);
  F.ButtonArtTransition->SetDown(true);
  F.LoadTransitionSet();
  F.ApplyTransitions();
  EXPECT_EQ(Indexes(), InTurn("Simple.dat", 4));
  F.ButtonDissolvingTransition->SetDown(true);
  F.LoadTransitionSet();
  F.ApplyTransitions();
  EXPECT_EQ(Indexes(), InTurn("Dissolving.dat", 4));
  // The sequence starts again with each set.
  EXPECT_EQ(F.FTransitionIndex, 4 % int32_t(InTurn("Dissolving.dat", 100).size()));
  // A set style whose file gave nothing: every clip the first transition.
  F.ArrTransition.clear();
  F.ApplyTransitions();
  EXPECT_EQ(Indexes(), std::vector<int32_t>(4, 0));
}

// Files that are not what their names say, or too large, get their fallbacks on the files page and
// are named at generation; odd names come through; the rest of the project is built.
TEST_F(MainWizardProject, BadFilesGetTheirFallbacks) {
  TWatchdog Dog(300);
  Wizard = TMainForm::WizardFactory.Make(TMainForm::wkSlideshow);
  auto* F = qobject_cast<TFormWizardProject*>(Wizard->Window());
  ASSERT_NE(F, nullptr);
  const QString Text = Folder + QStringLiteral("notes.jpg");
  ASSERT_TRUE(WriteTestFile(Text, "a text, not a picture"));
  const QString Silent = MakeMediaFile(QStringLiteral("wizard-silent.mp4"),
                                       {"-f", "lavfi", "-i", "sine=frequency=440:duration=0.5", "-c:a", "aac"});
  QImage Small(64, 48, QImage::Format_RGB32);
  Small.fill(Qt::darkCyan);
  const QByteArray Whole = EncodedPicture(Small, "jpeg");
  // A real picture whose header declares a size beyond the readers' limit.
  const QString Huge = Folder + QStringLiteral("huge.jpg");
  ASSERT_TRUE(WriteTestFile(Huge, WithDeclaredJpegSize(Whole, 60000, 60000)));
  const QString Truncated = Folder + QStringLiteral("cut.jpg");
  ASSERT_TRUE(WriteTestFile(Truncated, Whole.left(Whole.size() / 2)));
  const QString Quoted = Folder + QStringLiteral("say \"cheese\".png");
  const QString Broken = Folder + QStringLiteral("two\nlines.png");
  for (const QString& N : {Quoted, Broken}) ASSERT_TRUE(WriteTestFile(N, EncodedPicture(Small, "png")));
  F->AddFiles({Text, Huge, Silent, Truncated, Quoted, Broken}, false);
  ASSERT_EQ(F->FileItems.size(), 6u);
  // A picture that does not read shows 7 s on the bare frame; the video without a picture is grey.
  EXPECT_EQ(F->FileItems[0].Duration, 7000);
  EXPECT_EQ(F->FileItems[1].Duration, 7000);
  EXPECT_TRUE(F->FileItems[2].IsVideoFile);
  for (int32_t i = 0; i < 6; ++i) EXPECT_TRUE(F->BrowserFiles->HasThumbnail(i)) << i;
  TModalScript Script({TModalScript::Ok()});
  Generate(*F);
  // The truncated picture, whose half does not decode, goes with them.
  EXPECT_EQ(Kinds(), (QList<TVideoItemType>{tiPhoto, tiPhoto}));
  EXPECT_EQ(F->SkippedFiles(), (QStringList{Text, Huge, Silent, Truncated}));
  ASSERT_EQ(Script.Texts.size(), 1);
  EXPECT_TRUE(Script.Texts[0].endsWith(QStringLiteral("notes.jpg\nhuge.jpg\nwizard-silent.mp4\ncut.jpg")));
  EXPECT_EQ(static_cast<TVideoItemPhoto*>(W->Editor->List[0].get())->PhotoFile, Quoted);
  EXPECT_EQ(static_cast<TVideoItemPhoto*>(W->Editor->List[1].get())->PhotoFile, Broken);
}

// A file gone before "ГОТОВО" is left out and named; the rest of the project is built.
TEST_F(MainWizardProject, FilesThatNoLongerReadAreNamed) {
  TWatchdog Dog(300);
  TFormWizardProject& F = NewWizard();
  const QString Gone = Folder + QStringLiteral("gone «фото».png");
  ASSERT_TRUE(QFile::copy(Photos[1], Gone));
  F.AddFiles({Gone}, false);
  const QString Broken = Folder + QStringLiteral("broken.png");
  ASSERT_TRUE(WriteTestFile(Broken, "this is no picture"));
  F.AddFiles({Broken}, false);
  ASSERT_EQ(F.FileItems.size(), 6u);
  ASSERT_TRUE(QFile::remove(Gone));
  TModalScript Script({TModalScript::Ok()});
  Generate(F);
  EXPECT_EQ(Kinds(), (QList<TVideoItemType>{tiPhoto, tiPhoto, tiVideo, tiPhoto}));
  EXPECT_EQ(F.SkippedFiles(), (QStringList{Gone, Broken}));
  ASSERT_EQ(Script.Texts.size(), 1);
  EXPECT_EQ(Script.Texts[0], TxtClipCannotLoadFileDamaged + QStringLiteral("\n\ngone «фото».png\nbroken.png"));
}

// A failure part way: the clips made so far stay, and the thumbnails, the overlay timers and the
// timeline's events come back.
TEST_F(MainWizardProject, AFailurePartWayLeavesTheWindowWorking) {
  TWatchdog Dog(300);
  TFormWizardProject& F = NewWizard();
  F.BeforeFileConversion = [](int32_t Index) {
    if (Index == 2) throw std::runtime_error("a conversion that fails");
  };
  const bool ViewTimer = W->TimerPLXUpdate && W->TimerPLXUpdate->Enabled();
  Generate(F);
  EXPECT_EQ(Kinds(), (QList<TVideoItemType>{tiPhoto, tiPhoto}));
  EXPECT_FALSE(W->fPlxUpdating);
  EXPECT_FALSE(StoryboardBatchEdit);
  if (W->TimerPLXUpdate) {
    EXPECT_EQ(W->TimerPLXUpdate->Enabled(), ViewTimer);
  }
  EXPECT_TRUE(bool(W->TimeLineEx->OnSelectFrame()));
  // The storyboard pictures of the clips made are rendered: the renderer runs again.
  ASSERT_TRUE(WaitFor([] { return ThumbnailPicturesSettled(); }));
  for (int32_t i = 0; i < Frames().Count(); ++i) EXPECT_FALSE(Frames().GetFrame(i)->Bitmap32->Empty()) << i;
}

// The preview takes the built project's first clip (a photo) on an opener thread: the window's
// thread only waits for it, answering its events, and opens none of it itself.
TEST_F(MainWizardProject, ThePreviewOpensTheFirstClipAwayFromTheWindowsThread) {
  TWatchdog Dog(300);
  TFormWizardProject& F = NewWizard();
  ASSERT_NE(W->FFPlayers, nullptr);
  const std::shared_ptr<TSlotOpens> Opens = CountSlotOpens(*W->FFPlayers);
  Generate(F);
  EXPECT_EQ(Opens->OnWindowThread.load(), 0);
  EXPECT_GE(Opens->Away.load(), 1);
  EXPECT_EQ(W->FFPlayers->FilePlayIndex(), 0);
  EXPECT_EQ(Kinds(), (QList<TVideoItemType>{tiPhoto, tiPhoto, tiVideo, tiPhoto}));
}

// Without a ratio of its own the project is built in 16:9 and keeps it (a project that followed
// its first clip's shape would reopen otherwise); a ratio of its own stays.
TEST_F(MainWizardProject, TheProjectIsSixteenByNineUnlessItHasARatio) {
  TWatchdog Dog(300);
  for (const TPoint Own : {TPoint(0, 0), TPoint(4, 3)}) {
    SCOPED_TRACE(Own.X);
    W->Editor->Modified = false;
    W->MI_NewProjectClick(false);
    W->Editor->SetRatio(Own);
    W->Editor->SetAutoRatio(Own == TPoint(0, 0));
    TFormWizardProject& F = NewWizard();
    Generate(F);
    const TPoint Want = Own == TPoint(0, 0) ? TPoint(16, 9) : Own;
    EXPECT_EQ(W->Editor->Ratio(), Want);
    EXPECT_FALSE(W->Editor->AutoRatio());
    if (Own == TPoint(0, 0)) {
      EXPECT_EQ(W->TimeLineEx->StoryBoardRatioX() * 9, W->TimeLineEx->StoryBoardRatioY() * 16);
    }
    Wizard.reset();
  }
}
