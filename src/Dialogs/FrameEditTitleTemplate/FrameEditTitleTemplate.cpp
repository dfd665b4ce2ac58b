// The title editor frame: construction, layout and the pages' controls.
#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/effects/EffectsManager.h"
#include "engine/media/OldBackend.h"
#include "engine/overlay/OverlayCanvas.h"
#include "platform/base/Folders.h"
#include "controls/ImageButton.h"
#include "controls/SkinArt.h"
#include "controls/NumberEdits.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

namespace {

// One named control of a page.
enum TPageItem : uint8_t { piLabel, piCombo, piCheck, piRadio, piButton, piSwatch, piBar, piSpin };

// Lays controls out on a four-column page by a cursor. Row and Col give the cell the next control
// goes to, Add moves Col on, and NextRow starts a new line. The builder lives only while a page is
// being built; the widgets and the layout belong to Qt through their parents.
struct TPageBuilder {
  QWidget* Page;
  QGridLayout* Grid;
  int Row = 0;
  int Col = 0;

  // QGridLayout(Parent) installs itself on the page at once, so the page must not have a layout
  // already.
  TPageBuilder(QWidget* Parent) : Page(Parent), Grid(new QGridLayout(Parent)) {
    Grid->setContentsMargins(8, 8, 8, 8);
    Grid->setHorizontalSpacing(6);
    Grid->setVerticalSpacing(4);
  }
  // Creates one control and names it. Without Into the control goes into the grid at the cursor
  // and takes Span columns: a label with Span 2 at column 0 leaves Col at 2. With Into it only
  // becomes a child of that widget, the cursor stays put, and the caller has to place it, as
  // InPanel does.
  QWidget* Add(TPageItem Kind, const char* Name, const QString& Caption = QString(), int Span = 1,
               QWidget* Into = nullptr) {
    QWidget* Parent = Into ? Into : Page;
    QWidget* W = nullptr;
    switch (Kind) {
      case piLabel: W = new QLabel(Caption, Parent); break;
      // For a combo box Caption is the whole item list, split at '|', so an item cannot contain
      // that character. An empty Caption gives an empty list; the test is needed because splitting
      // an empty string would still add one blank item.
      case piCombo: {
        auto* C = new QComboBox(Parent);
        if (!Caption.isEmpty()) C->addItems(Caption.split(QLatin1Char('|')));
        W = C;
        break;
      }
      case piCheck: W = new QCheckBox(Caption, Parent); break;
      case piRadio: W = new QRadioButton(Caption, Parent); break;
      case piButton: W = new QPushButton(Caption, Parent); break;
      // Swatches, bars and spin edits ignore Caption. The grey fill is just the starting look
      // until another style sheet replaces it.
      case piSwatch: {
        auto* F = new QFrame(Parent);
        F->setFixedSize(28, 20);
        F->setFrameShape(QFrame::Box);
        F->setStyleSheet(QStringLiteral("QFrame { background-color: #808080; border: 1px solid #353B47; }"));
        W = F;
        break;
      }
      case piBar: {
        auto* B = new TPosbar(Parent);
        SkinPosbar(B);
        B->setMinimumWidth(120);
        W = B;
        break;
      }
      case piSpin: {
        // A duration in seconds.
        auto* S = new TsVxDecimalSpinEdit(Parent);
        // The limits are in seconds: from a tenth of a second to 10800, which is three hours, in
        // half-second steps. The starting value of 1.0 is set after the limits and lies within
        // them.
        S->SetMinValue(0.1);
        S->SetMaxValue(10800);
        S->SetIncrement(0.5);
        S->SetDecimalPlaces(2);
        S->SetAddChar(QStringLiteral(" сек."));
        S->SetAllowNegative(false);
        S->SetValue(1.0);
        // Room for a three-digit time with its suffix beside the arrows.
        S->setMinimumWidth(S->fontMetrics().horizontalAdvance(QStringLiteral("000.00 сек.")) + 32);
        W = S;
        break;
      }
    }
    // The kinds declared in TPageItem all have a case above; a new one without a case would leave
    // W null here. The name is copied into a QString, so the caller's buffer need only last for
    // this call, and it must be plain Latin-1.
    W->setObjectName(QString::fromLatin1(Name));
    if (!Into) {
      Grid->addWidget(W, Row, Col, 1, Span);
      Col += Span;
    }
    return W;
  }
  // Must be called between lines, since Add never wraps by itself and would go on into further
  // columns.
  void NextRow() {
    ++Row;
    Col = 0;
  }
  // A named row panel of the page holding its own line of controls.
  QWidget* Panel(const char* Name) {
    // The panel takes a grid row of its own across four columns. NextRow before it leaves any
    // half-filled line, and NextRow after it puts the cursor on a fresh row, so a caller may use
    // Add straight away. Two panels in a row therefore skip one index, for example rows 5 and 7.
    auto* P = new QWidget(Page);
    P->setObjectName(QString::fromLatin1(Name));
    auto* L = new QHBoxLayout(P);
    L->setContentsMargins(0, 0, 0, 0);
    L->setSpacing(6);
    NextRow();
    Grid->addWidget(P, Row, 0, 1, 4);
    NextRow();
    return P;
  }
  QWidget* InPanel(QWidget* P, TPageItem Kind, const char* Name, const QString& Caption = QString()) {
    // Passing P as Into keeps Add away from the grid; the control is then appended to the panel's
    // own line. The cast relies on P coming from Panel, which gives it a QHBoxLayout.
    QWidget* W = Add(Kind, Name, Caption, 1, P);
    static_cast<QHBoxLayout*>(P->layout())->addWidget(W);
    return W;
  }
};

// The order fixes the combo indices: 0 is no animation and 13 the flight from a corner. Inserting
// an item shifts the ones after it. The space before one of the separators becomes part of that
// item's text, so a comparison by text has to include it.
const QString kEntrances = QStringLiteral(
    "Без анимации|Плавное появление|Вылет справа|Вылет слева|Вылет сверху|Вылет снизу|Бегущая строка |"
    "Вертикальное движение|Увеличение из точки|Рисовать по направлению|Растягивать|Развернуть из рулона|"
    "Движение по диагонали|Вылет из угла");
// These indices do not match the entrance list throughout: 6 is the shrink to a point here but the
// running line there. An index from one list must not be used with the other.
const QString kExits = QStringLiteral(
    "Без анимации|Плавное исчезновение|Вылет вправо|Вылет влево|Вылет вверх|Вылет вниз|Сжатие в точку|"
    "Стирать по направлению|Сжимать|Свернуть в рулон|Вылет в угол");
// Shared by the entrance and exit motion lists, so here the same index means the same motion on
// both sides.
const QString kMotion = QStringLiteral(
    "Постоянная скорость|Плавное движение|Выталкивание|Отскакивание|Плавное ускорение|Плавное замедление|"
    "Плавное ускорение и замедление");

// The animation rows of a layer page (Prefix "Text", "Image" or "Shape").
void AnimationRows(TPageBuilder& B, const QString& Prefix, bool TextPage) {
  // Puts the page prefix in the middle of a control name: with "Text", "Panel" and "AnimationIn"
  // give "PanelTextAnimationIn", and an empty first part gives a name such as
  // "TextTypeInDirection". Code that looks controls up by name depends on this pattern.
  auto N = [&](const char* Pre, const char* Post) { return (QString::fromLatin1(Pre) + Prefix + QLatin1String(Post)).toLatin1(); };
  // The pointer refers to the temporary array made by N, which lives until the end of the full
  // statement. It can be passed straight to Add or Panel, but must not be kept in a variable.
  auto Name = [&](const QByteArray& A) { return A.constData(); };
  B.NextRow();
  B.Add(piLabel, Name(N("LabelCaption", "Animation")), QStringLiteral("Анимация слоя:"), 4);
  // Each panel below groups the controls of one setting, so that a whole line can be shown or
  // hidden through its panel's name. All of them are created here, whatever animation is chosen.
  QWidget* In = B.Panel(Name(N("Panel", "AnimationIn")));
  B.InPanel(In, piLabel, Name(N("Label", "AnimationIn")), QStringLiteral("Появление:"));
  auto* InCombo = static_cast<QComboBox*>(B.InPanel(In, piCombo, Name(N("ComboBox", "AnimationIn")), kEntrances));
  // The text page alone gets a typewriter entrance. It is appended at the end, at index 14, so the
  // first fourteen indices stay the same on the text, image and shape pages.
  if (TextPage) InCombo->addItem(QStringLiteral("Печатная машинка"));
  B.InPanel(In, piSpin, Name(N("DecimalSpinEdit", "AnimTimeIn")));
  QWidget* Dir = B.Panel(Name(N("Panel", "RunLineDirection")));
  B.InPanel(Dir, piLabel, Name(N("Label", "RunLineDirection")), QStringLiteral("Направление:"));
  // On the text page the corner captions end with a space, on the other pages they do not. Code
  // that compares these captions as text has to allow for both forms.
  const QString Blank = TextPage ? QStringLiteral(" ") : QString();
  B.InPanel(Dir, piCombo, Name(N("", "RunLineHorizDirection")), QStringLiteral("Слева направо|Справа налево"));
  B.InPanel(Dir, piCombo, Name(N("", "RunLineVertDirection")), QStringLiteral("Сверху вниз|Снизу вверх"));
  B.InPanel(Dir, piCombo, Name(N("", "TypeDrawDirection")),
            QStringLiteral("Слева направо|Справа налево|Сверху вниз|Снизу вверх|Из центра"));
  // arg replaces every occurrence of %1 at once, so a single call completes all four captions.
  B.InPanel(Dir, piCombo, Name(N("", "StartCornerDirection")),
            QStringLiteral("Из левого верхнего угла%1|Из левого нижнего угла%1|Из правого верхнего угла%1|"
                           "Из правого нижнего угла%1")
                .arg(Blank));
  QWidget* TypeIn = B.Panel(Name(N("Panel", "TypeInDirection")));
  B.InPanel(TypeIn, piLabel, Name(N("Label", "TypeInDirection")), QStringLiteral("Тип движения:"));
  B.InPanel(TypeIn, piCombo, Name(N("", "TypeInDirection")), kMotion);
  QWidget* Out = B.Panel(Name(N("Panel", "AnimationOut")));
  // The exit half mirrors the entrance half: a list with its duration, then a direction panel,
  // then a motion panel. Its direction panel has two lists where the entrance one has four.
  B.InPanel(Out, piLabel, Name(N("Label", "AnimationOut")), QStringLiteral("Исчезновение:"));
  B.InPanel(Out, piCombo, Name(N("ComboBox", "AnimationOut")), kExits);
  B.InPanel(Out, piSpin, Name(N("DecimalSpinEdit", "AnimTimeOut")));
  QWidget* Erase = B.Panel(Name(N("Panel", "TypeEraseDirection")));
  B.InPanel(Erase, piLabel, Name(N("Label", "TypeEraseDirection")), QStringLiteral("Направление:"));
  B.InPanel(Erase, piCombo, Name(N("", "TypeEraseDirection")),
            QStringLiteral("Слева направо|Справа налево|Сверху вниз|Снизу вверх|От краев к центру"));
  B.InPanel(Erase, piCombo, Name(N("", "MoveToCornerDirection")),
            QStringLiteral("В левый верхний угол%1|В левый нижний угол%1|В правый верхний угол%1|В правый нижний угол%1")
                .arg(Blank));
  QWidget* TypeOut = B.Panel(Name(N("Panel", "TypeOutDirection")));
  B.InPanel(TypeOut, piLabel, Name(N("Label", "TypeOutDirection")), QStringLiteral("Тип движения:"));
  B.InPanel(TypeOut, piCombo, Name(N("", "TypeOutDirection")), kMotion);
}

// Fills Tab with a frameless scroll area around Content. Tab must have no layout yet. The scroll
// area takes ownership of Content, which should already carry its layout; the pages meet this
// because TPageBuilder installs the grid before Scrolled is called.
QScrollArea* Scrolled(QWidget* Tab, const char* Name, QWidget* Content) {
  auto* S = new QScrollArea(Tab);
  S->setObjectName(QString::fromLatin1(Name));
  // Lets the content widen with the column instead of keeping its own size; scroll bars appear
  // only when the area is smaller than the content's minimum.
  S->setWidgetResizable(true);
  S->setFrameShape(QFrame::NoFrame);
  S->setWidget(Content);
  auto* L = new QVBoxLayout(Tab);
  L->setContentsMargins(0, 0, 0, 0);
  L->addWidget(S);
  return S;
}

// The shadow and contour rows of the text and shape pages.
void ShadowContour(TPageBuilder& B, const char* Kind) {
  auto N = [&](const char* Pre, const char* Post) {
    return QByteArray(Pre) + Kind + Post;
  };
  // Starts with NextRow, so it can follow a half-filled line, but ends on the thickness row
  // without leaving it. The caller has to call NextRow before adding more.
  B.NextRow();
  // With Kind "Text" this line creates CheckBoxTextShadow, ShapeTextShadow and
  // ButtonPipetteTextShadow. The rows below follow the same pattern, with Kind between the two
  // parts.
  B.Add(piCheck, N("CheckBox", "Shadow").constData(), QStringLiteral("Тень"));
  B.Add(piSwatch, N("Shape", "Shadow").constData());
  B.Add(piButton, N("ButtonPipette", "Shadow").constData(), QStringLiteral("Пипетка"));
  B.NextRow();
  B.Add(piLabel, N("Label", "SmoothShadow").constData(), QStringLiteral("Размытие:"));
  B.Add(piBar, N("Smooth", "Shadow").constData(), QString(), 3);
  B.NextRow();
  B.Add(piLabel, N("Label", "TransparentShadow").constData(), QStringLiteral("Сила:"));
  B.Add(piBar, N("Transparent", "Shadow").constData(), QString(), 3);
  B.NextRow();
  B.Add(piLabel, N("Label", "AngleShadow").constData(), QStringLiteral("Угол:"));
  B.Add(piBar, N("Angle", "Shadow").constData(), QString(), 3);
  B.NextRow();
  B.Add(piLabel, N("Label", "SizeShadow").constData(), QStringLiteral("Смещение:"));
  B.Add(piBar, N("Size", "Shadow").constData(), QString(), 3);
  B.NextRow();
  B.Add(piCheck, N("CheckBox", "Conture").constData(), QStringLiteral("Контур"));
  B.Add(piSwatch, N("Shape", "Conture").constData());
  B.Add(piButton, N("ButtonPipette", "Conture").constData(), QStringLiteral("Пипетка"));
  B.NextRow();
  B.Add(piLabel, N("Label", "ThickConture").constData(), QStringLiteral("Толщина:"));
  B.Add(piBar, N("Thick", "Conture").constData(), QString(), 3);
}

// The transparency row and the three fill rows of the text and shape pages.
void AlphaAndFillRows(TPageBuilder& B, const char* Kind) {
  auto N = [&](const char* Pre, const char* Post) { return QByteArray(Pre) + Kind + Post; };
  // Unlike ShadowContour, this starts at the cursor without a NextRow, so the caller must already
  // be on a fresh row. It ends in the middle of the texture row.
  B.Add(piLabel, N("Label", "Transparent").constData(), QStringLiteral("Прозрачность:"));
  B.Add(piBar, N("TrackBar", "Alpha").constData(), QString(), 2);
  B.Add(piLabel, N("Label", "Alpha").constData(), QStringLiteral("0 %"));
  B.NextRow();
  // The three fill radio buttons are all direct children of the page. Qt makes radio buttons with
  // the same parent exclude each other, so moving one into a panel would break the choice between
  // the fills.
  B.Add(piRadio, N("RadioButton", "Solid").constData(), QStringLiteral("Заливка цветом"));
  B.Add(piSwatch, N("Shape", "Solid").constData());
  B.Add(piButton, N("ButtonPipette", "Solid").constData(), QStringLiteral("Пипетка"));
  B.NextRow();
  B.Add(piRadio, N("RadioButton", "Gradient").constData(), QStringLiteral("Градиент"));
  B.Add(piSwatch, N("Shape", "Gradient1").constData());
  B.Add(piSwatch, N("Shape", "Gradient2").constData());
  // The style list is created empty here, and so is ComboBoxBgGradient on the background page.
  B.Add(piCombo, N("ComboBox", "GradientStyle").constData());
  B.NextRow();
  B.Add(piRadio, N("RadioButton", "Texture").constData(), QStringLiteral("Текстура"));
  B.Add(piButton, N("Button", "Texture").constData(), QStringLiteral("Выбрать..."));
}

}  // namespace

// BuildLayout has to come first, because the player callbacks, the view setup and the binding
// calls use the widgets it creates. UpdateLayerComponents runs last, when the handlers and the
// effects page are in place.
TFrameTitleTemplate::TFrameTitleTemplate(TProjectSplicer* Splicer, QWidget* Owner)
    : QWidget(Owner), FSplicer(Splicer) {
  setObjectName(QStringLiteral("FrameTitleTemplate"));
  setMinimumSize(600, 450);
  BuildLayout();
  FPlayerTitle = std::make_unique<TPlayerImage>();
  FPlayerTitle->SetVideoHookBitsPixel(32);
  // The callbacks below change buttons, labels and the progress bar, and Qt allows widgets to be
  // touched only from the main thread.
  FPlayerTitle->SetTriggerEventInMainThread(true);
  FPlayerTitle->SetOnState([this](TObject*, TPlayState S) {
    // The end of the title: the play button comes up again (the player already stands).
    if (S == psEnd && ButtonPlay->Down()) {
      // Runs the same path as a user's click, and only while the button is down, so an end
      // reported with the button already up does nothing. The bar and the time are set after the
      // click handler, so that the maximum is what stays on screen.
      ButtonPlayClick();
      ProgressBar->SetPosition(ProgressBar->Max());
      ShowTime(ProgressBar->Max());
    }
  });
  FPlayerTitle->SetOnPosition([this](TObject*, int64_t PTS) { PlayerTitlePosition(PTS); });
  FPlayerTitle->SetOnFileOpen([](TObject*, int64_t, int32_t, int32_t, int32_t&, int32_t&) {});
  FPlayerTitle->SetOnOpenFailed([](TObject*) {});
  FPlayerTitle->SetVideoHook(true);
  PlxUpdateVisibleLayerTherad = std::make_unique<TPlxUpdateVisibleLayerTherad_>(this);
  // The document works on the same view object that the on-screen widget owns, so a change made
  // through Doc.View is a change to what ProjectViewMenu shows.
  Doc.View = ProjectViewMenu->View();
  // No separator is inserted before "Data/", so the program directory has to end with one.
  SetViewCornerPictures(*ProjectViewMenu->View(), GetProgramDir() + QStringLiteral("Data/"), false);
  ProjectViewMenu->View()->OnChangeActiveLayer = [this](TPlxView*) { ProjectViewMenuChangeActiveLayer(); };
  BindTextPageHandlers();
  BindLayerPageHandlers();
  BindAnimationHandlers();
  BindCanvasMenu();
  CreateEffectsPage();
  UpdateLayerComponents();
}

// Each stage has its own try block, so that a failure in one does not skip the next, and because
// an exception leaving a destructor would end the program. The child widgets still exist
// throughout this body; QWidget's base destructor deletes them afterwards.
TFrameTitleTemplate::~TFrameTitleTemplate() {
  try {
    FrameClose();
  } catch (...) {
  }
  try {
    FreeEffectsPage();
  } catch (...) {
  }
  try {
    // The player goes before the widgets, since its callbacks capture this frame and use
    // ButtonPlay and ProgressBar. It is told to stop first and destroyed right after.
    FPlayerTitle->StopDetached();
  } catch (...) {
  }
  FPlayerTitle.reset();
  try {
    // The callback is removed before the layer records are freed, so that a change of the active
    // layer during the clean-up cannot call back into a frame that is being destroyed.
    if (ProjectViewMenu) ProjectViewMenu->View()->OnChangeActiveLayer = nullptr;
    Doc.FreeLayerRecs();
  } catch (...) {
  }
}

void TFrameTitleTemplate::BuildLayout() {
  PageControlEditor = new QTabWidget(this);
  PageControlEditor->setObjectName(QStringLiteral("PageControlEditor"));
  // The pages must exist and be added as tabs before FitPagesColumn, which searches the tab
  // widget's children for scroll areas.
  BuildPages();
  FitPagesColumn();

  PanelView = new QWidget(this);
  PanelView->setObjectName(QStringLiteral("PanelView"));
  auto* ViewColumn = new QVBoxLayout(PanelView);
  ViewColumn->setContentsMargins(6, 6, 6, 6);
  PanelPlxView = new QWidget(PanelView);
  PanelPlxView->setObjectName(QStringLiteral("PanelPlxView"));
  PanelPlxView->setStyleSheet(QStringLiteral("#PanelPlxView { background-color: #0B0D12; }"));
  // The view is a plain child of PanelPlxView, which has no layout, so Qt does not resize it
  // together with the panel. Size changes reach it by way of resizeEvent and the realign timer.
  ProjectViewMenu = new TPlxProjectView(PanelPlxView);
  ProjectViewMenu->setObjectName(QStringLiteral("ProjectViewMenu"));
  ProjectViewMenu->SetColor(SkinTColor(SkinPanelDark));
  ViewColumn->addWidget(PanelPlxView, 1);
  // BuildPreviewRow creates the three PanelCut widgets as children of the frame. They are then
  // found by object name and moved into the column, so the names here and there must agree.
  BuildPreviewRow();
  ViewColumn->addWidget(findChild<QWidget*>(QStringLiteral("PanelCut1")));
  ViewColumn->addWidget(findChild<QWidget*>(QStringLiteral("PanelCut2")));
  ViewColumn->addWidget(findChild<QWidget*>(QStringLiteral("PanelCut3")));

  auto* Row = new QHBoxLayout(this);
  Row->setContentsMargins(0, 0, 0, 0);
  Row->addWidget(PageControlEditor);
  // The stretch of 1 gives all spare width to the view; the pages column keeps to the width it
  // asks for.
  Row->addWidget(PanelView, 1);

  // The timers are only set up here, not started. This one adapts its own rate: 20 ms, about 50
  // repaints a second, while playing, and 100 ms otherwise. After playback starts it can take up
  // to 100 ms for the faster rate to set in.
  TimerView = new QTimer(this);
  TimerView->setInterval(100);
  connect(TimerView, &QTimer::timeout, this, [this] {
    TimerView->setInterval(Playing() ? 20 : 100);
    if (Playing()) ProjectViewMenu->update();
  });
  TimerPosition = new QTimer(this);
  TimerPosition->setInterval(20);
  connect(TimerPosition, &QTimer::timeout, this, [this] { TimerPositionTimer(); });
  TimerUpDown = new QTimer(this);
  TimerUpDown->setInterval(400);
  connect(TimerUpDown, &QTimer::timeout, this, [this] { TimerUpDownTimer(); });
  TimerPlxProjectViewRealign = new QTimer(this);
  TimerPlxProjectViewRealign->setInterval(100);
  // Single shot, so that a run of resize events ends in one realign. Each start begins the wait
  // again: with events at 0, 40 and 90 ms it fires once, at about 190 ms.
  TimerPlxProjectViewRealign->setSingleShot(true);
  connect(TimerPlxProjectViewRealign, &QTimer::timeout, this, [this] { PlxProjectViewRealign(); });
}

// Pages are created without a parent and pass to the tab widget in addTab. Each builds its
// controls on a separate content widget, which Scrolled then wraps. The handlers are connected
// later, by the Bind calls of the constructor.
void TFrameTitleTemplate::BuildPages() {
  // Background.
  TabSheetBackground = new QWidget;
  TabSheetBackground->setObjectName(QStringLiteral("TabSheetBackground"));
  {
    auto* Content = new QWidget;
    Content->setObjectName(QStringLiteral("PanelPageBackground"));
    TPageBuilder B(Content);
    B.Add(piRadio, "ButtonBgSolid", QStringLiteral("Цвет"));
    B.Add(piSwatch, "ShapeBgSolid");
    B.Add(piButton, "ButtonPipetteBgSolid", QStringLiteral("Пипетка"));
    B.NextRow();
    B.Add(piRadio, "ButtonBgGradient", QStringLiteral("Градиент"));
    B.Add(piSwatch, "ShapeBgGradient1");
    B.Add(piSwatch, "ShapeBgGradient2");
    B.NextRow();
    B.Add(piLabel, "LabelBgGradient", QStringLiteral("Стиль:"));
    B.Add(piCombo, "ComboBoxBgGradient", QString(), 3);
    B.NextRow();
    B.Add(piRadio, "ButtonBgTexture", QStringLiteral("Текстура"));
    B.Add(piButton, "ButtonBgSelectTexture", QStringLiteral("Выбрать..."), 2);
    B.NextRow();
    B.Add(piRadio, "ButtonBgPicture", QStringLiteral("Рисунок"));
    B.Add(piButton, "ButtonBgSelectPicture", QStringLiteral("Выбрать..."), 2);
    B.NextRow();
    B.Add(piLabel, "LabelBgPicture", QStringLiteral("Размещение:"));
    B.Add(piCombo, "ComboBoxBgPicture", QStringLiteral("Растянуть|Уместить|По центру"), 3);
    // An empty row below the last one takes all spare height and keeps the controls at the top.
    // Here the last used row is 5, so row 6 stretches.
    B.Grid->setRowStretch(B.Row + 1, 1);
    Scrolled(TabSheetBackground, "ScrollBoxBackground", Content);
  }
  // Text: a style sheet and an options sheet, their labels acting as tabs.
  TabSheetText = new QWidget;
  TabSheetText->setObjectName(QStringLiteral("TabSheetText"));
  {
    auto* Column = new QVBoxLayout(TabSheetText);
    Column->setContentsMargins(0, 0, 0, 0);
    auto* Heads = new QHBoxLayout;
    auto* LabelTextStyle = new QLabel(QStringLiteral("СТИЛЬ ТЕКСТА"), TabSheetText);
    LabelTextStyle->setObjectName(QStringLiteral("LabelTextStyle"));
    auto* LabelTextOption = new QLabel(QStringLiteral("НАСТРОЙКИ ТЕКСТА"), TabSheetText);
    LabelTextOption->setObjectName(QStringLiteral("LabelTextOption"));
    Heads->addWidget(LabelTextStyle);
    Heads->addWidget(LabelTextOption);
    Column->addLayout(Heads);
    auto* PageControlText = new QStackedWidget(TabSheetText);
    PageControlText->setObjectName(QStringLiteral("PageControlText"));
    Column->addWidget(PageControlText, 1);
    auto* Styles = new QListWidget;
    Styles->setObjectName(QStringLiteral("BrowserTextStyles"));
    PageControlText->addWidget(Styles);
    auto* Options = new QWidget;
    Options->setObjectName(QStringLiteral("TabSheetTextOptions"));
    PageControlText->addWidget(Options);
    // The stack holds the style list at index 0 and the options at index 1. Without this line it
    // would open on the list, the page added first.
    PageControlText->setCurrentIndex(1);
    auto* Content = new QWidget;
    Content->setObjectName(QStringLiteral("PanelPageText"));
    TPageBuilder B(Content);
    MemoText = new QPlainTextEdit(QStringLiteral("Текст надписи"), Content);
    MemoText->setObjectName(QStringLiteral("MemoText"));
    MemoText->setFixedHeight(64);
    // The memo is placed in row 0 directly, past the cursor; the NextRow that follows moves the
    // cursor off that row, so the font list does not land on top of it.
    B.Grid->addWidget(MemoText, 0, 0, 1, 4);
    B.NextRow();
    B.Add(piCombo, "ComboBoxFonts", QString(), 4);
    B.NextRow();
    // Five buttons on one line use columns 0 to 4, so this page's grid has a fifth column that the
    // four-column rows do not cover.
    B.Add(piButton, "ButtonFontStyle1", QStringLiteral("Ж"));
    B.Add(piButton, "ButtonFontStyle2", QStringLiteral("К"));
    B.Add(piButton, "ButtonFontAlign1", QStringLiteral("«"));
    B.Add(piButton, "ButtonFontAlign2", QStringLiteral("≡"));
    B.Add(piButton, "ButtonFontAlign3", QStringLiteral("»"));
    B.NextRow();
    AlphaAndFillRows(B, "Text");
    ShadowContour(B, "Text");
    B.NextRow();
    B.Add(piCheck, "CheckBoxProp1", QStringLiteral("Сохранять пропорции"), 2);
    B.Add(piButton, "ButtonDeleteText", QStringLiteral("Удалить"));
    B.NextRow();
    B.Add(piLabel, "LabelCategoryText2", QStringLiteral("Стиль текста"), 4);
    AnimationRows(B, QStringLiteral("Text"), true);
    // No NextRow is needed before this button: AnimationRows ends with a panel, and that leaves
    // the cursor on a fresh row.
    auto* Save = B.Add(piButton, "ButtonSaveTextPreset", QStringLiteral("Сохранить стиль"));
    // An explicit hide makes the button stay hidden when the page itself is shown; only a call
    // that shows the button brings it up.
    Save->hide();
    B.Grid->setRowStretch(B.Row + 1, 1);
    Scrolled(Options, "ScrollBoxPageText", Content);
  }
  // Picture.
  TabSheetImage = new QWidget;
  TabSheetImage->setObjectName(QStringLiteral("TabSheetImage"));
  {
    auto* Content = new QWidget;
    Content->setObjectName(QStringLiteral("PanelPageImage"));
    TPageBuilder B(Content);
    B.Add(piLabel, "LabelImageCategory1", QStringLiteral("Рисунок"), 2);
    B.Add(piButton, "ButtonDeleteImage", QStringLiteral("Удалить"));
    B.NextRow();
    B.Add(piLabel, "LabelImageTransparent", QStringLiteral("Прозрачность:"));
    B.Add(piBar, "TrackBarImageAlpha", QString(), 2);
    B.Add(piLabel, "LabelImageAlpha", QStringLiteral("0 %"));
    B.NextRow();
    B.Add(piCheck, "CheckBoxImageShadow", QStringLiteral("Тень"));
    B.Add(piCheck, "CheckBoxImageConture", QStringLiteral("Контур"));
    B.Add(piSwatch, "ShapeImageConture");
    // This pipette stands beside the contour swatch but has "Solid" in its name, unlike the
    // contour pipettes made by ShadowContour. A lookup built on that pattern would not find it.
    B.Add(piButton, "ButtonPipetteImageSolid", QStringLiteral("Пипетка"));
    B.NextRow();
    B.Add(piCheck, "CheckBoxProp2", QStringLiteral("Сохранять пропорции"), 2);
    B.Add(piCheck, "CheckBoxClipartMask", QStringLiteral("Маска"));
    B.Add(piButton, "ButtonClipartMask", QStringLiteral("Выбрать..."));
    AnimationRows(B, QStringLiteral("Image"), false);
    B.Grid->setRowStretch(B.Row + 1, 1);
    Scrolled(TabSheetImage, "ScrollBoxImage", Content);
  }
  // Shapes.
  TabSheetShape = new QWidget;
  TabSheetShape->setObjectName(QStringLiteral("TabSheetShape"));
  {
    auto* Content = new QWidget;
    Content->setObjectName(QStringLiteral("PanelPageShape"));
    TPageBuilder B(Content);
    AlphaAndFillRows(B, "Shape");
    B.NextRow();
    B.Add(piLabel, "PanelShapeParamsCaption", QStringLiteral("Параметры фигуры:"), 4);
    // One group of shape parameters: the panel's object name, then pairs of a bar's object name
    // and its caption.
    struct TOpt {
      const char* Panel;
      std::vector<std::pair<const char*, const char*>> Bars;
    };
    const TOpt Opts[] = {
        {"PanelLayerArrowOptions", {{"TrackBarLayerArrowSize", "Размер:"}, {"TrackBarLayerArrowSlope", "Острие:"}}},
        {"PanelLayerRectOptions", {{"TrackBarLayerRectRadius", "Округлость:"}}},
        {"PanelLayerStarOptions", {{"TrackBarlLayerStarBeamSize", "Размер лучей:"}}},
        {"PanelLayerParallelogramOptions", {{"TrackBarLayerParallelogramSlope", "Cкошенность:"}}},
        {"PanelLayerTrapezeOptions",
         {{"TrackBarLayerTrapezeSlopeLeft", "Левый скос:"}, {"TrackBarLayerTrapezeSlopeRight", "Правый скос:"}}},
        {"PanelLayerArcOptions", {{"TrackBarLayerArcThickness", "Толщина:"}}},
    };
    for (const TOpt& O : Opts) {
      QWidget* P = B.Panel(O.Panel);
      for (const auto& [Bar, Caption] : O.Bars) {
        // Drops the eight letters of "TrackBar" and puts "Label" in front: TrackBarLayerArrowSize
        // gives LabelLayerArrowSize. The star bar is spelled with an extra "l", which stays,
        // giving LabellLayerStarBeamSize. A bar name has to start with those eight letters for
        // this to work.
        const QByteArray Label = QByteArray("Label") + QByteArray(Bar).mid(8);
        // The captions are narrow strings with Cyrillic text, so they are decoded as UTF-8; the
        // Latin-1 conversion used for object names would garble them.
        B.InPanel(P, piLabel, Label.constData(), QString::fromUtf8(Caption));
        B.InPanel(P, piBar, Bar);
      }
      // The conversion to QByteArray makes this a comparison of the text; two plain char pointers
      // would be compared by address.
      if (QByteArray(O.Panel) == "PanelLayerTrapezeOptions")
        B.InPanel(P, piCheck, "CheckBoxTrapezeIsosceles", QStringLiteral("Равноберенная трапеция"));
    }
    B.NextRow();
    B.Add(piLabel, "PanelTitleShapeShadow", QStringLiteral("Тень:"), 4);
    ShadowContour(B, "Shape");
    B.NextRow();
    B.Add(piCheck, "CheckBoxProp3", QStringLiteral("Сохранять пропорции"), 2);
    B.Add(piButton, "ButtonDeleteShape", QStringLiteral("Удалить"));
    AnimationRows(B, QStringLiteral("Shape"), false);
    B.Grid->setRowStretch(B.Row + 1, 1);
    Scrolled(TabSheetShape, "ScrollBoxShape", Content);
  }
  // Left empty here; the constructor calls CreateEffectsPage after the layout is done.
  PageEffects = new QWidget;
  PageEffects->setObjectName(QStringLiteral("PageEffects"));
  // The order of these calls fixes the tab indices, from 0 for the background to 4 for the
  // effects.
  PageControlEditor->addTab(TabSheetBackground, QStringLiteral("Фон"));
  PageControlEditor->addTab(TabSheetText, QStringLiteral("Текст"));
  PageControlEditor->addTab(TabSheetImage, QStringLiteral("Рисунок"));
  PageControlEditor->addTab(TabSheetShape, QStringLiteral("Фигуры"));
  PageControlEditor->addTab(PageEffects, QStringLiteral("Эффекты"));
  PageControlEditor->setCurrentIndex(0);
}

// Creates three panels: the time line, the playback and cut controls, and the animation switch.
// They start as children of the frame and are placed by BuildLayout.
void TFrameTitleTemplate::BuildPreviewRow() {
  auto Button = [](QWidget* Parent, const char* Name, const QString& Icon, int32_t Size, int32_t Tag,
                   const QString& Hint, const QString& DownIcon = QString()) {
    return NewSkinIconButton(Parent, Name, Icon, Size, Tag, Hint, DownIcon);
  };
  auto* PanelCut1 = new QWidget(this);
  PanelCut1->setObjectName(QStringLiteral("PanelCut1"));
  LabelTime = new QLabel(QStringLiteral("00:00:00.000"), PanelCut1);
  LabelTime->setObjectName(QStringLiteral("LabelTime"));
  LabelDuration = new QLabel(QStringLiteral("00:00:00.000"), PanelCut1);
  LabelDuration->setObjectName(QStringLiteral("LabelDuration"));
  ProgressBar = new TPosbar(PanelCut1);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  SkinCutPosbar(ProgressBar);
  // A starting range only. The smallest cut of 100 is one hundredth of it.
  ProgressBar->SetMax(10000);
  ProgressBar->SetMinCutSize(100);
  ProgressBar->SetPosition(0);
  // The three callbacks pass on just the moving state and drop the 64-bit value, so the handlers
  // have to read positions from the bar itself.
  ProgressBar->OnChangePosBegin = [this](TObject*, TMovingState S, int64_t) { ProgressBarChangePosBegin(S); };
  ProgressBar->OnChangePosMoving = [this](TObject*, TMovingState S, int64_t) { ProgressBarChangePosMoving(S); };
  ProgressBar->OnChangePosEnd = [this](TObject*, TMovingState S, int64_t) { ProgressBarChangePosEnd(S); };
  auto* R1 = new QHBoxLayout(PanelCut1);
  R1->setContentsMargins(0, 0, 0, 0);
  R1->addWidget(LabelTime);
  R1->addWidget(ProgressBar, 1);
  R1->addWidget(LabelDuration);

  auto* PanelCut2 = new QWidget(this);
  PanelCut2->setObjectName(QStringLiteral("PanelCut2"));
  ButtonBackStep = Button(PanelCut2, "ButtonBackStep", QStringLiteral("stepback"), 32, 0, QString());
  ButtonPlay = Button(PanelCut2, "ButtonPlay", QStringLiteral("play"), 38, 0, QString(), QStringLiteral("pause"));
  ButtonNextStep = Button(PanelCut2, "ButtonNextStep", QStringLiteral("stepnext"), 32, 0, QString());
  ButtonBackStep->OnClick = [this](TObject*) { ButtonBackStepClick(); };
  ButtonPlay->OnClick = [this](TObject*) { ButtonPlayClick(); };
  ButtonNextStep->OnClick = [this](TObject*) { ButtonNextStepClick(); };
  LabelCutCaption = new QLabel(QStringLiteral("Время слоя:"), PanelCut2);
  LabelCutCaption->setObjectName(QStringLiteral("LabelCutCaption"));
  CutEdit = new QLineEdit(PanelCut2);
  CutEdit->setObjectName(QStringLiteral("CutEdit"));
  // Digits that may stay blank, the separators kept in the text, blanks shown as " ".
  CutEdit->setInputMask(QStringLiteral("00:00:00.000 - 00:00:00.000; "));
  // Set after the mask, and used below to measure the width, so the field fits two full times. The
  // mask limits characters and not ranges: 99 can be typed for the minutes.
  CutEdit->setText(QStringLiteral("00:00:00.000 - 00:00:00.000"));
  CutEdit->setAlignment(Qt::AlignCenter);
  CutEdit->setMinimumWidth(CutEdit->fontMetrics().horizontalAdvance(CutEdit->text()) + 24);
  // textEdited is raised by the user's typing and not by setText, so a handler may rewrite the
  // field without calling itself again. When editing ends, ShowCutTimes runs.
  connect(CutEdit, &QLineEdit::textEdited, this, [this] { CutEditChange(); });
  connect(CutEdit, &QLineEdit::editingFinished, this, [this] { ShowCutTimes(); });
  // The tags tell the four step buttons apart: 1 and 2 raise and lower the start time, 3 and 4
  // raise and lower the end time.
  ButtonDownLeft = Button(PanelCut2, "ButtonDownLeft", QStringLiteral("arrowleft"), 24, 2,
                          QStringLiteral("Уменьшить время начала"));
  ButtonUpLeft = Button(PanelCut2, "ButtonUpLeft", QStringLiteral("arrowright"), 24, 1,
                        QStringLiteral("Увеличить время начала"));
  ButtonDownRight = Button(PanelCut2, "ButtonDownRight", QStringLiteral("arrowleft"), 24, 4,
                           QStringLiteral("Уменьшить время конца"));
  ButtonUpRight = Button(PanelCut2, "ButtonUpRight", QStringLiteral("arrowright"), 24, 3,
                         QStringLiteral("Увеличить время конца"));
  for (TImageButton* B : {ButtonUpLeft, ButtonDownLeft, ButtonUpRight, ButtonDownRight}) {
    // Press and release are handled separately, not as one click, so a held button can be told
    // from a released one. B is captured by value because the loop variable is gone by the time
    // the handler runs.
    B->OnMouseDown = [this, B](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { CutStepMouseDown(B); };
    B->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { CutStepMouseUp(); };
  }
  auto* Begin = Button(PanelCut2, "CutBeginButton", QStringLiteral("cutleft"), 26, 0,
                       QStringLiteral("Установить как начало обрезки"));
  auto* End = Button(PanelCut2, "CutEndButton", QStringLiteral("cutright"), 26, 0,
                     QStringLiteral("Установить как конец обрезки"));
  Begin->OnClick = [this](TObject*) { CutBeginButtonClick(); };
  End->OnClick = [this](TObject*) { CutEndButtonClick(); };
  CutBeginButton = Begin;
  CutEndButton = End;
  auto* R2 = new QHBoxLayout(PanelCut2);
  R2->setContentsMargins(0, 0, 0, 0);
  R2->addWidget(ButtonBackStep);
  R2->addWidget(ButtonPlay);
  R2->addWidget(ButtonNextStep);
  // The stretch pushes the playback buttons to the left and the cut controls to the right.
  R2->addStretch(1);
  R2->addWidget(LabelCutCaption);
  R2->addWidget(Begin);
  R2->addWidget(ButtonDownLeft);
  R2->addWidget(ButtonUpLeft);
  R2->addWidget(CutEdit);
  R2->addWidget(ButtonDownRight);
  R2->addWidget(ButtonUpRight);
  R2->addWidget(End);

  auto* PanelCut3 = new QWidget(this);
  PanelCut3->setObjectName(QStringLiteral("PanelCut3"));
  CheckBoxLayersAnimation = new QCheckBox(QStringLiteral("Анимация слоев и длительность в предпросмотре"), PanelCut3);
  CheckBoxLayersAnimation->setObjectName(QStringLiteral("CheckBoxLayersAnimation"));
  CheckBoxLayersAnimation->setChecked(true);
  // clicked is raised by the user and not by setChecked, so the initial tick does not run the
  // handler, nor does a later setChecked.
  connect(CheckBoxLayersAnimation, &QCheckBox::clicked, this, [this] { CheckBoxLayersAnimationClick(); });
  auto* R3 = new QHBoxLayout(PanelCut3);
  R3->setContentsMargins(0, 0, 0, 0);
  R3->addWidget(CheckBoxLayersAnimation);
  R3->addStretch(1);
}

// Makes the pages column wide enough for the widest page plus a vertical scroll bar, so that no
// page has to scroll sideways. The effects page has no content yet at this point and does not
// count.
void TFrameTitleTemplate::FitPagesColumn() {
  int32_t PagesWidth = 330;
  for (QScrollArea* S : PageControlEditor->findChildren<QScrollArea*>())
    if (QWidget* Content = S->widget()) {
      // Applies the style sheet and font first; a size hint taken before that could be too small.
      Content->ensurePolished();
      // For example, a content width of 340 with a 14-pixel scroll bar and no frame gives 354,
      // which replaces the 330 minimum. With a tab frame of 2 pixels the column then gets 354 + 4
      // + 4 = 362.
      PagesWidth = std::max(PagesWidth, Content->minimumSizeHint().width() + S->verticalScrollBar()->sizeHint().width() +
                                            2 * S->frameWidth());
    }
  PageControlEditor->setMinimumWidth(PagesWidth +
                                     2 * PageControlEditor->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4);
}

void TFrameTitleTemplate::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  // The check covers a resize event that arrives before BuildLayout has created the timer. Calling
  // start on a running timer restarts its 100 ms wait.
  if (TimerPlxProjectViewRealign) TimerPlxProjectViewRealign->start();
}
