#include "Units/project/HistoryRecordStore.h"

#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

// The positions at which the container's embedded records begin, sorted and unique, with 0 and the
// document's position closing the list; empty for bytes that hold no container.
std::vector<qsizetype> HistoryStoreCuts(const QByteArray& C) {
  std::vector<qsizetype> Cuts;
  const qsizetype N = C.size();
  if (N < 12) return Cuts;
  const auto* D = reinterpret_cast<const uchar*>(C.constData());
  const int64_t Doc = qFromLittleEndian<qint64>(D + N - 8);
  if (Doc < 0 || Doc > N - 12) return Cuts;
  const int64_t Units = qFromLittleEndian<qint32>(D + Doc);
  if (Units <= 0) return Cuts;
  const qsizetype TextBegin = qsizetype(Doc) + 4;
  const qsizetype TextEnd = qsizetype(std::min<int64_t>(N - 8, TextBegin + Units * 2));
  // "<BeginPos>" in UTF-16LE: every value element writes its record's position there.
  static const QByteArray Tag = [] {
    const QString T = QStringLiteral("<BeginPos>");
    return QByteArray(reinterpret_cast<const char*>(T.utf16()), T.size() * 2);
  }();
  const QByteArrayView Text(C.constData() + TextBegin, TextEnd - TextBegin);
  Cuts.push_back(0);
  for (qsizetype At = Text.indexOf(Tag); At >= 0; At = Text.indexOf(Tag, At + 1)) {
    if (At % 2 != 0) continue;
    int64_t Value = 0;
    bool Digits = false;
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

int64_t THistoryRecordStore::Bytes() const {
  int64_t R = 0;
  for (const auto& [Key, Record] : FRecords)
    if (const auto Held = Record.lock()) R += Held->capacity();
  return R;
}

THistoryPackedSnapshot::THistoryPackedSnapshot(const QByteArray& Container, THistoryRecordStore& Store) {
  const std::vector<qsizetype> Cuts = HistoryStoreCuts(Container);
  if (Cuts.size() < 2) {
    FRest = Container;
    return;
  }
  qsizetype Rest = Container.size();
  for (size_t i = 0; i + 1 < Cuts.size(); ++i)
    if (Cuts[i + 1] - Cuts[i] >= MinShared) Rest -= Cuts[i + 1] - Cuts[i];
  FRest.reserve(Rest);
  for (size_t i = 0; i + 1 < Cuts.size(); ++i) {
    const QByteArrayView Record(Container.constData() + Cuts[i], Cuts[i + 1] - Cuts[i]);
    if (Record.size() >= MinShared)
      FShared.push_back(TShared{Cuts[i], Store.Intern(Record)});
    else
      FRest.append(Record);
  }
  FRest.append(QByteArrayView(Container.constData() + Cuts.back(), Container.size() - Cuts.back()));
  FShared.shrink_to_fit();
}

QByteArray THistoryPackedSnapshot::Bytes() const {
  QByteArray Out;
  BytesInto(Out);
  return Out;
}

void THistoryPackedSnapshot::BytesInto(QByteArray& Out) const {
  if (FShared.empty()) {
    Out = FRest;
    return;
  }
  qsizetype Size = FRest.size();
  for (const TShared& S : FShared) Size += S.Record->size();
  Out.resize(Size);
  char* To = Out.data();
  qsizetype Taken = 0, At = 0;
  for (const TShared& S : FShared) {
    const qsizetype Gap = S.At - At;
    std::memcpy(To + At, FRest.constData() + Taken, size_t(Gap));
    Taken += Gap;
    std::memcpy(To + S.At, S.Record->constData(), size_t(S.Record->size()));
    At = S.At + S.Record->size();
  }
  std::memcpy(To + At, FRest.constData() + Taken, size_t(FRest.size() - Taken));
}
