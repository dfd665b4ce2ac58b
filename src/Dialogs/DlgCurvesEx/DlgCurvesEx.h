// TFormCurvesEx: the tone curves of one storyboard clip, edited while the clip plays. The left column
// holds the curve graph over the histogram of the picture shown, the channel box, the resets, the
// smooth/free switch and "Посмотреть исходное"; the right column the clip composed as the project
// shows it (crop, effects with the edited curves, placement in the project's frame, the clip's own
// layers on top) with a small transport. The curves live in a working copy of the clip's effect
// chain; only "Сохранить" writes them back into the clip, through the window's effects chain, as one
// undo step when the clip's effects text changes.
//
// DlgCurvesEx.cpp holds the window, the opening, the graph and the transport; DlgCurvesExPreview.cpp
// the composition of the preview, whose steps are also plain routines below.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

#include "engine/media/ConversionTypes.h"
#include "engine/project/SplicerClass.h"
#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/GimpTools.h"

class IEffectEditorHost;
class QComboBox;
class QLabel;
class QPushButton;
class TImageButton;
class QTimer;
class QToolButton;
class TCurvesEffect;
class TCurvesPicture;
class TImage32;
class TMyFFPlayer;
class TPlxView;
class TPosbar;
class TRenderTargetWidget;
class TVideoEffectsManager;

// ---- The preview's composition, step by step ----

// A frame whose width is not a multiple of 8 keeps (width div 8) x 8 columns from the left and a
// vertically centred block of rows of the same proportions; narrower than 8 pixels it stays whole.
void CurvesExCutToWidth8(TBitmap32& Frame);
// The display aspect: with both terms above 0 and not 1:1 the picture keeps its width and takes the
// height Round(width / DAR.X x DAR.Y).
void CurvesExApplyDAR(TBitmap32& Picture, TPoint DAR);
// The crop block (FApply set), clamped to the picture; a block of no size leaves the picture whole.
void CurvesExApplyCrop(TBitmap32& Picture, const TCropInfo& Crop);
// The proportions of the page: the project's, or the clip's own size while the project's has a zero
// term; (16, 9) when neither has two terms above 0.
TPoint CurvesExRatio(TPoint ProjectRatio, TPoint OrigSize);
// The page: Round(F) x Round(F / Ratio.X x Ratio.Y); (0, 0) for F not above 0.
TPoint CurvesExPageSize(float F, TPoint Ratio);
// Places Picture on Page (cleared to transparent black first) by the placement: 0 fills the page
// (cut equally at the sides that stick out), 1 fits the whole picture centred, 2 the clip's own
// rectangle.
void CurvesExPlace(TBitmap32& Picture, const TPositionInfo& Info, TPoint Ratio, TBitmap32& Page);

struct TCurvesExComposeInput {
  bool Video = false;
  TPoint DAR;
  TCropInfo Crop;
  TPositionInfo Position;
  TPoint Ratio;  // the project's, (0, 0) while not set
  TPoint OrigSize;
  float FormatWidth = 0;  // the page-format width F
  // Dynamic effects advance (something plays); a standing picture paints them where they are.
  bool Dynamic = false;
};
// One composition: Picture (consumed) cut, turned to its display aspect and cropped, run through
// Chain (may be null), and placed on Page. False when there is nothing to place.
bool CurvesExCompose(TBitmap32& Picture, const TCurvesExComposeInput& In, TVideoEffectsManager* Chain,
                     TBitmap32& Page);

class TFormCurvesEx : public QDialog {
  Q_OBJECT
public:
  explicit TFormCurvesEx(IEffectEditorHost& Host, QWidget* Owner = nullptr);
  ~TFormCurvesEx() override;

  // ---- Controls ----
  QWidget* PanelOptions = nullptr;
  QComboBox* cmbbxCurvesChannel = nullptr;
  QToolButton* spdbtnSmoothCurve = nullptr;
  QToolButton* spdbtnFreeCurve = nullptr;
  QPushButton* btnCurveChannelRest = nullptr;
  QPushButton* btnCurvesResetAllChannels = nullptr;
  QPushButton* btnViewSource = nullptr;
  TCurvesPicture* img32Graph = nullptr;
  TCurvesPicture* img32XRange = nullptr;
  TCurvesPicture* img32YRange = nullptr;
  QWidget* PanelPlayer = nullptr;
  TImage32* PanelPLX = nullptr;
  QLabel* sPanelWaitPlay = nullptr;
  QWidget* PanelPlayerBottom = nullptr;
  TImageButton* ButtonPlay = nullptr;
  TImageButton* ButtonStop = nullptr;
  TPosbar* ProgressBar = nullptr;
  QLabel* LabelTime = nullptr;
  QPushButton* ButtonApply = nullptr;
  QPushButton* ButtonClose = nullptr;
  QTimer* TimerView = nullptr;
  QTimer* ProgressTimer = nullptr;
  QTimer* TimerPlayPhoto = nullptr;
  QTimer* TimerRefrCurves = nullptr;
  // The repaint countdown; 1 on the bar while a playing video is scrubbed; 1 on the graph while pressed.
  int32_t TimerViewTag = 0;
  int32_t ProgressBarTag = 0;
  int32_t img32GraphTag = 0;

  // ---- State ----
  std::unique_ptr<TVideoEffectsManager> ManagerEffect;
  std::unique_ptr<TMyFFPlayer> Player;
  TVideoItem** FVideoItem = nullptr;
  TBitmap32 BitMapPhoto;
  std::unique_ptr<TGimpCurvesTool32> f_GimpCurvesTool;
  bool f_CurvesDrawing = false;
  int64_t fPTS = 0;
  int32_t PlayerSizeX = 0, PlayerSizeY = 0;
  int32_t RotateItemIndex = 0;
  TPlayState PlayState = psStop;
  bool FStartPaint = false;
  int32_t VideoWidth = 0, VideoHeigth = 0;
  bool FHourOut = false;
  // The clip's layer document, drawn over the composed page.
  TPlxView* PlxDocument = nullptr;
  // The composed page the preview shows.
  TBitmap32 PageBitmap;

  TVideoItem* Item() const { return FVideoItem ? *FVideoItem : nullptr; }
  // The working chain's curves effect (there is always one after opening).
  TCurvesEffect* CurvesEffect() const;

  // ---- Opening ----
  // Steps 2 to 9 of the entry: the layers, the working chain, the turn, the clip's file or picture,
  // the curves tool.
  void OpenItem(TVideoItem*& AItem, int64_t Position);
  bool OpenClipFile();
  void CreateCurvesTool();
  void RebuildCurvesTool();
  void RequestRepaint();

  // ---- Curves ----
  void CheckBoxCurvesClick();
  void cmbbxCurvesChannelChange();
  // 0 smooth, 1 free.
  void ChangneCurvesType(int32_t Type);
  void btnCurveChannelRestClick();
  void BtnCurvesChanelResetClick() { btnCurveChannelRestClick(); }
  void btnCurvesResetAllChannelsClick();
  void btnViewSourceMouseDown();
  void btnViewSourceMouseUp();
  // The graph's mouse in the graph picture's pixels.
  void img32GraphMouseDown(int32_t X, int32_t Y);
  void img32GraphMouseMove(int32_t X, int32_t Y, bool Pressed);
  void img32GraphMouseUp();
  void UpdateCurves(uint32_t Flags);

  // ---- Transport ----
  void ButtonPlayClick();
  void ButtonStopClick();
  void ProgressBarChangePosBegin(int64_t Position);
  void ProgressBarChangePosMoving(int64_t Position);
  void ProgressBarChangePosEnd(int64_t Position);
  void ProgressTimerTimer();
  void TimerPlayPhotoTimer();
  void TimerRefrCurvesTimer();
  void PlayerPosition(int64_t Position);
  void PlayerPlayState(TPlayState State);
  void PlayerFileOpen(int32_t Width, int32_t Height);

  // ---- Preview (DlgCurvesExPreview.cpp) ----
  void TimerViewTimer();
  // The preview keeps the project's proportions inside its panel; the page it shows is sized anew.
  void AlignLayerView();

protected:
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

private:
  void StopTimers();
  void SetTimeText(int64_t PositionS, int64_t DurationS);
  void SizeTimeDisplay(int64_t DurationS);
  // The picture the tick starts from: the player's frame for a video, else the still picture.
  bool TakeClipPicture(TBitmap32& Picture);

  IEffectEditorHost& FHost;
  std::unique_ptr<TRenderTargetWidget> FHiddenTarget;
};

// Opens the dialog on the clip held by Item at Position (µs into a video's source, 0 otherwise). A
// null clip shows nothing and answers 0; else the modal result: 1 accepted, 2 cancelled. On 1 the
// curves go into the window's effects chain and the clip (one undo step when its effects text
// changes).
int32_t ShowCurvesVideoItem(TVideoItem*& Item, int64_t Position, IEffectEditorHost& Host);
