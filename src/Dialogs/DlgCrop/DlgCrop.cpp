/*
 * Lets the user pick a crop rectangle over a preview of a clip or layer and writes it back to that
 * clip's or layer's record. Opening copies the stored record into Crop, turns it from source into
 * displayed coordinates and mirrors it; saving mirrors and turns it back. While the window is up,
 * the band on the preview, the four number edits and the list of proportions show one rectangle,
 * and UpdatingCropControls keeps their writes from setting each other off. A one-shot timer
 * carries the settled band into Crop, and accepting runs a pending shot first. The Show functions
 * at the end set the project's ratio, open, and save on acceptance.
 */
#include "Dialogs/DlgCrop/DlgCrop.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "engine/preview/ClipPlayer.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "controls/DialogButtons.h"
#include "controls/ModalWindow.h"
#include "controls/ImageButton.h"
#include "controls/PlayerTransport.h"
#include "controls/PosBar.h"
#include "controls/SkinArt.h"
#include "controls/NumberEdits.h"
#include "controls/RubberbandLayer.h"
#include "foundation/AppLog.h"
#include "platform/media/RenderTarget.h"
#include "platform/raster/GifImage.h"
#include "platform/widgets/ImageWidgets.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "engine/effects/EffectsManager.h"

TFormCrop* FormCrop = nullptr;

namespace {

// Round: halves to the even neighbour; a value out of range saturates.
int32_t RoundEven(double V) {
  // Converting NaN to an integer is undefined, so NaN and infinities become 0 here. The clamp
  // keeps other values within int32_t; 2.5 gives 2 and 3.5 gives 4.
  if (!std::isfinite(V)) return 0;
  return int32_t(std::clamp(std::nearbyint(V), -2.0e9, 2.0e9));
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. FitRectToRatio uses it where a height
// follows a width, so swapping it for RoundEven can shift that height by one pixel.
int32_t RoundAway(double V) {
  if (!std::isfinite(V)) return 0;
  return int32_t(std::clamp(std::round(V), -2.0e9, 2.0e9));
}

// R counts 90-degree turns from 0 to 3. At 1 and 3 the displayed frame has the source's width and
// height exchanged.
bool QuarterTurn(int32_t R) { return R == 1 || R == 3; }

// The position in this array is the value stored as ProportionsIndex and the one RatioOfEntry
// switches on, so the order must not change. The constructor adds the first four; the fifth joins
// the list on opening, when the project's ratio is neither 16:9 nor 4:3.
const char* const ProportionItems[] = {"Любые", "Исходного файла", "Экран 16:9", "Экран 4:3", "Пропорции проекта"};

// The smallest width and height of the rectangle.
constexpr int32_t MinSide = 8;

}  // namespace

// ---- Records and mapping ----

void CropInfoToVLCropInfo(TVLCropInfo& Dst, const TCropInfo& Src) {
  Dst.FApply = Src.FApply;
  Dst.SrcSize = Src.SrcSize;
  Dst.AngleRotate = Src.AngleRotate;
  Dst.X = Src.X;
  Dst.Y = Src.Y;
  Dst.W = Src.W;
  Dst.H = Src.H;
  Dst.ProportionsIndex = Src.ProportionsIndex;
}

// Passes its arguments on with the two record types exchanged, so it depends on both names being
// interchangeable as types. Should they ever differ, the copy has to be written out here.
void VLCropInfoToCropInfo(TCropInfo& Dst, const TVLCropInfo& Src) { CropInfoToVLCropInfo(Dst, Src); }

// S is the size of the frame before the turn. For S 1920x1080 and R = 1, a 640x360 rectangle at
// 100,50 becomes 360x640 at 670,100, since 1080 - 360 - 50 = 670.
void CropSourceToDisplay(TCropInfo& C, TPoint S, int32_t R) {
  // Copied first, because the cases overwrite fields they still have to read.
  const int32_t X = C.X, Y = C.Y, W = C.W, H = C.H;
  switch (R) {
    case 1: C.W = H, C.H = W, C.X = S.Y - H - Y, C.Y = X; break;
    case 3: C.W = H, C.H = W, C.X = Y, C.Y = S.X - W - X; break;
    case 2: C.X = S.X - W - X, C.Y = S.Y - H - Y; break;
    default: break;
  }
}

// The exact inverse of CropSourceToDisplay when given the same S and R: 360x640 at 670,100 goes
// back to 640x360 at 100,50, as 1080 - 360 - 670 = 50. A change to one function needs the matching
// change in the other.
void CropDisplayToSource(TCropInfo& C, TPoint S, int32_t R) {
  const int32_t x = C.X, y = C.Y, w = C.W, h = C.H;
  switch (R) {
    case 1: C.W = h, C.H = w, C.X = y, C.Y = S.Y - w - x; break;
    case 3: C.W = h, C.H = w, C.Y = x, C.X = S.X - h - y; break;
    case 2: C.X = S.X - w - x, C.Y = S.Y - h - y; break;
    default: break;
  }
}

// Works in displayed coordinates, though SrcSize is given unturned; A and B are the displayed
// width and height. In a width of 1920, a 640 wide rectangle at 100 moves to 1180, and a second
// call brings it back to 100, so opening and saving share this function.
void CropApplyFlips(TCropInfo& C, TPoint SrcSize, int32_t R, bool H, bool V) {
  const int32_t A = QuarterTurn(R) ? SrcSize.Y : SrcSize.X, B = QuarterTurn(R) ? SrcSize.X : SrcSize.Y;
  if (H) C.X = A - C.W - C.X;
  if (V) C.Y = B - C.H - C.Y;
}

TRect FitRectToRatio(TRect Rc, int32_t Changed, TPoint Ratio, int32_t R, TPoint Limit) {
  // Also the way out for the free entry, whose ratio is -1:-1, and it keeps the divisions below
  // from a zero side.
  if (Ratio.X <= 0 || Ratio.Y <= 0) return Rc;
  const double RW = Ratio.X, RH = Ratio.Y;
  // The width's change works with the ratio as the list names it (the exchange undone for a
  // quarter turn); the height's with the exchanged one.
  const double WtoH = QuarterTurn(R) ? RW / RH : RH / RW;
  switch (Changed) {
    // The height leads: the width follows from the fixed left side. Past the limit the width is
    // cut and the height recomputed. With 16:9, left 1000, height 900 and limit 1920, the right
    // side would be 2600; it stops at 1920, and the width of 920 gives a height of 518.
    case 5: {
      Rc.Right = Rc.Left + RoundEven(Rc.Height() * RW / RH);
      if (Rc.Right > Limit.X) {
        Rc.Right = Limit.X;
        Rc.Bottom = RoundEven(Rc.Top + Rc.Width() * RH / RW);
      }
      break;
    }
    case 2: {
      // The right side stays; the height follows the width.
      Rc.Bottom = Rc.Top + RoundAway(Rc.Width() * WtoH);
      if (Rc.Bottom > Limit.Y) {
        Rc.Bottom = Limit.Y;
        Rc.Left = RoundEven(Rc.Right - Rc.Height() / WtoH);
      }
      break;
    }
    case 3: {
      // The bottom stays; the width follows the height.
      Rc.Right = Rc.Left + RoundEven(Rc.Height() * RW / RH);
      if (Rc.Right > Limit.X) {
        Rc.Right = Limit.X;
        Rc.Top = RoundEven(Rc.Bottom - Rc.Width() * RH / RW);
      }
      break;
    }
    // The width leads, with left and top fixed. For 4:3 over a full 1920x1080 frame the height
    // would be 1440, so the bottom stops at 1080 and the right side moves in to 1080 / 0.75 =
    // 1440.
    default: {
      Rc.Bottom = Rc.Top + RoundAway(Rc.Width() * WtoH);
      if (Rc.Bottom > Limit.Y) {
        Rc.Bottom = Limit.Y;
        Rc.Right = RoundEven(Rc.Left + Rc.Height() / WtoH);
      }
      break;
    }
  }
  return Rc;
}

// ---- The window ----

TFormCrop::TFormCrop(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormCrop"));
  setWindowTitle(QStringLiteral("Обрезка видео"));
  setMinimumSize(800, 550);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);

  CropPanel = new QWidget(this);
  CropPanel->setObjectName(QStringLiteral("CropPanel"));
  CropPanel->setFixedWidth(217);
  auto* PanelBox = new QVBoxLayout(CropPanel);
  LabelParams = new QLabel(QStringLiteral("Параметры кадрирования:"), CropPanel);
  LabelParams->setObjectName(QStringLiteral("LabelParams"));
  PanelBox->addWidget(LabelParams);
  // OnChange is set last: CropWEditChange uses the timers and the band, which are made further
  // down. The maximum of 9999 holds until the opening sets the frame's size.
  auto MakeEdit = [this](const char* Name, int32_t Min) {
    auto* E = new TsVxSpinEdit(CropPanel);
    E->setObjectName(QLatin1String(Name));
    E->SetMinValue(Min);
    E->SetMaxValue(9999);
    E->SetText(QString::number(Min));
    E->OnChange = [this, E](TObject*) { CropWEditChange(E); };
    return E;
  };
  CropWEdit = MakeEdit("CropWEdit", MinSide);
  CropHEdit = MakeEdit("CropHEdit", MinSide);
  CropXEdit = MakeEdit("CropXEdit", 0);
  CropYEdit = MakeEdit("CropYEdit", 0);
  auto* Grid = new QGridLayout();
  Grid->addWidget(new QLabel(QStringLiteral("Размер:"), CropPanel), 0, 0, 1, 3);
  Grid->addWidget(CropWEdit, 1, 0);
  Grid->addWidget(new QLabel(QStringLiteral("x"), CropPanel), 1, 1);
  Grid->addWidget(CropHEdit, 1, 2);
  Grid->addWidget(new QLabel(QStringLiteral("Положение:"), CropPanel), 2, 0, 1, 3);
  Grid->addWidget(CropXEdit, 3, 0);
  Grid->addWidget(new QLabel(QStringLiteral("-"), CropPanel), 3, 1);
  Grid->addWidget(CropYEdit, 3, 2);
  PanelBox->addLayout(Grid);
  PanelBox->addWidget(new QLabel(QStringLiteral("Пропорции:"), CropPanel));
  CropProportionsBox = new QComboBox(CropPanel);
  CropProportionsBox->setObjectName(QStringLiteral("CropProportionsBox"));
  for (int32_t I = 0; I < 4; ++I) CropProportionsBox->addItem(QString::fromUtf8(ProportionItems[I]));
  // Connected after the entries are added. The first entry put into an empty QComboBox changes the
  // current index from -1 to 0, and the handler would then run before the timers exist.
  connect(CropProportionsBox, &QComboBox::currentIndexChanged, this, [this] { CropWEditChange(CropProportionsBox); });
  PanelBox->addWidget(CropProportionsBox);
  MoreClearButton = new QPushButton(QStringLiteral("Сбросить"), CropPanel);
  MoreClearButton->setObjectName(QStringLiteral("MoreClearButton"));
  connect(MoreClearButton, &QPushButton::clicked, this, [this] { MoreClearButtonClick(); });
  PanelBox->addWidget(MoreClearButton);
  PanelBox->addStretch(1);

  PreviewImage = new TImage32(this);
  PreviewImage->setObjectName(QStringLiteral("PreviewImage"));
  PreviewImage->SetBitmapAlign(baCenter);
  PreviewImage->SetScaleMode(smScale);
  PreviewImage->SetColor(SkinTColor(SkinPanel));
  PreviewImage->Bitmap().SetResampler(TResampler(TResamplerClass::TNearestResampler));
  PreviewImage->setMinimumSize(320, 240);
  PreviewImage->OnResize = [this](TObject*) { PreviewImageResize(); };
  // Taking the focus matters beyond the keyboard: BandToControls skips the edit that has it, so a
  // click on the preview lets all four edits follow the band again.
  PreviewImage->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t, TCustomLayer* L) {
    PreviewImage->setFocus();
    if (L && L != CropLayer && CropLayer) CropLayer->BringToFront();
  };
  PreviewImage->OnMouseMove = [this](TObject*, TShiftState Shift, int32_t, int32_t, TCustomLayer* L) {
    // No frame redraws while the band is dragged.
    if ((Shift & ssLeft) && L) PreviewTimer->stop();
    else if (!PreviewTimer->isActive()) PreviewTimer->start();
  };
  PreviewImage->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t, TCustomLayer*) {
    PreviewTimer->start();
  };

  const TPlayerTransport Transport = NewPlayerTransport(this);
  PanelPlayerBottom = Transport.Panel;
  ButtonPlay = Transport.ButtonPlay;
  ButtonStop = Transport.ButtonStop;
  ProgressBar = Transport.ProgressBar;
  LabelTime = Transport.LabelTime;
  ButtonPlay->OnClick = [this](TObject*) { ButtonPlayClick(); };
  ButtonStop->OnClick = [this](TObject*) { ButtonStopClick(); };
  ProgressBar->OnChangePosBegin = [this](TObject*, TMovingState, int64_t P) { ProgressBarChangePosBegin(P); };
  ProgressBar->OnChangePosMoving = [this](TObject*, TMovingState, int64_t P) { ProgressBarChangePosMoving(P); };
  ProgressBar->OnChangePosEnd = [this](TObject*, TMovingState, int64_t P) { ProgressBarChangePosEnd(P); };

  QPushButton* Apply = nullptr;
  QPushButton* Close = nullptr;
  QHBoxLayout* Buttons = DialogOkCancelRow(this, QStringLiteral("Сохранить"), Apply, Close);
  ButtonApply = Apply;
  ButtonClose = Close;
  ButtonApply->setObjectName(QStringLiteral("ButtonApply"));
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));

  auto* Right = new QVBoxLayout();
  Right->addWidget(PreviewImage, 1);
  Right->addWidget(PanelPlayerBottom);
  auto* Top = new QHBoxLayout();
  Top->addWidget(CropPanel);
  Top->addLayout(Right, 1);
  auto* Main = new QVBoxLayout(this);
  Main->addLayout(Top, 1);
  Main->addLayout(Buttons);

  auto MakeTimer = [this](int32_t Ms, bool Single = false) {
    auto* T = new QTimer(this);
    T->setInterval(Ms);
    T->setSingleShot(Single);
    return T;
  };
  // A single shot that CropWEditChange and BandToControls restart, so a run of quick edits reaches
  // Crop once, 400 ms after the last of them.
  EffectsUpdateTimer = MakeTimer(400, true);
  PreviewTimer = MakeTimer(55);
  ProgressTimer = MakeTimer(33);
  SeekTimer_ = MakeTimer(200, true);
  TimerPlayPhoto = MakeTimer(100);
  TimerGifPlay = MakeTimer(50);
  connect(EffectsUpdateTimer, &QTimer::timeout, this, [this] { EffectsUpdateTimerTimer(); });
  connect(PreviewTimer, &QTimer::timeout, this, [this] { PreviewTimerTimer(); });
  connect(ProgressTimer, &QTimer::timeout, this, [this] { ProgressTimerTimer(); });
  connect(SeekTimer_, &QTimer::timeout, this, [this] { SeekTimer_Timer(); });
  connect(TimerPlayPhoto, &QTimer::timeout, this, [this] { TimerPlayPhotoTimer(); });
  connect(TimerGifPlay, &QTimer::timeout, this, [this] { TimerGifPlayTimer(); });

  Player = std::make_unique<TMyFFPlayer>();
  // The player draws on a hidden target; the preview takes each frame from the inner player.
  FHiddenTarget = std::make_unique<TRenderTargetWidget>();
  FHiddenTarget->hide();
  Player->SetVideoPanel(FHiddenTarget.get());
  Player->NoRotateApplyFilter = true;
  Player->OnState = [this](TObject*, TPlayState S) { PlayerPlayState(int32_t(S)); };
  Player->SetOnPosition([this](TObject*, int64_t P) { PlayerPosition(P); });

  CropLayer = NewDialogBand(&PreviewImage->Layers());
  CropLayer->OnResizing = [this](TCustomLayer*, const TFloatRect& O, TFloatRect& N, TRBDragState D, TShiftState) {
    CropLayerResizing(O, N, D);
  };
  PlayState = psStop;
  PreviewTimer->start();
}

// The callbacks are cleared before the GIF and the player are shut down, so that nothing they
// report on the way out runs a method of a window being destroyed.
TFormCrop::~TFormCrop() {
  StopPreview();
  if (Gif) {
    Gif->OnChange = nullptr;
    Gif->OnLoopEnd = nullptr;
    Gif->SetAnimate(false);
  }
  GifRenderer.reset();
  Gif.reset();
  if (Player) {
    Player->OnState = nullptr;
    Player->SetOnPosition(nullptr);
    Player->CloseFile();
  }
  // Members are destroyed after this body. Resetting the player here makes it go before
  // FHiddenTarget, to which it was given a plain pointer.
  Player.reset();
}

// Can run several times in one closing, from closeEvent, done and the destructor, so each step
// must bear being repeated. EffectsUpdateTimer is not in the list: done deals with its pending
// shot itself.
void TFormCrop::StopPreview() {
  for (QTimer* T : {PreviewTimer, TimerPlayPhoto, ProgressTimer, SeekTimer_, TimerGifPlay})
    if (T) T->stop();
  if (Gif) Gif->SetAnimate(false);
  if (Player && Player->Playing()) Player->Pause();
}

void TFormCrop::closeEvent(QCloseEvent* Event) {
  StopPreview();
  QDialog::closeEvent(Event);
}

// Without the flush, a width typed less than 400 ms before accepting would be lost, since saving
// reads Crop and not the band. On any other result the pending change is dropped.
void TFormCrop::done(int Result) {
  // The last change made before the window closes still reaches the record.
  if (Result == QDialog::Accepted && EffectsUpdateTimer->isActive()) EffectsUpdateTimerTimer();
  StopPreview();
  QDialog::done(Result);
}

// The band is kept in pixels of the preview's bitmap, that is, of the turned frame and not of the
// source.
TFloatRect TFormCrop::BandRect() const { return CropLayer->Location(); }

void TFormCrop::SetBand(const TFloatRect& R) { CropLayer->SetLocation(R); }

// After opening, the maxima of the size edits are the displayed frame's width and height, each at
// least MinSide.
TPoint TFormCrop::EditLimits() const { return TPoint(CropWEdit->MaxValue(), CropHEdit->MaxValue()); }

// Entry 1 answers with PlayerSizeX and PlayerSizeY, so these must be set before it is asked. The
// -1:-1 for the free entry is a marker for no ratio.
TPoint TFormCrop::RatioOfEntry(int32_t Index) const {
  switch (Index) {
    case 1: return TPoint(PlayerSizeX, PlayerSizeY);
    case 2: return TPoint(16, 9);
    case 3: return TPoint(4, 3);
    case 4: return FPrjRatio;
    default: return TPoint(-1, -1);
  }
}

// ---- Proportions, boxes and band ----

void TFormCrop::ApplyProportions(int32_t Changed) {
  // Changed uses FitRectToRatio's codes: 4 when the width leads, 5 when the height does. The ratio
  // is read before PlayerSizeX and PlayerSizeY are refreshed below, so entry 1 works with the
  // values left by the opening or the previous call.
  const TFloatRect B = BandRect();
  TRect R(RoundEven(B.Left), RoundEven(B.Top), RoundEven(B.Right), RoundEven(B.Bottom));
  const int32_t Index = CropProportionsBox->currentIndex();
  Crop.ProportionsIndex = Index;
  TPoint Ratio = RatioOfEntry(Index);
  if (QuarterTurn(RotateItemIndex)) std::swap(Ratio.X, Ratio.Y);
  if (FKind == 2 && !BitMapPhoto.Empty()) {
    PlayerSizeX = QuarterTurn(RotateItemIndex) ? BitMapPhoto.Height() : BitMapPhoto.Width();
    PlayerSizeY = QuarterTurn(RotateItemIndex) ? BitMapPhoto.Width() : BitMapPhoto.Height();
  } else {
    PlayerSizeX = CropWEdit->MaxValue();
    PlayerSizeY = CropHEdit->MaxValue();
  }
  // The free entry sums to -2 and leaves the rectangle alone, while 4:3 sums to 7 and is fitted.
  // The sum is taken in 64 bits so that large sizes can't overflow it.
  if (int64_t(Ratio.X) + Ratio.Y > 2) R = FitRectToRatio(R, Changed, Ratio, RotateItemIndex, TPoint(PlayerSizeX, PlayerSizeY));
  // CropLayerResizing picks its branch by this flag, so with any entry but the free one a drag
  // keeps the band's shape.
  CropLayer->SetProportional(Index != 0);
  SetBand(TFloatRect(float(R.Left), float(R.Top), float(R.Right), float(R.Bottom)));
}

// Serves all four edits and the list; Sender decides which side leads. It rebuilds the band from
// the edits, fits it to the ratio, writes the result back to the edits and arms the timer. Code
// that writes several controls at once sets UpdatingCropControls first, or each write could come
// through here with half of the values new.
void TFormCrop::CropWEditChange(QObject* Sender) {
  if (UpdatingCropControls) return;
  EffectsUpdateTimer->stop();
  const TPoint Limit = EditLimits();
  // While the user types a size, the position gives way so that the rectangle still fits: with a
  // limit of 1920, X at 1500 and a width of 640, X moves to 1280. The focus test keeps writes made
  // by the program from shifting the position.
  if (Sender == CropWEdit && CropWEdit->hasFocus()) {
    const int32_t W = std::clamp(CropWEdit->Value(), CropWEdit->MinValue(), std::max(Limit.X, CropWEdit->MinValue()));
    if (CropXEdit->Value() > Limit.X - W) CropXEdit->SetValue(std::max(Limit.X - W, 0));
  } else if (Sender == CropHEdit && CropHEdit->hasFocus()) {
    const int32_t H = std::clamp(CropHEdit->Value(), CropHEdit->MinValue(), std::max(Limit.Y, CropHEdit->MinValue()));
    if (CropYEdit->Value() > Limit.Y - H) CropYEdit->SetValue(std::max(Limit.Y - H, 0));
  }
  // The right and bottom sides are bounded by the preview's bitmap, which therefore must not be
  // empty; OpenLimitsAndBand fills it when no frame has arrived.
  const int32_t BW = PreviewImage->Bitmap().Width(), BH = PreviewImage->Bitmap().Height();
  const int32_t Left = std::max(CropXEdit->Value(), 0), Top = std::max(CropYEdit->Value(), 0);
  const int32_t Right = std::min(std::max(Left + CropWEdit->Value(), MinSide), BW);
  const int32_t Bottom = std::min(std::max(Top + CropHEdit->Value(), MinSide), BH);
  SetBand(TFloatRect(float(Left), float(Top), float(Right), float(Bottom)));
  if (Sender == CropWEdit) {
    ApplyProportions(4);
  } else if (Sender == CropHEdit) {
    ApplyProportions(5);
  } else if (Sender == CropProportionsBox) {
    // A new entry starts from the whole frame, which gives the largest rectangle of that ratio
    // instead of reshaping the old one. For 4:3 in 1920x1080 that is 1440x1080.
    SetBand(TFloatRect(0, 0, float(BW), float(BH)));
    ApplyProportions(4);
    // The centring below reads the size from the edits, so they must show the fitted band first. A
    // width of 1440 in 1920 then gives X = 240.
    BandToControls();
    // Centred: these writes move the band through this handler again.
    CropXEdit->SetValue((PlayerSizeX - CropWEdit->Value()) / 2);
    CropYEdit->SetValue((PlayerSizeY - CropHEdit->Value()) / 2);
  } else {
    ApplyProportions(4);
  }
  BandToControls();
  EffectsUpdateTimer->start();
}

// Copies the band to the edits with the handler held off. The edit with the focus is skipped,
// otherwise the text would be replaced under the user's fingers. The flag is simply cleared at the
// end, not counted, so a caller that has set it itself would lose its guard here.
void TFormCrop::BandToControls() {
  UpdatingCropControls = true;
  EffectsUpdateTimer->stop();
  const TFloatRect B = BandRect();
  const int32_t Values[] = {RoundEven(B.Left), RoundEven(B.Top), RoundEven(B.Right - B.Left), RoundEven(B.Bottom - B.Top)};
  TsVxSpinEdit* Edits[] = {CropXEdit, CropYEdit, CropWEdit, CropHEdit};
  for (int32_t I = 0; I < 4; ++I)
    if (!Edits[I]->hasFocus()) Edits[I]->SetValue(Values[I]);
  UpdatingCropControls = false;
  EffectsUpdateTimer->start();
}

// The opposite direction to EffectsUpdateTimerTimer: Crop, already in displayed coordinates, goes
// to the controls and the band. The guard matters most for the list, whose change would otherwise
// reset the band to the whole frame. The timer isn't started, so Crop stays as it was loaded.
void TFormCrop::CropToControls() {
  UpdatingCropControls = true;
  CropWEdit->SetValue(Crop.W);
  CropHEdit->SetValue(Crop.H);
  CropXEdit->SetValue(std::max(Crop.X, CropXEdit->MinValue()));
  CropYEdit->SetValue(std::max(Crop.Y, CropYEdit->MinValue()));
  CropProportionsBox->setCurrentIndex(std::clamp(Crop.ProportionsIndex, 0, CropProportionsBox->count() - 1));
  CropLayer->SetVisible(true);
  SetBand(TFloatRect(float(Crop.X), float(Crop.Y), float(Crop.X + Crop.W), float(Crop.Y + Crop.H)));
  UpdatingCropControls = false;
}

// Corrects the proposed rectangle N in place so that it stays inside the bitmap; O is the
// rectangle whose shape a proportional drag keeps.
void TFormCrop::CropLayerResizing(const TFloatRect& O, TFloatRect& N, TRBDragState D) {
  const float BW = float(PreviewImage->Bitmap().Width()), BH = float(PreviewImage->Bitmap().Height());
  float& L = N.Left;
  float& T = N.Top;
  float& R = N.Right;
  float& B = N.Bottom;
  const float OW = O.Width(), OH = O.Height();
  // These read L, T, R and B through references, so each gives the side that fits the edges as
  // corrected so far, with the opposite side of O held. If O is 320x180 with its right side at 420
  // and bottom at 280, and L is clipped to 0, the top becomes 280 - 180 * 420 / 320 = 43.75. A
  // zero size in O leaves the side unchanged instead of dividing by it.
  auto TopFromWidth = [&] { return OW > 0 ? O.Bottom - OH * (R - L) / OW : T; };
  auto LeftFromHeight = [&] { return OH > 0 ? O.Right - OW * (B - T) / OH : L; };
  auto RightFromHeight = [&] { return OH > 0 ? O.Left + OW * (B - T) / OH : R; };
  auto BottomFromWidth = [&] { return OW > 0 ? O.Top + OH * (R - L) / OW : B; };
  if (D == dsMove || !CropLayer->Proportional()) {
    const bool Moving = D == dsMove;
    // A move hands the overshoot to the opposite side and so keeps the size: L = -30 and R = 290
    // become 0 and 320. The shift has to come before L is set to 0. A free resize just clips the
    // side.
    if (L <= 0) {
      if (Moving) R -= L;
      L = 0;
    }
    if (T <= 0) {
      if (Moving) B -= T;
      T = 0;
    }
    if (R >= BW) {
      if (Moving) L -= R - BW;
      R = BW;
    }
    if (B > BH) {
      if (Moving) T -= B - BH;
      B = BH;
    }
  } else {
    // Each handle has its own sides to check, and every clip recomputes the other dimension. The
    // checks run in sequence because the first correction can push another side out of the frame,
    // which the next one then pulls in, shrinking both dimensions.
    switch (D) {
      case dsSizeT:
      case dsSizeTL:
        if (L <= 0) L = 0, T = TopFromWidth();
        if (T <= 0) T = 0, L = LeftFromHeight();
        break;
      case dsSizeL:
      case dsSizeTR:
        if (T <= 0) {
          T = 0;
          if (D == dsSizeL) L = LeftFromHeight();
          else R = RightFromHeight();
        }
        if (L <= 0) L = 0, T = TopFromWidth();
        if (R >= BW) R = BW, T = TopFromWidth();
        break;
      case dsSizeR:
      case dsSizeBL:
        if (B >= BH) {
          B = BH;
          if (D == dsSizeBL) L = LeftFromHeight();
          else R = RightFromHeight();
        }
        if (R >= BW) R = BW, B = BottomFromWidth();
        if (L <= 0) L = 0, B = BottomFromWidth();
        break;
      case dsSizeB:
      case dsSizeBR:
        if (R >= BW) R = BW, B = BottomFromWidth();
        if (B >= BH) B = BH, R = RightFromHeight();
        break;
      default: break;
    }
  }
  // Sides are rounded before the sizes are taken, so the numbers in the edits match the whole
  // pixels of the band.
  L = float(RoundEven(L));
  T = float(RoundEven(T));
  R = float(RoundEven(R));
  B = float(RoundEven(B));
  // UpdatingCropControls is not set here, so a changed edit can reach CropWEditChange, which arms
  // the timer that takes the dragged band into Crop.
  CropXEdit->SetValue(int32_t(L));
  CropYEdit->SetValue(int32_t(T));
  CropWEdit->SetValue(int32_t(R - L));
  CropHEdit->SetValue(int32_t(B - T));
}

// Takes the band into Crop, still in displayed coordinates, with no side under MinSide and no
// negative position. It is also called directly by done and OpenLimitsAndBand, hence the stop at
// the start: a pending shot must not repeat the work.
void TFormCrop::EffectsUpdateTimerTimer() {
  EffectsUpdateTimer->stop();
  if (UpdatingCropControls) return;
  const TFloatRect B = BandRect();
  Crop.W = std::max(RoundEven(B.Right - B.Left), MinSide);
  Crop.H = std::max(RoundEven(B.Bottom - B.Top), MinSide);
  Crop.X = std::max(RoundEven(B.Left), 0);
  Crop.Y = std::max(RoundEven(B.Top), 0);
  Crop.ProportionsIndex = CropProportionsBox->currentIndex();
  PreviewTimerTag = 3;
}

// The edits and the list are set under the guard and then applied by one call. With the free entry
// that call spreads the band over the whole bitmap and fits no ratio.
void TFormCrop::MoreClearButtonClick() {
  UpdatingCropControls = true;
  CropXEdit->SetValue(0);
  CropYEdit->SetValue(0);
  CropWEdit->SetValue(CropWEdit->MaxValue());
  CropHEdit->SetValue(CropHEdit->MaxValue());
  const bool WasAny = CropProportionsBox->currentIndex() == 0;
  CropProportionsBox->setCurrentIndex(0);
  UpdatingCropControls = false;
  // Applied as a change of the list, also when "Любые" was chosen already.
  (void)WasAny;
  CropWEditChange(CropProportionsBox);
}

// ---- Opening ----

void TFormCrop::OpenClip(TVideoItem& Item, int64_t Position) {
  // Kept as a plain pointer and written by SaveCrop, so the item must outlive the window. FKind is
  // 1 for a video clip and 2 for a photo; OpenLayer uses 3 and 4.
  FVideoItem = &Item;
  FKind = Item.TypeItem == tiPhoto ? 2 : 1;
  // FPrjRatio must be set before opening. Entry 4 is present exactly when the project's ratio has
  // no entry of its own, which is also when OpenLimitsAndBand chooses index 4 for a clip not
  // placed yet.
  if (!SameRatio(FPrjRatio, TPoint(16, 9), 0) && !SameRatio(FPrjRatio, TPoint(4, 3), 0))
    CropProportionsBox->addItem(QString::fromUtf8(ProportionItems[4]));
  Crop = Item.CropInfo;
  TPoint S;
  if (FKind == 1) {
    S = TPoint(RoundEven(Item.VideoSize.X), RoundEven(Item.VideoSize.Y));
  } else if (auto* P = dynamic_cast<TVideoItemPhoto*>(&Item)) {
    S = P->PhotoSize;
  }
  if (FKind == 1) {
    // A record without a source size holds no usable rectangle yet and starts as the whole frame.
    // The sizes are then cut to the frame in case the record was made for a larger one.
    if (Crop.SrcSize.X == 0) {
      Crop.W = S.X;
      Crop.H = S.Y;
    }
    Crop.W = std::min(Crop.W, S.X);
    Crop.H = std::min(Crop.H, S.Y);
  }
  // Turns and flips of the clip's chain; the preview draws them itself.
  bool H = false, V = false;
  const int32_t Angle = Item.GetAngleRotate(H, V);
  // Brings any angle to 0..3, negative ones included: -90 gives -1, then 3, and 450 gives 5, then
  // 1.
  RotateItemIndex = ((RoundEven(Angle / 90.0) % 4) + 4) % 4;
  HFlip = H;
  VFlip = V;
  setWindowTitle(FKind == 1 ? QStringLiteral("Кадрирование видео") : QStringLiteral("Кадрирование фото"));

  if (FKind == 1) {
    const QString File = Item.MediaFile();
    bool Opened = false;
    for (int32_t Try = 0; Try < 6 && !Opened; ++Try) Opened = OpenVideo(File, false);
    if (Opened) {
      FSeekPosition = std::max<int64_t>(Position, 0);
      Player->Seek(FSeekPosition, true);
      ProgressBar->SetPosition(FSeekPosition / 1000);
    }
    // The frame at the position shows at once, before the player delivers one.
    if (auto* F = dynamic_cast<TVideoItemFile*>(&Item)) {
      TBitmap32 Still;
      // A failed still is logged and the window opens all the same; if the bitmap is still empty,
      // OpenLimitsAndBand puts a black one there.
      try {
        F->GetPreviewPosition(&Still, std::max<int64_t>(Position, 0), QString());
      } catch (const std::exception& E) {
        if (AppLog) AppLog->LogW(QStringLiteral("TFormCrop.OpenClip: ") + QString::fromUtf8(E.what()));
      }
      if (!Still.Empty()) DrawFrame(Still);
    }
    PanelPlayerBottom->setVisible(true);
  } else {
    ShowPhoto(&Item);
    // The size of the loaded picture takes precedence over the one noted in the item.
    if (!BitMapPhoto.Empty()) S = TPoint(BitMapPhoto.Width(), BitMapPhoto.Height());
    PanelPlayerBottom->setVisible(false);
  }
  // Tp at 0 marks a clip not placed yet, which gets the project's proportions by default. SaveCrop
  // raises it to 1, so a saved crop isn't replaced by that default next time.
  OpenLimitsAndBand(S, Item.PositionInfo.Tp == 0);
}

// Just one of FVideoLayerTrack and FLayerTrack is set, by the real type of Track, and
// SaveLayerCrop writes to that one. The method settles S, the unturned size the rectangle refers
// to: the record's own if it has one, else the size of the opened video or picture, else MinSide
// each way.
void TFormCrop::OpenLayer(TLayerTrack& Track, TPlxLayerPicture* Layer, int64_t Position, int32_t MetaAngle) {
  FVideoLayerTrack = dynamic_cast<TVideoLayerTrack*>(&Track);
  if (!FVideoLayerTrack) {
    FLayerTrack = &Track;
    FPlxLayer = Layer;
  }
  FKind = FVideoLayerTrack ? 3 : 4;
  if (!SameRatio(FPrjRatio, TPoint(16, 9), 0) && !SameRatio(FPrjRatio, TPoint(4, 3), 0))
    CropProportionsBox->addItem(QString::fromUtf8(ProportionItems[4]));
  VLCropInfoToCropInfo(Crop, Track.CropInfo);
  TPlxImage* Image = Layer ? Layer->Image() : nullptr;
  const QString File = FVideoLayerTrack && !FVideoLayerTrack->VideoFileName.isEmpty()
                           ? FVideoLayerTrack->VideoFileName
                           : (Image ? Image->FileName() : QString());
  // The turn: the video's own and the chain's; a picture is never turned here, no layer mirrored.
  RotateItemIndex = 0;
  HFlip = VFlip = false;
  if (FVideoLayerTrack) {
    int32_t Angle = MetaAngle;
    if (!FVideoLayerTrack->EffectsData.isEmpty()) {
      TVideoEffectsManager Chain;
      Chain.LoadFromString(FVideoLayerTrack->EffectsData, true, false);
      Angle += Chain.AngleRotate();
    }
    // The two angles are added before rounding to quarter turns: 90 from MetaAngle and 180 from
    // the chain give 3.
    RotateItemIndex = ((RoundEven(Angle / 90.0) % 4) + 4) % 4;
  }
  setWindowTitle(FVideoLayerTrack ? QStringLiteral("Кадрирование видео") : QStringLiteral("Кадрирование фото"));

  TPoint S = Crop.SrcSize;
  const bool Quarter = QuarterTurn(RotateItemIndex);
  // S is captured by reference, so the second call below uses the size found in the meantime.
  auto SetLimits = [&] {
    CropWEdit->SetMaxValue(std::max(Quarter ? S.Y : S.X, MinSide));
    CropHEdit->SetMaxValue(std::max(Quarter ? S.X : S.Y, MinSide));
  };
  if (S.X > 0 && S.Y > 0) SetLimits();
  if (FVideoLayerTrack) {
    PanelPlayerBottom->setVisible(true);
    if (OpenVideo(File, true)) {
      FSeekPosition = std::max<int64_t>(Position, 0);
      Player->Seek(FSeekPosition, true);
      ProgressBar->SetPosition(FSeekPosition / 1000);
    }
    // A record without a size takes the video's own.
    if ((S.X <= 0 || S.Y <= 0) && Player->FrameSize().X > 0 && Player->FrameSize().Y > 0) S = Player->FrameSize();
  } else {
    PanelPlayerBottom->setVisible(false);
    TGifInfo Info;
    const bool Animated = !File.isEmpty() && ReadGifInfo(File, Info) && Info.ImageCount > 1;
    // A GIF with more than one image is played; if it can't be opened, or the file is anything
    // else, it is shown as a still picture.
    if (!(Animated && OpenGif(File))) ShowPicture(File);
    if ((S.X <= 0 || S.Y <= 0) && !BitMapPhoto.Empty()) S = TPoint(BitMapPhoto.Width(), BitMapPhoto.Height());
    FitPictureToSource();
  }
  if (S.X <= 0 || S.Y <= 0) S = TPoint(std::max(S.X, MinSide), std::max(S.Y, MinSide));
  SetLimits();
  if (Crop.SrcSize.X == 0) {
    Crop.W = S.X;
    Crop.H = S.Y;
  }
  // A rectangle of no size is the whole frame.
  if (Crop.W < 1) Crop.W = S.X;
  if (Crop.H < 1) Crop.H = S.Y;
  // Sizes are clamped before positions because the room for a position depends on the final size:
  // a width of 640 in 1920 leaves X between 0 and 1280.
  Crop.W = std::clamp(Crop.W, MinSide, std::max(S.X, MinSide));
  Crop.H = std::clamp(Crop.H, MinSide, std::max(S.Y, MinSide));
  Crop.X = std::clamp(Crop.X, 0, std::max(S.X - Crop.W, 0));
  Crop.Y = std::clamp(Crop.Y, 0, std::max(S.Y - Crop.H, 0));
  if (!FVideoLayerTrack) {
    PreviewTimerTag = 1;
    PreviewTimerTimer();
  }
  OpenLimitsAndBand(S, false);
}

// The common end of both openings. Crop comes in with source coordinates and leaves with displayed
// ones, so this must run once per opening; a second run would turn the rectangle again.
void TFormCrop::OpenLimitsAndBand(TPoint S, bool NeverPlaced) {
  // Kept unturned, since saving turns the rectangle back within this same size. Any other size
  // there would shift it.
  FFrameSize = S;
  const TPoint Limits = QuarterTurn(RotateItemIndex) ? TPoint(S.Y, S.X) : S;
  CropWEdit->SetMaxValue(std::max(Limits.X, MinSide));
  CropHEdit->SetMaxValue(std::max(Limits.Y, MinSide));
  PlayerSizeX = Limits.X;
  PlayerSizeY = Limits.Y;
  if (PreviewImage->Bitmap().Empty() && Limits.X > 0 && Limits.Y > 0) {
    PreviewImage->Bitmap().SetSize(Limits.X, Limits.Y);
    PreviewImage->Bitmap().Clear(0xFF000000);
  }

  CropSourceToDisplay(Crop, S, RotateItemIndex);
  TPoint Ratio = FPrjRatio;
  if (NeverPlaced) {
    // Cuts the existing rectangle to the project's ratio around its centre. For 1920x1080 and 4:3
    // the height of 1440 doesn't fit, so the width becomes 1440 and X grows by 240.
    if (Crop.FApply && Ratio.X > 0 && Ratio.Y > 0) {
      const int32_t h = RoundEven(double(Crop.W) / Ratio.X * Ratio.Y);
      if (h < Crop.H) {
        Crop.Y += RoundEven((Crop.H - h) / 2.0);
        Crop.H = h;
      } else {
        const int32_t w = RoundEven(double(Crop.H) / Ratio.Y * Ratio.X);
        if (w < Crop.W) {
          Crop.X += RoundEven((Crop.W - w) / 2.0);
          Crop.W = w;
        }
      }
    }
    Crop.ProportionsIndex = SameRatio(Ratio, TPoint(16, 9), 0) ? 2 : SameRatio(Ratio, TPoint(4, 3), 0) ? 3 : 4;
  }
  // A stored index can name an entry this project's list lacks, such as 4 in a 16:9 project; it
  // falls back to the free entry.
  if (Crop.ProportionsIndex < 0 || Crop.ProportionsIndex > CropProportionsBox->count() - 1) Crop.ProportionsIndex = 0;
  // Comes after the turn, as the mirroring is done on the displayed frame; saving undoes the two
  // in reverse order.
  if (Crop.SrcSize.X > 0) CropApplyFlips(Crop, Crop.SrcSize, RotateItemIndex, HFlip, VFlip);

  CropToControls();
  // Leaves room for the smallest rectangle: a width of 1920 allows X up to 1912. The controls are
  // filled a second time below, once these maxima are in force.
  CropXEdit->SetMaxValue(CropWEdit->MaxValue() - CropWEdit->MinValue());
  CropYEdit->SetMaxValue(CropHEdit->MaxValue() - CropHEdit->MinValue());
  PreviewImageResize();
  CropToControls();
  // A clip with neither a place nor a crop in force gets the largest centred rectangle of the
  // project's ratio. The list is set under the guard and the handler called once by hand, so it
  // runs even if the index was already right.
  if (NeverPlaced && !Crop.FApply && Crop.ProportionsIndex >= 2 && Crop.ProportionsIndex <= 4) {
    Crop.FApply = true;
    UpdatingCropControls = true;
    CropProportionsBox->setCurrentIndex(Crop.ProportionsIndex);
    UpdatingCropControls = false;
    CropWEditChange(CropProportionsBox);
    // The record follows the band at once: nothing waits for the timer when the user accepts.
    EffectsUpdateTimerTimer();
  }
}

// ---- Saving ----

bool TFormCrop::SaveCrop(THistorySPManager* History, const TCropLiveWrite& Write) {
  // Returns true only when the item was changed. The work is done on a copy, so Crop keeps its
  // displayed coordinates.
  if (!FVideoItem) return false;
  TVideoItem& Item = *FVideoItem;
  TCropInfo New = Crop;
  New.X = std::min(New.X, CropXEdit->MaxValue());
  New.Y = std::min(New.Y, CropYEdit->MaxValue());
  New.AngleRotate = Item.CropInfo.AngleRotate;
  // Width and height as displayed, noted before the turn back exchanges them; the placement of a
  // turned clip needs them below.
  const int32_t w = New.W, h = New.H;
  // A rectangle that covers the whole displayed frame is saved as not in force. The test has to
  // come before the turn back, because the edits' maxima are in displayed coordinates.
  New.FApply = !(New.X < 1 && New.Y < 1 && New.W >= CropWEdit->MaxValue() && New.H >= CropHEdit->MaxValue());
  TPoint Src = FFrameSize;
  if (auto* F = dynamic_cast<TVideoItemFile*>(&Item)) {
    // The height is corrected to the display ratio, the user's choice before the file's own:
    // 720x576 with 16:9 gives 720 / 16 * 9 = 405.
    Src = F->OrigSize;
    if (F->DARUserInfo.X != 0 && F->DARUserInfo.Y != 0)
      Src.Y = RoundEven(double(F->OrigSize.X) / F->DARUserInfo.X * F->DARUserInfo.Y);
    else if (F->DARInfo.X != 0 && F->DARInfo.Y != 0)
      Src.Y = RoundEven(double(F->OrigSize.X) / F->DARInfo.X * F->DARInfo.Y);
  } else if (!BitMapPhoto.Empty()) {
    Src = TPoint(BitMapPhoto.Width(), BitMapPhoto.Height());
  }
  New.SrcSize = Src;
  CropApplyFlips(New, New.SrcSize, RotateItemIndex, HFlip, VFlip);
  CropDisplayToSource(New, FFrameSize, RotateItemIndex);
  // Unchanged (neither cuts anything off, or both with equal fields): nothing is written, no
  // snapshot. A stored record in force over the whole frame cuts nothing off either.
  const TCropInfo& Stored = Item.CropInfo;
  const bool StoredCuts = Stored.FApply && !(Stored.X < 1 && Stored.Y < 1 && Stored.W >= FFrameSize.X &&
                                             Stored.H >= FFrameSize.Y);
  if ((!New.FApply && !StoredCuts) || New == Stored) return false;

  const bool Snapshot = History != nullptr;
  // The history record is taken after the test for changes, so an unchanged crop leaves none, and
  // before the item is touched. Each path after Lock must reach Unlock, which is why the exception
  // is caught and thrown on.
  if (Snapshot) {
    History->AddRecord(thssrtStandard);
    History->Lock();
  }
  try {
    // Refers to local variables, so Write must run it before returning and must not keep it.
    const auto Change = [&] {
      Item.PanZoomInfo.Apply = false;
      Item.CropInfo = New;
      if (Item.PositionInfo.Tp == 0) Item.PositionInfo.Tp = 1;
      TPositionInfo& P = Item.PositionInfo;
      if (QuarterTurn(RotateItemIndex)) {
        if (h > 0 && w > 0) {
          // The placement shrinks to the crop's displayed shape inside its old box. A 360x640 crop
          // in 1920x1080 gives t = 1080 / 640 * 360, rounded to 608, so the width becomes 608 and
          // the height stays.
          const int32_t t = RoundEven(double(P.Height) / h * w);
          if (t < P.Width) P.Width = t;
          else P.Height = RoundEven(double(P.Width) / w * h);
        }
      } else if (New.W > 0) {
        // Without a quarter turn the width stays and the height follows, even past its old value:
        // 1920 wide with a 1440x1080 crop gives 1440.
        P.Height = RoundEven(double(P.Width) / New.W * New.H);
      }
    };
    if (Write) Write(Change);
    else Change();
    Item.MarkEdited();
  } catch (...) {
    if (Snapshot) History->Unlock();
    throw;
  }
  if (Snapshot) History->Unlock();
  return true;
}

// The layer counterpart of SaveCrop: it changes only the crop record and not the layer's
// placement. No flips are undone, because OpenLayer sets none.
bool TFormCrop::SaveLayerCrop(THistorySPManager* History, const TCropLiveWrite& Write) {
  TLayerTrack* Track = FVideoLayerTrack ? FVideoLayerTrack : FLayerTrack;
  if (!Track) return false;
  TCropInfo Stored;
  VLCropInfoToCropInfo(Stored, Track->CropInfo);
  TCropInfo New = Crop;
  New.X = std::min(New.X, CropXEdit->MaxValue());
  New.Y = std::min(New.Y, CropYEdit->MaxValue());
  New.AngleRotate = Stored.AngleRotate;
  New.FApply = !(New.X < 1 && New.Y < 1 && New.W >= CropWEdit->MaxValue() && New.H >= CropHEdit->MaxValue());
  // A layer's record keeps the size its rectangle refers to; one without gets the opening's.
  New.SrcSize = Stored.SrcSize.X > 0 && Stored.SrcSize.Y > 0 ? Stored.SrcSize : FFrameSize;
  CropDisplayToSource(New, FFrameSize, RotateItemIndex);
  const bool StoredCuts = Stored.FApply && !(Stored.X < 1 && Stored.Y < 1 && Stored.W >= FFrameSize.X &&
                                             Stored.H >= FFrameSize.Y);
  if ((!New.FApply && !StoredCuts) || New == Stored) return false;
  if (History) {
    History->AddRecord(hssrtOnlyLayers);
    History->Lock();
  }
  const auto Change = [&] { CropInfoToVLCropInfo(Track->CropInfo, New); };
  if (Write) Write(Change);
  else Change();
  if (History) History->Unlock();
  return true;
}

namespace {

// Runs one entry's window: made, opened by Open, shown, saved by Save on acceptance, freed.
template <typename TOpen, typename TSave>
int32_t RunCropWindow(TPoint PrjRatio, TOpen&& Open, TSave&& Save) {
  // The ratio is set before Open because both openings read it; one without positive sides is
  // replaced by 16:9. Result 1 is QDialog::Accepted, and any other result leaves the record as it
  // was.
  return RunModalWindow(
      FormCrop,
      [&](TFormCrop& Form) {
        Form.FPrjRatio = PrjRatio.X > 0 && PrjRatio.Y > 0 ? PrjRatio : TPoint(16, 9);
        Open(Form);
      },
      [&](TFormCrop& Form, int32_t Result) {
        if (Result == 1) Save(Form);
      });
}

}  // namespace

// Track is held by pointer while the window is up and written on acceptance. MetaAngle is the
// video's own turn in degrees, which OpenLayer adds to that of the effects chain.
int32_t ShowCropVideoLayer(TVideoLayerTrack& Track, int64_t Position, THistorySPManager* History, TPoint PrjRatio,
                           int32_t MetaAngle, const TCropLiveWrite& Write) {
  return RunCropWindow(
      PrjRatio, [&](TFormCrop& F) { F.OpenLayer(Track, nullptr, Position, MetaAngle); },
      [&](TFormCrop& F) { F.SaveLayerCrop(History, Write); });
}

int32_t ShowCropPictureLayer(TLayerTrack& Track, TPlxLayerPicture* Layer, THistorySPManager* History, TPoint PrjRatio,
                             const TCropLiveWrite& Write) {
  return RunCropWindow(
      PrjRatio, [&](TFormCrop& F) { F.OpenLayer(Track, Layer, 0); },
      [&](TFormCrop& F) { F.SaveLayerCrop(History, Write); });
}

int32_t ShowCropVideoItem(TVideoItem& Item, int64_t Position, THistorySPManager* History, TPoint PrjRatio,
                          const TCropLiveWrite& Write) {
  // Other kinds of item get 2 back without a window being opened.
  if (Item.TypeItem != tiVideo && Item.TypeItem != tiPhoto) return 2;
  return RunCropWindow(
      PrjRatio, [&](TFormCrop& F) { F.OpenClip(Item, Position); }, [&](TFormCrop& F) { F.SaveCrop(History, Write); });
}
