// The outlines the build-time picture writers share: a star, a regular polygon and a heart, as
// QPainter paths.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <cmath>

// A closed path through Count points about C, point i at the angle Turn + i * Step and the distance
// Radius(i).
template <class TRadius>
QPainterPath RadialPath(const QPointF& C, int Count, double Turn, double Step, TRadius Radius) {
  QPainterPath p;
  for (int i = 0; i < Count; ++i) {
    const double r = Radius(i), a = Turn + i * Step;
    const QPointF q(C.x() + r * std::cos(a), C.y() + r * std::sin(a));
    if (i == 0)
      p.moveTo(q);
    else
      p.lineTo(q);
  }
  p.closeSubpath();
  return p;
}

// A star of Points beams about C, its tips at Outer and its notches at Inner, the first tip at Turn.
inline QPainterPath Star(const QPointF& C, double Outer, double Inner, int Points, double Turn = -M_PI / 2) {
  return RadialPath(C, Points * 2, Turn, M_PI / Points, [&](int i) { return i % 2 ? Inner : Outer; });
}

// A regular polygon of Sides corners about C at the distance R, the first corner at Turn.
inline QPainterPath Polygon(const QPointF& C, double R, int Sides, double Turn) {
  return RadialPath(C, Sides, Turn, 2 * M_PI / Sides, [&](int) { return R; });
}

// A heart filling R, its point at the bottom.
inline QPainterPath Heart(const QRectF& R) {
  QPainterPath p;
  const double w = R.width(), h = R.height(), x = R.left(), y = R.top();
  p.moveTo(x + w / 2, y + h * 0.95);
  p.cubicTo(x - w * 0.05, y + h * 0.55, x + w * 0.05, y + h * 0.02, x + w / 2, y + h * 0.28);
  p.cubicTo(x + w * 0.95, y + h * 0.02, x + w * 1.05, y + h * 0.55, x + w / 2, y + h * 0.95);
  return p;
}
