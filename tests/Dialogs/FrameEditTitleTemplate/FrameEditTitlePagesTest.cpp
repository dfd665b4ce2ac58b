// The title editor's background, picture and shape pages on a title made at test time: each page
// filled from its layer (and nothing written while it is), each control changed into the layer,
// the colour swatches with the colour dialog, the fill types and galleries, shadows and outlines,
// deleting the selected layers and the wheel over the pages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "Dialogs/FrameEditTitleTemplate/TitleEditorFrame.h"
#include "controls/DlgGallery.h"
#include "controls/NumberEdits.h"
#include "platform/base/FormatSettings.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/Shape.h"
#include "plx/PlxEffect.h"
#include "plx/PlxGradient.h"
#include "plx/PlxProject.h"
#include "plx/PlxStroke.h"
#include "support/ModalSupport.h"
#include "support/TitleFixtures.h"
#include "support/Watchdog.h"

namespace {

// The angle bars count in degrees and the effects hold radians, so 90 on a bar stands against kPi
// / 2 in the layer.
constexpr double kPi = 3.14159265358979323846;

// An editor in the edit mode over the fixture title; a selection fills the pages.
struct TPages : TTitleEditorFrame {
  using TTitleEditorFrame::TTitleEditorFrame;
  // Leaves L as the only selected layer: the old selection is dropped first, then the editor's
  // handler for a changed active layer is called directly, which brings up the layer's page and
  // fills it. Tests that set values on a layer must do so before this call if the controls are to
  // show them.
  void Select(TPlxLayer* L) const {
    TPlxView* V = F->ProjectViewMenu->View();
    V->UnSelectLayer(false);
    V->SelectLayer(L, false);
    F->ProjectViewMenuChangeActiveLayer();
  }
  // Finds a control by its object name and its type together. EXPECT is used because ASSERT cannot
  // return from a function with a result; a wrong name is therefore recorded as a failure and null
  // is still returned, so a caller that dereferences the result at once crashes just after the
  // message naming the control.
  template <class T>
  T* C(const char* Name) const {
    T* W = F->findChild<T*>(QString::fromLatin1(Name));
    EXPECT_NE(W, nullptr) << Name;
    return W;
  }
  TPosbar* Bar(const char* Name) const { return C<TPosbar>(Name); }
  bool Checked(const char* Name) const { return C<QAbstractButton>(Name)->isChecked(); }
  // A bar moved as a drag leaves it: the position, then the end of the move and the release.
  void Move(const char* Name, int64_t Position) const {
    // Setting the position and calling the end handler are separate steps, since several tests set
    // a bar without ending the move. A bar that has no end handler is only positioned.
    TPosbar* B = Bar(Name);
    B->SetPosition(Position);
    if (B->OnChangePosEnd) B->OnChangePosEnd(B, msNone, Position);
  }
  void Click(const char* Name) const {
    auto* B = C<QAbstractButton>(Name);
    // On the indicator: a wide cell leaves a short caption's middle outside the button's hit area.
    QTest::mouseClick(B, Qt::LeftButton, Qt::NoModifier, QPoint(8, B->height() / 2));
  }
  // A swatch is a TShape and not a button, so the click is sent as a press and a release at a
  // point just inside its corner.
  void PressSwatch(const char* Name) const {
    auto* S = C<TShape>(Name);
    QTest::mousePress(S, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QTest::mouseRelease(S, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
  }
  // Presses a swatch while the colour dialog answers with Colour (an invalid colour cancels).
  void PickColour(const char* Swatch, const QColor& Colour) const {
    // The first function opens the dialog and stays inside the press until the dialog closes; the
    // second is handed the open dialog and must close it on both of its paths, or the test would
    // hang there. The 0 only fills the result type.
    WithModal<QColorDialog, int>(
        [&] {
          PressSwatch(Swatch);
          return 0;
        },
        [&](QColorDialog* D) {
          // A default-constructed QColor is invalid, so PickColour(Name, QColor()) is how the
          // tests cancel the dialog.
          if (!Colour.isValid()) {
            D->reject();
            return;
          }
          D->setCurrentColor(Colour);
          static_cast<QDialog*>(D)->accept();  // the dialog's own accept: its typed file
        });
  }
  // Clicks Button while the gallery answers with File (empty: cancelled).
  void ClickWithGallery(const char* Button, const QString& File) const {
    // Works like PickColour with the gallery in place of the colour dialog. The button has to open
    // the gallery in the state the test has set up; with the check boxes and radio buttons that
    // means no mask or texture is set yet.
    WithModal<TFormGallery, int>(
        [&] {
          Click(Button);
          return 0;
        },
        [&](TFormGallery* G) {
          if (File.isEmpty()) {
            G->reject();
            return;
          }
          // The file is stored before the dialog is closed, so it is already there when the code
          // that opened the gallery carries on.
          G->GalleryFile = File;
          G->done(QDialog::Accepted);
        });
  }
  // The document as saved, without the margins the last render measured.
  QString DocumentText() const {
    // Two of these texts are compared to show that nothing was written. An attribute such as
    // Margin.X1="12" is cut out with the space before it, because a render between the two calls
    // may alter it without any edit to the title.
    QString S;
    F->ProjectViewMenu->View()->SaveToString(S);
    return S.remove(QRegularExpression(QStringLiteral(" Margin\\.[XY][12]=\"[^\"]*\"")));
  }
};

// Packs a colour with red in the lowest byte: Win(0, 128, 255) is 0xFF8000. The swatches are
// compared in this form while the layers' colours are compared as Color32, so the two must not be
// mixed. The parts are not masked and have to lie in 0..255.
TColor Win(int R, int G, int B) { return TColor(R | (G << 8) | (B << 16)); }

// Creates a layer of the given kind on the fixture's page and places it. The tests use the
// returned pointer without deleting it.
template <class T>
T* AddShape(TPages& P, const TFloatRect& Where) {
  T* L = T::Create(P.Page());
  L->SetLocation(Where);
  return L;
}

TEST(FrameEditTitlePages, ShapePageShowsEachKindsValues) {
  TWatchdog Dog(180);
  TPages P(QStringLiteral("pages-shape-fill"));
  ASSERT_TRUE(P.Fixture.Ok);
  auto* Arrow = AddShape<TPlxLayerShapeArrow>(P, TFloatRect(10, 10, 110, 60));
  // One bar stands for both parts of the size, so they are given the same value here; 0.4 is
  // expected as 40.
  Arrow->SetSize(TFloatPoint(0.4f, 0.4f));
  Arrow->SetSlope(-0.25f);
  auto* Rect = AddShape<TPlxLayerShapeRect>(P, TFloatRect(10, 10, 110, 60));
  // The radius is set although rounding is off: the bar has to show 20 while the box stays
  // unchecked.
  Rect->SetRounded(false);
  Rect->SetRadius(0.2f);
  auto* Star = AddShape<TPlxLayerShapeStar>(P, TFloatRect(10, 10, 110, 110));
  Star->SetBeamCount(7);
  Star->SetBeamSize(0.35f);
  auto* Para = AddShape<TPlxLayerShapeParallelogram>(P, TFloatRect(10, 10, 110, 60));
  Para->SetSlope(0.3f);
  auto* Trap = AddShape<TPlxLayerShapeTrapeze>(P, TFloatRect(10, 10, 110, 60));
  // With unequal slopes the two bars must differ, -60 and 20, which would catch a page that shows
  // one slope in both.
  Trap->SetIsosceles(false);
  Trap->SetSlope(TFloatPoint(-0.6f, 0.2f));
  auto* Arc = AddShape<TPlxLayerShapeArc>(P, TFloatRect(10, 10, 110, 110));
  Arc->SetThickness(0.45f);
  // What the shape page must show for one layer: bars with their positions and boxes with their
  // states. Either list may be empty.
  struct Row {
    TPlxLayer* Layer;
    std::vector<std::pair<const char*, int64_t>> Bars;
    std::vector<std::pair<const char*, bool>> Boxes;
  };
  // The layers hold fractions and these bars count in hundredths with the sign kept: a slope of
  // -0.25 is -25 and a thickness of 0.45 is 45.
  const Row Rows[] = {
      {Arrow, {{"TrackBarLayerArrowSize", 40}, {"TrackBarLayerArrowSlope", -25}}, {}},
      {Rect, {{"TrackBarLayerRectRadius", 20}}, {{"CheckBoxRectRounded", false}}},
      {Star, {{"TrackBarlLayerStarBeamSize", 35}}, {}},
      {Para, {{"TrackBarLayerParallelogramSlope", 30}}, {}},
      {Trap, {{"TrackBarLayerTrapezeSlopeLeft", -60}, {"TrackBarLayerTrapezeSlopeRight", 20}},
       {{"CheckBoxTrapezeIsosceles", false}}},
      {Arc, {{"TrackBarLayerArcThickness", 45}}, {}},
  };
  // The layers are selected one after another in a single editor, so the page is refilled for a
  // different kind on each pass and must bring up the shape tab again.
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Layer->ClassName().toStdString());
    P.Select(R.Layer);
    EXPECT_EQ(P.F->PageControlEditor->currentWidget(), P.F->TabSheetShape);
    for (const auto& [Name, Pos] : R.Bars) EXPECT_EQ(P.Bar(Name)->Position(), Pos) << Name;
    for (const auto& [Name, On] : R.Boxes) EXPECT_EQ(P.Checked(Name), On) << Name;
  }
  // The loop ended on the arc, so the star is selected again before its count field and value
  // label are read.
  P.Select(Star);
  EXPECT_EQ(P.C<TsVxDecimalSpinEdit>("EditLayerStarBeamCount")->Value(), 7);
  EXPECT_EQ(P.C<QLabel>("LabelLayerStarBeamSizeValue")->text(), QStringLiteral("35 %"));
}

TEST(FrameEditTitlePages, ShapePageFillShowsTheLayerAndWritesNothing) {
  TWatchdog Dog(180);
  TPages P(QStringLiteral("pages-shape-common"));
  auto* S = dynamic_cast<TPlxLayerShapeRect*>(P.Layer(3));
  ASSERT_NE(S, nullptr);
  // The fill is a gradient, yet a solid colour is set as well: the solid swatch is filled from the
  // layer whichever fill type is chosen.
  S->Fill()->SetMode(fm_Gradient);
  S->Fill()->Gradient()->SetColors({Color32(10, 20, 30), Color32(200, 100, 50)});
  S->Fill()->Gradient()->SetStyle(gsDiamond);
  S->Fill()->SetSolid(Color32(0, 128, 255));
  S->SetProp(true);
  auto* Shadow = S->Effects()->FindIs<TPlxEffectShadow>();
  ASSERT_NE(Shadow, nullptr);
  Shadow->SetPersent(true);
  Shadow->SetEnable(true);
  Shadow->SetColor(Color32(1, 2, 3));
  Shadow->SetAngle(float(kPi / 2));
  Shadow->SetSize(0.05f);
  Shadow->SetTransparent(0.3f);
  Shadow->SetSmooth(0.04f);
  // The outline is made relative beforehand, because filling the page turns an absolute outline
  // into a relative one and that would change the text compared at the end.
  S->Stroke()->SetPersent(true);
  S->Stroke()->SetWidth(0.03f);
  S->Stroke()->SetEnable(true);
  S->Stroke()->SetSolid(Color32(9, 8, 7));
  // Selecting a layer carries the transparency of its animation record into the layer. Both are
  // set to the same value here so that this step leaves the document text as it was.
  LayerAnimRec(S)->Transparent = 0.25f;
  S->SetTransparent(0.25f);  // what choosing the layer sets
  // Taken after the last change made by the test and before the page is filled; a later difference
  // can only come from the filling.
  const QString Before = P.DocumentText();
  P.Select(S);
  struct Row {
    const char* Control;
    int64_t Expect;
  };
  // The bars use several scales. Alpha is in hundredths, 0.25 giving 25, and the angle in degrees.
  // Size, smoothness and outline width are in thousandths: 0.05 gives 50, 0.04 gives 40 and 0.03
  // gives 30. The shadow's transparency runs backwards, so 0.3 gives 100 - 30 = 70.
  const Row Bars[] = {{"TrackBarShapeAlpha", 25},     {"AngleShapeShadow", 90},    {"SizeShapeShadow", 50},
                      {"TransparentShapeShadow", 70}, {"SmoothShapeShadow", 40},   {"ThickShapeConture", 30}};
  for (const Row& R : Bars) EXPECT_EQ(P.Bar(R.Control)->Position(), R.Expect) << R.Control;
  EXPECT_EQ(P.C<QLabel>("LabelShapeAlpha")->text(), QStringLiteral("25 %"));
  const std::pair<const char*, bool> Boxes[] = {{"RadioButtonShapeSolid", false}, {"RadioButtonShapeGradient", true},
                                                {"RadioButtonShapeTexture", false}, {"CheckBoxProp3", true},
                                                {"CheckBoxShapeShadow", true},      {"CheckBoxShapeConture", true}};
  for (const auto& [Name, On] : Boxes) EXPECT_EQ(P.Checked(Name), On) << Name;
  const std::pair<const char*, TColor> Swatches[] = {{"ShapeShapeSolid", Win(0, 128, 255)},
                                                     {"ShapeShapeGradient1", Win(10, 20, 30)},
                                                     {"ShapeShapeGradient2", Win(200, 100, 50)},
                                                     {"ShapeShapeShadow", Win(1, 2, 3)},
                                                     {"ShapeShapeConture", Win(9, 8, 7)}};
  for (const auto& [Name, Colour] : Swatches) EXPECT_EQ(P.F->SwatchColor(Name), Colour) << Name;
  // The list's order has to follow the enum, since the index is taken directly as the style's
  // number.
  EXPECT_EQ(P.C<QComboBox>("ComboBoxShapeGradientStyle")->currentIndex(), int(gsDiamond));
  // Filling the page wrote nothing back.
  EXPECT_EQ(P.DocumentText(), Before);
  // The flag must be down again after a fill: while it is up the bars' handlers ignore the user's
  // changes.
  EXPECT_FALSE(P.F->FUpdatingComponents);
}

TEST(FrameEditTitlePages, ShapeFillMakesAnAbsoluteOutlineRelativeFirst) {
  TPages P(QStringLiteral("pages-shape-stroke"));
  auto* S = dynamic_cast<TPlxLayerShape*>(P.Layer(3));
  // The outline starts as 4 in absolute units, which the page's bar cannot express as a fraction;
  // selecting the layer must switch it to relative before the bar is used.
  S->Stroke()->SetPersent(false);
  S->Stroke()->SetWidth(4);
  P.Select(S);
  EXPECT_TRUE(S->Stroke()->Persent());
  // From then on the bar gives fractions.
  P.Move("ThickShapeConture", 30);
  EXPECT_NEAR(S->Stroke()->Width(), 0.03, 1e-6);
  // Going to another layer and back refills the bar from the stored width, so 30 is read from the
  // layer and is not just what the move left on the screen.
  P.Select(P.Layer(0));
  P.Select(S);
  EXPECT_EQ(P.Bar("ThickShapeConture")->Position(), 30);
}

TEST(FrameEditTitlePages, ShapeControlsChangeTheLayer) {
  TWatchdog Dog(180);
  TPages P(QStringLiteral("pages-shape-write"));
  auto* Arrow = AddShape<TPlxLayerShapeArrow>(P, TFloatRect(10, 10, 110, 60));
  auto* Rect = dynamic_cast<TPlxLayerShapeRect*>(P.Layer(3));
  auto* Star = AddShape<TPlxLayerShapeStar>(P, TFloatRect(10, 10, 110, 110));
  auto* Trap = AddShape<TPlxLayerShapeTrapeze>(P, TFloatRect(10, 10, 110, 60));
  auto* Para = AddShape<TPlxLayerShapeParallelogram>(P, TFloatRect(10, 10, 110, 60));
  auto* Arc = AddShape<TPlxLayerShapeArc>(P, TFloatRect(10, 10, 110, 110));
  // One step of the scenario: Act works a control of the page, Holds tells whether the layer took
  // it. Both capture the test's locals by reference and are run only inside this test.
  struct Row {
    const char* Name;
    TPlxLayer* Layer;
    std::function<void()> Act;
    std::function<bool()> Holds;
  };
  // The order matters, because rows for one layer build on each other: the beam count goes to 9,
  // then a typed 2 is raised to 3, then a text that is no number leaves that 3 in place. Moving
  // the outline width must switch the outline on whatever the click before it did. The rows that
  // click a box compare the layer with the box, so they do not depend on its starting state.
  const Row Rows[] = {
      {"alpha", Rect, [&] { P.Move("TrackBarShapeAlpha", 40); },
       [&] { return std::fabs(Rect->Transparent() - 0.4f) < 1e-6 && std::fabs(LayerAnimRec(Rect)->Transparent - 0.4f) < 1e-6; }},
      {"proportions", Rect, [&] { P.Click("CheckBoxProp3"); }, [&] { return Rect->Prop() == P.Checked("CheckBoxProp3"); }},
      {"outline on", Rect, [&] { P.Click("CheckBoxShapeConture"); }, [&] { return Rect->Stroke()->Enable() == P.Checked("CheckBoxShapeConture"); }},
      {"outline width", Rect, [&] { P.Move("ThickShapeConture", 50); },
       [&] { return std::fabs(Rect->Stroke()->Width() - 0.05f) < 1e-6 && Rect->Stroke()->Enable() && P.Checked("CheckBoxShapeConture"); }},
      {"rounded corners", Rect, [&] { P.Click("CheckBoxRectRounded"); }, [&] { return Rect->Rounded() == P.Checked("CheckBoxRectRounded"); }},
      {"radius", Rect, [&] { P.Move("TrackBarLayerRectRadius", 25); }, [&] { return std::fabs(Rect->Radius() - 0.25f) < 1e-6; }},
      {"arrow size", Arrow, [&] { P.Move("TrackBarLayerArrowSize", 30); },
       [&] { return std::fabs(Arrow->Size().X - 0.3f) < 1e-6 && std::fabs(Arrow->Size().Y - 0.3f) < 1e-6; }},
      {"arrow slope", Arrow, [&] { P.Move("TrackBarLayerArrowSlope", -50); }, [&] { return std::fabs(Arrow->Slope() + 0.5f) < 1e-6; }},
      {"beam size", Star, [&] { P.Move("TrackBarlLayerStarBeamSize", 20); }, [&] { return std::fabs(Star->BeamSize() - 0.2f) < 1e-6; }},
      {"beam count", Star,
       [&] {
         // The text is put in as a whole and the layer is expected to follow at once, with no
         // Enter or loss of focus.
         auto* E = P.C<TsVxDecimalSpinEdit>("EditLayerStarBeamCount");
         E->SetText(QStringLiteral("9"));
       },
       [&] { return Star->BeamCount() == 9; }},
      {"beam count below 3", Star, [&] { P.C<TsVxDecimalSpinEdit>("EditLayerStarBeamCount")->SetText(QStringLiteral("2")); },
       [&] { return Star->BeamCount() == 3; }},
      {"beam count no number", Star, [&] { P.C<TsVxDecimalSpinEdit>("EditLayerStarBeamCount")->SetText(QStringLiteral("x")); },
       [&] { return Star->BeamCount() == 3; }},  // the last good value
      {"trapeze left", Trap, [&] { P.Move("TrackBarLayerTrapezeSlopeLeft", -100); }, [&] { return std::fabs(Trap->Slope().X + 1) < 1e-6; }},
      {"trapeze right", Trap, [&] { P.Move("TrackBarLayerTrapezeSlopeRight", 70); }, [&] { return std::fabs(Trap->Slope().Y - 0.7f) < 1e-6; }},
      {"parallelogram", Para, [&] { P.Move("TrackBarLayerParallelogramSlope", 80); }, [&] { return std::fabs(Para->Slope() - 0.8f) < 1e-6; }},
      {"arc", Arc, [&] { P.Move("TrackBarLayerArcThickness", 10); }, [&] { return std::fabs(Arc->Thickness() - 0.1f) < 1e-6; }},
      {"gradient style", Rect,
       [&] {
         // The gradient is chosen first and the style second; the row then checks that the layer
         // has both, so setting the style must not undo the fill type. The last row goes back to
         // the solid fill.
         P.Click("RadioButtonShapeGradient");
         P.C<QComboBox>("ComboBoxShapeGradientStyle")->setCurrentIndex(int(gsButterfly));
       },
       [&] { return Rect->Fill()->Mode() == fm_Gradient && Rect->Fill()->Gradient()->Style() == gsButterfly; }},
      {"solid", Rect, [&] { P.Click("RadioButtonShapeSolid"); }, [&] { return Rect->Fill()->Mode() == fm_Solid; }},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Name);
    // A layer that is already active is not selected again, so its next row works on the controls
    // just as the previous row left them, without a refill in between.
    if (P.F->ActiveLayer() != R.Layer) P.Select(R.Layer);
    R.Act();
    EXPECT_TRUE(R.Holds());
    // The write-back gives every layer its data line.
    EXPECT_FALSE(R.Layer->Data.isEmpty());
  }
  // The value labels follow the bars.
  P.Select(Arrow);
  P.Move("TrackBarLayerArrowSize", 64);
  EXPECT_EQ(P.C<QLabel>("LabelLayerArrowSizeValue")->text(), QStringLiteral("64 %"));
}

TEST(FrameEditTitlePages, RoundingDragChecksItsBox) {
  TPages P(QStringLiteral("pages-rounding"));
  auto* Rect = dynamic_cast<TPlxLayerShapeRect*>(P.Layer(3));
  // Rounding is off at the start, so the checked box and the rounded layer seen at the end can
  // only come from the drag.
  Rect->SetRounded(false);
  P.Select(Rect);
  ASSERT_FALSE(P.Checked("CheckBoxRectRounded"));
  auto* B = P.Bar("TrackBarLayerRectRadius");
  B->SetPosition(40);
  // Only the handler for the start of the move is called here, unlike in Move: the box, the
  // rounding and the radius, 40 giving 0.4, must be in the layer before the drag ends.
  B->OnChangePosBegin(B, msNone, 40);
  EXPECT_TRUE(P.Checked("CheckBoxRectRounded"));
  EXPECT_TRUE(Rect->Rounded());
  EXPECT_NEAR(Rect->Radius(), 0.4, 1e-6);
}

TEST(FrameEditTitlePages, ShadowBarsSwitchTheShadowOn) {
  TWatchdog Dog(180);
  TPages P(QStringLiteral("pages-shadow"));
  struct Row {
    const char* Kind;
    TPlxLayer* Layer;
  };
  const Row Rows[] = {{"Shape", P.Layer(3)}, {"Text", P.Layer(0)}};
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Kind);
    auto* S = R.Layer->Effects()->FindIs<TPlxEffectShadow>();
    ASSERT_NE(S, nullptr);
    // The shadow starts switched off and in the inner mode, so that both switching on and the
    // change to the soft mode can be seen after the bars are used.
    S->SetEnable(false);
    S->SetMode(esm_Inner);
    S->SetPersent(true);
    P.Select(R.Layer);
    // Builds the control names the two pages share apart from the kind: "Angle" with "Text" gives
    // "AngleTextShadow". The returned array is a temporary, so its constData() is good within the
    // call it is passed to and must not be kept.
    auto N = [&](const char* Pre) { return (QByteArray(Pre) + R.Kind + "Shadow"); };
    // Each bar set, the last one moved: every value comes from the bars.
    P.Bar(N("Angle").constData())->SetPosition(90);
    // Only the last bar's end handler is run, and it must read all four bars: 90 degrees, 200 as
    // 0.2, 100 as 0.1, and 100 on the reversed transparency bar as 0.
    P.Bar(N("Size").constData())->SetPosition(200);
    P.Bar(N("Smooth").constData())->SetPosition(100);
    P.Move(N("Transparent").constData(), 100);
    EXPECT_NEAR(S->Angle(), kPi / 2, 1e-6);
    EXPECT_NEAR(S->Size(), 0.2, 1e-6);
    EXPECT_NEAR(S->Smooth(), 0.1, 1e-6);
    EXPECT_NEAR(S->Transparent(), 0, 1e-6);
    EXPECT_TRUE(S->Enable());
    EXPECT_EQ(S->Mode(), esm_Soft);
    EXPECT_TRUE(P.Checked(N("CheckBox").constData()));
  }
  // While the page is filled the bars change nothing.
  auto* S = P.Layer(3)->Effects()->FindIs<TPlxEffectShadow>();
  P.Select(P.Layer(3));
  // The flag is raised by hand to act as a fill in progress. The bar goes to 10 and its end
  // handler runs, yet the angle must stay at the 90 degrees set in the loop. The flag is lowered
  // before the check, so a failure does not leave it up.
  P.F->FUpdatingComponents = true;
  P.Move("AngleShapeShadow", 10);
  P.F->FUpdatingComponents = false;
  EXPECT_NEAR(S->Angle(), kPi / 2, 1e-6);
}

TEST(FrameEditTitlePages, TextOutlineRelativeAndAbsolute) {
  TPages P(QStringLiteral("pages-text-outline"));
  auto* T = dynamic_cast<TPlxLayerText*>(P.Layer(0));
  ASSERT_NE(T, nullptr);
  P.Select(T);
  // Relative is the outline's unit, Position the bar's, Width what the layer must then hold, and
  // SwitchedOn whether moving the bar also enables the outline.
  struct Row {
    bool Relative;
    int64_t Position;
    double Width;
    bool SwitchedOn;
  };
  // The same bar position means two things: 50 is 0.05 of a relative outline but a width of 50 for
  // an absolute one. Only the relative case turns the layer's outline on.
  const Row Rows[] = {{true, 50, 0.05, true}, {false, 50, 50, false}};
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Relative);
    // These are set behind the page's back with no new selection, so the handler has to read the
    // outline's unit from the layer at the time of the move.
    T->Stroke()->SetEnable(false);
    T->Stroke()->SetPersent(R.Relative);
    T->SetProp(false);
    P.Move("ThickTextConture", R.Position);
    EXPECT_NEAR(T->Stroke()->Width(), R.Width, 1e-4);
    EXPECT_EQ(T->Stroke()->Enable(), R.SwitchedOn);
    EXPECT_FALSE(T->Prop());  // given back after the change
    EXPECT_TRUE(P.Checked("CheckBoxTextConture"));
  }
}

TEST(FrameEditTitlePages, PicturePageBothWays) {
  TWatchdog Dog(180);
  TPages P(QStringLiteral("pages-picture"));
  auto* Pic = dynamic_cast<TPlxLayerPicture*>(P.Layer(2));
  ASSERT_NE(Pic, nullptr);
  Pic->SetProp(true);
  // A picture's outline is an effect among its effects, where shapes and texts have a stroke; it
  // must therefore be looked up by type.
  Pic->Effects()->FindIs<TPlxEffectConture>()->SetEnable(true);
  Pic->Effects()->FindIs<TPlxEffectConture>()->SetColor(Color32(40, 50, 60));
  Pic->Image()->SetMaskFileName(QStringLiteral("Resources/Masks/none.png"));
  // As on the shape page, the record and the layer get the same value before the text is taken, so
  // that selecting the picture does not count as a change.
  LayerAnimRec(Pic)->Transparent = 0.6f;
  Pic->SetTransparent(0.6f);  // what choosing the layer sets
  const QString Before = P.DocumentText();
  P.Select(Pic);
  EXPECT_EQ(P.F->PageControlEditor->currentWidget(), P.F->TabSheetImage);
  EXPECT_EQ(P.Bar("TrackBarImageAlpha")->Position(), 60);
  EXPECT_EQ(P.C<QLabel>("LabelImageAlpha")->text(), QStringLiteral("60 %"));
  EXPECT_TRUE(P.Checked("CheckBoxProp2"));
  EXPECT_TRUE(P.Checked("CheckBoxImageConture"));
  EXPECT_FALSE(P.Checked("CheckBoxImageShadow"));
  EXPECT_EQ(P.F->SwatchColor("ShapeImageConture"), Win(40, 50, 60));
  EXPECT_EQ(P.C<QLineEdit>("EditClipartMask")->text(), QStringLiteral("Resources/Masks/none.png"));
  EXPECT_EQ(P.DocumentText(), Before);
  // Controls into the layer.
  P.Move("TrackBarImageAlpha", 20);
  EXPECT_NEAR(Pic->Transparent(), 0.2, 1e-6);
  EXPECT_NEAR(LayerAnimRec(Pic)->Transparent, 0.2, 1e-6);
  P.Click("CheckBoxImageShadow");
  EXPECT_TRUE(Pic->Effects()->FindIs<TPlxEffectShadow>()->Enable());
  P.Click("CheckBoxProp2");
  EXPECT_FALSE(Pic->Prop());
  P.PickColour("ShapeImageConture", QColor(200, 10, 20));
  EXPECT_EQ(Pic->Effects()->FindIs<TPlxEffectConture>()->Color(), Color32(200, 10, 20));
  // Without a picture layer the page rests.
  P.Select(P.Layer(3));
  P.F->SettingsImageToPanel();
  EXPECT_EQ(P.Bar("TrackBarImageAlpha")->Position(), 100);
  EXPECT_FALSE(P.Checked("CheckBoxImageConture"));
  EXPECT_EQ(P.F->SwatchColor("ShapeImageConture"), 0u);
}

TEST(FrameEditTitlePages, MaskBoxWithoutAMaskOpensTheGallery) {
  TWatchdog Dog(180);
  TPages P(QStringLiteral("pages-mask"));
  auto* Pic = dynamic_cast<TPlxLayerPicture*>(P.Layer(2));
  P.Select(Pic);
  // The box asks for a mask only when none is named, so the field is emptied before the click.
  // Cancelling must then undo the check and leave the mask unapplied.
  P.C<QLineEdit>("EditClipartMask")->clear();
  P.ClickWithGallery("CheckBoxClipartMask", QString());
  EXPECT_FALSE(P.Checked("CheckBoxClipartMask"));
  EXPECT_FALSE(Pic->Image()->MaskApply());
  // A mask chosen in the gallery is applied and checks the box.
  const QString Mask = P.Fixture.Folder + QStringLiteral("mask.png");
  // A real picture file is written, so that the chosen name leads to something that can be loaded.
  QImage(8, 8, QImage::Format_ARGB32).save(Mask);
  P.ClickWithGallery("ButtonClipartMask", Mask);
  EXPECT_TRUE(P.Checked("CheckBoxClipartMask"));
  EXPECT_EQ(Pic->Image()->MaskFileName(), Mask);
  EXPECT_TRUE(Pic->Image()->MaskApply());
}

TEST(FrameEditTitlePages, BackgroundPageFillAndWriteBack) {
  TWatchdog Dog(180);
  TPages P(QStringLiteral("pages-background"));
  TPlxPage* Page = P.Page();
  // The colours and the data are emptied to make the fill supply its defaults. Unlike the layer
  // pages, filling the background page does write: it completes what the title's page lacks, here
  // two gradient colours and the two lines of data.
  Page->Fill()->Gradient()->SetColors({});
  Page->Data.clear();
  P.F->SettingsBkgndToPanel();
  const TArrayOfColor32 Colors = Page->Fill()->Gradient()->Colors();
  ASSERT_EQ(Colors.size(), 2u);
  EXPECT_EQ(Colors[0], Color32(255, 200, 15));
  EXPECT_EQ(Colors[1], Color32(255, 240, 0));
  EXPECT_EQ(TPlxText::SplitLines(Page->Data), (QStringList{QStringLiteral("(Нет музыки)"), QStringLiteral("1")}));
  EXPECT_FLOAT_EQ(Page->Fill()->Texture()->Scale(), 0.1f);
  EXPECT_TRUE(P.Checked("ButtonBgSolid"));
  EXPECT_EQ(P.F->SwatchColor("ShapeBgSolid"), WinColor(0xFF1B2A4A));
  EXPECT_EQ(P.F->SwatchColor("ShapeBgGradient2"), Win(255, 240, 0));
  // A page with one colour gains only the second; a text of one line gains "1".
  Page->Fill()->Gradient()->SetColors({Color32(1, 2, 3)});
  Page->Data = QStringLiteral("music.mp3");
  P.F->SettingsBkgndToPanel();
  EXPECT_EQ(Page->Fill()->Gradient()->Colors(), (TArrayOfColor32{Color32(1, 2, 3), Color32(255, 240, 0)}));
  EXPECT_EQ(TPlxText::SplitLines(Page->Data), (QStringList{QStringLiteral("music.mp3"), QStringLiteral("1")}));
  // The controls into the page's fill.
  P.F->PageControlEditor->setCurrentWidget(P.F->TabSheetBackground);
  QApplication::processEvents();
  P.Click("ButtonBgGradient");
  EXPECT_EQ(Page->Fill()->Mode(), fm_Gradient);
  // The handlers follow the list's index: the gradient list uses the enum's own numbers, and index
  // 2 of the picture list is the fit mode.
  P.C<QComboBox>("ComboBoxBgGradient")->setCurrentIndex(int(gsRadialT));
  EXPECT_EQ(Page->Fill()->Gradient()->Style(), gsRadialT);
  P.C<QComboBox>("ComboBoxBgPicture")->setCurrentIndex(2);
  EXPECT_EQ(Page->Fill()->Picture()->Mode(), pm_Fit);
  P.PickColour("ShapeBgGradient1", QColor(12, 34, 56));
  EXPECT_EQ(Page->Fill()->Gradient()->Colors()[0], Color32(12, 34, 56));
  // The colour swatch answers only while "Цвет" is chosen.
  EXPECT_FALSE(P.C<QWidget>("ShapeBgSolid")->isEnabled());
  P.Click("ButtonBgSolid");
  EXPECT_EQ(Page->Fill()->Mode(), fm_Solid);
  EXPECT_TRUE(P.C<QWidget>("ShapeBgSolid")->isEnabled());
  P.PickColour("ShapeBgSolid", QColor(90, 80, 70));
  EXPECT_EQ(Page->Fill()->Solid(), Color32(90, 80, 70));
  P.PickColour("ShapeBgSolid", QColor());  // cancelled: nothing changes
  EXPECT_EQ(Page->Fill()->Solid(), Color32(90, 80, 70));
}

TEST(FrameEditTitlePages, ShapeSwatches) {
  TWatchdog Dog(180);
  TPages P(QStringLiteral("pages-swatches"));
  auto* S = dynamic_cast<TPlxLayerShape*>(P.Layer(3));
  // Shadow and outline are off before the layer is selected, so their boxes start unchecked and a
  // colour choice has something to switch on.
  S->Effects()->FindIs<TPlxEffectShadow>()->SetEnable(false);
  S->Stroke()->SetEnable(false);
  P.Select(S);
  ASSERT_FALSE(P.Checked("CheckBoxShapeShadow"));
  // Read fetches the colour from the layer when it is called, after the dialog has closed.
  struct Row {
    const char* Swatch;
    QColor Colour;
    std::function<TColor32()> Read;
    const char* Box;  // checked by the choice, or null
  };
  const Row Rows[] = {
      {"ShapeShapeSolid", QColor(10, 200, 30), [&] { return S->Fill()->Solid(); }, nullptr},
      {"ShapeShapeShadow", QColor(5, 6, 7), [&] { return S->Effects()->FindIs<TPlxEffectShadow>()->Color(); },
       "CheckBoxShapeShadow"},
      {"ShapeShapeConture", QColor(70, 80, 90), [&] { return S->Stroke()->Solid(); }, "CheckBoxShapeConture"},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Swatch);
    // The choice must arrive in both places, in the layer as a Color32 and on the swatch in the
    // form Win builds.
    P.PickColour(R.Swatch, R.Colour);
    EXPECT_EQ(R.Read(), Color32(R.Colour.red(), R.Colour.green(), R.Colour.blue()));
    EXPECT_EQ(P.F->SwatchColor(R.Swatch), Win(R.Colour.red(), R.Colour.green(), R.Colour.blue()));
    if (R.Box) {
      EXPECT_TRUE(P.Checked(R.Box));
    }
  }
  EXPECT_TRUE(S->Effects()->FindIs<TPlxEffectShadow>()->Enable());
  EXPECT_TRUE(S->Stroke()->Enable());
  // Gradient swatches while the gradient is chosen.
  P.Click("RadioButtonShapeGradient");
  P.PickColour("ShapeShapeGradient2", QColor(1, 1, 250));
  EXPECT_EQ(S->Fill()->Gradient()->Colors().at(1), Color32(1, 1, 250));
  // A cancelled dialog changes nothing.
  P.PickColour("ShapeShapeConture", QColor());
  EXPECT_EQ(S->Stroke()->Solid(), Color32(70, 80, 90));
}

TEST(FrameEditTitlePages, TextureWithoutATextureGoesBackWhenCancelled) {
  TWatchdog Dog(180);
  TPages P(QStringLiteral("pages-texture"));
  auto* S = dynamic_cast<TPlxLayerShape*>(P.Layer(3));
  // Before is the fill type to start from, Back the button that must be checked again after the
  // gallery is cancelled.
  struct Row {
    TPlxFillMode Before;
    const char* Back;
  };
  const Row Rows[] = {{fm_Gradient, "RadioButtonShapeGradient"}, {fm_Solid, "RadioButtonShapeSolid"}};
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Back);
    S->Fill()->SetMode(R.Before);
    // With an empty file name the texture type has nothing to show, which is what makes the click
    // open the gallery. It is cleared before the selection so that the page is filled without a
    // texture.
    S->Fill()->Texture()->SetFileName(QString());
    P.Select(S);
    P.ClickWithGallery("RadioButtonShapeTexture", QString());
    EXPECT_TRUE(P.Checked(R.Back));
    EXPECT_FALSE(P.Checked("RadioButtonShapeTexture"));
    EXPECT_EQ(S->Fill()->Mode(), R.Before);
  }
  // A texture chosen is applied.
  const QString Tex = P.Fixture.Folder + QStringLiteral("texture.png");
  QImage(8, 8, QImage::Format_ARGB32).save(Tex);
  // The layer is still without a texture after the loop, so the same click opens the gallery
  // again; this time the answer must change both the fill type and the file field.
  P.ClickWithGallery("RadioButtonShapeTexture", Tex);
  EXPECT_EQ(S->Fill()->Mode(), fm_Texture);
  EXPECT_EQ(P.C<QLineEdit>("EditShapeTexture")->text(), Tex);
}

// The text page's fill controls reach the text layer: the swatches, the fill types (a texture type
// cancelled in the gallery goes back), the gradient style, the texture button, and a released bar.
TEST(FrameEditTitlePages, TextFillControls) {
  TWatchdog Dog(180);
  TPages P(QStringLiteral("pages-text-fill"));
  auto* T = dynamic_cast<TPlxLayerText*>(P.Layer(0));
  ASSERT_TRUE(T);
  T->Fill()->SetMode(fm_Solid);
  T->Fill()->Texture()->SetFileName(QString());
  P.Select(T);
  // The text page has sub-pages of its own, and the fill controls lie on the options one. It must
  // be shown and laid out before the clicks can reach them.
  P.C<QStackedWidget>("PageControlText")->setCurrentWidget(P.C<QWidget>("TabSheetTextOptions"));
  QApplication::processEvents();

  P.PickColour("ShapeTextSolid", QColor(10, 200, 30));
  EXPECT_EQ(T->Fill()->Mode(), fm_Solid);
  EXPECT_EQ(T->Fill()->Solid(), Color32(10, 200, 30));
  EXPECT_EQ(P.F->SwatchColor("ShapeTextSolid"), Win(10, 200, 30));

  P.Click("RadioButtonTextGradient");
  EXPECT_EQ(T->Fill()->Mode(), fm_Gradient);
  P.PickColour("ShapeTextGradient2", QColor(1, 1, 250));
  ASSERT_GE(T->Fill()->Gradient()->Colors().size(), 2u);
  EXPECT_EQ(T->Fill()->Gradient()->Colors().at(1), Color32(1, 1, 250));
  P.C<QComboBox>("ComboBoxTextGradientStyle")->setCurrentIndex(int(gsButterfly));
  EXPECT_EQ(T->Fill()->Gradient()->Style(), gsButterfly);

  // "Текстура" without a texture, the gallery cancelled: back to the gradient.
  P.ClickWithGallery("RadioButtonTextTexture", QString());
  EXPECT_TRUE(P.Checked("RadioButtonTextGradient"));
  EXPECT_FALSE(P.Checked("RadioButtonTextTexture"));
  EXPECT_EQ(T->Fill()->Mode(), fm_Gradient);
  // Two files are needed: the first is chosen through the fill type, the second through the button
  // while a texture is already set, and only a different name shows that the button replaced it.
  const QString Tex = P.Fixture.Folder + QStringLiteral("text-texture.png");
  const QString Tex2 = P.Fixture.Folder + QStringLiteral("text-texture-2.png");
  QImage(8, 8, QImage::Format_ARGB32).save(Tex);
  QImage(8, 8, QImage::Format_ARGB32).save(Tex2);
  P.ClickWithGallery("RadioButtonTextTexture", Tex);
  EXPECT_EQ(T->Fill()->Mode(), fm_Texture);
  EXPECT_EQ(T->Fill()->Texture()->FileName(), Tex);
  P.ClickWithGallery("ButtonTextTexture", Tex2);
  EXPECT_EQ(T->Fill()->Texture()->FileName(), Tex2);

  // A text bar released writes the page back.
  TPosbar* Alpha = P.Bar("TrackBarTextAlpha");
  // This bar is tested through its mouse release and not the end of a move as in Move. Setting the
  // position comes first because the handler reads it from the bar: 40 becomes 0.4.
  Alpha->SetPosition(40);
  ASSERT_TRUE(Alpha->OnMouseUp);
  Alpha->OnMouseUp(Alpha, mbLeft, TShiftState(), 0, 0);
  EXPECT_NEAR(T->Transparent(), 0.4f, 1e-6);
}

TEST(FrameEditTitlePages, DurationFieldsTakeTheSpanBeforeTheTimes) {
  TPages P(QStringLiteral("pages-durations"));
  auto* Short = P.Layer(3);
  auto* Long = AddShape<TPlxLayerShapeStar>(P, TFloatRect(10, 10, 110, 110));
  P.Select(Long);  // gives it a record
  TTitleLayerRec* RS = LayerAnimRec(Short);
  // The times are in milliseconds and the fields in seconds. The short layer spans 3000 - 1000, a
  // limit of 2.0; the long one spans 5000, a limit of 5.0, with an entry time of 3.
  RS->CutBegin = 1000;
  RS->CutEnd = 3000;
  TTitleLayerRec* RL = LayerAnimRec(Long);
  RL->CutBegin = 0;
  RL->CutEnd = 5000;
  RL->TimeIn = 3000;
  // The short layer is shown first to leave the field's limit at 2.0. If the long layer's 3 were
  // then put in before the limit was raised to 5.0, it would be cut to 2, and that is why the
  // record is checked last.
  P.Select(Short);
  EXPECT_DOUBLE_EQ(P.C<TsVxDecimalSpinEdit>("DecimalSpinEditShapeAnimTimeIn")->MaxValue(), 2.0);
  P.Select(Long);
  auto* In = P.C<TsVxDecimalSpinEdit>("DecimalSpinEditShapeAnimTimeIn");
  // The separator is taken from the format settings, so the check holds under a comma or a point.
  EXPECT_EQ(In->Text(), QStringLiteral("3") + DecimalSeparator() + QStringLiteral("00 сек."));
  EXPECT_DOUBLE_EQ(In->MaxValue(), 5.0);
  EXPECT_EQ(RL->TimeIn, 3000);
}

TEST(FrameEditTitlePages, AnimationSetsTheBoxesDoNotOfferShowNone) {
  TPages P(QStringLiteral("pages-sets"));
  auto* Pic = P.Layer(2);
  P.Select(P.Layer(3));
  TTitleLayerRec* R = LayerAnimRec(Pic);
  struct Row {
    TLayerAnimation In;
    int Index;
  };
  // Only a set the list offers gets its own index, as the roll from the left does with 3. A
  // combination of two animations, or a single one this list lacks, shows as index 0.
  const Row Rows[] = {{LayerAnimationBit(atRollInLeft), 3},
                      {TLayerAnimation(LayerAnimationBit(atArrival) | LayerAnimationBit(atZoomIn)), 0},
                      {LayerAnimationBit(atCharByCharIn), 0}};
  for (const Row& Rw : Rows) {
    R->AnimationIn = Rw.In;
    P.Select(Pic);
    EXPECT_EQ(P.C<QComboBox>("ComboBoxImageAnimationIn")->currentIndex(), Rw.Index);
    // The picture is left again so that the next pass changes its record while another layer is
    // active and then fills the page anew.
    P.Select(P.Layer(3));
  }
}

TEST(FrameEditTitlePages, DeleteRemovesEverySelectedLayer) {
  TPages P(QStringLiteral("pages-delete"));
  const int Before = P.Page()->Layers()->Count();
  TPlxView* V = P.F->ProjectViewMenu->View();
  V->UnSelectLayer(false);
  // Passing true adds to the selection where Select passes false, so three layers are selected
  // together.
  V->SelectLayer(P.Layer(1), true);
  V->SelectLayer(P.Layer(2), true);
  V->SelectLayer(P.Layer(3), true);
  ASSERT_EQ(V->GetActiveLayerCount(), 3);
  // The active-layer handler was not run for this selection, so the page with the button is
  // brought up by hand.
  P.F->PageControlEditor->setCurrentWidget(P.F->TabSheetShape);
  P.Click("ButtonDeleteShape");
  // One click on the shape page's button must remove the whole selection, the picture and the
  // other layer included, and leave neither a selection nor the deleting flag behind.
  EXPECT_EQ(P.Page()->Layers()->Count(), Before - 3);
  EXPECT_EQ(V->GetActiveLayerCount(), 0);
  EXPECT_FALSE(P.F->FDeletingLayer);
}

TEST(FrameEditTitlePages, WheelScrollsThePageUnlessAFieldKeepsIt) {
  TPages P(QStringLiteral("pages-wheel"));
  // The window is made low so that the page is taller than its view; without a range to scroll the
  // steps of 10 below could not be seen.
  P.F->resize(1000, 300);
  P.Select(P.Layer(3));
  QApplication::processEvents();
  auto* Scroll = P.C<QScrollArea>("ScrollBoxShape");
  QScrollBar* Bar = Scroll->verticalScrollBar();
  ASSERT_GT(Bar->maximum(), 20);
  Bar->setValue(0);
  // The focus goes to the form itself, as a focused list would keep the wheel.
  P.F->setFocus();
  // Sends one wheel event straight to the page's viewport, whatever the real mouse does. The delta
  // is 120 for a notch, negative downwards.
  auto Wheel = [&](int Delta) {
    QWheelEvent E(QPointF(20, 20), Scroll->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, Delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Scroll->viewport(), &E);
  };
  // A notch moves the page by 10, so one down and one up end where they began.
  Wheel(-120);
  EXPECT_EQ(Bar->value(), 10);
  Wheel(120);
  EXPECT_EQ(Bar->value(), 0);
  // A focused list keeps the wheel for itself.
  auto* Combo = P.C<QComboBox>("ComboBoxShapeAnimationIn");
  ASSERT_TRUE(Combo->isEnabled());
  // The list starts at its first entry so that a notch down has an entry to move to; its index
  // must go to 1 while the page stays at 0.
  Combo->setCurrentIndex(0);
  Combo->setFocus();
  Wheel(-120);
  EXPECT_EQ(Bar->value(), 0);
  EXPECT_EQ(Combo->currentIndex(), 1);
  // Another page shown: the shape page's wheel does nothing.
  P.F->setFocus();
  P.F->PageControlEditor->setCurrentWidget(P.F->TabSheetBackground);
  EXPECT_FALSE(P.F->ScrollBoxShapeMouseWheel(-120));
}

TEST(FrameEditTitlePages, CanvasDoubleClickFocusesThePage) {
  TPages P(QStringLiteral("pages-dblclick"));
  struct Row {
    int Layer;
    QTimer* Timer;
  };
  const Row Rows[] = {{0, P.F->TimerScrollBoxPageTextSetFocus}, {3, P.F->TimerScrollBoxPageShapeSetFocus}};
  for (const Row& R : Rows) {
    P.Select(P.Layer(R.Layer));
    // Both timers are stopped first, since selecting a layer may have started them. A running
    // timer then proves that the double click asked for the focus; the events are not processed in
    // between, so it cannot have fired yet.
    P.F->TimerScrollBoxPageTextSetFocus->stop();
    P.F->TimerScrollBoxPageShapeSetFocus->stop();
    P.F->ProjectViewMenuDblClick();
    EXPECT_TRUE(R.Timer->isActive());
  }
  // A release over free space with nothing selected focuses the page shown.
  P.F->DeselectLayers();
  P.F->PageControlEditor->setCurrentWidget(P.F->TabSheetShape);
  P.F->TimerScrollBoxPageShapeSetFocus->stop();
  P.F->ProjectViewMenuMouseUp();
  EXPECT_TRUE(P.F->TimerScrollBoxPageShapeSetFocus->isActive());
}

}  // namespace

namespace {

TEST(FrameEditTitlePages, BackgroundPictureThatIsNoPictureIsToldAndChangesNothing) {
  TWatchdog Dog(180);
  TPages P(QStringLiteral("pages-bg-picture"));
  TPlxPage* Page = P.Page();
  const QString Good = P.Fixture.Folder + QStringLiteral("fixture-picture.png");
  const QString Bad = P.Fixture.Folder + QStringLiteral("notes.png");
  // The name ends in .png but the content is plain text, so the file exists and only fails when it
  // is read as a picture.
  WriteTestFile(Bad, QByteArray("not a picture at all"));
  P.F->PageControlEditor->setCurrentWidget(P.F->TabSheetBackground);
  P.Click("ButtonBgPicture");
  // "Выбрать..." opens the picture dialog with its filter; a cancel changes nothing.
  {
    QString Filter;
    // The script takes the dialog the click opens, keeps its filters and cancels it. Should
    // another kind of dialog come up, Filter stays empty and the check below fails.
    TModalScript Script({[&Filter](QWidget* W) {
      if (auto* D = qobject_cast<QFileDialog*>(W)) Filter = D->nameFilters().join(QLatin1Char('|'));
      static_cast<QDialog*>(W)->reject();
    }});
    P.Click("ButtonBgSelectPicture");
    EXPECT_EQ(Script.Seen(), 1);
    EXPECT_TRUE(Filter.startsWith(QStringLiteral("Все изображения и фото (*.jpg *.jpeg"))) << Filter.toStdString();
  }
  // The picture is loaded by a direct call, past the dialog. The fixture's picture is 160 wide,
  // and that width later tells that it is still the one in place.
  P.F->BgPictureLoad(Good);
  ASSERT_NE(Page->Fill()->Picture()->Bitmap(), nullptr);
  EXPECT_EQ(Page->Fill()->Picture()->Bitmap()->Width(), 160);
  for (const QString& File : {Bad, P.Fixture.Folder + QStringLiteral("missing.png")}) {
    SCOPED_TRACE(File.toStdString());
    // The script answers the message box and keeps its text. It is made anew for each file, so
    // exactly one message is expected for the unreadable file and one for the missing file.
    TModalScript Script({TModalScript::CloseBox()});
    P.F->BgPictureLoad(File);
    ASSERT_EQ(Script.Texts.size(), 1);
    EXPECT_FALSE(Script.Texts[0].isEmpty());
    // The picture chosen before stays.
    EXPECT_EQ(Page->Fill()->Picture()->Bitmap()->Width(), 160);
  }
}

TEST(FrameEditTitlePages, TextOutlineAndShadowSwatches) {
  TWatchdog Dog(180);
  TPages P(QStringLiteral("pages-text-swatches"));
  auto* T = dynamic_cast<TPlxLayerText*>(P.Layer(0));
  P.Select(T);
  struct Row {
    const char* Swatch;
    const char* Box;
    std::function<TColor32()> Read;
  };
  const Row Rows[] = {
      {"ShapeTextConture", "CheckBoxTextConture", [&] { return T->Stroke()->Solid(); }},
      {"ShapeTextShadow", "CheckBoxTextShadow", [&] { return T->Effects()->FindIs<TPlxEffectShadow>()->Color(); }},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Swatch);
    // The box is cleared before each choice, so finding it checked afterwards shows that picking a
    // colour switched the effect on.
    P.C<QAbstractButton>(R.Box)->setChecked(false);
    P.PickColour(R.Swatch, QColor(33, 66, 99));
    EXPECT_EQ(R.Read(), Color32(33, 66, 99));
    EXPECT_EQ(P.F->SwatchColor(R.Swatch), Win(33, 66, 99));
    EXPECT_TRUE(P.Checked(R.Box));
  }
}

TEST(FrameEditTitlePages, SwatchEdgeCases) {
  TWatchdog Dog(180);
  TPages P(QStringLiteral("pages-swatch-edges"));
  auto* S = dynamic_cast<TPlxLayerShape*>(P.Layer(3));
  S->Fill()->SetMode(fm_Solid);
  S->Fill()->SetSolid(Color32(50, 60, 70));
  P.Select(S);
  // The colour the swatch already shows, on a layer of that colour: nothing is written.
  const QString Before = P.DocumentText();
  P.PickColour("ShapeShapeSolid", QColor(50, 60, 70));
  EXPECT_EQ(P.DocumentText(), Before);
  // The same colour on a layer that lost it: the page is passed again.
  S->Fill()->SetSolid(Color32(1, 1, 1));
  P.PickColour("ShapeShapeSolid", QColor(50, 60, 70));
  EXPECT_EQ(S->Fill()->Solid(), Color32(50, 60, 70));
  // The outline swatch hands the focus back to the page even when cancelled.
  P.F->TimerScrollBoxPageShapeSetFocus->stop();
  P.PickColour("ShapeShapeConture", QColor());
  EXPECT_TRUE(P.F->TimerScrollBoxPageShapeSetFocus->isActive());
  // The mask already set, chosen again, changes nothing.
  auto* Pic = dynamic_cast<TPlxLayerPicture*>(P.Layer(2));
  const QString Mask = P.Fixture.Folder + QStringLiteral("mask.png");
  QImage(8, 8, QImage::Format_ARGB32).save(Mask);
  Pic->Image()->SetMaskFileName(Mask);
  // The mask is named but switched off. A new mask chosen in the gallery is applied and checks the
  // box, so a box still unchecked shows that the same file was not taken as a new choice.
  Pic->Image()->SetMaskApply(false);
  P.Select(Pic);
  const QString WithMask = P.DocumentText();
  P.ClickWithGallery("ButtonClipartMask", Mask);
  EXPECT_FALSE(P.Checked("CheckBoxClipartMask"));
  EXPECT_EQ(P.DocumentText(), WithMask);
}

TEST(FrameEditTitlePages, WheelOverTheTextOptions) {
  TPages P(QStringLiteral("pages-text-wheel"));
  P.F->resize(1000, 300);
  P.Select(P.Layer(0));
  auto* Stack = P.C<QStackedWidget>("PageControlText");
  Stack->setCurrentWidget(P.C<QWidget>("TabSheetTextOptions"));
  QApplication::processEvents();
  QScrollBar* Bar = P.C<QScrollArea>("ScrollBoxPageText")->verticalScrollBar();
  ASSERT_GT(Bar->maximum(), 20);
  // The bar starts in the middle of its range, so a notch up has room to move: 30 becomes 20, and
  // true tells that the handler used the wheel.
  Bar->setValue(30);
  P.F->setFocus();
  EXPECT_TRUE(P.F->ScrollBoxPageTextMouseWheel(120));
  EXPECT_EQ(Bar->value(), 20);
  // On the style sub-page the browser takes the focus and scrolls itself.
  Stack->setCurrentWidget(P.C<QWidget>("BrowserTextStyles"));
  EXPECT_FALSE(P.F->ScrollBoxPageTextMouseWheel(-120));
  // The window's own focus widget is asked, because the application's one is null while no window
  // of the test is active.
  EXPECT_EQ(P.F->window()->focusWidget(), P.C<QWidget>("BrowserTextStyles"));
}

}  // namespace
