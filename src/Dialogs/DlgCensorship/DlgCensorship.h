// TFormCensorship: the censorship window of a storyboard clip (a video or a photo), an overlay video
// or an overlay picture. The user adds up to twenty areas (rectangle or ellipse; mosaic, blur or a
// colour), drags and sizes each over the source's own preview, animates it by key points on the
// zoomable time strip, plays and steps the source with the areas drawn as the project shows them,
// and saves: the object's areas change with one undo step, only when they differ.
//
// DlgCensorship.cpp: the window, the entries and the round trip to the model;
// DlgCensorshipAreas.cpp: areas, their settings and key points; DlgCensorshipPreview.cpp: the
// preview tick and the band; DlgCensorshipPlayback.cpp: playback, steps and the strip's time;
// DlgCensorshipLists.cpp: the two lists' rows.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/effects/Censorship.h"
#include "engine/media/ConversionTypes.h"
#include "platform/media/FFPlayer.h"
#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/InputTypes.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;
class QTimer;
class QToolButton;
class QWidget;
class TCensorBrowser;
class TCensorBrowserBlock;
class TGIFImage;
class THistorySPManager;
class TImage32;
class TImageButton;
class TLayerTrack;
class TMyFFPlayer;
class TPlxLayerPicture;
class TPosbar;
class TRenderTargetWidget;
class TsVxDecimalSpinEdit;
class TVideoItem;
class TVideoLayerTrack;
class TVXShape;
class TVxRubberbandLayer;
enum TRBDragState : uint8_t;
enum TMovingState : uint8_t;

// The answers of the question about unsaved changes.
inline constexpr int32_t CensorAnswerYes = 6;
inline constexpr int32_t CensorAnswerNo = 7;

// The most areas one object keeps.
inline constexpr int32_t CensorMaxAreas = 20;
// The colour of the area in row Index (0 .. 19) as 0xRRGGBB; black past the table.
uint32_t CensorAreaColor(int32_t Index);

class TFormCensorship : public QDialog {
  Q_OBJECT
public:
  explicit TFormCensorship(QWidget* Owner = nullptr);
  ~TFormCensorship() override;

  // ---- Controls ----
  QWidget* PanelCensorHint = nullptr;
  QLabel* LabelCensorHint = nullptr;
  QPushButton* ButtonCloseCensorHint = nullptr;
  TImage32* PreviewImage = nullptr;
  TVxRubberbandLayer* CensorLayer = nullptr;
  QWidget* PanelCensorBrowser = nullptr;
  QLabel* LabelTime = nullptr;
  TImageButton* ButtonPlay = nullptr;
  TImageButton* ButtonBackStep = nullptr;
  TImageButton* ButtonNextStep = nullptr;
  QLabel* LabelScaleValue = nullptr;
  TImageButton* ButtonScaleUp = nullptr;
  TImageButton* ButtonScaleDown = nullptr;
  TCensorBrowser* CensorBrowser = nullptr;
  QWidget* PanelParams = nullptr;
  QWidget* PanelAreas = nullptr;
  QWidget* PanelPoints = nullptr;
  QSplitter* SplitterParams = nullptr;
  QPushButton* ButtonAddArea = nullptr;
  QToolButton* ButtonAreaDelete = nullptr;
  QToolButton* ButtonAreaGoTop = nullptr;
  QToolButton* ButtonAreaGoBottom = nullptr;
  QListWidget* ListCensorAreas = nullptr;
  QLabel* LabelAreaParams = nullptr;
  QComboBox* ComboBoxAreaMode = nullptr;
  QToolButton* ButtonShapeRect = nullptr;
  QToolButton* ButtonShapeEllipse = nullptr;
  QWidget* PanelMosaicParams = nullptr;
  TPosbar* TrackBarPixelization = nullptr;
  TsVxDecimalSpinEdit* EditPixelization = nullptr;
  QWidget* PanelBlurParams = nullptr;
  TPosbar* TrackBarBlur = nullptr;
  TsVxDecimalSpinEdit* EditBlur = nullptr;
  QWidget* PanelFillColorParams = nullptr;
  TVXShape* ShapeFillColor = nullptr;
  QLabel* LabelAreaAnimationParams = nullptr;
  QPushButton* ButtonAddPoint = nullptr;
  QToolButton* ButtonPointDelete = nullptr;
  QListWidget* ListCensorPoints = nullptr;
  QPushButton* ButtonWatchVideo = nullptr;
  QPushButton* ButtonApply = nullptr;
  QPushButton* ButtonClose = nullptr;
  QTimer* PreviewTimer = nullptr;
  QTimer* TimerPlayPhoto = nullptr;
  QTimer* ProgressTimer = nullptr;
  QTimer* SeekTimer_ = nullptr;
  QTimer* TimerRepaintListCensorAreas = nullptr;
  // Steps the strip's time while an animated GIF plays (50 ms).
  QTimer* TimerGifPlay = nullptr;
  // The redraws of the preview still wanted while nothing plays.
  int32_t PreviewTimerTag = 0;
  // The area row of the last handled selection + 1 (-1 after a delete).
  int32_t ListCensorAreasTag = 0;
  // 1 while code sets a bar, so that its handler does nothing.
  int32_t TrackBarPixelizationTag = 0;
  int32_t TrackBarBlurTag = 0;
  // The colour chosen for a fill; a test answers it (an invalid colour: the user cancelled).
  std::function<bool(TColor& Color)> ChooseColor;

  // ---- State ----
  std::unique_ptr<TMyFFPlayer> Player;
  TVideoItem* FVideoItem = nullptr;
  TVideoLayerTrack* FVideoLayerTrack = nullptr;
  TPlxLayerPicture* FPlxLayer = nullptr;
  TLayerTrack* FLayerTrack = nullptr;
  TBitmap32 BitMapPhoto;
  bool FHourOut = false;
  int32_t PlayerSizeX = 0, PlayerSizeY = 0;
  int32_t FAngleRotate = 0;
  int32_t RotateItemIndex = 0;
  bool HFlip = false, VFlip = false;
  int32_t WidthMaxValue = 0, HeightMaxValue = 0;
  TPlayState PlayState = psStop;
  int64_t FSeekPosition = 0;
  int32_t FFrameDuration = 0;
  bool FLockSeek = false;
  bool FChangeTimePosition = false;
  int32_t FDistance = 0;
  TCensors FCensors;
  int32_t FListCensorAreasIndexMouse = -1;
  int32_t FListCensorPointsIndexMouse = -1;
  // The pointer filters on the areas' and the points' list viewports (SetupCensorLists).
  QObject* FListMouseFilters[2] = {nullptr, nullptr};
  bool FTrackingNoChange = true;
  // The time the preview's areas were last drawn at, ms.
  int64_t FDrawnTime = 0;
  // An animated GIF of a picture layer, its frames of equal delays or not, and whether it animated
  // when the user took the strip's time cursor.
  std::unique_ptr<TGIFImage> Gif;
  bool GifVariableDelays = false;
  bool GifWasAnimating = false;

  // ---- The window (DlgCensorship.cpp) ----
  // The kind of source: 1 a video clip, 2 a photo clip, 3 a video layer, 4 a picture layer.
  int32_t Kind() const { return FKind; }
  bool VideoSource() const { return FKind == 1 || FKind == 3; }
  bool LayerSource() const { return FKind == 3 || FKind == 4; }
  // Opens the clip's or the video layer's file in the player; false when it did not open.
  bool OpenSource();
  void OpenClip(TVideoItem& Item, int64_t PositionUs);
  void OpenVideoLayer(TVideoLayerTrack& Track, int64_t PositionUs, int32_t MetaAngle);
  void OpenPictureLayer(TLayerTrack& Track, TPlxLayerPicture* Layer);
  // The object's stored areas (null when the layer has none).
  TCensors* StoredCensors() const;
  // The list as it would be stored: for a layer turned back to no turn and no flips, and with the
  // SrcSize saving gives it.
  void StoredForm(TCensors& Out) const;
  // The SrcSize saving gives the list: the preview's size ((height, width) for a video layer turned
  // a quarter); the stored one while nothing showed.
  TPoint SavedSrcSize() const;
  // Nothing differs from the stored list.
  bool Unchanged() const;
  // Writes the areas back with one undo snapshot when they differ; true when something was stored.
  bool SaveCensors(THistorySPManager* History);
  void ButtonCloseCensorHintClick();
  // The hint value of the open kind: "PanelCensorVideoHint" or "PanelCensorPhotoHint".
  QString HintValueName() const;
  // Answers the question about unsaved changes (a test replaces it): 6 yes, 7 no, 2 neither.
  std::function<int32_t()> AskApply;

  // ---- Areas and key points (DlgCensorshipAreas.cpp) ----
  TCensorArea* SelectedArea() const;
  int32_t SelectedAreaRow() const;
  int32_t SelectedPointRow() const;
  void ButtonAddArea_Click();
  void ButtonAreaDeleteClick();
  void ButtonAreaGoTopClick();
  void ButtonAreaGoBottomClick();
  void ListCensorAreasClick();
  void AreaToControls();
  void ButtonShapeClick(QToolButton* Sender);
  void ComboBoxAreaModeChange();
  void TrackBarPixelizationChangePosEnd(TMovingState State, int64_t Position);
  void TrackBarBlurChangePosEnd(TMovingState State, int64_t Position);
  void EditPixelizationChange();
  void EditBlurChange();
  void ShapeFillColorMouseDown();
  void ButtonAddPoint_Click();
  void ButtonPointDeleteClick();
  // Sender: the list for a user's click, this window or null when code runs it.
  void ListCensorPointsClick(QObject* Sender);
  void CensorBrowserSelectFrame();
  void CensorBrowserMoveFrame(int32_t FrameIndex, int64_t NewTime, int64_t OldTime);
  void UpdateAreaButtons();
  void UpdateControls();
  void UpdateAreaCaptions();
  void HideKeyPointSelection();
  // The band on the selected key point's rectangle of the preview picture.
  void PlaceBandOnPoint();
  // Rows in the lists follow the areas and the selected area's key points.
  void SyncAreaRows();
  void SyncPointRows();

  // ---- Preview (DlgCensorshipPreview.cpp) ----
  void PreviewTimerTimer();
  // A frame of the source turned and mirrored as the project shows it, made opaque.
  void TurnAsShown(TBitmap32& Frame) const;
  // The still picture as shown, made again when the picture or the turn changes.
  TBitmap32 FTurnedPhoto;
  bool FTurnedPhotoValid = false;
  // The view shows the turned still picture, and the pixels the areas changed there.
  bool FStillOnView = false;
  TRect FStillDrawnRect;
  // The visible areas onto a frame of the displayed orientation at Time (ms).
  void DrawCensors(TBitmap32& Frame, int64_t Time) const;
  void CensorLayerResizing(const TFloatRect& OldLocation, TFloatRect& NewLocation, TRBDragState DragState);
  void PreviewImageResize();
  // The queued redraw while the band is resized (none while one waits).
  void QueueBandRepaint();

  // ---- Playback (DlgCensorshipPlayback.cpp) ----
  void ButtonPlayClick();
  void ButtonNextStepClick();
  void ButtonBackStepClick();
  void PausePreview();
  void ProgressTimerTimer();
  void TimerPlayPhotoTimer();
  void SeekTimer_Timer();
  void PlayerPosition(int64_t PositionUs);
  void PlayerPlayState(int32_t State);
  void CensorBrowserBeginChangeTime();
  void CensorBrowserMoveChangeTime();
  void CensorBrowserEndChangeTime();
  // Seeks the source to a position (µs, never before 0) and draws it.
  void SeekTo(int64_t PositionUs, bool Wait);
  // The strip's time position, ms.
  int64_t StripTime() const;
  void SetStripTime(int64_t Ms);
  TCensorBrowserBlock& CensorBrowserBlock() const;
  // A µs time cut down to the frame it lies in (as it is without a frame duration).
  int64_t FrameAligned(int64_t Us) const;
  void UpdateTimeLabel();
  // After a step or a time change: the key point at the new time (if any) is selected.
  void ListCensorPointsClickIfOnPoint();
  // An animated GIF of a picture layer: loaded (false when the file gives no frames), its frame at
  // the strip's time shown, played by its own timing with the strip following.
  bool GifSource() const { return FKind == 4 && Gif != nullptr; }
  bool LoadGif(const QString& FileName);
  int64_t GetGifDuration();
  int32_t GetGifFrameAtTime(int64_t Ms) const;
  void SeekGif(int64_t Ms);
  void GifFrameChanged();
  void GifLoopEnded();
  void TimerGifPlayTimer();

  // ---- Lists (DlgCensorshipLists.cpp) ----
  void SetupCensorLists();
  // Takes the lists' pointer filters off their viewports. The window's destructor does it first:
  // once it has run, the lists still get events (hide, leave) while the window is torn down as a
  // plain widget, and a filter would reach members that are gone.
  void RemoveCensorListFilters();
  void TimerRepaintListCensorAreasTimer();
  // The text of a key point's row: its number and its time.
  QString PointRowText(int32_t Index) const;
  // A row's eye: whether its area (Areas) or key point shows, and the toggle of a click on it.
  bool RowVisible(bool Areas, int32_t Row) const;
  void ToggleRowVisible(bool Areas, int32_t Row);

protected:
  void closeEvent(QCloseEvent* Event) override;
  void done(int Result) override;
  void keyPressEvent(QKeyEvent* Event) override;

private:
  void BuildWindow();
  void StopPreview();
  // The orientation of a clip's or layer's effect chain plus Base degrees.
  void TakeOrientation(const QString& EffectsText, int32_t Base);
  // The hint, rows, the selected area's controls and the preview's size and scale once the source
  // (SourceSize before the turn) is known; a Still picture is drawn at once.
  void FinishOpening(TPoint SourceSize, bool Still);
  std::unique_ptr<TRenderTargetWidget> FHiddenTarget;
  TBitmap32List StripPictures;  // the strip's skin, drawn at creation
  int32_t FKind = 0;
  bool FBandRepaintQueued = false;
  bool FClosing = false;
};

// The entries: 1 when saved, 2 when cancelled. Areas and MaxKeyPoints tell what the window's list
// holds when it closes, NoChange that the user made no tracked change. History may be null: then
// nothing is stored. PositionUs: the source time a video layer opens at; a clip opens at the
// source time under the timeline's cursor (History's window; the start without one).
int32_t ShowCensorshipVideoItem(TVideoItem& Item, THistorySPManager* History, int32_t& AreaCount,
                                int32_t& MaxKeyPointCount, bool& NoChange);
int32_t ShowCensorshipVideoLayer(TVideoLayerTrack& Track, int64_t PositionUs, int32_t MetaAngle,
                                 THistorySPManager* History, int32_t& AreaCount, int32_t& MaxKeyPointCount,
                                 bool& NoChange);
int32_t ShowCensorshipPictureLayer(TLayerTrack& Track, TPlxLayerPicture* Layer, THistorySPManager* History,
                                   int32_t& AreaCount, int32_t& MaxKeyPointCount, bool& NoChange);

// The open window (null when none) and whether it shows.
TFormCensorship* GetFormCensorship();
bool IsCensorshipVisible();
