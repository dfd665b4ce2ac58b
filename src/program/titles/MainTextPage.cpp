// The text layer's property page in the options container: text, font, size, style and alignment,
// fill (colour, gradient or texture), shadow, outline and opacity on the settings tab, the ready-made
// styles on the style tab, the entrance and exit on the animation tab (program/overlays/MainLayerAnimations.cpp).
// SettingsTextToPanel fills the page from the active text layer,
// SettingsPanelToText writes the page back into it.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

#include "program/window/Main.h"
#include "program/window/MainPageParts.h"
#include "engine/overlay/TextLayerRules.h"
#include "engine/overlay/TextStyles.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/PosBar.h"
#include "controls/SkinArt.h"
#include "platform/widgets/Shape.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxGradient.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxStroke.h"
#include "plx/PlxView.h"

namespace {

// The position in this list is the gradient style itself: SettingsPanelToText casts the combo
// box's index to TPlxGradientStyle and SettingsTextToPanel sets the index from the style. A name
// moved or inserted would show one style and apply another, so order and count must follow the
// enumeration.
const char16_t* const GradientStyleNames[] = {
    u"Радиальный центральный", u"Радиальный верхний", u"Радиальный нижний", u"Радиальный левый",
    u"Радиальный правый", u"Радиальный угловой 1", u"Радиальный угловой 2", u"Радиальный угловой 3",
    u"Радиальный угловой 4", u"Горизонтальный", u"Вертикальный", u"Отражённый горизонтальный",
    u"Отражённый вертикальный", u"Диагональный линейный 1", u"Диагональный линейный 2", u"Диагональный отражённый 1",
    u"Диагональный отражённый 2", u"Стрела направо", u"Стрела налево", u"Стрела вверх", u"Стрела вниз",
    u"В форме алмаза", u"В форме бабочки"};

// Swaps red and blue and drops alpha: 0xFF112233 becomes 0x332211. The swatches hold their colours
// in this form.
TColor WinColorOf(TColor32 C) { return TColor(((C >> 16) & 0xFF) | (C & 0xFF00) | ((C & 0xFF) << 16)); }
// The way back, with alpha set to 0xFF: 0x332211 becomes 0xFF112233, so a colour picked on the
// page is written opaque.
TColor32 Color32Of(TColor C) { return 0xFF000000u | ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF); }

QFrame* TextPanel(QWidget* Parent, const char* Name) {
  auto* p = new QFrame(Parent);
  p->setObjectName(QString::fromLatin1(Name));
  return p;
}

// A clickable colour box. Its brush colour is the stored value as well as the picture:
// SettingsPanelToText reads the fill colours straight from the brushes.
TShape* TextSwatch(QWidget* Parent, const char* Name) {
  auto* s = new TShape(Parent);
  s->setObjectName(QString::fromLatin1(Name));
  s->setFixedSize(28, 22);
  s->setCursor(Qt::PointingHandCursor);
  return s;
}

// The bars hold whole positions from 0 to Max; SettingsTextToPanel scales the layer's values to
// them and SettingsPanelToText scales them back, so a changed Max has to suit both.
TPosbarEx* TextBar(QWidget* Parent, const char* Name, int64_t Max, int64_t Position) {
  auto* b = new TPosbarEx(Parent);
  b->setObjectName(QString::fromLatin1(Name));
  b->SetMin(0);
  b->SetMax(Max);
  b->SetPosition(Position);
  SkinPosbar(b);
  b->setMinimumSize(120, 22);
  return b;
}

QPushButton* TextToggle(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint) {
  auto* b = new QPushButton(Text, Parent);
  b->setObjectName(QString::fromLatin1(Name));
  b->setCheckable(true);
  b->setToolTip(Hint);
  b->setFixedSize(30, 26);
  // The button is narrow: its letter needs all of it.
  b->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));
  return b;
}

// A row: an optional caption, then the widgets.
QFrame* TextRow(QWidget* Parent, const char* Name, const QString& Caption, std::initializer_list<QWidget*> Widgets) {
  QFrame* row = TextPanel(Parent, Name);
  auto* box = new QHBoxLayout(row);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(6);
  if (!Caption.isEmpty()) {
    auto* l = new QLabel(Caption, row);
    l->setMinimumWidth(90);
    box->addWidget(l);
  }
  for (QWidget* w : Widgets) {
    w->setParent(row);
    // Bars and multi-line text boxes get stretch 1 and share the free width; the others keep their
    // own size, with the closing stretch taking what is left in a row without such a widget.
    box->addWidget(w, qobject_cast<TPosbarEx*>(w) || qobject_cast<QPlainTextEdit*>(w) ? 1 : 0);
  }
  box->addStretch(0);
  return row;
}

// A check box whose click the program makes without running its handler.
void SetCheckedQuietly(QCheckBox* Box, bool Checked) {
  // The earlier blocked state is put back rather than false, so a call made while the box is
  // already blocked does not unblock it.
  const bool blocked = Box->blockSignals(true);
  Box->setChecked(Checked);
  Box->blockSignals(blocked);
}

}  // namespace

// ---- The page ----

void TMainForm::CreateTextPage() {
  // Builds the page once: a second call, or one before the options container exists, does nothing.
  // Signals are connected after the controls have their first values, because filling a combo box
  // already emits currentTextChanged and would run a handler before the page is complete.
  if (PanelTextOptions || !PanelContainerOptions) return;
  TOptionsPageFrame frame = MakeOptionsPageFrame(
      *this, QStringLiteral("Text"), QStringLiteral("Редактирование текста"),
      {{"ImageButtonTextOption", QStringLiteral("Настройки"), QStringLiteral("Общие настройки слоя текста"), 0},
       {"ImageButtonTextStyle", QStringLiteral("Стиль"), QStringLiteral("Быстрое изменение стиля текста"), 1},
       {"ImageButtonTextAnimation", QStringLiteral("Анимация"), QStringLiteral("Анимация текста"), 2}},
      [this](TImageButton* B) { ImageButtonTextOptionClick(B ? B->Tag : 0); });
  PanelTextOptions = frame.Page;
  ImageButtonTextOption = frame.Tabs[0];
  ImageButtonTextStyle = frame.Tabs[1];
  ImageButtonTextAnimation = frame.Tabs[2];
  ScrollBoxPageText = frame.Scroll;
  QWidget* values = frame.Values;

  // ---- The settings tab ----
  PanelPageTextOption = TextPanel(values, "PanelPageTextOption");
  PanelPageTextOption->setMinimumHeight(60);
  frame.ValuesBox->addWidget(PanelPageTextOption);
  QWidget* page = PanelPageTextOption;

  MemoText = new QPlainTextEdit(page);
  MemoText->setObjectName(QStringLiteral("MemoText"));
  MemoText->setFixedHeight(64);

  ComboBoxFonts = new QFontComboBox(page);
  ComboBoxFonts->setObjectName(QStringLiteral("ComboBoxFonts"));
  ComboBoxFonts->setEditable(false);
  ComboBoxFontSize = new QComboBox(page);
  ComboBoxFontSize->setObjectName(QStringLiteral("ComboBoxFontSize"));
  ComboBoxFontSize->setEditable(true);
  for (int s : {6, 8, 10, 11, 12, 14, 18, 20, 22, 24, 28, 32, 48, 72}) ComboBoxFontSize->addItem(QString::number(s));
  // Digits only, at most three: Enter and every other key are dropped.
  ComboBoxFontSize->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")),
                                                                 ComboBoxFontSize));
  ComboBoxFontSize->setFixedWidth(70);
  ComboBoxFonts->installEventFilter(this);
  ComboBoxFontSize->installEventFilter(this);
  ButtonFontStyle1 = TextToggle(page, "ButtonFontStyle1", QStringLiteral("Ж"), QStringLiteral("Полужирный"));
  ButtonFontStyle2 = TextToggle(page, "ButtonFontStyle2", QStringLiteral("К"), QStringLiteral("Курсив"));
  ButtonFontAlign1 = TextToggle(page, "ButtonFontAlign1", QStringLiteral("◀"), QStringLiteral("По левому краю"));
  ButtonFontAlign2 = TextToggle(page, "ButtonFontAlign2", QStringLiteral("≡"), QStringLiteral("По центру"));
  ButtonFontAlign3 = TextToggle(page, "ButtonFontAlign3", QStringLiteral("▶"), QStringLiteral("По правому краю"));
  // The exclusive group keeps one alignment button down at a time. The checked centre button gives
  // it a starting choice, and SettingsPanelToText reads centre whenever neither left nor right is
  // down.
  auto* aligns = new QButtonGroup(page);
  aligns->setExclusive(true);
  for (QPushButton* b : {ButtonFontAlign1, ButtonFontAlign2, ButtonFontAlign3}) aligns->addButton(b);
  ButtonFontAlign2->setChecked(true);
  QFrame* fontRow = TextRow(page, "PanelText1", QString(),
                            {ComboBoxFonts, ComboBoxFontSize, ButtonFontStyle1, ButtonFontStyle2, ButtonFontAlign1,
                             ButtonFontAlign2, ButtonFontAlign3});
  CheckBoxProp1 = new QCheckBox(QStringLiteral("Сохранять пропорции"), page);
  CheckBoxProp1->setObjectName(QStringLiteral("CheckBoxProp1"));
  CheckBoxProp1->setChecked(true);

  TrackBarTextAlpha = TextBar(page, "TrackBarTextAlpha", 100, 100);
  LabelTextAlpha = new QLabel(QStringLiteral("100 %"), page);
  LabelTextAlpha->setObjectName(QStringLiteral("LabelTextAlpha"));
  LabelTextAlpha->setMinimumWidth(44);
  QFrame* alphaRow = TextRow(page, "PanelTextTransparent", QStringLiteral("Прозрачность:"), {TrackBarTextAlpha, LabelTextAlpha});

  // No button group is needed: radio buttons with the same parent exclude one another, and TextRow
  // gives all three the same row. Moving one to another row would break that.
  RadioButtonTextSolid = new QRadioButton(QStringLiteral("Заливка цветом"), page);
  RadioButtonTextSolid->setObjectName(QStringLiteral("RadioButtonTextSolid"));
  RadioButtonTextGradient = new QRadioButton(QStringLiteral("Градиент"), page);
  RadioButtonTextGradient->setObjectName(QStringLiteral("RadioButtonTextGradient"));
  RadioButtonTextTexture = new QRadioButton(QStringLiteral("Текстура"), page);
  RadioButtonTextTexture->setObjectName(QStringLiteral("RadioButtonTextTexture"));
  RadioButtonTextSolid->setChecked(true);
  QFrame* fillKinds = TextRow(page, "PanelBgAnimText1", QString(),
                              {RadioButtonTextSolid, RadioButtonTextGradient, RadioButtonTextTexture});
  ShapeTextSolid = TextSwatch(page, "ShapeTextSolid");
  ComboBoxTextGradientStyle = new QComboBox(page);
  ComboBoxTextGradientStyle->setObjectName(QStringLiteral("ComboBoxTextGradientStyle"));
  for (const char16_t* n : GradientStyleNames) ComboBoxTextGradientStyle->addItem(QString::fromUtf16(n));
  ShapeTextGradient1 = TextSwatch(page, "ShapeTextGradient1");
  ShapeTextGradient2 = TextSwatch(page, "ShapeTextGradient2");
  EditTextTexture = new QLineEdit(page);
  EditTextTexture->setObjectName(QStringLiteral("EditTextTexture"));
  // Kept hidden as the store of the texture's file name: SettingsTextToPanel puts it here and
  // SettingsPanelToText takes it from here.
  EditTextTexture->hide();
  ButtonTextTexture = new QPushButton(QStringLiteral("Выбрать..."), page);
  ButtonTextTexture->setObjectName(QStringLiteral("ButtonTextTexture"));
  QFrame* fillValues = TextRow(page, "PanelBgAnimText2", QStringLiteral("Цвет:"),
                               {ShapeTextSolid, ShapeTextGradient1, ShapeTextGradient2, ComboBoxTextGradientStyle,
                                ButtonTextTexture, EditTextTexture});

  CheckBoxTextShadow = new QCheckBox(QStringLiteral("Показывать тень"), page);
  CheckBoxTextShadow->setObjectName(QStringLiteral("CheckBoxTextShadow"));
  ShapeTextShadow = TextSwatch(page, "ShapeTextShadow");
  QFrame* shadowRow = TextRow(page, "PanelTextShadow", QString(), {CheckBoxTextShadow, ShapeTextShadow});
  AngleTextShadow = TextBar(page, "AngleTextShadow", 360, 50);
  SizeTextShadow = TextBar(page, "SizeTextShadow", 100, 50);
  TransparentTextShadow = TextBar(page, "TransparentTextShadow", 100, 50);
  SmoothTextShadow = TextBar(page, "SmoothTextShadow", 100, 50);
  QFrame* angleRow = TextRow(page, "PanelTextShadowAngle", QStringLiteral("Угол:"), {AngleTextShadow});
  QFrame* sizeRow = TextRow(page, "PanelTextShadowSize", QStringLiteral("Сдвиг:"), {SizeTextShadow});
  QFrame* strengthRow = TextRow(page, "PanelTextShadowStrength", QStringLiteral("Сила:"), {TransparentTextShadow});
  QFrame* smoothRow = TextRow(page, "PanelTextShadowSmooth", QStringLiteral("Мягкость:"), {SmoothTextShadow});

  CheckBoxTextConture = new QCheckBox(QStringLiteral("Показывать контур"), page);
  CheckBoxTextConture->setObjectName(QStringLiteral("CheckBoxTextConture"));
  ShapeTextConture = TextSwatch(page, "ShapeTextConture");
  ThickTextConture = TextBar(page, "ThickTextConture", 100, 100);
  // Divides the outline width further: the width is Position / Max / Tag, so the full bar gives
  // 100 / 100 / 10 = 0.1. Both directions read this property, so they stay in step when it
  // changes.
  ThickTextConture->setProperty("Tag", 10);
  auto* thickLabel = new QLabel(QStringLiteral("Толщина:"), page);
  QFrame* contureRow =
      TextRow(page, "PanelTextConture", QString(), {CheckBoxTextConture, ShapeTextConture, thickLabel, ThickTextConture});

  QFrame* memoRow = TextRow(page, "PanelTextMemo", QString(), {MemoText});
  // However wide the page, its content stays within 600 pixels.
  const std::vector<QWidget*> rows{memoRow,  fontRow,  CheckBoxProp1, alphaRow,    fillKinds, fillValues,
                                   shadowRow, angleRow, sizeRow,       strengthRow, smoothRow, contureRow};
  new TPageRows(page, rows, rows);
  PanelPageTextOption->installEventFilter(this);

  // ---- The style tab ----
  PanelPageTextStyle = TextPanel(values, "PanelPageTextStyle");
  PanelPageTextStyle->hide();
  // Shown, the style tab takes the page's height (the stretch below keeps the other tabs at the top).
  frame.ValuesBox->addWidget(PanelPageTextStyle, 100);
  {
    auto* box = new QVBoxLayout(PanelPageTextStyle);
    box->setContentsMargins(10, 8, 10, 8);
    auto* caption = new QLabel(QStringLiteral("Выбрать стиль текста"), PanelPageTextStyle);
    caption->setObjectName(QStringLiteral("LabelTextStyleCaption"));
    box->addWidget(caption);
    QFrame* styles = TextPanel(PanelPageTextStyle, "PanelTextStyle");
    auto* row = new QHBoxLayout(styles);
    row->setContentsMargins(0, 0, 0, 0);
    ListBoxCtgTextStyle = new QListWidget(styles);
    ListBoxCtgTextStyle->setObjectName(QStringLiteral("ListBoxCtgTextStyle"));
    ListBoxCtgTextStyle->setProperty("Tag", 1);
    // Without tracking, Qt sends move events while a button is held down and not otherwise, and
    // the row under the pointer could not be followed.
    ListBoxCtgTextStyle->setMouseTracking(true);
    ListBoxCtgTextStyle->setFixedWidth(170);
    ListBoxCtgTextStyle->setItemDelegate(new TCategoryRowDelegate(
        ListBoxCtgTextStyle, 30, [this](QPainter& P, const QRect& R, int32_t Row, bool Selected) {
          ListBoxSimpleTextCtgDrawItem(ListBoxCtgTextStyle, P, R, Row, Selected);
        }));
    ListBoxCtgTextStyle->viewport()->installEventFilter(this);
    // The address of the form's own field, stored as an untyped pointer: code that reads the
    // property has to cast it back to exactly that field's type.
    ListBoxCtgTextStyle->viewport()->setProperty("HoverField",
                                                 QVariant::fromValue(static_cast<void*>(&FListCtgTextStyleIndexMouse)));
    connect(ListBoxCtgTextStyle, &QListWidget::itemClicked, this,
            [this] { RunHandler([this] { ListBoxCtgTextStyleClick(); }); });
    row->addWidget(ListBoxCtgTextStyle);
    BrowserTextStyle = NewStyleBrowser(styles, "BrowserTextStyle");
    BrowserTextStyle->setMinimumHeight(200);
    BrowserTextStyle->OnMouseMove = [this](TObject*, TShiftState, int32_t X, int32_t Y) {
      BrowserTextStyle->viewport()->setCursor(BrowserTextStyle->ImageAtPos(X, Y) >= 0 ? Qt::PointingHandCursor
                                                                                      : Qt::ArrowCursor);
    };
    BrowserTextStyle->OnMouseUp = [this](TObject*, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
      if (Button == mbLeft && BrowserTextStyle->ImageAtPos(X, Y) >= 0) RunHandler([this] { BrowserTextStyleClick(); });
    };
    row->addWidget(BrowserTextStyle, 1);
    box->addWidget(styles, 1);
  }
  PanelPageTextAnimation = TextPanel(values, "PanelPageTextAnimation");
  PanelPageTextAnimation->hide();
  frame.ValuesBox->addWidget(PanelPageTextAnimation);
  frame.ValuesBox->addStretch(1);
  CreateTextAnimationTab();

  // ---- The bottom bar ----
  QFrame* bottom = TextPanel(PanelTextOptions, "PanelBottomTextProp");
  bottom->setFixedHeight(46);
  bottom->setStyleSheet(QStringLiteral("#PanelBottomTextProp { background: %1; border-top: 1px solid %2; }")
                            .arg(SkinHeader.name(), SkinBorder.name()));
  auto* bottomBox = new QHBoxLayout(bottom);
  bottomBox->setContentsMargins(10, 6, 10, 6);
  auto* del = new QPushButton(QStringLiteral("Удалить титры"), bottom);
  del->setObjectName(QStringLiteral("ButtonDeleteText"));
  bottomBox->addStretch(1);
  bottomBox->addWidget(del);
  frame.PageBox->addWidget(bottom);
  PanelTextOptions->hide();

  // ---- Handlers ----
  connect(MemoText, &QPlainTextEdit::textChanged, this, [this] {
    // Longer text is cut to its first 255 UTF-16 units, so a pasted 300 keep 255. The signals are
    // blocked while the cut text is set, since setPlainText would emit textChanged and enter this
    // handler again; MemoTextChange then runs once, with the cut text.
    if (MemoText->toPlainText().size() > 255) {
      QString t = MemoText->toPlainText().left(255);
      const bool blocked = MemoText->blockSignals(true);
      MemoText->setPlainText(t);
      MemoText->blockSignals(blocked);
    }
    RunHandler([this] { MemoTextChange(MemoText); });
  });
  // clicked comes from the user and not from setChecked, so SettingsTextToPanel can set these
  // buttons without starting a change.
  for (QPushButton* b : {ButtonFontStyle1, ButtonFontStyle2, ButtonFontAlign1, ButtonFontAlign2, ButtonFontAlign3})
    connect(b, &QPushButton::clicked, this, [this, b] { RunHandler([this, b] { MemoTextChange(b); }); });
  connect(CheckBoxProp1, &QCheckBox::clicked, this, [this] { RunHandler([this] { MemoTextChange(CheckBoxProp1); }); });
  // currentFontChanged and currentTextChanged, unlike clicked, are also emitted when the program
  // sets a value, which is why the filling code blocks the signals of these two boxes.
  connect(ComboBoxFonts, &QFontComboBox::currentFontChanged, this, [this] { RunHandler([this] { ComboBoxFontsChange(); }); });
  connect(ComboBoxFontSize, &QComboBox::currentTextChanged, this,
          [this] { RunHandler([this] { ComboBoxFontSizeChange(); }); });
  for (QRadioButton* r : {RadioButtonTextSolid, RadioButtonTextGradient, RadioButtonTextTexture})
    connect(r, &QRadioButton::clicked, this, [this, r] { RunHandler([this, r] { RadioButtonTextSolidClick(r); }); });
  connect(ComboBoxTextGradientStyle, &QComboBox::activated, this,
          [this] { RunHandler([this] { ComboBoxTextGradientStyleChange(); }); });
  for (TShape* s : {ShapeTextSolid, ShapeTextGradient1, ShapeTextGradient2})
    s->OnMouseDown = [this, s](TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
      RunHandler([this, s] { ShapeTextSolidMouseDown(s); });
    };
  ShapeTextShadow->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
    RunHandler([this] { ShapeTextShadowMouseDown(); });
  };
  ShapeTextConture->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
    RunHandler([this] { ShapeTextContureMouseDown(); });
  };
  connect(CheckBoxTextShadow, &QCheckBox::clicked, this, [this] { RunHandler([this] { CheckBoxTextShadowClick(); }); });
  connect(CheckBoxTextConture, &QCheckBox::clicked, this, [this] { RunHandler([this] { CheckBoxTextContureClick(); }); });
  connect(ButtonTextTexture, &QPushButton::clicked, this, [this] {
    RunHandler([this] { RadioButtonTextSolidClick(RadioButtonTextTexture); });
  });
  connect(del, &QPushButton::clicked, this, [this] { RunHandler([this] { ButtonDeleteTextClick(); }); });
  // A bar's drag is one undo step: the snapshot at its start, the history unlocked at its end.
  const auto bar = [this](TPosbarEx* Bar, std::function<void()> Change) {
    // The condition turns a step down while the page is being filled, when the program itself
    // moves the bars, and when there is no history or no active text layer to work on.
    BindBarDragStep(
        *this, Bar, FTextBarLocked, [this] { return !FUpdatingLayerComponents && HistoryManager && ActiveTextLayer(); },
        Change, [this] { SaveTemplate(); }, [this, Bar] { TextPageUsage(Bar, QStringLiteral("Design")); });
  };
  bar(TrackBarTextAlpha, [this] { TrackBarTextAlphaChange(); });
  for (TPosbarEx* b : {AngleTextShadow, SizeTextShadow, TransparentTextShadow, SmoothTextShadow})
    bar(b, [this] { AngleTextShadowChange(); });
  bar(ThickTextConture, [this] { ThickTextContureChange(); });
}

// Null without a project view, without an active layer or when the active layer is of another
// kind; the callers here test for that before using it.
TPlxLayerText* TMainForm::ActiveTextLayer() const {
  return PlxProjectView ? dynamic_cast<TPlxLayerText*>(PlxProjectView->GetActiveLayer()) : nullptr;
}

// ---- Filling the page ----

void TMainForm::UpdateTextAlphaLabel() {
  if (LabelTextAlpha && TrackBarTextAlpha)
    LabelTextAlpha->setText(QString::number(TrackBarTextAlpha->Position()) + QStringLiteral(" %"));
}

// Shows the text height as a whole point size worked out from the page format's height and the
// view's vertical scale, so the number has to be refreshed when either changes. When no size can
// be worked out the old text stays.
void TMainForm::UpdateTextSizeBox() {
  TPlxLayerText* layer = ActiveTextLayer();
  TPlxView* view = PlxView();
  if (!layer || !ComboBoxFontSize || !view) return;
  const std::optional<int32_t> size =
      TextPointSize(layer->Text()->Height(), view->Format() ? view->Format()->Size().Y : 0, view->ViewScale().Y);
  // The earlier flag is restored and not simply cleared: SettingsTextToPanel calls this with the
  // flag already set and still has controls to fill afterwards.
  const bool was = FUpdatingLayerComponents;
  FUpdatingLayerComponents = true;
  const bool blocked = ComboBoxFontSize->blockSignals(true);
  if (size) ComboBoxFontSize->setCurrentText(QString::number(*size));
  ComboBoxFontSize->blockSignals(blocked);
  FUpdatingLayerComponents = was;
  ComboBoxFontSize->update();
}

// Copies the active text layer into the controls. FUpdatingLayerComponents is set for the whole
// run, which makes SettingsPanelToText return at once unless the dialog for a new text layer is
// visible, so a half-filled page is not written back. The flag is cleared last, after
// UpdateLayerComponents, on the normal way and on the failing one.
void TMainForm::SettingsTextToPanel() {
  if (!PanelTextOptions) return;
  FUpdatingLayerComponents = true;
  try {
    TPlxLayerText* layer = ActiveTextLayer();
    // The page writes back only into the layer it shows.
    PanelTextOptions->setProperty("LayerID", layer ? QVariant(qint64(layer->ID())) : QVariant());
    const auto blocked = [](QObject* O, const std::function<void()>& F) {
      const bool b = O->blockSignals(true);
      F();
      O->blockSignals(b);
    };
    if (layer) {
      TPlxText& text = *layer->Text();
      TPlxFillPolygon& fill = *layer->Fill();
      blocked(MemoText, [&] { MemoText->setPlainText(text.Text()); });
      CheckBoxProp1->setChecked(layer->Prop());
      blocked(ComboBoxFonts, [&] {
        const int i = ComboBoxFonts->findText(text.Font(), Qt::MatchFixedString);
        ComboBoxFonts->setCurrentIndex(i >= 0 ? i : 0);
      });
      // What the box shows now: a font this system lacks shows as the first one, and stays the
      // layer's until another is chosen.
      ComboBoxFonts->setProperty("FontShown", ComboBoxFonts->currentText());
      UpdateTextSizeBox();
      ButtonFontStyle1->setChecked(text.Style().testFlag(fsBold));
      ButtonFontStyle2->setChecked(text.Style().testFlag(fsItalic));
      (text.HAlign() == tah_Left ? ButtonFontAlign1 : text.HAlign() == tah_Right ? ButtonFontAlign3 : ButtonFontAlign2)
          ->setChecked(true);
      // A mode other than gradient or texture counts as solid here, and the next write from the
      // page then sets fm_Solid.
      RadioButtonTextSolid->setChecked(fill.Mode() != fm_Gradient && fill.Mode() != fm_Texture);
      RadioButtonTextGradient->setChecked(fill.Mode() == fm_Gradient);
      RadioButtonTextTexture->setChecked(fill.Mode() == fm_Texture);
      ShapeTextSolid->Brush().SetColor(WinColorOf(fill.Solid()));
      EditTextTexture->setText(fill.Texture()->FileName());
      blocked(ComboBoxTextGradientStyle, [&] { ComboBoxTextGradientStyle->setCurrentIndex(fill.Gradient()->Style()); });
      const TArrayOfColor32& colors = fill.Gradient()->Colors();
      // The page knows two gradient colours. A missing first one shows as black and a missing
      // second one as white, and SettingsPanelToText writes exactly the two shown.
      ShapeTextGradient1->Brush().SetColor(colors.empty() ? TColor(0) : WinColorOf(colors[0]));
      ShapeTextGradient2->Brush().SetColor(colors.size() < 2 ? TColor(0xFFFFFF) : WinColorOf(colors[1]));
      if (TPlxEffectShadow* shadow = TextLayerShadow(*layer)) {
        FTextShadowTag = 1;
        SetCheckedQuietly(CheckBoxTextShadow, shadow->Enable());
        FTextShadowTag = 0;
        // A Persent shadow longer than the bar can show, above 0.1 with a Max of 100, is reset in
        // the layer itself: offset 0.05 by 0.05, whose length is sqrt(0.005), about 0.0707, so the
        // bar lands on 71. Just showing the page can thus change the layer.
        if (shadow->Persent() && RoundEven(shadow->Size() * 1000) > SizeTextShadow->Max()) {
          layer->BeginUpdate();
          shadow->SetSize(static_cast<float>(std::sqrt(0.05 * 0.05 * 2)));
          shadow->SetOffset(TFloatPoint(0.05f, 0.05f));
          shadow->SetSmooth(0.04f);
          layer->EndUpdate(0);
        }
        ShapeTextShadow->Brush().SetColor(WinColorOf(shadow->Color()));
        AngleTextShadow->SetPosition(RoundEven(shadow->Angle() / M_PI * 180));
        if (shadow->Persent()) SizeTextShadow->SetPosition(RoundEven(shadow->Size() * 1000));
        // The bar shows the opposite of transparency: 0.7 transparent gives (1 - 0.7) * 100 = 30.
        TransparentTextShadow->SetPosition(RoundEven((1 - shadow->Transparent()) * 100));
        // A Smooth of 0.05 gives 100 * 0.05 * 10 = 50, and the full bar means 0.1.
        SmoothTextShadow->SetPosition(RoundEven(double(SmoothTextShadow->Max()) * shadow->Smooth() * 10));
      }
      TPlxStrokePolygon& stroke = *layer->Stroke();
      FTextContureTag = 1;
      SetCheckedQuietly(CheckBoxTextConture, stroke.Enable());
      FTextContureTag = 0;
      // The bar works with a width relative to the text height, so an absolute one is converted
      // once: 4 at a text height of 80 becomes 0.05, which shows as 0.05 * 100 * 10 = 50. A zero
      // height is left alone, as it cannot divide.
      if (!stroke.Persent() && text.Height() != 0) {
        layer->BeginUpdate();
        stroke.SetPersent(true);
        stroke.SetWidth(stroke.Width() / text.Height());
        layer->EndUpdate(0);
      }
      // At least 1, so a missing or zero Tag neither blanks the bar nor, in SettingsPanelToText,
      // divides by zero.
      const int32_t tag = std::max(ThickTextConture->property("Tag").toInt(), 1);
      ThickTextConture->SetPosition(RoundEven(stroke.Width() * double(ThickTextConture->Max()) * tag));
      ShapeTextConture->Brush().SetColor(WinColorOf(stroke.Solid()));
      TrackBarTextAlpha->SetPosition(RoundEven(layer->Transparent() * 100));
      UpdateTextAlphaLabel();
    } else {
      // No text layer: index -1 empties the font box. The page's LayerID is invalid by now, so
      // nothing shown here can be written into a layer.
      blocked(ComboBoxFonts, [&] { ComboBoxFonts->setCurrentIndex(-1); });
      for (QPushButton* b : {ButtonFontStyle1, ButtonFontStyle2}) b->setChecked(false);
      for (TShape* s : {ShapeTextSolid, ShapeTextShadow, ShapeTextConture}) s->Brush().SetColor(0);
      SetCheckedQuietly(CheckBoxTextShadow, false);
      SetCheckedQuietly(CheckBoxTextConture, false);
    }
    for (TShape* s : {ShapeTextSolid, ShapeTextGradient1, ShapeTextGradient2, ShapeTextShadow, ShapeTextConture})
      s->update();
    // Which fill controls show follows the fill kind.
    const bool gradient = RadioButtonTextGradient->isChecked(), texture = RadioButtonTextTexture->isChecked();
    ShapeTextSolid->setVisible(!gradient && !texture);
    for (QWidget* w : std::initializer_list<QWidget*>{ShapeTextGradient1, ShapeTextGradient2, ComboBoxTextGradientStyle})
      w->setVisible(gradient);
    ButtonTextTexture->setVisible(texture);
    TextAnimationToPanel();
  } catch (...) {
    // The flag must not stay set after a failure: SettingsPanelToText would then ignore the page's
    // changes.
    UpdateLayerComponents();
    FUpdatingLayerComponents = false;
    throw;
  }
  UpdateLayerComponents();
  FUpdatingLayerComponents = false;
}

// ---- Applying the page ----

void TMainForm::SettingsPanelToText(bool SizeLimit) {
  TPlxLayerText* layer = ActiveTextLayer();
  // Nothing is written without a layer or a page, or while the page is being filled, except that
  // the dialog shown after a text layer is added may write even then.
  if (!layer || !PanelTextOptions || (FUpdatingLayerComponents && !IsAfterAddTextLayerDialogVisible())) return;
  // A page filled from another layer (or none) holds nothing of this one.
  const QVariant shown = PanelTextOptions->property("LayerID");
  if (!shown.isValid() || shown.toLongLong() != layer->ID()) return;
  if (Editor) Editor->Modified = true;
  UpdateLayerComponents();
  PreparePLXUpdate();
  // From here to the end PreparePLXUpdate and BeginUpdate are open; each needs its PLXUpdated or
  // EndUpdate on both ways out, which is why the catch block repeats the closing calls before
  // passing the exception on.
  layer->BeginUpdate();
  const bool prop = CheckBoxProp1->isChecked();
  try {
    layer->SetProp(prop);
    // Prop stays true while the values are set. The state of the check box, kept in prop, is put
    // on the layer after EndUpdate, on the failing way too.
    layer->SetProp(true);
    TPlxText& text = *layer->Text();
    TPlxFillPolygon& fill = *layer->Fill();
    text.SetText(MemoText->toPlainText());
    // Compared with what the box showed when filled and not with the layer's font, or a missing
    // font would be replaced by the first listed one on any change.
    if (ComboBoxFonts->currentText() != ComboBoxFonts->property("FontShown").toString())
      text.SetFont(ComboBoxFonts->currentText());
    // The box is filled with whole point sizes, so writing it back on each change could shift a
    // height that lies between two of them. The height is therefore left alone unless FFontSizeTag
    // is 1 or more.
    if (FFontSizeTag >= 1)
      if (TPlxView* view = PlxView())
        if (const std::optional<double> h = TextHeightOfSize(
                ComboBoxFontSize->currentText(), view->Format() ? view->Format()->Size().Y : 0, view->ViewScale().Y))
          text.SetHeight(static_cast<float>(*h));
    if (RadioButtonTextTexture->isChecked()) {
      fill.SetMode(fm_Texture);
      fill.Texture()->SetFileName(EditTextTexture->text());
    } else if (RadioButtonTextGradient->isChecked()) {
      fill.SetMode(fm_Gradient);
      // With nothing selected currentIndex is -1; the clamp makes that style 0 and keeps the cast
      // within the known styles.
      fill.Gradient()->SetStyle(static_cast<TPlxGradientStyle>(
          std::clamp(ComboBoxTextGradientStyle->currentIndex(), 0, PlxGradientStyleCount - 1)));
      fill.Gradient()->SetColors({Color32Of(ShapeTextGradient1->Brush().Color()), Color32Of(ShapeTextGradient2->Brush().Color())});
    } else {
      fill.SetMode(fm_Solid);
      fill.SetSolid(Color32Of(ShapeTextSolid->Brush().Color()));
    }
    TFontStyles style;
    if (ButtonFontStyle1->isChecked()) style |= fsBold;
    if (ButtonFontStyle2->isChecked()) style |= fsItalic;
    text.SetStyle(style);
    text.SetHAlign(ButtonFontAlign1->isChecked() ? tah_Left : ButtonFontAlign3->isChecked() ? tah_Right : tah_Center);
    TPlxEffectShadow* shadow = TextLayerShadow(*layer);
    if (shadow) shadow->SetEnable(CheckBoxTextShadow->isChecked());
    layer->Stroke()->SetEnable(CheckBoxTextConture->isChecked());
    const int32_t tag = std::max(ThickTextConture->property("Tag").toInt(), 1);
    // The reverse of the filling code: position 50 gives 50 / 100 / 10 = 0.05 of the text height.
    layer->Stroke()->SetWidth(static_cast<float>(double(ThickTextConture->Position()) / double(ThickTextConture->Max()) / tag));
    if (TPlxText::SplitLines(layer->Data).isEmpty()) layer->Data = QStringLiteral("0x1\r\n");
    if (!MemoText->toPlainText().isEmpty()) {
      TPlxView* view = PlxView();
      TPlxPage* page = view && view->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(view->Pages()->Item(0)) : nullptr;
      TFloatRect r = layer->Location();
      // A layer with no width or no height gets the default location first, and r is read again so
      // that the fitting below works on the new rectangle.
      if (r.Width() == 0 || r.Height() == 0) {
        layer->DefaultLocation(0.3f, 0.3f);
        r = layer->Location();
      }
      // The fit to the page is made on request and needs a page and a format; the location is set
      // just when fitting changed it.
      if (SizeLimit && page && view->Format()) {
        const TFloatPoint size = view->Format()->Size();
        const TFloatRect fitted = FitTextRect(r, TFloatRect(0, 0, size.X, size.Y));
        if (!(fitted == r)) layer->SetLocation(fitted);
      }
    }
    // The shadow's shape is written while the shadow is on and its box enabled; otherwise the
    // layer keeps its earlier angle, size and softness for when it is switched on again.
    if (CheckBoxTextShadow->isChecked() && CheckBoxTextShadow->isEnabled()) {
      const TColor32 solid = fill.Solid();
      fill.SetSolid(0);
      fill.SetSolid(solid);
      if (shadow) {
        // Undoes the scales of the filling code: smoothness 50 gives 50 / 100 / 10 = 0.05, angle
        // 90 gives pi / 2, size 71 gives 0.071 and strength 30 gives 1 - 0.3 = 0.7 transparent.
        shadow->SetSmooth(static_cast<float>(double(SmoothTextShadow->Position()) / double(SmoothTextShadow->Max()) / 10));
        shadow->SetAngle(static_cast<float>(double(AngleTextShadow->Position()) / 180 * M_PI));
        shadow->SetSize(static_cast<float>(double(SizeTextShadow->Position()) / 1000));
        shadow->SetTransparent(static_cast<float>(1 - double(TransparentTextShadow->Position()) / 100));
      }
    }
    layer->SetTransparent(static_cast<float>(double(TrackBarTextAlpha->Position()) / 100));
  } catch (...) {
    layer->EndUpdate(0);
    PLXUpdated();
    layer->SetProp(prop);
    throw;
  }
  // EndUpdate closes the layer's changes before PLXUpdated closes the window's, in the reverse
  // order of opening. The template is saved on this way and not after a failure.
  layer->EndUpdate(0);
  PLXUpdated();
  layer->SetProp(prop);
  SaveTemplate();
}

// Applies the page while its text box is enabled, or regardless with Force. SettingsPanelToText
// opens and closes its own update pair inside this one, so the calls nest; PLXUpdated runs after a
// failure too, to keep them even.
void TMainForm::ApplyTextPanelToLayer(bool Force, bool SizeLimit) {
  if (!MemoText || (!MemoText->isEnabled() && !Force)) return;
  PreparePLXUpdate();
  try {
    SettingsPanelToText(SizeLimit);
    SaveTemplate();
  } catch (...) {
    PLXUpdated();
    throw;
  }
  PLXUpdated();
}

// Builds the track's title from the texts of its text layers, in track order. Layers of other
// kinds are passed over, and a track without any text layer hands TextTrackTitle an empty list.
void TMainForm::UpdateLayerTrackTitle(TLayerTrack* Track) {
  if (!Track) return;
  QStringList texts;
  for (int64_t i = 0; i < Track->PlxCount(); ++i)
    if (auto* t = dynamic_cast<TPlxLayerText*>(Track->GetPlxLayerFromIndex(i)); t && t->Text()) texts << t->Text()->Text();
  Track->Title = TextTrackTitle(texts);
}
