// The clip-properties panel: it lies over the work area of the main window and edits the clip
// selected on the timeline. Categories down the left (general, speed, motion, picture,
// improvements), the chosen category's page in a scroll box on the right. Every change goes into the
// project clip at once as one undo step and shows in the preview and the storyboard; closing only
// finishes what is pending.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "Dialogs/DlgOptions/OptionsHost.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QRadioButton;
class TsTrackBar;
class TImageEnMView;
class QPushButton;
class QVBoxLayout;
class TImageButton;
class TPosbar;
class TScrollBox;
class TTimer;
class TVideoItem;
class TFrame;
class TVlmQtEffects;
class TsVxDecimalSpinEdit;
class TFormOptions;

// The categories, by their button's Tag.
enum TOptionsCategory : int32_t { ocGeneral = 0, ocSpeed = 1, ocQuality = 2, ocImprovement = 3, ocMotion = 4 };

// One edit of the clip: the whole-project undo snapshot and the history lock on making; unlock and
// the undo buttons brought up to date on every way out. While the history is locked already (an
// outer edit of the same change) it takes no snapshot of its own, so nested handlers share one step.
class TOptionsEdit {
public:
  explicit TOptionsEdit(TFormOptions& Form);
  ~TOptionsEdit();
  TOptionsEdit(const TOptionsEdit&) = delete;
  TOptionsEdit& operator=(const TOptionsEdit&) = delete;
  // The change came to nothing: the snapshot this edit took is dropped.
  void Drop();

private:
  TFormOptions& F;
  bool FOwnRecord = false;
};

class TFormOptions : public QWidget {
  Q_OBJECT
public:
  TFormOptions(IOptionsHost& Host, QWidget* Parent);
  ~TFormOptions() override;

  // ---- What the window calls ----
  // Fills every visible control from the selected clip.
  void RefrOptions();
  void RefrDurationOptions();
  void ButtonApplyAllPhotosRefrEnabled();
  // Heights of the general page's groups.
  void UpdatePanelBlgrBlurOptionHeight();
  void InitLangResource() {}
  // The click handler of the five category buttons.
  void ButtonCtgGeneralClick(TImageButton* Sender);
  // "Закрыть" and "Применить": pending work done, the panel hidden.
  void ButtonCloseClick();
  // The scroll box takes the focus, so that the wheel scrolls the page.
  void PanelScrollClick();
  TOptionsCategory Category() const;
  // The source word of the usage events; the window sets it when it opens the panel.
  QString TrackingSourceImprove;

  // ---- Timers (tests run their handlers) ----
  void TimerSynchrTimer();
  void TimerDecimalSpinEditLengthChangeTimer();

  // ---- Picture and colour ----
  void BrightnessBarChange(QObject* Sender);
  void BarChangePosBegin();
  void BarChangePosEnd();
  void EditPictureEnter(int32_t Row);
  void EditPictureChange(int32_t Row);
  void EditPictureExit();
  void MoreClearButtonClick();
  void AutoContrastAndSaturBoxClick();
  void AutoLevelsBoxClick();
  void ButtonCurvesClick();
  void CheckBoxFlipClick(bool Horizontal);
  void VideoStabFilterBoxClick();
  void RefrQualityOptions();

  // ---- Duration ----
  void DecimalSpinEditLengthEnter();
  void DecimalSpinEditLengthChange();
  void DecimalSpinEditLengthExit();
  void ButtonApplyAllPhotosClick();
  void ButtonEditTitlesClick();
  void ButtonCutClickClick();

  // ---- Speed ----
  void RefrSpeedOptions();
  // The speed the page shows; a change of it reaches the clip's player.
  void ChangeClipSpeed(double Speed);
  // Gives the selected video clips (or the current one) NewSpeed, their linked layers following.
  void ApplyClipSpeed(double NewSpeed);
  void LimitTransitionsToSpeed(int32_t Index);
  void SpeedBarChange();
  void SpeedBarMouseDown();
  void SpeedBarMouseUp();
  // A preset chosen in the box, on a mark or label (Item 0 .. 13), or by the reset (item 3).
  void SpeedBoxChange(int32_t Item);
  void SpeedResetButtonClick();
  // The slider position of a speed and back, and the preset item of a speed (14: another value).
  static int32_t SpeedToPosition(double Speed);
  static double PositionToSpeed(int32_t Position);
  static int32_t SpeedToItem(double Speed);

  // ---- Motion ----
  void RefrMotionOptions();
  // Fills the browser from Folder: no motion, custom motion, then the presets found.
  void LoadMotionPresets(const QString& Folder, bool Vertical);
  void BrowserMotionImageSelect(int32_t Index);

  // ---- Background ----
  void RefrBackgroundOptions();
  void CheckBoxBackgroundClick();
  void CheckBoxBgrBlurClick();
  void CheckBoxBlurFlipClick();
  // The colour dialog on the swatch.
  void ShapeBackgroundMouseDown();
  // The clip's bars get Colour (the swatch's dialog and the preview's eyedropper).
  void SetClipBackgroundColour(TColor Colour);
  void BarBlurChangePosBegin();
  void BarBlurChangePosEnd();
  void TimerBlurTimer();
  void ApplyBlurInfo();

  // ---- Volume ----
  void RefrVolumeOptions();
  void ApplyVolumeFromBar();
  void PosBarAudioVolumeChangePosBegin();
  void PosBarAudioVolumeChangePosEnd();
  void PosBarAudioVolumeDblClick();
  void EditAudioVolumePrcEnter();
  void EditAudioVolumePrcChange();
  void EditAudioVolumePrcExit();
  void SpeedButtonMuteClick();
  bool VolumeAsAtBegin();

  // ---- Controls ----
  QWidget* PanelCaption = nullptr;
  TImageButton* ButtonClose = nullptr;
  QWidget* PanelCtgProp = nullptr;
  TImageButton* ButtonCtgGeneral = nullptr;
  TImageButton* ButtonCtgSpeed = nullptr;
  TImageButton* ButtonCtgQuality = nullptr;
  TImageButton* ButtonCtgImprovement = nullptr;
  TImageButton* ButtonCtgMotion = nullptr;
  TScrollBox* ScrollBox = nullptr;
  QWidget* PanelScroll = nullptr;
  QWidget* PanelGeneral = nullptr;
  QWidget* PanelSpeed = nullptr;
  QWidget* PanelQuality = nullptr;
  QWidget* PanelImprovement = nullptr;
  QWidget* PanelMotion = nullptr;
  QWidget* PanelBottom = nullptr;
  QPushButton* ButtonOptionsClose = nullptr;
  // General: volume, titles, duration, flips.
  QWidget* PanelAudioVolume = nullptr;
  TImageButton* SpeedButtonMute = nullptr;
  TPosbar* PosBarAudioVolume = nullptr;
  TsVxDecimalSpinEdit* EditAudioVolumePrc = nullptr;
  QWidget* PanelEditTitles = nullptr;
  QPushButton* ButtonEditTitles = nullptr;
  QWidget* PanelDuration = nullptr;
  QWidget* PanelDurPhoto = nullptr;
  TsVxDecimalSpinEdit* DecimalSpinEditLength = nullptr;
  QPushButton* ButtonApplyAllPhotos = nullptr;
  QWidget* PanelCut = nullptr;
  QPushButton* ButtonCutClick = nullptr;
  QWidget* PanelEditBackground = nullptr;
  QRadioButton* CheckBoxBackground = nullptr;
  QPushButton* ShapeBackground = nullptr;
  // Down: a click on the preview takes the colour under it.
  QPushButton* ButtonPipetteBackground = nullptr;
  QRadioButton* CheckBoxBgrBlur = nullptr;
  QLabel* ImageNew = nullptr;  // the "new" badge beside the blurred background
  QWidget* PanelBlgrBlurOption = nullptr;
  TPosbar* BarBlurRadius = nullptr;
  TPosbar* BarBlurScale = nullptr;
  TPosbar* BarBlurTransparent = nullptr;
  QCheckBox* CheckBoxBlurFlip = nullptr;
  TTimer* TimerBlur = nullptr;
  QWidget* PanelEditFlip = nullptr;
  QCheckBox* CheckBoxHFlip = nullptr;
  QCheckBox* CheckBoxVFlip = nullptr;
  // Speed.
  QListWidget* SpeedBox = nullptr;
  TsTrackBar* SpeedBar = nullptr;
  QLabel* SpeedValueLabel = nullptr;
  std::array<QLabel*, 14> SpeedLabels{};
  QPushButton* SpeedResetButton = nullptr;
  double FPlaybackSpeed = 1;
  // A clip's speed changed since the slider was pressed.
  bool FSpeedChanged = false;
  // Motion.
  TImageEnMView* BrowserMotion = nullptr;
  QString PathMotionPreset;
  int32_t fPanZoomOrient = 0;
  // Picture: brightness, contrast, saturation, hue.
  std::array<TPosbar*, 4> PictureBars{};
  std::array<TsVxDecimalSpinEdit*, 4> PictureEdits{};
  QPushButton* MoreClearButton = nullptr;
  // Improvements.
  QWidget* PanelImprovementMain = nullptr;
  QPushButton* ButtonCurves = nullptr;
  QCheckBox* AutoContrastAndSaturBox = nullptr;
  QCheckBox* AutoLevelsBox = nullptr;
  QCheckBox* VideoStabFilterBox = nullptr;

  TTimer* TimerSynchr = nullptr;
  TTimer* TimerDecimalSpinEditLengthChange = nullptr;

  // ---- State ----
  bool fModifyQuality = false;
  int32_t FBrightness = 0, FContrast = 0, FSaturation = 0, FHue = 0;
  bool FRefrData = false;
  bool FRefrOptionsFlag = false;
  int32_t FHisState = 0;
  int32_t FPosBarAudioVolumeOldPosition = 0;
  // The clip's volume when a drag or a visit of the percent field began: one that ends on it leaves
  // no step.
  int32_t FVolumeAtBegin = 128;
  double FGainAtBegin = 1.0;
  // A picture bar is being dragged (the fields show the bars).
  bool FBarDragging = false;
  // The picture field armed for its first change, -1 none.
  int32_t FArmedPictureEdit = -1;
  bool FVolumeEditArmed = false;
  // The complex improvement is applying: the picture values are saved by it, not by the timer.
  bool FImprovementRunning = false;
  // The colour the swatch shows.
  TColor FShownBackground = 0;
  std::unique_ptr<TVlmQtEffects> EffectsQt;

  IOptionsHost& Host() { return FHost; }

  // The selected clip and its timeline clip; null without a selection.
  TVideoItem* SelectedClip() const;
  TFrame* SelectedFrame() const;
  int32_t SelectedIndex() const;
  // The clip's preview slot shows it again and its storyboard thumbnail is queued.
  void RefreshClipPreview(TVideoItem* Clip);
  // Sends a usage event once per run.
  void SendUsageOnce(TOptionsUsage Which, const QString& Event);

protected:
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  friend class TOptionsEdit;
  void CreateFrame();
  void CreateGeneralPage();
  void CreateQualityPages();
  void CreateVolumeGroup();
  void CreateBackgroundGroup();
  void ShowBackgroundColour(TColor Colour);
  void CreateSpeedPage();
  void CreateMotionPage();
  void SelectMotionTile(int32_t Index);
  void FitMotionBrowser();
  void SetSpeedControls(double Speed, int32_t Item);
  void ScrollBoxResize();
  void RestyleCategories();
  void SetPanelScrollHeight();
  bool HasMainSlot() const;

  IOptionsHost& FHost;
  // A drag of a bar holds its edit from press to release.
  std::optional<TOptionsEdit> FDragEdit;
  // A typed edit holds its edit until the field is left.
  std::optional<TOptionsEdit> FFieldEdit;
};

// The one panel of the run, null before the window made it.
extern TFormOptions* FormOptions;
// The panel exists and is shown.
bool IsFormOptionsVisible();
