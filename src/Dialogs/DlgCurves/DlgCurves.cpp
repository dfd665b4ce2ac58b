/*
 * Runs the modal curves editor: the tool holds the curves being edited, the editor's CurrentCurves
 * the last copy taken from it, and MyCurve the state to go back to. LoadStartParams must come
 * before FrameShow, which builds the tool on the picture loaded there; until then the graph and
 * reset handlers return at once. Graph edits and resets go from the tool through CopyCurveParams
 * to the editor, and PushPreview carries them on to the effect and the player. CurrItem and
 * MyCurve are to be set from outside, since nothing here fills them from the effect.
 */
#include "Dialogs/DlgCurves/DlgCurves.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Dialogs/DlgCurves/CurvesGraph.h"
#include "Dialogs/DlgEditPreset/DlgEditPreset.h"
#include "Dialogs/DlgEditPreset/EffectEditorHost.h"
#include "engine/effects/EffectsLevelsCurves.h"
#include "engine/effects/EffectsManager.h"
#include "engine/media/OldBackend.h"
#include "foundation/Consts.h"

TFormCurves::TFormCurves(IEffectEditorHost& Host, TFormEditPreset& Editor, QWidget* Owner)
    : QDialog(Owner), FHost(Host), FEditor(Editor) {
  setObjectName(QStringLiteral("FormCurves"));
  setWindowTitle(QStringLiteral("Кривые"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setFixedSize(360, 436);
  CurvesInit(MyCurve);

  auto* box = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* channelLabel = new QLabel(QStringLiteral("Канал:"), this);
  cmbbxCurvesChannel = NewCurvesChannelBox(this);
  sBitBtnReset = new QPushButton(QStringLiteral("Сброс канала"), this);
  sBitBtnReset->setObjectName(QStringLiteral("sBitBtnReset"));
  NewCurvesTypeButtons(this, spdbtnSmoothCurve, spdbtnFreeCurve);
  top->addWidget(channelLabel);
  top->addWidget(cmbbxCurvesChannel, 1);
  top->addSpacing(12);
  top->addWidget(spdbtnSmoothCurve);
  top->addWidget(spdbtnFreeCurve);
  box->addLayout(top);

  QGridLayout* graph = NewCurvesGraphGrid(this, img32Graph, img32XRange, img32YRange);
  auto* graphRow = new QHBoxLayout;
  graphRow->addStretch(1);
  graphRow->addLayout(graph);
  graphRow->addStretch(1);
  box->addLayout(graphRow);

  auto* middle = new QHBoxLayout;
  CheckBoxPreview = new QCheckBox(QStringLiteral("Просмотр"), this);
  CheckBoxPreview->setObjectName(QStringLiteral("CheckBoxPreview"));
  CheckBoxPreview->setChecked(true);
  LabelCurvesResetAllChannels = new QPushButton(QStringLiteral("Сбросить все"), this);
  LabelCurvesResetAllChannels->setObjectName(QStringLiteral("LabelCurvesResetAllChannels"));
  middle->addWidget(CheckBoxPreview);
  middle->addStretch(1);
  middle->addWidget(sBitBtnReset);
  middle->addWidget(LabelCurvesResetAllChannels);
  box->addLayout(middle);
  box->addStretch(1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ButtonApply = new QPushButton(QStringLiteral("Применить"), this);
  ButtonApply->setObjectName(QStringLiteral("ButtonApply"));
  ButtonApply->setDefault(true);
  ButtonClose = new QPushButton(QStringLiteral("Отмена"), this);
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  buttons->addWidget(ButtonApply);
  buttons->addWidget(ButtonClose);
  box->addLayout(buttons);

  TimerPaint = new QTimer(this);
  TimerPaint->setObjectName(QStringLiteral("TimerPaint"));
  TimerPaint->setInterval(50);
  // Single shot, and restarted by each dragging move, so a quick drag gives one preview after it
  // settles instead of one for every mouse event.
  TimerPaint->setSingleShot(true);

  // QComboBox sends activated only for a user's choice, so the setCurrentIndex calls in this class
  // do not come back through this handler.
  connect(cmbbxCurvesChannel, &QComboBox::activated, this, [this](int i) { ChangeCurvesChannel(i); });
  connect(sBitBtnReset, &QPushButton::clicked, this, [this] { btnCurveChannelRestClick(); });
  connect(spdbtnSmoothCurve, &QToolButton::clicked, this, [this] { ChangneCurvesType(0); });
  connect(spdbtnFreeCurve, &QToolButton::clicked, this, [this] { ChangneCurvesType(1); });
  connect(CheckBoxPreview, &QCheckBox::clicked, this, [this] { CheckBoxPreviewClick(); });
  connect(LabelCurvesResetAllChannels, &QPushButton::clicked, this, [this] { LabelCurvesResetAllChannelsClick(); });
  connect(ButtonApply, &QPushButton::clicked, this, [this] { ButtonApplyClick(); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });
  connect(TimerPaint, &QTimer::timeout, this, [this] { TimerPaintTimer(); });
  img32Graph->OnPress = [this](int32_t X, int32_t Y) { img32GraphMouseDown(X, Y); };
  img32Graph->OnMove = [this](int32_t X, int32_t Y, bool Pressed) { img32GraphMouseMove(X, Y, Pressed); };
  img32Graph->OnRelease = [this](int32_t, int32_t) { img32GraphMouseUp(); };
}

TFormCurves::~TFormCurves() = default;

// With no clips it returns before touching anything, so the picture, the tool and FModifiedAtStart
// keep their earlier values.
void TFormCurves::LoadStartParams() {
  if (FHost.HostClipCount() <= 0) return;
  QImage frame = FHost.HostCurrentFrame();
  if (frame.isNull() || frame.width() == 0) {
    // The preview has no frame yet: its windows made again, and up to 2 s for one to come.
    FHost.HostRecreateScreen();
    QElapsedTimer waited;
    waited.start();
    while ((frame.isNull() || frame.width() == 0) && waited.elapsed() < 2000 && !ProgramClosing) {
      // Messages must be processed here for a new frame to arrive while this loop holds the
      // thread. The wait also ends when the program is closing.
      ProcessPendingMessages();
      frame = FHost.HostCurrentFrame();
    }
  }
  f_Source.SetSize(0, 0);
  if (!frame.isNull()) f_Source.FromImage(frame);
  f_Dest.Assign(f_Source);
  // The old tool belongs to the old picture. Dropping it makes the mouse and button handlers do
  // nothing until FrameShow makes a new one.
  f_GimpCurvesTool.reset();
  f_CurvesDrawing = false;
  FModifiedAtStart = FHost.HostModified();
}

void TFormCurves::FrameShow() {
  f_GimpCurvesTool = std::make_unique<TGimpCurvesTool32>(f_Source);
  // The curves go in before the channel and its type are read, so that the switch and the graph
  // show the stored curves and not those of a fresh tool.
  f_GimpCurvesTool->f_curves = FEditor.CurrentCurves;
  f_GimpCurvesTool->Setprty_Channel(0);
  cmbbxCurvesChannel->setCurrentIndex(0);
  // The switch shows the stored type of the channel: opening converts nothing.
  ShowCurveType();
  UpdateCurves(TGimpCurvesTool32::UpdateAll);
}

void TFormCurves::ShowCurveType() {
  if (!f_GimpCurvesTool) return;
  (f_GimpCurvesTool->prty_CurveType() == 1 ? spdbtnFreeCurve : spdbtnSmoothCurve)->setChecked(true);
}

void TFormCurves::CopyCurveParams() {
  if (f_GimpCurvesTool) FEditor.CurrentCurves = f_GimpCurvesTool->f_curves;
}

// Like FrameShow, but the existing tool and its picture stay; only the curves are replaced.
void TFormCurves::CopyCurveParamsFromMain() {
  if (!f_GimpCurvesTool) return;
  f_GimpCurvesTool->f_curves = FEditor.CurrentCurves;
  f_GimpCurvesTool->Setprty_Channel(0);
  cmbbxCurvesChannel->setCurrentIndex(0);
  ShowCurveType();
  UpdateCurves(TGimpCurvesTool32::UpdateAll);
}

void TFormCurves::UpdateCurves(uint32_t Flags) {
  if (!f_GimpCurvesTool) return;
  CurvesGraphDraw(*f_GimpCurvesTool, Flags, img32Graph, img32XRange, img32YRange);
}

// Callers run CopyCurveParams first, so the editor already holds the tool's curves when
// SaveCurrentParam is called. With the box off nothing goes out, and the edits wait in
// CurrentCurves for ButtonApplyClick.
void TFormCurves::PushPreview() {
  if (!CheckBoxPreview->isChecked()) return;
  FEditor.SaveCurrentParam(true);
  FHost.HostDoPreview();
}

// Writes straight to the effect in row CurrItem, past CurrentCurves. Without a chain, or when that
// row holds another kind of effect, nothing is changed or written back.
void TFormCurves::SetEffectCurves(const TCurves& Curves) {
  TVideoEffectsManager* chain = FHost.HostEffects();
  auto* effect = chain ? dynamic_cast<TCurvesEffect*>(chain->GetImageEffect(CurrItem)) : nullptr;
  if (!effect) return;
  effect->FCurves = Curves;
  FEditor.WriteBack();
}

// A press changes the tool and the picture only; the editor and the preview get the change from
// the timer or from the release.
void TFormCurves::img32GraphMouseDown(int32_t X, int32_t Y) {
  if (!f_GimpCurvesTool) return;
  TGimpCurvesTool32& tool = *f_GimpCurvesTool;
  CurvesGraphPress(tool, CurvesGraphLevel(X, img32Graph->width()), CurvesGraphLevel(Y, img32Graph->height()));
  if (tool.prty_CurveType() == 0) img32Graph->setCursor(Qt::SizeAllCursor);
  UpdateCurves(TGimpCurvesTool32::UpdateGraph | TGimpCurvesTool32::UpdateInputBar);
  f_CurvesDrawing = true;
  fModified = true;
}

void TFormCurves::img32GraphMouseMove(int32_t X, int32_t Y, bool Pressed) {
  if (!f_GimpCurvesTool) return;
  TGimpCurvesTool32& tool = *f_GimpCurvesTool;
  const int32_t x = CurvesGraphLevel(X, img32Graph->width()), y = CurvesGraphLevel(Y, img32Graph->height());
  // f_CurvesDrawing admits only drags that began with a press handled here, so a button already
  // down when the tool was made edits nothing.
  if (Pressed && f_CurvesDrawing) {
    CurvesGraphMove(tool, x, y);
    UpdateCurves(TGimpCurvesTool32::UpdateGraph | TGimpCurvesTool32::UpdateInputBar);
    TimerPaint->stop();
    // The preview follows 50 ms after the last move.
    if (CheckBoxPreview->isChecked()) TimerPaint->start();
  }
  img32Graph->setCursor(CurvesGraphCursor(tool, x));
  fModified = true;
}

void TFormCurves::img32GraphMouseUp() {
  if (!f_GimpCurvesTool) return;
  f_CurvesDrawing = false;
  CurvesGraphRelease(*f_GimpCurvesTool);
  // The release pushes the final curves itself, so a tick still waiting would only repeat the
  // preview.
  TimerPaint->stop();
  CopyCurveParams();
  PushPreview();
  fModified = true;
}

void TFormCurves::TimerPaintTimer() {
  TimerPaint->stop();
  CopyCurveParams();
  PushPreview();
}

void TFormCurves::btnCurveChannelRestClick() {
  if (!f_GimpCurvesTool) return;
  f_GimpCurvesTool->Curves_Current_Channel_Reset();
  UpdateCurves(TGimpCurvesTool32::UpdateGraph | TGimpCurvesTool32::UpdateInputBar);
  CopyCurveParams();
  PushPreview();
  fModified = true;
}

void TFormCurves::LabelCurvesResetAllChannelsClick() {
  if (!f_GimpCurvesTool) return;
  f_GimpCurvesTool->Curves_All_Channel_Reset();
  UpdateCurves(TGimpCurvesTool32::UpdateGraph | TGimpCurvesTool32::UpdateInputBar);
  CopyCurveParams();
  PushPreview();
  fModified = true;
}

void TFormCurves::ChangeCurvesChannel(int32_t Channel) {
  if (!f_GimpCurvesTool) return;
  f_GimpCurvesTool->Setprty_Channel(Channel);
  // The box already shows Channel when the user chose it there; the check matters for calls from
  // other code.
  if (cmbbxCurvesChannel->currentIndex() != Channel) cmbbxCurvesChannel->setCurrentIndex(Channel);
  ShowCurveType();
  UpdateCurves(TGimpCurvesTool32::UpdateAll);
}

void TFormCurves::ChangneCurvesType(int32_t Type) {
  if (!f_GimpCurvesTool) return;
  // Nothing is pushed: the next edit takes the new type along.
  f_GimpCurvesTool->Setprty_CurveType(Type);
  ShowCurveType();
  UpdateCurves(TGimpCurvesTool32::UpdateGraph | TGimpCurvesTool32::UpdateInputBar);
}

// Switching off puts MyCurve into the effect but leaves the tool and CurrentCurves alone, so the
// edits are still there when the box is switched on again.
void TFormCurves::CheckBoxPreviewClick() {
  if (CheckBoxPreview->isChecked())
    FEditor.SaveCurrentParam(true);
  else
    SetEffectCurves(MyCurve);
  FHost.HostDoPreview();
}

void TFormCurves::ButtonApplyClick() {
  // With the preview off the effect may still hold MyCurve, so the edited curves are written here
  // in any case.
  SetEffectCurves(FEditor.CurrentCurves);
  FHost.HostDoPreview();
  if (fModified) FHost.HostMarkChanged();
  fModified = false;
  done(1);
}

void TFormCurves::ButtonCloseClick() {
  fModified = false;
  // Stopped before the old curves go back: a later tick would push the edited ones over them
  // again.
  TimerPaint->stop();
  SetEffectCurves(MyCurve);
  FHost.HostDoPreview();
  // The flag is put back last, after the write and the preview, so that it has the final say.
  FHost.HostSetModified(FModifiedAtStart);
  done(2);
}

// The base class would end with result 0; both ways here end with 2, the same answer as the cancel
// button.
void TFormCurves::reject() {
  // The close box and Escape: after changes as "Отмена", else a plain close.
  if (fModified)
    ButtonCloseClick();
  else
    done(2);
}
