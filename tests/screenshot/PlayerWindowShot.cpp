// The player window's screenshots: on a real X server (CTest runs it under xvfb-run) the window plays
// a clip made at start (moving pictures with sound, 3 s), as the export dialog's end page opens it.
// Two pictures go into the folder of the first argument: PlayerWindowPlaying.png (the picture, the
// control bar and the times while it plays) and PlayerWindowEnd.png (the end panel once the clip
// has ended). Each is checked to show what it should; exit status 0 when all hold.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QWindow>
#include <cstdio>
#include <string>

#include "program/window/MainSkin.h"
#include "engine/preview/PlayerFrm.h"
#include "XcbSupport.h"
#include "program/app/Startup.h"
#include "controls/PosBar.h"
#include "platform/media/FFPlayer.h"
#include "platform/media/RenderTarget.h"
#include "support/MediaFixtures.h"

namespace {

std::string gRoot;

// The window as the X server shows it, after the pending paints ran.
QImage GrabWindow(QWidget* Window) {
  QElapsedTimer pause;
  pause.start();
  while (pause.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return Window->screen()->grabWindow(0, Window->x(), Window->y(), Window->frameGeometry().width(),
                                      Window->frameGeometry().height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QString TestRootDir() { return QString::fromStdString(gRoot) + QStringLiteral("/fixtures/"); }

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : ".";
  const std::string root = PrepareXcbProcess("tessaromedia-playershot");
  if (root.empty()) return 2;
  gRoot = root;
  int failures = 0;
  {
    QApplication app(argc, argv);
    InitFoundation();
    InitProgramResources();
    app.setStyleSheet(ApplicationStyleSheet());
    const QString clip = MakeMediaFile(
        QStringLiteral("Отпуск.mp4"), {"-f", "lavfi", "-i", "testsrc2=s=640x360:r=25:d=3", "-f", "lavfi", "-i",
                                      "sine=f=440:d=3", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    if (clip.isEmpty()) {
      std::fprintf(stderr, "playershot: the clip was not made\n");
      return 1;
    }
    QDir().mkpath(QString::fromStdString(out));
    const auto save = [&](const QImage& Shot, const char* Name) {
      const QString file = QDir(QString::fromStdString(out)).absoluteFilePath(QString::fromLatin1(Name));
      if (!Shot.save(file)) {
        std::fprintf(stderr, "playershot: cannot write %s\n", qPrintable(file));
        ++failures;
      }
      std::printf("screenshot: %s\n", qPrintable(file));
    };
    {
      TPlayerFrm window;
      window.NameFile = clip;
      window.BitBtnAddPrj->hide();
      window.move(0, 0);
      window.resize(800, 560);
      window.show();
      if (!WaitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 60) ||
          !WaitUntil([&] { return window.Player() && window.Player()->CurrentPTS() > 1200000; }, 60)) {
        std::fprintf(stderr, "playershot: the clip did not play\n");
        ++failures;
      }
      const QImage playing = GrabWindow(&window);
      save(playing, "PlayerWindowPlaying.png");
      const auto areaOf = [&](QWidget* w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
      if (DistinctColours(playing, areaOf(window.Screen), 256) < 64) {
        std::fprintf(stderr, "playershot: the video shows too few colours\n");
        ++failures;
      }
      if (DistinctColours(playing, areaOf(window.PlayerBottomPanel), 16) < 6 ||
          !window.TimeLabel->text().endsWith(QStringLiteral(" / 00:00:03"))) {
        std::fprintf(stderr, "playershot: the control bar or its times are missing (%s)\n",
                     qPrintable(window.TimeLabel->text()));
        ++failures;
      }
      if (!WaitUntil([&] { return window.sPanel2->isVisible(); }, 60)) {
        std::fprintf(stderr, "playershot: the end panel did not appear\n");
        ++failures;
      }
      const QImage ended = GrabWindow(&window);
      save(ended, "PlayerWindowEnd.png");
      if (DistinctColours(ended, areaOf(window.Refresh), 16) < 4) {
        std::fprintf(stderr, "playershot: the end panel's buttons are not drawn\n");
        ++failures;
      }
    }
    FinalizeFoundation();
  }
  QDir(QString::fromStdString(root)).removeRecursively();
  return failures == 0 ? 0 : 1;
}
