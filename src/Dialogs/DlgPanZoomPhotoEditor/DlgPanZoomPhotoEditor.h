// TFormPanZoomPhotoEditor: the pan-and-zoom editor of a photo ("Эффект движения"), the twin of the
// video clip's editor: the photo itself in both views, the motion previewed over it, the span set
// with the bar's handles from the photo's start, and the photo's display time. Applying to a photo
// of the project also gives it the typed display time through the window's host, with its linked
// lanes; the working copy never touches the timeline.
#pragma once

#include "Dialogs/DlgPanZoomSplicer/DlgPanZoomSplicer.h"

class TsVxDecimalSpinEdit;

class TFormPanZoomPhotoEditor : public TFormPanZoomEditor {
  Q_OBJECT
public:
  explicit TFormPanZoomPhotoEditor(QWidget* Owner = nullptr, IProjectHost* Host = nullptr);
  ~TFormPanZoomPhotoEditor() override;

  QLabel* LabelDurationSlide = nullptr;
  TsVxDecimalSpinEdit* EditDurationSlide = nullptr;
  QTimer* TimerChangeDuration = nullptr;

  // The still picture's frame: 50 frames a second.
  static constexpr int64_t PhotoFrameDuration = 20000;

  bool ApplyToVideoItem(TVideoItem& Item) override;
  // Ends the typing of the display time first, then accepts.
  void ButtonOkClick() override;
  void ButtonPlayClick() override;
  void ButtonBackStepClick() override;
  void ButtonNextStepClick() override;
  void SeekPreviewNow(int64_t Time) override;
  void PausePreview() override;
  void SeekTimerTimer() override;
  void ProgressTimerTimer() override;
  // A change of the display time: applied a second after the last one, or at once on leaving it.
  void EditDurationSlideChange();
  void EditDurationSlideExit();
  // The preview of the motion at At (µs of the photo; the bar's position when negative).
  void DrawPhotoPreview(int64_t At = -1);

protected:
  bool AcceptsItem(const TVideoItem& Item) const override;
  std::unique_ptr<TVideoItem> NewWorkingCopy() const override;
  void CopySourceFields(const TVideoItem& Item) override;
  int64_t SpanBase() const override { return 0; }
  int64_t FrameDurationUs() const override { return PhotoFrameDuration; }
  bool LoadPictures(const TVideoItem& Item) override;
  void OpenPreview() override;

private:
  void PhotoFrameStep(bool Forward);
  bool FDurationEditing = false;
};

// The entry: the editor over a photo, its presets from PathPresets (Orient 0 landscape, 1
// portrait); on "Применить" the motion and the display time are written into Item and 1 answered,
// otherwise 5 and Item unchanged.
int32_t ShowPanZoomPhotoItem(TVideoItem& Item, const QString& PathPresets, int32_t Orient, QWidget* Owner,
                             IProjectHost* Host);

// The window while it lives (null otherwise).
extern TFormPanZoomPhotoEditor* FormPanZoomPhotoEditor;
