// The category lists of the catalogue pages (effects, transitions, pictures, titles, sounds): a row's
// drawing with its icon, "new" marker and elided name, the list's row delegate, and the icons read
// from the catalogues' pictures.
#pragma once

#include <QHash>
#include <QImage>
#include <QListWidget>
#include <QRect>
#include <QStyledItemDelegate>
#include <cstdint>
#include <functional>

class QFont;
class QHelpEvent;
class QFontMetrics;
class QPainter;

// The red "NEW" marker of a category row or a catalogue cell.
void DrawNewMarker(QPainter& P, const QRect& Mark);

// A category row: the row's fill (selected, under the mouse or plain), the icon on a 21 x 21 square
// at 11 from the left, the "new" marker at the right end and the name on one line, elided.
void DrawCategoryRow(QPainter& P, const QRect& R, const QImage* Icon, const QString& Name, bool New, bool Selected,
                     bool Hovered, const QFont& Font);

// A row of a list without icons: the name from 16 pixels in and, when Count is not empty, that text
// right-aligned before the "new" marker in a dimmer, smaller font (a number of items).
void DrawCountedCategoryRow(QPainter& P, const QRect& R, const QString& Name, const QString& Count, bool New,
                            bool Selected, bool Hovered, const QFont& Font);

// The row width DrawCategoryRow needs to show each of Names whole at Metrics, with room for the
// "new" marker beside it.
int32_t CategoryRowWidth(const QFontMetrics& Metrics, const QStringList& Names);

// A category icon: the picture file drawn onto a transparent picture of its size, fitted into 21 x 21
// (proportions kept) when larger. Null when the file does not read.
QImage PrepareCategoryIcon(const QString& File);

// The rows of a category list, drawn by the page: Draw(painter, rect, row, selected) with selected
// only for the list's current row; every row RowHeight high. A row whose name DrawCategoryRow cut
// when it last drew the row gives the whole name as its tool tip.
class TCategoryRowDelegate : public QStyledItemDelegate {
public:
  using TDraw = std::function<void(QPainter& P, const QRect& R, int32_t Row, bool Selected)>;
  // What DrawCategoryRow showed of a row's name.
  struct TShownName {
    QString Name;
    bool Elided = false;
  };
  TCategoryRowDelegate(QListWidget* List, int32_t RowHeight, TDraw Draw)
      : QStyledItemDelegate(List), FList(List), FRowHeight(RowHeight), FDraw(std::move(Draw)) {}
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(150, FRowHeight); }
  bool helpEvent(QHelpEvent* Event, QAbstractItemView* View, const QStyleOptionViewItem& Option,
                 const QModelIndex& Index) override;

private:
  QListWidget* FList;
  int32_t FRowHeight;
  TDraw FDraw;
  mutable QHash<int32_t, TShownName> FShown;  // by row, as last drawn
};
