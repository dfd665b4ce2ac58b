/*
 * Shows pictures in widgets and, in TImage32, lets layers draw over them and take the mouse.
 * BitmapRect is the one source of the bitmap's place: painting and both coordinate mappings derive
 * from it, so layers stay aligned with the picture. A repaint without layers draws straight to the
 * widget; with layers it goes through PaintTo and ComposeClipped into a buffer. Mouse events are
 * offered to the layer collection first and then to the control's own handlers, with the layer
 * that took them.
 */
#include "platform/widgets/ImageWidgets.h"

#include "platform/widgets/Controls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <optional>
#include <cmath>

TImage::TImage(QWidget* Parent) : QWidget(Parent) {}

void TImage::SetPicture(const TPicture& Value) {
  FPicture.Assign(Value);
  update();
}

void TImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  FPicture.Draw(painter, 0, 0);
}

TImage32::TImage32(QWidget* Parent) : QWidget(Parent), FLayers(std::make_unique<TLayerCollection>(this)) {
  FBitmap.OnChange = [this](TBitmap32&) { update(); };
}

TImage32::~TImage32() {
  // The layers go first: their destructors may still ask for a repaint.
  FLayers->Clear();
}

void TImage32::SetBitmapAlign(TBitmapAlign Value) {
  if (Value == FBitmapAlign) return;
  FBitmapAlign = Value;
  update();
}

void TImage32::SetScaleMode(TScaleMode Value) {
  if (Value == FScaleMode) return;
  FScaleMode = Value;
  update();
}

void TImage32::SetScale(float Value) {
  if (!std::isfinite(Value) || Value <= 0 || Value == FScale) return;
  FScale = Value;
  update();
}

// FHasColor records that a colour was chosen, since 0, the initial value of FColor, is itself a
// colour one may set.
void TImage32::SetColor(TColor Value) {
  FHasColor = true;
  FColor = Value;
  update();
}

// A 200x100 bitmap in a 100x100 control gets scale 0.5 under smResize and smOptimal: 100x50, with
// top 25 when centred. A 50x50 bitmap there grows to 100x100 under smResize but stays 50x50 under
// smOptimal. The rectangle may reach outside the control: the first bitmap centred at scale 1 has
// left -50.
QRectF TImage32::BitmapRect() const {
  const double bw = FBitmap.Width(), bh = FBitmap.Height(), cw = width(), ch = height();
  if (FBitmap.Empty() || cw <= 0 || ch <= 0) return QRectF();
  if (FScaleMode == smStretch) return QRectF(0, 0, cw, ch);
  double scale = 1;
  if (FScaleMode == smResize || FScaleMode == smOptimal) scale = std::min(cw / bw, ch / bh);
  if (FScaleMode == smOptimal) scale = std::min(scale, 1.0);
  if (FScaleMode == smScale) scale = FScale;
  const double w = bw * scale, h = bh * scale;
  if (FBitmapAlign == baCenter) return QRectF((cw - w) / 2, (ch - h) / 2, w, h);
  return QRectF(0, 0, w, h);
}

// With a 200x100 bitmap shown at (0, 25) as 100x50, picture point (40, 20) becomes control point
// (20, 35). ControlToBitmap is the inverse, so a change to one needs the same change in the other.
TFloatPoint TImage32::BitmapToControl(TFloatPoint P) const {
  const QRectF R = BitmapRect();
  if (R.isEmpty()) return P;
  return TFloatPoint(float(R.left() + P.X * R.width() / FBitmap.Width()),
                     float(R.top() + P.Y * R.height() / FBitmap.Height()));
}

TFloatPoint TImage32::ControlToBitmap(TFloatPoint P) const {
  const QRectF R = BitmapRect();
  if (R.isEmpty()) return P;
  return TFloatPoint(float((P.X - R.left()) * FBitmap.Width() / R.width()),
                     float((P.Y - R.top()) * FBitmap.Height() / R.height()));
}

// Works in the order background, bitmap, layers, as each is drawn over the one before. The caller
// sizes Buffer to the control and sets its clip first; PaintTo calls this once per band.
void TImage32::ComposeClipped(TBitmap32& Buffer) {
  // The buffer covers the whole control, so without a chosen colour the widget's palette
  // background has to be painted in.
  const QColor Back = FHasColor ? QColor::fromRgb(Color32(FColor)) : palette().color(backgroundRole());
  const TColor32 Fill = 0xFF000000 | (Back.rgb() & 0xFFFFFF);
  const QRectF target = BitmapRect();
  TRect Dst;
  if (!target.isEmpty())
    Dst = TRect(int32_t(std::lround(target.left())), int32_t(std::lround(target.top())),
                int32_t(std::lround(target.right())), int32_t(std::lround(target.bottom())));
  const int32_t W = Buffer.Width(), H = Buffer.Height();
  // For a Dst of (10, 20, 90, 80) in a 100x100 buffer the fills take rows 0 to 19, rows 80 to 99,
  // and columns 0 to 9 and 90 to 99 of the rows between. In other draw modes the background may
  // show through the picture, so everything is filled.
  if (!Dst.IsEmpty() && FBitmap.DrawMode() == dmOpaque && !FBitmap.Empty()) {
    // An opaque picture covers its rectangle: only the margins around it take the background.
    Buffer.FillRectS(0, 0, W, Dst.Top, Fill);
    Buffer.FillRectS(0, Dst.Bottom, W, H, Fill);
    Buffer.FillRectS(0, Dst.Top, Dst.Left, Dst.Bottom, Fill);
    Buffer.FillRectS(Dst.Right, Dst.Top, W, Dst.Bottom, Fill);
  } else {
    Buffer.FillRectS(0, 0, W, H, Fill);
  }
  if (!Dst.IsEmpty()) Buffer.Draw(Dst, FBitmap.BoundsRect(), FBitmap);
  FLayers->Paint(Buffer);
}

void TImage32::PaintToBuffer(TBitmap32& Buffer) {
  Buffer.SetSize(std::max(width(), 0), std::max(height(), 0), false);
  if (Buffer.Empty()) return;
  Buffer.ResetClipRect();
  ComposeClipped(Buffer);
}

void TImage32::PaintTo(QPainter& Painter) {
  bool Bands = true;
  // One layer that may paint outside the clip is enough to choose the whole repaint: its pixels
  // could land in bands already drawn or be overwritten by later ones.
  for (int32_t i = 0; i < FLayers->Count() && Bands; ++i) Bands = FLayers->Items(i)->PaintsInsideClip();
  if (!Bands) {
    PaintToBuffer(FBuffer);
    if (!FBuffer.Empty()) FBuffer.DrawTo(Painter, 0, 0);
    return;
  }
  FBuffer.SetSize(std::max(width(), 0), std::max(height(), 0), false);
  if (FBuffer.Empty()) return;
  // Each band is composed and drawn while its rows are still in the cache.
  constexpr int32_t Rows = 32;
  const int32_t W = FBuffer.Width(), H = FBuffer.Height();
  // A height of 70 gives bands 0-32, 32-64 and 64-70, so FLayers->Paint runs three times in one
  // repaint. A layer's Paint must therefore not count on one call per repaint.
  for (int32_t Top = 0; Top < H; Top += Rows) {
    const TRect Band(0, Top, W, std::min(H, Top + Rows));
    FBuffer.SetClipRect(Band);
    ComposeClipped(FBuffer);
    FBuffer.DrawTo(Painter, Band, 0, Top);
  }
  FBuffer.ResetClipRect();
}

void TImage32::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (FLayers->Count() > 0) {
    PaintTo(painter);
    return;
  }
  if (FHasColor) painter.fillRect(rect(), QColor::fromRgb(Color32(FColor)));
  const QRectF target = BitmapRect();
  if (target.isEmpty()) return;
  // At natural size the bitmap is put on whole pixels: 50 wide and centred in 101, its left of
  // 25.5 becomes 26, and no smoothing is needed.
  if (target.size() == QSizeF(FBitmap.Width(), FBitmap.Height())) {
    FBitmap.DrawTo(painter, int32_t(std::lround(target.left())), int32_t(std::lround(target.top())));
    return;
  }
  // Translating before scaling keeps the offset in control pixels; the other way round it would be
  // scaled too.
  painter.translate(target.topLeft());
  painter.scale(target.width() / FBitmap.Width(), target.height() / FBitmap.Height());
  painter.setRenderHint(QPainter::SmoothPixmapTransform,
                        FAlwaysSmooth || FBitmap.Resampler().Class != TResamplerClass::TNearestResampler);
  FBitmap.DrawTo(painter, 0, 0);
}

namespace {

// Buttons without a counterpart here give an empty result, and the press and release handlers then
// leave the event to QWidget.
std::optional<TMouseButton> LayerButtonOf(Qt::MouseButton Button) {
  switch (Button) {
    case Qt::LeftButton: return mbLeft;
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return std::nullopt;
  }
}

}  // namespace

void TImage32::mousePressEvent(QMouseEvent* Event) {
  const auto B = LayerButtonOf(Event->button());
  if (!B) return QWidget::mousePressEvent(Event);
  const QPoint P = Event->position().toPoint();
  const TShiftState S = ShiftStateOf(Event->modifiers(), Event->buttons());
  // A layer's handler may destroy this control. Self then turns null, and the test below keeps
  // OnMouseDown, a member, from being read.
  QPointer<TImage32> Self(this);
  TCustomLayer* L = FLayers->MouseDown(*B, S, P.x(), P.y());
  if (Self && OnMouseDown) OnMouseDown(this, *B, S, P.x(), P.y(), L);
}

void TImage32::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint P = Event->position().toPoint();
  const TShiftState S = ShiftStateOf(Event->modifiers(), Event->buttons());
  QPointer<TImage32> Self(this);
  TCustomLayer* L = FLayers->MouseMove(S, P.x(), P.y());
  if (Self && OnMouseMove) OnMouseMove(this, S, P.x(), P.y(), L);
}

void TImage32::mouseReleaseEvent(QMouseEvent* Event) {
  const auto B = LayerButtonOf(Event->button());
  if (!B) return QWidget::mouseReleaseEvent(Event);
  const QPoint P = Event->position().toPoint();
  // Qt's buttons() no longer holds the released button at this point, so B alone tells which one
  // went up.
  const TShiftState S = ShiftStateOf(Event->modifiers(), Event->buttons());
  QPointer<TImage32> Self(this);
  TCustomLayer* L = FLayers->MouseUp(*B, S, P.x(), P.y());
  if (Self && OnMouseUp) OnMouseUp(this, *B, S, P.x(), P.y(), L);
}

void TImage32::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  if (OnResize) OnResize(this);
}

// Once the last layer is gone tracking ends, and moves arrive only while a button is held.
void TImage32::LayersChanged() {
  // Layers follow the pointer without a button held (their cursors).
  setMouseTracking(FLayers && FLayers->Count() > 0);
  update();
}

void TImage32::SetLayerCursor(TCursor Cursor) {
  // Unsetting lets the cursor inherited from the parent widget show again, which setting an arrow
  // would hide.
  if (Cursor == crDefault) unsetCursor();
  else setCursor(CursorShapeOf(Cursor));
}

// FAlwaysSmooth acts only in paintEvent's direct path; with layers present, the buffer is composed
// by the bitmap's own resampler.
TImgView32::TImgView32(QWidget* Parent) : TImage32(Parent) {
  FAlwaysSmooth = true;
  SetBitmapAlign(baCenter);
  SetScaleMode(smScale);
}
