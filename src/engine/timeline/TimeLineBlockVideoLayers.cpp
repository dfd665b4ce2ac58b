/*
 * Runs the video lane of the timeline: lays out volume points on the drawn bars, hit-tests them,
 * edits the volume curve with the mouse and paints bars, thumbnails and waveforms. Layout comes
 * first, because hit testing, dragging hints and painting all read the entries and marker
 * positions it leaves in the visible list. A press records starting values, moves recompute the
 * result from those values and the total pointer distance, and release closes the gesture.
 * Gestures that don't touch the volume curve go to the base lane, which uses the trimming limits,
 * magnet and drop rules supplied here. Bar positions are in client pixels, timeline times in
 * milliseconds, and the source cut fields are 1000 times finer.
 */
#include "engine/timeline/TimeLineBlockVideoLayers.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/timeline/DlgHintPointVolume.h"
#include "engine/timeline/DlgTimeLineEx.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "controls/ImageScrollBar.h"
#include "foundation/AppLog.h"
#include "platform/base/Exceptions.h"
#include "platform/base/MathUtils.h"

namespace {

// A video layer's row, its waveform band (27 pixels ending 3 above the row's bottom) and the band
// the volume points are placed in (the row's last 30 pixels).
constexpr int32_t VlRowHeight = 74;
constexpr int32_t VlPointBand = 30;
constexpr int32_t VlWaveBand = 27;
// 18 pixels of vertical movement change a volume by 100 percent.
constexpr double VlPixelsPerVolume = 18.0;
// Content is drawn from this x.
constexpr int32_t VlContentLeft = 91;

// A rounded time that stays within the 64-bit range; 0 for no number.
int64_t VlRound64(double V) {
  // Casting NaN or an out-of-range double to an integer is undefined, so these cases are settled
  // before the cast. The bound 9.2e18 lies a little below INT64_MAX, which leaves no gap at the
  // top of the range.
  if (std::isnan(V)) return 0;
  if (V >= 9.2e18) return INT64_MAX;
  if (V <= -9.2e18) return INT64_MIN;
  // In the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int64_t>(std::nearbyint(V));
}

// Does nothing while no application log exists, so it can be called from a catch block at any
// time.
void VlLog(const char* Where, const QString& Text) {
  if (AppLog) AppLog->LogE(QStringLiteral("TTimeLineLayerVideoLayers.") + QLatin1String(Where) + QStringLiteral(": ") + Text);
}

}  // namespace

TTimeLineLayerVideoLayers::TTimeLineLayerVideoLayers(TTimeLineBlock* AParent, int32_t ATop)
    : TTimeLineLayerLayers(AParent, ATop) {
  // These fields belong to the base lane, whose shared row code works with them; the lane starts
  // out one row high.
  FRowHeight = VlRowHeight;
  FDropLevelThreshold = 38;
  FDropTargetDy = 37;
  SetHeight(VlRowHeight);
}

TTimeLineLayerVideoLayers::~TTimeLineLayerVideoLayers() = default;

// ---- Layout ----

void TTimeLineLayerVideoLayers::UpdateVisibleLayers() {
  // The base call must come first: it rebuilds the entries whose rectangles the loop turns into
  // marker positions. Markers are placed within the last 30 pixels of each bar.
  TTimeLineLayerLayers::UpdateVisibleLayers();
  for (TLayerDrawInfo& e : FVisibleLayers)
    CalcSoundMarkers(e.Index, TRect(e.Rect.Left, e.Rect.Bottom - VlPointBand, e.Rect.Right, e.Rect.Bottom),
                     e.SoundMarkers);
}

// Converts the volume points of one layer to pixels in Rect, the point band of its bar. If Index
// names no video layer the output is left as it was; a layer without a volume map gives an empty
// list. IndexMarker equals the point's index in the map, which hit testing and dragging rely on.
void TTimeLineLayerVideoLayers::CalcSoundMarkers(int32_t Index, const TRect& Rect,
                                                 TArraySoundMarkerInfo& SoundMarkers) const {
  const TVideoLayerTrack* t = Layers ? Layers->GetVideoLayer(Index) : nullptr;
  if (!t) return;
  SoundMarkers.clear();
  if (!t->VolumeMapControl) return;
  const TVolumeMapControl& vm = *t->VolumeMapControl;
  // The pixel height of 100 percent. For the 30-pixel band this is 24 - 4 = 20, so volume 0 sits 3
  // pixels above the bar's bottom, 50 sits 13 above and 100 sits 23 above.
  const double c = static_cast<double>(Round(Rect.Height() / 100.0 * 80.0) - 4);
  // The cut fields are divided by 1000 to bring them to the unit of the point times.
  const int64_t b = t->VideoCutBgn / 1000;
  const int64_t e = t->VideoCutEnd / 1000;
  // While an end of this very track is dragged, the points keep the places they had at the press.
  const bool cutting = FLastHitTestInfo.IsCut() && FLastHitTestInfo.LayerIndex == Index;
  SoundMarkers.reserve(static_cast<size_t>(vm.Count()));
  for (int32_t i = 0; i < vm.Count(); ++i) {
    const TVolumePoint p = vm.GetPoint(i);
    TSoundMarkerInfo m;
    m.IndexTrack = Index;
    m.IndexMarker = i;
    m.P.Y = RoundToInt32Saturated(Rect.Bottom - 3 - p.Volume / 100.0 * c);
    // An empty source range would divide by zero below, so its points all go to the bar's left
    // edge.
    if (b == e) {
      m.P.X = Rect.Left;
    } else {
      const double span = static_cast<double>(e) - static_cast<double>(b);
      // Without a running trim this is plain proportion: with a source range of 2000 to 6000 and a
      // bar 200 pixels wide, a point at 3000 lands 50 pixels from the left. Points outside the
      // used range land outside the bar. Doubles keep extreme times from overflowing in the
      // subtraction.
      const double offset = cutting ? static_cast<double>(p.Time) + static_cast<double>(FBeginCutLeftLayer) -
                                          static_cast<double>(b) - static_cast<double>(t->CutBegin)
                                    : static_cast<double>(p.Time) - static_cast<double>(b);
      const double width = cutting ? static_cast<double>(FBeginCutWidthLayer)
                                   : static_cast<double>(Rect.Right) - static_cast<double>(Rect.Left);
      m.P.X = RoundToInt32Saturated(Rect.Left + offset / span * width);
    }
    SoundMarkers.push_back(m);
  }
}

// Gives the list index of the bar under a client point and the source time there, by the inverse
// of the marker proportion. With a source range of 2000 to 6000 on 200 pixels, a point 50 pixels
// into the bar gives 3000. No bar gives -1 and 0.
void TTimeLineLayerVideoLayers::GetLayerFromPos(const TPoint& ClientPos, int32_t& IndexLayer,
                                                int64_t& Timelayer) const {
  IndexLayer = -1;
  Timelayer = 0;
  const TLayerDrawInfo* e = EntryAt(ClientPos);
  if (!e) return;
  IndexLayer = e->Index;
  const TVideoLayerTrack* t = Layers->GetVideoLayer(e->Index);
  if (!t) return;
  const int64_t b = t->VideoCutBgn / 1000;
  const int64_t en = t->VideoCutEnd / 1000;
  const int64_t w = static_cast<int64_t>(e->Rect.Right) - e->Rect.Left;
  // A bar drawn 0 pixels wide gives the source start.
  Timelayer = b;
  if (w > 0)
    Timelayer = SatAdd(b, VlRound64((static_cast<double>(en) - static_cast<double>(b)) *
                                    static_cast<double>(ClientPos.X - e->Rect.Left) / static_cast<double>(w)));
}

// ---- Hit testing ----

bool TTimeLineLayerVideoLayers::HitsBlocked() const { return Parent()->LayerSlides->Selected() && !Selected(); }

// The width of the grip at each end of a bar. With an end picture 6 pixels wide the bar must be
// wider than 30 pixels, and the grip is then 10. Otherwise bars from 24 pixels up get 9, and
// narrower ones a third of their width kept within 1 to 4: 10 pixels give 3, 2 pixels give 1.
int32_t TTimeLineLayerVideoLayers::HandleWidth(const TRect& R) const {
  const TBitmap32* cap = ArrowLayerDrawer.NormalDrawer.BitmapLeft();
  const int32_t w = R.Right - R.Left;
  if (cap && !cap->Empty() && 3 * cap->Width() < w - 12) return cap->Width() + 4;
  return w >= 24 ? 9 : std::clamp(w / 3, 1, 4);
}

// Tests one drawn bar in order of priority: volume point, volume line, then the bar itself with
// its grips and buttons. The first two return early with neither IsLayer nor the list index set;
// HitTestInfoAtPos fills in the index for its callers. VisibleIndex must be a valid index of the
// visible list.
THitTestInfoLayer TTimeLineLayerVideoLayers::EntryHit(int32_t VisibleIndex, const TPoint& P) const {
  THitTestInfoLayer hit;
  const TLayerDrawInfo& e = FVisibleLayers[static_cast<size_t>(VisibleIndex)];
  const TRect& R = e.Rect;
  const TVideoLayerTrack* t = Layers ? Layers->GetVideoLayer(e.Index) : nullptr;
  TTimeLineEx* c = Control();
  // The volume line first, only inside the bar's columns.
  if (t && c && (!c->DrawVolumePointOnlySelectTrack() || t->Select()) && P.X >= R.Left && P.X <= R.Right) {
    // The grab distance is half the marker picture, but at least 4 pixels, so that small or absent
    // pictures can still be caught.
    const int32_t s = std::max(SoundMarkerBitmap ? SoundMarkerBitmap->Width() / 2 : 4, 4);
    const TVolumeEnvelopeHit v = HitVolumeEnvelope(e.SoundMarkers, R.Left, R.Right, P.X, P.Y, s, true);
    if (v.IsMarker) {
      hit.IsSoundMarker = true;
      hit.SoundMarkerIndex = v.Marker;
      hit.Cursor = crHandPoint;
      hit.DxDy = v.DxDy;
      return hit;
    }
    if (v.IsLine) {
      hit.IsSoundLine = true;
      hit.SMLeftIndex = v.Left;
      hit.SMRightIndex = v.Right;
      hit.Cursor = crSizeNS;
      hit.DxDy = TPoint(P.X - R.Left, P.Y - R.Top);
      return hit;
    }
  }
  // The preview limit is held h + 2 pixels clear of the right edge, so on a short bar it doesn't
  // run into the right grip. Without a preview a fixed 34 pixels after the left grip is used.
  const int32_t h = HandleWidth(R);
  const int32_t c0 = t && t->BitmapPreview ? std::min(R.Right - h - 2, R.Left + h + t->BitmapPreview->Width() + 2)
                                           : R.Left + h + 34;
  // Overwrites the whole result, which is why the volume tests above have to return on a hit.
  hit = BarHit(VisibleIndex, P, h, c0);
  if (!hit.IsLayer) return hit;
  // The mute button at the left of the waveform band.
  if (hit.IsBtnEffect == btnNone && t && c && t->IconsVisible[iiMute]) {
    // Must give the same place as the mute icon in PaintLayer. A picture 16 pixels high starts at
    // Bottom + 5 - 30, that is 25 above the bar's bottom, and the clickable area ends 9 above it.
    // An empty picture moves the start to 17 above, and the end is then held at 3 above.
    const TPicture& mute = c->Icon(iiMute);
    const int32_t top = R.Bottom + (VlWaveBand - (mute.Empty() ? 0 : mute.Height())) / 2 - VlPointBand;
    const int32_t bottom = std::min(top + 16, R.Bottom - 3);
    if (P.X >= R.Left + 4 && P.X <= R.Left + 20 && P.Y >= top && P.Y <= bottom &&
        (c->BtnEffectsEnable & (1u << beMute)) != 0) {
      hit.IsBtnEffect = btnMute;
      hit.Cursor = crHandPoint;
    }
  }
  // The last 27 pixels of the bar count as its sound area. Here the right edge is excluded, while
  // the volume test above includes it.
  hit.IsSoundBlock = P.X >= R.Left && P.X < R.Right && P.Y >= R.Bottom - VlWaveBand && P.Y < R.Bottom;
  return hit;
}

THitTestInfoLayer TTimeLineLayerVideoLayers::HitTestInfoAtPos(int32_t X, int32_t Y) const {
  // The first drawn entry that reports a hit wins, and both its list index and its visible index
  // are filled in. A miss returns a default result.
  for (int32_t v = 0; v < static_cast<int32_t>(FVisibleLayers.size()); ++v) {
    THitTestInfoLayer h = HitTestLayerAtPos(X, Y, v);
    if (h.IsLayer || h.IsCut() || h.IsSoundMarker || h.IsSoundLine || h.IsSoundBlock) {
      h.LayerIndex = FVisibleLayers[static_cast<size_t>(v)].Index;
      h.VisibleIndex = v;
      return h;
    }
  }
  return THitTestInfoLayer();
}

// ---- Magnet ----

int32_t TTimeLineLayerVideoLayers::MagnetSearch(int64_t X, int32_t SkipIndex, bool AllLanes,
                                                int64_t& BorderTime) const {
  // Borders in this lane come first, with the dragged layer left out. The clip lane is searched
  // after that when AllLanes is set; nothing is skipped there, hence the -1.
  const int32_t found = FindNearBorderPosition(X, SkipIndex, BorderTime);
  TTimeLineBlock* b = Parent();
  if (found > 0 || !AllLanes || !b) return found;
  return b->LayerSlides->FindNearBorderPosition(X, -1, BorderTime);
}

// Tells whether the magnet's time may be used as the new end of the bar being trimmed. For the
// left end the lower limit is tested just for a new border; for the right end a negative FMaxCut
// means there is no upper limit.
bool TTimeLineLayerVideoLayers::MagnetWithinCut(bool NewBorder) const {
  const int64_t t = Parent()->FMagneticTime;
  if (FLastHitTestInfo.IsLeftCut) return NewBorder ? t >= FMinCut && t <= FMaxCut : t <= FMaxCut;
  return t >= FMinCut && (FMaxCut < 0 || t <= FMaxCut);
}

// ---- Press ----

void TTimeLineLayerVideoLayers::NotePress(TLayerTrack& T) {
  // Keeps the ends and the pixel width the bar had at the press. CalcSoundMarkers places the
  // volume points with them while this bar is being trimmed.
  FBeginCutLeftLayer = T.CutBegin;
  FBeginCutRightLayer = T.CutEnd;
  FBeginCutWidthLayer = FPressRect.Width();
  if (auto* v = dynamic_cast<TVideoLayerTrack*>(&T)) {
    v->FOldCutLeft = T.CutBegin;
    v->FOldCutRight = T.CutEnd;
  }
}

// Sets the range within which a dragged end may move, in timeline milliseconds. Either way 300 ms
// of the bar must remain, unless it was already shorter.
void TTimeLineLayerVideoLayers::CutLimits(const TLayerTrack& T, bool Left) {
  const auto* v = dynamic_cast<const TVideoLayerTrack*>(&T);
  const int64_t bgn = v ? v->VideoCutBgn : 0;
  if (Left) {
    // The start cannot go before the start of the source.
    FCutBegin = T.CutBegin;
    // With the bar starting at 5000 and VideoCutBgn at 2000000, 2000 ms of source lie before the
    // used part, so the start may go back to 3000 and never below 0.
    FMinCut = std::max<int64_t>(SatSub(T.CutBegin, bgn / 1000), 0);
    // For a bar shorter than 300 ms the limit stays at the present start, so the start can't be
    // pushed left just by touching the grip.
    FMaxCut = std::max(SatSub(T.CutEnd, 300), T.CutBegin);
    return;
  }
  // The end cannot pass the end of the source; a source of unknown length (not above the used
  // start) only lets the end come nearer.
  FCutBegin = T.CutEnd;
  // A bar already shorter than 300 ms keeps its present end as the lower limit, so that pressing
  // the grip doesn't lengthen it.
  FMinCut = std::min(SatAdd(T.CutBegin, 300), T.CutEnd);
  // With CutBegin 5000, bgn 2000000 and a source of 10000000, 8000 ms remain and the end may reach
  // 13000.
  FMaxCut = v && v->VideoMaxDuration > bgn ? SatAdd(T.CutBegin, (v->VideoMaxDuration - bgn) / 1000) : T.CutEnd;
  FMaxCut = std::max(FMaxCut, FMinCut);
}

void TTimeLineLayerVideoLayers::ShowVolumeHint(const QString& Text, const TPoint& Screen, int32_t Dy) const {
  if (!HintPointVolumeShow) return;
  FormHintPointVolume()->ShowAt(Text, Screen.X, Screen.Y + Dy);
}

// The hint goes 10 pixels lower under the hand cursor than under the others.
int32_t TTimeLineLayerVideoLayers::MarkerHintOffset() const {
  return Control() && Control()->ScreenCursor() == crHandPoint ? 38 : 28;
}

QString TTimeLineLayerVideoLayers::LineHintText(int64_t Left, int64_t Right, int32_t ClientX) const {
  const int32_t v = FLastHitTestInfo.VisibleIndex;
  // The bar may no longer be in the visible list. Equal volumes can still be shown without its
  // markers; a sloping line needs them to work out the value under the pointer, so the text is
  // then empty.
  if (v < 0 || v >= static_cast<int32_t>(FVisibleLayers.size()))
    return Left == Right ? QString::number(Left) + QStringLiteral("%") : QString();
  try {
    return VolumeLineHintText(FVisibleLayers[static_cast<size_t>(v)].SoundMarkers, FLastHitTestInfo.SMLeftIndex,
                              FLastHitTestInfo.SMRightIndex, Left, Right, ClientX);
  } catch (...) {
    // A failure here costs just the hint text; the volume drag goes on.
    return QString();
  }
}

// Starts a volume edit from a press and returns true once it has taken the press. Nothing is
// changed by a single press: it stores the starting volumes and time limits that DragPoint and
// DragLine work from. A double click on the line adds a point at once.
bool TTimeLineLayerVideoLayers::PressEnvelope(const THitTestInfoLayer& Hit, bool Double, TMouseButton Button, int32_t X,
                                              int32_t Y) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  TVideoLayerTrack* t = Layers ? Layers->GetVideoLayer(Hit.LayerIndex) : nullptr;
  if (!t || !t->VolumeMapControl || !c || !b) return false;
  TVolumeMapControl& vm = *t->VolumeMapControl;
  const TPoint screen = ToScreen(X, Y);
  if (Double) {
    // A double click on the volume line adds a point at the source time under the pointer.
    if (vm.Count() < 1 || Button != mbLeft || !Hit.IsSoundLine) return false;
    // Clearing the button state keeps MouseMove from treating the rest of the double click as a
    // drag.
    b->FMouseDown = false;
    DoBeforeChange();
    int32_t index = -1;
    int64_t time = 0;
    // The layer is looked up anew after DoBeforeChange instead of using t and vm again, because
    // code run by that call could have changed the list.
    GetLayerFromPos(TPoint(X, Y), index, time);
    TVideoLayerTrack* target = Layers->GetVideoLayer(index);
    if (!target || !target->VolumeMapControl) return true;
    const int32_t p = target->VolumeMapControl->AddDefPoint(time);
    if (c->OnLayerAddVolumePoint) c->OnLayerAddVolumePoint(Layers, index, p, time);
    // The new point takes over as the last hit, under the index the map gave it.
    FLastHitTestInfo.LayerIndex = index;
    FLastHitTestInfo.SoundMarkerIndex = p;
    FLastHitTestInfo.IsSoundMarker = true;
    return true;
  }
  if (Hit.IsSoundMarker && Hit.SoundMarkerIndex >= 0 && Hit.SoundMarkerIndex < vm.Count()) {
    const int32_t m = Hit.SoundMarkerIndex;
    const TVolumePoint p = vm.GetPoint(m);
    FSoundMarkerVolumeBegin = p.Volume;
    FSoundMarkerTimeBegin = p.Time;
    // A point may move between its neighbours. The first point has the start of the used source as
    // its left limit, and the last one has its end on the right.
    FSoundMarkerTimeLeft = m > 0 ? vm.GetPoint(m - 1).Time : t->VideoCutBgn / 1000;
    FSoundMarkerTimeRight = m + 1 < vm.Count() ? vm.GetPoint(m + 1).Time : t->VideoCutEnd / 1000;
    FLastSoundMarkerIndex = m;
    FLastSoundMarkerLayer = Hit.LayerIndex;
    ShowVolumeHint(QString::number(p.Volume) + QStringLiteral("%"), screen, MarkerHintOffset());
    IsMoving = true;
    return true;
  }
  if (Hit.IsSoundLine) {
    // Left of the first point or right of the last one the line has a point on one side. The
    // missing side borrows that point's volume, which makes the line flat and the hint a single
    // value.
    const bool hasL = Hit.SMLeftIndex >= 0 && Hit.SMLeftIndex < vm.Count();
    const bool hasR = Hit.SMRightIndex >= 0 && Hit.SMRightIndex < vm.Count();
    if (!hasL && !hasR) return false;
    FSoundMarkerLeftVolumeBegin = vm.GetPoint(hasL ? Hit.SMLeftIndex : Hit.SMRightIndex).Volume;
    FSoundMarkerRightVolumeBegin = vm.GetPoint(hasR ? Hit.SMRightIndex : Hit.SMLeftIndex).Volume;
    FLastSoundMarkerLayer = Hit.LayerIndex;
    ShowVolumeHint(LineHintText(FSoundMarkerLeftVolumeBegin, FSoundMarkerRightVolumeBegin, X), screen, 18);
    return true;
  }
  return false;
}

void TTimeLineLayerVideoLayers::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // Forgets the point of the previous gesture before the base press handling runs; otherwise
  // EditingEnvelope could report an edit that this press did not start.
  FLastSoundMarkerIndex = -1;
  FLastSoundMarkerLayer = -1;
  // Errors from the press are logged and go no further than this handler. Exceptions of other
  // types still pass through.
  try {
    TTimeLineLayerLayers::MouseDown(Button, Shift, X, Y);
  } catch (const Exception& E) {
    VlLog("MouseDown", E.Message());
  } catch (const std::exception& E) {
    VlLog("MouseDown", QString::fromUtf8(E.what()));
  }
}

// ---- Move ----

bool TTimeLineLayerVideoLayers::EditingEnvelope() const {
  // A hit flag alone is not enough: PressEnvelope must also have stored the point or the layer. A
  // line edit leaves the point index at -1 and is recognised by the layer index.
  return (FLastHitTestInfo.IsSoundMarker && FLastSoundMarkerIndex >= 0) ||
         (FLastHitTestInfo.IsSoundLine && FLastSoundMarkerLayer >= 0);
}

void TTimeLineLayerVideoLayers::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  // Anything but a volume drag with the left button held belongs to the base lane.
  if (!c || !b || !Layers || !b->FMouseDown || !Shift.testFlag(ssLeft) || !EditingEnvelope()) {
    TTimeLineLayerLayers::MouseMove(Shift, X, Y);
    return;
  }
  b->MovingPos = TPoint(X, Y);
  const int32_t pos = ScrollPosition();
  // Over the header, or in the last 6 pixels on the right, while the view can still scroll that
  // way, the position is recorded and the volume is left alone for this event.
  if ((X < TimeLineHeaderWidth && pos > 0) || (X > c->width() - 6 && pos < c->ScrollBar->Max())) {
    b->MovingPos = TPoint(std::max(X, 0), Y);
    return;
  }
  const TPoint screen = ToScreen(X, Y);
  FLastMouseMove = screen;
  // The scroll since the press is added, so the point stays under the pointer when the view moves.
  // Pressed at screen x 500 with scroll 100 and now at 520 with scroll 150, the distance is 20 +
  // 50 = 70.
  const int64_t dx = static_cast<int64_t>(screen.X) + (pos - FLastHScrollPosition) - LastMouseDown.X;
  const int64_t dy = static_cast<int64_t>(screen.Y) - LastMouseDown.Y;
  if (dx == 0 && dy == 0) return;
  // Reached after real movement, so a plain click on a point opens no change. When it returns
  // false the volumes stay untouched.
  if (!BeginChange()) return;
  if (FLastHitTestInfo.IsSoundMarker)
    DragPoint(dx, dy, screen);
  else
    DragLine(dy, X, screen);
}

// Moves the pressed point in time and volume. Both are worked out from the values at the press and
// the total distance, so rounding errors don't add up and moving back restores the start.
void TTimeLineLayerVideoLayers::DragPoint(int64_t Dx, int64_t Dy, const TPoint& Screen) {
  // The layer is fetched again by index on every move, and the point index is checked against the
  // present count, since either may have changed since the press.
  TVideoLayerTrack* t = Layers->GetVideoLayer(PressedIndex());
  if (!t || !t->VolumeMapControl) return;
  TVolumeMapControl& vm = *t->VolumeMapControl;
  const int32_t m = FLastSoundMarkerIndex;
  if (m < 0 || m >= vm.Count()) return;
  // Downward movement lowers the volume: from 80 percent, 9 pixels down is a change of 50 and
  // gives 30. The result stays within 0 to 100.
  const int64_t volume = std::clamp<int64_t>(
      SatSub(FSoundMarkerVolumeBegin, VlRound64(static_cast<double>(Dy) / VlPixelsPerVolume * 100.0)), 0, 100);
  int64_t time = SatAdd(FSoundMarkerTimeBegin,
                        VlRound64(static_cast<double>(Dx) / (TimeLinePixelsPerSecond * Scale()) * 1000.0));
  // Between the neighbours (the lower bound wins a damaged, reversed pair) and never before the
  // used source's start.
  time = std::max(std::min(time, FSoundMarkerTimeRight), FSoundMarkerTimeLeft);
  time = std::max(time, t->VideoCutBgn / 1000);
  vm.SetPoint(m, TVolumePoint{time, static_cast<int32_t>(volume)});
  Parent()->Resize();
  ShowVolumeHint(QString::number(volume) + QStringLiteral("%"), Screen, MarkerHintOffset());
}

// Shifts the points at both ends of the pressed line by the same amount. Each end is limited by
// itself: 40 and 90 dragged 9 pixels up become 90 and 100. Since the sum starts from the press
// values, dragging back brings the old slope back.
void TTimeLineLayerVideoLayers::DragLine(int64_t Dy, int32_t ClientX, const TPoint& Screen) {
  TVideoLayerTrack* t = Layers->GetVideoLayer(PressedIndex());
  if (!t || !t->VolumeMapControl) return;
  TVolumeMapControl& vm = *t->VolumeMapControl;
  const int32_t ends[2] = {FLastHitTestInfo.SMLeftIndex, FLastHitTestInfo.SMRightIndex};
  const int64_t begins[2] = {FSoundMarkerLeftVolumeBegin, FSoundMarkerRightVolumeBegin};
  int64_t now[2] = {begins[0], begins[1]};
  const int64_t change = VlRound64(static_cast<double>(Dy) / VlPixelsPerVolume * 100.0);
  bool any = false;
  for (int i = 0; i < 2; ++i) {
    // An end without a point is skipped and keeps its borrowed starting volume in now.
    if (ends[i] < 0 || ends[i] >= vm.Count()) continue;
    any = true;
    now[i] = std::clamp<int64_t>(SatSub(begins[i], change), 0, 100);
    TVolumePoint p = vm.GetPoint(ends[i]);
    p.Volume = static_cast<int32_t>(now[i]);
    vm.SetPoint(ends[i], p);
  }
  if (!any) return;
  Parent()->Resize();
  // A line that was level at the press shows one number, taken from an end that has a point. A
  // sloping line shows the value under the pointer.
  const QString text = begins[0] == begins[1] ? QString::number(ends[0] >= 0 ? now[0] : now[1]) + QStringLiteral("%")
                                              : LineHintText(now[0], now[1], ClientX);
  ShowVolumeHint(text, Screen, 18);
}

// ---- Release ----

void TTimeLineLayerVideoLayers::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  if (!c || !b) return;
  // A volume edit is finished here without the base handler. EndGesture comes last, after the
  // change has been reported.
  if (EditingEnvelope()) {
    FCutIndex = -1;
    FCutRect = TRect();
    IsMoving = false;
    c->Resize();
    DoChange();
    // Asks for an existing hint window, so a release doesn't create one just to hide it.
    if (TFormHintPointVolume* hint = FormHintPointVolumeIfAny()) hint->hide();
    EndGesture();
    return;
  }
  // Read before the base handler runs, because ending the gesture may clear the trim state this
  // depends on.
  const bool wasCut = FCutIndex >= 0 || (IsMoving && FLastHitTestInfo.IsCut());
  TTimeLineLayerLayers::MouseUp(Button, Shift, X, Y);
  if (wasCut) c->Resize();
}

// Decides what a released layer drag does: outside the control nothing is moved, over the clip
// lane the host is asked, and anywhere else the layer is dropped by DropMovingLayer.
void TTimeLineLayerVideoLayers::FinishDrag(int32_t X) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
  // This way out still calls DoChange, so the gesture is closed although the list stays the same.
  if (b->MovingPos.Y < 0 || b->MovingPos.Y > c->height()) {
    if (form) form->hide();
    DoChange();
    return;
  }
  int32_t y = b->MovingPos.Y;
  // While the drag window is visible its top edge, not the pointer, decides which lane the layer
  // is over. The position is read before the window is hidden.
  if (form && form->isVisible()) {
    y = ToClient(TPoint(form->x(), form->y())).Y;
    form->hide();
  }
  // Released over the clip lane's rows: the host may turn the layer into a clip; nothing is dropped.
  const TTimeLineLayer& slides = *b->LayerSlides;
  if (y >= slides.Top && y < slides.Top + slides.Height() && c->OnMoveLayerToLayerSlides) {
    // A caught magnet gives its exact border time. Otherwise the pointer's content x is divided by
    // the pixels per second and turned into milliseconds.
    const int64_t time =
        b->UseMagneticLayers && b->FMagneticState == 1
            ? b->FMagneticTime
            : VlRound64((static_cast<double>(X) + ScrollPosition() - TimeLineHeaderWidth) /
                        (TimeLinePixelsPerSecond * Scale()) * 1000.0);
    // The handler gets this lane and the time. The return skips both DropMovingLayer and DoChange,
    // so on this path neither is called here.
    c->OnMoveLayerToLayerSlides(this, time);
    return;
  }
  DropMovingLayer();
  DoChange();
}

// ---- Events ----

void TTimeLineLayerVideoLayers::DoDblClick(int32_t LayerIndex) {
  if (TTimeLineEx* c = Control(); c && c->OnDblClickVideoLayer) c->OnDblClickVideoLayer(c, LayerIndex);
}

void TTimeLineLayerVideoLayers::DoAddClick() {
  if (TTimeLineEx* c = Control(); c && c->OnDblClickHintFrame && c->OnAddVideoLayerClick)
    c->OnAddVideoLayerClick(c, Layers);
}

// ---- Painting ----

void TTimeLineLayerVideoLayers::PaintVideoLinks(TBitmap32& Buffer) { TTimeLineLayerLayers::PaintLinks(Buffer); }

void TTimeLineLayerVideoLayers::Paint(TBitmap32& Buffer) {
  if (Buffer.Empty()) return;
  const TClipRectGuard guard(Buffer);
  TTimeLineBlock* b = Parent();
  TTimeLineEx* c = Control();
  const int32_t w = Buffer.Width();
  const int32_t h = Buffer.Height();
  const int32_t rulerBottom = b ? b->LayerTime->Top + b->LayerTime->Height() : 0;
  // Keeps the painting below the ruler and above the last 11 rows of the buffer. The guard
  // restores the caller's clip area on return.
  Buffer.SetClipRect(TRect(0, rulerBottom + 1, w, h - 11));
  // Calls the common lane painting directly and passes over the base lane's own Paint, whose steps
  // are arranged differently below. It runs even when there is no layer list.
  TTimeLineLayer::Paint(Buffer);
  if (!b || !c || !Layers) return;
  const TRect content(VlContentLeft, rulerBottom + 1, w, h - 12);
  Buffer.SetClipRect(content);
  FillDropTarget(Buffer, mmFrameVideoLayer, mmNewVideoLayer);
  // The overlay lane's link lines pass through this lane on their way to the clip lane.
  Buffer.SetClipRect(TRect(VlContentLeft, std::max(rulerBottom + 1, Top), w, h - 12));
  b->LayerLayers->PaintLinks(Buffer);
  Buffer.SetClipRect(content);
  PaintVideoLinks(Buffer);
  // Bars come after the link lines and so cover them where they cross.
  PaintBars(Buffer);
}

// Paints one bar into Rect, which may differ from the entry's own rectangle. ClipLeft keeps the
// drawing right of the header and below the ruler; without it those limits don't apply. The steps
// paint over one another, so their order matters, and each step that narrows the clip area sets it
// back for the next.
void TTimeLineLayerVideoLayers::PaintLayer(int32_t VisibleIndex, TBitmap32& Buffer, const TRect& Rect, bool ClipLeft) {
  if (VisibleIndex < 0 || VisibleIndex >= static_cast<int32_t>(FVisibleLayers.size())) return;
  const TClipRectGuard guard(Buffer);
  TLayerDrawInfo& e = FVisibleLayers[static_cast<size_t>(VisibleIndex)];
  // Emptied before the early returns, so a bar whose volume line isn't drawn keeps no stale
  // points; PaintVolumeLine fills it again.
  e.VolumeLinePoints.clear();
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  TVideoLayerTrack* t = Layers ? Layers->GetVideoLayer(e.Index) : nullptr;
  const bool held = b && b->FMouseDown;
  // 1. The frame.
  TRect R = Rect;
  if (ClipLeft) R.Left = std::max(R.Left, VlContentLeft);
  THitTestInfoLayer hover;
  // The returned state picks the colours below: 1 for the pointer over the bar, 2 for pressed, and
  // otherwise normal. It also fills hover, which the icon steps need.
  const uint8_t state = PaintRowFrame(VisibleIndex, t && t->Select(), Buffer, R, hover);
  if (!t || !c || !b) return;
  const TRect C = Buffer.ClipRect();
  const int32_t rulerBottom = b->LayerTime->Top + b->LayerTime->Height();
  // 2. The inner frame.
  const TRect inner(R.Left + 4, R.Top + 3, R.Right - 4, R.Bottom);
  int32_t a = 0;
  const TBitmap32* cap = ArrowLayerDrawer.NormalDrawer.BitmapLeft();
  // The inner frame is drawn when its two end pictures and a middle of the same width fit.
  // Otherwise a stays 0 and the contents move closer to the edges.
  if (cap && !cap->Empty() && 3 * cap->Width() < inner.Width() - 4) {
    ArrowLayerDrawer.Draw(inner, Buffer, state);
    a = cap->Width();
  }
  // 3. Everything else is clipped to the inner area.
  const TRect area3 =
      IntersectRects(C, TRect(inner.Left + a, ClipLeft ? rulerBottom + 1 : inner.Top, inner.Right - 4,
                           ClipLeft ? Buffer.Height() - 12 : Rect.Bottom));
  Buffer.SetClipRect(area3);
  // 4. Thumbnails.
  const TBitmap32* preview = t->BitmapPreview && !t->BitmapPreview->Empty() ? t->BitmapPreview.get() : nullptr;
  // With no thumbnail drawn, the icon buttons are placed from the left end of the contents.
  int32_t lastRight = inner.Left + a;
  if (preview) {
    const TRect area = a > 0 ? TRect(inner.Left + a + 4, inner.Top + 1, inner.Right - a - 4, Rect.Bottom - 34)
                             : TRect(inner.Left + 2, inner.Top + 1, inner.Right - 2, Rect.Bottom - 34);
    const int32_t pw = preview->Width();
    const int32_t ph = preview->Height();
    const int32_t cellTop = area.Top + (area.Height() - ph) / 2;
    // This count ignores the 6-pixel gaps, so it can be too high but not too low; the break inside
    // the loop does the real stopping. The preview isn't empty here, so pw is above 0.
    const int32_t n = std::max(area.Width(), 0) / pw;
    for (int32_t k = 0; k <= n; ++k) {
      const int32_t left = area.Left + k * (pw + 6);
      // In an area 200 pixels wide with 60-pixel pictures, cells start at 0, 66, 132 and 198. The
      // last has 2 visible pixels and is still drawn; less than that ends the row.
      const int32_t visible = std::min(left + pw, area.Right) - left;
      if (visible < 2) break;
      const TRect cell(left, cellTop, left + pw, cellTop + ph + 1);
      TRect frame(cell.Left - 1, cell.Top - 1, std::min(cell.Right + 1, inner.Right), cell.Bottom + 1);
      if (ClipLeft) frame.Top = std::max(frame.Top, rulerBottom + 1);
      Buffer.SetClipRect(IntersectRects(area3, frame));
      Buffer.FillRectS(cell, 0xFF000000);
      // A cut-off cell shows the middle of the picture and not its left part: with 20 of 60 pixels
      // visible the picture is shifted 20 to the left. The clip area set above hides the rest.
      const int32_t x = visible < pw ? left + (visible - pw) / 2 : left;
      Buffer.Draw(x, cell.Top, *preview);
      Buffer.FrameRectS(frame, FColorBorderPreview);
      lastRight = left + visible;
      if (SingleImagePreview) break;
    }
    Buffer.SetClipRect(area3);
  }
  // 5. Icon buttons from the last thumbnail leftwards.
  if (preview) {
    // The crop icon follows the layer's crop setting and is brought up to date here, before the
    // buttons are painted.
    t->SetCropIconVisible(t->CropInfo.FApply);
    PaintIconButtons(Buffer, *t, std::min(lastRight, inner.Right), inner.Top + 1, R.Left + 2, hover);
  }
  // 6. The title.
  const int32_t pw = preview ? preview->Width() : 0;
  // On very narrow bars the title is left out. With a preview it starts 5 pixels after the first
  // thumbnail's width.
  if (static_cast<int64_t>(inner.Width()) + pw >= 24) {
    Buffer.SetClipRect(IntersectRects(area3, TRect(inner.Left + a + 2, inner.Top + 7, inner.Right, Rect.Bottom - 7)));
    PaintBarTitle(Buffer, FileNamePart(t->VideoFileName), inner.Left + a + 2 + (pw > 0 ? pw + 5 : 0), inner.Top,
                  47 - 3 * (Link() ? 1 : 0), state);
    Buffer.SetClipRect(area3);
  }
  // 7. The waveform.
  const bool muteShown = t->IconsVisible[iiMute];
  // 27 pixels high, from 30 to 3 above the bar's bottom, in line with the sound area used by
  // EntryHit.
  const TRect band(ClipLeft ? std::max(Rect.Left + 1, VlContentLeft) : Rect.Left + 1, Rect.Bottom - VlPointBand,
                   Rect.Right - 1, Rect.Bottom - 3);
  if (t->WavePaintData && !t->WavePaintData->IsEmpty()) {
    const TColor32 color = muteShown    ? ColorTrackWaveMute
                           : state == 1 ? ColorTrackWaveMove
                           : state == 2 ? ColorTrackWaveDown
                                        : ColorTrackWaveNormal;
    // This writes to the layer itself: a speed of 0 is replaced by 1 before the waveform is drawn,
    // so painting can change the layer's data.
    if (t->Speed() == 0) t->SetSpeed(1);
    const bool changeCutting = held && FLastHitTestInfo.IsCut() && FLastHitTestInfo.LayerIndex >= 0 && t->Select();
    t->WavePaintData->PaintWaveData(Buffer, *t, color, band, 2, false, VolumeControlMain, 0,
                                    TimeLinePixelsPerSecond * Scale(), changeCutting, t->GainVolume);
  }
  // 8. The volume line and its points; the points sit on the entry's rectangle, a picture drawn
  // elsewhere takes them along.
  if ((!c->DrawVolumePointOnlySelectTrack() || t->Select()) && !e.SoundMarkers.empty()) {
    // Works on a copy, because EntryHit tests the pointer against the entry's own markers, which
    // must stay at the entry's place.
    TArraySoundMarkerInfo markers = e.SoundMarkers;
    for (TSoundMarkerInfo& m : markers) m.P = TPoint(m.P.X + Rect.Left - e.Rect.Left, m.P.Y + Rect.Top - e.Rect.Top);
    const TColor32 line = state == 1 ? FColorSoundLineMove : state == 2 ? FColorSoundLineDown : FColorSoundLineNormal;
    // The line and points are kept 2 pixels inside the waveform band.
    Buffer.SetClipRect(IntersectRects(area3, TRect(band.Left + 2, band.Top + 2, band.Right - 2, band.Bottom - 2)));
    PaintVolumeLine(Buffer, markers, Rect.Left, Rect.Right, line, e.VolumeLinePoints);
    PaintVolumeMarkers(Buffer, markers, band.Left, band.Right, SoundMarkerBitmap);
    Buffer.SetClipRect(area3);
  }
  // 9. The mute icon at the band's left.
  if (muteShown && !c->Icon(iiMute).Empty()) {
    const int32_t top = band.Top + (band.Height() - 16) / 2;
    PaintIconCell(Buffer, TRect(band.Left + 4, top, band.Left + 20, top + 16), c->Icon(iiMute),
                  hover.IsBtnEffect == btnMute);
  }
  // 10. The veil of an inactive layer.
  Buffer.SetClipRect(C);
  if (t->Inactive) Buffer.FillRectTS(Rect, 0x60FFFFFF);
}

void TTimeLineLayerVideoLayers::PaintEmptyHint(TBitmap32& Buffer) {
  TTimeLineEx* c = Control();
  if (!c || !Layers) return;
  const TRect text = PaintHintText(Buffer, c->HintVideoLayers);
  // The icon hangs on the text's position, so without a visible text it isn't drawn either.
  if (!IconNewVisible || text.IsEmpty() || c->Icon(iiNew).Empty()) return;
  TBitmap32 icon;
  icon.FromImage(c->Icon(iiNew).Graphic());
  icon.SetDrawMode(dmBlend);
  Buffer.Draw(text.Right + 5, text.Top - icon.Height() / 2, icon);
}

// Draws the mark showing where a dragged or incoming layer would land. The position comes from the
// magnet first, then from the drop target found among the bars, and last from the drag window or
// pointer.
void TTimeLineLayerVideoLayers::PaintMovingMarker(TBitmap32& Buffer) {
  TTimeLineBlock* b = Parent();
  TTimeLineEx* c = Control();
  if (!b || !c || Buffer.Empty()) return;
  TBitmap32* centre = SeparatorMoveDrawer.BitmapCenter();
  if (!centre || centre->Empty() || c->FrameList().Count() == 0) return;
  const TMovingMode mode = b->MovingMode;
  const bool inLane = b->MovingPos.Y >= Top && b->MovingPos.Y <= Top + Height();
  bool wanted = (mode == mmVideoLayer && FLastHitTestInfo.VisibleIndex >= 0) || mode == mmNewVideoLayer ||
                mode == mmFrameVideoLayer;
  // For a frame dragged from a component the host decides through SelectedSlidesIsVideo; without
  // that handler no mark is shown.
  if (mode == mmFrameFromComponent) wanted = c->SelectedSlidesIsVideo && c->SelectedSlidesIsVideo() && inLane;
  if (!wanted) return;
  const int32_t rulerBottom = b->LayerTime->Top + b->LayerTime->Height();
  TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
  const bool shown = form && form->isVisible();
  const TPoint formClient = form ? ToClient(TPoint(form->x(), form->y())) : TPoint(b->MovingPos.X, Top);
  int32_t x = 0, y1 = 0, y2 = 0;
  const TTrackMovingInfo found = GetIndexLayerForMovingPos();
  if (b->UseMagneticTracks && b->FMagneticState == 1) {
    // The magnet's position is 64 bits wide and is limited before the cast. Half the int32 range
    // leaves room for the additions and subtractions made in drawing.
    x = static_cast<int32_t>(std::clamp<int64_t>(b->FMagneticPosOld, INT32_MIN / 2, INT32_MAX / 2));
    y1 = formClient.Y;
    y2 = y1 + VlRowHeight;
  } else if (found.Index >= 0) {
    // An existing bar as target puts the mark at its right edge, over the full height of that bar.
    x = found.Rect.Right;
    y1 = found.Rect.Top;
    y2 = found.Rect.Bottom;
  } else {
    const bool follows = mode == mmFrameFromComponent || mode == mmVideoLayer || mode == mmFrameVideoLayer ||
                         mode == mmNewVideoLayer || Selected();
    x = follows ? (shown ? formClient.X : b->MovingPos.X) : c->FLastMouseMove.X;
    const bool incoming = mode == mmFrameVideoLayer || mode == mmNewLayer || mode == mmNewVideoLayer;
    // Something coming in from outside is marked no further right than the end of the last visible
    // clip, and no further left than the header.
    if (incoming && !b->LayerSlides->SlidesVisible().empty())
      x = std::max(std::min(x, b->LayerSlides->SlidesVisible().back().Rect.Right), TimeLineHeaderWidth);
    if (shown) {
      y1 = formClient.Y;
      if (mode == mmFrameFromComponent) y1 = std::max(y1, std::max(Top, rulerBottom + 1));
      y2 = y1 + VlRowHeight - 3;
    } else {
      const int32_t cy = c->FLastMouseMove.Y;
      // Without a drag window the pointer's height decides: above the ruler's lower edge there is
      // no mark, nor below this lane for a dragged video frame.
      if (cy < rulerBottom || (mode == mmFrameVideoLayer && cy > Top + Height())) return;
      y1 = std::max(Top - 1, rulerBottom);
      y2 = Top + Height() + 2;
    }
  }
  // Marks at the header's edge or with the pointer outside this lane are dropped, whichever way x
  // was found.
  if (x <= 89 || !inLane) return;
  if (!shown) {
    DrawMovingMarker(Buffer, x, y1, y2, false);
    return;
  }
  // With the drag window the separator's own picture is drawn, not stretched.
  const TClipRectGuard guard(Buffer);
  Buffer.SetClipRect(TRect(0, rulerBottom + 1, Buffer.Width(), Buffer.Height()));
  const int32_t hm = centre->Height();
  // Centres the picture on the row. With links shown the height is a fixed 71 pixels, so a picture
  // 31 high starts 20 below y1; otherwise the height found above is used.
  const int32_t y = Link() ? y1 + (VlRowHeight - 3 - hm) / 2 : y1 + (y2 - y1 - hm) / 2;
  Buffer.Draw(x - centre->Width() / 2, y, *centre);
}
