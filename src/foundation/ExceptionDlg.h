// ExceptionDlg: the window that shows an unhandled exception as a short technical report the user
// can copy and send to support, with a button that opens the support page.
#pragma once

#include <QDialog>
#include <QString>
#include <exception>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TExceptionForm : public QDialog {
  Q_OBJECT

public:
  explicit TExceptionForm(QWidget* Parent = nullptr);

  // Replaces the memo's text by the report of E; Form (may be null) adds its name and its active
  // control. Never raises: the memo keeps what was added up to a failure.
  void LoadFromException(const std::exception& E, QWidget* Form, const QString& UnitName);
  // Opens the support page; without an address set it says so and opens nothing.
  void SupportButtonClick();
  void FormCreate() {}

  QLabel* LabelMsg = nullptr;
  QLabel* ImageIcon = nullptr;
  QPlainTextEdit* MessageMemo = nullptr;
  QPushButton* SupportButton = nullptr;
  QPushButton* CloseButton = nullptr;

protected:
  void showEvent(QShowEvent* Event) override;
};

// The support page (SupportURL) opened by the desktop; without a site address the program says so.
void OpenSupportPage();

// The running system for the report: maker "Linux", the name from Root + "etc/os-release"
// (PRETTY_NAME; else "Linux " + the kernel release), no edition, bitness "64-bit" or "32-bit".
void GetWindowsDescription(QString& Maker, QString& Name, QString& Edition, QString& Bitness,
                           const QString& Root = QStringLiteral("/"));
