// The image-list view.
#include <gtest/gtest.h>

#include "controls/ControlTestSupport.h"
#include "controls/ImageListView.h"

// The list is created without an owner and deleted by hand further down, so the view holds a plain
// reference that it has to drop itself when the list dies.
TEST(ImageView, DrawsTheChosenImageOfItsList) {
  THostWindow host;
  TImageView* view = new TImageView(host());
  view->show();
  EXPECT_EQ(view->size(), QSize(105, 105));
  auto* list = new TCustomImageList(16, 12);
  list->Add(SolidImage(16, 12, 0xFFFF0000));
  list->Add(SolidImage(16, 12, 0x8000FF00));  // half transparent
  view->SetImages(list);
  EXPECT_EQ(view->size(), QSize(16, 12)) << "takes the list's image size";
  // A size unlike the image size makes the next check meaningful: if SetImages reacted to the same
  // list again, the view would shrink back to 16 x 12.
  view->resize(30, 30);
  view->SetImages(list);
  EXPECT_EQ(view->size(), QSize(30, 30)) << "the same list changes nothing";

  EXPECT_FALSE(view->HasValidImage());
  EXPECT_EQ(PixelAt(Grab(view), 5, 5), 0u) << "index -1 draws nothing";
  view->SetImageIndex(0);
  QImage img = Grab(view);
  EXPECT_EQ(PixelAt(img, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(img, 15, 11), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(img, 16, 11), 0u);
  view->SetImageIndex(1);
  EXPECT_EQ(qAlpha(PixelAt(Grab(view), 3, 3)), 0x80) << "with its alpha";
  view->SetImageIndex(2);
  EXPECT_FALSE(view->HasValidImage());
  EXPECT_EQ(PixelAt(Grab(view), 3, 3), 0u) << "an index beyond the list draws nothing";

  // A change of the list repaints the view.
  view->SetImageIndex(0);
  // Lets the repaint caused by SetImageIndex run before the counter is attached, so that what it
  // counts comes from Clear.
  QCoreApplication::processEvents();
  TPaintCounter paints(view);
  list->Clear();
  QCoreApplication::processEvents();
  EXPECT_GE(paints.Count, 1);
  EXPECT_EQ(PixelAt(Grab(view), 3, 3), 0u);

  // A destroyed list is forgotten.
  list->Add(SolidImage(16, 12, 0xFFFF0000));
  delete list;
  EXPECT_EQ(view->Images(), nullptr);
  EXPECT_FALSE(view->HasValidImage());
  EXPECT_EQ(PixelAt(Grab(view), 3, 3), 0u);
}

TEST(ImageView, ListTakesImagesOfItsOwnSize) {
  TCustomImageList list(4, 4);
  // The 6 x 2 picture fills rows 0 and 1 of the 4 x 4 image, and rows 2 and 3 stay transparent, so
  // it is not stretched to the list's height.
  list.Add(SolidImage(6, 2, 0xFF0000FF));
  const QImage image = list.Image(0).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(image.size(), QSize(4, 4));
  EXPECT_EQ(image.pixel(3, 1), 0xFF0000FFu);
  EXPECT_EQ(image.pixel(3, 2), 0u);
  EXPECT_TRUE(list.Image(1).isNull());
  EXPECT_TRUE(list.Image(-1).isNull());
}
