// The user-interface thread's longest stall while a meter runs: the longest gap between ticks of a
// 1 ms precise timer, and the processor time the thread spent in that gap. On a loaded machine a gap
// is partly time the thread was not scheduled; its processor part is the work our code did there.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdint>

#include "BenchClock.h"

class TBenchStallMeter {
public:
  // Starts measuring at once; the meter lives on the thread it watches.
  TBenchStallMeter() {
    FTicker.setTimerType(Qt::PreciseTimer);
    FTicker.setInterval(1);
    QObject::connect(&FTicker, &QTimer::timeout, [this] { Tick(); });
    FGap.start();
    FCpuAtTick = BenchThreadCpuMs();
    FTicker.start();
  }
  // Ends the measure with a last tick, so a stall running until now counts.
  void Stop() {
    if (!FTicker.isActive()) return;
    Tick();
    FTicker.stop();
  }
  // The longest gap, ms.
  double LongestMs() const { return double(FLongestNs) / 1e6; }
  // The processor time of the watched thread within the longest gap, ms.
  double LongestCpuMs() const { return FLongestCpuMs; }
  // The longest processor time of any gap, ms: the longest stretch of our own work.
  double MostCpuMs() const { return FMostCpuMs; }

private:
  void Tick() {
    const int64_t gap = FGap.nsecsElapsed();
    const double cpu = BenchThreadCpuMs();
    if (gap > FLongestNs) {
      FLongestNs = gap;
      FLongestCpuMs = cpu - FCpuAtTick;
    }
    FMostCpuMs = std::max(FMostCpuMs, cpu - FCpuAtTick);
    FGap.restart();
    FCpuAtTick = cpu;
  }

  QTimer FTicker;
  QElapsedTimer FGap;
  double FCpuAtTick = 0;
  int64_t FLongestNs = 0;
  double FLongestCpuMs = 0;
  double FMostCpuMs = 0;
};
