// The sound preview's transport over the window's audio player, shared by the pages that preview
// sounds (the media browser, the sound-effects library): play and pause, steps of 30 ms, seeks by
// the position bar, and the refresh of the controls. The page says which sound is its current one.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class TBassPlayer;
class TImageButton;
class TLabel;
class TPosbar;

struct TSoundPreviewControls {
  TLabel* LabelSoundName = nullptr;
  TLabel* LabelSoundTime = nullptr;
  TPosbar* ProgressBarSound = nullptr;
  TImageButton* ButtonSoundPlay = nullptr;
  TImageButton* ButtonBackSoundStep = nullptr;
  TImageButton* ButtonNextSoundStep = nullptr;
  TBassPlayer* BassPlayer = nullptr;
};

class TSoundPreview {
public:
  // The steps move this many milliseconds.
  static constexpr int64_t Step = 30;

  TSoundPreviewControls Controls;
  // The page's current sound (a page may choose one first): its file and the name the strip shows.
  // False when there is none.
  std::function<bool(QString& File, QString& Name)> CurrentSound;

  // Opens the current sound in the player, paused at 0, its name shown and the bar's maximum its
  // length. False when there is none or it does not open (the error box first when Report).
  bool Open(bool Report);
  // The play button: pauses the current sound when it plays, else plays it (opened first when the
  // player holds another file or none); nothing when its file is missing. Without a sound output
  // the preview says so the first time it is asked to play (the sound then runs unheard).
  void PlayClick();
  // The steps: pause, then 30 ms back (not below 0) or forward (not beyond the length; the current
  // sound opened first when the player holds none).
  void BackStep();
  void NextStep();
  // The position bar: its press pauses and seeks (opening the current sound when none is open);
  // its moves and its release seek.
  void BarBegin();
  void BarMoving();
  // The controls follow the player: the bar (unless dragged), the step buttons (back above 0,
  // forward while more than a step remains), the time as "hh:mm:ss.zzz" and the play button's state.
  void Refresh();

private:
  // Tells once that no sound output is available.
  void ReportNoSoundOutput();
  bool FToldNoSoundOutput = false;
};
