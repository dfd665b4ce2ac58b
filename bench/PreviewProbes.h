// Probes the preview benchmarks share: the pictures the view ticks showed and the lateness of a
// 10-ms timer on the user-interface thread.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "program/window/Main.h"
#include "engine/preview/Players.h"
#include "platform/widgets/ExtCtrls.h"

// One new picture on screen: when it showed, the item it belongs to and its time stamp.
struct TShownPicture {
  double AtMs;
  int32_t Item;
  int64_t PTS;
};

// Wraps the window's view tick so that after each tick, while the players play, the main slot's
// play frame is recorded once per new picture. Returns the tick's own handler, to put back.
inline auto RecordShownPictures(TMainForm* Main, TPlayers* P, const QElapsedTimer& Wall,
                                std::vector<TShownPicture>& Shown) {
  const auto Tick = Main->TimerView->OnTimer;
  Main->TimerView->OnTimer = [Tick, P, &Wall, &Shown](TObject* Sender) {
    Tick(Sender);
    if (!P->Playing()) return;
    TPlayerContext* Slot = P->MainPlayerContext();
    if (!Slot) return;
    const int64_t PTS = Slot->Frame(Slot->IdxFramePlay()).PTS.load();
    const int32_t Item = Slot->IndexVideo();
    if (PTS == PlayersNoPTS) return;
    if (Shown.empty() || Shown.back().PTS != PTS || Shown.back().Item != Item)
      Shown.push_back({double(Wall.nsecsElapsed()) / 1e6, Item, PTS});
  };
  return Tick;
}

// A precise 10-ms timer whose every firing records how late it came.
class TLatenessProbe {
 public:
  explicit TLatenessProbe(const QElapsedTimer& Wall) {
    Timer.setTimerType(Qt::PreciseTimer);
    Timer.setInterval(10);
    QObject::connect(&Timer, &QTimer::timeout, [this, &Wall] {
      const double Now = double(Wall.nsecsElapsed()) / 1e6;
      if (Last >= 0) Late.push_back(std::max(0.0, Now - Last - 10.0));
      Last = Now;
    });
  }
  void Start() { Timer.start(); }
  void Stop() { Timer.stop(); }
  std::vector<double> Late;

 private:
  QTimer Timer;
  double Last = -1;
};
