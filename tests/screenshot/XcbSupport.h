// What the programs that run on a real X server share: a private folder tree with the process's
// settings, the program's services and look, and waiting for a condition while events run.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSet>
#include <functional>
#include <string>

#include "program/window/MainSkin.h"
#include "program/app/Startup.h"

// Makes a private folder tree named Prefix-XXXXXX under TMPDIR (or /tmp), points HOME, the XDG
// folders and TMPDIR into it, and selects the xcb platform and the dummy sound driver. Returns the
// tree's root, "" when it cannot be made; the caller removes it.
inline std::string PrepareXcbProcess(const char* Prefix) {
  const char* baseTmp = getenv("TMPDIR");
  std::string root = std::string(baseTmp && *baseTmp ? baseTmp : "/tmp") + "/" + Prefix + "-XXXXXX";
  if (!mkdtemp(root.data())) return std::string();
  for (const char* sub : {"data", "config", "cache", "runtime", "tmp", "home"})
    mkdir((root + "/" + sub).c_str(), 0700);
  setenv("HOME", (root + "/home").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
  setenv("TMPDIR", (root + "/tmp").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return root;
}

// Processes events until Condition holds; false after Seconds (a guard against a hang only).
inline bool WaitUntil(const std::function<bool()>& Condition, int Seconds) {
  QElapsedTimer timer;
  timer.start();
  while (!Condition()) {
    if (timer.elapsed() > Seconds * 1000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

// The program's names, resources, services and style sheet on App, as the editor's start sets
// them; FinalizeFoundation ends the services.
inline void InitXcbProgram(QApplication& App) {
  QApplication::setOrganizationName(QStringLiteral("VLM Software"));
  QApplication::setApplicationName(QStringLiteral("TessaroMEDIA"));
  InitProgramResources();
  InitFoundation();
  App.setStyleSheet(ApplicationStyleSheet());
}

// The number of distinct colours in Rect of Image (at most Limit counted).
inline int DistinctColours(const QImage& Image, const QRect& Rect, int Limit = 64) {
  QSet<QRgb> seen;
  const QRect r = Rect.intersected(Image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      seen.insert(Image.pixel(x, y));
      if (seen.size() >= Limit) return Limit;
    }
  return static_cast<int>(seen.size());
}
