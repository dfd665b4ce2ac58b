/*
 * Copies a project's media into an export folder and points the project at the copies. The
 * planning step decides for each listed file whether to copy it, leave it in place, use what is
 * already there or report it, and fixes the target names before any byte moves. A worker thread
 * then walks that plan in order and collects the sources that did not arrive; its results are to
 * be read after the wait has joined it. Reference switching is separate: the caller applies a
 * source-to-target map before writing the project and the inverse map afterwards.
 */
#include "program/export/ProjectExportCopy.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/overlay/OverlayDocument.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/Storyboard.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxView.h"
#include "foundation/DesktopShell.h"
#include "platform/base/FileNames.h"
#include "foundation/Localization.h"

namespace {

// The canonical form of a folder for comparisons; the path as given when it does not exist.
QString CanonicalFolder(const QString& Folder) {
  // Resolves symbolic links and "..", so two spellings of one folder compare equal.
  const QString C = QFileInfo(Folder).canonicalFilePath();
  return C.isEmpty() ? QDir::cleanPath(QFileInfo(Folder).absoluteFilePath()) : C;
}

QString ErrnoText(int Error) { return QString::fromLocal8Bit(std::strerror(Error)); }

// Moves Temp to To unless To exists.
bool RenameNoReplace(const QByteArray& Temp, const QByteArray& To, int* Error) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, Temp.constData(), AT_FDCWD, To.constData(), RENAME_NOREPLACE) == 0) return true;
  // These two codes mean that the kernel or the file system lacks the exclusive rename, so the
  // hard link is tried. Other errors, EEXIST among them, are final.
  if (errno != EINVAL && errno != ENOSYS) {
    *Error = errno;
    return false;
  }
#endif
  // A file system without the exclusive rename: a hard link fails on an existing name.
  if (::link(Temp.constData(), To.constData()) == 0) {
    ::unlink(Temp.constData());
    return true;
  }
  if (errno == EEXIST) {
    *Error = EEXIST;
    return false;
  }
  struct stat St {};
  // Reached where hard links fail too. lstat does not follow links, so a dangling link at To also
  // counts as an existing name.
  if (::lstat(To.constData(), &St) == 0) {
    *Error = EEXIST;
    return false;
  }
  if (::rename(Temp.constData(), To.constData()) == 0) return true;
  *Error = errno;
  return false;
}

}  // namespace

QString ExportKindSubfolder(int32_t Kind) {
  switch (Kind) {
    case FileTagVideo: return QStringLiteral("Video");
    case FileTagPhoto: return QStringLiteral("Image");
    case FileTagLayerPicture: return QStringLiteral("Image/Layers");
    case FileTagAudio: return QStringLiteral("Audio");
    default: return QString();
  }
}

// A saved project "/home/u/Trip.prjnsp" gives "/home/u/Trip/"; if that holds anything,
// "/home/u/Trip(2)/" is tried next, and so on. An existing empty folder is accepted. Nothing is
// created here.
QString ProposeExportFolder(const QString& PrjFileName, const QString& ProjectsFolder, const QString& Documents) {
  QString Folder, Name;
  if (!PrjFileName.isEmpty()) {
    const QFileInfo Info(PrjFileName);
    Folder = Info.absolutePath();
    Name = Info.completeBaseName();
  } else {
    Name = ExportFolderName;
    Folder = !ProjectsFolder.trimmed().isEmpty() && QFileInfo(ProjectsFolder.trimmed()).isDir() ? ProjectsFolder
                                                                                                 : Documents;
  }
  Folder = IncludeTrailingPathDelimiter(QDir::fromNativeSeparators(Folder.trimmed()));
  QString Candidate = Folder + Name + QLatin1Char('/');
  for (int32_t n = 2; QFileInfo::exists(Candidate) && !IsFolderEmpty(Candidate); ++n)
    Candidate = Folder + Name + QStringLiteral("(%1)/").arg(n);
  return Candidate;
}

QString ExportProjectFileName(const QString& Target, const QString& PrjFileName, const QString& ProjectName) {
  QString Name = IncludeTrailingPathDelimiter(Target) + (PrjFileName.isEmpty() ? ProjectName : QFileInfo(PrjFileName).fileName());
  // "Trip.v2" has the suffix "v2" and becomes "Trip.v2.prjnsp", while "Trip.PRJNSP" is kept as it
  // is.
  if (QFileInfo(Name).suffix().toLower() != QLatin1String("prjnsp")) Name += QStringLiteral(".prjnsp");
  return Name;
}

std::map<int32_t, QString> MakeExportFolders(const QString& Target) {
  const QString Root = IncludeTrailingPathDelimiter(Target);
  std::map<int32_t, QString> Folders;
  for (int32_t Kind : {FileTagVideo, FileTagPhoto, FileTagLayerPicture, FileTagAudio}) {
    const QString Sub = Root + ExportKindSubfolder(Kind);
    // A subfolder that cannot be made falls back to the root, so several kinds may end up sharing
    // one folder. Names are therefore reserved by canonical folder and not by kind.
    Folders[Kind] = QDir().mkpath(Sub) && QFileInfo(Sub).isDir() ? IncludeTrailingPathDelimiter(Sub) : Root;
  }
  return Folders;
}

std::vector<TExportFile> PlanProjectExport(const TTaggedFileList& Media, const TTaggedFileList& Pictures,
                                           const std::map<int32_t, QString>& Folders) {
  std::vector<TExportFile> Plan;
  QSet<QString> Taken;  // targets of this export, canonical folder + name
  std::map<QString, QString> Canonical;
  auto CanonicalOf = [&](const QString& Folder) -> const QString& {
    auto It = Canonical.find(Folder);
    if (It == Canonical.end()) It = Canonical.emplace(Folder, CanonicalFolder(Folder)).first;
    return It->second;
  };
  auto Add = [&](const TTaggedFile& Entry) {
    TExportFile F;
    F.Source = Entry.FileName;
    F.Kind = Entry.Tag;
    const auto Dest = Folders.find(Entry.Tag);
    // A tag without a folder leaves no entry in the plan, so it is not reported as uncopied
    // either.
    if (Dest == Folders.end()) return;
    const QString Folder = IncludeTrailingPathDelimiter(Dest->second);
    const QFileInfo Info(Entry.FileName);
    // The entry stays in the plan with an empty target so that Run can list it among the files not
    // copied.
    if (!IsRegularFile(Entry.FileName)) {
      F.Action = TExportFile::Unusable;
      Plan.push_back(F);
      return;
    }
    const QString DestCanonical = CanonicalOf(Folder);
    if (CanonicalOf(Info.absolutePath()) == DestCanonical) {
      F.Action = TExportFile::InPlace;
      F.Target = Info.absoluteFilePath();
      // Reserves the name, so a later entry from another folder with the same file name moves on
      // to a numbered one.
      Taken.insert(DestCanonical + QLatin1Char('/') + Info.fileName());
      Plan.push_back(F);
      return;
    }
    const int64_t Size = Info.size();
    const QString Base = Info.completeBaseName();
    const QString Suffix = Info.suffix().isEmpty() ? QString() : QLatin1Char('.') + Info.suffix();
    // With "/a/clip.mp4" and "/b/clip.mp4" going to an empty folder, the first takes "clip.mp4";
    // the second finds that key taken and gets "clip (2).mp4" with Renamed set.
    for (int32_t n = 1;; ++n) {
      const QString Name = n == 1 ? Info.fileName() : Base + QStringLiteral(" (%1)").arg(n) + Suffix;
      const QString Key = DestCanonical + QLatin1Char('/') + Name;
      if (Taken.contains(Key)) continue;
      const QFileInfo There(Folder + Name);
      // exists() follows links and is false for a dangling one, hence the second test.
      if (There.exists() || There.isSymLink()) {
        // What an earlier export left under this name serves when it is the same file; another
        // file of that name is never replaced.
        if (!IsRegularFile(There.filePath()) || There.size() != Size) continue;
        F.Action = TExportFile::AlreadyThere;
      } else {
        F.Action = TExportFile::Copy;
      }
      F.Target = Folder + Name;
      F.Renamed = n != 1;
      Taken.insert(Key);
      break;
    }
    Plan.push_back(F);
  };
  for (const TTaggedFile& Entry : Media) Add(Entry);
  for (const TTaggedFile& Entry : Pictures)
    if (Entry.Tag == FileTagLayerPicture) Add(Entry);
  return Plan;
}

// The data goes to a temporary file beside the target and gets its final name only once complete,
// so a stopped or failed copy leaves no partial file under that name. An existing target makes the
// copy fail.
TChunkCopyResult CopyFileInChunks(const QString& From, const QString& To, const std::atomic<bool>& Stop,
                                  QString* Error, int64_t ChunkBytes, const std::function<void(int64_t)>& Chunk) {
  if (ChunkBytes <= 0) ChunkBytes = ExportChunkBytes;
  auto Fail = [&](const QString& Why) {
    if (Error) *Error = Why;
    return TChunkCopyResult::Failed;
  };
  // Opened without waiting, so that a pipe put in the file's place never blocks; checked again
  // on the open handle.
  const int In = ::open(QFile::encodeName(From).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (In < 0) return Fail(ErrnoText(errno));
  struct stat St {};
  if (::fstat(In, &St) != 0 || !S_ISREG(St.st_mode)) {
    ::close(In);
    return Fail(QStringLiteral("not a regular file"));
  }
  ::fcntl(In, F_SETFL, ::fcntl(In, F_GETFL) & ~O_NONBLOCK);
  const QFileInfo ToInfo(To);
  // The same folder means the same file system, which both rename and hard link need. For
  // "clip.mp4" the pattern is ".clip.mp4.part-XXXXXX"; mkostemp overwrites the X's in this buffer,
  // which then holds the real name for the later unlink and rename.
  QByteArray Template = QFile::encodeName(ToInfo.absolutePath() + QStringLiteral("/.") + ToInfo.fileName() +
                                          QStringLiteral(".part-XXXXXX"));
  const int Out = ::mkostemp(Template.data(), O_CLOEXEC);
  if (Out < 0) {
    // Saved first, because close may overwrite errno.
    const int E = errno;
    ::close(In);
    return Fail(ErrnoText(E));
  }
  ::fchmod(Out, St.st_mode & 0777);
  auto Abandon = [&] {
    ::close(In);
    ::close(Out);
    ::unlink(Template.constData());
  };
  bool RangeCopy = true;
  std::vector<char> Buffer;
  int64_t Written = 0;
  for (;;) {
    // Tested before every chunk, so ChunkBytes bounds how much is moved after a stop request.
    if (Stop) {
      Abandon();
      return TChunkCopyResult::Stopped;
    }
    ssize_t Moved = 0;
    if (RangeCopy) {
      // Null offsets make the call advance both file positions, so if the fallback takes over
      // midway, read and write continue from where this left off.
      Moved = ::copy_file_range(In, nullptr, Out, nullptr, static_cast<size_t>(ChunkBytes), 0);
      if (Moved < 0 && (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP ||
                        errno == EPERM)) {
        RangeCopy = false;
        continue;
      }
    } else {
      if (Buffer.empty()) Buffer.resize(static_cast<size_t>(std::min<int64_t>(ChunkBytes, 1024 * 1024)));
      Moved = ::read(In, Buffer.data(), Buffer.size());
      for (ssize_t Done = 0; Moved > 0 && Done < Moved;) {
        // A write may accept less than asked: of 1000 bytes with 400 taken, the next pass sends
        // 600 from offset 400.
        const ssize_t W = ::write(Out, Buffer.data() + Done, static_cast<size_t>(Moved - Done));
        if (W < 0) {
          // Retried here, since the outer retry would read the next block and lose the unwritten
          // rest of this one.
          if (errno == EINTR) continue;
          Moved = -1;
          break;
        }
        Done += W;
      }
    }
    if (Moved < 0) {
      if (errno == EINTR) continue;
      const int E = errno;
      Abandon();
      return Fail(ErrnoText(E));
    }
    // Zero is end of file. An empty source arrives here at once and yields an empty target.
    if (Moved == 0) break;
    Written += Moved;
    if (Chunk) Chunk(Written);
  }
  ::close(In);
  // Some file systems report a delayed write error only on close, so the file is not renamed until
  // this succeeds.
  if (::close(Out) != 0) {
    const int E = errno;
    ::unlink(Template.constData());
    return Fail(ErrnoText(E));
  }
  int E = 0;
  if (!RenameNoReplace(Template, QFile::encodeName(ToInfo.absoluteFilePath()), &E)) {
    ::unlink(Template.constData());
    return Fail(ErrnoText(E));
  }
  return TChunkCopyResult::Copied;
}

TProjectExportCopy::TProjectExportCopy(std::vector<TExportFile> Files, std::function<void(int32_t)> Progress,
                                       std::function<void()> Done)
    : FFiles(std::move(Files)), FProgress(std::move(Progress)), FDone(std::move(Done)) {}

TProjectExportCopy::~TProjectExportCopy() {
  // The stop flag comes before the join so that a running copy ends early. Destroying a
  // std::thread that is still joinable would terminate the program.
  FStop = true;
  Wait();
}

// Must not be called again before Wait has joined the previous thread, as assigning over a
// joinable std::thread terminates the program.
void TProjectExportCopy::Start() { FThread = std::thread([this] { Run(); }); }

void TProjectExportCopy::Wait() {
  if (FThread.joinable()) FThread.join();
}

void TProjectExportCopy::Run() {
  for (size_t i = 0; i < FFiles.size(); ++i) {
    const TExportFile& F = FFiles[i];
    if (F.Action == TExportFile::Unusable) {
      FNotCopied << F.Source;
    } else if (F.Action == TExportFile::Copy) {
      // The loop goes on after a stop so that the remaining copies are listed: with five copies
      // stopped during the third, FNotCopied gets the third, fourth and fifth.
      if (FStop) {
        FStopped = true;
        FNotCopied << F.Source;
      } else {
        const TChunkCopyResult R = CopyFileInChunks(F.Source, F.Target, FStop);
        if (R == TChunkCopyResult::Stopped) FStopped = true;
        if (R != TChunkCopyResult::Copied) FNotCopied << F.Source;
      }
    }
    // Called on the worker thread with a zero-based index, also for entries that needed no copy,
    // so a receiver touching widgets has to post to the main thread.
    if (FProgress) FProgress(static_cast<int32_t>(i));
  }
  if (FDone) FDone();
}

void SwitchMediaReferences(TProjectSplicer* Editor, IStoryboard* TimeLine, TPlxView* View,
                           const std::map<QString, QString>& Names) {
  if (Names.empty()) return;
  // Names match as exact strings, and each reference is looked up once, so a replacement is not
  // itself replaced in the same pass.
  auto Switch = [&](QString& Name) {
    const auto It = Names.find(Name);
    if (It != Names.end()) Name = It->second;
  };
  auto SwitchAudio = [&](TAudioList* List) {
    if (!List) return;
    for (TAudioFile& A : List->AudioFiles) Switch(A.FileName);
  };
  if (Editor) {
    for (auto& Item : Editor->List) {
      if (auto* Video = dynamic_cast<TVideoItemFile*>(Item.get()))
        Switch(Video->VideoFile);
      else if (auto* Photo = dynamic_cast<TVideoItemPhoto*>(Item.get()))
        Switch(Photo->PhotoFile);
      // Applies to every item, whether or not it is a video or a photo; the project's own audio
      // list follows after the loop.
      SwitchAudio(Item->AudioList.get());
    }
    SwitchAudio(Editor->AudioList.get());
  }
  if (TimeLine)
    for (TTrackList* Tracks : {&TimeLine->LayerMusic(), &TimeLine->LayerRecords()})
      for (int32_t i = 0; i < Tracks->Count(); ++i)
        if (TMusicTrack* T = Tracks->GetTrack(i)) Switch(T->FileName);
  OverlayEachLayer(View, [&](TPlxLayer* L) {
    auto* Picture = dynamic_cast<TPlxLayerPicture*>(L);
    // Stickers and layers without an image keep their references.
    if (!Picture || Picture->Sticker() || !Picture->Image()) return;
    const auto It = Names.find(Picture->Image()->FileName());
    if (It != Names.end()) Picture->Image()->SetFileName(It->second);
  });
}
