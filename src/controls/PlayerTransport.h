// The transport row under a dialog's own player: play (checkable), stop, the position bar in the
// gauge style of the skin and the time label, all disabled until a file opens.
#pragma once

class QLabel;
class QPushButton;
class QWidget;
class TPosbar;

struct TPlayerTransport {
  QWidget* Panel = nullptr;
  QPushButton* ButtonPlay = nullptr;
  QPushButton* ButtonStop = nullptr;
  TPosbar* ProgressBar = nullptr;
  QLabel* LabelTime = nullptr;
};

TPlayerTransport NewPlayerTransport(QWidget* Parent);
