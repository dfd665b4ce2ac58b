// TFormLevels: the levels panel of the preset editor's levels page. Per channel the input black and
// white points, the gamma and the output black and white points, set by sliders over a histogram of
// the player's current frame or typed; each change reaches the caller 100 ms after the last one.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "engine/effects/LevelsSettings.h"
#include "platform/raster/GimpTools.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;

// A bar of the panel: the colour bar on top, the sliders' triangles below.
class TLevelsBar : public QWidget {
  Q_OBJECT
public:
  explicit TLevelsBar(QWidget* Parent = nullptr);
  QImage ColourBar;
  // Slider positions in pixels and their fill colours.
  std::vector<std::pair<int32_t, QColor>> Sliders;
  std::function<void(int32_t X)> OnPress, OnDrag;
  std::function<void()> OnRelease;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  bool FDown = false;
};

class TFormLevels : public QWidget {
  Q_OBJECT
public:
  // The flags of UpdateLevels: edits 1 low input, 2 gamma, 4 high input, 8 low output, 16 high output;
  // 32 input colour bar, 64 output colour bar, 128 input sliders, 256 output sliders.
  static constexpr uint32_t LowInput = 1, Gamma = 2, HighInput = 4, LowOutput = 8, HighOutput = 16, InputBar = 32,
                            OutputBar = 64, InputSliders = 128, OutputSliders = 256, All = 4095;

  explicit TFormLevels(QWidget* Parent = nullptr);
  // The tool and histogram on a frame (a null frame: an empty picture).
  void FrameShow(const QImage& Frame);
  void SetLevels(const TGimpLevels& Levels);
  TGimpLevels Levels() const;
  void UpdateLevels(uint32_t Flags);
  void ChangeLevelsChannel(int32_t Channel);
  void ButtonAutoClick();
  void ResetChannel();
  void ResetLevelsTool();
  // The drags on the bars at pointer X (bar coordinates).
  void InputPress(int32_t X);
  void InputDrag(int32_t X);
  void OutputPress(int32_t X);
  void OutputDrag(int32_t X);
  void BarReleased();

  TGimpLevelsTool32& Tool() { return FTool; }
  const TGimpHistogram32& Histogram() const { return FHistogram; }
  // Runs after the timer: the caller writes the levels back.
  std::function<void()> OnChange;

  QComboBox* ComboBoxChannel = nullptr;
  QLabel* ImageHistogram = nullptr;
  TLevelsBar* ImageInputBar = nullptr;
  TLevelsBar* ImageOutputBar = nullptr;
  QSpinBox* EditLowInput = nullptr;
  QDoubleSpinBox* EditGammaValue = nullptr;
  QSpinBox* EditHighInput = nullptr;
  QSpinBox* EditLowOutput = nullptr;
  QSpinBox* EditHighOutput = nullptr;
  QPushButton* ButtonAuto = nullptr;
  QPushButton* ButtonResetChannel = nullptr;
  QPushButton* ButtonResetLevels = nullptr;
  QTimer* TimerUpdateImage = nullptr;

protected:
  // The histogram and the bars are drawn anew at the sizes the layout gives them.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void DrawHistogram();
  void EditChanged(uint32_t Flags);
  int32_t InputSliderPosition(int32_t Slider) const;

  TGimpLevelsTool32 FTool;
  TGimpHistogram32 FHistogram;
  bool FShown = false;
  bool FWriting = false;
  int32_t FActiveSlider = 0;
};
