// TFormPanZoomSplicer: the pan-and-zoom editor of a video clip ("Эффект движения"). The user places
// where the camera starts and ends on the frames at both ends of the motion (two views, each with a
// rectangle of the project's shape), picks a ready-made motion from the shipped preset folders, sets
// over which part of the clip the camera moves (the span, DlgPanZoomSpan.cpp) and watches the motion
// play in the preview. The window works on a private copy of the clip; the caller writes the result
// into the real clip with ApplyToVideoItem after an accepted run (result 1; "Отмена" gives 5).
//
// The frames at the span's ends come from a worker of their own (TUpdatePreviewTherad); the preview
// takes the player's current frame and lays the copy's motion on it on the UI thread, so no player
// thread reads what the editor writes.
#pragma once

#include <QDialog>
#include <QImage>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ImageLayers.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QWidget;
class TImageButton;
class TImage32;
class TImgView32;
class TMyFFPlayer;
class TPanZoomRubLayer;
class TPosbar;
class TRenderTargetWidget;
class TUpdatePreviewTherad;
class TVideoItem;
class TVideoItemFile;
class IProjectHost;
struct TPanZoomInfo;

// ---- Geometry shared by the editors (window-free) ----

// The clip's turn as one of 0, 90, -90 and 180 (a sum of 270 counts as -90, as the players turn it);
// any other sum gives 0.
int32_t PanZoomEditorAngle(int32_t Angle);
// A rectangle of fractions between the picture as shown (turned by Angle) and the picture as stored.
TFloatRect PanZoomDisplayToStored(const TFloatRect& Display, int32_t Angle);
TFloatRect PanZoomStoredToDisplay(const TFloatRect& Stored, int32_t Angle);
// The largest rectangle of the shape AX : AY inside a W x H picture, centred.
TFloatRect PanZoomResetRect(float W, float H, int32_t AX, int32_t AY);
// Keeps a dragged rectangle inside a W x H picture: O the location before the drag, N the proposed
// one (changed in place), State the handle dragged, Proportional whether corners and sides keep the
// shape. The result is rounded to whole pixels (halves to even).
void PanZoomKeepInside(const TFloatRect& O, TFloatRect& N, TRBDragState State, bool Proportional, float W, float H);
// Whether a rectangle can be stored: finite sides, positive width and height.
bool PanZoomRectStorable(const TFloatRect& R);

// What both pan-and-zoom editors share: the two views with their rectangles, the ready-made motions,
// the commands, the span on the bar, the window's size and the writing into a clip. Each editor
// brings its picture source, its preview, its time base and what applying adds.
class TFormPanZoomEditor : public QDialog {
  Q_OBJECT
public:
  TFormPanZoomEditor(QWidget* Owner, IProjectHost* Host, const QString& Name);
  ~TFormPanZoomEditor() override;

  // ---- Controls ----
  QWidget* PanelTop = nullptr;
  QLabel* LabelDuration = nullptr;
  QPushButton* ButtonSetCutBegin = nullptr;
  QPushButton* ButtonSetCutEnd = nullptr;
  QLineEdit* EditCut = nullptr;
  // The frame steps of the span's ends: start up, start down, end up, end down (tags 1 to 4).
  QPushButton* ButtonStartUp = nullptr;
  QPushButton* ButtonStartDown = nullptr;
  QPushButton* ButtonEndUp = nullptr;
  QPushButton* ButtonEndDown = nullptr;
  QTimer* TimerUpDown = nullptr;
  QLabel* LabelType = nullptr;
  QComboBox* ComboBoxPresets = nullptr;
  QComboBox* ComboBoxAnimation = nullptr;  // hidden: holds the motion type
  QWidget* PanelPreview = nullptr;
  TImage32* ImagePreview = nullptr;
  QPushButton* ButtonImagePlay = nullptr;
  // The preview's pop-up: the smoothing filter of the motion's render.
  QMenu* PopupMenuFilter = nullptr;
  QWidget* PanelStart = nullptr;
  QWidget* PanelEnd = nullptr;
  TImgView32* Image32Start = nullptr;
  TImgView32* Image32End = nullptr;
  QPushButton* StartSizeUpButton = nullptr;
  QPushButton* EndSizeUpButton = nullptr;
  QPushButton* LabelClearPos = nullptr;
  QPushButton* SoundButton = nullptr;
  QPushButton* ButtonBackStep = nullptr;
  TImageButton* ButtonPlay = nullptr;
  QPushButton* ButtonNextStep = nullptr;
  // Exchange and copy of the two rectangles; both buttons stay hidden, their commands run from code.
  QPushButton* ButtonSwap = nullptr;
  QPushButton* ButtonCopy = nullptr;
  // The copy button's menu: start to end, end to start and (hidden) the save as a new preset.
  QMenu* PopupMenuCopy = nullptr;
  QAction* ItemCopyStartToEnd = nullptr;
  QAction* ItemCopyEndToStart = nullptr;
  QAction* ItemSavePresetSeparator = nullptr;
  QAction* ItemSavePreset = nullptr;
  QLabel* LabelCurTime = nullptr;
  TPosbar* ProgressBar = nullptr;
  QLabel* LabelCutDuration = nullptr;
  QPushButton* ButtonOk = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QPushButton* ButtonHelp = nullptr;
  QTimer* SeekTimer = nullptr;
  QTimer* ProgressTimer = nullptr;
  // The tutorial bubbles: the motion list's 2 s and the start view's 5 s after the window shows.
  QTimer* TimerHintPanZoomType = nullptr;
  QTimer* TimerHintPanZoomRegion = nullptr;

  // ---- State ----
  TVideoItem* FVideoItem = nullptr;
  std::unique_ptr<TVideoItem> FVideoItemTmp;
  QString PathPresets;
  int32_t FOrient = 0;
  TPanZoomRubLayer* RubLayerStart = nullptr;
  TPanZoomRubLayer* RubLayerEnd = nullptr;
  TFloatRect FOldStartLocation, FOldEndLocation;
  int32_t FOldTpMotion = 0;
  bool IsModified = false;
  // The browser's preset pictures of PathPresets, in order (item i of the list is picture i - 1).
  QStringList FPresetFiles;
  int64_t FSeekTime = 0;  // µs of the source
  // Redraws of the preview still wanted after a seek.
  int32_t FPreviewTag = 0;
  // A span edit under way (a handle dragged, an end stepped or typed): the next play, step or set
  // button first returns to FOldPosition (µs of the source).
  bool FCutFlag = false;
  int64_t FOldPosition = 0;
  // The bar's drag: what is dragged (0 none, 1 start handle, 2 end handle, 3 play position), the
  // handle's snapping to the play position (0 free, 1 snapped, 2 released for this drag, 3 began on
  // the play position), drags begun and not ended, and whether a drag paused the playing preview.
  int32_t FBarTag = 0;
  int32_t FMagneticState = 0;
  int32_t FProgressBarChangePosBeginCnt = 0;
  int32_t FPlayerTag = 0;

  // ---- Entries ----
  // Copies a clip of the editor's kind into the working copy and fills the window; any other clip
  // leaves it empty.
  void LoadFromVideoItem(TVideoItem* Item);
  // Writes the editor into Item's pan-and-zoom record. False, Item unchanged, while the window has no
  // pictures to lay the rectangles on.
  virtual bool ApplyToVideoItem(TVideoItem& Item);
  // The modal run over Item with the presets of APathPresets (Orient 0 landscape, 1 portrait): 1 when
  // "Применить" wrote the motion into Item, 5 otherwise (Item unchanged).
  int32_t Run(TVideoItem& Item, const QString& APathPresets, int32_t Orient);
  // Whether the editor has both rectangles on pictures (so "Применить" can store them).
  bool CanApply() const;

  // ---- Handlers (public for tests and the window's keys) ----
  void ResetRegions();
  void LoadRegionsFromItem(const TVideoItem& Item);
  void LoadPresetList();
  bool LoadPresetFile(const QString& FileName);
  void ComboBoxPresetsChange(int32_t Index);
  void ComboBoxAnimationChange(int32_t Index);
  // The two rectangles exchanged, or one given the other's location.
  void ButtonSwapClick();
  void ButtonCopyClick();
  void CopyLocation(bool StartToEnd);
  // Writes the rectangles as fractions of their pictures into a preset file (no motion type); false
  // when the file cannot be written.
  bool SavePresetFile(const QString& FileName);
  // The rectangles as the next free preset of PathPresets, with a picture of the start view for the
  // browser; the lists are filled anew.
  void ItemSavePresetClick();
  void RubLayerResizing(TPanZoomRubLayer* Layer, const TFloatRect& O, TFloatRect& N, TRBDragState State);
  void ImageMouseMove(bool End);
  void LabelClearPosClick();
  void StartSizeUpButtonClick();
  void EndSizeUpButtonClick();
  // Shrinks an enlarged view back; false when neither was enlarged.
  bool ShrinkEnlargedView();
  void SoundButtonClick();
  virtual void ButtonOkClick();
  void ButtonHelpClick();
  // The filter pop-up: the working copy's filter checked when it opens; a choice (0 none, 1
  // bilinear, 2 trilinear) becomes the working copy's and redraws the preview.
  void FilterMenuPopup();
  void FilterMenuClick(int32_t Tag);
  // The bubbles' places: the type bubble's right edge and top, the region bubble's top-left corner.
  QPoint HintTypePlace() const;
  QPoint HintRegionPlace() const;
  void TimerHintPanZoomTypeTimer();
  void TimerHintPanZoomRegionTimer();

  // ---- Span (DlgPanZoomSpan.cpp) ----
  // The span in µs from the time base (the clip's cut start for a video, 0 for a photo).
  int64_t CutStart() const;
  int64_t CutEnd() const;
  void SetSpan(int64_t Start, int64_t End);
  // "hh:mm:ss.zzz - hh:mm:ss.zzz" of the span, and the reverse (false when the text does not read).
  void UpdateCutEdit();
  bool ReadCutEdit(const QString& Text, int64_t& Start, int64_t& End) const;
  // The span edit's text changed by the user, the caret at Caret: the span follows what was typed
  // (a start not before the end is pulled 0.1 s before it, or the end 0.1 s after a start of 0); a
  // start left as it was with the caret in the end part keeps the seek on the end.
  void EditCutChange(int32_t Caret);
  // A span edit under way: back to where the play position was before it.
  void ReturnFromSpanEdit();
  void ButtonSetCutBeginClick();
  void ButtonSetCutEndClick();
  // The bar's drags (State a TMovingState); a dragged handle snaps to the play position within 10
  // pixels until it is pulled farther away.
  void ProgressBarChangePosBegin(int32_t State);
  void ProgressBarChangePosMoving(int32_t State);
  void ProgressBarChangePosEnd(int32_t State);
  // A step button pressed (one step at once, then every 100 ms after 400 ms while it is held) and
  // released (the worker asked for the changed end's frame).
  void ButtonUpLeftMouseDown(int32_t Tag);
  void ButtonUpLeftMouseUp();
  void TimerUpDownTimer();
  void UpdateTimeLabels();
  bool Playing() const { return FPlaying; }

  // ---- What each editor brings ----
  virtual void ButtonPlayClick() = 0;
  // One frame back and on from the play position.
  virtual void ButtonBackStepClick() = 0;
  virtual void ButtonNextStepClick() = 0;
  // The source shown at Time (µs of the source) at once, the bar's position following.
  virtual void SeekPreviewNow(int64_t Time) = 0;
  virtual void PausePreview() = 0;
  virtual void SeekTimerTimer() = 0;
  virtual void ProgressTimerTimer() = 0;
  // The pictures of the span's ends asked anew (each only when it moved); nothing for a still.
  virtual void RequestSpanFrames() {}

protected:
  void closeEvent(QCloseEvent* Event) override;
  void done(int Result) override;
  // Escape and the window's close button cancel as "Отмена" does; an Escape that shrinks an
  // enlarged view does only that.
  void reject() override;
  void keyPressEvent(QKeyEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void moveEvent(QMoveEvent* Event) override;

  // Whether Item is of the editor's kind.
  virtual bool AcceptsItem(const TVideoItem& Item) const = 0;
  // The working copy's kind and what a copy of Item needs beyond the shared fields.
  virtual std::unique_ptr<TVideoItem> NewWorkingCopy() const = 0;
  virtual void CopySourceFields(const TVideoItem& Item) = 0;
  // One frame of the source in µs.
  virtual int64_t FrameDurationUs() const = 0;
  // The start of the time base in µs of the source.
  virtual int64_t SpanBase() const = 0;
  // The pictures of both ends into the views; false when there are none.
  virtual bool LoadPictures(const TVideoItem& Item) = 0;
  virtual void OpenPreview() = 0;
  virtual void SetPreviewMute(bool) {}
  // Stops what the preview runs (timers, player, workers).
  virtual void StopPreview();

  void LayoutViews();
  // Applies the editor to the working copy (errors swallowed) and asks the preview to redraw.
  void RefreshWorkingCopy();
  void RestartSeek();
  void SetPresetIndex(int32_t Index);
  // A picture into a view, opaque.
  static void SetViewPicture(TImgView32* View, const TBitmap32& Picture);
  // Draws Picture into the preview at the project's shape.
  void ShowInPreview(const QImage& Picture);

  IProjectHost* FHost = nullptr;
  bool FLoading = false;
  bool FPlaying = false;
  bool FClose = false;
  // A frame step runs.
  bool FStepping = false;
  int32_t FAngle = 0;

private:
  void BuildControls();
  void ToggleEnlarged(bool End);
  void LoadSizes();
  void SaveSizes();
  TPoint AspectTerms() const;
};

class TFormPanZoomSplicer : public TFormPanZoomEditor {
  Q_OBJECT
public:
  explicit TFormPanZoomSplicer(QWidget* Owner = nullptr, IProjectHost* Host = nullptr);
  ~TFormPanZoomSplicer() override;

  std::unique_ptr<TMyFFPlayer> FPlayer;
  std::unique_ptr<TUpdatePreviewTherad> FUpdatePreviewTherad;
  int64_t FFrameDuration = 0;  // µs

  void ButtonPlayClick() override;
  void ButtonBackStepClick() override;
  void ButtonNextStepClick() override;
  void SeekPreviewNow(int64_t Time) override;
  void PausePreview() override;
  void SeekTimerTimer() override;
  void ProgressTimerTimer() override;
  void RequestSpanFrames() override;
  // A frame of the worker into its view.
  void FrameArrived(bool End, int64_t PTS, const TBitmap32& Frame);
  // Lays the working copy's motion at PTS (µs of the source) on Frame (the source frame as the
  // player gives it) into the preview.
  void DrawPreviewFrame(const QImage& Frame, int64_t PTS);

protected:
  bool AcceptsItem(const TVideoItem& Item) const override;
  std::unique_ptr<TVideoItem> NewWorkingCopy() const override;
  void CopySourceFields(const TVideoItem& Item) override;
  int64_t SpanBase() const override;
  int64_t FrameDurationUs() const override;
  bool LoadPictures(const TVideoItem& Item) override;
  void OpenPreview() override;
  void SetPreviewMute(bool Value) override;
  void StopPreview() override;

private:
  TVideoItemFile* WorkingCopy() const;
  void FinishFrameStep();
  std::unique_ptr<TRenderTargetWidget> FHiddenTarget;
  int64_t FLastStartRequest = -1, FLastEndRequest = -1;
};

// The entry: the editor over Item, its presets from PathPresets (Orient 0 landscape, 1 portrait);
// on "Применить" the motion is written into Item and 1 answered, otherwise 5 and Item unchanged.
int32_t ShowPanZoomVideoItem(TVideoItem& Item, const QString& PathPresets, int32_t Orient, QWidget* Owner,
                             IProjectHost* Host);

// The window while it lives (null otherwise).
extern TFormPanZoomSplicer* FormPanZoomSplicer;
