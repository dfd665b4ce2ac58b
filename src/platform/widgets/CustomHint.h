// The toolkit's balloon hint: a frameless tooltip window holding a title, shown a delay after it
// is asked for and hidden again after a while. Tag is free for the owner (what the hint is about).
#pragma once

#include <QLabel>
#include <QTimer>

#include "platform/base/Object.h"
#include "platform/base/Types.h"

class TCustomHint : public QLabel, public TObject {
  Q_OBJECT
public:
  explicit TCustomHint(QWidget* Parent = nullptr);
  QString ClassName() const override { return QStringLiteral("TCustomHint"); }

  int32_t Delay = 1000;        // ms before the hint shows
  int32_t HideAfter = 3000;    // ms the hint stays shown
  int32_t Tag = 0;
  QString Title() const { return text(); }
  void SetTitle(const QString& Value) { setText(Value); }
  // Arms the hint to show at the screen point P after Delay.
  void ShowHint(const TPoint& P);
  // Shows the hint at the screen point P at once, without the Delay (its owner timed it already).
  void ShowHintNow(const TPoint& P);
  // The screen point of the last ShowHint.
  TPoint Point() const { return FPoint; }
  // Hides the hint and cancels a pending show.
  void HideHint();
  // The hint is shown or about to be.
  bool Showing() const { return isVisible() || FShowTimer.isActive(); }

private:
  void ShowAtPoint();
  QTimer FShowTimer;
  QTimer FHideTimer;
  TPoint FPoint;
};
