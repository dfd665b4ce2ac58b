/*
 * Drives the video export dialog through its pages by calling its click handlers directly or
 * pressing its buttons, then compares the active page, the button states and the recorded host
 * calls with expected values. A fixture builds the dialog over recorders, so each effect on the
 * opener or the main window shows up as a string in a Calls list or as a changed field. Tests that
 * need a particular moment, such as a running or finished render, jump there with SetActivePage
 * and call EndConvert or FailJob themselves instead of rendering. Message boxes and the player
 * window are modal, so helpers run the action that opens them and answer from a callback.
 */
#include <gtest/gtest.h>

#include <QCommandLinkButton>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>

#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/DlgCreateVideo/ExportTestSupport.h"
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"
#include "engine/export/ExportPresets.h"
#include "engine/preview/PlayerFrm.h"
#include "engine/project/SplicerClass.h"
#include "engine/render/RenderJob.h"
#include "foundation/MessageDialog.h"
#include "foundation/Localization.h"
#include "support/ExportHostRecorder.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"
#include "controls/PosBar.h"
#include "platform/media/FFPlayer.h"
#include "support/ProjectHostRecorder.h"

namespace dlg_create_video_test {

// A dialog over a recording opener and a project whose main window is a recorder; usage events are
// collected instead of sent.
struct TDialogFixture {
  // The frame size and the event sink are in place before the dialog is built. The 1280x720 set
  // here is what the finished-render test expects back when the dialog closes.
  TDialogFixture() {
    Main.Width = 1280;
    Main.Height = 720;
    SetExportEventSink([this](const QString& Event, const QStringList& Values) {
      Events << Event + QLatin1Char(' ') + Values.join(QLatin1Char('|'));
    });
    Dialog = std::make_unique<TFormCreateVideo>(&Opener, &Project);
  }
  // The dialog goes first, while the sink and the recorders it points to still exist. The sink
  // captures this, so it must be cleared before the fixture dies, or a later event would write
  // into a destroyed Events list.
  ~TDialogFixture() {
    Dialog.reset();
    SetExportEventSink(nullptr);
  }
  // Declaration order matters: Project takes the address of Main, and the dialog takes the
  // addresses of Opener and Project, so the things pointed to come first.
  TProjectHostRecorder Main;
  TProjectSplicer Project{&Main};
  TExportHostRecorder Opener;
  std::unique_ptr<TFormCreateVideo> Dialog;
  QStringList Events;
};

// Each row clicks one output kind on a fresh fixture, so Calls holds only what that click caused.
// The whole list is compared, which means an extra or reordered call fails as well.
TEST(FormCreateVideo, OutputKindsLeadToTheirPages) {
  struct Row {
    void (TFormCreateVideo::*Click)();
    // Expected FConvMode after the click; the device and site rows expect -1. The value does not
    // tell the page: 7 still lands on page 0, while 3 and 2 go straight to page 1.
    int32_t Mode;
    QString ConvBtn;
    bool Presets, Sites;
    int32_t Page;
    QStringList Calls;
  };
  const Row rows[] = {
      {&TFormCreateVideo::ButtonAVIVideoClick, 3, "AVI", false, false, 1, {"ShowPagePresets 0 1", "ShowPageQuality 3"}},
      {&TFormCreateVideo::ButtonHDVideoClick, 2, "HD", false, false, 1, {"ShowPagePresets 0 1", "ShowPageQuality 2"}},
      {&TFormCreateVideo::ButtonVideoDevicesClick, -1, "Device", true, false, 0, {"ShowPagePresets 1 1"}},
      {&TFormCreateVideo::ButtonSitesVideoClick, -1, "Internet", false, true, 4, {"ShowPagePresets 1 1"}},
      {&TFormCreateVideo::ButtonOtherFormatsClick, 7, "Other", true, false, 0, {"ShowPagePresets 0 1"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.ConvBtn.toStdString());
    TDialogFixture f;
    // Starts from a nonzero category so that the check for 0 below proves the click resets it.
    f.Dialog->CategoryIndex = 2;
    (f.Dialog.get()->*r.Click)();
    EXPECT_EQ(f.Dialog->FConvMode, r.Mode);
    EXPECT_EQ(f.Main.ConvButton, r.ConvBtn);
    EXPECT_EQ(f.Dialog->PresetsSelect, r.Presets);
    EXPECT_EQ(f.Dialog->SiteSelect, r.Sites);
    EXPECT_EQ(f.Dialog->ActivePage(), r.Page);
    EXPECT_EQ(f.Opener.Calls, r.Calls);
    EXPECT_EQ(f.Dialog->CategoryIndex, 0);
    EXPECT_EQ(f.Main.YouTubeTracker, r.Sites ? QStringLiteral("SaveMenu") : QString());
  }
}

// With a preset set before show(), opening the dialog must by itself reach the state a click on
// the HD button gives: quality page, mode 2 and "HD" as the main window's ConvButton.
TEST(FormCreateVideo, HDPresetAtShowLandsOnTheQualityPage) {
  TDialogFixture f;
  f.Dialog->CreateVideoPreset = CRV_HD;
  f.Dialog->ButtonsVideoSelect = true;
  f.Dialog->show();
  EXPECT_EQ(f.Dialog->ActivePage(), TFormCreateVideo::pageQuality);
  EXPECT_EQ(f.Dialog->FConvMode, 2);
  EXPECT_EQ(f.Main.ConvButton, QStringLiteral("HD"));
  EXPECT_EQ(f.Main.SaveTemplateCount, 1);
  EXPECT_TRUE(f.Main.Calls.contains(QStringLiteral("SetAutosaveEnabled 0")));
  // A preselected kind hides Back on its first page.
  EXPECT_FALSE(f.Dialog->SpeedButtonBack->isVisibleTo(f.Dialog.get()));
  EXPECT_EQ(f.Dialog->SpeedButtonNext->text(), QStringLiteral("Сохранить видео"));
  f.Dialog->close();
}

// Without a preset, the flags set before show() choose the first page. Back and Next follow that
// page: the presets page shows both, the kind buttons neither, the site page only Back.
TEST(FormCreateVideo, NoPresetKeepsThePageOfTheOpener) {
  struct Row {
    bool ShowPresets, Buttons, Sites;
    int32_t Category;
    int32_t Page;
    bool BackVisible, NextVisible;
  };
  const Row rows[] = {
      {true, false, false, 1, TFormCreateVideo::pagePresets, true, true},
      {false, true, false, 0, TFormCreateVideo::pageVideoButtons, false, false},
      {false, false, true, 0, TFormCreateVideo::pageSitePresets, true, false},
  };
  for (const Row& r : rows) {
    TDialogFixture f;
    f.Dialog->ShowPresets = r.ShowPresets;
    f.Dialog->ButtonsVideoSelect = r.Buttons;
    f.Dialog->SiteSelect = r.Sites;
    f.Dialog->CategoryIndex = r.Category;
    f.Dialog->show();
    EXPECT_EQ(f.Dialog->ActivePage(), r.Page);
    // isVisibleTo asks whether the button is hidden relative to the dialog, so the result does not
    // depend on the dialog itself being on screen. The page number is printed on failure to
    // identify the row.
    EXPECT_EQ(f.Dialog->SpeedButtonBack->isVisibleTo(f.Dialog.get()), r.BackVisible) << r.Page;
    EXPECT_EQ(f.Dialog->SpeedButtonNext->isVisibleTo(f.Dialog.get()), r.NextVisible) << r.Page;
    f.Dialog->close();
  }
}

// The presets page over the shipped database, with the first entry of its first group chosen.
static void ChooseFirstFormat(TFormCreateVideo& Dialog, const QTemporaryDir& User) {
  // The order is needed: the database is loaded first, then category, group and device are chosen,
  // each within the one before. The user path lies in the caller's temporary folder, which must
  // outlive the use of the page.
  TFramePagePresets* page = Dialog.FramePagePresets;
  page->LoadDataBaseFrom(AppPath + QStringLiteral("Presets/"), User.path() + QStringLiteral("/Presets/"));
  page->SelectCategory(0);
  page->SelectGroup(1);
  page->SelectDevice(0);
}

TEST(FormCreateVideo, PresetsPageGoesOnOnlyWithAChosenEntry) {
  TDialogFixture f;
  QTemporaryDir user;
  f.Dialog->ButtonsVideoSelect = true;
  f.Dialog->show();
  f.Dialog->ButtonVideoDevicesClick();
  TFramePagePresets* page = f.Dialog->FramePagePresets;
  page->LoadDataBaseFrom(AppPath + QStringLiteral("Presets/"), user.path() + QStringLiteral("/Presets/"));
  page->SelectCategory(1);
  page->SelectGroup(1);
  // The category and group were chosen directly on the page, so the dialog is told to recompute
  // its buttons. The later SelectDevice needs no such call, which is part of what is tested.
  f.Dialog->UpdatePageState();
  ASSERT_EQ(f.Dialog->ActivePage(), TFormCreateVideo::pagePresets);
  // No device chosen yet (the devices have no default entry): the quality page would open empty,
  // so going on is off.
  EXPECT_FALSE(f.Dialog->SpeedButtonNext->isEnabled());
  // The handler is called directly because click() on a disabled button does nothing. This shows
  // that the handler itself also refuses to go on without an entry.
  f.Dialog->SpeedButtonNextClick();
  EXPECT_EQ(f.Dialog->ActivePage(), TFormCreateVideo::pagePresets);
  EXPECT_FALSE(f.Opener.Calls.contains(QStringLiteral("ShowPageQuality 1")));
  // A click on an entry enables it at once.
  page->SelectDevice(0);
  EXPECT_TRUE(f.Dialog->SpeedButtonNext->isEnabled());
  f.Dialog->SpeedButtonNextClick();
  EXPECT_EQ(f.Dialog->ActivePage(), TFormCreateVideo::pageQuality);
  f.Dialog->close();
}

// Back must retrace the route actually taken: through the presets page for other formats, but
// straight to the kind buttons for HD and for sites, where no presets page came in between.
TEST(FormCreateVideo, BackWalksToThePageBefore) {
  TDialogFixture f;
  QTemporaryDir user;
  f.Dialog->ButtonsVideoSelect = true;
  f.Dialog->show();
  f.Dialog->ButtonOtherFormatsClick();
  ChooseFirstFormat(*f.Dialog, user);
  EXPECT_EQ(f.Dialog->ActivePage(), TFormCreateVideo::pagePresets);
  f.Dialog->SpeedButtonNextClick();
  EXPECT_EQ(f.Dialog->ActivePage(), TFormCreateVideo::pageQuality);
  // The quality page is requested with 1 here, although the click on other formats set mode 7.
  EXPECT_EQ(f.Opener.Calls.last(), QStringLiteral("ShowPageQuality 1"));
  f.Dialog->SpeedButtonBackClick();
  EXPECT_EQ(f.Dialog->ActivePage(), TFormCreateVideo::pagePresets);
  // Pressed through the real button this time: it would have no effect if coming back had left
  // Next disabled.
  f.Dialog->SpeedButtonNext->click();
  EXPECT_EQ(f.Dialog->ActivePage(), TFormCreateVideo::pageQuality);
  f.Dialog->SpeedButtonBackClick();
  f.Dialog->SpeedButtonBackClick();
  EXPECT_EQ(f.Dialog->ActivePage(), TFormCreateVideo::pageVideoButtons);
  EXPECT_FALSE(f.Dialog->SpeedButtonBack->isVisibleTo(f.Dialog.get()));

  f.Dialog->ButtonHDVideoClick();
  f.Dialog->SpeedButtonBackClick();
  EXPECT_EQ(f.Dialog->ActivePage(), TFormCreateVideo::pageVideoButtons);
  f.Dialog->ButtonSitesVideoClick();
  f.Dialog->SpeedButtonBackClick();
  EXPECT_EQ(f.Dialog->ActivePage(), TFormCreateVideo::pageVideoButtons);
  f.Dialog->close();
}

TEST(FormCreateVideo, SiteButtonsSendSaveYouTubeOncePerDialog) {
  TDialogFixture f;
  f.Dialog->ButtonSitesVideoClick();
  f.Dialog->PanelSiteYoutubeClick();
  EXPECT_EQ(f.Dialog->ActivePage(), TFormCreateVideo::pageQuality);
  // mid(1) skips the "ShowPagePresets 1 1" recorded by the click that opened the site page,
  // leaving only what the YouTube button caused.
  EXPECT_EQ(f.Opener.Calls.mid(1), (QStringList{"ShowPagePresets 2 1", "ShowPageQuality 4"}));
  f.Dialog->SpeedButtonBackClick();
  f.Dialog->PanelSiteYoutubeClick();
  f.Dialog->PanelSiteVkClick();
  EXPECT_EQ(f.Opener.Calls.last(), QStringLiteral("ShowPageQuality 5"));
  f.Dialog->PanelSiteOdnoklClick();
  EXPECT_EQ(f.Opener.Calls.last(), QStringLiteral("ShowPageQuality 6"));
  // YouTube was pressed twice, yet one event is expected. As the whole list is compared, the other
  // two site buttons must have sent none.
  EXPECT_EQ(f.Events, QStringList{QStringLiteral("SaveYouTube SaveMenu")});
  f.Dialog->PanelSiteYouClick();
  EXPECT_EQ(f.Dialog->ActivePage(), TFormCreateVideo::pagePresets);
}

TEST(FormCreateVideo, FinishedRenderEndsOnTheEndPage) {
  TDialogFixture f;
  // No kind was clicked, so the values the usage event is built from are set by hand. FinalUs is
  // in microseconds: 90 seconds falls into "1-5" minutes, and a project without clips falls into
  // "Менее 5".
  f.Main.ConvButton = QStringLiteral("HD");
  f.Main.FinalUs = 90 * 1000000LL;
  f.Dialog->show();
  f.Dialog->SetActivePage(TFormCreateVideo::pageProgress);
  EXPECT_EQ(ShownMessage([&] { f.Dialog->EndConvert(nullptr); }), TxtMessageConversionFinished);
  EXPECT_EQ(f.Dialog->ActivePage(), TFormCreateVideo::pageEndConvert);
  EXPECT_TRUE(f.Main.Calls.contains(QStringLiteral("SetConvFlag 1")));
  EXPECT_TRUE(f.Main.Calls.contains(QStringLiteral("SetTrkVideoCreate 1")));
  EXPECT_EQ(f.Events, QStringList{QStringLiteral("SaveVideo 1-5|HD|Менее 5")});
  EXPECT_EQ(f.Dialog->GaugeVideo(), 100);
  f.Dialog->EndConvert(nullptr);  // once per render
  EXPECT_EQ(f.Events.size(), 1);
  // Closing from the end page gives Accepted and gives the main window its frame size back.
  f.Main.Width = 320;
  f.Dialog->close();
  EXPECT_EQ(f.Dialog->result(), QDialog::Accepted);
  // The width was overwritten with 320 just before closing, so 1280 can only come from the dialog
  // restoring it.
  EXPECT_EQ(f.Main.Width, 1280);
  EXPECT_EQ(f.Main.Height, 720);
}

TEST(FormCreateVideo, FailedRenderClosesWithoutTheEndPage) {
  TDialogFixture f;
  f.Dialog->show();
  f.Dialog->SetActivePage(TFormCreateVideo::pageProgress);
  // The render form is linked both ways: the dialog owns it, and its Dialog pointer leads back, so
  // that a failure in the job can close the dialog. BeginJob has to succeed before FailJob has a
  // job to fail.
  f.Dialog->frmMain = std::make_unique<TfrmMain>(&f.Project, &f.Main);
  f.Dialog->frmMain->Dialog = f.Dialog.get();
  ASSERT_TRUE(f.Dialog->frmMain->BeginJob());
  // Of the two texts given to FailJob, the second is the one shown to the user; "broken" must not
  // appear in the box.
  EXPECT_EQ(ShownMessage([&] { f.Dialog->frmMain->FailJob(QStringLiteral("broken"), QStringLiteral("Ошибка")); }),
            QStringLiteral("Ошибка"));
  EXPECT_FALSE(f.Dialog->isVisible());
  EXPECT_NE(f.Dialog->ActivePage(), TFormCreateVideo::pageEndConvert);
  EXPECT_FALSE(f.Main.Calls.contains(QStringLiteral("SetConvFlag 1")));
  EXPECT_FALSE(f.Main.Calls.contains(QStringLiteral("SetTrkVideoCreate 1")));
  EXPECT_TRUE(f.Events.isEmpty());
}

// "No" is tried first because it leaves the dialog open for the second pass; "Yes" closes it.
TEST(FormCreateVideo, ClosingDuringARunAsks) {
  TDialogFixture f;
  f.Dialog->show();
  f.Dialog->SetActivePage(TFormCreateVideo::pageProgress);
  // The run is held while the question is open and goes on after "No"; an end the run reaches
  // meanwhile waits for the answer, and "Yes" drops it: no end page, nothing reported as made.
  for (const int32_t answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer);
    QString shown;
    // Starts at -1, a value the check below rejects, so a question that never opened cannot pass
    // as a paused run.
    int32_t pausedWhileAsked = -1;
    WithModal<TMessageForm, int>(
        [&] {
          f.Dialog->SpeedButtonExitClick();
          return 0;
        },
        [&](TMessageForm* Box) {
          shown = Box->findChild<QLabel*>(QStringLiteral("Message"))->text();
          pausedWhileAsked = f.Dialog->PauseTag();
          // Simulates the render reaching its end while the question is still open. The checks
          // after the loop show that this end was dropped: no end page and no "SetConvFlag 1".
          if (answer == IDYES) f.Dialog->EndConvert(nullptr);
          Box->done(answer);
        });
    EXPECT_EQ(shown, TxtConvertConfirmStopConversion);
    EXPECT_EQ(pausedWhileAsked, 1);
    EXPECT_EQ(f.Dialog->isVisible(), answer == IDNO);
    if (answer == IDNO) {
      EXPECT_EQ(f.Dialog->PauseTag(), 0);
    }
  }
  EXPECT_NE(f.Dialog->ActivePage(), TFormCreateVideo::pageEndConvert);
  EXPECT_FALSE(f.Main.Calls.contains(QStringLiteral("SetConvFlag 1")));
  // Closing switches autosave back on, the counterpart of the "SetAutosaveEnabled 0" recorded when
  // the dialog is shown.
  EXPECT_TRUE(f.Main.Calls.contains(QStringLiteral("SetAutosaveEnabled 1")));
}

TEST(FormCreateVideo, EndPageButtonsReportAMissingFile) {
  TDialogFixture f;
  f.Dialog->EndFileName = QStringLiteral("/nonexistent/video.mp4");
  // Opening the file, its folder and the player must each notice the missing file and give the
  // same message.
  for (QPushButton* b : {f.Dialog->ButtonOpenFile, f.Dialog->ButtonOpenFolderFile, f.Dialog->ButtonOpenFilePlayer}) {
    EXPECT_EQ(ShownMessage([&] { b->click(); }), TxtMessageFileNotFoundMaybeDeleted);
  }
}

TEST(FormCreateVideo, SaveVideoValuesAndAudioMixing) {
  struct Row {
    int64_t Seconds;
    int32_t Clips;
    QString Duration, ClipClass;
  };
  // Values sit at or next to the class limits. Exactly 300 seconds is still "1-5", while 601, one
  // second past ten minutes, already counts as "11-20"; 50 clips stay in "21-50" and 51 move to
  // "Более 50".
  const Row rows[] = {{59, 4, "<1", "Менее 5"},   {300, 5, "1-5", "5-10"},    {601, 20, "11-20", "11-20"},
                      {3600, 50, "20-60", "21-50"}, {7201, 51, "Более двух часов", "Более 50"}};
  for (const Row& r : rows)
    EXPECT_EQ(CreateVideoEventValues(r.Seconds * 1000000, QStringLiteral("Other"), r.Clips),
              (QStringList{r.Duration, QStringLiteral("Other"), r.ClipClass}));

  TProjectHostRecorder main;
  TProjectSplicer project(&main);
  TfrmMain form(&project, &main);
  // A null form and a form without videos both answer false, so callers need no check of their own
  // for these two.
  EXPECT_FALSE(GetAudioReplaceMixing(nullptr));
  EXPECT_FALSE(GetAudioReplaceMixing(&form));
  struct Source {
    TRenderAudioMode Mode;
    bool Prepared;
  };
  struct Case {
    std::vector<Source> Sources;
    bool Result;
  };
  // The answer is true as soon as one source has mode tmReplaceMixing and its audio file has no
  // prepared name yet. The last case shows that a source which does not qualify ahead of it does
  // not end the search.
  const Case cases[] = {
      {{{TRenderAudioMode::tmMixing, false}}, false},
      {{{TRenderAudioMode::tmReplaceMixing, false}}, true},
      {{{TRenderAudioMode::tmReplaceMixing, true}}, false},
      {{{TRenderAudioMode::tmReplace, false}, {TRenderAudioMode::tmReplaceMixing, false}}, true},
  };
  for (const Case& c : cases) {
    // One form serves all cases, so the previous case's videos are removed first; otherwise an
    // earlier true source would leak into the next result.
    form.VideoList.clear();
    for (const Source& s : c.Sources) {
      auto v = std::make_unique<TVideo>(&form);
      v->Audio.Mode = s.Mode;
      v->Audio.AudioFiles.push_back({QStringLiteral("a.wav"), s.Prepared ? QStringLiteral("a-end.wav") : QString(), 0, 0});
      form.VideoList.push_back(std::move(v));
    }
    EXPECT_EQ(GetAudioReplaceMixing(&form), c.Result);
  }
  form.VideoList.clear();
}

}  // namespace dlg_create_video_test

namespace dlg_create_video_test {

TEST(FormCreateVideo, PlayerButtonShowsTheFileInThePlayerWindow) {
  TDialogFixture f;
  QTemporaryDir dir;
  f.Dialog->EndFileName = dir.path() + QStringLiteral("/video.mp4");
  // The player button needs an existing file, so a fixture clip is copied to the path the dialog
  // believes it has written.
  ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("gray.mp4")), f.Dialog->EndFileName));
  QString name;
  // Starts with the opposite of the expected value, so the check after the modal fails if the
  // callback never ran. Name, host and visibility are copied out because the window is gone by
  // then.
  bool addShown = true;
  IProjectHost* host = nullptr;
  WithModal<TPlayerFrm, int>(
      [&] {
        f.Dialog->ButtonOpenFilePlayer->click();
        return 0;
      },
      [&](TPlayerFrm* Player) {
        EXPECT_EQ(Player, PlayerFrm);
        name = Player->NameFile;
        host = Player->Host;
        addShown = Player->BitBtnAddPrj->isVisibleTo(Player);
        // The new video plays.
        EXPECT_TRUE(WaitFor([&] { return Player->Player() && Player->Player()->PlayState() == psPlay; }, 30));
        // The length becomes known only some time after opening, so it is polled. The bar counts
        // in thousandths of Duration: a duration of 2000000 gives a Max of 2000.
        EXPECT_TRUE(WaitFor([&] { return Player->ProgressBar->Max() == Player->Duration() / 1000 &&
                                         Player->Duration() > 1900000; }, 30));
        Player->reject();
      });
  EXPECT_EQ(name, f.Dialog->EndFileName);
  EXPECT_EQ(host, static_cast<IProjectHost*>(&f.Main));
  EXPECT_FALSE(addShown);
  // The global pointer names the window only while it is open; it must be null again after
  // closing.
  EXPECT_EQ(PlayerFrm, nullptr);
}

}  // namespace dlg_create_video_test

namespace dlg_create_video_test {

TEST(FormCreateVideo, EntryWithoutPresetsLeavesNextDisabled) {
  TDialogFixture f;
  TShippedPresetsPage presets;
  auto* quality = new TFrameQuality();
  f.Dialog->SetFrameQuality(quality);
  // A device entry attached to a real group but holding no presets, so the quality page has
  // nothing to offer and shows no first codec button.
  TDevicePresets empty(presets.Page.DatabasePresets->GetSection(0)->GetGroup(0));
  quality->LoadPresets(&empty, TPoint(1280, 720), 60000, presets.Page.DatabasePresets.get(), false);
  EXPECT_EQ(quality->ButtonCodecs[0]->isVisibleTo(quality), false);
  f.Dialog->SetActivePage(TFormCreateVideo::pageQuality);
  f.Dialog->UpdatePageState();
  EXPECT_FALSE(f.Dialog->SpeedButtonNext->isEnabled());
  // The same page is loaded again with real presets while size, length and database stay the same,
  // so the presets alone explain why Next becomes enabled. UpdatePageState must follow each load
  // for the button to reflect it.
  quality->LoadPresets(presets.Page.GetMPeg4Presets(), TPoint(1280, 720), 60000, presets.Page.DatabasePresets.get(),
                       false);
  f.Dialog->UpdatePageState();
  EXPECT_TRUE(f.Dialog->SpeedButtonNext->isEnabled());
}

}  // namespace dlg_create_video_test
