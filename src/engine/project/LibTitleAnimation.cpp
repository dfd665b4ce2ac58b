// Layer animation: records, the description reader and the per-time update.
#include "engine/project/LibTitleAnimation.h"

#include <QStringLiteral>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "engine/project/EditorRoutines.h"
#include "foundation/MemoryDataFileClass.h"
#include "foundation/AppLog.h"
#include "plx/PlxCollection.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

// Keeps the animation settings of each layer in a record attached to the layer as its user data,
// fills those records from an XML description, and turns them into what a layer shows at a given
// time. Loading creates or resets a record per layer and fits its times to the clip length.
// UpdateTemplateLayersAtTime then walks the same layers, works out transparency, animation kind
// and progress from each record, and reports a time span around the moment shown. Layers without a
// record are passed over, so records must exist before updating. Updates leave the records
// unchanged; they write to the layers.
const TLayerAnimationKindName LayerAnimationKindNames[24] = {
    {"atArrival", atArrival, true},
    {"atRightRollIn", atRollInRight, true},
    {"atLeftRollIn", atRollInLeft, true},
    {"atTopRollIn", atRollInTop, true},
    {"atBottomRollIn", atRollInBottom, true},
    {"atRunLineHoriz", atRunLineHoriz, true},
    {"atRunLineVert", atRunLineVert, true},
    {"atZoomIn", atZoomIn, true},
    {"atCharByCharIn", atCharByCharIn, true},
    {"atDrawByDirection", atDrawByDirection, true},
    {"atStretchByDirection", atStretchByDirection, true},
    {"atUnwrappingRoll", atUnwrappingRoll, true},
    {"atRunLineDiag", atRunLineDiag, true},
    {"atMoveFromCorner", atMoveFromCorner, true},
    {"atDeparture", atDeparture, false},
    {"atRightRollOut", atRollOutRight, false},
    {"atLeftRollOut", atRollOutLeft, false},
    {"atTopRollOut", atRollOutTop, false},
    {"atBottomRollOut", atRollOutBottom, false},
    {"atZoomOut", atZoomOut, false},
    {"atEraseByDirection", atEraseByDirection, false},
    {"atCompressByDirection", atCompressByDirection, false},
    {"atFoldingRoll", atFoldingRoll, false},
    {"atMoveToCorner", atMoveToCorner, false},
};

namespace {

// Starts at -1, the value that marks a layer without an ID, so the first number handed out is 0.
std::atomic<int32_t> TitleAnimationIdCounter{-1};

using TTitleAnimKind = std::optional<TPlxLayerAnimation>;

TTitleAnimKind TitleAnimLayerKind(const TLayerAnimRec& R, TLayerAnimationType Kind) {
  return LayerAnimationKindOf(R, Kind);
}

// The order within these three lists is the priority: when a set holds several kinds of one group,
// the earliest entry wins.
constexpr TLayerAnimationType TitleAnimRunLines[] = {atRunLineHoriz, atRunLineVert, atRunLineDiag};
constexpr TLayerAnimationType TitleAnimEntries[] = {atRollInRight,     atRollInLeft,         atRollInTop,
                                                    atRollInBottom,    atZoomIn,             atCharByCharIn,
                                                    atDrawByDirection, atStretchByDirection, atUnwrappingRoll,
                                                    atMoveFromCorner};
constexpr TLayerAnimationType TitleAnimExits[] = {atRollOutRight, atRollOutLeft,      atRollOutTop,
                                                  atRollOutBottom, atZoomOut,         atEraseByDirection,
                                                  atCompressByDirection, atFoldingRoll, atMoveToCorner};

// The first kind of List in Set (several kinds in one set: the first in table order).
template <size_t N>
std::optional<TLayerAnimationType> TitleAnimFirst(TLayerAnimation Set, const TLayerAnimationType (&List)[N]) {
  for (TLayerAnimationType K : List)
    if (HasLayerAnimation(Set, K)) return K;
  return std::nullopt;
}

// An empty kind, as from a direction out of range, leaves the layer's present animation in place.
// An equal kind is not set again.
void TitleAnimSetKind(TPlxLayer* L, TTitleAnimKind K) {
  if (K && L->LayerAnimation() != *K) L->SetLayerAnimation(*K);
}

// Sets the defaults shared by creating and resetting. Type and corner directions and TotalDuration
// are not touched here, so a reset keeps their earlier values. Layer must not be null.
void TitleAnimFill(TLayerAnimRec& R, TPlxLayer* Layer, int64_t Duration) {
  R.Layer = Layer;
  // The record's ID is copied from the layer, so the layer needs a number first; loading later
  // matches description elements against it.
  if (Layer->ID() == -1) Layer->SetID(NextTemplateLayerId());
  R.ID = Layer->ID();
  R.Transparent = Layer->Transparent();
  R.AnimationIn = 0;
  R.AnimationOut = 0;
  R.CutBegin = 0;
  R.CutEnd = Duration;
  // Half the duration at most, so both windows together fit the clip: a Duration of 1500 gives 750
  // each, 10000 gives 1000 each.
  R.TimeIn = std::min<int64_t>(Duration / 2, 1000);
  R.TimeOut = R.TimeIn;
  R.RunLineHorizDirection = hLeftToRight;
  R.RunLineVertDirection = vBottomToTop;
  R.TypeAnimationIn = tadLinear;
  R.TypeAnimationOut = tadLinear;
}


}  // namespace

// Combines an animation type with the direction that applies to it into one concrete layer kind.
// The direction arguments a type doesn't use are ignored.
std::optional<TPlxLayerAnimation> LayerAnimationKindFor(TLayerAnimationType Kind, int32_t RunLineHoriz,
                                                         int32_t RunLineVert, int32_t TypeDirectionIn,
                                                         int32_t TypeDirectionOut, int32_t CornerDirectionIn,
                                                         int32_t CornerDirectionOut) {
  // The direction value is an index into the list, so each list must keep the order of its
  // direction enum. RunLineVert 1 picks laRunLineBottomToTop; a negative or too large value gives
  // no kind instead of reading past the list.
  auto Pick = [](int32_t V, std::initializer_list<TPlxLayerAnimation> L) -> TTitleAnimKind {
    if (V < 0 || V >= int32_t(L.size())) return std::nullopt;
    return *(L.begin() + V);
  };
  switch (Kind) {
    case atRunLineHoriz: return Pick(RunLineHoriz, {laRunLineLeftToRight, laRunLineRightToLeft});
    case atRunLineVert: return Pick(RunLineVert, {laRunLineTopToBottom, laRunLineBottomToTop});
    case atRunLineDiag:
      return Pick(CornerDirectionIn,
                  {laRunLineFromCornerLT, laRunLineFromCornerLB, laRunLineFromCornerRT, laRunLineFromCornerRB});
    case atRollInRight: return laRollInRight;
    case atRollInLeft: return laRollInLeft;
    case atRollInTop: return laRollInTop;
    case atRollInBottom: return laRollInBottom;
    case atZoomIn: return laZoomIn;
    case atCharByCharIn: return laCharByCharIn;
    case atDrawByDirection:
      return Pick(TypeDirectionIn,
                  {laDrawLeftToRight, laDrawRightToLeft, laDrawTopToBottom, laDrawBottomToTop, laDrawFromCenter});
    case atStretchByDirection:
      return Pick(TypeDirectionIn, {laStretchLeftToRight, laStretchRightToLeft, laStretchTopToBottom,
                                    laStretchBottomToTop, laStretchFromCenter});
    case atUnwrappingRoll:
      return Pick(TypeDirectionIn,
                  {laRollFromLeft, laRollFromRight, laRollFromTop, laRollFromBottom, laRollHorizFromCenter});
    case atMoveFromCorner:
      return Pick(CornerDirectionIn, {laMoveFromCornerLT, laMoveFromCornerLB, laMoveFromCornerRT, laMoveFromCornerRB});
    case atRollOutRight: return laRollOutRight;
    case atRollOutLeft: return laRollOutLeft;
    case atRollOutTop: return laRollOutTop;
    case atRollOutBottom: return laRollOutBottom;
    case atZoomOut: return laZoomOut;
    case atEraseByDirection:
      return Pick(TypeDirectionOut, {laEraseLeftToRight, laEraseRightToLeft, laEraseTopToBottom, laEraseBottomToTop,
                                     laEraseToCenter});
    case atCompressByDirection:
      return Pick(TypeDirectionOut, {laCompressLeftToRight, laCompressRightToLeft, laCompressTopToBottom,
                                     laCompressBottomToTop, laCompressToCenter});
    case atFoldingRoll:
      return Pick(TypeDirectionOut,
                  {laRollUpFromLeft, laRollUpFromRight, laRollUpFromTop, laRollUpFromBottom, laRollUpHorizToCenter});
    case atMoveToCorner:
      return Pick(CornerDirectionOut, {laMoveToCornerLT, laMoveToCornerLB, laMoveToCornerRT, laMoveToCornerRB});
    // atArrival and atDeparture end up here: they are fades done through transparency and have no
    // layer kind.
    default: return std::nullopt;
  }
}

// Any group other than lagRunLine and lagEntry is treated as the exit group.
std::optional<TLayerAnimationType> FirstLayerAnimation(TLayerAnimation Set, TLayerAnimationGroup Group) {
  switch (Group) {
    case lagRunLine: return TitleAnimFirst(Set, TitleAnimRunLines);
    case lagEntry: return TitleAnimFirst(Set, TitleAnimEntries);
    default: return TitleAnimFirst(Set, TitleAnimExits);
  }
}

// Visits layers page by page in collection order. Loading numbers the description elements by this
// order, so changing it would pair layers with the wrong elements. A null view, missing
// collections and items of other types are skipped.
void ForEachDocumentLayer(TPlxView* View, const std::function<void(TPlxLayer*)>& Fn) {
  TPlxPageCollection* Pages = View ? View->Pages() : nullptr;
  if (!Pages) return;
  for (int32_t p = 0; p < Pages->Count(); ++p) {
    auto* Page = dynamic_cast<TPlxPage*>(Pages->Item(p));
    if (!Page || !Page->Layers()) continue;
    for (int32_t l = 0; l < Page->Layers()->Count(); ++l)
      if (auto* Layer = dynamic_cast<TPlxLayer*>(Page->Layers()->Item(l))) Fn(Layer);
  }
}

// fetch_add returns the value before the increment, hence the + 1. The step is atomic, so
// concurrent calls get different numbers.
int32_t NextTemplateLayerId() { return TitleAnimationIdCounter.fetch_add(1) + 1; }

// The cast is unchecked: a layer's user data must be either null or a TLayerAnimRec set by
// CreateLayerAnimRec.
TLayerAnimRec* LayerAnimRec(const TPlxLayer* Layer) {
  return Layer ? static_cast<TLayerAnimRec*>(Layer->UserData()) : nullptr;
}

// Does nothing when the layer already has user data, so an existing record is neither replaced nor
// leaked.
void CreateLayerAnimRec(TPlxLayer* Layer, int64_t Duration) {
  if (!Layer || Layer->UserData()) return;
  auto* R = new TLayerAnimRec;
  TitleAnimFill(*R, Layer, Duration);
  R->TypeDirectionIn = tdLeftToRight;
  R->TypeDirectionOut = tdLeftToRight;
  R->CornerDirectionIn = scdLeftTop;
  R->CornerDirectionOut = scdLeftTop;
  R->TotalDuration = Duration;
  // The record is handed over together with the deleter that knows its type, since user data is
  // held as a plain void pointer.
  Layer->SetUserData(R, [](void* P) { delete static_cast<TLayerAnimRec*>(P); });
}

void ResetLayerAnimRec(TPlxLayer* Layer, int64_t Duration) {
  if (TLayerAnimRec* R = LayerAnimRec(Layer)) TitleAnimFill(*R, Layer, Duration);
}

int64_t GetLayerShowDuration(const TLayerAnimRec& Rec) { return Rec.CutEnd - Rec.CutBegin; }

// Copies field by field, with Layer and ID left out. A setting added to the record reaches PlxRec
// only if it is added here too.
void CopyLayerAnimationToRec(const TLayerAnimRec& Rec, TPlxRec& PlxRec) {
  PlxRec.Transparent = Rec.Transparent;
  PlxRec.AnimationIn = Rec.AnimationIn;
  PlxRec.AnimationOut = Rec.AnimationOut;
  PlxRec.AnimTimeIn = Rec.TimeIn;
  PlxRec.AnimTimeOut = Rec.TimeOut;
  PlxRec.RunLineHorizDirection = Rec.RunLineHorizDirection;
  PlxRec.RunLineVertDirection = Rec.RunLineVertDirection;
  PlxRec.TypeDirectionIn = Rec.TypeDirectionIn;
  PlxRec.TypeDirectionOut = Rec.TypeDirectionOut;
  PlxRec.TypeAnimationIn = Rec.TypeAnimationIn;
  PlxRec.TypeAnimationOut = Rec.TypeAnimationOut;
  PlxRec.CornerDirectionIn = Rec.CornerDirectionIn;
  PlxRec.CornerDirectionOut = Rec.CornerDirectionOut;
  PlxRec.LayerCutBegin = Rec.CutBegin;
  PlxRec.LayerCutEnd = Rec.CutEnd;
  PlxRec.TotalDuration = Rec.TotalDuration;
}

void LoadLayersAnimationFromString(TPlxView* View, const QString& Description, int64_t ClipDuration) {
  if (!View || Description.isEmpty()) return;
  TDataXML Doc;
  Doc.SimploXML()->LoadFromString(Description);
  TElementDocXML* Root = Doc.GetRoot();
  if (!Root) return;
  const int64_t Total = ReadCheckedInteger(Doc, Root, QStringLiteral("TotalDuration"), ClipDuration, 0, kCheckedMaxTime);
  const int64_t Count = Doc.ReadInteger(Root, QStringLiteral("LayersCount"), 0);
  // LayersCount only decides whether anything is loaded. The loop below follows the layers of the
  // view, and with a count below 1 they keep their present records.
  if (Count < 1) return;
  int64_t N = 0;
  ForEachDocumentLayer(View, [&](TPlxLayer* Layer) {
    // Every layer gets a record with default times, even if the description turns out to have no
    // matching element for it.
    if (Layer->UserData())
      ResetLayerAnimRec(Layer, Total);
    else
      CreateLayerAnimRec(Layer, Total);
    TLayerAnimRec& R = *LayerAnimRec(Layer);
    // N advances for each layer visited, across page borders and also when the ID check fails, so
    // one mismatch does not shift the elements of later layers.
    TElementDocXML* E = Doc.GetElementXML(QStringLiteral("Layer_") + QString::number(N++), Root);
    if (!E || Doc.ReadInteger(E, QStringLiteral("ID"), -1) != Layer->ID()) return;
    R.CutBegin = ReadCheckedInteger(Doc, E, QStringLiteral("CutBegin"), 0, 0, kCheckedMaxTime);
    R.CutEnd = std::min(ReadCheckedInteger(Doc, E, QStringLiteral("CutEnd"), ClipDuration, 0, kCheckedMaxTime), ClipDuration);
    // Taken before the span is fitted to the clip, because the window lengths are later scaled by
    // new span over old span.
    const int64_t OldSpan = R.CutEnd - R.CutBegin;
    R.Transparent = float(ReadCheckedReal(Doc, E, QStringLiteral("Transparent"), 0.0, 0.0, 1.0));
    R.TotalDuration = Total;
    if (Total != ClipDuration) {
      // A shorter clip scales both ends: Total 10000 and ClipDuration 5000 turn 2000..4000 into
      // 1000..2000.
      if (ClipDuration < Total) {
        const double Ratio = double(ClipDuration) / double(Total);
        R.CutBegin = int64_t(std::trunc(Ratio * double(R.CutBegin)));
        R.CutEnd = int64_t(std::trunc(Ratio * double(R.CutEnd)));
      } else {
        // A longer clip keeps the start and moves only the end: Total 8000 and ClipDuration 10000
        // turn 1000..6000 into 1000..8000.
        R.CutEnd += ClipDuration - Total;
      }
    }
    // Without this element the defaults from the reset or creation stay in force; the same holds
    // for the exit group below.
    if (TElementDocXML* G = Doc.GetElementXML(QStringLiteral("LayerAnimationIn"), E)) {
      TLayerAnimationInGroup V;
      V.Time = 0;
      ReadLayerAnimationInGroup(Doc, G, V);
      R.TypeAnimationIn = V.TypeAnimation;
      R.AnimationIn = V.Kinds;
      R.RunLineHorizDirection = V.RunLineHoriz;
      R.RunLineVertDirection = V.RunLineVert;
      R.TypeDirectionIn = V.TypeDirection;
      R.CornerDirectionIn = V.CornerDirection;
      R.TimeIn = V.Time;
    }
    if (TElementDocXML* G = Doc.GetElementXML(QStringLiteral("LayerAnimationOut"), E)) {
      TLayerAnimationOutGroup V;
      ReadLayerAnimationOutGroup(Doc, G, V);
      R.TypeAnimationOut = V.TypeAnimation;
      R.AnimationOut = V.Kinds;
      R.TimeOut = V.Time;
      R.TypeDirectionOut = V.TypeDirection;
      R.CornerDirectionOut = V.CornerDirection;
    }
    const int64_t NewSpan = R.CutEnd - R.CutBegin;
    // Shrinks the windows only if they no longer fit. With a span cut from 2000 to 1000 and
    // windows of 1000 each, S is 0.5 and both become 500.
    if (NewSpan < R.TimeIn + R.TimeOut) {
      // An empty old span gives no ratio to scale by, and the division below would be by zero.
      if (OldSpan == 0) {
        R.TimeIn = 0;
        R.TimeOut = 0;
      } else {
        const double S = double(NewSpan) / double(OldSpan);
        R.TimeIn = int64_t(std::trunc(S * double(R.TimeIn)));
        R.TimeOut = int64_t(std::trunc(double(R.TimeOut) * S));
      }
    }
    // The times now refer to the clip's length, so this becomes the base from which the update
    // measures later changes of duration.
    R.TotalDuration = ClipDuration;
  });
}

namespace {

// State shared by all layers of one update. PrevTime and NextTime refer to the caller's variables,
// so writes to them show up there at once. The two flags are never cleared between layers: once
// one is set, each later layer that reaches the final step narrows the span to one unit either
// side.
struct TTitleAnimPass {
  int64_t Time;
  int64_t Duration;
  int64_t& PrevTime;
  int64_t& NextTime;
  bool Changed = false;
  bool Animating = false;
};

// Works in stages: fit the span and windows to Duration, derive transparency, derive kind and
// progress, apply the differences, then narrow the reported span. R stays as it is, so each call
// starts again from the stored times.
void TitleAnimUpdateLayer(TTitleAnimPass& Pass, TPlxLayer* L, const TLayerAnimRec& R, bool IsActive) {
  const int64_t Time = Pass.Time;
  const int64_t Duration = Pass.Duration;
  // Span: the end moves with the change of the clip's length, unless the shortened clip leaves no
  // room for the animations; then the whole span is scaled.
  int64_t C = R.CutBegin;
  // With CutEnd 8000 and TotalDuration 10000, a Duration of 12000 gives an end of 10000.
  int64_t E = R.CutEnd + Duration - R.TotalDuration;
  const int64_t TimeInUsed = R.AnimationIn ? R.TimeIn : 0;
  const int64_t TimeOutUsed = R.AnimationOut ? R.TimeOut : 0;
  // The second test means the moved end leaves less than the two windows in use. For a cut of
  // 2000..8000 in 10000 with windows of 1000 each, the limit is 6000; a Duration of 5000 scales
  // the span to 1000..4000.
  if (R.TotalDuration > 0 && Duration < R.TotalDuration &&
      Duration < R.TotalDuration - R.CutEnd + R.CutBegin + TimeInUsed + TimeOutUsed) {
    const double Ratio = double(Duration) / double(R.TotalDuration);
    C = int64_t(std::trunc(double(R.CutBegin) * Ratio));
    E = int64_t(std::trunc(double(R.CutEnd) * Ratio));
  }
  // The active layer counts as visible at any time, and apart from its GIF frame it is left alone
  // below.
  const bool Visible = IsActive || (R.CutBegin <= Time && Time <= E);

  if (auto* Picture = dynamic_cast<TPlxLayerPicture*>(L)) {
    TPlxImage* Image = Picture->Image();
    if (Image && Image->AnimatedGIF() && Visible) {
      // The GIF's clock starts at the layer's own beginning, not at the clip's.
      Image->SetGifFrameTime(int32_t(Time - R.CutBegin));
      // Set here because an active layer returns before the final step; a running GIF may look
      // different at the very next time unit.
      Pass.PrevTime = Time - 1;
      Pass.NextTime = Time + 1;
      Pass.Changed = true;
    }
  }
  if (IsActive) return;

  int64_t FIn = R.TimeIn;
  int64_t FOut = R.TimeOut;
  // Windows that no longer fit are scaled with the span: a span cut from 2000 to 1000 turns
  // windows of 1000 each into 500 each, so they don't overlap.
  if (E - C < FIn + FOut) {
    const int64_t Span = R.CutEnd - R.CutBegin;
    if (Span == 0) {
      FIn = 0;
      FOut = 0;
    } else {
      const double S = double(E - C) / double(Span);
      FIn = int64_t(std::trunc(double(R.TimeIn) * S));
      FOut = int64_t(std::trunc(double(R.TimeOut) * S));
    }
  }

  // Transparency. A window of length 0 gives its end state.
  const double T = R.Transparent;
  double H = T;
  bool InFade = false;
  // Tested before departure, so arrival wins at a time that lies in both windows. H falls from 1
  // at C to T at C + FIn: with T 0.2, FIn 1000 and 250 elapsed it is 0.8.
  if (HasLayerAnimation(R.AnimationIn, atArrival) && C <= Time && Time <= C + FIn) {
    H = FIn > 0 ? std::max(T, 1 - (1 - T) / double(FIn) * double(Time - C)) : T;
    InFade = FIn > 0;
    Pass.Changed = true;
  } else if (HasLayerAnimation(R.AnimationOut, atDeparture) && E - FOut <= Time && Time <= E) {
    H = FOut > 0 ? std::max(T, 1 - (1 - T) / double(FOut) * double(E - Time)) : 1.0;
    InFade = FOut > 0;
    Pass.Changed = true;
  } else if (Visible && float(H) != L->Transparent()) {
    // A hidden layer is judged by its fully transparent state below.
    Pass.Changed = true;
  }
  // Easing may take the value below the resting transparency, so the limit T is applied again.
  if (InFade) H = std::max<double>(T, EaseByChoice(R.TypeAnimationIn, float(H)));
  if (!Visible) {
    H = 1;
    if (L->Transparent() != 1.0f) Pass.Changed = true;
  }
  const float NewTransparent = float(H);

  // Kind and progress.
  float P = L->ProgressAnimation();
  const auto RunLine = TitleAnimFirst(R.AnimationIn, TitleAnimRunLines);
  const auto Entry = TitleAnimFirst(R.AnimationIn, TitleAnimEntries);
  const auto Exit = TitleAnimFirst(R.AnimationOut, TitleAnimExits);
  // With no entry kind the layer is shown plainly until the exit window opens; from then on the
  // last branch handles it.
  if (R.AnimationIn == 0 && Time < E - FOut) {
    TitleAnimSetKind(L, laNone);
    P = 0;
  } else if (RunLine) {
    // A running line moves during its whole span, so the span replaces the entry window, here and
    // in the check after applying. With C 1000 and E 5000, progress at 2000 is 0.25. Exit kinds
    // are not looked at in this branch.
    FIn = E - C;
    if (C <= Time && Time <= E) {
      TitleAnimSetKind(L, TitleAnimLayerKind(R, *RunLine));
      P = FIn > 0 ? float(double(Time - C) / double(FIn)) : 1.0f;
      Pass.Animating = true;
    } else if (P != 0) {
      P = 0;
      Pass.Animating = true;
    }
  } else {
    if (Entry) {
      // Before the window progress rests at 0 and after it at 1. Animating is set only when the
      // value has to be corrected, so a resting layer does not narrow the span.
      if (Time < C) {
        if (P != 0) {
          P = 0;
          Pass.Animating = true;
        }
      } else if (Time > C + FIn) {
        if (P != 1) {
          P = 1;
          Pass.Animating = true;
        }
      } else {
        const TTitleAnimKind K = TitleAnimLayerKind(R, *Entry);
        TitleAnimSetKind(L, K);
        P = FIn > 0 ? float(double(Time - C) / double(FIn)) : 1.0f;
        // Character by character stays linear. The last moment of the window also skips easing, so
        // it ends at exactly 1.
        if (K != laCharByCharIn && Time != C + FIn) P = EaseByChoice(R.TypeAnimationIn, P);
        P = std::min(P, 1.0f);
        Pass.Animating = true;
      }
    }
    // Runs after the entry step, so in overlapping windows the exit's kind and progress replace
    // the entry's. Progress goes from 0 at E - FOut to 1 at E.
    if (Exit && E - FOut <= Time && Time <= E) {
      TitleAnimSetKind(L, TitleAnimLayerKind(R, *Exit));
      P = FOut > 0 ? EaseByChoice(R.TypeAnimationOut, float(1 - double(E - Time) / double(FOut))) : 1.0f;
      Pass.Animating = true;
    } else if (Time > E && P != 1) {
      P = 1;
      Pass.Animating = true;
    }
    // Must follow the choices above, since laNone replaces a kind they have just set while a fade
    // governs this time.
    if (HasLayerAnimation(R.AnimationIn, atArrival) && C <= Time && Time <= E - FOut) TitleAnimSetKind(L, laNone);
    if (HasLayerAnimation(R.AnimationOut, atDeparture) && E - FOut <= Time && Time <= E) TitleAnimSetKind(L, laNone);
  }

  // Apply only what differs; a layer is never hidden, only made fully transparent.
  if (Visible != L->Visible() || NewTransparent != L->Transparent() || P != L->ProgressAnimation()) {
    bool Applied = true;
    try {
      if (NewTransparent != L->Transparent()) {
        // The flag is on only around this one change and is cleared in the handler too, so an
        // exception can't leave it set.
        L->FastChangeTransparent = true;
        L->SetTransparent(NewTransparent);
        L->FastChangeTransparent = false;
      }
      if (Visible && !L->Visible()) L->SetVisible(true);
    } catch (...) {
      L->FastChangeTransparent = false;
      // After a failure the kind and progress steps are skipped and the update goes on with the
      // other layers.
      Applied = false;
    }
    if (Applied) {
      if (RunLine && Time <= C + FIn) {
        const TPlxLayerAnimation Kind = L->LayerAnimation();
        bool Own = false;
        // Checks whether the layer's kind is this run line in any direction. d & 1 covers both
        // horizontal and both vertical directions, and d from 0 to 3 covers the four corners. The
        // directions are changed in a copy, so the record is untouched. For a foreign kind
        // progress goes back to 0.
        for (int32_t d = 0; d < 4; ++d) {
          TLayerAnimRec Probe = R;
          Probe.RunLineHorizDirection = TRunLineHorizDirection(d & 1);
          Probe.RunLineVertDirection = TRunLineVertDirection(d & 1);
          Probe.CornerDirectionIn = TCornerDirection(d);
          if (TitleAnimLayerKind(Probe, *RunLine) == Kind) Own = true;
        }
        if (!Own) P = 0;
      } else if (Entry && Time <= C + FIn) {
        const TTitleAnimKind K = TitleAnimLayerKind(R, *Entry);
        if (K && L->LayerAnimation() != *K) {
          L->SetLayerAnimation(*K);
          P = 0;
        }
      } else if (Time >= E - FOut && Exit) {
        const TTitleAnimKind K = TitleAnimLayerKind(R, *Exit);
        if (K && L->LayerAnimation() != *K) {
          L->SetLayerAnimation(*K);
          P = 0;
        }
      }
      if (P != L->ProgressAnimation()) L->SetProgressAnimation(P);
    }
  }

  // The span around Time in which this layer stays as it is.
  if (Pass.Changed || Pass.Animating || Time == 0) {
    Pass.PrevTime = Time - 1;
    Pass.NextTime = Time + 1;
    return;
  }
  // The exit window counts as a boundary only if the layer has an exit animation.
  const int64_t G = R.AnimationOut ? FOut : 0;
  // PrevTime equal to Time means no layer has set it yet; otherwise only a later boundary before
  // Time replaces it. A layer with no entry kind, C 1000, E 5000 and an exit window of 1000 gives
  // 1000 and 4000 at Time 3000.
  if ((Pass.PrevTime < E || Pass.PrevTime == Time) && E < Time)
    Pass.PrevTime = E;
  else if ((Pass.PrevTime < C || Pass.PrevTime == Time) && C < Time)
    Pass.PrevTime = C;
  // The same narrowing forwards: the nearest boundary after Time is kept, first the layer's start,
  // then the opening of its exit window.
  if ((C < Pass.NextTime || Pass.NextTime == Time) && Time < C)
    Pass.NextTime = C;
  else if ((E - G < Pass.NextTime || Pass.NextTime == Time) && Time < E)
    Pass.NextTime = E - G;
  else if (E == Time || (Visible && E < Time))
    Pass.NextTime = Time + 1;
}

}  // namespace

void UpdateTemplateLayersAtTime(TPlxView* View, int64_t Time, int64_t& PrevTime, int64_t& NextTime, int64_t Duration,
                                std::atomic<bool>& Busy) {
  // A call made while another is running returns at once and leaves PrevTime and NextTime as the
  // caller passed them.
  if (Busy.exchange(true)) return;
  // Both start equal to Time, which the layer step reads as not set yet.
  PrevTime = Time;
  NextTime = Time;
  TTitleAnimPass Pass{Time, Duration, PrevTime, NextTime};
  try {
    if (View) {
      const TPlxObject* Active = View->GetActiveLayer();
      ForEachDocumentLayer(View, [&](TPlxLayer* Layer) {
        if (const TLayerAnimRec* R = LayerAnimRec(Layer)) TitleAnimUpdateLayer(Pass, Layer, *R, Layer == Active);
      });
    }
  } catch (...) {
    if (AppLog) AppLog->LogI(QStringLiteral("PlxUpdateVisibleLayer exception"));
  }
  // No layer moved NextTime past Time, for example without a view or with no records, so the whole
  // clip is reported, replacing PrevTime as well.
  if (NextTime <= Time) {
    PrevTime = 0;
    NextTime = Duration;
  }
  Busy.store(false);
}
