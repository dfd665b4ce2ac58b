/*
 * Plays a transition by passing frames from a worker thread to the UI thread. Execute freezes
 * pictures and style into FSet, Run draws from that set into FPending, TakeFrame moves the result
 * to FFrame on the UI thread, and paintEvent shows it. FFrameLock guards the frames and the
 * pending fields, while FBusy and the callbacks belong to the UI thread. A manual play has no
 * thread: SetProgress draws into FFrame directly.
 */
#include "platform/widgets/ImageTransitionPlayer.h"

#include <QPainter>
#include <chrono>

#include "platform/base/MainThread.h"
#include "platform/raster/ImageTransitions.h"

TImageTransitionPlayer::TImageTransitionPlayer(QWidget* Parent) : QWidget(Parent) {
  // paintEvent fills the whole rectangle itself, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TImageTransitionPlayer::~TImageTransitionPlayer() {
  FStopAsked = true;
  JoinThread();
}

void TImageTransitionPlayer::JoinThread() {
  if (FThread.joinable()) FThread.join();
}

void TImageTransitionPlayer::PictureChanged() {
  if (!FBusy) {
    std::lock_guard<std::mutex> L(FFrameLock);
    FFrame = FPicture.Empty() ? QImage() : FPicture.ToImage();
  }
  update();
}

void TImageTransitionPlayer::DrawAt(const TSet& Set, int32_t Percent, QImage& Out) const {
  TBitmap32 Dst;
  DrawTransitionPercent(Set.Style, Set.Old, Set.New, Percent, Dst, nullptr);
  Out = Dst.ToImage();
}

// Both pictures start as copies of FPicture, so an OnStart handler may replace just one. Stop
// comes first, so a running play raises its OnStop before the new OnStart.
void TImageTransitionPlayer::Execute() {
  Stop();
  auto Set = std::make_shared<TSet>();
  Set->Old.Assign(FPicture);
  Set->New.Assign(FPicture);
  if (OnStart) OnStart(this, Set->New, Set->Old);
  Set->Style = Style;
  FSet = std::move(Set);
  FBusy = true;
  // The play starts from the present progress. After a finished play that is 100, so
  // SetProgress(0) has to come before Execute for a full replay.
  const int32_t From = std::clamp(FProgress.load(), 0, 100);
  if (Manual) {
    SetProgress(From);
    return;
  }
  FStopAsked = false;
  // Step and Delay are copied and raised to at least 1, because Run divides by both.
  FThread = std::thread([this, S = FSet, From, StepSize = std::max(1, Step), Period = std::max(1, Delay)] {
    Run(S, From, StepSize, Period);
  });
}

void TImageTransitionPlayer::Run(std::shared_ptr<const TSet> Set, int32_t From, int32_t StepSize, int32_t DelayMs) {
  using Clock = std::chrono::steady_clock;
  const auto Period = std::chrono::milliseconds(DelayMs);
  const auto Start = Clock::now();
  int32_t Percent = From;
  for (;;) {
    if (FStopAsked) return;
    QImage Frame;
    try {
      DrawAt(*Set, Percent, Frame);
    } catch (...) {
      // A frame that fails leaves the last one on screen.
    }
    const bool End = Percent >= 100;
    {
      std::lock_guard<std::mutex> L(FFrameLock);
      FPending = std::move(Frame);
      FPendingProgress = Percent;
      FPendingEnd = End;
      FHasPending = true;
      // One posted call serves all frames stored before it runs; a newer frame overwrites the
      // pending one, so a slow UI thread gets the latest.
      if (!FPosted) {
        FPosted = true;
        PostToMainThread(this, [this] { TakeFrame(); });
      }
    }
    if (End) return;
    // The next step on the clock: a late thread skips the steps it missed.
    const int32_t Steps = int32_t((Percent - From) / StepSize) + 1;
    auto Next = Start + Period * Steps;
    const auto Now = Clock::now();
    int32_t Ahead = Steps;
    // With From 0, StepSize 5 and a period of 10 ms, a first frame ready after 34 ms gives Ahead
    // 4: the next frame shows 20 percent and is due at 40 ms.
    if (Next < Now) {
      Ahead = int32_t((Now - Start) / Period) + 1;
      Next = Start + Period * Ahead;
    }
    Percent = std::min(100, From + Ahead * StepSize);
    while (Clock::now() < Next) {
      if (FStopAsked) return;
      std::this_thread::sleep_for(std::min<Clock::duration>(Next - Clock::now(), std::chrono::milliseconds(2)));
    }
  }
}

void TImageTransitionPlayer::TakeFrame() {
  bool End = false;
  int32_t P = 0;
  {
    std::lock_guard<std::mutex> L(FFrameLock);
    FPosted = false;
    if (!FBusy || Manual || !FHasPending) {
      FPending = QImage();
      FHasPending = false;
      return;
    }
    FHasPending = false;
    // An empty frame keeps the last picture on screen.
    if (!FPending.isNull()) FFrame = std::move(FPending);
    FPending = QImage();
    P = FPendingProgress;
    End = FPendingEnd;
  }
  // The lock is released by now: an OnProgress handler may call Shown, which takes the same mutex,
  // and the worker may still need it to finish before JoinThread returns.
  FProgress = P;
  update();
  if (OnProgress) OnProgress(this);
  if (End) {
    JoinThread();
    FBusy = false;
    if (OnStop) OnStop(this);
  }
}

void TImageTransitionPlayer::SetProgress(int32_t Percent) {
  Percent = std::clamp(Percent, 0, 100);
  FProgress = Percent;
  if (FBusy && Manual && FSet) {
    QImage Frame;
    try {
      DrawAt(*FSet, Percent, Frame);
    } catch (...) {
    }
    std::lock_guard<std::mutex> L(FFrameLock);
    FFrame = std::move(Frame);
  }
  update();
  if (OnProgress) OnProgress(this);
}

// The join precedes the clearing of FPending, else the worker could store another frame
// afterwards. FFrame is kept, so the last frame stays on screen.
void TImageTransitionPlayer::Stop() {
  const bool Was = FBusy;
  FStopAsked = true;
  JoinThread();
  FStopAsked = false;
  {
    std::lock_guard<std::mutex> L(FFrameLock);
    FPending = QImage();
    FHasPending = false;
  }
  FBusy = false;
  if (Was && OnStop) OnStop(this);
}

QImage TImageTransitionPlayer::Shown() const {
  std::lock_guard<std::mutex> L(FFrameLock);
  return FFrame;
}

void TImageTransitionPlayer::paintEvent(QPaintEvent*) {
  QPainter P(this);
  P.fillRect(rect(), QColor(0x10, 0x12, 0x16));
  const QImage Frame = Shown();
  if (Frame.isNull() || Frame.width() < 1 || Frame.height() < 1) return;
  // A 400x200 frame in a 300x300 control becomes 300x150, drawn 75 pixels from the top.
  QSize S = Frame.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect R((width() - S.width()) / 2, (height() - S.height()) / 2, S.width(), S.height());
  P.setRenderHint(QPainter::SmoothPixmapTransform);
  P.drawImage(R, Frame);
}
