// The window shown right after a text layer has been added from the titles page's text styles: the
// user types the layer's text and chooses how it comes in and goes out (the animations, their
// durations, directions and motion). Every change goes to the layer at once; "Применить" only
// closes the window. It holds no copy of the layer: each handler looks up the window's active text
// layer, its overlay track and the layer's record on it, and does nothing when one is missing.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWidget;
class TLayerTrack;
class TPlxLayer;
class TPlxLayerText;
class TsVxDecimalSpinEdit;
struct TPlxRec;

// What the window offers the dialog.
class IAfterAddTextLayerHost {
public:
  virtual ~IAfterAddTextLayerHost() = default;
  // The canvas's active layer when it is a text layer, else null.
  virtual TPlxLayerText* ActiveTextLayer() = 0;
  // The overlay track bound to Layer, null when none is.
  virtual TLayerTrack* FindLayerTrack(const TPlxLayer* Layer) = 0;
  // Puts Text into the text property page's text field (its own change handling follows).
  virtual void SetPageText(const QString& Text) = 0;
  // Applies the text property page to the active text layer (SizeLimit: the layer is kept inside
  // the frame).
  virtual void SettingsPanelToText(bool SizeLimit) = 0;
  // Saves the canvas document and the layer parameters into the project.
  virtual void SaveTemplate() = 0;
  // Marks the project changed.
  virtual void SetModified() = 0;
  virtual void RepaintTimeline() = 0;
  // Runs the window's own pending layer update at once.
  virtual void RunPLXUpdate() = 0;
  // The file name (no folder) of the text style chosen in the titles page's browser, "" for none.
  virtual QString ChosenStyleName() = 0;
};

class TFormAfterAddTextLayer : public QDialog {
  Q_OBJECT
public:
  static constexpr int32_t kDirectionCount = 8;

  TFormAfterAddTextLayer(IAfterAddTextLayerHost& Host, QWidget* Owner = nullptr);
  ~TFormAfterAddTextLayer() override;

  // Fills the lists and fields from the active text layer's record (nothing when the guard fails)
  // and lays out the animation area.
  void LayerToComponents();
  // The enabled fields and the rows shown for the two lists' items.
  void UpdateAnimationPanels();
  bool NoShow() const;

  // Handlers.
  void MemoTextChange();
  void MemoTextExit();
  void ComboBoxTextAnimationInChange();
  void ComboBoxTextAnimationOutChange();
  // The change step of both duration fields: the value fitted into the layer's length.
  void DecimalSpinEditTextAnimTimeInChange(TsVxDecimalSpinEdit* Sender);
  void DecimalSpinEditTextAnimTimeInUpClick(TsVxDecimalSpinEdit* Sender);
  void DecimalSpinEditTextAnimTimeInDownClick(TsVxDecimalSpinEdit* Sender);
  // Direction list Index (the order of Directions) stores its item in its record field.
  void DirectionChange(int32_t Index);
  void TimerPLXUpdateTimer();

  QLabel* LabelTitle = nullptr;
  QLabel* LabelSubTitle = nullptr;
  QPlainTextEdit* MemoText = nullptr;
  QWidget* PanelTextAnimation = nullptr;
  QWidget* PanelTitleTextBg = nullptr;
  QWidget* PanelTextAnimationIn = nullptr;
  QWidget* PanelTextRunLineDirection = nullptr;
  QWidget* PanelTextTypeInDirection = nullptr;
  QWidget* PanelTextAnimationOut = nullptr;
  QWidget* PanelTextTypeEraseDirection = nullptr;
  QWidget* PanelTextTypeOutDirection = nullptr;
  QComboBox* ComboBoxTextAnimationIn = nullptr;
  QComboBox* ComboBoxTextAnimationOut = nullptr;
  TsVxDecimalSpinEdit* DecimalSpinEditTextAnimTimeIn = nullptr;
  TsVxDecimalSpinEdit* DecimalSpinEditTextAnimTimeOut = nullptr;
  QComboBox* TextRunLineHorizDirection = nullptr;
  QComboBox* TextRunLineVertDirection = nullptr;
  QComboBox* TextTypeDrawDirection = nullptr;
  QComboBox* TextStartCornerDirection = nullptr;
  QComboBox* TextTypeInDirection = nullptr;
  QComboBox* TextTypeEraseDirection = nullptr;
  QComboBox* TextMoveToCornerDirection = nullptr;
  QComboBox* TextTypeOutDirection = nullptr;
  // The eight direction and motion lists in the order of their record fields: run line horizontal,
  // run line vertical, draw, start corner, in motion, erase, end corner, out motion.
  std::array<QComboBox*, kDirectionCount> Directions{};
  QWidget* PanelBottom = nullptr;
  QCheckBox* CheckBoxNoShow = nullptr;
  QPushButton* ButtonApply = nullptr;
  QTimer* TimerPLXUpdate = nullptr;

  // Every way of closing (the button, the window's close button, Escape) first runs a pending
  // update and the step of a duration field being typed in, so the last edit reaches the layer.
  void done(int Result) override;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  // The active text layer, its track and its record; false when one of them is missing.
  bool Guard(TPlxLayerText** Layer, TLayerTrack** Track, TPlxRec** Rec);
  // The in list's (In) or the out list's change.
  void AnimationListChange(bool In);
  void RestartTimer();
  int32_t& TagOf(TsVxDecimalSpinEdit* Field);
  // Shows Value in Field without running its change step.
  void ShowDuration(TsVxDecimalSpinEdit* Field, double Value);

  IAfterAddTextLayerHost& FHost;
  int32_t FTimeInTag = 0;
  int32_t FTimeOutTag = 0;
};

// The whole life of the dialog for a text layer just added: shown modally over Owner while Show is
// set and the active layer is a text layer; Show then takes the opposite of the "do not show" box.
// Always sends the usage event "NewAddText" with the chosen style's file name and the names of the
// chosen in and out animations ("Без анимации" when the dialog was not shown).
void ShowAfterAddTextLayerDialog(QWidget* Owner, IAfterAddTextLayerHost& Host, bool& Show);
// True while the dialog exists and is visible.
bool IsAfterAddTextLayerDialogVisible();
