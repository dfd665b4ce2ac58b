// The effects page: its widgets, the chain bound to the timeline selection and its write-back, the
// strength bar, opening the page, and leaving a live preview.
#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "program/window/Main.h"
#include "program/window/MainPageParts.h"
#include "Dialogs/DlgEditPreset/DlgEditPreset.h"
#include "engine/content/ActionsCheckNew.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsRotate.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/SkinArt.h"
#include "controls/ImageEnMView.h"
#include "controls/PosBar.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/DesktopShell.h"
#include "program/routines/LibMainFormWorker.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

// Gives null for a missing timeline or layer list, for a negative index and, through the
// dynamic_cast, for a layer of another kind. Callers must test the result before using it.
TVideoLayerTrack* VideoLayerTrackAt(TTimeLineEx* T, int32_t Index) {
  if (!T || !T->VideoLayersList || Index < 0) return nullptr;
  return dynamic_cast<TVideoLayerTrack*>(T->VideoLayersList->GetLayer(Index));
}

// Both ends of the range are checked here, so callers may pass FrameIndex() as it stands. With 3
// clips the indexes 0 to 2 reach GetFrame, while -1 and 3 give null.
TVideoItem* ClipItemAt(TTimeLineEx* T, int32_t Index) {
  if (!T || Index < 0 || Index >= T->FrameList().Count()) return nullptr;
  TFrame* f = T->FrameList().GetFrame(Index);
  return f ? f->DataPointer : nullptr;
}

// This test decides where the page's chain lives: true means the EffectsData of the overlay's
// track, false the EffectsData of a clip. Loading, saving and the strength bar all branch on it,
// so they must agree on this one condition.
bool OverlayVideoSelected(TTimeLineEx* T) { return T && T->IsVideoLayersSelect() > 0 && T->VideoLayerIndex() >= 0; }

// The chain of the selected overlay video (cleared for an entry that is none), bound to no clip.
void LoadOverlayChain(TVideoEffectsManager& M, TTimeLineEx* T) {
  // A layer entry that is no video track fails the cast in VideoLayerTrackAt and so ends in the
  // clearing branch, instead of keeping the previous selection's effects.
  if (TVideoLayerTrack* track = VideoLayerTrackAt(T, T->VideoLayerIndex()))
    M.LoadFromString(track->EffectsData, true, false);
  else
    M.ClearEffects();
  // The index -1 tells the save code that the chain belongs to no clip. SaveManagerEffect writes
  // to an overlay only with -1 here, and to a clip only with an index of 0 or more.
  M.SetFrameIndex(-1);
}

}  // namespace

// The strength bar and its label show the chain's strength.
void TMainForm::ShowEffectsStrength() {
  // The value is read from the page's chain, so callers load or clear the chain first and call
  // this afterwards.
  if (!ManagerEffects) return;
  if (PosBarPresetVal) PosBarPresetVal->SetPosition(ManagerEffects->Alpha());
  if (LabelPresetVal) LabelPresetVal->setText(QStringLiteral("%1%").arg(ManagerEffects->Alpha()));
}

// ---- Building the page ----

void TMainForm::DrawNewMarker(QPainter& P, const QRect& Mark) { ::DrawNewMarker(P, Mark); }

// Builds the whole page once; a later call returns at the first test because PanelEffects is set
// by then. The widgets have Qt parents inside the page, which delete them, so the members are
// plain pointers that own nothing.
void TMainForm::CreateEffectsPage() {
  if (PanelEffects || !PanelConteiner) return;
  PanelEffects = PagePanel(PanelConteiner, "PanelEffects");
  PanelEffects->hide();
  if (auto* box = qobject_cast<QBoxLayout*>(PanelConteiner->layout())) box->addWidget(PanelEffects, 1);
  auto* pageBox = new QVBoxLayout(PanelEffects);
  pageBox->setContentsMargins(10, 10, 10, 6);
  pageBox->setSpacing(6);
  auto* header = new QLabel(QStringLiteral("Эффекты"), PanelEffects);
  header->setObjectName(QStringLiteral("PageHeader"));
  pageBox->addWidget(header);
  // The category selector: back, the current category's name opening the category menu, next.
  auto* selector = PagePanel(PanelEffects, "PanelTitleCtg");
  auto* selectorBox = new QHBoxLayout(selector);
  selectorBox->setContentsMargins(0, 0, 0, 0);
  selectorBox->setSpacing(4);
  BtnBackCategory = new QPushButton(QStringLiteral("‹"), selector);
  BtnBackCategory->setObjectName(QStringLiteral("BtnBackCategory"));
  BtnBackCategory->setFixedWidth(28);
  BtnCategoryList = new QPushButton(QStringLiteral("Категория 1"), selector);
  BtnCategoryList->setObjectName(QStringLiteral("BtnCategoryList"));
  BtnCategoryList->setMinimumWidth(180);
  BtnNextCategory = new QPushButton(QStringLiteral("›"), selector);
  BtnNextCategory->setObjectName(QStringLiteral("BtnNextCategory"));
  BtnNextCategory->setFixedWidth(28);
  connect(BtnBackCategory, &QPushButton::clicked, this, [this] { BtnBackCategoryClick(); });
  connect(BtnNextCategory, &QPushButton::clicked, this, [this] { BtnNextCategoryClick(); });
  connect(BtnCategoryList, &QPushButton::clicked, this, [this] { BtnCategoryListClick(); });
  selectorBox->addWidget(BtnBackCategory);
  selectorBox->addWidget(BtnCategoryList);
  selectorBox->addWidget(BtnNextCategory);
  selectorBox->addStretch(1);
  pageBox->addWidget(selector);
  PopupMenuPresetCategoryes = new QMenu(this);
  PopupMenuPresetCategoryes->setObjectName(QStringLiteral("PopupMenuPresetCategoryes"));
  // The user category's preset menu; the maintenance entries stay hidden.
  PopupMenuPresetDesign = new QMenu(this);
  PopupMenuPresetDesign->setObjectName(QStringLiteral("PopupMenuPresetDesign"));
  // The name is the key here: it becomes the object name, picks the one visible entry and is
  // looked up again for the connection below. Renaming PI_DELETE_PRESET means changing all three
  // places.
  for (const auto& [name, caption] :
       {std::pair{"PI_DEBUG_RENAME", "Переименовать текущий пресет"},
        std::pair{"PI_DEBUG_SEARCH_PRESET_DUBLES", "Проверка дубликатов названий пресетов"},
        std::pair{"PI_DEBUG_ADD_FAVORITE", "Добавить в избранное"}, std::pair{"PI_DELETE_PRESET", "Удалить пресет"}}) {
    QAction* A = PopupMenuPresetDesign->addAction(QString::fromUtf8(caption));
    A->setObjectName(QString::fromLatin1(name));
    A->setVisible(QLatin1String(name) == QLatin1String("PI_DELETE_PRESET"));
  }
  // findChild works because QMenu::addAction(text) makes the menu the parent of the new action.
  connect(PopupMenuPresetDesign->findChild<QAction*>(QStringLiteral("PI_DELETE_PRESET")), &QAction::triggered, this,
          [this] { PI_DELETE_PRESETClick(); });

  auto* preview = PagePanel(PanelEffects, "PanelEffectPreview");
  auto* row = new QHBoxLayout(preview);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  ListBoxPresetCategoryesList = new QListWidget(preview);
  ListBoxPresetCategoryesList->setObjectName(QStringLiteral("ListBoxPresetCategoryesList"));
  // The hover state is worked out while painting, by comparing the row with
  // FListCtgEffectsIndexMouse. EffectsEventFilter therefore only has to change that index and
  // repaint the viewport.
  ListBoxPresetCategoryesList->setItemDelegate(new TCategoryRowDelegate(
      ListBoxPresetCategoryesList, 34, [this](QPainter& P, const QRect& R, int32_t Row, bool Selected) {
        DrawEffectsCategoryRow(P, R, Row, Selected, FListCtgEffectsIndexMouse == Row);
      }));
  // Without mouse tracking Qt sends move events only while a button is held, and the hovered row
  // would not follow the pointer. The filter sits on the viewport because an item view gets its
  // mouse events there.
  ListBoxPresetCategoryesList->setMouseTracking(true);
  ListBoxPresetCategoryesList->viewport()->installEventFilter(this);
  // The width follows the screen scale, rounded to whole pixels: at a scale of 1.5, 155 becomes
  // 232.5 and is set as 233.
  ListBoxPresetCategoryesList->setFixedWidth(static_cast<int>(std::lround(155 * ScreenScale)));
  connect(ListBoxPresetCategoryesList, &QListWidget::itemClicked, this, [this] { ListBoxPresetCategoryesListClick(); });
  row->addWidget(ListBoxPresetCategoryesList);

  auto* right = PagePanel(preview, "PanelPresetEffects");
  auto* rightBox = new QVBoxLayout(right);
  rightBox->setContentsMargins(0, 0, 0, 0);
  rightBox->setSpacing(4);
  PanelHintEffetcs = new QLabel(QStringLiteral("Выберите эффект и перетащите его на клип."), right);
  PanelHintEffetcs->setObjectName(QStringLiteral("PageHint"));
  PanelHintEffetcs->setWordWrap(true);
  PageHintCloseButton(PanelHintEffetcs, QStringLiteral("ButtonCloseHintEffetcs"),
                      [this] { RunHandler([this] { ButtonCloseHintEffetcsClick(); }); });
  // A tip the user closed stays closed; without the setting it keeps its layout state (shown).
  PanelHintEffetcs->setVisible(PageHintShown(QStringLiteral("PanelHintEffetcs"), true));
  // Lets EffectsEventFilter see this panel's resize events, which it passes on to
  // PanelPresetEffectsResize.
  right->installEventFilter(this);
  rightBox->addWidget(PanelHintEffetcs);
  BrowserImages = new TImageEnMView(right);
  BrowserImages->setObjectName(QStringLiteral("BrowserImages"));
  BrowserImages->SetThumbWidth(120);
  BrowserImages->SetThumbHeight(90);
  BrowserImages->SetHorizBorder(6);
  BrowserImages->SetVertBorder(6);
  BrowserImages->SetShowText(true);
  BrowserImages->SetTextHints(true);
  BrowserImages->SetSelectionWidth(2);
  BrowserImages->SetEnableSoftShadow(false);
  BrowserImages->SetEnableMultiSelect(false);
  BrowserImages->SetBackground(0x261F1B);
  BrowserImages->SetThumbnailsBackground(0x362C27);
  BrowserImages->SetSelectionColor(0xF2A84A);
  BrowserImages->OnImageSelect = [this](TObject*, int32_t I) { BrowserImagesImageSelect(I); };
  BrowserImages->OnDblClick = [this](TObject*) { BrowserImagesDblClick(); };
  BrowserImages->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    BrowserImagesMouseDown(X, Y, Button == mbRight, Shift);
  };
  BrowserImages->OnMouseMove = [this](TObject*, TShiftState Shift, int32_t X, int32_t Y) {
    BrowserImagesMouseMove(X, Y, Shift.testFlag(ssLeft));
  };
  BrowserImages->OnMouseUp = [this](TObject*, TMouseButton, TShiftState Shift, int32_t X, int32_t Y) {
    BrowserImagesMouseUp(X, Y, Shift);
  };
  BrowserImages->OnImageDraw2 = [this](TObject*, int32_t I, int32_t, int32_t, const TRect& R, QPainter& P) {
    // The waiting mark of a cell not rendered yet, and the "new" marker of a new preset.
    if (I < 0 || I >= BrowserImages->ImageCount()) return;
    // Any tag other than 2 draws the dot. It is placed from the cell's top left corner: for a cell
    // at (100, 50) it fills the 12 by 12 square starting at (108, 58).
    if (BrowserImages->ImageTag(I) != 2) {
      P.setPen(Qt::NoPen);
      P.setBrush(QColor(255, 255, 255, 150));
      P.drawEllipse(QRect(R.Left + 8, R.Top + 8, 12, 12));
    }
    // The key is the file name without its folder and without its last suffix only, so "a.b.png"
    // gives "a.b". The same form of name has to be known to ActionsNewEffects for the marker to
    // appear.
    const QString key = QFileInfo(BrowserImages->ImageFileName(I)).completeBaseName();
    // The marker is measured from the right edge: with Right at 200 it starts at 170, is 28 wide
    // and leaves 2 pixels free.
    if (ActionsNewEffects && ActionsNewEffects->IsNewEffects(key)) DrawNewMarker(P, QRect(R.Right - 30, R.Top + 2, 28, 13));
  };
  rightBox->addWidget(BrowserImages, 1);
  LabelMyEffectInfo = new QLabel(
      QStringLiteral("Для создания своих эффектов нажмите кнопку «Настройки эффекта» внизу этого окна."), right);
  LabelMyEffectInfo->setObjectName(QStringLiteral("PageHint"));
  LabelMyEffectInfo->setWordWrap(true);
  LabelMyEffectInfo->hide();
  rightBox->addWidget(LabelMyEffectInfo);

  auto* bottom = PagePanel(right, "PanelEffectBottom");
  // Kept as a member because there is only one bottom row for both modes:
  // PageControlEffectUseChange moves it between the gallery's layout and the settings' layout.
  PanelEffectBottom = bottom;
  // Two rows: the strength of the applied preset, then the page's buttons, so that neither squeezes
  // the other on a narrow page.
  auto* bottomRows = new QVBoxLayout(bottom);
  bottomRows->setContentsMargins(0, 0, 0, 0);
  bottomRows->setSpacing(6);
  auto* strengthBox = new QHBoxLayout();
  auto* bottomBox = new QHBoxLayout();
  bottomRows->addLayout(strengthBox);
  bottomRows->addLayout(bottomBox);
  // The mode switch (gallery / settings), the reset of the clip's effects and, in settings mode,
  // saving the chain as an own preset.
  SpeedButtonEffectsMode = new QPushButton(QStringLiteral("Настройки эффекта"), bottom);
  SpeedButtonEffectsMode->setObjectName(QStringLiteral("SpeedButtonEffectsMode"));
  SpeedButtonEffectsMode->setToolTip(QStringLiteral("Настройки эффекта"));
  // This property holds the page's mode, 0 for the gallery and 1 for the settings. EffectsMode
  // reads it back, so it has to be set before PageControlEffectUseChange lays out the page.
  SpeedButtonEffectsMode->setProperty("Tag", 0);
  SpeedButtonEffectClear = new QPushButton(QStringLiteral("Сбросить эффект"), bottom);
  SpeedButtonEffectClear->setObjectName(QStringLiteral("SpeedButtonEffectClear"));
  SpeedButtonEffectClear->setToolTip(QStringLiteral("Сбросить эффект"));
  SpeedButtonSavePreset = new QPushButton(QStringLiteral("Сохранить пресет"), bottom);
  SpeedButtonSavePreset->setObjectName(QStringLiteral("SpeedButtonSavePreset"));
  SpeedButtonSavePreset->setToolTip(QStringLiteral("Сохранить пресет"));
  SpeedButtonSavePreset->hide();
  // The preview clip's button is not offered; its command stays whole.
  SpeedButtonEffectPreview = new QPushButton(QStringLiteral("Посмотреть эффект"), bottom);
  SpeedButtonEffectPreview->setObjectName(QStringLiteral("SpeedButtonEffectPreview"));
  SpeedButtonEffectPreview->setToolTip(QStringLiteral("Посмотреть эффект"));
  SpeedButtonEffectPreview->hide();
  connect(SpeedButtonEffectPreview, &QPushButton::clicked, this, [this] { SpeedButtonEffectPreviewClick(); });
  connect(SpeedButtonEffectsMode, &QPushButton::clicked, this, [this] { SpeedButtonEffectsModeClick(); });
  connect(SpeedButtonEffectClear, &QPushButton::clicked, this, [this] { SpeedButtonEffectClearClick(); });
  connect(SpeedButtonSavePreset, &QPushButton::clicked, this, [this] { SpeedButtonSavePresetClick(); });
  // The buttons keep their captions whole.
  for (QPushButton* b : {SpeedButtonEffectsMode, SpeedButtonEffectClear, SpeedButtonSavePreset})
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  bottomBox->addWidget(SpeedButtonSavePreset);
  bottomBox->addWidget(SpeedButtonEffectsMode);
  bottomBox->addWidget(SpeedButtonEffectClear);
  bottomBox->addWidget(SpeedButtonEffectPreview);
  bottomBox->addStretch(1);
  auto* caption = new QLabel(QStringLiteral("Сила:"), bottom);
  caption->setObjectName(QStringLiteral("LabelPresetCaptionVal"));
  strengthBox->addWidget(caption);
  PosBarPresetVal = new TPosbar(bottom);
  PosBarPresetVal->setObjectName(QStringLiteral("PosBarPresetVal"));
  PosBarPresetVal->SetStyle(pbsGauge);
  // Range and position are set before the three change handlers are assigned below, so nothing the
  // bar reports during the setup can reach them.
  PosBarPresetVal->SetMin(0);
  PosBarPresetVal->SetMax(100);
  PosBarPresetVal->SetPosition(100);
  SkinPosbar(PosBarPresetVal);
  PosBarPresetVal->setMinimumSize(60, 20);
  PosBarPresetVal->setMaximumSize(150, 20);
  // Begin, Moving and End form one drag and share FStrengthLocked, FStrengthPausedSlot and
  // FStrengthDrag. What Begin takes is given back in End, so a Begin must be followed by an End.
  PosBarPresetVal->OnChangePosBegin = [this](TObject*, TMovingState, int64_t P) { PosBarPresetValChangePosBegin(P); };
  PosBarPresetVal->OnChangePosMoving = [this](TObject*, TMovingState, int64_t P) { PosBarPresetValChangePosMoving(P); };
  PosBarPresetVal->OnChangePosEnd = [this](TObject*, TMovingState, int64_t P) { PosBarPresetValChangePosEnd(P); };
  // The filter ends a drag that loses the mouse or the focus, when the bar's own end report cannot
  // be relied on.
  PosBarPresetVal->installEventFilter(this);
  strengthBox->addWidget(PosBarPresetVal, 1);
  LabelPresetVal = new QLabel(QStringLiteral("100%"), bottom);
  LabelPresetVal->setObjectName(QStringLiteral("LabelPresetVal"));
  LabelPresetVal->setMinimumWidth(36);
  strengthBox->addWidget(LabelPresetVal);
  strengthBox->addStretch(1);
  rightBox->addWidget(bottom);
  row->addWidget(right, 1);
  pageBox->addWidget(preview, 1);
  // EffectsEventFilter compares against PanelPresetEffects, so resize events of the right panel
  // are acted on only from here on, when the widgets inside it exist.
  PanelEffectPreview = preview;
  PanelPresetEffects = right;
  // Settings mode: the editor's container above the same bottom row.
  PanelEffectSetting = PagePanel(PanelEffects, "PanelEffectSetting");
  auto* settingBox = new QVBoxLayout(PanelEffectSetting);
  settingBox->setContentsMargins(0, 0, 0, 0);
  auto* container = new TPanel(PanelEffectSetting);
  container->setObjectName(QStringLiteral("PanelContainerFrame"));
  // The editor lays itself out again once the container has settled after a resize.
  container->OnResize = [this](TObject*) {
    if (!PresetEditorVisible() || !TimerFormEditPresetResize) return;
    // Switching the timer off and on starts its wait again, so a run of resize events leads to one
    // new layout after the last of them.
    TimerFormEditPresetResize->SetEnabled(false);
    TimerFormEditPresetResize->SetEnabled(true);
  };
  PanelContainerFrame = container;
  auto* frameBox = new QVBoxLayout(PanelContainerFrame);
  frameBox->setContentsMargins(0, 0, 0, 0);
  settingBox->addWidget(PanelContainerFrame, 1);
  PanelEffectSetting->hide();
  pageBox->addWidget(PanelEffectSetting, 1);

  TimerEffectPreview = PageTimer(this, 100, [this] { TimerEffectPreviewTimer(); });
  TimerEffectPreviewUpdate = PageTimer(this, 50, [this] { TimerEffectPreviewUpdateTimer(); });
  TimerCallEffects = PageTimer(this, 200, [this] { TimerCallEffectsTimer(); });
}

// ---- The chain and the selection ----

void TMainForm::LoadManagerEffect() {
  // Fills the page's chain from the current selection and binds it to its clip. The sources are
  // tried in this order: nothing selected, an overlay video, the chain live in the main player
  // slot, and last the text stored in the clip.
  if (!ManagerEffects || !TimeLineEx) return;
  TTimeLineEx* T = TimeLineEx;
  TVideoEffectsManager& M = *ManagerEffects;
  const int32_t C = T->IsSelect();
  // Only when neither a clip nor an overlay is selected is the chain emptied and bound to nothing.
  if (C == 0 && T->IsVideoLayersSelect() == 0) {
    M.ClearEffects();
    M.SetFrameIndex(-1);
  } else if (OverlayVideoSelected(T)) {
    // An overlay wins over selected clips. Their selection is dropped, so that the page has one
    // target for its effects.
    if (C > 0) T->DeselectAll(-1);
    LoadOverlayChain(M, T);
  } else if (TPlayerContext* slot = FFPlayers ? FFPlayers->MainPlayerContext() : nullptr) {
    const int32_t K = T->FrameIndex();
    // When the player already holds this clip, its live chain is copied instead of parsing the
    // stored text. The test K >= 0 is needed because two indexes of -1 would also compare equal.
    if (slot->IndexVideo() == K && K >= 0 && slot->EffectsManager()) {
      // The slot's chain is shared with the player, so its lock is held for the whole copy;
      // otherwise the copy could mix effects from before and after a change.
      std::lock_guard<std::recursive_mutex> lock(slot->EffectsManager()->CS());
      M.CopyFrom(slot->EffectsManager());
      M.SetFrameIndex(K);
    } else if (TVideoItem* item = ClipItemAt(T, K)) {
      M.LoadFromString(item->EffectsData, true, false);
      M.SetFrameIndex(K);
    }
  } else {
    // Without a player slot the chain is cleared and unbound first, so an index outside the clip
    // list leaves it empty and bound to nothing.
    M.ClearEffects();
    M.SetFrameIndex(-1);
    if (TVideoItem* item = ClipItemAt(T, T->FrameIndex())) {
      M.LoadFromString(item->EffectsData, true, false);
      M.SetFrameIndex(T->FrameIndex());
    }
  }
  // UpdateEffPage runs the category click again and may move the focus to the gallery, so it is
  // kept to the shown page with playback stopped.
  if (ActivePageIndex() == EffectsPageIndex && !(FFPlayers && FFPlayers->Playing())) UpdateEffPage();
  // ChangeEffectParams is set while PageControlEffectUseChange is switching to the settings. That
  // method reopens the editor itself, and this test keeps it from being reopened twice.
  if (PresetEditorVisible() && !ChangeEffectParams) FormEditPreset->Reopen();
}

// Rereads the chain from what the project stores. Unlike LoadManagerEffect it does not look at the
// player's live chain, and it refreshes the strength bar and the editor but not the gallery.
void TMainForm::ManagerEffectsInvalidate() {
  if (!ManagerEffects || !TimeLineEx) return;
  TTimeLineEx* T = TimeLineEx;
  TVideoEffectsManager& M = *ManagerEffects;
  if (T->IsSelect() == 0 && T->IsVideoLayersSelect() == 0) {
    M.ClearEffects();
    M.SetFrameIndex(-1);
  } else if (!OverlayVideoSelected(T)) {
    TVideoItem* item = ClipItemAt(T, T->FrameIndex());
    // Text made only of blanks counts as no effects and takes the clearing branch.
    if (item && !item->EffectsData.trimmed().isEmpty()) {
      M.LoadFromString(item->EffectsData, true, false);
      // The angle comes from the clip and is set after the text is loaded, so the clip's own value
      // is the one that stands.
      M.SetAngleRotate(item->GetAngleRotate());
    } else {
      M.ClearEffects();
    }
    // The chain is bound to the clip even when it is empty. SaveManagerEffect writes to the bound
    // clip, so without this the first effect put into an empty chain would have no place to go.
    M.SetFrameIndex(T->FrameIndex());
  } else {
    LoadOverlayChain(M, T);
  }
  ShowEffectsStrength();
  if (PresetEditorVisible() && !ChangeEffectParams) FormEditPreset->Reopen();
}

// Refreshes the gallery first, then reloads the chain for the selection, then shows its strength.
// The strength has to come last because it is read from the chain.
void TMainForm::UpdateEffPage() {
  if (!ManagerEffects || !TimeLineEx) return;
  TTimeLineEx* T = TimeLineEx;
  TVideoEffectsManager& M = *ManagerEffects;
  // The gallery is refreshed only when it can be seen: the effects page is active and the options
  // container does not take its place.
  if (ActivePageIndex() == EffectsPageIndex && (!PanelContainerOptions || PanelContainerOptions->isHidden())) {
    ListBoxPresetCategoryesListClick();
    if (BrowserImages && QApplication::focusWidget() != BrowserImages) BrowserImages->setFocus();
  }
  if (!OverlayVideoSelected(T)) {
    TPlayerContext* slot = FFPlayers ? FFPlayers->MainPlayerContext() : nullptr;
    // With no current clip the one in the player is adopted, if its index still fits the list.
    // With slot index 2 and 5 clips, clip 2 is selected; with only 2 clips nothing changes. Layers
    // and tracks are deselected first, so that the clip is the only target.
    if (T->FrameIndex() < 0 && slot && slot->IndexVideo() >= 0 && slot->IndexVideo() < T->FrameList().Count()) {
      T->SetFrameIndex(slot->IndexVideo());
      T->DeselectLayers(-1);
      T->DeselectTracks();
      T->SelectFrame(T->FrameIndex(), false, true);
    }
    if (T->FrameIndex() >= 0) {
      M.SetFrameIndex(T->FrameIndex());
      TVideoItem* item = ClipItemAt(T, T->FrameIndex());
      if (item && !item->EffectsData.trimmed().isEmpty())
        M.LoadFromString(item->EffectsData, true, false);
      else
        M.ClearEffects();
    }
  } else {
    LoadOverlayChain(M, T);
  }
  ShowEffectsStrength();
}

void TMainForm::SelectTimeLineFrame() {
  if (!TimeLineEx || TimeLineEx->FrameList().Count() == 0) return;
  // Noted before the refresh, because UpdateEffPage may adopt the player's clip and so change
  // FrameIndex from -1 to a valid index.
  const bool noneBefore = TimeLineEx->FrameIndex() < 0;
  try {
    UpdateEffPage();
  } catch (...) {
    // The page refreshes again with the next selection.
  }
  // This goes by the state at entry: Opens is cleared even if the refresh has picked a clip in the
  // meantime.
  if (noneBefore) {
    if (AppLog) AppLog->LogI(QStringLiteral("SelectTimeLineFrame {FIndex=-1 -> Exit}"));
    Opens = false;
  }
}

namespace {

// The clip frame's icons by the chain: the effect icon ignores turns, flips and curves; the improve
// icon is switched on by curves and never off here.
void SetClipIcons(TFrame* Frame, const TVideoEffectsManager& M) {
  if (!Frame) return;
  bool effect = false, curves = false, rotate = false;
  // Only enabled effects count. For example, an enabled curves effect with an enabled flip
  // switches the improve icon on and the effect icon off.
  for (int32_t i = 0; i < M.ImageEffectsCount(); ++i) {
    const TImageEffect* e = M.GetImageEffect(i);
    if (!e || !e->Enabled) continue;
    const QString c = e->ClassName();
    if (c == EffClassCurves)
      curves = true;
    else if (c != QLatin1String("TRotateEffect") && c != QLatin1String("TFlipHEffect") &&
             c != QLatin1String("TFlipVEffect"))
      effect = true;
  }
  // The rotate icon depends on the system effects alone; a turn in the image effects list changes
  // none of the three icons.
  for (int32_t i = 0; i < M.SysEffectsCount(); ++i) {
    const TImageEffect* e = M.GetSysEffect(i);
    if (e && e->Enabled && dynamic_cast<const TRotateEffect*>(e)) rotate = true;
  }
  Frame->SetEffectIconVisible(effect);
  if (curves) Frame->SetImproveIconVisible(true);
  Frame->SetRotateIconVisible(rotate);
}

}  // namespace

// Writes the page's chain back to the overlay or clip it belongs to. The chain is turned into text
// and compared with the stored text, and a history record is made only if they differ, so saving
// an unchanged chain adds no undo step.
void TMainForm::SaveManagerEffect() {
  if (!ManagerEffects || !TimeLineEx) return;
  TTimeLineEx* T = TimeLineEx;
  TVideoEffectsManager& M = *ManagerEffects;
  bool locked = false;
  // Every lock taken here is released on every way out.
  struct TUnlock {
    // Holds a reference to the local flag, so it sees a lock taken later by snapshot. If no lock
    // was taken here it does nothing, which leaves a caller's lock, such as that of a strength
    // drag, in place.
    TMainForm* F;
    bool& Locked;
    ~TUnlock() {
      if (!Locked) return;
      if (F->HistoryManager) F->HistoryManager->Unlock();
      F->UndoRedoTestEnable();
    }
  } unlock{this, locked};
  // Must be called before the stored text is replaced, so that the record holds the state to
  // return to. If the history is already locked, no record is added: the command holding the lock
  // has its own, and this change becomes part of that step.
  auto snapshot = [&](THistorySPRecordType Kind) {
    if (!HistoryManager || HistoryManager->Locked()) return;
    HistoryManager->AddRecord(Kind);
    HistoryManager->Lock();
    locked = true;
  };
  if (OverlayVideoSelected(T)) {
    TVideoLayerTrack* track = VideoLayerTrackAt(T, T->VideoLayerIndex());
    // A chain bound to a clip is refused here, since writing it would give the overlay the effects
    // of that clip.
    if (!track || !track->GetPlxLayerFromIndex(0) || M.FrameIndex() != -1) return;
    const QString text = M.SaveToString();
    if (text != track->EffectsData) snapshot(hssrtOnlyLayers);
    track->EffectsData = text;
    track->SetEffectIconVisible(!M.IsImageEffectsActive().Empty());
    if (TimerEffectPreview) TimerEffectPreview->SetEnabled(false);
    if (PlxUpdateVisibleLayerTherad) PlxUpdateVisibleLayerTherad->RequestCurrentLevel();
  } else {
    TPlayerContext* slot = FFPlayers ? FFPlayers->MainPlayerContext() : nullptr;
    // As in UpdateEffPage, the player's clip becomes the current one when the timeline has none.
    if (T->FrameIndex() < 0 && slot && slot->IndexVideo() >= 0 && slot->IndexVideo() < T->FrameList().Count()) {
      T->DeselectLayers(-1);
      T->DeselectTracks();
      T->SetFrameIndex(slot->IndexVideo());
      T->SelectFrame(T->FrameIndex(), false, true);
    }
    // The target is the clip the chain was loaded from, not the one now selected. If the chain is
    // bound to clip 3 while the timeline stands on clip 5, the text goes to clip 3, and clip 5 is
    // dealt with further down.
    const int32_t K = M.FrameIndex();
    if (K < 0 || K >= T->FrameList().Count()) return;
    TFrame* frame = T->FrameList().GetFrame(K);
    if (TVideoItem* item = frame ? frame->DataPointer : nullptr) {
      const QString text = M.SaveToString();
      if (text != item->EffectsData) {
        snapshot(thssrtStandard);
        item->EffectsData = text;
      }
      // The icons are set even when the text has not changed, so they match the chain after every
      // save.
      SetClipIcons(frame, M);
    }
    if (T->FrameIndex() < 0) return;
    if (ActivePageIndex() == EffectsPageIndex) {
      T->SelectFrame(T->FrameIndex(), false, false);
      TVideoItem* current = ClipItemAt(T, T->FrameIndex());
      if (!current) return;
      // The chain was saved to another clip than the current one, so it is loaded again for the
      // current clip. Without this the next step would hand the player the effects of the wrong
      // clip.
      if (M.FrameIndex() != T->FrameIndex()) LoadManagerEffect();
      // The player works with its own chain, so it gets a copy, but only if it holds the current
      // clip. The slot's lock covers the copy.
      if (slot && slot->IndexVideo() == T->FrameIndex() && slot->EffectsManager()) {
        std::lock_guard<std::recursive_mutex> lock(slot->EffectsManager()->CS());
        slot->EffectsManager()->CopyFrom(&M);
      }
      // This is needed for the case where the chain has just been reloaded: the frame handled
      // above was then a different one.
      SetClipIcons(T->FrameList().GetFrame(T->FrameIndex()), M);
    }
  }
  HintPanelsUpdate();
  if (TimeLineEx) TimeLineEx->update();
}

// Stores the chain in the selected overlay and refreshes its live picture. It adds no history
// record of its own; during a strength drag the record was made in PosBarPresetValChangePosBegin
// before this is reached.
void TMainForm::UpdateTransparentEffectsInVideoLayer() {
  if (!ManagerEffects || !TimeLineEx || !OverlayVideoSelected(TimeLineEx)) return;
  TVideoLayerTrack* track = VideoLayerTrackAt(TimeLineEx, TimeLineEx->VideoLayerIndex());
  if (!track || ManagerEffects->FrameIndex() >= 0) return;
  track->EffectsData = ManagerEffects->SaveToString();
  track->SetEffectIconVisible(!ManagerEffects->IsImageEffectsActive().Empty());
  // The layer, the overlay player and the context may each be absent. The text is already stored
  // by then, so only the live refresh is left out.
  if (TPlxLayer* layer = track->GetPlxLayerFromIndex(0); layer && fPlayerVideoLayers)
    if (TVideoLayerContext* ctx = fPlayerVideoLayers->GetContextForLayer(layer); ctx && ctx->EffectsManager()) {
      // Tag is 1 just for the duration of this update and goes back to 0 after it, so code that
      // reads the timer's Tag can tell that an update is running.
      if (TimerEffectPreview) TimerEffectPreview->Tag = 1;
      {
        // The inner block releases the chain's lock before UpdatePreview is called, so this method
        // does not hold it during the update.
        std::lock_guard<std::recursive_mutex> lock(ctx->EffectsManager()->CS());
        ctx->EffectsManager()->SetAlpha(static_cast<int32_t>(PosBarPresetVal ? PosBarPresetVal->Position() : 100));
      }
      if (AppLog) AppLog->LogI(QStringLiteral("TMainForm.UpdateTransparentEffectsInVideoLayer -> VideoLayerContext.UpdatePreview"));
      ctx->UpdatePreview();
      if (AppLog) AppLog->LogI(QStringLiteral("TMainForm.UpdateTransparentEffectsInVideoLayer <- VideoLayerContext.UpdatePreview"));
      if (TimerEffectPreview) TimerEffectPreview->Tag = 0;
    }
  // Reached without a live context too, because the overlay's stored effects have been written
  // either way.
  if (Editor) Editor->Modified = true;
}

// Before the page is built there is no button to ask, and the answer is 0, the gallery.
int32_t TMainForm::EffectsMode() const {
  return SpeedButtonEffectsMode ? SpeedButtonEffectsMode->property("Tag").toInt() : 0;
}

// Lays out the page for the mode already held in the mode button's Tag; it does not change the
// mode. It does nothing unless the effects page is active, so the page must be switched to first.
void TMainForm::PageControlEffectUseChange() {
  if (ActivePageIndex() != EffectsPageIndex || !BrowserImages || !PanelEffectSetting) return;
  // Runs on each way out below, including the early return in the settings branch. isHidden is
  // asked instead of isVisible because it tells whether the panel itself was hidden, even while
  // its parent is not on screen.
  struct TEnd {
    TMainForm* F;
    ~TEnd() {
      F->ChangeEffectParams = false;
      // The save button stands left of the mode button while the settings show.
      F->SpeedButtonSavePreset->setVisible(!F->PanelEffectSetting->isHidden());
    }
  } end{this};
  if (EffectsMode() == 1) {
    PanelEffectPreview->hide();
    PanelEffectSetting->show();
    // Adding the shared bottom row to this layout also gives it a new parent. Qt hides a widget
    // when its parent changes, hence the show() that follows.
    PanelEffectSetting->layout()->addWidget(PanelEffectBottom);
    PanelEffectBottom->show();
    SpeedButtonEffectsMode->setToolTip(QStringLiteral("Галерея эффектов"));
    SpeedButtonEffectsMode->setText(QStringLiteral("Галерея эффектов"));
    // The editor is created on the first switch to the settings and kept for later ones.
    if (!FormEditPreset) {
      FormEditPreset = new TFormEditPreset(*this, PanelContainerFrame);
      PanelContainerFrame->layout()->addWidget(FormEditPreset);
    }
    FormEditPreset->UpdatePreset();
    // Set before LoadManagerEffect, which would otherwise reopen the editor itself just before it
    // is reopened here.
    ChangeEffectParams = true;
    // An overlay's chain is bound to -1, so an index of 0 or more means that the page still holds
    // a clip's chain. It is replaced before the editor shows it.
    if (TimeLineEx && OverlayVideoSelected(TimeLineEx) && ManagerEffects && ManagerEffects->FrameIndex() >= 0) {
      LoadManagerEffect();
      FormEditPreset->Reopen();
      return;
    }
    FormEditPreset->Reopen();
    FormEditPreset->show();
    return;
  }
  PanelEffectSetting->hide();
  PanelEffectPreview->show();
  // Brings the bottom row back from the settings panel, with the same show() after the change of
  // parent.
  PanelPresetEffects->layout()->addWidget(PanelEffectBottom);
  PanelEffectBottom->show();
  SpeedButtonEffectsMode->setToolTip(QStringLiteral("Настройки эффекта"));
  SpeedButtonEffectsMode->setText(QStringLiteral("Настройки эффекта"));
  if (QApplication::focusWidget() != BrowserImages) BrowserImages->setFocus();
}

// ---- The editor's host ----

void TMainForm::HostMarkChanged() {
  // Called for edits made in the editor: the project counts as modified and the current clip is
  // queued for a new thumbnail.
  if (Editor) Editor->Modified = true;
  AddCurSynchrToArray(true);
}

int32_t TMainForm::HostClipCount() { return TimeLineEx ? TimeLineEx->FrameList().Count() : 0; }

// Counts clips only; a selected overlay video is asked for separately through
// HostOverlayVideoSelected.
bool TMainForm::HostClipSelected() { return TimeLineEx && TimeLineEx->IsSelect() > 0; }

bool TMainForm::HostOverlayVideoSelected() { return OverlayVideoSelected(TimeLineEx); }

bool TMainForm::HostOverlayVideosPresent() {
  return TimeLineEx && TimeLineEx->VideoLayersList && TimeLineEx->VideoLayersList->Count() > 0;
}

QSize TMainForm::HostClipOrigSize() {
  const TVideoItem* item = TimeLineEx ? ClipItemAt(TimeLineEx, TimeLineEx->FrameIndex()) : nullptr;
  // Without a current clip the result is a default QSize, which Qt reports as invalid, so callers
  // can tell it from a real size.
  return item ? QSize(item->OrigSize.X, item->OrigSize.Y) : QSize();
}

// Shows a strength without storing it in any chain. repaint() draws the label at once, while
// setText alone would wait for the event loop.
void TMainForm::HostShowStrength(int32_t Alpha) {
  if (PosBarPresetVal) PosBarPresetVal->SetPosition(Alpha);
  if (LabelPresetVal) {
    LabelPresetVal->setText(QStringLiteral("%1%").arg(Alpha));
    LabelPresetVal->repaint();
  }
}

QImage TMainForm::HostCurrentFrame() { return FFPlayers ? FFPlayers->CurrentFrame() : QImage(); }

bool TMainForm::HostModified() { return Editor && Editor->Modified; }

void TMainForm::HostSetModified(bool Value) {
  if (Editor) Editor->Modified = Value;
}

void TMainForm::HostRecreateScreen() {
  if (FFPlayers) FFPlayers->RecreateScreen();
}

bool TMainForm::PresetEditorVisible() {
  // isVisible is true only if the parents are shown as well, so with another page open the editor
  // counts as not visible even in settings mode.
  return FormEditPreset && PanelEffectSetting && PanelEffectSetting->isVisible();
}

int32_t TMainForm::PresetEditorEffectIndex() {
  // Gives -1 both when the editor is not visible and when its list has no current row.
  return PresetEditorVisible() ? FormEditPreset->ListBoxApplyedEffects->currentRow() : -1;
}

void TMainForm::SetPresetEditorEffectIndex(int32_t Index) {
  if (!FormEditPreset) return;
  // Runs before the range check, so Index is compared with the list as it stands after the update.
  FormEditPreset->UpdatePreset();
  if (Index >= 0 && Index < FormEditPreset->ListBoxApplyedEffects->count())
    FormEditPreset->ListBoxApplyedEffects->setCurrentRow(Index);
  // Setting the row from code is not a click, so the click handler is called directly. It also
  // runs when Index was out of range, with the row the list then has.
  FormEditPreset->ListBoxApplyedEffectsClick();
}

void TMainForm::AddCurSynchrToArray(bool Forced) {
  if (TimeLineEx && TimeLineEx->FrameIndex() >= 0) ThumbnailQueueAddUnique(TimeLineEx->FrameIndex(), Forced);
}

// Works the other way round from SaveManagerEffect: the player's live chain is written into the
// current clip. The page's chain is not involved and no history record is made.
void TMainForm::SaveCurPlayerEffects() {
  if (!TimeLineEx || TimeLineEx->FrameIndex() < 0) return;
  TPlayerContext* slot = FFPlayers ? FFPlayers->MainPlayerContext() : nullptr;
  if (!slot || !slot->EffectsManager()) return;
  HintPanelsUpdate();
  if (TVideoItem* item = ClipItemAt(TimeLineEx, TimeLineEx->FrameIndex())) {
    // Held while the chain is turned into text, so that the text describes one consistent state.
    std::lock_guard<std::recursive_mutex> lock(slot->EffectsManager()->CS());
    item->EffectsData = slot->EffectsManager()->SaveToString();
  }
  // The flags are raised only with playback stopped, when no following frame would bring the
  // change to the screen.
  if (!FFPlayers->Playing()) {
    FSource32Update = true;
    FUpdatePosition = true;
  }
}

// ---- Opening the page ----

void TMainForm::ButtonEffectsClick() {
  // Leaves the options container, stops what other pages are playing or recording, and opens the
  // page if the project has clips. Without clips it shows a message and stays on the page that was
  // active.
  if (QWidget* work = findChild<QWidget*>(QStringLiteral("PanelWorkMain"))) work->show();
  if (PanelContainerOptions) PanelContainerOptions->hide();
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  if (TimeLineEx && TimeLineEx->FrameList().Count() > 0) {
    // Must come before the calls to PageControlEffectUseChange, which return at once while another
    // page is active.
    SetActivePageIndex(EffectsPageIndex);
    PreviewEffectsParams.Index = -1;
    // Opening the page always shows the gallery.
    if (EffectsMode() == 1 && SpeedButtonEffectsMode) {
      // The mode is changed first, since PageControlEffectUseChange lays out the page by this Tag.
      SpeedButtonEffectsMode->setProperty("Tag", 0);
      PageControlEffectUseChange();
    }
    PageControlEffectUseChange();
    PageControlChange();
    if (PanelEffects) PanelEffects->update();
    return;
  }
  // The notch and the tool buttons point to the effects page while the message shows. The active
  // page itself is not changed, so ActivePageIndex() still gives the right place to return them
  // to.
  MoveNotch(EffectsPageIndex);
  PanelToolsRefrButtons(EffectsPageIndex);
  MsgBox(QStringLiteral("Пожалуйста, добавьте слайды, видео или фотографии в проект.") + QStringLiteral("\n   "),
         MB_ICONINFORMATION);
  MoveNotch(ActivePageIndex());
  PanelToolsRefrButtons(ActivePageIndex());
}

void TMainForm::MenuItemVideoEffectClick(QAction*) { ButtonEffectsClick(); }

void TMainForm::TimerCallEffectsTimer() {
  // Switched off before the page is opened, so one start of the timer opens the page once.
  if (TimerCallEffects) TimerCallEffects->SetEnabled(false);
  ButtonEffectsClick();
}

// ---- The strength bar ----

// An overlay video's strength: with active effects stored and shown at once, else the live preview
// of the selected preset at that strength.
void TMainForm::StrengthOnOverlay(int32_t P, bool Active) {
  // Uses ManagerEffects without a test, because the three drag handlers have checked it before
  // calling. Active tells whether the chain has active image effects.
  if (Active) {
    ManagerEffects->SetAlpha(P);
    UpdateTransparentEffectsInVideoLayer();
  } else {
    BrowserImagesImageSelect(-1);
  }
}

// A clip's strength into the page's chain and the main slot's.
void TMainForm::StrengthOnSlot(TPlayerContext& Slot, int32_t P) {
  // Two chains need the value: the page's, which is saved at the end of the drag, and the slot's,
  // which the player uses. Only the slot's is shared and needs the lock. The clip's stored text is
  // not touched here.
  ManagerEffects->SetAlpha(P);
  if (TVideoEffectsManager* chain = Slot.EffectsManager()) {
    std::lock_guard<std::recursive_mutex> lock(chain->CS());
    chain->SetAlpha(P);
  }
  if (Editor) Editor->Modified = true;
}

void TMainForm::PosBarPresetValChangePosBegin(int64_t NewPosition) {
  if (!ManagerEffects || !TimeLineEx) return;
  FStrengthDrag = true;
  const int32_t P = static_cast<int32_t>(NewPosition);
  const bool active = !ManagerEffects->IsImageEffectsActive().Empty();
  // One record covers the whole drag. Dragging from 100 to 40 adds a record here and locks the
  // history, so the save in PosBarPresetValChangePosEnd adds none, and one undo goes back to 100.
  // FStrengthLocked marks the lock as the drag's own.
  if (HistoryManager && !HistoryManager->Locked() && !FStrengthLocked) {
    // The kind of record follows the target: layers only for an overlay, the standard record for a
    // clip.
    HistoryManager->AddRecord(OverlayVideoSelected(TimeLineEx) ? hssrtOnlyLayers : thssrtStandard);
    HistoryManager->Lock();
    FStrengthLocked = true;
    UndoRedoTestEnable();
  }
  if (OverlayVideoSelected(TimeLineEx)) {
    StrengthOnOverlay(P, active);
    return;
  }
  TPlayerContext* slot = FFPlayers ? FFPlayers->MainPlayerContext() : nullptr;
  // The flag makes sure that one pause is matched by one resume, even if Begin is reported twice.
  // Overlay videos have returned above and do not pause the thread.
  if (slot && active && slot->EffectThread() && !FStrengthPausedSlot) {
    slot->EffectThread()->Pause_();
    FStrengthPausedSlot = true;
  }
}

void TMainForm::PosBarPresetValChangePosMoving(int64_t NewPosition) {
  if (!ManagerEffects || !TimeLineEx) return;
  const int32_t P = static_cast<int32_t>(NewPosition);
  if (LabelPresetVal) LabelPresetVal->setText(QStringLiteral("%1%").arg(P));
  const bool active = !ManagerEffects->IsImageEffectsActive().Empty();
  if (OverlayVideoSelected(TimeLineEx)) {
    StrengthOnOverlay(P, active);
    return;
  }
  TPlayerContext* slot = FFPlayers ? FFPlayers->MainPlayerContext() : nullptr;
  if (!slot) return;
  if (active) {
    StrengthOnSlot(*slot, P);
    // With playback stopped the current frame was processed with the old strength, so it is marked
    // for processing again and a position update is requested. The clip's text is saved only when
    // the drag ends.
    if (!FFPlayers->Playing()) {
      slot->ResetProcessedFlags();
      FUpdatePosition = true;
    }
  } else {
    // With no active effects there is no strength to change in the chain, so the selected preset's
    // preview is refreshed instead.
    BrowserImagesImageSelect(-1);
  }
}

void TMainForm::EndStrengthDrag() {
  // Cleared here for every kind of end, so a hide event that follows a loss of focus does not
  // finish the same drag a second time.
  FStrengthDrag = false;
  if (FStrengthPausedSlot) {
    // The player slot is looked up anew instead of being remembered from Begin, so a slot or
    // thread that is gone by now is simply passed over.
    FStrengthPausedSlot = false;
    if (TPlayerContext* slot = FFPlayers ? FFPlayers->MainPlayerContext() : nullptr)
      if (slot->EffectThread()) slot->EffectThread()->Resume_();
  }
}

void TMainForm::PosBarPresetValChangePosEnd(int64_t NewPosition) {
  // The history opened at Begin is closed and the paused effects thread resumed on every path.
  struct TEnd {
    TMainForm* F;
    ~TEnd() {
      // Only the lock Begin took: a lock of another command stays.
      if (F->FStrengthLocked && F->HistoryManager) F->HistoryManager->Unlock();
      F->FStrengthLocked = false;
      F->UndoRedoTestEnable();
      F->EndStrengthDrag();
    }
  } end{this};
  if (!ManagerEffects || !TimeLineEx) return;
  const int32_t P = static_cast<int32_t>(NewPosition);
  const bool active = !ManagerEffects->IsImageEffectsActive().Empty();
  if (OverlayVideoSelected(TimeLineEx)) {
    if (LabelPresetVal) LabelPresetVal->setText(QStringLiteral("%1%").arg(P));
    StrengthOnOverlay(P, active);
    return;
  }
  TPlayerContext* slot = FFPlayers ? FFPlayers->MainPlayerContext() : nullptr;
  // While a video is being loaded, or without a slot, nothing is stored; the guard above still
  // closes the drag.
  if ((TimerLoadVideo && TimerLoadVideo->Tag == 1) || !slot) return;
  if (LabelPresetVal) LabelPresetVal->setText(QStringLiteral("%1%").arg(P));
  if (active) {
    StrengthOnSlot(*slot, P);
    // Comes after the strength is set in the page's chain, because this chain is what gets written
    // into the clip.
    SaveManagerEffect();
    if (!FFPlayers->Playing()) {
      slot->ResetProcessedFlags();
      FUpdatePosition = true;
    }
    // Queued after the save, so the new thumbnail is requested when the clip already holds the new
    // strength.
    AddCurSynchrToArray(true);
  } else {
    BrowserImagesImageSelect(-1);
  }
}

// Only watches events and gives no result, so it does not hold any of them back. Before the page
// exists it returns at once.
void TMainForm::EffectsEventFilter(QObject* Watched, QEvent* Event) {
  if (!PanelEffects) return;
  if (Watched == PanelPresetEffects && Event->type() == QEvent::Resize) PanelPresetEffectsResize();
  // FStrengthDrag limits this to a drag in progress; otherwise hiding the page or moving the focus
  // would store a strength that nobody changed.
  if (Watched == PosBarPresetVal && FStrengthDrag &&
      (Event->type() == QEvent::FocusOut || Event->type() == QEvent::Hide || Event->type() == QEvent::UngrabMouse))
    // No release will come: the drag ends here.
    PosBarPresetValChangePosEnd(PosBarPresetVal->Position());
  if (ListBoxPresetCategoryesList && Watched == ListBoxPresetCategoryesList->viewport()) {
    QListWidget* list = ListBoxPresetCategoryesList;
    if (Event->type() == QEvent::MouseMove) {
      const QPoint p = static_cast<QMouseEvent*>(Event)->position().toPoint();
      // A name the row cuts is its tool tip (the rows' delegate gives it).
      const int32_t row = list->indexAt(p).row();
      // Repaints only when the pointer enters another row, not on each move within one.
      if (row != FListCtgEffectsIndexMouse) {
        FListCtgEffectsIndexMouse = row;
        list->viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        list->viewport()->update();
      }
    } else if (Event->type() == QEvent::Leave) {
      list->viewport()->setCursor(Qt::ArrowCursor);
      if (FListCtgEffectsIndexMouse >= 0) {
        FListCtgEffectsIndexMouse = -1;
        list->viewport()->update();
      }
    }
  }
}

// ---- Leaving the live preview ----

void TMainForm::ResetEfectPreview() {
  if (!FEfectPreview) return;
  // Cleared before the further checks, so the preview counts as left even if playback is running
  // or there is no slot, and a second call does nothing.
  FEfectPreview = false;
  if (!FFPlayers || FFPlayers->Playing()) return;
  TPlayerContext* slot = FFPlayers->MainPlayerContext();
  if (!slot) return;
  slot->ResetProcessedFlags();
  FUpdatePosition = true;
  // The timer is switched on and its handler also called directly, so the picture without the
  // preview does not wait for the next tick.
  if (TimerView) TimerView->SetEnabled(true);
  TimerViewTimer();
}

// Drops the pending gallery preview. It acts only with the effects page shown, the options
// container not visible and playback stopped. Follow chooses what comes next: break the running
// update, start the delayed one, or neither.
void TMainForm::EffectsPreviewReset(TEffectsResetFollow Follow) {
  const bool effectsShown = ActivePageIndex() == EffectsPageIndex;
  const bool optionsHidden = !PanelContainerOptions || !PanelContainerOptions->isVisible();
  const bool playing = FFPlayers && FFPlayers->Playing();
  if (!effectsShown || !optionsHidden || playing) return;
  PreviewEffectsParams.Index = -1;
  {
    // The lock covers both the test of CurPrewUpdater and its use, so the updater cannot be
    // replaced in between by code that takes the same lock.
    std::lock_guard<std::recursive_mutex> lock(CS_CurPrewUpdater);
    if (CurPrewUpdater && !CurPrewUpdater->Finished()) {
      // The index is reset for each kind of follow-up, but only erBreak also interrupts the update
      // now running.
      CurPrewUpdater->FIndex = -1;
      if (Follow == erBreak) CurPrewUpdater->BreakCurUpdate();
    }
  }
  if (Follow == erStartTimer && TimerEffectPreviewUpdate) {
    // Restarting the timer begins its wait anew, so several resets in quick succession end in one
    // update. This happens after the updater's lock is released.
    TimerEffectPreviewUpdate->SetEnabled(false);
    TimerEffectPreviewUpdate->SetEnabled(true);
  }
}
