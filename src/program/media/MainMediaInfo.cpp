// The media information window as the window's commands open it: clips, tracks, overlay videos and
// the browser's files.
#include "MainMediaInfo.h"

#include "program/window/Main.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"

// Reads the file as a picture or as media and opens the modal information window when that worked,
// else shows the open-error message. The browser's video is stopped first.
void ShowMediaInformationWindow(TMainForm& Window, const QString& File, bool Picture, InfoDlg::TInfoFrameSize Size) {
  Window.FrameProjectFilesStopVideo();
  TInfoForm Form(&Window);
  if (Picture) {
    if (!Form.LoadImageFileInfo(File)) {
      ShowMessageBox(TxtMessageFileOpenError, MB_ICONERROR);
      return;
    }
  } else {
    InfoDlg::TEncodingSettings Settings;
    if (!FillEncodingSettings(File, Settings, Size)) {
      ShowMessageBox(TxtMessageFileOpenError, MB_ICONERROR);
      return;
    }
    Form.LoadInfo(&Settings, true);
  }
  Form.exec();
}

// Uses the display height as the frame size; callers that need another size call
// ShowMediaInformationWindow themselves.
void TMainForm::ShowMediaInformation(const QString& File, bool Picture) {
  ShowMediaInformationWindow(*this, File, Picture, InfoDlg::TInfoFrameSize::DisplayHeight);
}
