// The effect chain: the order of its steps on a frame, its lists, rotation angle and copies.
#include <gtest/gtest.h>

#include <QImage>
#include <thread>

#include "EffectStubs.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsRotate.h"
#include "engine/effects/EffectsSimple.h"
#include "plx/PlxFlatFilter.h"
#include "support/PixelTestSupport.h"

using EffectStubs::PaintLog;
using EffectStubs::PaintTargets;
using EffectStubs::TEffectStubsTest;
using EffectStubs::TStubEffect;

namespace {

using TChainTest = TEffectStubsTest;

// The cast holds only inside the TEffectStubsTest fixture, where the five stub kinds are
// registered; for another kind, or outside it, the pointer would be to a different class. The
// chain owns the effect, so the returned pointer lasts only as long as the chain keeps it.
TStubEffect* ChainAddStub(TVideoEffectsManager& Chain, TEffTypes Kind, int32_t Tag, bool Enabled = true) {
  auto e = Chain.CreateEffByType(Kind);
  auto* stub = static_cast<TStubEffect*>(e.get());
  stub->Tag = Tag;
  stub->Enabled = Enabled;
  Chain.AddImageEffect(std::move(e));
  return stub;
}

TImageEffect* ChainAdd(TVideoEffectsManager& Chain, TEffTypes Kind, int32_t MasterAlpha = 255) {
  auto e = Chain.CreateEffByType(Kind);
  e->Enabled = true;
  e->SetMasterAlpha(MasterAlpha);
  TImageEffect* raw = e.get();
  Chain.AddImageEffect(std::move(e));
  return raw;
}

// The default seed gives each caller the same noise, and alpha is forced to 255 so that the
// comparisons start from opaque pixels.
void ChainFrame(TBitmap32& B, int W = 300, int H = 200, uint32_t Seed = 11) {
  FillRandom(B, W, H, Seed);
  B.ResetAlpha(255);
}

}  // namespace

TEST_F(TChainTest, EffectRectConfinesEveryStepAndTheClipIsWholeAfterwards) {
  TVideoEffectsManager chain;
  chain.AutoLevels()->Enabled = true;
  chain.SysBCSHEffect()->SetValues({30, 20, 10, 0});
  chain.SetAlpha(60);
  ChainAdd(chain, eftNegativeEffect);
  ChainAdd(chain, eftGrayScaleEffect, 128);
  ChainAdd(chain, eftHorizLineEffect);
  chain.SetEffectRect(TRect(100, 100, 110, 110));

  TBitmap32 frame, before;
  ChainFrame(frame);
  before.Assign(frame);
  EXPECT_TRUE(chain.OnOutputPaint(frame, false));
  EXPECT_EQ(frame.ClipRect(), frame.BoundsRect());
  int changedInside = 0;
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x) {
      const bool inside = x >= 100 && x < 110 && y >= 100 && y < 110;
      if (!inside) ASSERT_EQ(frame.Pixel(x, y), before.Pixel(x, y)) << x << "," << y;
      else changedInside += frame.Pixel(x, y) != before.Pixel(x, y);
    }
  // The rectangle holds 100 pixels and all could change, but one whose new colour happens to equal
  // the old is not counted, hence the margin of nine.
  EXPECT_GT(changedInside, 90);
}

TEST_F(TChainTest, AlphaZeroBringsBackThePostBCSHFrameAndFlipsStillApply) {
  TBitmap32 frame, reference;
  ChainFrame(frame);
  reference.Assign(frame);
  // The expected frame comes from a chain with BCSH alone, flipped by hand: the negative must
  // vanish through Alpha 0, while BCSH before the blend and the flip after it remain.
  TVideoEffectsManager bcshOnly;
  bcshOnly.SysBCSHEffect()->SetValues({25, 0, 0, 0});
  bcshOnly.OnOutputPaint(reference, false);
  reference.FlipHorz();

  TVideoEffectsManager chain;
  chain.SysBCSHEffect()->SetValues({25, 0, 0, 0});
  ChainAdd(chain, eftNegativeEffect);
  chain.SetAlpha(0);
  chain.FlipHEffect()->Enabled = true;
  EXPECT_TRUE(chain.OnOutputPaint(frame, false));
  EXPECT_EQ(Pixels(frame), Pixels(reference));
}

TEST_F(TChainTest, MasterAlphaForcedCurvesDynamicPassShakesAndFailures) {
  TBitmap32 frame(4, 4);
  // MasterAlpha 0 is never painted, 128 about half, 255 fully.
  for (auto [master, want] : {std::pair{0, 0u}, {128, 128u}, {255, 255u}}) {
    TVideoEffectsManager chain;
    // Switched off so that the return value speaks for the negative alone: at MasterAlpha 0
    // nothing paints and the chain returns false.
    chain.SysBCSHEffect()->Enabled = false;
    ChainAdd(chain, eftNegativeEffect, master);
    frame.Clear(Argb(255, 0, 0, 0));
    EXPECT_EQ(chain.OnOutputPaint(frame, false), master != 0);
    // Black inverts to 255, so the blue byte shows the blend directly: 128 of 255 gives 255 * 128
    // / 255 = 128, with one step allowed for rounding.
    EXPECT_NEAR(static_cast<int>(frame.Pixel(1, 1) & 0xFF), static_cast<int>(want), 1) << master;
  }

  // A disabled curves effect paints only when forced.
  for (bool forced : {false, true}) {
    PaintLog().clear();
    TVideoEffectsManager chain;
    ChainAddStub(chain, eftCurvesEffect, 1, false);
    chain.ForcedPaintCurve = forced;
    chain.OnOutputPaint(frame, false);
    EXPECT_EQ(PaintLog().size(), forced ? 1 : 0);
  }

  // Static pass, dynamic pass, the blend, then only the later of two shakes, once; horizontal lines
  // paint through the work picture.
  PaintLog().clear();
  PaintTargets().clear();
  TVideoEffectsManager chain;
  // Tags number the effects in the order added, so the log shows how far painting departs from it:
  // toning, added last, is static and goes first, and the shake tagged 1 does not appear.
  ChainAddStub(chain, eftShakeEffect, 1);
  ChainAddStub(chain, eftVillusEffect, 2);
  ChainAddStub(chain, eftShakeEffect, 3);
  ChainAddStub(chain, eftHorizLineEffect, 4);
  ChainAddStub(chain, eftToningEffect, 5);
  chain.SetAlpha(0);
  frame.Clear(Argb(255, 10, 10, 10));
  EXPECT_TRUE(chain.OnOutputPaint(frame, false));
  EXPECT_EQ(PaintLog(), (QStringList{"TToningEffect#5", "TVillusEffect#2", "THorizLineEffect#4", "TShakeEffect#3"}));
  ASSERT_EQ(PaintTargets().size(), 4u);
  EXPECT_EQ(PaintTargets()[1], &frame);
  EXPECT_NE(PaintTargets()[2], &frame);
  EXPECT_EQ(PaintTargets()[3], &frame);
  // Alpha 0 undid everything but the shake, which painted after the blend.
  EXPECT_EQ(frame.Pixel(0, 0), Argb(255, 245, 245, 245));

  // Without dynamic painting only the static effect paints.
  PaintLog().clear();
  chain.SetDinamicEffectPaint(false);
  chain.OnOutputPaint(frame, false);
  EXPECT_EQ(PaintLog(), QStringList{"TToningEffect#5"});

  // A failing effect is skipped and the next one still paints.
  TVideoEffectsManager failing;
  // The stub throws before inverting, so the white result can only come from the negative behind
  // it, and the exception must not leave OnOutputPaint.
  ChainAddStub(failing, eftToningEffect, 6)->Throws = true;
  ChainAdd(failing, eftNegativeEffect);
  frame.Clear(Argb(255, 0, 0, 0));
  EXPECT_TRUE(failing.OnOutputPaint(frame, false));
  EXPECT_EQ(frame.Pixel(2, 2), Argb(255, 255, 255, 255));
}

TEST(EffectsChain, EmptyFramesIgnoredTurnsAndFlips) {
  TVideoEffectsManager chain;
  TBitmap32 empty(0, 10);
  EXPECT_FALSE(chain.OnOutputPaint(empty, false));

  // Both quarter turns cancel; with nothing else on the result is false.
  TBitmap32 frame, before;
  ChainFrame(frame, 30, 20);
  before.Assign(frame);
  chain.SysBCSHEffect()->Enabled = false;
  // Entries 0 and 1 of the system list are the opposite quarter turns; with both on, no pixel may
  // move and the chain reports no change.
  chain.GetSysEffect(0)->Enabled = true;
  chain.GetSysEffect(1)->Enabled = true;
  EXPECT_FALSE(chain.OnOutputPaint(frame, false));
  EXPECT_EQ(Pixels(frame), Pixels(before));

  // One turn changes the size; ignored turns and flips paint nothing but count.
  chain.SetAngleRotate(90);
  EXPECT_TRUE(chain.OnOutputPaint(frame, false));
  EXPECT_EQ(frame.Width(), 20);
  EXPECT_EQ(frame.ClipRect(), frame.BoundsRect());
  chain.SetAngleRotate(0);
  chain.FlipHEffect()->Enabled = true;
  chain.IgnoreFlip = true;
  TBitmap32 same;
  same.Assign(before);
  EXPECT_TRUE(chain.OnOutputPaint(same, false));
  EXPECT_EQ(Pixels(same), Pixels(before));

  // The picture overload: same picture as the bitmap one.
  TVideoEffectsManager negative;
  ChainAdd(negative, eftNegativeEffect);
  QImage image = before.ToImage();
  TBitmap32 viaBitmap;
  viaBitmap.Assign(before);
  negative.OnOutputPaint(viaBitmap, false);
  EXPECT_TRUE(negative.OnOutputPaintBitmap(image, false));
  EXPECT_EQ(image, viaBitmap.ToImage());
}

TEST(EffectsChain, AngleRotateTable) {
  struct Case {
    int Angle, Reads;
  };
  // The angle is reduced by full turns to one of 0, 90, 180 and -90: 450 - 360 = 90, 270 - 360 =
  // -90, and -180 reads as 180. An angle that is no quarter turn, such as 45, reads 0.
  const Case cases[] = {{450, 90}, {-90, -90}, {-180, 180}, {45, 0}, {-270, 90}, {270, -90}, {180, 180}, {720, 0}};
  TVideoEffectsManager chain;
  // One chain runs through the whole table, so each call must also clear the turn left by the
  // previous row, as 45 does after -180.
  for (const Case& c : cases) {
    chain.SetAngleRotate(c.Angle);
    EXPECT_EQ(chain.AngleRotate(), c.Reads) << c.Angle;
  }
  chain.ClearSysEffects();
  EXPECT_EQ(chain.SysEffectsCount(), 0);
  chain.SetAngleRotate(-90);
  EXPECT_EQ(chain.SysEffectsCount(), 5);
  EXPECT_EQ(chain.AngleRotate(), -90);
  EXPECT_EQ(chain.GetSysEffect(0)->ClassName(), QStringLiteral("TRotate90RightEffect"));
}

TEST(EffectsChain, AccessorsOutsideTheLists) {
  TVideoEffectsManager chain;
  ChainAdd(chain, eftGrayScaleEffect);
  ChainAdd(chain, eftNegativeEffect);
  const int n = chain.ImageEffectsCount();
  // The three indices are one below, one past the end and well past it; readers return null, false
  // or an empty name, and the calls that change the list must do nothing, which the count of 2
  // further down confirms.
  for (int i : {-1, n, n + 5}) {
    EXPECT_EQ(chain.GetImageEffect(i), nullptr) << i;
    EXPECT_FALSE(chain.GetEffState(i));
    EXPECT_EQ(chain.GetEffName(i), QString());
    chain.ChangeStateImageEff(i);
    chain.DeleteImageEffect(i);
    TNegativeEffect other;
    chain.UpdEffect(i, &other);
  }
  for (int i : {-1, chain.SysEffectsCount(), chain.SysEffectsCount() + 5}) EXPECT_EQ(chain.GetSysEffect(i), nullptr);
  for (int i : {-1, chain.EffectsCount(), chain.EffectsCount() + 5}) EXPECT_EQ(chain.GetEffect(i), nullptr);
  EXPECT_EQ(chain.ImageEffectsCount(), 2);
  // GetEffect counts the five system effects first, so index 5 is the first image effect.
  EXPECT_EQ(chain.GetEffect(5), chain.GetImageEffect(0));
  // A move returns the new index, or -1 at the end of the list. Only the last of the three
  // succeeds, swapping the two effects and leaving grey scale at 1.
  EXPECT_EQ(chain.PresetItemUp(0), -1);
  EXPECT_EQ(chain.PresetItemDown(1), -1);
  EXPECT_EQ(chain.PresetItemUp(1), 0);
  EXPECT_EQ(chain.GetImageEffect(0)->EFType(), eftNegativeEffect);
  EXPECT_EQ(chain.GetImageEffectIndex(eftGrayScaleEffect), 1);
  EXPECT_TRUE(chain.UsedEffects({eftGrayScaleEffect}));
  EXPECT_FALSE(chain.UsedEffects({eftSepiaEffect}));
  EXPECT_TRUE(chain.IsActive().Contains(aeEffects));
  EXPECT_FALSE(chain.IsActive().Contains(aeBCSH));
}

TEST(EffectsChain, CopyFromTakesWhiteBalanceSystemOrderAndKeepsAutoLevels) {
  TVideoEffectsManager source;
  // The text carries its angle brackets as character references. Its white balance element becomes
  // an ordinary image effect, so the list holds one entry before pixelize is added.
  source.LoadFromString(
      QStringLiteral("&#60;Settings&#62;&#60;Effects&#62;&#60;Alpha&#62;40&#60;/Alpha&#62;"
                     "&#60;TAutoWhiteBalanceEffect&#62;&#60;E&#62;-1&#60;/E&#62;&#60;MasterAlpha&#62;200&#60;/MasterAlpha&#62;"
                     "&#60;/TAutoWhiteBalanceEffect&#62;&#60;/Effects&#62;&#60;/Settings&#62;"),
      true, false);
  ASSERT_EQ(source.ImageEffectsCount(), 1);
  ChainAdd(source, eftPixelizedEffect);
  source.SetAngleRotate(180);
  source.FlipVEffect()->Enabled = true;
  source.SysBCSHEffect()->SetValues({5, 6, 7, 8});
  source.SetSpeedVideo(2.0);
  source.CategoryIndex = 3;
  source.PresetIndex = 4;

  TVideoEffectsManager target;
  target.AutoLevels()->Enabled = true;
  // Preset numbers and AutoLevels are the exceptions: source holds 3 and 4 yet target reads -1,
  // and target's own AutoLevels stays on.
  target.CopyFrom(&source);
  EXPECT_EQ(target.CategoryIndex, -1);
  EXPECT_EQ(target.PresetIndex, -1);
  EXPECT_TRUE(target.AutoLevels()->Enabled);
  ASSERT_EQ(target.ImageEffectsCount(), 2);
  EXPECT_EQ(target.GetImageEffect(0)->ClassName(), QStringLiteral("TAutoWhiteBalanceEffect"));
  EXPECT_EQ(target.GetImageEffect(0)->MasterAlpha(), 200);
  // Apart from those two, the copy stores exactly what the source stores.
  source.CategoryIndex = source.PresetIndex = -1;
  source.AutoLevels()->Enabled = true;
  EXPECT_EQ(target.SaveToString(), source.SaveToString());

  // The system effects follow the source's order: a chain whose list lacks some keeps the rest in place.
  TVideoEffectsManager partial;
  partial.ClearSysEffects();
  partial.CopyFrom(&source);
  EXPECT_EQ(partial.SysEffectsCount(), 0);
  EXPECT_EQ(partial.ImageEffectsCount(), 2);

  // Nil disables all but keeps Alpha.
  target.CopyFrom(nullptr);
  EXPECT_EQ(target.ImageEffectsCount(), 0);
  // The 40 came in with the source's text, so it shows that Alpha outlives the reset, while the
  // speed falls from 2.0 to 1.0.
  EXPECT_EQ(target.Alpha(), 40);
  EXPECT_FALSE(target.SysBCSHEffect()->Enabled);
  EXPECT_EQ(target.SpeedVideo(), 1.0);
}

// Two threads painting two chains at once give what each gives alone.
TEST(EffectsChain, TwoThreadsPaintTwoChains) {
  TVideoEffectsManager a, b;
  ChainAdd(a, eftGrayScaleEffect);
  ChainAdd(a, eftPixelizedEffect, 128);
  a.SetAlpha(70);
  ChainAdd(b, eftNegativeEffect);
  ChainAdd(b, eftHSLCorrectEffect, 200);
  b.SetAngleRotate(90);
  TBitmap32 source;
  ChainFrame(source, 160, 90, 21);
  TBitmap32 aloneA, aloneB;
  aloneA.Assign(source);
  aloneB.Assign(source);
  a.OnOutputPaint(aloneA, false);
  b.OnOutputPaint(aloneB, false);

  TBitmap32 fa, fb;
  // Each flag is written by one thread and read after its join, so plain bools suffice and no
  // assertion runs inside a thread.
  bool sameA = true, sameB = true;
  std::thread ta([&] {
    for (int i = 0; i < 20; ++i) {
      // Each thread locks its own chain's CS, so the two paints can overlap; a shared lock would
      // hide state that the chains have in common.
      std::lock_guard lock(a.CS());
      fa.Assign(source);
      a.OnOutputPaint(fa, true);
      sameA = sameA && Pixels(fa) == Pixels(aloneA);
    }
  });
  std::thread tb([&] {
    for (int i = 0; i < 20; ++i) {
      std::lock_guard lock(b.CS());
      fb.Assign(source);
      b.OnOutputPaint(fb, true);
      sameB = sameB && Pixels(fb) == Pixels(aloneB);
    }
  });
  ta.join();
  tb.join();
  EXPECT_TRUE(sameA);
  EXPECT_TRUE(sameB);
}

// A chain read from its text paints a full-HD frame in the fixed order and writes the same text back.
TEST(EffectsChain, TextChainPaintsInOrderAndSavesBackTheSameText) {
  TVideoEffectsManager built;
  ChainAdd(built, eftGrayScaleEffect);
  ChainAdd(built, eftNegativeEffect);
  auto* pixel = static_cast<TPixelizedEffect*>(ChainAdd(built, eftPixelizedEffect));
  pixel->Auto = false;
  pixel->PixelW = pixel->PixelH = 7;
  built.SetAngleRotate(90);
  built.FlipVEffect()->Enabled = true;
  const QString text = built.SaveToString();

  TVideoEffectsManager chain;
  chain.LoadFromString(text, true, false);
  TBitmap32 frame, want;
  ChainFrame(frame, 1920, 1080, 5);
  want.Assign(frame);
  ASSERT_TRUE(chain.OnOutputPaint(frame, false));

  // Image effects in list order, then the flip, then the turn, though the turn was set first on
  // the chain. Swapping the last two would change the picture, since a vertical flip after a
  // quarter turn mirrors the other axis of the original.
  GrayscaleBitmap32(want);
  InvertBitmap32(want);
  PixelateBitmap32(want, 7, 7);
  FlipBitmap32(want, false, true);
  RotateBitmap32By90(want, false, true, TRect());
  ASSERT_EQ(frame.Width(), 1080);
  EXPECT_EQ(Pixels(frame), Pixels(want));
  EXPECT_EQ(chain.SaveToString(), text);
}
