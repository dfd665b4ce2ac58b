// The texture viewer: the sync table read safely, names mapped, the texture tiled inside its border or
// the plain colour without one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "controls/TextureViewer.h"
#include "foundation/Consts.h"
#include "support/TestSupport.h"

namespace {

// Redirects the global AppPath to a test folder while it lives, so a viewer must be created after
// it to read the files written here.
struct TTextureProgramFolder {
  // Default member initialisers run before the constructor body, so this keeps the path from
  // before the redirect.
  QString Saved = AppPath;
  TTextureProgramFolder(const QString& Name) {
    AppPath = MakeTestDir(Name);
    // Paths are joined by plain concatenation, here and in the tests, so the closing slash is
    // needed.
    if (!AppPath.endsWith(QLatin1Char('/'))) AppPath += QLatin1Char('/');
    QDir().mkpath(AppPath + QStringLiteral("Data/Tex"));
  }
  ~TTextureProgramFolder() { AppPath = Saved; }
  void Write(const QString& Relative, const QByteArray& Bytes) const {
    QFile f(AppPath + Relative);
    // A failed assertion leaves only this function; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
  }
};

// Renders the widget without showing it. Pixels read from an RGB32 image have full alpha, so they
// compare directly with qRgb values.
QImage GrabTextureViewer(QWidget& W) {
  QImage image(W.size(), QImage::Format_RGB32);
  W.render(&image);
  return image;
}

}  // namespace

TEST(TextureViewer, SyncTableTakesOnlyPathsThatStayInTheProgramFolder) {
  TTextureProgramFolder program(QStringLiteral("texture-sync"));
  const QString outside = MakeTestDir(QStringLiteral("texture-outside"));
  // The link lies in the program folder but leads out of it, so the entry "Data/Out" can be
  // refused only by resolving the link, not by looking at its text.
  ASSERT_TRUE(QFile::link(outside, AppPath + QStringLiteral("Data/Out")));
  QByteArray table;
  table += "C:\\Old\\Tex\\a.jpg == Data/Tex/a.png\r\n";
  table += "<AppPath>\\..\\b.jpg ==   Data\\Tex\\b.png  \n";
  table += "no separator here\n";
  table += "C:\\abs.jpg == /etc/passwd\n";
  table += "C:\\climb.jpg == Data/../../secret.png\n";
  table += "C:\\link.jpg == Data/Out\n";
  // These two bytes are not valid UTF-8; the line is still kept, and only the readable start of
  // the name is compared below.
  table += "C:\\broken\xff\xfe.jpg == Data/Tex/c.png\n";
  table += "..\\Old\\d.jpg == Data/Tex/d.png\n";
  table += "C:\\huge.jpg == Data/Tex/" + QByteArray(200000, 'x') + ".png\n";
  program.Write(QStringLiteral("Data/SyncTextures.dat"), table);

  TTextureViewer viewer;
  QString app = AppPath;
  // The <AppPath> mark is replaced by the folder without its closing slash, since the table's own
  // backslash follows it.
  app.chop(1);
  // Of nine lines, four are dropped: the one without a separator, the absolute target, the
  // climbing target and the link. The message is cut to 300 characters because the last name's
  // target shows how long lines can get.
  ASSERT_EQ(viewer.SyncNames().size(), 5) << viewer.SyncNames().join(QLatin1Char('|')).left(300).toStdString();
  EXPECT_EQ(viewer.SyncNames()[0], QStringLiteral("C:\\Old\\Tex\\a.jpg"));
  EXPECT_EQ(viewer.SyncTargets()[0], AppPath + QStringLiteral("Data/Tex/a.png"));
  EXPECT_EQ(viewer.SyncNames()[1], app + QStringLiteral("\\..\\b.jpg"));
  EXPECT_EQ(viewer.SyncTargets()[1], AppPath + QStringLiteral("Data/Tex/b.png"));
  EXPECT_TRUE(viewer.SyncNames()[2].startsWith(QStringLiteral("C:\\broken")));
  EXPECT_EQ(viewer.SyncTargets()[2], AppPath + QStringLiteral("Data/Tex/c.png"));
  EXPECT_TRUE(viewer.SyncNames()[4].startsWith(QStringLiteral("C:\\huge")));

  // Mapped only past two characters and from a drive name or a climbing one, in any letter case.
  const struct {
    QString Name, Shown;
  } cases[] = {
      {QStringLiteral("c:\\old\\TEX\\A.JPG"), AppPath + QStringLiteral("Data/Tex/a.png")},
      {QStringLiteral("..\\OLD\\d.jpg"), AppPath + QStringLiteral("Data/Tex/d.png")},
      {QStringLiteral("C:\\unknown.jpg"), QStringLiteral("C:\\unknown.jpg")},
      {QStringLiteral("Data/Tex/a.png"), QStringLiteral("Data/Tex/a.png")},
      {QStringLiteral("C:"), QStringLiteral("C:")},
  };
  // A name that is not mapped comes back unchanged: an unknown drive name, a relative name that
  // does not climb, and the two-character "C:".
  for (const auto& c : cases) EXPECT_EQ(viewer.ResolveTextureName(c.Name), c.Shown) << c.Name.toStdString();
}

TEST(TextureViewer, OnlyARegularSyncFileIsRead) {
  TTextureProgramFolder program(QStringLiteral("texture-sync-link"));
  const QString real = MakeTestDir(QStringLiteral("texture-sync-real")) + QStringLiteral("table.dat");
  QFile f(real);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The content is a valid line, so an empty result below can come only from the file being a
  // link.
  f.write("C:\\a.jpg == Data/Tex/a.png\n");
  f.close();
  ASSERT_TRUE(QFile::link(real, AppPath + QStringLiteral("Data/SyncTextures.dat")));
  // The constructor already loads the table from AppPath; no separate load call is needed.
  TTextureViewer viewer;
  EXPECT_TRUE(viewer.SyncNames().isEmpty());
  QDir().mkpath(AppPath + QStringLiteral("Data/AsFolder"));
  viewer.LoadSyncTextures(AppPath + QStringLiteral("Data/AsFolder"));
  EXPECT_TRUE(viewer.SyncNames().isEmpty());
}

TEST(TextureViewer, TilesTheTextureInsideTheBorderOrFillsWithoutOne) {
  TTextureProgramFolder program(QStringLiteral("texture-paint"));
  QImage tex(4, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) tex.setPixel(x, y, qRgb(40 * x, 60 * y, 200));
  // PNG keeps colours exactly, and the twelve pixels all differ, so a tile shifted by one pixel
  // would show.
  ASSERT_TRUE(tex.save(AppPath + QStringLiteral("Data/Tex/t.png")));
  TTextureViewer viewer;
  EXPECT_EQ(viewer.size(), QSize(150, 21));
  // With a border of one pixel the inside runs from (1, 1) to (20, 9). Tiling starts at the
  // control's corner, not inside the border: (1, 1) shows texture pixel (1, 1), and (20, 9) shows
  // (0, 0) of a tile cut by the border.
  viewer.resize(22, 11);
  viewer.SetBorderColor(0x0000FF);  // red
  viewer.SetTextureName(AppPath + QStringLiteral("Data/Tex/t.png"));
  ASSERT_FALSE(viewer.Texture().isNull());
  QImage shot = GrabTextureViewer(viewer);
  // Tiles at multiples of the texture's size, the last ones cut at the edges.
  for (const QPoint p : {QPoint(1, 1), QPoint(5, 1), QPoint(9, 4), QPoint(18, 7), QPoint(20, 9)})
    EXPECT_EQ(shot.pixel(p), tex.pixel(p.x() % 4, p.y() % 3)) << p.x() << "," << p.y();
  for (const QPoint p : {QPoint(0, 0), QPoint(21, 0), QPoint(0, 10), QPoint(21, 10), QPoint(10, 0)})
    EXPECT_EQ(shot.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();

  // A missing file, or one that is no picture: the brush colour.
  viewer.SetBrushColor(0x00FF00);
  // This file exists but cannot be decoded, unlike none.png, which cannot be opened.
  program.Write(QStringLiteral("Data/Tex/broken.png"), "not a picture");
  for (const QString& name : {QStringLiteral("Data/Tex/none.png"), QStringLiteral("Data/Tex/broken.png")}) {
    // The first name replaces a loaded texture, so a failed load must also drop the former
    // picture.
    viewer.SetTextureName(AppPath + name);
    EXPECT_TRUE(viewer.Texture().isNull());
    shot = GrabTextureViewer(viewer);
    EXPECT_EQ(shot.pixel(5, 5), qRgb(0, 255, 0));
    EXPECT_EQ(shot.pixel(0, 5), qRgb(255, 0, 0));
  }
}

TEST(TextureViewer, ALargeTextureIsReducedToFiveTimesTheControl) {
  TTextureProgramFolder program(QStringLiteral("texture-large"));
  QImage big(4000, 3000, QImage::Format_RGB32);
  big.fill(qRgb(10, 20, 30));
  ASSERT_TRUE(big.save(AppPath + QStringLiteral("Data/Tex/big.png")));
  TTextureViewer viewer;
  viewer.SetTextureName(AppPath + QStringLiteral("Data/Tex/big.png"));
  // Five times the default 150 x 21 is 750 x 105. Keeping the proportions, the height decides:
  // 4000 * 105 / 3000 = 140.
  EXPECT_EQ(viewer.Texture().size(), QSize(140, 105));
}

// The shipped table names only shipped pictures, and an old drive name and an old climbing name of one
// texture show that texture.
TEST(TextureViewer, ShippedSyncTableShowsTheShippedPictures) {
  // No temporary folder here: the viewer reads the table under the real AppPath.
  TTextureViewer viewer;
  ASSERT_FALSE(viewer.SyncNames().isEmpty());
  for (const QString& target : viewer.SyncTargets()) EXPECT_TRUE(QFileInfo(target).isFile()) << target.toStdString();
  QString app = AppPath;
  if (!app.endsWith(QLatin1Char('/'))) app += QLatin1Char('/');
  const QString shipped = app + QStringLiteral("Data/EffTextures/NewMask/Classic/2.jpg");
  // canonicalFilePath gives an empty string for a missing file, so without this check two missing
  // files would compare as equal below.
  ASSERT_TRUE(QFileInfo(shipped).isFile());
  for (const QString& old : {QStringLiteral("C:\\Program Files\\TessaroMEDIA\\Data\\Textures\\NewMask\\Classic\\2.jpg"),
                             QStringLiteral("..\\data\\textures\\NewMask\\Classic\\2.jpg")}) {
    // A new viewer for each name, so a texture left from the previous one cannot pass the test.
    TTextureViewer shown;
    shown.SetTextureName(old);
    EXPECT_EQ(QFileInfo(shown.TextureName()).canonicalFilePath(), QFileInfo(shipped).canonicalFilePath()) << old.toStdString();
    EXPECT_FALSE(shown.Texture().isNull()) << old.toStdString();
  }
}
