// TPlayers: the steps of preparing the next slots, switching the main slot at an item's end and
// seeking, in the least form playback through one slot needs: nothing is prepared, the switch only
// ends playback after the last item, and the seek timer only switches itself off.
#include <QTimer>

#include "Units/preview/Players.h"
#include "Units/preview/PlayersInternal.h"

void TPlayers::PreparePlayers() {}

void TPlayers::PrepareNextPlayer() {}

void TPlayers::SwitchPlayer() {
  if (FFlagSwitch) return;
  FFlagSwitch = true;
  try {
    const int32_t File = FFilePlayIndex.load();
    if (File >= 0 && File + 1 >= StoryboardCount()) Pause();
  } catch (...) {
  }
  FFlagSwitch = false;
}

void TPlayers::TimerSeekTimer() { FTimerSeek->stop(); }
