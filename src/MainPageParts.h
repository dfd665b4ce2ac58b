// Parts the tool pages of the main window (effects, transitions) build their widgets from: a named
// panel, a one-shot timer and the category list's row delegate.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QMargins>
#include <algorithm>
#include <cmath>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <functional>

#include "platform/widgets/ExtCtrls.h"

// A panel named Name.
inline QFrame* PagePanel(QWidget* Parent, const char* Name) {
  auto* panel = new QFrame(Parent);
  panel->setObjectName(QString::fromLatin1(Name));
  return panel;
}

// The height of a page's tip whose text, in Label's font, word-wraps (tabs expanded) into Width:
// the text's height with Margins' top and bottom, never below Round(40 x Scale).
inline int32_t PageHintHeight(const QLabel* Label, int32_t Width, const QMargins& Margins, double Scale) {
  const QRect r = Label->fontMetrics().boundingRect(QRect(0, 0, std::max(Width, 1), 100000),
                                                    Qt::TextWordWrap | Qt::TextExpandTabs, Label->text());
  return std::max<int32_t>(r.height() + Margins.top() + Margins.bottom(),
                           static_cast<int32_t>(std::nearbyint(40 * Scale)));
}

// A disabled timer of Interval ms owned by Owner that runs Run.
inline TTimer* PageTimer(QObject* Owner, int32_t Interval, std::function<void()> Run) {
  TTimer* t = new TTimer(Owner);
  t->SetEnabled(false);
  t->SetInterval(Interval);
  t->OnTimer = [Run = std::move(Run)](TObject*) { Run(); };
  return t;
}

// The rows of a category list, drawn by the page: Draw(painter, rect, row, selected) with selected
// only for the list's current row; every row RowHeight high.
class TCategoryRowDelegate : public QStyledItemDelegate {
public:
  using TDraw = std::function<void(QPainter& P, const QRect& R, int32_t Row, bool Selected)>;
  TCategoryRowDelegate(QListWidget* List, int32_t RowHeight, TDraw Draw)
      : QStyledItemDelegate(List), FList(List), FRowHeight(RowHeight), FDraw(std::move(Draw)) {}
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    const bool selected = (Option.state & QStyle::State_Selected) && FList->currentRow() == Index.row();
    FDraw(*Painter, Option.rect, Index.row(), selected);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(150, FRowHeight); }

private:
  QListWidget* FList;
  int32_t FRowHeight;
  TDraw FDraw;
};
