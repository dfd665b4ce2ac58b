// Writes the shipped pan-and-zoom motions from the readable table tools/panzoom/Presets.json into
// "Resources/PanZoomPresets/" beside the program: for each of the landscape ("Horz") and portrait
// ("Vert") folders "PresetN.dat" through the program's own preset writer, "PresetN.png" (the browser's
// picture, 120 wide: the motion's path drawn over a drawn scene) and "PresetN.spng" (the list's 30 x 30
// icon), and the common name list "MotionNamePresets.dat".
// Usage: tm_make_panzoom_presets <Presets.json> <program folder>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

#include "engine/panzoom/PanZoomPresets.h"
#include "engine/render/RenderJob.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IniFile.h"

namespace {

// Reads four numbers as fractions of the picture's width and height, so 0 to 1 spans the whole
// picture. A missing key or a value that isn't an array becomes an empty array and fails the size
// check; an element that isn't a number reads as 0. R may already be overwritten when the answer
// is false, so callers must not use it then.
bool ReadRect(const QJsonValue& Value, TFloatRect& R) {
  const QJsonArray A = Value.toArray();
  if (A.size() != 4) return false;
  R = TFloatRect(float(A[0].toDouble()), float(A[1].toDouble()), float(A[2].toDouble()), float(A[3].toDouble()));
  // Width and height must be above zero, while edges may lie exactly on 0 or 1: 0, 0, 1, 1 is
  // accepted as the full picture, but 0.5, 0, 0.5, 1 is refused for having no width.
  return R.Right > R.Left && R.Bottom > R.Top && R.Left >= 0 && R.Top >= 0 && R.Right <= 1 && R.Bottom <= 1;
}

// A small landscape: sky, sun, hills and a lake, enough detail to see where the camera goes.
void DrawScene(QPainter& P, const QRectF& Area) {
  // The last colour stop is at 0.6, and the gradient carries that colour on to the bottom edge,
  // most of which the hills then cover.
  QLinearGradient Sky(Area.topLeft(), Area.bottomLeft());
  Sky.setColorAt(0, QColor(0x3A, 0x6E, 0xB0));
  Sky.setColorAt(0.6, QColor(0xE8, 0xA8, 0x6C));
  P.fillRect(Area, Sky);
  const double W = Area.width(), H = Area.height();
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(0xFF, 0xE0, 0x80));
  // Both radii come from the width, which keeps the sun round in landscape and portrait pictures
  // alike.
  P.drawEllipse(QPointF(Area.left() + W * 0.72, Area.top() + H * 0.3), W * 0.07, W * 0.07);
  QPainterPath Hills;
  Hills.moveTo(Area.left(), Area.top() + H * 0.7);
  Hills.cubicTo(Area.left() + W * 0.25, Area.top() + H * 0.45, Area.left() + W * 0.45, Area.top() + H * 0.8,
                Area.left() + W * 0.7, Area.top() + H * 0.55);
  Hills.lineTo(Area.right(), Area.top() + H * 0.65);
  Hills.lineTo(Area.bottomRight());
  Hills.lineTo(Area.bottomLeft());
  Hills.closeSubpath();
  P.setBrush(QColor(0x2E, 0x5A, 0x3A));
  P.drawPath(Hills);
  P.setBrush(QColor(0x4A, 0x80, 0xB8));
  P.drawEllipse(QPointF(Area.left() + W * 0.35, Area.top() + H * 0.88), W * 0.2, H * 0.07);
}

// Scales a rectangle in fractions to the pixels of Area. With Area at 0.5, 0.5 and 119 wide, a
// rectangle from 0.25 to 0.75 starts at x = 30.25 and is 59.5 wide.
QRectF OnArea(const TFloatRect& R, const QRectF& Area) {
  return QRectF(Area.left() + R.Left * Area.width(), Area.top() + R.Top * Area.height(),
                (R.Right - R.Left) * Area.width(), (R.Bottom - R.Top) * Area.height());
}

// The motion over the scene: the outside of the start darkened, the frames between start and end as
// faint outlines (the renderer's own interpolation), the start in white and the end in the accent.
QImage DrawMotion(const TPanZoomPresetData& Preset, int W, int H, bool Small) {
  QImage Image(W, H, QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::transparent);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts the area's edges on pixel centres, so a rectangle that fills the
  // picture still shows its outline instead of losing half of it outside the image.
  const QRectF Area(0.5, 0.5, W - 1, H - 1);
  if (Small) P.fillRect(Area, QColor(0x2B, 0x2D, 0x31));
  else DrawScene(P, Area);
  TPanZoomInfo Motion;
  Motion.RectBgn = Preset.Start;
  Motion.RectEnd = Preset.End;
  if (!Small) {
    // Both rectangles go into one path, and the default odd-even fill leaves the inner one open. A
    // start that covers the whole picture therefore darkens nothing.
    QPainterPath Outside;
    Outside.addRect(Area);
    Outside.addRect(OnArea(Preset.Start, Area));
    P.fillPath(Outside, QColor(0, 0, 0, 0x55));
    // Steps 1 to 3 stand for 0.25, 0.5 and 0.75 of the motion, with alpha rising through 85, 110
    // and 135 so that the outlines grow stronger towards the end. The two end positions are left
    // to the stronger frames below.
    for (int Step = 1; Step < 4; ++Step) {
      P.setPen(QPen(QColor(255, 255, 255, 60 + Step * 25), 1));
      P.setBrush(Qt::NoBrush);
      P.drawRect(OnArea(RenderPanZoomRect(Motion, Step / 4.0f), Area));
    }
  }
  P.setBrush(Qt::NoBrush);
  // The start is dashed and drawn first; where both rectangles coincide, the solid end frame lies
  // on top.
  P.setPen(QPen(QColor(0xF0, 0xF0, 0xF0), Small ? 1.5 : 2, Qt::DashLine));
  P.drawRect(OnArea(Preset.Start, Area));
  P.setPen(QPen(QColor(0x3D, 0x9B, 0xE9), Small ? 1.5 : 2));
  P.drawRect(OnArea(Preset.End, Area));
  const QPointF From = OnArea(Preset.Start, Area).center(), To = OnArea(Preset.End, Area).center();
  // A plain zoom keeps its centre, as from 0..1 to 0.25..0.75, and has no path to show. Centres up
  // to two pixels apart count as the same.
  if (QLineF(From, To).length() > 2) {
    P.setPen(QPen(QColor(0x3D, 0x9B, 0xE9), 1.5));
    P.drawLine(From, To);
  }
  P.end();
  return Image;
}

}  // namespace

// Exits with 2 for a wrong number of arguments and 1 for a failure while reading or writing. Files
// written before a failure stay where they are.
int main(int argc, char** argv) {
  QGuiApplication App(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: tm_make_panzoom_presets <Presets.json> <program folder>\n");
    return 2;
  }
  QFile Table(QString::fromLocal8Bit(argv[1]));
  if (!Table.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "tm_make_panzoom_presets: cannot read %s\n", argv[1]);
    return 1;
  }
  QJsonParseError Error;
  // Invalid JSON gives an empty object, and a root of another type does too, so both end up with
  // no presets and are caught by the check below.
  const QJsonObject Root = QJsonDocument::fromJson(Table.readAll(), &Error).object();
  const QJsonArray Presets = Root.value(QStringLiteral("presets")).toArray();
  if (Error.error != QJsonParseError::NoError || Presets.isEmpty()) {
    std::fprintf(stderr, "tm_make_panzoom_presets: %s is not a preset table\n", argv[1]);
    return 1;
  }
  const QString Base = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/Resources/PanZoomPresets/");
  try {
    // Keys 0 and 1 belong to the "none" and "custom" entries, which shifts the presets by one:
    // Preset1.dat is named under key 2.
    TIniSection Names{QStringLiteral("russian"), {}};
    Names.Keys.push_back({QStringLiteral("0"), Root.value(QStringLiteral("none")).toString()});
    Names.Keys.push_back({QStringLiteral("1"), Root.value(QStringLiteral("custom")).toString()});
    for (const char* Orient : {"horz", "vert"}) {
      const bool Vert = QLatin1String(Orient) == QLatin1String("vert");
      const QString Folder = Base + (Vert ? QStringLiteral("Vert/") : QStringLiteral("Horz/"));
      if (!QDir().mkpath(Folder)) throw EInOutError(QStringLiteral("cannot create ") + Folder);
      // Portrait pictures are shown 120 wide in the browser too.
      const int TW = 120, TH = Vert ? 160 : 68;
      // The position in the table decides the file number, so inserting an entry in the middle
      // renumbers all later presets.
      for (int i = 0; i < Presets.size(); ++i) {
        const QJsonObject Entry = Presets[i].toObject();
        const QJsonObject Motion = Entry.value(QLatin1String(Orient)).toObject();
        TPanZoomPresetData Preset;
        // Each entry needs valid rectangles for both orientations; a missing "vert" or "horz"
        // object yields empty values and stops the run here.
        if (!ReadRect(Motion.value(QStringLiteral("start")), Preset.Start) ||
            !ReadRect(Motion.value(QStringLiteral("end")), Preset.End))
          throw Exception(QStringLiteral("preset %1 (%2): a rectangle outside the picture").arg(i + 1).arg(Orient));
        // A missing motion reads as 0. The range is checked while the value is still an int,
        // before it is cast to the enumeration.
        const int Kind = Motion.value(QStringLiteral("motion")).toInt(0);
        if (Kind < mtLinear || Kind > mtCubicOut) throw Exception(QStringLiteral("preset %1: unknown motion").arg(i + 1));
        Preset.Motion = static_cast<TMotionType>(Kind);
        const int N = i + 1;
        WritePanZoomPresetFile(PanZoomPresetFile(Folder, N, QStringLiteral(".dat")), Preset, true);
        if (!DrawMotion(Preset, TW, TH, false).save(PanZoomPresetFile(Folder, N, QStringLiteral(".png")), "PNG"))
          throw EInOutError(QStringLiteral("cannot write the picture of preset %1").arg(N));
        // Icons exist for the first eight presets of each orientation only. The format is passed
        // explicitly because ".spng" is no suffix from which QImage could choose one.
        if (N <= 8 &&
            !DrawMotion(Preset, 30, Vert ? 30 : 17, true).save(PanZoomPresetFile(Folder, N, QStringLiteral(".spng")), "PNG"))
          throw EInOutError(QStringLiteral("cannot write the icon of preset %1").arg(N));
        // The name list is shared by both orientations, so names are collected in the landscape
        // pass alone; otherwise every preset would be listed twice.
        if (!Vert) Names.Keys.push_back({QString::number(N + 1), Entry.value(QStringLiteral("name")).toString()});
      }
    }
    // Written after both folders are done, so a preset that fails leaves the name list as it was.
    WriteIniFile(Base + QStringLiteral("MotionNamePresets.dat"), TIniSections{Names});
  } catch (const std::exception& E) {
    std::fprintf(stderr, "tm_make_panzoom_presets: %s\n", E.what());
    return 1;
  }
  return 0;
}
