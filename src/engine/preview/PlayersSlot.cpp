// TPlayerContext: a slot of the preview engine: its players, its ring of decoded frames, the item
// copy its workers read and its audio gain.
#include <QWidget>

#include "engine/effects/ClipCorrection.h"
#include "engine/effects/EffectsManager.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/media/OldBackend.h"
#include "engine/preview/Players.h"
#include "engine/preview/PlayersInternal.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "foundation/UtilsBitmap.h"
#include "platform/base/MainThread.h"
#include "platform/media/RenderTarget.h"

namespace {

// Copies a player's frame into a ring bitmap, row by row with alpha 255; the bitmap is resized only
// when the frame's size differs.
void SlotCopyFrame(const QImage& Source, TBitmap32& Target) {
  // An unusable frame leaves the target as it was, so a ring picture is not lost to an empty one.
  if (Source.isNull() || Source.width() <= 0 || Source.height() <= 0) return;
  const QImage* S = &Source;
  QImage Converted;
  // These three formats hold a pixel as one 32-bit value with the same channel order, so their
  // rows can be read directly. Anything else is converted first.
  if (Source.format() != QImage::Format_RGB32 && Source.format() != QImage::Format_ARGB32 &&
      Source.format() != QImage::Format_ARGB32_Premultiplied) {
    Converted = Source.convertToFormat(QImage::Format_RGB32);
    S = &Converted;
  }
  const int32_t W = S->width(), H = S->height();
  if (Target.Width() != W || Target.Height() != H) Target.SetSize(W, H, false);
  for (int32_t y = 0; y < H; ++y) {
    const TColor32* __restrict Row = reinterpret_cast<const TColor32*>(S->constScanLine(y));
    TColor32* __restrict Out = Target.ScanLine(y);
    // The fourth byte of an RGB32 pixel carries no meaning, so it is forced to opaque: 0x00102030
    // becomes 0xFF102030.
    for (int32_t x = 0; x < W; ++x) Out[x] = Row[x] | 0xFF000000u;
  }
  // The rows were written directly, so the bitmap has to be told. BlankOnce relies on the content
  // generation to notice that a frame is no longer blank.
  Target.Changed();
}

// Fills B with Fill, unless Mark says it holds that colour alone already.
void BlankOnce(TBitmap32& B, TColor32 Fill, TFrameRec::TBlankMark& Mark) {
  // Generation 0 stands for a mark that was never set. Any later change to the bitmap gives it
  // another generation, and the mark no longer matches.
  if (Mark.Generation != 0 && Mark.Fill == Fill && Mark.Generation == B.ContentGeneration()) return;
  B.Clear(Fill);
  // Read after the clear, since the clear itself changes the content.
  Mark = {B.ContentGeneration(), Fill};
}

}  // namespace

// ---- Construction ----

TPlayerContext::TPlayerContext(QWidget* Parent, TPlayers* Owner, int32_t Index)
    : FPlayersClass(Owner), FSlotIndex(Index) {
  _FFPlayerNew = std::make_unique<TPlayerNew>();
  _FFPlayerNew->SetVideoHookBitsPixel(32);
  _FFPlayerNew->SetTriggerEventInMainThread(true);
  _FFPlayerNew->SetDisableSubtitle(true);
  // The gain hook is put on this player alone; the image and old players are given none.
  _FFPlayerNew->SetOnAudioHook([this](TObject* Sender, int64_t APTS, uint8_t* ASample, int32_t ASize,
                                      int32_t ASampleRate, int32_t AChannels) {
    AudioGainHook(Sender, APTS, ASample, ASize, ASampleRate, AChannels);
  });
  _FFPlayerNew->SetAudioHook(true);
  _FFPlayerNew->SetTag(Index);

  _FFPlayerImg = std::make_unique<TPlayerImage>();
  _FFPlayerImg->SetVideoHookBitsPixel(32);
  _FFPlayerImg->SetTag(Index);
  _FFPlayerImg->SetTriggerEventInMainThread(true);

  // DVD titles play in the old back-end's player, when its library makes one.
  _FFPlayerOld = std::make_unique<TPlayerOld>();
  // Without a working library player the pointer is dropped, and its being null is what FPlayer,
  // Players and OwnsPlayer test.
  if (_FFPlayerOld->PPlayer()) {
    _FFPlayerOld->SetVideoHookBitsPixel(32);
    _FFPlayerOld->SetTriggerEventInMainThread(true);
    _FFPlayerOld->SetDisableSubtitle(true);
    _FFPlayerOld->SetTag(Index);
  } else {
    _FFPlayerOld.reset();
  }

  // The hidden output window: both players' screen and pan-and-zoom screen.
  FPlayPanel = new TRenderTargetWidget(Parent);
  FPlayPanel->setGeometry(-5000, -5000, 10, 10);
  FPlayPanel->hide();

  // The effects exist before the composing thread, which is handed this slot and may use them as
  // soon as it starts.
  FEffectsManager = std::make_unique<TVideoEffectsManager>();
  FEffectsQt = std::make_unique<TVlmQtEffects>();
  FEffectThread =
      std::make_unique<TFrameApplyEffectsTherad>(this, TFrameApplyEffectsTherad::ProcessorCountOverride.load());
}

void TPlayerContext::WakeEffectThread() {
  // The thread is null until the end of the constructor and again early in the destructor, while
  // other steps may still ask for a wake.
  if (FEffectThread) FEffectThread->Wake();
}

TPlayerContext::~TPlayerContext() {
  // The composing threads never wait for anything of the slot's: they end first.
  FStillComposer.reset();
  FEffectThread.reset();
  // A load ends first (it puts handlers back when it ends); then the handlers go, so that nothing the
  // pause and the stop raise reaches the set; the players stop, so that no hook of theirs runs while
  // the slot goes.
  CancelLoad();
  for (TPlayerCustom* P : Players()) {
    // Each player has its own try, so one that throws does not keep the next from being stopped.
    try {
      P->SetOnPosition(nullptr);
      P->SetOnState(nullptr);
      P->SetOnFileOpen(nullptr);
      P->SetOnOpenFailed(nullptr);
      const TPlayState S = P->PlayState();
      if (S == psPlay || S == psResume) P->Pause();
      P->Stop(true);
    } catch (...) {
    }
  }
  _FFPlayerOld.reset();
  _FFPlayerNew.reset();
  _FFPlayerImg.reset();
  // The panel is also a child of the parent widget, which may have deleted it already; the pointer
  // is then null and the delete does nothing.
  delete FPlayPanel.data();
}

// ---- Properties ----

TPlayerCustom* TPlayerContext::FPlayer() const {
  // The image flag goes before the DVD flag. A DVD without an old back-end player falls back to
  // the new player, so the result is not null while the slot lives.
  if (_IsIMG.load()) return _FFPlayerImg.get();
  if (_IsDVD.load() && _FFPlayerOld) return _FFPlayerOld.get();
  return _FFPlayerNew.get();
}

// The players the slot has, in use or not; the old one is listed only when it was made.
std::vector<TPlayerCustom*> TPlayerContext::Players() const {
  std::vector<TPlayerCustom*> List{_FFPlayerNew.get(), _FFPlayerImg.get()};
  if (_FFPlayerOld) List.push_back(_FFPlayerOld.get());
  return List;
}

bool TPlayerContext::OwnsPlayer(const TObject* Sender) const {
  if (!Sender) return false;
  // The new player's events may name its inner pack as the sender, so that counts as owned too.
  return Sender == _FFPlayerNew.get() || Sender == _FFPlayerNew->Pack() || Sender == _FFPlayerImg.get() ||
         (_FFPlayerOld && Sender == _FFPlayerOld.get());
}

// False when there is no loader. The lock keeps the loader from being replaced between the two
// tests.
bool TPlayerContext::StopLoad() const {
  std::lock_guard<std::mutex> L(FLoadLock);
  return FLoader && FLoader->Cancelled();
}

void TPlayerContext::SetisReady(bool Value) { SetReady(Value); }

// The flag changes under the load lock, so a thread that tests it under that lock and then waits
// on FLoadWake cannot miss the change. The wake comes after the unlock, so the woken thread does
// not run straight into a held lock.
void TPlayerContext::SetReady(bool Value) {
  {
    std::lock_guard<std::mutex> L(FLoadLock);
    _isReady = Value;
  }
  FLoadWake.notify_all();
}

void TPlayerContext::SetOpening(bool Value) { _isOpening = Value; }

// Both numbers are packed in one atomic value, so a reader cannot get the width of one ratio with
// the height of another.
TPoint TPlayerContext::DARInfo() const { return PlayersUnpackPoint(FDARInfo.load()); }
TPoint TPlayerContext::OrigDARInfo() const { return PlayersUnpackPoint(FOrigDARInfo.load()); }

int32_t TPlayerContext::IdxFramePlay() const {
  std::lock_guard<std::mutex> L(FRingLock);
  return FIdxFramePlay;
}
void TPlayerContext::SetIdxFramePlay(int32_t Value) {
  std::lock_guard<std::mutex> L(FRingLock);
  FIdxFramePlay = std::clamp(Value, 0, PlayersRingSize - 1);
}
int32_t TPlayerContext::IdxFrameWrite() const {
  std::lock_guard<std::mutex> L(FRingLock);
  return FIdxFrameWrite;
}
void TPlayerContext::SetIdxFrameWrite(int32_t Value) {
  std::lock_guard<std::mutex> L(FRingLock);
  // Unlike the play index, this one may be -1, which means that nothing has been written since the
  // ring was emptied.
  FIdxFrameWrite = std::clamp(Value, -1, PlayersRingSize - 1);
}

TPoint TPlayerContext::SetFrameSize() const {
  if (!FPlayersClass) return TPoint(800, 450);
  return TPoint(FPlayersClass->FrameWidth(), FPlayersClass->FrameHeight());
}

// Without a set there is no limit, so the index tests against this count pass.
int32_t TPlayerContext::ItemCountOfSet() const { return FPlayersClass ? FPlayersClass->ItemCount() : INT32_MAX; }

// ---- The item copy ----

PPlayerItemCopy TPlayerContext::MakeItemCopy(TVideoItem* VideoItem, IStoryboard* Board, int32_t Index) {
  // Makes the read-only snapshot that workers use in place of the live item. It may fill in
  // missing sizes in the item itself first, so it belongs on the thread that owns the storyboard.
  if (!VideoItem) return nullptr;
  TVideoItem& V = *VideoItem;
  // Kept to tell at the end whether the item was really changed; a copy that filled nothing in
  // must not mark it edited.
  const TPoint OrigBefore = V.OrigSize, SrcBefore = V.CropInfo.SrcSize;
  // What composing and filtering would otherwise write into the item from a worker.
  if (V.TypeItem == tiPhoto) {
    const auto& Photo = static_cast<const TVideoItemPhoto&>(V);
    // A photo with an unknown size takes that of its picture, provided both sides are positive.
    if ((V.OrigSize.X == 0 || V.OrigSize.Y == 0) && PlayersPositive(Photo.PhotoSize)) V.OrigSize = Photo.PhotoSize;
  }
  if (V.CropInfo.FApply) {
    TPoint& S = V.CropInfo.SrcSize;
    if (S.X == 0 && S.Y == 0) {
      S = V.OrigSize;
      if (V.TypeItem == tiVideo) {
        // The user's aspect ratio sets the height from the width: 720x576 with 16:9 gives 720 / 16
        // * 9 = 405, so the crop source is 720x405.
        const TPoint DU = static_cast<const TVideoItemFile&>(V).DARUserInfo;
        if (DU.X != 0 && DU.Y != 0) S.Y = PlayersRound(double(V.OrigSize.X) / DU.X * DU.Y);
      }
    } else if (S.X == 0 || S.Y == 0) {
      S = V.OrigSize;
    }
  }
  // The undo history keeps a clip's record while the clip is not marked changed.
  if (V.OrigSize != OrigBefore || V.CropInfo.SrcSize != SrcBefore) V.MarkEdited();
  // The frame is passed on only when the one at this index still holds the item; after a reorder
  // the index may belong to another clip.
  const TFrame* Frame = nullptr;
  if (Board && Index >= 0 && Index < Board->FrameList().Count()) {
    const TFrame* F = Board->FrameList().GetFrame(Index);
    if (F && F->DataPointer == VideoItem) Frame = F;
  }
  return std::make_shared<const TThumbnailClipCopy>(CopyClipForWorkers(V, Frame));
}

// The caller shares ownership of an immutable copy, so it can go on reading it without the lock
// while a newer one takes its place.
PPlayerItemCopy TPlayerContext::ItemCopy() const {
  std::lock_guard<std::mutex> L(FItemLock);
  return FItem;
}

void TPlayerContext::SetItemCopy(PPlayerItemCopy Copy) {
  std::lock_guard<std::mutex> L(FItemLock);
  FItem = std::move(Copy);
}

// The storyboard and its items are read and written here, so a call from another thread does
// nothing and the workers keep the present copy.
void TPlayerContext::RefreshItemCopy() {
  if (!IsMainThread()) return;
  IStoryboard* Board = FPlayersClass ? FPlayersClass->TimeLine() : nullptr;
  const int32_t Index = FIndexVideo.load();
  TVideoItem* Item = nullptr;
  if (Board && Index >= 0 && Index < Board->FrameList().Count())
    if (const TFrame* F = Board->FrameList().GetFrame(Index)) Item = F->DataPointer;
  if (!Item && Board) {
    // An item the storyboard no longer holds is gone: the slot forgets it (its copy stays).
    TVideoItem* Held = FVideoItem.load();
    bool Present = false;
    for (int32_t i = 0; Held && !Present && i < Board->FrameList().Count(); ++i)
      if (const TFrame* F = Board->FrameList().GetFrame(i)) Present = F->DataPointer == Held;
    if (!Present) FVideoItem = nullptr;
  }
  if (!Item) Item = FVideoItem.load();
  // With no item left the old copy stays, so composing still has something to read.
  if (Item) SetItemCopy(MakeItemCopy(Item, Board, Index));
}

void TPlayerContext::RefrCurrentFrame() {
  if (auto* P = dynamic_cast<TPlayerNew*>(FPlayer()))
    P->RefrCurrentFrame();
  else if (auto* Img = dynamic_cast<TPlayerImage*>(FPlayer()))
    Img->RefrCurrentFrame();
}

// ---- The ring ----

void TPlayerContext::ClearFrames(TColor Color) {
  // A video or photo with its own background colour overrides the colour asked for.
  if (const PPlayerItemCopy It = ItemCopy();
      It && (It->TypeItem == tiVideo || It->TypeItem == tiPhoto) && It->UseBackgroundColor)
    Color = It->BackgroundColor;
  const TColor32 Fill = Color32(Color);
  uint64_t Gen;
  {
    // The generation and both indexes change in one step under the ring lock. A decoder still
    // copying a frame for the old generation then sees the difference and gives the frame up. The
    // lock is released before the frames are locked.
    std::lock_guard<std::mutex> L(FRingLock);
    Gen = FRingGeneration.fetch_add(1) + 1;
    FIdxFramePlay = 0;
    FIdxFrameWrite = -1;
  }
  for (TFrameRec& F : FFrames) {
    TFrameLock L(F, "ClearFrames");
    // An empty picture gets the decoded size when it is known, so that there is something to fill.
    if (F.BmpOrig.Empty() && FWidth.load() > 0 && FHeight.load() > 0) F.BmpOrig.SetSize(FWidth.load(), FHeight.load());
    F.PTS = PlayersNoPTS;
    // A frame still blank in that colour from the last clear is left as it is.
    BlankOnce(F.BmpOrig, Fill, F.OrigBlank);
    if (F.BmpEff.Width() == F.BmpOrig.Width() && F.BmpEff.Height() == F.BmpOrig.Height()) {
      BlankOnce(F.BmpEff, Fill, F.EffBlank);
    } else {
      // With a different size the blank picture is copied whole. The mark is then set by hand, so
      // the next clear can skip this frame.
      F.BmpEff.Assign(F.BmpOrig);
      F.EffBlank = {F.BmpEff.ContentGeneration(), Fill};
    }
    F.processed = false;
    // Shows StoreDecodedFrame that this frame was cleared after its own write, so it leaves it
    // alone.
    F.Generation = Gen;
  }
  WakeEffectThread();
}

// Makes the ring start over and every frame be composed again, but keeps the pictures and their
// times. The new generation makes frames still being copied be refused.
void TPlayerContext::ResetProcessedFlags() {
  RefreshItemCopy();
  {
    std::lock_guard<std::mutex> L(FRingLock);
    FRingGeneration.fetch_add(1);
    FIdxFramePlay = 0;
    FIdxFrameWrite = -1;
  }
  for (TFrameRec& F : FFrames) {
    TFrameLock L(F, "ResetProcessedFlags");
    F.processed = false;
  }
  WakeEffectThread();
}

// Unlike ClearFrames, this leaves the generation and the indexes alone and uses the colour exactly
// as given, so a write in progress still counts.
void TPlayerContext::BlankFrames(TColor Color, bool AlsoEff, const char* Holder) {
  const TColor32 Fill = Color32(Color);
  for (TFrameRec& F : FFrames) {
    TFrameLock L(F, Holder);
    F.PTS = PlayersNoPTS;
    BlankOnce(F.BmpOrig, Fill, F.OrigBlank);
    if (AlsoEff) BlankOnce(F.BmpEff, Fill, F.EffBlank);
    F.processed = false;
  }
  WakeEffectThread();
}

// Prepares the composed pictures for the present frame size and item, and marks them for
// composing. The decoded pictures and the ring's indexes stay as they are.
void TPlayerContext::ResetProcessedFrames() {
  RefreshItemCopy();
  try {
    const PPlayerItemCopy It = ItemCopy();
    TPlayerCustom* P = FPlayer();
    TBitmap32 Work;
    if (P && P->Paused()) Work.SetResampler(TResampler(TResamplerClass::TDraftResampler));
    const int32_t Index = FIndexVideo.load();
    // An index outside the set counts as no item, even when an old copy is still held.
    const TThumbnailClipCopy* Item = It && Index >= 0 && Index < ItemCountOfSet() ? It.get() : nullptr;
    const TPoint Frame = SetFrameSize();
    const bool UseBack = Item && (Item->TypeItem == tiVideo || Item->TypeItem == tiPhoto) && Item->UseBackgroundColor;
    const TColor32 Blank = UseBack ? Color32(Item->BackgroundColor) : 0xFF000000u;
    const TPoint DAR = DARInfo();
    for (TFrameRec& F : FFrames) {
      TFrameLock L(F, "ResetProcessedFrames");
      // A frame of another size is cleared once it has the new one. A frame that will be composed
      // from its picture (below) is overwritten whole by the composition: clearing it first would
      // only fill memory.
      const bool Composed = Item && !F.BmpOrig.Empty();
      if (F.BmpEff.Width() != Frame.X || F.BmpEff.Height() != Frame.Y) {
        F.BmpEff.SetSize(std::max(0, Frame.X), std::max(0, Frame.Y), false);
        F.BmpEff.Clear(Blank);
      } else if (!Composed) {
        F.BmpEff.Clear(Blank);
      }
      // With a clip to compose for, every reader composes the frame from its picture before it uses
      // it (it is marked unprocessed below): only its size is made ready. Without one, the picture
      // is fitted here.
      if (!Item) {
        Work.Assign(F.BmpOrig);
        if (!_IsIMG.load() && DAR.X != 0 && DAR.Y != 0 && !F.BmpOrig.Empty()) {
          // Corrects the height for the display ratio: 720x576 shown as 16:9 should be 405 high,
          // so d is 171 and the picture is resized to 720x405. A ratio that would leave no height
          // is ignored.
          const int32_t d = F.BmpOrig.Height() - PlayersRound(double(F.BmpOrig.Width()) / DAR.X * DAR.Y);
          if (d != 0 && F.BmpOrig.Height() - d > 0)
            ResizeBitmap32(&Work, F.BmpOrig.Width(), F.BmpOrig.Height() - d, false);
        }
        if (!Work.Empty() && Frame.X > 0 && Frame.Y > 0) {
          ResizeBitmap32(&Work, Frame.X, Frame.Y, true);
          Work.SetDrawMode(dmOpaque);
          // Centred, so what the picture does not cover keeps the blank colour on both sides.
          F.BmpEff.Draw((Frame.X - Work.Width()) / 2, (Frame.Y - Work.Height()) / 2, Work);
        }
      }
      F.processed = false;
    }
  } catch (...) {
  }
  WakeEffectThread();
}

// Frees the memory of the composed pictures but keeps the decoded ones, from which
// RemakeReleasedFrames can have them made again.
void TPlayerContext::ReleaseProcessedFrames() {
  for (TFrameRec& F : FFrames) {
    TFrameLock L(F, "ReleaseProcessedFrames");
    // Set only when something was really freed; otherwise there is nothing to make again later.
    if (!F.BmpEff.Empty()) FProcessedReleased = true;
    F.BmpEff.SetSize(0, 0);
    F.processed = false;
  }
}

// Frees the decoded pictures as well. There is then nothing to compose from, so the flag is
// cleared and RemakeReleasedFrames does nothing.
void TPlayerContext::DropFramePictures() {
  for (TFrameRec& F : FFrames) {
    TFrameLock L(F, "DropFramePictures");
    F.BmpOrig.SetSize(0, 0);
    F.BmpEff.SetSize(0, 0);
    F.processed = false;
  }
  FProcessedReleased = false;
}

void TPlayerContext::RemakeReleasedFrames() {
  if (!FProcessedReleased) return;
  FProcessedReleased = false;
  ResetProcessedFrames();
}

// Puts the player's present frame at the play index without moving the ring. Without a usable
// frame everything stays as it is.
void TPlayerContext::InitCurrFrame() {
  // Read before the frame is locked: the ring lock is taken before a frame's lock and not while
  // one is held, and the reverse order could deadlock with AdvancePlayFrame.
  const int32_t Play = IdxFramePlay();
  TPlayerCustom* P = FPlayer();
  if (!P) return;
  const QImage Current = P->CurrentFrame();
  if (Current.isNull() || Current.width() <= 0 || Current.height() <= 0) return;
  TFrameRec& F = FFrames[size_t(Play)];
  TFrameLock L(F, "InitCurrFrame");
  SlotCopyFrame(Current, F.BmpOrig);
  F.PTS = P->CurrentPTS();
  F.processed = false;
  WakeEffectThread();
}

// Moves the play index to the last frame due at APTS. From 0 with 40000, 80000 and 120000 waiting,
// the time 100000 leads to 80000, since 120000 is not due yet. That is two moves, and one frame,
// 40000, counts as passed over. A negative MaxDropped sets no limit.
void TPlayerContext::AdvancePlayFrame(int64_t APTS, int32_t MaxDropped, bool TakeWriteFrame, const char* Holder) {
  std::lock_guard<std::mutex> L(FRingLock);
  int32_t Dropped = 0;
  // Every move of the play index; the frames moved over after the first were never shown.
  int32_t Moves = 0;
  // Its destructor adds up the moves on every way out of the loop. It is declared after the lock,
  // so it runs while the lock is still held.
  struct TCount {
    std::atomic<int64_t>& Total;
    const int32_t& Moves;
    ~TCount() {
      if (Moves > 1) Total += Moves - 1;
    }
  } Count{FPassedOver, Moves};
  for (int32_t Pass = 0; Pass < PlayersRingSize; ++Pass) {
    const int32_t j = (FIdxFramePlay + 1) % PlayersRingSize;
    const int64_t PJ = FFrames[size_t(j)].PTS.load();
    // The next frame is empty or not yet due, so the index stays, unless the time matches exactly.
    if (PJ == PlayersNoPTS || PJ >= APTS) {
      if (PJ == APTS) {
        FIdxFramePlay = j;
        ++Moves;
      }
      return;
    }
    // The frame at the write index may be about to be overwritten, so it is taken only if the
    // caller asks for it, and the search ends there either way.
    if (j == FIdxFrameWrite) {
      if (TakeWriteFrame) {
        FIdxFramePlay = j;
        ++Moves;
      }
      return;
    }
    if (MaxDropped >= 0 && Dropped >= MaxDropped) return;
    {
      // The frame left behind is emptied, which lets the decoder see its place as free.
      TFrameRec& F = FFrames[size_t(FIdxFramePlay)];
      TFrameLock FL(F, Holder);
      F.processed = false;
      F.PTS = PlayersNoPTS;
    }
    FIdxFramePlay = j;
    ++Dropped;
    ++Moves;
  }
}

// Copies a decoded frame into the ring and gives its place in Written, or -1 when it is refused.
// The copying runs without the ring lock, so readers are not held up; the generation is compared
// afterwards to see whether the ring was emptied meanwhile.
bool TPlayerContext::StoreDecodedFrame(const QImage& ABitmap, int64_t APTS, int32_t& Written) {
  Written = -1;
  const int32_t Index = FIndexVideo.load();
  const PPlayerItemCopy It = ItemCopy();
  if (Index < 0 || !It) return false;
  if (Index >= ItemCountOfSet()) return false;
  TPlayerCustom* P = FPlayer();
  const bool Paused = P && P->Paused();
  {
    std::lock_guard<std::mutex> L(FRingLock);
    if (Paused && APTS < FFrames[size_t(FIdxFramePlay)].PTS.load()) return false;  // a late frame while paused
  }
  // Frames before the cut are refused, with one frame of tolerance. For a cut at 2,000 ms and
  // frames of 40,000 microseconds, 1,960,000 is accepted and 1,959,999 is not.
  if (It->TypeItem == tiVideo && P && APTS < It->CutBegin * 1000 - P->FrameDuration()) return false;
  uint64_t Gen;
  int32_t W;
  {
    std::lock_guard<std::mutex> L(FRingLock);
    Gen = FRingGeneration.load();
    // The first frame since the ring was emptied: playing and writing both start at place 0.
    if (FIdxFrameWrite < 0) {
      {
        TFrameLock FL(FFrames[0], "PlayerVideoHookEvent 1");
        FFrames[0].PTS = PlayersNoPTS;
      }
      FIdxFramePlay = 0;
      FIdxFrameWrite = 0;
    }
    W = FIdxFrameWrite;
    const int64_t Held = FFrames[size_t(W)].PTS.load();
    // Full means that the write index has come round to the play index and the frame there still
    // has its time. While paused, a frame no newer than the held one replaces it in place, and the
    // play index stays.
    if (Held != PlayersNoPTS && !(APTS <= Held && Paused) && W == FIdxFramePlay) {
      // The ring is full: the oldest frame goes.
      const int32_t Next = (W + 1) % PlayersRingSize;
      TFrameLock FL(FFrames[size_t(Next)], "PlayerVideoHookEvent 1");
      FIdxFramePlay = Next;
      ++FRingOverflow;
    }
  }
  // Called with neither the ring nor a frame locked, so it can itself empty the ring at this
  // point.
  if (const auto Seam = BeforeFrameWrite) Seam(W);
  {
    TFrameRec& F = FFrames[size_t(W)];
    TFrameLock FL(F, "PlayerVideoHookEvent 2");
    // ClearFrames changes the generation before it locks any frame. So either the change is seen
    // here, or the clear comes after this write and blanks it.
    if (FRingGeneration.load() != Gen) return false;
    SlotCopyFrame(ABitmap, F.BmpOrig);
    F.PTS = APTS;
    F.processed = false;
    F.Generation = Gen;
  }
  std::lock_guard<std::mutex> L(FRingLock);
  // The write index moves, and the frame counts as stored, only if the ring is still the one the
  // frame was meant for.
  if (FRingGeneration.load() == Gen) {
    FIdxFrameWrite = (W + 1) % PlayersRingSize;
    FWrittenSinceOpen = true;
    Written = W;
    if (FEffectThread) FEffectThread->Wake();
    return true;
  }
  // The ring was emptied while the frame was copied: the frame must not appear.
  TFrameRec& F = FFrames[size_t(W)];
  TFrameLock FL(F, "PlayerVideoHookEvent 2");
  // A frame with another generation has been cleared or written again since, and must be left
  // alone.
  if (F.Generation == Gen) {
    F.PTS = PlayersNoPTS;
    F.processed = false;
  }
  return false;
}

// Replaces the picture of a frame stored earlier, at the place StoreDecodedFrame gave in Written.
// If the place was emptied or reused since, the generation or the time differs and nothing is
// written.
void TPlayerContext::RewriteFrame(int32_t Index, const QImage& ABitmap, int64_t APTS) {
  if (Index < 0 || Index >= PlayersRingSize) return;
  TFrameRec& F = FFrames[size_t(Index)];
  TFrameLock FL(F, "PlayerVideoHookEvent 2");
  if (F.Generation != FRingGeneration.load() || F.PTS.load() != APTS) return;
  SlotCopyFrame(ABitmap, F.BmpOrig);
  F.processed = false;
  WakeEffectThread();
}

// ---- Item and player ----

void TPlayerContext::Stop(bool AWait) {
  // Cleared before the player stops: frames and sound that still arrive during the stop find the
  // index at -1 and are ignored.
  FIndexVideo = -1;
  FVideoItem = nullptr;
  if (TPlayerCustom* P = FPlayer()) P->Stop(AWait);
}

// The copy is renewed first because the correction is loaded from the copy, not from the live
// item.
void TPlayerContext::QtEffectsInvalidate() {
  RefreshItemCopy();
  if (const PPlayerItemCopy It = ItemCopy()) LoadColourCorrection(*It);
}

// Loads under the effects' own lock, so nobody who takes it sees them half loaded. A video without
// correction data clears them, or the previous clip's correction would stay in force.
void TPlayerContext::LoadColourCorrection(const TThumbnailClipCopy& Item) {
  if (Item.TypeItem != tiVideo) return;
  std::lock_guard<std::recursive_mutex> L(FEffectsQt->CS());
  if (!Item.EffectsQtData.isEmpty())
    FEffectsQt->LoadFromString(Item.EffectsQtData);
  else
    FEffectsQt->Clear(true, true, true);
}

void TPlayerContext::AudioGainHook(TObject*, int64_t APTS, uint8_t* ASample, int32_t ASize, int32_t, int32_t) {
  if (!ASample || ASize < 2 || FIndexVideo.load() < 0) return;
  const PPlayerItemCopy It = ItemCopy();
  // A gain of 1 or less leaves the samples untouched; the negated test also turns away NaN.
  if (!It || It->TypeItem != tiVideo || !(It->GainVolume > 1.0)) return;
  const int32_t V = It->Envelope ? It->Envelope->GetVolume(APTS / 1000) : 100;
  // The size is in bytes and the samples have 16 bits, hence the division by 2. The envelope is a
  // percentage: a gain of 1.5 with the envelope at 80 multiplies by 1.2.
  VideoLayerGainSamples(reinterpret_cast<int16_t*>(ASample), ASize / 2, It->GainVolume * V / 100.0);
}
