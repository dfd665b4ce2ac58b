// Closes any message box a benchmark run would wait on (a benchmark has no user).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

struct TBenchBoxCloser {
  QTimer T;
  TBenchBoxCloser() {
    T.setInterval(50);
    QObject::connect(&T, &QTimer::timeout, [] {
      if (auto* D = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        if (D->inherits("TMessageForm")) D->reject();
    });
    T.start();
  }
};
