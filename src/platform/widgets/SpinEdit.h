// The edit field with two spin buttons under the numeric edits: a QAbstractSpinBox whose text is
// free (every text is acceptable; the subclasses read their number from it) and whose buttons and
// Up/Down keys run the virtual steps UpClick and DownClick. PageUp and PageDown do nothing.
//
// Keys: a typed character (and Backspace as character 8) goes through the virtual KeyPress before
// the edit sees it; KeyPress may change it or swallow it (0). Enter is never typed but goes on to
// the window, so a dialog's default button still answers it. With EditorEnabled off no typing,
// Delete, cut or paste changes the text; the steps still work. ReadOnly steps only beep (the
// subclasses decide).
//
// The wheel adds up its delta and runs MouseWheel once per whole 120 units, keeping the rest.
// Every change of the text raises OnChange through the virtual Change; leaving the field raises
// OnExit through the virtual DoExit; entering it OnEnter.
#pragma once

#include <QAbstractSpinBox>
#include <QChar>
#include <cstdint>
#include <functional>

#include "platform/base/Object.h"
#include "platform/base/Types.h"
#include "platform/widgets/InputTypes.h"

using TKeyEvent = std::function<void(TObject* Sender, int& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, QChar& Key)>;

class TsBaseSpinEdit : public QAbstractSpinBox, public TObject {
  Q_OBJECT
public:
  explicit TsBaseSpinEdit(QWidget* Parent = nullptr);
  QString ClassName() const override { return QString::fromLatin1(metaObject()->className()); }

  QString Text() const;
  void SetText(const QString& Value);
  // The start of the selection (the caret when nothing is selected) and its length.
  int32_t SelStart() const;
  int32_t SelLength() const;
  // Puts the caret at Value and selects nothing.
  void SetSelStart(int32_t Value);
  void SetSelLength(int32_t Value);

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool EditorEnabled() const { return FEditorEnabled; }
  void SetEditorEnabled(bool Value);
  bool AllowNegative() const { return FAllowNegative; }
  void SetAllowNegative(bool Value) { FAllowNegative = Value; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  // 0: no limit.
  int32_t MaxLength() const { return FMaxLength; }
  void SetMaxLength(int32_t Value);

  // Every text is acceptable.
  QValidator::State validate(QString& Input, int& Pos) const override;
  // Runs UpClick for each step up and DownClick for each step down.
  void stepBy(int Steps) override;

  TNotifyEvent OnChange;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TNotifyEvent OnUpClick;
  TNotifyEvent OnDownClick;

protected:
  virtual void UpClick() {}
  virtual void DownClick() {}
  // The start of a step: false when the step is done already (ReadOnly beeps; an assigned
  // OnUpClick or OnDownClick runs instead of the step), true when the subclass steps itself.
  bool BeginStep(bool Up);
  // Swallows Enter, and printable keys and Backspace while EditorEnabled is off, then raises
  // OnKeyPress.
  virtual void KeyPress(QChar& Key);
  virtual void Change();
  virtual void DoExit();
  // Delta is a multiple of 120, positive when turned away from the user.
  virtual void MouseWheel(int32_t Delta) { (void)Delta; }

  StepEnabled stepEnabled() const override;
  void keyPressEvent(QKeyEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;

private:
  void UpdateEditable();

  bool FReadOnly = false;
  bool FEditorEnabled = true;
  bool FAllowNegative = true;
  TAlignment FAlignment = taLeftJustify;
  int32_t FMaxLength = 0;
  int32_t FWheelDelta = 0;
};
