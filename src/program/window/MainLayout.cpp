// The window tree of the main window and its resize rules.
#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QWindow>
#include <cmath>

#include "Main.h"
#include "MainSkin.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "controls/TimePosbarAccess.h"
#include "platform/widgets/ExtCtrls.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "foundation/DesktopShell.h"
#include "platform/base/MathUtils.h"
#include "platform/widgets/Label.h"
#include "plx/PlxProject.h"

namespace {

// The sizes of the window as laid out.
struct TMainLayoutSizes {
  // ClientWidth and ClientHeight are the size CreateLayout gives the window at the start. The
  // height splits into 40 for the title panel and 690 for PanelForm, where the two panes and the
  // splitter handle share the room.
  int32_t ClientWidth = 1112, ClientHeight = 730;
  int32_t MinWidth = 900, MinHeight = 730;
  int32_t TopHeight = 40;
  int32_t SectionButtonWidth = 116;
  int32_t ToolsButtonHeight = 10;
  int32_t PanelWorkWidth = 520, PanelWorkMinWidth = 380;
  int32_t PanelPlayerMinWidth = 300;
  // The first value is the starting height of the timeline panel, the second its minimum, which
  // FormResize and SplitterTimeLineCanResize read back from the widget through minimumHeight().
  int32_t TimeLineHeight = 300, TimeLineMinHeight = 160;
  int32_t ControlsHeight = 48, TimeLineToolsHeight = 38, StatusBarHeight = 26;
  int32_t SplitterWidth = 4;
  // The room kept above the timeline panel.
  int32_t AboveTimeLine = 410;
  // Used by FormResize in two ways: as the floor for the timeline panel when that panel has no
  // minimum height, and as the cap when the timeline has to give way to the page buttons.
  int32_t TimeLineMaxAuto = 364;
};
constexpr TMainLayoutSizes MainSizes{};

// Page captions, by page index.
const std::array<const char16_t*, 7> MainPageCaptions{u"Файлы", u"Титры", u"Слои", u"Переходы", u"Эффекты",
                                                     u"Текст (свойства)", u"Клипарт (свойства)"};
// Five icons serve seven captions, so a page index above 4 must be clamped before it is used here,
// as CreatePage does.
const std::array<const char*, 5> MainPageIcons{"files", "titles", "layers", "transitions", "effects"};

// The object name is the key by which style sheet selectors and findChild reach the panel. Parent
// may be null, as for the pages, which get their owner later. A QSplitter as Parent takes the
// panel in as its next pane at once, so no addWidget call follows.
QFrame* MakePanel(QWidget* Parent, const char* Name) {
  auto* panel = new QFrame(Parent);
  panel->setObjectName(QString::fromLatin1(Name));
  return panel;
}

// Sets no size and no click handler. The caller assigns OnClick where it is wanted and puts the
// button into a layout or gives it a geometry.
TImageButton* MakeButton(QWidget* Parent, const char* Name, const QString& Hint) {
  auto* button = new TImageButton(Parent);
  button->setObjectName(QString::fromLatin1(Name));
  button->setToolTip(Hint);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

// Builds the whole tree in one pass and sizes the window only at the end, when all panels exist.
// PanelPLX, ImageLogo and PlxProjectView must have been created before the call, and
// fSectionButtonsHeight must hold its value, because the height of PanelTools and the first button
// positions are computed from it.
void TMainForm::CreateLayout() {
  auto* root = MakePanel(this, "PanelRoot");
  auto* rootBox = new QVBoxLayout(root);
  rootBox->setContentsMargins(0, 0, 0, 0);
  rootBox->setSpacing(0);
  setCentralWidget(root);

  // The title panel: the menu row and the program name picture.
  PanelMainTop = MakePanel(root, "PanelMainTop");
  PanelMainTop->setFixedHeight(MainSizes.TopHeight);
  auto* topBox = new QHBoxLayout(PanelMainTop);
  topBox->setContentsMargins(10, 0, 14, 0);
  topBox->setSpacing(8);
  PanelMainMenu = MakePanel(PanelMainTop, "PanelMainMenu");
  auto* menuBox = new QHBoxLayout(PanelMainMenu);
  menuBox->setContentsMargins(0, 0, 0, 0);
  menuBox->setSpacing(2);
  topBox->addWidget(PanelMainMenu);
  topBox->addStretch(1);
  ImageProgramName = new QLabel(PanelMainTop);
  ImageProgramName->setObjectName(QStringLiteral("ImageProgramName"));
  topBox->addWidget(ImageProgramName);
  rootBox->addWidget(PanelMainTop);

  // The client panel: work area and player above, timeline below.
  PanelForm = MakePanel(root, "PanelForm");
  auto* formBox = new QVBoxLayout(PanelForm);
  formBox->setContentsMargins(0, 0, 0, 0);
  formBox->setSpacing(0);
  // Stretch 1 gives PanelForm all the height left under the title panel, which has a fixed height.
  rootBox->addWidget(PanelForm, 1);
  SplitterTimeLine = new QSplitter(Qt::Vertical, PanelForm);
  SplitterTimeLine->setObjectName(QStringLiteral("SplitterTimeLine"));
  SplitterTimeLine->setHandleWidth(MainSizes.SplitterWidth);
  SplitterTimeLine->setChildrenCollapsible(false);
  formBox->addWidget(SplitterTimeLine);

  // Creation order fixes the pane index: PanelMain is pane 0 of SplitterTimeLine and
  // PanelTimeLine, created further down, is pane 1. The stretch factors, the setSizes calls and
  // sizes().value(1) in OnSplitterTimeLineMoved depend on that order.
  PanelMain = MakePanel(SplitterTimeLine, "PanelMain");
  auto* mainBox = new QHBoxLayout(PanelMain);
  mainBox->setContentsMargins(0, 0, 0, 0);
  SplitterPlayer = new QSplitter(Qt::Horizontal, PanelMain);
  SplitterPlayer->setObjectName(QStringLiteral("SplitterPlayer"));
  SplitterPlayer->setHandleWidth(MainSizes.SplitterWidth);
  SplitterPlayer->setChildrenCollapsible(false);
  mainBox->addWidget(SplitterPlayer);

  // The work area: the page buttons on the left, the pages beside them.
  PanelWork = MakePanel(SplitterPlayer, "PanelWork");
  PanelWork->setMinimumWidth(MainSizes.PanelWorkMinWidth);
  auto* workBox = new QHBoxLayout(PanelWork);
  workBox->setContentsMargins(0, 0, 0, 0);
  workBox->setSpacing(0);
  PanelTools4216 = MakePanel(PanelWork, "PanelTools4216");
  // The 2 extra pixels match the right margin of toolsBox: 118 less 2 leaves 116, exactly the
  // width of a section button.
  PanelTools4216->setFixedWidth(MainSizes.SectionButtonWidth + 2);
  auto* toolsBox = new QVBoxLayout(PanelTools4216);
  toolsBox->setContentsMargins(0, 0, 2, 0);
  toolsBox->setSpacing(0);
  PanelToolsButton = MakePanel(PanelTools4216, "PanelToolsButton");
  PanelToolsButton->setFixedHeight(MainSizes.ToolsButtonHeight);
  toolsBox->addWidget(PanelToolsButton);
  PanelTools = MakePanel(PanelTools4216, "PanelTools");
  toolsBox->addWidget(PanelTools);
  toolsBox->addStretch(1);
  PanelTools->setFixedHeight(5 * fSectionButtonsHeight);
  // Resize events of PanelTools reach eventFilter, which calls PanelToolsResize to spread the
  // buttons over the new height.
  PanelTools->installEventFilter(this);
  // This inner panel is in no layout. PanelToolsResize sets its size and the places of the buttons
  // and icons inside it, and takes its y as a margin that counts twice, above and below.
  PanelTools_ = MakePanel(PanelTools, "PanelTools_");
  PanelTools_->move(0, 0);
  // Pointers to the members, so that one loop can create the five buttons and store each in its
  // own field. Buttons, icons and names must stay in the same order, which is also the order of
  // the page indexes.
  std::array<TImageButton**, 5> buttons{&ButtonImportFiles, &ButtonTitles, &ButtonLayers, &ButtonTransitions,
                                        &ButtonEffects};
  std::array<QLabel**, 5> icons{&ImageViewImportFiles, &ImageViewTitles, &ImageViewLayers, &ImageViewTransitions,
                                &ImageViewEffects};
  static const std::array<const char*, 5> buttonNames{"ButtonImportFiles", "ButtonTitles", "ButtonLayers",
                                                      "ButtonTransitions", "ButtonEffects"};
  static const std::array<const char*, 5> iconNames{"ImageViewImportFiles", "ImageViewTitles", "ImageViewLayers",
                                                    "ImageViewTransitions", "ImageViewEffects"};
  for (size_t i = 0; i < buttons.size(); ++i) {
    TImageButton* b = MakeButton(PanelTools_, buttonNames[i], QString::fromUtf16(MainPageCaptions[i]));
    // The index is kept in Tag and also captured by the click handler below. It serves as the page
    // index, so button 3, the transitions, asks PageButtonClick for page 3.
    b->Tag = static_cast<int32_t>(i);
    b->SetText(QString::fromUtf16(MainPageCaptions[i]));
    b->SetAlignImages(taCenter);
    b->setGeometry(0, static_cast<int>(i) * fSectionButtonsHeight, MainSizes.SectionButtonWidth,
                   fSectionButtonsHeight);
    QFont f = b->font();
    f.setPointSize(10);
    b->setFont(f);
    b->OnClick = [this, i](TObject*) { PageButtonClick(static_cast<int32_t>(i)); };
    *buttons[i] = b;
    auto* icon = new QLabel(PanelTools_);
    icon->setObjectName(QString::fromLatin1(iconNames[i]));
    // The icon is a sibling lying over its button, created after it and so stacked above it.
    // Without this attribute it would take the clicks meant for the button.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setStyleSheet(QStringLiteral("background: transparent;"));
    // PanelToolsResize centres an icon by its width: (116 - 28) / 2 puts it at x = 44. The icons
    // have no place of their own until that call at the end of CreateLayout.
    icon->resize(28, 28);
    *icons[i] = icon;
  }
  PanelNotch = MakePanel(PanelTools_, "PanelNotch");
  // Flush with the right edge of the buttons, from x = 113 to 116. Created after the buttons and
  // icons, it lies on top of them.
  PanelNotch->setGeometry(MainSizes.SectionButtonWidth - 3, 0, 3, 43);
  workBox->addWidget(PanelTools4216);

  PanelConteiner = MakePanel(PanelWork, "PanelConteiner");
  auto* containerBox = new QVBoxLayout(PanelConteiner);
  containerBox->setContentsMargins(0, 0, 0, 0);
  PageControl = new QStackedWidget(PanelConteiner);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  // The stack index of a page equals its index in Pages, because the pages are added in order to
  // an empty stack. The stack becomes the owner of each page, which CreatePage makes without a
  // parent.
  for (int32_t i = 0; i < static_cast<int32_t>(Pages.size()); ++i) {
    Pages[static_cast<size_t>(i)] = CreatePage(i);
    PageControl->addWidget(Pages[static_cast<size_t>(i)]);
  }
  containerBox->addWidget(PageControl);
  // Must follow the loop, since the page it is given is created there.
  CreateFilesPageTabs(Pages[0]);
  PageLayers = Pages[2];
  auto* options = MakePanel(PanelConteiner, "PanelContainerOptions");
  options->hide();
  containerBox->addWidget(options);
  PanelContainerOptions = options;
  // A second name for the same widget, not another panel.
  SidePanel = PanelWork;
  workBox->addWidget(PanelConteiner, 1);

  // The player: the overlay canvas panel with the logo, the transport row below it.
  PanelPlayerViews = MakePanel(SplitterPlayer, "PanelPlayerViews");
  auto* viewsBox = new QHBoxLayout(PanelPlayerViews);
  viewsBox->setContentsMargins(0, 0, 0, 0);
  viewsBox->setSpacing(0);
  PanelPlayer = MakePanel(PanelPlayerViews, "PanelPlayer");
  viewsBox->addWidget(PanelPlayer);
  PanelPlayer->setMinimumWidth(MainSizes.PanelPlayerMinWidth);
  auto* playerBox = new QVBoxLayout(PanelPlayer);
  playerBox->setContentsMargins(8, 8, 8, 0);
  playerBox->setSpacing(0);
  // The canvas panel is the overlay canvas's own; it takes its place in the player here.
  PanelPLX->setParent(PanelPlayer);
  // eventFilter needs the resize events of this panel to keep the logo stretched over it.
  PanelPLX->installEventFilter(this);
  ImageLogo->setAlignment(Qt::AlignCenter);
  ImageLogo->setStyleSheet(QStringLiteral("background: transparent;"));
  // An empty project shows the logo; the canvas appears with the first clip, placed over the frame.
  PlxProjectView->hide();
  PanelWaitPlay = MakePanel(PanelPLX, "PanelWaitPlay");
  PanelWaitPlay->hide();
  playerBox->addWidget(PanelPLX, 1);

  PanelPlayerControls = MakePanel(PanelPlayer, "PanelPlayerControls");
  PanelPlayerControls->setFixedHeight(MainSizes.ControlsHeight);
  auto* controlsBox = new QHBoxLayout(PanelPlayerControls);
  controlsBox->setContentsMargins(6, 4, 6, 4);
  controlsBox->setSpacing(4);
  ButtonBackStep = MakeButton(PanelPlayerControls, "ButtonBackStep", QStringLiteral("Назад"));
  ButtonPlay = MakeButton(PanelPlayerControls, "ButtonPlay", QStringLiteral("Воспроизвести"));
  ButtonPlay->OnClick = [this](TObject*) { ButtonPlayClick(ButtonPlay); };
  ButtonBackStep->OnClick = [this](TObject*) { ButtonBackStepClick(ButtonBackStep); };
  ButtonNextStep = MakeButton(PanelPlayerControls, "ButtonNextStep", QStringLiteral("Вперёд"));
  ButtonNextStep->OnClick = [this](TObject*) { ButtonNextStepClick(ButtonNextStep); };
  ProgressBar = CreateTimePosbar(PanelPlayerControls);
  // ProgressBar itself is not passed to the layout; the widget behind it is fetched here, and that
  // one takes the name, the size policy and the height.
  QWidget* progress = TimePosbarWidget(ProgressBar);
  progress->setObjectName(QStringLiteral("ProgressBar"));
  progress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  progress->setFixedHeight(36);
  LabelTime = new TLabel(QStringLiteral("00:00:00.00"), PanelPlayerControls);
  LabelTime->setObjectName(QStringLiteral("LabelTime"));
  ButtonMute = MakeButton(PanelPlayerControls, "ButtonMute", QStringLiteral("Звук"));
  ButtonFrameSave = MakeButton(PanelPlayerControls, "ButtonFrameSave", QStringLiteral("Сохранить кадр"));
  ButtonPlayFullScreen = MakeButton(PanelPlayerControls, "ButtonPlayFullScreen", QStringLiteral("Во весь экран"));
  auto* ratio = new QPushButton(QStringLiteral("16:9"), PanelPlayerControls);
  ratio->setObjectName(QStringLiteral("ButtonPrjRatio"));
  ButtonPrjRatio = ratio;
  // The order of this list is the order on screen, left to right. Only the progress widget gets
  // stretch 1, so it takes up the width the others leave.
  for (QWidget* w : std::initializer_list<QWidget*>{ButtonBackStep, ButtonPlay, ButtonNextStep, progress,
                                                   LabelTime, ButtonMute, ButtonFrameSave, ButtonPlayFullScreen,
                                                   ButtonPrjRatio})
    controlsBox->addWidget(w, w == progress ? 1 : 0, Qt::AlignVCenter);
  playerBox->addWidget(PanelPlayerControls);
  // A child of the main window outside all layouts. It stays where it is put until FormResize
  // centres it, which happens only while it is visible.
  sPanelStart = MakePanel(this, "sPanelStart");
  sPanelStart->hide();

  // The timeline panel: its tools, the timeline, the status bar.
  PanelTimeLine = MakePanel(SplitterTimeLine, "PanelTimeLine");
  // This minimum is also the lower limit that SplitterTimeLineCanResize checks while the handle is
  // dragged.
  PanelTimeLine->setMinimumHeight(MainSizes.TimeLineMinHeight);
  auto* timeBox = new QVBoxLayout(PanelTimeLine);
  timeBox->setContentsMargins(0, 0, 0, 0);
  timeBox->setSpacing(0);
  PanelTimeLineTools = MakePanel(PanelTimeLine, "PanelTimeLineTools");
  PanelTimeLineTools->setFixedHeight(MainSizes.TimeLineToolsHeight);
  auto* toolBox = new QHBoxLayout(PanelTimeLineTools);
  toolBox->setContentsMargins(8, 2, 8, 2);
  toolBox->setSpacing(4);
  ButtonModeStoryBoard = MakeButton(PanelTimeLineTools, "ButtonModeStoryBoard", QStringLiteral("Раскадровка"));
  ButtonModeTimeLine = MakeButton(PanelTimeLineTools, "ButtonModeTimeLine", QStringLiteral("Шкала времени"));
  SpeedButtonUndo = MakeButton(PanelTimeLineTools, "SpeedButtonUndo", QStringLiteral("Отменить"));
  SpeedButtonRedo = MakeButton(PanelTimeLineTools, "SpeedButtonRedo", QStringLiteral("Повторить"));
  ButtonZoomOut = MakeButton(PanelTimeLineTools, "ButtonZoomOut", QString());
  PosbarZoom = new TPosbar(PanelTimeLineTools);
  PosbarZoom->setObjectName(QStringLiteral("PosbarZoom"));
  PosbarZoom->setFixedSize(120, 24);
  ButtonZoomIn = MakeButton(PanelTimeLineTools, "ButtonZoomIn", QString());
  for (QWidget* w : std::initializer_list<QWidget*>{ButtonModeStoryBoard, ButtonModeTimeLine}) toolBox->addWidget(w);
  toolBox->addSpacing(12);
  toolBox->addWidget(SpeedButtonUndo);
  toolBox->addWidget(SpeedButtonRedo);
  toolBox->addStretch(1);
  for (QWidget* w : std::initializer_list<QWidget*>{ButtonZoomOut, PosbarZoom, ButtonZoomIn})
    toolBox->addWidget(w, 0, Qt::AlignVCenter);
  timeBox->addWidget(PanelTimeLineTools);

  TimeLineEx = new TTimeLineEx(PanelTimeLine);
  TimeLineEx->setObjectName(QStringLiteral("TimeLine"));
  TimeLineEx->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Both fields point to the same object.
  TimeLine = TimeLineEx;
  timeBox->addWidget(TimeLineEx, 1);

  PanelStatusBar = MakePanel(PanelTimeLine, "PanelStatusBar");
  PanelStatusBar->setFixedHeight(MainSizes.StatusBarHeight);
  auto* statusBox = new QHBoxLayout(PanelStatusBar);
  statusBox->setContentsMargins(10, 0, 10, 0);
  statusBox->setSpacing(10);
  LabelPrjDuration = new TLabel(PanelStatusBar);
  LabelPrjDuration->setObjectName(QStringLiteral("LabelPrjDuration"));
  ImageShapeStatusBar1 = MakePanel(PanelStatusBar, "ImageShapeStatusBar1");
  LabelPrjClipCount = new TLabel(PanelStatusBar);
  LabelPrjClipCount->setObjectName(QStringLiteral("LabelPrjClipCount"));
  ImageShapeStatusBar2 = MakePanel(PanelStatusBar, "ImageShapeStatusBar2");
  LabelFPS = new TLabel(PanelStatusBar);
  LabelFPS->setObjectName(QStringLiteral("LabelFPS"));
  for (QWidget* shape : {ImageShapeStatusBar1, ImageShapeStatusBar2}) shape->setFixedSize(1, 14);
  for (QWidget* w : std::initializer_list<QWidget*>{LabelPrjDuration, ImageShapeStatusBar1, LabelPrjClipCount,
                                                   ImageShapeStatusBar2, LabelFPS})
    statusBox->addWidget(w, 0, Qt::AlignVCenter);
  statusBox->addStretch(1);
  timeBox->addWidget(PanelStatusBar);

  // Extra width goes to the player and extra height to the upper row, so the work area and the
  // timeline keep their sizes when the window grows. FormResize corrects what these factors alone
  // cannot guarantee.
  SplitterPlayer->setStretchFactor(0, 0);
  SplitterPlayer->setStretchFactor(1, 1);
  SplitterTimeLine->setStretchFactor(0, 1);
  SplitterTimeLine->setStretchFactor(1, 0);
  // Starting sizes: 520 and 592 across, 390 and 300 down. The sums leave out the handles, and
  // QSplitter fits the sizes to the room it really has.
  SplitterPlayer->setSizes({MainSizes.PanelWorkWidth, MainSizes.ClientWidth - MainSizes.PanelWorkWidth});
  SplitterTimeLine->setSizes({MainSizes.ClientHeight - MainSizes.TopHeight - MainSizes.TimeLineHeight,
                              MainSizes.TimeLineHeight});
  // QSplitter reports a move after it has happened and offers no veto, so both handlers check the
  // new size afterwards and put the old one back if it is refused.
  connect(SplitterPlayer, &QSplitter::splitterMoved, this, [this] { OnSplitterPlayerMoved(); });
  connect(SplitterTimeLine, &QSplitter::splitterMoved, this, [this] { OnSplitterTimeLineMoved(); });

  FPanelPlayerMinWidth = MainSizes.PanelPlayerMinWidth;
  setMinimumSize(MainSizes.MinWidth, MainSizes.MinHeight);
  resize(MainSizes.ClientWidth, MainSizes.ClientHeight);
  // Comes after the buttons and icons are all created, because it uses every one of them without a
  // null check.
  PanelToolsResize();
}

// Index must lie within MainPageCaptions, 0 to 6. The page has no parent on return and belongs to
// the caller until it is added to a stack or layout.
QWidget* TMainForm::CreatePage(int32_t Index) {
  auto* page = MakePanel(nullptr, "Page");
  page->setObjectName(QStringLiteral("Page%1").arg(Index));
  auto* box = new QVBoxLayout(page);
  box->setContentsMargins(18, 16, 18, 18);
  box->setSpacing(10);
  auto* header = new QLabel(QString::fromUtf16(MainPageCaptions[static_cast<size_t>(Index)]), page);
  header->setObjectName(QStringLiteral("PageHeader"));
  box->addWidget(header);
  auto* zone = MakePanel(page, "PageDropZone");
  auto* zoneBox = new QVBoxLayout(zone);
  zoneBox->setAlignment(Qt::AlignCenter);
  auto* icon = new QLabel(zone);
  icon->setAlignment(Qt::AlignCenter);
  // Pages 5 and 6, the text and clipart properties, have no icon of their own and use number 4,
  // the one for effects.
  const char* art = MainPageIcons[static_cast<size_t>(std::min(Index, 4))];
  icon->setPixmap(QPixmap::fromImage(SkinArt(QString::fromLatin1(art), 64, 64, QColor(0x4A, 0x53, 0x63))));
  zoneBox->addWidget(icon);
  box->addWidget(zone, 1);
  return page;
}

// The page filters run first. Three of them can swallow an event by returning true, and then
// neither the layout rules below nor the base class see it. The rules below return nothing
// themselves, so the event still reaches its widget unless the base class stops it.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  EffectsEventFilter(watched, event);
  TransitionsEventFilter(watched, event);
  if (PicturesEventFilter(watched, event)) return true;
  TitlesEventFilter(watched, event);
  if (ClipartPageEventFilter(watched, event)) return true;
  if (TextPageEventFilter(watched, event)) return true;
  if (watched == PanelTools && event->type() == QEvent::Resize) PanelToolsResize();
  if (watched == TimeLineEx && event->type() == QEvent::Resize) LoadStoryboardSkin();
  // The lanes' header buttons follow the lanes, which move with every layout of the timeline.
  if (watched == TimeLineEx && TimeLineEx && (event->type() == QEvent::Resize || event->type() == QEvent::Paint))
    PlaceLaneSoundButtons();
  // The logo covers the canvas panel, drawn 45 pixels higher than its centre.
  if (watched == PanelPLX && event->type() == QEvent::Resize && ImageLogo)
    ImageLogo->setGeometry(0, -45, PanelPLX->width(), PanelPLX->height() + 45);
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Other changes, such as fonts or palette, reach only the base class. FormResize is called here
  // as well as from resizeEvent because its rules depend on isMaximized(), not on the size alone.
  if (event->type() == QEvent::WindowStateChange) {
    if (isMinimized()) ApplicationEventsMinimize();
    FormResize();
    // A window restored or maximised is the place the next start comes back to; a minimised one
    // keeps the place it had.
    if (!isMinimized() && !FIsFullScreen) SaveSettingsNow();
  }
}

// Brings both splitters back within their limits after a change of the window's size or state,
// then records the result. Does nothing while the program is closing or before PanelWork exists,
// since events can arrive before the layout is built.
void TMainForm::FormResize() {
  if (ProgramClosing || !PanelWork) return;
  MoveToolHints();
  if (isMaximized()) {
    AppLog->LogI(QStringLiteral("FormResize [wsMaximized]"));
    // The primary screen's work area, another screen's whole bounds.
    QScreen* screen = this->screen();
    const bool primary = screen == QGuiApplication::primaryScreen();
    const QRect r = screen ? (primary ? screen->availableGeometry() : screen->geometry()) : geometry();
    // The work area gets 840 parts of a 1920 wide screen: a 2560 wide one gives 1120, a 1366 wide
    // one 598. On narrow screens the minimum width of the panel wins.
    int32_t w = static_cast<int32_t>(Round(r.width() / 1920.0 * 840));
    w = std::max(w, PanelWork->minimumWidth());
    // Maximising only widens the work area: a panel the user has already made wider than its share
    // keeps its width, unless the player would then become too narrow.
    int32_t work = std::max(PanelWork->width(), w);
    const int32_t split = SplitterPlayer->handleWidth();
    if (r.width() - 2 - split - work < FPanelPlayerMinWidth + 5)
      work = r.width() - 2 - split - FPanelPlayerMinWidth - 5;
    if (work != PanelWork->width()) SplitterPlayer->setSizes({work, std::max(0, PanelMain->width() - work - split)});
  }
  // The lock stops the corrections of both splitters, not just the timeline's. The widening for a
  // maximised window above is done regardless.
  if (!FLockResizeTimeLine) {
    const int32_t split = SplitterPlayer->handleWidth();
    const int32_t mainWidth = PanelMain->width();
    int32_t work = PanelWork->width();
    // The player comes first here, but the work area does not go below its own minimum. With a row
    // 900 wide and a work area of 620, the player would have 276, less than 305, so the work area
    // shrinks to 900 - 300 - 4 - 5 = 591.
    if (mainWidth - split - work < FPanelPlayerMinWidth + 5)
      work = std::max(PanelWork->minimumWidth(), mainWidth - FPanelPlayerMinWidth - split - 5);
    if (work != PanelWork->width()) SplitterPlayer->setSizes({work, std::max(0, mainWidth - work - split)});
    const int32_t client = PanelForm->height();
    int32_t time = PanelTimeLine->height();
    // With PanelForm 690 high and the timeline at 300, only 390 remain above it, so the timeline
    // becomes max(690 - 410, 160) = 280. On a very low window the floor wins and the room above
    // falls short of 410.
    if (client - time < MainSizes.AboveTimeLine) {
      const int32_t floor = PanelTimeLine->minimumHeight() > 0 ? PanelTimeLine->minimumHeight() : MainSizes.TimeLineMaxAuto;
      time = std::max(client - MainSizes.AboveTimeLine, floor);
    }
    // The five page buttons always stay visible.
    const int32_t a = PanelMainTop->height() + PanelToolsButton->height() + 5 * ButtonImportFiles->height() +
                      PanelTools_->y();
    // This rule comes last and so overrides the floor chosen above. The room needed is the title
    // panel, the strip over the buttons and five button heights: 40 + 10 + 5 * 75 = 425 at the
    // full sizes.
    if (height() - time < a) time = std::min(height() - a, MainSizes.TimeLineMaxAuto);
    if (time != PanelTimeLine->height())
      SplitterTimeLine->setSizes({std::max(0, client - time - SplitterTimeLine->handleWidth()), time});
  }
  if (sPanelStart && sPanelStart->isVisible())
    sPanelStart->move((width() - sPanelStart->width()) / 2, (height() - sPanelStart->height()) / 2);
  // These are the sizes the splitter handlers return to when they refuse a drag, so they must be
  // stored after all corrections.
  FPanelWorkWidth = PanelWork->width();
  FPanelTimeLineHeight = PanelTimeLine->height();
}

// Only judges and leaves NewSize as it is. In a row 1112 wide with a handle of 4, widths from 380
// to 802 are accepted: at 803 the player would have exactly 305, and the comparison is strict.
void TMainForm::SplitterPlayerCanResize(int32_t& NewSize, bool& Accept) {
  Accept = NewSize >= PanelWork->minimumWidth() &&
           PanelMain->width() - SplitterPlayer->handleWidth() - NewSize > FPanelPlayerMinWidth + 5;
}

// NewSize is the height of the timeline panel, the lower pane. With PanelForm 690 high, heights
// from 160 to 280 are accepted, both ends included.
void TMainForm::SplitterTimeLineCanResize(int32_t& NewSize, bool& Accept) {
  Accept = NewSize >= PanelTimeLine->minimumHeight() && PanelForm->height() - NewSize >= MainSizes.AboveTimeLine;
}

void TMainForm::OnSplitterPlayerMoved() {
  int32_t size = SplitterPlayer->sizes().value(0);
  bool accept = true;
  SplitterPlayerCanResize(size, accept);
  // A refused drag goes back to the last stored width. If none has been stored yet, there is
  // nothing to go back to and the dragged size is kept.
  if (!accept && FPanelWorkWidth > 0) {
    // With its signals blocked, the splitter cannot call this handler again while the old sizes
    // are being put back.
    const QSignalBlocker block(SplitterPlayer);
    SplitterPlayer->setSizes({FPanelWorkWidth, std::max(0, PanelMain->width() - FPanelWorkWidth -
                                                              SplitterPlayer->handleWidth())});
    return;
  }
  FPanelWorkWidth = size;
}

void TMainForm::OnSplitterTimeLineMoved() {
  int32_t size = SplitterTimeLine->sizes().value(1);
  bool accept = true;
  SplitterTimeLineCanResize(size, accept);
  // Same rule as for the player splitter, but the stored value belongs to the second pane, so the
  // upper one gets what is left after the handle.
  if (!accept && FPanelTimeLineHeight > 0) {
    const QSignalBlocker block(SplitterTimeLine);
    SplitterTimeLine->setSizes({std::max(0, PanelForm->height() - FPanelTimeLineHeight -
                                                SplitterTimeLine->handleWidth()),
                                FPanelTimeLineHeight});
    return;
  }
  FPanelTimeLineHeight = size;
}

// Spreads the visible page buttons over PanelTools, at full height if they fit and evenly squeezed
// if not. Runs on each resize of PanelTools, and directly from CreateLayout and FitToWorkArea.
void TMainForm::PanelToolsResize() {
  if (!PanelTools_) return;
  std::vector<TImageButton*> visible;
  // isHidden() tells whether a button was hidden on purpose. isVisible() would be false for all of
  // them while the window is not yet shown, as during CreateLayout.
  for (TImageButton* b : {ButtonImportFiles, ButtonTitles, ButtonLayers, ButtonTransitions, ButtonEffects})
    if (!b->isHidden()) visible.push_back(b);
  const int32_t n = static_cast<int32_t>(visible.size());
  // Also keeps the division by n below from dividing by zero.
  if (n == 0) return;
  const int32_t m = 2 * PanelTools_->y();
  int32_t h;
  // With five buttons of 75 the full height is 375, so a panel of 350 gives 70 each. Integer
  // division may leave a few pixels free at the bottom. A panel no higher than the margins falls
  // to the other branch, so h does not become zero or negative.
  if (PanelTools->height() < m + n * fSectionButtonsHeight && PanelTools->height() > m) {
    PanelTools_->resize(MainSizes.SectionButtonWidth + 2, PanelTools->height() - m);
    h = PanelTools_->height() / n;
  } else {
    PanelTools_->resize(MainSizes.SectionButtonWidth + 2, n * fSectionButtonsHeight);
    h = fSectionButtonsHeight;
  }
  // The offset of icon and text from the top of a button moves up by half of what the button lost.
  // At scale 1 and h = 70 it is 19 - (75 - 70) / 2 = 17, so the text offset is 18 and the third
  // icon stands at 17 + 2 * 70 = 157.
  const int32_t d = static_cast<int32_t>(Trunc(19 / double(ScreenScale))) - (fSectionButtonsHeight - h) / 2;
  int32_t y = 0;
  for (TImageButton* b : visible) {
    b->setGeometry(0, y, MainSizes.SectionButtonWidth, h);
    b->SetOffsetTextY(d + 1);
    y += h;
  }
  const std::array<QLabel*, 5> icons{ImageViewImportFiles, ImageViewTitles, ImageViewLayers, ImageViewTransitions,
                                     ImageViewEffects};
  for (size_t k = 0; k < icons.size(); ++k)
    icons[k]->move((MainSizes.SectionButtonWidth - icons[k]->width()) / 2,
                   d + static_cast<int32_t>(k) * ButtonImportFiles->height());
}

// Fits the fixed heights to a work area H pixels high. What is missing below 740 is taken first
// from the title panel, then from the strip above the page buttons, and last from the buttons. The
// resulting minimum sizes are left in FConstraintsMinWidth and FConstraintsMinHeight.
void TMainForm::FitToWorkArea(int32_t H) {
  // From the sizes as laid out, so that a second call (another screen) starts afresh.
  PanelMainTop->setFixedHeight(MainSizes.TopHeight);
  PanelToolsButton->setFixedHeight(MainSizes.ToolsButtonHeight);
  // Set before the two calls below, which derive the panel height and the full button height from
  // it. A value reduced by an earlier call is thereby dropped.
  fSectionButtonsHeight = static_cast<int32_t>(Round(ScreenScale * 75));
  PanelTools->setFixedHeight(5 * fSectionButtonsHeight);
  PanelToolsResize();
  FConstraintsMinWidth = minimumWidth();
  FConstraintsMinHeight = 740;
  if (H < 740) {
    // For H = 700, d is 40: the title panel gives 2, the strip 8, and the remaining 30 come from
    // the five buttons at 6 each.
    int32_t d = 740 - H;
    PanelMainTop->setFixedHeight(PanelMainTop->height() - 2);
    d -= 2;
    if (d > 0) {
      const int32_t lost = std::min(d, 8);
      const int32_t before = PanelToolsButton->height();
      PanelToolsButton->setFixedHeight(std::max(0, before - lost));
      // Subtracts what the strip really gave up, which can be less than asked for because its
      // height stops at zero.
      d -= before - PanelToolsButton->height();
    }
    if (d > 0) {
      const int32_t q = static_cast<int32_t>(Trunc((PanelTools->height() - 2) / 5.0));
      const int32_t r = static_cast<int32_t>(std::min<int64_t>(Round(d / 5.0), 6));
      // Each button loses at most 6 by r, but at least its excess over q. With buttons of 75, q is
      // Trunc(373 / 5) = 74, so at least one pixel goes even when r rounds to 0.
      const int32_t R = std::max(ButtonImportFiles->height() - q, r);
      const int32_t h = ButtonTitles->height() - R;
      const std::array<TImageButton*, 5> buttons{ButtonImportFiles, ButtonTitles, ButtonLayers, ButtonTransitions,
                                                 ButtonEffects};
      const std::array<QLabel*, 5> icons{ImageViewImportFiles, ImageViewTitles, ImageViewLayers,
                                         ImageViewTransitions, ImageViewEffects};
      for (size_t k = 0; k < buttons.size(); ++k) {
        buttons[k]->resize(buttons[k]->width(), h);
        buttons[k]->SetOffsetTextY(buttons[k]->OffsetTextY() - R);
        // Icon k moves up by R for each of the k buttons above it and by R once more within its
        // own button. With R = 6 the second icon goes from 94 to 82, which is 13 below the new top
        // of its button at 69.
        icons[k]->move(icons[k]->x(), icons[k]->y() - R * static_cast<int32_t>(k + 1));
      }
      // The reduced height becomes the full height for PanelToolsResize, which would otherwise
      // still reckon with the old one.
      fSectionButtonsHeight = h;
    }
    FConstraintsMinHeight = H;
  }
  // Closes PanelTools around the buttons again. The resize event that follows lets
  // PanelToolsResize set their y positions, since the loop above changed only their heights.
  PanelTools->setFixedHeight(5 * ButtonImportFiles->height());
}

// Builds the lines without writing them anywhere. Each monitor adds five lines to the three at the
// top and the one at the end, so two monitors give 14 lines and an empty list gives 4.
QStringList TMainForm::MonitorLogLines(const QList<QRect>& Monitors) {
  QStringList lines{QStringLiteral("Monitors"), QStringLiteral("Count = %1").arg(Monitors.size()),
                    QStringLiteral("_______________________________")};
  for (qsizetype i = 0; i < Monitors.size(); ++i) {
    const QRect& r = Monitors[i];
    lines << QStringLiteral("[%1]").arg(i) << QStringLiteral("Left=%1").arg(r.left())
          << QStringLiteral("Top=%1").arg(r.top()) << QStringLiteral("Width=%1").arg(r.width())
          << QStringLiteral("Height=%1").arg(r.height());
  }
  lines << QStringLiteral("_______________________________");
  return lines;
}

// The version must match the text exactly, so "16.0.1" gives false. Both ends of the run count are
// included: runs 2 to 5 show the icon, the first and the sixth do not.
bool TMainForm::VideoLayersNewIconVisible(const QString& Version, int32_t RunsCount) {
  return Version == QStringLiteral("16.0") && RunsCount >= 2 && RunsCount <= 5;
}
