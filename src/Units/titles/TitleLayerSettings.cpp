#include "Units/titles/TitleLayerSettings.h"

#include <algorithm>
#include <cmath>

// ---- Page values and layer properties: transparency, shadows, outlines, shapes ----

// ---- New layers, the text fit and the style drop point ----

double TitleNewOutlineWidth(int32_t BarMax, int32_t BarTag) {
  if (BarMax <= 0) return 0;
  const int32_t t = BarTag < 1 ? 1 : BarTag;
  return 2.0 / BarMax / t;
}

TTitleNewLayerDefaults TitleNewLayerDefaults(TTitleNewLayerKind Kind, TTitleShapeKind Shape, int32_t BarMax,
                                             int32_t BarTag) {
  TTitleNewLayerDefaults D;
  switch (Kind) {
    case tnlText:
      D.FirstPage = true;
      D.CreateRec = true;
      D.SetShadowSize = true;
      D.ShadowSize = std::sqrt(2 * 0.05 * 0.05);
      D.SetStrokeWidth = true;
      D.StrokeWidth = TitleNewOutlineWidth(BarMax, BarTag);
      D.Prop = 1;
      break;
    case tnlPicture:
      D.SetContour = true;
      D.HitAlpha = true;
      break;
    case tnlShape:
      D.SetShadowSize = true;
      D.ShadowSize = std::sqrt(2 * 0.05 * 0.05);
      D.SetStrokeWidth = true;
      D.StrokeAbsolute = true;
      D.StrokeWidth = TitleNewOutlineWidth(BarMax, BarTag);
      D.Prop = Shape == tskCircle || Shape == tskSemicircle ? 1 : 0;
      D.SolidRedFill = true;
      break;
  }
  return D;
}

TFloatRect TitleNewShapeRect(TTitleShapeKind Shape, const TFloatRect& R) {
  TFloatRect N = R;
  switch (Shape) {
    case tskStar: N.Right = N.Left + R.Height(); break;
    case tskCircle: N.Bottom = N.Top + R.Width(); break;
    case tskSemicircle: N.Bottom = N.Top + R.Width() / 2; break;
    default: break;
  }
  return N;
}

TFloatRect TitleFitTextToPage(const TFloatRect& L0, const TFloatRect& P) {
  TFloatRect L = L0;
  const bool OutH = P.Left > L.Left || L.Right > P.Right;
  const bool OutV = P.Top > L.Top || L.Bottom > P.Bottom;
  if (!OutH && !OutV) return L;
  if (L.Height() == 0) return L;
  const double r = double(L.Width()) / L.Height();
  if (!std::isfinite(r) || r <= 0) return L;
  if (OutH) {
    L.Left = std::max(L.Left, P.Left);
    L.Right = std::min(L.Right, P.Right);
    const double h = L.Width() / r, d = (L.Height() - h) / 2;
    L.Top = float(L.Top + d);
    L.Bottom = float(L.Bottom - d);
  }
  if (P.Top > L.Top || L.Bottom > P.Bottom) {
    L.Top = std::max(L.Top, P.Top);
    L.Bottom = std::min(L.Bottom, P.Bottom);
    const double w = L.Height() * r, d = (L.Width() - w) / 2;
    L.Left = float(L.Left + d);
    L.Right = float(L.Right - d);
  }
  return L;
}

TFloatPoint TitleCanvasToDocument(const TFloatPoint& Client, const TFloatPoint& Scale) {
  return TFloatPoint(Scale.X != 0 ? Client.X / Scale.X : Client.X, Scale.Y != 0 ? Client.Y / Scale.Y : Client.Y);
}

std::optional<TFloatPoint> TitleStyleDropPoint(const TFloatPoint& Client, const TFloatPoint& Scale,
                                               const TFloatPoint& PageTopLeft, const TFloatPoint& Size) {
  const TFloatPoint Q = TitleCanvasToDocument(TFloatPoint(Client.X - 55, Client.Y - 20), Scale);
  if (Q.X < PageTopLeft.X || Q.Y < PageTopLeft.Y || Q.X > Size.X || Q.Y > Size.Y) return std::nullopt;
  return Q;
}
