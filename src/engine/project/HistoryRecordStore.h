// HistoryRecordStore: the embedded records of undo snapshots kept once by content.
//
// A snapshot container (the layout of ContainerFile) is split into its embedded records and the
// rest. Records of some size go into the store, which hands out one shared, immutable copy for
// all equal records; the snapshot keeps the references and the rest, and gives back exactly the
// bytes it was made from. A record lives as long as some snapshot refers to it: the store only
// remembers it weakly, and Sweep forgets the ones no snapshot holds any more.
//
// The split needs no knowledge of the container beyond its trailer and the "BeginPos" values of
// its document: the records lie back to back before the document, so those positions cut them
// apart. Bytes that are no container stay whole in the rest.
//
// A snapshot can also be written straight into its split form (THistorySnapshotWriter): pictures
// whose pixels did not change since an earlier snapshot take that snapshot's record without being
// encoded again, and the whole container never exists in one piece. THistorySnapshotReader reads
// a split snapshot as the container it stands for.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/ContainerStream.h"

class TBitmap32;

class THistoryRecordStore {
public:
  // The shared copy of Bytes: the one already held when an equal record is alive, else a new one.
  std::shared_ptr<const QByteArray> Intern(QByteArrayView Bytes);
  // Forgets the records no snapshot holds any more.
  void Sweep();
  // The records alive, and their bytes.
  int64_t Count() const;
  int64_t Bytes() const;

  // The shared BMP record of the picture (EncodeBmp32 (Bitmap, TopDown)): the one made for the same
  // state of the same bitmap (TBitmap32::ContentGeneration) when it is still known, else encoded
  // and interned.
  std::shared_ptr<const QByteArray> Picture(const TBitmap32& Bitmap, bool TopDown);
  // The record Picture gave for the bitmap's present state, when it is still known; never encodes.
  std::shared_ptr<const QByteArray> KnownPicture(const TBitmap32& Bitmap, bool TopDown) const;
  // Forgets the pictures Picture was not asked for since the previous call (a whole snapshot asks
  // for every picture of the project).
  void EndPictureRound();
  // Forgets every picture and the records no snapshot holds.
  void Reset();

private:
  struct TPictureEntry {
    std::shared_ptr<const QByteArray> Record;
    bool Used = false;
  };
  std::unordered_multimap<size_t, std::weak_ptr<const QByteArray>> FRecords;
  std::unordered_map<uint64_t, TPictureEntry> FPictures;  // by generation * 2 + TopDown
  friend class THistorySnapshotWriter;
  qsizetype FRestHint = 0;  // the room a snapshot writer starts with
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
  // The same container (without putting either together).
  bool operator==(const THistoryPackedSnapshot& O) const;

  // The container's size.
  qsizetype Size() const { return FRest.size() + FSharedBytes; }
  // Copies Count bytes from position At (inside the container) to To.
  void CopyOut(qsizetype At, qsizetype Count, char* To) const;
  // The shared record that lies at At and is Count bytes long; nullptr when there is none.
  std::shared_ptr<const QByteArray> SharedAt(qsizetype At, qsizetype Count) const;

  // Records shorter than this stay in the rest: a reference would cost about as much.
  static constexpr qsizetype MinShared = 128;

private:
  friend class THistorySnapshotWriter;
  struct TShared {
    qsizetype At;  // the record's position in the container
    std::shared_ptr<const QByteArray> Record;
    qsizetype Before;  // the bytes of the shared records before it
  };
  // Splits the rest's records of some size off into Store, the shared ones kept.
  void ShareRest(THistoryRecordStore& Store);

  QByteArray FRest;
  std::vector<TShared> FShared;  // by position
  qsizetype FSharedBytes = 0;
};

// Writes a snapshot container straight into its split form: the bytes written go to the rest,
// pictures to the store's shared records. Any write that is not at the end fails.
class THistorySnapshotWriter : public TContainerRecordSink {
public:
  explicit THistorySnapshotWriter(THistoryRecordStore& Store);
  int64_t AppendPicture(const TBitmap32& Bitmap, bool TopDown) override;
  // The snapshot written so far, its larger records shared; the writer is closed.
  THistoryPackedSnapshot Take();

  bool isSequential() const override { return false; }
  qint64 size() const override { return FSnapshot.Size(); }

protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* Data, qint64 Count) override;

private:
  THistoryRecordStore& FStore;
  THistoryPackedSnapshot FSnapshot;
};

// Reads a split snapshot as its container (read-only; the snapshot must outlive the reader).
class THistorySnapshotReader : public QIODevice {
public:
  explicit THistorySnapshotReader(const THistoryPackedSnapshot& Snapshot);
  bool isSequential() const override { return false; }
  qint64 size() const override { return FSnapshot.Size(); }

protected:
  qint64 readData(char* Data, qint64 Count) override;
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  const THistoryPackedSnapshot& FSnapshot;
};
