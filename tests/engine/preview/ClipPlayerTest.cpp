// The single-clip player of the clip dialogs, on files made at test time: opening by name, item and
// input record, playing, seeking, stepping, the restart after the end, sound, the retry of a failed
// open, the open-time filter text, and the player's life.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <thread>

#include "engine/export/MediaTexts.h"
#include "engine/export/ExportPresets.h"
#include "engine/preview/ClipPlayer.h"
#include "foundation/Localization.h"
#include "platform/base/FormatSettings.h"
#include "platform/media/FFPlayer.h"
#include "platform/media/RenderTarget.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/ServiceSupport.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"
#include "support/SingleClipSupport.h"


// One player goes through the whole cycle, so each step starts from the time and pause state the
// step before left; moving one changes the values expected after it. Times are in microseconds.
TEST(SingleClipPlayer, OpensPlaysSeeksStepsRestartsAfterTheEndAndCloses) {
  TWatchdog Dog(120);
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  TRenderTargetWidget Panel;
  Panel.resize(160, 120);
  TMyFFPlayer P;
  P.SetVideoPanel(&Panel);
  std::vector<TPlayState> States;
  P.OnState = [&](TObject*, TPlayState S) { States.push_back(S); };
  ASSERT_TRUE(P.OpenFile(Gray, false));
  // After a successful open Opening() is true while the player stands paused, so it tells that
  // something is open, not that an open is still running.
  EXPECT_TRUE(P.Opening());
  EXPECT_TRUE(P.Paused());
  EXPECT_FALSE(P.Playing());
  EXPECT_EQ(P.FrameSize(), TPoint(320, 240));
  EXPECT_EQ(P.Time(), 0);
  EXPECT_EQ(P.Duration(), P.FFMpegPlayer()->FileStreamInfo().Duration);
  {
    // The bars beside the picture take the panel's own colour.
    TRenderTargetWidget Wide;
    // The 320 x 240 picture fitted to a height of 120 is 160 wide, which leaves 80 pixels on each
    // side; the point (5, 60) read below lies in the left bar.
    Wide.resize(320, 120);
    const QColor Back = GivePanelItsOwnColour(Wide);
    TMyFFPlayer W;
    W.SetVideoPanel(&Wide);
    ASSERT_TRUE(W.OpenFile(Gray, false));
    // Without a frame on the panel the colour check would prove nothing, since an unpainted panel
    // could show its own colour there too.
    ASSERT_TRUE(WaitFor([&] { return !Wide.LastFrame().isNull(); }, 30));
    EXPECT_EQ(Wide.grab().toImage().pixelColor(5, 60).rgb(), Back.rgb());  // 160 x 120 centred
  }
  // Seeks, steps and frame moves.
  P.Seek(1000000, true);
  EXPECT_EQ(P.Time(), 1000000);
  // One frame at 25 per second lasts 40000, so the time goes 1000000, 1040000, back to 1000000,
  // and to 1040000 again.
  P.StepToNextFrame();
  EXPECT_EQ(P.Time(), 1040000);
  P.BackFrame();
  EXPECT_EQ(P.Time(), 1000000);
  P.NextFrame();
  EXPECT_EQ(P.Time(), 1040000);
  // Near the end, played to the end, then restarted from the start with the same mute.
  P.SetMute(true);
  P.Seek(1800000, true);
  P.PlayPause();
  ASSERT_TRUE(WaitFor([&] { return !P.Playing(); }, 30));
  // At the end PlayPause() starts over instead of resuming. The time is already 0 when the call
  // returns, but playing begins later, so RestartPending() is checked first and Playing() is
  // waited for.
  P.PlayPause();
  EXPECT_TRUE(P.RestartPending());
  EXPECT_EQ(P.Time(), 0);
  ASSERT_TRUE(WaitFor([&] { return P.Playing(); }, 30));
  EXPECT_TRUE(P.Mute());
  // The clock runs during these reads, so only its bounds can be checked: a restarted player must
  // report neither a negative time nor one past the end.
  for (int i = 0; i < 3; ++i) {
    const int64_t t = P.Time();
    EXPECT_GE(t, 0);
    EXPECT_LE(t, P.Duration());
  }
  P.Pause();
  EXPECT_TRUE(WaitFor([&] { return P.Paused(); }, 30));
  P.Stop(true);
  EXPECT_EQ(P.FFMpegPlayer()->PlayState(), psStop);
  P.CloseFile();
  EXPECT_EQ(P.InputInfo(), nullptr);
  // Either state counts as a reported start; the test does not fix which of the two a play from a
  // paused open gives.
  EXPECT_TRUE(std::find(States.begin(), States.end(), psPlay) != States.end() ||
              std::find(States.begin(), States.end(), psResume) != States.end());
}

TEST(SingleClipPlayer, OpeningEdgeCases) {
  TWatchdog Dog(120);
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  // The record already open: False, the file stays open and paused, the name and filters emptied.
  {
    TMyFFPlayer P;
    auto Info = PlayerInfo(Gray);
    ASSERT_NE(Info, nullptr);
    ASSERT_TRUE(P.OpenFileInfo(Info.get(), false));
    // The pointer itself comes back, so the player refers to the caller's record and not to a copy
    // of it.
    EXPECT_EQ(P.InputInfo(), Info.get());
    EXPECT_EQ(P.FileName(), Gray);
    EXPECT_FALSE(P.OpenFileInfo(Info.get(), false));
    EXPECT_TRUE(P.FileName().isEmpty());
    EXPECT_TRUE(P.InnerPlayer()->Pack()->VideoFilters().isEmpty());
    EXPECT_TRUE(P.Paused());
    EXPECT_TRUE(P.Opening());  // the record is still open
    // Closing keeps the volume and the mute.
    P.SetVolume(90);
    // The mute must come after the volume: setting a volume above zero clears the mute, as the
    // sound-only test below shows with 64.
    P.SetMute(true);
    P.CloseFile();
    EXPECT_EQ(P.Volume(), 90);
    EXPECT_TRUE(P.Mute());
    // Reopening a file opened by name does nothing.
    ASSERT_TRUE(P.OpenFile(Gray, false));
    // The position is the evidence. A fresh open starts at 0, so finding 800000 after
    // RestoreVideo() shows that the file was not opened again.
    P.Seek(800000, true);
    P.RestoreVideo();
    EXPECT_EQ(P.Time(), 800000);
  }
  // A record given while an open runs: False at once, opened by the retry a moment later.
  {
    TMyFFPlayer P;
    auto First = PlayerInfo(Gray), Second = PlayerInfo(Gray);
    // NestedResult starts as true so that the later check passes only if the inner call really
    // returned False.
    bool Nested = false, NestedResult = true;
    P.SetOnFileOpen([&](TObject*, int64_t, int32_t, int32_t, int32_t&, int32_t&) {
      // The callback runs inside the outer OpenFileInfo(), which makes the call below re-entrant.
      // The flag lets it happen once; a further callback, such as one from the retry's own open,
      // returns here instead of asking for Second again.
      if (Nested) return;
      Nested = true;
      NestedResult = P.OpenFileInfo(Second.get(), false);
    });
    // The outer open still succeeds although a second record was asked for in the middle of it;
    // Second replaces First only when the retry runs.
    ASSERT_TRUE(P.OpenFileInfo(First.get(), false));
    ASSERT_TRUE(Nested);
    EXPECT_FALSE(NestedResult);
    EXPECT_TRUE(P.OpenRetryPending());
    ASSERT_TRUE(WaitFor([&] { return P.InputInfo() == Second.get(); }, 30));
  }
}

TEST(SingleClipPlayer, SoundStreamsAndChannels) {
  TWatchdog Dog(120);
  const QString Six = SixChannels(), Two = TwoSounds();
  ASSERT_FALSE(Six.isEmpty());
  ASSERT_FALSE(Two.isEmpty());
  struct TRow {
    const char* Name;
    QString File;
    int32_t ActiveOffset;  // added to the first sound stream; -99: none chosen
    int32_t Channels;
    bool AudioPlayerOpen;
  };
  const TRow Rows[] = {
      {"six channels: the sound player opens too", Six, 0, 6, true},
      {"two streams, the first", Two, 0, 2, false},
      {"two streams, the second", Two, 1, 1, false},
      {"a stream outside the list", Two, 7, 0, false},
      {"none chosen: the first", Two, -99, 2, false},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    TMyFFPlayer P;
    auto Info = PlayerInfo(R.File);
    ASSERT_NE(Info, nullptr);
    // Offsets count from the file's first sound stream: if that is stream 1, offset 1 picks stream
    // 2. Offset 7 lies past both streams and gives 0 channels, while -1 falls back to the first
    // stream and its 2 channels. The open succeeds in both cases.
    Info->AudioParams.ActiveAudioStream =
        R.ActiveOffset == -99 ? -1 : Info->AudioParams.FirstAudioStream + R.ActiveOffset;
    // A subtitle index that matches no stream must not fail the open; the inner player then
    // reports -1, no subtitle stream.
    Info->ActiveSubtitleStream = 3;  // outside the (empty) list
    EXPECT_TRUE(P.OpenFileInfo(Info.get(), false));
    EXPECT_EQ(P.CountChannels(), R.Channels);
    EXPECT_EQ(!P.AudioPlayer()->FileName().isEmpty(), R.AudioPlayerOpen);
    EXPECT_EQ(P.InnerPlayer()->GetSubtitleStreamIndex(), -1);
    if (R.AudioPlayerOpen) {
      // Stop on a stopped player still stops the sound player.
      P.Stop(true);
      // The main player is already stopped here and only the sound player gets a file. If Stop()
      // returned early for a stopped main player, it would never reach the sound player.
      ASSERT_TRUE(P.AudioPlayer()->Open(R.File, nullptr, true));
      P.Stop(true);
      EXPECT_EQ(P.AudioPlayer()->PlayState(), psStop);
    }
  }
}

TEST(SingleClipPlayer, AFileWithoutPicturesReportsTheTimeAskedFor) {
  TWatchdog Dog(60);
  TMyFFPlayer P;
  auto Info = PlayerInfo(MediaFixture(QStringLiteral("audio.m4a")));
  ASSERT_NE(Info, nullptr);
  ASSERT_TRUE(P.OpenFileInfo(Info.get(), false));
  EXPECT_TRUE(P.FFMpegPlayer()->DisableDisplay());
  // There is no picture whose time could be read back, so Time() gives the requested 700000 at
  // once, with no wait.
  P.Seek(700000, false);
  EXPECT_EQ(P.Time(), 700000);
  // Volume and mute are linked one way only: volume 0 does not set the mute, but volume 64 lifts a
  // mute set by hand.
  P.SetVolume(0);
  EXPECT_FALSE(P.Mute());
  P.SetMute(true);
  P.SetVolume(64);
  EXPECT_FALSE(P.Mute());
}

TEST(SingleClipPlayer, BadFilesAndTheRetryOfAFailedOpen) {
  TWatchdog Dog(120);
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  const QString Text = PlayerCopy(QFileInfo(Gray).absoluteFilePath(), QStringLiteral("notes.mp4"), 0);
  {
    // The braces close the file, and so flush the text, before any player opens it. Opening with
    // WriteOnly drops what the copy held, leaving one line of text under a media name.
    QFile F(Text);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("this is no media file\n");
  }
  const QString Truncated = PlayerCopy(Gray, QStringLiteral("truncated.mp4"), 3000);
  struct TRow {
    const char* Name;
    QString File;
  };
  // Refused before anything is tried: no retry, no message.
  for (const TRow& R : {TRow{"missing", QStringLiteral("/nonexistent/x.mp4")}, TRow{"empty name", QString()}}) {
    SCOPED_TRACE(R.Name);
    TMyFFPlayer P;
    EXPECT_EQ(ModalWindowsDuring([&] { EXPECT_FALSE(P.OpenFile(R.File, false)); }), 0);
    EXPECT_FALSE(P.OpenRetryPending());
    EXPECT_EQ(P.Time(), 0);
  }
  // A DVD title name: refused, and no inner player until the next open.
  {
    TMyFFPlayer P;
    TInputInfo Info;
    Info.IO.FileName = QStringLiteral("opendvd:/media/disc|1");
    EXPECT_FALSE(P.OpenFileInfo(&Info, false));
    EXPECT_TRUE(P.DVDRip());
    EXPECT_EQ(P.FFMpegPlayer(), nullptr);
    // Without an inner player the queries return fixed answers. Playing() and Paused() are both
    // false, so neither may be read as the opposite of the other.
    EXPECT_EQ(P.CountChannels(), -1);
    EXPECT_FALSE(P.Playing());
    EXPECT_FALSE(P.Paused());
    EXPECT_EQ(P.Duration(), 0);
    // Both commands must do nothing when there is no inner player to pass them to.
    P.PlayPause();
    P.Seek(1000, true);
    EXPECT_TRUE(P.CurrentFrame().isNull());
    EXPECT_TRUE(P.OpenFile(Gray, false));
    EXPECT_NE(P.FFMpegPlayer(), nullptr);
  }
  // A file that does not play: the first failure is silent and tries again; the second reports.
  for (const TRow& R : {TRow{"not media", Text}, TRow{"truncated", Truncated}}) {
    SCOPED_TRACE(R.Name);
    TMyFFPlayer P;
    bool First = true;
    const int Boxes = ModalWindowsDuring([&] {
      First = P.OpenFile(R.File, false);
      if (First) return;  // a truncated file may still open
      EXPECT_EQ(P.OpenRetryTag(), 1);
      EXPECT_TRUE(P.OpenRetryPending());
      // The wait belongs inside the counted call, because the box comes from the retry and not
      // from OpenFile(); leaving earlier would count 0. A failed ASSERT here leaves only the
      // lambda, not the test.
      ASSERT_TRUE(WaitFor([&] { return !P.OpenRetryPending() && P.OpenRetryTag() == 0; }, 30));
    });
    EXPECT_EQ(Boxes, First ? 0 : 1);
    EXPECT_FALSE(P.Playing());
  }
  // Speeds that are no speed play at normal speed.
  TMyFFPlayer P;
  // NaN needs a case of its own: every ordered comparison with it is false, so a check for "zero
  // or less" would let it through.
  for (const double Speed : {0.0, std::nan(""), -2.0}) {
    P.SetPlaybackSpeed(Speed);
    EXPECT_EQ(P.PlaybackSpeed(), 1.0);
  }
}

TEST(SingleClipPlayer, APanAndZoomItemHandsItsFramesOn) {
  TWatchdog Dog(60);
  TVideoItemFile Item;
  ASSERT_TRUE(Item.LoadFromFileVideo(MediaFixture(QStringLiteral("gray.mp4"))));
  // Apply has to be set before the open, which decides on the hook; PlayPause() must then keep the
  // hook on, as it does only for such items.
  Item.PanZoomInfo.Apply = true;
  TRenderTargetWidget Panel;
  TMyFFPlayer P;
  P.SetVideoPanel(&Panel);
  ASSERT_TRUE(P.OpenFileItem(&Item, false, QString()));
  EXPECT_TRUE(P.InnerPlayer()->VideoHook());
  EXPECT_EQ(P.FrameSize(), TPoint(320, 240));
  P.PlayPause();
  EXPECT_TRUE(P.InnerPlayer()->VideoHook());
  P.Pause();
  // Not a video, or none: refused.
  TVideoItemPhoto Photo;
  EXPECT_FALSE(P.OpenFileItem(&Photo, false, QString()));
  EXPECT_FALSE(P.OpenFileItem(nullptr, false, QString()));
}

TEST(SingleClipPlayer, TheFrameCopyIsTakenUnderItsLock) {
  TWatchdog Dog(60);
  TMyFFPlayer P;  // no target: the hook keeps a copy
  ASSERT_TRUE(P.OpenFile(MediaFixture(QStringLiteral("gray.mp4")), false));
  P.PlayPause();
  P.InnerPlayer()->SetVideoHook(true);  // the play command leaves it on only for pan and zoom
  int Seen = 0;
  WaitFor(
      [&] {
        // CurrentBitmap may be replaced while the file plays, so both the null check and the read
        // stay under one lock. It is null until the first frame has been copied.
        std::lock_guard<std::mutex> L(P.CurrentBitmapLock);
        if (!P.CurrentBitmap.isNull()) {
          ++Seen;
          EXPECT_GE(GrayFrameNumber(P.CurrentBitmap), 0);
        }
        // Seen counts looks, not different frames, so one frame may count twice. The loop also
        // ends when the player stops, and the check after it needs just one look.
        return Seen >= 10 || !PlayerRunning(P);
      },
      30);
  EXPECT_GT(Seen, 0);
  P.Stop(true);
}

TEST(SingleClipPlayer, CurrentFrameNameAndTimeText) {
  struct TRow {
    int64_t Time;
    bool Ms;
    QChar Sep;
    const char* Text;
  };
  // With milliseconds, 69999 shows as zero where plain truncation would give 069, while 70000
  // shows 070. Otherwise fractions are dropped (3723.5 s is 01:02:03), hours run past 99, and a
  // negative time counts as zero.
  const TRow Rows[] = {{69999, true, QLatin1Char(':'), "00:00:00.000"}, {70000, true, QLatin1Char(':'), "00:00:00.070"},
                       {3723500000, false, QLatin1Char(':'), "01:02:03"},  {360000000000, false, QLatin1Char(':'), "100:00:00"},
                       {-5, false, QLatin1Char('-'), "00-00-00"},          {83500000, false, QLatin1Char('-'), "00-01-23"}};
  for (const TRow& R : Rows) EXPECT_EQ(FormatTimeWithSeparator(R.Time, R.Ms, R.Sep), QString::fromUtf8(R.Text)) << R.Time;
  TWatchdog Dog(60);
  const QString File = PlayerCopy(MediaFixture(QStringLiteral("gray.mp4")), QStringLiteral("Отпуск.mp4"));
  TMyFFPlayer P;
  ASSERT_TRUE(P.OpenFile(File, false));
  P.Seek(40000, true);
  EXPECT_EQ(P.CurrentFrameName(), QStringLiteral("Кадр Отпуск (00-00-00)"));
  // 1.96 s is named 00-00-01: the seconds are cut, not rounded up to 2.
  P.Seek(1960000, true);
  EXPECT_EQ(P.CurrentFrameName(), QStringLiteral("Кадр Отпуск (00-00-01)"));
}

TEST(SingleClipPlayer, OpenTimeFilterText) {
  // The locale's decimal comma must not reach the filter text: in an FFmpeg filter chain a comma
  // separates filters, so 1,5 would break the chain.
  TScopedFormatSettings Scoped(CommaDecimalSettings());
  const QString Neutral = QStringLiteral("hue=b=0.00:s=1.00:H=0.00");
  const TCropInfo Crop = ExampleCrop();
  struct TRow {
    const char* Name;
    TMyFFPlayerFilterArgs A;
    QString Expected;
  };
  const auto Args = [](TMyFFPlayerOpenKind Kind, bool Effects, int32_t B, int32_t C, bool NoRotate) {
    TMyFFPlayerFilterArgs A;
    A.Kind = Kind;
    A.EffectsEnabled = Effects;
    A.Brightness = B;
    A.Contrast = C;
    A.NoRotateApplyFilter = NoRotate;
    return A;
  };
  std::vector<TRow> Rows;
  {
    TMyFFPlayerFilterArgs A = Args(okFile, true, 20, 50, false);
    A.CropInfo = Crop;
    A.AngleRotate = 90;
    // Contrast 50 becomes 1.5 and brightness 20 becomes 2.00, a tenth of it. The quarter turn
    // swaps output width and height. Texts are compared exactly, so the closing blank counts.
    Rows.push_back({"the example", A, QStringLiteral("eq=1.5:0:1, hue=b=2.00:s=1.00:H=0.00,crop=1280:720:0:40,rotate=PI/2:ow=ih:oh=iw ")});
  }
  Rows.push_back({"neutral hue by name: a blank first", Args(okFile, false, 0, 0, true), QLatin1Char(' ') + Neutral});
  Rows.push_back({"neutral hue by record", Args(okInfo, false, 0, 0, true), Neutral});
  Rows.push_back({"by record with C = 0: no equaliser", Args(okInfo, true, 10, 0, true), QStringLiteral(" hue=b=1.00:s=1.00:H=0.00")});
  {
    TMyFFPlayerFilterArgs A = Args(okFile, false, 0, 0, true);
    A.Deinterlaced = true;
    A.FileName = QStringLiteral("/m/song.mp3");
    Rows.push_back({"no deinterlacer for .mp3", A, QLatin1Char(' ') + Neutral});
    // The row already pushed holds its own copy of the arguments, so only the new name changes
    // here; the extension alone decides whether yadif is added.
    A.FileName = QStringLiteral("/m/film.avi");
    Rows.push_back({"the deinterlacer", A, QLatin1Char(' ') + Neutral + QStringLiteral(", yadif")});
  }
  {
    TMyFFPlayerFilterArgs A = Args(okFile, false, 0, 0, false);
    A.VideoSize = TPoint(640, 360);
    A.AngleRotate = -90;
    Rows.push_back({"scale and a left turn", A, QLatin1Char(' ') + Neutral + QStringLiteral(",scale=640:360,rotate=-PI/2:ow=ih:oh=iw")});
    // VideoSize is still set from the row above, so the missing scale comes from the kind alone.
    // Angle 0 still writes a rotate part, because NoRotateApplyFilter is false.
    A.Kind = okInfo;
    A.CropInfo = Crop;
    A.AngleRotate = 0;
    Rows.push_back({"a record neither scales nor crops", A, Neutral + QStringLiteral(",rotate=0:ow=iw:oh=ih")});
  }
  for (const TRow& R : Rows) EXPECT_EQ(MyFFPlayerOpenFilters(R.A), R.Expected) << R.Name;
}

TEST(SingleClipPlayer, ThePlayerGoesWhilePlayingSeekingAndRetrying) {
  TWatchdog Dog(120);
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  // Mode 0 destroys the player while it plays, mode 1 right after a seek was requested, mode 2
  // with a retry pending.
  for (int Mode = 0; Mode < 3; ++Mode) {
    SCOPED_TRACE(Mode);
    auto P = std::make_unique<TMyFFPlayer>();
    if (Mode == 2) {
      EXPECT_EQ(ModalWindowsDuring([&] { EXPECT_FALSE(P->OpenFile(PlayerCopy(Gray, QStringLiteral("cut.mp4"), 100), false)); }), 0);
      EXPECT_TRUE(P->OpenRetryPending());
    } else {
      ASSERT_TRUE(P->OpenFile(Gray, false));
      P->PlayPause();
      if (Mode == 1) P->Seek(1500000, false);
    }
    // Nothing is waited for first, so the destructor meets work still under way; the test passes
    // if it returns and nothing later touches the destroyed player.
    P.reset();
  }
}
