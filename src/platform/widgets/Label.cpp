/*
 * A click label: press and release are paired through one flag, and the caption colour is set
 * through the widget's style sheet.
 */
#include "platform/widgets/Label.h"

#include <QMouseEvent>

TLabel::TLabel(QWidget* Parent) : QLabel(Parent) {}

TLabel::TLabel(const QString& Caption, QWidget* Parent) : QLabel(Caption, Parent) {}

void TLabel::SetFontColor(uint32_t Color) {
  // Red sits in the lowest byte: 0x000000FF gives red 255 and the sheet "color: #ff0000;".
  const QColor c(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
  // The same colour again leaves the style alone: a new style sheet polishes the label afresh.
  const QString Sheet = QStringLiteral("color: %1;").arg(c.name());
  if (styleSheet() != Sheet) setStyleSheet(Sheet);
}

void TLabel::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton) FPressed = true;
  QLabel::mousePressEvent(Event);
}

void TLabel::mouseReleaseEvent(QMouseEvent* Event) {
  const bool clicked = FPressed && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint());
  if (Event->button() == Qt::LeftButton) FPressed = false;
  QLabel::mouseReleaseEvent(Event);
  // Raised last, when FPressed is already cleared and the base class has finished with the
  // release.
  if (clicked && OnClick) OnClick(this);
}
