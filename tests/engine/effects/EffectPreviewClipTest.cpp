// The effect preview clip's routines over plain inputs: the frame geometry, the encoder's filter text
// (crop, flips and turns, a half turn included), the progress percentage, the output name, and the
// composition of a decoded frame in the project frame.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "engine/effects/EffectPreviewClip.h"
#include "platform/raster/Bitmap32.h"

namespace {

TPreviewClipInput ClipOf(bool Video, TPoint Size, TPoint Orig = TPoint(0, 0), TPoint OrigDAR = TPoint(0, 0)) {
  TPreviewClipInput In;
  In.VideoFile = Video;
  In.VideoSize = Size;
  In.OrigSize = Orig;
  In.OrigDARInfo = OrigDAR;
  return In;
}

}  // namespace

TEST(EffectPreviewClip, Geometry) {
  const struct {
    const char* Name;
    TPreviewClipInput In;
    TPoint Size, Frame;
  } cases[] = {
      {"full HD is limited to 1280 x 720", ClipOf(true, {1920, 1080}), {1920, 1080}, {1280, 720}},
      {"a portrait video keeps 720 lines", ClipOf(true, {1080, 1920}), {1080, 1920}, {405, 720}},
      {"the source's own aspect, not enlarged",
       ClipOf(true, {720, 576}, {0, 0}, {16, 9}),
       {720, 405},
       {720, 405}},
      {"an aspect of a term 1 is none", ClipOf(true, {720, 576}, {0, 0}, {1, 1}), {720, 576}, {720, 576}},
      {"no size: no frame", ClipOf(true, {0, 0}), {0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    const TPreviewClipGeometry G = PreviewClipGeometry(c.In);
    EXPECT_EQ(G.Size.X, c.Size.X) << c.Name;
    EXPECT_EQ(G.Size.Y, c.Size.Y) << c.Name;
    EXPECT_EQ(G.Frame.X, c.Frame.X) << c.Name;
    EXPECT_EQ(G.Frame.Y, c.Frame.Y) << c.Name;
  }
  // Placed modes: the project frame at the preview's scale and the overlay's size.
  TPreviewClipInput Own = ClipOf(true, {1920, 1080}, {1920, 1080});
  Own.Tp = 2;
  Own.Width = 960, Own.Height = 540;
  Own.Ratio = TPoint(16, 9);
  TPreviewClipGeometry G = PreviewClipGeometry(Own);
  EXPECT_EQ(G.PLXSize.X, 1280);  // 960 x 540 lifted to 720 lines
  EXPECT_EQ(G.PLXSize.Y, 720);
  EXPECT_EQ(G.Overlay.X, 960);
  EXPECT_EQ(G.Overlay.Y, 540);
  TPreviewClipInput Fill = ClipOf(true, {1440, 1080}, {1440, 1080});
  Fill.Tp = 0;
  Fill.Ratio = TPoint(16, 9);
  G = PreviewClipGeometry(Fill);
  EXPECT_EQ(G.Frame.X, 960);
  EXPECT_EQ(G.Frame.Y, 720);
  EXPECT_EQ(G.Overlay.X, 960);  // the 16:9 frame fitted into 960 x 720 is 960 x 540, covered by 4:3
  EXPECT_EQ(G.Overlay.Y, 720);
}

TEST(EffectPreviewClip, FilterText) {
  TCropInfo None;
  TCropInfo Crop;
  Crop.FApply = true;
  Crop.X = 10, Crop.Y = 20, Crop.W = 640, Crop.H = 360;
  const struct {
    TCropInfo Crop;
    bool H, V;
    int32_t Angle;
    const char* Text;
  } cases[] = {
      {None, false, false, 0, " -vf \" scale=1280:720\""},
      {Crop, false, false, 0, " -vf \"crop=640:360:10:20,  scale=1280:720, setdar=dar=1280/720\""},
      {None, true, true, 0, " -vf \"hflip, vflip,  scale=1280:720\""},
      {Crop, true, false, 90, " -vf \"crop=640:360:10:20, hflip, rotate=PI/2:ow=ih:oh=iw, scale=1280:720, setdar=dar=1280/720\""},
      {None, false, false, -90, " -vf \"rotate=-PI/2:ow=ih:oh=iw, scale=1280:720\""},
      {None, false, false, 270, " -vf \"rotate=-PI/2:ow=ih:oh=iw, scale=1280:720\""},
      {None, false, true, 180, " -vf \"vflip, rotate=PI, scale=1280:720\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PreviewClipFilterOption(c.Crop, c.H, c.V, c.Angle, TPoint(1280, 720)), QString::fromUtf8(c.Text))
        << c.Angle;
}

TEST(EffectPreviewClip, ProgressAndName) {
  const struct {
    int64_t Current, Total;
    bool Video;
    int64_t Duration;
    int32_t Percent;
  } cases[] = {
      {7500000, 0, true, 4000, 50},            // no total: of 15 s
      {2000000, 15000000, true, 4000, 50},     // a clip of 4 s in a longer source
      {4000000, 15000000, true, 4000, 100},    // full once the clip's length is encoded
      {6000000, 15000000, true, 4000, 100},    // and stays there
      {3000000, 6000000, true, 60000, 50},     // the total is shorter than the clip
      {3000000, 12000000, false, 4000, 25},    // not a video file: of the total
      {-5, 12000000, false, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PreviewClipProgress(c.Current, c.Total, c.Video, c.Duration), c.Percent) << c.Current << " of " << c.Total;
  const QString A = PreviewClipFileName(QStringLiteral("/tmp/x/")), B = PreviewClipFileName(QStringLiteral("/tmp/x/"));
  EXPECT_NE(A, B);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^/tmp/x/[0-9a-f_]{36}\\.mkv$")).match(A).hasMatch()) << A.toStdString();
}

TEST(EffectPreviewClip, ComposedFrame) {
  // A 4:3 picture fitted or filled into a 1280 x 720 frame; its own rectangle at its place.
  const struct {
    int32_t Tp;
    TPoint Inside, Outside;  // a pixel showing the picture, one that stays black
  } cases[] = {{1, {640, 360}, {20, 360}}, {0, {20, 360}, {-1, -1}}, {2, {330, 190}, {20, 20}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Tp);
    TPreviewClipInput In = ClipOf(false, {1280, 720}, {960, 720});
    In.Tp = c.Tp;
    In.X = 320, In.Y = 180, In.Width = 640, In.Height = 360;
    In.Ratio = TPoint(16, 9);
    const TPreviewClipGeometry G = PreviewClipGeometry(In);
    ASSERT_EQ(G.Frame.X, 1280);
    // The frame as the filter graph hands it: the picture in its middle (fit), or all of it.
    TBitmap32 T(c.Tp == 1 ? 960 : 1280, 720);
    if (c.Tp == 2) T.SetSize(640, 360);
    T.Clear(0xFFFF0000);
    TBitmap32 B;
    PreviewClipComposeFrame(T, In, G, nullptr, nullptr, B);
    ASSERT_EQ(B.Width(), 1280);
    ASSERT_EQ(B.Height(), 720);
    EXPECT_EQ(B.Pixel(c.Inside.X, c.Inside.Y), 0xFFFF0000u);
    if (c.Outside.X >= 0) {
      EXPECT_EQ(B.Pixel(c.Outside.X, c.Outside.Y), 0xFF000000u);
    }
  }
  // Layers are blended over the frame.
  TPreviewClipInput In = ClipOf(false, {64, 36}, {64, 36});
  const TPreviewClipGeometry G = PreviewClipGeometry(In);
  TBitmap32 T(64, 36), Layers(64, 36), B;
  T.Clear(0xFF0000FF);
  Layers.Clear(0);
  Layers.SetPixel(5, 5, 0xFFFFFFFF);
  PreviewClipComposeFrame(T, In, G, nullptr, &Layers, B);
  EXPECT_EQ(B.Pixel(5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(B.Pixel(6, 6), 0xFF0000FFu);
}

// A photo's still picture: a crop keeps its proportions and shows only its piece (a record beyond
// the picture is cut to it); fitted, the background colour shows around the picture, or nothing
// (transparent) without one; filled, the picture covers the frame; the chain's lasting part paints
// once.
TEST(EffectPreviewClip, PhotoStill) {
  // 400 x 300: the left half red, the right half blue.
  const auto Photo = [](TBitmap32& T) {
    T.SetSize(400, 300);
    T.Clear(0xFFFF0000);
    T.FillRect(200, 0, 400, 300, 0xFF0000FF);
  };
  struct TCase {
    const char* Name;
    int32_t Tp;
    TCropInfo Crop;
    bool UseBackground;
    TPoint Probe;          // a pixel of the still
    TColor32 Expected;
    TPoint Size;           // the still's size
  };
  TCropInfo RightHalf;
  RightHalf.FApply = true;
  RightHalf.X = 200, RightHalf.Y = 0, RightHalf.W = 200, RightHalf.H = 300;
  TCropInfo Beyond = RightHalf;
  Beyond.W = 900;
  const TCase Cases[] = {
      // The right half fitted into 400 x 300: blue in the middle, the green background at the side.
      {"crop fit", 1, RightHalf, true, {200, 150}, 0xFF0000FF, {400, 300}},
      {"crop fit background", 1, RightHalf, true, {10, 150}, 0xFF00FF00, {400, 300}},
      {"crop fit no background", 1, RightHalf, false, {10, 150}, 0x00000000, {400, 300}},
      {"crop beyond the picture", 1, Beyond, false, {200, 150}, 0xFF0000FF, {400, 300}},
      // Filled: the right half covers the whole frame.
      {"crop fill", 0, RightHalf, false, {10, 150}, 0xFF0000FF, {400, 300}},
      {"whole fit", 1, TCropInfo{}, false, {10, 150}, 0xFFFF0000, {400, 300}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TBitmap32 T, Out;
    Photo(T);
    TPreviewClipInput In;
    In.Tp = C.Tp;
    In.Crop = C.Crop;
    In.Ratio = TPoint(4, 3);
    const TPreviewPhotoStill S = PreviewClipPhotoStill(T, In, TPoint(400, 300), C.UseBackground, 0xFF00FF00, nullptr,
                                                       nullptr, Out);
    EXPECT_EQ(S.Size, C.Size);
    ASSERT_EQ(Out.Width(), C.Size.X);
    EXPECT_EQ(Out.Pixel(C.Probe.X, C.Probe.Y), C.Expected);
  }
  // The lasting part of the chain paints the picture once, before it is placed.
  int32_t Calls = 0;
  TBitmap32 T, Out;
  Photo(T);
  TPreviewClipInput In;
  const auto Invert = [](TBitmap32& B, void* Data) {
    ++*static_cast<int32_t*>(Data);
    B.Clear(0xFFFFFFFF);
  };
  PreviewClipPhotoStill(T, In, TPoint(400, 300), false, 0, Invert, &Calls, Out);
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(Out.Pixel(200, 150), 0xFFFFFFFFu);
  // Nothing loaded: no still.
  TBitmap32 Empty;
  EXPECT_EQ(PreviewClipPhotoStill(Empty, In, TPoint(400, 300), false, 0, nullptr, nullptr, Out).Size, TPoint(0, 0));
  EXPECT_TRUE(Out.Empty());
}
