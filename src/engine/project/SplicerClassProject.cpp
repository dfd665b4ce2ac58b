// The project object: the clips kept in step with the storyboard's frames, their adding,
// inserting, copying, duplicating and deleting, and the project's duration.
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cmath>

#include "engine/effects/Effects.h"
#include "engine/effects/EffectsLevelsCurves.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsRotate.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/media/DVDRipping.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/ProjectLoadCache.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardLayoutHold.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClassRecent.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineFramesPaint.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "foundation/Utils.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/UtilsGeometry.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"

const QString TProjectSplicer::DefaultName = QStringLiteral("Новый проект");

namespace {

// Clip lengths are 64-bit while frames take 32-bit ones. A value too large is pinned to 2147483647
// instead of wrapping to a negative length.
int32_t ProjectSat32(int64_t V) { return static_cast<int32_t>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); }

// A copy of Src fitted, keeping its aspect, into W x H.
void ProjectFitCopy(const TBitmap32& Src, TBitmap32& Dst, int32_t W, int32_t H) {
  // Dst is replaced even when Src is empty, which is how AddItem blanks a small preview by passing
  // a new TBitmap32.
  Dst.Assign(Src);
  if (!Dst.Empty() && W > 0 && H > 0) ResizeBitmap32(&Dst, W, H, true);
}

// Src drawn centred, keeping its aspect, on a transparent W x H bitmap.
std::unique_ptr<TBitmap32> ProjectCentred(const TBitmap32& Src, int32_t W, int32_t H) {
  // A storyboard without a ratio passes 0 here and gets null, so callers test the picture before
  // using it.
  if (W <= 0 || H <= 0 || W > 16384 || H > 16384) return nullptr;
  auto R = std::make_unique<TBitmap32>(W, H);
  R->Clear(0);
  if (!Src.Empty())
    R->Draw(AspectFitRect(R->BoundsRect(), Src.Width(), Src.Height(), taCenter, taVerticalCenter), Src.BoundsRect(),
            Src);
  return R;
}

}  // namespace

TProjectSplicer::TProjectSplicer(IProjectHost* Host)
    : RecentFile(std::make_unique<TRecentFile>()), AudioList(std::make_unique<TAudioList>()), FHost(Host) {
  // Set before SetCaption, which sends Name to the host.
  Name = DefaultName;
  SetCaption();
  GetProjectVersion(FPrjMajor, FPrjMinor);
}

TProjectSplicer::~TProjectSplicer() {
  // A copy being written is completed before the project goes: a quit loses no autosave.
  WaitBackupWritten();
  // Called directly, since Clear would refuse while a load is flagged. The storyboard must still
  // exist at this point, because ClearProject empties it; the pointer is dropped, not deleted,
  // afterwards.
  ClearProject();
  StoryBoard = nullptr;
}

void TProjectSplicer::SetCaption() {
  if (FHost) FHost->SetCaption(Name);
}

// A load works on the clips: a clear from an event during it would free them under its feet.
bool TProjectSplicer::RefuseDuringLoad(const char* Operation) const {
  if (!FPrjLoadFlag) return false;
  if (AppLog) AppLog->LogW(QStringLiteral("TProjectSplicer.%1 ignored during a project load").arg(QLatin1String(Operation)));
  return true;
}

// The guarded way to ClearProject: refused during a load, and held until a backup being written is
// done.
void TProjectSplicer::Clear() {
  if (RefuseDuringLoad("Clear")) return;
  WaitBackupWritten();
  ClearProject();
}

// Does the work without a load check and without waiting for a backup, so callers must see to
// both. The clips are freed before the storyboard is emptied, so in between the frames point at
// clips that are gone; nothing put in that stretch may read them.
void TProjectSplicer::ClearProject() {
  for (auto& Item : List) {
    try {
      if (Item && Item->AudioList) Item->AudioList->AudioFiles.clear();
      Item.reset();
    } catch (...) {
      // One clip that fails to free does not stop the others.
    }
  }
  FAside.clear();
  AudioList->AudioFiles.clear();
  List.clear();
  // The clips' elements kept for the autosave copies went with their clips.
  FBackupClips.reset();
  FBackupClipsWarm = false;
  if (StoryBoard) StoryBoard->Clear();
  Name = DefaultName;
  FLayersData.clear();
  FVideoPostCard = false;
}

void TProjectSplicer::NewProject() {
  if (RefuseDuringLoad("NewProject")) return;
  WaitBackupWritten();
  ResetToNewProject();
}

// Follows ClearProject with the settings that belong to a new project. It has no guards of its
// own; NewProject adds them.
void TProjectSplicer::ResetToNewProject() {
  FProjectFilesExists = true;
  if (FHost) FHost->PlayerVideoLayersSetLevelCount(0);
  Modified = false;
  try {
    ClearProject();
    if (StoryBoard) {
      StoryBoard->Clear();
      StoryBoard->Repaint();
      StoryBoard->SetScale(12.0);
      StoryBoard->Resize();
      StoryBoard->ResetRecordsSelectInterval();
    }
  } catch (...) {
    // The reset goes on whatever the storyboard did.
  }
  // These two calls come before FFileNameBkp and FFileNameBkpOld are cleared below. Keep that
  // order, or the names would be gone when they run.
  DelFileNameBkp();
  DelFileNameBkpOld();
  // ClearProject has set DefaultName, which the generated name now replaces; the caption is sent
  // after that.
  Name = GenPrjCurrentName();
  SetPrjFileName(QString());
  SetCaption();
  // Set a second time, so the project starts unmodified whatever the calls above did to the flag.
  Modified = false;
  FMixMusic = true;
  FMixVol = 32;
  TextStyleCurIndex = 0;
  FProjectDuration = 0;
  // BuildFrame raises the counter before using it, so the first clip of the new project gets ID 1.
  FFrameIdCounter = 0;
  FLayersData.clear();
  PlxParamsLayers.clear();
  FFileNameBkp.clear();
  FFileNameBkpOld.clear();
  ResetLayerIdCounter();
  FProjectFiles.clear();
}

void TProjectSplicer::SetRatio(const TPoint& Value) {
  if (Value.X != FRatio.X || Value.Y != FRatio.Y) FRatio = Value;
}

// The pointer is borrowed: the clip belongs to List or FAside. Callers such as TransitionRoom ask
// for Index - 1 and Index + 2 without a range check and count on null for a place outside the
// list, so GetFrame has to keep answering that way.
TVideoItem* TProjectSplicer::FrameItem(int32_t Index) const {
  if (!StoryBoard) return nullptr;
  const TFrame* Frame = StoryBoard->FrameList().GetFrame(Index);
  return Frame ? Frame->DataPointer : nullptr;
}

// ---- Frames ----

void TProjectSplicer::SetFrameMedia(TFrame& Frame, TVideoItem* VideoItem, bool AddVolumePoints) {
  // Serves new frames from BuildFrame and existing ones from RelinkClip, so it also has to
  // overwrite what an earlier medium left, such as the file names.
  Frame.FileName.clear();
  const TCuttingMode Both = CuttingBit(ctLeft) | CuttingBit(ctRight);
  if (VideoItem->TypeItem == tiVideo) {
    auto* V = static_cast<TVideoItemFile*>(VideoItem);
    // The frame is as long as the cut and can be drawn out to the whole file: a cut of 2000 to
    // 9000 in a file of 60000 gives a duration of 7000 and a maximum of 60000.
    Frame.SetDuration(ProjectSat32(V->CutEnd - V->CutBegin));
    Frame.SetMaxDuration(ProjectSat32(V->Duration));
    const double FD = V->FrameDuration();
    // A frame cannot be shorter than one picture of the video. Converting a NaN or an out-of-range
    // double to int is undefined in C++, so such values become 0; 33.37 becomes 33.
    Frame.SetMinDuration(std::isfinite(FD) && FD >= 0 && FD < 2147483647.0 ? int32_t(Trunc(FD)) : 0);
    Frame.CutMode = Both;
    // The left edge goes to 0 first so the new right edge is not set below an old left one. On a
    // relinked frame cut at 50000 to 60000, setting the right edge to 9000 at once would put it
    // before the left.
    Frame.SetCutLeft(0);
    Frame.SetCutRight(V->CutEnd);
    Frame.SetCutLeft(V->CutBegin);
    Frame.SetSpeed(V->UpdateVideo.SpeedVideo);
    Frame.FileName = V->VideoFile;
    Frame.Name = V->isFootage() ? QString() : ClipSourceName(V->VideoFile);
    Frame.GainVolume = V->GainVolume;
    // An empty wave file name marks a frame without sound, which RelinkClip relies on. The default
    // points are added to those already there, so pass AddVolumePoints as false for a frame that
    // has, or will be given, an envelope.
    if (V->AudioStreamCount() > 0) {
      Frame.WavePaintData->FileName = V->VideoFile;
      if (AddVolumePoints) {
        Frame.VolumeMapControl->AddDefPoint(V->CutBegin);
        Frame.VolumeMapControl->AddDefPoint(V->CutEnd);
      }
    } else {
      Frame.WavePaintData->FileName.clear();
    }
    Frame.SetIsVideo(true);
    if (Frame.FramesPaintData) {
      Frame.FramesPaintData->FrameRate = V->FrameRate;
      Frame.FramesPaintData->FrameWidth = int32_t(V->VideoSize.X);
      Frame.FramesPaintData->FrameHeight = int32_t(V->VideoSize.Y);
      // A load asks for every clip; most clips share one effects text.
      TProjectLoadCache* Cache = FPrjLoadFlag ? CurrentProjectLoadCache() : nullptr;
      Frame.FramesPaintData->Angle =
          Cache ? Cache->AngleRotate(V->EffectsData, [V] { return V->GetAngleRotate(); }) : V->GetAngleRotate();
      // Angle above is the value of the moment, while this function asks the clip again. It holds
      // a plain pointer to the clip, so it must not be called once the clip is freed.
      Frame.FramesPaintData->GetAngleRotateFunc = [V] { return V->GetAngleRotate(); };
    }
  } else {
    Frame.SetDuration(VideoItem->Duration);
    Frame.CutMode = Both;
    Frame.SetCutLeft(0);
    // Reads the duration back from the frame, so the right edge agrees with what the frame holds.
    Frame.SetCutRight(Frame.Duration());
    Frame.Name.clear();
    if (VideoItem->TypeItem == tiPhoto) {
      const auto* P = static_cast<TVideoItemPhoto*>(VideoItem);
      Frame.Name = QFileInfo(P->PhotoFile).fileName();
      Frame.FileName = P->PhotoFile;
    }
    Frame.WavePaintData->FileName.clear();
  }
}

// Needs a storyboard, which its callers check. The frame is not yet in the list and only borrows
// the clip, so the caller must give the clip an owner. With GenerateID false the clip keeps the ID
// it came with.
std::unique_ptr<TFrame> TProjectSplicer::BuildFrame(TVideoItem* VideoItem, bool GenerateID, bool AddVolumePoints) {
  auto Frame = std::make_unique<TFrame>(&StoryBoard->FrameList());
  SetFrameMedia(*Frame, VideoItem, AddVolumePoints);
  if (GenerateID) VideoItem->SetID(++FFrameIdCounter);
  Frame->SetEffectGroup(1);
  Frame->SetEffectDuration(VideoItem->Transition.Duration);
  Frame->SetEffectIndex(VideoItem->Transition.Index);
  Frame->DataPointer = VideoItem;
  Frame->TextEnabled = false;
  return Frame;
}

TPoint TProjectSplicer::ShownPreviewBox() const {
  constexpr int32_t MiniSide = 160;
  if (!StoryBoard) return TPoint(MiniSide, MiniSide);
  // Neither side goes below 160, as the small preview is made from the same picture: a tile of 120
  // x 90 gives a box of 160 x 160, one of 200 x 120 gives 200 x 160.
  return TPoint(std::max(StoryBoard->GetFrameWidth(), MiniSide), std::max(StoryBoard->GetFrameHeight(), MiniSide));
}

TPoint TProjectSplicer::RatioPreviewSize() const {
  const TPoint Ratio = StoryBoard ? TPoint(StoryBoard->StoryBoardRatioX(), StoryBoard->StoryBoardRatioY()) : TPoint();
  // A tile is composed at the storyboard's source size, or at the size it is shown at when that
  // size is not usable or smaller (a chosen ratio's own terms, 16 x 9, would give a blur).
  const TPoint Shown = PreviewShownSize(Ratio, ShownPreviewBox());
  // One side reaching the shown size is enough to keep the source size. AddItem compares a
  // ready-made picture with this result, so a picture composed for another size is not used.
  return PreviewSizeUsable(Ratio) && (Ratio.X >= Shown.X || Ratio.Y >= Shown.Y) ? Ratio : Shown;
}

std::shared_ptr<TBitmap32> TProjectSplicer::RatioPreview(TVideoItem& VideoItem) const {
  const TPoint Size = RatioPreviewSize();
  TProjectLoadPhase Phase(&TProjectLoadTimes::Pictures);
  // A load adds a clip and then updates it: both take the one picture composed for it (a clip
  // drawn through an editor's document is composed afresh).
  TProjectLoadCache* Cache = FPrjLoadFlag && !VideoItem.PaintPLX ? CurrentProjectLoadCache() : nullptr;
  // Cache is null outside a load, and then both cache steps are skipped. The picture returned can
  // be shared with the cache, so a caller that wants to resize it copies it into its own bitmap
  // first, as AddItem does.
  if (Cache)
    if (std::shared_ptr<TBitmap32> Kept = Cache->TakeComposed(&VideoItem, Size)) return Kept;
  std::shared_ptr<TBitmap32> Picture = VideoItem.GetPreview(Size, PreviewFirstFrame, false);
  if (Cache && Picture) Cache->KeepComposed(&VideoItem, Size, Picture);
  return Picture;
}

void TProjectSplicer::SetImproveIcon(TFrame& Frame, const TVideoItem& V) const {
  const TUpdateVideo& U = V.UpdateVideo;
  // Looks at the clip's own picture settings alone. Curves and other effects of the chain are
  // taken into account in UpdateItem.
  Frame.SetImproveIconVisible(U.Brightness != 0 || U.Contrast != 0 || U.Saturation != 0 || U.Hue != 0 ||
                              U.AutoLevels || U.AutoContrastAndSatur || U.VideoStabFilter > 0);
}

// Must run before the new frame is inserted, while Index still names the clip that will be pushed
// back. Without a clip at Index it does nothing.
void TProjectSplicer::MakeRoomForDrop(TVideoItem* VideoItem, int32_t Index) {
  TVideoItem* Target = FrameItem(Index);
  if (!Target) return;
  int64_t TimeStart = Target->time_offset_us / 1000;
  // The start is in milliseconds, moved on by half of the transition before it: an offset of
  // 10000000 microseconds after a transition of 1000 gives 10500.
  if (Index > 0)
    if (const TVideoItem* Before = FrameItem(Index - 1)) TimeStart += Before->Transition.Duration / 2;
  // A speed of 0, below 0 or not a number counts as 1.
  const double Speed = EffectiveSpeed(VideoItem->UpdateVideo.SpeedVideo);
  // The lanes move by the new clip's playing time less its transition: a cut of 8000 at speed 1
  // with a transition of 1000 moves them by 7000.
  const int64_t Shift = Round(double(VideoItem->CutDuration()) / Speed - VideoItem->Transition.Duration);
  // The lanes of this project's own storyboard move, never another project's.
  if (StoryBoard->LayerLayersLink()) StoryBoard->MoveLayers(StoryBoard->LayerLayers(), TimeStart, Shift);
  if (StoryBoard->LayerVideoLayersLink()) StoryBoard->MoveLayers(StoryBoard->LayerVideoLayers(), TimeStart, Shift);
  if (StoryBoard->MusicTracksLink()) StoryBoard->MoveTracks(StoryBoard->LayerMusic(), TimeStart, Shift);
  if (StoryBoard->RecordsTracksLink()) StoryBoard->MoveTracks(StoryBoard->LayerRecords(), TimeStart, Shift);

  // The new clip takes the place of Target, so the offsets are copied before the loop below pushes
  // Target itself along.
  VideoItem->time_offset_abs = Target->time_offset_abs;
  VideoItem->time_offset_us = Target->time_offset_us;
  const int64_t Length = VideoItem->TypeItem == tiVideo ? static_cast<TVideoItemFile*>(VideoItem)->CutEnd -
                                                             static_cast<TVideoItemFile*>(VideoItem)->CutBegin
                                                       : VideoItem->Duration;
  const int64_t Delta = (Length - VideoItem->Transition.Duration) * 1000;
  const int64_t DeltaUs = Trunc(double(Delta) / Speed);
  // The loop starts with Target. The new clip is not among the frames yet, so its own offsets stay
  // put.
  for (int32_t i = Index; i < StoryBoard->FrameList().Count(); ++i)
    if (TVideoItem* C = FrameItem(i)) {
      C->time_offset_abs += Delta;
      C->time_offset_us += DeltaUs;
    }
}

void TProjectSplicer::ComposePreviewItem(TBitmap32& PreviewItem, TPoint Ratio, TBitmap32& Tile) {
  // The caller's bitmap itself is resized. A square picture of 1000 x 1000 on a tile of 1920 x
  // 1080 becomes 1080 x 1080, with 420 of black on either side.
  ResizeBitmap32(&PreviewItem, Ratio.X, Ratio.Y, true);
  Tile.SetSize(Ratio.X, Ratio.Y);
  Tile.Clear(0xFF000000u);
  Tile.Draw(AspectFitRect(Tile.BoundsRect(), PreviewItem.Width(), PreviewItem.Height(), taCenter, taVerticalCenter),
            PreviewItem.BoundsRect(), PreviewItem);
}

// Takes over the clip and gives the index of its frame, or -1 without a clip or a storyboard. The
// picture comes from the first source that applies: PreviewItem, then Composed, then none when a
// load leaves pictures for later, then RatioPreview. An exception is logged and not passed on.
int32_t TProjectSplicer::AddItem(std::unique_ptr<TVideoItem> VideoItem, bool Drop, bool GenerateID, int32_t Index,
                                 bool AddVolumePoints, TBitmap32* PreviewItem, TComposedPicture* Composed) {
  if (!VideoItem || !StoryBoard) return -1;
  int32_t Result = -1;
  try {
    TVideoItem* V = VideoItem.get();
    std::unique_ptr<TFrame> Frame = BuildFrame(V, GenerateID, AddVolumePoints);
    if (V->TypeItem == tiVideo) Frame->SetMuteIconVisible(V->Mute);

    const int32_t RX = StoryBoard->StoryBoardRatioX(), RY = StoryBoard->StoryBoardRatioY();
    const bool RatioKnown = RX != 0 && RY != 0;
    bool RenderLater = false;
    // The mini preview is made from the frame's picture before it shrinks to the tile.
    if (PreviewItem && !PreviewItem->Empty()) {
      if (RatioKnown) {
        ComposePreviewItem(*PreviewItem, TPoint(RX, RY), *Frame->Bitmap32);
      } else {
        Frame->Bitmap32->Assign(*PreviewItem);
      }
      ProjectFitCopy(*Frame->Bitmap32, V->PreviewMini(), 160, 160);
    } else if (Composed) {
      // A picture composed for another size than the present one is dropped, and the clip is
      // queued for rendering instead. AssignTaking hands over the pixels, so do not use
      // Composed->Picture after this.
      if (Composed->Picture && !Composed->Picture->Empty() && Composed->At == RatioPreviewSize()) {
        Frame->Bitmap32->AssignTaking(*Composed->Picture);
        ProjectFitCopy(*Frame->Bitmap32, V->PreviewMini(), 160, 160);
      } else {
        ProjectFitCopy(TBitmap32(), V->PreviewMini(), 160, 160);
        RenderLater = true;
      }
    } else if (FPrjLoadFlag && LoadPicturesLater) {
      // The tile and the small preview stay empty; GetMiniPreview later makes a photo's small one
      // when asked.
      ProjectFitCopy(TBitmap32(), V->PreviewMini(), 160, 160);
    } else if (std::shared_ptr<TBitmap32> P = RatioPreview(*V)) {
      Frame->Bitmap32->Assign(*P);
      ProjectFitCopy(*P, V->PreviewMini(), 160, 160);
    } else {
      ProjectFitCopy(TBitmap32(), V->PreviewMini(), 160, 160);
    }
    if (!Frame->Bitmap32->Empty())
      ResizeBitmap32(Frame->Bitmap32.get(), StoryBoard->GetFrameWidth(), StoryBoard->GetFrameHeight(), true);

    // The clip goes to the end of List even when its frame is dropped in the middle.
    // UpdateFromTimeLine is what brings List back into frame order.
    List.push_back(std::move(VideoItem));
    TFrameList& Frames = StoryBoard->FrameList();
    // Every clip is added this way, so each one walks all the others: only a selected one is
    // deselected (an unselected one would only be written again).
    for (int32_t i = 0; i < Frames.Count(); ++i) {
      TFrame* F = Frames.GetFrame(i);
      if (F->Select() || F->SelectEffect()) F->SetSelect(false);
      F->TextEnabled = false;
    }
    // Frame is moved into the list below; this pointer still reaches the same object afterwards.
    TFrame* Placed = Frame.get();
    if (Drop) {
      Index = std::max(0, Index);
      // Clips are pushed back before the insertion, and only when one stands at Index; a drop at
      // the end moves nothing.
      if (Frames.Count() > 0 && Index < Frames.Count()) MakeRoomForDrop(V, Index);
      Result = Frames.InsertFrame(Index, std::move(Frame));
    } else {
      Result = Frames.AddFrame(std::move(Frame));
    }
    Placed->SetSelect(true);
    Placed->TextEnabled = false;
    SetImproveIcon(*Placed, *V);
    // Queued only now, since the queue takes the frame's index, which is known once the frame is
    // placed.
    if (RenderLater && Result >= 0) ThumbnailQueueAddUnique(Result);
    StoryBoard->InvalidateComponent();
    // Under a layout hold the resize is left out, which spares a layout for each clip when many
    // are added.
    if (!TStoryboardLayoutHold::Held(StoryBoard)) StoryBoard->Resize();
  } catch (...) {
    if (AppLog) AppLog->LogE(QStringLiteral("TProjectSplicer.AddItem except"));
  }
  return Result;
}

// Unlike AddItem, this leaves the clip in FAside and the selection alone. The caller must then
// bring it into List, through TakeAside as DoubleItem does or by UpdateFromTimeLine. The returned
// pointer is borrowed.
TVideoItem* TProjectSplicer::InsertItem(int32_t Index, std::unique_ptr<TVideoItem> VideoItem, bool GenerateID,
                                        bool AddVolumePoints, bool MoveLayers, TBitmap32* PreviewItem) {
  if (!VideoItem || !StoryBoard) return nullptr;
  TVideoItem* V = VideoItem.get();
  std::unique_ptr<TFrame> Frame = BuildFrame(V, GenerateID, AddVolumePoints);
  if (PreviewItem && !PreviewItem->Empty()) {
    Frame->Bitmap32->Assign(*PreviewItem);
    ProjectFitCopy(*PreviewItem, V->PreviewMini(), 160, 160);
  } else if (std::shared_ptr<TBitmap32> P = RatioPreview(*V)) {
    Frame->Bitmap32->Assign(*P);
    ProjectFitCopy(*P, V->PreviewMini(), 160, 160);
  }
  if (!Frame->Bitmap32->Empty())
    ResizeBitmap32(Frame->Bitmap32.get(), StoryBoard->GetFrameWidth(), StoryBoard->GetFrameHeight(), true);
  Index = std::max(0, Index);
  if (MoveLayers && Index < StoryBoard->FrameList().Count()) MakeRoomForDrop(V, Index);
  TFrame* Placed = Frame.get();
  // The clip gets its owner before its frame enters the storyboard, so no frame there points at an
  // unowned clip.
  FAside.push_back(std::move(VideoItem));
  StoryBoard->InsertFrame(Index, std::move(Frame));
  SetImproveIcon(*Placed, *V);
  return V;
}

// ---- Copies ----

void TProjectSplicer::CopyItem(const TVideoItem* FromItem, TVideoItem* ToItem) {
  if (!FromItem || !ToItem) return;
  if (FromItem->TypeItem != ToItem->TypeItem)
    throw Exception(QStringLiteral("A clip can only be copied into a clip of its own kind"));
  ToItem->TypeItem = FromItem->TypeItem;
  ToItem->Duration = FromItem->Duration;
  ToItem->Transition = FromItem->Transition;
  ToItem->AudioList->AudioFiles = FromItem->AudioList->AudioFiles;
  ToItem->UpdateVideo = FromItem->UpdateVideo;
  ToItem->PositionInfo = FromItem->PositionInfo;
  ToItem->CropInfo = FromItem->CropInfo;
  ToItem->BlurInfo = FromItem->BlurInfo;
  ToItem->Data = FromItem->Data;
  ToItem->EffectsData = FromItem->EffectsData;
  ToItem->EffectsQtData = FromItem->EffectsQtData;
  ToItem->OrigSize = FromItem->OrigSize;
  ToItem->Volume = FromItem->Volume;
  ToItem->SetUseBackgroundColor(FromItem->UseBackgroundColor());
  ToItem->SetBackgroundColor(FromItem->BackgroundColor());
  ToItem->PanZoomInfo = FromItem->PanZoomInfo;
  ToItem->GainVolume = FromItem->GainVolume;
  ToItem->ShareOfflineOf(*FromItem);

  // The layer document travels through the clips' own packed files, so that its pictures land in
  // the copy's own work folder. The source's file is brought up to date (from a cached pack when the
  // document is unchanged); work-folder files, none flushed to disk: see ProjectPLX.
  FromItem->PackLayerDocument(QString());
  // Removed first, so that a copy that fails cannot leave the target's former document to be
  // loaded below.
  QFile::remove(ToItem->ProjectPLX);
  ReplaceFileWithCopy(FromItem->ProjectPLX, ToItem->ProjectPLX, TFileDurability::Replaced);
  QString ErrorKey;
  ToItem->LoadPlxTemplateFromFile(ErrorKey, ToItem->ProjectPLX);

  switch (FromItem->TypeItem) {
    case tiVideo: {
      const auto* F = static_cast<const TVideoItemFile*>(FromItem);
      auto* T = static_cast<TVideoItemFile*>(ToItem);
      T->VideoFile = F->VideoFile;
      T->VideoSize = F->VideoSize;
      T->CutBegin = F->CutBegin;
      T->CutEnd = F->CutEnd;
      T->AudioStreamIndex = F->AudioStreamIndex;
      T->FAudioStreamCount = F->FAudioStreamCount;
      T->FrameRate = F->FrameRate;
      T->DARInfo = F->DARInfo;
      T->DARUserInfo = F->DARUserInfo;
      T->Mute = F->Mute;
      T->MetaInfo = F->MetaInfo;
      T->FFrameDuration = F->FFrameDuration;
      T->FAudioDelayRelativeToVideo = F->FAudioDelayRelativeToVideo;
      break;
    }
    case tiPhoto: {
      auto* T = static_cast<TVideoItemPhoto*>(ToItem);
      T->PhotoFile = static_cast<const TVideoItemPhoto*>(FromItem)->PhotoFile;
      T->PhotoSize = static_cast<const TVideoItemPhoto*>(FromItem)->PhotoSize;
      break;
    }
    case tiSlide: {
      auto* T = static_cast<TVideoItemSlide*>(ToItem);
      T->SlideFile = static_cast<const TVideoItemSlide*>(FromItem)->SlideFile;
      T->SlideSize = static_cast<const TVideoItemSlide*>(FromItem)->SlideSize;
      break;
    }
    case tiTitle: {
      const auto* F = static_cast<const TVideoItemTitles*>(FromItem);
      auto* T = static_cast<TVideoItemTitles*>(ToItem);
      T->TitleFile.clear();
      if (!F->TitleFile.isEmpty()) {
        const QString Copy = T->PlxTempDir() + QFileInfo(F->TitleFile).fileName();
        // When both clips share a folder the two paths are equal, and removing the copy would
        // delete the source's file.
        if (Copy != F->TitleFile) {
          QFile::remove(Copy);
          ReplaceFileWithCopy(F->TitleFile, Copy, TFileDurability::Replaced);
        }
        T->TitleFile = Copy;
      }
      T->TitleSize = F->TitleSize;
      break;
    }
    default: break;
  }
  // FCensors is filled through the target's own list, which CreateCensors has to make first.
  if (FromItem->Censors() && FromItem->Censors()->Count() > 0) {
    ToItem->CreateCensors();
    ToItem->FCensors->Assign(*FromItem->Censors());
  }
}

std::unique_ptr<TVideoItem> TProjectSplicer::DuplicateItem(const TVideoItem& Source) {
  std::unique_ptr<TVideoItem> Item = CreateVideoItem(Source.TypeItem);
  if (!Item) return nullptr;
  const bool Layered = Source.TypeItem == tiSlide || Source.TypeItem == tiTitle;
  // The folder is copied before CopyItem, so the files that CopyItem writes for the new clip come
  // last and are not overwritten by the folder copy.
  if (Layered) CopyFolder(Source.PlxTempDir(), Item->PlxTempDir(), true);
  CopyItem(&Source, Item.get());
  if (Source.TypeItem == tiSlide) {
    auto* T = static_cast<TVideoItemSlide*>(Item.get());
    // CopyItem does not set the template path. It is rebuilt here from the file name in the new
    // clip's folder, so the duplicate does not depend on the source's folder.
    T->SlideTemplateFile =
        T->PlxTempDir() + QFileInfo(static_cast<const TVideoItemSlide&>(Source).SlideTemplateFile).fileName();
  } else if (Source.TypeItem == tiTitle) {
    auto* T = static_cast<TVideoItemTitles*>(Item.get());
    T->TitleTemplateFile =
        T->PlxTempDir() + QFileInfo(static_cast<const TVideoItemTitles&>(Source).TitleTemplateFile).fileName();
  }
  return Item;
}

// The duplicate stands right after its source: doubling frame 2 puts the copy at 3. It gets a new
// ID, and no default volume points.
void TProjectSplicer::DoubleItem(int32_t Index, bool MoveLayers) {
  const TVideoItem* Source = FrameItem(Index);
  if (!Source) return;
  std::unique_ptr<TVideoItem> Item = DuplicateItem(*Source);
  if (!Item) return;
  TVideoItem* Placed = InsertItem(Index + 1, std::move(Item), true, false, MoveLayers, nullptr);
  // InsertItem has left the clip in FAside; it is moved to the matching place in List, or to the
  // end if List is shorter. Source stays valid through this, since List holds pointers and
  // inserting does not move the clips themselves.
  std::unique_ptr<TVideoItem> Own = TakeAside(Placed);
  const size_t At = size_t(Index) + 1;
  if (At < List.size())
    List.insert(List.begin() + std::ptrdiff_t(At), std::move(Own));
  else
    List.push_back(std::move(Own));
  Placed->PositionInfo = Source->PositionInfo;
  Placed->CropInfo = Source->CropInfo;
  StoryBoard->Repaint();
}

// ---- Deleting and rebuilding ----

std::unique_ptr<TVideoItem> TProjectSplicer::TakeAside(TVideoItem* Item) {
  // Gives ownership to the caller, or null when the clip is not in FAside. The pointer is moved
  // out before the entry is erased, otherwise the erase would free the clip.
  for (auto It = FAside.begin(); It != FAside.end(); ++It)
    if (It->get() == Item) {
      std::unique_ptr<TVideoItem> Own = std::move(*It);
      FAside.erase(It);
      return Own;
    }
  return nullptr;
}

// Erasing the entry frees the clip. If List does not have it, the pointer that TakeAside returns
// is dropped at once, which frees a clip set aside; an unknown pointer does nothing.
void TProjectSplicer::FreeFromList(TVideoItem* Item) {
  for (auto It = List.begin(); It != List.end(); ++It)
    if (It->get() == Item) {
      List.erase(It);
      return;
    }
  TakeAside(Item);
}

// Deletes the selected frames with their clips, then selects the frame that moved into the first
// gap. With frames 0 to 4 and 1 and 2 selected, both go at i = 1 and the former frame 3, now at 1,
// is selected.
void TProjectSplicer::Delete() {
  if (!StoryBoard || StoryBoard->FrameList().Count() == 0) return;
  TFrameList& Frames = StoryBoard->FrameList();
  int32_t F = -1;
  try {
    int32_t i = 0;
    while (i < Frames.Count()) {
      TFrame* Frame = Frames.GetFrame(i);
      if (!Frame->Select()) {
        ++i;
        continue;
      }
      if (F < 0) F = i;
      // The clip is noted before its frame goes, and freed after it, so the frame does not outlive
      // the clip it points to.
      TVideoItem* Item = Frame->DataPointer;
      StoryBoard->DelFrameItem(Frame);
      // The index is not raised after a deletion, because the next frame has moved to i.
      FreeFromList(Item);
    }
  } catch (...) {
    return;
  }
  try {
    if (Frames.Count() > 0) {
      // When the deleted frames were the last ones, F lies past the end and the frame before it is
      // selected.
      if (F >= 0 && F < Frames.Count())
        StoryBoard->SelectFrame(F, true, true);
      else if (F - 1 >= 0)
        StoryBoard->SelectFrame(F - 1, true, true);
    } else {
      StoryBoard->SetFrameIndex(-1);
    }
  } catch (...) {
  }
  StoryBoard->Repaint();
  StoryBoard->Resize();
}

// Removes one frame and its clip whether selected or not. It selects no other frame and does not
// repaint, so callers that need either do it themselves.
void TProjectSplicer::Delete(int32_t Index) {
  if (!StoryBoard || Index < 0 || Index >= StoryBoard->FrameList().Count()) return;
  try {
    TFrame* Frame = StoryBoard->FrameList().GetFrame(Index);
    TVideoItem* Item = Frame->DataPointer;
    StoryBoard->DelFrameItem(Frame);
    FreeFromList(Item);
  } catch (...) {
  }
}

// The frames have already been moved in the storyboard; just the order of List has to follow.
void TProjectSplicer::MoveItem() { UpdateFromTimeLine(); }

// Rebuilds List in frame order out of List and FAside together. Clips that no frame shows are set
// aside, not freed, so an undo can find them again. With A, B, C in List and D aside, frames C, D,
// A give List C, D, A and leave B aside.
void TProjectSplicer::UpdateFromTimeLine() {
  std::vector<std::unique_ptr<TVideoItem>> Owned = std::move(List);
  for (auto& A : FAside) Owned.push_back(std::move(A));
  FAside.clear();
  List.clear();
  if (StoryBoard) {
    // Each clip found by its address at once: a walk of the owned clips for every frame cost the
    // square of the project's length at every edit and undo.
    QHash<const TVideoItem*, size_t> At;
    At.reserve(qsizetype(Owned.size()));
    for (size_t k = 0; k < Owned.size(); ++k)
      if (Owned[k]) At.insert(Owned[k].get(), k);
    const TFrameList& Frames = StoryBoard->FrameList();
    List.reserve(size_t(Frames.Count()));
    for (int32_t i = 0; i < Frames.Count(); ++i) {
      const auto It = At.constFind(Frames.GetFrame(i)->DataPointer);
      // A frame whose clip neither list owns is passed over, so List can be shorter than the frame
      // list.
      if (It == At.constEnd()) continue;
      std::unique_ptr<TVideoItem>& O = Owned[It.value()];
      // A clip is listed once, for its first frame.
      if (O) List.push_back(std::move(O));
    }
  }
  // Entries moved into List are null by now, so what remains is unused. Without a storyboard this
  // sets every clip aside.
  for (auto& O : Owned)
    if (O) FAside.push_back(std::move(O));
}

// ---- Pictures of the storyboard ----

void TProjectSplicer::UpdateItem(TPlxView* APaintPLX, TVideoEffectsManager* ManagerEffectItem) {
  // Works on the current frame, and stops when there is none.
  if (!StoryBoard) return;
  const int32_t Idx = StoryBoard->GetFrameIndex();
  if (Idx < 0) return;
  try {
    TVideoItem* V = FrameItem(Idx);
    TFrame* Frame = StoryBoard->FrameList().GetFrame(Idx);
    if (!V || !Frame) return;
    // Set before the picture is made, because RatioPreview skips the load cache for a clip with a
    // PaintPLX. A null APaintPLX takes the clip off the editor's document again.
    V->PaintPLX = APaintPLX;
    std::shared_ptr<TBitmap32> Picture;
    TBitmap32 Buffer;
    // A clip open in an editor is shown from the document's own buffer. A video, or a buffer that
    // cannot be copied, goes through RatioPreview.
    if (APaintPLX && V->TypeItem != tiVideo && CopyDocumentBuffer(APaintPLX, Buffer))
      Picture = ProjectCentred(Buffer, StoryBoard->StoryBoardRatioX(), StoryBoard->StoryBoardRatioY());
    else
      Picture = RatioPreview(*V);
    // The handler runs before the picture is copied to the tile, so changes it makes there are
    // seen. The picture can be null.
    if (OnAfterUpdateItem) OnAfterUpdateItem(Idx, V, Picture.get());

    // Both icons go off first, and without a chain to read they stay off.
    Frame->SetEffectIconVisible(false);
    Frame->SetRotateIconVisible(false);
    bool Curves = false, Improve = false;
    if (ManagerEffectItem) {
      // The caller's chain is emptied or reloaded with this clip's effects, and keeps them on
      // return.
      if (V->EffectsData.isEmpty())
        ManagerEffectItem->ClearEffects();
      else
        ManagerEffectItem->LoadFromString(V->EffectsData, true, false);
      bool Effect = false, Rotate = false;
      for (int32_t i = 0; i < ManagerEffectItem->EffectsCount(); ++i) {
        const TImageEffect* E = ManagerEffectItem->GetEffect(i);
        if (!E || !E->Enabled) continue;
        const bool IsRotate = dynamic_cast<const TRotateEffect*>(E) != nullptr;
        const bool IsCurves = dynamic_cast<const TCurvesEffect*>(E) != nullptr;
        // Turns and curves are shown by icons of their own, the curves by the improve icon, and
        // flips light none, so these do not count as an effect.
        if (!IsRotate && !IsCurves && !dynamic_cast<const TFlipHEffect*>(E) && !dynamic_cast<const TFlipVEffect*>(E))
          Effect = true;
        Curves = Curves || IsCurves;
        Rotate = Rotate || IsRotate;
      }
      Frame->SetEffectIconVisible(Effect);
      Frame->SetRotateIconVisible(Rotate);
      Improve = ManagerEffectItem->AutoLevels() && ManagerEffectItem->AutoLevels()->Enabled;
    }
    // For a video the clip's own setting replaces the answer found in the chain.
    if (V->TypeItem == tiVideo) Improve = V->UpdateVideo.AutoLevels;
    const TUpdateVideo& U = V->UpdateVideo;
    Frame->SetImproveIconVisible(Curves || Improve || U.AutoContrastAndSatur || U.Brightness != 0 || U.Contrast != 0 ||
                                 U.Saturation != 0 || U.Hue != 0 || U.VideoStabFilter > 0);
    if (V->TypeItem == tiVideo) {
      const auto* F = static_cast<const TVideoItemFile*>(V);
      // The file's duration is divided by 1000 to compare it with the cut. The icon shows when
      // either end of the file is cut off.
      Frame->SetCutIconVisible(F->CutBegin > 0 || F->CutEnd < F->FileDuration() / 1000);
      Frame->SetSpeedIconVisible(U.SpeedVideo != 1.0f);
    }
    Frame->SetPanZoomIconVisible(V->PanZoomInfo.Apply);
    if (Picture) Frame->Bitmap32->Assign(*Picture);
    // Brings List back into step with the frames before the repaint.
    UpdateFromTimeLine();
    StoryBoard->InvalidateComponent();
    StoryBoard->Repaint();
  } catch (...) {
  }
}

// Works for a clip that need not be in the storyboard, hence the index -1 given to the handler.
// The picture goes into the clip's small preview; when none could be made, the old one stays.
void TProjectSplicer::UpdatePreviewVideoItem(TVideoItem* VideoItem, int32_t AWidth, int32_t AHeight,
                                             TPlxView* APaintPLX, TVideoEffectsManager*, int64_t Position) {
  try {
    if (!VideoItem) return;
    VideoItem->PaintPLX = APaintPLX;
    std::unique_ptr<TBitmap32> Picture;
    TBitmap32 Buffer;
    if (APaintPLX && VideoItem->TypeItem != tiVideo && CopyDocumentBuffer(APaintPLX, Buffer))
      Picture = ProjectCentred(Buffer, AWidth, AHeight);
    else
      Picture = VideoItem->GetPreview(TPoint(AWidth, AHeight), Position, false);
    if (VideoItem->TypeItem == tiVideo && OnAfterUpdateItem) OnAfterUpdateItem(-1, VideoItem, Picture.get());
    if (Picture) VideoItem->PreviewMini().Assign(*Picture);
  } catch (...) {
  }
}

// ---- Queries ----

int32_t TProjectSplicer::GetFirstVideoIndex() const {
  if (!StoryBoard) return -1;
  for (int32_t i = 0; i < StoryBoard->FrameList().Count(); ++i)
    if (const TVideoItem* V = FrameItem(i); V && V->TypeItem == tiVideo) return i;
  return -1;
}

// Adds up the clips' playing times less the overlaps of their transitions, and keeps the sum in
// FProjectDuration. A clip of 5000 with a transition of 1000, followed by a video of 8000 at speed
// 2, gives 5000 - 1000 + 4000 = 8000 if the transition has that much room. Speed counts for videos
// only.
int64_t TProjectSplicer::GetProjectDuration() {
  int64_t Sum = 0;
  const int32_t N = StoryBoard ? StoryBoard->FrameList().Count() : 0;
  for (int32_t i = 0; i < N; ++i) {
    const TVideoItem* C = FrameItem(i);
    if (!C) continue;
    if (C->TypeItem == tiVideo)
      // A speed of 0, below 0 or not a number counts as 1.
      Sum += Trunc(double(C->CutDuration()) / EffectiveSpeed(C->UpdateVideo.SpeedVideo));
    else
      Sum += C->CutDuration();
    // The last clip has none after it to overlap, so its transition takes nothing off.
    if (i == N - 1) continue;
    if (!FrameItem(i + 1)) continue;
    // A transition longer than its room shortens the project by the room alone: 3000 with a room
    // of 2000 takes off 2000.
    Sum -= std::min<int64_t>(C->Transition.Duration, TransitionRoom(i));
  }
  FProjectDuration = Sum;
  return Sum;
}

// The longest overlap allowed between the clip at Index and the next one: the smaller of what
// either can give. Each call of TransitionSide is also told whether a neighbour on the far side
// stands there without a transition; at the ends of the project, where there is no neighbour, that
// flag is false.
int64_t TProjectSplicer::TransitionRoom(int32_t Index) const {
  const TVideoItem* C = FrameItem(Index);
  if (!C) return 0;
  const TVideoItem* Before = FrameItem(Index - 1);
  int64_t Room = TransitionSide(C->CutDuration(), Before && Before->Transition.Duration <= 0);
  if (const TVideoItem* Next = FrameItem(Index + 1))
    Room = std::min(Room, TransitionSide(Next->CutDuration(), FrameItem(Index + 2) && Next->Transition.Duration <= 0));
  // A negative room would lengthen the project in GetProjectDuration, so it is raised to 0.
  return std::max<int64_t>(Room, 0);
}
