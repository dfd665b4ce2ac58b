/*
 * Builds finished video, picture and title clips on a pool of worker threads, so that the thread
 * owning the queue only has to collect them. Add appends a record to FEntries and wakes the
 * workers. Execute claims the first unstarted record near the head, runs Prepare on a copy with
 * FLock released, then stores the result in the entry and posts its serial. Take hands that result
 * over and removes the entry, which lets the workers go further down the queue. FLock guards the
 * queue, the running count, the generation and the stop flag.
 */
#include "engine/project/AddMediaPreparer.h"

#include "engine/media/DVDPlugIn.h"
#include "platform/media/DVDTitleReader.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/effects/EffectsManager.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "foundation/Utils.h"
#include "foundation/UtilsPicture.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/AppLog.h"
#include "platform/base/FileNames.h"
#include "platform/base/MainThread.h"
#include "plx/PlxView.h"

namespace {
bool IsVideoTag(int32_t Tag) { return Tag == 0 || Tag == 10; }
bool IsPictureTag(int32_t Tag) { return Tag == 1 || Tag == 11; }
constexpr int32_t TitleTag = 2;

// The longest length a template's description may give a title, ms (a day).
constexpr int64_t TitleClipLengthLimit = 86400000;

// Angles other than 90, 180, 270 and -90 leave the bitmap as it is.
void TurnLikeMetadata(TBitmap32& B, int32_t Angle) {
  if (B.Empty()) return;
  if (Angle == 90)
    B.Rotate90();
  else if (Angle == 180)
    B.Rotate180();
  else if (Angle == 270 || Angle == -90)
    B.Rotate270();
}

void PrepareVideo(const TAddMediaJob& Job, TAddMediaPrepared& R) {
  auto V = std::make_unique<TVideoItemFile>();
  if (IsDVDFileName(Job.FileName)) {
    // A DVD title: found again from its folder, or from the disc's label when it lies on a disc.
    TDVDTitleName Title;
    // Returning here leaves R.Video null, which is how a failed probe is told; Failed stays false,
    // being kept for exceptions.
    if (!ParseDVDTitleName(Job.FileName, Title) || !V->LoadFromDVDFileVideo(Job.FileName)) return;
    V->DVDDisc = DVDDiscLabelOf(Title.Folder);
    if (V->DVDDisc.isEmpty()) V->DVDFolder = Title.Folder;
  } else if (!V->LoadFromFileVideo(Job.FileName)) {
    return;
  }
  R.Angle = V->MetaInfo.AngleRotate;
  if (R.Angle != 0) {
    // The turn the file states becomes the clip's turn effect, and its small preview follows.
    TVideoEffectsManager Manager;
    Manager.ClearEffects();
    Manager.SetAngleRotate(R.Angle);
    V->EffectsData = Manager.SaveToString();
    TurnLikeMetadata(V->PreviewMini(), R.Angle);
  }
  // A clip that misses these limits is still delivered, only without composed picture and middle
  // frame. A FileDuration of 19,999 gives less than 20 and fails; 20,000 passes.
  const bool Valid = V->VideoSize.X >= 1 && V->VideoSize.Y >= 1 && V->FileDuration() / 1000 >= 20;
  if (Valid && PreviewSizeUsable(Job.ComposeSize)) {
    R.Composed.Picture = V->GetPreview(Job.ComposeSize, PreviewFirstFrame, false);
    R.Composed.At = Job.ComposeSize;
  }
  if (Valid && Job.MiddleFrame) {
    R.Frames = std::make_shared<TProjectLoadCache>();
    QImage Frame;
    // Frame is only the call's output and is dropped; the decoded picture travels on in R.Frames.
    R.Frames->VideoFrame(Job.FileName, TAddMediaPreparer::MiddleOfCut(*V), QString(), Frame);
  }
  R.Video = std::move(V);
}

void PreparePicture(const TAddMediaJob& Job, TAddMediaPrepared& R) {
  // Both objects exist before the file is checked, so a file that is not read still gives a
  // non-null, empty Picture.
  R.Picture = std::make_unique<TBitmap32>();
  R.Photo = std::make_unique<TVideoItemPhoto>();
  // Only a regular file is read: a FIFO or a device would block the reader.
  if (!IsRegularFile(Job.FileName)) return;
  // The suffix is compared in lower case, so "A.JPG" comes here while "a.jpeg" takes the other
  // branch.
  if (QFileInfo(Job.FileName).suffix().toLower() == QLatin1String("jpg")) {
    // Loaded reduced to the clip frame; the size becomes the picture's own.
    TPoint Size = Job.FrameSize;
    LoadPictureToBitmap32WithSize(R.Picture.get(), Job.FileName, Size);
    R.PhotoSize = Size;
  } else {
    LoadPictureToBitmap32(R.Picture.get(), Job.FileName, 7680, 4320);
    R.PhotoSize = TPoint(R.Picture->Width(), R.Picture->Height());
  }
  // At records ComposeSize although the picture is fitted to TileRatio, so composing is right only
  // while the two are equal.
  if (!R.Picture->Empty() && PreviewSizeUsable(Job.TileRatio) && Job.TileRatio == Job.ComposeSize) {
    R.Composed.Picture = std::make_unique<TBitmap32>();
    TProjectSplicer::ComposePreviewItem(*R.Picture, Job.TileRatio, *R.Composed.Picture);
    R.Composed.At = Job.ComposeSize;
  }
}
void PrepareTitle(const TAddMediaJob& Job, TAddMediaPrepared& R) {
  // Set ahead of the early return: a missing template leaves Title null but the three bitmaps
  // non-null and empty.
  R.Ratio = Job.Ratio;
  R.TitlePrinted = std::make_unique<TBitmap32>();
  R.TitlePainted = std::make_unique<TBitmap32>();
  R.TitleMini = std::make_unique<TBitmap32>();
  if (Job.FileName.isEmpty() || !IsRegularFile(Job.FileName)) return;
  auto Item = std::make_unique<TVideoItemTitles>();
  // The template unpacks into the clip's own work folder, so that no later title's pictures
  // replace the files this one shows.
  const QString Temp = Item->PlxTempDir();
  Item->TitleFile = Job.FileName;
  {
    TPlxView* Doc = TPlxView::Create(nullptr);
    // Frees the document when the block ends, also when one of the calls below throws.
    struct TFree {
      TPlxView* V;
      ~TFree() { V->Free(); }
    } Free{Doc};
    // A template that does not read gives a title of an empty document.
    const QString Error = LoadTitleTemplateFile(Doc, Job.FileName, Temp);
    if (!Error.isEmpty() && AppLog)
      AppLog->LogI(QStringLiteral("AddNewFiles 2: the template does not load (%1): %2").arg(Error, Job.FileName));
    Doc->SaveToString(Item->LayersData);
    SaveTitleTemplateFile(Doc, Temp + QStringLiteral("ClearTemplate.acdt"));
    Item->EffectsData.clear();
    if (!Doc->UserData.isEmpty()) {
      // Starts from the clip's own duration, and only 1 to 86400000 replaces it: a described
      // length of 0 or 86400001 leaves Duration unchanged.
      int64_t Length = Item->Duration;
      ReadTemplateDurationAndEffects(Doc->UserData, Length, Item->EffectsData);
      if (Length >= 1 && Length <= TitleClipLengthLimit) Item->Duration = Length;
    }
  }
  TBitmap32& Work = *R.TitlePrinted;
  QString Fill;
  PrintSlideOrTitle(&Work, Item->LayersData, Temp, Job.Ratio, Fill);
  // Only the file name of Fill is kept: "x/page.jpg" becomes Temp followed by "page.jpg". The two
  // are joined without a separator, so Temp has to end in one.
  Item->PathImage = Fill.isEmpty() ? QString() : Temp + QFileInfo(Fill).fileName();
  // The name the document gives the page's picture, as a save or an undo record states it.
  Item->NameImage = Fill.isEmpty() ? QString() : QFileInfo(Fill).fileName();
  Item->TitleTemplateFile = Temp + QStringLiteral("ClearTemplate.acdt");
  Item->TitleFile = Temp + QStringLiteral("ClearTemplate.jpg");
  // A document without a page prints nothing: such a title sets no frame size and no preview.
  const bool Printed = !Work.Empty() && Work.Width() > 0 && Work.Height() > 0;
  if (Printed) {
    Item->TitleSize = TPoint(Work.Width(), Work.Height());
    Item->OrigSize = Item->TitleSize;
  }
  if (Printed && !Item->EffectsData.isEmpty()) {
    TBitmap32& Painted = *R.TitlePainted;
    // The effects are painted on a copy, so TitlePrinted keeps the plain page.
    Painted.Assign(Work);
    TVideoEffectsManager Chain;
    Chain.SetFrameIndex(-1);
    Chain.LoadFromString(Item->EffectsData, true, false);
    Chain.SetEffectRect(TRect(0, 0, Painted.Width(), Painted.Height()));
    Chain.OnOutputPaint(Painted, false);
    TBitmap32& Mini = *R.TitleMini;
    Mini.Assign(Painted);
    // Scales to a height of 1080 with the page's proportions: 720 x 576 gives 1080 / 576 * 720 =
    // 1350 wide. Printed has already ruled out a page of zero height.
    ResizeBitmap32(&Mini, int32_t(std::lround(1080.0 / Mini.Height() * Mini.Width())), 1080, false);
    ResizeBitmap32(&Mini, 160, 160, true);
  }
  R.Title = std::move(Item);
}
}  // namespace

TAddMediaPreparer::TAddMediaPreparer(QObject* Context, std::function<void(uint64_t)> OnPrepared, int32_t Threads)
    : FContext(Context), FOnPrepared(std::move(OnPrepared)),
      FPoolSize(Threads > 0 ? Threads : PoolSizeForProcess()) {}

TAddMediaPreparer::~TAddMediaPreparer() { Shutdown(); }

// Has to accept the same tags that Prepare branches on; for another tag Prepare returns a result
// with no clip and Failed false.
bool TAddMediaPreparer::Prepares(int32_t Tag) { return IsVideoTag(Tag) || IsPictureTag(Tag) || Tag == TitleTag; }

int32_t TAddMediaPreparer::PoolSizeForProcess() { return std::clamp(GetProcessorCount(), 1, 4); }

// The cut is in milliseconds: 2000 to 5000 gives 2000 + 1500 = 3500, returned as 3500000.
int64_t TAddMediaPreparer::MiddleOfCut(const TVideoItemFile& Clip) {
  return (Clip.CutBegin + (Clip.CutEnd - Clip.CutBegin) / 2) * 1000;
}

// Uses no member state and takes no lock. An exception passes on to a direct caller; only Execute
// turns it into a Failed result.
std::unique_ptr<TAddMediaPrepared> TAddMediaPreparer::Prepare(const TAddMediaJob& Job) {
  auto R = std::make_unique<TAddMediaPrepared>();
  R->Serial = Job.Serial;
  R->Tag = Job.Tag;
  R->FileName = Job.FileName;
  if (IsVideoTag(Job.Tag))
    PrepareVideo(Job, *R);
  else if (IsPictureTag(Job.Tag))
    PreparePicture(Job, *R);
  else if (Job.Tag == TitleTag)
    PrepareTitle(Job, *R);
  return R;
}

void TAddMediaPreparer::StartWorkers() {
  // Under FLock.
  if (!FWorkers.empty()) return;
  // Shutdown leaves the flag set, so it is cleared before new threads can test it. They block on
  // FLock until Add lets go of it.
  FStop = false;
  for (int32_t i = 0; i < FPoolSize; ++i) FWorkers.emplace_back([this] { Execute(); });
}

void TAddMediaPreparer::Add(const TAddMediaJob& Job) {
  {
    std::lock_guard<std::mutex> G(FLock);
    FEntries.push_back(TEntry{Job, false, nullptr});
    StartWorkers();
  }
  FWake.notify_all();
}

std::unique_ptr<TAddMediaPrepared> TAddMediaPreparer::Take(uint64_t Serial) {
  std::unique_ptr<TAddMediaPrepared> R;
  {
    std::lock_guard<std::mutex> G(FLock);
    auto it = std::find_if(FEntries.begin(), FEntries.end(), [Serial](const TEntry& E) { return E.Job.Serial == Serial; });
    // An unknown serial and an unfinished record both give null; the unfinished one keeps its
    // place in the queue.
    if (it == FEntries.end() || !it->Result) return nullptr;
    R = std::move(it->Result);
    FEntries.erase(it);
  }
  FWake.notify_all();  // the window of look-ahead moved
  return R;
}

bool TAddMediaPreparer::Ready(uint64_t Serial) const {
  std::lock_guard<std::mutex> G(FLock);
  for (const TEntry& E : FEntries)
    if (E.Job.Serial == Serial) return E.Result != nullptr;
  return false;
}

// Also true for a finished result nobody has taken, since its entry stays in FEntries until then.
bool TAddMediaPreparer::Pending(uint64_t Serial) const {
  std::lock_guard<std::mutex> G(FLock);
  for (const TEntry& E : FEntries)
    if (E.Job.Serial == Serial) return true;
  return false;
}

// A worker busy with the record carries on with its copy, finds no entry at the end and drops the
// result.
void TAddMediaPreparer::Remove(uint64_t Serial) {
  {
    std::lock_guard<std::mutex> G(FLock);
    auto it = std::find_if(FEntries.begin(), FEntries.end(), [Serial](const TEntry& E) { return E.Job.Serial == Serial; });
    if (it != FEntries.end()) FEntries.erase(it);
  }
  FWake.notify_all();
}

void TAddMediaPreparer::Resize(const TAddMediaJob& Sizes) {
  std::lock_guard<std::mutex> G(FLock);
  for (TEntry& E : FEntries)
    if (!E.Started) {
      E.Job.ComposeSize = Sizes.ComposeSize;
      E.Job.FrameSize = Sizes.FrameSize;
      E.Job.TileRatio = Sizes.TileRatio;
      E.Job.Ratio = Sizes.Ratio;
    }
}

int32_t TAddMediaPreparer::Running() const {
  std::lock_guard<std::mutex> G(FLock);
  return FRunning;
}

void TAddMediaPreparer::Cancel() {
  std::unique_lock<std::mutex> G(FLock);
  FEntries.clear();
  ++FGeneration;
  // Waiting releases FLock, which a worker needs to lower FRunning. Calling this from
  // BeforePrepare would never return, as the calling worker is itself counted.
  FIdle.wait(G, [this] { return FRunning == 0; });
}

void TAddMediaPreparer::Shutdown() {
  std::vector<std::thread> Workers;
  {
    std::unique_lock<std::mutex> G(FLock);
    FEntries.clear();
    ++FGeneration;
    FStop = true;
    // The threads are taken out under the lock but joined after it is released, because each
    // worker must reacquire FLock to leave. A repeated call finds none to join.
    Workers.swap(FWorkers);
  }
  FWake.notify_all();
  for (std::thread& T : Workers)
    if (T.joinable()) T.join();
}

void TAddMediaPreparer::Execute() {
  std::unique_lock<std::mutex> G(FLock);
  for (;;) {
    TEntry* Next = nullptr;
    FWake.wait(G, [&] {
      if (FStop) return true;
      // Only the records within twice the pool of the head are started.
      const size_t Window = std::min(FEntries.size(), size_t(2 * FPoolSize));
      for (size_t i = 0; i < Window; ++i)
        if (!FEntries[i].Started) {
          Next = &FEntries[i];
          return true;
        }
      return false;
    });
    if (FStop) return;
    Next->Started = true;
    // Copied under the lock, because Next points into FEntries and its entry may be erased once
    // the lock is released.
    const TAddMediaJob Job = Next->Job;
    const uint64_t Generation = FGeneration;
    ++FRunning;
    G.unlock();

    std::unique_ptr<TAddMediaPrepared> R;
    // An exception leaving a thread's function would end the whole program, so everything is
    // caught here.
    try {
      if (BeforePrepare) BeforePrepare(Job);
      R = Prepare(Job);
    } catch (const std::exception& E) {
      // The throw came before R was assigned, so a new result is made to carry the error; the
      // record's identity is filled in below for both outcomes.
      R = std::make_unique<TAddMediaPrepared>();
      R->Failed = true;
      R->Error = QString::fromUtf8(E.what());
    } catch (...) {
      R = std::make_unique<TAddMediaPrepared>();
      R->Failed = true;
      R->Error = QStringLiteral("unknown exception");
    }
    R->Serial = Job.Serial;
    R->Tag = Job.Tag;
    R->FileName = Job.FileName;

    G.lock();
    --FRunning;
    bool Deliver = false;
    // The serial alone is not enough: after Cancel a new record may reuse it, and the older
    // generation keeps a stale result from landing there.
    if (Generation == FGeneration) {
      auto it = std::find_if(FEntries.begin(), FEntries.end(),
                             [&](const TEntry& E) { return E.Job.Serial == Job.Serial; });
      if (it != FEntries.end()) {
        it->Result = std::move(R);
        Deliver = true;
      }
    }
    FIdle.notify_all();
    if (Deliver && FOnPrepared) {
      // The result waits here; the window is told which one is ready.
      std::function<void(uint64_t)> Call = FOnPrepared;
      const uint64_t Serial = Job.Serial;
      if (FContext)
        PostToMainThread(FContext, [Call, Serial] { Call(Serial); });
      else
        PostToMainThread([Call, Serial] { Call(Serial); });
    }
  }
}
