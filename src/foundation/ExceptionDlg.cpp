/*
 * Builds the dialog's widgets in code, fills its memo with a report assembled line by line from an
 * exception, and gathers the system details that the report quotes. The constructor leaves the
 * memo empty; LoadFromException supplies the text and calls GetWindowsDescription for the system
 * line. The support button ends in OpenSupportPage, a free function that needs no dialog and can
 * be called from elsewhere.
 */
#include "foundation/ExceptionDlg.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "foundation/MessageDialog.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "platform/base/Exceptions.h"

namespace {
// A file that cannot be opened reads as an empty string, so callers handle missing and empty
// alike. The read has a fixed limit and does not depend on the file's size, which files under
// /proc report as 0.
QString ExceptionDlgReadText(const QString& FileName) {
  QFile f(FileName);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.read(64 * 1024));
}
}  // namespace

TExceptionForm::TExceptionForm(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("ExceptionForm"));
  setWindowTitle(QStringLiteral("Обнаружена ошибка"));
  setFixedSize(475, 362);

  ImageIcon = new QLabel(this);
  ImageIcon->setObjectName(QStringLiteral("ImageIcon"));
  ImageIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(32, 32));
  LabelMsg = new QLabel(QStringLiteral("Пожалуйста, скопируйте и отправьте нам это сообщение, а также опишите ваши "
                                       "действия перед возникновением ошибки:"),
                        this);
  LabelMsg->setObjectName(QStringLiteral("LabelMsg"));
  LabelMsg->setWordWrap(true);
  LabelMsg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  MessageMemo = new QPlainTextEdit(this);
  MessageMemo->setObjectName(QStringLiteral("MessageMemo"));
  MessageMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  SupportButton = new QPushButton(QStringLiteral("Сообщить в службу поддержки"), this);
  SupportButton->setObjectName(QStringLiteral("SupportButton"));
  QFont bold = SupportButton->font();
  bold.setBold(true);
  SupportButton->setFont(bold);
  CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));

  auto* top = new QHBoxLayout;
  top->addWidget(ImageIcon, 0, Qt::AlignTop);
  top->addWidget(LabelMsg, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SupportButton);
  buttons->addStretch(1);
  buttons->addWidget(CloseButton);
  // Built with this, the layout installs itself on the dialog; addLayout then takes ownership of
  // the two rows, which were created without a parent.
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(MessageMemo, 1);
  layout->addLayout(buttons);

  connect(SupportButton, &QPushButton::clicked, this, &TExceptionForm::SupportButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);  // the modal result Cancel
  FormCreate();
}

void TExceptionForm::showEvent(QShowEvent* Event) {
  if (QWidget* owner = parentWidget()) {
    const QRect area = owner->window()->frameGeometry();
    // With an owner frame at (100, 100) of 800 x 600 the centre is (499, 399), so the dialog goes
    // to (262, 218). Without a parent the position is left to the window system.
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  QDialog::showEvent(Event);
}

void TExceptionForm::LoadFromException(const std::exception& E, QWidget* Form, const QString& UnitName) {
  MessageMemo->clear();
  // Declared outside the try so that lines finished before an exception still reach the memo: if
  // the system query throws, the product, version, type and message remain.
  QStringList lines;
  try {
    lines << ProductName;
    lines << QStringLiteral("Version: ") + ProjectVersion;
    lines << QStringLiteral("Type: ") + ExceptionClassName(E);
    lines << QStringLiteral("Msg: ") + ExceptionMessage(E);
    QString maker, name, edition, bitness;
    GetWindowsDescription(maker, name, edition, bitness);
    lines << QStringLiteral("OS: ") + name + QLatin1Char(' ') + edition + QLatin1Char(' ') + bitness;
    lines << QStringLiteral("UnitMain: ") + ExceptionUnitName(E);
    lines << QStringLiteral("UnitProgram: ") + UnitName;
    if (Form) {
      lines << QStringLiteral("FormName: ") + Form->objectName();
      // The form's own focusWidget still names the control last focused there, even when another
      // window is active by now.
      if (QWidget* control = Form->focusWidget()) {
        lines << QStringLiteral("ClassName: ") + QString::fromLatin1(control->metaObject()->className());
        lines << QStringLiteral("ControlName: ") + control->objectName();
      }
    }
    // The memo stays editable, and the trailing space is where the user goes on typing.
    lines << TxtClipDescribeYourActions + QLatin1Char(' ');
  } catch (...) {
  }
  MessageMemo->setPlainText(lines.join(QLatin1Char('\n')));
}

void TExceptionForm::SupportButtonClick() { OpenSupportPage(); }

void OpenSupportPage() {
  const QString address = SupportURL();
  if (address.isEmpty()) {
    ShowMessageBox(TxtClipSupportAddressNotSet, MB_OK | MB_ICONINFORMATION);
    return;
  }
  OpenURL(address);  // a failure of the desktop is ignored
}

void GetWindowsDescription(QString& Maker, QString& Name, QString& Edition, QString& Bitness, const QString& Root) {
  Maker = QStringLiteral("Linux");
  Edition.clear();
  Bitness = sizeof(void*) == 8 ? QStringLiteral("64-bit") : QStringLiteral("32-bit");
  Name.clear();
  for (const QString& line : ExceptionDlgReadText(Root + QStringLiteral("etc/os-release")).split(QLatin1Char('\n'))) {
    if (!line.startsWith(QLatin1String("PRETTY_NAME="))) continue;
    // 12 is the length of "PRETTY_NAME=".
    QString value = line.mid(12).trimmed();
    // Strips one matching pair of quotes: "Debian" in quotes becomes Debian. The size test keeps a
    // lone quote from counting as both ends.
    if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) &&
        value.endsWith(value[0]))
      value = value.mid(1, value.size() - 2);
    Name = value;
    break;
  }
  // Also reached when PRETTY_NAME is present but empty. The trim removes the newline after the
  // kernel release.
  if (Name.isEmpty())
    Name = QStringLiteral("Linux ") + ExceptionDlgReadText(Root + QStringLiteral("proc/sys/kernel/osrelease")).trimmed();
}
