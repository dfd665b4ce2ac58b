// The fonts the build ships in Resources/Fonts: every face loads as a font of the process, reports a
// family the private font loader lists, and draws the whole Russian and Latin alphabets; the fonts'
// copyright files are beside them; the engine's default text font resolves to a metric twin. A damaged
// file among them is refused and skipped.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFileInfo>
#include <QFontInfo>
#include <QHash>
#include <QProcess>
#include <QRawFont>

#include "controls/FolderList.h"
#include "controls/FontsBox.h"
#include "foundation/Consts.h"
#include "platform/base/LogSink.h"
#include "platform/raster/Text32.h"
#include "support/TestSupport.h"

namespace {

QString ShippedFontsFolder() { return AppPath + QStringLiteral("Resources/Fonts/"); }

QStringList ShippedFontFiles() {
  return QDir(ShippedFontsFolder())
      .entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name);
}

// Every letter of А–Я, а–я, Ё, ё and A–Z.
QString AlphabetsOfShippedFonts() {
  QString letters;
  for (char16_t c = u'А'; c <= u'я'; ++c) letters += QChar(c);
  letters += QChar(u'Ё');
  letters += QChar(u'ё');
  for (char c = 'A'; c <= 'Z'; ++c) letters += QLatin1Char(c);
  return letters;
}

}  // namespace

TEST(ShippedFonts, EveryFaceLoadsWithItsFamilyAndBothAlphabets) {
  const QStringList files = ShippedFontFiles();
  ASSERT_FALSE(files.isEmpty()) << ShippedFontsFolder().toStdString();
  LoadPrivateFonts(ShippedFontsFolder(), false);
  const QStringList families = PrivateFontFamilies();
  TFontsBox box(nullptr, SystemFontCatalogue());
  box.UpdateFonts();
  const QString letters = AlphabetsOfShippedFonts();
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    const QRawFont raw(ShippedFontsFolder() + file, 24);
    ASSERT_TRUE(raw.isValid());
    EXPECT_TRUE(families.contains(raw.familyName())) << raw.familyName().toStdString();
    EXPECT_TRUE(box.RussiansFonts().contains(raw.familyName())) << "the font chooser lists it among the Cyrillic fonts";
    for (const QChar c : letters) EXPECT_TRUE(raw.supportsCharacter(c)) << QString(c).toStdString();
  }
  // The engine's default text font.
  EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Arial"))).family(), QStringLiteral("Liberation Sans"));
  UnloadAllPrivateFonts();
}

// Text of a shipped family is drawn in the shipped face of its weight and slant, also when the
// system holds other faces of that family (optical sizes of one weight) and they were known first;
// once the fonts are taken away no face is held to any more.
TEST(ShippedFonts, TextOfAShippedFamilyIsDrawnInItsShippedFace) {
  struct Face {
    QString Family, Style;
    bool Bold, Italic;
  };
  std::vector<Face> faces;
  for (const QString& file : ShippedFontFiles()) {
    const QRawFont raw(ShippedFontsFolder() + file, 24);
    ASSERT_TRUE(raw.isValid()) << file.toStdString();
    faces.push_back({raw.familyName(), raw.styleName(), raw.weight() >= QFont::DemiBold, raw.style() != QFont::StyleNormal});
    // The system's faces of the family asked for before the shipped ones are added.
    (void)QFontInfo(QFont(raw.familyName())).styleName();
  }
  LoadPrivateFonts(ShippedFontsFolder(), false);
  for (const Face& f : faces) {
    SCOPED_TRACE((f.Family + QLatin1Char(' ') + f.Style).toStdString());
    const TTrueTypeFont font(f.Family, 40, f.Bold, f.Italic);
    EXPECT_EQ(QFontInfo(font.ReferenceFont()).styleName(), f.Style);
  }
  UnloadAllPrivateFonts();
  for (const Face& f : faces) EXPECT_EQ(ShippedFace(f.Family, f.Bold, f.Italic), QString()) << f.Family.toStdString();
}

TEST(ShippedFonts, EachPackagesCopyrightIsBesideTheFaces) {
  const QStringList copyrights =
      QDir(ShippedFontsFolder()).entryList({QStringLiteral("*.copyright")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(copyrights.isEmpty());
  // The package each face came from, as the package manager knows it: its copyright ships too.
  QStringList patterns;
  for (const QString& file : ShippedFontFiles()) patterns << QStringLiteral("*/") + file;
  QProcess query;
  query.start(QStringLiteral("dpkg-query"), QStringList{QStringLiteral("-S")} + patterns);
  if (!query.waitForFinished(-1) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
    GTEST_SKIP() << "the package manager does not know the shipped faces";
  QHash<QString, QString> packageOf;  // file name -> package
  for (const QString& line : QString::fromLocal8Bit(query.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    const qsizetype colon = line.indexOf(QStringLiteral(": "));
    // The editor's own package, where it is installed on this machine, holds copies of the faces:
    // the package a face came from is the other one.
    if (colon > 0 && line.left(colon).trimmed() != QLatin1String("tessaromedia"))
      packageOf.insert(QFileInfo(line.mid(colon + 2).trimmed()).fileName(), line.left(colon).trimmed());
  }
  for (const QString& file : ShippedFontFiles()) {
    SCOPED_TRACE(file.toStdString());
    const QString package = packageOf.value(file);
    ASSERT_FALSE(package.isEmpty());
    EXPECT_TRUE(copyrights.contains(package + QStringLiteral(".copyright"))) << package.toStdString();
  }
  for (const QString& name : copyrights) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(name.startsWith(QLatin1String("fonts-")));
    QFile f(ShippedFontsFolder() + name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("Copyright") || text.contains("copyright"));
    EXPECT_TRUE(text.contains("License") || text.contains("license") || text.contains("LICENSE"));
  }
}

TEST(ShippedFonts, ADamagedOrForeignFileIsRefusedLoggedAndSkipped) {
  const QString dir = MakeTestDir(QStringLiteral("shipped-fonts-bad"));
  const QString good = ShippedFontFiles().value(0);
  ASSERT_FALSE(good.isEmpty());
  ASSERT_TRUE(QFile::copy(ShippedFontsFolder() + good, dir + good));
  QFile whole(ShippedFontsFolder() + good);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  // A face cut short, and a picture under a font's name.
  for (const auto& [name, content] : {std::pair{QStringLiteral("cut.ttf"), bytes.left(64)},
                                      std::pair{QStringLiteral("picture.otf"), QByteArray("\x89PNG\r\n\x1a\n", 8)}}) {
    QFile f(dir + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  QStringList logged;
  SetPlatformLogSink([&logged](const QString& Text) { logged << Text; });
  LoadPrivateFonts(dir, false);
  SetPlatformLogSink({});
  const QString family = QRawFont(ShippedFontsFolder() + good, 24).familyName();
  EXPECT_TRUE(PrivateFontFamilies().contains(family));
  ASSERT_EQ(logged.size(), 2) << logged.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(logged.join(QString()).contains(QLatin1String("cut.ttf")));
  EXPECT_TRUE(logged.join(QString()).contains(QLatin1String("picture.otf")));
  UnloadAllPrivateFonts();
  QDir(dir).removeRecursively();
}
