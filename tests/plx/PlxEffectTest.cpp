/*
 * Checks the graphic effects of a layer and the list that holds them: creation defaults, margins,
 * drawn pixels, undo steps and XML storage. The fixture makes a test layer with a history and an
 * effect list on that layer, and the tests put effects into the list through Add or Create. The
 * list answers for the margins of its enabled effects and applies them in order, handing on a
 * rectangle that absolute effects may grow and relative ones leave alone. Setters limit their
 * values and record undo steps, while loading from XML keeps values as read, so the limits are
 * checked again where margins and drawing use them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "platform/raster/Bitmap32.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxTestClasses.h"
#include "plx/PlxXml.h"

namespace {

// Four different bytes and a partial alpha, so a pixel that was touched in any channel no longer
// equals the background.
constexpr TColor32 kEffectTestBack = 0x11223344u;

// A layer stand-in (the test item, with a history) owning an effect list.
class PlxEffects : public PlxTest {
protected:
  // The layer gets its history before the list is made on it. The history is enabled and cleared
  // last, so each test starts with no undo steps.
  void SetUp() override {
    PlxTest::SetUp();
    Layer = TTestItem::Create(nullptr);
    Layer->History = &History;
    Effects = TPlxEffectCollection::Create(Layer);
    History.SetEnable(true);
    History.Clear();
  }
  // The fixture frees what it created in reverse order: the list first, then the layer it was made
  // on.
  void TearDown() override {
    Effects->Free();
    Layer->Free();
    PlxTest::TearDown();
  }

public:
  // Public because the lambdas of the margins test call it through a PlxEffects reference, which
  // protected access would refuse inside the derived test class.
  template <class T>
  T* Add(bool Enable = true) {
    // Create already enters the effect into the list, so the tests do not free effects one by one.
    T* effect = T::Create(Effects);
    effect->SetEnable(Enable);
    return effect;
  }

  // A member of the fixture, so it is still there when TearDown frees the layer that points to it.
  TPlxHistory History;
  TTestItem* Layer = nullptr;
  TPlxEffectCollection* Effects = nullptr;
};

// Compares with a tolerance because the margins contain products of square roots.
void EffectTestExpectRect(const TFloatRect& Actual, const TFloatRect& Expected, float Tolerance = 1e-4f) {
  EXPECT_NEAR(Actual.Left, Expected.Left, Tolerance);
  EXPECT_NEAR(Actual.Top, Expected.Top, Tolerance);
  EXPECT_NEAR(Actual.Right, Expected.Right, Tolerance);
  EXPECT_NEAR(Actual.Bottom, Expected.Bottom, Tolerance);
}

bool EffectTestSameBitmap(const TBitmap32& A, const TBitmap32& B) {
  // The sizes are compared first, so the loops never ask the second bitmap for a pixel outside it.
  if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
  for (int32_t y = 0; y < A.Height(); ++y)
    for (int32_t x = 0; x < A.Width(); ++x)
      if (A.Pixel(x, y) != B.Pixel(x, y)) return false;
  return true;
}

// B becomes a bitmap of the background colour with an opaque blue content rectangle.
void EffectTestContent(TBitmap32& B, int32_t W, int32_t H, const TRect& Content) {
  // Right and bottom of the content are exclusive: TRect(10, 10, 50, 30) colours columns 10 to 49
  // and rows 10 to 29. An empty rectangle leaves the background alone.
  B.SetSize(W, H);
  B.Clear(kEffectTestBack);
  B.FillRect(Content.Left, Content.Top, Content.Right, Content.Bottom, 0xFF0000FFu);
}

TEST_F(PlxEffects, NewEffectsHaveTheirCreationDefaults) {
  auto* shadow = TPlxEffectShadow::Create(Effects);
  EXPECT_FALSE(shadow->Enable());
  EXPECT_FALSE(shadow->Persent());
  EXPECT_EQ(shadow->Mode(), esm_Soft);
  EXPECT_EQ(shadow->Color(), 0xFF000000u);
  EXPECT_EQ(shadow->Smooth(), 0.5f);
  EXPECT_EQ(shadow->Offset(), TFloatPoint(2, 2));
  EXPECT_EQ(shadow->Transparent(), 0);
  // Size and angle describe the same displacement as the offset: (2, 2) has the length sqrt(4 + 4)
  // and points along the diagonal.
  EXPECT_FLOAT_EQ(shadow->Size(), std::sqrt(8.0f));
  EXPECT_FLOAT_EQ(shadow->Angle(), std::numbers::pi_v<float> / 4);

  auto* glow = TPlxEffectGlow::Create(Effects);
  EXPECT_FALSE(glow->Enable());
  EXPECT_EQ(glow->Color(), 0xFFFFFF00u);
  EXPECT_EQ(glow->Smooth(), 2);

  auto* contour = TPlxEffectConture::Create(Effects);
  EXPECT_EQ(contour->Color(), 0xFFFFFFFFu);
  EXPECT_EQ(contour->Size(), TFloatRect(2, 2, 2, 2));

  auto* frame = TPlxEffectFrame::Create(Effects);
  EXPECT_EQ(frame->Mode, efm_Art);
  ASSERT_NE(frame->MaskInter(), nullptr);
  ASSERT_NE(frame->MaskOuter(), nullptr);
  ASSERT_NE(frame->Image(), nullptr);
  EXPECT_EQ(frame->Image()->Owner(), frame);

  auto* reflect = TPlxEffectReflect::Create(Effects);
  EXPECT_EQ(reflect->Offset(), 1);
  EXPECT_EQ(reflect->Depth(), 2);

  // The bleed is enabled from its creation, unlike the shadow and the glow.
  EXPECT_TRUE(TPlxEffectBleed::Create(Effects)->Enable());
  // One of each kind was created and none added by hand, so the count shows that Create appends to
  // its list.
  EXPECT_EQ(Effects->Count(), 6);
}

TEST_F(PlxEffects, MarginsOfTheList) {
  // The length of the default offset, about 2.83, times 1.5 gives about 4.24 on every side. The
  // default smooth of 0.5 adds nothing to it.
  const float shadowReach = 1.5f * std::sqrt(8.0f);
  // Each case fills an emptied list and names the margins as left, top, right, bottom. A glow's
  // radius is made whole before the factor 1.5, so 2.5 counts as 2 and gives 3. A reflection needs
  // its offset and depth below only, 1 + 2 = 3. The segment width counts in segment mode alone,
  // and enabled absolute effects add up, 2 + 3 = 5.
  struct TCase {
    const char* Name;
    std::function<void(PlxEffects&)> Build;
    TFloatRect Margins;
  } cases[] = {
      {"all disabled",
       [](PlxEffects& t) {
         t.Add<TPlxEffectShadow>(false);
         t.Add<TPlxEffectGlow>(false);
         t.Add<TPlxEffectConture>(false);
         t.Add<TPlxEffectReflect>(false);
       },
       {0, 0, 0, 0}},
      {"new soft shadow", [](PlxEffects& t) { t.Add<TPlxEffectShadow>(); },
       {shadowReach, shadowReach, shadowReach, shadowReach}},
      {"inner shadow", [](PlxEffects& t) { t.Add<TPlxEffectShadow>()->SetMode(esm_Inner); }, {0, 0, 0, 0}},
      {"glow 2", [](PlxEffects& t) { t.Add<TPlxEffectGlow>(); }, {3, 3, 3, 3}},
      {"glow 2.5", [](PlxEffects& t) { t.Add<TPlxEffectGlow>()->SetSmooth(2.5f); }, {3, 3, 3, 3}},
      {"relative glow",
       [](PlxEffects& t) {
         auto* glow = t.Add<TPlxEffectGlow>();
         glow->SetPersent(true);
       },
       {0, 0, 0, 0}},
      {"contour", [](PlxEffects& t) { t.Add<TPlxEffectConture>(); }, {2, 2, 2, 2}},
      {"contour 1 2 3 4", [](PlxEffects& t) { t.Add<TPlxEffectConture>()->SetSize(TFloatRect(1, 2, 3, 4)); },
       {1, 2, 3, 4}},
      {"frame art",
       [](PlxEffects& t) { t.Add<TPlxEffectFrame>()->SetSegmentWidth(5); }, {0, 0, 0, 0}},
      {"frame segment 5",
       [](PlxEffects& t) {
         auto* frame = t.Add<TPlxEffectFrame>();
         frame->Mode = efm_Segment;
         frame->SetSegmentWidth(5);
       },
       {5, 5, 5, 5}},
      {"reflection", [](PlxEffects& t) { t.Add<TPlxEffectReflect>(); }, {0, 0, 0, 3}},
      {"contour and glow add up",
       [](PlxEffects& t) {
         t.Add<TPlxEffectConture>();
         t.Add<TPlxEffectGlow>();
       },
       {5, 5, 5, 5}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Margins add up over the list, so effects left from the case before would spoil the sum.
    Effects->Clear(true);
    c.Build(*this);
    EffectTestExpectRect(Effects->CalcBorder(Layer), c.Margins);
  }
}

TEST_F(PlxEffects, CraftedLengthsGiveFiniteMarginsAndNoHugeBitmap) {
  // 1e30 still fits a float but its square does not, so a length taken from two such offsets turns
  // infinite unless the values are held first. Two later checks pick elements 0 and 7 by index, so
  // the order matters.
  const char* elements[] = {
      R"(<TPlxEffectGlow Enable="True" Smooth="1e30"/>)",
      R"(<TPlxEffectGlow Enable="True" Smooth="-1e30"/>)",
      R"(<TPlxEffectGlow Enable="True" Persent="True" Smooth="10000"/>)",
      R"(<TPlxEffectShadow Enable="True" Smooth="1e30" Offset.X="1e30" Offset.Y="-1e30"/>)",
      R"(<TPlxEffectShadow Enable="True" Persent="True" Smooth="10000" Offset.X="10000" Offset.Y="10000"/>)",
      R"(<TPlxEffectShadow Enable="True" Mode="1" Persent="True" Smooth="10000" Offset.X="-10000" Offset.Y="10000"/>)",
      R"(<TPlxEffectConture Enable="True" Size.X1="1e30" Size.Y1="-1e30" Size.X2="1e30" Size.Y2="-1e30"/>)",
      R"(<TPlxEffectConture Enable="True" Persent="True" Size.X1="1e4" Size.Y1="1e4" Size.X2="1e4" Size.Y2="1e4"/>)",
      R"(<TPlxEffectReflect Enable="True" Offset="1e30" Depth="1e30"/>)",
      R"(<TPlxEffectReflect Enable="True" Persent="True" Offset="10000" Depth="10000"/>)",
      R"(<TPlxEffectReflect Enable="True" Offset="-1e30" Depth="-1e30"/>)",
  };
  const TRect content(40, 40, 216, 216);
  TBitmap32 before;
  EffectTestContent(before, 256, 256, content);
  for (const char* element : elements) {
    SCOPED_TRACE(element);
    Effects->Clear(true);
    // The class name is cut out of the element: the part before the first blank is
    // "<TPlxEffectGlow", and mid(1) drops the bracket. The class found by that name creates the
    // effect in the list.
    auto* effect = dynamic_cast<TPlxEffect*>(
        FindPlxClass(QString::fromUtf8(element).section(QLatin1Char(' '), 0, 0).mid(1))->Create(Effects));
    ASSERT_NE(effect, nullptr);
    // Loading stores the numbers without the limits of the setters, which is how such lengths
    // reach the margins and the drawing at all.
    ASSERT_TRUE(effect->LoadFromString(QString::fromUtf8(element)));
    const TFloatRect margins = Effects->CalcBorder(Layer);
    EXPECT_TRUE(std::isfinite(margins.Left) && std::isfinite(margins.Top) && std::isfinite(margins.Right) &&
                std::isfinite(margins.Bottom));
    const TFloatRect shadow = Effects->CalcShadow(TFloatRect(0, 0, 100, 100), TFloatRect());
    EXPECT_TRUE(std::isfinite(shadow.Left) && std::isfinite(shadow.Bottom));
    TBitmap32 buffer;
    // Drawn on a copy, so each element starts from the same content and not from the result of the
    // one before.
    buffer.Assign(before);
    EXPECT_NO_THROW(Effects->Apply(Layer, buffer, TFloatRect(40, 40, 216, 216)));
    // Whatever was drawn stays within a bitmap the decoders would allow.
    EXPECT_LE(static_cast<int64_t>(buffer.Width()) * buffer.Height(), int64_t{512} * 1024 * 1024 / 4);
  }
  // The stored values are kept as read.
  auto* glow = TPlxEffectGlow::Create(Effects);
  ASSERT_TRUE(glow->LoadFromString(QString::fromUtf8(elements[0])));
  // The setter would have stored 10000 at most, so the full value shows that limits apply on use
  // and leave the stored data as it was.
  EXPECT_EQ(glow->Smooth(), 1e30f);
  auto* contour = TPlxEffectConture::Create(Effects);
  ASSERT_TRUE(contour->LoadFromString(QString::fromUtf8(elements[7])));
  EXPECT_EQ(contour->Size(), TFloatRect(1e4f, 1e4f, 1e4f, 1e4f));
}

TEST_F(PlxEffects, RelativeShadowAndReflectionRefuseAHugeBitmap) {
  TBitmap32 before;
  EffectTestContent(before, 256, 256, TRect(40, 40, 216, 216));
  auto* shadow = Add<TPlxEffectShadow>();
  shadow->SetPersent(true);
  ASSERT_TRUE(shadow->LoadFromString(QStringLiteral(R"(<TPlxEffectShadow Persent="True" Smooth="10000"/>)")));
  TBitmap32 buffer;
  buffer.Assign(before);
  TFloatRect rect(40, 40, 216, 216);
  shadow->Apply(Layer, buffer, rect);
  // A stored blur beyond the whole shorter side draws as the whole side, as the setter stores it.
  auto* widest = Add<TPlxEffectShadow>();
  widest->SetPersent(true);
  // 1 is the largest relative blur the setter keeps, which makes this shadow the reference for the
  // loaded 10000.
  widest->SetSmooth(1);
  TBitmap32 expected;
  expected.Assign(before);
  TFloatRect expectedRect(40, 40, 216, 216);
  widest->Apply(Layer, expected, expectedRect);
  // Without this check the comparison below would also hold if neither shadow had drawn anything.
  EXPECT_FALSE(EffectTestSameBitmap(expected, before));
  EXPECT_TRUE(EffectTestSameBitmap(buffer, expected));
  // Both shadows are relative, so neither grows its rectangle.
  EXPECT_EQ(rect, expectedRect);
  buffer.Assign(before);
  rect = TFloatRect(40, 40, 216, 216);

  auto* reflect = Add<TPlxEffectReflect>();
  ASSERT_TRUE(reflect->LoadFromString(QStringLiteral(R"(<TPlxEffectReflect Persent="True" Depth="10000"/>)")));
  // Unlike the blur, an excessive depth is not cut down: the reflection draws nothing and leaves
  // both the pixels and the rectangle as they were.
  reflect->Apply(Layer, buffer, rect);
  EXPECT_TRUE(EffectTestSameBitmap(buffer, before));
  EXPECT_EQ(rect, TFloatRect(40, 40, 216, 216));
}

TEST_F(PlxEffects, StoredBlursAreHeldWhereTheyGrowTheBuffer) {
  // A blur grows the buffer by 1.5 x its radius on every side: a stored radius of thousands of
  // pixels draws as the largest one, and one below 0 as none (it never shrinks the rectangle).
  struct TCase {
    // The offsets are 0, so the reach comes from the blur alone. The radius is held at 300, hence
    // 300 x 1.5 = 450 for 300, 3080 and 1e30 alike, while 20 gives 30. Negative values and nan
    // count as no blur.
    const char* Element;
    float Reach;
  } cases[] = {
      {R"(<TPlxEffectShadow Enable="True" Smooth="3080" Offset.X="0" Offset.Y="0"/>)", 450},
      {R"(<TPlxEffectShadow Enable="True" Smooth="300" Offset.X="0" Offset.Y="0"/>)", 450},
      {R"(<TPlxEffectShadow Enable="True" Smooth="-50" Offset.X="0" Offset.Y="0"/>)", 0},
      {R"(<TPlxEffectShadow Enable="True" Smooth="nan" Offset.X="0" Offset.Y="0"/>)", 0},
      {R"(<TPlxEffectGlow Enable="True" Smooth="1e30"/>)", 450},
      {R"(<TPlxEffectGlow Enable="True" Smooth="20"/>)", 30},
      {R"(<TPlxEffectGlow Enable="True" Smooth="-1e30"/>)", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Element);
    Effects->Clear(true);
    auto* effect = dynamic_cast<TPlxEffect*>(
        FindPlxClass(QString::fromUtf8(c.Element).section(QLatin1Char(' '), 0, 0).mid(1))->Create(Effects));
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(effect->LoadFromString(QString::fromUtf8(c.Element)));
    EffectTestExpectRect(Effects->CalcBorder(Layer), TFloatRect(c.Reach, c.Reach, c.Reach, c.Reach));
  }
  // The drawing blurs by the held radius too: a shadow stored at 3080 pixels looks as one at 300.
  TBitmap32 before;
  EffectTestContent(before, 64, 64, TRect(16, 16, 48, 48));
  // Draws one shadow on a fresh copy of the content. The list is cleared first and the grown
  // rectangle is dropped, so two calls differ only in the smooth value.
  auto draw = [&](float Smooth, TBitmap32& Buffer) {
    Effects->Clear(true);
    auto* shadow = Add<TPlxEffectShadow>();
    shadow->SetOffset(TFloatPoint(0, 0));
    // 3080 passes the setter, whose absolute limit is 10000, so the hold at 300 has to happen in
    // the drawing.
    shadow->SetSmooth(Smooth);
    Buffer.Assign(before);
    TFloatRect rect(16, 16, 48, 48);
    shadow->Apply(Layer, Buffer, rect);
  };
  TBitmap32 held, widest;
  draw(3080, held);
  draw(300, widest);
  // Shows that the widest blur draws something; otherwise the equality below would prove nothing.
  EXPECT_FALSE(EffectTestSameBitmap(widest, before));
  EXPECT_TRUE(EffectTestSameBitmap(held, widest));
}

TEST_F(PlxEffects, ContourDrawsOpaqueBandsAroundTheContent) {
  auto* contour = Add<TPlxEffectConture>();
  // The colour has half alpha, yet the bands are expected with alpha 0xFF: the contour takes only
  // the colour channels.
  contour->SetColor(0x80FF0000u);
  TBitmap32 buffer;
  EffectTestContent(buffer, 60, 40, TRect(10, 10, 50, 30));
  TFloatRect rect(10, 10, 50, 30);
  contour->Apply(Layer, buffer, rect);
  EXPECT_EQ(rect, TFloatRect(8, 8, 52, 32));
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 60; ++x) {
      // Both tests use exclusive right and bottom edges, as the rectangles do: the grown one
      // covers columns 8 to 51, the content 10 to 49. The pixels between the two are the bands,
      // two wide on each side.
      const bool outer = x >= 8 && x < 52 && y >= 8 && y < 32;
      const bool inner = x >= 10 && x < 50 && y >= 10 && y < 30;
      const TColor32 expected = inner ? 0xFF0000FFu : outer ? 0xFFFF0000u : kEffectTestBack;
      ASSERT_EQ(buffer.Pixel(x, y), expected) << x << "," << y;
    }
  // A fractional rectangle is rounded inward; the bands start at the rounded edges.
  EffectTestContent(buffer, 60, 40, TRect(0, 0, 0, 0));
  // Inward means left and top up to 11, right and bottom down to 49 and 29. A band of one pixel
  // then lies on column and row 10 before the content, and on column 49 and row 29 just past it,
  // while (11, 11) and (48, 28) stay background.
  rect = TFloatRect(10.4f, 10.6f, 49.6f, 29.4f);
  contour->SetSize(TFloatRect(1, 1, 1, 1));
  contour->Apply(Layer, buffer, rect);
  EXPECT_EQ(buffer.Pixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(buffer.Pixel(11, 11), kEffectTestBack);
  EXPECT_EQ(buffer.Pixel(49, 29), 0xFFFF0000u);
  EXPECT_EQ(buffer.Pixel(48, 28), kEffectTestBack);
}

TEST_F(PlxEffects, ReflectionMirrorsTheLastRowsAndFades) {
  TBitmap32 buffer(20, 40);
  buffer.Clear(kEffectTestBack);
  // Each row carries its own number in the blue channel, so a mirrored pixel tells which row it
  // came from: 0x1D is row 29.
  for (int32_t y = 10; y < 30; ++y) buffer.FillRect(0, y, 20, y + 1, 0xFF000000u | static_cast<TColor32>(y));
  auto* reflect = Add<TPlxEffectReflect>();
  TFloatRect rect(0, 10, 20, 30);
  reflect->Apply(Layer, buffer, rect);
  // The bottom grows by offset and depth, 30 + 1 + 2 = 33, the same 3 that the margins report.
  EXPECT_EQ(rect, TFloatRect(0, 10, 20, 33));
  EXPECT_EQ(buffer.Pixel(5, 30), 0xFF00001Du);                                     // row 29, full alpha
  EXPECT_EQ(buffer.Pixel(5, 31), (static_cast<TColor32>(255 - 191) << 24) | 28u);  // row 28
  // Depth 2 copies two rows, into 30 and 31; row 32 lies inside the grown rectangle but is not
  // written.
  EXPECT_EQ(buffer.Pixel(5, 32), kEffectTestBack);

  // Deeper than the content: at most the content's three rows are copied.
  buffer.Clear(kEffectTestBack);
  for (int32_t y = 10; y < 13; ++y) buffer.FillRect(0, y, 20, y + 1, 0xFF000000u | static_cast<TColor32>(y));
  reflect->SetDepth(10);
  rect = TFloatRect(0, 10, 20, 13);
  reflect->Apply(Layer, buffer, rect);
  EXPECT_EQ(buffer.Pixel(0, 13), 0xFF00000Cu);
  EXPECT_EQ(buffer.Pixel(0, 14), (static_cast<TColor32>(255 - 128) << 24) | 11u);
  // The last copied row has faded to alpha 0, but its colour is still written: the pixel reads 10,
  // the source row, and not the background.
  EXPECT_EQ(buffer.Pixel(0, 15), 10u);
  EXPECT_EQ(buffer.Pixel(0, 16), kEffectTestBack);
}

TEST_F(PlxEffects, BleedActsOnlyAfterAnotherEffect) {
  TBitmap32 before;
  EffectTestContent(before, 60, 40, TRect(10, 10, 50, 30));
  TBitmap32 buffer;
  buffer.Assign(before);
  Add<TPlxEffectBleed>();
  // The bleed is alone in the list, so there is no earlier effect whose edge it could extend.
  Effects->Apply(Layer, buffer, TFloatRect(10, 10, 50, 30));
  EXPECT_TRUE(EffectTestSameBitmap(buffer, before));

  // A disabled effect before it does not count.
  Effects->Clear(true);
  Add<TPlxEffectConture>(false);
  auto* contour = Add<TPlxEffectConture>();
  contour->SetColor(0xFFFF0000u);
  // The order becomes enabled contour, disabled contour, bleed. The buffer still holds the
  // untouched content, since the first Apply changed nothing.
  Effects->Move(contour, 0);
  Add<TPlxEffectBleed>();
  Effects->Apply(Layer, buffer, TFloatRect(10, 10, 50, 30));
  // The bleed fills outside the rectangle the contour grew, from its red edges.
  EXPECT_EQ(buffer.Pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(buffer.Pixel(30, 0), 0xFFFF0000u);
  EXPECT_EQ(buffer.Pixel(0, 20), 0xFFFF0000u);
  EXPECT_EQ(buffer.Pixel(59, 39), 0xFFFF0000u);
  // The content inside the rectangle keeps its colour; only what lies outside is filled.
  EXPECT_EQ(buffer.Pixel(30, 20), 0xFF0000FFu);

  // A rectangle that covers the whole buffer changes nothing.
  buffer.Assign(before);
  TFloatRect all(0, 0, 60, 40);
  // Applied directly and not through the list, so the rule about an earlier effect plays no part;
  // there is simply nothing outside the rectangle to fill.
  TPlxEffectBleed::Create(Effects)->Apply(Layer, buffer, all);
  EXPECT_TRUE(EffectTestSameBitmap(buffer, before));
}

TEST_F(PlxEffects, ShadowsDrawAndGrowTheRectangle) {
  TBitmap32 before;
  EffectTestContent(before, 40, 40, TRect(10, 10, 30, 30));
  auto* shadow = Add<TPlxEffectShadow>();
  // Without blur the shadow has a hard edge, so single pixels can be checked.
  shadow->SetSmooth(0);
  TBitmap32 buffer;
  buffer.Assign(before);
  TFloatRect rect(10, 10, 30, 30);
  shadow->Apply(Layer, buffer, rect);
  const float reach = 1.5f * std::sqrt(8.0f);
  // The rectangle grows by 1.5 times the offset's length on all four sides, including left and
  // top, where this shadow does not fall.
  EffectTestExpectRect(rect, TFloatRect(10 - reach, 10 - reach, 30 + reach, 30 + reach));
  // A hard shadow two pixels down and right: black under the corner, the content unchanged.
  EXPECT_EQ(buffer.Pixel(31, 31) >> 24, 0xFFu);
  // The content ends at 29, so the shadow moved by 2 ends at 31: this is its last pixel. Black
  // over the background lowers the blue below 0x44.
  EXPECT_LT(buffer.Pixel(31, 31) & 0xFFu, before.Pixel(31, 31) & 0xFFu);
  EXPECT_EQ(buffer.Pixel(20, 20), 0xFF0000FFu);

  // Fully transparent: nothing drawn, the rectangle still grown.
  buffer.Assign(before);
  // 0 is opaque and 1 fully transparent, so this turns the drawing off without disabling the
  // effect.
  shadow->SetTransparent(1);
  rect = TFloatRect(10, 10, 30, 30);
  shadow->Apply(Layer, buffer, rect);
  EXPECT_TRUE(EffectTestSameBitmap(buffer, before));
  EXPECT_GT(rect.Right, 30);

  // Relative effects leave the rectangle to the next effect.
  TPlxEffect* relatives[] = {Add<TPlxEffectShadow>(), Add<TPlxEffectGlow>(), Add<TPlxEffectConture>(),
                             Add<TPlxEffectReflect>()};
  // Each effect is applied by itself on a fresh copy and a fresh rectangle, so a change of the
  // rectangle can be laid to that effect.
  for (TPlxEffect* effect : relatives) {
    SCOPED_TRACE(effect->ClassName().toStdString());
    effect->SetPersent(true);
    buffer.Assign(before);
    rect = TFloatRect(10, 10, 30, 30);
    effect->Apply(Layer, buffer, rect);
    EXPECT_EQ(rect, TFloatRect(10, 10, 30, 30));
  }
}

TEST_F(PlxEffects, ShadowDirectionSettersAndRelativeRanges) {
  auto* shadow = Add<TPlxEffectShadow>();
  // Setting the angle or the size recomputes the offset as size x (sin, cos), so angle 0 points
  // down and pi / 2 to the right: size 4 gives (4, 0) here and (0, 4) below.
  shadow->SetAngle(std::numbers::pi_v<float> / 2);
  shadow->SetSize(4);
  EXPECT_NEAR(shadow->Offset().X, 4, 1e-5);
  EXPECT_NEAR(shadow->Offset().Y, 0, 1e-5);
  shadow->SetAngle(0);
  EXPECT_NEAR(shadow->Offset().X, 0, 1e-5);
  EXPECT_NEAR(shadow->Offset().Y, 4, 1e-5);
  // Setting the offset leaves the direction.
  shadow->SetOffset(TFloatPoint(7, 7));
  // The dependence runs one way: after an offset of (7, 7) size and angle still hold their last
  // set values.
  EXPECT_EQ(shadow->Size(), 4);
  EXPECT_EQ(shadow->Angle(), 0);
  shadow->SetOffset(TFloatPoint(20000, -20000));
  // Absolute offsets are limited to 10000 in either direction, each coordinate by itself and with
  // its sign kept.
  EXPECT_EQ(shadow->Offset(), TFloatPoint(10000, -10000));
  // Relative lengths are fractions, clamped; switching converts nothing.
  shadow->SetPersent(true);
  EXPECT_EQ(shadow->Offset(), TFloatPoint(10000, -10000));
  shadow->SetOffset(TFloatPoint(2, -3));
  // In relative mode the limits are -1 and 1 for the offset; smooth below is held to 1, and a
  // negative transparency becomes 0.
  EXPECT_EQ(shadow->Offset(), TFloatPoint(1, -1));
  shadow->SetSmooth(5);
  EXPECT_EQ(shadow->Smooth(), 1);
  shadow->SetTransparent(-1);
  EXPECT_EQ(shadow->Transparent(), 0);
}

TEST_F(PlxEffects, AbsoluteLengthsAreReadAndWrittenInDesignUnits) {
  auto* glow = Add<TPlxEffectGlow>();
  // The handler supplies a design scale of 2. The setter divides by it and the getter multiplies:
  // 10 is stored as 5 and read back as 10.
  glow->OnGetDesign = [](TPlxGraphic*, float& Scale) { Scale = 2; };
  glow->SetSmooth(10);
  EXPECT_EQ(glow->Smooth(), 10);
  glow->OnGetDesign = nullptr;
  EXPECT_EQ(glow->Smooth(), 5);  // stored
  // The margin works on the stored value: 5 x 1.5 = 7.5.
  EffectTestExpectRect(Effects->CalcBorder(Layer), TFloatRect(7.5f, 7.5f, 7.5f, 7.5f));
  glow->SetSmooth(20000);
  // The handler is gone, so the value is stored as given, up to the limit of 10000.
  EXPECT_EQ(glow->Smooth(), 10000);
}

TEST_F(PlxEffects, TheLastEnabledShadowGivesOffsetAndSmooth) {
  EXPECT_EQ(Effects->GetOffsetShadow(), TFloatPoint(0, 0));
  EXPECT_EQ(Effects->GetSmoothShadow(), 0);
  auto* first = Add<TPlxEffectShadow>();
  first->SetOffset(TFloatPoint(3, 4));
  auto* second = Add<TPlxEffectShadow>();
  second->SetOffset(TFloatPoint(-1, 5));
  second->SetSmooth(7);
  // The last shadow in the list, but disabled, so the one before it has to answer.
  Add<TPlxEffectShadow>(false)->SetOffset(TFloatPoint(9, 9));
  EXPECT_EQ(Effects->GetOffsetShadow(), TFloatPoint(-1, 5));
  EXPECT_EQ(Effects->GetSmoothShadow(), 7);
  // Relative shadows are measured on the location.
  second->SetPersent(true);
  second->SetOffset(TFloatPoint(0.5f, 0));
  second->SetSmooth(0);
  // An enabled absolute shadow would give CalcBorder margins of its own, 1.5 x 5 for the offset
  // (3, 4), and hide that the relative one gives none.
  first->SetEnable(false);
  // A relative shadow has no length without a location, so it is absent from CalcBorder and
  // appears here, where the location is passed in.
  EffectTestExpectRect(Effects->CalcShadow(TFloatRect(0, 0, 100, 50), TFloatRect()), TFloatRect(-50, -50, 50, 50));
  EXPECT_EQ(Effects->CalcBorder(Layer), TFloatRect());
}

TEST_F(PlxEffects, UndoOfTheShadowsDirectionRestoresItsOffset) {
  auto* shadow = Add<TPlxEffectShadow>();
  // Leaves the history empty, so the count below covers the change of the angle alone.
  History.Clear();
  const TFloatPoint before = shadow->Offset();
  shadow->SetAngle(0);
  // Changing the angle also changes the offset, but both belong to one step, so a single undo
  // brings both back.
  EXPECT_EQ(History.Count(), 1);
  History.Undo();
  EXPECT_EQ(shadow->Offset(), before);
  EXPECT_FLOAT_EQ(shadow->Angle(), std::numbers::pi_v<float> / 4);
  History.Redo();
  // The size stays at sqrt(8) while the angle turns to 0, so the whole length lies on Y.
  EXPECT_EQ(shadow->Offset(), TFloatPoint(0, shadow->Size()));
  shadow->SetSize(5);
  History.Undo();
  // Undoing the size must bring back the offset belonging to the old size and the new angle, not
  // the offset from before the angle changed.
  EXPECT_EQ(shadow->Offset(), TFloatPoint(0, shadow->Size()));
  EXPECT_FLOAT_EQ(shadow->Size(), std::sqrt(8.0f));
}

TEST_F(PlxEffects, EveryRecordedPropertyUndoes) {
  auto* shadow = Add<TPlxEffectShadow>();
  auto* glow = Add<TPlxEffectGlow>();
  auto* contour = Add<TPlxEffectConture>();
  auto* frame = Add<TPlxEffectFrame>();
  auto* reflect = Add<TPlxEffectReflect>();
  History.Clear();
  // Each value from here on differs from the creation default, so each setter makes one step and
  // its undo shows in the checks below.
  shadow->SetMode(esm_Inner);
  shadow->SetColor(0xFF112233u);
  shadow->SetSmooth(3);
  shadow->SetOffset(TFloatPoint(5, 6));
  shadow->SetTransparent(0.5f);
  glow->SetColor(0xFF445566u);
  glow->SetSmooth(4);
  glow->SetTransparent(0.25f);
  contour->SetColor(0xFF778899u);
  contour->SetSize(TFloatRect(1, 2, 3, 4));
  frame->SetArtRect(TFloatRect(1, 2, 3, 4));
  frame->SetSegmentWidth(6);
  frame->SetTransparent(0.5f);
  reflect->SetOffset(3);
  reflect->SetDepth(9);
  reflect->SetSmooth(2);
  reflect->SetTransparent(0.5f);
  // Persent is no undo step.
  reflect->SetPersent(true);
  reflect->SetPersent(false);
  // 5 steps from the shadow, 3 from the glow, 2 from the contour, 3 from the frame and 4 from the
  // reflection. A new recorded setter above changes this sum.
  EXPECT_EQ(History.Count(), 17);
  while (History.UndoEnable()) History.Undo();
  EXPECT_EQ(shadow->Mode(), esm_Soft);
  EXPECT_EQ(shadow->Color(), 0xFF000000u);
  EXPECT_EQ(shadow->Smooth(), 0.5f);
  EXPECT_EQ(shadow->Offset(), TFloatPoint(2, 2));
  EXPECT_EQ(shadow->Transparent(), 0);
  EXPECT_EQ(glow->Color(), 0xFFFFFF00u);
  EXPECT_EQ(glow->Smooth(), 2);
  EXPECT_EQ(glow->Transparent(), 0);
  EXPECT_EQ(contour->Color(), 0xFFFFFFFFu);
  EXPECT_EQ(contour->Size(), TFloatRect(2, 2, 2, 2));
  EXPECT_EQ(frame->ArtRect(), TFloatRect());
  EXPECT_EQ(frame->SegmentWidth(), 0);
  EXPECT_EQ(frame->Transparent(), 0);
  EXPECT_EQ(reflect->Offset(), 1);
  EXPECT_EQ(reflect->Depth(), 2);
  EXPECT_EQ(reflect->Smooth(), 0);
  EXPECT_EQ(reflect->Transparent(), 0);
  while (History.RedoEnable()) History.Redo();
  // One property each of three effects is sampled, with the first and the last effect in the
  // history among them.
  EXPECT_EQ(shadow->Color(), 0xFF112233u);
  EXPECT_EQ(contour->Size(), TFloatRect(1, 2, 3, 4));
  EXPECT_EQ(reflect->Depth(), 9);
}

TEST_F(PlxEffects, AChangeInsideTheListMakesTheLayerRebuild) {
  auto* glow = Add<TPlxEffectGlow>();
  // The test layer collects in Levels the change levels it is told; emptying it first ties the
  // next entry to the one setter call.
  Layer->Levels.clear();
  glow->SetSmooth(5);
  ASSERT_FALSE(Layer->Levels.empty());
  EXPECT_EQ(Layer->Levels.back(), 2);
  Layer->Levels.clear();
  glow->SetPersent(true);
  ASSERT_FALSE(Layer->Levels.empty());
  // The switch to relative lengths records no undo step, but it must reach the layer all the same,
  // because the drawing depends on it.
  EXPECT_EQ(Layer->Levels.back(), 2);
}

// The XML text of an object, its own element only.
QString EffectTestXml(TPlxXmlStorage* Object) {
  QString text;
  // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot stand in a
  // function that returns the text.
  EXPECT_TRUE(Object->SaveToString(text));
  return text;
}

TEST_F(PlxEffects, NewEffectsWriteOnlyWhatDiffersFromTheDocumentDefaults) {
  const QString shadow = EffectTestXml(TPlxEffectShadow::Create(Effects));
  // Size, angle and offset of a new shadow equal what a document assumes when they are missing, so
  // they are left out. The glow's colour and the contour's size differ from those assumed values
  // and must be written.
  EXPECT_FALSE(shadow.contains(QLatin1String("Size=")));
  EXPECT_FALSE(shadow.contains(QLatin1String("Angle=")));
  EXPECT_FALSE(shadow.contains(QLatin1String("Offset.")));
  EXPECT_TRUE(EffectTestXml(TPlxEffectGlow::Create(Effects)).contains(QLatin1String("Color=")));
  EXPECT_TRUE(EffectTestXml(TPlxEffectConture::Create(Effects)).contains(QLatin1String("Size.")));
  auto* frame = TPlxEffectFrame::Create(Effects);
  frame->SetSegmentWidth(5);
  frame->SetTransparent(0.5f);
  const QString frameText = EffectTestXml(frame);
  // The segment width and transparency of a frame are not stored at all, even with values other
  // than 0.
  EXPECT_FALSE(frameText.contains(QLatin1String("SegmentWidth")));
  EXPECT_FALSE(frameText.contains(QLatin1String("Transparent")));
  const qsizetype inter = frameText.indexOf(QLatin1String("<TPlxEffectFrameMaskInter"));
  const qsizetype outer = frameText.indexOf(QLatin1String("<TPlxEffectFrameMaskOuter"));
  const qsizetype image = frameText.indexOf(QLatin1String("<TPlxEffectFrameImage"));
  // indexOf gives -1 for a missing element. With the first position at least 0 and the others
  // rising, all three are present and in this order.
  EXPECT_TRUE(inter >= 0 && inter < outer && outer < image) << frameText.toStdString();
  auto* reflect = TPlxEffectReflect::Create(Effects);
  reflect->SetSmooth(3);
  EXPECT_FALSE(EffectTestXml(reflect).contains(QLatin1String("Smooth")));

  auto* glow = TPlxEffectGlow::Create(Effects);
  ASSERT_TRUE(glow->LoadFromString(QStringLiteral("<TPlxEffectGlow/>")));
  // A missing attribute is set to the document's default, not left at the creation value: the new
  // glow was 0xFFFFFF00 before loading. The contour below goes from 2 to 10 on each side in the
  // same way.
  EXPECT_EQ(glow->Color(), 0xFF000000u);
  auto* contour = TPlxEffectConture::Create(Effects);
  ASSERT_TRUE(contour->LoadFromString(QStringLiteral("<TPlxEffectConture/>")));
  EXPECT_EQ(contour->Size(), TFloatRect(10, 10, 10, 10));
  ASSERT_TRUE(reflect->LoadFromString(QStringLiteral(R"(<TPlxEffectReflect Depth="7"/>)")));
  EXPECT_EQ(reflect->Depth(), 7);
  EXPECT_EQ(reflect->Offset(), 1);
}

TEST_F(PlxEffects, TheListRoundTripsThroughXmlAndCopies) {
  auto* shadow = Add<TPlxEffectShadow>();
  shadow->SetMode(esm_Inner);
  shadow->SetColor(0x80102030u);
  shadow->SetSmooth(3.5f);
  // At the default diagonal angle size 6 gives an offset of about (4.24, 4.24), so the offset
  // compared after loading is a computed one.
  shadow->SetSize(6);
  shadow->SetTransparent(0.25f);
  auto* glow = Add<TPlxEffectGlow>(false);
  glow->SetPersent(true);
  glow->SetSmooth(0.1f);
  Add<TPlxEffectConture>()->SetSize(TFloatRect(1, 2, 3, 4));
  auto* frame = Add<TPlxEffectFrame>();
  frame->Mode = efm_Segment;
  frame->SetArtRect(TFloatRect(5, 6, 7, 8));
  frame->SetSegmentWidth(3);
  frame->Image()->SetFileName(QStringLiteral("frame.png"));
  Add<TPlxEffectReflect>()->SetDepth(11);
  Add<TPlxEffectBleed>(false);

  const QString text = EffectTestXml(Effects);
  // A second list on the same layer, made by this test and therefore freed at its end.
  auto* loaded = TPlxEffectCollection::Create(Layer);
  ASSERT_TRUE(loaded->LoadFromString(text));
  // Writing the loaded list must give the same text again, which covers every stored property of
  // all six effects; the checks that follow look at single values.
  EXPECT_EQ(EffectTestXml(loaded), text);
  ASSERT_EQ(loaded->Count(), 6);
  // Items keep the order in which they were added: shadow 0, glow 1, contour 2, frame 3,
  // reflection 4, bleed 5.
  auto* shadowBack = dynamic_cast<TPlxEffectShadow*>(loaded->Item(0));
  ASSERT_NE(shadowBack, nullptr);
  EXPECT_EQ(shadowBack->Mode(), esm_Inner);
  EXPECT_EQ(shadowBack->Color(), 0x80102030u);
  EXPECT_EQ(shadowBack->Smooth(), 3.5f);
  EXPECT_EQ(shadowBack->Offset(), shadow->Offset());
  EXPECT_EQ(shadowBack->Angle(), shadow->Angle());
  EXPECT_TRUE(shadowBack->Enable());
  auto* glowBack = dynamic_cast<TPlxEffectGlow*>(loaded->Item(1));
  ASSERT_NE(glowBack, nullptr);
  EXPECT_TRUE(glowBack->Persent());
  EXPECT_FALSE(glowBack->Enable());
  auto* frameBack = dynamic_cast<TPlxEffectFrame*>(loaded->Item(3));
  ASSERT_NE(frameBack, nullptr);
  EXPECT_EQ(frameBack->Mode, efm_Segment);
  EXPECT_EQ(frameBack->ArtRect(), TFloatRect(5, 6, 7, 8));
  // The frame had a segment width of 3, but it is not written to XML, so the loaded frame has 0.
  EXPECT_EQ(frameBack->SegmentWidth(), 0);
  EXPECT_EQ(frameBack->Image()->FileName(), QStringLiteral("frame.png"));
  // A bleed starts enabled, so the disabled state must come through the text.
  EXPECT_FALSE(dynamic_cast<TPlxEffectBleed*>(loaded->Item(5))->Enable());

  // A copy of the frame takes its pictures but not the segment width.
  auto* copy = TPlxEffectFrame::Create(Effects);
  copy->Assign(frame);
  EXPECT_EQ(copy->Mode, efm_Segment);
  EXPECT_EQ(copy->ArtRect(), TFloatRect(5, 6, 7, 8));
  EXPECT_EQ(copy->SegmentWidth(), 0);
  EXPECT_EQ(copy->Image()->FileName(), QStringLiteral("frame.png"));
  auto* shadowCopy = TPlxEffectShadow::Create(Effects);
  shadowCopy->Assign(shadow);
  // Comparing the texts covers all stored properties of the shadow at once.
  EXPECT_EQ(EffectTestXml(shadowCopy), EffectTestXml(shadow));
  loaded->Free();
}

TEST_F(PlxEffects, PageAndLayerListsCarryTheirOwnNames) {
  // Made without an owner, so the test frees both lists itself.
  auto* pages = TPlxPageCollection::Create(nullptr);
  auto* layers = TPlxLayerCollection::Create(nullptr);
  const QString pageText = EffectTestXml(pages);
  const QString layerText = EffectTestXml(layers);
  EXPECT_TRUE(pageText.contains(QLatin1String("<TPlxPageCollection")));
  EXPECT_TRUE(layerText.contains(QLatin1String("<TPlxLayerCollection")));
  EXPECT_TRUE(pages->LoadFromString(pageText));
  // The element's name must match the class that reads it: the page list refuses the text of a
  // layer list although both are collections.
  EXPECT_FALSE(pages->LoadFromString(layerText));
  EXPECT_TRUE(layers->LoadFromString(layerText));
  pages->Free();
  layers->Free();
  // The lists are registered in this order, after the effects and filters.
  const char* names[] = {"TPlxPageCollection", "TPlxLayerCollection", "TPlxEffectCollection",
                         "TPlxFilterCollection", "TPlxEffectShadow", "TPlxEffectFrameImage", "TPlxFilterMask"};
  for (const char* name : names) EXPECT_NE(FindPlxClass(QString::fromUtf8(name)), nullptr) << name;
}

}  // namespace
