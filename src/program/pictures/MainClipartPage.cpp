// The picture layer's property page in the options container: opacity, shadow, background, mask,
// proportions and the sound of a video layer on the settings tab; the animation times and directions
// on the animation tab; apply, copy and delete below. Each change of the page is one undo step of the
// overlay layers; a drag of the opacity bar is one step.
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "Dialogs/DlgOptions/DlgOptions.h"
#include "program/window/Main.h"
#include "program/window/MainPageParts.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/overlay/LayerAnimationTimes.h"
#include "engine/overlay/OverlayEditing.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/DlgGallery.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/PosBar.h"
#include "controls/SkinArt.h"
#include "controls/NumberEdits.h"
#include "foundation/Consts.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/GifImage.h"
#include "platform/widgets/Shape.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

namespace {

// Makes an empty frame owned by its parent. The object name matters beyond lookup: style sheets on
// this page select a frame by "#name", so a renamed frame loses its skin.
QFrame* ClipartPanel(QWidget* Parent, const char* Name) {
  auto* P = new QFrame(Parent);
  P->setObjectName(QString::fromLatin1(Name));
  return P;
}

// Finds the timeline record that belongs to a canvas layer by matching the layer's ID on the
// track. Returns null for a null track or layer and for a layer that does not lie on this track,
// so callers test the result before writing to it.
TPlxRec* ClipartRecOf(TLayerTrack* Track, const TPlxLayer* Layer) {
  if (!Track || !Layer) return nullptr;
  const int64_t Index = Track->GetPlxLayerIndexFromID(Layer->ID());
  return Index >= 0 ? Track->GetPlxRecFromIndex(Index) : nullptr;
}

// A null layer and a layer without an image both count as not video, so the callers may pass the
// result of a failed cast.
bool ClipartIsVideo(const TPlxLayerPicture* P) { return P && P->Image() && P->Image()->IsVideo(); }

// Swaps the red and blue bytes and drops the alpha, because TColor keeps red in the low byte and
// TColor32 keeps it in the third: 0xFF112233 becomes 0x332211.
TColor ClipartWinColor(TColor32 C) { return TColor(((C >> 16) & 0xFF) | (C & 0xFF00) | ((C & 0xFF) << 16)); }
// The way back, with the alpha always set to opaque: 0x332211 becomes 0xFF112233. A colour that
// was translucent does not survive the round trip.
TColor32 ClipartColor32(TColor C) { return 0xFF000000u | ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF); }

}  // namespace

// ---- The page ----

void BindBarDragStep(TMainForm& W, TPosbarEx* Bar, bool& Locked, const std::function<bool()>& Armed,
                     const std::function<void()>& Change, const std::function<void()>& Finish,
                     const std::function<void()>& Report) {
  // The press on the bar takes the undo record before the first change, so the record holds the
  // state from before the drag. Locked is captured by reference and is read again by the other two
  // handlers, so it has to live as long as the bar does; the form's own field serves for that.
  Bar->OnChangePosBegin = [&W, &Locked, Armed, Change](TObject*, TMovingState, int64_t) {
    W.RunHandler([&W, &Locked, Armed, Change] {
      if (!Armed()) return;
      // A second begin without an end between them adds no record and no second lock, so the one
      // Unlock at the end still balances.
      if (!Locked) {
        W.HistoryManager->AddRecord(hssrtOnlyLayers);
        W.HistoryManager->Lock();
        Locked = true;
      }
      Change();
    });
  };
  // Moves count only after a begin that passed Armed. A position change that comes without one
  // leaves the layer alone.
  Bar->OnChangePosMoving = [&W, &Locked, Change](TObject*, TMovingState, int64_t) {
    W.RunHandler([&Locked, Change] {
      if (Locked) Change();
    });
  };
  Bar->OnChangePosEnd = [&W, &Locked, Change, Finish, Report](TObject*, TMovingState, int64_t) {
    W.RunHandler([&W, &Locked, Change, Finish, Report] {
      if (!Locked) return;
      // Cleared before the last change runs, so a failure there cannot leave the bar believing
      // that a drag is still open. Both ways out below then release the history, which would
      // otherwise stay locked after an exception.
      Locked = false;
      try {
        Change();
        // Finish and Report may be empty. Finish still belongs to the locked step, while Report
        // runs after the unlock and is skipped when the change throws.
        if (Finish) Finish();
      } catch (...) {
        W.HistoryManager->Unlock();
        W.UndoRedoTestEnable();
        throw;
      }
      W.HistoryManager->Unlock();
      W.UndoRedoTestEnable();
      if (Report) Report();
    });
  };
}

// Builds the skeleton of a page in the options container: caption, column of tab buttons and
// scroll box. The caller puts its tab pages into ValuesBox and may add a bottom bar to PageBox
// below the body. The returned Tabs keep the order of the argument, so a caller can pick its
// buttons by index. Prefix goes into the object names, so two pages need different ones.
TOptionsPageFrame MakeOptionsPageFrame(TMainForm& W, const QString& Prefix, const QString& Title,
                                       const std::vector<TOptionsTab>& Tabs, const std::function<void(TImageButton*)>& TabClick) {
  TOptionsPageFrame F;
  QWidget* Container = W.PanelContainerOptions;
  auto* ContainerBox = qobject_cast<QVBoxLayout*>(Container->layout());
  // The first page built gives the container its layout; a later page finds that layout here and
  // is added to it.
  if (!ContainerBox) {
    ContainerBox = new QVBoxLayout(Container);
    ContainerBox->setContentsMargins(0, 0, 0, 0);
    ContainerBox->setSpacing(0);
  }
  // Returns a byte array by value. Calling constData() on it directly is good only until the end
  // of that statement, which is why the caption's name, used twice, is kept in a variable.
  const auto Named = [&](const QString& Suffix) { return (QStringLiteral("Panel") + Prefix + Suffix).toLatin1(); };
  F.Page = ClipartPanel(Container, Named(QStringLiteral("Options")).constData());
  ContainerBox->addWidget(F.Page);
  F.PageBox = new QVBoxLayout(F.Page);
  F.PageBox->setContentsMargins(0, 0, 0, 0);
  F.PageBox->setSpacing(0);

  // The caption bar with its close button.
  const QByteArray CaptionName = Named(QStringLiteral("Caption"));
  QFrame* Caption = ClipartPanel(F.Page, CaptionName.constData());
  Caption->setFixedHeight(34);
  // The selector names this one frame, so the background and the border line do not spread to the
  // label and the button inside it.
  Caption->setStyleSheet(QStringLiteral("#%1 { background: %2; border-bottom: 1px solid %3; }")
                             .arg(QString::fromLatin1(CaptionName), SkinHeader.name(), SkinBorder.name()));
  auto* CaptionBox = new QHBoxLayout(Caption);
  CaptionBox->setContentsMargins(12, 0, 6, 0);
  auto* TitleLabel = new QLabel(Title, Caption);
  TitleLabel->setObjectName(QStringLiteral("Label") + Prefix + QStringLiteral("Caption"));
  QFont Bold = TitleLabel->font();
  Bold.setBold(true);
  TitleLabel->setFont(Bold);
  CaptionBox->addWidget(TitleLabel);
  CaptionBox->addStretch(1);
  auto* Close = new TImageButton(Caption);
  Close->setObjectName(QStringLiteral("ButtonOptionsClose") + Prefix);
  Close->setToolTip(QStringLiteral("Закрыть"));
  Close->setCursor(Qt::PointingHandCursor);
  SkinIconButton(Close, QStringLiteral("close"), 26, 14);
  Close->setFixedSize(26, 26);
  Close->OnClick = [&W](TObject*) { W.RunHandler([&W] { W.ButtonOptionsCloseClick(); }); };
  CaptionBox->addWidget(Close);
  F.PageBox->addWidget(Caption);

  // The tab buttons on the left, the scroll box with the tabs' pages beside them.
  QFrame* Body = ClipartPanel(F.Page, Named(QStringLiteral("Body")).constData());
  auto* BodyBox = new QHBoxLayout(Body);
  BodyBox->setContentsMargins(0, 0, 0, 0);
  BodyBox->setSpacing(0);
  QFrame* TabsPanel = ClipartPanel(Body, Named(QStringLiteral("Tabs")).constData());
  TabsPanel->setFixedWidth(120);
  auto* TabsBox = new QVBoxLayout(TabsPanel);
  TabsBox->setContentsMargins(0, 0, 0, 0);
  TabsBox->setSpacing(0);
  for (const TOptionsTab& T : Tabs) {
    auto* B = new TImageButton(TabsPanel);
    B->setObjectName(QString::fromLatin1(T.Name));
    B->SetText(T.Text);
    B->setToolTip(T.Hint);
    B->SetAlignImages(taCenter);
    // The tag travels with the button to TabClick, which can tell the tabs apart by it; the
    // picture page gives 0 to the settings and 1 to the animation.
    B->Tag = T.Tag;
    B->setCursor(Qt::PointingHandCursor);
    B->setFixedSize(120, 40);
    SkinPageButton(B, 120, 40);
    // The button is captured by pointer in its own handler, so the pointer is valid whenever the
    // handler can run. TabClick is copied, as the argument is gone by the time of a click.
    B->OnClick = [&W, B, TabClick](TObject*) { W.RunHandler([B, TabClick] { TabClick(B); }); };
    TabsBox->addWidget(B);
    F.Tabs.push_back(B);
  }
  // The first tab starts pressed. The caller has to hide the pages of the other tabs itself to
  // match this.
  if (!F.Tabs.empty()) F.Tabs.front()->SetDown(true);
  TabsBox->addStretch(1);
  BodyBox->addWidget(TabsPanel);

  F.Scroll = new QScrollArea(Body);
  F.Scroll->setObjectName(QStringLiteral("ScrollBoxPage") + Prefix);
  F.Scroll->setWidgetResizable(true);
  F.Scroll->setFrameShape(QFrame::NoFrame);
  F.Scroll->setFocusPolicy(Qt::StrongFocus);
  // Wheel events over a scroll area arrive at its viewport and not at the area itself, so the
  // window's filter has to sit on the viewport. ClipartPageEventFilter compares against the same
  // object.
  F.Scroll->viewport()->installEventFilter(&W);
  F.Values = ClipartPanel(F.Scroll, Named(QStringLiteral("OptionValues")).constData());
  F.Values->installEventFilter(&W);
  F.ValuesBox = new QVBoxLayout(F.Values);
  F.ValuesBox->setContentsMargins(0, 0, 0, 0);
  F.ValuesBox->setSpacing(0);
  // The scroll area takes over the panel here, after the panel has got its layout, so that rows
  // added later are still measured and shown.
  F.Scroll->setWidget(F.Values);
  BodyBox->addWidget(F.Scroll, 1);
  F.PageBox->addWidget(Body, 1);
  return F;
}

// Builds the picture page once, at the first time it is needed; later calls return at the first
// line, so SpeedButtonOptionsClick can call it before every show. The page's own handlers are
// connected at the end, after the widgets have their starting values and the pointers they use are
// set.
void TMainForm::CreateClipartPage() {
  if (PanelClipartOptions || !PanelContainerOptions) return;
  TOptionsPageFrame Frame = MakeOptionsPageFrame(
      *this, QStringLiteral("Clipart"), QStringLiteral("Редактирование слоя"),
      {{"ImageButtonClipartOption", QStringLiteral("Настройки"), QStringLiteral("Общие настройки слоя"), 0},
       {"ImageButtonClipartAnimation", QStringLiteral("Анимация"), QStringLiteral("Анимация слоя"), 1}},
      [this](TImageButton* B) { ImageButtonClipartOptionClick(B); });
  PanelClipartOptions = Frame.Page;
  QVBoxLayout* PageBox = Frame.PageBox;
  ImageButtonClipartOption = Frame.Tabs[0];
  ImageButtonClipartAnimation = Frame.Tabs[1];
  ScrollBoxPageClipart = Frame.Scroll;
  PanelClipartOptionValues = Frame.Values;
  QVBoxLayout* ValuesBox = Frame.ValuesBox;
  QFont Bold = font();
  Bold.setBold(true);

  // ---- The settings tab ----
  PanelPageClipartOption = ClipartPanel(PanelClipartOptionValues, "PanelPageClipartOption");
  PanelPageClipartOption->setMinimumHeight(60);
  ValuesBox->addWidget(PanelPageClipartOption);

  PanelClipartAlpha = ClipartPanel(PanelPageClipartOption, "PanelClipartAlpha");
  {
    auto* Box = new QHBoxLayout(PanelClipartAlpha);
    Box->setContentsMargins(0, 0, 0, 0);
    auto* L = new QLabel(QStringLiteral("Прозрачность:"), PanelClipartAlpha);
    L->setObjectName(QStringLiteral("LabelClipartTransparent"));
    Box->addWidget(L);
    TrackBarClipartAlpha = new TPosbarEx(PanelClipartAlpha);
    TrackBarClipartAlpha->setObjectName(QStringLiteral("TrackBarClipartAlpha"));
    TrackBarClipartAlpha->SetMin(0);
    TrackBarClipartAlpha->SetMax(100);
    TrackBarClipartAlpha->SetPosition(100);
    SkinPosbar(TrackBarClipartAlpha);
    TrackBarClipartAlpha->setMinimumSize(150, 22);
    Box->addWidget(TrackBarClipartAlpha, 1);
    LabelClipartAlpha = new QLabel(PanelClipartAlpha);
    LabelClipartAlpha->setObjectName(QStringLiteral("LabelClipartAlpha"));
    LabelClipartAlpha->setMinimumWidth(48);
    LabelClipartAlpha->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Box->addWidget(LabelClipartAlpha);
    // Called after both the bar and the label exist, as it reads the one and writes the other;
    // with either missing it does nothing and the label would start out empty.
    UpdateClipartAlphaLabel();
  }
  auto MakeCheck = [](QWidget* Parent, const char* Name, const QString& Text) {
    auto* C = new QCheckBox(Text, Parent);
    C->setObjectName(QString::fromLatin1(Name));
    C->setCursor(Qt::PointingHandCursor);
    return C;
  };
  CheckBoxClipartShadow = MakeCheck(PanelPageClipartOption, "CheckBoxClipartShadow", QStringLiteral("Показывать тень"));
  CheckBoxClipartProp = MakeCheck(PanelPageClipartOption, "CheckBoxClipartProp", QStringLiteral("Сохранять пропорции"));
  QFrame* Conture = ClipartPanel(PanelPageClipartOption, "PanelClipartConture");
  {
    auto* Box = new QHBoxLayout(Conture);
    Box->setContentsMargins(0, 0, 0, 0);
    CheckBoxClipartConture = MakeCheck(Conture, "CheckBoxClipartConture", QStringLiteral("Показывать фон"));
    Box->addWidget(CheckBoxClipartConture);
    ShapeClipartConture = new TShape(Conture);
    ShapeClipartConture->setObjectName(QStringLiteral("ShapeClipartConture"));
    ShapeClipartConture->setFixedSize(36, 20);
    ShapeClipartConture->setCursor(Qt::PointingHandCursor);
    ShapeClipartConture->setToolTip(QStringLiteral("Цвет фона"));
    // Black is also what SettingsClipartToPanel shows for a picture that has no background effect.
    ShapeClipartConture->Brush().SetColor(0);
    Box->addWidget(ShapeClipartConture);
    ButtonPipetteClipartConture = new QPushButton(QStringLiteral("Пипетка"), Conture);
    ButtonPipetteClipartConture->setObjectName(QStringLiteral("ButtonPipetteClipartConture"));
    ButtonPipetteClipartConture->setCheckable(true);
    Box->addWidget(ButtonPipetteClipartConture);
    Box->addStretch(1);
  }
  QFrame* Mask = ClipartPanel(PanelPageClipartOption, "PanelClipartMask");
  {
    auto* Box = new QHBoxLayout(Mask);
    Box->setContentsMargins(0, 0, 0, 0);
    CheckBoxClipartMask = MakeCheck(Mask, "CheckBoxClipartMask", QStringLiteral("Использовать маску"));
    Box->addWidget(CheckBoxClipartMask);
    ButtonClipartMask = new QPushButton(QStringLiteral("Выбрать..."), Mask);
    ButtonClipartMask->setObjectName(QStringLiteral("ButtonClipartMask"));
    Box->addWidget(ButtonClipartMask);
    EditClipartMask = new QLineEdit(Mask);
    EditClipartMask->setObjectName(QStringLiteral("EditClipartMask"));
    // A hidden field that holds the mask's file name for the page. The gallery writes it,
    // SettingsPanelToClipart copies it into the image, and an empty text means that no mask has
    // been chosen.
    EditClipartMask->hide();
    Box->addStretch(1);
  }
  // The rows are gathered in lists first, since the sound panel may be missing and is added at the
  // end only when it exists.
  std::vector<QWidget*> OptionRows{PanelClipartAlpha, CheckBoxClipartShadow, CheckBoxClipartProp, Conture, Mask};
  std::vector<QWidget*> Narrow{PanelClipartAlpha};
  CreateClipartAudioPanel();
  if (PanelClipartAudio) {
    // Changing the parent of a widget hides it in Qt, so the panel's own hidden state is read
    // before the move and put back after it. Without this a panel meant to show would vanish.
    const bool Hidden = PanelClipartAudio->isHidden();
    PanelClipartAudio->setParent(PanelPageClipartOption);
    PanelClipartAudio->setHidden(Hidden);
    OptionRows.push_back(PanelClipartAudio);
    Narrow.push_back(PanelClipartAudio);
  }
  new TPageRows(PanelPageClipartOption, OptionRows, Narrow);

  // ---- The animation tab ----
  PanelPageClipartAnimation = ClipartPanel(PanelClipartOptionValues, "PanelPageClipartAnimation");
  // Hidden from the start, to agree with the settings button that the frame has left pressed.
  PanelPageClipartAnimation->hide();
  PanelPageClipartAnimation->installEventFilter(this);
  ValuesBox->addWidget(PanelPageClipartAnimation);
  // The stretch comes after both tab pages and takes up the spare height, so whichever page shows
  // stays at the top.
  ValuesBox->addStretch(1);
  const TLayerAnimationTab Tab = MakeLayerAnimationTab(PanelPageClipartAnimation, QStringLiteral("Clipart"), Bold);
  BrowserClipartAnimationIn = Tab.In;
  BrowserClipartAnimationOut = Tab.Out;
  GifClipartDemoIn = Tab.DemoIn;
  GifClipartDemoOut = Tab.DemoOut;
  ClipartRunLineHorizDirection = Tab.RunLineHoriz;
  ClipartRunLineVertDirection = Tab.RunLineVert;
  ClipartTypeDrawDirection = Tab.TypeDraw;
  ClipartStartCornerDirection = Tab.StartCorner;
  ClipartTypeInDirection = Tab.TypeIn;
  ClipartTypeEraseDirection = Tab.TypeErase;
  ClipartMoveToCornerDirection = Tab.MoveToCorner;
  ClipartTypeOutDirection = Tab.TypeOut;
  DecimalSpinEditClipartAnimTimeIn = Tab.TimeIn;
  DecimalSpinEditClipartAnimTimeOut = Tab.TimeOut;
  BindLayerAnimationBrowsers(*this, 2);

  // ---- The bottom bar ----
  PanelBottomClipartProp = ClipartPanel(PanelClipartOptions, "PanelBottomClipartProp");
  PanelBottomClipartProp->setFixedHeight(46);
  PanelBottomClipartProp->installEventFilter(this);
  PanelBottomClipartProp->setStyleSheet(QStringLiteral("#PanelBottomClipartProp { background: %1; border-top: 1px solid %2; }")
                                            .arg(SkinHeader.name(), SkinBorder.name()));
  auto* BottomBox = new QHBoxLayout(PanelBottomClipartProp);
  BottomBox->setContentsMargins(10, 6, 10, 6);
  ButtonApplyClipart = new QPushButton(QStringLiteral("Применить"), PanelBottomClipartProp);
  ButtonApplyClipart->setObjectName(QStringLiteral("ButtonApplyClipart"));
  ButtonCopyClipart = new QPushButton(QStringLiteral("Копировать слой"), PanelBottomClipartProp);
  ButtonCopyClipart->setObjectName(QStringLiteral("ButtonCopyClipart"));
  ButtonDeleteClipart = new QPushButton(QStringLiteral(" Удалить слой"), PanelBottomClipartProp);
  ButtonDeleteClipart->setObjectName(QStringLiteral("ButtonDeleteClipart"));
  BottomBox->addWidget(ButtonApplyClipart);
  BottomBox->addStretch(1);
  BottomBox->addWidget(ButtonCopyClipart);
  BottomBox->addWidget(ButtonDeleteClipart);
  PageBox->addWidget(PanelBottomClipartProp);
  // The page stays hidden until SpeedButtonOptionsClick shows it and fills it from the active
  // layer.
  PanelClipartOptions->hide();

  // ---- Handlers ----
  BindBarDragStep(
      *this, TrackBarClipartAlpha, FClipartAlphaLocked,
      [this] {
        // A step may start only on a picture layer and not while the page is being filled. The bar
        // needs no Finish or Report, because TrackBarClipartAlphaChange does the complete update
        // at every move.
        return !FUpdatingLayerComponents && HistoryManager && dynamic_cast<TPlxLayerPicture*>(PlxProjectView->GetActiveLayer());
      },
      [this] { TrackBarClipartAlphaChange(); }, nullptr, nullptr);
  // The check boxes are bound to clicked and not to toggled: clicked comes from the user, while
  // setChecked in the program does not emit it. Binding to toggled would make filling the page
  // write back to the layer.
  connect(CheckBoxClipartShadow, &QCheckBox::clicked, this, [this] { RunHandler([this] { CheckBoxClipartShadowClick(); }); });
  // The proportions box can share the shadow's handler because that handler copies the whole page
  // into the layer and does not care which box was clicked.
  connect(CheckBoxClipartProp, &QCheckBox::clicked, this, [this] { RunHandler([this] { CheckBoxClipartShadowClick(); }); });
  connect(CheckBoxClipartConture, &QCheckBox::clicked, this,
          [this] { RunHandler([this] { CheckBoxClipartContureClick(); }); });
  connect(CheckBoxClipartMask, &QCheckBox::clicked, this, [this] { RunHandler([this] { CheckBoxClipartMaskClick(true); }); });
  connect(ButtonClipartMask, &QPushButton::clicked, this, [this] { RunHandler([this] { ButtonClipartMaskClick(); }); });
  ShapeClipartConture->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
    RunHandler([this] { ShapeClipartContureMouseDown(); });
  };
  // This signal also fires when the program sets the index, unlike clicked. ClipartShowIndex
  // therefore blocks it, and the handler looks at FUpdatingLayerComponents as a second barrier.
  // Field is copied into the lambda so that each box keeps its own number.
  for (int32_t Field = 0; Field < 6; ++Field)
    connect(ClipartDirectionBox(Field), &QComboBox::currentIndexChanged, this,
            [this, Field] { RunHandler([this, Field] { ClipartDirectionChange(Field); }); });
  connect(ClipartTypeInDirection, &QComboBox::currentIndexChanged, this,
          [this] { RunHandler([this] { AnimationEaseChange(ClipartTypeInDirection, true); }); });
  connect(ClipartTypeOutDirection, &QComboBox::currentIndexChanged, this,
          [this] { RunHandler([this] { AnimationEaseChange(ClipartTypeOutDirection, false); }); });
  for (TsVxDecimalSpinEdit* E : {DecimalSpinEditClipartAnimTimeIn, DecimalSpinEditClipartAnimTimeOut}) {
    E->OnEnter = [this](TObject*) { DecimalSpinEditTextAnimTimeInEnter(); };
    E->OnChange = [this, E](TObject*) { RunHandler([this, E] { DecimalSpinEditClipartAnimTimeInChange(E); }); };
    E->OnUpClick = [this, E](TObject*) { RunHandler([this, E] { DecimalSpinEditClipartAnimTimeInUpClick(E); }); };
    E->OnDownClick = [this, E](TObject*) { RunHandler([this, E] { DecimalSpinEditClipartAnimTimeInDownClick(E); }); };
    E->OnExit = [this, E](TObject*) { RunHandler([this, E] { DecimalSpinEditClipartAnimTimeInExit(E); }); };
  }
  // Enter takes over the typed time without leaving the field. The value 13 is the plain carriage
  // return code, which differs from both Qt key constants.
  DecimalSpinEditClipartAnimTimeIn->OnKeyDown = [this](TObject*, int& Key, TShiftState) {
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == 13)
      RunHandler([this] { DecimalSpinEditClipartAnimTimeInChange(DecimalSpinEditClipartAnimTimeIn); });
  };
  // Changes reach the layer as they are made, so applying has nothing left to write and closes the
  // container.
  connect(ButtonApplyClipart, &QPushButton::clicked, this, [this] { RunHandler([this] { ButtonOptionsCloseClick(); }); });
  connect(ButtonCopyClipart, &QPushButton::clicked, this, [this] { RunHandler([this] { ItemCopyLayerClick(); }); });
  connect(ButtonDeleteClipart, &QPushButton::clicked, this, [this] { RunHandler([this] { ButtonDeleteClipartClick(); }); });
}

// The field numbers 0 to 5 are a shared key: TextDirectionBox, ClipartDirectionOf and
// ClipartSetDirection use the same ones. A new direction has to be added to all four, and to the
// loops that run up to 6. Other numbers give null, which ClipartShowIndex and
// AnimationDirectionChange accept.
QComboBox* TMainForm::ClipartDirectionBox(int32_t Field) const {
  switch (Field) {
    case 0: return ClipartRunLineHorizDirection;
    case 1: return ClipartRunLineVertDirection;
    case 2: return ClipartTypeDrawDirection;
    case 3: return ClipartTypeEraseDirection;
    case 4: return ClipartStartCornerDirection;
    case 5: return ClipartMoveToCornerDirection;
    default: return nullptr;
  }
}

namespace {

// Reads a record's direction as a plain number to compare with a box's item index. An unknown
// field gives -1, which matches no chosen item and which ClipartShowIndex turns into the first
// item.
int32_t ClipartDirectionOf(const TPlxRec& R, int32_t Field) {
  switch (Field) {
    case 0: return R.RunLineHorizDirection;
    case 1: return R.RunLineVertDirection;
    case 2: return R.TypeDirectionIn;
    case 3: return R.TypeDirectionOut;
    case 4: return R.CornerDirectionIn;
    case 5: return R.CornerDirectionOut;
    default: return -1;
  }
}

// The item index is stored as the enumeration value without a table between them, so the order of
// a box's items has to follow the order of the enumeration. Reordering the items would change the
// meaning of what is stored.
void ClipartSetDirection(TPlxRec& R, int32_t Field, int32_t Value) {
  switch (Field) {
    case 0: R.RunLineHorizDirection = TRunLineHorizDirection(Value); break;
    case 1: R.RunLineVertDirection = TRunLineVertDirection(Value); break;
    case 2: R.TypeDirectionIn = TTypeDirection(Value); break;
    case 3: R.TypeDirectionOut = TTypeDirection(Value); break;
    case 4: R.CornerDirectionIn = TCornerDirection(Value); break;
    case 5: R.CornerDirectionOut = TCornerDirection(Value); break;
    default: break;
  }
}

// Sets a box's item without running its change handler.
void ClipartShowIndex(QComboBox* Box, int32_t Index) {
  if (!Box) return;
  // The earlier blocking state is put back at the end instead of plain false, so a caller that had
  // already blocked the box keeps it blocked.
  const bool Blocked = Box->blockSignals(true);
  // A value outside the list falls back to the first item: in a box of four items, index 7 and
  // index -1 both show item 0.
  Box->setCurrentIndex(Index >= 0 && Index < Box->count() ? Index : 0);
  Box->blockSignals(Blocked);
}

}  // namespace

void TMainForm::UpdateClipartAlphaLabel() {
  if (LabelClipartAlpha && TrackBarClipartAlpha)
    LabelClipartAlpha->setText(QString::number(TrackBarClipartAlpha->Position()) + QStringLiteral(" %"));
}

// ---- Filling and applying ----

void TMainForm::SettingsClipartToPanel() {
  // Fills the page from one of three sources: the first record of the first selected track when no
  // layer is active, the active picture with its own record, or neutral values for a layer of
  // another kind. Before the page is built there is nothing to fill.
  if (!PanelClipartOptions) return;
  // The flag and the two tags go up before the first write. The change handlers test them, so the
  // values written below are not taken for the user's edits and neither open undo steps nor go
  // back into the record.
  FUpdatingLayerComponents = true;
  FClipartAnimTimeInTag = 1;
  FClipartAnimTimeOutTag = 1;
  // Runs its clean-up on every way out, exceptions included, so the page cannot stay deaf to the
  // user. UpdateLayerComponents still runs under the filling flag, which falls last. Its
  // exceptions stop here, as one leaving a destructor would end the program.
  struct TAlways {
    TMainForm* F;
    ~TAlways() {
      F->FClipartAnimTimeInTag = 0;
      F->FClipartAnimTimeOutTag = 0;
      try {
        F->UpdateLayerComponents();
      } catch (...) {
      }
      F->FUpdatingLayerComponents = false;
    }
  } Always{this};
  // Puts the animation controls to the first item and to zero, so that a layer without a record
  // does not show the times of the layer before it. An empty browser has no item to select and is
  // left out.
  auto ResetAnimation = [this] {
    for (TImageEnMView* B : {BrowserClipartAnimationIn, BrowserClipartAnimationOut})
      if (B->ImageCount() > 0) B->SetSelectedImage(0);
    DecimalSpinEditClipartAnimTimeIn->SetValue(0);
    DecimalSpinEditClipartAnimTimeOut->SetValue(0);
  };
  // An animation without an item in the browser comes back negative and is raised to item 0.
  // Records keep times in milliseconds and the fields show seconds, so 1500 appears as 1.5.
  auto ShowAnimation = [this](const TPlxRec& R) {
    SelectAnimationItemQuietly(BrowserClipartAnimationIn, std::max(AnimationInBrowserItem(R.AnimationIn, false), 0));
    SelectAnimationItemQuietly(BrowserClipartAnimationOut, std::max(AnimationOutBrowserItem(R.AnimationOut), 0));
    DecimalSpinEditClipartAnimTimeIn->SetValue(double(R.AnimTimeIn) / 1000.0);
    DecimalSpinEditClipartAnimTimeOut->SetValue(double(R.AnimTimeOut) / 1000.0);
    ClipartShowIndex(ClipartTypeInDirection, R.TypeAnimationIn);
    ClipartShowIndex(ClipartTypeOutDirection, R.TypeAnimationOut);
  };
  // Used when no layer is active: the volume controls show their resting values and are switched
  // off. The sound panel is optional, hence the test.
  auto SoundNeutral = [this] {
    if (!PanelClipartAudio) return;
    FClipartVolumeBoxTag = 1;
    PosBarClipartAudioVolume->SetPosition(500);
    EditClipartAudioVolumePrc->SetValue(100);
    FClipartVolumeBoxTag = 0;
    PosBarClipartAudioVolume->setEnabled(false);
    EditClipartAudioVolumePrc->setEnabled(false);
    SpeedButtonClipartMute->setEnabled(false);
  };
  ResetAnimation();
  TPlxLayer* Active = PlxProjectView ? PlxProjectView->GetActiveLayer() : nullptr;
  auto* Picture = dynamic_cast<TPlxLayerPicture*>(Active);
  TLayerTrack* Track = nullptr;
  TPlxRec* Rec = nullptr;
  if (!Active) {
    Track = TimeLineEx ? TimeLineEx->FirstSelectLayer() : nullptr;
    Rec = Track && Track->PlxCount() > 0 ? Track->FirtsPlxRec() : nullptr;
    if (Rec) ShowAnimation(*Rec);
    SoundNeutral();
  } else if (Picture) {
    // The track is looked up from the layer and not from the timeline's selection, so the record
    // always belongs to the picture on the page.
    Track = TimeLineEx ? TimeLineEx->FindLayerTrack(Picture) : nullptr;
    Rec = ClipartRecOf(Track, Picture);
    if (Rec) {
      ShowAnimation(*Rec);
      // Together with the loop at the end of the method, this covers the six direction boxes;
      // fields 2 and 4 occur in both and get the same value twice.
      for (int32_t Field : {2, 4, 3, 5}) ClipartShowIndex(ClipartDirectionBox(Field), ClipartDirectionOf(*Rec, Field));
    }
    if (auto* Video = dynamic_cast<TVideoLayerTrack*>(Track)) ClipartAudioTrackToPanel(Video);
    // The boxes' click handlers answer the user's clicks only, so the program's writes below run none.
    TPlxImage* Image = Picture->Image();
    CheckBoxClipartMask->setChecked(Image && Image->MaskApply());
    EditClipartMask->setText(Image ? Image->MaskFileName() : QString());
    CheckBoxClipartProp->setChecked(Picture->Prop());
    // The layer holds opacity as a float fraction, and 0.35f times 100 is slightly below 35.
    // Rounding gives 35, where cutting off would give 34 and the value would creep down with each
    // fill and write.
    TrackBarClipartAlpha->SetPosition(Round(double(Picture->Transparent()) * 100.0));
    UpdateClipartAlphaLabel();
    // A video layer has no use for the shadow box here; SettingsPanelToClipart likewise writes the
    // shadow as off for video, whatever the hidden box says.
    CheckBoxClipartShadow->setHidden(ClipartIsVideo(Picture));
    TPlxEffectCollection* Effects = Picture->Effects();
    auto* Shadow = Effects ? Effects->First<TPlxEffectShadow>() : nullptr;
    auto* Contour = Effects ? Effects->First<TPlxEffectConture>() : nullptr;
    CheckBoxClipartShadow->setChecked(Shadow && Shadow->Enable());
    CheckBoxClipartConture->setChecked(Contour && Contour->Enable());
    // The effect stores the colour with red in the third byte, the brush takes it in the low byte,
    // so it is converted on the way.
    ShapeClipartConture->Brush().SetColor(Contour ? ClipartWinColor(Contour->Color()) : 0);
    ShapeClipartConture->update();
  } else {
    TrackBarClipartAlpha->SetPosition(100);
    UpdateClipartAlphaLabel();
    CheckBoxClipartShadow->setChecked(false);
    CheckBoxClipartConture->setChecked(false);
    CheckBoxClipartProp->setChecked(false);
    ShapeClipartConture->Brush().SetColor(0);
    ShapeClipartConture->update();
  }
  if (Track) {
    // An animation may last at most as long as its track, with a floor of 100 ms: a track of 3500
    // ms gives 3.5 s, one of 40 ms gives 0.1 s. The floor keeps the range from shrinking to
    // nothing.
    const double Max = double(std::max<int64_t>(Track->CutEnd - Track->CutBegin, 100)) / 1000.0;
    DecimalSpinEditClipartAnimTimeIn->SetMaxValue(Max);
    DecimalSpinEditClipartAnimTimeOut->SetMaxValue(Max);
    if (Rec)
      for (int32_t Field : {0, 1, 2, 4}) ClipartShowIndex(ClipartDirectionBox(Field), ClipartDirectionOf(*Rec, Field));
  }
}

// The reverse of SettingsClipartToPanel for the settings tab: writes opacity, proportions, shadow,
// background and mask in one go into the active picture, whichever of them changed. It opens no
// undo step, so a caller that acts for the user has to do so first.
void TMainForm::SettingsPanelToClipart() {
  auto* P = PlxProjectView ? dynamic_cast<TPlxLayerPicture*>(PlxProjectView->GetActiveLayer()) : nullptr;
  if (!P || !PanelClipartOptions) return;
  // Remembers whether the page is being filled. A write during filling neither marks the project
  // as modified nor saves the template.
  const bool Filling = FUpdatingLayerComponents;
  if (!Filling && Editor) Editor->Modified = true;
  try {
    UpdateLayerComponents();
    // Puts the flag back to its value on entry after UpdateLayerComponents, so the rest of the
    // method and its caller see the state they started with.
    FUpdatingLayerComponents = Filling;
    P->SetProp(CheckBoxClipartProp->isChecked());
    // The bar runs from 0 to 100 and the layer from 0 to 1, so position 40 becomes 0.4.
    P->SetTransparent(float(TrackBarClipartAlpha->Position()) / 100.0f);
    TPlxEffectCollection* Effects = P->Effects();
    // Existing effects are switched on or off; a picture without the effect is left without it, as
    // nothing is created here.
    if (auto* Shadow = Effects ? Effects->First<TPlxEffectShadow>() : nullptr)
      Shadow->SetEnable(!ClipartIsVideo(P) && CheckBoxClipartShadow->isChecked());
    if (auto* Contour = Effects ? Effects->First<TPlxEffectConture>() : nullptr)
      Contour->SetEnable(CheckBoxClipartConture->isChecked());
    if (TPlxImage* Image = P->Image()) {
      // The switch and the file name are written together from the box and the hidden field, so
      // both have to be up to date before this method is called.
      Image->SetMaskApply(CheckBoxClipartMask->isChecked());
      Image->SetMaskFileName(EditClipartMask->text());
    }
  } catch (...) {
    // Settings written before the failure are already in the layer, so the template is saved on
    // this way out too before the exception goes on.
    if (!Filling) SaveTemplate();
    throw;
  }
  if (!Filling) SaveTemplate();
}

// ---- The settings tab ----

void TMainForm::TrackBarClipartAlphaChange() {
  // The common path for the opacity bar and for the shadow, proportions and background boxes. It
  // writes the page into the layer, brings the record and the preview in line and saves the
  // template. The undo step is the caller's task.
  UpdateClipartAlphaLabel();
  // A failure is held back until the end, because the layer may have been changed in part and its
  // record, preview and template have to follow. It is thrown again afterwards, so the drag
  // handlers can still release the history.
  std::exception_ptr Failure;
  try {
    SettingsPanelToClipart();
  } catch (...) {
    Failure = std::current_exception();
  }
  if (Editor) Editor->Modified = true;
  TPlxLayer* A = PlxProjectView ? PlxProjectView->GetActiveLayer() : nullptr;
  TLayerTrack* Track = A && TimeLineEx ? TimeLineEx->FindLayerTrack(A) : nullptr;
  if (A && Track) {
    // The record keeps its own copy of the opacity, which has to be renewed whenever the layer's
    // changes, or the two would disagree.
    if (TPlxRec* Rec = ClipartRecOf(Track, A)) Rec->Transparent = A->Transparent();
    auto* P = dynamic_cast<TPlxLayerPicture*>(A);
    // The track's preview is drawn from its first layer, so a change to a layer at index 1 or
    // above needs no new preview here.
    const bool First = P && Track->GetPlxLayerIndexFromID(A->ID()) == 0;
    if (First && !ClipartIsVideo(P)) UppadePreviewLayer(P, Track);
    SaveTemplate();
    if (First && ClipartIsVideo(P)) {
      UppadePreviewVideoLayer(P, Track);
      TimeLineEx->InvalidateComponent(false);
    }
  }
  if (Failure) std::rethrow_exception(Failure);
}

void TMainForm::CheckBoxClipartContureClick() {
  // The tag is up while the colour choice ticks this box by itself; that choice has its own undo
  // step and must not start a second one.
  if (FClipartContureTag != 0 || !PlxProjectView->GetActiveLayer() || !HistoryManager) return;
  // The step is opened ahead of the change, in the same order as in the bar's drag, so that undo
  // leads back to the old settings.
  THistoryStep Step(*this, hssrtOnlyLayers);
  Step.Changed = true;
  TrackBarClipartAlphaChange();
}

void TMainForm::CheckBoxClipartShadowClick() {
  if (!PlxProjectView->GetActiveLayer() || !HistoryManager) return;
  THistoryStep Step(*this, hssrtOnlyLayers);
  Step.Changed = true;
  TrackBarClipartAlphaChange();
}

// Redraws the track's preview after a mask change. Unlike TrackBarClipartAlphaChange it does not
// ask whether the layer is the first of its track. A negative timeline index for the layer's kind
// ends it without drawing.
void TMainForm::ClipartPreviewRefresh(TPlxLayerPicture* Layer, TLayerTrack* Track) {
  if (!Layer || !Track || !TimeLineEx) return;
  if (ClipartIsVideo(Layer)) {
    if (TimeLineEx->VideoLayerIndex() < 0) return;
    UppadePreviewVideoLayer(Layer, Track);
    TimeLineEx->InvalidateComponent(false);
    // The video player exists only at times, so its levels are refreshed when it is there.
    if (fPlayerVideoLayers) fPlayerVideoLayers->UpdatePrewiewCurrentLevels();
  } else {
    if (TimeLineEx->LayerIndex() < 0) return;
    UppadePreviewLayer(Layer, Track);
    TimeLineEx->InvalidateComponent(false);
  }
}

namespace {

// The page's settings written into the picture layer in one update, the template saved and the
// layer's previews drawn again.
void ApplyClipartMask(TMainForm& F, TPlxLayerPicture* P) {
  // SettingsPanelToClipart writes to the active layer and not to an argument, so P has to be that
  // active layer. BeginUpdate is matched by one EndUpdate on either way out; a missed one would
  // leave the layer in its update state.
  P->BeginUpdate();
  try {
    F.SettingsPanelToClipart();
    F.SaveTemplate();
  } catch (...) {
    P->EndUpdate(0);
    throw;
  }
  P->EndUpdate(0);
  // The previews are drawn after EndUpdate, when the new mask is complete in the layer.
  F.ClipartPreviewRefresh(P, F.TimeLineEx ? F.TimeLineEx->FindLayerTrack(P) : nullptr);
}

}  // namespace

// Handles the mask box. With a name in the hidden field the mask is applied at once. With an empty
// one, a click by the user opens the gallery: choosing a file applies it there, and cancelling
// unticks the box with the layer untouched.
void TMainForm::CheckBoxClipartMaskClick(bool FromBox) {
  // The tag bars re-entry while this method or the gallery's handler changes the box in the
  // program.
  if (FClipartMaskTag == 1) return;
  FClipartMaskTag = 1;
  bool Locked = false;
  // Declared before the record is taken and holding Locked by reference, so it sees whether the
  // lock below was really made. The early returns further down rely on it to lower the tag and
  // release the history.
  struct TAlways {
    TMainForm* F;
    bool& Locked;
    ~TAlways() {
      F->FClipartMaskTag = 0;
      if (!Locked) return;
      F->HistoryManager->Unlock();
      F->UndoRedoTestEnable();
    }
  } Always{this, Locked};
  // The record is taken and the history locked before the gallery can open, so the step that
  // ButtonClipartMaskClick opens runs inside this one.
  if (!FUpdatingLayerComponents && HistoryManager) {
    HistoryManager->AddRecord(hssrtOnlyLayers);
    HistoryManager->Lock();
    Locked = true;
  }
  auto* P = dynamic_cast<TPlxLayerPicture*>(PlxProjectView->GetActiveLayer());
  if (FUpdatingLayerComponents || !P) return;
  if (FromBox && EditClipartMask->text().isEmpty()) {
    // No mask chosen yet: the gallery chooses one, or the box goes back.
    ButtonClipartMaskClick();
    if (EditClipartMask->text().isEmpty()) CheckBoxClipartMask->setChecked(false);
    // Nothing more to apply: when a mask was chosen, ButtonClipartMaskClick has already written it
    // to the layer.
    return;
  }
  ApplyClipartMask(*this, P);
}

// Lets the user choose a mask and applies it to the active picture. Called by its button and, when
// no mask is set yet, by CheckBoxClipartMaskClick.
void TMainForm::ButtonClipartMaskClick() {
  auto* P = dynamic_cast<TPlxLayerPicture*>(PlxProjectView->GetActiveLayer());
  if (FUpdatingLayerComponents || !P) return;
  QString Chosen;
  {
    TFormGallery Gallery(this);
    Gallery.SetMode(gmMasks);
    const QString Current = EditClipartMask->text();
    Gallery.GalleryFile = Current;
    // A name relative to the program folder is looked up there, never above it.
    if (!QFileInfo(Current).isFile() && QDir::isRelativePath(Current) &&
        !QDir::fromNativeSeparators(Current).split(QLatin1Char('/')).contains(QStringLiteral("..")) &&
        QFileInfo(AppPath + Current).isFile())
      Gallery.GalleryFile = AppPath + Current;
    const bool Accepted = Gallery.ShowModal() == mrOk;
    // Chosen stays empty when the dialog is cancelled, returns nothing or returns the current
    // name, so none of these makes an undo step.
    if (Accepted && !Gallery.GalleryFile.isEmpty() && Gallery.GalleryFile != Current) Chosen = Gallery.GalleryFile;
  }
  if (!Chosen.isEmpty() && HistoryManager) {
    THistoryStep Step(*this, hssrtOnlyLayers);
    Step.Changed = true;
    EditClipartMask->setText(Chosen);
    // The tag is already 1 when the mask box's handler called this method and 0 when the button
    // did. Restoring the old value, instead of writing 0, keeps the outer handler's guard in
    // place.
    const int32_t Saved = FClipartMaskTag;
    FClipartMaskTag = 1;
    CheckBoxClipartMask->setChecked(true);
    FClipartMaskTag = Saved;
    ApplyClipartMask(*this, P);
  }
  // If the button holds the focus, switching it off takes the focus away, and switching it on
  // again does not bring it back.
  ButtonClipartMask->setEnabled(false);
  ButtonClipartMask->setEnabled(true);
}

// Lets the user choose the background colour and turns the background on with it. A picture
// without the background effect still opens the dialog, but then the choice has nothing to go to
// and is dropped.
void TMainForm::ShapeClipartContureMouseDown() {
  auto* P = dynamic_cast<TPlxLayerPicture*>(PlxProjectView->GetActiveLayer());
  if (!P || FUpdatingLayerComponents) return;
  auto* Contour = P->Effects() ? P->Effects()->First<TPlxEffectConture>() : nullptr;
  // Red sits in the low byte of this value, so 0x332211 opens the dialog at red 0x11, green 0x22,
  // blue 0x33. The accepted colour is packed below in the same order.
  const TColor Old = Contour ? ClipartWinColor(Contour->Color()) : 0;
  QColorDialog Dialog(QColor(int(Old & 0xFF), int((Old >> 8) & 0xFF), int((Old >> 16) & 0xFF)), this);
  Dialog.setObjectName(QStringLiteral("ColorDialog"));
  Dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (Dialog.exec() == QDialog::Accepted && Contour && HistoryManager) {
    const QColor C = Dialog.selectedColor().isValid() ? Dialog.selectedColor() : Dialog.currentColor();
    const TColor Colour = TColor(C.red() | (C.green() << 8) | (C.blue() << 16));
    {
      THistoryStep Step(*this, hssrtOnlyLayers);
      Step.Changed = true;
      FClipartContureTag = 1;
      CheckBoxClipartConture->setChecked(true);
      FClipartContureTag = 0;
      // The box now says the background shows: so does the layer.
      Contour->SetEnable(true);
      Contour->SetColor(ClipartColor32(Colour));
      ShapeClipartConture->Brush().SetColor(Colour);
      ShapeClipartConture->update();
      TLayerTrack* Track = TimeLineEx ? TimeLineEx->FindLayerTrack(P) : nullptr;
      // The record, template and preview are brought in line here in the same way as in
      // TrackBarClipartAlphaChange, since this method writes to the effect directly and does not
      // pass through it.
      if (TPlxRec* Rec = ClipartRecOf(Track, P)) Rec->Transparent = P->Transparent();
      SaveTemplate();
      if (Track && Track->GetPlxLayerIndexFromID(P->ID()) == 0) {
        if (ClipartIsVideo(P)) {
          UppadePreviewVideoLayer(P, Track);
          TimeLineEx->InvalidateComponent(false);
        } else {
          UppadePreviewLayer(P, Track);
        }
      }
    }
  }
  if (Editor) Editor->Modified = true;
}

// ---- The animation tab ----

TLayerTrack* TMainForm::ClipartAnimationTrack(TPlxRec** Rec, bool Picture) {
  *Rec = nullptr;
  // Returns the track that an animation edit belongs to, and through Rec the active layer's record
  // on it. The first selected track goes before the layer's own track. Rec can be null although a
  // track is returned: with no active layer, with a layer that lies on another track, or with a
  // layer that is no picture when Picture is set. Callers therefore have to test both.
  TPlxLayer* A = PlxProjectView ? PlxProjectView->GetActiveLayer() : nullptr;
  TLayerTrack* Track = TimeLineEx ? TimeLineEx->FirstSelectLayer() : nullptr;
  if (!Track && A && TimeLineEx) Track = TimeLineEx->FindLayerTrack(A);
  if (Track && A && (!Picture || dynamic_cast<TPlxLayerPicture*>(A))) *Rec = ClipartRecOf(Track, A);
  return Track;
}

void TMainForm::ClipartDirectionChange(int32_t Field) { AnimationDirectionChange(ClipartDirectionBox(Field), Field); }

// Uses the numbering of ClipartDirectionBox, which lets ClipartDirectionOf, ClipartSetDirection
// and AnimationDirectionChange serve the text page as well.
QComboBox* TMainForm::TextDirectionBox(int32_t Field) const {
  switch (Field) {
    case 0: return TextRunLineHorizDirection;
    case 1: return TextRunLineVertDirection;
    case 2: return TextTypeDrawDirection;
    case 3: return TextTypeEraseDirection;
    case 4: return TextStartCornerDirection;
    case 5: return TextMoveToCornerDirection;
    default: return nullptr;
  }
}

void TMainForm::TextAnimationToPanel() {
  // The text page's counterpart to the animation part of SettingsClipartToPanel. The browser
  // stands for the whole tab: without it none of the controls below are there to be filled.
  if (!BrowserTextAnimationIn) return;
  // The old value is restored at the end, so a call from within another fill does not end that
  // fill's protection early.
  const bool Was = FUpdatingLayerComponents;
  FUpdatingLayerComponents = true;
  FTextAnimTimeInTag = 1;
  FTextAnimTimeOutTag = 1;
  TPlxRec* Rec = nullptr;
  TLayerTrack* Track = ClipartAnimationTrack(&Rec, false);
  // With no layer active, a selected track shows the animation of its first record.
  if (!Rec && Track && !PlxProjectView->GetActiveLayer() && Track->PlxCount() > 0) Rec = Track->FirtsPlxRec();
  if (Track) {
    // The same limit as on the picture page: the track's length in seconds, but no less than 0.1.
    // It is set before the values, so they are entered under the new range.
    const double Max = double(std::max<int64_t>(Track->CutEnd - Track->CutBegin, 100)) / 1000.0;
    DecimalSpinEditTextAnimTimeIn->SetMaxValue(Max);
    DecimalSpinEditTextAnimTimeOut->SetMaxValue(Max);
  }
  // A set the browsers have no item for shows as "none".
  SelectAnimationItemQuietly(BrowserTextAnimationIn, Rec ? std::max(AnimationInBrowserItem(Rec->AnimationIn, true), 0) : 0);
  SelectAnimationItemQuietly(BrowserTextAnimationOut, Rec ? std::max(AnimationOutBrowserItem(Rec->AnimationOut), 0) : 0);
  if (Rec) {
    DecimalSpinEditTextAnimTimeIn->SetValue(double(Rec->AnimTimeIn) / 1000.0);
    DecimalSpinEditTextAnimTimeOut->SetValue(double(Rec->AnimTimeOut) / 1000.0);
    for (int32_t Field = 0; Field < 6; ++Field) ClipartShowIndex(TextDirectionBox(Field), ClipartDirectionOf(*Rec, Field));
    ClipartShowIndex(TextTypeInDirection, Rec->TypeAnimationIn);
    ClipartShowIndex(TextTypeOutDirection, Rec->TypeAnimationOut);
  }
  FTextAnimTimeInTag = 0;
  FTextAnimTimeOutTag = 0;
  FUpdatingLayerComponents = Was;
}

void TMainForm::TextDirectionChange(int32_t Field) { AnimationDirectionChange(TextDirectionBox(Field), Field); }

// Stores a direction chosen on either page into the active layer's record as one undo step. The
// box supplies the value and Field says which member of the record takes it.
void TMainForm::AnimationDirectionChange(QComboBox* Box, int32_t Field) {
  TPlxRec* Rec = nullptr;
  // The order inside this condition counts: ClipartAnimationTrack fills Rec, and the test of Rec
  // follows it.
  if (FUpdatingLayerComponents || !Box || !ClipartAnimationTrack(&Rec, false) || !Rec || !HistoryManager) return;
  const int32_t Index = Box->currentIndex();
  // Choosing the item that is already stored makes no undo step and does not mark the project as
  // modified.
  if (Index < 0 || Index == ClipartDirectionOf(*Rec, Field)) return;
  if (Editor) Editor->Modified = true;
  // Both pages share this method, so the object name's beginning decides whether TextPageUsage is
  // told.
  if (Box->objectName().startsWith(QLatin1String("Text"))) TextPageUsage(Box, QStringLiteral("Animation"));
  THistoryStep Step(*this, hssrtOnlyLayers);
  Step.Changed = true;
  ClipartSetDirection(*Rec, Field, Index);
  SaveTemplate();
}

// Stores the animation's easing type for the way in or out; works like AnimationDirectionChange,
// with the item index taken as the enumeration value.
void TMainForm::AnimationEaseChange(QComboBox* Box, bool In) {
  TPlxRec* Rec = nullptr;
  if (FUpdatingLayerComponents || !Box || !ClipartAnimationTrack(&Rec, false) || !Rec || !HistoryManager) return;
  // A reference into the record, so the assignment below is the stored change itself.
  auto& Field = In ? Rec->TypeAnimationIn : Rec->TypeAnimationOut;
  if (int32_t(Field) == Box->currentIndex() || Box->currentIndex() < 0) return;
  if (Editor) Editor->Modified = true;
  if (Box == TextTypeInDirection || Box == TextTypeOutDirection) TextPageUsage(Box, QStringLiteral("Animation"));
  THistoryStep Step(*this, hssrtOnlyLayers);
  Step.Changed = true;
  Field = TTypeAnimDirection(Box->currentIndex());
  SaveTemplate();
}

// Takes over a changed duration from any of the four fields: in and out, on the picture and on the
// text page. It first works out from the sender which page and side are meant, then stores the
// time, corrects the field if needed and shortens the opposite time when the two no longer fit on
// the track.
void TMainForm::DecimalSpinEditClipartAnimTimeInChange(TsVxDecimalSpinEdit* Sender) {
  const bool Text = Sender && (Sender == DecimalSpinEditTextAnimTimeIn || Sender == DecimalSpinEditTextAnimTimeOut);
  const bool In = Sender && (Sender == DecimalSpinEditClipartAnimTimeIn || Sender == DecimalSpinEditTextAnimTimeIn);
  if (!Text && !In && Sender != DecimalSpinEditClipartAnimTimeOut) return;
  int32_t& InTag = Text ? FTextAnimTimeInTag : FClipartAnimTimeInTag;
  int32_t& OutTag = Text ? FTextAnimTimeOutTag : FClipartAnimTimeOutTag;
  int32_t& Tag = In ? InTag : OutTag;
  int32_t& OtherTag = In ? OutTag : InTag;
  // A tag of 1 marks a value written by the program. An empty text is a field the user has just
  // cleared to type anew, and it is not read as zero.
  if (Tag == 1 || Sender->TextTrim().isEmpty()) return;
  // Stands before the snapshot on purpose: ClipartVisitSnapshot moves FHisState from 1 to 2, so
  // afterwards this test would never be true.
  if (Text && FHisState == 1) TextPageUsage(Sender, QStringLiteral("Animation"));
  // Runs before the record is touched, so undo brings back the old times.
  ClipartVisitSnapshot();
  TPlxRec* Rec = nullptr;
  TLayerTrack* Track = ClipartAnimationTrack(&Rec, !Text);
  if (!Track || !Rec || (Text && !ActiveTextLayer())) return;
  TsVxDecimalSpinEdit* E = Sender;
  TsVxDecimalSpinEdit* O = Text ? (In ? DecimalSpinEditTextAnimTimeOut : DecimalSpinEditTextAnimTimeIn)
                                : (In ? DecimalSpinEditClipartAnimTimeOut : DecimalSpinEditClipartAnimTimeIn);
  // D is the time of the edited side and Other that of the opposite side. Both refer into the
  // record, so assigning to them stores the times.
  int64_t& D = In ? Rec->AnimTimeIn : Rec->AnimTimeOut;
  int64_t& Other = In ? Rec->AnimTimeOut : Rec->AnimTimeIn;
  // The animation looked at is the opposite one: while the time in is edited, it matters whether
  // the layer has an animation out that needs room on the track.
  const TLayerAnimation A = In ? Rec->AnimationOut : Rec->AnimationIn;
  const bool Free = Track->PlxCount() == 1 || !fTimeLineChangeLayersFlag;
  const int64_t Length = Track->CutEnd - Track->CutBegin;
  // On a track of 3000 ms with 1500 ms in and 2000 ms out the sum is 3500, so the two collide.
  // Without an opposite animation they cannot.
  bool Shrink = A != 0 && Length < D + Other;
  // When the edit is not free, the record keeps its times, and the code below sets the field back
  // to the stored one.
  if (Free) {
    const TAnimDurationFit Fit = FitAnimationDuration(E->Value(), {E->MinValue(), E->MaxValue()},
                                                      {O->MinValue(), O->MaxValue()}, A != 0, Other, Length);
    D = Fit.Time;
    Shrink = Fit.OtherChanged;
    if (Shrink) Other = Fit.Other;
  }
  // Writes the stored time back when it differs from what the field shows, after a correction or a
  // refused edit. The small tolerance keeps rounding noise in the division from rewriting a field
  // that is right, such as 1.5 for 1500.
  if (std::abs(E->Value() - double(D) / 1000.0) > 1e-9) {
    Tag = 1;
    E->SetValue(double(D) / 1000.0);
    Tag = 0;
  }
  if (Shrink) {
    // With its tag up, the opposite field's handler returns at once. Otherwise it would start its
    // own fitting and change the time just entered.
    OtherTag = 1;
    O->SetValue(double(Other) / 1000.0);
    OtherTag = 0;
  }
  if (Editor) Editor->Modified = true;
  SaveTemplate();
}

namespace {

// Steps a duration field by its increment within its range without running its change handler.
void ClipartStep(TsVxDecimalSpinEdit* E, int32_t& Tag, bool Up) {
  const double V = StepAnimationDuration(E->Value(), {E->MinValue(), E->MaxValue()}, E->Increment(), Up);
  // The tag silences the handler for this write; the two callers run it themselves afterwards, so
  // a click on an arrow leads to one update.
  Tag = 1;
  E->SetValue(V);
  Tag = 0;
}

}  // namespace

// FHisState tracks the visit: 1 allows the snapshot, 2 says it has been taken, and leaving the
// field sets 0. Repeated calls during one visit are therefore harmless, and a visit without a
// change leaves no undo step.
void TMainForm::ClipartVisitSnapshot() {
  // One snapshot per visit of a duration field, at its first change.
  if (FHisState != 1 || !HistoryManager) return;
  HistoryManager->AddRecord(hssrtOnlyLayers);
  HistoryManager->Lock();
  FHisState = 2;
  HistoryManager->Unlock();
  UndoRedoTestEnable();
}

// The snapshot comes before the step, and the change handler after it stores the new value. A
// sender that is none of the four fields has no tag, is not stepped, and is turned away by the
// change handler too.
void TMainForm::DecimalSpinEditClipartAnimTimeInDownClick(TsVxDecimalSpinEdit* Sender) {
  ClipartVisitSnapshot();
  if (int32_t* Tag = AnimTimeTag(Sender)) ClipartStep(Sender, *Tag, false);
  DecimalSpinEditClipartAnimTimeInChange(Sender);
}

void TMainForm::DecimalSpinEditClipartAnimTimeInUpClick(TsVxDecimalSpinEdit* Sender) {
  ClipartVisitSnapshot();
  if (int32_t* Tag = AnimTimeTag(Sender)) ClipartStep(Sender, *Tag, true);
  DecimalSpinEditClipartAnimTimeInChange(Sender);
}

// Maps a duration field to the tag that silences it, so the step handlers can serve both pages.
// The result points to the form's own member and is null for another sender.
int32_t* TMainForm::AnimTimeTag(TsVxDecimalSpinEdit* Sender) {
  if (Sender == DecimalSpinEditClipartAnimTimeIn) return &FClipartAnimTimeInTag;
  if (Sender == DecimalSpinEditClipartAnimTimeOut) return &FClipartAnimTimeOutTag;
  if (Sender == DecimalSpinEditTextAnimTimeIn) return &FTextAnimTimeInTag;
  if (Sender == DecimalSpinEditTextAnimTimeOut) return &FTextAnimTimeOutTag;
  return nullptr;
}

// The text page's fields go through the same code; it tells them apart by the sender.
void TMainForm::DecimalSpinEditTextAnimTimeInChange(TsVxDecimalSpinEdit* Sender) { DecimalSpinEditClipartAnimTimeInChange(Sender); }
void TMainForm::DecimalSpinEditTextAnimTimeInUpClick(TsVxDecimalSpinEdit* Sender) { DecimalSpinEditClipartAnimTimeInUpClick(Sender); }
void TMainForm::DecimalSpinEditTextAnimTimeInDownClick(TsVxDecimalSpinEdit* Sender) { DecimalSpinEditClipartAnimTimeInDownClick(Sender); }
void TMainForm::DecimalSpinEditTextAnimTimeInExit(TsVxDecimalSpinEdit* Sender) { DecimalSpinEditClipartAnimTimeInExit(Sender); }

// Takes over what was typed last and then ends the visit. The order matters: with FHisState
// already at 0 a change made here would get no snapshot.
void TMainForm::DecimalSpinEditClipartAnimTimeInExit(TsVxDecimalSpinEdit* Sender) {
  DecimalSpinEditClipartAnimTimeInChange(Sender);
  FHisState = 0;
  if (TimerPlxUpdateVisibleLayer) {
    TimerPlxUpdateVisibleLayer->SetEnabled(false);
    FPlxUpdateVisibleLayerTimeOld = -1;
    TimerPlxUpdateVisibleLayer->SetEnabled(true);
  }
}

// ---- Tabs, delete and the page's mouse ----

void TMainForm::ImageButtonClipartOptionClick(TImageButton* Sender) {
  if (!Sender) return;
  // The two tabs exclude each other by hand here, as the buttons do not release one another in
  // this code.
  TImageButton* Other = Sender == ImageButtonClipartAnimation ? ImageButtonClipartOption : ImageButtonClipartAnimation;
  // Read before the button is pressed down, as it decides below whether this is a real change of
  // tab.
  const bool WasDown = Sender->Down();
  Sender->SetDown(true);
  Other->SetDown(false);
  UpdateLayerComponents();
  // A control of the settings tab that keeps the focus makes OptionsPageWheel refuse the wheel, so
  // the scroll box takes the focus when the animation tab opens.
  if (Sender->Tag == 1) ScrollBoxPageClipart->setFocus();
  // A newly opened tab starts at the top, while a click on the tab already open keeps its scroll
  // position.
  if (!WasDown) ScrollBoxPageClipart->verticalScrollBar()->setValue(0);
}

// Deleting goes through the text page's handler, so both kinds of layer are removed in the same
// way.
void TMainForm::ButtonDeleteClipartClick() {
  ButtonDeleteTextClick();
  // The canvas and the pages take the new selection.
  PlxProjectViewMouseUp(nullptr, mbLeft, TShiftState() | ssShift, 0, 0);
}

// Decides what the wheel does over an options page. False leaves the event to the control that has
// the focus; true means it is used up, even when Scrolls is false and nothing moves.
bool OptionsPageWheel(QScrollArea* Scroll, const QWidget* Settings, int32_t Delta, bool Scrolls) {
  // A focused box, bar or field inside the settings tab keeps the wheel (the window's focus: it
  // holds it while another window is active too).
  if (QWidget* Focus = Scroll->window()->focusWidget();
      Focus && Settings && Settings->isAncestorOf(Focus) &&
      (qobject_cast<QComboBox*>(Focus) || qobject_cast<TPosbar*>(Focus) || qobject_cast<TsVxDecimalSpinEdit*>(Focus)))
    return false;
  if (Scrolls) {
    QScrollBar* Bar = Scroll->verticalScrollBar();
    // The step is 10 pixels whatever the size of the turn: a Delta of -120 and one of -240 both
    // move down by 10. The scroll bar holds the value within its range.
    Bar->setValue(Bar->value() + (Delta < 0 ? 10 : -10));
  }
  return true;
}

// Event has to be a wheel event, as it is cast without a check. Handled starts as false, so when
// Wheel does not finish, the event is passed on as not used.
bool OptionsPageWheelEvent(TMainForm& W, QEvent* Event, const std::function<bool(int32_t)>& Wheel) {
  bool Handled = false;
  W.RunHandler([&] { Handled = Wheel(static_cast<QWheelEvent*>(Event)->angleDelta().y()); });
  if (Handled) Event->accept();
  return Handled;
}

// Refuses the wheel while the page is not on screen. The page scrolls when the animation tab is
// taller than the scroll box; otherwise the wheel is used up without effect.
bool TMainForm::ScrollBoxPageClipartMouseWheel(int32_t Delta) {
  if (!ContainerOptionsVisible() || !PanelClipartOptions || !PanelClipartOptions->isVisible()) return false;
  return OptionsPageWheel(ScrollBoxPageClipart, PanelPageClipartOption, Delta,
                          PanelPageClipartAnimation->height() > ScrollBoxPageClipart->height());
}

// Turns the active layer by a fixed 15 at each double click on the bottom bar, so a layer at 30 is
// given 45, and repaints the canvas.
void TMainForm::PanelBottomClipartPropDblClick() {
  TPlxLayer* A = PlxProjectView ? PlxProjectView->GetActiveLayer() : nullptr;
  if (!A) return;
  A->SetAngle(A->Angle() + 15);
  PlxProjectView->update();
}

// A click on the page's empty area takes the focus from a box or field, after which the wheel
// scrolls the page again.
void TMainForm::PanelClipartOptionValuesClick() {
  if (ScrollBoxPageClipart) ScrollBoxPageClipart->setFocus();
}

void TMainForm::PanelPageClipartOptionResize() {
  if (PanelPageClipartOption) PanelPageClipartOption->update();
}

// The page's share of the window's event filter; true swallows the event, false lets it go on.
// Until the page is built the scroll box does not exist, so the first test has to come before its
// viewport is used.
bool TMainForm::ClipartPageEventFilter(QObject* Watched, QEvent* Event) {
  if (!PanelClipartOptions || !Watched) return false;
  const QEvent::Type T = Event->type();
  if (Watched == ScrollBoxPageClipart->viewport() && T == QEvent::Wheel)
    return OptionsPageWheelEvent(*this, Event, [this](int32_t Delta) { return ScrollBoxPageClipartMouseWheel(Delta); });
  if (Watched == PanelBottomClipartProp && T == QEvent::MouseButtonDblClick) {
    RunHandler([this] { PanelBottomClipartPropDblClick(); });
    return true;
  }
  if ((Watched == PanelClipartOptionValues || Watched == PanelPageClipartAnimation) && T == QEvent::MouseButtonPress) {
    RunHandler([this] { PanelClipartOptionValuesClick(); });
    // The press is passed on although it was handled, since moving the focus should not keep the
    // panel from its own reaction.
    return false;
  }
  return false;
}

// ---- The options container ----

bool TMainForm::ContainerOptionsVisible() { return PanelContainerOptions && PanelContainerOptions->isVisible(); }

// Chooses what the options container shows for the current selection, in this order: the text
// page, the picture page, the properties of the selected clip. With none of them fitting, an open
// container is closed. A page that is shown hides the others, as they share the container.
void TMainForm::SpeedButtonOptionsClick() {
  if (!PanelContainerOptions || !PlxProjectView || !TimeLineEx) return;
  TPlxLayer* A = PlxProjectView->GetActiveLayer();
  const bool Layers = TimeLineEx->IsLayersSelect() > 0 || TimeLineEx->IsVideoLayersSelect() > 0 ||
                      PlxProjectView->GetActiveLayerCount() > 0;
  TLayerTrack* First = TimeLine ? TimeLine->FirstSelectLayer() : nullptr;
  const bool Overlays = TimeLineEx->IsLayersSelect() > 0 || PlxProjectView->GetActiveLayerCount() > 0;
  // The text page also opens without an active layer when the first selected track is complex. A
  // selected video track alone does not lead here, as Overlays leaves it out.
  if (Overlays && PanelTextOptions && (dynamic_cast<TPlxLayerText*>(A) || (!A && First && First->IsComplex()))) {
    ShowPageContent(*this, -1);
    PanelContainerOptions->show();
    PlayerShow();
    if (PanelClipartOptions) PanelClipartOptions->hide();
    if (FormOptions) FormOptions->hide();
    PanelTextOptions->show();
    SettingsTextToPanel();
    if (ImageButtonTextStyle && ImageButtonTextStyle->Down()) ListBoxCtgTextStyleClick();
    ScrollBoxPageText->setFocus();
    return;
  }
  if (Layers && dynamic_cast<TPlxLayerPicture*>(A)) {
    // Has to come before the panel is used below, as the page may not exist yet. The container was
    // tested at the top, so after this call the page is there.
    CreateClipartPage();
    if (PanelTextOptions) PanelTextOptions->hide();
    ShowPageContent(*this, -1);
    PanelContainerOptions->show();
    PlayerShow();
    if (FormOptions) FormOptions->hide();
    PanelClipartOptions->show();
    // Filled at every opening, because the active layer may have changed since the page was last
    // shown.
    SettingsClipartToPanel();
    ScrollBoxPageClipart->setFocus();
    return;
  }
  // The selected clip's properties.
  if (TimeLineEx->FrameIndex() >= 0 && TimeLineEx->IsSelect() > 0) {
    ShowFormOptions(-1, QStringLiteral("TimelineTools"));
    return;
  }
  if (ContainerOptionsVisible()) ButtonOptionsCloseClick();
}

// Hides the container with the pages in it and brings back the content of the active page.
void TMainForm::ButtonOptionsCloseClick() {
  if (!PanelContainerOptions) return;
  // The clip-properties panel finishes its pending work first; it comes back here.
  if (FormOptions && !FormOptions->isHidden()) {
    FormOptions->ButtonCloseClick();
    return;
  }
  PanelContainerOptions->hide();
  if (PanelClipartOptions) PanelClipartOptions->hide();
  // The page's own content panel, or the page control for a page without one: never both.
  ShowPageContent(*this, ActivePageIndex());
  if (PanelTextOptions) PanelTextOptions->hide();
  if (ActivePageIndex() == EffectsPageIndex) PageControlChange();
}

// ---- The animation demonstrations ----

void TMainForm::GifDemoChange() {
  // Copies the current frame of the one shared animation into the demonstration labels of both
  // pages. Without a frame, or with one of no size, the labels keep their last picture.
  if (!Gif) return;
  try {
    const TBitmap32* Frame = Gif->Bitmap();
    if (!Frame || Frame->Width() <= 0 || Frame->Height() <= 0) return;
    const QImage Image = Frame->ToImage();
    for (const char* Name : {"GifTextDemoIn", "GifTextDemoOut", "GifClipartDemoIn", "GifClipartDemoOut"}) {
      // Looked up by name at each frame, so a page that has not been built yet is simply not
      // found. Labels out of sight are skipped to save the scaling.
      auto* Demo = findChild<QLabel*>(QString::fromLatin1(Name));
      if (!Demo || !Demo->isVisible()) continue;
      QImage Picture(Demo->size(), QImage::Format_ARGB32);
      Picture.fill(Qt::transparent);
      {
        // The frame is stretched to the label's full size, without regard to its proportions. The
        // inner block ends the painter before the image is turned into a pixmap, as an image
        // should not be read while it is still being painted.
        QPainter P(&Picture);
        P.drawImage(QRect(QPoint(0, 0), Demo->size()), Image);
      }
      Demo->setPixmap(QPixmap::fromImage(Picture));
    }
  } catch (...) {
    // the next frame tries again
  }
}
