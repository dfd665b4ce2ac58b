// TImage shows a TPicture at the top-left corner, unscaled. TImage32 shows a TBitmap32 placed by its
// alignment and scale mode (by default at the top-left corner, unscaled), with layers over it.
// TImgView32 shows a TBitmap32 scaled by Scale, centred.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/Picture.h"
#include "platform/base/Object.h"
#include "platform/widgets/ImageLayers.h"

class QPainter;

class TImage : public QWidget {
  Q_OBJECT
public:
  explicit TImage(QWidget* Parent = nullptr);
  TPicture& Picture() { return FPicture; }
  const TPicture& Picture() const { return FPicture; }
  void SetPicture(const TPicture& Value);

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  TPicture FPicture;
};

// Where a TImage32 puts its bitmap inside the control.
enum TBitmapAlign : uint8_t { baTopLeft, baCenter };
// How a TImage32 sizes its bitmap: unscaled; stretched over the whole control (aspect lost); fitted
// into the control with its aspect, larger or smaller; fitted with its aspect but never enlarged;
// enlarged or reduced by Scale.
enum TScaleMode : uint8_t { smNormal, smStretch, smResize, smOptimal, smScale };

// A control that shows a TBitmap32 and the layers over it. Without layers the bitmap is drawn
// straight onto the control; with layers the control's pixels are composed in one buffer (the
// background, the bitmap by its resampler, then every visible layer in order) which is then drawn.
// Pointer events go to the layers: a press goes to the topmost layer whose hit test takes it, which
// keeps the pointer until the release; the control's own mouse events follow with that layer.
class TImage32 : public QWidget, public TObject, public TLayerHost {
  Q_OBJECT
public:
  explicit TImage32(QWidget* Parent = nullptr);
  ~TImage32() override;
  QString ClassName() const override { return QStringLiteral("TImage32"); }
  // Changes of the bitmap repaint the widget. A scaled bitmap is drawn smoothly unless its
  // resampler is the nearest one (the draft, linear and kernel resamplers draw alike here).
  TBitmap32& Bitmap() { return FBitmap; }
  const TBitmap32& Bitmap() const { return FBitmap; }
  TBitmapAlign BitmapAlign() const { return FBitmapAlign; }
  void SetBitmapAlign(TBitmapAlign Value);
  TScaleMode ScaleMode() const { return FScaleMode; }
  void SetScaleMode(TScaleMode Value);
  // The scale of smScale. Values that are not finite or not above 0 are ignored.
  float Scale() const { return FScale; }
  void SetScale(float Value);
  // The colour painted behind the bitmap; none (the default) leaves the widget's own background.
  void SetColor(TColor Value);
  // Where the bitmap is drawn, in the control's coordinates; empty for an empty bitmap or control.
  QRectF BitmapRect() const;

  TLayerCollection& Layers() { return *FLayers; }
  // Picture pixels to control pixels and back, by the bitmap's place and scale (an empty bitmap:
  // unchanged).
  TFloatPoint BitmapToControl(TFloatPoint P) const override;
  TFloatPoint ControlToBitmap(TFloatPoint P) const override;
  // Composes the control's pixels into Buffer (sized to the control) as a repaint with layers does.
  void PaintToBuffer(TBitmap32& Buffer);
  // A repaint with layers onto Painter at the control's origin: composed in the control's own buffer,
  // in bands of rows that stay in the processor's cache when every layer keeps to the clip, else whole.
  // The same pixels either way.
  void PaintTo(QPainter& Painter);

  // The pointer's events in control pixels, with the layer that took them (null: none).
  std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y, TCustomLayer* Layer)>
      OnMouseDown;
  std::function<void(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y, TCustomLayer* Layer)> OnMouseMove;
  std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y, TCustomLayer* Layer)>
      OnMouseUp;
  std::function<void(TObject* Sender)> OnResize;

  void LayersChanged() override;
  void SetLayerCursor(TCursor Cursor) override;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  // Scaled pictures drawn straight onto the control are smooth whatever the resampler.
  bool FAlwaysSmooth = false;

private:
  // The picture and the layers inside Buffer's clip rectangle (Buffer sized to the control).
  void ComposeClipped(TBitmap32& Buffer);
  TBitmap32 FBitmap;
  TBitmap32 FBuffer;
  std::unique_ptr<TLayerCollection> FLayers;
  TBitmapAlign FBitmapAlign = baTopLeft;
  TScaleMode FScaleMode = smNormal;
  float FScale = 1.0f;
  bool FHasColor = false;
  TColor FColor = 0;
};

// A TImage32 that shows its bitmap scaled by Scale, centred, smoothly.
class TImgView32 : public TImage32 {
  Q_OBJECT
public:
  explicit TImgView32(QWidget* Parent = nullptr);
};
