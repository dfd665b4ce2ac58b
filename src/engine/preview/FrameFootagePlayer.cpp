/*
 * Opens a requested video on a loader thread and copies its decoded frames, on a timer, into the
 * still picture. A request enters through ThreadPlayFootage; on the loader, Serve runs
 * PlayerFootageOpenFile, which opens the player and posts the widget work to the main thread. From
 * then on TimerPreviewTimer paints while the player plays, when FUpdatePosition is set or while
 * TimerPreviewTag is above 0. FClose gates all this: it starts true, an open or PlayerResume
 * clears it, and PlayerStop sets it, after which the next tick stops the timer.
 */
#include "engine/preview/FrameFootagePlayer.h"

#include <QFileInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>
#include <numeric>

#include "engine/media/InterlaceProbe.h"
#include "engine/preview/PreviewLoader.h"
#include "engine/project/ProjectHost.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/Consts.h"
#include "platform/base/MainThread.h"
#include "platform/media/FFPlayer.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ImageWidgets.h"
#include "plx/PlxUtils.h"

namespace {

// The widest display picture taken from a stream's facts; wider ones (a broken aspect) stay unknown.
constexpr int64_t MaxFootageWidth = 16384;

}  // namespace

// A 720 x 576 picture with aspect 16:15 gives n = 11520 and d = 8640, reduced to 4/3, and 576 x
// 4/3 = 768, so the result is (768, 576). The height is returned as it came; the aspect goes into
// the width alone.
TPoint FootageDisplaySize(int32_t W, int32_t H, int32_t SarNum, int32_t SarDen) {
  if (W <= 0 || H <= 0) return TPoint(0, 0);
  if (SarNum <= 0 || SarDen <= 0) SarNum = SarDen = 1;
  // Products in 64 bits (a width and an aspect term of 32 bits each), reduced by their divisor.
  int64_t n = int64_t(W) * SarNum, d = int64_t(H) * SarDen;
  const int64_t g = std::gcd(n, d);
  n /= g;
  d /= g;
  // H x n / d in 128 bits: H below 2^31 and n below 2^62.
  const __int128 Exact = static_cast<__int128>(H) * n / d;
  // Tested before the cast, since the 128-bit value may not fit 64 bits. A width that truncates to
  // 0 also counts as unknown.
  if (Exact <= 0 || Exact > MaxFootageWidth) return TPoint(0, 0);
  // An odd width goes down by one: 720 x 480 at 32:27 gives 853, so 852. A width of 1 becomes 0
  // and is refused by the next test.
  const int64_t Width = int64_t(Exact) & ~int64_t(1);
  if (Width <= 0 || Width > MaxFootageWidth) return TPoint(0, 0);
  return TPoint(int32_t(Width), H);
}

bool FootageCopyFrame(const TBitmapHandle& Raw, TPoint Display, TBitmap32& Work, TBitmap32& Still) {
  if (Raw.bmBitsPixel != 32 || Raw.bmWidth <= 0 || Raw.bmHeight <= 0 || !Raw.bmBits) return false;
  // A frame to resize is copied into Work first (both keep their sizes from tick to tick).
  const bool Resize = Display.X > 0 && Display.Y > 0 && Display != TPoint(Raw.bmWidth, Raw.bmHeight);
  // Without a resize the rows go straight into Still. With one, Work holds the frame at its coded
  // size and Still gets the stretched result.
  TBitmap32& Into = Resize ? Work : Still;
  if (Into.Width() != Raw.bmWidth || Into.Height() != Raw.bmHeight) Into.SetSize(Raw.bmWidth, Raw.bmHeight, false);
  const auto* Bits = static_cast<const uint8_t*>(Raw.bmBits);
  // The source advances by bmWidthBytes but only the visible pixels are copied: a row of 1918
  // pixels copies 7672 bytes even when the rows lie 7680 apart.
  for (int32_t y = 0; y < Raw.bmHeight; ++y)
    std::memcpy(Into.ScanLine(y), Bits + size_t(y) * size_t(Raw.bmWidthBytes), size_t(Raw.bmWidth) * 4);
  if (Resize) {
    Work.SetResampler(TResampler(TResamplerClass::TLinearResampler));
    StretchBitmap32Into(Work, Still, Display.X, Display.Y);
  }
  // The rows were written directly into pixel memory, so the change is reported by hand, once the
  // picture is complete.
  Still.Changed();
  return true;
}

// The division drops the fraction: 30000/1001 gives 33366 microseconds. The fallback is the
// duration of a frame at 25 per second.
int64_t FootageFrameDuration(int32_t Num, int32_t Den) {
  if (Num <= 0 || Den <= 0) return 40000;
  return int64_t(1000000) * Den / Num;
}

TFramePlayerFootage::TFramePlayerFootage(const TStillPreviewControls& Controls, QWidget* Owner)
    : QWidget(Controls.PanelTitleSlidePreview ? Controls.PanelTitleSlidePreview : Owner), FControls(Controls) {
  setObjectName(QStringLiteral("FFramePlayerFootage"));
  hide();
  auto* Box = new QVBoxLayout(this);
  Box->setContentsMargins(0, 0, 0, 0);
  PanelFrame = new QWidget(this);
  PanelFrame->setObjectName(QStringLiteral("PanelFrame"));
  if (QWidget* P = FControls.PanelTitleSlidePreview) PanelFrame->setPalette(P->palette());
  Box->addWidget(PanelFrame);
  TimerPreview = new QTimer(this);
  TimerPreview->setInterval(100);
  connect(TimerPreview, &QTimer::timeout, this, [this] { TimerPreviewTimer(); });

  FFPlayer = std::make_unique<TFFPlayer>();
  FFPlayer->SetDisableAudio(true);
  FFPlayer->SetAutoRotate(false);
  // PlayerState shows and repaints a button, so the player's events have to arrive on the main
  // thread.
  FFPlayer->SetTriggerEventInMainThread(true);
  FFPlayer->Setframedrop(10);
  AttachPlayerHandlers(true);
  // Last: the loader calls back into the frame.
  FLoader = std::make_unique<TPreviewLoader>(
      [this](const QString& Name, uint64_t Generation) { return Serve(Name, Generation); });
}

TFramePlayerFootage::~TFramePlayerFootage() {
  // An exception leaving a destructor would end the program, so it is swallowed here.
  try {
    if (IsPlayng()) FFPlayer->Pause();
    // An open running on the loader ends with the stop; then the loader goes.
    FLoader->Stop();
    FFPlayer->Stop(false);
    FLoader->Join();  // before the loader goes: a pass still running uses it
    FLoader.reset();
    // The handlers capture this frame. They are cleared before the final stop so that its events
    // do not call into an object being destroyed.
    FFPlayer->SetOnPosition(nullptr);
    FFPlayer->SetOnState(nullptr);
    FFPlayer->SetOnVideoHook(nullptr);
    FFPlayer->SetOnFileOpen(nullptr);
    FFPlayer->SetOnOpenFailed(nullptr);
    FFPlayer->Stop(true);
  } catch (...) {
  }
}

// Detached around an open and around the rewind at the end of a file, so that the events these
// cause reach neither PlayerState nor the owner's hooks.
void TFramePlayerFootage::AttachPlayerHandlers(bool Attach) {
  FFPlayer->SetOnState(Attach ? TFFPlayStateEvent([this](TObject*, TPlayState S) {
    PlayerState(S);
    if (OnPlayerState) OnPlayerState(S);
  })
                              : TFFPlayStateEvent());
  FFPlayer->SetOnPosition(Attach ? TFFPositionEvent([this](TObject*, int64_t Position) {
    FUpdatePosition = true;
    if (OnPlayerPosition) OnPlayerPosition(Position);
  })
                                 : TFFPositionEvent());
  FFPlayer->SetOnFileOpen(TFFFileOpenEvent());
}

void TFramePlayerFootage::SetSoundEnabled(bool Value) { FFPlayer->SetDisableAudio(!Value); }

void TFramePlayerFootage::SetMute(bool Value) { FFPlayer->SetMute(Value); }

QString TFramePlayerFootage::FileName() const { return FFPlayer->FileName(); }

// The lock keeps the timer from reading one coordinate of the old size and one of the new. (0, 0)
// means unknown, and frames are then shown at their own size.
TPoint TFramePlayerFootage::Size() const {
  std::lock_guard<std::mutex> L(FSizeLock);
  return FSize;
}

// A player that is not paused counts as playing in every state but psStop, psEnd included.
bool TFramePlayerFootage::IsPlayng() const { return FFPlayer && !FFPlayer->Paused() && FFPlayer->PlayState() != psStop; }

void TFramePlayerFootage::ThreadPlayFootage(const QString& AFileName) {
  try {
    // The window's setting is read here, on its own thread; the loader only takes it.
    FDeinterlace = FControls.Host && FControls.Host->DeinterlacingChecked();
    FLoader->SetLoadFileName(AFileName);
  } catch (...) {
  }
}

// ---- Opening, on the loader ----

bool TFramePlayerFootage::Serve(const QString& Name, uint64_t Generation) {
  if (Name == FFPlayer->FileName() && FFPlayer->PlayState() != psStop) return true;  // open already
  FLoading = true;
  const bool Opened = PlayerFootageOpenFile(Name, FDeinterlace);
  if (Opened) {
    if (FFPlayer->FileName() == Name) FLoader->ClearRequest(Generation);
  } else {
    // An open that returns early does not reach its own posted step that clears FLoading, so a
    // failure clears it here as well.
    PostToMainThread(this, [this] { FLoading = false; });
  }
  // A file that did not open (not there yet, still being written) is tried again a second later.
  return Opened;
}

bool TFramePlayerFootage::PlayerFootageOpenFile(const QString& AFileName, bool Deinterlace) {
  // One open at a time: a second caller gets false at once instead of waiting. TDone resets the
  // flag on each way out, exceptions included.
  if (FLoadingFile.exchange(true)) return false;
  struct TDone {
    std::atomic<bool>& Flag;
    ~TDone() { Flag = false; }
  } Done{FLoadingFile};
  // Checked before the player is touched, so a missing file leaves the current one playing.
  if (AFileName.isEmpty() || !QFileInfo(AFileName).isFile()) return false;
  FFPlayer->Pause();
  FFrameDuration = 0;
  PostToMainThread(this, [this] {
    PanelFrame->show();
    TimerPreview->stop();
    if (FControls.ButtonTitlePlay) FControls.ButtonTitlePlay->SetDown(false);
  });
  // Tag 0 lets a later pause bring up the play button; PlayerStop sets 1 to pause without it.
  FFPlayer->SetTag(0);
  // Cleared for each file, or a deinterlacing filter set for the one before would stay in force.
  FFPlayer->SetVideoFilters(QString());
  bool Opened = false;
  if (QFileInfo(AFileName).suffix().toLower() == QStringLiteral("tsrclip")) {
    // A footage project plays at once.
    Opened = FFPlayer->Open(AFileName, nullptr, false);
  } else {
    // The probe runs only when the setting is on, and only a result of 1 adds the filter.
    if (Deinterlace && IsVideoInterlaced(AFileName.toLocal8Bit(), 20) == 1)
      FFPlayer->SetVideoFilters(QStringLiteral(" yadif"));
    {
      // The old size goes before the open, so that no frame of the new file is stretched to it.
      // The braces release the lock before the long call.
      std::lock_guard<std::mutex> L(FSizeLock);
      FSize = TPoint(0, 0);
    }
    PostToMainThread(this, [this] {
      if (FControls.Host) FControls.Host->SetProgressBarPosition(0);
    });
    if (FFPlayer->Seeking()) return false;
    AttachPlayerHandlers(false);
    Opened = FFPlayer->Open(AFileName, nullptr, true);
    AttachPlayerHandlers(true);
    if (Opened) {
      const TVideoStreamInfo V = FFPlayer->Decoder()->FirstVideoStreamInfo();
      const TPoint Display = FootageDisplaySize(V.Width, V.Height, V.SAR.num, V.SAR.den);
      std::lock_guard<std::mutex> L(FSizeLock);
      FSize = Display;
    }
  }
  const AVRational Rate = FFPlayer->VideoFrameRate();
  FFrameDuration = FootageFrameDuration(Rate.num, Rate.den);
  // Microseconds to milliseconds: 12345678 becomes 12345. A negative duration counts as 0.
  const int64_t DurationMs = Opened ? std::max<int64_t>(0, FFPlayer->Decoder()->FileStreamInfo().Duration) / 1000 : 0;
  // Cleared before the timer is started by the posted step, because a tick that finds FClose set
  // stops the timer.
  if (Opened) FClose = false;
  // The values are captured by copy, since this function may have returned when the step runs. The
  // bar is set up before OnFileOpened, so the owner's hook finds its new range.
  PostToMainThread(this, [this, Opened, DurationMs] {
    BarOpened(Opened, DurationMs);
    FLoading = false;
    if (Opened) {
      TimerPreview->setInterval(33);
      TimerPreview->start();
      if (OnFileOpened) OnFileOpened();
    }
  });
  return Opened;
}

void TFramePlayerFootage::BarOpened(bool Opened, int64_t DurationMs) {
  TPosbar* Bar = FControls.ProgressBarTitle;
  if (Bar) {
    Bar->SetMax(Opened ? DurationMs : 0);
    if (Opened) Bar->SetPosition(0);
  }
  // Read back from the bar after the changes above: a newly opened file stands at 0, so only the
  // forward step is enabled. Without a bar both values are 0 and both steps stay off.
  const int64_t Position = Bar ? Bar->Position() : 0, Max = Bar ? Bar->Max() : 0;
  if (FControls.ButtonBackTitleStep) FControls.ButtonBackTitleStep->setEnabled(Opened && Position > 0);
  if (FControls.ButtonNextTitleStep) FControls.ButtonNextTitleStep->setEnabled(Opened && Position < Max);
  for (QWidget* W : std::initializer_list<QWidget*>{FControls.ButtonTitlePlay, FControls.ButtonMuteTitle,
                                                   FControls.ProgressBar, FControls.ButtonFrameSaveTitle})
    if (W) W->setEnabled(Opened);
}

// ---- Playing ----

void TFramePlayerFootage::PlayerResume() {
  if (FFPlayer->FileName().isEmpty() || FFPlayer->PlayState() == psStop) return;
  FFPlayer->Resume();
  FClose = false;
  TimerPreview->setInterval(33);
  TimerPreview->start();
}

void TFramePlayerFootage::PlayerStop() {
  if (FClose) return;
  // The tag and FClose are both set before the pause, so the pause event does not show the play
  // button. The file stays open, and PlayerResume can continue it.
  FFPlayer->SetTag(1);
  FClose = true;
  FFPlayer->Pause();
}

void TFramePlayerFootage::PlayerState(TPlayState State) {
  if (FClose) return;
  if (State == psEnd) {
    if (QWidget* B = FControls.ButtonPlayFootage) {
      B->show();
      // repaint draws the button at once; an ordinary update would wait for the event loop, which
      // is held up by the pause and seek below.
      B->repaint();
    }
    AttachPlayerHandlers(false);
    FFPlayer->Pause();
    FFPlayer->Seek(int64_t(0), TSeekFlags{sfBackward}, true);
    AttachPlayerHandlers(true);
  } else if (State == psPause && FFPlayer->Tag() == 0) {
    if (QWidget* B = FControls.ButtonPlayFootage) {
      B->show();
      B->repaint();
    }
  }
}

void TFramePlayerFootage::TimerPreviewTimer() {
  if (ProgramClosing) return;
  if (FClose) {
    TimerPreview->stop();
    return;
  }
  const TPlayState State = FFPlayer->PlayState();
  const bool Playing = State == psPlay || State == psResume;
  TimerPreview->setInterval(FUpdatePosition || Playing ? 33 : 100);
  RunPreviewTick(TimerPreview, FStartPaint, TimerPreviewTag, [&] {
    if (Playing || FUpdatePosition || TimerPreviewTag > 0) {
      // Cleared before the frame is read, so that a request made from here on, such as the retry
      // below, stands for the next tick.
      FUpdatePosition = false;
      const int64_t PTS = FFPlayer->CurrentPTS();
      TImage32* Still = FControls.PreviewTitleSlideImage;
      // The start of a file is skipped: a PTS of 50999 gives 50 and is not painted, 51000 gives 51
      // and is. A tag above 0 forces the copy whatever the PTS.
      if (Still && !FClose && ((PTS != AV_NOPTS_VALUE && PTS / 1000 > 50) || TimerPreviewTag > 0)) {
        const TPoint Display = Size();
        TBitmap32& B = Still->Bitmap();
        const PBitmap Raw = FFPlayer->GetBitmapPtr();
        bool Painted = Raw && FootageCopyFrame(*Raw, Display, FWork, B);
        if (!Painted) {
          // No 32-bit frame buffer: the current frame as a picture.
          const QImage Frame = FFPlayer->CurrentFrame();
          if (!Frame.isNull()) {
            B.FromImage(Frame);
            // A portrait picture keeps its shape against a landscape display size, and the other way.
            TPoint Target = Display;
            // With a display size of 1920 x 1080, a frame of 1080 x 1920 gets the target 1080 x
            // 1920 and is left as it is, not squeezed into landscape.
            if ((B.Height() > B.Width()) != (Display.Y > Display.X)) Target = TPoint(Display.Y, Display.X);
            if (Display.X > 0 && Target != TPoint(B.Width(), B.Height()))
              PlxResizeBitmap32(&B, Target.X, Target.Y, false);
            Painted = true;
          }
        }
        if (Painted) {
          StillPainted = true;
          if (!Still->isVisible()) Still->show();
          Still->update();
        } else if (State != psStop) {
          // No frame decoded yet: the still keeps what it shows (the file's picture) and the next
          // tick tries again.
          FUpdatePosition = true;
          // The raised tag also takes the next tick past the PTS test above, even when the player
          // has no valid time yet.
          ++TimerPreviewTag;
        }
      }
    }
  });
}
