/*
 * Works out the numbers and pictures that the player needs per frame, without touching the player
 * itself. One half paints a blurred background: BlurBackgroundCanvas sizes the canvas,
 * PaintBlurBackground fills its margins from blurred edge pieces of the frame and then draws the
 * frame on top. The other half describes pan and zoom at a given time: PanZoomProgress turns the
 * time into a share, PanZoomEase bends it, and PanZoomFrameParams uses it to place the view
 * rectangle. Frame times are in microseconds, clip times in milliseconds.
 */
#include "engine/media/PlayerNewFrame.h"

#include <algorithm>
#include <cmath>

#include "engine/effects/GaussianBlur.h"

// Microseconds per frame, rounded down: 30000/1001 gives 33366. An unknown rate counts as 25
// frames a second. The LL constant keeps the product from overflowing 32 bits.
int64_t PlayerNewFrameDuration(int32_t Num, int32_t Den) {
  if (Num <= 0 || Den <= 0) return 40000;
  return 1000000LL * Den / Num;
}

int32_t PlayerNewFramedrop(double Speed) {
  // Written as a negation so that NaN also lands here. Above 1 the value grows with the speed, 2.5
  // giving 25, and the cap of 1e6 keeps the product inside int32_t.
  if (!(Speed >= 1)) return 10;
  return static_cast<int32_t>(std::nearbyint(std::min(Speed, 1e6) * 10));
}

bool PlayerNewDeinterlace(const QString& VideoFilters) { return VideoFilters.contains(QLatin1String(" yadif")); }

namespace {

int32_t PlayerNewRound(double X) { return static_cast<int32_t>(std::nearbyint(X)); }

// Stretches Src's area SrcRect onto a new W × H bitmap with the draft resampler.
void PlayerNewStretch(const TBitmap32& Src, const TRect& SrcRect, TBitmap32& Dst, int32_t W, int32_t H) {
  Dst.SetSize(std::max(1, W), std::max(1, H));
  thread_local TBitmap32 Piece;  // scratch, reused from frame to frame
  Piece.SetSize(std::max(1, SrcRect.Width()), std::max(1, SrcRect.Height()));
  Piece.Draw(0, 0, SrcRect, Src);
  Piece.SetResampler(TResampler(TResamplerClass::TDraftResampler));
  Dst.Draw(Dst.BoundsRect(), Piece.BoundsRect(), Piece);
}

void PlayerNewTranspose(const TBitmap32& Src, TBitmap32& Dst) {
  Dst.SetSize(Src.Height(), Src.Width());
  for (int32_t y = 0; y < Src.Height(); ++y) {
    const TColor32* Row = Src.ScanLine(y);
    for (int32_t x = 0; x < Src.Width(); ++x) Dst.ScanLine(x)[y] = Row[x];
  }
}

// Draws T's area SrcRect at (X, Y) of Dst: blending by T's alpha over what is there, or as a plain
// copy of its pixels.
void PlayerNewBlendOver(TBitmap32& Dst, const TBitmap32& T, const TRect& SrcRect, int32_t X, int32_t Y, bool Blend) {
  for (int32_t y = SrcRect.Top; y < SrcRect.Bottom; ++y) {
    const int32_t DY = Y + y - SrcRect.Top;
    if (DY < 0 || DY >= Dst.Height() || y < 0 || y >= T.Height()) continue;
    const TColor32* In = T.ScanLine(y);
    TColor32* Out = Dst.ScanLine(DY);
    for (int32_t x = SrcRect.Left; x < SrcRect.Right; ++x) {
      const int32_t DX = X + x - SrcRect.Left;
      if (DX < 0 || DX >= Dst.Width() || x < 0 || x >= T.Width()) continue;
      if (!Blend) {
        Out[DX] = In[x];
        continue;
      }
      const TColor32 S = In[x], D = Out[DX];
      const uint32_t A = S >> 24;
      uint32_t R = 0xFF000000u;
      for (int Shift : {0, 8, 16}) {
        const uint32_t Sc = (S >> Shift) & 0xFF, Dc = (D >> Shift) & 0xFF;
        // Rounded mix of the two colours: 200 at alpha 128 over 100 gives (25600 + 12700 + 127) /
        // 255 = 150. The result is always opaque.
        R |= ((Sc * A + Dc * (255 - A) + 127) / 255) << Shift;
      }
      Out[DX] = R;
    }
  }
}

// Fills the two margins of Dst beside the frame S, which sits d pixels in: left and right, or top and
// bottom when Vertical. The top and bottom margins are worked out as the side margins of the
// transposed pictures, transposing only the strips involved. Scratch pictures are kept per thread.
void PlayerNewSideMargins(const TBitmap32& S, TBitmap32& Dst, const TBlurInfo& B, int32_t dx, bool Vertical,
                          bool Blend) {
  // For top and bottom margins width and height change places, so the code below can treat both
  // cases as left and right.
  const int32_t W = Vertical ? S.Height() : S.Width(), H = Vertical ? S.Width() : S.Height();
  const int32_t TH = Vertical ? Dst.Width() : Dst.Height();
  const double BS = B.BlurScale > 0 && std::isfinite(B.BlurScale) ? B.BlurScale : 1.0;
  thread_local TBitmap32 Strip, Turned, T, Sized;
  for (int Side = 0; Side < 2; ++Side) {
    const bool Left = Side == 0;
    int32_t PW, PH;
    // Chooses how much of the frame's edge feeds a margin. A narrow margin takes a strip of its
    // own width at full height. A wide one takes at most half the frame and lowers the height to
    // keep the margin's shape: W 608, H 1080, dx 656 and scale 1 give 304 × 500.
    if (dx <= W / 2) {
      PW = dx;
      PH = H;
    } else if (dx <= static_cast<int32_t>(W * BS / 2)) {
      PW = PlayerNewRound(dx / BS);
      PH = PlayerNewRound(TH / BS);
    } else {
      PW = PlayerNewRound(W / 2.0 / BS);
      PH = PlayerNewRound(TH / BS * W / 2.0 / dx);
    }
    PW = std::clamp(PW, 1, W);
    PH = std::clamp(PH, 1, H);
    const int32_t Top = (H - PH) / 2;
    const TRect Piece = Left ? TRect(0, Top, PW, Top + PH) : TRect(W - PW, Top, W, Top + PH);
    // The piece is brought to a height of 300 before blurring, so the radius has the same relative
    // effect at any resolution and the cost stays low. A 304 × 500 piece becomes 182 × 300.
    const int32_t StripW = std::max(1, static_cast<int32_t>(300.0 / PH * PW));
    if (Vertical) {
      const TRect P(Piece.Top, Piece.Left, Piece.Bottom, Piece.Right);
      Strip.SetSize(P.Width(), P.Height());
      Strip.Draw(0, 0, P, S);
      PlayerNewTranspose(Strip, Turned);
      PlayerNewStretch(Turned, Turned.BoundsRect(), T, StripW, 300);
    } else {
      PlayerNewStretch(S, Piece, T, StripW, 300);
    }
    GaussianBlurBitmap32(T, B.BlurRadius);
    // Set after the blur, as the alpha that PlayerNewBlendOver mixes by. In a plain copy it has no
    // effect, since PaintBlurBackground makes the canvas opaque at the end.
    for (int32_t i = 0; i < T.Width() * T.Height(); ++i)
      T.Bits()[i] = (T.Bits()[i] & 0x00FFFFFFu) | uint32_t(B.BlurTransparent) << 24;
    if (B.BlurFlip) T.FlipHorz();
    TRect From;
    if (BS == 1) {
      PlayerNewStretch(T, T.BoundsRect(), Sized, dx, TH);
      From = Sized.BoundsRect();
    } else {
      PlayerNewStretch(T, T.BoundsRect(), Sized, PlayerNewRound(dx * BS), PlayerNewRound(TH * BS));
      // With a scale the strip is larger than the margin, and a window is cut from it at the outer
      // edge and mid-height. For scale 1.5, dx 200 and TH 1080 the strip is 300 × 1620, and the
      // right margin starts at (100, 270).
      const int32_t SX = Left ? 0 : std::max(0, Sized.Width() - dx);
      const int32_t SY = std::max(0, (Sized.Height() - TH) / 2);
      From = TRect(SX, SY, SX + dx, SY + TH);
    }
    const int32_t At = Left ? 0 : dx + W;
    if (Vertical) {
      PlayerNewTranspose(Sized, Turned);
      PlayerNewBlendOver(Dst, Turned, TRect(From.Top, From.Left, From.Bottom, From.Right), 0, At, Blend);
    } else {
      PlayerNewBlendOver(Dst, Sized, From, At, 0, Blend);
    }
  }
}

}  // namespace

// Smallest canvas of the wanted ratio that holds the frame, keeping one of its sides: 1920 × 1080
// at 1:1 gives 1920 × 1920. On false TW and TH are left untouched.
bool BlurBackgroundCanvas(int32_t W, int32_t H, const TPoint& OutRatio, int32_t& TW, int32_t& TH) {
  if (OutRatio.X < 1 || OutRatio.Y < 1 || W <= 0 || H <= 0) return false;
  TW = PlayerNewRound(double(H) / OutRatio.Y * OutRatio.X);
  TH = H;
  if (TW < W) {
    TW = W;
    TH = PlayerNewRound(double(W) / OutRatio.X * OutRatio.Y);
  }
  TW = std::max(TW, W);
  TH = std::max(TH, H);
  return true;
}

bool PaintBlurBackground(const TBitmap32& S, TBitmap32& Dst, const TBlurInfo& B, int32_t PositionTp, bool BlendStrips) {
  int32_t TW = 0, TH = 0;
  const int32_t W = S.Width(), H = S.Height();
  if (!BlurBackgroundCanvas(W, H, B.OutRatio, TW, TH)) return false;
  Dst.SetSize(TW, TH);
  // Opaque black is what the strips blend over, and what stays visible in the margins when no blur
  // is painted.
  Dst.Clear(0xFF000000u);
  const int32_t dx = (TW - W) / 2, dy = (TH - H) / 2;
  if (B.UseBackgroundBlur && (dx > 0 || dy > 0) && PositionTp == 1) {
    if (dx > 0)
      PlayerNewSideMargins(S, Dst, B, dx, false, BlendStrips);
    else
      PlayerNewSideMargins(S, Dst, B, dy, true, BlendStrips);
  }
  Dst.Draw(dx, dy, S);
  for (int32_t i = 0; i < TW * TH; ++i) Dst.Bits()[i] |= 0xFF000000u;
  return true;
}

// Share of the motion done at APTS, from 0 to 1. A negative start or duration means the motion
// spans the whole cut. Start 2000 and duration 4000 at APTS 3000000 give 0.25; a length of zero
// jumps from 0 to 1 at the start.
float PanZoomProgress(const TVideoItem& V, int64_t APTS) {
  const TPanZoomInfo& P = V.PanZoomInfo;
  int64_t Start, Length;
  if (P.TimeBgn < 0 || P.Duration < 0) {
    Start = V.CutBegin;
    Length = V.PlayingDuration();
  } else {
    Start = P.TimeBgn;
    Length = P.Duration;
  }
  const double From = double(Start) * 1000;
  if (Length <= 0) return APTS >= From ? 1.f : 0.f;
  const double t = (double(APTS) - From) / (double(Length) * 1000);
  return static_cast<float>(std::clamp(t, 0.0, 1.0));
}

float PanZoomEase(TMotionType Motion, float t) {
  switch (Motion) {
    case mtSineInOut: return EaseSineInOut(t);
    case mtBounceOut: return EaseBounceOut(t, 1.3f);
    case mtBounceInOut: return EaseBounceInOut(t, 1.3f);
    case mtCubicIn: return EaseCubicIn(t);
    case mtCubicOut: return EaseCubicOut(t);
    case mtLinear: break;
  }
  return t;
}

namespace {

// Non-finite or empty rectangles are refused because their width and height are used as factors
// and divisors for the output size.
bool PanZoomRectUsable(const TFloatRect& R) {
  return std::isfinite(R.Left) && std::isfinite(R.Top) && std::isfinite(R.Right) && std::isfinite(R.Bottom) &&
         FloatRectWidth(R) > 0 && FloatRectHeight(R) > 0;
}

// Mirrors within the 0 to 1 range and keeps Left below Right: 0.1 to 0.4 becomes 0.6 to 0.9. Right
// is computed from the new Left, so the order of the lines matters.
void PanZoomMirrorX(TFloatRect& R) {
  const float w = FloatRectWidth(R);
  R.Left = 1 - (w + R.Left);
  R.Right = R.Left + w;
}

void PanZoomMirrorY(TFloatRect& R) {
  const float h = FloatRectHeight(R);
  R.Top = 1 - (h + R.Top);
  R.Bottom = R.Top + h;
}

}  // namespace

bool PanZoomFrameParams(const TVideoItem& V, int32_t FrameW, int32_t FrameH, int64_t APTS, TPanZoomFrame& Out) {
  TFloatRect Bgn = V.PanZoomInfo.RectBgn, End = V.PanZoomInfo.RectEnd;
  if (FrameW <= 0 || FrameH <= 0 || !PanZoomRectUsable(Bgn) || !PanZoomRectUsable(End)) return false;
  bool HFlip = false, VFlip = false;
  int32_t Angle = V.GetAngleRotateAndFlips(HFlip, VFlip);
  Angle = ((Angle % 360) + 360) % 360;  // -90 counts as 270
  const bool Upright = Angle == 0 || Angle == 180;
  // The rectangles are applied to the frame before it is turned. At 90 or 270 degrees a horizontal
  // flip therefore acts on the frame's vertical axis, and a vertical flip on its horizontal one.
  if ((HFlip && Upright) || (VFlip && !Upright)) {
    PanZoomMirrorX(Bgn);
    PanZoomMirrorX(End);
  }
  if ((VFlip && Upright) || (HFlip && !Upright)) {
    PanZoomMirrorY(Bgn);
    PanZoomMirrorY(End);
  }
  // A display size term that is missing takes the frame's own.
  const double VX = std::isfinite(V.VideoSize.X) && V.VideoSize.X > 0 ? V.VideoSize.X : FrameW;
  const double VY = std::isfinite(V.VideoSize.Y) && V.VideoSize.Y > 0 ? V.VideoSize.Y : FrameH;
  // Width that gives the start rectangle its displayed shape at the frame's height: half of 1920 ×
  // 1080 both ways at FrameH 1080 gives 1080 / 540 * 960 = 1920. Only Bgn counts, so the output
  // size does not change during the motion.
  Out.OW = std::max(1, PlayerNewRound(FrameH / (VY * FloatRectHeight(Bgn)) * (VX * FloatRectWidth(Bgn))));
  Out.OH = FrameH;
  // Frame width with square pixels. For a clip turned by a quarter the display size is already
  // swapped, so its terms change places: 1080 × 1920 at FrameH 1080 gives 1920.
  Out.DW = std::max(1, Upright ? PlayerNewRound(FrameH / VY * VX) : PlayerNewRound(FrameH / VX * VY));
  const float e = PanZoomEase(V.PanZoomInfo.TpMotion, PanZoomProgress(V, APTS));
  Out.Rect = TFloatRect(Bgn.Left + (End.Left - Bgn.Left) * e, Bgn.Top + (End.Top - Bgn.Top) * e,
                        Bgn.Right + (End.Right - Bgn.Right) * e, Bgn.Bottom + (End.Bottom - Bgn.Bottom) * e);
  Out.Angle = Angle;
  Out.HFlip = HFlip;
  Out.VFlip = VFlip;
  return true;
}
