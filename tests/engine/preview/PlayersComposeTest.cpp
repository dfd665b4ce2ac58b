// A slot's composition of a frame at the preview's frame size (160 x 90 here), golden pixels of each
// placement, and its transition mask.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/media/OldBackend.h"
#include "engine/preview/Players.h"
#include "engine/transitions/TransitionTables.h"
#include "support/MediaFixtures.h"
#include "support/PreviewFixtures.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

constexpr TColor32 ComposeTestBlack = 0xFF000000u;

// A 4:3 picture whose column x is red 2x (left to right), green 100, blue 200 - x / 2.
void ComposeTestGradient(TBitmap32& B, int32_t W, int32_t H) {
  B.SetSize(W, H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) B.SetPixel(x, y, Color32(uint8_t(x * 255 / std::max(1, W - 1)), 100, 200));
}

uint8_t ComposeRed(TColor32 C) { return uint8_t(C >> 16); }

// A set at 160 x 90 whose slot 0 holds "gray.mp4" (320 x 240, 4:3), opened at Open's settings; the
// tests compose a frame of their own with the slot.
class PlayersCompose : public ::testing::Test, protected TPreviewGraySlot {
protected:
  void SetUp() override { ASSERT_TRUE(MakeGraySlot()); }
  void Open() { ASSERT_TRUE(S->OpenFile(Item, 0, 160, 90)); }
  // Composes a frame of W x H gradient; the result is its BmpEff.
  TBitmap32& Compose(int32_t W = 320, int32_t H = 240) {
    P->StoryboardChanged();
    ComposeTestGradient(Frame.BmpOrig, W, H);
    Frame.PTS = 0;
    PFrameRec Rec = &Frame;
    TFrameLock L(Frame, "test");
    S->FrameApplyEffects(Rec);
    return Frame.BmpEff;
  }
  static QString EffectsOf(int32_t Angle, bool Pixelized) {
    TVideoEffectsManager M;
    M.SetAngleRotate(Angle);
    if (Pixelized) {
      auto E = std::make_unique<TPixelizedEffect>();
      E->Enabled = true;
      E->Auto = false;
      E->PixelW = E->PixelH = 10;
      M.AddImageEffect(std::move(E));
    }
    return M.SaveToString();
  }

  TFrameRec Frame;
};

}  // namespace

TEST_F(PlayersCompose, FitBarsAndTheirColour) {
  Open();
  TBitmap32& E = Compose();
  ASSERT_EQ(E.Width(), 160);
  ASSERT_EQ(E.Height(), 90);
  // 120 x 90 in the middle, black bars of 20 on each side.
  EXPECT_EQ(E.Pixel(10, 45), ComposeTestBlack);
  EXPECT_EQ(E.Pixel(150, 45), ComposeTestBlack);
  EXPECT_NEAR(ComposeRed(E.Pixel(20, 45)), 0, 6);
  EXPECT_NEAR(ComposeRed(E.Pixel(139, 45)), 255, 6);
  // The item's background colour in the bars.
  Item->SetUseBackgroundColor(true);
  Item->SetBackgroundColor(0x00FF00);
  EXPECT_EQ(Compose().Pixel(10, 45), 0xFF00FF00u);
  // A raw frame of no size leaves the composed one alone.
  Frame.BmpOrig.SetSize(0, 0);
  Frame.BmpEff.Clear(0x12345678u);
  PFrameRec Rec = &Frame;
  S->FrameApplyEffects(Rec);
  EXPECT_EQ(Frame.BmpEff.Pixel(0, 0), 0x12345678u);
}

TEST_F(PlayersCompose, BlurredBarsPausedPlainWhilePlayingOnThePlainPath) {
  Item->BlurInfo.UseBackgroundBlur = true;
  Item->BlurInfo.BlurFlip = true;
  Item->BlurInfo.BlurTransparent = 200;
  Open();
  ASSERT_TRUE(S->FPlayer()->Paused());
  {
    TBitmap32& E = Compose();
    // Blurred bars with the bars' transparency, mirrored: the left bar's outer edge shows the
    // picture's inner part of the strip (redder), its inner edge the picture's edge.
    EXPECT_EQ(E.Pixel(5, 45) >> 24, 200u);
    EXPECT_GT(ComposeRed(E.Pixel(1, 45)), ComposeRed(E.Pixel(18, 45)));
    EXPECT_EQ(E.Pixel(80, 45) >> 24, 255u);
  }
  // The clip is edited as its editors do, under the player's lock: the player's video thread reads it.
  auto* Player = dynamic_cast<TPlayerNew*>(S->FPlayer());
  ASSERT_TRUE(Player);
  const auto Edit = [&](const auto& Change) {
    std::lock_guard<std::recursive_mutex> Lock(Player->CS());
    Change();
  };
  Edit([&] { Item->BlurInfo.BlurFlip = false; });
  EXPECT_LT(ComposeRed(Compose().Pixel(1, 45)), ComposeRed(Compose().Pixel(18, 45)));
  // Playing: a plain-path frame keeps plain bars, a cropped one (the full path) blurred ones.
  S->FPlayer()->Resume();
  ASSERT_TRUE(WaitFor([&] { return !S->FPlayer()->Paused(); }, 30));
  EXPECT_EQ(Compose().Pixel(5, 45), ComposeTestBlack);
  Edit([&] {
    Item->CropInfo.FApply = true;
    Item->CropInfo.SrcSize = TPoint(320, 240);
    Item->CropInfo.W = 320;
    Item->CropInfo.H = 240;
  });
  EXPECT_EQ(Compose().Pixel(5, 45) >> 24, 200u);
  S->FPlayer()->Pause();
}

TEST_F(PlayersCompose, FreePositionLeavesTransparentBlack) {
  Item->SetUseBackgroundColor(true);
  Item->SetBackgroundColor(0x00FF00);
  Item->PositionInfo.Tp = 2;
  Item->PositionInfo.X = 10;
  Item->PositionInfo.Y = 20;
  Item->PositionInfo.Width = 40;
  Item->PositionInfo.Height = 30;
  Open();
  TBitmap32& E = Compose();
  EXPECT_EQ(E.Pixel(5, 5), 0u);
  EXPECT_EQ(E.Pixel(100, 80), 0u);
  EXPECT_EQ(E.Pixel(30, 35) >> 24, 255u);
  EXPECT_NE(E.Pixel(30, 35) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(PlayersCompose, QuarterTurnsLeftAreOneTurn) {
  Open();
  QImage Turned[2];
  int i = 0;
  for (const int32_t Angle : {-90, 270}) {
    {
      std::lock_guard<std::recursive_mutex> L(S->EffectsManager()->CS());
      S->EffectsManager()->SetAngleRotate(Angle);
    }
    Turned[i++] = Compose().ToImage();
  }
  EXPECT_EQ(Turned[0], Turned[1]);
  // Turned left: the picture's left (dark) edge at the bottom, 90 x 120 fitted to 68 x 90.
  EXPECT_LT(qRed(Turned[0].pixel(80, 88)), qRed(Turned[0].pixel(80, 1)));
  EXPECT_EQ(Turned[0].pixel(40, 45), QColor(Qt::black).rgba());
}

TEST_F(PlayersCompose, ALargeCropIsCutAtTheReferenceSizeAndClippedToThePicture) {
  Item->CropInfo.FApply = true;
  Item->CropInfo.SrcSize = TPoint(3840, 2160);
  Item->CropInfo.X = 1920;
  Item->CropInfo.Y = 0;
  Item->CropInfo.W = 1920;
  Item->CropInfo.H = 2160;
  Open();
  // The right half of a 320 x 180 frame: reds from 128 up, fitted 80 x 90 in the middle.
  TBitmap32& E = Compose(320, 180);
  EXPECT_EQ(E.Pixel(30, 45), ComposeTestBlack);
  EXPECT_NEAR(ComposeRed(E.Pixel(41, 45)), 128, 8);
  EXPECT_NEAR(ComposeRed(E.Pixel(119, 45)), 255, 8);
  // A crop reaching past the picture is cut where the picture ends.
  Item->CropInfo.X = 3000;
  TBitmap32& Past = Compose(320, 180);
  EXPECT_NEAR(ComposeRed(Past.Pixel(80, 45)), 230, 16);
  // A source size of 0 x 0 takes the item's original size; with none, no crop at all.
  Item->CropInfo.SrcSize = TPoint(0, 0);
  Item->OrigSize = TPoint(0, 0);
  TBitmap32& None = Compose();
  EXPECT_NEAR(ComposeRed(None.Pixel(20, 45)), 0, 6);
}

TEST_F(PlayersCompose, EffectsRunBeforeTheFitForASmallPicture) {
  // A half turn takes the full path. Blocks of 10 pixels: drawn at 40 x 30 and fitted to 120 x 90
  // they are 30 wide; a 320 x 240 picture is fitted first and keeps blocks of 10.
  Item->EffectsData = EffectsOf(180, true);
  Open();
  const auto BlockWidth = [](TBitmap32& E) {
    int32_t w = 1;
    while (w < 120 && E.Pixel(20 + w, 45) == E.Pixel(20, 45)) ++w;
    return w;
  };
  TBitmap32& Small = Compose(40, 30);
  EXPECT_GE(BlockWidth(Small), 25);
  TBitmap32& Large = Compose(320, 240);
  EXPECT_GE(BlockWidth(Large), 8);
  EXPECT_LE(BlockWidth(Large), 12);
}

TEST_F(PlayersCompose, ResetProcessedFramesOfAnImageSlot) {
  TVideoItemPhoto* Photo = B.AddPhoto(PreviewPicture(QStringLiteral("wide.png"), 320, 90, 0xFF2040C0u), {320, 90});
  P->StoryboardChanged();
  TPlayerContext* Image = P->GetPlayerContext(1);
  ASSERT_TRUE(Image->OpenFile(Photo, 1, 160, 90));
  // A 320 x 90 picture in every frame: no aspect correction for an image slot, fitted 160 x 45.
  for (int32_t i = 0; i < PlayersRingSize; ++i) {
    TFrameLock L(Image->Frame(i), "test");
    Image->Frame(i).BmpOrig.SetSize(320, 90);
    Image->Frame(i).BmpOrig.Clear(0xFF2040C0u);
    Image->Frame(i).processed = true;
  }
  Image->ResetProcessedFrames();
  for (int32_t i = 0; i < PlayersRingSize; ++i) {
    TFrameRec& F = Image->Frame(i);
    TFrameLock L(F, "test");
    EXPECT_FALSE(F.processed.load());
    ASSERT_EQ(F.BmpEff.Width(), 160);
    // What the view and the effect thread show of it: the frame composed again.
    PFrameRec Rec = &F;
    Image->FrameApplyEffects(Rec);
    ASSERT_EQ(F.BmpEff.Width(), 160);
    EXPECT_EQ(F.BmpEff.Pixel(80, 10), ComposeTestBlack);
    EXPECT_EQ(F.BmpEff.Pixel(80, 45), 0xFF2040C0u);
  }
}

TEST_F(PlayersCompose, MaskOfEachTransitionIndex) {
  // Pictures of our own under the mask names: blue 200, red and green elsewhere.
  const QString Folder = MakeTestDir(QStringLiteral("masks"));
  for (const int32_t n : {0, 59}) {
    QImage I(30, 20, QImage::Format_RGB32);
    I.fill(qRgb(10, 50, 200 - n));
    ASSERT_TRUE(I.save(Folder + QStringLiteral("%1.jpg").arg(n), "PNG"));
  }
  P->SetMaskFolder(Folder);
  P->SetFrameWidth(162);
  Open();
  struct Row {
    int32_t Index;
    int32_t Style;  // -1: no mask is built
    int32_t Blue;
  };
  const Row Rows[] = {{0, -1, 0}, {-1, -1, 0}, {58, -1, 0}, {59, 181, 200}, {118, 240, 141}, {119, -1, 0}, {500, -1, 0}};
  for (const Row& R : Rows) {
    Item->Transition.Index = R.Index;
    const int32_t Reads = S->MaskPictureReads();
    Compose();
    if (R.Style < 0) {
      EXPECT_EQ(S->MaskPictureReads(), Reads) << R.Index;
      continue;
    }
    EXPECT_EQ(S->TransitionIndex(), R.Style) << R.Index;
    const auto Mask = S->TransitionMask();
    ASSERT_TRUE(Mask) << R.Index;
    EXPECT_EQ(Mask->format(), QImage::Format_Grayscale8);
    EXPECT_EQ(Mask->width(), 164);  // 162 up to a multiple of 4
    EXPECT_EQ(Mask->height(), 90);
    EXPECT_EQ(Mask->constScanLine(89)[163], R.Blue) << R.Index;
    EXPECT_EQ(Mask->constScanLine(0)[0], R.Blue) << R.Index;
  }
  // A style whose picture is missing is looked for once, not for every frame.
  QFile::remove(Folder + QStringLiteral("0.jpg"));
  P->SetFrameWidth(160);
  Item->Transition.Index = 59;
  const int32_t Before = S->MaskPictureReads();
  for (int32_t k = 0; k < 50; ++k) Compose();
  EXPECT_EQ(S->MaskPictureReads() - Before, 1);
  EXPECT_EQ(S->TransitionIndex(), -1);
  EXPECT_FALSE(S->TransitionMask());
}

TEST_F(PlayersCompose, AMaskIsBuiltOnTheComposingThreadWhileTheViewWaitsForIt) {
  const QString Folder = MakeTestDir(QStringLiteral("worker-mask"));
  QImage Picture(30, 20, QImage::Format_RGB32);
  Picture.fill(qRgb(0, 0, 90));
  ASSERT_TRUE(Picture.save(Folder + QStringLiteral("1.jpg"), "PNG"));
  P->SetMaskFolder(Folder);
  Open();
  // Set after the open, which would build the mask itself.
  Item->Transition.Index = 60;
  P->StoryboardChanged();
  ASSERT_EQ(S->MaskPictureReads(), 0);
  ComposeTestGradient(Frame.BmpOrig, 320, 240);
  std::mutex Lock;
  std::condition_variable Done;
  bool Finished = false;
  // The view tick holds the view lock and waits for the frame a worker composes.
  std::lock_guard<std::recursive_mutex> View(P->CS_TimerView());
  std::thread Worker([&] {
    TFrameLock L(Frame, "worker");
    PFrameRec Rec = &Frame;
    S->FrameApplyEffects(Rec);
    Frame.processed = true;
    std::lock_guard<std::mutex> G(Lock);
    Finished = true;
    Done.notify_all();
  });
  {
    std::unique_lock<std::mutex> G(Lock);
    EXPECT_TRUE(Done.wait_for(G, std::chrono::seconds(30), [&] { return Finished; }));
  }
  Worker.join();
  EXPECT_EQ(S->TransitionIndex(), TransitionStyleOf(60));
  ASSERT_TRUE(S->TransitionMask());
  EXPECT_EQ(S->TransitionMask()->constScanLine(45)[80], 90);
}
