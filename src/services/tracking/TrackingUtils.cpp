#include "services/tracking/TrackingUtils.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTimeZone>
#include <cmath>
#include <cstring>

#include "foundation/Utils.h"
#include "platform/base/MainThread.h"
#include "platform/base/Clock.h"

const QString TrackingUnknown = QStringLiteral("Unkown");

namespace {

QString TrackingReadText(const QString& FileName) {
  QFile f(FileName);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.read(1 << 20));
}

void TrackingReadCpuInfo(TSystemInformationTracking& Info, const QString& Root) {
  Info.CPUVendor = TrackingUnknown;
  Info.CPUModel = TrackingUnknown;
  Info.CPUCoreCount = 0;
  QString name;
  int32_t count = 0;
  for (const QString& line : TrackingReadText(Root + QStringLiteral("proc/cpuinfo")).split(QLatin1Char('\n'))) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0) continue;
    const QString key = line.left(colon).trimmed();
    if (key == QLatin1String("processor")) ++count;
    else if (key == QLatin1String("model name") && name.isEmpty()) name = line.mid(colon + 1).trimmed();
  }
  if (name.isEmpty() || count <= 0) return;
  SplitCpuName(name, Info.CPUVendor, Info.CPUModel);
  Info.CPUCoreCount = count;
}

int32_t TrackingReadRamMiB(const QString& Root) {
  for (const QString& line : TrackingReadText(Root + QStringLiteral("proc/meminfo")).split(QLatin1Char('\n'))) {
    if (!line.startsWith(QLatin1String("MemTotal:"))) continue;
    const QStringList parts = line.mid(9).simplified().split(QLatin1Char(' '));
    const int64_t kib = parts.value(0).toLongLong();
    return static_cast<int32_t>(kib >> 10);
  }
  return 0;
}

// The OpenGL strings through a context without a surface. The display is left initialised: other
// users of EGL in this process share it, and terminating it would end theirs.
void TrackingReadOpenGLInfo(TSystemInformationTracking& Info) {
  Info.GPUVendor = Info.GPUModel = Info.GPUOpenGLVersion = TrackingUnknown;
  EGLDisplay display = EGL_NO_DISPLAY;
  const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (clientExts && std::strstr(clientExts, "EGL_MESA_platform_surfaceless")) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  }
  if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return;
  if (!eglBindAPI(EGL_OPENGL_API)) return;
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint found = 0;
  if (!eglChooseConfig(display, configAttribs, &config, 1, &found) || found < 1) config = nullptr;
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
  if (context == EGL_NO_CONTEXT) return;
  if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    auto text = [](GLenum Name) {
      const auto* s = reinterpret_cast<const char*>(glGetString(Name));
      return s ? QString::fromUtf8(s) : TrackingUnknown;
    };
    Info.GPUVendor = text(GL_VENDOR);
    Info.GPUModel = text(GL_RENDERER);
    Info.GPUOpenGLVersion = text(GL_VERSION);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  eglDestroyContext(display, context);
  Info.GPUOpenGLVersion = CutOpenGLVersion(Info.GPUOpenGLVersion);
  Info.GPUModel = CleanGPUModel(Info.GPUModel);
}

}  // namespace

int32_t GetTimeZoneHours(const QTimeZone& Zone) {
  if (!Zone.isValid()) return 0;
  return Zone.standardTimeOffset(ClockDateTimeUtc()) / 3600;  // toward zero
}

int32_t GetTimeZoneHours() { return GetTimeZoneHours(QTimeZone::systemTimeZone()); }

int32_t WindowsLanguageId(const QString& LanguageName) {
  const QString lang = LanguageName.left(2).toLower();
  if (lang == QLatin1String("ru")) return 1049;
  if (lang == QLatin1String("en")) return 1033;
  if (lang == QLatin1String("uk")) return 1058;
  if (lang == QLatin1String("be")) return 1059;
  if (lang == QLatin1String("kk")) return 1087;
  return 0;
}

QString KernelVersionNumbers(const QString& Release) {
  static const QRegularExpression numbers(QStringLiteral("^\\d+(\\.\\d+)*"));
  return numbers.match(Release.trimmed()).captured(0);
}

void SplitCpuName(const QString& Name, QString& Vendor, QString& Model) {
  QString name = Name;
  for (const char* word : {"(R)", "(TM)", "(r)", "(tm)", "CPU", "Processor"})
    name.remove(QLatin1String(word), Qt::CaseSensitive);
  name.replace(QLatin1String("  "), QLatin1String(" "));
  const qsizetype blank = name.indexOf(QLatin1Char(' '));
  if (blank < 0) {
    Vendor = Model = name;
    return;
  }
  Vendor = name.left(blank);
  Model = name.mid(blank + 1);
}

QString CutOpenGLVersion(const QString& Version) {
  const qsizetype blank = Version.indexOf(QLatin1Char(' '));
  return blank < 0 ? Version : Version.left(blank);
}

QString CleanGPUModel(const QString& Renderer) {
  QString model = Renderer;
  model.remove(QLatin1String("(R)"));
  model.remove(QLatin1String("(TM)"));
  return model;
}

void CollectScreenInformation(TSystemInformationTracking& Info) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  Info.ScreenSize = QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height());
  Info.ScreenPPI = QString::number(std::lround(screen->logicalDotsPerInch())) + QStringLiteral("ppi");
  Info.ScreenCountMonitors = static_cast<int32_t>(QGuiApplication::screens().size());
}

bool CollectSystemInformation(TSystemInformationTracking& Info, const QString& Root) {
  try {
    Info.FoundInformation = false;
    Info.OSVersion = Info.OSBits = TrackingUnknown;
    Info.OSLangID = Info.OSTimezone = 0;
    const QString version = KernelVersionNumbers(TrackingReadText(Root + QStringLiteral("proc/sys/kernel/osrelease")));
    if (!version.isEmpty()) {
      Info.OSVersion = version;
      Info.OSBits = sizeof(void*) == 8 ? QStringLiteral("x64") : QStringLiteral("x32");
      Info.OSLangID = WindowsLanguageId(QLocale::system().uiLanguages().value(0, QLocale::system().name()));
      Info.OSTimezone = GetTimeZoneHours();
    }
    if (IsMainThread()) CollectScreenInformation(Info);
    TrackingReadCpuInfo(Info, Root);
    Info.RAMSize = TrackingReadRamMiB(Root);
    TrackingReadOpenGLInfo(Info);
    Info.AntivirusVendor = TrackingUnknown;
    Info.AntivirusVendor2 = Info.AntivirusVendor;
    Info.FoundInformation = true;
  } catch (...) {
    Info.FoundInformation = false;
  }
  return Info.FoundInformation;
}

QString GetMacAddress(const QString& Root) {
  const QString folder = Root + QStringLiteral("sys/class/net/");
  QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
  for (const QString& name : names) {
    if (name == QLatin1String("lo")) continue;
    bool ok = false;
    const uint flags = TrackingReadText(folder + name + QStringLiteral("/flags")).trimmed().toUInt(&ok, 16);
    if (ok && (flags & 0x8)) continue;  // IFF_LOOPBACK
    QString address = TrackingReadText(folder + name + QStringLiteral("/address")).trimmed();
    address.remove(QLatin1Char(':'));
    static const QRegularExpression hex12(QStringLiteral("^[0-9A-Fa-f]{12}$"));
    if (!hex12.match(address).hasMatch() || address == QLatin1String("000000000000")) continue;
    return address.toUpper();
  }
  return GetSystemVolumeSerialFrom(Root + QStringLiteral("etc/machine-id"));
}

void TWindowTimesHelper::OpenWindow(const QString& Window, TDateTime At) { Windows.push_back({Window, At}); }

int64_t TWindowTimesHelper::CloseWindow(const QString& Window, TDateTime At) {
  for (auto it = Windows.rbegin(); it != Windows.rend(); ++it) {
    if (it->Window != Window) continue;
    const int64_t seconds = std::llround(std::fabs(At - it->StartTime) * MSecsPerDay) / 1000;
    Windows.erase(std::next(it).base());
    return seconds;
  }
  return 0;
}
