/*
 * Tests how a gradient turns its colour list, style, shift, angle and reverse flag into pixels,
 * and how it carries them through XML, undo and gradient files. The drawing tests paint buffers
 * sized to the pattern and compare pixels with values worked out by hand, which is why the grey
 * helper, the style table and the drawing helper depend on one another. The file tests use a
 * subclass that counts reads, because right colours alone would not reveal a repeated read. Later
 * fixtures extend the first: one adds an owner with a history, another points the manager's
 * folders into a test directory.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <limits>
#include <memory>

#include "platform/raster/Bitmap32.h"
#include "plx/PlxGradient.h"
#include "plx/PlxManagerFolder.h"
#include "plx/PlxPacked.h"
#include "plx/PlxTestClasses.h"
#include "plx/PlxXml.h"
#include "support/TestSupport.h"

namespace {

constexpr TColor32 kBlack = 0xFF000000u;
constexpr TColor32 kWhite = 0xFFFFFFFFu;
// Root element for files that a counting gradient is to read; it is the name of that class.
const QString kCounting = QStringLiteral("TCountingGradient");

// A gradient that counts how often it reads a gradient file.
class TCountingGradient : public TPlxGradient {
  PLX_OBJECT_CLASS(TCountingGradient)

public:
  int Loads = 0;
  using TPlxGradient::Load;
  // The counter goes up before the inherited read, so a read that fails is counted too. Loads
  // through the other overloads stay uncounted; the using line keeps those callable, since
  // overriding one overload would otherwise hide the rest.
  bool Load(const QString& FileName, TPlxPacked* Pack) override {
    ++Loads;
    return TPlxGradient::Load(FileName, Pack);
  }
};

// The grey of table entry k for black to white over the whole list: trunc(255 x k / 256).
TColor32 Grey(int K) {
  // Integer division cuts the fraction off: k = 128 gives 32640 / 256 = 127 (0x7F), and k = 255
  // gives 65025 / 256 = 254 (0xFE).
  const uint32_t g = static_cast<uint32_t>(255 * K / 256);
  return 0xFF000000u | (g << 16) | (g << 8) | g;
}

// A gradient file whose root, an element of the class Root, names the file FileNameAttr and holds
// the two colours.
QByteArray GradientFile(const QString& FileNameAttr, TColor32 A, TColor32 B,
                        const QString& Root = QStringLiteral("TPlxGradient")) {
  // A colour is a dollar sign, eight hex digits padded with zeros, alpha first, and a closing
  // semicolon. Style 0 is gsRadialC, which differs from the default gsLinearH, so taking on such a
  // file changes the style as well as the colours.
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<%4 Style=\"0\" FileName=\"%1\">"
                        "$%2;$%3;</%4>\n")
      .arg(FileNameAttr)
      .arg(A, 8, 16, QLatin1Char('0'))
      .arg(B, 8, 16, QLatin1Char('0'))
      .arg(Root)
      .toUtf8();
}

// Works with a gradient that has no owner, so changes to it are not recorded in a history.
class PlxGradient : public PlxTest {
protected:
  void SetUp() override {
    PlxTest::SetUp();
    // Registration comes before the first Create and before any document or file that uses the
    // class name as its root element.
    RegisterPlxClass<TCountingGradient>();
    Gradient = TCountingGradient::Create(nullptr);
  }
  void TearDown() override {
    // The gradient goes first, while what the base class set up is still there.
    Gradient->Free();
    PlxTest::TearDown();
  }
  void BlackToWhite() { Gradient->SetColors({kBlack, kWhite}); }
  // Draws into a buffer of the given size with a nearest resampler, so that an unrotated pattern
  // of that size arrives pixel for pixel.
  void DrawInto(TBitmap32& Buffer, int32_t Width, int32_t Height) {
    // A buffer is often reused for several draws. Sizing it to the pattern keeps pixel and table
    // positions in step, and clearing it keeps pixels of the last draw out of the comparison.
    Buffer.SetSize(Width, Height);
    Buffer.Clear(0);
    Buffer.SetResampler(TResampler(TResamplerClass::TNearestResampler));
    Gradient->Draw(&Buffer);
  }

  // Made in SetUp and freed in TearDown. A test that creates a second gradient frees that one
  // itself.
  TCountingGradient* Gradient = nullptr;
};

// Goes through no colours, one colour, and then two colours without a usable target.
TEST_F(PlxGradient, FewerThanTwoColoursOrNoPixelsDrawNothing) {
  TBitmap32 buffer(8, 8);
  // This fill is neither transparent black nor the red added below, so a single painted or cleared
  // pixel would show.
  buffer.Clear(0x12345678u);
  Gradient->Draw(&buffer);
  Gradient->AddColorRGB(255, 0, 0);
  Gradient->Draw(&buffer);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(buffer.Pixel(x, y), 0x12345678u);
  // With a second colour the gradient has something to draw, so what must stop it now is the
  // target: first a bitmap without pixels, then a null pointer.
  Gradient->AddColorRGB(0, 0, 255);
  TBitmap32 empty;
  Gradient->Draw(&empty);
  Gradient->Draw(nullptr);
  EXPECT_TRUE(empty.Empty());
}

// At shift 1 on a line of 256 pixels, pixel x shows table entry x, which mixes at t = x / 256. The
// last entry therefore lies one step short of t = 1.
TEST_F(PlxGradient, TableEntriesMixTowardTheLastColourWithoutReachingIt) {
  BlackToWhite();
  TBitmap32 buffer;
  DrawInto(buffer, 256, 1);
  EXPECT_EQ(buffer.Pixel(0, 0), kBlack);
  EXPECT_EQ(buffer.Pixel(128, 0), 0xFF7F7F7Fu);
  EXPECT_EQ(buffer.Pixel(255, 0), 0xFFFEFEFEu);
  // Shift multiplies the position in the list. At shift 2, pixel 64 lands on t = 64 x 2 / 256 =
  // 0.5 and reads 0x7F. From pixel 128 on, t is 1 or more and holds at the last colour, which is
  // then reached exactly.
  Gradient->SetShift(2);
  DrawInto(buffer, 256, 1);
  EXPECT_EQ(buffer.Pixel(64, 0), 0xFF7F7F7Fu);
  for (int x = 128; x < 256; ++x) ASSERT_EQ(buffer.Pixel(x, 0), kWhite) << x;
  // Three colours: the middle one sits at t = 0.5; alpha mixes like the other channels.
  Gradient->SetShift(1);
  Gradient->SetColors({0x00FF0000u, 0xFF00FF00u, 0xFF0000FFu});
  DrawInto(buffer, 256, 1);
  EXPECT_EQ(buffer.Pixel(128, 0), 0xFF00FF00u);
  // t = 64 / 256 = 0.25 is halfway from the first colour to the middle one: alpha and green rise
  // from 0 to 127, red falls from 255 to 127, and blue stays 0.
  EXPECT_EQ(buffer.Pixel(64, 0), 0x7F7F7F00u);
}

TEST_F(PlxGradient, ShiftThatIsNoNumberStaysInsideTheList) {
  BlackToWhite();
  TBitmap32 buffer;
  // A negative shift, zero and NaN settle on the first colour, infinity on the last. NaN compares
  // unequal to infinity, so the choice below puts it with black.
  for (float shift : {-1.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(shift);
    Gradient->SetShift(shift);
    DrawInto(buffer, 256, 1);
    const TColor32 expected = shift == std::numeric_limits<float>::infinity() ? kWhite : kBlack;
    EXPECT_EQ(buffer.Pixel(200, 0), expected);
  }
}

// K is the table entry expected at pixel X, Y; Grey turns it into the colour to compare.
struct TSpot {
  int32_t X, Y, K;
};
// The size is picked per style so that entries follow from pixel coordinates. The diagonal x + y
// on 128 by 129 pixels runs from 0 to 127 + 128 = 255. With gsRadialTL, (30, 40) lies sqrt(900 +
// 1600) = 50 from the corner; with gsDiagonalRB, (10, 200) gives |10 - 200| = 190; with gsDiamond,
// (200, 10) gives |200 - 127.5| + |10 - 127.5| = 190.
struct TStyleCase {
  TPlxGradientStyle Style;
  int32_t Width, Height;
  TSpot Spots[3];
};

// One pixel per style at three spots, with the table index worked out from the style's formula.
const TStyleCase kStyles[] = {
    {gsRadialC, 362, 362, {{0, 0, 254}, {181, 181, 0}, {361, 90, 201}}},
    {gsRadialT, 362, 181, {{180, 0, 0}, {0, 180, 254}, {300, 60, 133}}},
    {gsRadialB, 362, 181, {{180, 180, 0}, {0, 0, 254}, {300, 120, 133}}},
    {gsRadialL, 181, 362, {{0, 180, 0}, {180, 0, 254}, {60, 300, 133}}},
    {gsRadialR, 181, 362, {{180, 180, 0}, {0, 361, 254}, {120, 300, 133}}},
    {gsRadialTL, 181, 181, {{0, 0, 0}, {180, 180, 254}, {30, 40, 50}}},
    {gsRadialTR, 181, 181, {{180, 0, 0}, {0, 180, 254}, {150, 40, 50}}},
    {gsRadialBL, 181, 181, {{0, 180, 0}, {180, 0, 254}, {30, 140, 50}}},
    {gsRadialBR, 181, 181, {{180, 180, 0}, {0, 0, 254}, {150, 140, 50}}},
    {gsLinearH, 256, 1, {{0, 0, 0}, {255, 0, 255}, {100, 0, 100}}},
    {gsLinearV, 1, 256, {{0, 0, 0}, {0, 255, 255}, {0, 100, 100}}},
    {gsReflectedH, 1, 512, {{0, 0, 255}, {0, 255, 0}, {0, 300, 44}}},
    {gsReflectedV, 512, 1, {{0, 0, 255}, {255, 0, 0}, {300, 0, 44}}},
    {gsDiagonalLF, 128, 129, {{0, 0, 0}, {127, 128, 255}, {10, 20, 30}}},
    {gsDiagonalLB, 128, 129, {{0, 0, 127}, {127, 0, 0}, {0, 128, 255}}},
    {gsDiagonalRF, 256, 256, {{0, 0, 255}, {100, 155, 0}, {100, 100, 55}}},
    {gsDiagonalRB, 256, 256, {{0, 0, 0}, {255, 0, 255}, {10, 200, 190}}},
    {gsArrowL, 129, 256, {{0, 0, 255}, {128, 127, 0}, {10, 200, 190}}},
    {gsArrowR, 129, 256, {{0, 127, 0}, {128, 0, 255}, {10, 200, 82}}},
    {gsArrowU, 256, 129, {{0, 0, 255}, {127, 128, 0}, {200, 10, 190}}},
    {gsArrowD, 256, 129, {{127, 0, 0}, {0, 128, 255}, {200, 10, 82}}},
    {gsDiamond, 256, 256, {{0, 0, 255}, {200, 10, 190}, {128, 128, 1}}},
    {gsButterfly, 256, 256, {{0, 0, 128}, {200, 10, 173}, {10, 200, 82}}},
};

// Black to white lets the entry be read back from the grey, with one exception: entry 1 is cut to
// 255 / 256 = 0 and looks like entry 0. The gsDiamond spot at (128, 128) can't tell those two
// apart.
TEST_F(PlxGradient, EveryStyleFollowsItsFormula) {
  BlackToWhite();
  TBitmap32 buffer;
  for (const TStyleCase& c : kStyles) {
    SCOPED_TRACE(static_cast<int>(c.Style));
    Gradient->SetStyle(c.Style);
    DrawInto(buffer, c.Width, c.Height);
    for (const TSpot& spot : c.Spots) EXPECT_EQ(buffer.Pixel(spot.X, spot.Y), Grey(spot.K)) << spot.X << "," << spot.Y;
  }
}

// Draws a list with the flag set, then the same list written backwards with the flag off, and
// compares whole images. The middle colour keeps its place in both. The ends differ in alpha, so a
// swap that forgot that channel would show.
TEST_F(PlxGradient, ReverseSwapsFirstAndLastColourInEveryStyle) {
  TBitmap32 reversed, swapped;
  for (const TStyleCase& c : kStyles) {
    SCOPED_TRACE(static_cast<int>(c.Style));
    Gradient->SetStyle(c.Style);
    Gradient->SetColors({0xFFFF0000u, 0xFF00FF00u, 0x800000FFu});
    Gradient->SetReverse(true);
    DrawInto(reversed, c.Width, c.Height);
    Gradient->SetColors({0x800000FFu, 0xFF00FF00u, 0xFFFF0000u});
    Gradient->SetReverse(false);
    DrawInto(swapped, c.Width, c.Height);
    ASSERT_EQ(reversed.ToImage(), swapped.ToImage());
  }
}

TEST_F(PlxGradient, RotatedGradientCoversTheWholeBuffer) {
  // Both colours are opaque and the buffer starts transparent, so alpha below 0xFF marks a pixel
  // that the turned pattern missed or covered in part.
  Gradient->SetColors({0xFFFF0000u, 0xFF0000FFu});
  TBitmap32 buffer;
  for (const TStyleCase& c : kStyles) {
    SCOPED_TRACE(static_cast<int>(c.Style));
    Gradient->SetStyle(c.Style);
    for (float angle : {30.0f, 90.0f, 200.0f}) {
      SCOPED_TRACE(angle);
      Gradient->SetAngle(angle);
      // The buffer is not square on purpose. A pattern of 160 by 90 turned by 90 degrees is 90
      // wide and would leave 70 columns bare, so the pattern has to be made larger than the buffer
      // before it is turned.
      buffer.SetSize(160, 90);
      buffer.Clear(0);
      buffer.SetResampler(TResampler(TResamplerClass::TLinearResampler));
      Gradient->Draw(&buffer);
      // Misses are counted and checked once per angle, so a failure reports how many pixels were
      // left out.
      int uncovered = 0;
      for (int y = 0; y < buffer.Height(); ++y)
        for (int x = 0; x < buffer.Width(); ++x) uncovered += (buffer.Pixel(x, y) >> 24) != 0xFF;
      ASSERT_EQ(uncovered, 0);
    }
  }
}

// Compares pixels with each other instead of with fixed greys, since resampling a turned pattern
// need not hit table entries exactly. The style is the default gsLinearH.
TEST_F(PlxGradient, RotationTurnsTheLinearPatternAcross) {
  BlackToWhite();
  TBitmap32 buffer;
  buffer.SetResampler(TResampler(TResamplerClass::TLinearResampler));
  Gradient->SetAngle(90);
  buffer.SetSize(64, 64);
  Gradient->Draw(&buffer);
  // Unrotated the colour runs left to right; turned a quarter it runs along the rows.
  EXPECT_EQ(buffer.Pixel(5, 20), buffer.Pixel(50, 20));
  // Without this check a buffer filled with one flat colour would pass the comparison above.
  EXPECT_NE(buffer.Pixel(20, 5), buffer.Pixel(20, 50));
  // An angle that is no number leaves the buffer as it was.
  buffer.Clear(0x11223344u);
  Gradient->SetAngle(std::numeric_limits<float>::quiet_NaN());
  Gradient->Draw(&buffer);
  EXPECT_EQ(buffer.Pixel(10, 10), 0x11223344u);
}

// The style, shift, angle and reverse flag are moved off their defaults, so a property lost on the
// way would show up in the copy as its default.
TEST_F(PlxGradient, ColoursAreTheElementText) {
  BlackToWhite();
  Gradient->SetStyle(gsDiamond);
  Gradient->SetShift(0.5f);
  Gradient->SetAngle(15);
  Gradient->SetReverse(true);
  TPlxXml xml;
  ASSERT_TRUE(Gradient->Save(xml, nullptr));
  // The digits are upper case with alpha first, and the last colour has its semicolon too.
  EXPECT_EQ(xml.Root().Text(), QStringLiteral("$FF000000;$FFFFFFFF;"));

  TCountingGradient* copy = TCountingGradient::Create(nullptr);
  ASSERT_TRUE(copy->Load(xml, nullptr));
  EXPECT_EQ(copy->Colors(), (TArrayOfColor32{kBlack, kWhite}));
  EXPECT_EQ(copy->Style(), gsDiamond);
  EXPECT_FLOAT_EQ(copy->Shift(), 0.5f);
  EXPECT_FLOAT_EQ(copy->Angle(), 15);
  EXPECT_TRUE(copy->Reverse());
  // An empty text is no colours.
  ASSERT_TRUE(copy->LoadFromString(QStringLiteral("<TCountingGradient/>")));
  EXPECT_TRUE(copy->Colors().empty());
  copy->Free();
}

// The texts fail in different ways: digits that are not hex, an empty entry between semicolons, a
// plain word, and nine hex digits that don't fit into 32 bits. Three of them begin with a good
// entry, so storing colours while still reading would leave a changed list behind.
TEST_F(PlxGradient, BadColourEntryFailsTheElement) {
  for (const char* text : {"$FF000000;$GG;", "$FF000000;;$FFFFFFFF;", "red;", "$FF000000;$1FFFFFFFF;"}) {
    SCOPED_TRACE(text);
    // Set anew in each round, to a colour that none of the texts contains.
    Gradient->SetColors({0xFF112233u});
    const QString doc =
        QStringLiteral("<TCountingGradient Style=\"3\">%1</TCountingGradient>").arg(QLatin1String(text));
    // Style 3 is gsRadialL. A failed load is not rolled back as a whole, so a caller can find the
    // new style next to the old colours.
    EXPECT_FALSE(Gradient->LoadFromString(doc));
    // The attributes before the colours were read; the colours are what they were.
    EXPECT_EQ(Gradient->Style(), gsRadialL);
    EXPECT_EQ(Gradient->Colors(), (TArrayOfColor32{0xFF112233u}));
  }
  // Decimal entries are integers too.
  ASSERT_TRUE(Gradient->LoadFromString(QStringLiteral("<TCountingGradient>1;$2;</TCountingGradient>")));
  EXPECT_EQ(Gradient->Colors(), (TArrayOfColor32{1u, 2u}));
}

// The numbers in use run from 0 (gsRadialC) to 22 (gsButterfly), so 23 is the first one past the
// end. The load itself still succeeds.
TEST_F(PlxGradient, StyleOutsideTheTableReadsAsLinearH) {
  for (const char* value : {"23", "-1", "255", "100000"}) {
    SCOPED_TRACE(value);
    // Starting from another style shows that the fallback is really stored and the old style not
    // just kept.
    Gradient->SetStyle(gsDiamond);
    ASSERT_TRUE(Gradient->LoadFromString(
        QStringLiteral("<TCountingGradient Style=\"%1\">$FF000000;$FFFFFFFF;</TCountingGradient>")
            .arg(QLatin1String(value))));
    EXPECT_EQ(Gradient->Style(), gsLinearH);
    TBitmap32 buffer;
    // Drawing as well proves that the stored style is usable: the last of 256 pixels shows entry
    // 255.
    DrawInto(buffer, 256, 1);
    EXPECT_EQ(buffer.Pixel(255, 0), Grey(255));
  }
  // The highest number in use has to pass, or the limit would be one too low.
  ASSERT_TRUE(Gradient->LoadFromString(QStringLiteral("<TCountingGradient Style=\"22\"/>")));
  EXPECT_EQ(Gradient->Style(), gsButterfly);
}

TEST_F(PlxGradient, ColourListsEditWithoutHistory) {
  // The adding methods return the index of the new entry. AddColor without arguments appends 0,
  // which is transparent black, while AddColorRGB fills in alpha 255, so (1, 2, 3) becomes
  // 0xFF010203.
  EXPECT_EQ(Gradient->AddColor(), 0);
  EXPECT_EQ(Gradient->AddColorRGB(1, 2, 3), 1);
  EXPECT_EQ(Gradient->Colors(), (TArrayOfColor32{0u, 0xFF010203u}));
  // An index past the end or below zero is ignored.
  Gradient->RemoveColor(5);
  Gradient->RemoveColor(-1);
  EXPECT_EQ(Gradient->Colors().size(), 2u);
  Gradient->RemoveColor(0);
  EXPECT_EQ(Gradient->Colors(), (TArrayOfColor32{0xFF010203u}));
}

// Adds a gradient whose owner has a history, so that its changes are recorded. The inherited
// gradient stays beside it without an owner.
class PlxGradientHistory : public PlxGradient {
protected:
  void SetUp() override {
    PlxGradient::SetUp();
    Owner = TTestItem::Create(nullptr);
    Owner->History = &History;
    Owned = TPlxGradient::Create(Owner);
    // Switched on and cleared last, so that nothing done during set-up counts as a step and the
    // tests can start from zero.
    History.SetEnable(true);
    History.Clear();
  }
  void TearDown() override {
    // The owned gradient goes before its owner. The history is a member of the fixture and
    // outlives both.
    Owned->Free();
    Owner->Free();
    PlxGradient::TearDown();
  }
  TPlxHistory History;
  TTestItem* Owner = nullptr;
  TPlxGradient* Owned = nullptr;
};

// The four values are the defaults, so these setters find nothing to change. SetColors makes no
// such comparison: handing back the gradient's own list still records a step.
TEST_F(PlxGradientHistory, EqualStyleRecordsNothingEqualColoursAStep) {
  Owned->SetStyle(gsLinearH);
  Owned->SetShift(1);
  Owned->SetAngle(0);
  Owned->SetReverse(false);
  EXPECT_EQ(History.Count(), 0);
  Owned->SetColors(Owned->Colors());
  EXPECT_EQ(History.Count(), 1);
}

TEST_F(PlxGradientHistory, EmptyIsOneStepThatUndoRestoresWhole) {
  Owned->SetColors({kBlack, 0xFF808080u, kWhite});
  Owned->SetStyle(gsArrowD);
  Owned->SetShift(3);
  Owned->SetAngle(45);
  Owned->SetReverse(true);
  // The setters above recorded steps of their own, so the count is taken here to isolate what
  // Empty adds. Its resets are grouped: a single undo has to bring back the colours, style, shift,
  // angle and reverse flag together.
  const int32_t before = History.Count();
  Owned->Empty();
  EXPECT_EQ(History.Count(), before + 1);
  EXPECT_TRUE(Owned->Colors().empty());
  EXPECT_EQ(Owned->Style(), gsLinearH);
  History.Undo();
  EXPECT_EQ(Owned->Colors(), (TArrayOfColor32{kBlack, 0xFF808080u, kWhite}));
  EXPECT_EQ(Owned->Style(), gsArrowD);
  EXPECT_FLOAT_EQ(Owned->Shift(), 3);
  EXPECT_FLOAT_EQ(Owned->Angle(), 45);
  EXPECT_TRUE(Owned->Reverse());
  History.Redo();
  EXPECT_TRUE(Owned->Colors().empty());
  EXPECT_FALSE(Owned->Reverse());
}

TEST_F(PlxGradientHistory, ChangesMakeTheOwnerRebuild) {
  // Drops the levels noted during set-up, so that what follows comes from SetReverse.
  Owner->Levels.clear();
  Owned->SetReverse(true);
  ASSERT_FALSE(Owner->Levels.empty());
  EXPECT_EQ(Owner->Levels.back(), 2);
}

TEST_F(PlxGradientHistory, UndoOfTheFileNameReloadsTheFormerFile) {
  const QString dir = MakeTestDir(QStringLiteral("grad_undo"));
  const QString a = dir + QStringLiteral("a.grd");
  const QString b = dir + QStringLiteral("b.grd");
  // Each file names itself, so reading it does not conflict with the name being set. The root is
  // the default TPlxGradient, the class of the owned gradient.
  ASSERT_TRUE(WriteTestFile(a, GradientFile(a, kBlack, kWhite)));
  ASSERT_TRUE(WriteTestFile(b, GradientFile(b, 0xFFFF0000u, 0xFF00FF00u)));
  Owned->SetFileName(a);
  Owned->SetFileName(b);
  EXPECT_EQ(Owned->Colors(), (TArrayOfColor32{0xFFFF0000u, 0xFF00FF00u}));
  // One step back leads from b to a. The colours have to follow the name, or the gradient would
  // show b under the name of a.
  History.Undo();
  EXPECT_EQ(Owned->FileName(), a);
  EXPECT_EQ(Owned->Colors(), (TArrayOfColor32{kBlack, kWhite}));
  History.Redo();
  EXPECT_EQ(Owned->Colors(), (TArrayOfColor32{0xFFFF0000u, 0xFF00FF00u}));
}

// A name that ends in a separator, or has nothing before its extension, has no base name and is
// stored as an empty string. Slash and backslash both count as separators.
TEST_F(PlxGradient, FileNameWithoutBaseNameIsEmpty) {
  for (const char* name : {"C:\\Gradients\\", "/tmp/gradients/", ".grd", "/tmp/.grd"}) {
    SCOPED_TRACE(name);
    // A usable name goes in first, so the empty result below can't simply be the starting value.
    Gradient->SetFileName(QStringLiteral("/tmp/x.grd"));
    Gradient->SetFileName(QLatin1String(name));
    EXPECT_EQ(Gradient->FileName(), QString());
  }
}

TEST_F(PlxGradient, ItShowsTheContentOfItsFile) {
  const QString dir = MakeTestDir(QStringLiteral("grad_file"));
  const QString file = dir + QStringLiteral("g.grd");
  BlackToWhite();
  Gradient->SetStyle(gsArrowL);
  ASSERT_TRUE(Gradient->Save(file, nullptr));

  TCountingGradient* other = TCountingGradient::Create(nullptr);
  other->SetFileName(file);
  // Setting the name has to read the file once, not once for the colours and again for the style.
  EXPECT_EQ(other->Loads, 1);
  EXPECT_EQ(other->Colors(), (TArrayOfColor32{kBlack, kWhite}));
  EXPECT_EQ(other->Style(), gsArrowL);
  // A file that is missing empties a gradient whose name is set by hand.
  other->SetFileName(dir + QStringLiteral("missing.grd"));
  // The colours go but the name stays, so the gradient still tells which file it wants. Loading a
  // document with such a name works differently: there the document's own colours are kept.
  EXPECT_TRUE(other->Colors().empty());
  EXPECT_EQ(other->FileName(), dir + QStringLiteral("missing.grd"));
  other->Free();
}

TEST_F(PlxGradient, DocumentKeepsItsColoursWhenItsGradientFileIsMissing) {
  // The folder "gone" is not created, so the directory is missing as well as the file.
  const QString missing = MakeTestDir(QStringLiteral("grad_missing")) + QStringLiteral("gone/g.grd");
  const QString doc = QStringLiteral("<TCountingGradient Style=\"21\" Shift=\"2\" FileName=\"%1\">"
                                     "$FF102030;$FF405060;</TCountingGradient>")
                          .arg(missing);
  ASSERT_TRUE(Gradient->LoadFromString(doc));
  EXPECT_EQ(Gradient->FileName(), missing);
  EXPECT_EQ(Gradient->Colors(), (TArrayOfColor32{0xFF102030u, 0xFF405060u}));
  EXPECT_EQ(Gradient->Style(), gsDiamond);

  // A second round trip checks that the unresolved name and the colours survive being saved
  // together.
  QString saved;
  ASSERT_TRUE(Gradient->SaveToString(saved));
  TCountingGradient* again = TCountingGradient::Create(nullptr);
  ASSERT_TRUE(again->LoadFromString(saved));
  EXPECT_EQ(again->FileName(), missing);
  EXPECT_EQ(again->Colors(), (TArrayOfColor32{0xFF102030u, 0xFF405060u}));
  EXPECT_EQ(again->Style(), gsDiamond);
  EXPECT_FLOAT_EQ(again->Shift(), 2);
  again->Free();
}

TEST_F(PlxGradient, DocumentTakesTheContentOfAFileThatExists) {
  const QString dir = MakeTestDir(QStringLiteral("grad_doc"));
  const QString file = dir + QStringLiteral("g.grd");
  ASSERT_TRUE(WriteTestFile(file, GradientFile(file, 0xFFAA0000u, 0xFF00AA00u, kCounting)));
  // The document gives style 9 (gsLinearH) and black to white; the file gives style 0 (gsRadialC)
  // and two other colours. The file has to win on both.
  ASSERT_TRUE(Gradient->LoadFromString(
      QStringLiteral("<TCountingGradient Style=\"9\" FileName=\"%1\">$FF000000;$FFFFFFFF;</TCountingGradient>")
          .arg(file)));
  // The counter covers reads of gradient files, so the document itself is not in this number.
  EXPECT_EQ(Gradient->Loads, 1);
  EXPECT_EQ(Gradient->Style(), gsRadialC);
  EXPECT_EQ(Gradient->Colors(), (TArrayOfColor32{0xFFAA0000u, 0xFF00AA00u}));
}

// File a names b, and b names a. Following the name found inside a file would make them load each
// other in turn, so the name that was set has to win over the one in the file.
TEST_F(PlxGradient, FilesThatNameEachOtherLoadOnceEach) {
  const QString dir = MakeTestDir(QStringLiteral("grad_cycle"));
  const QString a = dir + QStringLiteral("a.grd");
  const QString b = dir + QStringLiteral("b.grd");
  ASSERT_TRUE(WriteTestFile(a, GradientFile(b, 0xFF0000AAu, 0xFF0000BBu, kCounting)));
  ASSERT_TRUE(WriteTestFile(b, GradientFile(a, 0xFF0000CCu, 0xFF0000DDu, kCounting)));

  Gradient->SetFileName(a);
  EXPECT_EQ(Gradient->Loads, 1);
  EXPECT_EQ(Gradient->FileName(), a);
  EXPECT_EQ(Gradient->Colors(), (TArrayOfColor32{0xFF0000AAu, 0xFF0000BBu}));
  // The count goes from 1 to 2: one read for b, and none for the a that b names.
  Gradient->SetFileName(b);
  EXPECT_EQ(Gradient->Loads, 2);
  EXPECT_EQ(Gradient->FileName(), b);
  EXPECT_EQ(Gradient->Colors(), (TArrayOfColor32{0xFF0000CCu, 0xFF0000DDu}));
  // A document naming one of them reads it once too.
  TCountingGradient* doc = TCountingGradient::Create(nullptr);
  ASSERT_TRUE(doc->LoadFromString(QStringLiteral("<TCountingGradient FileName=\"%1\"/>").arg(a)));
  EXPECT_EQ(doc->Loads, 1);
  EXPECT_EQ(doc->FileName(), a);
  EXPECT_EQ(doc->Colors(), (TArrayOfColor32{0xFF0000AAu, 0xFF0000BBu}));
  doc->Free();
}

// Puts the base, advance and temporary folders side by side in one test directory, so that the
// place of a file decides how its name is saved.
class PlxGradientSave : public PlxGradient {
protected:
  void SetUp() override {
    PlxGradient::SetUp();
    Root = MakeTestDir(QStringLiteral("grad_save"));
    PlxManager->FolderBase = QStringList{Root + QStringLiteral("Data/")};
    PlxManager->FolderAdvance = QStringList{Root + QStringLiteral("User/")};
    PlxManager->FolderTemp = QStringList{Root + QStringLiteral("Temp/")};
    BlackToWhite();
  }
  // The "FileName" written for a gradient of that file, saved with or without a container.
  QString Written(const QString& File, TPlxPacked* Pack) {
    // The file has to exist before SetFileName reads it. EXPECT is used because ASSERT can't stand
    // in a function that returns a value.
    EXPECT_TRUE(WriteTestFile(File, GradientFile(File, kBlack, kWhite, kCounting)));
    Gradient->SetFileName(File);
    TPlxXml xml;
    // This text can't be mistaken for a file name, so a failed save stands out in the caller's
    // comparison.
    if (!Gradient->Save(xml, Pack)) return QStringLiteral("<failed>");
    return xml.Root().GetProperty(QStringLiteral("FileName"), QString());
  }
  QString Root;
};

TEST_F(PlxGradientSave, ContainerGetsTheRelativeTemporaryOrStoredName) {
  TPlxPacked* pack = TPlxPacked::Create(nullptr);
  // Library files stay where they are.
  EXPECT_EQ(Written(Root + QStringLiteral("Data/Grad/a.grd"), pack), QStringLiteral("Grad\\a.grd"));
  EXPECT_EQ(Written(Root + QStringLiteral("User/b.grd"), pack), QStringLiteral("b.grd"));
  // Both saves above were given the container, yet neither may add a block to it.
  EXPECT_EQ(pack->Count(), 0);
  // An unpacked template's file travels under its name relative to the temporary folder.
  const QString temp = Root + QStringLiteral("Temp/T1/c.grd");
  EXPECT_EQ(Written(temp, pack), QStringLiteral("T1\\c.grd"));
  // Saving the same file again has to find its block instead of adding a second one, hence the
  // count of one.
  EXPECT_EQ(Written(temp, pack), QStringLiteral("T1\\c.grd"));
  ASSERT_EQ(pack->Count(), 1);
  auto* block = dynamic_cast<TPlxPackedBlockFile*>(pack->Item(0));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->SrcName, temp);
  EXPECT_EQ(block->DstName, QStringLiteral("T1\\c.grd"));
  // Any other file travels under a stored name made from its path.
  const QString other = Root + QStringLiteral("Elsewhere/d.grd");
  const QString stored = Written(other, pack);
  // The name is eight upper-case hex digits plus the extension. It comes from the path, which
  // depends on the test directory, so the form is checked here and the repeat below has to give
  // the same name.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}\\.grd$")).match(stored).hasMatch())
      << stored.toStdString();
  EXPECT_EQ(Written(other, pack), stored);
  ASSERT_EQ(pack->Count(), 2);
  block = dynamic_cast<TPlxPackedBlockFile*>(pack->Item(1));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->SrcName, other);
  EXPECT_EQ(block->DstName, stored);
  pack->Free();
}

// Without a container, a file below the base folder is shortened to a relative name. One in the
// advance folder keeps its full path, with backslashes in place of slashes.
TEST_F(PlxGradientSave, WithoutContainerTheNameIsRelativeToTheBaseFolder) {
  EXPECT_EQ(Written(Root + QStringLiteral("Data/Grad/a.grd"), nullptr), QStringLiteral("Grad\\a.grd"));
  const QString other = Root + QStringLiteral("User/b.grd");
  QString expected = other;
  expected.replace(QLatin1Char('/'), QLatin1Char('\\'));
  EXPECT_EQ(Written(other, nullptr), expected);

  // Both come back as the files they name.
  for (const QString& file : {Root + QStringLiteral("Data/Grad/a.grd"), other}) {
    SCOPED_TRACE(file.toStdString());
    Gradient->SetFileName(file);
    QString text;
    ASSERT_TRUE(Gradient->SaveToString(text));
    TCountingGradient* copy = TCountingGradient::Create(nullptr);
    ASSERT_TRUE(copy->LoadFromString(text));
    // Loading turns the backslashes back and completes the relative name, so the copy ends with
    // the absolute path that was set, after a single read.
    EXPECT_EQ(copy->FileName(), file);
    EXPECT_EQ(copy->Loads, 1);
    copy->Free();
  }
}

}  // namespace
