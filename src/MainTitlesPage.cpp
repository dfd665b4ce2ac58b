// The titles page's tutorial hints (the title templates' and the text styles') and the small
// handlers of the window's menus that the page's area keeps: deinterlacing and the screen recorder.
#include <QAction>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "Main.h"
#include "Dialogs/DlgTutorialHint/TutorialHintMembers.h"
#include "Units/preview/Players.h"
#include "Units/timeline/TimeLineBlock.h"
#include "Units/timeline/TimeLineBlockLayers.h"
#include "Units/timeline/TimeLineBlockSlides.h"
#include "Units/timeline/TimeLineClasses.h"
#include "Units/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

// The hint's cell: the second thumbnail of the first row when the browser shows at least three
// columns, else the first; Top the cell's top; in the window's client coordinates.
QRect HintCell(const QWidget* Window, const TImageEnMView* B, int32_t Top, int32_t Shift) {
  const int32_t scroll = B->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int32_t x = (B->width() - scroll - 4) / std::max(1, B->ThumbWidth()) > 2 ? 2 * B->HorizBorder() + B->ThumbWidth()
                                                                                 : B->HorizBorder();
  const QPoint origin = B->viewport()->mapTo(Window, QPoint(0, 0));
  return QRect(origin + QPoint(x + Shift, Top), QSize(B->ThumbWidth() + 4, B->ThumbHeight() + 4));
}

}  // namespace

void TMainForm::TimerTitlesHintTimer() {
  if (!TimerTitlesHint) return;
  TimerTitlesHint->SetEnabled(false);
  // Not while the video-layer lane holds a track: tried again on the next visit.
  if (TimeLine && TimeLine->LayerVideoLayers().Count() > 0) return;
  TimerTitlesHint->Tag = 1;
  if (!ImageEnTitles || !TimeLineEx || !TimeLineEx->TimeLineBlock) return;
  TTimeLineBlock& B = *TimeLineEx->TimeLineBlock;
  if (!B.LayerSlides || !B.LayerLayers || !B.LayerTime) return;
  const QRect cell = HintCell(this, ImageEnTitles, ImageEnTitles->VertBorder(), -2);
  const int32_t laneH = B.LayerSlides->Height();
  QPoint p = TimeLineEx->mapTo(this, QPoint(91, B.LayerSlides->Top));
  QRect clips;
  if (ClipCount() == 0) {
    clips = QRect(p, QSize(285, laneH));
  } else {
    int32_t w = 30;
    if (TFrame* first = TimeLineEx->FrameList().Count() > 0 ? TimeLineEx->FrameList().GetFrame(0) : nullptr) {
      // The first clip's drawn width: from the lane's start to where its time ends.
      int32_t x = 91;
      while (x < TimeLineEx->width() && TimeLineEx->GetTimeForPosition(x) < TimeLineEx->GetTimeForPosition(91) + first->Duration()) ++x;
      w = std::clamp(x - 91, 30, std::max(30, width() / 2));
    }
    p = TimeLineEx->mapTo(this, QPoint(91, B.LayerSlides->Top));
    clips = QRect(p, QSize(w, laneH));
  }
  const int32_t ruler = B.LayerTime->Top + B.LayerTime->Height();
  const QPoint q = TimeLineEx->mapTo(this, QPoint(0, std::max(ruler, B.LayerLayers->Top)));
  const int32_t left = std::max(clips.x() + clips.width() + 220, 595);
  const int32_t h = B.LayerLayers->Top > ruler ? B.LayerLayers->Height()
                                               : B.LayerLayers->Height() - ruler + std::min(B.LayerLayers->Top, 0);
  const QRect layers(QPoint(left, q.y()), QSize(150, std::max(1, h)));
  ::ShowTitlesHint(*this, cell, clips, layers);
}

void TMainForm::TimerTextTitlesHintTimer() {
  if (!TimerTextTitlesHint) return;
  TimerTextTitlesHint->SetEnabled(false);
  TimerTextTitlesHint->Tag = 1;
  if (!BrowserAddText || !TimeLineEx || !TimeLineEx->TimeLineBlock || !TimeLineEx->TimeLineBlock->LayerLayers) return;
  const QRect cell = HintCell(this, BrowserAddText, 2 * BrowserAddText->VertBorder() + BrowserAddText->ThumbHeight(), -1);
  TTimeLineLayer& lane = *TimeLineEx->TimeLineBlock->LayerLayers;
  const QPoint top = TimeLineEx->mapTo(this, QPoint(0, lane.Top));
  ::ShowTextTitlesHint(*this, cell, QRect(190, top.y(), 200, lane.Height()));
}

void TMainForm::MenuItemDeinterlacingClick(QAction* Sender) {
  if (TimerView) TimerView->SetEnabled(false);
  const auto restart = qScopeGuard([this] {
    if (TimerView) TimerView->SetEnabled(true);
  });
  QAction* item = Sender ? Sender : MenuItem(QStringLiteral("MenuItemDeinterlacing"));
  if (FFPlayers && item) FFPlayers->SetDeinterlace(item->isChecked());
}

void TMainForm::MI_GrabixClick(QAction*) {
  if (ButtonTransitionPlayDown()) ButtonTransitionPlayClick();
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  // The media panels' screen recorder buttons do nothing here: the command stays greyed.
}
