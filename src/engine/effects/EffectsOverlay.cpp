/*
 * Blends the pictures of a video file over the frame being painted. OnPaint32 picks the first
 * usable source: the encoder, the decoder, the player, or a still taken when the file was set.
 * Each source puts its picture into FBitmapTmp, and Compose fits it to the frame and blends it.
 * SetTimeLength prepares the encoder mode and SetUseDecoder selects the decoder mode; both need
 * the video file set first to have something to show. In encoder mode another thread hands over
 * one picture at a time through FSlot, with FLock guarding the shared flags and FWake signalling
 * their changes.
 */
#include "engine/effects/EffectsOverlay.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "engine/effects/EffectsManager.h"
#include "foundation/ImageUtils.h"
#include "foundation/ContainerFile.h"
#include "platform/base/Conversions.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Folders.h"
#include "platform/base/IniFile.h"
#include "platform/media/FFDecoder.h"
#include "platform/media/FFEncoder.h"

namespace {

// Limits how often SetTimeLength may queue the same file. With a clip of one second, lengths from
// 9999 seconds on are refused, as 9999 + 2 exceeds the limit.
constexpr int64_t kOverlayMaxInputs = 10000;
// Ends the search in PaintPlayer when repeated backward seeks keep landing behind the wanted time.
constexpr int32_t kOverlayMaxStepsBack = 64;

bool OverlayExists(const QString& File) { return !File.isEmpty() && QFileInfo(File).isFile(); }

// Frame duration of the first video stream: Trunc(den x 1e6 / num), the denominator itself when the
// numerator is not positive.
int64_t OverlayFrameDuration(const TFFDecoder& Decoder) {
  // The result is in microseconds: 30000/1001 gives 33366. It can be 0 when the denominator is,
  // which is why the painters raise it to at least 1.
  const AVRational r = Decoder.FirstVideoStreamInfo().FrameRate;
  if (r.num <= 0) return r.den;
  return static_cast<int64_t>(static_cast<double>(r.den) * 1000000.0 / r.num);
}

// The video stream's own duration is preferred and the file's is the substitute. 0 stands for no
// video stream or no known duration, and callers test for it.
int64_t OverlayDuration(const TFFDecoder& Decoder) {
  if (Decoder.FirstVideoStreamIndex() < 0) return 0;
  int64_t d = Decoder.FirstVideoStreamInfo().DurationScaled;
  if (d <= 0) d = Decoder.FileStreamInfo().Duration;
  return std::max<int64_t>(d, 0);
}

// Brings negative times into 0 .. B-1 as well: -1 with B = 10 gives 9, where plain % would give
// -1. B must be positive, which the callers check or force beforehand.
int64_t OverlayMod(int64_t A, int64_t B) { return ((A % B) + B) % B; }

}  // namespace

TVideoOverlayEffect::TVideoOverlayEffect(bool CreatePayerFlag) {
  isDinamic_ = true;
  Enabled = false;
  FMasterAlpha = 255;
  // The libraries are linked in; asking for them always succeeds.
  TFFDecoder::LoadAVLib(GetProgramDir() + QStringLiteral("LibAV2"));
  if (CreatePayerFlag) FDecoderPlay = std::make_unique<TFFDecoder>();
  FDecoder = std::make_unique<TFFDecoder>();
  FBitmapTmp.SetResampler(TResampler(TResamplerClass::TDraftResampler));
  // Comes last because SetVideoFile looks at FDecoderPlay to decide between opening the player and
  // taking a still.
  if (CreatePayerFlag) SetVideoFile(ProgramVEffFolder() + QStringLiteral("02.tsrclip"));
}

TVideoOverlayEffect::~TVideoOverlayEffect() {
  // The encoder goes first: its callbacks hold this object and use its lock and slot, so no worker
  // may still run while the members are destroyed.
  FreeEncoder();
  if (FDecoder) FDecoder->CloseFile();
  if (FDecoderPlay) FDecoderPlay->CloseFile();
}

QString TVideoOverlayEffect::ProgramVEffFolder() { return GetProgramDir() + QStringLiteral("VEff/"); }

QString TVideoOverlayEffect::UserVEffFolder() {
  const QString dir = GetUserAppDataDir();
  return dir.isEmpty() ? QString() : dir + QStringLiteral("VEff/");
}

// Reads key "time" of section "preview" from the .info file beside the video; "02.tsrclip" belongs
// to "02.info". A missing file, section or key, an unreadable number or a negative one gives 0,
// meaning the first frame.
int64_t TVideoOverlayEffect::InfoPreviewTime(const QString& Video) {
  const QFileInfo info(Video);
  TIniSections sections;
  if (!ReadIniFile(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".info"), sections))
    return 0;
  const TIniSection* preview = FindIniSection(sections, QStringLiteral("preview"));
  const QString* time = preview ? FindIniValue(*preview, QStringLiteral("time")) : nullptr;
  if (!time) return 0;
  bool ok = false;
  const qlonglong v = time->trimmed().toLongLong(&ok);
  return ok ? std::max<qlonglong>(v, 0) : 0;
}

// Builds the output options for one pass. Speed 2 at 640 x 360 yields the filter "setpts=0.5*PTS,
// scale=640:360", where halved timestamps play the clip twice as fast. Rates other than 29.97 are
// rounded, so 23.976 becomes 24, and a zero, negative or non-finite rate becomes 30.
QString TVideoOverlayEffect::EncoderOptionText(double FPS, double Speed, TPoint Size) {
  QString text;
  if (std::abs(FPS - 29.97) < 0.0005) text = QStringLiteral("-r 30000:1001");
  else if (FPS > 0 && std::isfinite(FPS)) text = QStringLiteral("-r ") + QString::number(static_cast<int64_t>(std::nearbyint(FPS)));
  else text = QStringLiteral("-r 30");
  text += QStringLiteral(" -vf \"");
  if (Speed != 1) {
    QString factor = FloatToStr(1 / Speed);
    // A decimal comma would be read as the separator between two filters.
    factor.replace(QLatin1Char(','), QLatin1Char('.'));
    text += QStringLiteral("setpts=") + factor + QStringLiteral("*PTS, scale=");
  } else {
    text += QStringLiteral("scale=");
  }
  text += QString::number(Size.X) + QLatin1Char(':') + QString::number(Size.Y) + QLatin1Char('"');
  text += QStringLiteral(" -f rawrgb -c:v rawvideo -pix_fmt bgr24");
  return text;
}

// This only sets the size at which pictures are decoded. Compose still stretches the result over
// the whole frame it is given.
QString TVideoOverlayEffect::ScaleFilter(int32_t W, int32_t H) const {
  const TRect& r = EffectRect();
  if (r.Width() > 0 && r.Height() > 0) {
    W = r.Width();
    H = r.Height();
  }
  return QStringLiteral("scale=") + QString::number(W) + QLatin1Char(':') + QString::number(H);
}

bool TVideoOverlayEffect::OpenInto(TFFDecoder& Decoder, const QString& Filters) {
  Decoder.CloseFile();
  Decoder.SetBitmapBitsPixel(32);
  Decoder.SetVideoFilters(Filters);
  // Both values are shared by FDecoder and FDecoderPlay and describe whichever was opened last.
  // They stay 0 if the open fails.
  FEffVideoDuration = FEffFrameDuration = 0;
  if (FVideoFile.isEmpty() || !Decoder.LoadFile(FVideoFile) || Decoder.FirstVideoStreamIndex() < 0) {
    Decoder.CloseFile();
    return false;
  }
  FEffVideoDuration = OverlayDuration(Decoder);
  FEffFrameDuration = OverlayFrameDuration(Decoder);
  // True means that the first picture is already decoded, so callers can read FrameInfo at once.
  // False can also come from a file that opened but gave no picture.
  return Decoder.Decode(-1);
}

bool TVideoOverlayEffect::CopyFrame(TFFDecoder& Decoder) {
  if (!Decoder.FrameInfo().Ready || !Decoder.CopyToBitmap(FImage)) return false;
  // The exception ends up in the handlers of OnPaint32 or SetVideoFile, which draw nothing for
  // this file.
  if (FImage.format() != QImage::Format_RGB32 && FImage.format() != QImage::Format_ARGB32)
    throw Exception(QStringLiteral("Invalid BitsPixel format"));
  FBitmapTmp.FromImage(FImage);
  return !FBitmapTmp.Empty();
}

void TVideoOverlayEffect::Compose(TBitmap32& Frame) {
  if (FBitmapTmp.Empty()) return;
  TBitmap32* top = &FBitmapTmp;
  if (FBitmapTmp.Width() != Frame.Width() || FBitmapTmp.Height() != Frame.Height()) {
    StretchEffectTexture(FBitmapTmp, FStretched, Frame.Width(), Frame.Height());
    top = &FStretched;
  }
  Frame.SetDrawMode(dmBlend);
  CompositeBitmap32WithMode(Frame, *top, Frame, FRenderOperaton, FMasterAlpha, 0, false);
}

void TVideoOverlayEffect::TakeStill() {
  FBitmap.SetSize(0, 0);
  if (!FDecoder || !OpenInto(*FDecoder, QString())) return;
  // The .info time is in milliseconds and the decoder counts microseconds, so 1500 becomes
  // 1500000.
  const int64_t target = InfoPreviewTime(FVideoFile) * 1000;
  if (target > 0) {
    // Tries the seek kinds in turn and stops at the first that succeeds. The loop below then
    // decodes on to the first picture at or after the target, since a seek may land earlier.
    for (const TSeekFlags flags : {TSeekFlags{}, TSeekFlags{sfBackward}, TSeekFlags{sfAny}})
      if (FDecoder->Seek(target, flags)) break;
    bool ok = FDecoder->Decode(-1);
    while (ok && FDecoder->FrameInfo().PTS < target) ok = FDecoder->Decode(-1);
  }
  if (CopyFrame(*FDecoder)) FBitmap.Assign(FBitmapTmp);
  // FBitmapTmp served only as a passage into FBitmap and is emptied so that it does not pass for a
  // painted picture.
  FBitmapTmp.SetSize(0, 0);
  FDecoder->CloseFile();
}

void TVideoOverlayEffect::SetVideoFile(const QString& Value) {
  if (!OverlayExists(Value)) {
    FVideoFile.clear();
    return;
  }
  if (Value == FVideoFile) return;
  FVideoFile = Value;
  // Tells PaintDecoder that its open file is outdated; the reopening waits until its next paint.
  FDecoderReopen = true;
  try {
    if (FDecoderPlay) {
      // With no scale remembered, the next PaintPlayer reopens the file with the filter for its
      // frame. The open here already fills in the durations.
      FPlayScale.clear();
      OpenInto(*FDecoderPlay, QString());
    } else {
      TakeStill();
    }
  } catch (const std::exception&) {
    // A file that cannot be read draws nothing.
  }
}

void TVideoOverlayEffect::SetRenderOperaton(int32_t Value) { FRenderOperaton = std::clamp(Value, 0, 42); }

// The lower limit of 0.1 keeps 1 / Speed in EncoderOptionText finite. NaN and infinities become
// normal speed.
void TVideoOverlayEffect::SetSpeed(double Value) {
  if (!std::isfinite(Value)) Value = 1;
  FSpeed = std::max(Value, 0.1);
}

void TVideoOverlayEffect::SetUseDecoder(bool Value) {
  FDecoderReopen = false;
  FUseDecoder = Value && FDecoder;
  // The file is closed so that PaintDecoder opens it anew with the scale it needs.
  if (FUseDecoder && FDecoder) FDecoder->CloseFile();
}

void TVideoOverlayEffect::CopyFrom(const TImageEffect* Effect) {
  TImageEffect::CopyFrom(Effect);
  if (const auto* other = dynamic_cast<const TVideoOverlayEffect*>(Effect)) {
    FRenderOperaton = other->FRenderOperaton;
    SetSpeed(other->FSpeed);
    // Goes through the setter so that this object opens the file or takes the still itself.
    // Encoder state and time length are not carried over.
    SetVideoFile(other->FVideoFile);
    RepeatEffect = other->RepeatEffect;
  }
}

// --- Encoder mode ---------------------------------------------------------------------------------------

void TVideoOverlayEffect::EncoderOff() {
  // The encoder object itself stays for reuse; with the flag off, OnPaint32 falls through to the
  // other sources.
  FTimeLength = 0;
  FEncoderFlag = false;
}

// Prepares a pass without starting it; the first PaintEncoder does that. FrameSize and the video
// file must be set beforehand, and the effect chain too if its frame rate is to count. If
// something is missing or a step fails, encoder mode is switched off.
void TVideoOverlayEffect::SetTimeLength(int64_t Value) {
  if (Value <= 0 || FrameSize.X <= 0 || FrameSize.Y <= 0 || !OverlayExists(FVideoFile)) {
    EncoderOff();
    return;
  }
  int64_t d = 0;
  {
    TFFDecoder probe;
    if (probe.LoadFile(FVideoFile)) d = OverlayDuration(probe);
  }
  // Inputs cover the length and one second more; a length that would need too many is refused.
  if (d <= 0 || (Value / d) + 2 > kOverlayMaxInputs) {
    EncoderOff();
    return;
  }
  // A reused encoder must have ended its previous pass before its tasks are cleared and its
  // callbacks replaced.
  if (FEncoder) StopEncode();
  else FEncoder = std::make_unique<TFFEncoder>();
  FEncoder->ClearTasks();
  // PaintEncoder blocks its thread until the hook delivers a picture, so the hook has to run on a
  // different one.
  FEncoder->TriggerEventInMainThread = false;
  FEncoder->AutoReleaseTask = true;
  const int32_t task = FEncoder->AddTask(FVideoFile);
  bool ok = task >= 0;
  // The file is queued again until the inputs cover the length plus one second. A 4 second clip
  // for 10 seconds counts 4, 8, 12 and is queued three times.
  for (int64_t total = d; ok && total < Value + 1000000; total += d) ok = FEncoder->AddInput(task, FVideoFile);
  const TVideoEffectsManager* chain = FVideoEffectsManager;
  TOutputOptions out;
  out.Options = EncoderOptionText(chain ? chain->FPS() : 0, FSpeed, FrameSize);
  out.VideoOutputHook = true;
  FEncoder->OnVideoOutputHook = [this](TObject*, THookInfo* Info) { OnOutputHook(Info); };
  FEncoder->OnTerminate = [this](TObject*, const TTerminateInfo& Info) { OnEncoderTerminate(Info); };
  if (!ok || FEncoder->SetOutput(task, QString(), out) < 0) {
    FEncoder->ClearTasks();
    EncoderOff();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(FLock);
    // Leftover flags from the last pass would make the first wait return at once with no picture.
    FFrameFind = FStopEncode = FGetFrame = FFinished = false;
    FEncoderError.clear();
  }
  FEncoderStarted = false;
  FTimeLength = Value;
  FEncoderFlag = true;
}

void TVideoOverlayEffect::OnOutputHook(THookInfo* Info) {
  std::unique_lock<std::mutex> lock(FLock);
  FHookEnter = true;
  // Holds the encoder back until a picture is wanted, so it cannot overwrite FSlot before the
  // painter has taken it. A stop or the end of the run also releases the wait.
  FWake.wait(lock, [&] { return FGetFrame || FStopEncode || FFinished; });
  if (FGetFrame && Info->Bitmap) {
    FSlot.Assign(*Info->Bitmap);
    FGetFrame = false;
    FFrameFind = true;
  }
  if (FStopEncode) Info->StopHook = true;
  FHookEnter = false;
  FWake.notify_all();
}

void TVideoOverlayEffect::OnEncoderTerminate(const TTerminateInfo& Info) {
  std::lock_guard<std::mutex> lock(FLock);
  // Only the first error is kept, because later ones are often just its consequences.
  if (Info.Exception && FEncoderError.isEmpty()) FEncoderError = Info.ExceptionMsg.isEmpty() ? QStringLiteral("error") : Info.ExceptionMsg;
  // The run's end always finishes the pass, with or without an error, so a waiting painter is released.
  if (Info.TaskIndex < 0) FFinished = true;
  FWake.notify_all();
}

QString TVideoOverlayEffect::EncoderError() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FEncoderError;
}

bool TVideoOverlayEffect::PaintEncoder(TBitmap32& Frame) {
  if (!FEncoderStarted) {
    FEncoderStarted = true;
    {
      std::lock_guard<std::mutex> lock(FLock);
      // Requested before the start, so the hook's first call finds the request and does not wait.
      FGetFrame = true;
    }
    if (!FEncoder->Working()) FEncoder->Start(1);
  }
  bool found = false;
  {
    std::unique_lock<std::mutex> lock(FLock);
    FWake.wait(lock, [&] { return FFrameFind || FStopEncode || FFinished; });
    // A delivered picture is used even if the run ended in the meantime, so the last one is not
    // lost.
    if (FFrameFind) {
      FBitmapTmp.Assign(FSlot);
      found = true;
    }
    FFrameFind = false;
    // The next picture is requested right away, so the encoder can work on it while this one is
    // composed. Pictures come strictly in sequence, one per paint, and the chain's clock is not
    // consulted.
    FGetFrame = !FStopEncode && !FFinished;
    FWake.notify_all();
  }
  if (!found) {
    FBitmapTmp.SetSize(0, 0);
    return false;
  }
  Compose(Frame);
  return true;
}

void TVideoOverlayEffect::StopEncode() {
  if (!FEncoder) return;
  {
    // The lock covers only the flags and is released before the blocking stop. The hook and
    // OnEncoderTerminate need it to finish, so holding it while waiting for them would deadlock.
    std::lock_guard<std::mutex> lock(FLock);
    FStopEncode = true;
    FGetFrame = false;
    FWake.notify_all();
  }
  // The hook is released by the stop; Stop(true) returns once every worker, and so the hook, ended.
  FEncoder->Stop(true);
  {
    std::lock_guard<std::mutex> lock(FLock);
    FFinished = true;
    FWake.notify_all();
  }
  FEncoder->ClearTasks();
}

void TVideoOverlayEffect::FreeEncoder() {
  if (!FEncoder) return;
  // Also runs from the destructor, where an escaping exception would end the program.
  try {
    StopEncode();
  } catch (...) {
  }
  FEncoder.reset();
  FEncoderFlag = false;
}

// --- Decoder and player modes ---------------------------------------------------------------------------

bool TVideoOverlayEffect::PaintDecoder(TBitmap32& Frame) {
  TFFDecoder& dec = *FDecoder;
  if (FDecoderReopen || dec.FileName().isEmpty()) {
    // Width and height come from the same source: if either part of FrameSize is unset, both are
    // taken from the frame.
    const int32_t w = FrameSize.X > 0 && FrameSize.Y > 0 ? FrameSize.X : Frame.Width();
    const int32_t h = FrameSize.X > 0 && FrameSize.Y > 0 ? FrameSize.Y : Frame.Height();
    FDecoderAtEnd = !OpenInto(dec, ScaleFilter(w, h));
    FDecoderReopen = false;
  }
  if (FDecoderAtEnd && !RepeatEffect) return false;
  const TVideoEffectsManager* chain = FVideoEffectsManager;
  int64_t t = chain ? chain->CurrentPTS() : -1;
  const int64_t fd = std::max<int64_t>(FEffFrameDuration, 1);
  // Without a clock or a known duration each paint simply moves on one picture, starting over at
  // the end if repeating.
  if (t < 0 || FEffVideoDuration < 1) {
    if (!dec.Decode(-1)) {
      if (!RepeatEffect || !dec.Seek(0, {}) || !dec.Decode(-1)) {
        FDecoderAtEnd = true;
        return false;
      }
    }
  } else {
    if (RepeatEffect) t = OverlayMod(t, FEffVideoDuration);
    const int64_t ft = dec.FrameInfo().PTS;
    // The current picture is kept while the time is less than one frame duration away. With a
    // picture at 1000000 and 40000 per frame, times from 960000 to 1039999 need no decoding. An
    // earlier time rewinds to the start and decodes forward from there.
    if (t >= ft + fd || t < ft - fd) {
      if (!RepeatEffect && t > FEffVideoDuration) return false;
      if (t < ft - fd) {
        dec.Seek(0, {});
        dec.Decode(-1);
      }
      int restarts = 0;
      while (t >= dec.FrameInfo().PTS + fd) {
        if (dec.Decode(-1)) continue;
        const int64_t last = dec.FrameInfo().PTS + fd;
        // The pictures can run out before the declared duration, so the real end replaces it and
        // later wraps fit. If 10 seconds were declared but the last picture ends at 9.64, time 9.8
        // wraps to 0.16.
        if (last > 0 && last < FEffVideoDuration) FEffVideoDuration = last;
        // The limit on restarts keeps a file that yields too few pictures from looping here
        // forever.
        if (!RepeatEffect || ++restarts > 2) {
          FDecoderAtEnd = !RepeatEffect;
          break;
        }
        t = OverlayMod(t, std::max<int64_t>(FEffVideoDuration, 1));
        if (!dec.Seek(0, {}) || !dec.Decode(-1)) break;
      }
      if (FDecoderAtEnd) return false;
    }
  }
  if (!CopyFrame(dec)) return false;
  Compose(Frame);
  return true;
}

bool TVideoOverlayEffect::PaintPlayer(TBitmap32& Frame) {
  TFFDecoder& dec = *FDecoderPlay;
  // Overwrites the size that SetTimeLength and PaintDecoder also use with that of the frame just
  // painted.
  FrameSize = TPoint(Frame.Width(), Frame.Height());
  // One reopen per change of the scale (the effect rectangle when it has a size, else the frame).
  const QString scale = ScaleFilter(Frame.Width(), Frame.Height());
  if (scale != FPlayScale || dec.FileName().isEmpty()) {
    FPlayScale = scale;
    if (!OpenInto(dec, scale)) return false;
  }
  const TVideoEffectsManager* chain = FVideoEffectsManager;
  const int64_t d = FEffVideoDuration;
  const int64_t fd = std::max<int64_t>(FEffFrameDuration, 1);
  if (chain && chain->CurrentPTS() >= 0 && d >= 1) {
    // Speed turns the chain's time into clip time. At speed 2 a clock of 3 seconds means second 6;
    // a 4 second clip shows second 2 when repeating and nothing otherwise.
    const auto scaled = static_cast<int64_t>(std::nearbyint(static_cast<double>(chain->CurrentPTS()) * FSpeed));
    // Without repeating, the overlay's own time meets its duration.
    if (!RepeatEffect && scaled >= d) return false;
    const int64_t t = OverlayMod(scaled, d);
    int64_t ft = dec.FrameInfo().PTS;
    if (t < ft || t >= ft + fd) {
      if (ft < t) {
        while (dec.FrameInfo().PTS + fd <= t && dec.Decode(-1)) {
        }
      } else {
        if (!dec.Seek(t, {sfBackward})) dec.Seek(t, {sfAny});
        dec.Decode(-1);
        // The seek may land behind the wanted time. Each step then seeks to just before the
        // picture reached, until one at or before t is found, and the loop after it decodes
        // forward to the picture covering t.
        for (int step = 0; step < kOverlayMaxStepsBack && dec.FrameInfo().PTS > t && dec.FrameInfo().PTS > 0; ++step) {
          if (!dec.Seek(dec.FrameInfo().PTS - 1, {sfBackward}) || !dec.Decode(-1)) break;
        }
        while (dec.FrameInfo().PTS + fd <= t && dec.Decode(-1)) {
        }
      }
    }
  } else if (!LockFrame) {
    if (!dec.Decode(-1)) {
      dec.Seek(0, {});
      dec.Decode(-1);
    }
  }
  if (!CopyFrame(dec)) return false;
  Compose(Frame);
  // The lock holds the present picture for one successful paint, and only matters when no clock
  // drives the player.
  LockFrame = false;
  return true;
}

// Any standard exception ends here, so a broken overlay never stops the painting of the other
// effects.
void TVideoOverlayEffect::OnPaint32(TBitmap32& Bitmap) {
  try {
    if (FEncoderFlag && FEncoder) {
      PaintEncoder(Bitmap);
    } else if (FUseDecoder && FDecoder && !FVideoFile.isEmpty()) {
      // FBitmapTmp is emptied when nothing was drawn, so it does not keep an outdated picture.
      // PaintEncoder does this itself.
      if (!PaintDecoder(Bitmap)) FBitmapTmp.SetSize(0, 0);
    } else if (FDecoderPlay && !FVideoFile.isEmpty()) {
      if (!PaintPlayer(Bitmap)) FBitmapTmp.SetSize(0, 0);
    } else if (!FBitmap.Empty()) {
      FBitmapTmp.Assign(FBitmap);
      Compose(Bitmap);
    }
  } catch (const std::exception&) {
    // The frame keeps what was drawn.
  }
}

void TVideoOverlayEffect::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) {
  TElementDocXML* element = WriteBaseElement(XML, RootElement);
  XML.WriteInteger(element, QStringLiteral("RenderOperaton"), FRenderOperaton);
  XML.WriteBoolean(element, QStringLiteral("RepeatEffect"), RepeatEffect);
  XML.WriteString(element, QStringLiteral("VideoFile"), FVideoFile);
  XML.WriteDouble(element, QStringLiteral("Speed"), FSpeed);
}

void TVideoOverlayEffect::LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) {
  if (!Element) return;
  Enabled = XML.ReadBoolean(Element, QStringLiteral("E"), true);
  SetMasterAlpha(ReadEffectInt(XML, Element, QStringLiteral("MasterAlpha"), 255));
  FRenderOperaton = ReadEffectInt(XML, Element, QStringLiteral("RenderOperaton"), FRenderOperaton);
  RepeatEffect = XML.ReadBoolean(Element, QStringLiteral("RepeatEffect"), RepeatEffect);
  SetSpeed(XML.ReadDouble(Element, QStringLiteral("Speed"), FSpeed));
  QString stored = XML.ReadString(Element, QStringLiteral("VideoFile"), QString());
  stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Only the file name survives from the stored path, so a project still finds its overlay after
  // the program folder has moved. "D:\Old\VEff\05.tsrclip" is looked up as "05.tsrclip"; the
  // backslashes are replaced first because QFileInfo does not split at them on every platform.
  QString name = QFileInfo(stored).fileName();
  if (name.isEmpty()) name = QStringLiteral("02.tsrclip");
  // The program's overlays first, then the user's own.
  QString path = ProgramVEffFolder() + name;
  if (!OverlayExists(path) && !UserVEffFolder().isEmpty() && OverlayExists(UserVEffFolder() + name))
    path = UserVEffFolder() + name;
  // Without this, SetVideoFile would return early for an unchanged path and not reopen it.
  FVideoFile.clear();
  SetVideoFile(path);
}

void RegisterOverlayEffect() {
  // The constructor takes the player flag, so the plain factory slot stays null and the lambda
  // passes the flag on.
  RegisterEffectClass({QStringLiteral("TVideoOverlayEffect"), eftVideoOverlayEffect, nullptr, true,
                       [](bool PlayerFlag) -> std::unique_ptr<TImageEffect> {
                         return std::make_unique<TVideoOverlayEffect>(PlayerFlag);
                       }});
}
