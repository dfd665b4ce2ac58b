#include "foundation/Utils.h"

#include <iconv.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QThread>
#include <QUuid>
#include <QWidget>
#include <QtEndian>
#include <cerrno>
#include <climits>
#include <iterator>
#include <vector>

#include "foundation/AppLog.h"
#include "foundation/Localization.h"
#include "platform/base/Conversions.h"
#include "platform/base/FileNames.h"
#include "platform/base/MathUtils.h"

namespace {

bool HasWildcard(const QString& mask) { return mask.contains(QLatin1Char('*')) || mask.contains(QLatin1Char('?')); }

// The entry itself, without following a link: a dangling link exists too.
bool EntryExists(const QString& path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

// The folder's owner gets read, write and search permission when one is missing.
void MakeFolderWritable(const QByteArray& path) {
  struct stat st;
  if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  if ((st.st_mode & S_IRWXU) != S_IRWXU) chmod(path.constData(), (st.st_mode | S_IRWXU) & 07777);
}

// Removes everything inside the folder: real folders are emptied and removed, files and links of
// any kind are unlinked.
void DeleteFolderEntries(const QString& folder) {
  MakeFolderWritable(QFile::encodeName(folder));
  for (const QFileInfo& entry : FindEntries(IncludeTrailingPathDelimiter(folder) + QStringLiteral("*.*"))) {
    const QString path = entry.filePath();
    if (entry.isDir() && !entry.isSymLink()) {
      DeleteFolderEntries(path);
      rmdir(QFile::encodeName(path).constData());
    } else {
      unlink(QFile::encodeName(path).constData());
    }
  }
}

// The locked widget of LockWindowUpdateNested and the nesting count.
struct TWindowLock {
  bool Locked = false;
  QPointer<QWidget> Window;
  int32_t Count = 0;
};
TWindowLock gWindowLock;

// The texts of a conversion to a Windows code page: iconv's name of the page.
QByteArray IconvCodePageName(uint32_t codePage) {
  if (codePage == 65001) return QByteArrayLiteral("UTF-8");
  return QByteArrayLiteral("CP") + QByteArray::number(codePage);
}

QString StripExeSuffix(const QString& upperName) {
  return upperName.endsWith(QLatin1String(".EXE")) ? upperName.chopped(4) : upperName;
}

// The low 32 bits of a 64-bit number, as a signed 32-bit number.
int32_t Low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// Whole seconds (the low 32 bits) and the rounded milliseconds of a time in microseconds.
void SplitMicroseconds(int64_t microseconds, int32_t& seconds, int64_t& milliseconds) {
  const double value = static_cast<double>(microseconds) / 1000000.0;
  seconds = Low32(Trunc(value));
  milliseconds = Round((value - std::trunc(value)) * 1000.0);
}

}  // namespace

// ---- File names and listings ----

QString FileNameWithoutExt(const QString& FileName) {
  const QString name = FileName.mid(FileName.lastIndexOf(QLatin1Char('/')) + 1);
  return name.left(name.size() - ExtractFileExt(name).size());
}

QString GetUniqueFileName(const QString& Folder, const QString& Name, const QString& Ext, const QString& Separator,
                          const QStringList& Taken) {
  QString Dir = Folder;
  if (!Dir.isEmpty() && !Dir.endsWith(QLatin1Char('/'))) Dir += QLatin1Char('/');
  QString Result = Dir + Name + Ext;
  for (int64_t i = 0; QFileInfo::exists(Result) || Taken.contains(Result); ++i)
    Result = Dir + Name + Separator + QString::number(i) + Ext;
  return Result;
}

bool HasExtensionInList(const QString& FileName, std::span<const QString> Exts) {
  return IsTextInArray(ExtractFileExt(FileName), Exts);
}

bool MatchesFileMask(const QString& Name, const QString& Mask) {
  if (Mask == QLatin1String("*") || Mask == QLatin1String("*.*")) return true;
  // Greedy matching with a return to the last "*".
  qsizetype n = 0, m = 0, starMask = -1, starName = 0;
  while (n < Name.size()) {
    if (m < Mask.size() && (Mask[m] == QLatin1Char('?') || Mask[m].toCaseFolded() == Name[n].toCaseFolded())) {
      ++n;
      ++m;
    } else if (m < Mask.size() && Mask[m] == QLatin1Char('*')) {
      starMask = m++;
      starName = n;
    } else if (starMask >= 0) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < Mask.size() && Mask[m] == QLatin1Char('*')) ++m;
  return m == Mask.size();
}

QFileInfoList FindEntries(const QString& Pattern) {
  const qsizetype slash = Pattern.lastIndexOf(QLatin1Char('/'));
  const QString folder = Pattern.left(slash + 1);
  const QString mask = Pattern.mid(slash + 1);
  if (mask.isEmpty()) return {};
  if (!HasWildcard(mask)) {
    if (!EntryExists(Pattern)) return {};
    return {QFileInfo(Pattern)};
  }
  const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
  QFileInfoList result;
  const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                  QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& entry : entries)
    if (MatchesFileMask(entry.fileName(), mask)) result << entry;
  return result;
}

int32_t ListFilesByMask(const QString& Folder, QStringList& List, const QString& Mask) {
  int32_t added = 0;
  for (const QFileInfo& entry : FindEntries(Folder + Mask)) {
    if (entry.isDir()) continue;
    List << entry.fileName();
    ++added;
  }
  return added;
}

void FindFilesByExt(const QString& Folder, QStringList& List, std::span<const QString> Exts, bool Recurse) {
  if (!QFileInfo(Folder).isDir()) return;
  const QString folder = IncludeTrailingPathDelimiter(Folder);
  for (const QFileInfo& entry : FindEntries(folder + QLatin1Char('*'))) {
    const QString path = folder + entry.fileName();
    if (entry.isDir()) {
      if (Recurse && !entry.isSymLink()) FindFilesByExt(path, List, Exts, Recurse);
    } else if (entry.isFile() && HasExtensionInList(path, Exts)) {
      List << path;
    }
  }
}

// ---- Creating, copying, deleting ----

namespace {
// Copies one level; RootDestination (canonical) is the folder the whole copy goes to, never
// entered as a source, so copying a folder into one of its own subfolders ends.
void CopyFolderLevel(const QString& Source, const QString& Destination, bool Overwrite,
                     const QString& RootDestination) {
  const QString source = IncludeTrailingPathDelimiter(Source);
  const QString destination = IncludeTrailingPathDelimiter(QFileInfo(Destination).absoluteFilePath());
  if (!ForceFolderPath(destination)) ForceFolderPath(destination);
  for (const QFileInfo& entry : FindEntries(source + QLatin1Char('*'))) {
    const QString target = destination + entry.fileName();
    const QFileInfo targetInfo(target);
    if (entry.isDir()) {
      // Linked folders are not entered, and nothing is written into a folder through a link.
      if (!entry.isSymLink() && !targetInfo.isSymLink() && entry.canonicalFilePath() != RootDestination)
        CopyFolderLevel(entry.filePath(), target, false, RootDestination);
      continue;
    }
    if (!entry.isFile()) continue;
    if (EntryExists(target)) {
      if (!Overwrite || (targetInfo.isDir() && !targetInfo.isSymLink())) continue;
      QFile::remove(target);  // a link in the way goes, what it points at stays
    }
    QFile::copy(entry.filePath(), target);
  }
}
}  // namespace

int32_t CopyFolder(const QString& Source, const QString& Destination, bool Overwrite) {
  try {
    if (!QFileInfo(IncludeTrailingPathDelimiter(Source)).isDir()) return -1;
    const QString destination = IncludeTrailingPathDelimiter(QFileInfo(Destination).absoluteFilePath());
    ForceFolderPath(destination);
    CopyFolderLevel(Source, destination, Overwrite, QFileInfo(destination).canonicalFilePath());
    return 0;
  } catch (const Exception&) {
    return -1000;
  }
}

bool DeleteFolderTree(const QString& Folder) {
  if (Folder.trimmed().isEmpty()) return false;
  QString path = Folder;
  if (!QFileInfo(path).isFile()) path += QLatin1Char('/');
  while (path.contains(QLatin1String("//"))) path.replace(QLatin1String("//"), QLatin1String("/"));
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  if (path == QLatin1String("/")) return false;  // never the whole file system

  const QByteArray native = QFile::encodeName(path);
  struct stat st;
  if (lstat(native.constData(), &st) != 0) return true;
  if (S_ISLNK(st.st_mode) && QFileInfo(path).isDir()) {
    unlink(native.constData());  // a linked folder: the link goes, its target stays
  } else if (S_ISDIR(st.st_mode)) {
    DeleteFolderEntries(path);
    rmdir(native.constData());
  }
  return lstat(native.constData(), &st) != 0;
}

// ---- Sizes, times and 8-bit texts ----

int64_t GetFileSizeByName(const QString& FileName) {
  const QFileInfoList found = FindEntries(FileName);
  if (found.isEmpty()) return -1;
  const QFileInfo& first = found.first();
  if (first.isDir()) return 0;
  return first.exists() ? first.size() : 0;
}

int64_t GetDiskFreeBytes(const QString& Path) {
  QString folder = QFileInfo(Path.isEmpty() ? QStringLiteral(".") : Path).absoluteFilePath();
  while (!QFileInfo(folder).isDir()) {
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent == folder) return 0;
    folder = parent;
  }
  const QStorageInfo storage(folder);
  return storage.isValid() ? storage.bytesAvailable() : 0;
}

TDateTime FileTimeToDateTime(uint64_t FileTime) {
  if (FileTime == 0) return 0;
  if (FileTime > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return Now();
  // 100-ns ticks from 1601-01-01 to 1970-01-01.
  constexpr int64_t UnixEpochTicks = 116444736000000000LL;
  const int64_t ticks = static_cast<int64_t>(FileTime) - UnixEpochTicks;
  int64_t msecs = ticks / 10000;
  if (ticks % 10000 < 0) --msecs;  // toward the past
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toLocalTime();
  if (!local.isValid() || local.date().year() > 9999) return Now();
  return QDateTimeToDateTime(local);
}

QByteArray GetShortAnsiPath(const QString& FileName) {
  if (FileName.isEmpty() || !QFileInfo::exists(FileName)) return {};
  return QFile::encodeName(FileName);
}

QByteArray StringToAnsiCodePage(const QString& Text, uint32_t CodePage) {
  if (Text.isEmpty()) return {};
  iconv_t cd = iconv_open(IconvCodePageName(CodePage).constData(), "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  QByteArray result;
  char buffer[16];
  for (const char32_t codePoint : Text.normalized(QString::NormalizationForm_C).toUcs4()) {
    char32_t input = qToLittleEndian(codePoint);
    char* in = reinterpret_cast<char*>(&input);
    size_t inLeft = sizeof input;
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (QChar::category(codePoint) != QChar::Mark_NonSpacing) result += '?';
    } else {
      result.append(buffer, out - buffer);
    }
  }
  char* out = buffer;
  size_t outLeft = sizeof buffer;
  if (iconv(cd, nullptr, nullptr, &out, &outLeft) != static_cast<size_t>(-1)) result.append(buffer, out - buffer);
  iconv_close(cd);
  return result;
}

QString AnsiCodePageToString(const QByteArray& Bytes, uint32_t CodePage) {
  if (Bytes.isEmpty()) return {};
  iconv_t cd = iconv_open("UTF-16LE", IconvCodePageName(CodePage).constData());
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  QString result;
  result.reserve(Bytes.size());
  char buffer[4096];
  char* in = const_cast<char*>(Bytes.constData());
  size_t inLeft = static_cast<size_t>(Bytes.size());
  while (inLeft > 0) {
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    result.append(reinterpret_cast<const QChar*>(buffer), (out - buffer) / 2);
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      // A byte the page does not define (or an incomplete sequence at the end): one replacement
      // character, then on with the next byte.
      result.append(QChar(QChar::ReplacementCharacter));
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return result;
}

QString DecodeEightBitText(const QByteArray& Bytes) {
  static const QByteArray Mark("\xEF\xBB\xBF", 3);
  if (Bytes.startsWith(Mark)) return QString::fromUtf8(Bytes.constData() + 3, Bytes.size() - 3);
  QStringDecoder Utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString Text = Utf8.decode(Bytes);
  if (!Utf8.hasError()) return Text;
  return AnsiCodePageToString(Bytes, 1251);
}

// ---- Processes and the machine ----

int32_t GetProcessorCount() {
  const int count = QThread::idealThreadCount();
  return count < 1 ? 1 : count;
}

bool TerminateProcessByName(const QString& Name) {
  const QString wanted = Name.toUpper();
  if (wanted.isEmpty()) return false;
  const QString wantedBare = StripExeSuffix(wanted);
  const uid_t uid = getuid();
  bool result = false;
  const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& pidText : pids) {
    bool isNumber = false;
    const pid_t pid = static_cast<pid_t>(pidText.toInt(&isNumber));
    if (!isNumber || pid <= 0) continue;
    const QByteArray procDir = QByteArrayLiteral("/proc/") + pidText.toLatin1();
    struct stat st;
    if (stat(procDir.constData(), &st) != 0 || st.st_uid != uid) continue;
    char target[PATH_MAX];
    const ssize_t length = readlink((procDir + "/exe").constData(), target, sizeof target);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof target)) continue;
    const QString fullPath = QFile::decodeName(QByteArray(target, length)).toUpper();
    const QString baseName = fullPath.mid(fullPath.lastIndexOf(QLatin1Char('/')) + 1);
    if (wanted == baseName || wanted == fullPath || wantedBare == StripExeSuffix(baseName) ||
        wantedBare == StripExeSuffix(fullPath))
      result = kill(pid, SIGTERM) == 0;
  }
  return result;
}

bool IsShiftDown() { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); }

void LockWindowUpdateNested(QWidget* Window) {
  if (Window) {
    ++gWindowLock.Count;
    if (!gWindowLock.Locked) {
      gWindowLock.Locked = true;
      gWindowLock.Window = Window;
      Window->setUpdatesEnabled(false);
    }
    return;
  }
  if (!gWindowLock.Locked) return;
  if (--gWindowLock.Count > 0) return;
  gWindowLock.Count = 0;
  gWindowLock.Locked = false;
  if (gWindowLock.Window) gWindowLock.Window->setUpdatesEnabled(true);
  gWindowLock.Window.clear();
}

QString GetSystemVolumeSerial() { return GetSystemVolumeSerialFrom(QStringLiteral("/etc/machine-id")); }

QString GetSystemVolumeSerialFrom(const QString& MachineIdFile) {
  QFile file(MachineIdFile);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  const QByteArray machineId = file.read(4096).trimmed();
  if (machineId.isEmpty()) return QString();
  // Our own hash, so the machine id itself never leaves the machine.
  const QByteArray hash = QMessageAuthenticationCode::hash(QByteArrayLiteral("TessaroMEDIA machine number"), machineId,
                                                           QCryptographicHash::Sha256);
  return QString::number(qFromBigEndian<uint32_t>(hash.constData()));
}

QString MD5HexLower(const QString& Text) {
  QByteArray bytes(Text.size(), '?');
  for (qsizetype i = 0; i < Text.size(); ++i)
    if (Text[i].unicode() <= 0x7F) bytes[i] = static_cast<char>(Text[i].unicode());
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString NewGuidString() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

QString ScrambleText(const QString& Text) {
  QString result = Text;
  for (QChar& c : result) c = QChar(static_cast<char16_t>(c.unicode() ^ ScrambleMask));
  return result;
}

// ---- Padding ----

QString PadTwoDigits(int64_t Value) {
  const QString text = QString::number(Value);
  return text.size() == 1 ? QLatin1Char('0') + text : text;
}

QString PadIntToWidth(int64_t Value, int32_t Width) {
  QString text = QString::number(Value);
  if (text.size() < Width) text.prepend(QString(Width - text.size(), QLatin1Char('0')));
  return text;
}

// ---- Time and duration texts ----

QString FormatMilliseconds(int64_t Milliseconds) {
  const int64_t hundredths = (Milliseconds % 1000) / 10;
  const int64_t s = Milliseconds / 1000;
  const int64_t minutes = (s / 60) % 60;
  const int64_t hours = (s / 60) / 60;
  const int64_t seconds = s % 60;
  QString text;
  if (Milliseconds >= 3600000) {
    text += QString::number(hours) + QLatin1Char(':');
    if (minutes < 10) text += QLatin1Char('0');
  }
  if (Milliseconds >= 60000)
    text += QString::number(minutes) + QLatin1Char(':') + PadTwoDigits(seconds);
  else
    text += QString::number(seconds);
  if (hundredths % 10 == 0)
    text += QLatin1Char('.') + QString::number(hundredths / 10);
  else
    text += QLatin1Char('.') + PadTwoDigits(hundredths);
  return text;
}

QString SecondsToTimeText(int64_t Seconds, bool AlwaysHours) {
  const int64_t hours = Seconds / 3600;
  const int64_t minutes = (Seconds % 3600) / 60;
  const int64_t seconds = Seconds % 60;
  if (AlwaysHours || hours >= 1)
    return PadTwoDigits(hours) + QLatin1Char(':') + PadTwoDigits(minutes) + QLatin1Char(':') + PadTwoDigits(seconds);
  return PadTwoDigits(Seconds / 60) + QLatin1Char(':') + PadTwoDigits(seconds);
}

QString FormatSeconds(int32_t Seconds) { return SecondsToTimeText(Seconds, false); }

QString MillisecondsToTimeText(int64_t Milliseconds, bool AlwaysHours, bool AlwaysMinutes, bool WithMilliseconds) {
  const int64_t s = Milliseconds / 1000;
  const int64_t hours = s / 3600;
  if (AlwaysHours || hours >= 1) return SecondsToTimeText(s, true);
  QString text = PadTwoDigits(s % 60);
  if (s / 60 != 0 || AlwaysMinutes) text = PadTwoDigits(s / 60) + QLatin1Char(':') + text;
  if (WithMilliseconds) text += QLatin1Char('.') + PadIntToWidth(Milliseconds % 1000, 3);
  return text;
}

QString MicrosecondsToTimeText(int64_t Microseconds, bool AlwaysHours, bool WithMilliseconds) {
  int32_t s;
  int64_t milliseconds;
  SplitMicroseconds(Microseconds, s, milliseconds);
  const int32_t hours = s / 3600;
  QString text;
  if (AlwaysHours || hours > 0)
    text = PadIntToWidth(hours, 2) + QLatin1Char(':') + PadIntToWidth((s % 3600) / 60, 2) + QLatin1Char(':') +
           PadIntToWidth(s % 60, 2);
  else
    text = PadIntToWidth(s / 60, 2) + QLatin1Char(':') + PadIntToWidth(s % 60, 2);
  if (WithMilliseconds) text += QLatin1Char('.') + PadIntToWidth(milliseconds, 3);
  return text;
}

QString MicrosecondsToDurationText(int64_t Microseconds) {
  int32_t s;
  int64_t milliseconds;
  SplitMicroseconds(Microseconds, s, milliseconds);
  const int32_t hours = s / 3600;
  const QString tail = PadIntToWidth(s % 60, 2) + TxtWizardSeconds;
  if (hours <= 0) return PadIntToWidth(s / 60, 2) + TxtWizardMinutes + tail;
  return PadIntToWidth(hours, 2) + TxtWizardHours + PadIntToWidth((s % 3600) / 60, 2) + TxtWizardMinutes + tail;
}

int32_t TimeTextToSeconds(const QString& Text) {
  QString text = Text;
  text.replace(QLatin1Char(' '), QLatin1Char('0'));
  text = text.trimmed();
  if (text.size() != 8) return 0;
  const int32_t hours = StrToIntDef(text.mid(0, 2), 0);
  const int32_t minutes = std::min(StrToIntDef(text.mid(3, 2), 0), 59);
  const int32_t seconds = std::min(StrToIntDef(text.mid(6, 2), 0), 59);
  return hours * 3600 + minutes * 60 + seconds;
}

int64_t TimeTextToMilliseconds(const QString& Text) {
  if (Text.isEmpty()) return -1;
  QString text = Text;
  text.replace(QLatin1Char(' '), QLatin1Char('0'));
  std::vector<int64_t> fields;
  int64_t milliseconds = 0;
  while (!text.isEmpty()) {
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
      fields.push_back(StrToIntDef(text.left(colon), 0));
      text.remove(0, colon + 1);
      continue;
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
      fields.push_back(StrToIntDef(text.left(point), 0));
      milliseconds = StrToIntDef(text.mid(point + 1), 0);
    } else {
      fields.push_back(StrToIntDef(text, 0));
    }
    text.clear();
  }
  // The last field counts seconds, the one before it minutes, the one before that hours.
  int64_t seconds = 0;
  const int64_t weights[] = {1, 60, 3600};
  for (size_t i = 0; i < fields.size() && i < std::size(weights); ++i)
    seconds += fields[fields.size() - 1 - i] * weights[i];
  return seconds * 1000 + milliseconds;
}

// ---- Sizes and numbers ----

QString FormatFloatFraction(float Value, int32_t Digits, QChar Separator) {
  float fraction = Value - std::trunc(Value);
  for (int32_t i = 0; i < Digits; ++i) fraction = fraction * 10.0f;
  const QString digits = IntToStrZeroPad(Round(fraction), Digits);
  QString text = QString::number(Trunc(Value));
  if (digits != QLatin1String("00")) text += Separator + digits;
  return text;
}

QString FormatFloatRounded(float Value, int32_t Digits, QChar Separator) {
  float power = 1.0f;
  for (int32_t i = 0; i < Digits; ++i) power = power * 10.0f;
  const float product = Value * power;
  const float rounded = static_cast<float>(Round(product)) / power;
  const float fraction = (rounded - std::trunc(rounded)) * power;
  const QString digits = PadIntWithZeros(Round(fraction), Digits);
  QString text = QString::number(Trunc(rounded));
  if (digits != QLatin1String("00")) text += Separator + digits;
  return text;
}

double StrToFloatDefAnySep(const QString& Text, double Default) {
  QString text = Text;
  const QChar separator = DecimalSeparator();
  for (QChar& c : text)
    if (c == QLatin1Char('.') || c == QLatin1Char(',')) c = separator;
  return StrToFloatDef(text, Default);
}

double StrToFloatAnySep(const QString& Text) { return StrToFloatDefAnySep(Text, 0); }

bool TryParseFloat(const QString& Text, double& Value) {
  Value = 0;
  if (Text.isEmpty()) return false;
  QString text = Text;
  const qsizetype comma = text.indexOf(QLatin1Char(','));
  if (comma >= 0) text[comma] = QLatin1Char('.');
  TFormatSettings settings = FormatSettings();
  settings.DecimalSeparator = QLatin1Char('.');
  double value;
  if (!TryStrToFloat(text, value, settings)) return false;
  Value = value;
  return true;
}

TPoint ParseSizeText(const QString& Text) {
  // The Latin "x" in either case first, then ":", "*", the Cyrillic "х" and "Х".
  qsizetype p = -1;
  for (qsizetype i = 0; i < Text.size() && p < 0; ++i)
    if (Text[i] == QLatin1Char('x') || Text[i] == QLatin1Char('X')) p = i;
  for (const char16_t separator : {u':', u'*', u'\u0445', u'\u0425'})
    if (p < 0) p = Text.indexOf(QChar(separator));
  if (p < 0) return TPoint(StrToIntDef(Text, 0), 0);
  return TPoint(StrToIntDef(Text.left(p), 0), StrToIntDef(Text.mid(p + 1), 0));
}

QString SizeToText(const TPoint& Size) { return QString::number(Size.X) + QLatin1Char('x') + QString::number(Size.Y); }

int32_t CountSubstring(const QString& Sub, const QString& Text) {
  if (Sub.isEmpty()) return 0;
  int32_t count = 0;
  qsizetype from = 0;
  while ((from = Text.indexOf(Sub, from)) >= 0) {
    ++count;
    from += Sub.size();
  }
  return count;
}

void InitializeUtils() {
  AppLog->LogI(QStringLiteral("Utils: initialization bgn"));
  gWindowLock = TWindowLock();
  AppLog->LogI(QStringLiteral("Utils: initialization end"));
}

QString SaveDialogFolder(const QString& Last) {
  if (!Last.isEmpty() && QFileInfo(Last).isDir()) return Last;
  const QString Videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
  if (!Videos.isEmpty() && QFileInfo(Videos).isDir()) return Videos;
  return QDir::homePath();
}
