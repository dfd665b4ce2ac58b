// The main window's small windows of its own: the about box.
#include <QAction>

#include "Dialogs/AboutDlg/AboutDlg.h"
#include "Main.h"

void TMainForm::MenuItemHelpAboutClick(QAction*) {
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  TAboutForm About(this);
  About.exec();
}
