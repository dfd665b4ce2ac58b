// The clip's icons and storyboard thumbnail once the project has brought a clip up to date: the
// source is checked again, and the picture is drawn by the thumbnail renderer's own path (the
// corrections, crop or pan-and-zoom start, placement, layers and effects).
#include "program/window/Main.h"
#include "engine/media/MediaProbe.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "platform/media/FFDecoder.h"
#include "platform/raster/Bitmap32.h"

namespace {

// Closes the overlay update on every way out.
struct TItemUpdatePlxBracket {
  TMainForm* Form;
  ~TItemUpdatePlxBracket() { Form->PLXUpdated(); }
};

}  // namespace

void TMainForm::AfterUpdateItem(int32_t Index, TVideoItem* Video, TBitmap32* Preview) {
  if (!Video) return;
  PreparePLXUpdate();
  TItemUpdatePlxBracket Bracket{this};
  TFrame* Frame = nullptr;
  if (TimeLineEx && Index >= 0 && Index < TimeLineEx->FrameList().Count()) Frame = TimeLineEx->FrameList().GetFrame(Index);
  auto* File = dynamic_cast<TVideoItemFile*>(Video);

  // The source is read again: its metadata and whether the clip is cut.
  bool Cut = false;
  if (File && Video->TypeItem == tiVideo && !File->isDVD) {
    std::unique_ptr<TDecoderCustom> Decoder = CreateDecoderForFile(File->VideoFile);
    if (Decoder && LoadFileIntoDecoder(File->VideoFile, Decoder.get())) {
      TMetaInfo Meta;
      const TVideoStreamInfo Info = GetDecoderVideoStreamInfo(Decoder.get(), &Meta);
      if (Meta.AngleRotate != File->MetaInfo.AngleRotate) File->MetaInfo = Meta;
      Cut = File->CutBegin > 0 || File->CutEnd < Info.DurationScaled / 1000;
    }
  }
  const TUpdateVideo& U = Video->UpdateVideo;
  bool Improve = U.Brightness != 0 || U.Contrast != 0 || U.Saturation != 0 || U.Hue != 0 || U.AutoLevels ||
                 U.AutoContrastAndSatur || U.VideoStabFilter > 0 || !Video->EffectsQtData.isEmpty();

  // The picture through the renderer's path, at the storyboard's tile size.
  TThumbnailClipCopy Copy = CopyClipForWorkers(*Video, Frame);
  if (TimeLineEx) Copy.S = TPoint(TimeLineEx->StoryBoardRatioX(), TimeLineEx->StoryBoardRatioY());
  if (Editor) {
    Copy.R = Editor->Ratio();
    Copy.VideoWH = TPoint(Editor->VideoWidth, Editor->VideoHeigth);
  }
  TBitmap32 Paint;
  TThumbnailIcons Icons;
  TThumbnailRenderer Renderer;
  Renderer.Render(Copy, Paint, Icons);
  if (!Improve) Improve = Icons.Improve;

  if (Frame) {
    if (File && Video->TypeItem == tiVideo && !File->isDVD) Frame->SetCutIconVisible(Cut || Icons.Cut);
    Frame->SetImproveIconVisible(Improve);
    Frame->SetEffectIconVisible(Icons.Effect);
    Frame->SetRotateIconVisible(Icons.Rotate);
    Frame->SetPanZoomIconVisible(Video->PanZoomInfo.Apply);
    if (!Video->PanZoomInfo.Apply && Video->CropInfo.FApply) Frame->SetCropIconVisible(true);
    if (Video->TypeItem == tiVideo) {
      Frame->SetSpeedIconVisible(Video->UpdateVideo.SpeedVideo != 1.0f);
      Frame->SetSoundIconVisible(Video->AudioList && !Video->AudioList->AudioFiles.empty());
      Frame->SetMuteIconVisible(Video->Mute);
    }
  }
  if (Preview && !Paint.Empty()) Preview->Assign(Paint);
}
