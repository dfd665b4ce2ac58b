// Curves through control points in 16.16 fixed point, flattened into points.
//
// Every generator returns the first control point followed by the end points of the flattened
// pieces of its segments, or nothing when the number of control points does not fit it. A piece is
// kept when its flatness, the sum of the absolute second differences of its control points' x and y
// (in pixels), is below 0.5; otherwise it is split at t = 1/2 and both halves are flattened, the
// first half first.
#pragma once

#include "platform/raster/Polygon32.h"

// Cubic Bézier segments (p[3i], p[3i+1], p[3i+2], p[3i+3]): 3k + 1 points, k >= 1.
TArrayOfFixedPoint GetCBezierPoints(const TArrayOfFixedPoint& Points);
// A cubic spline: an even count of at least 4 points, count / 2 - 1 segments (start, p[2i+1],
// p[2i+2], end); start is p[0], then the previous end; end is the midpoint of p[2i+2] and p[2i+3],
// for the last segment p[2i+3] itself.
TArrayOfFixedPoint GetCSplinePoints(const TArrayOfFixedPoint& Points);
// Quadratic Bézier segments (p[2i], p[2i+1], p[2i+2]): 2k + 1 points, k >= 1.
TArrayOfFixedPoint GetQBezierPoints(const TArrayOfFixedPoint& Points);
// A quadratic spline: at least 3 points, count - 2 segments (start, p[i+1], end); start is p[0], then
// the previous end; end is the midpoint of p[i+1] and p[i+2], for the last segment p[i+2] itself.
TArrayOfFixedPoint GetQSplinePoints(const TArrayOfFixedPoint& Points);
