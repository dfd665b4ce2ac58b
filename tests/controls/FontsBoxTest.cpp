/*
 * Tests the font combo box with a made-up font catalogue, so the results do not depend on the
 * fonts installed. One test checks the list, the preselection and the sample text of each family;
 * the other paints items into images and looks for pixels that differ from the background. Both
 * build the box from FontsBoxCatalogue, whose order of names fixes the item indexes used in the
 * checks.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "controls/ControlTestSupport.h"
#include "controls/FontsBox.h"

namespace {

// Answers from plain lists that a test fills in. A family counts as TrueType unless it is listed
// in NotTrueType, while the symbol and Cyrillic properties have to be listed.
class TFakeFontCatalogue : public TFontCatalogue {
public:
  QStringList Names;
  QStringList Symbol, Cyrillic, NotTrueType;
  QStringList Families() const override { return Names; }
  bool IsSymbol(const QString& Family) const override { return Symbol.contains(Family); }
  bool IsCyrillic(const QString& Family) const override { return Cyrillic.contains(Family); }
  bool IsTrueType(const QString& Family) const override { return !NotTrueType.contains(Family); }
};

// Builds one family for each case: Both is symbol and Cyrillic, Plain is neither, and Bitmap Cyr
// is Cyrillic but not TrueType. Cyr is listed twice to test the removal of duplicates.
std::shared_ptr<TFakeFontCatalogue> FontsBoxCatalogue(bool WithArial) {
  auto c = std::make_shared<TFakeFontCatalogue>();
  c->Names = {QStringLiteral("Both"), QStringLiteral("Cyr"), QStringLiteral("Plain"), QStringLiteral("Cyr"),
              QStringLiteral("Bitmap Cyr")};
  if (WithArial) c->Names.append(QStringLiteral("Arial"));
  c->Symbol = {QStringLiteral("Both")};
  c->Cyrillic = {QStringLiteral("Both"), QStringLiteral("Cyr"), QStringLiteral("Bitmap Cyr")};
  c->NotTrueType = {QStringLiteral("Bitmap Cyr")};
  return c;
}

// Columns from X0 on with any pixel other than the background.
bool FontsBoxInkFrom(const QImage& Image, int X0, QRgb Background) {
  for (int y = 0; y < Image.height(); ++y)
    for (int x = X0; x < Image.width(); ++x)
      if (Image.pixel(x, y) != Background) return true;
  return false;
}

}  // namespace

TEST(FontsBox, ListsFamiliesOnceWithTheirSamples) {
  THostWindow host;
  TFontsBox box(host(), FontsBoxCatalogue(true));
  // Six names with Cyr repeated leave five items: Both 0, Cyr 1, Plain 2, Bitmap Cyr 3, Arial 4.
  ASSERT_EQ(box.count(), 5);
  EXPECT_EQ(box.itemText(0), QStringLiteral("Both"));
  EXPECT_EQ(box.itemText(1), QStringLiteral("Cyr"));
  EXPECT_EQ(box.itemText(4), QStringLiteral("Arial"));
  // Arial is preselected when the catalogue has it.
  EXPECT_EQ(box.currentIndex(), 4);
  EXPECT_EQ(box.SampleText(0), QStringLiteral("Русский"));
  EXPECT_EQ(box.SampleText(1), QStringLiteral("Русский"));
  EXPECT_EQ(box.SampleText(2), QString());
  EXPECT_EQ(box.SampleText(3), QString());  // not TrueType
  EXPECT_TRUE(box.IsRussianFont(1));
  EXPECT_FALSE(box.IsRussianFont(3));
  // An index past the end is answered with false.
  EXPECT_FALSE(box.IsRussianFont(99));
  box.SetShowRussiansCaption(false);
  // With the Russian caption off, Both falls back to its symbol sample, while Cyr has no other
  // property and shows none.
  EXPECT_EQ(box.SampleText(0), QStringLiteral("Abcd"));
  EXPECT_EQ(box.SampleText(1), QString());

  // A new catalogue rebuilds the list; without Arial nothing is selected.
  box.SetCatalogue(FontsBoxCatalogue(false));
  EXPECT_EQ(box.count(), 4);
  EXPECT_EQ(box.currentIndex(), -1);
}

TEST(FontsBox, PaintsTheSampleOnlyWhereItBelongs) {
  THostWindow host;
  TFontsBox box(host(), FontsBoxCatalogue(true));
  // rgb() gives an opaque value, which can be compared directly with a pixel of an RGB32 image.
  const QRgb base = box.palette().color(QPalette::Base).rgb();
  for (int index = 0; index < box.count(); ++index) {
    QImage image(300, 20, QImage::Format_RGB32);
    // Black stands out from a base colour that is not black itself, so any area DrawItem fails to
    // fill is counted as ink.
    image.fill(Qt::black);
    {
      // The inner scope ends the painter before the pixels are read.
      QPainter painter(&image);
      box.DrawItem(painter, image.rect(), index, false, false);
    }
    const bool sample = !box.SampleText(index).isEmpty();
    // The sample is expected at x = 200 or beyond; the names are short enough to end before that.
    EXPECT_EQ(FontsBoxInkFrom(image, 200, base), sample) << index;
    EXPECT_TRUE(FontsBoxInkFrom(image, 0, base)) << index;
    // The closed box shows the name only.
    QImage closed(300, 20, QImage::Format_RGB32);
    closed.fill(Qt::black);
    {
      QPainter painter(&closed);
      box.DrawItem(painter, closed.rect(), index, false, true);
    }
    EXPECT_FALSE(FontsBoxInkFrom(closed, 200, base)) << index;
  }
  // A selected item is painted in the highlight colour.
  QImage selected(300, 20, QImage::Format_RGB32);
  {
    QPainter painter(&selected);
    // Item 2, Plain, has no sample, so the top right pixel shows nothing but the item's
    // background.
    box.DrawItem(painter, selected.rect(), 2, true, false);
  }
  EXPECT_EQ(selected.pixel(299, 0), box.palette().color(QPalette::Highlight).rgb());
}
