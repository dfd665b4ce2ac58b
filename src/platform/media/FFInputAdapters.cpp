#include "platform/media/FFInputAdapters.h"

#include <unordered_map>

namespace {
std::mutex gAdaptersLock;  // guards gAdapters and gNextAdapterId
std::unordered_map<uint64_t, std::weak_ptr<TFFAdapterCore>> gAdapters;
uint64_t gNextAdapterId = 1;
}  // namespace

std::shared_ptr<TFFAdapterCore> FindFFAdapter(uint64_t Id) {
  std::lock_guard lock(gAdaptersLock);
  const auto it = gAdapters.find(Id);
  return it == gAdapters.end() ? nullptr : it->second.lock();
}

TFFInputAdapter::TFFInputAdapter() : FCore(std::make_shared<TFFAdapterCore>()) {
  FCore->Owner = this;
  std::lock_guard lock(gAdaptersLock);
  FCore->Id = gNextAdapterId++;
  gAdapters[FCore->Id] = FCore;
}

TFFInputAdapter::~TFFInputAdapter() { Detach(); }

void TFFInputAdapter::Detach() {
  {
    std::lock_guard lock(gAdaptersLock);
    gAdapters.erase(FCore->Id);
  }
  std::lock_guard lock(FCore->Lock);
  FCore->Owner = nullptr;
}

void TFFInputAdapter::Signal() {
  {
    std::lock_guard lock(FCore->SignalLock);
    FCore->Signalled = true;
  }
  FCore->SignalWake.notify_all();
}
