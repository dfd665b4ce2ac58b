/*
 * Defines the program-wide variables with their start values, the file-type tables and the small
 * routines around them. InitializeConsts sets up the state in order: the log first, because the
 * next step already writes to it, then the paths and the floating-point environment;
 * FinalizeConsts empties the paths, the error trail and the options. Catch handlers build the
 * trail through HandleRoutineException, under a mutex shared with the readers. The frame limiter,
 * the extension tests and the version routines keep no state and work from their arguments or the
 * tables.
 */
#include "foundation/Consts.h"

#include <QDir>
#include <QStandardPaths>
#include <exception>
#include <mutex>

#include "foundation/AppLog.h"
#include "foundation/Localization.h"
#include "platform/base/Conversions.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileNames.h"
#include "platform/base/Folders.h"
#include "platform/base/MathUtils.h"
#include "platform/base/Registry.h"

QString AppPath;
QString AppDataPath;
std::atomic<bool> ProgramClosing{false};
std::atomic<int32_t> MaxFrameFilterHeight{630};
float ScreenScale = 1;
float InterfaceScale = 1.0f;
// The process's environment from its first instant: an all-zero environment would unmask every
// floating-point trap for a caller that restores it before InitializeConsts ran (a tool, a test).
fenv_t Saved8087CW = [] {
  fenv_t Env;
  fegetenv(&Env);
  return Env;
}();
TProgramOptions ProgramOptions;
std::vector<TNewFileRec> NewFilesQueue;
int32_t DropClipIndex = 0;
bool MediaDragActive = false;
QString TempFolderName = QStringLiteral("Temp");

#define TM_EXT(e) QStringLiteral(e)
// IsTextInArray lower-cases the text but not the entries, so an entry with a capital letter would
// never match. The count in the type must equal the number of initialisers: with too few, the rest
// become empty strings, which match an empty extension.
const std::array<QString, 44> PictureExts{
    TM_EXT(".bmp"), TM_EXT(".cur"),  TM_EXT(".dcm"),  TM_EXT(".dcx"), TM_EXT(".dib"), TM_EXT(".dic"), TM_EXT(".dicom"),
    TM_EXT(".emf"), TM_EXT(".fax"),  TM_EXT(".g3f"),  TM_EXT(".g3n"), TM_EXT(".gif"), TM_EXT(".hdp"), TM_EXT(".icb"),
    TM_EXT(".ico"), TM_EXT(".iev"),  TM_EXT(".j2c"),  TM_EXT(".j2k"), TM_EXT(".jif"), TM_EXT(".jp2"), TM_EXT(".jpc"),
    TM_EXT(".jpe"), TM_EXT(".jpeg"), TM_EXT(".jpg"),  TM_EXT(".lyr"), TM_EXT(".pbm"), TM_EXT(".pcx"), TM_EXT(".pgm"),
    TM_EXT(".pix"), TM_EXT(".png"),  TM_EXT(".ppm"),  TM_EXT(".psd"), TM_EXT(".pxm"), TM_EXT(".rle"), TM_EXT(".targa"),
    TM_EXT(".tga"), TM_EXT(".tif"),  TM_EXT(".tiff"), TM_EXT(".v2"),  TM_EXT(".vda"), TM_EXT(".vst"), TM_EXT(".wbmp"),
    TM_EXT(".wdp"), TM_EXT(".xif")};

// Not a subset of PictureExts: ".x3f" stands here but not there, so IsPictureFile answers false
// for it.
const std::array<QString, 12> WizardPictureExts{TM_EXT(".bmp"), TM_EXT(".gif"),  TM_EXT(".jp2"), TM_EXT(".jpc"),
                                                TM_EXT(".jpe"), TM_EXT(".jpeg"), TM_EXT(".jpg"), TM_EXT(".wbmp"),
                                                TM_EXT(".wdp"), TM_EXT(".x3f"),  TM_EXT(".xif"), TM_EXT(".png")};

const std::array<QString, 46> VideoExts{
    TM_EXT(".avi"),    TM_EXT(".mpg"),   TM_EXT(".mpeg"),  TM_EXT(".vob"),  TM_EXT(".3gp"),  TM_EXT(".3g2"),
    TM_EXT(".mp4"),    TM_EXT(".m4v"),   TM_EXT(".flv"),   TM_EXT(".f4v"),  TM_EXT(".mkv"),  TM_EXT(".mov"),
    TM_EXT(".wmv"),    TM_EXT(".asf"),   TM_EXT(".avm"),   TM_EXT(".nsv"),  TM_EXT(".ogm"),  TM_EXT(".rm"),
    TM_EXT(".rmvbi"),  TM_EXT(".dv"),    TM_EXT(".vro"),   TM_EXT(".mts"),  TM_EXT(".m2ts"), TM_EXT(".m2t"),
    TM_EXT(".mod"),    TM_EXT(".ts"),    TM_EXT(".mtv"),   TM_EXT(".h261"), TM_EXT(".h263"), TM_EXT(".hevc"),
    TM_EXT(".iv8"),    TM_EXT(".mjpeg"), TM_EXT(".mlv"),   TM_EXT(".mv"),   TM_EXT(".mvi"),  TM_EXT(".vc1"),
    TM_EXT(".vfwcap"), TM_EXT(".wtv"),   TM_EXT(".avshd"), TM_EXT(".divx"), TM_EXT(".qt"),   TM_EXT(".mxf"),
    TM_EXT(".webm"),   TM_EXT(".avs"),   TM_EXT(".rmvb"),  TM_EXT(".vid")};

const std::array<QString, 17> AudioExts{TM_EXT(".aac"), TM_EXT(".ac3"), TM_EXT(".ape"), TM_EXT(".dts"), TM_EXT(".flac"),
                                        TM_EXT(".m4a"), TM_EXT(".mka"), TM_EXT(".mp2"), TM_EXT(".mp3"), TM_EXT(".mpa"),
                                        TM_EXT(".mpc"), TM_EXT(".ofr"), TM_EXT(".ogg"), TM_EXT(".ra"),  TM_EXT(".tta"),
                                        TM_EXT(".wav"), TM_EXT(".wma")};
#undef TM_EXT

void Set8087CW(const fenv_t& ControlWord) { fesetenv(&ControlWord); }

// ---- The error trail ----

namespace {
// Guards gExceptionPath.
std::mutex gExceptionPathMutex;
QString gExceptionPath;
}  // namespace

QString ExceptionPath() {
  std::lock_guard lock(gExceptionPathMutex);
  // The result is copied before the lock is released, so the caller's text stays as it is while
  // other threads append.
  return gExceptionPath;
}

void AppendExceptionPath(const QString& Name) {
  std::lock_guard lock(gExceptionPathMutex);
  // Handlers run from the inside out, so the innermost routine comes first: "Load" caught inside
  // "Open" gives "Load->Open".
  if (!gExceptionPath.isEmpty()) gExceptionPath += QStringLiteral("->");
  gExceptionPath += Name;
}

void ClearExceptionPath() {
  std::lock_guard lock(gExceptionPathMutex);
  gExceptionPath.clear();
}

void HandleRoutineException(const QString& RoutineName) {
  // A bare throw with no exception in flight ends the process through std::terminate; this check
  // turns that misuse into an ordinary exception that names the routine.
  if (!std::current_exception())
    throw Exception(QStringLiteral("HandleRoutineException outside an exception handler: ") + RoutineName);
  AppendExceptionPath(RoutineName);
  throw;  // RaiseRoutineExceptions is always set
}

// ---- Routines ----

void LimitFrameSize(TPoint& Size, bool Fit, int32_t A, int32_t B, bool ByOrientation) {
  // Products and quotients in double: the sizes of a broken file must not overflow.
  const double width = Size.X;
  const double height = Size.Y;
  // Both sides serve as divisors below, so zero has to leave here.
  if (width <= 0 || height <= 0) return;
  // With ByOrientation a square frame takes the portrait branch, since the width must be strictly
  // greater.
  if (!ByOrientation || width > height) {
    // Landscape: T lines, at least 720 (or B when fitting), at most 2160 unless raised.
    int64_t t = std::min<int64_t>(Size.Y, 2160);
    // Without Fit, 1280 x 480 gives t = 720 and w = 720 * 1280 / 480 = 1920.
    t = Fit ? std::max<int64_t>(t, B) : std::max<int64_t>(t, 720);
    const int64_t w = Round(static_cast<double>(t) * width / height);
    // With Fit, A = 3840 and B = 2160, a 1920 x 800 frame gets t = 2160 and w = 5184; that is too
    // wide, so it becomes 3840 x 1600.
    if (Fit && w > A) {
      Size.Y = static_cast<int32_t>(Round(static_cast<double>(A) * height / width));
      Size.X = A;
    } else {
      Size.X = static_cast<int32_t>(w);
      Size.Y = static_cast<int32_t>(t);
    }
  } else {
    // Portrait: T columns; the height follows and stops at 2160 lines.
    int64_t t;
    if (Fit)
      t = std::max<int64_t>(std::min<int64_t>(Size.X, 3840), A);
    else
      t = std::max<int64_t>(std::min<int64_t>(Size.X, 2160), 720);
    int64_t h = Round(static_cast<double>(t) * height / width);
    // The line cap wins over the lower bound of 720 columns: without Fit, 600 x 2400 starts at t =
    // 720 and h = 2880, then becomes 540 x 2160.
    if (h >= 2160) {
      h = 2160;
      t = Round(2160.0 / height * width);
    }
    // h is at most 2160 here, so this case needs a B below 2160.
    if (Fit && h > B) {
      Size.X = static_cast<int32_t>(Round(static_cast<double>(B) * width / height));
      Size.Y = B;
    } else {
      Size.X = static_cast<int32_t>(t);
      Size.Y = static_cast<int32_t>(h);
    }
  }
}

namespace {
// The value of one %NAME% reference; false when it has none.
bool EnvironmentValue(const QString& name, QString& value) {
  const QString upper = name.toUpper();
  if (upper == QLatin1String("APPDATA")) {
    value = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty location counts as no value, so the reference stays in the text as written.
    return !value.isEmpty();
  }
  if (upper == QLatin1String("TEMP") || upper == QLatin1String("TMP")) {
    value = QDir::tempPath();
    return true;
  }
  if (upper == QLatin1String("USERPROFILE")) {
    value = QDir::homePath();
    return true;
  }
  // A variable that is set but empty passes this test, and its reference is then replaced by
  // nothing.
  if (!qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) return false;
  value = qEnvironmentVariable(name.toLocal8Bit().constData());
  return true;
}
}  // namespace

QString ExpandEnvironmentPath(const QString& Text) {
  QString result;
  qsizetype i = 0;
  while (i < Text.size()) {
    const qsizetype open = Text.indexOf(QLatin1Char('%'), i);
    const qsizetype close = open < 0 ? -1 : Text.indexOf(QLatin1Char('%'), open + 1);
    // A percent sign without a partner is plain text: "100%" comes back unchanged.
    if (close < 0) {
      result += Text.mid(i);
      break;
    }
    result += Text.mid(i, open - i);
    const QString name = Text.mid(open + 1, close - open - 1);
    QString value;
    // Values go straight to the result and are not expanded again. An empty name keeps both signs,
    // so "%%" stays "%%".
    if (!name.isEmpty() && EnvironmentValue(name, value))
      result += value;
    else
      result += Text.mid(open, close - open + 1);
    // The closing sign is used up even when the name was unknown, so it cannot open the next
    // reference.
    i = close + 1;
  }
  return result;
}

void InitProgramPaths() {
  AppPath = GetProgramDir();
  AppDataPath = GetUserAppDataDir();
}

bool IsTextInArray(const QString& Text, std::span<const QString> Entries) {
  const QString lower = Text.toLower();
  return std::find(Entries.begin(), Entries.end(), lower) != Entries.end();
}

bool FileExtInList(const QString& FileName, std::span<const QString> Entries) {
  const QString ext = ExtractFileExt(FileName).toUpper();
  for (const QString& entry : Entries)
    if (entry.toUpper() == ext) return true;
  return false;
}

bool IsPictureFile(const QString& FileName) { return IsTextInArray(ExtractFileExt(FileName), PictureExts); }
bool IsNonPictureFile(const QString& FileName) { return !IsPictureFile(FileName); }
bool IsAudioFile(const QString& FileName) { return IsTextInArray(ExtractFileExt(FileName), AudioExts); }

bool OpenProgramRegKey(TRegistry* Registry) {
  if (!Registry) return false;
  try {
    Registry->RootKey = HKEY_CURRENT_USER;
    return Registry->OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA"), true);
  } catch (...) {
    // Registry errors of whatever type end here; the caller learns of them through false alone.
    return false;
  }
}

void GetProjectVersion(int32_t& Major, int32_t& Minor) { GetProjectVersionFrom(ProjectVersion, Major, Minor); }

void GetProjectVersionFrom(const QString& Version, int32_t& Major, int32_t& Minor) {
  // Set first, so that a version without a dot leaves defined numbers.
  Major = 0;
  Minor = 0;
  if (Version == QLatin1String("2020")) {
    Major = 8;
    Minor = 60;
    return;
  }
  const qsizetype dot = Version.indexOf(QLatin1Char('.'));
  if (dot < 0) return;
  Major = StrToInt(Version.left(dot).trimmed());
  // The rest after the first dot must be one number: "21.15" gives 21 and 15, while "21.1.0"
  // raises on "1.0".
  Minor = StrToInt(Version.mid(dot + 1).trimmed());
}

QString GetNewFeaturesURL(const QString& Param1, const QString& Param2) {
  return GetNewFeaturesURLFrom(ProjectVersion, NewFeaturesPageURL(), Param1, Param2);
}

namespace {
void ReplaceFirst(QString& text, const QString& what, const QString& with) {
  const qsizetype at = text.indexOf(what);
  if (at >= 0) text.replace(at, what.size(), with);
}
}  // namespace

QString VersionDigitsSuffix(const QString& Version) {
  QString v = Version;
  v.remove(QLatin1Char('.'));
  const qsizetype dotPosition = Version.indexOf(QLatin1Char('.')) + 1;  // 1-based, 0 without a dot
  // "21.1" has its dot at 3 and size 4, and 3 > 2 adds the "0"; "21.15" has size 5, and 3 > 3
  // fails. Without a dot the position is 0, so "2020" stays as it is.
  if (dotPosition > Version.size() - 2) v += QLatin1Char('0');
  return v;
}

QString GetNewFeaturesURLFrom(const QString& Version, const QString& PageURL, const QString& Param1,
                              const QString& Param2) {
  if (PageURL.isEmpty()) return QString();
  const QString v = VersionDigitsSuffix(Version);
  QString url = PageURL + QStringLiteral("?utm_source=[PARAM1]&utm_medium=[PARAM2]&utm_campaign=[VERSXXX]");
  ReplaceFirst(url, QStringLiteral("[PARAM1]"), Param1);
  ReplaceFirst(url, QStringLiteral("[PARAM2]"), Param2);
  ReplaceFirst(url, QStringLiteral("[VERSXXX]"), QStringLiteral("vers") + v);
  return url;
}

void InitializeConsts() {
  CreateAppLog();
  AppLog->LogI(QStringLiteral("vx_Consts: initialization bgn"));
  ProgramClosing = false;
  InitProgramPaths();
  ScreenScale = 1;
  // Replaces the value taken during static initialisation with the environment of the thread
  // running this start.
  fegetenv(&Saved8087CW);
  AppLog->LogI(QStringLiteral("vx_Consts: initialization end"));
  ProgramOptions.FKeyAltDown = false;
}

void FinalizeConsts() {
  AppPath.clear();
  AppDataPath.clear();
  ClearExceptionPath();
  ProgramOptions = TProgramOptions();
}

int32_t MaxFrameFilterHeightValue() {
  // Loaded once, so the comparisons and the result use the same value even if another thread
  // stores a new one meanwhile. 0 gives 630, 720 stays 720 and 2160 gives 1080.
  const int32_t Value = MaxFrameFilterHeight.load();
  return Value < 1 ? 630 : (Value > 1080 ? 1080 : Value);
}
