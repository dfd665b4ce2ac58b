// The single-clip player's filter texts, orientation switches, speed with the separate sound player,
// subtitle streams (chosen, extracted and burned in) and the note drawn while extracting.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <thread>

#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsSimple.h"
#include "foundation/TempManager.h"
#include "platform/base/FormatSettings.h"
#include "platform/media/FFEncoder.h"
#include "platform/media/RenderTarget.h"
#include "support/ModalSupport.h"
#include "support/ServiceSupport.h"
#include "support/SingleClipSupport.h"
#include "support/Watchdog.h"

namespace {

// The rows in which two pictures of one size differ: first and last, -1 when equal.
std::pair<int, int> RowsThatDiffer(const QImage& A, const QImage& B) {
  const QImage a = A.convertToFormat(QImage::Format_RGB32), b = B.convertToFormat(QImage::Format_RGB32);
  int first = -1, last = -1;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
    if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 4) == 0) continue;
    if (first < 0) first = y;
    last = y;
  }
  return {first, last};
}

// The inner player's picture at 1 s (inside every cue of the subtitle fixtures).
QImage PictureAtOneSecond(TMyFFPlayer& P) {
  P.Seek(1000000, true);
  return P.InnerPlayer()->CurrentFrame();
}

// Waits for the extraction to end, its events run.
bool ExtractionEnds(TMyFFPlayer& P) { return WaitFor([&] { return !P.PreparingSubtitle(); }, 60); }

}  // namespace

TEST(SingleClipFilters, TextsUnderACommaDecimalSeparator) {
  TScopedFormatSettings Scoped(CommaDecimalSettings());
  const QString Neutral = QStringLiteral("hue=b=0.00:s=1.00:H=0.00");
  const TCropInfo Crop = ExampleCrop();
  const auto Base = [&](bool Effects, int32_t C, bool NoRotate, int32_t Angle) {
    TMyFFPlayerFilterArgs A;
    A.EffectsEnabled = Effects;
    A.Brightness = 20;
    A.Contrast = C;
    A.Hue = 50;
    A.NoRotateApplyFilter = NoRotate;
    A.AngleRotate = Angle;
    return A;
  };
  struct TRow {
    const char* Name;
    TMyFFPlayerUpdateArgs U;
    QString Expected;
  };
  std::vector<TRow> Rows;
  {
    TMyFFPlayerUpdateArgs U;
    U.Base = Base(false, 0, true, 0);
    Rows.push_back({"nothing to do: an empty text", U, QString()});
    U.Base = Base(true, 0, true, 0);
    Rows.push_back({"contrast 0 keeps the equaliser", U, QStringLiteral("eq=1:0:1, hue=b=2.00:s=1.00:H=1.57")});
    U.Base = Base(true, 50, false, 90);
    U.Base.CropInfo = Crop;
    U.VideoStabFilter = 1;
    U.Base.Deinterlaced = true;
    U.Base.FileName = QStringLiteral("/v/film.avi");
    Rows.push_back({"every part in order, no blank after the turn", U,
                    QStringLiteral("eq=1.5:0:1, hue=b=2.00:s=1.00:H=1.57, deshake, yadif,crop=1280:720:0:40,"
                                   "rotate=PI/2:ow=ih:oh=iw")});
    U = TMyFFPlayerUpdateArgs();
    U.Base = Base(false, 0, true, 0);
    U.Base.Deinterlaced = true;
    U.Base.FileName = QStringLiteral("/m/SONG.MP3");
    Rows.push_back({"never deinterlaced: .MP3", U, QString()});
    U.Base.FileName = QStringLiteral("/m/song.mp3");
    Rows.push_back({"never deinterlaced: .mp3", U, QString()});
  }
  // Subtitles: an external file with its stream index, else the extracted file with si=0.
  const struct {
    const char* Name;
    QString External, Extracted;
    int32_t Index;
    QString Expected;
  } Subs[] = {
      {"the example", QStringLiteral("C:/Фильмы/a,b.srt"), QString(), 2, QStringLiteral(" subtitles=C\\\\:/Фильмы/a\\,b.srt:si=2")},
      {"quote, colon, comma, semicolon, brackets, backslash", QStringLiteral("/s/it's:a,b;c[d]e\\f.srt"), QString(), 0,
       QStringLiteral(" subtitles=/s/it\\\\\\'s\\\\:a\\,b\\;c\\[d\\]e\\\\\\\\f.srt:si=0")},
      {"the extracted stream", QString(), QStringLiteral("/tmp/x/Subtitle_1.ass"), 3,
       QStringLiteral(" subtitles=/tmp/x/Subtitle_1.ass:si=0")},
      {"no stream chosen", QString(), QStringLiteral("/tmp/x/Subtitle.ass"), -1, QString()},
  };
  for (const auto& S : Subs) {
    TMyFFPlayerUpdateArgs U;
    U.Base = Base(false, 0, true, 0);
    U.SubtitleExtFile = S.External;
    U.ExtractedFile = S.Extracted;
    U.ExtSubtitleIndex = S.Index;
    Rows.push_back({S.Name, U, S.Expected});
  }
  for (const TRow& R : Rows) EXPECT_EQ(MyFFPlayerUpdateFilters(R.U), R.Expected) << R.Name;

  // The open-time text of the same sources: scale only here, the blank after the right turn, the
  // equaliser left out by a record at contrast 0, a blank before the neutral hue.
  TMyFFPlayerFilterArgs Open = Base(false, 0, true, 0);
  EXPECT_EQ(MyFFPlayerOpenFilters(Open), QLatin1Char(' ') + Neutral);
  Open = Base(true, 0, true, 0);
  Open.Kind = okInfo;
  EXPECT_EQ(MyFFPlayerOpenFilters(Open), QStringLiteral(" hue=b=2.00:s=1.00:H=1.57"));
}

TEST(SingleClipFilters, OrientationSwitchesChangeTheChainAndTheNoteGeometryOnly) {
  TWatchdog Dog(120);
  TMyFFPlayer P;
  P.MSG_Prepare_Subtitle = QStringLiteral("Подготовка субтитров...");
  ASSERT_TRUE(P.OpenFile(MediaFixture(QStringLiteral("gray.mp4")), false));  // 320 x 240
  const QString Text = P.InnerPlayer()->Pack()->VideoFilters();
  const int32_t Wide = P.WSubMsg(), Size = P.FontSizeMsg();
  EXPECT_GT(Wide, 0);
  EXPECT_LE(Wide, 320 * 2 / 3);
  EXPECT_GT(P.HSubMsg(), 0);
  // A quarter turn measures the note against the picture's height.
  P.SetAngleRotate(90);
  EXPECT_EQ(P.Effects()->AngleRotate(), 90);
  EXPECT_LT(P.FontSizeMsg(), Size);
  EXPECT_LE(P.WSubMsg(), 240 * 2 / 3);
  P.SetAngleRotate(270);
  EXPECT_EQ(P.Effects()->AngleRotate(), -90);
  P.SetHFlip(true);
  P.SetVFlip(true);
  EXPECT_TRUE(P.HFlip() && P.VFlip());
  P.SetAngleRotate(0);
  EXPECT_EQ(P.FontSizeMsg(), Size);
  EXPECT_EQ(P.WSubMsg(), Wide);
  // Neither the filter text nor the file changed.
  EXPECT_EQ(P.InnerPlayer()->Pack()->VideoFilters(), Text);
  EXPECT_TRUE(P.Opening());
}

TEST(SingleClipFilters, UpdateVideoFiltersTakesEffectAtThePositionShown) {
  TWatchdog Dog(120);
  TMyFFPlayer P;
  P.SetEffectsEnabled(true);
  {
    std::lock_guard<std::recursive_mutex> L(P.Effects()->CS());
    P.Effects()->SysBCSHEffect()->SetValues(TBCSHValues{0, 0, -100, 0});  // grey pictures
  }
  P.CropInfo.FApply = true;
  P.CropInfo.W = 160;
  P.CropInfo.H = 120;
  ASSERT_TRUE(P.OpenFile(MediaFixture(QStringLiteral("red.mp4")), false));
  P.Seek(200000, true);
  QImage Frame = P.InnerPlayer()->CurrentFrame();
  ASSERT_EQ(Frame.size(), QSize(160, 120));
  const QRgb Grey = Frame.pixel(80, 60);
  EXPECT_NEAR(qRed(Grey), qGreen(Grey), 3);
  // Colours back, no crop, a half turn: the same frame shows them at once.
  {
    std::lock_guard<std::recursive_mutex> L(P.Effects()->CS());
    P.Effects()->SysBCSHEffect()->SetValues(TBCSHValues{});
  }
  P.CropInfo.FApply = false;
  P.SetAngleRotate(180);
  P.UpdateVideoFilters();
  EXPECT_EQ(P.Time(), 200000);
  Frame = P.InnerPlayer()->CurrentFrame();
  ASSERT_EQ(Frame.size(), QSize(320, 240));
  EXPECT_GT(qRed(Frame.pixel(160, 120)), 200);
  EXPECT_LT(qGreen(Frame.pixel(160, 120)), 60);
  // A DVD title name changes nothing.
  TInputInfo Dvd;
  Dvd.IO.FileName = QStringLiteral("opendvd:/media/disc|1");
  EXPECT_FALSE(P.OpenFileInfo(&Dvd, false));
  P.UpdateVideoFilters();
}

TEST(SingleClipFilters, SpeedStatesAndTheOneSound) {
  TWatchdog Dog(180);
  struct TRow {
    const char* Name;
    double Speed;
    bool Play;           // playing (else paused) when the speed is written
    bool InnerMuted;     // the inner player's own sound is off
    bool AudioPaused;    // the sound player
    bool AudioMuted;
    const char* Filter;  // the sound player's filter
  };
  // Six channels: the sound player carries the sound from 0.5 to 2 (other than 1), muting the inner
  // player; outside the range the inner player keeps its sound and the sound player waits.
  const TRow Six[] = {
      {"1.5, paused", 1.5, false, true, true, false, "atempo = 1.5"},
      {"1.5 again", 1.5, false, true, true, false, "atempo = 1.5"},
      {"2, playing", 2.0, true, true, false, false, "atempo = 2"},
      {"1: the inner player's sound", 1.0, true, false, true, false, "atempo = 1"},
      {"3: no tempo filter, paused, unmuted", 3.0, true, false, true, false, ""},
      {"0.5, paused", 0.5, false, true, true, false, "atempo = 0.5"},
      {"0.2", 0.2, false, false, true, false, ""},
      {"not a speed: 1", std::nan(""), false, false, true, false, "atempo = 1"},
  };
  const TRow Stereo[] = {
      {"stereo 1.5", 1.5, true, false, true, false, ""},
      {"stereo 0.5", 0.5, false, false, true, false, ""},
  };
  TScopedFormatSettings Scoped(CommaDecimalSettings());
  for (const auto& [File, Rows] : {std::pair{SixChannels(), std::vector<TRow>(std::begin(Six), std::end(Six))},
                                   std::pair{TwoSounds(), std::vector<TRow>(std::begin(Stereo), std::end(Stereo))}}) {
    TMyFFPlayer P;
    auto Info = PlayerInfo(File);
    ASSERT_NE(Info, nullptr);
    ASSERT_TRUE(P.OpenFileInfo(Info.get(), false));
    TFFPlayer* A = P.AudioPlayer();
    for (const TRow& R : Rows) {
      SCOPED_TRACE(R.Name);
      if (R.Play && P.Paused()) P.PlayPause();
      if (!R.Play && !P.Paused()) P.Pause();
      ASSERT_TRUE(WaitFor([&] { return P.Paused() != R.Play; }, 30));
      P.SetPlaybackSpeed(R.Speed);
      EXPECT_EQ(P.InnerPlayer()->Mute(), R.InnerMuted);
      EXPECT_FALSE(P.Mute());  // the user's mute
      EXPECT_EQ(A->Paused() || A->PlayState() == psStop, R.AudioPaused);
      EXPECT_EQ(A->Mute(), R.AudioMuted);
      EXPECT_EQ(A->AudioFilters(), QLatin1String(R.Filter));
      EXPECT_EQ(A->Tag(), 0);
    }
    // The user's mute holds through the sound player's turns.
    P.SetPlaybackSpeed(1.5);
    P.SetMute(true);
    EXPECT_TRUE(P.Mute());
    EXPECT_TRUE(P.InnerPlayer()->Mute());
    P.SetPlaybackSpeed(1.0);
    EXPECT_TRUE(P.Mute());
    EXPECT_TRUE(P.InnerPlayer()->Mute());
    P.SetMute(false);
    EXPECT_FALSE(P.InnerPlayer()->Mute());
    P.Stop(true);
  }
}

TEST(SingleClipFilters, ASpeedChangeDuringTheSoundReopenRunsItOnceMore) {
  TWatchdog Dog(120);
  TMyFFPlayer P;
  auto Info = PlayerInfo(SixChannels());
  ASSERT_NE(Info, nullptr);
  ASSERT_TRUE(P.OpenFileInfo(Info.get(), false));
  TFFPlayer* A = P.AudioPlayer();
  // The first reopen's open asks for another speed: the running loop takes it, no second loop.
  std::vector<QString> Opened;
  A->SetTriggerEventInMainThread(true);
  A->SetOnFileOpen([&](TObject*, int64_t, int32_t, int32_t, int32_t&, int32_t&) {
    Opened.push_back(A->AudioFilters());
    if (Opened.size() == 1) {
      EXPECT_EQ(A->Tag(), 1);
      P.SetPlaybackSpeed(1.75);
      EXPECT_EQ(A->Tag(), 2);
    }
  });
  P.SetPlaybackSpeed(1.25);
  EXPECT_EQ(Opened, (std::vector<QString>{QStringLiteral("atempo = 1.25"), QStringLiteral("atempo = 1.75")}));
  EXPECT_EQ(A->Tag(), 0);
  EXPECT_EQ(P.PlaybackSpeed(), 1.75);
  EXPECT_TRUE(P.InnerPlayer()->Mute());
}

TEST(SingleClipFilters, ChosenSubtitleStreamsShowAndGo) {
  TWatchdog Dog(120);
  const QString File = MediaFixture(QStringLiteral("subs2.mkv"));
  ASSERT_FALSE(File.isEmpty());
  TMyFFPlayer P;
  auto Info = PlayerInfo(File);
  ASSERT_NE(Info, nullptr);
  ASSERT_EQ(Info->SubtitleStreams.size(), 2u);
  EXPECT_EQ(Info->FFirstSubtitleStream, 2);
  ASSERT_TRUE(P.OpenFileInfo(Info.get(), false));
  const QImage Plain = PictureAtOneSecond(P);
  const auto Shown = [&](int32_t Active) {
    Info->ActiveSubtitleStream = Active;
    P.UpdateActiveSubtitleStream();
    return RowsThatDiffer(Plain, PictureAtOneSecond(P));
  };
  const auto [Top, Bottom] = Shown(1);
  EXPECT_GE(Top, Plain.height() * 2 / 3);
  EXPECT_GE(Bottom, Top);
  EXPECT_EQ(Shown(-1).first, -1);
  EXPECT_EQ(Shown(9).first, -1);  // outside the list: none
  // The record's choice holds from the open on.
  Info->ActiveSubtitleStream = 0;
  auto Again = PlayerInfo(File);
  Again->ActiveSubtitleStream = 0;
  ASSERT_TRUE(P.OpenFileInfo(Again.get(), false));
  EXPECT_GE(RowsThatDiffer(Plain, PictureAtOneSecond(P)).first, Plain.height() * 2 / 3);
}

TEST(SingleClipFilters, TheRecordsSoundStreamChangesAtThePositionShown) {
  TWatchdog Dog(60);
  TMyFFPlayer P;
  auto Info = PlayerInfo(TwoSounds());
  ASSERT_NE(Info, nullptr);
  ASSERT_TRUE(P.OpenFileInfo(Info.get(), false));
  const int32_t First = Info->AudioParams.FirstAudioStream;
  EXPECT_EQ(P.InnerPlayer()->Pack()->AudioStreamIndex(), First);
  P.Seek(400000, true);
  const int64_t Shown = P.Time();
  Info->AudioParams.ActiveAudioStream = First + 1;
  P.UpdateActiveStreams();
  ASSERT_TRUE(WaitFor([&] { return P.InnerPlayer()->Pack()->AudioStreamIndex() == First + 1; }, 30));
  EXPECT_EQ(P.Time(), Shown);
  EXPECT_TRUE(P.Paused());
}

TEST(SingleClipFilters, AnExtractedStreamIsBurnedInOnlyWhenItsExtractionEndsWell) {
  TWatchdog Dog(180);
  ASSERT_NE(TempManager, nullptr);
  struct TRow {
    const char* Fixture;
    int32_t Index;
    bool Burned;
  };
  const TRow Rows[] = {{"subs2.mkv", 1, true}, {"movtext.mp4", 0, true}, {"subs2.mkv", 5, false},
                       {"dvdsub.mkv", 0, false}};
  for (const TRow& R : Rows) {
    SCOPED_TRACE(std::string(R.Fixture) + " " + std::to_string(R.Index));
    const QString File = MediaFixture(QString::fromLatin1(R.Fixture));
    ASSERT_FALSE(File.isEmpty());
    auto Player = std::make_unique<TMyFFPlayer>();
    TMyFFPlayer& P = *Player;
    ASSERT_TRUE(P.OpenFile(File, false));
    const QImage Plain = PictureAtOneSecond(P);
    P.SetExtSubtitleIndex(R.Index);
    EXPECT_EQ(P.ExtSubtitleIndex(), R.Index);
    ASSERT_TRUE(ExtractionEnds(P));
    const QString Text = P.InnerPlayer()->Pack()->VideoFilters();
    EXPECT_EQ(Text.contains(QStringLiteral(" subtitles=")), R.Burned) << Text.toStdString();
    const auto [Top, Bottom] = RowsThatDiffer(Plain, PictureAtOneSecond(P));
    if (R.Burned) {
      ASSERT_EQ(P.DelFiles().size(), 1);
      EXPECT_EQ(QFileInfo(P.DelFiles().last()).fileName(), QStringLiteral("Subtitle.ass"));
      EXPECT_TRUE(P.DelFiles().last().startsWith(TempManager->TempPath()));
      EXPECT_TRUE(Text.endsWith(QStringLiteral(":si=0")));
      EXPECT_GE(Top, Plain.height() * 2 / 3);
      EXPECT_GE(Bottom, Top);
    } else {
      EXPECT_EQ(Top, -1);
    }
    // -1 is stored as 0 and changes no filter.
    P.SetExtSubtitleIndex(-1);
    EXPECT_EQ(P.ExtSubtitleIndex(), 0);
    EXPECT_EQ(P.InnerPlayer()->Pack()->VideoFilters(), Text);
    // Extracted files go with the player.
    const QStringList Written = P.DelFiles();
    Player.reset();
    for (const QString& F : Written) EXPECT_FALSE(QFileInfo::exists(F));
  }
}

TEST(SingleClipFilters, APauseAskedWhileExtractingWaitsForTheThirdFrameAndTheNoteIsDrawn) {
  TWatchdog Dog(120);
  TMyFFPlayer P;
  P.MSG_Prepare_Subtitle = QStringLiteral("Подготовка субтитров");
  ASSERT_TRUE(P.OpenFile(MediaFixture(QStringLiteral("subs2.mkv")), false));
  P.PlayPause();
  ASSERT_TRUE(WaitFor([&] { return P.Playing(); }, 30));
  P.SetExtSubtitleIndex(0);
  ASSERT_TRUE(P.PreparingSubtitle());
  // Until events run, the extraction's end is not taken in: the hook draws the white note on each
  // frame (the gray pictures hold no white).
  const auto WhiteAtTheBottom = [&] {
    const QImage F = P.InnerPlayer()->CurrentFrame().convertToFormat(QImage::Format_RGB32);
    for (int y = F.height() * 2 / 3; y < F.height(); ++y)
      for (int x = 0; x < F.width(); ++x)
        if (F.pixel(x, y) == qRgb(255, 255, 255)) return true;
    return false;
  };
  bool Drawn = false;
  for (int i = 0; i < 6000 && !Drawn && PlayerRunning(P); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Drawn = WhiteAtTheBottom();
  }
  EXPECT_TRUE(Drawn);
  // The pause is deferred, then carried out.
  P.PlayPause();
  EXPECT_TRUE(P.PrepPause());
  EXPECT_TRUE(PlayerRunning(P) || P.FFMpegPlayer()->PlayState() == psEnd);
  ASSERT_TRUE(WaitFor([&] { return P.Paused() && !P.PreparingSubtitle(); }, 30));
  EXPECT_FALSE(P.PrepPause());
  EXPECT_EQ(P.Tag(), 0);
  P.Stop(true);
}
