// The slideshow wizard's window: its frame, the five steps, the refresh every page calls, closing
// and the layout of the steps that are not there yet.
#include "Dialogs/DlgWizardProject/DlgWizardProject.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

#include "controls/FormState.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/NumberEdits.h"
#include "controls/SkinArt.h"
#include "engine/effects/EffectsManager.h"
#include "engine/timeline/TimeLineClasses.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxManagerFolder.h"
#include "plx/PlxUtils.h"
#include "services/tracking/TrackingSDK.h"

int32_t TFormWizardProject::ThumbFrameWidth = 116;
int32_t TFormWizardProject::ThumbFrameHeight = 116;

namespace {

// The step titles, by step.
const QString* const WizardStepTitles[] = {&TxtClipSlideshowAddPhotosAndVideos, &TxtClipSlideshowChooseTitles,
                                           &TxtClipSlideshowAddMusic, &TxtClipSlideshowChooseTransitions,
                                           &TxtClipSlideshowChooseEffect};
// The step pictures, by step (the music step has its own).
const char* const WizardStepIcons[] = {"addfiles", "titles", "music", "transitions", "effects"};

// The tool-tip time of the transition styles' long hints.
constexpr int32_t WizardLongHintPause = 4500;

QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text) {
  auto* L = new QLabel(Text, Parent);
  L->setObjectName(QString::fromLatin1(Name));
  return L;
}

}  // namespace

// Icon and Hint may be empty, which leaves the button without a picture or a tool tip. The text is
// copied before its line breaks are replaced, so the caller's string stays as it was.
QPushButton* TFormWizardProject::NewWizardButton(QWidget* Parent, const char* Name, const QString& Text,
                                                 const QString& Icon, const QString& Hint) {
  // Captions written with Windows line breaks show on two lines.
  auto* B = new QPushButton(QString(Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), Parent);
  B->setObjectName(QString::fromLatin1(Name));
  if (!Icon.isEmpty()) {
    B->setIcon(QIcon(QPixmap::fromImage(SkinArt(Icon, 18, 18, SkinIcon))));
    B->setIconSize(QSize(18, 18));
  }
  if (!Hint.isEmpty()) B->setToolTip(Hint);
  // A QPushButton in a QDialog is auto-default unless told otherwise and takes Enter when focused.
  // Switched off, so that Enter goes to a button made the default by hand, as UpdateComponents
  // does with ButtonAddPhotos1.
  B->setAutoDefault(false);
  return B;
}

// Puts the new panel into cell (0, 0) of PanelClient's grid. Panels made here share that cell and
// lie on top of one another, and UpdateComponents shows the one of the current step. CreateFrame
// must have run before: it makes PanelClient and the QGridLayout that the cast relies on.
QWidget* TFormWizardProject::NewStepPanel(const char* Name) {
  auto* P = new QWidget(PanelClient);
  P->setObjectName(QString::fromLatin1(Name));
  static_cast<QGridLayout*>(PanelClient->layout())->addWidget(P, 0, 0);
  return P;
}

// The order matters: the frame comes first because the pages hang their panels into it,
// UpdateComponents runs after the five pages because it reaches into their controls, and the event
// filters come last so that findChildren meets the controls made here. Host may be null; the calls
// on it check for that.
TFormWizardProject::TFormWizardProject(IWizardProjectHost* Host, TProjectSplicer* Editor, TTimeLineEx* TimeLine,
                                       QWidget* Owner)
    : QDialog(Owner), FHost(Host), FEditor(Editor), FTimeLine(TimeLine) {
  setObjectName(QStringLiteral("FormWizardProject"));
  setWindowTitle(QStringLiteral("Создание нового проекта"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(849, 605);

  // The state of creation.
  FCropFlag = false;
  FClose = false;
  // Kept so that ButtonNextClick and done can set the earlier tool-tip time again after the
  // transitions step has changed it.
  FOldHintHidePause = FHintHidePause;
  // The slideshow's shape, its effects and its empty lists.
  FRatio = TPoint(16, 9);
  ManagerEffects = std::make_unique<TVideoEffectsManager>();
  FNameNoEffects = AppPath + QStringLiteral("Data/Presets/No_Effects.eff");
  FileItems.clear();
  BrowserTimePanels.clear();
  TempTrackList = std::make_unique<TTrackList>();
  TempTrackList->Clear(true, false);

  CreateFrame();
  CreateFilesPage();
  CreateTitlesPage();
  CreateMusicPage();
  CreateTransitionsPage();
  CreateEffectsPage();

  // The files step is active; only its panel shows.
  PageControl->setCurrentIndex(stFiles);
  PanelTitles->hide();
  AdjustThumbnailSpacing(BrowserFiles);
  UpdateComponents();
  UpdateCropButtonPos();
  // No titles yet.
  BgnTitleLayersData.clear();
  EndTitleLayersData.clear();
  BgnTitleEffectData.clear();
  EndTitleEffectData.clear();
  TempPath1.clear();
  TempPath2.clear();
  // The title size fits the 16:9 shape set above: 1920 * 9 / 16 = 1080.
  TitleWidth = 1920;
  TitleHeight = 1080;
  // Two working folders for the titles below the private temporary folder, listed with the layer
  // engine's temporary folders. Each is made at once, so that the two differ and no other window's
  // folder can later take a name that the wizard deletes when it goes.
  const QString Base = PlxDiskFolder(PlxGetTempFolder()) + QStringLiteral("VLM Software/TessaroMEDIA/");
  for (QString* Folder : {&FSlideTemplatesFolder1, &FSlideTemplatesFolder2}) {
    const QString Unique = PlxMakeUniqueFolderName(Base, QStringLiteral("SLIDETemplates"));
    // A folder that cannot be made leaves its member empty and unlisted, and the destructor skips
    // it; the wizard opens all the same.
    if (!QDir().mkpath(Unique)) continue;
    *Folder = PlxDiskFolder(Unique);
    if (PlxManager) PlxManager->AddTempFolder(*Folder);
  }
  // No transition set read yet.
  FTransitionIndex = 0;
  ArrTransition.clear();
  // The effect categories (their page is not there yet).
  ManagerEffects->LoadPresetCategoryes();

  // UpdateComponents has already run once, but before the window could show, so it gave no button
  // the focus. This timer repeats it 100 ms after the start, when the event loop runs and the
  // window is normally visible.
  TimerUpdateComponents = new TTimer(this);
  TimerUpdateComponents->SetInterval(100);
  TimerUpdateComponents->OnTimer = [this](TObject*) { TimerUpdateComponentsTimer(); };
  TimerUpdateComponents->SetEnabled(true);

  // The tool tips of the window's controls show for the window's own time.
  for (QWidget* W : findChildren<QWidget*>()) W->installEventFilter(this);
}

TFormWizardProject::~TFormWizardProject() {
  TempTrackList.reset();
  FileItems.clear();
  // Only the wizard's own working folders go: those of other windows stay.
  for (QString* Folder : {&FSlideTemplatesFolder1, &FSlideTemplatesFolder2}) {
    // An empty path makes QDir stand for the program's current folder, so without this check
    // removeRecursively would delete that folder's contents when a working folder could not be
    // made.
    if (Folder->isEmpty()) continue;
    if (PlxManager) PlxManager->RemoveTempFolder(*Folder);
    QDir(*Folder).removeRecursively();
    Folder->clear();
  }
  FirstBMP.reset();
  SecondBMP.reset();
  ArrTransition.clear();
  ManagerEffects.reset();
}

// Stacks PanelTop, PanelClient and PanelBottom without gaps. Of the window's fixed height of 605
// the two bars take 58 and 56, which leaves 605 - 58 - 56 = 491 for the steps. PageControl is not
// put into the column: its current index serves as the step number.
void TFormWizardProject::CreateFrame() {
  auto* Column = new QVBoxLayout(this);
  Column->setContentsMargins(0, 0, 0, 0);
  Column->setSpacing(0);

  // The step counter: never shown.
  PageControl = new QStackedWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  PageFiles = new QWidget(PageControl);
  PageTitles = new QWidget(PageControl);
  PageMusic = new QWidget(PageControl);
  PageTransitions = new QWidget(PageControl);
  PageEffects = new QWidget(PageControl);
  const char* SheetNames[] = {"PageFiles", "PageTitles", "PageMusic", "PageTransitions", "PageEffects"};
  int32_t Sheet = 0;
  // The order of adding gives the pages their indexes 0 to 4. It must agree with the st constants,
  // SheetNames, WizardStepTitles and WizardStepIcons, or a step would show another step's title
  // and picture.
  for (QWidget* P : {PageFiles, PageTitles, PageMusic, PageTransitions, PageEffects}) {
    P->setObjectName(QString::fromLatin1(SheetNames[Sheet++]));
    PageControl->addWidget(P);
  }
  PageControl->hide();

  PanelTop = new QWidget(this);
  PanelTop->setObjectName(QStringLiteral("PanelTop"));
  PanelTop->setFixedHeight(58);
  auto* Top = new QHBoxLayout(PanelTop);
  Top->setContentsMargins(16, 8, 16, 8);
  Top->setSpacing(10);
  ImagePage = NewLabel(PanelTop, "ImagePage", QString());
  ImagePage->setFixedSize(32, 32);
  LabelPage = NewLabel(PanelTop, "LabelPage", QString());
  QFont Head = LabelPage->font();
  Head.setBold(true);
  Head.setPixelSize(18);
  LabelPage->setFont(Head);
  LabelProjectDuration = NewLabel(PanelTop, "LabelProjectDuration", QStringLiteral("Общая длительность проекта с переходами:"));
  ButtonSkip = NewWizardButton(PanelTop, "ButtonSkip", QStringLiteral("Пропустить"));
  Top->addWidget(ImagePage);
  Top->addWidget(LabelPage);
  Top->addStretch(1);
  Top->addWidget(LabelProjectDuration);
  Top->addWidget(ButtonSkip);
  Column->addWidget(PanelTop);

  PanelClient = new QWidget(this);
  PanelClient->setObjectName(QStringLiteral("PanelClient"));
  // Made with PanelClient as its parent, the grid becomes that widget's layout by itself; the next
  // line and NewStepPanel reach it through layout().
  new QGridLayout(PanelClient);
  PanelClient->layout()->setContentsMargins(0, 0, 0, 0);
  Column->addWidget(PanelClient, 1);

  PanelBottom = new QWidget(this);
  PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
  PanelBottom->setFixedHeight(56);
  auto* Bottom = new QHBoxLayout(PanelBottom);
  Bottom->setContentsMargins(16, 10, 16, 10);
  Bottom->setSpacing(8);
  ButtonClose = NewWizardButton(PanelBottom, "ButtonClose", QStringLiteral("Отменить"));
  ButtonBack = NewWizardButton(PanelBottom, "ButtonBack", QStringLiteral("Назад"), QStringLiteral("arrowleft"));
  ButtonNext = NewWizardButton(PanelBottom, "ButtonNext", QStringLiteral("Далее"), QStringLiteral("arrowright"));
  ButtonNext->setLayoutDirection(Qt::RightToLeft);
  ButtonFinish = NewWizardButton(PanelBottom, "ButtonFinish", QStringLiteral("ГОТОВО"), QStringLiteral("check"));
  Bottom->addWidget(ButtonClose);
  Bottom->addStretch(1);
  Bottom->addWidget(ButtonBack);
  Bottom->addWidget(ButtonNext);
  Bottom->addWidget(ButtonFinish);
  Column->addWidget(PanelBottom);

  // Result 2 marks a cancel by this button; done treats it apart from the 1 of a finished wizard.
  connect(ButtonClose, &QPushButton::clicked, this, [this] { done(2); });
  // One handler serves the three buttons: ButtonNextClick goes by the current step and not by the
  // button pressed, so skipping a step and going on are the same move.
  for (QPushButton* B : {ButtonNext, ButtonFinish, ButtonSkip})
    connect(B, &QPushButton::clicked, this, [this] { ButtonNextClick(); });
  connect(ButtonBack, &QPushButton::clicked, this, [this] { ButtonBackClick(); });
}

void TFormWizardProject::CreateTitlesPage() {
  PanelTitles = NewStepPanel("PanelTitles");
  auto* Row = new QHBoxLayout(PanelTitles);
  Row->setContentsMargins(24, 16, 24, 16);
  Row->setSpacing(24);
  // The empty-title picture both halves show while there is no title.
  QImage Empty(360, 203, QImage::Format_ARGB32);
  // 360 x 203 is 16:9 rounded up: 360 * 9 / 16 = 202.5. The 64 pixel icon is centred at ((360 -
  // 64) / 2, (203 - 64) / 2) = (148, 69).
  Empty.fill(SkinPanelDark);
  {
    QPainter P(&Empty);
    P.drawImage(QPoint((Empty.width() - 64) / 2, (Empty.height() - 64) / 2), SkinArt(QStringLiteral("titles"), 64, 64, SkinDisabled));
  }
  // One row describes one half. The double pointers hold the addresses of the form's members, so
  // the loop below both makes a control and stores it where UpdateComponents finds it.
  struct THalf {
    const char* Panel;
    const char* Caption;
    QLabel** Picture;
    const char* PictureName;
    TImageButton** Add;
    const char* AddName;
    const char* AddHint;
    TImageButton** Edit;
    const char* EditName;
    const char* EditHint;
    TImageButton** Del;
    const char* DelName;
    const char* DelHint;
    TsVxDecimalSpinEdit** Dur;
    const char* DurName;
  };
  const THalf Halves[] = {
      {"PanelTitleBgn", "Начальные титры", &FirstSlideShow, "FirstSlideShow", &ButtonAddTitleBgn, "ButtonAddTitleBgn",
       "Добавить начальные титры", &ButtonEditTitleBgn, "ButtonEditTitleBgn", "Редактировать начальные титры",
       &ButtonDelTitleBgn, "ButtonDelTitleBgn", "Удалить титры в начале", &EditTitleBgnDur, "EditTitleBgnDur"},
      {"PanelTitleEnd", "Финальные титры", &SecondSlideShow, "SecondSlideShow", &ButtonAddTitleEnd, "ButtonAddTitleEnd",
       "Добавить финальные титры", &ButtonEditTitleEnd, "ButtonEditTitleEnd", "Редактировать финальные титры",
       &ButtonDelTitleEnd, "ButtonDelTitleEnd", "Удалить титры в конце", &EditTitleEndDur, "EditTitleEndDur"}};
  for (const THalf& H : Halves) {
    auto* Half = new QWidget(PanelTitles);
    Half->setObjectName(QString::fromLatin1(H.Panel));
    auto* Col = new QVBoxLayout(Half);
    Col->setContentsMargins(0, 0, 0, 0);
    Col->setSpacing(8);
    auto* Head = new QHBoxLayout;
    auto* Caption = NewLabel(Half, "LabelTitle", QString::fromUtf8(H.Caption));
    Head->addWidget(Caption);
    Head->addStretch(1);
    *H.Del = NewSkinIconButton(Half, H.DelName, QStringLiteral("delete"), 28, 0, QString::fromUtf8(H.DelHint));
    Head->addWidget(*H.Del);
    Col->addLayout(Head);
    *H.Picture = NewLabel(Half, H.PictureName, QString());
    (*H.Picture)->setFixedSize(Empty.size());
    (*H.Picture)->setPixmap(QPixmap::fromImage(Empty));
    // The add and edit buttons are children of the picture label and stand in no layout, so they
    // are placed by hand. The add button is centred at ((360 - 40) / 2, (203 - 40) / 2) = (160,
    // 81); the edit button, 44 wide, goes to (312, 155), 4 pixels from the right and bottom edges.
    Col->addWidget(*H.Picture);
    *H.Add = NewSkinIconButton(*H.Picture, H.AddName, QStringLiteral("addfiles"), 40, 0, QString::fromUtf8(H.AddHint));
    (*H.Add)->move((Empty.width() - 40) / 2, (Empty.height() - 40) / 2);
    *H.Edit = NewSkinIconButton(*H.Picture, H.EditName, QStringLiteral("edit"), 44, 0, QString::fromUtf8(H.EditHint));
    (*H.Edit)->move(Empty.width() - 48, Empty.height() - 48);
    (*H.Edit)->hide();
    auto* Bottom = new QHBoxLayout;
    // The length is in seconds: from 0.5 up to 10800, which is 3 hours, and 7 to begin with.
    Bottom->addWidget(NewLabel(Half, "LabelDuration", QStringLiteral("Длительность:")));
    *H.Dur = new TsVxDecimalSpinEdit(Half);
    (*H.Dur)->setObjectName(QString::fromLatin1(H.DurName));
    (*H.Dur)->SetDecimalPlaces(2);
    (*H.Dur)->SetMinValue(0.5);
    (*H.Dur)->SetMaxValue(10800);
    (*H.Dur)->SetIncrement(1);
    (*H.Dur)->SetValue(7);
    Bottom->addWidget(*H.Dur);
    Bottom->addWidget(NewLabel(Half, "LabelSeconds", QStringLiteral("сек.")));
    Bottom->addStretch(1);
    Col->addLayout(Bottom);
    Col->addStretch(1);
    Row->addWidget(Half);
  }
  // Not there yet: every control of the step is greyed.
  for (QWidget* W : PanelTitles->findChildren<QWidget*>()) W->setEnabled(false);
}

void TFormWizardProject::CreateMusicPage() {
  PanelClientMusic = NewStepPanel("PanelClientMusic");
  auto* Col = new QVBoxLayout(PanelClientMusic);
  Col->setContentsMargins(24, 16, 24, 12);
  Col->setSpacing(8);
  PanelBoxMusic = new QWidget(PanelClientMusic);
  PanelBoxMusic->setObjectName(QStringLiteral("PanelBoxMusic"));
  auto* Box = new QVBoxLayout(PanelBoxMusic);
  // Together with the stretch after the buttons this keeps the pair in the middle of the box while
  // ListBoxMusic is hidden.
  Box->addStretch(1);
  ButtonMusicLibrary = NewWizardButton(PanelBoxMusic, "ButtonMusicLibrary", QStringLiteral("Коллекция музыки"), QStringLiteral("music"));
  ButtonAddMusicFromFile =
      NewWizardButton(PanelBoxMusic, "ButtonAddMusicFromFile", QStringLiteral("Добавить музыку из файла"), QStringLiteral("folder"));
  Box->addWidget(ButtonMusicLibrary, 0, Qt::AlignHCenter);
  Box->addWidget(ButtonAddMusicFromFile, 0, Qt::AlignHCenter);
  Box->addStretch(1);
  ListBoxMusic = new QListWidget(PanelBoxMusic);
  ListBoxMusic->setObjectName(QStringLiteral("ListBoxMusic"));
  ListBoxMusic->hide();
  Box->addWidget(ListBoxMusic);
  Col->addWidget(PanelBoxMusic, 1);
  auto* Tools = new QHBoxLayout;
  ButtonMusicFaders = NewWizardButton(PanelClientMusic, "ButtonMusicFaders", QStringLiteral("Громкость и эффекты"), QStringLiteral("volume"));
  ButtonDeleteMusic = NewWizardButton(PanelClientMusic, "ButtonDeleteMusic", QString(), QStringLiteral("delete"), QStringLiteral("Удалить музыку"));
  ButtonGoTop = NewWizardButton(PanelClientMusic, "ButtonGoTop", QString(), QStringLiteral("arrowleft"), QStringLiteral("Переместить выше"));
  ButtonGoBottom = NewWizardButton(PanelClientMusic, "ButtonGoBottom", QString(), QStringLiteral("arrowright"), QStringLiteral("Переместить ниже"));
  ButtonClearMusic = NewWizardButton(PanelClientMusic, "ButtonClearMusic", QStringLiteral("Очистить"), QString(), QStringLiteral("Очистить музыку"));
  for (QPushButton* B : {ButtonMusicFaders, ButtonDeleteMusic, ButtonGoTop, ButtonGoBottom, ButtonClearMusic}) Tools->addWidget(B);
  Tools->addStretch(1);
  Col->addLayout(Tools);
  LabelMusicTime1 = NewLabel(PanelClientMusic, "LabelMusicTime1", QString());
  LabelMusicTime2 = NewLabel(PanelClientMusic, "LabelMusicTime2", QString());
  auto* Times = new QHBoxLayout;
  Times->addWidget(LabelMusicTime1);
  Times->addStretch(1);
  Times->addWidget(LabelMusicTime2);
  Col->addLayout(Times);
  // Not there yet: the music controls are greyed; the length labels stay readable.
  for (QWidget* W : {static_cast<QWidget*>(ButtonMusicLibrary), static_cast<QWidget*>(ButtonAddMusicFromFile),
                     static_cast<QWidget*>(ListBoxMusic), static_cast<QWidget*>(ButtonMusicFaders),
                     static_cast<QWidget*>(ButtonDeleteMusic), static_cast<QWidget*>(ButtonGoTop),
                     static_cast<QWidget*>(ButtonGoBottom), static_cast<QWidget*>(ButtonClearMusic)})
    W->setEnabled(false);
  PanelClientMusic->hide();
}

void TFormWizardProject::CreateEffectsPage() {
  PanelPageEffects = NewStepPanel("PanelPageEffects");
  auto* Row = new QHBoxLayout(PanelPageEffects);
  Row->setContentsMargins(16, 12, 16, 12);
  Row->setSpacing(12);
  auto* Left = new QVBoxLayout;
  BtnCategoryList = NewWizardButton(PanelPageEffects, "BtnCategoryList", QStringLiteral("Категория 1"));
  Left->addWidget(BtnCategoryList);
  // Must exist before the first UpdateComponents, which adjusts this grid's spacing at each call,
  // whatever the step.
  BrowserEffects = new TImageEnMView(PanelPageEffects);
  BrowserEffects->setObjectName(QStringLiteral("BrowserEffects"));
  BrowserEffects->SetThumbWidth(120);
  BrowserEffects->SetThumbHeight(90);
  BrowserEffects->SetSelectionWidth(3);
  BrowserEffects->SetShowText(false);
  BrowserEffects->SetBackground(SkinTColor(SkinPanelDark));
  BrowserEffects->SetThumbnailsBackground(SkinTColor(SkinPanel));
  Left->addWidget(BrowserEffects, 1);
  Row->addLayout(Left, 1);
  PanelPlayer = new QWidget(PanelPageEffects);
  PanelPlayer->setObjectName(QStringLiteral("PanelPlayer"));
  PanelPlayer->setFixedWidth(400);
  auto* Player = new QVBoxLayout(PanelPlayer);
  auto* PanelPLX = new QWidget(PanelPlayer);
  PanelPLX->setObjectName(QStringLiteral("PanelPLX"));
  // A 16:9 picture across the panel's width: 400 * 9 / 16 = 225.
  PanelPLX->setFixedSize(400, 225);
  Player->addWidget(PanelPLX);
  Player->addStretch(1);
  Row->addWidget(PanelPlayer);
  // Not there yet: every control of the step is greyed.
  for (QWidget* W : PanelPageEffects->findChildren<QWidget*>()) W->setEnabled(false);
  PanelPageEffects->hide();
}

// The step is read from the hidden PageControl each time, so changing its index is what moves the
// wizard; the window follows at the next UpdateComponents.
int32_t TFormWizardProject::ActivePageIndex() const { return PageControl->currentIndex(); }

// Counts nested locks: the first switches painting off and the last release switches it on again.
// Two locks and one release leave the count at 1 and painting off. A release without a lock does
// nothing, so the count cannot fall below 0.
void TFormWizardProject::LockWindowUpdate(bool Lock) {
  if (Lock) {
    if (FUpdateLock++ == 0) setUpdatesEnabled(false);
  } else if (FUpdateLock > 0 && --FUpdateLock == 0) {
    setUpdatesEnabled(true);
  }
}

void TFormWizardProject::ShowStep(int32_t Step) {
  // Both tables hold one entry for each step; the check keeps an index of -1 (a stack without
  // pages) and anything past the effects step from reading outside them.
  if (Step < 0 || Step > stEffects) return;
  ImagePage->setPixmap(QPixmap::fromImage(SkinArt(QString::fromLatin1(WizardStepIcons[Step]), 32, 32, SkinAccent)));
  // The table holds pointers to the titles, so the text is read now and not when the table was set
  // up.
  LabelPage->setText(*WizardStepTitles[Step]);
}

// Sets the buttons, panels and tools from the present state: the step, the files, the selection
// and the two title pictures. It keeps nothing from an earlier call, so it can be repeated freely,
// and it has to be called after one of these changes for the window to follow.
void TFormWizardProject::UpdateComponents() {
  LockWindowUpdate(true);
  // Its destructor takes the lock off on each way out, an exception included; otherwise the window
  // would stay unpainted.
  struct TUnlock {
    TFormWizardProject* F;
    ~TUnlock() { F->LockWindowUpdate(false); }
  } Unlock{this};
  const int32_t Step = ActivePageIndex();
  const int32_t Count = BrowserFiles->ImageCount();
  // The buttons: "ГОТОВО" on the last step, "Далее" elsewhere, "Назад" after the first.
  ButtonBack->setEnabled(Step >= 1);
  ButtonFinish->setVisible(Step == stEffects);
  // isVisibleTo tells whether the button would show along with the window. isVisible would be
  // false while the window itself is still hidden, as in the call from the constructor, and could
  // not tell the two buttons' states apart.
  ButtonNext->setVisible(!ButtonFinish->isVisibleTo(this));
  // The files step goes on only with a file.
  if (Step == stFiles) ButtonNext->setEnabled(Count > 0);
  else ButtonNext->setEnabled(true);
  // The step's panel shows, the others hide.
  LabelProjectDuration->setVisible(Step == stFiles);
  PanelPageFiles->setVisible(Step == stFiles);
  if (Step == stFiles && Count == 0) {
    // With no file yet, Enter leads to adding some, while ButtonNext is greyed.
    ButtonAddPhotos1->setDefault(true);
    if (isVisible()) ButtonAddPhotos1->setFocus();
  }
  PanelTitles->setVisible(Step == stTitles);
  PanelClientMusic->setVisible(Step == stMusic);
  PanelTransitions->setVisible(Step == stTransitions);
  PanelPageEffects->setVisible(Step == stEffects);
  PageControl->hide();
  // "Пропустить" on the steps between the files and the effects.
  ButtonSkip->setVisible(Step >= stTitles && Step <= stTransitions);
  ShowStep(Step);
  if (Step == stTitles) {
    // The title controls follow the titles (the step is greyed while it is not there yet).
    ButtonDelTitleBgn->setEnabled(false);
    ButtonDelTitleEnd->setEnabled(false);
    EditTitleBgnDur->setEnabled(false);
    EditTitleEndDur->setEnabled(false);
    ButtonEditTitleBgn->setVisible(FirstBMP != nullptr);
    ButtonEditTitleEnd->setVisible(SecondBMP != nullptr);
  } else if (Step == stMusic) {
    UpdateProjectDuration();
  }
  // The files step's tools follow the files and the selection.
  if (Step == stFiles) {
    LabelEmptyPhotos->setVisible(Count == 0);
    const int32_t Selected = int32_t(BrowserFiles->MultiSelectedImages().size());
    ButtonDelPhotos->setEnabled(Selected > 0);
    ButtonClearPhotos->setEnabled(Count > 0);
    // The menu items copy the state of the buttons set just above, so both ways to a command
    // agree; the buttons have to come first.
    ItemDelPhotos->setEnabled(ButtonDelPhotos->isEnabled());
    ItemClearPhotos->setEnabled(ButtonClearPhotos->isEnabled());
    ButtonRandom->setEnabled(Count >= 2);
    UpdateMoveButtons();
    UpdateCropButtonPos();
    UpdateProjectDuration();
  }
  // The effects step's preview is not there yet.
  AdjustThumbnailSpacing(BrowserEffects);
}

void TFormWizardProject::TimerUpdateComponentsTimer() {
  // A TTimer goes on firing until it is switched off; stopping it first makes this a single
  // refresh.
  TimerUpdateComponents->SetEnabled(false);
  UpdateComponents();
}

void TFormWizardProject::ButtonNextClick() {
  const int32_t Step = ActivePageIndex();
  if (Step == stFiles) {
    if (BrowserFiles->ImageCount() < 1) return;
  } else if (Step == stEffects) {
    done(1);
    return;
  }
  // The index goes first: UpdateComponents and the hint time below read the step from it. From the
  // music step, index 2, it becomes 3, the transitions, and tool tips get 4500 ms; going on from
  // there sets the earlier time again.
  PageControl->setCurrentIndex(Step + 1);
  UpdateComponents();
  // The transition styles' long hints stay readable.
  SetHintHidePause(ActivePageIndex() == stTransitions ? WizardLongHintPause : FOldHintHidePause);
}

void TFormWizardProject::ButtonBackClick() {
  const int32_t Step = ActivePageIndex();
  if (Step <= stFiles) return;
  PageControl->setCurrentIndex(Step - 1);
  UpdateComponents();
}

void TFormWizardProject::SendUsageReport() {
  if (FHost) FHost->SendProjectUsageEvent();
}

// QDialog's accept and reject end here too, so the tool-tip time is put back whichever of them
// closes the dialog.
void TFormWizardProject::done(int Result) {
  FClose = true;
  SetHintHidePause(FOldHintHidePause);
  // A finished wizard (result 1) skips this block. Without a host neither the usage report nor the
  // tracking event is sent.
  if (Result == 2 && FHost) {
    SendUsageReport();
    TTrackingAPI::SendEvent(QStringLiteral("FnFastVideo"), QStringLiteral("CancelDialog"));
    FHost->SetTrkTpPrj(1);
    FHost->SetTrkPrjSave(false);
    FHost->SetTrkVideoCreate(false);
  }
  // Comes last because it hides the dialog and emits its signals; FClose, the tool-tip time and
  // the host's values are set by then.
  QDialog::done(Result);
}

// The constructor installs this filter on the controls that exist at its end; a control made later
// gets the window's tool-tip time only if the filter is installed on it as well.
bool TFormWizardProject::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::ToolTip) {
    auto* W = qobject_cast<QWidget*>(Watched);
    if (W && !W->toolTip().isEmpty()) {
      // The last argument is the display time; without it QToolTip picks one by the length of the
      // text. Returning true then keeps Qt from showing the tip a second time in its own way. A
      // widget with no tip text falls through to Qt's handling.
      QToolTip::showText(static_cast<QHelpEvent*>(Event)->globalPos(), W->toolTip(), W, QRect(), FHintHidePause);
      return true;
    }
  }
  if (Watched == PanelTransitions_ && Event->type() == QEvent::Resize) PanelTransitions_Resize();
  // The viewport's own resize: the grid's comes before the viewport has its new size.
  if (BrowserFiles && Watched == BrowserFiles->viewport() && Event->type() == QEvent::Resize) {
    AdjustThumbnailSpacing(BrowserFiles);
    LabelEmptyPhotos->setGeometry(BrowserFiles->viewport()->rect());
    UpdateCropButtonPos();
  }
  // The resize events handled above are passed on as well: returning true for them would keep the
  // controls from seeing their own resize.
  return QDialog::eventFilter(Watched, Event);
}
