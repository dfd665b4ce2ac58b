// What the image player knows of a title's layer document: the picture of the document at a time,
// and the interval of times within which that picture stays the same.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"

class TImagePlayerDocument {
public:
  virtual ~TImagePlayerDocument() = default;
  // Loads a document text with the folder of its embedded files; False when it cannot be read.
  virtual bool LoadTemplate(const QString& TemplateValue, const QString& TempPath) = 0;
  // The format size in pixels (96 dpi).
  virtual TFloatPoint FormatSize() const = 0;
  virtual void SetFormatSize(const TFloatPoint& Size) = 0;
  virtual int32_t PageCount() const = 0;
  // The animation description kept with the document ("" when none).
  virtual QString UserData() const = 0;
  // Attaches an animation description scaled to DurationMs; False when it cannot be read.
  virtual bool ApplyAnimation(const QString& Description, int64_t DurationMs) = 0;
  // Sets the layers' states for TimeMs and returns in PrevMs..NextMs the interval within which they
  // stay the same.
  virtual void UpdateLayers(int64_t TimeMs, int64_t& PrevMs, int64_t& NextMs, int64_t DurationMs, bool& Lock) = 0;
  // Paints the whole document (its first page) into Bitmap at Bitmap's size.
  virtual void Paint(TBitmap32& Bitmap) = 0;
};
