/*
 * Does the arithmetic of layer editing, without any state of its own: group dragging, clip turns
 * and start times of video layers, the volume bar and the animation browsers. For a group drag,
 * MakeGroupStep condenses the dragged layer's old and new rectangle into a step, which
 * FollowerPosition then applies to each other rectangle. The volume and browser conversions work
 * in opposite directions over the same scale or table, so a change to one direction needs the
 * matching change in the other.
 */
#include "engine/overlay/OverlayEditing.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "engine/timeline/TimeLineClasses.h"

TDragHandleKind DragHandleKind(int32_t Corner) {
  // Tested first because 5 also lies within 1 .. 9.
  if (Corner == 5) return TDragHandleKind::Move;
  if (Corner == 10) return TDragHandleKind::Rotate;
  if (Corner >= 1 && Corner <= 9) return TDragHandleKind::Resize;
  return TDragHandleKind::None;
}

// A zero Old gives infinity or NaN; the 1 returned then keeps a follower's size in that direction.
double SizeRatio(double New, double Old) {
  const double r = New / Old;
  return std::isfinite(r) ? r : 1.0;
}

TGroupStep MakeGroupStep(int32_t Corner, const TFloatRect& Old, float OldAngle, const TFloatRect& Now, float NowAngle) {
  TGroupStep S;
  S.Kind = DragHandleKind(Corner);
  S.Old = Old;
  S.Now = Now;
  switch (S.Kind) {
    case TDragHandleKind::Rotate:
      S.DAngle = double(NowAngle) - double(OldAngle);
      break;
    case TDragHandleKind::Resize:
      S.Rx = SizeRatio(double(Now.Right) - Now.Left, double(Old.Right) - Old.Left);
      S.Ry = SizeRatio(double(Now.Bottom) - Now.Top, double(Old.Bottom) - Old.Top);
      [[fallthrough]];
    case TDragHandleKind::Move:
      S.Dx = double(Now.Left) - Old.Left;
      S.Dy = double(Now.Top) - Old.Top;
      break;
    case TDragHandleKind::None:
      break;
  }
  return S;
}

TFloatRect FollowerPosition(const TGroupStep& S, const TFloatRect& Q) {
  const double W = double(Q.Right) - Q.Left, H = double(Q.Bottom) - Q.Top;
  switch (S.Kind) {
    case TDragHandleKind::Move:
      return TFloatRect(float(Q.Left + S.Dx), float(Q.Top + S.Dy), float(Q.Right + S.Dx), float(Q.Bottom + S.Dy));
    case TDragHandleKind::Rotate: {
      // Screen y grows downward; a positive angle turns counter-clockwise on the screen.
      const double cx = (double(S.Old.Left) + S.Old.Right) / 2, cy = (double(S.Old.Top) + S.Old.Bottom) / 2;
      const double u = (double(Q.Left) + Q.Right) / 2 - cx, v = (double(Q.Top) + Q.Bottom) / 2 - cy;
      const double a = S.DAngle / 180.0 * std::numbers::pi;
      // The follower's centre circles the dragged layer's old centre while its size stays. With
      // that centre at (100, 100), a follower centred at (200, 100) and DAngle 90, u is 100 and v
      // is 0, giving (100, 0): straight above.
      const double qx = cx + u * std::cos(a) + v * std::sin(a);
      const double qy = cy - u * std::sin(a) + v * std::cos(a);
      return TFloatRect(float(qx - W / 2), float(qy - H / 2), float(qx + W / 2), float(qy + H / 2));
    }
    case TDragHandleKind::Resize: {
      // Distances from the old corner are scaled and laid off from the new one: with both corners
      // at 100 and Rx 2, a left edge at 150 goes to 200 and a width of 40 becomes 80.
      const double l = S.Now.Left + S.Rx * (double(Q.Left) - S.Old.Left);
      const double t = S.Now.Top + S.Ry * (double(Q.Top) - S.Old.Top);
      return TFloatRect(float(l), float(t), float(l + S.Rx * W), float(t + S.Ry * H));
    }
    case TDragHandleKind::None:
      break;
  }
  return Q;
}

// Leaves a strip of 5 x Scale of the layer within the page and never changes its size. At scale 1,
// a layer 200 wide at left -300 ends at -100, so left becomes 5 - 200 = -195. The result is true
// only when L was moved.
bool KeepLayerOnPage(TFloatRect& L, const TFloatPoint& Scale, const TFloatPoint& Format) {
  const double W = double(L.Right) - L.Left, H = double(L.Bottom) - L.Top;
  const double mx = 5.0 * Scale.X, my = 5.0 * Scale.Y;
  const double FW = Format.X, FH = Format.Y;
  double top = L.Top, left = L.Left;
  if (!(top + H < my || left + W < mx || top > FH - my || left > FW - mx)) return false;
  // The top and left limits come second, so they win on a page too small to meet both.
  if (top + H < my) top = my - H;
  if (top > FH - my) top = FH - my;
  if (left + W < mx) left = mx - W;
  if (left > FW - mx) left = FW - mx;
  L = TFloatRect(float(left), float(top), float(left + W), float(top + H));
  return true;
}

// ---- Video layers ----

float VideoLayerAngleFromClipTurn(int32_t Rotation, float Current) {
  switch (Rotation) {
    case 90:
      return -90.0f;
    case 180:
      return 180.0f;
    case 270:
    case -90:
      return 90.0f;
    default:
      return Current;
  }
}

int32_t ClipTurnFromVideoLayerAngle(float Angle, int32_t MetaAngle, int32_t Current) {
  if (!std::isfinite(Angle)) return Current;
  switch (int64_t(std::lround(double(Angle)))) {
    case 90:
      return 270;
    case -90:
    case 270:
      return 90;
    case 180:
      return 180;
    case 0:
      // Angle 0 resets the turn only when MetaAngle is not 0; otherwise the clip keeps its current
      // turn.
      return MetaAngle != 0 ? 0 : Current;
    default:
      return Current;
  }
}

// Time starts running at the first selected video, and unselected clips after it still take up
// their length. With TimeUp 1000 and lengths 500 (selected), 300 (not) and 200 (selected), the
// starts are 1000 and 1800.
std::vector<TClipWalkStart> VideoLayerStarts(const std::vector<TClipWalkItem>& Clips, int64_t TimeUp) {
  std::vector<TClipWalkStart> Starts;
  int64_t T = TimeUp;
  for (size_t i = 0; i < Clips.size(); ++i) {
    const TClipWalkItem& C = Clips[i];
    const int64_t Length = std::max<int64_t>(0, C.CutLength);
    if (C.Selected && C.Video) {
      Starts.push_back({int32_t(i), T});
      T += Length;
    } else if (!Starts.empty()) {
      T += Length;
    }
  }
  return Starts;
}

// ---- The volume of a video layer ----

namespace {

int32_t VolumeBarClamp(double Position) {
  // The middle of the bar, 500, stands for 100 percent.
  if (!std::isfinite(Position)) return 500;
  return int32_t(std::clamp(std::nearbyint(Position), 0.0, 1000.0));
}

}  // namespace

// The lower half raises AudioVolume to 128, the upper half holds it there and raises the gain from
// 1 to 6. Position 250 gives 64, 0.5 and 50 percent; 700 gives 128, 3 and 300 percent.
TLayerVolume LayerVolumeFromBar(int32_t Position) {
  const int32_t p = std::clamp(Position, 0, 1000);
  TLayerVolume V;
  if (p <= 500) {
    V.AudioVolume = int32_t(std::nearbyint(p * 0.256));
    V.GainVolume = p / 500.0;
    V.Percent = p / 5.0;
  } else {
    V.AudioVolume = 128;
    V.GainVolume = (p - 500) / 100.0 + 1;
    V.Percent = V.GainVolume * 100;
  }
  return V;
}

int32_t LayerVolumeBarFromPercent(double Percent, double MaxValue) {
  if (!std::isfinite(Percent)) return 500;
  const double v = std::max(0.0, std::min(Percent, MaxValue));
  if (v <= 100) return VolumeBarClamp(v * 5);
  return VolumeBarClamp(std::nearbyint((v / 100 - 1) * 100) + 500);
}

int32_t LayerVolumeBarFromTrack(int32_t AudioVolume, double GainVolume) {
  const double g = std::isfinite(GainVolume) ? GainVolume : 1.0;
  // Up to gain 1 the position comes from AudioVolume alone (64 gives 250), above it from the gain
  // alone (3 gives 700).
  if (g <= 1) return VolumeBarClamp(AudioVolume / 128.0 * 500);
  return VolumeBarClamp(std::nearbyint((g - 1) * 100) + 500);
}

// ---- The animation browsers of the text and picture pages ----

namespace {

// Item n (from 1) of each browser and the one kind it shows.
constexpr TLayerAnimationType kInBrowserKinds[] = {
    atArrival,      atRollInRight,     atRollInLeft,         atRollInTop,      atRollInBottom,
    atRunLineHoriz, atRunLineVert,     atZoomIn,             atDrawByDirection, atStretchByDirection,
    atUnwrappingRoll, atRunLineDiag,   atMoveFromCorner,     atCharByCharIn};
// In both tables the place of a kind fixes its item number, so reordering changes what an item
// means. The letter-by-letter kind must stay last in the in-table, because the picture page hides
// it by shortening the count.
constexpr TLayerAnimationType kOutBrowserKinds[] = {
    atDeparture, atRollOutRight,     atRollOutLeft,         atRollOutTop,  atRollOutBottom,
    atZoomOut,   atEraseByDirection, atCompressByDirection, atFoldingRoll, atMoveToCorner};

// Kinds must stay below 32 for the shift to be defined.
constexpr uint32_t AnimationBit(TLayerAnimationType Kind) { return uint32_t(1) << uint32_t(Kind); }

template <size_t N>
int32_t BrowserItemOf(uint32_t Set, const TLayerAnimationType (&Kinds)[N], size_t Shown) {
  // An empty set is item 0; a set of several kinds, or of one not shown, matches no single bit and
  // ends as -1.
  if (Set == 0) return 0;
  for (size_t i = 0; i < std::min(N, Shown); ++i)
    if (Set == AnimationBit(Kinds[i])) return int32_t(i) + 1;
  return -1;
}

template <size_t N>
uint32_t AnimationOfItem(int32_t Item, const TLayerAnimationType (&Kinds)[N], size_t Shown) {
  // Item 0 and the -1 of an unmatched set both give the empty set.
  if (Item < 1 || size_t(Item) > std::min(N, Shown)) return 0;
  return AnimationBit(Kinds[Item - 1]);
}

// The picture page's in-animation browser has no letter-by-letter item.
size_t InBrowserShown(bool TextBrowser) { return std::size(kInBrowserKinds) - (TextBrowser ? 0 : 1); }

}  // namespace

int32_t AnimationInBrowserItem(uint32_t Set, bool TextBrowser) {
  return BrowserItemOf(Set, kInBrowserKinds, InBrowserShown(TextBrowser));
}

int32_t AnimationOutBrowserItem(uint32_t Set) {
  return BrowserItemOf(Set, kOutBrowserKinds, std::size(kOutBrowserKinds));
}

uint32_t AnimationOfInBrowserItem(int32_t Item, bool TextBrowser) {
  return AnimationOfItem(Item, kInBrowserKinds, InBrowserShown(TextBrowser));
}

uint32_t AnimationOfOutBrowserItem(int32_t Item) {
  return AnimationOfItem(Item, kOutBrowserKinds, std::size(kOutBrowserKinds));
}

// Items count from 1, so the number of kinds shown is also the last item.
int32_t AnimationBrowserLastItem(int32_t Browser) {
  switch (Browser) {
    case 0: return int32_t(InBrowserShown(true));
    case 2: return int32_t(InBrowserShown(false));
    case 1:
    case 3: return int32_t(std::size(kOutBrowserKinds));
    default: return 0;
  }
}

std::vector<TAnimationBrowserItem> AnimationBrowserItems(const QStringList& Names, int32_t LastIndex) {
  // A number this far past the table names no kind: it is listed with the stray names, so that a
  // name such as "99999.png" never makes that many items.
  constexpr int32_t Reach = 64;
  const int32_t Cap = std::max(LastIndex, 0) + Reach;
  std::vector<bool> Numbered;
  QStringList Stray;
  int32_t Highest = LastIndex;
  for (const QString& Name : Names) {
    if (!Name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) continue;
    const QString Base = Name.left(Name.size() - 4);
    bool IsNumber = false;
    const int32_t N = Base.toInt(&IsNumber);
    // Only the plain spelling of a number is its kind's picture ("07.png" or "+7.png" is not).
    if (IsNumber && N >= 0 && N <= Cap && Base == QString::number(N)) {
      if (size_t(N) >= Numbered.size()) Numbered.resize(size_t(N) + 1, false);
      Numbered[size_t(N)] = true;
      Highest = std::max(Highest, N);
    } else {
      Stray << Name;
    }
  }
  Stray.sort(Qt::CaseInsensitive);
  std::vector<TAnimationBrowserItem> Items;
  // Numbers up to Highest are listed even without a picture, flagged false. "2.png" and "07.png"
  // with LastIndex 3 give 0 .. 3, only 2 flagged true, then "07.png". Numbered may be shorter than
  // the list, hence the size test.
  for (int32_t i = 0; i <= Highest; ++i)
    Items.push_back({QString::number(i) + QStringLiteral(".png"), size_t(i) < Numbered.size() && Numbered[size_t(i)]});
  for (const QString& Name : Stray) Items.push_back({Name, true});
  return Items;
}
