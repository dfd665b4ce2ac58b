// Shows one image of an image list at its top-left corner, with the image's alpha. The view repaints
// when the list changes and forgets a list that is destroyed.
#pragma once

#include <QPointer>

#include "platform/widgets/Controls.h"
#include "platform/widgets/ImageList.h"

class TImageView : public TGraphicControl {
  Q_OBJECT
public:
  // 105 by 105 pixels.
  explicit TImageView(QWidget* Parent = nullptr);

  int32_t ImageIndex() const { return FImageIndex; }
  // A change repaints.
  void SetImageIndex(int32_t Value);
  TCustomImageList* Images() const { return FImages; }
  // Not owned. A new list gives the view the list's image size; then the view repaints.
  void SetImages(TCustomImageList* Value);
  // A list holding an image at ImageIndex is set.
  bool HasValidImage() const;

protected:
  void Paint(QPainter& Canvas) override;

private:
  int32_t FImageIndex = -1;
  QPointer<TCustomImageList> FImages;
  QMetaObject::Connection FImageChangeLink;
};
