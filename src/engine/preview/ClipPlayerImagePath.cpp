// TMyFFPlayer: the image preview path. When the owner has the filter text leave the turn alone
// (NoRotateApplyFilter) and the picture must be turned, or PreviewTimerOn asks for it, the inner
// player plays off screen and a 55 ms timer takes its current frame, runs it through the effects
// manager's chain (which turns and flips it once, as the render does), corrects it to the display
// aspect ratio and paints it into a picture control over the video panel.
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstring>

#include "engine/effects/EffectsManager.h"
#include "engine/preview/ClipPlayer.h"
#include "platform/media/FFPlayer.h"
#include "platform/media/RenderTarget.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ImageWidgets.h"
#include "foundation/UtilsBitmap.h"
#include "plx/PlxUtils.h"

namespace {

// The largest side the aspect correction makes; a ratio that would ask for more leaves the picture.
constexpr int32_t MaxAspectSide = 16384;

// The control one pixel smaller than its parent on both sides.
void FitToParent(QWidget* Control) {
  const QWidget* P = Control->parentWidget();
  Control->setGeometry(0, 0, std::max(0, P->width() - 1), std::max(0, P->height() - 1));
}

// Keeps a control fitted to its parent whenever the parent resizes (anchored on all four sides).
class TAnchorAllSides : public QObject {
public:
  explicit TAnchorAllSides(QWidget* Control) : QObject(Control), FControl(Control) {
    Control->parentWidget()->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == FControl->parentWidget() && Event->type() == QEvent::Resize) FitToParent(FControl);
    return false;
  }

private:
  QWidget* FControl;
};

}  // namespace

bool EquallyAspectRatio(double AR, int32_t Width, int32_t Height, int32_t Precision) {
  if (Height == 0 || !std::isfinite(AR)) return true;
  const double Own = double(Width) / double(Height);
  const double k = Precision >= 1 ? std::pow(10.0, std::min(Precision, 15)) : 1.0;
  return std::trunc(AR * k) / k == std::trunc(Own * k) / k;
}

TPoint MyFFPlayerAspectSize(TPoint Size, double R, int32_t AngleRotate) {
  if (!(R > 0) || !std::isfinite(R) || Size.X <= 0 || Size.Y <= 0) return Size;
  const bool Quarter = AngleRotate != 0 && AngleRotate != 180 && AngleRotate != -180;
  const double Side = std::nearbyint((Quarter ? Size.Y : Size.X) / R);
  if (!(Side >= 1) || Side > MaxAspectSide) return Size;
  return Quarter ? TPoint(int32_t(Side), Size.Y) : TPoint(Size.X, int32_t(Side));
}

const TBitmap32* MyFFPlayerImagePathPicture(const QImage& Frame, TVideoEffectsManager& Chain, double R,
                                            TPoint FrameSize, int32_t AngleRotate, TBitmap32& Work,
                                            TBitmap32& Resampled) {
  Work.FromImage(Frame);
  // The chain turns and flips the picture once, as the render does, with its effects.
  Chain.OnOutputPaint(Work, false);
  if (Work.Empty()) return nullptr;
  if (R > 0 && !EquallyAspectRatio(R, FrameSize.X, FrameSize.Y, 4)) {
    const TPoint Size = MyFFPlayerAspectSize(TPoint(Work.Width(), Work.Height()), R, AngleRotate);
    if (Size != TPoint(Work.Width(), Work.Height())) {
      // Into a bitmap that keeps its size from tick to tick.
      Work.SetResampler(TResampler(TResamplerClass::TLinearResampler));
      StretchBitmap32Into(Work, Resampled, Size.X, Size.Y);
      return &Resampled;
    }
  }
  return &Work;
}

bool TMyFFPlayer::WantsImagePath(bool Flips) const {
  if (!NoRotateApplyFilter || FFPlayer->DisableVideo() || FFPlayer->DisableDisplay()) return false;
  return AngleRotate() != 0 || FPreviewTimerOn || (Flips && (HFlip() || VFlip()));
}

bool TMyFFPlayer::PreviewTimerActive() const { return PreviewTimer->isActive(); }

void TMyFFPlayer::PrepareImagePreview() {
  auto* Panel = dynamic_cast<QWidget*>(FVideoPanel);
  if (!Panel) return;
  if (!FImagePreview || FImagePreview->parentWidget() != Panel) {
    if (FImagePreview) FImagePreview->hide();
    auto* Image = new TImage32(Panel);
    Image->setObjectName(QStringLiteral("ImagePreview"));
    Image->SetBitmapAlign(baCenter);
    Image->SetColor(WinColor(TColor32(Panel->palette().color(Panel->backgroundRole()).rgba())));
    Image->SetScaleMode(smResize);
    Image->Bitmap().SetResampler(TResampler(TResamplerClass::TLinearResampler));
    new TAnchorAllSides(Image);
    FImagePreview = Image;
  }
  FImagePreview->setCursor(Qt::ArrowCursor);
  FitToParent(FImagePreview);
}

void TMyFFPlayer::ShowImagePreview(bool Show) {
  if (!FImagePreview) return;
  if (Show) {
    FImagePreview->Bitmap().SetSize(0, 0);
    FImagePreview->show();
    FImagePreview->raise();
  } else {
    FImagePreview->hide();
  }
}

void TMyFFPlayer::PreviewTimerTimer() {
  const QImage Frame = CurrentFrame();
  if (Frame.isNull()) return;
  PreviewTimer->stop();
  std::unique_lock<std::mutex> Lock(CurrentBitmapLock, std::try_to_lock);
  if (Lock.owns_lock() && Opening() && (!Paused() || FPreviewTimerTag > 0)) {
    // The frame is shared with the player (copied on write): the lock guards only taking it.
    const QImage Taken = Frame;
    Lock.unlock();
    const double r = FFPlayer->FirstVideoStreamInfo().DisplayAspectRatio;
    const int32_t Angle = AngleRotate();
    const TBitmap32* Picture = nullptr;
    {
      std::lock_guard<std::recursive_mutex> L(FEffectsManager->CS());
      Picture = MyFFPlayerImagePathPicture(Taken, *FEffectsManager, r, FFrameSize, Angle, FPathWork, FPathPicture);
    }
    if (Picture && FImagePreview) {
      FImagePreview->Bitmap().AssignPixels(*Picture);
      FImagePreview->update();
    } else {
      ++FPreviewTimerTag;  // the next tick tries again
    }
  } else if (Lock.owns_lock()) {
    Lock.unlock();
  }
  PreviewTimer->start();
  if (FPreviewTimerTag > 0) --FPreviewTimerTag;
}
