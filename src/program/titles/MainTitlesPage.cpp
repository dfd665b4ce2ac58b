// The titles page's tutorial hints (the title templates' and the text styles'), its strips and the
// link to the how-to video, the new-effects banner over the player, and the small handlers of the
// window's menus that the page's area keeps: deinterlacing and the screen recorder.
#include <QAction>
#include <QLabel>
#include <QVBoxLayout>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "program/window/Main.h"
#include "Dialogs/DlgTutorialHint/TutorialHintMembers.h"
#include "engine/preview/Players.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/SkinArt.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "platform/base/MathUtils.h"
#include "platform/widgets/ExtCtrls.h"
#include "program/window/MainPageParts.h"

namespace {

// The hint's cell: the second thumbnail of the first row when the browser shows at least three
// columns, else the first; Top the cell's top; in the window's client coordinates.
QRect HintCell(const QWidget* Window, const TImageEnMView* B, int32_t Top, int32_t Shift) {
  // The scroll bar's room is taken off whether or not the bar is shown. With 140 pixel thumbnails
  // and a 16 pixel bar, a width of 480 gives 460 / 140 = 3 and so the second cell, while 400 gives
  // 2 and the first.
  const int32_t scroll = B->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int32_t x = (B->width() - scroll - 4) / std::max(1, B->ThumbWidth()) > 2 ? 2 * B->HorizBorder() + B->ThumbWidth()
                                                                                 : B->HorizBorder();
  const QPoint origin = B->viewport()->mapTo(Window, QPoint(0, 0));
  return QRect(origin + QPoint(x + Shift, Top), QSize(B->ThumbWidth() + 4, B->ThumbHeight() + 4));
}

// Runs Run when the watched widget is resized (or, with Clicks, pressed).
class TTitlesPageWatcher : public QObject {
public:
  TTitlesPageWatcher(QObject* Parent, QEvent::Type Type, std::function<void()> Run)
      : QObject(Parent), FType(Type), FRun(std::move(Run)) {}
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == FType) FRun();
    // Never swallows the event, so the widget and other watchers on it still get it.
    return false;
  }

private:
  QEvent::Type FType;
  std::function<void()> FRun;
};

// SetUpTitleStrips asks PageHintShown under the same name that the close handler passes to
// PageHintClosed, so both have to go on using this constant.
const QString HintTitlesTitleSetting = QStringLiteral("PanelHintTitlesTitle");
const QString HintTitlesTextSetting = QStringLiteral("PanelHintTitlesText");

// A strip as high as its text wrapped into its panel's width.
void FitStrip(QLabel* Strip, const QWidget* Panel, double Scale) {
  // isHidden is true only for a strip that was itself hidden, so one on a page not yet on screen
  // still gets its height.
  if (!Strip || !Panel || Strip->isHidden()) return;
  const QMargins m = Strip->contentsMargins();
  Strip->setFixedHeight(PageHintHeight(Strip, Panel->width() - m.left() - m.right(), m, Scale));
}

}  // namespace

void TMainForm::TimerTitlesHintTimer() {
  if (!TimerTitlesHint) return;
  // Switched off first, so that each start of the timer gives one attempt.
  TimerTitlesHint->SetEnabled(false);
  // Not while the video-layer lane holds a track: tried again on the next visit.
  if (TimeLine && TimeLine->LayerVideoLayers().Count() > 0) return;
  // Set after the lane check but before the checks for missing parts: the return above leaves Tag
  // as it was, those below leave it at 1.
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
      // At least 30 pixels and at most half the window: in a 1200 pixel window a clip ending at x
      // 101 gives 30 and one ending at 800 gives 600. The inner max keeps the upper bound from
      // falling under the lower one, which std::clamp requires.
      w = std::clamp(x - 91, 30, std::max(30, width() / 2));
    }
    p = TimeLineEx->mapTo(this, QPoint(91, B.LayerSlides->Top));
    clips = QRect(p, QSize(w, laneH));
  }
  const int32_t ruler = B.LayerTime->Top + B.LayerTime->Height();
  // The mark starts no higher than the ruler's lower edge, so a lane scrolled up beneath the ruler
  // is not marked over it.
  const QPoint q = TimeLineEx->mapTo(this, QPoint(0, std::max(ruler, B.LayerLayers->Top)));
  // Keeps 220 pixels clear of the clips and never starts left of 595. In an empty project with the
  // timeline at the window's left edge that is 91 + 285 + 220 = 596; a 30 pixel clip gives 341 and
  // so 595.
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
  // Points at the second row: with a border of 4 and thumbnails 90 high, the cell's top is 2 * 4 +
  // 90 = 98.
  const QRect cell = HintCell(this, BrowserAddText, 2 * BrowserAddText->VertBorder() + BrowserAddText->ThumbHeight(), -1);
  TTimeLineLayer& lane = *TimeLineEx->TimeLineBlock->LayerLayers;
  const QPoint top = TimeLineEx->mapTo(this, QPoint(0, lane.Top));
  ::ShowTextTitlesHint(*this, cell, QRect(190, top.y(), 200, lane.Height()));
}

void TMainForm::MenuItemDeinterlacingClick(QAction* Sender) {
  if (TimerView) TimerView->SetEnabled(false);
  // The view timer is held while the players change their mode and enabled again on every way out,
  // also when there was nothing to set.
  const auto restart = qScopeGuard([this] {
    if (TimerView) TimerView->SetEnabled(true);
  });
  QAction* item = Sender ? Sender : MenuItem(QStringLiteral("MenuItemDeinterlacing"));
  if (FFPlayers && item) FFPlayers->SetDeinterlace(item->isChecked());
}

void TMainForm::MI_GrabixClick(QAction*) {
  // Each play button is clicked only while it is down, since the click is there to stop what
  // plays, not to start it.
  if (ButtonTransitionPlayDown()) ButtonTransitionPlayClick();
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  // The media panels' screen recorder buttons do nothing here: the command stays greyed.
}

// ---- The strips ----

void TMainForm::SetUpTitleStrips() {
  struct TStrip {
    QLabel* Label;
    QWidget* Panel;
    const QString& Setting;
    const char* Button;
    void (TMainForm::*Close)();
    void (TMainForm::*Resize)();
  } const Strips[] = {
      {PanelHintTitlesTitle, PanelTitles, HintTitlesTitleSetting, "ButtonCloseHintTitlesTitle",
       &TMainForm::ButtonCloseHintTitlesTitleClick, &TMainForm::PanelTitlesResize},
      {PanelHintTitlesText, PanelTitlesText, HintTitlesTextSetting, "ButtonCloseHintTitlesText",
       &TMainForm::ButtonCloseHintTitlesTextClick, &TMainForm::PanelTitlesTextResize}};
  for (const TStrip& S : Strips) {
    // Skips a strip whose label or panel does not exist yet and one that already has its close
    // button, so the call can be repeated without doubling buttons or watchers.
    if (!S.Label || !S.Panel || S.Label->findChild<QWidget*>(QString::fromLatin1(S.Button))) continue;
    // Copied out because the lambdas outlive this function, while S refers to the local Strips
    // table.
    const auto Close = S.Close;
    const auto Resize = S.Resize;
    PageHintCloseButton(S.Label, QString::fromLatin1(S.Button), [this, Close] { RunHandler([this, Close] { (this->*Close)(); }); });
    S.Label->setVisible(PageHintShown(S.Setting, true));
    S.Panel->installEventFilter(new TTitlesPageWatcher(S.Panel, QEvent::Resize, [this, Resize] { (this->*Resize)(); }));
  }
}

void TMainForm::ButtonCloseHintTitlesTitleClick() {
  if (PanelHintTitlesTitle) PanelHintTitlesTitle->hide();
  PageHintClosed(HintTitlesTitleSetting);
  // FitStrip returns at once for the strip just hidden, so what this still does is repaint the
  // browser.
  PanelTitlesResize();
}

void TMainForm::ButtonCloseHintTitlesTextClick() {
  if (PanelHintTitlesText) PanelHintTitlesText->hide();
  PageHintClosed(HintTitlesTextSetting);
  PanelTitlesTextResize();
}

void TMainForm::PanelTitlesResize() {
  FitStrip(PanelHintTitlesTitle, PanelTitles, ScreenScale);
  if (ImageEnTitles) ImageEnTitles->viewport()->update();
}

void TMainForm::PanelTitlesTextResize() {
  FitStrip(PanelHintTitlesText, PanelTitlesText, ScreenScale);
  if (BrowserAddText) BrowserAddText->viewport()->update();
}

// ---- The how-to link ----

void TMainForm::CreateTitleWathVideo(QVBoxLayout* Column) {
  if (PanelTitleWathVideo || !Column || !PanelTitleCtg) return;
  auto* Panel = new QFrame(PanelTitleCtg);
  PanelTitleWathVideo = Panel;
  Panel->setObjectName(QStringLiteral("PanelTitleWathVideo"));
  Panel->setFixedHeight(static_cast<int>(Round(56 * ScreenScale)));
  Panel->setCursor(Qt::PointingHandCursor);
  // The gradient fills the panel.
  Panel->setStyleSheet(QStringLiteral("#PanelTitleWathVideo { border-radius: 6px; background: qlineargradient(x1:0, y1:0, "
                                      "x2:1, y2:1, stop:0 %1, stop:1 %2); }")
                           .arg(SkinSelection.name(), SkinAccent.darker(130).name()));
  auto* Label1 = new QLabel(QStringLiteral("Как добавить текст"), Panel);
  Label1->setObjectName(QStringLiteral("LabelTitleWathVideo1"));
  auto* Label2 = new QLabel(QStringLiteral("с анимацией?"), Panel);
  Label2->setObjectName(QStringLiteral("LabelTitleWathVideo2"));
  for (QLabel* L : {Label1, Label2}) {
    L->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(SkinText.name()));
    // Presses on the labels fall through to the panel, whose release watcher opens the link. The
    // labels are in no layout, so adjustSize gives them the sizes that PanelTitleWathVideoResize
    // reads.
    L->setAttribute(Qt::WA_TransparentForMouseEvents);
    L->adjustSize();
  }
  auto* Button = new TImageButton(Panel);
  Button->setObjectName(QStringLiteral("ImageButtonWathVideo"));
  SkinIconButton(Button, QStringLiteral("play"), 17, 11);
  Button->setFixedSize(17, 17);
  Button->OnClick = [this](TObject*) { RunHandler([this] { ImageButtonWathVideoClick(); }); };
  Panel->installEventFilter(new TTitlesPageWatcher(Panel, QEvent::Resize, [this] { PanelTitleWathVideoResize(); }));
  Panel->installEventFilter(new TTitlesPageWatcher(Panel, QEvent::MouseButtonRelease,
                                                   [this] { RunHandler([this] { ImageButtonWathVideoClick(); }); }));
  Column->addWidget(Panel);
  // Comes last, because the placing looks the labels and the button up by object name.
  UpdateTitleWathVideo();
}

void TMainForm::PanelTitleWathVideoResize() {
  if (!PanelTitleWathVideo) return;
  auto* Label1 = PanelTitleWathVideo->findChild<QLabel*>(QStringLiteral("LabelTitleWathVideo1"));
  auto* Label2 = PanelTitleWathVideo->findChild<QLabel*>(QStringLiteral("LabelTitleWathVideo2"));
  auto* Button = PanelTitleWathVideo->findChild<TImageButton*>(QStringLiteral("ImageButtonWathVideo"));
  if (!Label1 || !Label2 || !Button) return;
  const int32_t G = static_cast<int32_t>(Round(ScreenScale * 8));
  // The block is as wide as the longer of the first line and the second line with its gap and
  // button. With labels 120 and 80 wide, a gap of 8 and a button of 17 the block is 120, and a 200
  // pixel panel puts it at x 40.
  const int32_t B = std::max(Label1->width(), Label2->width() + G + Button->width());
  const int32_t X = (PanelTitleWathVideo->width() - B) / 2;
  // The two lines sit 7 pixels apart and are centred together: 16 pixel labels in a 56 pixel panel
  // start at (56 - 32 - 7) / 2 = 8 and at 31.
  const int32_t Top1 = (PanelTitleWathVideo->height() - Label1->height() - Label2->height() - 7) / 2;
  Label1->move(X, Top1);
  Label2->move(X, Top1 + Label1->height() + 7);
  Button->move(X + Label2->width() + G, Label2->y() + Label2->height() - Button->height());
}

void TMainForm::ImageButtonWathVideoClick() {
  const QString Address = AnimatedTextHelpURL();
  if (!Address.isEmpty()) ShellOpen(Address);
}

void TMainForm::UpdateTitleWathVideo() {
  if (!PanelTitleWathVideo) return;
  // Only while the page has the address, and below the title categories.
  PanelTitleWathVideo->setVisible(!AnimatedTextHelpURL().isEmpty() && ListBoxTitleCtg && !ListBoxTitleCtg->isHidden());
  PanelTitleWathVideoResize();
}

// ---- The new-effects banner ----

void TMainForm::UpdateVideoEffectsStim() {
  if (!PanelVideoEffectsStim) return;
  // Needs both the flag, which closing the banner clears, and a site address. The player is laid
  // out afterwards either way, as the banner may have come or gone.
  PanelVideoEffectsStim->setVisible(RegPnlVideoEffectsStim && !SiteURL().isEmpty());
  PanelPlayerResize();
}

void TMainForm::ButtonCloseVideoEffectsStimClick() {
  // The player is laid out again whatever happens.
  const auto Layout = qScopeGuard([this] { PanelPlayerResize(); });
  if (PanelVideoEffectsStim) PanelVideoEffectsStim->hide();
  // Cleared so that the next UpdateVideoEffectsStim does not bring the banner back; PageHintClosed
  // below is told of the closing under the banner's own name.
  RegPnlVideoEffectsStim = false;
  PanelPlayerResize();
  PlxProjectViewRealign();
  PageHintClosed(QStringLiteral("VideoEffectsStim"));
}
