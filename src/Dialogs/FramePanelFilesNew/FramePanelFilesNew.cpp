/*
 * Builds the media panel and switches it between five pages: the start page, the project's files,
 * two libraries and a microphone recorder. The hidden list FilesMainMenu holds the current page as
 * its row, and PanelFilesRefr turns that row into visible panels, stopped players and tab states,
 * so code that changes the row must call it afterwards. FOldMenuIndex remembers where the
 * libraries' Back leads. Resize events caught by an event filter drive the hand-made fitting of
 * tabs, buttons and fonts. Files added to the project go into the editor's own list first, and the
 * thumbnail grid is rebuilt from there.
 */
#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"

#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QPixmap>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "Dialogs/FrameAddFootages/FrameAddFootages.h"
#include "Dialogs/FrameAddSounds/FrameAddSounds.h"
#include "Dialogs/FrameAudioRecord/FrameAudioRecord.h"
#include "Dialogs/FrameProjectFiles/FrameProjectFiles.h"
#include "engine/preview/FrameFootagePlayer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageEnMView.h"
#include "controls/SkinArt.h"
#include "foundation/Utils.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxCollection.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

namespace {

// Design sizes of the tab bar and the action row.
constexpr int32_t PfTabBarHeight = 44;
constexpr int32_t PfTabHeight = 30;
constexpr int32_t PfTabSeparator = 2;
constexpr int32_t PfTabIcon = 18;
// Both row heights leave room round their buttons: 107 holds a 91 high button with 8 above and
// below, 74 holds a 60 high one with 7.
constexpr int32_t PfRowHeight = 107;
constexpr int32_t PfRowCompactHeight = 74;
// The least height that must remain for the page under the tab bar and a full row; below it the
// row turns compact.
constexpr int32_t PfRowRoomNeeded = 220;
constexpr int32_t PfActionWidth = 125, PfActionHeight = 91;
constexpr int32_t PfActionCompactWidth = 70, PfActionCompactHeight = 60;

// The window's update lock for one page switch, given back on every way out.
class PfTPanelUpdateLock {
public:
  // A null window gives the lock back, so the object must live until the last panel has been
  // changed.
  explicit PfTPanelUpdateLock(QWidget* Window) { LockWindowUpdateNested(Window); }
  ~PfTPanelUpdateLock() { LockWindowUpdateNested(nullptr); }
};

// The full caption is also kept as a property, because PanelAddFilesTopResize blanks the button's
// text when the bar is too narrow and later needs the caption again.
QPushButton* PfMakeTab(QWidget* Parent, const char* Name, const QString& Caption, const QString& Icon) {
  auto* B = new QPushButton(Caption, Parent);
  B->setObjectName(QLatin1String(Name));
  B->setCheckable(true);
  B->setCursor(Qt::PointingHandCursor);
  B->setIcon(QIcon(QPixmap::fromImage(SkinArt(Icon, PfTabIcon, PfTabIcon, SkinIcon))));
  B->setIconSize(QSize(PfTabIcon, PfTabIcon));
  B->setProperty("caption", Caption);
  return B;
}

// The hint matters most in the compact row, where the button shows its icon without the text. A
// line break in Text is kept, and each line is measured by itself when the font is fitted.
QToolButton* PfMakeAction(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint,
                        const QString& Icon) {
  auto* B = new QToolButton(Parent);
  B->setObjectName(QLatin1String(Name));
  B->setText(Text);
  B->setToolTip(Hint);
  B->setIcon(QIcon(QPixmap::fromImage(SkinArt(Icon, 28, 28, SkinIcon))));
  B->setIconSize(QSize(28, 28));
  B->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  B->setCursor(Qt::PointingHandCursor);
  B->setFixedSize(PfActionWidth, PfActionHeight);
  return B;
}

// The width a tab's caption needs in bold: a caption of two words is measured by its longer part.
int32_t PfCaptionWidth(const QPushButton* Tab) {
  // Measured in bold whatever the tab's present state, so that a tab's width does not change when
  // it becomes the current one.
  QFont F = Tab->font();
  F.setBold(true);
  const QFontMetrics M(F);
  QString C = Tab->property("caption").toString();
  // The split is at the first blank. In "Мои файлы" the blank is at 3, not above 9 / 2 = 4, so the
  // part after it, "файлы", is measured; a caption without a blank is measured whole.
  if (const int32_t Blank = int32_t(C.indexOf(QLatin1Char(' '))); Blank >= 0)
    C = Blank > C.size() / 2 ? C.left(Blank) : C.mid(Blank + 1);
  return M.horizontalAdvance(C);
}

// The look's style sheet names the font size of every widget: a fitted size goes the same way.
void PfSetFontSize(QWidget* W, qreal Size) {
  // The sheet text doubles as the record of the last size set: an equal one returns early, which
  // spares a restyle on each resize step. Setting it replaces any other sheet the widget itself
  // had, so the widgets fitted here must not carry their own.
  const QString Sheet = QStringLiteral("font-size: %1pt;").arg(Size);
  if (W->styleSheet() == Sheet) return;
  W->setStyleSheet(Sheet);
  QFont F = W->font();
  F.setPointSizeF(Size);
  W->setFont(F);
}

}  // namespace

// Host may be null: the two libraries are then not made, and the other methods test their pointers
// before use. The project files' frame is made in either case and is used without a test.
TFramePanelFilesNew::TFramePanelFilesNew(IMediaPanelHost* Host, QWidget* Parent) : QWidget(Parent), FHost(Host) {
  setObjectName(QStringLiteral("FramePanelFilesNew"));
  auto* Box = new QVBoxLayout(this);
  Box->setContentsMargins(0, 0, 0, 0);
  PanelFiles = new QWidget(this);
  PanelFiles->setObjectName(QStringLiteral("PanelFiles"));
  auto* FilesBox = new QVBoxLayout(PanelFiles);
  FilesBox->setContentsMargins(0, 0, 0, 0);
  // The page takes the height the window gives it: the action row turns compact instead of the
  // page pushing the timeline down.
  FilesBox->setSizeConstraint(QLayout::SetNoConstraint);

  // The pages' list: one row per page, never shown; its row is the current page.
  FilesMainMenu = new QListWidget(this);
  FilesMainMenu->setObjectName(QStringLiteral("FilesMainMenu"));
  // The rows must stand in the order of the pg constants, since Page() returns the row number
  // itself and it is compared with them.
  FilesMainMenu->addItems({QStringLiteral("Добавить файлы"), QStringLiteral("Мои файлы"), QStringLiteral("Видеофоны"),
                           QStringLiteral("Звуковые эффекты"), QStringLiteral("Запись с микрофона")});
  FilesMainMenu->hide();

  // The tab bar.
  PanelAddFilesTop = new QWidget(PanelFiles);
  PanelAddFilesTop->setObjectName(QStringLiteral("PanelAddFilesTop"));
  // The bar has no layout: its tabs are placed by PanelAddFilesTopResize, and a new tab must be
  // added to the lists there and in PanelFilesRefr.
  PanelAddFilesTop->setFixedHeight(PfTabBarHeight);
  ButtonFiles = PfMakeTab(PanelAddFilesTop, "ButtonFiles", QStringLiteral("Файлы"), QStringLiteral("files"));
  ButtonAddFootages = PfMakeTab(PanelAddFilesTop, "ButtonAddFootages", QStringLiteral("Видеофоны"), QStringLiteral("film"));
  ButtonAddSound = PfMakeTab(PanelAddFilesTop, "ButtonAddSound", QStringLiteral("Звуки"), QStringLiteral("music"));
  ButtonMicRecord = PfMakeTab(PanelAddFilesTop, "ButtonMicRecord", QStringLiteral("Звукозапись"), QStringLiteral("mic"));
  connect(ButtonFiles, &QPushButton::clicked, this, [this] { ButtonFilesClick(); });
  connect(ButtonAddFootages, &QPushButton::clicked, this, [this] { ButtonAddFootagesClick(); });
  connect(ButtonAddSound, &QPushButton::clicked, this, [this] { ButtonAddSoundClick(); });
  connect(ButtonMicRecord, &QPushButton::clicked, this, [this] { ButtonMicRecordClick(); });
  FilesBox->addWidget(PanelAddFilesTop);

  // The start page: a drop area with the file dialog's button and a hint.
  PanelAddFiles = new QWidget(PanelFiles);
  PanelAddFiles->setObjectName(QStringLiteral("PanelAddFiles"));
  auto* StartBox = new QVBoxLayout(PanelAddFiles);
  StartBox->setContentsMargins(5, 7, 5, 0);
  ShapeAddFiles = new QFrame(PanelAddFiles);
  ShapeAddFiles->setObjectName(QStringLiteral("ShapeAddFiles"));
  ShapeAddFiles->setAttribute(Qt::WA_StyledBackground);
  auto* ShapeBox = new QVBoxLayout(ShapeAddFiles);
  ShapeBox->setAlignment(Qt::AlignCenter);
  ShapeBox->setSpacing(10);
  ButtonAddFiles = new QPushButton(QStringLiteral("Добавить файлы"), ShapeAddFiles);
  ButtonAddFiles->setObjectName(QStringLiteral("ButtonAddFiles"));
  ButtonAddFiles->setIcon(QIcon(QPixmap::fromImage(SkinArt(QStringLiteral("addfiles"), 20, 20, Qt::white))));
  ButtonAddFiles->setIconSize(QSize(20, 20));
  ButtonAddFiles->setMinimumSize(184, 45);
  ButtonAddFiles->setCursor(Qt::PointingHandCursor);
  LabelAddFilesHint = new QLabel(QStringLiteral("Перетащите видео, фото или музыку в это окно"), ShapeAddFiles);
  LabelAddFilesHint->setObjectName(QStringLiteral("LabelAddFilesHint"));
  LabelAddFilesHint->setAlignment(Qt::AlignCenter);
  ShapeBox->addWidget(ButtonAddFiles, 0, Qt::AlignHCenter);
  ShapeBox->addWidget(LabelAddFilesHint, 0, Qt::AlignHCenter);
  StartBox->addWidget(ShapeAddFiles);
  ShapeAddFiles->installEventFilter(this);
  connect(ButtonAddFiles, &QPushButton::clicked, this, [this] { ButtonAddFilesClick(); });
  // All pages sit in this one layout with the same stretch. A hidden widget takes no room in it,
  // so the page that is shown fills the space between the tabs and the action row.
  FilesBox->addWidget(PanelAddFiles, 1);

  FFrameProjectFiles = new TFrameProjectFiles(Host, PanelFiles);
  FilesBox->addWidget(FFrameProjectFiles, 1);

  PanelAddFootages = new QWidget(PanelFiles);
  PanelAddFootages->setObjectName(QStringLiteral("PanelAddFootages"));
  auto* FootagesBox = new QVBoxLayout(PanelAddFootages);
  FootagesBox->setContentsMargins(0, 0, 0, 0);
  if (Host) {
    FFrameAddFootages = new TFrameAddFootages(Host, QString(), QString(), QString(), PanelAddFootages);
    FFrameAddFootages->OnBack = [this] { ButtonBackClick(); };
    FFrameAddFootages->PanelHintFiles->show();
    FootagesBox->addWidget(FFrameAddFootages);
  }
  FilesBox->addWidget(PanelAddFootages, 1);

  PanelAddSounds = new QWidget(PanelFiles);
  PanelAddSounds->setObjectName(QStringLiteral("PanelAddSounds"));
  auto* SoundsBox = new QVBoxLayout(PanelAddSounds);
  SoundsBox->setContentsMargins(0, 0, 0, 0);
  if (Host) {
    FFrameAddSounds = new TFrameAddSounds(Host, Host->SoundsFolder(), Host->SoundsUserFolder(), PanelAddSounds);
    FFrameAddSounds->OnBack = [this] { ButtonBackClick(); };
    // On this panel the library shows the files' hint bar in place of its own.
    FFrameAddSounds->PanelHintSounds->hide();
    FFrameAddSounds->PanelHintFiles->show();
    SoundsBox->addWidget(FFrameAddSounds);
  }
  FilesBox->addWidget(PanelAddSounds, 1);

  PanelFrameAudioRecord = new QWidget(PanelFiles);
  PanelFrameAudioRecord->setObjectName(QStringLiteral("PanelFrameAudioRecord"));
  auto* RecordBox = new QVBoxLayout(PanelFrameAudioRecord);
  RecordBox->setContentsMargins(0, 0, 0, 0);
  // This page starts without a recorder; PanelFilesRefr hands the panel to the host's
  // MediaRecorder when the page is opened.
  FilesBox->addWidget(PanelFrameAudioRecord, 1);

  // The action row.
  PanelAddFilesButtons = new QWidget(PanelFiles);
  PanelAddFilesButtons->setObjectName(QStringLiteral("PanelAddFilesButtons"));
  PanelAddFilesButtons->setFixedHeight(PfRowHeight);
  auto* Row = new QHBoxLayout(PanelAddFilesButtons);
  Row->setContentsMargins(7, 8, 7, 8);
  Row->addStretch(1);
  ButtonMusicCollection = PfMakeAction(PanelAddFilesButtons, "ButtonMusicCollection", QStringLiteral("Коллекция\nмузыки"),
                                     QStringLiteral("Открыть коллекцию музыки"), QStringLiteral("music"));
  ButtonTextToSpeech = PfMakeAction(PanelAddFilesButtons, "ButtonTextToSpeech", QStringLiteral("Озвучка \nнейросетью"),
                                  QStringLiteral("Открыть мастер озвучки с помощью нейросети"), QStringLiteral("speech"));
  ButtonWeb = PfMakeAction(PanelAddFilesButtons, "ButtonWeb", QStringLiteral("Записать \nс веб-камеры"),
                         QStringLiteral("Записать с веб-камеры"), QStringLiteral("camera"));
  ButtonAddVideoCard = PfMakeAction(PanelAddFilesButtons, "ButtonAddVideoCard", QStringLiteral("Создать\nвидеооткрытку"),
                                  QStringLiteral("Открыть мастер создания видеооткрытки"), QStringLiteral("postcard"));
  for (QToolButton* B : {ButtonMusicCollection, ButtonTextToSpeech, ButtonWeb, ButtonAddVideoCard}) Row->addWidget(B);
  Row->addStretch(1);
  // The screen recorder's button has no window on this system: it never shows.
  ButtonGrabix = PfMakeAction(PanelAddFilesButtons, "ButtonGrabix", QString(), QString(), QStringLiteral("monitor"));
  ButtonGrabix->hide();
  connect(ButtonMusicCollection, &QToolButton::clicked, this, [this] { ButtonMusicCollectionClick(); });
  connect(ButtonTextToSpeech, &QToolButton::clicked, this, [this] { ButtonTextToSpeechClick(); });
  connect(ButtonWeb, &QToolButton::clicked, this, [this] { ButtonWebClick(); });
  connect(ButtonAddVideoCard, &QToolButton::clicked, this, [this] { ButtonAddVideoCardClick(); });
  FilesBox->addWidget(PanelAddFilesButtons);
  Box->addWidget(PanelFiles);

  // The design font sizes are read before any fitting. The fitting overwrites the widgets' fonts,
  // so starting from those instead would let the text shrink but never grow back.
  FHintFontSize = LabelAddFilesHint->font().pointSizeF();
  FActionFontSize = ButtonWeb->font().pointSizeF();
  PanelFiles->installEventFilter(this);
  PanelAddFilesTop->installEventFilter(this);
  PanelAddFilesButtons->installEventFilter(this);
  // The row has to be set before the first PanelFilesRefr, which takes the page from it.
  FilesMainMenu->setCurrentRow(pgAddFiles);
  UpdateActionButtons();
  PanelFilesRefr();
}

TFramePanelFilesNew::~TFramePanelFilesNew() = default;

// Resize events are only observed and pass on to their widget. The double click on the drop area
// is consumed, as it has already opened the file dialog.
bool TFramePanelFilesNew::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::Resize) {
    if (Watched == PanelFiles) PanelFilesResize();
    if (Watched == PanelAddFilesTop) PanelAddFilesTopResize();
    if (Watched == PanelAddFilesButtons) PanelAddFilesButtonsResize();
  }
  if (Watched == ShapeAddFiles && Event->type() == QEvent::Resize) PanelAddFilesResize();
  if (Watched == ShapeAddFiles && Event->type() == QEvent::MouseButtonDblClick) {
    ButtonAddFilesClick();
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

// False also without a host or an open editor, so callers need not test for those themselves.
bool TFramePanelFilesNew::HasFiles() const {
  TProjectSplicer* Editor = FHost ? FHost->FilesEditor() : nullptr;
  return Editor && !Editor->ProjectFiles().isEmpty();
}

// The list gives -1 when it has no current row; TabOf and PanelFilesRefr then fall back to the
// Files tab and the start page.
int32_t TFramePanelFilesNew::Page() const { return FilesMainMenu->currentRow(); }

// Changing the row does nothing by itself, as no signal of the list is connected here; the call
// after it does the switch.
void TFramePanelFilesNew::SetPage(int32_t Value) {
  FilesMainMenu->setCurrentRow(Value);
  FilesMainMenuClick();
}

// The start page and the project's files share the Files tab, so both come out of the default
// branch.
QPushButton* TFramePanelFilesNew::TabOf(int32_t P) const {
  switch (P) {
    case pgFootages: return ButtonAddFootages;
    case pgSounds: return ButtonAddSound;
    case pgMicRecord: return ButtonMicRecord;
    default: return ButtonFiles;
  }
}

// Runs after the row has changed. The AddVoice event is sent only on this way in: ButtonBackClick
// calls PanelFilesRefr directly, so a return to the recorder's page does not send it.
void TFramePanelFilesNew::FilesMainMenuClick() {
  if (Page() == pgMicRecord && FHost) FHost->MediaSendEvent(QStringLiteral("AddVoice"), QStringLiteral("ListItem"));
  FFrameProjectFiles->StopVideo();
  PanelFilesRefr();
}

void TFramePanelFilesNew::ButtonFilesClick() {
  // One tab serves two pages: the file grid when the project has files, otherwise the start page
  // with its drop area.
  FilesMainMenu->setCurrentRow(HasFiles() ? pgMyFiles : pgAddFiles);
  FilesMainMenuClick();
}

void TFramePanelFilesNew::ButtonAddFootagesClick() {
  // Opens a visit to the library, which FootageReport closes when the page is left. A status
  // already set during the visit is kept when the tab is clicked again.
  if (FFrameAddFootages && FFrameAddFootages->FootageStatus() == fstNone) FFrameAddFootages->SetFootageStatus(fstNoChange);
  SetPage(pgFootages);
}

// Reports a visit once: the status goes back to fstNone, so the later calls PanelFilesRefr makes
// on each refresh of another page return at the first test.
void TFramePanelFilesNew::FootageReport() {
  if (!FFrameAddFootages || FFrameAddFootages->FootageStatus() == fstNone) return;
  if (FHost) FHost->MediaSendEvent(QStringLiteral("FootageWork"), FootageStatusValue(FFrameAddFootages->FootageStatus()));
  FFrameAddFootages->SetFootageStatus(fstNone);
}
void TFramePanelFilesNew::ButtonAddSoundClick() { SetPage(pgSounds); }
void TFramePanelFilesNew::ButtonMicRecordClick() { SetPage(pgMicRecord); }

// FOldMenuIndex is not changed by the two library pages, so going from the project's files to the
// footages, then to the sounds and then back ends at the project's files.
void TFramePanelFilesNew::ButtonBackClick() {
  // PanelFilesRefr will find the new page equal to FOldMenuIndex and so skip both its own
  // StopVideo and its FilesPlayerShow; that is why they are called here.
  if (FOldMenuIndex == pgMyFiles) FFrameProjectFiles->StopVideo();
  if (FHost) FHost->FilesPlayerShow();
  FilesMainMenu->setCurrentRow(FOldMenuIndex);
  PanelFilesRefr();
}

// Shows the one panel that belongs to P and hides the rest. A value outside the five pages would
// hide them all. The action row belongs to the first two pages only.
void TFramePanelFilesNew::ShowPagePanels(int32_t P) {
  PanelAddFiles->setVisible(P == pgAddFiles);
  FFrameProjectFiles->setVisible(P == pgMyFiles);
  PanelAddFootages->setVisible(P == pgFootages);
  PanelAddSounds->setVisible(P == pgSounds);
  PanelFrameAudioRecord->setVisible(P == pgMicRecord);
  PanelAddFilesButtons->setVisible(P == pgAddFiles || P == pgMyFiles);
}

// Works in two halves: first whatever the new page does not use is stopped, then the switch shows
// the page and starts what it needs. Until the switch, FOldMenuIndex still names the earlier page,
// so the comparisons with it must stay above. Calling this again for the same page is allowed and
// refreshes it.
void TFramePanelFilesNew::PanelFilesRefr() {
  const int32_t P = Page();
  PfTPanelUpdateLock Lock(window());
  if (FHost && P != pgSounds) FHost->MediaPauseSoundPlayer();
  if (FOldMenuIndex == pgMyFiles && P != pgMyFiles) FFrameProjectFiles->StopVideo();
  if (P != pgFootages && FFrameAddFootages) {
    FFrameAddFootages->StopPlayerFootage();
    FootageReport();
  }
  // The libraries' pages are never stored in FOldMenuIndex, so for them this runs on every
  // refresh, not just on arrival.
  if (FHost && P != FOldMenuIndex) FHost->FilesPlayerShow();
  // Asks for the recorder without having it made; it stays null until there is one, and the steps
  // for leaving its page are then skipped.
  TFrameAudioRecord* Recorder = FHost ? FHost->MediaRecorderIfMade() : nullptr;
  if (Recorder && P != pgMicRecord) {
    // Leaving the recorder's page ends a recording under way.
    FHost->MediaStopRecording();
    Recorder->UpdateRecordButtons();
  }
  for (QPushButton* Tab : {ButtonFiles, ButtonAddFootages, ButtonAddSound, ButtonMicRecord}) {
    const bool Current = Tab == TabOf(P);
    QFont F = Tab->font();
    F.setBold(Current);
    Tab->setFont(F);
    // A click on a checkable button toggles it, so clicking the current tab would leave it
    // unchecked; setting the state of all four here puts that right.
    Tab->setChecked(Current);
  }
  switch (P) {
    case pgMyFiles:
      FOldMenuIndex = pgMyFiles;
      ShowPagePanels(P);
      if (FHost) {
        FHost->MediaStopPreviews();
        FHost->FilesAlignThumbnails(FFrameProjectFiles->ImageEnFiles);
      }
      // A selected thumbnail is selected again, which refreshes its preview.
      if (const int32_t Current = FFrameProjectFiles->CurrentItem();
          Current >= 0 && !FFrameProjectFiles->ImageEnFiles->MultiSelectedImages().empty())
        FFrameProjectFiles->ImageEnFilesImageSelect(Current);
      break;
    case pgFootages:
      ShowPagePanels(P);
      if (FHost) FHost->MediaStopPreviews();
      if (FFrameAddFootages) {
        const TStillPreviewControls C = FHost ? FHost->FootageStillControls() : TStillPreviewControls();
        const bool Playing = FFrameAddFootages->FramePlayerFootage() && FFrameAddFootages->FramePlayerFootage()->IsPlayng();
        // The play button is offered only while no footage is playing.
        if (C.ButtonPlayFootage && !Playing) C.ButtonPlayFootage->show();
        FFrameAddFootages->ListCtgFootagesClick();
        if (FHost) FHost->FilesAlignThumbnails(FFrameAddFootages->ImageEnFootages);
      }
      break;
    case pgSounds:
      ShowPagePanels(P);
      if (FFrameAddSounds) {
        FFrameAddSounds->PageShown();
        if (FHost) FHost->FilesAlignThumbnails(FFrameAddSounds->ImageEnSounds);
      }
      if (FHost) FHost->MediaStopPreviews();
      break;
    case pgMicRecord: {
      FOldMenuIndex = pgMicRecord;
      ShowPagePanels(P);
      if (FHost) {
        FHost->MediaStopPreviews();
        // Taken again, since the earlier lookup may have given null; the timer line after the
        // switch then also reaches a recorder made just now.
        Recorder = FHost->MediaRecorder(PanelFrameAudioRecord);
      }
      if (Recorder) {
        Recorder->show();
        Recorder->UpdateRecordButtons();
      }
      break;
    }
    default:
      FOldMenuIndex = pgAddFiles;
      // The constant is passed rather than P, because an unknown row would match no panel and
      // leave the page blank.
      ShowPagePanels(pgAddFiles);
      break;
  }
  // Visibility is asked relative to PanelFiles, so the timer follows the chosen page even while
  // the window itself is not yet on screen.
  if (Recorder && Recorder->TimerForBassPlayer) Recorder->TimerForBassPlayer->SetEnabled(PanelFrameAudioRecord->isVisibleTo(PanelFiles));
  if (FHost && P != pgAddFiles) FHost->MediaPageControlResize();
  UpdateActionButtons();
  PanelAddFilesTopResize();
}

bool TFramePanelFilesNew::PanelFilesVisible() const { return PanelFiles->isVisible(); }

// Hiding the panel ends a recording, since its controls go out of sight; showing it does not start
// one again. The recorder is not made just for this.
void TFramePanelFilesNew::SetPanelFilesVisible(bool Value) {
  if (Value == PanelFiles->isVisible()) return;
  PanelFiles->setVisible(Value);
  TFrameAudioRecord* Recorder = FHost ? FHost->MediaRecorderIfMade() : nullptr;
  if (!Recorder) return;
  if (!Value) FHost->MediaStopRecording();
  Recorder->DisableSelectInterval();
}

// Each name here must be the one the button's click method runs, or the button would be enabled by
// the state of another command. PanelFilesRefr repeats this at every page switch, so a change in
// what is available shows up then.
void TFramePanelFilesNew::UpdateActionButtons() {
  if (!FHost) return;
  // A button whose window is missing is disabled, never a click that does nothing.
  ButtonMusicCollection->setEnabled(FHost->MediaCommandAvailable(QStringLiteral("ItemMusicCollection")));
  ButtonTextToSpeech->setEnabled(FHost->MediaCommandAvailable(QStringLiteral("MI_TextToSpeech")));
  ButtonWeb->setEnabled(FHost->MediaCommandAvailable(QStringLiteral("MI_CaptureWeb")));
  ButtonAddVideoCard->setEnabled(FHost->MediaCommandAvailable(QStringLiteral("ItemNewWizardPostcard")));
}

void TFramePanelFilesNew::ButtonMusicCollectionClick() {
  if (FHost) FHost->MediaRunCommand(QStringLiteral("ItemMusicCollection"));
}
void TFramePanelFilesNew::ButtonTextToSpeechClick() {
  if (FHost) FHost->MediaRunCommand(QStringLiteral("MI_TextToSpeech"));
}
void TFramePanelFilesNew::ButtonWebClick() {
  if (FHost) FHost->MediaRunCommand(QStringLiteral("MI_CaptureWeb"));
}
void TFramePanelFilesNew::ButtonAddVideoCardClick() {
  if (FHost) FHost->MediaRunCommand(QStringLiteral("ItemNewWizardPostcard"));
}

// Serves both the button and a double click on the drop area. When the browser's dialog reports
// false, the page stays as it is.
void TFramePanelFilesNew::ButtonAddFilesClick() {
  // The browser's own dialog; its files then show on the browser's page.
  if (!FFrameProjectFiles->ButtonAddFilesClick()) return;
  if (HasFiles()) SetPage(pgMyFiles);
}

void TFramePanelFilesNew::PanelFilesResize() {
  // The full row height is subtracted even while the row is compact, so the choice depends on the
  // panel's height alone and cannot flip back and forth. A height of 371 leaves 220 and keeps the
  // full row; 370 leaves 219 and makes it compact.
  const int32_t Room = PanelFiles->height() - PfRowHeight - PfTabBarHeight;
  const bool Compact = Room < PfRowRoomNeeded;
  if (Compact == FCompact && PanelAddFilesButtons->height() == (Compact ? PfRowCompactHeight : PfRowHeight)) return;
  FCompact = Compact;
  PanelAddFilesButtons->setFixedHeight(Compact ? PfRowCompactHeight : PfRowHeight);
  // Called directly because a hidden row gets its resize event only when it is shown, and the
  // buttons must match FCompact before that.
  PanelAddFilesButtonsResize();
}

void TFramePanelFilesNew::PanelAddFilesButtonsResize() {
  const int32_t W = PanelAddFilesButtons->width();
  const QList<QToolButton*> Buttons{ButtonMusicCollection, ButtonTextToSpeech, ButtonWeb, ButtonAddVideoCard};
  int32_t BW = FCompact ? PfActionCompactWidth : PfActionWidth;
  // Four full buttons need a row wider than 516. At a width of 500 each becomes (500 - 10) / 4 - 2
  // = 120 wide; the lower bound of 1 keeps a very narrow row from giving a negative size.
  if (!FCompact && 4 * BW >= W - 16) BW = std::max<int32_t>((W - 10) / 4 - 2, 1);
  const int32_t BH = FCompact ? PfActionCompactHeight : PfActionHeight;
  for (QToolButton* B : Buttons) {
    B->setToolButtonStyle(FCompact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    B->setFixedSize(BW, BH);
  }
  // The captions' font: the largest size, from the design one down, at which the widest line fits.
  if (!FCompact) {
    // One size is chosen for all four buttons so that their captions look alike. The compact row
    // skips this, as it shows no captions.
    QFont F = ButtonWeb->font();
    for (qreal Size = FActionFontSize; Size >= 6; Size -= 0.5) {
      F.setPointSizeF(Size);
      const QFontMetrics M(F);
      int32_t Widest = 0;
      for (QToolButton* B : Buttons)
        for (const QString& Line : B->text().split(QLatin1Char('\n'))) Widest = std::max(Widest, M.horizontalAdvance(Line));
      // A button 125 wide takes lines narrower than 115. If even the last size tried, no smaller
      // than 6, is too wide, the loop runs out and that size is used.
      if (Widest < BW - 10) break;
    }
    for (QToolButton* B : Buttons) PfSetFontSize(B, F.pointSizeF());
  }
  // The spare width is turned into a gap of 1 to 10. A row of 500 with buttons of 120 gives (500 -
  // 480 - 14) / 2 = 3; a row of 600 with buttons of 125 gives 43, cut to 10.
  const int32_t Gap = std::max<int32_t>(1, std::min<int32_t>((W - 4 * BW - 14) / 2, 10));
  PanelAddFilesButtons->layout()->setSpacing(Gap);
  // The top margin alone centres the buttons vertically, so the bottom one is 0: (107 - 91) / 2 =
  // 8 in the full row, (74 - 60) / 2 = 7 in the compact one.
  PanelAddFilesButtons->layout()->setContentsMargins(7, (PanelAddFilesButtons->height() - BH) / 2, 7, 0);
}

void TFramePanelFilesNew::PanelAddFilesResize() {
  // The hint's font: the largest size, from the design one down, at which the text fits the area.
  QFont F = LabelAddFilesHint->font();
  // Subtracts the space kept free at the sides: an area 300 wide leaves 282 for the hint.
  const int32_t Room = ShapeAddFiles->width() - 10 - 8;
  for (qreal Size = FHintFontSize; Size >= 6; Size -= 0.5) {
    F.setPointSizeF(Size);
    if (QFontMetrics(F).horizontalAdvance(LabelAddFilesHint->text()) < Room) break;
  }
  PfSetFontSize(LabelAddFilesHint, F.pointSizeF());
  ButtonAddFiles->setMaximumWidth(std::max(ShapeAddFiles->width() - 10, 1));
}

void TFramePanelFilesNew::PanelAddFilesTopResize() {
  // Tabs are left out by isHidden, not by isVisible: the latter is false for every tab until the
  // window is shown, and nothing would be laid out before then.
  QList<QPushButton*> Tabs;
  for (QPushButton* B : {ButtonFiles, ButtonAddFootages, ButtonAddSound, ButtonMicRecord})
    if (!B->isHidden()) Tabs << B;
  const int32_t n = int32_t(Tabs.size());
  if (n == 0) return;
  const int32_t Bar = PanelAddFilesTop->width();
  // The visible tabs share the bar.
  const int32_t T = (Bar - (n - 1) * PfTabSeparator) / n;
  const int32_t I = PfTabIcon + 6 + 24;  // the icon, its gap and the button's padding
  int32_t Widest = 0;
  for (QPushButton* B : Tabs) Widest = std::max(Widest, PfCaptionWidth(B));
  QList<int32_t> Widths;
  bool Captions = true;
  // With 4 tabs and captions 40, 70, 40 and 80 wide, the widest tab needs 80 + 48 = 128. A bar of
  // 520 gives each tab (520 - 6) / 4 = 128, so equal tabs just fit.
  if (T >= Widest + I) {
    for (int32_t i = 0; i < n; ++i) Widths << T;
  } else {
    // Narrow: each tab as wide as its own caption needs, the rest shared; when even that does not
    // fit, equal tabs with icons only.
    int32_t S = (n - 1) * PfTabSeparator;
    // With the same captions the tabs need 88, 118, 88 and 128, with separators 428 in all. A bar
    // of 460 adds (460 - 428) / 4 = 8 to each; a bar of 400 is too narrow, so all become 98 wide
    // and lose their captions.
    for (QPushButton* B : Tabs) {
      Widths << I + PfCaptionWidth(B);
      S += Widths.back();
    }
    if (S > Bar) {
      Captions = false;
      for (int32_t& Wd : Widths) Wd = T;
    } else {
      for (int32_t& Wd : Widths) Wd += (Bar - S) / n;
    }
  }
  int32_t X = 0;
  for (int32_t i = 0; i < n; ++i) {
    QPushButton* B = Tabs[i];
    B->setText(Captions ? B->property("caption").toString() : QString());
    // The caption moves to the tool tip when only the icon is left, so the tab can still be told
    // from the others.
    B->setToolTip(Captions ? QString() : B->property("caption").toString());
    B->setGeometry(X, 6, std::max(Widths[i], 1), PfTabHeight);
    X += Widths[i] + PfTabSeparator;
  }
}

// The path goes into the project's list before InitImageEnFiles, which has to find it there. A
// file that TestAddFile refuses changes nothing, neither the project nor the page.
void TFramePanelFilesNew::AddFile(const QString& FileName) {
  TProjectSplicer* Editor = FHost ? FHost->FilesEditor() : nullptr;
  if (!Editor || !FFrameProjectFiles->TestAddFile(FileName)) return;
  Editor->ProjectFiles().append(FileName);
  Editor->Modified = true;
  FFrameProjectFiles->InitImageEnFiles();
  // The recorder's own take keeps its page.
  TFrameAudioRecord* Recorder = FHost->MediaRecorderIfMade();
  // While this tag is 1 the file is added without leaving the current page.
  const bool RecorderAdding = Recorder && Recorder->fButtonSaveTag == 1;
  if (Page() != pgMyFiles && HasFiles() && !RecorderAdding) {
    FilesMainMenu->setCurrentRow(pgMyFiles);
    PanelFilesRefr();
  }
}

// The batch form of AddFile: the grid is rebuilt once after the loop, not for each file. When
// nothing was accepted, the page and the selection stay as they were.
void TFramePanelFilesNew::AddFiles(const QStringList& Files, bool ASelection) {
  TProjectSplicer* Editor = FHost ? FHost->FilesEditor() : nullptr;
  if (!Editor) return;
  int32_t Added = 0;
  for (const QString& F : Files) {
    // Files with this suffix are passed over whatever the case of its letters.
    if (QFileInfo(F).suffix().toLower() == QStringLiteral("tsrclip")) continue;
    if (!FFrameProjectFiles->TestAddFile(F)) continue;
    Editor->Modified = true;
    Editor->ProjectFiles().append(F);
    ++Added;
  }
  if (Added == 0) return;
  FFrameProjectFiles->InitImageEnFiles();
  if (Page() != pgMyFiles && HasFiles()) {
    FilesMainMenu->setCurrentRow(pgMyFiles);
    PanelFilesRefr();
  }
  TImageEnMView* Grid = FFrameProjectFiles->ImageEnFiles;
  // The old selection is dropped first, so afterwards just the files of this call are selected, or
  // none without ASelection. The loop goes through all of Files, so one that was refused but
  // already stands in the grid is selected too.
  Grid->Deselect();
  if (ASelection)
    for (const QString& F : Files)
      if (const int32_t i = FFrameProjectFiles->ImageEnFilesFileExists(F); i >= 0) Grid->SelectImage(i, true);
  // Comes last because the selection has just changed.
  FFrameProjectFiles->ButtonDeleteUpdate();
}

// Gathers the files the project already uses into its file list: from the editor's items, from the
// picture layers of View and from the music and record tracks. A null View or timeline just leaves
// out its part. Unlike the Add methods, it neither marks the project as modified nor changes the
// page. Both folders must end with a slash, as subfolder names are appended directly.
void TFramePanelFilesNew::UpdateFiles(TPlxView* View, const QString& ProgramFolder, const QString& AppDataFolder) {
  TProjectSplicer* Editor = FHost ? FHost->FilesEditor() : nullptr;
  TTimeLineEx* TL = FHost ? FHost->FilesTimeLine() : nullptr;
  if (!Editor) return;
  // A reference to the editor's own list, so every append below changes the project at once.
  QStringList& List = Editor->ProjectFiles();
  auto Add = [&](const QString& F) {
    // Paths are compared exactly, with case, so a file used in several places is listed once as
    // long as its path is spelled the same.
    if (F.isEmpty() || List.contains(F) || !FFrameProjectFiles->TestAddFile(F)) return;
    List.append(F);
  };
  for (const auto& Item : Editor->List) {
    const TVideoItem* V = Item.get();
    // Items of other kinds match none of the three casts and add nothing.
    if (auto* F = dynamic_cast<const TVideoItemFile*>(V))
      Add(F->VideoFile);
    else if (auto* P = dynamic_cast<const TVideoItemPhoto*>(V))
      Add(P->PhotoFile);
    else if (auto* S = dynamic_cast<const TVideoItemSlide*>(V))
      Add(S->SlideFile);
  }
  const QString BuiltInPictures = ProgramFolder + QStringLiteral("Data/Pictures/");
  if (View && View->Pages())
    for (int32_t p = 0; p < View->Pages()->Count(); ++p) {
      auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p));
      if (!Page || !Page->Layers()) continue;
      for (int32_t l = 0; l < Page->Layers()->Count(); ++l) {
        auto* Picture = dynamic_cast<TPlxLayerPicture*>(Page->Layers()->Item(l));
        if (!Picture || !Picture->Image()) continue;
        const QString F = Picture->Image()->FileName();
        // Pictures that come with the program are not the user's files and stay out of the list,
        // as do clips with this suffix.
        if (QFileInfo(F).suffix().toLower() == QStringLiteral("tsrclip") || F.contains(BuiltInPictures)) continue;
        Add(F);
      }
    }
  if (TL) {
    // Tracks from the program's own sounds or from the music library are likewise left out; the
    // test finds the folder anywhere in the path.
    const QString Sounds = ProgramFolder + QStringLiteral("Data/Sounds/");
    const QString Library = AppDataFolder + QStringLiteral("Audio/MusicLibrary/");
    for (TTrackList* Tracks : {&TL->LayerMusic(), &TL->LayerRecords()})
      for (int32_t i = 0; i < Tracks->Count(); ++i)
        if (const TMusicTrack* T = Tracks->GetTrack(i); T && !T->FileName.contains(Sounds) && !T->FileName.contains(Library))
          Add(T->FileName);
  }
  // Rebuilt once after all sources have been read, then shown with nothing selected.
  FFrameProjectFiles->InitImageEnFiles();
  FFrameProjectFiles->ImageEnFiles->Deselect();
  FFrameProjectFiles->ButtonDeleteUpdate();
}
