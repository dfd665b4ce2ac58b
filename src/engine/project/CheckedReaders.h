// Readers of project elements that take nothing on trust: integers, reals and enumerations kept
// inside their limits (anything else reads as the reader's default), and the numbered children
// ("Item_" + n, "Point_" + n ...) found by the names of the children actually present, so that a
// count taken from a file never drives a loop or an allocation by itself.
//
// The document type is any of the typed-value documents (TDataXML, TProjectFile, TProjectStream):
// they share the names ReadInteger, ReadDouble and ReadBoolean.
#pragma once

#include <QString>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/SimploXML.h"

// Track and layer times: 0 .. 2^53 ms.
inline constexpr int64_t kCheckedMaxTime = int64_t(1) << 53;
// Clip durations, cut points and ids: the frames' range.
inline constexpr int64_t kCheckedMaxInt32 = 2147483647;
// Picture and frame sizes.
inline constexpr int64_t kCheckedMaxSize = 16384;

template <class TDoc>
int64_t ReadCheckedInteger(const TDoc& Doc, TElementDocXML* Parent, const QString& Tag, int64_t Default, int64_t Min,
                           int64_t Max) {
  const int64_t V = Doc.ReadInteger(Parent, Tag, Default);
  return V >= Min && V <= Max ? V : Default;
}

// A real that is finite and inside Min .. Max, else Default.
template <class TDoc>
double ReadCheckedReal(const TDoc& Doc, TElementDocXML* Parent, const QString& Tag, double Default, double Min, double Max) {
  const double V = Doc.ReadDouble(Parent, Tag, Default);
  return std::isfinite(V) && V >= Min && V <= Max ? V : Default;
}

// An enumeration stored as its ordinal: 0 .. Last, else Default.
template <class TDoc, class TEnum>
TEnum ReadCheckedEnum(const TDoc& Doc, TElementDocXML* Parent, const QString& Tag, TEnum Default, TEnum Last) {
  const int64_t V = Doc.ReadInteger(Parent, Tag, static_cast<int64_t>(Default));
  return V >= 0 && V <= static_cast<int64_t>(Last) ? static_cast<TEnum>(V) : Default;
}

// One numbered child: its number and element.
using TNumberedChild = std::pair<int64_t, TElementDocXML*>;

// The children of Parent named Prefix + a decimal number n (no sign, no leading zero) with
// 0 <= n < Count, the first child for each number, in number order. Exact names for groups;
// AnyCase for value elements, whose names are compared without regard to letter case. The work is
// bounded by the children present, whatever Count says.
std::vector<TNumberedChild> NumberedChildren(TElementDocXML* Parent, const QString& Prefix, int64_t Count,
                                             bool AnyCase = false);
