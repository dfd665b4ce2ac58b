// The censorship window's playback: play and pause, frame steps, the strip's time cursor driving the
// player (a photo's time runs on a timer of its own, an animated GIF steps by its own frames' delays)
// and the time label.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "Dialogs/DlgCensorship/CensorBrowserBlock.h"
#include "Dialogs/DlgCensorship/CensorBrowserEx.h"
#include "Dialogs/DlgCensorship/DlgCensorship.h"
#include "engine/preview/ClipPlayer.h"
#include "controls/ImageButton.h"
#include "controls/RubberbandLayer.h"
#include "platform/raster/GifImage.h"
#include "foundation/Utils.h"

// The strip's cursor is the common clock, kept in milliseconds, while the player and the seek
// positions count in microseconds. During playback the player's callbacks, the photo timer or the
// GIF's frame changes push the strip forward; for a step or a drag the strip's time is turned into
// a seek. Three shared values hold this together: PlayState says whether the source runs,
// FChangeTimePosition keeps playback off the cursor while the user holds it, and PreviewTimerTag
// counts redraws still owed to a source that stands still.
int64_t TFormCensorship::StripTime() const { return CensorBrowserBlock().TimePosition(); }

// Moves only the cursor and the label, raising a negative time to zero. Callers that need the
// picture to follow go through SeekTo.
void TFormCensorship::SetStripTime(int64_t Ms) {
  CensorBrowserBlock().SetTimePosition(std::max<int64_t>(Ms, 0));
  UpdateTimeLabel();
}

// Rounds down to the start of a frame: with a frame of 40000, a position of 100000 becomes 80000.
// An unknown duration leaves the position as it is.
int64_t TFormCensorship::FrameAligned(int64_t Us) const {
  if (FFrameDuration <= 0) return Us;
  return Us / FFrameDuration * FFrameDuration;
}

void TFormCensorship::UpdateTimeLabel() {
  const auto Text = [this](int64_t Ms) { return SecondsToTimeText(std::max<int64_t>(Ms, 0) / 1000, FHourOut); };
  LabelTime->setText(Text(StripTime()) + QStringLiteral(" / ") + Text(CensorBrowserBlock().EndTime()));
}

// Takes microseconds and brings the player, the strip and the GIF to one position. Negative
// positions become zero, so callers may subtract a step without checking.
void TFormCensorship::SeekTo(int64_t PositionUs, bool Wait) {
  PositionUs = std::max<int64_t>(PositionUs, 0);
  FSeekPosition = PositionUs;
  if (VideoSource() && !Player->FileName().isEmpty()) Player->Seek(PositionUs, Wait);
  SetStripTime(PositionUs / 1000);
  if (GifSource()) SeekGif(PositionUs / 1000);
  // Raises the tag to at least 1 but never lowers it, so redraws already owed are kept.
  PreviewTimerTag = std::max(PreviewTimerTag, 1);
}

// Does nothing unless the source is playing, so it can be called before any edit or step. Each
// kind of source is stopped by its own means before the shared state and the button change.
void TFormCensorship::PausePreview() {
  if (PlayState != psPlay) return;
  if (VideoSource()) {
    Player->Pause();
  } else if (GifSource()) {
    Gif->SetAnimate(false);
    TimerGifPlay->stop();
  } else {
    TimerPlayPhoto->stop();
  }
  PlayState = psPause;
  ButtonPlay->SetDown(false);
  ButtonPlay->setToolTip(QStringLiteral("Воспроизвести"));
  UpdateControls();
}

void TFormCensorship::ButtonPlayClick() {
  if (PlayState == psPlay) {
    PausePreview();
    PreviewTimerTag = 1;
    return;
  }
  // The band is hidden while the source plays: the areas move on their own.
  CensorLayer->SetVisible(false);
  // Each source has its own margin for starting over: with an end of 10000 ms, a video restarts
  // from 9800 on, a photo from 9850 on, and a GIF only at 10000.
  if (VideoSource()) {
    if (Player->FileName().isEmpty()) return;
    // At the end, playback starts again from the beginning.
    if (StripTime() >= CensorBrowserBlock().EndTime() - 200) SeekTo(0, true);
    Player->Resume();
    ProgressTimer->start();
  } else if (GifSource()) {
    // From the frame at the strip's time, which the GIF's own timing then moves on.
    if (StripTime() >= CensorBrowserBlock().EndTime()) SetStripTime(0);
    // The frame is chosen before animation is switched on: while the GIF animates, a frame change
    // puts the strip at that frame's start, and the time inside the frame would be lost.
    SeekGif(StripTime());
    Gif->SetAnimate(true);
    TimerGifPlay->start();
  } else {
    if (StripTime() >= CensorBrowserBlock().EndTime() - 150) SetStripTime(0);
    TimerPlayPhoto->start();
  }
  PlayState = psPlay;
  ButtonPlay->SetDown(true);
  ButtonPlay->setToolTip(QStringLiteral("Пауза"));
  UpdateControls();
}

void TFormCensorship::ButtonNextStepClick() {
  PausePreview();
  if (GifSource()) {
    // A GIF steps by its own frames.
    const int32_t Next = std::min(GetGifFrameAtTime(StripTime()) + 1, Gif->Count() - 1);
    // Past the last frame the index stays at the last one, so the step leads to its start. Frame
    // times are in milliseconds, hence the factor.
    SeekTo(GifFrameStartTime(*Gif, Next, GifVariableDelays) * 1000, true);
    ListCensorPointsClickIfOnPoint();
    return;
  }
  // With no known frame duration a step is 40 ms.
  const int64_t Step = FFrameDuration > 0 ? FFrameDuration : 40000;
  const int64_t Next = FrameAligned(StripTime() * 1000) + Step;
  // Never goes past the strip's end. The end is widened to 64 bits before it is turned into
  // microseconds.
  SeekTo(std::min<int64_t>(Next, int64_t(CensorBrowserBlock().EndTime()) * 1000), true);
  ListCensorPointsClickIfOnPoint();
}

void TFormCensorship::ButtonBackStepClick() {
  PausePreview();
  if (GifSource()) {
    const int32_t Frame = GetGifFrameAtTime(StripTime());
    // With frames starting at 0, 100 and 300, a step from 250 goes to 100, the next one to 0, and
    // there it stays.
    const int64_t Start = GifFrameStartTime(*Gif, Frame, GifVariableDelays);
    // Inside a frame the step goes to its start, at a start to the frame before.
    SeekTo((StripTime() > Start ? Start : GifFrameStartTime(*Gif, std::max(Frame - 1, 0), GifVariableDelays)) * 1000,
           true);
    ListCensorPointsClickIfOnPoint();
    return;
  }
  const int64_t Step = FFrameDuration > 0 ? FFrameDuration : 40000;
  // Counts back from the start of the current frame: at 100 ms with frames of 40 ms it goes from
  // 80 to 40.
  SeekTo(FrameAligned(StripTime() * 1000) - Step, true);
  ListCensorPointsClickIfOnPoint();
}

void TFormCensorship::ListCensorPointsClickIfOnPoint() {
  // A step onto a key point selects it; elsewhere the band leaves the old one.
  TCensorArea* A = SelectedArea();
  const int32_t Index = A ? A->GetPointIndex(StripTime(), FFrameDuration) : -1;
  if (Index >= 0) {
    ListCensorPoints->setCurrentRow(Index);
    // The strip already stands on the point, so the flag is up just for this direct call of the
    // click handler.
    FLockSeek = true;
    ListCensorPointsClick(this);
    FLockSeek = false;
  } else if (A) {
    HideKeyPointSelection();
  }
}

void TFormCensorship::ProgressTimerTimer() {
  // While the user holds the cursor, the player's time must not pull it away.
  if (!VideoSource() || FChangeTimePosition) return;
  if (Player->Playing()) SetStripTime(Player->Time() / 1000);
}

void TFormCensorship::TimerPlayPhotoTimer() {
  if (PlayState == psPlay) {
    const int64_t Next = StripTime() + 100;
    // Stops short of the end and rewinds: with an end of 5000 ms, the tick at 4700 moves to 4800,
    // and the next would reach 4900, within 150 of the end, so it returns to 0 and pauses.
    if (CensorBrowserBlock().EndTime() - Next <= 150) {
      SetStripTime(0);
      PausePreview();
    } else {
      SetStripTime(Next);
    }
    PreviewTimerTag = std::max(PreviewTimerTag, 1);
  }
  UpdateTimeLabel();
}

void TFormCensorship::SeekTimer_Timer() {
  SeekTimer_->stop();
  // The target is remembered because the drag may set a new one during the waiting seek; if so,
  // the timer is started again for it.
  const int64_t Target = FSeekPosition;
  if (VideoSource() && !Player->FileName().isEmpty()) Player->Seek(Target, true);
  if (FSeekPosition != Target) SeekTimer_->start();
  PreviewTimerTag = std::max(PreviewTimerTag, 1);
  PlaceBandOnPoint();
}

void TFormCensorship::PlayerPosition(int64_t PositionUs) {
  // Positions reported during a seek are ignored, so the cursor does not jump about.
  if (VideoSource() && Player->Seeking()) return;
  if (!FChangeTimePosition && PlayState == psPlay) SetStripTime(PositionUs / 1000);
  UpdateTimeLabel();
}

void TFormCensorship::PlayerPlayState(int32_t State) {
  if (TPlayState(State) == psEnd && PlayState == psPlay) {
    Player->Pause();
    PlayState = psPause;
    ButtonPlay->SetDown(false);
    // The end stays on the screen a moment, then the source waits at its start.
    QTimer::singleShot(200, this, [this] {
      // Play may have been pressed again within the 200 ms; then the rewind is dropped.
      if (PlayState != psPlay) SeekTo(0, true);
    });
    UpdateControls();
    return;
  }
  if (TPlayState(State) != psPlay && TPlayState(State) != psResume) ++PreviewTimerTag;
}

void TFormCensorship::CensorBrowserBeginChangeTime() {
  FChangeTimePosition = true;
  FDistance = 0;
  if (GifSource()) {
    // A playing GIF holds still while the cursor is held and goes on when it is let go.
    GifWasAnimating = PlayState == psPlay;
    // PlayState stays psPlay here, unlike with the other sources, which is how the release knows
    // to go on.
    Gif->SetAnimate(false);
    TimerGifPlay->stop();
    CensorLayer->SetVisible(false);
    return;
  }
  PausePreview();
  CensorLayer->SetVisible(false);
}

// For a video each move starts the seek timer again, so the player seeks when the moves let up and
// not on every one. Other sources just ask for a redraw.
void TFormCensorship::CensorBrowserMoveChangeTime() {
  FSeekPosition = FrameAligned(StripTime() * 1000);
  UpdateTimeLabel();
  if (GifSource()) SeekGif(StripTime());
  if (VideoSource())
    SeekTimer_->start();
  else
    PreviewTimerTag = std::max(PreviewTimerTag, 1);
}

void TFormCensorship::CensorBrowserEndChangeTime() {
  FChangeTimePosition = false;
  if (GifSource() && GifWasAnimating) {
    GifWasAnimating = false;
    SeekGif(StripTime());
    if (PlayState == psPlay) {
      Gif->SetAnimate(true);
      TimerGifPlay->start();
      return;
    }
  }
  GifWasAnimating = false;
  // A delayed seek still waiting is dropped, as SeekTo below goes to the final place itself.
  SeekTimer_->stop();
  SeekTo(FrameAligned(StripTime() * 1000), true);
  ListCensorPointsClickIfOnPoint();
}

// ---- An animated GIF ----

bool TFormCensorship::LoadGif(const QString& FileName) {
  // The image and its handlers are made once and reused for later files; a failed load discards
  // them, so the next call starts afresh.
  if (!Gif) {
    Gif = std::make_unique<TGIFImage>();
    // One pass: the strip's end stops it.
    Gif->SetLooping(false);
    Gif->OnChange = [this](TGIFImage*) { GifFrameChanged(); };
    Gif->OnLoopEnd = [this](TGIFImage*) { GifLoopEnded(); };
  }
  TimerGifPlay->stop();
  if (!Gif->LoadFromFile(FileName) || Gif->Empty()) {
    Gif.reset();
    return false;
  }
  Gif->SetAnimate(false);
  PanelCensorBrowser->show();
  PanelPoints->show();
  CensorBrowser->setEnabled(true);
  ButtonPlay->setEnabled(true);
  ButtonNextStep->setEnabled(true);
  ButtonBackStep->setEnabled(true);
  TCensorBrowserBlock& B = CensorBrowserBlock();
  const int64_t Duration = GetGifDuration();
  B.SetStartTime(0);
  B.SetEndTime(int32_t(std::clamp<int64_t>(Duration, 0, INT32_MAX)));
  // Hours appear from 3601 whole seconds on; exactly one hour is still shown without them.
  FHourOut = Duration / 1000 > 3600;
  PlayState = psPause;
  SetStripTime(0);
  // Called directly, so the first frame is ready without waiting for a change event.
  GifFrameChanged();
  return true;
}

int64_t TFormCensorship::GetGifDuration() { return Gif ? GifTimelineDuration(*Gif, GifVariableDelays) : 0; }

int32_t TFormCensorship::GetGifFrameAtTime(int64_t Ms) const {
  return Gif ? GifFrameAtTime(*Gif, Ms, GifVariableDelays) : 0;
}

void TFormCensorship::SeekGif(int64_t Ms) {
  if (!Gif || Gif->Empty()) return;
  const int32_t Index = GetGifFrameAtTime(Ms);
  // A new frame reaches the picture through the image's change event.
  if (Index != Gif->CurrentIndex()) Gif->SetCurrentIndex(Index);
  PreviewTimerTag = std::max(PreviewTimerTag, 1);
  UpdateTimeLabel();
}

// Puts the frame into the same bitmap a photo uses, so the preview draws a GIF by its
// still-picture path. The turned copy is marked stale, or the old frame would stay on view.
void TFormCensorship::GifFrameChanged() {
  if (!Gif || Gif->Empty()) return;
  const TBitmap32* Frame = Gif->Bitmap();
  if (!Frame) return;
  // The frame composed on black, as the picture layer shows a GIF.
  BitMapPhoto.SetSize(Gif->Width(), Gif->Height());
  BitMapPhoto.Clear(0xFF000000);
  TBitmap32 Copy;
  Copy.Assign(*Frame);
  Copy.SetDrawMode(dmBlend);
  BitMapPhoto.Draw(0, 0, Copy);
  BitMapPhoto.ResetAlpha();
  FTurnedPhotoValid = false;
  PreviewTimerTag = std::max(PreviewTimerTag, 1);
  if (Gif->Animate()) {
    SetStripTime(GifFrameStartTime(*Gif, Gif->CurrentIndex(), GifVariableDelays));
    // Starts the interval again, so the timer counts on from this frame's start.
    if (TimerGifPlay->isActive()) TimerGifPlay->start();
  }
}

void TFormCensorship::GifLoopEnded() {
  if (!Gif) return;
  Gif->SetAnimate(false);
  TimerGifPlay->stop();
  PlayState = psPause;
  ButtonPlay->SetDown(false);
  ButtonPlay->setToolTip(QStringLiteral("Воспроизвести"));
  SetStripTime(0);
  // Already on the first frame, no index change would raise the event, so the handler is called
  // directly.
  if (Gif->CurrentIndex() != 0)
    Gif->SetCurrentIndex(0);
  else
    GifFrameChanged();
  PreviewTimerTag = std::max(PreviewTimerTag, 1);
  UpdateControls();
}

// Moves the cursor smoothly between frame changes. With an end of 1000 and a step of 50, 980 goes
// to 1000, not 1030, and the tick after that ends the loop.
void TFormCensorship::TimerGifPlayTimer() {
  if (PlayState == psPlay) {
    const int64_t Step = TimerGifPlay->interval();
    const int64_t End = CensorBrowserBlock().EndTime();
    if (StripTime() >= End) {
      GifLoopEnded();
      return;
    }
    SetStripTime(End - StripTime() > Step ? StripTime() + Step : End);
  }
  UpdateTimeLabel();
}
