// TDecoderOld and TPlayerOld: the decoder and player interfaces over the old library's Decoder and
// Player families, looked up by name in the binding table at each call.
#include <QByteArray>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/media/OldBackend.h"
#include "engine/media/OldBackendBinding.h"
#include "engine/media/OldBackendFlat.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/BmpStream.h"

namespace {

// The largest picture the protocol takes: the sides the BMP reader accepts.
constexpr int64_t kOldMaxPicture = int64_t(kBmpStreamMaxSide) * kBmpStreamMaxSide * 4 + kBmpStreamHeaderSize;

// Decodes at most 255 bytes as UTF-8, so a larger Length in the record does not widen the read.
QString OldShortText(const TOldShortText& T) { return QString::fromUtf8(T.Text, std::min<int>(T.Length, 255)); }

// The text protocol: the length first; none, or 0, is an empty text without a second call.
QString OldText(const char* Name, void* Handle) {
  const auto F = OldMediaProc<TOldTextFunc>(Name);
  if (!F) return QString();
  int32_t Length = 0;
  // The null buffer marks this call as the question for the length. A False answer and a length of
  // 0 or less both end here, before anything is allocated.
  if (!F(Handle, nullptr, &Length) || Length <= 0) return QString();
  QByteArray Buffer(Length, '\0');
  // Goes in as the capacity of the buffer and comes back as the length written. It is separate
  // from Length because the text may change between the two calls.
  int32_t Second = Length;
  if (!F(Handle, Buffer.data(), &Second)) return QString();
  // The clamp keeps the read inside the buffer. With Length 12, a second answer of 9 gives 9 bytes
  // and an answer of 20 gives 12.
  return QString::fromUtf8(Buffer.constData(), std::clamp(Second, 0, Length));
}

// The picture protocol: Call(null, &Size) asks for the size, Call(Block, &Size) for the bytes, a
// complete 32-bit BMP that becomes Bitmap. The answer of the second call (False when the bytes are
// no such picture).
bool OldPicture(const std::function<bool(void*, int64_t*)>& Call, QImage& Bitmap) {
  int64_t Size = 0;
  // The size comes from the other side of the call, so it is checked before it decides an
  // allocation. Zero, negative and oversized answers count as no picture.
  if (!Call(nullptr, &Size) || Size <= 0 || Size > kOldMaxPicture) return false;
  QByteArray Block(qsizetype(Size), '\0');
  int64_t Got = Size;
  if (!Call(Block.data(), &Got)) return false;
  TBitmap32 Picture;
  // Only the bytes reported by the second call are decoded, never more than the block holds.
  // Bitmap is assigned after this succeeds, so on each False return the caller's image keeps its
  // old content.
  if (!DecodeBmp32(Block.left(qsizetype(std::clamp<int64_t>(Got, 0, Size))), Picture)) return false;
  Bitmap = Picture.ToImage();
  return true;
}

// Info comes by value and serves as the base: fields that are not assigned below keep what the
// caller put in.
TVideoStreamInfo OldVideoInfo(const TOldVideoStreamRecord& R, TVideoStreamInfo Info) {
  Info.Language = OldShortText(R.Language);
  Info.CodecName = OldShortText(R.CodecName);
  Info.StartTime = R.StartTime;
  Info.StartTimeScaled = R.StartTimeScaled;
  Info.Duration = R.Duration;
  Info.DurationScaled = R.DurationScaled;
  Info.BitRate = R.BitRate;
  Info.Height = R.Height;
  Info.Width = R.Width;
  // One ratio for both; SAR and DAR keep what the record held (the probe reads the text instead).
  Info.SampleAspectRatio = Info.DisplayAspectRatio = float(R.AspectRatio);
  // The library passes its enums as plain numbers; they are cast here without a range check.
  Info.PixFmt = AVPixelFormat(R.PixFmt);
  Info.FrameRate = AVRational{R.FrameRateNum, R.FrameRateDen};
  return Info;
}

// Takes over a C string that the library allocated: copies it, releases it with free and clears
// the pointer so that it cannot be released twice. A null pointer gives an empty text.
QString TakeHeapText(char*& P) {
  const QString T = P ? QString::fromUtf8(P) : QString();
  std::free(P);
  P = nullptr;
  return T;
}

// Returns Info as it came in when the function is unbound or answers False. The record is zeroed
// first, so texts the library leaves out are null, which TakeHeapText accepts.
TFileStreamInfo OldFileStreamInfo(const char* Name, void* Handle, TFileStreamInfo Info) {
  const auto F = OldMediaProc<TOldFileStreamInfoFunc>(Name);
  if (!F) return Info;
  TFileStreamInfoOld R;
  std::memset(&R, 0, sizeof(R));
  // The record size goes along with the pointer, so the layout of TFileStreamInfoOld is part of
  // the agreement with the library.
  if (!F(Handle, &R, int32_t(sizeof(R)))) return Info;
  Info.StartTime = R.StartTime;
  Info.Duration = R.Duration;
  Info.BitRate = R.BitRate;
  // A year or track of 0 means not given and becomes an empty text instead of "0".
  Info.Year = R.Year ? QString::number(R.Year) : QString();
  Info.Track = R.Track ? QString::number(R.Track) : QString();
  Info.Title = TakeHeapText(R.Title);
  Info.Author = TakeHeapText(R.Author);
  Info.Copyright = TakeHeapText(R.Copyright);
  Info.Comment = TakeHeapText(R.Comment);
  Info.Album = TakeHeapText(R.Album);
  Info.Genre = TakeHeapText(R.Genre);
  return Info;
}

// One call of the named function, or Default when it is unbound.
template <typename F, typename R, typename... A>
R OldCall(const char* Name, R Default, A... Args) {
  // The return type R is deduced from Default, not from the function. Callers therefore write
  // static_cast<void*>(nullptr) for handles, because a bare nullptr would deduce a type that
  // cannot carry the result.
  const auto Function = OldMediaProc<F>(Name);
  return Function ? Function(Args...) : Default;
}
// The counterpart of OldCall for functions without a result: an unbound name makes the call a
// no-op.
template <typename F, typename... A>
void OldDo(const char* Name, A... Args) {
  if (const auto Function = OldMediaProc<F>(Name)) Function(Args...);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TDecoderOld

TDecoderOld::TDecoderOld() {
  // The pointer from utf16() points into the string's own storage, so the string has to live until
  // the call returns.
  const QString Folder = AppPath;
  // Stays null when the export is unbound. The object is still constructed, so a failed creation
  // shows only in the handle.
  FDecoder = OldCall<TOldDecoderCreate>("Decoder_Create", static_cast<void*>(nullptr),
                                        reinterpret_cast<const char16_t*>(Folder.utf16()));
}

TDecoderOld::~TDecoderOld() {
  // The free function takes the address of the handle, not the handle itself. A wrapper without a
  // handle skips it, which is what the player relies on for a borrowed decoder.
  if (FDecoder) OldDo<TOldHandleFree>("Decoder_Free", &FDecoder);
  FDecoder = nullptr;
}

int32_t TDecoderOld::BitmapBitsPixel() { return OldCall<TOldIntFunc>("Decoder_GetBitmapBitsPixel", 0, FDecoder); }
void TDecoderOld::SetBitmapBitsPixel(int32_t Value) {
  OldDo<TOldIntProc>("Decoder_SetBitmapBitsPixel", FDecoder, Value);
}

// Gives a default TFrameInfo when the function is unbound or reports no frame; the record is
// copied only after a True answer. Booleans arrive as numbers, and any value other than 0 counts
// as true.
TFrameInfo TDecoderOld::GetFrameInfo() {
  TFrameInfo Info;
  const auto F = OldMediaProc<TOldFrameInfoFunc>("Decoder_GetFrameInfo");
  TOldFrameInfoRecord R;
  std::memset(&R, 0, sizeof(R));
  if (!F || !F(FDecoder, &R)) return Info;
  Info.PixFmt = AVPixelFormat(R.PixFmt);
  Info.Width = R.Width;
  Info.Height = R.Height;
  Info.KeyFrame = R.IsKeyFrame != 0;
  Info.PictType = AVPictureType(R.PictureType);
  Info.PTS = R.PTS;
  Info.OriginalDTS = R.OriginalDTS;
  Info.OriginalPTS = R.OriginalPTS;
  Info.StreamIndex = R.StreamIndex;
  Info.Position = R.Position;
  Info.Ready = R.Ready != 0;
  Info.Buffer = R.Buffer;
  Info.Size = R.Size;
  return Info;
}

bool TDecoderOld::AVLibLoaded() { return OldCall<TOldBoolFunc>("Decoder_AVLibLoaded", false, FDecoder); }
bool TDecoderOld::LoadFile(const QString& FileName) {
  return OldCall<TOldLoadFile>("Decoder_LoadFile", false, FDecoder,
                               reinterpret_cast<const char16_t*>(FileName.utf16()));
}
// Nothing to load, since the library is part of the program; both arguments are ignored and the
// answer is True even without a decoder handle.
bool TDecoderOld::LoadAVLib(const QString&, bool) { return true; }
void TDecoderOld::CloseFile() { OldDo<TOldProc>("Decoder_CloseFile", FDecoder); }
QString TDecoderOld::FileName() { return OldText("Decoder_FileName", FDecoder); }
QString TDecoderOld::ForceFormat() { return OldText("Decoder_ForceFormat", FDecoder); }
TFileStreamInfo TDecoderOld::FileStreamInfo() {
  return OldFileStreamInfo("Decoder_FileStreamInfo", FDecoder, TFileStreamInfo());
}
QString TDecoderOld::FormatName() { return OldText("Decoder_FormatName", FDecoder); }
int32_t TDecoderOld::VideoStreamCount() { return OldCall<TOldIntFunc>("Decoder_VideoStreamCount", 0, FDecoder); }
// The default is -1 and not 0, because 0 is a valid stream index.
int32_t TDecoderOld::FirstVideoStreamIndex() {
  return OldCall<TOldIntFunc>("Decoder_FirstVideoStreamIndex", -1, FDecoder);
}
// The index is handed on unchecked, -1 included; the library decides by its answer whether such a
// stream exists. A False answer gives a default record.
TVideoStreamInfo TDecoderOld::VideoStreamInfo(int32_t Index) {
  const auto F = OldMediaProc<TOldVideoStreamInfoFunc>("Decoder_VideoStreamInfo");
  TOldVideoStreamRecord R;
  std::memset(&R, 0, sizeof(R));
  return F && F(FDecoder, &R, Index) ? OldVideoInfo(R, TVideoStreamInfo()) : TVideoStreamInfo();
}
int32_t TDecoderOld::AudioStreamCount() { return OldCall<TOldIntFunc>("Decoder_AudioStreamCount", 0, FDecoder); }
int32_t TDecoderOld::FirstAudioStreamIndex() {
  return OldCall<TOldIntFunc>("Decoder_FirstAudioStreamIndex", -1, FDecoder);
}
// Follows the same pattern as VideoStreamInfo. The texts of this record are stored inside it, so
// nothing has to be released afterwards.
TAudioStreamInfo TDecoderOld::AudioStreamInfo(int32_t Index) {
  TAudioStreamInfo Info;
  const auto F = OldMediaProc<TOldAudioStreamInfoFunc>("Decoder_AudioStreamInfo");
  TOldAudioStreamRecord R;
  std::memset(&R, 0, sizeof(R));
  if (!F || !F(FDecoder, &R, Index)) return Info;
  Info.Language = OldShortText(R.Language);
  Info.CodecName = OldShortText(R.CodecName);
  Info.StartTime = R.StartTime;
  Info.StartTimeScaled = R.StartTimeScaled;
  Info.Duration = R.Duration;
  Info.DurationScaled = R.DurationScaled;
  Info.BitRate = R.BitRate;
  Info.Channels = R.Channels;
  Info.SampleRate = R.SampleRate;
  Info.SampleFormat = AVSampleFormat(R.SampleFormat);
  return Info;
}
int32_t TDecoderOld::SubtitleStreamCount() {
  return OldCall<TOldIntFunc>("Decoder_SubtitleStreamCount", 0, FDecoder);
}
int32_t TDecoderOld::FirstSubtitleStreamIndex() {
  return OldCall<TOldIntFunc>("Decoder_FirstSubtitleStreamIndex", -1, FDecoder);
}
// Unlike the video and audio records, this one carries two heap-allocated, zero-terminated UTF-16
// texts. They are copied into QStrings and then released here; free accepts the null pointers of
// missing texts.
TSubtitleStreamInfo TDecoderOld::SubtitleStreamInfo(int32_t Index) {
  TSubtitleStreamInfo Info;
  const auto F = OldMediaProc<TOldSubtitleStreamInfoFunc>("Decoder_SubtitleStreamInfo");
  TSubtitleStreamInfoOld R{nullptr, nullptr};
  if (!F || !F(FDecoder, &R, Index)) return Info;
  Info.SubFormat = 0;
  Info.Language = R.Language ? QString::fromUtf16(R.Language) : QString();
  Info.CodecName = R.CodecName ? QString::fromUtf16(R.CodecName) : QString();
  std::free(R.Language);
  std::free(R.CodecName);
  return Info;
}
QString TDecoderOld::FileInfoText() { return OldText("Decoder_FileInfoText", FDecoder); }
AVFormatContext* TDecoderOld::FileHandle() {
  return OldCall<TOldFileHandleFunc>("Decoder_FileHandle", static_cast<AVFormatContext*>(nullptr), FDecoder);
}
// Two library calls: the index of the first stream, then its details. Without such a stream, -1
// goes into the second call.
TVideoStreamInfo TDecoderOld::FirstVideoStreamInfo() { return VideoStreamInfo(FirstVideoStreamIndex()); }
TAudioStreamInfo TDecoderOld::FirstAudioStreamInfo() { return AudioStreamInfo(FirstAudioStreamIndex()); }
bool TDecoderOld::Decode(int32_t AStreamIndex) {
  return OldCall<TOldDecodeFunc>("Decoder_Decode", false, FDecoder, AStreamIndex);
}
// Same as the overload above with a target time, but through an export of its own, so one can be
// bound while the other is not.
bool TDecoderOld::Decode(int32_t AStreamIndex, int64_t PTS) {
  return OldCall<TOldDecodePTSFunc>("Decoder_DecodePTS", false, FDecoder, AStreamIndex, PTS);
}
// OldSeekFlagsByte packs the flag set into the form the flat interface takes; the player's two
// seeks use the same conversion.
bool TDecoderOld::Seek(int64_t APTS, TSeekFlags ASeekFlags) {
  return OldCall<TOldSeekFunc>("Decoder_Seek", false, FDecoder, APTS, OldSeekFlagsByte(ASeekFlags));
}
// The lambda adds the decoder handle to the two-step picture protocol, so the library function
// runs twice per successful copy. Exceptions end here as False.
bool TDecoderOld::CopyToBitmap(QImage& Bitmap) {
  const auto F = OldMediaProc<TOldPictureFunc>("Decoder_CopyToBitmap");
  if (!F) return false;
  try {
    return OldPicture([&](void* Block, int64_t* Size) { return F(FDecoder, Block, Size); }, Bitmap);
  } catch (...) {
    return false;
  }
}
bool TDecoderOld::CopyToBitmap(QImage& Bitmap, int64_t PTS) {
  const auto F = OldMediaProc<TOldPicturePTSFunc>("Decoder_CopyToBitmapPTS");
  // The plain copy export must be bound too, although it is not called here. A partial library
  // that has only the PTS variant therefore answers False.
  if (!F || !OldMediaProc<TOldPictureFunc>("Decoder_CopyToBitmap")) return false;
  try {
    return OldPicture([&](void* Block, int64_t* Size) { return F(FDecoder, Block, Size, PTS); }, Bitmap);
  } catch (...) {
    return false;
  }
}
// The library fills B through its address; with the function unbound the caller gets B as
// default-constructed.
PBitmap TDecoderOld::GetBitmapPtr() {
  PBitmap B;
  const auto F = OldMediaProc<TOldBitmapPtrFunc>("Decoder_GetBitmapPtr");
  if (F) F(FDecoder, &B);
  return B;
}

// ---------------------------------------------------------------------------------------------
// TPlayerOld

template <typename TFFEvent, typename TSetter, typename TGet>
void TPlayerOld::PassEvent(const char* Name, TGet Get) {
  // Registers a forwarder instead of the handler itself. It asks Get for the current handler at
  // each event, calls a copy of it if there is one, and replaces the library's sender with this
  // player. Event is a local, so its address holds only while the setter runs.
  try {
    const TFFEvent Event = [this, Get](TObject*, auto&&... Args) {
      if (const auto Handler = Get()) Handler(this, std::forward<decltype(Args)>(Args)...);
    };
    OldDo<TSetter>(Name, FPlayer, &Event);
  } catch (...) {
  }
}

TPlayerOld::TPlayerOld() {
  // Everything else in the class depends on this handle; when it is null, most methods return
  // their default or do nothing.
  FPlayer = OldCall<TOldPlayerCreate>("Player_Create", static_cast<void*>(nullptr));
  // The decoder object wraps a handle that belongs to the player, so it is created only after the
  // player exists. Without a player FDecoderCustom is not assigned here.
  if (FPlayer)
    FDecoderCustom = new TDecoderOld(OldCall<TOldGetDecoder>("Player_GetDecoder", static_cast<void*>(nullptr), FPlayer));
}

TPlayerOld::~TPlayerOld() {
  // The order matters: ~TDecoderOld frees any handle it still holds, so the borrowed one is
  // detached before the delete. The player, which owns that handle, goes last.
  if (FDecoderCustom) {
    FDecoderCustom->DetachDecoder();  // the player's own
    delete FDecoderCustom;
    FDecoderCustom = nullptr;
  }
  if (FPlayer) OldDo<TOldHandleFree>("Player_Free", &FPlayer);
  FPlayer = nullptr;
}

// The handler is stored before the forwarder is registered, so an event that fires at once already
// finds it. The other three setters follow the same order.
void TPlayerOld::SetOnVideoHook(TVideoHookEvent Handler) {
  StoreEvent(FVideoHookEvent, std::move(Handler));
  PassEvent<TFFVideoHookEvent, TOldVideoHookSet>("Player_SetVideoHookEvent", [this] { return OnVideoHook(); });
}
void TPlayerOld::SetOnFileOpen(TFileOpenEvent Handler) {
  StoreEvent(FFileOpenEvent, std::move(Handler));
  PassEvent<TFFFileOpenEvent, TOldFileOpenSet>("Player_SetFileOpenEvent", [this] { return OnFileOpen(); });
}
void TPlayerOld::SetOnState(TPlayStateEvent Handler) {
  StoreEvent(FStateEvent, std::move(Handler));
  PassEvent<TFFPlayStateEvent, TOldStateSet>("Player_SetStateEvent", [this] { return OnState(); });
}
void TPlayerOld::SetOnPosition(TPositionEvent Handler) {
  StoreEvent(FPositionEvent, std::move(Handler));
  PassEvent<TFFPositionEvent, TOldPositionSet>("Player_SetPositionEvent", [this] { return OnPosition(); });
}

TVideoDriver TPlayerOld::GetVideoDriver() {
  if (!FPlayer) return tsDefault;
  try {
    const uint8_t V = OldCall<TOldByteFunc>("Player_GetVideoDriver", uint8_t(0), FPlayer);
    // Only bytes up to tsGDI are cast to the enum; a larger one becomes tsDefault, so callers
    // never receive a value beyond the known range.
    return V <= tsGDI ? TVideoDriver(V) : tsDefault;
  } catch (...) {
    return tsDefault;
  }
}
void TPlayerOld::SetVideoDriver(TVideoDriver Value) {
  if (!FPlayer) return;
  try {
    OldDo<TOldByteProc>("Player_SetVideoDriver", FPlayer, uint8_t(Value));
  } catch (...) {
  }
}

// Defines a getter with one default for two cases: no player, and a player whose export is
// unbound. Type(Default) also fixes the result type of OldCall, so the library's value is
// converted to Type.
#define TM_OLD_GET(Type, Method, Name, FuncType, Default) \
  Type TPlayerOld::Method() { return FPlayer ? OldCall<FuncType>(Name, Type(Default), FPlayer) : Type(Default); }
// Defines the matching setter; without a player, or with the export unbound, the value is dropped
// and not remembered.
#define TM_OLD_SET(Type, Method, Name, FuncType) \
  void TPlayerOld::Method(Type Value) {          \
    if (FPlayer) OldDo<FuncType>(Name, FPlayer, Value); \
  }

// The last argument is what callers see without a player: 128 for the volume, -1 for stream
// indexes where 0 would name a real stream, and otherwise 0 or false.
TM_OLD_GET(TAudioVolume, GetAudioVolume, "Player_GetAudioVolume", TOldIntFunc, 128)
TM_OLD_SET(TAudioVolume, SetAudioVolume, "Player_SetAudioVolume", TOldIntProc)
TM_OLD_GET(bool, GetMute, "Player_GetMute", TOldBoolFunc, false)
TM_OLD_SET(bool, SetMute, "Player_SetMute", TOldBoolProc)
TM_OLD_GET(bool, GetDisableDisplay, "Player_GetDisableDisplay", TOldBoolFunc, false)
TM_OLD_SET(bool, SetDisableDisplay, "Player_SetDisableDisplay", TOldBoolProc)
TM_OLD_GET(bool, GetDisableVideo, "Player_GetDisableVideo", TOldBoolFunc, false)
TM_OLD_SET(bool, SetDisableVideo, "Player_SetDisableVideo", TOldBoolProc)
TM_OLD_GET(bool, GetDisableAudio, "Player_GetDisableAudio", TOldBoolFunc, false)
TM_OLD_SET(bool, SetDisableAudio, "Player_SetDisableAudio", TOldBoolProc)
TM_OLD_GET(bool, GetDisableSubtitle, "Player_GetDisableSubtitle", TOldBoolFunc, false)
TM_OLD_SET(bool, SetDisableSubtitle, "Player_SetDisableSubtitle", TOldBoolProc)
TM_OLD_GET(bool, GetVideoHook, "Player_GetVideoHook", TOldBoolFunc, false)
TM_OLD_SET(bool, SetVideoHook, "Player_SetVideoHook", TOldBoolProc)
TM_OLD_GET(bool, GetDeinterlace, "Player_GetDeinterlace", TOldBoolFunc, false)
TM_OLD_SET(bool, SetDeinterlace, "Player_SetDeinterlace", TOldBoolProc)
TM_OLD_GET(int32_t, GetAudioStreamIndex, "Player_GetAudioStream", TOldIntFunc, -1)
TM_OLD_SET(int32_t, SetAudioStreamIndex, "Player_SetAudioStream", TOldIntProc)
TM_OLD_GET(bool, GetTriggerEventInMainThread, "Player_GetTriggerEventInMainThread", TOldBoolFunc, false)
TM_OLD_SET(bool, SetTriggerEventInMainThread, "Player_SetTriggerEventInMainThread", TOldBoolProc)
TM_OLD_GET(int32_t, GetTag, "Player_GetTag", TOldIntFunc, 0)
TM_OLD_SET(int32_t, SetTag, "Player_SetTag", TOldIntProc)
TM_OLD_GET(int32_t, Getframedrop, "Player_GetFrameDrop", TOldIntFunc, 0)
TM_OLD_SET(int32_t, Setframedrop, "Player_SetFrameDrop", TOldIntProc)
TM_OLD_GET(int32_t, GetFrameWidth, "Player_GetFrameWidth", TOldIntFunc, 0)
TM_OLD_GET(int32_t, GetFrameHeight, "Player_GetFrameHeight", TOldIntFunc, 0)
TM_OLD_GET(int32_t, GetVideoHookBitsPixel, "Player_GetVideoHookBitsPixel", TOldIntFunc, 0)
TM_OLD_SET(int32_t, SetVideoHookBitsPixel, "Player_SetVideoHookBitsPixel", TOldIntProc)
TM_OLD_GET(int64_t, CurrentPTS, "Player_CurrentPTS", TOldInt64Func, 0)
TM_OLD_GET(bool, Paused, "Player_Paused", TOldBoolFunc, false)
TM_OLD_SET(int32_t, SetSubtitleStreamIndex, "Player_SetSubtitleStreamIndex", TOldIntProc)
TM_OLD_GET(int32_t, GetSubtitleStreamIndex, "Player_GetSubtitleStreamIndex", TOldIntFunc, -1)

#undef TM_OLD_GET
#undef TM_OLD_SET

void TPlayerOld::SetVideoFilters(const QString& Value) {
  // Kept even without a player, so the field always shows the last requested filters. The library
  // gets the text length as a separate argument, counted in UTF-16 units.
  FVFilters = Value;
  if (FPlayer)
    OldDo<TOldSetVFilters>("Player_SetVFilters", FPlayer, reinterpret_cast<const char16_t*>(Value.utf16()),
                           int32_t(Value.size()));
}

void TPlayerOld::UnloadSDLLib() {
  if (!FPlayer) return;
  try {
    OldDo<TOldProc>("Player_UnloadSDLLib", FPlayer);
  } catch (...) {
  }
}
bool TPlayerOld::AVLibLoaded() { return OldCall<TOldBoolFunc>("Player_AVLibLoaded", false, FPlayer); }
bool TPlayerOld::SDLLibLoaded() { return OldCall<TOldBoolFunc>("Player_SDLLibLoaded", false, FPlayer); }
bool TPlayerOld::LoadSDLLib(const QString& APath, const QString& AFile) {
  if (!FPlayer) return false;
  return OldCall<TOldLoadSDLLib>("Player_LoadSDLLib", false, FPlayer, reinterpret_cast<const char16_t*>(APath.utf16()),
                                 reinterpret_cast<const char16_t*>(AFile.utf16()));
}
// Takes no handle, so it works without a player object; the same goes for register_vf_hue.
void TPlayerOld::register_vf_eq() {
  try {
    OldDo<TOldStaticProc>("Player_register_vf_eq");
  } catch (...) {
  }
}
void TPlayerOld::register_vf_hue() {
  try {
    OldDo<TOldStaticProc>("Player_register_vf_hue");
  } catch (...) {
  }
}
TFileStreamInfo TPlayerOld::FileStreamInfo() {
  return OldFileStreamInfo("Player_FileStreamInfo", FPlayer, TFileStreamInfo());
}
TPlayState TPlayerOld::PlayState() {
  if (!FPlayer) return psStop;
  const uint8_t V = OldCall<TOldByteFunc>("Player_PlayState", uint8_t(psStop), FPlayer);
  // Bytes beyond psEnd are reported as psStop, the same answer as for a missing player or an
  // unbound export.
  return V <= psEnd ? TPlayState(V) : psStop;
}
void TPlayerOld::Pause() {
  if (FPlayer) OldDo<TOldProc>("Player_Pause", FPlayer);
}
// Exceptions are swallowed here, while Pause and Resume let them through to the caller.
void TPlayerOld::TogglePause() {
  if (!FPlayer) return;
  try {
    OldDo<TOldProc>("Player_TogglePause", FPlayer);
  } catch (...) {
  }
}
void TPlayerOld::Resume() {
  if (FPlayer) OldDo<TOldProc>("Player_Resume", FPlayer);
}
// AWaitForStop is passed on unchanged, so whether the call blocks is decided in the library.
void TPlayerOld::Stop(bool AWaitForStop) {
  if (!FPlayer) return;
  try {
    OldDo<TOldBoolProc>("Player_Stop", FPlayer, AWaitForStop);
  } catch (...) {
  }
}
// The two log lines bracket the call and are written even without a player. If the library throws,
// the exception passes through and the end line is missing.
void TPlayerOld::Seek(int64_t APTS, TSeekFlags ASeekFlags, bool AWaitForSeekEnd) {
  if (AppLog) AppLog->LogW(QStringLiteral("TPlayerOld.Seek bgn"));
  if (FPlayer) OldDo<TOldSeekA>("Player_SeekA", FPlayer, APTS, OldSeekFlagsByte(ASeekFlags), AWaitForSeekEnd);
  if (AppLog) AppLog->LogW(QStringLiteral("TPlayerOld.Seek end"));
}
// The overload for a relative distance, chosen by the double argument; it goes to a different
// export than the int64_t overload and is not logged.
void TPlayerOld::Seek(double ADelta, TSeekFlags ASeekFlags, bool AWaitForSeekEnd) {
  if (FPlayer) OldDo<TOldSeekB>("Player_SeekB", FPlayer, ADelta, OldSeekFlagsByte(ASeekFlags), AWaitForSeekEnd);
}
void TPlayerOld::UpdateScreenPosition() {
  if (!FPlayer) return;
  try {
    OldDo<TOldProc>("Player_UpdateScreenPosition", FPlayer);
  } catch (...) {
  }
}
bool TPlayerOld::Open(const QString& AFileName, void* AVideoItem, TRenderTarget* AScreen, TRenderTarget*, bool APaused,
                      int32_t, int32_t) {
  // Item and file name are set before the call, so handlers that run during opening already see
  // them. A failed open clears the name again but leaves FVideoItem. The second render target and
  // the last two numbers are ignored.
  FVideoItem = AVideoItem;
  FFileName = AFileName;
  const bool Ok = FPlayer && OldCall<TOldPlayerOpen>("Player_Open", false, FPlayer,
                                                     reinterpret_cast<const char16_t*>(AFileName.utf16()), AScreen,
                                                     APaused);
  if (!Ok) FFileName.clear();
  return Ok;
}
// FBitmap keeps the last picture that was decoded. A failure returns a null image and leaves that
// picture in place, so callers must test the result and not expect the previous frame.
QImage TPlayerOld::CurrentFrame() {
  const auto F = OldMediaProc<TOldPictureFunc>("Player_CurrentFrame");
  if (!F || !OldPicture([&](void* Block, int64_t* Size) { return F(FPlayer, Block, Size); }, FBitmap)) return QImage();
  return FBitmap;
}
// The address of APTS goes into both the size question and the picture call, so it may have
// changed even when a null image comes back.
QImage TPlayerOld::CurrentFramePTS(int64_t& APTS) {
  const auto F = OldMediaProc<TOldCurrentFramePTS>("Player_CurrentFramePTS");
  if (!F || !OldPicture([&](void* Block, int64_t* Size) { return F(FPlayer, &APTS, Block, Size); }, FBitmap))
    return QImage();
  return FBitmap;
}
TVideoStreamInfo TPlayerOld::VideoStreamInfo(int32_t Index) {
  try {
    const auto F = OldMediaProc<TOldVideoStreamInfoFunc>("Player_VideoStreamInfo");
    TOldVideoStreamRecord R;
    std::memset(&R, 0, sizeof(R));
    return F && F(FPlayer, &R, Index) ? OldVideoInfo(R, TVideoStreamInfo()) : TVideoStreamInfo();
  } catch (...) {
    return TVideoStreamInfo();
  }
}
TVideoStreamInfo TPlayerOld::FirstVideoStreamInfo() {
  TVideoStreamInfo Info;
  // 0/0 marks an unknown frame rate. It is returned when the query fails and replaced by
  // OldVideoInfo when it succeeds; GetFrameDuration tests for it.
  Info.FrameRate = AVRational{0, 0};
  try {
    const auto F = OldMediaProc<TOldFirstVideoStreamInfoFunc>("Player_FirstVideoStreamInfo");
    TOldVideoStreamRecord R;
    std::memset(&R, 0, sizeof(R));
    return F && F(FPlayer, &R) ? OldVideoInfo(R, Info) : Info;
  } catch (...) {
    return Info;
  }
}
int32_t TPlayerOld::FirstSubtitleStreamIndex() {
  try {
    return OldCall<TOldIntFunc>("Player_FirstSubtitleStreamIndex", -1, FPlayer);
  } catch (...) {
    return -1;
  }
}
QString TPlayerOld::LastErrMsg() {
  try {
    return OldText("Player_LastErrMsg", FPlayer);
  } catch (...) {
    return QString();
  }
}
void TPlayerOld::StepToNextFrame() {
  if (!FPlayer) return;
  try {
    OldDo<TOldProc>("Player_StepToNextFrame", FPlayer);
  } catch (...) {
  }
}
// 0.0f stands for no answer: no player, an unbound export or an exception.
float TPlayerOld::GetAspectRatio() {
  if (!FPlayer) return 0.0f;
  try {
    return OldCall<TOldFloatFunc>("Player_GetAspectRatio", 0.0f, FPlayer);
  } catch (...) {
    return 0.0f;
  }
}
bool TPlayerOld::GetSeeking() {
  if (!FPlayer) return false;
  try {
    return OldCall<TOldBoolFunc>("Player_GetSeeking", false, FPlayer);
  } catch (...) {
    return false;
  }
}
// Asks the library for the stream details on every call; nothing is cached, so the result follows
// the file that is open.
int64_t TPlayerOld::GetFrameDuration() {
  const AVRational Rate = FirstVideoStreamInfo().FrameRate;
  // Also guards the division below. The fallback of 40000 microseconds is the duration of one
  // frame at 25 frames per second.
  if (Rate.num == 0 || Rate.den == 0) return 40000;
  // Microseconds per frame, rounded down: 30000/1001 gives 1001000000 / 30000 = 33366. The product
  // is formed in 64 bits, because a denominator above 2147 would overflow 32.
  return int64_t(1000000) * Rate.den / Rate.num;
}
