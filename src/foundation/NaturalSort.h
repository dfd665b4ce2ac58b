// The natural order of names: numbers by value, "_" as a blank, case ignored; and the one routine
// that sorts lists in that order.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

enum TSortingDirection : uint8_t { sdAscending, sdDescending };

// -1, 0 or 1 as A sorts before, equal to or after B. Texts equal after lower-casing and trimming
// compare equal; an empty A sorts first and an empty B last whatever the direction; digit runs
// compare by value (a run beyond 64 bits counts as the largest 64-bit value); other characters by
// their UTF-16 code. The comparison is no strict weak order ("a" = "a ", "a " = "a_", "a" < "a_"),
// so lists are sorted with SortNatural, never with std::sort directly.
int NaturalCompareText(const QString& A, const QString& B, TSortingDirection Direction = sdAscending);

// Sorts Items in natural order of Key(item), stably: a stable merge sort stays within the list for
// any deterministic comparison, consistent or not, and every item is kept.
template <class T>
void SortNatural(QList<T>& Items, const std::function<QString(const T&)>& Key,
                 TSortingDirection Direction = sdAscending);

void SortNatural(QStringList& Names, TSortingDirection Direction = sdAscending);

#include <algorithm>

template <class T>
void SortNatural(QList<T>& Items, const std::function<QString(const T&)>& Key, TSortingDirection Direction) {
  std::stable_sort(Items.begin(), Items.end(), [&](const T& A, const T& B) {
    return NaturalCompareText(Key(A), Key(B), Direction) < 0;
  });
}
