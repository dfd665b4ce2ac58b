// TrackingUtils: what the usage-tracking client says about the machine (the "SystemInfo" message),
// the machine identifier of every message header, and the open times of windows. Everything here
// only reads and swallows its own errors: a value that cannot be found keeps its default.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/base/DateTimeUtils.h"

class QTimeZone;

// The default of a value not found, spelt so on purpose: the gate's records expect it.
extern const QString TrackingUnknown;  // "Unkown"

struct TSystemInformationTracking {
  bool FoundInformation = false;
  QString OSVersion = TrackingUnknown;  // the numbers of the kernel release, "6.1.0"
  QString OSBits = TrackingUnknown;     // "x64" or "x32"
  int32_t OSLangID = 0;                 // Windows language id of the interface language
  int32_t OSTimezone = 0;               // standard UTC offset in whole hours
  QString ScreenSize;                   // width + "x" + height
  QString ScreenPPI;                    // logical dots per inch + "ppi"
  int32_t ScreenCountMonitors = 0;
  QString CPUVendor = TrackingUnknown;
  QString CPUModel = TrackingUnknown;
  int32_t CPUCoreCount = 0;
  int32_t RAMSize = 0;  // MiB
  QString GPUVendor = TrackingUnknown;
  QString GPUModel = TrackingUnknown;
  QString GPUFoundDrivers = TrackingUnknown;  // never filled
  QString GPUOpenGLVersion = TrackingUnknown;
  QString AntivirusVendor = TrackingUnknown;   // no process scan here
  QString AntivirusVendor2 = TrackingUnknown;  // the fallback: AntivirusVendor
  QString EnvironmentApps;                     // never filled
};

// Fills Info: the operating system from Root + "proc/sys/kernel/osrelease", the processor and
// memory from Root + "proc/cpuinfo" and "proc/meminfo", the screens (only on the UI thread; kept as
// they are elsewhere), the OpenGL strings through a surfaceless EGL context. True (and
// FoundInformation) when the collection ran to its end.
bool CollectSystemInformation(TSystemInformationTracking& Info, const QString& Root = QStringLiteral("/"));
// The screen fields alone, from the application's screens (UI thread).
void CollectScreenInformation(TSystemInformationTracking& Info);

// The standard offset of Zone (the system's when not given) in whole hours toward zero: +5:30
// gives 5, -3:30 gives -3.
int32_t GetTimeZoneHours();
int32_t GetTimeZoneHours(const QTimeZone& Zone);
// The Windows id of a language by its name ("ru" 1049, "en" 1033, "uk" 1058, "be" 1059, "kk" 1087;
// 0 for others).
int32_t WindowsLanguageId(const QString& LanguageName);
// The numbers at the start of a kernel release: "6.1.0-18-amd64" gives "6.1.0"; "" when none.
QString KernelVersionNumbers(const QString& Release);
// Splits a processor name after removing "(R)", "(TM)", "(r)", "(tm)", "CPU" and "Processor" (in
// this order, case-sensitive) and one pass of double blanks to one: the vendor is the text before
// the first blank, the model the rest (both the whole name without a blank).
void SplitCpuName(const QString& Name, QString& Vendor, QString& Model);
// The OpenGL version string up to its first blank.
QString CutOpenGLVersion(const QString& Version);
// The renderer string without "(R)" and "(TM)".
QString CleanGPUModel(const QString& Renderer);

// The address of the first network interface by name that is no loopback, read from
// Root + "sys/class/net/<name>/address", as 12 upper-case hex digits; when there is none, the
// machine's number (GetSystemVolumeSerial of Root + "etc/machine-id").
QString GetMacAddress(const QString& Root = QStringLiteral("/"));
// Whether the gate may be addressed over HTTPS: always here (the address's own scheme is used).
inline bool CanUseHttps() { return true; }

struct TWindowStartTime {
  QString Window;
  TDateTime StartTime = 0;
};

// The open times of windows; a name may be open several times.
class TWindowTimesHelper {
public:
  void OpenWindow(const QString& Window, TDateTime At = Now());
  // Removes the last entry of exactly that name and returns the absolute whole seconds between its
  // start and At; 0 when there is none.
  int64_t CloseWindow(const QString& Window, TDateTime At = Now());
  void Clear() { Windows.clear(); }
  std::vector<TWindowStartTime> Windows;
};
