// A plain value that one thread writes and others read without a lock: a relaxed atomic that still
// reads and writes like the value itself (copying loads, assigning stores, reading converts), so a
// record holding it stays copyable and its users keep their plain code. Each read or write is whole;
// nothing is ordered beyond that, so it suits settings read each time afresh, not hand-overs.
#pragma once

#include <atomic>

template <typename T>
class TRelaxedValue {
public:
  // Explicit, so that `Cond ? Relaxed : Plain` picks the read and never the other way round.
  explicit TRelaxedValue(T Value = T()) noexcept : FValue(Value) {}
  TRelaxedValue(const TRelaxedValue& Other) noexcept : FValue(Other.Get()) {}
  TRelaxedValue& operator=(const TRelaxedValue& Other) noexcept {
    Set(Other.Get());
    return *this;
  }
  TRelaxedValue& operator=(T Value) noexcept {
    Set(Value);
    return *this;
  }

  operator T() const noexcept { return Get(); }
  T Get() const noexcept { return FValue.load(std::memory_order_relaxed); }
  void Set(T Value) noexcept { FValue.store(Value, std::memory_order_relaxed); }

private:
  std::atomic<T> FValue;
};
