// TMyFFPlayer: the object, its commands and queries, sound, the frame hook and the restart after the
// end.
#include "engine/preview/ClipPlayer.h"

#include <QFileInfo>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <climits>
#include <cmath>

#include "engine/effects/EffectsManager.h"
#include "engine/export/MediaTexts.h"
#include "engine/export/ExportPresets.h"
#include "foundation/Consts.h"
#include "platform/media/FFEncoder.h"
#include "platform/media/FFPlayer.h"
#include "platform/media/RenderTarget.h"
#include "platform/widgets/ImageWidgets.h"

namespace {

// The players' marker of a missing time stamp.
constexpr int64_t MyPlayerNoTime = INT64_MIN;

// Only psPlay and psResume count as running, so a paused, ended or stopped player gives false.
bool MyPlayerRunning(TPlayerCustom* P) {
  const TPlayState S = P->PlayState();
  return S == psPlay || S == psResume;
}

}  // namespace

// FContext comes first because it is both the parent of the three timers and the context of their
// connections. None of the timers is started here; OnState is looked up at each event, so the
// owner may set it later or leave it empty.
TMyFFPlayer::TMyFFPlayer() {
  FContext = std::make_unique<QObject>();
  FFPlayer = std::make_unique<TPlayerNew>();
  FFPlayer->SetDisableSubtitle(true);
  FFPlayer->SetTriggerEventInMainThread(true);
  FFAudioPlayer = std::make_unique<TFFPlayer>();
  FFPlayer->SetVideoDriver(tsDefault);
  FFPlayer->SetOnState([this](TObject* Sender, TPlayState S) {
    if (OnState) OnState(Sender, S);
  });
  FEffectsManager = std::make_unique<TVideoEffectsManager>();
  // One handler for the player's life: the subtitle extraction switches it to its own hook.
  FFPlayer->SetOnVideoHook([this](TObject* Sender, QImage& ABitmap, int64_t APTS, bool& AUpdate) {
    // FSubtitleHookOn is atomic because this runs on the inner player's thread while the
    // user-interface thread sets the flag.
    if (FSubtitleHookOn)
      SubtitleMessageVideoHook(Sender, ABitmap, APTS, AUpdate);
    else
      FrameHook(Sender, ABitmap, APTS, AUpdate);
  });
  BugRemoveTimer = new QTimer(FContext.get());
  BugRemoveTimer->setInterval(RestartMs);
  QObject::connect(BugRemoveTimer, &QTimer::timeout, FContext.get(), [this] { BugRemoveTimerTimer(); });
  PreviewTimer = new QTimer(FContext.get());
  PreviewTimer->setInterval(55);
  QObject::connect(PreviewTimer, &QTimer::timeout, FContext.get(), [this] { PreviewTimerTimer(); });
  TimerOpenFile = new QTimer(FContext.get());
  TimerOpenFile->setInterval(OpenRetryMs);
  QObject::connect(TimerOpenFile, &QTimer::timeout, FContext.get(), [this] { TimerOpenFileTimer(); });
  FFEncoder = std::make_unique<TFFEncoder>();
  FFEncoder->TriggerEventInMainThread = true;
  // The pan-and-zoom frames reach the inner player's hook only through a target of this kind.
  FPnlPlayerPanZoom = std::make_unique<TRenderTargetWidget>();
  FPnlPlayerPanZoom->setGeometry(-10000, -10000, 16, 16);
  FPnlPlayerPanZoom->hide();
}

// The order matters. The encoder and both players can call back into this object, so they go
// before FContext, the effects chain and the temporary files. An exception in the first part is
// swallowed and the rest is still released.
TMyFFPlayer::~TMyFFPlayer() {
  try {
    FFPlayer->Pause();
    FFAudioPlayer->Pause();
    if (FFEncoder->Working()) FFEncoder->Stop(true);
    FFEncoder.reset();
    CloseFile();
    FFPlayer->SetOnVideoHook(nullptr);
    FFPlayer.reset();
    FFAudioPlayer.reset();
    TimerOpenFile->stop();
    PreviewTimer->stop();
  } catch (...) {
  }
  // The panel's widget may already have freed this control; the QPointer is then null and the
  // delete does nothing.
  delete FImagePreview.data();
  FContext.reset();
  FEffectsManager.reset();
  // The encoder that writes these files and the player whose filter text may name one are gone by
  // now.
  for (const QString& F : FDelFiles)
    if (QFileInfo::exists(F)) QFile::remove(F);
  FDelFiles.clear();
  FPnlPlayerPanZoom.reset();
}

// Callers take null as "no player": queries then answer 0, false or an empty image, and most
// commands do nothing.
TPlayerCustom* TMyFFPlayer::FFMpegPlayer() const { return FDVDRip ? nullptr : FFPlayer.get(); }

bool TMyFFPlayer::OpenRetryPending() const { return TimerOpenFile->isActive(); }
bool TMyFFPlayer::RestartPending() const { return BugRemoveTimer->isActive(); }

// ---- Queries ----

int64_t TMyFFPlayer::Duration() {
  TPlayerCustom* P = FFMpegPlayer();
  if (!P) return 0;
  try {
    // A negative length becomes 0, and Playing then answers false for such a file.
    return std::max<int64_t>(0, P->FileStreamInfo().Duration);
  } catch (...) {
    return 0;
  }
}

int64_t TMyFFPlayer::GetFrameDuration() {
  TPlayerCustom* P = FFMpegPlayer();
  return P ? P->FrameDuration() : 0;
}

// The position is held between 0 and Duration: with a length of 10000, a clock at 12000 gives
// 10000, and a missing stamp gives 0. This is not a pure query, since while running it stores the
// answer in FCurPTS and clears FTagSeek.
int64_t TMyFFPlayer::Time() {
  TPlayerCustom* P = FFMpegPlayer();
  if (!P) return 0;
  const int64_t Cur = P->CurrentPTS();
  int64_t t = std::min(Duration(), std::max<int64_t>(Cur == MyPlayerNoTime ? 0 : Cur, 0));
  const bool NoPicture = P->DisableDisplay() || P->DisableVideo();
  if (MyPlayerRunning(P)) {
    // Without a picture the clock may not have caught up with a seek. After Seek(5000) FCurPTS is
    // 5000 and FTagSeek is 1, so the first call while running answers 5000 and clears the tag;
    // later calls use the clock, unless it still reads 0.
    if (NoPicture && ((t == 0 && FCurPTS > 0) || FTagSeek > 0)) t = FCurPTS;
    FCurPTS = t;
    FTagSeek = 0;
    return t;
  }
  return NoPicture ? FCurPTS : t;
}

bool TMyFFPlayer::Playing() {
  TPlayerCustom* P = FFMpegPlayer();
  return P && MyPlayerRunning(P) && Duration() > 0 && !FOpening;
}

bool TMyFFPlayer::Paused() {
  TPlayerCustom* P = FFMpegPlayer();
  return P && P->Paused();
}

bool TMyFFPlayer::Opening() const { return !FOpening && (FInputInfo || !FFileName.isEmpty()); }

bool TMyFFPlayer::Seeking() {
  TPlayerCustom* P = FFMpegPlayer();
  return P && P->Seeking();
}

QImage TMyFFPlayer::CurrentFrame() {
  TPlayerCustom* P = FFMpegPlayer();
  if (!P) return QImage();
  try {
    return P->CurrentFrame();
  } catch (...) {
    return QImage();
  }
}

QString TMyFFPlayer::CurrentFrameName() {
  TPlayerCustom* P = FFMpegPlayer();
  const int64_t PTS = P ? P->CurrentPTS() : 0;
  // Only the last suffix is dropped, so "a.b.mp4" is named "a.b".
  return QStringLiteral("Кадр ") + QFileInfo(FFileName).completeBaseName() + QStringLiteral(" (") +
         FormatTimeWithSeparator(PTS == MyPlayerNoTime ? 0 : PTS, false, QLatin1Char('-')) + QLatin1Char(')');
}

bool TMyFFPlayer::ItemPanZoom() const { return FVideoItem && FVideoItem->PanZoomInfo.Apply; }

// ---- Commands ----

void TMyFFPlayer::Seek(int64_t Position, bool WaitForSeekEnd) {
  TPlayerCustom* P = FFMpegPlayer();
  if (!P) return;
  try {
    FPreviewTimerTag = 0;
    // Read before the Pause below can change it, so that the last step still knows the seek began
    // at the end.
    const TPlayState S = P->PlayState();
    if (S == psEnd) P->Pause();
    if (P->Seeking()) P->SeekAbort();
    P->Seek(Position, TSeekFlags{sfBackward}, WaitForSeekEnd);
    // The sound player follows only a waiting seek here; PlayPause lines it up itself when it
    // starts or toggles playback.
    if (WaitForSeekEnd && MultiChannelSound()) FFAudioPlayer->Seek(Position, TSeekFlags{}, true);
    // These let Time answer with the target at once. If the inner seek throws, they keep their old
    // values and the preview tag stays 0.
    FCurPTS = Position;
    FTagSeek = 1;
    FPreviewTimerTag = 20;
    if (S == psEnd) P->Pause();
  } catch (...) {
  }
}

void TMyFFPlayer::SeekAbort() {
  if (auto* New = dynamic_cast<TPlayerNew*>(FFMpegPlayer()); New && New->Seeking()) New->Pack()->SeekAbort();
}

void TMyFFPlayer::StepToNextFrame() {
  if (TPlayerCustom* P = FFMpegPlayer()) P->StepToNextFrame();
}

void TMyFFPlayer::BackFrame() {
  // Frame steps go straight to the inner player, so unlike Seek they leave FCurPTS and the sound
  // player alone.
  if (FFMpegPlayer()) FFPlayer->Seek(-0.001, TSeekFlags{sfFrame}, true);
}

void TMyFFPlayer::NextFrame() {
  if (FFMpegPlayer()) FFPlayer->Seek(0.001, TSeekFlags{sfFrame}, true);
}

void TMyFFPlayer::PlayPause() {
  TPlayerCustom* P = FFMpegPlayer();
  if (!P || FOpening) return;
  try {
    // While the subtitle note is being drawn the pause is only recorded, and the hook carries it
    // out a few frames later. The lock is needed because the hook reads the record on another
    // thread.
    if (Playing() && FPreparingSubtitle && !FDVDRip) {
      std::lock_guard<std::mutex> L(FSubLock);
      FSub.PrepPause = true;
      return;
    }
    // Puts the sound player in the paused state first, so that the toggle below starts it together
    // with the inner player.
    if (P->Paused() && MultiChannelSound()) FFAudioPlayer->Pause();
    const auto State = FFPlayer->Pack()->VideoState();
    if (P->PlayState() == psEnd || (State && State->eof.load() != 0)) {
      // The end: back to the start, and play again a moment later with the same mute.
      const bool WasMuted = P->Mute();
      P->Pause();
      FFAudioPlayer->Pause();
      Seek(0, true);
      P->SetMute(WasMuted);
      // Tag 0 lets the timer's handler go on: after 55 ms it sets the tag to 10 and calls
      // PlayPause again, which then takes the resume branch.
      FBugRemoveTimerTag = 0;
      BugRemoveTimer->start();
      return;
    }
    // The restart resumes rather than toggles, because a toggle would pause a player that had been
    // started during the wait.
    if (FBugRemoveTimerTag == 10) {
      P->Resume();
      if (MultiChannelSound()) {
        FFAudioPlayer->Resume();
        FFAudioPlayer->Seek(Time(), TSeekFlags{}, false);
      }
    } else {
      P->TogglePause();
      if (MultiChannelSound()) {
        FFAudioPlayer->TogglePause();
        FFAudioPlayer->Seek(Time(), TSeekFlags{}, false);
      } else if (!FFAudioPlayer->FileName().isEmpty()) {
        FFAudioPlayer->Pause();
      }
      P->SetVideoHook(ItemPanZoom());
      std::lock_guard<std::mutex> L(FSubLock);
      FSub.PrepPause = false;
    }
    FBugRemoveTimerTag = 0;
    // Playing is asked after the toggle, so a player just paused keeps the hook only for pan and
    // zoom, while one just started during an extraction gets it back for the note.
    if ((Playing() && FPreparingSubtitle) || ItemPanZoom()) P->SetVideoHook(true);
  } catch (...) {
  }
}

void TMyFFPlayer::BugRemoveTimerTimer() {
  BugRemoveTimer->stop();
  if (FBugRemoveTimerTag != 0) return;
  FBugRemoveTimerTag = 10;
  PlayPause();
}

void TMyFFPlayer::Resume() {
  // Without the Paused test a second Resume would toggle playback off again.
  if (TPlayerCustom* P = FFMpegPlayer(); P && P->Paused()) PlayPause();
}

void TMyFFPlayer::Pause() {
  TPlayerCustom* P = FFMpegPlayer();
  // The pause can be deferred only while the hook is on, since otherwise no frame would carry it
  // out. The sound player is paused at once in either case.
  if (P && P->VideoHook() && FPreparingSubtitle) {
    std::lock_guard<std::mutex> L(FSubLock);
    FSub.PrepPause = true;
  } else if (P) {
    try {
      P->Pause();
    } catch (...) {
    }
  }
  FFAudioPlayer->Pause();
}

void TMyFFPlayer::Stop(bool AWait) {
  if (TPlayerCustom* P = FFMpegPlayer()) {
    try {
      if (P->PlayState() != psStop) {
        P->Pause();
        if (P->PlayState() != psStop) P->Stop(AWait);
      }
      FFAudioPlayer->Pause();
      FFAudioPlayer->Stop(AWait);
    } catch (...) {
    }
  }
  RepaintPanel();
}

void TMyFFPlayer::RepaintPanel() {
  // A missing target, or one that is not a widget, is passed over.
  if (auto* W = dynamic_cast<QWidget*>(FVideoPanel)) W->update();
}

void TMyFFPlayer::ForceRefresh() {
  if (auto* New = dynamic_cast<TPlayerNew*>(FFMpegPlayer())) {
    if (const auto State = New->Pack()->VideoState()) State->force_refresh = 1;
    New->Pack()->RecreateScreen();
  }
}

void TMyFFPlayer::UpdateScreenPosition() {
  TPlayerCustom* P = FFMpegPlayer();
  if (!P || P->DisableVideo() || P->DisableDisplay()) return;
  try {
    P->UpdateScreenPosition();
  } catch (...) {
  }
}

void TMyFFPlayer::SetTriggerEventInMainThread(bool Value) { FFPlayer->SetTriggerEventInMainThread(Value); }

// ---- Sound ----

// The user's mute. Every change of it comes through SetMute, which keeps the inner player's mute in
// step (on also while the sound player carries the sound), so the inner player's own state is not
// read back: it would read the carried mute as the user's.
bool TMyFFPlayer::Mute() { return FMute; }

void TMyFFPlayer::SetMute(bool Value) {
  try {
    // Stored first, because ApplyInnerMute works from it.
    FMute = Value;
    ApplyInnerMute();
    // Outside 0.5 to 2 the sound player never carries the sound, so its own mute is kept off and
    // only the inner player follows the user's choice.
    FFAudioPlayer->SetMute(FPlaybackSpeed < 0.5 || FPlaybackSpeed > 2 ? false : Value);
  } catch (...) {
  }
}

void TMyFFPlayer::ApplyInnerMute() {
  TPlayerCustom* P = FFMpegPlayer();
  // With six channels at speed 1.5 the inner player is muted even when the user's mute is off;
  // back at speed 1 it follows FMute again.
  const bool Muted = FMute || AudioPlayerCarries();
  if (P && P->Mute() != Muted) P->SetMute(Muted);
}

void TMyFFPlayer::SetVolume(int32_t Value) {
  try {
    TPlayerCustom* P = FFMpegPlayer();
    if (!P || P->AudioVolume() == uint8_t(Value)) return;
    FVolume = Value;
    P->SetAudioVolume(Value);
    // A real change of volume also lifts the user's mute; an unchanged value has returned above
    // and leaves it as it was.
    SetMute(false);
  } catch (...) {
  }
}

// ---- Settings ----

float TMyFFPlayer::AspectRatio() { return FFPlayer->AspectRatio(); }
void TMyFFPlayer::SetAspectRatio(float Value) { FFPlayer->SetAspectRatio(Value); }
TColor TMyFFPlayer::BackColor() { return FFPlayer->BackColor(); }
void TMyFFPlayer::SetBackColor(TColor Value) { FFPlayer->SetBackColor(Value); }

// ---- Events and the frame hook ----

void TMyFFPlayer::SetOnPosition(TPositionEvent Handler) {
  // The copy for the getter is taken before the handler is moved into the inner player;
  // SetOnFileOpen keeps the same order.
  FPositionEvent = Handler;
  FFPlayer->SetOnPosition(std::move(Handler));
}

void TMyFFPlayer::SetOnFileOpen(TFileOpenEvent Handler) {
  FOnFileOpen = Handler;
  FFPlayer->SetOnFileOpen(std::move(Handler));
}

TImage32* TMyFFPlayer::ImagePreview() const { return FImagePreview.data(); }

void TMyFFPlayer::FrameHook(TObject*, QImage& ABitmap, int64_t, bool& AUpdate) {
  if (!FVideoPanel) {
    // Only tries the lock, so an owner busy copying the picture never stalls playback; that frame
    // is simply not stored.
    std::unique_lock<std::mutex> L(CurrentBitmapLock, std::try_to_lock);
    // A deep copy, so the stored picture does not share the buffer the player passed in.
    if (L.owns_lock()) CurrentBitmap = ABitmap.copy();
  }
  AUpdate = FVideoPanel && ItemPanZoom();
}
