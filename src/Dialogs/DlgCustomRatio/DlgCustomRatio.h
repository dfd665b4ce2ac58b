// The custom aspect ratio of a project: a width and a height (1 .. 3840 each, shape between 1:10
// and 10:1), and the reduced ratio they make shown half a second after the last change.
#pragma once

#include <QDialog>
#include <QSpinBox>
#include <QString>

class QLabel;
class QPushButton;
class QTimer;

// A spin edit of the dialog: typing may leave a value below the minimum (shown as such in the
// ratio label); the arrows, a click into it and leaving it raise such a value to the minimum.
class TRatioSpinEdit : public QSpinBox {
  Q_OBJECT
public:
  static constexpr int Minimum = 1;
  static constexpr int Maximum = 3840;
  explicit TRatioSpinEdit(QWidget* Parent = nullptr);
  void stepBy(int Steps) override;

protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
  void focusOutEvent(QFocusEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;

private:
  void RaiseToMinimum();
};

class TFormCustomRatio : public QDialog {
  Q_OBJECT
public:
  explicit TFormCustomRatio(QWidget* Owner = nullptr);

  TRatioSpinEdit* sDecimalSpinEditWidth = nullptr;
  TRatioSpinEdit* sDecimalSpinEditHeight = nullptr;
  QLabel* LabelRatio = nullptr;
  QPushButton* ButtonSave = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QTimer* TimerCalc = nullptr;

  // The ratio label for a width and a height: "?:" + H below the width minimum, W + ":?" below the
  // height minimum, else W:H reduced by their greatest common divisor.
  static QString RatioText(int W, int H);
  // A shape outside 1:10 .. 10:1 corrected (W, H already within 1 .. 3840); False when it was.
  static bool CorrectShape(int& W, int& H);
  // Closes with OK for an allowed shape; else tells so, corrects the values and stays open.
  void ButtonSaveClick();
  void TimerCalcTimer();

protected:
  void showEvent(QShowEvent* Event) override;
};
