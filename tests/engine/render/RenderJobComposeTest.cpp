#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

#include "RenderTestSupport.h"
#include "engine/media/RenderOpenGL.h"
#include "engine/render/RenderJob.h"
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

// A source decoding ahead of its window holds a single frame; once the composer takes from it, its
// queue is as deep as the composer's setting.
TEST(RenderComposer, ASourceAheadHoldsOneFrameUntilTaken) {
  TWatchdog Watchdog(60);
  TComposeForm F;
  F.FrameQueueDepth = 3;
  TVideo& V = F.AddSource(kComposeRed, -1, 0, 1);
  F.FinishConvert = 2000000;
  TComposeForm::Give(V, kComposeRed);
  std::atomic<int32_t> Given{0};
  std::thread Producer([&] {
    for (int32_t i = 0; i < 3; ++i) {
      TComposeForm::Give(V, kComposeRed);
      ++Given;
    }
  });
  WaitFor([] { return false; }, 0.3);
  EXPECT_EQ(Given, 0);
  TBitmap32 Canvas;
  EXPECT_EQ(F.Frame(0, Canvas), 0);
  EXPECT_TRUE(WaitFor([&] { return Given == 3; }, 30));
  EXPECT_EQ(V.Frames.Queued(), 3);
  F.ButtonStopClick();
  Producer.join();
}

// A queue whose depth drops gives back its idle pictures at once and those in use as they come back;
// a frame popped in place of the one shown hands that one to the hook, so that a single-frame queue
// goes round two pictures; the frames keep their order throughout.
TEST(RenderFrameQueue, ALowerDepthGivesPicturesBackAndTheShownOneGoesRound) {
  TRenderFrameQueue Q;
  Q.Reset(3);
  int32_t Given = 0, Taken = 0;
  const auto Give = [&] {
    TBitmap32* B = Q.Acquire(kComposeW, kComposeH);
    ASSERT_NE(B, nullptr);
    B->Clear(0xFF000000u | TColor32(++Given));
    Q.Push(B);
  };
  TBitmap32* Shown = nullptr;
  const auto Take = [&] {
    TBitmap32* Next = nullptr;
    ASSERT_EQ(Q.Pop(Next, Shown), TRenderFrameQueue::prFrame);
    EXPECT_EQ(Next->Pixel(0, 0), 0xFF000000u | TColor32(++Taken));
    Shown = Next;
  };
  for (int32_t i = 0; i < 3; ++i) Give();
  Take();
  Give();
  // Three queued and one shown: as many as a queue of depth 3 holds.
  EXPECT_EQ(Q.Pictures(), 4);
  // None is idle: they go as the composer hands them back, down to one queued and one shown.
  Q.SetDepth(1);
  EXPECT_EQ(Q.Pictures(), 4);
  Take();
  EXPECT_EQ(Q.Pictures(), 3);
  Take();
  EXPECT_EQ(Q.Pictures(), 2);
  Take();
  EXPECT_EQ(Q.Queued(), 0);
  // The picture the composer gave back is the hook's next one: no new one is made.
  for (int32_t i = 0; i < 5; ++i) {
    TBitmap32* Before = Shown;
    Give();
    Take();
    EXPECT_EQ(Q.Pictures(), 2);
    TBitmap32* Again = Q.Acquire(kComposeW, kComposeH);
    EXPECT_EQ(Again, Before);
    Q.Recycle(Again);
  }
  // Deeper again, then shallow while the extra pictures are idle: they go at once.
  Q.SetDepth(3);
  for (int32_t i = 0; i < 3; ++i) Give();
  EXPECT_EQ(Q.Pictures(), 4);
  for (int32_t i = 0; i < 3; ++i) Take();
  EXPECT_EQ(Q.Pictures(), 4);
  Q.SetDepth(1);
  EXPECT_EQ(Q.Pictures(), 2);
  // At the end of the frames the shown one stays the composer's.
  Q.Finish();
  TBitmap32* Next = nullptr;
  EXPECT_EQ(Q.Pop(Next, Shown), TRenderFrameQueue::prEnded);
  EXPECT_EQ(Shown->Pixel(0, 0), 0xFF000000u | TColor32(Taken));
  EXPECT_EQ(Q.Pictures(), 2);
  Q.Release(Shown);
}

// ---- The arithmetic of the video stage ----

TEST(RenderGeometry, RatesAspectsOffsetsAndTransitionSteps) {
  struct {
    const char* Rate;
    const char* Text;
    double Duration;
    bool Ok;
  } const Rates[] = {
      {"29.97", "30000:1001", 33.36666666666667, true},
      {"29.970", "30:1", 1000.0 / double(29.97f), true},
      {"25", "25:1", 40, true},
      {"0", "25:1", 40, false},
      {"fast", "25:1", 40, false},
  };
  for (const auto& R : Rates) {
    SCOPED_TRACE(R.Rate);
    QString Text;
    double Duration = 0;
    EXPECT_EQ(RenderRateText(QString::fromLatin1(R.Rate), Text, Duration), R.Ok);
    EXPECT_EQ(Text, QString::fromLatin1(R.Text));
    EXPECT_DOUBLE_EQ(Duration, R.Duration);
  }

  // The main encoder's threads: x264 one and a half a core while its threads' own frames (12 bytes a
  // pixel each) stay within 200 MB, never below one a core; x265 one a core; 1 to 64.
  struct {
    const char* Codec;
    int32_t Processors, Width, Height, Threads;
  } const Threads[] = {
      {"libx264", 1, 1920, 1080, 1},  {"libx264", 2, 1920, 1080, 3},  {"libx264", 8, 1920, 1080, 8},
      {"libx264", 8, 1280, 720, 12},  {"libx264", 16, 1280, 720, 18}, {"libx264", 4, 3840, 2160, 4},
      {"libx264", 0, 1920, 1080, 1},  {"libx264", 64, 640, 360, 64},  {"libx264", 2, 0, 0, 3},
      {"libx265", 8, 1920, 1080, 8},  {"libx265", 100, 640, 360, 64},
  };
  for (const auto& T : Threads) {
    SCOPED_TRACE(std::string(T.Codec) + " " + std::to_string(T.Processors) + " " + std::to_string(T.Width));
    EXPECT_EQ(RenderEncoderThreads(QString::fromLatin1(T.Codec), T.Processors, T.Width, T.Height), T.Threads);
  }

  // The aspect rule in a 640 x 360 frame: the width from the height, then the width limited, then
  // the height; (1, 1) is no ratio.
  struct {
    int32_t bh;
    TFloatPoint DAR;
    int32_t Angle;
    bool Set;
    TRenderAspect Out;
  } const Aspects[] = {
      {360, TFloatPoint(1, 1), 0, false, {}},
      {360, TFloatPoint(0, 9), 0, false, {}},
      {360, TFloatPoint(4, 3), 0, true, {480, 360, 80, 0}},
      {360, TFloatPoint(4, 3), 90, true, {270, 360, 185, 0}},
      {480, TFloatPoint(16, 9), 0, true, {640, 360, 0, 0}},
      {720, TFloatPoint(1, 2), 0, true, {180, 360, 230, 0}},
  };
  for (const auto& A : Aspects) {
    SCOPED_TRACE(A.bh);
    TRenderAspect Out;
    ASSERT_EQ(RenderAspectRule(A.bh, A.DAR, A.Angle, 640, 360, Out), A.Set);
    if (!A.Set) continue;
    EXPECT_EQ(Out.W, A.Out.W);
    EXPECT_EQ(Out.H, A.Out.H);
    EXPECT_EQ(Out.X0, A.Out.X0);
    EXPECT_EQ(Out.Y0, A.Out.Y0);
  }

  // A custom placement whose layer canvas is wider than the frame scales by the width.
  EXPECT_EQ(RenderCustomOffset(640, 360, TPoint(1920, 720), 300, 60), TPoint(100, 80));
  EXPECT_EQ(RenderCustomOffset(640, 360, TPoint(1280, 720), 300, 60), TPoint(150, 30));
  EXPECT_EQ(RenderCustomOffset(640, 360, TPoint(0, 720), 300, 60), TPoint(0, 0));

  // Transition steps: the effect's progress, the backwards kind, the doubled scale, the ends.
  struct {
    int32_t Kind;
    double V;
    bool Next, Old, Swapped;
    int32_t Effect, Progress;
  } const Steps[] = {
      {119, 50, false, false, false, 119, 50},  {119, 12.5, false, false, false, 119, 12},
      {119, 100, true, false, false, 119, 0},   {119, 0, false, true, false, 119, 0},
      {0, 40, false, false, false, 51, 40},     {-1, 40, false, false, false, 51, 40},
      {177, 30, false, false, true, 177, 70},   {177, 100, true, false, false, 177, 0},
      {179, 60, false, false, false, 179, 120}, {180, 99.9, false, false, false, 180, 200},
      {200, 37, false, false, false, 200, 37},
  };
  for (const auto& S : Steps) {
    SCOPED_TRACE(QStringLiteral("%1 at %2").arg(S.Kind).arg(S.V).toStdString());
    const TRenderTransitionStep Got = RenderTransitionStep(S.Kind, S.V);
    EXPECT_EQ(Got.Next, S.Next);
    EXPECT_EQ(Got.Old, S.Old);
    if (S.Next || S.Old) continue;
    EXPECT_EQ(Got.Swapped, S.Swapped);
    EXPECT_EQ(Got.Effect, S.Effect);
    EXPECT_EQ(Got.Progress, S.Progress);
  }
}

TEST(RenderGeometry, PanAndZoom) {
  TPanZoomInfo Whole;
  Whole.TimeBgn = -1;
  TPanZoomInfo Span;
  Span.TimeBgn = 1000;
  Span.Duration = 2000;
  struct {
    const TPanZoomInfo* P;
    int64_t PTS, TimeStart, Length;
    float T;
  } const Rows[] = {
      {&Whole, 1000000, 0, 2000000, 0.5f},  {&Whole, 3000000, 0, 2000000, 1.0f},
      {&Whole, -1000000, 0, 2000000, -0.5f},  // no lower bound over the whole item
      {&Whole, 1000000, 0, 0, 1.0f},          // no length: reached
      {&Span, 0, 0, 9000000, 0.0f},           // before its start
      {&Span, 1000000, 1000000, 9000000, 0.5f},  {&Span, 9000000, 0, 9000000, 1.0f},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.PTS);
    EXPECT_FLOAT_EQ(RenderPanZoomProgress(*R.P, R.PTS, R.TimeStart, R.Length), R.T);
  }
  TPanZoomInfo Zero = Span;
  Zero.Duration = 0;
  EXPECT_FLOAT_EQ(RenderPanZoomProgress(Zero, 0, 0, 1), 1.0f);

  // A rectangle half as wide and high on a 4000 x 3000 photo in a 1280 x 720 frame: a 2000 x 1500
  // cut shown at 960 x 720. A rectangle without size leaves the frame as it is.
  struct {
    int32_t W, H;
    TFloatRect Rect;
    bool Ok;
    int32_t OW, OH;
  } const Sizes[] = {
      {4000, 3000, TFloatRect(0, 0, 0.5f, 0.5f), true, 960, 720},
      {1920, 1080, TFloatRect(0.25f, 0.25f, 0.75f, 0.75f), true, 1280, 720},
      {4000, 3000, TFloatRect(0.5f, 0, 0.5f, 1), false, 0, 0},
      {4000, 3000, TFloatRect(0, 0.7f, 1, 0.2f), false, 0, 0},
      {0, 3000, TFloatRect(0, 0, 1, 1), false, 0, 0},
      {4000, 3000, TFloatRect(0, 0, std::numeric_limits<float>::quiet_NaN(), 1), false, 0, 0},
  };
  for (const auto& S : Sizes) {
    int32_t OW = 0, OH = 0;
    ASSERT_EQ(RenderPanZoomOutputSize(S.W, S.H, S.Rect, 1280, 720, OW, OH), S.Ok);
    if (!S.Ok) continue;
    EXPECT_EQ(OW, S.OW);
    EXPECT_EQ(OH, S.OH);
  }
  TPanZoomInfo Move;
  Move.RectBgn = TFloatRect(0, 0, 1, 1);
  Move.RectEnd = TFloatRect(0.5f, 0.5f, 1, 1);
  EXPECT_EQ(RenderPanZoomRect(Move, 0.5f), TFloatRect(0.25f, 0.25f, 1, 1));
}

TEST(RenderGeometry, DecodeSizesAndFilterChains) {
  // 640 x 360 frames, a 16:9 project, a 320 x 240 source.
  const auto In = [](int32_t P, bool Crop) {
    TRenderDecodeSizeInput I;
    I.BW = 640, I.BH = 360, I.SW = 320, I.SH = 240;
    I.F = TRect(80, 0, 560, 360);
    I.P = P;
    I.CropApplies = Crop;
    I.FrameWidth = 640, I.FrameHeight = 360;
    I.Ratio = TPoint(16, 9);
    I.CW = 200, I.CH = 100;
    I.PosWidth = 320, I.PosHeight = 180;
    return I;
  };
  struct {
    TRenderDecodeSizeInput I;
    const char* Size;
    TPoint PLX;
  } Rows[] = {
      {In(1, false), "480x360", TPoint(0, 0)},      // fitted: the box, width to a multiple of 8
      {In(-1, false), "480x362", TPoint(0, 0)},     // no placement: 477 x 359 gives 480 x 361, up to even
      {In(2, false), "160x90", TPoint(1280, 720)},  // custom: scaled from the layer canvas
      {In(1, true), "640x320", TPoint(1280, 720)},  // a straight crop
      {In(1, true), "640x320", TPoint(1280, 720)},  // a crop turned a quarter (set below)
      {In(1, true), "480x360", TPoint(1280, 720)},  // a crop without size: the fitted box
      {In(0, false), "640x360", TPoint(1280, 720)},
  };
  Rows[4].I.Ac = 90;
  Rows[5].I.CW = 0;
  Rows[1].I.F = TRect(80, 0, 557, 359);
  for (auto& R : Rows) {
    SCOPED_TRACE(int(&R - Rows));
    TPoint PLX(0, 0);
    EXPECT_EQ(RenderDecodeFrameSize(R.I, PLX), QString::fromLatin1(R.Size));
    EXPECT_EQ(PLX, R.PLX);
  }

  TfrmMain F;
  TVideo V(&F);
  V.AngleRotate = 90;
  V.HFlip = true;
  V.FVideoStabFilter = 1;
  EXPECT_EQ(RenderDecodeFilters(QStringLiteral("setpts=0.5*PTS, E"), V, false, false),
            QStringLiteral(" deshake, setpts=0.5*PTS, E, rotate=PI/2:ow=ih:oh=iw, hflip"));
  EXPECT_EQ(RenderDecodeFilters(QString(), V, false, true),
            QStringLiteral(" yadif,  deshake, rotate=PI/2:ow=ih:oh=iw, hflip"));
  TVideo C(&F);
  C.CropInfo.SrcSize = TPoint(320, 240);
  C.CropInfo.X = 10, C.CropInfo.Y = 20, C.CropInfo.W = 100, C.CropInfo.H = 50;
  EXPECT_EQ(RenderDecodeFilters(QString(), C, true, false), QStringLiteral("scale=320:240, crop=100:50:10:20"));
  C.CropInfo.AngleRotate = 90;
  EXPECT_EQ(RenderDecodeFilters(QString(), C, true, false),
            QStringLiteral("rotate=PI/2:ow=ih:oh=iw, scale=240:320, crop=50:100:170:10,rotate=-PI/2:ow=ih:oh=iw"));
  C.CropInfo.AngleRotate = 0;
  C.MetaInfo.AngleRotate = 180;
  C.AngleRotate = 180;
  EXPECT_EQ(RenderDecodeFilters(QString(), C, true, false), QStringLiteral("scale=320:240, crop=100:50:210:170"));
  TVideo T(&F);
  for (const auto& [A, Text] : std::initializer_list<std::pair<int32_t, const char*>>{
           {45, "rotate=45/180*PI:ow=iw:oh=ih"}, {450, "rotate=PI/2:ow=ih:oh=iw"}, {-180, "rotate=PI:ow=iw:oh=ih"},
           {270, "rotate=-PI/2:ow=ih:oh=iw"}, {360, ""}}) {
    T.AngleRotate = A;
    EXPECT_EQ(RenderDecodeFilters(QString(), T, false, false), QString::fromLatin1(Text)) << A;
  }
}

// The render thread answers every request: an empty picture or a missing texture with a message,
// a stop at once; OpenGL forbidden draws in the renderer's CPU mode.
TEST(RenderOpenGLThread, RequestsAnswerAndStopsEndThem) {
  TWatchdog Watchdog(60);
  for (bool Forbidden : {true, false}) {
    SCOPED_TRACE(Forbidden);
    TRenderOpenGL::SetOpenGLForbidden(Forbidden);
    TThreadOpenGLRender GL;
    TBitmap32 Picture, Out, Empty;
    Picture.SetSize(40, 30);
    Picture.Clear(0xFF336699u);
    QString Error;
    EXPECT_FALSE(GL.Render(&Empty, true, TFloatRect(0, 0, 1, 1), 20, 15, fmOff, Out, Error));
    EXPECT_TRUE(Error.contains(QStringLiteral("empty"))) << Error.toStdString();
    EXPECT_FALSE(GL.Render(&Picture, false, TFloatRect(0, 0, 1, 1), 20, 15, fmOff, Out, Error));
    EXPECT_FALSE(Error.isEmpty());
    ASSERT_TRUE(GL.Render(&Picture, true, TFloatRect(0, 0, 0.5f, 0.5f), 20, 15, fmThreeLine, Out, Error))
        << Error.toStdString();
    EXPECT_EQ(Out.Width(), 20);
    EXPECT_EQ(Out.Height(), 15);
    EXPECT_EQ(Out.Pixel(10, 7) | 0xFF000000u, 0xFF336699u);
    // The texture stays for the next frame.
    ASSERT_TRUE(GL.Render(nullptr, false, TFloatRect(0.5f, 0.5f, 1, 1), 8, 6, fmBiLine, Out, Error));
    EXPECT_EQ(Out.Width(), 8);
    if (Forbidden) {
      EXPECT_FALSE(GL.UsesOpenGL());
    }
    GL.RequestStop();
    EXPECT_FALSE(GL.Render(&Picture, true, TFloatRect(0, 0, 1, 1), 20, 15, fmOff, Out, Error));
    TRenderOpenGL::SetOpenGLForbidden(false);
  }
  EXPECT_EQ(TThreadOpenGLRender::MinFilterOf(fmBiLine), 9985u);
  EXPECT_EQ(TThreadOpenGLRender::MinFilterOf(fmThreeLine), 9987u);
  EXPECT_EQ(TThreadOpenGLRender::MipmapOf(fmOff), tmmOffMipmap);
  EXPECT_EQ(TThreadOpenGLRender::MipmapOf(fmBiLine), tmmOnMipmap);
}
