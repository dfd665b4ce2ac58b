// The video stage of a job: one decode task per source feeding the source hooks, the main task that
// encodes the composed frames with the job's sound into the user's file, and the arithmetic of the
// decode sizes, filter chains and frame rates.
#include <QFileInfo>
#include <cmath>

#include "engine/effects/Censorship.h"
#include "engine/effects/EffectsManager.h"
#include "engine/media/OldBackend.h"
#include "engine/render/RenderJob.h"
#include "engine/render/RenderCodecs.h"
#include "foundation/Utils.h"
#include "foundation/UtilsGeometry.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/Conversions.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Format.h"
#include "platform/base/MathUtils.h"
#include "platform/media/FFDecoder.h"
#include "platform/media/FFOptions.h"
#include "platform/raster/ImageTransitions.h"

namespace {

constexpr int32_t kRenderJobMaxSide = 16384;

bool RenderJobStraight(int32_t Angle) { return Angle == 0 || Angle == 180; }

int32_t RenderJobRound(double V) {
  if (!std::isfinite(V)) return 0;
  return static_cast<int32_t>(std::clamp<int64_t>(Round(V), -kRenderJobMaxSide * 4, kRenderJobMaxSide * 4));
}

QString RenderJobSizeText(int64_t W, int64_t H) {
  return QString::number(std::clamp<int64_t>(W, 1, kRenderJobMaxSide)) + QLatin1Char('x') +
         QString::number(std::clamp<int64_t>(H, 1, kRenderJobMaxSide));
}

// Rules 4: the fitted box, its width up to a multiple of 8, its height alike and even.
QString RenderJobFittedSize(const TRect& F) {
  const int32_t W = F.Right - F.Left, H = F.Bottom - F.Top;
  if (W <= 0 || H <= 0) return RenderJobSizeText(8, 2);
  const int64_t FW = (int64_t(W) + 7) / 8 * 8;
  int64_t FH = Round(double(FW) / W * H);
  if (FH % 2 != 0) ++FH;
  return RenderJobSizeText(FW, FH);
}

QString RenderJobNumber(double V) { return FloatToStr(V).replace(QLatin1Char(','), QLatin1Char('.')); }

// The stop of an encoder that may already have been stopped.
void RenderJobStopEncoder(TFFEncoder* E, bool Wait) {
  if (!E) return;
  try {
    E->Stop(Wait);
  } catch (...) {
  }
}

}  // namespace

int32_t RenderEncoderThreads(const QString& Codec, int32_t Processors, int32_t Width, int32_t Height) {
  const int32_t P = std::max(1, Processors);
  int32_t T = P;
  if (Codec.compare(QLatin1String("libx264"), Qt::CaseInsensitive) == 0) {
    // x264 encodes a frame a thread: one and a half threads a core keep every core busy while the
    // frames wait for their reference rows (x264's own choice when left to itself). Each thread also
    // holds frames of its own, about 12 bytes a pixel (25 MB at 1080p): threads beyond one a core are
    // added only while those frames stay within 200 MB.
    constexpr int64_t kThreadFramesBudget = 200'000'000;
    const int64_t PerThread = 12 * int64_t(std::max(Width, 1)) * std::max(Height, 1);
    const auto Affordable = static_cast<int32_t>(std::min<int64_t>(kThreadFramesBudget / PerThread, 64));
    T = std::max(P, std::min(P * 3 / 2, Affordable));
  }
  return std::clamp(T, 1, 64);
}

bool RenderRateText(const QString& Rate, QString& RateText, double& FrameDuration) {
  if (Rate == QLatin1String("29.97")) {
    RateText = QStringLiteral("30000:1001");
    FrameDuration = 33.36666666666667;
    return true;
  }
  const float V = static_cast<float>(StrToFloatDefAnySep(Rate, -1));
  if (!(V > 0) || !std::isfinite(V) || V > 1000) {
    RateText = QStringLiteral("25:1");
    FrameDuration = 40;
    return false;
  }
  RateText = QString::number(std::max<int64_t>(1, Round(V))) + QStringLiteral(":1");
  FrameDuration = 1000.0 / double(V);
  return true;
}

QString RenderDecodeFrameSize(const TRenderDecodeSizeInput& In, TPoint& PLXSize) {
  const int32_t FFW = In.FrameWidth, FFH = In.FrameHeight;
  const int32_t P = In.P;
  if (FFW <= 0 || FFH <= 0 || !(P == 0 || P == 2 || (P == 1 && In.CropApplies))) return RenderJobFittedSize(In.F);
  TPoint R = In.Ratio;
  if (R.X <= 0 || R.Y <= 0) R = TPoint(FFW, FFH);
  TPoint K(In.SW, In.SH);
  if (K.X <= 0 || K.Y <= 0) return RenderJobFittedSize(In.F);
  LimitFrameSize(K, false, 0, 0, true);
  K.X = RenderJobRound(double(K.Y) / R.Y * R.X);
  if (K.X <= 0 || K.Y <= 0) return RenderJobFittedSize(In.F);
  PLXSize = K;
  int32_t fh = FFH, fw = RenderJobRound(double(FFH) / K.Y * K.X);
  if (FFW < fw) {
    fw = FFW;
    fh = RenderJobRound(double(FFW) / K.X * K.Y);
  }
  const float sx = float(fw) / float(K.X), sy = float(fh) / float(K.Y);
  if (P == 2) return RenderJobSizeText(Round(double(In.PosWidth * sx)), Round(double(In.PosHeight * sy)));
  if (fw <= 0 || fh <= 0) return RenderJobFittedSize(In.F);

  int64_t w = 0, h = 0;
  if (In.CropApplies) {
    const int32_t CW = In.CW, CH = In.CH;
    if (CW <= 0 || CH <= 0) return RenderJobFittedSize(In.F);
    const auto Straight = [&] {
      w = fw;
      h = Round(double(fw) / CW * CH);
      if (fh < h) {
        h = fh;
        w = Round(double(fh) * CW / CH);
      }
    };
    if (RenderJobStraight((In.Ac - In.M) % 360) && RenderJobStraight(In.Ac)) {
      Straight();
    } else if (RenderJobStraight(std::abs(In.A - In.M + In.Ac) % 360)) {
      Straight();
    } else {
      w = fw;
      h = Round(double(fw) / CH * CW);
      if (fh < h) {
        h = fh;
        w = Round(double(fh) * CH / CW);
      }
    }
    int64_t pw = w, ph = h;
    if (!RenderJobStraight(std::abs(In.Ac - In.M) % 360)) {
      if (FFH < w) {
        ph = FFH;
        pw = w > 0 ? Round(double(FFH) / w * h) : 0;
      } else {
        pw = h;
        ph = w;
      }
    }
    if (pw <= 0 || ph <= 0) return RenderJobFittedSize(In.F);
    if (P == 0) {
      if (h < FFH) {
        h = FFH;
        w = Round(double(h) / ph * pw);
      }
      if (w < FFW) {
        w = FFW;
        h = Round(double(w) / pw * ph);
      }
      pw = w;
      ph = h;
      if (pw <= 0 || ph <= 0) return RenderJobFittedSize(In.F);
    }
    if (pw < FFW && ph < FFH) {
      w = FFW;
      h = static_cast<int64_t>(std::trunc(double(w) / pw * ph));
      if (FFH < h) {
        h = FFH;
        w = Round(double(h) / ph * pw);
      }
      return RenderJobSizeText(w, h);
    }
    return RenderJobSizeText(pw, ph);
  }
  // Fill without crop: the box's aspect covering the filled frame (a quarter turn takes the same box).
  if (In.SW <= 0 || In.SH <= 0 || In.BW <= 0 || In.BH <= 0) return RenderJobFittedSize(In.F);
  if (fw < FFW) {
    fw = FFW;
    fh = RenderJobRound(double(FFW) / In.SW * In.SH);
  }
  if (fh < FFH) {
    fh = FFH;
    fw = RenderJobRound(double(FFH) / In.SH * In.SW);
  }
  w = fw;
  h = Round(double(fw) / In.BW * In.BH);
  if (h < fh) {
    h = fh;
    w = Round(double(fh) * In.BW / In.BH);
  }
  return RenderJobSizeText(w, h);
}

QString RenderDecodeFilters(const QString& VideoFilters, const TVideo& V, bool CropApplies, bool Deinterlace) {
  QString C = VideoFilters;
  const auto Sep = [&] {
    if (!C.isEmpty()) C += QStringLiteral(", ");
  };
  const TCropInfo& K = V.CropInfo;
  const int32_t M = V.MetaInfo.AngleRotate, Ac = K.AngleRotate, A = V.AngleRotate;
  const bool Scale = K.SrcSize.X > 0 && K.SrcSize.Y > 0;
  const auto Crop = [&](int32_t a, int32_t b, int32_t c, int32_t d) {
    C += QString::asprintf("crop=%d:%d:%d:%d", a, b, c, d);
  };
  if (CropApplies) {
    Sep();
    if (std::abs(Ac) == 90 || std::abs(Ac) == 270) {
      const int32_t d = Ac - M;
      if (d == 90)
        C += QStringLiteral("rotate=PI/2:ow=ih:oh=iw, ");
      else if (d == 270 || d == -90)
        C += QStringLiteral("rotate=-PI/2:ow=ih:oh=iw, ");
      if (Scale) C += QString::asprintf("scale=%d:%d, ", K.SrcSize.Y, K.SrcSize.X);
      if (Ac == -90 || Ac == 270)
        Crop(K.H, K.W, K.Y, K.X);
      else
        Crop(K.H, K.W, K.SrcSize.Y - K.Y - K.H, K.X);
      if (d == 90)
        C += QStringLiteral(",rotate=-PI/2:ow=ih:oh=iw");
      else if (d == 270 || d == -90)
        C += QStringLiteral(",rotate=PI/2:ow=ih:oh=iw");
    } else if (M == 180 || M == -180) {
      if (Scale) C += QString::asprintf("scale=%d:%d, ", K.SrcSize.X, K.SrcSize.Y);
      Crop(K.W, K.H, K.SrcSize.X - K.X - K.W, K.SrcSize.Y - K.Y - K.H);
    } else if (M == 90) {
      if (Scale) C += QString::asprintf("scale=%d:%d, ", K.SrcSize.Y, K.SrcSize.X);
      if (RenderJobStraight(Ac))
        Crop(K.H, K.W, K.SrcSize.Y - K.Y - K.H, K.X);
      else
        Crop(K.H, K.W, K.Y, K.X);
    } else if (M == -90 || M == 270) {
      if (Scale) C += QString::asprintf("scale=%d:%d, ", K.SrcSize.Y, K.SrcSize.X);
      Crop(K.H, K.W, K.SrcSize.Y - K.Y - K.H, K.X);
    } else {
      if (Scale) C += QString::asprintf("scale=%d:%d, ", K.SrcSize.X, K.SrcSize.Y);
      Crop(K.W, K.H, K.X, K.Y);
    }
  }
  int32_t r = A - M;
  if (std::abs(r) >= 360) r %= 360;
  if (r != 0) {
    Sep();
    if (r == 90 || r == -270)
      C += QStringLiteral("rotate=PI/2:ow=ih:oh=iw");
    else if (r == 180 || r == -180)
      C += QStringLiteral("rotate=PI:ow=iw:oh=ih");
    else if (r == 270 || r == -90)
      C += QStringLiteral("rotate=-PI/2:ow=ih:oh=iw");
    else
      C += QStringLiteral("rotate=%1/180*PI:ow=iw:oh=ih").arg(r);
  }
  if (V.HFlip) {
    Sep();
    C += QStringLiteral("hflip");
  }
  if (V.VFlip) {
    Sep();
    C += QStringLiteral("vflip");
  }
  if (V.FVideoStabFilter > 0) C = QStringLiteral(" deshake") + (C.isEmpty() ? QString() : QStringLiteral(", ") + C);
  if (Deinterlace) C = QStringLiteral(" yadif") + (C.isEmpty() ? QString() : QStringLiteral(", ") + C);
  return C;
}

// ---- Starting and stopping a source's task ----

bool TfrmMain::StartSourceTask(int32_t I) {
  if (I < 0 || I >= static_cast<int32_t>(VideoList.size())) return false;
  TVideo* V = VideoList[static_cast<size_t>(I)].get();
  if (!V || !V->EncoderNew) return false;
  {
    std::lock_guard lock(V->TaskLock);
    if (V->TaskState != 0) return V->TaskState == 1;
  }
  if (!WaitPrepared(I)) return false;
  std::lock_guard lock(V->TaskLock);
  if (V->TaskState != 0) return V->TaskState == 1;
  if (StopConvert) return false;
  // A mask transition's picture is made by the thread that starts its source.
  if (V->Transition.Index >= PSFirstMaskEffect)
    V->LoadTransitionMask(FFrameWidth, FFrameHeight);
  V->TaskState = 1;
  if (V->Plan.OldBackEnd && V->EncoderOld)
    V->EncoderOld->Start(1);
  else
    V->EncoderNew->Start(1);
  return true;
}

void TfrmMain::StopSourceTask(int32_t I) {
  if (I < 0 || I >= static_cast<int32_t>(VideoList.size())) return;
  TVideo* V = VideoList[static_cast<size_t>(I)].get();
  if (!V) return;
  V->Frames.Stop();
  std::lock_guard lock(V->TaskLock);
  V->TaskState = 2;
  RenderJobStopEncoder(V->EncoderNew.get(), true);
  if (V->Plan.OldBackEnd && V->EncoderOld) V->EncoderOld->Stop(true);
}

// ---- Preparing the sources' tasks ----

bool TfrmMain::PrepareOldSourceTask(int32_t I) {
  TVideo& V = *VideoList[static_cast<size_t>(I)];
  TRenderTaskPlan& P = V.Plan;
  if (!V.EncoderOld || !V.FOA_Old) return false;
  TEncoderOld& E = *V.EncoderOld;
  // The title is opened (and checked) here, by the task that will decode it.
  const int32_t Task = E.AddTask(P.Input, &P.OldInput);
  if (Task < 0) {
    const QString Error = E.LastErrMsg();
    AddToLog(QStringLiteral("Last error add task: ") + Error);
    FailJob(Error.isEmpty() ? QStringLiteral("Не удалось добавить задачу #%1").arg(I) : Error);
    return false;
  }
  AppLog->LogI(QStringLiteral("_______________________________"));
  AppLog->LogI(QStringLiteral("VideoList[%1].EncoderOld").arg(I));
  AppLog->LogI(QStringLiteral("FileName = ") + V.FileName);
  AppLog->LogI(QStringLiteral("VideoFilters = ") + P.OldOutput.VideoFilters);
  AppLog->LogI(QStringLiteral("_______________________________"));
  E.SetOnProgress(nullptr);
  E.SetOnVideoOutputHook([this](TObject* Sender, THookInfo* Info) { VideoListVideoHook(Sender, Info); });
  // The library raises the task's end on the user-interface thread.
  E.SetOnTerminate(SourceTaskEnd(&V));
  if (!E.SetOutputFile(Task, V.FOA_Old->OutputName(), &P.OldOutput)) {
    const QString Error = E.LastErrMsg();
    E.RemoveTask(Task);
    AddToLog(QStringLiteral("Не удалось добавить задачу #%1").arg(I));
    AddToLog(QStringLiteral("Last error: ") + Error);
    FailJob(Error.isEmpty() ? QStringLiteral("Не удалось добавить задачу #%1").arg(I) : Error);
    return false;
  }
  MarkPrepared(I);
  return true;
}

bool TfrmMain::PrepareSourceTask(int32_t I) {
  TVideo& V = *VideoList[static_cast<size_t>(I)];
  if (V.Plan.OldBackEnd) return PrepareOldSourceTask(I);
  const TRenderTaskPlan& P = V.Plan;
  TFFEncoder& E = *V.EncoderNew;
  // A file is opened (and checked) here, by the task that will decode it.
  const int32_t Task = E.AddTask(P.Input, P.InputOptions);
  if (Task < 0) {
    AddToLog(QStringLiteral("Last error add task: ") + E.LastErrMsg());
    FailJob(E.LastErrMsg());
    return false;
  }
  AppLog->LogI(QStringLiteral("_______________________________"));
  AppLog->LogI(QStringLiteral("VideoList[%1].EncoderNew").arg(I));
  AppLog->LogI(QStringLiteral("FileName = ") + V.FileName);
  AppLog->LogI(P.Output.Options);
  AppLog->LogI(QStringLiteral("_______________________________"));
  E.AutoReleaseTask = true;
  E.TriggerEventInMainThread = false;
  E.OnProgress = nullptr;
  E.OnVideoOutputHook = [this](TObject* Sender, THookInfo* Info) { VideoListVideoHook(Sender, Info); };
  if (P.Censored)
    E.OnVideoInputHook = [this](TObject* Sender, THookInfo* Info) { VideoListVideoInputHook(Sender, Info); };
  else
    E.OnVideoInputHook = nullptr;
  // The task's end reaches the composer at once, on the task's worker.
  E.OnTerminate = SourceTaskEnd(&V);
  if (E.SetOutput(Task, QString::number(V.FOA->Id()), P.Output) < 0) {
    const QString Error = E.LastErrMsg();
    E.RemoveTask(Task);
    AddToLog(QStringLiteral("Не удалось добавить задачу #%1").arg(I));
    AddToLog(QStringLiteral("Last error: ") + Error);
    FailJob(Error);
    return false;
  }
  MarkPrepared(I);
  return true;
}

TTerminateEvent TfrmMain::SourceTaskEnd(TVideo* Source) {
  return [this, Source, Generation = Generation()](TObject*, const TTerminateInfo& Info) {
    if (Info.TaskIndex >= 0) {
      if (!Info.Finished && Info.Exception && Generation == this->Generation() && !StopConvert)
        FailJob(Info.ExceptionMsg.isEmpty() ? QStringLiteral("VideoList decode task") : Info.ExceptionMsg);
      return;
    }
    Source->Frames.Finish();
  };
}

void TfrmMain::MarkPrepared(int32_t I) {
  std::lock_guard lock(FPrepareLock);
  FPrepared = std::max(FPrepared, I + 1);
  FPrepareWake.notify_all();
}

void TfrmMain::ResetPreparer() {
  StopPreparer();
  std::lock_guard lock(FPrepareLock);
  FPrepared = 0;
  FPrepareWanted = 0;
  FPrepareNeeded = 0;
  FPrepareStop = false;
  FPrepareFailed = false;
}

void TfrmMain::StartPreparer() {
  const auto Count = static_cast<int32_t>(VideoList.size());
  {
    std::lock_guard lock(FPrepareLock);
    if (FPrepared >= Count || FPrepareStop) return;
    FPrepareWanted = std::max(FPrepareWanted, kSourcesAhead + 1);
  }
  FPreparer = std::thread([this, Count] {
    for (;;) {
      int32_t Next = 0;
      {
        std::unique_lock lock(FPrepareLock);
        FPrepareWake.wait(lock, [&] { return FPrepareStop || FPrepared < std::min(FPrepareWanted, Count); });
        if (FPrepareStop) return;
        Next = FPrepared;
      }
      // A source ahead is opened (its file probed) and decodes only once the first frame is out.
      bool Done = WaitFirstFrameTaken(Next);
      try {
        Done = Done && !StopConvert && PrepareSourceTask(Next);
      } catch (const std::exception& E) {
        FailJob(ExceptionMessage(E));
      } catch (...) {
        FailJob(QStringLiteral("TfrmMain.PrepareSourceTask"));
      }
      if (!Done) {
        // The job ends (or stopped or failed before its first frame): whoever waits for a source
        // hears of it, and nothing more is set up.
        std::lock_guard lock(FPrepareLock);
        FPrepareFailed = true;
        FPrepareWake.notify_all();
        return;
      }
      // The source after the composer's current one decodes ahead.
      if (Next <= NumberActiv + 1) StartSourceTask(Next);
      if (Next + 1 >= Count) return;
    }
  });
}

bool TfrmMain::WaitFirstFrameTaken(int32_t Source) {
  // Until the encoder has taken its first frame the first source and the encoder's start have the
  // cores: no other source is probed or decodes. A composer that needs the source before (sources
  // shorter than a frame, a transition from the start) has it at once. The first frame, a composer
  // waiting for a source, a failure and the preparer's stop (every stop of the job) wake the wait.
  std::unique_lock lock(FPrepareLock);
  const auto Go = [&] { return Source == 0 || FMainFrames.load() > 0 || FPrepareNeeded > Source; };
  FPrepareWaitsAt = Source;
  FPrepareWake.wait(lock, [&] { return Go() || FPrepareStop || FFailing || StopConvert; });
  FPrepareWaitsAt = -1;
  return Go() && !FPrepareStop && !FFailing && !StopConvert;
}

int32_t TfrmMain::PreparedSources() {
  std::lock_guard lock(FPrepareLock);
  return FPrepared;
}

int32_t TfrmMain::PreparerWaitsAt() {
  std::lock_guard lock(FPrepareLock);
  return FPrepareWaitsAt;
}

void TfrmMain::WakePreparer() {
  { std::lock_guard lock(FPrepareLock); }
  FPrepareWake.notify_all();
}

void TfrmMain::StopPreparer() {
  {
    std::lock_guard lock(FPrepareLock);
    FPrepareStop = true;
  }
  FPrepareWake.notify_all();
  if (FPreparer.joinable()) FPreparer.join();
}

void TfrmMain::PrepareAhead(int32_t Count) {
  std::lock_guard lock(FPrepareLock);
  if (Count <= FPrepareWanted) return;
  FPrepareWanted = Count;
  FPrepareWake.notify_all();
}

bool TfrmMain::WaitPrepared(int32_t I) {
  PrepareAhead(I + 1);
  std::unique_lock lock(FPrepareLock);
  // A preparer held before the first frame hears that the composer waits.
  if (FPrepared <= I) {
    FPrepareNeeded = std::max(FPrepareNeeded, I + 1);
    FPrepareWake.notify_all();
  }
  FPrepareWake.wait(lock, [&] { return FPrepared > I || FPrepareStop || FPrepareFailed; });
  return FPrepared > I;
}

// ---- The stage ----

void TfrmMain::StartVideoCreate() {
  FTimeline.Mark(rtVideoBegun);
  AddToLog(QStringLiteral("Собираем видео."));
  FMerge = false;
  FMerging = false;
  RenderJobStopEncoder(FConverter.get(), false);
  RenderJobStopEncoder(FFEncoder.get(), false);
  if (FinishConvert == 0) FinishConvert = FJob.ProjectDuration * 1000;
  FIAs.clear();
  QString RateText;
  RenderRateText(ConvertOO.FrameRate, RateText, FFrameDuration);
  // A closing black source after a last transition draws only that transition's end: the video
  // stays the project's length.
  const int32_t Count = static_cast<int32_t>(VideoList.size());
  TimerAudioProgress.stop();
  SetGauge(&IRenderDialog::SetGaugePrepareFiles, 100);
  FOldTimeStamp = 0;
  TimePreview = 0;
  ProgressBarVideo.Max = static_cast<int32_t>(ConvertDurration & 0xFFFFFFFF);
  if (ProgressBarVideo.Max == 0) ProgressBarVideo.Max = Round(FinishConvert / 10000.0);
  SetGauge(&IRenderDialog::SetGaugeVideo, 1);
  FPLXSize.assign(static_cast<size_t>(Count), TPoint(0, 0));
  const TRenderFrameSizes Sizes = RenderFrameSizes(ConvertOO.FrameSize, ConvertOO.VideoCodec);
  FFrameWidth = Sizes.Composed.X;
  FFrameHeight = Sizes.Composed.Y;
  PrepareLayersOverlay();
  if (FJob.Mode != TRenderMode::rmWizard && FJob.Mode != TRenderMode::rmChromakey)
    for (QString& Name : Images) Name.clear();

  const QString FrameRateText = EditFPS.isEmpty() ? ConvertOO.FrameRate : EditFPS;
  // ---- The main task's output: its options come first, since the decode tasks take its pixel
  // format for the frames that pass through ----
  ConvertOO.TargetType = ttIgnore;
  NormaliseRenderVideoCodec(ConvertOO, TRenderCodecNames::rcnProject);
  ConvertOO.VideoPreset = ResolveRenderPreset(ConvertOO.VideoPreset);
  ConvertOO.FrameRate = FrameRateText;
  if (FJob.Mode == TRenderMode::rmProject) ConvertOO.TimeLength = FJob.ProjectDuration * 1000;
  TOldOutputOptions MainO = ConvertOO;
  MainO.FrameSize = QString::number(Sizes.Encoded.X) + QLatin1Char('x') + QString::number(Sizes.Encoded.Y);
  if (FJob.Mode != TRenderMode::rmCutting)
    MainO.TimeLength = (FJob.Mode == TRenderMode::rmProject ? FJob.ProjectDuration * 1000 : ConvertOO.TimeLength) + 200000;
  if (ConvertOO.VideoCodec.toLower() == QLatin1String("libx264") && (FFrameWidth > 1920 || FFrameHeight > 1920))
    MainO.VideoPreset = ResolveRenderPreset(AppPath + QStringLiteral("LibAV2/libx264-default.ffpreset"));
  const TProgramOptions& G = FJob.Options;
  MainO.VideoCodec = HardwareRenderVideoCodec(MainO.VideoCodec, G);
  TOutputOptions MainOut;
  MakeOutputOptions(MainO, MainOut, 1.0);
  // libx264 always gets yuv420p: the profiles of the shipped presets refuse anything else.
  if (RenderCodecNeedsYuv420(ConvertOO.VideoCodec) || RenderCodecNeedsYuv420(MainO.VideoCodec))
    MainOut.Options += QStringLiteral(" -pix_fmt yuv420p ");
  const QString Lower = ConvertOO.VideoCodec.toLower();
  if (!G.GPU_Nvidia && !G.GPU_Amd && !G.GPU_Intel && (Lower == QLatin1String("libx264") || Lower == QLatin1String("libx265")))
    MainOut.Options += QStringLiteral(" -threads ") +
                       QString::number(RenderEncoderThreads(Lower, GetProcessorCount(), FFrameWidth, FFrameHeight));
  FMainPixelFormat = AV_PIX_FMT_NONE;
  {
    TFFOptions Parsed;
    if (Parsed.Parse(MainOut.Options)) FMainPixelFormat = Parsed.Resolve().PixelFormat;
  }

  // ---- One decode task per source ----
  FFadePositions.clear();
  int64_t T = 0;
  for (int32_t i = 0; i < Count; ++i) {
    if (StopConvert) return;
    TVideo& V = *VideoList[static_cast<size_t>(i)];
    // A source decodes ahead into a single frame: the composer, once it takes from it, deepens its
    // queue (a source waiting for its window holds no frames it does not need yet).
    V.Frames.Reset(1);
    V.Held = nullptr;
    V.TaskState = 0;
    V.PhotoTextureLoaded = false;
    V.PicturePrepared = false;
    if (V.PanZoomInfo.Apply) {
      auto& GL = i % 2 == 0 ? FThreadOpenGLRender1 : FThreadOpenGLRender2;
      if (!GL) GL = std::make_unique<TThreadOpenGLRender>();
    }
    QString InputOptions;
    if (V.OrigTimeStart > 0) {
      TOldInputOptions Old;
      InitOldInputOptions(Old);
      Old.FileName = V.FileName;
      Old.TimeStart = V.OrigTimeStart;
      TInputOptions Filled;
      FillInputOptions(Old, Filled);
      InputOptions = Filled.Options + QStringLiteral(" -accurate_seek");
    }
    // The main task's encoder is what the cores are for: a decoder takes half of them, at most two
    // (FFmpeg's own choice, one thread a core and one more, holds a picture per thread besides), which
    // keep ahead of the encoder.
    InputOptions += QStringLiteral(" -threads ") + QString::number(std::clamp(GetProcessorCount() / 2, 1, 2));
    int32_t SW = FFrameWidth, SH = FFrameHeight;
    const bool FileSource = V.TypeItem == tiVideo || V.TypeItem == tiSlide;
    const bool Censored = V.FCensors && V.FCensors->Active();
    // A DVD title is decoded by the item's old-back-end encoder. That encoder has no input hook: a
    // title with censorship areas is decoded by the pack's encoder, which draws them before its filters.
    const bool OldTask = V.isDVD && V.TypeItem == tiVideo && !Censored;
    V.Plan = TRenderTaskPlan{};
    if (FileSource) {
      V.Plan.Input = V.FileName;
      V.Plan.InputOptions = InputOptions;
      if (OldTask) {
        V.Plan.OldBackEnd = true;
        InitOldInputOptions(V.Plan.OldInput);
        V.Plan.OldInput.FileName = V.FileName;
        // The title is read from the clip's cut on.
        if (V.OrigTimeStart > 0) V.Plan.OldInput.TimeStart = V.OrigTimeStart;
      }
      if (V.Probed) {
        // The job's probe answers hold it: the file is opened by its decode task alone.
        if (V.ProbedSize.X > 0 && V.ProbedSize.Y > 0) {
          SW = V.ProbedSize.X;
          SH = V.ProbedSize.Y;
        }
      } else if (V.isDVD && FFDecoder1Old) {
        // A DVD title's picture is measured by the old back-end's decoder.
        FFDecoder1Old->CloseFile();
        if (FFDecoder1Old->LoadFile(V.FileName) && FFDecoder1Old->FirstVideoStreamIndex() >= 0) {
          const TVideoStreamInfo Info = FFDecoder1Old->FirstVideoStreamInfo();
          SW = Info.Width;
          SH = Info.Height;
        }
        FFDecoder1Old->CloseFile();
      } else {
        FFDecoder1->CloseFile();
        if (FFDecoder1->LoadFile(V.FileName) && FFDecoder1->FirstVideoStreamIndex() >= 0) {
          const auto Info = FFDecoder1->GetVideoStreamInfos(FFDecoder1->FirstVideoStreamIndex());
          SW = Info.Width;
          SH = Info.Height;
        }
        FFDecoder1->CloseFile();
      }
    } else {
      auto Adapter = NewFrameInputAdapter();
      Adapter->Tag = i;
      Adapter->OnReadFrameCanvas = [this](TObject* Sender, TBitmap32& Canvas, TInputFrameInfo& Info) -> int32_t {
        if (FFailing || StopConvert) return FFReadEnd;
        try {
          return FIAReadFramePhotoCanvas(Sender, Canvas, Info);
        } catch (const std::exception& E) {
          FailJob(ExceptionMessage(E));
        } catch (...) {
          FailJob(QStringLiteral("TfrmMain.FIAReadFramePhotoCanvas"));
        }
        return FFReadEnd;
      };
      const QString Options = QStringLiteral("-f frameinput -input_type canvas -pix_fmt bgr24 -r ") +
                              QString(RateText).replace(QLatin1Char(':'), QLatin1Char('/')) + QStringLiteral(" -s ") +
                              QString::number(FFrameWidth) + QLatin1Char('x') + QString::number(FFrameHeight);
      V.Plan.Input = QString::number(Adapter->Id());
      V.Plan.InputOptions = Options;
      FIAs.push_back(std::move(Adapter));
    }
    // The source's size as shown, and its fit in the frame.
    if (!RenderJobStraight(V.AngleRotate)) std::swap(SW, SH);
    if (FileSource && V.DARInfo.X > 0 && V.DARInfo.Y > 0 && !(V.DARInfo.X == 1 && V.DARInfo.Y == 1))
      SH = RenderJobRound(RenderJobStraight(V.AngleRotate) ? SW * double(V.DARInfo.Y) / V.DARInfo.X
                                                           : SW * double(V.DARInfo.X) / V.DARInfo.Y);
    const TRect Box(0, 0, FFrameWidth, FFrameHeight);
    const TRect F = SW > 0 && SH > 0 ? AspectFitRect(Box, SW, SH, taCenter, taVerticalCenter) : Box;

    TOldOutputOptions O;
    InitOldOutputOptions(O);
    O.VideoCodec = QStringLiteral("rawvideo");
    O.VideoOutputHook = true;
    const bool CropApplies = V.CropInfo.FApply && V.TypeItem != tiPhoto;
    TRenderDecodeSizeInput In;
    In.BW = FFrameWidth;
    In.BH = FFrameHeight;
    In.SW = SW;
    In.SH = SH;
    In.F = F;
    In.P = FileSource ? V.PositionInfo.Tp : -1;
    In.CropApplies = CropApplies;
    In.A = V.AngleRotate;
    In.M = V.MetaInfo.AngleRotate;
    In.Ac = V.CropInfo.AngleRotate;
    In.CW = V.CropInfo.W;
    In.CH = V.CropInfo.H;
    In.FrameWidth = FFrameWidth;
    In.FrameHeight = FFrameHeight;
    In.Ratio = FJob.Ratio;
    In.PosWidth = V.PositionInfo.Width;
    In.PosHeight = V.PositionInfo.Height;
    O.FrameSize = FileSource ? RenderDecodeFrameSize(In, FPLXSize[size_t(i)])
                             : QString::number(FFrameWidth) + QLatin1Char('x') + QString::number(FFrameHeight);
    O.FrameRate = FrameRateText;
    // The time limit applies to the frames as read: a sped-up source reads its whole cut.
    const double Speed = V.FSpeedVideo > 0 && std::isfinite(V.FSpeedVideo) ? V.FSpeedVideo : 1.0;
    O.TimeLength = Speed == 1.0 ? V.TimeLength : std::max<int64_t>(V.TimeLength, V.OrigTimeLength);
    if (V.isVideo) {
      const TUpdateVideo& U = V.UpdateVideo;
      const int32_t Plus = U.AutoContrastAndSatur ? 20 : 0;
      // A neutral correction draws nothing: the frames stay as decoded.
      if (U.Brightness != 0 || U.Contrast + Plus != 0 || U.Saturation + Plus != 0 || U.Hue != 0) {
        if (V.isDVD) {
          // A DVD title's corrections in the old player's words, as its preview has them (the pack's
          // encoder gets them in libavfilter's words).
          const QString Old =
              OldPictureFilterText(U.Brightness, U.Contrast, U.Saturation, U.Hue, U.AutoContrastAndSatur);
          O.VideoFilters = OldTask ? Old : OldPlayerFilterText(Old);
        } else {
          O.VideoFilters = EqHueFilterText(U.Brightness, U.Contrast + Plus, U.Saturation + Plus, U.Hue);
        }
      }
    }
    if (Speed != 1.0)
      O.VideoFilters = QStringLiteral("setpts=") + RenderJobNumber(1.0 / Speed) + QStringLiteral("*PTS") +
                       (O.VideoFilters.isEmpty() ? QString() : QStringLiteral(", ") + O.VideoFilters);
    if (i < Count - 1) {
      T += V.TimeLength;
      const TFade Fade{T - std::max(0, V.Transition.Duration), T};
      FFadePositions.push_back(Fade);
      T = Fade.StartTime;
    }
    // The old encoder deinterlaces on its record's request.
    O.VideoFilters = RenderDecodeFilters(O.VideoFilters, V, CropApplies, CheckBoxDeinterlace && !OldTask);
    O.VideoInputHook = Censored;
    O.DisableAudio = true;
    if (OldTask) {
      // Raw pictures to the output hook, at the decode size, into the item's old frame-output adapter.
      O.ForceFormat = QStringLiteral("rawrgb");
      O.ExtOptions = QStringLiteral("pix_fmt=bgr24");
      if (CheckBoxDeinterlace) O.ExtOptions += QStringLiteral("\r\ndeinterlace=1;");
      V.PassThrough = false;
      V.Plan.OldOutput = O;
      continue;
    }
    TOutputOptions Out;
    MakeOutputOptions(O, Out, 1.0);
    V.PassThrough = SourcePassesThrough(i, V, O.FrameSize);
    if (V.PassThrough) {
      // Frames outside the transition windows (with a margin of two frames) go on as decoded; the
      // composer converts any that a window still needs.
      const int64_t Margin = Round(FFrameDuration * 2000);
      const int64_t Start = i > 0 ? FFadePositions[size_t(i - 1)].StartTime : 0;
      V.PassFrom = 0;
      V.PassUntil = INT64_MAX;
      if (i > 0 && FFadePositions[size_t(i - 1)].EndTime > Start)
        V.PassFrom = FFadePositions[size_t(i - 1)].EndTime - Start + Margin;
      if (i < Count - 1 && FFadePositions[size_t(i)].EndTime > FFadePositions[size_t(i)].StartTime)
        V.PassUntil = FFadePositions[size_t(i)].StartTime - Start - Margin;
      Out.VideoOutputFrame = true;
      Out.Options += QStringLiteral(" -f rawrgb -pix_fmt ") +
                     QString::fromLatin1(av_get_pix_fmt_name(static_cast<AVPixelFormat>(FMainPixelFormat))) +
                     QStringLiteral(" -async 1 -vsync 1");
    } else {
      Out.Options += QStringLiteral(" -f rawrgb -pix_fmt bgr32  -async 1 -vsync 1");
    }
    V.Plan.Output = Out;
    V.Plan.Censored = Censored;
  }
  // Every source's task is opened on the preparer's worker: the first at once, its file opened and
  // decoding while the main task is set up here, the others each before it is needed.
  ResetPreparer();
  NumberActiv = 0;
  StartPreparer();

  // ---- The main task ----
  if (FFEncoderMain->TasksCount() > 0) FFEncoderMain->ClearTasks();
  QString MainRate;
  RenderRateText(FrameRateText, MainRate, FFrameDuration);
  const QString Input = QStringLiteral("-f frameinput -input_type canvas -pix_fmt bgr24 -r ") +
                        QString(MainRate).replace(QLatin1Char(':'), QLatin1Char('/')) + QStringLiteral(" -s ") +
                        QString::number(FFrameWidth) + QLatin1Char('x') + QString::number(FFrameHeight);
  const int32_t Task = FFEncoderMain->AddTask(QString::number(FIA->Id()), Input);
  if (Task < 0) {
    AddToLog(QString());
    AddToLog(QStringLiteral("***File open error: ") + FFEncoderMain->LastErrMsg());
    AddToLog(QString());
    FailJob(FFEncoderMain->LastErrMsg());
    return;
  }
  // The sound the audio stage made for this job (a file, or a wave input it feeds as the task reads
  // it), none when it made none.
  FMainAudioInput.clear();
  if (!FAudioStageFile.isEmpty() && (!FAudioStageOptions.isEmpty() || QFileInfo::exists(FAudioStageFile))) {
    if (!FFEncoderMain->AddInput(Task, FAudioStageFile, FAudioStageOptions)) {
      FailJob(FFEncoderMain->LastErrMsg());
      return;
    }
    FMainAudioInput = FAudioStageFile;
  }
  // The user's file is replaced only when the encode succeeds: an older one survives a failure.
  AppLog->LogI(QStringLiteral("_______________________________"));
  AppLog->LogI(MainOut.Options);
  AppLog->LogI(QStringLiteral("_______________________________"));
  if (FFEncoderMain->SetOutput(Task, EndFileName, MainOut) < 0) {
    const QString Error = FFEncoderMain->LastErrMsg();
    FFEncoderMain->RemoveTask(Task);
    AddToLog(QString());
    AddToLog(QStringLiteral("***Cannot do convert, error: ") + Error);
    AddToLog(QString());
    QString Message;
    if (QFileInfo::exists(EndFileName) && Error.contains(QLatin1String("denied")))
      Message = TxtConvertCannotCreateVideoStream + QStringLiteral("\r\n") + TxtConvertOutputFileMaybeOpen +
                QStringLiteral("\r\n(") + Error + QLatin1Char(')');
    FailJob(Error, Message);
    return;
  }
  // A first source that cannot be read ends the job before the encoder opens the user's file.
  if (Count > 0 && !WaitPrepared(0)) return;
  if (StopConvert) return;
  // Pre-roll: the first source decodes while the encoder opens; the preparer opens the second and
  // starts it once the encoder has the first frame.
  FFEncoderMain->Start(1);
  // An export the user paused before it got here starts paused.
  if (Dialog && Dialog->PauseTag() == 1) FFEncoderMain->Pause();
}
