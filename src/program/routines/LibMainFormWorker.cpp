/*
 * Keeps the layer set in step with the preview time and refreshes the selected video layer from a
 * background loop that sees the window through a host interface. A pass first follows a changed
 * time; with the time unchanged it turns to a pending refresh request, and with neither it sleeps
 * until a wake or the timeout. A refresh is posted to the interface thread under a busy flag,
 * which the posted call frees. On closing, the stop flag and the wake come before the join, and
 * the join before the context object goes.
 */
#include "program/routines/LibMainFormWorker.h"

#include <unistd.h>

#include <chrono>

#include "program/window/Main.h"
#include "engine/effects/EffectsManager.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/preview/Players.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/WorkerRuns.h"
#include "foundation/AppLog.h"
#include "platform/base/MainThread.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"

TPlxUpdateVisibleLayerTherad::TPlxUpdateVisibleLayerTherad(IPlxVisibleLayerHost& Host)
    : FHost(Host), FContext(std::make_unique<QObject>()) {
  // The thread starts in the body, after the members are initialised, because Execute reads the
  // context, the flags and the wake lock at once.
  FThread = std::thread([this] {
    // Below normal: the interface and the decoders go first.
    LowerThisWorkerThread(5);
    Execute();
  });
}

TPlxUpdateVisibleLayerTherad::~TPlxUpdateVisibleLayerTherad() {
  Stop();
  WaitFor();
  // Execute holds a raw pointer to this object, so it may go after the join and not before.
  FContext.reset();
}

void TPlxUpdateVisibleLayerTherad::Stop() {
  FStop = true;
  Wake();
}

void TPlxUpdateVisibleLayerTherad::WaitFor() {
  if (FThread.joinable()) FThread.join();
}

void TPlxUpdateVisibleLayerTherad::Pause_() { FPaused = true; }

void TPlxUpdateVisibleLayerTherad::Resume_() {
  FPaused = false;
  Wake();
}

void TPlxUpdateVisibleLayerTherad::RequestCurrentLevel() {
  UpdateCurrentLevel = true;
  Wake();
}

void TPlxUpdateVisibleLayerTherad::Wake() {
  std::lock_guard<std::mutex> G(FWakeLock);
  // The wake is remembered: one that comes while a pass is running makes the next Sleep return at
  // once.
  FWoken = true;
  FWakeUp.notify_all();
}

void TPlxUpdateVisibleLayerTherad::Sleep(int32_t Ms) {
  std::unique_lock<std::mutex> G(FWakeLock);
  FWakeUp.wait_for(G, std::chrono::milliseconds(Ms), [this] { return FWoken || FStop; });
  FWoken = false;
}

void TPlxUpdateVisibleLayerTherad::Execute() {
  QObject* Context = FContext.get();
  while (!FStop) {
    try {
      if (FPaused) {
        ++PausedPasses;
        Sleep(10);
        continue;
      }
      if (FHost.PreviewPlaying()) FHost.UpdateStatePlayers(FHost.PreviewPosition());
      const int64_t Time = FHost.UpdateTime();
      // With 1500 wanted and 1000 done, the pass runs for 1500 and stores 1500. Time is read once,
      // so a value set during the pass still differs on the next one. A changing time goes ahead
      // of a refresh request.
      if (Time != FHost.UpdateTimeOld()) {
        FHost.UpdateVisibleLayers(Time);
        FHost.SetUpdateTimeOld(Time);
        ++UpdatePasses;
        Sleep(1);
        continue;
      }
      // The request is tested first, since a flag taken without a refresh to post would stay
      // taken. While the other side holds it, the request stays set for a later pass.
      if (UpdateCurrentLevel && FHost.RefreshBusy().TryTake()) {
        // Cleared before posting, so that a request made while the call waits or runs is kept.
        UpdateCurrentLevel = false;
        ++RefreshesPosted;
        // One posted call does the work on the interface thread and frees the flag; a video still
        // opening asks again.
        PostToMainThread(Context, [this] {
          bool Again = false;
          try {
            Again = FHost.RefreshCurrentLevel();
          } catch (...) {
            if (AppLog) AppLog->LogW(QStringLiteral("TPlxUpdateVisibleLayerTherad.Execute refresh exception"));
          }
          ++RefreshesRun;
          // Set before the flag is freed, so that the woken worker finds both the request and a
          // free flag.
          if (Again) UpdateCurrentLevel = true;
          FHost.RefreshBusy().Release();
          Wake();
        });
        Sleep(1);
        continue;
      }
      Sleep(10);
    } catch (...) {
      // A failed pass is dropped; the next one follows.
    }
  }
}

namespace {

class TMainVisibleLayerHost : public IPlxVisibleLayerHost {
public:
  explicit TMainVisibleLayerHost(TMainForm& Form) : F(Form) {}
  bool PreviewPlaying() override { return F.FFPlayers && F.FFPlayers->Playing(); }
  int64_t PreviewPosition() override { return F.FPreviewPositionMs; }
  void UpdateStatePlayers(int64_t Position) override {
    if (F.fPlayerVideoLayers) F.fPlayerVideoLayers->UpdateStatePlayers(Position);
  }
  int64_t UpdateTime() override { return F.FPlxUpdateVisibleLayerTime; }
  int64_t UpdateTimeOld() override { return F.FPlxUpdateVisibleLayerTimeOld; }
  void SetUpdateTimeOld(int64_t Time) override { F.FPlxUpdateVisibleLayerTimeOld = Time; }
  void UpdateVisibleLayers(int64_t Time) override {
    int64_t Prev = F.FPlxPrevTime, Next = F.FPlxNextTime;
    F.PlxUpdateVisibleLayer(Time, Prev, Next, true);
  }
  TBusyFlag& RefreshBusy() override { return *F.TimerEffectPreviewBusy; }
  // False ends the request; true makes the posted call ask again. The effects are loaded before
  // the open test, so a retry loads them anew.
  bool RefreshCurrentLevel() override {
    if (PreviewPlaying() || !F.TimeLineEx || !F.fPlayerVideoLayers) return false;
    TTimeLineEx& TL = *F.TimeLineEx;
    if (TL.IsVideoLayersSelect() <= 0 || TL.VideoLayerIndex() < 0) return false;
    auto* Track = dynamic_cast<TVideoLayerTrack*>(TL.LayerVideoLayers().GetLayer(TL.VideoLayerIndex()));
    if (!Track || Track->FArrPlxData.empty()) return false;
    TPlxLayer* Layer = Track->FArrPlxData.front().PlxLayer;
    if (!Layer) return false;
    TVideoLayerContext* Context = F.fPlayerVideoLayers->GetContextForLayer(Layer);
    if (!Context || Context->LayerTrack() != Track) return false;
    if (TVideoEffectsManager* M = Context->EffectsManager()) M->LoadFromString(Track->EffectsData, true, false);
    if (Context->OpenVideoFlag()) return true;
    if (AppLog) AppLog->LogI(QStringLiteral("TPlxUpdateVisibleLayerTherad.Execute -> VideoLayerContext.UpdatePreview"));
    Context->UpdatePreview();
    if (AppLog) AppLog->LogI(QStringLiteral("TPlxUpdateVisibleLayerTherad.Execute <- VideoLayerContext.UpdatePreview"));
    if (auto* Picture = dynamic_cast<TPlxLayerPicture*>(Layer); Picture && Picture->Image() && Picture->Image()->IsVideo()) {
      F.UppadePreviewVideoLayer(Layer, Track);
      F.TimeLineInvalidate();
    }
    return false;
  }

private:
  TMainForm& F;
};

}  // namespace

std::unique_ptr<IPlxVisibleLayerHost> MakeMainVisibleLayerHost(TMainForm& Form) {
  return std::make_unique<TMainVisibleLayerHost>(Form);
}

void TMainForm::StopVisibleLayerWorker() {
  if (!PlxUpdateVisibleLayerTherad) return;
  try {
    PlxUpdateVisibleLayerTherad->Stop();
    PlxUpdateVisibleLayerTherad->WaitFor();
  } catch (...) {
    if (AppLog) AppLog->LogE(QStringLiteral("FormClose: layer-visibility worker Except"));
  }
  PlxUpdateVisibleLayerTherad.reset();
}
