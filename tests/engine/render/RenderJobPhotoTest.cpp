#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/media/PlayerImageTitleSupport.h"
#include "engine/render/RenderJob.h"
#include "support/ServiceSupport.h"
#include "support/TestSupport.h"

namespace {

constexpr QRgb kPhotoRed = 0xFFE01010u;
constexpr QRgb kPhotoBlue = 0xFF1010E0u;
constexpr QRgb kPhotoGreen = 0xFF10E010u;

// A PNG of W x H in the colour, with the top Band rows (and the bottom Band rows) blue.
QString PhotoTestPicture(const QString& Name, int W, int H, QRgb Colour = kPhotoRed, int Band = 0) {
  QImage I(W, H, QImage::Format_RGB32);
  I.fill(Colour);
  QPainter P(&I);
  if (Band > 0) {
    P.fillRect(0, 0, W, Band, QColor::fromRgb(kPhotoBlue));
    P.fillRect(0, H - Band, W, Band, QColor::fromRgb(kPhotoBlue));
  }
  P.end();
  const QString Path = MakeTestDir(QStringLiteral("photo")) + Name;
  EXPECT_TRUE(WriteTestFile(Path, EncodedPicture(I, "png")));
  return Path;
}

// Quadrants: red top left, green top right, blue bottom left, white bottom right.
QString PhotoTestQuadrants(int W, int H) {
  QImage I(W, H, QImage::Format_RGB32);
  QPainter P(&I);
  P.fillRect(0, 0, W / 2, H / 2, QColor::fromRgb(kPhotoRed));
  P.fillRect(W / 2, 0, W - W / 2, H / 2, QColor::fromRgb(kPhotoGreen));
  P.fillRect(0, H / 2, W / 2, H - H / 2, QColor::fromRgb(kPhotoBlue));
  P.fillRect(W / 2, H / 2, W - W / 2, H - H / 2, Qt::white);
  P.end();
  const QString Path = MakeTestDir(QStringLiteral("quadrants")) + QStringLiteral("q.png");
  EXPECT_TRUE(WriteTestFile(Path, EncodedPicture(I, "png")));
  return Path;
}

TRenderPhotoContext PhotoTestContext(TPoint Ratio = TPoint(16, 9)) {
  TRenderPhotoContext X;
  X.FrameWidth = 1280;
  X.FrameHeight = 720;
  X.Ratio = Ratio;
  X.FrameRate = QStringLiteral("25");
  return X;
}

// A photo source of the file whose clip is placed by Tp.
std::unique_ptr<TVideo> PhotoTestSource(const QString& File, int32_t Tp, TPoint OrigSize) {
  auto V = std::make_unique<TVideo>(nullptr);
  V->FileName = File;
  V->TypeItem = tiPhoto;
  TRenderClip C;
  C.TypeItem = tiPhoto;
  C.PositionInfo.Tp = Tp;
  C.OrigSize = OrigSize;
  C.PictureSize = OrigSize;
  V->Clip = C;
  V->SetTag(0);
  return V;
}

// A title page source whose clip holds the layer document Text.
std::unique_ptr<TVideo> PhotoTestTitle(const QString& Text, const QString& FileName) {
  auto V = std::make_unique<TVideo>(nullptr);
  V->TypeItem = tiTitle;
  V->FileName = FileName;
  TRenderClip C;
  C.TypeItem = tiTitle;
  C.PositionInfo.Tp = 1;
  C.Duration = 4000;
  C.LayersData = Text;
  C.PlxTempDir = MakeTestDir(QStringLiteral("title"));
  V->Clip = C;
  return V;
}

bool PhotoNear(TColor32 Pixel, QRgb Colour) {
  const auto Near = [](int A, int B) { return std::abs(A - B) <= 24; };
  return qAlpha(Pixel) == 255 && Near(qRed(Pixel), qRed(Colour)) && Near(qGreen(Pixel), qGreen(Colour)) &&
         Near(qBlue(Pixel), qBlue(Colour));
}

}  // namespace

TEST(RenderPhoto, FitAndFillPlaceThePictureAsDocumented) {
  const QString Photo = PhotoTestPicture(QStringLiteral("p.png"), 400, 300, kPhotoRed, 40);
  // Fit: enlarged to the frame's height (960 x 720) and centred with 160-pixel bars.
  auto Fit = PhotoTestSource(Photo, 1, TPoint(400, 300));
  Fit->CropInfo.FApply = false;
  Fit->LoadOrigPhoto(PhotoTestContext());
  ASSERT_EQ(Fit->BitMap->Width(), 1280);
  ASSERT_EQ(Fit->BitMap->Height(), 720);
  EXPECT_EQ(Fit->BmpOrigPhoto->Width(), 1280);
  EXPECT_EQ(Fit->BitMap->Pixel(158, 360), 0u);  // a transparent bar
  EXPECT_EQ(Fit->BitMap->Pixel(1122, 360), 0u);
  EXPECT_TRUE(PhotoNear(Fit->BitMap->Pixel(162, 360), kPhotoRed));
  EXPECT_TRUE(PhotoNear(Fit->BitMap->Pixel(640, 2), kPhotoBlue));  // the whole height is shown
  EXPECT_EQ(Fit->ManagerEffect()->EffectRect(), TRect(160, 0, 1120, 720));

  // Fill: 1280 x 960, 120 rows cut at the top and the bottom (the bands are 128 rows high).
  auto Fill = PhotoTestSource(Photo, 0, TPoint(400, 300));
  Fill->LoadOrigPhoto(PhotoTestContext());
  EXPECT_TRUE(PhotoNear(Fill->BitMap->Pixel(640, 2), kPhotoBlue));
  EXPECT_TRUE(PhotoNear(Fill->BitMap->Pixel(640, 14), kPhotoRed));
  EXPECT_TRUE(PhotoNear(Fill->BitMap->Pixel(640, 717), kPhotoBlue));
  EXPECT_TRUE(PhotoNear(Fill->BitMap->Pixel(0, 360), kPhotoRed));  // no bars
  EXPECT_EQ(Fill->ManagerEffect()->EffectRect(), TRect(0, 0, 1280, 720));

  // Coloured and blurred bars.
  auto Coloured = PhotoTestSource(Photo, 1, TPoint(400, 300));
  Coloured->FUseBackgroundColor = true;
  Coloured->FBackgroundColor = 0x00FF00;  // TColor: green
  Coloured->LoadOrigPhoto(PhotoTestContext());
  EXPECT_TRUE(PhotoNear(Coloured->BitMap->Pixel(40, 360), 0xFF00FF00u));
  auto Blurred = PhotoTestSource(Photo, 1, TPoint(400, 300));
  Blurred->FUseBackgroundBlur = true;
  Blurred->FBlurScale = 1;
  Blurred->FBlurRadius = 6;
  Blurred->FBlurTransparent = 255;
  Blurred->LoadOrigPhoto(PhotoTestContext());
  const TColor32 Bar = Blurred->BitMap->Pixel(80, 360);
  EXPECT_EQ(qAlpha(Bar), 255);
  EXPECT_GT(qRed(Bar), 100);  // painted from the picture's red edge
}

TEST(RenderPhoto, SourcesWithoutAPictureShowBlack) {
  TLogCapture Log;
  const QString NotAPicture = MakeTestDir(QStringLiteral("notpicture")) + QStringLiteral("text.jpg");
  ASSERT_TRUE(WriteTestFile(NotAPicture, "this is no picture"));
  struct TRow {
    QString Name;
    QString File;
    bool Virtual;
    bool WithClip;
    bool Logged;
  };
  const TRow Rows[] = {
      {QStringLiteral("virtual"), QString(), true, false, false},
      {QStringLiteral("no clip, no file"), QString(), false, false, false},
      {QStringLiteral("missing"), QStringLiteral("/nonexistent/x.jpg"), false, true, true},
      {QStringLiteral("not a picture"), NotAPicture, false, true, true},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Name.toStdString());
    Log.Lines.clear();
    TVideo V(nullptr);
    V.FileName = Row.File;
    V.FVirtual = Row.Virtual;
    if (Row.Virtual) V.PositionInfo.Tp = 1;
    if (Row.WithClip) {
      V.TypeItem = tiPhoto;
      TRenderClip C;
      C.TypeItem = tiPhoto;
      C.PositionInfo.Tp = 1;
      C.OrigSize = TPoint(400, 300);
      V.Clip = C;
    }
    V.LoadOrigPhoto(PhotoTestContext());
    ASSERT_EQ(V.BitMap->Width(), 1280);
    ASSERT_EQ(V.BitMap->Height(), 720);
    for (TPoint P : {TPoint(0, 0), TPoint(640, 360), TPoint(1279, 719)}) EXPECT_EQ(V.BitMap->Pixel(P.X, P.Y), 0xFF000000u);
    EXPECT_EQ(Log.Lines.contains(QStringLiteral("W: TVideo.LoadOrigPhoto exception load file: ") + Row.File), Row.Logged)
        << Log.Lines.join(QLatin1Char('|')).toStdString();
  }
}

TEST(RenderPhoto, TheCropIsScaledFromItsSourceSizeAndKeptInsideThePicture) {
  TLogCapture Log;
  const QString Photo = PhotoTestQuadrants(400, 300);
  struct TRow {
    QString Name;
    TPoint SrcSize;
    int32_t X, Y, W, H;
    QRgb Centre;  // the colour at the frame's centre
    bool Cropped;
  };
  const TRow Rows[] = {
      {QStringLiteral("scaled"), TPoint(800, 600), 400, 0, 400, 300, kPhotoGreen, true},
      {QStringLiteral("no source size"), TPoint(0, 0), 0, 150, 200, 150, kPhotoBlue, true},
      {QStringLiteral("negative source size"), TPoint(-800, -600), 200, 150, 200, 150, 0xFFFFFFFFu, true},
      {QStringLiteral("reaching past the picture"), TPoint(400, 300), 200, 0, 900, 150, kPhotoGreen, true},
      {QStringLiteral("outside"), TPoint(400, 300), 1000, 1000, 50, 50, 0, false},
      {QStringLiteral("empty"), TPoint(400, 300), 10, 10, 0, 0, 0, false},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Name.toStdString());
    Log.Lines.clear();
    auto V = PhotoTestSource(Photo, 1, TPoint(400, 300));
    V->CropInfo.FApply = true;
    V->CropInfo.SrcSize = Row.SrcSize;
    V->CropInfo.X = Row.X;
    V->CropInfo.Y = Row.Y;
    V->CropInfo.W = Row.W;
    V->CropInfo.H = Row.H;
    V->LoadOrigPhoto(PhotoTestContext());
    EXPECT_FALSE(V->CropInfo.FApply);
    ASSERT_EQ(V->BitMap->Width(), 1280);
    if (Row.Cropped) {
      EXPECT_TRUE(PhotoNear(V->BitMap->Pixel(640, 360), Row.Centre)) << std::hex << V->BitMap->Pixel(640, 360);
    } else {
      // The whole picture stays: its four quadrants meet at the centre.
      EXPECT_TRUE(PhotoNear(V->BitMap->Pixel(600, 300), kPhotoRed));
      EXPECT_TRUE(PhotoNear(V->BitMap->Pixel(680, 420), 0xFFFFFFFFu));
      EXPECT_TRUE(Log.Lines.join(QLatin1Char('|')).contains(QStringLiteral("not cropped")));
    }
  }
  // A portrait crop higher than 2160 rows is reduced to 1440 x 2160 in a 16:9 project: the frame shows
  // it as 480 x 720, the same as the whole picture would.
  const QString Tall = PhotoTestPicture(QStringLiteral("tall.png"), 2000, 3000);
  auto V = PhotoTestSource(Tall, 1, TPoint(2000, 3000));
  V->CropInfo.FApply = true;
  V->CropInfo.SrcSize = TPoint(2000, 3000);
  V->CropInfo.W = 2000;
  V->CropInfo.H = 3000;
  V->LoadOrigPhoto(PhotoTestContext());
  EXPECT_EQ(V->ManagerEffect()->EffectRect(), TRect(400, 0, 880, 720));
}

TEST(RenderPhoto, SizesThatCannotBeUsedFallBackToThePicturesOwn) {
  const QString Photo = PhotoTestPicture(QStringLiteral("own.png"), 400, 300);
  // No clip size: the fit works from the picture itself.
  for (TPoint OrigSize : {TPoint(0, 0), TPoint(-5, 300), TPoint(400, 0)}) {
    SCOPED_TRACE(OrigSize.X);
    auto V = PhotoTestSource(Photo, 1, OrigSize);
    V->LoadOrigPhoto(PhotoTestContext());
    ASSERT_EQ(V->BitMap->Width(), 1280);
    EXPECT_EQ(V->ManagerEffect()->EffectRect(), TRect(160, 0, 1120, 720));
    EXPECT_TRUE(PhotoNear(V->BitMap->Pixel(640, 360), kPhotoRed));
  }
  // A custom place in a project without a ratio whose window states no frame size: the canvas is the
  // picture's own size (raised to 2880 x 2160 by the frame-size limit), fitted into the frame.
  auto V = PhotoTestSource(Photo, 2, TPoint(400, 300));
  V->Clip->PositionInfo = TPositionInfo{2, 0, 0, 0, 0};
  TRenderPhotoContext X = PhotoTestContext(TPoint(0, 0));
  X.HostVideoWidth = 0;
  X.HostVideoHeigth = 720;
  V->LoadOrigPhoto(X);
  ASSERT_EQ(V->BitMap->Width(), 1280);
  EXPECT_EQ(V->ManagerEffect()->EffectRect(), TRect(160, 0, 293, 100));
  EXPECT_TRUE(PhotoNear(V->BitMap->Pixel(200, 50), kPhotoRed));
  EXPECT_EQ(V->BitMap->Pixel(640, 360), 0u);
  // No frame size at all: nothing is prepared and nothing is divided by it.
  auto W = PhotoTestSource(Photo, 1, TPoint(400, 300));
  X = PhotoTestContext();
  X.FrameHeight = 0;
  W->LoadOrigPhoto(X);
  EXPECT_TRUE(W->BitMap->Empty());
}

TEST(RenderPhoto, StaticEffectsAreAppliedOnceAndOnlyTimedOnesStayPerFrame) {
  const QString Photo = PhotoTestPicture(QStringLiteral("fx.png"), 400, 300);
  TVideoEffectsManager M;
  for (TEffTypes Kind : {eftGrayScaleEffect, eftAdditiveNoiseEffect}) {
    auto E = M.CreateEffByType(Kind);
    E->Enabled = true;
    M.AddImageEffect(std::move(E));
  }
  auto V = PhotoTestSource(Photo, 1, TPoint(400, 300));
  V->EffectsData = M.SaveToString();
  V->Clip->UpdateVideo.Brightness = 40;
  V->LoadOrigPhoto(PhotoTestContext());
  // Gray, not red: the static chain ran on the picture.
  const TColor32 P = V->BitMap->Pixel(640, 360);
  EXPECT_EQ(qRed(P), qGreen(P));
  EXPECT_EQ(qGreen(P), qBlue(P));
  ASSERT_NE(V->ManagerStaticEffect, nullptr);
  EXPECT_FALSE(V->ManagerStaticEffect->GetImageEffect(1)->Enabled);  // noise is per frame
  EXPECT_TRUE(V->ManagerStaticEffect->SysBCSHEffect()->Enabled);
  EXPECT_FALSE(V->ManagerEffect()->GetImageEffect(0)->Enabled);
  EXPECT_TRUE(V->ManagerEffect()->GetImageEffect(1)->Enabled);
  EXPECT_FALSE(V->ManagerEffect()->SysBCSHEffect()->Enabled);
  EXPECT_DOUBLE_EQ(V->ManagerEffect()->FPS(), 25);
  V->FreePhotoBitmaps();
  EXPECT_EQ(V->BitMap, nullptr);
  EXPECT_EQ(V->ManagerStaticEffect, nullptr);
}

TEST(RenderPhoto, ATitlePageIsDrawnAtTimeZeroAtTheProjectsRatio) {
  const QString Text = PlayerImageTitleText(1280, 720, kPhotoBlue, {}, QString());
  for (TPoint Ratio : {TPoint(16, 9), TPoint(4, 3)}) {
    SCOPED_TRACE(Ratio.X);
    auto Title = PhotoTestTitle(Text, QStringLiteral("title.png"));
    TVideo& V = *Title;
    V.LoadOrigPhoto(PhotoTestContext(Ratio));
    ASSERT_NE(V.PLX, nullptr);
    const int32_t Bar = Ratio.X == 16 ? 0 : 160;
    EXPECT_TRUE(PhotoNear(V.BitMap->Pixel(Bar + 2, 360), kPhotoBlue));
    EXPECT_TRUE(PhotoNear(V.BitMap->Pixel(640, 360), kPhotoBlue));
    if (Bar > 0) {
      EXPECT_EQ(V.BitMap->Pixel(Bar - 2, 360), 0u);
    }
    // Drawn again at a later time, into its own picture.
    V.BmpOrigPhoto->SetSize(64, 36);
    V.DrawTitleAtTime(4000, 2000);
    EXPECT_TRUE(PhotoNear(V.BmpOrigPhoto->Pixel(32, 18), kPhotoBlue));
  }
  // A document that cannot be read shows black and says so.
  TLogCapture Log;
  auto Broken = PhotoTestTitle(QStringLiteral("<not a document"), QStringLiteral("broken.png"));
  Broken->LoadOrigPhoto(PhotoTestContext());
  EXPECT_EQ(Broken->BitMap->Pixel(640, 360), 0xFF000000u);
  EXPECT_TRUE(Log.Lines.contains(QStringLiteral("W: TVideo.LoadOrigPhoto exception load file: broken.png")));
}
