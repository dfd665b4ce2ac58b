// THintBubble: a small tutorial bubble that points at a control: a frameless tool window shaped as
// a rounded box with a pointer above its top edge (the window's mask), its text drawn on a picture,
// a close button near its top right corner. It fades in, stays for four seconds, fades out; a
// click on its button closes it at once, and losing the focus closes it (with the fade) unless the
// owner's rule keeps it. The owner says whether the bubble may stay (CanStay: checked on every
// step of the fade-in) and learns when it closed (OnClosed).
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QPushButton;
class QTimer;

class THintBubble : public QWidget {
  Q_OBJECT
public:
  // Design: the bubble's size at 96 dpi, the four points of its pointer and its text lines with
  // their top-left corners (a line with a width of 0 is drawn from its corner, otherwise centred
  // in that width).
  struct TLine {
    QString Text;
    int32_t X = 0, Y = 0, Width = 0;
  };
  THintBubble(int32_t DesignW, int32_t DesignH, const std::vector<QPoint>& Pointer, double Scale = 1.0);

  QPushButton* ButtonCloseHint = nullptr;
  QTimer* TimerShow = nullptr;
  QTimer* TimerClose = nullptr;
  bool FAnimClose = false;
  double Opacity() const { return FOpacity; }

  void SetLines(const std::vector<TLine>& Lines);
  const std::vector<TLine>& Lines() const { return FLines; }
  // r(v): a design length at the bubble's scale, rounded halves to even.
  int32_t R(double V) const;
  // The shape: the box from (r(3), r(13)) to (w - r(3), h - r(3)) and the pointer above it.
  QRegion Shape() const;

  // Shows the bubble (when hidden, from transparent) with its top-left corner at Pos.
  void Popup(const QPoint& Pos);
  // The steps of the fade-in (every 5 ms) and the timed close.
  void TimerShowTimer();
  void TimerCloseTimer();
  void ButtonCloseHintClick();
  // Losing the focus: closes (with the fade) unless the close button did or Keep says no.
  void FormDeactivate();
  // Hides the bubble: at once, or with the fade when FAnimClose; then tells the owner.
  void CloseBubble();

  std::function<bool()> CanStay;
  // Whether losing the focus closes the bubble (default: it does).
  std::function<bool()> CloseOnDeactivate;
  std::function<void()> OnClosed;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void changeEvent(QEvent* Event) override;

private:
  std::vector<QPoint> FPointer;
  std::vector<TLine> FLines;
  double FScale = 1.0;
  double FOpacity = 0;
  bool FClosedByButton = false;
};
