// The flat function interface of the older back-end's library, as the binding table holds it: the
// function types of the Encoder and frame-output adapter families, and the library's encoder
// object. Handles are untyped; every function but Create, AVLibLoaded and LastErrMsg takes the
// address of the caller's handle field. File names and option texts are zero-terminated UTF-16. A
// null handle is no object: the function does nothing and answers its neutral value.
#pragma once

#include <QString>
#include <cstdint>
#include <map>

#include "engine/media/ConversionTypes.h"
#include "platform/media/FFEncoder.h"
#include "platform/media/FFInputAdapters.h"
#include "platform/media/FFDecoder.h"
#include "platform/media/FFPlayer.h"
#include "platform/media/RenderTarget.h"

#include <cstddef>

using TWriteFrameEvent = std::function<void(TObject* Sender, TOutputFrameInfo* Info)>;

// The library's encoder: the handle the Encoder functions take and the Sender of its events.
class TFFEncoderOld : public TFFEncoder {
public:
  QString ClassName() const override { return QStringLiteral("FFEncoderOld"); }
  // Per task, the sound stream its input record chose ("-map 0:N" in the record's ExtOptions): the
  // library takes it from the input and gives it to the task's output.
  std::map<int32_t, QString> TaskStreams;
};

using TOldEncoderCreate = void* (*)(const char16_t* ProgramFolder);
using TOldEncoderFree = void (*)(void** Handle);
using TOldEncoderAVLibLoaded = bool (*)(void* Handle);
using TOldEncoderLoadAVLib = bool (*)(void** Handle, const char16_t* Path);
using TOldEncoderStop = void (*)(void** Handle, bool Wait);
using TOldEncoderProc = void (*)(void** Handle);  // ClearTasks, Pause, Resume
using TOldEncoderAddTask = int32_t (*)(void** Handle, const char16_t* FileName, const TOldInputOptions* Options);
using TOldEncoderAddTaskE = int32_t (*)(void** Handle, const char16_t* FileName, const char16_t* Options);
using TOldEncoderSetOutputFile = bool (*)(void** Handle, int32_t Task, const char16_t* FileName,
                                          const TOldOutputOptions* Options);
using TOldEncoderSetOutputFileE = bool (*)(void** Handle, int32_t Task, const char16_t* FileName,
                                           const char16_t* Options);
using TOldEncoderAddInputFile = bool (*)(void** Handle, int32_t Task, const char16_t* FileName,
                                         const TOldInputOptions* Options);
using TOldEncoderAddInputFileE = bool (*)(void** Handle, int32_t Task, const char16_t* FileName,
                                          const char16_t* Options);
using TOldEncoderIntProc = void (*)(void** Handle,
                                    int32_t Value);     // RemoveTask, Start, SetTag
using TOldEncoderIntFunc = int32_t (*)(void** Handle);  // GetTasksCount, GetTag
using TOldEncoderBoolFunc = bool (*)(void** Handle);    // Working, Paused
// Buffer null: Size gets the message's length in bytes. Else up to Size bytes are copied.
using TOldEncoderLastErrMsg = bool (*)(void* Handle, char* Buffer, int32_t* Size);
using TOldEncoderSetTerminateEvent = void (*)(void** Handle, const TTerminateEvent* Event);
using TOldEncoderSetHookEvent = void (*)(void** Handle, const TEncVideoHookEvent* Event);
using TOldEncoderSetProgressEvent = void (*)(void** Handle, const TEncProgressEvent* Event);

using TOldFOACreate = void* (*)(const char16_t* ProgramFolder);
using TOldFOAFree = void (*)(void** Handle);
using TOldFOASetNotifyEvent = void (*)(void** Handle, const TNotifyEvent* Event);
using TOldFOASetWriteFrameEvent = void (*)(void** Handle, const TWriteFrameEvent* Event);

// The records of the Decoder and Player families, laid out byte for byte as the library and its
// callers exchange them. A short text is one length byte and up to 255 bytes of UTF-8.
struct TOldShortText {
  uint8_t Length;
  char Text[255];
};
struct TOldVideoStreamRecord {
  TOldShortText Language;
  TOldShortText CodecName;
  int64_t StartTime, StartTimeScaled, Duration, DurationScaled;
  int32_t BitRate, Height, Width, Padding;
  double AspectRatio;
  int32_t PixFmt, FrameRateNum, FrameRateDen;
  uint8_t Reserved[12];
};
struct TOldAudioStreamRecord {
  TOldShortText Language;
  TOldShortText CodecName;
  int64_t StartTime, StartTimeScaled, Duration, DurationScaled;
  int32_t BitRate, Channels, SampleRate;
  int8_t SampleFormat;
  uint8_t Reserved[11];
};
// The six texts are zero-terminated UTF-8 copies on the heap (std::malloc), null when empty: the
// caller frees them with std::free.
struct TFileStreamInfoOld {
  int64_t StartTime, Duration;
  int32_t BitRate, Padding;
  int64_t TimeStamp;
  int32_t Year, Track;
  char* Title;
  char* Author;
  char* Copyright;
  char* Comment;
  char* Album;
  char* Genre;
};
// Zero-terminated UTF-16 copies on the heap (std::malloc), freed by the caller with std::free.
struct TSubtitleStreamInfoOld {
  char16_t* Language;
  char16_t* CodecName;
};
struct TOldFrameInfoRecord {
  int32_t PixFmt, Width, Height;
  uint8_t IsKeyFrame, Padding1[3];
  int32_t PictureType, Padding2;
  int64_t PTS, OriginalDTS, OriginalPTS;
  int32_t StreamIndex, Padding3;
  int64_t Position;
  uint8_t Ready, Padding4[7];
  uint8_t* Buffer;
  int32_t Size;
  uint8_t Reserved[12];
};
static_assert(sizeof(TOldShortText) == 256);
static_assert(sizeof(TOldVideoStreamRecord) == 592 && offsetof(TOldVideoStreamRecord, StartTime) == 512 &&
              offsetof(TOldVideoStreamRecord, BitRate) == 544 && offsetof(TOldVideoStreamRecord, AspectRatio) == 560 &&
              offsetof(TOldVideoStreamRecord, PixFmt) == 568 && offsetof(TOldVideoStreamRecord, FrameRateDen) == 576);
static_assert(sizeof(TOldAudioStreamRecord) == 568 && offsetof(TOldAudioStreamRecord, Channels) == 548 &&
              offsetof(TOldAudioStreamRecord, SampleFormat) == 556);
static_assert(sizeof(TFileStreamInfoOld) == 88 && offsetof(TFileStreamInfoOld, TimeStamp) == 24 &&
              offsetof(TFileStreamInfoOld, Year) == 32 && offsetof(TFileStreamInfoOld, Title) == 40 &&
              offsetof(TFileStreamInfoOld, Genre) == 80);
static_assert(sizeof(TSubtitleStreamInfoOld) == 16);
static_assert(sizeof(TOldFrameInfoRecord) == 96 && offsetof(TOldFrameInfoRecord, IsKeyFrame) == 12 &&
              offsetof(TOldFrameInfoRecord, PictureType) == 16 && offsetof(TOldFrameInfoRecord, PTS) == 24 &&
              offsetof(TOldFrameInfoRecord, StreamIndex) == 48 && offsetof(TOldFrameInfoRecord, Position) == 56 &&
              offsetof(TOldFrameInfoRecord, Ready) == 64 && offsetof(TOldFrameInfoRecord, Buffer) == 72 &&
              offsetof(TOldFrameInfoRecord, Size) == 80);

// The Decoder family: the handle is the library's decoder, passed as it stands (Free takes its
// address). A text function answers by the text protocol: with a null Buffer it writes the text's
// length in bytes to *Size; else it copies up to *Size bytes of UTF-8 and writes the count. A
// picture function answers by the picture protocol: with a null Block it writes the picture's size
// in bytes to *Size; else, when *Size holds it, it copies the picture there as a 32-bit BMP.
using TOldDecoderCreate = void* (*)(const char16_t* ProgramFolder);
using TOldHandleFree = void (*)(void** Handle);
using TOldBoolFunc = bool (*)(void* Handle);
using TOldLoadAVLib = bool (*)(void* Handle, const char16_t* Path);
using TOldLoadFile = bool (*)(void* Handle, const char16_t* FileName);
using TOldProc = void (*)(void* Handle);
using TOldTextFunc = bool (*)(void* Handle, char* Buffer, int32_t* Size);
using TOldFileStreamInfoFunc = bool (*)(void* Handle, TFileStreamInfoOld* Info, int32_t Size);
using TOldIntFunc = int32_t (*)(void* Handle);
using TOldIntProc = void (*)(void* Handle, int32_t Value);
using TOldVideoStreamInfoFunc = bool (*)(void* Handle, TOldVideoStreamRecord* Info, int32_t Index);
using TOldAudioStreamInfoFunc = bool (*)(void* Handle, TOldAudioStreamRecord* Info, int32_t Index);
using TOldSubtitleStreamInfoFunc = bool (*)(void* Handle, TSubtitleStreamInfoOld* Info, int32_t Index);
using TOldDecodeFunc = bool (*)(void* Handle, int32_t StreamIndex);
using TOldDecodePTSFunc = bool (*)(void* Handle, int32_t StreamIndex, int64_t PTS);
using TOldSeekFunc = bool (*)(void* Handle, int64_t PTS, uint8_t Flags);
using TOldPictureFunc = bool (*)(void* Handle, void* Block, int64_t* Size);
using TOldPicturePTSFunc = bool (*)(void* Handle, void* Block, int64_t* Size, int64_t PTS);
using TOldFrameInfoFunc = bool (*)(void* Handle, TOldFrameInfoRecord* Info);
using TOldBitmapPtrFunc = bool (*)(void* Handle, PBitmap* Bitmap);
using TOldFileHandleFunc = AVFormatContext* (*)(void* Handle);

// The Player family: the handle is the library's player.
using TOldPlayerCreate = void* (*)();
using TOldBoolProc = void (*)(void* Handle, bool Value);
using TOldByteFunc = uint8_t (*)(void* Handle);
using TOldByteProc = void (*)(void* Handle, uint8_t Value);
using TOldInt64Func = int64_t (*)(void* Handle);
using TOldLoadSDLLib = bool (*)(void* Handle, const char16_t* Path, const char16_t* File);
using TOldStaticProc = void (*)();
using TOldSeekA = void (*)(void* Handle, int64_t PTS, uint8_t Flags, bool Wait);
using TOldSeekB = void (*)(void* Handle, double Delta, uint8_t Flags, bool Wait);
using TOldPlayerOpen = bool (*)(void* Handle, const char16_t* FileName, TRenderTarget* Screen, bool Paused);
using TOldCurrentFramePTS = bool (*)(void* Handle, int64_t* PTS, void* Block, int64_t* Size);
using TOldSetVFilters = void (*)(void* Handle, const char16_t* Filters, int32_t Length);
using TOldFloatFunc = float (*)(void* Handle);
using TOldFloatProc = void (*)(void* Handle, float Value);
using TOldFirstVideoStreamInfoFunc = bool (*)(void* Handle, TOldVideoStreamRecord* Info);
using TOldGetDecoder = void* (*)(void* Handle);
using TOldVideoHookSet = void (*)(void* Handle, const TFFVideoHookEvent* Event);
using TOldFileOpenSet = void (*)(void* Handle, const TFFFileOpenEvent* Event);
using TOldNotifySet = void (*)(void* Handle, const TNotifyEvent* Event);
using TOldStateSet = void (*)(void* Handle, const TFFPlayStateEvent* Event);
using TOldPositionSet = void (*)(void* Handle, const TFFPositionEvent* Event);

// The seek flags as one byte: bit 0 sfBackward, bit 1 sfByte, bit 2 sfAny, bit 3 sfFrame.
uint8_t OldSeekFlagsByte(TSeekFlags Flags);
TSeekFlags OldSeekFlagsOf(uint8_t Byte);

// "nativeeq=B:C:0:0, nativehue=H:S:0:0, scale=W:H" (the old player's filter text) in libavfilter's
// words: eq's contrast C/100 and hue's b=B/100, H=H/100, s=S/100+1; other filters as they stand.
QString OldPlayerFilterText(const QString& Filters);

// Positions a decoder on PTS (µs): seeks with no flags, then {sfBackward}, then {sfAny}; after a
// seek that succeeds it decodes the sought frame and, for a PTS above 0, goes on while the frames
// lie before PTS. Nothing is decoded when no seek succeeds.
void PositionDecoderOn(TFFDecoder& D, int64_t PTS);

// The adapter id of a frame-output adapter handle of the library (FOA_Create): the name an
// encoder's output is given to reach it.
uint64_t OldFlatFOAId(void* Handle);

// The address of a linked export by name, null for a name the library does not implement.
void* FindOldFlatExport(const char* Name);
// The same among the Decoder and Player families.
void* FindOldFlatMediaExport(const char* Name);
