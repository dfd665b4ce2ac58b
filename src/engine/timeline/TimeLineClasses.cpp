/*
 * Holds the editable contents of a time line: frames, music pieces laid end to end with silences
 * between them, and layers placed at absolute times on stacked levels, plus helpers for time text
 * and rectangle fitting. Each list owns its items through unique_ptr, while an item keeps a raw
 * pointer back to its list to report selection. Changes run through the lists, which hand out ids,
 * settle levels, move the last selected index and raise events so that listeners can redraw. Some
 * methods move items in or out silently, with no events or id handling, and leave that work to the
 * caller. Layer ids come from one counter shared by all layer lists, music ids from a counter
 * inside each list.
 */
#include "engine/timeline/TimeLineClasses.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <limits>

#include "engine/effects/Censorship.h"
#include "engine/timeline/TimeLineFramesPaint.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "platform/base/Conversions.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"

namespace tlclasses {

// Saturates instead of wrapping: 3000000000 becomes 2147483647. The setters below take int64_t, so
// an oversized request ends at the limit and does not change sign.
int32_t Sat32(int64_t V) {
  return static_cast<int32_t>(std::clamp<int64_t>(V, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

[[noreturn]] void RaiseListIndex(int64_t Index) {
  throw EListError(QStringLiteral("Индекс списка вне границ (%1)").arg(Index));
}

// Single selection within one list, shared by music pieces and layer tracks.
template <class TItem, class TList, class TGet>
void SetSingleSelect(TItem& Item, bool& Flag, TList* List, bool Value, TGet Get) {
  // Setting the current value again is a no-op: no event is raised and other items are not
  // touched.
  if (Value == Flag) return;
  if (List == nullptr) {
    Flag = Value;
    return;
  }
  // The index is dropped before anything else, so handlers that run while other items are being
  // deselected do not see a stale one.
  List->SetLastSelectIndex(-1);
  if (Value)
    for (int32_t I = 0; I < List->Count(); ++I) {
      TItem* Other = Get(I);
      // Re-enters this function with Value false, which skips the loop, so the recursion is one
      // level deep. Items that were selected raise OnUnSelect; the rest return at the equality
      // check.
      if (Other != &Item) Other->SetSelect(false);
    }
  Flag = Value;
  if (Value) {
    if (List->OnSelect) {
      // Set before OnSelect so that the handler can already read the index.
      List->SetLastSelectIndex(List->IndexOf(&Item));
      List->OnSelect(&Item);
    }
  } else if (List->OnUnSelect) {
    List->OnUnSelect(&Item);
  }
  // Flag refers to the item's own field and is read again because a handler may have deselected
  // the item meanwhile. This is also the one place that sets the index when OnSelect is not
  // assigned.
  if (Flag) List->SetLastSelectIndex(List->IndexOf(&Item));
}

// Compares addresses and does not dereference Item, so a pointer from another list simply gives
// -1.
template <class T>
int32_t IndexIn(const std::vector<std::unique_ptr<T>>& List, const void* Item) {
  for (size_t I = 0; I < List.size(); ++I)
    if (List[I].get() == Item) return static_cast<int32_t>(I);
  return -1;
}

// Moves the entry at OldIndex to NewIndex (both inside the list).
template <class T>
void MoveEntry(std::vector<std::unique_ptr<T>>& List, int32_t OldIndex, int32_t NewIndex) {
  auto Item = std::move(List[static_cast<size_t>(OldIndex)]);
  // Erasing first means NewIndex is the final position of the entry: moving 0 to 2 in A B C D
  // leaves B C D, then gives B C A D.
  List.erase(List.begin() + OldIndex);
  List.insert(List.begin() + NewIndex, std::move(Item));
}

void Raise(const TNotifyEvent& Event, TObject* Sender) {
  if (Event) Event(Sender);
}

QString SecondsText(int32_t Ms, int32_t Digits) {
  QString S = FloatToStrF(Ms / 1000.0, ffFixed, 8, Digits);
  // The formatted number follows the locale's decimal separator; the result must use a dot
  // everywhere. With zero digits there is no separator and P is -1.
  const int32_t P = static_cast<int32_t>(S.indexOf(DecimalSeparator()));
  if (P >= 0) S[P] = QLatin1Char('.');
  return S;
}

// The width is a minimum, so 5 gives "05" and 123 stays "123".
QString Pad2(int64_t V) { return QStringLiteral("%1").arg(V, 2, 10, QLatin1Char('0')); }
QString Pad3(int64_t V) { return QStringLiteral("%1").arg(V, 3, 10, QLatin1Char('0')); }

// Shared by all layer lists in the process. It is unsigned so that stepping past the top wraps
// instead of being a signed overflow.
std::atomic<uint32_t> LayerIdCounter{0};

int32_t LayerCounter() { return static_cast<int32_t>(LayerIdCounter.load(std::memory_order_relaxed)); }

// The counter follows an id it meets: ID >= counter -> low 32 bits of ID + 1.
void FeedLayerCounter(int64_t Id) {
  // With the counter at 5, id 9 moves it to 10 and id 3 leaves it alone, so ids handed out later
  // do not repeat a loaded one.
  if (Id >= LayerCounter())
    LayerIdCounter.store(static_cast<uint32_t>(static_cast<uint64_t>(Id)) + 1u, std::memory_order_relaxed);
}

}  // namespace tlclasses

using namespace tlclasses;

// ---- Class-less routines ----

TRect FitRectToAspect(const TRect& Bounds, int32_t W, int32_t H, uint8_t HAlign, uint8_t VAlign) {
  // A picture without a size has no aspect, so the whole box is returned; this also guards the
  // divisions below.
  if (W <= 0 || H <= 0) return Bounds;
  const double bw = Bounds.Width();
  const double bh = Bounds.Height();
  const double Aspect = static_cast<double>(W) / H;
  TRect R;
  // A picture wider than the box takes the full width and is centred vertically. 200x100 in a
  // 100x100 box has aspect 2 against 1, so the height is 50 and the result spans 25 to 75. The bh
  // test keeps a flat box out of the division.
  if (bh > 0 && Aspect > bw / bh) {
    const int64_t Hgt = Round(bw / Aspect);
    R.Left = Bounds.Left;
    R.Right = Bounds.Left + static_cast<int32_t>(bw);
    R.Top = Bounds.Top + static_cast<int32_t>(Round((bh - static_cast<double>(Hgt)) / 2));
    R.Bottom = R.Top + static_cast<int32_t>(Hgt);
  } else {
    const int64_t Wdt = Round(bh / (static_cast<double>(H) / W));
    R.Top = Bounds.Top;
    R.Bottom = Bounds.Top + static_cast<int32_t>(bh);
    R.Left = Bounds.Left + static_cast<int32_t>(Round((bw - static_cast<double>(Wdt)) / 2));
    R.Right = R.Left + static_cast<int32_t>(Wdt);
  }
  // Size is remembered before the edges move, so aligning shifts the rectangle without resizing
  // it.
  const int32_t RW = R.Width();
  const int32_t RH = R.Height();
  // 0 is left, 1 is right, and other values keep the centring from above. VAlign works the same
  // way with top and bottom: in the 100x100 example 0 gives 0 to 50 and 1 gives 50 to 100.
  if (HAlign == 0) {
    R.Left = Bounds.Left;
    R.Right = R.Left + RW;
  } else if (HAlign == 1) {
    R.Right = Bounds.Right;
    R.Left = R.Right - RW;
  }
  if (VAlign == 0) {
    R.Top = Bounds.Top;
    R.Bottom = R.Top + RH;
  } else if (VAlign == 1) {
    R.Bottom = Bounds.Bottom;
    R.Top = R.Bottom - RH;
  }
  return R;
}

QString MsToSecondsText(int32_t Ms, bool TwoDecimals) {
  // One decimal is enough for whole tenths: 1500 gives "1.5", while 1550 needs "1.55".
  return SecondsText(Ms, (TwoDecimals || Ms % 100 != 0) ? 2 : 1);
}

// Digits outside 0 to 18 are clamped, not refused.
QString MsToSecondsTextFixed(int32_t Ms, int32_t Digits) { return SecondsText(Ms, std::clamp(Digits, 0, 18)); }

// Leading units that are zero are left out: 5000 gives "5", 65000 gives "01:05", and 3661005 with
// milliseconds gives "01:01:01.005".
QString MsToClockText(int32_t Ms, bool WithMs) {
  const int64_t S = Ms / 1000;
  const int64_t R = static_cast<int64_t>(Ms) - 1000 * S;
  const int64_t H = S / 3600;
  const int64_t M = (S % 3600) / 60;
  const int64_t Sec = S % 60;
  QString T;
  if (H >= 1)
    T = Pad2(H) + QLatin1Char(':') + Pad2(M) + QLatin1Char(':') + Pad2(Sec);
  else if (M >= 1)
    T = Pad2(M) + QLatin1Char(':') + Pad2(Sec);
  else
    T = QString::number(Sec);
  if (WithMs) T += QLatin1Char('.') + Pad3(R);
  return T;
}

QString MsToRulerText(int64_t Ms, bool WithMs, bool WithHours, bool Pad) {
  const int64_t S = Ms / 1000;
  // Minutes wrap at 60 whether or not hours are shown, so 3661000 gives "01:01:01" with hours and
  // padding, but "01:01" with padding alone.
  const int64_t M = (S / 60) % 60;
  QString T = (Pad ? Pad2(M) : QString::number(M)) + QLatin1Char(':') + Pad2(S % 60);
  if (WithHours) T = (Pad ? Pad2(S / 3600) : QString::number(S / 3600)) + QLatin1Char(':') + T;
  if (WithMs) T += QLatin1Char('.') + Pad3(Ms % 1000);
  return T;
}

void DrawTextVCentered(TBitmap32& Bitmap, const TRect& Rect, const QString& Text, uint8_t Align, TColor32 Color) {
  // 0 is left, 1 is right and 2 is centred; a larger value draws nothing. Text bigger than Rect is
  // not clipped here and can start outside it.
  if (Align > 2) return;
  const int32_t Top = Rect.Top + (Rect.Height() - Bitmap.TextHeight(Text)) / 2;
  int32_t Left = Rect.Left;
  if (Align == 1)
    Left = Rect.Right - Bitmap.TextWidth(Text);
  else if (Align == 2)
    Left = Rect.Left + (Rect.Width() - Bitmap.TextWidth(Text)) / 2;
  Bitmap.RenderText(Left, Top, Text, 1, Color);
}

// The first serial is 1, which leaves 0 free to mean no serial. The atomic step gives concurrent
// callers different numbers.
uint64_t NewItemSerial() {
  static std::atomic<uint64_t> Last{0};
  return Last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// ---- TFrame ----

TFrame::TFrame(TFrameList* AParent)
    : Parent(AParent),
      WavePaintData(std::make_unique<TWavePaintData>()),
      VolumeMapControl(std::make_unique<TVolumeMapControl>()),
      Bitmap32(std::make_unique<TBitmap32>()) {}

TFrame::~TFrame() = default;

void TFrame::SetIsVideo(bool Value) {
  // Created on the first switch to video and kept when the flag is cleared, so switching back
  // reuses the same object.
  if (Value && !FramesPaintData) FramesPaintData = std::make_unique<TFramesPaintData>(this);
  FIsVideo = Value;
}

// A negative limit means there is no limit. The minimum is applied last and wins if the two
// conflict. With limits 500 and 10000, a request for 200 stores 500.
void TFrame::SetDuration(int64_t Value) {
  int32_t V = Sat32(Value);
  if (V == FDuration) return;
  if (FMaxDuration >= 0 && V >= FMaxDuration) V = FMaxDuration;
  if (FMinDuration >= 0 && V <= FMinDuration) V = FMinDuration;
  FDuration = V;
}

void TFrame::SetCutRight(int64_t Value) {
  int64_t V = Sat32(Value);
  if (V == FCutRight) return;
  // The right cut stays at least the minimum duration past the left one, computed in 64 bits so
  // the sum cannot overflow. With a left cut of 1000 and a minimum of 500, a request for 1200
  // becomes 1500.
  V = std::max<int64_t>(V, FMinDuration >= 0 ? int64_t{FCutLeft} + FMinDuration : int64_t{FCutLeft});
  // The maximum bounds the position of the right cut, not the length between the cuts, and being
  // applied last it overrides the minimum.
  if (FMaxDuration >= 0) V = std::min<int64_t>(V, FMaxDuration);
  FCutRight = Sat32(V);
}

void TFrame::SetCutLeft(int64_t Value) {
  int64_t V = Sat32(Value);
  if (V == FCutLeft) return;
  if (FMinDuration >= 0)
    V = std::min<int64_t>(V, int64_t{FCutRight} - FMinDuration);
  else if (V >= 0)
    V = std::min<int64_t>(V, FCutRight);
  else
    V = std::max<int64_t>(V, FMinDuration);
  V = std::max<int64_t>(V, FMinDuration);
  FCutLeft = Sat32(V);
}

void TFrame::SetEffectDuration(int64_t Value) {
  const int32_t V = Sat32(Value);
  if (V == FEffectDuration) return;
  FEffectDuration = std::max(V, FMinEffectDuration);
}

// Raising the minimum pulls a shorter effect up with it; lowering it leaves the effect duration as
// it is.
void TFrame::SetMinEffectDuration(int64_t Value) {
  const int32_t V = Sat32(Value);
  if (V == FMinEffectDuration) return;
  FMinEffectDuration = V;
  if (FEffectDuration < V) FEffectDuration = V;
}

void TFrame::SetSpeed(float Value) {
  if (Value == FSpeed) return;
  FSpeed = Value;
  // The icon marks any speed other than exactly 1.
  SetSpeedIconVisible(static_cast<double>(Value) != 1.0);
}

void TFrame::SetEffectIndex(int32_t Value) {
  if (Value == FEffectIndex) return;
  FEffectIndex = Value;
  // Raised after the new index is stored, and not at all when the index is unchanged.
  if (Parent) Raise(Parent->OnChangeEffectIndex, this);
}

void TFrame::SetBitmap32(const TBitmap32& Value) {
  // Copies into the bitmap the frame already owns, so pointers to that bitmap object stay valid.
  // The resampler is then set again on each assignment.
  Bitmap32->Assign(Value);
  Bitmap32->SetResampler(TResampler(TResamplerClass::TDraftResampler));
}

// Unlike music and layer tracks, a frame does not deselect its neighbours, so several frames can
// be selected at once. Any call also ends the effect selection, and selecting refreshes the last
// index even if the flag was already set.
void TFrame::SetSelect(bool Value) {
  const bool Changed = Value != FSelect;
  FSelect = Value;
  FSelectEffect = false;
  if (!Parent) return;
  if (Value) Parent->SetLastSelectIndex(Parent->IndexOf(this));
  if (Changed) Raise(FSelect ? Parent->OnSelect : Parent->OnUnSelect, this);
}

// Frame and effect selection move together here. Changed looks at the effect flag, so picking the
// effect of an already selected frame raises OnSelect again, while clearing raises no OnUnSelect.
void TFrame::SetSelectEffect(bool Value) {
  const bool Changed = Value != FSelectEffect;
  FSelect = Value;
  FSelectEffect = Value;
  if (!Parent) return;
  Parent->SetLastSelectIndex(Parent->IndexOf(this));
  if (FSelect && Changed) Raise(Parent->OnSelect, this);
}

int32_t TFrame::GetActualAudioFaderIn() const {
  const int64_t L = int64_t{FCutRight} - FCutLeft;
  // When both fades do not fit between the cuts, each gets half of that length whatever their
  // proportions: length 1000 with fades 800 and 600 gives 500 each.
  return L < int64_t{AudioFaderIn} + AudioFaderOut ? static_cast<int32_t>(L / 2) : AudioFaderIn;
}

int32_t TFrame::GetActualAudioFaderOut() const {
  const int64_t L = int64_t{FCutRight} - FCutLeft;
  // Must use the same test as GetActualAudioFaderIn, so that both fades shrink together and do not
  // overlap.
  return L < int64_t{AudioFaderIn} + AudioFaderOut ? static_cast<int32_t>(L / 2) : AudioFaderOut;
}

// ---- TFrameList ----

TFrameList::TFrameList() = default;
TFrameList::~TFrameList() = default;

TFrame* TFrameList::GetFrame(int32_t Index) const {
  return Index >= 0 && Index < Count() ? FList[static_cast<size_t>(Index)].get() : nullptr;
}

int32_t TFrameList::AddEmptyFrame() { return AddFrame(std::make_unique<TFrame>(this)); }

// Takes ownership and returns the new index, or -1 for null. Parent is not set here, so the frame
// keeps the one it was constructed with.
int32_t TFrameList::AddFrame(std::unique_ptr<TFrame> Frame) {
  if (!Frame) return -1;
  FList.push_back(std::move(Frame));
  return Count() - 1;
}

int32_t TFrameList::InsertEmptyFrame(int32_t Index) { return InsertFrame(Index, std::make_unique<TFrame>(this)); }

int32_t TFrameList::InsertFrame(int32_t Index, std::unique_ptr<TFrame> Frame) {
  if (!Frame) return -1;
  // An index at or past the end appends, while a negative one throws.
  if (Index >= Count()) return AddFrame(std::move(Frame));
  if (Index < 0) RaiseListIndex(Index);
  FList.insert(FList.begin() + Index, std::move(Frame));
  return Index;
}

bool TFrameList::DelFrame(int32_t Index) {
  if (Index < 0 || Index >= Count()) return false;
  FList.erase(FList.begin() + Index);
  return true;
}

bool TFrameList::DelFrame(const TFrame* Frame) { return DelFrame(IndexOf(Frame)); }

bool TFrameList::MoveFrame(int32_t OldIndex, int32_t NewIndex) {
  if (OldIndex < 0 || OldIndex >= Count() || OldIndex == NewIndex) return false;
  // The target is clamped, so a move past either end lands on the first or last place.
  MoveEntry(FList, OldIndex, std::clamp(NewIndex, 0, Count() - 1));
  return true;
}

int32_t TFrameList::IndexOf(const TFrame* Frame) const { return IndexIn(FList, Frame); }

void TFrameList::Clear() { FList.clear(); }

// Hands the frames to the caller and leaves the list empty. Their Parent pointers still lead to
// this list.
std::vector<std::unique_ptr<TFrame>> TFrameList::ClearWithoutFree() { return std::exchange(FList, {}); }

void TFrameList::SetLastSelectIndex(int32_t Value) {
  FLastSelectIndex = Value;
  Raise(OnChangeSelectIndex, this);
}

// ---- TMusicTrack ----

TMusicTrack::TMusicTrack(TTrackList* AParent)
    : Parent(AParent),
      WavePaintData(std::make_unique<TWavePaintData>()),
      VolumeMapControl(std::make_unique<TVolumeMapControl>()) {
  Clear();
}

TMusicTrack::~TMusicTrack() = default;

// Resets content to defaults but leaves ID, LoadFull and Parent alone. The selection flag is
// written directly, so no selection events are raised.
void TMusicTrack::Clear() {
  FileName.clear();
  Title.clear();
  Duration = CutBegin = CutEnd = SilenceDuration = MaxDurationForWaveData = 0;
  FaderIn = FaderOut = 0;
  Mute = false;
  VolumeTrack = 100;
  PaintX = PaintW = 0;
  IsFullShow = false;
  FSelect = false;
  WavePaintData->Clear();
  VolumeMapControl->Clear();
}

void TMusicTrack::Assign(const TMusicTrack* Track) {
  if (!Track) {
    Clear();
    return;
  }
  // The id is copied too, so the copy shares it until a list gives it a new one. Parent is not
  // copied.
  ID = Track->ID;
  FileName = Track->FileName;
  Title = Track->Title;
  Duration = Track->Duration;
  CutBegin = Track->CutBegin;
  CutEnd = Track->CutEnd;
  SilenceDuration = Track->SilenceDuration;
  MaxDurationForWaveData = Track->MaxDurationForWaveData;
  FaderIn = Track->FaderIn;
  FaderOut = Track->FaderOut;
  Mute = Track->Mute;
  VolumeTrack = Track->VolumeTrack;
  PaintX = Track->PaintX;
  PaintW = Track->PaintW;
  IsFullShow = Track->IsFullShow;
  LoadFull = Track->LoadFull;
  WavePaintData->Assign(Track->WavePaintData.get());
  VolumeMapControl->Assign(Track->VolumeMapControl.get());
  // Goes through the setter, and last, so handlers of this track's own list see the copied fields.
  SetSelect(Track->FSelect);
}

// Two pieces are equal when they play the same cut of the same file after the same silence; id,
// title, volume and fades are ignored.
bool TMusicTrack::EqualsTrack(const TMusicTrack* Track) const {
  return Track && Track->FileName == FileName && Track->CutBegin == CutBegin && Track->CutEnd == CutEnd &&
         Track->SilenceDuration == SilenceDuration;
}

bool TMusicTrack::IsEmpty() const {
  // Asks the file system on each call with a non-empty name, so a piece turns empty when its file
  // disappears. A cut shorter than 4 also counts as empty.
  return FileName.isEmpty() || !QFileInfo::exists(FileName) || CutEnd - CutBegin < 4;
}

// Follows the frame rule: fades that do not fit together each become half of the cut.
int64_t TMusicTrack::GetActualFaderIn() const {
  const int64_t L = CutEnd - CutBegin;
  return L < int64_t{FaderIn} + FaderOut ? L / 2 : FaderIn;
}

int64_t TMusicTrack::GetActualFaderOut() const {
  const int64_t L = CutEnd - CutBegin;
  return L < int64_t{FaderIn} + FaderOut ? L / 2 : FaderOut;
}


void TMusicTrack::SetSelect(bool Value) {
  TTrackList* L = Parent;
  // L may be null: SetSingleSelect returns before calling the getter in that case.
  SetSingleSelect(*this, FSelect, L, Value, [L](int32_t I) { return L->GetTrack(I); });
}

// ---- TTrackList ----

TTrackList::TTrackList() = default;

// Clear raises events, so handlers can still be called with this list as sender while it is being
// destroyed.
TTrackList::~TTrackList() { Clear(false, false); }

TMusicTrack* TTrackList::GetTrack(int32_t Index) const {
  return Index >= 0 && Index < Count() ? FList[static_cast<size_t>(Index)].get() : nullptr;
}

int32_t TTrackList::IndexOf(const TMusicTrack* Track) const { return IndexIn(FList, Track); }

TMusicTrack* TTrackList::FindTrack(int32_t Id) const {
  for (const auto& T : FList)
    if (T->ID == Id) return T.get();
  return nullptr;
}

void TTrackList::SetLastSelectIndex(int32_t Value) {
  FLastSelectIndex = Value;
  Raise(OnChangeSelectIndex, this);
}

// A new id is the counter plus one, while a kept id pushes the counter past itself. From 0,
// keeping id 7 sets the counter to 8 and the next generated id is 9. The unsigned casts make the
// increment wrap without signed overflow.
void TTrackList::TakeId(TMusicTrack& Track, bool GenerateID) {
  if (GenerateID) {
    FIdCounter = static_cast<int32_t>(static_cast<uint32_t>(FIdCounter) + 1u);
    Track.ID = FIdCounter;
  } else if (Track.ID >= FIdCounter) {
    FIdCounter = static_cast<int32_t>(static_cast<uint32_t>(Track.ID) + 1u);
  }
}

// Brings the counter up to date for tracks that entered through PlaceTrack, which does not touch
// ids.
void TTrackList::CountStoredIds() {
  for (const std::unique_ptr<TMusicTrack>& T : FList)
    if (T) TakeId(*T, false);
}

// Ownership passes to the list, and Parent is redirected here, so a track taken from another list
// reports to this one.
int32_t TTrackList::AddTrack(std::unique_ptr<TMusicTrack> Track, bool GenerateID) {
  if (!Track) return -1;
  TakeId(*Track, GenerateID);
  Track->Parent = this;
  FList.push_back(std::move(Track));
  Raise(OnInvalidateComponent, this);
  return Count() - 1;
}

bool TTrackList::InsertTrack(int32_t Index, std::unique_ptr<TMusicTrack> Track, bool GenerateID) {
  if (!Track) return false;
  if (GenerateID) TakeId(*Track, true);
  Index = std::max(Index, 0);
  if (Index >= Count()) return AddTrack(std::move(Track), GenerateID) >= 0;
  Track->Parent = this;
  FList.insert(FList.begin() + Index, std::move(Track));
  Raise(OnInvalidateComponent, this);
  return true;
}

bool TTrackList::MoveTrack(int32_t OldIndex, int32_t NewIndex) {
  if (OldIndex < 0 || OldIndex >= Count()) return false;
  // A bad source index is answered with false, but a bad target throws.
  if (NewIndex < 0 || NewIndex >= Count()) RaiseListIndex(NewIndex);
  MoveEntry(FList, OldIndex, NewIndex);
  if (FList[static_cast<size_t>(NewIndex)]->Select()) SetLastSelectIndex(NewIndex);
  return true;
}

bool TTrackList::DelTrack(int32_t Index, bool Selection) {
  if (Index < 0 || Index >= Count()) return false;
  FList.erase(FList.begin() + Index);
  SetLastSelectIndex(-1);
  Raise(OnInvalidateComponent, this);
  if (Selection)
    if (TMusicTrack* T = GetTrack(std::min(Index, Count() - 1))) T->SetSelect(true);
  return true;
}

bool TTrackList::DelTrackItem(const TMusicTrack* Track, bool Selection) { return DelTrack(IndexOf(Track), Selection); }

void TTrackList::Clear(bool ClearParams, bool ClearParamsForRecords) {
  FList.clear();
  SetLastSelectIndex(-1);
  Raise(OnInvalidateComponent, this);
  // The second flag matters only together with the first: it decides whether fades start out
  // disabled.
  if (ClearParams) {
    Volume = 100;
    FadersStart = 3000;
    FadersEnd = 3000;
    FadersEnabled = !ClearParamsForRecords;
  }
}

std::vector<std::unique_ptr<TMusicTrack>> TTrackList::ClearWithoutFree() { return std::exchange(FList, {}); }

// Silent removal: no events, and the last selected index is left for the caller to settle.
// TakeTrack is the variant that reports.
std::unique_ptr<TMusicTrack> TTrackList::ExtractTrack(int32_t Index) {
  if (Index < 0 || Index >= Count()) return nullptr;
  std::unique_ptr<TMusicTrack> T = std::move(FList[static_cast<size_t>(Index)]);
  FList.erase(FList.begin() + Index);
  return T;
}

// Silent counterpart of ExtractTrack: no id handling and no events. An index equal to Count
// appends.
void TTrackList::PlaceTrack(int32_t Index, std::unique_ptr<TMusicTrack> Track) {
  if (!Track) return;
  Track->Parent = this;
  Index = std::clamp(Index, 0, Count());
  FList.insert(FList.begin() + Index, std::move(Track));
}

bool TTrackList::TakeTrack(int32_t Index, std::unique_ptr<TMusicTrack>& Out) {
  // Out is overwritten even on failure, when it becomes null and whatever it held is destroyed.
  Out = ExtractTrack(Index);
  if (!Out) return false;
  SetLastSelectIndex(-1);
  Raise(OnInvalidateComponent, this);
  return true;
}

// The snapshot holds order, silences and selection, with plain pointers that own nothing. Cut
// positions are not part of it.
TTrackList::TState TTrackList::SaveState() const {
  TState S;
  for (const auto& T : FList) {
    S.Tracks.push_back(T.get());
    S.Silences.push_back(T->SilenceDuration);
    S.Selects.push_back(T->FSelect);
  }
  S.LastSelectIndex = FLastSelectIndex;
  return S;
}

// Rebuilds the saved order from the tracks still in the list plus those in Loose, matched by
// address. If A B C was saved, the list is now A C D and Loose holds B, the result is A B C and D
// is destroyed with the leftovers. Fields are set directly, so no events are raised.
void TTrackList::RestoreState(const TState& State, std::vector<std::unique_ptr<TMusicTrack>> Loose) {
  std::vector<std::unique_ptr<TMusicTrack>> held = std::exchange(FList, {});
  for (auto& T : Loose) held.push_back(std::move(T));
  for (size_t I = 0; I < State.Tracks.size(); ++I) {
    auto It = std::find_if(held.begin(), held.end(), [&](const auto& T) { return T.get() == State.Tracks[I]; });
    // A saved track found in neither place is skipped, and the rest keep their order.
    if (It == held.end()) continue;
    std::unique_ptr<TMusicTrack> T = std::move(*It);
    held.erase(It);
    T->Parent = this;
    T->SilenceDuration = State.Silences[I];
    T->FSelect = State.Selects[I];
    FList.push_back(std::move(T));
  }
  FLastSelectIndex = State.LastSelectIndex;
}

void TTrackList::Assign(const TTrackList* TrackList, bool GenerateID) {
  // The list is emptied before copying, so the source has to be a different list.
  Clear(true, false);
  if (!TrackList) return;
  Volume = TrackList->Volume;
  FadersEnabled = TrackList->FadersEnabled;
  FadersStart = TrackList->FadersStart;
  FadersEnd = TrackList->FadersEnd;
  for (const auto& Src : TrackList->FList) {
    auto T = std::make_unique<TMusicTrack>(this);
    T->Assign(Src.get());
    AddTrack(std::move(T), GenerateID);
  }
}

// Time at which the sound of a piece starts, its own silence included. If piece 0 has silence 100
// and length 1000 and piece 1 has silence 200, piece 1 starts at 1300. An index at or past Count
// gives the total length; a negative one throws.
int64_t TTrackList::GetOffsetTimeTrack(int32_t Index) const {
  if (Index < 0) RaiseListIndex(Index);
  int64_t T = 0;
  const int32_t N = std::min(Index, Count());
  for (int32_t I = 0; I < N; ++I) T += FList[static_cast<size_t>(I)]->SilenceDuration + FList[static_cast<size_t>(I)]->GetCutDuration();
  if (Index < Count()) T += FList[static_cast<size_t>(Index)]->SilenceDuration;
  return T;
}

int64_t TTrackList::GetAllTimeLength(bool WithSilence) const {
  int64_t T = 0;
  for (const auto& P : FList) T += P->GetCutDuration() + (WithSilence ? P->SilenceDuration : 0);
  return T;
}

int32_t TTrackList::GetTrackIndexToInterval(int64_t TimeBgn, int64_t TimeEnd) const {
  int64_t Pos = 0;
  for (int32_t I = 0; I < Count(); ++I) {
    const TMusicTrack& T = *FList[static_cast<size_t>(I)];
    const int64_t S = Pos + T.SilenceDuration;
    const int64_t E = S + T.GetCutDuration();
    // Only the sounding part counts, and both ranges exclude their end. With pieces at 0 to 1000
    // and 1500 to 2500, the interval 1000 to 1500 lies in the silence and gives -1.
    if ((S < TimeBgn && TimeBgn < E) || (S >= TimeBgn && S < TimeEnd)) return I;
    Pos = E;
  }
  return -1;
}

// Finds the last piece that has finished by Time. With pieces ending at 1000 and 2500, time 1200
// gives 0 and time 999 gives -1.
int32_t TTrackList::GetLastIndex(int64_t Time) const {
  if (FList.empty() || Time < FList[0]->SilenceDuration) return -1;
  int64_t Pos = 0;
  int32_t Last = -1;
  for (int32_t I = 0; I < Count(); ++I) {
    const TMusicTrack& T = *FList[static_cast<size_t>(I)];
    Pos += T.SilenceDuration + T.GetCutDuration();
    if (Pos <= Time) Last = I;
  }
  return Last;
}

// Cuts the interval out and closes the gap. A is the first piece touched and B its start; N is the
// first piece reaching beyond TimeEnd and C its start. For pieces 0-1000, 1000-2000 and 2000-3000
// and the interval 500-2500, the first keeps its first 500, the second goes and the third loses
// its first 500, leaving 1000 in total.
void TTrackList::DeleteTracksToInterval(int64_t TimeBgn, int64_t TimeEnd) {
  int32_t A = -1, N = -1;
  int64_t B = 0, C = 0, Pos = 0;
  for (int32_t I = 0; I < Count(); ++I) {
    const TMusicTrack& T = *FList[static_cast<size_t>(I)];
    const int64_t S = Pos + T.SilenceDuration;
    const int64_t E = S + T.GetCutDuration();
    Pos = E;
    if ((S < TimeEnd && TimeEnd < E) || S >= TimeEnd) {
      // One piece around the whole interval: it is both F and N, the caller should have split it.
      if (S < TimeBgn) return;
      N = I;
      C = S;
      break;
    }
    if (A < 0 && ((S < TimeBgn && TimeBgn < E) || (S >= TimeBgn && E <= TimeEnd))) {
      A = I;
      B = S;
    }
  }
  if (A >= 0 && B < TimeBgn) {
    TMusicTrack& F = *FList[static_cast<size_t>(A)];
    // The piece began before the interval, so it keeps TimeBgn - B of its length. Moving A on then
    // saves it from the deletion below.
    F.CutEnd = F.CutBegin + TimeBgn - B;
    ++A;
  }
  if (N >= 0) {
    TMusicTrack& T = *FList[static_cast<size_t>(N)];
    if (C < TimeEnd) {
      // The interval ends inside this piece: its covered head is cut off and it joins the previous
      // piece without silence.
      T.CutBegin += TimeEnd - C;
      T.SilenceDuration = 0;
    } else {
      // The interval ends in the silence before this piece, so the uncovered rest stays: a start
      // at 2600 and an end at 2500 leave 100.
      T.SilenceDuration = C - TimeEnd;
    }
  }
  if (A >= 0)
    for (int32_t I = (N >= 0 ? N : Count()) - 1; I >= A; --I) DelTrack(I, false);
}

// ---- Layer tracks ----

void ResetLayerIdCounter() { LayerIdCounter.store(0, std::memory_order_relaxed); }

TLayerTrack::TLayerTrack(TlayersList* AParent) : Parent(AParent), BitmapPreview(std::make_unique<TBitmap32>()) {
  Clear();
}

TLayerTrack::~TLayerTrack() = default;

// ID, Level and Parent survive, and no selection events are raised.
void TLayerTrack::Clear() {
  Title.clear();
  CutBegin = CutEnd = 0;
  PaintX = PaintW = 0;
  FSelect = false;
  IsFullShow = false;
  FArrPlxData.clear();
}

void TLayerTrack::ClearPlxData() {
  for (TPlxRec& R : FArrPlxData) R.LayerXML.clear();
  FArrPlxData.clear();
}

void TLayerTrack::Assign(const TLayerTrack* LayerTrack) {
  if (!LayerTrack) {
    Clear();
    return;
  }
  ID = LayerTrack->ID;
  Title = LayerTrack->Title;
  CutBegin = LayerTrack->CutBegin;
  CutEnd = LayerTrack->CutEnd;
  // Copies the records, but the PlxLayer pointers in them lead to the same objects as in the
  // source. Level is not copied at all.
  FArrPlxData = LayerTrack->FArrPlxData;
  PaintX = LayerTrack->PaintX;
  PaintW = LayerTrack->PaintW;
  IsFullShow = LayerTrack->IsFullShow;
  SetSelect(LayerTrack->FSelect);
}

// Returns the index of the new record. Duplicates are not checked, and the searches below return
// the first match.
int64_t TLayerTrack::AddPlxLayer(int64_t PlxID, TPlxLayer* PlxLayer) {
  TPlxRec R;
  R.PlxID = PlxID;
  R.PlxLayer = PlxLayer;
  FArrPlxData.push_back(R);
  return PlxCount() - 1;
}

// Returns the index the record had, or -1 if it was not found. The record is removed, but the
// object it points to is not deleted.
int64_t TLayerTrack::DelPlxLayer(const TPlxLayer* PlxLayer) {
  const int64_t I = PlxLayerFind(PlxLayer);
  if (I >= 0) FArrPlxData.erase(FArrPlxData.begin() + I);
  return I;
}

int64_t TLayerTrack::PlxLayerFind(const TPlxLayer* PlxLayer) const {
  for (size_t I = 0; I < FArrPlxData.size(); ++I)
    if (FArrPlxData[I].PlxLayer == PlxLayer) return static_cast<int64_t>(I);
  return -1;
}

int64_t TLayerTrack::GetPlxLayerIndexFromID(int64_t PlxID) const {
  for (size_t I = 0; I < FArrPlxData.size(); ++I)
    if (FArrPlxData[I].PlxID == PlxID) return static_cast<int64_t>(I);
  return -1;
}

TPlxLayer* TLayerTrack::GetPlxLayerFromID(int64_t PlxID) const {
  const int64_t I = GetPlxLayerIndexFromID(PlxID);
  return I >= 0 ? FArrPlxData[static_cast<size_t>(I)].PlxLayer : nullptr;
}

int64_t TLayerTrack::GetPlxIDFromIndex(int64_t Index) const {
  // An index out of range gives -1, so -1 should not be used as a real id.
  return Index >= 0 && Index < PlxCount() ? FArrPlxData[static_cast<size_t>(Index)].PlxID : -1;
}

TPlxLayer* TLayerTrack::GetPlxLayerFromIndex(int64_t Index) const {
  return Index >= 0 && Index < PlxCount() ? FArrPlxData[static_cast<size_t>(Index)].PlxLayer : nullptr;
}

void TLayerTrack::SetPlxLayerToIndex(int64_t Index, TPlxLayer* Value) {
  if (Index >= 0 && Index < PlxCount()) FArrPlxData[static_cast<size_t>(Index)].PlxLayer = Value;
}

PPlxRec TLayerTrack::GetPlxRecFromIndex(int64_t Index) {
  // Points into the vector, so adding or deleting records can invalidate it; do not keep it across
  // such calls.
  return Index >= 0 && Index < PlxCount() ? &FArrPlxData[static_cast<size_t>(Index)] : nullptr;
}

PPlxRec TLayerTrack::FirtsPlxRec() { return GetPlxRecFromIndex(0); }

void TLayerTrack::SetSelect(bool Value) {
  TlayersList* L = Parent;
  SetSingleSelect(*this, FSelect, L, Value, [L](int32_t I) { return L->GetLayer(I); });
}

TVideoLayerTrack::TVideoLayerTrack(TlayersList* AParent)
    : TLayerTrack(AParent),
      WavePaintData(std::make_unique<TWavePaintData>()),
      VolumeMapControl(std::make_unique<TVolumeMapControl>()) {}

TVideoLayerTrack::~TVideoLayerTrack() = default;

void TVideoLayerTrack::SetSpeed(float Value) {
  FSpeed = Value;
  // There is no check for an unchanged value here, so the icon state is refreshed on every call.
  SetSpeedIconVisible(static_cast<double>(Value) != 1.0);
}

void TVideoLayerTrack::Assign(const TVideoLayerTrack* LayerTrack) {
  if (!LayerTrack) {
    // A null source resets the common and audio fields; the video file fields and the speed stay
    // as they are.
    TLayerTrack::Clear();
    AudioFaderIn = AudioFaderOut = 0;
    Mute = false;
    AudioVolume = 128;
    GainVolume = 1.0;
    WavePaintData->Clear();
    VolumeMapControl->Clear();
    return;
  }
  // The common part ends by setting the selection, so an OnSelect handler can run before the audio
  // fields below are copied.
  TLayerTrack::Assign(LayerTrack);
  AudioFaderIn = LayerTrack->AudioFaderIn;
  AudioFaderOut = LayerTrack->AudioFaderOut;
  Mute = LayerTrack->Mute;
  AudioVolume = LayerTrack->AudioVolume;
  GainVolume = LayerTrack->GainVolume;
  VolumeMapControl->Assign(LayerTrack->VolumeMapControl.get());
  WavePaintData->Assign(LayerTrack->WavePaintData.get());
}

// Both fades become half of the cut when their sum exceeds it, the same rule as for music pieces.
int64_t TVideoLayerTrack::GetActualFaderIn() const {
  const int64_t L = CutEnd - CutBegin;
  return L < int64_t{AudioFaderIn} + AudioFaderOut ? L / 2 : AudioFaderIn;
}

int64_t TVideoLayerTrack::GetActualFaderOut() const {
  const int64_t L = CutEnd - CutBegin;
  return L < int64_t{AudioFaderIn} + AudioFaderOut ? L / 2 : AudioFaderOut;
}

// ---- TlayersList ----

TlayersList::TlayersList(void*) {}

TlayersList::~TlayersList() { Clear(); }

TLayerTrack* TlayersList::GetLayer(int32_t Index) const {
  return Index >= 0 && Index < Count() ? FList[static_cast<size_t>(Index)].get() : nullptr;
}

TVideoLayerTrack* TlayersList::GetVideoLayer(int32_t Index) const {
  // Null means either an index out of range or a layer that is not a video one.
  return dynamic_cast<TVideoLayerTrack*>(GetLayer(Index));
}

int32_t TlayersList::IndexOf(const TLayerTrack* Layer) const { return IndexIn(FList, Layer); }

void TlayersList::SetLastSelectIndex(int32_t Value) {
  FLastSelectIndex = Value;
  Raise(OnChangeSelectIndex, this);
}

int64_t TlayersList::GetNextID() {
  // fetch_add returns the old value, so one is added to get the new counter: from 0 the first id
  // is 1.
  return static_cast<int32_t>(LayerIdCounter.fetch_add(1, std::memory_order_relaxed) + 1u);
}

int32_t TlayersList::GetMaxLevel() const {
  int32_t M = 0;
  for (const auto& T : FList) M = std::max(M, T->Level);
  return M;
}

int64_t TlayersList::GetAllTimeLength() const {
  int64_t M = 0;
  // Layers sit at absolute times and may run in parallel, so the length is the latest end, not a
  // sum.
  for (const auto& T : FList) M = std::max(M, T->CutEnd);
  return M;
}

// Returns the first other layer on the given level that shares time with T, which may or may not
// be in the list itself. A CheckLevel of -1 stands for T's own level.
int32_t TlayersList::GetOverlayLayerLevelFirstIndex(const TLayerTrack* T, int32_t CheckLevel) const {
  if (!T) return -1;
  for (int32_t I = 0; I < Count(); ++I) {
    const TLayerTrack* O = FList[static_cast<size_t>(I)].get();
    if (O == T) continue;
    if (CheckLevel == -1) CheckLevel = T->Level;
    if (O->Level != CheckLevel) continue;
    // The tests cover T starting inside O, T ending inside O, and T enclosing O. Touching ends do
    // not overlap: 0-1000 and 1000-2000 can share a level.
    if ((O->CutBegin <= T->CutBegin && T->CutBegin < O->CutEnd) ||
        (O->CutBegin < T->CutEnd && T->CutEnd <= O->CutEnd) ||
        (T->CutBegin <= O->CutBegin && T->CutEnd >= O->CutEnd))
      return I;
  }
  return -1;
}

void TlayersList::LayerLevelAutoCorrect(TLayerTrack* LayerTrack) {
  if (!LayerTrack) return;
  // Taken before the climb: one level above the highest is bound to be free, so the loop stops
  // there at the latest. If levels 0 and 1 are both busy at that time, a layer from level 0 ends
  // on 2.
  const int32_t M = GetMaxLevel();
  if (GetOverlayLayerLevelFirstIndex(LayerTrack, -1) == -1) return;
  do {
    ++LayerTrack->Level;
  } while (GetOverlayLayerLevelFirstIndex(LayerTrack, -1) != -1 && LayerTrack->Level <= M);
}

void TlayersList::TakeIds(TLayerTrack& Track, bool GenerateID) {
  if (GenerateID) {
    Track.ID = GetNextID();
    // A layer with a new id also loses its plx records, so their ids are not repeated. Callers
    // that need the records must keep the ids.
    Track.FArrPlxData.clear();
    return;
  }
  FeedLayerCounter(Track.ID);
  // The record ids feed the same counter as the layer ids, so a later layer id does not repeat one
  // of them.
  if (Track.IsComplex())
    for (const TPlxRec& R : Track.FArrPlxData) FeedLayerCounter(R.PlxID);
}

int32_t TlayersList::AddLayer(std::unique_ptr<TLayerTrack> LayerTrack, bool GenerateID, int32_t& OverlayIdx) {
  if (!LayerTrack) return -1;
  TakeIds(*LayerTrack, GenerateID);
  LayerTrack->Parent = this;
  const int32_t M = GetMaxLevel();
  // Also the caller's answer: it ends as -1 when the layer fits on its own or another existing
  // level, and keeps the index of the first colliding layer when a new top level had to be opened.
  OverlayIdx = GetOverlayLayerLevelFirstIndex(LayerTrack.get(), -1);
  if (OverlayIdx != -1) {
    ++LayerTrack->Level;
    // With one layer on level 0 in the way, M is 0, the new layer goes to 1 and the loop is not
    // entered, so OverlayIdx stays 0.
    while (LayerTrack->Level <= M) {
      if (GetOverlayLayerLevelFirstIndex(LayerTrack.get(), -1) == -1) {
        OverlayIdx = -1;
        break;
      }
      ++LayerTrack->Level;
    }
  }
  TLayerTrack* T = LayerTrack.get();
  FList.push_back(std::move(LayerTrack));
  // Selecting has to follow the push: IndexOf would not find the layer earlier. The raw pointer is
  // needed because the unique_ptr was moved from.
  T->SetSelect(true);
  Raise(OnInvalidateComponent, this);
  return Count() - 1;
}

// Like AddLayer but without the overlap search, so the layer keeps its level even if it collides
// there.
int32_t TlayersList::AddLayerKeepLevel(std::unique_ptr<TLayerTrack> LayerTrack, bool GenerateID) {
  if (!LayerTrack) return -1;
  TakeIds(*LayerTrack, GenerateID);
  LayerTrack->Parent = this;
  TLayerTrack* T = LayerTrack.get();
  FList.push_back(std::move(LayerTrack));
  T->SetSelect(true);
  Raise(OnInvalidateComponent, this);
  return Count() - 1;
}

bool TlayersList::InsertLayer(int32_t Index, std::unique_ptr<TLayerTrack> LayerTrack, bool GenerateID,
                              int32_t& OverlayIdx) {
  if (!LayerTrack) return false;
  if (GenerateID) LayerTrack->ID = GetNextID();
  Index = std::max(Index, 0);
  if (Index >= Count()) return AddLayer(std::move(LayerTrack), GenerateID, OverlayIdx) >= 0;
  TLayerTrack* T = LayerTrack.get();
  T->Parent = this;
  OverlayIdx = -1;
  for (int32_t I = 0; I < Count(); ++I) {
    const TLayerTrack* O = FList[static_cast<size_t>(I)].get();
    if (O->Level != T->Level) continue;
    // Here touching ends do count as a collision, unlike in GetOverlayLayerLevelFirstIndex: 0-1000
    // and 1000-2000 collide. OverlayIdx is the position before the insertion.
    if ((O->CutBegin <= T->CutBegin && T->CutBegin <= O->CutEnd) ||
        (O->CutBegin <= T->CutEnd && T->CutEnd <= O->CutEnd) ||
        (T->CutBegin < O->CutBegin && T->CutEnd > O->CutEnd)) {
      OverlayIdx = I;
      break;
    }
  }
  FList.insert(FList.begin() + Index, std::move(LayerTrack));
  if (OverlayIdx != -1) {
    // Makes room by lifting all layers above T's level by one, then T takes the emptied level.
    // With T colliding on level 0 and another layer on 1, that layer goes to 2 and T to 1.
    for (const auto& O : FList)
      if (O.get() != T && O->Level >= T->Level + 1) ++O->Level;
    ++T->Level;
  }
  Raise(OnInvalidateComponent, this);
  return true;
}

bool TlayersList::MoveLayer(int32_t OldIndex, int32_t NewIndex) {
  if (OldIndex < 0 || OldIndex >= Count()) return false;
  if (NewIndex < 0 || NewIndex >= Count()) RaiseListIndex(NewIndex);
  MoveEntry(FList, OldIndex, NewIndex);
  if (FList[static_cast<size_t>(NewIndex)]->Select()) SetLastSelectIndex(NewIndex);
  return true;
}

TLayerTrack* TlayersList::FindLayerTrackByID(int64_t ID) const {
  for (const auto& T : FList)
    if (T->ID == ID) return T.get();
  return nullptr;
}

// Unlike DelTrack, this does not select a neighbour afterwards.
bool TlayersList::DelLayer(int32_t Index) {
  if (Index < 0 || Index >= Count()) return false;
  FList.erase(FList.begin() + Index);
  SetLastSelectIndex(-1);
  Raise(OnInvalidateComponent, this);
  return true;
}

bool TlayersList::DelLayerItem(const TLayerTrack* LayerTrack) { return DelLayer(IndexOf(LayerTrack)); }

// Does not reset the shared id counter; ResetLayerIdCounter does that separately.
void TlayersList::Clear() {
  FList.clear();
  SetLastSelectIndex(-1);
  Raise(OnInvalidateComponent, this);
}

std::vector<std::unique_ptr<TLayerTrack>> TlayersList::ClearWithoutFree() { return std::exchange(FList, {}); }

void TlayersList::Assign(const TlayersList* Source, bool GenerateID) {
  Clear();
  if (!Source) return;
  for (const auto& Src : Source->FList) {
    std::unique_ptr<TLayerTrack> T;
    // The concrete type decides how to copy, so a video layer stays a video layer. A plain
    // TLayerTrack copy would lose its sound and file fields.
    if (const auto* V = dynamic_cast<const TVideoLayerTrack*>(Src.get())) {
      auto VT = std::make_unique<TVideoLayerTrack>(this);
      VT->Assign(V);
      // A copy plays the same video: what the track's own Assign leaves to its owner.
      VT->VideoPostcard = V->VideoPostcard;
      VT->VideoFileName = V->VideoFileName;
      VT->VideoMaxDuration = V->VideoMaxDuration;
      VT->VideoCutBgn = V->VideoCutBgn;
      VT->VideoCutEnd = V->VideoCutEnd;
      VT->AudioDelayRelativeToVideo = V->AudioDelayRelativeToVideo;
      VT->EffectsData = V->EffectsData;
      VT->SetSpeed(V->Speed());
      VT->AudioStreamCount = V->AudioStreamCount;
      T = std::move(VT);
    } else {
      T = std::make_unique<TLayerTrack>(this);
      T->Assign(Src.get());
    }
    int32_t Overlay = -1;
    // Levels are worked out anew here, in source order, because the track's Assign does not carry
    // Level over.
    AddLayer(std::move(T), GenerateID, Overlay);
  }
}

// Adds silently, with no id, level, selection or event handling; together with ExtractLayer it
// moves a layer between lists untouched except for Parent.
int32_t TlayersList::AppendLayer(std::unique_ptr<TLayerTrack> LayerTrack) {
  if (!LayerTrack) return -1;
  LayerTrack->Parent = this;
  FList.push_back(std::move(LayerTrack));
  return Count() - 1;
}

std::unique_ptr<TLayerTrack> TlayersList::ExtractLayer(int32_t Index) {
  if (Index < 0 || Index >= Count()) return nullptr;
  auto T = std::move(FList[static_cast<size_t>(Index)]);
  FList.erase(FList.begin() + Index);
  return T;
}
