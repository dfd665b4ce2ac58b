/*
 * Keeps the export presets as a tree of sections, groups, devices and output records, and reads,
 * checks, copies and writes that tree. TDatabasePresets loads "Presets.dat" first and the user's
 * files after it, because the recent list and the last device are looked up by name in groups that
 * must already stand. Presets and devices are held by raw pointers and freed by the list whose
 * owner is their Parent, so the recent and search lists can point at devices of other groups. Bad
 * record values are reported through Refuse and give way to defaults. The last part gathers the
 * streams of an input file from a decoder, picks its sound stream and estimates missing video bit
 * rates.
 */
#include "engine/export/ExportPresets.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QScopeGuard>
#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/export/Codecs.h"
#include "engine/export/PresetIcons.h"
#include "foundation/StringCrc32.h"
#include "foundation/Utils.h"
#include "foundation/UtilsPicture.h"
#include "foundation/AppLog.h"
#include "foundation/ContainerFile.h"
#include "foundation/Localization.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Conversions.h"
#include "platform/base/FileNames.h"
#include "platform/base/MathUtils.h"
#include "platform/widgets/ImageWidgets.h"
#include "plx/PlxUtils.h"

namespace VxPresets {

// The load whose refusals are being collected (the first goes to its LastError).
thread_local QString* ErrorSink = nullptr;

// Redirects ErrorSink for the life of a scope and puts the earlier sink back on leaving, also when
// an exception ends the scope, so scopes can nest. LoadFromPath opens one on its LastError.
// LoadFromFile opens none, so its refusals reach the log alone unless a caller on the same thread
// has a scope open.
struct TErrorSinkScope {
  explicit TErrorSinkScope(QString* Sink) : Saved(ErrorSink) { ErrorSink = Sink; }
  ~TErrorSinkScope() { ErrorSink = Saved; }
  QString* Saved;
};

// Reports a value or file that was turned down; the caller then goes on with a default or gives up
// the file. Every refusal is logged, but the sink takes a line only while it is still empty, so
// later refusals of the same load do not replace the first.
void Refuse(const QString& File, const QString& Reason) {
  const QString line = QStringLiteral("vx_Presets: ") + QFileInfo(File).fileName() + QStringLiteral(": ") + Reason;
  if (AppLog) AppLog->LogW(line);
  if (ErrorSink && ErrorSink->isEmpty()) *ErrorSink = line;
}

QString FileOf(const TProjectFile* File) { return File ? File->FileName() : QString(); }

// The trailing delimiter matters: callers append an icon's file name directly to the result.
QString FolderOf(const TProjectFile* File) {
  return IncludeTrailingPathDelimiter(QFileInfo(FileOf(File)).absolutePath());
}

// The first child named Name in any letter case.
TElementDocXML* Child(TElementDocXML* Element, const QString& Name) {
  // A null element gives null, so the result of one lookup can be passed to the next without a
  // test in between.
  if (!Element) return nullptr;
  for (TElementDocXML* e : Element->Elements())
    if (e->Name().compare(Name, Qt::CaseInsensitive) == 0) return e;
  return nullptr;
}

// Reads 64 bits wide first, so that a number too large for int32_t is seen and refused instead of
// being cut down to some other value. 3000000000, for example, is reported and gives Default. The
// range a field really needs is checked later, by CheckRecord or by the caller.
int32_t ReadInt32(TProjectFile* File, TElementDocXML* Element, const QString& Tag, int32_t Default) {
  const int64_t v = File->ReadInteger(Element, Tag, Default);
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    Refuse(FileOf(File), QStringLiteral("\"%1\" out of range").arg(Tag));
    return Default;
  }
  return static_cast<int32_t>(v);
}

// Writes a number with a decimal point whatever separator the format settings hold. Frame rates
// are kept as text in the record, and LoadFromXML turns commas into points there, so both ways of
// filling the field give the same form: 25 with two digits becomes "25.00".
QString PointDecimals(double Value, int Digits) {
  TFormatSettings settings = FormatSettings();
  settings.DecimalSeparator = QLatin1Char('.');
  return FloatToStrF(Value, ffFixed, 8, Digits, settings);
}

// ---- Field forms of the preset records ----

bool IsToken(const QString& Text) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_.][A-Za-z0-9_.\\-]*$"));
  return re.match(Text).hasMatch();
}
// Narrower than IsToken by the first character, which may not be a dot either. With no slash or
// backslash in the set, neither ".." nor a path with folders matches.
bool IsBareFileName(const QString& Text) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.\\-]*$"));
  return re.match(Text).hasMatch();
}
// Exactly four letters or digits, such as "XVID"; a shorter tag is not padded but refused.
bool IsTag(const QString& Text) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9]{4}$"));
  return re.match(Text).hasMatch();
}
// Two or three letters, so both "en" and "eng" match.
bool IsLanguage(const QString& Text) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z]{2,3}$"));
  return re.match(Text).hasMatch();
}
// Takes a ratio such as "16:9" or a plain number such as "1.7778". The decimal separator must be a
// point.
bool IsAspect(const QString& Text) {
  static const QRegularExpression re(QStringLiteral("^([0-9]{1,5}:[0-9]{1,5}|[0-9]{1,5}(\\.[0-9]{1,6})?)$"));
  return re.match(Text).hasMatch();
}
// Expects name=value lines parted by CR LF and refuses the whole text when one line does not
// match. An empty line does not match, so a CR LF after the last option is refused too. Neither a
// name nor a value may begin with a hyphen.
bool IsExtOptions(const QString& Text) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_\\-]*=[A-Za-z0-9_.:+][A-Za-z0-9_.:+\\-]*$"));
  for (const QString& line : Text.split(QStringLiteral("\r\n")))
    if (!re.match(line).hasMatch()) return false;
  return true;
}
// Each side must lie in 32 .. 4096, so "320x240" passes and "16x16" does not. The pattern allows
// at most four digits a side, which keeps toInt within its range.
bool IsFrameSize(const QString& Text) {
  static const QRegularExpression re(QStringLiteral("^([0-9]{1,4})x([0-9]{1,4})$"));
  const QRegularExpressionMatch m = re.match(Text);
  if (!m.hasMatch()) return false;
  const int w = m.captured(1).toInt();
  const int h = m.captured(2).toInt();
  return w >= 32 && w <= 4096 && h >= 32 && h <= 4096;
}

// A text field: empty, or of its form; else the reset value.
void CheckText(const QString& File, const char* Field, QString& Value, bool (*Form)(const QString&)) {
  if (Value.isEmpty() || Form(Value)) return;
  Refuse(File, QStringLiteral("\"%1\" is not of its form, reset").arg(QLatin1String(Field)));
  Value.clear();
}

// A value equal to the reset value passes even when Ok is false. The defaults of the record
// therefore need not lie inside the ranges that CheckRecord tests.
void CheckNumber(const QString& File, const char* Field, int32_t& Value, int32_t Reset, bool Ok) {
  if (Value == Reset || Ok) return;
  Refuse(File, QStringLiteral("\"%1\" out of range, reset").arg(QLatin1String(Field)));
  Value = Reset;
}

// Judges the fields one by one after LoadFromXML has read them, so a bad field loses its own value
// and leaves the others alone. Text falls back to empty and numbers to those of a default record.
// FrameRate is absent here because LoadFromXML limits it while reading.
void CheckRecord(const QString& File, TOldOutputOptions& OO) {
  const TOldOutputOptions reset;
  CheckText(File, "FileExt", OO.FileExt, IsToken);
  CheckText(File, "ForceFormat", OO.ForceFormat, IsToken);
  CheckText(File, "AudioCodec", OO.AudioCodec, IsToken);
  CheckText(File, "VideoCodec", OO.VideoCodec, IsToken);
  CheckText(File, "SubtitleCodec", OO.SubtitleCodec, IsToken);
  CheckText(File, "AudioPreset", OO.AudioPreset, IsBareFileName);
  CheckText(File, "VideoPreset", OO.VideoPreset, IsBareFileName);
  CheckText(File, "SubtitlePreset", OO.SubtitlePreset, IsBareFileName);
  CheckText(File, "AudioTag", OO.AudioTag, IsTag);
  CheckText(File, "VideoTag", OO.VideoTag, IsTag);
  CheckText(File, "AudioLanguage", OO.AudioLanguage, IsLanguage);
  CheckText(File, "VideoLanguage", OO.VideoLanguage, IsLanguage);
  CheckText(File, "SubtitleLanguage", OO.SubtitleLanguage, IsLanguage);
  CheckText(File, "FrameAspectRatio", OO.FrameAspectRatio, IsAspect);
  CheckText(File, "ExtOptions", OO.ExtOptions, IsExtOptions);
  CheckText(File, "FrameSize", OO.FrameSize, IsFrameSize);
  // Mono, stereo and six channels are the accepted counts; these are also the ones
  // AudioChannelsPart has words for.
  const int32_t c = OO.AudioChannels;
  CheckNumber(File, "AudioChannels", OO.AudioChannels, reset.AudioChannels, c == 1 || c == 2 || c == 6);
  CheckNumber(File, "AudioSampleRate", OO.AudioSampleRate, reset.AudioSampleRate,
              OO.AudioSampleRate >= 8000 && OO.AudioSampleRate <= 192000);
  // One range, 0 .. 50000000, serves the bit rates, their limits and tolerances, the buffer size
  // and the mux rate.
  auto rate = [](int32_t v) { return v >= 0 && v <= 50000000; };
  CheckNumber(File, "AudioBitrate", OO.AudioBitrate, reset.AudioBitrate, rate(OO.AudioBitrate));
  CheckNumber(File, "VideoBitrate", OO.VideoBitrate, reset.VideoBitrate, rate(OO.VideoBitrate));
  CheckNumber(File, "VideoMaxRate", OO.VideoMaxRate, reset.VideoMaxRate, rate(OO.VideoMaxRate));
  CheckNumber(File, "VideoMinRate", OO.VideoMinRate, reset.VideoMinRate, rate(OO.VideoMinRate));
  CheckNumber(File, "VideoBufSize", OO.VideoBufSize, reset.VideoBufSize, rate(OO.VideoBufSize));
  CheckNumber(File, "AudioBitRateTolerance", OO.AudioBitRateTolerance, reset.AudioBitRateTolerance,
              rate(OO.AudioBitRateTolerance));
  CheckNumber(File, "VideoBitRateTolerance", OO.VideoBitRateTolerance, reset.VideoBitRateTolerance,
              rate(OO.VideoBitRateTolerance));
  CheckNumber(File, "AudioVolume", OO.AudioVolume, reset.AudioVolume, OO.AudioVolume >= -1 && OO.AudioVolume <= 2560);
  CheckNumber(File, "GroupPictureSize", OO.GroupPictureSize, reset.GroupPictureSize,
              OO.GroupPictureSize >= 0 && OO.GroupPictureSize <= 1000);
  // The shift binds tighter than the comparison, so the upper bound is 1048576.
  CheckNumber(File, "PacketSize", OO.PacketSize, reset.PacketSize, OO.PacketSize >= 0 && OO.PacketSize <= 1 << 20);
  CheckNumber(File, "MuxRate", OO.MuxRate, reset.MuxRate, rate(OO.MuxRate));
  CheckNumber(File, "AudioSyncMethod", OO.AudioSyncMethod, reset.AudioSyncMethod,
              OO.AudioSyncMethod >= -1 && OO.AudioSyncMethod <= 1000);
  CheckNumber(File, "VideoSyncMethod", OO.VideoSyncMethod, reset.VideoSyncMethod,
              OO.VideoSyncMethod >= -1 && OO.VideoSyncMethod <= 4);
  // Delays must be finite and lie in 0 .. 100. The isfinite test stands beside the comparisons so
  // that infinity and NaN are both turned down, unless the value equals the default.
  auto delay = [&](float& v, float r, const char* field) {
    if (v == r || (std::isfinite(v) && v >= 0 && v <= 100)) return;
    Refuse(File, QStringLiteral("\"%1\" out of range, reset").arg(QLatin1String(field)));
    v = r;
  };
  delay(OO.MuxDelay, reset.MuxDelay, "MuxDelay");
  delay(OO.MuxPreload, reset.MuxPreload, "MuxPreload");
}

// Tests the number before it becomes an enumeration value. Max must be the last enumerator, as in
// ttDVD or vbmAuto: a new enumerator added behind it would be refused on loading until the callers
// pass the new last one.
template <class E>
E ReadOrdinal(TProjectFile* File, TElementDocXML* Element, const QString& Tag, E Default, int32_t Max) {
  const int64_t v = File->ReadInteger(Element, Tag, Default);
  if (v < 0 || v > Max) {
    Refuse(FileOf(File), QStringLiteral("\"%1\" out of range, reset").arg(Tag));
    return Default;
  }
  return static_cast<E>(v);
}

// Saves Bitmap as FileName, or copies Source there when the bitmap is too small; written beside
// the target and renamed when complete.
void SaveIconPicture(const TBitmap32* Bitmap, const QString& Source, const QString& FileName) {
  // A bitmap one pixel wide or high, or smaller, counts as no picture. The copy of the source file
  // below is then the only way to an icon.
  if (Bitmap && Bitmap->Width() > 1 && Bitmap->Height() > 1) {
    // The cast only meets the function's parameter type; the presets pass their icon as const
    // because they are being saved, not changed.
    SaveBitmap32ToFile(const_cast<TBitmap32*>(Bitmap), FileName, -1);
    return;
  }
  QFile in(Source);
  // An empty or unreadable source leaves the target as it is, without a report.
  if (Source.isEmpty() || !in.open(QIODevice::ReadOnly)) return;
  // Whatever is thrown while copying ends here, so a failed icon does not stop the saving of the
  // presets themselves. A short write returns before Commit, and the incomplete copy does not take
  // the target's name.
  try {
    TAtomicFile out(FileName);
    out.Open();
    QByteArray block;
    while (!(block = in.read(1 << 16)).isEmpty())
      if (out.Device()->write(block) != block.size()) return;
    out.Commit();
  } catch (...) {
  }
}

// A regular file (not a link) directly or deeper inside Folder.
bool IsRegularFileInside(const QString& File, const QString& Folder) {
  // Used before a path read from a file is loaded as an icon and before an icon file is deleted.
  // Empty paths count as outside.
  if (File.isEmpty() || Folder.isEmpty()) return false;
  const QFileInfo info(File);
  if (info.isSymLink() || !info.isFile()) return false;
  // Canonical paths have their links and ".." parts resolved, so the two places are compared as
  // they really lie on disk. The result is empty for a folder that does not exist, and that counts
  // as outside.
  const QString folder = QFileInfo(Folder).canonicalFilePath();
  const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
  if (folder.isEmpty() || parent.isEmpty()) return false;
  // The added slash keeps folders that merely share a beginning apart: with the folder "/a/b", a
  // parent "/a/b/c" is inside and "/a/bc" is not.
  return parent == folder || parent.startsWith(folder + QLatin1Char('/'));
}

// Plain joining: Path has to end with its separator already, as the other paths given to the
// database do.
QString SpecialIconPath(const QString& Path, const char* Name) { return Path + QLatin1String(Name); }

}  // namespace VxPresets

using namespace VxPresets;

// A weight that rises with the picture's area, used by GetQuality and by TPreset::SetFrameSize in
// opposite directions. The line runs through 1.0 at 75600 pixels and 1.8 at 921600, which is
// 1280x720. 1920x1080 gives about 2.89.
double FrameSizeQualityIndex(int32_t W, int32_t H) {
  const double p = static_cast<double>(static_cast<int64_t>(W) * static_cast<int64_t>(H));
  double s = 0.8 / (921600.0 - 75600.0);
  const double c = 1.0 - s * 75600.0;
  // Beyond a width of 1920 the slope is cut, while c keeps the value from the full slope.
  // 3840x2160 has the slope times 0.5 times 0.4 and ends at about 2.50, below the 2.89 of
  // 1920x1080.
  if (W > 1920) s *= (1920.0 / W) * 0.4;
  return c + s * p;
}

// Turns a key into a file name of eight hex digits, padded with zeros: a checksum of 0x1A2B gives
// "00001A2B.png". Saving and loading both find an icon by this name alone, so a change to the key,
// the padding or the letter case cuts existing files off from their presets. The extension is
// added after toUpper and stays in lower case.
QString PresetIconFileName(const QString& Key) {
  return QStringLiteral("%1").arg(StringCrc32(Key), 8, 16, QLatin1Char('0')).toUpper() + QStringLiteral(".png");
}

namespace VxPresets {

// Stands for a picture in the tree text by its size and an MD5 of its pixels, taken at four bytes
// each. An empty icon gives the digest of no data, so the line keeps its form.
QString IconText(const TBitmap32& Icon) {
  QCryptographicHash hash(QCryptographicHash::Md5);
  if (!Icon.Empty())
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(Icon.Bits()),
                                static_cast<qsizetype>(Icon.Width()) * Icon.Height() * 4));
  return QStringLiteral("%1x%2:%3").arg(Icon.Width()).arg(Icon.Height()).arg(QString::fromLatin1(hash.result().toHex()));
}

// Puts the fields of one preset on a single line, parted by "|", in a fixed order. FirstFrameSize
// and IsSetAutoSettings are not in it, so two presets that differ only there give the same line.
// The fields that SaveToXML writes all appear here; a new stored field belongs in SaveToXML,
// LoadFromXML and this list.
void PresetText(const TPreset& P, QString& T) {
  const TOldOutputOptions& o = P.OO;
  QStringList v;
  v << QString::number(P.Default) << o.FileExt << o.ForceFormat << QString::number(o.PacketSize)
    << QString::number(o.MuxRate) << QString::number(o.MuxDelay) << QString::number(o.MuxPreload) << o.AudioCodec
    << o.AudioPreset << QString::number(o.DisableAudio) << QString::number(o.AudioVolume)
    << QString::number(o.AudioChannels) << QString::number(o.AudioSampleRate) << QString::number(o.AudioBitrate)
    << QString::number(o.AudioBitRateTolerance) << o.AudioLanguage << QString::number(o.AudioSyncMethod) << o.AudioTag
    << o.VideoCodec << o.VideoPreset << QString::number(o.DisableVideo) << o.FrameRate << o.FrameSize
    << o.FrameAspectRatio << QString::number(o.GroupPictureSize) << QString::number(o.VideoBitrate)
    << QString::number(o.VideoMaxRate) << QString::number(o.VideoMinRate) << QString::number(o.VideoBitRateTolerance)
    << QString::number(o.VideoBufSize) << QString::number(o.VideoSyncMethod) << o.VideoTag << o.VideoLanguage
    << o.SubtitleCodec << o.SubtitlePreset << QString::number(o.DisableSubtitle) << o.SubtitleLanguage
    << QString::number(o.InputSync) << QString::number(o.CopyTimestamp) << QString::number(o.TargetType)
    << QString::number(o.NormType) << QString::number(o.NormDefault) << o.ExtOptions << QString::number(o.Tag)
    << QString::number(P.FrameSizeMode) << QString::number(P.FrameRateMode) << QString::number(P.VideoBitrateMode);
  T += QStringLiteral("      preset ") + v.join(QLatin1Char('|')) + QLatin1Char('\n');
}

// Names the Parent because the recent and search lists hold devices of other groups; the name
// shows where such an entry comes from.
void DeviceText(const TDevicePresets& D, QString& T) {
  T += QStringLiteral("    entry ") + D.FullName + QLatin1Char('|') + D.ShortName + QLatin1Char('|') + D.MaxFrameSize() +
       QLatin1Char('|') + IconText(*D.IconImage) + QLatin1Char('|') + (D.Parent ? D.Parent->Name : QString()) +
       QLatin1Char('\n');
  for (int32_t i = 0; i < D.CountPresets(); ++i) PresetText(*D.GetPreset(i), T);
}

void GroupText(const TGroupDevices& G, QString& T) {
  T += QStringLiteral("  group ") + G.Name + QLatin1Char('|') + QString::number(G.Section) + QLatin1Char('|') +
       IconText(*G.IconImage) + QLatin1Char('\n');
  for (int32_t i = 0; i < G.CountDevices(); ++i) DeviceText(*G.GetDevice(i), T);
}

}  // namespace VxPresets

// Writes the whole tree as text, line by line: the sections in order with their groups, then the
// four objects that live beside them in the database. It changes nothing and can be run on an
// empty database, which gives "default section" and the blocks of those four.
QString PresetsTreeText(const TDatabasePresets& Database) {
  QString t = QStringLiteral("default section %1\n").arg(Database.DefaultSection());
  for (int32_t s = 0; s < Database.CountSections(); ++s) {
    const TSectionGroups* section = Database.GetSection(s);
    t += QStringLiteral("section %1|%2|%3\n").arg(s).arg(section->DefaultGroup, section->DefaultDevice);
    for (int32_t g = 0; g < section->CountGroups(); ++g) GroupText(*section->GetGroup(g), t);
  }
  t += QStringLiteral("recent\n");
  GroupText(*Database.GroupRecent, t);
  t += QStringLiteral("user\n");
  GroupText(*Database.GroupUser, t);
  t += QStringLiteral("found\n");
  GroupText(*Database.GroupForFind, t);
  t += QStringLiteral("last\n");
  DeviceText(*Database.LastDevice, t);
  return t;
}

// ---- TPreset ----

TPreset::TPreset(TDevicePresets* AParent) : Parent(AParent) {
  // Must come first: it initialises the whole record, and the lines below then replace some of
  // those values with a start preset.
  InitOldOutputOptions(OO);
  OO.FileExt = QStringLiteral("mp4");
  OO.VideoCodec = QStringLiteral("mpeg4");
  OO.VideoBitrate = 572000;
  OO.FrameSize = QStringLiteral("320x240");
  OO.FrameRate = QStringLiteral("30");
  OO.AudioCodec = QStringLiteral("libmp3lame");
  OO.AudioSampleRate = 44100;
  OO.AudioBitrate = 192000;
  OO.AudioChannels = 2;
}

// Builds the name from the picture settings, or from the sound settings when video is disabled. An
// encoder missing from the name tables is shown under its own encoder name. The second size test
// is there because encoder names and display names are separate lists that only run in parallel.
QString TPreset::GetName() const {
  if (!OO.DisableVideo) {
    const int32_t i = IndexOfCodecName(VideoCodecNames, OO.VideoCodec);
    const QString name = i >= 0 && i < VideoCodecUserNames.size() ? VideoCodecUserNames[i] : OO.VideoCodec;
    return name + QStringLiteral(" (") + OO.FrameSize + QLatin1Char(')');
  }
  const int32_t i = IndexOfCodecName(AudioCodecNames, OO.AudioCodec);
  const QString name = i >= 0 && i < AudioCodecUserNames.size() ? AudioCodecUserNames[i] : OO.AudioCodec;
  // FLAC is lossless and its bit rate is no setting, so the word for automatic stands in place of
  // a number. Other encoders show kbit/s: 192000 becomes 192.
  if (OO.AudioCodec == QLatin1String("flac")) return name + QStringLiteral(" (") + TxtGeneralAuto + QLatin1Char(')');
  return name + QStringLiteral(" (") + QString::number(OO.AudioBitrate / 1000) + QLatin1Char(' ') + TxtUnitKbit +
         QLatin1Char(')');
}

QStringList TPreset::GetInfoStrings() const {
  QString line1, line2;
  const QString kbit = QString::number(OO.VideoBitrate / 1000);
  if (!OO.DisableVideo) {
    // The manager is null outside InitializeCodecs .. FinalizeCodecs; line1 then stays empty and
    // the sound name below starts the line without a comma.
    if (FormatManager) line1 = FormatManager->GetVideoCodecName(OO);
    // SetFrameSize has filled in real values, so size and bit rate can be shown as numbers. Before
    // that, a preset in an original-size or automatic mode shows the word for the mode, since its
    // stored numbers are not yet those of an export.
    if (IsSetAutoSettings) {
      line2 = OO.FrameSize + QStringLiteral(" (") + kbit + QLatin1Char(' ') + TxtUnitKbit + QLatin1Char(')');
    } else {
      line2 = FrameSizeMode == fsmOriginalSize ? TxtPreviewEffectOriginalSize : OO.FrameSize;
      if (VideoBitrateMode == vbmBitrate)
        line2 += QStringLiteral(" (") + kbit + QLatin1Char(' ') + TxtUnitKbit + QLatin1Char(')');
      else
        line2 += QLatin1Char(' ') + TxtPreviewEffectAuto;
    }
  }
  if (!OO.DisableAudio) {
    const QString audio = FormatManager ? FormatManager->GetAudioCodecName(OO) : OO.AudioCodec;
    line1 = line1.isEmpty() ? audio : line1 + QStringLiteral(", ") + audio;
    // The audio details take the place of the video's on the second line.
    const QString rate = FloatToStrF(OO.AudioSampleRate / 1000.0 - 0.05, ffFixed, 8, 1);
    line2 = rate + QStringLiteral(" KHz, ") +
            (OO.AudioCodec == QLatin1String("flac") ? TxtGeneralAuto : QString::number(OO.AudioBitrate / 1000) + TxtUnitKbit);
  }
  return {line1, line2};
}

// Grades a preset from 1 to 5. Sound alone is judged by sample rate for PCM and FLAC and by kbit/s
// otherwise: 127 gives 3, 128 to 192 give 4, and more gives 5. Video is judged by bits per pixel
// and frame, weighted by the encoder's factor and the frame size.
int32_t TPreset::GetQuality() const {
  if (OO.DisableVideo) {
    if (OO.AudioCodec == QLatin1String("pcm_s16le") || OO.AudioCodec == QLatin1String("flac")) {
      // Widened to 64 bits before abs, because the smallest int32_t has no positive counterpart in
      // 32 bits.
      const int64_t r = std::abs(static_cast<int64_t>(OO.AudioSampleRate));
      if (r <= 8000) return 1;
      if (r <= 22050) return 2;
      if (r <= 32000) return 3;
      if (r <= 40000) return 4;
      return 5;
    }
    const int64_t k = std::abs(static_cast<int64_t>(OO.AudioBitrate / 1000));
    if (k < 56) return 1;
    if (k < 96) return 2;
    if (k < 128) return 3;
    if (k <= 192) return 4;
    return 5;
  }
  QString rateText = OO.FrameRate;
  const qsizetype comma = rateText.indexOf(QLatin1Char(','));
  // A decimal comma is turned into the separator in force before parsing. Text that is no number
  // gives the fallback of 1 frame per second.
  if (comma >= 0) rateText[comma] = DecimalSeparator();
  const double fps = StrToFloatDefAnySep(rateText, 1.0);
  float f = 1.0f;
  VideoCodecFactor(OO.VideoCodec, f);
  const TPoint size = ParseSizeText(OO.FrameSize);
  // Size and rate are divisors below, so a missing size or a rate that is zero, negative or not
  // finite ends here with the lowest grade.
  if (size.X <= 0 || size.Y <= 0 || !(fps > 0) || !std::isfinite(fps)) return 1;
  // With a factor of 1, the start preset (572000 bit/s, 320x240, 30 fps) gives about 0.2483 bits
  // per pixel, times an index of 1.001, less 0.1111. That is 0.137, which falls below 0.192 and
  // grades 3.
  const double q = OO.VideoBitrate / (static_cast<double>(size.X) * size.Y) / fps * f *
                       FrameSizeQualityIndex(size.X, size.Y) -
                   0.1111;
  if (q < 0.03) return 1;
  if (q < 0.095) return 2;
  if (q < 0.192) return 3;
  if (q < 0.256) return 4;
  return 5;
}

// Fits the preset to a source of the given size and rate, touching just the fields whose mode asks
// for it. A preset with a fixed size, rate and bit rate keeps its record and only has
// IsSetAutoSettings turned on.
void TPreset::SetFrameSize(TPoint Size, float FrameRate) {
  if (FrameSizeMode == fsmOriginalSize) OO.FrameSize = SizeToText(Size);
  if (FrameRateMode == frmOriginalRate) OO.FrameRate = PointDecimals(FrameRate, 2);
  // The inverse of GetQuality: 0.3611 less its 0.1111 is 0.25, so a rate worked out here grades 4
  // for the same size and frame rate. With a factor of 1, 1280x720 at 25 fps gives 0.3611 * 921600
  // * 25 / 1.8 = 4622080. Changing a constant in one place shifts the grade in the other.
  if (VideoBitrateMode == vbmAuto) {
    float f = 1.0f;
    VideoCodecFactor(OO.VideoCodec.toLower(), f);
    const double v = 0.3611 * Size.X * static_cast<double>(Size.Y) * FrameRate / f / FrameSizeQualityIndex(Size.X, Size.Y);
    // The clamp comes before the conversion because turning a double outside the integer's range
    // into an integer is undefined. A result that is not finite, as from a factor of 0, becomes 0.
    const double r = std::isfinite(v) ? std::clamp(std::nearbyint(v), 0.0, 2147483647.0) : 0.0;
    // Whole division and multiplication round down to full kbit/s: 4622080 becomes 4622000.
    OO.VideoBitrate = static_cast<int32_t>(static_cast<int64_t>(r) / 1000 * 1000);
  }
  IsSetAutoSettings = true;
}

// Copies the settings but neither Parent nor IsSetAutoSettings. Parent decides who frees the
// preset, so the copy must keep the owner it was made with. A null source changes nothing.
void TPreset::CopyFrom(const TPreset* Preset) {
  if (!Preset) return;
  Default = Preset->Default;
  OO = Preset->OO;
  FirstFrameSize = Preset->FirstFrameSize;
  FrameSizeMode = Preset->FrameSizeMode;
  FrameRateMode = Preset->FrameRateMode;
  VideoBitrateMode = Preset->VideoBitrateMode;
}

// Writes the record as a child element of its own. The tag names are the contract with
// LoadFromXML, which reads the same names and falls back to a default for a tag it does not find,
// so a renamed tag loses its value in existing files. FirstFrameSize is not written; loading
// derives it from FrameSize.
void TPreset::SaveToXML(TProjectFile* F, TElementDocXML* ElementXML, const QString& ChildName) const {
  if (!F || !ElementXML) return;
  TElementDocXML* e = F->AddElementXML(ChildName, ElementXML);
  F->WriteBoolean(e, QStringLiteral("Default"), Default);
  F->WriteString(e, QStringLiteral("FileExt"), OO.FileExt);
  F->WriteString(e, QStringLiteral("ForceFormat"), OO.ForceFormat);
  F->WriteInteger(e, QStringLiteral("PacketSize"), OO.PacketSize);
  F->WriteInteger(e, QStringLiteral("MuxRate"), OO.MuxRate);
  F->WriteDouble(e, QStringLiteral("MuxDelay"), OO.MuxDelay);
  F->WriteDouble(e, QStringLiteral("MuxPreload"), OO.MuxPreload);
  F->WriteString(e, QStringLiteral("AudioCodec"), OO.AudioCodec);
  F->WriteString(e, QStringLiteral("AudioPreset"), OO.AudioPreset);
  F->WriteBoolean(e, QStringLiteral("DisableAudio"), OO.DisableAudio);
  F->WriteInteger(e, QStringLiteral("AudioVolume"), OO.AudioVolume);
  F->WriteInteger(e, QStringLiteral("AudioChannels"), OO.AudioChannels);
  F->WriteInteger(e, QStringLiteral("AudioSampleRate"), OO.AudioSampleRate);
  F->WriteInteger(e, QStringLiteral("AudioBitrate"), OO.AudioBitrate);
  F->WriteInteger(e, QStringLiteral("AudioBitRateTolerance"), OO.AudioBitRateTolerance);
  F->WriteString(e, QStringLiteral("AudioLanguage"), OO.AudioLanguage);
  F->WriteInteger(e, QStringLiteral("AudioSyncMethod"), OO.AudioSyncMethod);
  F->WriteString(e, QStringLiteral("AudioTag"), OO.AudioTag);
  F->WriteString(e, QStringLiteral("VideoCodec"), OO.VideoCodec);
  F->WriteString(e, QStringLiteral("VideoPreset"), OO.VideoPreset);
  F->WriteBoolean(e, QStringLiteral("DisableVideo"), OO.DisableVideo);
  F->WriteString(e, QStringLiteral("FrameRate"), OO.FrameRate);
  F->WriteString(e, QStringLiteral("FrameSize"), OO.FrameSize);
  F->WriteString(e, QStringLiteral("FrameAspectRatio"), OO.FrameAspectRatio);
  F->WriteInteger(e, QStringLiteral("GroupPictureSize"), OO.GroupPictureSize);
  F->WriteInteger(e, QStringLiteral("VideoBitrate"), OO.VideoBitrate);
  F->WriteInteger(e, QStringLiteral("VideoMaxRate"), OO.VideoMaxRate);
  F->WriteInteger(e, QStringLiteral("VideoMinRate"), OO.VideoMinRate);
  F->WriteInteger(e, QStringLiteral("VideoBitRateTolerance"), OO.VideoBitRateTolerance);
  F->WriteInteger(e, QStringLiteral("VideoBufSize"), OO.VideoBufSize);
  F->WriteInteger(e, QStringLiteral("VideoSyncMethod"), OO.VideoSyncMethod);
  F->WriteString(e, QStringLiteral("VideoTag"), OO.VideoTag);
  F->WriteString(e, QStringLiteral("VideoLanguage"), OO.VideoLanguage);
  F->WriteString(e, QStringLiteral("SubtitleCodec"), OO.SubtitleCodec);
  F->WriteString(e, QStringLiteral("SubtitlePreset"), OO.SubtitlePreset);
  F->WriteBoolean(e, QStringLiteral("DisableSubtitle"), OO.DisableSubtitle);
  F->WriteString(e, QStringLiteral("SubtitleLanguage"), OO.SubtitleLanguage);
  F->WriteBoolean(e, QStringLiteral("InputSync"), OO.InputSync);
  F->WriteBoolean(e, QStringLiteral("CopyTimestamp"), OO.CopyTimestamp);
  F->WriteInteger(e, QStringLiteral("TargetType"), OO.TargetType);
  F->WriteInteger(e, QStringLiteral("NormType"), OO.NormType);
  F->WriteInteger(e, QStringLiteral("NormDefault"), OO.NormDefault);
  F->WriteString(e, QStringLiteral("ExtOptions"), OO.ExtOptions);
  F->WriteInteger(e, QStringLiteral("Tag"), OO.Tag);
  F->WriteInteger(e, QStringLiteral("FSM"), FrameSizeMode);
  F->WriteInteger(e, QStringLiteral("FRM"), FrameRateMode);
  F->WriteInteger(e, QStringLiteral("VBM"), VideoBitrateMode);
}

// Works in three steps: read each tag with a default, let CheckRecord reset what is out of range,
// then adapt old codec and container combinations. The order matters, since the last step compares
// exact codec names and sizes and expects a checked record.
void TPreset::LoadFromXML(TProjectFile* F, TElementDocXML* ElementXML, const QString& ChildName) {
  InitOldOutputOptions(OO);
  const QString file = FileOf(F);
  TElementDocXML* e = Child(ElementXML, ChildName);
  if (F && e) {
    const TOldOutputOptions r;
    auto str = [&](const char* tag, const QString& def) { return F->ReadString(e, QLatin1String(tag), def); };
    auto num = [&](const char* tag, int32_t def) { return ReadInt32(F, e, QLatin1String(tag), def); };
    auto flag = [&](const char* tag, bool def) { return F->ReadBoolean(e, QLatin1String(tag), def); };
    // Sorts out values that are not finite or are too large before narrowing to float, without a
    // report. The real limits for the delays follow in CheckRecord.
    auto real = [&](const char* tag, float def) {
      const double v = F->ReadDouble(e, QLatin1String(tag), def);
      return std::isfinite(v) && std::abs(v) < 1e6 ? static_cast<float>(v) : def;
    };
    Default = flag("Default", false);
    OO.FileExt = str("FileExt", r.FileExt);
    OO.ForceFormat = str("ForceFormat", r.ForceFormat);
    OO.PacketSize = num("PacketSize", r.PacketSize);
    OO.MuxRate = num("MuxRate", r.MuxRate);
    OO.MuxDelay = real("MuxDelay", r.MuxDelay);
    OO.MuxPreload = real("MuxPreload", r.MuxPreload);
    OO.AudioCodec = str("AudioCodec", r.AudioCodec);
    OO.AudioPreset = str("AudioPreset", r.AudioPreset);
    OO.DisableAudio = flag("DisableAudio", r.DisableAudio);
    OO.AudioVolume = num("AudioVolume", r.AudioVolume);
    OO.AudioChannels = num("AudioChannels", r.AudioChannels);
    OO.AudioSampleRate = num("AudioSampleRate", r.AudioSampleRate);
    OO.AudioBitrate = num("AudioBitrate", r.AudioBitrate);
    OO.AudioBitRateTolerance = num("AudioBitRateTolerance", r.AudioBitRateTolerance);
    OO.AudioLanguage = str("AudioLanguage", r.AudioLanguage);
    OO.AudioSyncMethod = num("AudioSyncMethod", r.AudioSyncMethod);
    OO.AudioTag = str("AudioTag", r.AudioTag);
    OO.VideoCodec = str("VideoCodec", r.VideoCodec);
    OO.VideoPreset = str("VideoPreset", r.VideoPreset);
    OO.DisableVideo = flag("DisableVideo", r.DisableVideo);
    // Read as a number although it is written as text, which ensures that FrameRate ends up
    // numeric.
    double rate = F->ReadDouble(e, QStringLiteral("FrameRate"), 24);
    // Written as a negated range so that NaN, for which each comparison is false, is caught as
    // well.
    if (!(rate > 0 && rate <= 1000)) {
      if (Child(e, QStringLiteral("FrameRate"))) Refuse(file, QStringLiteral("\"FrameRate\" out of range, reset"));
      rate = 24;
    }
    // A decimal comma written here is replaced by a point after the reading.
    OO.FrameRate = FloatToStr(rate);
    OO.FrameSize = str("FrameSize", r.FrameSize);
    OO.FrameAspectRatio = str("FrameAspectRatio", r.FrameAspectRatio);
    OO.GroupPictureSize = num("GroupPictureSize", r.GroupPictureSize);
    OO.VideoBitrate = num("VideoBitrate", r.VideoBitrate);
    OO.VideoMaxRate = num("VideoMaxRate", r.VideoMaxRate);
    OO.VideoMinRate = num("VideoMinRate", r.VideoMinRate);
    OO.VideoBitRateTolerance = num("VideoBitRateTolerance", r.VideoBitRateTolerance);
    OO.VideoBufSize = num("VideoBufSize", r.VideoBufSize);
    OO.VideoSyncMethod = num("VideoSyncMethod", r.VideoSyncMethod);
    OO.VideoTag = str("VideoTag", r.VideoTag);
    OO.VideoLanguage = str("VideoLanguage", r.VideoLanguage);
    OO.SubtitleCodec = str("SubtitleCodec", r.SubtitleCodec);
    OO.SubtitlePreset = str("SubtitlePreset", r.SubtitlePreset);
    OO.DisableSubtitle = flag("DisableSubtitle", r.DisableSubtitle);
    OO.SubtitleLanguage = str("SubtitleLanguage", r.SubtitleLanguage);
    OO.InputSync = flag("InputSync", r.InputSync);
    OO.CopyTimestamp = flag("CopyTimestamp", r.CopyTimestamp);
    OO.TargetType = ReadOrdinal(F, e, QStringLiteral("TargetType"), r.TargetType, ttDVD);
    OO.NormType = ReadOrdinal(F, e, QStringLiteral("NormType"), r.NormType, ntNTSC);
    OO.NormDefault = ReadOrdinal(F, e, QStringLiteral("NormDefault"), r.NormDefault, ntNTSC);
    OO.ExtOptions = str("ExtOptions", r.ExtOptions);
    OO.Tag = num("Tag", r.Tag);
    FrameSizeMode = ReadOrdinal(F, e, QStringLiteral("FSM"), fsmSize, fsmOriginalSize);
    FrameRateMode = ReadOrdinal(F, e, QStringLiteral("FRM"), frmRate, frmOriginalRate);
    VideoBitrateMode = ReadOrdinal(F, e, QStringLiteral("VBM"), vbmBitrate, vbmAuto);
    CheckRecord(file, OO);
  } else {
    // Without the element the record keeps the values of InitOldOutputOptions with a rate of 24.
    // The three mode fields are not touched on this path.
    Default = false;
    OO.FrameRate = FloatToStr(24);
  }
  // Remembers the size as loaded. TPreset::SetFrameSize and the device's rescaling overwrite
  // OO.FrameSize, and the rescaling starts from this value each time, so repeated calls do not
  // build on one another.
  FirstFrameSize = ParseSizeText(OO.FrameSize);

  // Fix-ups of records written by older versions.
  OO.FrameRate.replace(QLatin1Char(','), QLatin1Char('.'));
  // Has to run before the H.263 rules below, which look for "libfaac": an "aac" left as it is in a
  // 3gp record would be taken for an unsuitable codec and turned into AMR.
  if (OO.AudioCodec == QLatin1String("aac")) OO.AudioCodec = QStringLiteral("libfaac");
  // Plain H.263 is kept for the three sizes listed; others become "h263p". The sound rules that
  // follow apply to both outcomes. 640x480 with "libmp3lame" in 3gp, for example, becomes "h263p"
  // in avi.
  if (OO.VideoCodec == QLatin1String("h263")) {
    if (OO.FrameSize != QLatin1String("128x96") && OO.FrameSize != QLatin1String("176x144") &&
        OO.FrameSize != QLatin1String("352x288"))
      OO.VideoCodec = QStringLiteral("h263p");
    if (OO.AudioCodec == QLatin1String("libmp3lame") && OO.FileExt == QLatin1String("3gp")) {
      OO.FileExt = QStringLiteral("avi");
    } else if (OO.AudioCodec != QLatin1String("libopencore_amrnb") && OO.AudioCodec != QLatin1String("libfaac") &&
               OO.FileExt == QLatin1String("3gp")) {
      // The four fields change together: the encoder is set to AMR narrowband, which works with
      // mono sound at 8000 Hz, and 12200 bit/s is one of its rates.
      OO.AudioCodec = QStringLiteral("libopencore_amrnb");
      OO.AudioChannels = 1;
      OO.AudioSampleRate = 8000;
      OO.AudioBitrate = 12200;
    } else if (OO.AudioCodec != QLatin1String("libmp3lame") && OO.FileExt != QLatin1String("3gp")) {
      // Reached, for example, by "h263" with "libfaac" in an avi record: the codecs stay and the
      // container changes.
      OO.FileExt = QStringLiteral("3gp");
    }
  }
}

// ---- TDevicePresets ----

TDevicePresets::TDevicePresets(TGroupDevices* AParent) : Parent(AParent), IconImage(std::make_unique<TBitmap32>()) {}

TDevicePresets::~TDevicePresets() { ClearPresets(); }

// Brings the device back to an empty state but keeps the bitmap object, so a pointer to IconImage
// stays valid and only its size drops to nothing. LoadFromPath uses this on LastDevice before the
// groups it may point to are freed.
void TDevicePresets::Reset() {
  ClearPresets();
  Parent = nullptr;
  FullName.clear();
  ShortName.clear();
  IconFile.clear();
  IconImage->SetSize(0, 0);
  FMaxFrameSize.clear();
}

// Stores the pointer and leaves Parent alone. The device frees a preset later only if its Parent
// is this device; one with another Parent is just referred to and must outlive its place in the
// list.
int32_t TDevicePresets::AddPreset(TPreset* Preset) {
  if (!Preset) return -1;
  FPresets.push_back(Preset);
  return CountPresets() - 1;
}

TPreset* TDevicePresets::GetPreset(int32_t Index) const {
  return Index >= 0 && Index < CountPresets() ? FPresets[static_cast<size_t>(Index)] : nullptr;
}

// Takes a preset out of the list and hands it to the caller if this device owned it. Null has two
// meanings: there was no such index, or the preset belongs elsewhere and has merely been dropped
// from the list. Ignoring the result frees an owned preset.
std::unique_ptr<TPreset> TDevicePresets::DelPreset(int32_t Index) {
  TPreset* p = GetPreset(Index);
  if (!p) return nullptr;
  FPresets.erase(FPresets.begin() + Index);
  if (p->Parent == this) return std::unique_ptr<TPreset>(p);
  return nullptr;
}

void TDevicePresets::MovePreset(int32_t OldIndex, int32_t NewIndex) {
  TPreset* p = GetPreset(OldIndex);
  if (!p) return;
  FPresets.erase(FPresets.begin() + OldIndex);
  // NewIndex counts in the list after the removal and is limited to its ends. Moving 0 to 2 in A,
  // B, C gives B, C, A.
  NewIndex = std::clamp(NewIndex, 0, CountPresets());
  FPresets.insert(FPresets.begin() + NewIndex, p);
}

void TDevicePresets::ClearPresets() {
  std::vector<TPreset*> list;
  // The member list is emptied before the first delete, so it does not hold a freed preset at any
  // time.
  list.swap(FPresets);
  for (TPreset* p : list)
    if (p->Parent == this) delete p;
}

// The first marked preset wins if several are marked, which a file can bring about. With no mark
// the first preset counts as the default, and -1 means the list is empty.
int32_t TDevicePresets::GetDefaultPreset() const {
  for (int32_t i = 0; i < CountPresets(); ++i)
    if (FPresets[static_cast<size_t>(i)]->Default) return i;
  return FPresets.empty() ? -1 : 0;
}

void TDevicePresets::SetDefaultPreset(int32_t Index) {
  // An unknown index leaves the marks as they were. A valid one clears them first, so just one
  // preset stays marked.
  if (!GetPreset(Index)) return;
  for (TPreset* p : FPresets) p->Default = false;
  FPresets[static_cast<size_t>(Index)]->Default = true;
}

// Takes the largest width and the largest height separately, so the result need not be the size of
// one preset: 1920x800 and 1440x1080 give 1920x1080. An empty CodecName takes in every preset.
TPoint TDevicePresets::GetMaxFrameSize(const QString& CodecName) const {
  static const QStringList uncapped = {QStringLiteral("mpeg4"),   QStringLiteral("libvpx"),  QStringLiteral("libvpx-vp9"),
                                       QStringLiteral("wmv1"),    QStringLiteral("wmv2"),    QStringLiteral("libx265"),
                                       QStringLiteral("libxvid"), QStringLiteral("msmpeg4"), QStringLiteral("flv"),
                                       QStringLiteral("mjpeg")};
  // Encoders outside the list are limited to 1920x1080: a preset of 3840x2160 counts in full for
  // "libx265" but as 1920x1080 for an encoder not named here. The empty name is not in the list
  // either, so the size over all codecs is limited too.
  const bool cap = !uncapped.contains(CodecName);
  TPoint result{0, 0};
  for (const TPreset* p : FPresets) {
    if (!CodecName.isEmpty() && p->OO.VideoCodec != CodecName) continue;
    TPoint s = ParseSizeText(p->OO.FrameSize);
    if (cap) {
      s.X = std::min(s.X, 1920);
      s.Y = std::min(s.Y, 1080);
    }
    result.X = std::max(result.X, s.X);
    result.Y = std::max(result.Y, s.Y);
  }
  return result;
}

QString TDevicePresets::GetMaxFrameSizeString() const { return SizeToText(GetMaxFrameSize(QString())); }

// Works out the stored size text from the presets, here without the limit of GetMaxFrameSize. If
// the presets yield no width or no height, the text already held is used, so a size read from a
// file survives a device without usable presets.
void TDevicePresets::UpdateMaxFrameSize() {
  TPoint m{0, 0};
  for (const TPreset* p : FPresets) {
    const TPoint s = ParseSizeText(p->OO.FrameSize);
    m.X = std::max(m.X, s.X);
    m.Y = std::max(m.Y, s.Y);
  }
  if (m.X == 0 || m.Y == 0) m = ParseSizeText(FMaxFrameSize);
  FMaxFrameSize = SizeToText(m);
}

bool TDevicePresets::CodecExist(const QString& CodecName) const {
  if (CodecName.isEmpty()) return false;
  for (const TPreset* p : FPresets)
    if (p->OO.VideoCodec == CodecName) return true;
  return false;
}

void TDevicePresets::SetFrameSize(TPoint Size, float FrameRate, bool CheckSize) {
  // Rescaling is limited to groups of section 2 and needs a positive size, since the height is a
  // divisor below.
  bool rescale = CheckSize && Parent && Parent->Section == 2 && Parent->Parent && Size.X > 0 && Size.Y > 0;
  if (rescale) {
    const int32_t index = Parent->Parent->FindGroup(Parent->Name);
    // The last group of the section is left out and keeps its preset sizes.
    rescale = index != Parent->Parent->CountGroups() - 1;
  }
  for (TPreset* p : FPresets) {
    if (rescale) {
      const float r = static_cast<float>(Size.X) / static_cast<float>(Size.Y);
      int64_t h = p->FirstFrameSize.Y;
      // Keeps the preset's height and fits the width to the shape of the source, rounded to a
      // multiple of 8. For a preset of 320x240 and a source of 1920x1080 that is Round(53.33) * 8,
      // so 424x240.
      int64_t w = Round(h * static_cast<double>(r) / 8) * 8;
      if (w > 1920) {
        w = 1920;
        h = Round(1920 / static_cast<double>(r) / 8) * 8;
      }
      if (h > 1080) {
        h = 1920;
        w = Round(1920 * static_cast<double>(r) / 8) * 8;
      }
      p->OO.FrameSize = QStringLiteral("%1x%2").arg(w).arg(h);
    }
    // Runs after the rescaling, so a preset in the original-size mode ends with Size itself and
    // not with the rescaled size.
    p->SetFrameSize(Size, FrameRate);
  }
}

// Makes a deep copy: each preset is created anew with this device as its Parent, so the source can
// be freed or changed afterwards. Parent is taken over from the source, which tells where the copy
// comes from but does not put it into that group's list. A null source just empties the preset
// list.
void TDevicePresets::CopyFrom(const TDevicePresets* Device) {
  ClearPresets();
  if (!Device || Device == this) return;
  Parent = Device->Parent;
  FullName = Device->FullName;
  ShortName = Device->ShortName;
  IconFile = Device->IconFile;
  IconImage->Assign(*Device->IconImage);
  FMaxFrameSize = Device->FMaxFrameSize;
  // The preset list is still empty at this point, so this only passes the copied size text through
  // the parser and back.
  UpdateMaxFrameSize();
  for (const TPreset* p : Device->FPresets) {
    auto copy = std::make_unique<TPreset>(this);
    copy->CopyFrom(p);
    AddPreset(copy.release());
  }
}

void TDevicePresets::GetPresetNames(QStringList* Strings) const {
  if (!Strings) return;
  Strings->clear();
  for (const TPreset* p : FPresets) *Strings << p->GetName();
}

namespace VxPresets {
// Keeps the order of first appearance, which is the order the lists of codecs and sizes are shown
// in.
void AddUnique(QStringList& Strings, const QString& Text) {
  if (!Strings.contains(Text)) Strings << Text;
}
}  // namespace VxPresets

void TDevicePresets::GetVideoCodecList(QStringList& Strings) const {
  Strings.clear();
  for (const TPreset* p : FPresets) AddUnique(Strings, p->OO.VideoCodec);
}
void TDevicePresets::GetAudioCodecList(QStringList& Strings) const {
  Strings.clear();
  for (const TPreset* p : FPresets) AddUnique(Strings, p->OO.AudioCodec);
}
void TDevicePresets::GetVideoSizeList(QStringList& Strings) const {
  Strings.clear();
  for (const TPreset* p : FPresets) AddUnique(Strings, p->OO.FrameSize);
}

// Clears IconFile when the file is not there, so a name that remains after this call belonged to a
// file that existed.
void TDevicePresets::LoadIcon() {
  if (!IconFile.isEmpty() && QFileInfo(IconFile).isFile())
    LoadPictureToBitmap32(IconImage.get(), IconFile, 0, 0);
  else
    IconFile.clear();
}

void TDevicePresets::LoadIcon(TPreviewIconsManager* PreviewIconsManager90x90, const TPreviewIconPos& Pos) {
  if (PreviewIconsManager90x90) PreviewIconsManager90x90->GetImage(Pos, IconImage.get());
}

// Resizes a copy, so the device keeps its picture in full size for later calls and for saving. A
// button gets the short name as well; an image gets the picture alone, and an object of another
// kind is left unchanged.
void TDevicePresets::SetIconTo(QObject* Dst, bool SmallSize) const {
  if (!Dst) return;
  TBitmap32 copy;
  copy.Assign(*IconImage);
  const int32_t side = SmallSize ? 41 : 60;
  if (!copy.Empty()) PlxResizeBitmap32(&copy, side, side, true);
  if (auto* button = qobject_cast<QAbstractButton*>(Dst)) {
    button->setText(ShortName);
    button->setIcon(copy.Empty() ? QIcon() : QIcon(QPixmap::fromImage(copy.ToImage())));
    button->setIconSize(QSize(copy.Width(), copy.Height()));
  } else if (auto* image = qobject_cast<TImage*>(Dst)) {
    image->SetPicture(TPicture(copy.ToImage()));
    image->update();
  }
}

// The key that PresetIconFileName hashes for the icon's file. It contains the names of the group
// and the device, so renaming either one leads to another file. Without a group there is no key,
// and both saving and loading pass over the icon file.
QString TDevicePresets::IconKey() const {
  return Parent ? Parent->Name + QStringLiteral(" - ") + FullName : QString();
}

// Writes the device under "Device" and its number. With an icon manager the picture goes into a
// shared sheet and its place is stored in the Prev tags; without one it becomes a png beside the
// file. GroupIndex is only tested for being negative and is not written.
void TDevicePresets::SaveToXML(TProjectFile* F, TElementDocXML* ElementXML, int32_t GroupIndex, int32_t DeviceIndex,
                               TPreviewIconsManager* Icons90, bool IconFileSave) const {
  if (!F || !ElementXML || GroupIndex < 0 || DeviceIndex < 0) return;
  TElementDocXML* e = F->AddElementXML(QStringLiteral("Device") + QString::number(DeviceIndex), ElementXML);
  if (IconFileSave) {
    if (Icons90) {
      const TPreviewIconPos pos = Icons90->AddImage(IconImage.get());
      F->WriteInteger(e, QStringLiteral("PrevX"), pos.X);
      F->WriteInteger(e, QStringLiteral("PrevY"), pos.Y);
      F->WriteInteger(e, QStringLiteral("PrevW"), pos.W);
      F->WriteInteger(e, QStringLiteral("PrevH"), pos.H);
      F->WriteInteger(e, QStringLiteral("PrevIdx"), pos.IndexFile);
    } else if (Parent) {
      SaveIconPicture(IconImage.get(), IconFile, FolderOf(F) + PresetIconFileName(IconKey()));
    }
  }
  F->WriteString(e, QStringLiteral("FullName"), FullName);
  F->WriteString(e, QStringLiteral("ShortName"), ShortName);
  // The numbering gives each preset its own tag, which LoadFromXML needs because it looks presets
  // up by name.
  for (int32_t i = 0; i < CountPresets(); ++i)
    FPresets[static_cast<size_t>(i)]->SaveToXML(F, e, QStringLiteral("Preset") + QString::number(i));
  F->WriteString(e, QStringLiteral("MFS"), FMaxFrameSize);
}

namespace VxPresets {
TPreviewIconPos ReadIconPos(TProjectFile* F, TElementDocXML* e) {
  TPreviewIconPos pos;
  pos.X = ReadInt32(F, e, QStringLiteral("PrevX"), 0);
  pos.Y = ReadInt32(F, e, QStringLiteral("PrevY"), 0);
  pos.W = ReadInt32(F, e, QStringLiteral("PrevW"), 0);
  pos.H = ReadInt32(F, e, QStringLiteral("PrevH"), 0);
  pos.IndexFile = ReadInt32(F, e, QStringLiteral("PrevIdx"), 1);
  return pos;
}
}  // namespace VxPresets

// Reads what SaveToXML wrote, replacing the present presets. Parent has to be set before the call
// if the icon lies in a file of its own, because its name is built from the group's name and the
// FullName read here.
void TDevicePresets::LoadFromXML(TProjectFile* F, TElementDocXML* ElementXML, int32_t GroupIndex, int32_t DeviceIndex,
                                 TPreviewIconsManager* Icons90) {
  if (!F || !ElementXML || GroupIndex < 0 || DeviceIndex < 0) return;
  ClearPresets();
  const QString name = QStringLiteral("Device") + QString::number(DeviceIndex);
  TElementDocXML* e = Child(ElementXML, name);
  if (!e) {
    Refuse(FileOf(F), QStringLiteral("\"%1\" missing").arg(name));
    return;
  }
  FullName = F->ReadString(e, QStringLiteral("FullName"), QStringLiteral("???"));
  ShortName = F->ReadString(e, QStringLiteral("ShortName"), QStringLiteral("???"));
  for (TElementDocXML* child : e->Elements()) {
    if (!child->Name().contains(QLatin1String("Preset"))) continue;
    // Held by a smart pointer until it is in the list, so an exception during reading does not
    // leak it.
    auto preset = std::make_unique<TPreset>(this);
    preset->LoadFromXML(F, e, child->Name());
    AddPreset(preset.release());
  }
  FMaxFrameSize = F->ReadString(e, QStringLiteral("MFS"), QString());
  // Comes after the presets and the "MFS" text are read: sizes of the presets win, and the text
  // counts only when they give none.
  UpdateMaxFrameSize();
  // The tag tells the two icon forms apart. When it is present but no manager was passed, the
  // picture stays as it is.
  if (Child(e, QStringLiteral("PrevX"))) {
    const TPreviewIconPos pos = ReadIconPos(F, e);
    if (Icons90) {
      Icons90->GetImage(pos, IconImage.get());
      if (IconImage->Empty()) Refuse(FileOf(F), QStringLiteral("the icon of \"%1\" lies outside its sheet").arg(name));
    }
  } else if (Parent) {
    const QString icon = FolderOf(F) + PresetIconFileName(IconKey());
    if (QFileInfo(icon).isFile()) {
      IconFile = icon;
      LoadIcon();
    }
  }
}

// Reads a single exported device from a "PresetData" file. A missing file is passed over without a
// report; other failures are reported by Refuse and do not throw. The device may hold part of the
// data when reading breaks off.
void TDevicePresets::LoadFromFile(const QString& FileName, TSectionGroups* SectionGroups) {
  if (!QFileInfo(FileName).isFile()) return;
  try {
    TProjectFile f;
    f.SetFileName(FileName);
    f.OpenFile(true, 0, true);
    TElementDocXML* root = f.GetRoot();
    if (!root || root->Name() != QLatin1String("PresetData")) {
      Refuse(FileName, QStringLiteral("no \"PresetData\" root"));
      return;
    }
    TElementDocXML* data = Child(root, QStringLiteral("Data"));
    if (!data) {
      Refuse(FileName, QStringLiteral("no \"Data\""));
      return;
    }
    LoadFromXML(&f, data, 0, 0, nullptr);
    const QString group = f.ReadString(data, QStringLiteral("GroupName"), QString());
    // A group name in the file decides the Parent anew, and a name not found in SectionGroups
    // gives null. Without a name the Parent stays as the caller set it. The device is not added to
    // the group's list here.
    if (!group.isEmpty()) Parent = SectionGroups ? SectionGroups->GetGroup(SectionGroups->FindGroup(group)) : nullptr;
  } catch (const std::exception&) {
    Refuse(FileName, QStringLiteral("cannot be read"));
  }
}

// Counterpart of LoadFromFile: one "Device0" under "Data" and the group by name. The picture is
// not saved with it. Failures come back as false instead of an exception.
bool TDevicePresets::SaveToFile(const QString& FileName) const {
  try {
    TProjectFile f;
    f.SetFileName(FileName);
    f.OpenFile(false, 0, false);
    TElementDocXML* root = f.AddElementXML(QStringLiteral("PresetData"));
    TElementDocXML* data = f.AddElementXML(QStringLiteral("Data"), root);
    SaveToXML(&f, data, 0, 0, nullptr, false);
    if (Parent) f.WriteString(data, QStringLiteral("GroupName"), Parent->Name);
    f.FlushXML();
    f.CloseFile();
    return true;
  } catch (const std::exception&) {
    Refuse(FileName, QStringLiteral("cannot be written"));
    return false;
  }
}

// ---- TGroupDevices ----

TGroupDevices::TGroupDevices(TSectionGroups* AParent) : Parent(AParent), IconImage(std::make_unique<TBitmap32>()) {}

TGroupDevices::~TGroupDevices() {
  IconImage.reset();
  ClearDevices();
}

// Refuses a name already used as the full or short name of an entry, ignoring case, and gives -1.
// The new device has this group as its Parent and is therefore owned by it.
int32_t TGroupDevices::AddDevice(const QString& AName) {
  if (FindDevice(AName) >= 0) return -1;
  auto* d = new TDevicePresets(this);
  d->FullName = AName;
  d->ShortName = AName;
  FDevices.push_back(d);
  return CountDevices() - 1;
}

// Adds a pointer without looking for duplicates and without touching Parent. This is how the
// search results and the recent list refer to devices that other groups own.
int32_t TGroupDevices::AddDevice(TDevicePresets* NewDevice) {
  if (!NewDevice) return -1;
  FDevices.push_back(NewDevice);
  return CountDevices() - 1;
}

bool TGroupDevices::InsertDevice(int32_t Index, TDevicePresets* NewDevice) {
  if (!NewDevice) return false;
  FDevices.insert(FDevices.begin() + std::clamp(Index, 0, CountDevices()), NewDevice);
  return true;
}

// The new place counts after the removal and is limited to the ends of the list, so a move to a
// large index goes to the end.
bool TGroupDevices::MoveDevice(int32_t OldIndex, int32_t NewIndex) {
  TDevicePresets* d = GetDevice(OldIndex);
  if (!d) return false;
  FDevices.erase(FDevices.begin() + OldIndex);
  FDevices.insert(FDevices.begin() + std::clamp(NewIndex, 0, CountDevices()), d);
  return true;
}

TDevicePresets* TGroupDevices::GetDevice(int32_t Index) const {
  return Index >= 0 && Index < CountDevices() ? FDevices[static_cast<size_t>(Index)] : nullptr;
}

// Removes the entry and frees the device only when this group is its Parent. True therefore means
// removed from the list, not deleted.
bool TGroupDevices::DelDevice(int32_t Index) {
  TDevicePresets* d = GetDevice(Index);
  if (!d) return false;
  FDevices.erase(FDevices.begin() + Index);
  if (d->Parent == this) delete d;
  return true;
}

// Matches either name without regard to case and returns the first hit, so an entry whose short
// name equals the full name of a later one hides it.
int32_t TGroupDevices::FindDevice(const QString& AName) const {
  const QString name = AName.toLower();
  for (int32_t i = 0; i < CountDevices(); ++i) {
    const TDevicePresets* d = FDevices[static_cast<size_t>(i)];
    if (d->FullName.toLower() == name || d->ShortName.toLower() == name) return i;
  }
  return -1;
}

int32_t TGroupDevices::FindDevice(const TDevicePresets* Device) const {
  const auto it = std::find(FDevices.begin(), FDevices.end(), Device);
  return it == FDevices.end() ? -1 : static_cast<int32_t>(it - FDevices.begin());
}

bool TGroupDevices::ClearDevices() {
  if (FDevices.empty()) return false;
  std::vector<TDevicePresets*> list;
  list.swap(FDevices);
  for (TDevicePresets* d : list)
    if (d->Parent == this) delete d;
  return true;
}

// Drops the entries that belong to Group without freeing them. It reads each device's Parent, so
// it must run while the devices of Group still exist. A group asked about itself keeps its
// entries, since dropping owned devices here would leak them.
void TGroupDevices::DropReferencesTo(const TGroupDevices* Group) {
  std::erase_if(FDevices, [&](TDevicePresets* d) { return d->Parent == Group && Group != this; });
}

void TGroupDevices::LoadIcon() {
  if (!IconFile.isEmpty() && QFileInfo(IconFile).isFile())
    LoadPictureToBitmap32(IconImage.get(), IconFile, 0, 0);
  else
    IconFile.clear();
}

void TGroupDevices::LoadIcon(TPreviewIconsManager* PreviewIconsManager16x16, const TPreviewIconPos& Pos) {
  if (PreviewIconsManager16x16) PreviewIconsManager16x16->GetImage(Pos, IconImage.get());
}

// Writes the group with its devices. The section number goes into the group itself, and loading
// uses it to put the group back in place. The icon follows the same two forms as for a device, but
// its file name is made from the group's name alone.
void TGroupDevices::SaveToXML(TProjectFile* F, TElementDocXML* ElementXML, int32_t GroupIndex,
                              TPreviewIconsManager* Icons16, TPreviewIconsManager* Icons90) const {
  if (!F || !ElementXML || GroupIndex < 0) return;
  TElementDocXML* e = F->AddElementXML(QStringLiteral("Group") + QString::number(GroupIndex), ElementXML);
  F->WriteString(e, QStringLiteral("Name"), Name);
  F->WriteInteger(e, QStringLiteral("Section"), Section);
  F->WriteInteger(e, QStringLiteral("DCount"), CountDevices());
  for (int32_t j = 0; j < CountDevices(); ++j) FDevices[static_cast<size_t>(j)]->SaveToXML(F, e, GroupIndex, j, Icons90, true);
  if (Icons16) {
    const TPreviewIconPos pos = Icons16->AddImage(IconImage.get());
    F->WriteInteger(e, QStringLiteral("PrevX"), pos.X);
    F->WriteInteger(e, QStringLiteral("PrevY"), pos.Y);
    F->WriteInteger(e, QStringLiteral("PrevW"), pos.W);
    F->WriteInteger(e, QStringLiteral("PrevH"), pos.H);
    F->WriteInteger(e, QStringLiteral("PrevIdx"), pos.IndexFile);
  } else {
    SaveIconPicture(IconImage.get(), IconFile, FolderOf(F) + PresetIconFileName(Name));
  }
}

void TGroupDevices::LoadFromXML(TProjectFile* F, TElementDocXML* ElementXML, int32_t GroupIndex,
                                TPreviewIconsManager* Icons16, TPreviewIconsManager* Icons90) {
  // Section -1 marks a group that could not be read; LoadFromPath drops such groups. The devices
  // are not cleared here, so a group that is loaded again has to be emptied first, as LoadFromPath
  // does with the user group.
  Section = -1;
  Name.clear();
  if (!F || !ElementXML || GroupIndex < 0) return;
  const QString name = QStringLiteral("Group") + QString::number(GroupIndex);
  TElementDocXML* e = Child(ElementXML, name);
  if (!e) {
    Refuse(FileOf(F), QStringLiteral("\"%1\" missing").arg(name));
    return;
  }
  Name = F->ReadString(e, QStringLiteral("Name"), e->Name());
  Section = ReadInt32(F, e, QStringLiteral("Section"), -1);
  const int32_t stated = ReadInt32(F, e, QStringLiteral("DCount"), 0);
  // Each device needs an element of its own, so the number of child elements bounds the count: a
  // stated 500 in a group with 12 children runs the loop 12 times and is reported.
  const int32_t count = std::clamp(stated, 0, static_cast<int32_t>(e->Elements().size()));
  if (count != stated) Refuse(FileOf(F), QStringLiteral("\"%1\" states %2 entries").arg(name).arg(stated));
  for (int32_t j = 0; j < count; ++j) {
    auto* d = new TDevicePresets(this);
    // The device joins the list before it is read, so the group already owns it if the reading
    // throws.
    FDevices.push_back(d);
    d->LoadFromXML(F, e, GroupIndex, j, Icons90);
  }
  if (Child(e, QStringLiteral("PrevX"))) {
    if (Icons16) {
      Icons16->GetImage(ReadIconPos(F, e), IconImage.get());
      if (IconImage->Empty()) Refuse(FileOf(F), QStringLiteral("the icon of \"%1\" lies outside its sheet").arg(name));
    }
  } else {
    // Sets the expected name without testing it, since LoadIcon clears it again when there is no
    // such file.
    IconFile = FolderOf(F) + PresetIconFileName(Name);
    LoadIcon();
  }
}

// ---- TSectionGroups ----

TSectionGroups::TSectionGroups(TDatabasePresets* AParent) : FParent(AParent) {}

TSectionGroups::~TSectionGroups() {
  // Without a database there is no user group to spare and no recent list to tidy, so the groups
  // are simply deleted.
  if (FParent) {
    ClearGroups();  // spares the database's user group, which the database frees
    FGroups.clear();
  } else {
    for (TGroupDevices* g : FGroups) delete g;
  }
}

// Refuses a name that is already taken, ignoring case. The group's Section field is left alone
// here; TDatabasePresets::AddGroup fills it in.
int32_t TSectionGroups::AddGroup(const QString& Name) {
  if (FindGroup(Name) >= 0) return -1;
  auto* g = new TGroupDevices(this);
  g->Name = Name;
  FGroups.push_back(g);
  return CountGroups() - 1;
}

// Takes over the group and makes this section its Parent. Names are not compared, so the caller
// has to rule out a second group of the same name.
int32_t TSectionGroups::AddGroup(TGroupDevices* GroupDevices) {
  if (!GroupDevices) return -1;
  GroupDevices->Parent = this;
  FGroups.push_back(GroupDevices);
  return CountGroups() - 1;
}

TGroupDevices* TSectionGroups::GetGroup(int32_t Index) const {
  return Index >= 0 && Index < CountGroups() ? FGroups[static_cast<size_t>(Index)] : nullptr;
}

// Takes the group out without freeing it and leaves the recent and search lists alone. The caller
// then has to place it or free it, or it is lost.
TGroupDevices* TSectionGroups::TakeGroup(int32_t Index) {
  TGroupDevices* g = GetGroup(Index);
  if (g) FGroups.erase(FGroups.begin() + Index);
  return g;
}

bool TSectionGroups::DelGroup(int32_t Index) {
  TGroupDevices* g = TakeGroup(Index);
  if (!g) return false;
  // Has to come before the delete: the recent and search lists may point at devices of this group,
  // and ForgetGroup reads those devices to find them.
  if (FParent) FParent->ForgetGroup(g);
  // The user group is held by the database's own smart pointer, so here it only leaves the
  // section's list.
  if (!FParent || g != FParent->GroupUser.get()) delete g;
  return true;
}

// Unlike the moves of presets and devices, an index outside the list is refused with -1 and not
// limited to the ends.
int32_t TSectionGroups::MoveGroup(int32_t OldIndex, int32_t NewIndex) {
  if (!GetGroup(OldIndex) || NewIndex < 0 || NewIndex >= CountGroups()) return -1;
  TGroupDevices* g = TakeGroup(OldIndex);
  FGroups.insert(FGroups.begin() + NewIndex, g);
  return NewIndex;
}

int32_t TSectionGroups::FindGroup(const QString& Name) const {
  for (int32_t i = 0; i < CountGroups(); ++i)
    if (FGroups[static_cast<size_t>(i)]->Name.compare(Name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

bool TSectionGroups::ClearGroups() {
  if (FGroups.empty()) return false;
  if (!FParent) return true;
  std::vector<TGroupDevices*> list;
  list.swap(FGroups);
  for (TGroupDevices* g : list) {
    if (g == FParent->GroupUser.get()) {
      // The user group goes back into the list because the database owns it; the other groups are
      // unlinked from the recent and search lists and then freed.
      FGroups.push_back(g);
      continue;
    }
    FParent->ForgetGroup(g);
    delete g;
  }
  return true;
}

// The default is stored as two names, not as positions, so it survives a change of order. A name
// that is no longer found gives null.
TDevicePresets* TSectionGroups::GetDefaultDevice() const {
  const TGroupDevices* g = GetGroup(FindGroup(DefaultGroup));
  return g ? g->GetDevice(g->FindDevice(DefaultDevice)) : nullptr;
}

// ---- TDatabasePresets ----

TDatabasePresets::TDatabasePresets()
    : LastDevice(std::make_unique<TDevicePresets>(nullptr)),
      GroupRecent(std::make_unique<TGroupDevices>(nullptr)),
      GroupUser(std::make_unique<TGroupDevices>(nullptr)),
      GroupForFind(std::make_unique<TGroupDevices>(nullptr)) {}

// The order is needed. The recent and search lists read the Parent of the devices they point at,
// so they go while the sections still hold those devices. The user group goes last, because
// ClearGroups compares against its pointer to know which group it must not delete.
TDatabasePresets::~TDatabasePresets() {
  LastDevice.reset();
  GroupRecent.reset();
  GroupForFind.reset();
  ClearSections();
  GroupUser.reset();
}

TSectionGroups* TDatabasePresets::GetSection(int32_t Index) const {
  return Index >= 0 && Index < CountSections() ? FSections[static_cast<size_t>(Index)].get() : nullptr;
}

// Adds only what is missing, up to the indices 0 .. 5. LoadFromPath refuses section numbers above
// 5 to match; a new section needs both places changed.
void TDatabasePresets::EnsureSections() {
  while (CountSections() < 6) FSections.push_back(std::make_unique<TSectionGroups>(this));
}

bool TDatabasePresets::ClearSections() {
  if (FSections.empty()) return false;
  for (auto& s : FSections) s->ClearGroups();
  FSections.clear();
  return true;
}

// Called before a group is freed. It removes its devices from the recent and search lists and cuts
// the Parent of LastDevice, which is a copy of its own and keeps the rest of its data.
void TDatabasePresets::ForgetGroup(const TGroupDevices* Group) {
  if (!Group) return;
  if (GroupRecent) GroupRecent->DropReferencesTo(Group);
  if (GroupForFind) GroupForFind->DropReferencesTo(Group);
  if (LastDevice && LastDevice->Parent == Group) LastDevice->Parent = nullptr;
}

// Index 0 stands for the search results in whatever section, and the groups of the section start
// at 1. FindGroup, DelGroup and MoveGroup count from 0, so their positions need 1 added before
// they are passed here.
TGroupDevices* TDatabasePresets::GetGroup(int32_t Section, int32_t Index) const {
  if (Index == 0) return GroupForFind.get();
  const TSectionGroups* s = GetSection(Section);
  return s ? s->GetGroup(Index - 1) : nullptr;
}

int32_t TDatabasePresets::FindGroup(int32_t Section, const QString& Name) const {
  const TSectionGroups* s = GetSection(Section);
  return s ? s->FindGroup(Name) : -1;
}

int32_t TDatabasePresets::CountGroups(int32_t Section) const {
  const TSectionGroups* s = GetSection(Section);
  return s ? s->CountGroups() : 0;
}

bool TDatabasePresets::ClearGroups(int32_t Section) {
  TSectionGroups* s = GetSection(Section);
  return s ? s->ClearGroups() : false;
}

// The way to add a group that can be saved and found again, because it sets the Section number as
// well as the name. The section must already exist.
int32_t TDatabasePresets::AddGroup(int32_t Section, const QString& Name) {
  TSectionGroups* s = GetSection(Section);
  if (!s || s->FindGroup(Name) >= 0) return -1;
  auto* g = new TGroupDevices(s);
  g->Section = Section;
  g->Name = Name;
  return s->AddGroup(g);
}

bool TDatabasePresets::DelGroup(int32_t Section, int32_t Index) {
  TSectionGroups* s = GetSection(Section);
  return s ? s->DelGroup(Index) : false;
}

int32_t TDatabasePresets::MoveGroup(int32_t Section, int32_t OldIndex, int32_t NewIndex) {
  TSectionGroups* s = GetSection(Section);
  return s ? s->MoveGroup(OldIndex, NewIndex) : OldIndex;
}

// Changes nothing unless both sections and the group exist. The group is taken out and not
// deleted, so pointers to its devices stay valid, and its Section field is updated because that
// number decides where the next loading puts it.
bool TDatabasePresets::MoveGroup(int32_t OldSection, int32_t NewSection, const QString& Name) {
  TSectionGroups* from = GetSection(OldSection);
  TSectionGroups* to = GetSection(NewSection);
  if (!from || !to) return false;
  const int32_t index = from->FindGroup(Name);
  if (index < 0) return false;
  TGroupDevices* g = from->TakeGroup(index);
  g->Section = NewSection;
  TSectionGroups* parent = g->Parent;
  to->AddGroup(g);
  g->Parent = parent;
  return true;
}

bool TDatabasePresets::GetGroups(QStringList& Strings, int32_t Section, bool ShowAdditionals) const {
  Strings.clear();
  if (ShowAdditionals) Strings << GroupRecent->Name << GroupForFind->Name;
  if (const TSectionGroups* s = GetSection(Section))
    for (int32_t i = 0; i < s->CountGroups(); ++i) Strings << s->GetGroup(i)->Name;
  return !Strings.isEmpty();
}

bool TDatabasePresets::GetDevices(QStringList& Strings, int32_t Section, int32_t IndexGroup, int32_t) const {
  Strings.clear();
  if (const TGroupDevices* g = GetGroup(Section, IndexGroup))
    for (int32_t i = 0; i < g->CountDevices(); ++i) Strings << g->GetDevice(i)->FullName;
  return !Strings.isEmpty();
}

// Fills the search group with pointers to the devices whose full or short name contains the text,
// ignoring case. Category -1 searches every section, another value just that one. Clearing first
// removes the old hits without freeing the devices, and an empty text leaves the list empty.
void TDatabasePresets::FindDevices(const QString& Str, int32_t Category) {
  GroupForFind->ClearDevices();
  const QString q = Str.toLower();
  if (q.isEmpty()) return;
  for (int32_t s = 0; s < CountSections(); ++s) {
    if (Category != -1 && Category != s) continue;
    const TSectionGroups* section = GetSection(s);
    for (int32_t g = 0; g < section->CountGroups(); ++g) {
      const TGroupDevices* group = section->GetGroup(g);
      for (int32_t d = 0; d < group->CountDevices(); ++d) {
        TDevicePresets* device = group->GetDevice(d);
        if (device->FullName.toLower().contains(q) || device->ShortName.toLower().contains(q))
          GroupForFind->AddDevice(device);
      }
    }
  }
}

// Keeps the choice in two forms: LastDevice becomes a copy of its own, while the recent list gets
// the pointer at its front. A device already listed moves up instead of appearing twice.
void TDatabasePresets::SetLastDevice(TDevicePresets* NewLastDevice) {
  if (!NewLastDevice) return;
  LastDevice->CopyFrom(NewLastDevice);
  const int32_t at = GroupRecent->FindDevice(NewLastDevice);
  if (at >= 0)
    GroupRecent->MoveDevice(at, 0);
  else
    GroupRecent->InsertDevice(0, NewLastDevice);
  // At most nine entries are kept. The tenth falls off the end, and DelDevice does not free it as
  // long as another group is its Parent.
  if (GroupRecent->CountDevices() > 9) GroupRecent->DelDevice(GroupRecent->CountDevices() - 1);
}

void TDatabasePresets::SetLastDevice(int32_t Section, const QString& GroupName, const QString& DeviceName) {
  const TGroupDevices* g = GetGroup(Section, FindGroup(Section, GroupName) + 1);
  // An unknown group gives position -1, plus 1 is 0, and that index means the search results. This
  // test keeps such a miss from picking a device out of them.
  if (!g || g == GroupForFind.get()) return;
  if (TDevicePresets* d = g->GetDevice(g->FindDevice(DeviceName))) SetLastDevice(d);
}

// Replaces the whole content with that of the files. Both paths must end with a separator because
// file names are appended directly. Problems found in the values are gathered in LastError and do
// not stop the load.
void TDatabasePresets::LoadFromPath(const QString& Path, const QString& AppDataPath) {
  LastError.clear();
  TErrorSinkScope sink(&LastError);
  // Nothing may point into the sections about to be freed, and nothing read last time stays.
  GroupRecent->ClearDevices();
  GroupForFind->ClearDevices();
  GroupUser->ClearDevices();
  LastDevice->Reset();
  ClearSections();
  FDefaultSection = -1;

  const QString file = Path + QStringLiteral("Presets.dat");
  if (QFileInfo(file).isFile()) {
    TPreviewIconsManager icons16(16, 128, Path, QStringLiteral("GroupIcons"));
    TPreviewIconsManager icons90(90, 1350, Path, QStringLiteral("DeviceIcons"));
    icons16.Start(true);
    icons90.Start(true);
    TProjectFile f;
    f.SetFileName(file);
    f.OpenFile(true, 0, true);
    TElementDocXML* root = f.GetRoot();
    if (!root) {
      Refuse(file, QStringLiteral("holds no document"));
    } else {
      // Counts all child elements, which is an upper bound for the group numbers SaveToPath hands
      // out. Numbers without an element are passed over.
      const int32_t n = static_cast<int32_t>(root->Elements().size());
      for (int32_t i = 0; i < n; ++i) {
        if (!Child(root, QStringLiteral("Group") + QString::number(i))) continue;
        // Has no Parent yet; AddGroup sets it once the section is known. A group that is turned
        // down is freed at the end of its turn.
        auto group = std::make_unique<TGroupDevices>(nullptr);
        group->LoadFromXML(&f, root, i, &icons16, &icons90);
        if (group->Section == -1) continue;
        if (group->Section < 0 || group->Section > 5) {
          Refuse(file, QStringLiteral("group %1 names section %2").arg(i).arg(group->Section));
          continue;
        }
        // The sections come into being with the first usable group, so a file without one leaves
        // the count at 0, and the default names below are not read.
        EnsureSections();
        FSections[static_cast<size_t>(group->Section)]->AddGroup(group.release());
      }
      for (int32_t s = 0; s < CountSections(); ++s) {
        FSections[static_cast<size_t>(s)]->DefaultGroup = f.ReadString(root, QStringLiteral("SDG") + QString::number(s), QString());
        FSections[static_cast<size_t>(s)]->DefaultDevice = f.ReadString(root, QStringLiteral("SDD") + QString::number(s), QString());
      }
      if (TElementDocXML* dp = Child(root, QStringLiteral("DefaultPreset"))) {
        FDefaultSection = ReadInt32(&f, dp, QStringLiteral("Section"), -1);
        // GetSection gives null for -1 or an unknown number, and LastDevice then stays empty. A
        // default group or device that is not found leaves it without presets.
        if (const TSectionGroups* s = GetSection(FDefaultSection)) LastDevice->CopyFrom(s->GetDefaultDevice());
      }
    }
    f.CloseFile();
  } else {
    Refuse(file, QStringLiteral("missing"));
  }

  // Comes after the sections, since the user's files name groups in them, and after the default
  // device, which "Last.dat" may then replace.
  if (!AppDataPath.isEmpty() && QFileInfo(AppDataPath).isDir()) LoadRecentAndUserGroups(AppDataPath);

  // Set after loading because "User.dat" carries a name and an icon for the user group, and the
  // localized name and the fixed picture are to replace them.
  GroupRecent->Name = TxtWizardRecentlyChosen;
  GroupUser->Name = TxtGeneralCustom;
  GroupForFind->Name = TxtWizardSearchResults;
  GroupRecent->IconFile = SpecialIconPath(Path, "icon_recent.png");
  GroupUser->IconFile = SpecialIconPath(Path, "icon_user.png");
  GroupForFind->IconFile = SpecialIconPath(Path, "icon_find.png");
  GroupUser->LoadIcon();
  GroupRecent->LoadIcon();
  GroupForFind->LoadIcon();
}

namespace VxPresets {

// "Recent.lst": at most 64 KiB of UTF-8; lines end with CR LF or LF.
bool ReadRecentLines(const QString& FileName, QStringList& Lines) {
  QFile in(FileName);
  if (!in.open(QIODevice::ReadOnly)) {
    Refuse(FileName, QStringLiteral("cannot be read"));
    return false;
  }
  // The size is tested before anything is read, so a huge file is not taken into memory.
  if (in.size() > 64 * 1024) {
    Refuse(FileName, QStringLiteral("larger than 64 KiB, ignored"));
    return false;
  }
  const QByteArray bytes = in.readAll();
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder.decode(bytes);
  // One bad sequence refuses the whole file, since the names in it have to match group and device
  // names exactly apart from case.
  if (decoder.hasError()) {
    Refuse(FileName, QStringLiteral("not UTF-8, ignored"));
    return false;
  }
  Lines = text.split(QLatin1Char('\n'));
  for (QString& line : Lines)
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  // A line end after the last entry leaves one empty piece behind the split: "a", "b" and "" from
  // two ended lines. It is dropped so that the entries still count in threes.
  if (!Lines.isEmpty() && Lines.last().isEmpty()) Lines.removeLast();
  return true;
}

}  // namespace VxPresets

// Expects the sections to be loaded. The last device and the recent entries are stored by section
// number and names and are resolved against the present groups; an entry that finds no match is
// left out.
void TDatabasePresets::LoadRecentAndUserGroups(const QString& Path) {
  GroupRecent->ClearDevices();
  GroupForFind->ClearDevices();

  const QString userFile = Path + QStringLiteral("User.dat");
  if (QFileInfo(userFile).isFile()) {
    TProjectFile f;
    f.SetFileName(userFile);
    f.OpenFile(true, 0, true);
    if (TElementDocXML* root = f.GetRoot())
      GroupUser->LoadFromXML(&f, root, 777, nullptr, nullptr);
    else
      Refuse(userFile, QStringLiteral("holds no document"));
    f.CloseFile();
  }

  const QString lastFile = Path + QStringLiteral("Last.dat");
  if (QFileInfo(lastFile).isFile()) {
    TProjectFile f;
    f.SetFileName(lastFile);
    f.OpenFile(true, 0, true);
    if (TElementDocXML* root = f.GetRoot()) {
      const QString groupName = f.ReadString(root, QStringLiteral("Group"), QString());
      const int32_t section = ReadInt32(&f, root, QStringLiteral("Section"), -1);
      TSectionGroups* s = GetSection(section);
      TGroupDevices* group = s && !groupName.isEmpty() ? s->GetGroup(s->FindGroup(groupName)) : nullptr;
      // If the group no longer exists, LastDevice keeps the default device that LoadFromPath gave
      // it.
      if (group) {
        // Set before the reading, because the name of the icon's file is built from the group's
        // name.
        LastDevice->Parent = group;
        LastDevice->LoadFromXML(&f, root, 0, 0, nullptr);
        const QString icon = f.ReadString(root, QStringLiteral("IconFile"), QString());
        // The path comes from a file, so it is taken only when it names a regular file under the
        // user's folder. Otherwise the name is cleared and the picture found by LoadFromXML, if
        // any, remains.
        if (IsRegularFileInside(icon, Path)) {
          LastDevice->IconFile = icon;
          LastDevice->LoadIcon();
        } else {
          if (!icon.isEmpty()) Refuse(lastFile, QStringLiteral("\"IconFile\" outside the user's folder, ignored"));
          LastDevice->IconFile.clear();
        }
      }
    } else {
      Refuse(lastFile, QStringLiteral("holds no document"));
    }
    f.CloseFile();
  }

  const QString recentFile = Path + QStringLiteral("Recent.lst");
  QStringList lines;
  if (QFileInfo(recentFile).isFile() && ReadRecentLines(recentFile, lines)) {
    // Three lines make one entry: section number, group name, device name. Six lines give entries
    // at 0 and 3. An incomplete entry at the end stops the loop, and one whose first line is no
    // number is passed over.
    for (int32_t i = 0; i < lines.size() - 1; i += 3) {
      if (i + 2 >= lines.size()) break;
      bool ok = false;
      const int32_t section = lines[i].toInt(&ok);
      if (!ok) continue;
      const TSectionGroups* s = GetSection(section);
      const TGroupDevices* g = s ? s->GetGroup(s->FindGroup(lines[i + 1])) : nullptr;
      if (TDevicePresets* d = g ? g->GetDevice(g->FindDevice(lines[i + 2])) : nullptr) GroupRecent->AddDevice(d);
    }
  }
}

// Writes the shared presets and then the user's files, and is true only if both parts and the icon
// sheets succeeded. A folder that does not exist counts as a failure for the shared part.
bool TDatabasePresets::SaveToPath(const QString& Path, const QString& AppDataPath) {
  bool ok = false;
  if (QFileInfo(Path).isDir()) {
    TPreviewIconsManager icons16(16, 128, Path, QStringLiteral("GroupIcons"));
    TPreviewIconsManager icons90(90, 1350, Path, QStringLiteral("DeviceIcons"));
    icons16.Start(false);
    icons90.Start(false);
    try {
      TProjectFile f;
      f.SetFileName(Path + QStringLiteral("Presets.dat"));
      f.OpenFile(false, 0, false);
      TElementDocXML* root = f.AddElementXML(QStringLiteral("Presets"));
      // Runs on through all sections, so group tags have no gaps: three groups in section 0 and
      // two in section 1 become "Group0" to "Group4". Each group's own Section value leads it back
      // to its place.
      int32_t k = 0;
      for (int32_t s = 0; s < CountSections(); ++s) {
        const TSectionGroups* section = GetSection(s);
        f.WriteString(root, QStringLiteral("SDG") + QString::number(s), section->DefaultGroup);
        f.WriteString(root, QStringLiteral("SDD") + QString::number(s), section->DefaultDevice);
        for (int32_t g = 0; g < section->CountGroups(); ++g) section->GetGroup(g)->SaveToXML(&f, root, k++, &icons16, &icons90);
      }
      TElementDocXML* dp = f.AddElementXML(QStringLiteral("DefaultPreset"), root);
      f.WriteInteger(dp, QStringLiteral("Section"), FDefaultSection);
      f.FlushXML();
      f.CloseFile();
      ok = true;
    } catch (const std::exception&) {
      Refuse(Path + QStringLiteral("Presets.dat"), QStringLiteral("cannot be written"));
    }
    // The sheets are finished after the groups have added their pictures, and also when writing
    // the presets failed.
    icons16.Finish();
    icons90.Finish();
    ok = ok && !icons16.SaveFailed() && !icons90.SaveFailed();
  }
  // The call stands to the left of the && so that the user's files are saved even when the shared
  // part has failed.
  if (!AppDataPath.isEmpty() && QFileInfo(AppDataPath).isDir()) ok = SaveRecentAndUserGroups(AppDataPath) && ok;
  return ok;
}

// Stores the last device together with the group and section needed to find its group again.
// Without a group it writes an empty name and -1, which loading passes over. Exceptions are left
// to the caller.
void WriteLastDeviceFile(const QString& FileName, const TDevicePresets& Device) {
  TProjectFile f;
  f.SetFileName(FileName);
  f.OpenFile(false, 0, false);
  TElementDocXML* root = f.AddElementXML(QStringLiteral("Last"));
  const TGroupDevices* g = Device.Parent;
  f.WriteString(root, QStringLiteral("Group"), g ? g->Name : QString());
  f.WriteInteger(root, QStringLiteral("Section"), g ? g->Section : -1);
  Device.SaveToXML(&f, root, 0, 0, nullptr, true);
  f.WriteString(root, QStringLiteral("IconFile"), Device.IconFile);
  f.FlushXML();
  f.CloseFile();
}

bool TDatabasePresets::SaveRecentAndUserGroups(const QString& Path) {
  try {
    {
      QByteArray text;
      for (int32_t i = 0; i < GroupRecent->CountDevices(); ++i) {
        const TDevicePresets* d = GroupRecent->GetDevice(i);
        // An entry without a group could not be found again on loading, so it is not written.
        if (!d->Parent) continue;
        // The line order must match what LoadRecentAndUserGroups reads: section, group, full name.
        text += QString::number(d->Parent->Section).toUtf8() + "\r\n" + d->Parent->Name.toUtf8() + "\r\n" +
                d->FullName.toUtf8() + "\r\n";
      }
      TAtomicFile out(Path + QStringLiteral("Recent.lst"));
      out.Open();
      // Leaves before Commit, so "Recent.lst" is not replaced by part of a list. The user group
      // and the last device are then not written either.
      if (out.Device()->write(text) != text.size()) {
        Refuse(out.FileName(), QStringLiteral("cannot be written"));
        return false;
      }
      out.Commit();
    }
    {
      TProjectFile f;
      f.SetFileName(Path + QStringLiteral("User.dat"));
      f.OpenFile(false, 0, false);
      TElementDocXML* root = f.AddElementXML(QStringLiteral("Presets"));
      // The number is only a tag: it makes the element "Group777", and loading asks for the same
      // number.
      GroupUser->SaveToXML(&f, root, 777, nullptr, nullptr);
      f.FlushXML();
      f.CloseFile();
    }
    WriteLastDeviceFile(Path + QStringLiteral("Last.dat"), *LastDevice);
    return true;
  } catch (const std::exception&) {
    Refuse(Path, QStringLiteral("the user's preset files cannot be written"));
    return false;
  }
}

// Deletes the icon files of groups and devices that NewDataBase no longer has, compared section by
// section and by name. With a null NewDataBase the icon files of the whole tree go. Entries whose
// picture came from a sheet have no IconFile and are passed over by the test in remove.
void TDatabasePresets::RemoveFiles(const QString& Path, TDatabasePresets* NewDataBase) {
  if (!QFileInfo(Path).isDir()) return;
  auto remove = [&](const QString& file) {
    if (IsRegularFileInside(file, Path)) QFile::remove(file);
  };
  for (int32_t s = 0; s < CountSections(); ++s) {
    const TSectionGroups* section = GetSection(s);
    const TSectionGroups* other = NewDataBase ? NewDataBase->GetSection(s) : nullptr;
    for (int32_t g = 0; g < section->CountGroups(); ++g) {
      const TGroupDevices* group = section->GetGroup(g);
      const TGroupDevices* newGroup = other ? other->GetGroup(other->FindGroup(group->Name)) : nullptr;
      // When the group is gone, its own icon goes here and those of its devices in the loop below;
      // in a group that stays, only devices missing by full or short name lose theirs.
      if (!newGroup) remove(group->IconFile);
      for (int32_t d = 0; d < group->CountDevices(); ++d) {
        const TDevicePresets* device = group->GetDevice(d);
        if (!newGroup || newGroup->FindDevice(device->FullName) < 0) remove(device->IconFile);
      }
    }
  }
}

// ---- The facts of an input file ----

TInputInfo::TInputInfo() { InitOldInputOptions(IO); }

// Takes over file name, format, video and sound streams. Decoder stream numbers count over the
// whole file, so the first number of a kind is added to i. Subtitles are only cleared, because the
// two ReadFromDecoder methods fill them from different sources.
void TInputInfo::ReadStreams(TDecoderCustom& Decoder) {
  IO.FileName = Decoder.FileName();
  IO.ForceFormat = Decoder.ForceFormat();
  FileStreamInfo = Decoder.FileStreamInfo();
  FormatName = Decoder.FormatName();
  VideoStreams.clear();
  AudioStreams.clear();
  SubtitleStreams.clear();
  for (int32_t i = 0; i < Decoder.VideoStreamCount(); ++i)
    VideoStreams.push_back(Decoder.VideoStreamInfo(Decoder.FirstVideoStreamIndex() + i));
  for (int32_t i = 0; i < Decoder.AudioStreamCount(); ++i)
    AudioStreams.push_back(Decoder.AudioStreamInfo(Decoder.FirstAudioStreamIndex() + i));
}

void TInputInfo::ReadFromDecoder(const TFFDecoder& Decoder, const TDVDItem* Item) {
  {
    // The decoder's facts through a view of it (which reads them and changes nothing).
    TDecoderNew View(const_cast<TFFDecoder*>(&Decoder));
    const auto Detach = qScopeGuard([&] { View.DetachDecoder(); });  // the decoder stays the caller's
    ReadStreams(View);
  }
  for (int32_t i = 0; i < Decoder.SubtitleStreamCount(); ++i)
    SubtitleStreams.push_back(Decoder.GetSubtitleStreamInfos(Decoder.FirstSubtitleStreamIndex() + i));
  // -1 stands for a file without subtitles.
  FFirstSubtitleStream = Decoder.SubtitleStreamCount() > 0 ? Decoder.FirstSubtitleStreamIndex() : -1;
  ActiveSubtitleStream = -1;
  const int32_t First = Decoder.AudioStreamCount() > 0 ? Decoder.FirstAudioStreamIndex() : -1;
  AudioParams.FirstAudioStream = First;
  // The default sound: the stream FFmpeg finds best beside the first video stream.
  int32_t Best = First;
  // The search needs FFmpeg's open file. Without it, or when it finds nothing and returns a
  // negative code, the first sound stream stays the default.
  if (First >= 0 && Decoder.FileHandle()) {
    // Passing the video stream as the related one makes FFmpeg prefer sound from the same program,
    // which matters in files that carry several programs.
    const int Found = av_find_best_stream(Decoder.FileHandle(), AVMEDIA_TYPE_AUDIO, -1,
                                          Decoder.FirstVideoStreamIndex(), nullptr, 0);
    if (Found >= 0) Best = Found;
  }
  AudioParams.DefaultAudioStream = Best;
  AudioParams.ActiveAudioStream = Best;
  // Comes last among the sound choices because a DVD title replaces them with its own numbering.
  ChooseDVDAudio(Item);
  EstimateVideoBitRates();
}

// Applies only to a DVD name with its title item. It keeps a copy of the item, which
// GetAudioStreamsNames and SetActiveAudioStream use later, and switches the sound numbers to
// positions in the title's list, starting at 0.
void TInputInfo::ChooseDVDAudio(const TDVDItem* Item) {
  if (!IsDVDFileName(IO.FileName) || !Item) return;
  CopyDVDItem(*Item, DVDItem);
  AudioParams.FirstAudioStream = 0;
  AudioParams.DefaultAudioStream = AudioParams.ActiveAudioStream = GetDVDAudioIndex(IO.FileName, DVDItem);
}

void TInputInfo::ReadFromDecoder(TDecoderCustom& Decoder, const TDVDItem* Item) {
  ReadStreams(Decoder);
  EstimateVideoBitRates();
  const int32_t First = Decoder.FirstAudioStreamIndex();
  AudioParams.FirstAudioStream = AudioParams.DefaultAudioStream = AudioParams.ActiveAudioStream = First;
  ChooseDVDAudio(Item);
  ActiveSubtitleStream = -1;
  if (IsDVDFileName(IO.FileName)) {
    // The sub-pictures of the title, as its item lists them.
    FFirstSubtitleStream = -1;
    if (Item) {
      static const char* const Kinds[] = {"dtMPEG1", "dtMPEG2", "dtMPA", "dtAC3", "dtDTS", "dtLPCM", "dtSUB", "dtUnknown"};
      // The count comes from the disc's data and is limited to the size of the array it indexes.
      const int32_t Count = std::clamp(Item->Title.SubtitleCount, 0, DVDMaxSubtitles);
      for (int32_t i = 0; i < Count; ++i) {
        const TDVDSubtitle& E = Item->Title.Subtitles[i];
        TSubtitleStreamInfo S;
        // The name is a fixed array that may be filled to its end without a terminating zero, so
        // the length is bounded by the array.
        S.Language = QString::fromLatin1(E.Name, qsizetype(strnlen(E.Name, sizeof(E.Name))));
        // Types count from 1 and the table from 0; a number outside 1 .. 8 gives an empty name.
        S.CodecName = E.Type_ >= 1 && E.Type_ <= 8 ? QLatin1String(Kinds[E.Type_ - 1]) : QString();
        S.SubFormat = 0;
        SubtitleStreams.push_back(S);
      }
      FFirstSubtitleStream = Count - 1;
    }
  } else {
    for (int32_t i = 0; i < Decoder.SubtitleStreamCount(); ++i)
      SubtitleStreams.push_back(Decoder.SubtitleStreamInfo(Decoder.FirstSubtitleStreamIndex() + i));
    FFirstSubtitleStream = Decoder.FirstSubtitleStreamIndex();
  }
}

// Shares out the part of the file's bit rate that no stream accounts for and gives it to video
// streams without a rate of their own. Streams that state a rate keep it.
void TInputInfo::EstimateVideoBitRates() {
  // The bit rate the video streams without one are estimated at.
  int64_t Known = 0;
  int64_t Unknown = 0;
  // Sound streams without a rate count among the unknown, so they take a share of the rest
  // although their own field is not filled in.
  const auto Count = [&](int32_t BitRate) {
    if (BitRate > 0)
      Known += BitRate;
    else
      ++Unknown;
  };
  for (const TVideoStreamInfo& V : VideoStreams) Count(V.BitRate);
  for (const TAudioStreamInfo& A : AudioStreams) Count(A.BitRate);
  if (Unknown > 0) {
    // For a file of 5000000 bit/s with sound of 192000 and one video stream without a rate, the
    // estimate is 4808000. If the sound rate is unknown as well, the video gets half of the file's
    // rate, 2500000. Known rates above that of the file give 0, not a negative number.
    const int64_t Estimate = std::max<int64_t>(0, Round(double(int64_t(FileStreamInfo.BitRate) - Known) / double(Unknown)));
    for (TVideoStreamInfo& V : VideoStreams)
      if (V.BitRate < 1) V.BitRate = static_cast<int32_t>(std::min<int64_t>(Estimate, INT32_MAX));
  }
}

namespace {
// The leading space parts it from the codec name. A count without a word of its own is written
// out, so 8 gives " 8Ch".
QString AudioChannelsPart(int32_t Channels) {
  switch (Channels) {
    case 1: return QStringLiteral(" Mono");
    case 2: return QStringLiteral(" Stereo");
    case 6: return QStringLiteral(" 5.1");
    default: return QLatin1Char(' ') + QString::number(Channels) + QStringLiteral("Ch");
  }
}
QString LanguagePart(const QString& Language) {
  return Language.isEmpty() ? QString() : QStringLiteral(" (") + Language + QLatin1Char(')');
}
}  // namespace

// Names the sound streams in the order of their numbers, because SetActiveAudioStream takes the
// position in this list. For a DVD the entries come from the title item, elsewhere from the
// decoder's streams. An entry reads, for instance, "AC3 5.1 (en)".
QStringList TInputInfo::GetAudioStreamsNames() const {
  QStringList Items;
  if (IsDVDFileName(IO.FileName)) {
    static const char* const Kinds[] = {"MPEG1", "MPEG2", "MPA", "AC3", "DTS", "PCM", "SUB"};
    const int32_t Count = std::clamp(DVDItem.Title.AudioCount, 0, DVDMaxAudios);
    for (int32_t i = 0; i < Count; ++i) {
      const TDVDAudio& A = DVDItem.Title.Audios[i];
      const QString Kind = A.Format >= 1 && A.Format <= 7 ? QLatin1String(Kinds[A.Format - 1]) : QString();
      const QString Language = QString::fromLatin1(A.Language, qsizetype(strnlen(A.Language, sizeof(A.Language))));
      Items << Kind + AudioChannelsPart(A.Channels) + LanguagePart(Language);
    }
    return Items;
  }
  for (const TAudioStreamInfo& A : AudioStreams) {
    // Only the part before the bracket is used, in capitals: "ac3 (details)" becomes "AC3". The
    // decoder name LIBFAAD is shown as the format it decodes.
    const qsizetype Bracket = A.CodecName.indexOf(QLatin1Char('('));
    QString Name = Bracket >= 0 ? A.CodecName.left(Bracket).trimmed().toUpper() : QString();
    if (Name == QLatin1String("LIBFAAD")) Name = QStringLiteral("AAC");
    Items << Name + AudioChannelsPart(A.Channels) + LanguagePart(A.Language.trimmed());
  }
  return Items;
}

// Makes the chosen list entry the active sound; -1 means that nothing is chosen and changes
// nothing. On a DVD the choice becomes part of the file name, and the item index itself is the
// stream number.
void TInputInfo::SetActiveAudioStream(int32_t ItemIndex) {
  if (ItemIndex == -1) return;
  if (IsDVDFileName(IO.FileName)) {
    IO.FileName = SetDVDAudioID(IO.FileName, DVDItem, ItemIndex);
    AudioParams.FirstAudioStream = 0;
    AudioParams.DefaultAudioStream = AudioParams.ActiveAudioStream = ItemIndex;
  } else {
    // The entry is an offset from the first sound stream: with the first at 1, entry 2 is stream
    // 3.
    AudioParams.ActiveAudioStream = AudioParams.FirstAudioStream + ItemIndex;
  }
  // Choosing a stream of the file takes back an earlier decision to remove the sound or replace
  // it.
  AudioParams.RemoveAudio = false;
  AudioParams.ReplaceAudio = false;
}

void TInputInfo::CopyFrom(const TInputInfo& Info) {
  IO = Info.IO;
  FileStreamInfo = Info.FileStreamInfo;
  FormatName = Info.FormatName;
  VideoStreams = Info.VideoStreams;
  AudioStreams = Info.AudioStreams;
  AudioParams = Info.AudioParams;
  CopyDVDItem(Info.DVDItem, DVDItem);
}
