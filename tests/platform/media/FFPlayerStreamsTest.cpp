// The media player's choice of streams while a file plays: the text subtitle stream drawn over the
// pictures, and the sound stream, both changed at a seek.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "platform/media/FFFilterChain.h"
#include "platform/media/FFPlayer.h"
#include "platform/media/PlayerTestSupport.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace {

// The picture at 1 s (inside every cue of the subtitle fixtures) with the stream Index chosen.
QImage PictureAtOneSecond(TFFPlayer& Player, int32_t Index) {
  Player.SetSubtitleStreamIndex(Index);
  Player.Seek(int64_t(1000000), TSeekFlags{}, true);
  return Player.CurrentFrame().convertToFormat(QImage::Format_RGB32);
}

// The rows in which two pictures of one size differ: first and last, -1 when equal.
std::pair<int, int> DifferingRows(const QImage& A, const QImage& B) {
  int first = -1, last = -1;
  for (int y = 0; y < A.height(); ++y) {
    if (std::memcmp(A.constScanLine(y), B.constScanLine(y), size_t(A.width()) * 4) == 0) continue;
    if (first < 0) first = y;
    last = y;
  }
  return {first, last};
}

// Sign changes per second of the first channel of interleaved samples.
double Crossings(const std::vector<int16_t>& Samples, int32_t Channels, int32_t Rate) {
  int changes = 0;
  size_t frames = Samples.size() / size_t(Channels);
  for (size_t i = 1; i < frames; ++i)
    if ((Samples[(i - 1) * Channels] < 0) != (Samples[i * Channels] < 0)) ++changes;
  return frames > 1 ? changes * double(Rate) / double(frames) : 0;
}

}  // namespace

TEST(FFPlayerStreamsTest, FilterPathArgumentsEscapeForBothReadings) {
  struct TRow {
    QString Path;
    QString Expected;
  };
  const TRow rows[] = {
      {QStringLiteral("C:/Фильмы/a,b.srt"), QStringLiteral("C\\\\:/Фильмы/a\\,b.srt")},
      {QStringLiteral("/m/it's.srt"), QStringLiteral("/m/it\\\\\\'s.srt")},
      {QStringLiteral("/m/a\\b.srt"), QStringLiteral("/m/a\\\\\\\\b.srt")},
      {QStringLiteral("/m/[x];y.srt"), QStringLiteral("/m/\\[x\\]\\;y.srt")},
      {QStringLiteral("/m/a b.srt"), QStringLiteral("/m/a\\\\\\ b.srt")},
  };
  for (const TRow& r : rows) EXPECT_EQ(FFFilterPathArgument(r.Path), r.Expected) << r.Path.toStdString();
}

TEST(FFPlayerStreamsTest, TheChosenTextSubtitleStreamIsDrawnFromTheNextSeek) {
  TWatchdog watchdog;
  const QString subs = MediaFixture(QStringLiteral("subs2.mkv"));
  ASSERT_FALSE(subs.isEmpty());
  // The same file under a name with every character the filter text reads specially.
  const QString odd = MakeTestDir(QStringLiteral("subtitle-names")) + QStringLiteral("a'b:c,d;e[f]g\\h Фильм.mkv");
  QFile::remove(odd);
  ASSERT_TRUE(QFile::copy(subs, odd));
  for (const QString& file : {subs, odd}) {
    SCOPED_TRACE(file.toStdString());
    TFFPlayer player;
    player.SetDisableAudio(true);
    ASSERT_TRUE(player.Open(file, nullptr, true)) << player.LastErrMsg().toStdString();
    TFFDecoder* d = player.Decoder();
    ASSERT_EQ(d->SubtitleStreamCount(), 2);
    const int32_t first = d->FirstSubtitleStreamIndex();
    const QImage plain = PictureAtOneSecond(player, -1);
    const QImage one = PictureAtOneSecond(player, first);
    const QImage two = PictureAtOneSecond(player, first + 1);
    ASSERT_EQ(one.size(), plain.size());
    // The cue is drawn in the bottom third only, and each stream draws its own text.
    for (const QImage* drawn : {&one, &two}) {
      const auto [top, bottom] = DifferingRows(plain, *drawn);
      EXPECT_GE(top, plain.height() * 2 / 3);
      EXPECT_GE(bottom, top);
    }
    EXPECT_NE(DifferingRows(one, two).first, -1);
    // None again: the plain picture.
    EXPECT_EQ(DifferingRows(plain, PictureAtOneSecond(player, -1)).first, -1);
    // Outside the cue nothing is drawn.
    player.SetSubtitleStreamIndex(first);
    player.Seek(int64_t(0), TSeekFlags{}, true);
    const QImage early = player.CurrentFrame().convertToFormat(QImage::Format_RGB32);
    player.SetSubtitleStreamIndex(-1);
    player.Seek(int64_t(0), TSeekFlags{}, true);
    EXPECT_EQ(DifferingRows(early, player.CurrentFrame().convertToFormat(QImage::Format_RGB32)).first, -1);
  }
}

TEST(FFPlayerStreamsTest, SubtitleStreamsOfOtherKindsDrawNothing) {
  TWatchdog watchdog;
  // mov_text is text and is drawn; a stream of pictures, a sound stream and an index past the
  // file's streams are not.
  struct TRow {
    const char* Fixture;
    int32_t Offset;  // from the first subtitle stream; -100: the sound stream; 50: past every stream
    bool Drawn;
  };
  const TRow rows[] = {{"movtext.mp4", 0, true}, {"dvdsub.mkv", 0, false}, {"subs2.mkv", -100, false},
                       {"subs2.mkv", 50, false}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Fixture);
    const QString file = MediaFixture(QString::fromLatin1(r.Fixture));
    ASSERT_FALSE(file.isEmpty());
    TFFPlayer player;
    player.SetDisableAudio(true);
    ASSERT_TRUE(player.Open(file, nullptr, true)) << player.LastErrMsg().toStdString();
    const int32_t index = r.Offset == -100 ? player.Decoder()->FirstAudioStreamIndex()
                                           : player.Decoder()->FirstSubtitleStreamIndex() + r.Offset;
    const QImage plain = PictureAtOneSecond(player, -1);
    const QImage chosen = PictureAtOneSecond(player, index);
    EXPECT_EQ(DifferingRows(plain, chosen).first != -1, r.Drawn);
  }
}

TEST(FFPlayerStreamsTest, AnotherSoundStreamPlaysFromTheNextSeek) {
  TWatchdog watchdog;
  // Stereo 440 Hz first, then mono 2 kHz.
  const QString file = MakeMediaFile(
      QStringLiteral("twotones.mka"),
      {"-f", "lavfi", "-i", "sine=f=440:d=3", "-f", "lavfi", "-i", "sine=f=2000:d=3", "-map", "0:a", "-map", "1:a",
       "-c:a", "pcm_s16le", "-ac:a:0", "2", "-ac:a:1", "1"});
  ASSERT_FALSE(file.isEmpty());
  auto sink = std::make_shared<TTestSinkState>();
  TFFPlayer player;
  player.SetAudioOutputFactory(TestSinkFactory(sink));
  player.SetTimeSource(std::make_shared<TManualClock>());
  std::mutex lock;
  std::vector<int16_t> late;  // what the hook saw from 1.5 s on
  player.SetAudioHook(true);
  player.SetOnAudioHook([&](TObject*, int64_t PTS, int16_t* S, int32_t Size, int32_t, int32_t) {
    if (PTS < 1500000) return;
    std::lock_guard guard(lock);
    late.insert(late.end(), S, S + Size / 2);
  });
  const auto measured = [&](const std::function<void()>& Before) {
    {
      std::lock_guard guard(lock);
      late.clear();
    }
    Before();
    EXPECT_TRUE(WaitFor([&] {
      sink->Pull(sink->BlockBytes());
      std::lock_guard guard(lock);
      return late.size() > size_t(sink->Spec.SampleRate);
    }));
    std::lock_guard guard(lock);
    return Crossings(late, sink->Spec.Channels, sink->Spec.SampleRate);
  };
  ASSERT_TRUE(player.Open(file, nullptr, false));
  EXPECT_EQ(player.AudioStreamIndex(), 0);
  const double first = measured([&] { player.Seek(int64_t(1500000), TSeekFlags{}, false); });
  EXPECT_NEAR(first, 880, 40);
  player.SetAudioStreamIndex(1);
  EXPECT_EQ(player.AudioStreamIndex(), 0);  // not before the seek
  const double second = measured([&] { player.Seek(int64_t(1500000), TSeekFlags{}, false); });
  EXPECT_EQ(player.AudioStreamIndex(), 1);
  EXPECT_NEAR(second, 4000, 100);
  // A stream that is no sound stream leaves the sound on the first.
  player.SetAudioStreamIndex(7);
  const double third = measured([&] { player.Seek(int64_t(1500000), TSeekFlags{}, false); });
  EXPECT_EQ(player.AudioStreamIndex(), 0);
  EXPECT_NEAR(third, 880, 40);
  player.Stop(true);
}
