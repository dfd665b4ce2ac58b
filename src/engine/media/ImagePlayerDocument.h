// What the image player knows of a title's layer document: loading its text, its format and host
// sizes, its layers' sizes, the animation of its layers over time and its picture. A document is
// used by one thread at a time (the player calls it under its CS lock) and never creates a widget.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"

class TPlxView;

class TImagePlayerDocument {
public:
  virtual ~TImagePlayerDocument() = default;
  // Loads a document text with the folder of its embedded files; False when it cannot be read (the
  // document is then empty). Afterwards the format is in pixels at 96 dpi.
  virtual bool LoadTemplate(const QString& TemplateValue, const QString& TempPath) = 0;
  // The format size in pixels; setting it lays the pages out at the new size.
  virtual TFloatPoint FormatSize() const = 0;
  virtual void SetFormatSize(const TFloatPoint& Size) = 0;
  // The size of the area the document is shown in (what a control's size is to an editor).
  virtual TPoint HostSize() const = 0;
  virtual void SetHostSize(const TPoint& Size) = 0;
  virtual void SetViewScale(const TFloatPoint& Scale) = 0;
  virtual int32_t PageCount() const = 0;
  // The animation description kept with the document ("" when none).
  virtual QString UserData() const = 0;
  // Attaches an animation description scaled to DurationMs to the layers.
  virtual void ApplyAnimation(const QString& Description, int64_t DurationMs) = 0;
  // Sets the layers' states for TimeMs and returns in PrevMs..NextMs the interval within which they
  // stay the same. A call while Lock is held changes nothing.
  virtual void UpdateLayers(int64_t TimeMs, int64_t& PrevMs, int64_t& NextMs, int64_t DurationMs,
                            std::atomic<bool>& Lock) = 0;
  // Prints the first page into Bitmap at Bitmap's size.
  virtual void PrintFirstPage(TBitmap32& Bitmap) = 0;
  // Paints the whole document into Bitmap at Bitmap's size.
  virtual void Paint(TBitmap32& Bitmap) = 0;
  // The layers of every page, pages in order, layers in order.
  virtual int32_t LayerCount() const = 0;
  virtual TFloatPoint LayerLocationSize(int32_t Index) const = 0;
  virtual void SetLayerLocationSize(int32_t Index, const TFloatPoint& Size) = 0;
  // Whether the layer is an image or a text layer (the kinds that keep proportions).
  virtual bool LayerKeepsProportions(int32_t Index) const = 0;
  virtual bool LayerProp(int32_t Index) const = 0;
  virtual void SetLayerProp(int32_t Index, bool Value) = 0;
};

// A document over a headless layer view (TPlxView).
std::unique_ptr<TImagePlayerDocument> NewImagePlayerPlxDocument();
// The view inside a document made by NewImagePlayerPlxDocument (null for any other document).
TPlxView* ImagePlayerDocumentView(TImagePlayerDocument* Document);
