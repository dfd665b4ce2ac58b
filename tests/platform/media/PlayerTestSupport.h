// What the player tests share: a watchdog, a clock moved by hand, a sound device the test pulls
// blocks from, and a render target that records what it is shown.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/FFPlayer.h"
#include "platform/media/RenderTarget.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

class TManualClock : public TFFTimeSource {
public:
  int64_t NowUs() const override { return FNow; }
  bool RealTime() const override { return false; }
  uint64_t Subscribe(std::function<void()> Wake) override {
    std::lock_guard lock(FLock);
    FSubscribers[++FNextId] = std::move(Wake);
    return FNextId;
  }
  void Unsubscribe(uint64_t Id) override {
    std::lock_guard lock(FLock);
    FSubscribers.erase(Id);
  }
  void Advance(int64_t Us) {
    FNow += Us;
    std::lock_guard lock(FLock);
    for (auto& s : FSubscribers) s.second();
  }

private:
  std::atomic<int64_t> FNow{1000000};
  std::mutex FLock;
  std::map<uint64_t, std::function<void()>> FSubscribers;
  uint64_t FNextId = 0;
};

// A sound device the test pulls from: Pull runs the player's callback on the calling thread.
struct TTestSinkState {
  std::mutex Lock;  // held while the callback runs; Close takes it
  TFFAudioCallback Callback;
  TFFAudioSpec Spec;
  std::atomic<bool> Open{false};
  std::atomic<int32_t> Opens{0};  // times the device was opened
  std::atomic<bool> Paused{true};
  // Pulls Bytes from the player; empty when no device is open.
  std::vector<int16_t> Pull(int32_t Bytes) {
    std::lock_guard lock(Lock);
    if (!Open || !Callback) return {};
    std::vector<int16_t> out(size_t(Bytes) / 2);
    Callback(reinterpret_cast<uint8_t*>(out.data()), Bytes);
    return out;
  }
  int32_t BlockBytes() const { return Spec.BufferSamples * Spec.Channels * 2; }
};

class TTestSink : public TFFAudioOutput {
public:
  explicit TTestSink(std::shared_ptr<TTestSinkState> State) : FState(std::move(State)) {}
  ~TTestSink() override { Close(); }
  bool Open(const TFFAudioSpec& Wanted, TFFAudioCallback Callback, TFFAudioSpec& Obtained, QString&) override {
    std::lock_guard lock(FState->Lock);
    FState->Callback = std::move(Callback);
    FState->Spec = Wanted;
    Obtained = Wanted;
    FState->Open = true;
    ++FState->Opens;
    return true;
  }
  void SetPaused(bool Paused) override { FState->Paused = Paused; }
  void Close() override {
    std::lock_guard lock(FState->Lock);
    FState->Open = false;
    FState->Callback = nullptr;
  }
  int32_t LatencyBytes() const override { return 0; }

private:
  std::shared_ptr<TTestSinkState> FState;
};

inline TFFAudioOutputFactory TestSinkFactory(const std::shared_ptr<TTestSinkState>& State) {
  return [State] { return std::make_unique<TTestSink>(State); };
}

// A render target that keeps every frame it is shown.
class TRecordingTarget : public TRenderTarget {
public:
  ~TRecordingTarget() override { DetachReferences(); }
  void ShowFrame(const QImage& Frame, double, TColor) override {
    {
      std::lock_guard lock(FLock);
      FFrames.push_back(Frame);
    }
    FShown.notify_all();
  }
  // Blocks this thread, running no events, until Count frames have been shown (the watchdog ends a
  // wait that never ends).
  void WaitFrames(size_t Count) const {
    std::unique_lock lock(FLock);
    FShown.wait(lock, [&] { return FFrames.size() >= Count; });
  }
  QSize TargetSize() const override { return QSize(320, 240); }
  void RequestResize(int32_t Width, int32_t Height) override {
    std::lock_guard lock(FLock);
    FResize = QSize(Width, Height);
  }
  std::vector<QImage> Frames() const {
    std::lock_guard lock(FLock);
    return FFrames;
  }
  QSize Resize() const {
    std::lock_guard lock(FLock);
    return FResize;
  }

private:
  mutable std::mutex FLock;
  mutable std::condition_variable FShown;
  std::vector<QImage> FFrames;
  QSize FResize;
};
