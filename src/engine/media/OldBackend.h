// The media engine's one decoder abstraction, TDecoderCustom, and its back-end over our FFmpeg
// layer, TDecoderNew. Probing, the file-information commands, the preview thread, the cutting tools
// and the render engine hold decoders only as TDecoderCustom; a player exposes a decoder view of
// its own file the same way.
//
// TPlayerCustom is the one player abstraction: open a file for playback into a render target or
// into hooks, play, pause, seek, step, hand frames and samples to handlers, and answer questions
// about the open file. Every kind of player (over our FFmpeg player, over the old libraries, the
// still-picture player) is driven through it.
#pragma once

#include <QImage>
#include <QString>
#include <algorithm>
#include <functional>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Object.h"
#include "platform/base/Types.h"
#include "platform/media/FFDecoder.h"
#include "platform/media/FFPlayer.h"
#include "engine/media/RenderOpenGL.h"
#include "platform/media/RenderTarget.h"

class TDecoderCustom {
public:
  // A decoder with no back-end object.
  TDecoderCustom() = default;
  // A decoder around an existing back-end object.
  explicit TDecoderCustom(void* Decoder) : FDecoder(Decoder) {}
  // Releases nothing of its own; back-ends release their object.
  virtual ~TDecoderCustom() = default;
  TDecoderCustom(const TDecoderCustom&) = delete;
  TDecoderCustom& operator=(const TDecoderCustom&) = delete;

  TFrameInfo FrameInfo() { return GetFrameInfo(); }
  // The back-end object: a TFFDecoder in TDecoderNew.
  void* Decoder() const { return FDecoder; }
  // A holder that made this view around a decoder it owns itself calls this before freeing the
  // view, so that the decoder is freed only once (by the holder).
  void DetachDecoder() { FDecoder = nullptr; }

  // The operations, in the order of the original table of virtual methods.
  virtual TFrameInfo GetFrameInfo() = 0;
  virtual bool AVLibLoaded() = 0;
  virtual bool LoadFile(const QString& FileName) = 0;
  virtual bool LoadAVLib(const QString& Path, bool AAutoLoadSDL) = 0;
  virtual void CloseFile() = 0;
  virtual QString FileName() = 0;
  virtual QString ForceFormat() = 0;
  virtual TFileStreamInfo FileStreamInfo() = 0;
  virtual QString FormatName() = 0;
  virtual int32_t VideoStreamCount() = 0;
  virtual int32_t FirstVideoStreamIndex() = 0;
  virtual TVideoStreamInfo VideoStreamInfo(int32_t Index) = 0;
  virtual int32_t AudioStreamCount() = 0;
  virtual int32_t FirstAudioStreamIndex() = 0;
  virtual TAudioStreamInfo AudioStreamInfo(int32_t Index) = 0;
  virtual int32_t SubtitleStreamCount() = 0;
  virtual int32_t FirstSubtitleStreamIndex() = 0;
  virtual TSubtitleStreamInfo SubtitleStreamInfo(int32_t Index) = 0;
  virtual QString FileInfoText() = 0;
  virtual AVFormatContext* FileHandle() = 0;
  virtual TVideoStreamInfo FirstVideoStreamInfo() = 0;
  virtual TAudioStreamInfo FirstAudioStreamInfo() = 0;
  virtual bool Decode(int32_t AStreamIndex) = 0;
  // Positions on PTS (microseconds) and decodes one frame past the one CopyToBitmap(Bitmap, PTS)
  // would give.
  virtual bool Decode(int32_t AStreamIndex, int64_t PTS) = 0;
  virtual bool Seek(int64_t APTS, TSeekFlags ASeekFlags) = 0;
  virtual bool CopyToBitmap(QImage& Bitmap) = 0;
  // Positions on PTS and copies the first frame at or after it.
  virtual bool CopyToBitmap(QImage& Bitmap, int64_t PTS) = 0;
  virtual PBitmap GetBitmapPtr() = 0;

protected:
  void* FDecoder = nullptr;
};

// The decoder over our FFmpeg layer (a TFFDecoder).
class TDecoderNew : public TDecoderCustom {
public:
  // Creates its own TFFDecoder.
  TDecoderNew();
  // Keeps the given TFFDecoder (a player's decoder view).
  explicit TDecoderNew(void* Decoder) : TDecoderCustom(Decoder) {}
  // Frees the TFFDecoder unless DetachDecoder was called.
  ~TDecoderNew() override;

  TFFDecoder* FFDecoder() const { return static_cast<TFFDecoder*>(FDecoder); }

  TFrameInfo GetFrameInfo() override;
  bool AVLibLoaded() override;
  bool LoadFile(const QString& FileName) override;
  bool LoadAVLib(const QString& Path, bool AAutoLoadSDL) override;
  void CloseFile() override;
  QString FileName() override;
  QString ForceFormat() override;
  TFileStreamInfo FileStreamInfo() override;
  QString FormatName() override;
  int32_t VideoStreamCount() override;
  int32_t FirstVideoStreamIndex() override;
  TVideoStreamInfo VideoStreamInfo(int32_t Index) override;
  int32_t AudioStreamCount() override;
  int32_t FirstAudioStreamIndex() override;
  TAudioStreamInfo AudioStreamInfo(int32_t Index) override;
  int32_t SubtitleStreamCount() override;
  int32_t FirstSubtitleStreamIndex() override;
  TSubtitleStreamInfo SubtitleStreamInfo(int32_t Index) override;
  QString FileInfoText() override;
  AVFormatContext* FileHandle() override;
  TVideoStreamInfo FirstVideoStreamInfo() override;
  TAudioStreamInfo FirstAudioStreamInfo() override;
  bool Decode(int32_t AStreamIndex) override;
  bool Decode(int32_t AStreamIndex, int64_t PTS) override;
  bool Seek(int64_t APTS, TSeekFlags ASeekFlags) override;
  bool CopyToBitmap(QImage& Bitmap) override;
  bool CopyToBitmap(QImage& Bitmap, int64_t PTS) override;
  PBitmap GetBitmapPtr() override;

private:
  void PositionOn(int64_t PTS);
};

// The decoder of the old back-end (DVD titles): every operation is one call of the old library's
// Decoder family (OldBackendBinding.h) on the object's handle. A function the library does not bind
// leaves the operation at its neutral answer (False, 0 or -1, an empty text, the record unchanged);
// the handle is passed as it stands, null or not. Texts come by the text protocol, pictures by the
// picture protocol (a 32-bit BMP). The callers set BitmapBitsPixel 32.
class TDecoderOld : public TDecoderCustom {
public:
  // A library decoder of its own (none when Decoder_Create is unbound).
  TDecoderOld();
  // The view of a decoder the caller owns (a player's): DetachDecoder before freeing the view.
  explicit TDecoderOld(void* Decoder) : TDecoderCustom(Decoder) {}
  // Frees the library decoder through Decoder_Free unless it was detached.
  ~TDecoderOld() override;

  int32_t BitmapBitsPixel();
  void SetBitmapBitsPixel(int32_t Value);

  TFrameInfo GetFrameInfo() override;
  bool AVLibLoaded() override;
  bool LoadFile(const QString& FileName) override;
  bool LoadAVLib(const QString& Path, bool AAutoLoadSDL) override;
  void CloseFile() override;
  QString FileName() override;
  QString ForceFormat() override;
  TFileStreamInfo FileStreamInfo() override;
  QString FormatName() override;
  int32_t VideoStreamCount() override;
  int32_t FirstVideoStreamIndex() override;
  TVideoStreamInfo VideoStreamInfo(int32_t Index) override;
  int32_t AudioStreamCount() override;
  int32_t FirstAudioStreamIndex() override;
  TAudioStreamInfo AudioStreamInfo(int32_t Index) override;
  int32_t SubtitleStreamCount() override;
  int32_t FirstSubtitleStreamIndex() override;
  TSubtitleStreamInfo SubtitleStreamInfo(int32_t Index) override;
  QString FileInfoText() override;
  AVFormatContext* FileHandle() override;
  TVideoStreamInfo FirstVideoStreamInfo() override;
  TAudioStreamInfo FirstAudioStreamInfo() override;
  bool Decode(int32_t AStreamIndex) override;
  bool Decode(int32_t AStreamIndex, int64_t PTS) override;
  bool Seek(int64_t APTS, TSeekFlags ASeekFlags) override;
  // Any exception inside the library's copy is swallowed: the answer reached so far.
  bool CopyToBitmap(QImage& Bitmap) override;
  bool CopyToBitmap(QImage& Bitmap, int64_t PTS) override;
  PBitmap GetBitmapPtr() override;
};

// Makes the old back-end's decoder: a TDecoderOld, or what a test registered in its place (an empty
// factory brings the TDecoderOld back).
using TOldDecoderFactory = std::function<std::unique_ptr<TDecoderCustom>()>;
void RegisterOldDecoderFactory(TOldDecoderFactory Factory);
std::unique_ptr<TDecoderCustom> CreateOldDecoder();

// The screen output drivers a player may use.
enum TVideoDriver : uint8_t { tsDefault, tsDirectDraw, tsGDI };
// Playback volume, 0..128.
using TAudioVolume = int32_t;

class TPlayerCustom : public TObject {
public:
  // Event types; Sender is the player that raises the event.
  // A decoded frame and its time in microseconds; the handler answers through AUpdate.
  using TVideoHookEvent = std::function<void(TObject* Sender, QImage& ABitmap, int64_t APTS, bool& AUpdate)>;
  // A block of decoded samples: ASize bytes at ASample.
  using TAudioHookEvent = std::function<void(TObject* Sender, int64_t APTS, uint8_t* ASample, int32_t ASize,
                                             int32_t ASampleRate, int32_t AChannels)>;
  // The file is open; the handler may set the output size through AScreenWidth and AScreenHeight.
  using TFileOpenEvent = std::function<void(TObject* Sender, int64_t ADuration, int32_t AFrameWidth,
                                            int32_t AFrameHeight, int32_t& AScreenWidth, int32_t& AScreenHeight)>;
  using TPlayStateEvent = std::function<void(TObject* Sender, TPlayState APlayState)>;
  using TPositionEvent = std::function<void(TObject* Sender, int64_t APTS)>;

  // No back-end, no filters, no bitmap, no handlers.
  TPlayerCustom() = default;
  // Releases nothing of its own: each implementation releases its back-end, decoder view and bitmaps.
  ~TPlayerCustom() override = default;

  QString ClassName() const override { return QStringLiteral("TPlayerCustom"); }

  // Properties read from the shared fields, without the back-end. The handlers are copies taken
  // under FEventsLock: a loader thread swaps them while the main thread sets them.
  TVideoHookEvent OnVideoHook() const { return LoadEvent(FVideoHookEvent); }
  TAudioHookEvent OnAudioHook() const { return LoadEvent(FAudioHookEvent); }
  TFileOpenEvent OnFileOpen() const { return LoadEvent(FFileOpenEvent); }
  TNotifyEvent OnOpenFailed() const { return LoadEvent(FOpenFailedEvent); }
  TPlayStateEvent OnState() const { return LoadEvent(FStateEvent); }
  TPositionEvent OnPosition() const { return LoadEvent(FPositionEvent); }
  const QString& VideoFilters() const { return FVFilters; }
  const QString& AudioFilters() const { return FAFilters; }
  void* PPlayer() const { return FPlayer; }
  void* VideoItem() const { return FVideoItem; }

  // Properties through the operations.
  TVideoDriver VideoDriver() { return GetVideoDriver(); }
  TAudioVolume AudioVolume() { return GetAudioVolume(); }
  // A clip's own settings reaching the player that plays it: speed factor, volume 0 .. 128, mute.
  void ApplySpeed(double Speed) { SetPlaybackSpeed(Speed); }
  void ApplyVolume(int32_t Volume) { SetAudioVolume(std::clamp(Volume, 0, 128)); }
  void ApplyMute(bool Value) { SetMute(Value); }
  bool Mute() { return GetMute(); }
  bool DisableDisplay() { return GetDisableDisplay(); }
  bool DisableVideo() { return GetDisableVideo(); }
  bool DisableAudio() { return GetDisableAudio(); }
  bool DisableSubtitle() { return GetDisableSubtitle(); }
  bool VideoHook() { return GetVideoHook(); }
  bool AudioHook() { return GetAudioHook(); }
  bool Deinterlace() { return GetDeinterlace(); }
  int32_t AudioStreamIndex() { return GetAudioStreamIndex(); }
  double PlaybackSpeed() { return GetPlaybackSpeed(); }
  bool TriggerEventInMainThread() { return GetTriggerEventInMainThread(); }
  int32_t Tag() { return GetTag(); }
  Tav_sync_type SyncType() { return GetSyncType(); }
  int32_t framedrop() { return Getframedrop(); }
  int32_t FrameWidth() { return GetFrameWidth(); }
  int32_t FrameHeight() { return GetFrameHeight(); }
  int32_t VideoHookBitsPixel() { return GetVideoHookBitsPixel(); }
  int32_t SubtitleStreamIndex() { return GetSubtitleStreamIndex(); }
  float AspectRatio() { return GetAspectRatio(); }
  bool Seeking() { return GetSeeking(); }
  TDecoderCustom* Decoder() { return GetDecoder(); }
  QString FileName() { return GetFileName(); }
  int64_t FrameDuration() { return GetFrameDuration(); }
  TColor BackColor() { return GetBackColor(); }

  // The operations, in the order of the original table of virtual methods.
  virtual void SetOnVideoHook(TVideoHookEvent Handler) = 0;
  virtual void SetOnAudioHook(TAudioHookEvent Handler) = 0;
  virtual void SetOnFileOpen(TFileOpenEvent Handler) = 0;
  virtual void SetOnOpenFailed(TNotifyEvent Handler) = 0;
  virtual TVideoDriver GetVideoDriver() = 0;
  virtual void SetVideoDriver(TVideoDriver Value) = 0;
  virtual void SetOnState(TPlayStateEvent Handler) = 0;
  virtual TAudioVolume GetAudioVolume() = 0;
  virtual void SetAudioVolume(TAudioVolume Value) = 0;
  virtual bool GetMute() = 0;
  virtual void SetMute(bool Value) = 0;
  virtual bool GetDisableDisplay() = 0;
  virtual void SetDisableDisplay(bool Value) = 0;
  virtual bool GetDisableVideo() = 0;
  virtual void SetDisableVideo(bool Value) = 0;
  virtual bool GetDisableAudio() = 0;
  virtual void SetDisableAudio(bool Value) = 0;
  virtual bool GetDisableSubtitle() = 0;
  virtual void SetDisableSubtitle(bool Value) = 0;
  virtual bool GetVideoHook() = 0;
  virtual void SetVideoHook(bool Value) = 0;
  virtual bool GetAudioHook() = 0;
  virtual void SetAudioHook(bool Value) = 0;
  virtual bool GetDeinterlace() = 0;
  virtual void SetDeinterlace(bool Value) = 0;
  virtual int32_t GetAudioStreamIndex() = 0;
  virtual void SetAudioStreamIndex(int32_t Value) = 0;
  virtual void SetVideoFilters(const QString& Value) = 0;
  virtual void SetAudioFilters(const QString& Value) = 0;
  virtual double GetPlaybackSpeed() = 0;
  virtual void SetPlaybackSpeed(double Value) = 0;
  virtual bool GetTriggerEventInMainThread() = 0;
  virtual void SetTriggerEventInMainThread(bool Value) = 0;
  virtual int32_t GetTag() = 0;
  virtual void SetTag(int32_t Value) = 0;
  virtual Tav_sync_type GetSyncType() = 0;
  virtual void SetSyncType(Tav_sync_type Value) = 0;
  virtual int32_t Getframedrop() = 0;
  virtual void Setframedrop(int32_t Value) = 0;
  virtual int32_t GetFrameWidth() = 0;
  virtual int32_t GetFrameHeight() = 0;
  virtual int32_t GetVideoHookBitsPixel() = 0;
  virtual void SetVideoHookBitsPixel(int32_t Value) = 0;
  virtual void UnloadSDLLib() = 0;
  virtual bool AVLibLoaded() = 0;
  virtual bool LoadAVLib(const QString& Path, bool AAutoLoadSDL) = 0;
  virtual bool SDLLibLoaded() = 0;
  virtual bool LoadSDLLib(const QString& APath, const QString& AFile) = 0;
  virtual void register_vf_eq() = 0;
  virtual void register_vf_hue() = 0;
  virtual TFileStreamInfo FileStreamInfo() = 0;
  virtual int64_t CurrentPTS() = 0;
  // False while the picture shown is one a given-up seek left: CurrentPTS is no position then.
  virtual bool CurrentIsPosition() { return true; }
  virtual TPlayState PlayState() = 0;
  virtual bool Paused() = 0;
  virtual void Pause() = 0;
  virtual void TogglePause() = 0;
  virtual void Resume() = 0;
  virtual void Stop(bool AWaitForStop) = 0;
  virtual void Seek(int64_t APTS, TSeekFlags ASeekFlags, bool AWaitForSeekEnd) = 0;
  virtual void SeekAbort() = 0;
  virtual void UpdateScreenPosition() = 0;
  // AScreen and AScreenPanZoom: where the picture and the pan-and-zoom view go (nullptr = none).
  virtual bool Open(const QString& AFileName, void* AVideoItem, TRenderTarget* AScreen, TRenderTarget* AScreenPanZoom,
                    bool APaused, int32_t Width, int32_t Height) = 0;
  // The frame shown now (null when none); a copy that shares the player's pixels until written.
  virtual QImage CurrentFrame() = 0;
  virtual QImage CurrentFramePTS(int64_t& APTS) = 0;
  virtual int32_t GetSubtitleStreamIndex() = 0;
  virtual void SetSubtitleStreamIndex(int32_t Value) = 0;
  virtual void SetOnPosition(TPositionEvent Handler) = 0;
  virtual TVideoStreamInfo VideoStreamInfo(int32_t Index) = 0;
  virtual TVideoStreamInfo FirstVideoStreamInfo() = 0;
  virtual int32_t FirstSubtitleStreamIndex() = 0;
  virtual QString LastErrMsg() = 0;
  virtual void StepToNextFrame() = 0;
  virtual void StepToPreviousFrame() = 0;
  virtual void SetAspectRatio(float Value) = 0;
  virtual float GetAspectRatio() = 0;
  virtual bool GetSeeking() = 0;
  virtual TDecoderCustom* GetDecoder() = 0;
  virtual QString GetFileName() = 0;
  virtual int64_t GetFrameDuration() = 0;
  virtual TColor GetBackColor() = 0;
  virtual void SetBackColor(TColor Value) = 0;

protected:
  // The handler fields are written only through StoreEvent and read through LoadEvent (or the
  // getters above), from any thread; a handler is called on a copy, never under the lock.
  template <class T>
  T LoadEvent(const T& Field) const {
    std::lock_guard<std::mutex> L(FEventsLock);
    return Field;
  }
  template <class T>
  void StoreEvent(T& Field, T Handler) {
    {
      std::lock_guard<std::mutex> L(FEventsLock);
      std::swap(Field, Handler);
    }
    // The old handler (now in Handler) is released after the lock.
  }

  void* FPlayer = nullptr;  // the back-end player (the image player keeps none)
  mutable std::mutex FEventsLock;
  TVideoHookEvent FVideoHookEvent;
  TAudioHookEvent FAudioHookEvent;
  TPlayStateEvent FStateEvent;
  TFileOpenEvent FFileOpenEvent;
  TNotifyEvent FOpenFailedEvent;
  TPositionEvent FPositionEvent;
  QImage FBitmap;  // the frame bitmap of the implementation, when it keeps one
  QString FVFilters;
  QString FAFilters;
  TDecoderCustom* FDecoderCustom = nullptr;  // the decoder view of the open file, or null
  QString FFileName;
  void* FVideoItem = nullptr;  // the timeline clip item given to Open (not owned)
};

// The player of the old back-end: every operation is one call of the old library's Player family
// on FPlayer; with no handle or an unbound function it answers its neutral value (volume 128,
// psStop, -1 for stream indexes, False, 0, an empty text). The library's events reach the handlers
// with this player as Sender; OnOpenFailed is stored only (the library is not told), and so are the
// audio filters. It delivers no sound samples.
class TPlayerOld : public TPlayerCustom {
public:
  TPlayerOld();
  ~TPlayerOld() override;
  QString ClassName() const override { return QStringLiteral("TPlayerOld"); }

  void SetOnVideoHook(TVideoHookEvent Handler) override;
  void SetOnAudioHook(TAudioHookEvent) override {}
  void SetOnFileOpen(TFileOpenEvent Handler) override;
  void SetOnOpenFailed(TNotifyEvent Handler) override { StoreEvent(FOpenFailedEvent, std::move(Handler)); }
  TVideoDriver GetVideoDriver() override;
  void SetVideoDriver(TVideoDriver Value) override;
  void SetOnState(TPlayStateEvent Handler) override;
  TAudioVolume GetAudioVolume() override;
  void SetAudioVolume(TAudioVolume Value) override;
  bool GetMute() override;
  void SetMute(bool Value) override;
  bool GetDisableDisplay() override;
  void SetDisableDisplay(bool Value) override;
  bool GetDisableVideo() override;
  void SetDisableVideo(bool Value) override;
  bool GetDisableAudio() override;
  void SetDisableAudio(bool Value) override;
  bool GetDisableSubtitle() override;
  void SetDisableSubtitle(bool Value) override;
  bool GetVideoHook() override;
  void SetVideoHook(bool Value) override;
  bool GetAudioHook() override { return false; }
  void SetAudioHook(bool) override {}
  bool GetDeinterlace() override;
  void SetDeinterlace(bool Value) override;
  int32_t GetAudioStreamIndex() override;
  void SetAudioStreamIndex(int32_t Value) override;
  void SetVideoFilters(const QString& Value) override;
  void SetAudioFilters(const QString& Value) override { FAFilters = Value; }
  double GetPlaybackSpeed() override { return 1.0; }
  void SetPlaybackSpeed(double) override {}
  bool GetTriggerEventInMainThread() override;
  void SetTriggerEventInMainThread(bool Value) override;
  int32_t GetTag() override;
  void SetTag(int32_t Value) override;
  Tav_sync_type GetSyncType() override { return stAudio; }
  void SetSyncType(Tav_sync_type) override {}
  int32_t Getframedrop() override;
  void Setframedrop(int32_t Value) override;
  int32_t GetFrameWidth() override;
  int32_t GetFrameHeight() override;
  int32_t GetVideoHookBitsPixel() override;
  void SetVideoHookBitsPixel(int32_t Value) override;
  void UnloadSDLLib() override;
  bool AVLibLoaded() override;
  bool LoadAVLib(const QString&, bool) override { return true; }
  bool SDLLibLoaded() override;
  bool LoadSDLLib(const QString& APath, const QString& AFile) override;
  void register_vf_eq() override;
  void register_vf_hue() override;
  TFileStreamInfo FileStreamInfo() override;
  int64_t CurrentPTS() override;
  TPlayState PlayState() override;
  bool Paused() override;
  void Pause() override;
  void TogglePause() override;
  void Resume() override;
  void Stop(bool AWaitForStop) override;
  void Seek(int64_t APTS, TSeekFlags ASeekFlags, bool AWaitForSeekEnd) override;
  // Relative seek by ADelta seconds (frames with sfFrame).
  void Seek(double ADelta, TSeekFlags ASeekFlags, bool AWaitForSeekEnd);
  void SeekAbort() override {}
  void UpdateScreenPosition() override;
  bool Open(const QString& AFileName, void* AVideoItem, TRenderTarget* AScreen, TRenderTarget* AScreenPanZoom,
            bool APaused, int32_t Width, int32_t Height) override;
  QImage CurrentFrame() override;
  QImage CurrentFramePTS(int64_t& APTS) override;
  int32_t GetSubtitleStreamIndex() override;
  void SetSubtitleStreamIndex(int32_t Value) override;
  void SetOnPosition(TPositionEvent Handler) override;
  TVideoStreamInfo VideoStreamInfo(int32_t Index) override;
  TVideoStreamInfo FirstVideoStreamInfo() override;
  int32_t FirstSubtitleStreamIndex() override;
  QString LastErrMsg() override;
  void StepToNextFrame() override;
  void StepToPreviousFrame() override {}
  void SetAspectRatio(float) override {}
  float GetAspectRatio() override;
  bool GetSeeking() override;
  TDecoderCustom* GetDecoder() override { return FDecoderCustom; }
  QString GetFileName() override { return FFileName; }
  int64_t GetFrameDuration() override;
  TColor GetBackColor() override { return 0; }
  void SetBackColor(TColor) override {}

private:
  // Tells the library of a handler: the library's event calls the handler Get answers at that
  // moment, with this player as Sender. A failure is swallowed.
  template <typename TFFEvent, typename TSetter, typename TGet>
  void PassEvent(const char* Name, TGet Get);
};

class TThreadPlayerNewRender;

// Called when the owner replaces a pack player by a new one (stored for the owner, not called here).
using TReInitPlayerProc = std::function<void(TFFPlayer* NewPlayer, TFFPlayer* OldPlayer, QString& OldSDLFileName)>;

// The player over the pack player TFFPlayer, with the program's own processing of every frame before
// it reaches the owner's OnVideoHook: censorship areas, the blurred background that fills a clip to
// another aspect ratio, and pan and zoom, drawn by TRenderOpenGL on the render thread.
//
// The pack calls the frame processing on its video thread; the owner's hook runs there too. FCS
// guards the blurred-background frame handed on (fBmpTmp) and the render job being filled.
class TPlayerNew : public TPlayerCustom {
public:
  TPlayerNew();
  ~TPlayerNew() override;
  QString ClassName() const override { return QStringLiteral("TPlayerNew"); }

  void SetOnVideoHook(TVideoHookEvent Handler) override;
  void SetOnAudioHook(TAudioHookEvent Handler) override;
  void SetOnFileOpen(TFileOpenEvent Handler) override;
  void SetOnOpenFailed(TNotifyEvent Handler) override;
  TVideoDriver GetVideoDriver() override;
  void SetVideoDriver(TVideoDriver) override {}
  void SetOnState(TPlayStateEvent Handler) override;
  TAudioVolume GetAudioVolume() override;
  void SetAudioVolume(TAudioVolume Value) override;
  bool GetMute() override;
  void SetMute(bool Value) override;
  bool GetDisableDisplay() override;
  void SetDisableDisplay(bool Value) override;
  bool GetDisableVideo() override;
  void SetDisableVideo(bool Value) override;
  bool GetDisableAudio() override;
  void SetDisableAudio(bool Value) override;
  bool GetDisableSubtitle() override;
  void SetDisableSubtitle(bool Value) override;
  bool GetVideoHook() override;
  void SetVideoHook(bool Value) override;
  bool GetAudioHook() override;
  void SetAudioHook(bool Value) override;
  bool GetDeinterlace() override;
  void SetDeinterlace(bool) override {}
  int32_t GetAudioStreamIndex() override;
  void SetAudioStreamIndex(int32_t Value) override;
  void SetVideoFilters(const QString& Value) override;
  void SetAudioFilters(const QString& Value) override;
  double GetPlaybackSpeed() override;
  void SetPlaybackSpeed(double Value) override;
  bool GetTriggerEventInMainThread() override;
  void SetTriggerEventInMainThread(bool Value) override;
  int32_t GetTag() override;
  void SetTag(int32_t Value) override;
  Tav_sync_type GetSyncType() override;
  void SetSyncType(Tav_sync_type Value) override;
  int32_t Getframedrop() override;
  void Setframedrop(int32_t Value) override;
  int32_t GetFrameWidth() override;
  int32_t GetFrameHeight() override;
  int32_t GetVideoHookBitsPixel() override;
  void SetVideoHookBitsPixel(int32_t Value) override;
  void UnloadSDLLib() override {}
  bool AVLibLoaded() override;
  bool LoadAVLib(const QString& Path, bool AAutoLoadSDL) override;
  bool SDLLibLoaded() override { return true; }
  bool LoadSDLLib(const QString&, const QString&) override { return true; }
  void register_vf_eq() override {}
  void register_vf_hue() override {}
  TFileStreamInfo FileStreamInfo() override;
  int64_t CurrentPTS() override;
  bool CurrentIsPosition() override;
  TPlayState PlayState() override;
  bool Paused() override;
  void Pause() override;
  void TogglePause() override;
  void Resume() override;
  void Stop(bool AWaitForStop) override;
  void Seek(int64_t APTS, TSeekFlags ASeekFlags, bool AWaitForSeekEnd) override;
  // Relative seek by ADelta (seconds, or frames with sfFrame); errors are swallowed.
  void Seek(double ADelta, TSeekFlags ASeekFlags, bool AWaitForSeekEnd);
  void SeekAbort() override;
  void UpdateScreenPosition() override {}
  bool Open(const QString& AFileName, void* AVideoItem, TRenderTarget* AScreen, TRenderTarget* AScreenPanZoom,
            bool APaused, int32_t Width, int32_t Height) override;
  QImage CurrentFrame() override;
  QImage CurrentFramePTS(int64_t& APTS) override;
  int32_t GetSubtitleStreamIndex() override;
  void SetSubtitleStreamIndex(int32_t Value) override;
  void SetOnPosition(TPositionEvent Handler) override;
  TVideoStreamInfo VideoStreamInfo(int32_t Index) override;
  TVideoStreamInfo FirstVideoStreamInfo() override;
  int32_t FirstSubtitleStreamIndex() override;
  QString LastErrMsg() override;
  // Steps one frame and waits (pumping events on the main thread) until the pack is paused.
  void StepToNextFrame() override;
  void StepToPreviousFrame() override;
  void SetAspectRatio(float Value) override;
  float GetAspectRatio() override;
  bool GetSeeking() override;
  TDecoderCustom* GetDecoder() override { return FDecoderCustom; }
  QString GetFileName() override;
  int64_t GetFrameDuration() override;
  TColor GetBackColor() override;
  void SetBackColor(TColor Value) override;

  // Runs the frame processing again on the pack's current frame, on the calling thread.
  void RefrCurrentFrame();
  // The frame processing (the pack's video hook).
  void FFPlayerVideoHook(TObject* Sender, QImage& ABitmap, int64_t APTS, bool& AUpdate);

  std::recursive_mutex& CS() { return FCS; }
  TReInitPlayerProc ReInitPlayerProc;
  TFFPlayer* Pack() const { return FPack.get(); }
  TThreadPlayerNewRender* RenderThread() const { return FThreadPlayerNewRender.get(); }

private:
  bool HandOn(TObject* Sender, QImage& ABitmap, int64_t APTS, bool& AUpdate);
  void PanZoomFrame(TObject* Sender, QImage& ABitmap, int64_t APTS, bool& AUpdate, void* Item);

  std::unique_ptr<TFFPlayer> FPack;
  TRenderTarget* FScreenHandle = nullptr;
  TRenderTarget* FScreenHandlePZ = nullptr;
  std::unique_ptr<TThreadPlayerNewRender> FThreadPlayerNewRender;
  std::recursive_mutex FCS;  // guards fBmpTmp and the render job being filled
  QImage fBmpTmp;            // the blurred-background frame handed on, reused
  TBitmap32 FBlurSrc;        // the frame and the canvas of the blurred background, reused
  TBitmap32 FBlurDst;
  TBitmap32 FCensorWork;     // the frame the censorship areas are drawn on, reused
};

// The render thread of the pan-and-zoom window: owns the renderer (and its OpenGL context) and
// paints the frames the player hands it, one at a time.
class TThreadPlayerNewRender {
public:
  // Starts at once; paints into APanZoomTarget (nothing while it is null).
  TThreadPlayerNewRender(TPlayerNew* APlayer, TRenderTarget* AScreen, TRenderTarget* APanZoomTarget);
  // Stops the thread and waits for it; the renderer is released on its own thread.
  ~TThreadPlayerNewRender();
  TThreadPlayerNewRender(const TThreadPlayerNewRender&) = delete;
  TThreadPlayerNewRender& operator=(const TThreadPlayerNewRender&) = delete;

  // Paints AFrame's part ARect into an OW × OH window and replaces AFrame by the read-back. Waits at
  // most AWaitMs; False (AFrame unchanged) on a time-out, a stop, or when the pack stops meanwhile.
  bool Paint(TBitmap32& AFrame, const TFloatRect& ARect, int32_t OW, int32_t OH, TMipmapMode Mode, uint32_t MinFilter,
             int32_t AWaitMs);
  TRenderTarget* PanZoomTarget() const { return FScreenHandlePZ; }
  bool UsesOpenGL() const { return FUsesOpenGL.load(); }
  // Test seam: Call runs on the render thread before each job is painted.
  void SetOnBeforePaint(std::function<void()> Call);

  std::atomic<bool> FStop{false};
  std::atomic<bool> FReCreateOpenGLContext{false};

private:
  void Execute();

  TPlayerNew* FPlayer;
  TRenderTarget* FScreenHandle;
  TRenderTarget* FScreenHandlePZ;
  std::mutex FLock;  // guards the job below and the result
  std::condition_variable FWake;
  std::function<void()> FOnBeforePaint;
  uint64_t FJob = 0;       // the job waiting to be painted (0 = none)
  uint64_t FDoneJob = 0;   // the last job painted
  TBitmap32 FBmp32;        // in: the frame of FJob; out: the read-back of FDoneJob
  TFloatRect fCurRectPanZoom;
  int32_t FOutW = 0, FOutH = 0;
  TMipmapMode FMode = tmmOnMipmap;
  uint32_t FMinFilter = 0;
  std::atomic<bool> FUsesOpenGL{false};
  std::thread FThread;
};


class TThreadPlayerImage;
class TThreadPlayerImageHook;
class TImagePlayerDocument;
class TVlmQtEffects;
class TVideoItem;

// Marks a step of a picture player's hook thread, taken under the player's open lock: a stop
// called from inside one does not wait for it.
class TPlayerImageHookStep {
public:
  TPlayerImageHookStep() { FIn = true; }
  ~TPlayerImageHookStep() { FIn = false; }
  TPlayerImageHookStep(const TPlayerImageHookStep&) = delete;
  TPlayerImageHookStep& operator=(const TPlayerImageHookStep&) = delete;
  static bool Inside() { return FIn; }

private:
  static thread_local bool FIn;
};

// The player of still pictures: a photo, a slide picture or a title document played as a video of a
// given duration and frame rate. Each frame is the picture after the clip's colour correction,
// censorship, crop-aware scaling to the output height and blurred background. A clock thread turns
// wall time into positions on frame boundaries; a frame thread scales the prepared picture and hands
// it to OnVideoHook.
//
// Locks: CS (painting into the source picture) is always taken before CS_Hook (the work bitmaps,
// the frame thread's bitmap and the display bitmap). No event is fired and nothing waits for the
// main thread while either is held; events from other threads are posted to the main thread with the
// values of that moment and dropped once the player is stopped or gone. The hook thread's steps run
// under FOpenLock (taken before CS_Hook), which Stop takes once to wait out a step under way.
class TPlayerImage : public TPlayerCustom {
public:
  TPlayerImage();
  ~TPlayerImage() override;
  QString ClassName() const override { return QStringLiteral("TPlayerImage"); }

  void SetOnVideoHook(TVideoHookEvent Handler) override { StoreEvent(FVideoHookEvent, std::move(Handler)); }
  // Stored; a picture has no sound, so it is never called.
  void SetOnAudioHook(TAudioHookEvent Handler) override { StoreEvent(FAudioHookEvent, std::move(Handler)); }
  void SetOnFileOpen(TFileOpenEvent Handler) override { StoreEvent(FFileOpenEvent, std::move(Handler)); }
  void SetOnOpenFailed(TNotifyEvent Handler) override { StoreEvent(FOpenFailedEvent, std::move(Handler)); }
  TVideoDriver GetVideoDriver() override { return tsDefault; }
  void SetVideoDriver(TVideoDriver) override {}
  void SetOnState(TPlayStateEvent Handler) override { StoreEvent(FStateEvent, std::move(Handler)); }
  TAudioVolume GetAudioVolume() override { return FAudioVolume; }
  void SetAudioVolume(TAudioVolume Value) override;
  bool GetMute() override { return FMute; }
  void SetMute(bool Value) override { FMute = Value; }
  bool GetDisableDisplay() override { return false; }
  void SetDisableDisplay(bool) override {}
  bool GetDisableVideo() override { return false; }
  void SetDisableVideo(bool) override {}
  bool GetDisableAudio() override { return false; }
  void SetDisableAudio(bool) override {}
  bool GetDisableSubtitle() override { return false; }
  void SetDisableSubtitle(bool) override {}
  bool GetVideoHook() override { return FVideoHook; }
  void SetVideoHook(bool Value) override { FVideoHook = Value; }
  bool GetAudioHook() override { return false; }
  void SetAudioHook(bool) override {}
  bool GetDeinterlace() override { return false; }
  void SetDeinterlace(bool) override {}
  int32_t GetAudioStreamIndex() override { return -1; }
  void SetAudioStreamIndex(int32_t) override {}
  void SetVideoFilters(const QString& Value) override { FVFilters = Value; }
  void SetAudioFilters(const QString& Value) override { FAFilters = Value; }
  double GetPlaybackSpeed() override { return FPlaybackSpeed; }
  void SetPlaybackSpeed(double Value) override { FPlaybackSpeed = Value; }
  bool GetTriggerEventInMainThread() override { return FTriggerEventInMainThread; }
  void SetTriggerEventInMainThread(bool Value) override { FTriggerEventInMainThread = Value; }
  int32_t GetTag() override { return FTag; }
  void SetTag(int32_t Value) override { FTag = Value; }
  Tav_sync_type GetSyncType() override { return stExternal; }
  void SetSyncType(Tav_sync_type) override {}
  int32_t Getframedrop() override { return 0; }
  void Setframedrop(int32_t) override {}
  int32_t GetFrameWidth() override;
  int32_t GetFrameHeight() override;
  // Frames are 32-bit, but the player reports 24 as the old players do.
  int32_t GetVideoHookBitsPixel() override { return 24; }
  void SetVideoHookBitsPixel(int32_t) override {}
  void UnloadSDLLib() override {}
  bool AVLibLoaded() override { return true; }
  bool LoadAVLib(const QString&, bool) override { return true; }
  bool SDLLibLoaded() override { return true; }
  bool LoadSDLLib(const QString&, const QString&) override { return true; }
  void register_vf_eq() override {}
  void register_vf_hue() override {}
  TFileStreamInfo FileStreamInfo() override { return TFileStreamInfo(); }
  int64_t CurrentPTS() override { return FPTS.load(); }
  TPlayState PlayState() override { return FPlayState.load(); }
  bool Paused() override { return FPlayState.load() == psPause; }
  void Pause() override;
  void TogglePause() override;
  void Resume() override;
  void Stop(bool AWaitForStop) override;
  void Seek(int64_t APTS, TSeekFlags ASeekFlags, bool AWaitForSeekEnd) override;
  void SeekAbort() override {}
  void UpdateScreenPosition() override {}
  bool Open(const QString& AFileName, void* AVideoItem, TRenderTarget* AScreen, TRenderTarget* AScreenPanZoom,
            bool APaused, int32_t Width, int32_t Height) override;
  QImage CurrentFrame() override;
  QImage CurrentFramePTS(int64_t& APTS) override;
  int32_t GetSubtitleStreamIndex() override { return -1; }
  void SetSubtitleStreamIndex(int32_t) override {}
  // Once it returns (nullptr included), no call of the handler it replaced runs or is still running,
  // unless the call is on this very thread (a handler replacing itself).
  void SetOnPosition(TPositionEvent Handler) override;
  TVideoStreamInfo VideoStreamInfo(int32_t Index) override;
  TVideoStreamInfo FirstVideoStreamInfo() override;
  int32_t FirstSubtitleStreamIndex() override { return -1; }
  QString LastErrMsg() override;
  void StepToNextFrame() override { StepFrame(+1); }
  void StepToPreviousFrame() override { StepFrame(-1); }
  void SetAspectRatio(float Value) override { FAspectRatio = Value; }
  float GetAspectRatio() override { return FAspectRatio; }
  bool GetSeeking() override { return false; }
  TDecoderCustom* GetDecoder() override { return nullptr; }
  QString GetFileName() override;
  int64_t GetFrameDuration() override { return static_cast<int64_t>(FDurFrame.load()); }
  TColor GetBackColor() override { return 0; }
  void SetBackColor(TColor) override {}
  // Message 2024 rebuilds the display bitmap from the source picture; others are left alone.
  virtual void WndProc(uint32_t Msg);

  // The title document: loads TemplateValue into a new document, sizes it to Ratio at the output
  // height and draws its first state. False, with a new empty document and a black picture, when
  // the text does not load.
  bool LoadImageFromTemplate(const QString& TemplateValue, const QString& TempPath, TPoint Ratio);
  // Makes the document of each template load; a headless layer view unless replaced (tests).
  void SetDocumentFactory(std::function<std::unique_ptr<TImagePlayerDocument>()> Factory);
  // The document of the last template load (null before the first); use it under CSLock().
  TImagePlayerDocument* Document() const { return FPlxView.get(); }
  // Sets the document's format to NewSize keeping the proportions of its image and text layers.
  void PlxViewSetFormatSize(TImagePlayerDocument* View, const TFloatPoint& NewSize);
  // The document's format at its own height and the player's frame ratio.
  void SetFormatSize();

  void FastResetBitmap();
  void ComposeBlurBackground(TBitmap32& Picture);
  void RebuildBitmap();
  void RefrCurrentFrame();
  void PlxUpdateLayers();
  void SetDuration(int64_t Value);
  int64_t Duration() const { return FDuration.load(); }
  void SetFilterHeight(int32_t Value);
  int32_t FilterHeight() const { return FFilterHeight.load(); }
  void SetFrameRate(AVRational Value);
  AVRational FrameRate() const { return FFrameRate; }
  double DurFrame() const { return FDurFrame.load(); }
  bool LayersAnimation() const { return FLayersAnimation.load(); }
  std::recursive_mutex& CSHook() { return CS_Hook; }
  std::recursive_mutex& CSLock() { return CS; }
  // The clock's tick handler: advances the position by AElapsedMs milliseconds.
  void ThreadTick(TObject* Sender, int64_t AElapsedMs);
  bool IsPanZoomPhoto() const;
  void StopThread();
  // Ends the clock and frame threads first (they read the handlers), then drops every handler and
  // stops: what an owner does before it goes.
  void StopDetached();
  TThreadPlayerImage* ClockThread() const { return FThreadPlayerImage.get(); }
  // The source picture, the work bitmap and the preferred current bitmap (read under CS_Hook).
  TBitmap32& BitmapOrig() { return FBitmapOrig; }
  TBitmap32& BitmapTmp() { return _BitmapTmp; }
  TBitmap32& CurrentBitmap();
  void AssignTmpToBitmap();
  void AssignCurrentToBitmap();
  bool IsTitle() const { return FIsTitle; }
  bool OpenLoadFlag() const { return FOpenLoadFlag.load(); }
  TRenderTarget* ScreenHandlePZ() const { return FScreenHandlePZ; }
  TVideoItem* Item() const { return static_cast<TVideoItem*>(FVideoItem); }
  // Held while the main thread changes the settings of the clip this player shows: the frame
  // thread reads them during each of its passes, which take the same lock.
  std::unique_lock<std::mutex> HoldClipReaders() { return std::unique_lock<std::mutex>(FOpenLock); }

  int32_t DesiredMaxWidthOpen = -1;
  int32_t DesiredMaxHeightOpen = -1;
  bool ApplyForceSysEffects = false;
  // The layer interval, ms; -1 = not yet computed.
  std::atomic<int64_t> FPlxPrevTime{-1};
  std::atomic<int64_t> FPlxNextTime{-1};

private:
  friend class TThreadPlayerImage;
  friend class TThreadPlayerImageHook;
  void StepFrame(int Dir);
  // Events by the event rule: direct on the main thread or when TriggerEventInMainThread is off,
  // else posted with the values of this moment.
  void FirePosition();
  // Calls the position handler of this moment, counted among the calls in progress.
  void CallPosition(int64_t P);
  void SetFileName(const QString& Value);
  void SetLastErrMsg(const QString& Value);
  void FireState();
  void FireVideoHook();
  void FireFileOpen();
  void FireOpenFailed();
  bool Direct() const;
  void ScaleToFilterHeight(TBitmap32& B, int32_t SrcW, int32_t SrcH) const;
  // (H × Ratio.X / Ratio.Y, H), or H at the source picture's proportions without a ratio.
  TFloatPoint RatioFormatSize(double H) const;
  // Sizes the document, its host and the source picture to Size and sets the view scale.
  void SizeDocument(const TPoint& Size);
  // Paints the whole document into the source picture at the format size; with PrintWhenSameSize,
  // a picture that already has that size gets a print of the first page instead. Takes CS.
  void PaintDocument(bool PrintWhenSameSize);

  TAudioVolume FAudioVolume = 128;
  bool FMute = false;
  double FPlaybackSpeed = 1.0;
  int32_t FTag = 0;
  std::atomic<int64_t> FPTS{0};
  std::atomic<TPlayState> FPlayState{psStop};
  std::atomic<int64_t> FDuration{10000000};
  QString FLastErrMsg;
  AVRational FFrameRate{50, 1};
  float FAspectRatio = -1.0f;
  bool FVideoHook = false;
  std::atomic<bool> FTriggerEventInMainThread{true};
  std::unique_ptr<TThreadPlayerImage> FThreadPlayerImage;
  TBitmap32 FBitmapOrig;
  std::unique_ptr<TBitmap32> FBitmapQt;
  std::unique_ptr<TBitmap32> FBitmapCensure;
  std::atomic<int64_t> FOldPTS{0};
  std::atomic<double> FDurFrame{20000.0};
  std::unique_ptr<TImagePlayerDocument> FPlxView;
  TBitmap32 _BitmapTmp;
  TPoint FRatio{0, 0};
  bool FIsTitle = false;
  TRenderTarget* FScreenHandle = nullptr;
  TRenderTarget* FScreenHandlePZ = nullptr;
  std::unique_ptr<TVlmQtEffects> FEffectsQt;
  std::atomic<bool> FOpenLoadFlag{false};
  std::atomic<int32_t> FFilterHeight{0};
  std::recursive_mutex CS;
  std::recursive_mutex CS_Hook;
  // Guards the position handler and the threads calling it now; FPositionIdle is told when one ends.
  std::mutex FPositionLock;
  std::condition_variable FPositionIdle;
  std::vector<std::thread::id> FPositionCallers;
  // Guards FFileName and FLastErrMsg, which the frame and clock threads read too.
  mutable std::mutex FNameLock;
  // Held by the frame thread for each pass and by Open while it changes the clip item, the screens
  // and the title flag, so a pass never sees them half changed. Taken before CS and CS_Hook.
  std::mutex FOpenLock;
  std::atomic<bool> FLayersAnimation{false};
  std::atomic<bool> FPlxUpdateVisibleLayerLock{false};
  std::function<std::unique_ptr<TImagePlayerDocument>()> FDocumentFactory;
  // Posted events run only while the player lives and no Stop came after them.
  struct TEventToken {
    std::atomic<bool> Alive{true};
    std::atomic<uint64_t> Generation{0};
  };
  std::shared_ptr<TEventToken> FToken = std::make_shared<TEventToken>();
  // Runs Call on the main thread later, unless the player is stopped or destroyed by then.
  void PostEvent(std::function<void()> Call);
  void PostEvent(std::function<void()> Call, uint64_t Generation);
};

// The clock of an image player. Started at the first Resume; waits on a condition variable while
// paused. Step runs one pass of the loop for a given tick, so tests can move the tick by hand.
class TThreadPlayerImage {
public:
  explicit TThreadPlayerImage(TPlayerImage* Player);
  ~TThreadPlayerImage();
  TThreadPlayerImage(const TThreadPlayerImage&) = delete;
  TThreadPlayerImage& operator=(const TThreadPlayerImage&) = delete;

  void Run();
  void Pause();
  void Stop();
  // Starts the thread (once).
  void Start();
  bool Started() const { return FThread.joinable(); }
  // One pass for the tick Now (ms); True when a frame was requested (the next pass ticks at once).
  bool Step(uint32_t Now, bool Again);
  uint32_t TickCount() const { return TickSource ? TickSource() : SteadyTick(); }
  static uint32_t SteadyTick();
  // Wakes the thread after a change of its flags.
  void Wake();
  TThreadPlayerImageHook* Hook() const { return FThreadPlayerImageHook.get(); }

  std::function<uint32_t()> TickSource;  // replaceable by tests; the steady clock otherwise
  bool DrivenByHand = false;              // tests: Start leaves the thread unstarted, Step is called by hand
  std::atomic<uint32_t> FOldTime{0};
  std::atomic<bool> FPause{true};
  std::atomic<bool> FStop{false};
  std::atomic<int64_t> FTickTime{0};
  std::atomic<int64_t> APTS_MS{0};
  int32_t Interval = 5;

private:
  void Execute();
  void UpdateLayers();

  TPlayerImage* FPlayer;
  std::unique_ptr<TThreadPlayerImageHook> FThreadPlayerImageHook;
  std::mutex FLock;
  std::condition_variable FWake;
  std::thread FThread;
};

// The frame thread of an image player: answers the clock's requests by scaling the prepared picture
// to the output height, copying it into the player's display bitmap and calling OnVideoHook with the
// frame time.
class TThreadPlayerImageHook {
public:
  explicit TThreadPlayerImageHook(TPlayerImage* Player);
  ~TThreadPlayerImageHook();
  TThreadPlayerImageHook(const TThreadPlayerImageHook&) = delete;
  TThreadPlayerImageHook& operator=(const TThreadPlayerImageHook&) = delete;

  // Asks for the frame at APTS (µs).
  void Request(int64_t APTS);
  void Wake();
  void Stop();
  // The display-bitmap copy of the frame thread's bitmap (under CS, then CS_Hook).
  void CopyFrameToBitmap();

  std::atomic<int64_t> PTSHook{0};
  std::atomic<bool> FStop{false};
  std::atomic<bool> FHook{false};
  std::atomic<bool> ReCreateFrameTexture{false};
  std::atomic<bool> FReCreateOpenGLContext{true};
  // The pan-and-zoom output size the player asks for (applied to the renderer on this thread).
  std::atomic<int32_t> TargetWidth{0};
  std::atomic<int32_t> TargetHeight{0};
  TBitmap32 FBmp32;  // the prepared frame (under the player's CS_Hook)
  TFloatRect fCurRectPanZoom;  // the last pan-and-zoom rectangle drawn (frame thread)

private:
  void Execute();
  void ScaledFrame();
  void CreateContext();
  void UploadTexture();
  void PanZoomFrame();
  void PanZoomApply(int64_t APTS);
  // The renderer's output and the pan-and-zoom window at the target size; False while it has none.
  bool ResizeOutput();
  void DeliverFrame(uint64_t Generation, int64_t At);

  std::unique_ptr<TRenderOpenGL> FRenderOpenGL;  // made, used and released on this thread

  TPlayerImage* FPlayer;
  std::mutex FLock;
  std::condition_variable FWake;
  std::thread FThread;
};

// Keeps windows alive while the main thread waits for a player: runs pending events except user
// input. Does nothing off the main thread or when called from inside itself.
void ProcessPendingMessages();

// A clip's picture corrections in the old player's words (the preview's and the render's text for a
// DVD title): "nativeeq=B:C:0:0, nativehue=H:S:0:0" with B the brightness x 10, C the contrast + 100,
// H the hue / 100 x pi x 100 and S the saturation, each truncated; with AutoContrastAndSatur the
// contrast and saturation count 20 more.
QString OldPictureFilterText(int32_t Brightness, int32_t Contrast, int32_t Saturation, int32_t Hue,
                             bool AutoContrastAndSatur);
