/*
 * Edits one clip's curves in a window with its own player and its own working copy of the clip's
 * effects, and writes to the host's chain only after the user accepts. OpenItem loads the working
 * chain, then the video or the still picture, and last builds the curves tool from both. Each
 * graph edit changes the tool, CheckBoxCurvesClick copies the tool's curves into the working
 * effect, and TimerView is started to refresh the preview. Player events flow the other way: they
 * move the bar and the time text, and when paused they rebuild the tool on the new frame. Still
 * clips have no player, so their position lives in the progress bar alone.
 */
#include "Dialogs/DlgCurvesEx/DlgCurvesEx.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Dialogs/DlgCurves/CurvesGraph.h"
#include "Dialogs/DlgEditPreset/EffectEditorHost.h"
#include "engine/effects/EffectsLevelsCurves.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsRotate.h"
#include "engine/preview/ClipPlayer.h"
#include "engine/project/EditorRoutines.h"
#include "controls/DialogButtons.h"
#include "controls/ImageButton.h"
#include "controls/PlayerTransport.h"
#include "controls/PosBar.h"
#include "controls/SkinArt.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "platform/base/Exceptions.h"
#include "platform/media/RenderTarget.h"
#include "platform/widgets/ImageWidgets.h"
#include "plx/PlxFormat.h"
#include "plx/PlxView.h"

namespace {

// Gives the first curves effect in chain order, or null when there is none; any further one is
// ignored.
TCurvesEffect* CurvesExFindEffect(const TVideoEffectsManager& M) {
  for (int32_t i = 0; i < M.ImageEffectsCount(); ++i)
    if (auto* e = dynamic_cast<TCurvesEffect*>(M.GetImageEffect(i))) return e;
  return nullptr;
}

// Compares all bytes, so a changed curve type counts as a difference even where the curve looks
// the same. This works only while TCurves is flat data without pointers.
bool CurvesExSameCurves(const TCurves& A, const TCurves& B) { return std::memcmp(&A, &B, sizeof(TCurves)) == 0; }

// Scales a time to the bar: 25 of 100 on a bar with Max 1000 gives 250. An unknown or zero
// duration gives 0 instead of a division by zero.
int64_t CurvesExBarPosition(int64_t Position, int64_t Duration, int64_t Max) {
  return Duration <= 0 ? 0 : int64_t(std::nearbyint(double(Position) / double(Duration) * double(Max)));
}

}  // namespace

TFormCurvesEx::TFormCurvesEx(IEffectEditorHost& Host, QWidget* Owner) : QDialog(Owner), FHost(Host) {
  setObjectName(QStringLiteral("FormCurvesEx"));
  setWindowTitle(QStringLiteral("Кривые"));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setMinimumSize(810, 560);
  resize(804, 531);

  // ---- The options column ----
  PanelOptions = new QWidget(this);
  PanelOptions->setObjectName(QStringLiteral("PanelOptions"));
  PanelOptions->setFixedWidth(288);
  auto* options = new QVBoxLayout(PanelOptions);
  options->setContentsMargins(0, 0, 0, 0);
  auto* channelRow = new QHBoxLayout;
  channelRow->addWidget(new QLabel(QStringLiteral("Канал:"), PanelOptions));
  cmbbxCurvesChannel = NewCurvesChannelBox(PanelOptions);
  channelRow->addWidget(cmbbxCurvesChannel, 1);
  NewCurvesTypeButtons(PanelOptions, spdbtnSmoothCurve, spdbtnFreeCurve);
  channelRow->addSpacing(8);
  channelRow->addWidget(spdbtnSmoothCurve);
  channelRow->addWidget(spdbtnFreeCurve);
  options->addLayout(channelRow);
  QGridLayout* graph = NewCurvesGraphGrid(PanelOptions, img32Graph, img32XRange, img32YRange);
  auto* graphRow = new QHBoxLayout;
  graphRow->addStretch(1);
  graphRow->addLayout(graph);
  graphRow->addStretch(1);
  options->addLayout(graphRow);
  auto* resets = new QHBoxLayout;
  btnCurveChannelRest = new QPushButton(QStringLiteral("Сброс канала"), PanelOptions);
  btnCurveChannelRest->setObjectName(QStringLiteral("btnCurveChannelRest"));
  btnCurvesResetAllChannels = new QPushButton(QStringLiteral("Сбросить все"), PanelOptions);
  btnCurvesResetAllChannels->setObjectName(QStringLiteral("btnCurvesResetAllChannels"));
  resets->addWidget(btnCurveChannelRest);
  resets->addWidget(btnCurvesResetAllChannels);
  options->addLayout(resets);
  btnViewSource = new QPushButton(QStringLiteral("Посмотреть исходное"), PanelOptions);
  btnViewSource->setObjectName(QStringLiteral("btnViewSource"));
  btnViewSource->setToolTip(QStringLiteral("Показать картинку без кривых, пока кнопка нажата"));
  options->addWidget(btnViewSource);
  options->addStretch(1);

  // ---- The player column ----
  PanelPlayer = new QWidget(this);
  PanelPlayer->setObjectName(QStringLiteral("PanelPlayer"));
  auto* player = new QVBoxLayout(PanelPlayer);
  player->setContentsMargins(0, 0, 0, 0);
  PanelPLX = new TImage32(PanelPlayer);
  PanelPLX->setObjectName(QStringLiteral("PanelPLX"));
  PanelPLX->SetBitmapAlign(baCenter);
  PanelPLX->SetScaleMode(smResize);
  PanelPLX->SetColor(SkinTColor(SkinPanel));
  PanelPLX->setMinimumSize(320, 180);
  PanelPLX->OnResize = [this](TObject*) {
    AlignLayerView();
    TimerViewTag = 2;
  };
  sPanelWaitPlay = new QLabel(QStringLiteral("Пожалуйста, ждите. Идет подготовка к воспроизведению."), PanelPLX);
  sPanelWaitPlay->setObjectName(QStringLiteral("sPanelWaitPlay"));
  sPanelWaitPlay->setAlignment(Qt::AlignCenter);
  sPanelWaitPlay->hide();
  const TPlayerTransport Transport = NewPlayerTransport(PanelPlayer);
  PanelPlayerBottom = Transport.Panel;
  ButtonPlay = Transport.ButtonPlay;
  ButtonStop = Transport.ButtonStop;
  ProgressBar = Transport.ProgressBar;
  LabelTime = Transport.LabelTime;
  player->addWidget(PanelPLX, 1);
  player->addWidget(PanelPlayerBottom);

  QHBoxLayout* buttons = DialogOkCancelRow(this, QStringLiteral("Сохранить"), ButtonApply, ButtonClose);
  ButtonApply->setObjectName(QStringLiteral("ButtonApply"));
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  auto* columns = new QHBoxLayout;
  columns->addWidget(PanelOptions);
  columns->addWidget(PanelPlayer, 1);
  auto* main = new QVBoxLayout(this);
  main->addLayout(columns, 1);
  main->addLayout(buttons);

  // These timers repeat until stopped, unlike the single-shot one of TFormCurves, and none is
  // started here. A handler that wants one tick has to stop its timer itself.
  auto makeTimer = [this](int32_t Ms) {
    auto* t = new QTimer(this);
    t->setInterval(Ms);
    return t;
  };
  TimerView = makeTimer(33);
  ProgressTimer = makeTimer(33);
  TimerPlayPhoto = makeTimer(100);
  TimerRefrCurves = makeTimer(200);
  connect(TimerView, &QTimer::timeout, this, [this] { TimerViewTimer(); });
  connect(ProgressTimer, &QTimer::timeout, this, [this] { ProgressTimerTimer(); });
  connect(TimerPlayPhoto, &QTimer::timeout, this, [this] { TimerPlayPhotoTimer(); });
  connect(TimerRefrCurves, &QTimer::timeout, this, [this] { TimerRefrCurvesTimer(); });

  connect(cmbbxCurvesChannel, &QComboBox::activated, this, [this](int) { cmbbxCurvesChannelChange(); });
  connect(spdbtnSmoothCurve, &QToolButton::clicked, this, [this] { ChangneCurvesType(0); });
  connect(spdbtnFreeCurve, &QToolButton::clicked, this, [this] { ChangneCurvesType(1); });
  connect(btnCurveChannelRest, &QPushButton::clicked, this, [this] { btnCurveChannelRestClick(); });
  connect(btnCurvesResetAllChannels, &QPushButton::clicked, this, [this] { btnCurvesResetAllChannelsClick(); });
  // Bound to pressed and released rather than clicked, because the plain picture is shown only
  // while the button is held down.
  connect(btnViewSource, &QPushButton::pressed, this, [this] { btnViewSourceMouseDown(); });
  connect(btnViewSource, &QPushButton::released, this, [this] { btnViewSourceMouseUp(); });
  ButtonPlay->OnClick = [this](TObject*) { ButtonPlayClick(); };
  ButtonStop->OnClick = [this](TObject*) { ButtonStopClick(); };
  ProgressBar->OnChangePosBegin = [this](TObject*, TMovingState, int64_t P) { ProgressBarChangePosBegin(P); };
  ProgressBar->OnChangePosMoving = [this](TObject*, TMovingState, int64_t P) { ProgressBarChangePosMoving(P); };
  ProgressBar->OnChangePosEnd = [this](TObject*, TMovingState, int64_t P) { ProgressBarChangePosEnd(P); };
  img32Graph->OnPress = [this](int32_t X, int32_t Y) { img32GraphMouseDown(X, Y); };
  img32Graph->OnMove = [this](int32_t X, int32_t Y, bool Pressed) { img32GraphMouseMove(X, Y, Pressed); };
  img32Graph->OnRelease = [this](int32_t, int32_t) { img32GraphMouseUp(); };

  FStartPaint = false;
  ManagerEffect = std::make_unique<TVideoEffectsManager>();
  Player = std::make_unique<TMyFFPlayer>();
  // The player draws on a hidden target; the preview takes each frame from it.
  FHiddenTarget = std::make_unique<TRenderTargetWidget>();
  FHiddenTarget->hide();
  Player->SetVideoPanel(FHiddenTarget.get());
  Player->SetDirectDrawMode(false);
  Player->NoRotateApplyFilter = true;
  Player->MSG_Prepare_Subtitle.clear();
  // The handlers set below change widgets, which Qt allows only in the GUI thread.
  Player->SetTriggerEventInMainThread(true);
  Player->OnState = [this](TObject*, TPlayState S) { PlayerPlayState(S); };
  Player->SetOnPosition([this](TObject*, int64_t P) { PlayerPosition(P); });
  Player->SetOnFileOpen([this](TObject*, int64_t, int32_t W, int32_t H, int32_t&, int32_t&) { PlayerFileOpen(W, H); });
  PlayState = psStop;

  // A tool without a picture lets the graph be drawn at once; CreateCurvesTool replaces it when a
  // clip is opened.
  f_GimpCurvesTool = std::make_unique<TGimpCurvesTool32>();
  f_GimpCurvesTool->Setprty_Channel(0);
  UpdateCurves(TGimpCurvesTool32::UpdateAll);
}

// The callbacks are removed before CloseFile, so that an event raised while closing cannot call
// into a form that is being destroyed. The player is then freed here in the body, ahead of
// FHiddenTarget, whose raw pointer it was given.
TFormCurvesEx::~TFormCurvesEx() {
  StopTimers();
  if (Player) {
    Player->OnState = nullptr;
    Player->SetOnPosition(nullptr);
    Player->SetOnFileOpen(nullptr);
    Player->CloseFile();
  }
  Player.reset();
  if (PlxDocument) PlxDocument->Free();
}

void TFormCurvesEx::StopTimers() {
  for (QTimer* t : {TimerView, TimerPlayPhoto, ProgressTimer, TimerRefrCurves})
    if (t) t->stop();
}

void TFormCurvesEx::showEvent(QShowEvent* Event) {
  TimerViewTag = 5;
  QDialog::showEvent(Event);
}

void TFormCurvesEx::closeEvent(QCloseEvent* Event) {
  StopTimers();
  QDialog::closeEvent(Event);
}

// Looked up anew on each call instead of being kept, so no pointer is left hanging when the chain
// is loaded again.
TCurvesEffect* TFormCurvesEx::CurvesEffect() const { return ManagerEffect ? CurvesExFindEffect(*ManagerEffect) : nullptr; }

// ---- Opening ----

void TFormCurvesEx::OpenItem(TVideoItem*& AItem, int64_t Position) {
  // Keeps the address of the caller's pointer, not the pointer itself, so that variable must live
  // as long as the form uses it.
  FVideoItem = &AItem;
  TVideoItem& item = *AItem;
  // The clip's layers, drawn over the preview; a document that does not load leaves none.
  try {
    PlxDocument = TPlxView::Create(nullptr);
    LoadTemplateFromString(PlxDocument, item.LayersData, item.FPlxTempDir, QString(), QString());
    PlxDocument->Format()->SetUnits(u_Px);
    PlxDocument->Format()->SetDpi(96);
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogW(QStringLiteral("TFormCurvesEx: layers not loaded: ") + QString::fromUtf8(E.what()));
  }
  ButtonStop->setEnabled(ButtonPlay->isEnabled());

  // An empty string means a clip without effects, so the working chain is cleared rather than
  // parsed.
  if (item.EffectsData.isEmpty())
    ManagerEffect->ClearEffects();
  else
    ManagerEffect->LoadFromString(item.EffectsData, true, false);
  if (!CurvesEffect()) {
    // A clip without curves gets disabled identity curves in the working copy only.
    auto effect = std::make_unique<TCurvesEffect>();
    effect->Enabled = false;
    effect->SetVideoEffectsManager(ManagerEffect.get());
    ManagerEffect->AddImageEffect(std::move(effect));
  }
  // The enabled rotations are added up and reduced to quarter turns to the right, 0 to 3. A left
  // turn counts as 270: left plus 180 makes 450, which is 5 quarters, and 5 % 4 = 1.
  int32_t angle = 0;
  for (int32_t i = 0; i < ManagerEffect->SysEffectsCount(); ++i) {
    const TImageEffect* e = ManagerEffect->GetSysEffect(i);
    if (!e || !e->Enabled) continue;
    if (dynamic_cast<const TRotate90RightEffect*>(e))
      angle += 90;
    else if (dynamic_cast<const TRotate90LeftEffect*>(e))
      angle += 270;
    else if (dynamic_cast<const TRotate180Effect*>(e))
      angle += 180;
  }
  RotateItemIndex = int32_t(std::nearbyint(angle / 90.0)) % 4;
  ManagerEffect->ForcedPaintCurve = true;

  // The two kinds of clip use different units. A still clip's Duration is in milliseconds, hence
  // the division by 1000 for seconds; the player's times are in microseconds and are divided by
  // 1000000.
  if (item.TypeItem == tiVideo) {
    if (OpenClipFile() && Position > 0) Player->Seek(Position, true);
    RequestRepaint();
    VideoWidth = item.OrigSize.X;
    VideoHeigth = item.OrigSize.Y;
  } else {
    ProgressBar->SetMax(std::max<int64_t>(item.Duration, 0));
    FHourOut = item.Duration / 1000 > 3600;
    SizeTimeDisplay(item.Duration / 1000);
    SetTimeText(0, item.Duration / 1000);
    ProgressBar->SetPosition(0);
    BitMapPhoto.SetSize(0, 0);
    try {
      item.GetPreview(&BitMapPhoto, QString());
    } catch (const std::exception& E) {
      if (AppLog) AppLog->LogW(QStringLiteral("TFormCurvesEx: no picture: ") + QString::fromUtf8(E.what()));
      // GetPreview may have failed halfway, so the picture is emptied; the Empty() tests below
      // then keep the bar and the play button disabled.
      BitMapPhoto.SetSize(0, 0);
    }
    BitMapPhoto.ResetAlpha();
    VideoWidth = BitMapPhoto.Width();
    VideoHeigth = BitMapPhoto.Height();
    if (!BitMapPhoto.Empty()) ManagerEffect->Prepare(TPoint(VideoWidth, VideoHeigth));
    // A still clip plays by the bar alone.
    ProgressBar->setEnabled(!BitMapPhoto.Empty());
    ButtonPlay->setEnabled(!BitMapPhoto.Empty());
    RequestRepaint();
    // While PlayState is not psPlay this call does not advance the bar; it only writes the time
    // text.
    TimerPlayPhotoTimer();
  }
  AlignLayerView();
  // Comes last because the tool needs the frame or picture loaded above and the curves of the
  // working effect.
  CreateCurvesTool();
}

// Disables the controls first and enables the bar and the play button only after a successful
// open, so every failing path leaves them off. An exception is reported to the user here and
// turned into false.
bool TFormCurvesEx::OpenClipFile() {
  ProgressBar->setEnabled(false);
  ButtonPlay->setEnabled(false);
  ButtonStop->setEnabled(false);
  ProgressTimer->stop();
  TVideoItem* item = Item();
  if (!item) return false;
  bool opened = false;
  try {
    if (item->OrigSize.X > 0 && item->OrigSize.Y > 0) ManagerEffect->Prepare(item->OrigSize);
    opened = Player->OpenFile(item->MediaFile(), false);
    const int64_t duration = Player->Duration();
    FHourOut = duration / 1000000 > 3600;
    SizeTimeDisplay(duration / 1000000);
    SetTimeText(Player->Time() / 1000000, duration / 1000000);
    ProgressBar->SetMax(std::max<int64_t>(duration, 0));
    const TPoint size = Player->FrameSize();
    // A quarter turn swaps the sides: with RotateItemIndex 1 or 3, a 1920 x 1080 frame is prepared
    // as 1080 x 1920.
    const bool quarter = RotateItemIndex == 1 || RotateItemIndex == 3;
    PlayerSizeX = quarter ? size.Y : size.X;
    PlayerSizeY = quarter ? size.X : size.Y;
    if (Player->Effects() && PlayerSizeX > 0 && PlayerSizeY > 0)
      Player->Effects()->Prepare(TPoint(PlayerSizeX, PlayerSizeY));
    if (opened) {
      ProgressBar->setEnabled(true);
      ButtonPlay->setEnabled(true);
    }
  } catch (const Exception& E) {
    ShowMessageDialog(QStringLiteral("Не удалось открыть файл для воспроизведения.") + QStringLiteral("\r\n") +
                          E.ClassName() + QStringLiteral(" :") + E.Message(),
                      mtWarning, {mbOK}, 0, -1, -1, QString(), QString());
    return false;
  } catch (const std::exception& E) {
    ShowMessageDialog(QStringLiteral("Не удалось открыть файл для воспроизведения.") + QStringLiteral("\r\n") +
                          QStringLiteral("Exception :") + QString::fromUtf8(E.what()),
                      mtWarning, {mbOK}, 0, -1, -1, QString(), QString());
    return false;
  }
  if (item->TypeItem == tiVideo) ProgressTimer->start();
  return opened;
}

// For a video without a frame yet, the host's current frame stands in. If that is missing too, the
// tool is still made, on an empty picture, so the curves can be edited.
void TFormCurvesEx::CreateCurvesTool() {
  TVideoItem* item = Item();
  TBitmap32 picture;
  if (item && item->TypeItem == tiVideo) {
    QImage frame = Player->CurrentFrame();
    if (frame.isNull() || frame.width() == 0) frame = FHost.HostCurrentFrame();
    if (!frame.isNull()) picture.FromImage(frame.convertToFormat(QImage::Format_ARGB32));
  } else {
    picture.Assign(BitMapPhoto);
  }
  f_GimpCurvesTool = std::make_unique<TGimpCurvesTool32>(picture);
  if (TCurvesEffect* e = CurvesEffect()) f_GimpCurvesTool->f_curves = e->FCurves;
  // The switch shows each channel's stored type: opening converts nothing.
  cmbbxCurvesChannelChange();
}

// Makes a new tool for the frame now shown, keeping the channel. The curves come from the working
// effect, not from the old tool, so an edit survives only if CheckBoxCurvesClick has copied it
// there.
void TFormCurvesEx::RebuildCurvesTool() {
  try {
    TVideoItem* item = Item();
    TBitmap32 picture;
    if (item && item->TypeItem == tiVideo) {
      const QImage frame = Player->CurrentFrame();
      if (frame.isNull()) {
        // Unlike CreateCurvesTool it does not borrow the host's frame, but tries again from
        // TimerRefrCurves 200 ms later.
        TimerRefrCurves->start();
        return;
      }
      picture.FromImage(frame.convertToFormat(QImage::Format_ARGB32));
    } else {
      picture.Assign(BitMapPhoto);
    }
    const int32_t channel = f_GimpCurvesTool ? f_GimpCurvesTool->prty_Channel() : cmbbxCurvesChannel->currentIndex();
    auto tool = std::make_unique<TGimpCurvesTool32>(picture);
    if (TCurvesEffect* e = CurvesEffect()) tool->f_curves = e->FCurves;
    // The old tool is replaced only once the new one is complete, so an exception before this
    // leaves the old one usable.
    f_GimpCurvesTool = std::move(tool);
    cmbbxCurvesChannel->setCurrentIndex(std::clamp(channel, 0, 3));
    // Called directly because setCurrentIndex does not send activated.
    cmbbxCurvesChannelChange();
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogW(QStringLiteral("TFormCurvesEx.RebuildCurvesTool: ") + QString::fromUtf8(E.what()));
  }
}

// Restarting the timer puts its next tick a full 33 ms away, so a burst of calls leads to one
// refresh after the last of them.
void TFormCurvesEx::RequestRepaint() {
  TimerView->stop();
  TimerViewTag = 5;
  TimerView->start();
}

// ---- Curves ----

void TFormCurvesEx::UpdateCurves(uint32_t Flags) {
  if (f_GimpCurvesTool) CurvesGraphDraw(*f_GimpCurvesTool, Flags, img32Graph, img32XRange, img32YRange);
}

// The one step that carries the tool's whole curve set into the working effect. It also enables
// the effect, even for identity curves; ShowCurvesVideoItem decides the final Enabled on saving.
void TFormCurvesEx::CheckBoxCurvesClick() {
  TCurvesEffect* e = CurvesEffect();
  if (!f_GimpCurvesTool || !e || !Item()) return;
  e->FCurves = f_GimpCurvesTool->f_curves;
  e->Enabled = true;
  RequestRepaint();
}

void TFormCurvesEx::cmbbxCurvesChannelChange() {
  if (!f_GimpCurvesTool) return;
  // currentIndex is -1 when nothing is selected; that is taken as channel 0.
  f_GimpCurvesTool->Setprty_Channel(std::max(cmbbxCurvesChannel->currentIndex(), 0));
  (f_GimpCurvesTool->prty_CurveType() == 1 ? spdbtnFreeCurve : spdbtnSmoothCurve)->setChecked(true);
  UpdateCurves(TGimpCurvesTool32::UpdateAll);
}

void TFormCurvesEx::ChangneCurvesType(int32_t Type) {
  if (!f_GimpCurvesTool) return;
  f_GimpCurvesTool->Setprty_CurveType(Type);
  (Type == 1 ? spdbtnFreeCurve : spdbtnSmoothCurve)->setChecked(true);
  UpdateCurves(TGimpCurvesTool32::UpdateGraph | TGimpCurvesTool32::UpdateInputBar);
  if (TCurvesEffect* e = CurvesEffect()) e->Setprty_CurveType(f_GimpCurvesTool->prty_CurveType());
  // Unlike in TFormCurves, a change of type reaches the effect at once, without waiting for the
  // next edit.
  CheckBoxCurvesClick();
}

void TFormCurvesEx::btnCurveChannelRestClick() {
  if (!f_GimpCurvesTool) return;
  f_GimpCurvesTool->Curves_Current_Channel_Reset();
  UpdateCurves(TGimpCurvesTool32::UpdateGraph | TGimpCurvesTool32::UpdateInputBar);
  CheckBoxCurvesClick();
}

void TFormCurvesEx::btnCurvesResetAllChannelsClick() {
  if (!f_GimpCurvesTool) return;
  f_GimpCurvesTool->Curves_All_Channel_Reset();
  UpdateCurves(TGimpCurvesTool32::UpdateGraph | TGimpCurvesTool32::UpdateInputBar);
  CheckBoxCurvesClick();
  // Set after CheckBoxCurvesClick, whose RequestRepaint leaves 5 in the tag; in the other order
  // the 2 would be lost.
  TimerViewTag = 2;
  TimerView->stop();
  TimerView->start();
}

void TFormCurvesEx::btnViewSourceMouseDown() {
  TVideoItem* item = Item();
  // A paused player may hold no frame yet, and then there is nothing to show. One step fetches a
  // frame, and since this moves the position, the bar and the time text are brought up to date.
  if (item && item->TypeItem == tiVideo && Player->Paused() && Player->CurrentFrame().isNull()) {
    Player->StepToNextFrame();
    ProgressBar->SetPosition(CurvesExBarPosition(Player->Time(), Player->Duration(), ProgressBar->Max()));
    SetTimeText(Player->Time() / 1000000, Player->Duration() / 1000000);
  }
  ManagerEffect->ForcedPaintCurve = true;
  // Only Enabled is switched, FCurves stays untouched, so releasing the button brings the edited
  // picture back.
  if (TCurvesEffect* e = CurvesEffect()) e->Enabled = false;
  TimerViewTag = 2;
  TimerView->stop();
  TimerView->start();
}

void TFormCurvesEx::btnViewSourceMouseUp() {
  ManagerEffect->ForcedPaintCurve = true;
  // Enables the effect whatever it was before the press; this has no lasting result, since Enabled
  // is worked out again from the curves when the window is accepted.
  if (TCurvesEffect* e = CurvesEffect()) e->Enabled = true;
  TimerViewTag = 2;
  TimerView->stop();
  TimerView->start();
}

void TFormCurvesEx::img32GraphMouseDown(int32_t X, int32_t Y) {
  if (!f_GimpCurvesTool) return;
  TVideoItem* item = Item();
  if (item && item->TypeItem == tiVideo && Player->Paused() && Player->CurrentFrame().isNull()) {
    Player->StepToNextFrame();
    ProgressBar->SetPosition(CurvesExBarPosition(Player->Time(), Player->Duration(), ProgressBar->Max()));
    SetTimeText(Player->Time() / 1000000, Player->Duration() / 1000000);
  }
  img32GraphTag = 1;
  // The reference is taken only after the step above: a position event of a paused player runs
  // RebuildCurvesTool, which replaces the tool object.
  TGimpCurvesTool32& tool = *f_GimpCurvesTool;
  CurvesGraphPress(tool, CurvesGraphLevel(X, img32Graph->width()), CurvesGraphLevel(Y, img32Graph->height()));
  if (tool.prty_CurveType() == 0) img32Graph->setCursor(Qt::SizeAllCursor);
  UpdateCurves(TGimpCurvesTool32::UpdateGraph | TGimpCurvesTool32::UpdateInputBar);
  f_CurvesDrawing = true;
}

void TFormCurvesEx::img32GraphMouseMove(int32_t X, int32_t Y, bool Pressed) {
  if (!f_GimpCurvesTool) return;
  try {
    TGimpCurvesTool32& tool = *f_GimpCurvesTool;
    const int32_t x = CurvesGraphLevel(X, img32Graph->width()), y = CurvesGraphLevel(Y, img32Graph->height());
    if (Pressed && f_CurvesDrawing) {
      CurvesGraphMove(tool, x, y);
      UpdateCurves(TGimpCurvesTool32::UpdateGraph | TGimpCurvesTool32::UpdateInputBar);
    }
    img32Graph->setCursor(CurvesGraphCursor(tool, x));
    // The tag is 1 from press to release, so a hovering pointer changes the cursor but does not
    // write the effect or ask for a repaint.
    if (img32GraphTag == 1) {
      CheckBoxCurvesClick();
      // Follows CheckBoxCurvesClick because RequestRepaint inside it has just set the tag to 5.
      TimerViewTag = 1;
    }
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogW(QStringLiteral("TFormCurvesEx.img32GraphMouseMove: ") + QString::fromUtf8(E.what()));
  }
}

void TFormCurvesEx::img32GraphMouseUp() {
  if (!f_GimpCurvesTool) return;
  f_CurvesDrawing = false;
  CurvesGraphRelease(*f_GimpCurvesTool);
  if (img32GraphTag == 1) TimerViewTag = 1;
  img32GraphTag = 0;
  CheckBoxCurvesClick();
}

// ---- Transport ----

void TFormCurvesEx::SetTimeText(int64_t PositionS, int64_t DurationS) {
  // Both times use the same FHourOut, so they have the same form; negative values are shown as
  // zero.
  LabelTime->setText(SecondsToTimeText(std::max<int64_t>(PositionS, 0), FHourOut) + QStringLiteral(" / ") +
                     SecondsToTimeText(std::max<int64_t>(DurationS, 0), FHourOut));
}

void TFormCurvesEx::SizeTimeDisplay(int64_t DurationS) {
  const QString text = SecondsToTimeText(std::max<int64_t>(DurationS, 0), FHourOut);
  // Reserves room for the duration written twice, the longest text expected, so the label does not
  // change width during play. FHourOut must be set before this is called, as it decides the form
  // of the text.
  LabelTime->setMinimumWidth(QFontMetrics(LabelTime->font()).horizontalAdvance(text + QStringLiteral(" / ") + text) + 10);
}

// A video asks the player whether it is paused, while a still clip has only PlayState to go by.
// For a video PlayState is set at once so that the button is right, and PlayerPlayState later
// overwrites it with what the player reports.
void TFormCurvesEx::ButtonPlayClick() {
  TVideoItem* item = Item();
  if (!item) return;
  if (item->TypeItem == tiVideo) {
    if (Player->Paused()) {
      Player->PlayPause();
      PlayState = psPlay;
      ProgressTimer->start();
      TimerView->start();
      Player->SetMute(false);
    } else {
      Player->Pause();
      PlayState = psPause;
    }
  } else if (PlayState != psPlay) {
    ProgressBar->SetMax(item->Duration);
    TimerPlayPhoto->start();
    PlayState = psPlay;
  } else {
    TimerPlayPhoto->stop();
    PlayState = psPause;
  }
  ButtonPlay->SetDown(PlayState == psPlay);
  ButtonStop->setEnabled(ButtonPlay->isEnabled());
}

void TFormCurvesEx::ButtonStopClick() {
  TVideoItem* item = Item();
  if (!item) return;
  if (item->TypeItem == tiVideo) {
    Player->Pause();
  } else {
    TimerPlayPhoto->stop();
    PlayState = psPause;
  }
  ButtonPlay->SetDown(false);
  ProgressBar->SetPosition(ProgressBar->Min());
  if (item->TypeItem == tiVideo) Player->Seek(ProgressBar->Min() * 1000, true);
  ProgressBar->SetPosition(ProgressBar->Min());
  PlayState = psPause;
  // PlayState is already psPause, so this only writes the time text for the start position.
  if (item->TypeItem != tiVideo) TimerPlayPhotoTimer();
  RequestRepaint();
}

void TFormCurvesEx::ProgressBarChangePosBegin(int64_t Position) {
  TVideoItem* item = Item();
  if (!item) return;
  if (item->TypeItem == tiVideo) {
    // Stopped during the drag, or its ticks would pull the bar back to the last position the
    // player reported.
    ProgressTimer->stop();
    // Has to be read before Pause, after which Playing() could no longer tell. The tag makes
    // ProgressBarChangePosEnd resume, and keeps PlayerPlayState from raising the play button for
    // this temporary pause.
    if (Player->Playing()) ProgressBarTag = 1;
    Player->Pause();
    Player->Seek(Position, true);
  } else {
    TimerPlayPhoto->stop();
    TimerPlayPhotoTimer();
  }
}

void TFormCurvesEx::ProgressBarChangePosMoving(int64_t Position) {
  TVideoItem* item = Item();
  if (!item) return;
  if (item->TypeItem == tiVideo)
    Player->Seek(Position, false);
  else
    TimerPlayPhotoTimer();
}

void TFormCurvesEx::ProgressBarChangePosEnd(int64_t NewPosition) {
  TVideoItem* item = Item();
  if (!item) return;
  if (item->TypeItem != tiVideo) {
    TimerPlayPhotoTimer();
    // Tested after the tick above, which itself ends the play when 150 ms or less remain.
    if (PlayState == psPlay)
      TimerPlayPhoto->start();
    else
      TimerPlayPhoto->stop();
    return;
  }
  Player->Seek(NewPosition, true);
  TimerViewTag = 2;
  TimerView->stop();
  TimerView->start();
  SetTimeText(Player->Time() / 1000000, Player->Duration() / 1000000);
  // If the seek has not delivered a frame yet, this starts TimerRefrCurves and the tool is rebuilt
  // later.
  RebuildCurvesTool();
  if (ProgressBarTag == 1) {
    ProgressBarTag = 0;
    Player->Resume();
  } else {
    TimerViewTag = 1;
  }
  ProgressBarTag = 0;
  ProgressTimer->start();
}

void TFormCurvesEx::ProgressTimerTimer() {
  if (!isVisible()) return;
  TVideoItem* item = Item();
  if (Player->Opening() && Player->Playing()) {
    ProgressTimer->stop();
    ButtonPlay->SetDown(Player->Playing());
    ButtonStop->setEnabled(ButtonPlay->isEnabled());
    if (item && item->TypeItem == tiVideo) ProgressTimer->start();
  }
  ProgressBar->SetPosition(CurvesExBarPosition(fPTS, Player->Duration(), ProgressBar->Max()));
}

// Moves a still clip on by 100 ms for each tick of 100 ms and ends when 150 ms or less remain.
// With Max 5000, position 4800 has 200 left and goes to 4900; there 100 are left, so the bar
// returns to its start and play stops. Outside psPlay only the time text is written.
void TFormCurvesEx::TimerPlayPhotoTimer() {
  if (PlayState == psPlay) {
    if (ProgressBar->Max() - ProgressBar->Position() <= 150) {
      ProgressBar->SetPosition(ProgressBar->Min());
      TimerPlayPhoto->stop();
      ButtonPlay->SetDown(false);
      ButtonStop->setEnabled(false);
      PlayState = psPause;
    } else {
      ProgressBar->SetPosition(ProgressBar->Position() + 100);
    }
  }
  SetTimeText(ProgressBar->Position() / 1000, ProgressBar->Max() / 1000);
}

void TFormCurvesEx::TimerRefrCurvesTimer() {
  if (Player->Seeking()) return;
  // Stopped before the rebuild, not after it: RebuildCurvesTool starts this timer again when there
  // is still no frame, and that retry must not be cancelled.
  TimerRefrCurves->stop();
  RebuildCurvesTool();
}

void TFormCurvesEx::PlayerPosition(int64_t Position) {
  fPTS = Position;
  const int64_t duration = Player->Duration();
  SetTimeText(Position / 1000000, duration / 1000000);
  ProgressBar->SetPosition(CurvesExBarPosition(Position, duration, ProgressBar->Max()));
  // While playing, frames change too often for a new tool each time; when paused, a reported
  // position means another picture is standing, so the graph and the preview follow it.
  if (Player->Paused()) {
    RebuildCurvesTool();
    RequestRepaint();
  }
}

void TFormCurvesEx::PlayerPlayState(TPlayState State) {
  PlayState = State;
  // At the end the clip is paused and taken back to its start, ready to be played again.
  if (State == psEnd) {
    Player->Pause();
    Player->Seek(0, true);
  }
  if ((State == psPause || State == psStep || State == psEnd) && isVisible()) RequestRepaint();
  // With the tag at 1 the pause belongs to a drag of the bar and play will go on, so the button
  // stays down and no rebuild is scheduled.
  if (State == psPause && ProgressBarTag == 0) {
    ButtonPlay->SetDown(PlayState == psPlay);
    ButtonStop->setEnabled(ButtonPlay->isEnabled());
    TimerRefrCurves->stop();
    TimerRefrCurves->start();
  }
}

void TFormCurvesEx::PlayerFileOpen(int32_t Width, int32_t Height) {
  // The working chain is prepared for the size the player reports on opening; a size without area
  // is passed over.
  if (Width > 0 && Height > 0) ManagerEffect->Prepare(TPoint(Width, Height));
}

// ---- The entry ----

int32_t ShowCurvesVideoItem(TVideoItem*& Item, int64_t Position, IEffectEditorHost& Host) {
  // The answer is 0 without a clip, 1 when accepted and 2 for any other way of closing. An answer
  // of 1 does not promise that something was stored, as the checks below may still leave early.
  if (!Item) return 0;
  auto form = std::make_unique<TFormCurvesEx>(Host, QApplication::activeWindow());
  form->OpenItem(Item, Position);
  const int32_t result = form->exec() == QDialog::Accepted ? 1 : 2;
  // The form outlives exec, so its repeating timers are stopped before its effect is read.
  form->TimerView->stop();
  form->TimerPlayPhoto->stop();
  form->ProgressTimer->stop();
  if (result != 1) return result;
  TCurvesEffect* edited = form->CurvesEffect();
  // The chain is read again from the clip: the window may have shown another clip meanwhile.
  if (!edited || !Item || !Host.HostLoadClipEffects(Item)) return result;
  TVideoEffectsManager* chain = Host.HostEffects();
  if (!chain) return result;
  // Curves equal to the reset state are stored as disabled; any difference, in points, entries or
  // type, enables the effect.
  edited->Enabled = !CurvesExSameCurves(edited->FCurves, edited->FCurvesReset);
  edited->SetPreload(true);
  TCurvesEffect* target = CurvesExFindEffect(*chain);
  // Identity curves on a clip that has none leave it as it was: nothing to store, no undo step.
  if (!target && !edited->Enabled) return result;
  if (!target) {
    auto effect = std::make_unique<TCurvesEffect>();
    effect->SetVideoEffectsManager(chain);
    // The raw pointer is taken before the move, after which the local owner is empty; the object
    // itself stays at the same address in the chain.
    target = effect.get();
    chain->AddImageEffect(std::move(effect));
  }
  // An effect the clip already had is overwritten even by identity curves, which is how resetting
  // the curves reaches the clip.
  target->CopyFrom(edited);
  // The window stores the chain in the selected clip, as one undo step only when its text changed.
  Host.HostSaveManagerEffect();
  Host.HostUndoRedoTestEnable();
  return result;
}
