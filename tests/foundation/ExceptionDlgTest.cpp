/*
 * Checks the error report form: the text it builds from an exception and a form, the system
 * description in that text, and its two buttons. LoadFromException fills MessageMemo line by line,
 * so the tests split the text and compare by position. The button test keeps its settings in a
 * registry file of its own and catches the opened URL, so no browser starts.
 */
#include "foundation/ExceptionDlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <stdexcept>

#include "foundation/MessageDialog.h"
#include "foundation/Localization.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Registry.h"
#include "support/DesktopSupport.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"

namespace {
// Built from the same GetWindowsDescription call as the report, so the test holds on whatever
// system it runs.
QString ExpectedOsLine() {
  QString maker, name, edition, bitness;
  GetWindowsDescription(maker, name, edition, bitness);
  return QStringLiteral("OS: ") + name + QStringLiteral("  ") + bitness;  // the empty edition keeps its blanks
}
}  // namespace

TEST(ExceptionDlg, ReportsTheExceptionWithAndWithoutAForm) {
  TExceptionForm dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Обнаружена ошибка"));
  EXPECT_EQ(dialog.size(), QSize(475, 362));
  EXPECT_TRUE(dialog.SupportButton->font().bold());
  EXPECT_FALSE(dialog.MessageMemo->isReadOnly());

  dialog.LoadFromException(EConvertError(QStringLiteral("'x' is not a valid integer value")), nullptr,
                           QStringLiteral("Main"));
  const QStringList lines = dialog.MessageMemo->toPlainText().split(QLatin1Char('\n'));
  // Without a form the report has eight lines in this order. The request to describe one's actions
  // comes last, where the user can type on in the editable memo.
  EXPECT_EQ(lines, (QStringList{QStringLiteral("Tessaro"), QStringLiteral("Version: 21.1"),
                                QStringLiteral("Type: EConvertError"),
                                QStringLiteral("Msg: 'x' is not a valid integer value"), ExpectedOsLine(),
                                QStringLiteral("UnitMain: Exceptions"), QStringLiteral("UnitProgram: Main"),
                                QStringLiteral("Пожалуйста опишите ваши действия: ")}));
  EXPECT_TRUE(lines[4].endsWith(sizeof(void*) == 8 ? QLatin1String("64-bit") : QLatin1String("32-bit")));

  // A form with an active control; an exception from outside our hierarchy.
  QWidget form;
  form.setObjectName(QStringLiteral("FormMain"));
  auto* edit = new QLineEdit(&form);
  edit->setObjectName(QStringLiteral("EditName"));
  form.show();
  form.activateWindow();
  edit->setFocus();
  dialog.LoadFromException(std::out_of_range("index 7"), &form, QString());
  const QStringList withForm = dialog.MessageMemo->toPlainText().split(QLatin1Char('\n'));
  // Eight lines plus FormName, ClassName and ControlName make 11. The three are inserted at index
  // 7, before the closing request. The count also shows that a second load replaces the earlier
  // text instead of adding to it.
  ASSERT_EQ(withForm.size(), 11);
  EXPECT_EQ(withForm[2], QStringLiteral("Type: std::out_of_range"));
  EXPECT_EQ(withForm[3], QStringLiteral("Msg: index 7"));
  EXPECT_EQ(withForm[5], QStringLiteral("UnitMain: "));
  EXPECT_EQ(withForm.mid(7, 3), (QStringList{QStringLiteral("FormName: FormMain"), QStringLiteral("ClassName: QLineEdit"),
                                             QStringLiteral("ControlName: EditName")}));

  QWidget bare;
  bare.setObjectName(QStringLiteral("FormBare"));
  dialog.LoadFromException(std::runtime_error("x"), &bare, QString());
  const QStringList noControl = dialog.MessageMemo->toPlainText().split(QLatin1Char('\n'));
  // A form without a focused control adds its name but no control lines: 8 + 1 = 9.
  ASSERT_EQ(noControl.size(), 9);
  EXPECT_EQ(noControl[7], QStringLiteral("FormName: FormBare"));
}

TEST(ExceptionDlg, DescribesTheSystemFromOsRelease) {
  const QString root = MakeTestDir(QStringLiteral("osroot"));
  ASSERT_TRUE(WriteTestFile(root + QStringLiteral("etc/os-release"),
                            "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"));
  QString maker, name, edition, bitness;
  // The last argument is put before the system paths, so the files come from the test folder.
  // PRETTY_NAME wins over NAME and loses its quotes.
  GetWindowsDescription(maker, name, edition, bitness, root);
  EXPECT_EQ(maker, QStringLiteral("Linux"));
  EXPECT_EQ(name, QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
  EXPECT_EQ(edition, QString());
  EXPECT_EQ(bitness, sizeof(void*) == 8 ? QStringLiteral("64-bit") : QStringLiteral("32-bit"));

  const QString bare = MakeTestDir(QStringLiteral("osbare"));
  ASSERT_TRUE(WriteTestFile(bare + QStringLiteral("proc/sys/kernel/osrelease"), "6.1.0-18-amd64\n"));
  // With no etc/os-release under this root, the name falls back to "Linux " and the kernel
  // release, without the line's newline.
  GetWindowsDescription(maker, name, edition, bitness, bare);
  EXPECT_EQ(name, QStringLiteral("Linux 6.1.0-18-amd64"));
}

TEST(ExceptionDlg, SupportButtonOpensThePageOnlyWithAnAddress) {
  TRegistry::SetFileName(MakeTestDir(QStringLiteral("support")) + QStringLiteral("reg.conf"));
  TUrlCatcher catcher({QStringLiteral("https")});
  TExceptionForm dialog;
  // The click blocks inside the message box until the second callback closes it. The empty string
  // is returned because the helper needs a result; it carries no meaning.
  const QString text = WithModal<TMessageForm, QString>(
      [&]() {
        dialog.SupportButton->click();
        return QString();
      },
      [](TMessageForm* box) {
        EXPECT_TRUE(box->findChildren<QLabel*>().size() > 0);
        bool found = false;
        for (QLabel* l : box->findChildren<QLabel*>()) found = found || l->text() == TxtClipSupportAddressNotSet;
        EXPECT_TRUE(found);
        box->done(IDOK);
      });
  EXPECT_TRUE(catcher.Urls.isEmpty());

  {
    // The inner block ends reg before the next click. The dialog is the one created before the
    // address existed, so it must look the address up on clicking, not on construction.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\") + HostsGroup, true));
    reg.WriteString(QStringLiteral("Site"), QStringLiteral("https://tessaro.example/"));
  }
  dialog.SupportButton->click();
  ASSERT_EQ(catcher.Urls.size(), 1);
  EXPECT_EQ(catcher.Urls[0], QUrl(QStringLiteral("https://tessaro.example/support.php")));

  bool closed = false;
  // QDialog::Rejected is 0, which result() also gives before a dialog was closed, so the signal is
  // the real proof that the button closed it.
  QObject::connect(&dialog, &QDialog::rejected, [&]() { closed = true; });
  dialog.show();
  dialog.CloseButton->click();
  EXPECT_TRUE(closed);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  TRegistry::SetFileName(QString());
}
