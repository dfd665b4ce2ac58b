// Players: the project preview engine. TPlayers plays the storyboard item after item through three
// player slots (TPlayerContext). A slot opens one storyboard item in the new-back-end player (videos
// and DVD titles) or in the image player (photos, slides, titles), keeps the item's effect chain,
// colour correction and transition mask, and fills a ring of five decoded frames from its player's
// frame hook; FrameApplyEffects composes a ring frame at the preview's frame size. The set answers
// the storyboard's time questions, starts and pauses playback and handles the players' events.
//
// The sources are split by area: PlayersSlot.cpp (the slot, its ring and its audio gain),
// PlayersOpen.cpp (opening an item, the filter text, the background loader), PlayersCompose.cpp
// (frame composition and the transition mask), PlayersSet.cpp (the set: lookups, time mapping,
// settings), PlayersEvents.cpp (playback control and the players' events), PlayersPrepare.cpp
// (preparing the next slots and switching the main slot), PlayersSeek.cpp (seeking and the seek
// requests of other threads) and PlayersEffectThread.cpp (each slot's frame effect thread and still
// composer).
//
// Threads. The set and its slots are made, driven and destroyed on the user-interface thread. The
// players raise their state, position, file-open and open-failed events there (posted); their frame
// and sound hooks run on the players' own threads, and so does the set's OnVideoHook. A slot's
// background loader opens an item on a thread of its own, its effect thread composes the decoded
// frames ahead of the view, and its still composer the standing frame the view asks for. No worker
// reads a TVideoItem or the storyboard: each slot keeps a copy of what opening, composing and the
// hooks read of its item (ItemCopy), taken on the user-interface thread when the item is opened and
// whenever the owner says the storyboard changed (TPlayers::StoryboardChanged). No worker waits for
// the user-interface thread. Stop and every destructor return within a second.
//
// Locks, outermost first: the set's view lock (CS_TimerView), a slot's ring mutex (the two ring
// indices and the ring generation, held for index arithmetic only), one ring frame's lock (its
// bitmaps, PTS and processed flag; PTS and processed are also compared without it), the effect
// chain's lock, the colour correction's lock, the slot's mask mutex. Nothing waits for a player while
// it holds a frame lock, the ring mutex or the mask mutex.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QThread>
#include <array>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/media/OldBackend.h"
#include "engine/project/StoryboardThumbnails.h"
#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"

class IStoryboard;
class QObject;
class QTimer;
class QWidget;
class TRenderTargetWidget;
class TVideoEffectsManager;
class TVideoItem;
class TVlmQtEffects;
class TPlayers;
class TPlayerContext;
class TLoadVideoTherad;
class TFrameApplyEffectsTherad;
class TSeekTherad;

// The player library's marker of a missing time stamp; a ring frame holding it is empty.
inline constexpr int64_t PlayersNoPTS = INT64_MIN;
// The frames of a slot's ring.
inline constexpr int32_t PlayersRingSize = 5;

// What a slot's workers read of its item (see CopyClipForWorkers), shared read-only.
using PPlayerItemCopy = std::shared_ptr<const TThumbnailClipCopy>;

// One frame of a slot's ring. The bitmaps are touched, and PTS, processed and Generation changed,
// only under FCS; PTS and processed are atomics so that the writer and the display side may compare
// them without the lock when they choose a frame.
struct TFrameRec {
  TBitmap32 BmpOrig;  // the raw decoded frame as the player delivered it
  std::recursive_mutex FCS;
  std::atomic<int64_t> PTS{PlayersNoPTS};
  TBitmap32 BmpEff;  // the composed frame, at the set's frame size
  std::atomic<bool> processed{false};
  // The operation that holds FCS (diagnosis only); null when free.
  std::atomic<const char*> FCS_WorkPrc{nullptr};
  // The ring generation the frame was last written in (under FCS).
  uint64_t Generation = 0;
  // The colour a bitmap was last blanked to, with its content generation right after: while the two
  // still match, the bitmap holds that colour alone and a blank of the same colour has nothing to do.
  struct TBlankMark {
    uint64_t Generation = 0;
    TColor32 Fill = 0;
  } OrigBlank, EffBlank;
};
using PFrameRec = TFrameRec*;
using TFrames = std::array<TFrameRec, PlayersRingSize>;

// Holds a ring frame's lock and names its holder meanwhile.
class TFrameLock {
public:
  TFrameLock(TFrameRec& Frame, const char* Holder) : FFrame(Frame) {
    FFrame.FCS.lock();
    FSaved = FFrame.FCS_WorkPrc.exchange(Holder);
  }
  ~TFrameLock() {
    FFrame.FCS_WorkPrc.store(FSaved);
    FFrame.FCS.unlock();
  }
  TFrameLock(const TFrameLock&) = delete;
  TFrameLock& operator=(const TFrameLock&) = delete;

private:
  TFrameRec& FFrame;
  const char* FSaved = nullptr;
};

// A slot's transition mask: the style number it was built for (-1 for none) and the grey picture
// (8 bits a pixel, Format_Grayscale8; null for none), handed out read-only.
struct TTransitionData {
  int32_t TransitionIndex = -1;
  std::shared_ptr<const QImage> TransitionMask;
};

// The position call a seek prepares: TpCall 0 calls the player's own position handler, 1 the set's
// PlayerPositionEvent.
struct TCallOnPositionRec {
  int32_t TpCall = 0;
  TPlayerCustom* Player = nullptr;
  int64_t PTS = 0;
};

// The set's own events (the others are the players': TPlayers::TPlayStateEvent and so on).
using TChangeFilePlayIndexEvent = std::function<void(int32_t Index)>;
using TChangePlayerEvent = std::function<void(TPlayerContext* OldPlayerContext, TPlayerContext* NewPlayerContext)>;

// ---- Helpers of the slot, shared with the tests ----

// The video filter text of an item: brightness, contrast, saturation and hue ("eq=..., hue=..." in
// the program's number format with "." as decimal separator, or the DVD's "nativeeq=..., nativehue=...,
// scale=W:H"), "yadif, " in front for an interlaced video with Deinterlace, the scale part for a
// decode at most MaxHeight high, and " deshake" for a stabilised video. FrameWidth_ and FrameHeight_:
// the slot's size of the open.
QString PlayerContextVideoFilters(const TThumbnailClipCopy& Item, bool DVD, bool Deinterlace, int32_t FrameWidth_,
                                  int32_t FrameHeight_, int32_t MaxHeight);
// The largest picture a photo is decoded at: its own size, divided by 2, 4 or 8 beyond 7680 x 4320;
// for a picture whose size cannot be read, 3840 wide (or 2160 high) at the item's proportions, and
// 3840 x 2160 when the item states none.
TPoint PlayerContextPhotoLimit(const TThumbnailClipCopy& Item);
// The output height of the image player for an item shown in a Frame-sized preview, a slot height of
// FrameHeight_ and a chain turned by Angle.
int32_t PlayerContextImageFilterHeight(const TThumbnailClipCopy& Item, TPoint Frame, int32_t FrameHeight_,
                                       int32_t Angle);
// The crop rectangle of a W x H picture: the item's crop (X, Y rounded, W, H truncated) scaled from its
// source size and clipped to the picture; empty for no crop, a source size with a zero term or nothing
// of the picture left.
TRect PlayerContextCropRect(const TCropInfo& Crop, int32_t W, int32_t H);

// ---- The background loader ----

// Opens an item in a slot on a thread of its own, after any open of that slot has ended: up to three
// tries 50 ms apart, then, for a video trimmed at its start, a seek to the cut. A slot owns at most
// one; cancelling (a new open of the slot, the slot's destruction, the set's Stop) ends it between
// steps, and its destructor cancels and joins it.
class TLoadVideoTherad {
public:
  // Starts at once. Item: the copy the starter took of VideoItem on the user-interface thread.
  TLoadVideoTherad(TPlayerContext* PlayerContext, TVideoItem* VideoItem, PPlayerItemCopy Item, int32_t IndexVideo,
                   int32_t Width, int32_t Height);
  ~TLoadVideoTherad();
  TLoadVideoTherad(const TLoadVideoTherad&) = delete;
  TLoadVideoTherad& operator=(const TLoadVideoTherad&) = delete;

  void Cancel();
  bool Cancelled() const { return FCancelled.load(); }
  bool Finished() const { return FFinished.load(); }
  // Whether the last try opened the item.
  bool Opened() const { return FOpened.load(); }
  std::thread::id ThreadId() const { return FThread.get_id(); }

  static constexpr int32_t OpenTries = 3;
  static constexpr int32_t OpenRetryPauseMs = 50;

private:
  friend class TPlayerContext;
  void Execute();

  TPlayerContext* FPlayerContext;
  TVideoItem* FVideoItem;
  PPlayerItemCopy FItem;
  int32_t FIndexVideo;
  int32_t FWidth;
  int32_t FHeight;
  std::atomic<bool> FCancelled{false};
  std::atomic<bool> FFinished{false};
  std::atomic<bool> FOpened{false};
  std::thread FThread;
};

// ---- The frame effect thread of a slot ----

// Composes the decoded frames waiting in its slot's ring ahead of the view, at idle priority: while
// the slot's player plays, one frame per cycle, the frames still to come first (once it plays again
// after standing, every pending frame in ring order from the play frame); while it stands, nothing.
// It never touches the frame at the write
// index and never calls the user-interface thread: while the chain has a time-dependent effect, or
// the image player animates layers, the frames are left to the view tick, and the thread waits for
// the next change. Between cycles it sleeps on a condition variable that every change it looks at
// wakes (Wake: a decoded frame, the player's state, the chain, Pause_, Resume_, Stop). With two
// processors or fewer it ends at once.
class TFrameApplyEffectsTherad : public QThread {
public:
  // Starts at once. ProcessorCount: the machine's processors (<= 0: ask the system).
  TFrameApplyEffectsTherad(TPlayerContext* PlayerContext, int32_t ProcessorCount);
  // Stops the thread and waits for it.
  ~TFrameApplyEffectsTherad() override;

  void Stop();
  void Pause_();
  void Resume_();
  bool Paused() const { return FPaused.load(); }
  // Something the thread looks at changed.
  void Wake();
  // Frames composed on this thread so far.
  int64_t ComposedFrames() const { return FComposed.load(); }
  // The changes so far, and the count the thread had seen when it last went to sleep with nothing to
  // do (tests wait until the second reaches a value of the first).
  uint64_t Changes() const;
  uint64_t IdleAt() const;
  // Whether the thread ended without work (two processors or fewer).
  bool EndedAtOnce() const { return FEndedAtOnce.load(); }

  // The processor count new slots hand their threads (0: the system's); for the tests.
  static std::atomic<int32_t> ProcessorCountOverride;
  // Test seam: called on the thread with each ring index it composed (set it while the thread sleeps
  // or is paused).
  std::function<void(int32_t Index)> OnComposed;

protected:
  void run() override;

private:
  // One cycle; False when it found nothing to do.
  bool Cycle();
  // Composes ring frame Idx when it is still pending; True when it did.
  bool ApplyFrameEffects(int32_t Idx);
  bool WaitForChange(uint64_t Seen);

public:
  // Whether C's frames are the view's to compose: its chain depends on the view's time, or its image
  // player animates layers.
  static bool LeftToView(TPlayerContext& C, TPlayerCustom* P);

private:
  TPlayerContext* FPlayerContext;
  int32_t FProcessorCount;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FPaused{false};
  std::atomic<bool> FEndedAtOnce{false};
  bool FWasStanding = true;  // the thread's own
  std::atomic<int64_t> FComposed{0};
  mutable std::mutex FWakeLock;  // guards FChanges, FIdleAt and FRunEnded
  std::condition_variable FWakeUp;
  uint64_t FChanges = 0;
  uint64_t FIdleAt = 0;
  bool FRunEnded = false;  // also guarded by FWakeLock
};

// ---- A slot ----

class TPlayerContext : public TObject {
public:
  // Slot Index of Owner (may be null: a slot of no set, whose players keep their own handlers). The
  // hidden output panel is made on Parent.
  TPlayerContext(QWidget* Parent, TPlayers* Owner, int32_t Index);
  ~TPlayerContext() override;
  QString ClassName() const override { return QStringLiteral("TPlayerContext"); }

  // The serving player: the image player for photos, slides and titles, the old back-end's player
  // for a DVD title, else the new-back-end player (which plays a DVD title too, its filter text
  // translated, when the old back-end's library gave no player).
  TPlayerCustom* FPlayer() const;
  TPlayerCustom* GetFPlayer() const { return FPlayer(); }
  TPlayerNew* PlayerNew() const { return _FFPlayerNew.get(); }
  TPlayerImage* PlayerImage() const { return _FFPlayerImg.get(); }
  // The old back-end's player, null when its library gave none. It delivers no sound samples, so a
  // DVD title plays at the clip's volume without the gain hook's envelope.
  TPlayerOld* PlayerOld() const { return _FFPlayerOld.get(); }
  // The slot's players: the new-back-end player, the image player and the old player when there is one.
  std::vector<TPlayerCustom*> Players() const;
  TRenderTargetWidget* PlayPanel() const { return FPlayPanel.data(); }
  TPlayers* PlayersClass() const { return FPlayersClass; }
  int32_t SlotIndex() const { return FSlotIndex; }
  // Whether Sender is one of the slot's players or the pack inside the new-back-end player.
  bool OwnsPlayer(const TObject* Sender) const;

  // The current background load was cancelled (False without a load).
  bool StopLoad() const;
  bool isReady() const { return _isReady.load(); }
  void SetisReady(bool Value);
  bool isOpening() const { return _isOpening.load(); }
  int32_t IndexVideo() const { return FIndexVideo.load(); }
  // The slot's item, unchanged, now stands at Index.
  void FollowItemTo(int32_t Index) { FIndexVideo = Index; }
  TVideoEffectsManager* EffectsManager() const { return FEffectsManager.get(); }
  TVlmQtEffects* EffectsQt() const { return FEffectsQt.get(); }
  int32_t Width() const { return FWidth.load(); }
  void SetWidth(int32_t Value) { FWidth = Value; }
  int32_t Height() const { return FHeight.load(); }
  void SetHeight(int32_t Value) { FHeight = Value; }
  int32_t FrameWidth_() const { return FFrameWidth_.load(); }
  int32_t FrameHeight_() const { return FFrameHeight_.load(); }
  TPoint DARInfo() const;
  TPoint OrigDARInfo() const;
  int64_t CurrentPTS() const { return _CurrentPTS.load(); }
  void SetCurrentPTS(int64_t Value) { _CurrentPTS = Value; }
  int32_t IdxFramePlay() const;
  void SetIdxFramePlay(int32_t Value);
  int32_t IdxFrameWrite() const;
  void SetIdxFrameWrite(int32_t Value);
  bool OpenVideoFlag() const { return FOpenVideoFlag.load(); }
  bool IsDVD() const { return _IsDVD.load(); }
  bool IsIMG() const { return _IsIMG.load(); }
  bool FileSuccessfullyLoaded() const { return FFileSuccessfullyLoaded.load(); }
  TVideoItem* VideoItem() const { return FVideoItem.load(); }
  // The copy of the item that opening, composing and the hooks read (null before the first open).
  PPlayerItemCopy ItemCopy() const;
  TFrameRec& Frame(int32_t Index) { return FFrames[static_cast<size_t>(Index)]; }
  TFrames& Frames() { return FFrames; }
  // The transition mask (null for none) and the style it was built for.
  std::shared_ptr<const QImage> TransitionMask() const;
  std::shared_ptr<const QImage> GetTransitionMask() const { return TransitionMask(); }
  int32_t TransitionIndex() const;
  // How many times a mask picture was read (a missing one included).
  int32_t MaskPictureReads() const { return FMaskReads.load(); }
  // The old player's SDL copy: its library needs none, so these stay empty.
  QString SDLLibNameNew, SDLLibNameOld;

  // ---- The ring ----
  // Empties the ring: every frame sized to Width x Height when it has no size yet, filled with Color
  // (the item's background colour for a video or photo that uses one), both bitmaps alike, play index
  // 0, write index -1. A frame the hook was writing meanwhile never appears.
  void ClearFrames(TColor Color);
  // Marks every frame for recomposition; play index 0, write index -1.
  void ResetProcessedFlags();
  // Recomposes every frame at once without effects (aspect, crop, fit), for feedback after a setting
  // changed; the effects follow at the frame's next composition.
  void ResetProcessedFrames();
  // Gives the processed pictures' memory back while a video is saved: every frame's BmpEff is
  // emptied under its lock (processed cleared; BmpOrig stays). RemakeReleasedFrames composes them
  // again from BmpOrig as ResetProcessedFrames does, when a release emptied one.
  void ReleaseProcessedFrames();
  void RemakeReleasedFrames();
  // Forgets the pictures the ring holds (both bitmaps of every frame emptied under its lock,
  // processed cleared): nothing of them is shown or recomposed again.
  void DropFramePictures();
  // Copies the serving player's current picture into the play frame.
  void InitCurrFrame();
  // The display side: moves the play index towards the frame due at APTS, emptying the frames it
  // passes under their locks (Holder names it), at most MaxDropped frames (-1: no limit). Reaching the
  // write index stops the advance, or, with TakeWriteFrame, makes it the play frame.
  void AdvancePlayFrame(int64_t APTS, int32_t MaxDropped, bool TakeWriteFrame, const char* Holder);
  // Counts for the benchmarks, never reset: frames the display side passed over without showing
  // them (each advance's frames after the first, which the last view tick showed), and stored frames
  // that a full ring pushed out unshown.
  int64_t PassedOverFrames() const { return FPassedOver.load(); }
  int64_t RingOverflowFrames() const { return FRingOverflow.load(); }
  // Empties every frame (PTS none, BmpOrig, and BmpEff with AlsoEff, filled with Color, processed
  // cleared) under their locks; the indices stay.
  void BlankFrames(TColor Color, bool AlsoEff, const char* Holder);
  // The frame hook's part: stores a decoded frame. False when it was not stored.
  bool StoreDecodedFrame(const QImage& ABitmap, int64_t APTS, int32_t& Written);
  // Copies ABitmap into frame Index again when no ClearFrames came between (the hook's update).
  void RewriteFrame(int32_t Index, const QImage& ABitmap, int64_t APTS);
  // Whether a frame of the current open was written.
  bool FramesWrittenSinceOpen() const { return FWrittenSinceOpen.load(); }
  // Test seam: called on the hook's thread with the frame the hook chose, before it takes its lock.
  std::function<void(int32_t Index)> BeforeFrameWrite;

  // ---- Item and player ----
  // Forgets the item and stops the serving player.
  void Stop(bool AWait);
  // Reloads the colour correction from the item copy.
  void QtEffectsInvalidate();
  // Opens VideoItem paused at its start (user-interface thread): True on success. A background load
  // of the slot is cancelled and waited for first.
  bool OpenFile(TVideoItem* VideoItem, int32_t AIndexVideo, int32_t AWidth, int32_t AHeight);
  // Reopens the item and returns to the same time stamp.
  void ReLoadFile();
  // Rebuilds the serving player's filter text (and the image player's output height) from the item.
  void UpdateVideoFilters();
  // Hands a command to the running filters of the serving decoding player (TFFPlayer's
  // SendFilterCommand); false when the slot plays no file through one or its graph lacks Target.
  bool SendFilterCommand(const QString& Target, const QString& Command, const QString& Arg);
  // Composes one ring frame; the caller holds its lock and sets processed afterwards.
  void FrameApplyEffects(PFrameRec& FrameRec);
  // Composes ring frame F when it is decoded and not composed yet, and marks it composed (the caller
  // holds its lock): True when F is composed, False when it is not decoded yet.
  bool ComposeDue(TFrameRec& F);
  // Builds the transition mask when the item's style needs one that is not built yet (any thread).
  void UpdateTransitionMask();
  // Takes the item copy again from the storyboard (user-interface thread).
  void RefreshItemCopy();
  // The serving player (the decoding one or the image player) hands its current picture on again
  // through its frame hook, so the ring gets it with the item's present settings (censorship
  // areas, background blur) without a seek (user-interface thread).
  void RefrCurrentFrame();
  // The audio gain hook of the new-back-end player.
  void AudioGainHook(TObject* Sender, int64_t APTS, uint8_t* ASample, int32_t ASize, int32_t ASampleRate,
                     int32_t AChannels);

  // ---- Background loading ----
  // Starts loading VideoItem into the slot on a loader thread (user-interface thread); a load already
  // running is cancelled and waited for first.
  void StartLoad(TVideoItem* VideoItem, int32_t IndexVideo, int32_t Width, int32_t Height);
  // Cancels the load and waits for its thread (not from the loader itself).
  void CancelLoad();
  // Cancels the load without waiting for it.
  void AbandonLoad();
  TLoadVideoTherad* LoadVideoTherad() const;

  // ---- The frame effect thread ----
  TFrameApplyEffectsTherad* EffectThread() const { return FEffectThread.get(); }
  // Wakes the effect thread (a change it looks at).
  void WakeEffectThread();

  // ---- The still composer ----
  // A standing preview's new frame is composed beside the user-interface thread, on a thread of the
  // slot's own (started on first use, at normal priority and with any number of processors), so the
  // window answers while it is made. ComposeStill hands it ring frame Idx: the thread composes it
  // when it is decoded and not composed yet (under its lock, as the view would), then calls Done
  // there, composed or found composed already. False, and Done dropped, while an earlier frame is
  // still being composed or when the frame's chain is the view's (see
  // TFrameApplyEffectsTherad::LeftToView). A compose that fails calls no Done: the view's own tick
  // comes back to the frame, as it does when its own compose fails.
  bool ComposeStill(int32_t Idx, std::function<void()> Done);
  // Whether a frame taken by ComposeStill has not had its Done (or its failure) yet.
  bool ComposingStill() const;

private:
  friend class TLoadVideoTherad;
  friend class TPlayers;

  // The copy of VideoItem (clip frame Index's envelope when that frame holds it), after the item
  // writes a copy implies: the crop's source size and a photo's original size filled in.
  static PPlayerItemCopy MakeItemCopy(TVideoItem* VideoItem, IStoryboard* Board, int32_t Index);
  void SetItemCopy(PPlayerItemCopy Copy);
  // The open itself, on the user-interface thread or the loader's.
  bool OpenFileWith(TVideoItem* VideoItem, PPlayerItemCopy Item, int32_t AIndexVideo, int32_t AWidth, int32_t AHeight,
                    const TLoadVideoTherad* Loader);
  void ApplyVideoFilters(const TThumbnailClipCopy& Item);
  void LoadEffectChain(const TThumbnailClipCopy& Item, int32_t AWidth, int32_t AHeight);
  void LoadColourCorrection(const TThumbnailClipCopy& Item);
  // Aborts the player's seek and waits (bounded) until it no longer seeks.
  void AbortSeekAndWait(TPlayerCustom* Player);
  void PutHandlers(TPlayerCustom* Player, bool Clear);
  // Sets _isReady, waking a loader that waits for the slot.
  void SetReady(bool Value);
  void SetOpening(bool Value);
  bool LoadCancelledFor(const TLoadVideoTherad* Loader) const;
  // The loader's wait: until no open of the slot runs or the load is cancelled; False when cancelled.
  bool WaitForOpenEnd(const TLoadVideoTherad* Loader);
  // Waits Ms or until the load is cancelled; False when cancelled.
  bool LoaderPause(const TLoadVideoTherad* Loader, int32_t Ms);
  // The set's frame size (800 x 450 for a slot of no set).
  TPoint SetFrameSize() const;
  int32_t ItemCountOfSet() const;
  // Composition parts.
  void ComposeEffects(TBitmap32& W, int64_t PTS);
  void BuildTransitionMask(const TThumbnailClipCopy& Item, int32_t Style, int32_t MaskWidth, int32_t FrameHeight);

  TPlayers* FPlayersClass;
  int32_t FSlotIndex;
  std::unique_ptr<TPlayerNew> _FFPlayerNew;
  std::unique_ptr<TPlayerImage> _FFPlayerImg;
  std::unique_ptr<TPlayerOld> _FFPlayerOld;  // made with the slot; null without the old library's player
  QPointer<TRenderTargetWidget> FPlayPanel;
  std::atomic<bool> _isReady{false};
  std::atomic<bool> _isOpening{false};
  std::atomic<int32_t> FIndexVideo{-1};
  std::unique_ptr<TVideoEffectsManager> FEffectsManager;
  std::atomic<int32_t> FFrameWidth_{100};
  std::atomic<int32_t> FFrameHeight_{100};
  std::atomic<int32_t> FWidth{0};
  std::atomic<int32_t> FHeight{0};
  std::atomic<int64_t> FDARInfo{(int64_t(1) << 32) | 1};  // X in the high half, Y in the low
  std::atomic<int64_t> FOrigDARInfo{(int64_t(1) << 32) | 1};
  std::atomic<int64_t> _CurrentPTS{0};
  std::atomic<bool> FOpenVideoFlag{false};
  std::atomic<bool> _IsDVD{false};
  std::atomic<bool> _IsIMG{false};
  std::atomic<bool> FFileSuccessfullyLoaded{false};
  std::atomic<TVideoItem*> FVideoItem{nullptr};
  std::unique_ptr<TVlmQtEffects> FEffectsQt;

  mutable std::mutex FItemLock;  // guards FItem
  PPlayerItemCopy FItem;

  mutable std::mutex FMaskLock;  // guards FTransitionData and the missing-picture memo
  TTransitionData FTransitionData;
  int32_t FMissingMaskStyle = -1;
  int32_t FMissingMaskWidth = -1;
  std::atomic<int32_t> FMaskReads{0};

  // The ring mutex: the two indices and the generation (also readable without it).
  mutable std::mutex FRingLock;
  int32_t FIdxFramePlay = 0;
  int32_t FIdxFrameWrite = -1;
  std::atomic<uint64_t> FRingGeneration{1};
  std::atomic<bool> FWrittenSinceOpen{false};
  TFrames FFrames;
  bool FProcessedReleased = false;  // the UI thread's: a release emptied a processed frame
  std::atomic<int64_t> FPassedOver{0};
  std::atomic<int64_t> FRingOverflow{0};

  // Guards the loader, the opener's thread and the load waits.
  mutable std::mutex FLoadLock;
  std::condition_variable FLoadWake;
  std::unique_ptr<TLoadVideoTherad> FLoader;
  std::thread::id FOpenerThread;

  // Made last, stopped and joined first.
  std::unique_ptr<TFrameApplyEffectsTherad> FEffectThread;
  struct TStillComposer;
  // Ends the composer where its type is whole (the slot's other files see only its name).
  struct TStillComposerEnd {
    void operator()(TStillComposer* Composer) const;
  };
  std::unique_ptr<TStillComposer, TStillComposerEnd> FStillComposer;  // stopped and joined first as well
};

// ---- The seek requests of other threads ----

// Hands a seek request to the user-interface thread: StartSeek records it and posts its run, which
// calls the set's Seek there (waiting for its end), unless the seek timer is enabled by then (the
// request is dropped) or SeekAbort cleared it; while a seek runs, the run is posted again 5 ms later.
// No thread of its own: nothing waits for the user-interface thread.
class TSeekTherad {
public:
  explicit TSeekTherad(TPlayers* APlayers) : Players(APlayers) {}
  TSeekTherad(const TSeekTherad&) = delete;
  TSeekTherad& operator=(const TSeekTherad&) = delete;

  // Any thread. AWaitForSeekEnd is recorded as True whatever it says: the run always waits.
  void StartSeek(int64_t APTS, bool AWaitForSeekEnd, bool APrepareNextPlayer);
  bool StartSeekState() const { return FStartSeek.load(); }
  void ClearRequest() { FStartSeek = false; }
  void Stop() { FStop = true; }
  // How many requests reached the set's Seek (tests).
  int32_t Runs() const { return FRuns.load(); }

private:
  void Execute();

  std::atomic<bool> FStop{false};
  std::atomic<bool> FStartSeek{false};
  std::atomic<bool> FWait{true};
  std::atomic<bool> FPrepareNextPlayer{true};
  std::atomic<int64_t> FSeekPosition{0};
  std::atomic<int32_t> FRuns{0};
  TPlayers* Players;
};

// ---- The set ----

class TPlayers : public TObject {
public:
  using TPlayStateEvent = TPlayerCustom::TPlayStateEvent;
  using TPositionEvent = TPlayerCustom::TPositionEvent;
  using TFileOpenEvent = TPlayerCustom::TFileOpenEvent;
  using TVideoHookEvent = TPlayerCustom::TVideoHookEvent;

  // Parent: the player panel the slots put their hidden output panels on (may be null); TimeLine:
  // the storyboard (not owned).
  TPlayers(QWidget* Parent, IStoryboard* TimeLine);
  ~TPlayers() override;
  QString ClassName() const override { return QStringLiteral("TPlayers"); }

  // Puts the set's handlers back on every player of every slot.
  void SetDefProcEvents();
  // The storyboard changed (items added, removed or edited): the slots take their item copies again.
  void StoryboardChanged();

  // ---- Lookups ----
  int32_t Count() const { return 3; }
  TPlayerContext* GetPlayerContext(int32_t Index) const;
  // The main slot when its serving player is Player, else the first slot whose serving player it is.
  TPlayerContext* GetPlayerContext(const TObject* Player) const;
  TPlayerContext* GetPlayerContextByPlayer(const TObject* Player) const { return GetPlayerContext(Player); }
  // The main slot when it holds VideoItem, else the first slot that holds it.
  TPlayerContext* GetPlayerContextByItem(const TVideoItem* VideoItem) const;
  // Holds off the picture players that show VideoItem now, while the main thread changes its
  // settings: each of their frame passes reads them.
  std::vector<std::unique_lock<std::mutex>> HoldClipReaders(const TVideoItem* VideoItem) const;
  // The first slot whose serving player is Player or holds it as its pack; -1 when none.
  int32_t GetPlayerIndex(const TObject* Player) const;
  int32_t GetPlayerIndexToFrameIndex(int32_t FrameIndex) const;
  TPlayerCustom* GetNextPlayer() const;
  TPlayerContext* GetNextPlayerContext() const;
  std::recursive_mutex& CS_TimerView() { return FCS_TimerView; }
  std::recursive_mutex& GetCS_TimerView() { return FCS_TimerView; }
  QImage CurrentFrame() const;
  // The slot that owns Sender (a player or a pack), by identity; null when none.
  TPlayerContext* SlotOfSender(const TObject* Sender) const;
  // The main slot's serving player; null when none.
  TPlayerCustom* MainPlayer() const;
  TPlayerContext* MainPlayerContext() const { return GetPlayerContext(FMainPlayerIndex.load()); }

  // ---- Time mapping ----
  // The storyboard index of the item at project time APTS (microseconds); -1 inside the closing
  // transition of an item that is not the last, past the end, or on an empty storyboard.
  int32_t GetFrameIndexFromPTS(int64_t APTS) const;
  // The item at Time and the time stamp in its source; both -1 when none.
  void TimeToCurrentPTS(int64_t Time, int32_t& IndexVideo, int64_t& PTS) const;
  // The project time of the main player.
  int64_t Position() const;

  // ---- Playback control and the players' events ----
  void Pause();
  void PlayersPause();
  void Resume();
  void TimerPlayTimer();
  void Stop();
  void PlayersStop(bool AWait, bool ExceptMainOne);
  // Stops the slots that hold Item (waiting for their players): the item is about to be read again
  // or deleted. The other slots go on where they stand.
  void StopSlotsHolding(const TVideoItem* Item);
  // The slots whose item is no longer the storyboard's item at the slot's index: one whose item
  // only moved (the same object stands at another index, the slot not loading) follows it there
  // and its player goes on; the others (removed or replaced, compared by address only) stop. True
  // when the main slot stopped.
  bool StopStraySlots();
  void PlayerPositionEvent(TObject* Sender, int64_t APTS);
  void PlayerStateEvent(TObject* Sender, TPlayState APlayState);
  void PlayerFileOpenEvent(TObject* Sender, int64_t ADuration, int32_t AFrameWidth, int32_t AFrameHeight,
                           int32_t& AScreenWidth, int32_t& AScreenHeight);
  void PlayerVideoHookEvent(TObject* Sender, QImage& ABitmap, int64_t APTS, bool& AUpdate);
  void PlayerOpenFailedEvent(TObject* Sender);

  // ---- Preparing and switching slots ----
  void PreparePlayers();
  void PrepareNextPlayer();
  void SwitchPlayer();
  void ResetFlagPrepareNextPlayer() { FPrepareNextPlayer = false; }
  // Each slot 0 .. min(items - 1, 2) is ready and its player has a file; True without items.
  bool IsReadyAllPlayers() const;
  // Copies the main player's current picture into the main slot's play frame.
  void InitCurentFrame();
  void IncPlayerIndex();
  void RecreateScreen();
  // Lets every slot whose player neither seeks nor opens recompose its frames.
  void ResetProcessedFrames();
  void InvalidateFrameSize() { ResetProcessedFrames(); }
  // Every slot's processed frames released while a video is saved, and remade after it.
  void ReleaseProcessedFrames();
  void RemakeReleasedFrames();
  // Every slot's ring forgets its pictures: those of a project that goes, which no later size
  // change must recompose.
  void DropFramePictures();
  // Each slot's filter size from the frame size and its item, then its filters again.
  void UpdateVideoFilters();
  // Set while SwitchPlayer runs: a view tick leaves the ring alone meanwhile.
  bool FlagSwitch() const { return FFlagSwitch.load(); }

  // ---- Seeking ----
  // Seeks to project time APTS (microseconds): at once with AWaitForSeekEnd (returns when done), else
  // 100 ms after the last request. On another thread only the target is recorded (with SeekLock: the
  // timer is switched off).
  void Seek(int64_t APTS, bool AWaitForSeekEnd = false, bool APrepareNextPlayer = true);
  void SeekAbort(bool AWait = true);
  // The seek waiting on the timer, if one is, runs now on the user-interface thread and returns when
  // done (its target and its prepare-next flag as asked); False when none was waiting.
  bool RunPendingSeek();
  bool Seeking(bool ATimerTag = false);
  // Positions the main player on the frame holding APTS (its source time, microseconds).
  void MainPlayerSeek(int64_t APTS);
  void TimerSeekTimer();
  void TimerSeekEnable();
  void TimerSeekDisable();
  void CallOnPosition();
  void DoAfterSeek();
  TSeekTherad* SeekTherad() const { return FSeekTherad.get(); }
  bool SeekAbortFlag() const { return FSeekAbortFlag.load(); }
  bool PrepareNextPlayerFlag() const { return FPrepareNextPlayer.load(); }
  // How many seek runs reached the player seek (tests count them).
  int32_t SeekRuns() const { return FSeekRuns.load(); }
  // The clock of the seek's 15 s guard, milliseconds (tests give one they move).
  std::function<int64_t()> SeekClockMs;
  // The waits of the user-interface thread: one step handles pending events, then blocks up to 2 ms
  // for the next one.
  static void WaitStep();

  // ---- Properties ----
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t Value) { FTag = Value; }
  bool IsBusy() const { return FIsBusy; }
  const QString& IsBusyStr() const { return FIsBusyStr; }
  QWidget* Parent() const { return FParent; }
  IStoryboard* TimeLine() const { return FTimeLine; }
  int32_t MainPlayerIndex() const { return FMainPlayerIndex.load(); }
  void SetMainPlayerIndex(int32_t Value);
  int32_t FilePlayIndex() const { return FFilePlayIndex.load(); }
  void SetFilePlayIndex(int32_t Value) { FFilePlayIndex = Value; }
  int32_t FrameWidth() const { return FFrameWidth.load(); }
  void SetFrameWidth(int32_t Value) { FFrameWidth = Value; }
  int32_t FrameHeight() const { return FFrameHeight.load(); }
  void SetFrameHeight(int32_t Value) { FFrameHeight = Value; }
  bool Mute() const { return FMute.load(); }
  void SetMute(bool Value);
  bool VideoHook() const { return FVideoHook; }
  void SetVideoHook(bool Value);
  TColor PlxViewColor() const { return FPlxViewColor.load(); }
  void SetPlxViewColor(TColor Value) { FPlxViewColor = Value; }
  bool Playing() const { return FPlaying.load(); }
  float ProgressTransition() const { return FProgressTransition.load(); }
  void SetProgressTransition(float x);
  bool WaitReadyNextPlayerFlag() const { return FWaitReadyNextPlayerFlag.load(); }
  void SetWaitReadyNextPlayerFlag(bool Value) { FWaitReadyNextPlayerFlag = Value; }
  bool LoadVideoFlag() const { return FLoadVideoFlag.load(); }
  void SetLoadVideoFlag(bool Value) { FLoadVideoFlag = Value; }
  bool Deinterlace() const { return FDeinterlace.load(); }
  void SetDeinterlace(bool Value);
  int64_t SeekPosition() const { return FSeekPosition.load(); }
  bool Stopped() const { return FStop.load(); }
  QTimer* TimerSeek() const { return FTimerSeek; }
  // The seek timer's tag: 1 while a seek runs.
  int32_t TimerSeekTag() const { return FTimerSeekTag.load(); }
  void SetTimerSeekTag(int32_t Value) { FTimerSeekTag = Value; }
  bool TimerSeekEnabled() const;
  QTimer* TimerPlay() const { return FTimerPlay; }
  // The storyboard's item count as the hooks see it (refreshed by StoryboardChanged).
  int32_t ItemCount() const { return FItemCount.load(); }
  // The folder of the transition mask pictures ("Transitions/Mask/" beside the program).
  QString MaskFolder() const;
  void SetMaskFolder(const QString& Value);
  const TCallOnPositionRec& CallOnPositionRec() const { return FCallOnPositionRec; }

  std::atomic<int32_t> FrameCutIndex{-1};
  std::atomic<bool> ForcedSeek{false};
  std::atomic<bool> SeekLock{false};
  // While set, a slot's open asked for on the user-interface thread runs on a thread of its own and
  // the user-interface thread handles its events meanwhile (as it does while a seek runs); the open
  // still ends before the call returns.
  std::atomic<bool> OpenAway{false};
  // Test seam: runs on the thread that opens a slot's clip, as the open begins (set it while no clip
  // is being opened).
  std::function<void()> BeforeSlotOpen;

  // Events (set before playback; OnVideoHook runs on the players' threads, the others on the
  // user-interface thread).
  TPlayStateEvent OnState;
  TPositionEvent OnPosition;
  TFileOpenEvent OnFileOpen;
  TVideoHookEvent OnVideoHook;
  TChangeFilePlayIndexEvent OnChangeFilePlayIndex;
  TChangePlayerEvent OnChangePlayer;
  TNotifyEvent OnBeforePlay;
  TNotifyEvent OnAfterSeek;

private:
  friend class TPlayerContext;
  friend class TSeekTherad;
  // Puts the set's five handlers on one player.
  void SetHandlersOn(TPlayerCustom* Player);
  // Runs Call on the user-interface thread: at once there, else posted (dropped once the set is gone).
  void OnUiThread(std::function<void()> Call);
  void RaiseChangeFilePlayIndex(int32_t Index);
  // The player's volume for an item (0..128), its clip envelope at the player's time counted.
  int32_t ItemPlayerVolume(int32_t ItemIndex, TPlayerCustom* Player) const;
  TVideoItem* ItemAt(int32_t Index) const;
  int32_t StoryboardCount() const;
  // Posts Call to the user-interface thread (dropped once the set is gone).
  void PostCall(std::function<void()> Call);
  // The fit of an item in the frame; TitleFromFrame: a title's picture width is first its height in the
  // frame's proportions.
  TPoint ItemFit(const TVideoItem& Item, bool TitleFromFrame = false) const;
  // Gives a slot's serving player the item's speed, sound and clock.
  void SetupSlotPlayer(TPlayerCustom* Player, const TVideoItem& Item);
  // The prepare step that seeks a slot to Target: empties the ring, seeks, waits; False when the wait
  // was ended by the seek timer, a stop or an abort.
  bool SeekSlotAndWait(TPlayerContext& Slot, TPlayerCustom* Player, int64_t Target, const QString& AbortText);
  // Waits while Player seeks (ends on the seek timer, a stop, an abort or ProgramClosing, which abort
  // the player's seek); False when it ended that way.
  bool WaitPlayerSeek(TPlayerCustom* Player);
  // The steps of a seek run (PlayersSeek.cpp): finding and opening the item, the player's seek, and
  // the wait for it.
  struct TSeekRun;
  void RunSeekSteps(TSeekRun& Run);
  void SeekPlayerSteps(TSeekRun& Run, TPlayerContext& MainSlot, TPlayerCustom* Player, bool Opened);
  bool WaitRunSeek(TSeekRun& Run, TPlayerContext& MainSlot, TPlayerCustom* Player);
  int64_t SeekNowMs() const;
  // A tick of the seek timer that a request of another thread asked to switch off returns.
  void RequestTimerSeekDisable();

  int32_t FTag = 0;
  std::unique_ptr<TSeekTherad> FSeekTherad;
  std::atomic<bool> FSeekDisablePending{false};
  std::atomic<int32_t> FSeekRuns{0};
  std::atomic<uint32_t> FSetSeekAborts{0};  // aborts of the whole set (SeekAbort), counted
  bool FIsBusy = false;
  QString FIsBusyStr;
  QWidget* FParent;
  std::array<std::unique_ptr<TPlayerContext>, 3> _FFPlayers;
  IStoryboard* FTimeLine;
  std::atomic<int32_t> FMainPlayerIndex{0};
  std::atomic<int32_t> FFilePlayIndex{-1};
  std::atomic<int32_t> FFrameWidth{800};
  std::atomic<int32_t> FFrameHeight{450};
  std::atomic<bool> FMute{false};
  bool FVideoHook = true;
  std::atomic<TColor> FPlxViewColor{0};
  std::recursive_mutex FCS_TimerView;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FPlaying{false};
  std::atomic<float> FProgressTransition{0};
  std::atomic<bool> FWaitReadyNextPlayerFlag{false};
  std::atomic<bool> FLoadVideoFlag{false};
  std::atomic<bool> FDeinterlace{false};
  std::atomic<int64_t> FSeekPosition{0};
  std::atomic<bool> FPrepareNextPlayer{true};
  QTimer* FTimerSeek = nullptr;
  std::atomic<int32_t> FTimerSeekTag{0};
  // Seek runs that paused a playing set and have not resumed it yet (a run's end steps may run
  // another): a pause the main player reports meanwhile is a run's own, no end of playback.
  std::atomic<int32_t> FSeekRunsHoldingPlay{0};
  // The last pause or play asked of the set (FPlayRequests counts them): a seek run that one came
  // during ends as it asks, not as the set was when the run began.
  std::atomic<uint32_t> FPlayRequests{0};
  std::atomic<bool> FLastRequestPlays{false};
  QTimer* FTimerPlay = nullptr;
  std::atomic<bool> FSeekAbortFlag{false};
  TCallOnPositionRec FCallOnPositionRec;
  std::atomic<bool> FFlagSwitch{false};
  std::atomic<int32_t> FItemCount{0};
  mutable std::mutex FMaskFolderLock;  // guards FMaskFolder
  QString FMaskFolder;
  // The receiver of calls posted to the user-interface thread and the timers' context.
  std::unique_ptr<QObject> FPostContext;
};
