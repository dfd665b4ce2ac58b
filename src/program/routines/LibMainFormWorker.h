// The main window's layer-visibility worker: a low-priority thread that keeps the overlay layers and
// the overlay-video players in step with the preview position, and refreshes the selected video
// layer's picture after its effects changed.
//
// The worker never waits for the user-interface thread: what must run there is posted, with the
// worker's own context object, so that a call still queued when the worker is destroyed (at close)
// never runs. Fields and times it shares are atomics; its busy hand-shake with the effect preview is
// a TBusyFlag.
#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class TMainForm;

// A flag two sides take before a piece of work and free after it; never held by both at once.
class TBusyFlag {
public:
  // Takes the flag when it is free; False when the other side holds it.
  bool TryTake() {
    bool Free = false;
    return FBusy.compare_exchange_strong(Free, true);
  }
  void Release() { FBusy = false; }
  bool Busy() const { return FBusy; }

private:
  std::atomic<bool> FBusy{false};
};

// What the worker reads and asks of its window. The members marked "worker" run on the worker; the
// one marked "UI" runs on the user-interface thread.
class IPlxVisibleLayerHost {
public:
  virtual ~IPlxVisibleLayerHost() = default;
  // worker: whether the preview plays, and its position (ms).
  virtual bool PreviewPlaying() = 0;
  virtual int64_t PreviewPosition() = 0;
  // worker: the overlay-video players brought to the main player's state at Position (ms).
  virtual void UpdateStatePlayers(int64_t Position) = 0;
  // worker: the time the layer set is wanted for, and that of the last pass done (-1 forces one).
  virtual int64_t UpdateTime() = 0;
  virtual int64_t UpdateTimeOld() = 0;
  virtual void SetUpdateTimeOld(int64_t Time) = 0;
  // worker: the layer-visibility pass for Time (it posts itself to the user-interface thread).
  virtual void UpdateVisibleLayers(int64_t Time) = 0;
  // The busy flag the refresh shares with the effect preview.
  virtual TBusyFlag& RefreshBusy() = 0;
  // UI: refreshes the selected video layer's picture; True when its video still opens (ask again).
  virtual bool RefreshCurrentLevel() = 0;
};

class TPlxUpdateVisibleLayerTherad {
public:
  // Starts at once, below normal priority. Made on the user-interface thread.
  explicit TPlxUpdateVisibleLayerTherad(IPlxVisibleLayerHost& Host);
  // Stops and joins; refresh calls still queued never run.
  ~TPlxUpdateVisibleLayerTherad();
  TPlxUpdateVisibleLayerTherad(const TPlxUpdateVisibleLayerTherad&) = delete;
  TPlxUpdateVisibleLayerTherad& operator=(const TPlxUpdateVisibleLayerTherad&) = delete;

  // Ends the loop at the start of the next pass (a pass in progress finishes first).
  void Stop();
  // Returns once the loop has ended.
  void WaitFor();
  void Pause_();
  void Resume_();
  bool Paused() const { return FPaused; }
  // Asks for a refresh of the selected video layer.
  void RequestCurrentLevel();
  // Wakes an idle pass (a new time to follow).
  void Wake();

  std::atomic<bool> UpdateCurrentLevel{false};
  // Passes that ran the layer-visibility update, passes that only slept paused, refreshes posted, and
  // refresh calls run.
  std::atomic<int64_t> UpdatePasses{0};
  std::atomic<int64_t> PausedPasses{0};
  std::atomic<int64_t> RefreshesPosted{0};
  std::atomic<int64_t> RefreshesRun{0};

private:
  void Execute();
  void Sleep(int32_t Ms);

  IPlxVisibleLayerHost& FHost;
  // The context of the posted refresh calls (user-interface thread); it goes with the worker.
  std::unique_ptr<QObject> FContext;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FPaused{false};
  std::mutex FWakeLock;
  std::condition_variable FWakeUp;
  bool FWoken = false;  // guarded by FWakeLock
  std::thread FThread;
};

// The main window's side of the worker.
std::unique_ptr<IPlxVisibleLayerHost> MakeMainVisibleLayerHost(TMainForm& Form);
