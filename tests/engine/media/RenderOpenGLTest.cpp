#include "engine/media/RenderOpenGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "support/PixelTestSupport.h"

namespace {

// A smooth picture: red grows to the right, green downwards, blue diagonally.
std::unique_ptr<TBitmap32> RenderTestSmooth(int32_t W, int32_t H) {
  auto Result = std::make_unique<TBitmap32>(W, H);
  TBitmap32& B = *Result;
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const uint32_t R = static_cast<uint32_t>(x * 255 / std::max(1, W - 1));
      const uint32_t G = static_cast<uint32_t>(y * 255 / std::max(1, H - 1));
      const uint32_t Bl = (R + G) / 2;
      B.SetPixel(x, y, 0xFF000000u | R << 16 | G << 8 | Bl);
    }
  return Result;
}

uint8_t RenderTestChannel(TColor32 C, int Shift) { return static_cast<uint8_t>(C >> Shift); }

struct TRenderTestDiff {
  double Mean = 0;
  int Max = 0;
};

TRenderTestDiff RenderTestCompare(const TBitmap32& A, const TBitmap32& B) {
  TRenderTestDiff D;
  EXPECT_EQ(A.Width(), B.Width());
  EXPECT_EQ(A.Height(), B.Height());
  if (A.Width() != B.Width() || A.Height() != B.Height() || A.Empty()) return D;
  double Sum = 0;
  for (int32_t y = 0; y < A.Height(); ++y)
    for (int32_t x = 0; x < A.Width(); ++x)
      for (int s : {0, 8, 16, 24}) {
        const int d = std::abs(int(RenderTestChannel(A.Pixel(x, y), s)) - int(RenderTestChannel(B.Pixel(x, y), s)));
        Sum += d;
        D.Max = std::max(D.Max, d);
      }
  D.Mean = Sum / (double(A.Width()) * A.Height() * 4);
  return D;
}

// Uploads Frame, draws Rect into an output of OutW × OutH and returns the read-back picture.
std::unique_ptr<TBitmap32> RenderTestDraw(TRenderOpenGL& R, const TBitmap32& Frame, TMipmapMode Mode, uint32_t MinFilter,
                         const TFloatRect& Rect, int32_t OutW, int32_t OutH) {
  R.MinFilter = MinFilter;
  EXPECT_TRUE(R.SetSrcFrameTexture(Frame, Mode));
  R.mX = 0;
  R.mY = 0;
  R.mWidth = OutW;
  R.mHeight = OutH;
  R.ResizeGL(TRect(0, 0, OutW, OutH));
  R.DrawFrame(Rect);
  auto Out = std::make_unique<TBitmap32>();
  R.DrawCurrentBitmap(*Out);
  return Out;
}

// One drawing of a table: the texture's mode and filter, the part of the picture, the output size.
struct TRenderTestRow {
  TMipmapMode Mode;
  uint32_t Filter;
  TFloatRect Rect;
  int32_t W, H;
};

// A renderer that draws on the CPU (no OpenGL context is tried).
void RenderTestCpuContext(TRenderOpenGL& R) {
  TRenderOpenGL::SetOpenGLForbidden(true);
  R.CreateRenderContext(nullptr, false);
  TRenderOpenGL::SetOpenGLForbidden(false);
}

class RenderOpenGLModes : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    TRenderOpenGL::SetOpenGLForbidden(!GetParam());
    Renderer.CreateRenderContext(nullptr, false);
    TRenderOpenGL::SetOpenGLForbidden(false);
  }
  void TearDown() override { Renderer.ReleaseRenderContext(false); }
  TRenderOpenGL Renderer;
};

TEST_P(RenderOpenGLModes, ContextBelongsToTheCallingThread) {
  EXPECT_EQ(Renderer.ThreadID(), TRenderOpenGL::CurrentThreadId());
  EXPECT_NE(Renderer.Hdc_(), 0u);
  if (!GetParam()) {
    EXPECT_FALSE(Renderer.UsesOpenGL());
  }
}

TEST_P(RenderOpenGLModes, FullHdFrameFillsTheTopRowsOfItsTextureAndComesBackUnchanged) {
  const auto Frame = RenderTestSmooth(1920, 1080);
  const auto Out = RenderTestDraw(Renderer, *Frame, tmmOffMipmap, GL_LINEAR_MIPMAP_LINEAR_FILTER, TFloatRect(0, 0, 1, 1), 1920, 1080);
  EXPECT_EQ(Renderer.TexWidth(), 2048);
  EXPECT_EQ(Renderer.TexHeight(), 2048);
  EXPECT_EQ(Renderer.SrcFrameWidth(), 1920);
  EXPECT_EQ(Renderer.SrcFrameHeight(), 1080);
  const TRenderTestDiff D = RenderTestCompare(*Out, *Frame);
  EXPECT_LE(D.Mean, 0.05);
  EXPECT_LE(D.Max, 1);
}

TEST_P(RenderOpenGLModes, MiddleHalfIsEnlargedOverTheOutput) {
  const auto Frame = RenderTestSmooth(256, 256);
  const auto Out = RenderTestDraw(Renderer, *Frame, tmmOnMipmap, GL_LINEAR_MIPMAP_LINEAR_FILTER,
                                       TFloatRect(0.25f, 0.25f, 0.75f, 0.75f), 256, 256);
  ASSERT_EQ(Out->Width(), 256);
  // Output pixel x samples frame column 64 + (x + 0.5) / 2 - 0.5.
  for (int32_t x : {1, 100, 254}) {
    const double Col = 64 + (x + 0.5) / 2 - 0.5;
    EXPECT_NEAR(RenderTestChannel(Out->Pixel(x, 128), 16), Col * 255 / 255, 1.5) << x;
    EXPECT_NEAR(RenderTestChannel(Out->Pixel(128, x), 8), Col * 255 / 255, 1.5) << x;
  }
}

TEST_P(RenderOpenGLModes, OutputIsReadBackUprightFromAPowerOfTwoBlock) {
  TBitmap32 Frame(640, 480);
  Frame.Clear(0xFF0000FFu);
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 640; ++x) Frame.SetPixel(x, y, 0xFFFF0000u);  // top half red
  const auto Out = RenderTestDraw(Renderer, Frame, tmmOffMipmap, GL_LINEAR_MIPMAP_LINEAR_FILTER, TFloatRect(0, 0, 1, 1), 640, 480);
  ASSERT_EQ(Out->Width(), 640);
  ASSERT_EQ(Out->Height(), 480);
  EXPECT_EQ(Out->Pixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(Out->Pixel(630, 470), 0xFF0000FFu);
  TBitmap32* Current = Renderer.CurrentBitmap32();
  ASSERT_NE(Current, nullptr);
  EXPECT_EQ(Current->Width(), 640);
}

TEST_P(RenderOpenGLModes, OtherThreadsChangeNothing) {
  const auto Frame = RenderTestSmooth(64, 64);
  const auto Before = RenderTestDraw(Renderer, *Frame, tmmOffMipmap, GL_LINEAR_MIPMAP_LINEAR_FILTER, TFloatRect(0, 0, 1, 1), 64, 64);
  bool Uploaded = true;
  TBitmap32* Read = reinterpret_cast<TBitmap32*>(1);
  std::thread Other([&] {
    TBitmap32 Black(64, 64);
    Black.Clear(0xFF000000u);
    Uploaded = Renderer.SetSrcFrameTexture(Black, tmmOffMipmap);
    Renderer.ResizeGL(TRect(0, 0, 8, 8));
    Renderer.DrawFrame(TFloatRect(0, 0, 0.1f, 0.1f));
    Read = Renderer.CurrentBitmap32();
    Renderer.ReleaseRenderContext(false);
  });
  Other.join();
  EXPECT_FALSE(Uploaded);
  EXPECT_EQ(Read, nullptr);
  EXPECT_EQ(Renderer.ThreadID(), TRenderOpenGL::CurrentThreadId());
  TBitmap32 After;
  Renderer.DrawCurrentBitmap(After);
  EXPECT_LE(RenderTestCompare(After, *Before).Max, 0);

  std::thread Forced([&] { Renderer.ReleaseRenderContext(true); });
  Forced.join();
  EXPECT_EQ(Renderer.ThreadID(), 0u);
  EXPECT_EQ(Renderer.Hdc_(), 0u);
  EXPECT_EQ(Renderer.SrcFrameTex(), 0u);
}

TEST_P(RenderOpenGLModes, FrameAboveTheTextureLimitIsScaledIntoIt) {
  TRenderOpenGL::SetMaxTextureSizeCap(256);
  TBitmap32 Frame(1000, 300);
  Frame.Clear(0xFF00FF00u);
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 500; x < 1000; ++x) Frame.SetPixel(x, y, 0xFFFF00FFu);
  const auto Out = RenderTestDraw(Renderer, Frame, tmmOnMipmap, GL_LINEAR_MIPMAP_LINEAR_FILTER, TFloatRect(0, 0, 1, 1), 100, 30);
  TRenderOpenGL::SetMaxTextureSizeCap(0);
  EXPECT_EQ(Renderer.TexWidth(), 256);
  EXPECT_EQ(Renderer.TexHeight(), 128);
  ASSERT_EQ(Out->Width(), 100);
  EXPECT_EQ(Out->Pixel(5, 15), 0xFF00FF00u);
  EXPECT_EQ(Out->Pixel(95, 15), 0xFFFF00FFu);
}

TEST_P(RenderOpenGLModes, OnePixelWideFrameDrawsItsColour) {
  TBitmap32 Frame(1, 64);
  Frame.Clear(0xFF3080C0u);
  for (uint32_t Filter : {GL_LINEAR_MIPMAP_NEAREST_FILTER, GL_LINEAR_MIPMAP_LINEAR_FILTER}) {
    const auto Out = RenderTestDraw(Renderer, Frame, tmmOnMipmap, Filter, TFloatRect(0, 0, 1, 1), 4, 16);
    ASSERT_EQ(Out->Width(), 4);
    EXPECT_EQ(Out->Pixel(2, 8), 0xFF3080C0u) << Filter;
  }
}

TEST_P(RenderOpenGLModes, GpuInfoEndsEveryLineWithALineBreak) {
  const QString Info = Renderer.GPUInfo();
  const QStringList Lines = Info.split("\r\n");
  ASSERT_GE(Lines.size(), 2);
  EXPECT_TRUE(Info.endsWith("\r\n"));
  EXPECT_TRUE(Lines[0].startsWith("OpenGL version = "));
  EXPECT_TRUE(Info.contains("\r\nExtentions ="));
  EXPECT_TRUE(Info.contains("\r\nScreen Size = "));
  EXPECT_TRUE(Lines[Lines.size() - 2].startsWith("Max Viewport Dims = "));
}

INSTANTIATE_TEST_SUITE_P(RenderOpenGL, RenderOpenGLModes, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& I) { return I.param ? "GL" : "CPU"; });

// One picture through both modes: the CPU picture agrees with the OpenGL one.
TEST(RenderOpenGLAgreement, CpuPictureMatchesTheOpenGLOne) {
  TRenderOpenGL GL;
  GL.CreateRenderContext(nullptr, false);
  if (!GL.UsesOpenGL()) GTEST_SKIP() << "no OpenGL context here";
  TRenderOpenGL Cpu;
  RenderTestCpuContext(Cpu);
  ASSERT_FALSE(Cpu.UsesOpenGL());
  const auto Frame = RenderTestSmooth(1000, 700);
  const TRenderTestRow Rows[] = {
      {tmmOnMipmap, GL_LINEAR_MIPMAP_LINEAR_FILTER, TFloatRect(0, 0, 1, 1), 300, 210},
      {tmmOnMipmap, GL_LINEAR_MIPMAP_NEAREST_FILTER, TFloatRect(0, 0, 1, 1), 240, 168},
      {tmmOffMipmap, GL_LINEAR_MIPMAP_LINEAR_FILTER, TFloatRect(0.1f, 0.2f, 0.5f, 0.6f), 640, 480},
      {tmmGluMipmap, GL_LINEAR_MIPMAP_LINEAR_FILTER, TFloatRect(0, 0, 1, 1), 500, 350},
      {tmmOnMipmap, GL_LINEAR_MIPMAP_LINEAR_FILTER, TFloatRect(0.25f, 0.25f, 0.75f, 0.75f), 1280, 720},
  };
  for (const TRenderTestRow& R : Rows) {
    const auto A = RenderTestDraw(GL, *Frame, R.Mode, R.Filter, R.Rect, R.W, R.H);
    const auto B = RenderTestDraw(Cpu, *Frame, R.Mode, R.Filter, R.Rect, R.W, R.H);
    const TRenderTestDiff D = RenderTestCompare(*A, *B);
    EXPECT_LE(D.Mean, 1.0) << R.Mode << " " << R.W;
    EXPECT_LE(D.Max, 8) << R.Mode << " " << R.W;
  }
}

// The CPU renderer hands a drawn frame over by two roads, the bitmap it copies out and the read-back
// picture: both give the same pixels, for output sizes that fill their block or not, a level
// chain's either filter, zooms in and out and a view that reaches past the picture's edge.
TEST(RenderOpenGLCpu, TheCopiedFrameEqualsTheReadBackOne) {
  TRenderOpenGL R;
  RenderTestCpuContext(R);
  ASSERT_FALSE(R.UsesOpenGL());
  const auto Frame = RenderTestSmooth(600, 400);
  const TRenderTestRow Rows[] = {
      {tmmOnMipmap, GL_LINEAR_MIPMAP_NEAREST_FILTER, TFloatRect(0, 0, 1, 1), 270, 180},
      {tmmOnMipmap, GL_LINEAR_MIPMAP_LINEAR_FILTER, TFloatRect(0.1f, 0.1f, 0.9f, 0.8f), 257, 131},
      {tmmOnMipmap, GL_LINEAR_MIPMAP_NEAREST_FILTER, TFloatRect(0.25f, 0.25f, 0.75f, 0.75f), 640, 360},
      {tmmOffMipmap, GL_LINEAR_MIPMAP_LINEAR_FILTER, TFloatRect(-0.1f, 0.2f, 0.6f, 1.1f), 256, 128},
      {tmmGluMipmap, GL_LINEAR_MIPMAP_LINEAR_FILTER, TFloatRect(0, 0, 1, 1), 33, 17},
  };
  for (const TRenderTestRow& Row : Rows) {
    const auto Copied = RenderTestDraw(R, *Frame, Row.Mode, Row.Filter, Row.Rect, Row.W, Row.H);
    TBitmap32* Read = R.CurrentBitmap32();
    ASSERT_NE(Read, nullptr);
    ASSERT_EQ(Copied->Width(), Row.W);
    ASSERT_EQ(Copied->Height(), Row.H);
    EXPECT_EQ(RenderTestCompare(*Copied, *Read).Max, 0) << Row.W << "x" << Row.H;
    // The view's middle is the picture's, not the white of an empty block.
    EXPECT_NE(Copied->Pixel(Row.W / 2, Row.H / 2), 0xFFFFFFFFu) << Row.W;
  }
  R.ReleaseRenderContext(false);
}

// A texture told the rectangles it will be drawn for gives, for each of them, the picture a texture
// that serves any rectangle gives: zooming in (the full-size level read only at the end), out (never
// read), panning across and with every kind of level choice. A noisy picture makes any texel read
// from the wrong place show.
TEST(RenderOpenGLCpu, ATextureToldItsReachDrawsAsTheWholeOne) {
  TBitmap32 Frame;
  FillRandom(Frame, 1000, 700, 88);
  struct {
    TMipmapMode Mode;
    uint32_t Filter;
    TFloatRect From, To;
    int32_t W, H;
  } const Rows[] = {
      {tmmOnMipmap, GL_LINEAR_MIPMAP_NEAREST_FILTER, TFloatRect(0, 0, 1, 1), TFloatRect(0.25f, 0.25f, 0.75f, 0.75f), 360, 252},
      {tmmOnMipmap, GL_LINEAR_MIPMAP_LINEAR_FILTER, TFloatRect(0, 0, 1, 1), TFloatRect(0.25f, 0.25f, 0.75f, 0.75f), 360, 252},
      {tmmOnMipmap, GL_LINEAR_MIPMAP_LINEAR_FILTER, TFloatRect(0.3f, 0.4f, 0.6f, 0.7f), TFloatRect(0, 0, 1, 1), 257, 131},
      {tmmOnMipmap, GL_LINEAR_MIPMAP_NEAREST_FILTER, TFloatRect(0, 0.1f, 0.4f, 0.5f), TFloatRect(0.6f, 0.5f, 1, 0.9f), 400, 400},
      {tmmOnMipmap, GL_LINEAR_MIPMAP_NEAREST_FILTER, TFloatRect(0, 0, 1, 1), TFloatRect(0.1f, 0, 0.9f, 1), 180, 126},
      {tmmOffMipmap, GL_LINEAR_MIPMAP_LINEAR_FILTER, TFloatRect(0.1f, 0.1f, 0.3f, 0.3f), TFloatRect(0.6f, 0.2f, 0.9f, 0.5f), 200, 200},
  };
  TRenderOpenGL Whole, Reached;
  RenderTestCpuContext(Whole);
  RenderTestCpuContext(Reached);
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.W);
    Whole.MinFilter = Reached.MinFilter = Row.Filter;
    ASSERT_TRUE(Whole.SetSrcFrameTexture(Frame, Row.Mode));
    const TTextureReach Reach{Row.From, Row.To, Row.W, Row.H};
    ASSERT_TRUE(Reached.SetSrcFrameTexture(Frame, Row.Mode, &Reach));
    for (const float T : {0.f, 0.05f, 0.2f, 0.37f, 0.5f, 0.71f, 0.9f, 0.96f, 0.99f, 1.f}) {
      SCOPED_TRACE(T);
      const TFloatRect& A = Row.From;
      const TFloatRect& B = Row.To;
      const TFloatRect Rect(A.Left + (B.Left - A.Left) * T, A.Top + (B.Top - A.Top) * T,
                            A.Right + (B.Right - A.Right) * T, A.Bottom + (B.Bottom - A.Bottom) * T);
      TBitmap32 Expected, Got;
      for (auto [R, Out] : {std::pair{&Whole, &Expected}, std::pair{&Reached, &Got}}) {
        R->mWidth = Row.W;
        R->mHeight = Row.H;
        R->ResizeGL(TRect(0, 0, Row.W, Row.H));
        R->DrawFrame(Rect);
        R->DrawCurrentBitmap(*Out);
      }
      ASSERT_EQ(RenderTestCompare(Got, Expected).Max, 0);
    }
  }
  // A rectangle beyond the reach still draws the picture (its nearest texels), never white.
  Reached.ResizeGL(TRect(0, 0, 64, 64));
  Reached.mWidth = Reached.mHeight = 64;
  Reached.DrawFrame(TFloatRect(0, 0, 0.05f, 0.05f));
  TBitmap32 Beyond;
  Reached.DrawCurrentBitmap(Beyond);
  EXPECT_NE(Beyond.Pixel(32, 32), 0xFFFFFFFFu);
  Whole.ReleaseRenderContext(false);
  Reached.ReleaseRenderContext(false);
}

// A view that shrinks within the same block leaves white, not the previous picture, in the rows it
// no longer covers, by both roads the frame is handed over.
TEST(RenderOpenGLCpu, RowsAViewNoLongerCoversAreWhite) {
  TRenderOpenGL R;
  RenderTestCpuContext(R);
  ASSERT_FALSE(R.UsesOpenGL());
  const auto Frame = RenderTestSmooth(300, 200);
  ASSERT_TRUE(R.SetSrcFrameTexture(*Frame, tmmOnMipmap));
  R.mWidth = 200;
  R.mHeight = 120;
  // Left 200 makes an empty view of the same block: nothing is drawn.
  const struct {
    int32_t Left, Bottom;
  } Views[] = {{0, 120}, {0, 70}, {0, 120}, {200, 120}, {0, 66}, {0, 90}};
  for (const auto& [Left, Bottom] : Views) {
    R.ResizeGL(TRect(Left, 0, 200, Bottom));
    R.DrawFrame(TFloatRect(0, 0, 1, 1));
    TBitmap32 Copied;
    R.DrawCurrentBitmap(Copied);
    TBitmap32* Read = R.CurrentBitmap32();
    ASSERT_NE(Read, nullptr);
    ASSERT_EQ(Copied.Height(), 120);
    EXPECT_EQ(RenderTestCompare(Copied, *Read).Max, 0) << Left << " " << Bottom;
    // The block is bottom-up: the view's rows are the picture's last ones.
    for (int32_t y = 0; y < 120; ++y) {
      const bool Covered = Left == 0 && 119 - y < Bottom;
      EXPECT_EQ(Copied.Pixel(100, y) == 0xFFFFFFFFu, !Covered) << Left << " " << Bottom << " row " << y;
    }
  }
  R.ReleaseRenderContext(false);
}

TEST(RenderOpenGLFailure, FailureAfterTheConfigFallsToTheCpu) {
  TRenderOpenGL::SetFailAfterConfig(true);
  TRenderOpenGL R;
  R.CreateRenderContext(nullptr, false);
  TRenderOpenGL::SetFailAfterConfig(false);
  EXPECT_FALSE(R.UsesOpenGL());
  EXPECT_EQ(R.ThreadID(), TRenderOpenGL::CurrentThreadId());
  const auto Frame = RenderTestSmooth(320, 240);
  const auto Out = RenderTestDraw(R, *Frame, tmmOffMipmap, GL_LINEAR_MIPMAP_LINEAR_FILTER, TFloatRect(0, 0, 1, 1), 320, 240);
  EXPECT_LE(RenderTestCompare(*Out, *Frame).Max, 1);
}

TEST(RenderOpenGLFailure, NothingDrawsWithoutAContext) {
  TRenderOpenGL R;
  TBitmap32 Frame(8, 8);
  EXPECT_FALSE(R.SetSrcFrameTexture(Frame, tmmOnMipmap));
  EXPECT_EQ(R.CurrentBitmap32(), nullptr);
  EXPECT_EQ(R.ThreadID(), 0u);
}

TEST(RenderOpenGLLevels, TopPlacedChainAveragesOnlyTheFrameArea) {
  // A 4 × 4 one-byte level whose used area is 3 × 2 at the top rows (rows 3 and 2 bottom-up).
  std::vector<uint8_t> Data(16, 0);
  const uint8_t Top[3] = {10, 20, 30}, Next[3] = {40, 50, 61};
  for (int x = 0; x < 3; ++x) {
    Data[3 * 4 + x] = Top[x];
    Data[2 * 4 + x] = Next[x];
  }
  EXPECT_EQ(ImageOutBuildLevels(Data, 4, 4, 1, 3, 2, true), 3);
  ASSERT_EQ(Data.size(), 16u + 4u + 1u);
  // Level 1 (2 × 2): used 1 × 1 at its top row (row 1): (10 + 20 + 40 + 50) >> 2 = 30.
  EXPECT_EQ(Data[16 + 2], 30);
  EXPECT_EQ(Data[16 + 3], 0);
  EXPECT_EQ(Data[16 + 0], 0);
  // Level 2 (1 × 1): the average of level 1's top block, padding included: (30 + 0 + 0 + 0) >> 2.
  EXPECT_EQ(Data[20], 7);
}

TEST(RenderOpenGLLevels, BothImageOutLevelRoutinesGiveTheSameChain) {
  TImageOut A, B;
  A.mWidth = B.mWidth = 8;
  A.mHeight = B.mHeight = 4;
  A.mColorNum = B.mColorNum = 3;
  A.mBytes.resize(8 * 4 * 3);
  for (size_t i = 0; i < A.mBytes.size(); ++i) A.mBytes[i] = static_cast<uint8_t>(i * 37 % 251);
  B.mBytes = A.mBytes;
  const int64_t Sum = A.fastCalcLods(7, 3);
  EXPECT_EQ(B.fastVideoCalcLods(7, 3), 0);
  EXPECT_EQ(A.mBytes, B.mBytes);
  // Level 1 pixel 0, first byte: bytes 0, 3 of row 0 and 24, 27 of row 1.
  const int Expected = (A.mBytes[0] + A.mBytes[3] + A.mBytes[24] + A.mBytes[27]) >> 2;
  EXPECT_EQ(A.mBytes[96], Expected);
  EXPECT_GT(Sum, 0);
  B.bmpWidth = 2;
  B.bmpHeight = 2;
  const TBitmap32& Bmp = B.Bitmap32();
  ASSERT_EQ(Bmp.Width(), 2);
  // Bitmap row 0 is data row 1 (bmpHeight - 1), widened with alpha 255.
  EXPECT_EQ(Bmp.Pixel(0, 0), 0xFF000000u | uint32_t(B.mBytes[26]) << 16 | uint32_t(B.mBytes[25]) << 8 | B.mBytes[24]);
}

}  // namespace

namespace {

TEST(RenderOpenGLAntialiasing, MultisampledOutputIsResolvedBeforeReadBack) {
  TRenderOpenGL R;
  R.CreateRenderContext(nullptr, true);
  const auto Frame = RenderTestSmooth(320, 240);
  const auto Out =
      RenderTestDraw(R, *Frame, tmmOffMipmap, GL_LINEAR_MIPMAP_LINEAR_FILTER, TFloatRect(0, 0, 1, 1), 320, 240);
  EXPECT_LE(RenderTestCompare(*Out, *Frame).Max, 1);
  R.ReleaseRenderContext(false);
}

}  // namespace
