// Previews the project object makes at once on the user-interface thread: the main window's
// 160-pixel previews of a clip or a video layer, and the immediate rebuild of storyboard thumbnails
// after a turn, a cut or a ratio change. Each call paints through a chain of its own.
#include <memory>

#include "engine/effects/Effects.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineClasses.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/ImageUtils.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"

namespace {

constexpr int32_t kMiniPreviewSide = 160;

// A chain for one call: never the overlay-video player's.
std::unique_ptr<TVideoEffectsManager> PreviewsManager() {
  // VideoOverlayEffectPlayerFlag is cleared before the chain loads or paints anything.
  auto m = std::make_unique<TVideoEffectsManager>();
  m->VideoOverlayEffectPlayerFlag = false;
  return m;
}

std::unique_ptr<TBitmap32> PreviewsMini(std::unique_ptr<TBitmap32> B) {
  if (B) FitPictureInto(*B, kMiniPreviewSide, kMiniPreviewSide);
  return B;
}

}  // namespace

// Acts on 90, 180, 270 and -90 alone. Other values, such as 0, 45, -180 or 360, leave the picture
// unturned.
void TurnPictureByAngle(TBitmap32& B, int32_t Angle) {
  if (Angle == 90) B.Rotate90();
  else if (Angle == 180) B.Rotate180();
  else if (Angle == 270 || Angle == -90) B.Rotate270();
}

void FitPictureInto(TBitmap32& B, int32_t W, int32_t H) {
  // An empty picture or a box with a side of 0 or less is left as it is, so callers need not test
  // for either.
  if (!B.Empty() && W > 0 && H > 0) ResizeBitmap32Fit(&B, W, H, true);
}

// A null effect counts as switched off, so a getter of the chain can be passed straight in.
bool EffectSwitchedOn(const TImageEffect* E) { return E && E->Enabled; }

// A photo is answered from its stored small preview, so Position and AppyEffects play no part
// there; other kinds are composed anew at Position. The caller owns the result and can change it
// without touching the clip.
std::unique_ptr<TBitmap32> TProjectSplicer::GetMiniPreview(int32_t Index, int64_t Position, bool AppyEffects) {
  if (!StoryBoard) return nullptr;
  TVideoItem* V = FrameItem(Index);
  if (!V) return nullptr;
  if (V->TypeItem == tiPhoto) {
    // A load that left the pictures to the renderer left the small preview to be made here.
    if (V->PreviewMini().Empty() && !V->Offline())
      if (std::shared_ptr<TBitmap32> P = RatioPreview(*V)) {
        V->PreviewMini().Assign(*P);
        if (!P->Empty()) ResizeBitmap32(&V->PreviewMini(), kMiniPreviewSide, kMiniPreviewSide, true);
      }
    auto copy = std::make_unique<TBitmap32>();
    copy->Assign(V->PreviewMini());
    return copy;
  }
  std::unique_ptr<TBitmap32> P = V->GetPreview(RatioPreviewSize(), Position, true);
  if (!P) return nullptr;
  // Only titles have their chain painted here, and only on request.
  if (V->TypeItem == tiTitle && AppyEffects) {
    const std::unique_ptr<TVideoEffectsManager> manager = PreviewsManager();
    manager->LoadFromString(V->EffectsData, true, false);
    manager->OnOutputPaint(*P, false);
  }
  return PreviewsMini(std::move(P));
}

// Position is not used: the picture comes from the track's first layer, and a track whose first
// layer is not a picture with a bitmap gives null.
std::unique_ptr<TBitmap32> TProjectSplicer::GetMiniPreviewLayer(int32_t Index, int64_t, bool AppyEffects) {
  if (!StoryBoard) return nullptr;
  TlayersList& layers = StoryBoard->LayerVideoLayers();
  if (Index < 0 || Index >= layers.Count()) return nullptr;
  const TVideoLayerTrack* track = layers.GetVideoLayer(Index);
  if (!track) return nullptr;
  const auto* picture = dynamic_cast<const TPlxLayerPicture*>(track->GetPlxLayerFromIndex(0));
  if (!picture || !picture->Image() || !picture->Image()->Bitmap()) return nullptr;
  auto result = std::make_unique<TBitmap32>();
  result->Assign(*picture->Image()->Bitmap());
  const std::unique_ptr<TVideoEffectsManager> manager = PreviewsManager();
  manager->LoadFromString(track->EffectsData, true, false);
  // The chain is loaded in both cases and its image effects are then removed, so the paint below
  // runs either way.
  if (!AppyEffects) manager->ClearImageEffects();
  manager->OnOutputPaint(*result, false);
  return PreviewsMini(std::move(result));
}

// P is the working picture and comes back changed. The storyboard is used without a test, so the
// caller must have found V through FrameItem, which gives null without one. Manager is reloaded
// from V's effects, which lets one chain serve many clips in turn.
void TProjectSplicer::RebuildMiniPreview(int32_t Index, TVideoItem& V, TBitmap32& P, TVideoEffectsManager& Manager,
                                        bool Tile) {
  TFrame* frame = StoryBoard->FrameList().GetFrame(Index);
  if (!frame) return;
  Manager.LoadFromString(V.EffectsData, true, false);
  // The turn a title's chain holds (0 for a clip without effects) decides its rotate icon too.
  const int32_t angle = Manager.AngleRotate();
  if (V.TypeItem == tiTitle) {
    Manager.ClearImageEffects();
    Manager.OnOutputPaint(P, false);
  } else {
    if (Manager.SysBCSHEffect()) Manager.SysBCSHEffect()->Enabled = true;
    // The turn is made on the pixels before the chain paints and the flips after it; the ignore
    // flags tell the chain to leave both to this method.
    TurnPictureByAngle(P, angle);
    Manager.IgnoreRotate = true;
    Manager.IgnoreFlip = true;
    Manager.OnOutputPaint(P, false);
    Manager.IgnoreRotate = false;
    if (EffectSwitchedOn(Manager.FlipHEffect())) P.FlipHorz();
    if (EffectSwitchedOn(Manager.FlipVEffect())) P.FlipVert();
  }
  const int32_t tileW = StoryBoard->GetFrameWidth(), tileH = StoryBoard->GetFrameHeight();
  FitPictureInto(P, tileW, tileH);
  // The small preview is made from the picture already fitted to the tile, not from the full-size
  // one.
  V.PreviewMini().Assign(P);
  FitPictureInto(V.PreviewMini(), kMiniPreviewSide, kMiniPreviewSide);
  if (!Tile) return;

  // The tile at the storyboard's ratio with P centred on black; a ratio with a zero term or an empty
  // picture leaves the tile as it was.
  const int32_t sx = StoryBoard->StoryBoardRatioX(), sy = StoryBoard->StoryBoardRatioY();
  if (sx > 0 && sy > 0 && !P.Empty()) {
    // The width follows from the height and the ratio: a height of 90 at 16:9 gives 90 / 9 * 16 =
    // 160, so a picture 120 wide gets 20 of black on each side. The bound of 16384 stops an
    // extreme ratio from asking for a huge bitmap; 1000:1 would need 90000 here.
    const int64_t w = Round(double(P.Height()) / sy * sx);
    if (w > 0 && w <= 16384) {
      if (!frame->Bitmap32) frame->Bitmap32 = std::make_unique<TBitmap32>();
      TBitmap32& tile = *frame->Bitmap32;
      tile.SetSize(static_cast<int32_t>(w), P.Height());
      tile.Clear(0xFF000000u);
      tile.Draw(AlignRectToAspect(tile.BoundsRect(), P.Width(), P.Height(), taCenter, taVerticalCenter), P.BoundsRect(),
                P);
    }
  }
  // A video shows the icon only when its turn differs from the one in the file's own data: a file
  // marked 90 with a chain at 90 shows none.
  if (V.TypeItem == tiVideo)
    frame->SetRotateIconVisible(angle != static_cast<const TVideoItemFile&>(V).MetaInfo.AngleRotate);
  else
    frame->SetRotateIconVisible(angle != 0);
  if (frame->Bitmap32) FitPictureInto(*frame->Bitmap32, tileW, tileH);
}

void TProjectSplicer::UpdateMiniPreview(int32_t Index) {
  if (!StoryBoard) return;
  TVideoItem* V = FrameItem(Index);
  if (!V) return;
  TBitmap32 P;
  V->GetPreview(&P, QString());
  const std::unique_ptr<TVideoEffectsManager> manager = PreviewsManager();
  RebuildMiniPreview(Index, *V, P, *manager);
}

void TProjectSplicer::UpdateMiniPreviewAll() {
  if (!StoryBoard) return;
  // One chain is shared by all the clips, as RebuildMiniPreview loads it afresh for each.
  const std::unique_ptr<TVideoEffectsManager> manager = PreviewsManager();
  for (int32_t i = 0; i < StoryBoard->FrameList().Count(); ++i) UpdateMiniPreviewAt(i, true, *manager);
}

void TProjectSplicer::UpdateMiniPreviewAt(int32_t Index, bool Tile) {
  if (!StoryBoard) return;
  const std::unique_ptr<TVideoEffectsManager> manager = PreviewsManager();
  UpdateMiniPreviewAt(Index, Tile, *manager);
}

void TProjectSplicer::UpdateMiniPreviewAt(int32_t Index, bool Tile, TVideoEffectsManager& Manager) {
  TVideoItem* V = FrameItem(Index);
  if (!V) return;
  int64_t position = PreviewFirstFrame;
  if (V->TypeItem == tiVideo) {
    const auto& file = static_cast<const TVideoItemFile&>(*V);
    // A video is shown by the middle of its cut: 2000 to 10000 gives 6000.
    position = file.CutBegin + (file.CutEnd - file.CutBegin) / 2;
  }
  std::unique_ptr<TBitmap32> P = V->GetPreview(RatioPreviewSize(), position, true);
  if (!P) return;
  RebuildMiniPreview(Index, *V, *P, Manager, Tile);
}
