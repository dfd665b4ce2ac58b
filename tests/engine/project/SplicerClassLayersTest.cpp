// Layer records of layer tracks and placeholder durations of layer sections.
#include <gtest/gtest.h>

#include "engine/project/SplicerClassLayers.h"
#include "foundation/MemoryDataFileClass.h"

// Checks how layer records travel through a PlxData element and how placeholder lengths are
// collected from a layers section. Records go out through WritePlxDataGroup as numbered entries
// and come back through ReadPlxDataGroup, whose count and default transparency the caller
// supplies. The first test covers a full round trip, the second hand-written entries with gaps and
// unusable values. The last one covers LoadLayersDurationForReplace, which fills a vector of
// milliseconds indexed by placeholder number minus one.
TEST(SplicerClassLayers, LayerRecordsRoundTrip) {
  TPlxRec A;
  A.PlxID = 12;
  A.Transparent = 0.1f;  // a single widened to double on the way
  A.AnimationIn = LayerAnimationBit(atRunLineDiag);
  A.AnimationOut = LayerAnimationBit(atEraseByDirection);
  A.AnimTimeIn = 800;
  A.AnimTimeOut = 900;
  A.RunLineHorizDirection = hLeftToRight;
  A.RunLineVertDirection = vTopToBottom;
  A.TypeDirectionIn = tdTopToBottom;
  A.TypeDirectionOut = tdFromCenter;
  A.TypeAnimationIn = tadSineInOut;
  A.TypeAnimationOut = tadCubicInOut;
  A.CornerDirectionIn = scdRightBottom;
  A.CornerDirectionOut = scdLeftBottom;
  A.LayerCutBegin = 100;
  A.LayerCutEnd = 5000;
  A.TotalDuration = 6000;
  TPlxRec B;
  B.PlxID = 3;
  TDataXML Doc;
  TElementDocXML* Item = Doc.AddElementXML(QStringLiteral("Item_0"));
  WritePlxDataGroup(Doc, Item, {A, B});
  std::vector<TPlxRec> Back;
  ReadPlxDataGroup(Doc, Item, 2, 0.0, Back);
  ASSERT_EQ(Back.size(), 2u);
  const TPlxRec& R = Back[0];
  EXPECT_EQ(R.PlxID, 12);
  // The stored text keeps 15 significant digits, so 0.1f appears with its single-precision error
  // rather than as 0.1. Changing the number format would change this string.
  EXPECT_EQ(Doc.ReadString(Doc.GetElementXML(QStringLiteral("PlxData"), Item), QStringLiteral("Transparent_0"), QString()),
            QStringLiteral("0.100000001490116"));
  EXPECT_DOUBLE_EQ(R.Transparent, 0.100000001490116);
  EXPECT_EQ(R.AnimationIn, A.AnimationIn);
  EXPECT_EQ(R.AnimationOut, A.AnimationOut);
  EXPECT_EQ(R.AnimTimeIn, 800);
  EXPECT_EQ(R.AnimTimeOut, 900);
  EXPECT_EQ(R.RunLineHorizDirection, hLeftToRight);
  EXPECT_EQ(R.RunLineVertDirection, vTopToBottom);
  EXPECT_EQ(R.TypeDirectionIn, tdTopToBottom);
  EXPECT_EQ(R.TypeDirectionOut, tdFromCenter);
  EXPECT_EQ(R.TypeAnimationIn, tadSineInOut);
  EXPECT_EQ(R.TypeAnimationOut, tadCubicInOut);
  EXPECT_EQ(R.CornerDirectionIn, scdRightBottom);
  EXPECT_EQ(R.CornerDirectionOut, scdLeftBottom);
  EXPECT_EQ(R.LayerCutBegin, 100);
  EXPECT_EQ(R.LayerCutEnd, 5000);
  EXPECT_EQ(R.TotalDuration, 6000);
  EXPECT_EQ(Back[1].PlxID, 3);
  // B set nothing but its ID, so this is the record's default direction surviving the trip.
  EXPECT_EQ(Back[1].RunLineHorizDirection, hRightToLeft);
}

TEST(SplicerClassLayers, LayerRecordDefaultsAndCraftedEntries) {
  TDataXML Doc;
  // Entry 1 has a negative ID and entry 5 one too large for 32 bits; neither yields a record.
  // Entry 2 is found although its ID tag is in lower case.
  Doc.SimploXML()->LoadFromString(QStringLiteral(
      "<Item_0><PlxData><PLX_ID_0>5</PLX_ID_0><PLX_ID_1>-3</PLX_ID_1><Transparent_1>0.5</Transparent_1>"
      "<plx_id_2>9</plx_id_2><Transparent_2>NAN</Transparent_2><LayerCutEnd_2>9007199254740993</LayerCutEnd_2>"
      "<PLX_ID_5>99999999999</PLX_ID_5></PlxData></Item_0>"));
  std::vector<TPlxRec> Back;
  // The count is 2^62, so the result must depend on the entries present; reserving or looping by
  // the count alone could not finish.
  ReadPlxDataGroup(Doc, Doc.GetRoot(), int64_t(1) << 62, 0.25, Back);
  ASSERT_EQ(Back.size(), 2u);
  EXPECT_EQ(Back[0].PlxID, 5);
  EXPECT_DOUBLE_EQ(Back[0].Transparent, 0.25);  // the item's transparency
  EXPECT_EQ(Back[0].AnimationIn, 0u);
  EXPECT_EQ(Back[0].AnimTimeIn, 0);
  EXPECT_EQ(Back[0].RunLineHorizDirection, hRightToLeft);
  EXPECT_EQ(Back[0].RunLineVertDirection, vBottomToTop);
  EXPECT_EQ(Back[1].PlxID, 9);
  // NAN is not accepted as a transparency, so the default passed by the caller is used instead.
  EXPECT_DOUBLE_EQ(Back[1].Transparent, 0.25);
  // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly; it reads as 0 instead of a
  // rounded or cut-off value.
  EXPECT_EQ(Back[1].LayerCutEnd, 0);
}

TEST(SplicerClassLayers, PlaceholderDurations) {
  const QString Text = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<TimeLineVideoLayers><LayersCount>3</LayersCount>"
      "<Item_0><NumberToReplace>3</NumberToReplace><CutBegin>0</CutBegin><CutEnd>5000</CutEnd></Item_0>"
      "<Item_1><NumberToReplace>3</NumberToReplace><CutBegin>1000</CutBegin><CutEnd>9000</CutEnd></Item_1>"
      "<Item_2><NumberToReplace>1</NumberToReplace><CutEnd>2000</CutEnd></Item_2>"
      "<Item_3><NumberToReplace>7</NumberToReplace><CutEnd>2000</CutEnd></Item_3></TimeLineVideoLayers>");
  std::vector<int64_t> D;
  LoadLayersDurationForReplace(Text, D);
  // Placeholder 1 has one layer of 2000, its absent CutBegin counting as 0. Placeholder 2 has no
  // layer and stays 0. Placeholder 3 has layers of 5000 - 0 and 9000 - 1000, and gets 8000. Item_3
  // with its number 7 does not lengthen the vector.
  EXPECT_EQ(D, (std::vector<int64_t>{2000, 0, 8000}));
  // An empty text, a zero count and a placeholder number of 2^62 must each leave the caller's
  // vector untouched, neither clearing nor resizing it.
  std::vector<int64_t> Kept{1};
  LoadLayersDurationForReplace(QString(), Kept);
  LoadLayersDurationForReplace(QStringLiteral("<R><LayersCount>0</LayersCount></R>"), Kept);
  LoadLayersDurationForReplace(
      QStringLiteral("<R><LayersCount>1</LayersCount><Item_0><NumberToReplace>4611686018427387904</NumberToReplace>"
                     "</Item_0></R>"),
      Kept);
  EXPECT_EQ(Kept, (std::vector<int64_t>{1}));
}
