// The transport row under a dialog's own player: play, stop, the position bar in the gauge style of
// the skin and the time label, all disabled until a file opens. Play is the skin's play button, as
// under every other player: Down (set by the window while its player plays) shows the pause icon.
#pragma once

class QLabel;
class QWidget;
class TImageButton;
class TPosbar;

struct TPlayerTransport {
  QWidget* Panel = nullptr;
  TImageButton* ButtonPlay = nullptr;
  TImageButton* ButtonStop = nullptr;
  TPosbar* ProgressBar = nullptr;
  QLabel* LabelTime = nullptr;
};

TPlayerTransport NewPlayerTransport(QWidget* Parent);
