// The censorship window's two lists: a row per area (its colour, "Область" and its number, an eye
// that shows or hides it) and a row per key point of the selected area ("Ключевой кадр", its time,
// an eye for the stretch from it to the next point).
#include <QEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

#include "Dialogs/DlgCensorship/CensorBrowserEx.h"
#include "Dialogs/DlgCensorship/DlgCensorship.h"
#include "controls/SkinArt.h"
#include "foundation/Utils.h"

namespace {

// Two small classes serve both lists, each told by a flag which list it works for: a delegate
// paints the rows and an event filter follows the pointer. Neither keeps data of its own: both
// read the areas, the selected area's key points and the two mouse-row fields from the form at the
// moment of the event. The filter and the wheel timer write the mouse rows, and the delegate turns
// them into a highlight at the next repaint. A release on the eye flips a Visible flag in the data
// and asks for repaints of the list, the strip and the preview. SetupCensorLists wires this up,
// and RemoveCensorListFilters takes the filters off again.
constexpr int32_t kRowHeight = 30;
constexpr int32_t kEyeWidth = 16;

// The eye zone of a row: the strip left of the list's right edge where the eye is drawn.
QRect EyeZone(const QListWidget* List, const QRect& Row) {
  // Measured from the viewport, not from the row's own width: in a viewport 200 wide, Right is 195
  // and the zone covers x from 179 to 194. Painting and hit testing both use this zone, so a
  // change here moves the picture and its clickable place together.
  const int32_t Right = List->viewport()->width() - 5;
  return QRect(Right - kEyeWidth, Row.top(), kEyeWidth, Row.height());
}

// Two quadratic curves with control points 7 above and 7 below the centre give an outline 14 wide
// but only 7 high, since such a curve reaches half way to its control point. The painter's state
// is saved and restored, so the caller's pen and brush survive.
void DrawEye(QPainter& P, const QRect& Zone, bool Shown) {
  P.save();
  P.setRenderHint(QPainter::Antialiasing);
  const QPointF C = QRectF(Zone).center();
  QPen Pen(Shown ? QColor(0xE8, 0xE8, 0xE8) : QColor(0x80, 0x80, 0x80), 1.4);
  P.setPen(Pen);
  P.setBrush(Qt::NoBrush);
  QPainterPath Eye;
  Eye.moveTo(C.x() - 7, C.y());
  Eye.quadTo(C.x(), C.y() - 7, C.x() + 7, C.y());
  Eye.quadTo(C.x(), C.y() + 7, C.x() - 7, C.y());
  P.drawPath(Eye);
  if (Shown) {
    P.setBrush(Pen.color());
    P.drawEllipse(C, 2.2, 2.2);
  } else {
    P.drawLine(QPointF(C.x() - 6, C.y() + 5), QPointF(C.x() + 6, C.y() - 5));
  }
  P.restore();
}

// Rows are looked up by index in the form's data on every paint and the items' own text is not
// used, so after a change in the data a viewport update is enough to show it.
class TCensorRowDelegate : public QStyledItemDelegate {
public:
  TCensorRowDelegate(TFormCensorship* Form, bool Areas) : QStyledItemDelegate(Form), FForm(Form), FAreas(Areas) {}

  // One fixed height for every row, which setUniformItemSizes in SetupCensorLists relies on.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(100, kRowHeight); }

  void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    const int32_t Row = Index.row();
    // For the points list the area is the selected one and the row is an index among its points.
    // An area row past the end gives null instead of reading outside the list.
    const TCensorArea* Area = FAreas ? (Row < FForm->FCensors.Count() ? FForm->FCensors.GetCensorArea(Row) : nullptr)
                                     : FForm->SelectedArea();
    const TCensorKeyPoint* Point = !FAreas && Area ? Area->GetCensorKeyPoint(Row) : nullptr;
    // A row with no data behind it is left unpainted.
    if (!Area || (!FAreas && !Point)) return;
    QListWidget* List = FAreas ? FForm->ListCensorAreas : FForm->ListCensorPoints;
    const int32_t MouseRow = FAreas ? FForm->FListCensorAreasIndexMouse : FForm->FListCensorPointsIndexMouse;
    const QRect R = Option.rect;
    const bool Selected = Option.state & QStyle::State_Selected;
    P->save();
    // Selection wins over the pointer's highlight; both get the border lines below.
    QColor Fill = SkinPanel;
    if (Selected)
      Fill = SkinAccent.darker(160);
    else if (Row == MouseRow)
      Fill = SkinPanel.lighter(125);
    P->fillRect(R, Fill);
    if (Selected || Row == MouseRow) {
      P->setPen(SkinPanel.lighter(150));
      P->drawLine(R.topLeft(), R.topRight());
      P->drawLine(R.bottomLeft(), R.bottomRight());
    }
    QFont Font = List->font();
    Font.setBold(Selected);
    // The font is set before any text is measured, so the widths below are right for the bold text
    // of a selected row too.
    P->setFont(Font);
    P->setPen(SkinText);
    const QRect Eye = EyeZone(List, R);
    DrawEye(*P, Eye, FAreas ? Area->Visible : Point->Visible);
    if (FAreas) {
      // The colour follows the row's position, while the caption shows the area's ID. Rows from
      // CensorMaxAreas on get no colour square.
      const uint32_t C = CensorAreaColor(Row);
      if (Row < CensorMaxAreas)
        P->fillRect(QRect(R.left() + 5, R.top() + (R.height() - 7) / 2, 7, 7), QColor::fromRgb(C));
      // The text starts 19 from the left, 7 past the colour square, and ends 2 before the eye; a
      // longer caption is elided.
      const QRect TextRect(R.left() + 19, R.top() + 2, Eye.left() - R.left() - 21, R.height() - 4);
      const QString Text = QStringLiteral("Область ") + QString::number(Area->ID());
      P->drawText(TextRect, Qt::AlignVCenter | Qt::AlignLeft,
                  P->fontMetrics().elidedText(Text, Qt::ElideRight, TextRect.width()));
    } else {
      const QString Time = FForm->PointRowText(Row);
      // The row is laid out from the right, because the time's width varies. With the eye at 179
      // and a time 60 wide in a row starting at 0, the time begins at 114, the clock at 97, and
      // the caption runs from 7 to 91.
      const int32_t TimeWidth = P->fontMetrics().horizontalAdvance(Time);
      const QRect TimeRect(Eye.left() - 5 - TimeWidth, R.top(), TimeWidth, R.height());
      P->drawText(TimeRect, Qt::AlignVCenter | Qt::AlignRight, Time);
      // The clock before the time.
      const QRectF Clock(TimeRect.left() - 5 - 12, R.top() + (R.height() - 12) / 2.0, 12, 12);
      P->setRenderHint(QPainter::Antialiasing);
      P->drawEllipse(Clock);
      P->drawLine(Clock.center(), Clock.center() + QPointF(0, -4));
      P->drawLine(Clock.center(), Clock.center() + QPointF(3, 0));
      P->drawText(QRect(R.left() + 7, R.top(), TimeRect.left() - R.left() - 30, R.height()),
                  Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Ключевой кадр ") + QString::number(Row + 1));
    }
    P->restore();
  }

private:
  TFormCensorship* FForm;
  bool FAreas;
};

// The pointer over a list: the mouse row, the eye's hint, the eye's toggle on release.
class TCensorListMouse : public QObject {
public:
  TCensorListMouse(TFormCensorship* Form, bool Areas) : QObject(Form), FForm(Form), FAreas(Areas) {}

protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    QListWidget* List = FAreas ? FForm->ListCensorAreas : FForm->ListCensorPoints;
    // A reference to the form's field, so assigning it here is what the delegate sees.
    int32_t& MouseRow = FAreas ? FForm->FListCensorAreasIndexMouse : FForm->FListCensorPointsIndexMouse;
    switch (Event->type()) {
      case QEvent::MouseButtonPress: FForm->PausePreview(); break;
      case QEvent::MouseMove: {
        const QPoint Pos = static_cast<QMouseEvent*>(Event)->position().toPoint();
        // Off the rows the index is invalid and its row is -1, which the test below checks before
        // it asks the list for an item.
        const int32_t Row = List->indexAt(Pos).row();
        const bool InEye = Row >= 0 && EyeZone(List, List->visualItemRect(List->item(Row))).contains(Pos);
        QString Hint;
        if (InEye) {
          const bool Shown = FForm->RowVisible(FAreas, Row);
          Hint = FAreas ? (Shown ? QStringLiteral("Скрыть область") : QStringLiteral("Показать область"))
                        : (Shown ? QStringLiteral("Скрыть область на данном кадре")
                                 : QStringLiteral("Показать область на данном кадре"));
        }
        // Set on every move, so leaving the eye clears the hint with an empty string.
        List->setToolTip(Hint);
        // Moves within one row cause no repaint.
        if (Row != MouseRow) {
          MouseRow = Row;
          List->viewport()->setCursor(Row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
          List->viewport()->update();
        }
        break;
      }
      case QEvent::MouseButtonRelease: {
        const QPoint Pos = static_cast<QMouseEvent*>(Event)->position().toPoint();
        const int32_t Row = List->indexAt(Pos).row();
        if (Row >= 0 && EyeZone(List, List->visualItemRect(List->item(Row))).contains(Pos)) FForm->ToggleRowVisible(FAreas, Row);
        break;
      }
      case QEvent::Leave:
        List->viewport()->unsetCursor();
        if (MouseRow != -1) {
          MouseRow = -1;
          List->viewport()->update();
        }
        break;
      case QEvent::Wheel:
        // Scrolling shifts the rows under a pointer that may not move, so the old row is forgotten
        // and the timer finds the new one. Each further wheel event starts the timer again.
        if (FAreas) {
          MouseRow = -1;
          FForm->TimerRepaintListCensorAreas->start();
        }
        break;
      default: break;
    }
    // Events are watched and not consumed, so the list still does its own selection and scrolling.
    return false;
  }

private:
  TFormCensorship* FForm;
  bool FAreas;
};

}  // namespace

void TFormCensorship::SetupCensorLists() {
  for (const bool Areas : {true, false}) {
    QListWidget* List = Areas ? ListCensorAreas : ListCensorPoints;
    List->setItemDelegate(new TCensorRowDelegate(this, Areas));
    List->setUniformItemSizes(true);
    List->setFrameShape(QFrame::NoFrame);
    List->setMouseTracking(true);
    // Without tracking, moves arrive only while a button is held, and the highlight and the hint
    // would not follow the pointer.
    List->viewport()->setMouseTracking(true);
    QObject*& Filter = FListMouseFilters[Areas ? 0 : 1];
    Filter = new TCensorListMouse(this, Areas);
    // The filter sits on the viewport, whose coordinates indexAt and visualItemRect use, so
    // positions need no conversion.
    List->viewport()->installEventFilter(Filter);
  }
}

// The filters reach the lists through the form, so they are detached before being deleted. Each
// pointer is nulled afterwards, which makes a second call do nothing.
void TFormCensorship::RemoveCensorListFilters() {
  for (const bool Areas : {true, false}) {
    QObject*& Filter = FListMouseFilters[Areas ? 0 : 1];
    if (!Filter) continue;
    if (QListWidget* List = Areas ? ListCensorAreas : ListCensorPoints) List->viewport()->removeEventFilter(Filter);
    delete Filter;
    Filter = nullptr;
  }
}

void TFormCensorship::TimerRepaintListCensorAreasTimer() {
  // Stopped at once, so one wheel start leads to one repaint. The pointer is read from the cursor,
  // as no mouse event is at hand; outside the viewport the row becomes -1.
  TimerRepaintListCensorAreas->stop();
  const QPoint Pos = ListCensorAreas->viewport()->mapFromGlobal(QCursor::pos());
  FListCensorAreasIndexMouse = ListCensorAreas->viewport()->rect().contains(Pos) ? ListCensorAreas->indexAt(Pos).row() : -1;
  ListCensorAreas->viewport()->update();
}

// Empty when no area is selected or the area has no point at this index.
QString TFormCensorship::PointRowText(int32_t Index) const {
  const TCensorArea* A = SelectedArea();
  const TCensorKeyPoint* P = A ? A->GetCensorKeyPoint(Index) : nullptr;
  return P ? MillisecondsToTimeText(P->Time, FHourOut, true, true) : QString();
}

// A row that does not exist counts as hidden.
bool TFormCensorship::RowVisible(bool Areas, int32_t Row) const {
  if (Areas) return Row >= 0 && Row < FCensors.Count() && FCensors.GetCensorArea(Row)->Visible;
  const TCensorArea* A = SelectedArea();
  const TCensorKeyPoint* P = A ? A->GetCensorKeyPoint(Row) : nullptr;
  return P && P->Visible;
}

void TFormCensorship::ToggleRowVisible(bool Areas, int32_t Row) {
  if (Areas) {
    if (Row < 0 || Row >= FCensors.Count()) return;
    TCensorArea* A = FCensors.GetCensorArea(Row);
    A->Visible = !A->Visible;
    ListCensorAreas->viewport()->update();
    // A paused source is redrawn only while this tag is above zero, so without it the change would
    // not show in the preview until something else asked for a redraw.
    PreviewTimerTag = 1;
  } else {
    TCensorArea* A = SelectedArea();
    TCensorKeyPoint* P = A ? A->GetCensorKeyPoint(Row) : nullptr;
    if (!P) return;
    P->Visible = !P->Visible;
    ListCensorPoints->viewport()->update();
    PreviewTimerTag = 1;
  }
  CensorBrowser->update();
}
