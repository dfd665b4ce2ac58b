// Title documents: the layers' description written and read back through a packed template, and
// the template's file set.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QColor>
#include <QImage>
#include <cstdlib>
#include <memory>

#include "engine/effects/EffectsManager.h"
#include "engine/project/LibTitleAnimation.h"
#include "engine/project/SplicerClass.h"
#include "engine/titles/TitleDocument.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxCollection.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/TestSupport.h"

namespace {

// Plx objects are given up through their own Free() rather than delete, so a plain unique_ptr
// would release them the wrong way; the deleter takes the base type and so also serves a TPlxView.
struct TDocFree {
  void operator()(TPlxObject* O) const { O->Free(); }
};
using TDocView = std::unique_ptr<TPlxView, TDocFree>;

// Builds the page the tests share: 640 x 360 px at 96 dpi with one solid colour. The colour
// matters, because the picture checks compare red and blue of areas no text covers. Empty() comes
// first, and page 0 is then used without a null check, so the view must hold a page at that point.
TDocView DocView() {
  TDocView V(TPlxView::Create(nullptr));
  V->Empty();
  V->Format()->SetUnits(u_Px);
  V->Format()->SetDpi(96);
  V->Format()->SetSize(TFloatPoint(640, 360));
  V->ApplyPageSize(TFloatPoint(640, 360));
  auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
  Page->Fill()->SetMode(fm_Solid);
  Page->Fill()->SetSolid(0xFF2050A0);
  return V;
}

// The ID also sets the place: ID 1 spans 120 to 200 vertically, ID 2 spans 220 to 300. An ID of 3
// would reach 400 and leave the 360 px page. The layer is created on page 0 and is counted there
// later; callers don't free it.
TPlxLayerText* DocText(TPlxView* V, int64_t ID, const QString& Text) {
  auto* T = TPlxLayerText::Create(dynamic_cast<TPlxPage*>(V->Pages()->Item(0)));
  T->SetID(ID);
  T->Text()->SetText(Text);
  T->SetLocation(TFloatRect(20, 20 + 100 * float(ID), 400, 100 + 100 * float(ID)));
  return T;
}

// Copies the records in the page's layer order and skips layers that have none, so an index in the
// result equals the layer's index only when each layer before it has a record.
std::vector<TLayerAnimRec> DocRecords(TPlxView* V) {
  std::vector<TLayerAnimRec> Out;
  auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
  for (int32_t i = 0; i < Page->Layers()->Count(); ++i)
    if (const TLayerAnimRec* R = LayerAnimRec(dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i)))) Out.push_back(*R);
  return Out;
}

}  // namespace

// The template's picture is its page with the title's effect over it; a text that holds no effect
// leaves the page as printed.
TEST(TitleDocument, ThePreviewPictureShowsTheTitlesEffect) {
  // The effect text comes from a real chain with one enabled effect, so the test feeds the saver
  // the same form that SaveToString writes.
  TVideoEffectsManager Chain;
  std::unique_ptr<TImageEffect> Grey = Chain.CreateEffByType(eftGrayScaleEffect);
  ASSERT_NE(Grey, nullptr);
  Grey->Enabled = true;
  Chain.AddImageEffect(std::move(Grey));
  const QString Effects = Chain.SaveToString();
  const QString Folder = MakeTestDir(QStringLiteral("title-effect"));
  for (const QString& Text : {Effects, QString(), QStringLiteral("<Fx/>")}) {
    SCOPED_TRACE(Text.left(40).toStdString());
    TDocView V = DocView();
    // An empty string returned means success; any other text is the failure. The file names are
    // appended straight to Folder, which therefore has to end in a slash.
    ASSERT_EQ(SaveTitleTemplateSet(V.get(), Folder, QStringLiteral("Effect"), 4000, Text, !Text.isEmpty()), QString());
    const QColor Corner = QImage(Folder + QStringLiteral("Effect.jpg")).pixelColor(900, 500);
    // The blue page (0x20, 0x50, 0xA0) turns grey under the effect, and stays blue without one.
    if (Text == Effects) {
      // The limits are loose because JPEG doesn't keep exact colours. Unchanged, blue minus red is
      // 160 - 32 = 128, well above 80; in grey the two channels nearly meet, well below 12.
      EXPECT_LT(std::abs(Corner.blue() - Corner.red()), 12) << Corner.name().toStdString();
    } else {
      EXPECT_GT(Corner.blue() - Corner.red(), 80) << Corner.name().toStdString();
    }
  }
  // The painting itself: over a picture, only for a text that paints.
  TBitmap32 Picture(8, 8);
  // No JPEG lies between here, so exact pixel values can be compared; the return value has to
  // agree with whether the pixels changed.
  Picture.Clear(0xFF2050A0);
  EXPECT_FALSE(PaintTitleEffects(Picture, QString()));
  EXPECT_EQ(Picture.Pixel(3, 3), 0xFF2050A0u);
  EXPECT_TRUE(PaintTitleEffects(Picture, Effects));
  EXPECT_NE(Picture.Pixel(3, 3), 0xFF2050A0u);
}

// Layer A gets different values for its entrance and exit fields, so a writer or reader that swaps
// such a pair fails here. Layer B keeps what CreateLayerAnimRec gave it and covers the untouched
// case.
TEST(TitleDocument, TemplateSetRoundTripsEveryRecordField) {
  TDocView V = DocView();
  TPlxLayerText* A = DocText(V.get(), 1, QStringLiteral("Hello"));
  TPlxLayerText* B = DocText(V.get(), 2, QStringLiteral("World"));
  CreateLayerAnimRec(A, 6000);
  CreateLayerAnimRec(B, 6000);
  TLayerAnimRec& RA = *LayerAnimRec(A);
  RA.CutBegin = 500;
  RA.CutEnd = 5000;
  RA.Transparent = 0.25f;
  // The animation fields are bit masks, so one side can hold several animations; two bits here
  // show that the whole mask survives, not just one of them.
  RA.AnimationIn = LayerAnimationBit(atMoveFromCorner) | LayerAnimationBit(atArrival);
  RA.AnimationOut = LayerAnimationBit(atFoldingRoll);
  RA.TimeIn = 700;
  RA.TimeOut = 900;
  RA.TypeAnimationIn = tadBounceOut;
  RA.TypeAnimationOut = tadCubicIn;
  RA.RunLineHorizDirection = hRightToLeft;
  RA.RunLineVertDirection = vTopToBottom;
  RA.TypeDirectionIn = tdBottomToTop;
  RA.TypeDirectionOut = tdFromCenter;
  RA.CornerDirectionIn = scdRightTop;
  RA.CornerDirectionOut = scdLeftBottom;
  // B stays at rest over the whole title: written, read back unchanged.
  const QString Folder = MakeTestDir(QStringLiteral("title-set"));
  ASSERT_EQ(SaveTitleTemplateSet(V.get(), Folder, QStringLiteral("Moving"), 6000, QStringLiteral("<Fx/>"), true), QString());
  EXPECT_TRUE(QFileInfo(Folder + QStringLiteral("Moving.anim")).isFile());
  // The .anim file has to exist but stays empty, so its presence and its size are checked
  // separately.
  EXPECT_EQ(QFileInfo(Folder + QStringLiteral("Moving.anim")).size(), 0);
  const QImage Preview(Folder + QStringLiteral("Moving.jpg"));
  ASSERT_FALSE(Preview.isNull());
  EXPECT_EQ(Preview.size(), QSize(960, 540));
  // The page's blue fill reaches the picture.
  EXPECT_GT(qBlue(Preview.pixel(950, 530)), 120);

  // A second, fresh view is loaded, so nothing set on V can reach the checks except through the
  // saved file.
  TDocView Back(TPlxView::Create(nullptr));
  ASSERT_EQ(LoadTitleTemplateFile(Back.get(), Folder + QStringLiteral("Moving.acdt"), MakeTestDir(QStringLiteral("title-unpack"))),
            QString());
  int64_t Total = 0;
  QString Effects;
  ReadTemplateDurationAndEffects(Back->UserData, Total, Effects);
  EXPECT_EQ(Total, 6000);
  EXPECT_EQ(Effects, QStringLiteral("<Fx/>"));
  // The records are rebuilt from the description in UserData, which the template load has to fill
  // first. The title's duration is passed in as well, and B's cut is expected to end exactly
  // there.
  LoadLayersAnimationFromString(Back.get(), Back->UserData, 6000);
  const std::vector<TLayerAnimRec> Got = DocRecords(Back.get());
  // Stops the test on a wrong count, since Got[0] and Got[1] are indexed below.
  ASSERT_EQ(Got.size(), 2u);
  const TLayerAnimRec& GA = Got[0];
  EXPECT_EQ(GA.CutBegin, 500);
  EXPECT_EQ(GA.CutEnd, 5000);
  EXPECT_FLOAT_EQ(GA.Transparent, 0.25f);
  EXPECT_EQ(GA.AnimationIn, RA.AnimationIn);
  EXPECT_EQ(GA.AnimationOut, RA.AnimationOut);
  EXPECT_EQ(GA.TimeIn, 700);
  EXPECT_EQ(GA.TimeOut, 900);
  EXPECT_EQ(GA.TypeAnimationIn, tadBounceOut);
  EXPECT_EQ(GA.TypeAnimationOut, tadCubicIn);
  EXPECT_EQ(GA.RunLineHorizDirection, hRightToLeft);
  EXPECT_EQ(GA.RunLineVertDirection, vTopToBottom);
  EXPECT_EQ(GA.TypeDirectionIn, tdBottomToTop);
  EXPECT_EQ(GA.TypeDirectionOut, tdFromCenter);
  EXPECT_EQ(GA.CornerDirectionIn, scdRightTop);
  EXPECT_EQ(GA.CornerDirectionOut, scdLeftBottom);
  EXPECT_EQ(Got[1].CutBegin, 0);
  EXPECT_EQ(Got[1].CutEnd, 6000);
  EXPECT_EQ(Got[1].AnimationIn, 0u);
  // The saved document shows the layer at rest, at its own transparency.
  auto* Page = dynamic_cast<TPlxPage*>(Back->Pages()->Item(0));
  auto* LA = dynamic_cast<TPlxLayer*>(Page->Layers()->Item(0));
  EXPECT_FLOAT_EQ(LA->Transparent(), 0.25f);
  EXPECT_EQ(LA->LayerAnimation(), laNone);
}

// BuildLayersUserData answers with an empty string when there is nothing worth storing. The three
// calls vary one reason at a time: nothing, kept effects, then a cut layer with no effect text.
TEST(TitleDocument, DescriptionOnlyWhenSomethingMovesAndEveryLayerCounted) {
  TDocView V = DocView();
  TPlxLayerText* A = DocText(V.get(), 1, QStringLiteral("Still"));
  DocText(V.get(), 2, QStringLiteral("No record"));
  CreateLayerAnimRec(A, 4000);
  // At rest over the whole title, no effects kept: nothing to describe.
  EXPECT_EQ(BuildLayersUserData(V.get(), 4000, QStringLiteral("<Fx/>"), false), QString());
  // Effects alone make it worth keeping; the layer without a record still has its (empty) element.
  const QString WithEffects = BuildLayersUserData(V.get(), 4000, QStringLiteral("<Fx/>"), true);
  ASSERT_FALSE(WithEffects.isEmpty());
  EXPECT_TRUE(WithEffects.contains(QStringLiteral("<LayersCount>2</LayersCount>")));
  EXPECT_TRUE(WithEffects.contains(QStringLiteral("<Layer_1")));
  // A cut layer alone, too.
  LayerAnimRec(A)->CutEnd = 3000;
  EXPECT_FALSE(BuildLayersUserData(V.get(), 4000, QString(), true).isEmpty());
}

// Both slash kinds, a parent step and an empty name must each give a non-empty error text. The
// last check makes sure that the refusal came before any template was written beside the folder.
TEST(TitleDocument, SetRefusesNamesLeavingItsFolder) {
  TDocView V = DocView();
  const QString Folder = MakeTestDir(QStringLiteral("title-names"));
  for (const QString& Name : {QStringLiteral("../out"), QStringLiteral("a/b"), QStringLiteral("a\\b"), QString()})
    EXPECT_FALSE(SaveTitleTemplateSet(V.get(), Folder, Name, 1000, QString(), false).isEmpty()) << Name.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Folder + QStringLiteral("../out.acdt")));
}
