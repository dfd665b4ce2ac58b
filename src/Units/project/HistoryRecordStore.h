// HistoryRecordStore: the embedded records of undo snapshots kept once by content.
//
// A snapshot container (the layout of vx_ProjectFile) is split into its embedded records and the
// rest. Records of some size go into the store, which hands out one shared, immutable copy for
// all equal records; the snapshot keeps the references and the rest, and gives back exactly the
// bytes it was made from. A record lives as long as some snapshot refers to it: the store only
// remembers it weakly, and Sweep forgets the ones no snapshot holds any more.
//
// The split needs no knowledge of the container beyond its trailer and the "BeginPos" values of
// its document: the records lie back to back before the document, so those positions cut them
// apart. Bytes that are no container stay whole in the rest.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class THistoryRecordStore {
public:
  // The shared copy of Bytes: the one already held when an equal record is alive, else a new one.
  std::shared_ptr<const QByteArray> Intern(QByteArrayView Bytes);
  // Forgets the records no snapshot holds any more.
  void Sweep();
  // The records alive, and their bytes.
  int64_t Count() const;
  int64_t Bytes() const;

private:
  std::unordered_multimap<size_t, std::weak_ptr<const QByteArray>> FRecords;
};

// A snapshot container with its larger embedded records in a store.
class THistoryPackedSnapshot {
public:
  THistoryPackedSnapshot() = default;
  // Container split: records at least MinShared bytes long go into Store.
  THistoryPackedSnapshot(const QByteArray& Container, THistoryRecordStore& Store);

  // The container exactly as it was given.
  QByteArray Bytes() const;
  // The same into Out, whose memory is reused when it is Out's alone and large enough (a fresh
  // allocation of a whole project's size costs more than the copy).
  void BytesInto(QByteArray& Out) const;
  bool IsEmpty() const { return FRest.isEmpty() && FShared.empty(); }
  // The bytes this snapshot holds alone (the shared records not counted).
  int64_t OwnBytes() const { return int64_t(FRest.capacity()) + int64_t(FShared.capacity() * sizeof(TShared)); }
  // The number of shared records it refers to.
  size_t SharedCount() const { return FShared.size(); }

  // Records shorter than this stay in the rest: a reference would cost about as much.
  static constexpr qsizetype MinShared = 128;

private:
  struct TShared {
    qsizetype At;  // the record's position in the container
    std::shared_ptr<const QByteArray> Record;
  };
  QByteArray FRest;
  std::vector<TShared> FShared;  // by position
};
