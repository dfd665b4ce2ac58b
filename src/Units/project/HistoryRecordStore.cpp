/*
 * Packs a byte container into shared records plus a private rest, and rebuilds any range of it on
 * demand. The container's last eight bytes give the document's position, and the numbers found in
 * the document's text give the cuts between the records before it. THistoryPackedSnapshot maps a
 * container position to either a shared record or FRest, where rest offset equals position minus
 * the shared bytes before it. The writer appends plain bytes and ready-made picture records, and
 * Take then splits what is still unshared. The reader serves ranges through CopyOut without
 * rebuilding the whole container.
 */
#include "Units/project/HistoryRecordStore.h"

#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "platform/base/Exceptions.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/BmpStream.h"

namespace {

// The positions at which the container's embedded records begin, sorted and unique, with 0 and the
// document's position Doc closing the list. Tail holds the container from the document's record
// to its end. Empty when the document holds no text.
std::vector<qsizetype> HistoryStoreCuts(QByteArrayView Tail, int64_t Doc) {
  std::vector<qsizetype> Cuts;
  if (Tail.size() < 12) return Cuts;
  const auto* D = reinterpret_cast<const uchar*>(Tail.data());
  const int64_t Units = qFromLittleEndian<qint32>(D);
  if (Units <= 0) return Cuts;
  // The length field counts UTF-16 units, hence the doubling. The clamp keeps an overlong count
  // from running into the eight trailer bytes.
  const qsizetype TextEnd = qsizetype(std::min<int64_t>(Tail.size() - 8, 4 + Units * 2));
  // "<BeginPos>" in UTF-16LE: every value element writes its record's position there.
  static const QByteArray Tag = [] {
    const QString T = QStringLiteral("<BeginPos>");
    return QByteArray(reinterpret_cast<const char*>(T.utf16()), T.size() * 2);
  }();
  const QByteArrayView Text = Tail.sliced(4, TextEnd - 4);
  Cuts.push_back(0);
  for (qsizetype At = Text.indexOf(Tag); At >= 0; At = Text.indexOf(Tag, At + 1)) {
    // A match at an odd offset straddles two UTF-16 units, so it is no real tag. The search goes
    // on one byte later.
    if (At % 2 != 0) continue;
    int64_t Value = 0;
    bool Digits = false;
    // Stopping once Value exceeds Doc also keeps a long run of digits from overflowing Value.
    for (qsizetype i = At + Tag.size(); i + 1 < Text.size() && Value <= Doc; i += 2) {
      const char Low = Text[i];
      if (Text[i + 1] != 0 || Low < '0' || Low > '9') break;
      Value = Value * 10 + (Low - '0');
      Digits = true;
    }
    if (Digits && Value > 0 && Value < Doc) Cuts.push_back(qsizetype(Value));
  }
  Cuts.push_back(qsizetype(Doc));
  std::sort(Cuts.begin(), Cuts.end());
  Cuts.erase(std::unique(Cuts.begin(), Cuts.end()), Cuts.end());
  return Cuts;
}

}  // namespace

// The hash only narrows the search and the byte comparison decides, so colliding records stay
// apart. Expired entries met under the same key are erased on the way.
std::shared_ptr<const QByteArray> THistoryRecordStore::Intern(QByteArrayView Bytes) {
  const size_t Key = qHash(Bytes, size_t(Bytes.size()));
  auto [First, Last] = FRecords.equal_range(Key);
  for (auto It = First; It != Last;) {
    std::shared_ptr<const QByteArray> Held = It->second.lock();
    if (!Held) {
      It = FRecords.erase(It);
      continue;
    }
    if (Held->size() == Bytes.size() && std::memcmp(Held->constData(), Bytes.data(), size_t(Bytes.size())) == 0)
      return Held;
    ++It;
  }
  auto Record = std::make_shared<const QByteArray>(Bytes.data(), Bytes.size());
  FRecords.emplace(Key, Record);
  return Record;
}

void THistoryRecordStore::Sweep() {
  for (auto It = FRecords.begin(); It != FRecords.end();)
    It = It->second.expired() ? FRecords.erase(It) : std::next(It);
}

int64_t THistoryRecordStore::Count() const {
  int64_t R = 0;
  for (const auto& [Key, Record] : FRecords) R += Record.expired() ? 0 : 1;
  return R;
}

// Adds up capacities, not sizes, so memory reserved beyond a record's end counts too.
int64_t THistoryRecordStore::Bytes() const {
  int64_t R = 0;
  for (const auto& [Key, Record] : FRecords)
    if (const auto Held = Record.lock()) R += Held->capacity();
  return R;
}

std::shared_ptr<const QByteArray> THistoryRecordStore::Picture(const TBitmap32& Bitmap, bool TopDown) {
  // Generation and row order share one key: generation 5 gives 10 for bottom-up and 11 for
  // top-down. A repeated request skips both encoding and hashing.
  TPictureEntry& E = FPictures[Bitmap.ContentGeneration() * 2 + (TopDown ? 1 : 0)];
  if (!E.Record) E.Record = Intern(EncodeBmp32(Bitmap, TopDown));
  E.Used = true;
  return E.Record;
}

// Drops the pictures not requested since the previous call and clears the mark on the others. A
// picture therefore survives the first round end after its last use and goes at the second.
void THistoryRecordStore::EndPictureRound() {
  for (auto It = FPictures.begin(); It != FPictures.end();) {
    if (!It->second.Used) {
      It = FPictures.erase(It);
      continue;
    }
    It->second.Used = false;
    ++It;
  }
}

void THistoryRecordStore::Reset() {
  // The picture entries own their records, so they must go first; otherwise Sweep would still find
  // those records alive.
  FPictures.clear();
  Sweep();
}

THistoryPackedSnapshot::THistoryPackedSnapshot(const QByteArray& Container, THistoryRecordStore& Store)
    : FRest(Container) {
  ShareRest(Store);
}

// Rebuilds FRest and FShared from the cuts. The old members stay in use as the source until the
// new ones are complete, and each early return leaves the snapshot as it was.
void THistoryPackedSnapshot::ShareRest(THistoryRecordStore& Store) {
  const qsizetype N = Size();
  if (FRest.size() < 12) return;
  const int64_t Doc = qFromLittleEndian<qint64>(FRest.constData() + FRest.size() - 8);
  // The shared records all lie before the document, which the rest holds whole.
  const qsizetype SharedEnd = FShared.empty() ? 0 : FShared.back().At + FShared.back().Record->size();
  // Rejects a trailer that points into a shared record or leaves fewer than 12 bytes from the
  // document to the end.
  if (Doc < SharedEnd || Doc > N - 12) return;
  const std::vector<qsizetype> Cuts =
      HistoryStoreCuts(QByteArrayView(FRest).sliced(qsizetype(Doc) - FSharedBytes), Doc);
  if (Cuts.size() < 2) return;
  QByteArray Rest;
  Rest.reserve(FRest.size());
  std::vector<TShared> Shared;
  qsizetype SharedBytes = 0;
  const auto Share = [&](qsizetype At, std::shared_ptr<const QByteArray> Record) {
    const qsizetype Size = Record->size();
    Shared.push_back(TShared{At, std::move(Record), SharedBytes});
    SharedBytes += Size;
  };
  // Copies by container position through CopyOut, so an interval that overlaps old shared records
  // is flattened into the rest correctly.
  const auto Keep = [&](qsizetype A, qsizetype B) {
    const qsizetype Old = Rest.size();
    Rest.resize(Old + (B - A));
    CopyOut(A, B - A, Rest.data() + Old);
  };
  size_t j = 0;  // the first shared record that ends after the interval's start
  for (size_t i = 0; i + 1 < Cuts.size(); ++i) {
    const qsizetype A = Cuts[i], B = Cuts[i + 1];
    while (j < FShared.size() && FShared[j].At + FShared[j].Record->size() <= A) ++j;
    // A record already shared with exactly these bounds is taken over without hashing, even when
    // it is shorter than MinShared.
    if (j < FShared.size() && FShared[j].At == A && FShared[j].Record->size() == B - A) {
      Share(A, FShared[j].Record);
      ++j;
    } else if (B - A >= MinShared && (j == FShared.size() || FShared[j].At >= B)) {
      // Turns a container position into a rest offset: with 200 shared bytes before it, position
      // 350 lies at 150 in FRest.
      const qsizetype Before = j < FShared.size() ? FShared[j].Before : FSharedBytes;
      Share(A, Store.Intern(QByteArrayView(FRest.constData() + (A - Before), B - A)));
    } else {
      Keep(A, B);
    }
  }
  Keep(qsizetype(Doc), N);
  Rest.squeeze();
  FRest = std::move(Rest);
  FShared = std::move(Shared);
  FShared.shrink_to_fit();
  FSharedBytes = SharedBytes;
}

void THistoryPackedSnapshot::CopyOut(qsizetype At, qsizetype Count, char* To) const {
  // The first shared record that ends after At.
  auto It = std::upper_bound(FShared.begin(), FShared.end(), At,
                             [](qsizetype P, const TShared& S) { return P < S.At + S.Record->size(); });
  // Each pass copies from one shared record or from the gap before the next one. Requests past the
  // end stop at Size(), leaving the remainder of To untouched.
  while (Count > 0 && At < Size()) {
    qsizetype Taken = 0;
    if (It != FShared.end() && It->At <= At) {
      const qsizetype Off = At - It->At;
      Taken = std::min(Count, It->Record->size() - Off);
      std::memcpy(To, It->Record->constData() + Off, size_t(Taken));
      ++It;
    } else {
      const qsizetype Before = It != FShared.end() ? It->Before : FSharedBytes;
      const qsizetype GapEnd = It != FShared.end() ? It->At : Size();
      Taken = std::min(Count, GapEnd - At);
      std::memcpy(To, FRest.constData() + (At - Before), size_t(Taken));
    }
    At += Taken;
    To += Taken;
    Count -= Taken;
  }
}

QByteArray THistoryPackedSnapshot::Bytes() const {
  QByteArray Out;
  BytesInto(Out);
  return Out;
}

void THistoryPackedSnapshot::BytesInto(QByteArray& Out) const {
  if (FShared.empty()) {
    // With nothing shared this is a QByteArray assignment, which shares the data until one side is
    // modified.
    Out = FRest;
    return;
  }
  Out.resize(Size());
  CopyOut(0, Size(), Out.data());
}

// ---- Writer and reader ----

THistorySnapshotWriter::THistorySnapshotWriter(THistoryRecordStore& Store) : FStore(Store) {
  open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 THistorySnapshotWriter::writeData(const char* Data, qint64 Count) {
  // The writer only appends: a write anywhere but at the end fails.
  if (pos() != FSnapshot.Size()) return -1;
  FSnapshot.FRest.append(Data, qsizetype(Count));
  return Count;
}

int64_t THistorySnapshotWriter::AppendPicture(const TBitmap32& Bitmap, bool TopDown) {
  if (!isOpen() || pos() != FSnapshot.Size()) throw EInOutError(QStringLiteral("Stream write error"));
  std::shared_ptr<const QByteArray> Record = FStore.Picture(Bitmap, TopDown);
  // The size must be read before Record is moved from.
  const qsizetype Size = Record->size();
  FSnapshot.FShared.push_back(THistoryPackedSnapshot::TShared{FSnapshot.Size(), std::move(Record), FSnapshot.FSharedBytes});
  FSnapshot.FSharedBytes += Size;
  // The picture bypassed writeData, so the device position is moved past it by hand. Without this
  // the next write would be refused.
  seek(FSnapshot.Size());
  return Size;
}

THistoryPackedSnapshot THistorySnapshotWriter::Take() {
  close();
  THistoryPackedSnapshot Out = std::move(FSnapshot);
  // A moved-from snapshot may keep its plain counters, so a fresh one is assigned.
  FSnapshot = THistoryPackedSnapshot();
  Out.ShareRest(FStore);
  return Out;
}

THistorySnapshotReader::THistorySnapshotReader(const THistoryPackedSnapshot& Snapshot) : FSnapshot(Snapshot) {
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 THistorySnapshotReader::readData(char* Data, qint64 Count) {
  const qint64 At = pos();
  // Clamping to what is left makes a read at or past the end return 0.
  const qint64 Taken = std::min<qint64>(Count, FSnapshot.Size() - At);
  if (Taken <= 0) return 0;
  FSnapshot.CopyOut(qsizetype(At), qsizetype(Taken), Data);
  return Taken;
}
