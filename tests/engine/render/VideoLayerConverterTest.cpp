// The video layers of a render: which frame of its clip a layer shows at a time, what a missing or
// finished file leaves, the read-ahead giving a sequential run's pictures, and stops ending waits.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/render/VideoLayerConverter.h"
#include "support/MediaFixtures.h"
#include "support/Watchdog.h"

namespace {

// Frame n of the clip (64 x 48, 25 fps, 3 s): red 3n everywhere, blue growing to the right.
QString CountingClip() {
  return MakeMediaFile(QStringLiteral("vlc-counting.mkv"),
                       {"-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=3,format=gbrp,geq=r='3*N':g='90':b='4*X'",
                        "-c:v", "ffv1", "-pix_fmt", "bgr0"});
}

TVideoLayerSource CountingSource(int64_t VideoCutBgn, int64_t CutBegin, int64_t CutEnd) {
  TVideoLayerSource S;
  S.FileName = CountingClip();
  S.VideoCutBgn = VideoCutBgn;
  S.CutBegin = CutBegin;
  S.CutEnd = CutEnd;
  return S;
}

// The frame number a picture shows (its red divided by 3); -1 without a picture.
int32_t FrameNumber(const TBitmap32* P) {
  if (!P || P->Width() <= 0) return -1;
  return int32_t(((P->ScanLine(P->Height() / 2)[P->Width() / 2] >> 16) & 255) + 1) / 3;
}

}  // namespace

// Times asked one after the other of one layer: forward, inside a frame, back before it, past the
// clip's end; the source position is the cut into the clip plus the time since the track began.
TEST(RenderVideoLayers, EachTimeShowsTheFrameOfItsSourcePosition) {
  TWatchdog Dog(120);
  struct TCase {
    int64_t a;       // ms
    int32_t Frame;   // the clip's frame shown
  };
  // The layer: its track from 1000 ms, 400 ms into the clip.
  TDecoderVideoLayerContext C(CountingSource(400000, 1000, 5000));
  const TCase Cases[] = {
      {1000, 10},  // at the start: the cut's frame
      {500, 10},   // before the track: still the cut's frame
      {1039, 10},  // inside the frame: the same one
      {1040, 11},  {1600, 25}, {1620, 25},
      {1200, 15},  // back: a seek
      {2000, 35},
      {4000, 74},  // past the clip's end: the last frame stays
      {1000, 10},  // and back from there
  };
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.a);
    EXPECT_EQ(VideoLayerSourceTime(C.Source(), K.a), 400000 + std::max<int64_t>(0, K.a - 1000) * 1000);
    const TBitmap32* P = C.FrameAt(K.a);
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(FrameNumber(P), K.Frame);
    EXPECT_EQ(C.FramePTS(), int64_t(K.Frame) * 40000);
  }
  // Closed at the end of its span and asked again: opened anew.
  C.Close();
  EXPECT_EQ(FrameNumber(C.FrameAt(1080)), 12);
}

// A missing file gives no picture, however often asked; the crop is taken from the decoded frame.
TEST(RenderVideoLayers, AMissingFileShowsNothingAndACropCutsTheFrame) {
  TWatchdog Dog(120);
  TVideoLayerSource Missing = CountingSource(0, 0, 1000);
  Missing.FileName += QStringLiteral(".gone");
  TDecoderVideoLayerContext M(Missing);
  for (int64_t a : {0, 40, 500}) EXPECT_EQ(M.FrameAt(a), nullptr);

  TVideoLayerSource Cropped = CountingSource(0, 0, 1000);
  Cropped.Crop.FApply = true;
  Cropped.Crop.SrcSize = TPoint(64, 48);
  Cropped.Crop.X = 32;
  Cropped.Crop.Y = 8;
  Cropped.Crop.W = 16;
  Cropped.Crop.H = 24;
  TDecoderVideoLayerContext C(Cropped);
  const TBitmap32* P = C.FrameAt(80);
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->Width(), 16);
  EXPECT_EQ(P->Height(), 24);
  // The crop's left column is column 32 of the clip: blue 128.
  EXPECT_EQ(P->ScanLine(0)[0] & 255, 128u);
  EXPECT_EQ(FrameNumber(P), 2);
}

// Two layers read ahead frame after frame give, at every time, the pictures a run without the
// worker gives; a time read ahead wrongly (a jump) is decoded again when asked.
TEST(RenderVideoLayers, ReadingAheadGivesTheSequentialRunsPictures) {
  TWatchdog Dog(240);
  auto A = std::make_shared<TDecoderVideoLayerContext>(CountingSource(0, 0, 2000));
  auto B = std::make_shared<TDecoderVideoLayerContext>(CountingSource(800000, 400, 2400));
  TDecoderVideoLayerContext SeqA(CountingSource(0, 0, 2000));
  TDecoderVideoLayerContext SeqB(CountingSource(800000, 400, 2400));
  TDecoderVideoLayers Set;
  Set.Add(A);
  Set.Add(B);
  std::vector<int64_t> Times;
  for (int64_t t = 0; t < 1200; t += 40) Times.push_back(t);
  Times.push_back(600);  // a jump back
  for (int64_t t = 640; t < 2400; t += 40) Times.push_back(t);
  for (int64_t t : Times) {
    SCOPED_TRACE(t);
    ASSERT_TRUE(Set.WaitIdle());
    for (auto [Ahead, Seq] : {std::pair{A.get(), &SeqA}, std::pair{B.get(), &SeqB}}) {
      if (t < Ahead->Source().CutBegin || t >= Ahead->Source().CutEnd) continue;
      const TBitmap32* P = Ahead->FrameAt(t);
      const TBitmap32* Q = Seq->FrameAt(t);
      ASSERT_NE(P, nullptr);
      ASSERT_NE(Q, nullptr);
      EXPECT_EQ(P->ToImage(), Q->ToImage());
      EXPECT_EQ(Ahead->FramePTS(), Seq->FramePTS());
    }
    Set.ReadAhead(t + 40);
  }
  Set.Stop();
  EXPECT_TRUE(Set.Stopped());
  EXPECT_FALSE(Set.WaitIdle());
}

// Stops while a waiter waits for the read-ahead: every wait returns, again and again.
TEST(RenderVideoLayers, AStopEndsEveryWait) {
  TWatchdog Dog(240);
  for (int Round = 0; Round < 20; ++Round) {
    SCOPED_TRACE(Round);
    TDecoderVideoLayers Set;
    for (int i = 0; i < 3; ++i) Set.Add(std::make_shared<TDecoderVideoLayerContext>(CountingSource(0, 0, 3000)));
    Set.ReadAhead(2000 + Round * 20);
    std::atomic<int> Returned{0};
    std::thread Waiter([&] {
      Set.WaitIdle();
      ++Returned;
    });
    std::thread Other([&] {
      Set.WaitIdle();
      Set.ReadAhead(100);
      Set.WaitIdle();
      ++Returned;
    });
    Set.Stop();
    Waiter.join();
    Other.join();
    EXPECT_EQ(Returned.load(), 2);
    EXPECT_FALSE(Set.WaitIdle());
  }
}
