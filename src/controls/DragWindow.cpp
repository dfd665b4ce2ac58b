/*
 * Draws the tile pictures shown during a drag and runs the half-transparent window that carries
 * them. A repeating timer compares the window's place with the one noted at the last tick or show,
 * and closes it when both agree. For dropped files, FilesDragThumbSize tells the caller how large
 * to fetch thumbnails, and FilesDragPicture stacks them over a background of FilesDragBackground's
 * size. Both take their step from StackStep, so the sizes and offsets fit the same 98-pixel box
 * and must be changed together.
 */
#include "controls/DragWindow.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "controls/SkinArt.h"
#include "platform/widgets/ImageWidgets.h"

// A QPointer turns null by itself when the window is destroyed; closing the window only hides it
// and leaves this set.
QPointer<TFormDrag> FormDrag;
std::function<void()> OnShowMouseCursor;

TFormDrag::TFormDrag(QWidget* Parent)
    : QWidget(Parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("FormDrag"));
  // Shown without activation, so the window being dragged from keeps the focus.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  resize(99, 101);
  Image1 = new TImage(this);
  Image1->setAttribute(Qt::WA_TranslucentBackground);
  Image1->setGeometry(rect());
  Image2 = new TImage(this);
  Image2->setGeometry(0, 0, 100, 100);
  Image2->hide();
  ImageBackground = new TImage32(this);
  ImageBackground->hide();
  TimerExit = new QTimer(this);
  TimerExit->setInterval(3000);
  connect(TimerExit, &QTimer::timeout, this, [this] { TimerExitTimer(); });
  TimerExit->start();
}

void TFormDrag::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  // About half opaque: 128 / 255 = 0.502.
  setWindowOpacity(128.0 / 255.0);
  // The starting place for the timer's first comparison; without it a tick would compare against a
  // place from before this show.
  Positions = TPoint(x(), y());
}

void TFormDrag::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  Image1->setGeometry(rect());
}

// Only the places at two successive ticks count. A window that stops just after a tick is noted as
// moved at the next one and closes at the one after, so it can stand still for nearly 6 seconds.
void TFormDrag::TimerExitTimer() {
  if (x() == Positions.X && y() == Positions.Y) {
    close();
    if (OnShowMouseCursor) OnShowMouseCursor();
  } else {
    Positions = TPoint(x(), y());
  }
}

namespace {

constexpr int32_t BoxSide = 98;
constexpr int32_t BoxCorner = 3;

// Round to the nearest whole number, halves to the even one.
int32_t RoundHalfEven(double Value) { return static_cast<int32_t>(std::nearbyint(Value)); }

// The diagonal offset between stacked thumbnails: 4 pixels for two files, 3 for three (8 / 3 =
// 2.67), 2 for four or more.
int32_t StackStep(int32_t FileCount) {
  const int32_t N = std::clamp(FileCount, 1, 4);
  return std::max(2, RoundHalfEven(8.0 / N));
}

}  // namespace

QImage FilesDragBackground() {
  QImage Back(BoxSide + 2 * BoxCorner, BoxSide + 2 * BoxCorner, QImage::Format_ARGB32_Premultiplied);
  Back.fill(Qt::transparent);
  QPainter P(&Back);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(QPen(SkinBorder, 1));
  P.setBrush(SkinPanelDark);
  // The half-pixel inset puts the 1-pixel pen on pixel centres, so the straight edges stay sharp
  // under antialiasing.
  P.drawRoundedRect(QRectF(Back.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  return Back;
}

namespace {

// The dark 100 x 100 plate the drag window's fixed pictures are drawn on; Draw adds the symbol.
QImage DragPlate(const std::function<void(QPainter&)>& Draw) {
  QImage Pic(100, 100, QImage::Format_ARGB32_Premultiplied);
  Pic.fill(Qt::transparent);
  QPainter P(&Pic);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(QPen(SkinBorder, 1));
  P.setBrush(SkinPanelDark);
  P.drawRoundedRect(QRectF(0.5, 0.5, 99, 99), 4, 4);
  Draw(P);
  return Pic;
}

}  // namespace

QImage FilesDragNoThumbnail() {
  return DragPlate([](QPainter& P) {
    // A sheet with a folded corner: a file whose picture is not known.
    const QPolygonF Sheet{{32, 22}, {58, 22}, {70, 34}, {70, 78}, {32, 78}};
    P.setPen(QPen(SkinIcon, 2));
    P.setBrush(Qt::NoBrush);
    P.drawPolygon(Sheet);
    P.drawPolyline(QPolygonF{{58, 22}, {58, 34}, {70, 34}});
  });
}

QImage DragSeveralPicture() {
  return DragPlate([](QPainter& P) {
    // Three cards fanned down and to the right: a group of pictures.
    for (int i = 0; i < 3; ++i) {
      const QRectF Card(22 + 8 * i, 24 + 8 * i, 40, 32);
      P.setPen(QPen(SkinIcon, 2));
      // Filled, so that each card hides the part of the one beneath it.
      P.setBrush(SkinPanelDark);
      P.drawRoundedRect(Card, 3, 3);
    }
  });
}

// Two files give 98 - 4 * 2 = 90, three give 98 - 3 * 3 = 89, four or more give 98 - 2 * 4 = 90.
int32_t FilesDragThumbSize(int32_t FileCount) {
  if (FileCount <= 1) return 94;
  return BoxSide - StackStep(FileCount) * std::min(FileCount, 4);
}

QImage FilesDragPicture(const QImage& Background, const std::vector<QImage>& Thumbs, int32_t FileCount,
                        const QFont& Font) {
  const bool Any = std::any_of(Thumbs.begin(), Thumbs.end(), [](const QImage& T) { return !T.isNull(); });
  if (!Any) return QImage();
  QImage Pic = Background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter P(&Pic);
  if (FileCount <= 1) {
    for (const QImage& T : Thumbs)
      if (!T.isNull()) {
        P.drawImage((BoxSide - T.width()) / 2 + BoxCorner, (BoxSide - T.height()) / 2 + BoxCorner, T);
        break;
      }
    return Pic;
  }

  const int32_t Step = StackStep(FileCount);
  int32_t K = 0;
  QPoint Corner(0, 0);  // the lowest right corner the stack reached
  for (const QImage& T : Thumbs) {
    if (T.isNull()) continue;
    // K counts only the thumbnails drawn, so files without one leave no gap. From the fifth on,
    // all land on the same spot: with step 2 that is 11, and a 90-pixel thumbnail ends at 101, the
    // edge of the box.
    const int32_t At = std::min(K, 4) * Step + BoxCorner;
    P.drawImage(At, At, T);
    Corner.setX(std::max(Corner.x(), At + T.width()));
    Corner.setY(std::max(Corner.y(), At + T.height()));
    ++K;
  }
  // Two 90-pixel thumbnails sit at 3 and 7 and end at 97, below 104 - 5 = 99, so the stack is
  // moved: the 94-pixel cut goes to (98 - 94) / 2 + 3 = 5. Four end at 99 and stay.
  if (Corner.x() < Pic.width() - 5 || Corner.y() < Pic.height() - 5) {
    // A QRect made from two points includes both, hence the - 1.
    const QRect Stack(QPoint(BoxCorner, BoxCorner), QPoint(Corner.x() - 1, Corner.y() - 1));
    const QImage Cut = Pic.copy(Stack);
    // Source mode replaces the pixels instead of blending, so the old stack is wiped even where
    // the background is transparent. Cut must be copied before this.
    P.setCompositionMode(QPainter::CompositionMode_Source);
    P.drawImage(0, 0, Background.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    P.setCompositionMode(QPainter::CompositionMode_SourceOver);
    P.drawImage((BoxSide - Cut.width()) / 2 + BoxCorner, (BoxSide - Cut.height()) / 2 + BoxCorner, Cut);
  }

  // The badge with the number of files.
  const QString Text = QString::number(FileCount);
  P.setFont(Font);
  const QFontMetrics M(Font);
  const int32_t TextW = M.horizontalAdvance(Text), TextH = M.height();
  // The width grows with the digits and leaves half a text height on each side; a 16-pixel text
  // height gives a badge 24 high.
  const int32_t BadgeW = TextW + TextH, BadgeH = RoundHalfEven(TextH * 1.5);
  const QRect Badge((Pic.width() - BadgeW) / 2, (Pic.height() - BadgeH) / 2, BadgeW, BadgeH);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(QPen(Qt::white, 1));
  P.setBrush(QColor(45, 82, 166));
  P.drawRoundedRect(QRectF(Badge).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  P.setPen(Qt::white);
  P.drawText(Badge, Qt::AlignCenter | Qt::TextSingleLine, Text);
  return Pic;
}
