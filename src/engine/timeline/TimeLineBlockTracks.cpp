/*
 * Lays out, hit-tests, draws and edits a lane of sound pieces, each a cut out of a source with a
 * stretch of silence before it, so a start time is the sum of all that precedes it.
 * UpdateVisibleTracks turns the list into client rectangles, which the position queries, hit
 * tests, painting and drags read; their entry numbers are not list indices. A press stores the
 * hit, the piece and its values, moves recompute from those stored values, and the release carries
 * out a drop and clears the gesture. Host events may change the list in between, so PressedValid
 * looks the piece up again, and BeginChange announces a gesture's first change once. The music and
 * records lanes are two objects of this class that share the magnet and drag state of their parent
 * block, and a piece can be dragged from one to the other.
 */
#include "engine/timeline/TimeLineBlockTracks.h"

#include <QApplication>
#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

#include "engine/timeline/DlgHintPointVolume.h"
#include "engine/timeline/DlgTimeLineEx.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "controls/ImageScrollBar.h"
#include "foundation/AppLog.h"
#include "platform/base/Exceptions.h"
#include "platform/base/MathUtils.h"

namespace {

// Content starts right of the header line.
constexpr int32_t TrkContentLeft = 91;
// The shortest piece a trim leaves, in ms.
constexpr int64_t TrkMinLength = 300;
// A press on a piece becomes a drag beyond this many pixels.
constexpr int32_t TrkMoveThreshold = 3;
// The magnet: an edge catches within this many pixels and lets go for good beyond the release distance.
constexpr int32_t TrkMagnetCatch = 14;
constexpr double TrkMagnetRelease = 50.4;

// Clamp whose upper bound never falls below the lower one.
int64_t TrkClamp(int64_t V, int64_t Lo, int64_t Hi) { return std::max(Lo, std::min(V, std::max(Lo, Hi))); }

// A missing list counts as having no valid index, so callers need no separate null test.
bool TrkValid(const TTrackList* L, int32_t I) { return L && I >= 0 && I < L->Count(); }

// The later of the two separators wins, so paths written with backslashes, slashes or a mix give
// the last part; a name without either comes back whole.
QString TrkFileNamePart(const QString& Name) {
  const qsizetype k = std::max(Name.lastIndexOf(QLatin1Char('\\')), Name.lastIndexOf(QLatin1Char('/')));
  return k >= 0 ? Name.mid(k + 1) : Name;
}

// Shortens Text to Width: "..." goes on and the characters before it come off while the text is
// longer than 4 characters and Width - Margin is below its width.
QString TrkEllipsis(const TBitmap32& Buffer, QString Text, int32_t Width, int32_t Margin) {
  // The dots go on before measuring, so each measured width already contains them. The loop takes
  // out the character just before the dots: in "abcdef..." (9 characters) that is position 5, the
  // "f". At 4 characters it stops, leaving one character and the dots even if they do not fit.
  Text += QStringLiteral("...");
  int32_t w = Buffer.TextWidth(Text);
  while (Text.size() > 4 && Width - Margin < w) {
    Text.remove(Text.size() - 4, 1);
    w = Buffer.TextWidth(Text);
  }
  // The dots come off again so that a blank left at the cut can be trimmed: "My ..." becomes
  // "My...".
  return Text.left(std::max<qsizetype>(Text.size() - 3, 0)).trimmed() + QStringLiteral("...");
}

// One slot of a planned drop: the piece and its silence.
struct TTrkSlot {
  // The piece is only referred to, not owned. Equality compares piece and silence, which lets
  // DropMovingTrack compare a whole plan with the present state.
  TMusicTrack* Track;
  int64_t Silence;
  friend bool operator==(const TTrkSlot&, const TTrkSlot&) = default;
};

}  // namespace

TTimeLineLayerTracks::TTimeLineLayerTracks(TTimeLineBlock* AParent, int32_t ATop) : TTimeLineLayer(AParent, ATop) {
  SetHeight(40);
  LineLinkWidth = 2;
  LineLinkColor = 0xFFA0B9A6;
  LineLinkOffset = 4;
}

// Null until both lanes exist, so callers test the result before they touch the other lane.
TTimeLineLayerTracks* TTimeLineLayerTracks::OtherLane() const {
  TTimeLineBlock* b = Parent();
  if (!b || !b->LayerMusic || !b->LayerRecords) return nullptr;
  return this == b->LayerMusic.get() ? b->LayerRecords.get() : b->LayerMusic.get();
}

// Muting here changes the wave colour that PaintTrack picks; the early return spares a redraw when
// nothing changes.
void TTimeLineLayerTracks::SetTracksMute(bool Value) {
  if (Value == FTracksMute) return;
  FTracksMute = Value;
  if (Control()) Control()->update();
}

void TTimeLineLayerTracks::SetSelectInterval(const TSelectInterval& Value) {
  if (Value == FSelectInterval) return;
  FSelectInterval = Value;
  if (Control()) Control()->Repaint();
}

// ---- List arithmetic and layout ----

int32_t TTimeLineLayerTracks::GetWidth() {
  // The pixel value is widened to 64 bits before the margin is added, so a saturated width cannot
  // overflow.
  if (!Tracks || Tracks->Count() == 0) return TTimeLineLayer::GetWidth();
  return SaturateToInt32(static_cast<int64_t>(TimeToContentPixels(Tracks->GetAllTimeLength(true), Scale())) + 130);
}

// The start includes the silence in front of the piece itself. With silences 500 and 200 and a
// first piece of 1000 ms, index 1 starts at 500 + 1000 + 200 = 1700. An index past the end adds
// every silence and every length, which is the end of the last piece; a negative index or an empty
// list gives 0.
int64_t TTimeLineLayerTracks::GetDurationToTrack(int32_t TrackIndex) const {
  if (!Tracks || Tracks->Count() == 0 || TrackIndex < 0) return 0;
  const int32_t n = Tracks->Count();
  int64_t t = 0;
  for (int32_t i = 0; i <= std::min(TrackIndex, n - 1); ++i) {
    const TMusicTrack* tr = Tracks->GetTrack(i);
    t = SatAdd(t, tr->SilenceDuration);
    if (i < TrackIndex) t = SatAdd(t, tr->GetCutDuration());
  }
  return t;
}

// The rectangle is in content pixels, without scroll and header, unlike the client rectangles in
// FVisibleTracks. An index past the end means the last piece; a negative one or an empty list
// returns the untouched default entry.
TTrackDrawInfo TTimeLineLayerTracks::GetTrackDrawInfo(int32_t Index) const {
  TTrackDrawInfo info;
  if (!Tracks || Tracks->Count() == 0 || Index < 0) return info;
  Index = std::min(Index, Tracks->Count() - 1);
  const double scale = Parent() ? Parent()->Scale() : 1.0;
  info.Index = Index;
  info.TrackTimeBegin = GetDurationToTrack(Index);
  info.Rect.Left = TimeToContentPixels(info.TrackTimeBegin, scale);
  // Summed in 64 bits and then saturated, because a far start plus a long piece can exceed the
  // 32-bit range.
  info.Rect.Right = SaturateToInt32(static_cast<int64_t>(info.Rect.Left) +
                                    TimeToContentPixels(Tracks->GetTrack(Index)->GetCutDuration(), scale));
  info.Rect.Top = Top;
  info.Rect.Bottom = Top + Height();
  return info;
}

// The height in pixels that stands for 100% volume: a lane 40 high gives 32 - 4 = 28. It is at
// least 1 because the volume drags divide by it.
int32_t TTimeLineLayerTracks::VolumeScale() const { return std::max<int32_t>(RoundToInt32Saturated(Height() / 100.0 * 80) - 4, 1); }

// Converts the envelope of a piece into client points inside the rectangle already set in Info.
// Time maps linearly over the cut: in a box from 100 to 300 with a cut from 1000 to 3000, a point
// at 1500 lands on x 150. Points outside the cut land outside the box. UpdateVisibleTracks must
// fill Index and Rect before calling this.
void TTimeLineLayerTracks::CalcSoundMarkers(TTrackDrawInfo& Info) const {
  const TMusicTrack* t = Tracks->GetTrack(Info.Index);
  const TVolumeMapControl* vm = t ? t->VolumeMapControl.get() : nullptr;
  Info.SoundMarkers.clear();
  const int64_t cut = t ? t->CutEnd - t->CutBegin : 0;
  // A piece without length (or a damaged one) shows no points.
  if (!vm || cut <= 0) return;
  // One marker is made for each envelope point, in the same order, so a marker number from the hit
  // test can be used directly as a point number in the envelope.
  Info.SoundMarkers.resize(static_cast<size_t>(vm->Count()));
  const int32_t h = VolumeScale();
  const TRect& R = Info.Rect;
  for (int32_t k = 0; k < vm->Count(); ++k) {
    const TVolumePoint p = vm->GetPoint(k);
    TSoundMarkerInfo& m = Info.SoundMarkers[static_cast<size_t>(k)];
    m.IndexTrack = Info.Index;
    m.IndexMarker = k;
    m.P.X = RoundToInt32Saturated(R.Left + static_cast<double>(p.Time - t->CutBegin) / static_cast<double>(cut) *
                               (static_cast<double>(R.Right) - R.Left));
    m.P.Y = RoundToInt32Saturated(R.Bottom - 3 - p.Volume / 100.0 * h);
  }
}

// Rebuilds the client rectangles from the list, the zoom and the scroll position. Everything that
// reads FVisibleTracks works on the state of the last call, and entry numbers kept from before a
// rebuild may mean another piece afterwards.
void TTimeLineLayerTracks::UpdateVisibleTracks() {
  FVisibleTracks.clear();
  if (!Tracks || !Parent()) return;
  // The box is centred in the lane at the height of its left picture: a picture 36 high in a lane
  // 40 high leaves a margin of 2 above and below. Without a picture the margin is 1.
  TBitmap32* left = TrackDrawer.NormalDrawer.BitmapLeft();
  const int32_t margin = left ? (Height() - left->Height()) / 2 : 1;
  const int32_t top = Top + margin;
  const int32_t bottom = Top + Height() - margin;
  const double P = ScrollPosition();
  const double W = ControlWidth();
  const double pps = TimeLinePixelsPerSecond * Scale() / 1000.0;
  // The pixel positions run in single precision while the start times run in whole milliseconds
  // beside them, so TrackTimeBegin carries no pixel rounding.
  float c = 0;
  int64_t s = 0;
  int32_t beyond = 0;
  for (int32_t i = 0; i < Tracks->Count(); ++i) {
    // The first piece that follows a position beyond the right side is still taken and the second
    // one ends the loop, so there can be one entry just out of view.
    if (c - P > W && ++beyond == 2) break;
    const TMusicTrack* t = Tracks->GetTrack(i);
    const float e = static_cast<float>(static_cast<double>(c) + static_cast<double>(t->SilenceDuration) * pps);
    const float g = static_cast<float>(static_cast<double>(t->GetCutDuration()) * pps);
    // A piece is kept until its start lies more than twice its own length left of the scroll
    // position: with a length of 100 and a scroll of 500, starts from 300 on are kept. Since the
    // limit depends on the piece's length, a short piece can be dropped while a longer one before
    // it stays, so the Index values of neighbouring entries need not be consecutive.
    if (static_cast<double>(e) >= P - 2.0 * static_cast<double>(g)) {
      TTrackDrawInfo info;
      info.Index = i;
      info.TrackTimeBegin = SatAdd(s, t->SilenceDuration);
      info.Rect.Left = RoundToInt32Saturated(static_cast<double>(e) - P + TimeLineHeaderWidth);
      // The right side is measured from the rounded left side, which ties the drawn width to the
      // piece's length rather than to how its start was rounded.
      info.Rect.Right = RoundToInt32Saturated(static_cast<double>(info.Rect.Left) + static_cast<double>(g));
      info.Rect.Top = top;
      info.Rect.Bottom = bottom;
      CalcSoundMarkers(info);
      FVisibleTracks.push_back(std::move(info));
    }
    // Dropped pieces advance the running position too, or everything after them would move left.
    c = e + g;
    s = SatAdd(SatAdd(s, t->SilenceDuration), t->GetCutDuration());
  }
}

// Translates a list index into an entry number by searching, as the entries can have gaps; -1
// means the piece has no entry at present.
int32_t TTimeLineLayerTracks::VisibleIndexOfTrack(int32_t Index) const {
  for (size_t v = 0; v < FVisibleTracks.size(); ++v)
    if (FVisibleTracks[v].Index == Index) return static_cast<int32_t>(v);
  return -1;
}

// ---- Position queries ----

TTrackMovingInfo TTimeLineLayerTracks::GetIndexTrackForMovingPos(bool IgnoreVisibleIndex) const {
  // Index and NearIndex in the result are entry numbers of FVisibleTracks, not list indices;
  // DropMovingTrack translates Index before use. Index means the pointer is on a piece, NearIndex
  // alone that it is in a gap or past the last piece. Outside a track drag, or while MovingPos.Y
  // holds the resting value -1, the result stays at its defaults.
  TTrackMovingInfo info;
  const TTimeLineBlock* b = Parent();
  if (!b || b->MovingMode != mmTrack) return info;
  const int32_t X = b->MovingPos.X;
  const int32_t Y = b->MovingPos.Y;
  if (Y < 0 || Y > ControlHeight()) return info;
  const int32_t n = static_cast<int32_t>(FVisibleTracks.size());
  // Left of the content the first entry is named as near. It also counts as hit only if it is the
  // first piece of the list and begins at or before the header border, which means that no gap is
  // visible in front of it.
  if (X <= TimeLineHeaderWidth - 1 && n > 0) {
    info.NearIndex = 0;
    if (FVisibleTracks[0].Index == 0 && FVisibleTracks[0].Rect.Left <= TimeLineHeaderWidth) info.Index = 0;
    return info;
  }
  const int32_t grabbed = FLastHitTestInfo.VisibleIndex;
  int32_t last = -1;
  for (int32_t v = 0; v < n; ++v) {
    // The dragged piece's box still stands at its old place, so it is passed over and does not
    // count as a target for itself. Passing true for IgnoreVisibleIndex makes it count.
    if (!IgnoreVisibleIndex && v == grabbed) continue;
    last = v;
    const TRect& r = FVisibleTracks[static_cast<size_t>(v)].Rect;
    if (X >= r.Left && X <= r.Right) {
      info.Index = v;
      info.Rect = r;
      info.FromRigth = X > r.Left + (r.Right - r.Left) / 2;
      return info;
    }
    // The entries run from left to right, so the first one that begins right of the pointer closes
    // the gap the pointer is in.
    if (X < r.Left && info.NearIndex == -1) {
      info.Index = -1;
      info.NearIndex = v;
      info.Rect = r;
      info.FromRigth = false;
      return info;
    }
  }
  // Past the last piece an answer is given only while the pointer's height lies within this lane;
  // with another height NearIndex keeps its default.
  if (n > 0 && Y >= Top && Y <= Top + Height()) {
    info.NearIndex = n - 1;
    info.Rect = FVisibleTracks.back().Rect;
    if (last >= 0) {
      const TRect& r = FVisibleTracks[static_cast<size_t>(last)].Rect;
      info.FromRigth = X > r.Left + (r.Right - r.Left) / 2;
    }
  }
  return info;
}

// Works like GetIndexTrackForMovingPos for a free point and without asking for a drag. The flag
// has the opposite sense here: true passes over the pressed entry, false includes it. Past the
// last piece nothing is reported.
TTrackMovingInfo TTimeLineLayerTracks::GetIndexTrackForPointPos(const TPoint& PointPos, bool IgnoreVisibleIndex) const {
  TTrackMovingInfo info;
  if (PointPos.Y < 0 || PointPos.Y > ControlHeight()) return info;
  const int32_t X = PointPos.X;
  for (int32_t v = 0; v < static_cast<int32_t>(FVisibleTracks.size()); ++v) {
    if (IgnoreVisibleIndex && v == FLastHitTestInfo.VisibleIndex) continue;
    const TRect& r = FVisibleTracks[static_cast<size_t>(v)].Rect;
    if (X < r.Left) {
      info.NearIndex = v;
      info.Rect = r;
      return info;
    }
    if (X <= r.Right) {
      info.Index = v;
      info.Rect = r;
      info.FromRigth = X > r.Left + (r.Right - r.Left) / 2;
      return info;
    }
  }
  return info;
}

// Looks at x alone, so a point above or below the lane still finds a piece. The time is in the
// source, not on the timeline: with a cut from 2000 to 6000 and a box from 100 to 300, x 150 gives
// 3000. Both box edges count, so on a common border the earlier piece answers.
void TTimeLineLayerTracks::GetTrackFromPos(const TPoint& ClientPos, int32_t& IndexTrack, int64_t& TimeTrack) const {
  IndexTrack = -1;
  TimeTrack = 0;
  for (const TTrackDrawInfo& e : FVisibleTracks) {
    if (ClientPos.X < e.Rect.Left || ClientPos.X > e.Rect.Right || !TrkValid(Tracks, e.Index)) continue;
    const TMusicTrack& t = *Tracks->GetTrack(e.Index);
    IndexTrack = e.Index;
    const int64_t w = static_cast<int64_t>(e.Rect.Right) - e.Rect.Left;
    // A box rounded to zero width answers with the start of its cut, which avoids a division by
    // zero.
    TimeTrack = w == 0 ? t.CutBegin
                       : t.CutBegin + Round(static_cast<double>(t.CutEnd - t.CutBegin) *
                                            static_cast<double>(ClientPos.X - e.Rect.Left) / static_cast<double>(w));
    return;
  }
}

// Returns the client x of the closest piece edge in either lane and its timeline time in
// BorderTime; both are -1 when none is within reach. The limit shrinks with each find, and a
// distance equal to the best so far replaces it, so among equally close edges the one scanned last
// wins.
int32_t TTimeLineLayerTracks::FindNearBorderPosition(int64_t CurPosition, int32_t CurIndexLayer,
                                                     int64_t& BorderTime) const {
  BorderTime = -1;
  int64_t best = TrkMagnetCatch;
  int32_t result = -1;
  auto scan = [&](const TTimeLineLayerTracks& Lane, bool Own) {
    for (const TTrackDrawInfo& e : Lane.FVisibleTracks) {
      // The index to skip belongs to this lane; in the other lane the same number names a
      // different piece and has to stay a candidate.
      if (Own && e.Index == CurIndexLayer) continue;
      if (!TrkValid(Lane.Tracks, e.Index)) continue;
      const int64_t start = Lane.GetDurationToTrack(e.Index);
      const int64_t dl = std::llabs(e.Rect.Left - CurPosition);
      if (dl <= best) {
        result = e.Rect.Left;
        BorderTime = start;
        best = dl;
      }
      const int64_t dr = std::llabs(e.Rect.Right - CurPosition);
      if (dr <= best) {
        result = e.Rect.Right;
        BorderTime = SatAdd(start, Lane.Tracks->GetTrack(e.Index)->GetCutDuration());
        best = dr;
      }
    }
  };
  scan(*this, true);
  if (const TTimeLineLayerTracks* other = OtherLane()) scan(*other, false);
  return result;
}

// Tests the top left corner of the drag window, not the pointer. The result is an entry number of
// the lane under that corner, which may be the other lane, and the edges of a box do not count.
int32_t TTimeLineLayerTracks::GetIndexTrackUnderCurrent() const {
  TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  if (!form || !form->isVisible() || !c || !b) return -1;
  const QPoint p = c->mapFromGlobal(form->pos());
  const int32_t vpos = c->VertScrollBar ? c->VertScrollBar->Position() : 0;
  const TTimeLineLayerTracks* lane = p.y() - vpos < b->LayerRecords->Top ? b->LayerMusic.get() : b->LayerRecords.get();
  for (int32_t v = 0; v < static_cast<int32_t>(lane->FVisibleTracks.size()); ++v) {
    if (lane == this && v == FLastHitTestInfo.VisibleIndex) continue;
    const TRect& r = lane->FVisibleTracks[static_cast<size_t>(v)].Rect;
    if (p.x() > r.Left && p.x() < r.Right) return v;
  }
  return -1;
}

// ---- Hit testing ----

THitTestInfoTrack TTimeLineLayerTracks::EntryHit(int32_t VisibleIndex, const TPoint& P) const {
  // Tests in order of priority: volume points, the volume line, the trim zones and last the body.
  // The envelope comes first so that a point close to an edge can still be grabbed instead of
  // starting a trim.
  THitTestInfoTrack hit;
  const TTrackDrawInfo& e = FVisibleTracks[static_cast<size_t>(VisibleIndex)];
  const TMusicTrack* t = Tracks->GetTrack(e.Index);
  if (!t) return hit;
  const TRect& R = e.Rect;
  TTimeLineEx* c = Control();
  // The same condition as in PaintTrack, so points that are not drawn cannot be grabbed.
  if ((!c->DrawVolumePointOnlySelectTrack() || t->Select()) && !e.SoundMarkers.empty()) {
    const int32_t s = std::max(SoundMarkerBitmap ? SoundMarkerBitmap->Width() / 2 : 4, 4);
    const TVolumeEnvelopeHit v = HitVolumeEnvelope(e.SoundMarkers, R.Left, R.Right, P.X, P.Y, s, true);
    if (v.IsMarker) {
      hit.IsSoundMarker = true;
      hit.SoundMarkerIndex = v.Marker;
      hit.DxDy = v.DxDy;
      hit.Cursor = crHandPoint;
      return hit;
    }
    if (v.IsLine) {
      hit.IsSoundLine = true;
      hit.SMLeftIndex = v.Left;
      hit.SMRightIndex = v.Right;
      hit.Cursor = crSizeNS;
      return hit;
    }
  }
  // Each trim zone takes a third of the box, at most 28 pixels, so some body remains to drag by: a
  // box 60 wide has zones of 20 around a body of 20, one 200 wide has zones of 28 around 144.
  const int32_t z = std::min((R.Right - R.Left) / 3, 28);
  if (P.Y >= R.Top && P.Y < R.Bottom) {
    if (P.X >= R.Left && P.X < R.Left + z) {
      hit.IsLeftCut = true;
      hit.Cursor = crSizeWE;
      return hit;
    }
    if (P.X >= R.Right - z && P.X < R.Right) {
      hit.IsRigthCut = true;
      hit.Cursor = crSizeWE;
      return hit;
    }
    if (P.X >= R.Left && P.X < R.Right) {
      hit.IsTrack = true;
      // The grab point inside the box; the drag picture and the computed drop start both depend on
      // it.
      hit.DxDy = TPoint(P.X - R.Left, P.Y - R.Top);
    }
  }
  return hit;
}

// With -1 the entries are searched from left to right, and whatever kind of hit comes first also
// receives its list index and entry number. With a given entry those two are filled in for a body
// hit alone, so callers that need to know the piece of an edge or a point pass -1.
THitTestInfoTrack TTimeLineLayerTracks::HitTestClient(const TPoint& P, int32_t VisibleIndex) const {
  THitTestInfoTrack hit;
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  if (!c || !b || !Tracks) return hit;
  // While the clip lane is selected the sound lanes report nothing, so neither hover nor press
  // reaches them.
  if (b->LayerSlides && b->LayerSlides->Selected()) return hit;
  // Pieces run on underneath the scroll bar; points on it or right of it belong to the bar.
  if (c->VertScrollBar && c->VertScrollBar->isVisibleTo(c) && P.X >= c->VertScrollBar->x()) return hit;
  const int32_t n = static_cast<int32_t>(FVisibleTracks.size());
  if (VisibleIndex == -1) {
    for (int32_t v = 0; v < n; ++v) {
      const TRect& r = FVisibleTracks[static_cast<size_t>(v)].Rect;
      if (P.X < r.Left || P.X > r.Right || P.Y < r.Top || P.Y > r.Bottom) continue;
      hit = EntryHit(v, P);
      if (hit.AnyFlag()) {
        hit.TrackIndex = FVisibleTracks[static_cast<size_t>(v)].Index;
        hit.VisibleIndex = v;
        return hit;
      }
    }
    return THitTestInfoTrack();
  }
  if (VisibleIndex < 0 || VisibleIndex >= n) return hit;
  hit = EntryHit(VisibleIndex, P);
  if (hit.IsTrack) {
    hit.TrackIndex = FVisibleTracks[static_cast<size_t>(VisibleIndex)].Index;
    hit.VisibleIndex = VisibleIndex;
  }
  return hit;
}

// Takes screen coordinates. The mouse methods convert client to screen and this converts back, so
// the result refers to where the control is at the time of the call.
THitTestInfoTrack TTimeLineLayerTracks::HitTestTrackAtPos(int32_t X, int32_t Y, int32_t VisibleIndex) const {
  TTimeLineEx* c = Control();
  if (!c) return THitTestInfoTrack();
  const QPoint p = c->mapFromGlobal(QPoint(X, Y));
  return HitTestClient(TPoint(p.x(), p.y()), VisibleIndex);
}

// ---- Painting ----

void TTimeLineLayerTracks::PaintLinks(TBitmap32& Buffer) {
  // Draws the thin lines that join each piece to the clip lane. The clip rectangle is narrowed for
  // the base painting as well and put back by hand at the end, so a new early return must restore
  // it too.
  const TRect saved = Buffer.ClipRect();
  Buffer.SetClipRect(TRect(saved.Left, saved.Top, saved.Right, std::min(saved.Bottom, Buffer.Height() - 11)));
  TTimeLineLayer::Paint(Buffer);
  TTimeLineBlock* b = Parent();
  if (Link() && b && b->LayerSlides) {
    TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
    const bool dragging = form && form->isVisible();
    const int32_t y1 = b->LayerSlides->Top + b->LayerSlides->Height();
    for (int32_t v = 0; v < static_cast<int32_t>(FVisibleTracks.size()); ++v) {
      // The piece being dragged is shown in the drag window, so its line is left out at the old
      // place.
      if (dragging && v == FLastHitTestInfo.VisibleIndex && b->MovingMode == mmTrack) continue;
      const TRect& r = FVisibleTracks[static_cast<size_t>(v)].Rect;
      const int32_t w = r.Right - r.Left;
      // The line stands LineLinkOffset pixels inside the box, or in the middle if the box is too
      // narrow for that: with an offset of 4 and a line of 2, a box 6 wide puts it at 2. It stays
      // at least one pixel wide, and on boxes no wider than the line the mask lowers its opacity.
      const int32_t x1 = r.Left + std::min(std::max((w - LineLinkWidth) / 2, 0), LineLinkOffset);
      const int32_t x2 = std::max(std::min(r.Right, x1 + LineLinkWidth), x1 + 1);
      Buffer.FrameRectTS(x1, y1, x2, r.Top + 32, w <= LineLinkWidth ? (LineLinkColor & 0x90FFFFFFu) : LineLinkColor);
    }
  }
  Buffer.SetClipRect(saved);
}

void TTimeLineLayerTracks::Paint(TBitmap32& Buffer) {
  if (!Tracks || !Control()) return;
  const TClipRectGuard guard(Buffer);
  // Keeps the boxes out of the header column and off the bottom 12 rows of the buffer. What
  // follows is drawn from back to front: pieces, recorded interval, trim arrows, hint.
  Buffer.SetClipRect(IntersectRects(Buffer.ClipRect(), TRect(TrkContentLeft, 0, Buffer.Width(), Buffer.Height() - 12)));
  for (int32_t v = 0; v < static_cast<int32_t>(FVisibleTracks.size()); ++v)
    PaintTrack(v, Buffer, FVisibleTracks[static_cast<size_t>(v)].Rect, true);
  PaintSelectInterval(Buffer);
  PaintCutArrows(Buffer);
  PaintEmptyHint(Buffer);
}

// Draws one entry at R, which is its own rectangle in the lane but a place inside a picture when
// called from PrepareMovingPicture. Anything taken from the entry's stored client points therefore
// has to be moved from e.Rect to R.
void TTimeLineLayerTracks::PaintTrack(int32_t VisibleIndex, TBitmap32& Buffer, const TRect& R, bool ClampLeft) {
  TTrackDrawInfo& e = FVisibleTracks[static_cast<size_t>(VisibleIndex)];
  e.ResetVolumeLinePoints();
  TMusicTrack* t = Tracks->GetTrack(e.Index);
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  if (!t || !c || !b) return;
  uint8_t state = 0;
  if (t->Select()) {
    state = 2;
  } else if (!b->FMouseDown && b->MovingMode == mmNone) {
    // A piece that is not selected lights up under the pointer only while no button is held and no
    // drag runs. Hovering over the volume line alone leaves it in the normal state.
    const THitTestInfoTrack h = HitTestClient(c->FLastMouseMove, VisibleIndex);
    if (h.IsTrack || h.IsLeftCut || h.IsRigthCut || h.IsSoundMarker) state = 1;
  }
  TRect frame = R;
  // Only the frame is cut at the content edge. The wave and the points keep the full R, as their
  // times are spread over the whole box and would shift with a shorter one.
  if (ClampLeft) frame.Left = std::max(frame.Left, TrkContentLeft);
  if (frame.Right > frame.Left) TrackDrawer.Draw(frame, Buffer, state);
  const TColor32 wave = FTracksMute ? ColorTrackWaveMute
                        : state == 2 ? ColorTrackWaveDown
                        : state == 1 ? ColorTrackWaveMove
                                     : ColorTrackWaveNormal;
  const TRect clip = Buffer.ClipRect();
  if (t->WavePaintData && !t->WavePaintData->IsEmpty()) {
    const TClipRectGuard waveGuard(Buffer);
    if (VolumeControlMain) {
      // The main volume envelope lowers the wave only as far as its duration reaches, so drawing
      // stops at that time's client x. The value is clamped before the cast because the far end
      // can lie beyond 32 bits at a high zoom.
      const int64_t right = static_cast<int64_t>(TimeToContentPixels(VolumeControlMain->MaxDuration(), Scale())) +
                            TimeLineHeaderWidth - ScrollPosition();
      TRect lowered = clip;
      lowered.Right = static_cast<int32_t>(std::clamp<int64_t>(std::min<int64_t>(clip.Right, right), INT32_MIN, INT32_MAX));
      Buffer.SetClipRect(lowered);
    }
    t->WavePaintData->PaintWaveData(Buffer, *t, wave, R, 2, false, VolumeControlMain, e.TrackTimeBegin,
                                    TimeLinePixelsPerSecond * Scale(), 1.0);
  }
  if ((!c->DrawVolumePointOnlySelectTrack() || t->Select()) && !e.SoundMarkers.empty()) {
    // The drawn points sit on the entry's rectangle; a picture elsewhere takes them along.
    TArraySoundMarkerInfo markers = e.SoundMarkers;
    // Zero when painting in the lane; in the drag picture it carries the points from client to
    // picture coordinates.
    const int32_t dx = R.Left - e.Rect.Left;
    const int32_t dy = R.Top - e.Rect.Top;
    for (TSoundMarkerInfo& m : markers) m.P = TPoint(m.P.X + dx, m.P.Y + dy);
    const TColor32 line = state == 2 ? ColorSoundLineDown : state == 1 ? ColorSoundLineMove : ColorSoundLineNormal;
    {
      const TClipRectGuard lineGuard(Buffer);
      // The line is kept two pixels inside the box, while the point pictures are drawn after this
      // block and may overlap its border.
      Buffer.SetClipRect(IntersectRects(clip, TRect(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2)));
      PaintVolumeLine(Buffer, markers, R.Left, R.Right, line, e.VolumeLinePoints);
    }
    PaintVolumeMarkers(Buffer, markers, R.Left, R.Right, SoundMarkerBitmap);
  }
  if (R.Right - R.Left > 23) PaintTitle(Buffer, *t, R, state);
}

// Draws the title, or the file name if there is none, centred in the box. During a trim the text
// is kept where it stood at the press for as long as possible, as it would otherwise creep along
// with half the speed of the edge.
void TTimeLineLayerTracks::PaintTitle(TBitmap32& Buffer, const TMusicTrack& Track, const TRect& R, uint8_t State) {
  TFont font = Buffer.Font();
  font.setPointSize(9);
  Buffer.SetFont(font);
  const TColor32 color = State == 2 ? 0xFF2F4449u : 0xFF2F2F2Fu;
  const TColor32 outline = State == 2 ? ColorBorderTextDown : State == 1 ? ColorBorderTextMove : ColorBorderTextNormal;
  const QString source = Track.Title.isEmpty() ? TrkFileNamePart(Track.FileName) : Track.Title;
  auto fit = [&](int32_t Width) {
    const int32_t w = Buffer.TextWidth(source);
    // The text wants 32 pixels of spare room: a name 100 wide is shortened in boxes narrower than
    // 132.
    if (Width - 80 < w && Width < w + 32) return TrkEllipsis(Buffer, source, Width, 32);
    return source;
  };
  auto draw = [&](const QString& Text, int32_t X, int32_t Y) {
    RenderTextHalo(Buffer, X, Y, Text, 1, outline);
    Buffer.RenderText(X, Y, Text, 1, color);
  };
  auto centred = [&](const TRect& Q, const QString& Text, int32_t& X, int32_t& Y) {
    const TSize ext = Buffer.TextExtent(Text);
    X = Q.Left + (Q.Width() - ext.cx) / 2;
    Y = Q.Top + (Q.Height() - ext.cy) / 2;
    return ext;
  };
  // FCutRect is the box at the press, set by MouseDown for trims and cleared on release, so this
  // applies to the piece being trimmed and no other.
  const bool cutting = FCutIndex >= 0 && FCutIndex == Tracks->IndexOf(&Track) && FCutRect.Width() > 0;
  if (cutting) {
    const QString text = fit(FCutRect.Width());
    int32_t x = 0, y = 0;
    const TSize ext = centred(FCutRect, text, x, y);
    const bool inside = x >= R.Left && y >= R.Top && x + ext.cx <= R.Right && y + ext.cy <= R.Bottom;
    const bool nearEdge = x - R.Left < 32 || R.Right - (x + ext.cx) < 32;
    // The old place is kept while the text lies inside the present box and at least 32 pixels from
    // both edges; a box that has not become narrower than at the press keeps it even nearer to an
    // edge.
    if (inside && (!nearEdge || R.Width() >= FCutRect.Width())) {
      draw(text, x, y);
      return;
    }
    // Once the moving edge reaches the text, the text travels with that edge at a distance of 32
    // pixels, provided the box can hold such a margin on both sides. Narrower boxes fall through
    // to plain centring.
    if (R.Width() >= ext.cx + 64) {
      draw(text, FLastHitTestInfo.IsLeftCut ? R.Left + 32 : R.Right - ext.cx - 32, y);
      return;
    }
  }
  const QString text = fit(R.Width());
  int32_t x = 0, y = 0;
  centred(R, text, x, y);
  draw(text, x, y);
}

void TTimeLineLayerTracks::PaintSelectInterval(TBitmap32& Buffer) {
  if (!FSelectInterval.isSelect || !Parent()) return;
  // During a recording the interval has no final end yet, so it grows with the current time
  // position.
  const int64_t end = FSelectInterval.isRecWorking ? Parent()->TimePosition() : FSelectInterval.TimeEnd;
  const int64_t x1 = TimeToContentPixels(FSelectInterval.TimeBgn, Scale());
  const int64_t x2 = TimeToContentPixels(end, Scale());
  // An interval that is empty or runs backwards at this zoom draws nothing.
  if (x2 - x1 <= 0) return;
  TBitmap32* left = TrackDrawer.NormalDrawer.BitmapLeft();
  const int32_t margin = left ? (Height() - left->Height()) / 2 : 1;
  const int64_t l = x1 - ScrollPosition() + TimeLineHeaderWidth;
  const TRect r(SaturateToInt32(l), Top + margin, SaturateToInt32(l + (x2 - x1)), Top + Height() - margin);
  TrackDrawer.Draw(r, Buffer, 2);
}

void TTimeLineLayerTracks::PaintCutArrows(TBitmap32& Buffer) {
  TTimeLineBlock* b = Parent();
  TTimeLineEx* c = Control();
  if (!b || !c) return;
  // While an effect, a piece or a new layer is dragged the arrows would suggest a trim that cannot
  // start.
  if (b->MovingMode == mmEffect || b->MovingMode == mmTrack || b->MovingMode == mmNewLayer) return;
  try {
    // During a press the hit from the press is used, so the arrows stay with the trimmed edge even
    // if the pointer leaves it.
    const THitTestInfoTrack hit = b->FMouseDown ? FLastHitTestInfo : HitTestClient(c->FLastMouseMove, -1);
    if (!TrkValid(Tracks, hit.TrackIndex) || hit.VisibleIndex < 0 ||
        hit.VisibleIndex >= static_cast<int32_t>(FVisibleTracks.size()) || !(hit.IsLeftCut || hit.IsRigthCut))
      return;
    const TRect& r = FVisibleTracks[static_cast<size_t>(hit.VisibleIndex)].Rect;
    const TMusicTrack& t = *Tracks->GetTrack(hit.TrackIndex);
    auto y = [&](const TBitmap32& A) { return r.Top + (r.Bottom - r.Top - A.Height()) / 2 + 1; };
    if (hit.IsLeftCut) {
      if (ArrowLeft) Buffer.Draw(r.Left + 4, y(*ArrowLeft), *ArrowLeft);
      // The outward arrow appears only if the edge can move that way: there must be source
      // material before the cut and silence to grow into. These are the same two limits that
      // PressCutLimits applies.
      if (ArrowRight && t.CutBegin > 0 && t.SilenceDuration > 0)
        Buffer.Draw(r.Left - ArrowRight->Width() - 2, y(*ArrowRight), *ArrowRight);
    } else {
      if (ArrowRight) Buffer.Draw(r.Right - ArrowRight->Width() - 4, y(*ArrowRight), *ArrowRight);
      const TMusicTrack* next = Tracks->GetTrack(hit.TrackIndex + 1);
      // On the right side the source must go on after the cut, and the following piece, if there
      // is one, must have silence to give up.
      if (ArrowLeft && t.CutEnd < t.Duration && (!next || next->SilenceDuration > 0))
        Buffer.Draw(r.Right + 2, y(*ArrowLeft), *ArrowLeft);
    }
  } catch (const std::exception&) {
    // The arrows are decoration: a failure leaves them out.
  }
}

void TTimeLineLayerTracks::PaintEmptyHint(TBitmap32& Buffer) {
  TTimeLineEx* c = Control();
  // The hint shows for an empty lane once the timeline has clips. Both lanes run this code, and
  // comparing Tracks with the control's own track list tells which text applies.
  if (!c || Tracks->Count() > 0 || c->FrameList().Count() == 0) return;
  const QString hint = Tracks == c->TrackList.get() ? c->HintMusic : c->HintForRecords;
  if (hint.isEmpty()) return;
  TFont font = Buffer.Font();
  font.setPointSize(9);
  Buffer.SetFont(font);
  const TRect r(TimeLineHeaderWidth, Top, Buffer.Width(), Top + Height());
  QString text = hint;
  if (Buffer.TextWidth(text) > r.Width()) text = TrkEllipsis(Buffer, text, r.Width(), 8);
  const TSize ext = Buffer.TextExtent(text);
  Buffer.RenderText(r.Left + (r.Width() - ext.cx) / 2, r.Top + (r.Height() - ext.cy) / 2, text, 1, 0xFF828282u);
}

void TTimeLineLayerTracks::PaintMovingMarker(TBitmap32& Buffer) {
  TTimeLineBlock* b = Parent();
  TBitmap32* mark = SeparatorMoveDrawer.BitmapCenter();
  // DragTrack sets DisablePaintSeparator on the lane the pointer is not over, so just one of the
  // two lanes draws the marker.
  if (!b || b->MovingMode != mmTrack || !mark || mark->Empty() || DisablePaintSeparator) return;
  const TPoint& pos = b->MovingPos;
  if (pos.Y < Top || pos.Y > Top + Height()) return;
  int64_t x = 0;
  // State 1 means the piece is caught by the magnet, and the marker then stands exactly on the
  // border that caught it.
  if (b->UseMagneticTracks && b->FMagneticState == 1) {
    x = b->FMagneticPosOld;
  } else {
    const TTrackMovingInfo info = GetIndexTrackForMovingPos(false);
    const int32_t n = static_cast<int32_t>(FVisibleTracks.size());
    if (info.Index >= 0) {
      x = info.FromRigth ? info.Rect.Right : info.Rect.Left;
    } else if (info.NearIndex >= 0 && info.NearIndex < n && info.NearIndex != FLastHitTestInfo.VisibleIndex &&
               pos.X >= FVisibleTracks[static_cast<size_t>(info.NearIndex)].Rect.Left &&
               pos.X <= FVisibleTracks[static_cast<size_t>(info.NearIndex)].Rect.Right) {
      const TRect& r = FVisibleTracks[static_cast<size_t>(info.NearIndex)].Rect;
      x = pos.X <= r.Left + (r.Right - r.Left) / 2 ? r.Left : r.Right;
    } else {
      // In free space the piece begins where its picture begins, so the marker stands at the left
      // side of the drag window rather than at the pointer.
      TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
      x = form && form->isVisible() && Control() ? Control()->mapFromGlobal(form->pos()).x() : pos.X;
      // With the lane scrolled to its start there is nothing before time 0, so the marker stops at
      // the beginning of the content.
      if (ScrollPosition() == 0 && x < TrkContentLeft) x = TimeLineHeaderWidth;
    }
  }
  if (x <= TimeLineHeaderWidth - 1) return;
  const TClipRectGuard guard(Buffer);
  // The marker is drawn over the whole buffer height, beyond the narrower clip used for the boxes.
  Buffer.ResetClipRect();
  const int32_t px = SaturateToInt32(x - mark->Width() / 2);
  Buffer.Draw(px, Top + (Height() - mark->Height()) / 2, *mark);
}

void TTimeLineLayerTracks::PrepareMovingPicture() {
  TTimeLineBlock* b = Parent();
  TTimeLineEx* c = Control();
  const int32_t v = FLastHitTestInfo.VisibleIndex;
  if (!b || !c || v < 0 || v >= static_cast<int32_t>(FVisibleTracks.size())) return;
  const TRect r = FVisibleTracks[static_cast<size_t>(v)].Rect;
  const int32_t w = r.Width();
  const int32_t h = r.Height();
  if (w <= 0 || h <= 0) return;
  const TPoint d = FLastHitTestInfo.DxDy;
  // The picture is no wider than the control, and o moves the piece inside it to keep the grabbed
  // spot in view. Control 1000, piece 3000, grabbed at 1200: o = 500 - 1200 = -700 and the grab
  // point is 500. Grabbed at 2900, o would be -2400 and leave the right part empty, so it becomes
  // 1000 - 3000 = -2000 and the grab point 900. A piece that fits ends up with o = 0.
  const int32_t L = std::min(c->width(), w);
  int32_t o = std::min(L / 2 - d.X, 0);
  if (w < L - o) o = L - w;
  // DragTrack subtracts this point from the pointer position to place the window, so it must
  // include the shift o.
  b->MovingPoint = TPoint(d.X + o, d.Y);
  FDxDy = d;
  TFormTimeLineMoving* form = FormTimeLineMoving();
  if (!form) return;
  TBitmap32& pic = form->Image32;
  pic.SetSize(L, h);
  pic.Clear(0);
  pic.SetFont(c->TimeLineBuffer.Font());
  PaintTrack(v, pic, TRect(o, 0, o + w, h), false);
  const TTimeLineLayerSlides* slides = b->LayerSlides.get();
  // A side is faded only where the piece goes on beyond the picture.
  FadeDragPictureSides(pic, slides ? slides->MaskForMovingPreview : nullptr, o < 0, L - o < w);
}

// ---- Mouse ----

TPoint TTimeLineLayerTracks::ToScreen(int32_t X, int32_t Y) const {
  // Drags measure in screen pixels and compare with LastMouseDown, which is in screen pixels too.
  // The callers have already checked that a control exists.
  const QPoint g = Control()->mapToGlobal(QPoint(X, Y));
  return TPoint(g.x(), g.y());
}

void TTimeLineLayerTracks::ShowVolumeHint(const QString& Text, const TPoint& Screen, int32_t Dy) {
  if (!HintPointVolumeShow) return;
  FormHintPointVolume()->ShowAt(Text, Screen.X, Screen.Y + Dy);
}

int32_t TTimeLineLayerTracks::MarkerHintOffset() const { return Control()->ScreenCursor() == crHandPoint ? 38 : 28; }

// Equal volumes need a single number. For a sloping line the text depends on where the pointer is
// between the two points, which takes the piece's drawn entry; without an entry the text is empty.
QString TTimeLineLayerTracks::LineHintText(int64_t Left, int64_t Right, int32_t ClientX) const {
  if (Left == Right) return QString::number(Left) + QStringLiteral("%");
  const int32_t v = VisibleIndexOfTrack(FLastHitTestInfo.TrackIndex);
  if (v < 0) return QString();
  return VolumeLineHintText(FVisibleTracks[static_cast<size_t>(v)].SoundMarkers, FLastHitTestInfo.SMLeftIndex,
                            FLastHitTestInfo.SMRightIndex, Left, Right, ClientX);
}

// Confirms that the pressed piece is still in the list and refreshes its index, which may have
// shifted. If it is gone the press is forgotten and the move ends. It has to be asked after each
// call that can reach the host and before FPressedTrack is used again.
bool TTimeLineLayerTracks::PressedValid() {
  if (!FPressedTrack || !Tracks) return false;
  const int32_t i = Tracks->IndexOf(FPressedTrack);
  if (i < 0) {
    FPressedTrack = nullptr;
    FLastHitTestInfo.TrackIndex = -1;
    IsMoving = false;
    return false;
  }
  FLastHitTestInfo.TrackIndex = i;
  return true;
}

// To be called before the first change of a gesture: it raises OnBeforeChangeTracks once per
// press, as MouseDown resets FOpened. The handler may alter the list, so the result says whether
// the pressed piece still exists; on false nothing may be changed.
bool TTimeLineLayerTracks::BeginChange() {
  if (!FOpened) {
    FOpened = true;
    TTimeLineEx* c = Control();
    if (c && c->OnBeforeChangeTracks) c->OnBeforeChangeTracks(c);
  }
  return PressedValid();
}

// Computes, once at the press, how far an edge and the silence beside it may travel. Both move by
// the same time and have matching limits, so the rest of the lane keeps its place during the trim.
void TTimeLineLayerTracks::PressCutLimits(const TMusicTrack& T, int32_t Index) {
  if (FLastHitTestInfo.IsLeftCut) {
    FCutBegin = T.CutBegin;
    // The left edge can grow only by the silence before the piece and not past the start of the
    // source. With a cut from 1000 to 5000 and a silence of 400, the cut start may range from 600
    // to 4700 and the silence from 0 to 4100.
    FMinCut = std::max<int64_t>(T.CutBegin - T.SilenceDuration, 0);
    // A piece already shorter than the minimum length cannot be trimmed further, but the limit
    // does not push its edge outwards either.
    FMaxCut = std::max(T.CutEnd - TrkMinLength, T.CutBegin);
    FSilenceBegin = T.SilenceDuration;
    FMinSilence = std::max<int64_t>(T.SilenceDuration - T.CutBegin, 0);
    FMaxSilence = T.SilenceDuration + FMaxCut - T.CutBegin;
    return;
  }
  // For the right edge FCutBegin holds the cut end at the press; DragCut reads it accordingly.
  FCutBegin = T.CutEnd;
  FMinCut = std::min(T.CutBegin + TrkMinLength, T.CutEnd);
  FMaxCut = T.Duration;
  if (const TMusicTrack* next = Tracks->GetTrack(Index + 1)) {
    // The right edge may grow into the silence of the next piece and up to the end of the source.
    // With a cut from 1000 to 5000, a source of 9000 and a following silence of 1500, the cut end
    // ranges from 1300 to 6500 and that silence from 0 to 5200. The last piece is limited by its
    // source alone.
    FMaxCut = std::min(T.CutEnd + next->SilenceDuration, T.Duration);
    // A damaged length below the cut end never makes the piece shorter than it was at the press.
    FMaxCut = std::max(FMaxCut, T.CutEnd);
    FSilenceBegin = next->SilenceDuration;
    FMinSilence = std::max<int64_t>(next->SilenceDuration - FMaxCut + T.CutEnd, 0);
    FMaxSilence = next->SilenceDuration + T.CutEnd - FMinCut;
  }
  FMaxCut = std::max(FMaxCut, T.CutEnd);
}

void TTimeLineLayerTracks::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  if (!c || !b || !Tracks) return;
  const TPoint screen = ToScreen(X, Y);
  LastMouseDown = screen;
  IsMoving = false;
  FOpened = false;
  FCutIndex = -1;
  FCutRect = TRect();
  // The other lane may still hold an entry number from an earlier press or drop; clearing it keeps
  // that entry from being passed over in its searches.
  if (TTimeLineLayerTracks* other = OtherLane()) other->FLastHitTestInfo.VisibleIndex = -1;
  FLastHitTestInfo = HitTestTrackAtPos(screen.X, screen.Y, -1);
  // Kept as a pointer, because the index can shift when the host changes the list during the
  // gesture.
  FPressedTrack = Tracks->GetTrack(FLastHitTestInfo.TrackIndex);
  const int32_t scroll = ScrollPosition();
  const int32_t clampedX = std::max(std::min(X, c->width()), TimeLineHeaderWidth);
  if (FLastHitTestInfo.IsTrack) {
    // A press on the body also sets the time position. Pixels are counted from the content start
    // with the scroll added, so the result is a timeline time; trims and volume points leave the
    // position alone here.
    const int64_t t = Round((clampedX - TimeLineHeaderWidth + scroll) / (TimeLinePixelsPerSecond * Scale()) * 1000.0);
    if (t != b->TimePosition()) {
      b->SetTimePositionDirect(t);
      if (c->OnMoveChangeTime) c->OnMoveChangeTime(c);
    }
  }
  ClearLastSoundMarkerInfo();
  const bool valid = PressedValid();
  // A reference, not a copy: each PressedValid call below also updates the index read through it.
  const THitTestInfoTrack& hit = FLastHitTestInfo;
  if (!Shift.testFlag(ssDouble)) {
    if (!valid) {
      // Nothing of this lane is pressed.
    } else if (hit.IsTrack || hit.IsLeftCut || hit.IsRigthCut) {
      // The selection is emptied everywhere before the piece is selected, and the piece is looked
      // up again after these calls and after SetSelect, since the list may have changed in the
      // meantime.
      c->DeselectAll(-1);
      c->DeselectLayers(-1);
      c->DeselectTracks();
      if (!PressedValid()) return;
      FPressedTrack->SetSelect(true);
      if (!PressedValid()) return;
      IsMoving = true;
      if (hit.IsLeftCut || hit.IsRigthCut) {
        PressCutLimits(*FPressedTrack, hit.TrackIndex);
        FCutIndex = hit.TrackIndex;
        const int32_t v = VisibleIndexOfTrack(hit.TrackIndex);
        if (v >= 0) FCutRect = FVisibleTracks[static_cast<size_t>(v)].Rect;
      }
    } else if (hit.IsSoundMarker) {
      const TVolumeMapControl& vm = *FPressedTrack->VolumeMapControl;
      const int32_t m = hit.SoundMarkerIndex;
      if (m >= 0 && m < vm.Count()) {
        const TVolumePoint p = vm.GetPoint(m);
        FSoundMarkerVolumeBegin = p.Volume;
        FSoundMarkerTimeBegin = p.Time;
        // The neighbouring points, or the cut edges at either end, bound the drag. The order of
        // the points thus stays the same and the pressed number keeps meaning the same point.
        FSoundMarkerTimeLeft = m > 0 ? vm.GetPoint(m - 1).Time : FPressedTrack->CutBegin;
        FSoundMarkerTimeRight = m < vm.Count() - 1 ? vm.GetPoint(m + 1).Time : FPressedTrack->CutEnd;
        LastSoundMarkerIndex = m;
        LastSoundMarkerTrack = hit.TrackIndex;
        ShowVolumeHint(QString::number(p.Volume) + QStringLiteral("%"), screen, MarkerHintOffset());
        IsMoving = true;
      }
    } else if (hit.IsSoundLine) {
      const TVolumeMapControl& vm = *FPressedTrack->VolumeMapControl;
      const bool hasL = hit.SMLeftIndex >= 0 && hit.SMLeftIndex < vm.Count();
      const bool hasR = hit.SMRightIndex >= 0 && hit.SMRightIndex < vm.Count();
      if (hasL || hasR) {
        // Before the first and after the last point the line has one end only. The missing end
        // takes the volume of the other, so the line counts as level and the hint shows one
        // number.
        FSoundMarkerLeftVolumeBegin = hasL ? vm.GetPoint(hit.SMLeftIndex).Volume : vm.GetPoint(hit.SMRightIndex).Volume;
        FSoundMarkerRightVolumeBegin = hasR ? vm.GetPoint(hit.SMRightIndex).Volume : vm.GetPoint(hit.SMLeftIndex).Volume;
        LastSoundMarkerTrack = hit.TrackIndex;
        ShowVolumeHint(LineHintText(FSoundMarkerLeftVolumeBegin, FSoundMarkerRightVolumeBegin, X), screen, 18);
      }
    }
    if (IsMoving) {
      const int32_t v = VisibleIndexOfTrack(FLastHitTestInfo.TrackIndex);
      if (b->UseMagneticTracks && v >= 0) {
        const int32_t left = FVisibleTracks[static_cast<size_t>(v)].Rect.Left;
        // Borders of the sound lanes are tried first, then the video layers and last the clips. A
        // piece that already touches one starts in state 2, which keeps it from being caught again
        // at once when the drag begins.
        int32_t p = FindNearBorderPosition(left, FLastHitTestInfo.TrackIndex, b->FMagneticTime);
        if (p < 0 && b->LayerVideoLayers) p = b->LayerVideoLayers->FindNearBorderPosition(left, -1, b->FMagneticTime);
        if (p < 0 && b->LayerSlides) p = b->LayerSlides->FindNearBorderPosition(left, -1, b->FMagneticTime);
        if (p >= 0) {
          b->FMagneticState = 2;
          b->FMagneticPosOld = left;
        }
      }
      FScrollAtPress = ScrollPosition();
      // The height -1 says that there is no drop position yet: GetIndexTrackForMovingPos returns
      // nothing for it.
      b->MovingPos = TPoint(FLastHitTestInfo.IsTrack ? clampedX - TimeLineHeaderWidth : X, -1);
      c->TimerTag = 4;
      c->TimerHelper->start();
    }
    return;
  }
  // A double press.
  TMusicTrack* t = valid ? FPressedTrack : nullptr;
  // A double click on the line adds a point there. FMouseDown is cleared first so that the next
  // mouse moves do not count as a drag.
  if (t && t->VolumeMapControl->Count() >= 1 && Button == mbLeft && hit.IsSoundLine) {
    b->FMouseDown = false;
    if (!BeginChange()) return;
    int32_t index = -1;
    int64_t time = 0;
    GetTrackFromPos(TPoint(X, Y), index, time);
    if (TrkValid(Tracks, index)) {
      TVolumeMapControl& vm = *Tracks->GetTrack(index)->VolumeMapControl;
      int32_t point = vm.AddDefPoint(time);
      // The envelope answers where it appended the point; the point is where sorting put it (the
      // last of equal times).
      if (point >= 0)
        for (int32_t i = 0; i < vm.Count(); ++i)
          if (vm.GetPoint(i).Time == time) point = i;
      if (c->OnAddVolumePoint) c->OnAddVolumePoint(Tracks, index, point, time);
      // The hit now names the new point, at the place where sorting has put it.
      FLastHitTestInfo.TrackIndex = index;
      FLastHitTestInfo.SoundMarkerIndex = point;
      FLastHitTestInfo.IsSoundMarker = true;
      FPressedTrack = Tracks->GetTrack(index);
    }
  } else if (t && hit.IsTrack && Button == mbLeft) {
    b->FMouseDown = false;
    if (c->OnDblClickTrack) c->OnDblClickTrack(this, hit.TrackIndex);
  } else if (!hit.AnyFlag() && Button == mbLeft) {
    b->FMouseDown = false;
    // OnDblClickHintFrame is only tested, not called; it decides whether a double click on empty
    // space asks for a new track. The handler gets the list, which tells it the lane.
    if (c->OnDblClickHintFrame && c->OnAddTrackClick) c->OnAddTrackClick(c, Tracks);
  }
}

void TTimeLineLayerTracks::Hover(int32_t X, int32_t Y) {
  TTimeLineEx* c = Control();
  const TPoint screen = ToScreen(X, Y);
  // Moves reported without a change of position are ignored, which avoids repeated hit tests and
  // enter events.
  if (screen == FLastMouseMoveScreen) return;
  const THitTestInfoTrack hit = HitTestTrackAtPos(screen.X, screen.Y, -1);
  c->SetScreenCursor(hit.ShownCursor());
  if (hit.IsLeftCut || hit.IsRigthCut) {
    c->CursorDragTag = 6;
  } else if (hit.IsTrack) {
    // The leave event of the old piece comes before the enter event of the new one. Coming back
    // from a trim zone to the same piece raises both again, because the zone has set the tag to 6.
    if (FTrackIndexMouseMoved != hit.TrackIndex || c->CursorDragTag != 8) {
      const int32_t old = FTrackIndexMouseMoved;
      if (old >= 0 && c->OnTrackMouseLeave) c->OnTrackMouseLeave(c, this, old);
      FTrackIndexMouseMoved = hit.TrackIndex;
      if (c->OnTrackMouseEnter) c->OnTrackMouseEnter(c, this, hit.TrackIndex);
    }
    c->CursorDragTag = 8;
  } else {
    if (FTrackIndexMouseMoved >= 0) {
      const int32_t old = FTrackIndexMouseMoved;
      // Cleared before the event, so a handler that causes another hover does not report the same
      // leave twice.
      FTrackIndexMouseMoved = -1;
      if (c->OnTrackMouseLeave) c->OnTrackMouseLeave(c, this, old);
    }
    c->CursorDragTag = 0;
  }
}

void TTimeLineLayerTracks::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  if (!c || !b || !Tracks) return;
  const TPoint screen = ToScreen(X, Y);
  if (!(b->FMouseDown && Shift.testFlag(ssLeft))) {
    Hover(X, Y);
    FLastMouseMoveScreen = screen;
    return;
  }
  const int32_t pos = ScrollPosition();
  // At the sides, while there is more to scroll to, the drag stands still and just the pointer is
  // recorded in MovingPos, here with its real height. Between the sides the height goes back to -1
  // until DragTrack sets it.
  if ((X < TimeLineHeaderWidth && pos > 0) || (X > c->width() - 6 && pos < c->ScrollBar->Max())) {
    b->MovingPos = TPoint(std::max(X, 0), Y);
    FLastMouseMoveScreen = screen;
    return;
  }
  b->MovingPos.Y = -1;
  // Scrolling since the press counts as movement: 20 pixels of pointer and 100 of scroll make 120,
  // so an item stays with the content under the pointer. The height has no such share.
  const int32_t dx = screen.X - LastMouseDown.X + (pos - FScrollAtPress);
  const int32_t dy = screen.Y - LastMouseDown.Y;
  const int64_t dt = Round(dx / (TimeLinePixelsPerSecond * Scale()) * 1000.0);
  const THitTestInfoTrack& hit = FLastHitTestInfo;
  if (FPressedTrack) {
    if (hit.IsSoundMarker) {
      if ((dx != 0 || dy != 0) && BeginChange()) DragMarker(dx, dy, dt, screen);
    } else if (hit.IsSoundLine) {
      if ((dx != 0 || dy != 0) && BeginChange()) DragLine(dy, X, screen);
    } else if (hit.IsLeftCut || hit.IsRigthCut) {
      // Once a trim has begun, a return to the starting point must be applied as well, or the edge
      // would stay at its last position beside it.
      if ((dx != 0 || FOpened) && BeginChange()) DragCut(dt);
    } else if (hit.IsTrack && PressedValid()) {
      // A move of 4 pixels in either direction starts the drag. After that the moving mode keeps
      // it going even if the pointer comes back within the threshold.
      if ((std::abs(dx) > TrkMoveThreshold || std::abs(dy) > TrkMoveThreshold || b->MovingMode != mmNone) &&
          c->MouseButton == mbLeft)
        DragTrack(X, Y, dx, screen);
    }
  }
  FLastMouseMoveScreen = screen;
}

void TTimeLineLayerTracks::DragMarker(int32_t Dx, int32_t Dy, int64_t Dt, const TPoint& Screen) {
  (void)Dx;
  TMusicTrack& t = *FPressedTrack;
  TVolumeMapControl& vm = *t.VolumeMapControl;
  const int32_t m = FLastHitTestInfo.SoundMarkerIndex;
  if (m < 0 || m >= vm.Count()) return;
  // Computed from the volume at the press, so rounding does not add up over many moves. With a
  // VolumeScale of 28, 7 pixels upwards raise a volume of 50 to 75.
  const int64_t volume = std::clamp<int64_t>(FSoundMarkerVolumeBegin - Round(static_cast<double>(Dy) / VolumeScale() * 100.0), 0, 100);
  // The time is held between the neighbouring points first and then inside the cut, so the point
  // stays within the visible part of the piece.
  int64_t time = TrkClamp(SatAdd(FSoundMarkerTimeBegin, Dt), FSoundMarkerTimeLeft, FSoundMarkerTimeRight);
  time = TrkClamp(time, t.CutBegin, t.CutEnd);
  vm.SetPoint(m, TVolumePoint{time, static_cast<int32_t>(volume)});
  Parent()->Resize();
  ShowVolumeHint(QString::number(volume) + QStringLiteral("%"), Screen, MarkerHintOffset());
}

// Moves both ends of the pressed line by the same amount. Each is computed from its volume at the
// press and clamped by itself: 20 and 90 raised by 25 become 45 and 100, and dragging back
// restores the old slope.
void TTimeLineLayerTracks::DragLine(int32_t Dy, int32_t ClientX, const TPoint& Screen) {
  TVolumeMapControl& vm = *FPressedTrack->VolumeMapControl;
  const int32_t ends[2] = {FLastHitTestInfo.SMLeftIndex, FLastHitTestInfo.SMRightIndex};
  const int64_t begins[2] = {FSoundMarkerLeftVolumeBegin, FSoundMarkerRightVolumeBegin};
  int64_t now[2] = {begins[0], begins[1]};
  bool any = false;
  for (int i = 0; i < 2; ++i) {
    if (ends[i] < 0 || ends[i] >= vm.Count()) continue;
    any = true;
    now[i] = std::clamp<int64_t>(begins[i] - Round(static_cast<double>(Dy) / VolumeScale() * 100.0), 0, 100);
    TVolumePoint p = vm.GetPoint(ends[i]);
    p.Volume = static_cast<int32_t>(now[i]);
    vm.SetPoint(ends[i], p);
  }
  if (!any) return;
  Parent()->Resize();
  QString text;
  if (FSoundMarkerLeftVolumeBegin == FSoundMarkerRightVolumeBegin)
    text = QString::number(ends[0] >= 0 ? now[0] : now[1]) + QStringLiteral("%");
  else
    text = LineHintText(now[0], now[1], ClientX);
  ShowVolumeHint(text, Screen, 18);
}

void TTimeLineLayerTracks::DragCut(int64_t Dt) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  TMusicTrack& t = *FPressedTrack;
  const int32_t index = FLastHitTestInfo.TrackIndex;
  if (FLastHitTestInfo.IsLeftCut) {
    // Cut start and silence shift together, so the right edge and all later pieces keep their
    // times while the left edge follows the pointer.
    t.CutBegin = TrkClamp(SatAdd(FCutBegin, Dt), FMinCut, FMaxCut);
    t.SilenceDuration = TrkClamp(SatAdd(FSilenceBegin, Dt), FMinSilence, FMaxSilence);
  } else {
    // The next piece's silence shrinks by what this piece gains, which holds all later pieces in
    // place.
    t.CutEnd = TrkClamp(SatAdd(FCutBegin, Dt), FMinCut, FMaxCut);
    if (TMusicTrack* next = Tracks->GetTrack(index + 1))
      next->SilenceDuration = TrkClamp(SatAdd(FSilenceBegin, -Dt), FMinSilence, FMaxSilence);
  }
  b->Resize();
  if (!PressedValid()) return;
  // The time position follows the trimmed edge. The start is summed anew because the trim has
  // changed the silence or the cut.
  const int64_t start = GetDurationToTrack(FLastHitTestInfo.TrackIndex);
  const int64_t edge = FLastHitTestInfo.IsLeftCut ? start : SatAdd(start, t.GetCutDuration());
  if (edge != b->TimePosition()) {
    b->SetTimePositionDirect(edge);
    if (c->OnMoveChangeTime) c->OnMoveChangeTime(c);
  }
}

void TTimeLineLayerTracks::DragTrack(int32_t X, int32_t Y, int32_t Dx, const TPoint& Screen) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  const int32_t v = FLastHitTestInfo.VisibleIndex;
  // The magnet has three states: 0 free, 1 caught at FMagneticPosOld, 2 let go but still near that
  // border. Example: a free piece at 190 is caught by a border at 200. Pulled to 220 it finds none
  // within 14 pixels and goes to 2, and back at 210 it is not caught again. Beyond 50.4 pixels, at
  // 251, it becomes free, and the same border can catch it once more.
  if (b->UseMagneticTracks && v >= 0 && v < static_cast<int32_t>(FVisibleTracks.size())) {
    const int64_t x = static_cast<int64_t>(FVisibleTracks[static_cast<size_t>(v)].Rect.Left) + Dx;
    if (b->FMagneticState == 2 && std::fabs(static_cast<double>(x - b->FMagneticPosOld)) > TrkMagnetRelease)
      b->FMagneticState = 0;
    int32_t p = FindNearBorderPosition(x, FLastHitTestInfo.TrackIndex, b->FMagneticTime);
    if (p < 0 && b->LayerVideoLayers) p = b->LayerVideoLayers->FindNearBorderPosition(x, -1, b->FMagneticTime);
    if (p < 0 && b->LayerSlides) p = b->LayerSlides->FindNearBorderPosition(x, -1, b->FMagneticTime);
    if (p < 1) {
      if (b->FMagneticState == 1) b->FMagneticState = 2;
    } else if (p == b->FMagneticPosOld) {
      if (b->FMagneticState != 2) {
        if (std::llabs(x - p) < 15) {
          if (b->FMagneticState == 0) b->FMagneticState = 1;
        } else if (b->FMagneticState == 1) {
          b->FMagneticState = 2;
        }
      }
    } else {
      // A border other than the last one catches at once, whatever the state was.
      b->FMagneticState = 1;
      b->FMagneticPosOld = p;
    }
  }
  // Everything above the top of the records lane counts as the music lane, so there is a target at
  // any height.
  TTimeLineLayerTracks* target = Y < b->LayerRecords->Top ? b->LayerMusic.get() : b->LayerRecords.get();
  TTimeLineLayerTracks* other = target == b->LayerMusic.get() ? b->LayerRecords.get() : b->LayerMusic.get();
  other->DisablePaintSeparator = true;
  target->DisablePaintSeparator = false;
  b->MovingPos.Y = Y;
  const int32_t W = std::max(0, c->width());
  const bool snapped = b->UseMagneticTracks && b->FMagneticState == 1;
  b->MovingPos.X = snapped ? static_cast<int32_t>(std::clamp<int64_t>(b->FMagneticPosOld, 0, W)) : std::clamp(X, 0, W);
  // The first step prepares the picture (and the grab point) and shows the window; it is placed after.
  b->SetIsMoving(this, mmTrack);
  // A caught piece has its window at the border and keeps the window's height. Otherwise the grab
  // point stays under the pointer and the window lies level with the target lane. MovingPoint is
  // known only after the drag has been started above.
  if (TFormTimeLineMoving* form = FormTimeLineMovingIfAny()) {
    if (snapped)
      form->move(std::max(c->mapToGlobal(QPoint(b->MovingPos.X, 0)).x(), 0), form->y());
    else
      form->move(Screen.X - b->MovingPoint.X, c->mapToGlobal(QPoint(0, target->Top)).y());
  }
}

// ---- Drops ----

void TTimeLineLayerTracks::DropMovingTrack() {
  // Works out the new order and silences in a plan and leaves the list alone until the plan is
  // known to differ and the change has been announced. A drop without effect thus leaves no trace.
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  const int32_t D = FLastHitTestInfo.TrackIndex;
  if (!c || !b || !TrkValid(Tracks, D)) return;
  const int32_t n = Tracks->Count();
  std::vector<TTrkSlot> now;
  now.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) now.push_back({Tracks->GetTrack(i), Tracks->GetTrack(i)->SilenceDuration});
  auto sil = [&](int32_t i) { return now[static_cast<size_t>(i)].Silence; };
  auto cut = [&](int32_t i) { return now[static_cast<size_t>(i)].Track->GetCutDuration(); };
  const TTrackMovingInfo info = GetIndexTrackForMovingPos(false);
  const bool snapped = b->UseMagneticTracks && b->FMagneticState == 1;
  const int64_t L = cut(D);
  std::vector<TTrkSlot> plan;
  bool byMove = false;
  int32_t P = D;
  int32_t insertAt = -1;
  if (info.Index < 0) {
    const double pps = TimeLinePixelsPerSecond * Scale();
    // The time from the piece's left side to the grabbed spot. T is the wanted start, so T + g is
    // where the pointer is; a caught piece starts at the border time instead.
    const int64_t g = Round(FLastHitTestInfo.DxDy.X / pps * 1000.0);
    const int64_t T = snapped ? b->FMagneticTime
                              : Round((b->MovingPos.X + ScrollPosition() - TimeLineHeaderWidth) / pps * 1000.0) - g;
    plan = now;
    const TTrkSlot d{now[static_cast<size_t>(D)].Track, 0};
    plan.erase(plan.begin() + D);
    // Lifting the piece out gives its silence and length to the next piece, so the pieces behind
    // keep their times while the new place is searched.
    if (D < static_cast<int32_t>(plan.size())) plan[static_cast<size_t>(D)].Silence += sil(D) + L;
    int64_t R = 0;
    insertAt = static_cast<int32_t>(plan.size());
    int64_t newSilence = 0;
    bool placed = false;
    for (size_t i = 0; i < plan.size(); ++i) {
      // R is the end of the piece before. The pointer, not the piece's start, picks the gap. Take
      // A of 1000, the dragged piece of 500, then B with silence 3000: after lifting out, B has
      // 3500. With T = 2000 and g = 100 the gap before B fits, the new silence is 1000 and B keeps
      // 3500 - 1000 - 500 = 2000, starting at 4500 as before.
      if (R + plan[i].Silence >= T + g) {
        newSilence = std::max<int64_t>(T - R, 0);
        // If the gap is too small the silence stops at 0, and this piece and those behind it move
        // later.
        plan[i].Silence = std::max<int64_t>(plan[i].Silence - newSilence - L, 0);
        insertAt = static_cast<int32_t>(i);
        placed = true;
        break;
      }
      R += plan[i].Silence + plan[i].Track->GetCutDuration();
    }
    // Beyond all pieces the dragged one goes to the end with the silence that brings it to T, or
    // directly behind the last piece if T lies inside that.
    if (!placed) newSilence = std::max<int64_t>(T - R, 0);
    plan.insert(plan.begin() + insertAt, TTrkSlot{d.Track, newSilence});
  } else {
    // Dropped on a piece: the entry number becomes a list index here, and from now on Ti, D and P
    // count in the list.
    const int32_t Ti = FVisibleTracks[static_cast<size_t>(info.Index)].Index;
    if (!TrkValid(Tracks, Ti)) return;
    // The silences to set: nD for the dragged piece, nN for the one that followed it at its old
    // place, nA for the one that follows it at its new place.
    int64_t nD = 0, nN = 0, nA = 0;
    if (snapped) {
      const int64_t M = b->FMagneticTime;
      P = Ti - 1 < D ? Ti : Ti - 1;
      const int64_t st = P == D && !info.FromRigth ? GetDurationToTrack(P + 1) : GetDurationToTrack(P);
      if (st < M) {
        if (M < st + cut(P)) {
          nD = M - st + sil(P);
        } else if (P == D && info.Index != P && !info.FromRigth) {
          nD = M;
        } else {
          nD = 0;
          nA = sil(P);
        }
      } else {
        nD = info.Index < 0 || info.Index >= D ? st : M;
      }
      nN = nA;
    } else if (info.FromRigth) {
      P = Ti < D ? Ti + 1 : Ti;
      if (P < n - 1) nA = std::max<int64_t>(sil(P + 1) - L, 0);
      if (D >= 0 && D < P) nN = sil(D) + sil(P) + L;
      if (P == D && P < n - 1) nA = sil(P + 1) + sil(D);
    } else {
      P = Ti - 1 < D ? Ti : Ti - 1;
      nD = std::max<int64_t>(sil(P) - L, 0);
      if (D < n - 1) nN = D + 1 < Ti ? sil(D + 1) + L + sil(D) : sil(D + 1) + sil(D);
      if (P == D && P < n - 1) nD = sil(P + 1) + sil(D);
    }
    if (P < 0 || P >= n) return;
    plan = now;
    // nD and nN are written at the old positions and nA after the move at the new one. If the
    // piece stays where it was, both aim at the same follower and nA is the one that counts.
    plan[static_cast<size_t>(D)].Silence = nD;
    if (D < n - 1) plan[static_cast<size_t>(D) + 1].Silence = nN;
    const TTrkSlot d = plan[static_cast<size_t>(D)];
    plan.erase(plan.begin() + D);
    plan.insert(plan.begin() + P, d);
    if (P < n - 1) plan[static_cast<size_t>(P) + 1].Silence = nA;
    byMove = true;
  }
  // A drop that leaves the order and every silence as they are changes nothing and announces nothing.
  if (plan == now) return;
  if (!BeginChange()) return;
  // The host may have changed the list in the opening event: the plan then no longer applies.
  for (int32_t i = 0; i < n; ++i)
    if (Tracks->GetTrack(i) != now[static_cast<size_t>(i)].Track) return;
  if (Tracks->Count() != n) return;
  // MoveTrack takes the final index in the full list. insertAt was counted with the piece already
  // lifted out, which matches extracting it before placing it.
  if (byMove)
    Tracks->MoveTrack(D, P);
  else
    Tracks->PlaceTrack(insertAt, Tracks->ExtractTrack(D));
  // The move's events may have let the host change the list: the silences go only onto the plan.
  if (Tracks->Count() != static_cast<int32_t>(plan.size())) return;
  for (size_t i = 0; i < plan.size(); ++i)
    if (Tracks->GetTrack(static_cast<int32_t>(i)) != plan[i].Track) return;
  for (size_t i = 0; i < plan.size(); ++i) plan[i].Track->SilenceDuration = plan[i].Silence;
  // The piece has a new index now; this brings the stored hit up to date.
  PressedValid();
}

// Moves a piece across in three steps: a copy is appended to the target list, the target lane
// takes over the press and drops the copy by its own DropMovingTrack, and then the original leaves
// this list. The original goes last and into Taken, so MouseUp can restore both lists if a step
// throws.
void TTimeLineLayerTracks::DropToOtherLane(TTimeLineLayerTracks& Target, std::unique_ptr<TMusicTrack>& Taken) {
  TTimeLineEx* c = Control();
  TTrackList& dst = *Target.Tracks;
  dst.SetLastSelectIndex(-1);
  if (!BeginChange()) return;
  TMusicTrack* dragged = FPressedTrack;
  auto copy = std::make_unique<TMusicTrack>(&dst);
  copy->Assign(dragged);
  // The copy starts directly behind the last piece of the target; its real silence comes from the
  // drop that follows.
  copy->SilenceDuration = 0;
  TMusicTrack* added = copy.get();
  dst.AddTrack(std::move(copy), true);
  // The index is looked up rather than assumed; a copy that is not in the list ends the move
  // before the original is touched.
  const int32_t ni = dst.IndexOf(added);
  if (ni < 0) return;
  Target.LastMouseDown = LastMouseDown;
  Target.FLastHitTestInfo = FLastHitTestInfo;
  Target.FLastHitTestInfo.TrackIndex = ni;
  Target.FPressedTrack = added;
  Target.FOpened = true;
  dst.SetLastSelectIndex(dst.IndexOf(added));
  // The target's entries are rebuilt so that the copy can be found among them. Being last in the
  // list it is taken as the last entry, which lets the search for a drop place pass over it.
  Target.UpdateVisibleTracks();
  Target.FLastHitTestInfo.VisibleIndex = static_cast<int32_t>(Target.FVisibleTracks.size()) - 1;
  Target.FLastHitTestInfo.TrackIndex = dst.IndexOf(added);
  {
    // The opening event was raised for the whole move; the target's drop raises none.
    struct TRestore {
      // The destructor puts the handler back even when the drop throws.
      TTimeLineEx* C;
      TNotifyEvent Saved;
      ~TRestore() { C->OnBeforeChangeTracks = Saved; }
    } restore{c, std::exchange(c->OnBeforeChangeTracks, nullptr)};
    Target.DropMovingTrack();
  }
  // The original is looked up again, since events raised in the target's drop may have changed
  // this list too.
  if (!PressedValid()) return;
  const int32_t index = FLastHitTestInfo.TrackIndex;
  // The next piece takes over the silence and length of the one that leaves, so the rest of this
  // lane keeps its times.
  if (TMusicTrack* next = Tracks->GetTrack(index + 1))
    next->SilenceDuration += dragged->SilenceDuration + dragged->GetCutDuration();
  Tracks->TakeTrack(index, Taken);
  FPressedTrack = nullptr;
  FLastHitTestInfo.IsTrack = false;
}

void TTimeLineLayerTracks::MouseUp(TMouseButton, TShiftState, int32_t X, int32_t Y) {
  (void)X;
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  if (!c || !b || !Tracks) return;
  FCutIndex = -1;
  FCutRect = TRect();
  IsMoving = false;
  // A copy, because a drop rewrites the stored hit while the branches below still need the one
  // from the press.
  const THitTestInfoTrack hit = FLastHitTestInfo;
  const bool valid = PressedValid();
  TTimeLineLayerTracks* other = OtherLane();
  if (valid && (hit.IsSoundMarker || hit.IsSoundLine)) {
    const int32_t count = FPressedTrack->VolumeMapControl->Count();
    const bool marker = hit.IsSoundMarker && hit.SoundMarkerIndex >= 0 && hit.SoundMarkerIndex < count;
    const bool line = hit.IsSoundLine && ((hit.SMLeftIndex >= 0 && hit.SMLeftIndex < count) ||
                                          (hit.SMRightIndex >= 0 && hit.SMRightIndex < count));
    if (marker || line) {
      c->Resize();
      if (c->OnChangeTracks) c->OnChangeTracks(c);
      if (TFormHintPointVolume* h = FormHintPointVolumeIfAny()) h->hide();
    }
  } else if (valid && (hit.IsLeftCut || hit.IsRigthCut)) {
    c->Resize();
    if (c->OnChangeTracks) c->OnChangeTracks(c);
  } else if (valid && hit.IsTrack && b->MovingMode != mmNone) {
    const bool toOther = other && other->Tracks &&
                         (this == b->LayerMusic.get() ? Y >= b->LayerRecords->Top : Y < b->LayerRecords->Top);
    // Both lists are recorded before the drop, the other one too, as a move across lanes changes
    // both.
    const TTrackList::TState own = Tracks->SaveState();
    const TTrackList::TState theirs = other && other->Tracks ? other->Tracks->SaveState() : TTrackList::TState();
    TMusicTrack* pressed = FPressedTrack;
    // The piece taken out of this list by a move to the other lane, kept until the move is done.
    std::unique_ptr<TMusicTrack> taken;
    try {
      if (toOther)
        DropToOtherLane(*other, taken);
      else
        DropMovingTrack();
    } catch (...) {
      // The drop is one step: both lists go back to what they were, a copy made for the other lane
      // included, and the gesture ends.
      std::vector<std::unique_ptr<TMusicTrack>> loose;
      // A piece already taken out of this list is handed back with the state, so it returns as the
      // same object.
      if (taken) loose.push_back(std::move(taken));
      Tracks->RestoreState(own, std::move(loose));
      if (other && other->Tracks) other->Tracks->RestoreState(theirs, {});
      FPressedTrack = pressed;
      if (other) other->FPressedTrack = nullptr;
      QString what = QStringLiteral("unknown error");
      // Throwing again inside the handler sorts the exception by type to get its text; an unknown
      // type keeps the default. The error ends here and the clean-up below still runs.
      try {
        throw;
      } catch (const Exception& E) {
        what = E.Message();
      } catch (const std::exception& E) {
        what = QString::fromUtf8(E.what());
      } catch (...) {
      }
      if (AppLog) AppLog->LogE(QStringLiteral("TTimeLineLayerTracks.MouseUp: %1").arg(what));
    }
    // Both layouts are rebuilt before the host hears of the change, so its handler finds entries
    // that match the lists.
    UpdateVisibleTracks();
    if (other) other->UpdateVisibleTracks();
    if (c->OnChangeTracks) {
      c->OnChangeTracks(b);
      if (TFormTimeLineMoving* form = FormTimeLineMovingIfAny()) form->hide();
    }
    c->Resize();
  }
  // The timer is stopped only if it still carries the tag that MouseDown gave it.
  if (c->TimerTag == 4) {
    c->TimerTag = 1;
    c->TimerHelper->stop();
  }
  b->SetIsMoving(this, mmNone);
  // With the numbers cleared, no entry is passed over as the dragged one any more and no later
  // step can reach the old piece.
  FLastHitTestInfo.VisibleIndex = -1;
  FLastHitTestInfo.TrackIndex = -1;
  FPressedTrack = nullptr;
  c->update();
  // The magnet state belongs to the block and is shared by both lanes, so it must be back at free,
  // with no remembered border, before the next press.
  b->FMagneticState = 0;
  b->FMagneticPosOld = -1;
  DisablePaintSeparator = false;
  if (other) other->DisablePaintSeparator = false;
}
