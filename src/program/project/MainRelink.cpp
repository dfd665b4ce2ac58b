// Missing media of the project: the export's check that names the missing files, and "Найти файл",
// which gives a missing file a new one, and every other missing file found beside it its own, as
// one undo step (from the export's message and from the clip pop-up).
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "program/window/Main.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"

// Finds project media that is gone from disk and puts replacement files in its place. A request
// starts in the export check or in the timeline pop-up, passes through FindMissingFile, which
// obtains the replacement path, and ends in RelinkMissingFile, which changes the project and
// refreshes the window. FindMissingFileHook, when set, supplies the path instead of the file
// dialog. Both relinking methods refuse to run while FProjectBusy is set.
std::function<QString(const QString& Missing)> TMainForm::FindMissingFileHook;

namespace {

// The folder a search for Missing starts in: its own when it still exists, else the project's.
QString RelinkStartFolder(const QString& Missing) {
  const QFileInfo I(Missing);
  if (QFileInfo(I.path()).isDir()) return I.path();
  return ProgramOptions.FPathPrj;
}

}  // namespace

QString TMainForm::SelectedClipMissingFile() const {
  if (!TimeLineEx || !Editor) return QString();
  const TVideoItem* V = Editor->FrameItem(TimeLineEx->FrameIndex());
  if (!V || (V->TypeItem != tiVideo && V->TypeItem != tiPhoto)) return QString();
  const QString File = V->MediaFile();
  // An item marked offline gives its path without asking the disk; for other items the file itself
  // must be absent. An offline item without a path still yields an empty string, which the callers
  // take as nothing to find.
  return V->Offline() || (!File.isEmpty() && !QFileInfo::exists(File)) ? File : QString();
}

bool TMainForm::FindMissingFile(const QString& Missing) {
  if (Missing.isEmpty() || FProjectBusy) return false;
  QString Chosen;
  if (FindMissingFileHook) {
    Chosen = FindMissingFileHook(Missing);
  } else {
    QFileDialog Dialog(this, TxtMessageFindFile, RelinkStartFolder(Missing));
    Dialog.setObjectName(QStringLiteral("FindMissingFileDialog"));
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setFileMode(QFileDialog::ExistingFile);
    Dialog.selectFile(QFileInfo(Missing).fileName());
    if (Dialog.exec() == QDialog::Accepted && !Dialog.selectedFiles().isEmpty()) Chosen = Dialog.selectedFiles().first();
  }
  if (Chosen.isEmpty()) return false;
  return RelinkMissingFile(Missing, Chosen);
}

bool TMainForm::RelinkMissingFile(const QString& Missing, const QString& Chosen) {
  if (!Editor || !HistoryManager || FProjectBusy) return false;
  StopWhatPlays();
  ThumbnailThreadPause();
  TRelinkResult R;
  // The record is made before the relink because it has to hold the state that undo returns to.
  HistoryManager->AddRecord(thssrtStandard);
  HistoryManager->Lock();
  try {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    R = Editor->RelinkMissingMedia(Missing, Chosen);
    QApplication::restoreOverrideCursor();
  } catch (const std::exception& E) {
    QApplication::restoreOverrideCursor();
    // R is still empty here, so the undo record is dropped below and the method returns false.
    AppLog->LogE(QStringLiteral("RelinkMissingFile Except: ") + QString::fromUtf8(E.what()));
  }
  // Nothing relinked: the snapshot would be an undo step that does nothing.
  if (R.Relinked.isEmpty()) HistoryManager->DelLastRecord();
  HistoryManager->Unlock();
  UndoRedoTestEnable();
  ThumbnailThreadResume();
  // The message box waits for the user, so it comes only after the history is unlocked and the
  // thumbnail thread resumed.
  if (!R.Refused.isEmpty()) {
    const QString Name = QDir::toNativeSeparators(R.Refused);
    ShowMessageBox(QString(TxtMessageRelinkWrongKind).replace(QStringLiteral("%s"), Name), MB_ICONWARNING);
    return false;
  }
  if (R.Relinked.isEmpty()) return false;
  AppLog->LogI(QStringLiteral("[RelinkMissingFile] ") + R.Relinked.join(QStringLiteral(", ")));
  // The clips play and show their new files.
  if (FFPlayers) {
    FFPlayers->PlayersStop(true, false);
    FFPlayers->SetFilePlayIndex(-1);
  }
  // A new file need not match the old one, so the figures derived from the clips are refreshed
  // before LoadVideo.
  InitTimesOffset();
  UpdateStatusBar();
  UpdateProgressBar();
  UpdateVolumeMapMaxDuration();
  if (TimeLine) {
    TimeLine->Resize();
    TimeLine->InvalidateComponent();
  }
  SpeedButtonsToolsTestEnable();
  LoadVideo();
  return true;
}

// True lets the export go on. A relink made from the message counts only when a second check finds
// nothing left.
bool TMainForm::ExportMediaPresent() {
  if (!Editor) return true;
  const QStringList Missing = Editor->MissingMediaFiles();
  const QStringList Pictures = Editor->OfflinePictureClips();
  if (Missing.isEmpty() && Pictures.isEmpty()) return true;
  QStringList Names;
  for (const QString& F : Missing) Names << QDir::toNativeSeparators(F);
  Names << Pictures;
  QMessageBox Box(QMessageBox::Warning, QApplication::applicationDisplayName(),
                  TxtClipCannotSaveFilesMissing + QStringLiteral("\n") + Names.join(QStringLiteral("\n")),
                  QMessageBox::NoButton, this);
  Box.setObjectName(QStringLiteral("ExportFilesMissing"));
  // Pictures alone give FindMissingFile no path to start from, so the button is offered only when
  // Missing has an entry; otherwise Close becomes the default.
  QPushButton* Find = Missing.isEmpty() ? nullptr : Box.addButton(TxtMessageFindFile, QMessageBox::ActionRole);
  if (Find) Find->setObjectName(QStringLiteral("ButtonFind"));
  QPushButton* Close = Box.addButton(QStringLiteral("Закрыть"), QMessageBox::RejectRole);
  Close->setObjectName(QStringLiteral("ButtonClose"));
  Box.setDefaultButton(Find ? Find : Close);
  Box.exec();
  if (!Find || Box.clickedButton() != Find) return false;
  // One file is asked for per export attempt. With A and B missing in unrelated folders, relinking
  // A still returns false, and the next attempt names B.
  if (!FindMissingFile(Missing.first())) return false;
  return Editor->MissingMediaFiles().isEmpty() && Editor->OfflinePictureClips().isEmpty();
}

void TMainForm::PopupMenuTimeLineFindFileClick() {
  const QString Missing = SelectedClipMissingFile();
  if (!Missing.isEmpty()) FindMissingFile(Missing);
}
