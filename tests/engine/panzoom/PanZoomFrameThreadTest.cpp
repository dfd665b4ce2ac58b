#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <memory>
#include <vector>

#include "engine/panzoom/PanZoomFrameThread.h"
#include "platform/base/MainThread.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace {

int FrameOf(const TBitmap32& Bitmap) { return GrayFrameNumber(Bitmap.ToImage()); }

struct TDelivery {
  bool End;
  int64_t PTS;
  int Frame;
  int W, H;
};

// Runs events until Done holds (the suite's watchdog ends a test that waits for ever).
template <typename F>
void RunUntil(F Done) {
  while (!Done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

TEST(PanZoomFrameThread, DecodesTheFrameAtATime) {
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  ASSERT_FALSE(Gray.isEmpty());
  // gray.mp4: 25 frames/s, 2 s, frame N has luma 16 + 4N.
  const struct {
    const char* Name;
    int64_t T;
    int Frame;
  } Rows[] = {
      {"start", 0, 0},
      {"mid", 1000000, 25},
      {"between frames", 1020000, 25},
      {"just before a frame", 1039000, 25},
      {"after a key frame", 1040000, 26},
      {"beyond the end", 9000000, 49},
  };
  for (const auto& R : Rows) {
    TBitmap32 Buffer;
    ASSERT_TRUE(TUpdatePreviewTherad::DecodeToBuffer(Gray, R.T, Buffer)) << R.Name;
    EXPECT_EQ(Buffer.Width(), 320) << R.Name;
    EXPECT_EQ(FrameOf(Buffer), R.Frame) << R.Name;
  }
  // No frame: the buffer as it was.
  TBitmap32 Kept;
  Kept.SetSize(4, 4);
  EXPECT_FALSE(TUpdatePreviewTherad::DecodeToBuffer(QStringLiteral("/nonexistent/clip.mp4"), 0, Kept));
  EXPECT_EQ(Kept.Width(), 4);
  // A stream that cannot seek gives its first frame.
  TBitmap32 Raw;
  ASSERT_TRUE(TUpdatePreviewTherad::DecodeToBuffer(MediaFixture(QStringLiteral("raw.h264")), 1000000, Raw));
  EXPECT_EQ(FrameOf(Raw), 0);
}

TEST(PanZoomFrameThread, AspectAndTurn) {
  const struct {
    const char* Name;
    int W, H;
    TPoint DAR;
    int32_t Angle;
    int OutW, OutH;
  } Rows[] = {
      {"16:9 stored 1440 x 1080", 1440, 1080, {16, 9}, 0, 1440, 810},
      {"1:1 kept", 320, 240, {1, 1}, 0, 320, 240},
      {"zero term kept", 320, 240, {0, 9}, 0, 320, 240},
      {"turned right", 1440, 1080, {16, 9}, 90, 810, 1440},
      {"turned left", 320, 240, {0, 0}, -90, 240, 320},
      {"half turn", 320, 240, {0, 0}, 180, 320, 240},
      {"other angle", 320, 240, {0, 0}, 45, 320, 240},
  };
  for (const auto& R : Rows) {
    TBitmap32 Buffer, Frame;
    Buffer.SetSize(R.W, R.H);
    TUpdatePreviewTherad::PrepareFrame(Buffer, R.DAR, R.Angle, Frame);
    EXPECT_EQ(Frame.Width(), R.OutW) << R.Name;
    EXPECT_EQ(Frame.Height(), R.OutH) << R.Name;
  }
  // A right turn puts the top-left pixel at the top right.
  TBitmap32 Buffer, Frame;
  Buffer.SetSize(4, 2);
  Buffer.Clear(0xFF000000);
  Buffer.SetPixel(0, 0, 0xFFFFFFFF);
  TUpdatePreviewTherad::PrepareFrame(Buffer, TPoint(0, 0), 90, Frame);
  EXPECT_EQ(Frame.Pixel(1, 0), 0xFFFFFFFFu);
}

TEST(PanZoomFrameThread, ServesEachRequestOnceOnTheMainThread) {
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  ASSERT_FALSE(Gray.isEmpty());
  QObject Owner;
  std::vector<TDelivery> Got;
  TUpdatePreviewTherad Thread(&Owner, {Gray, TPoint(0, 0), 0}, [&](bool End, int64_t PTS, const TBitmap32& F) {
    EXPECT_TRUE(IsMainThread());
    Got.push_back({End, PTS, FrameOf(F), F.Width(), F.Height()});
  });
  // A request at 0 is already delivered (the last times start at 0): nothing comes.
  Thread.RequestStart(0);
  Thread.RequestEnd(1000000);
  RunUntil([&] { return Got.size() >= 1; });
  ASSERT_EQ(Got.size(), 1u);
  EXPECT_TRUE(Got[0].End);
  EXPECT_EQ(Got[0].Frame, 25);
  EXPECT_EQ(Thread.CurPTSEnd(), 1000000);
  // Now both ends; 0 is served after another time was delivered.
  Thread.RequestStart(400000);
  RunUntil([&] { return Got.size() >= 2; });
  Thread.RequestStart(0);
  RunUntil([&] { return Got.size() >= 3; });
  EXPECT_FALSE(Got[1].End);
  EXPECT_EQ(Got[1].Frame, 10);
  EXPECT_EQ(Got[2].Frame, 0);
  // The same request again is not served twice.
  Thread.RequestEnd(1000000);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(Got.size(), 3u);
}

TEST(PanZoomFrameThread, StopsWhileDecodingAndDropsFramesOfAGoneOwner) {
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  ASSERT_FALSE(Gray.isEmpty());
  int Delivered = 0;
  {
    auto Owner = std::make_unique<QObject>();
    TUpdatePreviewTherad Thread(Owner.get(), {Gray, TPoint(0, 0), 0},
                                [&](bool, int64_t, const TBitmap32&) { ++Delivered; });
    Thread.RequestEnd(1900000);
    Thread.RequestStart(1500000);
    Owner.reset();  // the window goes while the worker decodes
    Thread.Stop();
    Thread.WaitFor();
  }
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(Delivered, 0);
  // Destroyed straight after a request: returns.
  QObject Owner;
  { TUpdatePreviewTherad Thread(&Owner, {Gray, TPoint(0, 0), 0}, {}); Thread.RequestEnd(500000); }
  SUCCEED();
}
