// The video overlay effect on the shared grey clip (frame N has luma 16 + 4N, 2 s at 25 frames/s).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <thread>

#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsOverlay.h"
#include "foundation/ContainerFile.h"
#include "support/MediaFixtures.h"
#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"

namespace {

// Drives the overlay effect by the chain's clock and by an encoder pass, and tells from the grey
// level which clip frame it chose. In the player and decoder tests the chain's current time
// selects the frame, so it is set before each paint; in encoder mode each paint takes the next
// frame in order. The target is wiped to opaque black before a paint, so a picture left from the
// previous paint cannot pass for a new result. The remaining tests cover settings, the stored form
// and clips that cannot be shown.
TBitmap32& OverlayBlack(TBitmap32& B) {
  B.SetSize(320, 240);
  B.Clear(0xFF000000u);
  return B;
}

int OverlayShown(const TVideoOverlayEffect& E) {
  // -1 stands for "no overlay frame", which keeps it apart from frame 0, a valid answer.
  return E.CurrentFrame().Empty() ? -1 : GrayFrameNumber(E.CurrentFrame().ToImage());
}

// An overlay in mode 0 at full opacity: the frame shows the overlay frame itself.
void OverlaySetUp(TVideoOverlayEffect& E, TVideoEffectsManager& Chain) {
  // The effect follows later SetCurrentPTS calls on this chain, so the chain has to outlive it;
  // the tests declare the chain first for that reason.
  E.SetVideoEffectsManager(&Chain);
  E.SetRenderOperaton(0);
  E.SetVideoFile(MediaFixture(QStringLiteral("gray.mp4")));
}

}  // namespace

TEST(VideoOverlayEffect, PlayerFollowsScaledTime) {
  TVideoEffectsManager chain;
  chain.SetFrameDuration(40000);
  TVideoOverlayEffect overlay(true);
  OverlaySetUp(overlay, chain);
  ASSERT_EQ(overlay.EffVideoDuration(), 2000000);
  overlay.SetSpeed(2);
  TBitmap32 frame;
  struct Case {
    int64_t Pts;
    int Want;
  } cases[] = {{1400000, 20}, {200000, 10}, {1400000, 20}, {0, 0}, {900000, 45}};
  for (const Case& c : cases) {
    chain.SetCurrentPTS(c.Pts);
    overlay.OnPaint32(OverlayBlack(frame));
    EXPECT_EQ(OverlayShown(overlay), c.Want) << c.Pts;
    // In mode 0 at full opacity the painted picture must carry the same frame number as the
    // overlay's own frame.
    EXPECT_EQ(GrayFrameNumber(frame.ToImage()), c.Want) << c.Pts;
  }
  // Without repeating, the overlay's own time ends it: nothing from 1 s on at speed 2.
  overlay.RepeatEffect = false;
  for (int64_t pts : {1000000, 1500000}) {
    chain.SetCurrentPTS(pts);
    overlay.OnPaint32(OverlayBlack(frame));
    EXPECT_EQ(OverlayShown(overlay), -1) << pts;
    // The target keeps its black, so an ended overlay leaves the picture below it alone.
    EXPECT_EQ(frame.Pixel(30, 20), 0xFF000000u);
  }
}

TEST(VideoOverlayEffect, DecoderFollowsTimeAndRestarts) {
  TVideoEffectsManager chain;
  chain.SetFrameDuration(40000);
  TVideoOverlayEffect overlay(false);
  OverlaySetUp(overlay, chain);
  overlay.SetUseDecoder(true);
  overlay.FrameSize = TPoint(320, 240);
  TBitmap32 frame;
  struct Case {
    int64_t Pts;
    int Want;
  } cases[] = {{400000, 10}, {1000000, 25}, {2400000, 10}, {3960000, 49}, {4000000, 0}};
  for (const Case& c : cases) {
    chain.SetCurrentPTS(c.Pts);
    overlay.OnPaint32(OverlayBlack(frame));
    EXPECT_EQ(OverlayShown(overlay), c.Want) << c.Pts;
  }
}

TEST(VideoOverlayEffect, StillFrameSettingsAndStoredForm) {
  const QString dir = MakeTestDir(QStringLiteral("overlaystill"));
  const QString clip = dir + QStringLiteral("/clip.tsrclip");
  ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("gray.mp4")), clip));
  // The preview time is in milliseconds and is found beside the clip under the same base name:
  // 1000 ms at 25 frames/s is frame 25.
  WriteTestFile(dir + QStringLiteral("/clip.info"), "[preview]\ntime=1000\n");
  TVideoOverlayEffect still(false);
  still.SetVideoFile(clip);
  EXPECT_EQ(GrayFrameNumber(still.StillFrame().ToImage()), 25);
  EXPECT_EQ(TVideoOverlayEffect::InfoPreviewTime(clip), 1000);
  // Text that is no number reads as 0, the start of the clip.
  WriteTestFile(dir + QStringLiteral("/clip.info"), "[preview]\ntime=soon\n");
  EXPECT_EQ(TVideoOverlayEffect::InfoPreviewTime(clip), 0);

  // A speed that is too low is raised to 0.1, while NaN, which no range comparison would catch,
  // falls back to 1.
  still.SetSpeed(0.05);
  EXPECT_EQ(still.Speed(), 0.1);
  still.SetSpeed(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(still.Speed(), 1.0);
  still.SetRenderOperaton(-1);
  EXPECT_EQ(still.RenderOperaton(), 0);

  // The time stamps are stretched by 1 / speed, so 0.5 gives 2*PTS. At speed 1, below, the setpts
  // part is left out altogether.
  EXPECT_EQ(TVideoOverlayEffect::EncoderOptionText(25, 0.5, TPoint(1280, 720)),
            QStringLiteral("-r 25 -vf \"setpts=2*PTS, scale=1280:720\" -f rawrgb -c:v rawvideo -pix_fmt bgr24"));
  // The rounded 29.97 and the exact fraction both have to give 30000:1001. A rate of 0 is replaced
  // by 30.
  for (double fps : {29.97, 30000.0 / 1001})
    EXPECT_TRUE(TVideoOverlayEffect::EncoderOptionText(fps, 1, TPoint(8, 8)).startsWith(QStringLiteral("-r 30000:1001 -vf \"scale=8:8\"")));
  EXPECT_TRUE(TVideoOverlayEffect::EncoderOptionText(0, 1, TPoint(8, 8)).startsWith(QStringLiteral("-r 30 ")));

  // A user's own overlay reloads from the user's folder.
  ASSERT_TRUE(QDir().mkpath(TVideoOverlayEffect::UserVEffFolder()));
  const QString mine = TVideoOverlayEffect::UserVEffFolder() + QStringLiteral("mine.tsrclip");
  // QFile::copy does not overwrite, so a copy left by an earlier run would make the next step
  // fail.
  QFile::remove(mine);
  ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("gray.mp4")), mine));
  TProjectFile xml;
  TElementDocXML* root = xml.AddElementXML(QStringLiteral("Effects"));
  TVideoOverlayEffect saved(false);
  saved.SetVideoFile(mine);
  saved.SaveToXML(xml, root);
  TVideoOverlayEffect read(true);
  read.LoadFromXML(xml, root);
  EXPECT_EQ(read.VideoFile(), mine);
}

TEST(VideoOverlayEffect, EncoderModeHandsOverOneFramePerPaint) {
  TVideoEffectsManager chain;
  chain.SetFPS(25);
  TVideoOverlayEffect overlay(false);
  OverlaySetUp(overlay, chain);
  // Refused without a size, and for a length needing too many inputs.
  overlay.SetTimeLength(1000000);
  EXPECT_FALSE(overlay.EncoderMode());
  overlay.FrameSize = TPoint(320, 240);
  // 20000 times the clip's length. The int64_t matters: the product, 40000000000, does not fit in
  // 32 bits.
  overlay.SetTimeLength(int64_t{2000000} * 20000);
  EXPECT_FALSE(overlay.EncoderMode());
  overlay.SetTimeLength(1000000);
  ASSERT_TRUE(overlay.EncoderMode());
  TBitmap32 frame;
  // 1 s + 1 s covered by one 2-s input: 50 frames in order, then nothing.
  int count = 0;
  // The bound of 60 lies above the expected 50, so frames that keep coming show up as a wrong
  // count instead of an endless loop.
  for (int k = 0; k < 60; ++k) {
    overlay.OnPaint32(OverlayBlack(frame));
    const int shown = OverlayShown(overlay);
    if (shown < 0) break;
    EXPECT_EQ(shown, k);
    ++count;
  }
  EXPECT_EQ(count, 50);
  // Painting after the end must return at once with no frame rather than wait for one.
  overlay.OnPaint32(OverlayBlack(frame));
  EXPECT_EQ(OverlayShown(overlay), -1);

  // A stop from another thread releases a painter and returns.
  overlay.SetTimeLength(1000000);
  ASSERT_TRUE(overlay.EncoderMode());
  std::atomic<int> painted{0};
  // The painter alone touches the current frame while it runs; the main thread reads just the
  // atomic counter. An empty frame is its sole way out, so join depends on the stop making the
  // frame empty.
  std::thread painter([&] {
    TBitmap32 f;
    for (;;) {
      overlay.OnPaint32(OverlayBlack(f));
      if (overlay.CurrentFrame().Empty()) break;
      ++painted;
    }
  });
  while (painted < 3) std::this_thread::yield();
  overlay.StopEncode();
  painter.join();
  // The painter may take more frames between the check and the stop, so only the lower bound is
  // certain.
  EXPECT_GE(painted.load(), 3);
}

TEST(VideoOverlayEffect, BrokenOverlaysDrawNothing) {
  const QString dir = MakeTestDir(QStringLiteral("overlaybroken"));
  QByteArray bytes = ReadTestFile(MediaFixture(QStringLiteral("gray.mkv")));
  const QString cut = dir + QStringLiteral("/cut.tsrclip");
  WriteTestFile(cut, bytes.left(bytes.size() * 6 / 10));
  const QString text = dir + QStringLiteral("/text.tsrclip");
  WriteTestFile(text, "not a video at all");
  TVideoEffectsManager chain;
  chain.SetFPS(25);
  TBitmap32 frame;
  // Three kinds of failure: a video that breaks off after 60 % of its bytes, a file that is no
  // media at all, and a sound file without a picture.
  for (const QString& file : {cut, text, MediaFixture(QStringLiteral("audio.m4a"))}) {
    TVideoOverlayEffect overlay(true);
    overlay.SetVideoEffectsManager(&chain);
    overlay.SetVideoFile(file);
    overlay.FrameSize = TPoint(320, 240);
    overlay.SetTimeLength(3000000);
    // A pass that fails or ends releases the painter; later paints draw nothing.
    int k = 0;
    // 3 s at 25 frames/s is 75 frames, so 200 paints leave ample room, and reaching the bound
    // means the overlay never ran dry.
    for (; k < 200; ++k) {
      overlay.OnPaint32(OverlayBlack(frame));
      if (overlay.CurrentFrame().Empty()) break;
    }
    EXPECT_LT(k, 200) << file.toStdString();
    overlay.OnPaint32(OverlayBlack(frame));
    EXPECT_TRUE(overlay.CurrentFrame().Empty());
    // The same broken input through the decoder: nothing is compared, the paint just has to
    // return.
    overlay.SetUseDecoder(true);
    chain.SetCurrentPTS(500000);
    overlay.OnPaint32(OverlayBlack(frame));
  }
}
