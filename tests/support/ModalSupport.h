// Driving modal windows from a test: a timer looks for the modal window the code under test opens
// and acts on it inside its event loop.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

// Runs Show (which opens a modal window of class T and returns when it closes) while a timer waits
// for that window and calls Act once with it. A window still open after ten seconds is closed with
// the result -99, so a test that fails to close it fails instead of hanging.
template <class T, class R>
R WithModal(const std::function<R()>& Show, const std::function<void(T*)>& Act) {
  bool acted = false;
  QTimer finder;
  finder.setInterval(5);
  QObject::connect(&finder, &QTimer::timeout, [&] {
    T* window = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!window || acted) return;
    acted = true;
    finder.stop();
    Act(window);
  });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  watchdog.setInterval(10000);
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->done(-99);
  });
  finder.start();
  watchdog.start();
  const R result = Show();
  EXPECT_TRUE(acted) << "no modal window appeared";
  return result;
}
