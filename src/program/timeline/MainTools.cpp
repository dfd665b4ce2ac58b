// The editing tool bar and the clip pop-up kept in step with the selection, the storyboard and
// timeline mode buttons, and the creation of the editing commands' timers, buttons and bindings.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>

#include <string_view>

#include "program/window/Main.h"
#include "program/titles/MainAfterTitles.h"
#include "program/window/MainSkin.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/StoryBoardBlock.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "foundation/SimploXML.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "engine/effects/EffectsManager.h"
#include "foundation/Consts.h"
#include "foundation/ContainerStream.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxProject.h"

namespace {

// The clip pop-up's items: object name, caption; an empty name is a separator. Positions 0 to 6 are
// the transition's items.
struct TToolsPopupItem {
  // Becomes the object name of the action and is the key by which the handlers and the state
  // updates find it again. A changed name has to be changed in those lookups too, because a lookup
  // that finds nothing is skipped without a message.
  const char* Name;
  const char16_t* Caption;
};
// Order matters in two ways. PopupMenuTimeLinePopup tells transition items from clip items by
// position, and the "PopupMenuTimeLineTools" row must come before the four items that go into its
// submenu.
constexpr TToolsPopupItem ToolsPopupItems[] = {
    {"MI_EffectsDurations", u"Установить длительность"},
    {"", u""},
    {"MI_EffectsCopy", u"Установить переход для всех"},
    {"MI_EffectsLengthCopy", u"Копировать длительность в другие переходы"},
    {"", u""},
    {"MI_EffectsDelete", u"Удалить переход"},
    {"MI_DeleteAllEffects", u"Удалить все переходы"},
    {"", u""},
    {"PopupMenuTimeLineFindFile", u"Найти файл…"},
    {"PopupMenuTimeLineEdit", u"Редактировать"},
    {"PopupMenuTimeLineTools", u"Инструменты"},
    {"PopupMenuTimeLineTrim", u"Обрезать"},
    {"PopupMenuTimeLineBrightness", u"Яркость и контраст"},
    {"PopupMenuTimeLineImprove", u"Улучшения"},
    {"PopupMenuTimeLineCut", u"Вырезать"},
    {"PopupMenuTimeLineCopy", u"Копировать"},
    {"PopupMenuTimeLinePaste", u"Вставить"},
    {"PopupMenuTimeLineDelete", u"Удалить"},
    {"PopupMenuTimeLineDouble", u"Дублировать"},
    {"PopupMenuTimeLineMoveBegin", u"Переместить в начало"},
    {"PopupMenuTimeLineMoveEnd", u"Переместить в конец"},
    {"PopupMenuTimeLineDivide", u"Разделить клип"},
    {"PopupMenuTimeLineRotate", u"Повернуть на 90°"},
    {"PopupMenuTimeLineMirror", u"Зеркальное отражение"},
    {"PopupMenuTimeLineSpeed", u"Изменить скорость"},
    {"PopupMenuTimeLineStabilization", u"Стабилизация видео"},
    {"PopupMenuTimeLineSound", u"Отключить звук у клипа"},
    {"PopupMenuTimeLineVolume", u"Изменить громкость"},
    {"PopupMenuTimeLineAddVolumePoint", u"Добавить точку громкости"},
    {"PopupMenuTimeLineResetEffect", u"Сбросить эффект"},
    {"ItemStretchInFrame", u"Убрать чёрные полосы"},
    {"ItemFitInFrame", u"Уместить в кадре"},
    {"PopupMenuTimeLineInfo", u"Информация о файле"},
    {"PopupMenuTimeLineN2", u""},
    {"PopupMenuTimeLineLanguage", u"Язык"},
    {"PopupMenuTimeLineN4", u""},
    {"PopupMenuTimeLineDARItems", u"Пропорции"},
    {"PopupMenuTimeLineSetGroupToReplace", u"Номер группы"},
    {"PopupMenuTimeLineSetAutoCrop", u"Автокадрирование"},
};
// Counts positions on the top level, separators included: five commands and two separators make 7.
// An item added to or removed from the transition's part needs this number changed with it, or a
// clip item would show up in the transition's menu or a transition item in the clip's.
constexpr int32_t ToolsTransitionItemCount = 7;
// The items the clip pop-up's "Инструменты" holds (each keeps its own state and handler).
constexpr const char* ToolsSubmenuItems[] = {"PopupMenuTimeLineTrim", "PopupMenuTimeLineBrightness",
                                             "PopupMenuTimeLineImprove", "PopupMenuTimeLineStabilization"};
// An exact comparison of object names. PopupMenuTimeLine uses it to choose between the submenu and
// the top level.
bool InToolsSubmenu(const QString& Name) {
  for (const char* N : ToolsSubmenuItems)
    if (Name == QLatin1String(N)) return true;
  return false;
}

// The transition lengths offered (ms, the item's Tag); 0 asks for one.
constexpr struct {
  const char* Name;
  const char16_t* Caption;
  // A negative value marks a separator, which gets no data and no handler. Values from 0 up are
  // stored as the action's data, from where PopupMenuTimeLinePopup reads them back.
  int32_t Tag;
} ToolsDurationItems[] = {
    {"MI_EffectsDur1", u"1 сек.", 1000}, {"MI_EffectsDur2", u"2 сек.", 2000},  {"MI_EffectsDur3", u"3 сек.", 3000},
    {"", u"", -1},                       {"MI_EffectsDur4", u"4 сек.", 4000},  {"MI_EffectsDur5", u"5 сек.", 5000},
    {"MI_EffectsDur7", u"7 сек.", 7000}, {"MI_EffectsDur10", u"10 сек.", 10000}, {"", u"", -1},
    {"MI_EffectsDurEnter", u"Задать вручную", 0},
};

// The tool buttons: member, object name, hint, icon.
struct TToolsButton {
  // Points to a field of the form, so the loop in CreateEditingCommands can store each new button
  // in its own member. A new tool needs a field and a row here, and its handler is set after the
  // loop.
  TImageButton* TMainForm::*Member;
  const char* Name;
  const char16_t* Hint;
  const char* Icon;
};
// The rows are inserted one after another, so their order is the order of the buttons on the bar.
const TToolsButton ToolsButtons[] = {
    {&TMainForm::SpeedButtonToolsCut, "SpeedButtonToolsCut", u"Обрезать выбранный клип", "trim"},
    {&TMainForm::SpeedButtonToolsDivide, "SpeedButtonToolsDivide", u"Разделить клип", "split"},
    {&TMainForm::SpeedButtonToolsDel, "SpeedButtonToolsDel", u"Удалить выделенные клипы из проекта", "delete"},
    {&TMainForm::SpeedButtonToolsRotate, "SpeedButtonToolsRotate", u"Повернуть клип на 90°", "rotate"},
    {&TMainForm::SpeedButtonToolsPanZoom, "SpeedButtonToolsPanZoom", u"Задать эффект движения", "panzoom"},
    {&TMainForm::SpeedButtonToolsCrop, "SpeedButtonToolsCrop", u"Кадрирование клипа", "crop"},
    {&TMainForm::SpeedButtonSpeed, "SpeedButtonSpeed", u"Изменить скорость видео", "speed"},
    {&TMainForm::SpeedButtonQuality, "SpeedButtonQuality", u"Улучшить картинку", "enhance"},
    {&TMainForm::SpeedButtonAddVideoLayer, "SpeedButtonAddVideoLayer", u"Наложить видео", "videolayer"},
    {&TMainForm::SpeedButtonCensorship, "SpeedButtonCensorship", u"Цензура (скрыть нежелательные объекты)", "censor"},
    {&TMainForm::SpeedButtonToolsStretchInFrame, "SpeedButtonToolsStretchInFrame", u"Убрать черные полосы", "stretch"},
    {&TMainForm::SpeedButtonOptions, "SpeedButtonOptions", u"Редактировать", "edit"},
};

// Null for a missing control and for an index outside the list, and the frame's own pointer
// otherwise, which can be null too. Callers therefore test the result and not just the index.
TVideoItem* ToolsClipOf(TTimeLineEx* TL, int32_t Index) {
  if (!TL || Index < 0 || Index >= TL->FrameList().Count()) return nullptr;
  return TL->FrameList().GetFrame(Index)->DataPointer;
}

// Takes a null button, so the enabling code can run before the buttons are created.
void ToolsSetEnabled(TImageButton* Button, bool Value) {
  if (Button) Button->setEnabled(Value);
}

}  // namespace

// ---- Creation ----

void ToolsAddItems(QMenu* Menu, std::initializer_list<std::pair<const char*, const char16_t*>> Names) {
  for (const auto& [Name, Caption] : Names) {
    // An empty name or the caption "-" makes a separator. The object name is set on it as well,
    // which lets a named separator be found later.
    const bool Separator = !*Name || std::u16string_view(Caption) == u"-";
    QAction* A = Separator ? Menu->addSeparator() : Menu->addAction(QString::fromUtf16(Caption));
    A->setObjectName(QString::fromLatin1(Name));
  }
}

// findChild also searches below the menu's direct children, so items of submenus are found by
// name. An unknown name gives null, and several callers use the result directly, so the names they
// pass must match the ones given to ToolsAddItems.
QAction* ToolsItem(QMenu* Menu, const char* Name) {
  return Menu ? Menu->findChild<QAction*>(QString::fromLatin1(Name)) : nullptr;
}

void TMainForm::CreateLanePopups() {
  PopupMenuTimeLineLayer = new QMenu(this);
  PopupMenuTimeLineLayer->setObjectName(QStringLiteral("PopupMenuTimeLineLayer"));
  ToolsAddItems(PopupMenuTimeLineLayer, {{"ItemDeleteLayer", u"Удалить выделенный слой"},
                                         {"ItemDoubleLayer", u"Дублировать выделенный слой"},
                                         {"ItemLayerAnimation", u"Анимация титров"},
                                         {"", u""},
                                         {"ItemCutLayer", u"Вырезать"},
                                         {"ItemCopyLayer", u"Копировать"},
                                         {"ItemPasteLayer", u"Вставить"},
                                         {"ItemLayerSetGroupToReplace", u"Номер группы"},
                                         {"ItemLayerSetAutoCrop", u"Автокадрирование"}});
  connect(ToolsItem(PopupMenuTimeLineLayer, "ItemDeleteLayer"), &QAction::triggered, this, [this] { ButtonDeleteTextClick(); });
  connect(ToolsItem(PopupMenuTimeLineLayer, "ItemLayerAnimation"), &QAction::triggered, this,
          [this] { RunHandler([this] { ItemAnimLayerClick(); }); });
  connect(ToolsItem(PopupMenuTimeLineLayer, "ItemDoubleLayer"), &QAction::triggered, this,
          [this] { RunHandler([this] { ItemCopyLayerClick(); }); });
  connect(ToolsItem(PopupMenuTimeLineLayer, "ItemCutLayer"), &QAction::triggered, this,
          [this] { RunHandler([this] { MenuItemEditCutClick(nullptr); }); });
  connect(ToolsItem(PopupMenuTimeLineLayer, "ItemCopyLayer"), &QAction::triggered, this,
          [this] { RunHandler([this] { MenuItemEditCopyClpbrdClick(nullptr); }); });
  connect(ToolsItem(PopupMenuTimeLineLayer, "ItemPasteLayer"), &QAction::triggered, this,
          [this] { RunHandler([this] { MenuItemEditPasteClick(nullptr); }); });
  // The enabled states are worked out when the menu is about to open, not when the selection
  // changes, so the items need no upkeep in between.
  connect(PopupMenuTimeLineLayer, &QMenu::aboutToShow, this, [this] { PopupMenuTimeLineLayerPopup(); });

  PopupMenuTimeLineSlideTrack = new QMenu(this);
  PopupMenuTimeLineSlideTrack->setObjectName(QStringLiteral("PopupMenuTimeLineSlideTrack"));
  ToolsAddItems(PopupMenuTimeLineSlideTrack, {{"ItemAddVolumePoint", u"Добавить точку громкости"},
                                              {"ItemDelVolumePoint", u"Удалить точку громкости"},
                                              {"ItemResetVolumePoints", u"Сбросить точки громкости"},
                                              {"", u""},
                                              {"ItemSlideSound", u"Выключить звук"},
                                              {"ItemSlideVolume", u"Изменить громкость"}});
  connect(PopupMenuTimeLineSlideTrack, &QMenu::aboutToShow, this, [this] { PopupMenuTimeLineSlideTrackPopup(); });
  CreateMusicPopup();
  CreateVideoLayerPopup();
  if (TimeLineEx) {
    // Handed over after CreateMusicPopup and CreateVideoLayerPopup have run, so the video layers
    // menu is read as that call left it.
    TimeLineEx->PopupLayersMenu = PopupMenuTimeLineLayer;
    TimeLineEx->PopupVideoLayersMenu = PopupMenuTimeLineVideoLayer;
    TimeLineEx->PopupSlideTrackMenu = PopupMenuTimeLineSlideTrack;
  }
}

// Meant to run once: the buttons and two of the timers are created without a test for existing
// ones, so a second call would put a second set on the bar. Its own order counts as well, since
// the handlers are set through members that the loop over ToolsButtons fills.
void TMainForm::CreateEditingCommands() {
  CreateToolHintTimers();
  if (!TimerLoadVideo) {
    TimerLoadVideo = new TTimer(this);
    TimerLoadVideo->SetInterval(100);
    TimerLoadVideo->SetEnabled(false);
  }
  // Set whether the timer was made here or by BindTimeLinePointerEvents, so it has its handler in
  // both cases.
  TimerLoadVideo->OnTimer = [this](TObject*) { TimerLoadVideoTimer(); };
  TimerShowOptions = new TTimer(this);
  TimerShowOptions->SetInterval(200);
  TimerShowOptions->SetEnabled(false);
  TimerShowOptions->OnTimer = [this](TObject*) { TimerShowOptionsTimer(); };
  TimerSpeedButtonsToolsTest = new TTimer(this);
  TimerSpeedButtonsToolsTest->SetInterval(400);
  TimerSpeedButtonsToolsTest->SetEnabled(false);
  TimerSpeedButtonsToolsTest->OnTimer = [this](TObject*) { TimerSpeedButtonsToolsTestTimer(); };

  // The tool buttons stand after the undo and redo buttons.
  auto* Box = PanelTimeLineTools ? qobject_cast<QHBoxLayout*>(PanelTimeLineTools->layout()) : nullptr;
  // The place after the redo button. With redo at position 3 the first tool goes to 4, the next to
  // 5. Without a layout or a redo button the value is -1, and a redo button that is not in the
  // layout gives -1 + 1 = 0; in those cases the buttons are created but not put into the layout.
  int32_t At = Box && SpeedButtonRedo ? Box->indexOf(SpeedButtonRedo) + 1 : -1;
  for (const TToolsButton& B : ToolsButtons) {
    auto* Button = new TImageButton(PanelTimeLineTools ? PanelTimeLineTools : this);
    Button->setObjectName(QString::fromLatin1(B.Name));
    Button->setToolTip(QString::fromUtf16(B.Hint));
    Button->setCursor(Qt::PointingHandCursor);
    SkinIconButton(Button, QString::fromLatin1(B.Icon), 30, 18);
    // The buttons start disabled, as there is no selection to act on yet;
    // SpeedButtonsToolsTestEnable sets the real state.
    Button->setEnabled(false);
    if (Box && At > 0) Box->insertWidget(At++, Button);
    this->*B.Member = Button;
  }
  // From here on the members set by the loop are used without a test, so the rows of ToolsButtons
  // for these buttons must stay.
  SpeedButtonToolsDel->OnClick = [this](TObject*) { SpeedButtonToolsDelClick(); };
  SpeedButtonOptions->OnClick = [this](TObject*) { RunHandler([this] { SpeedButtonOptionsClick(); }); };
  SpeedButtonQuality->OnClick = [this](TObject*) { SpeedButtonQualityClick(); };
  SpeedButtonSpeed->OnClick = [this](TObject*) { MenuItemSpeedClick(nullptr); };
  SpeedButtonToolsDivide->OnClick = [this](TObject*) { SpeedButtonToolsDivideClick(SpeedButtonToolsDivide); };
  SpeedButtonAddVideoLayer->OnClick = [this](TObject*) { RunHandler([this] { SpeedButtonAddVideoLayerClick(SpeedButtonAddVideoLayer); }); };
  // Saving the video closes the row of the tools panel.
  ButtonConvert = new TImageButton(PanelTimeLineTools ? PanelTimeLineTools : this);
  ButtonConvert->setObjectName(QStringLiteral("ButtonConvert"));
  ButtonConvert->SetText(QStringLiteral("СОХРАНИТЬ ВИДЕО"));
  ButtonConvert->SetShowText(true);
  ButtonConvert->setCursor(Qt::PointingHandCursor);
  ButtonConvert->setFixedSize(150, 24);
  ButtonConvert->OnClick = [this](TObject*) { ButtonConvertClick(); };
  // Added at the end, behind whatever the row holds already, unlike the tools, which are inserted
  // after redo.
  if (Box) Box->addWidget(ButtonConvert);
  if (SpeedButtonUndo) SpeedButtonUndo->OnClick = [this](TObject*) { SpeedButtonUndoClick(); };
  if (SpeedButtonRedo) SpeedButtonRedo->OnClick = [this](TObject*) { SpeedButtonRedoClick(); };
  if (ButtonModeStoryBoard) ButtonModeStoryBoard->OnClick = [this](TObject*) { ButtonModeStoryboardClick(ButtonModeStoryBoard); };
  if (ButtonModeTimeLine) ButtonModeTimeLine->OnClick = [this](TObject*) { ButtonModeStoryboardClick(ButtonModeTimeLine); };

  if (HistoryManager) HistoryManager->OnAfterAddRecord = [this](THistorySPManager*) { HistoryAfterAddRecord(); };
  if (TimeLineEx) {
    TimeLineEx->OnDeleteDown = [this](TObject*) { TimeLineDeleteDown(nullptr); };
    TimeLineEx->OnStarClick = [this](TObject* Sender, int32_t Index) { TimeLineStarClick(Sender, Index); };
    // This call builds the clip menu if it does not exist yet. Later selection events find the
    // same object.
    if (QMenu* Menu = PopupMenuTimeLine()) TimeLineEx->SetStoryboardPopupMenu(Menu);
  }
  CreateLanePopups();
  BindTimeLineEditEvents();
  CreateMusicControls();
  // The texts window offered after a title is added; tests may put a dialog of their own in its place.
  if (!AfterTitlesDialogFactory) AfterTitlesDialogFactory = NewAfterTitlesDialog;
  CreateLaneSwitches();
  CreateClipartAudioPanel();
  CreateRotateCommands();
  CreateTrimCommands();
  if (Editor)
    Editor->OnAfterUpdateItem = [this](int32_t Index, TVideoItem* Video, TBitmap32* Preview) {
      AfterUpdateItem(Index, Video, Preview);
    };
  // Gives the undo and redo buttons their first state, after their handlers and the history's
  // callback are in place.
  UndoRedoTestEnable();
}

// ---- Tool buttons ----

void TMainForm::TimerSpeedButtonsToolsTestTimer() {
  // Switched off during the test and on again just while the player runs. The buttons are thus
  // checked again about every 400 ms during playback, and the repetition ends by itself at the
  // first check after it stops.
  if (TimerSpeedButtonsToolsTest) TimerSpeedButtonsToolsTest->SetEnabled(false);
  SpeedButtonsToolsTestEnable();
  if (TimerSpeedButtonsToolsTest && FFPlayers && FFPlayers->Playing()) TimerSpeedButtonsToolsTest->SetEnabled(true);
}

// Works out the state of the whole tool bar afresh from the current selection, so it can be called
// after a change of any kind and as often as needed. It goes from correcting the clip index,
// through enabling the buttons, to the hints, and the last part reads what the middle one has set.
void TMainForm::SpeedButtonsToolsTestEnable() {
  UndoRedoTestEnable();
  // Stands before the test for the timeline, so undo, redo and the divide button are brought up to
  // date even without one.
  ToolsSetEnabled(SpeedButtonToolsDivide, ButtonDivideTestEnable());
  TTimeLineEx* TL = TimeLineEx;
  if (!TL) return;
  const int32_t Count = TL->FrameList().Count();
  // Clips may have been removed since the index was set. With 3 clips left, an index of 5 becomes
  // 2; with none left, an index of 0 becomes -1. The rest of the method relies on an index that is
  // either -1 or inside the list.
  if (TL->FrameIndex() >= 0 && TL->FrameIndex() > Count - 1) TL->SetFrameIndex(Count - 1);
  if (Count == 0 && TL->FrameIndex() != -1) TL->SetFrameIndex(-1);
  const int32_t Index = TL->FrameIndex();
  const TVideoItem* D = ToolsClipOf(TL, Index);
  // Counted over every clip: once here.
  const bool AnySelected = TL->IsSelect() > 0;
  // Needs an index, at least one selected clip and a clip behind the index. Kind is meaningful
  // when this holds; without a clip it is tiNone, which matches none of the tests for video and
  // photo.
  const bool ClipSelected = Index != -1 && AnySelected && D;
  const TVideoItemType Kind = D ? D->TypeItem : tiNone;
  const bool Tracks = TL->IsTracksSelect() > 0 || TL->IsRecordsSelect() > 0;
  const bool Layers = TL->IsLayersSelect() > 0;
  const bool VideoLayers = TL->IsVideoLayersSelect() > 0;
  // The active layer of the overlay view, asked apart from the selection in the lanes. The buttons
  // below combine the two, so a picture layer that is active without its lane being selected
  // enables nothing.
  TPlxLayer* A = PlxProjectView ? PlxProjectView->GetActiveLayer() : nullptr;
  auto* APicture = dynamic_cast<TPlxLayerPicture*>(A);
  const bool AVideo = APicture && APicture->Image() && APicture->Image()->IsVideo();
  const bool AGif = APicture && APicture->Image() && APicture->Image()->AnimatedGIF();
  const bool VideoOrPhoto = ClipSelected && (Kind == tiVideo || Kind == tiPhoto);

  // The fill test: the stretch button acts when the selected clips share one placement and one of
  // them shows bars.
  bool R = true;
  // The placement of the current clip, with which the selected ones are compared; -1 when there is
  // no clip. R stands for "nothing to fill" and starts true, so an empty selection leaves the
  // stretch button disabled.
  int32_t b = D ? D->PositionInfo.Tp : -1;
  const TVideoItem* P = nullptr;
  const TPoint EditorRatio = GetEditorRatio();
  for (int32_t i = 0; i < Count; ++i) {
    TFrame* F = TL->FrameList().GetFrame(i);
    const TVideoItem* C = F->DataPointer;
    // Titles and other kinds are passed over, as only videos and photos have a picture size to
    // compare with the frame.
    if (!F->Select() || !C || (C->TypeItem != tiVideo && C->TypeItem != tiPhoto)) continue;
    // With cropping applied, the cropped size counts, since that is the part of the picture placed
    // in the frame.
    TPoint Size = C->CropInfo.FApply ? TPoint(C->CropInfo.W, C->CropInfo.H) : ClipOwnSize(C);
    const int32_t Angle = C->GetAngleRotate() % 360;
    // A quarter turn exchanges width and height before the comparison: 1920 by 1080 turned by 90
    // is compared as 1080 by 1920. The remainder keeps its sign in C++, which is why -180 is
    // tested beside 180.
    if (Angle != 0 && Angle != 180 && Angle != -180) std::swap(Size.X, Size.Y);
    if (C->PositionInfo.Tp == b) {
      // For one selected 4:3 clip in a 16:9 project without pan and zoom, the ratios differ, R
      // becomes false and the stretch button is enabled. A clip of the project's own ratio keeps R
      // true and the button off.
      R = C->PanZoomInfo.Apply || (R && SameRatio(Size, EditorRatio, 0));
    } else {
      // The selection mixes placements, so there is no single action to offer. Setting b to -1
      // makes the following clips end up in this branch too.
      R = true;
      b = -1;
    }
    // After the loop this is the last selected video or photo; its placement picks the stretch
    // button's hint at the end of the method.
    P = C;
  }

  // A selected track or voice recording can be trimmed as well as a clip. For a video layer the
  // active layer must also be a video picture, so a still picture does not enable the button.
  ToolsSetEnabled(SpeedButtonToolsCut, (AnySelected && Index != -1) || Tracks || (AVideo && VideoLayers));
  ToolsSetEnabled(SpeedButtonToolsDel, AnySelected || Tracks || Layers || VideoLayers);
  ToolsSetEnabled(SpeedButtonToolsRotate, VideoOrPhoto || (VideoLayers && TL->VideoLayerIndex() >= 0));
  ToolsSetEnabled(SpeedButtonToolsPanZoom, VideoOrPhoto);
  ToolsSetEnabled(SpeedButtonToolsCrop, VideoOrPhoto || (AVideo && VideoLayers) || (APicture && Layers));
  ToolsSetEnabled(SpeedButtonSpeed, ClipSelected && Kind == tiVideo);
  // Open to a clip of any kind, while the speed button above it is for videos alone.
  ToolsSetEnabled(SpeedButtonQuality, ClipSelected);
  ToolsSetEnabled(SpeedButtonAddVideoLayer, Count > 0);
  ToolsSetEnabled(SpeedButtonCensorship,
                   VideoOrPhoto || (AVideo && VideoLayers) || (APicture && !AGif && Layers));
  ToolsSetEnabled(SpeedButtonToolsStretchInFrame, Index != -1 && !R);
  ToolsSetEnabled(SpeedButtonOptions, (Index != -1 && AnySelected) || (Layers && A) || (VideoLayers && A));
  // Runs after the buttons have been set and before the hints, which look at the enabled state
  // that this call leaves behind.
  ApplyCommandAvailability();

  if (SpeedButtonToolsCut)
    SpeedButtonToolsCut->setToolTip(Tracks ? QStringLiteral("Обрезать выбранный трек")
                                           : QStringLiteral("Обрезать выбранный клип"));
  // The buttons' one-time hints: closed, uncounted, when their button can no longer act; the motion
  // hint armed while it is due.
  const bool PanZoomOn = SpeedButtonToolsPanZoom && SpeedButtonToolsPanZoom->isEnabled();
  // The two branches exclude each other: a visible hint is closed when its button is off.
  // Otherwise the timer is armed, provided the option is on, the button is enabled, the timer is
  // not running yet and the hint is not on screen. The last two tests keep frequent calls of this
  // method from starting the wait again.
  if (!PanZoomOn && ToolHintVisible(QStringLiteral("PanZoom")))
    CloseToolHint(QStringLiteral("PanZoom"));
  else if (ProgramOptions.HintPanZoomFlag && PanZoomOn && TimerHintPanZoom && !TimerHintPanZoom->Enabled() &&
           !ToolHintVisible(QStringLiteral("PanZoom")))
    TimerHintPanZoom->SetEnabled(true);
  if (!(SpeedButtonToolsStretchInFrame && SpeedButtonToolsStretchInFrame->isEnabled()) &&
      ToolHintVisible(QStringLiteral("StretchInFrame")))
    CloseToolHint(QStringLiteral("StretchInFrame"));
  // The text names what a click would do for the last selected picture clip: placement 1 offers to
  // remove the bars, another placement or no clip offers to fit into the frame. While the motion
  // button is disabled, the old text stays.
  if (SpeedButtonToolsStretchInFrame && SpeedButtonToolsPanZoom && SpeedButtonToolsPanZoom->isEnabled())
    SpeedButtonToolsStretchInFrame->setToolTip(P && P->PositionInfo.Tp == 1 ? QStringLiteral("Убрать чёрные полосы")
                                                                          : QStringLiteral("Уместить в кадре"));
}

// ---- The clip and transition pop-up ----

QMenu* TMainForm::PopupMenuTimeLine() {
  // The menu is built at the first request and kept; later calls return the same object, so
  // handlers are connected once.
  if (FPopupMenuTimeLine) return FPopupMenuTimeLine;
  auto* Menu = new QMenu(this);
  Menu->setObjectName(QStringLiteral("PopupMenuTimeLine"));
  QMenu* Tools = nullptr;
  for (const TToolsPopupItem& I : ToolsPopupItems) {
    const QString Name = QString::fromLatin1(I.Name);
    QAction* A = nullptr;
    // Holds only after the row for the submenu has been reached. An item of the submenu placed
    // ahead of it in the table would land on the top level.
    if (Tools && InToolsSubmenu(Name)) {
      A = Tools->addAction(QString::fromUtf16(I.Caption));
    } else if (Name == QLatin1String("PopupMenuTimeLineTools")) {
      Tools = new QMenu(QString::fromUtf16(I.Caption), Menu);
      A = Menu->addMenu(Tools);
    } else if (Name.isEmpty() || Name.contains(QLatin1String("N2")) || Name.contains(QLatin1String("N4"))) {
      // The two named separators are recognised by "N2" or "N4" in their names, so a command whose
      // name contains either would turn into a separator.
      A = Menu->addSeparator();
    } else if (Name == QLatin1String("MI_EffectsDurations") || Name == QLatin1String("PopupMenuTimeLineMirror")) {
      auto* Sub = new QMenu(QString::fromUtf16(I.Caption), Menu);
      A = Menu->addMenu(Sub);
      if (Name == QLatin1String("MI_EffectsDurations")) {
        for (const auto& Dur : ToolsDurationItems) {
          QAction* D = Dur.Tag < 0 ? Sub->addSeparator() : Sub->addAction(QString::fromUtf16(Dur.Caption));
          D->setObjectName(QString::fromLatin1(Dur.Name));
          // Separators stay without data, which PopupMenuTimeLinePopup reads as 0 and skips.
          if (Dur.Tag >= 0) D->setData(Dur.Tag);
        }
      } else {
        for (const char* Child : {"PopupMenuTimeLineFlipH", "PopupMenuTimeLineFlipV"}) {
          QAction* C = Sub->addAction(QString::fromUtf16(QLatin1String(Child) == QLatin1String("PopupMenuTimeLineFlipH")
                                                             ? u"По горизонтали"
                                                             : u"По вертикали"));
          C->setObjectName(QString::fromLatin1(Child));
          // The check marks show the current clip's flips and are set each time the menu opens.
          C->setCheckable(true);
        }
      }
    } else {
      A = Menu->addAction(QString::fromUtf16(I.Caption));
    }
    // For a submenu, A is the action that stands for it in the parent menu, so the name finds the
    // entry and its menu() gives the submenu.
    A->setObjectName(Name);
  }
  // Stored before the handlers are bound, because PopupMenuTimeLineItem searches in this member
  // and would return null for every name until it is set.
  FPopupMenuTimeLine = Menu;
  auto Bind = [this](const char* Name, std::function<void()> Fn) {
    // A name that is not in the menu is passed over, so removing a row of the table does not break
    // the binding of the others.
    if (QAction* A = PopupMenuTimeLineItem(QString::fromLatin1(Name)))
      connect(A, &QAction::triggered, this, [Fn = std::move(Fn)] { Fn(); });
  };
  Bind("PopupMenuTimeLineEdit", [this] { PopupMenuTimeLineEditClick(); });
  Bind("PopupMenuTimeLineBrightness", [this] { PopupMenuTimeBrightnessClick(); });
  Bind("PopupMenuTimeLineImprove", [this] { PopupMenuTimeImprovementClick(); });
  Bind("PopupMenuTimeLineSpeed", [this] { MenuItemSpeedClick(nullptr); });
  Bind("PopupMenuTimeLineStabilization", [this] { PopupMenuTimeImprovementClick(); });
  Bind("PopupMenuTimeLineDelete", [this] { PopupMenuTimeLineDeleteClick(PopupMenuTimeLineItem(QStringLiteral("PopupMenuTimeLineDelete"))); });
  Bind("PopupMenuTimeLineDouble", [this] { RunHandler([this] { MenuItemEditDoubleClick(nullptr); }); });
  Bind("PopupMenuTimeLineDivide", [this] { SpeedButtonToolsDivideClick(); });
  Bind("PopupMenuTimeLineMoveBegin", [this] { PopupMenuTimeLineMoveBeginClick(); });
  Bind("PopupMenuTimeLineMoveEnd", [this] { PopupMenuTimeLineMoveEndClick(); });
  Bind("PopupMenuTimeLineCut", [this] { PopupMenuTimeLineCutClick(); });
  Bind("PopupMenuTimeLineCopy", [this] { PopupMenuTimeLineCopyClpbrdClick(); });
  Bind("PopupMenuTimeLinePaste", [this] { PopupMenuTimeLinePasteClick(nullptr); });
  Bind("PopupMenuTimeLineRotate", [this] { MenuItemEditRotateRightClick(nullptr); });
  Bind("MI_EffectsDelete", [this] { MI_EffectsDeleteClick(); });
  Bind("MI_EffectsCopy", [this] { MI_EffectsCopyClick(); });
  Bind("MI_EffectsLengthCopy", [this] { MI_EffectsLengthCopyClick(); });
  Bind("MI_DeleteAllEffects", [this] { MI_DeleteAllEffectsClick(); });
  Bind("PopupMenuTimeLineResetEffect", [this] { SpeedButtonEffectClearClick(); });
  // The lengths share one handler, which receives the chosen action itself, and with it the length
  // stored as the action's data.
  for (const auto& Dur : ToolsDurationItems)
    if (Dur.Tag >= 0)
      if (QAction* A = PopupMenuTimeLineItem(QString::fromLatin1(Dur.Name)))
        connect(A, &QAction::triggered, this, [this, A] { MI_EffectsDur1Click(A); });
  Bind("PopupMenuTimeLineFindFile", [this] { PopupMenuTimeLineFindFileClick(); });
  connect(Menu, &QMenu::aboutToShow, this, [this] { PopupMenuTimeLinePopup(); });
  return Menu;
}

// Null until the menu has been built. The search goes into submenus, so the lengths, the flips and
// the tools are reached by name like the top level items.
QAction* TMainForm::PopupMenuTimeLineItem(const QString& Name) {
  return FPopupMenuTimeLine ? FPopupMenuTimeLine->findChild<QAction*>(Name) : nullptr;
}

void TMainForm::PopupMenuTimeLinePopup() {
  TTimeLineEx* TL = TimeLineEx;
  // The call makes sure that the menu exists, as FPopupMenuTimeLine is used directly below.
  if (!TL || !PopupMenuTimeLine()) return;
  // Drops the request to resume that a press during playback left, so the release does not start
  // the player behind the open menu unless the play button is still down.
  if (FFPlayers) FFPlayers->SetTag(0);
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  // Top level actions only; what sits in submenus is not in this list. Its first positions are
  // therefore the transition rows of ToolsPopupItems, in the same order.
  const QList<QAction*> Items = FPopupMenuTimeLine->actions();
  auto Item = [this](const char* Name) { return PopupMenuTimeLineItem(QString::fromLatin1(Name)); };
  auto Enable = [&](const char* Name, bool Value) {
    if (QAction* A = Item(Name)) A->setEnabled(Value);
  };
  auto Show = [&](const char* Name, bool Value) {
    if (QAction* A = Item(Name)) A->setVisible(Value);
  };
  const int32_t Count = TL->FrameList().Count();
  if (TL->EffectIndex() >= 0) {
    // The transition's menu: a length is offered when it fits into half of both clips around it.
    int32_t k = TL->EffectIndex();
    // The transition under the pointer counts more than the selected one: with EffectIndex 2 and
    // the last hit on transition 4, k becomes 4 and the lengths are judged by the room there.
    if (TL->TimeLineBlock && TL->TimeLineBlock->LayerSlides) {
      const THitTestInfoSlide& Hit = TL->TimeLineBlock->LayerSlides->LastHitTestInfo();
      if (Hit.IsTransition && Hit.TransitionSlideIndex >= 0) k = Hit.TransitionSlideIndex;
    }
    for (int32_t i = 0; i < Items.size(); ++i) Items[i]->setVisible(i < ToolsTransitionItemCount);
    const TFrame* Clip = k >= 0 && k < Count ? TL->FrameList().GetFrame(k) : nullptr;
    if (QAction* Durations = Item("MI_EffectsDurations"); Durations && Durations->menu())
      for (QAction* D : Durations->menu()->actions()) {
        // Separators have no data and give 0, the same value as the entry for a length typed by
        // hand. Both are skipped, so the manual entry is not switched off by a lack of room.
        const int32_t Tag = D->data().isValid() ? D->data().toInt() : 0;
        if (Tag <= 0) continue;
        // With room for 1500 ms the entry of 1000 is enabled and that of 2000 is not. Without a
        // clip at k the fixed lengths are all disabled.
        D->setEnabled(Clip && FrameTransitionRoom(TL->FrameList(), k) >= Tag);
      }
    Show("PopupMenuTimeLineSetGroupToReplace", false);
    return;
  }
  // Makes the whole clip part visible, so items that must stay hidden are hidden after this line;
  // in the other order the loop would bring them back.
  for (int32_t i = 0; i < Items.size(); ++i) Items[i]->setVisible(i >= ToolsTransitionItemCount);
  for (const char* Name : {"PopupMenuTimeLineSetGroupToReplace", "PopupMenuTimeLineSetAutoCrop",
                           "PopupMenuTimeLineDARItems", "PopupMenuTimeLineN4", "PopupMenuTimeLineLanguage",
                           "PopupMenuTimeLineN2"})
    Show(Name, false);
  const int32_t i = TL->FrameIndex();
  const TVideoItem* C = ToolsClipOf(TL, i);
  // Says that clips are selected and an index is set, but not that there is a clip behind it. Uses
  // of C below test it on their own or through Kind, which is tiNone without a clip.
  const bool Selected = i != -1 && TL->IsSelect() > 0;
  // A clip whose file is missing offers the search for it.
  Show("PopupMenuTimeLineFindFile", Selected && !SelectedClipMissingFile().isEmpty());
  const TVideoItemType Kind = C ? C->TypeItem : tiNone;
  const bool Turnable = Selected && (Kind == tiVideo || Kind == tiPhoto);
  const bool Tracks = TL->IsTracksSelect() > 0 || TL->IsRecordsSelect() > 0;
  for (const char* Name : {"PopupMenuTimeLineEdit", "PopupMenuTimeLineCut", "PopupMenuTimeLineCopy",
                           "PopupMenuTimeLineTools", "PopupMenuTimeLineBrightness", "PopupMenuTimeLineImprove"})
    Enable(Name, Selected);
  // The trim, while its window for the selected kind is there.
  Enable("PopupMenuTimeLineTrim", Selected && CommandWindowAvailable(QStringLiteral("PopupMenuTimeLineTrim")));
  Enable("PopupMenuTimeLineRotate", Turnable);
  const QMimeData* Mime = QApplication::clipboard() ? QApplication::clipboard()->mimeData() : nullptr;
  // Just the presence of the format is checked; the content is not read here, so opening the menu
  // stays quick even with much on the clipboard.
  Enable("PopupMenuTimeLinePaste", Mime && Mime->hasFormat(ContainerMimeType));
  Enable("PopupMenuTimeLineMoveBegin", i > 0 && TL->IsSelect() > 0);
  // A clip that is already last cannot move further: of 5 clips, indexes 0 to 3 enable the item
  // and 4 does not. The item above does the same for the first clip with i > 0.
  Enable("PopupMenuTimeLineMoveEnd", i != -1 && i < Count - 1 && TL->IsSelect() > 0);
  Enable("PopupMenuTimeLineDelete", Count > 0 && TL->IsSelect() > 0);
  Enable("PopupMenuTimeLineDouble", Selected || TL->IsLayersSelect() > 0 || TL->IsVideoLayersSelect() > 0 || Tracks);
  Enable("PopupMenuTimeLineInfo", (TL->IsSelect() > 0 && i >= 0 && C && Kind != tiTitle) || Tracks);
  Enable("PopupMenuTimeLineDivide", ButtonDivideTestEnable());
  Enable("PopupMenuTimeLineMirror", Turnable);
  bool HFlip = false, VFlip = false;
  // Read for videos and photos alone. For other kinds both values stay false and the marks are
  // cleared, so the flips of a clip shown before do not linger.
  if (Turnable && C) C->GetFlips(HFlip, VFlip);
  // In Qt setChecked does not emit triggered, so bringing the marks up to date here runs no
  // command.
  if (QAction* H = Item("PopupMenuTimeLineFlipH")) H->setChecked(Turnable && HFlip);
  if (QAction* V = Item("PopupMenuTimeLineFlipV")) V->setChecked(Turnable && VFlip);
  Enable("PopupMenuTimeLineSpeed", Selected && Kind == tiVideo);
  Enable("PopupMenuTimeLineStabilization", Selected && Kind == tiVideo);
  if (QAction* Stab = Item("PopupMenuTimeLineStabilization")) {
    Stab->setCheckable(true);
    Stab->setChecked(Selected && Kind == tiVideo && C && C->UpdateVideo.VideoStabFilter == 1);
  }
  const auto* Video = dynamic_cast<const TVideoItemFile*>(C);
  const bool Sound = Selected && Kind == tiVideo && Video && Video->FAudioStreamCount > 0;
  for (const char* Name : {"PopupMenuTimeLineSound", "PopupMenuTimeLineVolume", "PopupMenuTimeLineAddVolumePoint"})
    Enable(Name, Sound);
  if (QAction* S = Item("PopupMenuTimeLineSound")) {
    // The order protects C: Sound is true only when the clip is a video file, so C is not null
    // when Mute is read.
    const bool Muted = Sound && C->Mute;
    S->setText(Muted ? QStringLiteral("Включить звук") : QStringLiteral("Выключить звук"));
    S->setProperty("ImageIndex", Muted ? 7 : 8);
  }
  Enable("PopupMenuTimeLineResetEffect", ManagerEffects && ManagerEffects->ImageEffectsCount() > 0);
  // The placement items: none for titles or clips in pan and zoom; "fit" when most selected clips fill.
  const bool Placement = i >= 0 && C && Kind != tiTitle && !C->PanZoomInfo.Apply;
  // Counts the selected clips by placement, 0 on one side and the other values on the other,
  // whatever their kind. The two items below exclude each other: 2 filling clips against 1 show
  // "fit", while 1 against 1 shows "stretch". Neither is shown without a suitable current clip.
  int32_t Fill = 0, Other = 0;
  for (int32_t j = 0; j < Count; ++j)
    if (TFrame* F = TL->FrameList().GetFrame(j); F->Select() && F->DataPointer)
      ++(F->DataPointer->PositionInfo.Tp == 0 ? Fill : Other);
  Show("ItemStretchInFrame", Placement && Fill <= Other);
  Show("ItemFitInFrame", Placement && Fill > Other);
}

// ---- Mode buttons ----

void TMainForm::ButtonModeStoryboardClick(TImageButton* Sender) {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !PanelTimeLine) return;
  PlayerShow();
  // Painting is held back while mode, size and scroll position change, so the steps in between are
  // not seen. It is switched on again at the end, so a return added between the two would leave
  // the window without updates.
  setUpdatesEnabled(false);
  const int32_t Status = PanelStatusBar ? PanelStatusBar->height() : 0;
  if (Sender == ButtonModeStoryBoard) {
    // The height is stored only when leaving the timeline. Another click on the storyboard button
    // would otherwise overwrite it with the storyboard's height, and the timeline would come back
    // too small.
    if (TL->Mode() == tlmTimeLine && TL->TimeLineBlock) TL->TimeLineBlock->LastHeight = TL->height();
    TL->SetMode(tlmStoryBoard);
    // The minimum goes first, because Qt does not let resize go below it and the timeline's
    // minimum may be larger. With a status bar of 24 the panel becomes 240 high.
    PanelTimeLine->setMinimumHeight(Status + 216);
    PanelTimeLine->resize(PanelTimeLine->width(), Status + 216);
    TL->ScrollMinMarginsLeft = 0;
    TL->ScrollMinMarginsRight = 0;
  } else {
    TL->SetMode(tlmTimeLine);
    const int32_t Last = TL->TimeLineBlock ? TL->TimeLineBlock->LastHeight : 0;
    PanelTimeLine->setMinimumHeight(TimeLineViewMinHeight());
    // Returns to the height stored when the timeline was left. If none was stored, LastHeight is
    // taken as it is and the minimum wins whenever it is larger.
    PanelTimeLine->resize(PanelTimeLine->width(), std::max(Last + Status, PanelTimeLine->minimumHeight()));
    // Keeps 90 pixels at the left for the lane headers, the same width in which TimeLineMouseDown
    // treats a press as one on a header.
    TL->ScrollMinMarginsLeft = 90;
    TL->ScrollMinMarginsRight = 0;
  }
  // Follows the change of mode, as it asks Mode() to decide which of the two views to scroll.
  ScrollToSelection();
  TL->Resize();
  UpdateModeButtons();
  setUpdatesEnabled(true);
}

int32_t TMainForm::TimeLineViewMinHeight() const {
  const int32_t Status = PanelStatusBar ? PanelStatusBar->height() : 0;
  const TTimeLineBlock* Block = TimeLineEx ? TimeLineEx->TimeLineBlock.get() : nullptr;
  if (!Block || !Block->LayerTime || !Block->LayerSlides) return Status + 113;
  // Room for the ruler and the main lane with a fixed 113 besides the status bar. A ruler at 0 and
  // 30 high, a lane of 80 and a status bar of 24 give 30 + 80 + 24 + 113 = 247. Without the lanes
  // just the status bar and the fixed part count.
  return Block->LayerTime->Top + Block->LayerTime->Height() + Block->LayerSlides->Height() + Status + 113;
}

void TMainForm::UpdateModeButtons() {
  if (!TimeLineEx) return;
  const TTimeLineMode Mode = TimeLineEx->Mode();
  // The two buttons stand side by side: the active view's one is shown latched.
  if (ButtonModeTimeLine) ButtonModeTimeLine->SetDown(Mode == tlmTimeLine);
  if (ButtonModeStoryBoard) ButtonModeStoryBoard->SetDown(Mode == tlmStoryBoard);
  // The active button is raised above its neighbour, so its edge is not covered where the two
  // overlap.
  if (TImageButton* Active = Mode == tlmTimeLine ? ButtonModeTimeLine : ButtonModeStoryBoard) Active->raise();
  if (PanelStatusBar) {
    PanelStatusBar->show();
    PanelStatusBar->update();
  }
}

// Scrolls to a single element, searched in the order clip, overlay layer, video layer, music
// track. The layers exist as lanes in the timeline view alone, so in the storyboard a selected
// layer is passed over and the track is tried.
void TMainForm::ScrollToSelection() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL) return;
  TTimeLineBlock* Block = TL->TimeLineBlock.get();
  const bool TimeLineMode = TL->Mode() == tlmTimeLine;
  if (TL->FrameIndex() >= 0) {
    if (TimeLineMode && Block)
      Block->MoveToFrame(TL->FrameIndex());
    else if (TL->StoryBoard)
      TL->StoryBoard->MoveToFrame(TL->FrameIndex());
  } else if (TimeLineMode && Block && TL->LayerIndex() >= 0) {
    Block->MoveToLayer(TL->LayerIndex());
  } else if (TimeLineMode && Block && TL->VideoLayerIndex() >= 0) {
    Block->MoveToVideoLayer(TL->VideoLayerIndex());
  } else if (TL->TrackIndex() >= 0) {
    // Voice tracks are not scrolled to.
    if (TimeLineMode && Block)
      Block->MoveToTrack(TL->TrackIndex(), false);
    else if (TL->StoryBoard)
      TL->StoryBoard->MoveToTrack(TL->TrackIndex());
  }
}

// ---- The lanes' pop-ups ----

int32_t TMainForm::LayerPasteTag() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL) return -1;
  try {
    const QMimeData* Mime = QApplication::clipboard() ? QApplication::clipboard()->mimeData() : nullptr;
    TProjectStream Stream;
    // The tests run from left to right and stop at the first that fails, so the clipboard is
    // loaded only when it has the right format, the start window is closed and there are clips.
    if (Mime && Mime->hasFormat(ContainerMimeType) && !StartWindowVisible() && TL->FrameList().Count() > 0 &&
        Stream.LoadFromClipboard())
      if (TElementDocXML* Root = Stream.GetRoot(); Root && Root->Name() == QStringLiteral("CutLayer"))
        for (TElementDocXML* Item : Root->ElementsByName(QStringLiteral("LayerItem"))) {
          // The first item of a known class decides: 1 for TLayerTrack, 0 for TVideoLayerTrack.
          // Items of other classes are skipped, and if none fits, the method ends with -1. Since 0
          // is a valid answer, callers compare with >= 0.
          const QString Class = Stream.ReadString(Item, QStringLiteral("ClassName"), QString());
          if (Class == QStringLiteral("TLayerTrack")) return 1;
          if (Class == QStringLiteral("TVideoLayerTrack")) return 0;
        }
  } catch (...) {
    // An unreadable clipboard pastes nothing.
  }
  return -1;
}

void TMainForm::PopupMenuTimeLineLayerPopup() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !PopupMenuTimeLineLayer) return;
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  const bool Layers = TL->IsLayersSelect() > 0;
  // Delete, duplicate and animation accept layers of either lane, while cut and copy need a
  // selected layer of the overlay lane.
  const bool AnyLayers = Layers || TL->IsVideoLayersSelect() > 0;
  for (const char* Name : {"ItemDeleteLayer", "ItemDoubleLayer", "ItemLayerAnimation"})
    ToolsItem(PopupMenuTimeLineLayer, Name)->setEnabled(AnyLayers);
  for (const char* Name : {"ItemCutLayer", "ItemCopyLayer"}) ToolsItem(PopupMenuTimeLineLayer, Name)->setEnabled(Layers);
  // Paste: copied layer tracks of a known class, and clips to lay them over.
  QAction* Paste = ToolsItem(PopupMenuTimeLineLayer, "ItemPasteLayer");
  // Kept in a variable because each call reads the clipboard again. On -1 the property keeps its
  // former value, which does not matter while the item is disabled.
  const int32_t Tag = LayerPasteTag();
  if (Tag >= 0) Paste->setProperty("Tag", Tag);
  Paste->setEnabled(Tag >= 0);
  for (const char* Name : {"ItemLayerSetGroupToReplace", "ItemLayerSetAutoCrop"})
    ToolsItem(PopupMenuTimeLineLayer, Name)->setVisible(false);
}

void TMainForm::PopupMenuTimeLineSlideTrackPopup() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !PopupMenuTimeLineSlideTrack || !TL->TimeLineBlock) return;
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  TTimeLineBlock& Block = *TL->TimeLineBlock;
  // The place where the menu was asked for, not the present pointer position, which may have moved
  // on since.
  const TPoint P = TL->SenderPopupMenuLastMousePos;
  bool Sound = false, OnPoint = false, Muted = false;
  int32_t Index = -1;
  int64_t Time = 0;
  // The layer under the point is the one the lane draws there, an index of the lane's list.
  if (Block.LayerVideoLayers) Block.LayerVideoLayers->GetLayerFromPos(P, Index, Time);
  // The video layers lane is asked first. If no layer lies there, Index stays negative and the
  // main lane is asked with the same point, so the menu describes one element, a layer or a clip.
  if (const TVideoLayerTrack* Track = Index >= 0 ? TL->LayerVideoLayers().GetVideoLayer(Index) : nullptr) {
    Sound = Track->AudioStreamCount != 0;
    const THitTestInfoLayer& Hit = Block.LayerVideoLayers->LastHitTestInfo();
    // Deleting a volume point needs one under the pointer, with a valid index in the lane's last
    // hit test; the other items just need sound.
    OnPoint = Hit.IsSoundMarker && Hit.SoundMarkerIndex != -1;
    Muted = Track->Mute;
  } else if (Block.LayerSlides) {
    Block.LayerSlides->GetSlideFromPos(P, Index, Time);
    // A point beside the clips gives null here, so Sound, OnPoint and Muted keep their false
    // values and the volume items come up disabled.
    if (const TVideoItem* Clip = ToolsClipOf(TL, Index)) {
      const auto* Video = dynamic_cast<const TVideoItemFile*>(Clip);
      Sound = Clip->TypeItem == tiVideo && Video && Video->FAudioStreamCount > 0;
      const THitTestInfoSlide& Hit = Block.LayerSlides->LastHitTestInfo();
      OnPoint = Hit.IsSoundMarker && Hit.SoundMarkerIndex != -1;
      Muted = Clip->Mute;
    }
  }
  for (const char* Name : {"ItemAddVolumePoint", "ItemResetVolumePoints", "ItemSlideSound", "ItemSlideVolume"})
    ToolsItem(PopupMenuTimeLineSlideTrack, Name)->setEnabled(Sound);
  ToolsItem(PopupMenuTimeLineSlideTrack, "ItemDelVolumePoint")->setEnabled(Sound && OnPoint);
  QAction* SoundItem = ToolsItem(PopupMenuTimeLineSlideTrack, "ItemSlideSound");
  // A muted element without sound still shows the text for switching off, and the item is disabled
  // then, so text and icon do not suggest there is sound to bring back.
  const bool ShowOn = Sound && Muted;
  SoundItem->setText(ShowOn ? QStringLiteral("Включить звук") : QStringLiteral("Выключить звук"));
  SoundItem->setProperty("ImageIndex", ShowOn ? 7 : 8);
}
