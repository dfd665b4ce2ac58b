/*
 * Keeps images as cells of one fixed size: Add brings each picture to that size, Draw and Image
 * look it up by index, and Change follows every edit.
 */
#include "platform/widgets/ImageList.h"

#include <QPainter>
#include <algorithm>

TCustomImageList::TCustomImageList(int32_t Width, int32_t Height, QObject* Parent)
    : QObject(Parent), FWidth(std::max(Width, 1)), FHeight(std::max(Height, 1)) {}

int32_t TCustomImageList::Add(const QImage& Image) {
  QImage cell(FWidth, FHeight, QImage::Format_ARGB32_Premultiplied);
  cell.fill(Qt::transparent);
  // A null image still takes an index, as a transparent cell. A 20x10 image in a 16x16 list keeps
  // its left 16 columns and leaves rows 10 to 15 transparent.
  if (!Image.isNull()) {
    QPainter painter(&cell);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, Image);
  }
  FImages.push_back(cell);
  emit Change();
  return Count() - 1;
}

void TCustomImageList::Clear() {
  FImages.clear();
  emit Change();
}

QImage TCustomImageList::Image(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return QImage();
  return FImages[static_cast<size_t>(Index)];
}

void TCustomImageList::Draw(QPainter& Canvas, int32_t X, int32_t Y, int32_t Index) const {
  if (Index < 0 || Index >= Count()) return;
  Canvas.drawImage(X, Y, FImages[static_cast<size_t>(Index)]);
}
