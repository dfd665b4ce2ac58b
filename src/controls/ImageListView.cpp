/*
 * The setters store a value and ask for a repaint; painting checks the index against the list's
 * current count each time, so an index out of range draws nothing.
 */
#include "controls/ImageListView.h"

#include <QPainter>

TImageView::TImageView(QWidget* Parent) : TGraphicControl(Parent) { resize(105, 105); }

void TImageView::SetImageIndex(int32_t Value) {
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  update();
}

void TImageView::SetImages(TCustomImageList* Value) {
  if (Value == FImages) return;
  // Without this, a replaced list that lives on would keep repainting the view.
  disconnect(FImageChangeLink);
  FImages = Value;
  if (Value) {
    FImageChangeLink = connect(Value, &TCustomImageList::Change, this, [this] { update(); });
    resize(Value->Width(), Value->Height());
  }
  update();
}

bool TImageView::HasValidImage() const {
  return FImages && FImages->Count() > 0 && FImageIndex >= 0 && FImageIndex < FImages->Count();
}

void TImageView::Paint(QPainter& Canvas) {
  if (HasValidImage()) FImages->Draw(Canvas, 0, 0, FImageIndex);
}
