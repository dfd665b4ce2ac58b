// The half-transparent picture that follows the pointer while a thumbnail is dragged from a
// browser onto the timeline or the player. The dragging code creates it, fills Image1 and moves
// it; a window left still for a whole TimerExit period hides itself and calls OnShowMouseCursor,
// through which the main window shows the pointer again. It never takes the focus. Closing hides it; the caller frees it.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/base/Object.h"
#include "platform/base/Types.h"

class QTimer;
class TImage;
class TImage32;

class TFormDrag : public QWidget, public TObject {
  Q_OBJECT
public:
  explicit TFormDrag(QWidget* Parent = nullptr);
  QString ClassName() const override { return QStringLiteral("TFormDrag"); }

  TImage* Image1 = nullptr;           // the dragged picture, client-aligned
  TImage* Image2 = nullptr;           // hidden, 100 x 100
  TImage32* ImageBackground = nullptr;  // hidden
  QTimer* TimerExit = nullptr;        // 3000 ms
  TPoint Positions;                   // the last seen left and top

  void TimerExitTimer();

protected:
  void showEvent(QShowEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
};

// The drag window while one exists.
extern QPointer<TFormDrag> FormDrag;

// Shows the mouse pointer again once a drag window left still has hidden itself. The main window sets
// it while it exists; empty otherwise.
extern std::function<void()> OnShowMouseCursor;

// The picture of chosen files waiting to be placed on the timeline.
// The background of the drag window for files: a dark tile with the 98 x 98 picture box at (3, 3).
QImage FilesDragBackground();
// The picture shown while no thumbnail of the files is at hand.
QImage FilesDragNoThumbnail();
// The picture a browser's drag window shows while several tiles are dragged.
QImage DragSeveralPicture();
// The square a file's thumbnail is fetched at: 94 for one file; for several, 98 - step * n with
// n = min(count, 4) and step = max(2, Round(8 / n)).
int32_t FilesDragThumbSize(int32_t FileCount);
// Draws the thumbnails obtained (in order; null images are files without one) over Background. One
// file: its thumbnail centred in the box. Several: stacked diagonally by the step, the stack recentred
// in the box when it ends more than 5 pixels short of the background, and a badge with FileCount in
// the middle. A null image when no thumbnail was obtained (the caller shows FilesDragNoThumbnail()).
QImage FilesDragPicture(const QImage& Background, const std::vector<QImage>& Thumbs, int32_t FileCount,
                        const QFont& Font);
