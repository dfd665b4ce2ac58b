/*
 * Prepares an isolated process for a window benchmark, drives widgets in it, and reports the
 * measurements. PrepareWindowBenchProcess comes first, because the folders, platform and cores it
 * sets are taken up by whatever starts later; the core list it returns feeds WindowBenchMachine,
 * whose object goes into the report beside the rows. The run's folder is kept in one global,
 * shared by the preparation, TestRootDir and the final removal. The waiting and dialog helpers
 * depend on a running Qt event loop: their timers fire only while events are processed.
 */
#include "WindowBench.h"

#include <sched.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#include "support/TestSupport.h"

namespace {
// Empty until the folder exists, afterwards its path with a closing slash, so callers can append
// names directly.
QString gRunRoot;
}

// The support library's files (the project generator's media) go below the folder of the run.
QString TestRootDir() { return gRunRoot; }

QString PrepareWindowBenchProcess(int Cores) {
  const char* BaseTmp = getenv("TMPDIR");
  std::string Pattern = std::string(BaseTmp && *BaseTmp ? BaseTmp : "/tmp") + "/tessaromedia-mainroad-XXXXXX";
  // mkdtemp overwrites the six X characters in place, so from here on Pattern is the real path of
  // the folder.
  if (!mkdtemp(Pattern.data())) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  // The mode 0700 matters for "runtime": XDG_RUNTIME_DIR is required to be accessible to its owner
  // alone.
  for (const char* Sub : {"data", "config", "cache", "runtime", "tmp"}) mkdir((Pattern + "/" + Sub).c_str(), 0700);
  setenv("XDG_DATA_HOME", (Pattern + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (Pattern + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (Pattern + "/cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (Pattern + "/runtime").c_str(), 1);
  setenv("TMPDIR", (Pattern + "/tmp").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("EGL_PLATFORM", "surfaceless", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  gRunRoot = QString::fromStdString(Pattern) + QLatin1Char('/');
  // The first Cores cores this process may use; threads started later inherit the set.
  cpu_set_t Allowed, Chosen;
  CPU_ZERO(&Chosen);
  QStringList Names;
  // Allowed is filled only when the call succeeds. With cores 4 to 7 allowed and Cores = 2, the
  // loop picks 4 and 5 and the result is "4,5".
  if (sched_getaffinity(0, sizeof Allowed, &Allowed) == 0)
    for (int i = 0; i < CPU_SETSIZE && Names.size() < Cores; ++i)
      if (CPU_ISSET(i, &Allowed)) {
        CPU_SET(i, &Chosen);
        Names << QString::number(i);
      }
  // An empty set would be refused by the kernel; without a choice the process keeps its affinity
  // and the returned text is empty.
  if (!Names.isEmpty()) sched_setaffinity(0, sizeof Chosen, &Chosen);
  return Names.join(QLatin1Char(','));
}

void EndWindowBenchProcess() {
  // An empty path would make QDir mean the current directory, which would then be deleted with all
  // its contents.
  if (!gRunRoot.isEmpty()) QDir(gRunRoot).removeRecursively();
}

QJsonObject WindowBenchMachine(const QString& Pinned) {
  QJsonObject M;
  QFile Cpu(QStringLiteral("/proc/cpuinfo"));
  if (Cpu.open(QIODevice::ReadOnly)) {
    const QRegularExpressionMatch Model =
        QRegularExpression(QStringLiteral("model name\\s*:\\s*([^\\n]+)")).match(QString::fromLatin1(Cpu.readAll()));
    if (Model.hasMatch()) M[QStringLiteral("cpu")] = Model.captured(1).trimmed();
  }
  M[QStringLiteral("cores_online")] = int(sysconf(_SC_NPROCESSORS_ONLN));
  M[QStringLiteral("pinned_cores")] = Pinned;
  // SkipEmptyParts makes an empty list count as 0 cores, where a plain split would give 1.
  M[QStringLiteral("cores_used")] = int(Pinned.split(QLatin1Char(','), Qt::SkipEmptyParts).size());
  utsname U{};
  if (uname(&U) == 0) M[QStringLiteral("kernel")] = QStringLiteral("%1 %2").arg(U.sysname, U.release);
  M[QStringLiteral("os")] = QSysInfo::prettyProductName();
  M[QStringLiteral("qt")] = QString::fromLatin1(qVersion());
  // These version macros come from the headers used for the build, while qVersion() above asks the
  // Qt library loaded at run time.
  M[QStringLiteral("libavcodec")] = QString::fromLatin1(AV_STRINGIFY(LIBAVCODEC_VERSION));
  M[QStringLiteral("libavformat")] = QString::fromLatin1(AV_STRINGIFY(LIBAVFORMAT_VERSION));
  QProcess Tool;
  Tool.start(QStringLiteral("ffmpeg"), {QStringLiteral("-version")});
  // When the tool is missing or takes over 30 seconds the key is left out and the report goes on
  // without it.
  if (Tool.waitForFinished(30000))
    M[QStringLiteral("ffmpeg_tool")] = QString::fromLocal8Bit(Tool.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
  return M;
}

bool WriteWindowBenchReport(const QString& File, const QString& Section, const QJsonObject& Machine,
                            const std::vector<TBenchRow>& Rows) {
  QJsonArray Array;
  for (const TBenchRow& R : Rows) {
    QJsonObject O;
    O[QStringLiteral("figure")] = R.Figure;
    O[QStringLiteral("value")] = R.Value;
    O[QStringLiteral("reference")] = R.Reference;
    // A zero reference gives ratio 0, since JSON has no way to write infinity or NaN.
    O[QStringLiteral("ratio")] = R.Reference != 0 ? R.Value / R.Reference : 0.0;
    O[QStringLiteral("target")] = R.Target;
    O[QStringLiteral("unit")] = R.Unit;
    O[QStringLiteral("note")] = R.Note;
    Array.append(O);
    std::printf("%-44s %12.3f %12.3f %8.3f  %-18s %s\n", qPrintable(R.Figure), R.Value, R.Reference,
                R.Reference != 0 ? R.Value / R.Reference : 0.0, qPrintable(R.Target), qPrintable(R.Unit));
  }
  QJsonObject Root;
  Root[QStringLiteral("section")] = Section;
  Root[QStringLiteral("machine")] = Machine;
  Root[QStringLiteral("rows")] = Array;
  // Without a file name the printed table is the whole report, and that counts as success.
  if (File.isEmpty()) return true;
  QFile Out(File);
  if (!Out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return Out.write(QJsonDocument(Root).toJson()) > 0;
}

QString JsonArgument(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (QLatin1String(argv[i]) == QLatin1String("--json")) return QString::fromLocal8Bit(argv[i + 1]);
  return QString();
}

bool WaitEvents(const std::function<bool()>& Condition, double Seconds) {
  QElapsedTimer T;
  T.start();
  // The thread sleeps between events as the window's own event loop does (a loop that only polls
  // would take a core from the players); a 1-ms timer wakes it to look at the condition again.
  QTimer Look;
  Look.setTimerType(Qt::PreciseTimer);
  Look.start(1);
  // The condition is tested before the time limit, so one that already holds returns true without
  // processing any event.
  while (!Condition()) {
    if (T.elapsed() > Seconds * 1000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

void AnswerFileDialog(const char* DialogName, const QString& File, const std::function<void()>& BeforeAccept,
                      const std::function<void()>& Show) {
  bool Acted = false;
  // A dialog never answered is rejected after a minute; the watch ends once it is answered, so that
  // the command's own modal windows (a load's progress) are left alone.
  QTimer Watchdog;
  Watchdog.setSingleShot(true);
  Watchdog.setInterval(60000);
  QObject::connect(&Watchdog, &QTimer::timeout, [] {
    if (auto* Dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) Dialog->reject();
  });
  QTimer Finder;
  Finder.setInterval(5);
  QObject::connect(&Finder, &QTimer::timeout, [&] {
    auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    // Any other modal window is passed over, and Finder looks again 5 ms later.
    if (Acted || !Dialog || Dialog->objectName() != QLatin1String(DialogName)) return;
    // Set before BeforeAccept runs, because that callback may process events itself and must not
    // lead to a second answer.
    Acted = true;
    Finder.stop();
    Watchdog.stop();
    Dialog->selectFile(File);
    if (BeforeAccept) BeforeAccept();
    // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog*>(Dialog)->accept();  // what the dialog does on a double click
  });
  Finder.start();
  Watchdog.start();
  Show();
}

void ClickWidget(QWidget* Widget) {
  const QPointF At(Widget->width() / 2.0, Widget->height() / 2.0);
  const QPointF Global = Widget->mapToGlobal(At);
  QMouseEvent Press(QEvent::MouseButtonPress, At, Global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Widget, &Press);
  // The buttons argument is the state after the event, hence NoButton on release although
  // LeftButton caused it.
  QMouseEvent Release(QEvent::MouseButtonRelease, At, Global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Widget, &Release);
}

struct TPaintCounter::TImpl : QObject {
  TPaintCounter* Counter = nullptr;
  std::map<QWidget*, QWidget*> Owner;  // watched widget or child -> the widget Watch was given
  // Keyed by the widget given to Watch, so paints of its children add to one total.
  std::map<QWidget*, int64_t> Count;
  bool eventFilter(QObject* Object, QEvent* Event) override {
    if (Event->type() == QEvent::Paint)
      if (auto It = Owner.find(static_cast<QWidget*>(Object)); It != Owner.end()) {
        ++Count[It->second];
        if (Counter->OnPaint) Counter->OnPaint(It->second);
      }
    // Returning false lets the paint event go on to the widget, which still draws itself.
    return false;
  }
};

TPaintCounter::TPaintCounter() : FImpl(new TImpl) { FImpl->Counter = this; }
// Destroying the filter object also detaches it from the widgets it was installed on.
TPaintCounter::~TPaintCounter() { delete FImpl; }

// Watching a child of an already watched widget moves its paints to the new owner; Qt keeps a
// filter once per object, so no paint is counted twice.
void TPaintCounter::Watch(QWidget* Widget) {
  FImpl->Owner[Widget] = Widget;
  Widget->installEventFilter(FImpl);
  for (QWidget* Child : Widget->findChildren<QWidget*>()) {
    FImpl->Owner[Child] = Widget;
    Child->installEventFilter(FImpl);
  }
}

int64_t TPaintCounter::Paints(QWidget* Widget) const {
  const auto It = FImpl->Count.find(Widget);
  return It == FImpl->Count.end() ? 0 : It->second;
}

double BenchPercentile(std::vector<double> Values, double P) {
  if (Values.empty()) return 0;
  std::sort(Values.begin(), Values.end());
  // Nearest rank without interpolation: for four values and P = 0.5, 0.5 * 3 + 0.5 = 2, the upper
  // of the two middle values.
  const size_t I = std::min(Values.size() - 1, static_cast<size_t>(P * double(Values.size() - 1) + 0.5));
  return Values[I];
}

void BenchProfile(bool On) {
  // Control is -2 until the first call has read the environment, and -1 when there is nothing to
  // control; the descriptors then stay open for later calls.
  static int Control = -2, Ack = -1;
  if (Control == -2) {
    const char* C = getenv("TM_PROFILE_CTL");
    const char* A = getenv("TM_PROFILE_ACK");
    Control = C && *C ? open(C, O_WRONLY) : -1;
    Ack = A && *A && Control >= 0 ? open(A, O_RDONLY) : -1;
  }
  if (Control < 0) return;
  const char* Text = On ? "enable\n" : "disable\n";
  if (write(Control, Text, strlen(Text)) < 0) return;
  char Reply[8];
  // The read blocks until the profiler replies, so the measured region does not begin before the
  // switch has been acknowledged.
  if (Ack >= 0 && read(Ack, Reply, sizeof Reply) < 0) std::perror("TM_PROFILE_ACK");
}
