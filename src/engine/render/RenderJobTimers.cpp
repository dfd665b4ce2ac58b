// The render form's timers and hand-overs: the progress display, the next audio step, the clean-up
// after the last encode, the preview picture; and the colour filter text of the video sources.
#include <QFile>
#include <QFileInfo>
#include <numbers>

#include "engine/render/RenderJob.h"
#include "engine/project/ProjectHost.h"
#include "foundation/AppLog.h"
#include "platform/base/Conversions.h"
#include "platform/base/MainThread.h"
#include "platform/base/MathUtils.h"
#include "plx/PlxCollection.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxUtils.h"
#include "plx/PlxView.h"

namespace {

// A hidden progress bar keeps its position within 0 .. its maximum.
void RenderSetBarPosition(TRenderProgressBar& Bar, int64_t Value) {
  Bar.Position = std::clamp<int64_t>(Value, 0, std::max<int64_t>(0, Bar.Max));
}

double RenderBarFraction(const TRenderProgressBar& Bar) {
  return Bar.Max > 0 ? static_cast<double>(Bar.Position) / static_cast<double>(Bar.Max) : 0.0;
}

// The picture layers of every page of View whose image is an animated GIF.
int32_t CountGifPictureLayers(TPlxView* View) {
  if (!View || !View->Pages()) return 0;
  int32_t Count = 0;
  for (int32_t p = 0; p < View->Pages()->Count(); ++p) {
    auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p));
    if (!Page || !Page->Layers()) continue;
    for (int32_t i = 0; i < Page->Layers()->Count(); ++i) {
      auto* Picture = dynamic_cast<TPlxLayerPicture*>(Page->Layers()->Item(i));
      if (Picture && Picture->Image() && Picture->Image()->AnimatedGIF()) ++Count;
    }
  }
  return Count;
}

// A number of the colour filter: at most 15 significant digits, "." as the separator.
QString RenderFilterNumber(double Value) { return FloatToStr(Value).replace(QLatin1Char(','), QLatin1Char('.')); }

}  // namespace

void TfrmMain::TimerUpdateProgressTimer() {
  try {
    const int64_t Video = ProgressVideo;
    if (Video > 0) {
      RenderSetBarPosition(ProgressBarVideo, Video);
      const double P = RenderBarFraction(ProgressBarVideo);
      if (Dialog) {
        // The video gauge only rises.
        const int32_t Shown = Dialog->GaugeVideo();
        int32_t V = -1;
        if (FMerge) {
          V = static_cast<int32_t>(Round(P * 95));
          if (V <= 1) V = -1;
        } else if (FMerging) {
          if (Round(P * 95) > 1) V = static_cast<int32_t>(Round(P * 5)) + 95;
        } else {
          V = static_cast<int32_t>(Round(P * 100));
          if (V <= 1) V = -1;
        }
        if (V >= 0 && Shown < V) Dialog->SetGaugeVideo(V);
      }
    }
    const int64_t Audio = ProgressAudio;
    if (Video <= 2 && Audio >= 1 && ProgressBarAudio.Position != ProgressBarAudio.Max) {
      RenderSetBarPosition(ProgressBarAudio, Audio);
      if (Dialog) Dialog->SetGaugeAudio(static_cast<int32_t>(Round(RenderBarFraction(ProgressBarAudio) * 100)));
    }
  } catch (...) {
    AppendExceptionPath(QStringLiteral("TfrmMain.TimerUpdateProgressTimer"));
  }
}

void TfrmMain::TimerAudioProgressTimer() {
  if (!FAudioConverter) return;
  const int32_t V = static_cast<int32_t>(Round(FAudioConverter->EncodeProgress()));
  RenderSetBarPosition(ProgressBarAudio, V);
  if (Dialog) Dialog->SetGaugeAudio(V);
}

void TfrmMain::TimerCloseTimer() {
  // The form is never shown: there is nothing to close.
}

void TfrmMain::TimerFreeTimer() {
  try {
    FreeAudioDecoders();
    FreeEncoders();
    DeleteTempDir();
    DeleteFiles();
    try {
      const int32_t Gifs = CountGifPictureLayers(PlxConv);
      if (PlxConv) PlxConv->Empty();
      // The main window emptied its overlay view for a job with many animated pictures.
      if (Gifs > 10 && Host) Host->LoadTemplate(QString(), false);
    } catch (...) {
    }
    if (!TempChromaPhoneFile.isEmpty() && QFileInfo::exists(TempChromaPhoneFile)) QFile::remove(TempChromaPhoneFile);
    if (FVerdict == TRenderVerdict::rvRunning) FVerdict = TRenderVerdict::rvSuccess;
    PublishTimeline();
    if (Dialog) Dialog->EndConvert(this);
  } catch (...) {
  }
}

void TfrmMain::TimerJoinTimer() {
  FConverter->Stop(false);
  FConverter->OnTerminate = TerminateHandler(&TfrmMain::FFEncoderTerminate);
  FConverterOld->SetOnTerminate(TerminateHandler(&TfrmMain::FFEncoderTerminateOld));
  if (FJob.Mode == TRenderMode::rmWizard || FJob.Mode == TRenderMode::rmChromakey) {
    StartAudioVCCreate();
  } else if (TimerJoinTag == 1) {
    TimerJoinTag = 0;
    StartAudioCreateOriginal();
  } else {
    StartAudioCreate();
  }
}

void TfrmMain::TimerStartMainMixAudioTimer() { StartMainMixAudio(); }

void TfrmMain::TimerPreviewUpdateTimer() {
  TimerPreviewUpdate.stop();
  try {
    if (!CuttingPreview) return;
    TBitmap32 Picture;
    if (!CuttingPreview->GetVideoBitmap(PreviewPTS, Picture) || Picture.Empty()) return;
    const TFloatPoint DAR = CuttingPreview->DARInfo();
    const int32_t A = CuttingPreview->AngleRotate();
    const int32_t W = Picture.Width();
    const double H = (A == 0 || A == 180) ? W / double(DAR.X) * DAR.Y : W / double(DAR.Y) * DAR.X;
    // Square pixels, a term below 1 (or no number) and a height no picture can have: unchanged.
    if (!(DAR.X >= 1 && DAR.Y >= 1) || (DAR.X == 1 && DAR.Y == 1) || !(H >= 1 && H <= 16384)) {
      PreviewRefresh(Picture);
      return;
    }
    TBitmap32 Copy;
    Copy.Assign(Picture);
    PlxResizeBitmap32(&Copy, W, static_cast<int32_t>(Round(H)), false);
    PreviewRefresh(Copy);
  } catch (...) {
    AppendExceptionPath(QStringLiteral("TfrmMain.TimerPreviewUpdateTimer"));
  }
}

void TfrmMain::PreviewRefresh(const TBitmap32& Picture) {
  if (!Dialog || Picture.Empty() || FPreviewOff) return;
  if (!Dialog->HasPreview()) return;
  const uint32_t Now = TickCount();
  const uint32_t Last = TimePreview;
  if (Last != 0 && static_cast<uint32_t>(Now - Last) <= 1000) return;
  TimePreview = Now;
  try {
    Dialog->SetPreview(Picture);
  } catch (...) {
    // The preview is a courtesy: the encode goes on without it.
    FPreviewOff = true;
    if (!FPreviewFailureLogged) {
      FPreviewFailureLogged = true;
      AppLog->LogW(QStringLiteral("TfrmMain.PreviewRefresh: the preview failed and stays off for this export"));
    }
  }
}

void TfrmMain::PostPreviewFrame(const TBitmap32& Frame) {
  if (FPreviewOff || !Dialog || Frame.Empty() || FPreviewPending) return;
  const uint32_t Last = TimePreview;
  if (Last != 0 && static_cast<uint32_t>(TickCount() - Last) <= 1000) return;
  auto Copy = std::make_shared<TBitmap32>();
  Copy->Assign(Frame);
  PostPreviewCopy(std::move(Copy));
}

void TfrmMain::PostPreviewFrame(const AVFrame& Frame) {
  if (FPreviewOff || !Dialog || Frame.width <= 0 || Frame.height <= 0 || FPreviewPending) return;
  const uint32_t Last = TimePreview;
  if (Last != 0 && static_cast<uint32_t>(TickCount() - Last) <= 1000) return;
  // The decoded picture itself (a reference) goes over and is converted on the user-interface thread:
  // the worker hands the frame on to the encoder at once (the first frame of an export is always
  // shown, and its conversion would come before the encoder's first frame).
  std::shared_ptr<AVFrame> Ref(av_frame_clone(&Frame), [](AVFrame* F) { av_frame_free(&F); });
  if (!Ref) return;
  FPreviewPending = true;
  PostToMainThread(this, [this, Ref, Generation = FGeneration.load()] {
    FPreviewPending = false;
    if (Generation != FGeneration || FVerdict != TRenderVerdict::rvRunning) return;
    TBitmap32 Copy(Ref->width, Ref->height);
    uint8_t* Dst[4] = {reinterpret_cast<uint8_t*>(Copy.Bits()), nullptr, nullptr, nullptr};
    const int Stride[4] = {Copy.Width() * 4, 0, 0, 0};
    QString Error;
    if (!FPreviewConverter.Convert(Ref.get(), Dst, Stride, AV_PIX_FMT_BGRA, Error)) return;
    if (!TFFFrameConverter::GivesOpaque(Ref->format)) Copy.ResetAlpha(255);
    PreviewRefresh(Copy);
  });
}

void TfrmMain::PostPreviewCopy(std::shared_ptr<TBitmap32> Copy) {
  FPreviewPending = true;
  PostToMainThread(this, [this, Copy, Generation = FGeneration.load()] {
    FPreviewPending = false;
    if (Generation != FGeneration || FVerdict != TRenderVerdict::rvRunning) return;
    PreviewRefresh(*Copy);
  });
}

QString EqHueFilterText(int32_t Brightness, int32_t Contrast, int32_t Saturation, int32_t Hue) {
  return QStringLiteral("eq=") + RenderFilterNumber(Contrast / 100.0 + 1) + QStringLiteral(":0:1, hue=b=") +
         RenderFilterNumber(Brightness / 10.0) + QStringLiteral(":s=") + RenderFilterNumber(Saturation / 100.0 + 1) +
         QStringLiteral(":H=") + RenderFilterNumber(Hue / 100.0 * std::numbers::pi);
}
