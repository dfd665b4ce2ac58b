#include "foundation/NaturalSort.h"

#include <algorithm>
#include <limits>

namespace {

// Blanks and control characters off both ends.
QString NaturalTrimmed(const QString& S) {
  qsizetype b = 0, e = S.size();
  while (b < e && S.at(b).unicode() <= 0x20) ++b;
  while (e > b && S.at(e - 1).unicode() <= 0x20) --e;
  return S.mid(b, e - b);
}

bool NaturalIsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }

// The value of the digit run at I and its length; a run beyond 64 bits counts as INT64_MAX.
int64_t NaturalDigitRun(const QString& S, qsizetype I, qsizetype& Length) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  bool over = false;
  qsizetype j = I;
  while (j < S.size() && NaturalIsDigit(S.at(j).unicode())) {
    const int d = S.at(j).unicode() - u'0';
    if (!over) {
      if (value > (kMax - d) / 10)
        over = true;
      else
        value = value * 10 + d;
    }
    ++j;
  }
  Length = j - I;
  return over ? kMax : value;
}

}  // namespace

int NaturalCompareText(const QString& A, const QString& B, TSortingDirection Direction) {
  QString a = A.toLower();
  QString b = B.toLower();
  if (NaturalTrimmed(a) == NaturalTrimmed(b)) return 0;
  if (a.isEmpty()) return -1;
  if (b.isEmpty()) return 1;
  a.replace(QLatin1Char('_'), QLatin1Char(' '));
  b.replace(QLatin1Char('_'), QLatin1Char(' '));
  const int sign = Direction == sdAscending ? 1 : -1;
  const qsizetype longer = std::max(a.size(), b.size());
  qsizetype i = 0;
  while (i < longer) {
    // Past its end a text holds a character below every other.
    const char16_t ca = i < a.size() ? a.at(i).unicode() : 0;
    const char16_t cb = i < b.size() ? b.at(i).unicode() : 0;
    if (NaturalIsDigit(ca) && NaturalIsDigit(cb)) {
      qsizetype la = 0, lb = 0;
      const int64_t va = NaturalDigitRun(a, i, la);
      const int64_t vb = NaturalDigitRun(b, i, lb);
      if (va != vb) return va < vb ? -sign : sign;
      i += std::min(la, lb);
    } else {
      if (ca != cb) return ca < cb ? -sign : sign;
      ++i;
    }
  }
  return 0;
}

void SortNatural(QStringList& Names, TSortingDirection Direction) {
  std::stable_sort(Names.begin(), Names.end(), [Direction](const QString& A, const QString& B) {
    return NaturalCompareText(A, B, Direction) < 0;
  });
}
