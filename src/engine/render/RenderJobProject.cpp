// The project's render job: one source per storyboard clip (and the black closing source), the frame
// sizes of the job, its output options, and the start of its audio stage.
#include <QFileInfo>
#include <cmath>
#include <utility>

#include "engine/effects/ClipCorrection.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsOverlay.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/project/Storyboard.h"
#include "engine/render/RenderJob.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/transitions/TransitionTables.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/Localization.h"
#include "platform/base/Conversions.h"
#include "platform/base/MathUtils.h"
#include "platform/media/FFDecoder.h"
#include "platform/media/FFmpegUtils.h"

namespace {

// A side of a frame-size text: a number from 1 to 16384, else the default.
int32_t RenderJobSide(const QString& Text, int32_t Default) {
  const int32_t V = StrToIntDef(Text, -1);
  return V >= 1 && V <= 16384 ? V : Default;
}

// The sides of a frame size text "WxH", each 640 or 480 when it is no number from 1 to 16384.
std::pair<int32_t, int32_t> RenderJobSides(const QString& FrameSize) {
  const int32_t X = FrameSize.indexOf(QLatin1Char('x'));
  return {RenderJobSide(X < 0 ? QString() : FrameSize.left(X), 640),
          RenderJobSide(X < 0 ? FrameSize : FrameSize.mid(X + 1), 480)};
}

bool RenderJobKeepsRatio(const QString& VideoCodec) {
  return VideoCodec == QLatin1String("libx264") || VideoCodec == QLatin1String("h264") ||
         VideoCodec == QLatin1String("mpeg4");
}

int32_t RenderJobClampedInt32(int64_t V) {
  return static_cast<int32_t>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX));
}

// The clip's audio delay, the source's default audio stream and its picture's size, from the
// answers the project keeps for the clip's file: no file is opened for what the project's load
// read, and a file it never probed (or that changed since) is probed once.
void RenderJobProbeVideo(TProjectLoadCache& Probes, TVideoItemFile& Clip, TVideo& V) {
  const TProjectProbe R = Probes.Probe(Clip.VideoFile);
  if (!R.Opened) return;
  V.Probed = true;
  V.ProbedSize = R.VideoSize;
  if (R.AudioDelayRead) {
    Clip.FAudioDelayRelativeToVideo = R.AudioDelay;
    V.DefaultAudioStreamIndex = R.DefaultAudioStream;
  }
}

// The source's own audio files and how they join the job's sound.
void RenderJobAudio(const TfrmMain& Form, const TVideoItem& Clip, TVideo& V) {
  const TAudioList* List = Clip.AudioList.get();
  V.Audio.EndFile = List ? List->EndFile : QString();
  V.Audio.Mode = Form.Job().AudioFiles.empty() ? TRenderAudioMode::tmReplace : TRenderAudioMode::tmMixing;
  if (!List || List->AudioFiles.empty()) {
    V.Audio.Mode = TRenderAudioMode::tmMixing;
    return;
  }
  if (V.Audio.Mode == TRenderAudioMode::tmMixing) V.Audio.Mode = TRenderAudioMode::tmReplaceMixing;
  V.Audio.AudioFiles.clear();
  for (const TAudioFile& F : List->AudioFiles) {
    TRenderAudioFile A;
    A.FileName = F.FileName;
    A.TimeStart = F.TimeStart * 1000;
    A.TimeLength = F.TimeLength * 1000;
    if (V.Audio.Mode != TRenderAudioMode::tmReplaceMixing) A.EndFile = F.EndFile;
    V.Audio.AudioFiles.push_back(A);
  }
}

// The source's effect chain for frames of the composed size, and its colour correction.
void RenderJobEffects(const TfrmMain& Form, TVideo& V) {
  if (!V.EffectsQtData.isEmpty() && V.ManagerQtEffect()) V.ManagerQtEffect()->LoadFromString(V.EffectsQtData);
  TVideoEffectsManager* M = V.ManagerEffect();
  if (!M) return;
  if (!V.EffectsData.isEmpty()) {
    M->VideoOverlayEffectPlayerFlag = false;
    M->LoadFromString(V.EffectsData, true, false);
    M->Prepare(TPoint(Form.FFrameWidth, Form.FFrameHeight));
    M->SetEffectRect(TRect(0, 0, Form.FFrameWidth, Form.FFrameHeight));
    const double Rate = StrToFloatDefAnySep(Form.EditFPS, 30);
    M->SetFPS(Rate > 0 && std::isfinite(Rate) ? Rate : 30);
    if (auto* Overlay = dynamic_cast<TVideoOverlayEffect*>(M->VideoOverlayEffect())) {
      if (!Overlay->VideoFile().isEmpty()) {
        Overlay->FrameSize = V.CropInfo.FApply ? TPoint(V.CropInfo.W, V.CropInfo.H)
                                               : TPoint(Form.FFrameWidth, Form.FFrameHeight);
        Overlay->SetUseDecoder(true);
        if (!Overlay->UseDecoder()) Overlay->SetTimeLength(V.TimeLength);
      } else {
        Overlay->Enabled = false;
      }
    }
    // Turns and flips are the render's own work.
    M->IgnoreRotate = true;
    M->IgnoreFlip = true;
  }
  // A video's picture corrections are filters of its decode task; other sources get them here.
  TSysBCSHEffect* B = M->SysBCSHEffect();
  B->Enabled = false;
  if (!V.isVideo && V.TypeItem != tiSlide) {
    TBCSHValues Values;
    Values.Brightness = V.UpdateVideo.Brightness;
    Values.Contrast = V.UpdateVideo.Contrast;
    Values.Saturation = V.UpdateVideo.Saturation;
    Values.Hue = V.UpdateVideo.Hue;
    B->SetValues(Values);
    B->Enabled = true;
  }
}

// One source of a storyboard clip at Position of the source list.
std::unique_ptr<TVideo> RenderJobProjectSource(TfrmMain& Form, TVideoItem& Clip, int32_t ClipIndex) {
  auto V = std::make_unique<TVideo>(&Form);
  const TVideoItemType Kind = Clip.TypeItem;
  V->TypeItem = Kind;
  V->FCensors = Clip.Censors();
  V->VideoStartTime = 0;
  V->AudioStartTime = 0;
  V->Transition.Duration = RenderJobClampedInt32(int64_t(Clip.Transition.Duration) * 1000);
  V->Transition.Index = TransitionStyleOf(Clip.Transition.Index);
  bool ClipHFlip = false, ClipVFlip = false;
  const int32_t ClipAngle = Clip.GetAngleRotateAndFlips(ClipHFlip, ClipVFlip);
  // A slide's video was made with its turns, flips, effects and corrections: its frames are final.
  if (Kind == tiVideo) {
    V->AngleRotate = ClipAngle;
    V->HFlip = ClipHFlip;
    V->VFlip = ClipVFlip;
  }
  if (Kind != tiSlide) {
    V->EffectsData = Clip.EffectsData;
    V->EffectsQtData = Clip.EffectsQtData;
  }
  V->isVideo = Kind == tiVideo;
  V->FileName = Clip.MediaFile();

  // A speed that is not above 0 or not finite plays as 1.
  const float Speed = Clip.UpdateVideo.SpeedVideo;
  const double S = EffectiveSpeed(Speed);
  const int64_t DurationUs = Clip.Duration * 1000;
  if (Kind != tiSlide) {
    V->FVideoStabFilter = Clip.UpdateVideo.VideoStabFilter;
    V->FBackgroundColor = Clip.BackgroundColor();
    V->FUseBackgroundColor = Clip.UseBackgroundColor();
    V->FUseBackgroundBlur = Clip.BlurInfo.UseBackgroundBlur;
    V->FBlurRadius = Clip.BlurInfo.BlurRadius;
    V->FBlurScale = Clip.BlurInfo.BlurScale;
    V->FBlurFlip = Clip.BlurInfo.BlurFlip;
    V->FBlurTransparent = Clip.BlurInfo.BlurTransparent;
    V->CropInfo = Clip.CropInfo;
    V->PanZoomInfo = Clip.PanZoomInfo;
  }
  if (auto* File = dynamic_cast<TVideoItemFile*>(&Clip)) {
    V->isDVD = File->isDVD;
    V->MetaInfo = File->MetaInfo;
    V->FSpeedVideo = File->isDVD ? 1.0f : Speed;
    RenderJobProbeVideo(Form.Project->MediaProbes(), *File, *V);
    const int64_t CutLength = (File->CutEnd - File->CutBegin) * 1000;
    V->FileDuration = Round(DurationUs / S);
    V->OrigTimeStart = File->CutBegin * 1000;
    V->OrigTimeLength = CutLength;
    V->OrigFileDuration = DurationUs;
    V->TimeStart = Round(File->CutBegin * 1000 / S);
    V->TimeLength = Round(CutLength / S);
    V->PARInfo = File->PARInfo;
    V->DARInfo = TFloatPoint(float(File->DARInfo.X), float(File->DARInfo.Y));
    V->ActiveAudioStreamIndex = File->AudioStreamIndex;
    V->PositionInfo = Clip.PositionInfo;
  } else if (Kind == tiPhoto || Kind == tiTitle) {
    V->FSpeedVideo = Speed;
    V->FileDuration = Round(DurationUs / S);
    V->OrigTimeStart = 0;
    V->OrigTimeLength = DurationUs;
    V->OrigFileDuration = DurationUs;
    V->TimeStart = 0;
    V->TimeLength = Round(DurationUs / S);
    V->PARInfo = TPoint(1, 1);
    V->DARInfo = TFloatPoint(1.0f, 1.0f);
    V->ActiveAudioStreamIndex = -1;
    // A photo keeps no placement of its own: its picture is placed as the clip says.
    if (Kind == tiTitle) V->PositionInfo = Clip.PositionInfo;
  } else {
    V->FileDuration = DurationUs;
    V->OrigTimeStart = 0;
    V->OrigTimeLength = DurationUs;
    V->OrigFileDuration = DurationUs;
    V->TimeStart = 0;
    V->TimeLength = DurationUs;
    V->PARInfo = TPoint(1, 1);
  }
  if (Kind == tiVideo || Kind == tiPhoto || Kind == tiTitle) {
    // The rectangles were chosen on the picture as shown; a quarter turn goes the other way here.
    const int32_t Angle = (ClipAngle == 90 || ClipAngle == -90) ? -ClipAngle : ClipAngle;
    V->PanZoomInfo.RectBgn = RotateFlipFloatRect(V->PanZoomInfo.RectBgn, Angle, ClipHFlip, ClipVFlip);
    V->PanZoomInfo.RectEnd = RotateFlipFloatRect(V->PanZoomInfo.RectEnd, Angle, ClipHFlip, ClipVFlip);
  }

  V->UpdateVideo = Clip.UpdateVideo;
  V->EncoderNew->OnTerminate = Form.TerminateHandler(&TfrmMain::EncodersVideoTerminate);
  V->EncoderOld->SetOnTerminate(Form.TerminateHandler(&TfrmMain::EncodersVideoTerminate));
  V->SetTag(ClipIndex);
  V->lcPTS = 0;
  RenderJobAudio(Form, Clip, *V);
  RenderJobEffects(Form, *V);
  V->Clip = RenderClipOf(Clip);
  return V;
}

// The black source after a last transition, so that the transition has something to blend into.
std::unique_ptr<TVideo> RenderJobClosingSource(TfrmMain& Form, int64_t TransitionDuration, int32_t ClipCount) {
  auto V = std::make_unique<TVideo>(&Form);
  V->FVirtual = true;
  V->isVideo = false;
  V->PositionInfo.Tp = 1;
  const int64_t Length = TransitionDuration + 100000;
  V->FileDuration = Length;
  V->TimeStart = 0;
  V->TimeLength = Length;
  V->OrigTimeStart = 0;
  V->OrigTimeLength = Length;
  V->OrigFileDuration = Length;
  V->Transition = TRenderTransition{0, 0};
  V->EncoderNew->OnTerminate = Form.TerminateHandler(&TfrmMain::EncodersVideoTerminate);
  V->SetTag(ClipCount);
  V->lcPTS = 0;
  V->Audio.EndFile.clear();
  V->Audio.Mode = TRenderAudioMode::tmMixing;
  RenderJobEffects(Form, *V);
  return V;
}

}  // namespace

TRenderFrameSizes RenderFrameSizes(const QString& FrameSize, const QString& VideoCodec) {
  const auto [W, H] = RenderJobSides(FrameSize);
  TRenderFrameSizes Sizes;
  // The composed frame: the width on a multiple of 8, the height alike and even.
  const int32_t W8 = (W + 7) / 8 * 8;
  int64_t H8 = Round(double(W8) / W * H);
  if (H8 % 2 != 0) ++H8;
  Sizes.Composed = TPoint(W8, static_cast<int32_t>(H8));
  // The encoded frame.
  if (RenderJobKeepsRatio(VideoCodec)) {
    const double Q = double(W) / H;
    const int64_t OH = Round(H / 2.0) * 2;
    const int64_t OW = Round(OH * Q / 2) * 2;
    Sizes.Encoded = TPoint(static_cast<int32_t>(OW), static_cast<int32_t>(OH));
  } else {
    Sizes.Encoded = TPoint(W / 4 * 4, H / 4 * 4);
  }
  return Sizes;
}

TPoint PictureToVideoFrameSize(const QString& FrameSize) {
  const auto [W, H] = RenderJobSides(FrameSize);
  const int32_t W4 = (W + 3) / 4 * 4;
  int64_t H2 = Round(double(H) * W4 / W);
  if (H2 % 2 != 0) ++H2;
  return TPoint(W4, static_cast<int32_t>(H2));
}

QString PictureToVideoFrameRate(const QString& FrameRate) {
  if (FrameRate == QLatin1String("29.97")) return QStringLiteral("30000:1001");
  bool Ok = false;
  const float Rate = FrameRate.trimmed().toFloat(&Ok);
  if (!Ok || !(Rate > 0) || !std::isfinite(Rate) || Rate > 1000000) return QString();
  return QString::number(Round(double(Rate))) + QStringLiteral(":1");
}

TRenderJobResult ProjectRenderJobRefusal(const TProjectSplicer* Project) {
  TRenderJobResult Result;
  // Media files that are missing (clips, tracks, audio entries), then titles and slides whose
  // pictures could not be unpacked.
  QStringList Names;
  if (Project) Names << Project->MissingMediaFiles() << Project->OfflinePictureClips();
  Result.MissingCount = int32_t(Names.size());
  Names = Names.mid(0, 5);
  if (Result.MissingCount > 0) {
    Result.Status = TRenderJobStart::rjsFilesMissing;
    Result.Message = TxtClipCannotSaveFilesMissing + QStringLiteral("\r\n") + Names.join(QStringLiteral("\r\n"));
  }
  return Result;
}

TRenderJobResult BuildProjectRenderJob(TfrmMain& Form, const TRenderJobRequest& Request) {
  TProjectSplicer* Project = Form.Project;
  const int32_t ClipCount = Project && Project->StoryBoard ? Project->StoryBoard->FrameList().Count() : 0;

  // Refused before anything is touched: missing video and photo files, and slides not pre-rendered.
  TRenderJobResult Result = ProjectRenderJobRefusal(Project);
  if (Result.Status != TRenderJobStart::rjsStarted) return Result;
  QStringList SlidesNotMade;
  int32_t Slides = 0;
  for (int32_t i = 0; i < ClipCount; ++i)
    if (const TVideoItem* Clip = Project->FrameItem(i); Clip && Clip->TypeItem == tiSlide) {
      if (Slides >= Request.SlideVideos.size() || !QFileInfo(Request.SlideVideos[Slides]).isFile())
        SlidesNotMade << Clip->MediaFile();
      ++Slides;
    }
  if (!SlidesNotMade.isEmpty()) {
    Result.Status = TRenderJobStart::rjsFilesMissing;
    Result.MissingCount = int32_t(SlidesNotMade.size());
    Result.Message = TxtClipCannotSaveFilesMissing + QStringLiteral("\r\n") + SlidesNotMade.mid(0, 5).join(QStringLiteral("\r\n"));
    return Result;
  }

  if (Project && Project->AudioList) Project->AudioList->ResetEndFileName();
  if (!Form.BeginJob()) {
    Result.Status = TRenderJobStart::rjsNoWorkFolder;
    Result.Message = TxtConvertCannotCreateWorkFolder;
    return Result;
  }
  if (Form.Dialog) Form.Dialog->SetGaugePrepareFiles(100);
  TOldOutputOptions VideoOO = Request.VideoOO;
  if (Request.HasQualityFrame) {
    Form.EditFPS = Request.QualityFrameRate;
    VideoOO.FrameRate = Request.QualityFrameRate;
  }
  Form.ConvertOO = VideoOO;
  ClearExceptionPath();
  const TRenderFrameSizes Sizes = RenderFrameSizes(VideoOO.FrameSize, VideoOO.VideoCodec);
  Form.FFrameWidth = Sizes.Composed.X;
  Form.FFrameHeight = Sizes.Composed.Y;

  int32_t Slide = 0;
  for (int32_t i = 0; i < ClipCount; ++i) {
    TVideoItem* Clip = Project->FrameItem(i);
    if (!Clip) continue;
    Form.VideoList.push_back(RenderJobProjectSource(Form, *Clip, i));
    if (Clip->TypeItem == tiSlide) Form.VideoList.back()->FileName = Request.SlideVideos[Slide++];
    Form.ListBox1 << Form.VideoList.back()->FileName;
  }
  if (!Form.VideoList.empty() && Form.VideoList.back()->Transition.Duration > 0) {
    Form.VideoList.push_back(RenderJobClosingSource(Form, Form.VideoList.back()->Transition.Duration, ClipCount));
    Form.ListBox1 << QStringLiteral("Virtual frame");
  }
  Form.Images = Request.LayerPictures;

  Form.EndFileName = Request.EndFileName;
  if (Request.HasQualityFrame) Form.CheckBoxDeinterlace = Request.QualityDeinterlace;

  Form.StartAudioCreateNew();
  if (Form.Dialog && Form.Dialog->PauseTag() == 1 && Form.FAudioConverter && Form.FAudioConverter->Working())
    Form.FAudioConverter->Pause();
  return Result;
}
