// A slot's ring of decoded frames as the set's frame hook fills it from a player's thread, the
// display side's advance, and the audio gain of a slot's video.
#include <gtest/gtest.h>

#include <QImage>
#include <thread>
#include <vector>

#include "engine/preview/Players.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "support/MediaFixtures.h"
#include "support/PreviewFixtures.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

QImage RingTestFrame(int32_t Grey) {
  QImage I(120, 90, QImage::Format_RGB32);
  I.fill(qRgb(Grey, Grey, Grey));
  return I;
}

// A set whose slot 0 holds "gray.mp4" (paused at its first frame), its ring emptied.
class PlayersRing : public ::testing::Test, protected TPreviewGraySlot {
protected:
  void SetUp() override {
    ASSERT_TRUE(MakeGraySlot());
    ASSERT_TRUE(S->OpenFile(Item, 0, 120, 90));
    // The first frame has come through the hook before the open returned.
    ASSERT_NE(S->Frame(0).PTS.load(), PlayersNoPTS);
    ASSERT_TRUE(S->FPlayer()->Paused());
    S->ClearFrames(0);
  }

  // The set's hook called as the pack calls it, on a thread of its own.
  void Deliver(int64_t PTS, int32_t Grey = 100) {
    std::thread T([&] {
      QImage F = RingTestFrame(Grey);
      bool Update = true;
      P->PlayerVideoHookEvent(S->PlayerNew()->Pack(), F, PTS, Update);
      EXPECT_FALSE(Update);
    });
    T.join();
  }

  std::vector<int64_t> RingTimes() {
    std::vector<int64_t> R;
    for (int32_t i = 0; i < PlayersRingSize; ++i) R.push_back(S->Frame(i).PTS.load());
    return R;
  }
};

constexpr int64_t N = PlayersNoPTS;

}  // namespace

TEST_F(PlayersRing, ClearFramesFillsEveryFrameAndRestartsTheRing) {
  Deliver(0);
  Deliver(40000);
  S->ClearFrames(0x0000FF);  // red
  EXPECT_EQ(S->IdxFramePlay(), 0);
  EXPECT_EQ(S->IdxFrameWrite(), -1);
  for (int32_t i = 0; i < PlayersRingSize; ++i) {
    TFrameRec& F = S->Frame(i);
    TFrameLock L(F, "test");
    EXPECT_EQ(F.PTS.load(), N);
    EXPECT_FALSE(F.processed.load());
    ASSERT_EQ(F.BmpOrig.Width(), 120);
    EXPECT_EQ(F.BmpOrig.Pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(F.BmpEff.Pixel(5, 5), 0xFFFF0000u);
  }
  // A video that uses a background colour is cleared to it.
  Item->SetUseBackgroundColor(true);
  Item->SetBackgroundColor(0x00FF00);
  P->StoryboardChanged();
  S->ClearFrames(0);
  TFrameLock L(S->Frame(3), "test");
  EXPECT_EQ(S->Frame(3).BmpOrig.Pixel(0, 0), 0xFF00FF00u);
}

TEST_F(PlayersRing, FramesFillTheRingAndTheSixthDropsTheOldest) {
  for (int32_t k = 0; k < 5; ++k) Deliver(k * 40000, 20 + k);
  EXPECT_EQ(RingTimes(), (std::vector<int64_t>{0, 40000, 80000, 120000, 160000}));
  EXPECT_EQ(S->IdxFramePlay(), 0);
  EXPECT_EQ(S->IdxFrameWrite(), 0);
  const int64_t Overflow = S->RingOverflowFrames();
  Deliver(200000, 30);
  EXPECT_EQ(RingTimes(), (std::vector<int64_t>{200000, 40000, 80000, 120000, 160000}));
  EXPECT_EQ(S->RingOverflowFrames(), Overflow + 1);  // frame 0 went unshown
  EXPECT_EQ(S->IdxFramePlay(), 1);
  EXPECT_EQ(S->IdxFrameWrite(), 1);
  TFrameLock L(S->Frame(0), "test");
  EXPECT_EQ(S->Frame(0).BmpOrig.Pixel(60, 45), 0xFF1E1E1Eu);
}

TEST_F(PlayersRing, LateFramesWhilePausedAndFramesBeforeTheCutStayOut) {
  Deliver(400000);
  Deliver(440000);
  // Paused: a frame older than the one on show is dropped.
  Deliver(360000);
  EXPECT_EQ(RingTimes(), (std::vector<int64_t>{400000, 440000, N, N, N}));
  // A clip cut at 1 s: frames from one frame before the cut on.
  Item->CutBegin = 1000;
  P->StoryboardChanged();
  S->ClearFrames(0);
  Deliver(900000);
  Deliver(959999);
  EXPECT_EQ(S->IdxFrameWrite(), -1);
  Deliver(960000);
  EXPECT_EQ(S->Frame(0).PTS.load(), 960000);
}

TEST_F(PlayersRing, AFrameDeliveredAcrossAClearNeverAppears) {
  Deliver(0);
  Deliver(40000);
  // The hook has chosen its frame when the ring is emptied: what it copies must not show.
  S->BeforeFrameWrite = [this](int32_t) {
    S->BeforeFrameWrite = nullptr;
    S->ClearFrames(0);
  };
  Deliver(80000);
  EXPECT_EQ(RingTimes(), (std::vector<int64_t>{N, N, N, N, N}));
  EXPECT_EQ(S->IdxFrameWrite(), -1);
  // The next frame starts the ring again.
  Deliver(120000);
  EXPECT_EQ(RingTimes(), (std::vector<int64_t>{120000, N, N, N, N}));
}

TEST_F(PlayersRing, TheDisplaySideAdvancesToTheFrameDue) {
  for (int32_t k = 0; k < 5; ++k) Deliver(k * 40000);
  const int64_t Passed = S->PassedOverFrames();
  // Due at 100 ms: frames 0 and 40 are dropped, 80 is shown (the newest not after the time); 0 was
  // the play frame, 40 is counted as passed over.
  S->AdvancePlayFrame(100000, 4, false, "test");
  EXPECT_EQ(S->IdxFramePlay(), 2);
  EXPECT_EQ(S->PassedOverFrames(), Passed + 1);
  EXPECT_EQ(RingTimes(), (std::vector<int64_t>{N, N, 80000, 120000, 160000}));
  // Due exactly at a frame's time: that frame.
  S->AdvancePlayFrame(120000, 4, false, "test");
  EXPECT_EQ(S->IdxFramePlay(), 3);
  // Far ahead: at most the frames before the write index go; the last written stays.
  S->AdvancePlayFrame(10000000, -1, false, "test");
  EXPECT_EQ(S->IdxFramePlay(), 4);
  EXPECT_EQ(S->Frame(4).PTS.load(), 160000);
  // Each step went to the next frame: none passed over.
  EXPECT_EQ(S->PassedOverFrames(), Passed + 1);
}

TEST_F(PlayersRing, GainOfAVideoWithItsEnvelope) {
  struct Row {
    const char* Case;
    double Gain;
    int32_t Envelope;  // percent, 0: none
    TVideoItemType Kind;
    std::vector<int16_t> In, Out;
  };
  const std::vector<int16_t> Samples = {20000, -20000, 100, -7};
  const Row Rows[] = {
      {"gain 2", 2.0, 0, tiVideo, Samples, {32767, -32768, 200, -14}},
      {"gain 2 at half volume", 2.0, 50, tiVideo, Samples, Samples},
      {"gain 1.5 truncates", 1.5, 0, tiVideo, {3, -3, 1, -1}, {4, -4, 1, -1}},
      {"gain 1 changes nothing", 1.0, 0, tiVideo, Samples, Samples},
      {"a gain below 1 changes nothing", 0.5, 0, tiVideo, Samples, Samples},
  };
  TFrame* Frame = B.Board.FrameList().GetFrame(0);
  for (const Row& R : Rows) {
    Item->GainVolume = R.Gain;
    Frame->VolumeMapControl->Clear();
    if (R.Envelope) {
      Frame->VolumeMapControl->AddPoint({0, R.Envelope}, false);
      Frame->VolumeMapControl->AddPoint({10000, R.Envelope}, true);
    }
    P->StoryboardChanged();
    std::vector<int16_t> Buffer = R.In;
    S->AudioGainHook(S->PlayerNew()->Pack(), 500000, reinterpret_cast<uint8_t*>(Buffer.data()),
                     int32_t(Buffer.size() * 2), 44100, 2);
    EXPECT_EQ(Buffer, R.Out) << R.Case;
  }
  // An odd last byte stays as it was.
  Item->GainVolume = 2.0;
  Frame->VolumeMapControl->Clear();
  P->StoryboardChanged();
  uint8_t Odd[5] = {0x10, 0x27, 0x10, 0x27, 0x7F};  // 10000, 10000, then one byte
  S->AudioGainHook(nullptr, 0, Odd, 5, 44100, 1);
  EXPECT_EQ(Odd[0] | Odd[1] << 8, 20000);
  EXPECT_EQ(Odd[4], 0x7F);
}
