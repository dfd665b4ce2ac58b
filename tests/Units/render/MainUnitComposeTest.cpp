#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <thread>

#include "RenderTestSupport.h"
#include "Units/render/MainUnit.h"
#include "platform/raster/ImageTransitions.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

constexpr int32_t kComposeW = 32, kComposeH = 24;
constexpr TColor32 kComposeRed = 0xFFFF0000u, kComposeBlue = 0xFF0000FFu;

// A form whose sources are fed by the test: each source's queue holds the frames given, as if its
// decode task had made them, and ends when the test says so.
class TComposeForm : public TfrmMain {
public:
  TComposeForm() {
    ShowMessage = [this](const QString& Text, uint32_t) { Messages << Text; };
    EXPECT_TRUE(BeginJob());
    FFrameWidth = kComposeW;
    FFrameHeight = kComposeH;
    FFrameDuration = 40;
  }
  ~TComposeForm() override { Shutdown(); }

  // A source of Frames frames of Colour (Frames < 0: none yet, the queue stays open); Transition:
  // the kind of its transition into the next source.
  TVideo& AddSource(TColor32 Colour, int32_t Frames, int32_t Transition = 0, int32_t Depth = 1000) {
    VideoList.push_back(std::make_unique<TVideo>(this));
    TVideo& V = *VideoList.back();
    V.SetTag(static_cast<int32_t>(VideoList.size()) - 1);
    V.Transition.Index = Transition;
    V.Frames.Reset(Depth);
    V.TaskState = 1;  // counts as started: no encoder runs
    for (int32_t i = 0; i < Frames; ++i) Give(V, Colour);
    if (Frames >= 0) V.Frames.Finish();
    return V;
  }
  static void Give(TVideo& V, TColor32 Colour) {
    TBitmap32* B = V.Frames.Acquire(kComposeW, kComposeH);
    ASSERT_NE(B, nullptr);
    B->Clear(Colour);
    V.Frames.Push(B);
  }
  // The composer's answer for frame K at 25 frames/s; Canvas holds its picture.
  int32_t Frame(int32_t K, TBitmap32& Canvas) {
    Canvas.SetSize(kComposeW, kComposeH);
    TInputFrameInfo Info;
    Info.TimeStamp = int64_t(K) * 40000;
    Info.FrameNumber = K;
    return FIAReadFrameCanvas(nullptr, Canvas, Info);
  }
  QStringList Messages;
};

void ComposeFill(TBitmap32& B, TColor32 C) {
  B.SetSize(kComposeW, kComposeH);
  B.Clear(C);
}

bool ComposeSame(const TBitmap32& A, const TBitmap32& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
  for (int32_t y = 0; y < A.Height(); ++y)
    for (int32_t x = 0; x < A.Width(); ++x)
      if ((A.Pixel(x, y) | 0xFF000000u) != (B.Pixel(x, y) | 0xFF000000u)) return false;
  return true;
}

}  // namespace

// Red then blue, a 1 s window from 2 s to 3 s: red alone before it, the blend inside it (progress from
// the window's start), blue alone from 10 ms before its end, the stream's end at FinishConvert.
TEST(RenderComposer, TransitionKindsThroughTheirWindow) {
  TBitmap32 R, B;
  ComposeFill(R, kComposeRed);
  ComposeFill(B, kComposeBlue);
  // Kind as the source has it, the effect drawn, old/new swapped and the progress scale.
  struct {
    int32_t Kind, Effect;
    bool Backwards;
    int32_t Scale;
  } const Rows[] = {
      {119, 119, false, 100},  // "Fade", every new clip's first transition
      {0, 51, false, 100},     // no kind: the default style
      {-1, 51, false, 100},    // a clipless source
      {177, 177, true, 100},   // runs backwards
      {179, 179, false, 200},  // doubled scale
      {180, 180, false, 200},
      {181, 181, false, 100},  // a mask transition without its picture
  };
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.Kind);
    TComposeForm F;
    F.AddSource(kComposeRed, 75, Row.Kind);
    F.AddSource(kComposeBlue, 75);
    F.FFadePositions = {TFade{2000000, 3000000}};
    F.FinishConvert = 5000000;
    TBitmap32 Canvas, Expected;
    for (int32_t k = 0; k < 125; ++k) {
      SCOPED_TRACE(k);
      ASSERT_EQ(F.Frame(k, Canvas), 0);
      if (k < 50) {
        Expected.Assign(R);
      } else if (k < 75) {
        const int32_t v = (k - 50) * 4;
        if (Row.Backwards)
          DrawTransition(Row.Effect, B, R, 100 - v, Expected, nullptr);
        else
          DrawTransition(Row.Effect, R, B, std::min(v * Row.Scale / 100, Row.Scale), Expected, nullptr);
      } else {
        Expected.Assign(B);
      }
      ASSERT_TRUE(ComposeSame(Canvas, Expected));
      EXPECT_EQ(F.NumberActiv, k < 75 ? 0 : 1);
    }
    ASSERT_EQ(F.Frame(125, Canvas), FFReadEnd);
  }
}

TEST(RenderComposer, EndsHoldsAndLastFrames) {
  TBitmap32 Canvas, R, B;
  ComposeFill(R, kComposeRed);
  ComposeFill(B, kComposeBlue);
  {
    // A first source that ends early holds its last frame until the switch; the last source holds
    // its own until FinishConvert.
    TComposeForm F;
    F.AddSource(kComposeRed, 10);
    F.AddSource(kComposeBlue, 5);
    F.FFadePositions = {TFade{1000000, 1000000}};
    F.FinishConvert = 2000000;
    for (int32_t k = 0; k < 50; ++k) {
      SCOPED_TRACE(k);
      ASSERT_EQ(F.Frame(k, Canvas), 0);
      ASSERT_TRUE(ComposeSame(Canvas, k < 25 ? R : B));
    }
    EXPECT_EQ(F.Frame(50, Canvas), FFReadEnd);
  }
  {
    // A source that ended without any frame shows black.
    TComposeForm F;
    F.AddSource(kComposeRed, 0);
    F.FinishConvert = 80000;
    ASSERT_EQ(F.Frame(0, Canvas), 0);
    EXPECT_EQ(Canvas.Pixel(5, 5) | 0xFF000000u, 0xFF000000u);
  }
  {
    // A window reaching past the end: the frame whose follower would lie past FinishConvert completes
    // the transition (progress 1).
    TComposeForm F;
    F.AddSource(kComposeRed, 50, 119);
    F.AddSource(kComposeBlue, 50);
    F.FFadePositions = {TFade{1000000, 2000000}};
    F.FinishConvert = 1100000;
    TBitmap32 Expected;
    for (int32_t k = 25; k < 28; ++k) {
      SCOPED_TRACE(k);
      ASSERT_EQ(F.Frame(k, Canvas), 0);
      if (k < 27)
        DrawTransition(119, R, B, (k - 25) * 4, Expected, nullptr);
      else
        Expected.Assign(B);
      ASSERT_TRUE(ComposeSame(Canvas, Expected));
    }
    EXPECT_EQ(F.Frame(28, Canvas), FFReadEnd);
  }
  {
    // The user's stop ends the stream at the next frame.
    TComposeForm F;
    F.AddSource(kComposeRed, 10);
    F.FinishConvert = 2000000;
    ASSERT_EQ(F.Frame(0, Canvas), 0);
    F.ButtonStopClick();
    EXPECT_EQ(F.Frame(1, Canvas), FFReadEnd);
  }
}

// A composer waiting for a source that has no frame yet blocks (no busy wait) and a stop ends the
// wait; a hook waiting for room in a full queue does the same.
TEST(RenderComposer, WaitsBlockAndStopsEndThem) {
  TWatchdog Watchdog(60);
  TComposeForm F;
  TVideo& V = F.AddSource(kComposeRed, -1, 0, 2);
  F.FinishConvert = 2000000;
  std::atomic<int32_t> Answer{1};
  std::thread Composer([&] {
    TBitmap32 Canvas;
    Answer = F.Frame(0, Canvas);
  });
  // The hook side: a full queue (depth 2) makes the producer wait for room.
  TComposeForm::Give(V, kComposeRed);
  ASSERT_TRUE(WaitFor([&] { return V.Frames.Queued() == 0; }, 30));  // the composer took it
  ASSERT_TRUE(WaitFor([&] { return Answer == 0; }, 30));
  Composer.join();
  TComposeForm::Give(V, kComposeRed);
  TComposeForm::Give(V, kComposeRed);
  std::atomic<bool> Acquired{false};
  std::thread Producer([&] {
    TBitmap32* B = V.Frames.Acquire(kComposeW, kComposeH);
    Acquired = true;
    V.Frames.Recycle(B);
  });
  Answer = 1;
  std::thread Waiting([&] {
    // Held while the queue is empty and open.
    TBitmap32 Canvas;
    TInputFrameInfo Info;
    Canvas.SetSize(kComposeW, kComposeH);
    int32_t r = 0;
    for (int32_t k = 1; k <= 3 && r == 0; ++k) {
      Info.TimeStamp = k * 40000;
      r = F.FIAReadFrameCanvas(nullptr, Canvas, Info);
    }
    Answer = r;
  });
  WaitFor([] { return false; }, 0.3);
  // While the source holds its frames back, nobody spins: a few wake-ups at most.
  EXPECT_LE(V.Frames.Wakeups(), 6u);
  EXPECT_EQ(Answer, 1);
  F.ButtonStopClick();
  Waiting.join();
  Producer.join();
  EXPECT_EQ(Answer, FFReadEnd);
  EXPECT_TRUE(Acquired);
}
