// The main window's still-preview area as the preview frames of title templates and footage reach
// it: a record of pointers that the frame's creator fills. A null pointer is skipped.
#pragma once

#include <cstdint>
#include <functional>

class IProjectHost;
class QTimer;
class QWidget;
class TImage32;
class TImageButton;
class TPosbar;

struct TStillPreviewControls {
  QWidget* PanelTitleSlidePreview = nullptr;  // the panel the frames live in
  TImage32* PreviewTitleSlideImage = nullptr;  // the still picture
  QWidget* ButtonPlayFootage = nullptr;        // the round play button over the still picture
  // The title transport bar.
  TPosbar* ProgressBarTitle = nullptr;
  TImageButton* ButtonTitlePlay = nullptr;
  TImageButton* ButtonBackTitleStep = nullptr;
  TImageButton* ButtonNextTitleStep = nullptr;
  TImageButton* ButtonMuteTitle = nullptr;
  TImageButton* ButtonFrameSaveTitle = nullptr;
  // The main window's position bar, and the window (its deinterlacing setting, the bar's position).
  QWidget* ProgressBar = nullptr;
  IProjectHost* Host = nullptr;
};

// One tick of a preview frame's timer: nothing while a tick runs (StartPaint); Work, its exceptions
// swallowed; then the timer gets back the state it had, and a positive Tag (forced paints) counts down.
void RunPreviewTick(QTimer* Timer, bool& StartPaint, int32_t& Tag, const std::function<void()>& Work);
