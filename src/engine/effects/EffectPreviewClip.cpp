/*
 * Works out the sizes of an effect preview, builds the encoder's filter text and places each
 * decoded frame or photo on its canvas. PreviewClipGeometry comes first: its Frame is the size the
 * filter text scales to and the size of the bitmap that PreviewClipComposeFrame fills. The filter
 * stretches the picture to that frame regardless of proportions, and the composing step then
 * restores them, so both steps need the same crop, angle and geometry. Photos take a separate path
 * through PreviewClipPhotoStill, which computes its own sizes. The routines share no state;
 * bitmaps passed by reference are changed in place.
 */
#include "engine/effects/EffectPreviewClip.h"

#include <QUuid>
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/effects/EffectsManager.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/UtilsGeometry.h"
#include "foundation/Consts.h"
#include "platform/raster/Bitmap32.h"

namespace {

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t PreviewRound(double V) { return int32_t(std::nearbyint(V)); }

TPoint Exchanged(TPoint P, bool Turned) { return Turned ? TPoint(P.Y, P.X) : P; }

// Equal terms such as 1:1 count as no display aspect, just like a term of zero or less.
bool RealDAR(TPoint D) { return D.X > 0 && D.Y > 0 && D.X != D.Y; }

// G fitted into F: the size and the scale of each side.
void FitInto(TPoint G, TPoint F, int32_t& W, int32_t& H, double& KX, double& KY) {
  // The height is filled first and the width checked after. For G 1920 x 800 in F 1280 x 720 the
  // width would be 1728, so the width becomes 1280 and the height 533. KX and KY come from the
  // rounded sizes and can differ slightly: here 0.6667 and 0.6663.
  W = G.Y > 0 ? PreviewRound(double(F.Y) / G.Y * G.X) : F.X;
  H = F.Y;
  if (W > F.X && G.X > 0) {
    W = F.X;
    H = PreviewRound(double(F.X) / G.X * G.Y);
  }
  KX = G.X > 0 ? double(W) / G.X : 1.0;
  KY = G.Y > 0 ? double(H) / G.Y : 1.0;
}

// Angle reduced to -90, 0, 90 or 180.
int32_t QuarterAngle(int32_t Angle) {
  // The second remainder brings negative angles into 0 .. 359: -450 gives 270 and so -90. An angle
  // that is no multiple of 90 passes through, 45 staying 45, and the callers treat it as no turn.
  int32_t a = ((Angle % 360) + 360) % 360;
  return a == 270 ? -90 : a;
}

}  // namespace

bool PreviewClipTurned(int32_t Angle) {
  const int32_t a = QuarterAngle(Angle);
  return a == 90 || a == -90;
}

TPreviewClipGeometry PreviewClipGeometry(const TPreviewClipInput& In) {
  TPreviewClipGeometry G;
  TPoint S = In.VideoSize;
  const TPoint OD = In.OrigDARInfo;
  // The width stays and the height follows the display aspect: 720 x 576 with 16:9 becomes 720 x
  // 405. An aspect with a term of 0 or 1 is ignored.
  if (In.VideoFile && OD.X != 0 && OD.X != 1 && OD.Y != 0 && OD.Y != 1 && OD.X > 0 && OD.Y > 0)
    S.Y = PreviewRound(double(S.X) / OD.X * OD.Y);
  G.Size = S;
  if (S.X <= 0 || S.Y <= 0) return G;
  TPoint F = S;
  // The width is limited first, then the height if it is still too large. For 1080 x 1920 the
  // first step gives 1280 x 2276, the second 405 x 720. Smaller pictures are not enlarged.
  if (S.X > 1280 || S.Y > 720) {
    F = TPoint(1280, PreviewRound(1280.0 / S.X * S.Y));
    if (F.Y > 720) F = TPoint(PreviewRound(720.0 / S.Y * S.X), 720);
  }
  G.Frame = F;
  G.Overlay = F;
  const bool placed = In.Tp == 0 || In.Tp == 2 || (In.Tp == 1 && In.Crop.FApply);
  // Without placement the overlay covers the whole frame and PLXSize is left unset;
  // PreviewClipComposeFrame reads PLXSize for Tp 2 alone.
  if (!placed) return G;
  const bool turned = PreviewClipTurned(In.Angle);
  const TPoint R = In.Ratio.X > 0 && In.Ratio.Y > 0 ? In.Ratio : F;
  // P is the picture as seen after the turn, so the aspect applied to it below has to be exchanged
  // as well.
  TPoint P = Exchanged(In.OrigSize, turned);
  if (In.VideoFile && RealDAR(In.DARInfo)) {
    const TPoint D = Exchanged(In.DARInfo, turned);
    P.X = PreviewRound(double(P.Y) * D.X / D.Y);
  }
  TPoint Q = In.Tp == 2 ? TPoint(In.Width, In.Height) : Exchanged(P, turned);
  if (Q.X <= 0 || Q.Y <= 0 || P.X <= 0 || P.Y <= 0) return G;
  LimitFrameSize(Q, false, 0, 0, true);
  // The project frame takes Q's height and the project's ratio: a height of 1080 at 16:9 gives
  // 1920 x 1080. FitInto then finds its size and scale inside the preview frame.
  G.PLXSize = TPoint(PreviewRound(double(Q.Y) / R.Y * R.X), Q.Y);
  int32_t w = 0, h = 0;
  double kx = 1, ky = 1;
  FitInto(G.PLXSize, F, w, h, kx, ky);
  if (In.Tp == 2) {
    G.Overlay = TPoint(PreviewRound(In.Width * kx), PreviewRound(In.Height * ky));
  } else if (In.Tp == 0) {
    // Fill covers the fitted project frame and lets the excess stick out. In 1280 x 720 a 2400 x
    // 1000 picture would be 533 high at full width, which is too low, so it becomes 1728 x 720.
    G.Overlay = TPoint(w, PreviewRound(double(w) * P.Y / P.X));
    if (G.Overlay.Y < h) G.Overlay = TPoint(PreviewRound(double(h) * P.X / P.Y), h);
  } else {
    const TPoint C = Exchanged(TPoint(In.Crop.W, In.Crop.H), turned);
    if (C.X > 0 && C.Y > 0) {
      // Fit keeps the cropped piece wholly inside: a square piece in 1280 x 720 would be 1280
      // high, so it becomes 720 x 720.
      G.Overlay = TPoint(w, PreviewRound(double(w) / C.X * C.Y));
      if (G.Overlay.Y > h) G.Overlay = TPoint(PreviewRound(double(h) * C.X / C.Y), h);
    }
  }
  return G;
}

QString PreviewClipFilterOption(const TCropInfo& Crop, bool HFlip, bool VFlip, int32_t Angle, TPoint Frame) {
  QString f;
  const auto add = [&f](const QString& Element) {
    if (!f.isEmpty()) f += QStringLiteral(", ");
    f += Element;
  };
  // The crop must come first, since its numbers refer to the picture before any flip or turn.
  if (Crop.FApply) add(QStringLiteral("crop=%1:%2:%3:%4").arg(Crop.W).arg(Crop.H).arg(Crop.X).arg(Crop.Y));
  if (HFlip) add(QStringLiteral("hflip"));
  if (VFlip) add(QStringLiteral("vflip"));
  const int32_t a = QuarterAngle(Angle);
  // The rotate elements end with their own comma because the scale element is joined on without
  // one; the last branch adds that comma for a crop or flip. A quarter turn also exchanges the
  // output sides, as rotate otherwise keeps the input size and would cut the picture.
  if (a == -90)
    add(QStringLiteral("rotate=-PI/2:ow=ih:oh=iw,"));
  else if (a == 90)
    add(QStringLiteral("rotate=PI/2:ow=ih:oh=iw,"));
  else if (a == 180)
    add(QStringLiteral("rotate=PI,"));
  else if (!f.isEmpty())
    f += QStringLiteral(", ");
  QString option = QStringLiteral(" -vf \"") + f + QStringLiteral(" scale=%1:%2").arg(Frame.X).arg(Frame.Y);
  if (Crop.FApply) option += QStringLiteral(", setdar=dar=%1/%2").arg(Frame.X).arg(Frame.Y);
  return option + QLatin1Char('"');
}

int32_t PreviewClipProgress(int64_t CurrentUs, int64_t TotalUs, bool VideoFile, int64_t DurationMs) {
  double whole = 15000000.0;
  // DurationMs is in milliseconds, the other times in microseconds. With a total of 10 s and a
  // clip of 4000 ms, 1 s encoded counts as 25 percent.
  if (TotalUs > 0) whole = VideoFile && DurationMs > 0 ? double(std::min(DurationMs * 1000, TotalUs)) : double(TotalUs);
  return std::clamp(PreviewRound(double(std::max<int64_t>(CurrentUs, 0)) / whole * 100.0), 0, 100);
}

QString PreviewClipFileName(const QString& Folder) {
  return Folder + QUuid::createUuid().toString(QUuid::WithoutBraces).replace(QLatin1Char('-'), QLatin1Char('_')) +
         QStringLiteral(".mkv");
}

void PreviewClipComposeFrame(TBitmap32& T, const TPreviewClipInput& In, const TPreviewClipGeometry& G,
                             TVideoEffectsManager* Chain, const TBitmap32* Layers, TBitmap32& B) {
  const TPoint F = G.Frame;
  if (F.X <= 0 || F.Y <= 0 || T.Empty()) return;
  // B is resized when its size differs, so one bitmap can serve for all frames.
  if (B.Width() != F.X || B.Height() != F.Y) B.SetSize(F.X, F.Y);
  const bool turned = PreviewClipTurned(In.Angle);
  const bool crop = In.Crop.FApply && In.Crop.W > 0 && In.Crop.H > 0;
  if (crop) {
    TPoint c = Exchanged(TPoint(In.Crop.W, In.Crop.H), turned);
    if (In.Tp == 0) c = TPoint(F.X, PreviewRound(double(F.X) / c.X * c.Y));
    if (c.X > 0 && c.Y > 0) ResizeBitmap32(&T, c.X, c.Y, false);
  } else if (turned && G.Size.X > 0) {
    // G.Size is the size before the turn, so its sides are exchanged here: 1920 x 1080 in a frame
    // 720 high gives a width of 405.
    const int32_t w = PreviewRound(double(T.Height()) * G.Size.Y / G.Size.X);
    if (w > 0) ResizeBitmap32(&T, w, T.Height(), false);
  }
  TPoint O;
  if ((In.Tp == 1 && crop) || In.Tp == 0) {
    O = TPoint(PreviewRound((F.X - T.Width()) / 2.0), PreviewRound((F.Y - T.Height()) / 2.0));
  } else if (In.Tp == 2) {
    int32_t w = 0, h = 0;
    double kx = 1, ky = 1;
    FitInto(G.PLXSize, F, w, h, kx, ky);
    // The fitted project frame is centred in F and the clip's offset is scaled with it. If 1920 x
    // 1080 is fitted into 1280 x 720, an X of 300 lands at 200.
    O = TPoint(PreviewRound((F.X - w) / 2.0 + In.X * kx), PreviewRound((F.Y - h) / 2.0 + In.Y * ky));
  }
  // Opaque black goes wherever the picture does not reach, and the previous frame is wiped from a
  // reused B.
  B.Clear(0xFF000000);
  T.SetDrawMode(dmOpaque);
  const bool placed = In.Tp == 0 || In.Tp == 2 || (In.Tp == 1 && crop);
  const TPoint centred(PreviewRound((B.Width() - T.Width()) / 2.0), PreviewRound((B.Height() - T.Height()) / 2.0));
  TRect rect;
  if (crop || !In.VideoFile || !RealDAR(In.DARInfo) || placed) {
    const TPoint at = placed ? O : centred;
    B.Draw(at.X, at.Y, T);
    rect = TRect(at.X, at.Y, at.X + T.Width(), at.Y + T.Height());
  } else {
    const TPoint D = Exchanged(In.DARInfo, turned);
    // The picture is stretched to the clip's display aspect inside the frame. At 720 high, 4:3
    // gives 960 x 720 with x = 160; 21:9 would need 1680, so it becomes 1280 x 549.
    int32_t w2 = PreviewRound(double(T.Height()) * D.X / D.Y), h2 = T.Height();
    if (w2 > B.Width()) {
      w2 = B.Width();
      h2 = PreviewRound(double(B.Width()) / D.X * D.Y);
    }
    if (h2 > B.Height()) {
      h2 = B.Height();
      w2 = PreviewRound(double(B.Height()) / D.Y * D.X);
    }
    const int32_t x = PreviewRound((B.Width() - w2) / 2.0), y = PreviewRound((B.Height() - h2) / 2.0);
    rect = TRect(x, y, x + w2, y + h2);
    B.Draw(rect, T.BoundsRect(), T);
  }
  if (Chain) {
    // A filling picture can start at negative coordinates, so the rectangle is cut to the bitmap
    // before the chain gets it. It must be set before OnOutputPaint.
    const TRect inside(std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, B.Width()),
                       std::min(rect.Bottom, B.Height()));
    Chain->SetEffectRect(inside);
    Chain->OnOutputPaint(B, true);
  }
  if (Layers && !Layers->Empty()) {
    // Layers is const and its draw mode has to change, hence the copy. Drawn after the chain, the
    // layers stay free of its effects.
    TBitmap32 over;
    over.Assign(*Layers);
    over.SetDrawMode(dmBlend);
    B.Draw(0, 0, over);
  }
}

TPreviewPhotoStill PreviewClipPhotoStill(TBitmap32& T, const TPreviewClipInput& In, TPoint VideoSize,
                                         bool UseBackground, TColor32 Background, TPreviewStaticPaint Static,
                                         void* StaticData, TBitmap32& Out) {
  TPreviewPhotoStill R;
  Out.SetSize(0, 0);
  if (T.Empty()) return R;
  const TPoint O(T.Width(), T.Height());
  TPoint Z = O;
  if (In.Crop.FApply && In.Crop.W > 0 && In.Crop.H > 0) {
    const TPoint Ratio = In.Ratio.X > 0 && In.Ratio.Y > 0 ? In.Ratio : Z;
    if (T.Height() > 2160) {
      LimitFrameSize(Z, false, 0, 0, true);
      ResizeBitmap32(&T, PreviewRound(double(T.Height()) / Ratio.Y * Ratio.X), T.Height(), true);
    }
    // The piece inside the picture: a record beyond it is cut to it.
    const TRect Piece(std::max(In.Crop.X, 0), std::max(In.Crop.Y, 0), std::min(In.Crop.X + In.Crop.W, T.Width()),
                      std::min(In.Crop.Y + In.Crop.H, T.Height()));
    // A crop lying wholly outside the picture leaves T uncut.
    if (Piece.Right > Piece.Left && Piece.Bottom > Piece.Top) {
      TBitmap32 Cut(Piece.Width(), Piece.Height());
      Cut.Clear(0);
      T.SetDrawMode(dmOpaque);
      Cut.Draw(0, 0, Piece, T);
      T.Assign(Cut);
    }
  }
  // Painted after the cut and before the placing, so this part of the chain touches the picture
  // and not the background around it.
  if (Static) Static(T, StaticData);
  TRect Rect = T.BoundsRect();
  TBitmap32 K(O.X, O.Y);
  // Called in each branch once K has its final size there. The background's own alpha is replaced
  // by full opacity.
  const auto PaintBackground = [&] { K.Clear(UseBackground ? (0xFF000000 | (Background & 0xFFFFFF)) : 0); };
  T.SetDrawMode(dmBlend);
  if (In.Tp == 0) {
    PaintBackground();
    // Covers the canvas: a 3000 x 1000 piece on 4000 x 3000 would be 1333 high, so it becomes 9000
    // x 3000 with x = -2500.
    int32_t w = K.Width(), h = PreviewRound(double(K.Width()) / T.Width() * T.Height());
    if (h < K.Height()) {
      w = PreviewRound(double(K.Height()) * T.Width() / T.Height());
      h = K.Height();
    }
    ResizeBitmap32(&T, w, h, false);
    const int32_t x = PreviewRound((K.Width() - T.Width()) / 2.0), y = PreviewRound((K.Height() - T.Height()) / 2.0);
    K.Draw(x, y, T);
    Rect = TRect(x, y, x + T.Width(), y + T.Height());
  } else if (In.Tp == 2 && In.Width > 0 && In.Height > 0) {
    ResizeBitmap32(&T, In.Width, In.Height, true);
    const TPoint AB = In.Ratio.X >= 1 && In.Ratio.Y >= 1 ? In.Ratio : VideoSize;
    if (AB.X > 0 && AB.Y > 0) Z.Y = PreviewRound(double(Z.X) / AB.X * AB.Y);
    LimitFrameSize(Z, false, 0, 0, true);
    const bool Ratio = In.Ratio.X > 0 && In.Ratio.Y > 0;
    if (Ratio)
      K.SetSize(std::max(PreviewRound(double(Z.Y) / In.Ratio.Y * In.Ratio.X), 1), std::max(Z.Y, 1));
    else
      K.SetSize(std::max(Z.X, 1), std::max(Z.Y, 1));
    PaintBackground();
    K.Draw(In.X, In.Y, T);
    Rect = TRect(In.X, In.Y, In.X + T.Width(), In.Y + T.Height());
    if (Ratio) ResizeBitmap32(&K, O.X, O.Y, true);
  } else {
    PaintBackground();
    // Tests whether T is narrower than the frame. A 1000 x 1000 piece on 1600 x 1200 gives 750,
    // below 1000, so the height decides and it becomes 1200 x 1200. A Tp 2 without a positive
    // width and height ends up here too.
    if (PreviewRound(double(T.Width()) / Z.X * Z.Y) < T.Height())
      ResizeBitmap32(&T, PreviewRound(double(K.Height()) * T.Width() / T.Height()), K.Height(), false);
    else
      ResizeBitmap32(&T, K.Width(), PreviewRound(double(K.Width()) / T.Width() * T.Height()), false);
    Rect = AspectFitRect(K.BoundsRect(), T.Width(), T.Height(), taCenter, taVerticalCenter);
    K.Draw(Rect, T.BoundsRect(), T);
  }
  T.Assign(K);
  ResizeBitmap32(&T, O.X, O.Y, true);
  R.ImageRect = AspectFitRect(TRect(0, 0, O.X, O.Y), T.Width(), T.Height(), taCenter, taVerticalCenter);
  R.Size = TPoint(std::max(Z.X, 1), std::max(Z.Y, 1));
  R.EffectRect = Rect;
  Out.SetSize(R.Size.X, R.Size.Y);
  Out.Clear(0);
  T.SetDrawMode(dmOpaque);
  Out.Draw(R.ImageRect, T.BoundsRect(), T);
  return R;
}
