// The cutting tool's window on files made at test time: opening a source (and the sources it
// refuses), the drag and the drop, the aspect-ratio menu and the still's caption, the hint and the
// placement, the usage event, the player's edges and the volume pop-up, and the save page: the
// proposal, the source-format test, the quality page it fills and the source-format button after a
// failed save, and an exception while a save is prepared.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <stdexcept>

#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"
#include "Dialogs/DlgCreateVideo/FramePresets.h"
#include "Dialogs/DlgCreateVideo/UploadCredentials.h"
#include "Dialogs/DlgCuttingVideo/DlgCuttingVideo.h"
#include "Dialogs/DlgVolumeCuttingVideo/DlgVolumeCuttingVideo.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "controls/TimePosbar.h"
#include "engine/export/ExportPresets.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/SplicerClass.h"
#include "engine/render/RenderModes.h"
#include "foundation/Consts.h"
#include "foundation/TempManager.h"
#include "foundation/Utils.h"
#include "foundation/Localization.h"
#include "foundation/MessageDialog.h"
#include "platform/base/Registry.h"
#include "platform/media/FFPlayer.h"
#include "platform/widgets/ExtCtrls.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace dlg_cutting_video_test {

// The main window's side as the tool reads it.
struct TCutHost : IProjectHost {
  double GetAspect() override { return 16.0 / 9; }
  void PlayerVideoLayersSetLevelCount(int32_t) override {}
  void SetCaption(const QString&) override {}
  void SetConvFlag(bool V) override { Conv = V; }
  bool ConvFlag() override { return Conv; }
  bool StartPanelShown() const override { return true; }
  bool Conv = false;
};

// A tool whose messages and usage events are recorded instead of shown and sent.
struct TTool {
  TCutHost Host;
  TFormCuttingVideo Form{nullptr, &Host};
  QStringList Messages;
  QStringList Events;
  TTool() {
    Form.ShowMessage = [this](const QString& Text, uint32_t) { Messages << Text; };
    Form.SendUsage = [this](const QString& E, const QString& V) { Events << E + QLatin1Char('|') + V; };
    Form.show();
  }
  ~TTool() { Form.FormClose(); }
  void Open(const QString& File) { Form.OpenSourceVideo(File); }
};

// A small picture file of its own size, H.264 with the pixel format that allows odd sides.
QString SizedClip(const QString& Name, int W, int H, const QString& Sar = QStringLiteral("1")) {
  return MakeMediaFile(Name, {"-f", "lavfi", "-i", QStringLiteral("testsrc2=s=%1x%2:r=25:d=0.2").arg(W + W % 2).arg(H + H % 2),
                              "-vf", QStringLiteral("scale=%1:%2,setsar=").arg(W).arg(H) + Sar, "-c:v", "libx264", "-preset",
                              "ultrafast", "-pix_fmt", W % 2 || H % 2 ? "yuv444p" : "yuv420p"});
}

}  // namespace dlg_cutting_video_test

using namespace dlg_cutting_video_test;

TEST(DlgCuttingVideo, OpensASourceWithOneFragmentOverIt) {
  TWatchdog Dog(120);
  TTool T;
  EXPECT_TRUE(IsCuttingVideoOpen());
  T.Open(MediaFixture(QStringLiteral("luma6s.mp4")));
  TFormCuttingVideo& F = T.Form;
  ASSERT_TRUE(F.SourceOpen()) << T.Messages.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(T.Messages.isEmpty());
  EXPECT_EQ(F.ActivePage(), TFormCuttingVideo::pageCutting);
  ASSERT_EQ(F.CutArray.size(), 1u);
  EXPECT_EQ(F.CutArray[0].CutBegin, 0);
  EXPECT_EQ(F.CutArray[0].CutEnd, 6000);
  EXPECT_EQ(F.CutArray[0].Bitmap.width(), 72);  // the first frame, fitted into 72 x 62
  EXPECT_EQ(F.ListBoxCutting->count(), 1);
  EXPECT_EQ(F.Markers().Begin, 0);
  EXPECT_EQ(F.Markers().End, 6000);
  EXPECT_EQ(F.FFrameDuration, 40000);
  EXPECT_EQ(F.TimePosbar->TimePosbarBlock()->VideoFrameDuration, 40000);
  EXPECT_EQ(F.VideoWidth, 160);
  EXPECT_EQ(F.VideoHeigth, 120);
  EXPECT_EQ(F.CutEndEdit->text(), QStringLiteral("00:00:06.000"));
  EXPECT_TRUE(F.ButtonSourceFormat->isEnabled());
  EXPECT_TRUE(F.ButtonSave->isVisible());
  EXPECT_FALSE(F.PanelTop->isVisible());
  // The thumbnail shows the fragment's first frame.
  EXPECT_EQ(LumaFrameNumber(F.CutArray[0].Bitmap), 0);
  // Adding a fragment after the only one starts it at the source's end: it takes the begin before.
  F.ButtonAddCuttingClick();
  ASSERT_EQ(F.CutArray.size(), 2u);
  EXPECT_EQ(F.CutArray[1].CutBegin, 0);
  EXPECT_EQ(F.ListBoxCutting->currentRow(), 1);
}

TEST(DlgCuttingVideo, RefusedSourcesLeaveNoSource) {
  TWatchdog Dog(120);
  const QString Dir = MakeTestDir(QStringLiteral("cutting-refused"));
  const QString Text = Dir + QStringLiteral("notes.mp4");
  ASSERT_TRUE(WriteTestFile(Text, "this is no video"));
  const QString Sound = Dir + QStringLiteral("tone.mp4");
  ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("audio.m4a")), Sound));
  // A still picture under an extension the tool does not list: no stream long enough to cut.
  const QString Still = Dir + QStringLiteral("still.jpg");
  ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("halves.jpg")), Still));
  for (const QString& File : {Text, Sound, Still, QStringLiteral("opendvd:/nowhere/VIDEO_TS|1")}) {
    SCOPED_TRACE(File.toStdString());
    TTool T;
    T.Open(File);
    EXPECT_FALSE(T.Form.SourceOpen());
    EXPECT_EQ(T.Messages, QStringList{TxtMessageCannotAddVideoFile});
    EXPECT_EQ(T.Form.ActivePage(), TFormCuttingVideo::pageSelectVideo);
    EXPECT_FALSE(T.Form.ButtonNext->isEnabled());
    EXPECT_TRUE(T.Form.Image1->isVisible());
    EXPECT_FALSE(T.Form.Image2->isVisible());
  }
}

TEST(DlgCuttingVideo, AnOddHeightIsMadeEven) {
  TWatchdog Dog(120);
  TTool T;
  T.Open(dlg_cutting_video_test::SizedClip(QStringLiteral("odd.mp4"), 160, 119));
  ASSERT_TRUE(T.Form.SourceOpen());
  EXPECT_EQ(T.Form.VideoHeigth, 120);
  EXPECT_EQ(T.Form.VideoWidth, 161);  // 120 x 160 / 119 = 161.3
}

TEST(DlgCuttingVideo, DragsAndDrops) {
  TWatchdog Dog(120);
  const QString Dir = MakeTestDir(QStringLiteral("cutting-drag"));
  const QString Clip = MediaFixture(QStringLiteral("luma6s.mp4"));
  const QString Other = MediaFixture(QStringLiteral("luma6s.mkv"));
  const QString Sound = Dir + QStringLiteral("tone.mp3");
  ASSERT_TRUE(WriteTestFile(Sound, "ID3"));
  const QString Project = Dir + QStringLiteral("film.prjnsp");
  ASSERT_TRUE(WriteTestFile(Project, "x"));
  const QString Folder = Dir + QStringLiteral("folder.mp4");
  ASSERT_TRUE(QDir().mkpath(Folder));
  struct TCase {
    int32_t Page;
    QStringList Names;
    bool Welcome;
  };
  const TCase Cases[] = {
      {0, {Clip}, true},           {0, {Clip, Other}, false}, {1, {Clip}, false}, {2, {Clip}, false},
      {0, {Sound}, false},         {0, {Project}, false},     {0, {Folder}, false},
      {0, {Dir + "x.txt"}, false},
  };
  for (const TCase& C : Cases) EXPECT_EQ(CutDragAccepted(C.Page, C.Names), C.Welcome) << C.Page << C.Names.join(' ').toStdString();
  // The panel lights only while one video is over it on the source page.
  TTool T;
  EXPECT_TRUE(T.Form.DragEnter({Clip}, QPoint(5, 5)));
  EXPECT_TRUE(T.Form.DropHighlighted());
  T.Form.DragLeave();
  EXPECT_FALSE(T.Form.DropHighlighted());
  EXPECT_FALSE(T.Form.DragEnter({Clip, Other}, QPoint(5, 5)));
  EXPECT_FALSE(T.Form.DropHighlighted());
  // A drop on the save page opens the first of its files that exists.
  T.Open(Clip);
  T.Form.ButtonNextClick();
  ASSERT_EQ(T.Form.ActivePage(), TFormCuttingVideo::pageCreate);
  EXPECT_TRUE(T.Form.Drop({Dir + QStringLiteral("gone.mp4"), Other, Clip}));
  EXPECT_EQ(T.Form.Video->VideoFile, Other);
  EXPECT_EQ(T.Form.ActivePage(), TFormCuttingVideo::pageCutting);
  // A dropped file that is no video ends as a failed open.
  T.Form.Drop({Sound});
  EXPECT_EQ(T.Messages, QStringList{TxtMessageCannotAddVideoFile});
  EXPECT_FALSE(T.Form.SourceOpen());
}

TEST(DlgCuttingVideo, AspectRatioMenu) {
  TWatchdog Dog(120);
  {
    TTool T;
    T.Form.PopupMenuVideoPopup();
    EXPECT_FALSE(T.Form.PopupMenuVideoDARItems->isEnabled());  // the placeholder shows
    T.Open(dlg_cutting_video_test::SizedClip(QStringLiteral("wide1440.mp4"), 1440, 1080));
    ASSERT_TRUE(T.Form.SourceOpen());
    T.Form.SetActivePage(TFormCuttingVideo::pageSelectVideo);
    T.Form.PageControlChange();
    T.Form.PopupMenuVideoPopup();
    EXPECT_TRUE(T.Form.PopupMenuVideoDARItems->isEnabled());
    EXPECT_TRUE(T.Form.PopupMenuVideoDARAuto->isChecked());
    T.Form.SetUserAspect(16, 9);
    EXPECT_EQ(T.Form.Video->VideoSize.Y, 810.f);
    EXPECT_EQ(T.Form.VideoWidth, 1440);
    EXPECT_EQ(T.Form.VideoHeigth, 810);
    EXPECT_EQ(T.Form.Video->DARInfo, TPoint(16, 9));
    EXPECT_EQ(T.Form.Video->PARInfo, TPoint(100, 100));
    EXPECT_FLOAT_EQ(T.Form.FFPlayer->AspectRatio(), 16.f / 9);
    T.Form.PopupMenuVideoPopup();
    EXPECT_TRUE(T.Form.PopupMenuVideoDAR16_9->isChecked());
    T.Form.PopupMenuVideoDARAutoClick();
    EXPECT_EQ(T.Form.VideoHeigth, 1080);
    EXPECT_EQ(T.Form.FFPlayer->AspectRatio(), 0.f);
  }
  // A file that states no ratio: the size's own in lowest terms.
  TTool T;
  T.Open(dlg_cutting_video_test::SizedClip(QStringLiteral("nosar1080.mp4"), 1920, 1080, QStringLiteral("0")));
  ASSERT_TRUE(T.Form.SourceOpen());
  T.Form.PopupMenuVideoDARAutoClick();
  EXPECT_EQ(T.Form.Video->DARInfo, TPoint(16, 9));
  EXPECT_EQ(T.Form.Video->PARInfo, TPoint(120, 120));
}

TEST(DlgCuttingVideo, TheStillsCaptionIsShortened) {
  QFont Font;
  Font.setPointSize(14);
  const QFontMetrics M(Font);
  const QString Name = QStringLiteral("Отпуск на море летом две тысячи двадцать третьего года.mp4");
  EXPECT_EQ(TFormCuttingVideo::ShortenedCaption(QStringLiteral("film.mp4"), 400, M), QStringLiteral("film.mp4"));
  const QString Short = TFormCuttingVideo::ShortenedCaption(Name, 300, M);
  EXPECT_LE(M.horizontalAdvance(Short), 300);
  EXPECT_TRUE(Short.endsWith(QStringLiteral("...да.mp4"))) << Short.toStdString();
  EXPECT_TRUE(Name.startsWith(Short.left(Short.indexOf(QStringLiteral("...")))));
  // However narrow, four characters of the name stay; a long extension is cut to ten and marked.
  EXPECT_EQ(TFormCuttingVideo::ShortenedCaption(Name, 10, M), QStringLiteral("Отпу...да.mp4"));
  EXPECT_EQ(TFormCuttingVideo::ShortenedCaption(QStringLiteral("holiday.abcdefghijkl"), 10, M),
            QStringLiteral("holi...ay.abcdefghi~"));
}

TEST(DlgCuttingVideo, HintPlacementAndTheUsageEvent) {
  TWatchdog Dog(60);
  TRegistry Reg;
  ASSERT_TRUE(TFormCuttingVideo::OpenSettingsKey(Reg));
  for (const char* V : {"FrmCutting_L", "FrmCutting_T", "FrmCutting_W", "FrmCutting_H", TFormCuttingVideo::HintValue})
    Reg.DeleteValue(QLatin1String(V));
  {
    TTool T;
    EXPECT_FALSE(T.Form.PanelHint->isHidden());  // no value: shown
    T.Form.ButtonCloseHintClick();
    EXPECT_TRUE(T.Form.PanelHint->isHidden());
    T.Form.resize(1300, 720);
    QApplication::processEvents();
  }
  EXPECT_TRUE(Reg.ValueExists(QLatin1String(TFormCuttingVideo::HintValue)));
  EXPECT_FALSE(Reg.ReadBool(QLatin1String(TFormCuttingVideo::HintValue), true));
  EXPECT_EQ(Reg.ReadInteger(QStringLiteral("FrmCutting_W"), 0), 1300);
  {
    TTool T;
    EXPECT_TRUE(T.Form.PanelHint->isHidden());  // stored as false: never shown again
    EXPECT_EQ(T.Form.width(), 1300);
    // Closing a maximised window keeps the stored placement.
    T.Form.showMaximized();
    QApplication::processEvents();
    const bool Maximised = T.Form.isMaximized();
    T.Form.FormClose();
    if (Maximised) {
      EXPECT_EQ(Reg.ReadInteger(QStringLiteral("FrmCutting_W"), 0), 1300);
    }
    // Closing without a save sends "Cancel".
    EXPECT_EQ(T.Events, QStringList{QStringLiteral("FnSplitVideo|Cancel")});
  }
  TTool Saved;
  Saved.Host.Conv = true;
  Saved.Form.fConvSrcFormat = true;
  Saved.Form.FormClose();
  EXPECT_EQ(Saved.Events, QStringList{QStringLiteral("FnSplitVideo|SplitOnly")});
  Reg.DeleteValue(QLatin1String(TFormCuttingVideo::HintValue));
}

TEST(DlgCuttingVideo, PlayerEdges) {
  TWatchdog Dog(120);
  TTool T;
  TFormCuttingVideo& F = T.Form;
  T.Open(MediaFixture(QStringLiteral("luma6s.mp4")));
  ASSERT_TRUE(F.SourceOpen());
  TTimePosbarBlock& B = *F.TimePosbar->TimePosbarBlock();
  // The timers' work is done by their handlers here.
  F.TimerSeekPosition->SetEnabled(false);
  F.TimerPosition->SetEnabled(false);
  // Stepping back at 0 does nothing.
  ASSERT_EQ(B.TimePosition(), 0);
  F.ButtonBackStepClick();
  EXPECT_EQ(F.FSeekPosition, 0);
  EXPECT_EQ(B.TimePosition(), 0);
  // A step forward shows the next frame; on the last frame stepping forward is disabled.
  F.ButtonNextStepClick();
  EXPECT_EQ(F.FSeekPosition, 40000);
  ASSERT_TRUE(WaitFor([&] { return F.FFPlayer->CurrentPTS() == 40000; }));
  EXPECT_EQ(B.TimePosition(), 40);
  EXPECT_EQ(LumaFrameNumber(F.FFPlayer->CurrentFrame()), 1);
  // A play inside the selected fragment stops at its end; after its end it runs to the file's end.
  F.CutArray[0].CutEnd = 3000;
  B.SetTimePosition(1000);
  F.ButtonPlayClick();
  EXPECT_EQ(F.FPlayerStopTime, 3000000);
  F.ButtonPlayClick();
  EXPECT_TRUE(F.FFPlayer->Paused());
  B.SetTimePosition(4000);
  F.ButtonPlayClick();
  EXPECT_EQ(F.FPlayerStopTime, -1);
  F.ButtonPlayClick();
  // The player's report at the stop time pauses it.
  F.ButtonPlayClick();
  F.FPlayerStopTime = 3000000;
  F.FFPlayerPosition(true, 3000000);
  EXPECT_FALSE(F.ButtonPlay->Down());
  // On the last frame stepping forward is disabled; play within half a second of the end plays the
  // file again from its start.
  F.FSeekPosition = 5960000;
  F.SeekTimer_Timer();
  ASSERT_TRUE(WaitFor([&] { return F.FFPlayer->CurrentPTS() == 5960000; }));
  F.RefreshNextFrameButton();
  EXPECT_FALSE(F.ButtonNextStep->isEnabled());
  F.ButtonPlayClick();
  EXPECT_TRUE(F.ButtonPlay->Down());
  EXPECT_FALSE(F.FFPlayer->Paused());
  ASSERT_TRUE(WaitFor([&] { return F.FFPlayer->CurrentPTS() != AV_NOPTS_VALUE && F.FFPlayer->CurrentPTS() < 5000000; }));
  F.ButtonPlayClick();
}

TEST(DlgCuttingVideo, VolumePopup) {
  TWatchdog Dog(60);
  TTool T;
  TFormCuttingVideo& F = T.Form;
  T.Open(MediaFixture(QStringLiteral("luma6s.mp4")));
  ASSERT_TRUE(F.SourceOpen());
  F.ButtonMuteClick();
  TFormVolume* P = FormVolumeCuttingVideo();
  ASSERT_NE(P, nullptr);
  EXPECT_TRUE(IsVolumeCuttingVideoShown());
  EXPECT_EQ(P->size(), QSize(42, 90));
  EXPECT_FALSE(P->ButtonMute->isVisibleTo(P));
  EXPECT_EQ(P->PosBarVolume->Max(), 128);
  // Its bottom stands on the mute button's top.
  EXPECT_EQ(P->geometry().bottom() + 1, F.ButtonMute->mapToGlobal(QPoint(0, 0)).y());
  // A change reports at once.
  P->PosBarVolume->SetPosition(64);
  P->PosBarVolumeChangePosEnd(64);
  EXPECT_EQ(F.FPlayerAudioVolume, 64);
  EXPECT_EQ(F.FFPlayer->AudioVolume(), 64);
  // A second click on the button only hides it, without a report.
  P->PosBarVolume->SetPosition(10);
  F.ButtonMuteClick();
  EXPECT_FALSE(P->isVisible());
  EXPECT_EQ(F.FPlayerAudioVolume, 64);
  // The close by its timer (ten seconds without a change) reports the value.
  F.ButtonMuteClick();
  ASSERT_TRUE(P->isVisible());
  EXPECT_EQ(P->PosBarVolume->Position(), 64);
  P->PosBarVolume->SetPosition(100);
  P->TimerCloseTimer();
  EXPECT_EQ(F.FPlayerAudioVolume, 100);
  EXPECT_EQ(F.FFPlayer->AudioVolume(), 100);
}

TEST(DlgCuttingVideo, SaveProposalFilterAndTheSourceFormatTest) {
  TWatchdog Dog(120);
  EXPECT_EQ(CuttingProposedName(QStringLiteral("/v/holiday.mp4"), QStringLiteral(".mp4")),
            QStringLiteral("holiday-Обрезка #XX.mp4"));
  // Every occurrence of the source's extension goes; the output's extension is put after.
  EXPECT_EQ(CuttingProposedName(QStringLiteral("/v/clip.mp4.mp4"), QStringLiteral(".mkv")),
            QStringLiteral("clip-Обрезка #XX.mkv"));
  EXPECT_EQ(TFormCreateVideo::ExtensionFilter(QStringLiteral(".mp4")), QStringLiteral("MP4 файлы (*.mp4)"));
  const QString Dir = MakeTestDir(QStringLiteral("cutting-copy"));
  const QString Webm = Dir + QStringLiteral("clip.webm");
  ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("luma6s.mp4")), Webm));
  struct TCase {
    QString File;
    bool Copyable;
  };
  for (const TCase& C : {TCase{MediaFixture(QStringLiteral("luma6s.mp4")), true},
                         TCase{MediaFixture(QStringLiteral("luma6s.mkv")), true}, TCase{Webm, false}}) {
    SCOPED_TRACE(C.File.toStdString());
    TTool T;
    T.Open(C.File);
    ASSERT_TRUE(T.Form.SourceOpen());
    EXPECT_EQ(T.Form.CanSaveInSourceFormat(), C.Copyable);
    // The save page shows it.
    T.Form.ButtonNextClick();
    EXPECT_EQ(T.Form.ButtonSourceFormat->isEnabled(), C.Copyable);
    // The trial writes nothing.
    EXPECT_FALSE(QFileInfo::exists(TempManager->TempPath() + QFileInfo(C.File).fileName()));
  }
}

TEST(DlgCuttingVideo, QualityPageForTheSource) {
  TWatchdog Dog(120);
  TTool T;
  TFormCuttingVideo& F = T.Form;
  T.Open(MediaFixture(QStringLiteral("luma6s.mp4")));
  ASSERT_TRUE(F.SourceOpen());
  F.CutArray[0].CutEnd = 2500;
  TFormCreateVideo D(&F, nullptr, &F);
  F.ShowPagePresets(0, true);
  EXPECT_TRUE(F.FDatabaseLoaded);
  EXPECT_EQ(F.ModeSelect, -1);
  // The AVI presets: the size limit of full HD, the third codec button's hints.
  F.ShowPageQuality(3);
  ASSERT_NE(D.FrameQuality, nullptr);
  TFrameQuality* Q = D.FrameQuality;
  EXPECT_EQ(Q->HintsForButtons.size(), 3);
  EXPECT_EQ(Q->FDuration, 2500);
  EXPECT_TRUE(Q->ButtonCodecs[1]->isChecked());
  for (int32_t i = 3; i < 6; ++i) EXPECT_FALSE(Q->ButtonCodecs[size_t(i)]->isVisibleTo(Q));
  EXPECT_EQ(F.ModeSelect, 3);
  EXPECT_EQ(D.ModeIndex, 3);
  EXPECT_EQ(D.CategoryIndex, 1);
  EXPECT_EQ(F.VideoWidth, 160);
  EXPECT_EQ(F.VideoHeigth, 120);
  // A portrait source offers its sides exchanged.
  F.Video->MetaInfo.AngleRotate = 90;
  F.ShowPageQuality(3);
  EXPECT_EQ(F.VideoWidth, 120);
  EXPECT_EQ(F.VideoHeigth, 160);
  F.Video->MetaInfo.AngleRotate = 0;
  // A format entry whose default preset keeps the original size, over a 4K source: full HD in the
  // source's proportions, in multiples of 8.
  TFramePagePresets* P = D.FramePagePresets;
  auto Original = std::make_unique<TDevicePresets>(nullptr);
  Original->CopyFrom(P->GetAVIPresets());
  ASSERT_GE(Original->GetDefaultPreset(), 0);
  Original->GetPreset(Original->GetDefaultPreset())->FrameSizeMode = fsmOriginalSize;
  P->LastFormatPresets = std::move(Original);
  P->Category = 0;
  F.Video->VideoSize = TFloatPoint(4096, 2160);
  F.ShowPageQuality(1);
  EXPECT_EQ(Q->EditFrameSize->text(), QStringLiteral("1920x1008"));  // 1920 x 1012.5, 1012 to a multiple of 8
  EXPECT_EQ(F.ModeSelect, 1);
  // A group without a default preset stops after the limits: nothing loaded, the mode kept.
  F.ShowPageQuality(3);
  P->LastFormatPresets = std::make_unique<TDevicePresets>(nullptr);
  F.ShowPageQuality(1);
  EXPECT_TRUE(Q->HintsForButtons.isEmpty());
  EXPECT_EQ(Q->MaxW, 4096);
  EXPECT_EQ(Q->MaxH, 2160);
  EXPECT_EQ(F.ModeSelect, 3);
}

namespace dlg_cutting_video_test {

struct TKeptLogin : IUploadSecretStore {
  QString Kept;
  bool Write(const QString& S) override {
    Kept = S;
    return true;
  }
  QString Read() override { return Kept; }
};

}  // namespace dlg_cutting_video_test

// The site page's login comes from the desktop's secret store; the old scrambled settings value is
// never read.
TEST(DlgCuttingVideo, TheSiteLoginComesFromTheSecretStore) {
  TWatchdog Dog(120);
  const QString Dir = MakeTestDir(QStringLiteral("cutting-login"));
  const QString Saved = TRegistry::FileName();
  TRegistry::SetFileName(Dir + QStringLiteral("reg.conf"));
  {
    TRegistry Reg;
    ASSERT_TRUE(TFormCuttingVideo::OpenSettingsKey(Reg));
    Reg.WriteString(QStringLiteral("UploaderPath"), QStringLiteral("/bin/true"));
    Reg.WriteString(QStringLiteral("FRest"), ScrambleText(QStringLiteral("planted;-;secret00")));
  }
  SetUploadCredentials(std::make_unique<TUploadCredentials>(std::make_unique<TKeptLogin>()));
  ASSERT_TRUE(UploadCredentials().Save(QStringLiteral("ivan"), QStringLiteral("pw")));
  {
    TTool T;
    T.Open(MediaFixture(QStringLiteral("luma6s.mp4")));
    ASSERT_TRUE(T.Form.SourceOpen());
    TFormCreateVideo D(&T.Form, nullptr, &T.Form);
    T.Form.ShowPagePresets(2, true);
    T.Form.ShowPageQuality(4);
    ASSERT_NE(D.FrameQuality, nullptr);
    EXPECT_TRUE(D.FrameQuality->sPanel4->isVisibleTo(D.FrameQuality));
    EXPECT_EQ(D.FrameQuality->EditLoginWeb->text(), QStringLiteral("ivan"));
    EXPECT_EQ(D.FrameQuality->EditPassWeb->text(), QStringLiteral("pw"));
  }
  SetUploadCredentials(nullptr);
  TRegistry::SetFileName(Saved);
}

// A source-format save that failed disables the button for that source only: a new source is copyable
// again, and a cancelled save of it keeps the button.
TEST(DlgCuttingVideo, AFailedSourceFormatSaveIsForgottenWithTheSource) {
  TWatchdog Dog(120);
  TTool T;
  TFormCuttingVideo& F = T.Form;
  T.Open(MediaFixture(QStringLiteral("luma6s.mp4")));
  SetCuttingSourceFormatFailed(true);
  T.Open(MediaFixture(QStringLiteral("luma6s.mkv")));
  EXPECT_FALSE(CuttingSourceFormatFailed());
  SetCuttingSourceFormatFailed(true);
  F.ButtonNextClick();
  ASSERT_EQ(F.ActivePage(), TFormCuttingVideo::pageCreate);
  QString Proposed, Filter, Title;
  F.AskSourceFormatFile = [&](const QString& P, const QString& Fi, const QString& Ti) {
    Proposed = P;
    Filter = Fi;
    Title = Ti;
    EXPECT_TRUE(IsCuttingSourceFormat());
    return QString();
  };
  F.ButtonSourceFormatClick();
  EXPECT_EQ(Proposed, QStringLiteral("luma6s-Обрезка #XX.mkv"));
  EXPECT_EQ(Filter, QStringLiteral("MKV файлы (*.mkv)"));
  EXPECT_EQ(Title, TFormCreateVideo::CuttingSaveTitle);
  EXPECT_TRUE(F.ButtonSourceFormat->isEnabled());
  EXPECT_FALSE(IsCuttingSourceFormat());
  EXPECT_TRUE(F.isVisible());
  EXPECT_EQ(F.CutArray.size(), 1u);
}

// An exception while a save is prepared leaves the click's handler with the tool back as after a
// cancelled save: shown with its fragments, out of the source-format mode, its export dialog gone.
TEST(DlgCuttingVideo, AnExceptionWhileASaveIsPreparedBringsTheToolBack) {
  TWatchdog Dog(120);
  TTool T;
  TFormCuttingVideo& F = T.Form;
  T.Open(MediaFixture(QStringLiteral("luma6s.mp4")));
  F.ButtonNextClick();
  ASSERT_EQ(F.ActivePage(), TFormCuttingVideo::pageCreate);
  F.AskSourceFormatFile = [](const QString&, const QString&, const QString&) -> QString {
    throw std::runtime_error("the save dialog failed");
  };
  F.ButtonSourceFormatClick();
  EXPECT_EQ(FormCreateVideo, nullptr);
  EXPECT_TRUE(F.isVisible());
  EXPECT_EQ(F.CutArray.size(), 1u);
  EXPECT_FALSE(IsCuttingSourceFormat());
  EXPECT_TRUE(IsCuttingVideoOpen());
  EXPECT_TRUE(F.ButtonSourceFormat->isEnabled());
}
