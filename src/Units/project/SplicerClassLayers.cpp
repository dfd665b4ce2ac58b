// Layer sections of the overlay and video-layer lanes.
#include "Units/project/SplicerClassLayers.h"

#include <algorithm>

#include "Units/foundation/MemoryDataFileClass.h"

// Measures each placeholder of a layer section by its longest cut, merging the result into what
// Durations already holds, so several sections can be read one after another.
void LoadLayersDurationForReplace(const QString& Text, std::vector<int64_t>& Durations) {
  if (Text.isEmpty()) return;
  TDataXML Doc;
  Doc.SimploXML()->LoadFromString(Text);
  TElementDocXML* Root = Doc.GetRoot();
  if (!Root) return;
  const int64_t Count = Doc.ReadInteger(Root, QStringLiteral("LayersCount"), 0);
  for (const TNumberedChild& Item : NumberedChildren(Root, QStringLiteral("Item_"), Count)) {
    const int64_t N = ReadCheckedInteger(Doc, Item.second, QStringLiteral("NumberToReplace"), 0, 0, 65535);
    if (N <= 0) continue;
    // Growth only: number 3 on an empty array makes three entries, and a smaller number later
    // shortens nothing.
    if (int64_t(Durations.size()) < N) Durations.resize(size_t(N), 0);
    const int64_t Span = ReadCheckedInteger(Doc, Item.second, QStringLiteral("CutEnd"), 0, 0, kCheckedMaxTime) -
                         ReadCheckedInteger(Doc, Item.second, QStringLiteral("CutBegin"), 0, 0, kCheckedMaxTime);
    // Spans of 4000 and 2500 for one number leave 4000.
    Durations[size_t(N - 1)] = std::max(Durations[size_t(N - 1)], Span);
  }
}
