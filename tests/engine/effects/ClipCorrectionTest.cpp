// The colour correction: the routines' properties on small pictures, lookup-table files and names,
// and the settings object with its stored text, preparation and painting.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

#include "engine/effects/ClipCorrection.h"
#include "foundation/ContainerFile.h"
#include "platform/raster/ColorCorrection.h"
#include "support/PixelTestSupport.h"

namespace {

using namespace ColorCorrection;

// A picture of random colours with varied alpha.
void CcPicture(TBitmap32& B, int W = 23, int H = 17, uint32_t Seed = 11) { FillRandom(B, W, H, Seed); }

// Shift picks the channel: 24 alpha, 16 red, 8 green, 0 blue. The result is unsigned, so callers
// that subtract two channels cast to int first or know which one is larger.
uint32_t CcCh(TColor32 P, int Shift) { return (P >> Shift) & 0xFF; }

// Sum of one channel over the picture.
long CcSum(const TBitmap32& B, int Shift) {
  long s = 0;
  for (int i = 0; i < B.Width() * B.Height(); ++i) s += CcCh(B.Bits()[i], Shift);
  return s;
}

// Runs the correction in place. Without Blurred the picture itself is passed as its blurred copy,
// which is enough for the cases that leave Clar at 0. The const_cast is there because the routine
// takes a non-const pointer. INT32_MIN goes in the place of a measured average brightness.
void CcCorrect(TBitmap32& B, int Sat, int Vib, int Clar, int Temp, int Tint, int Expo, int Cont, int Gray = 0, int Neg = 0,
               const TBitmap32* Blurred = nullptr) {
  colorCorrection(B.Width(), B.Height(), B.Bits(), Blurred ? const_cast<uint32_t*>(Blurred->Bits()) : B.Bits(), Sat, Vib,
                  Clar, Temp, Tint, Expo, Cont, INT32_MIN, Gray, Neg);
}

// Builds a table whose every entry is its own coordinate. Red runs fastest, then green, then blue,
// and each entry is three 16-bit values in the order r, g, b. With N = 5 the steps are 0, 16383,
// 32767, 49151 and 65535, the division cutting the fraction. N must be at least 2, or the divisor
// N - 1 is zero.
TLut3D CcIdentityLut(int N) {
  TLut3D t;
  t.N = N;
  for (int b = 0; b < N; ++b)
    for (int g = 0; g < N; ++g)
      for (int r = 0; r < N; ++r)
        for (int v : {r, g, b}) t.Triples.push_back(static_cast<uint16_t>(v * 65535 / (N - 1)));
  return t;
}

// Counters of the replaced entry points.
int CcAvrCalls = 0, CcBlurCalls = 0;
// Counts the call and passes it on to the real routine, so the settings object still gets a true
// brightness while the test watches how often it asks.
void CcCountAvr(int32_t w, int32_t h, uint32_t* px, int32_t* out) {
  ++CcAvrCalls;
  avrBright(w, h, px, out);
}
void CcCountBlur(int32_t w, int32_t h, uint32_t* px) {
  ++CcBlurCalls;
  blur(w, h, px);
}

// Puts plain XML into the form the settings text is stored in, where 60 and 62 are the character
// codes of the two angle brackets. SaveToString writes the same form, as StoredText checks on its
// first characters.
QString CcEscaped(QString Xml) {
  Xml.replace(QLatin1Char('<'), QStringLiteral("&#EM60;"));
  Xml.replace(QLatin1Char('>'), QStringLiteral("&#EM62;"));
  return Xml;
}

}  // namespace

TEST(ColorCorrection, NeutralSettingsLeaveTheBytes) {
  TBitmap32 b;
  CcPicture(b);
  const std::vector<TColor32> before = Pixels(b);
  CcCorrect(b, 0, 0, 0, 0, 0, 0, 0);
  autoImprove(b.Width(), b.Height(), b.Bits(), 0, 0);
  // A strength of 100 with a file that does not exist: the table cannot be read, so the picture
  // has to stay as it was.
  lut3d(b.Width(), b.Height(), b.Bits(), "/nonexistent.cube.bin", 100);
  EXPECT_EQ(Pixels(b), before);
  // One negative turns a channel v into 255 - v, and the second turns it back, so the bytes must
  // match exactly and not just nearly.
  CcCorrect(b, 0, 0, 0, 0, 0, 0, 0, 0, 1);
  CcCorrect(b, 0, 0, 0, 0, 0, 0, 0, 0, 1);
  EXPECT_EQ(Pixels(b), before);  // negative twice
  CcCorrect(b, 0, 0, 0, 0, 0, 0, 0, 1, 0);
  for (int i = 0; i < b.Width() * b.Height(); ++i) {
    const TColor32 p = b.Bits()[i];
    ASSERT_TRUE(CcCh(p, 16) == CcCh(p, 8) && CcCh(p, 8) == CcCh(p, 0));
    // Comparing with the first copy is valid here because the two negatives above restored the
    // picture before the grey step.
    ASSERT_EQ(p >> 24, before[static_cast<size_t>(i)] >> 24);
  }
  // Nothing happens to a picture without pixels.
  CcCorrect(b, 10, 10, 10, 10, 10, 10, 10, 1, 1);
  // No expectation follows these calls: a zero width and null pointers only have to return without
  // touching memory.
  colorCorrection(0, 5, b.Bits(), b.Bits(), 50, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  colorCorrection(5, 5, nullptr, nullptr, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

TEST(ColorCorrection, EachSliderMovesItsChannels) {
  // Values in the middle of the range, so no step is cut at 0 or 255.
  const auto mid = [](TBitmap32& B) {
    // Red runs from 60 to 159, green from 90 to 169 and blue from 70 to 157. Pixel 0 is (60, 90,
    // 70) and pixel 99 has the highest red, 60 + 99 = 159; the contrast and clarity cases probe
    // these two.
    B.SetSize(16, 8);
    for (int i = 0; i < 128; ++i)
      B.Bits()[i] = Argb(200, 60 + static_cast<uint32_t>(i % 100), 90 + static_cast<uint32_t>(i * 7 % 80), 70 + static_cast<uint32_t>(i * 3 % 90));
  };
  // Measures colourfulness as the largest channel minus the smallest, summed over the pixels.
  // Pixel 0 gives 90 - 60 = 30, and a pure grey gives 0.
  const auto spread = [](const TBitmap32& B) {
    long s = 0;
    for (int i = 0; i < B.Width() * B.Height(); ++i) {
      const TColor32 p = B.Bits()[i];
      s += std::max({CcCh(p, 16), CcCh(p, 8), CcCh(p, 0)}) - std::min({CcCh(p, 16), CcCh(p, 8), CcCh(p, 0)});
    }
    return s;
  };
  TBitmap32 base;
  mid(base);
  // Baselines of the untouched picture. The Check functions below capture them by reference, so
  // they must outlive the loop that runs the cases.
  const long r0 = CcSum(base, 16), g0 = CcSum(base, 8), b0 = CcSum(base, 0), s0 = spread(base);
  struct TSliderCase {
    const char* Name;
    std::function<void(TBitmap32&)> Apply;
    std::function<void(const TBitmap32&)> Check;
  };
  const TSliderCase cases[] = {
      {"exposure up", [](TBitmap32& b) { CcCorrect(b, 0, 0, 0, 0, 0, 40, 0); },
       [&](const TBitmap32& b) { EXPECT_GT(CcSum(b, 16), r0); EXPECT_GT(CcSum(b, 8), g0); EXPECT_GT(CcSum(b, 0), b0); }},
      {"exposure down", [](TBitmap32& b) { CcCorrect(b, 0, 0, 0, 0, 0, -40, 0); },
       [&](const TBitmap32& b) { EXPECT_LT(CcSum(b, 16), r0); EXPECT_LT(CcSum(b, 8), g0); EXPECT_LT(CcSum(b, 0), b0); }},
      {"warmer", [](TBitmap32& b) { CcCorrect(b, 0, 0, 0, 50, 0, 0, 0); },
       [&](const TBitmap32& b) { EXPECT_GT(CcSum(b, 16), r0); EXPECT_EQ(CcSum(b, 8), g0); EXPECT_LT(CcSum(b, 0), b0); }},
      {"colder", [](TBitmap32& b) { CcCorrect(b, 0, 0, 0, -50, 0, 0, 0); },
       [&](const TBitmap32& b) { EXPECT_LT(CcSum(b, 16), r0); EXPECT_EQ(CcSum(b, 8), g0); EXPECT_GT(CcSum(b, 0), b0); }},
      {"magenta tint", [](TBitmap32& b) { CcCorrect(b, 0, 0, 0, 0, 50, 0, 0); },
       [&](const TBitmap32& b) { EXPECT_EQ(CcSum(b, 16), r0); EXPECT_LT(CcSum(b, 8), g0); EXPECT_EQ(CcSum(b, 0), b0); }},
      {"green tint", [](TBitmap32& b) { CcCorrect(b, 0, 0, 0, 0, -50, 0, 0); },
       [&](const TBitmap32& b) { EXPECT_GT(CcSum(b, 8), g0); }},
      {"more saturated", [](TBitmap32& b) { CcCorrect(b, 50, 0, 0, 0, 0, 0, 0); }, [&](const TBitmap32& b) { EXPECT_GT(spread(b), s0); }},
      {"less saturated", [](TBitmap32& b) { CcCorrect(b, -50, 0, 0, 0, 0, 0, 0); }, [&](const TBitmap32& b) { EXPECT_LT(spread(b), s0); }},
      {"vibrance", [](TBitmap32& b) { CcCorrect(b, 0, 60, 0, 0, 0, 0, 0); }, [&](const TBitmap32& b) { EXPECT_GT(spread(b), s0); }},
      {"contrast", [](TBitmap32& b) { CcCorrect(b, 0, 0, 0, 0, 0, 0, 50); },
       [&](const TBitmap32& b) {
         // Around 128: a channel below it falls, one above it rises.
         EXPECT_LT(CcCh(b.Bits()[0], 16), 60u);
         // The highest red of the picture, 159 before the correction, so any push away from the
         // middle has to lift it.
         EXPECT_GT(CcCh(b.Bits()[99], 16), 159u);
       }},
      {"clarity",
       [](TBitmap32& b) {
         // A flat grey of 100 stands in for the blurred copy. Clarity moves a pixel away from its
         // blurred value, so red 159 must rise and red 60 must fall. The flat picture needs the
         // same size as the one corrected, as only one width and height are passed.
         TBitmap32 flat(b.Width(), b.Height());
         flat.Clear(Argb(255, 100, 100, 100));
         CcCorrect(b, 0, 0, 50, 0, 0, 0, 0, 0, 0, &flat);
       },
       [&](const TBitmap32& b) { EXPECT_GT(CcCh(b.Bits()[99], 16), 159u); EXPECT_LT(CcCh(b.Bits()[0], 16), 60u); }},
  };
  for (const TSliderCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts from a fresh picture, because Apply changes it in place and the baselines
    // hold only for the unchanged one.
    TBitmap32 b;
    mid(b);
    c.Apply(b);
    c.Check(b);
    // Alpha was set to 200 in every pixel, and no slider may alter it.
    for (int i = 0; i < 128; ++i) ASSERT_EQ(b.Bits()[i] >> 24, 200u);
  }
}

TEST(ColorCorrection, AutoImproveBrightnessAndBlur) {
  // A dull, blue-tinted picture gets wider luminance and a more even balance.
  TBitmap32 b(32, 32);
  for (int i = 0; i < 32 * 32; ++i) b.Bits()[i] = Argb(255, 80 + static_cast<uint32_t>(i % 40), 90 + static_cast<uint32_t>(i % 40), 140 + static_cast<uint32_t>(i % 40));
  // Blue lies 60 above red in each pixel, so the difference is 60 x 1024 = 61440, and the improved
  // picture must come below 30720. The absolute value in the check also catches a correction that
  // overshoots towards red.
  const long tintBefore = CcSum(b, 0) - CcSum(b, 16);
  autoImprove(32, 32, b.Bits(), 100, 100);
  EXPECT_LT(std::abs(CcSum(b, 0) - CcSum(b, 16)), tintBefore / 2);
  uint32_t lo = 255, hi = 0;
  for (int i = 0; i < 32 * 32; ++i) {
    lo = std::min(lo, CcCh(b.Bits()[i], 8));
    hi = std::max(hi, CcCh(b.Bits()[i], 8));
  }
  EXPECT_GT(hi - lo, 39u + 100u);  // the green range was 39 wide
  // Starts at a value no average can have, so a routine that writes nothing fails the check.
  int32_t bright = INT32_MIN;
  TBitmap32 grey(4, 4);
  grey.Clear(Argb(255, 100, 100, 100));
  avrBright(4, 4, grey.Bits(), &bright);
  EXPECT_EQ(bright, 100);  // (61 + 174 + 21) x 100 shr 8
  TBitmap32 c;
  CcPicture(c, 40, 30);
  const std::vector<TColor32> before = Pixels(c);
  blur(40, 30, c.Bits());
  EXPECT_NE(Pixels(c), before);
  EXPECT_EQ(c.Bits()[5] >> 24, before[5] >> 24);
}

TEST(ColorCorrection, LookupTables) {
  QTemporaryDir dir;
  const QString identity = dir.filePath(QStringLiteral("id.cube.bin"));
  // An edge of 17 gives 17 x 17 x 17 entries, so most colours fall between entries and have to be
  // interpolated.
  ASSERT_TRUE(WriteLut3DFile(identity, CcIdentityLut(17)));
  TBitmap32 b;
  CcPicture(b);
  const std::vector<TColor32> before = Pixels(b);
  lut3d(b.Width(), b.Height(), b.Bits(), identity.toUtf8().constData(), 0);
  EXPECT_EQ(Pixels(b), before);
  // At full strength the identity may still move a channel by one level, since its entries are cut
  // to whole numbers and the result is rounded to 8 bits. Hence the tolerance below instead of
  // equality.
  lut3d(b.Width(), b.Height(), b.Bits(), identity.toUtf8().constData(), 100);
  for (size_t i = 0; i < before.size(); ++i)
    for (int s : {0, 8, 16}) ASSERT_LE(std::abs(static_cast<int>(CcCh(b.Bits()[i], s)) - static_cast<int>(CcCh(before[i], s))), 1);
  EXPECT_EQ(b.Bits()[3] >> 24, before[3] >> 24);
  // Damaged files are refused and leave the picture alone.
  QFile source(identity);
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QByteArray good = source.readAll();
  // Each case spoils one thing. The file opens with 8 bytes of magic and a 4-byte edge, lowest
  // byte first, so 0x42 is 66. The edge 1 case carries the 6 bytes of a single entry, so its
  // length fits its edge and only the edge itself can be the reason to refuse it. Ten bytes end in
  // the middle of the edge.
  const struct {
    const char* Name;
    QByteArray Bytes;
  } damaged[] = {
      {"truncated", good.left(good.size() - 1)},
      {"oversized", good + QByteArray(1, '\0')},
      {"wrong magic", QByteArray("XXLUT3D1") + good.mid(8)},
      {"edge 1", good.left(8) + QByteArray("\x01\0\0\0", 4) + QByteArray(6, '\0')},
      {"edge 66", good.left(8) + QByteArray("\x42\0\0\0", 4)},
      {"header only", good.left(10)},
  };
  for (const auto& d : damaged) {
    const QString name = dir.filePath(QString::fromLatin1(d.Name).replace(QLatin1Char(' '), QLatin1Char('_')) + ".cube.bin");
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(d.Bytes);
    // Closing writes out the buffered bytes; a read before that could find a shorter file and
    // refuse it for the wrong reason.
    f.close();
    EXPECT_EQ(ReadLut3DFile(name), nullptr) << d.Name;
    TBitmap32 p;
    // The same default size and seed give the same pixels as the first picture, so it can be
    // compared with the earlier copy.
    CcPicture(p);
    lut3d(p.Width(), p.Height(), p.Bits(), name.toUtf8().constData(), 100);
    EXPECT_EQ(Pixels(p), before) << d.Name;
  }
  // A table is read once and kept while its file stays the same.
  EXPECT_EQ(ReadLut3DFile(identity).get(), ReadLut3DFile(identity).get());
}

// For each way of replacing a file, the test applies the identity table, swaps the file for a grey
// table of equal size, puts the old modification time back and applies it again. The second
// picture must come from the new table, so a kept table may not be judged by size and modification
// time alone.
TEST(ColorCorrection, AReplacedTableIsReadAgainWhateverItsSizeAndTime) {
  // A table that maps every colour to one grey: the same size as the identity of the same edge.
  TLut3D grey = CcIdentityLut(5);
  // The 16-bit value 0x8080 becomes 0x80 in 8 bits, so every pixel mapped through this table ends
  // as 0x808080.
  std::fill(grey.Triples.begin(), grey.Triples.end(), uint16_t(0x8080));
  QTemporaryDir dir;
  const struct {
    const char* Name;
    bool InPlace;  // overwritten through the same inode (a copy onto it), else renamed over it
  } ways[] = {{"renamed over", false}, {"overwritten in place", true}};
  for (const auto& w : ways) {
    const QString path = dir.filePath(QString::fromLatin1(w.Name).replace(QLatin1Char(' '), QLatin1Char('_')) + ".cube.bin");
    ASSERT_TRUE(WriteLut3DFile(path, CcIdentityLut(5)));
    TBitmap32 b;
    CcPicture(b);
    const std::vector<TColor32> before = Pixels(b);
    // This first use makes the identity table the one that is kept; without it the later call
    // would read the file for the first time and prove nothing.
    lut3d(b.Width(), b.Height(), b.Bits(), path.toUtf8().constData(), 100);
    EXPECT_NE(b.Bits()[0] & 0xFFFFFFu, 0x808080u) << w.Name;
    struct stat old {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &old), 0);
    if (w.InPlace) {
      ASSERT_TRUE(WriteLut3DFile(path, grey));
    } else {
      // The new file is written beside the old one, since rename replaces a name in one step only
      // within a file system. The path then leads to another inode.
      const QString side = path + QStringLiteral(".new");
      ASSERT_TRUE(WriteLut3DFile(side, grey));
      ASSERT_EQ(::rename(QFile::encodeName(side).constData(), QFile::encodeName(path).constData()), 0);
    }
    // The old modification time put back, as a copy that keeps times does. Setting it is a change
    // of the file, so its change time moves on: once the clock has passed the old one (the clock
    // of file times advances in ticks), only the change time tells the two files apart.
    const timespec times[2] = {old.st_atim, old.st_mtim};
    struct stat now {};
    // At most 30000 rounds with a pause of a millisecond each, so the wait is bounded at roughly
    // half a minute or somewhat more. If the change time never moves, the loop simply ends and the
    // checks below go on.
    for (int tries = 0; tries < 30000; ++tries) {
      ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
      ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &now), 0);
      if (now.st_ctim.tv_sec != old.st_ctim.tv_sec || now.st_ctim.tv_nsec != old.st_ctim.tv_nsec) break;
      ::usleep(1000);
    }
    // Confirms the setup: were the size or the modification time different, a reader comparing
    // only those would pass as well.
    ASSERT_EQ(now.st_size, old.st_size) << w.Name;
    ASSERT_EQ(now.st_mtim.tv_sec, old.st_mtim.tv_sec) << w.Name;
    ASSERT_EQ(now.st_mtim.tv_nsec, old.st_mtim.tv_nsec) << w.Name;
    TBitmap32 c;
    CcPicture(c);
    lut3d(c.Width(), c.Height(), c.Bits(), path.toUtf8().constData(), 100);
    for (size_t i = 0; i < before.size(); ++i) {
      ASSERT_EQ(c.Bits()[i] & 0xFFFFFFu, 0x808080u) << w.Name << " at " << i;
      ASSERT_EQ(c.Bits()[i] >> 24, before[i] >> 24) << w.Name;
    }
  }
}

TEST(ColorCorrection, TableNamesStayInTheirFolder) {
  ASSERT_TRUE(QDir().mkpath(Lut3DFolder()));
  QTemporaryDir outside;
  const QString target = outside.filePath(QStringLiteral("x.cube.bin"));
  ASSERT_TRUE(WriteLut3DFile(target, CcIdentityLut(2)));
  const QString link = QStringLiteral("test-link-out.cube.bin");
  // Clears a link left by an interrupted run, because QFile::link fails when the name is already
  // taken.
  QFile::remove(Lut3DFolder() + link);
  // The link has an acceptable name and sits inside the folder, but its target lies outside.
  // Checking the name alone would let it through, so the path has to be resolved as well.
  ASSERT_TRUE(QFile::link(target, Lut3DFolder() + link));
  const QString inside = QStringLiteral("test-inside.cube.bin");
  ASSERT_TRUE(WriteLut3DFile(Lut3DFolder() + inside, CcIdentityLut(2)));
  for (const char* name : {"../x.cube.bin", "/tmp/x.cube.bin", "a/b.cube.bin", "a\\b.cube.bin", "x.cube", "",
                           "test-link-out.cube.bin", "missing.cube.bin"})
    EXPECT_TRUE(Lut3DPresetPath(QString::fromUtf8(name)).isEmpty()) << name;
  // The counterpart of the refusals: an ordinary file in the folder is found, so the function does
  // not pass by returning an empty path for everything.
  EXPECT_FALSE(Lut3DPresetPath(inside).isEmpty());
  QFile::remove(Lut3DFolder() + link);
  QFile::remove(Lut3DFolder() + inside);
}

TEST(VlmQtEffects, StoredText) {
  TVlmQtEffects e;
  EXPECT_EQ(e.SaveToString(), QString());
  // The strength alone does not count as a change while the automatic enhancement is off, so the
  // text stays empty.
  e.AutoLight = 70;
  EXPECT_EQ(e.SaveToString(), QString());
  e.Saturation = 30;
  e.Lut3DPreset = QStringLiteral("Тёплый.cube.bin");
  e.Lut3DActive = true;
  e.SetAlpha(60);
  const QString text = e.SaveToString();
  EXPECT_FALSE(text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('>')));
  EXPECT_TRUE(text.startsWith(QStringLiteral("&#EM60;?xml"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("UTF-8")));
  TVlmQtEffects r;
  r.LoadFromString(text);
  EXPECT_EQ(r.Saturation, 30);
  EXPECT_EQ(r.AutoLight, 50);  // read only with the automatic enhancement on
  EXPECT_EQ(r.Lut3DPreset, e.Lut3DPreset);
  EXPECT_TRUE(r.Lut3DActive);
  EXPECT_EQ(r.Alpha(), 60);
  // Inside a project document, the text and its Cyrillic name survive.
  TProjectFile doc;
  doc.WriteString(doc.AddElementXML(QStringLiteral("Project")), QStringLiteral("Color"), text);
  TProjectFile back;
  // The document is turned into text and parsed again, so the settings text passes through a
  // second layer of XML, where its own escaped brackets must come back unchanged.
  back.SimploXML()->LoadFromString(doc.SimploXML()->AsString(true));
  TVlmQtEffects p;
  p.LoadFromString(back.ReadString(back.GetRoot(), QStringLiteral("Color"), QString()));
  EXPECT_EQ(p.Lut3DPreset, e.Lut3DPreset);
  EXPECT_EQ(p.Saturation, 30);

  // Loads an inner fragment into an object that already has Alpha 42 and Saturation 5. These
  // values show what loading resets: with an empty fragment Saturation returns to 0 while Alpha
  // stays 42.
  const auto load = [](const QString& Inner) {
    auto q = std::make_unique<TVlmQtEffects>();
    q->SetAlpha(42);
    q->Saturation = 5;
    q->LoadFromString(CcEscaped(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Settings><QtEff>") + Inner +
                                QStringLiteral("</QtEff></Settings>")));
    return q;
  };
  EXPECT_EQ(load(QStringLiteral("<AutoEn>0</AutoEn><AutoLg>80</AutoLg>"))->AutoLight, 50);
  // The flag is stored as -1 for on, and only then is the strength read; with 0 the default of 50
  // remains.
  EXPECT_EQ(load(QStringLiteral("<AutoEn>-1</AutoEn><AutoLg>80</AutoLg>"))->AutoLight, 80);
  EXPECT_EQ(load(QStringLiteral("<Alpha>150</Alpha>"))->Alpha(), 100);
  EXPECT_EQ(load(QStringLiteral("<Alpha>-5</Alpha>"))->Alpha(), 0);
  EXPECT_EQ(load(QStringLiteral(""))->Alpha(), 42);  // Alpha is never reset
  EXPECT_EQ(load(QStringLiteral(""))->Saturation, 0);
  TVlmQtEffects g;
  g.Contrast = 9;
  // Text that cannot be parsed still resets the settings, so Contrast falls from 9 to 0 and does
  // not keep its old value.
  g.LoadFromString(QStringLiteral("not a document"));
  EXPECT_EQ(g.Contrast, 0);
}

TEST(VlmQtEffects, PrepareCallsOnlyWhatTheSettingsNeed) {
  TVlmQtEffects e;
  TBitmap32 frame;
  CcPicture(frame, 64, 64);
  // The first Prepare binds the entry points, so the counting ones can be put in only afterwards.
  // Later calls leave them in place as long as DLLLoaded is true.
  e.Prepare(frame);
  ASSERT_TRUE(e.DLLLoaded);
  e.AvrBrightProcDLL = CcCountAvr;
  e.BlurProcDLL = CcCountBlur;
  CcAvrCalls = CcBlurCalls = 0;
  e.Prepare(frame);
  EXPECT_EQ(CcAvrCalls + CcBlurCalls, 0);
  e.Contrast = 20;
  e.Clarity = 30;
  e.Prepare(frame);
  // A second call with the same frame size and settings must reuse the brightness and the blurred
  // copy, so both counters stay at 1.
  e.Prepare(frame);
  EXPECT_EQ(CcAvrCalls, 1);
  EXPECT_EQ(CcBlurCalls, 1);
  EXPECT_NE(e.AvrBright, INT32_MIN);
  // A still picture of another size: both are made anew for it.
  TBitmap32 larger;
  CcPicture(larger, 128, 96, 3);
  e.Prepare(larger);
  EXPECT_EQ(CcAvrCalls, 2);
  EXPECT_EQ(CcBlurCalls, 2);
  EXPECT_EQ(e.BlurBitmap.Width(), 128);
  EXPECT_TRUE(e.OnPaint(larger));
  // Without clarity the blurred copy has no use, and Prepare gives its pixels up.
  e.Clarity = 0;
  e.Prepare(larger);
  EXPECT_TRUE(e.BlurBitmap.Empty());
}

TEST(VlmQtEffects, PaintsThroughItsEntryPoints) {
  TBitmap32 frame;
  CcPicture(frame);
  const std::vector<TColor32> before = Pixels(frame);
  TVlmQtEffects e;
  EXPECT_FALSE(e.OnPaint(frame));  // nothing bound before Prepare
  e.NegativeMode = true;
  e.Prepare(frame);
  // One missing entry point is enough for OnPaint to refuse, even though the negative needs no
  // lookup table, and the frame must not be left half painted.
  e.Lut3DProcDLL = nullptr;
  EXPECT_FALSE(e.OnPaint(frame));
  EXPECT_EQ(Pixels(frame), before);
  // Clearing the flag makes the next Prepare bind everything again, which restores the pointer set
  // to null above.
  e.DLLLoaded = false;
  e.Prepare(frame);
  EXPECT_TRUE(e.OnPaint(frame));
  // Colour bits are inverted and alpha is kept: 0x80102030 would become 0x80EFDFCF.
  EXPECT_EQ(frame.Pixel(0, 0), (before[0] & 0xFF000000u) | (~before[0] & 0xFFFFFFu));
  // At Alpha 0, a frame that blends keeps its look.
  TBitmap32 blend;
  CcPicture(blend);
  blend.SetDrawMode(dmBlend);
  // The negative is still on here, so an unchanged picture shows that Alpha 0 hides a correction
  // that would otherwise be plain to see.
  e.SetAlpha(0);
  EXPECT_TRUE(e.OnPaint(blend));
  EXPECT_EQ(Pixels(blend), before);
  // A shipped table changes the picture; a hostile name is skipped.
  e.SetAlpha(100);
  e.NegativeMode = false;
  e.Lut3DActive = true;
  e.Lut3DPreset = QStringLiteral("../Warm.cube.bin");
  TBitmap32 f;
  CcPicture(f);
  // A refused table name is not a failure of painting: OnPaint still reports true and only the
  // table step is left out.
  EXPECT_TRUE(e.OnPaint(f));
  EXPECT_EQ(Pixels(f), before);
  // The table is tried only where it is installed. The frame still equals the copy at this point,
  // so any difference comes from the table.
  if (QFile::exists(Lut3DFolder() + QStringLiteral("Warm.cube.bin"))) {
    e.Lut3DPreset = QStringLiteral("Warm.cube.bin");
    EXPECT_TRUE(e.OnPaint(f));
    EXPECT_NE(Pixels(f), before);
  }
}

// The shipped lookup tables: each reads; the neutral one leaves the picture within one level, the
// others change it.
TEST(ColorCorrection, ShippedTablesReadAndOnlyTheNeutralOneKeepsThePicture) {
  for (const char* name : {"Neutral", "Warm", "Faded"}) {
    SCOPED_TRACE(name);
    const QString path = Lut3DFolder() + QLatin1String(name) + QStringLiteral(".cube.bin");
    ASSERT_NE(ReadLut3DFile(path), nullptr);
    TBitmap32 p;
    CcPicture(p);
    const std::vector<TColor32> before = Pixels(p);
    lut3d(p.Width(), p.Height(), p.Bits(), path.toUtf8().constData(), 100);
    const std::vector<TColor32> after = Pixels(p);
    int largest = 0;
    // Keeps the largest change of any single channel. The casts to int matter, as subtracting
    // unsigned values would wrap when a channel has risen.
    for (size_t i = 0; i < before.size(); ++i)
      for (int s : {0, 8, 16}) largest = std::max(largest, std::abs(int((before[i] >> s) & 255) - int((after[i] >> s) & 255)));
    if (QLatin1String(name) == QLatin1String("Neutral")) {
      EXPECT_LE(largest, 1);
    } else {
      // One channel of one pixel moving by more than 8 levels is enough, well beyond the single
      // level that rounding may cause.
      EXPECT_GT(largest, 8);
    }
  }
}
