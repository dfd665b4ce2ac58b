// The censorship window's preview: the source's frame at the current time, turned and mirrored as
// the project shows it, with the areas drawn by the engine, and the band that moves and sizes the
// selected key point's rectangle.
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "Dialogs/DlgCensorship/CensorBrowserBlock.h"
#include "Dialogs/DlgCensorship/CensorBrowserEx.h"
#include "Dialogs/DlgCensorship/DlgCensorship.h"
#include "engine/preview/ClipPlayer.h"
#include "controls/BitmapTurn.h"
#include "controls/RubberbandLayer.h"
#include "foundation/AppLog.h"
#include "platform/media/FFPlayer.h"
#include "platform/widgets/ImageWidgets.h"

// A timer tick takes the current picture, turns it to the displayed orientation and then draws the
// areas over it, in that order, because the areas are stored for the turned picture. A video frame
// is fetched from the player and goes through all of this each time, while a photo or GIF keeps
// its turned copy and repaints only what the areas touched. PreviewTimerTag decides whether a
// source that is not playing is drawn at all. Dragging the band writes the selected key point's
// rectangle and queues one such tick at once.
void TFormCensorship::DrawCensors(TBitmap32& Frame, int64_t Time) const {
  if (Frame.Empty() || !FCensors.Active()) return;
  // The list lies in the displayed orientation: its rectangles map onto themselves.
  FCensors.DrawCensure(Frame, std::max<int64_t>(Time, 0), FFrameDuration / 1000, FCensors.AngleRotate, FCensors.HFlip,
                       FCensors.VFlip);
}

void TFormCensorship::TurnAsShown(TBitmap32& Frame) const {
  TurnBitmap(Frame, RotateItemIndex, HFlip, VFlip);
  Frame.ResetAlpha();
}

void TFormCensorship::PreviewTimerTimer() {
  const bool Video = VideoSource();
  // Leaves before the timer is stopped, so a later tick tries again once the file is there and the
  // seek is over.
  if (Video && (Player->FileName().isEmpty() || Player->Seeking())) return;
  // Stopped for the length of the work and started again at the end, unless the window is closing.
  PreviewTimer->stop();
  bool Found = false;
  bool Drawn = false;  // the view was brought up to date in place
  const bool WasEmpty = PreviewImage->Bitmap().Empty();
  try {
    TBitmap32 Work;
    int64_t TimeMs = StripTime();
    if (Video) {
      if (Player->Playing() || PreviewTimerTag > 0) {
        QImage Image;
        int64_t Pts = 0;
        if (TPlayerCustom* Inner = Player->FFMpegPlayer()) {
          // The lock covers only fetching the frame and its time; conversion, scaling and drawing
          // run after it is released.
          std::lock_guard Lock(Player->CurrentBitmapLock);
          Image = Inner->CurrentFramePTS(Pts);
        }
        if (!Image.isNull() && Image.width() > 0 && Image.height() > 0) {
          Work.FromImage(Image.convertToFormat(QImage::Format_ARGB32));
          // The limits describe the turned picture, but the frame is not turned yet, so a quarter
          // turn swaps them: for limits of 1080x1920 the frame is sized to 1920x1080 first.
          const bool Quarter = RotateItemIndex == 1 || RotateItemIndex == 3;
          const int32_t W = Quarter ? HeightMaxValue : WidthMaxValue;
          const int32_t H = Quarter ? WidthMaxValue : HeightMaxValue;
          if (W > 0 && H > 0 && (Work.Width() != W || Work.Height() != H)) {
            TBitmap32 Sized(W, H);
            Work.SetResampler(TResampler(TResamplerClass::TLinearResampler));
            Work.SetDrawMode(dmOpaque);
            Sized.Draw(Sized.BoundsRect(), Work.BoundsRect(), Work);
            Work.AssignTaking(Sized);
          }
          // The areas are drawn for the time of the frame really shown, which may differ from the
          // strip's.
          TimeMs = Pts / 1000;
          Found = true;
        } else if (PreviewTimerTag < 3) {
          ++PreviewTimerTag;
        }
      }
    } else if (!BitMapPhoto.Empty() && (PlayState == psPlay || PreviewTimerTag > 0)) {
      // A still picture is turned once. While the view shows it, a tick puts back only the pixels
      // the areas covered and draws the areas again.
      if (!FTurnedPhotoValid) {
        FTurnedPhoto.Assign(BitMapPhoto);
        TurnAsShown(FTurnedPhoto);
        FTurnedPhoto.SetDrawMode(dmOpaque);
        FTurnedPhotoValid = true;
        FStillOnView = false;
      }
      TBitmap32& View = PreviewImage->Bitmap();
      // The rectangle the areas cover at this time, or an empty one when they are inactive.
      const TRect Now = FCensors.Active() ? FCensors.DrawnArea(FTurnedPhoto.Width(), FTurnedPhoto.Height(),
                                                               std::max<int64_t>(TimeMs, 0), FFrameDuration / 1000,
                                                               FCensors.AngleRotate, FCensors.HFlip, FCensors.VFlip)
                                          : TRect();
      // A view of another size cannot be patched and takes the full path below.
      if (FStillOnView && View.Width() == FTurnedPhoto.Width() && View.Height() == FTurnedPhoto.Height()) {
        for (const TRect& R : {FStillDrawnRect, Now})
          if (!R.IsEmpty()) View.Draw(R.Left, R.Top, R, FTurnedPhoto);
        // Both the previous and the new rectangle have just been restored from the turned copy, so
        // a moved area leaves no trace and is not drawn over its own earlier result.
        DrawCensors(View, TimeMs);
        FDrawnTime = TimeMs;
        View.Changed();
        Drawn = true;
      } else {
        Work.Assign(FTurnedPhoto);
        Found = true;
        FStillOnView = true;
      }
      // Remembered after either path, as the next tick must wipe what this one drew.
      FStillDrawnRect = Now;
    }
    if (Found) {
      if (Video) TurnAsShown(Work);
      DrawCensors(Work, TimeMs);
      FDrawnTime = TimeMs;
      Work.SetDrawMode(dmOpaque);
      TBitmap32& View = PreviewImage->Bitmap();
      View.BeginUpdate();
      View.AssignTaking(Work);
      View.SetResampler(TResampler(TResamplerClass::TNearestResampler));
      View.SetDrawMode(dmOpaque);
      View.EndUpdate();
      View.Changed();
      // The band needs the picture's size, so a point selected before the first picture gets its
      // band now.
      if (WasEmpty && SelectedArea() && SelectedPointRow() >= 0) PlaceBandOnPoint();
    }
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("TFormCensorship.PreviewTimerTimer: ") + QString::fromUtf8(E.what()));
    // Keeps a redraw owed for another try, with the tag held to 3 at most.
    if (PreviewTimerTag < 3) ++PreviewTimerTag;
    Found = false;
  }
  // A video's request is used up only by a frame really drawn; other sources use one up on every
  // tick.
  if (PreviewTimerTag > 0 && (Found || Drawn || !Video)) --PreviewTimerTag;
  if (!FClosing) PreviewTimer->start();
}

void TFormCensorship::PreviewImageResize() {
  const int32_t W = std::max(WidthMaxValue, 1), H = std::max(HeightMaxValue, 1);
  const double AW = std::max(PreviewImage->width() - 8, 1), AH = std::max(PreviewImage->height() - 8, 1);
  // The larger scale at which the whole picture fits with 8 pixels to spare: 1920x1080 in a
  // 968x548 widget gives 0.5. The sizes are then rounded down, so the scaled picture does not
  // exceed the space.
  const double Fit = std::min(AW / W, AH / H);
  const double FW = std::floor(W * Fit), FH = std::floor(H * Fit);
  PreviewImage->SetScale(HeightMaxValue > 0 ? float(std::min(FW / W, FH / H)) : 1.0f);
}

void TFormCensorship::CensorLayerResizing(const TFloatRect& Old, TFloatRect& New, TRBDragState DragState) {
  const float W = float(PreviewImage->Bitmap().Width()), H = float(PreviewImage->Bitmap().Height());
  if (W <= 0 || H <= 0) return;
  const bool Moving = DragState == dsMove;
  // A proportional resize skips the clamping, since cutting one side would change its shape. In a
  // picture 1000 wide, a band 200 wide moved to 900..1100 ends at 800..1000, while one resized to
  // 100..1100 is cut to 100..1000.
  if (Moving || !CensorLayer->Proportional()) {
    // A moved band stops at the picture's edges keeping its size; a resized one is cut there.
    const float OW = Old.Right - Old.Left, OH = Old.Bottom - Old.Top;
    if (New.Left >= 0 && New.Right - New.Left > W) New.Right = New.Left + W;
    if (New.Left <= 0) {
      New.Left = 0;
      if (Moving) New.Right = std::min(OW, W);
    }
    if (New.Top <= 0) {
      New.Top = 0;
      if (Moving) New.Bottom = std::min(OH, H);
    }
    if (New.Right >= W) {
      New.Right = W;
      if (Moving) New.Left = std::max(W - OW, 0.0f);
    }
    if (New.Bottom > H) {
      New.Bottom = H;
      if (Moving) New.Top = std::max(H - OH, 0.0f);
    }
  }
  New = TFloatRect(std::nearbyint(New.Left), std::nearbyint(New.Top), std::nearbyint(New.Right),
                   std::nearbyint(New.Bottom));
  TCensorArea* A = SelectedArea();
  TCensorKeyPoint* P = A ? A->GetCensorKeyPoint(SelectedPointRow()) : nullptr;
  if (!P) return;
  // Stored as fractions of the picture, so the point does not depend on the preview's size:
  // 800..1000 of 1000 becomes 0.8..1.0.
  P->Rect = TFloatRect(New.Left / W, New.Top / H, New.Right / W, New.Bottom / H);
  PreviewTimerTag = 2;
  QueueBandRepaint();
}

void TFormCensorship::QueueBandRepaint() {
  // One redraw waits at a time; it runs after the band's own repaint and never after the window.
  if (FBandRepaintQueued) return;
  FBandRepaintQueued = true;
  const QPointer<TFormCensorship> Self(this);
  QTimer::singleShot(0, this, [Self] {
    if (!Self) return;
    Self->FBandRepaintQueued = false;
    // The tag is set so that the direct call draws even when paused, and cleared after it, which
    // also drops the 2 left by the resize.
    Self->PreviewTimerTag = 1;
    Self->PreviewTimerTimer();
    Self->PreviewTimerTag = 0;
  });
}
