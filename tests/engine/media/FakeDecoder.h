// A TDecoderCustom whose answers a test sets, standing in for the old back-end's decoder and for
// decoders handed to the probing routines. Counts live instances and records what it was asked.
#pragma once

#include <QStringList>
#include <map>
#include <stdexcept>

#include "engine/media/OldBackend.h"

// Untouched, it acts as a decoder that loads any file and claims one video stream at index 0, but
// has no record for that stream and no picture.
class TFakeDecoder : public TDecoderCustom {
public:
  // Both counters are shared by all tests in the process and are not reset here, so a test should
  // set them or compare with an earlier value. Live falls again when a decoder is destroyed, which
  // shows leaks; Created only rises.
  static inline int Live = 0;
  static inline int Created = 0;
  TFakeDecoder() {
    ++Live;
    ++Created;
  }
  ~TFakeDecoder() override { --Live; }

  // Answers.
  bool LibLoaded = true;
  bool LoadAVLibResult = true;
  bool LoadResult = true;
  int32_t First = 0;
  int32_t Count = 1;
  // Keyed by stream index and independent of First and Count, so a test has to keep the three in
  // agreement.
  std::map<int32_t, TVideoStreamInfo> Streams;
  TFileStreamInfo File;
  QString InfoText;
  bool ThrowInInfoText = false;
  bool ThrowInFirstInfo = false;
  bool SeekResult = true;
  // A null image also makes both Decode calls and CopyToBitmap fail.
  QImage Frame;  // what CopyToBitmap gives

  // What it was asked.
  QStringList Loaded;
  QStringList LibPaths;
  int Closed = 0;
  QStringList Calls;

  TFrameInfo GetFrameInfo() override { return TFrameInfo(); }
  bool AVLibLoaded() override { return LibLoaded; }
  // The request is recorded even when it fails, but the name changes only on success, so a failed
  // load leaves the earlier name in place.
  bool LoadFile(const QString& FileName) override {
    Loaded << FileName;
    if (LoadResult) FName = FileName;
    return LoadResult;
  }
  // Does not change LibLoaded: AVLibLoaded goes on answering what the test has set.
  bool LoadAVLib(const QString& Path, bool) override {
    LibPaths << Path;
    return LoadAVLibResult;
  }
  // Counts every call, also when no file is open.
  void CloseFile() override {
    ++Closed;
    FName.clear();
  }
  QString FileName() override { return FName; }
  QString ForceFormat() override { return QString(); }
  TFileStreamInfo FileStreamInfo() override { return File; }
  QString FormatName() override { return QStringLiteral("fake"); }
  int32_t VideoStreamCount() override { return Count; }
  int32_t FirstVideoStreamIndex() override { return First; }
  TVideoStreamInfo VideoStreamInfo(int32_t Index) override {
    Calls << QStringLiteral("VideoStreamInfo(%1)").arg(Index);
    auto it = Streams.find(Index);
    if (it != Streams.end()) return it->second;
    // An unknown index gives a record with both lengths at -1 instead of an error; the question
    // has been recorded by then.
    TVideoStreamInfo none;
    none.Duration = none.DurationScaled = -1;
    return none;
  }
  int32_t AudioStreamCount() override { return 1; }
  int32_t FirstAudioStreamIndex() override { return -1; }
  TAudioStreamInfo AudioStreamInfo(int32_t) override { return TAudioStreamInfo(); }
  int32_t SubtitleStreamCount() override { return 0; }
  int32_t FirstSubtitleStreamIndex() override { return -1; }
  TSubtitleStreamInfo SubtitleStreamInfo(int32_t) override { return TSubtitleStreamInfo(); }
  QString FileInfoText() override {
    if (ThrowInInfoText) throw std::runtime_error("info");
    return InfoText;
  }
  AVFormatContext* FileHandle() override { return nullptr; }
  TVideoStreamInfo FirstVideoStreamInfo() override {
    // Throws before anything is recorded. Otherwise the request passes through VideoStreamInfo and
    // appears in Calls under that name, as VideoStreamInfo(0) by default.
    if (ThrowInFirstInfo) throw std::runtime_error("first");
    return VideoStreamInfo(First);
  }
  TAudioStreamInfo FirstAudioStreamInfo() override { return TAudioStreamInfo(); }
  bool Decode(int32_t AStreamIndex) override {
    Calls << QStringLiteral("Decode(%1)").arg(AStreamIndex);
    return !Frame.isNull();
  }
  bool Decode(int32_t AStreamIndex, int64_t PTS) override {
    Calls << QStringLiteral("Decode(%1,%2)").arg(AStreamIndex).arg(PTS);
    return !Frame.isNull();
  }
  bool Seek(int64_t APTS, TSeekFlags ASeekFlags) override {
    // A backward seek to 1000 is recorded as "Seek(1000,back)", one without that flag as
    // "Seek(1000,)".
    Calls << QStringLiteral("Seek(%1,%2)").arg(APTS).arg(ASeekFlags.Contains(sfBackward) ? "back" : "");
    return SeekResult;
  }
  bool CopyToBitmap(QImage& Bitmap) override {
    Calls << QStringLiteral("CopyToBitmap");
    // On failure the caller's bitmap is left as it was, though the call is already recorded.
    if (Frame.isNull()) return false;
    Bitmap = Frame;
    return true;
  }
  // The time is dropped, so Calls shows the same entry for both forms.
  bool CopyToBitmap(QImage& Bitmap, int64_t) override { return CopyToBitmap(Bitmap); }
  PBitmap GetBitmapPtr() override { return nullptr; }

private:
  QString FName;
};

// A video stream record with a size, lengths and a display ratio.
inline TVideoStreamInfo FakeStream(int32_t Width, int32_t Height, int64_t Duration, int64_t DurationScaled,
                                   AVRational Dar = AVRational{0, 0}) {
  TVideoStreamInfo info;
  info.Width = Width;
  info.Height = Height;
  info.Duration = Duration;
  info.DurationScaled = DurationScaled;
  // Without the last argument the ratio is 0/0, from which no display size can be worked out.
  info.DAR = Dar;
  return info;
}
