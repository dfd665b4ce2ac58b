#include "engine/media/OldBackend.h"

#include "engine/media/OldBackendFlat.h"

#include <mutex>

TDecoderNew::TDecoderNew() : TDecoderCustom(new TFFDecoder()) {}

TDecoderNew::~TDecoderNew() {
  TFFDecoder* decoder = FFDecoder();
  FDecoder = nullptr;
  delete decoder;
}

TFrameInfo TDecoderNew::GetFrameInfo() { return FFDecoder()->FrameInfo(); }
bool TDecoderNew::AVLibLoaded() { return TFFDecoder::AVLibLoaded(); }
bool TDecoderNew::LoadFile(const QString& FileName) { return FFDecoder()->LoadFile(FileName, QString()); }
bool TDecoderNew::LoadAVLib(const QString& Path, bool AAutoLoadSDL) {
  Q_UNUSED(AAutoLoadSDL);
  return TFFDecoder::LoadAVLib(Path);
}
void TDecoderNew::CloseFile() { FFDecoder()->CloseFile(); }
QString TDecoderNew::FileName() { return FFDecoder()->FileName(); }
QString TDecoderNew::ForceFormat() { return FFDecoder()->ForceFormat(); }
TFileStreamInfo TDecoderNew::FileStreamInfo() { return FFDecoder()->FileStreamInfo(); }
QString TDecoderNew::FormatName() { return FFDecoder()->FormatName(); }
int32_t TDecoderNew::VideoStreamCount() { return FFDecoder()->VideoStreamCount(); }
int32_t TDecoderNew::FirstVideoStreamIndex() { return FFDecoder()->FirstVideoStreamIndex(); }
TVideoStreamInfo TDecoderNew::VideoStreamInfo(int32_t Index) { return FFDecoder()->GetVideoStreamInfos(Index); }
int32_t TDecoderNew::AudioStreamCount() { return FFDecoder()->AudioStreamCount(); }
int32_t TDecoderNew::FirstAudioStreamIndex() { return FFDecoder()->FirstAudioStreamIndex(); }
TAudioStreamInfo TDecoderNew::AudioStreamInfo(int32_t Index) { return FFDecoder()->GetAudioStreamInfos(Index); }
int32_t TDecoderNew::SubtitleStreamCount() { return FFDecoder()->SubtitleStreamCount(); }
int32_t TDecoderNew::FirstSubtitleStreamIndex() { return FFDecoder()->FirstSubtitleStreamIndex(); }
TSubtitleStreamInfo TDecoderNew::SubtitleStreamInfo(int32_t Index) {
  return FFDecoder()->GetSubtitleStreamInfos(Index);
}
QString TDecoderNew::FileInfoText() { return FFDecoder()->FileInfoText(); }
AVFormatContext* TDecoderNew::FileHandle() { return FFDecoder()->FileHandle(); }
TVideoStreamInfo TDecoderNew::FirstVideoStreamInfo() { return FFDecoder()->FirstVideoStreamInfo(); }
TAudioStreamInfo TDecoderNew::FirstAudioStreamInfo() { return FFDecoder()->FirstAudioStreamInfo(); }
bool TDecoderNew::Decode(int32_t AStreamIndex) { return FFDecoder()->Decode(AStreamIndex); }
bool TDecoderNew::Seek(int64_t APTS, TSeekFlags ASeekFlags) { return FFDecoder()->Seek(APTS, ASeekFlags); }
bool TDecoderNew::CopyToBitmap(QImage& Bitmap) { return FFDecoder()->CopyToBitmap(Bitmap); }
PBitmap TDecoderNew::GetBitmapPtr() { return FFDecoder()->GetBitmapPtr(); }

void TDecoderNew::PositionOn(int64_t PTS) { PositionDecoderOn(*FFDecoder(), PTS); }

bool TDecoderNew::Decode(int32_t AStreamIndex, int64_t PTS) {
  PositionOn(PTS);
  return FFDecoder()->Decode(AStreamIndex);
}

bool TDecoderNew::CopyToBitmap(QImage& Bitmap, int64_t PTS) {
  PositionOn(PTS);
  return FFDecoder()->CopyToBitmap(Bitmap);
}

namespace {
std::mutex gOldFactoryGuard;  // guards gOldFactory
TOldDecoderFactory gOldFactory;
}  // namespace

void RegisterOldDecoderFactory(TOldDecoderFactory Factory) {
  std::lock_guard<std::mutex> lock(gOldFactoryGuard);
  gOldFactory = std::move(Factory);
}

std::unique_ptr<TDecoderCustom> CreateOldDecoder() {
  TOldDecoderFactory factory;
  {
    std::lock_guard<std::mutex> lock(gOldFactoryGuard);
    factory = gOldFactory;
  }
  return factory ? factory() : std::make_unique<TDecoderOld>();
}
