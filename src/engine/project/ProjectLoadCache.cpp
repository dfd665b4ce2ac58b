/*
 * Remembers, while a project loads, the answers to costly questions about its files and texts, and
 * moves the writing of clip folders onto worker threads. A scope object makes a cache current for
 * its thread, and the LoadCached routines use that cache or go straight to the decoder when there
 * is none. Lookups take a lock, do the slow work with it released, then take it again to store the
 * answer. Phase objects on the same thread divide the load's time between its parts. Apart from
 * this, one blank layer document is kept for the whole process, and a clip-files object queues one
 * job per folder until Join collects the results.
 */
#include "engine/project/ProjectLoadCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <atomic>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine/effects/EffectsManager.h"
#include "engine/media/MediaProbe.h"
#include "engine/media/OldBackend.h"
#include "engine/media/ConversionTypes.h"
#include "platform/media/FFDecoder.h"
#include "foundation/UtilsPicture.h"
#include "foundation/WorkerRuns.h"
#include "foundation/ContainerFile.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/PictureReader.h"
#include "engine/project/SplicerClassElementsIO.h"
#include "foundation/AppLog.h"

namespace {

// Read when a scope opens, so switching it off does not take the cache away from a load that is
// already running; the blank document routines read it on each call.
std::atomic<bool> LoadCachesOn{true};
// Per thread, so a load on one thread does not lend its cache to another. Worker threads see
// nullptr here and have to be handed the cache object itself.
thread_local TProjectLoadCache* LoadCacheCurrent = nullptr;
thread_local TProjectLoadTimes* LoadTimesCurrent = nullptr;
// A copy made when a scope ends, which lets the times be read after the cache has gone, but only
// on the thread that ran the load.
thread_local TProjectLoadTimes LoadTimesLast;
// The phase whose clock runs on this thread: a nested phase stops its outer one while it runs.
thread_local TProjectLoadPhase* LoadPhaseRunning = nullptr;
// The last processed-events step of the load running on this thread.
thread_local bool LoadEventStepped = false;
thread_local std::chrono::steady_clock::time_point LoadEventLast;

double LoadSecondsSince(std::chrono::steady_clock::time_point T) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - T).count();
}

using TLoadFileStamp = TProjectFileStamp;

TLoadFileStamp LoadStampOf(const QString& File) { return ProjectFileStampOf(File); }

// ---- The blank layer document of new clips (process-wide) ----

struct TLoadBlankDocument {
  QString Template;
  TLoadFileStamp Stamp;
  std::vector<std::pair<QString, QByteArray>> Files;  // name in the folder, content
  QString LayersData;
};

// The blank document is shared by all threads, unlike the thread-local pointers above, and so
// needs a lock of its own.
std::mutex LoadCacheBlankLock;  // guards LoadCacheBlank
std::unique_ptr<TLoadBlankDocument> LoadCacheBlank;

}  // namespace

// Size and modification time in nanoseconds: a time of 5 s and 7 ns gives 5000000007. An empty
// name or a failed stat gives the default stamp. Content rewritten with the same size and the same
// time is not noticed.
TProjectFileStamp ProjectFileStampOf(const QString& File) {
  struct stat S {};
  if (File.isEmpty() || ::stat(QFile::encodeName(File).constData(), &S) != 0) return {};
  return {int64_t(S.st_size), int64_t(S.st_mtim.tv_sec) * 1000000000 + S.st_mtim.tv_nsec};
}

void SetProjectLoadCachesEnabled(bool Enabled) { LoadCachesOn = Enabled; }

bool ProjectLoadCachesEnabled() { return LoadCachesOn; }

void DropProjectLoadCaches() {
  std::lock_guard<std::mutex> G(LoadCacheBlankLock);
  LoadCacheBlank.reset();
}

TProjectLoadTimes LastProjectLoadTimes() { return LoadTimesLast; }

// ---- TProjectLoadCache ----

struct TProjectLoadCache::TPictureEntry {
  TResampler Resampler;  // the fit of a picture taller than the maxima resamples with it
  TBitmap32 Pixels;
};

TProjectLoadCache::TProjectLoadCache() = default;
TProjectLoadCache::~TProjectLoadCache() = default;

// The stamp is part of the key, so a file changed on disk misses its old entry and is read again;
// the old entry stays in the map. Each lookup therefore costs one stat.
TProjectLoadCache::TKey TProjectLoadCache::KeyOf(const QString& File) {
  const TLoadFileStamp S = LoadStampOf(File);
  return TKey{File, S.Size, S.Time};
}

// Opens the file once and gathers what the clip needs from it. An early return leaves Opened false
// and the other values at their defaults, so Opened has to be checked first.
TProjectProbe ProbeProjectVideo(const QString& File) {
  TProjectProbe R;
  std::unique_ptr<TDecoderCustom> D = CreateDecoderForFile(File);
  if (!D) return R;
  R.Opened = LoadFileIntoDecoder(File, D.get());
  if (!R.Opened) return R;
  // The aspect routine writes both terms or neither.
  const TPoint Unset(INT32_MIN, INT32_MIN);
  // The sentinel tells whether the routine wrote anything. If it did not, both terms still hold
  // INT32_MIN and AspectRead is false, so PAR and DAR are not to be used then.
  R.PAR = R.DAR = Unset;
  GetDecoderAspectInfo(D.get(), R.PAR, R.DAR);
  R.AspectRead = !(R.PAR == Unset);
  // The file keeps no stream count: the clip's sound (and its frame's envelope) come from here.
  R.AudioStreamCount = GetAudioStreamCount(D.get());
  const bool Picture = GetVideoStreamCount(D.get()) > 0 && D->FirstVideoStreamIndex() >= 0;
  if (Picture) {
    const TVideoStreamInfo V = D->VideoStreamInfo(D->FirstVideoStreamIndex());
    R.VideoSize = TPoint(V.Width, V.Height);
  }
  // A delay needs both a sound and a picture stream; without them AudioDelayRead stays false,
  // which sets an unknown delay apart from a delay of 0.
  if (R.AudioStreamCount > 0 && Picture && D->FirstAudioStreamIndex() >= 0) {
    R.AudioDelayRead = true;
    // Audio start minus video start, so the value is positive when the sound begins after the
    // picture.
    R.AudioDelay =
        (D->AudioStreamInfo(D->FirstAudioStreamIndex()).StartTimeScaled - D->FirstVideoStreamInfo().StartTimeScaled) / 1000;
    // Only this decoder class gives access to the FFmpeg format context. With another decoder
    // Format is null and the stream is recorded as -1.
    auto* New = dynamic_cast<TDecoderNew*>(D.get());
    AVFormatContext* Format = New && New->FFDecoder() ? New->FFDecoder()->FileHandle() : nullptr;
    // The first video stream is passed as the related stream, so FFmpeg prefers sound of the same
    // program. A negative answer is an error code and is folded into -1 below.
    const int Best = Format ? av_find_best_stream(Format, AVMEDIA_TYPE_AUDIO, -1, D->FirstVideoStreamIndex(), nullptr, 0) : -1;
    R.DefaultAudioStream = Best >= 0 ? Best : -1;
  }
  return R;
}

// The lock is not held while the file is probed, so workers can probe different files side by
// side. Two threads asking for the same new file may both do the work: the map keeps the first
// answer, and the miss count rises by two.
TProjectProbe TProjectLoadCache::Probe(const QString& File) {
  const TKey K = KeyOf(File);
  {
    std::lock_guard<std::mutex> G(FLock);
    if (auto It = FProbes.find(K); It != FProbes.end()) return It->second;
  }
  const TProjectProbe R = ProbeProjectVideo(File);
  std::lock_guard<std::mutex> G(FLock);
  ++FMisses.Probes;
  FProbes.emplace(K, R);
  return R;
}

// Fills the probe and picture size maps ahead of the load, on several threads. The lists are
// copied first because duplicates and already known files are dropped from them.
void TProjectLoadCache::Prefetch(const QStringList& Videos, const QStringList& Pictures) {
  QStringList V = Videos, P = Pictures;
  V.removeDuplicates();
  P.removeDuplicates();
  {
    std::lock_guard<std::mutex> G(FLock);
    // Known files are dropped before the work is shared out, so a second call with the same
    // unchanged files queues nothing.
    V.removeIf([&](const QString& F) { return FProbes.count(KeyOf(F)) > 0; });
    P.removeIf([&](const QString& F) { return FSizes.count(KeyOf(F)) > 0; });
  }
  // The names go to the workers in a vector of their own: a QStringList still shared with the
  // caller would be detached by every worker's non-const index at once, and a worker could then
  // read a name from a copy another worker had just freed.
  std::vector<QString> Work;
  Work.reserve(size_t(V.size() + P.size()));
  for (const QString& F : std::as_const(V)) Work.push_back(F);
  for (const QString& F : std::as_const(P)) Work.push_back(F);
  // Videos come first in Work, so the index alone tells the kind: with 3 videos and 2 pictures, 0
  // to 2 are probed and 3 and 4 are measured.
  const size_t NV = size_t(V.size());
  RunOnWorkers(int32_t(Work.size()), AllowedProcessorCount(), [&](int32_t i) {
    const QString& File = Work[size_t(i)];
    if (size_t(i) < NV)
      (void)Probe(File);
    else
      (void)PictureSize(File);
  });
}

// The other cache's map is copied under its lock and merged under this one's. The two locks are
// never held together, so two caches adopting from each other cannot deadlock. For a key held by
// both, the other cache's answer wins.
void TProjectLoadCache::AdoptProbes(const TProjectLoadCache& Other) {
  if (&Other == this) return;
  std::map<TKey, TProjectProbe> Taken;
  {
    std::lock_guard<std::mutex> G(Other.FLock);
    Taken = Other.FProbes;
  }
  std::lock_guard<std::mutex> G(FLock);
  for (auto& [Key, Answer] : Taken) FProbes.insert_or_assign(Key, Answer);
}

// The time and the filter text belong to the key, since each changes the picture. A failed read is
// kept as well, so the same request is not decoded twice.
bool TProjectLoadCache::VideoFrame(const QString& File, int64_t Time, const QString& Filters, QImage& Frame) {
  const auto K = std::make_tuple(KeyOf(File), Time, Filters);
  {
    std::lock_guard<std::mutex> G(FLock);
    if (auto It = FFrames.find(K); It != FFrames.end()) {
      Frame = It->second.Frame;
      return It->second.Result;
    }
  }
  TFrameEntry E;
  E.Result = GetVideoFrameBitmap(File, Time, E.Frame, Filters);
  // Frame is replaced even when the read failed, which is why LoadCachedVideoFrame comes here only
  // with a null image.
  Frame = E.Frame;
  const bool Result = E.Result;
  std::lock_guard<std::mutex> G(FLock);
  ++FMisses.Frames;
  FFrames.emplace(K, std::move(E));
  return Result;
}

QString TProjectLoadCache::Picture(TBitmap32& Bitmap, const QString& File, int32_t MaxWidth, int32_t MaxHeight) {
  const auto K = std::make_tuple(KeyOf(File), MaxWidth, MaxHeight);
  std::shared_ptr<TPictureEntry> Found;
  {
    std::lock_guard<std::mutex> G(FLock);
    if (auto It = FPictures.find(K); It != FPictures.end()) Found = It->second;
  }
  // The stored pixels depend on the resampler that fitted them, so a bitmap with a different one
  // is loaded afresh. That result is not stored, because the key is already taken by the first.
  if (Found && Found->Resampler == Bitmap.Resampler()) {
    Bitmap.AssignPixels(Found->Pixels);
    Bitmap.SetDrawMode(dmBlend);
    return QString();
  }
  const QString Answer = LoadPictureToBitmap32(&Bitmap, File, MaxWidth, MaxHeight);
  std::lock_guard<std::mutex> G(FLock);
  ++FMisses.Pictures;
  // Only a picture read whole is kept: failures leave the bitmap as it was, and are rare.
  if (Answer.isEmpty() && !Found) {
    auto E = std::make_shared<TPictureEntry>();
    E->Resampler = Bitmap.Resampler();
    E->Pixels.AssignPixels(Bitmap);
    FPictures.emplace(K, std::move(E));
  }
  return Answer;
}

// Gives the size as displayed, from the header of a JPEG where that is reliable and from a full
// decode otherwise. The answer is kept in both cases, including that of a file that does not read.
TPoint TProjectLoadCache::PictureSize(const QString& File) {
  const TKey K = KeyOf(File);
  {
    std::lock_guard<std::mutex> G(FLock);
    if (auto It = FSizes.find(K); It != FSizes.end()) return It->second;
  }
  TPoint Size;
  bool FromHeader = false;
  if (K.Size > 0 && QFileInfo(File).isFile()) {
    // A JPEG whose header the decoder would accept always decodes to the size it declares (missing
    // data comes out grey); other formats are decoded to learn whether they read at all.
    QImageReader Reader;
    SetUpPictureReader(Reader, File);
    const QSize Full = Reader.size();
    if (Reader.format() == "jpeg" && Full.isValid() && PictureDecodeFits(Full) && JpegSizeFitsFile(Full, K.Size)) {
      // The quarter-turn bit is set in each orientation that swaps the sides, 270 degrees and the
      // mirrored turns included. A 4000 x 3000 JPEG with such an orientation answers 3000 x 4000.
      const bool Turned = JpegPictureTransformation(Reader) & QImageIOHandler::TransformationRotate90;
      Size = Turned ? TPoint(Full.height(), Full.width()) : TPoint(Full.width(), Full.height());
      FromHeader = true;
    }
  }
  if (!FromHeader) {
    TBitmap32 B;
    LoadPictureToBitmap32(&B, File, 0, 0);
    Size = TPoint(B.Width(), B.Height());
  }
  std::lock_guard<std::mutex> G(FLock);
  ++FMisses.Sizes;
  // Counted apart from Sizes, so the difference between the two is the number of sizes taken from
  // headers alone.
  if (!FromHeader) ++FMisses.SizeDecodes;
  FSizes.emplace(K, Size);
  return Size;
}

// Shared by the answers that are one number worked out from a text. Kind is part of the key, so
// the same text asked for two purposes keeps two answers. Misses refers to a field of FMisses and
// is changed only under the lock.
int32_t TProjectLoadCache::TextAnswer(TTextAnswer Kind, const QString& Text, const std::function<int32_t()>& Work,
                                      int32_t& Misses) {
  auto Key = std::make_pair(Kind, Text);
  {
    std::lock_guard<std::mutex> G(FLock);
    if (auto It = FTextAnswers.find(Key); It != FTextAnswers.end()) return It->second;
  }
  const int32_t N = Work();
  std::lock_guard<std::mutex> G(FLock);
  ++Misses;
  FTextAnswers.emplace(std::move(Key), N);
  return N;
}

int32_t TProjectLoadCache::TextLayers(const QString& LayersData, const std::function<int32_t()>& Count) {
  return TextAnswer(taTextLayers, LayersData, Count, FMisses.TextLayers);
}

int32_t TProjectLoadCache::AngleRotate(const QString& EffectsData, const std::function<int32_t()>& Read) {
  return TextAnswer(taAngleRotate, EffectsData, Read, FMisses.Angles);
}

// An empty optional is stored like a list, so a text whose reading gave no answer is not read
// again.
std::optional<QStringList> TProjectLoadCache::LayerPictures(const QString& LayersData,
                                                            const std::function<std::optional<QStringList>()>& Read) {
  {
    std::lock_guard<std::mutex> G(FLock);
    if (auto It = FLayerPictures.find(LayersData); It != FLayerPictures.end()) return It->second;
  }
  std::optional<QStringList> Names = Read();
  std::lock_guard<std::mutex> G(FLock);
  ++FMisses.LayerPictures;
  FLayerPictures.emplace(LayersData, Names);
  return Names;
}

// Callers with the same text receive the same document object, not a copy, so a change made
// through one pointer shows in the others.
std::shared_ptr<TProjectFile> TProjectLoadCache::EffectsDocument(const QString& EffectsData) {
  {
    std::lock_guard<std::mutex> G(FLock);
    if (auto It = FEffectsDocuments.find(EffectsData); It != FEffectsDocuments.end()) return It->second;
  }
  std::shared_ptr<TProjectFile> Doc = TVideoEffectsManager::ParseEffectsText(EffectsData);
  std::lock_guard<std::mutex> G(FLock);
  ++FMisses.EffectsTexts;
  FEffectsDocuments.emplace(EffectsData, Doc);
  return Doc;
}

// Hands the picture over once: it is moved out and the slot is empty afterwards. Another item or
// another size gets nullptr and leaves the slot as it is.
std::shared_ptr<TBitmap32> TProjectLoadCache::TakeComposed(const TVideoItem* Item, TPoint Size) {
  std::lock_guard<std::mutex> G(FLock);
  if (!FComposed || FComposedItem != Item || !(FComposedSize == Size)) return nullptr;
  FComposedItem = nullptr;
  return std::move(FComposed);
}

// There is one slot, so keeping a picture drops the one before it, whichever item that belonged
// to.
void TProjectLoadCache::KeepComposed(const TVideoItem* Item, TPoint Size, std::shared_ptr<TBitmap32> Picture) {
  std::lock_guard<std::mutex> G(FLock);
  ++FMisses.Composed;
  FComposedItem = Item;
  FComposedSize = Size;
  FComposed = std::move(Picture);
}

// The item is known by its address alone. Without this call for an item being deleted, a new item
// at the same address could be given the old picture.
void TProjectLoadCache::ForgetComposed(const TVideoItem* Item) {
  std::lock_guard<std::mutex> G(FLock);
  if (FComposedItem != Item) return;
  FComposedItem = nullptr;
  FComposed.reset();
}

TProjectLoadCache::TMisses TProjectLoadCache::Misses() const {
  std::lock_guard<std::mutex> G(FLock);
  return FMisses;
}

TProjectLoadCache* CurrentProjectLoadCache() { return LoadCacheCurrent; }

// ---- Scope and phases ----

TProjectLoadCacheScope::TProjectLoadCacheScope(TProjectLoadCache& Cache)
    : FCache(Cache), FPrevious(LoadCacheCurrent), FPreviousTimes(LoadTimesCurrent),
      FStart(std::chrono::steady_clock::now()) {
  // With caching switched off the current cache is left as it was, but the times below are still
  // collected, so loads can be timed either way.
  if (LoadCachesOn) LoadCacheCurrent = &Cache;
  LoadTimesCurrent = &Cache.Times;
  LoadEventStepped = false;
}

TProjectLoadCacheScope::~TProjectLoadCacheScope() {
  // The total is measured from the scope's start and overwrites the earlier value; the phase times
  // are added up instead. It has to be set before the copy on the next line.
  FCache.Times.Total = LoadSecondsSince(FStart);
  LoadTimesLast = FCache.Times;
  LoadCacheCurrent = FPrevious;
  LoadTimesCurrent = FPreviousTimes;
}

// Time is exclusive: an outer phase is charged up to this moment and then pauses. If it runs from
// 0 to 10 s with an inner phase from 3 to 5 s, it gets 3 + 5 = 8 s and the inner one 2 s. Outside
// a load nothing is timed.
TProjectLoadPhase::TProjectLoadPhase(double TProjectLoadTimes::*Phase)
    : FPhase(Phase), FOuter(LoadPhaseRunning), FStart(std::chrono::steady_clock::now()) {
  if (!LoadTimesCurrent) return;
  if (FOuter && FOuter->FPhase) LoadTimesCurrent->*(FOuter->FPhase) += std::chrono::duration<double>(FStart - FOuter->FStart).count();
  LoadPhaseRunning = this;
}

TProjectLoadPhase::~TProjectLoadPhase() {
  // A phase begun outside a load never became the running one, so it must not charge time or
  // change the chain when it ends.
  if (!LoadTimesCurrent || LoadPhaseRunning != this) return;
  const auto Now = std::chrono::steady_clock::now();
  LoadTimesCurrent->*FPhase += std::chrono::duration<double>(Now - FStart).count();
  LoadPhaseRunning = FOuter;
  // Restarts the outer clock from now; otherwise the inner phase's time would be counted in both.
  if (FOuter) FOuter->FStart = Now;
}

// Records the longest stretch between two steps. The first step of a load only sets the starting
// point, so steps at 1, 2 and 5 s give a gap of 3 s.
void ProjectLoadEventStep() {
  if (!LoadTimesCurrent) return;
  const auto Now = std::chrono::steady_clock::now();
  if (LoadEventStepped)
    LoadTimesCurrent->LongestEventGap =
        std::max(LoadTimesCurrent->LongestEventGap, std::chrono::duration<double>(Now - LoadEventLast).count());
  LoadEventStepped = true;
  LoadEventLast = Now;
}

// ---- The routines the clips call ----

bool LoadCachedVideoFrame(const QString& File, int64_t Time, QImage& Frame, const QString& Filters) {
  if (TProjectLoadCache* C = LoadCacheCurrent; C && Frame.isNull()) return C->VideoFrame(File, Time, Filters, Frame);
  return GetVideoFrameBitmap(File, Time, Frame, Filters);
}

QString LoadCachedPicture(TBitmap32* Bitmap, const QString& File, int32_t MaxWidth, int32_t MaxHeight) {
  // A hit replaces the bitmap's pixels, so only an empty bitmap goes through the cache; others
  // take the plain loading route.
  if (TProjectLoadCache* C = LoadCacheCurrent; C && Bitmap && Bitmap->Empty())
    return C->Picture(*Bitmap, File, MaxWidth, MaxHeight);
  return LoadPictureToBitmap32(Bitmap, File, MaxWidth, MaxHeight);
}

TPoint LoadCachedPictureSize(const QString& File) {
  if (TProjectLoadCache* C = LoadCacheCurrent) return C->PictureSize(File);
  TBitmap32 B;
  LoadPictureToBitmap32(&B, File, 0, 0);
  return TPoint(B.Width(), B.Height());
}

// ---- The blank layer document ----

bool TakeBlankLayerDocument(const QString& Template, TBlankLayerFiles& Blank) {
  if (!LoadCachesOn) return false;
  const TLoadFileStamp S = LoadStampOf(Template);
  std::lock_guard<std::mutex> G(LoadCacheBlankLock);
  if (!LoadCacheBlank || LoadCacheBlank->Template != Template || LoadCacheBlank->Stamp.Size != S.Size || LoadCacheBlank->Stamp.Time != S.Time) return false;
  Blank.Files = LoadCacheBlank->Files;
  Blank.LayersData = LoadCacheBlank->LayersData;
  return true;
}

// Writes all the files or leaves none of them. Names are appended directly to Folder, which must
// therefore end with a separator. On a failure the listed names are removed, files of those names
// that were there before included.
bool WriteBlankLayerDocument(const TBlankLayerFiles& Blank, const QString& Folder) {
  if (Folder.isEmpty()) return false;
  for (const auto& [Name, Bytes] : Blank.Files) {
    QFile F(Folder + Name);
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) || F.write(Bytes) != Bytes.size()) {
      F.close();
      for (const auto& P : Blank.Files) QFile::remove(Folder + P.first);
      return false;
    }
  }
  return true;
}

bool CopyBlankLayerDocument(const QString& Template, const QString& Folder, QString& LayersData) {
  if (!LoadCachesOn || Folder.isEmpty()) return false;
  TBlankLayerFiles Blank;
  if (!TakeBlankLayerDocument(Template, Blank)) return false;
  // A partial copy is undone: the caller unpacks the template as usual.
  if (!WriteBlankLayerDocument(Blank, Folder)) return false;
  // Set only after the files are in place, so on false the caller's text is unchanged.
  LayersData = Blank.LayersData;
  return true;
}

// Keeps a freshly unpacked template for later clips. It returns without keeping anything when the
// folder could not be reproduced from a flat list of files, or when a file cannot be opened.
void KeepBlankLayerDocument(const QString& Template, const QString& Folder, const QString& LayersData) {
  if (!LoadCachesOn || Folder.isEmpty() || Template.isEmpty()) return;
  // A document that names its folder would name the first clip's folder in every copy.
  if (LayersData.contains(Folder) || LayersData.contains(QDir::toNativeSeparators(Folder))) return;
  auto B = std::make_unique<TLoadBlankDocument>();
  B->Template = Template;
  // The stamp is taken before the files are read and compared again at the end, so content read
  // during a change is not stored under either stamp.
  B->Stamp = LoadStampOf(Template);
  B->LayersData = LayersData;
  const QDir D(Folder);
  // WriteBlankLayerDocument creates no folders, so a document with subfolders cannot be kept.
  if (!D.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty()) return;
  for (const QFileInfo& I : D.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
    if (I.isSymLink()) return;
    QFile F(I.filePath());
    if (!F.open(QIODevice::ReadOnly)) return;
    B->Files.emplace_back(I.fileName(), F.readAll());
  }
  // The template may have changed while it was unpacked.
  const TLoadFileStamp After = LoadStampOf(Template);
  if (After.Size != B->Stamp.Size || After.Time != B->Stamp.Time || B->Stamp.Size < 0) return;
  std::lock_guard<std::mutex> G(LoadCacheBlankLock);
  LoadCacheBlank = std::move(B);
}

// ---- TProjectClipFiles ----

namespace {

std::atomic<bool> LoadClipFilesOn{true};
thread_local TProjectClipFiles* LoadClipFilesCurrent = nullptr;

}  // namespace

void SetProjectClipFilesOnWorkers(bool On) { LoadClipFilesOn = On; }

bool ProjectClipFilesOnWorkers() { return LoadClipFilesOn; }

TProjectClipFiles::TProjectClipFiles() = default;

// Jobs not yet started are dropped, while a running one is finished before its thread is joined.
// Whoever needs the files must call Join first.
TProjectClipFiles::~TProjectClipFiles() {
  EndReserve();
  {
    std::lock_guard<std::mutex> G(FLock);
    FStop = true;
    FQueue.clear();
  }
  FWake.notify_all();
  for (std::thread& T : FWorkers) T.join();
}

// The blank files and the record of one folder are gathered into a single job, so one worker
// writes them in order. A call for a different folder sends the gathered job off. FPending is
// handled here without the lock, so the adding calls belong on one thread.
void TProjectClipFiles::AddBlank(const QString& Folder, TBlankLayerFiles Blank) {
  if (FPending && FPending->Folder != Folder) Submit();
  if (!FPending) {
    FPending = std::make_unique<TJob>();
    FPending->Folder = Folder;
  }
  FPending->HasBlank = true;
  FPending->Blank = std::move(Blank);
}

void TProjectClipFiles::AddRecord(TVideoItem* Item, const QString& Folder, const QString& Target, QByteArray Bytes) {
  if (FPending && FPending->Folder != Folder) Submit();
  if (!FPending) {
    FPending = std::make_unique<TJob>();
    FPending->Folder = Folder;
  }
  FPending->HasRecord = true;
  FPending->Target = Target;
  FPending->Bytes = std::move(Bytes);
  // Item is the one field of a job that Forget may clear later, so it is set under the lock.
  std::lock_guard<std::mutex> G(FLock);
  FPending->Item = Item;
}

// Threads are started with the first job, so a load without jobs starts none. One processor is
// left for the calling thread: 8 allowed processors give 7 workers, and 1 still gives 1.
void TProjectClipFiles::Submit() {
  if (!FPending) return;
  {
    std::lock_guard<std::mutex> G(FLock);
    if (FWorkers.empty()) {
      const int32_t Threads = std::max(1, AllowedProcessorCount() - 1);
      for (int32_t i = 0; i < Threads; ++i) FWorkers.emplace_back([this] { Work(); });
    }
    // The queue holds a plain pointer and FAll owns the job, which keeps it alive after a worker
    // has taken it from the queue.
    FQueue.push_back(FPending.get());
    FAll.push_back(std::move(FPending));
  }
  FWake.notify_one();
}

// Only the link to the item is cut. The job still writes its files, but Join no longer returns the
// item, so a deleted clip's pointer does not come back.
void TProjectClipFiles::Forget(const TVideoItem* Item) {
  if (!Item) return;
  std::lock_guard<std::mutex> G(FLock);
  if (FPending && FPending->Item == Item) FPending->Item = nullptr;
  for (auto& J : FAll)
    if (J->Item == Item) J->Item = nullptr;
}

// Claims folders ahead of need on a thread of its own. A call is ignored while an earlier reserve
// thread has not been joined.
void TProjectClipFiles::ReserveFolders(std::function<QString()> Claim, int32_t Count) {
  if (FReserve.joinable() || Count <= 0 || !Claim) return;
  FReserve = std::thread([this, Claim = std::move(Claim), Count] {
    for (int32_t i = 0; i < Count; ++i) {
      {
        std::lock_guard<std::mutex> G(FFolderLock);
        if (FReserveStop) return;
      }
      // Claim runs without the lock, so TakeFolder does not wait for the disk. An empty name ends
      // the reservation early, and the folders already claimed stay usable.
      QString Folder = Claim();
      if (Folder.isEmpty()) return;
      std::lock_guard<std::mutex> G(FFolderLock);
      FFolders.push_back(std::move(Folder));
    }
  });
}

// Does not wait: an empty string means that no folder is ready at this moment, and the caller has
// to get one another way.
QString TProjectClipFiles::TakeFolder() {
  std::lock_guard<std::mutex> G(FFolderLock);
  if (FFolders.empty()) return QString();
  QString Folder = std::move(FFolders.front());
  FFolders.pop_front();
  return Folder;
}

void TProjectClipFiles::EndReserve() {
  {
    std::lock_guard<std::mutex> G(FFolderLock);
    FReserveStop = true;
  }
  if (FReserve.joinable()) FReserve.join();
  // Nothing was written into them: they go as they came.
  for (const QString& Folder : FFolders) (void)::rmdir(QFile::encodeName(Folder).constData());
  FFolders.clear();
}

// The last gathered job is still pending at this point and has to be submitted before the wait, or
// it would be left out. The workers stay for a further round of jobs.
std::vector<TVideoItem*> TProjectClipFiles::Join() {
  EndReserve();
  Submit();
  std::unique_lock<std::mutex> G(FLock);
  // An empty queue is not enough: a job leaves the queue when a worker takes it, and FBusy counts
  // it until it has finished.
  FDone.wait(G, [this] { return FQueue.empty() && FBusy == 0; });
  std::vector<TVideoItem*> Unpacked;
  for (auto& J : FAll)
    if (J->Unpacked && J->Item) Unpacked.push_back(J->Item);
  FAll.clear();
  return Unpacked;
}

void TProjectClipFiles::Run(TJob& Job) {
  if (Job.HasBlank && !WriteBlankLayerDocument(Job.Blank, Job.Folder) && AppLog)
    AppLog->LogW(QStringLiteral("TProjectSplicer.LoadProject: the blank layer document was not written into ") + Job.Folder);
  // The blank document goes first, so files from the record replace blank ones of the same name.
  // Unpacking is tried only when the bytes were placed, and Unpacked is true only when both
  // succeeded.
  if (Job.HasRecord) Job.Unpacked = ClipPlaceBytes(Job.Bytes, Job.Target) && UnpackClipLayerDocument(Job.Target, Job.Folder);
}

void TProjectClipFiles::Work() {
  std::unique_lock<std::mutex> G(FLock);
  for (;;) {
    FWake.wait(G, [this] { return FStop || !FQueue.empty(); });
    if (FQueue.empty()) return;  // stopped
    TJob* J = FQueue.front();
    FQueue.pop_front();
    ++FBusy;
    // The lock is released while files are written, so that other workers can take jobs and the
    // loading thread can add more.
    G.unlock();
    // An exception leaving a thread ends the program, so it is caught here and the job counts as
    // not unpacked. FBusy is then still lowered and Join does not wait for ever.
    try {
      Run(*J);
    } catch (...) {
      J->Unpacked = false;
    }
    G.lock();
    --FBusy;
    if (FQueue.empty() && FBusy == 0) FDone.notify_all();
  }
}

TProjectClipFiles* CurrentProjectClipFiles() { return LoadClipFilesCurrent; }

// A null pointer is accepted and hides an outer object for the length of this scope; the
// destructor brings the outer one back. Scopes must therefore end in the reverse order of their
// start.
TProjectClipFilesScope::TProjectClipFilesScope(TProjectClipFiles* Files) : FPrevious(LoadClipFilesCurrent) {
  LoadClipFilesCurrent = Files;
}

TProjectClipFilesScope::~TProjectClipFilesScope() { LoadClipFilesCurrent = FPrevious; }
