// The window's way into the media information window for the commands that say how the file-level
// frame size is taken (overlay videos, sound tracks).
#pragma once

#include <QString>

#include "Dialogs/InfoDlg/InfoDlg.h"

class TMainForm;

// Probes File and shows the information window over Window; a file that does not open gives the
// open-error message.
void ShowMediaInformationWindow(TMainForm& Window, const QString& File, bool Picture, InfoDlg::TInfoFrameSize Size);
