// A list of images of one size (icons of buttons and views). Views that show an image of the list
// repaint on Change and hold the list through a QPointer, so a destroyed list is forgotten.
#pragma once

#include <QImage>
#include <QObject>
#include <cstdint>
#include <vector>

class QPainter;

class TCustomImageList : public QObject {
  Q_OBJECT
public:
  // Width and height below 1 are taken as 1.
  explicit TCustomImageList(int32_t Width = 16, int32_t Height = 16, QObject* Parent = nullptr);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  int32_t Count() const { return static_cast<int32_t>(FImages.size()); }
  // Appends an image and answers its index. An image of another size is placed at the top-left of a
  // transparent image of the list's size (cut where it is larger).
  int32_t Add(const QImage& Image);
  void Clear();
  // The image at Index; a null image for an index outside the list.
  QImage Image(int32_t Index) const;
  // Draws the image at Index with its alpha at (X, Y); nothing for an index outside the list.
  void Draw(QPainter& Canvas, int32_t X, int32_t Y, int32_t Index) const;

signals:
  void Change();

private:
  int32_t FWidth;
  int32_t FHeight;
  std::vector<QImage> FImages;  // premultiplied, ready for drawing
};
