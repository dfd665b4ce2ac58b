// Writes the picture catalogue the program ships, from the readable table tools/pictures/Catalogue.json:
//   Data/Pictures/NN_<key>.png                  the category icons, named so that listing order pairs
//                                               them with the categories
//   Data/Pictures/PicturesCtgNames.dat           section "russian": key = display name, in list order
//   Data/Pictures/<key>/<file>.png               the stickers, drawn with alpha
//   Data/Pictures/<key>/<file>.gif, <file>.spng  the animated stickers (a transparent colour, through
//                                               the program's own encoder) and their still previews
//   Data/Pictures/NewPictures.dat, NewPicturesCtg.dat   the "new" markers of this version
//   Data/Pictures/<pack>/..., <pack>/Info/       an add-on pack: its pictures, names file and icon
//   Resources/Masks/<file>.png                   the grey masks of the mask gallery
// Usage: tm_make_pictures <table> <program folder>
// The masks are written last, so that the last mask marks a complete run.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "EncodeFrames.h"
#include "PicturePaths.h"
#include "program/app/Startup.h"
#include "foundation/Localization.h"
#include "platform/base/IniFile.h"
#include "platform/raster/Bitmap32.h"

namespace {

// Ends the run from any depth: the exception travels up to main, which prints the text and returns
// 1.
[[noreturn]] void Fail(const QString& What) { throw std::runtime_error(What.toStdString()); }


// The body takes the upper 72 percent of R, and the rest is left for the tail or the two shrinking
// thought dots. The result is one path, so the caller draws the fill and outline in a single call.
QPainterPath Bubble(const QRectF& R, bool Think) {
  QPainterPath p;
  const QRectF body(R.left(), R.top(), R.width(), R.height() * 0.72);
  p.addRoundedRect(body, R.width() * 0.18, R.height() * 0.18);
  if (Think) {
    p.addEllipse(QPointF(R.left() + R.width() * 0.28, R.top() + R.height() * 0.82), R.width() * 0.07, R.width() * 0.07);
    p.addEllipse(QPointF(R.left() + R.width() * 0.18, R.top() + R.height() * 0.94), R.width() * 0.04, R.width() * 0.04);
  } else {
    QPainterPath tail;
    // The tail starts two pixels inside the body. The overlap lets united() merge both into one
    // outline with no line across the joint.
    tail.moveTo(R.left() + R.width() * 0.25, body.bottom() - 2);
    tail.lineTo(R.left() + R.width() * 0.15, R.bottom());
    tail.lineTo(R.left() + R.width() * 0.45, body.bottom() - 2);
    tail.closeSubpath();
    p = p.united(tail);
  }
  return p.simplified();
}

// One sticker of Size x Size on a transparent field; Phase (0 .. 1) moves the animated ones.
QImage Sticker(const QString& Shape, const QColor& Colour, int Size, double Angle, double Phase) {
  // All geometry is given in fractions of Size, so the same shape can be drawn at full size for
  // stills and at half size for animations. Angle affects only "arrow" and Phase only "sparkle";
  // the other shapes ignore them, so animating one of those would repeat the same frame.
  QImage img(Size, Size, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = Size;
  const QPointF c(s / 2, s / 2);
  const QRectF box(s * 0.1, s * 0.1, s * 0.8, s * 0.8);
  // The outline scales with the sticker: 6 pixels at 240 and 3 at 120. The pen and brush set here
  // are the defaults for the branches below, which change them only where a part needs something
  // else.
  const QPen outline(Colour.darker(170), s / 40, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(outline);
  p.setBrush(Colour);
  if (Shape == QLatin1String("circle")) {
    p.drawEllipse(box);
  } else if (Shape == QLatin1String("star")) {
    p.drawPath(Star(c, s * 0.42, s * 0.18, 5));
  } else if (Shape == QLatin1String("heart")) {
    p.drawPath(Heart(box));
  } else if (Shape == QLatin1String("triangle")) {
    p.drawPath(Polygon(QPointF(c.x(), c.y() + s * 0.06), s * 0.42, 3, -M_PI / 2));
  } else if (Shape == QLatin1String("hexagon")) {
    p.drawPath(Polygon(c, s * 0.4, 6, 0));
  } else if (Shape == QLatin1String("arrow")) {
    QPainterPath a;
    a.moveTo(s * 0.1, s * 0.4);
    a.lineTo(s * 0.55, s * 0.4);
    a.lineTo(s * 0.55, s * 0.22);
    a.lineTo(s * 0.9, s * 0.5);
    a.lineTo(s * 0.55, s * 0.78);
    a.lineTo(s * 0.55, s * 0.6);
    a.lineTo(s * 0.1, s * 0.6);
    a.closeSubpath();
    // Turns the arrow about the centre of the sticker. QTransform applies the last call first: the
    // centre moves to the origin, the path is rotated, then it moves back. With y pointing down,
    // positive angles turn clockwise, so 90 makes the right-pointing arrow point down.
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(Angle);
    t.translate(-c.x(), -c.y());
    p.drawPath(t.map(a));
  } else if (Shape == QLatin1String("curved")) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Colour, s / 10, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree and run counter-clockwise, so the negative span goes
    // from the left over the top to 30 degrees. The stroke ends near (0.71 s, 0.40 s), where the
    // head at (0.72 s, 0.45 s) covers it; moving one means moving the other.
    p.drawArc(QRectF(s * 0.15, s * 0.25, s * 0.6, s * 0.6), 180 * 16, -150 * 16);
    p.setPen(outline);
    p.setBrush(Colour);
    p.drawPath(Polygon(QPointF(s * 0.72, s * 0.45), s * 0.14, 3, M_PI / 2));
  } else if (Shape == QLatin1String("frame") || Shape == QLatin1String("roundframe") ||
             Shape == QLatin1String("ovalframe")) {
    QPainterPath outer, inner;
    const QRectF o(s * 0.04, s * 0.04, s * 0.92, s * 0.92), i(s * 0.14, s * 0.14, s * 0.72, s * 0.72);
    if (Shape == QLatin1String("ovalframe")) {
      outer.addEllipse(o);
      inner.addEllipse(i);
    } else {
      // A plain "frame" gets radius 0 and so square corners. The inner radius is smaller than the
      // outer one to suit the smaller opening.
      const double r = Shape == QLatin1String("roundframe") ? s * 0.12 : 0;
      outer.addRoundedRect(o, r, r);
      inner.addRoundedRect(i, r * 0.6, r * 0.6);
    }
    // Subtracting the opening leaves it transparent, so whatever lies under the sticker shows
    // through. The band is a tenth of the size wide, 24 pixels at 240.
    p.drawPath(outer.subtracted(inner));
  } else if (Shape == QLatin1String("speech") || Shape == QLatin1String("think")) {
    p.drawPath(Bubble(box, Shape == QLatin1String("think")));
  } else if (Shape == QLatin1String("shout")) {
    p.drawPath(Star(c, s * 0.45, s * 0.3, 12));
  } else if (Shape == QLatin1String("balloon")) {
    p.drawEllipse(QRectF(s * 0.25, s * 0.08, s * 0.5, s * 0.6));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(c.x(), s * 0.68), QPointF(c.x() - s * 0.05, s * 0.92));
  } else if (Shape == QLatin1String("gift")) {
    // Later parts cover earlier ones: box, lid, then ribbon and bow. The ribbon's red is fixed and
    // doesn't follow the table's colour.
    p.drawRect(QRectF(s * 0.18, s * 0.38, s * 0.64, s * 0.5));
    p.drawRect(QRectF(s * 0.12, s * 0.26, s * 0.76, s * 0.14));
    p.setBrush(QColor(0xE8, 0x34, 0x4E));
    p.drawRect(QRectF(s * 0.45, s * 0.26, s * 0.1, s * 0.62));
    p.drawEllipse(QRectF(s * 0.3, s * 0.12, s * 0.18, s * 0.14));
    p.drawEllipse(QRectF(s * 0.52, s * 0.12, s * 0.18, s * 0.14));
  } else if (Shape == QLatin1String("snowflake")) {
    p.setPen(QPen(Colour, s / 18, Qt::SolidLine, Qt::RoundCap));
    // Six arms stand 60 degrees apart, each 0.4 s long, with a pair of twigs leaving it at 45
    // degrees to either side from 0.26 s out.
    for (int k = 0; k < 6; ++k) {
      const double a = k * M_PI / 3;
      const QPointF e(c.x() + s * 0.4 * std::cos(a), c.y() + s * 0.4 * std::sin(a));
      p.drawLine(c, e);
      const QPointF m(c.x() + s * 0.26 * std::cos(a), c.y() + s * 0.26 * std::sin(a));
      for (int side : {-1, 1}) {
        const double b = a + side * M_PI / 4;
        p.drawLine(m, QPointF(m.x() + s * 0.1 * std::cos(b), m.y() + s * 0.1 * std::sin(b)));
      }
    }
  } else if (Shape == QLatin1String("firtree")) {
    // The tiers are drawn from the top down and grow from 0.20 s to 0.32 s, so each lower one
    // overlaps the one above. The trunk comes last and lies over the lowest tier.
    for (int k = 0; k < 3; ++k)
      p.drawPath(Polygon(QPointF(c.x(), s * (0.32 + k * 0.17)), s * (0.2 + k * 0.06), 3, -M_PI / 2));
    p.setBrush(QColor(0x8B, 0x5A, 0x2B));
    p.drawRect(QRectF(s * 0.45, s * 0.78, s * 0.1, s * 0.14));
  } else if (Shape == QLatin1String("confetti")) {
    const QColor colours[] = {Colour, QColor(0xE8, 0x34, 0x4E), QColor(0x3A, 0xA0, 0xE0), QColor(0x35, 0xB5, 0x6A)};
    for (int k = 0; k < 14; ++k) {
      p.setBrush(colours[k % 4]);
      p.setPen(Qt::NoPen);
      // The fractional parts of these multiples scatter the pieces without a random generator, so
      // every run draws the same picture. Piece 0 lands at (0.12 s, 0.196 s) and piece 1 at about
      // (0.59 s, 0.49 s).
      const double x = s * (0.12 + 0.76 * std::fmod(k * 0.618, 1.0)), y = s * (0.12 + 0.76 * std::fmod(k * 0.382 + 0.1, 1.0));
      // Saving and restoring the painter keeps each piece's shift and turn from adding to those of
      // the next.
      p.save();
      p.translate(x, y);
      p.rotate(k * 37);
      p.drawRect(QRectF(-s * 0.04, -s * 0.02, s * 0.08, s * 0.04));
      p.restore();
    }
  } else if (Shape == QLatin1String("crown")) {
    QPainterPath k;
    k.moveTo(s * 0.12, s * 0.75);
    k.lineTo(s * 0.12, s * 0.3);
    k.lineTo(s * 0.32, s * 0.5);
    k.lineTo(s * 0.5, s * 0.22);
    k.lineTo(s * 0.68, s * 0.5);
    k.lineTo(s * 0.88, s * 0.3);
    k.lineTo(s * 0.88, s * 0.75);
    k.closeSubpath();
    p.drawPath(k);
  } else if (Shape == QLatin1String("smile")) {
    p.drawEllipse(box);
    p.setBrush(Colour.darker(250));
    p.drawEllipse(QPointF(s * 0.38, s * 0.4), s * 0.05, s * 0.07);
    p.drawEllipse(QPointF(s * 0.62, s * 0.4), s * 0.05, s * 0.07);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Colour.darker(250), s / 25, Qt::SolidLine, Qt::RoundCap));
    // The span runs counter-clockwise from 200 to 340 degrees through the bottom of the ellipse,
    // which gives the upward-curving mouth.
    p.drawArc(QRectF(s * 0.3, s * 0.35, s * 0.4, s * 0.35), 200 * 16, 140 * 16);
  } else if (Shape == QLatin1String("lightning")) {
    QPainterPath k;
    k.moveTo(s * 0.58, s * 0.06);
    k.lineTo(s * 0.25, s * 0.55);
    k.lineTo(s * 0.48, s * 0.55);
    k.lineTo(s * 0.38, s * 0.94);
    k.lineTo(s * 0.76, s * 0.42);
    k.lineTo(s * 0.52, s * 0.42);
    k.closeSubpath();
    p.drawPath(k);
  } else if (Shape == QLatin1String("note")) {
    p.drawEllipse(QRectF(s * 0.18, s * 0.62, s * 0.24, s * 0.18));
    p.drawEllipse(QRectF(s * 0.56, s * 0.54, s * 0.24, s * 0.18));
    p.setPen(QPen(Colour.darker(170), s / 20));
    p.drawLine(QPointF(s * 0.4, s * 0.7), QPointF(s * 0.4, s * 0.2));
    p.drawLine(QPointF(s * 0.78, s * 0.62), QPointF(s * 0.78, s * 0.12));
    p.drawLine(QPointF(s * 0.4, s * 0.2), QPointF(s * 0.78, s * 0.12));
  } else if (Shape == QLatin1String("sparkle")) {
    // Three stars that grow and turn; drawn without smoothing so that the field stays one colour.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int k = 0; k < 3; ++k) {
      // The stars run a third of a cycle apart, and fmod brings each phase back below 1. The size
      // follows half a sine wave, from 0.08 s up to 0.30 s at phase 0.5 and back. A four-pointed
      // star looks the same after half a turn, so the animation closes without a jump.
      const double ph = std::fmod(Phase + k / 3.0, 1.0);
      const double r = s * (0.08 + 0.22 * std::sin(ph * M_PI));
      const QPointF at(s * (0.3 + 0.4 * (k % 2)), s * (0.3 + 0.2 * k));
      p.setPen(Qt::NoPen);
      p.setBrush(k == 1 ? Colour : Colour.lighter(130));
      p.drawPath(Star(at, r, r * 0.35, 4, ph * M_PI));
    }
  } else {
    // Names must match exactly, including case. An unknown one stops the whole run instead of
    // leaving an empty sticker in the catalogue.
    Fail(QStringLiteral("unknown shape %1").arg(Shape));
  }
  return img;
}

// A category icon: a small rounded tile in the category's colour with the category's first sticker.
QImage Icon(const QColor& Colour, const QImage& Mark) {
  QImage img(21, 21, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The mark is shrunk strongly, from 240 to 15 pixels at the default size, and would look ragged
  // without smooth scaling.
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setPen(Qt::NoPen);
  p.setBrush(Colour);
  p.drawRoundedRect(QRectF(0.5, 0.5, 20, 20), 5, 5);
  // A null mark is allowed and leaves the plain coloured tile.
  if (!Mark.isNull()) p.drawImage(QRectF(3, 3, 15, 15), Mark);
  return img;
}

// A grey mask: white where the layer shows.
QImage Mask(const QString& Shape, int Size) {
  // Drawn in opaque RGB and reduced to 8-bit grey at the end. Antialiasing gives the grey levels
  // along the edges, where the layer shows partly.
  QImage img(Size, Size, QImage::Format_RGB32);
  img.fill(Qt::black);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  const double s = Size;
  const QRectF box(s * 0.06, s * 0.06, s * 0.88, s * 0.88);
  if (Shape == QLatin1String("oval")) {
    p.drawEllipse(QRectF(s * 0.04, s * 0.14, s * 0.92, s * 0.72));
  } else if (Shape == QLatin1String("rounded")) {
    p.drawRoundedRect(box, s * 0.14, s * 0.14);
  } else if (Shape == QLatin1String("heart")) {
    p.drawPath(Heart(box));
  } else if (Shape == QLatin1String("star")) {
    p.drawPath(Star(QPointF(s / 2, s * 0.53), s * 0.48, s * 0.2, 5));
  } else if (Shape == QLatin1String("soft")) {
    // White up to 60 percent of the radius, then fading to black at the edge: at 256 pixels the
    // fade runs from about 77 to 128 pixels from the centre. The corners lie beyond the radius and
    // take the last colour, black.
    QRadialGradient g(QPointF(s / 2, s / 2), s * 0.5);
    g.setColorAt(0, Qt::white);
    g.setColorAt(0.6, Qt::white);
    g.setColorAt(1, Qt::black);
    p.setBrush(g);
    p.drawRect(img.rect());
  } else {
    Fail(QStringLiteral("unknown mask %1").arg(Shape));
  }
  // Painting has to be finished before the image is converted.
  p.end();
  return img.convertToFormat(QImage::Format_Grayscale8);
}

// Creates the target folder when it is missing, so callers can name a new subfolder directly. The
// format is given explicitly because still previews carry the suffix ".spng".
void Save(const QImage& Image, const QString& FileName) {
  if (!QDir().mkpath(QFileInfo(FileName).absolutePath()) || !Image.save(FileName, "PNG"))
    Fail(QStringLiteral("cannot write %1").arg(FileName));
}

// Writes the GIF and, beside it, a still with the same base name: "a.gif" gets "a.spng".
void WriteAnimated(const QString& FileName, const QString& Shape, const QColor& Colour, int Size, int Frames,
                   int Delay) {
  // Frame k is drawn at phase k / Frames, so 12 frames run from 0 to 11/12. Phase 1 is left out
  // because it would show the first frame twice in a row when the animation loops.
  const auto frame = [&](int k) { return Sticker(Shape, Colour, Size, 0, double(k) / Frames); };
  if (EncodeGif(FileName, Size, Size, Frames, Delay, frame) != 0) Fail(QStringLiteral("cannot encode %1").arg(FileName));
  // The still preview the browser shows in the GIF's place: its first frame.
  Save(frame(0), QFileInfo(FileName).path() + QLatin1Char('/') + QFileInfo(FileName).completeBaseName() +
                     QStringLiteral(".spng"));
}

// Returns the root object of the table. An unreadable file, invalid JSON or a root that isn't an
// object ends the run here, before anything has been deleted.
QJsonObject ReadTable(const QString& FileName) {
  QFile t(FileName);
  if (!t.open(QIODevice::ReadOnly)) Fail(QStringLiteral("cannot read %1").arg(FileName));
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(t.readAll(), &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject())
    Fail(QStringLiteral("%1: %2").arg(FileName, err.errorString()));
  return doc.object();
}

// The stickers of one folder; the first of them, for the icon.
QImage WriteStickers(const QString& Folder, const QJsonArray& Pictures, int Size) {
  // Stays null when the list is empty, which the caller has to expect; Icon accepts it.
  QImage first;
  for (const QJsonValue& v : Pictures) {
    const QJsonObject o = v.toObject();
    const QImage img = Sticker(o.value(QLatin1String("shape")).toString(), QColor(o.value(QLatin1String("colour")).toString()),
                               Size, o.value(QLatin1String("angle")).toDouble(), 0);
    Save(img, Folder + o.value(QLatin1String("file")).toString() + QStringLiteral(".png"));
    if (first.isNull()) first = img;
  }
  return first;
}

// The keys come as a vector because their order matters; a QJsonObject would sort them by name.
void WriteNames(const QString& FileName, const std::vector<TIniKey>& Keys) {
  TIniSections sections{TIniSection{QStringLiteral("russian"), Keys}};
  WriteIniFile(FileName, sections);
}

// The section is named after the program's version and numbers its entries from Name1. An empty
// list still gives a section, just without keys.
void WriteMarkers(const QString& FileName, const QJsonArray& Names) {
  TIniSection section{ProjectVersion, {}};
  for (int i = 0; i < Names.size(); ++i)
    section.Keys.push_back({QStringLiteral("Name%1").arg(i + 1), Names[i].toString()});
  WriteIniFile(FileName, {section});
}

// Reads the table first, since the steps after it delete the previous output. A wrong shape name
// is noticed only while drawing, when the old pictures are already gone, so such a failure leaves
// a partial catalogue.
void Make(const QString& TableFile, const QString& Root) {
  const QJsonObject table = ReadTable(TableFile);
  // The edge length of still stickers; animated ones use half of it, 120 for the default of 240.
  const int size = table.value(QLatin1String("size")).toInt(240);
  const QString pictures = Root + QStringLiteral("/Data/Pictures/");
  // Clears the whole folder, including files the table knows nothing about. Otherwise removed
  // stickers would remain, and a category that changed its place would keep a second icon under
  // its old number.
  QDir(pictures).removeRecursively();
  if (!QDir().mkpath(pictures)) Fail(QStringLiteral("cannot make %1").arg(pictures));

  const QJsonArray categories = table.value(QLatin1String("categories")).toArray();
  std::vector<TIniKey> names;
  QImage allMark;
  // The position in the list becomes the two-digit prefix of the icon, 01 for the first category,
  // so sorting by name gives the list order for up to 99 categories. The icon's name uses the key
  // in lower case, while the folder keeps it as written.
  for (int i = 0; i < categories.size(); ++i) {
    const QJsonObject c = categories[i].toObject();
    const QString key = c.value(QLatin1String("key")).toString();
    names.push_back({key, c.value(QLatin1String("name")).toString()});
    QImage mark;
    const QJsonArray stickers = c.value(QLatin1String("pictures")).toArray();
    // Only still stickers supply a mark; a category with nothing but animated ones keeps a null
    // mark here.
    if (!stickers.isEmpty()) mark = WriteStickers(pictures + key + QLatin1Char('/'), stickers, size);
    for (const QJsonValue& v : c.value(QLatin1String("animated")).toArray()) {
      const QJsonObject a = v.toObject();
      WriteAnimated(pictures + key + QLatin1Char('/') + a.value(QLatin1String("file")).toString() + QStringLiteral(".gif"),
                    a.value(QLatin1String("shape")).toString(), QColor(a.value(QLatin1String("colour")).toString()),
                    size / 2, a.value(QLatin1String("frames")).toInt(12), a.value(QLatin1String("delay")).toInt(8));
    }
    // Keeps the first mark met in list order. A category without still stickers borrows it for its
    // icon, so the mark can only come from a category placed before it.
    if (allMark.isNull()) allMark = mark;
    // "all" takes the first category's mark.
    Save(Icon(QColor(c.value(QLatin1String("colour")).toString()), mark.isNull() ? allMark : mark),
         pictures + QStringLiteral("%1_%2.png").arg(i + 1, 2, 10, QLatin1Char('0')).arg(key.toLower()));
  }
  WriteNames(pictures + QStringLiteral("PicturesCtgNames.dat"), names);

  // The "new" object may be missing: both lists are then empty, and both files are still written.
  const QJsonObject markers = table.value(QLatin1String("new")).toObject();
  WriteMarkers(pictures + QStringLiteral("NewPictures.dat"), markers.value(QLatin1String("pictures")).toArray());
  WriteMarkers(pictures + QStringLiteral("NewPicturesCtg.dat"), markers.value(QLatin1String("categories")).toArray());

  // The pack: its pictures in its own folder, its names file and icon in its "Info" folder.
  const QJsonObject pack = table.value(QLatin1String("pack")).toObject();
  // The pack is optional, and a table without one simply skips this block.
  if (!pack.isEmpty()) {
    const QString folder = pictures + pack.value(QLatin1String("folder")).toString() + QLatin1Char('/');
    const QImage mark = WriteStickers(folder, pack.value(QLatin1String("pictures")).toArray(), size);
    // Saving the icon also creates the "Info" folder, into which the names file goes next, so this
    // order should be kept.
    Save(Icon(QColor(pack.value(QLatin1String("colour")).toString()), mark), folder + QStringLiteral("Info/01_pack.png"));
    WriteNames(folder + QStringLiteral("Info/PicturesCtgNames.dat"),
               {TIniKey{pack.value(QLatin1String("key")).toString(), pack.value(QLatin1String("name")).toString()}});
  }

  const QString masks = Root + QStringLiteral("/Resources/Masks/");
  // The masks are cleared just like the pictures, so one dropped from the table disappears from
  // the gallery. Save creates the folder again with the first mask.
  QDir(masks).removeRecursively();
  for (const QJsonValue& v : table.value(QLatin1String("masks")).toArray()) {
    const QJsonObject m = v.toObject();
    Save(Mask(m.value(QLatin1String("shape")).toString(), 256), masks + m.value(QLatin1String("file")).toString() + QStringLiteral(".png"));
  }
}

}  // namespace

// Needs at least two arguments and ignores further ones. Exits with 2 for wrong usage and 1 when a
// step fails.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: tm_make_pictures <table> <program folder>\n");
    return 2;
  }
  // From here on the function must not return early: errors are caught and kept in result, so that
  // FinalizeFoundation runs after a failure too. The usage check stands before this call and needs
  // no clean-up.
  InitFoundation();
  int result = 0;
  try {
    Make(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tm_make_pictures: %s\n", e.what());
    result = 1;
  }
  FinalizeFoundation();
  return result;
}
