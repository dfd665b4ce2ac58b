// Saving the project as a video from an offscreen main window, as a user does it: the File menu's
// item, the quality or presets page, the file dialog, the run and its end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QProgressBar>
#include <QTest>
#include <QPushButton>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QTimer>
#include <array>
#include <cmath>

#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"
#include "Dialogs/DlgCreateVideo/FramePresets.h"
#include "program/window/Main.h"
#include "engine/export/ExportPresets.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/preview/Players.h"
#include "engine/project/Storyboard.h"
#include "engine/project/SplicerClassTracks.h"
#include "engine/render/RenderJob.h"
#include "controls/PosBar.h"
#include "foundation/Utils.h"
#include "engine/timeline/TimeLineClasses.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "foundation/MessageDialog.h"
#include "foundation/Localization.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/PixelTestSupport.h"
#include "support/PreviewFixtures.h"
#include "engine/render/RenderTestSupport.h"
#include "support/ExportScript.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace main_export_run_test {

// The project: two clips (a tone each) joined by a 1 s cross-fade, a photo, a title clip and music.
struct TExportProject {
  std::unique_ptr<TMainForm> Form;
  QString Folder, ClipA, ClipB, Photo, Music;

  explicit TExportProject(const QString& Name) {
    Folder = MakeTestDir(Name);
    ClipA = MakeMediaFile(QStringLiteral("ex-a.mp4"),
                          {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=2", "-f", "lavfi", "-i",
                           "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264", "-preset", "ultrafast",
                           "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    ClipB = MakeMediaFile(QStringLiteral("ex-b.mp4"),
                          {"-f", "lavfi", "-i", "smptehdbars=s=320x240:r=25:d=2", "-f", "lavfi", "-i",
                           "sine=frequency=660:sample_rate=48000:duration=2", "-c:v", "libx264", "-preset", "ultrafast",
                           "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    Photo = MakeMediaFile(QStringLiteral("ex-photo.png"), {"-f", "lavfi", "-i", "rgbtestsrc=s=640x480", "-frames:v", "1"});
    Music = MakeMediaFile(QStringLiteral("ex-music.wav"),
                          {"-f", "lavfi", "-i", "sine=frequency=220:sample_rate=48000:duration=8", "-ac", "2"});
    // The clips are copies of the project's own, so that a test may delete one.
    for (QString* F : {&ClipA, &ClipB}) {
      const QString Copy = Folder + QFileInfo(*F).fileName();
      QFile::copy(*F, Copy);
      *F = Copy;
    }
    ProgramClosing = false;
    Form = std::make_unique<TMainForm>();
    Form->resize(1200, 800);
    TProjectSplicer& P = *Form->Editor;
    P.SetProgramTemp(Folder);  // the window sets it when shown; the export's own files go there
    P.Name = QStringLiteral("Отпуск");
    P.SetRatio(4, 3);
    for (const QString& Clip : {ClipA, ClipB}) {
      auto V = std::make_unique<TVideoItemFile>();
      EXPECT_TRUE(V->LoadFromFileVideo(Clip));
      Add(std::move(V), Clip == ClipA ? 1000 : 0);
    }
    auto Still = std::make_unique<TVideoItemPhoto>();
    Still->PhotoFile = Photo;
    Still->PhotoSize = TPoint(640, 480);
    Still->OrigSize = Still->PhotoSize;
    Still->Size = Still->PhotoSize;
    Still->Duration = 1500;
    Add(std::move(Still), 0);
    auto Title = std::make_unique<TVideoItemTitles>();
    Title->TitleSize = TPoint(640, 480);
    Title->OrigSize = Title->TitleSize;
    Title->Duration = 1500;
    Add(std::move(Title), 0);
    TTrackList& Lane = P.StoryBoard->LayerMusic();
    auto T = std::make_unique<TMusicTrack>(&Lane);
    T->FileName = Music;
    T->Duration = 8000;
    T->CutEnd = 8000;
    Lane.AddTrack(std::move(T), true);
    P.UpdateFromTimeLine();
  }
  ~TExportProject() {
    Form.reset();
    ProgramClosing = false;
  }
  void Add(std::unique_ptr<TVideoItem> V, int32_t Transition) {
    V->Transition.Duration = Transition;
    TProjectSplicer& P = *Form->Editor;
    const int32_t Index = P.AddItem(std::move(V), false, true, -1, false, nullptr);
    ASSERT_GE(Index, 0);
    TFrame* F = P.StoryBoard->FrameList().GetFrame(Index);
    F->SetMinEffectDuration(0);
    F->SetEffectDuration(Transition);
  }
  // The project's length in seconds: 2 + 2 + 1.5 + 1.5 less the cross-fade.
  static constexpr double Seconds = 6.0;
};

// Types a frame size on the quality page as the user does.
void TypeFrameSize(TFormCreateVideo* D, const QString& Size) {
  D->FrameQuality->EditFrameSize->setText(Size);
  D->FrameQuality->SetFrameSize(D->FrameQuality->EditFrameSize);
}

// One picture of File at Seconds, as RGB.
QImage FrameAt(const QString& File, double Seconds) {
  const QString Png = File + QStringLiteral("-%1.png").arg(qRound(Seconds * 1000));
  QProcess P;
  P.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-ss", QString::number(Seconds, 'f', 3), "-i", File,
                                     "-frames:v", "1", Png});
  P.waitForFinished(120000);
  return QImage(Png).convertToFormat(QImage::Format_RGB32);
}


// The same job, lossless: FFV1 in Matroska at Size and 25 frames a second.
QString LosslessRender(TMainForm& Form, const QString& File, const QString& Size) {
  TRecordingRenderDialog D;
  TfrmMain F(Form.Editor, &Form);
  F.Dialog = &D;
  F.ShowMessage = [](const QString&, uint32_t) {};
  const TRenderJobResult Started = BuildProjectRenderJob(F, LosslessRenderRequest(File, Size));
  EXPECT_EQ(Started.Status, TRenderJobStart::rjsStarted) << Started.Message.toStdString();
  EXPECT_TRUE(WaitFor([&] { return F.Verdict() != TRenderVerdict::rvRunning; }, 240));
  EXPECT_EQ(F.Verdict(), TRenderVerdict::rvSuccess) << F.MSG_Convert_Exception.toStdString();
  F.Shutdown();
  return File;
}

// Three kinds of file from the menu: the HD kind, the AVI kind and a Matroska entry of the presets
// page; each probed, and the HD file's mid-cross-fade frame against the lossless render.
TEST(MainExportRun, ThreeKindsGiveTheirFilesAndTheCrossFadeMatches) {
  TWatchdog Watchdog(900);
  TExportProject T(QStringLiteral("export-kinds"));
  TMainForm& F = *T.Form;
  struct TKind {
    const char* Name;
    std::function<void()> Open;
    QString Format, VideoCodec, AudioCodec;
  };
  const std::vector<TKind> Kinds = {
      {"hd", [&] { F.MenuItemFileCreateHDClick(); }, QStringLiteral("mp4"), QStringLiteral("h264"), QStringLiteral("aac")},
      {"avi", [&] { F.MenuItemFileCreateAviClick(); }, QStringLiteral("avi"), QString(), QString()},
      {"mkv", [&] { F.MenuItemFileCreateFormatsClick(); }, QStringLiteral("matroska"), QString(), QString()}};
  QString HDFile;
  for (const TKind& K : Kinds) {
    SCOPED_TRACE(K.Name);
    TExportScript S;
    // A name with blanks, quotes, "#" and Cyrillic reaches the encoder as a file name. (The file
    // dialog itself reads double quotes typed into it as a list of names.)
    S.Target = T.Folder + QStringLiteral("out %1 'кадр' #1").arg(QLatin1String(K.Name));
    QString Size, Codec, Ext, Proposed, Filter;
    bool ThumbnailsWaited = false;
    S.Choose = [&](TFormCreateVideo* D) {
      // The storyboard's pictures wait while the dialog saves the video.
      ThumbnailsWaited = ThumbnailThread && ThumbnailThread->fPaused.load();
      if (D->ActivePage() == TFormCreateVideo::pagePresets) {
        // The "WebM и MKV" group: its first entry that writes Matroska.
        TFramePagePresets* P = D->FramePagePresets;
        P->SelectGroup(4);
        const TGroupDevices* G = P->DatabasePresets->GetGroup(P->Category, P->SelectGroupIndex);
        for (int32_t i = 0; G && i < G->CountDevices(); ++i) {
          TDevicePresets* E = G->GetDevice(i);
          const TPreset* Pre = E->GetPreset(E->GetDefaultPreset());
          if (Pre && Pre->OO.FileExt.contains(QStringLiteral("mkv"))) {
            P->SelectDevice(i);
            break;
          }
        }
        D->SpeedButtonNextClick();  // to the quality page; the script's own Next then saves
        ASSERT_EQ(D->ActivePage(), TFormCreateVideo::pageQuality);
      }
      TypeFrameSize(D, QStringLiteral("320x240"));
      Size = D->FrameQuality->EditFrameSize->text();
      Codec = D->FrameQuality->DefaultPreset()->OO.VideoCodec;
      Ext = D->DefaultExtension();
      Filter = TFormCreateVideo::ExtensionFilter(Ext);
    };
    S.Run(K.Open);
    ASSERT_TRUE(S.SawRun);
    EXPECT_EQ(S.Messages, QStringList{TxtMessageConversionFinished});
    EXPECT_TRUE(ThumbnailsWaited);
    ASSERT_NE(ThumbnailThread, nullptr);
    EXPECT_FALSE(ThumbnailThread->fPaused.load());
    // The gauge only rises.
    EXPECT_TRUE(std::is_sorted(S.Gauges.begin(), S.Gauges.end()));
    const QString File = S.Target + Ext;
    EXPECT_EQ(S.EndFile, File);
    ASSERT_TRUE(QFileInfo::exists(File)) << File.toStdString();
    if (std::string(K.Name) == "hd") {
      EXPECT_EQ(Ext, QStringLiteral(".mp4"));
      EXPECT_EQ(Filter, QStringLiteral("MP4 файлы (*.mp4)"));
      HDFile = File;
    }
    const QJsonObject Probe = ProbeMedia(File);
    EXPECT_TRUE(Probe.value("format").toObject().value("format_name").toString().contains(K.Format));
    const TRenderFrameSizes Want = RenderFrameSizes(Size, Codec);
    bool Video = false, Audio = false;
    for (const QJsonValue& V : Probe.value("streams").toArray()) {
      const QJsonObject St = V.toObject();
      if (St.value("codec_type").toString() == QLatin1String("video")) {
        Video = true;
        if (!K.VideoCodec.isEmpty()) {
          EXPECT_EQ(St.value("codec_name").toString(), K.VideoCodec);
        }
        EXPECT_EQ(St.value("width").toInt(), Want.Encoded.X);
        EXPECT_EQ(St.value("height").toInt(), Want.Encoded.Y);
      } else if (St.value("codec_type").toString() == QLatin1String("audio")) {
        Audio = true;
        if (!K.AudioCodec.isEmpty()) {
          EXPECT_EQ(St.value("codec_name").toString(), K.AudioCodec);
        }
      }
    }
    EXPECT_TRUE(Video && Audio);
    const double Duration = Probe.value("format").toObject().value("duration").toString().toDouble();
    EXPECT_NEAR(Duration, TExportProject::Seconds, 0.04 + 0.001) << File.toStdString();
  }
  ASSERT_FALSE(HDFile.isEmpty());
  const QString Lossless = LosslessRender(F, T.Folder + QStringLiteral("lossless.mkv"), QStringLiteral("320x240"));
  // Mid-cross-fade (1.5 s): the HD frame matches the lossless one at its own time better than 0.2 s
  // before or after.
  const QImage Ours = FrameAt(HDFile, 1.5);
  const double Own = ImagePsnr(Ours, FrameAt(Lossless, 1.5));
  EXPECT_GE(Own, 30.0);
  EXPECT_GT(Own, ImagePsnr(Ours, FrameAt(Lossless, 1.3)));
  EXPECT_GT(Own, ImagePsnr(Ours, FrameAt(Lossless, 1.7)));
}

// A project with slides saves: each slide's page shows for its time, after the clips, and the
// preparation gauge filled first.
TEST(MainExportRun, SlidesAreSavedAsTheirPagesShow) {
  TWatchdog Watchdog(900);
  TExportProject T(QStringLiteral("export-slides"));
  TMainForm& F = *T.Form;
  const TColor32 Colours[] = {0xFF20C040u, 0xFFD02090u};
  for (const TColor32 C : Colours) {
    auto Slide = std::make_unique<TVideoItemSlide>();
    Slide->LayersData = PreviewPageDocument(640, 480, C);
    Slide->SlideFile = T.Photo;  // the storyboard's picture of the slide
    Slide->Duration = 1000;
    T.Add(std::move(Slide), 0);
  }
  TExportScript S;
  S.Target = T.Folder + QStringLiteral("slides");
  S.Choose = [](TFormCreateVideo* D) { TypeFrameSize(D, QStringLiteral("320x240")); };
  bool PreparedFirst = true;
  S.OnRun = [&](TFormCreateVideo* D) {
    if (D->GaugeAudio() > 0 || D->GaugeVideo() > 0) PreparedFirst = PreparedFirst && D->GaugePrepareFiles() == 100;
  };
  S.Run([&] { F.MenuItemFileCreateHDClick(); });
  ASSERT_TRUE(S.SawRun);
  EXPECT_EQ(S.Messages, QStringList{TxtMessageConversionFinished});
  EXPECT_TRUE(PreparedFirst);
  const QString File = S.EndFile;
  ASSERT_TRUE(QFileInfo::exists(File)) << File.toStdString();
  const double Duration = ProbeMedia(File).value("format").toObject().value("duration").toString().toDouble();
  EXPECT_NEAR(Duration, TExportProject::Seconds + 2.0, 0.05);
  // The middle of each slide: its page's colour over the whole frame.
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const QImage Frame = FrameAt(File, TExportProject::Seconds + 0.5 + k);
    ASSERT_FALSE(Frame.isNull());
    const QColor Want = QColor::fromRgba(Colours[k]);
    for (const QPoint P : {QPoint(20, 20), QPoint(160, 120), QPoint(300, 220)}) {
      const QColor Got = Frame.pixelColor(P);
      EXPECT_NEAR(Got.red(), Want.red(), 24);
      EXPECT_NEAR(Got.green(), Want.green(), 24);
      EXPECT_NEAR(Got.blue(), Want.blue(), 24);
    }
  }
}

// Pausing holds every gauge; resuming completes the file; the stages and the clock went their way.
TEST(MainExportRun, PauseHoldsTheRunAndResumeCompletesIt) {
  TWatchdog Watchdog(600);
  TExportProject T(QStringLiteral("export-pause"));
  TExportScript S;
  S.Target = T.Folder + QStringLiteral("paused.mp4");
  S.Choose = [](TFormCreateVideo* D) { TypeFrameSize(D, QStringLiteral("320x240")); };
  enum { Running, Paused, Resumed } Phase = Running;
  QElapsedTimer Held, Still;
  std::array<int32_t, 3> Reference{}, Last{};
  bool ReferenceTaken = false, Moved = false;
  const auto GaugesOf = [](TFormCreateVideo* D) {
    return std::array<int32_t, 3>{D->GaugePrepareFiles(), D->GaugeAudio(), D->GaugeVideo()};
  };
  bool RateChecked = false;
  S.OnRun = [&](TFormCreateVideo* D) {
    // The job took the quality page's frame rate.
    if (!RateChecked && D->frmMain) {
      RateChecked = true;
      const QString Rate = D->FrameQuality->ComboBoxFPS->currentText();
      EXPECT_FALSE(Rate.isEmpty());
      EXPECT_EQ(D->frmMain->EditFPS, Rate);
      EXPECT_EQ(D->VideoOO.FrameRate, Rate);
      EXPECT_EQ(D->frmMain->ConvertOO.FrameRate, Rate);
    }
    if (Phase == Running && (D->GaugeAudio() > 0 || D->GaugeVideo() > 0)) {
      D->SpeedButtonPauseClick();
      EXPECT_EQ(D->SpeedButtonPause->text(), QStringLiteral("Возобновить"));
      EXPECT_FALSE(D->TimerVideo->isActive());
      Held.start();
      Still.start();
      Last = GaugesOf(D);
      Phase = Paused;
    } else if (Phase == Paused) {
      // What was under way when the pause came may still arrive (late on a busy machine); once the
      // gauges have stood still for a second, nothing moves.
      const std::array<int32_t, 3> Now = GaugesOf(D);
      if (!ReferenceTaken) {
        if (Now != Last) {
          Last = Now;
          Still.start();
        } else if (Still.elapsed() >= 1000) {
          Reference = Now;
          ReferenceTaken = true;
          Held.start();
        } else if (Held.elapsed() >= 60000) {
          Moved = true;  // never came to rest
        }
      } else if (Now != Reference) {
        Moved = true;
      }
      if ((ReferenceTaken && Held.elapsed() >= 2000) || Moved) {
        D->SpeedButtonPauseClick();
        EXPECT_EQ(D->SpeedButtonPause->text(), QStringLiteral("Приостановить"));
        Phase = Resumed;
      }
    }
  };
  QElapsedTimer Wall;
  Wall.start();
  S.Run([&] { T.Form->MenuItemFileCreateHDClick(); });
  const int64_t WallSeconds = Wall.elapsed() / 1000;
  EXPECT_TRUE(RateChecked);
  EXPECT_EQ(Phase, Resumed);
  EXPECT_TRUE(ReferenceTaken);
  EXPECT_FALSE(Moved);
  EXPECT_EQ(S.Messages, QStringList{TxtMessageConversionFinished});
  EXPECT_TRUE(QFileInfo(S.Target).size() > 0);
  using St = TFormCreateVideo::TStageState;
  EXPECT_EQ(S.Stages, (std::array<int32_t, 3>{St::ssDone, St::ssDone, St::ssDone}));
  // The conversion time counts only while the run is not paused.
  const QRegularExpressionMatch Time =
      QRegularExpression(QStringLiteral("^Время конвертации: (\\d\\d):(\\d\\d):(\\d\\d)$")).match(S.Elapsed);
  ASSERT_TRUE(Time.hasMatch()) << S.Elapsed.toStdString();
  const int64_t Counted = Time.captured(1).toLongLong() * 3600 + Time.captured(2).toLongLong() * 60 +
                          Time.captured(3).toLongLong();
  EXPECT_LE(Counted, WallSeconds - 2);
}

// A run that cannot be made: the message, nothing started and nothing written; an older file at the
// target stays as it was.
TEST(MainExportRun, FailuresLeaveNoFileAndKeepAnOlderOne) {
  TWatchdog Watchdog(600);
  struct TCase {
    const char* Name;
  };
  // A cancel early in the run, at once as the run begins, and one whose question stays open
  // until the run is seen paused (a run that went on meanwhile would end and replace the target).
  for (const char* Name : {"missing", "slide", "cancel", "cancel at the start", "cancel held", "unwritable"}) {
    SCOPED_TRACE(Name);
    TExportProject T(QStringLiteral("export-fail-%1").arg(QLatin1String(Name)));
    TMainForm& F = *T.Form;
    TExportScript S;
    TFFEncoder* Held = nullptr;
    TFormCreateVideo* Asking = nullptr;
    S.Choose = [](TFormCreateVideo* D) { TypeFrameSize(D, QStringLiteral("320x240")); };
    const QString Dir = T.Folder + QStringLiteral("target/");
    QDir().mkpath(Dir);
    S.Target = Dir + QStringLiteral("video.mp4");
    const QByteArray Older("an older video");
    const std::string Case(Name);
    const bool Cancel = Case.rfind("cancel", 0) == 0;
    if (Case == "missing") {
      QFile::remove(T.ClipB);
    } else if (Case == "slide") {
      // The slide's video cannot be made: its folder lies below a plain file.
      auto Slide = std::make_unique<TVideoItemSlide>();
      Slide->LayersData = PreviewPageDocument(640, 480, 0xFF20C040u);
      Slide->SlideFile = T.Photo;
      Slide->Duration = 1000;
      T.Add(std::move(Slide), 0);
      QFile Plain(T.Folder + QStringLiteral("plain"));
      ASSERT_TRUE(Plain.open(QIODevice::WriteOnly));
      Plain.close();
      F.Editor->SetProgramTemp(T.Folder + QStringLiteral("plain/temp/"));
    } else if (Cancel) {
      QFile Old(S.Target);
      ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
      Old.write(Older);
      Old.close();
      if (Case == "cancel") {
        S.CancelWhen = [](TFormCreateVideo* D) { return D->GaugeAudio() > 0 || D->GaugeVideo() > 0; };
      } else if (Case == "cancel at the start") {
        S.CancelWhen = [](TFormCreateVideo*) { return true; };
      } else {
        S.CancelWhen = [&](TFormCreateVideo* D) {
          if (!D->frmMain || !D->frmMain->FFEncoderMain || !D->frmMain->FFEncoderMain->Working() || D->GaugeVideo() <= 0)
            return false;
          Held = D->frmMain->FFEncoderMain.get();
          Asking = D;
          return true;
        };
        // Answered once the run stands paused under the question, or once its main encoder no
        // longer works (the run ended under the question: the test fails below).
        S.AnswerStopWhen = [&] { return Asking->PauseTag() == 1 || !Held->Working(); };
      }
    } else {
      // A folder below a plain file can be made by nobody.
      QFile Plain(T.Folder + QStringLiteral("plain"));
      ASSERT_TRUE(Plain.open(QIODevice::WriteOnly));
      Plain.close();
      S.Target = T.Folder + QStringLiteral("plain/video.mp4");
    }
    S.Run([&] { F.MenuItemFileCreateHDClick(); });
    EXPECT_EQ(FormCreateVideo, nullptr);
    EXPECT_FALSE(S.Messages.contains(TxtMessageConversionFinished));
    if (Case == "missing") {
      ASSERT_EQ(S.Messages.size(), 1);
      EXPECT_TRUE(S.Messages[0].startsWith(TxtClipCannotSaveFilesMissing));
      EXPECT_TRUE(S.Messages[0].endsWith(QStringLiteral("\n") + T.ClipB)) << S.Messages[0].toStdString();
      EXPECT_FALSE(QFileInfo::exists(S.Target));
    } else if (Case == "slide") {
      // The message box shows the text's lines (its line breaks and trailing blank as the box lays them out).
      ASSERT_EQ(S.Messages.size(), 1);
      EXPECT_EQ(S.Messages[0].simplified(), TxtToolsVideoSaveErrorStopped.simplified());
      EXPECT_FALSE(QFileInfo::exists(S.Target));
      EXPECT_TRUE(QDir(Dir).isEmpty());
    } else if (Cancel) {
      ASSERT_TRUE(S.Cancelled);
      EXPECT_EQ(S.Messages, QStringList{TxtConvertConfirmStopConversion});
      QFile Old(S.Target);
      ASSERT_TRUE(Old.open(QIODevice::ReadOnly));
      EXPECT_EQ(Old.readAll(), Older);
      EXPECT_EQ(QDir(Dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("video.mp4")});
    } else {
      EXPECT_FALSE(S.Messages.isEmpty());
      EXPECT_FALSE(QFileInfo::exists(S.Target));
    }
  }
}

// While a video is saved the window's preview stands still: a position asked for meanwhile starts no
// seek and no slot composes a frame; the preview goes there once the dialog has closed.
TEST(MainExportRun, ThePreviewStandsStillWhileAVideoIsSaved) {
  TWatchdog Watchdog(600);
  TExportProject T(QStringLiteral("export-preview-still"));
  TMainForm& F = *T.Form;
  ASSERT_NE(F.FFPlayers, nullptr);
  TPlayers& P = *F.FFPlayers;
  const auto Composed = [&P] {
    int64_t N = 0;
    for (int32_t i = 0; i < 3; ++i)
      if (TPlayerContext* C = P.GetPlayerContext(i))
        if (C->EffectThread()) N += C->EffectThread()->ComposedFrames();
    return N;
  };
  // A seek on its way as the user opens the dialog.
  F.PlayersSeek(500000, false, true);
  TExportScript S;
  S.Target = T.Folder + QStringLiteral("still.mp4");
  S.Choose = [](TFormCreateVideo* D) { TypeFrameSize(D, QStringLiteral("320x240")); };
  bool Looked = false, Moved = false;
  int32_t Seeks = 0;
  int64_t Frames = 0;
  S.OnRun = [&](TFormCreateVideo*) {
    EXPECT_TRUE(F.PreviewHeldForExport());
    if (!Looked) {
      Looked = true;
      Seeks = P.SeekRuns();
      Frames = Composed();
      // The user's click on the timeline behind the dialog.
      F.PlayersSeek(1500000, false, true);
    }
    Moved = Moved || P.TimerSeekEnabled() || P.Seeking(true) || P.SeekRuns() != Seeks || Composed() != Frames;
  };
  S.Run([&] { F.MenuItemFileCreateHDClick(); });
  ASSERT_TRUE(S.SawRun);
  ASSERT_TRUE(Looked);
  EXPECT_EQ(S.Messages, QStringList{TxtMessageConversionFinished});
  EXPECT_FALSE(Moved);
  EXPECT_FALSE(F.PreviewHeldForExport());
  // The latest position is sought once the dialog has closed.
  EXPECT_EQ(P.SeekPosition(), 1500000);
  EXPECT_TRUE(WaitFor([&] { return P.SeekRuns() > Seeks; }, 60));
}

// The preview's processed frames give their memory to the export and come back after it: the page
// shows the same picture before, during and after the save, also when a view tick is due meanwhile.
TEST(MainExportRun, ThePreviewKeepsItsPictureThroughASave) {
  TWatchdog Watchdog(600);
  TExportProject T(QStringLiteral("export-preview-picture"));
  TMainForm& F = *T.Form;
  ASSERT_NE(F.FFPlayers, nullptr);
  TPlayers& P = *F.FFPlayers;
  TPlxView* View = F.PlxProjectView ? F.PlxProjectView->View() : nullptr;
  ASSERT_NE(View, nullptr);
  ASSERT_GT(View->Pages()->Count(), 0);
  auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0));
  ASSERT_TRUE(Page && Page->Bitmap());
  const auto Shown = [&] {
    F.FUpdatePosition = true;
    TickPreview(F);
    return Page->Bitmap()->ToImage();
  };
  const auto PlayFrameEmpty = [&P] {
    TPlayerContext* Slot = P.MainPlayerContext();
    TFrameRec& R = Slot->Frame(Slot->IdxFramePlay());
    TFrameLock Lock(R, "test");
    return R.BmpEff.Empty();
  };
  F.FFPlayersSeek(1000000, true, true);
  Page->Bitmap()->Clear(0xFF123456u);
  const QImage Before = Shown();
  ASSERT_FALSE(Before.isNull());
  ASSERT_NE(Before.pixel(Before.width() / 2, Before.height() / 2), 0xFF123456u);
  ASSERT_FALSE(PlayFrameEmpty());
  TExportScript S;
  S.Target = T.Folder + QStringLiteral("picture.mp4");
  S.Choose = [](TFormCreateVideo* D) { TypeFrameSize(D, QStringLiteral("320x240")); };
  bool Looked = false;
  S.OnRun = [&](TFormCreateVideo*) {
    if (Looked) return;
    Looked = true;
    EXPECT_TRUE(PlayFrameEmpty());  // released for the export
    EXPECT_EQ(Shown(), Before);
    EXPECT_TRUE(PlayFrameEmpty());  // and a due view tick takes no memory back
  };
  S.Run([&] { F.MenuItemFileCreateHDClick(); });
  ASSERT_TRUE(Looked);
  EXPECT_EQ(S.Messages, QStringList{TxtMessageConversionFinished});
  EXPECT_FALSE(PlayFrameEmpty());
  EXPECT_EQ(Page->Bitmap()->ToImage(), Before);
  EXPECT_EQ(Shown(), Before);
}

// "СОХРАНИТЬ ВИДЕО", the HD kind: on a 16:9 project the quality page's size bar reaches 1920x1080, a
// press at its end chooses it, and the saved file is 1920 x 1080.
TEST(MainExportRun, TheHDKindSavesFullHD) {
  TWatchdog Watchdog(900);
  const QString Folder = MakeTestDir(QStringLiteral("export-full-hd"));
  const QString Clip = MakeMediaFile(QStringLiteral("ex-wide.mp4"),
                                     {"-f", "lavfi", "-i", "testsrc2=s=320x180:r=25:d=1", "-f", "lavfi", "-i",
                                      "sine=frequency=440:sample_rate=48000:duration=1", "-c:v", "libx264", "-preset",
                                      "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
  ProgramClosing = false;
  auto Form = std::make_unique<TMainForm>();
  TMainForm& F = *Form;
  F.resize(1200, 800);
  F.Editor->SetProgramTemp(Folder);
  F.Editor->SetRatio(16, 9);
  auto V = std::make_unique<TVideoItemFile>();
  ASSERT_TRUE(V->LoadFromFileVideo(Clip));
  ASSERT_GE(F.Editor->AddItem(std::move(V), false, true, -1, false, nullptr), 0);
  F.Editor->UpdateFromTimeLine();

  TExportScript S;
  S.Target = Folder + QStringLiteral("full-hd");
  S.Kind = [](TFormCreateVideo* D) { QTest::mouseClick(D->ButtonHDVideo, Qt::LeftButton); };
  QStringList Sizes;
  QString Chosen, Stored;
  S.Choose = [&](TFormCreateVideo* D) {
    TFrameQuality* Q = D->FrameQuality;
    ASSERT_NE(Q, nullptr);
    for (const TPoint& Size : Q->FFrameSizes) Sizes << SizeToText(Size);
    // A press at the bar's right end takes its last size.
    TPosbar* Bar = Q->PosBarFrameSize;
    ASSERT_TRUE(Bar->isVisible());
    const QPoint End(Bar->width() - 1, Bar->height() / 2);
    QTest::mousePress(Bar, Qt::LeftButton, Qt::NoModifier, End);
    QTest::mouseRelease(Bar, Qt::LeftButton, Qt::NoModifier, End);
    Chosen = Q->EditFrameSize->text();
    Stored = Q->DefaultPreset()->OO.FrameSize;
  };
  S.Run([&] { F.ButtonConvertClick(); });
  ASSERT_FALSE(Sizes.isEmpty());
  EXPECT_EQ(Sizes.last(), QStringLiteral("1920x1080")) << Sizes.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(Sizes.contains(QStringLiteral("1280x720"))) << Sizes.join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(Chosen, QStringLiteral("1920x1080"));
  EXPECT_EQ(Stored, QStringLiteral("1920x1080"));
  ASSERT_TRUE(S.SawRun);
  EXPECT_EQ(S.Messages, QStringList{TxtMessageConversionFinished});
  const QString File = S.EndFile;
  ASSERT_TRUE(QFileInfo::exists(File)) << File.toStdString();
  bool Video = false;
  for (const QJsonValue& St : ProbeMedia(File).value("streams").toArray())
    if (St.toObject().value("codec_type").toString() == QLatin1String("video")) {
      Video = true;
      EXPECT_EQ(St.toObject().value("width").toInt(), 1920);
      EXPECT_EQ(St.toObject().value("height").toInt(), 1080);
    }
  EXPECT_TRUE(Video);
  Form.reset();
  ProgramClosing = false;
}

}  // namespace main_export_run_test
