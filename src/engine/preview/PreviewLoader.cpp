/*
 * Hands the newest requested name to a worker thread, keeping no queue. Each request raises a
 * generation number under the mutex and wakes Execute, which copies name and number, runs the
 * callback unlocked and then records that number as served. Requests made meanwhile overwrite one
 * another, so just the last is served next.
 */
#include "engine/preview/PreviewLoader.h"

#include <chrono>

#include "foundation/Consts.h"

TPreviewLoader::TPreviewLoader(TServe Serve) : FServe(std::move(Serve)) {
  FThread = std::thread([this] { Execute(); });
}

TPreviewLoader::~TPreviewLoader() {
  Stop();
  Join();
}

void TPreviewLoader::SetLoadFileName(const QString& Name) {
  {
    std::lock_guard<std::mutex> L(CS);
    if (FStop) return;
    FLoadFileName = Name;
    ++FGeneration;
  }
  FWake.notify_all();
}

QString TPreviewLoader::LoadFileName() const {
  std::lock_guard<std::mutex> L(CS);
  return FLoadFileName;
}

uint64_t TPreviewLoader::Generation() const {
  std::lock_guard<std::mutex> L(CS);
  return FGeneration;
}

bool TPreviewLoader::ClearRequest(uint64_t Generation) {
  std::lock_guard<std::mutex> L(CS);
  if (Generation != FGeneration || FLoadFileName.isEmpty()) return false;
  FLoadFileName.clear();
  return true;
}

void TPreviewLoader::Stop() {
  {
    std::lock_guard<std::mutex> L(CS);
    FStop = true;
  }
  FWake.notify_all();
}

void TPreviewLoader::Join() {
  // A thread cannot join itself, so a call from inside Serve returns without waiting.
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

bool TPreviewLoader::Idle() const {
  std::lock_guard<std::mutex> L(CS);
  return FWaiting && !FRetry && !FStop && (FGeneration == FServed || FLoadFileName.isEmpty());
}

void TPreviewLoader::Execute() {
  std::unique_lock<std::mutex> L(CS);
  for (;;) {
    // A new request, or the retry of an unfinished one a second later; ProgramClosing has no signal
    // of its own and is looked at once a second.
    const auto Due = [this] { return FStop || ProgramClosing || (FGeneration != FServed && !FLoadFileName.isEmpty()); };
    FWaiting = true;
    const bool Woken = FWake.wait_for(L, std::chrono::seconds(1), Due);
    FWaiting = false;
    if (!Woken) {
      if (!FRetry || FLoadFileName.isEmpty() || FServed != FGeneration) continue;
    }
    if (FStop || ProgramClosing) return;
    const QString Name = FLoadFileName;
    const uint64_t Generation = FGeneration;
    if (Name.isEmpty()) {
      FServed = Generation;
      continue;
    }
    // CS is not recursive: Serve can call ClearRequest or Generation without deadlock because the
    // lock is released here.
    L.unlock();
    ++FPasses;
    bool Finished = true;
    try {
      Finished = FServe(Name, Generation);
    } catch (...) {
      // A pass that raised is done with; the loader goes on.
    }
    L.lock();
    // A request made during the pass has raised FGeneration, say from 3 to 4; storing 3 leaves
    // them unequal, so the next wait returns at once.
    FServed = Generation;
    FRetry = !Finished;
  }
}
