// The crop window on overlay layers: a picture layer (a still with alpha judged over grey, an
// animated GIF with its timing, play and loop end) and an overlay video (turned by its file's angle),
// what each opens with and what an accepted window stores in the track's record.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QTimer>

#include "Dialogs/DlgCrop/DlgCrop.h"
#include "engine/timeline/TimeLineClasses.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "controls/NumberEdits.h"
#include "platform/raster/GifImage.h"
#include "platform/widgets/ImageWidgets.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/PictureLayerTrack.h"
#include "support/TestSupport.h"

namespace {

std::array<int32_t, 4> LayerBoxes(TFormCrop* F) {
  return {F->CropXEdit->Value(), F->CropYEdit->Value(), F->CropWEdit->Value(), F->CropHEdit->Value()};
}

std::array<int32_t, 5> LayerFields(const TVLCropInfo& C) { return {int32_t(C.FApply), C.X, C.Y, C.W, C.H}; }

// A layer document with one picture layer showing File.
struct TPictureLayer : TPictureLayerTrack {
  using TPictureLayerTrack::TPictureLayerTrack;
  int32_t Show(const std::function<void(TFormCrop*)>& Act) {
    return WithModal<TFormCrop, int32_t>([&] { return ShowCropPictureLayer(*Track, Layer, nullptr, TPoint(16, 9)); },
                                         Act);
  }
};

// A 200 x 100 PNG: the left half opaque green, the right half fully transparent.
QString HalfClearPng() {
  const QString File = TestRootDir() + QStringLiteral("crop-layers/half-clear.png");
  QDir().mkpath(QFileInfo(File).path());
  QImage I(200, 100, QImage::Format_ARGB32);
  I.fill(Qt::transparent);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) I.setPixel(x, y, qRgba(0, 255, 0, 255));
  EXPECT_TRUE(I.save(File));
  return File;
}

}  // namespace

TEST(CropLayers, APictureLayerOpensOverGreyAndStoresItsRectangle) {
  TPictureLayer P(HalfClearPng(), TPoint(200, 100));
  int32_t Stored = P.Show([](TFormCrop* F) {
    EXPECT_EQ(F->windowTitle(), QStringLiteral("Кадрирование фото"));
    EXPECT_FALSE(F->PanelPlayerBottom->isVisible());
    EXPECT_EQ(LayerBoxes(F), (std::array{0, 0, 200, 100}));
    EXPECT_EQ(F->CropWEdit->MaxValue(), 200);
    const TBitmap32& B = F->PreviewImage->Bitmap();
    ASSERT_EQ(B.Width(), 200);
    // The clear half shows the light grey it is judged over.
    EXPECT_EQ(B.Pixel(20, 50) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(B.Pixel(180, 50), 0xFFBFBFBFu);
    F->CropWEdit->setFocus();
    F->CropWEdit->SetValue(120);
    F->ButtonApply->click();
  });
  EXPECT_EQ(Stored, 1);
  EXPECT_EQ(LayerFields(P.Track->CropInfo), (std::array{1, 0, 0, 120, 100}));
  EXPECT_EQ(P.Track->CropInfo.SrcSize, TPoint(200, 100));
}

// Untouched or cancelled: the record stays field by field; a whole picture stays without a crop.
TEST(CropLayers, UntouchedOrCancelledLeavesTheRecord) {
  TPictureLayer P(HalfClearPng(), TPoint(200, 100));
  P.Track->CropInfo.FApply = true;
  P.Track->CropInfo.X = 10;
  P.Track->CropInfo.Y = 20;
  P.Track->CropInfo.W = 80;
  P.Track->CropInfo.H = 60;
  P.Track->CropInfo.ProportionsIndex = 0;
  const TVLCropInfo Before = P.Track->CropInfo;
  for (const char* Button : {"ButtonApply", "ButtonClose"}) {
    P.Show([&](TFormCrop* F) {
      EXPECT_EQ(LayerBoxes(F), (std::array{10, 20, 80, 60}));
      F->findChild<QPushButton*>(QLatin1String(Button))->click();
    });
    EXPECT_EQ(LayerFields(P.Track->CropInfo), LayerFields(Before)) << Button;
  }
}

// A record without a size (never opened) takes the picture's; a missing picture gives an empty
// preview and a window that still opens and closes.
TEST(CropLayers, BadRecordsAndMissingPictures) {
  {
    TPictureLayer P(HalfClearPng(), TPoint(0, 0));
    P.Show([](TFormCrop* F) {
      EXPECT_EQ(F->CropWEdit->MaxValue(), 200);
      EXPECT_EQ(F->CropHEdit->MaxValue(), 100);
      F->ButtonClose->click();
    });
  }
  {
    TPictureLayer P(TestRootDir() + QStringLiteral("crop-layers/none.png"), TPoint(300, 200));
    EXPECT_EQ(P.Show([](TFormCrop* F) {
      EXPECT_TRUE(F->BitMapPhoto.Empty());
      EXPECT_EQ(LayerBoxes(F), (std::array{0, 0, 300, 200}));
      F->ButtonClose->click();
    }),
              2);
  }
}

// An animated GIF plays over the bar: equal delays share the time alike, mixed ones each its own;
// the end of the one pass gives the first frame back with the bar at 0.
TEST(CropLayers, AnAnimatedPictureKeepsItsTime) {
  const QString Even = MakeMediaFile(QStringLiteral("crop-even.gif"),
                                     QStringList{"-f", "lavfi", "-i", "testsrc=s=64x48:r=10:d=1", "-loop", "0"});
  const QString Mixed = MakeMediaFile(
      QStringLiteral("crop-mixed2.gif"),
      QStringList{"-f", "lavfi", "-i", "testsrc=s=64x48:r=10:d=1", "-vf",
                  "settb=1/100,setpts='if(lt(N\\,5)\\,N*10\\,50+(N-5)*20)'", "-fps_mode", "passthrough", "-loop",
                  "0"});
  TGifInfo Info;
  ASSERT_TRUE(ReadGifInfo(Mixed, Info));
  ASSERT_GE(Info.ImageCount, 6);
  ASSERT_EQ(Info.Delays[0], 100);
  ASSERT_EQ(Info.Delays[5], 200);

  struct TRow {
    const char* Name;
    QString File;
    TFrameRatMode Mode;
    std::vector<std::pair<int64_t, int32_t>> FrameAt;  // time (ms) -> frame
  } Rows[] = {
      {"even", Even, frmConst, {{0, 0}, {99, 0}, {100, 1}, {250, 2}, {5000, 9}}},
      {"mixed", Mixed, frmVar, {{0, 0}, {100, 0}, {101, 1}, {500, 4}, {501, 5}, {700, 5}, {701, 6}}},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    ASSERT_TRUE(ReadGifInfo(Row.File, Info));
    int64_t Sum = 0;
    for (int32_t D : Info.Delays) Sum += D > 0 ? D : 100;
    TPictureLayer P(Row.File, TPoint(128, 96));
    P.Show([&](TFormCrop* F) {
      ASSERT_TRUE(F->GifSource());
      EXPECT_TRUE(F->PanelPlayerBottom->isVisible());
      EXPECT_TRUE(F->ButtonPlay->isEnabled());
      EXPECT_EQ(F->ProgressBar->Max(), Sum);
      EXPECT_EQ(F->GifFrameRatMode, Row.Mode);
      // The frames are fitted into the layer's size.
      EXPECT_EQ(F->BitMapPhoto.Width(), 128);
      for (const auto& [Ms, Frame] : Row.FrameAt) EXPECT_EQ(F->GetGifFrameAtTime(Ms), Frame) << Ms;
      // Scrubbing shows the frame at the bar's time.
      F->ProgressBarChangePosBegin(0);
      F->ProgressBar->SetPosition(Row.FrameAt[3].first);
      F->ProgressBarChangePosEnd(Row.FrameAt[3].first);
      EXPECT_EQ(F->Gif->CurrentIndex(), Row.FrameAt[3].second);
      // Played to its end: one pass, then the first frame and the bar at 0.
      F->ButtonPlayClick();
      EXPECT_EQ(F->PlayState, psPlay);
      EXPECT_TRUE(F->ButtonPlay->Down());
      for (int32_t i = 0; i < 100 && F->PlayState == psPlay; ++i) F->Gif->Step();
      EXPECT_EQ(F->PlayState, psPause);
      EXPECT_FALSE(F->Gif->Animate());
      EXPECT_EQ(F->Gif->CurrentIndex(), 0);
      EXPECT_EQ(F->ProgressBar->Position(), 0);
      EXPECT_FALSE(F->ButtonPlay->Down());
      // The bar's own timer reaching the end does the same.
      F->ButtonPlayClick();
      for (int32_t i = 0; i < 1000 && F->PlayState == psPlay; ++i) F->TimerGifPlayTimer();
      EXPECT_EQ(F->PlayState, psPause);
      EXPECT_EQ(F->ProgressBar->Position(), 0);
      F->ButtonClose->click();
    });
  }
}

// An overlay video turned by its file opens turned, and an untouched window stores the record
// back unchanged; a typed height lands in the source's width.
TEST(CropLayers, AnOverlayVideoOpensTurnedAndStoresBackInSourcePixels) {
  const QString File = MakeMediaFile(QStringLiteral("crop-layer-video.mp4"),
                                     QStringList{"-f", "lavfi", "-i", "testsrc=s=320x180:r=25:d=2", "-c:v", "libx264",
                                                 "-pix_fmt", "yuv420p"});
  TlayersList Lane;
  TVideoLayerTrack Track(&Lane);
  Track.VideoFileName = File;
  Track.CropInfo.FApply = true;
  Track.CropInfo.SrcSize = TPoint(320, 180);
  Track.CropInfo.X = 10;
  Track.CropInfo.Y = 20;
  Track.CropInfo.W = 100;
  Track.CropInfo.H = 50;
  const TVLCropInfo Before = Track.CropInfo;
  auto Show = [&](const std::function<void(TFormCrop*)>& Act) {
    return WithModal<TFormCrop, int32_t>(
        [&] { return ShowCropVideoLayer(Track, 500000, nullptr, TPoint(16, 9), 90); }, Act);
  };
  Show([](TFormCrop* F) {
    EXPECT_EQ(F->windowTitle(), QStringLiteral("Кадрирование видео"));
    EXPECT_TRUE(F->PanelPlayerBottom->isVisible());
    EXPECT_EQ(F->RotateItemIndex, 1);
    EXPECT_EQ(F->CropWEdit->MaxValue(), 180);
    EXPECT_EQ(F->CropHEdit->MaxValue(), 320);
    // (Sh - H - Y, X, H, W)
    EXPECT_EQ(LayerBoxes(F), (std::array{110, 10, 50, 100}));
    F->ButtonApply->click();
  });
  EXPECT_EQ(LayerFields(Track.CropInfo), LayerFields(Before));
  Show([](TFormCrop* F) {
    F->CropHEdit->setFocus();
    F->CropHEdit->SetValue(200);
    F->ButtonApply->click();
  });
  EXPECT_EQ(Track.CropInfo.W, 200);
  EXPECT_EQ(Track.CropInfo.H, 50);
  EXPECT_EQ(Track.CropInfo.SrcSize, TPoint(320, 180));
  EXPECT_TRUE(Track.CropInfo.FApply);
}
