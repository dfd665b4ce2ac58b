// The sound mixed beside the picture: a project exported with its sound mixed while the video stage
// reads it holds the same file as one whose sound was mixed into a file first.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <random>
#include <sys/resource.h>

#include "support/RenderAudioTestSupport.h"
#include "RenderTestSupport.h"
#include "engine/effects/Censorship.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "engine/render/RenderJob.h"
#include "engine/timeline/TimeLineClasses.h"
#include "platform/media/FFmpegUtils.h"
#include "support/ChildProcess.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// A moving picture (80 x 48, 25 frames/s) with a tone of Frequency (none for 0), Seconds long.
QString OverlapClip(const QString& Name, double Seconds, int Frequency) {
  QStringList Args{"-f", "lavfi", "-i", QStringLiteral("testsrc=s=80x48:r=25:d=%1").arg(Seconds)};
  if (Frequency > 0)
    Args << "-f" << "lavfi" << "-i"
         << QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2").arg(Frequency).arg(Seconds) << "-c:a" << "aac"
         << "-ac" << "2";
  Args << "-c:v" << "libx264" << "-preset" << "ultrafast" << "-g" << "10" << "-pix_fmt" << "yuv420p";
  return MakeMediaFile(Name, Args);
}

// A project with panned photos and music besides its clips.
struct TOverlapProject : TVideoTestProject {
  void AddPhoto(const QString& File, int64_t Duration, int64_t Transition) {
    auto Photo = std::make_unique<TVideoItemPhoto>();
    Photo->PhotoFile = File;
    Photo->PhotoSize = Photo->OrigSize = Photo->Size = TPoint(160, 120);
    Photo->Duration = Duration;
    Photo->PanZoomInfo.Apply = true;
    Photo->PanZoomInfo.RectBgn = TFloatRect(0, 0, 1, 1);
    Photo->PanZoomInfo.RectEnd = TFloatRect(0.25f, 0.25f, 0.75f, 0.75f);
    Add(std::move(Photo), Transition);
  }
  void AddMusic(const QString& File, int64_t Begin, int64_t End, int64_t Silence, int32_t FadeIn, int32_t FadeOut) {
    TTrackList& Music = Board.LayerMusic();
    Music.Volume = 70;
    Music.FadersEnabled = true;
    auto T = std::make_unique<TMusicTrack>(&Music);
    T->FileName = File;
    T->CutBegin = Begin;
    T->CutEnd = End;
    T->SilenceDuration = Silence;
    T->FaderIn = FadeIn;
    T->FaderOut = FadeOut;
    Music.AddTrack(std::move(T), false);
  }
};

// H.264 and AAC in MP4, as a user's export writes them.
TRenderJobRequest OverlapRequest(const QString& EndFile) {
  TRenderJobRequest R = LosslessRenderRequest(EndFile, QStringLiteral("80x48"));
  R.VideoOO.VideoCodec = QStringLiteral("libx264");
  R.VideoOO.VideoBitrate = 300000;
  R.VideoOO.AudioCodec = QStringLiteral("aac");
  R.VideoOO.AudioBitrate = 128000;
  R.VideoOO.FileExt = QStringLiteral("mp4");
  return R;
}

// The packets of the file's first stream of Kind, in file order.
std::vector<QByteArray> OverlapPackets(const QString& File, AVMediaType Kind) {
  std::vector<QByteArray> Out;
  TFFFormatContextPtr Format;
  QString Error;
  if (!FFOpenInputFile(File, QString(), Format, Error)) return Out;
  const int Stream = av_find_best_stream(Format.get(), Kind, -1, -1, nullptr, 0);
  if (Stream < 0) return Out;
  TFFPacketPtr Packet = FFAllocPacket();
  while (av_read_frame(Format.get(), Packet.get()) >= 0) {
    if (Packet->stream_index == Stream)
      Out.emplace_back(reinterpret_cast<const char*>(Packet->data), Packet->size);
    av_packet_unref(Packet.get());
  }
  return Out;
}

struct TOverlapRun {
  TRenderVerdict Verdict = TRenderVerdict::rvNone;
  QString Error;
  TRenderTimes Times{};
};

TOverlapRun OverlapExport(TOverlapProject& T, const QString& Out, bool Beside) {
  TRecordingRenderDialog D;
  TVideoRenderForm F(&T.P, &T.Host);
  F.Dialog = &D;
  F.SoundBesidePicture = Beside;
  TOverlapRun R;
  const TRenderJobResult Started = BuildProjectRenderJob(F, OverlapRequest(Out));
  EXPECT_EQ(Started.Status, TRenderJobStart::rjsStarted) << Started.Message.toStdString();
  EXPECT_TRUE(WaitForRenderEnd(F));
  RenderTestProcessEvents();
  R.Verdict = F.Verdict();
  R.Error = F.MSG_Convert_Exception;
  R.Times = LastRenderTimes();
  EXPECT_EQ(D.Ends, 1);
  return R;
}

}  // namespace

// Cuts, dissolves under music, a panned photo, a censored clip, a clip whose file breaks off, a
// project without sound: the overlapped export's video packets equal the serial export's and its
// sound equals it sample for sample; the video stage starts before the sound is mixed.
TEST(RenderOverlap, TheSoundBesideThePictureGivesTheSerialFile) {
  TWatchdog Watchdog(600);
  const QString A = OverlapClip(QStringLiteral("ov-a.mkv"), 2, 440);
  const QString B = OverlapClip(QStringLiteral("ov-b.mkv"), 2, 660);
  const QString Mute = OverlapClip(QStringLiteral("ov-mute.mkv"), 2, 0);
  const QString Music = RenderToneFile(QStringLiteral("ov-music.mp3"), 300, 6, 44100);
  // The first half of B's bytes: its sound and picture end early.
  const QString Broken = MakeTestDir(QStringLiteral("ov-broken")) + QStringLiteral("half.mkv");
  {
    QFile In(B), Cut(Broken);
    ASSERT_TRUE(In.open(QIODevice::ReadOnly) && Cut.open(QIODevice::WriteOnly));
    const QByteArray Bytes = In.readAll();
    Cut.write(Bytes.left(Bytes.size() / 2));
  }
  const QImage Picture = [] {
    QImage I(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) I.setPixel(x, y, qRgb(x, y * 2, (x * y) % 256));
    return I;
  }();
  const QString Photo = MakeTestDir(QStringLiteral("ov-photo")) + QStringLiteral("p.png");
  ASSERT_TRUE(Picture.save(Photo, "PNG"));

  struct TCase {
    const char* Name;
    std::function<void(TOverlapProject&)> Build;
    bool Sound;
  };
  const TCase Cases[] = {
      {"cuts", [&](TOverlapProject& T) {
         T.AddClip(A);
         T.AddClip(B);
         T.AddClip(A);
       }, true},
      {"dissolves under music",
       [&](TOverlapProject& T) {
         T.AddClip(A, 600);
         T.AddClip(B, 400);
         T.AddClip(A);
         T.AddMusic(Music, 250, 5000, 300, 1000, 1500);
       },
       true},
      {"a photo", [&](TOverlapProject& T) {
         T.AddClip(B, 500);
         T.AddPhoto(Photo, 1500, 500);
         T.AddClip(A);
       }, true},
      {"a censored clip",
       [&](TOverlapProject& T) {
         T.AddClip(A, 300);
         TVideoItemFile* C = T.AddClip(B);
         ASSERT_GE(C->Censors()->AddCensorshipAt(0), 0);
       },
       true},
      {"a clip whose file breaks off",
       [&](TOverlapProject& T) {
         T.AddClip(A);
         T.AddClip(B)->VideoFile = Broken;
         T.AddClip(A);
       },
       true},
      {"no sound", [&](TOverlapProject& T) {
         T.AddClip(Mute);
         T.AddPhoto(Photo, 1000, 0);
       }, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TOverlapProject T;
    C.Build(T);
    const QString Dir = MakeTestDir(QStringLiteral("ov-equal"));
    const QString Serial = Dir + QStringLiteral("serial.mp4"), Beside = Dir + QStringLiteral("beside.mp4");
    const TOverlapRun S = OverlapExport(T, Serial, false);
    ASSERT_EQ(S.Verdict, TRenderVerdict::rvSuccess) << S.Error.toStdString();
    const TOverlapRun O = OverlapExport(T, Beside, true);
    ASSERT_EQ(O.Verdict, TRenderVerdict::rvSuccess) << O.Error.toStdString();
    // Serial: the video stage waits for the whole sound; beside: it begins before the sound ends.
    EXPECT_GE(S.Times[rtVideoBegun], S.Times[rtSoundEnded]);
    if (C.Sound) {
      EXPECT_LT(O.Times[rtVideoBegun], O.Times[rtSoundEnded]);
    }

    const std::vector<QByteArray> SV = OverlapPackets(Serial, AVMEDIA_TYPE_VIDEO);
    ASSERT_FALSE(SV.empty());
    EXPECT_TRUE(SV == OverlapPackets(Beside, AVMEDIA_TYPE_VIDEO));
    const std::vector<int16_t> SA = RenderDecodeAll(Serial), OA = RenderDecodeAll(Beside);
    EXPECT_EQ(SA.empty(), !C.Sound);
    EXPECT_EQ(OverlapPackets(Beside, AVMEDIA_TYPE_AUDIO).empty(), !C.Sound);
    ASSERT_EQ(SA.size(), OA.size());
    size_t First = 0;
    while (First < SA.size() && SA[First] == OA[First]) ++First;
    EXPECT_EQ(First, SA.size()) << "the first sample that differs";
    // The sound's first sample lies at the start.
    if (C.Sound) {
      const QJsonArray Streams = ProbeMediaHere(Beside).value(QStringLiteral("streams")).toArray();
      for (const QJsonValue& V : Streams)
        EXPECT_DOUBLE_EQ(V.toObject().value(QStringLiteral("start_time")).toString().toDouble(), 0.0);
    }
  }
}

// Stops at random moments of an overlapped export (while the sound is still being mixed, and in the
// video) end both stages and leave neither a file nor the work folder; a full disk fails the export
// with a message and leaves no file.
TEST(RenderOverlap, StopsAndAFullDiskLeaveNoFile) {
  TWatchdog Watchdog(600);
  const QString A = OverlapClip(QStringLiteral("ov-a.mkv"), 2, 440);
  const QString B = OverlapClip(QStringLiteral("ov-b.mkv"), 2, 660);
  const QString Music = RenderToneFile(QStringLiteral("ov-music.mp3"), 300, 6, 44100);
  TOverlapProject T;
  T.AddClip(A, 500);
  T.AddClip(B, 500);
  T.AddClip(A);
  T.AddMusic(Music, 0, 5000, 0, 500, 500);
  const QString Dir = MakeTestDir(QStringLiteral("ov-stops"));
  const QString Out = Dir + QStringLiteral("out.mp4");
  std::mt19937 Random(88);
  for (int Run = 0; Run < 12; ++Run) {
    SCOPED_TRACE(Run);
    const int64_t At = std::uniform_int_distribution<int64_t>(-1, 80)(Random);
    TRecordingRenderDialog D;
    TVideoRenderForm F(&T.P, &T.Host);
    F.Dialog = &D;
    ASSERT_EQ(BuildProjectRenderJob(F, OverlapRequest(Out)).Status, TRenderJobStart::rjsStarted);
    // -1: at once, before the sound's worker made anything.
    if (At >= 0) WaitFor([&] { return F.FMainFrames >= At || F.Verdict() != TRenderVerdict::rvRunning; }, 60);
    F.ButtonStopClick();
    RenderTestProcessEvents();
    if (F.Verdict() == TRenderVerdict::rvSuccess) {
      QFile::remove(Out);
      continue;
    }
    EXPECT_EQ(F.Verdict(), TRenderVerdict::rvAborted);
    EXPECT_FALSE(F.FAudioConverter && F.FAudioConverter->Working());
    EXPECT_TRUE(QDir(Dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(F.EditPath));
  }
  // The video file grows past the limit while the sound is mixed beside it.
  const QString Limited = MakeTestDir(QStringLiteral("ov-full"));
  const int Code = RunWithFileSizeLimit(20000, [&] {
    TRecordingRenderDialog D;
    TVideoRenderForm F(&T.P, &T.Host);
    F.Dialog = &D;
    if (BuildProjectRenderJob(F, OverlapRequest(Limited + QStringLiteral("out.mp4"))).Status != TRenderJobStart::rjsStarted)
      return 1;
    if (!WaitForRenderEnd(F)) return 2;
    RenderTestProcessEvents();
    if (F.Verdict() != TRenderVerdict::rvFailed || F.Messages.size() != 1 || D.Ends != 1) return 3;
    return QDir(Limited).entryList(QDir::Files | QDir::Hidden).isEmpty() ? 0 : 4;
  });
  EXPECT_EQ(Code, 0);
}

// The export opens no file for what the open project's load probed: a project opened from its file
// gives its job every clip's facts without a probe, a file changed since is probed once, and a
// project built in this run probes each of its files once however many clips show it. The sizes the
// job takes are those of the files.
TEST(RenderOverlap, TheJobTakesTheOpenProjectsProbes) {
  TWatchdog Watchdog(300);
  const QString Dir = MakeTestDir(QStringLiteral("ov-probes"));
  const QString A = Dir + QStringLiteral("a.mkv"), B = Dir + QStringLiteral("b.mkv");
  ASSERT_TRUE(QFile::copy(OverlapClip(QStringLiteral("ov-a.mkv"), 2, 440), A));
  ASSERT_TRUE(QFile::copy(OverlapClip(QStringLiteral("ov-b.mkv"), 2, 660), B));
  TOverlapProject Built;
  Built.AddClip(A);
  Built.AddClip(B);
  Built.AddClip(A);
  const QString File = Dir + QStringLiteral("p.prjnsp");
  Built.P.SaveProject(File, false, false);
  const auto Export = [&](TOverlapProject& T, const QString& Out) {
    TRecordingRenderDialog D;
    TVideoRenderForm F(&T.P, &T.Host);
    F.Dialog = &D;
    EXPECT_EQ(BuildProjectRenderJob(F, OverlapRequest(Out)).Status, TRenderJobStart::rjsStarted);
    EXPECT_TRUE(WaitForRenderEnd(F));
    RenderTestProcessEvents();
    EXPECT_EQ(F.Verdict(), TRenderVerdict::rvSuccess) << F.MSG_Convert_Exception.toStdString();
    for (const auto& V : F.VideoList) {
      EXPECT_TRUE(V->Probed);
      EXPECT_EQ(V->ProbedSize, TPoint(80, 48));
    }
  };
  Export(Built, Dir + QStringLiteral("built.mp4"));
  EXPECT_EQ(Built.P.MediaProbes().Misses().Probes, 2);

  TOverlapProject Opened;
  Opened.P.LoadProject(File, nullptr);
  ASSERT_EQ(Opened.P.Count(), 3);
  Export(Opened, Dir + QStringLiteral("opened.mp4"));
  EXPECT_EQ(Opened.P.MediaProbes().Misses().Probes, 0);
  // B changes after the project opened: probed again, once.
  QFile Touch(B);
  ASSERT_TRUE(Touch.open(QIODevice::ReadWrite));
  ASSERT_TRUE(Touch.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
  Touch.close();
  Export(Opened, Dir + QStringLiteral("again.mp4"));
  Export(Opened, Dir + QStringLiteral("again2.mp4"));
  EXPECT_EQ(Opened.P.MediaProbes().Misses().Probes, 1);
  // The files the job wrote are the same video.
  EXPECT_TRUE(OverlapPackets(Dir + QStringLiteral("built.mp4"), AVMEDIA_TYPE_VIDEO) ==
              OverlapPackets(Dir + QStringLiteral("opened.mp4"), AVMEDIA_TYPE_VIDEO));
}
