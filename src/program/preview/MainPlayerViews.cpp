// The preview panels right of the library pages, one visible at a time (the project player, the
// transition and sound previews of their pages, the still preview), the notice strip over the
// player, and the player's full-screen mode.
#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QWindow>
#include <algorithm>

#include "program/window/Main.h"
#include "engine/audio/BassPlayer.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "controls/SkinArt.h"
#include "Dialogs/FrameAddFootages/FrameAddFootages.h"
#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"
#include "Dialogs/FrameProjectFiles/FrameProjectFiles.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "platform/base/MathUtils.h"
#include "platform/widgets/ImageWidgets.h"
#include "platform/widgets/Label.h"

namespace {

// Runs a handler when its widget is resized.
class TResizeHook : public QObject {
public:
  // The hook is owned by Parent and goes away with it. The caller still has to install it with
  // installEventFilter.
  TResizeHook(QObject* Parent, std::function<void()> Handler) : QObject(Parent), FHandler(std::move(Handler)) {}

protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    // A filter runs before the widget's own handling, but the widget already has its new size by
    // then. Returning false lets the event go on to the widget.
    if (Event->type() == QEvent::Resize) FHandler();
    return false;
  }

private:
  std::function<void()> FHandler;
};

// Used both as the label's text and by PanelPlayerResize, which measures the part before the line
// break, so a new text needs its longer line first.
const QString StimText = QStringLiteral("Доступны новые световые эффекты.\nПосмотрите демо-видео на сайте!");

}  // namespace

// Builds the strip and the still preview, and wires the handlers of the player's buttons.
// PanelPlayer and PanelPlayerViews must exist with their layouts beforehand. The strip and the
// still preview start hidden.
void TMainForm::CreatePlayerViews() {
  // The notice strip over the canvas: an icon, two lines of text, the demo and close buttons.
  PanelVideoEffectsStim = new QFrame(PanelPlayer);
  PanelVideoEffectsStim->setObjectName(QStringLiteral("PanelVideoEffectsStim"));
  PanelVideoEffectsStim->setFixedHeight(static_cast<int>(Round(49 * ScreenScale)));
  ImageVideoEffectsStim = new QLabel(PanelVideoEffectsStim);
  ImageVideoEffectsStim->setObjectName(QStringLiteral("ImageVideoEffectsStim"));
  ImageVideoEffectsStim->setGeometry(10, 8, 32, 32);
  LabelVideoEffectsStim = new QLabel(StimText, PanelVideoEffectsStim);
  LabelVideoEffectsStim->setObjectName(QStringLiteral("LabelVideoEffectsStim"));
  QFont F = LabelVideoEffectsStim->font();
  F.setPointSize(10);
  LabelVideoEffectsStim->setFont(F);
  LabelVideoEffectsStim->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ButtonVideoEffectsStim = new QPushButton(QStringLiteral("Смотреть"), PanelVideoEffectsStim);
  ButtonVideoEffectsStim->setObjectName(QStringLiteral("ButtonVideoEffectsStim"));
  connect(ButtonVideoEffectsStim, &QPushButton::clicked, this, [this] { RunHandler([this] { ButtonVideoEffectsStimClick(); }); });
  ButtonCloseVideoEffectsStim = new QPushButton(QStringLiteral("✕"), PanelVideoEffectsStim);
  ButtonCloseVideoEffectsStim->setObjectName(QStringLiteral("ButtonCloseVideoEffectsStim"));
  ButtonCloseVideoEffectsStim->setFixedSize(24, 24);
  ButtonCloseVideoEffectsStim->setToolTip(QStringLiteral("Закрыть"));
  connect(ButtonCloseVideoEffectsStim, &QPushButton::clicked, this,
          [this] { RunHandler([this] { ButtonCloseVideoEffectsStimClick(); }); });
  // The button is in no layout, so it takes its size here; PanelPlayerResize reads that size when
  // it places the strip's parts.
  ButtonVideoEffectsStim->adjustSize();
  PanelVideoEffectsStim->hide();
  if (auto* Box = qobject_cast<QBoxLayout*>(PanelPlayer->layout())) Box->insertWidget(0, PanelVideoEffectsStim);
  // The strip's children are placed by hand, so they have to be placed again whenever the player
  // panel changes size.
  PanelPlayer->installEventFilter(new TResizeHook(PanelPlayer, [this] { PanelPlayerResize(); }));

  // The still preview in the player's place: the picture with the round play button over it, and the
  // title preview's transport bar below.
  PanelTitleSlidePreview = new QFrame(PanelPlayerViews);
  PanelTitleSlidePreview->setObjectName(QStringLiteral("PanelTitleSlidePreview"));
  auto* Box = new QVBoxLayout(PanelTitleSlidePreview);
  Box->setContentsMargins(8, 8, 8, 0);
  Box->setSpacing(0);
  PreviewTitleSlideImage = new TImage32(PanelTitleSlidePreview);
  PreviewTitleSlideImage->setObjectName(QStringLiteral("PreviewTitleSlideImage"));
  PreviewTitleSlideImage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Its pictures arrive 1080 lines high: shown whole, centred, never enlarged.
  PreviewTitleSlideImage->SetBitmapAlign(baCenter);
  PreviewTitleSlideImage->SetScaleMode(smOptimal);
  PreviewTitleSlideImage->installEventFilter(
      new TResizeHook(PreviewTitleSlideImage, [this] { PreviewTitleSlideImageResize(); }));
  Box->addWidget(PreviewTitleSlideImage, 1);
  // A child of the picture itself and in no layout: PreviewTitleSlideImageResize keeps it in the
  // middle.
  ButtonPlayFootage = new QPushButton(PreviewTitleSlideImage);
  ButtonPlayFootage->setObjectName(QStringLiteral("ButtonPlayFootage"));
  ButtonPlayFootage->setFixedSize(64, 64);
  // Its sources (title templates, footage, the media browser) come with their frames.
  ButtonPlayFootage->hide();
  PanelPlayerTitleBottom = new QFrame(PanelTitleSlidePreview);
  PanelPlayerTitleBottom->setObjectName(QStringLiteral("PanelPlayerTitleBottom"));
  // Takes the height of the player's own control bar when that exists, so the picture area does
  // not jump between the two panels.
  PanelPlayerTitleBottom->setFixedHeight(PanelPlayerControls ? PanelPlayerControls->height() : 44);
  auto* Bar = new QHBoxLayout(PanelPlayerTitleBottom);
  Bar->setContentsMargins(6, 4, 6, 4);
  Bar->setSpacing(4);
  QWidget* Row = PanelPlayerTitleBottom;
  ButtonBackTitleStep = TransportButton(Row, "ButtonBackTitleStep", QStringLiteral("Назад"), QStringLiteral("stepback"));
  ButtonTitlePlay = TransportButton(Row, "ButtonTitlePlay", QStringLiteral("Воспроизвести"), QStringLiteral("play"),
                                    QStringLiteral("pause"));
  ButtonNextTitleStep = TransportButton(Row, "ButtonNextTitleStep", QStringLiteral("Вперёд"), QStringLiteral("stepnext"));
  ProgressBarTitle = new TPosbar(PanelPlayerTitleBottom);
  ProgressBarTitle->setObjectName(QStringLiteral("ProgressBarTitle"));
  ProgressBarTitle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  ProgressBarTitle->setFixedHeight(24);
  LabelTitleTime = new TLabel(QStringLiteral("00:00:00.00"), PanelPlayerTitleBottom);
  LabelTitleTime->setObjectName(QStringLiteral("LabelTitleTime"));
  ButtonMuteTitle = TransportButton(Row, "ButtonMuteTitle", QStringLiteral("Звук"), QStringLiteral("volume"),
                                    QStringLiteral("mute"));
  ButtonFrameSaveTitle = TransportButton(Row, "ButtonFrameSaveTitle", QStringLiteral("Сохранить текущий кадр"),
                                         QStringLiteral("camera"));
  ButtonPlayFullScreenTitle =
      TransportButton(Row, "ButtonPlayFullScreenTitle", FullScreenHint(), QStringLiteral("fullscreen"));
  SkinPosbar(ProgressBarTitle);
  LabelTitleTime->SetFontColor(0xDCD1C9);
  // The order of this list is the order in the bar. Only the progress bar stretches, taking the
  // width the others leave.
  for (QWidget* W : std::initializer_list<QWidget*>{ButtonBackTitleStep, ButtonTitlePlay, ButtonNextTitleStep,
                                                   ProgressBarTitle, LabelTitleTime, ButtonMuteTitle,
                                                   ButtonFrameSaveTitle, ButtonPlayFullScreenTitle})
    Bar->addWidget(W, W == ProgressBarTitle ? 1 : 0, Qt::AlignVCenter);
  Box->addWidget(PanelPlayerTitleBottom);
  PanelPlayerTitleBottom->hide();
  PanelTitleSlidePreview->hide();
  PanelPlayerViews->layout()->addWidget(PanelTitleSlidePreview);
  connect(ButtonPlayFootage, &QPushButton::clicked, this, [this] { RunHandler([this] { ButtonPlayFootageClick(); }); });
  ButtonPlayFootage->setCursor(Qt::PointingHandCursor);
  ButtonPlayFootage->setIcon(QIcon(QPixmap::fromImage(SkinArt(QStringLiteral("play"), 32, 32, SkinText))));
  ButtonPlayFootage->setIconSize(QSize(32, 32));
  CreateSoundPreview();
  // Acts on the release and only inside the picture, so a press that is dragged off it does
  // nothing.
  PreviewTitleSlideImage->OnMouseUp = [this](TObject*, TMouseButton Button, TShiftState, int32_t X, int32_t Y,
                                             TCustomLayer*) {
    if (Button == mbLeft && PreviewTitleSlideImage->rect().contains(X, Y)) PreviewTitleSlideImageClick();
  };

  if (ButtonFrameSave) {
    ButtonFrameSave->setToolTip(QStringLiteral("Сохранить текущий кадр"));
    ButtonFrameSave->OnClick = [this](TObject*) { ButtonFrameSaveClick(); };
  }
  if (ButtonPlayFullScreen) {
    ButtonPlayFullScreen->setToolTip(FullScreenHint());
    ButtonPlayFullScreen->OnClick = [this](TObject*) { ButtonPlayFullScreenClick(); };
  }
}

// Makes one button of a transport bar, owned by Row; the caller adds it to the layout. DownIcon is
// the picture for the pressed state, such as pause for the play button.
TImageButton* TMainForm::TransportButton(QWidget* Row, const char* Name, const QString& Hint, const QString& Icon,
                                        const QString& DownIcon) {
  auto* B = new TImageButton(Row);
  B->setObjectName(QString::fromLatin1(Name));
  B->setToolTip(Hint);
  B->setCursor(Qt::PointingHandCursor);
  // The play button is the row's large one.
  const bool Play = Icon == QLatin1String("play");
  // The play button gets 40 for its size and 24 for its icon, the others 32 and 18.
  SkinIconButton(B, Icon, Play ? 40 : 32, Play ? 24 : 18, DownIcon);
  return B;
}

// Counts with isHidden, which looks at each panel's own flag, so the number does not change when
// the whole window is hidden.
int32_t TMainForm::VisiblePlayerPanels() const {
  int32_t N = 0;
  for (const QWidget* P : {PanelPlayer, PanelPlayerTransition, PanelPlayerSound, PanelTitleSlidePreview})
    if (P && !P->isHidden()) ++N;
  return N;
}

// Brings the project player to the front of the panels and does nothing when it is already there,
// so callers may call it freely. Sounds and transition previews are stopped first, and an
// exception ends up in the log rather than with the caller.
void TMainForm::PlayerShow() {
  if (!PanelPlayer || !PanelPlayer->isHidden()) return;
  try {
    if (BassPlayer && BassPlayer->Mode() == bsmPlay) BassPlayer->Pause();
    if (ButtonTransitionPlayDown()) ButtonTransitionPlayClick();
    // Must be read before the loop below hides the still preview; it decides whether the media
    // browser's video is stopped afterwards.
    const bool Still = PanelTitleSlidePreview && !PanelTitleSlidePreview->isHidden();
    PanelPlayer->show();
    for (QWidget* P : {PanelPlayerTransition, PanelTitleSlidePreview, PanelPlayerSound})
      if (P) P->hide();
    // The canvas is realigned to the player at the size it has in its place.
    ArrangePlayerViews();
    // Needs the final size of the panel, which is why ArrangePlayerViews comes first.
    PlxProjectViewRealign();
    if (Still) FrameProjectFilesStopVideo();
    if (ButtonTransitionPlayDown()) ButtonTransitionPlayClick();
    HintPanelsUpdate();
    PanelPLXResize();
    if (PanelMain) PanelMain->update();
  } catch (...) {
    if (AppLog) AppLog->LogW(QStringLiteral("PlayrShow exception"));
  }
}

void TMainForm::ArrangePlayerViews() {
  // Qt would otherwise apply the changed visibility only when it next handles events, and sizes
  // read before that would be the old ones.
  if (PanelPlayerViews && PanelPlayerViews->layout()) PanelPlayerViews->layout()->activate();
}

// The counterpart of PlayerShow for the still preview. It also stops the project player and the
// audio recording, which would otherwise run on behind a hidden panel. When the preview is already
// shown it returns before touching anything, the transport bar included.
void TMainForm::PreviewTitleSlideShow() {
  if (!PanelTitleSlidePreview || !PanelTitleSlidePreview->isHidden()) return;
  try {
    if (BassPlayer && BassPlayer->Mode() == bsmPlay) BassPlayer->Pause();
    // The transport bar starts hidden each time the panel is brought up; whoever needs it shows it
    // after this call.
    if (PanelPlayerTitleBottom) PanelPlayerTitleBottom->hide();
    PanelTitleSlidePreview->show();
    for (QWidget* P : {PanelPlayer, PanelPlayerTransition, PanelPlayerSound})
      if (P) P->hide();
    ArrangePlayerViews();
    if (ButtonTransitionPlayDown()) ButtonTransitionPlayClick();
    if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
    FrameAudioRecordStop();
    HintPanelsUpdate();
  } catch (...) {
    if (AppLog) AppLog->LogW(QStringLiteral("PreviewTitleSlideShow"));
  }
}

void TMainForm::PreviewTitleSlideImageResize() {
  if (!PreviewTitleSlideImage || !ButtonPlayFootage) return;
  // In a picture 640 wide the 64 wide button goes to (640 - 64) / 2 = 288.
  ButtonPlayFootage->move((PreviewTitleSlideImage->width() - ButtonPlayFootage->width()) / 2,
                          (PreviewTitleSlideImage->height() - ButtonPlayFootage->height()) / 2);
}

void TMainForm::StopPlayTytle() {
  TBitmap32 Picture;
  // The still is replaced only when the call reports true; otherwise the present picture stays.
  if (!StopTitleTemplatePreview(Picture)) return;
  ShowStillFromTitlePicture(Picture);
}

void TMainForm::ShowStillFromTitlePicture(const TBitmap32& Picture) {
  // An empty picture leaves the old still in place, and this also keeps the division by its height
  // below from being one by zero.
  if (!PreviewTitleSlideImage || Picture.Empty()) return;
  const int32_t H = 1080;
  // The height is fixed and the width follows the picture's shape: 640 by 360 gives 1080 / 360 *
  // 640 = 1920. A very narrow picture still gets one column.
  const int32_t W = std::max(1, static_cast<int32_t>(Round(double(H) / Picture.Height() * Picture.Width())));
  // Picture is const, so the resampler is set on a copy.
  TBitmap32 Source;
  Source.Assign(Picture);
  Source.SetResampler(TResampler(TResamplerClass::TDraftResampler));
  // This is the widget's own bitmap, drawn into directly, hence the update() at the end.
  TBitmap32& Still = PreviewTitleSlideImage->Bitmap();
  Still.SetSize(W, H);
  Still.Draw(TRect(0, 0, W, H), Source.BoundsRect(), Source);
  PreviewTitleSlideImage->show();
  PreviewTitleSlideImage->update();
}

// ---- Full screen ----

QString TMainForm::FullScreenHint() const {
  // Names what the next click will do, not the present state.
  return FIsFullScreen ? QStringLiteral("Выйти из полноэкранного режима")
                       : QStringLiteral("Развернуть плеер на весь экран");
}

void TMainForm::ButtonPlayFullScreenClick() {
  // Checked here too because the method can be called without going through the button.
  if (ButtonPlayFullScreen && !ButtonPlayFullScreen->isEnabled()) return;
  SetFullScreen(!FIsFullScreen);
}

// Playback is paused during the switch and resumed only if it was running before.
// FFullScreenWorking is true for just that time; after an exception it is cleared, but playback
// stays paused.
void TMainForm::SetFullScreen(bool AFullScreen) {
  const bool WasPlaying = ButtonPlay && ButtonPlay->Down();
  if (WasPlaying) ButtonPlayClick();
  FFullScreenWorking = true;
  try {
    SwitchFullScreen(AFullScreen, PanelPlayerControls);
  } catch (...) {
    FFullScreenWorking = false;
    throw;
  }
  FFullScreenWorking = false;
  if (WasPlaying) ButtonPlayClick();
}

void TMainForm::SwitchFullScreen(bool AFullScreen, QWidget* FocusOnLeave) {
  // Asking for the present mode does nothing, so the window state and geometry saved on entering
  // are not overwritten by the full-screen ones.
  if (AFullScreen == FIsFullScreen) return;
  // Set before the tooltips are refreshed below, since FullScreenHint reads it.
  FIsFullScreen = AFullScreen;
  LockWindowUpdateNested(this);
  try {
    const bool Show = !AFullScreen;
    for (QWidget* W : {PanelMainTop, PanelTimeLine, PanelWork, PanelToolsButton})
      if (W) W->setVisible(Show);
    // In Qt, handle(1) is the one between the first and second widgets, so it exists only with at
    // least two of them.
    if (SplitterPlayer && SplitterPlayer->count() > 1) SplitterPlayer->handle(1)->setVisible(Show);
    if (SplitterTimeLine && SplitterTimeLine->count() > 1) SplitterTimeLine->handle(1)->setVisible(Show);
    for (QWidget* P : {PanelPlayer, PanelPlayerTransition, PanelTitleSlidePreview})
      if (auto* Box = P ? P->layout() : nullptr)
        Box->setContentsMargins(Show ? QMargins(8, 8, 8, 0) : QMargins(0, 0, 0, 0));
    for (TImageButton* B : {ButtonPlayFullScreen, ButtonPlayFullScreenTransition, ButtonPlayFullScreenTitle})
      if (B) B->setToolTip(FullScreenHint());
    if (AFullScreen) {
      // The full-screen bit is left out, so that restoring this state really leaves the mode.
      OldWindowState = windowState() & ~Qt::WindowFullScreen;
      // For a maximized window geometry() is the maximized size, so the size it would return to is
      // kept instead. Should that one be invalid, the next line falls back to the present
      // geometry.
      FFullScreenOldGeometry = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
      if (!FFullScreenOldGeometry.isValid()) FFullScreenOldGeometry = geometry();
      // The window handle is put on the window's present screen first, so that full screen opens
      // there on a desktop with several monitors.
      if (QWindow* Handle = windowHandle(); Handle && screen()) Handle->setScreen(screen());
      showFullScreen();
    } else {
      setWindowState(OldWindowState);
      // The state is restored before the geometry, and a maximized or minimized window gets no
      // geometry, because setting one would work against that state.
      if (!(OldWindowState & (Qt::WindowMaximized | Qt::WindowMinimized)) && FFullScreenOldGeometry.isValid())
        setGeometry(FFullScreenOldGeometry);
      if (FocusOnLeave) FocusOnLeave->setFocus();
    }
    if (ButtonTransitions && ButtonTransitions->Down()) {
      SetActivePageIndex(3);
      PageControlChange();
    }
  } catch (...) {
    LockWindowUpdateNested(nullptr);
    throw;
  }
  LockWindowUpdateNested(nullptr);
}

// ---- The notice strip ----

void TMainForm::PanelPlayerResize() {
  // Lays out the strip by hand for the panel's width: in one row when there is room, or with the
  // demo button below the wrapped text when it is narrow.
  if (!PanelVideoEffectsStim || !LabelVideoEffectsStim) return;
  QLabel* L = LabelVideoEffectsStim;
  QPushButton* Close = ButtonCloseVideoEffectsStim;
  QPushButton* Demo = ButtonVideoEffectsStim;
  const int32_t PlayerWidth = PanelPlayer->width();
  const QFontMetrics M(L->font());
  // At a scale of 1 the text starts at 10 + 32 + 7 = 49.
  const int32_t Left = ImageVideoEffectsStim->x() + ImageVideoEffectsStim->width() + static_cast<int32_t>(ScreenScale * 7);
  int32_t Width = M.horizontalAdvance(StimText.section(QLatin1Char('\n'), 0, 0));
  // Never into the close button.
  if (Left + Width + Close->width() + 3 > PlayerWidth) Width = std::max(1, PlayerWidth - Left - Close->width() - 3);
  // The stored height is preferred, since the strip's present height may be the tall one left by
  // an earlier narrow layout.
  const int32_t OneLine = PanelVideoEffectsStimHeight > 0 ? PanelVideoEffectsStimHeight : PanelVideoEffectsStim->height();
  int32_t StripHeight;
  if (PlayerWidth < static_cast<int32_t>(ScreenScale * 545)) {
    L->setWordWrap(true);
    const int32_t TextHeight =
        M.boundingRect(QRect(0, 0, Width, 10000), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, StimText).height();
    // Text 60 high, a one-row height of 49 and a button of 25 give 60 + 25 + 10 = 95. The button
    // then starts at 95 - 25 - 5 = 65, exactly where the text, placed from 5, ends.
    StripHeight = std::max(TextHeight, OneLine) + Demo->height() + 10;
    L->setGeometry(Left, 5, Width, TextHeight);
    Close->move(PlayerWidth - Close->width() - 5, 5);
    Demo->move(Close->x() - Demo->width() - 5, StripHeight - Demo->height() - 5);
  } else {
    L->setWordWrap(false);
    StripHeight = OneLine;
    L->setGeometry(Left, 0, Width, StripHeight);
    Close->move(PlayerWidth - Close->width() - 5, (StripHeight - Close->height()) / 2);
    Demo->move(L->x() + L->width() + 1, (StripHeight - Demo->height()) / 2);
  }
  PanelVideoEffectsStim->setFixedHeight(StripHeight);
}

// ---- The still preview's play button and picture ----

void TMainForm::ButtonPlayFootageClick() {
  // The footage library's footage while its page shows, else the media browser's video.
  if (TFrameAddFootages* Footage = FootageFrame();
      Footage && FramePanelFilesNew->Page() == TFramePanelFilesNew::pgFootages && ActivePageIndex() == 0)
    return Footage->PlayFootage();
  // Reached when the footage page is not the one showing. Both cases need the first library page
  // to be active, so otherwise the click does nothing.
  TFrameProjectFiles* Frame = ProjectFilesFrame();
  if (Frame && !Frame->PanelProjectFiles->isHidden() && ActivePageIndex() == 0) Frame->PlayVideo();
}

void TMainForm::PreviewTitleSlideImageClick() {
  TFrameProjectFiles* Frame = ProjectFilesFrame();
  // Unlike the round button, a click on the picture goes only to the media browser, through its
  // play button's handler, and does nothing for footage.
  if (Frame && !Frame->PanelProjectFiles->isHidden() && ActivePageIndex() == 0) Frame->ButtonVideoPlayClick();
}
