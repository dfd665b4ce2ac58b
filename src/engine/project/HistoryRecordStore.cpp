/*
 * Keeps history snapshots small by holding equal pieces of their containers once. A snapshot is a
 * list of shared records, ordered by position, plus the rest: the remaining bytes run together,
 * with the document at their end. The store finds equal records by content but refers to them
 * weakly, so they live as long as a snapshot or the picture cache holds them.
 * THistorySnapshotWriter gathers bytes and ready picture records, and Take has ShareRest split
 * what remains; THistorySnapshotReader puts the container back together through CopyOut.
 */
#include "engine/project/HistoryRecordStore.h"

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
  // The document's record is a 4-byte count of UTF-16 units and the text; the container's last 8
  // bytes follow. The numbers found need not be real record starts: the cuts still cover 0 to Doc
  // without gaps, so a stray one only changes how the bytes are split.
  std::vector<qsizetype> Cuts;
  if (Tail.size() < 12) return Cuts;
  const auto* D = reinterpret_cast<const uchar*>(Tail.data());
  const int64_t Units = qFromLittleEndian<qint32>(D);
  if (Units <= 0) return Cuts;
  // A count larger than the bytes present is cut off before the closing 8 bytes, so the search
  // stays inside Tail.
  const qsizetype TextEnd = qsizetype(std::min<int64_t>(Tail.size() - 8, 4 + Units * 2));
  // "<BeginPos>" in UTF-16LE: every value element writes its record's position there.
  static const QByteArray Tag = [] {
    const QString T = QStringLiteral("<BeginPos>");
    return QByteArray(reinterpret_cast<const char*>(T.utf16()), T.size() * 2);
  }();
  const QByteArrayView Text = Tail.sliced(4, TextEnd - 4);
  Cuts.push_back(0);
  for (qsizetype At = Text.indexOf(Tag); At >= 0; At = Text.indexOf(Tag, At + 1)) {
    // A hit at an odd offset straddles two code units and is no tag.
    if (At % 2 != 0) continue;
    int64_t Value = 0;
    bool Digits = false;
    // Reads digits one code unit at a time and stops once Value passes Doc, so a long run of
    // digits cannot overflow.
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
  // A repeated position would otherwise make an empty piece. With Doc = 0 a single cut remains,
  // and ShareRest then leaves the snapshot as it is.
  Cuts.erase(std::unique(Cuts.begin(), Cuts.end()), Cuts.end());
  return Cuts;
}

}  // namespace

// Returns the record already held for these bytes, or a new copy. The hash only narrows the
// search; records with equal hashes are told apart by size and content. Expired entries met on the
// way are erased.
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
  // The map holds a weak reference, so the caller must keep the returned pointer for the record to
  // stay alive.
  FRecords.emplace(Key, Record);
  return Record;
}

// Intern clears expired entries only under the hash it looks up; this clears them everywhere.
void THistoryRecordStore::Sweep() {
  for (auto It = FRecords.begin(); It != FRecords.end();)
    It = It->second.expired() ? FRecords.erase(It) : std::next(It);
}

int64_t THistoryRecordStore::Count() const {
  int64_t R = 0;
  for (const auto& [Key, Record] : FRecords) R += Record.expired() ? 0 : 1;
  return R;
}

// Counts the allocated room of each living record once, however many snapshots share it.
int64_t THistoryRecordStore::Bytes() const {
  int64_t R = 0;
  for (const auto& [Key, Record] : FRecords)
    if (const auto Held = Record.lock()) R += Held->capacity();
  return R;
}

std::shared_ptr<const QByteArray> THistoryRecordStore::Picture(const TBitmap32& Bitmap, bool TopDown) {
  // One entry per content generation and row order: generation 7 uses key 14 for bottom-up and 15
  // for top-down. The bitmap is encoded only when its entry is new.
  TPictureEntry& E = FPictures[Bitmap.ContentGeneration() * 2 + (TopDown ? 1 : 0)];
  if (!E.Record) E.Record = Intern(EncodeBmp32(Bitmap, TopDown));
  E.Used = true;
  return E.Record;
}

// Does not set Used, so asking here does not keep a picture through the next round.
std::shared_ptr<const QByteArray> THistoryRecordStore::KnownPicture(const TBitmap32& Bitmap, bool TopDown) const {
  const auto It = FPictures.find(Bitmap.ContentGeneration() * 2 + (TopDown ? 1 : 0));
  return It != FPictures.end() ? It->second.Record : nullptr;
}

// An entry survives the first call after its last use, which clears the mark, and goes at the
// second. Snapshots holding its record are not affected.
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
  // The picture entries own their records, so they must go first for Sweep to find those records
  // expired.
  FPictures.clear();
  Sweep();
}

THistoryPackedSnapshot::THistoryPackedSnapshot(const QByteArray& Container, THistoryRecordStore& Store)
    : FRest(Container) {
  ShareRest(Store);
}

// Splits the rest in two passes: the first sorts the pieces between cuts and adds up the kept
// bytes, the second interns or moves them. A container whose document position or text does not
// fit is left whole.
void THistoryPackedSnapshot::ShareRest(THistoryRecordStore& Store) {
  const qsizetype N = Size();
  if (FRest.size() < 12) return;
  const int64_t Doc = qFromLittleEndian<qint64>(FRest.constData() + FRest.size() - 8);
  // The shared records all lie before the document, which the rest holds whole.
  const qsizetype SharedEnd = FShared.empty() ? 0 : FShared.back().At + FShared.back().Record->size();
  if (Doc < SharedEnd || Doc > N - 12) return;
  const std::vector<qsizetype> Cuts =
      HistoryStoreCuts(QByteArrayView(FRest).sliced(qsizetype(Doc) - FSharedBytes), Doc);
  if (Cuts.size() < 2) return;
  // Each piece between cuts is a shared record already, a record to share, or bytes the rest keeps.
  enum THistoryPiece : uint8_t { hpShared, hpShare, hpKeep };
  std::vector<THistoryPiece> Pieces(Cuts.size() - 1);
  qsizetype Kept = N - qsizetype(Doc);
  size_t j = 0;  // the first shared record that ends after the piece's start
  for (size_t i = 0; i + 1 < Cuts.size(); ++i) {
    const qsizetype A = Cuts[i], B = Cuts[i + 1];
    while (j < FShared.size() && FShared[j].At + FShared[j].Record->size() <= A) ++j;
    if (j < FShared.size() && FShared[j].At == A && FShared[j].Record->size() == B - A) {
      Pieces[i] = hpShared;
      ++j;
    } else if (j < FShared.size() && FShared[j].At < B) {
      // Bytes that run into a shared record: the records are split anew from the whole container.
      FRest = Bytes();
      // Cleared only after Bytes() has rebuilt the container from them. With no shared records
      // left, this branch cannot be taken again, so the call nests once at most.
      FShared.clear();
      FSharedBytes = 0;
      ShareRest(Store);
      return;
    } else {
      Pieces[i] = B - A >= MinShared ? hpShare : hpKeep;
      if (Pieces[i] == hpKeep) Kept += B - A;
    }
  }
  // The kept bytes move to the front of the rest when it is this snapshot's alone, else into a
  // new one; either way no kept byte is overwritten before it moved (they only move forward).
  const bool InPlace = FRest.isDetached();
  // Stays empty when working in place; otherwise it gets its full size at once from Kept.
  QByteArray Fresh;
  if (!InPlace) Fresh.resize(Kept);
  char* To = InPlace ? FRest.data() : Fresh.data();
  const char* From = FRest.constData();
  std::vector<TShared> Shared;
  qsizetype SharedBytes = 0, W = 0;
  j = 0;
  for (size_t i = 0; i + 1 < Cuts.size(); ++i) {
    const qsizetype A = Cuts[i], B = Cuts[i + 1];
    while (j < FShared.size() && FShared[j].At + FShared[j].Record->size() <= A) ++j;
    std::shared_ptr<const QByteArray> Record;
    if (Pieces[i] == hpShared) {
      Record = FShared[j++].Record;
    } else {
      // Before of the next shared record, or the total after the last one, is what the rest lacks
      // up to A. With one record of 1000 bytes at 200, position 1500 lies at offset 500.
      const qsizetype At = A - (j < FShared.size() ? FShared[j].Before : FSharedBytes);
      if (Pieces[i] == hpShare) {
        // Intern copies the piece out, so later moves may overwrite its place in the rest.
        Record = Store.Intern(QByteArrayView(From + At, B - A));
      } else {
        std::memmove(To + W, From + At, size_t(B - A));
        W += B - A;
        continue;
      }
    }
    const qsizetype Size = Record->size();
    // Appended in rising position, which the binary searches in SharedAt and CopyOut rely on. If
    // 0-3000 and 3100-5000 are shared, Before is 0 and 3000, and the rest begins with the 100
    // bytes between them.
    Shared.push_back(TShared{A, std::move(Record), SharedBytes});
    SharedBytes += Size;
  }
  // The offset still uses the old FSharedBytes, so the members may only be replaced after this
  // move.
  std::memmove(To + W, From + (qsizetype(Doc) - FSharedBytes), size_t(N - qsizetype(Doc)));
  W += N - qsizetype(Doc);
  if (InPlace) {
    FRest.truncate(W);
    FRest.squeeze();  // shrinks where it lies
  } else {
    FRest = std::move(Fresh);
  }
  FShared = std::move(Shared);
  FShared.shrink_to_fit();
  FSharedBytes = SharedBytes;
}

// Answers only for a record with exactly this start and length; a range inside a record or across
// several gives null.
std::shared_ptr<const QByteArray> THistoryPackedSnapshot::SharedAt(qsizetype At, qsizetype Count) const {
  const auto It = std::lower_bound(FShared.begin(), FShared.end(), At,
                                   [](const TShared& S, qsizetype P) { return S.At < P; });
  return It != FShared.end() && It->At == At && It->Record->size() == Count ? It->Record : nullptr;
}

void THistoryPackedSnapshot::CopyOut(qsizetype At, qsizetype Count, char* To) const {
  // The first shared record that ends after At.
  auto It = std::upper_bound(FShared.begin(), FShared.end(), At,
                             [](qsizetype P, const TShared& S) { return P < S.At + S.Record->size(); });
  // Takes turns between records and the gaps held in the rest. With a record at 200, a request for
  // 100 bytes at 150 takes 50 from the rest and 50 from the record. Past the end nothing is
  // written to To.
  while (Count > 0 && At < Size()) {
    qsizetype Taken = 0;
    if (It != FShared.end() && It->At <= At) {
      const qsizetype Off = At - It->At;
      Taken = std::min(Count, It->Record->size() - Off);
      std::memcpy(To, It->Record->constData() + Off, size_t(Taken));
      // Also correct when only part of the record was taken, since Count is then used up.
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

// Compares the split form, not the joined bytes: equal containers that were split differently are
// unequal. Records with the same pointer are not compared byte by byte.
bool THistoryPackedSnapshot::operator==(const THistoryPackedSnapshot& O) const {
  if (FSharedBytes != O.FSharedBytes || FShared.size() != O.FShared.size() || FRest != O.FRest) return false;
  for (size_t i = 0; i < FShared.size(); ++i) {
    const TShared& A = FShared[i];
    const TShared& B = O.FShared[i];
    if (A.At != B.At || (A.Record != B.Record && (!A.Record || !B.Record || *A.Record != *B.Record))) return false;
  }
  return true;
}

QByteArray THistoryPackedSnapshot::Bytes() const {
  QByteArray Out;
  BytesInto(Out);
  return Out;
}

void THistoryPackedSnapshot::BytesInto(QByteArray& Out) const {
  if (FShared.empty()) {
    // Without shared records Out shares the buffer of the rest and no bytes are copied.
    Out = FRest;
    return;
  }
  Out.resize(Size());
  CopyOut(0, Size(), Out.data());
}

// ---- Writer and reader ----

THistorySnapshotWriter::THistorySnapshotWriter(THistoryRecordStore& Store) : FStore(Store) {
  // About the size of the last snapshot's rest: the bytes grow in place, without moves.
  FSnapshot.FRest.reserve(Store.FRestHint);
  open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 THistorySnapshotWriter::writeData(const char* Data, qint64 Count) {
  // Only appending is possible, since earlier positions may lie in shared records.
  if (pos() != FSnapshot.Size()) return -1;
  FSnapshot.FRest.append(Data, qsizetype(Count));
  return Count;
}

int64_t THistorySnapshotWriter::AppendPicture(const TBitmap32& Bitmap, bool TopDown) {
  if (!isOpen() || pos() != FSnapshot.Size()) throw EInOutError(QStringLiteral("Stream write error"));
  std::shared_ptr<const QByteArray> Record = FStore.Picture(Bitmap, TopDown);
  const qsizetype Size = Record->size();
  FSnapshot.FShared.push_back(
      THistoryPackedSnapshot::TShared{FSnapshot.Size(), std::move(Record), FSnapshot.FSharedBytes});
  // Raised after the record is stored, whose At and Before must not count the picture itself.
  FSnapshot.FSharedBytes += Size;
  // Moves the device past the picture, or the next write would fail the position check in
  // writeData.
  seek(FSnapshot.Size());
  return Size;
}

THistoryPackedSnapshot THistorySnapshotWriter::Take() {
  // Once closed, the writer accepts no more bytes, and AppendPicture raises.
  close();
  THistoryPackedSnapshot Out = std::move(FSnapshot);
  FSnapshot = THistoryPackedSnapshot();
  // Measured before ShareRest shrinks the rest, because the next writer again gathers its bytes
  // unsplit.
  FStore.FRestHint = Out.FRest.size() + 65536;
  Out.ShareRest(FStore);
  // The room reserved for a large snapshot is not kept by a small one (a clip's record).
  if (Out.FRest.capacity() > Out.FRest.size() + Out.FRest.size() / 4 + 256) Out.FRest.squeeze();
  return Out;
}

THistorySnapshotReader::THistorySnapshotReader(const THistoryPackedSnapshot& Snapshot) : FSnapshot(Snapshot) {
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 THistorySnapshotReader::readData(char* Data, qint64 Count) {
  const qint64 At = pos();
  // Cuts the request to what remains; at or past the end the read gives 0.
  const qint64 Taken = std::min<qint64>(Count, FSnapshot.Size() - At);
  if (Taken <= 0) return 0;
  FSnapshot.CopyOut(qsizetype(At), qsizetype(Taken), Data);
  return Taken;
}
