// The single-clip player's image preview path: turned pictures painted into a control over the
// video panel, turned once by the effect chain as the render turns them, corrected to the display
// aspect, and the count of paints while paused.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/effects/EffectsManager.h"
#include "platform/media/RenderTarget.h"
#include "platform/widgets/ImageWidgets.h"
#include "support/SingleClipSupport.h"
#include "support/Watchdog.h"

namespace {

// 64 x 48, black with a red 16 x 12 block in its top-left corner.
QString MarkedCorner() {
  return MakeMediaFile(QStringLiteral("corner.mp4"),
                       {"-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=1,drawbox=x=0:y=0:w=16:h=12:color=red:t=fill",
                        "-c:v", "libx264", "-pix_fmt", "yuv444p", "-qp", "0"});
}

// A target that is no widget: the path has no control to paint into.
class TRecordingTargetForPath : public TRenderTarget {
public:
  ~TRecordingTargetForPath() override { DetachReferences(); }
  void ShowFrame(const QImage&, double, TColor) override {}
  QSize TargetSize() const override { return QSize(160, 120); }
  void RequestResize(int32_t, int32_t) override {}
};

enum TCorner { cTopLeft, cTopRight, cBottomRight, cBottomLeft, cNone };

// The corner of Image whose quarter holds the red block.
TCorner RedCorner(const QImage& Image) {
  const QImage I = Image.convertToFormat(QImage::Format_RGB32);
  const int w = I.width(), h = I.height();
  const auto red = [&](int x, int y) { return qRed(I.pixel(x, y)) > 150 && qGreen(I.pixel(x, y)) < 100; };
  if (red(w / 10, h / 10)) return cTopLeft;
  if (red(w - 1 - w / 10, h / 10)) return cTopRight;
  if (red(w - 1 - w / 10, h - 1 - h / 10)) return cBottomRight;
  if (red(w / 10, h - 1 - h / 10)) return cBottomLeft;
  return cNone;
}

// Where the top-left corner goes: flips first, then the turn (the chain's order).
TCorner TurnedCorner(int32_t Angle, bool H, bool V) {
  int c = cTopLeft;
  if (H) c = c == cTopLeft ? cTopRight : c;
  if (V) c = c == cTopLeft ? cBottomLeft : (c == cTopRight ? cBottomRight : c);
  const int quarters = ((Angle % 360) + 360) % 360 / 90;
  return TCorner((c + quarters) % 4);
}

}  // namespace

TEST(SingleClipImagePath, AspectRules) {
  struct TRow {
    double AR;
    int32_t W, H, Precision;
    bool Agree;
  };
  const TRow Rows[] = {{1.7777, 1920, 1080, 4, true},    {1.3333, 1920, 1080, 4, false}, {1.2, 1920, 1080, 0, true},
                       {2.5, 1920, 1080, 0, false},      {1.5, 1920, 0, 4, true},       {std::nan(""), 4, 3, 4, true},
                       {INFINITY, 4, 3, 4, true},        {4.0 / 3, 640, 480, 4, true}};
  for (const TRow& R : Rows)
    EXPECT_EQ(EquallyAspectRatio(R.AR, R.W, R.H, R.Precision), R.Agree) << R.AR << " " << R.W << "x" << R.H;
  struct TSizeRow {
    TPoint Size;
    double R;
    int32_t Angle;
    TPoint Expected;
  };
  const TSizeRow Sizes[] = {{{720, 576}, 16.0 / 9, 0, {720, 405}},  {{576, 720}, 16.0 / 9, 90, {405, 720}},
                            {{720, 576}, 16.0 / 9, 180, {720, 405}}, {{576, 720}, 16.0 / 9, -90, {405, 720}},
                            {{720, 576}, 0, 0, {720, 576}},          {{720, 576}, 1e-9, 0, {720, 576}},
                            {{720, 576}, 1e9, 0, {720, 576}},        {{0, 0}, 1.5, 0, {0, 0}}};
  for (const TSizeRow& S : Sizes)
    EXPECT_EQ(MyFFPlayerAspectSize(S.Size, S.R, S.Angle), S.Expected) << S.R << " " << S.Angle;
}

TEST(SingleClipImagePath, ThePictureIsTurnedOnceAsTheRenderTurnsIt) {
  TWatchdog Dog(180);
  const QString File = MarkedCorner();
  ASSERT_FALSE(File.isEmpty());
  TRenderTargetWidget Panel;
  Panel.resize(200, 200);
  Panel.show();
  for (const int32_t Angle : {0, 90, 180, -90, 270}) {
    for (const auto& [H, V] : {std::pair{false, false}, std::pair{true, false}, std::pair{false, true},
                               std::pair{true, true}}) {
      SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(Angle).arg(H).arg(V).toStdString());
      TMyFFPlayer P;
      P.SetVideoPanel(&Panel);
      P.NoRotateApplyFilter = true;
      P.SetPreviewTimerOn(true);
      P.SetAngleRotate(Angle);
      P.SetHFlip(H);
      P.SetVFlip(V);
      ASSERT_TRUE(P.OpenFile(File, false));
      EXPECT_TRUE(P.PreviewTimerActive());
      EXPECT_EQ(P.PreviewTimerTag(), 20);
      P.PreviewTimerTimer();
      ASSERT_NE(P.ImagePreview(), nullptr);
      const QImage Shown = P.ImagePreview()->Bitmap().ToImage();
      const bool Quarter = Angle == 90 || Angle == -90 || Angle == 270;
      EXPECT_EQ(Shown.size(), Quarter ? QSize(48, 64) : QSize(64, 48));
      EXPECT_EQ(RedCorner(Shown), TurnedCorner(Angle, H, V));
      // The render's routine on the same frame gives the same picture.
      TVideoEffectsManager Render;
      Render.SetAngleRotate(Angle);
      Render.FlipHEffect()->Enabled = H;
      Render.FlipVEffect()->Enabled = V;
      TBitmap32 Frame;
      Frame.FromImage(P.InnerPlayer()->CurrentFrame());
      Render.OnOutputPaint(Frame, true);
      EXPECT_EQ(Frame.ToImage(), Shown);
      // The panel shows it, fitted and centred.
      if (!H && !V) {
        const QImage Grab = Panel.grab().toImage();
        const QRectF Rect = P.ImagePreview()->BitmapRect();
        EXPECT_EQ(RedCorner(Grab.copy(Rect.toAlignedRect().adjusted(1, 1, -1, -1))), TurnedCorner(Angle, H, V));
        EXPECT_NEAR(Rect.center().x(), 99.5, 1);
        EXPECT_NEAR(Rect.center().y(), 99.5, 1);
      }
      // A turn switch clears the picture and stops the path until the owner reopens.
      P.SetAngleRotate(Angle == 90 ? 180 : 90);
      EXPECT_TRUE(P.ImagePreview()->Bitmap().Empty());
      EXPECT_FALSE(P.PreviewTimerActive());
      EXPECT_EQ(P.PreviewTimerTag(), 0);
    }
  }
}

TEST(SingleClipImagePath, PausedTicksPaintTwentyFramesAfterASeek) {
  TWatchdog Dog(120);
  TRenderTargetWidget Panel;
  Panel.resize(160, 120);
  TMyFFPlayer P;
  P.SetVideoPanel(&Panel);
  P.NoRotateApplyFilter = true;
  P.SetAngleRotate(90);
  ASSERT_TRUE(P.OpenFile(MediaFixture(QStringLiteral("gray.mp4")), false));
  ASSERT_TRUE(P.Paused());
  P.Seek(400000, true);
  ASSERT_NE(P.ImagePreview(), nullptr);
  int Painted = 0;
  for (int i = 0; i < 30; ++i) {
    const uint64_t Before = P.ImagePreview()->Bitmap().ContentGeneration();
    P.PreviewTimerTimer();
    if (P.ImagePreview()->Bitmap().ContentGeneration() != Before) ++Painted;
  }
  EXPECT_EQ(Painted, 20);
  EXPECT_EQ(P.PreviewTimerTag(), 0);
  EXPECT_EQ(P.ImagePreview()->Bitmap().Width(), 240);  // turned
  // Nowhere to paint (no control on a target that is no widget): the count does not fall.
  TRecordingTargetForPath Target;
  TMyFFPlayer Q;
  Q.SetVideoPanel(&Target);
  Q.NoRotateApplyFilter = true;
  Q.SetAngleRotate(-90);
  ASSERT_TRUE(Q.OpenFile(MediaFixture(QStringLiteral("gray.mp4")), false));
  for (int i = 0; i < 5; ++i) Q.PreviewTimerTimer();
  EXPECT_EQ(Q.PreviewTimerTag(), 20);
  EXPECT_EQ(Q.ImagePreview(), nullptr);
}

TEST(SingleClipImagePath, PicturesAreCorrectedToTheirDisplayAspect) {
  TWatchdog Dog(120);
  TRenderTargetWidget Panel;
  Panel.resize(320, 240);
  const QColor Back = GivePanelItsOwnColour(Panel);  // the bars around the picture take it
  Panel.show();
  TMyFFPlayer P;
  P.SetVideoPanel(&Panel);
  P.NoRotateApplyFilter = true;
  P.SetPreviewTimerOn(true);
  ASSERT_TRUE(P.OpenFile(MediaFixture(QStringLiteral("sar64x45.mp4")), false));  // 720 x 576, 16:9
  P.PreviewTimerTimer();
  ASSERT_NE(P.ImagePreview(), nullptr);
  EXPECT_EQ(P.ImagePreview()->Bitmap().Width(), 720);
  EXPECT_EQ(P.ImagePreview()->Bitmap().Height(), 405);
  const QImage Grab = Panel.grab().toImage();
  EXPECT_EQ(Grab.pixelColor(160, 5).rgb(), Back.rgb());  // 320 x 180 centred: bars of 30 above and below
  EXPECT_EQ(Grab.pixelColor(160, 234).rgb(), Back.rgb());
  // A file opened without the path leaves the control hidden.
  P.SetPreviewTimerOn(false);
  ASSERT_TRUE(P.OpenFile(MediaFixture(QStringLiteral("sar64x45.mp4")), false));
  EXPECT_FALSE(P.PreviewTimerActive());
  EXPECT_FALSE(P.ImagePreview()->isVisible());
}
