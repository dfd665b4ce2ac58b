// Writes the text styles and the text catalogue the program ships, from the readable tables of
// tools/titles: Categories.json (the text and title categories), Styles.json (the styles and their
// sample), Templates.json (the title templates, packs and "new" list) and Fonts.json (the fonts):
//   Data/LabelStyles/<name>.tdat              the style, written by the program's INI writer; the
//                                             sample's box measured by the layer engine
//   Data/LabelStyles/<name>.png               the style on a sample layer, printed by the layer engine
//   Data/TitleImageCtg/TextCtgNames.dat       section "russian": key = display name, in list order
//   Data/TitleImageCtg/TextPresetsCtg.dat     "<category> <style>.png", one style a line
//   Data/TitleImageCtg/NewTitleCtg.dat        the categories new in this version
//   Data/TitleImageCtg/Ctg<NN>_<k>.png        three icons a category, so that listing order pairs them
//                                             (the text categories first, then the title categories)
//   Data/TitleImageCtg/TitleCtgNames.dat      the title categories; TitlePresetsCtg.dat their templates
//   Templates/TITLES/STANDART/<name>.acdt      the full-frame title templates, each packed by the layer
//                                             engine with its ".jpg" page and, when it moves, its
//                                             ".anim" marker and layer description; a title's
//                                             "effect" names a preset of the effect catalogue
//                                             (Data/Presets), kept as the title editor's effects tab
//                                             keeps it and painted over the ".jpg" page
//   Templates/TITLES/ADDITIONS/<pack>/         a pack of templates with its Info folder
//   Templates/NewTitles.dat                   the templates new in this version
//   Resources/Fonts/<file>                    the font faces the content draws in, each loaded and its
//                                             family checked; <package>.copyright beside them
// Usage: tm_make_title_catalogue <tables folder> <program folder> <font files>
// <font files> lists the packaged font files and copyright files the build found, one path a line.
// The tables are checked whole before anything is written: a bad entry stops the run, named.
// The styles' previews are written last, so that the last preview marks a complete run.
#include <QColor>
#include <QDir>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "PicturePaths.h"
#include "engine/effects/EffectPresetNames.h"
#include "engine/effects/EffectsManager.h"
#include "engine/overlay/LayerAnimationTimes.h"
#include "engine/overlay/TextStyles.h"
#include "engine/project/LibTitleAnimation.h"
#include "engine/titles/TitleDocument.h"
#include "program/app/Startup.h"
#include "controls/FolderList.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/Folders.h"
#include "platform/base/IniFile.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxGradient.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxLayerShape.h"
#include "plx/PlxPage.h"
#include "plx/PlxStroke.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"

namespace {

// Throws rather than exits, so owned engine objects unwind and main still reaches
// FinalizeFoundation before it returns 1. CheckTemplate catches the exception on its way and puts
// the title's name in front of the text. The noreturn mark lets value-returning functions such as
// AnimationKinds and CreateTitleShape end on a call to it.
[[noreturn]] void Fail(const QString& What) { throw std::runtime_error(What.toStdString()); }

// Returns the file's top-level object. A text that does not parse gives a null document, which
// isObject refuses just as it refuses a top-level array, so one test covers both and callers can
// look up keys straight away.
QJsonObject ReadTable(const QString& File) {
  QFile f(File);
  if (!f.open(QIODevice::ReadOnly)) Fail(QStringLiteral("cannot read %1").arg(File));
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
  if (!doc.isObject()) Fail(QStringLiteral("%1: %2").arg(File, error.errorString()));
  return doc.object();
}

// Gives the colour as the decimal text of its 0xAARRGGBB value, as the style files hold it.
// "#ff0000" has no alpha digits, so it is opaque: 0xFFFF0000, written as 4294901760. With eight
// digits the alpha comes first. An empty or unknown colour stops the run.
QString ColorText(const QString& Hex) {
  const QColor c(Hex);
  if (!c.isValid()) Fail(QStringLiteral("no colour: %1").arg(Hex));
  return QString::number(static_cast<quint32>(c.rgba()));
}

// Seven significant digits, about what a float holds, without trailing zeros: 60 gives "60" and a
// third gives "0.3333333". QString::number writes a decimal point whatever the locale, so the
// files come out the same on differently set up machines.
QString Real(double V) { return QString::number(V, 'g', 7); }

// The style's sections as the table gives them; the sample's box is added once measured.
TIniSections StyleSections(const QJsonObject& S, const QString& Sample, double Height) {
  // "Main" has to stay the first section: Make appends the measured box to sections[0], and
  // MeasureSample reads the font name and the bold and italic flags back from this section by
  // name.
  TIniSection main{QStringLiteral("Main"), {}};
  auto add = [](TIniSection& Sec, const QString& Key, const QString& Value) { Sec.Keys.push_back({Key, Value}); };
  add(main, QStringLiteral("Text"), Sample);
  add(main, QStringLiteral("FontName"), S.value(QLatin1String("font")).toString());
  if (S.contains(QLatin1String("gradient"))) {
    const QJsonObject g = S.value(QLatin1String("gradient")).toObject();
    const QJsonArray colors = g.value(QLatin1String("colors")).toArray();
    add(main, QStringLiteral("FillMode"), QStringLiteral("1"));
    add(main, QStringLiteral("Color"), ColorText(colors.first().toString()));
    add(main, QStringLiteral("GrdStyle"), QString::number(g.value(QLatin1String("style")).toInt()));
    add(main, QStringLiteral("GrdColorCount"), QString::number(colors.size()));
    // The colours are numbered from 0, in table order: three colours give GrdColorCount 3 with
    // GrdColor_0, GrdColor_1 and GrdColor_2.
    for (int i = 0; i < colors.size(); ++i)
      add(main, QStringLiteral("GrdColor_%1").arg(i), ColorText(colors[i].toString()));
  } else if (S.contains(QLatin1String("texture"))) {
    add(main, QStringLiteral("FillMode"), QStringLiteral("2"));
    add(main, QStringLiteral("Color"), ColorText(QStringLiteral("#ffffff")));
    add(main, QStringLiteral("TextureFile"), S.value(QLatin1String("texture")).toString());
    add(main, QStringLiteral("TextureScail"), Real(S.value(QLatin1String("textureScale")).toDouble(1)));
  } else {
    add(main, QStringLiteral("FillMode"), QStringLiteral("0"));
    add(main, QStringLiteral("Color"), ColorText(S.value(QLatin1String("color")).toString()));
  }
  add(main, QStringLiteral("fsBold"), S.value(QLatin1String("bold")).toBool() ? QStringLiteral("1") : QStringLiteral("0"));
  add(main, QStringLiteral("fsItalic"), S.value(QLatin1String("italic")).toBool() ? QStringLiteral("1") : QStringLiteral("0"));
  add(main, QStringLiteral("fsUnderline"), QStringLiteral("0"));
  add(main, QStringLiteral("fsStrikeOut"), QStringLiteral("0"));
  add(main, QStringLiteral("TextHeight"), Real(Height));
  // This copies main into the list, so the section's keys must have been added by now. A key added
  // to main further down would not reach the result.
  TIniSections sections{main};
  // "Shadow" and "Stroke" are written just for styles that have them, so a style without one has
  // no such section at all. Numbers left out of the table's object come out as 0, while a missing
  // colour stops the run in ColorText.
  if (S.contains(QLatin1String("shadow"))) {
    const QJsonObject sh = S.value(QLatin1String("shadow")).toObject();
    TIniSection s{QStringLiteral("Shadow"), {}};
    add(s, QStringLiteral("Color"), ColorText(sh.value(QLatin1String("color")).toString()));
    add(s, QStringLiteral("Transparent"), Real(sh.value(QLatin1String("transparent")).toDouble()));
    add(s, QStringLiteral("Smooth"), Real(sh.value(QLatin1String("smooth")).toDouble()));
    add(s, QStringLiteral("Angle"), Real(sh.value(QLatin1String("angle")).toDouble()));
    add(s, QStringLiteral("Size"), Real(sh.value(QLatin1String("size")).toDouble()));
    sections.push_back(s);
  }
  if (S.contains(QLatin1String("stroke"))) {
    const QJsonObject st = S.value(QLatin1String("stroke")).toObject();
    TIniSection s{QStringLiteral("Stroke"), {}};
    add(s, QStringLiteral("Color"), ColorText(st.value(QLatin1String("color")).toString()));
    add(s, QStringLiteral("Size"), Real(st.value(QLatin1String("size")).toDouble()));
    sections.push_back(s);
  }
  return sections;
}

// The box Sample takes at Height in the style's font and font style: the text's own size, measured
// on a text of no layer (a layer fits its text's height to its box).
TFloatPoint MeasureSample(const TIniSections& Sections, const QString& Sample, float Height) {
  // The text object belongs to this function and is released with Free, not delete. Both ways out
  // do that: the catch block frees it and passes the exception on, and the normal path frees it
  // once its font name has been read.
  TPlxText* t = TPlxText::Create(nullptr);
  float w = 0, h = 0;
  try {
    // The font and its flags are read back from the sections instead of the table, so what is
    // measured is what the style file will say. The font must already be loaded into the process,
    // which ShipFonts does before Make comes here.
    t->SetFont(ReadIniString(Sections, QStringLiteral("Main"), QStringLiteral("FontName")));
    TFontStyles style;
    if (ReadIniString(Sections, QStringLiteral("Main"), QStringLiteral("fsBold")) == QLatin1String("1")) style |= fsBold;
    if (ReadIniString(Sections, QStringLiteral("Main"), QStringLiteral("fsItalic")) == QLatin1String("1")) style |= fsItalic;
    t->SetStyle(style);
    t->SetHeight(Height);
    t->SetText(Sample);
    t->CallSize(w, h, true);
  } catch (...) {
    t->Free();
    throw;
  }
  // The name is copied out before the object is freed, because the message below still needs it.
  const QString font = t->Font();
  t->Free();
  // A width or height of zero would give the style an empty box in its LctnWidth and LctnHeight,
  // so the run stops here and names the font.
  if (w <= 0 || h <= 0) Fail(QStringLiteral("the sample has no size in %1").arg(font));
  return TFloatPoint(w, h);
}

// Creates the file's folder when it is missing. The result of mkpath is not looked at, since a
// folder that could not be made shows up as a failed save on the next line.
void SavePng(const QImage& Image, const QString& File) {
  QDir().mkpath(QFileInfo(File).path());
  if (!Image.save(File, "PNG")) Fail(QStringLiteral("cannot write %1").arg(File));
}

// One of a category's three icons: a rounded tile in the category's colour with a "T", its
// shade by K (0 plain, 1 under the mouse, 2 chosen).
QImage CategoryIcon(const QColor& Colour, int K) {
  // The icon is 42 pixels square and clear, with a tile of 36 pixels in it, which leaves a margin
  // of 3 on each side. The margin stays transparent.
  QImage icon(42, 42, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  // K = 1 brightens the category's colour by a quarter and K = 2 darkens it somewhat; any other K,
  // so also 0, leaves it as the table gives it.
  const QColor fill = K == 0 ? Colour : K == 1 ? Colour.lighter(125) : Colour.darker(115);
  p.setBrush(fill);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(3, 3, 36, 36), 8, 8);
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setBold(true);
  f.setPixelSize(26);
  p.setFont(f);
  // The letter is chosen against the shade actually painted, not the category's own colour. White
  // has lightness 255 and gets a near-black "T"; pure red lies near 128 and gets a near-white one.
  // A colour close to 150 can therefore change its letter between the three icons.
  p.setPen(fill.lightness() > 150 ? QColor(20, 20, 20) : QColor(250, 250, 250));
  p.drawText(QRectF(3, 3, 36, 36), Qt::AlignCenter, QStringLiteral("T"));
  return icon;
}

// ---- The tables' check ----

// Stops the run unless every key of O is one of Known; Entry names the entry in the message.
void CheckKeys(const QJsonObject& O, const QStringList& Known, const QString& Entry) {
  // A misspelt key would otherwise pass unnoticed, because reading an absent key from a
  // QJsonObject gives an undefined value that quietly turns into the default. Keys that are
  // missing are not reported here; callers test for those themselves.
  for (auto it = O.begin(); it != O.end(); ++it)
    if (!Known.contains(it.key())) Fail(QStringLiteral("%1: unknown key \"%2\"").arg(Entry, it.key()));
}

// A shipped name: lower-case ASCII letters, digits and "_" (so no "/", "\", ".." nor upper case).
void CheckName(const QString& Name, const QString& Entry) {
  // The names become file names and keys of the written files, so they are kept to a plain set of
  // characters. "gold_2" passes; "Gold", "a/b" and the empty name do not, the last because the
  // pattern asks for one character at least.
  static const QRegularExpression plain(QStringLiteral("^[a-z0-9_]+$"));
  if (!plain.match(Name).hasMatch())
    Fail(QStringLiteral("%1: the name \"%2\" is not lower-case letters, digits and \"_\"").arg(Entry, Name));
}

// Both ends belong to the range. An absent key passes, so a required number needs its own contains
// test beside this one, as the gradient's "style" and a title's "category" have. A number written
// as a string, such as "5", is refused because isDouble is false for it.
void CheckRange(const QJsonObject& O, const char* Key, double Low, double High, const QString& Entry) {
  if (!O.contains(QLatin1String(Key))) return;
  const QJsonValue v = O.value(QLatin1String(Key));
  if (!v.isDouble() || !(v.toDouble() >= Low && v.toDouble() <= High))
    Fail(QStringLiteral("%1: \"%2\" lies outside %3 .. %4").arg(Entry, QLatin1String(Key), Real(Low), Real(High)));
}

// A value that is absent or not a string reads as "", which is no valid colour. Called without a
// contains test in front, this therefore also makes the colour compulsory, as it is for shadows,
// strokes and categories.
void CheckColour(const QJsonValue& V, const QString& Entry) {
  if (!QColor(V.toString()).isValid()) Fail(QStringLiteral("%1: no colour \"%2\"").arg(Entry, V.toString()));
}

// The faces the fonts table ships, by family: "regular", "bold", "italic".
using TShippedFaces = QHash<QString, QSet<QString>>;

TShippedFaces CheckFonts(const QJsonObject& Table) {
  TShippedFaces faces;
  static const QRegularExpression package(QStringLiteral("^[a-z0-9][a-z0-9.+-]*$"));
  static const QRegularExpression file(QStringLiteral("^[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)*\\.(ttf|otf)$"));
  QSet<QString> files;
  for (const QJsonValue& v : Table.value(QLatin1String("fonts")).toArray()) {
    const QJsonObject f = v.toObject();
    const QString name = f.value(QLatin1String("file")).toString();
    const QString entry = QStringLiteral("font \"%1\"").arg(name);
    CheckKeys(f, {QStringLiteral("package"), QStringLiteral("licence"), QStringLiteral("file"), QStringLiteral("family"),
                  QStringLiteral("face")},
              entry);
    // The name must be bare because ShipFonts appends it to the output folder and also looks for
    // it after a "/" in the list of found files.
    if (!file.match(name).hasMatch() || name.contains(QLatin1String("..")))
      Fail(QStringLiteral("%1: not a bare \".ttf\" or \".otf\" file name").arg(entry));
    // Names are compared in lower case, so "Sans.ttf" and "sans.ttf" count as the same file. On a
    // file system that ignores case the second copy would meet the first.
    if (files.contains(name.toLower())) Fail(QStringLiteral("%1 is listed twice").arg(entry));
    files.insert(name.toLower());
    if (!package.match(f.value(QLatin1String("package")).toString()).hasMatch())
      Fail(QStringLiteral("%1: no package name").arg(entry));
    if (f.value(QLatin1String("licence")).toString().isEmpty()) Fail(QStringLiteral("%1: no licence").arg(entry));
    const QString family = f.value(QLatin1String("family")).toString();
    if (family.isEmpty() || family.contains(QLatin1Char('.'))) Fail(QStringLiteral("%1: no family name").arg(entry));
    const QString face = f.value(QLatin1String("face")).toString();
    if (face != QLatin1String("regular") && face != QLatin1String("bold") && face != QLatin1String("italic"))
      Fail(QStringLiteral("%1: the face is \"regular\", \"bold\" or \"italic\"").arg(entry));
    faces[family].insert(face);
  }
  return faces;
}

// A style's font and font style name a shipped face.
void CheckStyleFont(const QJsonObject& S, const TShippedFaces& Faces, const QString& Entry) {
  // Turns the style's two flags into one face name and looks it up in the family's set: bold gives
  // "bold", italic gives "italic", neither gives "regular". Both together are refused first, since
  // the fonts table knows no face name that would stand for them.
  const QString family = S.value(QLatin1String("font")).toString();
  if (!Faces.contains(family)) Fail(QStringLiteral("%1: the family \"%2\" is not shipped").arg(Entry, family));
  const bool bold = S.value(QLatin1String("bold")).toBool(), italic = S.value(QLatin1String("italic")).toBool();
  if (bold && italic) Fail(QStringLiteral("%1: no bold italic face ships").arg(Entry));
  const QString face = bold ? QStringLiteral("bold") : italic ? QStringLiteral("italic") : QStringLiteral("regular");
  if (!Faces[family].contains(face)) Fail(QStringLiteral("%1: \"%2\" ships no %3 face").arg(Entry, family, face));
}

// Checks the styles and leaves their names in Names, which CheckTables then uses to test the
// references from categories and titles. Running it before those tests is therefore necessary:
// with an empty set each reference would be refused.
void CheckStyles(const QJsonObject& Table, const TShippedFaces& Faces, const QString& Root, QSet<QString>& Names) {
  for (const QJsonValue& v : Table.value(QLatin1String("styles")).toArray()) {
    const QJsonObject s = v.toObject();
    const QString name = s.value(QLatin1String("name")).toString();
    const QString entry = QStringLiteral("style \"%1\"").arg(name);
    CheckKeys(s, {QStringLiteral("name"), QStringLiteral("font"), QStringLiteral("bold"), QStringLiteral("italic"),
                  QStringLiteral("color"), QStringLiteral("gradient"), QStringLiteral("texture"),
                  QStringLiteral("textureScale"), QStringLiteral("shadow"), QStringLiteral("stroke")},
              entry);
    CheckName(name, entry);
    if (Names.contains(name)) Fail(QStringLiteral("%1 is listed twice").arg(entry));
    Names.insert(name);
    CheckStyleFont(s, Faces, entry);
    // Counts the fills given. StyleSections picks a branch by the keys present, so a style with
    // both "color" and "gradient" (2) or with none (0) has to stop here; just a count of 1 goes
    // on.
    const int fills = int(s.contains(QLatin1String("color"))) + int(s.contains(QLatin1String("gradient"))) +
                      int(s.contains(QLatin1String("texture")));
    if (fills != 1) Fail(QStringLiteral("%1: one of \"color\", \"gradient\" and \"texture\"").arg(entry));
    if (s.contains(QLatin1String("color"))) CheckColour(s.value(QLatin1String("color")), entry);
    if (s.contains(QLatin1String("gradient"))) {
      const QJsonObject g = s.value(QLatin1String("gradient")).toObject();
      CheckKeys(g, {QStringLiteral("style"), QStringLiteral("colors")}, entry);
      // CheckRange lets an absent key pass, so the presence of the gradient's style is tested on
      // its own.
      if (!g.contains(QLatin1String("style"))) Fail(QStringLiteral("%1: a gradient without a style").arg(entry));
      CheckRange(g, "style", 0, PlxGradientStyleCount - 1, entry);
      const QJsonArray colours = g.value(QLatin1String("colors")).toArray();
      if (colours.size() < 2 || colours.size() > TextStyleMaxGradientColors)
        Fail(QStringLiteral("%1: a gradient of %2 colours").arg(entry).arg(colours.size()));
      for (const QJsonValue& c : colours) CheckColour(c, entry);
    }
    if (s.contains(QLatin1String("texture"))) {
      const QString texture = s.value(QLatin1String("texture")).toString();
      // The path is kept as a relative one inside the textures folder and is written to the style
      // file as it stands. The file itself must already lie under Root when the tables are
      // checked, so the textures have to be in place before this tool runs.
      if (!texture.startsWith(QLatin1String("Data/Textures/")) || texture.contains(QLatin1String("..")) ||
          texture.contains(QLatin1Char('\\')) || !QFileInfo(Root + QLatin1Char('/') + texture).isFile())
        Fail(QStringLiteral("%1: no shipped texture \"%2\"").arg(entry, texture));
      CheckRange(s, "textureScale", 0.1, 10, entry);
    }
    if (s.contains(QLatin1String("shadow"))) {
      const QJsonObject sh = s.value(QLatin1String("shadow")).toObject();
      CheckKeys(sh, {QStringLiteral("color"), QStringLiteral("transparent"), QStringLiteral("smooth"),
                     QStringLiteral("angle"), QStringLiteral("size")},
                entry);
      // The colour is the one compulsory part of a shadow. The four numbers may be left out, as
      // CheckRange skips absent keys, and StyleSections then writes them as 0.
      CheckColour(sh.value(QLatin1String("color")), entry);
      CheckRange(sh, "transparent", 0, 1, entry);
      CheckRange(sh, "smooth", 0, PlxTextMaxShadowSmooth, entry);
      // The angle is in radians and may go one full turn either way, about -6.283 to 6.283. A
      // value given in degrees, such as 45, is refused.
      CheckRange(sh, "angle", -2 * M_PI, 2 * M_PI, entry);
      CheckRange(sh, "size", 0, 0.5, entry);
    }
    if (s.contains(QLatin1String("stroke"))) {
      const QJsonObject st = s.value(QLatin1String("stroke")).toObject();
      CheckKeys(st, {QStringLiteral("color"), QStringLiteral("size")}, entry);
      CheckColour(st.value(QLatin1String("color")), entry);
      CheckRange(st, "size", 0, 0.5, entry);
    }
  }
}

// What names the list in messages, and Known holds the keys an entry may have, as text and title
// categories differ in them. Keys is passed in and added to, so the second call also refuses a key
// that the first list has taken.
void CheckCategories(const QJsonArray& List, const char* What, const QStringList& Known, QSet<QString>& Keys) {
  for (const QJsonValue& v : List) {
    const QJsonObject c = v.toObject();
    const QString key = c.value(QLatin1String("key")).toString();
    const QString entry = QStringLiteral("%1 \"%2\"").arg(QLatin1String(What), key);
    CheckKeys(c, Known, entry);
    CheckName(key, entry);
    if (Keys.contains(key)) Fail(QStringLiteral("%1 is listed twice").arg(entry));
    Keys.insert(key);
    if (c.value(QLatin1String("name")).toString().isEmpty()) Fail(QStringLiteral("%1: no name").arg(entry));
    CheckColour(c.value(QLatin1String("colour")), entry);
  }
}

// ---- Title templates ----

TColor32 Colour32(const QString& Hex) {
  // The counterpart of ColorText for values handed straight to the layer engine. An "#aarrggbb"
  // text keeps its alpha: "#80ff0000" is a half-transparent red, while "#ff0000" is opaque.
  const QColor c(Hex);
  if (!c.isValid()) Fail(QStringLiteral("no colour: %1").arg(Hex));
  return static_cast<TColor32>(c.rgba());
}

// Reads [left, top, right, bottom] in page pixels; [100, 200, 900, 300] is a box 800 wide and 100
// high. Coordinates may run from -1920 to 3840, so a layer can lie partly or wholly off the 1920 x
// 1080 page. Right must exceed left and bottom must exceed top. CheckTitleLayer calls this purely
// for its checks.
TFloatRect Box(const QJsonValue& V) {
  const QJsonArray a = V.toArray();
  if (a.size() != 4) Fail(QStringLiteral("a box is four numbers"));
  for (const QJsonValue& n : a)
    if (!n.isDouble() || n.toDouble() < -1920 || n.toDouble() > 3840) Fail(QStringLiteral("a box lies far off the page"));
  if (a[2].toDouble() <= a[0].toDouble() || a[3].toDouble() <= a[1].toDouble()) Fail(QStringLiteral("a box is empty"));
  return TFloatRect(float(a[0].toDouble()), float(a[1].toDouble()), float(a[2].toDouble()), float(a[3].toDouble()));
}

// Returns the bit of the single movement that the key names, or 0 when the key is absent or empty,
// meaning no movement. A name has to match a kind of the right sort: an exit movement given under
// "in" is not found and stops the run.
TLayerAnimation AnimationKinds(const QJsonObject& L, const char* Key, bool Entry) {
  const QString name = L.value(QLatin1String(Key)).toString();
  if (name.isEmpty()) return 0;
  for (const TLayerAnimationKindName& k : LayerAnimationKindNames)
    if (k.Entry == Entry && name == QLatin1String(k.Element)) return LayerAnimationBit(k.Kind);
  Fail(QStringLiteral("no %1 movement %2").arg(Entry ? QStringLiteral("entry") : QStringLiteral("exit"), name));
}

// The index of the table's name for Key among Names (Fallback when the key is not given).
int TitleNamed(const QJsonObject& L, const char* Key, const QStringList& Names, int Fallback) {
  // The index is cast to an engine enumeration by AnimateLayer, so the position of a name in its
  // list is its value. With TitleEaseNames, "cubicIn" gives 4. An unknown name stops the run and
  // lists the names allowed.
  if (!L.contains(QLatin1String(Key))) return Fallback;
  const int i = int(Names.indexOf(L.value(QLatin1String(Key)).toString()));
  if (i < 0)
    Fail(QStringLiteral("\"%1\" is one of %2, not \"%3\"")
             .arg(QLatin1String(Key), Names.join(QStringLiteral(", ")), L.value(QLatin1String(Key)).toString()));
  return i;
}

// The order of this list and of the four direction lists below is part of their meaning: a name's
// index becomes the value of the matching engine enumeration. Reordering a list, or putting a name
// in the middle, would silently change the movements of existing titles.
const QStringList TitleEaseNames{QStringLiteral("linear"),   QStringLiteral("sineInOut"),     QStringLiteral("bounce"),
                                 QStringLiteral("bounceInOut"), QStringLiteral("cubicIn"), QStringLiteral("cubicOut"),
                                 QStringLiteral("cubicInOut")};
const QStringList TitleTypeDirections{QStringLiteral("leftToRight"), QStringLiteral("rightToLeft"),
                                      QStringLiteral("topToBottom"), QStringLiteral("bottomToTop"),
                                      QStringLiteral("fromCentre")};
const QStringList TitleCornerNames{QStringLiteral("leftTop"), QStringLiteral("leftBottom"), QStringLiteral("rightTop"),
                                   QStringLiteral("rightBottom")};
const QStringList TitleHorizNames{QStringLiteral("leftToRight"), QStringLiteral("rightToLeft")};
const QStringList TitleVertNames{QStringLiteral("topToBottom"), QStringLiteral("bottomToTop")};
// The index of a name here selects the case in CreateTitleShape. A new kind goes at the end,
// together with a new case there.
const QStringList TitleShapeKinds{QStringLiteral("rect"),      QStringLiteral("star"),          QStringLiteral("circle"),
                                  QStringLiteral("semicircle"), QStringLiteral("arc"),          QStringLiteral("parallelogram"),
                                  QStringLiteral("trapeze"),   QStringLiteral("rhombus"),       QStringLiteral("arrow")};
// Used to test whether a kind exists, so the order does not matter. DrawPicture compares the names
// itself: a new kind needs an entry here and a branch there, or it passes the check and stops the
// run while titles are being written.
const QStringList TitleDrawKinds{QStringLiteral("star"),     QStringLiteral("heart"), QStringLiteral("sun"),
                                 QStringLiteral("ornament"), QStringLiteral("frame"), QStringLiteral("confetti"),
                                 QStringLiteral("paper")};

// A drawn picture of Kind in Colour, written as a PNG of at most 512 pixels with alpha.
void DrawPicture(const QString& Kind, const QColor& Colour, const QString& File) {
  // Frames and sheets of paper get a 16:9 picture, 512 x 288, as the page has; the other kinds get
  // a square of 400 x 400. The coordinates below are written for these two sizes.
  const bool wide = Kind == QLatin1String("frame") || Kind == QLatin1String("paper");
  QImage image(wide ? 512 : 400, wide ? 288 : 400, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Colour.darker(160), 8));
  p.setBrush(Colour);
  // Each branch leaves its last figure in path, and the drawPath after the branches paints it with
  // the pen and brush in force at that moment. Parts that need another pen or brush are drawn
  // inside the branch. Confetti leaves path empty, so that final call paints nothing for it.
  QPainterPath path;
  if (Kind == QLatin1String("star")) {
    path = Star(QPointF(200, 200), 180, 75, 5);
  } else if (Kind == QLatin1String("heart")) {
    path = Heart(QRectF(20, 30, 360, 350));
  } else if (Kind == QLatin1String("sun")) {
    // Twelve rays, 30 degrees apart, run from radius 120 to 190 about the centre (200, 200); the
    // first goes from (320, 200) to (390, 200). The disc has radius 100, which leaves a gap
    // between it and the rays.
    for (int i = 0; i < 12; ++i) {
      const double a = i * M_PI / 6;
      p.drawLine(QPointF(200 + 120 * std::cos(a), 200 + 120 * std::sin(a)), QPointF(200 + 190 * std::cos(a), 200 + 190 * std::sin(a)));
    }
    path.addEllipse(QPointF(200, 200), 100, 100);
  } else if (Kind == QLatin1String("ornament")) {
    // A flourish: two mirrored scrolls about a diamond.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Colour, 14, Qt::SolidLine, Qt::RoundCap));
    // The side multiplies the horizontal distances from x = 200, so the same curve is drawn once
    // to the left and once to the right.
    for (int side : {-1, 1}) {
      QPainterPath scroll;
      scroll.moveTo(200, 200);
      scroll.cubicTo(200 + side * 60, 120, 200 + side * 150, 130, 200 + side * 160, 200);
      scroll.cubicTo(200 + side * 170, 260, 200 + side * 110, 270, 200 + side * 100, 230);
      p.drawPath(scroll);
    }
    p.setBrush(Colour);
    path.moveTo(200, 160);
    path.lineTo(230, 200);
    path.lineTo(200, 240);
    path.lineTo(170, 200);
    path.closeSubpath();
  } else if (Kind == QLatin1String("frame")) {
    // A double border with round corners; the middle stays clear.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Colour, 14));
    p.drawRoundedRect(QRectF(12, 12, 488, 264), 24, 24);
    // The thinner inner border is left in path and takes this pen at the final drawPath, with the
    // brush still off, so the middle is not filled.
    p.setPen(QPen(Colour.lighter(130), 4));
    path.addRoundedRect(QRectF(32, 32, 448, 224), 16, 16);
  } else if (Kind == QLatin1String("confetti")) {
    // Scattered pieces in the colour and its turns round the wheel, the same on every run.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 60; ++i) {
      QColor c = Colour;
      // The hue moves on by 67 degrees for each piece and wraps at 360: from hue 350 the second
      // piece gets 417 % 360 = 57. Saturation is raised to at least 120, so a pale colour still
      // gives lively pieces.
      c.setHsv((Colour.hsvHue() + i * 67) % 360, std::max(120, Colour.hsvSaturation()), 240);
      p.setBrush(c);
      // The places come from remainders and not from a random source, so a title's picture is the
      // same from run to run. Piece 4 lies at x = 388 % 380 + 10 = 18 and y = 212 + 10 = 222.
      // Centres stay between 10 and 389.
      const double x = (i * 97) % 380 + 10, y = (i * 53) % 380 + 10;
      p.save();
      p.translate(x, y);
      p.rotate(i * 37);
      if (i % 3 == 0) p.drawEllipse(QRectF(-7, -7, 14, 14)); else p.drawRect(QRectF(-10, -4, 20, 8));
      p.restore();
    }
  } else if (Kind == QLatin1String("paper")) {
    // A sheet with a soft edge and ruled lines.
    p.setPen(Qt::NoPen);
    path.addRoundedRect(QRectF(8, 8, 496, 272), 10, 10);
    // The sheet is painted now, under its lines, and path is then emptied. Left as it was, it
    // would be painted again by the final drawPath and cover the ruled lines.
    p.drawPath(path);
    path = QPainterPath();
    p.setPen(QPen(Colour.darker(125), 2));
    // Eight lines, 28 pixels apart, from y = 48 to y = 244; the next would be at 272, past the
    // limit.
    for (int y = 48; y < 270; y += 28) p.drawLine(QPointF(30, y), QPointF(482, y));
  } else {
    Fail(QStringLiteral("no picture kind %1").arg(Kind));
  }
  p.drawPath(path);
  // The painter has to let go of the image before the image is saved.
  p.end();
  SavePng(image, File);
}

// Fills Fill from the table's fill F: "color", "gradient" (with its "style"), "texture" (a file of
// the program folder, with its "scale") or "picture" (drawn, in "colour").
void ApplyTitleFill(TPlxFill* Fill, const QJsonObject& F, const QString& Root, const QString& PictureFile) {
  // Serves two callers. WriteTitleTemplate passes a real PictureFile; CheckTitleLayer passes an
  // empty one and a scratch fill, so that the same code that applies a fill also checks it,
  // without writing a file.
  CheckKeys(F, {QStringLiteral("color"), QStringLiteral("gradient"), QStringLiteral("style"), QStringLiteral("texture"),
                QStringLiteral("scale"), QStringLiteral("picture"), QStringLiteral("colour")},
            QStringLiteral("a fill"));
  CheckRange(F, "style", 0, 10, QStringLiteral("a fill"));
  CheckRange(F, "scale", 0.1, 10, QStringLiteral("a fill"));
  // The first kind found decides, in the order gradient, texture, picture, plain colour. Without
  // "style" a gradient takes style 0, and without "scale" a texture takes scale 1.
  if (F.contains(QLatin1String("gradient"))) {
    TArrayOfColor32 colours;
    for (const QJsonValue& c : F.value(QLatin1String("gradient")).toArray()) colours.push_back(Colour32(c.toString()));
    if (colours.size() < 2) Fail(QStringLiteral("a gradient is two colours or more"));
    Fill->SetMode(fm_Gradient);
    Fill->Gradient()->SetColors(colours);
    Fill->Gradient()->SetStyle(static_cast<TPlxGradientStyle>(F.value(QLatin1String("style")).toInt()));
  } else if (F.contains(QLatin1String("texture"))) {
    const QString file = F.value(QLatin1String("texture")).toString();
    if (file.contains(QLatin1String("..")) || !QFileInfo(Root + QLatin1Char('/') + file).isFile())
      Fail(QStringLiteral("no texture %1").arg(file));
    Fill->SetMode(fm_Texture);
    Fill->Texture()->SetFileName(Root + QLatin1Char('/') + file);
    Fill->Texture()->SetScale(float(F.value(QLatin1String("scale")).toDouble(1)));
  } else if (F.contains(QLatin1String("picture"))) {
    const QString kind = F.value(QLatin1String("picture")).toString();
    if (!TitleDrawKinds.contains(kind)) Fail(QStringLiteral("no picture kind %1").arg(kind));
    // An empty PictureFile means a check, so nothing is drawn. Otherwise the picture must be on
    // disk before the fill is given its name below.
    if (!PictureFile.isEmpty()) DrawPicture(kind, QColor(F.value(QLatin1String("colour")).toString(QStringLiteral("#f4ecd8"))), PictureFile);
    Fill->SetMode(fm_Picture);
    Fill->Picture()->SetFileName(PictureFile);
    Fill->Picture()->SetMode(pm_Stretch);
  } else {
    // A fill with none of the other kinds is read as a plain colour. An empty object also comes
    // here, and its missing "color" stops the run in Colour32, so a title has to have a "fill".
    Fill->SetMode(fm_Solid);
    Fill->SetSolid(Colour32(F.value(QLatin1String("color")).toString()));
  }
}

// Gives Layer its record for a title of Duration ms from the table's movement entries: kinds,
// their easing and direction, the shown span; the times are fitted as the editor fits them.
void AnimateLayer(TPlxLayer* Layer, const QJsonObject& L, int64_t Duration, bool& Moves) {
  // The record has to exist before LayerAnimRec can hand it out; r refers to the record on the
  // layer, so the assignments below change the layer itself.
  CreateLayerAnimRec(Layer, Duration);
  TLayerAnimRec& r = *LayerAnimRec(Layer);
  r.AnimationIn = AnimationKinds(L, "in", true);
  r.AnimationOut = AnimationKinds(L, "out", false);
  r.CutBegin = L.value(QLatin1String("begin")).toInt(0);
  // Without "begin" and "end" the layer is shown for the whole title. The span must lie inside the
  // title and last one second or more: in a title of 5000 ms, a "begin" of 4500 without an "end"
  // leaves 500 ms and stops the run.
  r.CutEnd = L.value(QLatin1String("end")).toInt(int(Duration));
  if (r.CutBegin < 0 || r.CutEnd > Duration || r.CutEnd - r.CutBegin < 1000)
    Fail(QStringLiteral("a layer's span lies off the title or is under a second"));
  r.TypeAnimationIn = static_cast<TTypeAnimDirection>(TitleNamed(L, "inEase", TitleEaseNames, tadLinear));
  r.TypeAnimationOut = static_cast<TTypeAnimDirection>(TitleNamed(L, "outEase", TitleEaseNames, tadLinear));
  // One table key, "inDirection", serves several record fields. The entry movement decides which
  // list of names applies and which field receives the result, so "leftTop" is valid for a move
  // from a corner but stops the run for a vertical running line. Fields of the other movements
  // keep the values they were created with.
  const auto hasIn = [&](TLayerAnimationType K) { return HasLayerAnimation(r.AnimationIn, K); };
  if (hasIn(atMoveFromCorner) || hasIn(atRunLineDiag))
    r.CornerDirectionIn = static_cast<TCornerDirection>(TitleNamed(L, "inDirection", TitleCornerNames, scdLeftTop));
  else if (hasIn(atRunLineHoriz))
    r.RunLineHorizDirection = static_cast<TRunLineHorizDirection>(TitleNamed(L, "inDirection", TitleHorizNames, hLeftToRight));
  else if (hasIn(atRunLineVert))
    r.RunLineVertDirection = static_cast<TRunLineVertDirection>(TitleNamed(L, "inDirection", TitleVertNames, vBottomToTop));
  else
    r.TypeDirectionIn = static_cast<TTypeDirection>(TitleNamed(L, "inDirection", TitleTypeDirections, tdLeftToRight));
  // The same choice for the exit, with two cases: a move to a corner takes a corner name, anything
  // else takes one of the typing directions. Having no exit at all falls under the second case and
  // gets its default.
  if (HasLayerAnimation(r.AnimationOut, atMoveToCorner))
    r.CornerDirectionOut = static_cast<TCornerDirection>(TitleNamed(L, "outDirection", TitleCornerNames, scdLeftTop));
  else
    r.TypeDirectionOut = static_cast<TTypeDirection>(TitleNamed(L, "outDirection", TitleTypeDirections, tdLeftToRight));
  const int64_t span = r.CutEnd - r.CutBegin;
  CheckRange(L, "inTime", 100, 10000, QStringLiteral("a layer"));
  CheckRange(L, "outTime", 100, 10000, QStringLiteral("a layer"));
  if (hasIn(atRunLineVert) || hasIn(atRunLineHoriz) || hasIn(atRunLineDiag)) {
    // A running line runs the whole span and leaves no room for an exit.
    if (r.AnimationOut) Fail(QStringLiteral("a running line takes no exit"));
    r.TimeIn = span;
    r.TimeOut = 0;
  } else {
    // Without a given time a movement takes 800 ms, or a third of the span when that is shorter: a
    // span of 5000 ms gives 800 and one of 1500 ms gives 500. So the defaults of entry and exit
    // together never fill more than two thirds of the span.
    const double in = L.value(QLatin1String("inTime")).toDouble(double(std::min<int64_t>(800, span / 3)));
    const double out = L.value(QLatin1String("outTime")).toDouble(double(std::min<int64_t>(800, span / 3)));
    // The exit time is settled first because the fit of the entry time below takes it as an input.
    // The table's times are milliseconds, while the fitting functions take seconds, hence the
    // division by 1000.
    r.TimeOut = r.AnimationOut ? AnimDurationMs(out / 1000) : 0;
    if (r.AnimationIn) {
      const TAnimDurationFit fit =
          FitAnimationDuration(in / 1000, {}, {}, r.AnimationOut != 0, r.TimeOut, span);
      // The editor's fit would shorten a time, or change the exit, to make both go into the span.
      // Here such a change is an error: the table's times are taken exactly or the run stops, so a
      // title never moves differently from what its table says.
      if (fit.OtherChanged || fit.Time != AnimDurationMs(in / 1000))
        Fail(QStringLiteral("the entry and exit times do not fit the layer's span"));
      r.TimeIn = fit.Time;
    } else {
      r.TimeIn = 0;
    }
    if (r.TimeIn + r.TimeOut > span) Fail(QStringLiteral("the entry and exit times do not fit the layer's span"));
  }
  // Moves is set and never cleared, so one flag passed along for a title's layers tells at the end
  // whether a single one of them moves. A layer that appears late or leaves early counts too, even
  // without a movement of its own.
  if (r.AnimationIn || r.AnimationOut || r.CutBegin > 0 || r.CutEnd < Duration) Moves = true;
}

// A list the table gives as one object or an array of them.
QJsonArray TitleItems(const QJsonObject& T, const char* Key) {
  // With an absent key the value is undefined and the result is an empty array, so callers can
  // loop without testing first. A single object comes back as an array of one.
  const QJsonValue v = T.value(QLatin1String(Key));
  if (v.isObject()) return QJsonArray{v};
  return v.toArray();
}

// Creates the layer on Page, or a free-standing one when Page is null, which the caller then has
// to free, as DrawShapePicture does. An unknown kind gives index -1 and falls to the default case,
// which stops the run.
TPlxLayerShape* CreateTitleShape(const QString& Kind, TPlxPage* Page) {
  switch (TitleShapeKinds.indexOf(Kind)) {
    case 0: {
      // The plain rectangle has its rounding switched off, so "rect" has square corners.
      auto* s = TPlxLayerShapeRect::Create(Page);
      s->SetRounded(false);
      return s;
    }
    case 1: return TPlxLayerShapeStar::Create(Page);
    case 2: return TPlxLayerShapeCircle::Create(Page);
    case 3: return TPlxLayerShapeSemicircle::Create(Page);
    case 4: return TPlxLayerShapeArc::Create(Page);
    case 5: return TPlxLayerShapeParallelogram::Create(Page);
    case 6: return TPlxLayerShapeTrapeze::Create(Page);
    case 7: return TPlxLayerShapeRhombus::Create(Page);
    case 8: return TPlxLayerShapeArrow::Create(Page);
    default: Fail(QStringLiteral("no shape kind \"%1\" (one of %2)").arg(Kind, TitleShapeKinds.join(QStringLiteral(", "))));
  }
}

// A template laid over a clip: its page is a colour with nothing of it showing.
bool IsOverlayTemplate(const QJsonObject& T) {
  // The fill must be a plain colour whose alpha is 0: "#00000000" makes an overlay template,
  // "#000000" is an opaque black page. Gradients, textures and pictures do not count as overlays,
  // whatever they show.
  const QJsonObject fill = T.value(QLatin1String("fill")).toObject();
  return fill.contains(QLatin1String("color")) && QColor(fill.value(QLatin1String("color")).toString()).alpha() == 0;
}

// The shape entry S drawn as its shape layer draws it (the kind's own outline at the box's size,
// the same fill, the stroke off) into a PNG with alpha of at most 512 pixels a side; the picture
// layer that shows it stretches it back onto the box. Overlay layers keep text and pictures only,
// so an overlay template carries its band this way.
void DrawShapePicture(const QJsonObject& S, const QString& Root, const QString& File) {
  // The picture is reduced to fit 512 pixels and never enlarged: a box of 1024 x 200 has k = 0.5
  // and gives 512 x 100, a box of 300 x 80 keeps its size. Rounding up and the lower limit of 1
  // keep a very thin band from losing its height.
  const TFloatRect box = Box(S.value(QLatin1String("box")));
  const double w = double(box.Right) - box.Left, h = double(box.Bottom) - box.Top;
  const double k = std::min(1.0, 512 / std::max(w, h));
  const int iw = std::max(1, int(std::ceil(w * k))), ih = std::max(1, int(std::ceil(h * k)));
  // Layers are released with Free, so unique_ptr gets a deleter that calls it. The shape has no
  // page here and would otherwise have no owner; this also frees it when one of the checks below
  // stops the run.
  struct TFree {
    void operator()(TPlxLayer* L) const { L->Free(); }
  };
  std::unique_ptr<TPlxLayerShape, TFree> shape(
      CreateTitleShape(S.value(QLatin1String("kind")).toString(QStringLiteral("rect")), nullptr));
  // As the layer fits it: the outline's bounds stretched onto the whole picture.
  QPolygonF outline;
  for (const TFloatPoint& q : shape->ShapeOutline(w, h)) outline << QPointF(q.X, q.Y);
  // An outline need not fill its box exactly, so its real bounds are used to stretch it over the
  // picture. Bounds without width or height would lead to a division by zero below and are
  // refused.
  const QRectF bounds = outline.boundingRect();
  if (!(bounds.width() > 0 && bounds.height() > 0)) Fail(QStringLiteral("a shape without an outline"));
  QTransform fit;
  // QTransform applies the call made last to the points first: the outline is moved so that its
  // bounds begin at (0, 0), then scaled to the picture. With the two calls swapped, the shift
  // would be made after the scaling, in picture pixels, and miss the corner.
  fit.scale(iw / bounds.width(), ih / bounds.height());
  fit.translate(-bounds.left(), -bounds.top());
  QPainterPath path;
  // With the winding rule, parts of an outline that cross or overlap in the same direction stay
  // filled; Qt's default odd-even rule would leave holes there.
  path.setFillRule(Qt::WindingFill);
  path.addPolygon(fit.map(outline));
  path.closeSubpath();
  QImage image(iw, ih, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setPen(Qt::NoPen);
  const QJsonObject fill = S.value(QLatin1String("fill")).toObject();
  // A shape may give a plain "colour" in place of a "fill" object. WriteTitleTemplate follows the
  // same rule for shapes that stay shape layers.
  if (fill.isEmpty()) {
    p.setBrush(QColor::fromRgba(Colour32(S.value(QLatin1String("colour")).toString())));
  } else if (fill.contains(QLatin1String("texture"))) {
    // As the layer's texture: the picture covers the box, times its scale, tiled from the corner.
    const QImage texture(Root + QLatin1Char('/') + fill.value(QLatin1String("texture")).toString());
    if (texture.isNull()) Fail(QStringLiteral("no texture %1").arg(fill.value(QLatin1String("texture")).toString()));
    // The larger of the two ratios makes the texture cover the picture both ways: a 256 x 256
    // texture on a 512 x 100 picture gets 2, not 0.39. The table's scale multiplies that; at 0.5
    // the texture is drawn at its own size and repeats.
    const double cover = std::max(double(iw) / texture.width(), double(ih) / texture.height()) *
                         fill.value(QLatin1String("scale")).toDouble(1);
    QBrush brush(texture);
    brush.setTransform(QTransform::fromScale(cover, cover));
    p.setBrush(brush);
  } else if (fill.contains(QLatin1String("color"))) {
    p.setBrush(QColor::fromRgba(Colour32(fill.value(QLatin1String("color")).toString())));
  } else {
    Fail(QStringLiteral("an overlay template's shape is filled with a colour or a texture"));
  }
  p.drawPath(path);
  // Painting is ended before the image is written out.
  p.end();
  SavePng(image, File);
}

// The preset file a title's "effect" names ("<category>/<preset>" of the shipped effect catalogue);
// "" for a title without one.
QString TitleEffectFile(const QJsonObject& T, const QString& Entry) {
  // The name must have exactly one "/", with a category folder before it and a preset after it.
  // Dots are allowed in both parts, so ".." has to be refused separately. The presets folder has
  // to be the one under Root, which is why Make sets AppPath before the tables are checked.
  if (!T.contains(QLatin1String("effect"))) return QString();
  const QString name = T.value(QLatin1String("effect")).toString();
  static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_.-]+/[A-Za-z0-9_.-]+$"));
  const QString file = TVideoEffectsManager::PresetsFolder() + QLatin1Char('/') + name + QStringLiteral(".eff");
  if (!form.match(name).hasMatch() || name.contains(QLatin1String("..")) || !QFileInfo(file).isFile())
    Fail(QStringLiteral("%1: no effect preset \"%2\"").arg(Entry, name));
  return file;
}

// The effects text the title editor keeps when its effects tab chooses the preset File at full
// strength, with the program folder taken off the pictures it names (a chain read re-roots them in
// the program folder it runs from); read back it gives the same chain.
QString TitleEffectText(const QString& File, const QString& Entry) {
  // Runs twice for a title: CheckTemplate calls it and drops the text, so that a bad preset stops
  // the run before files are written, and WriteTitleTemplate calls it again for the text to store.
  // A title without an effect gives "" at once.
  if (File.isEmpty()) return QString();
  TVideoEffectsManager chain;
  chain.LoadPresetCategoryes();
  TEffectPresetNames names;
  names.Reload(TVideoEffectsManager::PresetsFolder() + QLatin1Char('/'));
  // The category is the preset's parent folder, looked up in the categories just loaded. The
  // preset then has to be accepted by the same choice the effects tab makes, and has to leave one
  // effect or more in the chain.
  const int32_t category = int32_t(chain.CategoryesList.indexOf(QFileInfo(File).dir().dirName()));
  if (!ChooseEffectGridPreset(chain, category, File, names) || chain.ImageEffectsCount() == 0)
    Fail(QStringLiteral("%1: the effect preset %2 is no preset of the effects tab").arg(Entry, File));
  const QString whole = chain.SaveToString();
  QString text = whole;
  // A picture's name is an element's text, just after the written-out ">".
  bool named = false;
  for (const QString& folder : {GetProgramDir(), AppPath}) {
    if (folder.isEmpty()) continue;
    // Takes the folder off just where it begins an element's text: with an AppPath of "/prog/",
    // "&#62;/prog/Data/a.png" becomes "&#62;Data/a.png". The flag below records whether the folder
    // still appears elsewhere in the text, as that would tie the template to this machine.
    text.replace(QStringLiteral("&#62;") + folder, QStringLiteral("&#62;"));
    named = named || text.contains(folder);
  }
  // The shortened text is loaded into a fresh chain and saved again. The result must equal the
  // text from before the folder was taken off, which shows that reading restores the pictures'
  // full paths and loses nothing else.
  TVideoEffectsManager again;
  again.LoadFromString(text, true, false);
  if (again.SaveToString() != whole || named)
    Fail(QStringLiteral("%1: the effect preset %2 does not read back").arg(Entry, File));
  return text;
}

// One template of the table written into Folder: a 1920 x 1080 page with its fill, its shapes, drawn
// pictures and the texts in the shipped styles, bottom to top. An overlay template's shapes are
// written as pictures of them.
void WriteTitleTemplate(const QJsonObject& T, const QString& Folder, const QString& Root, int64_t Duration) {
  const QString name = T.value(QLatin1String("name")).toString();
  if (name.isEmpty()) Fail(QStringLiteral("a title without a name"));
  // The parameter is the table's general duration; a title's own "duration" replaces it from here
  // on, for the layers' spans as well as for the saved template.
  Duration = T.value(QLatin1String("duration")).toInt(int(Duration));
  struct TFree {
    void operator()(TPlxView* V) const { V->Free(); }
  };
  // The view is released with Free through its deleter, also when a bad entry stops the run
  // halfway. The layers below are created on its page and not freed separately here.
  std::unique_ptr<TPlxView, TFree> view(TPlxView::Create(nullptr));
  view->Empty();
  view->Format()->SetUnits(u_Px);
  view->Format()->SetDpi(96);
  // The page is measured in pixels, so the numbers of the table's boxes are page coordinates as
  // they stand.
  view->Format()->SetSize(TFloatPoint(1920, 1080));
  view->ApplyPageSize(TFloatPoint(1920, 1080));
  auto* page = dynamic_cast<TPlxPage*>(view->Pages()->Item(0));
  // The pack names a picture after its path: a scratch folder of a fixed name beside the output keeps
  // a run's packs the same from one run to the next.
  const QString scratch = Root + QStringLiteral("/.title-pictures/");
  QDir().mkpath(scratch);
  ApplyTitleFill(page->Fill(), T.value(QLatin1String("fill")).toObject(), Root, scratch + name + QStringLiteral("_page.png"));
  bool moves = false;
  // Layers are numbered from 1 in the order they are made: shapes, then pictures, then texts. One
  // shape, one picture and two texts get 1, 2, 3 and 4. Texts come last and so lie on top.
  int64_t id = 0;
  const QJsonArray shapes = TitleItems(T, "shape");
  const bool overlay = IsOverlayTemplate(T);
  for (int i = 0; i < shapes.size(); ++i) {
    const QJsonObject s = shapes[i].toObject();
    // In an overlay template the shape is first drawn to a file, and a picture layer then shows
    // it. Box, movement and number are handled as for a shape layer, so the two forms behave alike
    // on the page.
    if (overlay) {
      const QString file = scratch + name + QStringLiteral("_shape%1.png").arg(i);
      DrawShapePicture(s, Root, file);
      auto* picture = TPlxLayerPicture::Create(page);
      picture->SetID(++id);
      picture->Image()->SetFileName(file);
      picture->SetLocation(Box(s.value(QLatin1String("box"))));
      AnimateLayer(picture, s, Duration, moves);
      continue;
    }
    TPlxLayerShape* shape = CreateTitleShape(s.value(QLatin1String("kind")).toString(QStringLiteral("rect")), page);
    shape->SetID(++id);
    QJsonObject fill = s.value(QLatin1String("fill")).toObject();
    // The short form "colour" of a shape becomes a fill object with "color", the spelling
    // ApplyTitleFill reads, so both forms go through the same code.
    if (fill.isEmpty()) fill.insert(QStringLiteral("color"), s.value(QLatin1String("colour")));
    ApplyTitleFill(shape->Fill(), fill, Root, scratch + name + QStringLiteral("_shape%1.png").arg(i));
    shape->Stroke()->SetEnable(false);
    shape->SetLocation(Box(s.value(QLatin1String("box"))));
    AnimateLayer(shape, s, Duration, moves);
  }
  const QJsonArray pictures = TitleItems(T, "picture");
  for (int i = 0; i < pictures.size(); ++i) {
    const QJsonObject s = pictures[i].toObject();
    const QString file = scratch + name + QStringLiteral("_picture%1.png").arg(i);
    DrawPicture(s.value(QLatin1String("draw")).toString(), QColor(s.value(QLatin1String("colour")).toString()), file);
    auto* picture = TPlxLayerPicture::Create(page);
    picture->SetID(++id);
    picture->Image()->SetFileName(file);
    picture->SetLocation(Box(s.value(QLatin1String("box"))));
    AnimateLayer(picture, s, Duration, moves);
  }
  for (const QJsonValue& v : T.value(QLatin1String("texts")).toArray()) {
    const QJsonObject t = v.toObject();
    auto* text = TPlxLayerText::Create(page);
    text->SetID(++id);
    text->Text()->SetHAlign(tah_Center);
    text->Text()->SetText(t.value(QLatin1String("text")).toString());
    // The style file is read from the output folder, so Make has to have written the styles before
    // the titles. The test for the file gives a message with the title's name in place of a
    // failure inside the engine.
    const QString style = Root + QStringLiteral("/Data/LabelStyles/") + t.value(QLatin1String("style")).toString() + QStringLiteral(".tdat");
    if (!QFileInfo(style).isFile()) Fail(QStringLiteral("%1 names no style %2").arg(name, style));
    ApplyTextStyleFile(*text, style, Root + QLatin1Char('/'), true, {});
    // The box is set after the style: a style file holds a box of its own, measured for the
    // sample, and the title's box is the one that should stand in the end.
    text->SetLocation(Box(t.value(QLatin1String("box"))));
    AnimateLayer(text, t, Duration, moves);
  }
  // A title with an effect moves as its preview plays, whatever its layers do.
  const QString effects = TitleEffectText(TitleEffectFile(T, name), name);
  // The layers refer to their pictures by file name, so the scratch folder has to last until the
  // template has been packed. It is removed before the result is looked at, so a failed save does
  // not leave it behind.
  const QString error = SaveTitleTemplateSet(view.get(), Folder, name, Duration, effects, moves || !effects.isEmpty());
  QDir(scratch).removeRecursively();
  if (!error.isEmpty()) Fail(QStringLiteral("%1: %2").arg(name, error));
}

// Checks one layer entry of a title (Kind: "shape", "picture" or "text") against its keys, lists and
// ranges; the layer's record itself is checked again as it is made.
void CheckTitleLayer(const QJsonObject& L, const QString& Kind, int64_t Duration, const QString& Root);

// Names is shared by the standard titles and the packs, so a title's name is unique across both.
// Categories is the number of title categories, or 0 for a title in a pack, which must not name a
// category. With 5 categories, a standard title may name 1 to 4.
void CheckTemplate(const QJsonObject& T, const QSet<QString>& Styles, QSet<QString>& Names, int Categories,
                   int64_t Duration, const QString& Root) {
  const QString name = T.value(QLatin1String("name")).toString();
  const QString entry = QStringLiteral("title \"%1\"").arg(name);
  CheckName(name, entry);
  if (Names.contains(name)) Fail(QStringLiteral("%1 is listed twice").arg(entry));
  Names.insert(name);
  CheckKeys(T, {QStringLiteral("name"), QStringLiteral("category"), QStringLiteral("duration"), QStringLiteral("fill"),
                QStringLiteral("shape"), QStringLiteral("picture"), QStringLiteral("texts"), QStringLiteral("effect")},
            entry);
  CheckRange(T, "duration", 2000, 60000, entry);
  if (Categories > 0) {
    // Template categories count from 1: 0 is "all titles".
    CheckRange(T, "category", 1, Categories - 1, entry);
    if (!T.contains(QLatin1String("category"))) Fail(QStringLiteral("%1: no category").arg(entry));
  } else if (T.contains(QLatin1String("category"))) {
    Fail(QStringLiteral("%1: a pack's title takes the pack's category").arg(entry));
  }
  // The title's own duration replaces the general one, as in WriteTitleTemplate, so the layers'
  // spans are checked against the length they will really have.
  Duration = T.value(QLatin1String("duration")).toInt(int(Duration));
  for (const QJsonValue& t : T.value(QLatin1String("texts")).toArray()) {
    const QString style = t.toObject().value(QLatin1String("style")).toString();
    if (!Styles.contains(style)) Fail(QStringLiteral("%1 names no style \"%2\"").arg(entry, style));
  }
  // The checks inside speak of "a box" or "a layer" without knowing the title. Catching their
  // message here and throwing it again with the entry in front turns "a box is empty" into one
  // that tells where to look.
  try {
    CheckTitleLayer(T.value(QLatin1String("fill")).toObject(), QStringLiteral("fill"), Duration, Root);
    for (const QJsonValue& v : TitleItems(T, "shape")) {
      CheckTitleLayer(v.toObject(), QStringLiteral("shape"), Duration, Root);
      const QJsonObject fill = v.toObject().value(QLatin1String("fill")).toObject();
      if (IsOverlayTemplate(T) && !fill.isEmpty() && !fill.contains(QLatin1String("color")) &&
          !fill.contains(QLatin1String("texture")))
        Fail(QStringLiteral("an overlay template's shape is filled with a colour or a texture"));
    }
    for (const QJsonValue& v : TitleItems(T, "picture")) CheckTitleLayer(v.toObject(), QStringLiteral("picture"), Duration, Root);
    for (const QJsonValue& v : T.value(QLatin1String("texts")).toArray())
      CheckTitleLayer(v.toObject(), QStringLiteral("text"), Duration, Root);
  } catch (const std::runtime_error& e) {
    Fail(QStringLiteral("%1: %2").arg(entry, QString::fromStdString(e.what())));
  }
  // Stands outside the try block because these two functions put the entry in their messages
  // themselves; inside it the name would appear twice.
  TitleEffectText(TitleEffectFile(T, entry), entry);
}

// The kinds share the box and the movement keys, and each adds its own. "fill" is apart from them:
// it has no box or movement, so it is handled first and returns.
void CheckTitleLayer(const QJsonObject& L, const QString& Kind, int64_t Duration, const QString& Root) {
  if (Kind == QLatin1String("fill")) {
    struct TFree {
      void operator()(TPlxFill* F) const { F->Free(); }
    };
    // A fill entry is checked by applying it to a scratch fill (a picture is not drawn).
    std::unique_ptr<TPlxFill, TFree> fill(TPlxFill::Create(nullptr));
    ApplyTitleFill(fill.get(), L, Root, QString());
    return;
  }
  QStringList keys{QStringLiteral("box"),     QStringLiteral("in"),         QStringLiteral("out"),
                   QStringLiteral("begin"),   QStringLiteral("end"),        QStringLiteral("inEase"),
                   QStringLiteral("outEase"), QStringLiteral("inDirection"), QStringLiteral("outDirection"),
                   QStringLiteral("inTime"),  QStringLiteral("outTime")};
  if (Kind == QLatin1String("shape")) keys << QStringLiteral("kind") << QStringLiteral("colour") << QStringLiteral("fill");
  if (Kind == QLatin1String("picture")) keys << QStringLiteral("draw") << QStringLiteral("colour");
  if (Kind == QLatin1String("text")) keys << QStringLiteral("text") << QStringLiteral("style");
  CheckKeys(L, keys, QStringLiteral("a %1").arg(Kind));
  // Called for its checks; the rectangle itself is not used.
  Box(L.value(QLatin1String("box")));
  if (L.contains(QLatin1String("colour"))) CheckColour(L.value(QLatin1String("colour")), QStringLiteral("a %1").arg(Kind));
  if (Kind == QLatin1String("shape")) {
    if (!TitleShapeKinds.contains(L.value(QLatin1String("kind")).toString(QStringLiteral("rect"))))
      Fail(QStringLiteral("no shape kind \"%1\"").arg(L.value(QLatin1String("kind")).toString()));
    // A shape's own fill goes through the "fill" branch of this same function, so page fills and
    // shape fills obey the same rules.
    if (L.contains(QLatin1String("fill"))) CheckTitleLayer(L.value(QLatin1String("fill")).toObject(), QStringLiteral("fill"), Duration, Root);
  }
  if (Kind == QLatin1String("picture") && !TitleDrawKinds.contains(L.value(QLatin1String("draw")).toString()))
    Fail(QStringLiteral("no picture kind \"%1\"").arg(L.value(QLatin1String("draw")).toString()));
  if (Kind == QLatin1String("text") && L.value(QLatin1String("text")).toString().isEmpty()) Fail(QStringLiteral("a text without text"));
  // The movement, checked on a scratch layer.
  struct TFree {
    void operator()(TPlxLayer* P) const { P->Free(); }
  };
  // AnimateLayer works on the common layer type, so a rectangle without a page can stand in for a
  // picture or a text too. Running the real function keeps the check in step with what
  // WriteTitleTemplate will do later.
  std::unique_ptr<TPlxLayer, TFree> layer(TPlxLayerShapeRect::Create(nullptr));
  bool moves = false;
  AnimateLayer(layer.get(), L, Duration, moves);
}

// The whole table, checked before anything is written; the first bad entry stops the run, named.
void CheckTables(const QJsonObject& Table, const QString& Root) {
  // The steps feed one another: the fonts give the faces for the styles, the styles give the names
  // for categories and titles, and the titles give the names for "newTitles". Moving a step
  // forward would test references against a set that is not filled yet.
  CheckKeys(Table, {QStringLiteral("sample"), QStringLiteral("textHeight"), QStringLiteral("styles"),
                    QStringLiteral("categories"), QStringLiteral("titleCategories"), QStringLiteral("titleDuration"),
                    QStringLiteral("titles"), QStringLiteral("packs"), QStringLiteral("newTitles"),
                    QStringLiteral("fonts")},
            QStringLiteral("the tables"));
  if (Table.value(QLatin1String("sample")).toString().isEmpty()) Fail(QStringLiteral("the tables: no \"sample\""));
  CheckRange(Table, "textHeight", 8, 400, QStringLiteral("the tables"));
  const TShippedFaces faces = CheckFonts(Table);
  QSet<QString> styles;
  CheckStyles(Table, faces, Root, styles);
  // Only the faces the content draws in ship.
  QSet<QString> used;
  for (const QJsonValue& v : Table.value(QLatin1String("styles")).toArray()) {
    const QJsonObject s = v.toObject();
    const QString face = s.value(QLatin1String("bold")).toBool()     ? QStringLiteral("bold")
                         : s.value(QLatin1String("italic")).toBool() ? QStringLiteral("italic")
                                                                      : QStringLiteral("regular");
    used.insert(s.value(QLatin1String("font")).toString() + QLatin1Char('/') + face);
  }
  for (const QJsonValue& v : Table.value(QLatin1String("fonts")).toArray()) {
    const QJsonObject f = v.toObject();
    if (!used.contains(f.value(QLatin1String("family")).toString() + QLatin1Char('/') +
                       f.value(QLatin1String("face")).toString()))
      Fail(QStringLiteral("font \"%1\": no style draws in it").arg(f.value(QLatin1String("file")).toString()));
  }
  // One set for text categories and title categories, and a pack's key is tested against it too. A
  // key therefore stands for one category, whichever names file it is written to.
  QSet<QString> keys;
  const QStringList textKeys{QStringLiteral("key"), QStringLiteral("name"), QStringLiteral("colour"),
                             QStringLiteral("styles"), QStringLiteral("new")};
  CheckCategories(Table.value(QLatin1String("categories")).toArray(), "category", textKeys, keys);
  for (const QJsonValue& v : Table.value(QLatin1String("categories")).toArray())
    for (const QJsonValue& s : v.toObject().value(QLatin1String("styles")).toArray())
      if (!styles.contains(s.toString()))
        Fail(QStringLiteral("category \"%1\" names no style \"%2\"")
                 .arg(v.toObject().value(QLatin1String("key")).toString(), s.toString()));
  CheckCategories(Table.value(QLatin1String("titleCategories")).toArray(), "title category",
                  {QStringLiteral("key"), QStringLiteral("name"), QStringLiteral("colour"), QStringLiteral("new")}, keys);
  CheckRange(Table, "titleDuration", 2000, 60000, QStringLiteral("the tables"));
  const int64_t duration = Table.value(QLatin1String("titleDuration")).toInt(5000);
  QSet<QString> titles;
  for (const QJsonValue& v : Table.value(QLatin1String("titles")).toArray()) CheckTemplate(v.toObject(), styles, titles, int(Table.value(QLatin1String("titleCategories")).toArray().size()), duration, Root);
  for (const QJsonValue& v : Table.value(QLatin1String("packs")).toArray()) {
    const QJsonObject pack = v.toObject();
    const QString packEntry = QStringLiteral("pack \"%1\"").arg(pack.value(QLatin1String("folder")).toString());
    CheckKeys(pack, {QStringLiteral("folder"), QStringLiteral("key"), QStringLiteral("name"), QStringLiteral("colour"),
                     QStringLiteral("titles")},
              packEntry);
    CheckName(pack.value(QLatin1String("key")).toString(), packEntry);
    if (keys.contains(pack.value(QLatin1String("key")).toString()))
      Fail(QStringLiteral("%1: its key is a category's").arg(packEntry));
    CheckColour(pack.value(QLatin1String("colour")), packEntry);
    CheckName(pack.value(QLatin1String("folder")).toString(),
              QStringLiteral("pack \"%1\"").arg(pack.value(QLatin1String("folder")).toString()));
    // The 0 marks the titles as a pack's: CheckTemplate then refuses a "category" in them.
    for (const QJsonValue& t : pack.value(QLatin1String("titles")).toArray()) CheckTemplate(t.toObject(), styles, titles, 0, duration, Root);
  }
  // The set holds the standard titles and those of the packs, so the list may name either.
  for (const QJsonValue& v : Table.value(QLatin1String("newTitles")).toArray())
    if (!titles.contains(v.toString())) Fail(QStringLiteral("\"newTitles\" names no title \"%1\"").arg(v.toString()));
}

// ---- Fonts ----

// Copies the faces of the fonts table from the packaged files of the list FontFiles into
// Resources/Fonts, with each package's copyright file as "<package>.copyright", and adds each face to
// this process, checking that it reports the table's family.
void ShipFonts(const QJsonObject& Table, const QString& FontFiles, const QString& Root) {
  QFile list(FontFiles);
  if (!list.open(QIODevice::ReadOnly)) Fail(QStringLiteral("cannot read %1").arg(FontFiles));
  QStringList found;
  // The list is split at line feeds and trimmed, so blank lines and carriage returns do no harm.
  // Paths are read in the local encoding.
  for (const QByteArray& line : list.readAll().split('\n'))
    if (!line.trimmed().isEmpty()) found << QString::fromLocal8Bit(line.trimmed());
  const QString folder = Root + QStringLiteral("/Resources/Fonts/");
  // The folder is emptied first, so a font dropped from the table does not stay behind.
  // QFile::copy does not overwrite, so an old file of the same name would also make the copying
  // below fail.
  QDir(folder).removeRecursively();
  if (!QDir().mkpath(folder)) Fail(QStringLiteral("cannot make %1").arg(folder));
  // The "/" in front of Tail makes the whole file name match: "Sans.ttf" is not found in
  // "/fonts/OtherSans.ttf". When several paths fit, the first in the list is taken.
  auto source = [&](const QString& Tail, const QString& Entry) {
    for (const QString& f : found)
      if (f.endsWith(QLatin1Char('/') + Tail)) return f;
    Fail(QStringLiteral("%1: the build found no %2 (run scripts/setup)").arg(Entry, Tail));
  };
  auto copy = [](const QString& From, const QString& To) {
    if (!QFile::copy(From, To)) Fail(QStringLiteral("cannot copy %1 to %2").arg(From, To));
    // The copy gets fixed rights, writable by the owner and readable by others, whatever the
    // packaged file had.
    QFile(To).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther);
  };
  QSet<QString> packages;
  for (const QJsonValue& v : Table.value(QLatin1String("fonts")).toArray()) {
    const QJsonObject f = v.toObject();
    const QString file = f.value(QLatin1String("file")).toString();
    const QString package = f.value(QLatin1String("package")).toString();
    const QString entry = QStringLiteral("font \"%1\"").arg(file);
    copy(source(file, entry), folder + file);
    if (!packages.contains(package)) {
      packages.insert(package);
      copy(source(package + QStringLiteral("/copyright"), entry), folder + package + QStringLiteral(".copyright"));
    }
    // Loading the copied file proves that it is a font and makes the family usable in this
    // process. The measuring of the sample and the drawing of titles and previews later in Make
    // depend on it.
    const int id = QFontDatabase::addApplicationFont(folder + file);
    if (id < 0) Fail(QStringLiteral("%1: not a font").arg(entry));
    const QString family = f.value(QLatin1String("family")).toString();
    if (!QFontDatabase::applicationFontFamilies(id).contains(family))
      Fail(QStringLiteral("%1 is of the family \"%2\", not \"%3\"")
               .arg(entry, QFontDatabase::applicationFontFamilies(id).join(QStringLiteral(", ")), family));
  }
}

// Creates the folder when needed, then writes the bytes as they are, without changing line ends,
// so callers put in "\r\n" themselves. Comparing the number written with the size catches a write
// that was cut short.
void WriteLines(const QString& File, const QByteArray& Lines) {
  QDir().mkpath(QFileInfo(File).path());
  QFile out(File);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(Lines) != Lines.size())
    Fail(QStringLiteral("cannot write %1").arg(File));
}

// The title categories, templates and packs; the title categories' icons follow the text
// categories' (FirstIcon on), and new categories join NewCategories.
void MakeTitles(const QJsonObject& Table, const QString& Root, int FirstIcon, TIniSection& NewCategories) {
  const QString ctg = Root + QStringLiteral("/Data/TitleImageCtg/");
  const QString standard = Root + QStringLiteral("/Templates/TITLES/STANDART/");
  const QString packs = Root + QStringLiteral("/Templates/TITLES/ADDITIONS/");
  // Both template folders are emptied first, so a title or pack taken out of the table disappears
  // from the output as well.
  QDir(standard).removeRecursively();
  QDir(packs).removeRecursively();
  const int64_t duration = Table.value(QLatin1String("titleDuration")).toInt(5000);
  const QJsonArray categories = Table.value(QLatin1String("titleCategories")).toArray();
  TIniSection names{QStringLiteral("russian"), {}};
  for (int i = 0; i < categories.size(); ++i) {
    const QJsonObject c = categories[i].toObject();
    const QString key = c.value(QLatin1String("key")).toString();
    names.Keys.push_back({key, c.value(QLatin1String("name")).toString()});
    // The numbering goes on from what the section already holds: after two new text categories,
    // the first new title category becomes "Name3".
    if (c.value(QLatin1String("new")).toBool())
      NewCategories.Keys.push_back({QStringLiteral("Name%1").arg(NewCategories.Keys.size() + 1), key});
    const QColor colour(c.value(QLatin1String("colour")).toString());
    // Icon files count on from the text categories, with two digits: with FirstIcon 6, the
    // category at index 1 gets Ctg07_1.png, Ctg07_2.png and Ctg07_3.png for the three shades 0, 1
    // and 2.
    for (int k = 0; k < 3; ++k)
      SavePng(CategoryIcon(colour, k), ctg + QStringLiteral("Ctg%1_%2.png").arg(FirstIcon + i, 2, 10, QLatin1Char('0')).arg(k + 1));
  }
  WriteIniFile(ctg + QStringLiteral("TitleCtgNames.dat"), {names});
  QByteArray presets;
  for (const QJsonValue& v : Table.value(QLatin1String("titles")).toArray()) {
    const QJsonObject t = v.toObject();
    // A missing category reads as -1 and is refused together with 0 and numbers past the list. The
    // same rule is applied in CheckTemplate before the writing starts.
    const int category = t.value(QLatin1String("category")).toInt(-1);
    if (category < 1 || category >= categories.size()) Fail(QStringLiteral("a title in no category"));
    WriteTitleTemplate(t, standard, Root, duration);
    // A line is the category's number and the page picture of the template: "3 sunrise.jpg". The
    // order of the table is kept.
    presets += QStringLiteral("%1 %2.jpg\r\n").arg(category).arg(t.value(QLatin1String("name")).toString()).toUtf8();
  }
  WriteLines(ctg + QStringLiteral("TitlePresetsCtg.dat"), presets);
  for (const QJsonValue& v : Table.value(QLatin1String("packs")).toArray()) {
    const QJsonObject pack = v.toObject();
    const QString folder = packs + pack.value(QLatin1String("folder")).toString() + QLatin1Char('/');
    const QString lower = pack.value(QLatin1String("folder")).toString().toLower();
    QByteArray list;
    for (const QJsonValue& t : pack.value(QLatin1String("titles")).toArray()) {
      WriteTitleTemplate(t.toObject(), folder, Root, duration);
      // A pack's list names its titles by folder and file with a backslash between, as in
      // "winter\snow.jpg", and has no category number, since the whole pack forms one category.
      list += QStringLiteral("%1\\%2.jpg\r\n").arg(lower, t.toObject().value(QLatin1String("name")).toString()).toUtf8();
    }
    WriteLines(folder + QStringLiteral("Info/TitlePresets.dat"), list);
    WriteIniFile(folder + QStringLiteral("Info/TitleCtgName.dat"),
                 {TIniSection{QStringLiteral("russian"),
                              {{pack.value(QLatin1String("key")).toString(), pack.value(QLatin1String("name")).toString()}}}});
    // A pack gets a single icon, in the plain shade.
    SavePng(CategoryIcon(QColor(pack.value(QLatin1String("colour")).toString()), 0), folder + QStringLiteral("Info/Icon_ctg.png"));
  }
  // The section is named after the program's version, and the titles in it are numbered Name1,
  // Name2 and so on in table order. An empty "newTitles" still gives the file with an empty
  // section.
  TIniSection fresh{ProjectVersion, {}};
  for (const QJsonValue& v : Table.value(QLatin1String("newTitles")).toArray())
    fresh.Keys.push_back({QStringLiteral("Name%1").arg(fresh.Keys.size() + 1), v.toString()});
  WriteIniFile(Root + QStringLiteral("/Templates/NewTitles.dat"), {fresh});
}

// The four tables of Folder as one object; a key given twice stops the run.
QJsonObject ReadTables(const QString& Folder) {
  // Inserting a key that exists would replace its value without a word, so a key found in two
  // files is refused by name first. CheckTables can then treat the four files as one table.
  QJsonObject all;
  for (const char* file : {"Categories.json", "Styles.json", "Templates.json", "Fonts.json"}) {
    const QJsonObject part = ReadTable(Folder + QLatin1Char('/') + QLatin1String(file));
    for (auto it = part.begin(); it != part.end(); ++it) {
      if (all.contains(it.key())) Fail(QStringLiteral("%1: \"%2\" is given twice").arg(QLatin1String(file), it.key()));
      all.insert(it.key(), it.value());
    }
  }
  return all;
}

// Runs the whole job in an order that matters: check the tables, load the fonts, write the styles
// measured with those fonts, write the catalogue and the titles that use the styles. Root comes
// without a slash at its end, so paths are made by adding "/..." to it.
void Make(const QString& TablesFolder, const QString& Root, const QString& FontFiles) {
  // The effect presets are read from the program folder being written (the build runs the writer
  // from that folder, so the effects find their pictures there too).
  AppPath = Root + QLatin1Char('/');
  const QJsonObject table = ReadTables(TablesFolder);
  // Comes before the first folder is emptied below, so a mistake in the tables leaves an earlier
  // output as it was.
  CheckTables(table, Root);
  ShipFonts(table, FontFiles, Root);
  const QString sample = table.value(QLatin1String("sample")).toString();
  const double height = table.value(QLatin1String("textHeight")).toDouble(60);
  const QString styles = Root + QStringLiteral("/Data/LabelStyles/");
  const QString ctg = Root + QStringLiteral("/Data/TitleImageCtg/");
  // Old styles are removed whole, so a style renamed in the table leaves no file under its former
  // name.
  QDir(styles).removeRecursively();
  if (!QDir().mkpath(styles) || !QDir().mkpath(ctg)) Fail(QStringLiteral("cannot make %1").arg(styles));
  // Only the text catalogue's own files are replaced in the shared catalogue folder.
  for (const QString& old : QDir(ctg).entryList({QStringLiteral("Ctg*.png")}, QDir::Files)) {
    bool textIcon = false;
    // Takes the two characters after "Ctg": "Ctg07_1.png" gives 7 and is removed, "Ctg52_1.png"
    // gives 52 and stays. A name without digits there leaves textIcon false and stays as well.
    const int n = old.mid(3, 2).toInt(&textIcon);
    if (textIcon && n < 50) QFile::remove(ctg + old);
  }

  const QJsonArray list = table.value(QLatin1String("styles")).toArray();
  QStringList names;
  for (const QJsonValue& v : list) {
    const QJsonObject s = v.toObject();
    const QString name = s.value(QLatin1String("name")).toString();
    TIniSections sections = StyleSections(s, sample, height);
    const TFloatPoint box = MeasureSample(sections, sample, static_cast<float>(height));
    // sections[0] is "Main", the first section StyleSections makes. The box can be added just now,
    // since measuring needs the font settings those sections hold.
    sections[0].Keys.push_back({QStringLiteral("LctnWidth"), Real(box.X)});
    sections[0].Keys.push_back({QStringLiteral("LctnHeight"), Real(box.Y)});
    WriteIniFile(styles + name + QStringLiteral(".tdat"), sections);
    names << name;
  }

  const QJsonArray categories = table.value(QLatin1String("categories")).toArray();
  TIniSection namesSection{QStringLiteral("russian"), {}};
  TIniSection newSection{ProjectVersion, {}};
  QByteArray presets;
  for (int i = 0; i < categories.size(); ++i) {
    const QJsonObject c = categories[i].toObject();
    const QString key = c.value(QLatin1String("key")).toString();
    namesSection.Keys.push_back({key, c.value(QLatin1String("name")).toString()});
    if (c.value(QLatin1String("new")).toBool())
      newSection.Keys.push_back({QStringLiteral("Name%1").arg(newSection.Keys.size() + 1), key});
    for (const QJsonValue& s : c.value(QLatin1String("styles")).toArray()) {
      if (!names.contains(s.toString())) Fail(QStringLiteral("category %1 names no style %2").arg(key, s.toString()));
      // Text categories count from 0 here, unlike the titles, whose categories begin at 1. The
      // first category's style "gold" gives the line "0 gold.png".
      presets += QStringLiteral("%1 %2.png\r\n").arg(i).arg(s.toString()).toUtf8();
    }
    const QColor colour(c.value(QLatin1String("colour")).toString());
    for (int k = 0; k < 3; ++k)
      SavePng(CategoryIcon(colour, k), ctg + QStringLiteral("Ctg%1_%2.png").arg(i, 2, 10, QLatin1Char('0')).arg(k + 1));
  }
  WriteIniFile(ctg + QStringLiteral("TextCtgNames.dat"), {namesSection});
  QFile out(ctg + QStringLiteral("TextPresetsCtg.dat"));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(presets) != presets.size())
    Fail(QStringLiteral("cannot write %1").arg(out.fileName()));
  out.close();

  // The title templates use the styles just written.
  MakeTitles(table, Root, static_cast<int>(categories.size()), newSection);
  // Written after MakeTitles and not with the other text files, because the section is complete
  // only then.
  WriteIniFile(ctg + QStringLiteral("NewTitleCtg.dat"), {newSection});

  for (const QString& name : names)
    SavePng(PrintTextStylePreview(styles + name + QStringLiteral(".tdat"), sample, Root + QLatin1Char('/')),
            styles + name + QStringLiteral(".png"));
}

}  // namespace

// Returns 0 when the output is written, 1 when the run was stopped and 2 for a wrong number of
// arguments. The QGuiApplication object has to exist before fonts are loaded or text is painted.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: tm_make_title_catalogue <tables folder> <program folder> <font files>\n");
    return 2;
  }
  InitFoundation();
  int result = 0;
  // Failures are caught here, between the two foundation calls, so FinalizeFoundation also runs
  // after an error. By then the stack of Make has unwound and the engine objects held there are
  // freed.
  try {
    // absolutePath makes the program folder independent of the working directory and drops a slash
    // at its end, as the paths put together in Make expect.
    Make(QString::fromLocal8Bit(argv[1]), QDir(QString::fromLocal8Bit(argv[2])).absolutePath(),
         QString::fromLocal8Bit(argv[3]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tm_make_title_catalogue: %s\n", e.what());
    result = 1;
  }
  FinalizeFoundation();
  return result;
}
