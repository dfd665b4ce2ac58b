// The clip kinds on media made by the ffmpeg tool at test time: probing, pictures and previews.
#include <gtest/gtest.h>

#include <QImage>

#include "engine/project/SplicerClass.h"
#include "platform/raster/Bitmap32.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace {

const QStringList KindsTestX264{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};

// A picture file of W x H (PNG, not a JPEG).
QString KindsTestPicture(int32_t W, int32_t H) {
  const QString File = MakeTestDir(QStringLiteral("pic")) + QStringLiteral("p%1x%2.png").arg(W).arg(H);
  QImage I(W, H, QImage::Format_RGB32);
  I.fill(Qt::darkCyan);
  EXPECT_TRUE(I.save(File));
  return File;
}

}  // namespace

TEST(SplicerKinds, ProbingAVideoFile) {
  const QString File = MediaFixture(QStringLiteral("gray.mp4"));
  ASSERT_FALSE(File.isEmpty());
  TVideoItemFile V;
  ASSERT_TRUE(V.LoadFromFileVideo(File));
  EXPECT_EQ(V.VideoFile, File);
  EXPECT_FALSE(V.isDVD);
  EXPECT_EQ(V.VideoSize.X, 320);
  EXPECT_EQ(V.VideoSize.Y, 240);
  EXPECT_EQ(V.OrigSize.X, 320);
  EXPECT_EQ(V.AudioStreamCount(), 1);
  EXPECT_EQ(V.VideoStreamCount(), 1);
  EXPECT_EQ(V.FrameRate.num, 25);
  EXPECT_EQ(V.FrameRate.den, 1);
  EXPECT_DOUBLE_EQ(V.FrameDuration(), 40);
  EXPECT_NEAR(V.Duration, 2000, 50);
  EXPECT_EQ(V.Duration, V.FileDuration() / 1000);
  EXPECT_EQ(V.CutBegin, 0);
  EXPECT_EQ(V.CutEnd, V.Duration);
  EXPECT_EQ(V.CutDuration(), V.Duration);
  EXPECT_EQ(V.DARInfo.X, 4);
  EXPECT_EQ(V.DARInfo.Y, 3);
  // The same name again: False, and nothing changes.
  V.CutEnd = 100;
  EXPECT_FALSE(V.LoadFromFileVideo(File));
  EXPECT_EQ(V.CutEnd, 100);
  // A file no decoder opens.
  TVideoItemFile Bad;
  EXPECT_FALSE(Bad.LoadFromFileVideo(QStringLiteral("/nonexistent/none.mp4")));
  EXPECT_EQ(Bad.VideoFile, QString());
  EXPECT_EQ(Bad.Duration, 7000);
  // DVD titles need a DVD source.
  EXPECT_FALSE(Bad.LoadFromDVDFileVideo(QStringLiteral("opendvd:/nonexistent/VIDEO_TS")));
}

// A DVD title's display ratio comes from the old back-end's information text, never from its
// 720 x 576 (or 720 x 480) picture.
TEST(SplicerKinds, ADVDTitlesAspectIsItsDisplayRatio) {
  struct TCase {
    const char* Fixture;
    TPoint DAR;
  };
  for (const TCase& C : {TCase{"pal", {16, 9}}, TCase{"ntsc", {4, 3}}}) {
    SCOPED_TRACE(C.Fixture);
    const QString Folder = DVDFixture(QString::fromLatin1(C.Fixture));
    ASSERT_FALSE(Folder.isEmpty());
    TVideoItemFile V;
    ASSERT_TRUE(V.LoadFromDVDFileVideo(DVDTitleNameIn(Folder, 1, 1, 1, 0x80)));
    EXPECT_TRUE(V.isDVD);
    EXPECT_EQ(V.DARInfo, C.DAR);
    EXPECT_EQ(V.PARInfo, TPoint(1, 1));
  }
}

TEST(SplicerKinds, ProbingAspects) {
  // 1920 x 1080 without an aspect in its stream.
  const QString Plain = MakeMediaFile(
      QStringLiteral("noaspect1080.mp4"),
      QStringList{"-f", "lavfi", "-i", "color=c=gray:s=1920x1080:r=25:d=0.2", "-vf", "setsar=0"} + KindsTestX264);
  ASSERT_FALSE(Plain.isEmpty());
  TVideoItemFile A;
  ASSERT_TRUE(A.LoadFromFileVideo(Plain));
  EXPECT_EQ(A.DARInfo.X, 16);
  EXPECT_EQ(A.DARInfo.Y, 9);
  EXPECT_EQ(A.PARInfo.X, 120);
  EXPECT_EQ(A.PARInfo.Y, 120);
  EXPECT_EQ(A.OrigDARInfo.X, 16);
  // The user's aspect on a 720 x 576 file.
  const QString Pal = MediaFixture(QStringLiteral("sar64x45.mp4"));
  ASSERT_FALSE(Pal.isEmpty());
  TVideoItemFile U;
  U.DARUserInfo = TPoint(4, 3);
  ASSERT_TRUE(U.LoadFromFileVideo(Pal));
  EXPECT_EQ(U.VideoSize.X, 720);
  EXPECT_EQ(U.VideoSize.Y, 540);
  EXPECT_EQ(U.PARInfo.X, 100);
  EXPECT_EQ(U.DARInfo.X, 4);
  EXPECT_EQ(U.DARInfo.Y, 3);
  EXPECT_EQ(U.OrigDARInfo.X, 16);
  EXPECT_EQ(U.OrigDARInfo.Y, 9);
}

TEST(SplicerKinds, ProbingWithoutVideoRateOrVideoLength) {
  // Sound only: its length still gives Duration and CutEnd, and a missing rate no frame length.
  const QString Audio = MediaFixture(QStringLiteral("audio.m4a"));
  ASSERT_FALSE(Audio.isEmpty());
  TVideoItemFile V;
  ASSERT_TRUE(V.LoadFromFileVideo(Audio));
  EXPECT_GT(V.Duration, 1500);
  EXPECT_EQ(V.CutEnd, V.Duration);
  EXPECT_LE(V.FrameRate.num, 0);
  EXPECT_EQ(V.FrameDuration(), 0);
  EXPECT_TRUE(std::isfinite(V.FrameDuration()));
}

TEST(SplicerKinds, FootageByExtensionInAnyCase) {
  TVideoItemFile V;
  for (const char* Name : {"a.tsrclip", "/x/b.TsrClip", "c.TSRCLIP"}) {
    V.VideoFile = QLatin1String(Name);
    EXPECT_TRUE(V.isFootage()) << Name;
  }
  for (const char* Name : {"a.mp4", "tsrclip", "a.tsrclip.mp4", ""}) {
    V.VideoFile = QLatin1String(Name);
    EXPECT_FALSE(V.isFootage()) << Name;
  }
}

TEST(SplicerKinds, ComposedVideoPreviews) {
  const QString File = MediaFixture(QStringLiteral("gray.mp4"));
  ASSERT_FALSE(File.isEmpty());
  TVideoItemFile V;
  ASSERT_TRUE(V.LoadFromFileVideo(File));
  std::unique_ptr<TBitmap32> First = V.GetPreview(TPoint(320, 240), PreviewFirstFrame, false);
  ASSERT_NE(First, nullptr);
  EXPECT_EQ(GrayFrameNumber(First->ToImage()), 0);
  std::unique_ptr<TBitmap32> Later = V.GetPreview(TPoint(320, 240), 1000000, false);
  ASSERT_NE(Later, nullptr);
  EXPECT_EQ(GrayFrameNumber(Later->ToImage()), 25);
  // Fitted into a wider box: transparent bars without the blurred background.
  std::unique_ptr<TBitmap32> Fit = V.GetPreview(TPoint(640, 240), PreviewFirstFrame, false);
  ASSERT_NE(Fit, nullptr);
  EXPECT_EQ(Fit->Pixel(10, 120) >> 24, 0u);
  // With it (placement type 1): opaque bars.
  V.BlurInfo.UseBackgroundBlur = true;
  V.BlurInfo.OutRatio = TPoint(640, 240);
  std::unique_ptr<TBitmap32> Blur = V.GetPreview(TPoint(640, 240), PreviewFirstFrame, false);
  ASSERT_NE(Blur, nullptr);
  EXPECT_EQ(Blur->Pixel(10, 120) >> 24, 255u);
  EXPECT_EQ(Blur->Pixel(630, 120) >> 24, 255u);
  // No output ratio: the fit without blur, never a canvas of -1 x -1.
  for (const TPoint& R : {TPoint(-1, -1), TPoint(0, 9), TPoint(20000, 10)}) {
    V.BlurInfo.OutRatio = R;
    std::unique_ptr<TBitmap32> NoCanvas = V.GetPreview(TPoint(640, 240), PreviewFirstFrame, false);
    ASSERT_NE(NoCanvas, nullptr);
    EXPECT_EQ(NoCanvas->Pixel(10, 120) >> 24, 0u) << R.X;
  }
  // Sizes that cannot be made, and a layer text that does not load: no bitmap.
  EXPECT_EQ(V.GetPreview(TPoint(0, 240), PreviewFirstFrame, false), nullptr);
  EXPECT_EQ(V.GetPreview(TPoint(20000, 240), PreviewFirstFrame, false), nullptr);
  V.LayersData = QStringLiteral("broken");
  EXPECT_EQ(V.GetPreview(TPoint(320, 240), PreviewFirstFrame, false), nullptr);
}

TEST(SplicerKinds, PhotoSizes) {
  const struct {
    int32_t W, H;
    TPoint Before, Bitmap, After;
  } Rows[] = {
      {6000, 4000, {0, 0}, {3240, 2160}, {0, 0}},        // the loader shrinks it; the size stays unset
      {8000, 2000, {0, 0}, {3840, 960}, {3840, 960}},    // a panorama past the loader: the photo's own limit
      {4800, 1801, {0, 0}, {3840, 1442}, {3840, 1442}},  // 1441 rounded up to even
      {1000, 700, {800, 600}, {1000, 700}, {1000, 700}}, // a known size grows
      {400, 300, {800, 600}, {400, 300}, {800, 600}},    // and never shrinks
  };
  for (const auto& R : Rows) {
    TVideoItemPhoto P;
    P.PhotoFile = KindsTestPicture(R.W, R.H);
    P.PhotoSize = R.Before;
    TBitmap32 B;
    P.GetPreview(&B, QString());
    EXPECT_EQ(B.Width(), R.Bitmap.X) << R.W;
    EXPECT_EQ(B.Height(), R.Bitmap.Y) << R.W;
    EXPECT_EQ(P.PhotoSize.X, R.After.X) << R.W;
    EXPECT_EQ(P.PhotoSize.Y, R.After.Y) << R.W;
  }
  // A missing picture: an empty bitmap, the size kept.
  TVideoItemPhoto Missing;
  Missing.PhotoFile = QStringLiteral("/nonexistent/p.png");
  Missing.PhotoSize = TPoint(10, 10);
  TBitmap32 B;
  Missing.GetPreview(&B, QString());
  EXPECT_TRUE(B.Empty());
  EXPECT_EQ(Missing.PhotoSize.X, 10);
  // The composed preview fits the picture; a broken layer text gives none.
  TVideoItemPhoto C;
  C.PhotoFile = KindsTestPicture(400, 300);
  std::unique_ptr<TBitmap32> Preview = C.GetPreview(TPoint(160, 90), 0, false);
  ASSERT_NE(Preview, nullptr);
  EXPECT_EQ(Preview->Width(), 160);
  EXPECT_EQ(Preview->Pixel(80, 45), 0xFF008080u);
  EXPECT_EQ(Preview->Pixel(2, 45) >> 24, 0u);
  C.LayersData = QStringLiteral("broken");
  EXPECT_EQ(C.GetPreview(TPoint(160, 90), 0, false), nullptr);
}

TEST(SplicerKinds, SlideAndTitlePictures) {
  TVideoItemSlide S;
  S.SlideFile = KindsTestPicture(300, 200);
  S.SlideSize = TPoint(100, 100);
  TBitmap32 B;
  S.GetPreview(&B, QString());
  EXPECT_EQ(B.Width(), 300);
  EXPECT_EQ(S.SlideSize.X, 300);
  std::unique_ptr<TBitmap32> P = S.GetPreview(TPoint(150, 100), 0, false);
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->Pixel(75, 50), 0xFF008080u);
  TVideoItemTitles T;
  std::unique_ptr<TBitmap32> Page = T.GetPreview(TPoint(72, 40), 0, false);
  ASSERT_NE(Page, nullptr);
  EXPECT_EQ(Page->Width(), 72);
  EXPECT_EQ(Page->Height(), 40);
  // The blank document prints nothing: the page stays transparent.
  EXPECT_EQ(Page->Pixel(36, 20) >> 24, 0u);
}
