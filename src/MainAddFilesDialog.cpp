// The add-files command (the clip lane's hint and the project menu): the window's open dialog asks
// for videos and pictures, which go to the add-media queue in the order chosen.
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>

#include "Dialogs/DlgHintStretchInFrame/ShellThumbnail.h"
#include "Main.h"
#include "Units/project/SplicerClass.h"
#include "Units/timeline/TimeLineEx.h"
#include "foundation/vx_Consts.h"
#include "foundation/vx_localization.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxProject.h"

QString TMainForm::VideoFileMasks() {
  return QStringLiteral(
      "*.3GP;*.ASF;*.AVI;*.AVM;*.AVS;*.DAT;*.FLV;*.MKV;*.MOV;*.MP4;*.MPEG;*.MPG;*.NSV;*.OGM;*.RM;*.RMVB;*.TP;*.TS;"
      "*.VOB;*.WMV;*.MTS;*.M2T; *.MOD");
}

QString TMainForm::PictureFileMasks() {
  return QStringLiteral("*.BMP;*.GIF;*.JP2;*.JPC;*.JPE;*.JPEG;*.JPG;*.WBMP;*.WDP;*.X3F;*.XIF;*.PNG;");
}

void TMainForm::TimeLineDblClickHintFrame(QAction* Sender) {
  FTimeLineMouseDown = false;
  StopWhatPlays();
  if (PlxProjectView && PlxProjectView->isVisible()) PlxProjectView->setFocus();
  TTimeLineEx* TL = TimeLineEx;
  if (TL) TL->SetAddSlidesHintVisible(false);

  QFileDialog* D = OpenDialogFiles();
  const QString VideoMasks = VideoFileMasks(), PictureMasks = PictureFileMasks();
  const QStringList Filters{FileDialogFilter(TxtMediaVideoFiles, VideoMasks), FileDialogFilter(TxtWizardPhotos, PictureMasks),
                            FileDialogFilter(TxtWizardVideosAndPhotos, VideoMasks + QLatin1Char(';') + PictureMasks)};
  D->setFileMode(QFileDialog::ExistingFiles);
  // The files show the desktop's cached thumbnails where it holds current ones.
  static TShellThumbnailIcons Thumbnails;
  D->setIconProvider(&Thumbnails);
  D->setNameFilters(Filters);
  D->selectNameFilter(Filters[2]);
  if (!ProgramOptions.FVideoPath.isEmpty()) D->setDirectory(ProgramOptions.FVideoPath);
  D->selectFile(QString());
  const QStringList Chosen = D->exec() == QDialog::Accepted ? D->selectedFiles() : QStringList();
  if (Chosen.isEmpty()) {
    if (TL) TL->SetAddSlidesHintVisible(true);
    return;
  }

  // The run enables the timeline again when it ends.
  if (TL) TL->setEnabled(false);
  const bool ViewOn = TimerView && TimerView->Enabled();
  if (TimerView) TimerView->SetEnabled(false);
  EnsureAddMediaQueue();
  TimerAddNewFiles->SetEnabled(false);
  FFirstAddFrameIndex = Editor ? Editor->Count() : 0;
  NewFilesQueue.clear();
  ProgramOptions.FVideoPath = QFileInfo(Chosen.first()).absolutePath() + QLatin1Char('/');
  int32_t Number = 0;
  for (const QString& Name : Chosen)
    if (QFileInfo(Name).isFile()) AddMediaFile(Name);
  for (const QString& Name : Chosen)
    if (QFileInfo::exists(Name)) EnqueueNewFile(IsPictureFile(Name) ? 11 : 10, ++Number, Name);
  if (TimerView) TimerView->SetEnabled(ViewOn);
  if (NewFilesQueue.empty()) {
    // Every chosen file vanished before it was queued: no run starts that would give the timeline back.
    if (TL) {
      TL->setEnabled(true);
      TL->SetAddSlidesHintVisible(true);
    }
    return;
  }
  ProgramOptions.AddOneFile = NewFilesQueue.size() == 1;
  if (Sender && Sender == MenuItem(QStringLiteral("MenuItemProjectAddVideo")))
    fAddFileMode = QStringLiteral("Project Menu");
  else
    fAddFileMode.clear();
  // The chosen files are appended; placing them by dragging is not offered yet.
  TimerAddNewFiles->SetEnabled(true);
  if (TL) TL->SetAddSlidesHintVisible(true);
}
