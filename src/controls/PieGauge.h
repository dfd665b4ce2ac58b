// The pie gauge: a windowless progress indicator drawn as a disc with a wedge growing clockwise
// from twelve o'clock, or with several sectors a ring of 30-degree wedges that turns with the
// progress; an optional percentage text in the inverse colour of what lies beneath, and an optional
// picture stretched over the disc.
#pragma once

#include <QImage>

#include "platform/raster/Picture.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Graphics.h"

class TPieGauge : public TGraphicControl {
  Q_OBJECT
public:
  explicit TPieGauge(QWidget* Parent = nullptr);

  int32_t MinValue() const { return FMinValue; }
  // Raises EInvalidOperation when above MaxValue (both stay).
  void SetMinValue(int32_t Value);
  int32_t MaxValue() const { return FMaxValue; }
  // Raises EInvalidOperation when below MinValue (both stay).
  void SetMaxValue(int32_t Value);
  double Progress() const { return FCurValue; }
  // Kept within MinValue .. MaxValue; repaints only when PercentDone changes. Values that are not
  // finite are ignored.
  void SetProgress(double Value);
  // Progress + Value, then a repaint in any case.
  void AddProgress(int32_t Value);
  double PercentDone() const;
  bool ShowText() const { return FShowText; }
  void SetShowText(bool Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TColor ForeColor() const { return FForeColor; }
  void SetForeColor(TColor Value);
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor Value);
  // The colour behind the disc.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  const TPicture& Picture() const { return FPicture; }
  void SetPicture(const TPicture* Value);
  bool InvertColor() const { return FInvertColor; }
  void SetInvertColor(bool Value) { FInvertColor = Value; }
  int32_t CountSectors() const { return FCountSectors; }
  // Limited to 1 .. 20.
  void SetCountSectors(int32_t Value);
  int32_t Precision() const { return FPrecision; }
  void SetPrecision(int32_t Value);
  int32_t Digits() const { return FDigits; }
  void SetDigits(int32_t Value);

  // The text of the percentage: fixed notation with Digits decimals and at most Precision
  // significant digits, "%" appended, the decimal separator written as ".".
  QString PercentText() const;
  // The gauge as it paints itself.
  QImage Render() const;
  // A * 100 / B, truncated unless Exact; 0 when B is 0.
  static double PercentOf(double A, double B, bool Exact);

protected:
  void Paint(QPainter& Canvas) override;

private:
  void Changed();
  void DrawPie(QImage& Bitmap, const TRect& R) const;
  void DrawPercentText(QImage& Work, const TRect& R) const;

  int32_t FMinValue = 0;
  int32_t FMaxValue = 100;
  double FCurValue = 0;
  bool FShowText = true;
  TBorderStyle FBorderStyle = bsSingle;
  TColor FForeColor = clBlack;
  TColor FBackColor = clWhite;
  TColor FColor = 0xF0F0F0;
  TPicture FPicture;
  bool FInvertColor = false;
  int32_t FCountSectors = 1;
  int32_t FPrecision = 3;
  int32_t FDigits = 0;
};
