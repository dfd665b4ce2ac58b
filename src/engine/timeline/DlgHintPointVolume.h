// The small window that shows a volume in percent next to the pointer while a volume point or line
// is dragged. It never takes the focus; the clip and music lanes share one instance, made on first
// use and freed when the application exits.
#pragma once

#include <QWidget>

class QLabel;

class TFormHintPointVolume : public QWidget {
public:
  TFormHintPointVolume();
  QLabel* LabelVolume = nullptr;  // "100%" until a volume is shown
  QWidget* ParentForm = nullptr;  // the active window when it was last shown
  // Shows Text with the window's horizontal centre at X and its top at Y (screen pixels).
  void ShowAt(const QString& Text, int X, int Y);
};

// The shared instance; made on first use.
TFormHintPointVolume* FormHintPointVolume();
// The shared instance if it was made, else null.
TFormHintPointVolume* FormHintPointVolumeIfAny();
