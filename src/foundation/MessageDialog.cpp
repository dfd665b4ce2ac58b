/*
 * Builds and runs modal message boxes with computed pixel geometry instead of Qt layouts.
 * ShowMessageBox translates Windows-style flags into a kind and a button set and passes them to
 * ShowMessageDialog, which picks the default button, has BuildMessageForm create the window,
 * places it and runs it. The button kinds index several parallel tables and are also the order in
 * which buttons appear. A button's result travels through done to the return value of exec, and
 * Escape takes the result of a designated escape button.
 */
#include "foundation/MessageDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <array>

#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/MathUtils.h"

namespace {

// Captions of the kinds and the buttons.
const QString TxtMsgDlgError = QStringLiteral("Ошибка");
const QString TxtMsgDlgInformation = QStringLiteral("Информация");
const QString TxtMsgDlgConfirmation = QStringLiteral("Соглашение");
const QString TxtMsgDlgNo = QStringLiteral("Нет");
const QString TxtMsgDlgOK = QStringLiteral("OK");
const QString TxtMsgDlgCancel = QStringLiteral("Отмена");
const QString TxtMsgDlgAbort = QStringLiteral("Прервать");
const QString TxtMsgDlgRetry = QStringLiteral("Повторить");
const QString TxtMsgDlgIgnore = QStringLiteral("Игнорировать");
const QString TxtMsgDlgAll = QStringLiteral("Все");
const QString TxtMsgDlgNoToAll = QStringLiteral("Нет для всех");
const QString TxtMsgDlgYesToAll = QStringLiteral("Да для всех");
const QString TxtMsgDlgHelp = QStringLiteral("Справка");
const QString TxtMsgDlgClose = QStringLiteral("Закрыть");

// Relies on mbClose being the last button kind; one added behind it would be missed by the loops
// and lie outside the tables.
constexpr int ButtonCount = mbClose + 1;

// Name becomes the object name of the button, and Result the value the dialog returns when that
// button closes it.
struct TButtonInfo {
  const char* Name;
  int32_t Result;
};
// Indexed by TMsgDlgBtn, so the rows must keep the order of that enumeration, as must the captions
// in MsgDlgButtonCaption.
constexpr std::array<TButtonInfo, ButtonCount> ButtonInfos{{
    {"Yes", IDYES},
    {"No", IDNO},
    {"OK", IDOK},
    {"Cancel", IDCANCEL},
    {"Abort", IDABORT},
    {"Retry", IDRETRY},
    {"Ignore", IDIGNORE},
    {"All", 12},
    {"NoToAll", 13},
    {"YesToAll", 14},
    {"Help", 0},
    {"Close", IDCLOSE},
}};

// The measured width of each button caption, measured once, on first use.
std::array<int, ButtonCount> gCaptionWidths = [] {
  // -1 marks a caption not yet measured; 0 would not do, as it is a possible text width.
  std::array<int, ButtonCount> widths;
  widths.fill(-1);
  return widths;
}();

// Adds 8 pixels to the text width and caches the sum. The cache has no lock, which suits Qt's rule
// that widgets are used on the GUI thread only.
int CaptionWidth(TMsgDlgBtn button, const QFontMetrics& metrics) {
  int& width = gCaptionWidths[button];
  if (width < 0) width = metrics.horizontalAdvance(MsgDlgButtonCaption(button)) + 8;
  return width;
}

// BuildMessageForm asks for an icon only when the kind is not mtCustom, so the final return is
// just a fallback.
QStyle::StandardPixmap KindIcon(TMsgDlgType kind) {
  switch (kind) {
    case mtWarning:
      return QStyle::SP_MessageBoxWarning;
    case mtError:
      return QStyle::SP_MessageBoxCritical;
    case mtInformation:
      return QStyle::SP_MessageBoxInformation;
    case mtConfirmation:
      return QStyle::SP_MessageBoxQuestion;
    case mtCustom:
      break;
  }
  return QStyle::SP_CustomBase;
}

QString ApplicationTitle() { return QGuiApplication::applicationDisplayName(); }

}  // namespace

QString MsgDlgTypeCaption(TMsgDlgType DlgType) {
  switch (DlgType) {
    case mtWarning:
      return TxtMsgBoxWarning;
    case mtError:
      return TxtMsgDlgError;
    case mtInformation:
      return TxtMsgDlgInformation;
    case mtConfirmation:
      return TxtMsgDlgConfirmation;
    case mtCustom:
      break;
  }
  return ApplicationTitle();
}

// Button indexes the table without a range check and must lie between the first kind and mbClose.
QString MsgDlgButtonCaption(TMsgDlgBtn Button) {
  static const std::array<const QString*, ButtonCount> captions{
      &TxtMsgBoxYes,    &TxtMsgDlgNo,  &TxtMsgDlgOK,      &TxtMsgDlgCancel,   &TxtMsgDlgAbort, &TxtMsgDlgRetry,
      &TxtMsgDlgIgnore, &TxtMsgDlgAll, &TxtMsgDlgNoToAll, &TxtMsgDlgYesToAll, &TxtMsgDlgHelp,  &TxtMsgDlgClose};
  return *captions[Button];
}

int32_t MsgDlgButtonResult(TMsgDlgBtn Button) { return ButtonInfos[Button].Result; }

TMessageForm::TMessageForm() : QDialog(nullptr) {}

// Qt brings both the Escape key and the title bar's close button here. The box then ends with the
// escape button's result, or with 0 if no button yields a result. With Abort, Retry and Ignore
// neither case applies and the request is ignored.
void TMessageForm::reject() {
  if (FEscapeButton)
    done(FEscapeButton->property("ModalResult").toInt());
  else if (!FHasResultButton)
    done(0);
  // Otherwise the box stays open until a button is pressed.
}

void TMessageForm::keyPressEvent(QKeyEvent* Event) {
  // The modifiers must be Ctrl alone; Ctrl+Shift+C and all other keys go to QDialog, which handles
  // Enter and Escape.
  if (Event->key() == Qt::Key_C && Event->modifiers() == Qt::ControlModifier) {
    QApplication::beep();
    QGuiApplication::clipboard()->setText(ClipboardText());
    Event->accept();
    return;
  }
  QDialog::keyPressEvent(Event);
}

// Lays the box out as plain text: title, message and captions between lines of 27 dashes. The
// message is the original FMessage, not the text with converted line breaks shown in the label.
QString TMessageForm::ClipboardText() const {
  const QString lineBreak = QStringLiteral("\r\n");
  const QString divider = QString(27, QLatin1Char('-')) + lineBreak;
  QString captions;
  for (const QPushButton* button : FButtons) captions += button->text() + QStringLiteral("   ");
  // An ampersand in a button text marks its shortcut letter and is not part of the visible
  // caption.
  captions.remove(QLatin1Char('&'));
  return divider + windowTitle() + lineBreak + divider + FMessage + lineBreak + divider + captions + lineBreak +
         divider;
}

// Creates the complete window without showing it, and the caller owns the result. Sizes come
// first, then the child widgets, which belong to the form through Qt's parent link, and last the
// window flags.
std::unique_ptr<TMessageForm> BuildMessageForm(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                               TMsgDlgBtn DefaultButton, const QString& Caption) {
  std::unique_ptr<TMessageForm> form(new TMessageForm);
  form->FDlgType = DlgType;
  form->FMessage = Msg;
  form->setFont(QApplication::font("QMessageBox"));

  // Dialog units: the average width of the Latin letters and the height of the font.
  const QFontMetrics metrics(form->font());
  // The 52 letters give the average width. With unitX 8 and unitY 16, horz(8) is 8 * 8 / 4 = 16
  // pixels and vert(14) is 14 * 16 / 8 = 28, so all spacing grows with the font.
  const int unitX =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
  const int unitY = metrics.height();
  const auto horz = [unitX](int units) { return MulDiv(units, unitX, 4); };
  const auto vert = [unitY](int units) { return MulDiv(units, unitY, 8); };
  const int horzMargin = horz(8), vertMargin = vert(8), horzSpacing = horz(10), vertSpacing = vert(10);
  const int buttonHeight = vert(14), buttonSpacing = horz(4);

  // All buttons share one width, that of the widest caption present but at least this minimum;
  // with unitX 8 it is 100 + 12 = 112.
  int buttonWidth = horz(50) + 12;
  int buttonCount = 0;
  for (int b = 0; b < ButtonCount; ++b) {
    if (!Buttons.Contains(TMsgDlgBtn(b))) continue;
    ++buttonCount;
    buttonWidth = std::max(buttonWidth, CaptionWidth(TMsgDlgBtn(b), metrics));
  }

  // The text, word-wrapped within a quarter of the screen.
  QString shownText = Msg;
  shownText.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 800, 600);
  // Only the width limits the wrapping; the zero height does not cut the text, and the returned
  // rectangle is as tall as the lines need.
  const QRect textRect =
      metrics.boundingRect(QRect(0, 0, screenRect.width() / 4, 0), Qt::TextWordWrap | Qt::TextExpandTabs, shownText);
  const bool hasIcon = DlgType != mtCustom;
  const int iconSize = static_cast<int>(Round(32 * ScreenScale));
  int blockWidth = textRect.width();
  int blockHeight = textRect.height();
  if (hasIcon) {
    blockWidth += iconSize + horzSpacing;
    blockHeight = std::max(blockHeight, iconSize);
  }
  // Two buttons of 112 with a gap of 8 take 2 * 112 + 8 = 232 pixels; without buttons the width
  // must be 0, not minus one gap.
  const int groupWidth = buttonCount > 0 ? buttonCount * buttonWidth + (buttonCount - 1) * buttonSpacing : 0;
  const int clientWidth = std::max(blockWidth, groupWidth) + 2 * horzMargin;
  const int clientHeight = blockHeight + buttonHeight + vertSpacing + 2 * vertMargin;
  // The size has to be set before the move, since centring uses form->rect().
  form->setFixedSize(clientWidth, clientHeight);
  form->move(screenRect.center() - form->rect().center());

  if (DlgType == mtCustom)
    form->setWindowTitle(ApplicationTitle());
  else
    form->setWindowTitle(Caption.isEmpty() ? MsgDlgTypeCaption(DlgType) : Caption);

  const Qt::LayoutDirection direction = form->layoutDirection();
  if (hasIcon) {
    auto* image = new QLabel(form.get());
    image->setObjectName(QStringLiteral("Image"));
    // visualRect mirrors the position for right-to-left layouts, as it does for the message below,
    // so icon and text swap sides.
    image->setGeometry(QStyle::visualRect(direction, form->rect(), QRect(horzMargin, vertMargin, iconSize, iconSize)));
    image->setPixmap(form->style()->standardIcon(KindIcon(DlgType), nullptr, form.get()).pixmap(iconSize, iconSize));
  }
  auto* message = new QLabel(form.get());
  message->setObjectName(QStringLiteral("Message"));
  // Plain text keeps Qt from interpreting markup that happens to occur in a message.
  message->setTextFormat(Qt::PlainText);
  message->setWordWrap(true);
  message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  message->setText(shownText);
  const int messageLeft = horzMargin + (hasIcon ? iconSize + horzSpacing : 0);
  message->setGeometry(
      QStyle::visualRect(direction, form->rect(), QRect(messageLeft, vertMargin, textRect.width(), blockHeight)));

  // If even mbOK is absent from Buttons, the loop below finds no match and the box has no escape
  // button.
  const TMsgDlgBtn escapeButton = Buttons.Contains(mbCancel) ? mbCancel : Buttons.Contains(mbNo) ? mbNo : mbOK;
  // The row ends at the right margin: a client width of 264, a group of 232 and a margin of 16
  // start it at x = 16.
  int x = clientWidth - groupWidth - horzMargin;
  const int y = blockHeight + vertMargin + vertSpacing;
  QPushButton* defaultButton = nullptr;
  for (int b = 0; b < ButtonCount; ++b) {
    const TMsgDlgBtn kind = TMsgDlgBtn(b);
    if (!Buttons.Contains(kind)) continue;
    auto* button = new QPushButton(MsgDlgButtonCaption(kind), form.get());
    button->setObjectName(QString::fromLatin1(ButtonInfos[b].Name));
    button->setProperty("ModalResult", ButtonInfos[b].Result);
    button->setGeometry(x, y, buttonWidth, buttonHeight);
    x += buttonWidth + buttonSpacing;
    TMessageForm* owner = form.get();
    // Help does not count as a result button, so a box with Help alone can still be closed and
    // returns 0.
    if (kind != mbHelp) {
      form->FHasResultButton = true;
      const int32_t result = ButtonInfos[b].Result;
      QObject::connect(button, &QPushButton::clicked, owner, [owner, result] { owner->done(result); });
    }
    if (kind == DefaultButton) defaultButton = button;
    if (kind == escapeButton) form->FEscapeButton = button;
    form->FButtons << button;
  }
  if (defaultButton) {
    defaultButton->setDefault(true);
    defaultButton->setFocus();
  }

  // CustomizeWindowHint turns off the default title bar buttons. The close button is added only
  // where reject would really end the dialog.
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (form->FEscapeButton || !form->FHasResultButton) flags |= Qt::WindowCloseButtonHint;
  form->setWindowFlags(flags);
  return form;
}

int32_t ShowMessageDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int32_t HelpCtx, int32_t X,
                          int32_t Y, const QString& HelpFileName, const QString& Caption) {
  // Retry is the choice for sets such as Abort, Retry, Ignore. If it is absent too,
  // BuildMessageForm marks no default button.
  const TMsgDlgBtn defaultButton = Buttons.Contains(mbOK) ? mbOK : Buttons.Contains(mbYes) ? mbYes : mbRetry;
  std::unique_ptr<TMessageForm> form = BuildMessageForm(Msg, DlgType, Buttons, defaultButton, Caption);
  form->HelpContext = HelpCtx;
  form->HelpFile = HelpFileName;
  // A negative coordinate means not given: X = 100 with Y = -1 moves the box to x 100 and keeps
  // the y from BuildMessageForm. With neither given it is centred on the active window, or stays
  // centred on the primary screen if there is none.
  if (X >= 0 || Y >= 0) {
    form->move(X >= 0 ? X : form->x(), Y >= 0 ? Y : form->y());
  } else if (const QWidget* owner = QApplication::activeWindow()) {
    form->move(owner->frameGeometry().center() - form->rect().center());
  }
  // Blocks in a nested event loop until done is called; the form is destroyed on return.
  return form->exec();
}

int32_t ShowMessageBox(const QString& Text, uint32_t Flags, const QString& Caption) {
  TMsgDlgType kind;
  // The second hexadecimal digit selects the icon and the lowest one the buttons: 0x34 splits into
  // 0x30, MB_ICONWARNING, and 0x04, MB_YESNO. Yes is then the default button, and Escape returns
  // IDNO.
  switch (Flags & 0xF0) {
    case MB_ICONWARNING:
      kind = mtWarning;
      break;
    case MB_ICONERROR:
      kind = mtError;
      break;
    case MB_ICONINFORMATION:
      kind = mtInformation;
      break;
    case MB_ICONQUESTION:
      kind = mtConfirmation;
      break;
    default:
      kind = mtCustom;
      break;
  }
  TMsgDlgButtons buttons;
  switch (Flags & 0x0F) {
    case MB_OKCANCEL:
      buttons = {mbOK, mbCancel};
      break;
    case MB_ABORTRETRYIGNORE:
      buttons = {mbAbort, mbRetry, mbIgnore};
      break;
    case MB_YESNOCANCEL:
      buttons = {mbYes, mbNo, mbCancel};
      break;
    case MB_YESNO:
      buttons = {mbYes, mbNo};
      break;
    case MB_RETRYCANCEL:
      buttons = {mbRetry, mbCancel};
      break;
    // MB_OK and unlisted values both end up with a single OK button, so the box can always be
    // dismissed.
    default:
      buttons = {mbOK};
      break;
  }
  // The three -1 values are the help context and both coordinates, which leaves the placement to
  // ShowMessageDialog.
  return ShowMessageDialog(Text, kind, buttons, -1, -1, -1, QString(),
                           Caption.isEmpty() ? ApplicationTitle() : Caption);
}
