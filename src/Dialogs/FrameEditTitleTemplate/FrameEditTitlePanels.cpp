// The title editor's layer pages: the background, picture and shape pages filled from the document
// and written back into it, the time and animation rows of a layer page, and the binding of the
// pages' controls to their handlers.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleWidgets.h"
#include "engine/overlay/OverlayEditing.h"
#include "engine/titles/TitleLayerSettings.h"
#include "controls/RoundedShape.h"
#include "controls/NumberEdits.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFill.h"
#include "plx/PlxGradient.h"
#include "plx/PlxGrid.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxLayerShape.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxStroke.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"

namespace {

// The gradient styles in the order of the engine's enumeration; the background list names four
// diagonals its own way.
QStringList GradientStyleItems(bool Background) {
  // The order is a contract: the combo box index is cast straight to TPlxGradientStyle and back.
  // Index 9, for example, is the horizontal style, so an entry moved or inserted here would change
  // what the pages read and write.
  QStringList L = {QStringLiteral("Радиальный центральный"), QStringLiteral("Радиальный верхний"),
                   QStringLiteral("Радиальный нижний"),      QStringLiteral("Радиальный левый"),
                   QStringLiteral("Радиальный правый"),      QStringLiteral("Радиальный угловой 1"),
                   QStringLiteral("Радиальный угловой 2"),   QStringLiteral("Радиальный угловой 3"),
                   QStringLiteral("Радиальный угловой 4"),   QStringLiteral("Горизонтальный"),
                   QStringLiteral("Вертикальный"),           QStringLiteral("Отражённый горизонтальный"),
                   QStringLiteral("Отражённый вертикальный")};
  // Both variants add four entries, at indexes 13 to 16, so the shared entries after them keep the
  // same index in either list, 23 in all.
  if (Background)
    L << QStringLiteral("Диагональный линейный вперёд") << QStringLiteral("Диагональный линейный назад")
      << QStringLiteral("Диагональный отражённый вперёд") << QStringLiteral("Диагональный отражённый назад");
  else
    L << QStringLiteral("Диагональный линейный 1") << QStringLiteral("Диагональный линейный 2")
      << QStringLiteral("Диагональный отражённый 1") << QStringLiteral("Диагональный отражённый 2");
  L << QStringLiteral("Стрела направо") << QStringLiteral("Стрела налево") << QStringLiteral("Стрела вверх")
    << QStringLiteral("Стрела вниз") << QStringLiteral("В форме алмаза") << QStringLiteral("В форме бабочки");
  return L;
}

// The bars of the pages with their ranges: shadow and outline bars, transparency and shape values.
struct TBarRange {
  // The object name used to find the bar; it has to match letter for letter, odd spellings
  // included.
  const char* Name;
  int32_t Min, Max;
  // Passed with the position and the maximum to the outline width conversions. Zero leaves the
  // bar's own Tag alone.
  int32_t Tag;
};
// Positions are turned into layer values with the bar's maximum as the scale, so a changed maximum
// here also shifts what a given position means.
const TBarRange kBarRanges[] = {
    {"AngleTextShadow", 0, 360, 0},          {"AngleShapeShadow", 0, 360, 0},
    {"SmoothTextShadow", 0, 100, 0},         {"SmoothShapeShadow", 0, 100, 0},
    {"SizeTextShadow", 0, 200, 0},           {"SizeShapeShadow", 0, 200, 0},
    {"TransparentTextShadow", 0, 100, 0},    {"TransparentShapeShadow", 0, 100, 0},
    {"ThickTextConture", 0, 100, 10},        {"ThickShapeConture", 0, 100, 10},
    {"TrackBarTextAlpha", 0, 100, 0},        {"TrackBarImageAlpha", 0, 100, 0},
    {"TrackBarShapeAlpha", 0, 100, 0},       {"TrackBarLayerArrowSize", 0, 100, 0},
    {"TrackBarLayerArrowSlope", -50, 50, 0}, {"TrackBarLayerRectRadius", 0, 50, 0},
    {"TrackBarlLayerStarBeamSize", 1, 99, 0}, {"TrackBarLayerParallelogramSlope", 0, 100, 0},
    {"TrackBarLayerTrapezeSlopeLeft", -100, 100, 0}, {"TrackBarLayerTrapezeSlopeRight", 0, 100, 0},
    {"TrackBarLayerArcThickness", 1, 99, 0},
};

// The form positions of the bars that have one.
const std::pair<const char*, int32_t> kBarPositions[] = {
    {"TrackBarTextAlpha", 50},          {"TrackBarImageAlpha", 100},       {"TrackBarShapeAlpha", 100},
    {"TrackBarLayerArrowSize", 100},    {"TrackBarLayerArrowSlope", 50},   {"TrackBarLayerRectRadius", 50},
    {"TrackBarlLayerStarBeamSize", 99}, {"TrackBarLayerParallelogramSlope", 50},
    {"TrackBarLayerTrapezeSlopeLeft", 50}, {"TrackBarLayerTrapezeSlopeRight", 50},
    {"TrackBarLayerArcThickness", 50},
};

// The placeholders to be replaced by colour shapes. A name left out stays a plain widget, and
// SwatchColor and SetSwatchColor then find no shape under it.
const char* const kSwatches[] = {"ShapeBgSolid",       "ShapeBgGradient1",    "ShapeBgGradient2",  "ShapeTextSolid",
                                 "ShapeTextGradient1", "ShapeTextGradient2",  "ShapeTextShadow",   "ShapeTextConture",
                                 "ShapeShapeSolid",    "ShapeShapeGradient1", "ShapeShapeGradient2",
                                 "ShapeShapeShadow",   "ShapeShapeConture",   "ShapeImageConture"};

// The value labels of the shape bars: the bar and its label.
const std::pair<const char*, const char*> kShapeValueLabels[] = {
    {"TrackBarLayerArrowSize", "LabelLayerArrowSizeValue"},
    {"TrackBarLayerArrowSlope", "LabelLayerArrowSlopeValue"},
    {"TrackBarLayerRectRadius", "LabelLayerRectRadiusValue"},
    {"TrackBarlLayerStarBeamSize", "LabelLayerStarBeamSizeValue"},
    {"TrackBarLayerParallelogramSlope", "LabelLayerParallelogramSlopeValue"},
    {"TrackBarLayerTrapezeSlopeLeft", "LabelLayerTrapezeSlopeLeftValue"},
    {"TrackBarLayerTrapezeSlopeRight", "LabelLayerTrapezeSlopeRightValue"},
    {"TrackBarLayerArcThickness", "LabelLayerArcThicknessValue"},
};

QString Percent(int64_t P) { return QString::number(P) + QStringLiteral(" %"); }

// Sets the box without its signals, and puts back the earlier blocking state so that nested use
// does not unblock too early.
void SetChecked(QAbstractButton* B, bool On) {
  if (!B) return;
  const bool Blocked = B->blockSignals(true);
  B->setChecked(On);
  B->blockSignals(Blocked);
}

// Unlike SetChecked and SetIndex, this does not silence the bar. It relies on being called before
// the handlers are bound, or with FUpdatingComponents up.
void SetBar(TPosbar* B, int64_t P) {
  if (B) B->SetPosition(P);
}

// An index outside the list falls back to the first entry: with 23 styles, both -1 and 23 select
// 0. The signals are blocked because the background lists write the page on currentIndexChanged,
// which Qt also emits for changes made by code.
void SetIndex(QComboBox* C, int32_t I) {
  if (!C) return;
  const bool Blocked = C->blockSignals(true);
  C->setCurrentIndex(I >= 0 && I < C->count() ? I : 0);
  C->blockSignals(Blocked);
}

// Gives a layer without any data lines its first one; data that is already there is left
// untouched.
void WriteDataLine(TPlxLayer* L) {
  if (TPlxText::SplitLines(L->Data).isEmpty()) L->Data = QStringLiteral("0x1\r\n");
}

}  // namespace

// ---- Swatches ----

TColor TFrameTitleTemplate::SwatchColor(const char* Name) const {
  // A name with no colour shape reads as 0, which is black.
  auto* S = Ctl<TShape>(Name);
  return S ? S->Brush().Color() : 0;
}

void TFrameTitleTemplate::SetSwatchColor(const char* Name, TColor Color) {
  if (auto* S = Ctl<TShape>(Name)) {
    S->Brush().SetColor(Color);
    S->update();
  }
}

// ---- Binding ----

void TFrameTitleTemplate::BindLayerPageHandlers() {
  // The swatches become colour shapes in the places the layout gave them.
  for (const char* Name : kSwatches) {
    // The existing widget serves only as a placeholder: its name, size and place in the layout
    // pass to the new shape.
    QWidget* Old = Ctl<QWidget>(Name);
    // A swatch that is already a shape is skipped, so running this again would not replace it.
    if (!Old || dynamic_cast<TShape*>(Old)) continue;
    QWidget* Parent = Old->parentWidget();
    auto* S = new TVXShape(Parent);
    S->setObjectName(QString::fromLatin1(Name));
    S->setFixedSize(Old->size());
    S->SetShape(stRoundRect);
    S->SetRoundSize(6);
    S->SetSmoothAngle(true);
    S->Pen().SetColor(0x473B35);
    S->Brush().SetColor(0x808080);
    S->setCursor(Qt::PointingHandCursor);
    // replaceWidget hands back the old layout item, which the caller must delete. Deleting the
    // item does not delete its widget, hence the separate delete below.
    if (Parent && Parent->layout()) delete Parent->layout()->replaceWidget(Old, S);
    // Until this point two widgets carry the same name. The old one has to go before the handlers
    // are bound by name further down.
    delete Old;
  }
  for (const TBarRange& R : kBarRanges)
    if (auto* B = Ctl<TPosbar>(R.Name)) {
      // The range comes before the start position set below. The slope bar of the arrow, for
      // instance, starts at 50, which is the top of its -50 to 50 range.
      B->SetMin(R.Min);
      B->SetMax(R.Max);
      if (R.Tag) B->Tag = R.Tag;
    }
  // Runs before any bar has its handler, so these start positions do not reach a layer.
  for (const auto& [Name, P] : kBarPositions) SetBar(Ctl<TPosbar>(Name), P);
  // Only an empty list is filled, so entries given by the layout stay. It happens before the lists
  // are connected: the first item added moves the index from -1 to 0, which would otherwise run
  // the handlers.
  for (const auto& [Name, Background] :
       {std::pair<const char*, bool>{"ComboBoxBgGradient", true}, {"ComboBoxTextGradientStyle", false},
        {"ComboBoxShapeGradientStyle", false}})
    if (auto* C = Ctl<QComboBox>(Name); C && C->count() == 0) C->addItems(GradientStyleItems(Background));
  // Controls of the pages the layout left to them.
  for (const auto& [Bar, Label] : kShapeValueLabels) {
    auto* B = Ctl<TPosbar>(Bar);
    // Nothing to do without the bar, or when the layout already has the label.
    if (!B || Ctl<QLabel>(Label)) continue;
    auto* L = new QLabel(Percent(B->Position()), B->parentWidget());
    L->setObjectName(QString::fromLatin1(Label));
    // Room for the widest text, as the trapeze's left slope goes down to -100. The bar beside it
    // then keeps its length while the number changes.
    L->setMinimumWidth(L->fontMetrics().horizontalAdvance(QStringLiteral("-100 %")) + 4);
    // The label goes directly to the right of its bar, but only in a horizontal row; in any other
    // layout it is not placed.
    if (auto* Row = qobject_cast<QHBoxLayout*>(B->parentWidget()->layout())) Row->insertWidget(Row->indexOf(B) + 1, L);
  }
  // The box has to exist before the shape values are bound, because the handler is attached by
  // looking up this name.
  if (!Ctl<QCheckBox>("CheckBoxRectRounded")) {
    auto* C = new QCheckBox(QStringLiteral("Закругленные углы"));
    C->setObjectName(QStringLiteral("CheckBoxRectRounded"));
    // The cast is unchecked, so the panel's layout has to be a QHBoxLayout. Index 0 puts the box
    // in front of the radius controls.
    if (auto* P = Ctl<QWidget>("PanelLayerRectOptions"); P && P->layout())
      static_cast<QHBoxLayout*>(P->layout())->insertWidget(0, C);
    C->setParent(Ctl<QWidget>("PanelLayerRectOptions"));
  }
  // A whole number from 3 to 1000, starting at 5. Its change handler is attached later, so the
  // starting value is not taken for an edit.
  if (!Ctl<TsVxDecimalSpinEdit>("EditLayerStarBeamCount")) {
    auto* L = new QLabel(QStringLiteral("Количество лучей:"));
    L->setObjectName(QStringLiteral("LabelLayerStarBeamCount"));
    auto* E = new TsVxDecimalSpinEdit;
    E->setObjectName(QStringLiteral("EditLayerStarBeamCount"));
    E->SetMinValue(3);
    E->SetMaxValue(1000);
    E->SetIncrement(1);
    E->SetDecimalPlaces(0);
    E->SetMaxLength(5);
    E->SetValue(5);
    // Label and field go to the front of the row, in that order. This cast too needs the panel to
    // have a horizontal box layout.
    if (auto* P = Ctl<QWidget>("PanelLayerStarOptions"); P && P->layout()) {
      auto* Row = static_cast<QHBoxLayout*>(P->layout());
      L->setParent(P);
      E->setParent(P);
      Row->insertWidget(0, L);
      Row->insertWidget(1, E);
    }
  }
  // These fields are never shown by this code; they hold the file names between the pages and the
  // layers. SettingsPanelToShape, for example, reads the texture name back from EditShapeTexture.
  for (const char* Name : {"EditShapeTexture", "EditClipartMask", "EditTextTexture"})
    if (!Ctl<QLineEdit>(Name)) {
      auto* E = new QLineEdit(QStringLiteral("FileName"), this);
      E->setObjectName(QString::fromLatin1(Name));
      E->hide();
    }

  // Background page.
  for (const char* Name : {"ButtonBgSolid", "ButtonBgGradient", "ButtonBgTexture", "ButtonBgPicture"})
    if (auto* B = Ctl<QAbstractButton>(Name)) connect(B, &QAbstractButton::clicked, this, [this] { ButtonBgSolidClick(); });
  // This signal also fires when code changes the index, which is why the page fills go through
  // SetIndex.
  for (const char* Name : {"ComboBoxBgGradient", "ComboBoxBgPicture"})
    if (auto* C = Ctl<QComboBox>(Name))
      connect(C, &QComboBox::currentIndexChanged, this, [this] { ButtonBgSolidClick(); });
  if (auto* B = Ctl<QAbstractButton>("ButtonBgSelectTexture"))
    connect(B, &QAbstractButton::clicked, this, [this] { ButtonBgSelectTextureClick(); });
  if (auto* B = Ctl<QAbstractButton>("ButtonBgSelectPicture"))
    connect(B, &QAbstractButton::clicked, this, [this] { ButtonBgSelectPictureClick(); });

  // Swatches.
  auto OnSwatch = [this](const char* Name, std::function<void()> Fn) {
    if (auto* S = Ctl<TShape>(Name))
      S->OnMouseDown = [Fn](TObject*, TMouseButton Button, TShiftState, int32_t, int32_t) {
        // Other mouse buttons on a swatch do nothing.
        if (Button == mbLeft) Fn();
      };
  };
  // Name is captured as a pointer. It points to a string literal, which lasts as long as the
  // program, so the handler can keep it.
  for (const char* Name : {"ShapeBgSolid", "ShapeBgGradient1", "ShapeBgGradient2"})
    OnSwatch(Name, [this, Name] { ShapeBgSolidMouseDown(Name); });
  for (const char* Name : {"ShapeShapeSolid", "ShapeShapeGradient1", "ShapeShapeGradient2"})
    OnSwatch(Name, [this, Name] { ShapeShapeSolidMouseDown(Name); });
  for (const char* Name : {"ShapeTextSolid", "ShapeTextGradient1", "ShapeTextGradient2"})
    OnSwatch(Name, [this, Name] { ShapeTextSolidMouseDown(Name); });
  OnSwatch("ShapeTextConture", [this] { ShapeTextContureMouseDown(); });
  OnSwatch("ShapeTextShadow", [this] { ShapeTextShadowMouseDown(); });
  OnSwatch("ShapeShapeConture", [this] { ShapeShapeContureMouseDown(); });
  OnSwatch("ShapeShapeShadow", [this] { ShapeShapeShadowMouseDown(); });
  OnSwatch("ShapeImageConture", [this] { ShapeImageContureMouseDown(); });

  // Shape fills and textures, the picture's mask.
  for (const char* Kind : {"Shape", "Text"}) {
    // The text and shape pages name their controls alike, so one loop binds both: "RadioButton",
    // "Shape" and "Solid" give RadioButtonShapeSolid. Kind tells the shared handlers which page
    // was meant.
    const QString K = QLatin1String(Kind);
    for (const char* Type : {"Solid", "Gradient", "Texture"})
      if (auto* B = findChild<QAbstractButton*>(QStringLiteral("RadioButton") + K + QLatin1String(Type)))
        connect(B, &QAbstractButton::clicked, this, [this, Kind, B] { FillTypeClick(Kind, B); });
    if (auto* C = findChild<QComboBox*>(QStringLiteral("ComboBox") + K + QStringLiteral("GradientStyle")))
      connect(C, &QComboBox::currentIndexChanged, this, [this, Kind] { FillGradientStyleChange(Kind); });
    if (auto* B = findChild<QAbstractButton*>(QStringLiteral("Button") + K + QStringLiteral("Texture")))
      connect(B, &QAbstractButton::clicked, this, [this, Kind] { FillTextureClick(Kind); });
  }
  if (auto* B = Ctl<QAbstractButton>("ButtonClipartMask"))
    connect(B, &QAbstractButton::clicked, this, [this] { ButtonClipartMaskClick(); });
  if (auto* B = Ctl<QAbstractButton>("CheckBoxClipartMask"))
    connect(B, &QAbstractButton::clicked, this, [this] { CheckBoxClipartMaskClick(true); });

  // Shadow and outline bars.
  auto OnBar = [this](const char* Name, std::function<void()> Fn) {
    // The same function runs at the start, during and at the end of a move, so the canvas follows
    // the drag. Each slot holds one function: a second OnBar for the same bar would replace the
    // first.
    if (auto* B = Ctl<TPosbar>(Name)) {
      B->OnChangePosBegin = [Fn](TObject*, TMovingState, int64_t) { Fn(); };
      B->OnChangePosMoving = [Fn](TObject*, TMovingState, int64_t) { Fn(); };
      B->OnChangePosEnd = [Fn](TObject*, TMovingState, int64_t) { Fn(); };
    }
  };
  // One handler is enough for the four bars, since ShadowBarsToLayer reads all of them together.
  for (const char* Name : {"AngleTextShadow", "SmoothTextShadow", "SizeTextShadow", "TransparentTextShadow"})
    OnBar(Name, [this] { AngleTextShadowChange(); });
  for (const char* Name : {"AngleShapeShadow", "SmoothShapeShadow", "SizeShapeShadow", "TransparentShapeShadow"}) {
    OnBar(Name, [this] { AngleShapeShadowChange(); });
    // During the drag only the shadow effect is changed. The release writes the complete shape
    // page.
    if (auto* B = Ctl<TPosbar>(Name))
      B->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { SettingsPanelToShape(); };
  }
  OnBar("ThickTextConture", [this] { ThickTextContureChange(); });
  // A released text bar writes the text page back.
  for (const char* Name : {"AngleTextShadow", "SmoothTextShadow", "SizeTextShadow", "TransparentTextShadow",
                           "ThickTextConture", "TrackBarTextAlpha"})
    if (auto* B = Ctl<TPosbar>(Name))
      B->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { TextChange(true); };
  OnBar("ThickShapeConture", [this] { ThickShapeContureChange(); });
  if (auto* B = Ctl<TPosbar>("ThickShapeConture"))
    B->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ThickShapeContureMouseUp(); };

  // Transparency and the check boxes that pass the page.
  OnBar("TrackBarImageAlpha", [this] { TrackBarImageAlphaChange(); });
  OnBar("TrackBarShapeAlpha", [this] { TrackBarShapeAlphaChange(); });
  // These boxes have no writer of their own: the alpha handler writes the whole picture page,
  // their states included.
  for (const char* Name : {"CheckBoxImageShadow", "CheckBoxImageConture", "CheckBoxProp2"})
    if (auto* B = Ctl<QAbstractButton>(Name))
      connect(B, &QAbstractButton::clicked, this, [this] { TrackBarImageAlphaChange(); });
  // The same on the shape page, where the alpha handler writes all of the page's controls.
  for (const char* Name : {"CheckBoxProp3", "CheckBoxShapeShadow"})
    if (auto* B = Ctl<QAbstractButton>(Name))
      connect(B, &QAbstractButton::clicked, this, [this] { TrackBarShapeAlphaChange(); });
  if (auto* B = Ctl<QAbstractButton>("CheckBoxShapeConture"))
    connect(B, &QAbstractButton::clicked, this, [this] { CheckBoxShapeContureClick(); });

  // Shape values.
  OnBar("TrackBarLayerArrowSize", [this] { TrackBarShapeArrowChange(); });
  OnBar("TrackBarLayerArrowSlope", [this] { TrackBarShapeArrowChange(); });
  // The click made by the radius bar when it turns rounding on arrives through this connection.
  if (auto* B = Ctl<QAbstractButton>("CheckBoxRectRounded"))
    connect(B, &QAbstractButton::clicked, this, [this] { TrackBarShapeRectChange(); });
  // Bound to all three stages of the move, so rounding is checked for at each of them, not only at
  // the start.
  OnBar("TrackBarLayerRectRadius", [this] { TrackBarLayerRectRadiusChangePosBegin(); });
  // SettingsShapeToPanel takes this handler out for a moment while it shows a layer's beam count.
  if (auto* E = Ctl<TsVxDecimalSpinEdit>("EditLayerStarBeamCount")) E->OnChange = [this](TObject*) { TrackBarShapeStarChange(); };
  OnBar("TrackBarlLayerStarBeamSize", [this] { TrackBarShapeStarChange(); });
  OnBar("TrackBarLayerParallelogramSlope", [this] { TrackBarShapeParallelogramChange(); });
  if (auto* B = Ctl<QAbstractButton>("CheckBoxTrapezeIsosceles"))
    connect(B, &QAbstractButton::clicked, this, [this] { TrackBarShapeTrapezeChange(); });
  OnBar("TrackBarLayerTrapezeSlopeLeft", [this] { TrackBarShapeTrapezeChange(); });
  OnBar("TrackBarLayerTrapezeSlopeRight", [this] { TrackBarShapeTrapezeChange(); });
  OnBar("TrackBarLayerArcThickness", [this] { TrackBarShapeArcChange(); });

  // Deleting.
  for (const char* Name : {"ButtonDeleteText", "ButtonDeleteImage", "ButtonDeleteShape"})
    if (auto* B = Ctl<QAbstractButton>(Name))
      connect(B, &QAbstractButton::clicked, this, [this] { ButtonDeleteTextClick(); });
  if (auto* B = Ctl<QAbstractButton>("ButtonDeleteImage")) B->setToolTip(QStringLiteral("Удалить рисунок"));
  if (auto* B = Ctl<QAbstractButton>("ButtonDeleteShape")) B->setToolTip(QStringLiteral("Удалить фигуру"));

  // The canvas's mouse and the pages' focus timers.
  TimerScrollBoxPageTextSetFocus = new QTimer(this);
  TimerScrollBoxPageTextSetFocus->setObjectName(QStringLiteral("TimerScrollBoxPageTextSetFocus"));
  // One start gives one change of focus, and a start while the timer is pending only begins the 20
  // ms again. A double click with its releases therefore ends in a single move of the focus.
  TimerScrollBoxPageTextSetFocus->setSingleShot(true);
  TimerScrollBoxPageTextSetFocus->setInterval(20);
  connect(TimerScrollBoxPageTextSetFocus, &QTimer::timeout, this, [this] {
    auto* Options = Ctl<QWidget>("TabSheetTextOptions");
    // The text page has two faces: the options, whose scroll area takes the focus, and otherwise
    // the style browser.
    QWidget* Target = Options && Options->isVisible() ? static_cast<QWidget*>(Ctl<QScrollArea>("ScrollBoxPageText"))
                                                      : Ctl<QWidget>("BrowserTextStyles");
    // The page may have been switched during the delay, so a hidden target is left alone.
    if (Target && Target->isVisible()) Target->setFocus();
  });
  TimerScrollBoxPageShapeSetFocus = new QTimer(this);
  TimerScrollBoxPageShapeSetFocus->setObjectName(QStringLiteral("TimerScrollBoxPageShapeSetFocus"));
  TimerScrollBoxPageShapeSetFocus->setSingleShot(true);
  TimerScrollBoxPageShapeSetFocus->setInterval(20);
  connect(TimerScrollBoxPageShapeSetFocus, &QTimer::timeout, this, [this] {
    // With the focus on the scroll area, no control inside its panel keeps the wheel, and turning
    // it scrolls the page again.
    if (auto* S = Ctl<QScrollArea>("ScrollBoxShape"); S && S->isVisible()) S->setFocus();
  });
  ProjectViewMenu->OnDblClick = [this](TObject*) { ProjectViewMenuDblClick(); };
  // This assignment replaces what was there. BindCanvasMenu later wraps the handler it finds to
  // add the right-click menu, so it has to run after this; in the reverse order the menu would be
  // lost.
  ProjectViewMenu->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ProjectViewMenuMouseUp(); };
  ProjectViewMenu->OnMouseEnter = [this](TObject*) { ProjectViewMenuMouseEnter(); };
  InstallPageWheel();
}

// ---- Background page ----

void TFrameTitleTemplate::SettingsBkgndToPanel() {
  // Held up for the whole fill, so that the handlers do not write a half-filled page into the
  // document.
  FUpdatingComponents = true;
  struct TEnd {
    TFrameTitleTemplate* F;
    // Runs on the early return as well. UpdateLayerComponents also lowers the flag, so without it
    // the page would stay deaf to the user.
    ~TEnd() { F->UpdateLayerComponents(); }
  } End{this};
  // The editor keeps the document's first page active; a document just read has none.
  TPlxView* View = ProjectViewMenu->View();
  if (!View->GetActivePage() && View->Pages() && View->Pages()->Count() > 0)
    View->SelectPage(View->Pages()->Item(0), false);
  TPlxPage* Page = ProjectViewMenu->GetActivePage();
  // An empty document has no page to show; the control states are still refreshed on the way out.
  if (!Page) return;
  TPlxFill* Fill = Page->Fill();
  SetChecked(Ctl<QAbstractButton>("ButtonBgSolid"), Fill->Mode() == fm_Solid);
  SetChecked(Ctl<QAbstractButton>("ButtonBgGradient"), Fill->Mode() == fm_Gradient);
  SetChecked(Ctl<QAbstractButton>("ButtonBgTexture"), Fill->Mode() == fm_Texture);
  SetChecked(Ctl<QAbstractButton>("ButtonBgPicture"), Fill->Mode() == fm_Picture);
  SetSwatchColor("ShapeBgSolid", WinColor(Fill->Solid()));
  TArrayOfColor32 Colors = Fill->Gradient()->Colors();
  // The page shows exactly two colours, and both are indexed below. An empty gradient receives two
  // defaults; one with a single colour keeps it and gets only the second. The result is stored in
  // the document, so a fill can change it.
  if (Colors.size() < 2) {
    if (Colors.empty()) Colors.push_back(Color32(255, 200, 15));
    Colors.push_back(Color32(255, 240, 0));
    Fill->Gradient()->SetColors(Colors);
  }
  SetSwatchColor("ShapeBgGradient1", WinColor(Colors[0]));
  SetSwatchColor("ShapeBgGradient2", WinColor(Colors[1]));
  SetIndex(Ctl<QComboBox>("ComboBoxBgGradient"), int32_t(Fill->Gradient()->Style()));
  SetIndex(Ctl<QComboBox>("ComboBoxBgPicture"), int32_t(Fill->Picture()->Mode()));
  QStringList Lines = TPlxText::SplitLines(Page->Data);
  // The page data needs at least two lines. Empty data becomes the "no music" line followed by
  // "1", while a single existing line is kept and gets just the "1".
  if (Lines.size() < 2) {
    if (Lines.isEmpty()) Lines << QStringLiteral("(Нет музыки)");
    Lines << QStringLiteral("1");
    QString Data;
    for (const QString& L : Lines) Data += L + QStringLiteral("\r\n");
    Page->Data = Data;
  }
  // Each fill sets this scale anew, whatever value the page's texture had before.
  Fill->Texture()->SetScale(0.1f);
}

void TFrameTitleTemplate::SettingsPanelToBkgnd() {
  // Stops the write-back while SettingsBkgndToPanel is still setting the controls.
  if (FUpdatingComponents) return;
  UpdateLayerComponents();
  TPlxView* View = ProjectViewMenu->View();
  if (!View->Pages() || View->Pages()->Count() == 0) return;
  // The first page is the target here, whichever page is active; it is also the one the fill
  // selects when none is.
  auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0));
  if (!Page) return;
  TPlxFill* Fill = Page->Fill();
  InBracket(Fill, [&] {
    const std::pair<const char*, TPlxFillMode> Modes[] = {
        {"ButtonBgSolid", fm_Solid}, {"ButtonBgGradient", fm_Gradient}, {"ButtonBgTexture", fm_Texture},
        {"ButtonBgPicture", fm_Picture}};
    // The first button found down decides. With none down the fill keeps its mode.
    for (const auto& [Name, Mode] : Modes)
      if (auto* B = Ctl<QAbstractButton>(Name); B && B->isChecked()) {
        Fill->SetMode(Mode);
        break;
      }
    // The colours are written in any mode, so switching from solid to gradient and back loses
    // neither choice.
    Fill->SetSolid(Color32(SwatchColor("ShapeBgSolid")));
    // The whole colour list is replaced by the two swatches.
    Fill->Gradient()->SetColors({Color32(SwatchColor("ShapeBgGradient1")), Color32(SwatchColor("ShapeBgGradient2"))});
    // A list without a selection has the index -1, which must not be cast to a style.
    if (auto* C = Ctl<QComboBox>("ComboBoxBgGradient"); C && C->currentIndex() >= 0)
      Fill->Gradient()->SetStyle(TPlxGradientStyle(C->currentIndex()));
    if (auto* C = Ctl<QComboBox>("ComboBoxBgPicture"); C && C->currentIndex() >= 0)
      Fill->Picture()->SetMode(TPlxPictureMode(C->currentIndex()));
  });
  ProjectViewMenu->update();
}

// ---- Times and directions of a layer page ----

void TFrameTitleTemplate::FillTimesAndDirections(const QString& Prefix, bool TextPage) {
  const TTitleLayerRec* R = LayerAnimRec(ActiveLayer());
  // Without an active layer, or without its record, the rows stay as they are.
  if (!R) return;
  auto Combo = [&](const QString& Name) { return findChild<QComboBox*>(Name); };
  // The record stores an animation and the list shows browser items, so the value is translated.
  // TextPage is passed because the lookup depends on the page; a negative result means no item and
  // selects the first entry.
  const int32_t In = AnimationInBrowserItem(R->AnimationIn, TextPage);
  const int32_t Out = AnimationOutBrowserItem(R->AnimationOut);
  SetIndex(Combo(QStringLiteral("ComboBox") + Prefix + QStringLiteral("AnimationIn")), In < 0 ? 0 : In);
  SetIndex(Combo(QStringLiteral("ComboBox") + Prefix + QStringLiteral("AnimationOut")), Out < 0 ? 0 : Out);
  SetIndex(Combo(Prefix + QStringLiteral("TypeInDirection")), int32_t(R->TypeAnimationIn));
  SetIndex(Combo(Prefix + QStringLiteral("TypeOutDirection")), int32_t(R->TypeAnimationOut));
  // The span bounds the times first, so that no field keeps the bound of the layer shown before.
  const double Span = double(R->CutEnd - R->CutBegin) / 1000;
  // Span is the layer's length in seconds: a cut from 2000 to 4500 ms gives 2.5, since the
  // division is done in double.
  for (const auto& [Suffix, Ms] : {std::pair<const char*, int64_t>{"AnimTimeIn", R->TimeIn}, {"AnimTimeOut", R->TimeOut}})
    if (auto* S = findChild<TsVxDecimalSpinEdit*>(QStringLiteral("DecimalSpinEdit") + Prefix + QLatin1String(Suffix))) {
      // A layer shorter than the field's minimum would otherwise put the maximum below the
      // minimum.
      S->SetMaxValue(std::max(Span, S->MinValue()));
      // The record counts in milliseconds and the field in seconds, so 1500 shows as 1.5.
      S->SetValue(double(Ms) / 1000);
    }
  SetIndex(Combo(Prefix + QStringLiteral("RunLineHorizDirection")), int32_t(R->RunLineHorizDirection));
  SetIndex(Combo(Prefix + QStringLiteral("RunLineVertDirection")), int32_t(R->RunLineVertDirection));
  SetIndex(Combo(Prefix + QStringLiteral("TypeDrawDirection")), int32_t(R->TypeDirectionIn));
  SetIndex(Combo(Prefix + QStringLiteral("StartCornerDirection")), int32_t(R->CornerDirectionIn));
  SetIndex(Combo(Prefix + QStringLiteral("TypeEraseDirection")), int32_t(R->TypeDirectionOut));
  SetIndex(Combo(Prefix + QStringLiteral("MoveToCornerDirection")), int32_t(R->CornerDirectionOut));
  SettingsTimesToPanel();
}

namespace {

// The frame of a page fill: the flag and the time fields' guard up, the animation rows at rest; at
// the end, in every case, the guard down and the control states (which clear the flag).
struct TPageFill {
  TFrameTitleTemplate* F;
  // Remembers which fields were guarded, so that the destructor releases just those.
  QList<TsVxDecimalSpinEdit*> Times;
  TPageFill(TFrameTitleTemplate* Frame, const QString& Prefix) : F(Frame) {
    F->FUpdatingComponents = true;
    for (const char* Suffix : {"AnimTimeIn", "AnimTimeOut"})
      if (auto* S = F->findChild<TsVxDecimalSpinEdit*>(QStringLiteral("DecimalSpinEdit") + Prefix + QLatin1String(Suffix))) {
        // The guard goes up before the value is reset; the other way round, the 0 could pass for a
        // time typed by the user.
        S->setProperty("Tag", 1);
        S->SetValue(0);
        Times << S;
      }
    // The first entry is the resting state. It also stays in view when no suitable layer follows.
    for (const char* Suffix : {"AnimationIn", "AnimationOut"})
      SetIndex(F->findChild<QComboBox*>(QStringLiteral("ComboBox") + Prefix + QLatin1String(Suffix)), 0);
  }
  ~TPageFill() {
    // The fields are released first, so the refresh below already meets them without their guard.
    for (TsVxDecimalSpinEdit* S : Times) S->setProperty("Tag", 0);
    F->UpdateLayerComponents();
  }
};

}  // namespace

// ---- Picture page ----

bool TFrameTitleTemplate::FillLayerPageHead(TPlxLayer* Layer, const char* Kind, const char* PropBox) {
  // Builds control names from the page's kind: "TrackBar", "Image" and "Alpha" give
  // TrackBarImageAlpha. The Prop box does not fit this pattern, so its name is passed in.
  auto N = [Kind](const char* Pre, const char* Post) { return (QByteArray(Pre) + Kind + Post); };
  auto* Bar = Ctl<TPosbar>(N("TrackBar", "Alpha").constData());
  // Callers pass null when the active layer is not of their kind. The page then goes to neutral
  // values, and false tells them to stop.
  if (!Layer) {
    SetBar(Bar, 100);
    for (const QByteArray& Name : {N("CheckBox", "Shadow"), N("CheckBox", "Conture"), QByteArray(PropBox)})
      SetChecked(Ctl<QAbstractButton>(Name.constData()), false);
    // SetSwatchColor ignores a name without a colour shape, so both pages can use the same list.
    for (const QByteArray& Name : {N("Shape", "Conture"), N("Shape", "Shadow")}) SetSwatchColor(Name.constData(), 0);
    return false;
  }
  // A layer seen for the first time gets its record here; FillTimesAndDirections needs one to fill
  // the rows.
  if (!LayerAnimRec(Layer)) Doc.CreateLayerRec(Layer);
  const TTitleLayerRec* R = LayerAnimRec(Layer);
  // The record's transparency comes first and the layer's own value is only a fallback. AlphaStep
  // keeps the record up to date for this reason.
  const int32_t Alpha = AlphaBarOfTransparent(R ? R->Transparent : Layer->Transparent());
  SetBar(Bar, Alpha);
  if (auto* Lb = Ctl<QLabel>(N("Label", "Alpha").constData())) Lb->setText(Percent(Alpha));
  // Only bitmap layers are asked for Prop; for another kind the box keeps its state.
  if (auto* B = dynamic_cast<TPlxLayerBitmap*>(Layer)) SetChecked(Ctl<QAbstractButton>(PropBox), B->Prop());
  return true;
}

void TFrameTitleTemplate::SettingsImageToPanel() {
  // A named local, so the guards hold until the function is left by whichever return. An unnamed
  // temporary would drop them at once.
  TPageFill Frame(this, QStringLiteral("Image"));
  auto* L = dynamic_cast<TPlxLayerPicture*>(ActiveLayer());
  if (!FillLayerPageHead(L, "Image", "CheckBoxProp2")) return;
  auto* Shadow = L->Effects()->FindIs<TPlxEffectShadow>();
  auto* Conture = L->Effects()->FindIs<TPlxEffectConture>();
  // A missing effect counts the same as one that is switched off.
  SetChecked(Ctl<QAbstractButton>("CheckBoxImageShadow"), Shadow && Shadow->Enable());
  SetChecked(Ctl<QAbstractButton>("CheckBoxImageConture"), Conture && Conture->Enable());
  SetSwatchColor("ShapeImageConture", Conture ? WinColor(Conture->Color()) : 0);
  SetChecked(Ctl<QAbstractButton>("CheckBoxClipartMask"), L->Image()->MaskApply());
  if (auto* E = Ctl<QLineEdit>("EditClipartMask")) E->setText(L->Image()->MaskFileName());
  FillTimesAndDirections(QStringLiteral("Image"), false);
}

void TFrameTitleTemplate::SettingsPanelToImage() {
  // Ends the loop of fill, control change and write-back: nothing is written while a fill is under
  // way.
  if (FUpdatingComponents) return;
  auto* L = dynamic_cast<TPlxLayerPicture*>(ActiveLayer());
  if (!L) return;
  UpdateLayerComponents();
  auto Checked = [this](const char* Name) { return title_page::Down(this, Name); };
  InBracket(L, [&] {
    // The inverse of the conversion in FillLayerPageHead; the two have to be changed together, or
    // the bar would jump at the next fill.
    if (auto* B = Ctl<TPosbar>("TrackBarImageAlpha")) L->SetTransparent(float(TransparentOfAlphaBar(int32_t(B->Position()))));
    L->SetProp(Checked("CheckBoxProp2"));
    // Only effects the layer already has are switched. A check box does not create one.
    if (auto* S = L->Effects()->FindIs<TPlxEffectShadow>()) S->SetEnable(Checked("CheckBoxImageShadow"));
    if (auto* C = L->Effects()->FindIs<TPlxEffectConture>()) C->SetEnable(Checked("CheckBoxImageConture"));
    L->Image()->SetMaskApply(Checked("CheckBoxClipartMask"));
    // The mask's name comes from the hidden field, so whoever picks a new mask has to set that
    // field before the page is written.
    if (auto* E = Ctl<QLineEdit>("EditClipartMask")) L->Image()->SetMaskFileName(E->text());
    WriteDataLine(L);
  });
  ProjectViewMenu->update();
}

// ---- Shape page ----

void TFrameTitleTemplate::SettingsShapeToPanel() {
  TPageFill Frame(this, QStringLiteral("Shape"));
  auto* L = dynamic_cast<TPlxLayerShape*>(ActiveLayer());
  // A layer of another kind arrives as null: the shared head is reset and the rest of the page is
  // left alone.
  if (!FillLayerPageHead(L, "Shape", "CheckBoxProp3")) return;
  TPlxFill* Fill = L->Fill();
  SetChecked(Ctl<QAbstractButton>("RadioButtonShapeSolid"), Fill->Mode() == fm_Solid);
  SetChecked(Ctl<QAbstractButton>("RadioButtonShapeGradient"), Fill->Mode() == fm_Gradient);
  SetChecked(Ctl<QAbstractButton>("RadioButtonShapeTexture"), Fill->Mode() == fm_Texture);
  SetSwatchColor("ShapeShapeSolid", WinColor(Fill->Solid()));
  if (auto* E = Ctl<QLineEdit>("EditShapeTexture")) E->setText(Fill->Texture()->FileName());
  SetIndex(Ctl<QComboBox>("ComboBoxShapeGradientStyle"), int32_t(Fill->Gradient()->Style()));
  // Unlike the background page, missing colours are only shown as black and white and are not
  // stored in the layer.
  const TArrayOfColor32& Colors = Fill->Gradient()->Colors();
  SetSwatchColor("ShapeShapeGradient1", Colors.size() >= 1 ? WinColor(Colors[0]) : 0x000000);
  SetSwatchColor("ShapeShapeGradient2", Colors.size() >= 2 ? WinColor(Colors[1]) : 0xFFFFFF);
  // Shadow.
  if (auto* S = L->Effects()->FindIs<TPlxEffectShadow>()) {
    SetChecked(Ctl<QAbstractButton>("CheckBoxShapeShadow"), S->Enable());
    SetSwatchColor("ShapeShapeShadow", WinColor(S->Color()));
    // The counterpart of BarsToShadow in SettingsPanelToShape, which reads the same bars back.
    title_page::ShadowToBars(this, "Shape", *S);
  }
  // Outline: kept relative to the shape.
  TPlxStrokePolygon* Stroke = L->Stroke();
  SetChecked(Ctl<QAbstractButton>("CheckBoxShapeConture"), Stroke->Enable());
  // Showing a layer whose outline is not relative changes the layer itself. It comes before the
  // bar is set, because the bar below is read as a relative width, the form in which
  // SettingsPanelToShape writes it back.
  if (!Stroke->Persent()) {
    InBracket(L, [&] {
      Stroke->SetPersent(true);  // the stored width stays as it is
    });
  }
  // Uses the maximum and Tag from kBarRanges, 100 and 10, the same pair the way back uses, so a
  // width returns to its bar position.
  if (auto* Thick = Ctl<TPosbar>("ThickShapeConture"))
    Thick->SetPosition(OutlineBarOfWidth(Stroke->Width(), int32_t(Thick->Max()), Thick->Tag));
  SetSwatchColor("ShapeShapeConture", WinColor(Stroke->Solid()));
  // The values of the shape's own kind.
  auto Bar = [this](const char* Name, TTitleShapeValue Kind, double Value) {
    // The bar's own maximum sets the scale, just as in the Value helper that writes the page.
    if (auto* B = Ctl<TPosbar>(Name)) B->SetPosition(ShapeBarOfValue(Kind, Value, int32_t(B->Max())));
  };
  // Only the controls of the layer's own kind are filled; those of the other kinds keep what they
  // showed last.
  if (auto* A = dynamic_cast<TPlxLayerShapeArrow*>(L)) {
    // X alone is enough, since SettingsPanelToShape writes the same number to X and Y.
    Bar("TrackBarLayerArrowSize", tsvArrowSize, A->Size().X);
    Bar("TrackBarLayerArrowSlope", tsvArrowSlope, A->Slope());
  } else if (auto* Rc = dynamic_cast<TPlxLayerShapeRect*>(L)) {
    SetChecked(Ctl<QAbstractButton>("CheckBoxRectRounded"), Rc->Rounded());
    Bar("TrackBarLayerRectRadius", tsvRectRadius, Rc->Radius());
  } else if (auto* St = dynamic_cast<TPlxLayerShapeStar*>(L)) {
    if (auto* E = Ctl<TsVxDecimalSpinEdit>("EditLayerStarBeamCount")) {
      // The handler is moved out for the SetValue and back afterwards, so that showing a layer's
      // beam count does not count as an edit of it.
      auto Handler = std::move(E->OnChange);
      E->SetValue(St->BeamCount());
      E->OnChange = std::move(Handler);
    }
    Bar("TrackBarlLayerStarBeamSize", tsvStarBeamSize, St->BeamSize());
  } else if (auto* P = dynamic_cast<TPlxLayerShapeParallelogram*>(L)) {
    Bar("TrackBarLayerParallelogramSlope", tsvParallelogramSlope, P->Slope());
  } else if (auto* T = dynamic_cast<TPlxLayerShapeTrapeze*>(L)) {
    SetChecked(Ctl<QAbstractButton>("CheckBoxTrapezeIsosceles"), T->Isosceles());
    // The two slopes share one point: X is the left side and Y the right. The write-back keeps the
    // same order.
    Bar("TrackBarLayerTrapezeSlopeLeft", tsvTrapezeSlopeLeft, T->Slope().X);
    Bar("TrackBarLayerTrapezeSlopeRight", tsvTrapezeSlopeRight, T->Slope().Y);
  } else if (auto* Ar = dynamic_cast<TPlxLayerShapeArc*>(L)) {
    Bar("TrackBarLayerArcThickness", tsvArcThickness, Ar->Thickness());
  }
  // Has to follow the bars, because the labels take their text from the bar positions and not from
  // the layer.
  ShowShapeValueLabels();
  FillTimesAndDirections(QStringLiteral("Shape"), false);
}

void TFrameTitleTemplate::ShowShapeValueLabels() {
  // Reading the bars lets ShapeValueStep refresh the labels before the layer has been written. A
  // missing bar or label is skipped.
  for (const auto& [Bar, Label] : kShapeValueLabels)
    if (auto* B = Ctl<TPosbar>(Bar))
      if (auto* L = Ctl<QLabel>(Label)) L->setText(Percent(B->Position()));
}

void TFrameTitleTemplate::SettingsPanelToShape() {
  if (FUpdatingComponents) return;
  auto* L = dynamic_cast<TPlxLayerShape*>(ActiveLayer());
  // A release or click that arrives when no shape is active writes nothing.
  if (!L) return;
  UpdateLayerComponents();
  auto Checked = [this](const char* Name) { return title_page::Down(this, Name); };
  auto Pos = [this](const char* Name) -> int32_t {
    auto* B = Ctl<TPosbar>(Name);
    return B ? int32_t(B->Position()) : 0;
  };
  // Falls back to 100, so that the conversions have a usable scale even when the bar is missing.
  auto Max = [this](const char* Name) -> int32_t {
    auto* B = Ctl<TPosbar>(Name);
    return B ? int32_t(B->Max()) : 100;
  };
  InBracket(L, [&] {
    L->SetTransparent(float(TransparentOfAlphaBar(Pos("TrackBarShapeAlpha"))));
    L->SetProp(Checked("CheckBoxProp3"));
    TPlxFill* Fill = L->Fill();
    // Only the chosen fill type is written; the colours, texture or gradient of the others stay in
    // the layer. With no button down the fill is left alone.
    if (Checked("RadioButtonShapeSolid")) {
      Fill->SetMode(fm_Solid);
      Fill->SetSolid(Color32(SwatchColor("ShapeShapeSolid")));
    }
    if (Checked("RadioButtonShapeTexture")) {
      // The texture's name is taken from the hidden field, not asked for here.
      Fill->SetMode(fm_Texture);
      if (auto* E = Ctl<QLineEdit>("EditShapeTexture")) Fill->Texture()->SetFileName(E->text());
    }
    if (Checked("RadioButtonShapeGradient")) {
      Fill->SetMode(fm_Gradient);
      // With nothing selected in the list the gradient keeps its style, while the colours below
      // are still written.
      if (auto* C = Ctl<QComboBox>("ComboBoxShapeGradientStyle"); C && C->currentIndex() >= 0)
        Fill->Gradient()->SetStyle(TPlxGradientStyle(C->currentIndex()));
      Fill->Gradient()->SetColors(
          {Color32(SwatchColor("ShapeShapeGradient1")), Color32(SwatchColor("ShapeShapeGradient2"))});
    }
    auto* Shadow = L->Effects()->FindIs<TPlxEffectShadow>();
    // Switching the shadow off changes only this flag; its angle, size and softness stay for the
    // next time.
    if (Shadow) Shadow->SetEnable(Checked("CheckBoxShapeShadow"));
    // The bars are read only when the box is both on and enabled, so a shadow that is off does not
    // take over whatever the bars show.
    if (auto* Box = Ctl<QAbstractButton>("CheckBoxShapeShadow"); Box && Box->isChecked() && Box->isEnabled()) {
      // The fill colour given again, so that the shape is drawn anew with its shadow.
      const TColor32 Solid = Fill->Solid();
      // Solid was saved above because this line overwrites it; the next line restores it, so the
      // colour itself does not change.
      Fill->SetSolid(0);
      Fill->SetSolid(Solid);
      if (Shadow) title_page::BarsToShadow(this, "Shape", *Shadow);
    }
    TPlxStrokePolygon* Stroke = L->Stroke();
    Stroke->SetEnable(Checked("CheckBoxShapeConture"));
    // The width below is worked out as a relative one, so the stroke has to be relative too, or
    // the number would be taken in the wrong unit.
    Stroke->SetPersent(true);
    if (auto* Thick = Ctl<TPosbar>("ThickShapeConture"))
      Stroke->SetWidth(float(OutlineWidthOfBar(int32_t(Thick->Position()), int32_t(Thick->Max()), Thick->Tag, true)));
    // Turns a bar position into the layer's value with the bar's own maximum, the reverse of the
    // Bar helper in SettingsShapeToPanel.
    auto Value = [&](const char* Name, TTitleShapeValue Kind) {
      return float(ShapeValueOfBar(Kind, Pos(Name), Max(Name)));
    };
    // The layer's real kind decides which controls are read. Bars belonging to other kinds cannot
    // reach it, even if they hold old positions.
    if (auto* A = dynamic_cast<TPlxLayerShapeArrow*>(L)) {
      // One bar drives both sizes, so the arrow's X and Y stay equal.
      const float P = Value("TrackBarLayerArrowSize", tsvArrowSize);
      A->SetSize(TFloatPoint(P, P));
      A->SetSlope(Value("TrackBarLayerArrowSlope", tsvArrowSlope));
    } else if (auto* Rc = dynamic_cast<TPlxLayerShapeRect*>(L)) {
      Rc->SetRounded(Checked("CheckBoxRectRounded"));
      Rc->SetRadius(Value("TrackBarLayerRectRadius", tsvRectRadius));
    } else if (auto* St = dynamic_cast<TPlxLayerShapeStar*>(L)) {
      // The count comes from a number field, not a bar, so the scale passed is 1. The result is
      // cut to a whole number.
      if (auto* E = Ctl<TsVxDecimalSpinEdit>("EditLayerStarBeamCount"))
        St->SetBeamCount(int32_t(ShapeValueOfBar(tsvStarBeamCount, E->Value(), 1)));
      St->SetBeamSize(Value("TrackBarlLayerStarBeamSize", tsvStarBeamSize));
    } else if (auto* P = dynamic_cast<TPlxLayerShapeParallelogram*>(L)) {
      P->SetSlope(Value("TrackBarLayerParallelogramSlope", tsvParallelogramSlope));
    } else if (auto* T = dynamic_cast<TPlxLayerShapeTrapeze*>(L)) {
      T->SetIsosceles(Checked("CheckBoxTrapezeIsosceles"));
      T->SetSlope(TFloatPoint(Value("TrackBarLayerTrapezeSlopeLeft", tsvTrapezeSlopeLeft),
                              Value("TrackBarLayerTrapezeSlopeRight", tsvTrapezeSlopeRight)));
    } else if (auto* Ar = dynamic_cast<TPlxLayerShapeArc*>(L)) {
      Ar->SetThickness(Value("TrackBarLayerArcThickness", tsvArcThickness));
    }
    WriteDataLine(L);
  });
  // Drawn once, after all the values are in place.
  ProjectViewMenu->update();
}
