/*
 * Turns a polyline in 16.16 fixed point into the outline a pen of a given width leaves, either to
 * fill it or to read its contours. Stroke builds that outline as a QPainterPath for drawing and
 * edge queries alike, and its false result means there is nothing to draw or return. Edges
 * simplifies the outline and sorts its contours by area, and the two edge getters pick from that
 * order by index. GetEllipsePoints stands apart and makes a polygon from a rectangle.
 */
#include "platform/raster/Line32.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numbers>

bool TLine32::Stroke(double Width, QPainterPath& Result) const {
  // The stroker would take a width of 0 as 1.
  if (FPoints.size() < 2 || !(Width > 0) || !std::isfinite(Width)) return false;
  QPainterPath line;
  line.moveTo(FPoints[0].X / 65536.0, FPoints[0].Y / 65536.0);
  for (size_t i = 1; i < FPoints.size(); ++i) line.lineTo(FPoints[i].X / 65536.0, FPoints[i].Y / 65536.0);
  // Closing adds the segment back to the first point, so the stroker puts a join there instead of
  // two caps.
  if (FEndStyle == esClosed) line.closeSubpath();
  QPainterPathStroker stroker;
  stroker.setWidth(Width);
  stroker.setJoinStyle(FJoinStyle == jsRounded ? Qt::RoundJoin : FJoinStyle == jsMitered ? Qt::MiterJoin : Qt::BevelJoin);
  stroker.setCapStyle(FEndStyle == esRounded ? Qt::RoundCap : FEndStyle == esSquared ? Qt::SquareCap : Qt::FlatCap);
  Result = stroker.createStroke(line);
  // Where the line crosses itself the outline overlaps, and the odd-even rule would leave holes
  // there.
  Result.setFillRule(Qt::WindingFill);
  return !Result.isEmpty();
}

TArrayOfArrayOfFixedPoint TLine32::Edges(double Width) const {
  TArrayOfArrayOfFixedPoint result;
  QPainterPath stroke;
  if (!Stroke(Width, stroke)) return result;
  // Sizes are compared without their sign, because a hole may wind against the outer contour.
  std::vector<std::pair<double, QPolygonF>> bySize;
  for (QPolygonF& c : stroke.simplified().toSubpathPolygons())
    if (c.size() >= 3) bySize.emplace_back(std::abs(SignedArea2(c)), std::move(c));
  std::stable_sort(bySize.begin(), bySize.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& entry : bySize) result.push_back(FixedContour(entry.second));
  return result;
}

TArrayOfFixedPoint TLine32::GetOuterEdge(double Width) const {
  TArrayOfArrayOfFixedPoint edges = Edges(Width);
  return edges.empty() ? TArrayOfFixedPoint() : std::move(edges[0]);
}

TArrayOfFixedPoint TLine32::GetInnerEdge(double Width) const {
  // An open line that crosses itself can also enclose a hole, which must not pass for an inner
  // edge.
  if (FEndStyle != esClosed) return {};
  TArrayOfArrayOfFixedPoint edges = Edges(Width);
  return edges.size() < 2 ? TArrayOfFixedPoint() : std::move(edges[1]);
}

void TLine32::Draw(TBitmap32& Bitmap, double Width, TColor32 Color) const {
  QPainterPath stroke;
  if (Stroke(Width, stroke)) FillPath(Bitmap, stroke, true, Color);
}

void TLine32::Draw(TBitmap32& Bitmap, double Width, const TBitmapPolygonFiller& Filler) const {
  QPainterPath stroke;
  if (Stroke(Width, stroke)) FillPath(Bitmap, stroke, true, Filler);
}

TArrayOfFloatPoint GetEllipsePoints(const TFloatRect& Rect) {
  TArrayOfFloatPoint result;
  const double rx = (static_cast<double>(Rect.Right) - Rect.Left) / 2;
  const double ry = (static_cast<double>(Rect.Bottom) - Rect.Top) / 2;
  if (!(rx > 0) || !(ry > 0) || !std::isfinite(rx) || !std::isfinite(ry)) return result;
  const double cx = Rect.Left + rx, cy = Rect.Top + ry;
  // A chord of angle a on a circle of radius r strays r (1 - cos(a / 2)) from it.
  const double r = std::max(rx, ry);
  const double tolerance = 0.25;
  int n = 8;
  if (r > tolerance) {
    // Solves r (1 - cos(a / 2)) = tolerance for a: r = 100 gives a step of about 0.1415, and 2 pi
    // / 0.1415 rounds up to 45 points.
    const double step = 2 * std::acos(1 - tolerance / r);
    n = std::clamp(static_cast<int>(std::ceil(2 * std::numbers::pi / step)), 8, 100000);
  }
  result.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    result.emplace_back(static_cast<float>(cx + rx * std::cos(a)), static_cast<float>(cy + ry * std::sin(a)));
  }
  return result;
}
