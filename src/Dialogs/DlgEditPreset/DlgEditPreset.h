// TFormEditPreset: the effects page's settings mode. The user builds the chain of image effects of the
// selected clip or overlay video by hand (add, order, switch off, remove, clear), sets the strength of
// the selected effect and its parameters on the page of its kind. The editor has no data of its own:
// it works on the host's chain, writes every change back through the host and asks for a preview.
// One instance lives inside the effects page from its first use until the window closes.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Dialogs/DlgEditPreset/EffectEditorHost.h"
#include "platform/raster/GimpTools.h"
#include "engine/effects/Effects.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTimer;
class TPosbar;
class TFormLevels;
class TFormCurves;

class TFormEditPreset : public QWidget {
  Q_OBJECT
public:
  TFormEditPreset(IEffectEditorHost& Host, QWidget* Parent = nullptr);
  ~TFormEditPreset() override;

  // The list refilled from the chain, row OldSelectedIDX selected (none outside it), the page's
  // strength bar set to the chain's strength, the buttons updated.
  void UpdatePreset();
  void UpdateBtns();
  void SetOldSelectedIDX(int32_t Value) { OldSelectedIDX = Value; }
  int32_t GetOldSelectedIDX() const { return OldSelectedIDX; }
  // The page of the selected effect's kind, as high as the kind's page (raised to the height the pane
  // offers and to what its controls need).
  void ShowEffPage();
  // Lays the editor out again after a resize: the list's panel keeps 80 pixels below it.
  void FormResize();
  // The list's panel made Height high, within 100 .. the editor's height - 80.
  void SetControlsHeight(int32_t Height);
  // The height the pane offers a page (at least 35) and the height of a kind's page.
  int32_t AvailableHeight() const;
  int32_t PageHeightOfKind(TEffTypes Kind) const;
  // The page filled from an effect (nothing for nullptr).
  void EffectParamsToForm(const TImageEffect* ImageEff);
  // A new enabled effect of Kind with the page's values (the strength slider's as its strength with
  // AlphaFromForm); nullptr for a kind without a class.
  std::unique_ptr<TImageEffect> EffectParamsFromForm(TEffTypes Kind, bool AlphaFromForm);
  // The write-back of the shown effect into the chain, then the host's.
  void SaveCurrentParam(bool Modified);
  // The editor opened on the host's chain as the page does: the first row selected and shown.
  void Reopen();
  // The list's selection changed: the page shows the selected effect.
  void ListBoxApplyedEffectsClick();
  // A release over a row: in the icon area (4 .. 20 px from the row's left) the effect is switched.
  void ListBoxApplyedEffectsMouseUp(int32_t X, int32_t Y);
  void BtnAddEffectClick();
  void BtnDeleteEffectApplyClick();
  void BtnClearEffectsApplyClick();
  void BtnPresetItemUpClick();
  void BtnPresetItemDownClick();
  // Moves the selected effect one place up or down the chain, as both buttons do.
  void MoveSelectedEffect(bool Up);
  // The page index shown for a kind (0 the page without parameters).
  int32_t PageIndexOfKind(TEffTypes Kind) const;
  // The levels panel while the levels page shows.
  TFormLevels* Levels() const { return FormLevels; }
  // Runs the levels panel's write-back (it calls this after each change).
  void LevelsChanged();
  // "Задать параметры кривых": the curves dialog on the shown curves effect, one undo step when it
  // is accepted with a change.
  void ButtonCurvesClick();
  // The curves dialog while it exists (made on first use, gone when another page shows).
  TFormCurves* Curves() const { return FormCurves; }
  // The curves of the shown curves effect as the curves dialog sets them; the page's read takes them.
  TCurves CurrentCurves;

  // The picture choosers: Mode 0 the texture mask, 1 the light picture, 2 the toning picture. The
  // browser opens on the current picture; its answer 1 hands the chosen file to PictureChosen.
  void ChoosePicture(int32_t Mode);
  void PictureChosen(int32_t Mode, const QString& File);
  // The chosen pictures of the mask, light, toning and film-grain pages (full paths).
  const QString& EffImageS() const { return FEffImageS; }
  const QString& EffImageLightEff() const { return FEffImageLightEff; }
  const QString& EffImageToning() const { return FEffImageToning; }
  const QString& EffImagePhotoNoise() const { return FEffImagePhotoNoise; }
  // The film-grain textures (program folder) and the user's overlay videos, read again.
  void FillPhotoNoiseBrowser();
  void FillVideoOverlayBrowser();
  // The overlay speed of a slider position and back (halves to even), and its label ("1x", "2.40x").
  static double OverlaySpeedOfPosition(int32_t Position);
  static int32_t OverlayPositionOfSpeed(double Speed);
  static QString OverlaySpeedText(double Speed);
  // The render operation of each blend-list row.
  const std::vector<int32_t>& RenderActs() const { return MassRenderAct; }

  QListWidget* ListBoxApplyedEffects = nullptr;
  QPushButton* BtnPresetItemUp = nullptr;
  QPushButton* BtnPresetItemDown = nullptr;
  QPushButton* BtnDeleteEffectApply = nullptr;
  QPushButton* BtnAddEffect = nullptr;
  QPushButton* BtnClearEffectsApply = nullptr;
  QWidget* PanelCurrentAlpha = nullptr;
  TPosbar* TrackBarCurrentAlpha = nullptr;
  QStackedWidget* PageControlEffectsParams = nullptr;
  QWidget* PanelMainControls = nullptr;
  QWidget* PanelMain = nullptr;
  QSplitter* Splitter = nullptr;
  QScrollArea* ScrollBox = nullptr;
  QTimer* TimerApplyEff = nullptr;
  QListWidget* ImageEnMViewPhotoNoise = nullptr;
  QListWidget* BrowserVideoEffects = nullptr;

  // The reactions of the page's controls.
  void ApplyReaction();
  void DelayReaction();
  void SliderBegin();
  void SliderEnd();
  // The undo step of a change: Snapshot marks its start, the first write-back that changes the
  // chain takes it and locks the history, Release unlocks it (and drops a step that ends where it
  // began). The chain goes to the host through WriteBack.
  void Snapshot();
  void WriteBack();
  void Release();

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  // What a slider does while it moves: the delayed write-back, the write-back at every step, the
  // delayed one holding the vertical lines' frame, or the overlay's at every step.
  enum TSliderReaction { srDrag, srImmediate, srLinesDelay, srOverlay };
  void BuildPages();
  // Every control below Root hands the wheel to the pane when it stands at the end of its range.
  void InstallWheelForwarding(QWidget* Root);
  bool WheelAtEnd(QObject* Watched, int32_t Delta) const;
  void BuildToningPage();
  void BuildMaskPage();
  void BuildLightPage();
  void BuildOverlayPage();
  QWidget* AddPositionSwitches(QWidget* Page, const char* Prefix, bool Hidden);
  void ImmediateReaction();
  void OverlayReaction();
  void LinesDelayReaction();
  void ColorSquareClicked(QPushButton* Square);
  void ToningSwitch(int32_t Index);
  void LightEnable(bool HasImage);
  void PhotoNoiseSubPage();
  QWidget* AddPage(TEffTypes Kind, const char* Name);
  TPosbar* AddSlider(QWidget* Page, const char* Name, const QString& Caption, int32_t Min, int32_t Max,
                     int32_t Initial, TSliderReaction Reaction = srDrag);
  QComboBox* AddCombo(QWidget* Page, const char* Name, const QString& Caption, const QStringList& Rows);
  QCheckBox* AddCheck(QWidget* Page, const char* Name, const QString& Caption);
  QPushButton* AddReset(QWidget* Page, const char* Name, std::function<void()> Reset);
  QWidget* AddPictureRow(QWidget* Page, const char* Prefix, const char* ImagePrefix, const QStringList& Files,
                         const std::vector<std::vector<int32_t>>& Rows, const char* PanelPrefix, bool Undoable);
  void PictureClick(const QString& Prefix, int32_t K, int32_t Count, bool Undoable);
  void Reset(std::function<void()> Set);
  void StrengthChange();
  TImageEffect* ShownEffect() const;

  IEffectEditorHost& FHost;
  int32_t OldSelectedIDX = -1;
  bool EditControlParams = false;
  // The chain's text at the snapshot: a release with the same text drops the step.
  QString FSnapshotText;
  bool FSnapshotTaken = false;
  bool FSnapshotPending = false;
  std::map<int32_t, int32_t> FPageOfKind;
  TFormLevels* FormLevels = nullptr;
  TFormCurves* FormCurves = nullptr;
  QWidget* FLevelsPage = nullptr;
  std::vector<int32_t> MassRenderAct;
  QString FEffImageS;
  QString FEffImageLightEff;
  QString FEffImageToning;
  QString FEffImagePhotoNoise;

  template <class T>
  T* Control(const char* Name) const;
};
