// Previews made at once by the project object: mini previews of clips and video layers, and the
// rebuild of storyboard thumbnails (fitting, turns, rotate icons, the tile on black).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/effects/Effects.h"
#include "engine/effects/EffectsManager.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "engine/timeline/TimeLineClasses.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"
#include "support/ProjectHostRecorder.h"

namespace {

// A picture of W x H in one colour, with a red band at the left (a sixteenth of the width) so turns and
// flips show after resampling.
void PreviewsTestPicture(TBitmap32& B, int32_t W, int32_t H, TColor32 Colour) {
  B.SetSize(W, H);
  B.Clear(Colour);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < std::max(1, W / 16); ++x) B.SetPixel(x, y, 0xFFFF0000u);
}

// Clips whose pictures come from the test: the position asked for is recorded.
class TPreviewsTestVideo : public TVideoItemFile {
public:
  using TVideoItemFile::GetPreview;
  int32_t W = 200, H = 100;
  int64_t LastPosition = 0;
  void GetPreview(TBitmap32* B, const QString&) override { PreviewsTestPicture(*B, W, H, 0xFF00FF00u); }
  std::unique_ptr<TBitmap32> GetPreview(TPoint, int64_t Position, bool) override {
    LastPosition = Position;
    auto b = std::make_unique<TBitmap32>();
    PreviewsTestPicture(*b, W, H, 0xFF00FF00u);
    return b;
  }
};

class TPreviewsTestStill : public TVideoItemPhoto {
public:
  using TVideoItemPhoto::GetPreview;
  int32_t W = 200, H = 100;
  bool Empty = false;
  void GetPreview(TBitmap32* B, const QString&) override { PreviewsTestPicture(*B, W, H, 0xFF0000FFu); }
  std::unique_ptr<TBitmap32> GetPreview(TPoint, int64_t, bool) override {
    if (Empty) return nullptr;
    auto b = std::make_unique<TBitmap32>();
    PreviewsTestPicture(*b, W, H, 0xFF0000FFu);
    return b;
  }
};

QString PreviewsEffects(int32_t Angle, bool FlipH) {
  TVideoEffectsManager m;
  m.SetAngleRotate(Angle);
  if (FlipH && m.FlipHEffect()) m.FlipHEffect()->Enabled = true;
  return m.SaveToString();
}

class SplicerPreviewsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Project.StoryBoard = &Board;
    Project.NewProject();
    Board.SetFrameSize(160, 120);  // the model's ratio is 4:3
  }
  template <class T>
  T* Add(std::unique_ptr<T> V) {
    T* raw = V.get();
    Project.AddItem(std::move(V), false, true, -1, false, nullptr);
    return raw;
  }
  TFrame* Frame(int32_t I) { return Board.FrameList().GetFrame(I); }

  TProjectHostRecorder Host;
  TStoryboardModel Board;
  TProjectSplicer Project{&Host};
};

}  // namespace

TEST_F(SplicerPreviewsTest, MiniPreviewOfClips) {
  auto* photo = Add(std::make_unique<TPreviewsTestStill>());
  auto* video = Add(std::make_unique<TPreviewsTestVideo>());
  video->W = 1920;
  video->H = 1080;
  EXPECT_EQ(Project.GetMiniPreview(-1, 0, true), nullptr);
  EXPECT_EQ(Project.GetMiniPreview(2, 0, true), nullptr);
  // A photo gives a copy of its stored preview, its size unchanged.
  photo->PreviewMini().SetSize(37, 21);
  photo->PreviewMini().Clear(0xFF123456u);
  const std::unique_ptr<TBitmap32> p = Project.GetMiniPreview(0, 0, true);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Width(), 37);
  EXPECT_EQ(p->Height(), 21);
  EXPECT_NE(p.get(), &photo->PreviewMini());
  // A 1920 x 1080 picture becomes 160 x 90, from the position asked for.
  const std::unique_ptr<TBitmap32> v = Project.GetMiniPreview(1, 7000, false);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(video->LastPosition, 7000);
  EXPECT_EQ(v->Width(), 160);
  EXPECT_EQ(v->Height(), 90);
}

TEST_F(SplicerPreviewsTest, RebuildAllTakesTheMiddleOfTheCutAndCentresOnBlack) {
  auto* video = Add(std::make_unique<TPreviewsTestVideo>());
  video->CutBegin = 10000;
  video->CutEnd = 20000;
  video->W = 90;  // portrait
  video->H = 160;
  auto* still = Add(std::make_unique<TPreviewsTestStill>());
  still->Empty = true;  // no preview: the clip is skipped
  TBitmap32 before;
  before.Assign(*Frame(1)->Bitmap32);
  Project.UpdateMiniPreviewAll();
  EXPECT_EQ(video->LastPosition, 15000);
  const TBitmap32& tile = *Frame(0)->Bitmap32;
  ASSERT_EQ(tile.Width(), 160);
  ASSERT_EQ(tile.Height(), 120);
  EXPECT_EQ(tile.Pixel(3, 60), 0xFF000000u);     // black beside the portrait picture
  EXPECT_EQ(tile.Pixel(80, 60), 0xFF00FF00u);    // the picture in the middle
  EXPECT_EQ(tile.Pixel(156, 60), 0xFF000000u);
  // Fitted to the tile, then fitted to 160 x 160.
  EXPECT_NEAR(video->PreviewMini().Width(), 90, 1);
  EXPECT_EQ(video->PreviewMini().Height(), 160);
  EXPECT_EQ(Frame(1)->Bitmap32->Width(), before.Width());
}

TEST_F(SplicerPreviewsTest, TurnsFlipsAndRotateIcons) {
  struct {
    TVideoItemType Kind;
    int32_t Angle;
    int32_t Meta;  // a video file's own turn
    bool Icon;
  } const cases[] = {{tiVideo, 90, 90, false}, {tiVideo, 90, 0, true}, {tiVideo, 0, 0, false},
                     {tiPhoto, -90, 0, true},  {tiPhoto, 0, 0, false}, {tiTitle, 180, 0, true},
                     {tiTitle, 0, 0, false}};
  for (const auto& c : cases) {
    Project.NewProject();
    Board.Clear();
    TVideoItem* clip;
    if (c.Kind == tiVideo) {
      auto* v = Add(std::make_unique<TPreviewsTestVideo>());
      v->MetaInfo.AngleRotate = c.Meta;
      clip = v;
    } else {
      auto* s = Add(std::make_unique<TPreviewsTestStill>());
      s->TypeItem = c.Kind;
      clip = s;
    }
    clip->EffectsData = c.Angle ? PreviewsEffects(c.Angle, false) : QString();
    Project.UpdateMiniPreview(0);
    EXPECT_EQ(Frame(0)->IconsVisible[iiRotate], c.Icon) << c.Kind << " " << c.Angle;
    // Other kinds are turned here: a 200 x 100 picture turned by 90 stands upright.
    const bool upright = c.Kind != tiTitle && (c.Angle == 90 || c.Angle == -90);
    EXPECT_EQ(clip->PreviewMini().Height() > clip->PreviewMini().Width(), upright) << c.Kind << " " << c.Angle;
  }
}

TEST_F(SplicerPreviewsTest, VideoLayerPreviews) {
  TlayersList& lanes = Board.LayerVideoLayers();
  lanes.AppendLayer(std::make_unique<TLayerTrack>(&lanes));  // an overlay track, not a video layer
  auto* bare = new TVideoLayerTrack(&lanes);
  lanes.AppendLayer(std::unique_ptr<TLayerTrack>(bare));     // a video layer without a picture layer
  auto* track = new TVideoLayerTrack(&lanes);
  lanes.AppendLayer(std::unique_ptr<TLayerTrack>(track));
  struct TViewFree {
    void operator()(TPlxObject* O) const { O->Free(); }
  };
  std::unique_ptr<TPlxView, TViewFree> view(TPlxView::Create(nullptr));
  view->Empty();
  auto* picture = TPlxLayerPicture::Create(dynamic_cast<TPlxPage*>(view->Pages()->Item(0)));
  PreviewsTestPicture(*picture->Image()->Bitmap(), 320, 160, 0xFF00FF00u);
  track->AddPlxLayer(1, picture);
  track->EffectsData = PreviewsEffects(0, true);

  EXPECT_EQ(Project.GetMiniPreviewLayer(-1, 0, true), nullptr);
  EXPECT_EQ(Project.GetMiniPreviewLayer(0, 0, true), nullptr);
  EXPECT_EQ(Project.GetMiniPreviewLayer(1, 0, true), nullptr);
  EXPECT_EQ(Project.GetMiniPreviewLayer(3, 0, true), nullptr);
  // Without the image effects the fixed ones still apply: the red column is flipped to the right.
  const std::unique_ptr<TBitmap32> p = Project.GetMiniPreviewLayer(2, 0, false);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Width(), 160);
  EXPECT_EQ(p->Height(), 80);
  EXPECT_EQ(p->Pixel(159, 40) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(p->Pixel(0, 40) & 0xFFFFFFu, 0x00FF00u);
  // The layer's own picture is left as it was.
  EXPECT_EQ(picture->Image()->Bitmap()->Width(), 320);
}
