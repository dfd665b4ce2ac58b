// Picture loading and saving: fixtures are written at test time with QImageWriter (and one JPEG gets an
// orientation tag spliced in, since Qt's writer turns pixels instead of tagging them).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>
#include <functional>

#include "foundation/UtilsPicture.h"
#include "platform/base/Exceptions.h"
#include "platform/raster/PictureReader.h"
#include "support/CraftedJpeg.h"
#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"

namespace {

// A file that cannot be opened gives the same empty array as a file without bytes, so the isEmpty
// check on copy-ex.png catches a save that made no file as well as one that wrote nothing.
QByteArray ReadPictureFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A BMP header claiming Width x Height pixels of 24 bits, with no pixel data behind it.
QByteArray HugeBmpHeader(int32_t Width, int32_t Height) {
  // The 54 bytes are the file header of 14 and the info header of 40. Fields not set below stay
  // zero, which in the compression field means plain, uncompressed pixels.
  QByteArray b(54, '\0');
  b[0] = 'B';
  b[1] = 'M';
  // File size and pixel offset are both 54, so the pixels would begin exactly where the file ends.
  qToLittleEndian<uint32_t>(54, b.data() + 2);
  qToLittleEndian<uint32_t>(54, b.data() + 10);
  qToLittleEndian<uint32_t>(40, b.data() + 14);
  // BMP fields are little-endian on any machine, hence the conversion instead of a plain copy of
  // the integer.
  qToLittleEndian<int32_t>(Width, b.data() + 18);
  qToLittleEndian<int32_t>(Height, b.data() + 22);
  qToLittleEndian<uint16_t>(1, b.data() + 26);
  qToLittleEndian<uint16_t>(24, b.data() + 28);
  return b;
}

// An ICNS icon file (a format of one of Qt's plug-ins that the program does not read) whose table of
// contents declares an entry of about 4 GB in front of a small PNG entry: Qt's reader of the format
// would allocate and fill the declared size.
QByteArray IcnsWithHugeEntry() {
  const QByteArray png = EncodedPicture(QImage(16, 16, QImage::Format_ARGB32), "png", 95);
  // The length 20 is given because the text holds zero bytes. The table of contents takes 16 of
  // them (0x10): its own type and length, then one entry of type icp4 with the declared size
  // 0xF6FFFF4D, or 4143972173 bytes. The last icp4 already begins the real entry, whose length and
  // PNG bytes are appended below.
  QByteArray body("TOC \0\0\0\x10icp4\xF6\xFF\xFF\x4Dicp4", 20);
  QByteArray length(4, '\0');
  // A length in this format counts its own 8 bytes of type and length, hence the 8 added to the
  // PNG size.
  qToBigEndian<uint32_t>(uint32_t(8 + png.size()), length.data());
  body += length + png;
  // The same buffer now takes the length of the whole file: the body plus the 8 bytes of "icns"
  // and this length.
  qToBigEndian<uint32_t>(uint32_t(8 + body.size()), length.data());
  return QByteArray("icns") + length + body;
}

// The fixtures of this test program, written once.
struct TFixtures {
  // Ends with a slash, since file names are appended to it directly.
  QString Dir;
  QString Photo;      // 4000 x 3000 JPEG
  QString Sideways;   // 64 x 32 JPEG stored sideways, orientation 6 (upright 32 x 64)
  QString Alpha;      // 3 x 2 PNG with alpha
  QString Wide;       // 1000 x 100 PNG
  QString Text;       // text named ".png"
  QString Metafile;   // ".wmf"
  QString HugeBmp;    // header of 100000 x 100000
  QString Icns;       // an ICNS icon declaring a 4 GB entry
  // The pixels Alpha was written from, so that loaded pixels are compared with the source and not
  // with a second decoding.
  QImage AlphaImage;
};

// The static is filled by whichever test calls first and then shared, so a test must leave these
// files as they are and give its own files new names. The lambda returns a value, which rules out
// ASSERT macros inside it; a fixture that fails to write is reported by EXPECT and the building
// goes on.
const TFixtures& Fixtures() {
  static const TFixtures f = [] {
    TFixtures x;
    x.Dir = MakeTestDir(QStringLiteral("pictures"));
    x.Photo = x.Dir + "photo.jpg";
    EXPECT_TRUE(WriteTestFile(x.Photo, EncodedPicture(Quadrants(4000, 3000), "jpeg", 95)));
    x.Sideways = x.Dir + "sideways.jpg";
    // The stored pixels remain 64 x 32 here; just the tag asks for a quarter turn, which makes the
    // upright picture 32 x 64.
    EXPECT_TRUE(WriteTestFile(x.Sideways, JpegWithOrientation(EncodedPicture(Quadrants(64, 32), "jpeg", 95), 6)));
    x.AlphaImage = QImage(3, 2, QImage::Format_ARGB32);
    // Colours with little or no alpha are the telling ones: a loader that multiplied colour by
    // alpha on the way would turn 0x00A0B0C0 into 0 and could not get the colour back.
    const QRgb pixels[6] = {0xFF102030, 0x80405060, 0x00A0B0C0, 0x01FFFFFF, 0xFE000000, 0x7F7F7F7F};
    // Row by row, three to a row: i = 4 goes to x = 1, y = 1.
    for (int i = 0; i < 6; ++i) x.AlphaImage.setPixel(i % 3, i / 3, pixels[i]);
    x.Alpha = x.Dir + "alpha.png";
    EXPECT_TRUE(WriteTestFile(x.Alpha, EncodedPicture(x.AlphaImage, "png", 95)));
    x.Wide = x.Dir + "wide.png";
    EXPECT_TRUE(WriteTestFile(x.Wide, EncodedPicture(Quadrants(1000, 100), "png", 95)));
    x.Text = x.Dir + "text.png";
    EXPECT_TRUE(WriteTestFile(x.Text, QByteArray("This is not a picture.\n")));
    x.Metafile = x.Dir + "drawing.wmf";
    // The explicit length 8 keeps the four zero bytes, which would otherwise end the text early.
    EXPECT_TRUE(WriteTestFile(x.Metafile, QByteArray("\xD7\xCD\xC6\x9A\0\0\0\0", 8) + QByteArray(64, '\0')));
    x.HugeBmp = x.Dir + "huge.bmp";
    // At 3 bytes a pixel the claim comes to 30 GB, from a file of 54 bytes.
    EXPECT_TRUE(WriteTestFile(x.HugeBmp, HugeBmpHeader(100000, 100000)));
    // Named .png although it holds ICNS data, so the refusal has to come from the contents and not
    // from the extension.
    x.Icns = x.Dir + "icon.png";
    EXPECT_TRUE(WriteTestFile(x.Icns, IcnsWithHugeEntry()));
    return x;
  }();
  return f;
}

// A bitmap holding a picture of its own, to see whether a loader left it alone.
void Previous(TBitmap32& b) {
  // No fixture measures 2 x 3, and successful loads end in blend mode, so size, pixels and draw
  // mode each show separately what a loader touched.
  b.SetSize(2, 3);
  b.Clear(0xFF123456);
  b.SetDrawMode(dmOpaque);
}

}  // namespace

// Each row runs one loader on a bitmap that already holds the picture from Previous, then checks
// the returned text, where an empty one means success, and the state of the bitmap.
TEST(UtilsPicture, LoadersGiveTheirTextsSizesAndPictures) {
  const TFixtures& f = Fixtures();
  const QString sidewaysJpeg = f.Dir + "sideways.jpeg";
  const QString sidewaysJpe = f.Dir + "sideways.jpe";
  // QFile::copy refuses to replace an existing file, so these names must be new in the folder.
  ASSERT_TRUE(QFile::copy(f.Sideways, sidewaysJpeg));
  ASSERT_TRUE(QFile::copy(f.Sideways, sidewaysJpe));

  using TLoad = std::function<QString(TBitmap32*, const QString&)>;
  // The stated return type makes plain and ex yield the same type, which the table and the brace
  // list at the end of the test need. The maxima are captured by value because the inner lambda
  // outlives the call that makes it.
  const auto plain = [](int w, int h) -> TLoad {
    return [w, h](TBitmap32* b, const QString& n) { return LoadPictureToBitmap32(b, n, w, h); };
  };
  const auto ex = [](int w, int h) -> TLoad {
    return [w, h](TBitmap32* b, const QString& n) { return LoadPictureToBitmap32Ex(b, n, w, h, true); };
  };
  struct Case {
    const char* what;
    QString file;
    TLoad load;
    QString text;
    // For a row with an error text, a width of 2 also says that the earlier picture must still be
    // there.
    int w, h;           // the bitmap afterwards
    // Corners in reading order. Upright the picture gives RGBW; orientation 6 turns it clockwise,
    // so the blue bottom left comes to the top left, red to the top right, white to the bottom
    // left and green to the bottom right: BRWG.
    std::string look;   // quadrant colours, "" to skip
    bool blend;         // draw mode blend afterwards
  };
  const QString invalid = QStringLiteral("Invalid image format");
  // The photo shows the two stages. For a box of 400 x 300, decoding at one eighth gives 500 x
  // 375, where Ex stops, while the plain loader goes on to 400 x 300. For 900 x 700 one eighth
  // would be too small, so one quarter, 1000 x 750, is used. The wide PNG stays at 1000 because
  // its height of 100 is within 200.
  const Case cases[] = {
      {"photo reduced and fitted", f.Photo, plain(400, 300), "", 400, 300, "RGBW", true},
      {"photo whole", f.Photo, plain(0, 0), "", 4000, 3000, "RGBW", true},
      {"photo reduced by 4 for a larger box", f.Photo, ex(900, 700), "", 1000, 750, "RGBW", true},
      {"photo reduced, never fitted by Ex", f.Photo, ex(400, 300), "", 500, 375, "RGBW", true},
      {"orientation 6 as .jpg turns upright", f.Sideways, plain(0, 0), "", 32, 64, "BRWG", true},
      {"orientation 6 as .jpeg turns upright", sidewaysJpeg, plain(0, 0), "", 32, 64, "BRWG", true},
      {"orientation 6 as .jpe turns upright", sidewaysJpe, plain(0, 0), "", 32, 64, "BRWG", true},
      {"orientation 6 through Ex", sidewaysJpe, ex(0, 0), "", 32, 64, "BRWG", true},
      {"wide PNG: only the height is compared", f.Wide, plain(200, 200), "", 1000, 100, "RGBW", true},
      {"text named .png", f.Text, plain(100, 100), invalid, 2, 3, "", true},
      {"metafile", f.Metafile, plain(200, 100), invalid, 2, 3, "", true},
      {"header of 100000 x 100000", f.HugeBmp, plain(0, 0), invalid, 2, 3, "", true},
      {"ICNS icon (no format of ours) declaring 4 GB", f.Icns, plain(0, 0), invalid, 2, 3, "", true},
      {"missing file", f.Dir + "missing.png", plain(0, 0), "File not found", 2, 3, "", false},
      {"missing file, Ex empties first", f.Dir + "missing.png", ex(0, 0), "File not found", 0, 0, "", false},
      {"a folder is no file", f.Dir, plain(0, 0), "File not found", 2, 3, "", false},
  };
  for (const Case& c : cases) {
    TBitmap32 b;
    Previous(b);
    EXPECT_EQ(c.load(&b, c.file), c.text) << c.what;
    EXPECT_EQ(b.Width(), c.w) << c.what;
    EXPECT_EQ(b.Height(), c.h) << c.what;
    if (!c.look.empty()) {
      EXPECT_EQ(Look(b), c.look) << c.what;
    }
    // Ex empties the bitmap before it finds the file missing, so its row expects 0 x 0 and has no
    // pixel to read; the width test leaves it out. Pixel (1, 2) is the last one of the 2 x 3
    // picture.
    if (!c.text.isEmpty() && c.w == 2) {
      EXPECT_EQ(b.Pixel(1, 2), 0xFF123456u) << c.what << ": the picture stays";
    }
    // Rows that find the file but cannot decode it expect blend although the old picture stays:
    // the mode changes once the file is found, before decoding succeeds. With "File not found" it
    // remains opaque.
    EXPECT_EQ(b.DrawMode(), c.blend ? dmBlend : dmOpaque) << c.what;
  }
  for (const auto& load : {plain(10, 10), ex(10, 10)})
    EXPECT_EQ(load(nullptr, f.Photo), "Bitmap32 for LoadPictureToBitmap32 is nil");
}

// Headers that declare far more pixels than their file holds, and files cut short: each is refused
// before decoding or loads, and whatever loads declares no more pixels than the bound allows (so its
// decoding work is in proportion to its bytes). Real pictures keep loading, the plainest included.
TEST(UtilsPicture, CraftedAndCutJpegsAreRefusedOrLoadWithinTheBound) {
  const TFixtures& f = Fixtures();
  const QByteArray small = EncodedPicture(Quadrants(16, 16), "jpeg", 50);
  QByteArray progressive;
  {
    // Written through QImageWriter directly to set the progressive flag. The inner scope ends the
    // writer and the buffer before their bytes are used below.
    QBuffer buffer(&progressive);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(90);
    ASSERT_TRUE(writer.write(Quadrants(640, 480)));
  }
  // The cut versions are made from the bytes of the real fixture, so they keep its header and its
  // declared 4000 x 3000.
  const QByteArray photo = ReadPictureFile(f.Photo);
  const QString invalid = QStringLiteral("Invalid image format");
  struct Case {
    const char* What;
    QByteArray Bytes;
    const char* Extension;
    // Passed as both the largest width and the largest height.
    int MaxSide;      // maxima of the loader, 0 for none
    QString Text;     // the loader's answer
    // Not looked at for refused files, whose rows hold 0.
    int Width;        // the picture loaded (when it loads)
    std::string Look;  // "" to skip
  };
  // The two cuts lie on either side of the bound. 2048 bytes that declare 12000000 pixels make
  // about 5859 pixels a byte and are refused; 60 % of the file is enough to load at full width.
  // Its colours are not checked, as the lower rows are missing from the data.
  const Case cases[] = {
      {"a small JPEG declaring 29201 x 25461", WithDeclaredJpegSize(small, 29201, 25461), ".jpg", 640, invalid, 0, ""},
      {"a small JPEG declaring 65000 x 65000", WithDeclaredJpegSize(small, 65000, 65000), ".jpg", 640, invalid, 0, ""},
      {"the same read as a mask", WithDeclaredJpegSize(small, 65000, 65000), ".mask", 640, invalid, 0, ""},
      {"the same under another name", WithDeclaredJpegSize(small, 30000, 30000), ".lst", 640, invalid, 0, ""},
      {"a progressive JPEG declaring 60000 x 60000", WithDeclaredJpegSize(progressive, 60000, 60000), ".jpg", 640,
       invalid, 0, ""},
      {"a 4000 x 3000 photo cut to 2 KB", photo.left(2048), ".jpg", 400, invalid, 0, ""},
      {"the photo cut to 60 %", photo.left(photo.size() * 6 / 10), ".jpg", 0, "", 4000, ""},
      {"the photo whole", photo, ".jpg", 0, "", 4000, "RGBW"},
      {"a progressive photo", progressive, ".jpg", 0, "", 640, "RGBW"},
      {"a solid 16384 x 16384 JPEG, reduced", SolidGrayJpeg(16384, 16384), ".jpg", 2048, "", 2048, ""},
      {"a solid 8 x 8 JPEG", SolidGrayJpeg(8, 8), ".jpg", 0, "", 8, ""},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // The counter gives each row a file of its own, and the row brings the extension because the
    // loader treats names such as .mask differently.
    const QString file = f.Dir + QStringLiteral("crafted%1").arg(index++) + QLatin1String(c.Extension);
    ASSERT_TRUE(WriteTestFile(file, c.Bytes));
    TBitmap32 b;
    EXPECT_EQ(LoadPictureToBitmap32(&b, file, c.MaxSide, c.MaxSide), c.Text);
    // The format is named outright, so the header is read as JPEG whatever the extension. Asking
    // for the size decodes no pixels.
    QImageReader header(file, "jpeg");
    const QSize declared = header.size();
    if (c.Text.isEmpty()) {
      EXPECT_EQ(b.Width(), c.Width);
      if (!c.Look.empty()) {
        EXPECT_EQ(Look(b), c.Look);
      }
      // Widened before multiplying, since the product of two JPEG sides can pass the range of a
      // 32-bit int: 50000 x 50000 is already 2500000000. The solid picture needs 268435456 pixels
      // to be within the bound for its file size.
      EXPECT_LE(int64_t(declared.width()) * declared.height(), PictureMaxPixelsPerJpegByte * c.Bytes.size());
    } else {
      // The bitmap started out empty, so a refusal must not leave a size or a partly decoded
      // picture in it.
      EXPECT_TRUE(b.Empty());
    }
  }
  // The solid picture is grey 128 throughout.
  TBitmap32 solid;
  const QString file = f.Dir + QStringLiteral("solid.jpg");
  ASSERT_TRUE(WriteTestFile(file, SolidGrayJpeg(16384, 16384)));
  // 16384 / 8 = 2048, so decoding at one eighth meets the maximum exactly. ASSERT stops here on
  // failure because the pixel reads below need the full 2048 x 2048.
  ASSERT_EQ(LoadPictureToBitmap32(&solid, file, 2048, 2048), "");
  // The mask drops the alpha byte; first and last pixel stand for the whole area.
  EXPECT_EQ(solid.Pixel(0, 0) & 0xFFFFFFu, 0x808080u);
  EXPECT_EQ(solid.Pixel(2047, 2047) & 0xFFFFFFu, 0x808080u);
}

TEST(UtilsPicture, PngKeepsItsAlphaByteForByte) {
  const TFixtures& f = Fixtures();
  for (int loader = 0; loader < 3; ++loader) {
    TBitmap32 b;
    // Serves as maximum and result at once: zeros ask for the full size, and the loader writes the
    // picture's size back, so each pass needs a new one.
    TPoint size(0, 0);
    const QString text = loader == 0   ? LoadPictureToBitmap32(&b, f.Alpha, 0, 0)
                         : loader == 1 ? LoadPictureToBitmap32Ex(&b, f.Alpha, 0, 0, false)
                                       : LoadPictureToBitmap32WithSize(&b, f.Alpha, size);
    EXPECT_EQ(text, "");
    ASSERT_EQ(b.Width(), 3);
    ASSERT_EQ(b.Height(), 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(b.Pixel(x, y), f.AlphaImage.pixel(x, y)) << loader << ": " << x << "," << y;
  }
  TBitmap32 png;
  EXPECT_TRUE(LoadPngToBitmap32(&png, f.Alpha));
  // Fully transparent, yet its colour must survive.
  EXPECT_EQ(png.Pixel(2, 0), 0x00A0B0C0u);
  // A null bitmap gives false, while a file that cannot be read raises an exception, as the next
  // test shows.
  EXPECT_FALSE(LoadPngToBitmap32(nullptr, f.Alpha));
}

TEST(UtilsPicture, LoadPngRaisesTheReadersMessage) {
  const TFixtures& f = Fixtures();
  // Three causes: contents that are no picture, a real picture of another format, and no file.
  for (const QString& name : {f.Text, f.Photo, f.Dir + "missing.png"}) {
    TBitmap32 b;
    try {
      LoadPngToBitmap32(&b, name);
      // Reached just when the call above returned without raising.
      ADD_FAILURE() << "no exception for " << name.toStdString();
    } catch (const Exception& e) {
      EXPECT_FALSE(e.Message().isEmpty()) << name.toStdString();
    }
  }
}

TEST(UtilsPicture, WithSizeReportsTheFullUprightSize) {
  const TFixtures& f = Fixtures();
  struct Case {
    QString file;
    // The maximum passed in, and the upright size of the picture in the file that comes back,
    // whatever reduction the bitmap got.
    TPoint in, out;
    int w, h;
    std::string look;
  };
  const Case cases[] = {
      {f.Photo, TPoint(400, 300), TPoint(4000, 3000), 500, 375, "RGBW"},  // arrives at the reduced size
      {f.Photo, TPoint(0, 0), TPoint(4000, 3000), 4000, 3000, "RGBW"},
      {f.Sideways, TPoint(0, 0), TPoint(32, 64), 32, 64, "BRWG"},
      {f.Wide, TPoint(200, 200), TPoint(1000, 100), 1000, 100, "RGBW"},
  };
  for (const Case& c : cases) {
    TBitmap32 b;
    // A copy, because the loader overwrites its argument.
    TPoint size = c.in;
    EXPECT_EQ(LoadPictureToBitmap32WithSize(&b, c.file, size), "") << c.file.toStdString();
    EXPECT_EQ(size, c.out) << c.file.toStdString();
    EXPECT_EQ(b.Width(), c.w);
    EXPECT_EQ(b.Height(), c.h);
    EXPECT_EQ(Look(b), c.look);
  }
  // A metafile takes the content-detected path here as well.
  TBitmap32 b;
  TPoint size(10, 10);
  EXPECT_EQ(LoadPictureToBitmap32WithSize(&b, f.Metafile, size), "Invalid image format");
  // Set anew so that the last check proves a missing file leaves the caller's value alone.
  size = TPoint(7, 7);
  EXPECT_EQ(LoadPictureToBitmap32WithSize(&b, f.Dir + "missing.jpg", size), "File not found");
  EXPECT_EQ(size, TPoint(7, 7));
}

TEST(UtilsPicture, MaskFilesAreReadAsJpegAndNotTurned) {
  const TFixtures& f = Fixtures();
  const QString mask = f.Dir + "sideways.mask";
  ASSERT_TRUE(QFile::copy(f.Sideways, mask));
  TBitmap32 b;
  EXPECT_EQ(LoadPictureToBitmap32(&b, mask, 0, 0), "");
  // The same bytes named .jpg load as 32 x 64 with BRWG; here the orientation tag has no effect.
  EXPECT_EQ(b.Width(), 64);
  EXPECT_EQ(Look(b), "RGBW") << "as stored";
  const QString pngMask = f.Dir + "alpha.mask";
  // Valid PNG bytes that load under their own name, so it is the .mask extension that restricts
  // the format.
  ASSERT_TRUE(QFile::copy(f.Alpha, pngMask));
  EXPECT_EQ(LoadPictureToBitmap32(&b, pngMask, 0, 0), "Invalid image format") << "a mask is JPEG or nothing";
}

TEST(UtilsPicture, HeaderOnlySizeAndOrientation) {
  const TFixtures& f = Fixtures();
  int w = 0, h = 0;
  // A readable PNG gets no size here. Both outputs go from 0 to -1, so a failure overwrites
  // whatever the caller had in them.
  EXPECT_FALSE(GetPictureSize(f.Alpha, w, h));
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, -1);
  EXPECT_TRUE(GetPictureSize(f.Sideways, w, h));
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 64);
  EXPECT_TRUE(GetPictureSize(f.Photo, w, h));
  EXPECT_EQ(w, 4000);
  EXPECT_EQ(h, 3000);
  const QString textJpg = f.Dir + "text.jpg";
  ASSERT_TRUE(QFile::copy(f.Text, textJpg));
  EXPECT_FALSE(GetPictureSize(textJpg, w, h)) << "no header, no size";
  // The photo had left 4000 here, so -1 shows the reset once more.
  EXPECT_EQ(w, -1);
  EXPECT_FALSE(GetPictureSize(f.Dir + "missing.jpg", w, h));

  const QByteArray plain = EncodedPicture(Quadrants(16, 8), "jpeg", 95);
  // Every orientation value a tag can hold. Value 1 means upright and is reported as 0, the same
  // as no tag.
  for (uint16_t orientation = 1; orientation <= 8; ++orientation) {
    const QString name = f.Dir + QStringLiteral("orientation%1.jpg").arg(orientation);
    ASSERT_TRUE(WriteTestFile(name, JpegWithOrientation(plain, orientation)));
    EXPECT_EQ(GetExifOrientation(name), orientation == 1 ? 0 : orientation);
  }
  EXPECT_EQ(GetExifOrientation(f.Photo), 0) << "no tag";
  // Unreadable and missing files give 0 too, so 0 means nothing to turn and does not prove that a
  // JPEG was read.
  EXPECT_EQ(GetExifOrientation(f.Text), 0);
  EXPECT_EQ(GetExifOrientation(f.Dir + "missing.jpg"), 0);
}

TEST(UtilsPicture, SavingKeepsBytesAndNeverLeavesHalfAFile) {
  const TFixtures& f = Fixtures();
  const QString dir = MakeTestDir(QStringLiteral("saved"));
  TBitmap32 b;
  ASSERT_EQ(LoadPictureToBitmap32(&b, f.Alpha, 0, 0), "");

  // PNG round trip, alpha included; the resolution is stored.
  EXPECT_TRUE(SaveBitmap32ToFile(&b, dir + "copy.png", 300));
  TBitmap32 back;
  EXPECT_EQ(LoadPictureToBitmap32(&back, dir + "copy.png", 0, 0), "");
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back.Pixel(x, y), b.Pixel(x, y));
  // 300 dots per inch divided by 0.0254 metres per inch is 11811.02, stored as a whole number.
  EXPECT_EQ(QImage(dir + "copy.png").dotsPerMeterX(), 11811);
  EXPECT_TRUE(SaveBitmap32ToFileEx(&b, dir + "copy-ex.png", -1));
  EXPECT_EQ(ReadPictureFile(dir + "copy-ex.png").isEmpty(), false);

  // JPEG drops alpha and keeps the colour bytes.
  TBitmap32 grey(16, 16);
  // Alpha 0 is the point: a writer that blended by alpha would lose the grey, while one that
  // copies the colour bytes keeps 0x80.
  grey.Clear(0x00808080);
  EXPECT_TRUE(SaveBitmap32ToFile(&grey, dir + "grey.jpg", -1));
  const QImage jpeg(dir + "grey.jpg");
  ASSERT_FALSE(jpeg.isNull());
  EXPECT_FALSE(jpeg.hasAlphaChannel());
  // JPEG is lossy, so the value may be off by 2.
  EXPECT_NEAR(qRed(jpeg.pixel(8, 8)), 0x80, 2);

  // Nothing is written for a missing folder, an unknown extension, or an empty or missing bitmap.
  EXPECT_FALSE(SaveBitmap32ToFile(&b, dir + "no/such/folder/x.png", -1));
  // Not even the first missing folder may be created on the way to the failure.
  EXPECT_FALSE(QFileInfo::exists(dir + "no"));
  EXPECT_FALSE(SaveBitmap32ToFile(&b, dir + "x.unknown", -1));
  EXPECT_FALSE(SaveBitmap32ToFile(&b, dir + "drawing.wmf", -1));
  TBitmap32 empty;
  EXPECT_FALSE(SaveBitmap32ToFile(&empty, dir + "empty.png", -1));
  EXPECT_FALSE(SaveBitmap32ToFile(nullptr, dir + "null.png", -1));
  // A refusal must not leave an empty file either.
  for (const char* name : {"x.unknown", "drawing.wmf", "empty.png", "null.png"})
    EXPECT_FALSE(QFileInfo::exists(dir + name)) << name;

  // A save that fails while writing (JPEG allows at most 65500 pixels a side) leaves the old file.
  const QString target = dir + "old.jpg";
  ASSERT_TRUE(SaveBitmap32ToFile(&grey, target, -1));
  const QByteArray before = ReadPictureFile(target);
  // One pixel past the limit, and a single row high to keep the bitmap small.
  TBitmap32 tooWide(65501, 1);
  EXPECT_FALSE(SaveBitmap32ToFile(&tooWide, target, -1));
  EXPECT_EQ(ReadPictureFile(target), before);
  // Hidden files are listed as well, and old.jpg itself is the one match; a leftover carrying the
  // target's name would make it 2.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("old")).size(), 1)
      << "no temporary file stays behind";
}

TEST(UtilsPicture, IEBitmapConversionsKeepColourAndAlpha) {
  TBitmap32 b(3, 2);
  const TColor32 pixels[6] = {0xFF102030, 0x80405060, 0x00A0B0C0, 0x01FFFFFF, 0xFE000000, 0x7F7F7F7F};
  for (int i = 0; i < 6; ++i) b.SetPixel(i % 3, i / 3, pixels[i]);
  // Both functions have the same signature, so one loop puts them through the same checks.
  for (const auto& convert : {&Bitmap32ToIEBitmap, &ConvertBitmap32ToIEBitmap}) {
    const std::unique_ptr<TIEBitmap> ie = convert(b);
    ASSERT_EQ(ie->Width(), 3);
    ASSERT_TRUE(ie->HasAlphaChannel());
    // The colour is held as it was, not multiplied by its alpha of 0x80; alpha is read separately
    // through GetAlpha.
    EXPECT_EQ(ie->VclBitmap().pixel(1, 0) & 0xFFFFFFu, 0x405060u);
    EXPECT_EQ(ie->GetAlpha(2, 0), 0);
    EXPECT_EQ(ie->GetAlpha(1, 0), 0x80);
    const std::unique_ptr<TBitmap32> back = IEBitmapToBitmap32(*ie);
    ASSERT_EQ(back->Width(), 3);
    ASSERT_EQ(back->Height(), 2);
    // Includes the pixel with alpha 0, whose colour must return from the round trip.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back->Pixel(i % 3, i / 3), pixels[i]);
  }
  TBitmap32 empty;
  // An empty bitmap gives an empty object and not a null pointer, so callers may use the result
  // directly.
  EXPECT_TRUE(ConvertBitmap32ToIEBitmap(empty)->Empty());
  EXPECT_TRUE(Bitmap32ToIEBitmap(empty)->Empty());
  TIEBitmap opaque(2, 1);
  opaque.VclBitmap().setPixel(1, 0, qRgb(1, 2, 3));
  const std::unique_ptr<TBitmap32> fromOpaque = IEBitmapToBitmap32(opaque);
  EXPECT_EQ(fromOpaque->Pixel(1, 0), 0xFF010203u) << "no alpha channel: opaque";
  EXPECT_TRUE(IEBitmapToBitmap32(TIEBitmap())->Empty());
}
