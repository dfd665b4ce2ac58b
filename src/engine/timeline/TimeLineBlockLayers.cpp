/*
 * Keeps the overlay layer lane of the timeline, and serves as the base of the video-layer lane.
 * UpdateVisibleLayers turns the track list into bar rectangles in client pixels, and painting, hit
 * testing and the magnet all read those rectangles by visible index, which is not the track's
 * index in the list. A press stores its hit and its track; moves then either trim the track at
 * once or only shift a floating picture, and the release drops the picture's track and ends the
 * gesture. Host handlers may change the list during a gesture, so the pressed track is looked up
 * again after they run.
 */
#include "engine/timeline/TimeLineBlockLayers.h"

#include <QApplication>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <utility>

#include "engine/timeline/DlgTimeLineEx.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageScrollBar.h"
#include "foundation/AppLog.h"
#include "platform/base/Exceptions.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/Picture.h"

namespace {

// Content is drawn from this x; the header column lies left of it.
constexpr int32_t LlContentLeft = 91;
// The shortest bar a trim leaves, in ms.
constexpr int64_t LlMinCutMs = 300;
// A press on a bar becomes a drag beyond this many pixels.
constexpr int32_t LlDragThreshold = 4;
// The magnet catches within this many pixels and lets go again beyond LlMagnetRelease.
constexpr int64_t LlMagnetPixels = 14;
constexpr double LlMagnetRelease = 50.4;
// Pixel positions are held within +-2^29 so that widths and small offsets still fit into 32 bits.
constexpr int32_t LlPixelLimit = 1 << 29;

// NaN is tested first because it fails both range checks and would reach the cast, which is
// undefined for it. In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and
// 3.5 gives 4.
int32_t LlRound32(double V) {
  if (std::isnan(V)) return 0;
  if (V >= LlPixelLimit) return LlPixelLimit;
  if (V <= -LlPixelLimit) return -LlPixelLimit;
  return static_cast<int32_t>(std::nearbyint(V));
}

// The bounds lie well inside the 64-bit range, so the cast is always defined. Values beyond them
// become half the range's end, not the end itself.
int64_t LlRound64(double V) {
  if (std::isnan(V)) return 0;
  if (V >= 4e18) return INT64_MAX / 2;
  if (V <= -4e18) return INT64_MIN / 2;
  return static_cast<int64_t>(std::nearbyint(V));
}

// Pixels to ms at the zoom.
int64_t LlPixelsToMs(double Px, double Scale) { return LlRound64(Px / (TimeLinePixelsPerSecond * Scale) * 1000.0); }

// Left and top are inside, right and bottom outside, so two bars that touch never both hold a
// point. EntryAt differs: it counts all four edges as inside.
bool LlIn(const TRect& R, const TPoint& P) { return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom; }

// The icons a layer bar shows: 0 .. 10 without 8 (mute).
bool LlIconShown(const TLayerTrack& T, int32_t J) { return J != iiMute && T.IconsVisible[static_cast<size_t>(J)]; }

bool LlAnyIcon(const TLayerTrack& T) {
  for (int32_t j = 0; j < IconCount; ++j)
    if (LlIconShown(T, j)) return true;
  return false;
}

// What a drop may change, per track: its place in the list, level and times.
struct TLlTrackState {
  // The track's address is its identity here: comparing two snapshots also compares the order of
  // the list, and LlRestore finds tracks by it. The snapshot owns nothing and is valid only while
  // its tracks live.
  TLayerTrack* Track;
  int32_t Level;
  int64_t CutBegin, CutEnd;
  bool Select;
  friend bool operator==(const TLlTrackState&, const TLlTrackState&) = default;
};

std::vector<TLlTrackState> LlSnapshot(const TlayersList& L) {
  std::vector<TLlTrackState> s;
  s.reserve(static_cast<size_t>(L.Count()));
  for (int32_t i = 0; i < L.Count(); ++i) {
    TLayerTrack* t = L.GetLayer(i);
    s.push_back({t, t->Level, t->CutBegin, t->CutEnd, t->Select()});
  }
  return s;
}

// Silences the list's events for the life of the guard.
class TLlMuteList {
public:
  // Each handler is moved out and an empty one left in its place, and the destructor puts them
  // back, also when an exception leaves the scope. A handler assigned to the list meanwhile is
  // overwritten at the end.
  explicit TLlMuteList(TlayersList& L)
      : FList(L),
        FSelect(std::exchange(L.OnSelect, {})),
        FUnSelect(std::exchange(L.OnUnSelect, {})),
        FIndex(std::exchange(L.OnChangeSelectIndex, {})),
        FInvalidate(std::exchange(L.OnInvalidateComponent, {})) {}
  ~TLlMuteList() {
    FList.OnSelect = FSelect;
    FList.OnUnSelect = FUnSelect;
    FList.OnChangeSelectIndex = FIndex;
    FList.OnInvalidateComponent = FInvalidate;
  }
  // A copy would put the handlers back when the first of the two guards ends, while the other
  // still counts on silence.
  TLlMuteList(const TLlMuteList&) = delete;
  TLlMuteList& operator=(const TLlMuteList&) = delete;

private:
  TlayersList& FList;
  TNotifyEvent FSelect, FUnSelect, FIndex, FInvalidate;
};

// Puts the list back as the snapshot holds it: order, levels, times, selection. Held is a track
// taken out of the list that may not be back in it yet. No event is raised.
void LlRestore(TlayersList& L, const std::vector<TLlTrackState>& S, std::unique_ptr<TLayerTrack> Held,
               int32_t LastSelect) {
  const TLlMuteList mute(L);
  // All tracks leave the list without being destroyed, so their addresses still match those in the
  // snapshot. Held joins them when the failed or finished step left it outside the list.
  std::vector<std::unique_ptr<TLayerTrack>> all = L.ClearWithoutFree();
  if (Held) all.push_back(std::move(Held));
  for (const TLlTrackState& st : S) {
    auto it = std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.get() == st.Track; });
    if (it == all.end()) continue;
    // The raw pointer is taken before the move below empties the slot; the empty slot is then
    // erased so that the leftovers loop never sees it.
    TLayerTrack* t = it->get();
    L.AppendLayer(std::move(*it));
    all.erase(it);
    t->Level = st.Level;
    t->CutBegin = st.CutBegin;
    t->CutEnd = st.CutEnd;
    if (t->Select() != st.Select) t->SetSelect(st.Select);
  }
  // Tracks the snapshot does not know go to the end of the list; left in the local vector they
  // would be destroyed with it.
  for (auto& rest : all) L.AppendLayer(std::move(rest));
  // The index refers to the rebuilt order, so it is set once every track is back in place.
  L.SetLastSelectIndex(LastSelect);
}

void LlLog(const QString& Text) {
  if (AppLog) AppLog->LogE(QStringLiteral("DropMovingLayer: ") + Text);
}

}  // namespace

TTimeLineLayerLayers::TTimeLineLayerLayers(TTimeLineBlock* AParent, int32_t ATop) : TTimeLineLayer(AParent, ATop) {
  SetHeight(35);
  LineLinkWidth = 2;
  LineLinkColor = 0xFFD6C59F;
  LineLinkOffset = 4;
}

TTimeLineLayerLayers::~TTimeLineLayerLayers() = default;

// ---- List arithmetic ----

int32_t TTimeLineLayerLayers::GetWidth() {
  // The sum is made in 64 bits because the pixel length may already be saturated at the 32-bit
  // limit. A project of 60 000 ms at zoom 1 gives 120 + 130 = 250.
  if (!Layers || Layers->Count() == 0) return TTimeLineLayer::GetWidth();
  return SaturateToInt32(static_cast<int64_t>(TimeToContentPixels(Layers->GetAllTimeLength(), Scale())) + 130);
}

int32_t TTimeLineLayerLayers::GetMaxLevel() const {
  if (!Layers || Layers->Count() == 0) return 0;
  // A damaged level is capped so that the rows still fit into the pixel range.
  return std::clamp(Layers->GetMaxLevel(), 0, LlPixelLimit / FRowHeight - 1);
}

// Levels count from 0, so a highest level of 2 with rows of 35 pixels gives 105. An empty list
// still has one row, because GetMaxLevel answers 0 for it.
int32_t TTimeLineLayerLayers::LevelsHeight() const {
  return SaturateToInt32((static_cast<int64_t>(GetMaxLevel()) + 1) * FRowHeight);
}

// The rectangle is in content pixels, without scroll or header, and spans the whole lane rather
// than the track's row, unlike the entries of FVisibleLayers. An index outside the list is clamped
// to the nearest track. A track of 10 000 to 15 000 ms at zoom 2 gives 40 to 60.
TLayerDrawInfo TTimeLineLayerLayers::GetLayerDrawInfo(int32_t Index) const {
  TLayerDrawInfo info;
  if (!Layers || Layers->Count() == 0) return info;
  Index = std::clamp(Index, 0, Layers->Count() - 1);
  const TLayerTrack* t = Layers->GetLayer(Index);
  const double scale = Parent() ? Parent()->Scale() : 1.0;
  info.Index = Index;
  info.TrackTimeBegin = t->CutBegin;
  info.Rect.Left = TimeToContentPixels(t->CutBegin, scale);
  // The width is rounded apart from the left edge, so a track keeps the same pixel width wherever
  // it starts.
  info.Rect.Right = SaturateToInt32(static_cast<int64_t>(info.Rect.Left) +
                                    TimeToContentPixels(SatSub(t->CutEnd, t->CutBegin), scale));
  info.Rect.Top = Top;
  info.Rect.Bottom = Top + Height();
  return info;
}

TLayerTrack* TTimeLineLayerLayers::FindLayerTrack(const void* Layer) const {
  const int32_t i = FindLayerTrackIndex(Layer);
  return i >= 0 ? Layers->GetLayer(i) : nullptr;
}

// Layer is only compared by address and never dereferenced. The first track holding it wins;
// without a list or a match the answer is -1.
int32_t TTimeLineLayerLayers::FindLayerTrackIndex(const void* Layer) const {
  if (!Layers) return -1;
  for (int32_t i = 0; i < Layers->Count(); ++i) {
    const TLayerTrack* t = Layers->GetLayer(i);
    for (int64_t j = 0; j < t->PlxCount(); ++j)
      if (static_cast<const void*>(t->GetPlxLayerFromIndex(j)) == Layer) return i;
  }
  return -1;
}

TLayerTrack* TTimeLineLayerLayers::FindLayerTrackByID(int64_t ID) const {
  return Layers ? Layers->FindLayerTrackByID(ID) : nullptr;
}

int32_t TTimeLineLayerLayers::GetLayerCountToLevel(int32_t Level) const {
  if (!Layers) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < Layers->Count(); ++i)
    if (Layers->GetLayer(i)->Level == Level) ++n;
  return n;
}

// Right and bottom edges count as inside, so on an edge shared by two bars the one earlier in the
// list wins. The pointer goes stale at the next UpdateVisibleLayers, which refills the vector.
const TLayerDrawInfo* TTimeLineLayerLayers::EntryAt(const TPoint& ClientPos) const {
  if (!Layers) return nullptr;
  for (const TLayerDrawInfo& e : FVisibleLayers) {
    const TRect& r = e.Rect;
    if (ClientPos.X < r.Left || ClientPos.X > r.Right || ClientPos.Y < r.Top || ClientPos.Y > r.Bottom) continue;
    if (Layers->GetLayer(e.Index)) return &e;
  }
  return nullptr;
}

void TTimeLineLayerLayers::GetLayerFromPos(const TPoint& ClientPos, int32_t& IndexLayer, int64_t& Timelayer) const {
  IndexLayer = -1;
  Timelayer = 0;
  const TLayerDrawInfo* e = EntryAt(ClientPos);
  if (!e) return;
  const TLayerTrack* t = Layers->GetLayer(e->Index);
  const TRect& r = e->Rect;
  IndexLayer = e->Index;
  const int64_t w = static_cast<int64_t>(r.Right) - r.Left;
  Timelayer = t->CutBegin;
  // The time is interpolated across the drawn bar, so it stays within the track at every zoom. A
  // track of 2000 to 6000 ms drawn from x 100 to 180 gives 2000 + 4000 x 20 / 80 = 3000 at x 120.
  // A bar without width answers its start.
  if (w > 0)
    Timelayer = SatAdd(t->CutBegin, LlRound64(static_cast<double>(SatSub(t->CutEnd, t->CutBegin)) *
                                               (ClientPos.X - r.Left) / static_cast<double>(w)));
}

// ---- Layout ----

void TTimeLineLayerLayers::UpdateVisibleLayers() {
  // Entries follow the list's order, but skipped tracks leave no gap, so a visible index must go
  // through the entry's Index to reach the track. Positions depend on zoom, scroll, Top and the
  // list; after a change to one of them the entries are stale until this runs again.
  FVisibleLayers.clear();
  if (!Layers) return;
  const double scale = Scale();
  const double scroll = ScrollPosition();
  for (int32_t i = 0; i < Layers->Count(); ++i) {
    const TLayerTrack* t = Layers->GetLayer(i);
    // A damaged track whose end lies before its start is not drawn.
    if (t->CutEnd < t->CutBegin) continue;
    const float w = static_cast<float>(static_cast<double>(t->CutEnd - t->CutBegin) / 1000.0 * 2.0 * scale);
    const float s = static_cast<float>(static_cast<double>(t->CutBegin) / 1000.0 * 2.0 * scale);
    // Only bars far to the left are left out: with a width of 100 and a scroll of 500, those
    // starting before 300, which ended a full width before the content edge. Bars beyond the right
    // side stay in the vector and are skipped when painting.
    if (static_cast<double>(s) < scroll - 2.0 * static_cast<double>(w)) continue;
    TLayerDrawInfo e;
    e.Index = i;
    e.TrackTimeBegin = t->CutBegin;
    e.Rect.Left = LlRound32(static_cast<double>(s) - scroll + TimeLineHeaderWidth);
    e.Rect.Right = LlRound32(e.Rect.Left + static_cast<double>(w));
    // A negative level draws on the top row; a huge one far below, never above the lane.
    const int64_t top = static_cast<int64_t>(Top) + static_cast<int64_t>(std::max(t->Level, 0)) * FRowHeight;
    e.Rect.Top = static_cast<int32_t>(std::min<int64_t>(top, LlPixelLimit));
    e.Rect.Bottom = e.Rect.Top + FRowHeight;
    FVisibleLayers.push_back(std::move(e));
  }
}

// Nothing is recomputed when the height is already right. A caller that moved tracks between
// existing rows must therefore call UpdateVisibleLayers itself, as DropMovingLayer does.
void TTimeLineLayerLayers::FitHeightToLevels() {
  const int32_t h = LevelsHeight();
  if (h == Height()) return;
  SetHeight(h);
  UpdateVisibleLayers();
}

// Changes the list and the lane's height together. DropMovingLayer calls IncLayerLevels and
// DelLayerLevel directly instead, so that its trial run leaves the lane's height alone.
void TTimeLineLayerLayers::LayersIncLevel(int32_t StartLevel, bool OnlyStartLevel, int64_t TimeMore) {
  if (!Layers) return;
  IncLayerLevels(*Layers, StartLevel, OnlyStartLevel, TimeMore);
  FitHeightToLevels();
}

void TTimeLineLayerLayers::LayersDelLevel(int32_t DelLevel, bool BreakExistLayersToLevel) {
  if (!Layers) return;
  DelLayerLevel(*Layers, DelLevel, BreakExistLayersToLevel);
  FitHeightToLevels();
}

// ---- Hit testing ----

THitTestInfoLayer TTimeLineLayerLayers::EntryHit(int32_t VisibleIndex, const TPoint& P) const {
  const TLayerDrawInfo& e = FVisibleLayers[static_cast<size_t>(VisibleIndex)];
  const TRect& R = e.Rect;
  const int32_t w = R.Right - R.Left;
  // Trim handles are 9 pixels wide on bars of 24 pixels or more, else a third of the bar held
  // between 1 and 4: 23 gives 4, 9 gives 3 and 2 gives 1. Narrow bars so keep a middle part to
  // drag by.
  const int32_t h = w >= 24 ? 9 : std::clamp(w / 3, 1, 4);
  const TLayerTrack* t = Layers ? Layers->GetLayer(e.Index) : nullptr;
  const int32_t c0 = t && t->BitmapPreview ? R.Left + h + t->BitmapPreview->Width() + 2 : R.Left + h + 34;
  return BarHit(VisibleIndex, P, h, c0);
}

// The handles are tested before the body, the left one first, so on a bar one pixel wide the left
// trim wins. A hit on a handle does not set IsLayer; callers test IsCut apart from it.
THitTestInfoLayer TTimeLineLayerLayers::BarHit(int32_t VisibleIndex, const TPoint& P, int32_t HandleWidth,
                                               int32_t IconRight) const {
  THitTestInfoLayer hit;
  const TLayerDrawInfo& e = FVisibleLayers[static_cast<size_t>(VisibleIndex)];
  const TRect& R = e.Rect;
  const int32_t h = HandleWidth;
  if (P.X >= R.Left && P.X < R.Left + h && P.Y >= R.Top && P.Y < R.Bottom) {
    hit.IsLeftCut = true;
    hit.Cursor = crSizeWE;
    return hit;
  }
  if (P.X >= R.Right - h && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom) {
    hit.IsRigthCut = true;
    hit.Cursor = crSizeWE;
    return hit;
  }
  if (!LlIn(R, P)) return hit;
  hit.IsLayer = true;
  // The grab point within the bar. PrepareMovingPicture places the picture by it, and
  // DropMovingLayer subtracts it to get from the pointer to the bar's start.
  hit.DxDy = TPoint(P.X - R.Left, P.Y - R.Top);
  const TLayerTrack* t = Layers ? Layers->GetLayer(e.Index) : nullptr;
  TTimeLineEx* c = Control();
  if (t && c && LlAnyIcon(*t)) {
    const int32_t c0 = IconRight;
    int32_t cx = c0;
    int32_t rowTop = R.Top;
    // Shown icons are laid from right to left in steps of 18 pixels, hidden ones taking no place,
    // and wrap to a row 17 pixels lower. With the bar at 100, handles of 9 and a preview of 60 the
    // first cell ends at 171, the next ones at 153 and 135; then 135 - 36 is below 113, so the
    // fourth ends at 169 in the second row.
    for (int32_t j = 0; j < IconCount; ++j) {
      if (!LlIconShown(*t, j)) continue;
      const int32_t bottom = std::min(rowTop + 16, R.Bottom);
      if (P.X >= cx - 16 && P.X <= cx && P.Y >= rowTop && P.Y <= bottom && j <= 9 &&
          (c->BtnEffectsEnable & (1u << j)) != 0) {
        // Button values are the icon index plus one, which leaves room for btnNone;
        // PaintIconButtons compares with the same offset. A disabled icon keeps its place in the
        // row but the press counts as one on the bar's body.
        hit.IsBtnEffect = static_cast<TBtnEffect>(j + 1);
        hit.Cursor = crHandPoint;
        return hit;
      }
      if (cx - 36 < R.Left + h + 4) {
        rowTop += 17;
        cx = c0 - 2;
      } else {
        cx -= 18;
      }
    }
  }
  hit.Cursor = crNone;
  return hit;
}

// With a visible index only that bar is tested, and the indexes are filled in for a body hit only;
// PaintRowFrame asks this way for its hover state. With -1 the bars are searched in order, and
// handle hits carry their indexes too.
THitTestInfoLayer TTimeLineLayerLayers::HitTestClient(const TPoint& P, int32_t VisibleIndex) const {
  THitTestInfoLayer hit;
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  if (!c || !b || !Layers) return hit;
  if (b->MovingMode == mmEffect || HitsBlocked()) return hit;
  if (c->VertScrollBar && c->VertScrollBar->isVisibleTo(c) && P.X >= c->VertScrollBar->x()) return hit;
  // Rows can reach up under the ruler, which hides them there; without this test hidden bars would
  // answer presses meant for the ruler.
  if (P.Y < b->LayerTime->Top + b->LayerTime->Height() + 1) return hit;
  const int32_t n = static_cast<int32_t>(FVisibleLayers.size());
  if (VisibleIndex >= 0) {
    if (VisibleIndex >= n) return hit;
    hit = EntryHit(VisibleIndex, P);
    if (hit.IsLayer) {
      hit.LayerIndex = FVisibleLayers[static_cast<size_t>(VisibleIndex)].Index;
      hit.VisibleIndex = VisibleIndex;
    }
    return hit;
  }
  for (int32_t v = 0; v < n; ++v) {
    THitTestInfoLayer h = EntryHit(v, P);
    if (!HitEndsSearch(h)) continue;
    h.LayerIndex = FVisibleLayers[static_cast<size_t>(v)].Index;
    h.VisibleIndex = v;
    if (const TLayerTrack* t = Layers->GetLayer(h.LayerIndex)) {
      // The levels at the time of the press are kept with the hit. LevelsAfterCut compares with
      // them to undo row changes when a trim is taken back.
      h.Level = t->Level;
      h.MaxLevel = GetMaxLevel();
      return h;
    }
    hit = h;
  }
  return hit;
}

// No bar answers the mouse while the clip lane is selected. The parent must exist; HitTestClient
// checks it first.
bool TTimeLineLayerLayers::HitsBlocked() const { return Parent()->LayerSlides->Selected(); }

TTimeLineLayerLayers* TTimeLineLayerLayers::OtherLayerLane() const {
  TTimeLineBlock* b = Parent();
  if (!b) return nullptr;
  if (this == b->LayerLayers.get()) return b->LayerVideoLayers.get();
  return b->LayerLayers.get();
}

// X and Y are screen coordinates here, unlike in HitTestClient.
THitTestInfoLayer TTimeLineLayerLayers::HitTestLayerAtPos(int32_t X, int32_t Y, int32_t VisibleIndex) const {
  return HitTestClient(ToClient(TPoint(X, Y)), VisibleIndex);
}

TPoint TTimeLineLayerLayers::ToScreen(int32_t X, int32_t Y) const {
  const QPoint g = Control()->mapToGlobal(QPoint(X, Y));
  return TPoint(g.x(), g.y());
}

TPoint TTimeLineLayerLayers::ToClient(const TPoint& Screen) const {
  TTimeLineEx* c = Control();
  if (!c) return Screen;
  const QPoint p = c->mapFromGlobal(QPoint(Screen.X, Screen.Y));
  return TPoint(p.x(), p.y());
}

// Finds the bar whose right edge lies within 5 pixels of the dragged item, so an edge at 300
// catches x 295 to 305. While the drag window exists its top-left corner is used instead of the
// pointer. Index is a visible index and must go through FVisibleLayers to reach a track; -1 means
// none.
TTrackMovingInfo TTimeLineLayerLayers::GetIndexLayerForMovingPos() const {
  TTrackMovingInfo info;
  TTimeLineBlock* b = Parent();
  if (!b || b->MovingMode != OwnMovingMode()) return info;
  TPoint p = b->MovingPos;
  if (TFormTimeLineMoving* form = FormTimeLineMovingIfAny()) p = ToClient(TPoint(form->x(), form->y()));
  if (p.Y < 0 || p.Y > ControlHeight()) return info;
  for (int32_t v = 0; v < static_cast<int32_t>(FVisibleLayers.size()); ++v) {
    // The dragged bar's own right edge must not count as a target.
    if (v == FLastHitTestInfo.VisibleIndex) continue;
    const TRect& r = FVisibleLayers[static_cast<size_t>(v)].Rect;
    if (std::abs(static_cast<int64_t>(r.Right) - p.X) <= 5 && r.Top <= p.Y + FDropTargetDy &&
        p.Y + FDropTargetDy <= r.Bottom) {
      info.Index = v;
      info.Rect = r;
      info.FromRigth = true;
      return info;
    }
  }
  return info;
}

// Looks for the bar edge nearest to a client x, at most 14 pixels away; of two equally near edges
// the later one wins. With edges at 100 and 110, position 106 gives 110. CurIndexLayer is a list
// index whose track is left out; -1 leaves none out.
int32_t TTimeLineLayerLayers::FindNearBorderPosition(int64_t CurPosition, int32_t CurIndexLayer,
                                                     int64_t& BorderTime) const {
  BorderTime = -1;
  int32_t result = -1;
  if (!Layers) return result;
  int64_t best = LlMagnetPixels;
  for (const TLayerDrawInfo& e : FVisibleLayers) {
    if (e.Index == CurIndexLayer) continue;
    const TLayerTrack* t = Layers->GetLayer(e.Index);
    if (!t) continue;
    const std::pair<int32_t, int64_t> edges[] = {{e.Rect.Left, t->CutBegin}, {e.Rect.Right, t->CutEnd}};
    for (const auto& [x, time] : edges) {
      const int64_t d = std::llabs(static_cast<int64_t>(x) - CurPosition);
      if (d <= best) {
        best = d;
        result = x;
        BorderTime = time;
      }
    }
  }
  return result;
}

// Lanes are asked in a fixed order and the first with an edge in reach wins, even when a later
// lane has a nearer one. Callers take a result of 0 or less as none, since such an edge lies under
// the header, and may use BorderTime only when the result is above 0.
int32_t TTimeLineLayerLayers::MagnetSearch(int64_t X, int32_t SkipIndex, bool AllLanes, int64_t& BorderTime) const {
  int32_t found = FindNearBorderPosition(X, SkipIndex, BorderTime);
  TTimeLineBlock* b = Parent();
  if (found > 0 || !AllLanes || !b) return found;
  found = b->LayerVideoLayers->FindNearBorderPosition(X, -1, BorderTime);
  if (found > 0) return found;
  return b->LayerSlides->FindNearBorderPosition(X, -1, BorderTime);
}

// ---- Painting ----

void TTimeLineLayerLayers::Paint(TBitmap32& Buffer) {
  if (Buffer.Empty()) return;
  const TClipRectGuard guard(Buffer);
  TTimeLineBlock* b = Parent();
  TTimeLineEx* c = Control();
  const int32_t w = Buffer.Width();
  const int32_t h = Buffer.Height();
  const int32_t rulerBottom = b ? b->LayerTime->Top + b->LayerTime->Height() : 0;
  Buffer.SetClipRect(TRect(0, rulerBottom + 1, w, h - 11));
  TTimeLineLayer::Paint(Buffer);
  if (!b || !c || !Layers) return;
  Buffer.SetClipRect(TRect(LlContentLeft, rulerBottom + 1, w, h - 12));
  FillDropTarget(Buffer, mmFrameLayer, mmNewLayer);
  // Links go below the bars: each line starts 3 pixels above its row's bottom, and the bar painted
  // afterwards covers that start.
  PaintLinks(Buffer);
  PaintBars(Buffer);
}

// Lights up the whole lane while an item of one of the two modes hovers over it, top and bottom
// edges included, and only when the timeline has clips. Parent and control must exist, which Paint
// checks before the call.
void TTimeLineLayerLayers::FillDropTarget(TBitmap32& Buffer, TMovingMode ClipMode, TMovingMode NewMode) {
  TTimeLineBlock* b = Parent();
  TTimeLineEx* c = Control();
  const TMovingMode mode = b->MovingMode;
  if ((mode == ClipMode || mode == NewMode) && c->FrameList().Count() > 0 && b->MovingPos.Y >= Top &&
      b->MovingPos.Y <= Top + Height())
    Buffer.FillRectTS(TimeLineHeaderWidth, Top, Buffer.Width() + 1, Top + Height(), ColorBgSel);
}

void TTimeLineLayerLayers::PaintBars(TBitmap32& Buffer) {
  const int32_t w = Buffer.Width();
  TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
  // While the drag window shows the picture of the pressed bar, the bar itself is left out of the
  // lane so that it does not appear twice.
  const bool dragShown = form && form->isVisible() && Parent()->MovingMode == OwnMovingMode();
  for (int32_t v = 0; v < static_cast<int32_t>(FVisibleLayers.size()); ++v) {
    const TRect& r = FVisibleLayers[static_cast<size_t>(v)].Rect;
    // Bars wholly outside the buffer would be clipped away entirely.
    if ((dragShown && v == FLastHitTestInfo.VisibleIndex) || r.Left > w || r.Right < 0) continue;
    PaintLayer(v, Buffer, r, true);
  }
  PaintCutArrows(Buffer);
  PaintEmptyHint(Buffer);
}

// Answers the frame's state: 2 selected, 1 under the pointer with no button held, 0 otherwise.
// Hover is handed back so that the caller can light up an icon without testing again; a disabled
// control has no hover.
uint8_t TTimeLineLayerLayers::PaintRowFrame(int32_t VisibleIndex, bool Selected, TBitmap32& Buffer, const TRect& Frame,
                                            THitTestInfoLayer& Hover) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  Hover = c && c->isEnabled() ? HitTestClient(c->FLastMouseMove, VisibleIndex) : THitTestInfoLayer();
  const bool held = b && b->FMouseDown;
  uint8_t state = 0;
  if (Selected)
    state = 2;
  else if (!held && (Hover.IsLayer || Hover.IsCut()))
    state = 1;
  if (Frame.Right > Frame.Left) TrackDrawer.Draw(Frame, Buffer, state);
  return state;
}

// Paints a bar both in the lane (ClipLeft true) and into the drag picture (ClipLeft false). In the
// picture Rect is in bitmap coordinates, so the limits set by the header, the ruler and the bottom
// strip do not apply.
void TTimeLineLayerLayers::PaintLayer(int32_t VisibleIndex, TBitmap32& Buffer, const TRect& Rect, bool ClipLeft) {
  if (VisibleIndex < 0 || VisibleIndex >= static_cast<int32_t>(FVisibleLayers.size())) return;
  const TClipRectGuard guard(Buffer);
  const TLayerDrawInfo& e = FVisibleLayers[static_cast<size_t>(VisibleIndex)];
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  TLayerTrack* t = Layers ? Layers->GetLayer(e.Index) : nullptr;
  TRect R = Rect;
  // Holding the left edge at 91 keeps the preview and the title in view while the bar's start is
  // scrolled under the header.
  if (ClipLeft) R.Left = std::max(R.Left, LlContentLeft);
  THitTestInfoLayer hover;
  const uint8_t state = PaintRowFrame(VisibleIndex, t && t->Select(), Buffer, R, hover);
  if (!t) return;
  const TRect C = Buffer.ClipRect();
  const int32_t rulerBottom = b ? b->LayerTime->Top + b->LayerTime->Height() : 0;
  const int32_t a = ArrowLeft && !R.IsEmpty() ? ArrowLeft->Width() : 2;
  const TRect inner = IntersectRects(
      C, TRect(R.Left + a, ClipLeft ? std::max(R.Top, rulerBottom + 1) : R.Top, R.Right - 4,
               ClipLeft ? std::min(R.Bottom, Buffer.Height() - 12) : R.Bottom));
  const int32_t link = Link() ? 1 : 0;
  const TBitmap32* preview = t->BitmapPreview && (t->BitmapPreview->Width() > 0 || t->BitmapPreview->Height() > 0)
                                 ? t->BitmapPreview.get()
                                 : nullptr;
  const TBitmap32* pic = preview ? preview : (BitmapText && BitmapText->Width() > 0 ? BitmapText : nullptr);
  Buffer.SetClipRect(inner);
  // The picture is centred in the row's upper part: 35 pixels, or 32 when links are drawn, since
  // the link line uses the last three. A picture 25 high then starts (32 - 25) / 2 = 3 pixels
  // down.
  if (pic) Buffer.Draw(R.Left + a, R.Top + (35 - 3 * link - pic->Height()) / 2, *pic);
  const int32_t textPicW = BitmapText ? BitmapText->Width() : 0;
  if (static_cast<int64_t>(R.Width()) + textPicW >= 24) {
    const QString text = preview ? FileNamePart(t->Title) : t->Title;
    Buffer.SetClipRect(IntersectRects(inner, TRect(R.Left + a + 2, R.Top + 7, R.Right - 4, R.Bottom - 7)));
    const int32_t picW = t->BitmapPreview && t->BitmapPreview->Width() > 0 ? t->BitmapPreview->Width() : textPicW;
    PaintBarTitle(Buffer, text, R.Left + a + 2 + picW + 5, R.Top, 35 - 3 * link, state);
  }
  // The title's narrow clip is lifted first, so that the white veil of an inactive track covers
  // the whole bar.
  Buffer.SetClipRect(C);
  if (t->Inactive) Buffer.FillRectTS(Rect, 0x60FFFFFF);
  // Icon buttons over the preview.
  if (!t->BitmapPreview || t->BitmapPreview->Width() <= 0 || !c) return;
  // Painting writes to the track here: the crop icon follows the crop setting, and this must
  // precede the test for icons below. Hit tests read the same flag, so they see the icons as last
  // painted.
  t->SetCropIconVisible(t->CropInfo.FApply);
  if (!LlAnyIcon(*t)) return;
  const int32_t pw = t->BitmapPreview->Width();
  Buffer.SetClipRect(IntersectRects(C, TRect(R.Left + a + 2, ClipLeft ? rulerBottom + 1 : R.Top, R.Left + a + 2 + pw,
                                          ClipLeft ? Buffer.Height() - 12 : R.Bottom)));
  PaintIconButtons(Buffer, *t, R.Left + a + 2 + pw - 4, R.Top, R.Left + a + 4, hover);
}

void TTimeLineLayerLayers::PaintBarTitle(TBitmap32& Buffer, const QString& Text, int32_t X, int32_t Top, int32_t Band,
                                         uint8_t State) {
  // The font is set before the text is measured, because the vertical position depends on its
  // height: 14 pixels of text in a band of 35 start 10 down. The halo comes before the text, which
  // would otherwise be covered by it.
  TFont font = Buffer.Font();
  font.setPointSize(9);
  Buffer.SetFont(font);
  const TColor32 color = State == 1 ? 0xFF565D75 : State == 2 ? 0xFF4E5366 : 0xFF4C536B;
  const TColor32 outline = State == 1 ? ColorBorderTextMove : State == 2 ? ColorBorderTextDown : ColorBorderTextNormal;
  const int32_t y = Top + (Band - Buffer.TextHeight(Text)) / 2;
  RenderTextHalo(Buffer, X, y, Text, 1, outline);
  Buffer.RenderText(X, y, Text, 1, color);
}

// The cell is composed in a 16 x 16 bitmap, from the buffer's background and the icon blended over
// it, and then written back through the buffer's clip.
void TTimeLineLayerLayers::PaintIconCell(TBitmap32& Buffer, const TRect& Cell, const TPicture& Picture, bool Hot) {
  if (Picture.Empty()) return;
  TBitmap32 icon;
  icon.FromImage(Picture.Graphic());
  TBitmap32 square;
  square.SetSize(16, 16);
  // The background under the cell, then the icon stretched over it.
  square.Draw(0, 0, Cell, Buffer);
  if (Hot) {
    TBitmap32 red;
    red.SetSize(16, 16);
    red.Clear(0xFFFF0000);
    icon.SetDrawMode(dmBlend);
    red.Draw(red.BoundsRect(), icon.BoundsRect(), icon);
    // The icon was blended over pure red, so pixels still pure red were not touched by it and
    // become transparent. What remains is the icon with a red tinge in its translucent parts,
    // deepened by lowering green and blue.
    for (int32_t y = 0; y < 16; ++y)
      for (TColor32* p = red.ScanLine(y); p != red.ScanLine(y) + 16; ++p)
        if (*p == 0xFFFF0000) *p = 0;
    SubtractChannels(red, ChannelGreen | ChannelBlue, 20);
    red.SetDrawMode(dmBlend);
    square.Draw(0, 0, red);
  } else {
    icon.SetDrawMode(dmBlend);
    square.Draw(square.BoundsRect(), icon.BoundsRect(), icon);
  }
  Buffer.Draw(Cell.Left, Cell.Top, square);
}

void TTimeLineLayerLayers::PaintIconButtons(TBitmap32& Buffer, const TLayerTrack& T, int32_t FirstRight, int32_t Top,
                                            int32_t RowLimit, const THitTestInfoLayer& Hover) {
  TTimeLineEx* c = Control();
  if (!c) return;
  int32_t right = FirstRight;
  int32_t top = Top;
  for (int32_t j = 0; j < IconCount; ++j) {
    if (!LlIconShown(T, j)) continue;
    PaintIconCell(Buffer, TRect(right - 16, top, right, top + 16), c->Icon(static_cast<TIconIndex>(j)),
                  Hover.IsBtnEffect == j + 1);
    // The row wraps when the next cell would start left of RowLimit. With a limit of 104 and the
    // first cell ending at 158, the next ones end at 140 and 122; then 122 - 34 = 88 falls short,
    // so the fourth starts a new row at 158.
    if (right - 18 - 16 < RowLimit) {
      top += 17;
      right = FirstRight;
    } else {
      right -= 18;
    }
  }
}

void TTimeLineLayerLayers::PaintLinks(TBitmap32& Buffer) {
  if (!Link()) return;
  TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
  const bool dragShown = form && form->isVisible() && Parent() && Parent()->MovingMode == OwnMovingMode();
  for (int32_t v = 0; v < static_cast<int32_t>(FVisibleLayers.size()); ++v) {
    const TRect& r = FVisibleLayers[static_cast<size_t>(v)].Rect;
    if ((dragShown && v == FLastHitTestInfo.VisibleIndex) || r.Left > Buffer.Width() || r.Right < 0) continue;
    PaintLayerLink(v, Buffer, r, true);
  }
}

void TTimeLineLayerLayers::PaintLayerLink(int32_t VisibleIndex, TBitmap32& Buffer, const TRect& Rect, bool) {
  TTimeLineBlock* b = Parent();
  if (!b || VisibleIndex < 0 || VisibleIndex >= static_cast<int32_t>(FVisibleLayers.size())) return;
  const TLayerTrack* t = Layers ? Layers->GetLayer(FVisibleLayers[static_cast<size_t>(VisibleIndex)].Index) : nullptr;
  const int32_t w = Rect.Right - Rect.Left;
  const int32_t x0 = Rect.Left + std::max(0, std::min((w - LineLinkWidth) / 2, LineLinkOffset));
  const TTimeLineLayer* video = b->LayerVideoLayers.get();
  // The line starts 3 pixels above the row's bottom: 32 on overlay rows, 71 on video rows.
  const int32_t offset = FRowHeight - 3;
  // Links of the overlay lane run on through the whole video lane; links of the video lane start
  // in their own row. Both end the same offset below the video lane.
  const int32_t end = (this == video ? Top + Height() : video->Top + video->Height()) + offset;
  const bool narrow = w < LineLinkWidth;
  const int32_t right = std::max(std::min(x0 + LineLinkWidth, Rect.Right), x0 + 1);
  if ((narrow ? x0 + 1 : right) <= TimeLineHeaderWidth) return;
  TColor32 color = LineLinkColor;
  // On a bar narrower than the line the alpha is capped at 0x90, so that crowded slivers do not
  // merge into a solid block of link colour.
  if (narrow) color = (color & 0x00FFFFFFu) | (std::min<TColor32>(color >> 24, 0x90) << 24);
  Buffer.FillRectTS(x0, Rect.Top + offset, right, end, color);
  // The veil starts at the row's bottom, not at the line's start, because PaintLayer lays its own
  // veil over the bar and the pixels above would be veiled twice.
  if (t && t->Inactive) Buffer.FillRectTS(x0, Rect.Bottom, right, end, 0x60FFFFFF);
}

void TTimeLineLayerLayers::PaintCutArrows(TBitmap32& Buffer) {
  TTimeLineBlock* b = Parent();
  TTimeLineEx* c = Control();
  if (!b || !c || !Layers) return;
  if (Selected() || b->LayerSlides->Selected() || b->LayerMusic->Selected() || b->LayerRecords->Selected() ||
      b->MovingMode == mmEffect)
    return;
  // While the button is held the hit of the press is used, so the arrows stay on the trimmed edge
  // even when the pointer runs away from it.
  const THitTestInfoLayer hit = b->FMouseDown ? FLastHitTestInfo : HitTestClient(c->FLastMouseMove, -1);
  if (hit.VisibleIndex < 0 || hit.VisibleIndex >= static_cast<int32_t>(FVisibleLayers.size())) return;
  const TRect& r = FVisibleLayers[static_cast<size_t>(hit.VisibleIndex)].Rect;
  const TLayerTrack* t = Layers->GetLayer(hit.LayerIndex);
  auto draw = [&](const TBitmap32* pic, int32_t x) {
    if (pic && !pic->Empty()) Buffer.Draw(x, r.Top + (r.Bottom - r.Top - pic->Height()) / 2 + 1, *pic);
  };
  if (hit.IsLeftCut) {
    draw(ArrowLeft, r.Left + 4);
    // The arrow outside the left edge shows that the bar can still grow that way, which is not so
    // once the track starts at 0. The right edge has no such end, so both its arrows are drawn.
    if (t && t->CutBegin > 0 && ArrowRight) draw(ArrowRight, r.Left - ArrowRight->Width() - 2);
  } else if (hit.IsRigthCut) {
    if (ArrowRight) draw(ArrowRight, r.Right - ArrowRight->Width() - 4);
    draw(ArrowLeft, r.Right + 2);
  }
}

void TTimeLineLayerLayers::PaintEmptyHint(TBitmap32& Buffer) {
  TTimeLineEx* c = Control();
  if (!c || !Layers) return;
  PaintHintText(Buffer, c->HintLayers);
}

// Drawn only in a lane without tracks while the timeline has clips. Answers the rectangle of the
// drawn text, or an empty one when nothing was drawn.
TRect TTimeLineLayerLayers::PaintHintText(TBitmap32& Buffer, const QString& Text) {
  TTimeLineEx* c = Control();
  if (!c || !Layers || Text.isEmpty() || Layers->Count() > 0 || c->FrameList().Count() == 0) return TRect();
  TFont font = Buffer.Font();
  font.setPointSize(9);
  Buffer.SetFont(font);
  const TRect r(TimeLineHeaderWidth, Top, Buffer.Width(), Top + Height());
  QString text = Text;
  if (Buffer.TextWidth(text) > r.Width()) {
    // The dots are added first and the character before them is removed until the text fits with 8
    // pixels to spare. Trimming then takes away a blank left in front of the dots.
    text += QStringLiteral("...");
    while (text.size() > 4 && Buffer.TextWidth(text) > r.Width() - 8) text.remove(text.size() - 4, 1);
    text = text.left(text.size() - 3).trimmed() + QStringLiteral("...");
  }
  const TSize ext = Buffer.TextExtent(text);
  const TRect drawn(r.Left + (r.Width() - ext.cx) / 2, r.Top + (r.Height() - ext.cy) / 2, 0, 0);
  Buffer.RenderText(drawn.Left, drawn.Top, text, 1, 0xFF828282);
  return TRect(drawn.Left, drawn.Top, drawn.Left + ext.cx, drawn.Top + ext.cy);
}

// Marks where the dragged item would land. An engaged magnet decides first, then a bar's right
// edge in reach, then the window's or pointer's own place.
void TTimeLineLayerLayers::PaintMovingMarker(TBitmap32& Buffer) {
  TTimeLineBlock* b = Parent();
  TTimeLineEx* c = Control();
  if (!b || !c || Buffer.Empty()) return;
  TBitmap32* centre = SeparatorMoveDrawer.BitmapCenter();
  if (!centre || centre->Empty()) return;
  const TMovingMode mode = b->MovingMode;
  const bool own = mode == OwnMovingMode() && FLastHitTestInfo.VisibleIndex >= 0;
  const bool incoming = (mode == mmFrameLayer || mode == mmNewLayer) && c->FrameList().Count() > 0;
  if (!own && !incoming) return;
  const int32_t rulerBottom = b->LayerTime->Top + b->LayerTime->Height();
  TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
  const bool shown = form && form->isVisible();
  const TPoint formClient = form ? ToClient(TPoint(form->x(), form->y())) : TPoint();
  auto bandFromWindow = [&](int32_t& Y1, int32_t& Y2) {
    // The row's top follows the window but stays below the ruler and within the lane; when both
    // limits clash the lane's last row wins.
    Y1 = std::min(std::max(formClient.Y, std::max(Top, rulerBottom + 1)), Top + Height() - FRowHeight);
    Y2 = Y1 + 32;
  };
  int32_t x = 0, y1 = 0, y2 = 0;
  const TTrackMovingInfo found = GetIndexLayerForMovingPos();
  if (b->UseMagneticTracks && b->FMagneticState == 1) {
    x = static_cast<int32_t>(std::clamp<int64_t>(b->FMagneticPosOld, -LlPixelLimit, LlPixelLimit));
    bandFromWindow(y1, y2);
  } else if (found.Index >= 0) {
    x = found.Rect.Right;
    y1 = found.Rect.Top;
    y2 = found.Rect.Bottom;
  } else {
    x = shown ? formClient.X : b->MovingPos.X;
    // An item coming from outside is marked no further right than the end of the last visible clip
    // and no further left than the content's start.
    if (incoming && !b->LayerSlides->SlidesVisible().empty())
      x = std::max(std::min(x, b->LayerSlides->SlidesVisible().back().Rect.Right), TimeLineHeaderWidth);
    if (shown) {
      bandFromWindow(y1, y2);
      if (ScrollPosition() == 0 && x <= TimeLineHeaderWidth) x = TimeLineHeaderWidth;
    } else {
      const int32_t cy = c->FLastMouseMove.Y;
      if (cy < rulerBottom || (mode == mmFrameLayer && cy > Top + Height())) return;
      y1 = std::max(Top - 1, rulerBottom);
      y2 = Top + Height() + 2;
    }
  }
  if (x <= 89 || y2 <= y1) return;
  DrawMovingMarker(Buffer, x, y1, y2, Link() && shown);
}

void TTimeLineLayerLayers::DrawMovingMarker(TBitmap32& Buffer, int32_t x, int32_t y1, int32_t y2, bool CentreInRow) {
  TTimeLineBlock* b = Parent();
  TBitmap32* centre = SeparatorMoveDrawer.BitmapCenter();
  if (!b || !centre || centre->Empty() || y2 <= y1) return;
  const int32_t rulerBottom = b->LayerTime->Top + b->LayerTime->Height();
  if (!BitmapCenterTmp) {
    BitmapCenterTmp = std::make_unique<TBitmap32>();
    BitmapCenterTmp->Assign(*centre);
    BitmapCenterTmp->SetResampler(TResampler(TResamplerClass::TDraftResampler));
  }
  // The stretched copy is kept between paints and made again only when the band's height changes.
  if (BitmapCenterTmp->Height() != y2 - y1) StretchBitmapVert(centre, BitmapCenterTmp.get(), y2 - y1, 6, 6);
  const TClipRectGuard guard(Buffer);
  Buffer.SetClipRect(TRect(0, rulerBottom + 1, Buffer.Width(), Buffer.Height()));
  const int32_t hm = BitmapCenterTmp->Height();
  const int32_t y = CentreInRow ? y1 + (FRowHeight - 3 - hm) / 2 : y1 + (y2 - y1 - hm) / 2;
  Buffer.Draw(x - BitmapCenterTmp->Width() / 2, y, *BitmapCenterTmp);
}

void TTimeLineLayerLayers::PrepareMovingPicture() {
  TTimeLineBlock* b = Parent();
  TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
  const int32_t v = FLastHitTestInfo.VisibleIndex;
  if (!b || !form || v < 0 || v >= static_cast<int32_t>(FVisibleLayers.size())) return;
  const TRect R = FVisibleLayers[static_cast<size_t>(v)].Rect;
  const int32_t W = R.Width();
  const int32_t H = R.Height();
  const int32_t w = std::min(ControlWidth(), W);
  if (w <= 0 || H <= 0) {
    form->Image32.SetSize(0, 0);
    return;
  }
  // A bar wider than the control is shown in part, with the grab point in the middle where the
  // bar's ends allow it. In a control of 800 a bar of 2000 grabbed at 1500 gives s = max(400 -
  // 1500, 800 - 2000) = -1100, so the picture shows 1100 to 1900 and the grab point lies at 400.
  const int32_t s = std::max(std::min(w / 2 - FLastHitTestInfo.DxDy.X, 0), w - W);
  b->MovingPoint = TPoint(FLastHitTestInfo.DxDy.X + s, FLastHitTestInfo.DxDy.Y);
  form->Image32.SetSize(w, H);
  form->Image32.Clear(0xFFFFFFFF);
  PaintLayer(v, form->Image32, TRect(s, 0, s + W, H), false);
  TBitmap32* mask = b->LayerSlides->MaskForMovingPreview;
  const bool cutLeft = s < 0;
  const bool cutRight = w - s < W;
  if (!mask || mask->Empty() || (!cutLeft && !cutRight)) return;
  TBitmap32 m;
  m.SetSize(w, H);
  m.Clear(0xFFFFFFFF);
  if (cutLeft) m.Draw(TRect(0, 0, mask->Width(), H), mask->BoundsRect(), *mask);
  if (cutRight) {
    // The mask is shared with other lanes' drags, so it is turned for the right side and turned
    // back at once; a return between the two calls would leave it turned.
    mask->Rotate180();
    m.Draw(TRect(w - mask->Width(), 0, w, H), mask->BoundsRect(), *mask);
    mask->Rotate180();
  }
  // The mask's intensity becomes the picture's alpha.
  for (int32_t y = 0; y < H; ++y) {
    TColor32* p = form->Image32.ScanLine(y);
    const TColor32* q = m.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      // The weights add up to 256, so white gives 255 and leaves the picture opaque, while black
      // gives 0 and makes it transparent. The bitmap was cleared to white, so places the mask does
      // not cover stay as painted.
      const uint32_t i = (((q[x] >> 16) & 0xFF) * 61 + ((q[x] >> 8) & 0xFF) * 174 + (q[x] & 0xFF) * 21) >> 8;
      p[x] = (p[x] & 0x00FFFFFFu) | (std::min<uint32_t>(i, 255) << 24);
    }
  }
}

// ---- Events ----

void TTimeLineLayerLayers::DoBeforeChange() {
  if (TTimeLineEx* c = Control(); c && c->OnBeforeChangeLayers) c->OnBeforeChangeLayers(c);
}

void TTimeLineLayerLayers::DoChange() {
  // The sender here is the lane, while the opening event and the click events pass the control; a
  // handler can tell from it which lane changed.
  if (TTimeLineEx* c = Control(); c && c->OnChangeLayers) c->OnChangeLayers(this);
}

void TTimeLineLayerLayers::DoDblClick(int32_t LayerIndex) {
  if (TTimeLineEx* c = Control(); c && c->OnDblClickLayer) c->OnDblClickLayer(c, LayerIndex);
}

void TTimeLineLayerLayers::DoAddClick() {
  if (TTimeLineEx* c = Control(); c && c->OnDblClickHintFrame && c->OnAddLayerClick) c->OnAddLayerClick(c, Layers);
}

// The track is kept by pointer and its index looked up at each use, since host handlers and the
// drop may change the list in between. -1 means that there is no press or that the track has left
// the list.
int32_t TTimeLineLayerLayers::PressedIndex() const {
  return Layers && FPressedTrack ? Layers->IndexOf(FPressedTrack) : -1;
}

// The gesture's opening event, once; false when the host removed the pressed track in it.
bool TTimeLineLayerLayers::BeginChange() {
  if (!FChangeOpened) {
    // Set before the event is raised, so that it comes once per gesture even if the handler leads
    // back here.
    FChangeOpened = true;
    DoBeforeChange();
  }
  if (PressedIndex() >= 0) return true;
  FPressedTrack = nullptr;
  return false;
}

// ---- Magnet ----

bool TTimeLineLayerLayers::MagnetWithinCut(bool) const {
  // FMagneticTime must already hold the candidate edge's time. For a right trim an FMaxCut of -1
  // means no upper limit. Trimming the left side of a track that ends at 5000 ms has the limit
  // 4700, so a neighbour's edge at 4800 is refused.
  const int64_t t = Parent()->FMagneticTime;
  if (FLastHitTestInfo.IsLeftCut) return t <= FMaxCut;
  return t >= FMinCut && (FMaxCut < 0 || t <= FMaxCut);
}

// Moves the magnet between three states: 0 free, 1 caught, 2 let go. After letting go the same
// edge cannot catch again until X is more than 50.4 pixels away, but another edge can at once.
// With an edge at 200, x 190 catches, 185 lets go, 195 stays free, 140 resets, and 190 catches
// again.
void TTimeLineLayerLayers::MagnetStep(int64_t X, bool Cut) {
  TTimeLineBlock* b = Parent();
  if (!b->UseMagneticLayers) return;
  int32_t& state = b->FMagneticState;
  if (state == 2 && std::fabs(static_cast<double>(X - b->FMagneticPosOld)) > LlMagnetRelease) state = 0;
  int64_t time = -1;
  const bool allLanes = MagnetAllLanes(Cut);
  const int32_t found = MagnetSearch(X, PressedIndex(), allLanes, time);
  if (found <= 0) {
    if (state == 1) state = 2;
    return;
  }
  const int64_t savedTime = b->FMagneticTime;
  // Written before the check because MagnetWithinCut reads it, and put back when a new edge is
  // refused, so that the time always belongs to the accepted position.
  b->FMagneticTime = time;
  if (found != b->FMagneticPosOld) {
    if (!Cut || MagnetWithinCut(true)) {
      state = 1;
      b->FMagneticPosOld = found;
    } else {
      b->FMagneticTime = savedTime;
    }
  } else if (state != 2) {
    if (std::llabs(X - found) > LlMagnetPixels) {
      if (state == 1) state = 2;
    } else if (state == 0 && (!Cut || MagnetWithinCut(false))) {
      state = 1;
    }
  }
}

// ---- Press ----

void TTimeLineLayerLayers::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  if (!c || !b || !Layers) return;
  b->FMagneticState = 0;
  // Drags are measured in screen pixels from this point; scrolling since the press is added apart,
  // through FLastHScrollPosition.
  LastMouseDown = ToScreen(X, Y);
  FMovingLayersFound = false;
  FFirstMouseMove = true;
  FChangeOpened = false;
  FCutIndex = -1;
  FCutRect = TRect();
  FPressedTrack = nullptr;
  FLastHitTestInfo = HitTestClient(TPoint(X, Y), -1);
  // Only one lane may hold a pressed bar: this index decides which bar is hidden during a drag and
  // which target is skipped.
  if (TTimeLineLayerLayers* other = OtherLayerLane()) other->FLastHitTestInfo.VisibleIndex = -1;
  const THitTestInfoLayer hit = FLastHitTestInfo;
  TLayerTrack* t = Layers->GetLayer(hit.LayerIndex);
  FPressedTrack = t;
  if (hit.VisibleIndex >= 0 && hit.VisibleIndex < static_cast<int32_t>(FVisibleLayers.size()))
    FPressRect = FVisibleLayers[static_cast<size_t>(hit.VisibleIndex)].Rect;
  // Deselecting and selecting can run host handlers that remove the track, so its presence is
  // checked before it is touched and again afterwards. A false answer ends the press.
  auto selectExclusively = [&] {
    c->DeselectAll(-1);
    c->DeselectTracks();
    c->DeselectLayers(-1);
    if (PressedIndex() >= 0) FPressedTrack->SetSelect(true);
    return PressedIndex() >= 0;
  };
  const bool magnet = b->UseMagneticLayers;
  if (!Shift.testFlag(ssDouble)) {
    if (hit.IsLayer && hit.IsBtnEffect == btnNone && t) {
      if (!selectExclusively()) return;
      NotePress(*FPressedTrack);
      IsMoving = true;
    } else if (t && PressEnvelope(hit, false, Button, X, Y)) {
    } else if (hit.IsCut() && t) {
      if (!selectExclusively()) return;
      IsMoving = true;
      t = FPressedTrack;
      NotePress(*t);
      CutLimits(*t, hit.IsLeftCut);
      FCutIndex = PressedIndex();
      FCutRect = FPressRect;
      int64_t time = -1;
      if (magnet && MagnetSearch(X, FCutIndex, hit.IsLeftCut, time) > 0) {
        // Starts in the let-go state at the bar's own edge. A neighbour touching exactly there
        // therefore does not hold the edge fast at the first move, while one at another x can
        // still catch.
        b->FMagneticState = 2;
        b->FMagneticPosOld = hit.IsLeftCut ? FCutRect.Left : FCutRect.Right;
      }
    }
    if (IsMoving) {
      int64_t time = -1;
      if (!hit.IsCut() && magnet && MagnetSearch(FPressRect.Left, PressedIndex(), true, time) > 0) {
        b->FMagneticState = 2;
        b->FMagneticPosOld = FPressRect.Left;
      }
      FLastHScrollPosition = ScrollPosition();
      // A y of -1 marks that no drag has taken place yet; FinishDrag drops only at a y of 0 or
      // more.
      b->MovingPos = TPoint(X, -1);
      c->TimerTag = 4;
      c->TimerHelper->start();
    }
  } else if (PressEnvelope(hit, true, Button, X, Y)) {
  } else if (Button == mbLeft) {
    if (hit.IsLayer) {
      // Cleared before the handler runs, so that moves arriving meanwhile are not taken for a
      // drag.
      b->FMouseDown = false;
      DoDblClick(hit.LayerIndex);
    } else if (hit.LayerIndex < 0) {
      b->FMouseDown = false;
      DoAddClick();
    }
  }
  // The time cursor follows a press on a bar.
  t = Layers->GetLayer(PressedIndex());
  if (!t || !(hit.IsLayer || hit.IsCut())) return;
  if (hit.IsBtnEffect != btnNone) {
    // A press on a button selects an unselected track and moves the time cursor. On a track
    // already selected it leaves the cursor where it is.
    if (t->Select()) return;
    c->DeselectAll(-1);
    if (PressedIndex() < 0) return;
    FPressedTrack->SetSelect(true);
  }
  const int32_t x = std::min(X, c->width());
  // A press left of the content counts as one at the content's start. With a scroll of 100 and x
  // 190 the position is 200 pixels, which is 100 000 ms at zoom 1.
  const double s = x < TimeLineHeaderWidth ? ScrollPosition() : static_cast<double>(ScrollPosition()) + x - TimeLineHeaderWidth;
  const int64_t time = LlPixelsToMs(s, Scale());
  if (time != b->TimePosition()) {
    b->SetTimePositionDirect(time);
    if (c->OnMoveChangeTime) c->OnMoveChangeTime(c);
  }
}

// FCutBegin takes the time of the trimmed edge, which is the track's end for a right trim. A track
// already shorter than 300 ms cannot shrink further but can grow: for 1000 to 1200 ms the left
// limit is max(900, 1000) = 1000 and the right one min(1300, 1200) = 1200.
void TTimeLineLayerLayers::CutLimits(const TLayerTrack& T, bool Left) {
  if (Left) {
    FCutBegin = T.CutBegin;
    FMinCut = 0;
    FMaxCut = std::max(SatSub(T.CutEnd, LlMinCutMs), T.CutBegin);
  } else {
    FCutBegin = T.CutEnd;
    FMinCut = std::min(SatAdd(T.CutBegin, LlMinCutMs), T.CutEnd);
    FMaxCut = -1;
  }
}

// ---- Move ----

void TTimeLineLayerLayers::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  if (!c || !b || !Layers) return;
  const TPoint screen = ToScreen(X, Y);
  if (b->FMouseDown && Shift.testFlag(ssLeft)) {
    b->MovingPos = TPoint(X, Y);
    const int32_t pos = ScrollPosition();
    // Over the header or in the last 6 pixels, while the view can still scroll that way, the move
    // ends here. MovingPos already holds the pointer, but the bar or edge is not moved.
    if ((X < TimeLineHeaderWidth && pos > 0) || (X > c->width() - 6 && pos < c->ScrollBar->Max())) return;
    if (FLastHitTestInfo.IsCut() && FCutIndex >= 0)
      DragCut(X, Y, screen);
    else if (FLastHitTestInfo.IsLayer && FLastHitTestInfo.IsBtnEffect == btnNone && IsMoving)
      DragBar(X, Y, screen);
    FLastMouseMove = screen;
    return;
  }
  if (screen == FLastMouseMove) return;
  FLastMouseMove = screen;
  const THitTestInfoLayer hit = HitTestClient(TPoint(X, Y), -1);
  c->SetScreenCursor(hit.ShownCursor());
  c->CursorDragTag = hit.IsCut() ? 7 : 0;
}

void TTimeLineLayerLayers::DragCut(int32_t X, int32_t, const TPoint& Screen) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  if (PressedIndex() < 0) return;
  // Scrolling since the press counts as travel: 30 pixels of pointer plus 20 of scroll make 50, or
  // 25 000 ms at zoom 1.
  int64_t dx = static_cast<int64_t>(Screen.X) + (ScrollPosition() - FLastHScrollPosition) - LastMouseDown.X;
  MagnetStep(X, true);
  const bool engaged = b->UseMagneticLayers && b->FMagneticState == 1;
  if (engaged) dx = ToScreen(static_cast<int32_t>(b->FMagneticPosOld), 0).X - LastMouseDown.X;
  // A press on a handle that never moves must not raise the opening event.
  if (dx == 0 && FFirstMouseMove) return;
  if (FFirstMouseMove) {
    FFirstMouseMove = false;
    if (!BeginChange()) return;
  }
  // Fetched only now, because the opening event may have changed the list.
  TLayerTrack* t = Layers->GetLayer(PressedIndex());
  if (!t) return;
  const int64_t dt = LlPixelsToMs(static_cast<double>(dx), Scale());
  int64_t edge;
  if (FLastHitTestInfo.IsLeftCut) {
    // The edge is worked out from its time at the press, not from its present one, so rounding
    // does not add up and moving back restores it. A caught edge takes the neighbour's exact time,
    // which pixels could only approach.
    edge = engaged ? b->FMagneticTime : std::min(std::max(SatAdd(FCutBegin, dt), FMinCut), FMaxCut);
    t->CutBegin = edge;
  } else {
    edge = engaged ? b->FMagneticTime : std::max(SatAdd(FCutBegin, dt), FMinCut);
    if (!engaged && FMaxCut >= 0) edge = std::min(edge, FMaxCut);
    t->CutEnd = edge;
  }
  LevelsAfterCut();
  b->Resize();
  b->SetTimePositionDirect(edge);
  if (c->OnMoveChangeTime) c->OnMoveChangeTime(c);
}

// Keeps overlapping tracks on different rows while a trim goes on, and takes rows back as it is
// reversed. An overlap test with level -1 looks on the track's own row. Rows with higher levels
// lie lower in the lane.
void TTimeLineLayerLayers::LevelsAfterCut() {
  TLayerTrack* L = Layers->GetLayer(PressedIndex());
  if (!L) return;
  const int32_t L0 = FLastHitTestInfo.Level;
  const int32_t M0 = FLastHitTestInfo.MaxLevel;
  const int32_t m = GetMaxLevel();
  const int32_t overlap = Layers->GetOverlayLayerLevelFirstIndex(L, -1);
  if (overlap < 0) {
    // Reached without an overlap: either the trimmed track was pushed down since the press, and
    // goes up one row if that row is free for it, or the lane has more rows than at the press, and
    // the row below is removed if nothing there meets the track.
    if (L->Level > L0 || m > M0) {
      bool movedUp = false;
      if (L->Level > L0) {
        if (Layers->GetOverlayLayerLevelFirstIndex(L, L->Level - 1) < 0) {
          --L->Level;
          movedUp = true;
        }
      } else if (Layers->GetOverlayLayerLevelFirstIndex(L, L->Level + 1) < 0) {
        LayersDelLevel(L->Level + 1, m <= M0);
      }
      if (movedUp) LayersDelLevel(L->Level + 1, m <= M0);
    }
  } else if (FLastHitTestInfo.IsRigthCut) {
    // A right trim that runs into a track pushes that track down one row. When its next row is
    // taken as well, the rows below are shifted to make space.
    TLayerTrack* O = Layers->GetLayer(overlap);
    if (Layers->GetOverlayLayerLevelFirstIndex(O, O->Level + 1) >= 0)
      LayersIncLevel(L->Level + 1, false, -1);
    else
      ++O->Level;
  } else {
    ++L->Level;
    if (Layers->GetOverlayLayerLevelFirstIndex(L, -1) >= 0) {
      const int32_t level = L->Level;
      LayersIncLevel(level, false, -1);
      // The trimmed track is itself in the list and may have been shifted with the others; its
      // level is put back so that it alone takes the row made free.
      L->Level = level;
    }
    while (Layers->GetOverlayLayerLevelFirstIndex(L, -1) >= 0 && L->Level <= GetMaxLevel()) ++L->Level;
    if (Layers->GetOverlayLayerLevelFirstIndex(L, -1) >= 0) LayersIncLevel(L->Level + 1, false, -1);
  }
  // No two tracks may share a level and a time: whatever still meets another track on its level
  // is moved down to a free one.
  for (int32_t i = 0; i < Layers->Count(); ++i) {
    // The other tracks are corrected first and the trimmed one last, so that it keeps its row
    // whenever the others can give way.
    TLayerTrack* T = Layers->GetLayer(i);
    if (T != L && Layers->GetOverlayLayerLevelFirstIndex(T, -1) >= 0) Layers->LayerLevelAutoCorrect(T);
  }
  if (Layers->GetOverlayLayerLevelFirstIndex(L, -1) >= 0) Layers->LayerLevelAutoCorrect(L);
  // The level changes made directly on tracks above do not fit the lane's height, unlike
  // LayersIncLevel and LayersDelLevel, so it is measured again when the highest level differs.
  if (GetMaxLevel() != m) {
    const int32_t h = LevelsHeight();
    if (h != Height()) SetHeight(h);
    UpdateVisibleLayers();
  }
}

void TTimeLineLayerLayers::DragBar(int32_t X, int32_t Y, const TPoint& Screen) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  TLayerTrack* t = Layers->GetLayer(PressedIndex());
  if (!t) return;
  const int64_t dx = static_cast<int64_t>(Screen.X) + (ScrollPosition() - FLastHScrollPosition) - LastMouseDown.X;
  const int64_t dy = static_cast<int64_t>(Screen.Y) - LastMouseDown.Y;
  // The threshold only guards the start: 3 pixels each way do nothing at first, but once the drag
  // mode is on every small move counts.
  if (std::llabs(dx) < LlDragThreshold && std::llabs(dy) < LlDragThreshold && b->MovingMode != OwnMovingMode()) return;
  if (c->MouseButton != mbLeft) return;
  // The magnet is probed with the bar's left edge, not with the pointer. The list stays untouched
  // during the drag; only the window moves.
  MagnetStep(FPressRect.Left + dx, false);
  b->MovingPos.Y = Y;
  const bool engaged = b->UseMagneticLayers && b->FMagneticState == 1;
  // While caught, MovingPos.X holds the neighbour's edge and no longer the pointer, so
  // DropMovingLayer must take FMagneticTime for the start in that state.
  const int32_t clientX = engaged ? static_cast<int32_t>(std::clamp<int64_t>(b->FMagneticPosOld, 0, c->width()))
                                  : std::clamp(X, 0, c->width());
  b->MovingPos.X = clientX;
  b->SetIsMoving(this, OwnMovingMode());
  if (TFormTimeLineMoving* form = FormTimeLineMovingIfAny()) {
    const int64_t rowTop = static_cast<int64_t>(Top) + static_cast<int64_t>(std::max(t->Level, 0)) * FRowHeight + dy;
    const int32_t top = ToScreen(X, static_cast<int32_t>(std::clamp<int64_t>(rowTop, -LlPixelLimit, LlPixelLimit))).Y;
    const int32_t left = engaged
                             ? std::max(ToScreen(static_cast<int32_t>(std::clamp<int64_t>(b->FMagneticPosOld, -LlPixelLimit,
                                                                                        LlPixelLimit)),
                                                 0)
                                            .X,
                                        0)
                             : Screen.X - b->MovingPoint.X;
    form->move(left, top);
  }
}

// ---- Release ----

void TTimeLineLayerLayers::EndGesture() {
  TTimeLineBlock* b = Parent();
  b->SetIsMoving(this, mmNone);
  FLastHitTestInfo.VisibleIndex = -1;
  FLastHitTestInfo.LayerIndex = -1;
  if (TTimeLineEx* c = Control()) c->InvalidateComponent(false);
  b->FMagneticState = 0;
  // No accepted edge can equal -1, because the search takes only positions above 0, so the next
  // gesture meets every edge as a new one.
  b->FMagneticPosOld = -1;
  FPressedTrack = nullptr;
}

void TTimeLineLayerLayers::MouseUp(TMouseButton, TShiftState, int32_t X, int32_t Y) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  if (!c || !b) return;
  // Worked out before the fields below are cleared. EndGesture comes last for the same reason: the
  // drop still needs the pressed track, the hit and the magnet's state.
  const bool wasCut = FCutIndex >= 0 || (IsMoving && FLastHitTestInfo.IsCut());
  FCutIndex = -1;
  FCutRect = TRect();
  IsMoving = false;
  if (FLastHitTestInfo.IsLayer && b->MovingMode == OwnMovingMode()) {
    // DropMovingLayer takes the vertical travel from this point, so it must hold the place of the
    // release.
    FLastMouseMove = ToScreen(X, Y);
    FinishDrag(X);
    c->Resize();
  } else if (wasCut) {
    DoChange();
  }
  EndGesture();
}

void TTimeLineLayerLayers::FinishDrag(int32_t) {
  TTimeLineBlock* b = Parent();
  // Released above or below the control, the bar stays where it was.
  if (b->MovingPos.Y >= 0 && b->MovingPos.Y <= ControlHeight()) DropMovingLayer();
  if (TFormTimeLineMoving* form = FormTimeLineMovingIfAny()) form->hide();
  DoChange();
}

// ---- Drop ----

void TTimeLineLayerLayers::DropMovingLayer() {
  TTimeLineBlock* b = Parent();
  if (!b || !Layers || FLastHitTestInfo.LayerIndex == -1) return;
  const int32_t li = PressedIndex();
  if (li < 0) return;
  const double scale = Scale();
  const int64_t g = LlPixelsToMs(FLastHitTestInfo.DxDy.X, scale);
  // The time under the pointer less the part of the bar left of the grab point. At zoom 1 without
  // scroll, x 290 and a grab at 20 give 100 000 - 10 000 = 90 000 ms.
  int64_t t = LlPixelsToMs(static_cast<double>(b->MovingPos.X) + ScrollPosition() - TimeLineHeaderWidth, scale) - g;
  if (b->UseMagneticLayers) {
    if (b->FMagneticState == 1) t = b->FMagneticTime;
  } else {
    const TTrackMovingInfo found = GetIndexLayerForMovingPos();
    if (found.Index >= 0 && b->FMagneticState != 1)
      if (const TLayerTrack* o = Layers->GetLayer(FVisibleLayers[static_cast<size_t>(found.Index)].Index)) t = o->CutEnd;
  }
  t = std::max<int64_t>(t, 0);
  const int64_t dy = static_cast<int64_t>(FLastMouseMove.Y) - LastMouseDown.Y;
  const int32_t rowHeight = FRowHeight;
  const double threshold = FDropLevelThreshold;
  // The drop on the list: L leaves it, takes its new time and level and is added again.
  auto apply = [&](std::unique_ptr<TLayerTrack>& Held) {
    // The track goes into the caller's pointer, so when a later step throws the caller still owns
    // it and can hand it to LlRestore. Once it is out of the list, the overlap and level checks
    // below see only the other tracks.
    Held = Layers->ExtractLayer(Layers->IndexOf(FPressedTrack));
    TLayerTrack& M = *Held;
    const int64_t D = SatSub(M.CutEnd, M.CutBegin);
    M.CutBegin = t;
    M.CutEnd = SatAdd(t, D);
    if (std::fabs(static_cast<double>(dy)) > threshold) {
      // The travel is rounded to whole rows: 60 pixels at 35 per row give 2.
      int64_t k = LlRound64(static_cast<double>(dy) / rowHeight);
      if (static_cast<int64_t>(M.Level) + k >= 0) {
        const int32_t m = Layers->Count() > 0 ? std::max(0, Layers->GetMaxLevel()) : 0;
        // A track can go at most one row below the lowest of the others: from level 0 with a
        // highest level of 1, five rows down become two.
        k = std::min<int64_t>(k, static_cast<int64_t>(m) + 1 - M.Level);
        DelLayerLevel(*Layers, M.Level, true);
        M.Level = static_cast<int32_t>(M.Level + k);
        if (Layers->GetOverlayLayerLevelFirstIndex(&M, -1) < 0) {
          const int32_t now = Layers->Count() > 0 ? std::max(0, Layers->GetMaxLevel()) : 0;
          // Deleting the old row may have left fewer rows; the track then goes to the lowest one
          // left instead of staying beneath a gap.
          if (now < m && now < M.Level) M.Level = now;
        } else {
          IncLayerLevels(*Layers, M.Level, false, -1);
        }
      } else if (Layers->Count() > 0) {
        DelLayerLevel(*Layers, M.Level, true);
        // Dropped above the top row, the track gets a new row there: the others are shifted down
        // from level 0 before it takes that level.
        IncLayerLevels(*Layers, 0, false, -1);
        M.Level = 0;
      }
    }
    int32_t overlay = -1;
    Layers->AddLayer(std::move(Held), false, overlay);
  };
  const std::vector<TLlTrackState> before = LlSnapshot(*Layers);
  const int32_t lastSelect = Layers->LastSelectIndex();
  // A trial on the silenced list tells whether the drop changes anything; only then is the opening
  // event raised, and the drop done again on what the host left.
  {
    std::unique_ptr<TLayerTrack> held;
    // Stays true when the trial throws, so that the real run below meets the same failure and logs
    // it.
    bool changed = true;
    try {
      const TLlMuteList mute(*Layers);
      apply(held);
      changed = !(LlSnapshot(*Layers) == before);
    } catch (...) {
    }
    LlRestore(*Layers, before, std::move(held), lastSelect);
    if (!changed) return;
  }
  if (!BeginChange()) return;
  // A new snapshot is needed because the opening event may have changed the list; the earlier one
  // could name tracks that no longer exist.
  const std::vector<TLlTrackState> opened = LlSnapshot(*Layers);
  const int32_t openedSelect = Layers->LastSelectIndex();
  std::unique_ptr<TLayerTrack> held;
  try {
    apply(held);
  } catch (const Exception& E) {
    LlRestore(*Layers, opened, std::move(held), openedSelect);
    LlLog(E.Message());
  } catch (const std::exception& E) {
    LlRestore(*Layers, opened, std::move(held), openedSelect);
    LlLog(QString::fromUtf8(E.what()));
  }
  // The steps above changed only the list. Height and rectangles are brought into line here, after
  // a failed drop as well.
  FitHeightToLevels();
  UpdateVisibleLayers();
}
