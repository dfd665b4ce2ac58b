// The title editor: one title or intro as a layer document on its own canvas, each layer with its
// display span and entrance and exit movements, a preview that plays the layers with their
// movements on the title's own time axis, and the layer-time row that edits the active layer's
// span on the position bar, as text or in steps. A host dialog embeds the frame, sets its inputs,
// shows it and reads its outputs (ModalResult, TemplateData, FEffectsData).
//
// Threads. The frame lives on the user-interface thread. Its preview worker only waits and posts:
// while the preview plays it wakes on a new time and posts one pass to the user-interface thread
// (at most one pending), so layers are changed and painted on one thread only. The times it reads
// are atomics; FrameClose stops and joins it.
#pragma once

#include <QString>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/titles/TitleDocumentLoad.h"
#include "engine/effects/EffectPresetNames.h"
#include "engine/effects/EffectsPresetPreviewGen.h"
#include "engine/titles/TitleLibraryFolders.h"
#include "controls/PosBar.h"
#include "platform/raster/Bitmap32.h"

class QButtonGroup;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QAction;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class TImageEnMView;
class QPlainTextEdit;
class QTabWidget;
class QTimer;
class TImageButton;
class TPlayerImage;
class TPlxLayer;
class TPlxLayerPolygon;
class TPlxProjectView;
class TProjectSplicer;
class TFrameTitleTemplate;
class TVideoEffectsManager;

// The preview worker.
class TPlxUpdateVisibleLayerTherad_ {
public:
  explicit TPlxUpdateVisibleLayerTherad_(TFrameTitleTemplate* Frame);
  ~TPlxUpdateVisibleLayerTherad_();
  // Wakes the worker (a new time, a change of playing, or the stop).
  void Wake();
  void Stop();
  // Stops and waits for the thread to end.
  void Join();
  bool Running() const { return FThread.joinable(); }

private:
  void Execute();
  TFrameTitleTemplate* FrameTitleTemplate;
  std::atomic<bool> FStop{false};
  std::mutex FLock;  // guards FWoken for the condition variable
  std::condition_variable FWake;
  bool FWoken = false;
  std::thread FThread;
};

class TFrameTitleTemplate : public QWidget {
  Q_OBJECT
public:
  // Splicer: the project (its ratio and the host's video size); may be null.
  explicit TFrameTitleTemplate(TProjectSplicer* Splicer, QWidget* Owner = nullptr);
  ~TFrameTitleTemplate() override;

  // ---- Inputs and outputs of the host ----
  int32_t ModalResult = 0;
  QString TemplateName;
  QString TemplateData;
  int32_t TypeItem = -1;
  // The title's effect preset text: only the effects page's own commands change it.
  QString& FEffectsData() { return Doc.FEffectsData; }
  int64_t Duration() const { return Doc.FDuration; }
  void SetDuration(int64_t D);
  TTitleDocument Doc;

  void FormShow();
  void FrameClose();
  // "Применить": the document with its timing back in TemplateData; ModalResult 6 on success.
  void ApplyTitleTemplate();
  // "Сохранить как шаблон".
  void TitleSaveTemplate();
  // The folder TemplateName had when the frame was shown (the first temporary folder for a bare
  // name): where the title's pictures live.
  QString PicturesFolder() const { return FPicturesFolder; }

  // ---- Placement ----
  void PlxProjectViewRealign();

  // ---- Preview ----
  bool PlayerTitleOpenFile(const QString& AFileName);
  void ButtonPlayClick();
  void ButtonNextStepClick();
  void ButtonBackStepClick();
  bool Playing() const;
  void ProgressBarChangePosBegin(TMovingState MovingState);
  void ProgressBarChangePosMoving(TMovingState MovingState);
  void ProgressBarChangePosEnd(TMovingState MovingState);
  void CutBeginButtonClick();
  void CutEndButtonClick();
  void CutEditChange();
  void ShowCutTimes();
  void CutStepMouseDown(TImageButton* Button);
  void CutStepMouseUp();
  void TimerUpDownTimer();
  void UpdateVisibleLayersAt(int64_t Time);
  void PlayerTitlePosition(int64_t PTS);
  void TimerPositionTimer();
  void CheckBoxLayersAnimationClick();
  // The worker's posted pass: for the latest time, when it moved on.
  void RunPostedPass();

  // ---- Layers and control states ----
  void ProjectViewMenuChangeActiveLayer();
  void ProjectViewMenuSelectFirstLayer();
  void UpdateLayerComponents();
  void SettingsTimesToPanel();
  void SettingsPanelToTimes();
  TPlxLayer* ActiveLayer() const;
  // Deselects every layer without signal.
  void DeselectLayers();

  // ---- Layer pages: fill and write-back, colours and fills, outlines, shadows, shapes, the mouse ----
  // Fill routines (document to page) and write-back routines (page to document).
  void SettingsBkgndToPanel();
  void SettingsPanelToBkgnd();
  void SettingsImageToPanel();
  void SettingsPanelToImage();
  void SettingsShapeToPanel();
  void SettingsPanelToShape();
  // The colour a swatch shows (a window colour) and setting it.
  TColor SwatchColor(const char* Name) const;
  void SetSwatchColor(const char* Name, TColor Color);
  // The colour dialog over the frame's window, starting at Color; false when cancelled.
  bool ChooseColor(TColor& Color);
  // Colour swatches.
  void ShapeBgSolidMouseDown(const char* Swatch);
  void ShapeShapeSolidMouseDown(const char* Swatch);
  void ShapeTextSolidMouseDown(const char* Swatch);
  void ShapeTextContureMouseDown();
  void ShapeTextShadowMouseDown();
  void ShapeShapeContureMouseDown();
  void ShapeShapeShadowMouseDown();
  void ShapeImageContureMouseDown();
  // Fills and textures.
  void ButtonBgSolidClick();
  void ButtonBgSelectTextureClick();
  void ButtonBgSelectPictureClick();
  // The background's picture read from File; a file no reader takes is told and changes nothing.
  void BgPictureLoad(const QString& File);
  void RadioButtonShapeSolidClick(QAbstractButton* Sender);
  void ComboBoxShapeGradientStyleChange();
  void ButtonShapeTextureClick();
  void RadioButtonTextSolidClick(QAbstractButton* Sender);
  void ComboBoxTextGradientStyleChange();
  void ButtonTextTextureClick();
  void ButtonClipartMaskClick();
  void CheckBoxClipartMaskClick(bool ByUser);
  // Shadows, outlines, transparency and the shape values.
  void AngleTextShadowChange();
  void AngleShapeShadowChange();
  void ThickTextContureChange();
  void ThickShapeContureChange();
  void ThickShapeContureMouseUp();
  void TrackBarImageAlphaChange();
  void TrackBarShapeAlphaChange();
  void CheckBoxShapeContureClick();
  void TrackBarShapeArrowChange();
  void TrackBarShapeRectChange();
  void TrackBarLayerRectRadiusChangePosBegin();
  void TrackBarShapeStarChange();
  void TrackBarShapeParallelogramChange();
  void TrackBarShapeTrapezeChange();
  void TrackBarShapeArcChange();
  // The shape values' labels: each bar's position and " %".
  void ShowShapeValueLabels();
  // "Удалить" of the text, picture and shape pages: every selected layer goes.
  void ButtonDeleteTextClick();
  // The wheel over the text options and the shape page; true when the page scrolled.
  bool ScrollBoxPageTextMouseWheel(int32_t WheelDelta);
  bool ScrollBoxShapeMouseWheel(int32_t WheelDelta);
  // The canvas's mouse.
  void ProjectViewMenuDblClick();
  void ProjectViewMenuMouseUp();
  void ProjectViewMenuMouseEnter();
  bool FUpdateEffect = false;
  bool FDeletingLayer = false;
  QTimer *TimerScrollBoxPageTextSetFocus = nullptr, *TimerScrollBoxPageShapeSetFocus = nullptr;
  // The mask gallery's and the check box's guard of CheckBoxClipartMask.
  int32_t CheckBoxClipartMaskTag = 0;

private:
  void BindLayerPageHandlers();
  // The wheel over the text options and the shape page goes to their handlers.
  void InstallPageWheel();
  // The time, animation and direction controls of a layer page (Prefix "Image", "Shape", "Text").
  void FillTimesAndDirections(const QString& Prefix, bool TextPage);
  // The four shadow bars of a page (Kind "Text" or "Shape") into Layer's shadow effect.
  void ShadowBarsToLayer(TPlxLayer* Layer, const char* Kind);
  void ContureBarToLayer(TPlxLayer* Layer, const char* Kind);
  // The picture or shape page's transparency step.
  void AlphaStep(const char* Label, const char* Bar, bool Picture);
  // The texture or mask gallery on Current; the file chosen, empty when cancelled.
  QString ChooseGalleryFile(int32_t Mode, const QString& Current);
  // The fill controls of the page Kind ("Shape" or "Text"): its layer when the active one is of that
  // kind (else null), its write-back, and the swatch, fill type, gradient style and texture handlers.
  TPlxLayerPolygon* FillLayer(const char* Kind) const;
  void FillWriteBack(const char* Kind);
  void FillSwatchMouseDown(const char* Kind, const char* Swatch);
  void FillTypeClick(const char* Kind, QAbstractButton* Sender);
  void FillGradientStyleChange(const char* Kind);
  void FillTextureClick(const char* Kind);
  template <class T>
  T* Ctl(const char* Name) const {
    return findChild<T*>(QString::fromLatin1(Name));
  }
  // Body inside Object's update bracket, closed with level 0 also when Body throws.
  template <class TObj, class F>
  static void InBracket(TObj* Object, F&& Body) {
    Object->BeginUpdate();
    try {
      Body();
    } catch (...) {
      Object->EndUpdate(0);
      throw;
    }
    Object->EndUpdate(0);
  }
  // The common head of the picture and shape fills (Kind "Image" or "Shape"): the page at rest
  // without a layer of its kind (false), else the layer's record, transparency and proportions.
  bool FillLayerPageHead(TPlxLayer* Layer, const char* Kind, const char* PropBox);
  // A shadow colour chosen for Layer's shadow effect: the swatch and its box follow; false when
  // cancelled or the layer has no shadow.
  bool PickShadowColour(TPlxLayer* Layer, const char* Swatch, const char* Box);

public:
  // ---- Adding layers, the text page, text styles and the eyedroppers ----
  // Binds the text page, the add commands, the style browser and the eyedroppers (the constructor).
  void BindTextPageHandlers();
  // "Добавить текст" (also the style browser's double click) and the canvas menu's item.
  void ButtonAddTextClick();
  void ItemAddTextClick();
  // "Добавить рисунок": one picture layer per chosen file.
  void ButtonAddImageClick();
  void ItemAddImageClick() { ButtonAddImageClick(); }
  // "Добавить фигуру": the menu of the nine kinds under the button.
  void ButtonAddShapeClick();
  // A shape of the kind the sending menu item's "Tag" names; other senders do nothing.
  void PMS_AddArrowClick(QObject* Sender);
  // The text page from the active layer, and back.
  void SettingsTextToPanel();
  void SettingsPanelToText();
  // The text page written into the active text layer while the memo is enabled (ForcedChange: also
  // when the page is being filled).
  void TextChange(bool ForcedChange);
  // The style browser.
  void FillTextStylesBrowser();
  void LabelTextStyleClick(QObject* Sender);
  void BrowserTextStylesClick();
  // Applies item Index's style to Layer; false when the item has no style file.
  bool ApplyTextStyle(TPlxLayer* Layer, int32_t Index);
  void BrowserTextStylesDblClick();
  void BrowserTextStylesMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void BrowserTextStylesMouseMove(TShiftState Shift, int32_t X, int32_t Y);
  void BrowserTextStylesMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  // The eyedroppers: true when one is down; a click at Point of the canvas takes its pixel, a click
  // elsewhere (Point empty) releases them all.
  bool PipetteDown() const;
  void ReleasePipettes();
  void PipetteCanvasClick(const QPoint& Point);
  // The project's chosen text style (the splicer's, else the frame's own when there is none).
  int32_t TextStyleCurIndex() const;
  void SetTextStyleCurIndex(int32_t Index);

  QPushButton *ButtonAddText = nullptr, *ButtonAddImage = nullptr, *ButtonAddShape = nullptr;
  QMenu* PopupMenuShape = nullptr;
  TImageEnMView* BrowserTextStyles = nullptr;
  QStackedWidget* PageControlText = nullptr;
  QButtonGroup* PipetteGroup = nullptr;
  // The folder of the style thumbnails and files; AppPath's "Data/LabelStyles/" unless set.
  QString TextStylesFolder;
  // The browser's one-shot flag: 1 ignores the next click.
  int32_t BrowserTextStylesTag = 0;
  int32_t DragTextStyleIndex = -1;
  int32_t FDragIndex = -1;
  bool FNewPos = false;
  bool FDragStart = false;
  QPoint OldPosition, FPosition;
  int32_t MouseDx = 0, MouseDy = 0;

private:
  void BuildShapeMenu();
  void BindTextStyles();
  void BindPipettes();
  // A new text layer with the defaults on the first page (at At when given), selected; throws when
  // the document has no page.
  TPlxLayer* NewTextLayer(const TFloatPoint* At);
  int32_t FTextStyleCurIndex = 0;
  // The memo's paste kept to the field's own (Ctrl+V and Shift+Insert), watched for the wheel too.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

public:
  // ---- Layer animations: entrance and exit lists, durations, directions, motion ----
  // (FrameEditTitleAnimation.cpp)
  // The layer pages that carry the animation rows: the text, picture and shape pages.
  enum TAnimPage : uint8_t { apText, apImage, apShape };
  // Binds the animation rows of the three pages (the constructor).
  void BindAnimationHandlers();
  // The entrance (In) or exit list of Page changed: the page goes into the active layer, the chosen
  // kind into its record (a running kind empties the exit), the list's duration field is enabled
  // for a kind; a field enabled just now fits the other field against it.
  void ComboBoxAnimationChange(TAnimPage Page, bool In);
  // A duration field's value into the active layer's record (Sender one of the pages' six fields):
  // fitted into the layer's span, the other side giving way down to its minimum.
  void DecimalSpinEditAnimTimeChange(class TsVxDecimalSpinEdit* Sender);
  // A duration field's arrows (one increment within its range), Enter and leaving it.
  void DecimalSpinEditAnimTimeStep(class TsVxDecimalSpinEdit* Sender, bool Up);
  void DecimalSpinEditAnimTimeExit(class TsVxDecimalSpinEdit* Sender);
  // A direction list of a page: its item into the record field it stands for.
  void AnimationDirectionChange(QComboBox* Sender);
  // The motion-type lists of the three pages (entrance, exit).
  void TextTypeInDirectionChange(QComboBox* Sender);
  void TextTypeOutDirectionChange(QComboBox* Sender);
  // The layer visibility at the bar's position computed again at once.
  void RecomputeVisibleLayers();
  // A page's entrance or exit list and duration field.
  QComboBox* AnimationList(TAnimPage Page, bool In) const;
  class TsVxDecimalSpinEdit* AnimationTimeField(TAnimPage Page, bool In) const;

private:
  // The active layer's record when the page's handlers may write it: the panels not being filled,
  // the layer of the page's class and holding a record; else null.
  TTitleLayerRec* AnimationLayerRec(TAnimPage Page) const;
  // The page's panel into the active layer.
  void AnimationPanelToLayer(TAnimPage Page);

public:

  // ---- Title effects: the effects tab, categories, thumbnails, strength, live preview ----
  // (FrameEditTitleEffects.cpp)
  // Builds the tab's controls and loads the categories (the constructor); the thumbnail worker is
  // stopped by FreeEffectsPage (the destructor).
  void CreateEffectsPage();
  void FreeEffectsPage();
  // The editor's tab changed: the effects tab prepared on entry; the title's effect kept, the canvas
  // shown again on leaving.
  void PageControlEditorEffectsChange();
  bool EffectsPageShown() const;
  // The chain from the title's effect, its category chosen and the grid filled.
  void ShowEffectsPage();
  // The still the thumbnails are made from: the title without animation, fitted into 160 x 160.
  void MakeVideoPreview();
  // The grid of the chosen category: filled once per category, the thumbnail worker (re)started.
  void LoadEffectCategory();
  // Grid item Index chosen: its preset becomes the title's effect (item 0: no effect).
  void BrowserEffectsImageSelect(int32_t Index);
  int32_t CompareEffectPresets(int32_t Index1, int32_t Index2) const;
  void BrowserEffectsMouseMove(int32_t X, int32_t Y);
  void PosBarPresetValChangePosMoving();
  void SpeedButtonEffectClearClick();
  void TimerViewPreviewEffectTimer();
  void StartPresetPreviews();
  void StopPresetPreviews();
  // The category selector.
  void BtnBackCategoryClick();
  void BtnNextCategoryClick();
  void BtnCategoryListClick();
  void PresetCategoryItemClick(QAction* Sender);
  // The title's effect text from the chain, once the tab's own commands changed the chain (apply,
  // save and leaving the tab); otherwise the text stays as it came.
  void StoreEffectsData();
  // The display names of categories and presets: the window's, else the frame's own.
  const TEffectPresetNames& EffectNames() const;
  // The grid's columns spread evenly over its width (on entry and whenever the grid is resized).
  void SpreadBrowserThumbnails();
  // The ".eff" file of grid item Index ("" outside the grid).
  QString EffectsItemFile(int32_t Index) const;

  std::unique_ptr<TVideoEffectsManager> ManagerEffects;
  // The preset standing for no effect: the grid's first item.
  QString FNameNoEffects;
  QListWidget* ListBoxPresetCategoryesList = nullptr;
  QPushButton *BtnBackCategory = nullptr, *BtnNextCategory = nullptr, *BtnCategoryList = nullptr;
  QMenu* PopupMenuPresetCategoryes = nullptr;
  TImageEnMView* BrowserEffects = nullptr;
  TPosbar* PosBarPresetVal = nullptr;
  QLabel* LabelPresetVal = nullptr;
  QPushButton* SpeedButtonEffectClear = nullptr;
  // Non-zero: entering the tab prepares no grid.
  int32_t SpeedButtonEffectsModeTag = 0;
  // The live preview over the canvas while the tab shows, and its painter's timer and state.
  // (it shows FPaintBitMap as it is, without a copy)
  QWidget* ImageEffectPreview = nullptr;
  QTimer* TimerViewPreviewEffect = nullptr;
  int32_t TimerViewPreviewEffectTag = 0;
  bool FUpdatePosition = false;
  bool FStartPaint = false;
  std::unique_ptr<TBitmap32> FPaintBitMap;
  std::unique_ptr<TBitmap32> FVideoPreview;
  int32_t FOldLoadIDx = -1;
  // The grid's thumbnails in grid order, the frame's own; the worker renders them for the grid and
  // the generation it was given (a new category or a new still is a new generation).
  TBitmap32List PrewImageList;
  uint64_t FPresetGeneration = 0;
  std::recursive_mutex CS_CurPrewUpdater;  // guards CurPrewUpdater
  std::unique_ptr<TUpdaterCurrPresetPage> CurPrewUpdater;
  // Live preview ticks painted so far.
  int64_t EffectPreviewPaints = 0;

private:
  void CommitEffectThumbnail(uint64_t Generation, uint64_t ItemId, const std::shared_ptr<TBitmap32>& Picture);
  // Shows the category list's item Index and its grid; RunSelect: the grid's choice runs as a click.
  void ShowEffectCategory(int32_t Index, bool RunSelect);
  void PlaceEffectPreview();
  std::unique_ptr<TEffectPresetNames> FOwnEffectNames;
  // The chain was changed by the tab's commands since the title's text was read.
  bool FEffectsTouched = false;
  // Set while the program selects a grid item whose choice must not run.
  bool FQuietEffectSelect = false;
  int32_t FEffectsHoverIndex = -1;
  // The preview position the live preview was last painted for.
  int64_t FEffectPaintPosition = -1;

public:

  // ---- The canvas menu: cut, copy, paste, delete, levels, grid ----
  // (FrameEditTitleMenu.cpp)
  // The canvas's menu (a right click on the canvas) and its standard keys within the editor's
  // window; a focused text or number field keeps its own editing keys.
  QMenu* MenuProjectView = nullptr;
  void BindCanvasMenu();
  void MenuProjectViewPopup();
  void ItemCutClick();
  void ItemCopyClick();
  void ItemPasteClick();
  void ItemDeleteClick();
  void PopupMenuPLXLevelUpClick();
  void PopupMenuPLXLevelDownClick();
  void PopupMenuPLXLevelForegroundClick();
  void PopupMenuPLXLevelBackgroundClick();
  void ItemGridClick();
  // A key of the menu's items pressed within the window: Item's command, unless a text or number
  // field has the focus.
  void MenuProjectViewShortCut(const char* Item);

  // Body with FDeletingLayer set (the pages' handlers skip their work); afterwards, also when Body
  // throws, the control states are updated and the flag cleared.
  void WhileDeletingLayer(const std::function<void()>& Body);

private:
  void MenuProjectViewLevel(int32_t Move);

public:

public:

  // ---- Controls ----
  QTabWidget* PageControlEditor = nullptr;
  QWidget *TabSheetBackground = nullptr, *TabSheetText = nullptr, *TabSheetImage = nullptr,
          *TabSheetShape = nullptr, *PageEffects = nullptr;
  QWidget* PanelView = nullptr;
  QWidget* PanelPlxView = nullptr;
  TPlxProjectView* ProjectViewMenu = nullptr;
  QLabel *LabelTime = nullptr, *LabelDuration = nullptr, *LabelCutCaption = nullptr;
  TPosbar* ProgressBar = nullptr;
  TImageButton *ButtonBackStep = nullptr, *ButtonPlay = nullptr, *ButtonNextStep = nullptr;
  TImageButton *ButtonUpLeft = nullptr, *ButtonDownLeft = nullptr, *ButtonUpRight = nullptr,
               *ButtonDownRight = nullptr;
  QWidget *CutBeginButton = nullptr, *CutEndButton = nullptr;
  QLineEdit* CutEdit = nullptr;
  QCheckBox* CheckBoxLayersAnimation = nullptr;
  QPlainTextEdit* MemoText = nullptr;
  QTimer *TimerView = nullptr, *TimerPosition = nullptr, *TimerUpDown = nullptr,
         *TimerPlxProjectViewRealign = nullptr;
  int32_t TimerUpDownTag = 0;
  TPlayerImage* PlayerTitle() const { return FPlayerTitle.get(); }
  TPlxUpdateVisibleLayerTherad_* Worker() const { return PlxUpdateVisibleLayerTherad.get(); }

  // ---- Preview state ----
  double FFrameDuration = 50;
  int32_t FPlayerTag = 0;
  int32_t FMagneticState = 0;
  int64_t FOldPosition = 0;
  bool FCutFlag = false;
  bool FTrackChanging = false;
  bool FUpdatingComponents = false;
  bool FClose = false;
  int32_t BarTag = 0;  // the drag under way: 1 left cut, 2 right cut, 3 thumb
  std::atomic<int64_t> FPlxUpdateVisibleLayerTime{0};
  std::atomic<int64_t> FPlxUpdateVisibleLayerTimeOld{-1};
  std::atomic<int64_t> FPlxPrevTime{-1};
  std::atomic<int64_t> FPlxNextTime{-1};
  std::atomic<bool> FPlxUpdateVisibleLayerLock{false};
  std::atomic<bool> FPlaying{false};
  std::atomic<bool> FPassPending{false};
  // Passes run so far (the worker's and the handlers').
  std::atomic<int64_t> PassCount{0};

  // The ratio the canvas follows (the project's, else the host's video size, else 16:9).
  TPoint EditorRatio() const;

signals:
  // The host's buttons change with the mode.
  void ModeShown();

protected:
  void resizeEvent(QResizeEvent* Event) override;

private:
  void BuildLayout();
  void BuildPages();
  void BuildPreviewRow();
  // The page column as wide as the widest page asks beside its scroll bar (in the fonts the pages
  // are shown in), so that no row of a page is cut or scrolls sideways.
  void FitPagesColumn();
  void ShowTime(int64_t Ms);
  // The library folders of the title's kind while the frame is shown; the project's come back on close.
  void SetFolders();
  TTitleLibraryFolders FLibraryFolders;

  TProjectSplicer* FSplicer = nullptr;
  std::unique_ptr<TPlayerImage> FPlayerTitle;
  std::unique_ptr<TPlxUpdateVisibleLayerTherad_> PlxUpdateVisibleLayerTherad;
  QString FPicturesFolder;
};
