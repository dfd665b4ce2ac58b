/*
 * Ties the process-wide hooks to the main window's lifetime: the constructor registers the window
 * as message receiver, as MainForm and behind OnShowMouseCursor, and the destructor withdraws
 * them.
 */
#include "Main.h"

#include <QCloseEvent>

#include "controls/UnitDrag.h"
#include "foundation/vx_Consts.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/Messages.h"
#include "platform/widgets/Forms.h"

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("TessaroMEDIA"));
  resize(1280, 800);
  SetDecimalSeparator(QLatin1Char('.'));
  SetThousandSeparator(QLatin1Char(','));
  SetMainWindowReceiver(this);
  MainForm = this;
  OnShowMouseCursor = [this] { ShowMouseCursor(); };
  CreateOverlayCanvas();
}

TMainForm::~TMainForm() {
  // A newer window may have registered itself already; these checks keep its registration intact.
  if (MainWindowReceiver() == this) SetMainWindowReceiver(nullptr);
  if (MainForm == this) {
    MainForm = nullptr;
    OnShowMouseCursor = nullptr;
  }
}

// ShowCursor(true) raises the count by one, so from -2 two calls return -1 and 0.
void TMainForm::ShowMouseCursor() {
  while (FMouseCursorState < 0) FMouseCursorState = ShowCursor(true);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  ProgramClosing = true;
  QMainWindow::closeEvent(event);
}
