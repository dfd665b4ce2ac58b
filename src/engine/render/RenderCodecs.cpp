/*
 * Turns a codec name and preset chosen for an export into what the encoder is given, by exact
 * string comparison and file lookups. The swap tables hold encoder names such as "libx264", so a
 * raw "x264" finds no hardware encoder until it has been normalised. The preset functions return
 * an empty string when the file they settle on does not exist. Nothing is kept between calls.
 */
#include "engine/render/RenderCodecs.h"

#include <QFileInfo>
#include <array>

#include "foundation/Consts.h"

void NormaliseRenderVideoCodec(TOldOutputOptions& Options, TRenderCodecNames Names) {
  QString& C = Options.VideoCodec;
  // For rcnProject, "divx" matches no branch and stays as it is.
  if (Names == TRenderCodecNames::rcnTool && C == QLatin1String("divx")) {
    C = QStringLiteral("mpeg4");
    Options.VideoTag = QStringLiteral("DIVX");
    Options.ExtOptions.prepend(QStringLiteral("vstrict=unofficial\r\n"));
  } else if (C == QLatin1String("xvid")) {
    C = QStringLiteral("libxvid");
  } else if (C == QLatin1String("x264")) {
    C = Names == TRenderCodecNames::rcnTool ? QStringLiteral("h264") : QStringLiteral("libx264");
    Options.VideoPreset = QStringLiteral("libx264-default");
  }
}

QString ResolveRenderPreset(const QString& Preset) {
  if (Preset.isEmpty()) return Preset;
  // Backslashes become slashes so that fileName() also cuts a Windows path: "C:\P\a.ffpreset"
  // gives "a.ffpreset". AppPath must end with a separator, as none is added.
  const QString Beside = AppPath + QStringLiteral("LibAV2/") + QFileInfo(QString(Preset).replace('\\', '/')).fileName();
  if (QFileInfo::exists(Beside)) return Beside;
  return QFileInfo::exists(Preset) ? Preset : QString();
}

QString HardwareRenderVideoCodec(const QString& Codec, const TProgramOptions& Options) {
  struct TSwap {
    const char* From;
    const char* To;
  };
  static constexpr std::array<TSwap, 2> Nvidia{{{"libx264", "h264_nvenc"}, {"libx265", "hevc_nvenc"}}};
  static constexpr std::array<TSwap, 2> Amd{{{"libx264", "h264_amf"}, {"libx265", "hevc_amf"}}};
  static constexpr std::array<TSwap, 4> Intel{
      {{"libx264", "h264_qsv"}, {"libx265", "hevc_qsv"}, {"mjpeg", "mjpeg_qsv"}, {"mpeg2video", "mpeg2_qsv"}}};
  const auto Find = [&Codec](const auto& Table) {
    for (const TSwap& S : Table)
      if (Codec == QLatin1String(S.From)) return QString::fromLatin1(S.To);
    return Codec;
  };
  // The first set flag decides even without a match: with Nvidia and Intel both set, "mjpeg" stays
  // "mjpeg".
  if (Options.GPU_Nvidia) return Find(Nvidia);
  if (Options.GPU_Amd) return Find(Amd);
  if (Options.GPU_Intel) return Find(Intel);
  return Codec;
}

bool IsHardwareRenderVideoCodec(const QString& Codec) {
  // Must list every To name of the tables above, or HardwarePreset leaves the mobile preset in
  // place for the missing one.
  static const std::array<QString, 8> Names{QStringLiteral("h264_nvenc"), QStringLiteral("hevc_nvenc"),
                                            QStringLiteral("h264_amf"),   QStringLiteral("hevc_amf"),
                                            QStringLiteral("h264_qsv"),   QStringLiteral("hevc_qsv"),
                                            QStringLiteral("mjpeg_qsv"),  QStringLiteral("mpeg2_qsv")};
  for (const QString& N : Names)
    if (Codec == N) return true;
  return false;
}

QString HardwarePreset(const QString& Codec, const QString& Preset) {
  const QString Mobile = QStringLiteral("mobile.ffpreset");
  if (!IsHardwareRenderVideoCodec(Codec) || !Preset.contains(Mobile)) return Preset;
  const QString Replaced = QString(Preset).replace(Mobile, QStringLiteral("libx264-default.ffpreset"));
  return QFileInfo::exists(Replaced) ? Replaced : QString();
}

bool RenderCodecNeedsYuv420(const QString& Codec) {
  const QString C = Codec.toLower();
  // The prefix covers "h264_nvenc", "h264_amf" and "h264_qsv"; HEVC names give false.
  return C == QLatin1String("libx264") || C == QLatin1String("h264") || C == QLatin1String("h263") ||
         C == QLatin1String("x264") || C.startsWith(QLatin1String("h264_"));
}
