// The add-files command (the clip lane's hint and the project menu): the window's open dialog asks
// for videos and pictures, which go to the add-media queue in the order chosen. With clips in the
// project and placing chosen in the settings, the files then hang at the pointer as a picture until
// the user clicks where on the clip lane they go (the click and Escape are the message filter's).
#include <QAction>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>

#include "Dialogs/DlgHintStretchInFrame/ShellThumbnail.h"
#include "program/window/Main.h"

#include "engine/media/DVDRipping.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineClasses.h"
#include "controls/DragWindow.h"
#include "platform/widgets/ImageWidgets.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "foundation/MessageDialog.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxProject.h"

// This list ends without a separator, unlike the one of PictureFileMasks, so the caller puts a
// semicolon between the two when it joins them.
QString TMainForm::VideoFileMasks() {
  return QStringLiteral(
      "*.3GP;*.ASF;*.AVI;*.AVM;*.AVS;*.DAT;*.FLV;*.MKV;*.MOV;*.MP4;*.MPEG;*.MPG;*.NSV;*.OGM;*.RM;*.RMVB;*.TP;*.TS;"
      "*.VOB;*.WMV;*.MTS;*.M2T; *.MOD;*.IFO");
}

QString TMainForm::PictureFileMasks() {
  return QStringLiteral("*.BMP;*.GIF;*.JP2;*.JPC;*.JPE;*.JPEG;*.JPG;*.WBMP;*.WDP;*.X3F;*.XIF;*.PNG;");
}

// The label goes with the tracking events of the run. A sender that is null or unknown gives an
// empty label, on which AddQueuedVideo and AddQueuedPicture send no main-video or main-photo
// event.
QString TMainForm::AddFileModeOf(const QObject* Sender) const {
  if (!Sender) return QString();
  if (Sender == TimeLineEx) return QStringLiteral("TrackClick");
  if (Sender == MenuItem(QStringLiteral("MenuItemProjectAddVideo"))) return QStringLiteral("Project Menu");
  if (Sender->objectName() == QLatin1String("ButtonAddVideos")) return QStringLiteral("MainButton");
  return QString();
}

// The queue is already filled and TimerAddNewFiles is off when this runs, so no clip is made while
// the files hang at the pointer. The timeline is told of a move starting at the pointer's place,
// in its own coordinates.
void TMainForm::StartPlacingChosenFiles() {
  TTimeLineEx* TL = TimeLineEx;
  NewFilesPlacing = true;
  if (TL->TimeLineBlock->LayerSlides) TL->TimeLineBlock->LayerSlides->SetSelected(true);
  const QPoint Global = QCursor::pos();
  const QPoint P = TL->mapFromGlobal(Global);
  TL->StartMoving(mmFrame, TPoint(P.x(), P.y()));
  setCursor(Qt::ArrowCursor);

  // The drag window is made once, owned by the form, and used again for later placements. Its exit
  // timer may still run from an earlier one, so it is stopped before the window shows.
  if (!FormDrag) FormDrag = new TFormDrag(this);
  FormDrag->TimerExit->stop();
  const QImage Background = FilesDragBackground();
  FormDrag->resize(Background.size());
  const int32_t Count = static_cast<int32_t>(NewFilesQueue.size());
  const int32_t Side = FilesDragThumbSize(Count);
  std::vector<QImage> Thumbs;
  // At most the last eleven files get a thumbnail: with 15 queued the loop runs from 4 to 14, with
  // 3 from 0 to 2. The picture still gets the full count.
  for (int32_t I = std::max(0, Count - 11); I < Count; ++I)
    Thumbs.push_back(GetShellThumbnail(NewFilesQueue[static_cast<size_t>(I)].FileName, Side, Side));
  const QImage Picture = FilesDragPicture(Background, Thumbs, Count, FormDrag->font());
  FormDrag->Image1->SetPicture(TPicture(Picture));
  FormDrag->Image1->setVisible(!Picture.isNull());
  FormDrag->Image2->SetPicture(TPicture(Picture.isNull() ? FilesDragNoThumbnail() : QImage()));
  FormDrag->Image2->setVisible(Picture.isNull());
  FormDrag->move(Global);
  if (!FormDrag->isVisible()) FormDrag->show();
  activateWindow();
}

void TMainForm::TimeLineDblClickHintFrame(QObject* Sender) {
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
  // Cancelling leaves the queue and the timeline as they were; just the hint hidden above comes
  // back.
  if (Chosen.isEmpty()) {
    if (TL) TL->SetAddSlidesHintVisible(true);
    return;
  }

  // The run enables the timeline again when it ends.
  if (TL) TL->setEnabled(false);
  const bool ViewOn = TimerView && TimerView->Enabled();
  if (TimerView) TimerView->SetEnabled(false);
  // The timer may not exist before this call, and the next line uses it. It stays off while the
  // files are queued, so no step starts on half a queue.
  EnsureAddMediaQueue();
  TimerAddNewFiles->SetEnabled(false);
  // The clips of the run start behind the present ones. AddMediaEndRun selects the clip at this
  // index, and 0 also tells below that the project is empty.
  FFirstAddFrameIndex = Editor ? Editor->Count() : 0;
  NewFilesQueue.clear();
  ProgramOptions.FVideoPath = QFileInfo(Chosen.first()).absolutePath() + QLatin1Char('/');
  const QStringList Names = ExpandDVDChoices(Chosen);
  int32_t Number = 0;
  // Names of DVD clips are not tested as files on disk, here or in the next loop. Number counts
  // queued records alone: with the second of three files gone, the others get 1 and 2.
  for (const QString& Name : Names)
    if (!IsDVDFileName(Name) && QFileInfo(Name).isFile()) AddMediaFile(Name);
  for (const QString& Name : Names)
    if (IsDVDFileName(Name) || QFileInfo::exists(Name)) EnqueueNewFile(IsPictureFile(Name) ? 11 : 10, ++Number, Name);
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
  fAddFileMode = AddFileModeOf(Sender);
  // An empty project has no place to choose, so its run starts at once, as it does when placing is
  // off in the settings.
  if (FFirstAddFrameIndex == 0 || !ProgramOptions.TimeLineGetPositionAddFile || !TL)
    TimerAddNewFiles->SetEnabled(true);
  else
    StartPlacingChosenFiles();
  if (TL) TL->SetAddSlidesHintVisible(true);
}

// A path on a DVD is replaced by the names of its clips at the same place in the list, and other
// names pass unchanged, so the chosen order holds. A DVD that yields no clips, or a missing
// ripper, gives a message and adds nothing, and the remaining names go on.
QStringList TMainForm::ExpandDVDChoices(const QStringList& Names) {
  QStringList Out;
  for (const QString& Name : Names) {
    const QString Folder = DVDFolderOfPath(Name);
    if (Folder.isEmpty()) {
      Out << Name;
      continue;
    }
    QString Error;
    const QStringList Clips = DVDRipper ? DVDClipNames(*DVDRipper, Folder, Error) : QStringList();
    if (Clips.isEmpty()) ShowMessageBox(Error.isEmpty() ? TxtMessageNoDvdTitles : Error, MB_OK | MB_ICONWARNING);
    Out << Clips;
  }
  return Out;
}
