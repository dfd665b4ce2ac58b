// The overlay layers at the playhead: shown, faded and animated from their tracks; the overlay update
// bracket that keeps the preview timers quiet while commands rebuild the layers.
#include "program/window/Main.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/overlay/OverlayCanvas.h"
#include "engine/overlay/OverlayDocument.h"
#include "engine/preview/Players.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/Storyboard.h"
#include "controls/ImageButton.h"
#include "controls/TimePosbarAccess.h"
#include "foundation/AppLog.h"
#include "platform/base/MainThread.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxProject.h"

// ---- What the pass reads of the other areas ----

bool TMainForm::OverlayPlaying() const { return FFPlayers && FFPlayers->Playing(); }

// PlxProjectViewRealign raises this count while it holds the preview paused and lowers it when
// done, so zero means no such pause is held. Without players it reads zero too.
int32_t TMainForm::OverlayPauseCounter() const { return FFPlayers ? FFPlayers->Tag() : 0; }

int32_t TMainForm::CurrentClipIndex() const { return TimeLine ? TimeLine->FrameIndex() : -1; }

int32_t TMainForm::ClipCount() const { return TimeLine ? TimeLine->FrameList().Count() : 0; }

int64_t TMainForm::ProgressBarPosition() {
  return TimePosbarPosition(ProgressBar);
}

// ---- The pass ----

void TMainForm::PlxUpdateVisibleLayer(int64_t Time, bool UpdateLevels) {
  // The layers' players about to open ask for the sound on their own threads.
  if (IsMainThread()) RefreshVideoLayersSound();
  FPlxPrevTime = -1;
  FPlxNextTime = -1;
  int64_t Prev = -1, Next = -1;
  PlxUpdateVisibleLayer(Time, Prev, Next, UpdateLevels);
  if (IsMainThread()) {
    FPlxPrevTime = Prev;
    FPlxNextTime = Next;
  }
}

// Both times are results: the window around the asked time that the pass found. On a worker thread
// they stay as passed in, because the posted pass writes the members instead.
void TMainForm::PlxUpdateVisibleLayer(int64_t ACurrentTime, int64_t& APlxPrevTime, int64_t& APlxNextTime,
                                      bool /*AUpdateCurrentLevels*/) {
  if (!IsMainThread()) {
    // The user-interface thread runs it: the latest time asked for wins, one call is queued.
    FPlxPostedTime = ACurrentTime;
    // The flag lets one call wait in the queue. Times 100, 140 and 180 asked for before it runs
    // give a single pass at 180.
    if (!FPlxPassPosted.exchange(true))
      PostToMainThread(this, [this] {
        // Cleared before the time is loaded: a worker that stores a new time after that load finds
        // the flag down and posts again, so its time is not lost.
        FPlxPassPosted = false;
        // A pass still queued when the window closed is dropped.
        if (FClosed) return;
        int64_t Prev = FPlxPrevTime, Next = FPlxNextTime;
        PlxUpdateVisibleLayer(FPlxPostedTime.load(), Prev, Next, true);
        FPlxPrevTime = Prev;
        FPlxNextTime = Next;
      });
    return;
  }
  if (StoryboardBatchEdit.load() || !TimeLine) return;
  if (TimerLoadVideo && TimerLoadVideo->Tag == 1) return;
  if (TimeLine->LastHitOnCropButton()) return;
  // A flag and not a mutex: a call that comes in while a pass is running on this same thread
  // returns at once, where waiting would never end.
  if (FPlxUpdateVisibleLayerLock.exchange(true)) return;
  const int64_t t = ACurrentTime;
  try {
    if (!OverlayPlaying() && OverlayPauseCounter() == 0 && fPlayerVideoLayers)
      fPlayerVideoLayers->UpdateCurrentLevels(t, false);
    APlxPrevTime = t;
    APlxNextTime = t;
    TPlxLayer* Active = PlxProjectView->GetActiveLayer();
    bool Animated = false;
    bool Changed = false;
    {
      std::lock_guard<std::recursive_mutex> Lock(CS_UpdateLayer);
      const bool Lanes[2] = {!ButtonLayersOn || ButtonLayersOn->Down(),
                             !ButtonVideoLayersOn || ButtonVideoLayersOn->Down()};
      TlayersList* LaneLists[2] = {&TimeLine->LayerLayers(), &TimeLine->LayerVideoLayers()};
      for (int lane = 0; lane < 2; ++lane) {
        TlayersList& Lane = *LaneLists[lane];
        for (int32_t i = 0; i < Lane.Count(); ++i) {
          TLayerTrack* Track = Lane.GetLayer(i);
          for (const TPlxRec& Rec : Track->FArrPlxData) {
            TPlxLayer* L = Rec.PlxLayer;
            if (!L) continue;
            auto* Picture = dynamic_cast<TPlxLayerPicture*>(L);
            TPlxImage* Image = Picture ? Picture->Image() : nullptr;
            const bool Gif = Image && Image->AnimatedGIF();
            const bool IsActive = L == Active;
            // The active layer gets no fade or animation from its track. An active GIF goes on,
            // since its frame has to follow the time; an active video drops out below, once its
            // span is worked out.
            if (IsActive && !Gif && !(Image && Image->IsVideo())) continue;
            TOverlayEntryIn In = OverlayEntryInput(L, t, Rec, Track->CutBegin, Track->CutEnd,
                                                   Track->TotalTitleDuration, Lanes[lane]);
            In.IsActive = IsActive;
            TOverlayEntryOut Out;
            OverlayEntrySpan(In, Out);
            // A GIF inside its span changes with the time, so the window shrinks to one step
            // either side: a GIF starting at 2000, with t at 2350, gets frame time 350 and the
            // window 2349 to 2351.
            if (Gif && Out.Start <= t && t <= Out.End) {
              Animated = true;
              APlxPrevTime = t - 1;
              APlxNextTime = t + 1;
              const int64_t GifTime = t - Out.Start;
              Image->SetGifFrameTime(int32_t(std::clamp<int64_t>(GifTime, 0, INT32_MAX)));
              Changed = true;
            }
            if (IsActive) continue;
            OverlayEntryPass(In, Out, Animated, APlxPrevTime, APlxNextTime);
            if (!Out.Changed) continue;
            Changed = true;
            ApplyOverlayEntry(L, Out);
          }
        }
      }
      // No entry moved the next time past t, so the window opens to the whole project, from 0 to
      // its duration.
      if (t >= APlxNextTime) {
        APlxPrevTime = 0;
        APlxNextTime = Editor ? Editor->ProjectDuration() : 0;
      }
      if (Changed && !OverlayPlaying() && !(ButtonPlay && ButtonPlay->Down())) PlxProjectView->update();
    }
  } catch (...) {
    if (AppLog) AppLog->LogI(QStringLiteral("PlxUpdateVisibleLayer exception"));
  }
  // The exception above is swallowed, so both ways out of the try reach this line; a flag left up
  // would make later passes return at once.
  FPlxUpdateVisibleLayerLock = false;
}

void TMainForm::TimerPlxUpdateVisibleLayerTimer() {
  TimerPlxUpdateVisibleLayer->SetEnabled(false);
  const int64_t Time = FPlxUpdateVisibleLayerTime;
  if (Time != FPlxUpdateVisibleLayerTimeOld) {
    int64_t Prev = FPlxPrevTime, Next = FPlxNextTime;
    PlxUpdateVisibleLayer(Time, Prev, Next, true);
    FPlxPrevTime = Prev;
    FPlxNextTime = Next;
  }
  FPlxUpdateVisibleLayerTimeOld = Time;
}

// ---- The update bracket ----

void TMainForm::TimersDisabled() {
  for (TTimer* T : {TimerPLXUpdate, TimerView, TimerLoadVideo, TimerResize})
    if (T) T->SetEnabled(false);
}

// TimerView comes back on whatever its state was, while the other three get the state
// PreparePLXUpdate saved.
void TMainForm::TimersEnabled() {
  if (TimerView) TimerView->SetEnabled(true);
  if (TimerPLXUpdate) TimerPLXUpdate->SetEnabled(FTmrPLXUpdate);
  if (TimerLoadVideo) TimerLoadVideo->SetEnabled(FTmrLoadVideo);
  if (TimerResize) TimerResize->SetEnabled(FTmrResize);
}

// The bracket does not nest. A second call while it is open returns, or it would save the timers
// as off; the first PLXUpdated then closes it for both callers.
void TMainForm::PreparePLXUpdate() {
  if (fPlxUpdating) return;
  fPlxUpdating = true;
  FTmrPLXUpdate = TimerPLXUpdate && TimerPLXUpdate->Enabled();
  FTmrLoadVideo = TimerLoadVideo && TimerLoadVideo->Enabled();
  FTmrResize = TimerResize && TimerResize->Enabled();
  TimersDisabled();
}

void TMainForm::PLXUpdated() {
  if (!fPlxUpdating) return;
  try {
    TimersEnabled();
  } catch (...) {
    // The flag drops on a failure too, or the next PreparePLXUpdate would take the bracket for
    // open and leave the timers running.
    fPlxUpdating = false;
    throw;
  }
  fPlxUpdating = false;
}
