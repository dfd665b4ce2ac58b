// TImage shows a TPicture at the top-left corner, unscaled. TImage32 shows a TBitmap32 placed by its
// alignment and scale mode (by default at the top-left corner, unscaled). TImgView32 shows a
// TBitmap32 scaled by Scale, centred.
#pragma once

#include <QWidget>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/Picture.h"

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
// into the control with its aspect, larger or smaller; fitted with its aspect but never enlarged.
enum TScaleMode : uint8_t { smNormal, smStretch, smResize, smOptimal };

class TImage32 : public QWidget {
  Q_OBJECT
public:
  explicit TImage32(QWidget* Parent = nullptr);
  // Changes of the bitmap repaint the widget. A scaled bitmap is drawn smoothly unless its
  // resampler is the nearest one (the draft, linear and kernel resamplers draw alike here).
  TBitmap32& Bitmap() { return FBitmap; }
  const TBitmap32& Bitmap() const { return FBitmap; }
  TBitmapAlign BitmapAlign() const { return FBitmapAlign; }
  void SetBitmapAlign(TBitmapAlign Value);
  TScaleMode ScaleMode() const { return FScaleMode; }
  void SetScaleMode(TScaleMode Value);
  // The colour painted behind the bitmap; none (the default) leaves the widget's own background.
  void SetColor(TColor Value);
  // Where the bitmap is drawn, in the control's coordinates; empty for an empty bitmap or control.
  QRectF BitmapRect() const;

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  TBitmap32 FBitmap;
  TBitmapAlign FBitmapAlign = baTopLeft;
  TScaleMode FScaleMode = smNormal;
  bool FHasColor = false;
  TColor FColor = 0;
};

class TImgView32 : public QWidget {
  Q_OBJECT
public:
  explicit TImgView32(QWidget* Parent = nullptr);
  // Changes of the bitmap repaint the view.
  TBitmap32& Bitmap() { return FBitmap; }
  const TBitmap32& Bitmap() const { return FBitmap; }
  float Scale() const { return FScale; }
  // Values that are not finite or not above 0 are ignored.
  void SetScale(float Value);

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  TBitmap32 FBitmap;
  float FScale = 1.0f;
};
