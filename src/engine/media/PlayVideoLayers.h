// PlayVideoLayers: the players of the overlay videos (picture in picture).
//
// Video-layer tracks of the timeline sit on levels; each holds one picture layer of the layer
// document drawn over the preview. TPlayerVideoLayers keeps one TLevelContect per level, each with
// two TVideoLayerContext; a context owns a pack player that decodes one track's video (into no
// screen) and hands every frame, after the track's censorship areas, crop and effects, to the
// layer's image source under the owner's lock CS_UpdateLayer. Of a level's two contexts one plays
// the track under the playhead while the other is prepared with the level's next track, opened in
// the background by a TLoadVideoLayerTherad, so that consecutive overlay videos follow each other
// without waiting for a file to open.
//
// Times: timeline positions, CutBegin and CutEnd are milliseconds; the image source's VideoCutBgn
// and VideoCurrentTime and every pack position are microseconds. A track is under the playhead at t
// when CutBegin <= t < CutEnd.
//
// Threads: the main thread creates the set and drives it (PreparePlayers, UpdateCurrentLevels,
// UpdatePrewiewCurrentLevels, PlayersPause, PlayersStop, UpdatePreview); the owner's overlay worker
// calls UpdateStatePlayers while the preview plays; each pack runs PlayerPosition and
// PlayerAudioHook on its own threads; loader threads open files. One mutex of the set guards the
// levels, their contexts and the playable-track lists; it is never held while waiting for a player
// (callers work on a snapshot of the levels, which keeps them alive). Each context serialises its
// own frame hand-over under its frame lock; a pack thread only converts the frame there and posts it
// to the main thread, which puts it into the layer's image under CS_UpdateLayer (UpdateLayerLock)
// and runs the layer's update bracket, so the layer document, its page and the view above it are
// only ever changed on the main thread. The newest frame wins: a frame still queued when the next
// one comes is replaced, never shown after it. Lock order: UpdateLayerLock, then a context's frame
// lock; a pack thread takes neither while it waits for the other. The repaint request
// (PLXInvalidateCallback) is posted to the main thread, never waited for.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/FFPlayer.h"
#include "platform/raster/Bitmap32.h"

class QWidget;
class TLayerTrack;
class TlayersList;
class TPlxLayer;
class TPlxLayerPicture;
class TPlxProjectView;
class TVideoEffectsManager;
class TLevelContect;
class TPlayerVideoLayers;
class TVideoLayerContext;

using TCalbackBooleanFunc = std::function<bool()>;
using TPLXInvalidateCallback = std::function<void()>;
using TLevelLayerTrack = std::vector<TLayerTrack*>;
// The tracks of List that Take accepts, per level (0 up to the lane's highest level), each level
// ordered by start (tracks that start together keep their order in the lane).
std::vector<TLevelLayerTrack> VideoLayerLevels(const TlayersList* List,
                                               const std::function<bool(const TLayerTrack*)>& Take);

// What the players read of the timeline control: its list of video-layer tracks and the track that
// holds a given layer object (overlay lane first).
class TVideoLayersTimeLine {
public:
  virtual ~TVideoLayersTimeLine() = default;
  virtual TlayersList* VideoLayersList() const = 0;
  virtual TLayerTrack* FindLayerTrack(const TPlxLayer* Layer) const = 0;
};

// Opens a context's next file in the background. Not restarted: a new layer needs a new loader.
class TLoadVideoLayerTherad {
public:
  // Sets the context's pack Tag to 1 and starts at once.
  TLoadVideoLayerTherad(TVideoLayerContext* AVideoLayerContext, TPlxLayerPicture* APlxLayer, TLayerTrack* ALayerTrack);
  // Stops and joins the thread; it ends within the loader's bounded waits.
  ~TLoadVideoLayerTherad();
  TLoadVideoLayerTherad(const TLoadVideoLayerTherad&) = delete;
  TLoadVideoLayerTherad& operator=(const TLoadVideoLayerTherad&) = delete;

  void Stop() { FStop = true; }
  bool Finished() const { return FFinished.load(); }
  TPlxLayerPicture* PlxLayer() const { return fPlxLayer; }
  TLayerTrack* LayerTrack() const { return fLayerTrack; }

  // Opening tries and the pause between them.
  static constexpr int32_t OpenTries = 3;
  static constexpr int32_t OpenRetryPauseMs = 50;

private:
  void Execute();

  TVideoLayerContext* FVideoLayerContext;
  TPlxLayerPicture* fPlxLayer;
  TLayerTrack* fLayerTrack;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FFinished{false};
  std::thread FThread;
};

// One player of one level.
class TVideoLayerContext {
public:
  TVideoLayerContext(QWidget* Parent, TLevelContect* ALevelContect, TPlayerVideoLayers* APlayerVideoLayers);
  ~TVideoLayerContext();
  TVideoLayerContext(const TVideoLayerContext&) = delete;
  TVideoLayerContext& operator=(const TVideoLayerContext&) = delete;

  // Opens the layer's video paused. False (the context idle) when another open runs, an argument or
  // the file is missing, or the pack cannot open it (the warning block is logged).
  bool OpenFile(TPlxLayerPicture* APlxLayer, TLayerTrack* ALayerTrack);
  // Makes the level's other context current and loads the level's track after next into this one in
  // the background.
  void PrepareNextLayer();
  // Forgets layer and track and stops the pack, waiting for it when Wait.
  void Stop(bool Wait);
  // Lets go of layer and track without waiting for the pack: joins the loader, waits for a frame
  // hand-over and a sound event in progress, clears both under UpdateLayerLock and asks the pack to
  // stop. The track may be freed once it returns.
  void Release();
  // Lets go of layer and track while their lanes are rebuilt, keeping the pack open where it is:
  // joins the loader, waits for a frame hand-over in progress, clears both under UpdateLayerLock and
  // remembers what they were, for Reattach.
  void Detach();
  // After Detach: takes the track of the same ID on the same level again when it still shows the
  // same file with the same effects and volume and its layer (the same ID) holds a picture; else
  // the pack is asked to stop (not waited for) and the next update opens the file again.
  void Reattach();
  bool Detached() const { return FDetached.TrackID >= 0; }
  // Puts the paused pack's current frame into the layer again (after an effect or crop change).
  void UpdatePreview();
  // Sets the pack's decoding scale for the layer's size.
  void UpdateVideoFilters();
  // The frame lock, for a change of the track's settings that a frame conversion reads.
  std::unique_lock<std::mutex> HoldFrames() { return std::unique_lock<std::mutex>(FFrameLock); }

  // The frame hand-over of the pack's current picture (converted anew when Convert, else as last
  // converted). AEffectsPTS: the effects' time (kept for the no-time value). ASetTime: the layer
  // image's time becomes ATime always, only when still negative, or never. On the main thread the
  // frame is in the layer when this returns, and AOpenedBracket tells whether an update bracket was
  // opened on the layer; on any other thread the frame is posted to the main thread (AOpenedBracket
  // false), and when AOpenedBracket was asked for, the main thread requests the repaint
  // (PostInvalidate) once it has opened and closed the bracket.
  enum class TSetTime : uint8_t { Always, WhenNegative, Never };
  // Done (also when no layer takes the frame), Skipped (no picture, or a crop outside the frame),
  // NoFrame (a frame buffer that is not 32-bit and no current frame).
  enum class THandOver : uint8_t { Done, Skipped, NoFrame };
  THandOver HandOverFrame(bool Convert, int64_t AEffectsPTS, int64_t ATime, TSetTime ASetTime, bool* AOpenedBracket);

  // The pack's events.
  void PlayerPosition(TObject* Sender, int64_t APTS);
  void PlayerAudioHook(TObject* Sender, int64_t APTS, int16_t* ASample, int32_t ASize, int32_t ASampleRate,
                       int32_t AChannels);

  TFFPlayer* Player() const { return FFPlayer.get(); }
  bool OpenVideoFlag() const { return FOpenVideoFlag.load(); }
  TVideoEffectsManager* EffectsManager() const { return fEffectsManager.get(); }
  TLayerTrack* LayerTrack() const { return fLayerTrack.load(); }
  TPlxLayerPicture* PlxLayer() const { return fPlxLayer.load(); }
  TLevelContect* LevelContect() const { return fLevelContect; }
  QWidget* Parent() const { return FParent; }
  // The frame after crop and effects (null before the first frame).
  const TBitmap32* Bmp32() const { return fBmp32.get(); }
  // The loader of the next file, null when none.
  TLoadVideoLayerTherad* LoadVideoLayerTherad() const;

  // The longest a worker waits for its pack to stop.
  static constexpr int32_t StopWaitMs = 2000;

private:
  friend class TLoadVideoLayerTherad;
  // Stops and frees the loader (never while FLoaderLock is held by the caller).
  void FreeLoader();
  // Release's and Detach's common part: clears layer and track once no frame hand-over and no sound
  // event reads them; with Remember, what they were is kept for Reattach.
  void LetGoOfTrack(bool Remember);
  // The hand-over's first step, on the calling thread: converts the pack's picture into fBmp32 (or
  // a fallback picture) and makes it the pending frame. Done, or why nothing was converted.
  THandOver ConvertFrame(bool Convert, int64_t AEffectsPTS, int64_t ATime, TSetTime ASetTime, bool ANotify);
  // Main thread: puts the frame waiting in FPending into its layer, when that is still this
  // context's layer. True when it opened (and closed) an update bracket; ANotify: whether the
  // hand-over asked for a repaint request.
  bool PutPendingFrame(bool* ANotify);

  // The newest converted frame not yet put into its layer (guarded by FFrameLock). Its pixels are
  // fBmp32 (Bits32) or Fallback.
  struct TPendingFrame {
    bool Valid = false;
    bool Bits32 = true;
    QImage Fallback;
    TPlxLayerPicture* Layer = nullptr;
    int64_t Time = 0;
    TSetTime SetTime = TSetTime::Never;
    bool Notify = false;
  };

  std::atomic<TPlxLayerPicture*> fPlxLayer{nullptr};
  std::atomic<TLayerTrack*> fLayerTrack{nullptr};
  QWidget* FParent = nullptr;  // only kept: the pack shows no screen
  std::unique_ptr<TFFPlayer> FFPlayer;
  std::atomic<bool> FOpenVideoFlag{false};
  std::mutex FFrameLock;  // guards fBmp32 and FCensorBmp: one frame hand-over at a time
  std::mutex FTrackSoundLock;  // held while a pack thread reads the track's sound settings
  std::unique_ptr<TBitmap32> fBmp32;
  TBitmap32 FCensorBmp;  // the frame with its censorship areas, reused
  TPendingFrame FPending;
  std::atomic<bool> FFramePosted{false};  // a call to put FPending into the layer is on its way
  mutable std::mutex FLoaderLock;  // guards fLoadVideoLayerTherad
  std::unique_ptr<TLoadVideoLayerTherad> fLoadVideoLayerTherad;
  std::unique_ptr<TVideoEffectsManager> fEffectsManager;
  // What Detach let go of (TrackID -1: nothing detached). Main thread only.
  struct TDetachedTrack {
    int64_t TrackID = -1;
    int64_t LayerID = -1;
    QString EffectsData;
    int32_t AudioVolume = 0;
  } FDetached;
  TLevelContect* fLevelContect;
  TPlayerVideoLayers* fPlayerVideoLayers;
  QObject FPostContext;  // the receiver of posted frames: they are dropped once the context is gone
};

// One level: two contexts, one of them current.
class TLevelContect {
public:
  TLevelContect(QWidget* Parent, TPlayerVideoLayers* APlayerVideoLayers);
  ~TLevelContect();
  TLevelContect(const TLevelContect&) = delete;
  TLevelContect& operator=(const TLevelContect&) = delete;

  int32_t CurrentContextIndex() const { return fCurrentContextIndex.load(); }
  void SetCurrentContextIndex(int32_t Value) { fCurrentContextIndex = Value == 1 ? 1 : 0; }
  TVideoLayerContext* CurrentContext() const { return Context(CurrentContextIndex()); }
  TVideoLayerContext* Context(int32_t Index) const {
    return Index == 0 || Index == 1 ? fVideoLayerContexts[size_t(Index)].get() : nullptr;
  }
  int32_t Level() const { return fLevel.load(); }
  void SetLevel(int32_t Value) { fLevel = Value; }
  TPlayerVideoLayers* PlayerVideoLayers() const { return fPlayerVideoLayers; }

private:
  std::atomic<int32_t> fCurrentContextIndex{0};
  TPlayerVideoLayers* fPlayerVideoLayers;
  std::unique_ptr<TVideoLayerContext> fVideoLayerContexts[2];
  std::atomic<int32_t> fLevel{-1};
};

class TPlayerVideoLayers {
public:
  TPlayerVideoLayers(QWidget* Parent, TVideoLayersTimeLine* TimeLine, TPlxProjectView* PlxView);
  ~TPlayerVideoLayers();
  TPlayerVideoLayers(const TPlayerVideoLayers&) = delete;
  TPlayerVideoLayers& operator=(const TPlayerVideoLayers&) = delete;

  // Before playback starts at StartPosition (ms).
  void PreparePlayers(int64_t StartPosition);
  // Brings each level's current player to the track under the playhead (after a seek, a step or an
  // edit of the layers).
  void UpdateCurrentLevels(int64_t APosition, bool AForce);
  // During playback: pauses players whose track the playhead has left and resumes those whose track
  // it is in.
  void UpdateStatePlayers(int64_t Position);
  // Puts each level's current frame into its layer again.
  void UpdatePrewiewCurrentLevels();
  void PlayersPause();
  void PlayersStop(bool AWait);
  // Before the layer document is replaced or emptied: every context lets go of its layer and track
  // (under UpdateLayerLock, so no frame hand-over still holds one), its loader is joined and its pack
  // told to stop. The next UpdateCurrentLevels or PreparePlayers opens the new layers' files again.
  void ReleaseLayers();
  // While an undo or redo rebuilds the layer document and its lanes: every context lets go of its
  // layer and track (TVideoLayerContext::Detach) but keeps its pack open, paused where it stands, so
  // that a player whose track comes back unchanged goes on without opening its file again.
  // ReattachLayers (also run first by UpdateCurrentLevels and PreparePlayers) takes them again.
  void DetachLayers();
  void ReattachLayers();
  // The context (or its pack) whose layer is APlxLayer or has its id; null when none.
  TVideoLayerContext* GetContextForLayer(const TPlxLayer* APlxLayer) const;
  // Holds off the contexts that play Track now, while the main thread changes its crop: each
  // frame they convert reads it under their frame lock.
  std::vector<std::unique_lock<std::mutex>> HoldTrackReaders(const TLayerTrack* Track) const;
  TFFPlayer* GetPlayerForLayer(const TPlxLayer* APlxLayer) const;

  int32_t LevelCount() const;
  // Below 0 counts as 0.
  void SetLevelCount(int32_t Value);
  // The level at Index, null outside.
  std::shared_ptr<TLevelContect> Level(int32_t Index) const;
  // The playable tracks of a level found by the last PreparePlayers, sorted by CutBegin.
  TLevelLayerTrack LevelsLayers(int32_t Level) const;

  std::recursive_mutex* CS_UpdateLayer() const { return FCS_UpdateLayer.load(); }
  void SetCS_UpdateLayer(std::recursive_mutex* Value) { FCS_UpdateLayer = Value; }
  // The lock around handing frames and times to the layers' images: CS_UpdateLayer, or the set's
  // own one while none is set. Whoever reads a video layer's frame or time takes it.
  std::recursive_mutex& UpdateLayerLock() const {
    std::recursive_mutex* CS = FCS_UpdateLayer.load();
    return CS ? *CS : FOwnUpdateLayer;
  }
  TCalbackBooleanFunc GetMuteCallback;
  TCalbackBooleanFunc GetPlayingCallback;
  TPLXInvalidateCallback PLXInvalidateCallback;

  QWidget* Parent() const { return FParent; }
  TVideoLayersTimeLine* TimeLine() const { return fTimeLine; }
  TPlxProjectView* PlxView() const { return fPlxView; }
  // Runs PLXInvalidateCallback later on the main thread (dropped once the set is gone).
  void PostInvalidate();

private:
  friend class TVideoLayerContext;
  using TLevels = std::vector<std::shared_ptr<TLevelContect>>;
  // A copy of the level list taken under the lock: the levels stay alive while it is held.
  TLevels Snapshot() const;
  void ClearLevels();
  // Prepares context C with track T at StartPosition; WaitSeek: the seek of an already open pack
  // waits. False when the open failed.
  bool PrepareContext(TVideoLayerContext* C, TLayerTrack* T, int64_t StartPosition, bool WaitSeek);
  // A layer image's time, under UpdateLayerLock.
  int64_t ImageTime(const TPlxLayerPicture* L) const;
  void SetImageTime(TPlxLayerPicture* L, int64_t Value);

  QWidget* FParent;
  TVideoLayersTimeLine* fTimeLine;
  TPlxProjectView* fPlxView;
  mutable std::recursive_mutex FLevelsLock;  // guards fLevels and fLevelsLayers
  TLevels fLevels;
  std::vector<TLevelLayerTrack> fLevelsLayers;
  std::atomic<std::recursive_mutex*> FCS_UpdateLayer{nullptr};
  mutable std::recursive_mutex FOwnUpdateLayer;
  QObject FPostContext;  // the receiver of posted repaint requests
};

// Helpers of the players, shared with the tests.
// The pack's volume for a track volume (0..128) and an envelope percent: clamped to 0..128.
int32_t VideoLayerPackVolume(int32_t TrackVolume, int32_t EnvelopePercent);
// Multiplies Count signed 16-bit samples by Factor (truncated, clipped to 16 bits).
void VideoLayerGainSamples(int16_t* Samples, int32_t Count, double Factor);
// The scale filter text for a layer W x H document units wide and high and a maximum frame height.
QString VideoLayerScaleFilter(double W, double H, int32_t MaxHeight);
// The crop rectangle of a frame Width x Height: the track's crop scaled from its source size and
// clipped to the frame; the whole frame when the crop is off or covers the source; empty when
// nothing of the frame is left.
TRect VideoLayerCropRect(const struct TCropInfo& Crop, int32_t Width, int32_t Height);
// A video layer's steps on one decoded 32-bit frame (W x H, rows Stride apart), the preview's and the
// render's alike: the censorship areas (when active) at the frame's source time SourcePTS (µs) drawn on a
// copy in CensorBmp, the crop (none: the whole frame), then the effects at EffectsPTS into Out. False (Out as it
// was) when there is no picture or the crop leaves nothing of it.
bool VideoLayerFrameSteps(const uint8_t* Base, int32_t W, int32_t H, size_t Stride, const class TCensors* Censors,
                          const struct TCropInfo* Crop, TVideoEffectsManager& Effects, int64_t SourcePTS, int64_t EffectsPTS, TBitmap32& CensorBmp,
                          TBitmap32& Out);
