// The user-interface thread's longest stall while a benchmark's step runs.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdint>

// The longest gap between ticks of a 1 ms precise timer while it runs: the user-interface thread's
// longest stall.
class TStallMeter {
public:
  TStallMeter() {
    FTicker.setTimerType(Qt::PreciseTimer);
    FTicker.setInterval(1);
    QObject::connect(&FTicker, &QTimer::timeout, [this] {
      FLongest = std::max<int64_t>(FLongest, FGap.nsecsElapsed());
      FGap.restart();
    });
    FGap.start();
    FTicker.start();
  }
  int64_t LongestNs() const { return FLongest; }

private:
  QTimer FTicker;
  QElapsedTimer FGap;
  int64_t FLongest = 0;
};
