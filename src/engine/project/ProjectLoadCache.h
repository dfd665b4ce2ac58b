// What a project load reuses instead of doing again: probes and decoded frames of a media file
// (many clips share a few files), photo sizes read from picture headers, one composed storyboard
// picture per clip, and the blank layer document every new clip unpacks into its work folder.
//
// Every cached answer is the one the uncached routine gives: entries are keyed by the file's path,
// size and modification time, so a file that changes is read again. The per-load caches live in a
// TProjectLoadCache that the loader owns for one load and installs for its own thread only; the
// blank document is kept for the process and guarded by a lock, as clips are made on worker
// threads too. SetProjectLoadCachesEnabled(false) turns all of them off (the routines then run as
// they always did), so a load with caches can be compared with one without.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/Types.h"

class TBitmap32;
class TProjectFile;
class TVideoItem;

// Whether loads and new clips use the caches (true by default). Process-wide.
void SetProjectLoadCachesEnabled(bool Enabled);
bool ProjectLoadCachesEnabled();
// Forgets the process-wide blank layer document (the next clip unpacks it again).
void DropProjectLoadCaches();

// The size and modification time (ns) of File: what says it changed. Size -1 when it cannot be read.
struct TProjectFileStamp {
  int64_t Size = -1;
  int64_t Time = 0;
  bool operator==(const TProjectFileStamp&) const = default;
};
TProjectFileStamp ProjectFileStampOf(const QString& File);

// Where one load spent its time, in seconds, and the longest stretch without a progress step (the
// time the window could not answer). Filled by every load on the thread that ran it.
struct TProjectLoadTimes {
  double Parse = 0;         // opening the container and reading its tree
  double Clips = 0;         // reading the clip elements and building their frames
  double Probes = 0;        // opening the video files for their aspect
  double Pictures = 0;      // composing the storyboard pictures
  double LayersTracks = 0;  // music, voice and layer tracks, the layer document, the template
  double Names = 0;         // names, autosave name, transition capping and the final selection
  double LongestEventGap = 0;
  double Total = 0;
};
// The times of the last load that ran on this thread.
TProjectLoadTimes LastProjectLoadTimes();

// The answers of one video probe: whether the file opened, the aspect it gave, its picture's size
// and its sound.
struct TProjectProbe {
  bool Opened = false;
  bool AspectRead = false;  // PAR and DAR were written by the probe
  TPoint PAR, DAR;
  TPoint VideoSize;  // the first picture stream's size as decoded; (0, 0) without one
  int32_t AudioStreamCount = 0;
  bool AudioDelayRead = false;  // the file has sound and picture: AudioDelay is the sound's lead, ms
  int64_t AudioDelay = 0;
  int32_t DefaultAudioStream = -1;  // the sound that goes with the picture, with AudioDelayRead
};

// One video probe without any cache (decoder created, file opened, aspect and sound read, decoder
// closed). The cache's Probe answers the same.
TProjectProbe ProbeProjectVideo(const QString& File);

// The caches of one load. Safe to share between threads (one lock guards the tables).
class TProjectLoadCache {
public:
  TProjectLoadCache();
  ~TProjectLoadCache();
  TProjectLoadCache(const TProjectLoadCache&) = delete;
  TProjectLoadCache& operator=(const TProjectLoadCache&) = delete;

  // ProbeProjectVideo, once per file.
  TProjectProbe Probe(const QString& File);
  // Probes each of the distinct Videos and reads the size of each of the distinct Pictures
  // (PictureSize) on the calling thread (see the note in the routine);
  // returns when every answer is kept. Answers already kept are not worked out again.
  void Prefetch(const QStringList& Videos, const QStringList& Pictures);
  // Takes Other's probe answers (those of a file that changed since are probed afresh when asked).
  void AdoptProbes(const TProjectLoadCache& Other);
  // GetVideoFrameBitmap for a null Frame.
  bool VideoFrame(const QString& File, int64_t Time, const QString& Filters, QImage& Frame);
  // LoadPictureToBitmap32 into an empty Bitmap (its picture and its answer).
  QString Picture(TBitmap32& Bitmap, const QString& File, int32_t MaxWidth, int32_t MaxHeight);
  // The upright size LoadPictureToBitmap32(File, 0, 0) gives, read from the header (orientation
  // tag applied) where the header tells it; else from a full decode.
  TPoint PictureSize(const QString& File);
  // Count(LayersData), worked out once per document text in this load (the number of text layers
  // a clip's document holds depends on its text alone).
  int32_t TextLayers(const QString& LayersData, const std::function<int32_t()>& Count);
  // Read(EffectsData), the turn of a clip's pictures, worked out once per effects text in this
  // load (it depends on the text alone).
  int32_t AngleRotate(const QString& EffectsData, const std::function<int32_t()>& Read);
  // Read(LayersData): the picture files a layer document names, in its order (nullopt for a
  // document that does not load), read once per document text in this load (the names depend on
  // the text alone; whether the files are there is for the caller to look at each time).
  std::optional<QStringList> LayerPictures(const QString& LayersData,
                                           const std::function<std::optional<QStringList>()>& Read);
  // The parsed document of an effects text (TVideoEffectsManager::ParseEffectsText), parsed once
  // per text in this load; nullptr for a text that cannot be parsed. Chains read from it only.
  std::shared_ptr<TProjectFile> EffectsDocument(const QString& EffectsData);
  // The storyboard picture of one clip, composed once for the AddItem and the UpdateItem of that
  // clip in a load: the last picture kept, given away (and forgotten) when asked for the same clip
  // and size, else nullptr. One picture at a time: a tile may be as large as the output frame.
  std::shared_ptr<TBitmap32> TakeComposed(const TVideoItem* Item, TPoint Size);
  void KeepComposed(const TVideoItem* Item, TPoint Size, std::shared_ptr<TBitmap32> Picture);
  // Item is freed: its picture must never go to a clip made later at the same address.
  void ForgetComposed(const TVideoItem* Item);

  // How often each table had to do the work (for tests and the benchmark).
  struct TMisses {
    int32_t Probes = 0, Frames = 0, Pictures = 0, Sizes = 0, SizeDecodes = 0, Composed = 0, TextLayers = 0,
            Angles = 0, EffectsTexts = 0, LayerPictures = 0;
  };
  TMisses Misses() const;

  // Time accounting of the load that owns this cache.
  TProjectLoadTimes Times;

private:
  struct TKey {
    QString File;
    int64_t Size = -1;
    int64_t Time = 0;
    bool operator<(const TKey& O) const { return std::tie(File, Size, Time) < std::tie(O.File, O.Size, O.Time); }
  };
  static TKey KeyOf(const QString& File);
  struct TPictureEntry;
  struct TFrameEntry {
    bool Result = false;
    QImage Frame;
  };

  mutable std::mutex FLock;  // guards every table and FMisses
  std::map<TKey, TProjectProbe> FProbes;
  std::map<std::tuple<TKey, int64_t, QString>, TFrameEntry> FFrames;
  std::map<std::tuple<TKey, int32_t, int32_t>, std::shared_ptr<TPictureEntry>> FPictures;
  std::map<TKey, TPoint> FSizes;
  // Answers that depend on a text alone, by the kind of answer and the text.
  enum TTextAnswer { taTextLayers, taAngleRotate };
  int32_t TextAnswer(TTextAnswer Kind, const QString& Text, const std::function<int32_t()>& Work, int32_t& Misses);
  std::map<std::pair<TTextAnswer, QString>, int32_t> FTextAnswers;
  std::map<QString, std::shared_ptr<TProjectFile>> FEffectsDocuments;
  std::map<QString, std::optional<QStringList>> FLayerPictures;
  const TVideoItem* FComposedItem = nullptr;
  TPoint FComposedSize;
  std::shared_ptr<TBitmap32> FComposed;
  TMisses FMisses;
};

// The load cache installed on this thread, or nullptr (none, or caches disabled).
TProjectLoadCache* CurrentProjectLoadCache();

// Installs Cache for the current thread while it lives (its tables only when caches are enabled,
// its times always); at its end the cache's times become LastProjectLoadTimes().
class TProjectLoadCacheScope {
public:
  explicit TProjectLoadCacheScope(TProjectLoadCache& Cache);
  ~TProjectLoadCacheScope();
  TProjectLoadCacheScope(const TProjectLoadCacheScope&) = delete;
  TProjectLoadCacheScope& operator=(const TProjectLoadCacheScope&) = delete;

private:
  TProjectLoadCache& FCache;
  TProjectLoadCache* FPrevious;
  TProjectLoadTimes* FPreviousTimes;
  std::chrono::steady_clock::time_point FStart;
};

// Adds the time from its start to its end to one of the load's phases (when a load runs here); a
// phase opened inside another stops the outer one's clock meanwhile, so the phases never overlap.
class TProjectLoadPhase {
public:
  explicit TProjectLoadPhase(double TProjectLoadTimes::*Phase);
  ~TProjectLoadPhase();
  TProjectLoadPhase(const TProjectLoadPhase&) = delete;
  TProjectLoadPhase& operator=(const TProjectLoadPhase&) = delete;

private:
  double TProjectLoadTimes::*FPhase;
  TProjectLoadPhase* FOuter;
  std::chrono::steady_clock::time_point FStart;
};

// Marks a processed-events step of the load running here (for the longest gap between two).
void ProjectLoadEventStep();

// The routines the clips call, through the current load cache when there is one.
bool LoadCachedVideoFrame(const QString& File, int64_t Time, QImage& Frame, const QString& Filters);
QString LoadCachedPicture(TBitmap32* Bitmap, const QString& File, int32_t MaxWidth, int32_t MaxHeight);
// The size LoadPictureToBitmap32(File, 0, 0) gives the bitmap ((0, 0) when it reads nothing).
TPoint LoadCachedPictureSize(const QString& File);

// The blank layer document: copies the files Template unpacked into a fresh work folder earlier in
// this process into Folder (empty, ending with "/") and gives the document text; false when there
// is no copy to give (caches disabled, not kept yet, or Template changed).
bool CopyBlankLayerDocument(const QString& Template, const QString& Folder, QString& LayersData);
// Keeps what Template unpacked into the fresh work folder Folder, and the document text it gave.
void KeepBlankLayerDocument(const QString& Template, const QString& Folder, const QString& LayersData);

// The kept blank layer document: its files (name in the folder, content) and its text.
struct TBlankLayerFiles {
  std::vector<std::pair<QString, QByteArray>> Files;
  QString LayersData;
};
// The blank layer document kept for Template as it is now; false as CopyBlankLayerDocument is.
bool TakeBlankLayerDocument(const QString& Template, TBlankLayerFiles& Blank);
// Writes Blank's files into Folder (ending with "/"); on a failure removes what it wrote and
// answers false.
bool WriteBlankLayerDocument(const TBlankLayerFiles& Blank, const QString& Folder);

// Whether loads write their clips' work-folder files on worker threads (true by default); false
// writes them on the loading thread as each clip is read. Process-wide.
void SetProjectClipFilesOnWorkers(bool On);
bool ProjectClipFilesOnWorkers();

// The work-folder files of the video and photo clips one load reads, written on worker threads
// (as many as the process may run on, less the loading thread) while the load reads on: each
// clip's blank layer document and its stored layer record, unpacked into its folder. The workers
// see only the names and bytes they are handed, never a clip; the clips are touched on the loading
// thread only, in Join. The load ends its reading of the clips with Join, so that nothing after it
// finds a folder half written.
class TProjectClipFiles {
public:
  TProjectClipFiles();
  // Drops the files not started and waits for the workers.
  ~TProjectClipFiles();
  TProjectClipFiles(const TProjectClipFiles&) = delete;
  TProjectClipFiles& operator=(const TProjectClipFiles&) = delete;

  // Whether clips made and read now hand their files over (see TAccept).
  bool Accepting() const { return FAccepting; }
  // While it lives, the clips made and read on this thread hand their files to Files.
  class TAccept {
  public:
    explicit TAccept(TProjectClipFiles* Files) : FFiles(Files) {
      if (FFiles) FFiles->FAccepting = true;
    }
    ~TAccept() {
      if (FFiles) {
        FFiles->FAccepting = false;
        FFiles->Submit();
      }
    }
    TAccept(const TAccept&) = delete;
    TAccept& operator=(const TAccept&) = delete;

  private:
    TProjectClipFiles* FFiles;
  };

  // The blank document for a clip's fresh work folder Folder.
  void AddBlank(const QString& Folder, TBlankLayerFiles Blank);
  // Item's stored layer record: Bytes written as Target (in Folder), then unpacked into Folder.
  void AddRecord(TVideoItem* Item, const QString& Folder, const QString& Target, QByteArray Bytes);
  // Hands the files added since the last Submit to the workers.
  void Submit();
  // Item is freed: it is left out of what Join gives.
  void Forget(const TVideoItem* Item);
  // Waits until every file handed over is written; the clips (still there) whose record unpacked.
  // The folders claimed ahead and not taken are removed.
  std::vector<TVideoItem*> Join();

  // Claims up to Count work folders ahead on a thread of its own, one Claim each (a folder name with
  // its trailing "/", empty when none could be made), while the load reads its clips.
  void ReserveFolders(std::function<QString()> Claim, int32_t Count);
  // A folder claimed ahead, or empty when none is ready (the caller claims one itself then).
  QString TakeFolder();

private:
  struct TJob {
    QString Folder;
    bool HasBlank = false;
    TBlankLayerFiles Blank;
    bool HasRecord = false;
    QString Target;
    QByteArray Bytes;
    TVideoItem* Item = nullptr;  // read and written on the loading thread only, under FLock
    bool Unpacked = false;
  };
  static void Run(TJob& Job);
  void Work();

  bool FAccepting = false;
  std::unique_ptr<TJob> FPending;  // the loading thread's clip being read
  std::mutex FLock;                // guards what follows
  std::condition_variable FWake, FDone;
  std::deque<TJob*> FQueue;
  std::vector<std::unique_ptr<TJob>> FAll;
  int32_t FBusy = 0;
  bool FStop = false;
  std::vector<std::thread> FWorkers;

  // Stops the claims ahead and removes the folders claimed and not taken.
  void EndReserve();
  std::mutex FFolderLock;  // guards FFolders and FReserveStop
  std::deque<QString> FFolders;
  bool FReserveStop = false;
  std::thread FReserve;
};

// The clip files of the load running on this thread, or nullptr.
TProjectClipFiles* CurrentProjectClipFiles();
// Installs Files for the current thread while it lives.
class TProjectClipFilesScope {
public:
  explicit TProjectClipFilesScope(TProjectClipFiles* Files);
  ~TProjectClipFilesScope();
  TProjectClipFilesScope(const TProjectClipFilesScope&) = delete;
  TProjectClipFilesScope& operator=(const TProjectClipFilesScope&) = delete;

private:
  TProjectClipFiles* FPrevious;
};
