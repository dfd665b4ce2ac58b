// Autosave copies of the edited project and the numbered default names of untitled projects.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <mutex>
#include <thread>

#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassRecent.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/AppDataManager.h"
#include "foundation/Consts.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/FileNames.h"
#include "platform/base/MainThread.h"
#include "platform/base/Registry.h"
#include "platform/base/Clock.h"

namespace {

const QString BackupExt = QStringLiteral(".bkpsp");
const QString BackupProjectExt = QStringLiteral(".prjnsp");
const QString BackupLastFileValue = QStringLiteral("LastBackupFile");
const QString BackupNumberValue = QStringLiteral("PrjCurrentNumber");

// Deletes Name when it is set and the file exists; the name is forgotten unless an exception came.
void BackupDeleteCopy(QString& Name) {
  try {
    if (!Name.isEmpty() && QFileInfo::exists(Name)) QFile::remove(Name);
    Name.clear();
  } catch (...) {
    // Deleting an autosave copy never reports a failure.
  }
}

}  // namespace

QString TProjectSplicer::BackupNameFor(const QString& FileName) {
  const QFileInfo F(FileName);
  return IncludeTrailingPathDelimiter(F.path()) + FileNameWithoutExt(FileName) + BackupExt;
}

QString TProjectSplicer::BackupFolder() {
  return IncludeTrailingPathDelimiter(AppDataPath) + QStringLiteral("LastBackup/");
}

// The write of one autosave copy. The thread fills in the outcome; the user-interface thread takes
// it once (TakeBackupOutcome), from the post the thread makes or from a wait, whichever comes first.
struct TProjectSplicer::TBackupWrite {
  std::thread Thread;
  std::mutex Lock;
  TProjectSplicer* Owner = nullptr;  // cleared when the project goes (user-interface thread only)
  bool Finished = false;
  bool Taken = false;
  bool Ok = false;
  QString Target;
  QString Error;
};

bool TProjectSplicer::BackupWriting() const {
  if (!FBackupWrite) return false;
  std::lock_guard<std::mutex> L(FBackupWrite->Lock);
  return !FBackupWrite->Finished;
}

void TProjectSplicer::WaitBackupWritten() {
  if (!FBackupWrite) return;
  if (FBackupWrite->Thread.joinable()) FBackupWrite->Thread.join();
  TakeBackupOutcome();
  FBackupWrite->Owner = nullptr;
  FBackupWrite.reset();
}

void TProjectSplicer::TakeBackupOutcome() {
  if (!FBackupWrite) return;
  bool Ok = false;
  QString Target, Error;
  {
    std::lock_guard<std::mutex> L(FBackupWrite->Lock);
    if (!FBackupWrite->Finished || FBackupWrite->Taken) return;
    FBackupWrite->Taken = true;
    Ok = FBackupWrite->Ok;
    Target = FBackupWrite->Target;
    Error = FBackupWrite->Error;
  }
  if (!Ok) {
    if (AppLog) AppLog->LogE(QStringLiteral("TProjectSplicer.SaveProjectBkp: ") + Error);
    return;
  }
  // Announced for the next start, named and untitled projects alike: after an unclean end it is
  // offered back (a save or a clean close removes the copy, and a start forgets a name whose file
  // is gone).
  try {
    TRegistry Reg;
    if (OpenProgramRegKey(&Reg)) Reg.WriteString(BackupLastFileValue, Target);
    Reg.CloseKey();
  } catch (...) {
    // The copy is written; only its announcement for the next start failed.
  }
  if (!FFileNameBkpOld.isEmpty() && FFileNameBkpOld != Target) {
    if (QFileInfo::exists(FFileNameBkpOld)) QFile::remove(FFileNameBkpOld);
    FFileNameBkpOld.clear();
  }
}

void TProjectSplicer::DelFileNameBkp() {
  WaitBackupWritten();
  BackupDeleteCopy(FFileNameBkp);
}

void TProjectSplicer::DelFileNameBkpOld() {
  WaitBackupWritten();
  BackupDeleteCopy(FFileNameBkpOld);
}

void TProjectSplicer::DelBkpFromRegisrty() {
  TRegistry Reg;
  if (OpenProgramRegKey(&Reg) && Reg.ValueExists(BackupLastFileValue)) Reg.DeleteValue(BackupLastFileValue);
  Reg.CloseKey();
}

void TProjectSplicer::GenFileNameBkp() {
  WaitBackupWritten();
  const QString Folder = BackupFolder();
  (void)ForceFolderPath(Folder);
  DelFileNameBkp();
  const QDateTime Now = ClockDateTime();
  const QDate D = Now.date();
  const QTime T = Now.time();
  const QString Stem = QString::number(D.year()) + IntToStrZeroPad(D.month(), 2) + IntToStrZeroPad(D.day(), 2) +
                       QStringLiteral("_") + IntToStrZeroPad(T.hour(), 2) + IntToStrZeroPad(T.minute(), 2) +
                       IntToStrZeroPad(T.second(), 2) + IntToStrZeroPad(T.msec(), 2);
  QString Name = Folder + Stem + BackupExt;
  for (int64_t n = 1; QFileInfo::exists(Name); ++n)
    Name = Folder + Stem + QStringLiteral("(") + QString::number(n) + QStringLiteral(")") + BackupExt;
  FFileNameBkp = Name;
}

void TProjectSplicer::SaveProjectBkp() {
  SaveProjectBkpLater();
  WaitBackupWritten();
}

void TProjectSplicer::SaveProjectBkpLater() {
  if (RefuseDuringLoad("SaveProjectBkp")) return;
  if (!Modified) return;
  // One copy at a time: the one before is complete and announced first.
  WaitBackupWritten();
  if (FFileNameBkp.isEmpty()) {
    if (!FPrjFileName.isEmpty() && ForceFolderPath(QFileInfo(FPrjFileName).path()))
      FFileNameBkp = BackupNameFor(FPrjFileName);
    else
      GenFileNameBkp();
  }
  try {
    // The project as it stands now, taken here; the thread turns it into the project file's bytes
    // and writes them out, reading nothing of the project.
    std::shared_ptr<TBackupSnapshot> Snapshot = TakeBackupSnapshot(true);
    auto W = std::make_shared<TBackupWrite>();
    W->Owner = this;
    W->Target = FFileNameBkp;
    FBackupWrite = W;
    std::function<void()> Before = BackupBeforeWrite;
    std::function<void()> Hook = BackupBeforeCommit;
    W->Thread = std::thread([W, Snapshot = std::move(Snapshot), Before, Hook]() mutable {
      bool Ok = false;
      QString Error;
      try {
        if (Before) Before();
        const QByteArray Bytes = BackupSnapshotBytes(*Snapshot);
        Snapshot.reset();
        // Linux has no hidden or normal attribute: the copy keeps its visible name.
        TAtomicFile File(W->Target);
        File.Open();
        if (File.Device()->write(Bytes) != Bytes.size())
          throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(W->Target, File.Device()->errorString()));
        if (Hook) Hook();
        File.Commit();
        File.Close();
        Ok = true;
      } catch (const std::exception& E) {
        Error = ExceptionMessage(E);
      } catch (...) {
        Error = QStringLiteral("failed");
      }
      {
        std::lock_guard<std::mutex> L(W->Lock);
        W->Ok = Ok;
        W->Error = Error;
        W->Finished = true;
      }
      PostToMainThread([W] {
        if (W->Owner) W->Owner->TakeBackupOutcome();
      });
    });
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("TProjectSplicer.SaveProjectBkp: ") + ExceptionMessage(E));
  } catch (...) {
    if (AppLog) AppLog->LogE(QStringLiteral("TProjectSplicer.SaveProjectBkp failed"));
  }
}

int64_t TProjectSplicer::GetPrjCurrentNumber() {
  ProgramOptions.FPathPrj = IncludeTrailingPathDelimiter(ProgramOptions.FPathPrj);
  const QString Folder = ProgramOptions.FPathPrj;
  if (!QFileInfo::exists(Folder + DefaultName + BackupProjectExt)) return 0;
  int64_t N = 0;
  {
    TRegistry Reg;
    if (OpenProgramRegKey(&Reg) && Reg.ValueExists(BackupNumberValue)) N = Reg.ReadInteger(BackupNumberValue);
    Reg.CloseKey();
  }
  const int64_t Start = N;
  if (!QFileInfo(Folder).isDir()) return Start;
  for (;;) {
    const QString Candidate = N <= 0 ? Folder + DefaultName + BackupProjectExt
                                     : Folder + DefaultName + QStringLiteral(" (") + QString::number(N) +
                                           QStringLiteral(")") + BackupProjectExt;
    if (!QFileInfo::exists(Candidate)) break;
    ++N;
  }
  if (Start < N) SaveRegPrjCurrentNumber(N);
  return N;
}

QString TProjectSplicer::GenPrjCurrentName() {
  const int64_t N = GetPrjCurrentNumber();
  return N <= 0 ? DefaultName : DefaultName + QStringLiteral(" (") + QString::number(N) + QStringLiteral(")");
}

void TProjectSplicer::SaveIncPrjCurrentNumber() { SaveRegPrjCurrentNumber(GetPrjCurrentNumber() + 1); }

// The registry holds 32-bit values: a number beyond them is stored as the largest one.
void TProjectSplicer::SaveRegPrjCurrentNumber(int64_t CurNumber) {
  TRegistry Reg;
  if (OpenProgramRegKey(&Reg))
    Reg.WriteInteger(BackupNumberValue, static_cast<int32_t>(std::clamp<int64_t>(CurNumber, INT32_MIN, INT32_MAX)));
  Reg.CloseKey();
}

int32_t TProjectSplicer::RemoveInterruptedSaves(const QString& ListFolder) {
  int32_t Removed = 0;
  try {
    Removed += RemoveStaleSiblingsIn(BackupFolder(), [](const QString& Name) { return Name.endsWith(BackupExt); });
    {
      TRegistry Reg;
      if (OpenProgramRegKey(&Reg) && Reg.ValueExists(BackupLastFileValue)) {
        const QString Last = Reg.ReadString(BackupLastFileValue);
        if (!Last.isEmpty()) Removed += RemoveStaleSiblings(Last);
      }
      Reg.CloseKey();
    }
    if (!ListFolder.isEmpty()) {
      const QString Folder = IncludeTrailingPathDelimiter(ListFolder);
      const QString Projects = Folder + QStringLiteral("ListProjects.txt");
      Removed += RemoveStaleSiblings(Projects) + RemoveStaleSiblings(Folder + QStringLiteral("ListRecords.txt"));
      QFile List(Projects);
      if (List.open(QIODevice::ReadOnly)) {
        for (const QString& Project : DecodeRecentListFile(List.readAll())) {
          if (QFileInfo(Project).fileName().isEmpty()) continue;
          Removed += RemoveStaleSiblings(Project) + RemoveStaleSiblings(BackupNameFor(Project));
        }
      }
    }
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("TProjectSplicer.RemoveInterruptedSaves: ") + ExceptionMessage(E));
  }
  if (Removed > 0 && AppLog)
    AppLog->LogI(
        QStringLiteral("TProjectSplicer.RemoveInterruptedSaves: files left by interrupted saves removed: %1").arg(Removed));
  return Removed;
}
