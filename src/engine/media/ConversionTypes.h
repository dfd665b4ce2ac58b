// The records that describe one conversion (crop, input side, output side), their initialisers, the
// two builders that turn an output record into the option text of an encoder task, and the time
// texts for FFmpeg and for the user.
//
// Times are signed microseconds; AV_NOPTS_VALUE (the lowest 64-bit integer) is "no time": a start
// is present when it is 0 or more, a length when it is above 0. Option texts are UTF-8 when passed
// on; values the builders put in double quotes have their " and \ escaped, so a preset can never
// add options of its own.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/base/Types.h"
#include "platform/media/FFOutputOptions.h"
#include "platform/media/FFmpegUtils.h"

enum TOptionTargetType_ : uint8_t { ttIgnore, ttVCD, ttSVCD, ttDVD };
enum TOptionNormType_ : uint8_t { ntAuto, ntPAL, ntNTSC };
// The subrange ntPAL..ntNTSC; a fresh record holds the ntAuto ordinal, outside it.
using TOptionNormDefault_ = TOptionNormType_;

// The crop of a clip as the crop dialog leaves it: a rectangle on a SrcSize picture.
struct TCropInfo {
  bool FApply = false;
  TPoint SrcSize;
  int32_t AngleRotate = 0;
  int32_t X = 0;
  int32_t Y = 0;
  int32_t W = 0;
  int32_t H = 0;
  int32_t ProportionsIndex = 0;
  bool operator==(const TCropInfo&) const = default;
};

// One input file of a conversion.
struct TOldInputOptions {
  QString FileName;
  QString ForceFormat;
  int64_t TimeStart = AV_NOPTS_VALUE;
  int32_t ProgramID = -1;
  QString ExtOptions;
  int32_t Tag = 0;
  void* Data = nullptr;
};
using POldInputOptions = TOldInputOptions*;

// The output file of a conversion. The field names are also the keys of the export presets.
struct TOldOutputOptions {
  QString FileName;
  QString FileExt;  // "mp4" or ".mp4": picks the container rules
  QString ForceFormat;
  int32_t PacketSize = -1;
  int32_t MuxRate = -1;
  float MuxDelay = -1.0f;
  float MuxPreload = -1.0f;
  QString AudioCodec;  // encoder name; "copy" = stream copy
  QString AudioPreset;
  bool DisableAudio = false;
  int32_t AudioVolume = 256;  // 1/256 steps, 256 = unchanged; negative = no volume filter
  int32_t AudioChannels = -1;
  int32_t AudioSampleRate = -1;
  int32_t AudioBitrate = -1;  // bits per second
  int32_t AudioBitRateTolerance = -1;
  QString AudioLanguage;
  int32_t AudioSyncMethod = 0;
  QString AudioTag;
  QString VideoCodec;   // encoder name; "copy" = stream copy
  QString VideoPreset;  // a preset file; its name is looked up in the program's LibAV2 folder
  bool DisableVideo = false;
  QString FrameRate;         // "25", "15000/1001"
  QString FrameSize;         // width, "x", height
  QString FrameAspectRatio;  // for "-aspect"
  int32_t GroupPictureSize = -1;
  int32_t VideoBitrate = -1;  // bits per second
  int32_t VideoMaxRate = -1;
  int32_t VideoMinRate = -1;
  int32_t VideoBitRateTolerance = -1;
  int32_t VideoBufSize = -1;
  int32_t VideoSyncMethod = -1;
  QString VideoTag;      // "DIVX" asks for the DivX tag
  QString VideoFilters;  // start of the video filter chain
  QString VideoLanguage;
  QString SubtitleCodec;
  QString SubtitlePreset;
  bool DisableSubtitle = false;
  QString SubtitleLanguage;
  bool InputSync = false;
  bool CopyTimestamp = false;
  int64_t TimeStart = AV_NOPTS_VALUE;
  int64_t TimeLength = AV_NOPTS_VALUE;
  TOptionTargetType_ TargetType = ttIgnore;
  TOptionNormType_ NormType = ntAuto;
  TOptionNormDefault_ NormDefault = ntAuto;
  bool AudioHook = false;
  bool VideoInputHook = false;
  bool VideoOutputHook = false;
  int32_t VideoHookBitsPixel = 32;
  bool Join = false;
  QString ExtOptions;
  int32_t Tag = 0;
  void* Data = nullptr;
};
using POldOutputOptions = TOldOutputOptions*;

// The module's start (a step of InitFoundation): sets up the FFmpeg libraries' log routing,
// between the log lines "vx_FFmpegType: initialization bgn" and "vx_FFmpegType: initialization end".
void InitializeFFmpegType();

// Every field to its default.
void InitOldInputOptions(TOldInputOptions& Options);
void InitOldOutputOptions(TOldOutputOptions& Options);

// Builds the output record of a video (or audio and video) output, appending to Output.Options.
// Speed is the playback speed of the source (1.0 when there is none); a speed that is not a
// positive number leaves the times as they are.
void MakeOutputOptions(TOldOutputOptions& Options, TOutputOptions& Output, double Speed);
// The audio-only variant: no speed, no video options.
void MakeAudioOutputOptions(TOldOutputOptions& Options, TOutputOptions& Output);
// Output.Options + " " + Option.
void AppendOutputOption(const QString& Option, TOutputOptions& Output);

// The best AAC encoder FFmpeg offers ("aac" here).
QString GetBestAacEncoder();

// HH:MM:SS.mmm for "-ss" and "-t": the time rounded to the millisecond (halves to even), negative
// times as 0, hours of any length.
QString FormatFFmpegTime(int64_t Time);

// FFmpeg's chroma-key filter keying as the preview does: " chromakey=0x" + the key colour as RRGGBB
// (upper case; red is the low byte of KeyColor) + ":" + similarity + ":" + blend, each number as its
// integer part, "." and nine decimals. The filter divides each U/V distance by 255 x sqrt(2) where the
// preview divides by 255, so both numbers are divided by sqrt(2) (single precision): the similarity
// held at the filter's least, 0.01, the blend taken at most 1 as the preview takes it.
QString ChromakeyFilterText(TColor KeyColor, double Similarity, float Blend);
// A time shown to the user: HH:MM:SS when AlwaysHours or an hour is reached, else MM:SS with the
// total minutes; ".mmm" with WithMilliseconds.
QString FormatMediaTime(int64_t Time, bool AlwaysHours, bool WithMilliseconds);
