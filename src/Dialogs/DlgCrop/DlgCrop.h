// TFormCrop: the crop window of a storyboard clip (a video or a photo), an overlay video or an
// overlay picture (a still or an animated GIF). It shows the frame turned and mirrored as the project shows it, the
// crop band over it, four boxes for the rectangle, a proportions list and a reset button, and
// plays the source underneath. The entry routines copy the object's crop record in, show the
// window modally and, on acceptance, store the record back with one undo snapshot when it changed.
//
// DlgCrop.cpp holds the entries, the mapping, the proportions, the band and the saving;
// DlgCropPreview.cpp the preview (player, photo and picture playback, frame drawing).
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/media/ConversionTypes.h"
#include "engine/timeline/TimeLineClasses.h"
#include "platform/base/Types.h"
#include "platform/media/FFPlayer.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/InputTypes.h"
#include "plx/PlxImage.h"

class QComboBox;
class QLabel;
class QPushButton;
class TImageButton;
class QTimer;
class QWidget;
class THistorySPManager;
class TGIFImage;
class TGIFRenderer;
class TImage32;
class TLayerTrack;
class TMyFFPlayer;
class TPlxLayerPicture;
class TPosbar;
class TRenderTargetWidget;
class TsVxSpinEdit;
class TVideoItem;
class TVideoLayerTrack;
class TVxRubberbandLayer;
enum TRBDragState : uint8_t;

// Field-by-field copies between a clip's and a layer's crop record.
void CropInfoToVLCropInfo(TVLCropInfo& Dst, const TCropInfo& Src);
void VLCropInfoToCropInfo(TCropInfo& Dst, const TVLCropInfo& Src);

// The crop rectangle between source pixels (before the turn) and the displayed frame (after it),
// S the source frame's size and R the quarter turns clockwise (0 .. 3; others leave it as it is).
void CropSourceToDisplay(TCropInfo& Crop, TPoint S, int32_t R);
void CropDisplayToSource(TCropInfo& Crop, TPoint S, int32_t R);
// Mirrors the displayed rectangle inside SrcSize (exchanged for a quarter turn); its own inverse.
void CropApplyFlips(TCropInfo& Crop, TPoint SrcSize, int32_t R, bool HFlip, bool VFlip);
// The rectangle made of Ratio (width : height, already exchanged for a quarter turn R) after a
// change of the width (4, default), the height (5), the left side (2) or the top (3), kept inside
// Limit. A ratio whose terms are not both above 0 leaves the rectangle as it is.
TRect FitRectToRatio(TRect Rect, int32_t Changed, TPoint Ratio, int32_t R, TPoint Limit);

// Runs a change of a clip's or a layer's crop fields: the caller of an entry holds off the preview's
// players that read them meanwhile (an empty one just runs the change).
using TCropLiveWrite = std::function<void(const std::function<void()>& Change)>;

class TFormCrop : public QDialog {
  Q_OBJECT
public:
  explicit TFormCrop(QWidget* Owner = nullptr);
  ~TFormCrop() override;

  // ---- Controls ----
  QWidget* CropPanel = nullptr;
  QLabel* LabelParams = nullptr;
  TsVxSpinEdit* CropWEdit = nullptr;
  TsVxSpinEdit* CropHEdit = nullptr;
  TsVxSpinEdit* CropXEdit = nullptr;
  TsVxSpinEdit* CropYEdit = nullptr;
  QComboBox* CropProportionsBox = nullptr;
  QPushButton* MoreClearButton = nullptr;
  QPushButton* ButtonApply = nullptr;
  QPushButton* ButtonClose = nullptr;
  TImage32* PreviewImage = nullptr;
  QWidget* PanelPlayerBottom = nullptr;
  TImageButton* ButtonPlay = nullptr;
  TImageButton* ButtonStop = nullptr;
  TPosbar* ProgressBar = nullptr;
  QLabel* LabelTime = nullptr;
  QTimer* EffectsUpdateTimer = nullptr;
  QTimer* PreviewTimer = nullptr;
  QTimer* ProgressTimer = nullptr;
  QTimer* SeekTimer_ = nullptr;
  QTimer* TimerPlayPhoto = nullptr;
  QTimer* TimerGifPlay = nullptr;
  // The redraws still wanted while nothing plays; 1 on the bar while a playing source is scrubbed.
  int32_t PreviewTimerTag = 0;
  int32_t ProgressBarTag = 0;

  // ---- State ----
  TCropInfo Crop;
  std::unique_ptr<TMyFFPlayer> Player;
  TVideoItem* FVideoItem = nullptr;
  TVideoLayerTrack* FVideoLayerTrack = nullptr;
  TPlxLayerPicture* FPlxLayer = nullptr;
  TLayerTrack* FLayerTrack = nullptr;
  int64_t FSeekPosition = 0;
  TVxRubberbandLayer* CropLayer = nullptr;
  TBitmap32 BitMapPhoto;
  int32_t PlayerSizeX = 0, PlayerSizeY = 0;
  int32_t RotateItemIndex = 0;
  bool HFlip = false, VFlip = false;
  bool IsDVD = false;
  TPlayState PlayState = psStop;
  TPoint FPrjRatio{16, 9};
  bool UpdatingCropControls = false;
  bool FHourOut = false;
  // The source frame size of the opening (S).
  TPoint FFrameSize;
  // The animated picture of a picture layer (null for every other source).
  std::unique_ptr<TGIFImage> Gif;
  std::unique_ptr<TGIFRenderer> GifRenderer;
  TFrameRatMode GifFrameRatMode = frmConst;

  // ---- Handlers (public for tests) ----
  void CropWEditChange(QObject* Sender);
  void CropLayerResizing(const TFloatRect& OldLocation, TFloatRect& NewLocation, TRBDragState DragState);
  void EffectsUpdateTimerTimer();
  void MoreClearButtonClick();
  void ApplyProportions(int32_t Changed = 4);
  void BandToControls();
  void CropToControls();
  // The band's rectangle in picture pixels.
  TFloatRect BandRect() const;
  void SetBand(const TFloatRect& R);

  // Preview (DlgCropPreview.cpp).
  bool OpenVideo(const QString& FileName, bool Layer);
  void PreviewTimerTimer();
  void PreviewImageResize();
  void ButtonPlayClick();
  void ButtonStopClick();
  void SeekTimer_Timer();
  void ProgressTimerTimer();
  void TimerPlayPhotoTimer();
  void ProgressBarChangePosBegin(int64_t Position);
  void ProgressBarChangePosMoving(int64_t Position);
  void ProgressBarChangePosEnd(int64_t Position);
  void PlayerPosition(int64_t Position);
  void PlayerPlayState(int32_t State);
  // The still picture of a photo clip or a picture layer into BitMapPhoto and the preview.
  void ShowPhoto(TVideoItem* Item);
  // Draws Frame (the source as it comes) turned and mirrored into the preview.
  void DrawFrame(TBitmap32& Frame);
  // The time label for a position and a duration, ms.
  void UpdateTimeLabel(int64_t PositionMs, int64_t DurationMs);
  // A picture layer's still picture (false when it gives none) and its animated GIF.
  bool ShowPicture(const QString& FileName);
  bool OpenGif(const QString& FileName);
  // The GIF's whole time and the frame shown at Ms (both in ms), and a frame made current.
  int64_t GetGifDuration();
  int32_t GetGifFrameAtTime(int64_t Ms) const;
  void SeekGif(int32_t Index);
  void GifFrameChanged();
  void GifLoopEnded();
  void TimerGifPlayTimer();
  // The source kinds: a clip's video or a video layer; an animated picture layer.
  bool VideoSource() const { return FKind == 1 || FKind == 3; }
  bool GifSource() const { return FKind == 4 && Gif != nullptr; }

  // Writes the record back into the object the window was opened on: one snapshot (when History is
  // given) and every step only when the stored record changes; the result tells whether it did.
  // Write, when given, runs the change of the object's fields (see TCropLiveWrite).
  bool SaveCrop(THistorySPManager* History, const TCropLiveWrite& Write = {});
  // The same for a layer's record (one snapshot of the overlay layers).
  bool SaveLayerCrop(THistorySPManager* History, const TCropLiveWrite& Write = {});
  // The opening steps for a clip (Kind 1 video, 2 photo) and for a layer (3 video, 4 picture; Layer
  // the picture layer whose image is cropped, null for a video layer).
  void OpenClip(TVideoItem& Item, int64_t Position);
  void OpenLayer(TLayerTrack& Track, TPlxLayerPicture* Layer, int64_t Position, int32_t MetaAngle = 0);

protected:
  void closeEvent(QCloseEvent* Event) override;
  void done(int Result) override;

private:
  // The opening steps every source shares once S, the turn and the flips are known.
  void OpenLimitsAndBand(TPoint S, bool NeverPlaced);
  // BitMapPhoto fitted into the layer's source size, opaque.
  void FitPictureToSource();
  TPoint RatioOfEntry(int32_t Index) const;
  TPoint EditLimits() const;
  void StopPreview();
  std::unique_ptr<TRenderTargetWidget> FHiddenTarget;
  int32_t FKind = 0;
  bool FSaved = false;
  TBitmap32 FFrame;  // the last frame taken, before turning
};

// The entries: 1 when accepted, 2 when cancelled. History may be null (no undo snapshot). A layer's
// record keeps its SrcSize (the frame or picture size the caller put there); Position is the
// overlay video's time in its source, µs.
// Write, when given, runs the change of the object's fields on acceptance (see TCropLiveWrite).
int32_t ShowCropVideoItem(TVideoItem& Item, int64_t Position, THistorySPManager* History, TPoint PrjRatio,
                          const TCropLiveWrite& Write = {});
// MetaAngle: the turn the video's file asks for (degrees clockwise), added to the chain's.
int32_t ShowCropVideoLayer(TVideoLayerTrack& Track, int64_t Position, THistorySPManager* History, TPoint PrjRatio,
                           int32_t MetaAngle = 0, const TCropLiveWrite& Write = {});
int32_t ShowCropPictureLayer(TLayerTrack& Track, TPlxLayerPicture* Layer, THistorySPManager* History, TPoint PrjRatio,
                             const TCropLiveWrite& Write = {});

// The window while one of the entries shows it (null otherwise).
extern TFormCrop* FormCrop;
