// The screenshot test: starts the editor through the program's start routine on a real X server
// (CTest runs it under xvfb-run), waits until the window is exposed and drawn, grabs the screen from
// the X server, writes the PNG into the folder of its first argument and prints its path. It then
// checks that every area of the window shows pixels of its own: the title row, the page buttons, the
// tool page, the player with its transport row, the timeline's ruler and lane headers, the status
// bar, and each title of the menu row; and that the window keeps the desktop's frame. Exit status 0
// when all hold.
// With the second argument "--demo" it first writes a demo project (two clips and a photo, made by
// the project generator) and starts the editor with that file as its argument, as a user opens a
// project from the command line; the grab is taken once two grabs a second apart are equal (or after
// 30 s), and the picture must be far from blank and show the clips' pictures in the timeline, which
// is scrolled down to the clips, the music and the voice-over.
#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QAction>
#include <QMenuBar>
#include <QWindow>
#include <cstdio>
#include <string>

#include "Main.h"
#include "MainProgram.h"
#include "Units/project/SplicerClass.h"
#include "app/Startup.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "Units/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/ImageScrollBar.h"
#include "platform/widgets/ExtCtrls.h"
#include "XcbSupport.h"

namespace {

// The number of distinct colours in Rect of Image (at most Limit counted).
int DistinctColours(const QImage& Image, const QRect& Rect, int Limit = 64) {
  QSet<QRgb> seen;
  const QRect r = Rect.intersected(Image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      seen.insert(Image.pixel(x, y));
      if (seen.size() >= Limit) return Limit;
    }
  return static_cast<int>(seen.size());
}

std::string gRoot;

// Grabs the whole screen once two grabs a second apart are equal, or the last one after Seconds.
QImage SettledGrab(QScreen* Screen, int Seconds) {
  QImage last;
  QElapsedTimer total;
  total.start();
  for (;;) {
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QImage shot = Screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (shot == last || total.elapsed() > Seconds * 1000) return shot;
    last = shot;
  }
}

}  // namespace

// The support library's media fixtures live in the process's private tree.
QString TestRootDir() { return QString::fromStdString(gRoot) + QStringLiteral("/fixtures/"); }

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : ".";
  const bool demo = argc > 2 && std::string(argv[2]) == "--demo";
  const std::string root = PrepareXcbProcess("tessaromedia-shot");
  if (root.empty()) return 2;
  gRoot = root;

  int failures = 0;
  {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VLM Software"));
    QApplication::setApplicationName(QStringLiteral("TessaroMEDIA"));
    QStringList arguments;
    if (demo) {
      // The generator writes the project with the program's services, which then stay for the window.
      InitFoundation();
      const QString project = GenerateDemoProjectFile(QString::fromStdString(root) + QStringLiteral("/home/Demo/"),
                                                      QStringLiteral("Demo.prjsp"));
      if (project.isEmpty()) {
        std::fprintf(stderr, "shot: the demo project was not written\n");
        return 1;
      }
      arguments << project;
    }
    TMainForm* window = ProgramStart(arguments);
    if (!window) {
      std::fprintf(stderr, "shot: the main window was not created\n");
      return 1;
    }
    window->move(0, 0);
    // The demo fills the screen, as a user works with the editor.
    if (demo) window->resize(window->screen()->availableGeometry().size());
    if (!WaitUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 60)) {
      std::fprintf(stderr, "shot: the window was never exposed\n");
      ++failures;
    }
    if (demo && !WaitUntil([&] { return window->Editor && window->Editor->Count() == 3; }, 120)) {
      std::fprintf(stderr, "shot: the demo project did not open with its three clips\n");
      ++failures;
    }
    // The demo's timeline shows its lowest lanes: the clips, the music and the voice-over.
    if (demo && window->TimeLineEx && window->TimeLineEx->VertScrollBar)
      window->TimeLineEx->VertScrollBar->SetPosition(window->TimeLineEx->VertScrollBar->Max());
    window->repaint();
    QScreen* screen = window->screen();
    // Let the deferred paints (the timeline's repaint window, the clips' pictures) run.
    const QImage shot = SettledGrab(screen, 30);
    QDir().mkpath(QString::fromStdString(out));
    const QString file = QDir(QString::fromStdString(out))
                             .absoluteFilePath(demo ? QStringLiteral("MainWindowDemo.png") : QStringLiteral("MainWindow.png"));
    if (!shot.save(file)) {
      std::fprintf(stderr, "shot: cannot write %s\n", qPrintable(file));
      ++failures;
    }
    std::printf("screenshot: %s\n", qPrintable(file));

    // Each area shows its own drawing: several colours inside its rectangle on the screen.
    auto areaOf = [&](QWidget* w, const QRect& local) {
      return QRect(w->mapToGlobal(local.topLeft()) - screen->geometry().topLeft(), local.size());
    };
    struct TArea {
      const char* Name;
      QWidget* Widget;
      QRect Local;
      int MinColours;
    };
    TTimeLineEx* tl = window->TimeLineEx;
    const std::vector<TArea> areas{
        {"title row", window->PanelMainTop, window->PanelMainTop->rect(), 8},
        {"page buttons", window->PanelTools, window->PanelTools->rect(), 8},
        {"tool page", window->PageControl, window->PageControl->rect(), 4},
        {"player", window->PanelPLX, window->PanelPLX->rect(), 8},
        {"transport row", window->ButtonPlay, window->ButtonPlay->rect(), 3},
        {"time ruler", tl, QRect(100, 0, std::max(1, tl->width() - 100), 22), 3},
        {"lane headers", tl, QRect(0, 24, 90, std::max(1, tl->height() - 36)), 3},
        {"status bar", window->PanelStatusBar, window->PanelStatusBar->rect(), 4}};
    for (const TArea& a : areas) {
      const int colours = DistinctColours(shot, areaOf(a.Widget, a.Local));
      if (colours < a.MinColours) {
        std::fprintf(stderr, "shot: the %s shows %d colours (at least %d expected)\n", a.Name, colours, a.MinColours);
        ++failures;
      }
    }
    // The menu row shows each visible title's text inside its own place on the bar.
    int titles = 0;
    for (const TMainForm::THorizMenuItem& item : window->HorizMenuItems) {
      if (!item.mLabel->isVisible()) continue;
      ++titles;
      const QRect place = window->MainMenu->actionGeometry(item.mLabel);
      const int colours = DistinctColours(shot, areaOf(window->MainMenu, place));
      if (place.isEmpty() || colours < 3) {
        std::fprintf(stderr, "shot: the menu title %s shows %d colours (at least 3 expected)\n",
                     qPrintable(item.mLabel->text()), colours);
        ++failures;
      }
    }
    if (titles != 6) {
      std::fprintf(stderr, "shot: the menu row shows %d titles (6 expected)\n", titles);
      ++failures;
    }
    if (demo) {
      // Far from blank: the clips' pictures and the player's picture bring hundreds of colours.
      const int colours = DistinctColours(shot, shot.rect(), 2000);
      if (colours < 500) {
        std::fprintf(stderr, "shot: the demo shows %d colours (at least 500 expected)\n", colours);
        ++failures;
      }
      // The timeline's lanes show the clips' pictures: many colours right of the lane headers.
      const QRect lanes = areaOf(tl, QRect(100, 24, std::max(1, tl->width() - 100), std::max(1, tl->height() - 36)));
      const int inLanes = DistinctColours(shot, lanes, 1000);
      if (inLanes < 200) {
        std::fprintf(stderr, "shot: the timeline's lanes show %d colours (at least 200 expected)\n", inLanes);
        ++failures;
      }
    }
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
      std::fprintf(stderr, "shot: the window is frameless\n");
      ++failures;
    }
    ProgramEnd();
    if (demo) FinalizeFoundation();
  }
  QDir(QString::fromStdString(root)).removeRecursively();
  return failures == 0 ? 0 : 1;
}
