/*
 * Builds the censorship window, loads a source into it and writes the edited areas back. The three
 * ShowCensorship functions at the end share RunCensorshipWindow, which opens the source through
 * OpenClip, OpenVideoLayer or OpenPictureLayer and stores the result after an accepting close.
 * Editing works on FCensors, a copy turned to the orientation the user sees, so the source keeps
 * its own list until SaveCensors runs. FinishOpening is the common end of the three ways of
 * opening. StoredForm and Unchanged translate between the working copy and the stored list.
 */
#include "Dialogs/DlgCensorship/DlgCensorship.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Dialogs/DlgCensorship/CensorBrowserBlock.h"
#include "Dialogs/DlgCensorship/CensorBrowserEx.h"
#include "engine/effects/EffectsManager.h"
#include "engine/preview/ClipPlayer.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "controls/DialogButtons.h"
#include "controls/ImageButton.h"
#include "controls/ModalWindow.h"
#include "controls/PosBar.h"
#include "controls/SkinArt.h"
#include "controls/RoundedShape.h"
#include "controls/NumberEdits.h"
#include "controls/RubberbandLayer.h"
#include "foundation/UtilsPicture.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "platform/widgets/Forms.h"
#include "platform/base/Registry.h"
#include "platform/media/RenderTarget.h"
#include "platform/raster/GifImage.h"
#include "platform/widgets/ImageWidgets.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"

namespace {

// The current window, null while there is none. RunModalWindow is given this variable and the
// destructor clears it, so the two accessors below do not see a dead window.
TFormCensorship* FormCensorship = nullptr;

constexpr uint32_t kAreaColors[CensorMaxAreas] = {0x0A7A08, 0x86498E, 0x35B675, 0x9747FF, 0xA6D054, 0xF199C0, 0x09EE2E,
                                                  0x1A73B9, 0x99734F, 0x2848C1, 0x419598, 0xF3823C, 0x00B8F3, 0xFDCD3D,
                                                  0x31AFCC, 0x71563C, 0x93CDCF, 0xFF4746, 0x56C7CB, 0xC64040};

// Turns degrees into quarter turns 0 to 3, rounding to the nearest quarter. 270 gives 3; -90 gives
// -1, which the added 4 brings to 3; 450 gives 5 and so 1.
int32_t QuarterOf(int32_t Angle) { return ((int32_t(std::lround(Angle / 90.0)) % 4) + 4) % 4; }

// The strip's skin: the time cursor (a line with a round head) and the key-point frames (a tab
// with a point at its top), each in a normal, a hover and a pressed look, drawn here.
void MakeStripPictures(TBitmap32List& List) {
  // The order of the add calls is the skin contract, as BuildWindow names these pictures by index:
  // 0 to 2 are the cursor's looks, 4 to 6 the plain frame's and 7 to 9 the selected frame's. A
  // picture inserted in between shifts all later ones.
  const auto add = [&List](int W, int H, const std::function<void(QPainter&)>& Draw) {
    QImage image(W, H, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Draw(p);
    // The painter has to be finished before the image is read into the bitmap.
    p.end();
    TBitmap32& b = List.Add();
    b.FromImage(image);
    // Blending lets the strip show through the transparent surroundings of the shape.
    b.SetDrawMode(dmBlend);
  };
  for (uint32_t c : {0xFF3C8DE0u, 0xFF5AA5F0u, 0xFF2A6FB8u})
    add(13, 40, [c](QPainter& p) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor::fromRgba(c));
      p.drawRect(QRectF(5.5, 8, 2, 32));
      p.drawEllipse(QRectF(0.5, 0.5, 12, 12));
    });
  add(1, 1, [](QPainter&) {});  // index 3: the ruler's background stays none
  for (uint32_t c : {0xFF7C7C7Cu, 0xFF8E8E8Eu, 0xFF5E5E5Eu, 0xFF1AB0E1u, 0xFF3CC2EEu, 0xFF1290BA})
    add(19, 24, [c](QPainter& p) {
      QPainterPath path;
      path.moveTo(9.5, 0);
      path.lineTo(19, 8);
      path.lineTo(19, 24);
      path.lineTo(0, 24);
      path.lineTo(0, 8);
      path.closeSubpath();
      p.fillPath(path, QColor::fromRgba(c));
    });
}

}  // namespace

// An index below 0 or from CensorMaxAreas up gives 0 instead of reading outside the table.
uint32_t CensorAreaColor(int32_t Index) {
  return Index >= 0 && Index < CensorMaxAreas ? kAreaColors[Index] : 0;
}

TFormCensorship* GetFormCensorship() { return FormCensorship; }
bool IsCensorshipVisible() { return FormCensorship && FormCensorship->isVisible(); }

// ---- The window ----

TFormCensorship::TFormCensorship(QWidget* Owner) : QDialog(Owner) {
  BuildWindow();
  Player = std::make_unique<TMyFFPlayer>();
  // The player gets a hidden widget as its video panel, not PreviewImage, which is a separate
  // image control with the editing band on its layers.
  FHiddenTarget = std::make_unique<TRenderTargetWidget>();
  FHiddenTarget->hide();
  Player->SetVideoPanel(FHiddenTarget.get());
  Player->NoRotateApplyFilter = true;
  Player->OnState = [this](TObject*, TPlayState S) { PlayerPlayState(int32_t(S)); };
  Player->SetOnPosition([this](TObject*, int64_t P) { PlayerPosition(P); });
  // The strip keeps a plain pointer to the working copy, which the destructor has to withdraw.
  CensorBrowserBlock().LayerFrames->SetCensors(&FCensors);
  UpdateAreaButtons();
  UpdateControls();
  PlayState = psStop;
}

TFormCensorship::~TFormCensorship() {
  // Teardown order matters. The strip is a child widget and is destroyed after this class's
  // members, so it must let go of FCensors here. The player's callbacks are cleared before
  // CloseFile, so that closing cannot call into a window being destroyed.
  RemoveCensorListFilters();
  StopPreview();
  if (CensorBrowser) CensorBrowserBlock().LayerFrames->SetCensors(nullptr);
  if (Player) {
    Player->OnState = nullptr;
    Player->SetOnPosition(nullptr);
    Player->CloseFile();
  }
  // Released by hand so that the player goes before the hidden target it draws into.
  Player.reset();
  // Cleared only when it names this window, so that destroying another instance leaves the current
  // one registered.
  if (FormCensorship == this) FormCensorship = nullptr;
}

// The cast holds because BuildWindow creates the strip without a factory, and the strip then makes
// a TCensorBrowserBlock. Passing a factory there would break each use of this function.
TCensorBrowserBlock& TFormCensorship::CensorBrowserBlock() const {
  return *static_cast<TCensorBrowserBlock*>(CensorBrowser->CensorBrowserBlock());
}

void TFormCensorship::BuildWindow() {
  setObjectName(QStringLiteral("FormCensorship"));
  setWindowTitle(QStringLiteral("Цензура"));
  setMinimumSize(1000, 640);
  resize(1184, 629);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  const auto Named = [](QWidget* W, const char* Name) {
    W->setObjectName(QLatin1String(Name));
    return W;
  };

  // Hint.
  PanelCensorHint = Named(new QWidget(this), "PanelCensorHint");
  auto* HintRow = new QHBoxLayout(PanelCensorHint);
  LabelCensorHint = new QLabel(QStringLiteral("Добавьте одну или несколько областей цензуры на объекты, которые хотите "
                                              "скрыть. Если объект движется, добавьте анимацию области."),
                               PanelCensorHint);
  LabelCensorHint->setObjectName(QStringLiteral("LabelCensorHint"));
  LabelCensorHint->setWordWrap(true);
  ButtonCloseCensorHint = new QPushButton(QStringLiteral("✕"), PanelCensorHint);
  ButtonCloseCensorHint->setObjectName(QStringLiteral("ButtonCloseCensorHint"));
  ButtonCloseCensorHint->setToolTip(QStringLiteral("Закрыть подсказку"));
  ButtonCloseCensorHint->setFixedSize(24, 24);
  connect(ButtonCloseCensorHint, &QPushButton::clicked, this, [this] { ButtonCloseCensorHintClick(); });
  HintRow->addWidget(LabelCensorHint, 1);
  HintRow->addWidget(ButtonCloseCensorHint, 0, Qt::AlignTop);

  // Preview and its band.
  PreviewImage = new TImage32(this);
  PreviewImage->setObjectName(QStringLiteral("PreviewImage"));
  PreviewImage->SetBitmapAlign(baCenter);
  PreviewImage->SetScaleMode(smScale);
  PreviewImage->SetColor(SkinTColor(SkinPanel));
  PreviewImage->Bitmap().SetResampler(TResampler(TResamplerClass::TNearestResampler));
  PreviewImage->setMinimumSize(480, 300);
  // A click on the preview takes the focus from the edits, so that Space plays again.
  PreviewImage->setFocusPolicy(Qt::ClickFocus);
  PreviewImage->OnResize = [this](TObject*) { PreviewImageResize(); };
  // Dragging a layer with the left button stops the preview timer; the next move that is no such
  // drag, or the button's release, starts it again. The handlers may name PreviewTimer before it
  // is created below, since they run on mouse events only.
  PreviewImage->OnMouseMove = [this](TObject*, TShiftState Shift, int32_t, int32_t, TCustomLayer* L) {
    if ((Shift & ssLeft) && L)
      PreviewTimer->stop();
    else if (!PreviewTimer->isActive())
      PreviewTimer->start();
  };
  PreviewImage->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t, TCustomLayer*) {
    PreviewTimer->start();
  };
  CensorLayer = NewDialogBand(&PreviewImage->Layers());
  CensorLayer->OnResizing = [this](TCustomLayer*, const TFloatRect& O, TFloatRect& N, TRBDragState D, TShiftState) {
    CensorLayerResizing(O, N, D);
  };

  // Strip panel: time, play and steps, zoom, the strip.
  PanelCensorBrowser = Named(new QWidget(this), "PanelCensorBrowser");
  auto* StripBox = new QVBoxLayout(PanelCensorBrowser);
  StripBox->setContentsMargins(0, 0, 0, 0);
  auto* StripRow = new QHBoxLayout();
  LabelTime = new QLabel(QStringLiteral("00:00 / 00:00"), PanelCensorBrowser);
  LabelTime->setObjectName(QStringLiteral("LabelTime"));
  const auto MakeButton = [this](QWidget* Parent, const QString& Text, const char* Name, const QString& Hint) {
    auto* B = new QPushButton(Text, Parent);
    B->setObjectName(QLatin1String(Name));
    B->setToolTip(Hint);
    return B;
  };
  ButtonBackStep = NewSkinIconButton(PanelCensorBrowser, "ButtonBackStep", QStringLiteral("stepback"), 32, 0,
                                     QStringLiteral("Кадр назад"));
  ButtonPlay = NewSkinIconButton(PanelCensorBrowser, "ButtonPlay", QStringLiteral("play"), 32, 0,
                                 QStringLiteral("Воспроизвести"), QStringLiteral("pause"));
  ButtonNextStep = NewSkinIconButton(PanelCensorBrowser, "ButtonNextStep", QStringLiteral("stepnext"), 32, 0,
                                     QStringLiteral("Кадр вперёд"));
  ButtonPlay->OnClick = [this](TObject*) { ButtonPlayClick(); };
  ButtonBackStep->OnClick = [this](TObject*) { ButtonBackStepClick(); };
  ButtonNextStep->OnClick = [this](TObject*) { ButtonNextStepClick(); };
  LabelScaleValue = new QLabel(QStringLiteral("100%"), PanelCensorBrowser);
  LabelScaleValue->setObjectName(QStringLiteral("LabelScaleValue"));
  StripRow->addWidget(LabelTime);
  StripRow->addStretch(1);
  StripRow->addWidget(ButtonBackStep);
  StripRow->addWidget(ButtonPlay);
  StripRow->addWidget(ButtonNextStep);
  StripRow->addStretch(1);
  ButtonScaleDown = new TImageButton(PanelCensorBrowser);
  ButtonScaleDown->setObjectName(QStringLiteral("ButtonScaleDown"));
  ButtonScaleDown->setFixedSize(20, 20);
  ButtonScaleDown->setToolTip(QStringLiteral("Уменьшить масштаб"));
  SkinIconButton(ButtonScaleDown, QStringLiteral("zoomout"), 20, 16);
  ButtonScaleUp = new TImageButton(PanelCensorBrowser);
  ButtonScaleUp->setObjectName(QStringLiteral("ButtonScaleUp"));
  ButtonScaleUp->setFixedSize(20, 20);
  ButtonScaleUp->setToolTip(QStringLiteral("Увеличить масштаб"));
  SkinIconButton(ButtonScaleUp, QStringLiteral("zoomin"), 20, 16);
  StripRow->addWidget(ButtonScaleDown);
  StripRow->addWidget(LabelScaleValue);
  StripRow->addWidget(ButtonScaleUp);
  StripBox->addLayout(StripRow);
  CensorBrowser = new TCensorBrowser(PanelCensorBrowser);
  CensorBrowser->setObjectName(QStringLiteral("CensorBrowser"));
  CensorBrowser->setFixedHeight(80);
  MakeStripPictures(StripPictures);
  TCensorBrowserBitmaps& Skin = CensorBrowser->CensorBrowserBitmaps();
  // The skin refers to the list by pointer, so StripPictures has to live as long as the strip uses
  // it. List and indexes must both be set before ChangeCensorBrowserBitmaps hands the pictures
  // out. The ruler's index stays at -1.
  Skin.SetBitmap32List(&StripPictures);
  Skin.BitmapIdxThumbNormal = 0;
  Skin.BitmapIdxThumbMove = 1;
  Skin.BitmapIdxThumbDown = 2;
  Skin.BitmapIdxFrameNormal = 4;
  Skin.BitmapIdxFrameMove = 5;
  Skin.BitmapIdxFrameDown = 6;
  Skin.BitmapIdxFrameSelectNormal = 7;
  Skin.BitmapIdxFrameSelectMove = 8;
  Skin.BitmapIdxFrameSelectDown = 9;
  CensorBrowser->ChangeCensorBrowserBitmaps();
  {
    // The strip in the program's dark look.
    TCensorBrowserBlock& B = CensorBrowserBlock();
    const TColor32 Bg = SkinPanelDark.rgba(), Lines = SkinTextDim.rgba(), Text = SkinText.rgba();
    B.BgColor = Bg;
    for (TCensorBrowserLayer* L : {static_cast<TCensorBrowserLayer*>(B.LayerTime),
                                   static_cast<TCensorBrowserLayer*>(B.LayerFrames),
                                   static_cast<TCensorBrowserLayer*>(B.LayerScroll)})
      L->ColorBg = L->ColorBorder = Bg;
    B.LayerScroll->ColorBgLeft = B.LayerScroll->ColorBgRight = Bg;
    // Has to follow the loop, which gives this layer's border the background colour.
    B.LayerScroll->ColorBorder = SkinPanel.rgba();
    B.LayerTime->ColorLines = B.LayerTime->ColorMiniLines = Lines;
    B.LayerTime->ColorUnActive = SkinPanel.lighter(160).rgba();
    B.LayerTime->ColorText = Text;
    B.SetColorLineCutArea(SkinAccent.rgba());
  }
  // The setters just connect the controls, so UpdateScaleControls is called once to bring the
  // label and the buttons' enabled state to the block's zoom. No zoom bar is connected in this
  // window.
  CensorBrowser->SetLabelScaleValue(LabelScaleValue);
  CensorBrowser->SetButtonScaleUp(ButtonScaleUp);
  CensorBrowser->SetButtonScaleDown(ButtonScaleDown);
  CensorBrowser->UpdateScaleControls();
  CensorBrowser->OnSelectFrame = [this](TObject*) { CensorBrowserSelectFrame(); };
  // The flag that tells a finished move from a running one is dropped: both events end in
  // CensorBrowserMoveFrame with the point's index, new time and old time.
  CensorBrowser->OnMoveFrame = [this](TObject*, int32_t I, bool, int64_t N, int64_t O) { CensorBrowserMoveFrame(I, N, O); };
  // Copies the handler just assigned, so it has to stay below that line.
  CensorBrowser->OnAfterMoveFrame = CensorBrowser->OnMoveFrame;
  CensorBrowser->OnBeginChangeTime = [this](TObject*) { CensorBrowserBeginChangeTime(); };
  CensorBrowser->OnMoveChangeTime = [this](TObject*) { CensorBrowserMoveChangeTime(); };
  CensorBrowser->OnEndChangeTime = [this](TObject*) { CensorBrowserEndChangeTime(); };
  StripBox->addWidget(CensorBrowser);

  // Areas.
  PanelParams = Named(new QWidget(this), "PanelParams");
  PanelParams->setFixedWidth(300);
  PanelAreas = Named(new QWidget(PanelParams), "PanelAreas");
  auto* AreasBox = new QVBoxLayout(PanelAreas);
  AreasBox->addWidget(new QLabel(QStringLiteral("Список областей цензуры"), PanelAreas));
  auto* AreaButtons = new QHBoxLayout();
  ButtonAddArea = MakeButton(PanelAreas, QStringLiteral("Добавить область цензуры"), "ButtonAddArea", QString());
  connect(ButtonAddArea, &QPushButton::clicked, this, [this] { ButtonAddArea_Click(); });
  const auto MakeTool = [](QWidget* Parent, const QString& Text, const char* Name, const QString& Hint) {
    auto* B = new QToolButton(Parent);
    B->setObjectName(QLatin1String(Name));
    B->setText(Text);
    B->setToolTip(Hint);
    return B;
  };
  ButtonAreaDelete = MakeTool(PanelAreas, QStringLiteral("✕"), "ButtonAreaDelete",
                              QStringLiteral("Удалить выделенную область цензуры"));
  ButtonAreaGoTop = MakeTool(PanelAreas, QStringLiteral("▲"), "ButtonAreaGoTop", QStringLiteral("Поднять область вверх"));
  ButtonAreaGoBottom =
      MakeTool(PanelAreas, QStringLiteral("▼"), "ButtonAreaGoBottom", QStringLiteral("Опустить область вниз"));
  connect(ButtonAreaDelete, &QToolButton::clicked, this, [this] { ButtonAreaDeleteClick(); });
  connect(ButtonAreaGoTop, &QToolButton::clicked, this, [this] { ButtonAreaGoTopClick(); });
  connect(ButtonAreaGoBottom, &QToolButton::clicked, this, [this] { ButtonAreaGoBottomClick(); });
  AreasBox->addWidget(ButtonAddArea);
  AreaButtons->addStretch(1);
  AreaButtons->addWidget(ButtonAreaGoTop);
  AreaButtons->addWidget(ButtonAreaGoBottom);
  AreaButtons->addWidget(ButtonAreaDelete);
  AreasBox->addLayout(AreaButtons);
  ListCensorAreas = new QListWidget(PanelAreas);
  ListCensorAreas->setObjectName(QStringLiteral("ListCensorAreas"));
  // itemClicked comes from the user's clicks, not from setCurrentRow. Code that selects a row has
  // to call ListCensorAreasClick itself, as FinishOpening does.
  connect(ListCensorAreas, &QListWidget::itemClicked, this, [this] { ListCensorAreasClick(); });
  AreasBox->addWidget(ListCensorAreas, 1);
  LabelAreaParams = new QLabel(QStringLiteral("Настройки области"), PanelAreas);
  LabelAreaParams->setObjectName(QStringLiteral("LabelAreaParams"));
  AreasBox->addWidget(LabelAreaParams);
  auto* ModeRow = new QHBoxLayout();
  ComboBoxAreaMode = new QComboBox(PanelAreas);
  ComboBoxAreaMode->setObjectName(QStringLiteral("ComboBoxAreaMode"));
  ComboBoxAreaMode->addItems({QStringLiteral("Мозаика"), QStringLiteral("Размытие"), QStringLiteral("Заливка цветом ")});
  // Connected after the items are added, because filling an empty combo box selects item 0 and
  // would call the handler before the parameter panels exist.
  connect(ComboBoxAreaMode, &QComboBox::currentIndexChanged, this, [this] { ComboBoxAreaModeChange(); });
  ButtonShapeRect = MakeTool(PanelAreas, QStringLiteral("▭"), "ButtonShapeRect",
                             QStringLiteral("Прямоугольная форма области цензуры"));
  ButtonShapeEllipse = MakeTool(PanelAreas, QStringLiteral("◯"), "ButtonShapeEllipse",
                                QStringLiteral("Овальная форма области цензуры"));
  for (QToolButton* B : {ButtonShapeRect, ButtonShapeEllipse}) {
    B->setCheckable(true);
    // Both shape buttons have the same parent, so checking one unchecks the other. The setChecked
    // below sends no clicked signal, so the initial choice does not reach ButtonShapeClick.
    B->setAutoExclusive(true);
    B->setFixedSize(30, 30);
    connect(B, &QToolButton::clicked, this, [this, B] { ButtonShapeClick(B); });
  }
  ButtonShapeRect->setChecked(true);
  ModeRow->addWidget(ComboBoxAreaMode, 1);
  ModeRow->addWidget(ButtonShapeRect);
  ModeRow->addWidget(ButtonShapeEllipse);
  AreasBox->addLayout(ModeRow);
  // Makes one parameter row whose gauge and number edit share range and starting value, and
  // returns both controls through the reference parameters. Chars limits the typed length: 3 for a
  // maximum of 100, 2 for 12. The change handlers are hooked after the rows are built, so the
  // starting values set here do not count as edits.
  const auto MakeBarPanel = [this, Named](const char* Name, const QString& Caption, int32_t Min, int32_t Max,
                                          int32_t Position, TPosbar*& Bar, TsVxDecimalSpinEdit*& Edit, int32_t Chars) {
    auto* P = Named(new QWidget(PanelAreas), Name);
    auto* Row = new QHBoxLayout(P);
    Row->setContentsMargins(0, 0, 0, 0);
    Row->addWidget(new QLabel(Caption, P));
    Bar = new TPosbar(P);
    Bar->SetStyle(pbsGauge);
    Bar->SetMin(Min);
    Bar->SetMax(Max);
    Bar->SetPosition(Position);
    Bar->setFixedHeight(16);
    Row->addWidget(Bar, 1);
    Edit = new TsVxDecimalSpinEdit(P);
    Edit->SetMinValue(Min);
    Edit->SetMaxValue(Max);
    Edit->SetIncrement(1);
    Edit->SetDecimalPlaces(0);
    Edit->SetMaxLength(Chars);
    Edit->SetValue(Position);
    Edit->setFixedWidth(56);
    Row->addWidget(Edit);
    return P;
  };
  PanelMosaicParams = MakeBarPanel("PanelMosaicParams", QStringLiteral("Размер мозаики:"), 2, 100, 10,
                                   TrackBarPixelization, EditPixelization, 3);
  PanelBlurParams =
      MakeBarPanel("PanelBlurParams", QStringLiteral("Интенсивность:"), 1, 12, 6, TrackBarBlur, EditBlur, 2);
  // The starting mode is item 0, the mosaic, so its panel stays visible while this one and the
  // fill colour panel start hidden.
  PanelBlurParams->hide();
  TrackBarPixelization->setObjectName(QStringLiteral("TrackBarPixelization"));
  EditPixelization->setObjectName(QStringLiteral("EditPixelization"));
  TrackBarBlur->setObjectName(QStringLiteral("TrackBarBlur"));
  EditBlur->setObjectName(QStringLiteral("EditBlur"));
  // One handler serves the beginning, the moves and the end of a drag; the state argument tells
  // them apart.
  const TPositionEvent Pix = [this](TObject*, TMovingState S, int64_t P) { TrackBarPixelizationChangePosEnd(S, P); };
  TrackBarPixelization->OnChangePosBegin = TrackBarPixelization->OnChangePosMoving =
      TrackBarPixelization->OnChangePosEnd = Pix;
  const TPositionEvent Blur = [this](TObject*, TMovingState S, int64_t P) { TrackBarBlurChangePosEnd(S, P); };
  TrackBarBlur->OnChangePosBegin = TrackBarBlur->OnChangePosMoving = TrackBarBlur->OnChangePosEnd = Blur;
  EditPixelization->OnChange = [this](TObject*) { EditPixelizationChange(); };
  EditBlur->OnChange = [this](TObject*) { EditBlurChange(); };
  PanelFillColorParams = Named(new QWidget(PanelAreas), "PanelFillColorParams");
  auto* FillRow = new QHBoxLayout(PanelFillColorParams);
  FillRow->setContentsMargins(0, 0, 0, 0);
  FillRow->addWidget(new QLabel(QStringLiteral("Цвет заливки"), PanelFillColorParams));
  ShapeFillColor = new TVXShape(PanelFillColorParams);
  ShapeFillColor->setObjectName(QStringLiteral("ShapeFillColor"));
  ShapeFillColor->setFixedSize(40, 20);
  ShapeFillColor->Brush().SetColor(0);
  ShapeFillColor->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
    ShapeFillColorMouseDown();
  };
  FillRow->addWidget(ShapeFillColor);
  FillRow->addStretch(1);
  PanelFillColorParams->hide();
  AreasBox->addWidget(PanelMosaicParams);
  AreasBox->addWidget(PanelBlurParams);
  AreasBox->addWidget(PanelFillColorParams);

  // Key points.
  PanelPoints = Named(new QWidget(PanelParams), "PanelPoints");
  auto* PointsBox = new QVBoxLayout(PanelPoints);
  LabelAreaAnimationParams = new QLabel(QStringLiteral("Настройки анимации Области"), PanelPoints);
  LabelAreaAnimationParams->setObjectName(QStringLiteral("LabelAreaAnimationParams"));
  PointsBox->addWidget(LabelAreaAnimationParams);
  auto* PointButtons = new QHBoxLayout();
  ButtonAddPoint = MakeButton(PanelPoints, QStringLiteral("Добавить ключевой кадр  ✚"), "ButtonAddPoint",
                              QStringLiteral("Добавить ключевой кадр для анимации области (измените\nположение или "
                                             "размер области на экране)"));
  connect(ButtonAddPoint, &QPushButton::clicked, this, [this] { ButtonAddPoint_Click(); });
  // Its two-line hint stays up long enough to be read.
  ButtonAddPoint->setToolTipDuration(5000);
  ButtonPointDelete = MakeTool(PanelPoints, QStringLiteral("✕"), "ButtonPointDelete",
                               QStringLiteral("Удалить выделенный ключевой кадр"));
  connect(ButtonPointDelete, &QToolButton::clicked, this, [this] { ButtonPointDeleteClick(); });
  PointButtons->addWidget(ButtonAddPoint, 1);
  PointButtons->addWidget(ButtonPointDelete);
  PointsBox->addLayout(PointButtons);
  ListCensorPoints = new QListWidget(PanelPoints);
  ListCensorPoints->setObjectName(QStringLiteral("ListCensorPoints"));
  connect(ListCensorPoints, &QListWidget::itemClicked, this, [this] { ListCensorPointsClick(ListCensorPoints); });
  PointsBox->addWidget(ListCensorPoints, 1);
  SetupCensorLists();

  SplitterParams = new QSplitter(Qt::Vertical, PanelParams);
  SplitterParams->setObjectName(QStringLiteral("SplitterParams"));
  SplitterParams->addWidget(PanelAreas);
  SplitterParams->addWidget(PanelPoints);
  // Together with the minimum heights below, this keeps the splitter from folding either panel
  // away.
  SplitterParams->setChildrenCollapsible(false);
  PanelAreas->setMinimumHeight(270);
  PanelPoints->setMinimumHeight(200);
  auto* ParamsBox = new QVBoxLayout(PanelParams);
  ParamsBox->setContentsMargins(0, 0, 0, 0);
  ParamsBox->addWidget(SplitterParams);

  // Bottom row.
  ButtonWatchVideo = MakeButton(this, QStringLiteral("Видеоурок"), "ButtonWatchVideo",
                                QStringLiteral("Посмотреть видеоурок, как работать с инструментом “Цензура”"));
  connect(ButtonWatchVideo, &QPushButton::clicked, this, [] {
    // The address is read again on each click, while the button's enabled state is settled once,
    // when the window is built.
    const QString Url = CensorshipHelpURL();
    if (!Url.isEmpty()) OpenURL(Url);
  });
  ButtonWatchVideo->setEnabled(!CensorshipHelpURL().isEmpty());
  QPushButton* Apply = nullptr;
  QPushButton* Close = nullptr;
  // The helper creates both buttons and hands them back through Apply and Close; the lesson button
  // is then put in front of the row.
  QHBoxLayout* Buttons = DialogOkCancelRow(this, QStringLiteral("Сохранить"), Apply, Close);
  ButtonApply = Apply;
  ButtonClose = Close;
  ButtonApply->setObjectName(QStringLiteral("ButtonApply"));
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  ButtonClose->setText(QStringLiteral("Отменить"));
  ButtonApply->setToolTip(QStringLiteral("Сохранить изменения"));
  ButtonClose->setToolTip(QStringLiteral("Отменить изменения"));
  Buttons->insertWidget(0, ButtonWatchVideo);

  auto* Left = new QVBoxLayout();
  Left->addWidget(PanelCensorHint);
  Left->addWidget(PreviewImage, 1);
  Left->addWidget(PanelCensorBrowser);
  auto* Top = new QHBoxLayout();
  Top->addLayout(Left, 1);
  Top->addWidget(PanelParams);
  auto* Main = new QVBoxLayout(this);
  Main->addLayout(Top, 1);
  Main->addLayout(Buttons);

  // The timers are created stopped and belong to the window. The handler is a member function
  // pointer, so each timer differs just in interval, repetition and target; SeekTimer_ is the
  // single-shot one.
  const auto MakeTimer = [this](int32_t Ms, bool Single, void (TFormCensorship::*Handler)()) {
    auto* T = new QTimer(this);
    T->setInterval(Ms);
    T->setSingleShot(Single);
    connect(T, &QTimer::timeout, this, [this, Handler] { (this->*Handler)(); });
    return T;
  };
  PreviewTimer = MakeTimer(55, false, &TFormCensorship::PreviewTimerTimer);
  TimerPlayPhoto = MakeTimer(100, false, &TFormCensorship::TimerPlayPhotoTimer);
  ProgressTimer = MakeTimer(33, false, &TFormCensorship::ProgressTimerTimer);
  SeekTimer_ = MakeTimer(200, true, &TFormCensorship::SeekTimer_Timer);
  TimerRepaintListCensorAreas = MakeTimer(30, false, &TFormCensorship::TimerRepaintListCensorAreasTimer);
  TimerGifPlay = MakeTimer(50, false, &TFormCensorship::TimerGifPlayTimer);
}

// Called by done() and again by the destructor, so it must stand being repeated and tolerate
// timers or a player that were never made. It pauses the player but leaves the file open; closing
// it is left to the destructor.
void TFormCensorship::StopPreview() {
  for (QTimer* T : {PreviewTimer, TimerPlayPhoto, ProgressTimer, SeekTimer_, TimerRepaintListCensorAreas, TimerGifPlay})
    if (T) T->stop();
  if (Gif) Gif->SetAnimate(false);
  if (Player && Player->Playing()) Player->Pause();
}

void TFormCensorship::closeEvent(QCloseEvent* Event) {
  // The window's own close button asks as "Отменить" does.
  if (!FClosing) {
    // The event is refused and the close goes through done(), which may ask and keep the window
    // open. Once done() has set FClosing, a close event that comes from the closing itself passes
    // on to QDialog instead of starting over.
    Event->ignore();
    done(QDialog::Rejected);
    return;
  }
  QDialog::closeEvent(Event);
}

void TFormCensorship::done(int Result) {
  // Leaving with changes asks whether to keep them: yes saves, no drops them, neither stays open.
  if (Result != QDialog::Accepted && !FClosing && !Unchanged()) {
    // AskApply, when set, answers in place of the message box. A yes turns the rejection into
    // QDialog::Accepted, the result on which RunCensorshipWindow saves. An answer that is neither
    // yes nor no returns before anything is stopped, so the preview goes on.
    const int32_t Answer =
        AskApply ? AskApply()
                 : ShowMessageDialog(QStringLiteral("Параметры цензуры были изменены. Применить изменения?"),
                                     mtConfirmation, {mbYes, mbNo}, 0, -1, -1, QString(), QString());
    if (Answer == CensorAnswerYes) Result = QDialog::Accepted;
    else if (Answer != CensorAnswerNo) return;
  }
  // Set before QDialog::done so that neither the question nor closeEvent's detour can happen a
  // second time.
  FClosing = true;
  StopPreview();
  QDialog::done(Result);
}

void TFormCensorship::keyPressEvent(QKeyEvent* Event) {
  // Space plays and pauses unless an edit or a button has the focus.
  if (Event->key() == Qt::Key_Space) {
    // Without a focused widget Space also plays. inherits matches derived classes too, so the
    // number edits and tool buttons keep Space for themselves if they come from the Qt classes
    // named.
    QWidget* F = focusWidget();
    if (!F || (!F->inherits("QLineEdit") && !F->inherits("QAbstractSpinBox") && !F->inherits("QAbstractButton") &&
               !F->inherits("QTextEdit"))) {
      if (ButtonPlay->isEnabled()) ButtonPlayClick();
      Event->accept();
      return;
    }
  }
  QDialog::keyPressEvent(Event);
}

// Names the registry value that remembers a closed hint. Kinds 1 and 3, a video clip and a video
// layer, share one name; kinds 2 and 4, a photo clip and a picture layer, share the other,
// animated GIFs included.
QString TFormCensorship::HintValueName() const {
  return FKind == 1 || FKind == 3 ? QStringLiteral("PanelCensorVideoHint") : QStringLiteral("PanelCensorPhotoHint");
}

void TFormCensorship::ButtonCloseCensorHintClick() {
  PanelCensorHint->hide();
  // Remembering the choice is optional: if the registry cannot be written, the hint is hidden for
  // this window and appears again next time.
  try {
    TRegistry Reg;
    if (OpenProgramRegKey(&Reg)) Reg.WriteBool(HintValueName(), false);
  } catch (...) {
  }
}

// ---- Opening ----

void TFormCensorship::TakeOrientation(const QString& EffectsText, int32_t Base) {
  // The layer's turn is Base plus the turn in its effects text. FAngleRotate keeps the plain sum
  // while RotateItemIndex is reduced: 90 + 270 gives 360 and index 0. A flip counts only when its
  // effect is present and enabled.
  TVideoEffectsManager Chain;
  if (!EffectsText.isEmpty()) Chain.LoadFromString(EffectsText, true, false);
  FAngleRotate = Base + Chain.AngleRotate();
  RotateItemIndex = QuarterOf(FAngleRotate);
  HFlip = Chain.FlipHEffect() && Chain.FlipHEffect()->Enabled;
  VFlip = Chain.FlipVEffect() && Chain.FlipVEffect()->Enabled;
}

// Opens the clip's or the layer's file in the player and sets up the strip for it. The controls
// are disabled first and come back only on success, so a failed attempt leaves nothing to play or
// step.
bool TFormCensorship::OpenSource() {
  for (QWidget* W : std::initializer_list<QWidget*>{CensorBrowser, ButtonPlay, ButtonNextStep, ButtonBackStep})
    W->setEnabled(false);
  ProgressTimer->stop();
  const QString File = FVideoItem ? FVideoItem->MediaFile() : FVideoLayerTrack ? FVideoLayerTrack->VideoFileName : QString();
  bool Result = false;
  try {
    // Result becomes true only if this call opened the file; an empty name, or the name the player
    // already holds, opens nothing and leaves it false.
    if (!File.isEmpty() && File != Player->FileName()) Result = Player->OpenFile(File, false);
    if (Result) Player->ForceRefresh();
    // Compares whole seconds: a length of 3600 s gives false, 3601 s gives true.
    FHourOut = Player->Duration() / 1000000 > 3600;
  } catch (const Exception& E) {
    // Both handlers return from here, skipping the setup below: the controls stay disabled and
    // ProgressTimer stays stopped unless a later attempt gets through.
    ShowMessageDialog(QStringLiteral("Не удалось открыть файл для воспроизведения.") + QLatin1Char('\n') + E.ClassName() +
                          QStringLiteral(" :") + E.Message(),
                      mtWarning, {mbOK}, 0, -1, -1, QString(), QString());
    return Result;
  } catch (const std::exception& E) {
    ShowMessageDialog(QStringLiteral("Не удалось открыть файл для воспроизведения.") + QLatin1Char('\n') +
                          QStringLiteral("Exception :") + QString::fromUtf8(E.what()),
                      mtWarning, {mbOK}, 0, -1, -1, QString(), QString());
    return Result;
  }
  TCensorBrowserBlock& B = CensorBrowserBlock();
  B.SetStartTime(0);
  // 1000 is the block's default and 0 means no length, so just these are replaced by the player's
  // length, converted from microseconds to milliseconds. A length OpenClip took from the clip is
  // kept.
  if (B.EndTime() == 0 || B.EndTime() == 1000)
    B.SetEndTime(int32_t(std::clamp<int64_t>(Player->Duration() / 1000, 0, INT32_MAX)));
  // Cleared first, so that a failed attempt does not leave the previous file's frame duration
  // behind.
  FFrameDuration = 0;
  if (Result) {
    FFrameDuration = int32_t(std::clamp<int64_t>(Player->GetFrameDuration(), 0, INT32_MAX));
    for (QWidget* W : std::initializer_list<QWidget*>{CensorBrowser, ButtonPlay, ButtonNextStep, ButtonBackStep})
      W->setEnabled(true);
    FCensors.VideoFrameDuration = FFrameDuration;
    PlayState = psPause;
  }
  PreviewTimerTag = 1;
  ProgressTimer->start();
  return Result;
}

void TFormCensorship::OpenClip(TVideoItem& Item, int64_t PositionUs) {
  FVideoItem = &Item;
  // FKind steers the rest of the window: 1 is a video clip, 2 a photo clip, 3 a video layer and 4
  // a picture layer. A photo has no time axis, so the strip and the key-point panel are hidden.
  FKind = Item.TypeItem == tiPhoto ? 2 : 1;
  if (FKind == 2) {
    PanelCensorBrowser->hide();
    PanelPoints->hide();
    LabelCensorHint->setText(
        QStringLiteral("Добавьте одну или несколько областей цензуры на объекты, которые хотите скрыть."));
  }
  // Edits go to this copy; the clip's own list stays untouched until the window saves.
  if (Item.Censors()) FCensors.Assign(*Item.Censors());
  bool H = false, V = false;
  FAngleRotate = Item.GetAngleRotate(H, V);
  RotateItemIndex = QuarterOf(FAngleRotate);
  HFlip = H;
  VFlip = V;
  // The areas remember the orientation they were made for. If the clip has been turned or flipped
  // since, they are recalculated to what the preview shows now.
  if (FCensors.AngleRotate != FAngleRotate || FCensors.HFlip != HFlip || FCensors.VFlip != VFlip)
    FCensors.RecalcAreas(FAngleRotate, HFlip, VFlip);
  TCensorBrowserBlock& B = CensorBrowserBlock();
  // Set before OpenSource, which fills in the player's length only when it finds the strip's end
  // at 0 or 1000.
  B.SetEndTime(int32_t(std::clamp<int64_t>(Item.Duration, 0, INT32_MAX)));
  TPoint S(int32_t(std::lround(Item.VideoSize.X)), int32_t(std::lround(Item.VideoSize.Y)));
  if (FKind == 1) {
    bool Opened = false;
    // Tries up to six times and stops at the first success.
    for (int32_t Try = 0; Try < 6 && !Opened; ++Try) Opened = OpenSource();
    if (Opened) {
      // Cut times exist on file items only; for another kind of item the strip's cut range keeps
      // its zeros.
      if (auto* File = dynamic_cast<TVideoItemFile*>(&Item)) {
        B.SetCutBegin(int32_t(std::clamp<int64_t>(File->CutBegin, 0, INT32_MAX)));
        B.SetCutEnd(int32_t(std::clamp<int64_t>(File->CutEnd, 0, INT32_MAX)));
      }
      SeekTo(PositionUs < 1 ? 0 : PositionUs, true);
    } else {
      ShowMessageDialog(QStringLiteral("Не удалось открыть выбранный файл."), mtError, {mbOK}, 0, -1, -1, QString(),
                        QString());
    }
  } else {
    try {
      Item.GetPreview(&BitMapPhoto, QString());
    } catch (const std::exception& E) {
      // A photo that cannot be read is logged and leaves an empty bitmap. S then remains the size
      // stored with the clip and the window still opens.
      BitMapPhoto.SetSize(0, 0);
      if (AppLog) AppLog->LogW(QStringLiteral("TFormCensorship.OpenClip: ") + QString::fromUtf8(E.what()));
    }
    BitMapPhoto.ResetAlpha();
    if (!BitMapPhoto.Empty()) S = TPoint(BitMapPhoto.Width(), BitMapPhoto.Height());
  }
  // Runs after a failed opening too, so the areas are listed even when there is no picture to
  // show.
  FinishOpening(S, FKind == 2);
}

void TFormCensorship::OpenVideoLayer(TVideoLayerTrack& Track, int64_t PositionUs, int32_t MetaAngle) {
  FVideoLayerTrack = &Track;
  FKind = 3;
  if (Track.Censors) FCensors.Assign(*Track.Censors);
  // A layer's list is stored unturned, so for a turned or flipped layer the comparison below
  // differs and RecalcAreas turns the working copy to the displayed orientation. StoredForm does
  // the reverse on saving.
  TakeOrientation(Track.EffectsData, MetaAngle);
  if (FCensors.AngleRotate != FAngleRotate || FCensors.HFlip != HFlip || FCensors.VFlip != VFlip)
    FCensors.RecalcAreas(FAngleRotate, HFlip, VFlip);
  bool Opened = false;
  for (int32_t Try = 0; Try < 6 && !Opened; ++Try) Opened = OpenSource();
  // Read after the attempts, because the player learns the frame size by opening the file. The
  // strip's end is not set here: OpenSource replaces the default with the file's length.
  TPoint S = Player->FrameSize();
  if (Opened) {
    TCensorBrowserBlock& B = CensorBrowserBlock();
    // The track's cuts are divided by 1000 for the strip, which counts milliseconds: 2,500,000
    // becomes 2500. OpenClip passes its cuts on undivided.
    B.SetCutBegin(int32_t(std::clamp<int64_t>(Track.VideoCutBgn / 1000, 0, INT32_MAX)));
    B.SetCutEnd(int32_t(std::clamp<int64_t>(Track.VideoCutEnd / 1000, 0, INT32_MAX)));
    SeekTo(PositionUs < 1 ? 0 : PositionUs, true);
  }
  FinishOpening(S, false);
}

void TFormCensorship::OpenPictureLayer(TLayerTrack& Track, TPlxLayerPicture* Layer) {
  FLayerTrack = &Track;
  FPlxLayer = Layer;
  FKind = 4;
  LabelCensorHint->setText(
      QStringLiteral("Добавьте одну или несколько областей цензуры на объекты, которые хотите скрыть."));
  // If the stored list cannot be copied, the window starts with no areas instead of a partly
  // copied list.
  try {
    if (Track.Censors) FCensors.Assign(*Track.Censors);
  } catch (...) {
    FCensors.Clear();
  }
  // Layer or its image may be null; File is then empty and no orientation is read.
  const QString File = Layer && Layer->Image() ? Layer->Image()->FileName() : QString();
  FAngleRotate = 0;
  HFlip = VFlip = false;
  if (QFileInfo(File).suffix().toLower() == QLatin1String("jpg")) {
    // The EXIF number becomes a flip or a turn: 6 gives 90 degrees and so RotateItemIndex 1, 8
    // gives 270 and index 3. Any other value counts as upright.
    switch (GetExifOrientation(File)) {
      case 2: HFlip = true; break;
      case 3: FAngleRotate = 180; break;
      case 4: VFlip = true; break;
      case 6: FAngleRotate = 90; break;
      case 8: FAngleRotate = 270; break;
      default: break;
    }
  }
  RotateItemIndex = QuarterOf(FAngleRotate);
  if (FCensors.AngleRotate != FAngleRotate || FCensors.HFlip != HFlip || FCensors.VFlip != VFlip)
    FCensors.RecalcAreas(FAngleRotate, HFlip, VFlip);
  // The axis covers just the shown stretch of the layer: a track from 4000 to 9000 gets an end
  // time of 5000.
  CensorBrowserBlock().SetEndTime(int32_t(std::clamp<int64_t>(Track.CutEnd - Track.CutBegin, 0, INT32_MAX)));
  // An animated GIF plays on the strip with its key points; any other picture is one still.
  TGifInfo Info;
  // The tests run from cheap to costly, and LoadGif is reached only for a GIF with more than one
  // image. A GIF that fails any of them is treated as a still below.
  const bool Animated = QFileInfo(File).suffix().toLower() == QLatin1String("gif") && ReadGifInfo(File, Info) &&
                        Info.ImageCount > 1 && LoadGif(File);
  if (!Animated) {
    PanelCensorBrowser->hide();
    PanelPoints->hide();
    // The picture as the loader gives it (already turned by its EXIF orientation), turned back so
    // that the preview's own turn applies once.
    try {
      LoadPictureToBitmap32(&BitMapPhoto, File, 0, 0);
    } catch (...) {
      BitMapPhoto.SetSize(0, 0);
    }
    // Each turn is undone by its complement: index 1, 90 degrees, by Rotate270 and index 3 by
    // Rotate90.
    switch (RotateItemIndex) {
      case 1: BitMapPhoto.Rotate270(); break;
      case 2: BitMapPhoto.Rotate180(); break;
      case 3: BitMapPhoto.Rotate90(); break;
      default: break;
    }
  }
  BitMapPhoto.ResetAlpha();
  TPoint S = Layer && Layer->Image() ? Layer->Image()->ImageSize() : TPoint();
  // The size reported by the layer's image wins; the loaded bitmap is the fallback when that size
  // is missing or not positive.
  if ((S.X <= 0 || S.Y <= 0) && !BitMapPhoto.Empty()) S = TPoint(BitMapPhoto.Width(), BitMapPhoto.Height());
  // FinishOpening swaps the sides once more for a quarter turn, so the two swaps cancel: 3000 x
  // 4000 goes in as 4000 x 3000 and the limits end at 3000 x 4000.
  if (RotateItemIndex == 1 || RotateItemIndex == 3) S = TPoint(S.Y, S.X);
  FinishOpening(S, true);
}

// Common end of the three openings. Still is true for photos and picture layers, animated GIFs
// included, and makes the first picture appear at once instead of on a timer tick.
void TFormCensorship::FinishOpening(TPoint S, bool Still) {
  FTurnedPhotoValid = false;
  // The hint shows until the user closed it once for this kind of source.
  try {
    // A missing value leaves the hint as it is, visible. After ButtonCloseCensorHintClick has
    // stored false the hint stays hidden for that kind.
    TRegistry Reg;
    if (OpenProgramRegKey(&Reg) && Reg.ValueExists(HintValueName()))
      PanelCensorHint->setVisible(Reg.ReadBool(HintValueName(), true));
  } catch (...) {
  }
  SyncAreaRows();
  // The first area is selected and its click handler called by hand, as setCurrentRow does not
  // raise itemClicked. The rows have to be synchronised before this.
  if (ListCensorAreas->count() > 0) {
    ListCensorAreas->setCurrentRow(0);
    ListCensorAreasClick();
  }
  ButtonNextStep->setEnabled(ButtonPlay->isEnabled());
  // S is the source's size before the turn; the displayed frame is turned.
  const bool Quarter = RotateItemIndex == 1 || RotateItemIndex == 3;
  // A 1920 x 1080 source turned by 90 degrees gets the limits 1080 x 1920.
  WidthMaxValue = Quarter ? S.Y : S.X;
  HeightMaxValue = Quarter ? S.X : S.Y;
  PlayerSizeX = WidthMaxValue;
  PlayerSizeY = HeightMaxValue;
  // A black picture of the right size stands in until a frame arrives, and a frame already shown
  // is not overwritten. It also gives SavedSrcSize a size to read; with an unknown source size the
  // bitmap stays empty.
  if (WidthMaxValue > 0 && HeightMaxValue > 0 && PreviewImage->Bitmap().Empty()) {
    PreviewImage->Bitmap().SetSize(WidthMaxValue, HeightMaxValue);
    PreviewImage->Bitmap().Clear(0xFF000000);
  }
  PreviewImageResize();
  if (Still) {
    PreviewTimerTag = 1;
    PreviewTimerTimer();
    ListCensorPointsClick(nullptr);
  }
  PreviewTimer->start();
  ButtonAddArea->setEnabled(true);
  UpdateAreaButtons();
  UpdateControls();
  UpdateTimeLabel();
}

// ---- The round trip ----

TCensors* TFormCensorship::StoredCensors() const {
  // Returns the source's own list, not the working copy. It is null when the source has none yet,
  // so callers must check. Each opening sets one of the three pointers, which decides the branch.
  if (FVideoItem) return FVideoItem->Censors();
  if (FVideoLayerTrack) return FVideoLayerTrack->Censors.get();
  if (FLayerTrack) return FLayerTrack->Censors.get();
  return nullptr;
}

TPoint TFormCensorship::SavedSrcSize() const {
  // The stored size is that of the preview bitmap, which is why that bitmap has to carry the
  // source's real dimensions.
  const TBitmap32& View = PreviewImage->Bitmap();
  TPoint Size(View.Width(), View.Height());
  // A source that never showed keeps the size stored.
  if (View.Empty()) return StoredCensors() ? StoredCensors()->SrcSize : FCensors.SrcSize;
  // Brings any angle into 0 to 359, so that -90 and 270 are treated alike.
  const int32_t A = ((FAngleRotate % 360) + 360) % 360;
  // A video layer is shown turned but stored unturned, so the sides are swapped back: a 1080 x
  // 1920 preview is saved as 1920 x 1080.
  if (FKind == 3 && (A == 90 || A == 270)) Size = TPoint(Size.Y, Size.X);
  return Size;
}

// Builds in Out the list exactly as it would be stored, leaving FCensors alone. SaveCensors writes
// this form and RunCensorshipWindow compares it with the stored one. Clips keep the displayed
// orientation.
void TFormCensorship::StoredForm(TCensors& Out) const {
  Out.Assign(FCensors);
  Out.SrcSize = SavedSrcSize();
  // A layer keeps its areas unturned: the render turns them with the layer.
  if (LayerSource()) Out.RecalcAreas(0, false, false);
}

bool TFormCensorship::Unchanged() const {
  const TCensors* Own = StoredCensors();
  // No stored list and an empty one mean the same: nothing has changed as long as the window has
  // no areas either. This matters because ShowCensorshipVideoItem creates an empty list before
  // opening.
  if (!Own || Own->Count() == 0) return FCensors.Count() == 0;
  // The stored list taken the way the window took it when it opened (turned to what the user sees),
  // so that an untouched list compares equal however the turns round its fractions.
  TCensors Theirs;
  // Works on a copy, since recalculating the source's own list would alter it by merely asking.
  Theirs.Assign(*Own);
  if (Theirs.AngleRotate != FCensors.AngleRotate || Theirs.HFlip != FCensors.HFlip || Theirs.VFlip != FCensors.VFlip)
    Theirs.RecalcAreas(FCensors.AngleRotate, FCensors.HFlip, FCensors.VFlip);
  // The source size alone is no change: an untouched window writes nothing and keeps the redo list.
  return FCensors.IsEqualToTracking(&Theirs);
}

bool TFormCensorship::SaveCensors(THistorySPManager* History) {
  // Returns true only when something was written. Without a history nothing is stored at all, even
  // if the areas differ.
  if (!History || Unchanged()) return false;
  TCensors New;
  StoredForm(New);
  TCensors* Own = StoredCensors();
  // The undo record is added before the source is touched. The history is then locked during the
  // write and unlocked on both ways out; an exception that skipped Unlock would leave it locked.
  History->AddRecord(LayerSource() ? hssrtOnlyLayers : thssrtStandard);
  History->Lock();
  try {
    if (!Own) {
      if (FVideoItem) {
        FVideoItem->CreateCensors();
      } else {
        TLayerTrack* Track = FVideoLayerTrack ? static_cast<TLayerTrack*>(FVideoLayerTrack) : FLayerTrack;
        Track->Censors = std::make_unique<TCensors>();
      }
      // Fetched again because Own was null until the list was created just above.
      Own = StoredCensors();
    }
    // Assigns into the existing object instead of replacing it, so pointers others hold to the
    // source's list stay valid.
    Own->Assign(New);
    FCensors.SrcSize = New.SrcSize;
  } catch (...) {
    History->Unlock();
    throw;
  }
  History->Unlock();
  return true;
}

namespace {

// The window the history belongs to (none without a history).
IProjectHost* HostOf(const THistorySPManager* History) { return History ? History->OwnerForm() : nullptr; }

// After a saving close on a clip, whether or not anything was stored: the preview slot holding the
// clip shows the areas as they are now without waiting for a new frame (its frames cleared, its
// player's current picture handed on again through the areas, or, for a moving picture, a seek to
// the position bar), and the storyboard's picture of the clip is made again.
void RefreshClipPreview(IProjectHost& Host, const TVideoItem& Clip) {
  const TPlayerSlotSource Source = Host.ClipSlotSource(&Clip);
  // The slot steps are for a clip that is in a preview slot. The position update, the view timer
  // and the last call below run in either case.
  if (Source != pssNone) {
    Host.ClipSlotClearFrames(&Clip);
    // With pan and zoom applied, a video is refreshed by a seek; otherwise its current frame is
    // handed on again. A photo is refreshed only when its slot holds an image.
    if (Clip.TypeItem == tiVideo && Source == pssVideo && !Clip.PanZoomInfo.Apply) {
      Host.ClipSlotRefrCurrentFrame(&Clip);
    } else if (Clip.TypeItem == tiVideo && Clip.PanZoomInfo.Apply) {
      Host.SetFilePlayIndex(-1);
      Host.PlayersSeek(Host.ProgressBarPosition() * 1000, true, false);
      Host.SetUpdatePosition();
    } else if (Clip.TypeItem == tiPhoto && Source == pssImage) {
      Host.ClipSlotRefrCurrentFrame(&Clip);
    }
    Host.ClipSlotResetProcessedFrames(&Clip);
  }
  Host.SetUpdatePosition();
  Host.SetTimerViewEnabled(true);
  Host.AddCurSynchrToArray(false);
}

// Runs the window for one source. Open loads it, and the closing step fills the three outputs,
// saves on acceptance and refreshes the preview of a clip. That step reads the form's members, so
// it has to run while the form still exists.
template <typename TOpen>
int32_t RunCensorshipWindow(TOpen&& Open, THistorySPManager* History, int32_t& AreaCount, int32_t& MaxKeyPointCount,
                            bool& NoChange) {
  auto OpenSkinned = [&](TFormCensorship& Form) {
    // The strip's scroll bar in the timeline's look.
    if (IProjectHost* Host = HostOf(History); Host && Form.CensorBrowser->ScrollBar())
      Host->CopyTimeLineScrollPictures(*Form.CensorBrowser->ScrollBar());
    Open(Form);
  };
  return RunModalWindow(FormCensorship, OpenSkinned, [&](TFormCensorship& Form, int32_t Result) {
    // The counts describe the working copy and are filled in for a cancelled window too. Areas
    // with 1, 4 and 2 key points give an AreaCount of 3 and a MaxKeyPointCount of 4.
    AreaCount = Form.FCensors.Count();
    MaxKeyPointCount = 0;
    for (int32_t I = 0; I < AreaCount; ++I)
      MaxKeyPointCount = std::max(MaxKeyPointCount, Form.FCensors.GetCensorArea(I)->Count());
    NoChange = Form.FTrackingNoChange;
    // 1 is QDialog::Accepted, reached by the save button or by answering yes in done().
    if (Result == 1) {
      const TCensors* Own = Form.StoredCensors();
      // When the flag reports no tracking change although the lists differ, the stored form
      // decides. This has to come before SaveCensors, which copies the new areas into Own and
      // would make the comparison meaningless.
      if (History && Form.FTrackingNoChange && Own && !Form.Unchanged()) {
        TCensors Copy;
        Form.StoredForm(Copy);
        NoChange = Copy.IsEqualToTracking(Own);
      }
      // The return value is not used: a clip's preview is refreshed after each accepting close,
      // whether or not anything was written.
      Form.SaveCensors(History);
      // The areas are stored: a preview that fails to redraw is logged, never taken for a failed save.
      if (IProjectHost* Host = HostOf(History); Host && Form.FVideoItem) {
        try {
          RefreshClipPreview(*Host, *Form.FVideoItem);
        } catch (...) {
          if (AppLog) AppLog->LogW(QStringLiteral("TFormCensorship: the preview slot was not redrawn"));
        }
      }
    }
  });
}

}  // namespace

int32_t ShowCensorshipVideoItem(TVideoItem& Item, THistorySPManager* History, int32_t& AreaCount,
                                int32_t& MaxKeyPointCount, bool& NoChange) {
  // Gives the clip a list up front; an empty one still counts as no areas in Unchanged.
  if (!Item.Censors()) Item.CreateCensors();
  IProjectHost* Host = HostOf(History);
  // A video opens at the source time under the timeline cursor. Photos, and calls without a host,
  // start at 0.
  const int64_t PositionUs =
      Item.TypeItem == tiVideo && Host ? SourceTimeUnderCursor(Item, Host->TimeLinePosition()) : 0;
  return RunCensorshipWindow([&](TFormCensorship& F) { F.OpenClip(Item, PositionUs); }, History, AreaCount,
                             MaxKeyPointCount, NoChange);
}

// The caller supplies the start position in microseconds, where anything below 1 means the
// beginning, and MetaAngle, which is added to the turn from the layer's effects.
int32_t ShowCensorshipVideoLayer(TVideoLayerTrack& Track, int64_t PositionUs, int32_t MetaAngle,
                                 THistorySPManager* History, int32_t& AreaCount, int32_t& MaxKeyPointCount,
                                 bool& NoChange) {
  return RunCensorshipWindow([&](TFormCensorship& F) { F.OpenVideoLayer(Track, PositionUs, MetaAngle); }, History,
                             AreaCount, MaxKeyPointCount, NoChange);
}

// Takes no start position, since OpenPictureLayer does not seek. Layer may be null: the window
// then opens without a file and works on the track's stored areas.
int32_t ShowCensorshipPictureLayer(TLayerTrack& Track, TPlxLayerPicture* Layer, THistorySPManager* History,
                                   int32_t& AreaCount, int32_t& MaxKeyPointCount, bool& NoChange) {
  return RunCensorshipWindow([&](TFormCensorship& F) { F.OpenPictureLayer(Track, Layer); }, History, AreaCount,
                             MaxKeyPointCount, NoChange);
}
