// The crop window's preview: the clip's video played underneath the band (its frames taken from
// the player, turned and mirrored as the project shows them), a photo's still picture with its
// playback of the clip's length, the bar, the time label and the view's scale.
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "Dialogs/DlgCrop/DlgCrop.h"
#include "engine/preview/ClipPlayer.h"
#include "engine/project/SplicerClass.h"
#include "controls/BitmapTurn.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "controls/NumberEdits.h"
#include "controls/RubberbandLayer.h"
#include "foundation/Utils.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/UtilsPicture.h"
#include "foundation/MessageDialog.h"
#include "platform/base/Exceptions.h"
#include "platform/raster/GifImage.h"
#include "platform/widgets/ImageWidgets.h"

namespace {

// Negative times count as 0 and the part below a second is dropped: 1999 ms gives the text for 1
// s.
QString TimeText(int64_t Ms, bool Hours) { return SecondsToTimeText(std::max<int64_t>(Ms, 0) / 1000, Hours); }

}  // namespace

// Both times share the FHourOut format, so whoever opens a source sets that flag before the first
// call here.
void TFormCrop::UpdateTimeLabel(int64_t PositionMs, int64_t DurationMs) {
  LabelTime->setText(TimeText(PositionMs, FHourOut) + QStringLiteral(" / ") + TimeText(DurationMs, FHourOut));
}

// Opens the file in the player, then sets the bar's range and the buttons from the outcome. The
// player counts in µs while the bar and the label use ms, hence the divisions by 1000. The buttons
// start disabled and only a successful open enables Play, so a failure leaves the window usable
// for cropping by numbers.
bool TFormCrop::OpenVideo(const QString& FileName, bool Layer) {
  ProgressBar->setEnabled(false);
  ButtonPlay->setEnabled(false);
  ButtonStop->setEnabled(false);
  ProgressTimer->stop();
  bool Result = false;
  IsDVD = false;
  (void)Layer;
  try {
    if (FileName != Player->FileName()) Result = Player->OpenFile(FileName, false);
    if (Result) Player->Seek(0, true);
    // Hours appear only above 3600 whole seconds: a duration of 3600.9 s still divides to 3600 and
    // is shown without them.
    FHourOut = Player->Duration() / 1000000 > 3600;
    UpdateTimeLabel(0, Player->Duration() / 1000);
  } catch (const Exception& E) {
    ShowMessageDialog(QStringLiteral("Не удалось открыть файл для воспроизведения.") + QLatin1Char('\n') + E.ClassName() +
                         QStringLiteral(" :") + E.Message(),
                     mtWarning, {mbOK}, 0, -1, -1, QString(), QString());
  } catch (const std::exception& E) {
    ShowMessageDialog(QStringLiteral("Не удалось открыть файл для воспроизведения.") + QLatin1Char('\n') +
                         QStringLiteral("Exception :") + QString::fromUtf8(E.what()),
                     mtWarning, {mbOK}, 0, -1, -1, QString(), QString());
  }
  ProgressBar->SetMax(std::max<int64_t>(Player->Duration() / 1000, 0));
  // The size comes from the upper limits of the width and height fields, so those limits must be
  // set before the video is opened.
  PlayerSizeX = CropWEdit->MaxValue();
  PlayerSizeY = CropHEdit->MaxValue();
  if (Result) {
    ProgressBar->setEnabled(true);
    ButtonPlay->setEnabled(true);
  }
  PreviewTimerTag = 1;
  ProgressTimer->start();
  return Result;
}

// FKind must already name a source that is not a video, or PreviewTimerTimer would look at the
// player instead of BitMapPhoto. A preview that throws leaves an empty bitmap, which is then
// simply not drawn.
void TFormCrop::ShowPhoto(TVideoItem* Item) {
  ProgressBar->SetMax(std::max<int64_t>(Item->Duration, 0));
  ProgressBar->SetPosition(0);
  BitMapPhoto.SetSize(0, 0);
  try {
    Item->GetPreview(&BitMapPhoto, QString());
  } catch (const std::exception&) {
    BitMapPhoto.SetSize(0, 0);
  }
  BitMapPhoto.ResetAlpha();
  PreviewTimerTag = 1;
  // Called directly so that the photo is drawn at once, without waiting for the timer; the next
  // call fills in the time label.
  PreviewTimerTimer();
  TimerPlayPhotoTimer();
}

// Turns and mirrors Frame itself, not a copy. Callers therefore pass FFrame, which
// PreviewTimerTimer refills each time; passing BitMapPhoto would turn it once more with every
// redraw.
void TFormCrop::DrawFrame(TBitmap32& Frame) {
  if (Frame.Empty()) return;
  TurnBitmap(Frame, RotateItemIndex, HFlip, VFlip);
  Frame.SetDrawMode(dmOpaque);
  TBitmap32& View = PreviewImage->Bitmap();
  View.BeginUpdate();
  View.Assign(Frame);
  View.SetResampler(TResampler(TResamplerClass::TNearestResampler));
  View.SetDrawMode(dmOpaque);
  View.EndUpdate();
  View.Changed();
}

// One tick of the redraw loop. A source is drawn while it plays, or while PreviewTimerTag asks for
// more redraws, so code that changes a paused picture must raise the tag to make it visible.
void TFormCrop::PreviewTimerTimer() {
  const bool Video = VideoSource();
  // Nothing is taken during a seek; the tag is left untouched, so the wanted redraw is still due
  // afterwards.
  if (Video && (Player->FileName().isEmpty() || Player->Seeking())) return;
  PreviewTimer->stop();
  bool Found = false;
  if (Video) {
    if (Player->Playing() || PreviewTimerTag > 0) {
      QImage Image;
      if (TPlayerCustom* Inner = Player->FFMpegPlayer()) {
        // The lock covers only the fetch of the frame; the slower conversion, scaling and drawing
        // run after its release.
        std::lock_guard Lock(Player->CurrentBitmapLock);
        int64_t Pts = 0;
        Image = Inner->CurrentFramePTS(Pts);
      }
      if (!Image.isNull()) {
        FFrame.FromImage(Image.convertToFormat(QImage::Format_ARGB32));
        // The frame at the size the band's numbers refer to (before the turn).
        const bool Quarter = RotateItemIndex == 1 || RotateItemIndex == 3;
        // The field limits describe the turned frame, so a quarter turn exchanges them back. With
        // limits of 1080 wide and 1920 high, the untouched frame is scaled to 1920 x 1080 and
        // DrawFrame then turns it to 1080 x 1920, matching the band.
        const int32_t EW = Quarter ? CropHEdit->MaxValue() : CropWEdit->MaxValue();
        const int32_t EH = Quarter ? CropWEdit->MaxValue() : CropHEdit->MaxValue();
        if (EW > 0 && EH > 0 && (FFrame.Width() != EW || FFrame.Height() != EH)) {
          TBitmap32 Sized(EW, EH);
          FFrame.SetResampler(TResampler(TResamplerClass::TLinearResampler));
          FFrame.SetDrawMode(dmOpaque);
          Sized.Draw(Sized.BoundsRect(), FFrame.BoundsRect(), FFrame);
          FFrame.AssignTaking(Sized);
        }
        FFrame.ResetAlpha();
        DrawFrame(FFrame);
        Found = true;
      } else if (PreviewTimerTag < 3) {
        // No frame has arrived yet: the request is kept and raised to at most 3, so that several
        // redraws follow once frames come.
        ++PreviewTimerTag;
      }
    }
  } else if (!BitMapPhoto.Empty() && (PlayState == psPlay || PreviewTimerTag > 0)) {
    FFrame.Assign(BitMapPhoto);
    DrawFrame(FFrame);
    Found = true;
  }
  // A video's request is used up only by a frame really drawn, whereas the other sources use it up
  // even with an empty bitmap, since waiting would not bring them a picture.
  if (PreviewTimerTag > 0 && (Found || !Video)) --PreviewTimerTag;
  if (isVisible() || !testAttribute(Qt::WA_WState_Hidden)) PreviewTimer->start();
}

// Picks the scale that shows the whole displayed frame, with 8 pixels of the widget's width and
// height kept free. For a 1920 x 1080 frame in a 968 x 548 widget the room is 960 x 540 and the
// scale 0.5. The lower bounds of 1 prevent a division by zero before the limits are set or in a
// tiny widget.
void TFormCrop::PreviewImageResize() {
  const int32_t W = std::max(CropWEdit->MaxValue(), 1), H = std::max(CropHEdit->MaxValue(), 1);
  const double AW = std::max(PreviewImage->width() - 8, 1), AH = std::max(PreviewImage->height() - 8, 1);
  // The largest rectangle of W x H that fits the inset client area.
  const double Fit = std::min(AW / W, AH / H);
  const double FW = std::floor(W * Fit), FH = std::floor(H * Fit);
  // Both sides were rounded down to whole pixels, and the smaller of the two ratios keeps either
  // side from passing its rounded size.
  PreviewImage->SetScale(float(std::min(FW / W, FH / H)));
}

// Toggles between playing and pausing. The current state is read from the player for a video, from
// PlayState for a photo and from the image for a GIF; the Play button then follows PlayState.
void TFormCrop::ButtonPlayClick() {
  if (VideoSource()) {
    if (!Player->Playing()) {
      Player->Resume();
      PlayState = psPlay;
      ProgressTimer->start();
      Player->SetMute(false);
    } else {
      Player->Pause();
      PlayState = psPause;
    }
  } else if (FKind == 2) {
    if (PlayState != psPlay) {
      ProgressBar->SetMax(FVideoItem ? FVideoItem->Duration : 0);
      TimerPlayPhoto->start();
      PlayState = psPlay;
    } else {
      TimerPlayPhoto->stop();
      PlayState = psPause;
    }
  } else if (GifSource()) {
    if (!Gif->Animate()) {
      Gif->SetAnimate(true);
      PlayState = psPlay;
      TimerGifPlay->start();
    } else {
      Gif->SetAnimate(false);
      TimerGifPlay->stop();
      PlayState = psPause;
    }
  }
  ButtonPlay->SetDown(PlayState == psPlay);
  ButtonStop->setEnabled(ButtonPlay->isEnabled());
}

// Stopping is a pause plus a return to the start, so PlayState ends as psPause, not psStop.
void TFormCrop::ButtonStopClick() {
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
  // The bar goes back first because SeekGif and TimerPlayPhotoTimer write the time label from its
  // position.
  ProgressBar->SetPosition(ProgressBar->Min());
  if (GifSource()) {
    SeekGif(0);
    PreviewTimerTag = 1;
  } else if (VideoSource()) {
    Player->SetMute(Player->Paused());
    Player->Seek(ProgressBar->Min() * 1000, true);
    PlayState = psPause;
    PreviewTimerTag = 1;
  } else {
    // PlayState is already psPause, so this call only rewrites the label and does not advance the
    // bar.
    TimerPlayPhotoTimer();
  }
}

// Position is in µs and is scaled to the bar's own range: 2000000 of 8000000 on a bar up to 8000
// gives 2000. An unknown duration puts the bar at 0 instead of dividing by zero.
void TFormCrop::PlayerPosition(int64_t Position) {
  if (Player->Seeking()) return;
  const int64_t Duration = Player->Duration();
  UpdateTimeLabel(Position / 1000, Duration / 1000);
  ProgressBar->SetPosition(Duration < 1 ? 0 : int64_t(std::llround(double(Position) / Duration * ProgressBar->Max())));
  if (!Player->Paused()) Player->SetMute(false);
}

void TFormCrop::PlayerPlayState(int32_t State) {
  PlayState = TPlayState(State);
  // At the end of the file the player is paused and rewound through SeekTimer_. The button is
  // raised here, so a repeated psEnd does not rewind again.
  if (PlayState == psEnd && ButtonPlay->Down()) {
    Player->Pause();
    PlayState = psPause;
    ButtonPlay->SetDown(false);
    FSeekPosition = 0;
    PlayerPosition(0);
    SeekTimer_->start();
  }
  if (PlayState != psPlay && PlayState != psResume) {
    ++PreviewTimerTag;
    if (VideoSource()) ProgressTimer->start();
  }
}

// Scrubbing pauses the source, and ProgressBarTag remembers whether it was playing so that
// ProgressBarChangePosEnd can resume it. A photo keeps its PlayState for the same purpose.
void TFormCrop::ProgressBarChangePosBegin(int64_t Position) {
  if (GifSource()) {
    ProgressBarTag = Gif->Animate() ? 1 : 0;
    Gif->SetAnimate(false);
    TimerGifPlay->stop();
    return;
  }
  if (!VideoSource()) {
    TimerPlayPhoto->stop();
    return;
  }
  ProgressTimer->stop();
  ProgressBarTag = Player->Playing() ? 1 : 0;
  Player->Pause();
  FSeekPosition = Position * 1000;
  PlayerPosition(FSeekPosition);
  SeekTimer_->start();
}

void TFormCrop::ProgressBarChangePosMoving(int64_t Position) {
  if (GifSource()) {
    SeekGif(GetGifFrameAtTime(Position));
    return;
  }
  if (!VideoSource()) {
    TimerPlayPhotoTimer();
    return;
  }
  FSeekPosition = Position * 1000;
  PlayerPosition(FSeekPosition);
  // Starting a running timer begins its wait anew, so quick moves do not each cause a seek; only
  // the last position within the interval is sought.
  SeekTimer_->start();
}

void TFormCrop::ProgressBarChangePosEnd(int64_t Position) {
  if (GifSource()) {
    SeekGif(GetGifFrameAtTime(Position));
    if (ProgressBarTag == 1) {
      Gif->SetAnimate(true);
      TimerGifPlay->start();
    }
    ProgressBarTag = 0;
    return;
  }
  if (!VideoSource()) {
    TimerPlayPhotoTimer();
    if (PlayState == psPlay) TimerPlayPhoto->start();
    return;
  }
  // The pending delayed seek is dropped, as the exact seek to the final position follows here.
  SeekTimer_->stop();
  FSeekPosition = Position * 1000;
  Player->Seek(FSeekPosition, true);
  Player->SetMute(false);
  if (ProgressBarTag == 1) Player->Resume();
  else PreviewTimerTag = 1;
  ProgressBarTag = 0;
  ProgressTimer->start();
}

void TFormCrop::SeekTimer_Timer() {
  SeekTimer_->stop();
  const int64_t Target = FSeekPosition;
  Player->Seek(Target, true);
  // If FSeekPosition changed while Seek was running, another round is started so that the newest
  // target is not lost.
  if (FSeekPosition != Target) SeekTimer_->start();
  PreviewTimerTag = 1;
}

// Only presses Play and enables Stop once the player really runs; raising the button is left to
// the handlers that pause or end playback.
void TFormCrop::ProgressTimerTimer() {
  if (!isVisible() || !Player->Opening() || !Player->Playing()) return;
  ButtonPlay->SetDown(true);
  ButtonStop->setEnabled(true);
}

// Doubles as the label refresh, since the bar advances only in psPlay.
void TFormCrop::TimerPlayPhotoTimer() {
  if (PlayState == psPlay) {
    ProgressBar->SetPosition(ProgressBar->Position() + 100);
    // Playback ends as soon as less than 151 remains. With a maximum of 5000, 4800 leaves 200 and
    // goes on, while 4900 leaves 100, so the bar returns to its start.
    if (ProgressBar->Max() - ProgressBar->Position() < 151) {
      ProgressBar->SetPosition(ProgressBar->Min());
      TimerPlayPhoto->stop();
      ButtonPlay->SetDown(false);
      ButtonStop->setEnabled(ButtonPlay->isEnabled());
      PlayState = psPause;
    }
  }
  UpdateTimeLabel(ProgressBar->Position(), ProgressBar->Max());
}

// ---- Picture layers ----

void TFormCrop::FitPictureToSource() {
  if (BitMapPhoto.Empty()) return;
  const TPoint S = FLayerTrack ? FLayerTrack->CropInfo.SrcSize : TPoint();
  if (S.X > 0 && S.Y > 0) ResizeBitmap32(&BitMapPhoto, S.X, S.Y, true);
  BitMapPhoto.ResetAlpha();
}

// Only loads BitMapPhoto and sets the bar; fitting and drawing are separate steps. The loaders
// return a text that is empty on success, so a non-empty one means failure.
bool TFormCrop::ShowPicture(const QString& FileName) {
  ProgressBar->SetMax(FLayerTrack ? std::max<int64_t>(FLayerTrack->CutEnd - FLayerTrack->CutBegin, 0) : 0);
  ProgressBar->SetPosition(0);
  BitMapPhoto.SetSize(0, 0);
  if (FileName.isEmpty() || !QFileInfo(FileName).isFile()) return false;
  if (QFileInfo(FileName).suffix().toLower() == QLatin1String("png")) {
    // A picture with alpha is judged over light grey, as the canvas would not show it.
    TBitmap32 Png;
    if (!LoadPictureToBitmap32Ex(&Png, FileName, 0, 0, false).isEmpty() || Png.Empty()) return false;
    BitMapPhoto.SetSize(Png.Width(), Png.Height());
    BitMapPhoto.Clear(0xFFBFBFBF);
    Png.SetDrawMode(dmBlend);
    BitMapPhoto.Draw(0, 0, Png);
  } else if (!LoadPictureToBitmap32(&BitMapPhoto, FileName, 0, 0).isEmpty()) {
    BitMapPhoto.SetSize(0, 0);
  }
  return !BitMapPhoto.Empty();
}

bool TFormCrop::OpenGif(const QString& FileName) {
  if (!Gif) {
    Gif = std::make_unique<TGIFImage>();
    Gif->SetLooping(false);
    GifRenderer = std::make_unique<TGIFRenderer>(*Gif);
    // The image steps on a timer of this thread; the events come here directly.
    Gif->OnChange = [this](TGIFImage*) { GifFrameChanged(); };
    Gif->OnLoopEnd = [this](TGIFImage*) { GifLoopEnded(); };
  }
  TimerGifPlay->stop();
  if (!QFileInfo(FileName).isFile() || !Gif->LoadFromFile(FileName)) {
    // The renderer was built on the image, so it goes first. With Gif null, GifSource() turns
    // false and the handlers no longer treat the layer as animated.
    GifRenderer.reset();
    Gif.reset();
    return false;
  }
  // The frames come composed with their alpha: each is the whole picture of its moment.
  GifFrameChanged();
  PanelPlayerBottom->setVisible(true);
  ProgressBar->setEnabled(true);
  ButtonPlay->setEnabled(true);
  const int64_t Duration = GetGifDuration();
  ProgressBar->SetMax(Duration);
  ProgressBar->SetPosition(0);
  FHourOut = Duration / 1000 > 3600;
  UpdateTimeLabel(0, Duration);
  return true;
}

// Also sets GifFrameRatMode, which the conversions between time and frame rely on, so it must run
// after loading and before them.
int64_t TFormCrop::GetGifDuration() {
  GifFrameRatMode = frmConst;
  if (!Gif) return 0;
  bool Variable = false;
  const int64_t Sum = GifTimelineDuration(*Gif, Variable);
  if (Variable) GifFrameRatMode = frmVar;
  return Sum;
}

int32_t TFormCrop::GetGifFrameAtTime(int64_t Ms) const {
  return Gif ? GifFrameAtTime(*Gif, Ms, GifFrameRatMode == frmVar) : 0;
}

// Index is clamped to the existing frames. Choosing the current frame again causes no redraw, but
// the label is still refreshed from the bar.
void TFormCrop::SeekGif(int32_t Index) {
  if (!Gif || Gif->Empty()) return;
  Index = std::clamp(Index, 0, Gif->Count() - 1);
  // The new frame reaches the picture through the image's change event.
  if (Index != Gif->CurrentIndex()) {
    Gif->SetCurrentIndex(Index);
    if (!Gif->Animate()) PreviewTimerTag = 1;
  }
  UpdateTimeLabel(ProgressBar->Position(), ProgressBar->Max());
}

void TFormCrop::GifFrameChanged() {
  if (!Gif || Gif->Empty()) return;
  BitMapPhoto.SetSize(Gif->Width(), Gif->Height());
  // Opaque black lies beneath the frame, so its transparent parts appear black.
  BitMapPhoto.Clear(0xFF000000);
  GifRenderer->Draw(BitMapPhoto, TRect(0, 0, Gif->Width(), Gif->Height()));
  FitPictureToSource();
  if (PlayState != psPlay) PreviewTimerTag = 1;
  if (Gif->Animate()) {
    // While animating, the bar jumps to the frame's start time and the running timer begins anew,
    // so the steps in between are counted from the frame really shown.
    ProgressBar->SetPosition(GifFrameStartTime(*Gif, Gif->CurrentIndex(), GifFrameRatMode == frmVar));
    if (TimerGifPlay->isActive()) TimerGifPlay->start();
    UpdateTimeLabel(ProgressBar->Position(), ProgressBar->Max());
  }
}

// Moves the bar between frame changes. With a 50 ms interval and a maximum of 1000, 950 still
// steps to 1000, whereas 960 has only 40 left and ends the playback.
void TFormCrop::TimerGifPlayTimer() {
  if (PlayState == psPlay) {
    const int64_t Step = TimerGifPlay->interval();
    if (ProgressBar->Max() - ProgressBar->Position() < Step) {
      ProgressBar->SetPosition(ProgressBar->Max());
      GifLoopEnded();
      return;
    }
    ProgressBar->SetPosition(ProgressBar->Position() + Step);
  }
  UpdateTimeLabel(ProgressBar->Position(), ProgressBar->Max());
}

void TFormCrop::GifLoopEnded() {
  if (!Gif) return;
  // Animation is switched off before the return to frame 0, so that GifFrameChanged redraws the
  // picture without moving the bar.
  Gif->SetAnimate(false);
  PlayState = psPause;
  TimerGifPlay->stop();
  if (Gif->CurrentIndex() != 0) Gif->SetCurrentIndex(0);
  else GifFrameChanged();
  PreviewTimerTag = 1;
  ButtonPlay->SetDown(false);
  ProgressBar->SetPosition(0);
  UpdateTimeLabel(0, ProgressBar->Max());
}
