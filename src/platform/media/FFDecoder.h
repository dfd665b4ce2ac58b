// TFFDecoder: the file decoder of our FFmpeg layer. It opens any file FFmpeg reads, describes the
// container and its streams, decodes video frames (optionally through a libavfilter chain), seeks,
// and converts the current frame into a 32- or 24-bit picture. One thread uses a decoder at a time.
//
// Decisions the callers rely on:
// - Every position (FrameInfo().PTS, Seek, StartTimeScaled) is a best-effort count of microseconds
//   from the start of the file: the container's start time is subtracted, so a transport stream
//   that starts at 10 s still starts at 0 here. FileStreamInfo().StartTime, FrameInfo().OriginalPTS
//   and FrameInfo().OriginalDTS stay as the file stores them.
// - Seek with {} or {sfBackward}: the next Decode gives the key frame at or before the target (the
//   first frame for a target before the first frame, or a negative one). With {sfAny}: the frame
//   whose interval holds the target, decoded from the key frame before it, so it is never a broken
//   picture. sfByte takes the target as a byte position, sfFrame as a frame number. Seek answers
//   False only when the file cannot seek (a raw stream without time stamps, a pipe).
// - After Decode fails at the end of the stream, the last frame stays the current one.
// - DurationScaled of a stream: the stream's own length in microseconds, -1 when the stream states
//   none (never the container's length); Duration the same in the stream's time base. FrameRate: the
//   average rate, else the base rate, 0:0 when unknown. SAR and DAR are 0:0 when the file does not
//   state the pixel aspect. A stream index that is not a video stream (and FirstVideoStreamInfo of a
//   file without video) answers durations -1 and size 0. A cover picture attached to an audio file
//   is not counted as a video stream.
// - FileInfoText: lines like FFmpeg's stream dump, each ended by CR LF. When the file has a video
//   stream the text begins with "rotate          : N", N the rotation of the first video stream in
//   degrees (0..359, 0 when it is not rotated), ahead of any text that comes from the file; every
//   rotated video stream repeats its own line in its metadata.
// - Converted pictures: 32 bits per pixel give QImage::Format_RGB32, 24 bits Format_BGR888; a frame
//   is converted only when asked, at most once per frame for each of CopyToBitmap and GetBitmapPtr.
// - Pictures larger than 16384 pixels a side or 2^26 pixels in all are refused before any frame
//   is allocated.
#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <atomic>
#include <algorithm>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/media/FFFilterChain.h"
#include "platform/media/FFmpegUtils.h"

enum TSeekFlag : uint8_t { sfBackward, sfByte, sfAny, sfFrame };

// A set of seek flags: Seek(t, {}), Seek(t, {sfAny}).
class TSeekFlags {
public:
  constexpr TSeekFlags() = default;
  constexpr TSeekFlags(std::initializer_list<TSeekFlag> flags) {
    for (TSeekFlag f : flags) FBits |= static_cast<uint8_t>(1u << f);
  }
  constexpr bool Contains(TSeekFlag f) const { return (FBits >> f) & 1u; }
  constexpr TSeekFlags With(TSeekFlag f) const {
    TSeekFlags r = *this;
    r.FBits = static_cast<uint8_t>(r.FBits | (1u << f));
    return r;
  }
  constexpr bool Empty() const { return FBits == 0; }
  friend constexpr bool operator==(TSeekFlags, TSeekFlags) = default;

private:
  uint8_t FBits = 0;
};

// The last decoded frame.
struct TFrameInfo {
  AVPixelFormat PixFmt = AV_PIX_FMT_NONE;
  int32_t Width = 0;
  int32_t Height = 0;
  bool KeyFrame = false;
  bool Interlaced = false;
  bool TopFieldFirst = false;
  AVPictureType PictType = AV_PICTURE_TYPE_NONE;
  int64_t PTS = AV_NOPTS_VALUE;          // microseconds from the start of the file
  int64_t OriginalDTS = AV_NOPTS_VALUE;  // as stored, in the time base of the frame's source
  int64_t OriginalPTS = AV_NOPTS_VALUE;
  int32_t StreamIndex = -1;
  int64_t Position = -1;  // byte position of the frame's packet, -1 when unknown
  bool Ready = false;     // the record describes a decoded frame
  // The planes of the decoded picture (valid until the next Decode, Seek or CloseFile).
  uint8_t* Data[4] = {nullptr, nullptr, nullptr, nullptr};
  int32_t LineSize[4] = {0, 0, 0, 0};
  // The decoder's own converted picture of this frame (GetBitmapPtr), null and 0 until converted.
  uint8_t* Buffer = nullptr;
  int32_t Size = 0;
};

// The last block of decoded sound (DecodeAudio), valid until the next call.
struct TWaveInfo {
  int64_t PTS = AV_NOPTS_VALUE;  // µs from the start of the file of the first sample
  uint8_t* Buffer = nullptr;     // interleaved samples
  int32_t Size = 0;              // bytes
  int32_t Samples = 0;           // per channel
  int32_t Channels = 0;
  int32_t SampleRate = 0;
  AVSampleFormat SampleFormat = AV_SAMPLE_FMT_NONE;
};

// The container. Text tags are empty when the file has none.
struct TFileStreamInfo {
  int64_t StartTime = -1;  // microseconds as stored, -1 when unknown
  int64_t Duration = -1;   // microseconds, -1 when unknown
  int64_t BitRate = 0;     // bits per second, 0 when unknown
  QString Title;
  QString Author;
  QString Copyright;
  QString Comment;
  QString Album;
  QString Year;
  QString Track;
  QString Genre;
};

// Stream records are zero-filled by default, as a caller's fresh record is.
struct TVideoStreamInfo {
  QString Language;
  QString CodecName;
  int64_t StartTime = 0;        // in the stream's time base, -1 when unknown
  int64_t StartTimeScaled = 0;  // microseconds from the start of the file
  int64_t Duration = 0;
  int64_t DurationScaled = 0;
  int32_t BitRate = 0;
  int32_t Height = 0;
  int32_t Width = 0;
  float SampleAspectRatio = 0;   // 0 when not stated
  float DisplayAspectRatio = 0;  // the stated display aspect, else width / height
  AVRational SAR{0, 0};
  AVRational DAR{0, 0};
  AVPixelFormat PixFmt = static_cast<AVPixelFormat>(0);
  AVRational FrameRate{0, 0};
};

struct TAudioStreamInfo {
  QString Language;
  QString CodecName;
  int64_t StartTime = 0;
  int64_t StartTimeScaled = 0;
  int64_t Duration = 0;
  int64_t DurationScaled = 0;
  int32_t BitRate = 0;
  int32_t Channels = 0;
  int32_t SampleRate = 0;
  AVSampleFormat SampleFormat = static_cast<AVSampleFormat>(0);
};

struct TSubtitleStreamInfo {
  QString Language;
  QString CodecName;
  int32_t SubFormat = 0;  // 0 pictures, 1 text
};

// A converted frame as a Windows bitmap description: rows top-down, bmWidthBytes apart. The handle
// keeps its pixels alive while anyone holds it; the decoder then converts the next frame elsewhere.
struct TBitmapHandle {
  int32_t bmType = 0;
  int32_t bmWidth = 0;
  int32_t bmHeight = 0;
  int32_t bmWidthBytes = 0;
  uint16_t bmPlanes = 1;
  uint16_t bmBitsPixel = 0;
  void* bmBits = nullptr;
  QImage Pixels;  // owns bmBits
};
using PBitmap = std::shared_ptr<const TBitmapHandle>;

// Keeps Handle when nobody else holds it and it has that size and depth (32 or 24 bits), else
// makes a new one. False with Error when there is no memory for the picture.
bool ReuseBitmapHandle(std::shared_ptr<TBitmapHandle>& Handle, int32_t Width, int32_t Height, int32_t BitsPixel,
                       QString& Error);

class TFFDecoder {
public:
  TFFDecoder();
  ~TFFDecoder();
  TFFDecoder(const TFFDecoder&) = delete;
  TFFDecoder& operator=(const TFFDecoder&) = delete;

  // The libraries are linked into the program: LoadAVLib only notes (process-wide) that a caller
  // asked for them, and always succeeds.
  static bool AVLibLoaded();
  static bool LoadAVLib(const QString& Path);
  // Decoders alive in this process.
  static int LiveInstanceCount();

  // Opens a file; FormatName empty = probe the format, else force that demuxer. False with
  // LastErrMsg when the file cannot be opened or read, or its pictures are too large.
  bool LoadFile(const QString& FileName, const QString& FormatName = QString());
  void CloseFile();
  const QString& LastErrMsg() const { return FLastErrMsg; }

  const QString& FileName() const { return FFileName; }
  const QString& ForceFormat() const { return FForceFormat; }
  QString FormatName() const;
  const QString& FileInfoText() const { return FFileInfoText; }
  AVFormatContext* FileHandle() const { return FFormat.get(); }
  const TFileStreamInfo& FileStreamInfo() const { return FFileStreamInfo; }

  int32_t VideoStreamCount() const { return FVideoStreamCount; }
  int32_t AudioStreamCount() const { return FAudioStreamCount; }
  int32_t SubtitleStreamCount() const { return FSubtitleStreamCount; }
  // Stream indexes of the file, -1 when there is none of the kind.
  int32_t FirstVideoStreamIndex() const { return FFirstVideoStreamIndex; }
  int32_t FirstAudioStreamIndex() const { return FFirstAudioStreamIndex; }
  int32_t FirstSubtitleStreamIndex() const { return FFirstSubtitleStreamIndex; }

  // Index is a stream index of the file.
  TVideoStreamInfo GetVideoStreamInfos(int32_t Index) const;
  TVideoStreamInfo VideoStreamInfos(int32_t Index) const { return GetVideoStreamInfos(Index); }
  TAudioStreamInfo GetAudioStreamInfos(int32_t Index) const;
  TSubtitleStreamInfo GetSubtitleStreamInfos(int32_t Index) const;
  TVideoStreamInfo FirstVideoStreamInfo() const { return GetVideoStreamInfos(FFirstVideoStreamIndex); }
  TAudioStreamInfo FirstAudioStreamInfo() const { return GetAudioStreamInfos(FFirstAudioStreamIndex); }

  const TFrameInfo& FrameInfo() const { return FFrameInfo; }

  // 32 (default) or 24; any other value is refused (False, the setting unchanged).
  int32_t BitmapBitsPixel() const { return FBitmapBitsPixel; }
  bool SetBitmapBitsPixel(int32_t Value);
  // A libavfilter chain that decoded frames pass before they are converted; set it before
  // LoadFile, which refuses a chain libavfilter does not accept. Empty = none.
  const QString& VideoFilters() const { return FVideoFilters; }
  void SetVideoFilters(const QString& Value);
  // Threads of the video decoder and of its filter graph; 0 (default) lets FFmpeg choose by the
  // number of cores. Takes effect when the decoder is next opened.
  int32_t DecodeThreadCount() const { return FDecodeThreadCount; }
  void SetDecodeThreadCount(int32_t Value) {
    FDecodeThreadCount = Value < 0 ? 0 : Value;
    FFilter.SetThreadCount(FDecodeThreadCount);
  }

  // The sound DecodeAudio gives: channels and rate (0 = the stream's own) and the sample format
  // (interleaved; signed 16-bit by default). Changes take effect at the next block. Once any of them
  // was set (or DecodeAudio called), Seek works on the sound: see Seek.
  int32_t DesireAudioChannels() const { return FDesireAudioChannels; }
  void SetDesireAudioChannels(int32_t Value) {
    FDesireAudioChannels = std::clamp(Value, 0, 64);
    FAudioAsked = true;
  }
  int32_t DesireAudioSampleRate() const { return FDesireAudioSampleRate; }
  void SetDesireAudioSampleRate(int32_t Value) {
    FDesireAudioSampleRate = std::clamp(Value, 0, 768000);
    FAudioAsked = true;
  }
  AVSampleFormat DesireAudioSampleFormat() const { return FDesireAudioSampleFormat; }
  void SetDesireAudioSampleFormat(AVSampleFormat Value) {
    FDesireAudioSampleFormat = av_get_packed_sample_fmt(Value);
    FAudioAsked = true;
  }
  // Decodes the next block of an audio stream (-1 = the first audio stream) into WaveInfo. False at
  // the end of the stream (after what the resampler held came out), on an error, or for an index
  // that is not an audio stream.
  bool DecodeAudio(int32_t StreamIndex = -1);
  const TWaveInfo& WaveInfo() const { return FWaveInfo; }
  // Serves up to Count bytes of the current decoded block into Buffer (decoding the next block
  // first when the current one is used up) and answers the count. Without a Buffer it only answers
  // how many bytes are available (at most Count) and consumes nothing. -1 at the end of the stream
  // (or when the file has no such audio stream); 0 for a Count below 1.
  int32_t ReadAudio(uint8_t* Buffer, int32_t Count, int32_t StreamIndex = -1);
  // Asked while a read blocks (from the reading thread): True abandons the read. Set before LoadFile.
  void SetInterrupt(std::function<bool()> Interrupt) { FInterrupt = std::move(Interrupt); }
  // Opens files for their sound alone: the open's probe decodes no picture (see FFOpenInputFile).
  // Set before LoadFile.
  void SetSoundOnly(bool Value) { FSoundOnly = Value; }

  // Decodes the next frame of a video stream (-1 = the first video stream; packets of other
  // streams are skipped). False at the end of the stream, on a stream index that is not video,
  // or when the stream cannot be decoded.
  bool Decode(int32_t StreamIndex = -1);
  // Once sound output was asked for and no video is being decoded, a time seek works on the sound
  // stream being decoded (else the first one) and decodes no video: the next DecodeAudio block
  // starts at or before the target, with {sfAny} the block that holds it.
  bool Seek(int64_t PTS, TSeekFlags SeekFlags);
  // Tries the decoder named DecoderName (a hardware one: "hevc_cuvid" ...) on a video stream of the
  // open file (-1: the first): 0 once it gave a picture, negative when it is missing, does not open or
  // gives none within the first packets. The decoder of Decode is left as it was; the read position
  // goes back to the start.
  int32_t TestGPUVideoDecoder(int32_t StreamIndex, const QString& DecoderName);
  // The current frame converted into Bitmap (reallocated only when its size or format differ).
  bool CopyToBitmap(QImage& Bitmap);
  // The current frame converted into the decoder's own bitmap; null without a frame.
  PBitmap GetBitmapPtr();

private:
  struct TStreamInfos;

  bool Fail(const QString& message);
  void BuildStreamInfos();
  void BuildFileInfoText();
  bool CanSeek() const;
  bool StreamIs(int32_t Index, AVMediaType Type) const;

  // Video decoding pipeline: packets -> codec -> pending frames -> filter chain -> current frame.
  bool OpenVideoCodec(int32_t StreamIndex);
  void ResetPipeline(bool waitForKeyFrame);
  int NextRawFrame(AVFrame* frame);
  int SendNextPacket();
  bool IsKeyFrame(const AVFrame* frame) const;
  int64_t RawFrameTime(const AVFrame* frame) const;  // microseconds from the start of the file
  bool EnsureFilter(const AVFrame* frame);
  // The chain frames pass: VideoFilters, after yadif for a DVD title that asks for deinterlacing.
  QString ActiveVideoFilters() const;
  void TakeFrame(AVFrame* frame, AVRational timeBase, bool filtered);
  bool SeekToKeyFrame(int64_t Target);
  bool OpenAudioCodec(int32_t StreamIndex);
  void ResetAudio();
  static int InterruptCallback(void* Opaque);
  void DecodeUpTo(int64_t Target);


  static std::atomic<bool> FAVLibLoaded;
  static std::atomic<int> FLiveInstances;

  QString FLastErrMsg;
  QString FFileName;
  QString FForceFormat;
  QString FFileInfoText;
  TFFFormatContextPtr FFormat;
  int64_t FStartUs = 0;  // the container's start, subtracted from every position
  TFileStreamInfo FFileStreamInfo;
  std::vector<TVideoStreamInfo> FVideoInfos;  // by stream index; only video entries are filled
  std::vector<TAudioStreamInfo> FAudioInfos;
  std::vector<TSubtitleStreamInfo> FSubtitleInfos;
  std::vector<int32_t> FRotations;  // by stream index, degrees 0..359
  int32_t FVideoStreamCount = 0;
  int32_t FAudioStreamCount = 0;
  int32_t FSubtitleStreamCount = 0;
  int32_t FFirstVideoStreamIndex = -1;
  int32_t FFirstAudioStreamIndex = -1;
  int32_t FFirstSubtitleStreamIndex = -1;

  int32_t FBitmapBitsPixel = 32;
  QString FVideoFilters;
  int32_t FDecodeThreadCount = 0;

  // Decoding state.
  int32_t FVideoStream = -1;  // the stream FCodec decodes
  TFFCodecContextPtr FCodec;
  bool FIntraOnly = false;
  bool FSoundOnly = false;
  TFFPacketPtr FPacket;
  TFFFramePtr FWork;
  std::deque<TFFFramePtr> FPending;  // decoded frames handed out before the codec is asked again
  bool FInputEnded = false;          // the demuxer is exhausted and the codec is draining
  bool FWaitKeyFrame = false;        // after a seek: drop frames until a key frame
  int64_t FSkipBefore = AV_NOPTS_VALUE;  // after a seek to a key frame: drop frames shown before it
  TFFFilterChain FFilter;
  bool FFilterEnded = false;
  int64_t FLastRawTime = AV_NOPTS_VALUE;

  // Sound decoding.
  int32_t FDesireAudioChannels = 0;
  int32_t FTitleAudioChannels = 0;  // a DVD title's AudioChannels, when its name asks for a count
  int32_t FDesireAudioSampleRate = 0;
  AVSampleFormat FDesireAudioSampleFormat = AV_SAMPLE_FMT_S16;
  int32_t FAudioStream = -1;  // the stream FAudioCodec decodes
  TFFCodecContextPtr FAudioCodec;
  TFFFramePtr FAudioFrame;
  TFFResampler FResampler;
  std::vector<uint8_t> FWaveBuffer;
  TWaveInfo FWaveInfo;
  int32_t FWaveRead = 0;  // bytes of FWaveInfo that ReadAudio has served
  bool FAudioInputEnded = false;
  bool FAudioCodecEnded = false;
  bool FAudioDrained = false;
  int64_t FNextAudioUs = AV_NOPTS_VALUE;  // where the next block begins when a frame states no time
  bool FAudioAsked = false;                 // sound output was asked for: seeks work on the sound
  int64_t FAudioSkipBefore = AV_NOPTS_VALUE;  // after an {sfAny} seek: blocks ending before it are dropped
  std::function<bool()> FInterrupt;

  // The current frame.
  TFFFramePtr FFrame;
  bool FHasFrame = false;
  uint64_t FFrameSerial = 0;
  TFrameInfo FFrameInfo;

  // Conversion.
  TFFFrameConverter FConverter;
  std::shared_ptr<TBitmapHandle> FBitmap;
  uint64_t FBitmapSerial = 0;  // the frame FBitmap holds (0 = none)
};
