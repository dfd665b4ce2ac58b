// The copy of a project's media into an export folder: where each file goes, the copy itself (in
// chunks, on a worker, into a temporary sibling renamed into place when whole) and what was not
// copied. Nothing here touches a window.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "program/routines/LibMainForm.h"

// The subfolder of an export that receives a kind of file ("Video", "Image", "Image/Layers",
// "Audio"); "" for a kind without one.
QString ExportKindSubfolder(int32_t Kind);
// Creates the kinds' subfolders below Target (a folder with a trailing "/") and answers each kind's
// destination folder, with a trailing "/": its subfolder, or Target when it could not be made.
std::map<int32_t, QString> MakeExportFolders(const QString& Target);

// One file of an export and what becomes of it.
struct TExportFile {
  enum TAction {
    Copy,          // copied to Target
    AlreadyThere,  // Target holds the same file already (same size): left alone
    InPlace,       // the file lies in its destination folder: left alone
    Unusable,      // no regular file (missing, a folder, a pipe, a device, a dangling link): not copied
  };
  QString Source;
  int32_t Kind = 0;
  QString Target;
  TAction Action = Copy;
  // Target's name differs from the source's (a second file of one name in one folder).
  bool Renamed = false;
};

// The folder an export proposes (with a trailing "/"): the project file's folder and base name, else
// the export folder name in ProjectsFolder when it exists, else in Documents; while that folder
// exists and is not empty, the same followed by "(2)", "(3)" …
QString ProposeExportFolder(const QString& PrjFileName, const QString& ProjectsFolder, const QString& Documents);
// The name of the exported project file in Target: the project file's name, else ProjectName, with
// ".prjnsp" appended unless it ends so ("a.prjsp" gives "a.prjsp.prjnsp").
QString ExportProjectFileName(const QString& Target, const QString& PrjFileName, const QString& ProjectName);

// Destinations of the media list's entries, then of the picture list's entries of the layer-picture
// kind (others skipped), each into Folders' folder of its kind. A file whose name an earlier entry
// took, or that names a different file already in the folder, goes to the first free
// "name (n).ext" of its folder. Folders compare by their canonical paths, exactly.
std::vector<TExportFile> PlanProjectExport(const TTaggedFileList& Media, const TTaggedFileList& Pictures,
                                           const std::map<int32_t, QString>& Folders);

// Copies From to To in chunks through a temporary sibling of To that is renamed into place when
// whole; a set Stop ends it within a chunk. Never replaces an existing To; leaves nothing behind
// when it fails or stops. Error gets the reason of a failure; Chunk, when given, hears the bytes
// written so far after each chunk.
enum class TChunkCopyResult { Copied, Stopped, Failed };
constexpr int64_t ExportChunkBytes = 8 * 1024 * 1024;
TChunkCopyResult CopyFileInChunks(const QString& From, const QString& To, const std::atomic<bool>& Stop,
                                  QString* Error = nullptr, int64_t ChunkBytes = ExportChunkBytes,
                                  const std::function<void(int64_t)>& Chunk = {});

// Runs the copies of a plan on a worker thread. Progress(i) follows each finished entry i and
// Done() the end; both are called on the worker (the caller posts them to its window).
class TProjectExportCopy {
public:
  TProjectExportCopy(std::vector<TExportFile> Files, std::function<void(int32_t)> Progress,
                     std::function<void()> Done);
  // Stops and waits for the worker.
  ~TProjectExportCopy();
  TProjectExportCopy(const TProjectExportCopy&) = delete;
  TProjectExportCopy& operator=(const TProjectExportCopy&) = delete;

  void Start();
  void RequestStop() { FStop = true; }
  // After Done: whether a stop ended the run, and the sources not copied (unusable, failed, or left
  // by the stop).
  bool Stopped() const { return FStopped; }
  const QStringList& NotCopied() const { return FNotCopied; }
  void Wait();

private:
  void Run();

  std::vector<TExportFile> FFiles;
  std::function<void(int32_t)> FProgress;
  std::function<void()> FDone;
  std::atomic<bool> FStop{false};
  bool FStopped = false;
  QStringList FNotCopied;
  std::thread FThread;
};

class IStoryboard;
class TPlxView;
class TProjectSplicer;
// Gives every reference the file lists read (clips' video and photo files, the clips' and the
// project's audio lists, the music and voice-record tracks, the canvas's picture layers but
// stickers) whose name is a key of Names that key's value. Called with the pairs reversed, it
// switches them back.
void SwitchMediaReferences(TProjectSplicer* Editor, IStoryboard* TimeLine, TPlxView* View,
                           const std::map<QString, QString>& Names);
