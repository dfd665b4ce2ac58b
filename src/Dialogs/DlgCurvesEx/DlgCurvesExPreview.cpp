// The colour-curves dialog's preview: the clip picture cut, turned to its display aspect, cropped,
// run through the working chain with the edited curves and placed in a page of the project's
// proportions, with the clip's own layers printed on top.
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Dialogs/DlgCurvesEx/DlgCurvesEx.h"
#include "Dialogs/DlgEditPreset/EffectEditorHost.h"
#include "engine/effects/EffectsManager.h"
#include "engine/preview/ClipPlayer.h"
#include "controls/PosBar.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/UtilsGeometry.h"
#include "foundation/AppLog.h"
#include "platform/widgets/ImageWidgets.h"
#include "plx/PlxCollection.h"
#include "plx/PlxFormat.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

namespace {

// Under the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
int32_t CurvesExRound(double V) { return int32_t(std::nearbyint(V)); }

// Picture becomes its W x H block at (X, Y), copied exactly (the block lies inside the picture).
void CurvesExCutBlock(TBitmap32& Picture, int32_t X, int32_t Y, int32_t W, int32_t H) {
  // Rows are copied one by one into a separate bitmap, which then replaces Picture's contents;
  // nothing is clamped here, so callers pass a block already inside the picture.
  TBitmap32 block(W, H);
  for (int32_t row = 0; row < H; ++row)
    std::memcpy(block.ScanLine(row), Picture.ScanLine(Y + row) + X, size_t(W) * sizeof(TColor32));
  Picture.AssignTaking(block);
}

}  // namespace

void CurvesExCutToWidth8(TBitmap32& Frame) {
  const int32_t w = Frame.Width(), h = Frame.Height();
  if (w < 8 || h <= 0 || w % 8 == 0) return;
  const int32_t w8 = (w / 8) * 8;
  // For 854 x 480, w8 is 848 and h8 is Round(476.6) = 477, and the block starts at row (480 - 477)
  // / 2 = 1. The clamp keeps at least one row for very flat frames.
  const int32_t h8 = std::clamp(CurvesExRound(double(w8) / w * h), 1, h);
  CurvesExCutBlock(Frame, 0, (h - h8) / 2, w8, h8);
}

void CurvesExApplyDAR(TBitmap32& Picture, TPoint DAR) {
  if (DAR.X <= 0 || DAR.Y <= 0 || DAR.X == DAR.Y || Picture.Empty()) return;
  // A picture 720 wide at 16:9 gets the height 720 / 16 x 9 = 405, whatever its height was.
  const int32_t h = CurvesExRound(double(Picture.Width()) / DAR.X * DAR.Y);
  if (h > 0) ResizeBitmap32(&Picture, Picture.Width(), h, false);
}

void CurvesExApplyCrop(TBitmap32& Picture, const TCropInfo& Crop) {
  if (!Crop.FApply || Picture.Empty()) return;
  // A negative origin moves to 0 without shortening the block: X = -10 with W = 100 keeps columns
  // 0 to 99. Only the right and bottom edges trim the size.
  const int32_t x = std::clamp(Crop.X, 0, Picture.Width() - 1), y = std::clamp(Crop.Y, 0, Picture.Height() - 1);
  const int32_t w = std::min(Crop.W, Picture.Width() - x), h = std::min(Crop.H, Picture.Height() - y);
  if (w <= 0 || h <= 0) return;
  if (x == 0 && y == 0 && w == Picture.Width() && h == Picture.Height()) return;
  CurvesExCutBlock(Picture, x, y, w, h);
}

TPoint CurvesExRatio(TPoint ProjectRatio, TPoint OrigSize) {
  if (ProjectRatio.X > 0 && ProjectRatio.Y > 0) return ProjectRatio;
  if (OrigSize.X > 0 && OrigSize.Y > 0) return OrigSize;
  return TPoint(16, 9);
}

TPoint CurvesExPageSize(float F, TPoint Ratio) {
  // Written as a negated comparison so that a NaN width is refused too.
  if (!(F > 0) || Ratio.X <= 0 || Ratio.Y <= 0) return TPoint(0, 0);
  return TPoint(CurvesExRound(F), CurvesExRound(double(F) / Ratio.X * Ratio.Y));
}

void CurvesExPlace(TBitmap32& Picture, const TPositionInfo& Info, TPoint Ratio, TBitmap32& Page) {
  // Clearing comes before the checks, so a picture or placement without a size still leaves an
  // empty page instead of the previous one.
  Page.Clear(0);
  const int32_t bw = Page.Width(), bh = Page.Height();
  const int32_t pw = Picture.Width(), ph = Picture.Height();
  if (bw <= 0 || bh <= 0 || pw <= 0 || ph <= 0) return;
  Picture.SetDrawMode(dmOpaque);
  switch (Info.Tp) {
    case 0: {
      // The page's width is tried first, and its height takes over when that leaves a gap. On a
      // 640 x 360 page a 400 x 400 picture becomes 640 x 640, drawn at Y = -140; an 800 x 200 one
      // would be only 160 high, so it becomes 1440 x 360, drawn at X = -400.
      int32_t w = bw, h = CurvesExRound(double(w) / pw * ph);
      if (h < bh) {
        h = bh;
        w = CurvesExRound(double(h) * pw / ph);
      }
      if (w <= 0 || h <= 0) return;
      ResizeBitmap32(&Picture, w, h, false);
      Page.Draw(CurvesExRound((bw - w) / 2.0), CurvesExRound((bh - h) / 2.0), Picture);
      return;
    }
    case 2: {
      if (Info.Width <= 0 || Info.Height <= 0) return;
      ResizeBitmap32(&Picture, Info.Width, Info.Height, false);
      Page.Draw(Info.X, Info.Y, Picture);
      return;
    }
    default: {
      const int32_t rx = std::max(Ratio.X, 1), ry = std::max(Ratio.Y, 1);
      int32_t w, h;
      // Tests whether the picture is taller in proportion than the page. For 400 x 400 at 16:9 the
      // left side is 225, below 400, so the height binds and a 640 x 360 page receives 360 x 360.
      if (CurvesExRound(double(pw) / rx * ry) < ph) {
        w = CurvesExRound(double(bh) * pw / ph);
        h = bh;
      } else {
        w = bw;
        h = CurvesExRound(double(bw) / pw * ph);
      }
      if (w <= 0 || h <= 0) return;
      ResizeBitmap32(&Picture, w, h, false);
      const TRect fit = AspectFitRect(Page.BoundsRect(), w, h, taCenter, taVerticalCenter);
      Page.Draw(fit, Picture.BoundsRect(), Picture);
      return;
    }
  }
}

bool CurvesExCompose(TBitmap32& Picture, const TCurvesExComposeInput& In, TVideoEffectsManager* Chain,
                     TBitmap32& Page) {
  if (Picture.Empty()) return false;
  // These steps precede the crop, so a video's crop block is counted in pixels of the cut,
  // aspect-corrected picture.
  if (In.Video) {
    CurvesExCutToWidth8(Picture);
    CurvesExApplyDAR(Picture, In.DAR);
  }
  CurvesExApplyCrop(Picture, In.Crop);
  if (Chain) {
    Chain->SetEffectRect(TRect(0, 0, Picture.Width(), Picture.Height()));
    // The chain's own setting is put back after the paint, as In.Dynamic applies to this one
    // composition.
    const bool dynamic = Chain->DinamicEffectPaint();
    Chain->SetDinamicEffectPaint(In.Dynamic);
    Chain->OnOutputPaint(Picture, false);
    Chain->SetDinamicEffectPaint(dynamic);
  }
  const TPoint ratio = CurvesExRatio(In.Ratio, In.OrigSize);
  // Without a format width the page takes the picture's width as it stands after cutting and
  // cropping.
  const TPoint size = CurvesExPageSize(In.FormatWidth > 0 ? In.FormatWidth : float(Picture.Width()), ratio);
  if (size.X <= 0 || size.Y <= 0) return false;
  if (Page.Width() != size.X || Page.Height() != size.Y) Page.SetSize(size.X, size.Y);
  CurvesExPlace(Picture, In.Position, ratio, Page);
  return true;
}

bool TFormCurvesEx::TakeClipPicture(TBitmap32& Picture) {
  TVideoItem* item = Item();
  if (item && item->TypeItem == tiVideo) {
    const QImage frame = Player->CurrentFrame();
    if (frame.isNull() || frame.width() == 0) return false;
    Picture.FromImage(frame.convertToFormat(QImage::Format_ARGB32));
    Picture.ResetAlpha();
    return true;
  }
  if (BitMapPhoto.Empty()) return false;
  // A copy is handed out because the composition consumes its picture, while BitMapPhoto must
  // serve later ticks.
  Picture.Assign(BitMapPhoto);
  return true;
}

void TFormCurvesEx::TimerViewTimer() {
  TVideoItem* item = Item();
  // Leaving here happens before the closing guard exists, so a nested tick or one during a seek
  // does not use up the countdown.
  if (!item || FStartPaint || Player->Seeking()) return;
  FStartPaint = true;
  const bool wasOn = TimerView->isActive();
  // Runs on every later way out, exceptions included: it restores the timer's state, reopens the
  // tick and takes one off the countdown. Being declared outside the try block, it acts after the
  // catch handler.
  struct TEnd {
    TFormCurvesEx* F;
    bool On;
    ~TEnd() {
      if (On) F->TimerView->start();
      else F->TimerView->stop();
      F->FStartPaint = false;
      if (F->TimerViewTag > 0) --F->TimerViewTag;
    }
  } end{this, wasOn};
  try {
    const bool video = item->TypeItem == tiVideo;
    TBitmap32 picture;
    if (!TakeClipPicture(picture)) {
      // No frame yet: the player is asked for one and the countdown kept.
      if (video) Player->ForceRefresh();
      // The guard lowers this to 2 on return, so once a frame arrives a standing picture is still
      // painted on two ticks.
      TimerViewTag = 3;
      return;
    }
    if (video) ManagerEffect->SetCurrentPTS(Player->Time());
    const bool moving = (video && !Player->Paused()) || TimerPlayPhoto->isActive();
    // A standing picture is composed only while the countdown lasts; a moving one ignores it.
    if (!moving && TimerViewTag <= 0) return;
    // Time is divided by 1000 to match the bar's units: 4999500 gives 4999, which is still before
    // a Min of 5000, so the waiting panel covers the preview.
    if (video && !Player->Paused() && Player->Time() / 1000 < ProgressBar->Min()) {
      sPanelWaitPlay->setGeometry(0, 0, PanelPLX->width(), PanelPLX->height());
      sPanelWaitPlay->show();
      return;
    }
    sPanelWaitPlay->hide();
    // No further tick can fall due during the composition; the guard's restart makes the interval
    // count from its end.
    TimerView->stop();
    TCurvesExComposeInput in;
    in.Video = video;
    if (video)
      if (auto* file = dynamic_cast<TVideoItemFile*>(item)) in.DAR = file->DARInfo;
    in.Crop = item->CropInfo;
    in.Position = item->PositionInfo;
    const QSize ratio = FHost.HostProjectRatio();
    in.Ratio = TPoint(ratio.width(), ratio.height());
    in.OrigSize = item->OrigSize;
    in.FormatWidth = FHost.HostPageFormatWidth();
    in.Dynamic = moving;
    if (!CurvesExCompose(picture, in, ManagerEffect.get(), PageBitmap)) return;
    // The clip's layers over the picture, in the page's pixels.
    if (PlxDocument && PlxDocument->Pages()->Count() > 0)
      if (auto* page = dynamic_cast<TPlxPage*>(PlxDocument->Pages()->Item(0))) {
        const TFloatPoint size(float(PageBitmap.Width()), float(PageBitmap.Height()));
        // The layer document is resized only when the page's size has changed.
        if (PlxDocument->Format()->Size().X != size.X || PlxDocument->Format()->Size().Y != size.Y) {
          PlxDocument->Format()->SetSize(size);
          PlxDocument->ApplyPageSize(size);
        }
        // The page's own bitmap must take the composed picture before Print draws the layers into
        // PageBitmap.
        if (page->Bitmap()) page->Bitmap()->Assign(PageBitmap);
        PageBitmap.SetDrawMode(dmBlend);
        page->Print(&PageBitmap);
      }
    TBitmap32& view = PanelPLX->Bitmap();
    view.Assign(PageBitmap);
    view.Changed();
    PanelPLX->update();
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogW(QStringLiteral("TFormCurvesEx.TimerViewTimer: ") + QString::fromUtf8(E.what()));
    // Ending the countdown keeps a standing picture from repeating a failing composition; during
    // playback the next tick tries again.
    TimerViewTag = 0;
  }
}

void TFormCurvesEx::AlignLayerView() {
  // The countdown is raised but never shortened: 0 becomes 2, while 3 stays 3.
  if (VideoWidth == 0 || VideoHeigth == 0) return;
  // The picture control fits the page into the panel with the page's (the project's) proportions;
  // the page is composed afresh at the next tick.
  TimerViewTag = std::max(TimerViewTag, 2);
}
