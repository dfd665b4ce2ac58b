#include "engine/media/MediaProbe.h"

#include <algorithm>
#include <optional>

#include "foundation/Consts.h"
#include "platform/base/Conversions.h"
#include "platform/base/MathUtils.h"
#include "platform/media/FFmpegUtils.h"

namespace {

// The program's library folders. The libraries are linked, so the folder only names what the
// back-end is asked to load.
QString LibraryFolder(const char* name) { return AppPath + QLatin1String(name); }

// A whole number as the program's integer conversion reads it (leading blanks, a sign, decimal or
// "$" hexadecimal digits, nothing after).
std::optional<int32_t> ToInt(const QString& text) {
  int32_t value = 0;
  if (!TryStrToInt(text, value)) return std::nullopt;
  return value;
}

// The value that follows the first "rotate" (steps shared by ParseRotateMetadata and the
// stream-information routines); nullopt when there is none or it is no number.
std::optional<int32_t> RotateValue(const QString& Text) {
  const qsizetype p = Text.indexOf(QLatin1String("rotate"));
  if (p < 0) return std::nullopt;
  QString s = Text.mid(p + 6).trimmed();
  s.remove(0, 1);  // the separator, normally ":"
  s = s.trimmed();
  qsizetype end = s.indexOf(QLatin1Char('\r'));
  if (end < 0) end = s.indexOf(QLatin1Char(' '));
  if (end >= 0) s.truncate(end);
  return ToInt(s);
}

TVideoStreamInfo Placeholders() {
  TVideoStreamInfo info;  // SampleAspectRatio, SAR, DAR and PixFmt stay as a fresh record has them
  info.StartTime = info.StartTimeScaled = info.Duration = info.DurationScaled = -1;
  info.BitRate = info.Height = info.Width = -1;
  info.DisplayAspectRatio = -1.0f;
  info.FrameRate = AVRational{-1, -1};
  return info;
}

bool HasLength(const TVideoStreamInfo& info) { return info.DurationScaled > 0 || info.Duration > 0; }

// The display ratio a:b of a stream record, 1:1 when a term is 0.
TPoint DisplayRatio(const AVRational& dar) {
  return dar.num == 0 || dar.den == 0 ? TPoint(1, 1) : TPoint(dar.num, dar.den);
}

// The height as displayed: Width / a * b when the ratio is not 1:1 (a > 1 or b > 1).
void CorrectHeight(TVideoStreamInfo& info, TPoint ratio) {
  if (ratio.X > 1 || ratio.Y > 1)
    info.Height = static_cast<int32_t>(Round(static_cast<double>(info.Width) / ratio.X * ratio.Y));
}

// The decoder the program uses for a file it opens itself: the old back-end's for a DVD title.
bool IsOldDecoder(TDecoderCustom* Decoder) { return dynamic_cast<TDecoderNew*>(Decoder) == nullptr; }

// Closes and frees a decoder a routine made for itself, on every path.
struct TOwnedDecoder {
  std::unique_ptr<TDecoderCustom> Decoder;
  ~TOwnedDecoder() {
    if (!Decoder) return;
    try {
      Decoder->CloseFile();
    } catch (...) {
    }
  }
  TDecoderCustom* operator->() const { return Decoder.get(); }
  explicit operator bool() const { return Decoder != nullptr; }
};

void SizeBitmap(QImage& Bitmap, int32_t Width, int32_t Height) {
  if (Width <= 0 || Height <= 0 || Width > FFMaxFrameSide || Height > FFMaxFrameSide) {
    Bitmap = QImage();
    return;
  }
  if (Bitmap.width() == Width && Bitmap.height() == Height) return;
  Bitmap = QImage(Width, Height, QImage::Format_RGB32);
  Bitmap.fill(Qt::black);
}

}  // namespace

std::unique_ptr<TDecoderCustom> CreateDecoderForFile(const QString& FileName) {
  try {
    const bool dvd = IsDVDFileName(FileName);
    std::unique_ptr<TDecoderCustom> decoder = dvd ? CreateOldDecoder() : std::make_unique<TDecoderNew>();
    if (!decoder) return nullptr;
    if (!decoder->AVLibLoaded() && !decoder->LoadAVLib(LibraryFolder(dvd ? "LibAV" : "LibAV2"), true)) return nullptr;
    return decoder;
  } catch (...) {
    return nullptr;
  }
}

bool LoadFileIntoDecoder(const QString& FileName, TDecoderCustom* Decoder) {
  if (!Decoder) return false;
  // A DVD title never reaches our FFmpeg layer, and a file never the old back-end.
  if (IsDVDFileName(FileName) != IsOldDecoder(Decoder)) return false;
  return Decoder->LoadFile(FileName);
}

bool GetDecoderAspectInfo(TDecoderCustom* Decoder, TPoint& PAR, TPoint& DAR) {
  if (!Decoder || Decoder->FileName().isEmpty()) return false;
  PAR = TPoint(1, 1);
  const AVRational dar = Decoder->FirstVideoStreamInfo().DAR;
  DAR = TPoint(dar.num, dar.den);
  return DAR.X != 0 && DAR.Y != 0;
}

bool ParseDVDAspectText(const QString& Text, TPoint& PAR, TPoint& DAR) {
  const qsizetype p = Text.indexOf(QLatin1String("PAR"));
  if (p >= 0) {
    QString s = Text.mid(p + 4);  // "PAR" and the character after it
    const qsizetype q = s.indexOf(QLatin1String("DAR"));
    if (q >= 0) {
      s.truncate(q);
      const qsizetype c = s.indexOf(QLatin1Char(':'));
      if (c >= 0) {
        QString den = s.mid(c + 1);
        den.chop(1);  // the blank before "DAR"
        const auto x = ToInt(s.left(c));
        const auto y = ToInt(den.trimmed());
        if (!x || !y) return false;
        PAR = TPoint(*x, *y);
      }
    }
  }
  DAR = TPoint(1, 1);
  const qsizetype d = Text.indexOf(QLatin1String("DAR"));
  if (d < 0) {
    PAR = TPoint(0, 0);
    DAR = TPoint(0, 0);
    return true;
  }
  QString value = Text.mid(d + 4);
  // The value ends at the nearest delimiter that follows; without one it runs to the end.
  qsizetype end = value.size();
  for (QChar delimiter : {QLatin1Char(']'), QLatin1Char(','), QLatin1Char(' ')}) {
    const qsizetype at = value.indexOf(delimiter);
    if (at >= 0 && at < end) end = at;
  }
  value.truncate(end);
  const qsizetype c = value.indexOf(QLatin1Char(':'));
  if (c >= 0) {
    const auto x = ToInt(value.left(c));
    const auto y = ToInt(value.mid(c + 1).trimmed());
    if (!x || !y) return false;
    DAR = TPoint(*x, *y);
  }
  return true;
}

TPoint ParseDVDDisplayAspect(const QString& Text) {
  const qsizetype d = Text.indexOf(QLatin1String("DAR"));
  if (d < 0) return TPoint(0, 0);
  QString value = Text.mid(d + 4);
  const qsizetype end = value.indexOf(QLatin1Char(']'));
  if (end < 0) return TPoint(1, 1);
  value.truncate(end);
  const qsizetype c = value.indexOf(QLatin1Char(':'));
  if (c < 0) return TPoint(1, 1);
  const auto x = ToInt(value.left(c));
  const auto y = ToInt(value.mid(c + 1).trimmed());
  if (!x || !y) return TPoint(0, 0);
  return TPoint(*x, *y);
}

bool GetFileAspectInfo(const QString& FileName, TPoint& PAR, TPoint& DAR) {
  try {
    const bool dvd = IsDVDFileName(FileName);
    TOwnedDecoder d{dvd ? CreateOldDecoder() : std::make_unique<TDecoderNew>()};
    if (!d) return false;
    // A failed load of the libraries shows as a failed open.
    if (!dvd && !TFFDecoder::AVLibLoaded()) TFFDecoder::LoadAVLib(LibraryFolder("LibAV2"));
    if (!d->LoadFile(FileName)) return false;
    PAR = TPoint(1, 1);
    if (!dvd) {
      const AVRational dar = d->FirstVideoStreamInfo().DAR;
      DAR = TPoint(dar.num, dar.den);
      return true;
    }
    return GetDVDDecoderAspectInfo(d.Decoder.get(), PAR, DAR);
  } catch (...) {
    return false;
  }
}

bool GetDVDDecoderAspectInfo(TDecoderCustom* Decoder, TPoint& PAR, TPoint& DAR) {
  if (!Decoder || Decoder->FileName().isEmpty()) return false;
  QString text;
  try {
    Decoder->Decode(Decoder->FirstVideoStreamIndex());
    text = Decoder->FileInfoText();
  } catch (...) {
    text.clear();
  }
  PAR = TPoint(1, 1);
  return ParseDVDAspectText(text, PAR, DAR);
}

int32_t GetAudioStreamCount(TDecoderCustom* Decoder) {
  if (!Decoder || Decoder->FileName().isEmpty()) return -1;
  return Decoder->AudioStreamCount();
}

int32_t GetVideoStreamCount(TDecoderCustom* Decoder) {
  if (!Decoder || Decoder->FileName().isEmpty()) return -1;
  return Decoder->VideoStreamCount();
}

int32_t ParseRotateMetadata(const QString& Text) { return RotateValue(Text).value_or(0); }

TVideoStreamInfo GetDecoderVideoStreamInfo(TDecoderCustom* Decoder, TMetaInfo* MetaInfo) {
  TVideoStreamInfo result = Placeholders();
  try {
    if (!Decoder || Decoder->FileName().isEmpty() || Decoder->FirstVideoStreamIndex() < 0) return result;
    if (MetaInfo) {
      if (const auto angle = RotateValue(Decoder->FileInfoText())) MetaInfo->AngleRotate = *angle;
    }
    const TPoint ratio = DisplayRatio(Decoder->FirstVideoStreamInfo().DAR);
    const int32_t first = Decoder->FirstVideoStreamIndex();
    const TVideoStreamInfo firstInfo = Decoder->VideoStreamInfo(first);
    const int64_t fileDuration = Decoder->FileStreamInfo().Duration;
    if (HasLength(firstInfo)) {
      result = firstInfo;
      result.DurationScaled = fileDuration;
    } else {
      // The first stream from the first video index on with a length.
      const int32_t count = Decoder->VideoStreamCount();
      for (int32_t i = first; i < first + count; ++i) {
        const TVideoStreamInfo info = Decoder->VideoStreamInfo(i);
        if (HasLength(info)) {
          result = info;
          break;
        }
      }
      if (result.Duration <= 0 && result.DurationScaled <= 0) {
        result = firstInfo;
        result.DurationScaled = fileDuration;
      }
    }
    if (fileDuration > 0 && result.Duration <= 0) result.Duration = fileDuration;
    CorrectHeight(result, ratio);
  } catch (...) {
  }
  return result;
}

TVideoStreamInfo GetFFDecoderVideoStreamInfo(TFFDecoder* Decoder, TMetaInfo* MetaInfo) {
  if (!Decoder) return Placeholders();
  // A view of the caller's decoder, detached before the view goes so that the decoder stays.
  TDecoderNew view(Decoder);
  struct TDetach {
    TDecoderNew& View;
    ~TDetach() { View.DetachDecoder(); }
  } detach{view};
  return GetDecoderVideoStreamInfo(&view, MetaInfo);
}

TVideoStreamInfo GetFileVideoStreamInfo(const QString& FileName, const QString& VideoFilters, TMetaInfo* MetaInfo) {
  TVideoStreamInfo result = Placeholders();
  try {
    const bool dvd = IsDVDFileName(FileName);
    TOwnedDecoder d{dvd ? CreateOldDecoder() : std::make_unique<TDecoderNew>()};
    if (!d) return result;
    if (!dvd) {
      if (!TFFDecoder::AVLibLoaded()) TFFDecoder::LoadAVLib(LibraryFolder("LibAV2"));
      static_cast<TDecoderNew*>(d.Decoder.get())->FFDecoder()->SetVideoFilters(VideoFilters);
    }
    if (!d->LoadFile(FileName)) return result;
    const int32_t first = d->FirstVideoStreamIndex();
    if (first < 0) return result;
    TPoint ratio;
    if (dvd) {
      // The old back-end states no display ratio in its records: it is read from the text, after
      // one frame was decoded. Rotation is not read for DVD titles.
      QString text;
      try {
        d->Decode(first);
        text = d->FileInfoText();
      } catch (...) {
        text.clear();
      }
      ratio = ParseDVDDisplayAspect(text);
    } else {
      if (MetaInfo) {
        if (const auto angle = RotateValue(d->FileInfoText())) MetaInfo->AngleRotate = *angle;
      }
      ratio = DisplayRatio(d->FirstVideoStreamInfo().DAR);
    }
    const TVideoStreamInfo firstInfo = d->VideoStreamInfo(first);
    if (HasLength(firstInfo)) {
      result = firstInfo;
    } else {
      // Stream indexes from 0, the last one with a length wins; the old back-end's scan runs one
      // index past the count.
      const int32_t last = d->VideoStreamCount() - (dvd ? 0 : 1);
      for (int32_t i = 0; i <= last; ++i) {
        const TVideoStreamInfo info = d->VideoStreamInfo(i);
        if (HasLength(info)) result = info;
      }
      if (result.Duration <= 0 && result.DurationScaled <= 0) {
        result = firstInfo;
        result.DurationScaled = result.Duration = d->FileStreamInfo().Duration;
      }
    }
    CorrectHeight(result, ratio);
  } catch (...) {
  }
  return result;
}

int64_t GetMediaDuration(const QString& FileName) {
  TOwnedDecoder d{CreateDecoderForFile(FileName)};
  if (!d || !LoadFileIntoDecoder(FileName, d.Decoder.get())) return -1;
  const int64_t duration = d->FirstVideoStreamInfo().DurationScaled;
  return duration > 0 ? duration : d->FileStreamInfo().Duration;
}

bool GetVideoFrameBitmap(const QString& FileName, int64_t Time, QImage& Bitmap, const QString& VideoFilters) {
  bool result = false;
  try {
    TOwnedDecoder d{CreateDecoderForFile(FileName)};
    if (!d) return false;
    const bool dvd = IsDVDFileName(FileName);
    if (!dvd) {
      TFFDecoder* ff = static_cast<TFFDecoder*>(d->Decoder());
      ff->SetBitmapBitsPixel(32);
      ff->SetVideoFilters(VideoFilters);
    }
    if (!LoadFileIntoDecoder(FileName, d.Decoder.get())) return false;
    const int32_t first = d->FirstVideoStreamIndex();
    const TVideoStreamInfo stream = d->VideoStreamInfo(first);
    SizeBitmap(Bitmap, stream.Width, stream.Height);
    if (d->VideoStreamCount() == 0) return false;

    if (dvd) {
      const bool decoded = d->Decode(first);
      if (Time <= 0) {
        // The first frame, as for any other file.
        return decoded && d->CopyToBitmap(Bitmap);
      }
      if (d->Seek(Time, {}) || d->Seek(Time, {sfBackward})) {
        if (d->Decode(-1, Time)) result = d->CopyToBitmap(Bitmap);
      }
      return result;
    }

    double frameDuration = 1000.0;
    const AVRational rate = d->FirstVideoStreamInfo().FrameRate;
    if (rate.num != 0 && rate.den != 0) frameDuration = 1000000.0 / (static_cast<double>(rate.num) / rate.den);
    // A time past the stream's end means its last frame (a stream may start after the file does).
    if (stream.DurationScaled > 0) {
      const int64_t end = FFSatAdd(std::max<int64_t>(stream.StartTimeScaled, 0), stream.DurationScaled);
      if (Time > end) Time = end;
    }
    // The seek goes to the wanted time itself: the decoder positions on the key frame at or before
    // it (the first frame for a time before the stream's start), and every frame decoded from there
    // is a candidate, the first one included.
    int64_t seekTo = std::max<int64_t>(Time, 0);
    bool seeked = true;
    if (Time != 0) seeked = d->Seek(seekTo, {sfBackward});
    bool decoded = seeked && d->Decode(-1);
    // Nothing after that point: try further back, twice.
    for (int retry = 0; retry < 2 && seeked && !decoded && seekTo > 0; ++retry) {
      seekTo -= Trunc(frameDuration * 10);
      seeked = d->Seek(seekTo, {sfBackward});
      decoded = seeked && d->Decode(-1);
    }
    if (seeked) {
      bool copied = false;
      bool decodedAny = false;
      for (; decoded; decoded = d->Decode(-1)) {
        decodedAny = true;
        const double pts = static_cast<double>(d->GetFrameInfo().PTS);
        if (static_cast<double>(Time) - pts < frameDuration || Time <= 0) return d->CopyToBitmap(Bitmap);
        // The first frame is copied at once, so a stream that ends early still gives a picture.
        if (!copied) {
          result = d->CopyToBitmap(Bitmap);
          copied = true;
        }
      }
      // The stream ended before a frame near the time (the time lies in the last frame's
      // interval): the last frame decoded is the nearest.
      if (decodedAny) result = d->CopyToBitmap(Bitmap);
      return result;
    }
    // The file cannot seek: its first frame stands in.
    d->CloseFile();
    if (d->LoadFile(FileName) && d->Decode(d->FirstVideoStreamIndex())) result = d->CopyToBitmap(Bitmap);
  } catch (...) {
  }
  return result;
}
