// File → "Экспорт проекта": the project with its media packed into one folder for another
// computer. The open project keeps its name, its references, its autosave and its live preview.
#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include "Dialogs/DlgPrjExport/DlgPrjExport.h"
#include "Dialogs/DlgProgress/DlgProgress.h"
#include "program/window/Main.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "program/routines/LibMainFormFiles.h"
#include "program/export/ProjectExportCopy.h"
#include "platform/base/Format.h"
#include "platform/base/MainThread.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

// The bytes the export needs: the listed files that are there, and the project's own file.
int64_t ExportNeedSize(TProjectSplicer* Editor, const TTaggedFileList& Media, const TTaggedFileList& Pictures) {
  int64_t Need = 0;
  for (const TTaggedFileList* List : {&Media, &Pictures})
    for (const TTaggedFile& F : *List) {
      if (List == &Pictures && F.Tag != FileTagLayerPicture) continue;
      const QFileInfo Info(F.FileName);
      if (Info.isFile()) Need += Info.size();
    }
  QBuffer Project;
  Project.open(QIODevice::ReadWrite);
  try {
    Editor->SaveProjectToStream(&Project);
  } catch (...) {
    // A project that cannot be measured still counts its media.
  }
  return Need + Project.size();
}

}  // namespace

void TMainForm::MenuItemExportProjectClick(QAction*) {
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  TTaggedFileList Media, Pictures;
  CollectProjectMediaFiles(Editor, TimeLine, &Media);
  TPlxView* View = PlxProjectView ? PlxProjectView->View() : nullptr;
  CollectLayerImageFiles(View, Pictures);

  // Every way out gives back the autosave and the view tick as they were.
  const bool ViewWasOn = TimerView && TimerView->Enabled();
  SetAutosaveEnabled(false);
  struct TRestore {
    TMainForm* F;
    bool ViewWasOn;
    ~TRestore() {
      F->SetAutosaveEnabled(true);
      if (ViewWasOn) F->TimerViewEnabled();
    }
  } Restore{this, ViewWasOn};

  const int64_t Need = ExportNeedSize(Editor, Media, Pictures);
  if (Need <= 0) return;

  TFormPrjExport Dialog(this);
  Dialog.NeedSize = Need;
  Dialog.LabelToolSize->setText(FormatFileSize(Need));
  Dialog.EditPath->setText(QDir::toNativeSeparators(
      ProposeExportFolder(Editor->PrjFileName(), ProgramOptions.FPathPrj, GetMyDocumentsPath())));
  Dialog.EditPathChange();
  if (Dialog.exec() != QDialog::Accepted) return;

  QString Target = QDir::fromNativeSeparators(Dialog.EditPath->text().trimmed());
  if (!Target.endsWith(QLatin1Char('/'))) Target += QLatin1Char('/');
  if (!QFileInfo(Target).isDir() && (!QDir().mkpath(Target) || !QFileInfo(Target).isDir())) {
    ShowMessageBox(Format(TxtConvertCannotCreateExportFolder, {QDir::toNativeSeparators(Target)}), MB_ICONERROR);
    return;
  }

  const std::vector<TExportFile> Plan = PlanProjectExport(Media, Pictures, MakeExportFolders(Target));
  // The written project names the copies that could not keep their names.
  std::map<QString, QString> Renamed, Back;
  for (const TExportFile& F : Plan)
    if (F.Renamed && (F.Action == TExportFile::Copy || F.Action == TExportFile::AlreadyThere)) {
      Renamed[F.Source] = F.Target;
      Back[F.Target] = F.Source;
    }

  auto* Progress = new TProgressForm(nullptr);
  Progress->setAttribute(Qt::WA_DeleteOnClose, false);
  Progress->SetSettingsDlg(this, true);
  Progress->setWindowTitle(TxtConvertExportingProject);
  Progress->ProgressBar->setRange(0, std::max<int32_t>(1, static_cast<int32_t>(Plan.size())));
  const QRect O = frameGeometry();
  Progress->move(O.center() - QPoint(Progress->width() / 2, Progress->height() / 2));
  Progress->setWindowModality(Qt::ApplicationModal);
  Progress->show();
  Progress->repaint();
  if (TimerView) TimerView->SetEnabled(false);

  bool Stopped = false;
  QStringList NotCopied;
  {
    QEventLoop Loop;
    bool Finished = false;
    QPointer<TProgressForm> Bar(Progress);
    TProjectExportCopy Copy(
        Plan,
        [Bar](int32_t i) {
          PostToMainThread(Bar.data(), [Bar, i] {
            if (Bar) Bar->ProgressBar->setValue(i + 1);
          });
        },
        [&Loop, &Finished, Bar] {
          PostToMainThread(Bar.data(), [&Loop, &Finished] {
            Finished = true;
            Loop.quit();
          });
        });
    // The stop button answers within a chunk of the file being copied.
    QTimer StopWatch;
    StopWatch.setInterval(30);
    QObject::connect(&StopWatch, &QTimer::timeout, &StopWatch, [&] {
      if (!Bar || Bar->Stop) Copy.RequestStop();
    });
    QObject::connect(Progress->CancelBtn, &QPushButton::clicked, &StopWatch, [&Copy] { Copy.RequestStop(); });
    StopWatch.start();
    Copy.Start();
    if (!Finished) Loop.exec();
    Copy.Wait();
    Stopped = Copy.Stopped();
    NotCopied = Copy.NotCopied();
  }
  Progress->ProgressBar->setValue(Progress->ProgressBar->maximum());

  // The project's own name, references and saved state come back whatever the write does.
  const QString OwnFile = Editor->PrjFileName();
  const QString OwnName = Editor->Name;
  const bool OwnModified = Editor->Modified;
  const QString ExportName = ExportProjectFileName(Target, OwnFile, Editor->Name);
  bool Written = false;
  try {
    // The clip's effects are written back as they stand: the export changes nothing the user could
    // undo, so the history takes no step for it.
    {
      if (HistoryManager) HistoryManager->Lock();
      const auto Unlock = qScopeGuard([this] {
        if (HistoryManager) HistoryManager->Unlock();
      });
      SaveManagerEffect();
    }
    SwitchMediaReferences(Editor, TimeLine, View, Renamed);
    if (SaveTemplate().isEmpty()) {
      Editor->SetPrjFileName(ExportName);
      Editor->SaveProject(ExportName, false, false);
      fTrkPrjSave = true;
      Written = true;
    }
  } catch (const Exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("ExportProject Except: ") + E.Message());
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("ExportProject Except: ") + QString::fromUtf8(E.what()));
  }
  SwitchMediaReferences(Editor, TimeLine, View, Back);
  if (!Renamed.empty()) SaveTemplate();
  Editor->SetPrjFileName(OwnFile);
  Editor->Name = OwnName;
  Editor->Modified = OwnModified;

  Progress->hide();
  delete Progress;

  if (!Written) {
    ShowMessageBox(TxtConvertFileSaveErrorNotSaved + QStringLiteral("\n") + QDir::toNativeSeparators(ExportName),
                   MB_ICONERROR);
    return;
  }
  if (Stopped) return;
  if (!NotCopied.isEmpty()) {
    QStringList Shown;
    for (const QString& N : NotCopied) Shown << QDir::toNativeSeparators(N);
    ShowMessageBox(Format(TxtConvertExportFilesNotCopied, {Shown.join(QStringLiteral("\r\n"))}), MB_ICONERROR);
    return;
  }
  if (ShowMessageBox(TxtConvertExportFinishedOpenFolder, MB_YESNO | MB_ICONQUESTION) == IDYES)
    ShowFileInExplorer(ExportName);
}
