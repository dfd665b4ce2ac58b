// The media engine's one decoder abstraction, TDecoderCustom, and its back-end over our FFmpeg
// layer, TDecoderNew. Probing, the file-information commands, the preview thread, the cutting tools
// and the render engine hold decoders only as TDecoderCustom; a player exposes a decoder view of
// its own file the same way.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

#include "platform/FFDecoder.h"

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

// The decoder of the old back-end (DVD titles). Until that back-end is built none is registered,
// and CreateOldDecoder answers null: to the callers the old libraries are not loaded.
using TOldDecoderFactory = std::function<std::unique_ptr<TDecoderCustom>()>;
void RegisterOldDecoderFactory(TOldDecoderFactory Factory);
std::unique_ptr<TDecoderCustom> CreateOldDecoder();
