// The video overlay effect: a short footage video (snow, light leaks, film dust ...) from the program's
// "VEff/" folder played over the clip and blended into each frame with a blend mode of the layer
// blend table. The overlay frames come from
//   - player mode (an own decoder following the chain's time, seeking when needed; the default),
//   - decoder mode (UseDecoder, used by rendering and export: a second decoder following the time
//     forwards and restarting at the end), or
//   - encoder mode (after a positive TimeLength is accepted: an encoder pass turns the overlay into
//     raw frames at the project's rate, size and speed and hands them over one per paint);
// without any of them a still preview frame is used.
//
// Encoder hand-over: one slot guarded by FLock; the painter asks (FGetFrame), the pass's output hook
// fills the slot and answers (FFrameFind); a stop, the end of the pass or its failure wakes both
// sides, and nobody processes events while waiting.
#pragma once

#include <QImage>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "engine/effects/EffectsShared.h"
#include "engine/effects/EffectsSimple.h"

class TFFDecoder;
class TFFEncoder;
class TObject;
struct THookInfo;
struct TTerminateInfo;

class TVideoOverlayEffect : public TImageEffect {
public:
  // CreatePayerFlag: the effect gets a player of its own and the default overlay.
  explicit TVideoOverlayEffect(bool CreatePayerFlag = false);
  ~TVideoOverlayEffect() override;
  TM_EFFECT_CLASS(TVideoOverlayEffect, eftVideoOverlayEffect, EffTypeToName(eftVideoOverlayEffect))
  void CopyFrom(const TImageEffect* Effect) override;
  void Init(TPoint) override {}
  // Everything inside one handler: after an error the frame keeps what was drawn so far.
  void OnPaint32(TBitmap32& Bitmap) override;
  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) override;
  void LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) override;

  const QString& VideoFile() const { return FVideoFile; }
  // A missing file gives an empty path; a new file is opened by the player (or, without one, its
  // still preview frame is taken at the time its ".info" names).
  void SetVideoFile(const QString& Value);
  int32_t RenderOperaton() const { return FRenderOperaton; }
  void SetRenderOperaton(int32_t Value);
  double Speed() const { return FSpeed; }
  // At least 0.1; not finite reads 1.
  void SetSpeed(double Value);
  bool UseDecoder() const { return FUseDecoder; }
  // True only with a decoder.
  void SetUseDecoder(bool Value);
  int64_t TimeLength() const { return FTimeLength; }
  // Prepares encoder mode for a length in microseconds (FrameSize must be set); refused (length 0,
  // encoder mode off) without a length, size, file, duration, or when more than 10,000 inputs would
  // be needed.
  void SetTimeLength(int64_t Value);
  bool EncoderMode() const { return FEncoderFlag; }
  // Ends a running pass; returns once its hook has left and the encoder has stopped.
  void StopEncode();
  // StopEncode, then the encoder is freed.
  void FreeEncoder();
  // The error of a failed pass (empty without one).
  QString EncoderError() const;
  // Durations of the overlay in microseconds.
  int64_t EffVideoDuration() const { return FEffVideoDuration; }
  int64_t EffFrameDuration() const { return FEffFrameDuration; }
  // The overlay frame of the last paint (empty when it drew nothing) and the still preview frame.
  const TBitmap32& CurrentFrame() const { return FBitmapTmp; }
  const TBitmap32& StillFrame() const { return FBitmap; }
  bool HasPlayer() const { return FDecoderPlay != nullptr; }

  bool RepeatEffect = true;
  bool LockFrame = false;
  bool Play = false;
  TPoint FrameSize;

  // The encoder's output options for a chain rate (0: none) and speed at Size.
  static QString EncoderOptionText(double FPS, double Speed, TPoint Size);
  // The preview time (milliseconds) of the ".info" beside Video: key "time" of "[preview]"; 0 without.
  static int64_t InfoPreviewTime(const QString& Video);
  // The program's overlay folder and the user's ("VEff/", with "/" at the end).
  static QString ProgramVEffFolder();
  static QString UserVEffFolder();

private:
  bool OpenInto(TFFDecoder& Decoder, const QString& Filters);
  bool CopyFrame(TFFDecoder& Decoder);
  void Compose(TBitmap32& Frame);
  bool PaintEncoder(TBitmap32& Frame);
  bool PaintDecoder(TBitmap32& Frame);
  bool PaintPlayer(TBitmap32& Frame);
  void TakeStill();
  void EncoderOff();
  void OnOutputHook(THookInfo* Info);
  void OnEncoderTerminate(const TTerminateInfo& Info);
  QString ScaleFilter(int32_t W, int32_t H) const;

  QString FVideoFile;
  int32_t FRenderOperaton = 1;
  double FSpeed = 1.0;
  bool FUseDecoder = false;
  int64_t FTimeLength = 0;
  int64_t FEffVideoDuration = 0;
  int64_t FEffFrameDuration = 0;
  TBitmap32 FBitmapTmp;
  TBitmap32 FBitmap;
  TBitmap32 FStretched;
  QImage FImage;
  std::unique_ptr<TFFDecoder> FDecoder;
  std::unique_ptr<TFFDecoder> FDecoderPlay;
  bool FDecoderReopen = false;
  bool FDecoderAtEnd = false;
  QString FPlayScale;

  // Encoder mode.
  std::unique_ptr<TFFEncoder> FEncoder;
  bool FEncoderFlag = false;
  bool FEncoderStarted = false;
  mutable std::mutex FLock;  // guards the flags below and FSlot
  std::condition_variable FWake;
  bool FGetFrame = false;
  bool FFrameFind = false;
  bool FStopEncode = false;
  bool FFinished = false;
  bool FHookEnter = false;
  QString FEncoderError;
  TBitmap32 FSlot;
};
