// The database the build writes from tools/presets/Catalogue.json: it loads, holds the entries the
// presets page takes by position, and every preset encodes what it promises.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QtTest/QTest>
#include <cmath>

#include "engine/export/Codecs.h"
#include "engine/export/ExportPresets.h"
#include "foundation/Utils.h"
#include "foundation/Consts.h"
#include "platform/media/FFEncoder.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace shipped_presets_test {

// AppPath is joined with no separator, so it has to end in one itself.
QString ProgramPresets() { return AppPath + QStringLiteral("Presets/"); }

// The muxer name ffprobe reports for a container extension.
QString ProbedFormat(const QString& Ext) {
  // Several extensions share one muxer name: wmv, asf and wma all expect asf, while mpg and vob
  // expect mpeg.
  static const QHash<QString, QString> names = {
      {QStringLiteral("mp4"), QStringLiteral("mp4")},   {QStringLiteral("m4a"), QStringLiteral("mp4")},
      {QStringLiteral("mov"), QStringLiteral("mov")},   {QStringLiteral("3gp"), QStringLiteral("3gp")},
      {QStringLiteral("3g2"), QStringLiteral("3g2")},   {QStringLiteral("avi"), QStringLiteral("avi")},
      {QStringLiteral("mkv"), QStringLiteral("matroska")}, {QStringLiteral("webm"), QStringLiteral("webm")},
      {QStringLiteral("flv"), QStringLiteral("flv")},   {QStringLiteral("mpg"), QStringLiteral("mpeg")},
      {QStringLiteral("vob"), QStringLiteral("mpeg")},  {QStringLiteral("ts"), QStringLiteral("mpegts")},
      {QStringLiteral("wmv"), QStringLiteral("asf")},   {QStringLiteral("asf"), QStringLiteral("asf")},
      {QStringLiteral("wma"), QStringLiteral("asf")},   {QStringLiteral("mp3"), QStringLiteral("mp3")},
      {QStringLiteral("aac"), QStringLiteral("aac")},   {QStringLiteral("ogg"), QStringLiteral("ogg")},
      {QStringLiteral("flac"), QStringLiteral("flac")}, {QStringLiteral("wav"), QStringLiteral("wav")},
      {QStringLiteral("ac3"), QStringLiteral("ac3")},
  };
  // An extension without an entry comes back unchanged, so the table needs a new row only where
  // the two names differ.
  return names.value(Ext, Ext);
}

// The codec name ffprobe reports for an encoder of the presets.
QString ProbedCodec(const QString& Encoder) {
  static const QHash<QString, QString> names = {
      {QStringLiteral("libx264"), QStringLiteral("h264")},     {QStringLiteral("libx265"), QStringLiteral("hevc")},
      {QStringLiteral("libvpx"), QStringLiteral("vp8")},       {QStringLiteral("libvpx-vp9"), QStringLiteral("vp9")},
      {QStringLiteral("libxvid"), QStringLiteral("mpeg4")},    {QStringLiteral("divx"), QStringLiteral("mpeg4")},
      {QStringLiteral("xvid"), QStringLiteral("mpeg4")},       {QStringLiteral("msmpeg4"), QStringLiteral("msmpeg4v3")},
      {QStringLiteral("flv"), QStringLiteral("flv1")},         {QStringLiteral("h263p"), QStringLiteral("h263")},
      {QStringLiteral("libfaac"), QStringLiteral("aac")},      {QStringLiteral("libmp3lame"), QStringLiteral("mp3")},
      {QStringLiteral("libvorbis"), QStringLiteral("vorbis")}, {QStringLiteral("dts"), QStringLiteral("dts")},
  };
  // Falls back to the encoder's own name, which serves encoders that are called the same as their
  // codec, such as aac or ac3.
  return names.value(Encoder, Encoder);
}

// Takes the first stream of the kind. With none it returns an empty object, which EncodeGroups
// relies on to see that a sound-only preset wrote no video.
QJsonObject StreamOf(const QJsonObject& Probe, const char* Kind) {
  for (const QJsonValue& s : Probe.value(QStringLiteral("streams")).toArray())
    if (s.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String(Kind)) return s.toObject();
  return {};
}

// Turns a fraction such as 30000/1001 into 29.97. Text without exactly one slash, or with a zero
// denominator as in 0/0, gives 0, which then fails the comparison with any real rate.
double RateOf(const QString& Text) {
  const QStringList parts = Text.split(QLatin1Char('/'));
  if (parts.size() != 2 || parts[1].toDouble() == 0) return 0;
  return parts[0].toDouble() / parts[1].toDouble();
}

// The preset file the render uses: the file of that name in the program's LibAV2 folder, else none
// (unless the text itself names an existing file).
void ResolvePresetFile(TOldOutputOptions& OO) {
  if (OO.VideoPreset.isEmpty()) return;
  // Only the last part of the path counts here: sub/x.preset is looked up as LibAV2/x.preset. The
  // program's own file therefore wins over an existing file the text names.
  const QString file = AppPath + QStringLiteral("LibAV2/") + QFileInfo(OO.VideoPreset).fileName();
  if (QFileInfo(file).isFile())
    OO.VideoPreset = file;
  else if (!QFileInfo(OO.VideoPreset).isFile())
    OO.VideoPreset.clear();
}

// Every preset of the groups First .. Last of the section, adapted to a 640x360 project at 25
// frames/s, encodes a clip of ten frames with a tone; equal option texts encode once in a process,
// whichever group they come from.
constexpr double kShippedClipSeconds = 0.4;

// One set for the whole process, returned by reference so that what one EncodeGroups call inserts
// is seen by the next.
QSet<QString>& EncodedOptionTexts() {
  static QSet<QString> done;
  return done;
}

// Returns void because the ASSERT macros leave the function with a plain return. A failed ASSERT
// thus ends the whole part, while a failed EXPECT lets the remaining presets run.
void EncodeGroups(int32_t Section, int32_t First, int32_t Last) {
  TDatabasePresets db;
  db.LoadFromPath(ProgramPresets(), QString());
  ASSERT_GT(db.CountGroups(Section), 0);
  const QString clip = MakeMediaFile(
      QStringLiteral("shipped-tone420-short.mkv"),
      {"-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=0.4", "-f", "lavfi", "-i",
       "sine=frequency=440:sample_rate=44100:duration=0.4", "-ac", "2", "-pix_fmt", "yuv420p", "-c:v", "ffv1", "-c:a", "pcm_s16le"});
  ASSERT_FALSE(clip.isEmpty());
  // Section and first group make the folder name, for example shipped-0-2, so parts running side
  // by side do not write over each other's numbered files.
  const QString dir = MakeTestDir(QStringLiteral("shipped-%1-%2").arg(Section).arg(First));
  QSet<QString>& done = EncodedOptionTexts();
  int n = 0, presets = 0;
  // Last may lie past the end: with 99 and six groups the loop stops at group 5. A First past the
  // end runs nothing, and the count after the loop reports that.
  for (int32_t g = First; g <= std::min(Last, db.CountGroups(Section) - 1); ++g) {
    const TGroupDevices* group = db.GetSection(Section)->GetGroup(g);
    for (int32_t d = 0; d < group->CountDevices(); ++d) {
      TDevicePresets entry(nullptr);
      entry.CopyFrom(group->GetDevice(d));
      entry.SetFrameSize(TPoint{640, 360}, 25, true);
      for (int32_t p = 0; p < entry.CountPresets(); ++p) {
        ++presets;
        // A copy by value: the resolved preset file and the output name set below stay out of the
        // entry's preset.
        TOldOutputOptions oo = entry.GetPreset(p)->OO;
        ResolvePresetFile(oo);
        // n grows only after the duplicate check, so a skipped preset leaves its number to the
        // next one and the files are numbered without gaps.
        oo.FileName = dir + QStringLiteral("%1.").arg(n) + oo.FileExt;
        TOutputOptions out;
        MakeOutputOptions(oo, out, 1.0);
        // The extension is part of the key because equal options written to another container are
        // a different case, with another muxer to check.
        const QString key = oo.FileExt + QLatin1Char('|') + out.Options;
        if (done.contains(key)) continue;
        // Entered before the encoding, so a text that fails is not tried again in this process.
        done.insert(key);
        ++n;
        const QString where = entry.FullName + QStringLiteral(" / ") + entry.GetPreset(p)->GetName() +
                              QStringLiteral(": ") + out.Options;
        SCOPED_TRACE(where.toStdString());

        TFFEncoder encoder;
        const int32_t task = encoder.AddTask(clip);
        ASSERT_GE(task, 0) << encoder.LastErrMsg().toStdString();
        ASSERT_GE(encoder.SetOutput(task, oo.FileName, out), 0) << encoder.LastErrMsg().toStdString();
        bool ended = false, finished = false;
        QString error;
        // The report with TaskIndex -1 stands for the whole run and is the one that ends the wait.
        // Reports of single tasks only leave their exception text for the failure message.
        encoder.OnTerminate = [&](TObject*, const TTerminateInfo& Info) {
          if (Info.TaskIndex == -1) {
            ended = true;
            finished = Info.Finished;
          } else if (Info.Exception) {
            error = Info.ExceptionMsg;
          }
        };
        encoder.Start(1);
        // qWaitFor keeps processing events while it waits, so a callback delivered through this
        // thread's event loop can arrive. The limit is two minutes for each preset.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 120000));
        // Ending is not success: a run that stopped early also sets ended, and must fail here
        // before its output is probed.
        ASSERT_TRUE(finished) << error.toStdString() << " " << encoder.LastErrMsg().toStdString();

        const QJsonObject probe = ProbeMediaHere(oo.FileName);
        const QJsonObject format = probe.value(QStringLiteral("format")).toObject();
        // ffprobe gives a comma-separated list of names, such as matroska,webm, so the expected
        // name has to be one of its items rather than the whole text.
        EXPECT_TRUE(format.value(QStringLiteral("format_name")).toString().split(QLatin1Char(',')).contains(
            ProbedFormat(oo.FileExt)))
            << format.value(QStringLiteral("format_name")).toString().toStdString();
        // Accepts 0.15 to 0.65 s: on so short a clip, whole audio frames and encoder padding shift
        // the length noticeably.
        EXPECT_NEAR(format.value(QStringLiteral("duration")).toString().toDouble(), kShippedClipSeconds, 0.25);
        const QJsonObject audio = StreamOf(probe, "audio");
        EXPECT_EQ(audio.value(QStringLiteral("codec_name")).toString(), ProbedCodec(oo.AudioCodec));
        EXPECT_EQ(audio.value(QStringLiteral("channels")).toInt(), oo.AudioChannels);
        // ffprobe writes the sample rate as a string but channels, width and height as numbers;
        // toInt directly on the string value would give 0.
        EXPECT_EQ(audio.value(QStringLiteral("sample_rate")).toString().toInt(), oo.AudioSampleRate);
        const QJsonObject video = StreamOf(probe, "video");
        // The sound checks above hold for every preset; one without video ends here, once the file
        // is seen to have no video stream.
        if (oo.DisableVideo) {
          EXPECT_TRUE(video.isEmpty());
          continue;
        }
        EXPECT_EQ(video.value(QStringLiteral("codec_name")).toString(), ProbedCodec(oo.VideoCodec));
        // The expected size is the one left after SetFrameSize adapted the entry to the project.
        const TPoint size = ParseSizeText(oo.FrameSize);
        EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), size.X);
        EXPECT_EQ(video.value(QStringLiteral("height")).toInt(), size.Y);
        // The margin lets 29.97 match 30000/1001, yet still tells 24 from 25.
        EXPECT_NEAR(RateOf(video.value(QStringLiteral("r_frame_rate")).toString()), oo.FrameRate.toDouble(), 0.05);
      }
    }
  }
  // Counted before duplicates are skipped, so a part whose texts were all encoded earlier still
  // passes, but one that found no presets fails.
  EXPECT_GT(presets, 0);
}

}  // namespace shipped_presets_test

using namespace shipped_presets_test;

TEST(ShippedPresets, LoadWithTheFixedEntries) {
  ASSERT_TRUE(QFileInfo(ProgramPresets() + QStringLiteral("Presets.dat")).isFile()) << "the build writes it";
  TDatabasePresets db;
  db.LoadFromPath(ProgramPresets(), QString());
  EXPECT_TRUE(db.LastError.isEmpty()) << db.LastError.toStdString();
  ASSERT_EQ(db.CountSections(), 6);
  // Minimums, so groups can be added; they also make sure the group positions used below exist.
  EXPECT_GE(db.CountGroups(0), 6);
  EXPECT_GE(db.CountGroups(1), 4);
  EXPECT_GE(db.CountGroups(2), 5);
  struct TFixed {
    int32_t Section, Group, Entry;
    const char* Ext;
  } fixed[] = {{0, 1, 5, "avi"}, {0, 2, 4, "mp4"}, {2, 0, 0, "mp4"}, {2, 2, 0, "mp4"}, {2, 3, 0, "mp4"}};
  for (const TFixed& f : fixed) {
    const TDevicePresets* d = db.GetSection(f.Section)->GetGroup(f.Group)->GetDevice(f.Entry);
    ASSERT_NE(d, nullptr) << f.Section << "/" << f.Group << "/" << f.Entry;
    ASSERT_GT(d->CountPresets(), 0);
    EXPECT_EQ(d->GetPreset(d->GetDefaultPreset())->OO.FileExt, QString::fromLatin1(f.Ext));
    EXPECT_FALSE(d->IconImage->Empty());
  }
  EXPECT_EQ(db.DefaultSection(), 0);
  EXPECT_NE(db.GetSection(0)->GetDefaultDevice(), nullptr);
  EXPECT_NE(db.GetSection(2)->GetDefaultDevice(), nullptr);
  EXPECT_EQ(db.LastDevice->FullName, db.GetSection(0)->GetDefaultDevice()->FullName);
  EXPECT_FALSE(db.GroupRecent->IconImage->Empty());
  EXPECT_FALSE(db.GroupForFind->IconImage->Empty());
  EXPECT_TRUE(QFileInfo(AppPath + QStringLiteral("Data/Media/Formats/MP4HD.png")).isFile());
  // Only the first three sections are walked, though six are expected above.
  int hd = 0, entries = 0;
  for (int32_t s = 0; s < 3; ++s)
    for (int32_t g = 0; g < db.CountGroups(s); ++g)
      for (int32_t d = 0; d < db.GetSection(s)->GetGroup(g)->CountDevices(); ++d) {
        const TDevicePresets* e = db.GetSection(s)->GetGroup(g)->GetDevice(d);
        ++entries;
        EXPECT_GE(e->CountPresets(), 2) << e->FullName.toStdString();
        EXPECT_LE(e->CountPresets(), 4) << e->FullName.toStdString();
        EXPECT_EQ(e->IconImage->Width(), 90);
        // The spaces are part of the match: a name that ends in HD is not counted.
        if (e->FullName.contains(QStringLiteral(" HD "))) ++hd;
      }
  EXPECT_GT(hd, 0);
  EXPECT_GE(entries, 50);
}

// In parts, each a suite of its own: CTest runs every suite in a process of its own, so the parts
// run side by side and each stays well within the time a process is given, on a busy machine too.
TEST(ShippedPopularAndAviPresets, EveryOneEncodes) { EncodeGroups(0, 0, 1); }
TEST(ShippedMp4AndMkvPresets, EveryOneEncodes) { EncodeGroups(0, 2, 3); }
// 99 is cut to the last group, so groups added later to the section are covered here without a
// change.
TEST(ShippedOtherFormatPresets, EveryOneEncodes) { EncodeGroups(0, 4, 99); }
TEST(ShippedPhoneAndTabletPresets, EveryOneEncodes) { EncodeGroups(1, 0, 1); }
TEST(ShippedOtherDevicePresets, EveryOneEncodes) { EncodeGroups(1, 2, 99); }
// The whole section in one part, from its first group to its last.
TEST(ShippedSitePresets, EveryOneEncodes) { EncodeGroups(2, 0, 99); }
