/*
 * Fills polygons and paths onto a bitmap, and converts between fixed-point contours, float points
 * and Qt's paths. A fill runs in two stages: Rasterise lets QPainter draw the path into a
 * per-thread coverage buffer, then FillColor or FillPattern turns each covered row into source
 * pixels and combines them with the bitmap. TPolygon32 only collects contours and hands them over
 * as a path. The coverage is borrowed from the thread's buffer, so it must be used up before the
 * same thread rasterises again.
 */
#include "platform/raster/Polygon32.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/raster/AffineTransformation.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/Bitmap32Pixels.h"
#include "platform/raster/CoverageKernels.h"

namespace {

// Adds in 64 bits and stops at the limits of the type, as a 32-bit sum could overflow, which is
// undefined for signed integers.
TFixed SaturatedSum(TFixed A, TFixed B) {
  return static_cast<TFixed>(std::clamp<int64_t>(static_cast<int64_t>(A) + B, INT32_MIN, INT32_MAX));
}

// The coverage of a path over a rectangle of the destination: one value per pixel in its top byte
// (QPainter's fastest surface is premultiplied ARGB: black painted over 0 leaves the coverage times
// 255 in the alpha byte and 0 elsewhere). The storage is kept per thread and reused, so repeated
// fills allocate nothing once it is large enough.
struct TCoverage {
  // In the bitmap's coordinates. Row takes a Y of the bitmap too, and its first value belongs to
  // column Area.Left.
  TRect Area;
  const uint32_t* Rows = nullptr;
  const uint32_t* Row(int32_t Y) const {
    return Rows + static_cast<size_t>(Y - Area.Top) * static_cast<size_t>(Area.Width());
  }
};

// The contents are whatever the last fill left, or zeros after growth, so the caller must clear
// the part it uses.
uint32_t* CoverageStore(size_t Count) {
  thread_local std::unique_ptr<uint32_t[]> store;
  thread_local size_t capacity = 0;
  if (Count > capacity) {
    store.reset();
    store = std::make_unique<uint32_t[]>(Count);
    capacity = Count;
  }
  return store.get();
}

// Rasterises Path over its bounding box cut to the clip. False when nothing can be covered.
bool Rasterise(const TBitmap32& Bitmap, const QPainterPath& Path, bool Antialiased, TCoverage& Result) {
  if (Bitmap.Empty() || Path.isEmpty()) return false;
  const TRect& clip = Bitmap.ClipRect();
  if (clip.IsEmpty()) return false;
  // This box also encloses the control points of curves, so it may be larger than the shape but
  // does not cut it.
  const QRectF box = Path.controlPointRect();
  if (!std::isfinite(box.left()) || !std::isfinite(box.top()) || !std::isfinite(box.right()) ||
      !std::isfinite(box.bottom()))
    return false;
  // A pixel to spare on every side for antialiasing.
  const auto cut = [](double v, int32_t lo, int32_t hi) {
    // The limits are applied while the value is still a double, because converting one beyond the
    // int32_t range is undefined.
    return static_cast<int32_t>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
  };
  // A box from 10.3 to 20.2 gives columns 9 up to, not including, 22, if the clip allows it. A box
  // wholly beside the clip has both edges cut to the same value, which leaves an empty area.
  const TRect area(cut(std::floor(box.left()) - 1, clip.Left, clip.Right), cut(std::floor(box.top()) - 1, clip.Top, clip.Bottom),
                   cut(std::ceil(box.right()) + 1, clip.Left, clip.Right),
                   cut(std::ceil(box.bottom()) + 1, clip.Top, clip.Bottom));
  if (area.IsEmpty()) return false;
  const size_t count = static_cast<size_t>(area.Width()) * static_cast<size_t>(area.Height());
  uint32_t* rows = CoverageStore(count);
  std::memset(rows, 0, count * sizeof(uint32_t));
  {
    // The image draws straight into rows without copying them. The block ends the painter, and
    // with it the drawing, before the coverage is handed out, and the painter goes before the
    // image it paints on.
    QImage mask(reinterpret_cast<uchar*>(rows), area.Width(), area.Height(), area.Width() * 4,
                QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing, Antialiased);
    // Moves the area's top-left pixel to (0, 0) of the mask, as the path is in bitmap coordinates.
    painter.translate(-area.Left, -area.Top);
    painter.fillPath(Path, QColor(0, 0, 0, 255));
  }
  Result.Area = area;
  Result.Rows = rows;
  return true;
}

// A reusable row of source pixels for the combine loops.
TColor32* SourceRow(int32_t N) {
  // The row only grows and keeps old pixels, so callers fill the span they need before combining
  // it. A later request for a longer row on the same thread may move it.
  thread_local std::vector<TColor32> row;
  if (row.size() < static_cast<size_t>(N)) row.resize(static_cast<size_t>(N));
  return row.data();
}

void FillColor(TBitmap32& Bitmap, const TCoverage& C, TColor32 Color) {
  const uint32_t alpha = Color >> 24;
  if (alpha == 0) return;
  const Bitmap32Pixels::TCombineRowFunc combine = Bitmap32Pixels::SelectCombineRow(dmBlend, Bitmap.CombineMode());
  TColor32* s = SourceRow(C.Area.Width());
  for (int32_t y = C.Area.Top; y < C.Area.Bottom; ++y) {
    const uint32_t* cov = C.Row(y);
    int32_t first, last;
    // Limits the work to the columns from first up to last; equal values mean the row has no
    // coverage.
    CoverageKernels::CoveredSpan(cov, C.Area.Width(), first, last);
    if (first == last) continue;
    // The combine step is given no coverage, so the source pixels written here must already carry
    // it.
    CoverageKernels::ColourRow(s + first, cov + first, last - first, Color);
    combine(s + first, Bitmap.ScanLine(y) + C.Area.Left + first, last - first, 255);
  }
}

void FillPattern(TBitmap32& Bitmap, const TCoverage& C, const TBitmap32& Pattern) {
  // Only the pixels that lie on the pattern.
  const int32_t left = std::max(C.Area.Left, 0), right = std::min(C.Area.Right, Pattern.Width());
  const int32_t top = std::max(C.Area.Top, 0), bottom = std::min(C.Area.Bottom, Pattern.Height());
  if (right <= left || bottom <= top) return;
  const bool opaque = Pattern.DrawMode() == dmOpaque;
  const uint32_t master = Pattern.MasterAlpha();
  // An opaque pattern ignores its master alpha, so a value of 0 ends the fill only in the other
  // modes.
  if (!opaque && master == 0) return;
  const Bitmap32Pixels::TCombineRowFunc combine =
      Bitmap32Pixels::SelectCombineRow(dmBlend, Bitmap.CombineMode());
  TColor32* s = SourceRow(right - left);
  for (int32_t y = top; y < bottom; ++y) {
    // The coverage row starts at the area's left edge, which may lie left of the first usable
    // column.
    const uint32_t* cov = C.Row(y) + (left - C.Area.Left);
    int32_t first, last;
    CoverageKernels::CoveredSpan(cov, right - left, first, last);
    if (first == last) continue;
    const TColor32* p = Pattern.ScanLine(y) + left;
    TColor32* d = Bitmap.ScanLine(y) + left;
    if (opaque) {
      // Writes to the bitmap directly, without the source row, the bitmap's combine mode or the
      // master alpha.
      CoverageKernels::OpaquePatternRow(d + first, cov + first, p + first, last - first);
      continue;
    }
    CoverageKernels::PatternRow(s + first, cov + first, p + first, last - first);
    combine(s + first, d + first, last - first, master);
  }
}

}  // namespace

// --- TPolygon32 ---

void TPolygon32::SetPoints(const TArrayOfArrayOfFixedPoint& Value) {
  FPoints = Value;
  // Drops a pending new line, so the next Add extends the last contour given here.
  FNewLine = false;
}

void TPolygon32::Add(const TFixedPoint& P) {
  if (FNewLine || FPoints.empty()) {
    FPoints.emplace_back();
    FNewLine = false;
  }
  FPoints.back().push_back(P);
}

void TPolygon32::AddPoints(const TArrayOfFixedPoint& Points) {
  // Returning early keeps a pending new line for the next points and avoids opening an empty
  // contour.
  if (Points.empty()) return;
  if (FNewLine || FPoints.empty()) {
    FPoints.emplace_back();
    FNewLine = false;
  }
  FPoints.back().insert(FPoints.back().end(), Points.begin(), Points.end());
}

// Only the contours and the pending new line go; the closed, fill and antialiasing settings stay.
void TPolygon32::Clear() {
  FPoints.clear();
  FNewLine = false;
}

void TPolygon32::Assign(const TPolygon32& Source) {
  if (&Source == this) return;
  FPoints = Source.FPoints;
  FNewLine = Source.FNewLine;
  FClosed = Source.FClosed;
  FFillMode = Source.FFillMode;
  FAntialiased = Source.FAntialiased;
  FAntialiasMode = Source.FAntialiasMode;
}

TFloatRect TPolygon32::GetBoundingRect() const { return BoundingRect(FPoints); }

// Points that reach the limit stay there, so offsetting back by the opposite amount does not
// restore them.
void TPolygon32::Offset(TFixed Dx, TFixed Dy) {
  for (TArrayOfFixedPoint& contour : FPoints)
    for (TFixedPoint& p : contour) {
      p.X = SaturatedSum(p.X, Dx);
      p.Y = SaturatedSum(p.Y, Dy);
    }
}

void TPolygon32::Transform(const TAffineTransformation& T) {
  for (TArrayOfFixedPoint& contour : FPoints)
    for (TFixedPoint& p : contour) p = T.Transform(p);
}

QPainterPath TPolygon32::ToPath() const {
  QPainterPath path;
  path.setFillRule(FFillMode == pfWinding ? Qt::WindingFill : Qt::OddEvenFill);
  for (const TArrayOfFixedPoint& contour : FPoints) {
    // An empty contour has no first point to move to.
    if (contour.empty()) continue;
    path.moveTo(contour[0].X / 65536.0, contour[0].Y / 65536.0);
    for (size_t i = 1; i < contour.size(); ++i) path.lineTo(contour[i].X / 65536.0, contour[i].Y / 65536.0);
    if (FClosed) path.closeSubpath();
  }
  return path;
}

void TPolygon32::DrawFill(TBitmap32& Bitmap, TColor32 Color) const { FillPath(Bitmap, ToPath(), FAntialiased, Color); }

void TPolygon32::DrawFill(TBitmap32& Bitmap, const TBitmapPolygonFiller& Filler) const {
  FillPath(Bitmap, ToPath(), FAntialiased, Filler);
}

// --- Filling ---

void FillPath(TBitmap32& Bitmap, const QPainterPath& Path, bool Antialiased, TColor32 Color) {
  // A fully transparent colour ends here, before the cost of rasterising and without a change
  // notice.
  if ((Color >> 24) == 0) return;
  TCoverage coverage;
  if (!Rasterise(Bitmap, Path, Antialiased, coverage)) return;
  FillColor(Bitmap, coverage, Color);
  Bitmap.Changed();
}

void FillPath(TBitmap32& Bitmap, const QPainterPath& Path, bool Antialiased, const TBitmapPolygonFiller& Filler) {
  const TBitmap32* pattern = Filler.Pattern();
  if (pattern == nullptr || pattern->Empty()) return;
  TCoverage coverage;
  if (!Rasterise(Bitmap, Path, Antialiased, coverage)) return;
  FillPattern(Bitmap, coverage, *pattern);
  Bitmap.Changed();
}

// --- Conversions ---

TArrayOfFixedPoint FixedContour(const QPolygonF& Polygon) {
  TArrayOfFixedPoint result;
  qsizetype n = Polygon.size();
  // Qt repeats the first point at the end of a closed polygon, while a contour here closes by
  // itself: a square arrives as 5 points and leaves as 4.
  if (n > 1 && Polygon[n - 1] == Polygon[0]) --n;
  result.reserve(static_cast<size_t>(n));
  for (qsizetype i = 0; i < n; ++i) result.emplace_back(Fixed(Polygon[i].x()), Fixed(Polygon[i].y()));
  return result;
}

// Sums the cross products of neighbouring points, which gives twice the area with a sign that
// depends on the winding. The square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2. A
// repeated closing point adds 0, and an empty polygon gives 0 without reaching the remainder by n.
double SignedArea2(const QPolygonF& Polygon) {
  double a = 0;
  for (qsizetype i = 0, n = Polygon.size(); i < n; ++i) {
    const QPointF& p = Polygon[i];
    const QPointF& q = Polygon[(i + 1) % n];
    a += p.x() * q.y() - q.x() * p.y();
  }
  return a;
}

// Curves come out as straight segments, and the path's fill rule is not passed on, so the caller
// must keep it if the contours are to be filled again.
TArrayOfArrayOfFixedPoint PathContours(const QPainterPath& Path) {
  TArrayOfArrayOfFixedPoint result;
  for (const QPolygonF& polygon : Path.toSubpathPolygons())
    if (!polygon.isEmpty()) result.push_back(FixedContour(polygon));
  return result;
}

TArrayOfFixedPoint FixedPoints(const TArrayOfFloatPoint& Points) {
  TArrayOfFixedPoint result;
  result.reserve(Points.size());
  for (const TFloatPoint& p : Points) result.emplace_back(Fixed(p.X), Fixed(p.Y));
  return result;
}

// 98304 becomes 1.5. A float holds 24 significant bits, so from 256 pixels up the lowest fraction
// bits may be rounded away.
TFloatPoint FloatPoint(const TFixedPoint& P) {
  return TFloatPoint(static_cast<float>(P.X / 65536.0), static_cast<float>(P.Y / 65536.0));
}

TFloatRect BoundingRect(const TArrayOfArrayOfFixedPoint& Contours) {
  bool any = false;
  TFixed l = 0, t = 0, r = 0, b = 0;
  for (const TArrayOfFixedPoint& contour : Contours)
    for (const TFixedPoint& p : contour) {
      // The first point sets all four sides; starting from 0 would stretch the box to the origin.
      // Without any points the result is the zero rectangle.
      if (!any) {
        l = r = p.X;
        t = b = p.Y;
        any = true;
        continue;
      }
      l = std::min(l, p.X);
      r = std::max(r, p.X);
      t = std::min(t, p.Y);
      b = std::max(b, p.Y);
    }
  return TFloatRect(static_cast<float>(l / 65536.0), static_cast<float>(t / 65536.0), static_cast<float>(r / 65536.0),
                    static_cast<float>(b / 65536.0));
}
