// Layer animation of title and overlay documents: the record each layer carries while it is played
// (its shown span, transparency and entry and exit movements), the reader of the small description
// a title template keeps in its document's UserData, the per-time update that brings every layer to
// its state at one point in time, and the copy of a record into the timeline's layer record.
//
// The entry and exit kinds are stored as one boolean element per kind inside the groups
// "LayerAnimationIn" and "LayerAnimationOut" (with a "_" + n suffix in track sections); the one
// table of element names and the one reader and writer of those groups live here and serve the
// description, the layer tracks and the layer clipboard alike.
#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <cstdint>
#include <optional>

#include "engine/project/CheckedReaders.h"
#include "engine/timeline/TimeLineClasses.h"

class TPlxLayer;
class TPlxView;
// The layer engine's drawing kinds (plx/PlxLayer.h).
enum TPlxLayerAnimation : uint8_t;

struct TLayerAnimRec {
  int64_t ID = -1;
  TPlxLayer* Layer = nullptr;
  float Transparent = 0;
  TLayerAnimation AnimationIn = 0;
  TLayerAnimation AnimationOut = 0;
  int64_t TimeIn = 0;
  int64_t TimeOut = 0;
  TRunLineHorizDirection RunLineHorizDirection = hLeftToRight;
  TRunLineVertDirection RunLineVertDirection = vBottomToTop;
  TTypeAnimDirection TypeAnimationIn = tadLinear;
  TTypeAnimDirection TypeAnimationOut = tadLinear;
  TTypeDirection TypeDirectionIn = tdLeftToRight;
  TTypeDirection TypeDirectionOut = tdLeftToRight;
  TCornerDirection CornerDirectionIn = scdLeftTop;
  TCornerDirection CornerDirectionOut = scdLeftTop;
  int64_t CutBegin = 0;
  int64_t CutEnd = 0;
  int64_t TotalDuration = 0;
};

// ---- The stored kinds and their groups ----

// One stored kind: its element name, the kind, and whether it belongs to the entry group (entries
// and running lines) or the exit group. The table is in the order the groups are written.
struct TLayerAnimationKindName {
  const char* Element;
  TLayerAnimationType Kind;
  bool Entry;
};
extern const TLayerAnimationKindName LayerAnimationKindNames[24];

constexpr TLayerAnimation LayerAnimationBit(TLayerAnimationType Kind) { return TLayerAnimation(1) << Kind; }
constexpr bool HasLayerAnimation(TLayerAnimation Set, TLayerAnimationType Kind) {
  return (Set & LayerAnimationBit(Kind)) != 0;
}

// The values of the entry group: easing, kinds, the running-line directions, the entry direction
// and corner, and the entry time (ms).
struct TLayerAnimationInGroup {
  TTypeAnimDirection TypeAnimation = tadLinear;
  TLayerAnimation Kinds = 0;
  TRunLineHorizDirection RunLineHoriz = hRightToLeft;
  TRunLineVertDirection RunLineVert = vBottomToTop;
  TTypeDirection TypeDirection = tdLeftToRight;
  TCornerDirection CornerDirection = scdLeftTop;
  int64_t Time = 0;
};

// The values of the exit group.
struct TLayerAnimationOutGroup {
  TTypeAnimDirection TypeAnimation = tadLinear;
  TLayerAnimation Kinds = 0;
  int64_t Time = 0;
  TTypeDirection TypeDirection = tdLeftToRight;
  TCornerDirection CornerDirection = scdLeftTop;
};

// The entry group read from Group: each value present replaces the one in Values (which holds the
// caller's defaults); the kinds are exactly the entry booleans that read true. Out-of-range
// enumerations and times keep the default.
template <class TDoc>
void ReadLayerAnimationInGroup(const TDoc& Doc, TElementDocXML* Group, TLayerAnimationInGroup& Values) {
  Values.TypeAnimation = ReadCheckedEnum(Doc, Group, QStringLiteral("TypeAnimationIn"), Values.TypeAnimation, tadCubicInOut);
  Values.Kinds = 0;
  for (const TLayerAnimationKindName& K : LayerAnimationKindNames)
    if (K.Entry && Doc.ReadBoolean(Group, QString::fromLatin1(K.Element), false)) Values.Kinds |= LayerAnimationBit(K.Kind);
  Values.RunLineHoriz = ReadCheckedEnum(Doc, Group, QStringLiteral("RunLineHorizDirection"), Values.RunLineHoriz, hRightToLeft);
  Values.RunLineVert = ReadCheckedEnum(Doc, Group, QStringLiteral("RunLineVertDirection"), Values.RunLineVert, vBottomToTop);
  Values.TypeDirection = ReadCheckedEnum(Doc, Group, QStringLiteral("TypeDirection"), Values.TypeDirection, tdFromCenter);
  Values.CornerDirection = ReadCheckedEnum(Doc, Group, QStringLiteral("CornerDirection"), Values.CornerDirection, scdRightBottom);
  Values.Time = ReadCheckedInteger(Doc, Group, QStringLiteral("TimeIn"), Values.Time, 0, kCheckedMaxTime);
}

template <class TDoc>
void ReadLayerAnimationOutGroup(const TDoc& Doc, TElementDocXML* Group, TLayerAnimationOutGroup& Values) {
  Values.TypeAnimation = ReadCheckedEnum(Doc, Group, QStringLiteral("TypeAnimationOut"), Values.TypeAnimation, tadCubicInOut);
  Values.Kinds = 0;
  for (const TLayerAnimationKindName& K : LayerAnimationKindNames)
    if (!K.Entry && Doc.ReadBoolean(Group, QString::fromLatin1(K.Element), false)) Values.Kinds |= LayerAnimationBit(K.Kind);
  Values.Time = ReadCheckedInteger(Doc, Group, QStringLiteral("TimeOut"), Values.Time, 0, kCheckedMaxTime);
  Values.TypeDirection = ReadCheckedEnum(Doc, Group, QStringLiteral("TypeDirection"), Values.TypeDirection, tdFromCenter);
  Values.CornerDirection = ReadCheckedEnum(Doc, Group, QStringLiteral("CornerDirection"), Values.CornerDirection, scdRightBottom);
}

// Appends the group Name to Parent: the easing; only for a non-empty set its booleans and (entry)
// the four directions; then the time (and, exit, the direction and corner).
template <class TDoc>
void WriteLayerAnimationInGroup(TDoc& Doc, TElementDocXML* Parent, const QString& Name, const TLayerAnimationInGroup& V) {
  TElementDocXML* G = Doc.AddElementXML(Name, Parent);
  Doc.WriteInteger(G, QStringLiteral("TypeAnimationIn"), V.TypeAnimation);
  if (V.Kinds != 0) {
    for (const TLayerAnimationKindName& K : LayerAnimationKindNames)
      if (K.Entry) Doc.WriteBoolean(G, QString::fromLatin1(K.Element), HasLayerAnimation(V.Kinds, K.Kind));
    Doc.WriteInteger(G, QStringLiteral("RunLineHorizDirection"), V.RunLineHoriz);
    Doc.WriteInteger(G, QStringLiteral("RunLineVertDirection"), V.RunLineVert);
    Doc.WriteInteger(G, QStringLiteral("TypeDirection"), V.TypeDirection);
    Doc.WriteInteger(G, QStringLiteral("CornerDirection"), V.CornerDirection);
  }
  Doc.WriteInteger(G, QStringLiteral("TimeIn"), V.Time);
}

template <class TDoc>
void WriteLayerAnimationOutGroup(TDoc& Doc, TElementDocXML* Parent, const QString& Name, const TLayerAnimationOutGroup& V) {
  TElementDocXML* G = Doc.AddElementXML(Name, Parent);
  Doc.WriteInteger(G, QStringLiteral("TypeAnimationOut"), V.TypeAnimation);
  if (V.Kinds != 0)
    for (const TLayerAnimationKindName& K : LayerAnimationKindNames)
      if (!K.Entry) Doc.WriteBoolean(G, QString::fromLatin1(K.Element), HasLayerAnimation(V.Kinds, K.Kind));
  Doc.WriteInteger(G, QStringLiteral("TimeOut"), V.Time);
  Doc.WriteInteger(G, QStringLiteral("TypeDirection"), V.TypeDirection);
  Doc.WriteInteger(G, QStringLiteral("CornerDirection"), V.CornerDirection);
}

// ---- Drawing kinds ----

// The groups of stored kinds, each in the order that decides when a set holds several.
enum TLayerAnimationGroup : uint8_t { lagRunLine, lagEntry, lagExit };
// The first kind of Group present in Set.
std::optional<TLayerAnimationType> FirstLayerAnimation(TLayerAnimation Set, TLayerAnimationGroup Group);
// The layer engine's drawing kind of one stored kind for the given direction values; none for a
// direction outside its list or a kind without a drawing kind of its own (the fades).
std::optional<TPlxLayerAnimation> LayerAnimationKindFor(TLayerAnimationType Kind, int32_t RunLineHoriz,
                                                         int32_t RunLineVert, int32_t TypeDirectionIn,
                                                         int32_t TypeDirectionOut, int32_t CornerDirectionIn,
                                                         int32_t CornerDirectionOut);
// The same for a record with the direction fields of TLayerAnimRec or TPlxRec.
template <class TRec>
std::optional<TPlxLayerAnimation> LayerAnimationKindOf(const TRec& R, TLayerAnimationType Kind) {
  return LayerAnimationKindFor(Kind, R.RunLineHorizDirection, R.RunLineVertDirection, R.TypeDirectionIn,
                               R.TypeDirectionOut, R.CornerDirectionIn, R.CornerDirectionOut);
}

// ---- Walking a document ----

// Fn(TPlxLayer*) for every layer of View's document, pages in order and layers bottom first, empty
// slots passed over; the order the description numbers its "Layer_" elements in.
void ForEachDocumentLayer(TPlxView* View, const std::function<void(TPlxLayer*)>& Fn);

// ---- Records ----

// Increments the module's own template-id counter (first answer 0) and returns it; any thread.
int32_t NextTemplateLayerId();
// The layer's record, nullptr when it has none.
TLayerAnimRec* LayerAnimRec(const TPlxLayer* Layer);
// Gives a layer without a record a new one laid out for a clip of Duration ms: shown over the whole
// clip, no animation, entry and exit times min(Duration div 2, 1000). The record is owned by the
// layer and freed with it. A layer whose ID is -1 gets NextTemplateLayerId.
void CreateLayerAnimRec(TPlxLayer* Layer, int64_t Duration);
// Refills an existing record as CreateLayerAnimRec would, keeping its entry and exit directions,
// corners and TotalDuration.
void ResetLayerAnimRec(TPlxLayer* Layer, int64_t Duration);
int64_t GetLayerShowDuration(const TLayerAnimRec& Rec);
// Copies the animation settings into a timeline layer record (its id, layer and XML untouched).
void CopyLayerAnimationToRec(const TLayerAnimRec& Rec, TPlxRec& PlxRec);

// Attaches records to every layer of View's document (pages in order, layers in order, empty slots
// skipped) and fills them from Description for a clip of ClipDuration ms. An empty description,
// one without a root or with "LayersCount" below 1 changes nothing.
void LoadLayersAnimationFromString(TPlxView* View, const QString& Description, int64_t ClipDuration);

// Brings every layer that has a record to its state at Time (ms from the clip start) for a clip
// now Duration ms long; PrevTime and NextTime receive the span around Time in which no layer
// changes. Layers are never hidden: outside their span they become fully transparent. The active
// (selected) layer keeps what the user set, but an animated GIF on it still advances. A call made
// while Busy is set changes nothing; Busy is taken with one atomic exchange and released at the end.
void UpdateTemplateLayersAtTime(TPlxView* View, int64_t Time, int64_t& PrevTime, int64_t& NextTime, int64_t Duration,
                                std::atomic<bool>& Busy);
