// The text label of the windows: a QLabel with the click event and the free integer Tag of the
// other controls. A left press and release on the label raise OnClick.
#pragma once

#include <QLabel>

#include "platform/base/Object.h"

class TLabel : public QLabel, public TObject {
  Q_OBJECT
public:
  explicit TLabel(QWidget* Parent = nullptr);
  TLabel(const QString& Caption, QWidget* Parent = nullptr);

  QString ClassName() const override { return QStringLiteral("TLabel"); }
  QString Caption() const { return text(); }
  void SetCaption(const QString& Value) { setText(Value); }
  // The caption's colour (0x00BBGGRR).
  void SetFontColor(uint32_t Color);

  int32_t Tag = 0;
  TNotifyEvent OnClick;

protected:
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  bool FPressed = false;
};
