// The main window made for a test, and opening a project that several cases of a test program share in it.
#pragma once

#include <QApplication>
#include <QFile>
#include <QString>
#include <QTimer>
#include <memory>

#include "Main.h"
#include "Units/project/SplicerClass.h"
#include "foundation/VlmMessageDialog.h"

// The main window at the tests' usual size, shown (offscreen).
inline std::unique_ptr<TMainForm> ShownMainWindow() {
  auto W = std::make_unique<TMainForm>();
  W->resize(1200, 800);
  W->show();
  return W;
}

// Opens File in W with the window's autosave off. An autosave copy an earlier case left beside File
// (its window destroyed without the close that deletes the copy) is removed first: otherwise the open
// would ask, in a modal box, whether to restore it. The cases need no autosave of their own either.
inline void OpenSharedProject(TMainForm& W, const QString& File) {
  QFile::remove(TProjectSplicer::BackupNameFor(File));
  W.ProjectOpen(File);
  W.SetAutosaveEnabled(false);
}

// The same, with every message box the open shows (a missing file, a project made by a newer
// version) closed as it appears.
inline void OpenSharedProjectClosingMessages(TMainForm& W, const QString& File) {
  QTimer Finder;
  Finder.setInterval(5);
  QObject::connect(&Finder, &QTimer::timeout, [] {
    if (auto* Box = qobject_cast<TMessageForm*>(QApplication::activeModalWidget())) Box->done(-99);
  });
  Finder.start();
  OpenSharedProject(W, File);
}
