/*
 * Saves a window's placement to the registry, turns stored size texts into a usable size, spreads
 * thumbnails over a grid's width and fits a picture to its view. The functions keep no state
 * between calls. ArrangeThumbnails takes its numbers from ThumbnailArrangement, while
 * AdjustThumbnailSpacing does its own sums, with a least border and room for a scroll bar still to
 * come.
 */
#include "controls/FormState.h"

#include <QScrollBar>
#include <QStyle>
#include <QWidget>
#include <algorithm>

#include "controls/ImageEnMView.h"
#include "platform/base/Registry.h"
#include "platform/widgets/ImageWidgets.h"

void SaveFormState(QWidget* Form, const QString& KeyName) {
  if (!Form) return;
  TRegistry registry;
  if (!registry.OpenKey(QStringLiteral("\\Software\\VLM Software\\") + KeyName, true)) return;
  const QString name = Form->objectName();
  const bool normal = !(Form->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
  registry.WriteInteger(name + QStringLiteral("_WS"), normal ? 0 : 2);
  // A maximised or minimised frame is not written, so an earlier normal frame stays stored.
  if (normal) {
    const QRect frame = Form->frameGeometry();
    registry.WriteInteger(name + QStringLiteral("_L"), frame.left());
    registry.WriteInteger(name + QStringLiteral("_T"), frame.top());
    registry.WriteInteger(name + QStringLiteral("_W"), frame.width());
    registry.WriteInteger(name + QStringLiteral("_H"), frame.height());
  }
  registry.CloseKey();
}

void AdjustThumbnailSpacing(TImageEnMView* Grid) {
  if (!Grid) return;
  const int32_t shadow = Grid->EnableSoftShadow() ? 4 : 0;
  const int32_t thumbWidth = Grid->ThumbWidth();
  const int32_t thumbHeight = Grid->ThumbHeight();
  const int32_t scrollWidth = Grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Grid);
  const int32_t clientWidth = Grid->viewport()->width();
  const int32_t clientHeight = Grid->viewport()->height();
  const int32_t withBar = Grid->width() - scrollWidth - shadow;
  int32_t usable;
  if (Grid->verticalScrollBar()->isVisible()) {
    usable = withBar;
  } else {
    usable = clientWidth - shadow;
    // A scroll bar is about to appear.
    if (usable / thumbWidth <= 1 && int64_t(Grid->ImageCount()) * thumbHeight > clientHeight) usable = withBar;
  }
  int32_t columns = std::max(usable, 0) / thumbWidth;
  const int32_t spare = std::max(usable, 0) % thumbWidth;
  if (columns == 0) {
    Grid->SetHorizBorder(0);
    Grid->SetGridWidth(1);
  } else {
    int32_t border = spare / (columns + 1);
    // Too thin a border would crowd the selection frame, so one column is given up. Width 500, bar
    // 17 and showing, no shadow, thumbnails 120, selection 1: 483 holds 4 columns with 3 spare,
    // border 0; 3 columns then give (483 - 360) / 4 = 30.
    if (border <= 2 * std::max(Grid->SelectionWidth() - 1, 0) + 4) {
      columns = std::max(columns - 1, 1);
      border = std::max((withBar - columns * thumbWidth) / (columns + 1), 0);
    }
    Grid->SetHorizBorder(border);
    Grid->SetGridWidth(-1);
  }
  Grid->update();
}

TThumbnailArrangement ThumbnailArrangement(int32_t Available, int32_t ThumbWidth) {
  TThumbnailArrangement A;
  // Tested before the division, so a width of 0 never divides. For 500 and 120 the rest is 4
  // columns with 20 spare and a border of 20 / 5 = 4.
  if (ThumbWidth < 1 || Available < ThumbWidth) return A;
  const int32_t Columns = Available / ThumbWidth;
  A.HorizBorder = (Available % ThumbWidth) / (Columns + 1);
  A.GridWidth = -1;
  return A;
}

void ArrangeThumbnails(TImageEnMView* Grid) {
  if (!Grid) return;
  int32_t Available = Grid->width() - (Grid->EnableSoftShadow() ? 4 : 0);
  if (Grid->verticalScrollBar()->isVisible())
    Available -= Grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Grid);
  const TThumbnailArrangement A = ThumbnailArrangement(Available, Grid->ThumbWidth());
  Grid->SetHorizBorder(A.HorizBorder);
  Grid->SetGridWidth(A.GridWidth);
  Grid->update();
}

QSize StoredWindowSize(const QString& Width, const QString& Height, QSize Design, QSize Screen) {
  bool OkW = false, OkH = false;
  const int32_t W = Width.trimmed().toInt(&OkW), H = Height.trimmed().toInt(&OkH);
  // An empty or non-numeric text fails toInt, and one bad value rejects both.
  if (!OkW || !OkH || W <= 0 || H <= 0) return Design;
  return QSize(Screen.width() > 0 ? std::min(W, Screen.width()) : W, Screen.height() > 0 ? std::min(H, Screen.height()) : H);
}

void ZoomImgViewToFit(TImgView32* View, int Margin) {
  if (!View || View->Bitmap().Empty()) return;
  const float fitHeight = float(View->height() - Margin) / float(View->Bitmap().Height());
  const float fitWidth = float(View->width() - Margin) / float(View->Bitmap().Width());
  // The smaller ratio lets both sides fit: a view of 400 x 300 with margin 20 and a picture of 800
  // x 400 give 0.7 and 0.475, so 0.475.
  float scale = std::min(fitHeight, fitWidth);
  if (Margin == 0) scale *= 0.99f;
  View->SetScale(scale);
}
