// MessageDialog: the program's message box. Every question and notice goes through
// ShowMessageBox, which takes the Windows message-box flags (icon and buttons) and answers with the
// Windows result numbers, so callers test the result against IDOK ... IDNO.
//
// The box is a TMessageForm: the kind's icon, the word-wrapped text and one button per requested
// button in a fixed order, right-aligned, with Russian captions. Closing the box (title bar,
// Alt+F4, Esc) acts as its Esc button: Cancel when shown, else No, else OK; a box with none of
// them (Abort, Retry, Ignore) cannot be closed but by a button. Ctrl+C copies the box as text.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <memory>

class QLabel;
class QPushButton;

// Flags of the Windows message box: buttons in the low four bits, the icon in 0xF0.
constexpr uint32_t MB_OK = 0x00;
constexpr uint32_t MB_OKCANCEL = 0x01;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x02;
constexpr uint32_t MB_YESNOCANCEL = 0x03;
constexpr uint32_t MB_YESNO = 0x04;
constexpr uint32_t MB_RETRYCANCEL = 0x05;
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONWARNING = 0x30;
constexpr uint32_t MB_ICONINFORMATION = 0x40;

// Results of the Windows message box.
constexpr int32_t IDOK = 1;
constexpr int32_t IDCANCEL = 2;
constexpr int32_t IDABORT = 3;
constexpr int32_t IDRETRY = 4;
constexpr int32_t IDIGNORE = 5;
constexpr int32_t IDYES = 6;
constexpr int32_t IDNO = 7;
constexpr int32_t IDCLOSE = 8;

// The kinds of box: caption when none is given, and icon.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The buttons, in the order the box shows them.
enum TMsgDlgBtn {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
  mbClose
};

class TMsgDlgButtons {
public:
  constexpr TMsgDlgButtons() = default;
  constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> Buttons) {
    for (TMsgDlgBtn b : Buttons) FBits |= 1u << b;
  }
  constexpr bool Contains(TMsgDlgBtn Button) const { return (FBits >> Button) & 1u; }
  constexpr bool IsEmpty() const { return FBits == 0; }
  friend constexpr bool operator==(const TMsgDlgButtons&, const TMsgDlgButtons&) = default;

private:
  uint32_t FBits = 0;
};

// The caption of a kind ("Предупреждение" ...); the custom kind has the application title.
QString MsgDlgTypeCaption(TMsgDlgType DlgType);
// The caption ("Да", "Нет", "OK" ...) and the result number (6, 7, 1 ...; 0 for Help) of a button.
QString MsgDlgButtonCaption(TMsgDlgBtn Button);
int32_t MsgDlgButtonResult(TMsgDlgBtn Button);

class TMessageForm : public QDialog {
  Q_OBJECT

public:
  TMsgDlgType DlgType() const { return FDlgType; }
  // Kept for the caller; there is no help system, so the Help button shows nothing.
  int32_t HelpContext = 0;
  QString HelpFile;

  // Esc and closing: the Esc button's result; nothing when the box has no Esc button.
  void reject() override;

protected:
  // Ctrl+C (Ctrl alone) beeps and copies the caption, the text and the button captions.
  void keyPressEvent(QKeyEvent* Event) override;

private:
  friend std::unique_ptr<TMessageForm> BuildMessageForm(const QString&, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn,
                                                        const QString&);
  TMessageForm();
  // The text Ctrl+C copies.
  QString ClipboardText() const;

  TMsgDlgType FDlgType = mtCustom;
  QString FMessage;
  QList<QPushButton*> FButtons;  // in table order
  QPushButton* FEscapeButton = nullptr;
  bool FHasResultButton = false;
};

// The prepared box: kind, buttons (DefaultButton marked and focused when it is one of them) and
// caption (the application title for the custom kind, else Caption, else the kind's caption).
std::unique_ptr<TMessageForm> BuildMessageForm(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                               TMsgDlgBtn DefaultButton, const QString& Caption);

// Shows the box modally (default button OK when requested, else Yes, else Retry) at (X, Y), or,
// with -1, centred on the active window; the result of the pressed button.
int32_t ShowMessageDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int32_t HelpCtx, int32_t X,
                          int32_t Y, const QString& HelpFileName, const QString& Caption);

// The box of the Windows flags: kind from Flags & 0xF0 (0x30 warning, 0x10 error, 0x40
// information, 0x20 confirmation, else custom), buttons from Flags & 0x0F (0 OK, 1 OK Cancel,
// 2 Abort Retry Ignore, 3 Yes No Cancel, 4 Yes No, 5 Retry Cancel, else OK), the caption or the
// application title. The result of the pressed button (IDOK ... IDNO).
int32_t ShowMessageBox(const QString& Text, uint32_t Flags, const QString& Caption = QString());
