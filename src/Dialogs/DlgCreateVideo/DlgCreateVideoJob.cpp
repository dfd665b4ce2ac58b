// The export dialog's hand-over of a job to its render form.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>

#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/DlgCreateVideo/ExportHost.h"
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"
#include "Dialogs/DlgCreateVideo/PictureToVideo.h"
#include "Dialogs/DlgCuttingVideo/DlgCuttingVideo.h"
#include "engine/render/RenderCutting.h"
#include "foundation/Localization.h"
#include <cmath>
#include "engine/project/SplicerClass.h"
#include "engine/render/RenderJob.h"
#include "engine/render/RenderModes.h"
#include "foundation/AppLog.h"
#include "foundation/DesktopShell.h"

// Builds the render job for the settings chosen in the dialog and hands it to the render form,
// which is created on first use and kept in frmMain. NextStep sends an open cutting tool to
// NextStepCutting and otherwise fills a project request from VideoOO, EndFileName, the quality
// frame and the pictures or slide videos made earlier. EndFileName and the options in VideoOO have
// to be set before either path runs. A result of rjsStarted ends the hand-over quietly; another
// status shows its message and closes the dialog without a query.
void TFormCreateVideo::NextStep() {
  if (!frmMain) {
    frmMain = std::make_unique<TfrmMain>(FProject, MainHost());
    frmMain->Dialog = this;
  }
  if (IsCuttingVideoOpen()) {
    NextStepCutting();
    return;
  }
  // The postcard wizard's and the chroma-key tool's jobs come with their windows.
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

void TFormCreateVideo::NextStepCutting() {
  const TFormCuttingVideo* Tool = FormCuttingVideo;
  TRenderJobResult Result;
  if (Tool && Tool->Video) {
    TCuttingJobRequest R;
    R.VideoOO = VideoOO;
    if (FrameQuality) {
      R.FrameRate = FrameQuality->ComboBoxFPS->currentText();
      R.Deinterlace = FrameQuality->CheckBoxDeinterlace->isChecked();
    }
    R.EndFileName = EndFileName;
    const TVideoItemFile& V = *Tool->Video;
    R.Source.FileName = V.VideoFile;
    R.Source.DARUser = V.DARUserInfo;
    R.Source.DAR = V.DARInfo;
    R.Source.PAR = V.PARInfo;
    // lround takes the nearest whole pixel, where a plain cast would cut the fraction off: 1919.6
    // becomes 1920, not 1919.
    R.Source.Size = TPoint(int32_t(std::lround(V.VideoSize.X)), int32_t(std::lround(V.VideoSize.Y)));
    // Two angles are added, the item's own and the one in its MetaInfo. The sum is not brought
    // back into one turn here, so 270 and 180 would be passed on as 450.
    R.Source.Turn = V.GetAngleRotate() + V.MetaInfo.AngleRotate;
    for (const TCutRec& C : Tool->CutArray) R.Cuts.emplace_back(C.CutBegin, C.CutEnd);
    R.Preview = FormCuttingVideo;
    Result = BuildCuttingRenderJob(*frmMain, R);
    if (Result.Status == TRenderJobStart::rjsStarted) return;
  } else {
    // With no tool or no loaded video no job is built, so the shared ending below gets its text
    // here.
    Result.Message = TxtMessageVideoCreateError;
  }
  MsgBox(Result.Message, MB_ICONINFORMATION, QApplication::applicationName());
  CloseWithoutQuery();
}
