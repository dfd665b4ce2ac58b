/*
 * Adapts the FFmpeg layer's decoder to the common decoder interface, hands out the decoder for DVD
 * titles and words the old player's picture corrections. Nearly every decoder operation passes
 * straight to the object behind the base class's untyped pointer, with no null check, so a view
 * must not be used for them after DetachDecoder. The operations that take a time position the
 * decoder first and then act on the frame reached. The DVD decoder comes from a replaceable
 * factory shared by all threads under a mutex.
 */
#include "engine/media/OldBackend.h"

#include "engine/media/OldBackendFlat.h"

#include <cmath>
#include <mutex>
#include <numbers>

TDecoderNew::TDecoderNew() : TDecoderCustom(new TFFDecoder()) {}

// The base class holds only a void pointer and cannot delete it, so the typed pointer is fetched
// before the field is cleared. After DetachDecoder it is null and the delete does nothing.
TDecoderNew::~TDecoderNew() {
  TFFDecoder* decoder = FFDecoder();
  FDecoder = nullptr;
  delete decoder;
}

TFrameInfo TDecoderNew::GetFrameInfo() { return FFDecoder()->FrameInfo(); }
bool TDecoderNew::AVLibLoaded() { return TFFDecoder::AVLibLoaded(); }
bool TDecoderNew::LoadFile(const QString& FileName) { return FFDecoder()->LoadFile(FileName, QString()); }
// AAutoLoadSDL has no effect here; loading is static, so it serves every decoder, not just this
// one.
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

// PositionOn reports nothing back, so the result tells only whether the decode after it succeeded.
bool TDecoderNew::Decode(int32_t AStreamIndex, int64_t PTS) {
  PositionOn(PTS);
  return FFDecoder()->Decode(AStreamIndex);
}

// No decode may come between the two steps, or the picture would be a later frame.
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
    // Only the copy is made under the lock. The factory runs after it is released, so it may
    // itself register another factory without deadlocking on this non-recursive mutex.
    std::lock_guard<std::mutex> lock(gOldFactoryGuard);
    factory = gOldFactory;
  }
  // A null returned by a registered factory is passed on, so callers check the result.
  return factory ? factory() : std::make_unique<TDecoderOld>();
}

QString OldPictureFilterText(int32_t Brightness, int32_t Contrast, int32_t Saturation, int32_t Hue,
                             bool AutoContrastAndSatur) {
  // The clamp keeps the cast within int32_t: a Brightness of 2000000000 would otherwise give
  // 20000000000.
  const auto Trunc = [](double V) {
    return std::isfinite(V) ? static_cast<int32_t>(std::trunc(std::clamp(V, -2.0e9, 2.0e9))) : 0;
  };
  const int32_t Plus = AutoContrastAndSatur ? 20 : 0;
  const double b = Brightness / 10.0, h = Hue / 100.0 * std::numbers::pi;
  const double c = (Contrast + Plus) / 100.0 + 1, s = (Saturation + Plus) / 100.0 + 1;
  // Brightness 5, Contrast 10, Saturation 10 and Hue 50 with the automatic 20 give
  // "nativeeq=50:130:0:0, nativehue=157:30:0:0". Contrast is centred on 100, the other three on 0.
  return QStringLiteral("nativeeq=%1:%2:0:0, nativehue=%3:%4:0:0")
      .arg(Trunc(b * 100))
      .arg(Trunc(c * 100))
      .arg(Trunc(h * 100))
      .arg(Trunc((s - 1) * 100));
}
