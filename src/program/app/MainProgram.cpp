#include "MainProgram.h"

#include <cerrno>
#include <cstdio>

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QScreen>
#include <QSocketNotifier>
#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <unistd.h>

#include "Dialogs/DlgCutMusic/DlgCutMusic.h"
#include "services/tracking/TrackingSDK.h"
#include "program/window/Main.h"
#include "program/window/MainSkin.h"
#include "engine/project/EditorRoutines.h"
#include "program/app/Startup.h"
#include "controls/FolderList.h"
#include "controls/ImagesRus.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Folders.h"
#include "platform/media/FFPlayer.h"

int32_t RunsToolsCount = 0;

namespace {

TMainForm* gProgramWindow = nullptr;
bool gProgramOwnsFoundation = false;
bool gProgramStarted = false;
bool gProgramHandedOver = false;

void ProgramLog(const QString& Line) {
  if (AppLog) AppLog->LogI(Line);
}

// The toolkit's translation while it is installed (owned by the application object).
QTranslator* gToolkitTranslation = nullptr;

QString CreationErrorText(const std::exception_ptr& Error) {
  try {
    std::rethrow_exception(Error);
  } catch (const Exception& E) {
    return E.Message();
  } catch (const std::exception& E) {
    return QString::fromUtf8(E.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

// The start of ProgramStart and ProgramStartUnattended; Shown: the window is shown (and the start
// counted, a project handed to a running editor), else it stays hidden and failures are printed.
TMainForm* StartProgramWindow(const QStringList& Arguments, bool StartWindow, bool Shown);

// Creates the main window; null and the error when its creation failed.
TMainForm* TryCreateMainWindow(std::exception_ptr& Error) {
  try {
    return new TMainForm();
  } catch (...) {
    Error = std::current_exception();
    if (AppLog) AppLog->LogE(QStringLiteral("[FormCreate] ") + CreationErrorText(Error));
    return nullptr;
  }
}

}  // namespace

TMainForm* ProgramStart() { return ProgramStart(QCoreApplication::arguments().mid(1)); }

bool ProgramHandedOver() { return gProgramHandedOver; }

TMainForm* ProgramStart(const QStringList& Arguments) { return ProgramStart(Arguments, true); }

TMainForm* ProgramStart(const QStringList& Arguments, bool StartWindow) {
  return StartProgramWindow(Arguments, StartWindow, true);
}

TMainForm* ProgramStartUnattended() { return StartProgramWindow({}, false, false); }

namespace {

TMainForm* StartProgramWindow(const QStringList& Arguments, bool StartWindow, bool Shown) {
  if (gProgramStarted) return gProgramWindow;
  gProgramHandedOver = false;
  // A project for a running editor of this user goes there; this start ends.
  for (const QString& Arg : Shown ? Arguments : QStringList()) {
    const QString Ext = QFileInfo(Arg).suffix().toUpper();
    if (Ext != QLatin1String("PRJSP") && Ext != QLatin1String("PRJNSP")) continue;
    if (QFileInfo(Arg).isFile() && TMainForm::OfferProjectToRunningInstance(Arg)) {
      gProgramHandedOver = true;
      return nullptr;
    }
    break;
  }
  InitProgramResources();
  ProgramClosing = false;
  gProgramOwnsFoundation = !AppLog;
  InitFoundation();
  LoadToolkitTranslation();
  gProgramStarted = true;
  QGuiApplication::setDesktopFileName(QStringLiteral("com.vlmsoftware.TessaroMEDIA"));
  ProgramLog(QStringLiteral("Main: initialization bgn"));
  LoadPrivateFonts(PrivateFontsFolder(), false);
  InitImagesRus();
  ProgramLog(QStringLiteral("Main: initialization end"));
  ProgramLog(QStringLiteral("SplicerNew: initialization bgn"));
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) app->setStyleSheet(ApplicationStyleSheet());
  ProgramLog(QStringLiteral("SplicerNew: Application.Initialize ok"));
  ProgramLog(QStringLiteral("SplicerNew: pnt 01"));
  TTrackingAPI::InitSDK(QStringLiteral("TESSAR"), ProjectVersion, ProjectABVersion,
                        GetUserAppDataDir() + QStringLiteral("Logs/TESSAR/"), QString());
  // Only a start the user sees counts as one.
  RunsToolsCount = GetRunsToolsCounter(Shown);
  MainWindowCreated = false;
  ProgramLog(QStringLiteral("SplicerNew: pnt 1"));
  std::exception_ptr error;
  gProgramWindow = TryCreateMainWindow(error);
  ProgramLog(QStringLiteral("SplicerNew: pnt 2"));
  if (!gProgramWindow) {
    // The failed window is gone with everything it made; a fresh one is built once.
    ProgramClosing = false;
    error = nullptr;
    gProgramWindow = TryCreateMainWindow(error);
    ProgramLog(QStringLiteral("SplicerNew: pnt 3"));
    if (!gProgramWindow) {
      if (Shown)
        ShowMessageBox(CreationErrorText(error), 16);
      else
        std::fprintf(stderr, "%s\n", CreationErrorText(error).toLocal8Bit().constData());
      return nullptr;
    }
  }
  // The music trim window lives for the whole run, hidden until a tool shows it.
  if (!FormCutMusic) FormCutMusic = new TFormCutMusic();
  if (!Shown) return gProgramWindow;
  gProgramWindow->StartArguments = Arguments;
  gProgramWindow->ApplySettingsWindowState();
  gProgramWindow->show();
  // Started without a project to open, the editor greets the user with its start window.
  if (StartWindow && Arguments.isEmpty()) gProgramWindow->ShowStartWindow();
  return gProgramWindow;
}

}  // namespace

bool LoadToolkitTranslation(const QString& Folder) {
  if (gToolkitTranslation) return true;
  QCoreApplication* App = QCoreApplication::instance();
  if (!App) return false;
  const QString Where = Folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : Folder;
  auto Translation = std::make_unique<QTranslator>(App);
  if (!Translation->load(QStringLiteral("qtbase_ru"), Where)) {
    if (AppLog) AppLog->LogW(QStringLiteral("The toolkit's Russian texts (qtbase_ru) are missing in ") + Where);
    return false;
  }
  QCoreApplication::installTranslator(Translation.get());
  gToolkitTranslation = Translation.release();
  return true;
}

void UnloadToolkitTranslation() {
  if (!gToolkitTranslation) return;
  QCoreApplication::removeTranslator(gToolkitTranslation);
  delete gToolkitTranslation;
  gToolkitTranslation = nullptr;
}

void ProgramEnd() {
  if (!gProgramStarted) return;
  if (gProgramWindow) {
    // The message loop has ended: the window shuts down without a question.
    gProgramWindow->FormClose();
    delete gProgramWindow;
    gProgramWindow = nullptr;
  }
  delete FormCutMusic;
  FormCutMusic = nullptr;
  // The players' stopped sessions and sound devices are let go on threads of their own: they end
  // here, before the process does.
  FFFinishPlayerThreads();
  TTrackingAPI::FinalSDK();
  ProgramLog(QStringLiteral("SplicerNew: end"));
  FinalizeImagesRus();
  LoadPrivateFonts(PrivateFontsFolder(), true);
  UnloadAllPrivateFonts();
  UnloadToolkitTranslation();
  if (gProgramOwnsFoundation) FinalizeFoundation();
  gProgramStarted = false;
  gProgramOwnsFoundation = false;
}

int ProgramRun() { return ProgramRun(QCoreApplication::arguments().mid(1)); }

int ProgramRun(const QStringList& Arguments) {
  TMainForm* window = ProgramStart(Arguments);
  if (window)
    InstallCloseSignals([] {
      if (gProgramWindow && gProgramWindow->CloseRequestedBySystem()) QCoreApplication::exit(0);
    });
  const int result = window ? QApplication::exec() : ProgramHandedOver() ? 0 : 1;
  UninstallCloseSignals();
  ProgramEnd();
  return result;
}

// ---- Signals as close requests ----

namespace {

constexpr int kCloseSignals[] = {SIGTERM, SIGINT, SIGHUP};
int gSignalPipe[2] = {-1, -1};
QSocketNotifier* gSignalNotifier = nullptr;
std::function<void()> gOnCloseSignal;

// The handler's only work: one byte into the pipe (write is safe in a signal handler; a full pipe
// already holds a request).
extern "C" void CloseSignalHandler(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(gSignalPipe[1], &byte, 1);
  errno = saved;
}

void SetCloseSignalAction(void (*Handler)(int)) {
  struct sigaction action {};
  action.sa_handler = Handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kCloseSignals) sigaction(signal, &action, nullptr);
}

}  // namespace

bool InstallCloseSignals(std::function<void()> OnClose) {
  UninstallCloseSignals();
  if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    gSignalPipe[0] = gSignalPipe[1] = -1;
    return false;
  }
  gOnCloseSignal = std::move(OnClose);
  gSignalNotifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read);
  QObject::connect(gSignalNotifier, &QSocketNotifier::activated, [] {
    char bytes[16];
    while (read(gSignalPipe[0], bytes, sizeof bytes) > 0) {
    }
    // A second signal ends the program as the system ends it.
    SetCloseSignalAction(SIG_DFL);
    gSignalNotifier->setEnabled(false);
    ProgramLog(QStringLiteral("SplicerNew: close requested by a signal"));
    if (gOnCloseSignal) gOnCloseSignal();
  });
  SetCloseSignalAction(CloseSignalHandler);
  return true;
}

void UninstallCloseSignals() {
  if (gSignalPipe[0] < 0) return;
  SetCloseSignalAction(SIG_DFL);
  delete gSignalNotifier;
  gSignalNotifier = nullptr;
  gOnCloseSignal = nullptr;
  close(gSignalPipe[0]);
  close(gSignalPipe[1]);
  gSignalPipe[0] = gSignalPipe[1] = -1;
}

void CentreOnShow(QWidget* Dialog) {
  if (!Dialog || QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) return;
  QWidget* reference = nullptr;
  for (const char* name : {"FormWizardPostcard", "FormWizardProject"}) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != Dialog && w->objectName() == QLatin1String(name) && w->isVisible()) {
        reference = w;
        break;
      }
    if (reference) break;
  }
  if (!reference) reference = MainForm;
  if (!reference || !reference->screen()) return;
  const QRect r = reference->frameGeometry();
  const QRect d = Dialog->frameGeometry();
  Dialog->move(r.left() + (r.width() - d.width()) / 2, r.top() + (r.height() - d.height()) / 2);
}
