// Numbered children found by the names present.
#include "engine/project/CheckedReaders.h"

#include <algorithm>

namespace {

// The number after Prefix in Name, -1 when the rest is not a plain decimal number below Count.
int64_t CheckedReadersNumber(const QString& Name, const QString& Prefix, int64_t Count, bool AnyCase) {
  if (Name.size() <= Prefix.size() || !Name.startsWith(Prefix, AnyCase ? Qt::CaseInsensitive : Qt::CaseSensitive))
    return -1;
  const qsizetype Digits = Name.size() - Prefix.size();
  if (Digits > 18 || (Digits > 1 && Name.at(Prefix.size()) == u'0')) return -1;
  int64_t N = 0;
  for (qsizetype i = Prefix.size(); i < Name.size(); ++i) {
    const char16_t C = Name.at(i).unicode();
    if (C < u'0' || C > u'9') return -1;
    N = N * 10 + (C - u'0');
  }
  return N < Count ? N : -1;
}

}  // namespace

std::vector<TNumberedChild> NumberedChildren(TElementDocXML* Parent, const QString& Prefix, int64_t Count, bool AnyCase) {
  std::vector<TNumberedChild> Result;
  if (!Parent || Count < 1) return Result;
  for (TElementDocXML* E : Parent->Elements()) {
    const int64_t N = CheckedReadersNumber(E->Name(), Prefix, Count, AnyCase);
    if (N >= 0) Result.emplace_back(N, E);
  }
  // Stable: the first child of each number stays in front of later ones.
  std::stable_sort(Result.begin(), Result.end(),
                   [](const TNumberedChild& A, const TNumberedChild& B) { return A.first < B.first; });
  Result.erase(std::unique(Result.begin(), Result.end(),
                           [](const TNumberedChild& A, const TNumberedChild& B) { return A.first == B.first; }),
               Result.end());
  return Result;
}
