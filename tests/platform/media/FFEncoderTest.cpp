#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "platform/media/DVDTitleReader.h"
#include "platform/media/FFDecoder.h"
#include "platform/media/FFEncoder.h"
#include "platform/media/FFInputAdapters.h"
#include "platform/media/FFLogger.h"
#include "support/ChildProcess.h"
#include "support/MediaFixtures.h"
#include "support/RenderAudioTestSupport.h"
#include "support/TestSupport.h"

namespace {

TOutputOptions OutputWith(const QString& Options) {
  TOutputOptions out;
  out.Options = Options;
  return out;
}

// No file: the output hook takes every frame itself, in yuv420p, after the Filters given.
TOutputOptions FrameHookOutput(const QString& Filters = QString()) {
  TOutputOptions out = OutputWith(QStringLiteral("-f rawrgb -pix_fmt yuv420p ") + Filters);
  out.VideoOutputHook = true;
  out.VideoOutputFrame = true;
  return out;
}

// Pumps events until Done or the watchdog's 60 s are over.
bool WaitForEncoder(const std::function<bool()>& Done) { return QTest::qWaitFor(Done, 60000); }

// Runs the encoder's tasks to the end and collects the terminate records.
struct TRun {
  std::vector<TTerminateInfo> Terminates;
  std::vector<TProgressInfo> Progress;
  bool AllOnMainThread = true;

  void Attach(TFFEncoder& Encoder) {
    Encoder.OnTerminate = [this](TObject*, const TTerminateInfo& Info) {
      AllOnMainThread = AllOnMainThread && QThread::currentThread() == qApp->thread();
      Terminates.push_back(Info);
    };
    Encoder.OnProgress = [this](TObject*, TProgressInfo* Info) {
      AllOnMainThread = AllOnMainThread && QThread::currentThread() == qApp->thread();
      Progress.push_back(*Info);
    };
  }
  bool Ended() const { return !Terminates.empty() && Terminates.back().TaskIndex == -1; }
  bool RunAll(TFFEncoder& Encoder, int32_t Threads = 1) {
    Attach(Encoder);
    Encoder.Start(Threads);
    return WaitForEncoder([this] { return Ended(); });
  }
  const TTerminateInfo& Last() const { return Terminates.back(); }
};

QJsonObject StreamOf(const QJsonObject& Probe, const char* Kind) {
  for (const auto& s : Probe.value(QStringLiteral("streams")).toArray())
    if (s.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String(Kind)) return s.toObject();
  return {};
}

double DurationOf(const QJsonObject& Probe) {
  return Probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
}

// Encodes FileName with Options into Output; the run's last terminate record.
TTerminateInfo Encode(const QString& Input, const QString& Output, const QString& Options,
                      const QString& InputOptions = QString()) {
  TFFEncoder encoder;
  const int32_t task = encoder.AddTask(Input, InputOptions);
  EXPECT_GE(task, 0) << encoder.LastErrMsg().toStdString();
  TOutputOptions out;
  out.Options = Options;
  EXPECT_GE(encoder.SetOutput(task, Output, out), 0) << encoder.LastErrMsg().toStdString();
  TRun run;
  EXPECT_TRUE(run.RunAll(encoder));
  return run.Terminates.empty() ? TTerminateInfo() : run.Terminates.front();
}

}  // namespace

TEST(FFEncoder, TranscodesAsTheOptionsSay) {
  const QString gray = MediaFixture(QStringLiteral("gray.mp4"));
  ASSERT_FALSE(gray.isEmpty());
  const QString dir = MakeTestDir(QStringLiteral("transcode"));
  struct TCase {
    const char* Name;
    const char* Options;
    std::function<void(const QJsonObject& Probe)> Check;
  } cases[] = {
      {"a.mp4", "-c:v mpeg4 -c:a aac -b:v 500k",
       [](const QJsonObject& p) {
         EXPECT_EQ(StreamOf(p, "video").value("codec_name").toString(), QStringLiteral("mpeg4"));
         EXPECT_EQ(StreamOf(p, "audio").value("codec_name").toString(), QStringLiteral("aac"));
         EXPECT_EQ(StreamOf(p, "video").value("width").toInt(), 320);
         EXPECT_NEAR(DurationOf(p), 2.0, 0.1);
       }},
      {"b.mkv", "-vf \"scale=160:120\" -c:v ffv1 -an",
       [](const QJsonObject& p) {
         EXPECT_EQ(StreamOf(p, "video").value("codec_name").toString(), QStringLiteral("ffv1"));
         EXPECT_EQ(StreamOf(p, "video").value("width").toInt(), 160);
         EXPECT_EQ(StreamOf(p, "video").value("height").toInt(), 120);
         EXPECT_TRUE(StreamOf(p, "audio").isEmpty());
       }},
      {"c.wav", "-af \"volume=0.5\" -vn",
       [](const QJsonObject& p) {
         EXPECT_TRUE(StreamOf(p, "video").isEmpty());
         EXPECT_EQ(StreamOf(p, "audio").value("codec_name").toString(), QStringLiteral("pcm_s16le"));
         EXPECT_NEAR(DurationOf(p), 2.0, 0.05);
       }},
      {"d.mp4", "-ss 00:00:00.500 -t 00:00:01.000 -c:v mpeg4",
       [](const QJsonObject& p) {
         EXPECT_NEAR(DurationOf(p), 1.0, 0.06);
         EXPECT_EQ(StreamOf(p, "video").value("nb_frames").toString(), QStringLiteral("25"));
       }},
      {"e.mp4", "-r 29.97 -c:v mpeg4 -an",
       [](const QJsonObject& p) {
         EXPECT_EQ(StreamOf(p, "video").value("avg_frame_rate").toString(), QStringLiteral("30000/1001"));
         EXPECT_EQ(StreamOf(p, "video").value("nb_frames").toString(), QStringLiteral("60"));
       }},
      {"f.mp4", "-async 1 -vsync 1 -c:v libx264 -c:a aac -ar 48000 -ac 1",
       [](const QJsonObject& p) {
         EXPECT_EQ(StreamOf(p, "audio").value("sample_rate").toString(), QStringLiteral("48000"));
         EXPECT_EQ(StreamOf(p, "audio").value("channels").toInt(), 1);
         EXPECT_EQ(StreamOf(p, "video").value("codec_name").toString(), QStringLiteral("h264"));
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Options);
    const QString output = dir + QLatin1String(c.Name);
    const TTerminateInfo end = Encode(gray, output, QString::fromLatin1(c.Options));
    EXPECT_TRUE(end.Finished) << end.ExceptionMsg.toStdString();
    c.Check(ProbeMediaHere(output));
  }
  // Only the target is left in the folder: no temporary file.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), std::size(cases));
}

TEST(FFEncoder, TextSubtitleStreamsBecomeSubtitleFiles) {
  const QString dir = MakeTestDir(QStringLiteral("subtitles"));
  struct TRow {
    const char* Fixture;
    int32_t Number;     // "-map 0:s:N"
    const char* Codec;  // "-scodec"
    const char* Text;   // the cue written; null: the task ends with an error
  };
  const TRow rows[] = {{"subs2.mkv", 0, "ssa", "FIRST STREAM"},
                       {"subs2.mkv", 1, "ass", "SECOND ONE"},
                       {"movtext.mp4", 0, "ssa", "FIRST STREAM"},
                       {"dvdsub.mkv", 0, "ssa", nullptr}};
  int n = 0;
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Fixture);
    const QString input = MediaFixture(QString::fromLatin1(r.Fixture));
    ASSERT_FALSE(input.isEmpty());
    const QString output = dir + QStringLiteral("Subtitle_%1.ass").arg(n++);
    TFFEncoder encoder;
    const int32_t task = encoder.AddTask(input);
    ASSERT_GE(task, 0) << encoder.LastErrMsg().toStdString();
    ASSERT_GE(encoder.SetOutput(task, output,
                                OutputWith(QStringLiteral("-an -vn -scodec %1 -map 0:s:%2")
                                               .arg(QLatin1String(r.Codec))
                                               .arg(r.Number))),
              0)
        << encoder.LastErrMsg().toStdString();
    TRun run;
    ASSERT_TRUE(run.RunAll(encoder));
    const TTerminateInfo& end = run.Terminates.front();
    if (!r.Text) {
      EXPECT_TRUE(end.Exception);
      EXPECT_TRUE(end.ExceptionMsg.contains(QStringLiteral("pictures"))) << end.ExceptionMsg.toStdString();
      EXPECT_FALSE(run.Last().Finished);
      EXPECT_FALSE(QFileInfo::exists(output));
      continue;
    }
    EXPECT_TRUE(end.Finished) << end.ExceptionMsg.toStdString();
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("[Events]")));
    // One dialogue line, 1.6 s long from 0.2 s (as the stream's own times have it: the muxer of the
    // fixture may move them by the sound's priming).
    const QRegularExpressionMatch cue =
        QRegularExpression(QStringLiteral("Dialogue: 0,0:00:0(\\d\\.\\d\\d),0:00:0(\\d\\.\\d\\d),")).match(text);
    ASSERT_TRUE(cue.hasMatch()) << text.toStdString();
    EXPECT_NEAR(cue.captured(1).toDouble(), 0.21, 0.015);
    EXPECT_NEAR(cue.captured(2).toDouble() - cue.captured(1).toDouble(), 1.6, 0.001);
    EXPECT_TRUE(text.contains(QLatin1String(r.Text))) << text.toStdString();
  }
  // Refused at once: a stream past the file's subtitle streams, a subtitle output that would hold
  // more than the subtitles, and a file without subtitles.
  const QString subs = MediaFixture(QStringLiteral("subs2.mkv"));
  for (const auto& [input, options] : {std::pair{subs, "-an -vn -map 0:s:2"}, std::pair{subs, "-vn -map 0:s:0"},
                                       std::pair{MediaFixture(QStringLiteral("gray.mp4")), "-an -vn -map 0:s:0"}}) {
    SCOPED_TRACE(options);
    TFFEncoder encoder;
    const int32_t task = encoder.AddTask(input);
    ASSERT_GE(task, 0);
    EXPECT_EQ(encoder.SetOutput(task, dir + QStringLiteral("refused.ass"), OutputWith(QString::fromLatin1(options))), -1);
    EXPECT_FALSE(encoder.LastErrMsg().isEmpty());
  }
}

// The green level of the first picture of a file (the gray fixture's frame N has luma 16 + 4 N).
int FirstPictureLevel(const QString& File) {
  TFFDecoder decoder;
  QImage image;
  if (!decoder.LoadFile(File) || !decoder.Decode(-1) || !decoder.CopyToBitmap(image)) return -1;
  return qGreen(image.pixel(image.width() / 2, image.height() / 2));
}

TEST(FFEncoder, StreamCopy) {
  const QString gray = MediaFixture(QStringLiteral("gray.mp4"));  // h264 + aac, a key frame every second
  ASSERT_FALSE(gray.isEmpty());
  const QString dir = MakeTestDir(QStringLiteral("copy"));
  struct TCase {
    const char* Name;
    const char* InputOptions;
    const char* Options;
    const char* Video;  // codec names the output holds ("" none)
    const char* Audio;
    double Duration;
    int FirstLevel;  // of frame 0 (black) or frame 25 (luma 116)
  } cases[] = {
      {"whole.mkv", "", "-c:v copy -c:a copy", "h264", "aac", 2.0, 0},
      // As the cutting tool writes a fragment in the source's format.
      {"cut.mp4", "-ss 00:00:01.000", "-t 00:00:00.500 -c:v copy -c:a copy", "h264", "aac", 0.5, 116},
      {"mixed.mkv", "", "-c:v copy -c:a pcm_s16le", "h264", "pcm_s16le", 2.0, 0},
      {"video.mp4", "", "-c:v copy -an", "h264", "", 2.0, 0},
      {"audio.m4a", "", "-vn -c:a copy", "", "aac", 2.0, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Options);
    const QString output = dir + QLatin1String(c.Name);
    const TTerminateInfo end =
        Encode(gray, output, QString::fromLatin1(c.Options), QString::fromLatin1(c.InputOptions));
    EXPECT_TRUE(end.Finished) << end.ExceptionMsg.toStdString();
    const QJsonObject probe = ProbeMediaHere(output);
    EXPECT_EQ(StreamOf(probe, "video").value("codec_name").toString(), QLatin1String(c.Video));
    EXPECT_EQ(StreamOf(probe, "audio").value("codec_name").toString(), QLatin1String(c.Audio));
    EXPECT_NEAR(DurationOf(probe), c.Duration, 0.1);
    if (c.FirstLevel >= 0) {
      EXPECT_NEAR(FirstPictureLevel(output), c.FirstLevel, 6);
    }
  }

  // What cannot be copied is refused at once, naming the reason.
  struct TBad {
    const char* Name;
    const char* Options;
    const char* Says;
  } bad[] = {
      {"filtered.mkv", "-c:v copy -vf \"scale=160:120\"", "copy"},
      {"filtered.wav", "-vn -c:a copy -af \"volume=0.5\"", "copy"},
      {"raw.rgb", "-f rawrgb -c:v copy", "copy"},
      {"video.wav", "-c:v copy", "h264"},
  };
  for (const TBad& b : bad) {
    SCOPED_TRACE(b.Options);
    TFFEncoder encoder;
    const int32_t task = encoder.AddTask(gray);
    ASSERT_GE(task, 0);
    EXPECT_LT(encoder.SetOutput(task, dir + QLatin1String(b.Name), OutputWith(QString::fromLatin1(b.Options))), 0);
    EXPECT_TRUE(encoder.LastErrMsg().contains(QLatin1String(b.Says))) << encoder.LastErrMsg().toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir + QLatin1String(b.Name)));
  }

  // Pictures the program draws have no packets to copy: the task ends with the reason.
  TFrameInputAdapter adapter;
  adapter.OnReadFrameCanvas = [](TObject*, TBitmap32&, TInputFrameInfo&) { return FFReadEnd; };
  TFFEncoder encoder;
  const int32_t task = encoder.AddTask(QString::number(adapter.Id()), QStringLiteral("-f frameinput -s 64x48 -r 25"));
  ASSERT_GE(task, 0) << encoder.LastErrMsg().toStdString();
  ASSERT_GE(encoder.SetOutput(task, dir + QStringLiteral("drawn.mkv"), OutputWith(QStringLiteral("-c:v copy"))), 0);
  TRun run;
  ASSERT_TRUE(run.RunAll(encoder));
  EXPECT_FALSE(run.Last().Finished);
  EXPECT_TRUE(run.Terminates.front().Exception);
  EXPECT_TRUE(run.Terminates.front().ExceptionMsg.contains(QStringLiteral("copy")))
      << run.Terminates.front().ExceptionMsg.toStdString();
  EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("drawn.mkv")));
}

// A copy of pictures and sound whose sound stops early: the pictures go on to the output's end, the
// sound ends where it ends, both as the ffmpeg tool copies them.
TEST(FFEncoder, StreamCopyOfASoundThatStopsEarly) {
  const QString luma = MediaFixture(QStringLiteral("luma6s.mp4"));
  ASSERT_FALSE(luma.isEmpty());
  const QString source = MakeMediaFile(QStringLiteral("short-sound.mp4"),
                                       {"-i", luma, "-f", "lavfi", "-i", "sine=f=440:d=1", "-map", "0:v", "-map", "1:a",
                                        "-c:v", "copy", "-c:a", "aac"});
  ASSERT_FALSE(source.isEmpty());
  const QString output = MakeTestDir(QStringLiteral("copy-short-sound")) + QStringLiteral("cut.mp4");
  const TTerminateInfo end = Encode(source, output, QStringLiteral("-t 00:00:04.000 -c:v copy -c:a copy"),
                                    QStringLiteral("-ss 00:00:00.500"));
  EXPECT_TRUE(end.Finished) << end.ExceptionMsg.toStdString();
  const QString reference =
      MakeMediaFile(QStringLiteral("short-sound-ref.mp4"), {"-ss", "0.5", "-i", source, "-t", "4", "-c", "copy"});
  ASSERT_FALSE(reference.isEmpty());
  for (const QString& stream : {QStringLiteral("v:0"), QStringLiteral("a:0")}) {
    SCOPED_TRACE(stream.toStdString());
    const QStringList ours = PacketHashes(output, stream);
    EXPECT_FALSE(ours.isEmpty());
    EXPECT_EQ(ours, PacketHashes(reference, stream));
  }
  const QJsonObject probe = ProbeMedia(output);
  EXPECT_NEAR(StreamOf(probe, "video").value("duration").toString().toDouble(), 4.0, 0.05);
  EXPECT_LT(StreamOf(probe, "audio").value("duration").toString().toDouble(), 1.0);
}

// An output that requires pictures fails, and leaves no file, when none of its input's pictures lies
// in its range: a cut from past where a cut-off file stops, copied or encoded, or one where only the
// sound goes on; a cut that reaches into the pictures is written. Without the requirement the
// sound alone is written.
TEST(FFEncoder, AnOutputThatRequiresPicturesFailsWithoutOne) {
  const QString luma = MediaFixture(QStringLiteral("luma6s.mkv"));
  const QString cutOff = MediaFixture(QStringLiteral("luma6s-cut.mkv"));  // stops before 3 s
  ASSERT_FALSE(luma.isEmpty() || cutOff.isEmpty());
  const QString dir = MakeTestDir(QStringLiteral("require-pictures"));
  const QString shortPictures = MakeMediaFile(
      QStringLiteral("short-pictures.mkv"),
      {"-t", "1", "-i", luma, "-f", "lavfi", "-i", "sine=f=440:d=6", "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac"});
  ASSERT_FALSE(shortPictures.isEmpty());
  // What, the input (the cut-off file, else the one whose pictures stop at 1 s), its start, the output's
  // options, whether pictures are required and whether the file is written.
  struct TCase {
    const char *What, *Start, *Options;
    bool CutOff, Require, Finished;
  };
  const TCase cases[] = {
      {"copy into the damage", "-ss 00:00:01.000", "-t 00:00:04.000 -c:v copy -c:a copy", true, true, true},
      {"copy past the damage", "-ss 00:00:04.000", "-t 00:00:01.500 -c:v copy -c:a copy", true, true, false},
      {"encode past the damage", "-ss 00:00:04.000", "-t 00:00:01.500 -c:v mpeg4 -c:a aac", true, true, false},
      {"encode where only the sound goes on", "-ss 00:00:03.000", "-t 00:00:01.000 -c:v mpeg4 -c:a aac", false, true, false},
      {"copy where only the sound goes on", "-ss 00:00:03.000", "-t 00:00:01.000 -c:v copy -c:a copy", false, true, false},
      {"sound alone, not required", "-ss 00:00:03.000", "-t 00:00:01.000 -c:v mpeg4 -c:a aac", false, false, true},
  };
  int32_t n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const QString output = dir + QStringLiteral("out%1.mkv").arg(n++);
    TFFEncoder encoder;
    const int32_t task = encoder.AddTask(c.CutOff ? cutOff : shortPictures, QLatin1String(c.Start));
    ASSERT_GE(task, 0) << encoder.LastErrMsg().toStdString();
    TOutputOptions out = OutputWith(QLatin1String(c.Options));
    out.RequirePictures = c.Require;
    ASSERT_GE(encoder.SetOutput(task, output, out), 0) << encoder.LastErrMsg().toStdString();
    TRun run;
    ASSERT_TRUE(run.RunAll(encoder));
    ASSERT_FALSE(run.Terminates.empty());
    const TTerminateInfo& end = run.Terminates.front();
    EXPECT_EQ(end.Finished, c.Finished) << end.ExceptionMsg.toStdString();
    EXPECT_EQ(QFileInfo::exists(output), c.Finished);
    if (!c.Finished) {
      EXPECT_TRUE(end.Exception);
      EXPECT_TRUE(end.ExceptionMsg.contains(QStringLiteral("picture"))) << end.ExceptionMsg.toStdString();
    } else {
      EXPECT_EQ(StreamOf(ProbeMediaHere(output), "video").isEmpty(), !c.Require);
    }
  }
  EXPECT_EQ(QDir(dir).entryList({QStringLiteral(".*part")}, QDir::Files | QDir::Hidden).size(), 0);
}

TEST(FFEncoder, FinishedOnlyForCompleteFiles) {
  const QString gray = MediaFixture(QStringLiteral("gray.mp4"));
  const QString dir = MakeTestDir(QStringLiteral("finished"));
  enum TWay { wOk, wUnknownCodec, wDiskFull, wStop };
  for (TWay way : {wOk, wUnknownCodec, wDiskFull, wStop}) {
    SCOPED_TRACE(way);
    const QString target = dir + QStringLiteral("out%1.mkv").arg(way);
    const auto body = [&]() -> int {
      TFFEncoder encoder;
      TRun run;
      run.Attach(encoder);
      const int32_t first = encoder.AddTask(gray);
      const int32_t second = encoder.AddTask(gray);
      TOutputOptions out;
      out.Options = QStringLiteral("-c:v ffv1 -c:a pcm_s16le");
      encoder.SetOutput(first, target, out);
      out.Options = way == wUnknownCodec ? QStringLiteral("-c:v nosuchcodec") : QStringLiteral("-c:v ffv1 -an");
      const bool secondSet = encoder.SetOutput(second, dir + QStringLiteral("second%1.mkv").arg(way), out) >= 0;
      if (way == wUnknownCodec && (secondSet || !encoder.LastErrMsg().contains(QStringLiteral("nosuchcodec"))))
        return 10;
      if (way == wStop) {
        encoder.Pause();
        encoder.Start(1);
        // Its worker stands held by the pause.
        if (!WaitForEncoder([&] { return encoder.HeldByPause() > 0; })) return 19;
        // The stop returns although the paused task would never end by itself (how soon is the
        // benchmarks' matter: a busy machine may take its time).
        encoder.Stop(true);
        QCoreApplication::processEvents();  // what was posted before the stop runs now
        if (!run.Terminates.empty()) return 12;  // dropped after Stop(True)
        if (QFileInfo::exists(target)) return 13;
        // The second task never began: nothing of its name is there.
        return QFileInfo::exists(dir + QStringLiteral("second%1.mkv").arg(way)) ? 18 : 0;
      }
      encoder.Start(1);
      if (!WaitForEncoder([&] { return run.Ended(); })) return 14;
      if (run.Terminates.size() != 3) return 15;
      const bool finished = run.Last().Finished;
      if (finished != (way == wOk)) return 16;
      if (way == wDiskFull && !(run.Terminates[0].Exception && !run.Terminates[0].ExceptionMsg.isEmpty())) return 17;
      return 0;
    };
    if (way == wDiskFull) {
      EXPECT_EQ(RunWithFileSizeLimit(20000, body), 0);
      EXPECT_FALSE(QFileInfo::exists(target));
    } else {
      EXPECT_EQ(body(), 0);
    }
    if (way == wOk) {
      EXPECT_NEAR(DurationOf(ProbeMediaHere(target)), 2.0, 0.1);
    } else if (way == wStop) {
      EXPECT_FALSE(QFileInfo::exists(target));
    }
  }
  // An older target stays as it was when the encode fails.
  const QString old = dir + QStringLiteral("old.mkv");
  ASSERT_TRUE(WriteTestFile(old, QByteArray("old contents")));
  const int code = RunWithFileSizeLimit(20000, [&] {
    const TTerminateInfo end = Encode(gray, old, QStringLiteral("-c:v ffv1 -c:a pcm_s16le"));
    return end.Finished ? 1 : 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadTestFile(old), QByteArray("old contents"));
  EXPECT_EQ(QDir(dir).entryList({QStringLiteral(".*part")}, QDir::Files | QDir::Hidden).size(), 0);
}

TEST(FFEncoder, BadInputAndOutputAreRefused) {
  const QString gray = MediaFixture(QStringLiteral("gray.mp4"));
  const QString dir = MakeTestDir(QStringLiteral("bad"));
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("text.mp4"), QByteArray("not a film")));
  TFFEncoder encoder;
  struct TInputCase {
    QString File;
    QString Options;
    QString Named;
  } inputs[] = {
      {dir + QStringLiteral("missing.mp4"), QString(), QStringLiteral("missing.mp4")},
      {dir + QStringLiteral("text.mp4"), QString(), QStringLiteral("text.mp4")},
      {gray, QStringLiteral("-s 0x0"), QStringLiteral("\"-s\"")},
      {gray, QStringLiteral("-bogus"), QStringLiteral("\"-bogus\"")},
      {QStringLiteral("999999999"), QStringLiteral("-f frameinput -s 320x240"), QStringLiteral("999999999")},
      {QStringLiteral("-f mp4"), QString(), QStringLiteral("-f mp4")},  // a file name is never options
  };
  for (const TInputCase& c : inputs) {
    EXPECT_EQ(encoder.AddTask(c.File, c.Options), -1) << c.File.toStdString();
    EXPECT_TRUE(encoder.LastErrMsg().contains(c.Named)) << encoder.LastErrMsg().toStdString();
  }
  const int32_t task = encoder.AddTask(gray);
  ASSERT_EQ(task, 0);
  EXPECT_FALSE(encoder.AddInput(task, dir + QStringLiteral("missing.mp4")));
  struct TOutputCase {
    QString File;
    QString Options;
    QString Named;
  } outputs[] = {
      {dir + QStringLiteral("a.mp4"), QStringLiteral("-c:v nosuch"), QStringLiteral("nosuch")},
      {dir + QStringLiteral("a.nosuchext"), QString(), QStringLiteral("a.nosuchext")},
      {dir + QStringLiteral("a.mp4"), QStringLiteral("-f nosuchmuxer"), QStringLiteral("nosuchmuxer")},
      {dir + QStringLiteral("a.mp4"), QStringLiteral("-vf \"nosuchfilter\""), QStringLiteral("-vf")},
      {dir + QStringLiteral("a.mp4"), QStringLiteral("-ar 0"), QStringLiteral("-ar")},
      {dir + QStringLiteral("a.wav"), QStringLiteral("-c:a libx264"), QStringLiteral("libx264")},
      {dir + QStringLiteral("nofolder/a.mp4"), QString(), QStringLiteral("nofolder")},
  };
  for (const TOutputCase& c : outputs) {
    EXPECT_EQ(encoder.SetOutput(task, c.File, OutputWith(c.Options)), -1) << c.Options.toStdString();
    EXPECT_TRUE(encoder.LastErrMsg().contains(c.Named)) << encoder.LastErrMsg().toStdString();
    EXPECT_FALSE(QFileInfo::exists(c.File));
  }
  // A valid output is accepted and makes nothing yet: no target, no temporary file.
  EXPECT_GE(encoder.SetOutput(task, dir + QStringLiteral("ok.mkv"), TOutputOptions{}), 0);
  EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("ok.mkv")));
  EXPECT_EQ(QDir(dir).entryList({QStringLiteral(".*part")}, QDir::Files | QDir::Hidden).size(), 0);
  // A name the folder cannot take is refused when the output is set, not when the run begins.
  const QString tooLong = dir + QString(300, QLatin1Char('n')) + QStringLiteral(".mkv");
  EXPECT_EQ(encoder.SetOutput(task, tooLong, TOutputOptions{}), -1);
  EXPECT_TRUE(encoder.LastErrMsg().startsWith(QStringLiteral("Cannot create"))) << encoder.LastErrMsg().toStdString();
  // A truncated input encodes what it has and ends normally.
  const QByteArray whole = ReadTestFile(MediaFixture(QStringLiteral("gray.mkv")));
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("cut.mkv"), whole.left(whole.size() / 2)));
  const TTerminateInfo end = Encode(dir + QStringLiteral("cut.mkv"), dir + QStringLiteral("cut-out.mkv"),
                                    QStringLiteral("-c:v ffv1 -an"));
  EXPECT_TRUE(end.Finished) << end.ExceptionMsg.toStdString();
}

TEST(FFEncoder, NothingOfTheTargetNameBeforeTheFileIsComplete) {
  const QString dir = MakeTestDir(QStringLiteral("complete"));
  const QString output = dir + QStringLiteral("new.mkv");
  const auto partFiles = [&] {
    return QDir(dir).entryList({QStringLiteral(".*part")}, QDir::Files | QDir::Hidden).size();
  };
  TFrameInputAdapter adapter;
  // Asked for on the task's worker while the output is open; the worker waits for the answer.
  bool targetSeen = false;
  qsizetype partsSeen = 0;
  int32_t framesAsked = 0;
  adapter.OnReadFrameCanvas = [&](TObject*, TBitmap32& Canvas, TInputFrameInfo& Info) -> int32_t {
    if (Info.FrameNumber >= 8) return FFReadEnd;
    if (Info.FrameNumber >= 4) {
      targetSeen = targetSeen || QFileInfo::exists(output);
      partsSeen = std::max(partsSeen, partFiles());
    }
    ++framesAsked;
    Canvas.Clear(0x00808080);
    return 0;
  };
  TFFEncoder encoder;
  const int32_t task = encoder.AddTask(QString::number(adapter.Id()), QStringLiteral("-f frameinput -s 64x48 -r 25"));
  ASSERT_GE(task, 0) << encoder.LastErrMsg().toStdString();
  ASSERT_GE(encoder.SetOutput(task, output, OutputWith(QStringLiteral("-c:v ffv1"))), 0);
  EXPECT_FALSE(QFileInfo::exists(output));
  EXPECT_EQ(partFiles(), 0);
  TRun run;
  ASSERT_TRUE(run.RunAll(encoder));
  ASSERT_TRUE(run.Last().Finished) << run.Terminates.front().ExceptionMsg.toStdString();
  EXPECT_EQ(framesAsked, 8);
  EXPECT_FALSE(targetSeen);     // while the frames were encoded
  EXPECT_EQ(partsSeen, 1);      // the run wrote its hidden temporary file instead
  EXPECT_TRUE(QFileInfo(output).size() > 0);
  EXPECT_EQ(partFiles(), 0);
}

// A run paused once its file is written whole replaces no older file at the target while the
// pause lasts: the resumed run puts its file in place, a stop leaves the older one and no
// temporary file.
TEST(FFEncoder, APausedRunPutsNoFileInPlace) {
  const QString dir = MakeTestDir(QStringLiteral("paused-end"));
  const QByteArray older("an older file");
  for (const bool resume : {true, false}) {
    SCOPED_TRACE(resume);
    const QString output = dir + QStringLiteral("out%1.mkv").arg(resume);
    ASSERT_TRUE(WriteTestFile(output, older));
    TFrameInputAdapter adapter;
    adapter.TriggerEventInMainThread = false;
    std::atomic<bool> inputEnded{false}, ended{false}, finished{false};
    adapter.OnReadFrameCanvas = [&](TObject*, TBitmap32& Canvas, TInputFrameInfo& Info) -> int32_t {
      if (Info.FrameNumber >= 5) {
        inputEnded = true;
        return FFReadEnd;
      }
      Canvas.Clear(0xFF406080);
      return 0;
    };
    TFFEncoder encoder;
    // Raised on the worker: the task's last progress comes once the file is written whole, and
    // the pause taken there leaves nothing to hold but the file's way into place.
    encoder.TriggerEventInMainThread = false;
    encoder.OnProgress = [&](TObject*, TProgressInfo*) {
      if (inputEnded) encoder.Pause();
    };
    encoder.OnTerminate = [&](TObject*, const TTerminateInfo& Info) {
      if (Info.TaskIndex >= 0) return;
      finished = Info.Finished;
      ended = true;
    };
    const int32_t task = encoder.AddTask(QString::number(adapter.Id()), QStringLiteral("-f frameinput -s 64x48 -r 25"));
    ASSERT_GE(task, 0) << encoder.LastErrMsg().toStdString();
    ASSERT_GE(encoder.SetOutput(task, output, OutputWith(QStringLiteral("-c:v ffv1"))), 0);
    encoder.Start(1);
    ASSERT_TRUE(WaitForEncoder([&] { return encoder.HeldByPause() > 0 || ended; }));
    EXPECT_FALSE(ended.load());
    EXPECT_EQ(ReadTestFile(output), older);
    if (resume) {
      encoder.Resume();
      ASSERT_TRUE(WaitForEncoder([&] { return ended.load(); }));
      EXPECT_TRUE(finished.load());
      EXPECT_EQ(ReadTestFile(output).left(4), QByteArray("\x1A\x45\xDF\xA3"));  // Matroska
    } else {
      encoder.Stop(true);
      EXPECT_EQ(ReadTestFile(output), older);
    }
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral(".*part")}, QDir::Files | QDir::Hidden).size(), 0);
  }
}

TEST(FFEncoder, FrameInputDeliversEveryFrameInOrder) {
  const QString dir = MakeTestDir(QStringLiteral("frames"));
  struct TCase {
    const char* Rate;
    std::vector<int64_t> Stamps;  // frames 0..6; the read of frame 6 answers the end
  } cases[] = {
      {"25", {0, 40000, 80000, 120000, 160000, 200000, 240000}},
      {"30000/1001", {0, 33367, 66733, 100100, 133467, 166833, 200200}},
  };
  const TColor32 colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFFFFFF00};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Rate);
    TFrameInputAdapter adapter;
    std::vector<int64_t> stamps;
    int again = 0;
    adapter.OnReadFrameCanvas = [&](TObject* Sender, TBitmap32& Canvas, TInputFrameInfo& Info) -> int32_t {
      EXPECT_EQ(Sender, &adapter);
      EXPECT_EQ(Canvas.Width(), 64);
      stamps.push_back(Info.TimeStamp);
      if (Info.FrameNumber == 2 && again < 2) {
        ++again;
        return FFReadAgain;
      }
      if (Info.FrameNumber >= 6) return FFReadEnd;
      Canvas.Clear(colours[Info.FrameNumber] & 0x00FFFFFF);  // alpha is ignored
      return 0;
    };
    TFFEncoder encoder;
    const QString output = dir + QStringLiteral("f%1.mkv").arg(c.Stamps[1]);
    const int32_t task =
        encoder.AddTask(QString::number(adapter.Id()), QStringLiteral("-f frameinput -s 64x48 -r %1").arg(c.Rate));
    ASSERT_GE(task, 0) << encoder.LastErrMsg().toStdString();
    ASSERT_GE(encoder.SetOutput(task, output, OutputWith(QStringLiteral("-c:v ffv1"))), 0);
    TRun run;
    ASSERT_TRUE(run.RunAll(encoder));
    EXPECT_TRUE(run.Last().Finished) << run.Terminates.front().ExceptionMsg.toStdString();
    // -11 twice repeats the stamp of frame 2.
    std::vector<int64_t> expected = c.Stamps;
    expected.insert(expected.begin() + 2, {c.Stamps[2], c.Stamps[2]});
    EXPECT_EQ(stamps, expected);
    TFFDecoder decoder;
    ASSERT_TRUE(decoder.LoadFile(output));
    QImage image;
    for (int k = 0; k < 6; ++k) {
      ASSERT_TRUE(decoder.Decode(-1)) << k;
      ASSERT_TRUE(decoder.CopyToBitmap(image));
      const QRgb p = image.pixel(32, 24);
      const TColor32 want = colours[k];
      EXPECT_NEAR(qRed(p), (want >> 16) & 0xFF, 3) << k;
      EXPECT_NEAR(qGreen(p), (want >> 8) & 0xFF, 3) << k;
      EXPECT_NEAR(qBlue(p), want & 0xFF, 3) << k;
    }
    EXPECT_FALSE(decoder.Decode(-1));
  }
}

TEST(FFEncoder, WaveInputAndJoinedInputs) {
  const QString dir = MakeTestDir(QStringLiteral("wave"));
  // A 440 Hz sine of 1.5 s at 22050 Hz stereo, with some empty answers between the blocks.
  TWaveInputAdapter wave;
  const int64_t totalFrames = 33075;
  int64_t delivered = 0;
  int calls = 0;
  wave.OnReadWaveData = [&](TObject*, uint8_t* Buffer, TInputWaveInfo& Info) -> int32_t {
    EXPECT_EQ(Info.FrameSize, 1024 * 2 * 2);
    EXPECT_EQ(Info.TimeStamp, av_rescale(delivered, 1000000, 22050));  // rounded
    if (++calls % 3 == 0) return 0;
    if (delivered >= totalFrames) return FFReadEnd;
    const int64_t n = std::min<int64_t>(700, totalFrames - delivered);
    auto* s = reinterpret_cast<int16_t*>(Buffer);
    for (int64_t i = 0; i < n; ++i)
      s[2 * i] = s[2 * i + 1] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * (delivered + i) / 22050.0));
    delivered += n;
    return static_cast<int32_t>(n * 4);
  };
  const QString waveOut = dir + QStringLiteral("wave.wav");
  TTerminateInfo end = Encode(QString::number(wave.Id()), waveOut, QString(),
                              QStringLiteral("-f waveinput -ar 22050 -ac 2 -sample_fmt s16"));
  EXPECT_TRUE(end.Finished) << end.ExceptionMsg.toStdString();
  EXPECT_EQ(delivered, totalFrames);
  EXPECT_NEAR(DurationOf(ProbeMediaHere(waveOut)), 1.5, 0.001);

  // Two audio files and silence joined: the durations add up.
  const QString audio = MediaFixture(QStringLiteral("audio.m4a"));
  const QString silence =
      MakeMediaFile(QStringLiteral("silence.wav"), {"-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo", "-t", "1"});
  {
    TFFEncoder encoder;
    const int32_t task = encoder.AddTask(audio);
    ASSERT_TRUE(encoder.AddInput(task, silence));
    ASSERT_TRUE(encoder.AddInput(task, waveOut));
    const QString joined = dir + QStringLiteral("joined.m4a");
    ASSERT_GE(encoder.SetOutput(task, joined, OutputWith(QStringLiteral("-c:a aac"))), 0);
    TRun run;
    ASSERT_TRUE(run.RunAll(encoder));
    EXPECT_TRUE(run.Last().Finished) << run.Terminates.front().ExceptionMsg.toStdString();
    EXPECT_NEAR(DurationOf(ProbeMediaHere(joined)), 2.0 + 1.0 + 1.5, 0.1);
  }
  // A picture-only frame input and an audio file: picture from one, sound from the other.
  {
    TFrameInputAdapter frames;
    frames.OnReadFrameCanvas = [](TObject*, TBitmap32& Canvas, TInputFrameInfo& Info) -> int32_t {
      if (Info.FrameNumber >= 50) return FFReadEnd;
      Canvas.Clear(0xFF808080);
      return 0;
    };
    TFFEncoder encoder;
    const int32_t task = encoder.AddTask(QString::number(frames.Id()), QStringLiteral("-f frameinput -s 160x120 -r 25"));
    ASSERT_GE(task, 0);
    ASSERT_TRUE(encoder.AddInput(task, audio));
    const QString both = dir + QStringLiteral("both.mp4");
    ASSERT_GE(encoder.SetOutput(task, both, OutputWith(QStringLiteral("-c:v mpeg4 -c:a aac"))), 0);
    TRun run;
    ASSERT_TRUE(run.RunAll(encoder));
    EXPECT_TRUE(run.Last().Finished) << run.Terminates.front().ExceptionMsg.toStdString();
    const QJsonObject probe = ProbeMediaHere(both);
    EXPECT_EQ(StreamOf(probe, "video").value("width").toInt(), 160);
    EXPECT_FALSE(StreamOf(probe, "audio").isEmpty());
  }
}

TEST(FFEncoder, Hooks) {
  const QString gray = MediaFixture(QStringLiteral("gray.mp4"));
  const QString dir = MakeTestDir(QStringLiteral("hooks"));
  // An input hook paints a white square that the output shows.
  {
    TFFEncoder encoder;
    int calls = 0;
    encoder.OnVideoInputHook = [&](TObject*, THookInfo* Info) {
      ++calls;
      TBitmap32* Bitmap = Info->ConvertBitmap();
      EXPECT_EQ(Bitmap->Pixel(0, 0) >> 24, 0xFFu);
      for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 50; ++x) Bitmap->SetPixel(x, y, 0xFFFFFFFF);
      Info->Update = true;
    };
    const int32_t task = encoder.AddTask(gray);
    TOutputOptions out;
    out.Options = QStringLiteral("-c:v ffv1 -an");
    out.VideoInputHook = true;
    const QString output = dir + QStringLiteral("square.mkv");
    ASSERT_GE(encoder.SetOutput(task, output, out), 0);
    TRun run;
    ASSERT_TRUE(run.RunAll(encoder));
    EXPECT_TRUE(run.Last().Finished);
    EXPECT_EQ(calls, 50);
    TFFDecoder decoder;
    ASSERT_TRUE(decoder.LoadFile(output));
    ASSERT_TRUE(decoder.Decode(-1));
    QImage image;
    ASSERT_TRUE(decoder.CopyToBitmap(image));
    EXPECT_GT(qGray(image.pixel(30, 30)), 240);
    EXPECT_LT(qGray(image.pixel(100, 100)), 60);
  }
  // "-f rawrgb" writes nothing and hands over exactly one frame per output frame, with output times;
  // StopHook ends the calls.
  struct TCase {
    const char* Options;
    int Frames;
    int StopAt;
    int64_t Step;
  } cases[] = {{"-f rawrgb -r 10", 20, -1, 100000},
               {"-f rawrgb -r 50 -t 00:00:01.000", 50, -1, 20000},
               {"-f rawrgb", 50, 7, 40000}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Options);
    TFFEncoder encoder;
    std::vector<int64_t> pts;
    encoder.OnVideoOutputHook = [&](TObject*, THookInfo* Info) {
      EXPECT_EQ(Info->FrameNumber, static_cast<int32_t>(pts.size()));
      pts.push_back(Info->PTS);
      if (static_cast<int>(pts.size()) == c.StopAt) Info->StopHook = true;
    };
    const int32_t task = encoder.AddTask(gray);
    TOutputOptions out;
    out.Options = QString::fromLatin1(c.Options);
    out.VideoOutputHook = true;
    ASSERT_GE(encoder.SetOutput(task, QString(), out), 0) << encoder.LastErrMsg().toStdString();
    TRun run;
    ASSERT_TRUE(run.RunAll(encoder));
    EXPECT_TRUE(run.Last().Finished) << run.Terminates.front().ExceptionMsg.toStdString();
    ASSERT_EQ(static_cast<int>(pts.size()), c.StopAt > 0 ? c.StopAt : c.Frames);
    for (size_t k = 0; k < pts.size(); ++k) EXPECT_EQ(pts[k], static_cast<int64_t>(k) * c.Step) << k;
  }
  // A hook that throws ends its task with the exception's text.
  TFFEncoder encoder;
  encoder.OnVideoInputHook = [](TObject*, THookInfo*) { throw std::runtime_error("hook failed"); };
  const int32_t task = encoder.AddTask(gray);
  TOutputOptions out;
  out.Options = QStringLiteral("-c:v ffv1");
  out.VideoInputHook = true;
  ASSERT_GE(encoder.SetOutput(task, dir + QStringLiteral("throw.mkv"), out), 0);
  TRun run;
  ASSERT_TRUE(run.RunAll(encoder));
  EXPECT_TRUE(run.Terminates.front().Exception);
  EXPECT_EQ(run.Terminates.front().ExceptionMsg, QStringLiteral("hook failed"));
  EXPECT_FALSE(run.Last().Finished);
  EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("throw.mkv")));
}

// Frames handed over as decoded: the output hook gets the filtered frame in the asked format (its
// picture only on request), and a frame input that answers with those frames encodes them as they
// are; a frame of another size ends the task with an error.
TEST(FFEncoder, FramesHandedOverAsDecoded) {
  const QString gray = MediaFixture(QStringLiteral("gray.mp4"));
  const QString dir = MakeTestDir(QStringLiteral("handover"));
  std::vector<TFFFramePtr> kept;
  {
    TFFEncoder encoder;
    encoder.OnVideoOutputHook = [&](TObject*, THookInfo* Info) {
      ASSERT_NE(Info->Frame, nullptr);
      EXPECT_EQ(Info->Bitmap, nullptr);
      EXPECT_EQ(Info->Frame->format, AV_PIX_FMT_YUV420P);
      if (kept.size() == 3) {
        // The picture on request: frame 3 of the gray ramp, alpha 255.
        TBitmap32* B = Info->ConvertBitmap();
        ASSERT_NE(B, nullptr);
        EXPECT_EQ(Info->Bitmap, B);
        EXPECT_EQ(B->Pixel(160, 120) >> 24, 0xFFu);
        EXPECT_EQ(GrayFrameNumber(QImage(reinterpret_cast<const uchar*>(B->Bits()), B->Width(), B->Height(),
                                         QImage::Format_RGB32)),
                  3);
      }
      kept.push_back(TFFFramePtr(av_frame_clone(Info->Frame)));
    };
    const int32_t task = encoder.AddTask(gray);
    ASSERT_GE(encoder.SetOutput(task, QString(), FrameHookOutput()), 0) << encoder.LastErrMsg().toStdString();
    TRun run;
    ASSERT_TRUE(run.RunAll(encoder));
    EXPECT_TRUE(run.Last().Finished) << run.Terminates.front().ExceptionMsg.toStdString();
  }
  ASSERT_EQ(kept.size(), 50u);
  struct TCase {
    const char* Name;
    int Width;  // of the frames answered
    bool Fails;
  } const cases[] = {{"same.mkv", 320, false}, {"other-size.mkv", 160, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFrameInputAdapter frames;
    frames.TriggerEventInMainThread = false;
    TFFFramePtr small(av_frame_alloc());
    small->format = AV_PIX_FMT_YUV420P;
    small->width = 160;
    small->height = 120;
    ASSERT_GE(av_frame_get_buffer(small.get(), 0), 0);
    frames.OnReadFrame = [&](TObject*, TBitmap32&, AVFrame* Frame, TInputFrameInfo& Info) -> int32_t {
      if (Info.FrameNumber >= static_cast<int32_t>(kept.size())) return FFReadEnd;
      return av_frame_ref(Frame, c.Width == 320 ? kept[size_t(Info.FrameNumber)].get() : small.get()) < 0 ? FFReadEnd
                                                                                                         : 0;
    };
    TFFEncoder encoder;
    const int32_t task =
        encoder.AddTask(QString::number(frames.Id()), QStringLiteral("-f frameinput -s 320x240 -r 25"));
    ASSERT_GE(task, 0);
    const QString output = dir + QString::fromLatin1(c.Name);
    ASSERT_GE(encoder.SetOutput(task, output, OutputWith(QStringLiteral("-c:v ffv1 -pix_fmt yuv420p"))), 0);
    TRun run;
    ASSERT_TRUE(run.RunAll(encoder));
    if (c.Fails) {
      EXPECT_FALSE(run.Last().Finished);
      EXPECT_TRUE(run.Terminates.front().ExceptionMsg.contains(QLatin1String("answered a 160x120 frame for a 320x240")))
          << run.Terminates.front().ExceptionMsg.toStdString();
      EXPECT_FALSE(QFileInfo::exists(output));
      continue;
    }
    EXPECT_TRUE(run.Last().Finished) << run.Terminates.front().ExceptionMsg.toStdString();
    // Bit for bit the decoded source.
    const QStringList source = FrameHashes(gray);
    ASSERT_EQ(source.size(), 50);
    EXPECT_EQ(FrameHashes(output), source);
  }
}

TEST(FFEncoder, EventsAndWorkers) {
  const QString gray = MediaFixture(QStringLiteral("gray.mp4"));
  const QString dir = MakeTestDir(QStringLiteral("events"));
  TFFEncoder encoder;
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  // A frame input per task keeps each task busy long enough to overlap.
  std::vector<std::unique_ptr<TFrameInputAdapter>> adapters;
  for (int i = 0; i < 3; ++i) {
    auto adapter = std::make_unique<TFrameInputAdapter>();
    adapter->TriggerEventInMainThread = false;
    adapter->OnReadFrameCanvas = [&](TObject*, TBitmap32& Canvas, TInputFrameInfo& Info) -> int32_t {
      if (Info.FrameNumber == 0) {
        const int now = ++running;
        int seen = most;
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
      }
      if (Info.FrameNumber >= 30) {
        --running;
        return FFReadEnd;
      }
      QThread::msleep(5);
      Canvas.Clear(0xFF000000 | (Info.FrameNumber * 8));
      return 0;
    };
    const int32_t task = encoder.AddTask(QString::number(adapter->Id()), QStringLiteral("-f frameinput -s 64x48"));
    ASSERT_EQ(task, i);
    ASSERT_GE(encoder.SetOutput(task, dir + QStringLiteral("t%1.mkv").arg(i), OutputWith(QStringLiteral("-c:v ffv1"))),
              0);
    adapters.push_back(std::move(adapter));
  }
  TRun run;
  ASSERT_TRUE(run.RunAll(encoder, 2));
  EXPECT_EQ(most, 2);
  EXPECT_TRUE(run.AllOnMainThread);
  ASSERT_EQ(run.Terminates.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(run.Terminates[i].Finished);
  EXPECT_EQ(run.Last().TaskIndex, -1);
  EXPECT_TRUE(run.Last().Finished);
  // Progress never decreases per task and ends at its total.
  for (int t = 0; t < 3; ++t) {
    int64_t last = -1;
    TProgressInfo final;
    for (const TProgressInfo& p : run.Progress) {
      if (p.TaskIndex != t) continue;
      EXPECT_GE(p.CurrentDuration, last);
      last = p.CurrentDuration;
      final = p;
    }
    EXPECT_EQ(final.CurrentDuration, final.TotalDuration);
    EXPECT_EQ(final.TotalDuration, 1200000);
  }
  // Pause holds the work, Resume goes on.
  TFFEncoder paused;
  const int32_t task = paused.AddTask(gray);
  ASSERT_GE(paused.SetOutput(task, dir + QStringLiteral("p.mkv"), OutputWith(QStringLiteral("-c:v ffv1"))), 0);
  TRun pausedRun;
  pausedRun.Attach(paused);
  paused.Pause();
  paused.Pause();
  EXPECT_TRUE(paused.Paused());
  paused.Start(1);
  // The worker waits for the pause's end; what it posted before runs now.
  ASSERT_TRUE(WaitForEncoder([&] { return paused.HeldByPause() > 0; }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(paused.Working());
  EXPECT_TRUE(pausedRun.Progress.empty());
  paused.Resume();
  paused.Resume();
  ASSERT_TRUE(WaitForEncoder([&] { return pausedRun.Ended(); }));
  EXPECT_TRUE(pausedRun.Last().Finished);
  EXPECT_FALSE(paused.Working());
}

TEST(FFEncoder, AdapterFreedOrStoppedWhileReading) {
  const QString dir = MakeTestDir(QStringLiteral("freed"));
  // A read on the main thread is abandoned by Stop(True), which returns although the adapter
  // would ask to be read again for ever.
  {
    TFrameInputAdapter adapter;
    std::atomic<int> reads{0};
    adapter.OnReadFrameCanvas = [&](TObject*, TBitmap32&, TInputFrameInfo&) -> int32_t {
      ++reads;
      return FFReadAgain;
    };
    TFFEncoder encoder;
    const int32_t task = encoder.AddTask(QString::number(adapter.Id()), QStringLiteral("-f frameinput -s 32x32"));
    ASSERT_GE(encoder.SetOutput(task, dir + QStringLiteral("a.mkv"), OutputWith(QStringLiteral("-c:v ffv1"))), 0);
    encoder.Start(1);
    ASSERT_TRUE(WaitForEncoder([&] { return reads > 3; }));
    encoder.Stop(true);
    EXPECT_FALSE(encoder.Working());
    const int after = reads;
    // Reads posted before the stop run now, and find it stopped.
    QCoreApplication::processEvents();
    EXPECT_EQ(reads, after);
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("a.mkv")));
  }
  // An adapter freed while its task runs ends the task with an error.
  {
    auto adapter = std::make_unique<TFrameInputAdapter>();
    adapter->TriggerEventInMainThread = false;
    std::atomic<int> reads{0};
    // The input never ends by itself: the task is still reading whenever its adapter goes.
    adapter->OnReadFrameCanvas = [&reads](TObject*, TBitmap32&, TInputFrameInfo&) -> int32_t {
      ++reads;
      return 0;
    };
    TFFEncoder encoder;
    const QString id = QString::number(adapter->Id());
    const int32_t task = encoder.AddTask(id, QStringLiteral("-f frameinput -s 32x32"));
    ASSERT_GE(encoder.SetOutput(task, dir + QStringLiteral("b.mkv"), OutputWith(QStringLiteral("-c:v ffv1"))), 0);
    TRun run;
    run.Attach(encoder);
    encoder.Start(1);
    // Freed once the task reads it.
    ASSERT_TRUE(WaitForEncoder([&] { return reads > 0; }));
    adapter.reset();
    ASSERT_TRUE(WaitForEncoder([&] { return run.Ended(); }));
    EXPECT_TRUE(run.Terminates.front().Exception);
    EXPECT_TRUE(run.Terminates.front().ExceptionMsg.contains(id)) << run.Terminates.front().ExceptionMsg.toStdString();
    EXPECT_FALSE(run.Last().Finished);
  }
}

// An input read ahead is asked on a reader of its own, not on the task's worker, and the task
// takes the same frames in the same order as when the worker asks: drawn ones, ones handed over,
// and the frame after a "not ready" answer.
TEST(FFEncoder, ReadAheadInputGivesTheSameFramesInOrder) {
  const QString dir = MakeTestDir(QStringLiteral("readahead"));
  constexpr int kFrames = 40;
  std::vector<int> expected(kFrames);
  for (int k = 0; k < kFrames; ++k) expected[size_t(k)] = k;
  QStringList hashes[2];
  for (const int ahead : {0, 2}) {
    SCOPED_TRACE(ahead);
    TFrameInputAdapter adapter;
    adapter.TriggerEventInMainThread = false;
    adapter.ReadAhead = ahead;
    std::mutex lock;  // guards readers
    std::set<std::thread::id> readers;
    int again = 0;
    adapter.OnReadFrame = [&](TObject*, TBitmap32& Canvas, AVFrame* Frame, TInputFrameInfo& Info) -> int32_t {
      {
        std::lock_guard guard(lock);
        readers.insert(std::this_thread::get_id());
      }
      const int k = Info.FrameNumber;
      if (k >= kFrames) return FFReadEnd;
      if (k == 7 && again++ < 2) return FFReadAgain;
      const TColor32 grey = 0xFF000000u | uint32_t(k * 6) * 0x010101u;
      if (k % 2 == 0) {
        Canvas.Clear(grey);
        return 0;
      }
      Frame->format = AV_PIX_FMT_BGR0;
      Frame->width = Canvas.Width();
      Frame->height = Canvas.Height();
      if (av_frame_get_buffer(Frame, 0) < 0) return FFReadEnd;
      for (int y = 0; y < Frame->height; ++y)
        std::fill_n(reinterpret_cast<TColor32*>(Frame->data[0] + ptrdiff_t(y) * Frame->linesize[0]), Frame->width, grey);
      return 0;
    };
    TFFEncoder encoder;
    std::vector<int> taken;
    std::thread::id worker;
    encoder.OnVideoInputHook = [&](TObject*, THookInfo* Info) {
      worker = std::this_thread::get_id();
      taken.push_back(int(Info->ConvertBitmap()->Pixel(10, 10) & 0xFF) / 6);
    };
    const int32_t task = encoder.AddTask(QString::number(adapter.Id()), QStringLiteral("-f frameinput -s 64x48 -r 25"));
    ASSERT_GE(task, 0) << encoder.LastErrMsg().toStdString();
    const QString output = dir + QStringLiteral("ahead%1.mkv").arg(ahead);
    TOutputOptions out = OutputWith(QStringLiteral("-c:v ffv1"));
    out.VideoInputHook = true;
    ASSERT_GE(encoder.SetOutput(task, output, out), 0) << encoder.LastErrMsg().toStdString();
    TRun run;
    ASSERT_TRUE(run.RunAll(encoder));
    EXPECT_TRUE(run.Last().Finished) << run.Terminates.front().ExceptionMsg.toStdString();
    EXPECT_EQ(taken, expected);
    std::lock_guard guard(lock);
    EXPECT_EQ(readers.size(), 1u);
    EXPECT_EQ(readers.count(worker), ahead == 0 ? 1u : 0u);
    hashes[ahead ? 1 : 0] = FrameHashes(output);
  }
  EXPECT_EQ(hashes[0].size(), kFrames);
  EXPECT_EQ(hashes[1], hashes[0]);
}

// Drawn frames (the canvas, and BGRA pictures handed over) between pictures handed over in the
// encoder's own format: the encoder's conversion of the drawn ones gives the very pixels the filter
// chain's conversion gives (a chain of the user's, "null", keeps every frame on the chain's way), at
// a size no slice of the converter divides evenly, read ahead or not, and under the scale to the
// output's own size an export names.
TEST(FFEncoder, EncoderConversionOfDrawnFramesEqualsTheFilterChains) {
  const QString dir = MakeTestDir(QStringLiteral("drawnconvert"));
  constexpr int kFrames = 24;
  const auto pattern = [](int x, int y, int k) { return uint32_t((x * 37 + y * 91 + k * 13) ^ (x * y * 7)) & 0xFFu; };
  struct TCase {
    const char* Name;
    const char* Options;
    int Ahead;
  } const cases[] = {{"chain", "-vf null", 0},
                     {"encoder", "", 0},
                     {"encoder-ahead", "", 2},
                     {"encoder-scaled-to-its-size", "-vf scale=70:46", 2}};
  QStringList reference;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFrameInputAdapter adapter;
    adapter.TriggerEventInMainThread = false;
    adapter.ReadAhead = c.Ahead;
    adapter.OnReadFrame = [&](TObject*, TBitmap32& Canvas, AVFrame* Frame, TInputFrameInfo& Info) -> int32_t {
      const int k = Info.FrameNumber;
      if (k >= kFrames) return FFReadEnd;
      const int w = Canvas.Width(), h = Canvas.Height();
      if (k % 3 == 0) {
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            Canvas.SetPixel(x, y, pattern(x, y, k) * 0x01000000u | pattern(y, x, k) << 16 | pattern(x + 5, y, k) << 8 |
                                      pattern(x, y + 3, k));
        return 0;
      }
      Frame->format = k % 3 == 1 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_YUV420P;
      Frame->width = w;
      Frame->height = h;
      if (av_frame_get_buffer(Frame, 0) < 0) return FFReadEnd;
      for (int p = 0; p < (k % 3 == 1 ? 1 : 3); ++p) {
        const int pw = k % 3 == 1 ? w * 4 : (p ? w / 2 : w), ph = p ? h / 2 : h;
        for (int y = 0; y < ph; ++y)
          for (int x = 0; x < pw; ++x) Frame->data[p][ptrdiff_t(y) * Frame->linesize[p] + x] = uint8_t(pattern(x, y, k + p));
      }
      return 0;
    };
    TFFEncoder encoder;
    const int32_t task = encoder.AddTask(QString::number(adapter.Id()), QStringLiteral("-f frameinput -s 70x46 -r 25"));
    ASSERT_GE(task, 0) << encoder.LastErrMsg().toStdString();
    const QString output = dir + QStringLiteral("%1.mkv").arg(QLatin1String(c.Name));
    const TOutputOptions out = OutputWith(QStringLiteral("-c:v ffv1 -pix_fmt yuv420p %1").arg(QLatin1String(c.Options)));
    ASSERT_GE(encoder.SetOutput(task, output, out), 0) << encoder.LastErrMsg().toStdString();
    TRun run;
    ASSERT_TRUE(run.RunAll(encoder));
    EXPECT_TRUE(run.Last().Finished) << run.Terminates.front().ExceptionMsg.toStdString();
    const QStringList hashes = FrameHashes(output);
    EXPECT_EQ(hashes.size(), kFrames);
    if (reference.isEmpty())
      reference = hashes;
    else
      EXPECT_EQ(hashes, reference);
  }
  // The frames differ from one another: equal lists are not equal by a picture that never changes.
  EXPECT_EQ(QSet<QString>(reference.begin(), reference.end()).size(), kFrames);
}

// Drawn frames of a task whose output hook takes the frames themselves (a render's photo or title
// source): the encoder's conversion gives the hook the pixels the filter chain gives, and every
// frame the hook keeps holds its own picture though the canvas is drawn anew for the next one.
TEST(FFEncoder, DrawnFramesToAFrameHookKeepTheirPictures) {
  constexpr int kFrames = 12;
  const auto pattern = [](int x, int y, int k) { return uint32_t((x * 29 + y * 53 + k * 17) ^ (x * y * 5)) & 0xFFu; };
  // The chain's conversion ("null" keeps it on the chain's way), then the encoder's, read ahead or not.
  const std::pair<QString, int> ways[] = {{QStringLiteral("-vf null"), 0}, {QString(), 0}, {QString(), 2}};
  std::vector<QStringList> runs;
  for (const auto& [filters, ahead] : ways) {
    SCOPED_TRACE(filters.toStdString() + " ahead " + std::to_string(ahead));
    TFrameInputAdapter adapter;
    adapter.TriggerEventInMainThread = false;
    adapter.ReadAhead = ahead;
    adapter.OnReadFrameCanvas = [&](TObject*, TBitmap32& Canvas, TInputFrameInfo& Info) -> int32_t {
      const int k = Info.FrameNumber;
      if (k >= kFrames) return FFReadEnd;
      for (int y = 0; y < Canvas.Height(); ++y)
        for (int x = 0; x < Canvas.Width(); ++x)
          Canvas.SetPixel(x, y, 0xFF000000u | pattern(y, x, k) << 16 | pattern(x + 5, y, k) << 8 | pattern(x, y + 3, k));
      return 0;
    };
    std::vector<TFFFramePtr> kept;
    TFFEncoder encoder;
    encoder.OnVideoOutputHook = [&](TObject*, THookInfo* Info) {
      ASSERT_NE(Info->Frame, nullptr);
      kept.push_back(TFFFramePtr(av_frame_clone(Info->Frame)));
    };
    const int32_t task = encoder.AddTask(QString::number(adapter.Id()), QStringLiteral("-f frameinput -s 70x46 -r 25"));
    ASSERT_GE(task, 0) << encoder.LastErrMsg().toStdString();
    ASSERT_GE(encoder.SetOutput(task, QString(), FrameHookOutput(filters)), 0) << encoder.LastErrMsg().toStdString();
    TRun run;
    ASSERT_TRUE(run.RunAll(encoder));
    EXPECT_TRUE(run.Last().Finished) << run.Terminates.front().ExceptionMsg.toStdString();
    // Each kept frame's planes, read once the task has ended.
    QStringList hashes;
    for (const TFFFramePtr& f : kept) {
      ASSERT_EQ(f->format, AV_PIX_FMT_YUV420P);
      QCryptographicHash h(QCryptographicHash::Md5);
      for (int p = 0; p < 3; ++p)
        for (int y = 0; y < (p ? f->height / 2 : f->height); ++y)
          h.addData(QByteArrayView(f->data[p] + ptrdiff_t(y) * f->linesize[p], p ? f->width / 2 : f->width));
      hashes << QString::fromLatin1(h.result().toHex());
    }
    runs.push_back(hashes);
  }
  ASSERT_EQ(runs.size(), std::size(ways));
  for (const QStringList& r : runs) EXPECT_EQ(r, runs.front());
  // Every frame its own picture.
  EXPECT_EQ(QSet<QString>(runs.front().begin(), runs.front().end()).size(), kFrames);
}

// A read-ahead input under a stop or a failure: the stop returns with the reader ended and no file
// left, wherever the reader is (drawing, waiting for a place while the task is paused, asked again
// and again); an error on either side ends the task with that error, after the frames read before
// it. The reader is never more than its two frames ahead of the task. Without a hook on the input's
// side the reader also converts the frames for the encoder: the same ends hold.
TEST(FFEncoder, ReadAheadInputEndsOnStopsAndErrors) {
  const QString dir = MakeTestDir(QStringLiteral("readahead-ends"));
  enum TEnd { eStopDrawing, eStopPaused, eStopAskedAgain, eReaderError, eWorkerError, eAdapterFreed };
  struct TCase {
    TEnd End;
    const char* Says;  // the task's error
  } const cases[] = {{eStopDrawing, nullptr},
                     {eStopPaused, nullptr},
                     {eStopAskedAgain, nullptr},
                     {eReaderError, "answered a 32x16 frame for a 64x48 input"},
                     {eWorkerError, "hook failed"},
                     {eAdapterFreed, "was freed"}};
  for (const bool hooked : {true, false}) {
    for (const TCase& c : cases) {
      if (!hooked && c.End == eWorkerError) continue;
      SCOPED_TRACE(c.End);
      SCOPED_TRACE(hooked);
      auto adapter = std::make_unique<TFrameInputAdapter>();
      adapter->TriggerEventInMainThread = false;
      adapter->ReadAhead = 2;
      // calls: every read; asked: the frames asked for (a frame asked again counts once).
      std::atomic<int> calls{0}, asked{0}, taken{0};
      adapter->OnReadFrame = [&](TObject*, TBitmap32& Canvas, AVFrame* Frame, TInputFrameInfo& Info) -> int32_t {
        ++calls;
        asked = std::max(asked.load(), Info.FrameNumber + 1);
        if (c.End == eStopAskedAgain && Info.FrameNumber >= 12) return FFReadAgain;
        if (c.End == eReaderError && Info.FrameNumber == 12) {
          Frame->format = AV_PIX_FMT_BGR0;
          Frame->width = 32;
          Frame->height = 16;
          return av_frame_get_buffer(Frame, 0) < 0 ? FFReadEnd : 0;
        }
        Canvas.Clear(0xFF000000u | uint32_t(Info.FrameNumber & 0xFF));
        return 0;
      };
      TFFEncoder encoder;
      encoder.OnVideoInputHook = [&](TObject*, THookInfo* Info) {
        // This frame, two in the queue and one being read.
        EXPECT_LE(asked, Info->FrameNumber + 4);
        if (c.End == eWorkerError && Info->FrameNumber == 12) throw std::runtime_error("hook failed");
        ++taken;
      };
      const int32_t task = encoder.AddTask(QString::number(adapter->Id()), QStringLiteral("-f frameinput -s 64x48 -r 25"));
      ASSERT_GE(task, 0) << encoder.LastErrMsg().toStdString();
      const QString output = dir + QStringLiteral("end%1-%2.mkv").arg(c.End).arg(hooked);
      TOutputOptions out = OutputWith(QStringLiteral("-c:v ffv1 -pix_fmt yuv420p"));
      out.VideoInputHook = hooked;
      ASSERT_GE(encoder.SetOutput(task, output, out), 0) << encoder.LastErrMsg().toStdString();
      TRun run;
      run.Attach(encoder);
      encoder.Start(1);
      ASSERT_TRUE(WaitForEncoder([&] { return asked > 12 || run.Ended(); }));
      if (c.End == eStopPaused) {
        encoder.Pause();
        const int before = taken;
        // Held: nothing is read further than the reader's queue ahead of the frame it stopped at.
        ASSERT_TRUE(WaitForEncoder([&] { return encoder.HeldByPause() > 0 || run.Ended(); }));
        if (hooked) {
          EXPECT_LE(asked, before + 4);
        }
      }
      if (c.End == eAdapterFreed) adapter.reset();
      if (c.Says) {
        ASSERT_TRUE(WaitForEncoder([&] { return run.Ended(); }));
        EXPECT_FALSE(run.Last().Finished);
        EXPECT_TRUE(run.Terminates.front().Exception);
        EXPECT_TRUE(run.Terminates.front().ExceptionMsg.contains(QLatin1String(c.Says)))
            << run.Terminates.front().ExceptionMsg.toStdString();
        if (c.End == eReaderError && hooked) {
          EXPECT_EQ(taken, 12);
        }
      } else {
        encoder.Stop(true);
      }
      EXPECT_FALSE(encoder.Working());
      const int after = calls;
      // What was posted before the stop runs now, and finds it stopped.
      QCoreApplication::processEvents();
      EXPECT_EQ(calls, after);
      EXPECT_FALSE(QFileInfo::exists(output));
    }
  }
  // The encoder's own failure (a full disk) while the reader is ahead is the task's error.
  const QString full = dir + QStringLiteral("full.mkv");
  const int code = RunWithFileSizeLimit(20000, [&] {
    TFrameInputAdapter adapter;
    adapter.TriggerEventInMainThread = false;
    adapter.ReadAhead = 2;
    adapter.OnReadFrameCanvas = [](TObject*, TBitmap32& Canvas, TInputFrameInfo& Info) -> int32_t {
      if (Info.FrameNumber >= 100000) return FFReadEnd;
      for (int y = 0; y < Canvas.Height(); ++y)
        for (int x = 0; x < Canvas.Width(); ++x) Canvas.SetPixel(x, y, 0xFF000000u | uint32_t(x * 131 + y * 71 + Info.FrameNumber * 29));
      return 0;
    };
    TFFEncoder encoder;
    const int32_t task = encoder.AddTask(QString::number(adapter.Id()), QStringLiteral("-f frameinput -s 64x48 -r 25"));
    if (task < 0 || encoder.SetOutput(task, full, OutputWith(QStringLiteral("-c:v ffv1"))) < 0) return 1;
    TRun run;
    if (!run.RunAll(encoder)) return 2;
    if (run.Last().Finished || !run.Terminates.front().Exception) return 3;
    return run.Terminates.front().ExceptionMsg.contains(QLatin1String("Cannot write")) ? 0 : 4;
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(QFileInfo::exists(full));
}

// A stop that comes while x264 hands on its delayed frames at the input's end ends that flush: no
// packet follows the stop and the run is not finished. The stopped encoder's frame threads end
// apart, and the same encoder then runs a new task to the end.
TEST(FFEncoder, StopEndsTheFlushOfDelayedFrames) {
  const QString dir = MakeTestDir(QStringLiteral("flushstop"));
  TFrameInputAdapter input;
  input.TriggerEventInMainThread = false;
  input.OnReadFrameCanvas = [](TObject*, TBitmap32& Canvas, TInputFrameInfo& Info) -> int32_t {
    if (Info.FrameNumber >= 30) return FFReadEnd;
    Canvas.Clear(0xFF000000u | uint32_t(Info.FrameNumber * 0x050301));
    return 0;
  };
  TFFEncoder encoder;
  TFrameOutputAdapter output;
  int packets = 0, afterStop = 0;
  bool stopped = false;
  output.OnWriteFrame = [&](TObject*, TOutputFrameInfo*) {
    ++packets;
    if (stopped) {
      ++afterStop;
      return;
    }
    // The first packet comes with the flush (the look-ahead holds every frame before it).
    stopped = true;
    encoder.Stop(false);
  };
  const QString options = QStringLiteral("-c:v libx264 -threads 3 -an -f matroska");
  int32_t task = encoder.AddTask(QString::number(input.Id()), QStringLiteral("-f frameinput -s 128x96 -r 25"));
  ASSERT_GE(task, 0) << encoder.LastErrMsg().toStdString();
  ASSERT_GE(encoder.SetOutput(task, QString::number(output.Id()), OutputWith(options)), 0)
      << encoder.LastErrMsg().toStdString();
  TRun run;
  ASSERT_TRUE(run.RunAll(encoder));
  EXPECT_FALSE(run.Last().Finished);
  EXPECT_EQ(packets, 1);
  EXPECT_EQ(afterStop, 0);

  // Into a file: a stop in the middle leaves no file; a later run ends with its file.
  const QString target = dir + QStringLiteral("out.mkv");
  encoder.ClearTasks();
  task = encoder.AddTask(QString::number(input.Id()), QStringLiteral("-f frameinput -s 128x96 -r 25"));
  ASSERT_GE(encoder.SetOutput(task, target, OutputWith(QStringLiteral("-c:v libx264 -threads 3 -an"))), 0);
  std::atomic<bool> halfway{false};
  input.OnReadFrameCanvas = [&](TObject*, TBitmap32& Canvas, TInputFrameInfo& Info) -> int32_t {
    if (Info.FrameNumber == 15) halfway = true;
    Canvas.Clear(0xFF000000u | uint32_t(Info.FrameNumber * 0x050301));
    return 0;
  };
  TRun stoppedRun;
  stoppedRun.Attach(encoder);
  encoder.Start(1);
  ASSERT_TRUE(WaitForEncoder([&] { return halfway.load(); }));
  encoder.Stop(true);
  EXPECT_FALSE(encoder.Working());
  EXPECT_FALSE(QFileInfo::exists(target));
  input.OnReadFrameCanvas = [](TObject*, TBitmap32& Canvas, TInputFrameInfo& Info) -> int32_t {
    if (Info.FrameNumber >= 30) return FFReadEnd;
    Canvas.Clear(0xFF000000u | uint32_t(Info.FrameNumber * 0x050301));
    return 0;
  };
  encoder.ClearTasks();
  task = encoder.AddTask(QString::number(input.Id()), QStringLiteral("-f frameinput -s 128x96 -r 25"));
  ASSERT_GE(encoder.SetOutput(task, target, OutputWith(QStringLiteral("-c:v libx264 -threads 3 -an"))), 0);
  TRun finished;
  ASSERT_TRUE(finished.RunAll(encoder));
  EXPECT_TRUE(finished.Last().Finished) << finished.Terminates.front().ExceptionMsg.toStdString();
  EXPECT_EQ(DecodeForward(target).Pictures.size(), 30u);
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.mkv")});
}

TEST(FFEncoder, FrameOutputAdapterTakesThePackets) {
  const QString gray = MediaFixture(QStringLiteral("gray.mp4"));
  ASSERT_FALSE(gray.isEmpty());
  struct TCase {
    const char* Options;
    AVPixelFormat PixelFormat;
    int32_t Width;
    const char* Muxer;
  } cases[] = {
      {"-t 00:00:00.200 -an", AV_PIX_FMT_YUV420P, 320, "rawvideo"},
      {"-t 00:00:00.200 -an -vf \"scale=160:120\" -c:v rawvideo -pix_fmt bgr24 -f nut", AV_PIX_FMT_BGR24, 160, "nut"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Options);
    TFrameOutputAdapter adapter;
    std::vector<std::string> calls;
    std::vector<int32_t> numbers;
    bool packetsFilled = true;
    adapter.OnWriteHeader = [&](TObject* Sender) {
      EXPECT_EQ(Sender, &adapter);
      calls.push_back("header");
    };
    adapter.OnWriteFrame = [&](TObject*, TOutputFrameInfo* Info) {
      calls.push_back("frame");
      numbers.push_back(Info->FrameNumber);
      EXPECT_EQ(Info->PixelFormat, c.PixelFormat);
      EXPECT_EQ(Info->Width, c.Width);
      EXPECT_STREQ(Info->FormatContext->oformat->name, c.Muxer);
      packetsFilled = packetsFilled && Info->Packet && Info->Packet->size > 0;
    };
    adapter.OnWriteClose = [&](TObject*) { calls.push_back("close"); };
    TFFEncoder encoder;
    const int32_t task = encoder.AddTask(gray);
    ASSERT_GE(encoder.SetOutput(task, QString::number(adapter.Id()), OutputWith(QString::fromLatin1(c.Options))), 0)
        << encoder.LastErrMsg().toStdString();
    EXPECT_FALSE(QFileInfo::exists(QString::number(adapter.Id())));
    TRun run;
    ASSERT_TRUE(run.RunAll(encoder));
    EXPECT_TRUE(run.Last().Finished) << run.Terminates.front().ExceptionMsg.toStdString();
    EXPECT_EQ(calls, (std::vector<std::string>{"header", "frame", "frame", "frame", "frame", "frame", "close"}));
    EXPECT_EQ(numbers, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(packetsFilled);
  }

  // An id that names no output adapter is refused; an adapter freed before the run ends its task.
  TFFEncoder encoder;
  const int32_t task = encoder.AddTask(gray);
  TFrameInputAdapter input;
  EXPECT_EQ(encoder.SetOutput(task, QString::number(input.Id()), OutputWith(QString())), -1);
  EXPECT_TRUE(encoder.LastErrMsg().contains(QStringLiteral("frame output adapter")))
      << encoder.LastErrMsg().toStdString();
  auto adapter = std::make_unique<TFrameOutputAdapter>();
  ASSERT_GE(encoder.SetOutput(task, QString::number(adapter->Id()), OutputWith(QStringLiteral("-t 00:00:00.200"))), 0);
  adapter.reset();
  TRun run;
  ASSERT_TRUE(run.RunAll(encoder));
  EXPECT_FALSE(run.Last().Finished);
  EXPECT_TRUE(run.Terminates.front().ExceptionMsg.contains(QStringLiteral("was freed")));
}

TEST(FFLogger, TakesTheMessagesWhileActive) {
  std::vector<std::pair<int32_t, QString>> lines;
  {
    TFFLogger logger;
    logger.OnLog = [&](TObject* Sender, int32_t Level, const QString& Text) {
      EXPECT_EQ(Sender, &logger);
      lines.emplace_back(Level, Text);
    };
    av_log(nullptr, AV_LOG_ERROR, "before\n");
    EXPECT_FALSE(logger.Active());
    logger.SetActive(true);
    av_log(nullptr, AV_LOG_ERROR, "while active %d\n", 7);
    {
      TFFLogCapture capture;  // a capture keeps its own
      av_log(nullptr, AV_LOG_ERROR, "captured\n");
    }
    logger.SetActive(false);
    av_log(nullptr, AV_LOG_ERROR, "after\n");
    logger.SetActive(true);
  }
  av_log(nullptr, AV_LOG_ERROR, "freed\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, AV_LOG_ERROR);
  EXPECT_EQ(lines[0].second, QStringLiteral("while active 7"));
}

TEST(FFEncoder, ADVDTitleIsATaskInputLikeAFile) {
  const QString Pal = DVDFixture(QStringLiteral("pal"));
  ASSERT_FALSE(Pal.isEmpty());
  const QString Out = MakeTestDir(QStringLiteral("dvd-task")) + QStringLiteral("title.mp4");
  const TTerminateInfo End = Encode(DVDTitleNameIn(Pal, 1, 2, 3, 0xC0), Out, QStringLiteral("-c:v mpeg4 -c:a aac"));
  EXPECT_TRUE(End.Finished) << End.ExceptionMsg.toStdString();
  ASSERT_EQ(DVDEnumTitle(QFile::encodeName(Pal).constData()), 2);
  TDVDTitle T;
  ASSERT_NE(DVDGetTitle(0, &T), 0);
  const QJsonObject Probe = ProbeMedia(Out);
  EXPECT_EQ(StreamOf(Probe, "video").value("width").toInt(), 720);
  EXPECT_EQ(StreamOf(Probe, "audio").value("channels").toInt(), 2);
  EXPECT_NEAR(DurationOf(Probe), T.Length - T.Chapters[1], 0.1);
  const std::vector<int16_t> Sound = RenderDecodeAll(Out);
  EXPECT_GT(RenderToneLevel(Sound, 2, 0, 0.1, 0.3, 880), 0.05);
  EXPECT_LT(RenderToneLevel(Sound, 2, 0, 0.1, 0.3, 440), 0.01);
}
