// The render source item: its life, its tag, its transition mask, its title page and its records.
#include <QFileInfo>

#include "engine/effects/ClipCorrection.h"
#include "engine/effects/EffectsManager.h"
#include "engine/media/ImagePlayerDocument.h"
#include "engine/render/RenderJob.h"
#include "engine/transitions/MaskTransitions.h"
#include "foundation/UtilsPicture.h"
#include "foundation/AppLog.h"
#include "plx/PlxUtils.h"

// Turns a timeline item into the flat record the renderer works from, and runs a TVideo from
// construction to teardown. RenderClipOf copies the fields it needs out of the item, while TVideo
// owns two encoder back-ends that carry the same tag. The transition mask and the picture objects
// are loaded and released apart from the encoders, so they can be dropped while the TVideo lives
// on. DrawTitleAtTime draws only while the title view and its bitmap exist, and does nothing after
// FreePictureObjects.
void TRenderAudioList::ResetEndFileName() {
  for (TRenderAudioFile& F : AudioFiles) F.EndFile.clear();
}

TRenderClip RenderClipOf(const TVideoItem& Item) {
  TRenderClip C;
  C.TypeItem = Item.TypeItem;
  C.Duration = Item.Duration;
  C.PositionInfo = Item.PositionInfo;
  C.PictureSize = Item.Size;
  // A photo or title carries its own size, which replaces the general Size taken above.
  if (auto* Photo = dynamic_cast<const TVideoItemPhoto*>(&Item)) C.PictureSize = Photo->PhotoSize;
  if (auto* Title = dynamic_cast<const TVideoItemTitles*>(&Item)) {
    C.PictureSize = Title->TitleSize;
    C.AnimatedLayers = Title->FAnimatedLayers;
  }
  C.OrigSize = Item.OrigSize;
  C.AngleRotate = Item.GetAngleRotate();
  C.LayersData = Item.LayersData;
  C.PlxTempDir = Item.PlxTempDir();
  C.UpdateVideo = Item.UpdateVideo;
  C.PanZoomInfo = Item.PanZoomInfo;
  C.BlurInfo = Item.BlurInfo;
  return C;
}

TVideo::TVideo(TfrmMain* AParentForm) : ParentForm(AParentForm) {
  EncoderNew = std::make_unique<TFFEncoder>();
  EncoderOld = std::make_unique<TEncoderOld>();
  FOA = std::make_unique<TFrameOutputAdapter>();
  FOA_Old = std::make_unique<TFOA_Old>();
  // This has to follow the creation of both encoders, because SetTag skips a null one. The value
  // -1 means that no clip index is assigned.
  SetTag(-1);
  FManagerEffect = std::make_unique<TVideoEffectsManager>();
  FManagerEffect->VideoOverlayEffectPlayerFlag = false;
  FEffectsQt = std::make_unique<TVlmQtEffects>();
}

TVideo::~TVideo() {
  try {
    // Frames and both encoders are stopped before the adapters, effects and pictures are released.
    Frames.Stop();
    if (EncoderNew) EncoderNew->Stop(true);
    if (EncoderOld) EncoderOld->Stop(true);
    EncoderNew.reset();
    EncoderOld.reset();
    FOA.reset();
    FOA_Old.reset();
    FManagerEffect.reset();
    FEffectsQt.reset();
    FreeTransitionMask();
    FCensors = nullptr;
    FreePictureObjects();
  } catch (...) {
  }
}

void TVideo::SetTag(int32_t Value) {
  if (EncoderNew) EncoderNew->Tag = Value;
  if (EncoderOld) EncoderOld->Settag(Value);
  FTag = Value;
}

void TVideo::FreeManagerEffect() { FManagerEffect.reset(); }

QString TVideo::TransitionMaskFolder() { return AppPath + QStringLiteral("Transitions/Mask/"); }

void TVideo::LoadTransitionMask(int32_t FrameWidth, int32_t FrameHeight) {
  // Resetting first means that each early return below leaves index -1 and a null picture, not the
  // previous mask.
  FTransitionData.TransitionIndex = -1;
  FTransitionData.TransitionMask = QImage();
  // Transition 200 gives 19 and so loads 19.jpg, while 241 gives 60 and is refused.
  const int32_t Number = Transition.Index - 181;
  // The mask pictures are numbered 0 .. 59 for the transitions 181 .. 240.
  if (Number < 0 || Number > 59 || FrameWidth < 1 || FrameHeight < 1 || FrameWidth > 16384 || FrameHeight > 16384)
    return;
  const QString FileName = TransitionMaskFolder() + QString::number(Number) + QStringLiteral(".jpg");
  if (!QFileInfo::exists(FileName)) return;
  const std::shared_ptr<const QImage> Mask = MaskTransitions::BuildTransitionMask(FileName, FrameWidth, FrameHeight);
  if (!Mask) {
    AppLog->LogW(QStringLiteral("TVideo.LoadTransitionMask: ") + FileName + QStringLiteral(": not a picture"));
    return;
  }
  FTransitionData.TransitionMask = *Mask;
  // The index is set last, so within this method it names a transition only once its mask is in
  // place.
  FTransitionData.TransitionIndex = Transition.Index;
}

void TVideo::FreeTransitionMask() {
  FTransitionData.TransitionMask = QImage();
  FTransitionData.TransitionIndex = -1;
}

void TVideo::FreePictureObjects() {
  BmpOrigPhoto.reset();
  BmpPhotoPanZoom.reset();
  BitMap.reset();
  ManagerStaticEffect.reset();
  PLX.reset();
  PicturePrepared = false;
}

void TVideo::DrawTitleAtTime(int64_t Duration, int64_t Time) {
  if (!PLX || !BmpOrigPhoto) return;
  FPlxPrevTime = -1;
  FPlxNextTime = -1;
  // Wiping the bitmap keeps the picture drawn for an earlier time from showing through.
  BmpOrigPhoto->Clear(0);
  PLX->UpdateLayers(Time, FPlxPrevTime, FPlxNextTime, Duration, FPlxUpdateVisibleLayerLock);
  if (!BmpOrigPhoto->Empty()) PLX->PrintFirstPage(*BmpOrigPhoto);
}
