#include <gtest/gtest.h>

#include <QFile>

#include "Units/media/vx_FFmpegType.h"
#include "Units/project/StoryboardModel.h"
#include "mainwindow/LibMainForm.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace {

struct TLibDoc {
  TPlxView* View = TPlxView::Create(nullptr);
  TLibDoc() {
    View->Empty();
    View->Format()->SetSize(TFloatPoint(1600, 900));
  }
  ~TLibDoc() { View->Free(); }
  TPlxPage* Page() const { return dynamic_cast<TPlxPage*>(View->Pages()->Item(0)); }
};

TEST(LibMainFormLayers, FindLayersAndTracksById) {
  TLibDoc D;
  TPlxLayerText* A = TPlxLayerText::Create(D.Page());
  A->SetID(5000000000LL);
  TPlxPage* Second = TPlxPage::Create(D.View);
  TPlxLayerText* B = TPlxLayerText::Create(Second);
  B->SetID(2);
  EXPECT_EQ(FindLayerByID(D.View, 5000000000LL), A);
  EXPECT_EQ(FindLayerByID(D.View, 2), B);
  EXPECT_EQ(FindLayerByID(D.View, 3), nullptr);
  EXPECT_EQ(FindLayerByID(nullptr, 2), nullptr);

  TStoryboardModel Board;
  auto T1 = std::make_unique<TLayerTrack>(&Board.LayerLayers());
  T1->ID = 10;
  T1->AddPlxLayer(20, nullptr);
  T1->AddPlxLayer(21, nullptr);
  TLayerTrack* Overlay = T1.get();
  Board.LayerLayers().AppendLayer(std::move(T1));
  auto T2 = std::make_unique<TVideoLayerTrack>(&Board.LayerVideoLayers());
  T2->ID = 21;
  TLayerTrack* Video = T2.get();
  Board.LayerVideoLayers().AppendLayer(std::move(T2));
  // Through the ID of an overlay track's second layer; the overlay lane is walked first.
  EXPECT_EQ(FindLayerTrackByID(&Board, 21), Overlay);
  EXPECT_EQ(FindLayerTrackByID(&Board, 10), Overlay);
  Overlay->FArrPlxData[1].PlxID = 22;
  EXPECT_EQ(FindLayerTrackByID(&Board, 21), Video);
  EXPECT_EQ(FindLayerTrackByID(&Board, 99), nullptr);
}

TEST(LibMainFormLayers, FormatSizeKeepsProportions) {
  TLibDoc D;
  TPlxLayerText* T = TPlxLayerText::Create(D.Page());
  T->SetLocation(TFloatRect(100, 100, 500, 300));
  TPlxLayerPicture* Empty = TPlxLayerPicture::Create(D.Page());
  Empty->Image()->SetIsVideo(true);
  Empty->SetLocation(TFloatRect(0, 0, 0, 50));  // a layer of zero width
  // The same size: every plain layer keeps its size.
  SetViewFormatSize(D.View, TFloatPoint(1600, 900), 800, 450);
  EXPECT_FLOAT_EQ(T->LocationSize().X, 400);
  EXPECT_FLOAT_EQ(T->LocationSize().Y, 200);
  EXPECT_FLOAT_EQ(D.View->ViewScale().X, 0.5f);
  // 16:9 to 4:3: the text keeps its width-to-height ratio; the layer of zero width keeps its height.
  SetViewFormatSize(D.View, TFloatPoint(1200, 900), 0, 0);
  EXPECT_FLOAT_EQ(D.View->Format()->Size().X, 1200);
  EXPECT_FLOAT_EQ(T->LocationSize().X / T->LocationSize().Y, 2.0f);
  EXPECT_FLOAT_EQ(Empty->LocationSize().Y, 50);
  EXPECT_FLOAT_EQ(D.View->ViewScale().X, 1);
}

TEST(LibMainFormLayers, VideoLayerFrames) {
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  ASSERT_FALSE(Gray.isEmpty());
  TPlxImage* Image = TPlxImage::Create(nullptr);
  Image->SetIsVideo(true);
  TVLCropInfo NoCrop;
  TBitmap32 B;
  int32_t Audio = 7, Rotation = 9;
  // At time 0: the first frame, whole; the image learns the video's length and size.
  LoadVideoLayerFrame(Image, Gray, 0, NoCrop, QString(), B, Audio, Rotation);
  EXPECT_EQ(Audio, 1);
  EXPECT_EQ(Rotation, 0);
  ASSERT_EQ(B.Width(), 320);
  ASSERT_EQ(B.Height(), 240);
  EXPECT_EQ(GrayFrameNumber(B.ToImage()), 0);
  EXPECT_GT(Image->VideoDuration(), 1900000);
  EXPECT_EQ(Image->VideoCutEnd(), Image->VideoDuration());
  EXPECT_EQ(Image->VideoSize.X, 320);
  // Later: the frame at that time.
  LoadVideoLayerFrame(Image, Gray, 1000000, NoCrop, QString(), B, Audio, Rotation);
  EXPECT_EQ(GrayFrameNumber(B.ToImage()), 25);
  // A crop covering its own source size leaves the frame whole; a smaller one cuts it (scaled from its
  // source size); one outside the frame leaves the bitmap as it was.
  TVLCropInfo Crop;
  Crop.FApply = true;
  Crop.SrcSize = TPoint(640, 480);
  Crop.W = 640;
  Crop.H = 480;
  LoadVideoLayerFrame(Image, Gray, 0, Crop, QString(), B, Audio, Rotation);
  EXPECT_EQ(B.Width(), 320);
  Crop.X = 100;
  Crop.Y = 40;
  Crop.W = 200;
  Crop.H = 100;
  LoadVideoLayerFrame(Image, Gray, 0, Crop, QString(), B, Audio, Rotation);
  EXPECT_EQ(B.Width(), 100);
  EXPECT_EQ(B.Height(), 50);
  Crop.X = 5000;
  LoadVideoLayerFrame(Image, Gray, 0, Crop, QString(), B, Audio, Rotation);
  EXPECT_EQ(B.Width(), 100);
  // Square pixels when the file states none; non-square pixels give the displayed height.
  LoadVideoLayerFrame(Image, MediaFixture(QStringLiteral("sar0.mp4")), 0, NoCrop, QString(), B, Audio, Rotation);
  EXPECT_EQ(B.Width(), 320);
  EXPECT_EQ(B.Height(), 240);
  LoadVideoLayerFrame(Image, MediaFixture(QStringLiteral("sar64x45.mp4")), 0, NoCrop, QString(), B, Audio, Rotation);
  EXPECT_EQ(B.Width(), 720);
  EXPECT_EQ(B.Height(), 405);
  // The rotation as the file's information states it (a quarter turn counter-clockwise: 270).
  LoadVideoLayerFrame(Image, MediaFixture(QStringLiteral("rotated.mp4")), 0, NoCrop, QString(), B, Audio, Rotation);
  EXPECT_EQ(Rotation, 270);
  Image->Free();
}

TEST(LibMainFormLayers, VideoLayerFrameOfBadFiles) {
  const QString Dir = MakeTestDir(QStringLiteral("lib-bad-video"));
  QFile Gray(MediaFixture(QStringLiteral("gray.mp4")));
  ASSERT_TRUE(Gray.open(QIODevice::ReadOnly));
  QFile Cut(Dir + QStringLiteral("cut.mp4"));
  ASSERT_TRUE(Cut.open(QIODevice::WriteOnly));
  Cut.write(Gray.read(600));
  Cut.close();
  struct Row {
    QString File;
  };
  const Row Rows[] = {{Dir + QStringLiteral("missing.mp4")}, {Cut.fileName()}, {MediaFixture(QStringLiteral("audio.m4a"))}};
  for (const Row& R : Rows) {
    TBitmap32 B(7, 5);
    int32_t Audio = 3, Rotation = 0;
    LoadVideoLayerFrame(nullptr, R.File, 0, TVLCropInfo(), QString(), B, Audio, Rotation);
    EXPECT_EQ(Audio, -1) << R.File.toStdString();
    EXPECT_EQ(B.Width(), 7) << R.File.toStdString();
  }
  // A picture that is not marked as video is left alone.
  TPlxImage* Still = TPlxImage::Create(nullptr);
  TBitmap32 B(7, 5);
  int32_t Audio = 3, Rotation = 0;
  LoadVideoLayerFrame(Still, MediaFixture(QStringLiteral("gray.mp4")), 0, TVLCropInfo(), QString(), B, Audio, Rotation);
  EXPECT_EQ(Audio, 0);
  EXPECT_EQ(B.Width(), 7);
  Still->Free();
}

}  // namespace
