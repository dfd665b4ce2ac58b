/*
 * Checks the function that turns a snapshot of the title editor (active layer, its record, chosen
 * animations, shape, memo and clipboard) into control states, with no window involved. One test
 * walks a table: each row's input is computed once, then the controls it names are looked up by
 * name and compared for enabled and visible. The other reads the result's direct fields: page
 * clearing, cut mode, bar colours and the slope caption. The inputs are plain values and the tests
 * share no state, so rows can be added or reordered freely.
 */
#include <gtest/gtest.h>

#include "engine/titles/TitleEditorControlStates.h"

namespace {

struct TExpect {
  const char* Name;
  int Enabled;  // -1: not checked
  int Visible;
};

// Most inputs are copies of an earlier one with a single field changed, so a differing expectation
// between two rows points to that field. Changing RunLine or ToCorner therefore also changes the
// rows copied from them.
TEST(TitleEditorControlStates, CasesOfTheEditor) {
  struct Row {
    const char* What;
    TTitleEditorControlsIn In;
    std::vector<TExpect> Expect;
  };
  TTitleEditorControlsIn None;
  TTitleEditorControlsIn TextNoRec;
  TextNoRec.Active = takText;
  TTitleEditorControlsIn RunLine;
  RunLine.Active = takText;
  RunLine.HasRec = true;
  RunLine.TextIn = 6;
  RunLine.TextOut = 3;
  // Keeps RunLine's record and exit and replaces the entrance alone. The exit list is disabled for
  // RunLine but enabled here, which ties that lock to the running line entrance.
  TTitleEditorControlsIn Corner = RunLine;
  Corner.TextIn = 13;
  TTitleEditorControlsIn ToCorner;
  ToCorner.Active = takPicture;
  ToCorner.HasRec = true;
  ToCorner.ImageOut = 10;
  TTitleEditorControlsIn Erase = ToCorner;
  Erase.ImageOut = 7;
  TTitleEditorControlsIn Rhombus;
  Rhombus.Active = takShape;
  Rhombus.Shape = tskRhombus;
  TTitleEditorControlsIn Trapeze;
  Trapeze.Active = takShape;
  Trapeze.Shape = tskTrapeze;
  Trapeze.TrapezeIsosceles = true;
  TTitleEditorControlsIn Typewriter = RunLine;
  Typewriter.TextIn = 14;
  // No layer is active here, as in None, yet ItemPaste is expected enabled: the focused memo and
  // the clipboard text decide it.
  TTitleEditorControlsIn Memo;
  Memo.MemoFocused = true;
  Memo.ClipboardText = true;
  const Row Rows[] = {
      {"no active layer", None,
       {{"MemoText", 0, -1}, {"ButtonDeleteText", 0, -1}, {"ButtonDeleteImage", 0, -1}, {"ButtonDeleteShape", 0, -1},
        {"CutEdit", 0, -1}, {"CutBeginButton", 0, -1}, {"ItemDelete", 0, -1}, {"ItemCut", 0, -1},
        {"ItemCopy", 0, -1}, {"ItemPaste", 0, -1}, {"ComboBoxTextAnimationIn", 0, -1}}},
      {"text layer without a record", TextNoRec,
       {{"MemoText", 1, -1}, {"CutEdit", 1, -1}, {"ComboBoxTextAnimationIn", 0, -1},
        {"ComboBoxTextAnimationOut", 0, -1}, {"DecimalSpinEditTextAnimTimeIn", 0, -1},
        {"DecimalSpinEditTextAnimTimeOut", 0, -1}, {"ItemDelete", 1, -1}}},
      {"running line entrance", RunLine,
       {{"ComboBoxTextAnimationIn", 1, -1}, {"ComboBoxTextAnimationOut", 0, -1},
        {"DecimalSpinEditTextAnimTimeOut", 0, -1}, {"PanelTextRunLineDirection", -1, 1},
        {"TextRunLineHorizDirection", -1, 1}, {"TextRunLineVertDirection", -1, 0}, {"PanelTextTypeInDirection", -1, 0}}},
      {"corner entrance", Corner,
       {{"PanelTextRunLineDirection", -1, 1}, {"TextStartCornerDirection", -1, 1},
        {"TextRunLineHorizDirection", -1, 0}, {"PanelTextTypeInDirection", -1, 1}, {"ComboBoxTextAnimationOut", 1, -1}}},
      {"typewriter shows no entrance sub-row", Typewriter,
       {{"PanelTextRunLineDirection", -1, 0}, {"PanelTextTypeInDirection", -1, 0}}},
      {"exit to a corner", ToCorner,
       {{"ButtonDeleteImage", 1, -1}, {"MemoText", 0, -1}, {"PanelImageTypeEraseDirection", -1, 1},
        {"ImageMoveToCornerDirection", -1, 1}, {"ImageTypeEraseDirection", -1, 0},
        {"DecimalSpinEditImageAnimTimeOut", 1, -1}}},
      {"erase exit", Erase, {{"ImageMoveToCornerDirection", -1, 0}, {"ImageTypeEraseDirection", -1, 1}}},
      {"rhombus: no parameters", Rhombus,
       {{"ButtonDeleteShape", 1, -1}, {"PanelShapeParamsCaption", -1, 0}, {"PanelLayerArrowOptions", -1, 0},
        {"PanelLayerRectOptions", -1, 0}, {"PanelLayerStarOptions", -1, 0}, {"PanelLayerParallelogramOptions", -1, 0},
        {"PanelLayerTrapezeOptions", -1, 0}, {"PanelLayerArcOptions", -1, 0}}},
      {"isosceles trapeze: one slope", Trapeze,
       {{"PanelLayerTrapezeOptions", -1, 1}, {"TrackBarLayerTrapezeSlopeRight", -1, 0}}},
      {"memo focused with text on the clipboard", Memo, {{"ItemPaste", 1, -1}}},
  };
  for (const Row& R : Rows) {
    const TTitleEditorControlStates S = ComputeTitleEditorControlStates(R.In);
    for (const TExpect& E : R.Expect) {
      const TOverlayControlState C = S.State(QString::fromLatin1(E.Name));
      // A negative expectation skips the check, so a row names just the aspects it is about; 0 and
      // 1 compare with the state's flags as false and true.
      if (E.Enabled >= 0) {
        EXPECT_EQ(C.Enabled, E.Enabled) << R.What << ": " << E.Name;
      }
      if (E.Visible >= 0) {
        EXPECT_EQ(C.Visible, E.Visible) << R.What << ": " << E.Name;
      }
    }
  }
}

TEST(TitleEditorControlStates, ColoursCaptionAndPageDefaults) {
  TTitleEditorControlsIn In;
  TTitleEditorControlStates S = ComputeTitleEditorControlStates(In);
  EXPECT_TRUE(S.ClearTextPage);
  EXPECT_FALSE(S.CutMode);
  EXPECT_EQ(S.TextAlphaFont, 0x939393u);
  EXPECT_EQ(S.ShapeAlphaBar, 0xE5E5E5u);
  // The same input is reused with a shape made active. The shape colours change while the text
  // colour keeps its inactive value, so each page is coloured by its own layer kind.
  In.Active = takShape;
  In.Shape = tskTrapeze;
  S = ComputeTitleEditorControlStates(In);
  EXPECT_TRUE(S.CutMode);
  EXPECT_EQ(S.ShapeAlphaFont, 0x212121u);
  EXPECT_EQ(S.ShapeAlphaBar, 0xD6D6D6u);
  EXPECT_EQ(S.TextAlphaFont, 0x939393u);
  EXPECT_EQ(S.TrapezeSlopeCaption, QStringLiteral("Левый скос:"));
  // With equal slopes one bar serves both sides, so the caption drops the word for "left"; this
  // matches the table row where the right slope's bar is hidden.
  In.TrapezeIsosceles = true;
  EXPECT_EQ(ComputeTitleEditorControlStates(In).TrapezeSlopeCaption, QStringLiteral("Скос:"));
}

}  // namespace
