/*
 * Paints the rows of category lists and notes whether each name had to be cut, so that a tool tip
 * can later give it whole. The two public row functions both end in DrawRow. While a delegate
 * paints, DrawRow reports the name through tShownName, paint files it under the row number and
 * helpEvent looks it up there, so the tip matches the last drawing. CategoryRowWidth repeats the
 * sums of CategoryRowTextRect, so a change of the marker's size or gap has to be made in both.
 */
#include "controls/CategoryRows.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "platform/raster/PictureReader.h"

namespace {

constexpr int32_t IconSize = 21;
// The row's text starts after the icon; the "new" marker and its gap; the right margin.
constexpr int32_t TextLeft = 41, MarkerRoom = 28 + 2, RightMargin = 2;

// The row a category list's delegate is drawing now, told what DrawCategoryRow showed of its name.
thread_local TCategoryRowDelegate::TShownName* tShownName = nullptr;

// Where a row R draws its name (from Left), and the "new" marker when New.
QRect CategoryRowTextRect(const QRect& R, int32_t Left, bool New, QRect* Mark = nullptr) {
  // With R 200 wide at x = 0 and Left 41, the text spans 41 to 197. A marker then takes 169 to 196
  // and the text ends at 167, which leaves 127 pixels: 30 fewer, the amount MarkerRoom stands for.
  QRect textRect(R.left() + Left, R.top() + 2, R.width() - Left - RightMargin, R.height() - 4);
  if (New) {
    const QRect mark(textRect.right() - 28, textRect.center().y() - 6 + 1, 28, 13);
    if (Mark) *Mark = mark;
    textRect.setRight(mark.left() - 2);
  }
  return textRect;
}

void DrawRow(QPainter& P, const QRect& R, const QImage* Icon, int32_t Left, const QString& Name, const QString& Count,
             bool New, bool Selected, bool Hovered, const QFont& Font) {
  QColor brush = QColor(0x1a, 0x1d, 0x23);
  QColor text = QColor(0xE7, 0xF0, 0xF6);
  // The dark look's accent for the chosen row, a lighter panel for the one under the pointer.
  if (Selected) {
    brush = QColor(0x2f, 0x5f, 0xb8);
    text = Qt::white;
  } else if (Hovered) {
    brush = QColor(0x2a, 0x30, 0x3b);
  }
  P.save();
  P.fillRect(R, brush);
  if (Selected || Hovered) {
    P.setPen(QColor(0x35, 0x3b, 0x47));
    P.drawLine(R.topLeft(), R.topRight());
    P.drawLine(R.bottomLeft(), R.bottomRight());
  }
  // Drawn after the fill and the two edge lines, so the bar covers their left ends.
  if (Selected) P.fillRect(QRect(R.left(), R.top(), 4, R.height()), QColor(0x4A, 0xA8, 0xF2));
  // The icon on a 21 x 21 square of the row's colour.
  if (Icon && !Icon->isNull()) {
    // The icon is centred by whole-pixel division: one of 16 x 20 lands at (2, 0). A larger icon
    // would be cut by the square, which is why PrepareCategoryIcon fits it beforehand.
    QImage square(IconSize, IconSize, QImage::Format_ARGB32_Premultiplied);
    square.fill(brush);
    {
      // The inner block ends this painter before the square is itself drawn as an image.
      QPainter sp(&square);
      sp.drawImage((IconSize - Icon->width()) / 2, (IconSize - Icon->height()) / 2, *Icon);
    }
    P.drawImage(R.left() + 11, R.top() + (R.height() - IconSize) / 2, square);
  }
  QRect mark;
  QRect textRect = CategoryRowTextRect(R, Left, New, &mark);
  if (New) DrawNewMarker(P, mark);
  P.setFont(Font);
  if (!Count.isEmpty()) {
    QFont small = Font;
    // A font sized in pixels reports a point size of -1 and keeps its size here.
    if (small.pointSizeF() > 0) small.setPointSizeF(small.pointSizeF() - 1);
    P.setFont(small);
    P.setPen(Selected ? QColor(0xDD, 0xE6, 0xF5) : QColor(0x8B, 0x94, 0xA3));
    // Measured after the small font is set, otherwise the width would belong to the name's font.
    const int32_t w = P.fontMetrics().horizontalAdvance(Count);
    const QRect countRect(textRect.right() - w - 2, textRect.top(), w + 2, textRect.height());
    P.drawText(countRect, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, Count);
    // The name gets only what the count leaves, with a gap between them.
    textRect.setRight(countRect.left() - 4);
    // The name's font has to be back before the elision below measures with it.
    P.setFont(Font);
  }
  P.setPen(text);
  const QString name = P.fontMetrics().elidedText(Name, Qt::ElideRight, textRect.width());
  // The pointer is null when a row is drawn outside a delegate's paint, and nothing is noted then.
  if (tShownName) *tShownName = {Name, name != Name};
  P.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, name);
  P.restore();
}

}  // namespace

void DrawNewMarker(QPainter& P, const QRect& Mark) {
  P.save();
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(0xE5, 0x4B, 0x4B));
  P.drawRoundedRect(Mark, 3, 3);
  P.setPen(Qt::white);
  QFont f = P.font();
  f.setPointSize(7);
  f.setBold(true);
  P.setFont(f);
  P.drawText(Mark, Qt::AlignCenter, QStringLiteral("NEW"));
  P.restore();
}

void DrawCategoryRow(QPainter& P, const QRect& R, const QImage* Icon, const QString& Name, bool New, bool Selected,
                     bool Hovered, const QFont& Font) {
  DrawRow(P, R, Icon, TextLeft, Name, QString(), New, Selected, Hovered, Font);
}

void DrawCountedCategoryRow(QPainter& P, const QRect& R, const QString& Name, const QString& Count, bool New,
                            bool Selected, bool Hovered, const QFont& Font) {
  DrawRow(P, R, nullptr, 16, Name, Count, New, Selected, Hovered, Font);
}

void TCategoryRowDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  // The style can mark several rows as selected; the test against the current row leaves one at
  // most.
  const bool selected = (Option.state & QStyle::State_Selected) && FList->currentRow() == Index.row();
  TShownName shown;
  // Points at a local, so it is cleared again before paint returns. If FDraw never reaches
  // DrawRow, the entry stays empty and not elided, and the row has no tip.
  tShownName = &shown;
  FDraw(*Painter, Option.rect, Index.row(), selected);
  tShownName = nullptr;
  FShown.insert(Index.row(), shown);
}

bool TCategoryRowDelegate::helpEvent(QHelpEvent* Event, QAbstractItemView* View, const QStyleOptionViewItem& Option,
                                     const QModelIndex& Index) {
  if (Event->type() != QEvent::ToolTip)
    return QStyledItemDelegate::helpEvent(Event, View, Option, Index);
  // A row that has not been painted yet yields the default entry, which counts as not elided.
  const TShownName row = Index.isValid() ? FShown.value(Index.row()) : TShownName();
  if (row.Elided) {
    QToolTip::showText(Event->globalPos(), row.Name, View->viewport(), Option.rect);
  } else {
    // Takes away a tip left over from another row.
    QToolTip::hideText();
    Event->ignore();
  }
  return true;
}

int32_t CategoryRowWidth(const QFontMetrics& Metrics, const QStringList& Names) {
  int32_t widest = 0;
  for (const QString& name : Names) widest = std::max(widest, int32_t(Metrics.horizontalAdvance(name)));
  // One pixel more than the text: the elision keeps a name whole only when it fits strictly.
  return TextLeft + widest + 1 + MarkerRoom + RightMargin;
}

QImage PrepareCategoryIcon(const QString& File) {
  if (!QFileInfo(File).isFile()) return QImage();
  QImageReader reader;
  SetUpPictureReader(reader, File, QByteArray("png"));
  const QImage png = ReadPicture(reader);
  if (png.isNull()) return QImage();
  QImage icon(png.size(), QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  {
    QPainter p(&icon);
    p.drawImage(0, 0, png);
  }
  if (icon.width() > IconSize || icon.height() > IconSize) {
    // Proportions kept, never below a pixel.
    const double scale = std::min(double(IconSize) / icon.width(), double(IconSize) / icon.height());
    // 42 x 30 has the scale 0.5 and becomes 21 x 15. 200 x 2 has the scale 0.105, and its height
    // would round to 0 without the lower bound of 1.
    const QSize fitted(std::max(1, int(icon.width() * scale + 0.5)), std::max(1, int(icon.height() * scale + 0.5)));
    icon = icon.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return icon;
}
