#include "Main.h"

#include <QCloseEvent>

#include "Units/foundation/vx_Consts.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/Messages.h"

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("TessaroMEDIA"));
  resize(1280, 800);
  SetDecimalSeparator(QLatin1Char('.'));
  SetThousandSeparator(QLatin1Char(','));
  SetMainWindowReceiver(this);
}

TMainForm::~TMainForm() {
  if (MainWindowReceiver() == this) SetMainWindowReceiver(nullptr);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  ProgramClosing = true;
  QMainWindow::closeEvent(event);
}
