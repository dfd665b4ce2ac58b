#include "platform/raster/Text32.h"

#include <QFontMetricsF>
#include <QHash>
#include <mutex>
#include <QPainterPath>
#include <QTransform>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "platform/raster/AffineTransformation.h"

namespace {

// The em size, in pixels, at which outlines are taken before they are scaled to the cell height:
// large enough that the layout's positions (in 1/64 pixel) are exact to far below a pixel.
constexpr int kReferencePixels = 2048;

// Twice the signed area of the largest subpath: its sign is the turning sense of the outer contours.
double OuterSense(const QPainterPath& Path) {
  double best = 0;
  for (const QPolygonF& p : Path.toSubpathPolygons()) {
    const double a = SignedArea2(p);
    if (std::abs(a) > std::abs(best)) best = a;
  }
  return best;
}

// A rectangle turning in the sense of the glyphs' outer contours, so that the non-zero rule fills it
// solid where it crosses them.
void AddBar(QPainterPath& Path, double Left, double Top, double Width, double Height, bool Counterclockwise) {
  QPolygonF bar;
  if (Counterclockwise)
    bar << QPointF(Left, Top) << QPointF(Left, Top + Height) << QPointF(Left + Width, Top + Height)
        << QPointF(Left + Width, Top);
  else
    bar << QPointF(Left, Top) << QPointF(Left + Width, Top) << QPointF(Left + Width, Top + Height)
        << QPointF(Left, Top + Height);
  Path.addPolygon(bar);
  Path.closeSubpath();
}

// The outline of Text at the reference size, baseline start at (0, 0). Underline and strike-out are
// added as bars across the line's advance.
QPainterPath ReferenceOutline(const QString& Text, const TTrueTypeFont& Font) {
  const QFont font = Font.ReferenceFont();
  QPainterPath path;
  path.addText(0, 0, font, Text);
  if (!Font.Underline() && !Font.StrikeOut()) return path;
  const QFontMetricsF metrics(font);
  const double width = metrics.horizontalAdvance(Text);
  const double thickness = std::max(metrics.lineWidth(), 1.0);
  if (width <= 0) return path;
  // Screen y points down: a positive sum of cross products turns clockwise on screen.
  const bool counterclockwise = OuterSense(path) < 0;
  if (Font.Underline()) AddBar(path, 0, metrics.underlinePos() - thickness / 2, width, thickness, counterclockwise);
  if (Font.StrikeOut()) AddBar(path, 0, -metrics.strikeOutPos() - thickness / 2, width, thickness, counterclockwise);
  return path;
}

struct TShippedFaces {
  std::mutex Lock;
  QHash<QString, QString> Styles;  // lower-cased family + weight and slant -> style name
};

TShippedFaces& ShippedFaces() {
  static TShippedFaces Faces;
  return Faces;
}

QString ShippedFaceKey(const QString& Family, bool Bold, bool Italic) {
  return Family.toLower() + QLatin1Char('\n') + QLatin1Char(Bold ? '1' : '0') + QLatin1Char(Italic ? '1' : '0');
}

}  // namespace

void SetShippedFace(const QString& Family, bool Bold, bool Italic, const QString& StyleName) {
  TShippedFaces& Faces = ShippedFaces();
  std::lock_guard<std::mutex> Guard(Faces.Lock);
  if (StyleName.isEmpty())
    Faces.Styles.remove(ShippedFaceKey(Family, Bold, Italic));
  else
    Faces.Styles.insert(ShippedFaceKey(Family, Bold, Italic), StyleName);
}

QString ShippedFace(const QString& Family, bool Bold, bool Italic) {
  TShippedFaces& Faces = ShippedFaces();
  std::lock_guard<std::mutex> Guard(Faces.Lock);
  return Faces.Styles.value(ShippedFaceKey(Family, Bold, Italic));
}

// --- TTrueTypeFont ---

TTrueTypeFont::TTrueTypeFont(const QString& Name, int32_t Height, bool Bold, bool Italic, bool Underline, bool StrikeOut)
    : FName(Name), FHeight(Height), FBold(Bold), FItalic(Italic), FUnderline(Underline), FStrikeOut(StrikeOut) {}

int32_t TTrueTypeFont::CellHeight() const { return FHeight < 1 ? 0 : std::min(FHeight, MaxHeight); }

QFont TTrueTypeFont::ReferenceFont() const {
  QFont font(FName);
  font.setPixelSize(kReferencePixels);
  font.setBold(FBold);
  font.setItalic(FItalic);
  if (const QString Style = ShippedFace(FName, FBold, FItalic); !Style.isEmpty()) font.setStyleName(Style);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferOutline);
  return font;
}

double TTrueTypeFont::ReferenceScale() const {
  const int32_t cell = CellHeight();
  if (cell == 0) return 0;
  const QFontMetricsF metrics(ReferenceFont());
  const double height = metrics.ascent() + metrics.descent();
  return height > 0 ? cell / height : 0;
}

double TTrueTypeFont::Ascent() const { return QFontMetricsF(ReferenceFont()).ascent() * ReferenceScale(); }

double TTrueTypeFont::Descent() const { return QFontMetricsF(ReferenceFont()).descent() * ReferenceScale(); }

// --- TText32 ---

TArrayOfArrayOfFixedPoint TText32::GetTextFixedPoints(double X, double Y, const QString& Text,
                                                       const TTrueTypeFont& Font) const {
  const double scale = Font.ReferenceScale();
  if (Text.isEmpty() || scale <= 0) return {};
  const QPainterPath glyphs = ReferenceOutline(Text, Font);
  if (glyphs.isEmpty()) return {};

  // Scale, skew, mirror, invert, turn: the product R F K S of their matrices, applied to (x, y).
  const double sx = scale * FScale.X, sy = scale * FScale.Y;
  const double kx = FSkew.X, ky = FSkew.Y;
  // K S = [[sx, -kx sy], [-ky sx, sy]]
  double a = sx, b = -kx * sy, c = -ky * sx, d = sy;
  if (FMirrored) {
    a = -a;
    b = -b;
  }
  if (FInverted) {
    c = -c;
    d = -d;
  }
  TAffineTransformation turn;
  turn.Rotate(FAngle);
  const double* r = turn.Matrix();
  const double m00 = r[0] * a + r[1] * c, m01 = r[0] * b + r[1] * d;
  const double m10 = r[3] * a + r[4] * c, m11 = r[3] * b + r[4] * d;
  for (double v : {m00, m01, m10, m11, X, Y})
    if (!std::isfinite(v)) return {};
  const QTransform map(m00, m10, m01, m11, X, Y);
  return PathContours(map.map(glyphs));
}

TFloatRect TText32::GetTextBox(double X, double Y, const QString& Text, const TTrueTypeFont& Font) const {
  return BoundingRect(GetTextFixedPoints(X, Y, Text, Font));
}
