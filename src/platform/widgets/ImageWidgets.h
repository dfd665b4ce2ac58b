// TImage shows a TPicture, TImage32 a TBitmap32: plain widgets that draw their picture at the top-left
// corner, unscaled. TImgView32 shows a TBitmap32 scaled by Scale, centred.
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

class TImage32 : public QWidget {
  Q_OBJECT
public:
  explicit TImage32(QWidget* Parent = nullptr);
  // Changes of the bitmap repaint the widget.
  TBitmap32& Bitmap() { return FBitmap; }
  const TBitmap32& Bitmap() const { return FBitmap; }

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  TBitmap32 FBitmap;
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
