// Values kept by key for the next ask, within a budget of bytes (decoded pictures and frames).
#pragma once

#include <QByteArray>
#include <QHashFunctions>  // std::hash of QByteArray
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

// Values by key, the least recently used given up first beyond Budget bytes; a value that would
// take more than a quarter of the budget is not kept. Each value counts its own bytes (as its
// keeper states them) and its key's. Safe to use from several threads.
template <class TValue>
class TKeptValues {
public:
  explicit TKeptValues(int64_t Budget) : FBudget(Budget) {}

  // A copy of the value kept for Key, which becomes the most recently used; none when no value is
  // kept or Accept (when given) refuses it, the order of use then staying as it was.
  std::optional<TValue> Find(const QByteArray& Key, const std::function<bool(const TValue&)>& Accept = {}) {
    std::lock_guard<std::mutex> Lock(FLock);
    const auto It = FEntries.find(Key);
    if (It == FEntries.end() || (Accept && !Accept(It->second.Value))) return std::nullopt;
    FUses.splice(FUses.begin(), FUses, It->second.Use);
    return It->second.Value;
  }

  // Keeps Value for Key in place of what was kept for it.
  void Keep(const QByteArray& Key, TValue Value, int64_t Bytes) {
    const int64_t Size = Bytes + Key.size();
    std::lock_guard<std::mutex> Lock(FLock);
    if (const auto It = FEntries.find(Key); It != FEntries.end()) {
      FBytes -= It->second.Size;
      FUses.erase(It->second.Use);
      FEntries.erase(It);
    }
    if (Size > FBudget / 4) return;
    FUses.push_front(Key);
    FEntries.emplace(Key, TEntry{std::move(Value), Size, FUses.begin()});
    FBytes += Size;
    while (FBytes > FBudget && !FUses.empty()) {
      const auto It = FEntries.find(FUses.back());
      FBytes -= It->second.Size;
      FEntries.erase(It);
      FUses.pop_back();
    }
  }

  void Clear() {
    std::lock_guard<std::mutex> Lock(FLock);
    FEntries.clear();
    FUses.clear();
    FBytes = 0;
  }

private:
  struct TEntry {
    TValue Value;
    int64_t Size = 0;
    std::list<QByteArray>::iterator Use;
  };
  const int64_t FBudget;
  std::mutex FLock;
  std::unordered_map<QByteArray, TEntry> FEntries;
  std::list<QByteArray> FUses;  // most recent first
  int64_t FBytes = 0;
};
