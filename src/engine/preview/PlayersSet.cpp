// TPlayers: the set's creation and destruction, its lookups, the storyboard's time mapping and the
// settings it passes to its slots.
#include <QObject>
#include <QTimer>

#include "engine/preview/Players.h"
#include "engine/preview/PlayersInternal.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "platform/base/MainThread.h"

namespace {

// The span of an item in its own source time, ms: a video's cut, the others' duration. An item of no
// known kind has an empty span (and is reported).
void SetItemSpan(const TVideoItem& Item, int64_t& Begin, int64_t& End) {
  switch (Item.TypeItem) {
    case tiVideo:
      Begin = Item.CutBegin;
      End = static_cast<const TVideoItemFile&>(Item).CutEnd;
      return;
    case tiPhoto:
    case tiSlide:
    case tiTitle:
      Begin = 0;
      End = Item.Duration;
      return;
    default:
      PlayersLogE(QStringLiteral("Несуществующее значение VideoItem.TypeItem"));
      Begin = End = 0;
  }
}

// Storyboard time is source time divided by this speed: a cut of 10,000 ms at speed 2 takes 5,000
// ms of the storyboard.
double SetItemSpeed(const TVideoItem& Item) { return EffectiveSpeed(Item.UpdateVideo.SpeedVideo); }

}  // namespace

// ---- Creation and destruction ----

TPlayers::TPlayers(QWidget* Parent, IStoryboard* TimeLine) : FParent(Parent), FTimeLine(TimeLine) {
  // Made before the slots and timers because it is the timers' parent and the context that
  // OnUiThread posts to.
  FPostContext = std::make_unique<QObject>();
  FMaskFolder = PlayersDefaultMaskFolder();
  for (int32_t i = 0; i < 3; ++i) {
    _FFPlayers[size_t(i)] = std::make_unique<TPlayerContext>(Parent, this, i);
    TPlayerContext& Slot = *_FFPlayers[size_t(i)];
    for (TPlayerCustom* P : Slot.Players()) {
      SetHandlersOn(P);
      // The frame hook is set once: the players read it on their own threads.
      P->SetOnVideoHook([this](TObject* Sender, QImage& ABitmap, int64_t APTS, bool& AUpdate) {
        PlayerVideoHookEvent(Sender, ABitmap, APTS, AUpdate);
      });
      P->SetVideoHook(true);
      P->SetVideoFilters(QString());
    }
  }
  FTimerSeek = new QTimer(FPostContext.get());
  FTimerSeek->setInterval(100);
  QObject::connect(FTimerSeek, &QTimer::timeout, FPostContext.get(), [this] { TimerSeekTimer(); });
  FTimerPlay = new QTimer(FPostContext.get());
  FTimerPlay->setInterval(50);
  QObject::connect(FTimerPlay, &QTimer::timeout, FPostContext.get(), [this] { TimerPlayTimer(); });
  FItemCount = StoryboardCount();
  // The seek thread object is given this set, so it is made last, when the slots, the timers and
  // the item count are in place.
  FSeekTherad = std::make_unique<TSeekTherad>(this);
}

// The order matters: the seek thread ends first, then the timers, the loads and the players, and
// the slots are destroyed only after that.
TPlayers::~TPlayers() {
  // Set first, so that a time-mapping loop still running gives up at its next item.
  FStop = true;
  if (FSeekTherad) FSeekTherad->Stop();
  try {
    FTimerSeek->stop();
    FTimerPlay->stop();
    // No load reopens a player and no hook of a player runs once the slots go.
    for (auto& Slot : _FFPlayers) Slot->CancelLoad();
    // The players of all three slots are stopped while the whole set still exists, so a callback
    // raised by the stop can still look up any slot.
    for (auto& Slot : _FFPlayers) {
      Slot->PlayerNew()->Stop(true);
      if (TPlayerOld* Old = Slot->PlayerOld()) Old->Stop(true);
    }
  } catch (...) {
  }
  for (auto& Slot : _FFPlayers) Slot.reset();
  // Goes after the slots, and takes both timers with it as their parent.
  FPostContext.reset();
}

// Connects state, position, open and open-failed events. The frame hook is left out because the
// players read it on their own threads, so its callers set it separately.
void TPlayers::SetHandlersOn(TPlayerCustom* Player) {
  if (!Player) return;
  Player->SetOnState([this](TObject* Sender, TPlayState APlayState) { PlayerStateEvent(Sender, APlayState); });
  Player->SetOnPosition([this](TObject* Sender, int64_t APTS) { PlayerPositionEvent(Sender, APTS); });
  Player->SetOnFileOpen([this](TObject* Sender, int64_t ADuration, int32_t AFrameWidth, int32_t AFrameHeight,
                               int32_t& AScreenWidth, int32_t& AScreenHeight) {
    PlayerFileOpenEvent(Sender, ADuration, AFrameWidth, AFrameHeight, AScreenWidth, AScreenHeight);
  });
  Player->SetOnOpenFailed([this](TObject* Sender) { PlayerOpenFailedEvent(Sender); });
}

void TPlayers::SetDefProcEvents() {
  for (auto& Slot : _FFPlayers)
    for (TPlayerCustom* P : Slot->Players()) {
      SetHandlersOn(P);
      // The frame hook of a player that is not stopped is still the set's (nothing here replaces it).
      if (P->PlayState() == psStop)
        P->SetOnVideoHook([this](TObject* Sender, QImage& ABitmap, int64_t APTS, bool& AUpdate) {
          PlayerVideoHookEvent(Sender, ABitmap, APTS, AUpdate);
        });
    }
}

// Must be called after the storyboard gains, loses or reorders items: the workers use the stored
// count and the slots' item copies, not the storyboard itself.
void TPlayers::StoryboardChanged() {
  FItemCount = StoryboardCount();
  for (auto& Slot : _FFPlayers) Slot->RefreshItemCopy();
}

// On the main thread the call has finished when this returns. From another thread it is posted, so
// the caller must not count on its effect yet, and whatever the call captures must outlive the
// caller.
void TPlayers::OnUiThread(std::function<void()> Call) {
  if (IsMainThread())
    Call();
  else
    PostToMainThread(FPostContext.get(), std::move(Call));
}

void TPlayers::RaiseChangeFilePlayIndex(int32_t Index) {
  if (OnChangeFilePlayIndex) OnChangeFilePlayIndex(Index);
}

// Null without a storyboard, for an index out of range and for a frame without an item, so callers
// may pass an unchecked index such as -1.
TVideoItem* TPlayers::ItemAt(int32_t Index) const {
  if (!FTimeLine || Index < 0 || Index >= FTimeLine->FrameList().Count()) return nullptr;
  const TFrame* F = FTimeLine->FrameList().GetFrame(Index);
  return F ? F->DataPointer : nullptr;
}

int32_t TPlayers::StoryboardCount() const { return FTimeLine ? FTimeLine->FrameList().Count() : 0; }

// The item's volume scaled by its envelope, as a whole number. Without an envelope or a player,
// the item's volume is used alone.
int32_t TPlayers::ItemPlayerVolume(int32_t ItemIndex, TPlayerCustom* Player) const {
  const TVideoItem* Item = ItemAt(ItemIndex);
  if (!Item) return 0;
  double V = Item->Volume;
  const TFrame* F = FTimeLine->FrameList().GetFrame(ItemIndex);
  if (F && F->VolumeMapControl && Player) {
    const int64_t PTS = Player->CurrentPTS();
    // The envelope takes milliseconds and gives a percentage, while the player counts in
    // microseconds. Volume 80 with the envelope at 50 gives 40. A player with no position yet is
    // read at the envelope's start.
    V = V * F->VolumeMapControl->GetVolume(PTS == PlayersNoPTS ? 0 : PTS / 1000) / 100.0;
  }
  return std::clamp(PlayersRound(V), 0, 128);
}

QString TPlayers::MaskFolder() const {
  std::lock_guard<std::mutex> L(FMaskFolderLock);
  return FMaskFolder;
}

void TPlayers::SetMaskFolder(const QString& Value) {
  std::lock_guard<std::mutex> L(FMaskFolderLock);
  FMaskFolder = Value;
}

// ---- Lookups ----

TPlayerContext* TPlayers::GetPlayerContext(int32_t Index) const {
  return Index >= 0 && Index < 3 ? _FFPlayers[size_t(Index)].get() : nullptr;
}

// Compares with the player each slot is using now, main slot first. A slot's idle players are not
// found here; SlotOfSender finds those.
TPlayerContext* TPlayers::GetPlayerContext(const TObject* Player) const {
  if (!Player) return nullptr;
  if (TPlayerContext* Main = MainPlayerContext(); Main && Main->FPlayer() == Player) return Main;
  for (const auto& Slot : _FFPlayers)
    if (Slot->FPlayer() == Player) return Slot.get();
  return nullptr;
}

// Two slots may hold the same item; the main one then wins.
TPlayerContext* TPlayers::GetPlayerContextByItem(const TVideoItem* VideoItem) const {
  if (!VideoItem) return nullptr;
  if (TPlayerContext* Main = MainPlayerContext(); Main && Main->VideoItem() == VideoItem) return Main;
  for (const auto& Slot : _FFPlayers)
    if (Slot->VideoItem() == VideoItem) return Slot.get();
  return nullptr;
}

// The locks last as long as the returned vector, so the caller must keep it for the whole time the
// clip's readers have to stay out. The vector is empty when no image player shows the item.
std::vector<std::unique_lock<std::mutex>> TPlayers::HoldClipReaders(const TVideoItem* VideoItem) const {
  std::vector<std::unique_lock<std::mutex>> Held;
  if (!VideoItem) return Held;
  for (const auto& Slot : _FFPlayers)
    if (TPlayerImage* Img = Slot ? Slot->PlayerImage() : nullptr; Img && Img->Item() == VideoItem)
      Held.push_back(Img->HoldClipReaders());
  return Held;
}

int32_t TPlayers::GetPlayerIndex(const TObject* Player) const {
  if (!Player) return -1;
  for (int32_t i = 0; i < 3; ++i) {
    TPlayerCustom* P = _FFPlayers[size_t(i)]->FPlayer();
    if (PlayersIsPlayer(Player, P)) return i;
  }
  return -1;
}

// A stopped slot has the index -1, so asking for -1 can find a slot instead of failing.
int32_t TPlayers::GetPlayerIndexToFrameIndex(int32_t FrameIndex) const {
  for (int32_t i = 0; i < 3; ++i)
    if (_FFPlayers[size_t(i)]->IndexVideo() == FrameIndex) return i;
  return -1;
}

// Null when nothing is playing or the last item is. The slots are used in a ring: after slot 2
// comes slot 0.
TPlayerContext* TPlayers::GetNextPlayerContext() const {
  const int32_t File = FFilePlayIndex.load(), Main = FMainPlayerIndex.load();
  if (File < 0 || File >= StoryboardCount() - 1 || Main < 0 || Main > 2) return nullptr;
  return _FFPlayers[size_t((Main + 1) % 3)].get();
}

// Unlike GetNextPlayerContext, this accepts a play index of -1, for which the next item is the
// first one.
TPlayerCustom* TPlayers::GetNextPlayer() const {
  const int32_t Main = FMainPlayerIndex.load();
  if (Main < 0 || Main > 2 || FFilePlayIndex.load() + 1 >= StoryboardCount()) return nullptr;
  return _FFPlayers[size_t((Main + 1) % 3)]->FPlayer();
}

QImage TPlayers::CurrentFrame() const {
  TPlayerCustom* P = MainPlayer();
  return P ? P->CurrentFrame() : QImage();
}

// Events may come from any player of a slot, not just the one in use, so ownership is tested. The
// null test covers the time when the slots are still being made or are being destroyed.
TPlayerContext* TPlayers::SlotOfSender(const TObject* Sender) const {
  for (const auto& Slot : _FFPlayers)
    if (Slot && Slot->OwnsPlayer(Sender)) return Slot.get();
  return nullptr;
}

TPlayerCustom* TPlayers::MainPlayer() const {
  TPlayerContext* Main = MainPlayerContext();
  return Main ? Main->FPlayer() : nullptr;
}

// ---- Time mapping ----

int32_t TPlayers::GetFrameIndexFromPTS(int64_t APTS) const {
  // APTS is storyboard time in microseconds. The result is -1 when no item fits and also inside
  // the transition to the next item, where two items share the time. With an item at 0 lasting
  // 10,000 ms at speed 1 and a transition of 2,000 ms, 5,000,000 gives that item and 8,500,000
  // gives -1.
  const int32_t Count = StoryboardCount();
  if (APTS == 0) return Count > 0 ? 0 : -1;
  // With a cut index set, the items before it are left out of the search.
  const int32_t Cut = FrameCutIndex.load();
  const int32_t Start = Cut < 0 ? 0 : Cut;
  for (int32_t i = Start; i < Count; ++i) {
    if (FStop.load()) return -1;
    const TVideoItem* Item = ItemAt(i);
    if (!Item) continue;
    int64_t Begin, End;
    SetItemSpan(*Item, Begin, End);
    const double Speed = SetItemSpeed(*Item);
    const double Span = double(End - Begin);
    const bool Last = i == Count - 1;
    // The first item that ends after APTS is the one. The last item also takes every later time,
    // and it has no transition to exclude.
    if (Item->time_offset_us + Span * 1000 / Speed > double(APTS) || Last) {
      if (!Last && double(APTS) > Item->time_offset_us + (Span - Item->Transition.Duration) * 1000 / Speed) return -1;
      return i;
    }
  }
  return -1;
}

// Turns storyboard time into an item and a position in its source, both in microseconds. Both
// results stay -1 when no item is found or the set is stopping. For a video at offset 4,000,000
// cut from 2,000 to 8,000 ms at speed 2, the time 5,000,000 gives 1,000,000 * 2 + 2,000,000 =
// 4,000,000.
void TPlayers::TimeToCurrentPTS(int64_t Time, int32_t& IndexVideo, int64_t& PTS) const {
  IndexVideo = -1;
  PTS = -1;
  const int32_t Count = StoryboardCount();
  const int32_t Cut = FrameCutIndex.load();
  const int32_t Start = Cut < 0 ? 0 : Cut;
  for (int32_t i = Start; i < Count; ++i) {
    if (FStop.load()) return;
    const TVideoItem* Item = ItemAt(i);
    if (!Item) continue;
    int64_t Begin, End;
    SetItemSpan(*Item, Begin, End);
    const double Speed = SetItemSpeed(*Item);
    // The item at the cut index is accepted whatever the time is, so a position is found in that
    // item even when the time lies past its end.
    if (Item->time_offset_us + double(End - Begin) * 1000 / Speed > double(Time) || i == Count - 1 ||
        i == Cut) {
      IndexVideo = i;
      PTS = PlayersTrunc64(double(Time - Item->time_offset_us) * Speed) + Begin * 1000;
      // A time past the end stops at the end of the video's cut.
      if (Item->TypeItem == tiVideo) PTS = std::min(PTS, End * 1000);
      return;
    }
  }
}

// The reverse of TimeToCurrentPTS for the main player. In that method's example, a player at
// 4,000,000 gives 2,000,000 - 1,000,000 past the cut's start, so 5,000,000 on the storyboard.
int64_t TPlayers::Position() const {
  const int32_t Main = FMainPlayerIndex.load(), File = FFilePlayIndex.load();
  if (Main < 0 || File < 0 || File >= StoryboardCount()) return 0;
  const TVideoItem* Item = ItemAt(File);
  TPlayerCustom* P = MainPlayer();
  if (!Item) return 0;
  const int64_t Base = Item->time_offset_us;
  const double Speed = SetItemSpeed(*Item);
  int64_t Begin = 0, Length;
  if (Item->TypeItem == tiVideo) {
    const auto& V = static_cast<const TVideoItemFile&>(*Item);
    Begin = PlayersTrunc64(V.CutBegin / Speed * 1000);
    Length = PlayersTrunc64((V.CutEnd - V.CutBegin) / Speed * 1000);
  } else {
    Length = Item->Duration * 1000;
  }
  const int64_t Current = P ? P->CurrentPTS() : -1;
  // Without a player, or before it has a position, the item's start is reported.
  if (Current < 0) return Base;
  // Held within the item, so a player slightly before the cut's start or past its end does not
  // move the position into a neighbour.
  return Base + std::min(Length, std::max<int64_t>(0, PlayersTrunc64(Current / Speed) - Begin));
}

// ---- Settings ----

void TPlayers::SetMainPlayerIndex(int32_t Value) {
  const int32_t Old = FMainPlayerIndex.load();
  if (Value == Old) return;
  // Stored before the handler runs, so a handler that asks for the main player gets the new one.
  FMainPlayerIndex = Value;
  if (!OnChangePlayer) return;
  TPlayerContext* New = GetPlayerContext(Value);
  OnChangePlayer(GetPlayerContext(Old), New);
  // The play index follows the item of the new slot, read after the handler has had its turn. An
  // index with no slot, such as -1, leaves it as it was.
  if (New) {
    FFilePlayIndex = New->IndexVideo();
    RaiseChangeFilePlayIndex(FFilePlayIndex.load());
  }
}

void TPlayers::SetMute(bool Value) {
  if (FMute.load() == Value) return;
  FMute = Value;
  for (auto& Slot : _FFPlayers)
    if (TPlayerCustom* P = Slot->FPlayer()) P->SetMute(Value);
}

// Goes to every player of each slot, not just the one in use, so a slot that changes player keeps
// the setting.
void TPlayers::SetVideoHook(bool Value) {
  FVideoHook = Value;
  for (auto& Slot : _FFPlayers) {
    for (TPlayerCustom* P : Slot->Players()) P->SetVideoHook(Value);
  }
}

void TPlayers::SetProgressTransition(float x) {
  if (!(x > 0)) x = 0;  // NaN too
  if (x > 1) x = 1;
  FProgressTransition = x;
}

void TPlayers::SetDeinterlace(bool Value) {
  if (FDeinterlace.load() == Value) return;
  FDeinterlace = Value;
  // The main slot loads its file again; the other slots are not reloaded here.
  if (TPlayerContext* Main = MainPlayerContext()) Main->ReLoadFile();
}

// A QTimer may only be started and stopped on its own thread, so a call from another thread is
// passed to the main one.
void TPlayers::TimerSeekEnable() {
  if (!IsMainThread()) {
    PostCall([this] { FTimerSeek->start(); });
    return;
  }
  FSeekDisablePending = false;
  FTimerSeek->start();
}

void TPlayers::TimerSeekDisable() {
  if (!IsMainThread()) {
    RequestTimerSeekDisable();
    return;
  }
  FSeekDisablePending = false;
  FTimerSeek->stop();
}

bool TPlayers::TimerSeekEnabled() const { return FTimerSeek && FTimerSeek->isActive(); }
