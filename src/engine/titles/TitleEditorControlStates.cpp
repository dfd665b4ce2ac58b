// The title editor's control states.
#include "engine/titles/TitleEditorControlStates.h"

#include <initializer_list>

// The same words are the name parts given to AnimationBlock, so they must match the spelling
// inside the control names.
const char* const TitleLayerPageNames[3] = {"Text", "Image", "Shape"};

namespace {

// Enabled and Visible are tri-state: 0 or 1 is written, and -1 leaves the field as it was. That
// lets several passes fill in one control, for example one enabling it and a later one showing it.
void Set(TTitleEditorControlStates& S, const QString& Name, int Enabled, int Visible = -1) {
  TOverlayControlState& C = S.Controls[Name];
  if (Enabled >= 0) C.Enabled = int8_t(Enabled);
  if (Visible >= 0) C.Visible = int8_t(Visible);
}
void Set(TTitleEditorControlStates& S, const char* Name, int Enabled, int Visible = -1) {
  Set(S, QString::fromLatin1(Name), Enabled, Visible);
}
void Enable(TTitleEditorControlStates& S, std::initializer_list<const char*> Names, bool E) {
  // Touches only the enabled state; visibility stays for the block functions to decide.
  for (const char* N : Names) Set(S, N, E ? 1 : 0);
}

bool OneOf(int32_t V, std::initializer_list<int32_t> L) {
  for (int32_t X : L)
    if (X == V) return true;
  return false;
}

// The animation block of one layer page.
void AnimationBlock(TTitleEditorControlStates& S, const QString& P, bool PageEnabled, bool HasRec, int32_t InIndex,
                    int32_t OutIndex, bool TextPage) {
  // Without a record there is no movement to edit, so even the active page keeps its animation
  // boxes disabled.
  const bool InCombo = PageEnabled && HasRec;
  Set(S, QStringLiteral("ComboBox") + P + QStringLiteral("AnimationIn"), InCombo);
  // The time is editable only once a movement is chosen; index 0 keeps it disabled.
  Set(S, QStringLiteral("DecimalSpinEdit") + P + QStringLiteral("AnimTimeIn"), InCombo && InIndex > 0);
  // Entrances 6, 7 and 12 disable the exit choice together with its time, whatever OutIndex holds.
  // With InIndex 6 and OutIndex 3, both exit controls are off.
  const bool OutCombo = InCombo && !OneOf(InIndex, {6, 7, 12});
  Set(S, QStringLiteral("ComboBox") + P + QStringLiteral("AnimationOut"), OutCombo);
  Set(S, QStringLiteral("DecimalSpinEdit") + P + QStringLiteral("AnimTimeOut"), OutCombo && OutIndex > 0);
  // The typewriter entrance of the text page shows no sub-row.
  const bool Typewriter = TextPage && InIndex == 14;
  // Row visibility follows the chosen indexes alone, not PageEnabled or HasRec. Entrances 6, 7 and
  // 12 show just this row, 1 to 5 and 8 just the type-in row below, and 9, 10, 11 and 13 show
  // both.
  const bool DirRow = !Typewriter && OneOf(InIndex, {6, 7, 9, 10, 11, 12, 13});
  Set(S, QStringLiteral("Panel") + P + QStringLiteral("RunLineDirection"), -1, DirRow);
  // The lists inside get a visibility only while their row is shown, and then exactly one of the
  // four is visible: index 13 picks the corner list, 9 the draw direction. For a hidden row they
  // are left unset.
  if (DirRow) {
    Set(S, P + QStringLiteral("RunLineHorizDirection"), -1, InIndex == 6);
    Set(S, P + QStringLiteral("RunLineVertDirection"), -1, InIndex == 7);
    Set(S, P + QStringLiteral("TypeDrawDirection"), -1, OneOf(InIndex, {9, 10, 11}));
    Set(S, P + QStringLiteral("StartCornerDirection"), -1, OneOf(InIndex, {12, 13}));
  }
  Set(S, QStringLiteral("Panel") + P + QStringLiteral("TypeInDirection"), -1,
      !Typewriter && OneOf(InIndex, {1, 2, 3, 4, 5, 8, 9, 10, 11, 13}));
  const bool EraseRow = OneOf(OutIndex, {7, 8, 9, 10});
  Set(S, QStringLiteral("Panel") + P + QStringLiteral("TypeEraseDirection"), -1, EraseRow);
  // The two lists share the row and exclude each other: exit 10 shows the corner list, while 7, 8
  // and 9 show the erase direction.
  if (EraseRow) {
    Set(S, P + QStringLiteral("MoveToCornerDirection"), -1, OutIndex == 10);
    Set(S, P + QStringLiteral("TypeEraseDirection"), -1, OutIndex != 10);
  }
  // Covers the erase exits too, so exits 7 to 10 show both this row and the one above.
  Set(S, QStringLiteral("Panel") + P + QStringLiteral("TypeOutDirection"), -1, OutIndex >= 1 && OutIndex <= 10);
}

// The fill rows of the text and shape pages: the swatch and pipette by the solid choice, the
// gradient's controls and the texture button shown by theirs.
void FillRows(TTitleEditorControlStates& S, const char* Kind, bool Page, bool Solid, bool Gradient, bool Texture) {
  // Builds the control name around Kind: "Shape" and "Solid" give "ShapeTextSolid" for the text
  // page and "ShapeShapeSolid" for the shape page. A control named otherwise would not be reached.
  auto N = [&](const char* Pre, const char* Post) { return QString::fromLatin1(Pre) + QLatin1String(Kind) + QLatin1String(Post); };
  // The swatch and the pipette are only enabled or disabled and stay out of the page lists passed
  // to Enable, so this is the one place that sets them.
  Set(S, N("Shape", "Solid"), Page && Solid);
  Set(S, N("ButtonPipette", "Solid"), Page && Solid);
  // These and the texture button are shown or hidden here, while their enabled state comes from
  // the page's own list. An inactive page hides them whatever its fill choice.
  for (const QString& Name : {N("Shape", "Gradient1"), N("Shape", "Gradient2"), N("ComboBox", "GradientStyle")})
    Set(S, Name, -1, Page && Gradient);
  Set(S, N("Button", "Texture"), -1, Page && Texture);
}

}  // namespace

// Works out the states from In alone and touches no control, so equal input gives equal states. At
// most one of the three layer pages is active, but all three are computed on each call, so the
// pages that are not active are explicitly disabled.
TTitleEditorControlStates ComputeTitleEditorControlStates(const TTitleEditorControlsIn& In) {
  TTitleEditorControlStates S;
  // Background page.
  Set(S, "ShapeBgSolid", In.BgSolid);
  Enable(S, {"ShapeBgGradient1", "ShapeBgGradient2", "ComboBoxBgGradient", "LabelBgGradient"}, In.BgGradient);
  Set(S, "ButtonBgSelectTexture", In.BgTexture);
  Enable(S, {"ButtonBgSelectPicture", "ComboBoxBgPicture", "LabelBgPicture"}, In.BgPicture);

  // Layer time row.
  const bool Any = In.Active != takNone;
  Enable(S, {"CutEdit", "CutBeginButton", "CutEndButton", "ButtonUpLeft", "ButtonDownLeft", "ButtonUpRight",
             "ButtonDownRight", "LabelCutCaption"},
         Any);
  S.CutMode = Any;

  // Text page.
  const bool T = In.Active == takText;
  // The direction lists are enabled with the page as a whole; whether they can be seen is decided
  // separately by AnimationBlock. A new control of this page belongs in this list, or its enabled
  // state is not set.
  Enable(S, {"MemoText", "ComboBoxFonts", "ButtonFontStyle1", "ButtonFontStyle2", "ButtonFontAlign1",
             "ButtonFontAlign2", "ButtonFontAlign3", "RadioButtonTextSolid", "RadioButtonTextGradient",
             "RadioButtonTextTexture", "ShapeTextGradient1", "ShapeTextGradient2", "ButtonTextTexture",
             "ComboBoxTextGradientStyle", "CheckBoxTextShadow", "ButtonPipetteTextShadow", "CheckBoxTextConture",
             "ButtonPipetteTextConture", "CheckBoxProp1", "ShapeTextConture", "ShapeTextShadow", "SmoothTextShadow",
             "TransparentTextShadow", "AngleTextShadow", "SizeTextShadow", "ThickTextConture", "ButtonDeleteText",
             "LabelCategoryText2", "TextRunLineVertDirection", "TextRunLineHorizDirection",
             "TextStartCornerDirection", "TextTypeInDirection", "TextTypeOutDirection", "TextTypeDrawDirection",
             "TextTypeEraseDirection", "TextMoveToCornerDirection", "TrackBarTextAlpha"},
         T);
  FillRows(S, "Text", T, In.TextSolid, In.TextGradient, In.TextTexture);
  // Only the active page sets its two alpha values; for the others the defaults of the state
  // structure remain. The picture and shape pages follow the same rule.
  if (T) {
    S.TextAlphaFont = kTitleAlphaFontActive;
    S.TextAlphaBar = kTitleAlphaBarActive;
  }
  // Set whenever the active layer is not a text, including when no layer is active.
  S.ClearTextPage = !T;
  AnimationBlock(S, QStringLiteral("Text"), T, In.HasRec, In.TextIn, In.TextOut, true);

  // Picture page.
  const bool P = In.Active == takPicture;
  Enable(S, {"ButtonDeleteImage", "TrackBarImageAlpha", "CheckBoxImageShadow", "CheckBoxImageConture",
             "ButtonPipetteImageSolid", "ShapeImageConture", "LabelImageCategory1", "CheckBoxProp2",
             "CheckBoxClipartMask", "ButtonClipartMask", "ImageRunLineVertDirection", "ImageRunLineHorizDirection",
             "ImageTypeInDirection", "ImageTypeOutDirection", "ImageTypeDrawDirection", "ImageTypeEraseDirection",
             "ImageMoveToCornerDirection", "ImageStartCornerDirection"},
         P);
  if (P) {
    S.ImageAlphaFont = kTitleAlphaFontActive;
    S.ImageAlphaBar = kTitleAlphaBarActive;
  }
  AnimationBlock(S, QStringLiteral("Image"), P, In.HasRec, In.ImageIn, In.ImageOut, false);

  // Shape page.
  const bool Sh = In.Active == takShape;
  Enable(S, {"ButtonDeleteShape", "TrackBarShapeAlpha", "CheckBoxShapeShadow", "ButtonPipetteShapeShadow",
             "ShapeShapeShadow", "CheckBoxShapeConture", "ButtonPipetteShapeConture", "SmoothShapeShadow",
             "TransparentShapeShadow", "AngleShapeShadow", "SizeShapeShadow", "ShapeShapeConture",
             "LabelShapeTransparent", "CheckBoxProp3", "RadioButtonShapeSolid", "RadioButtonShapeGradient",
             "RadioButtonShapeTexture", "ThickShapeConture", "ShapeShapeGradient1", "ShapeShapeGradient2",
             "ButtonShapeTexture", "ComboBoxShapeGradientStyle", "ShapeRunLineVertDirection",
             "ShapeRunLineHorizDirection", "ShapeTypeInDirection", "ShapeTypeOutDirection", "ShapeTypeDrawDirection",
             "ShapeTypeEraseDirection", "ShapeMoveToCornerDirection", "ShapeStartCornerDirection"},
         Sh);
  FillRows(S, "Shape", Sh, In.ShapeSolid, In.ShapeGradient, In.ShapeTexture);
  const TTitleShapeKind K = In.Shape;
  // The caption heads the option panels below, so its list of kinds has to match theirs: a kind
  // added to one needs adding to the other. For any other kind, neither the caption nor a panel is
  // shown.
  Set(S, "PanelShapeParamsCaption", -1,
      Sh && (K == tskArrow || K == tskRectangle || K == tskStar || K == tskParallelogram || K == tskTrapeze ||
             K == tskArc));
  Set(S, "PanelLayerArrowOptions", -1, Sh && K == tskArrow);
  Set(S, "PanelLayerRectOptions", -1, Sh && K == tskRectangle);
  Set(S, "PanelLayerStarOptions", -1, Sh && K == tskStar);
  Set(S, "PanelLayerParallelogramOptions", -1, Sh && K == tskParallelogram);
  Set(S, "PanelLayerTrapezeOptions", -1, Sh && K == tskTrapeze);
  Set(S, "PanelLayerArcOptions", -1, Sh && K == tskArc);
  // An isosceles trapeze has one slope for both sides, so the second bar is hidden and the caption
  // names no side. Both follow TrapezeIsosceles alone, even while the whole panel is hidden.
  Set(S, "TrackBarLayerTrapezeSlopeRight", -1, !In.TrapezeIsosceles);
  S.TrapezeSlopeCaption = In.TrapezeIsosceles ? QStringLiteral("Скос:") : QStringLiteral("Левый скос:");
  if (Sh) {
    S.ShapeAlphaFont = kTitleAlphaFontActive;
    S.ShapeAlphaBar = kTitleAlphaBarActive;
  }
  AnimationBlock(S, QStringLiteral("Shape"), Sh, In.HasRec, In.ShapeIn, In.ShapeOut, false);

  // Canvas menu.
  const bool Del = T || P || Sh;
  Enable(S, {"ItemDelete", "ItemCut", "ItemCopy"}, Del);
  // Copied layers can be pasted at any time, clipboard text only while the memo has the focus.
  // Text on the clipboard with the focus elsewhere leaves the item disabled. Unlike delete, cut
  // and copy, this needs no active layer.
  Set(S, "ItemPaste", (In.MemoFocused && In.ClipboardText) || In.ClipboardLayers);
  return S;
}
