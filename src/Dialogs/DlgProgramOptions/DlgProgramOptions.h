// The program options dialog "Настройки программы": the preview quality, a few timeline behaviours,
// the usage-tracking consent, the media panel variant and the hardware acceleration per maker. The
// main window fills it, shows it and applies what was accepted.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

class TFormProgramOptions : public QDialog {
  Q_OBJECT
public:
  explicit TFormProgramOptions(QWidget* Owner = nullptr);

  // The quality bar: 0 the smoothest preview (frames of 180 lines) .. 900 the best picture (1080).
  QSlider* TrackBarQuality = nullptr;
  QCheckBox* CheckBoxAlwaysDrawVolumePoint = nullptr;
  QCheckBox* CheckBoxMagneticLayers = nullptr;
  QCheckBox* CheckBoxMagneticTracks = nullptr;
  QCheckBox* CheckBoxTracking = nullptr;
  QCheckBox* CheckBoxTimelineSelectTrack = nullptr;
  QCheckBox* CheckBoxTimeLineGetPositionAddFile = nullptr;
  QCheckBox* CheckBoxUseNewPanelFiles = nullptr;
  QCheckBox* CheckBoxGPUNVidia = nullptr;
  QCheckBox* CheckBoxGPUIntel = nullptr;
  QCheckBox* CheckBoxGPUAmd = nullptr;
  QLabel* ImageGPUNVidia = nullptr;
  QLabel* ImageGPUIntel = nullptr;
  QLabel* ImageGPUAmd = nullptr;
  QPushButton* ButtonSave = nullptr;
  QPushButton* ButtonCancel = nullptr;

  // The acceleration boxes: a maker's box is enabled only when its decoding or encoding works on this
  // machine, and checked only when enabled and its option is on (read from the program options).
  void FormCreate();
};
