// TPlayerImage: opening pictures and title documents, the operations of the player interface, the
// frame processing of each picture and the position clock's tick handler.
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "engine/effects/Censorship.h"
#include "engine/effects/ClipCorrection.h"
#include "engine/media/ImagePlayerDocument.h"
#include "engine/media/PlayerNewFrame.h"
#include "engine/media/OldBackend.h"
#include "engine/project/SplicerClass.h"
#include "foundation/UtilsPicture.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "platform/base/MainThread.h"
#include "plx/PlxUtils.h"

namespace {

// Marks "no position". Stop stores it in FPTS and FOldPTS; Seek stores it in FOldPTS alone, so the
// next tick finds a different frame start and reports the position. Code that does arithmetic on
// FPTS raises it to 0 first where a stopped player is possible.
constexpr int64_t PlayerImageNoPTS = INT64_MIN;
// Upper limit of the output height: SetFilterHeight clamps to it, and a title taller than this is
// laid out at this height when no output height is set.
constexpr int32_t PlayerImageMaxLines = 2160;

void PlayerImageLogI(const QString& Text) {
  if (AppLog) AppLog->LogI(Text);
}
void PlayerImageLogW(const QString& Text) {
  if (AppLog) AppLog->LogW(Text);
}
// Round half to even, as the rest of the frame arithmetic.
int32_t PlayerImageRound(double V) {
  // NaN and infinity become 0, which the "at least 1" size tests then refuse. The clamp keeps the
  // cast inside int32_t, whose largest value is 2147483647. With the default rounding mode 2.5
  // gives 2 and 3.5 gives 4.
  if (!std::isfinite(V)) return 0;
  return static_cast<int32_t>(std::nearbyint(std::clamp(V, -2.0e9, 2.0e9)));
}
// Scales B to height h keeping proportions, its width from the SrcW × SrcH proportions.
void PlayerImageScaleToHeight(TBitmap32& B, int32_t h, int32_t SrcW, int32_t SrcH) {
  if (B.Empty() || h < 1 || SrcW < 1 || SrcH < 1) return;
  // A 4000 x 3000 source at h = 1080 gives 1080 / 3000 * 4000 = 1440. The proportions come from
  // the arguments and not from B, whose own size may already be rounded. At least one column is
  // left of a very narrow picture.
  const int32_t w = std::max(1, PlayerImageRound(double(h) / SrcH * SrcW));
  if (B.Width() == w && B.Height() == h) return;
  PlxResizeBitmap32(&B, w, h, true);
}
// Covers both ways a working bitmap can be out of use: the pointer is null, or the object is kept
// but was emptied with SetSize(0, 0), as FastResetBitmap does when the colour correction painted
// nothing.
bool PlayerImageUsable(const std::unique_ptr<TBitmap32>& B) { return B && B->Width() >= 1 && B->Height() >= 1; }
// What a stream that is not there reports.
TVideoStreamInfo PlayerImageNoStreamInfo() {
  TVideoStreamInfo I;
  I.StartTime = I.StartTimeScaled = I.Duration = I.DurationScaled = -1;
  I.BitRate = I.Height = I.Width = -1;
  I.SampleAspectRatio = I.DisplayAspectRatio = -1.0f;
  I.SAR = I.DAR = AVRational{0, 1};
  I.FrameRate = AVRational{0, 1};
  I.PixFmt = static_cast<AVPixelFormat>(-1);
  return I;
}

}  // namespace

TPlayerImage::TPlayerImage() = default;

// Stamps the call with the generation of the moment it is posted, so a Stop that comes before it
// runs makes the number stale and the call is dropped.
void TPlayerImage::PostEvent(std::function<void()> Call) { PostEvent(std::move(Call), FToken->Generation.load()); }

void TPlayerImage::PostEvent(std::function<void()> Call, uint64_t Generation) {
  auto Token = FToken;
  // The lambda looks at its own copy of the token before it touches anything of the player,
  // because the player may already be destroyed when the main thread gets to the call.
  PostToMainThread([Token, Generation, Call = std::move(Call)] {
    if (Token->Alive.load() && Token->Generation.load() == Generation) Call();
  });
}

TPlayerImage::~TPlayerImage() {
  // Alive is cleared before the threads are joined: calls they post while they wind down, like
  // those already queued, then find it false and never reach the dead object.
  FToken->Alive.store(false);
  StopThread();
}

// Called from the destructor, so no exception may leave it. A second call finds the pointer empty
// and does nothing. Joining while holding CS would deadlock with a frame thread that is waiting
// for CS to finish its step.
void TPlayerImage::StopThread() {
  try {
    if (FThreadPlayerImage) {
      FThreadPlayerImage->Stop();
      // The frame thread reads the pointer under CS (its hook, while it composes a step): it is taken
      // away under CS, and the thread is joined outside it.
      std::unique_ptr<TThreadPlayerImage> Thread;
      {
        std::lock_guard<std::recursive_mutex> L(CS);
        Thread = std::move(FThreadPlayerImage);
      }
      Thread.reset();  // joins the clock, then the frame thread
    }
  } catch (...) {
  }
}

void TPlayerImage::StopDetached() {
  // The order matters: with the threads joined no tick can fire any more, and with the handlers
  // cleared the state change inside Stop(true) reaches nobody. SetOnPosition also waits for a
  // position call still running on another thread.
  StopThread();
  SetOnPosition(nullptr);
  SetOnState(nullptr);
  SetOnVideoHook(nullptr);
  SetOnFileOpen(nullptr);
  SetOnOpenFailed(nullptr);
  Stop(true);
}

// ---- Events ----

bool TPlayerImage::Direct() const { return !FTriggerEventInMainThread.load() || IsMainThread(); }

void TPlayerImage::FirePosition() {
  {
    std::lock_guard<std::mutex> L(FPositionLock);
    // Tested first so that nothing is queued while nobody listens. The position is read once here,
    // so a posted report carries the value of this moment even if FPTS has moved on by the time it
    // runs.
    if (!FPositionEvent) return;
  }
  const int64_t P = FPTS.load();
  if (Direct()) {
    CallPosition(P);
    return;
  }
  // A posted report calls the handler of the moment it runs: one cleared meanwhile is not called.
  PostEvent([this, P]() { CallPosition(P); });
}

// Copies the handler and enters this thread in FPositionCallers under the lock, then calls outside
// it, so the handler may itself replace the handler or fire a position without locking the
// non-recursive mutex twice. TCallEnd takes the entry out even when the handler throws; a nested
// call on one thread has two entries, and each end removes one.
void TPlayerImage::CallPosition(int64_t P) {
  TPositionEvent Handler;
  const std::thread::id Me = std::this_thread::get_id();
  {
    std::lock_guard<std::mutex> L(FPositionLock);
    if (!FPositionEvent) return;
    Handler = FPositionEvent;
    FPositionCallers.push_back(Me);
  }
  struct TCallEnd {
    TPlayerImage& Self;
    std::thread::id Me;
    ~TCallEnd() {
      std::lock_guard<std::mutex> L(Self.FPositionLock);
      Self.FPositionCallers.erase(std::find(Self.FPositionCallers.begin(), Self.FPositionCallers.end(), Me));
      Self.FPositionIdle.notify_all();
    }
  } End{*this, Me};
  Handler(this, P);
}

// Once this returns, no other thread is still inside the old handler, so what that handler uses
// may be freed. The caller must therefore not hold a lock that a running handler needs, or the
// wait never ends. Old is declared before the lock and so destroyed after it, which keeps
// destructors of captured objects out of the locked part.
void TPlayerImage::SetOnPosition(TPositionEvent Handler) {
  TPositionEvent Old;  // released after the lock
  std::unique_lock<std::mutex> L(FPositionLock);
  {
    // The getter reads the field under the handlers' lock; the calls here read it under this one.
    std::lock_guard<std::mutex> E(FEventsLock);
    Old = std::move(FPositionEvent);
    FPositionEvent = std::move(Handler);
  }
  // Calls in progress on other threads end first; one on this thread is the caller itself.
  const std::thread::id Me = std::this_thread::get_id();
  // With callers {A, B} and A asking, the wait lasts until B's entry is gone; with {A, A} it
  // passes at once, since a handler that replaces itself cannot wait for its own end.
  FPositionIdle.wait(L, [&] {
    return std::all_of(FPositionCallers.begin(), FPositionCallers.end(), [&](std::thread::id T) { return T == Me; });
  });
}

void TPlayerImage::FireState() {
  auto Handler = OnState();
  if (!Handler) return;
  // Handler and state are both taken now and carried along, unlike a position report, which looks
  // its handler up late. So the psEnd and psPause that ThreadTick fires one after the other both
  // arrive with their own value.
  const TPlayState S = FPlayState.load();
  if (Direct()) {
    Handler(this, S);
    return;
  }
  PostEvent([this, Handler, S]() {
    Handler(this, S);
  });
}

void TPlayerImage::FireVideoHook() {
  auto Handler = OnVideoHook();
  if (!Handler) return;
  QImage Snapshot;
  {
    std::lock_guard<std::recursive_mutex> L(CS_Hook);
    // A deep copy made under CS_Hook: the handler gets pixels that no later frame changes, and it
    // runs with the lock already released.
    Snapshot = FBitmap.copy();
  }
  const int64_t P = FPTS.load();
  bool Update = false;
  if (Direct()) {
    Handler(this, Snapshot, P, Update);
    return;
  }
  PostEvent([this, Handler, Snapshot, P]() mutable {
    bool U = false;
    Handler(this, Snapshot, P, U);
  });
}

void TPlayerImage::FireFileOpen() {
  auto Handler = OnFileOpen();
  if (!Handler) return;
  int32_t SW = 0, SH = 0;
  {
    // The handler gets two sizes: that of the source bitmap and that of the display bitmap. Open
    // runs FastResetBitmap before this event, so the second one already has the output height and
    // any fixed aspect in it.
    std::lock_guard<std::recursive_mutex> L(CS_Hook);
    SW = FBitmap.width();
    SH = FBitmap.height();
  }
  const int32_t FW = FBitmapOrig.Width(), FH = FBitmapOrig.Height();
  if (Direct()) {
    Handler(this, 0, FW, FH, SW, SH);
    return;
  }
  PostEvent([this, Handler, FW, FH, SW, SH]() mutable { Handler(this, 0, FW, FH, SW, SH); });
}

void TPlayerImage::FireOpenFailed() {
  auto Handler = OnOpenFailed();
  if (!Handler) return;
  if (Direct()) {
    Handler(this);
    return;
  }
  PostEvent([this, Handler] { Handler(this); });
}

// ---- Simple operations ----

void TPlayerImage::SetAudioVolume(TAudioVolume Value) {
  Value = std::min(Value, 128);
  if (Value != FAudioVolume) FAudioVolume = Value;
}

int32_t TPlayerImage::GetFrameWidth() {
  std::lock_guard<std::recursive_mutex> L(CS_Hook);
  return FBitmap.width();
}
int32_t TPlayerImage::GetFrameHeight() {
  std::lock_guard<std::recursive_mutex> L(CS_Hook);
  return FBitmap.height();
}

QString TPlayerImage::GetFileName() {
  std::lock_guard<std::mutex> L(FNameLock);
  return FFileName;
}
QString TPlayerImage::LastErrMsg() {
  std::lock_guard<std::mutex> L(FNameLock);
  return FLastErrMsg;
}
void TPlayerImage::SetFileName(const QString& Value) {
  std::lock_guard<std::mutex> L(FNameLock);
  FFileName = Value;
}
void TPlayerImage::SetLastErrMsg(const QString& Value) {
  std::lock_guard<std::mutex> L(FNameLock);
  FLastErrMsg = Value;
}

TVideoStreamInfo TPlayerImage::FirstVideoStreamInfo() {
  // An empty file name means that nothing is open; Stop and the start of Open both clear it. The
  // sizes below are those of the display bitmap after scaling, not of the file.
  if (GetFileName().isEmpty()) return PlayerImageNoStreamInfo();
  TVideoStreamInfo I;
  const int32_t W = GetFrameWidth(), H = GetFrameHeight();
  I.FrameRate = FFrameRate;
  I.StartTime = I.StartTimeScaled = 0;
  I.Duration = I.DurationScaled = FDuration.load();
  // The bits of one picture at three bytes a pixel, with no frame rate in it: 1920 x 1080 gives
  // 49766400.
  I.BitRate = W * H * 8 * 3;
  I.Width = W;
  I.Height = H;
  I.SampleAspectRatio = I.DisplayAspectRatio = 1.0f;
  I.SAR = I.DAR = AVRational{0, 1};
  I.PixFmt = static_cast<AVPixelFormat>(-1);
  return I;
}

TVideoStreamInfo TPlayerImage::VideoStreamInfo(int32_t Index) {
  // A picture has one stream only.
  return Index == 0 ? FirstVideoStreamInfo() : PlayerImageNoStreamInfo();
}

QImage TPlayerImage::CurrentFrame() {
  std::lock_guard<std::recursive_mutex> L(CS_Hook);
  // QImage shares its pixels, so this return is cheap. FBitmap is replaced by a new image at each
  // rebuild and not drawn into, so the caller's image keeps the picture it was given.
  return FBitmap;
}

QImage TPlayerImage::CurrentFramePTS(int64_t& APTS) {
  // With a duration of 10000000 a request for 12000000 moves the position to 10000000 and reports
  // it once; the same request again changes nothing and reports nothing.
  const int64_t P = std::clamp<int64_t>(APTS, 0, std::max<int64_t>(0, FDuration.load()));
  if (P != FPTS.load()) {
    FPTS.store(P);
    FirePosition();
  }
  return CurrentFrame();
}

void TPlayerImage::WndProc(uint32_t Msg) {
  if (Msg == 2024) RebuildBitmap();
}

// True only for a photo item whose pan and zoom is switched on. The methods here then skip
// FireVideoHook, and FastResetBitmap passes the position to the frame thread instead, provided
// there is a pan-and-zoom screen.
bool TPlayerImage::IsPanZoomPhoto() const {
  const TVideoItem* V = Item();
  return V && V->PanZoomInfo.Apply && dynamic_cast<const TVideoItemPhoto*>(V) != nullptr;
}

void TPlayerImage::SetFrameRate(AVRational Value) {
  if (Value.num == FFrameRate.num && Value.den == FFrameRate.den) return;
  // FDurFrame is the frame length in microseconds: 25/1 gives 40000, and 30000/1001 gives about
  // 33366.67. It stays a double so that ThreadTick's frame grid does not drift over a long clip. A
  // zero numerator or denominator falls back to 40000 and avoids the division.
  FFrameRate = Value;
  if (Value.num == 0 || Value.den == 0)
    FDurFrame.store(40000.0);
  else
    FDurFrame.store(1000000.0 / (double(Value.num) / double(Value.den)));
}

void TPlayerImage::SetDuration(int64_t Value) {
  if (Value == FDuration.load()) return;
  FDuration.store(Value);
  // The duration is one of the inputs of UpdateLayers, so the two times kept from its last run are
  // discarded with -1 and the animated title is composed again at the present position.
  if (FLayersAnimation.load()) {
    FPlxPrevTime.store(-1);
    FPlxNextTime.store(-1);
    PlxUpdateLayers();
  }
}

// ---- Play state ----

void TPlayerImage::Pause() {
  const TPlayState S = FPlayState.load();
  // Only a running player can be paused. In any other state this returns without an event, so Stop
  // can call it freely without listeners seeing a pause that never happened.
  if (S != psPlay && S != psResume) return;
  if (FThreadPlayerImage) FThreadPlayerImage->Pause();
  FPlayState.store(psPause);
  FireState();
}

void TPlayerImage::Resume() {
  // Works from psPause alone and needs an open file. FOldTime is moved to the present before the
  // clock runs again, so that the time spent paused is not taken for playing time; this is
  // repeated just before the first start of the thread. FOldPTS takes the current position, so
  // from position 0 the first report comes with the second frame.
  if (FPlayState.load() != psPause || GetFileName().isEmpty() || !FThreadPlayerImage) return;
  FThreadPlayerImage->FPause.store(false);
  FOldPTS.store(FPTS.load());
  FPlayState.store(psResume);
  FThreadPlayerImage->FOldTime.store(FThreadPlayerImage->TickCount());
  FireState();
  FThreadPlayerImage->Run();
  if (!FThreadPlayerImage->Started()) {
    FThreadPlayerImage->FOldTime.store(FThreadPlayerImage->TickCount());
    FThreadPlayerImage->Start();
  }
  FThreadPlayerImage->Wake();
}

void TPlayerImage::TogglePause() {
  const TPlayState S = FPlayState.load();
  // At psEnd the toggle does nothing. ThreadTick turns psEnd into psPause right after reporting
  // it, and from then on the toggle resumes.
  if (S == psEnd) return;
  if (S == psPause)
    Resume();
  else
    Pause();
}

// One flag per thread: Stop can tell a call made from inside a hook step from one made elsewhere.
// The first must not wait for FOpenLock, since it would be waiting for its own step to end.
thread_local bool TPlayerImageHookStep::FIn = false;

// Safe to repeat: name, message and positions are reset each time, but a state event is fired only
// when the state really changes. Open relies on this: it sets psStop itself before calling here,
// so opening a file raises no extra stop event while events of the previous file are still
// dropped.
void TPlayerImage::Stop(bool) {
  Pause();
  FToken->Generation.fetch_add(1);  // events posted before the stop are dropped
  SetFileName(QString());
  SetLastErrMsg(QString());
  FPTS.store(PlayerImageNoPTS);
  FOldPTS.store(PlayerImageNoPTS);
  const bool Stopping = FPlayState.load() != psStop;
  if (Stopping) {
    FPlayState.store(psStop);
    FToken->Generation.fetch_add(1);  // and frames that were on their way when the state changed
  }
  // A step of the hook thread that began before the stop ends before the stop returns; the steps
  // after it see the stop and leave the clip alone. So the caller may free the clip it showed.
  if (!TPlayerImageHookStep::Inside()) std::lock_guard<std::mutex> Barrier(FOpenLock);
  // Fired after the last change of Generation. Posted any earlier, the event would carry an old
  // number and PostEvent's check would drop it.
  if (Stopping) FireState();
}

// Works in any play state and leaves that state alone. The position is stored first because both
// PlxUpdateLayers and FastResetBitmap read FPTS. An exception is logged and goes no further, so
// the caller is not told of a failed seek.
void TPlayerImage::Seek(int64_t APTS, TSeekFlags, bool) {
  PlayerImageLogW("TPlayerImage.Seek bgn");
  try {
    SetLastErrMsg(QString());
    // With a duration of 5000000 a seek to 7000000 lands on 5000000, and a negative one on 0. A
    // negative duration counts as 0, which keeps the clamp's bounds in order.
    FPTS.store(std::clamp<int64_t>(APTS, 0, std::max<int64_t>(0, FDuration.load())));
    FOldPTS.store(PlayerImageNoPTS);
    PlayerImageLogW("TPlayerImage.Seek [1]");
    if (FLayersAnimation.load()) {
      FPlxPrevTime.store(-1);
      FPlxNextTime.store(-1);
      PlxUpdateLayers();
      PlayerImageLogW("TPlayerImage.Seek [1.1]");
    }
    FastResetBitmap();
    PlayerImageLogW("TPlayerImage.Seek [2]");
    if (!IsPanZoomPhoto()) FireVideoHook();
    FirePosition();
    PlayerImageLogW("TPlayerImage.Seek end");
  } catch (...) {
    PlayerImageLogW("TPlayerImage.Seek exception");
  }
}

void TPlayerImage::StepFrame(int Dir) {
  if (FPlayState.load() != psPause || FFrameRate.num == 0 || FFrameRate.den == 0) return;
  const int64_t D = std::llround(1000000.0 / (double(FFrameRate.num) / double(FFrameRate.den)));
  // A negative rate, or one so high that a frame rounds to 0 microseconds, ends here, before the
  // division by D.
  if (D <= 0) return;
  // The target is a whole number of frames. At 25 frames a second D is 40000; from 100000, inside
  // frame 2, a step of 1 goes to 120000 and a step of -1 goes to 40000, the start of frame 1.
  const int64_t P = FPTS.load();
  // Steps stay inside the clip as Seek does.
  FPTS.store(std::clamp<int64_t>(D * (P / D + Dir), 0, std::max<int64_t>(0, FDuration.load())));
  // Only an animated title or a pan-and-zoom photo looks different at another time and has to be
  // composed again. For a plain picture the bitmap already fits, and just the events follow.
  if (FLayersAnimation.load()) {
    FPlxPrevTime.store(-1);
    FPlxNextTime.store(-1);
    PlxUpdateLayers();
  } else if (IsPanZoomPhoto()) {
    FastResetBitmap();
  }
  if (!IsPanZoomPhoto()) FireVideoHook();
  FirePosition();
}

// ---- Opening ----

bool TPlayerImage::Open(const QString& AFileName, void* AVideoItem, TRenderTarget* AScreen,
                        TRenderTarget* AScreenPanZoom, bool APaused, int32_t Width, int32_t Height) {
  PlayerImageLogI("TPlayerImage.Open bgn");
  // Raised for the whole of Open; the guard object lowers it on each way out, an exception
  // included.
  FOpenLoadFlag.store(true);
  struct TClearFlag {
    std::atomic<bool>& F;
    ~TClearFlag() { F.store(false); }
  } ClearFlag{FOpenLoadFlag};
  // The clock and the frame hook are halted before the item and the screens change. The
  // assignments then happen under FOpenLock, so they cannot fall into the middle of a hook step
  // that still uses the old clip.
  if (FThreadPlayerImage) {
    FThreadPlayerImage->Pause();
    FThreadPlayerImage->Hook()->FHook.store(false);
  }
  {
    std::lock_guard<std::mutex> OpenLock(FOpenLock);
    FVideoItem = AVideoItem;
    FScreenHandle = AScreen;
    FScreenHandlePZ = AScreenPanZoom;
  }
  SetLastErrMsg(QString());
  SetFileName(QString());
  bool Result = false;
  FPlayState.store(psStop);
  const TVideoItem* V = Item();
  // Positions are in microseconds. A photo brings its own length in milliseconds, so 3000 becomes
  // 3000000; anything else, also a missing item, gets ten seconds.
  FDuration.store(V && dynamic_cast<const TVideoItemPhoto*>(V) ? V->Duration * 1000 : 10000000);
  FLayersAnimation.store(false);
  Stop(false);

  {
    std::lock_guard<std::mutex> OpenLock(FOpenLock);
    // A title is recognised by its extension in any letter case. Its file need not exist: Open
    // gives it only a black bitmap of Width x Height, and the content is put in by
    // LoadImageFromTemplate. It also runs without the pan-and-zoom screen.
    FIsTitle = QFileInfo(AFileName).suffix().toLower() == QStringLiteral("acdt") && AFileName.contains('.');
    if (FIsTitle) FScreenHandlePZ = nullptr;
  }
  if (!FIsTitle && !QFileInfo::exists(AFileName)) SetLastErrMsg(QStringLiteral("Open file error: file not exists"));

  if (LastErrMsg().isEmpty()) {
    // Made at the first successful check and kept for later files, so a player that never opened
    // anything has no threads.
    if (!FThreadPlayerImage) FThreadPlayerImage = std::make_unique<TThreadPlayerImage>(this);
    if (!FIsTitle) {
      // CS is taken before CS_Hook, as in the other methods here that hold both; taking them the
      // other way round in new code could deadlock with the frame thread.
      std::lock_guard<std::recursive_mutex> L(CS);
      std::lock_guard<std::recursive_mutex> LH(CS_Hook);
      FBitmapOrig.SetSize(0, 0);
      const bool Limit = DesiredMaxWidthOpen >= 1 && DesiredMaxHeightOpen >= 1;
      // The loader's text is the result: empty means success, anything else becomes LastErrMsg,
      // skips the block below and leads to FireOpenFailed. The size limits count only when both
      // are at least 1; otherwise 3840 x 2160 applies.
      SetLastErrMsg(LoadPictureToBitmap32(&FBitmapOrig, AFileName, Limit ? DesiredMaxWidthOpen : 3840,
                                          Limit ? DesiredMaxHeightOpen : 2160));
    } else {
      {
        std::lock_guard<std::recursive_mutex> L(CS);
        std::lock_guard<std::recursive_mutex> LH(CS_Hook);
        FBitmapOrig.SetSize(std::max(0, Width), std::max(0, Height));
        FBitmapOrig.Clear(0xFF000000u);
      }
      PlayerImageLogI("TPlayerImage.Open [0.1]");
      FastResetBitmap();
      PlayerImageLogI("TPlayerImage.Open [0.2]");
    }
    PlayerImageLogI("TPlayerImage.Open [1]");
    if (IsPanZoomPhoto()) FThreadPlayerImage->Hook()->ReCreateFrameTexture.store(true);
    PlayerImageLogI("TPlayerImage.Open [2]");
  }

  if (LastErrMsg().isEmpty()) {
    PlayerImageLogI("TPlayerImage.Open [3.1]");
    FastResetBitmap();
    PlayerImageLogI("TPlayerImage.Open [3.2]");
    // Name and state must be set before Resume further down, which returns at once without a file
    // name or in a state other than psPause. After a failure neither is reached, so the player
    // stays at psStop with an empty name.
    SetFileName(AFileName);
    FPlayState.store(psPause);
    FPTS.store(0);
    FireFileOpen();
    PlayerImageLogI("TPlayerImage.Open [5]");
    FPTS.store(0);
    FOldPTS.store(0);
    if (!IsPanZoomPhoto()) FireVideoHook();
    PlayerImageLogI("TPlayerImage.Open [6]");
    Result = true;
    if (APaused) {
      PlayerImageLogI("TPlayerImage.Open [9]");
      FireState();
      PlayerImageLogI("TPlayerImage.Open [10]");
    } else {
      PlayerImageLogI("TPlayerImage.Open [7]");
      Resume();
      PlayerImageLogI("TPlayerImage.Open [8]");
    }
  }
  if (!LastErrMsg().isEmpty()) FireOpenFailed();
  PlayerImageLogI("TPlayerImage.Open end");
  return Result;
}

// ---- Titles ----

void TPlayerImage::SetDocumentFactory(std::function<std::unique_ptr<TImagePlayerDocument>()> Factory) {
  std::lock_guard<std::recursive_mutex> L(CS);
  FDocumentFactory = std::move(Factory);
}

// Finds the width for height H from the first source available: the set ratio, then the opened
// bitmap, then the document's own width. With 16:9 and H = 1080 it is 1920. An unusable H gives
// (0, 0), which the callers test for before they resize.
TFloatPoint TPlayerImage::RatioFormatSize(double H) const {
  if (!std::isfinite(H) || H <= 0) return TFloatPoint(0, 0);
  double W = 0;
  if (FRatio.X > 0 && FRatio.Y > 0)
    W = H * FRatio.X / FRatio.Y;
  else if (FBitmapOrig.Height() > 0)
    W = H / FBitmapOrig.Height() * FBitmapOrig.Width();
  else if (FPlxView)
    W = FPlxView->FormatSize().X;
  return TFloatPoint(float(W), float(H));
}

// Needs a document and CS held by the caller. Format, host and source bitmap all get the same
// size, so the view scale is 1 when the document takes the sizes as given, and PaintDocument finds
// the matching size it needs to print.
void TPlayerImage::SizeDocument(const TPoint& Size) {
  FPlxView->SetFormatSize(TFloatPoint(float(Size.X), float(Size.Y)));
  FPlxView->SetHostSize(Size);
  const TFloatPoint F = FPlxView->FormatSize();
  const TPoint Host = FPlxView->HostSize();
  if (F.X != 0 && F.Y != 0) FPlxView->SetViewScale(TFloatPoint(float(Host.X / F.X), float(Host.Y / F.Y)));
  std::lock_guard<std::recursive_mutex> LH(CS_Hook);
  FBitmapOrig.SetSize(Size.X, Size.Y);
  FBitmapOrig.Clear(0xFF000000u);
}

void TPlayerImage::PaintDocument(bool PrintWhenSameSize) {
  std::lock_guard<std::recursive_mutex> L(CS);
  if (!FPlxView || FPlxView->PageCount() < 1) return;
  const TFloatPoint F = FPlxView->FormatSize();
  const int32_t W = PlayerImageRound(F.X), H = PlayerImageRound(F.Y);
  std::lock_guard<std::recursive_mutex> LH(CS_Hook);
  if (PrintWhenSameSize && W == FBitmapOrig.Width() && H == FBitmapOrig.Height()) {
    // The page is printed over black, so that what a fading layer leaves is not the last picture.
    FBitmapOrig.Clear(0xFF000000u);
    FPlxView->PrintFirstPage(FBitmapOrig);
  } else if (W >= 1 && H >= 1 && W <= 4 * 3840 && H <= 4 * 2160) {
    if (W != FBitmapOrig.Width() || H != FBitmapOrig.Height()) FBitmapOrig.SetSize(W, H);
    FPlxView->Paint(FBitmapOrig);
  }
}

// Resizes the document without distorting the layers that keep their proportions. Their sizes have
// to be read before SetFormatSize changes them; afterwards each height is worked out again from
// the new width.
void TPlayerImage::PlxViewSetFormatSize(TImagePlayerDocument* View, const TFloatPoint& NewSize) {
  PlayerImageLogI("TPlayerImage.PlxViewSetFormatSize bgn");
  try {
    std::lock_guard<std::recursive_mutex> L(CS);
    const int32_t N = View->LayerCount();
    std::vector<TFloatPoint> Old(static_cast<size_t>(std::max(0, N)));
    for (int32_t i = 0; i < N; ++i) Old[size_t(i)] = View->LayerLocationSize(i);
    PlayerImageLogI("TPlayerImage.PlxViewSetFormatSize [1]");
    View->SetFormatSize(NewSize);
    const TFloatPoint F = View->FormatSize();
    if (F.X != 0 && F.Y != 0) {
      const TPoint Host = View->HostSize();
      View->SetViewScale(Host.X == 0 || Host.Y == 0 ? TFloatPoint(1, 1)
                                                    : TFloatPoint(float(Host.X / F.X), float(Host.Y / F.Y)));
    }
    PlayerImageLogI("TPlayerImage.PlxViewSetFormatSize [2]");
    for (int32_t i = 0; i < std::min<int32_t>(N, View->LayerCount()); ++i) {
      if (!View->LayerKeepsProportions(i)) continue;
      const TFloatPoint Was = Old[size_t(i)];
      // The old width is the divisor, so a zero or non-finite one is passed over and that layer
      // keeps the size the resize gave it.
      if (!(Was.X != 0) || !std::isfinite(Was.X) || !std::isfinite(Was.Y)) continue;
      const bool Prop = View->LayerProp(i);
      View->SetLayerProp(i, false);
      TFloatPoint S = View->LayerLocationSize(i);
      // A layer that was 200 x 100 and is now 300 wide gets 300 / 200 * 100 = 150 as its height.
      S.Y = float(double(S.X) / Was.X * Was.Y);
      View->SetLayerLocationSize(i, S);
      View->SetLayerProp(i, Prop);
    }
  } catch (...) {
    PlayerImageLogI("TPlayerImage.PlxViewSetFormatSize exception");
  }
  PlayerImageLogI("TPlayerImage.PlxViewSetFormatSize end");
}

void TPlayerImage::SetFormatSize() {
  try {
    std::lock_guard<std::recursive_mutex> L(CS);
    if (!FPlxView) return;
    // Keeps the document's height and fits the width to the current ratio. A document without a
    // usable height gives (0, 0) and is left alone.
    const TFloatPoint S = RatioFormatSize(FPlxView->FormatSize().Y);
    if (S.X > 0 && S.Y > 0) PlxViewSetFormatSize(FPlxView.get(), S);
  } catch (...) {
  }
}

// Replaces the document under both locks, so no frame is composed from a half-loaded title. The
// ratio is applied before loading and again afterwards, from the height the document then has.
// False means no document, an unreadable title or an unusable size; the source bitmap is then
// black and the display is still refreshed.
bool TPlayerImage::LoadImageFromTemplate(const QString& TemplateValue, const QString& TempPath, TPoint Ratio) {
  PlayerImageLogI("TPlayerImage.LoadImageFromTemplate bgn");
  bool Result = false;
  bool Animate = false;
  try {
    std::lock_guard<std::recursive_mutex> L(CS);
    std::lock_guard<std::recursive_mutex> LH(CS_Hook);
    FPlxView.reset();
    FPlxView = FDocumentFactory ? FDocumentFactory() : NewImagePlayerPlxDocument();
    FRatio = Ratio;
    FLayersAnimation.store(false);
    if (!FPlxView) {
      PlayerImageLogW("TPlayerImage.LoadImageFromTemplate: no layer document to load the title into");
    } else {
      const TFloatPoint First = RatioFormatSize(FPlxView->FormatSize().Y);
      if (First.X > 0) FPlxView->SetFormatSize(First);
      FPlxView->SetViewScale(TFloatPoint(1, 1));
      PlayerImageLogI("TPlayerImage.LoadImageFromTemplate [2]");
      if (!FPlxView->LoadTemplate(TemplateValue, TempPath)) {
        PlayerImageLogW("TPlayerImage.LoadImageFromTemplate: the title could not be read");
      } else {
        PlayerImageLogI("TPlayerImage.LoadImageFromTemplate [3]");
        const TFloatPoint Loaded = RatioFormatSize(FPlxView->FormatSize().Y);
        if (Loaded.X > 0) PlxViewSetFormatSize(FPlxView.get(), Loaded);
        const TFloatPoint F = FPlxView->FormatSize();
        TPoint Size{PlayerImageRound(F.X), PlayerImageRound(F.Y)};
        if (Size.X >= 1 && Size.Y >= 1) {
          // The output height; below 1 the format's own height, never above 2160 lines.
          const int32_t FH = FFilterHeight.load();
          // For a 1920 x 1080 title and an output height of 720 the limits passed on are 1280 x
          // 720. Without an output height a title of 4320 lines is limited to 2160.
          const int32_t Target = std::min(FH >= 1 ? FH : Size.Y, PlayerImageMaxLines);
          LimitFrameSize(Size, true, PlayerImageRound(double(Target) / Size.Y * Size.X), Target, true);
        }
        if (Size.X >= 1 && Size.Y >= 1 && Size.X <= 4 * 3840 && Size.Y <= 4 * 2160) {
          SizeDocument(Size);
          if (FPlxView->PageCount() > 0) {
            const QString Anim = FPlxView->UserData();
            // Non-empty user data is the title's animation. Such a title is composed by
            // PlxUpdateLayers once the locks of this block are released; one without it needs its
            // page printed just once, here.
            if (!Anim.isEmpty()) {
              FPlxView->ApplyAnimation(Anim, FDuration.load() / 1000);
              FLayersAnimation.store(true);
              FPlxPrevTime.store(-1);
              FPlxNextTime.store(-1);
              Animate = true;
            } else {
              FPlxView->PrintFirstPage(FBitmapOrig);
            }
          }
          Result = true;
        } else {
          PlayerImageLogW("TPlayerImage.LoadImageFromTemplate: the title has no usable size");
        }
      }
    }
    if (!Result) FBitmapOrig.Clear(0xFF000000u);
  } catch (...) {
    PlayerImageLogW("TPlayerImage.LoadImageFromTemplate eexception");
    Result = false;
  }
  if (Animate)
    PlxUpdateLayers();
  else
    FastResetBitmap();
  // No frame starts at -1, so the next tick is certain to report the position.
  FOldPTS.store(-1);
  if (!IsPanZoomPhoto()) FireVideoHook();
  PlayerImageLogI("TPlayerImage.LoadImageFromTemplate end");
  return Result;
}

void TPlayerImage::PlxUpdateLayers() {
  {
    std::lock_guard<std::recursive_mutex> L(CS);
    if (!FPlxView) return;
    // The two times are passed through local copies because the fields are atomic; what
    // UpdateLayers leaves in them is stored for its next call. Its times are milliseconds, and a
    // stopped player's negative position counts as 0.
    int64_t Prev = FPlxPrevTime.load(), Next = FPlxNextTime.load();
    FPlxView->UpdateLayers(std::max<int64_t>(0, FPTS.load()) / 1000, Prev, Next, FDuration.load() / 1000,
                           FPlxUpdateVisibleLayerLock);
    FPlxPrevTime.store(Prev);
    FPlxNextTime.store(Next);
    PaintDocument(true);
  }
  FastResetBitmap();
}

// 0 stands for the source's own height. Without an open file the value is only stored. Otherwise
// the pan-and-zoom output size is renewed and a title is laid out again; a plain picture takes up
// the new height at the next FastResetBitmap, for example through RefrCurrentFrame.
void TPlayerImage::SetFilterHeight(int32_t Value) {
  Value = std::clamp(Value, 0, PlayerImageMaxLines);
  if (Value == FFilterHeight.load()) return;
  FFilterHeight.store(Value);
  if (GetFileName().isEmpty()) return;
  bool Pages = false;
  try {
    // The pan-and-zoom output: the new height, the width of RectBgn at that height.
    TVideoItem* V = Item();
    TThreadPlayerImageHook* Hook = FThreadPlayerImage ? FThreadPlayerImage->Hook() : nullptr;
    if (V && V->PanZoomInfo.Apply && Hook && FScreenHandlePZ) {
      std::lock_guard<std::recursive_mutex> L(CS);
      std::lock_guard<std::recursive_mutex> LH(CS_Hook);
      const TFloatRect& B = V->PanZoomInfo.RectBgn;
      const double w = double(FBitmapOrig.Width()) * (double(B.Right) - B.Left);
      const double h = double(FBitmapOrig.Height()) * (double(B.Bottom) - B.Top);
      const int32_t OH = Value >= 1 ? Value : FBitmapOrig.Height();
      // If RectBgn covers half of a 4000 x 3000 picture each way, it is 2000 x 1500, and a height
      // of 720 gives a width of 720 / 1500 * 2000 = 960. A width that is not positive or exceeds
      // 15360 is stored as 0.
      const int32_t OW = h > 0 && w > 0 ? PlayerImageRound(OH / h * w) : 0;
      Hook->TargetWidth.store(OW > 0 && OW <= 4 * 3840 ? OW : 0);
      Hook->TargetHeight.store(OH);
    }
    // A title is laid out anew at the new height.
    bool HaveView = false;
    if (FIsTitle) {
      std::lock_guard<std::recursive_mutex> L(CS);
      if (FPlxView) {
        HaveView = true;
        Pages = FPlxView->PageCount() > 0;
        const TFloatPoint F = FPlxView->FormatSize();
        TPoint Size{PlayerImageRound(F.X), PlayerImageRound(F.Y)};
        if (Size.X >= 1 && Size.Y >= 1) {
          const int32_t Target = Value >= 1 ? Value : std::min(Size.Y, PlayerImageMaxLines);
          // A smaller title is scaled up first: 640 x 360 at a target of 720 becomes 1280 x 720.
          if (Size.Y < Target) Size = TPoint{PlayerImageRound(double(Target) / Size.Y * Size.X), Target};
          LimitFrameSize(Size, true, PlayerImageRound(double(Target) / Size.Y * Size.X), Target, false);
          if (Size.X >= 1 && Size.Y >= 1 && Size.X <= 4 * 3840) {
            SizeDocument(Size);
            std::lock_guard<std::recursive_mutex> LH(CS_Hook);
            FPlxView->PrintFirstPage(FBitmapOrig);
          }
        }
      }
    }
    if (HaveView) {
      if (Pages) FastResetBitmap();
      FPTS.store(0);
      FOldPTS.store(0);
      if (!IsPanZoomPhoto()) FireVideoHook();
    }
  } catch (...) {
    if (Pages) {
      try {
        FastResetBitmap();
      } catch (...) {
      }
    }
  }
}

// Takes up changed settings of the clip, such as effects, crop or blur, without moving the
// position or touching the play state.
void TPlayerImage::RefrCurrentFrame() {
  PlayerImageLogI("TPlayerImage.RefrCurrentFrame bgn");
  FastResetBitmap();
  if (!IsPanZoomPhoto()) FireVideoHook();
  PlayerImageLogI("TPlayerImage.RefrCurrentFrame end");
}

// ---- The clock's tick ----

void TPlayerImage::ThreadTick(TObject*, int64_t AElapsedMs) {
  const int64_t P = FPTS.load() + AElapsedMs * 1000;
  FPTS.store(P);
  const int64_t D = FDuration.load();
  // The end is reached only past the duration, not on it. The position is pulled back to the
  // duration and reported a last time before the clock pauses and the state changes.
  if (P > D) {
    FPTS.store(D);
    FOldPTS.store(D);
    FirePosition();
    if (FThreadPlayerImage) FThreadPlayerImage->FPause.store(true);
    FPlayState.store(psEnd);
    FireState();
  } else {
    const double Dur = FDurFrame.load();
    // The start of the frame that holds P: with 40000 per frame, 90000 gives 80000. Ticks inside
    // the same frame give the same A and stay silent; at 120000 the next report is due. A only
    // decides whether to report, the handler gets the exact FPTS.
    const int64_t A = std::llround(std::trunc(double(P) / Dur) * Dur);
    if (A != FOldPTS.load()) {
      FOldPTS.store(A);
      FirePosition();
    }
  }
  // The state is read again because a handler called directly may have stopped the player
  // meanwhile; that must not be overwritten. Ending in psPause is what lets Resume work again.
  if (FPlayState.load() == psEnd) {
    FPlayState.store(psPause);
    FireState();
  }
}

// ---- Frame processing ----

TBitmap32& TPlayerImage::CurrentBitmap() {
  // The corrected copy comes first, as the censorship is already drawn into it, then the censored
  // copy, then the source. The reference is good only while CS is held, since FastResetBitmap
  // frees and empties these bitmaps.
  if (PlayerImageUsable(FBitmapQt)) return *FBitmapQt;
  if (PlayerImageUsable(FBitmapCensure)) return *FBitmapCensure;
  return FBitmapOrig;
}

void TPlayerImage::AssignTmpToBitmap() {
  std::lock_guard<std::recursive_mutex> L(CS_Hook);
  FBitmap = _BitmapTmp.ToImage().convertToFormat(QImage::Format_RGB32);
}

void TPlayerImage::AssignCurrentToBitmap() {
  std::lock_guard<std::recursive_mutex> L(CS_Hook);
  FBitmap = CurrentBitmap().ToImage().convertToFormat(QImage::Format_RGB32);
}

void TPlayerImage::ScaleToFilterHeight(TBitmap32& B, int32_t SrcW, int32_t SrcH) const {
  const int32_t FH = FFilterHeight.load();
  if (FH >= 1) PlayerImageScaleToHeight(B, FH, SrcW, SrcH);
}

// Builds everything that is shown from FBitmapOrig: FBitmap for display and the hook's FBmp32 for
// the frame thread. It must run after each change of the source, the clip's settings or the output
// height. Exceptions stop here, and what was assigned before one stays in place.
void TPlayerImage::FastResetBitmap() {
  PlayerImageLogI("TPlayerImage.FastResetBitmap bgn");
  try {
    std::lock_guard<std::recursive_mutex> L(CS);
    std::lock_guard<std::recursive_mutex> LH(CS_Hook);
    TVideoItem* V = Item();
    TThreadPlayerImageHook* Hook = FThreadPlayerImage ? FThreadPlayerImage->Hook() : nullptr;
    const bool PZPhoto = IsPanZoomPhoto();
    const int32_t FH = FFilterHeight.load();
    const int32_t SW = FBitmapOrig.Width(), SH = FBitmapOrig.Height();
    bool Applied = false, Censored = false;
    const bool CensorsOn = V && V->Censors() && V->Censors()->Active();

    // 1. Colour correction, then the censorship drawn into the corrected copy (or a censored one).
    if (V && !V->EffectsQtData.isEmpty()) {
      PlayerImageLogI("TPlayerImage.FastResetBitmap [1.1]");
      if (!FEffectsQt) FEffectsQt = std::make_unique<TVlmQtEffects>();
      if (!FBitmapQt) FBitmapQt = std::make_unique<TBitmap32>();
      // The effects work on a fresh copy each time; painted into FBitmapOrig they would add up
      // with every refresh.
      FBitmapQt->Assign(FBitmapOrig);
      FEffectsQt->LoadFromString(V->EffectsQtData);
      FEffectsQt->Prepare(*FBitmapQt);
      Applied = FEffectsQt->OnPaint(*FBitmapQt);
      if (Applied && CensorsOn) V->Censors()->DrawCensure(*FBitmapQt, 0, 0, 0, false, false);
      PlayerImageLogI("TPlayerImage.FastResetBitmap [1.2]");
    } else {
      FBitmapQt.reset();
    }
    if (!Applied && CensorsOn) {
      if (!FBitmapCensure) FBitmapCensure = std::make_unique<TBitmap32>();
      FBitmapCensure->Assign(FBitmapOrig);
      V->Censors()->DrawCensure(*FBitmapCensure, 0, 0, 0, false, false);
      Censored = true;
      // Step 3 assigns no display bitmap for a pan-and-zoom photo that has an output height and no
      // colour correction, so its censored picture is put there now.
      if (Hook && PZPhoto) {
        _BitmapTmp.Assign(*FBitmapCensure);
        AssignTmpToBitmap();
        Hook->ReCreateFrameTexture.store(true);
      }
    } else if (!Applied && Hook) {
      FBitmapCensure.reset();
      if (SW > 0 && SH > 0) {
        Hook->FBmp32.Assign(FBitmapOrig);
        ScaleToFilterHeight(Hook->FBmp32, SW, SH);
      } else {
        Hook->FBmp32.SetSize(0, 0);
      }
    }
    if (!Applied) {
      PlayerImageLogI("TPlayerImage.FastResetBitmap [2.1]");
      if (FBitmapQt) FBitmapQt->SetSize(0, 0);
      if (FEffectsQt) FEffectsQt->Clear(true, true, true);
      PlayerImageLogI("TPlayerImage.FastResetBitmap [2.2]");
    }
    if (!Censored) FBitmapCensure.reset();

    // 2. A fixed display aspect: only the display bitmap.
    if (FAspectRatio > 0) {
      const int32_t H = FH >= 1 ? FH : SH;
      // The aspect alone sets the width, whatever the source's shape: a height of 720 and an
      // aspect of 1.5 give 1080 x 720, stretching the picture if need be.
      const int32_t W = PlayerImageRound(double(H) * FAspectRatio);
      if (W == SW && H == SH) {
        AssignCurrentToBitmap();
      } else {
        PlayerImageLogI("TPlayerImage.FastResetBitmap [3.1]");
        _BitmapTmp.Assign(CurrentBitmap());
        if (W >= 1 && H >= 1 && !_BitmapTmp.Empty()) PlxResizeBitmap32(&_BitmapTmp, W, H, false);
        AssignTmpToBitmap();
        PlayerImageLogI("TPlayerImage.FastResetBitmap [3.2]");
      }
      PlayerImageLogI("TPlayerImage.FastResetBitmap end");
      return;
    }

    // 3. The output height.
    const bool BlurOn = V && V->BlurInfo.UseBackgroundBlur && !FLayersAnimation.load();
    // The display then takes the picture in its own size. A corrected picture meant for the frame
    // thread is brought to the output height in step 4.
    if (FH == 0 || Applied) {
      PlayerImageLogI("TPlayerImage.FastResetBitmap [4.1]");
      _BitmapTmp.Assign(CurrentBitmap());
      AssignTmpToBitmap();
      if ((Applied || Censored) && V && V->PanZoomInfo.Apply && Hook) Hook->ReCreateFrameTexture.store(true);
      PlayerImageLogI("TPlayerImage.FastResetBitmap [4.2]");
    } else if (!PZPhoto) {
      PlayerImageLogI("TPlayerImage.FastResetBitmap [5.1]");
      const bool HaveCensure = PlayerImageUsable(FBitmapCensure);
      _BitmapTmp.Assign(HaveCensure ? *FBitmapCensure : FBitmapOrig);
      TCropInfo* Crop = V ? &V->CropInfo : nullptr;
      const bool CropOn = Crop && Crop->FApply && Crop->W > 0 && Crop->H > 0;
      if (CropOn) {
        // A crop without a source size counts as measured on a source of its own W x H, which also
        // avoids dividing by zero below. The value is written into the clip's own CropInfo and
        // stays there.
        if (Crop->SrcSize.X <= 0) Crop->SrcSize.X = Crop->W;
        if (Crop->SrcSize.Y <= 0) Crop->SrcSize.Y = Crop->H;
        const double sy = double(SH) / Crop->SrcSize.Y;
        if (sy * Crop->H > FH) {
          // Picks the height at which the cropped part has FH lines. With 3000 source lines,
          // SrcSize.Y = 1500 and Crop->H = 500, the part is 1000 lines high; for FH = 720 the
          // whole picture goes to 3000 * 720 / 1000 = 2160.
          const int32_t h = PlayerImageRound(double(SH) * FH / (sy * Crop->H));
          PlayerImageScaleToHeight(_BitmapTmp, h, SW, SH);
        }
      }
      if (BlurOn) {
        if (CropOn) {
          if (!HaveCensure) _BitmapTmp.Assign(FBitmapOrig);
          const double sx = double(_BitmapTmp.Width()) / Crop->SrcSize.X;
          const double sy = double(_BitmapTmp.Height()) / Crop->SrcSize.Y;
          // Positions are rounded and sizes cut off: at a scale of 1.5, X = 100 and W = 333 give a
          // left edge of 150 and a width of 499.
          const TRect R{PlayerImageRound(Crop->X * sx), PlayerImageRound(Crop->Y * sy),
                        PlayerImageRound(Crop->X * sx) + int32_t(std::trunc(Crop->W * sx)),
                        PlayerImageRound(Crop->Y * sy) + int32_t(std::trunc(Crop->H * sy))};
          const int32_t KeepW = _BitmapTmp.Width(), KeepH = _BitmapTmp.Height();
          TBitmap32 Cut(std::max(1, R.Right - R.Left), std::max(1, R.Bottom - R.Top));
          Cut.Clear(0xFF000000u);
          Cut.Draw(0, 0, R, _BitmapTmp);
          _BitmapTmp.Assign(Cut);
          if (FH < 1)
            PlxResizeBitmap32(&_BitmapTmp, KeepW, KeepH, true);
          else
            PlayerImageScaleToHeight(_BitmapTmp, FH, _BitmapTmp.Width(), _BitmapTmp.Height());
        }
        // The background is composed in the turned position, and the result is turned back, so
        // _BitmapTmp ends up oriented like the source. The sign of the angle is ignored, so -90 is
        // handled like 90.
        const int32_t Angle = std::abs(V->GetAngleRotate());
        TBitmap32 Copy;
        Copy.Assign(CropOn ? _BitmapTmp : FBitmapOrig);
        if (Angle == 90) Copy.Rotate90();
        if (Angle == 270) Copy.Rotate270();
        if (FH > 0) PlayerImageScaleToHeight(Copy, FH, Copy.Width(), Copy.Height());
        ComposeBlurBackground(Copy);
        if (Angle == 90) _BitmapTmp.Rotate270();
        if (Angle == 270) _BitmapTmp.Rotate90();
        if (Hook) Hook->FBmp32.Assign(_BitmapTmp);
      } else {
        PlayerImageScaleToHeight(_BitmapTmp, FH, SW, SH);
      }
      if (FLayersAnimation.load() && (SW != _BitmapTmp.Width() || SH != _BitmapTmp.Height()))
        FBitmapOrig.Assign(_BitmapTmp);
      AssignTmpToBitmap();
      PlayerImageLogI("TPlayerImage.FastResetBitmap [5.2]");
    }

    // 4. The frame thread.
    if (Hook) {
      if (PZPhoto && FScreenHandlePZ) {
        PlayerImageLogI("TPlayerImage.FastResetBitmap [6.1]");
        // The output: the output height, the width of the narrower rectangle at that height.
        const TFloatRect& B = V->PanZoomInfo.RectBgn;
        const TFloatRect& E = V->PanZoomInfo.RectEnd;
        const double BW = double(B.Right - B.Left) * SW, BH = double(B.Bottom - B.Top) * SH;
        const double EW = double(E.Right - E.Left) * SW, EH = double(E.Bottom - E.Top) * SH;
        // The narrower rectangle sets the shape. With a full 4000 x 3000 start and an end of half
        // that each way, the end is used: 2000 x 1500, and at 1080 lines the output is 1440 x
        // 1080.
        const bool UseB = EW > BW;
        const double RW = UseB ? BW : EW, RH = UseB ? BH : EH;
        const int32_t OH = FH >= 1 ? FH : SH;
        const int32_t OW = RH > 0 && RW > 0 ? PlayerImageRound(OH / RH * RW) : 0;
        Hook->TargetWidth.store(OW > 0 && OW <= 4 * 3840 ? OW : 0);
        Hook->TargetHeight.store(OH);
        PlayerImageLogI("TPlayerImage.FastResetBitmap [7]");
        // Target size and position are stored before FHook is raised and the thread is woken, so
        // the step it starts finds the new values.
        Hook->PTSHook.store(std::max<int64_t>(0, FPTS.load()));
        Hook->FHook.store(true);
        Hook->Wake();
        PlayerImageLogI("TPlayerImage.FastResetBitmap [8]");
      } else if (!PZPhoto) {
        PlayerImageLogI("TPlayerImage.FastResetBitmap [9.1]");
        if (PlayerImageUsable(FBitmapQt))
          Hook->FBmp32.Assign(*FBitmapQt);
        else if (PlayerImageUsable(FBitmapCensure))
          Hook->FBmp32.Assign(*FBitmapCensure);
        else if (BlurOn)
          Hook->FBmp32.Assign(_BitmapTmp);
        else
          Hook->FBmp32.Assign(FBitmapOrig);
        // The blurred picture already came out of step 3 for this output height and is not scaled
        // a second time.
        if (FH != 0 && !BlurOn) ScaleToFilterHeight(Hook->FBmp32, SW, SH);
        PlayerImageLogI("TPlayerImage.FastResetBitmap [9.2]");
      }
    }
  } catch (...) {
    return;
  }
  PlayerImageLogI("TPlayerImage.FastResetBitmap end");
}

// Leaves its result in _BitmapTmp. Without an item or with an output ratio below 1 it returns
// early, and _BitmapTmp keeps the picture it had.
void TPlayerImage::ComposeBlurBackground(TBitmap32& Picture) {
  TVideoItem* V = Item();
  if (!V) return;
  const TBlurInfo& B = V->BlurInfo;
  if (B.OutRatio.X < 1 || B.OutRatio.Y < 1) return;
  std::lock_guard<std::recursive_mutex> LH(CS_Hook);
  const bool CensorsOn = V->Censors() && V->Censors()->Active();
  if (CensorsOn) {
    // The censorship goes onto a copy; Picture itself stays as given.
    TBitmap32 Censored;
    Censored.Assign(Picture);
    V->Censors()->DrawCensure(Censored, 0, 0, 0, false, false);
    PaintBlurBackground(Censored, _BitmapTmp, B, V->PositionInfo.Tp, false);
  } else {
    PaintBlurBackground(Picture, _BitmapTmp, B, V->PositionInfo.Tp, false);
  }
}

void TPlayerImage::RebuildBitmap() {
  std::lock_guard<std::recursive_mutex> L(CS);
  std::lock_guard<std::recursive_mutex> LH(CS_Hook);
  const int32_t FH = FFilterHeight.load();
  const int32_t SW = FBitmapOrig.Width(), SH = FBitmapOrig.Height();
  TBitmap32 T;
  // Scaling happens on a copy, so FBitmapOrig keeps its full size and a later, larger output
  // height starts again from all of its detail.
  T.Assign(FBitmapOrig);
  if (FAspectRatio > 0) {
    const int32_t h = FH >= 1 ? FH : SH;
    const int32_t w = PlayerImageRound(double(h) * FAspectRatio);
    if (!T.Empty() && w >= 1 && h >= 1) PlxResizeBitmap32(&T, w, h, false);
  } else if (FH >= 1) {
    PlayerImageScaleToHeight(T, FH, SW, SH);
  }
  FBitmap = T.ToImage().convertToFormat(QImage::Format_RGB32);
  if (FThreadPlayerImage) {
    TBitmap32& Dst = FThreadPlayerImage->Hook()->FBmp32;
    Dst.Assign(FBitmapOrig);
    ScaleToFilterHeight(Dst, SW, SH);
  }
}
