// The document view's corner handles: the squares or pictures drawn on a selected layer's corner
// points and hit-tested under the mouse, each with the cursor it shows. Handle 0 is a layer's body,
// 1 .. 9 the 3 x 3 grid of the layer's corner points row by row, 10 the rotation handle and 11 the
// points of curve layers.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"
#include "platform/widgets/InputTypes.h"
#include "plx/PlxObject.h"

class TBitmap32;
class TPlxImage;

enum TPlxViewCornerStyle : uint8_t { vcs_Rect, vcs_Image, vcs_None };

class TPlxViewCorner : public TPlxObject {
  PLX_OBJECT_CLASS(TPlxViewCorner)

public:
  TPlxViewCornerStyle Style = vcs_Rect;
  // Half the side of a square handle, in screen pixels.
  float RectSize = 5.0f;
  TColor32 FillColor = 0xFFFF0000u;
  TColor32 StrokeColor = 0xFF7F7F7Fu;
  TCursor Cursor = crDrag;

  // The picture of an image handle; writing the name loads the file (cropped).
  QString ImageFileName() const;
  void SetImageFileName(const QString& Value);
  TPlxImage* Image() const { return mImage; }

  // The rectangle the handle covers around Point (screen pixels, right and bottom exclusive); empty
  // for vcs_None and for an image handle without a picture.
  TRect HandleRect(const TFloatPoint& Point) const;
  // Draws the handle at Point, an image handle turned by Angle degrees about its middle.
  void Paint(TBitmap32* Buffer, const TFloatPoint& Point, float Angle);
  // Cursor when Mouse lies within the handle's reach of Point, else crNone. An image handle reaches
  // its full width and height (twice the half drawn around the point).
  TCursor HitTest(const TFloatPoint& Mouse, const TFloatPoint& Point) const;

protected:
  void Construct() override;
  void Destruct() override;

private:
  TPlxImage* mImage = nullptr;
};

void RegisterPlxViewClasses();
