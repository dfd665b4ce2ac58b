/*
 * Turns the keys, wheel and buttons of a spin box into overridable steps and events, leaving the
 * text itself to the inner line edit. A key passes OnKeyDown first, then the fixed step and Enter
 * handling, then KeyPress, and only what survives reaches the edit. Text changes come back through
 * the edit's textChanged signal, whether typed or set by code. Subclasses call BeginStep at the
 * start of a step and go on only when it answers true.
 */
#include "platform/widgets/SpinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

#include "platform/widgets/Controls.h"

TsBaseSpinEdit::TsBaseSpinEdit(QWidget* Parent) : QAbstractSpinBox(Parent) {
  setKeyboardTracking(true);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  connect(lineEdit(), &QLineEdit::textChanged, this, [this] { Change(); });
}

QString TsBaseSpinEdit::Text() const { return lineEdit()->text(); }

void TsBaseSpinEdit::SetText(const QString& Value) {
  // Setting an equal text would still move the caret to the end and drop the selection.
  if (lineEdit()->text() != Value) lineEdit()->setText(Value);
}

int32_t TsBaseSpinEdit::SelStart() const {
  const QLineEdit* edit = lineEdit();
  // selectionStart() is -1 without a selection, hence the caret position instead.
  return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

int32_t TsBaseSpinEdit::SelLength() const { return static_cast<int32_t>(lineEdit()->selectedText().size()); }

void TsBaseSpinEdit::SetSelStart(int32_t Value) {
  lineEdit()->setCursorPosition(std::clamp<int32_t>(Value, 0, static_cast<int32_t>(Text().size())));
}

void TsBaseSpinEdit::SetSelLength(int32_t Value) {
  const int32_t start = SelStart();
  lineEdit()->setSelection(start, std::max(Value, 0));
}

void TsBaseSpinEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  UpdateEditable();
}

void TsBaseSpinEdit::SetEditorEnabled(bool Value) {
  FEditorEnabled = Value;
  UpdateEditable();
}

// Both flags are kept apart, so switching one back does not unlock an edit the other still locks.
// Only the line edit is made read-only, not the spin box.
void TsBaseSpinEdit::UpdateEditable() { lineEdit()->setReadOnly(FReadOnly || !FEditorEnabled); }

void TsBaseSpinEdit::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Qt::Alignment a = Qt::AlignLeft;
  if (Value == taRightJustify) a = Qt::AlignRight;
  if (Value == taCenter) a = Qt::AlignHCenter;
  setAlignment(a | Qt::AlignVCenter);
}

void TsBaseSpinEdit::SetMaxLength(int32_t Value) {
  FMaxLength = std::max(Value, 0);
  // 32767 is the line edit's own default limit.
  lineEdit()->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}

QValidator::State TsBaseSpinEdit::validate(QString&, int&) const { return QValidator::Acceptable; }

void TsBaseSpinEdit::stepBy(int Steps) {
  for (; Steps > 0; --Steps) UpClick();
  for (; Steps < 0; ++Steps) DownClick();
}

bool TsBaseSpinEdit::BeginStep(bool Up) {
  if (FReadOnly) {
    QApplication::beep();
    return false;
  }
  if (const TNotifyEvent& handler = Up ? OnUpClick : OnDownClick) {
    handler(this);
    return false;
  }
  return true;
}

QAbstractSpinBox::StepEnabled TsBaseSpinEdit::stepEnabled() const {
  return isEnabled() ? (StepUpEnabled | StepDownEnabled) : StepNone;
}

void TsBaseSpinEdit::KeyPress(QChar& Key) {
  if (Key.unicode() == 13) {
    // A zero character tells keyPressEvent that the key was swallowed.
    Key = QChar(0);
    return;
  }
  if (!FEditorEnabled && (Key.unicode() >= 32 || Key.unicode() == 8)) {
    Key = QChar(0);
    return;
  }
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TsBaseSpinEdit::Change() {
  if (OnChange) OnChange(this);
}

void TsBaseSpinEdit::DoExit() {
  if (OnExit) OnExit(this);
}

void TsBaseSpinEdit::keyPressEvent(QKeyEvent* Event) {
  // A copy the handler may change; setting it to 0 ends the event here.
  int key = Event->key();
  if (OnKeyDown) {
    OnKeyDown(this, key, ShiftStateOf(Event->modifiers(), Qt::NoButton));
    if (key == 0) return;
  }
  switch (key) {
    case Qt::Key_Up: UpClick(); return;
    case Qt::Key_Down: DownClick(); return;
    case Qt::Key_PageUp:
    // Kept from the base class, which would step by ten.
    case Qt::Key_PageDown: return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // Never typed; the window's default button still gets it.
      QChar enter(13);
      KeyPress(enter);
      Event->ignore();
      return;
    }
    default: break;
  }
  if (!FEditorEnabled && (key == Qt::Key_Delete || Event->matches(QKeySequence::Cut) ||
                          Event->matches(QKeySequence::Paste) || Event->matches(QKeySequence::Delete)))
    return;
  // Stays null for keys without a single character and for Ctrl or Alt combinations; those go to
  // the base class without KeyPress.
  QChar ch;
  if (key == Qt::Key_Backspace)
    ch = QChar(8);
  else if (Event->text().size() == 1 && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
    ch = Event->text().at(0);
  if (ch.isNull()) {
    QAbstractSpinBox::keyPressEvent(Event);
    return;
  }
  const QChar typed = ch;
  KeyPress(ch);
  if (ch.isNull()) return;
  // An unchanged key takes the normal route with its event. A replaced one, say a comma turned
  // into a point, no longer matches the event and is put into the edit directly.
  if (ch == typed) {
    QAbstractSpinBox::keyPressEvent(Event);
  } else if (ch.unicode() == 8) {
    lineEdit()->backspace();
  } else if (!lineEdit()->isReadOnly()) {
    lineEdit()->insert(QString(ch));
  }
}

void TsBaseSpinEdit::wheelEvent(QWheelEvent* Event) {
  Event->accept();
  FWheelDelta += Event->angleDelta().y();
  // Division truncates toward zero, so both directions behave alike: 150 passes on 120 and keeps
  // 30, -150 passes on -120 and keeps -30. A delta of 250 makes one call with 240.
  const int32_t whole = FWheelDelta / 120 * 120;
  if (whole == 0) return;
  FWheelDelta -= whole;
  MouseWheel(whole);
}

void TsBaseSpinEdit::focusInEvent(QFocusEvent* Event) {
  QAbstractSpinBox::focusInEvent(Event);
  if (OnEnter) OnEnter(this);
}

void TsBaseSpinEdit::focusOutEvent(QFocusEvent* Event) {
  QAbstractSpinBox::focusOutEvent(Event);
  DoExit();
}
