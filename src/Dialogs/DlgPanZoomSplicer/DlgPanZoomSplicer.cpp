/*
 * Builds and runs the window in which a camera motion is set by a start and an end rectangle over
 * two pictures, with the part a video clip adds to it. Run loads the item into a working copy, and
 * the edits change the layers and the bar. RefreshWorkingCopy then writes these into the copy
 * through ApplyToVideoItem, and SeekTimer redraws the preview from it. The item itself gets its
 * motion from the same ApplyToVideoItem once the dialog was accepted. Rectangles are in pixels of
 * the shown picture while edited, and in fractions of the unturned picture when stored.
 */
#include "Dialogs/DlgPanZoomSplicer/DlgPanZoomSplicer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Dialogs/DlgCrop/DlgCrop.h"
#include "Dialogs/DlgHintPanZoomRegion/DlgHintPanZoomRegion.h"
#include "Dialogs/DlgHintPanZoomType/DlgHintPanZoomType.h"
#include "engine/panzoom/PanZoomFrameThread.h"
#include "engine/panzoom/PanZoomPresets.h"
#include "engine/preview/ClipPlayer.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/SplicerClass.h"
#include "controls/PanZoomRubLayer.h"
#include "controls/PosBar.h"
#include "controls/ImageButton.h"
#include "controls/SkinArt.h"
#include "foundation/UtilsGeometry.h"
#include "foundation/UtilsPicture.h"
#include "foundation/Consts.h"
#include "foundation/DesktopShell.h"
#include "platform/base/Folders.h"
#include "foundation/Localization.h"
#include "platform/base/Registry.h"
#include "platform/media/RenderTarget.h"
#include "platform/widgets/ImageWidgets.h"

// Set by the constructor and cleared by the destructor of the window it points to; it owns
// nothing.
TFormPanZoomSplicer* FormPanZoomSplicer = nullptr;

namespace {

// The place in this list is the stored motion type: ApplyToVideoItem casts the list index to
// TMotionType. The order and the count of six must therefore match the 0 to 5 used when loading.
const char16_t* const MotionNames[] = {u"Постоянная скорость", u"Плавное движение", u"Выталкивание",
                                       u"Отскакивание", u"Плавное ускорение", u"Плавное замедление"};

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
float RoundHalfEven(float V) { return float(std::nearbyint(double(V))); }

// The marker pictures of the path: the dot at its start and the arrow at its end (pointing up).
void PathMarker(bool Arrow, TBitmap32& B) {
  B.FromImage(SkinArt(Arrow ? QStringLiteral("patharrow") : QStringLiteral("pathdot"), 12, 12));
}

}  // namespace

// ---- Geometry ----

int32_t PanZoomEditorAngle(int32_t Angle) {
  // Brings the angle into -179 to 180 and lets only quarter turns through: 270 becomes -90, -180
  // becomes 180, and 45 counts as no turn.
  int32_t A = Angle % 360;
  if (A > 180) A -= 360;
  if (A <= -180) A += 360;
  return A == 90 || A == -90 || A == 180 ? A : 0;
}

// Turns a rectangle by the clip's angle on its way into the item. It works on fractions of the
// picture, so the caller divides by the picture's size first. PanZoomStoredToDisplay undoes it.
TFloatRect PanZoomDisplayToStored(const TFloatRect& Display, int32_t Angle) {
  return RotateFloatRect(Display, PanZoomEditorAngle(Angle));
}

TFloatRect PanZoomStoredToDisplay(const TFloatRect& Stored, int32_t Angle) {
  const int32_t A = PanZoomEditorAngle(Angle);
  // The opposite turn. A half turn undoes itself, so 180 is passed as it is.
  return RotateFloatRect(Stored, A == 180 ? 180 : -A);
}

TFloatRect PanZoomResetRect(float W, float H, int32_t AX, int32_t AY) {
  return FitFloatRectToAspect(TFloatRect(0, 0, W, H), AX, AY, taCenter, taVerticalCenter);
}

// The test before a rectangle is laid on a view or written into an item. NaN, infinite, empty and
// reversed rectangles fail.
bool PanZoomRectStorable(const TFloatRect& R) {
  return std::isfinite(R.Left) && std::isfinite(R.Top) && std::isfinite(R.Right) && std::isfinite(R.Bottom) &&
         R.Right > R.Left && R.Bottom > R.Top;
}

// Keeps a dragged rectangle within the W by H picture. O is the rectangle before the change, and N
// the wanted one, corrected in place. A move shifts the whole rectangle back, a free resize cuts
// the crossing side, and a proportional resize also works out the other side from O's shape.
void PanZoomKeepInside(const TFloatRect& O, TFloatRect& N, TRBDragState State, bool Proportional, float W, float H) {
  const float ow = O.Right - O.Left, oh = O.Bottom - O.Top;
  // An old rectangle without width or height has no shape to keep and would bring a division by
  // zero, so it takes the simple way.
  const bool Usable = ow > 0 && oh > 0;
  if (State == dsMove || !Proportional || !Usable) {
    const bool Move = State == dsMove;
    if (N.Left <= 0) {
      // A move pushes the far side by the same amount to keep the size: Left -10 and Right 90
      // become 0 and 100.
      if (Move) N.Right -= N.Left;
      N.Left = 0;
    }
    if (N.Top <= 0) {
      if (Move) N.Bottom -= N.Top;
      N.Top = 0;
    }
    if (N.Right >= W) {
      if (Move) N.Left -= N.Right - W;
      N.Right = W;
    }
    if (N.Bottom > H) {
      if (Move) N.Top -= N.Bottom - H;
      N.Bottom = H;
    }
  } else {
    // Each side handle is treated together with a corner. The checks run one after another,
    // because putting one side right changes the other, which may then cross its own border.
    switch (State) {
      case dsSizeL:
      case dsSizeTR:
        if (N.Top <= 0) {
          N.Top = 0;
          if (State == dsSizeL)
            N.Left = O.Right - ow * (N.Bottom - N.Top) / oh;
          else
            N.Right = O.Left + ow * (N.Bottom - N.Top) / oh;
        }
        if (N.Left <= 0) {
          N.Left = 0;
          N.Top = O.Bottom - oh * (N.Right - N.Left) / ow;
        }
        if (N.Right >= W) {
          N.Right = W;
          N.Top = O.Bottom - oh * (N.Right - N.Left) / ow;
        }
        break;
      case dsSizeT:
      case dsSizeTL:
        // With O = (100, 100, 300, 200) dragged by the top left corner to (-20, 40, 300, 200),
        // Left becomes 0 and Top 200 - 100 * 300 / 200 = 50. The result is 300 by 150, still 2:1,
        // with the bottom right corner in place.
        if (N.Left <= 0) {
          N.Left = 0;
          N.Top = O.Bottom - oh * (N.Right - N.Left) / ow;
        }
        if (N.Top <= 0) {
          N.Top = 0;
          N.Left = O.Right - ow * (N.Bottom - N.Top) / oh;
        }
        break;
      case dsSizeR:
      case dsSizeBL:
        if (N.Bottom >= H) {
          N.Bottom = H;
          if (State == dsSizeBL)
            N.Left = O.Right - ow * (N.Bottom - N.Top) / oh;
          else
            N.Right = O.Left + ow * (N.Bottom - N.Top) / oh;
        }
        if (N.Right >= W) {
          N.Right = W;
          N.Bottom = O.Top + oh * (N.Right - N.Left) / ow;
        }
        if (N.Left <= 0) {
          N.Left = 0;
          N.Bottom = O.Top + oh * (N.Right - N.Left) / ow;
        }
        break;
      case dsSizeB:
      case dsSizeBR:
        if (N.Right >= W) {
          N.Right = W;
          N.Bottom = O.Top + oh * (N.Right - N.Left) / ow;
        }
        if (N.Bottom >= H) {
          N.Bottom = H;
          N.Right = O.Left + ow * (N.Bottom - N.Top) / oh;
        }
        break;
      default: break;
    }
  }
  // Whole pixels come last, so the shape may be off by a part of a pixel.
  N.Left = RoundHalfEven(N.Left);
  N.Top = RoundHalfEven(N.Top);
  N.Right = RoundHalfEven(N.Right);
  N.Bottom = RoundHalfEven(N.Bottom);
}

// ---- The window ----

TFormPanZoomEditor::TFormPanZoomEditor(QWidget* Owner, IProjectHost* Host, const QString& Name)
    : QDialog(Owner), FHost(Host) {
  // The name is also the prefix of the window's registry values. It and the minimum size have to
  // be set before LoadSizes, which uses both.
  setObjectName(Name);
  setWindowTitle(QStringLiteral("Эффект движения"));
  setMinimumSize(1050, 600);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  PathPresets = PanZoomPresetsFolder(false);
  BuildControls();
  LoadSizes();
}

TFormPanZoomEditor::~TFormPanZoomEditor() {
  SaveSizes();
  // The end layer points to the start layer; the link is cut before the views go, so that it does
  // not outlive its target.
  if (RubLayerEnd) RubLayerEnd->SetStartLayer(nullptr);
}

// The handlers are lambdas that call the methods when the signal comes. By then the window is
// fully built, so virtual ones reach the derived editor although this runs in the base
// constructor.
void TFormPanZoomEditor::BuildControls() {
  auto Button = [this](const QString& Text, const char* Name, QWidget* Parent) {
    auto* B = new QPushButton(Text, Parent ? Parent : this);
    B->setObjectName(QLatin1String(Name));
    // In a dialog Qt makes push buttons take Enter by themselves. This is switched off so that
    // only the button set as default answers it.
    B->setAutoDefault(false);
    return B;
  };

  // Top bar: the span and the motion.
  PanelTop = new QWidget(this);
  PanelTop->setObjectName(QStringLiteral("PanelTop"));
  auto* Top = new QHBoxLayout(PanelTop);
  LabelDuration = new QLabel(QStringLiteral("Длительность эффекта:"), PanelTop);
  auto Icon = [](const char* Name) { return QIcon(QPixmap::fromImage(SkinArt(QLatin1String(Name), 18, 18, SkinIcon))); };
  ButtonSetCutBegin = Button(QString(), "ButtonSetCutBegin", PanelTop);
  ButtonSetCutBegin->setIcon(Icon("cutleft"));
  ButtonSetCutBegin->setToolTip(QStringLiteral("Установить как начало обрезки"));
  ButtonSetCutEnd = Button(QString(), "ButtonSetCutEnd", PanelTop);
  ButtonSetCutEnd->setIcon(Icon("cutright"));
  ButtonSetCutEnd->setToolTip(QStringLiteral("Установить как конец обрезки"));
  EditCut = new QLineEdit(QStringLiteral("00:00:00.000 - 00:00:00.000"), PanelTop);
  EditCut->setObjectName(QStringLiteral("EditCut"));
  // The mask keeps each digit in a fixed column, and EditCutChange judges by the caret's column
  // which end is being typed.
  EditCut->setInputMask(QStringLiteral("99:99:99.999 - 99:99:99.999"));
  EditCut->setFixedWidth(230);
  LabelType = new QLabel(QStringLiteral("Тип эффекта:"), PanelTop);
  ComboBoxPresets = new QComboBox(PanelTop);
  ComboBoxPresets->setObjectName(QStringLiteral("ComboBoxPresets"));
  ComboBoxPresets->setIconSize(QSize(30, 30));
  ComboBoxPresets->setMinimumWidth(260);
  ComboBoxAnimation = new QComboBox(this);
  ComboBoxAnimation->setObjectName(QStringLiteral("ComboBoxAnimation"));
  for (const char16_t* N : MotionNames) ComboBoxAnimation->addItem(QString::fromUtf16(N));
  // Hidden, but still the holder of the motion type: loading sets its index and ApplyToVideoItem
  // reads it.
  ComboBoxAnimation->hide();
  auto Step = [&](const char* Name, const char* Art, const QString& Hint, int32_t Tag) {
    auto* B = Button(QString(), Name, PanelTop);
    B->setIcon(Icon(Art));
    B->setToolTip(Hint);
    B->setFixedSize(22, 22);
    // Press and release are used instead of a click so that a held button can repeat. The tag
    // tells TimerUpDownTimer which end moves and which way.
    connect(B, &QPushButton::pressed, this, [this, Tag] { ButtonUpLeftMouseDown(Tag); });
    connect(B, &QPushButton::released, this, [this] { ButtonUpLeftMouseUp(); });
    return B;
  };
  ButtonStartDown = Step("ButtonStartDown", "stepback", QStringLiteral("Начало на кадр назад"), 2);
  ButtonStartUp = Step("ButtonStartUp", "stepnext", QStringLiteral("Начало на кадр вперёд"), 1);
  ButtonEndDown = Step("ButtonEndDown", "stepback", QStringLiteral("Конец на кадр назад"), 4);
  ButtonEndUp = Step("ButtonEndUp", "stepnext", QStringLiteral("Конец на кадр вперёд"), 3);
  TimerUpDown = new QTimer(this);
  TimerUpDown->setInterval(400);
  connect(TimerUpDown, &QTimer::timeout, this, [this] { TimerUpDownTimer(); });
  Top->addStretch(1);
  Top->addWidget(LabelDuration);
  Top->addWidget(ButtonSetCutBegin);
  Top->addWidget(ButtonStartDown);
  Top->addWidget(ButtonStartUp);
  Top->addWidget(EditCut);
  Top->addWidget(ButtonEndDown);
  Top->addWidget(ButtonEndUp);
  Top->addWidget(ButtonSetCutEnd);
  Top->addSpacing(40);
  Top->addWidget(LabelType);
  Top->addWidget(ComboBoxPresets);
  Top->addStretch(1);
  connect(ButtonSetCutBegin, &QPushButton::clicked, this, [this] { ButtonSetCutBeginClick(); });
  connect(ButtonSetCutEnd, &QPushButton::clicked, this, [this] { ButtonSetCutEndClick(); });
  // textEdited comes from the user's typing alone, so the setText in UpdateCutEdit does not call
  // this handler again.
  connect(EditCut, &QLineEdit::textEdited, this, [this] { EditCutChange(int32_t(EditCut->cursorPosition())); });
  // Leaving the edit shows the span as it stands.
  connect(EditCut, &QLineEdit::editingFinished, this, [this] { UpdateCutEdit(); });
  // activated is sent for the user's choice and not for setCurrentIndex, so loading code can set
  // the lists without starting these handlers.
  connect(ComboBoxPresets, &QComboBox::activated, this, [this](int I) { ComboBoxPresetsChange(I); });
  connect(ComboBoxAnimation, &QComboBox::activated, this, [this](int I) { ComboBoxAnimationChange(I); });

  // Centre: the preview, the start and end views.
  PanelPreview = new QWidget(this);
  PanelPreview->setObjectName(QStringLiteral("PanelPreview"));
  auto* PreviewBox = new QVBoxLayout(PanelPreview);
  PreviewBox->setContentsMargins(0, 0, 0, 0);
  ImagePreview = new TImage32(PanelPreview);
  ImagePreview->setObjectName(QStringLiteral("ImagePreview"));
  ImagePreview->SetBitmapAlign(baCenter);
  ImagePreview->SetScaleMode(smResize);
  ImagePreview->SetColor(SkinTColor(SkinPanelDark));
  ImagePreview->setMinimumSize(240, 160);
  PreviewBox->addWidget(ImagePreview, 1);
  PopupMenuFilter = new QMenu(this);
  PopupMenuFilter->setObjectName(QStringLiteral("PopupMenuFilter"));
  // The numbers are the TFilterMode values that FilterMenuClick stores; -1 marks the separator.
  for (const auto& [Text, Tag] : {std::pair{u"Билинейная фильтрация", 1}, std::pair{u"Трилинейная фильтрация", 2},
                                  std::pair{u"", -1}, std::pair{u"Не использовать фильтрацию", 0}}) {
    if (Tag < 0) {
      PopupMenuFilter->addSeparator();
      continue;
    }
    QAction* A = PopupMenuFilter->addAction(QString::fromUtf16(Text));
    A->setCheckable(true);
    A->setData(Tag);
    // A plain copy, because a structured binding cannot be captured by a lambda before C++20.
    const int Filter = Tag;
    connect(A, &QAction::triggered, this, [this, Filter] { FilterMenuClick(Filter); });
  }
  connect(PopupMenuFilter, &QMenu::aboutToShow, this, [this] { FilterMenuPopup(); });
  ImagePreview->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ImagePreview, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { PopupMenuFilter->popup(ImagePreview->mapToGlobal(At)); });
  LabelClearPos = Button(QStringLiteral("Сбросить всё"), "LabelClearPos", PanelPreview);
  LabelClearPos->setFlat(true);
  LabelClearPos->setCursor(Qt::PointingHandCursor);
  PreviewBox->addWidget(LabelClearPos, 0, Qt::AlignHCenter);
  connect(LabelClearPos, &QPushButton::clicked, this, [this] { LabelClearPosClick(); });
  // The big play button over the preview: a translucent child the widget system composes.
  ButtonImagePlay = Button(QString(), "ButtonImagePlay", ImagePreview);
  ButtonImagePlay->setFixedSize(128, 128);
  ButtonImagePlay->setIcon(QIcon(QPixmap::fromImage(SkinArt(QStringLiteral("play"), 96, 96, SkinIcon))));
  ButtonImagePlay->setIconSize(QSize(96, 96));
  // The radius is half of the 128 pixel side, which makes the button round.
  ButtonImagePlay->setStyleSheet(QStringLiteral("QPushButton{background:rgba(0,0,0,90);border-radius:64px;border:none}"
                                                "QPushButton:hover{background:rgba(0,0,0,140)}"));
  ButtonImagePlay->hide();
  connect(ButtonImagePlay, &QPushButton::clicked, this, [this] { ButtonPlayClick(); });

  // Makes one of the two picture panels. The view and its size button are handed back through the
  // references, and the panel itself is the result.
  auto MakeView = [this, &Button, &Icon](const QString& Header, const char* Panel, const char* View, const char* Size,
                                  TImgView32*& Image, QPushButton*& SizeButton) {
    auto* P = new QWidget(this);
    P->setObjectName(QLatin1String(Panel));
    auto* Box = new QVBoxLayout(P);
    Box->setContentsMargins(4, 0, 4, 0);
    auto* Head = new QHBoxLayout();
    auto* L = new QLabel(Header, P);
    L->setObjectName(QLatin1String(Panel) + QStringLiteral("Header"));
    Head->addWidget(L);
    Head->addStretch(1);
    SizeButton = Button(QString(), Size, P);
    SizeButton->setIcon(Icon("fullscreen"));
    SizeButton->setToolTip(QStringLiteral("Увеличить область настройки"));
    SizeButton->setFixedSize(26, 22);
    Head->addWidget(SizeButton);
    Box->addLayout(Head);
    Image = new TImgView32(P);
    Image->setObjectName(QLatin1String(View));
    Image->SetBitmapAlign(baCenter);
    Image->SetScaleMode(smScale);
    Image->SetColor(SkinTColor(SkinPanelDark));
    Image->setMinimumSize(200, 150);
    Box->addWidget(Image, 1);
    return P;
  };
  PanelStart = MakeView(QStringLiteral("Стартовая позиция"), "PanelStart", "Image32Start", "StartSizeUpButton",
                        Image32Start, StartSizeUpButton);
  PanelEnd = MakeView(QStringLiteral("Конечная позиция"), "PanelEnd", "Image32End", "EndSizeUpButton", Image32End,
                      EndSizeUpButton);
  connect(StartSizeUpButton, &QPushButton::clicked, this, [this] { StartSizeUpButtonClick(); });
  connect(EndSizeUpButton, &QPushButton::clicked, this, [this] { EndSizeUpButtonClick(); });
  for (TImgView32* V : {Image32Start, Image32End}) {
    const bool End = V == Image32End;
    V->OnResize = [this](TObject*) { LayoutViews(); };
    V->OnMouseMove = [this, End](TObject*, TShiftState Shift, int32_t, int32_t, TCustomLayer*) {
      // Moving without the left button is ignored, or hovering over the view would pause the
      // preview and start seeks. The release below reports the final place of the rectangle.
      if (Shift & ssLeft) ImageMouseMove(End);
    };
    V->OnMouseUp = [this, End](TObject*, TMouseButton, TShiftState, int32_t, int32_t, TCustomLayer*) {
      ImageMouseMove(End);
    };
  }
  auto* Centre = new QHBoxLayout();
  Centre->addWidget(PanelPreview, 4);
  Centre->addWidget(PanelStart, 3);
  Centre->addWidget(PanelEnd, 3);

  // Player and span bars.
  auto* PlayerBar = new QHBoxLayout();
  SoundButton = Button(QString(), "SoundButton", nullptr);
  SoundButton->setIcon(Icon("volume"));
  SoundButton->setToolTip(QStringLiteral("Выключить звук"));
  ButtonPlay = NewSkinIconButton(this, "ButtonPlay", QStringLiteral("play"), 28, 0, QString(), QStringLiteral("pause"));
  ButtonBackStep = Button(QString(), "ButtonBackStep", nullptr);
  ButtonBackStep->setIcon(Icon("stepback"));
  ButtonBackStep->setToolTip(QStringLiteral("Кадр назад"));
  ButtonNextStep = Button(QString(), "ButtonNextStep", nullptr);
  ButtonNextStep->setIcon(Icon("stepnext"));
  ButtonNextStep->setToolTip(QStringLiteral("Кадр вперёд"));
  ButtonSwap = Button(QString(), "ButtonSwap", nullptr);
  ButtonSwap->setIcon(Icon("random"));
  ButtonSwap->setToolTip(QStringLiteral("Поменять местами"));
  ButtonSwap->hide();
  ButtonCopy = Button(QString(), "ButtonCopy", nullptr);
  ButtonCopy->setIcon(Icon("files"));
  ButtonCopy->setToolTip(QStringLiteral("Копировать"));
  ButtonCopy->hide();
  PopupMenuCopy = new QMenu(this);
  PopupMenuCopy->setObjectName(QStringLiteral("PopupMenuCopy"));
  ItemCopyStartToEnd = PopupMenuCopy->addAction(QStringLiteral("Копировать из Стартовой позиции в Конечную"));
  PopupMenuCopy->addSeparator();
  ItemCopyEndToStart = PopupMenuCopy->addAction(QStringLiteral("Копировать из Конечной позиции в Стартовую"));
  ItemSavePresetSeparator = PopupMenuCopy->addSeparator();
  ItemSavePreset = PopupMenuCopy->addAction(QStringLiteral("Сохранить как пресет"));
  ItemSavePresetSeparator->setVisible(false);
  ItemSavePreset->setVisible(false);
  connect(ItemCopyStartToEnd, &QAction::triggered, this, [this] { CopyLocation(true); });
  connect(ItemCopyEndToStart, &QAction::triggered, this, [this] { CopyLocation(false); });
  connect(ItemSavePreset, &QAction::triggered, this, [this] { ItemSavePresetClick(); });
  connect(ButtonSwap, &QPushButton::clicked, this, [this] { ButtonSwapClick(); });
  connect(ButtonCopy, &QPushButton::clicked, this, [this] { ButtonCopyClick(); });
  connect(SoundButton, &QPushButton::clicked, this, [this] { SoundButtonClick(); });
  connect(ButtonBackStep, &QPushButton::clicked, this, [this] { ButtonBackStepClick(); });
  ButtonPlay->OnClick = [this](TObject*) { ButtonPlayClick(); };
  connect(ButtonNextStep, &QPushButton::clicked, this, [this] { ButtonNextStepClick(); });
  LabelCurTime = new QLabel(QStringLiteral("00:00:00.000"), this);
  LabelCurTime->setObjectName(QStringLiteral("LabelCurTime"));
  LabelCutDuration = new QLabel(QStringLiteral("00:00:00.000"), this);
  LabelCutDuration->setObjectName(QStringLiteral("LabelCutDuration"));
  ProgressBar = new TPosbar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  SkinCutPosbar(ProgressBar);
  ProgressBar->OnChangePosBegin = [this](TObject*, TMovingState S, int64_t) { ProgressBarChangePosBegin(int32_t(S)); };
  ProgressBar->OnChangePosMoving = [this](TObject*, TMovingState S, int64_t) {
    ProgressBarChangePosMoving(int32_t(S));
  };
  ProgressBar->OnChangePosEnd = [this](TObject*, TMovingState S, int64_t) { ProgressBarChangePosEnd(int32_t(S)); };
  PlayerBar->addWidget(SoundButton);
  PlayerBar->addWidget(ButtonBackStep);
  PlayerBar->addWidget(ButtonPlay);
  PlayerBar->addWidget(ButtonNextStep);
  PlayerBar->addWidget(ButtonSwap);
  PlayerBar->addWidget(ButtonCopy);
  PlayerBar->addWidget(LabelCurTime);
  PlayerBar->addWidget(ProgressBar, 1);
  PlayerBar->addWidget(LabelCutDuration);

  // Bottom.
  auto* Bottom = new QHBoxLayout();
  ButtonHelp = Button(QStringLiteral("Посмотреть видеоурок"), "ButtonHelp", nullptr);
  connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
  // Like the other help items: nothing to open while no address of the lesson is set.
  ButtonHelp->setEnabled(!PanZoomHelpURL().isEmpty());
  ButtonOk = Button(QStringLiteral("Применить"), "ButtonOk", nullptr);
  ButtonOk->setDefault(true);
  // Stays off until LoadFromVideoItem has both pictures and both rectangles.
  ButtonOk->setEnabled(false);
  ButtonCancel = Button(QStringLiteral("Отмена"), "ButtonCancel", nullptr);
  connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
  // The result codes are 1 for accepted and 5 for cancelled; Run answers 5 for anything but 1.
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(5); });
  Bottom->addWidget(ButtonHelp);
  Bottom->addStretch(1);
  Bottom->addWidget(ButtonOk);
  Bottom->addWidget(ButtonCancel);

  auto* Main = new QVBoxLayout(this);
  Main->addWidget(PanelTop);
  Main->addLayout(Centre, 1);
  Main->addLayout(PlayerBar);
  Main->addLayout(Bottom);

  SeekTimer = new QTimer(this);
  // A seek comes 200 ms after the last start of the timer. Handlers that call start() on each
  // change therefore gather a run of changes into one seek.
  SeekTimer->setInterval(200);
  SeekTimer->setSingleShot(true);
  connect(SeekTimer, &QTimer::timeout, this, [this] { SeekTimerTimer(); });
  TimerHintPanZoomType = new QTimer(this);
  TimerHintPanZoomType->setInterval(2000);
  TimerHintPanZoomType->setSingleShot(true);
  connect(TimerHintPanZoomType, &QTimer::timeout, this, [this] { TimerHintPanZoomTypeTimer(); });
  TimerHintPanZoomRegion = new QTimer(this);
  TimerHintPanZoomRegion->setInterval(5000);
  TimerHintPanZoomRegion->setSingleShot(true);
  connect(TimerHintPanZoomRegion, &QTimer::timeout, this, [this] { TimerHintPanZoomRegionTimer(); });
  ProgressTimer = new QTimer(this);
  // Looks for a new frame 20 times a second. The timer runs only while something is played or a
  // sought frame is awaited.
  ProgressTimer->setInterval(50);
  connect(ProgressTimer, &QTimer::timeout, this, [this] { ProgressTimerTimer(); });
}

TPoint TFormPanZoomEditor::AspectTerms() const { return PanZoomAspectTerms(HostAspect(FHost)); }

// The layers exist only after the pictures were loaded, and pictures that are not empty keep the
// divisions by their size in ApplyToVideoItem away from zero.
bool TFormPanZoomEditor::CanApply() const {
  return RubLayerStart && RubLayerEnd && !Image32Start->Bitmap().Empty() && !Image32End->Bitmap().Empty();
}

// The view's bitmap object stays the same and gets a copy of the picture, shown opaque. The scale
// is not touched, so a picture of another size needs LayoutViews afterwards.
void TFormPanZoomEditor::SetViewPicture(TImgView32* View, const TBitmap32& Picture) {
  TBitmap32& B = View->Bitmap();
  B.Assign(Picture);
  B.ResetAlpha();
  B.SetDrawMode(dmOpaque);
  B.Changed();
  View->update();
}

// ---- Loading ----

void TFormPanZoomEditor::LoadFromVideoItem(TVideoItem* Item) {
  // An item of the wrong kind leaves the window as it is, with the apply button still off.
  if (!Item || !AcceptsItem(*Item)) return;
  // While this is set EditCutChange does nothing, and RefreshWorkingCopy waits until the start
  // layer exists.
  FLoading = true;
  FVideoItem = Item;
  FVideoItemTmp = NewWorkingCopy();
  // The common fields come from CopyItem and those of the derived item type from CopySourceFields.
  // Edits and the preview work on this copy.
  TProjectSplicer::CopyItem(Item, FVideoItemTmp.get());
  CopySourceFields(*Item);
  // Switched on in the copy only, so that the preview shows the motion even for an item that has
  // none yet.
  FVideoItemTmp->PanZoomInfo.Apply = true;
  FAngle = PanZoomEditorAngle(Item->GetAngleRotate());
  const TPanZoomInfo& P = Item->PanZoomInfo;
  const int64_t Max = std::max<int64_t>(Item->CutDuration(), 0) * 1000;
  ProgressBar->SetMax(Max);
  // A negative time means that no span is stored, and the whole clip is taken. Otherwise
  // milliseconds of the source become µs on the bar: with the clip starting at 2000 ms, a begin of
  // 3000 and a duration of 4000 give a span of 1000000 to 5000000.
  if (P.TimeBgn < 0 || P.Duration < 0)
    SetSpan(0, Max);
  else
    SetSpan(P.TimeBgn * 1000 - SpanBase(), (P.TimeBgn + P.Duration) * 1000 - SpanBase());
  UpdateTimeLabels();
  // Comes after the span is set, because the pictures are read at its two ends. When it fails no
  // layers are made, and CanApply keeps refusing.
  if (!LoadPictures(*Item) || Image32Start->Bitmap().Empty() || Image32End->Bitmap().Empty()) {
    FLoading = false;
    return;
  }
  for (TImgView32* V : {Image32Start, Image32End}) {
    auto* L = new TPanZoomRubLayer(&V->Layers());
    // A scaled layer keeps its location in pixels of the picture, not of the screen; the code that
    // resets, loads and stores rectangles relies on that.
    L->SetScaled(true);
    L->SetProportional(true);
    L->OnResizing = [this, L](TCustomLayer*, const TFloatRect& O, TFloatRect& N, TRBDragState D, TShiftState) {
      RubLayerResizing(L, O, N, D);
    };
    (V == Image32Start ? RubLayerStart : RubLayerEnd) = L;
  }
  TBitmap32 Dot, Arrow;
  PathMarker(false, Dot);
  PathMarker(true, Arrow);
  RubLayerEnd->SetMarkerBitmap1(Dot);
  RubLayerEnd->SetMarkerBitmap2(Arrow);
  RubLayerEnd->SetStartLayer(RubLayerStart);

  const TBitmap32& B = Image32Start->Bitmap();
  // The picture itself decides, replacing the folder and orientation Run was given. A square
  // picture counts as portrait.
  FOrient = B.Width() > B.Height() ? 0 : 1;
  PathPresets = PanZoomPresetsFolder(FOrient == 1);
  LoadPresetList();
  // The stored index is one more than the list's: 0 is a motion not set yet, 1 the user's own, 2
  // and up the presets. A stored 2 is therefore list item 1 and FPresetFiles[0].
  if (P.PresetIndex == 0) {
    ResetRegions();
  } else if (P.PresetIndex > 1 && !P.PresetName.isEmpty() && P.PresetIndex - 2 < FPresetFiles.size() &&
             QFileInfo(P.PresetName).fileName() ==
                 QFileInfo(FPresetFiles[P.PresetIndex - 2]).completeBaseName() + QStringLiteral(".dat")) {
    // A stored preset is recognised by its bare name in the current folder, never opened by its path.
    LoadPresetFile(FPresetFiles[P.PresetIndex - 2]);
    SetPresetIndex(P.PresetIndex - 1);
  } else {
    // The reset comes first so that a stored rectangle that cannot be used still leaves a valid
    // one. It also sets the list to the user's own motion, which the loading may then change.
    ResetRegions();
    LoadRegionsFromItem(*Item);
  }
  ButtonOk->setEnabled(CanApply());
  // Done before the preview opens, so that its first frame already carries the loaded motion.
  RefreshWorkingCopy();
  OpenPreview();
  LayoutViews();
  FLoading = false;
  // Cleared at the very end, because ResetRegions sets it while loading.
  IsModified = false;
}

void TFormPanZoomEditor::LoadPresetList() {
  FPresetFiles = ScanPanZoomPresets(PathPresets);
  const QStringList Names = ReadMotionPresetNames(MotionNamePresetsFile());
  const QStringList Icons = PanZoomPresetIcons(PathPresets);
  ComboBoxPresets->clear();
  // Item 0 is the user's own motion; each preset follows with its name and icon.
  ComboBoxPresets->addItem(Names.value(0, QStringLiteral("Пользовательское")));
  for (int32_t I = 0; I < FPresetFiles.size(); ++I) {
    QString Name = Names.value(I + 1);
    if (Name.isEmpty()) Name = QFileInfo(FPresetFiles[I]).completeBaseName();
    const QString IconFile = QFileInfo(FPresetFiles[I]).path() + QLatin1Char('/') +
                             QFileInfo(FPresetFiles[I]).completeBaseName() + QStringLiteral(".spng");
    QIcon Icon;
    if (Icons.contains(IconFile)) Icon = QIcon(QPixmap(IconFile));
    // A missing or unreadable icon is replaced by a white square of the list's icon size, so the
    // names stay in line.
    if (Icon.isNull()) {
      QPixmap Box(30, 30);
      Box.fill(Qt::white);
      Icon = QIcon(Box);
    }
    ComboBoxPresets->addItem(Icon, Name);
  }
  ComboBoxPresets->setCurrentIndex(0);
}

void TFormPanZoomEditor::SetPresetIndex(int32_t Index) {
  // Signals are held back while the index changes and then put back as they were, not simply
  // switched on, in case the caller had blocked them already.
  const bool Old = ComboBoxPresets->blockSignals(true);
  ComboBoxPresets->setCurrentIndex(std::clamp<int32_t>(Index, 0, std::max(0, ComboBoxPresets->count() - 1)));
  ComboBoxPresets->blockSignals(Old);
}

// Lays both rectangles at the project's shape in the centre of their pictures. The places are kept
// as the old ones, against which ImageMouseMove tells a moved rectangle. The motion type is not
// changed.
void TFormPanZoomEditor::ResetRegions() {
  if (!RubLayerStart || !RubLayerEnd) return;
  const TPoint A = AspectTerms();
  for (TPanZoomRubLayer* L : {RubLayerStart, RubLayerEnd}) {
    const TBitmap32& B = (L == RubLayerStart ? Image32Start : Image32End)->Bitmap();
    const TFloatRect R = PanZoomResetRect(float(B.Width()), float(B.Height()), A.X, A.Y);
    L->SetLocation(R);
    (L == RubLayerStart ? FOldStartLocation : FOldEndLocation) = R;
  }
  Image32End->update();
  SetPresetIndex(0);
  IsModified = true;
  RefreshWorkingCopy();
}

void TFormPanZoomEditor::LoadRegionsFromItem(const TVideoItem& Item) {
  if (!RubLayerStart || !RubLayerEnd) return;
  const TPanZoomInfo& P = Item.PanZoomInfo;
  // An unknown stored type is brought into the range of the six names before it is used as a list
  // index.
  FOldTpMotion = std::clamp<int32_t>(int32_t(P.TpMotion), 0, 5);
  ComboBoxAnimation->setCurrentIndex(FOldTpMotion);
  if (P.PresetIndex > 1 && P.PresetIndex - 1 <= FPresetFiles.size()) SetPresetIndex(P.PresetIndex - 1);
  const TBitmap32& B = Image32Start->Bitmap();
  const double W = B.Width(), H = B.Height();
  const TPoint A = AspectTerms();
  for (bool End : {false, true}) {
    const TFloatRect Stored = End ? P.RectEnd : P.RectBgn;
    // A stored rectangle that cannot be laid leaves the reset one.
    if (!PanZoomRectStorable(Stored)) continue;
    // The stored fractions belong to the unturned picture, so they are turned to the way the view
    // shows it before they are scaled to its pixels.
    const TFloatRect D = PanZoomStoredToDisplay(Stored, FAngle);
    const TFloatRect R = FitPanZoomPresetRect(D, W, H, A.X, A.Y, true, taCenter, taVerticalCenter);
    if (!PanZoomRectStorable(R)) continue;
    (End ? RubLayerEnd : RubLayerStart)->SetLocation(R);
    (End ? FOldEndLocation : FOldStartLocation) = R;
  }
  Image32End->update();
}

// Takes the path of the preset's picture and reads the .dat file of the same base name beside it.
// False means that the data did not read and nothing was changed; a single rectangle that cannot
// be laid only leaves the present one in place.
bool TFormPanZoomEditor::LoadPresetFile(const QString& PictureFile) {
  if (!RubLayerStart || !RubLayerEnd) return false;
  const QString File = QFileInfo(PictureFile).path() + QLatin1Char('/') + QFileInfo(PictureFile).completeBaseName() +
                       QStringLiteral(".dat");
  TPanZoomPresetData Preset;
  if (!ReadPanZoomPresetFile(File, Preset)) return false;
  const bool Expand = !PanZoomPresetKeepsShape(File);
  const TPoint A = AspectTerms();
  for (bool End : {false, true}) {
    const TBitmap32& B = (End ? Image32End : Image32Start)->Bitmap();
    const TFloatRect R = FitPanZoomPresetRect(End ? Preset.End : Preset.Start, B.Width(), B.Height(), A.X, A.Y, Expand,
                                              taCenter, taVerticalCenter);
    if (!PanZoomRectStorable(R)) continue;
    (End ? RubLayerEnd : RubLayerStart)->SetLocation(R);
    (End ? FOldEndLocation : FOldStartLocation) = R;
  }
  // Kept so that ComboBoxAnimationChange can tell the preset's own type from a different one
  // chosen later.
  FOldTpMotion = std::clamp<int32_t>(int32_t(Preset.Motion), 0, 5);
  ComboBoxAnimation->setCurrentIndex(FOldTpMotion);
  Image32End->update();
  return true;
}

// ---- Commands ----

void TFormPanZoomEditor::ComboBoxPresetsChange(int32_t Index) {
  // Item 0, the user's own motion, has no file behind it: choosing it keeps the rectangles as they
  // are.
  if (Index <= 0 || Index - 1 >= FPresetFiles.size()) return;
  if (!LoadPresetFile(FPresetFiles[Index - 1])) return;
  SetPresetIndex(Index);
  IsModified = true;
  RestartSeek();
}

void TFormPanZoomEditor::ComboBoxAnimationChange(int32_t Index) {
  IsModified = true;
  // Choosing the type the preset already has keeps the preset; another type makes the motion the
  // user's own.
  if (Index != FOldTpMotion) SetPresetIndex(0);
  RestartSeek();
}

// Corrects the wanted rectangle through N while the layer is being dragged. The preview is not
// refreshed here; that follows from the view's mouse events in ImageMouseMove.
void TFormPanZoomEditor::RubLayerResizing(TPanZoomRubLayer* Layer, const TFloatRect& O, TFloatRect& N,
                                           TRBDragState State) {
  const TBitmap32& B = (Layer == RubLayerEnd ? Image32End : Image32Start)->Bitmap();
  PanZoomKeepInside(O, N, State, Layer->Proportional(), float(B.Width()), float(B.Height()));
  IsModified = true;
}

void TFormPanZoomEditor::ImageMouseMove(bool End) {
  if (!RubLayerStart || !RubLayerEnd) return;
  PausePreview();
  Image32End->update();
  // A rectangle moved off where the preset put it makes the motion the user's own.
  const TFloatRect Old = End ? FOldEndLocation : FOldStartLocation;
  const TFloatRect Now = (End ? RubLayerEnd : RubLayerStart)->Location();
  // The old place is the very value that was given to SetLocation, so an exact comparison of the
  // floats is enough for an untouched rectangle.
  if (ComboBoxPresets->currentIndex() >= 0 &&
      (Old.Left != Now.Left || Old.Top != Now.Top || Old.Right != Now.Right || Old.Bottom != Now.Bottom))
    SetPresetIndex(0);
  RestartSeek();
}

// Puts the whole clip and both rectangles back. The motion type and the filter are kept.
void TFormPanZoomEditor::LabelClearPosClick() {
  PausePreview();
  SetSpan(0, ProgressBar->Max());
  ResetRegions();
  RequestSpanFrames();
  RestartSeek();
}

void TFormPanZoomEditor::ButtonSwapClick() {
  if (!RubLayerStart || !RubLayerEnd) return;
  // Both places are copied before either is set, as the first SetLocation would overwrite the one
  // still needed.
  const TFloatRect A = RubLayerStart->Location(), B = RubLayerEnd->Location();
  RubLayerStart->SetLocation(B);
  RubLayerEnd->SetLocation(A);
  Image32Start->update();
  Image32End->update();
  IsModified = true;
  RestartSeek();
}

void TFormPanZoomEditor::ButtonCopyClick() {
  PopupMenuCopy->popup(ButtonCopy->mapToGlobal(QPoint(0, ButtonCopy->height())));
}

void TFormPanZoomEditor::CopyLocation(bool StartToEnd) {
  if (!RubLayerStart || !RubLayerEnd) return;
  TPanZoomRubLayer* From = StartToEnd ? RubLayerStart : RubLayerEnd;
  TPanZoomRubLayer* To = StartToEnd ? RubLayerEnd : RubLayerStart;
  // With both rectangles equal the camera stands still, until one of them is moved again.
  To->SetLocation(From->Location());
  Image32Start->update();
  Image32End->update();
  IsModified = true;
  RestartSeek();
}

// Writes the rectangles as fractions, so the preset fits pictures of any size: a left side at 480
// of 1920 pixels is stored as 0.25. A failed write is answered with false and not thrown on.
bool TFormPanZoomEditor::SavePresetFile(const QString& FileName) {
  if (!CanApply()) return false;
  const TBitmap32& S = Image32Start->Bitmap();
  const TBitmap32& E = Image32End->Bitmap();
  auto Fractions = [](const TFloatRect& R, const TBitmap32& B) {
    const float W = float(B.Width()), H = float(B.Height());
    return TFloatRect(R.Left / W, R.Top / H, R.Right / W, R.Bottom / H);
  };
  TPanZoomPresetData Preset;
  Preset.Start = Fractions(RubLayerStart->Location(), S);
  Preset.End = Fractions(RubLayerEnd->Location(), E);
  try {
    WritePanZoomPresetFile(FileName, Preset, false);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void TFormPanZoomEditor::ItemSavePresetClick() {
  const QString Folder = PathPresets.endsWith(QLatin1Char('/')) ? PathPresets : PathPresets + QLatin1Char('/');
  const int32_t N = NextFreePanZoomPresetNumber(Folder);
  // The data file goes first, so that a failed write does not leave a picture without a preset.
  if (!SavePresetFile(PanZoomPresetFile(Folder, N, QStringLiteral(".dat")))) return;
  // The browser's picture: the start view's picture 120 wide with its rectangle.
  QImage Picture = Image32Start->Bitmap().ToImage().convertToFormat(QImage::Format_ARGB32);
  {
    // The painter has its own block so that it is finished before the picture is scaled and saved.
    QPainter P(&Picture);
    const TFloatRect R = RubLayerStart->Location();
    // The line is as many pixels wide as the picture will shrink by: 16 at a width of 1920, which
    // leaves about one pixel at 120.
    P.setPen(QPen(Qt::white, std::max(1.0, Picture.width() / 120.0)));
    P.drawRect(QRectF(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top));
  }
  Picture.scaledToWidth(120, Qt::SmoothTransformation).save(PanZoomPresetFile(Folder, N, QStringLiteral(".png")), "PNG");
  // LoadPresetList clears the list and selects item 0, so the user's choice is put back by its
  // number.
  const int32_t Index = ComboBoxPresets->currentIndex();
  LoadPresetList();
  SetPresetIndex(Index);
}

void TFormPanZoomEditor::StartSizeUpButtonClick() { ToggleEnlarged(false); }
void TFormPanZoomEditor::EndSizeUpButtonClick() { ToggleEnlarged(true); }

void TFormPanZoomEditor::ToggleEnlarged(bool End) {
  // The other view and the preview step aside while one view is enlarged.
  QWidget* Other = End ? PanelStart : PanelEnd;
  // The state is read from the other panel instead of being kept in a field. isHidden tells an
  // explicit hide, so it is right even while the window itself is not shown.
  const bool Big = !Other->isHidden();
  Other->setVisible(!Big);
  PanelPreview->setVisible(!Big);
  (End ? EndSizeUpButton : StartSizeUpButton)
      ->setToolTip(Big ? QStringLiteral("Уменьшить область настройки") : QStringLiteral("Увеличить область настройки"));
  LayoutViews();
}

// Brings the three panels back when one view is enlarged. The result tells keyPressEvent whether
// Escape was used up by it.
bool TFormPanZoomEditor::ShrinkEnlargedView() {
  if (PanelEnd->isHidden() && !PanelStart->isHidden()) {
    StartSizeUpButtonClick();
    return true;
  }
  if (PanelStart->isHidden() && !PanelEnd->isHidden()) {
    EndSizeUpButtonClick();
    return true;
  }
  return false;
}

void TFormPanZoomEditor::SoundButtonClick() {
  // The state lives in a property of the button. A property not set yet reads as false, so the
  // first click mutes.
  const bool Muted = !SoundButton->property("Muted").toBool();
  SoundButton->setProperty("Muted", Muted);
  SetPreviewMute(Muted);
  SoundButton->setToolTip(Muted ? QStringLiteral("Включить звук") : QStringLiteral("Выключить звук"));
  SoundButton->setIcon(QIcon(QPixmap::fromImage(SkinArt(Muted ? QStringLiteral("mute") : QStringLiteral("volume"), 18, 18, SkinIcon))));
}

// Only closes the dialog; Run writes the motion into the item after exec has returned.
void TFormPanZoomEditor::ButtonOkClick() {
  if (!CanApply()) return;
  done(1);
}

void TFormPanZoomEditor::ButtonHelpClick() {
  const QString Url = PanZoomHelpURL();
  if (!Url.isEmpty()) ShellOpen(Url);
}

void TFormPanZoomEditor::FilterMenuPopup() {
  // Without a working copy -1 matches no entry, and nothing is ticked.
  const int32_t Mode = FVideoItemTmp ? int32_t(FVideoItemTmp->PanZoomInfo.FilterMode) : -1;
  for (QAction* A : PopupMenuFilter->actions())
    if (!A->isSeparator()) A->setChecked(A->data().toInt() == Mode);
}

void TFormPanZoomEditor::FilterMenuClick(int32_t Tag) {
  if (!FVideoItemTmp || Tag < 0 || Tag > 2) return;
  // Held in the working copy alone, as no control keeps it. ApplyToVideoItem takes it from there
  // to the item.
  FVideoItemTmp->PanZoomInfo.FilterMode = TFilterMode(Tag);
  IsModified = true;
  RestartSeek();
}

// ---- Writing into a clip ----

bool TFormPanZoomEditor::ApplyToVideoItem(TVideoItem& Item) {
  // Serves both the working copy on each refresh and the real item at the end. All the checks come
  // before the first write, so an answer of false leaves Item unchanged.
  if (!CanApply()) return false;
  const TBitmap32& BS = Image32Start->Bitmap();
  const TBitmap32& BE = Image32End->Bitmap();
  const TFloatRect S = RubLayerStart->Location(), E = RubLayerEnd->Location();
  const TFloatRect FS(S.Left / BS.Width(), S.Top / BS.Height(), S.Right / BS.Width(), S.Bottom / BS.Height());
  const TFloatRect FE(E.Left / BE.Width(), E.Top / BE.Height(), E.Right / BE.Width(), E.Bottom / BE.Height());
  if (!PanZoomRectStorable(FS) || !PanZoomRectStorable(FE)) return false;
  TPanZoomInfo& P = Item.PanZoomInfo;
  // Applying a motion switches off the item's crop.
  if (Item.CropInfo.FApply) Item.CropInfo.FApply = false;
  if (FVideoItemTmp) P.FilterMode = FVideoItemTmp->PanZoomInfo.FilterMode;
  P.RectBgn = PanZoomDisplayToStored(FS, FAngle);
  P.RectEnd = PanZoomDisplayToStored(FE, FAngle);
  const int32_t Motion = ComboBoxAnimation->currentIndex();
  if (Motion >= 0 && Motion <= 5) P.TpMotion = TMotionType(Motion);
  const int32_t Preset = ComboBoxPresets->currentIndex();
  // The reverse of the loading: list item 0 is stored as index 1 without a name, and list item 3
  // as index 4 with its .dat file.
  if (Preset < 1 || Preset - 1 >= FPresetFiles.size()) {
    P.PresetName.clear();
    P.PresetIndex = 1;
  } else {
    QString Name = FPresetFiles[Preset - 1];
    Name = QFileInfo(Name).path() + QLatin1Char('/') + QFileInfo(Name).completeBaseName() + QStringLiteral(".dat");
    const QString Program = GetProgramDir();
    // Without the program's folder in front, the name does not depend on where the program stands.
    // The loading compares only the bare file name anyway.
    if (!Program.isEmpty()) Name.remove(Program);
    P.PresetName = Name;
    P.PresetIndex = Preset + 1;
  }
  // Stored as whole milliseconds of the source, the rest dropped: a base of 2000000 µs and a start
  // of 1234567 give 3234.
  P.TimeBgn = (SpanBase() + CutStart()) / 1000;
  P.Duration = (CutEnd() - CutStart()) / 1000;
  P.Apply = true;
  return true;
}

// Called from timers and mouse handlers, so a failure is swallowed and does not leave an event
// handler; the preview then goes on with what the copy holds.
void TFormPanZoomEditor::RefreshWorkingCopy() {
  if ((FLoading && !RubLayerStart) || !FVideoItemTmp) return;
  try {
    ApplyToVideoItem(*FVideoItemTmp);
  } catch (...) {
  }
}

// The common end of an edit: the copy is brought up to date at once, and the preview follows when
// the timer runs out.
void TFormPanZoomEditor::RestartSeek() {
  RefreshWorkingCopy();
  FSeekTime = SpanBase() + ProgressBar->Position();
  SeekTimer->start();
}

// ---- Layout, size and closing ----

void TFormPanZoomEditor::LayoutViews() {
  // Each view shows its whole frame with a margin of 9 pixels.
  for (TImgView32* V : {Image32Start, Image32End}) {
    const TBitmap32& B = V->Bitmap();
    if (B.Empty()) continue;
    // The smaller of the two ratios fits both directions and keeps the shape. For a 1920 by 1080
    // picture in a view of 418 by 318, that is 400 / 1920 = 0.208 and not 300 / 1080 = 0.278.
    const double AW = std::max(V->width() - 18, 1), AH = std::max(V->height() - 18, 1);
    V->SetScale(float(std::min(AW / B.Width(), AH / B.Height())));
  }
  if (ButtonImagePlay && ImagePreview)
    ButtonImagePlay->move((ImagePreview->width() - ButtonImagePlay->width()) / 2,
                          (ImagePreview->height() - ButtonImagePlay->height()) / 2);
}

void TFormPanZoomEditor::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  LayoutViews();
}

void TFormPanZoomEditor::LoadSizes() {
  // 8/10 of the work area, or the size the user left the window at, fitted to the screen.
  const QScreen* Screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  const QRect Area = Screen ? Screen->availableGeometry() : QRect(0, 0, 1280, 800);
  int32_t W = Area.width() / 10 * 8, H = Area.height() / 10 * 8;
  bool Maximized = false;
  try {
    TRegistry Reg;
    if (OpenProgramRegKey(&Reg)) {
      const QString Name = objectName();
      if (Reg.ValueExists(Name + QStringLiteral("WS"))) {
        // 2 stands for maximized and 0 for a normal window. The saved width and height are read
        // only for 0, so a window opened maximized goes back to the default size when restored.
        const int32_t State = Reg.ReadInteger(Name + QStringLiteral("WS"));
        if (State == 2) Maximized = true;
        if (State == 0 && Reg.ValueExists(Name + QStringLiteral("W")) && Reg.ValueExists(Name + QStringLiteral("H"))) {
          W = Reg.ReadInteger(Name + QStringLiteral("W"));
          H = Reg.ReadInteger(Name + QStringLiteral("H"));
        }
      }
    }
  } catch (...) {
  }
  // The upper bound is raised to the minimum on a small screen, because std::clamp needs its
  // bounds in order.
  W = std::clamp(W, minimumWidth(), std::max(minimumWidth(), Area.width()));
  H = std::clamp(H, minimumHeight(), std::max(minimumHeight(), Area.height()));
  resize(W, H);
  if (Maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void TFormPanZoomEditor::SaveSizes() {
  // Everything is caught, since this runs in the destructor, where an escaping exception would end
  // the program. The registry is not essential for closing.
  try {
    TRegistry Reg;
    if (!OpenProgramRegKey(&Reg)) return;
    const QString Name = objectName();
    const int32_t State = isMaximized() ? 2 : 0;
    Reg.WriteInteger(Name + QStringLiteral("WS"), State);
    // The size of a maximized window is not written, so the last normal size stays in the
    // registry.
    if (State == 0) {
      Reg.WriteInteger(Name + QStringLiteral("W"), width());
      Reg.WriteInteger(Name + QStringLiteral("H"), height());
    }
  } catch (...) {
  }
}

// May run several times, as closing the window, done and the derived destructor all lead here.
// FPlaying is cleared directly, without the button changes of PausePreview.
void TFormPanZoomEditor::StopPreview() {
  TimerUpDown->stop();
  TimerHintPanZoomType->stop();
  TimerHintPanZoomRegion->stop();
  SeekTimer->stop();
  ProgressTimer->stop();
  FPlaying = false;
}

void TFormPanZoomEditor::closeEvent(QCloseEvent* Event) {
  // From here on late frames and hint timers find FClose set and do nothing.
  FClose = true;
  IsModified = false;
  StopPreview();
  QDialog::closeEvent(Event);
}

// Escape and the window's close button come here through QDialog, so they give the same result as
// the cancel button and not Qt's own 0.
void TFormPanZoomEditor::reject() { done(5); }

QPoint TFormPanZoomEditor::HintTypePlace() const {
  // Two thirds into the motion group ("Тип эффекта:" and its list), just under it.
  const QPoint Left = LabelType->mapToGlobal(QPoint(0, 0));
  const QPoint Right = ComboBoxPresets->mapToGlobal(QPoint(ComboBoxPresets->width(), ComboBoxPresets->height()));
  // With the label at x = 100 and the list ending at 400, the bubble is placed at 300.
  const int32_t Width = Right.x() - Left.x();
  return QPoint(Left.x() + Width / 3 * 2, Right.y() - 3);
}

QPoint TFormPanZoomEditor::HintRegionPlace() const {
  return Image32Start->mapToGlobal(QPoint(0, Image32Start->height())) - QPoint(0, 10);
}

void TFormPanZoomEditor::TimerHintPanZoomTypeTimer() {
  TimerHintPanZoomType->stop();
  if (FClose || !isVisible()) return;
  const QPoint P = HintTypePlace();
  ShowHintPanZoomType(P.x(), P.y());
}

void TFormPanZoomEditor::TimerHintPanZoomRegionTimer() {
  TimerHintPanZoomRegion->stop();
  if (FClose || !isVisible()) return;
  const QPoint P = HintRegionPlace();
  ShowHintPanZoomRegion(P.x(), P.y());
}

void TFormPanZoomEditor::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Each bubble's timer starts once for the window.
  for (QTimer* T : {TimerHintPanZoomType, TimerHintPanZoomRegion}) {
    // The window may be shown more than once; the property on the timer keeps a hint from being
    // started again.
    if (T->property("Started").toBool()) continue;
    T->setProperty("Started", true);
    T->start();
  }
  RestartSeek();
}

void TFormPanZoomEditor::moveEvent(QMoveEvent* Event) {
  QDialog::moveEvent(Event);
  if (FClose) return;
  // The bubbles are placed in screen coordinates, so they have to be moved along with the window.
  if (IsHintPanZoomTypeVisible()) {
    const QPoint P = HintTypePlace();
    MoveHintPanZoomType(P.x(), P.y());
  }
  if (IsHintPanZoomRegionVisible()) {
    const QPoint P = HintRegionPlace();
    MoveHintPanZoomRegion(P.x(), P.y());
  }
}

void TFormPanZoomEditor::keyPressEvent(QKeyEvent* Event) {
  // The first Escape only brings an enlarged view back; without one the key goes on to QDialog,
  // which cancels.
  if (Event->key() == Qt::Key_Escape && ShrinkEnlargedView()) {
    Event->accept();
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TFormPanZoomEditor::done(int Result) {
  // The flag is set and the timers are stopped before QDialog::done ends the exec loop, so no tick
  // works on a window that is closing.
  FClose = true;
  CloseHintPanZoomType();
  StopPreview();
  QDialog::done(Result);
}

// ---- The video clip's editor ----

TFormPanZoomSplicer::TFormPanZoomSplicer(QWidget* Owner, IProjectHost* Host)
    : TFormPanZoomEditor(Owner, Host, QStringLiteral("FormPanZoomSplicer")) {
  FPlayer = std::make_unique<TMyFFPlayer>();
  // The player draws on a hidden target; the preview lays the motion on each frame it takes.
  FHiddenTarget = std::make_unique<TRenderTargetWidget>();
  FHiddenTarget->hide();
  FPlayer->SetVideoPanel(FHiddenTarget.get());
  FPlayer->NoRotateApplyFilter = true;
  FormPanZoomSplicer = this;
}

TFormPanZoomSplicer::~TFormPanZoomSplicer() {
  if (FormPanZoomSplicer == this) FormPanZoomSplicer = nullptr;
  // The timers, the player and the worker are stopped first. The player is then closed and freed
  // while the hidden target it draws on still exists, and the worker goes while the window its
  // callback captures is still whole.
  StopPreview();
  if (FPlayer) FPlayer->CloseFile();
  FPlayer.reset();
  FUpdatePreviewTherad.reset();
}

bool TFormPanZoomSplicer::AcceptsItem(const TVideoItem& Item) const {
  // Both the type mark and the real class are checked, because CopySourceFields and LoadPictures
  // cast the item without another test.
  return Item.TypeItem == tiVideo && dynamic_cast<const TVideoItemFile*>(&Item) != nullptr;
}

std::unique_ptr<TVideoItem> TFormPanZoomSplicer::NewWorkingCopy() const { return std::make_unique<TVideoItemFile>(); }

// The cast holds because NewWorkingCopy makes no other class; without a copy the result is null.
TVideoItemFile* TFormPanZoomSplicer::WorkingCopy() const { return static_cast<TVideoItemFile*>(FVideoItemTmp.get()); }

void TFormPanZoomSplicer::CopySourceFields(const TVideoItem& Item) {
  const auto& File = static_cast<const TVideoItemFile&>(Item);
  TVideoItemFile* W = WorkingCopy();
  // OpenPreview and the playing count from the copy's CutBegin and SpanBase from the item's, so
  // the two have to be equal.
  W->CutBegin = File.CutBegin;
  W->CutEnd = File.CutEnd;
  W->VideoFile = File.VideoFile;
  W->VideoSize = File.VideoSize;
  W->DARInfo = File.DARInfo;
  W->DARUserInfo = File.DARUserInfo;
  W->FFrameDuration = File.FFrameDuration;
}

// The length found when the preview opened comes first, then the clip's own in milliseconds, then
// 40000 µs. The result is above zero in each case but a length so small that it rounds to nothing.
int64_t TFormPanZoomSplicer::FrameDurationUs() const {
  if (FFrameDuration > 0) return FFrameDuration;
  const double Ms = FVideoItemTmp ? WorkingCopy()->FrameDuration() : 0;
  return Ms > 0 ? int64_t(std::llround(Ms * 1000)) : 40000;
}

// Where the clip begins in its source, in µs. Added to a time on the bar it gives the source time
// that the player and the worker use.
int64_t TFormPanZoomSplicer::SpanBase() const { return FVideoItem ? FVideoItem->CutBegin * 1000 : 0; }

bool TFormPanZoomSplicer::LoadPictures(const TVideoItem& Item) {
  const auto& File = static_cast<const TVideoItemFile&>(Item);
  const QString Name = File.VideoFile;
  if (Name.isEmpty() || !QFileInfo(Name).isFile()) return false;
  // The frames at both ends of the span, on the worker's own routine, so later frames match them.
  TPanZoomFrameSource Source;
  Source.FileName = Name;
  // The shape set by the user counts only when both of its terms are given; otherwise the file's
  // own is used.
  Source.DAR = File.DARUserInfo.X != 0 && File.DARUserInfo.Y != 0 ? File.DARUserInfo : File.DARInfo;
  Source.AngleRotate = FAngle;
  for (bool End : {false, true}) {
    TBitmap32 Raw, Frame;
    const int64_t T = SpanBase() + (End ? CutEnd() : CutStart());
    // A frame that does not decode stays empty. The empty picture still goes to the view, and the
    // check after the loop turns it into a failure.
    if (TUpdatePreviewTherad::DecodeToBuffer(Name, T, Raw)) TUpdatePreviewTherad::PrepareFrame(Raw, Source.DAR, FAngle, Frame);
    SetViewPicture(End ? Image32End : Image32Start, Frame);
    (End ? FLastEndRequest : FLastStartRequest) = T;
  }
  if (Image32Start->Bitmap().Empty() || Image32End->Bitmap().Empty()) return false;
  // Made only once both pictures are there. The callback holds this window, so the destructor has
  // to release the worker.
  FUpdatePreviewTherad = std::make_unique<TUpdatePreviewTherad>(
      this, Source, [this](bool End, int64_t PTS, const TBitmap32& Frame) { FrameArrived(End, PTS, Frame); });
  return true;
}

void TFormPanZoomSplicer::SetPreviewMute(bool Value) {
  if (FPlayer) FPlayer->SetMute(Value);
}

void TFormPanZoomSplicer::StopPreview() {
  // The base stops the timers first, so that no tick can start another seek once the player is
  // paused.
  TFormPanZoomEditor::StopPreview();
  if (FPlayer && FPlayer->Playing()) FPlayer->Pause();
  if (FUpdatePreviewTherad) FUpdatePreviewTherad->Stop();
}

// ---- The entry ----

int32_t TFormPanZoomEditor::Run(TVideoItem& Item, const QString& APathPresets, int32_t Orient) {
  // LoadFromVideoItem replaces these two once it has the pictures; they stand only when the
  // loading stops before that.
  PathPresets = APathPresets;
  FOrient = Orient;
  FVideoItem = &Item;
  LoadFromVideoItem(&Item);
  // A preset loaded from its file has set its own motion type by now; the type stored in the item
  // takes precedence over it.
  ComboBoxAnimation->setCurrentIndex(std::clamp<int32_t>(int32_t(Item.PanZoomInfo.TpMotion), 0, 5));
  if (exec() != 1) return 5;
  // The layers outlive the closed dialog, so their places can still be read here. An accepted
  // dialog whose motion cannot be written also answers 5.
  return ApplyToVideoItem(Item) ? 1 : 5;
}

int32_t ShowPanZoomVideoItem(TVideoItem& Item, const QString& PathPresets, int32_t Orient, QWidget* Owner,
                             IProjectHost* Host) {
  // The window lives on the stack for this one call; its destructor saves the size and frees the
  // player.
  TFormPanZoomSplicer Form(Owner, Host);
  return Form.Run(Item, PathPresets, Orient);
}
