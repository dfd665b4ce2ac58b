/*
 * Fills a combo box with font families and paints its entries itself. UpdateFonts reads the
 * catalogue into the items and, through UpdateCharsetLists, into two lists of symbol and Cyrillic
 * families. Painting then uses those lists and doesn't ask the catalogue again, so a change in the
 * fonts shows only after another UpdateFonts. Both the popup, through the delegate, and the closed
 * box, through paintEvent, end in DrawItem.
 */
#include "controls/FontsBox.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "foundation/AppLog.h"

namespace {

// Holds no state: each call asks QFontDatabase again.
class TFontsBoxSystemCatalogue : public TFontCatalogue {
public:
  QStringList Families() const override { return QFontDatabase::families(); }
  bool IsSymbol(const QString& Family) const override {
    return QFontDatabase::writingSystems(Family).contains(QFontDatabase::Symbol);
  }
  bool IsCyrillic(const QString& Family) const override {
    return QFontDatabase::writingSystems(Family).contains(QFontDatabase::Cyrillic);
  }
  bool IsTrueType(const QString& Family) const override { return QFontDatabase::isSmoothlyScalable(Family); }
};

// Hands each popup row to the box's DrawItem. The box is its parent and deletes it, so FBox stays
// valid as long as the delegate is in use.
class TFontsBoxDelegate : public QStyledItemDelegate {
public:
  explicit TFontsBoxDelegate(TFontsBox* Box) : QStyledItemDelegate(Box), FBox(Box) {}
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    FBox->DrawItem(*Painter, Option.rect, Index.row(), Option.state & QStyle::State_Selected, false);
  }
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    // Rows are 20 pixels high whatever the face; only the width comes from the base class.
    return QSize(QStyledItemDelegate::sizeHint(Option, Index).width(), 20);
  }

private:
  TFontsBox* FBox;
};

}  // namespace

std::shared_ptr<TFontCatalogue> SystemFontCatalogue() { return std::make_shared<TFontsBoxSystemCatalogue>(); }

TFontsBox::TFontsBox(QWidget* Parent, std::shared_ptr<TFontCatalogue> Catalogue)
    : QComboBox(Parent), FCatalogue(Catalogue ? std::move(Catalogue) : SystemFontCatalogue()) {
  setItemDelegate(new TFontsBoxDelegate(this));
  UpdateFonts();
}

void TFontsBox::SetCatalogue(std::shared_ptr<TFontCatalogue> Catalogue) {
  FCatalogue = Catalogue ? std::move(Catalogue) : SystemFontCatalogue();
  UpdateFonts();
}

void TFontsBox::UpdateFonts() {
  try {
    clear();
    QStringList names;
    for (const QString& family : FCatalogue->Families())
      if (!names.contains(family)) names.append(family);
    addItems(names);
    UpdateCharsetLists();
    // Adding items to an empty combo box selects the first one, so the choice is set explicitly;
    // findText gives -1 when Arial is missing, which clears it.
    setCurrentIndex(count() > 0 ? findText(QStringLiteral("Arial"), Qt::MatchExactly) : -1);
  } catch (const std::exception& e) {
    if (AppLog) AppLog->LogE(QStringLiteral("TFontsBox.UpdateFonts: ") + QString::fromUtf8(e.what()));
  }
}

void TFontsBox::UpdateCharsetLists() {
  FSymbolsFonts.clear();
  FRussiansFonts.clear();
  for (const QString& family : FCatalogue->Families()) {
    // A family that isn't smoothly scalable enters neither list: it gets no sample, and its name
    // is drawn in its own face.
    if (!FCatalogue->IsTrueType(family)) continue;
    if (FCatalogue->IsSymbol(family) && !FSymbolsFonts.contains(family)) FSymbolsFonts.append(family);
    if (FCatalogue->IsCyrillic(family) && !FRussiansFonts.contains(family)) FRussiansFonts.append(family);
  }
}

bool TFontsBox::IsRussianFont(int Index) const {
  return Index >= 0 && Index < count() && FRussiansFonts.contains(itemText(Index));
}

void TFontsBox::SetShowRussiansCaption(bool Value) {
  if (Value == FShowRussiansCaption) return;
  FShowRussiansCaption = Value;
  update();
}

QString TFontsBox::SampleText(int Index) const {
  if (Index < 0 || Index >= count()) return QString();
  const QString name = itemText(Index);
  // A family can be in both lists, and Cyrillic wins. With the caption switched off such a family
  // falls through to "Abcd".
  if (FShowRussiansCaption && FRussiansFonts.contains(name)) return QStringLiteral("Русский");
  if (FSymbolsFonts.contains(name)) return QStringLiteral("Abcd");
  return QString();
}

void TFontsBox::DrawItem(QPainter& Canvas, const QRect& Rect, int Index, bool Selected, bool EditPart) const {
  if (Index < 0 || Index >= count()) return;
  Canvas.save();
  const QPalette& pal = palette();
  Canvas.fillRect(Rect, Selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
  QColor text = Selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
  // Comes after the selection colour and overrides it, so a disabled box looks disabled on a
  // highlighted row too.
  if (!isEnabled()) text = pal.color(QPalette::Disabled, QPalette::Text);
  Canvas.setPen(text);

  const QString name = itemText(Index);
  const bool symbol = FSymbolsFonts.contains(name);
  QFont own(name);
  own.setPointSizeF(font().pointSizeF());
  // A symbol face would draw the letters of its name as signs, so the name takes the box's font
  // and only the sample uses the face itself.
  const QFont nameFont = symbol ? font() : own;
  const QFontMetrics nameMetrics(nameFont);
  // In a row 200 wide starting at 0, a 60-pixel name covers 4 to 63 and the sample gets 68 to 199.
  // A name that reaches the cap of 196 leaves the sample a negative width, and the test below
  // drops it.
  const int nameWidth = std::min(nameMetrics.horizontalAdvance(name), Rect.width() - 4);
  const QRect nameRect(Rect.left() + 4, Rect.top(), std::max(nameWidth, 0), Rect.height());
  Canvas.setFont(nameFont);
  Canvas.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                  nameMetrics.elidedText(name, Qt::ElideRight, nameRect.width()));

  const QString sample = SampleText(Index);
  if (!EditPart && !sample.isEmpty()) {
    const QRect sampleRect(QPoint(nameRect.right() + 1 + 4, Rect.top()), Rect.bottomRight());
    if (sampleRect.width() > 4) {
      Canvas.setFont(own);
      const QFontMetrics sampleMetrics(own);
      Canvas.drawText(sampleRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                      sampleMetrics.elidedText(sample, Qt::ElideRight, sampleRect.width()));
    }
  }
  // The painter goes on to other rows, so its pen and font must be put back.
  Canvas.restore();
}

void TFontsBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The text and icon are blanked so that the style draws just the frame and arrow, and no second
  // label under DrawItem's.
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect edit = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // With nothing selected the empty frame is already drawn, and there is no item to paint.
  if (currentIndex() < 0) return;
  painter.save();
  // Keeps the fill and the text inside the edit field, off the arrow and the frame.
  painter.setClipRect(edit);
  DrawItem(painter, edit, currentIndex(), false, true);
  painter.restore();
}
