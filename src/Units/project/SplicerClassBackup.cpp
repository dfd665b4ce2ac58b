// Autosave copies of the edited project and the numbered default names of untitled projects.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "Units/project/SplicerClass.h"
#include "Units/project/SplicerClassRecent.h"
#include "foundation/Utils.h"
#include "foundation/VlmLog.h"
#include "foundation/vx_AppDataManager.h"
#include "foundation/vx_Consts.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/FileNames.h"
#include "platform/base/Registry.h"

namespace {

// Both builds the names of autosave copies and selects them in RemoveInterruptedSaves.
const QString BackupExt = QStringLiteral(".bkpsp");
const QString BackupProjectExt = QStringLiteral(".prjnsp");
const QString BackupLastFileValue = QStringLiteral("LastBackupFile");
const QString BackupNumberValue = QStringLiteral("PrjCurrentNumber");

// Deletes Name when it is set and the file exists; the name is forgotten unless an exception came.
void BackupDeleteCopy(QString& Name) {
  try {
    if (!Name.isEmpty() && QFileInfo::exists(Name)) QFile::remove(Name);
    // QFile::remove reports failure by its result, not by an exception, so the name is forgotten
    // even when the file could not be deleted.
    Name.clear();
  } catch (...) {
    // Deleting an autosave copy never reports a failure.
  }
}

}  // namespace

// Puts the copy beside the project under the same base name: "films/trip.prjnsp" gives
// "films/trip.bkpsp".
QString TProjectSplicer::BackupNameFor(const QString& FileName) {
  const QFileInfo F(FileName);
  return IncludeTrailingPathDelimiter(F.path()) + FileNameWithoutExt(FileName) + BackupExt;
}

QString TProjectSplicer::BackupFolder() {
  return IncludeTrailingPathDelimiter(AppDataPath) + QStringLiteral("LastBackup/");
}

void TProjectSplicer::DelFileNameBkp() { BackupDeleteCopy(FFileNameBkp); }

void TProjectSplicer::DelFileNameBkpOld() { BackupDeleteCopy(FFileNameBkpOld); }

// Removes only the announcement of the last copy; the file itself stays.
void TProjectSplicer::DelBkpFromRegisrty() {
  TRegistry Reg;
  if (OpenProgramRegKey(&Reg) && Reg.ValueExists(BackupLastFileValue)) Reg.DeleteValue(BackupLastFileValue);
  Reg.CloseKey();
}

// Chooses a time-stamped name in the backup folder and stores it in FFileNameBkp. No file is
// created here.
void TProjectSplicer::GenFileNameBkp() {
  const QString Folder = BackupFolder();
  (void)ForceFolderPath(Folder);
  // Must run before FFileNameBkp is overwritten, or the previous copy would be left behind with
  // nothing naming it.
  DelFileNameBkp();
  const QDateTime Now = BackupClock ? BackupClock() : QDateTime::currentDateTime();
  const QDate D = Now.date();
  const QTime T = Now.time();
  // Milliseconds are padded to two digits only, so 7 gives "07" and 123 gives "123". Uniqueness
  // comes from the loop below, not from the stamp.
  const QString Stem = QString::number(D.year()) + IntToStrZeroPad(D.month(), 2) + IntToStrZeroPad(D.day(), 2) +
                       QStringLiteral("_") + IntToStrZeroPad(T.hour(), 2) + IntToStrZeroPad(T.minute(), 2) +
                       IntToStrZeroPad(T.second(), 2) + IntToStrZeroPad(T.msec(), 2);
  QString Name = Folder + Stem + BackupExt;
  // A taken name gets "(1)", then "(2)" and so on until one is free.
  for (int64_t n = 1; QFileInfo::exists(Name); ++n)
    Name = Folder + Stem + QStringLiteral("(") + QString::number(n) + QStringLiteral(")") + BackupExt;
  FFileNameBkp = Name;
}

// Writes the autosave copy of a modified project. The name chosen at the first call stays in
// FFileNameBkp, so later calls write to the same file until that name is cleared.
void TProjectSplicer::SaveProjectBkp() {
  if (RefuseDuringLoad("SaveProjectBkp")) return;
  if (!Modified) return;
  if (FFileNameBkp.isEmpty()) {
    // A project with a file name gets its copy beside it. An untitled one, or one whose folder
    // cannot be provided, gets a stamped name in the backup folder.
    if (!FPrjFileName.isEmpty() && ForceFolderPath(QFileInfo(FPrjFileName).path()))
      FFileNameBkp = BackupNameFor(FPrjFileName);
    else
      GenFileNameBkp();
  }
  // The order matters: an exception from SaveProject skips both the announcement and the removal
  // of the older copy, so that copy remains available.
  try {
    // Linux has no hidden or normal attribute: the copy keeps its visible name.
    SaveProject(FFileNameBkp, true, true);
    // Announced for the next start, named and untitled projects alike: after an unclean end it is
    // offered back (a save or a clean close removes the copy, and a start forgets a name whose file
    // is gone).
    {
      try {
        TRegistry Reg;
        if (OpenProgramRegKey(&Reg)) Reg.WriteString(BackupLastFileValue, FFileNameBkp);
        Reg.CloseKey();
      } catch (...) {
        // The copy is written; only its announcement for the next start failed.
      }
    }
    if (!FFileNameBkpOld.isEmpty()) {
      if (QFileInfo::exists(FFileNameBkpOld)) QFile::remove(FFileNameBkpOld);
      FFileNameBkpOld.clear();
    }
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("TProjectSplicer.SaveProjectBkp: ") + ExceptionMessage(E));
  } catch (...) {
    if (AppLog) AppLog->LogE(QStringLiteral("TProjectSplicer.SaveProjectBkp failed"));
  }
}

// Finds the number for the next untitled project by probing the project folder, starting at the
// number stored in the registry. Zero or less stands for the plain default name.
int64_t TProjectSplicer::GetPrjCurrentNumber() {
  // The normalised path is written back to ProgramOptions, so calling this getter changes the
  // shared options.
  ProgramOptions.FPathPrj = IncludeTrailingPathDelimiter(ProgramOptions.FPathPrj);
  const QString Folder = ProgramOptions.FPathPrj;
  // When the plain default name is free, it wins over any stored number.
  if (!QFileInfo::exists(Folder + DefaultName + BackupProjectExt)) return 0;
  int64_t N = 0;
  {
    TRegistry Reg;
    if (OpenProgramRegKey(&Reg) && Reg.ValueExists(BackupNumberValue)) N = Reg.ReadInteger(BackupNumberValue);
    Reg.CloseKey();
  }
  const int64_t Start = N;
  if (!QFileInfo(Folder).isDir()) return Start;
  // With 3 stored and files "(3)" and "(4)" present, the search ends at 5. Gaps below the stored
  // number are not looked at.
  for (;;) {
    const QString Candidate = N <= 0 ? Folder + DefaultName + BackupProjectExt
                                     : Folder + DefaultName + QStringLiteral(" (") + QString::number(N) +
                                           QStringLiteral(")") + BackupProjectExt;
    if (!QFileInfo::exists(Candidate)) break;
    ++N;
  }
  // The registry is written only when the search moved forward.
  if (Start < N) SaveRegPrjCurrentNumber(N);
  return N;
}

QString TProjectSplicer::GenPrjCurrentName() {
  const int64_t N = GetPrjCurrentNumber();
  return N <= 0 ? DefaultName : DefaultName + QStringLiteral(" (") + QString::number(N) + QStringLiteral(")");
}

// Stores the number after the one now free, so 0 becomes 1. The stored number counts only while a
// file with the plain default name exists.
void TProjectSplicer::SaveIncPrjCurrentNumber() { SaveRegPrjCurrentNumber(GetPrjCurrentNumber() + 1); }

// The registry holds 32-bit values: a number beyond them is stored as the largest one.
void TProjectSplicer::SaveRegPrjCurrentNumber(int64_t CurNumber) {
  TRegistry Reg;
  if (OpenProgramRegKey(&Reg))
    Reg.WriteInteger(BackupNumberValue, static_cast<int32_t>(std::clamp<int64_t>(CurNumber, INT32_MIN, INT32_MAX)));
  Reg.CloseKey();
}

// Clears leftovers in the backup folder, beside the last announced copy, and beside the recent
// lists and each project they name. Returns the total removed.
int32_t TProjectSplicer::RemoveInterruptedSaves(const QString& ListFolder) {
  int32_t Removed = 0;
  try {
    // The filter limits the removal in this folder to leftovers of files with the autosave suffix.
    Removed += RemoveStaleSiblingsIn(BackupFolder(), [](const QString& Name) { return Name.endsWith(BackupExt); });
    {
      TRegistry Reg;
      if (OpenProgramRegKey(&Reg) && Reg.ValueExists(BackupLastFileValue)) {
        const QString Last = Reg.ReadString(BackupLastFileValue);
        // The announced copy may lie beside its project, outside the backup folder, so it is
        // handled separately.
        if (!Last.isEmpty()) Removed += RemoveStaleSiblings(Last);
      }
      Reg.CloseKey();
    }
    // An empty ListFolder skips the recent lists and the projects named there.
    if (!ListFolder.isEmpty()) {
      const QString Folder = IncludeTrailingPathDelimiter(ListFolder);
      const QString Projects = Folder + QStringLiteral("ListProjects.txt");
      Removed += RemoveStaleSiblings(Projects) + RemoveStaleSiblings(Folder + QStringLiteral("ListRecords.txt"));
      QFile List(Projects);
      if (List.open(QIODevice::ReadOnly)) {
        for (const QString& Project : DecodeRecentListFile(List.readAll())) {
          // An entry without a file name, such as a path ending in a slash, names no project to
          // look beside.
          if (QFileInfo(Project).fileName().isEmpty()) continue;
          // Each project is handled twice, for its own file and for the autosave copy that would
          // lie beside it.
          Removed += RemoveStaleSiblings(Project) + RemoveStaleSiblings(BackupNameFor(Project));
        }
      }
    }
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("TProjectSplicer.RemoveInterruptedSaves: ") + ExceptionMessage(E));
  }
  // Also reached after a caught exception, so the files removed up to that point are still logged
  // and returned.
  if (Removed > 0 && AppLog)
    AppLog->LogI(
        QStringLiteral("TProjectSplicer.RemoveInterruptedSaves: files left by interrupted saves removed: %1").arg(Removed));
  return Removed;
}
