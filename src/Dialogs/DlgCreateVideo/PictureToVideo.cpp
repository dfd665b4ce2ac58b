// The slides' pre-render: each slide's still is prepared once, then fed to an encode of its own.
#include "Dialogs/DlgCreateVideo/PictureToVideo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "engine/effects/ClipCorrection.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsOverlay.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/render/RenderJob.h"
#include "foundation/Utils.h"
#include "foundation/UtilsGeometry.h"
#include "foundation/UtilsPicture.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "platform/base/Conversions.h"
#include "platform/base/Exceptions.h"
#include "platform/base/MathUtils.h"
#include "plx/PlxUtils.h"

namespace {

// Larger pictures are never made.
constexpr int32_t kSlideMaxSide = 16384;
// The shortest file of a slide, in microseconds.
constexpr int64_t kSlideShortest = 100000;

// Takes int64_t so that a computed side is checked before it is narrowed to int32_t; 1 and 16384
// both pass.
bool SlideSideOk(int64_t V) { return V >= 1 && V <= kSlideMaxSide; }

// These two count as changing with time whatever isDinamic() says. The still's pass and the
// frames' pass both ask this, in opposite senses, so an image effect runs in one of them only.
bool SlideNoiseOrJitter(const TImageEffect& E) {
  return E.EFType() == eftAdditiveNoiseEffect || E.EFType() == eftJitterEffect;
}

// A picture is only ever made smaller or larger within the limits.
void SlideResize(TBitmap32& B, int64_t W, int64_t H, bool KeepAspect) {
  // A size outside the limits leaves the picture as it is, and the caller goes on with the old
  // size.
  if (B.Empty() || !SlideSideOk(W) || !SlideSideOk(H)) return;
  PlxResizeBitmap32(&B, int32_t(W), int32_t(H), KeepAspect);
}

// Both the reader's end and the encoder's TimeLength come from here, so they agree: 0 or 40000
// gives 100000, 3000000 stays.
int64_t SlideLength(int64_t Us) { return std::max(Us, kSlideShortest); }

}  // namespace

// Defined here, where TVideoEffectsManager is complete; the header only declares it, and the
// unique_ptr needs the whole type to delete it.
TPictureToVideoStill::TPictureToVideoStill() = default;
TPictureToVideoStill::~TPictureToVideoStill() = default;

// Works in a fixed order: load, crop, colour correction, lasting effects, fit into the frame.
// Whatever varies with time is left out of the still and handed on in Still.Frame for
// TSlideReader::Read to paint on each frame.
void PreparePictureToVideoStill(const TPictureToVideoSlide& Slide, int32_t W, int32_t H, TPoint Ratio,
                                const QString& FrameRate, TPictureToVideoStill& Still) {
  Still.Frame.reset();
  // The black frame is made before anything can return, so a picture that does not load gives a
  // black slide, not a failed run.
  Still.BitMap.SetSize(W, H);
  Still.BitMap.Clear(0xFF000000u);
  Still.ImageRect = TRect(0, 0, W, H);
  const TPicPosInfo& P = Slide.Pos;

  // The picture, at most as large as it is shown.
  TBitmap32 Pic;
  // -1 asks for no size. A cropped picture takes its limit from OrigSize, an uncropped one with Tp
  // 1 from Size, and only the latter may be enlarged below.
  int32_t MaxW = -1, MaxH = -1;
  bool Enlarge = false;
  if (P.CropInfo.FApply) {
    if (P.OrigSize.X > 0 && P.OrigSize.Y > 0) MaxW = P.OrigSize.X, MaxH = P.OrigSize.Y;
  } else if (P.Size.X > 0 && P.Size.Y > 0 && P.PositionInfo.Tp == 1) {
    MaxW = P.Size.X, MaxH = P.Size.Y;
    Enlarge = true;
  }
  QString Error = LoadPictureToBitmap32(&Pic, Slide.Picture, MaxW, MaxH);
  // A failed load with a limit is tried once more without one. The picture then no longer has the
  // size asked for, so the enlargement is dropped.
  if ((!Error.isEmpty() || Pic.Empty()) && (MaxW > 0 || MaxH > 0)) {
    Enlarge = false;
    Error = LoadPictureToBitmap32(&Pic, Slide.Picture, -1, -1);
  }
  if (!Error.isEmpty() || Pic.Empty()) {
    if (AppLog) AppLog->LogW(QStringLiteral("TPictureToVideo.PreparePicture: the slide picture does not load: ") + Slide.Picture);
    return;
  }
  // Only a picture smaller than the frame both ways is enlarged, along the side with the smaller
  // gap. For 640 x 480 in 1920 x 1080 the gaps are 1280 and 600, so the height becomes 1080 and
  // the width 640 * 1080 / 480 = 1440. The fit further down settles the final size.
  if (Enlarge && Pic.Width() < W && Pic.Height() < H) {
    const int32_t w = Pic.Width(), h = Pic.Height();
    if (W - w > H - h)
      SlideResize(Pic, Round(double(w) * H / h), H, false);
    else
      SlideResize(Pic, W, Round(double(h) * W / w), false);
  }

  // The crop, as a photo's; a very tall crop is brought within 3840 x 2160 at the project's ratio.
  if (P.CropInfo.FApply) {
    if (!CutPictureCrop(Pic, P.CropInfo)) {
      if (AppLog) AppLog->LogW(QStringLiteral("TPictureToVideo.PreparePicture: the crop lies outside the picture; not cropped"));
    } else if (Pic.Height() > 2160) {
      // The limited height is kept and the width follows from the ratio: 2160 lines at 16:9 give
      // 2160 / 9 * 16 = 3840. Without a project ratio the slide's Size serves, and without that
      // the limited size itself.
      TPoint Limited(Pic.Width(), Pic.Height());
      LimitFrameSize(Limited, true, 3840, 2160, true);
      const TPoint Q = Ratio.X > 0 && Ratio.Y > 0 ? Ratio : P.Size;
      TPoint Target = Limited;
      if (Q.X > 0 && Q.Y > 0) Target = TPoint(int32_t(Round(double(Limited.Y) / Q.Y * Q.X)), Limited.Y);
      Pic.SetResampler(TResampler(TResamplerClass::TDraftResampler));
      SlideResize(Pic, Target.X, Target.Y, true);
    }
  }

  // Colour correction.
  if (!Slide.EffectsQtData.isEmpty()) {
    TVlmQtEffects Qt;
    Qt.LoadFromString(Slide.EffectsQtData);
    Qt.Prepare(Pic);
    Qt.OnPaint(Pic);
  }

  // What lasts of the effects, with the turns and flips and the picture corrections, once.
  const TUpdateVideo& U = Slide.Update;
  // The automatic correction adds 20 to contrast and saturation. With both set to -20 the sums are
  // 0, and if brightness and hue are 0 too, no correction runs.
  const int32_t Plus = U.AutoContrastAndSatur ? 20 : 0;
  const bool Corrected = U.Brightness != 0 || U.Contrast + Plus != 0 || U.Saturation + Plus != 0 || U.Hue != 0;
  if (!Slide.EffectsData.isEmpty() || Corrected) {
    // Needed even without effects data, because the brightness, contrast, saturation and hue
    // correction runs through this manager's system effect.
    TVideoEffectsManager Static;
    Static.VideoOverlayEffectPlayerFlag = false;
    if (!Slide.EffectsData.isEmpty()) Static.LoadFromString(Slide.EffectsData, true, false);
    if (!Slide.EffectsData.isEmpty()) {
      // The copy has to come before the loop below switches the time-dependent effects off in
      // Static: the later pass over Still.Frame only disables effects and would not bring them
      // back.
      Still.Frame = std::make_unique<TVideoEffectsManager>();
      Still.Frame->VideoOverlayEffectPlayerFlag = false;
      Still.Frame->CopyFrom(&Static);
    }
    // Painted here, a time-dependent effect would be frozen into the still at one moment and then
    // painted again on every frame.
    for (int32_t i = 0; i < Static.ImageEffectsCount(); ++i) {
      TImageEffect* E = Static.GetImageEffect(i);
      if (E && (E->isDinamic() || SlideNoiseOrJitter(*E))) E->Enabled = false;
    }
    // The effects work on the picture before it is fitted, so they are prepared for its own size,
    // not for W x H.
    Static.Prepare(TPoint(Pic.Width(), Pic.Height()));
    Static.SetEffectRect(Pic.BoundsRect());
    TBCSHValues V;
    V.Brightness = U.Brightness;
    V.Contrast = U.Contrast + Plus;
    V.Saturation = U.Saturation + Plus;
    V.Hue = U.Hue;
    Static.SysBCSHEffect()->SetValues(V);
    // Set either way, so that the slide's Update values decide, not a state that came with the
    // effects data.
    Static.SysBCSHEffect()->Enabled = Corrected;
    Static.OnOutputPaint(Pic, true);
  }

  // The picture fitted into the frame, centred.
  Pic.SetResampler(TResampler(TResamplerClass::TDraftResampler));
  SlideResize(Pic, W, H, true);
  Still.ImageRect = AspectFitRect(TRect(0, 0, W, H), Pic.Width(), Pic.Height(), taCenter, taVerticalCenter);
  Pic.SetDrawMode(dmBlend);
  Still.BitMap.Draw(Still.ImageRect, Pic.BoundsRect(), Pic);

  // The frames' chain keeps only what changes with time, inside the picture.
  if (Still.Frame) {
    TVideoEffectsManager& M = *Still.Frame;
    // This chain paints on whole frames, hence W x H here, with the effect rectangle keeping it
    // off the black borders.
    M.Prepare(TPoint(W, H));
    M.SetEffectRect(Still.ImageRect);
    // The correction, the lasting effects and the system effects are already in the still; left
    // enabled, they would be applied a second time on each frame.
    M.SysBCSHEffect()->Enabled = false;
    for (int32_t i = 0; i < M.ImageEffectsCount(); ++i) {
      TImageEffect* E = M.GetImageEffect(i);
      if (E && !E->isDinamic() && !SlideNoiseOrJitter(*E)) E->Enabled = false;
    }
    for (int32_t i = 0; i < M.SysEffectsCount(); ++i)
      if (TImageEffect* E = M.GetSysEffect(i)) E->Enabled = false;
    const double Rate = StrToFloatDefAnySep(FrameRate, 30);
    // A rate that is zero, negative, infinite or no number falls back to 30.
    M.SetFPS(Rate > 0 && std::isfinite(Rate) ? Rate : 30);
    auto* Overlay = dynamic_cast<TVideoOverlayEffect*>(M.VideoOverlayEffect());
    if (Overlay && Overlay->Enabled) {
      // The overlay is sized to the picture's rectangle, not to the frame: 1920 x 960 in the
      // example above.
      Overlay->FrameSize = TPoint(Still.ImageRect.Right - Still.ImageRect.Left, Still.ImageRect.Bottom - Still.ImageRect.Top);
      Overlay->SetUseDecoder(true);
    }
    // With nothing left to animate, Read can draw the still directly and spare a copy and an
    // effects pass per frame.
    if (M.IsActive().Empty()) Still.Frame.reset();
  }
}

// Nvidia is decided first and completely: with both switches on, mjpeg stays mjpeg and does not
// become mjpeg_qsv. libx265 maps to an H.264 encoder as well.
QString PictureToVideoCodec(const QString& VideoCodec, bool Nvidia, bool Intel) {
  const bool X26x = VideoCodec == QLatin1String("libx264") || VideoCodec == QLatin1String("libx265");
  if (Nvidia) return X26x ? QStringLiteral("h264_nvenc") : VideoCodec;
  if (Intel) {
    if (X26x) return QStringLiteral("h264_qsv");
    if (VideoCodec == QLatin1String("mjpeg")) return QStringLiteral("mjpeg_qsv");
    if (VideoCodec == QLatin1String("mpeg2video")) return QStringLiteral("mpeg2_qsv");
  }
  return VideoCodec;
}

// For "a.jpg" the names tried are "a.jpg.mkv", "a.jpg1.mkv", "a.jpg2.mkv" and so on. The 250
// characters include the folder.
QString PictureToVideoFileName(const QString& Folder, const QString& Picture, const QStringList& Taken) {
  const QString Base = QFileInfo(Picture).fileName();
  QString Name = Folder + Base + QStringLiteral(".mkv");
  if (Name.size() > 250) return Folder + NewGuidString() + QStringLiteral(".mkv");
  for (int32_t n = 1; QFileInfo::exists(Name) || Taken.contains(Name); ++n)
    Name = Folder + Base + QString::number(n) + QStringLiteral(".mkv");
  return Name;
}

// One slide's task: its still, prepared on the worker at its first frame.
struct TPictureToVideo::TSlideReader {
  int32_t Index = 0;
  int64_t Length = 0;
  // Points into the owner's Slides, which must not be changed or resized while the encoder runs.
  const TPictureToVideoSlide* Slide = nullptr;
  int32_t W = 0, H = 0;
  TPoint Ratio;
  QString FrameRate;
  // The owner's flag, set on the user-interface thread and read here on the worker; once it is
  // set, the next read ends the input.
  const std::atomic<bool>* Finish = nullptr;
  bool Prepared = false;
  TPictureToVideoStill Still;
  TBitmap32 Work;

  // Returns 0 for a drawn frame and FFReadEnd to end the slide. At 25 frames per second and a
  // Length of 100000, frames are drawn at 0, 40000 and 80000, and the read at 120000 ends it.
  int32_t Read(TBitmap32& Canvas, TInputFrameInfo& Info) {
    if (Finish->load()) return FFReadEnd;
    if (!Prepared) {
      PreparePictureToVideoStill(*Slide, W, H, Ratio, FrameRate, Still);
      Prepared = true;
    }
    if (Info.TimeStamp >= Length) return FFReadEnd;
    if (Still.Frame) {
      // The effects paint in place, so they get a fresh copy; on the still itself they would pile
      // up from frame to frame.
      Work.Assign(Still.BitMap);
      Still.Frame->SetCurrentPTS(Info.TimeStamp);
      Still.Frame->OnOutputPaint(Work, true);
      Canvas.Draw(0, 0, Work);
    } else {
      Canvas.Draw(0, 0, Still.BitMap);
    }
    return 0;
  }
};

TPictureToVideo::TPictureToVideo() : FContext(std::make_unique<QObject>()) {}

TPictureToVideo::~TPictureToVideo() {
  // The encoder must have stopped before the adapters go, because its worker calls into them.
  StopAll();
  FreeAdapters();
}

// "25:1" at 1280 x 720 gives "-r 25/1 -s 1280x720"; bgr24 describes the raw frames the reader
// supplies.
QString TPictureToVideo::InputOptions(const QString& RateText, int32_t W, int32_t H) {
  return QStringLiteral("-f frameinput -input_type canvas -pix_fmt bgr24 -r ") +
         QString(RateText).replace(QLatin1Char(':'), QLatin1Char('/')) + QStringLiteral(" -s ") + QString::number(W) +
         QLatin1Char('x') + QString::number(H);
}

TOutputOptions TPictureToVideo::OutputOptions(int32_t Index, const QString& FileName) const {
  TOldOutputOptions OO = VideoOO;
  const QString Codec = VideoOO.VideoCodec;
  // Judged by the export's codec, before the hardware mapping: libx264 turned into h264_nvenc
  // still gets yuv420p, while libx265 does not.
  const bool Yuv = Codec == QLatin1String("libx264") || Codec == QLatin1String("h264") || Codec == QLatin1String("h263");
  OO.VideoCodec = PictureToVideoCodec(Codec, GPU_Nvidia, GPU_Intel);
  // The file is Matroska whatever the export's container: its muxer and tag are not this file's.
  OO.ForceFormat.clear();
  OO.VideoTag.clear();
  OO.FileName = FileName;
  // The export's preset name need not exist for the hardware codec chosen above.
  OO.VideoPreset.clear();
  OO.DisableAudio = false;
  OO.FrameRate = QString(FRateText).replace(QLatin1Char(':'), QLatin1Char('/'));
  OO.FrameSize = QString::number(W) + QLatin1Char('x') + QString::number(H);
  // An index without a duration gets the shortest length.
  OO.TimeLength = SlideLength(Index >= 0 && Index < int32_t(PicDurration.size()) ? PicDurration[size_t(Index)] : 0);
  OO.VideoSyncMethod = -1;
  OO.FileExt = QStringLiteral(".mkv");
  TOutputOptions Out;
  MakeOutputOptions(OO, Out, 1.0);
  if (Yuv) Out.Options += QStringLiteral(" -pix_fmt yuv420p ");
  Out.FileName = FileName;
  return Out;
}

// Everything a run leaves behind is reset first; Finish in particular, since readers and events do
// nothing while it is set. PicDurration needs an entry for each slide, as StartPart indexes it
// unchecked. With no slides OnDone is called before Convert returns, whereas a failure is always
// posted.
void TPictureToVideo::Convert() {
  Finish = false;
  FFailed = false;
  FPartStartIndex = 0;
  ListPicVideo.clear();
  TotalProgress = CurrentProgress = 0;
  FGauge = 0;
  const TPoint Size = PictureToVideoFrameSize(FrameSize);
  W = Size.X;
  H = Size.Y;
  FRateText = PictureToVideoFrameRate(FrameRate);
  if (FRateText.isEmpty()) return Fail(QStringLiteral("***Cannot do convert, error: the frame rate \"%1\" is no number").arg(FrameRate));
  if (Slides.empty()) return ConvertEnd();
  StartPart();
}

void TPictureToVideo::StartPart() {
  // The old encoder is stopped and its tasks cleared before the adapters and readers they use are
  // freed.
  if (FFEncoder) {
    FFEncoder->Stop(true);
    FFEncoder->ClearTasks();
  }
  FreeAdapters();
  FFEncoder = std::make_unique<TFFEncoder>();
  FFEncoder->OnTerminate = [this](TObject*, const TTerminateInfo& Info) { EncoderTerminate(Info); };
  FFEncoder->OnProgress = [this](TObject*, TProgressInfo* Info) {
    if (Info) EncoderProgress(*Info);
  };
  const int32_t Count = int32_t(Slides.size());
  // Twelve slides make the parts 0 to 4, 5 to 9 and 10 to 11.
  const int32_t Last = std::min(Count - 1, FPartStartIndex + 4);
  const QString Input = InputOptions(FRateText, W, H);
  for (int32_t i = FPartStartIndex; i <= Last; ++i) {
    const QString Name = PictureToVideoFileName(TempFolder, Slides[size_t(i)].Picture, ListPicVideo);
    // Listed at once, because the file does not exist yet and a second slide with the same picture
    // name must get another one. A failed set-up takes the name out again.
    ListPicVideo << Name;
    if (AppLog) AppLog->LogI(QStringLiteral("LOutFileName(%1)= ").arg(i) + Name);
    auto Reader = std::make_unique<TSlideReader>();
    Reader->Index = i;
    Reader->Length = SlideLength(PicDurration[size_t(i)]);
    Reader->Slide = &Slides[size_t(i)];
    Reader->W = W;
    Reader->H = H;
    Reader->Ratio = Ratio;
    Reader->FrameRate = FrameRate;
    Reader->Finish = &Finish;
    auto Adapter = std::make_unique<TFrameInputAdapter>();
    Adapter->TriggerEventInMainThread = false;
    // The callback keeps a plain pointer. It stays valid when FReaders grows, since the vector
    // moves only the unique_ptr, not the reader.
    TSlideReader* R = Reader.get();
    Adapter->OnReadFrameCanvas = [R](TObject*, TBitmap32& Canvas, TInputFrameInfo& Info) { return R->Read(Canvas, Info); };
    // The adapter's Id as the input name is what ties the task to this adapter.
    const int32_t Task = FFEncoder->AddTask(QString::number(Adapter->Id()), Input);
    // Stored before the result is checked, so that on failure they live until Fail has cleared the
    // tasks.
    FReaders.push_back(std::move(Reader));
    FIAs.push_back(std::move(Adapter));
    if (Task < 0) {
      ListPicVideo.removeLast();
      return Fail(QStringLiteral("***File open error: ") + FFEncoder->LastErrMsg());
    }
    const TOutputOptions Out = OutputOptions(i, Name);
    if (AppLog) AppLog->LogI(QStringLiteral("TPictureToVideo.Convert [I=%1] OO.Options = ").arg(i) + Out.Options);
    if (FFEncoder->SetOutput(Task, Name, Out) < 0) {
      const QString Why = FFEncoder->LastErrMsg();
      FFEncoder->RemoveTask(Task);
      ListPicVideo.removeLast();
      if (AppLog) AppLog->LogE(QStringLiteral("OutFileName[%1] = ").arg(i) + Name);
      return Fail(QStringLiteral("***Cannot do convert, error: ") + Why);
    }
  }
  // One task at a time; the progress sum relies on it, as CurrentProgress holds a single slide's
  // share.
  FFEncoder->Start(1);
}

// A negative TaskIndex reports the encoder as a whole, any other a single task. Events that arrive
// after a stop or failure are ignored.
void TPictureToVideo::EncoderTerminate(const TTerminateInfo& Info) {
  if (Finish || FFailed) return;
  if (Info.Exception) return Fail(QStringLiteral("Создание картинок: \r\n") + Info.ExceptionMsg);
  if (Info.TaskIndex < 0) {
    if (!Info.Finished) return;
    // Part switches and the end are not done inside the encoder's event.
    const bool More = FFEncoder && FFEncoder->TasksCount() + FPartStartIndex < int32_t(Slides.size());
    QTimer::singleShot(0, FContext.get(), [this, More] { More ? ConvertNextPart() : ConvertEnd(); });
    return;
  }
  if (!Info.Finished) return;
  TotalProgress += CurrentProgress;
  CurrentProgress = 0;
  SetGauge(TotalProgress);
}

// Each slide has an equal share of the gauge whatever its length: halfway through one of four
// slides is 0.5 * 25 = 12.5. The clamp keeps a slide within its share, as the encoded length may
// differ from Durration.
void TPictureToVideo::EncoderProgress(const TProgressInfo& Info) {
  if (Finish || FFailed) return;
  const int32_t Slide = FPartStartIndex + Info.TaskIndex;
  if (Slide >= 0 && Slide < int32_t(Durration.size()) && Durration[size_t(Slide)] > 0 && !Slides.empty())
    CurrentProgress = double(Info.CurrentDuration) / Durration[size_t(Slide)] * (100.0 / Slides.size());
  CurrentProgress = std::clamp(CurrentProgress, 0.0, 100.0 / std::max<size_t>(1, Slides.size()));
  SetGauge(TotalProgress + CurrentProgress);
}

void TPictureToVideo::SetGauge(double Value) {
  const int32_t G = int32_t(std::clamp(Value, 0.0, 100.0));
  // A lower value is dropped; an equal one is reported again.
  if (G < FGauge) return;
  FGauge = G;
  if (OnGauge) OnGauge(G);
}

void TPictureToVideo::ConvertNextPart() {
  if (Finish || FFailed || !FFEncoder) return;
  // The count has to be read before StartPart replaces the encoder.
  FPartStartIndex += FFEncoder->TasksCount();
  StartPart();
}

void TPictureToVideo::ConvertEnd() {
  if (FFailed) return;
  SetGauge(100);
  if (FFEncoder) {
    FFEncoder->Stop(true);
    FFEncoder->ClearTasks();
  }
  FreeAdapters();
  // Set before OnDone, so that Finished() already holds in the handler.
  Finish = true;
  if (OnDone) OnDone();
}

void TPictureToVideo::Fail(const QString& Text) {
  Errors = Text;
  FFailed = true;
  if (AppLog) AppLog->LogW(QStringLiteral("TPictureToVideo: ") + Text);
  // Set before the encoder is stopped, so that readers end and the events raised by stopping are
  // ignored. The files are removed only after that, when nothing writes to them.
  Finish = true;
  if (FFEncoder) {
    FFEncoder->Stop(true);
    FFEncoder->ClearTasks();
  }
  FreeAdapters();
  // Nothing of a failed run stays behind.
  for (const QString& Name : std::as_const(ListPicVideo)) QFile::remove(Name);
  ListPicVideo.clear();
  // Posted, so that the host hears of a failed set-up only after Convert has returned.
  QTimer::singleShot(0, FContext.get(), [this] {
    if (OnFailed) OnFailed();
  });
}

void TPictureToVideo::StopAll() {
  Finish = true;
  // A new context drops the steps already posted, a waiting OnDone or OnFailed among them.
  FContext = std::make_unique<QObject>();
  if (FFEncoder && FFEncoder->Working()) {
    FFEncoder->Stop(true);
    // The destructor calls this too, and an exception must not leave it.
    try {
      FFEncoder->ClearTasks();
    } catch (...) {
    }
  }
}

void TPictureToVideo::FreeAdapters() {
  // Adapters go first: their callbacks point to the readers.
  FIAs.clear();
  FReaders.clear();
}
