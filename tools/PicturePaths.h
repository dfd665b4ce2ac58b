// The outlines the build-time picture writers share: a star and a heart, as QPainter paths.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <cmath>

// A star of Points beams about C, its tips at Outer and its notches at Inner, the first tip at Turn.
inline QPainterPath Star(const QPointF& C, double Outer, double Inner, int Points, double Turn = -M_PI / 2) {
  QPainterPath p;
  for (int i = 0; i < Points * 2; ++i) {
    const double r = i % 2 ? Inner : Outer;
    const double a = Turn + i * M_PI / Points;
    const QPointF q(C.x() + r * std::cos(a), C.y() + r * std::sin(a));
    if (i == 0)
      p.moveTo(q);
    else
      p.lineTo(q);
  }
  p.closeSubpath();
  return p;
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
