// The export dialog's hand-over of a job to its render form.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>

#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/DlgCreateVideo/ExportHost.h"
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"
#include "Dialogs/DlgCreateVideo/PictureToVideo.h"
#include "engine/project/SplicerClass.h"
#include "engine/render/RenderJob.h"
#include "engine/render/RenderModes.h"
#include "foundation/AppLog.h"
#include "foundation/DesktopShell.h"

void TFormCreateVideo::NextStep() {
  if (!frmMain) {
    frmMain = std::make_unique<TfrmMain>(FProject, MainHost());
    frmMain->Dialog = this;
  }
  // The project is the one job this dialog hands over until the tools come.
  if (ToolMode()) {
    if (AppLog) AppLog->LogW(QStringLiteral("TFormCreateVideo.NextStep: the tools' jobs are not built here"));
    return;
  }
  TRenderJobRequest Request;
  Request.VideoOO = VideoOO;
  Request.HasQualityFrame = FrameQuality != nullptr;
  if (FrameQuality) {
    Request.QualityFrameRate = FrameQuality->ComboBoxFPS->currentText();
    Request.QualityDeinterlace = FrameQuality->CheckBoxDeinterlace->isChecked();
    VideoOO.FrameRate = Request.QualityFrameRate;
  }
  Request.EndFileName = EndFileName;
  if (FHost) Request.LayerPictures = FHost->LayerPictures();
  if (PicToVideo) Request.SlideVideos = PicToVideo->ListPicVideo;
  const TRenderJobResult Result = BuildProjectRenderJob(*frmMain, Request);
  if (Result.Status == TRenderJobStart::rjsStarted) return;
  MsgBox(Result.Message, MB_ICONINFORMATION, QApplication::applicationName());
  SetActivePage(pageQuality);
  CloseWithoutQuery();
}
