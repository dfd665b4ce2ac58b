// Levels settings and the levels and curves effects: their mapping of frames, their copies and
// their stored forms (the current curves layout and the older one).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/effects/EffectsLevelsCurves.h"
#include "engine/effects/EffectsManager.h"
#include "foundation/ContainerFile.h"
#include "support/PixelTestSupport.h"

namespace {

uint32_t LcCh(TColor32 P, int Shift) { return (P >> Shift) & 0xFF; }

// The effect written under a root and read back into a new one of the same class.
template <class T>
std::unique_ptr<T> LcRoundTrip(T& Effect) {
  // Passing through text and a second document means only what was really stored can come back;
  // comparing inside one document would miss values lost in the text form.
  TProjectFile xml;
  TElementDocXML* root = xml.AddElementXML(QStringLiteral("Effects"));
  Effect.SaveToXML(xml, root);
  TProjectFile back;
  back.SimploXML()->LoadFromString(xml.SimploXML()->AsString(true));
  auto read = std::make_unique<T>();
  read->LoadFromXML(back, back.GetRoot());
  return read;
}

// An effect read from a hand-written element.
template <class T>
std::unique_ptr<T> LcRead(const QString& Inner) {
  TProjectFile xml;
  xml.SimploXML()->LoadFromString(QStringLiteral("<?xml version=\"1.0\"?>\r\n<Effects><%1>%2</%1></Effects>")
                                      .arg(T().ClassName(), Inner));
  auto read = std::make_unique<T>();
  read->LoadFromXML(xml, xml.GetRoot());
  return read;
}

}  // namespace

TEST(GimpLevels, ActivityCopiesAndTheTool) {
  TGimpLevels l;
  EXPECT_FALSE(l.IsActive());
  // ActiveChannel is only a selection: it does not make the levels active, and Assign leaves it at
  // 2 although the source has 3. PasteTo and AssignFromTool do carry it.
  l.ActiveChannel = 2;
  EXPECT_FALSE(l.IsActive());
  l.InputMaxValues[1] = 200;
  EXPECT_TRUE(l.IsActive());
  TGimpLevels other;
  other.ActiveChannel = 3;
  l.Assign(other);
  EXPECT_EQ(l.ActiveChannel, 2);
  EXPECT_FALSE(l.IsActive());

  other.InputMinValues[0] = 5;
  other.OutputMaxValues[3] = 240;
  other.InputGammaValues[2] = 1.4;
  TGimpLevelsTool32 tool;
  // The tool has a fifth channel, alpha, that PasteTo does not write, so the 2.0 put here must
  // outlast the call.
  tool.f_Levels.f_gamma[4] = 2.0;
  other.PasteTo(tool);
  EXPECT_EQ(tool.f_channel, 3);
  EXPECT_EQ(tool.f_Levels.f_gamma[4], 2.0);  // alpha untouched
  TGimpLevels back;
  back.AssignFromTool(tool);
  EXPECT_EQ(back.ActiveChannel, 3);
  EXPECT_EQ(back.InputMinValues[0], 5);
  EXPECT_EQ(back.OutputMaxValues[3], 240);
  EXPECT_EQ(back.InputGammaValues[2], 1.4);

  other.ApplyToBitmap(nullptr);
  TBitmap32 b;
  FillRandom(b, 31, 9, 2);
  const std::vector<TColor32> before = Pixels(b);
  // Identity levels through the tool keep every byte.
  TGimpLevelsTool32 identity;
  identity.gimp_levels_tool_map(b);
  EXPECT_EQ(Pixels(b), before);
  // Red input maximum 200 brightens red only.
  TGimpLevels red;
  red.InputMaxValues[1] = 200;
  red.ApplyToBitmap(&b);
  for (size_t i = 0; i < before.size(); ++i) {
    const TColor32 p = b.Bits()[i], q = before[i];
    ASSERT_EQ(p & 0xFF00FFFFu, q & 0xFF00FFFFu);
    // Each red value is stretched by 255 / 200, rounded to nearest and capped: 100 gives 127.5 +
    // 0.5 = 128, 200 gives 255, and 220 gives 280.5, which is cut to 255.
    ASSERT_EQ(LcCh(p, 16), std::min(255u, static_cast<uint32_t>(LcCh(q, 16) * 255.0 / 200 + 0.5)));
  }
}

TEST(GimpLevels, OddGammasGiveClampedEntries) {
  // There is nothing to compare in the loop: it passes by finishing. The gammas include zero, a
  // negative, both extremes, NaN and infinity, and a reversed input range on channel 2 makes the
  // span negative too.
  for (double gamma : {0.0, -1.0, 1e-300, 1e300, std::nan(""), std::numeric_limits<double>::infinity()}) {
    TGimpLevels l;
    l.InputGammaValues[0] = gamma;
    l.InputMinValues[2] = 200;
    l.InputMaxValues[2] = 100;  // reversed
    TBitmap32 b;
    FillRandom(b, 17, 3, 5);
    l.ApplyToBitmap(&b);  // must not trap; every entry is a byte
  }
  // NaN compares false with everything, so a plain range check could let it through to the byte
  // conversion; it has to become 0.
  EXPECT_EQ(LevelsEntry(std::nan("")), 0);
  EXPECT_EQ(LevelsEntry(2.0), 255);
  EXPECT_EQ(LevelsEntry(-1.0), 0);
  EXPECT_EQ(LevelsEntry(127.4 / 255.0), 127);
}

TEST(LevelsEffect, StoredFormAndPainting) {
  TLevelsEffect e;
  EXPECT_FALSE(e.Enabled);
  EXPECT_EQ(e.EFType(), eftLevelsEffect);
  TGimpLevels& l = e.ActiveLevels();
  // The running counter makes all integers different, so two keys swapped in storing would show:
  // channel 0 gets 1, 202, 3 and 224, channel 3 gets 13, 214, 15 and 236, all within a byte.
  int n = 1;
  for (int c = 0; c < 4; ++c) {
    l.InputMinValues[c] = n++;
    l.InputMaxValues[c] = 200 + n++;
    l.OutputMinValues[c] = n++;
    l.OutputMaxValues[c] = 220 + n++;
    l.InputGammaValues[c] = 0.5 + c * 0.37;
  }
  l.ActiveChannel = 3;
  e.Enabled = true;
  e.SetMasterAlpha(77);
  auto r = LcRoundTrip(e);
  EXPECT_TRUE(r->Enabled);
  EXPECT_EQ(r->MasterAlpha(), 77);
  EXPECT_EQ(r->ActiveLevels().ActiveChannel, 3);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(r->ActiveLevels().InputMinValues[c], l.InputMinValues[c]);
    EXPECT_EQ(r->ActiveLevels().InputMaxValues[c], l.InputMaxValues[c]);
    EXPECT_EQ(r->ActiveLevels().OutputMinValues[c], l.OutputMinValues[c]);
    EXPECT_EQ(r->ActiveLevels().OutputMaxValues[c], l.OutputMaxValues[c]);
    EXPECT_DOUBLE_EQ(r->ActiveLevels().InputGammaValues[c], l.InputGammaValues[c]);
  }
  TLevelsEffect copy;
  copy.CopyFrom(&e);
  EXPECT_EQ(copy.ActiveLevels().InputMaxValues[2], l.InputMaxValues[2]);

  // Only "E": maxima and gammas 0, enabled, every colour black.
  auto onlyE = LcRead<TLevelsEffect>(QStringLiteral("<E>-1</E>"));
  EXPECT_TRUE(onlyE->Enabled);
  EXPECT_EQ(onlyE->ActiveLevels().InputMaxValues[1], 0);
  EXPECT_EQ(onlyE->ActiveLevels().InputGammaValues[0], 0.0);
  TBitmap32 b;
  FillRandom(b, 8, 8, 1);
  onlyE->OnPaint32(b);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(b.Bits()[i] & 0xFFFFFF, 0u);
  // A channel number out of range falls back to 0 instead of the nearest valid 3, while 900 and -4
  // are cut to 255 and 0.
  auto hostile = LcRead<TLevelsEffect>(QStringLiteral("<ActiveChannel>9</ActiveChannel><InputMaxValues1>900</InputMaxValues1>"
                                                      "<OutputMinValues0>-4</OutputMinValues0>"));
  EXPECT_EQ(hostile->ActiveLevels().ActiveChannel, 0);
  EXPECT_EQ(hostile->ActiveLevels().InputMaxValues[1], 255);
  EXPECT_EQ(hostile->ActiveLevels().OutputMinValues[0], 0);
}

TEST(CurvesEffect, Mapping) {
  TBitmap32 source;
  FillRandom(source, 19, 7, 3);
  const std::vector<TColor32> before = Pixels(source);
  // Each run gets a new effect and a new copy of source, so one setting cannot leak into the next;
  // Set changes curves that start as the identity.
  const auto paint = [&](const std::function<void(TCurves&)>& Set, bool Enabled) {
    TCurvesEffect e;
    Set(e.FCurves);
    e.Enabled = Enabled;
    TBitmap32 b;
    b.Assign(source);
    e.OnPaint32(b);
    return Pixels(b);
  };
  const auto identity = paint([](TCurves&) {}, true);
  EXPECT_EQ(identity, before);
  const auto redZero = paint([](TCurves& c) { std::memset(c.curve[1], 0, 256); }, true);
  const auto redFull = paint([](TCurves& c) { std::memset(c.curve[1], 255, 256); }, true);
  // Green is driven to 255 and the value curve to 0. The black result shows that the value curve
  // is applied after the channel curves; the other order would leave green at 255.
  const auto valueZero = paint([](TCurves& c) { std::memset(c.curve[0], 0, 256); std::memset(c.curve[2], 255, 256); }, true);
  const auto disabled = paint([](TCurves& c) { std::memset(c.curve[0], 0, 256); }, false);
  EXPECT_EQ(disabled, before);
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(redZero[i], before[i] & 0xFF00FFFFu);
    EXPECT_EQ(redFull[i], before[i] | 0x00FF0000u);
    EXPECT_EQ(valueZero[i], before[i] & 0xFF000000u);
  }
  // A disabled curves effect that the chain is forced to paint leaves the frame byte for byte.
  TVideoEffectsManager chain;
  auto curves = std::make_unique<TCurvesEffect>();
  std::memset(curves->FCurves.curve[0], 0, 256);
  chain.AddImageEffect(std::move(curves));
  // Forcing only gets the effect called; OnPaint32 respects Enabled itself, as the direct paint
  // above shows.
  chain.ForcedPaintCurve = true;
  TBitmap32 frame;
  frame.Assign(source);
  chain.OnOutputPaint(frame, true);
  EXPECT_EQ(Pixels(frame), before);
}

TEST(CurvesEffect, StoredForms) {
  // Five types and 5 x 17 x 2 point numbers of four bytes, plus 5 x 256 curve bytes, make 20 + 680
  // + 1280 = 1980. With no room for padding, memcmp can compare whole records.
  EXPECT_EQ(sizeof(TCurves), 1980u);
  TCurvesEffect e;
  for (int c = 0; c < 5; ++c) {
    e.FCurves.curve_type[c] = c % 2;
    // Each channel gets its own pattern, wrapped to a byte: channel 0, entry 100 is 307 & 255 =
    // 51.
    for (int i = 0; i < 256; ++i) e.FCurves.curve[c][i] = static_cast<uint8_t>((i * (c + 3) + 7) & 0xFF);
    for (int p = 0; p < 17; ++p) {
      e.FCurves.points[c][p][0] = (p * 15 + c) % 256;
      e.FCurves.points[c][p][1] = p == 5 ? -1 : (255 - p * 13) % 256;
    }
  }
  e.Enabled = true;
  e.SetPreload(false);
  e.Setprty_CurveType(1);
  auto r = LcRoundTrip(e);
  EXPECT_EQ(std::memcmp(&r->FCurves, &e.FCurves, sizeof(TCurves)), 0);
  EXPECT_FALSE(r->Preload());
  EXPECT_EQ(r->prty_CurveType(), 1);
  EXPECT_TRUE(r->Enabled);
  TCurvesEffect copy;
  copy.CopyFrom(&e);
  EXPECT_EQ(std::memcmp(&copy.FCurves, &e.FCurves, sizeof(TCurves)), 0);
  TCurves dest;
  CopyCurvesRecord(e.FCurves, dest);
  EXPECT_EQ(std::memcmp(&dest, &e.FCurves, sizeof(TCurves)), 0);
  copy.ResetCurves();
  EXPECT_EQ(copy.FCurves.curve[3][100], 100);
  // ResetCurves restores the curve entries but not the types: channel 1 keeps its 1.
  EXPECT_EQ(copy.FCurves.curve_type[1], 1);

  // The older layout: keys with their numbers run together; none of them means all zero.
  auto old = LcRead<TCurvesEffect>(QStringLiteral("<E>-1</E><curve_type1>1</curve_type1><points1100>40</points1100>"
                                                  "<curve3255>9</curve3255><curve0300>400</curve0300>"));
  EXPECT_EQ(old->FCurves.curve_type[1], 1);
  EXPECT_EQ(old->FCurves.points[1][10][0], 40);
  EXPECT_EQ(old->FCurves.points[1][0][0], 0);
  EXPECT_EQ(old->FCurves.curve[3][255], 9);
  EXPECT_EQ(old->FCurves.curve[3][254], 0);
  EXPECT_EQ(old->prty_CurveType(), 0);
  EXPECT_TRUE(old->Preload());
  TBitmap32 b;
  FillRandom(b, 5, 5, 8);
  old->OnPaint32(b);
  for (int i = 0; i < 25; ++i) ASSERT_EQ(b.Bits()[i] & 0xFFFFFF, 0u);
  // Entries outside their range are cut.
  auto cut = LcRead<TCurvesEffect>(QStringLiteral("<Points><Curve_2_7>300</Curve_2_7><Points_0_3_1>-9</Points_0_3_1></Points><Curve/>"));
  EXPECT_EQ(cut->FCurves.curve[2][7], 255);
  EXPECT_EQ(cut->FCurves.points[0][3][1], -1);
  EXPECT_EQ(cut->FCurves.curve[2][8], 8);  // missing keys keep the reset value
}

TEST(CurvesEffect, RegisteredKinds) {
  ASSERT_NE(FindEffectKind(eftCurvesEffect), nullptr);
  EXPECT_EQ(FindEffectKind(eftCurvesEffect)->ClassName, QStringLiteral("TCurvesEffect"));
  EXPECT_EQ(FindEffectKind(eftLevelsEffect)->ClassName, QStringLiteral("TLevelsEffect"));
  auto e = CreateEffectByClassName(QStringLiteral("TLevelsEffect"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->EFType(), eftLevelsEffect);
}
