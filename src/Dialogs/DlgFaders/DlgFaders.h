// The lanes' volume and fade dialog ("Громкость и эффекты"): the volume of the music lane and of the
// voice lane (5 .. 100 %), and for each lane fade-in and fade-out switched on or off with their
// lengths in seconds (1 .. 100, two decimals). The caller fills the controls, shows the dialog
// modally and reads them back after OK; the wizards hide the voice controls (OnlyMusicParams),
// which makes the dialog shorter by the gap between the two volume bars.
#pragma once

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QWidget;
class TsVxDecimalSpinEdit;

class TFormFaders : public QDialog {
  Q_OBJECT
public:
  explicit TFormFaders(QWidget* Owner = nullptr);

  QGroupBox* GroupBoxVolums = nullptr;
  QLabel* LabelVolumeMusic = nullptr;
  QSlider* TrackBarVolumeMusic = nullptr;
  QLabel* LabelVolumeMusic2 = nullptr;
  QLabel* LabelVolumeRecords = nullptr;
  QSlider* TrackBarVolumeRecords = nullptr;
  QLabel* LabelVolumeRecords2 = nullptr;
  QGroupBox* GroupBoxFaders1 = nullptr;
  QCheckBox* CheckBoxEnabled1 = nullptr;
  QLabel* LabelFader1 = nullptr;
  TsVxDecimalSpinEdit* EditFaderIn1 = nullptr;
  QLabel* LabelSec1 = nullptr;
  QLabel* LabelFader2 = nullptr;
  TsVxDecimalSpinEdit* EditFaderOut1 = nullptr;
  QLabel* LabelSec2 = nullptr;
  QFrame* Bevel = nullptr;
  QCheckBox* CheckBoxEnabled2 = nullptr;
  QLabel* LabelFader3 = nullptr;
  TsVxDecimalSpinEdit* EditFaderIn2 = nullptr;
  QLabel* LabelSec3 = nullptr;
  QLabel* LabelFader4 = nullptr;
  TsVxDecimalSpinEdit* EditFaderOut2 = nullptr;
  QLabel* LabelSec4 = nullptr;
  QWidget* PanelBottom = nullptr;
  QPushButton* ButtonSave = nullptr;
  QPushButton* ButtonCancel = nullptr;

  bool OnlyMusicParams() const { return FOnlyMusicParams; }
  // Hides (True) or shows the voice controls; the volume group and the window lose or get back the
  // gap between the bottoms of the two volume bars. Nothing when unchanged.
  void SetOnlyMusicParams(bool Value);

  // A music fade edit changed: fades on for the music; a voice one: for the voice.
  void EditFaderIn1Change();
  void EditFaderIn2Change();
  // Leaving a fade edit writes its value again, formatted and clamped to 1 .. 100.
  void EditFaderIn1Exit(TsVxDecimalSpinEdit* Edit);
  // Either bar moved: both percentage labels.
  void TrackBarVolumeMusicChange();

  // The window's and the volume group's design heights.
  int32_t FFormHeight = 0;
  int32_t FGroupBoxVolumsHeight = 0;

private:
  void FormCreate();
  bool FOnlyMusicParams = false;
};
