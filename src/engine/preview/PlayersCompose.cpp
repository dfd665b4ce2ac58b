// TPlayerContext: the composition of a ring frame at the preview's frame size and the transition
// mask of the slot's item.
#include <QFileInfo>

#include "engine/effects/GaussianBlur.h"
#include "engine/effects/ClipCorrection.h"
#include "engine/effects/EffectsManager.h"
#include "engine/preview/Players.h"
#include "engine/preview/PlayersInternal.h"
#include "engine/transitions/MaskTransitions.h"
#include "engine/transitions/TransitionTables.h"
#include "foundation/UtilsBitmap.h"

namespace {

// Turns a decoded ring frame (BmpOrig) into the frame-sized picture the preview shows (BmpEff) and
// keeps the mask picture of the item's transition up to date. FrameApplyEffects works from a copy
// of the slot's item and takes a full path when there is a rotation, an aspect difference, a crop
// or a correction, and a plain path otherwise. Both paths place the picture, paint the effects
// manager's chain on it, resize it and draw it centred over a background colour or blurred bars.
// ComposeDue wraps this so that a frame already marked as processed is not composed again. The
// mask and its style are shared with reading threads under FMaskLock, while the manager's settings
// are guarded by its own lock.
constexpr TColor32 ComposeOpaqueBlack = 0xFF000000u;

// The bars of the blurred background beside or above and below the picture.
enum class TComposeBar : uint8_t { Left, Right, Top, Bottom };

// Copies the part R of Src (clipped to it) into a new bitmap B.
void ComposeCut(const TBitmap32& Src, const TRect& R, TBitmap32& B) {
  // A rectangle with negative width or height gives an empty bitmap instead of a negative size.
  B.SetSize(std::max(0, R.Width()), std::max(0, R.Height()));
  B.Draw(0, 0, R, Src);
}

void ComposeTurn(TBitmap32& W, int32_t Angle) {
  // The remainder of a negative number is negative in C++, hence the second step: -90 gives -90,
  // then 270, and turns like 270. An angle that is no multiple of 90 leaves the picture as it is.
  switch (((Angle % 360) + 360) % 360) {
    case 90: W.Rotate90(); break;
    case 180: W.Rotate180(); break;
    case 270: W.Rotate270(); break;
    default: break;
  }
}

// Placement by the item's kind of placement: the picture fills the frame (0) or sits in its free
// rectangle (2) on a frame-sized picture of transparent black; fit (1) leaves it alone.
void ComposePlace(TBitmap32& W, const TPositionInfo& Pos, int32_t FW, int32_t FH) {
  if (W.Empty() || (Pos.Tp != 0 && Pos.Tp != 2)) return;
  TBitmap32 Copy;
  Copy.Assign(W);
  // Opaque drawing copies the pixels with their alpha; blending them onto the cleared picture
  // below would alter half-transparent ones.
  Copy.SetDrawMode(dmOpaque);
  int32_t X = 0, Y = 0;
  // Filling means covering the frame and letting the excess fall outside. The width is matched
  // first, then the height if the result is too low. In a 1280 x 720 frame a 2000 x 500 picture
  // would be 320 high, so 2880 x 720 is asked for and X becomes -800.
  if (Pos.Tp == 0) {
    int32_t w = FW, h = PlayersRound(double(FW) / W.Width() * W.Height());
    if (h < FH) {
      h = FH;
      w = PlayersRound(double(FH) * W.Width() / W.Height());
    }
    if (w < 1 || h < 1) return;
    ResizeBitmap32(&Copy, w, h, true);
    X = PlayersRound((FW - Copy.Width()) / 2.0);
    Y = PlayersRound((FH - Copy.Height()) / 2.0);
  } else {
    // A free rectangle without area leaves Copy empty, and the result is a frame-sized picture of
    // nothing but transparent pixels.
    if (Pos.Width < 1 || Pos.Height < 1) {
      Copy.SetSize(0, 0);
    } else {
      ResizeBitmap32(&Copy, Pos.Width, Pos.Height, true);
    }
    X = Pos.X;
    Y = Pos.Y;
  }
  W.SetSize(FW, FH);
  W.Clear(0);
  if (!Copy.Empty()) W.Draw(X, Y, Copy);
}

// The blurred bars: dx > 0 the left and right ones, else dy > 0 the top and bottom ones.
void ComposeBlurBars(TBitmap32& Eff, const TBitmap32& W, int32_t dx, int32_t dy, int32_t FW, int32_t FH,
                     const TBlurInfo& Blur, bool FullPath) {
  // When there is room on both axes the side bars win and no top or bottom bar is drawn.
  const bool Side = dx > 0;
  if (!Side && dy <= 0) return;
  // From here on t is the thickness of a bar and L the extent of the picture in the same
  // direction.
  const int32_t t = Side ? dx : dy;
  const int32_t L = Side ? W.Width() : W.Height();
  if (t < 1 || L < 1) return;
  const double S = std::isfinite(Blur.BlurScale) && Blur.BlurScale > 0 ? Blur.BlurScale : 1.0;
  const int32_t T = PlayersTrunc(L * S / 2);
  const int32_t Half = L / 2;
  // Three ways to take the source piece, by bar thickness. With L = 600 and t = 340, Half is 300,
  // so CaseA fails. At S = 1.5 T is 450 and CaseB1 holds; at S = 1.0 T equals Half, so CaseB1
  // cannot hold and the last way is used.
  const bool CaseA = t <= Half, CaseB1 = !CaseA && t <= T;
  const TComposeBar Bars[2] = {Side ? TComposeBar::Left : TComposeBar::Top, Side ? TComposeBar::Right : TComposeBar::Bottom};
  for (const TComposeBar Bar : Bars) {
    TBitmap32 Buf;
    Buf.SetResampler(TResampler(TResamplerClass::TDraftResampler));
    const bool Across = Bar == TComposeBar::Left || Bar == TComposeBar::Right;
    if (CaseA) {
      // A thin bar takes the strip of its own thickness from the picture's edge on its side and
      // stretches it into the buffer.
      TRect Strip;
      TPoint Size;
      switch (Bar) {
        case TComposeBar::Left: Strip = TRect(0, 0, t, W.Height()); Size = TPoint(t, FH); break;
        case TComposeBar::Right: Strip = TRect(W.Width() - t, 0, W.Width(), W.Height()); Size = TPoint(t, W.Height()); break;
        case TComposeBar::Top: Strip = TRect(0, 0, W.Width(), t); Size = TPoint(FW, t); break;
        case TComposeBar::Bottom: Strip = TRect(0, W.Height() - t, W.Width(), W.Height()); Size = TPoint(W.Width(), t); break;
      }
      if (Size.X < 1 || Size.Y < 1) continue;
      Buf.SetSize(Size.X, Size.Y);
      TBitmap32 Src;
      ComposeCut(W, Strip, Src);
      Src.SetResampler(TResampler(TResamplerClass::TDraftResampler));
      Buf.Draw(Buf.BoundsRect(), Src.BoundsRect(), Src);
    } else {
      TPoint Size;
      // Here a piece reduced by S is taken: with t = 340, S = 1.5 and a frame 720 high the left
      // one is 227 x 480.
      if (CaseB1) {
        switch (Bar) {
          case TComposeBar::Left: Size = TPoint(PlayersRound(t / S), PlayersRound(FH / S)); break;
          case TComposeBar::Right: Size = TPoint(PlayersRound(L / S / 2), PlayersRound(FH / S)); break;
          case TComposeBar::Top: Size = TPoint(PlayersRound(FW / S), PlayersRound(t / S)); break;
          case TComposeBar::Bottom: Size = TPoint(PlayersRound(FW / S), PlayersRound(L / S / 2)); break;
        }
      } else if (Across) {
        // The bar is thicker than what half the picture can give, so the piece is reduced in both
        // directions and keeps the bar's proportions. L = 600, t = 340, FH = 720 and S = 1 give
        // 300 x 635, the shape of 340 x 720.
        Size = TPoint(PlayersRound(L / 2.0 / S), PlayersRound(FH / S * L / 2.0 / t));
      } else {
        Size = TPoint(PlayersRound(FW / S * FH / 2.0 / t), PlayersRound(FH / 2.0 / S));
      }
      if (Size.X < 1 || Size.Y < 1) continue;
      // The piece of the buffer's size against the picture's edge on the bar's side, centred along it.
      TPoint At;
      switch (Bar) {
        case TComposeBar::Left: At = TPoint(0, (W.Height() - Size.Y) / 2); break;
        case TComposeBar::Right: At = TPoint(W.Width() - Size.X, (W.Height() - Size.Y) / 2); break;
        case TComposeBar::Top: At = TPoint((W.Width() - Size.X) / 2, 0); break;
        case TComposeBar::Bottom: At = TPoint((W.Width() - Size.X) / 2, W.Height() - Size.Y); break;
      }
      Buf.SetSize(Size.X, Size.Y);
      Buf.Draw(0, 0, TRect(At.X, At.Y, At.X + Size.X, At.Y + Size.Y), W);
    }
    // A buffer 300 high (side bars) or 300 wide, blurred, given the bars' transparency, mirrored.
    if (Across)
      ResizeBitmap32(&Buf, std::max(1, PlayersTrunc(300.0 / Buf.Height() * Buf.Width())), 300, false);
    else
      ResizeBitmap32(&Buf, 300, std::max(1, PlayersTrunc(300.0 / Buf.Width() * Buf.Height())), false);
    // The radius is applied at the fixed buffer size set just above, so the same setting blurs
    // alike at different frame sizes. A side buffer of 340 x 720 is first brought to 141 x 300.
    GaussianBlurBitmap32(Buf, Blur.BlurRadius);
    Buf.ResetAlpha(Blur.BlurTransparent);
    if (Blur.BlurFlip) {
      if (Across)
        Buf.FlipHorz();
      else
        Buf.FlipVert();
    }
    // The buffer now carries the bars' transparency, and opaque drawing writes it into Eff
    // unblended.
    Buf.SetDrawMode(dmOpaque);
    TPoint Corner;
    switch (Bar) {
      case TComposeBar::Left:
      case TComposeBar::Top: Corner = TPoint(0, 0); break;
      case TComposeBar::Right: Corner = TPoint(dx + W.Width(), 0); break;
      case TComposeBar::Bottom: Corner = TPoint(0, dy + W.Height()); break;
    }
    // This also serves an invalid scale, which was replaced by exactly 1.0 above. The buffer is
    // stretched straight to the bar's size.
    if (S == 1.0) {
      if (Across)
        ResizeBitmap32(&Buf, t, FH, t <= T);
      else
        ResizeBitmap32(&Buf, FW, t, t <= T);
      Eff.Draw(Corner.X, Corner.Y, Buf);
    } else if (!Across) {
      // The buffer is enlarged beyond the bar and a bar-sized part is cut from it, centred along
      // the bar and flush with the frame's outer edge. FW = 1280, t = 100 and S = 1.5 give 1920 x
      // 150: X0 is 320, the top bar takes rows 0 to 100 and the bottom one rows 50 to 150.
      ResizeBitmap32(&Buf, PlayersRound(FW * S), PlayersRound(t * S), true);
      const int32_t X0 = (Buf.Width() - FW) / 2;
      const int32_t Y0 = Bar == TComposeBar::Top ? 0 : Buf.Height() - t;
      Eff.Draw(Corner.X, Corner.Y, TRect(X0, Y0, X0 + FW, Y0 + t), Buf);
    } else if (FullPath) {
      ResizeBitmap32(&Buf, t, FH, true);
      const int32_t X0 = Bar == TComposeBar::Left ? 0 : Buf.Width() - t;
      const int32_t Y0 = (Buf.Height() - FH) / 2;
      Eff.Draw(Corner.X, Corner.Y, TRect(X0, Y0, X0 + t, Y0 + FH), Buf);
    } else {
      ResizeBitmap32(&Buf, PlayersRound(t * S), PlayersRound(FH * S), true);
      const int32_t Y0 = (Buf.Height() - FH) / 2;
      if (Bar == TComposeBar::Right) {
        const int32_t X0 = Buf.Width() - t;
        Eff.Draw(Corner.X, Corner.Y, TRect(X0, Y0, X0 + t, Y0 + FH), Buf);
      } else {
        // Stretched over the buffer's own size; the picture drawn next covers what reaches beyond.
        Eff.Draw(TRect(0, 0, Buf.Width(), Buf.Height()), TRect(0, Y0, t, Y0 + FH), Buf);
      }
    }
  }
}

}  // namespace

// Maps a crop from the coordinates of its SrcSize to a picture of W x H pixels. With SrcSize 1920
// x 1080, a crop at 480, 270 of 960 x 540 becomes left 240, top 135, right 720, bottom 405 on a
// 960 x 540 picture. An empty rectangle means there is nothing to cut: bad sizes, or a crop wholly
// outside the picture.
TRect PlayerContextCropRect(const TCropInfo& Crop, int32_t W, int32_t H) {
  if (W <= 0 || H <= 0 || !PlayersPositive(Crop.SrcSize) || Crop.W <= 0 || Crop.H <= 0) return TRect();
  const double kx = double(W) / Crop.SrcSize.X, ky = double(H) / Crop.SrcSize.Y;
  // The edges are summed in 64 bits and clamped afterwards, so a large offset plus a large size
  // cannot overflow.
  const int64_t X = PlayersRound(Crop.X * kx), Y = PlayersRound(Crop.Y * ky);
  const int64_t R = X + PlayersTrunc(Crop.W * kx), B = Y + PlayersTrunc(Crop.H * ky);
  const TRect Clipped(int32_t(std::clamp<int64_t>(X, 0, W)), int32_t(std::clamp<int64_t>(Y, 0, H)),
                      int32_t(std::clamp<int64_t>(R, 0, W)), int32_t(std::clamp<int64_t>(B, 0, H)));
  return Clipped.IsEmpty() ? TRect() : Clipped;
}

// Paints the manager's effects onto W in place. One lock spans the settings and the painting,
// because time and rectangle are state of the manager that another thread could change in between.
// An exception is swallowed and the composition goes on with what W then holds.
void TPlayerContext::ComposeEffects(TBitmap32& W, int64_t PTS) {
  TVideoEffectsManager& M = *FEffectsManager;
  try {
    std::lock_guard<std::recursive_mutex> L(M.CS());
    if (M.IsActive().Empty()) return;
    // The manager's angle is applied by ComposeTurn on the full path, so painting must not turn
    // the picture a second time.
    M.IgnoreRotate = true;
    // A frame without a time leaves the manager at the time it had.
    if (PTS != PlayersNoPTS) M.SetCurrentPTS(PTS);
    M.SetEffectRect(TRect(0, 0, W.Width(), W.Height()));
    M.OnOutputPaint(W, false);
  } catch (...) {
  }
}

// Returns whether the frame counts as composed. Without a decoded picture it stays unmarked and
// can be tried again later. The flag is set after the composition, so an exception leaves the
// frame pending. The caller holds the frame's lock, as the still composer does.
bool TPlayerContext::ComposeDue(TFrameRec& F) {
  if (F.processed.load()) return true;
  if (F.BmpOrig.Empty()) return false;
  PFrameRec Rec = &F;
  FrameApplyEffects(Rec);
  F.processed = true;
  return true;
}

void TPlayerContext::FrameApplyEffects(PFrameRec& FrameRec) {
  if (!FrameRec) return;
  TFrameRec& Fr = *FrameRec;
  const int32_t Index = FIndexVideo.load();
  // It holds the item copy for the whole composition, so the settings read below stay consistent
  // with each other.
  const PPlayerItemCopy It = ItemCopy();
  if (Index < 0 || Index >= ItemCountOfSet() || !It || Fr.BmpOrig.Empty()) return;
  const TThumbnailClipCopy& Item = *It;
  const TPoint Frame = SetFrameSize();
  const int32_t FW = Frame.X, FH = Frame.Y;
  if (FW < 1 || FH < 1) return;
  const bool Video = Item.TypeItem == tiVideo;
  const bool Blur = Item.BlurInfo.UseBackgroundBlur;
  int32_t a;
  {
    std::lock_guard<std::recursive_mutex> L(FEffectsManager->CS());
    a = FEffectsManager->AngleRotate();
  }
  const TPoint DAR = DARInfo();
  // d is the gap between the picture's height and the height its display aspect calls for. A 720 x
  // 576 picture at 16:9 should be 405 high, so d is 171. Below, the value matters just as zero or
  // not zero.
  int32_t d = 0;
  if (!_IsIMG.load() && DAR.X != 0 && DAR.Y != 0 && !Item.PanZoomInfo.Apply)
    d = Fr.BmpOrig.Height() - PlayersRound(double(Fr.BmpOrig.Width()) / DAR.X * DAR.Y);
  // A crop with no source size or no area is no crop.
  const bool Crop = Item.CropInfo.FApply && PlayersPositive(Item.CropInfo.SrcSize) && Item.CropInfo.W > 0 &&
                    Item.CropInfo.H > 0;
  const bool Correction = Video && !Item.EffectsQtData.isEmpty();
  const TColor32 Blank =
      Item.UseBackgroundColor && (Item.TypeItem == tiVideo || Item.TypeItem == tiPhoto) ? Color32(Item.BackgroundColor)
                                                                                        : ComposeOpaqueBlack;
  TBitmap32 W;
  W.SetDrawMode(dmOpaque);
  TBitmap32& Eff = Fr.BmpEff;
  Eff.SetDrawMode(dmOpaque);
  if (a != 0 || d != 0 || Crop || Correction) {
    // The full path.
    W.Assign(Fr.BmpOrig);
    W.SetDrawMode(dmOpaque);
    if (Correction) {
      try {
        std::lock_guard<std::recursive_mutex> L(FEffectsQt->CS());
        // The clearing calls, Prepare and OnPaint run under one lock so that they act as a unit on
        // the shared object. The correction comes before the crop and therefore sees the whole
        // picture.
        FEffectsQt->AvrBrightClear();
        FEffectsQt->BlurBitmapDelete();
        FEffectsQt->Prepare(W);
        FEffectsQt->OnPaint(W);
      } catch (...) {
      }
    }
    // The crop is rescaled in this local copy; the item's own crop stays unchanged.
    TCropInfo c = Item.CropInfo;
    if (Crop) {
      // The crop is cut at a reference size of at most 1280 x 720.
      const TPoint S0 = Item.CropInfo.SrcSize;
      if ((S0.X > 1280 || S0.Y > 720) && !Blur) {
        TPoint S = S0;
        // Both limits are computed from S0, so rounding does not add up. 3840 x 1600 first becomes
        // 1728 x 720, then 1280 x 533. The crop's position and size follow with the same factors.
        if (S.Y > 720) S = TPoint(PlayersRound(720.0 / S0.Y * S0.X), 720);
        if (S.X > 1280) S = TPoint(1280, PlayersRound(1280.0 / S0.X * S0.Y));
        if (PlayersPositive(S)) {
          c.SrcSize = S;
          c.X = PlayersRound(c.X * double(S.X) / S0.X);
          c.W = PlayersRound(c.W * double(S.X) / S0.X);
          c.Y = PlayersRound(c.Y * double(S.Y) / S0.Y);
          c.H = PlayersRound(c.H * double(S.Y) / S0.Y);
        }
      }
    } else if (Video && !Item.PanZoomInfo.Apply && !Blur) {
      const TPoint DU = Item.DARUserInfo, DI = Item.DARInfo;
      // An aspect set by the user goes before the one stored for the file. The height is kept and
      // the width follows: 720 x 576 at 16:9 becomes 1024 x 576.
      const TPoint& R = DU.X != 0 && DU.Y != 0 ? DU : DI;
      if (R.X != 0 && R.Y != 0) {
        const int32_t NW = PlayersRound(double(W.Height()) / R.Y * R.X);
        if (NW >= 1) ResizeBitmap32(&W, NW, W.Height(), false);
      }
    }
    if (d != 0 && Crop && !Blur && PlayersPositive(c.SrcSize)) {
      // Before the cut the picture is given the proportions of the crop's source size, fitted into
      // the frame. For a 1280 x 720 frame, 1280 x 533 fits by width, while 960 x 720 would be 960
      // high and is fitted by height instead.
      const int32_t h = PlayersRound(double(FW) / c.SrcSize.X * c.SrcSize.Y);
      if (h < FH && h >= 1)
        ResizeBitmap32(&W, FW, h, false);
      else if (h >= FH)
        ResizeBitmap32(&W, std::max(1, PlayersRound(double(FH) / c.SrcSize.Y * c.SrcSize.X)), FH, false);
    }
    // Over a blurred background the crop is cut for a video alone. An empty rectangle leaves the
    // picture whole.
    if (Crop && (!Blur || Video)) {
      const TRect R = PlayerContextCropRect(c, W.Width(), W.Height());
      if (!R.IsEmpty()) {
        TBitmap32 Cut;
        ComposeCut(W, R, Cut);
        W.AssignTaking(Cut);
        W.SetDrawMode(dmOpaque);
      }
    }
    // The order matters: the crop is given in coordinates of the unturned picture, so it is cut
    // first, and placement needs the width and height that result from the turn.
    ComposeTurn(W, a);
    ComposePlace(W, Item.PositionInfo, FW, FH);
    // Effects are painted at the smaller size. For a 720-high frame a 480-high picture is painted
    // and then enlarged, a 1080-high one is reduced first.
    if (W.Height() < FH) {
      ComposeEffects(W, Fr.PTS.load());
      ResizeBitmap32(&W, FW, FH, true);
    } else {
      ResizeBitmap32(&W, FW, FH, true);
      ComposeEffects(W, Fr.PTS.load());
    }
    W.SetDrawMode(dmOpaque);
    if (Eff.Width() != FW || Eff.Height() != FH) Eff.SetSize(FW, FH, false);
    if (W.Width() == FW && W.Height() == FH && !Blur) {
      Eff.Assign(W);
    } else {
      Eff.Clear(Blank);
      const int32_t dx = (FW - W.Width()) / 2, dy = (FH - W.Height()) / 2;
      // The bars go in after the background and before the picture, which covers their inner
      // edges. They belong to the fit placement; the other two kinds already give a frame-sized
      // picture.
      if (Video && Blur && (dx > 0 || dy > 0) && Item.PositionInfo.Tp == 1)
        ComposeBlurBars(Eff, W, dx, dy, FW, FH, Item.BlurInfo, true);
      Eff.Draw(dx, dy, W);
    }
  } else {
    // The plain path.
    W.Assign(Fr.BmpOrig);
    W.SetDrawMode(dmOpaque);
    if (!Item.PanZoomInfo.Apply) ComposePlace(W, Item.PositionInfo, FW, FH);
    const TPoint DU = Item.DARUserInfo;
    if (Video && DU.X != 0 && DU.Y != 0) {
      const int32_t NW = PlayersRound(double(W.Height()) / DU.Y * DU.X);
      if (NW >= 1) ResizeBitmap32(&W, NW, W.Height(), false);
    }
    ComposeEffects(W, Fr.PTS.load());
    ResizeBitmap32(&W, FW, FH, true);
    W.SetDrawMode(dmOpaque);
    const int32_t dx = (FW - W.Width()) / 2, dy = (FH - W.Height()) / 2;
    if (Eff.Width() != FW || Eff.Height() != FH) Eff.SetSize(FW, FH, false);
    // A video served by the image player, or a photo by another player, takes no background colour.
    const bool Served = (Item.TypeItem == tiVideo && !_IsIMG.load()) || (Item.TypeItem == tiPhoto && _IsIMG.load());
    Eff.Clear(Served && Item.UseBackgroundColor ? Color32(Item.BackgroundColor) : ComposeOpaqueBlack);
    // On this path the bars are composed just while the player is paused; otherwise the background
    // colour stays beside the picture.
    TPlayerCustom* P = FPlayer();
    if (P && P->Paused() && Video && Blur && (dx > 0 || dy > 0) && Item.PositionInfo.Tp == 1)
      ComposeBlurBars(Eff, W, dx, dy, FW, FH, Item.BlurInfo, false);
    Eff.Draw(dx, dy, W);
  }
  UpdateTransitionMask();
}

// ---- The transition mask ----

std::shared_ptr<const QImage> TPlayerContext::TransitionMask() const {
  // The returned pointer shares ownership, so a reader keeps its image even if a rebuild replaces
  // the stored one right after the lock is released.
  std::lock_guard<std::mutex> L(FMaskLock);
  return FTransitionData.TransitionMask;
}

int32_t TPlayerContext::TransitionIndex() const {
  std::lock_guard<std::mutex> L(FMaskLock);
  return FTransitionData.TransitionIndex;
}

void TPlayerContext::UpdateTransitionMask() {
  const PPlayerItemCopy It = ItemCopy();
  if (!It) return;
  const int32_t Style = TransitionStyleOf(It->Transition.Index);
  // Styles below this number build no mask here and leave the stored one untouched.
  if (Style < 181) return;
  const TPoint Frame = SetFrameSize();
  if (Frame.X < 1 || Frame.Y < 1) return;
  // Rounds the width up to a multiple of four: 1278 becomes 1280, and 1280 stays 1280.
  const int32_t MaskWidth = (Frame.X + 3) / 4 * 4;
  {
    // The lock must end with this block, because BuildTransitionMask takes the same non-recursive
    // mutex.
    std::lock_guard<std::mutex> L(FMaskLock);
    const auto& Mask = FTransitionData.TransitionMask;
    if (FTransitionData.TransitionIndex == Style && Mask && Mask->width() == MaskWidth && Mask->height() == Frame.Y)
      return;
    // A picture found missing for this style and width is not looked for again.
    if (FMissingMaskStyle == Style && FMissingMaskWidth == MaskWidth) return;
  }
  BuildTransitionMask(*It, Style, MaskWidth, Frame.Y);
}

void TPlayerContext::BuildTransitionMask(const TThumbnailClipCopy& Item, int32_t Style, int32_t MaskWidth,
                                         int32_t FrameHeight) {
  // The picture is read and scaled before the lock is taken, so readers of the old mask do not
  // wait for the disk. A negative number reads no file and is treated like a missing picture.
  const int32_t Number = TransitionMaskNumber(Item.Transition.Index);
  const QString Folder = FPlayersClass ? FPlayersClass->MaskFolder() : PlayersDefaultMaskFolder();
  const QString File = Folder + QString::number(Number) + QStringLiteral(".jpg");
  ++FMaskReads;
  std::shared_ptr<const QImage> Mask =
      Number >= 0 ? MaskTransitions::BuildTransitionMask(File, MaskWidth, FrameHeight) : nullptr;
  std::lock_guard<std::mutex> L(FMaskLock);
  if (Mask) {
    FTransitionData.TransitionIndex = Style;
    FTransitionData.TransitionMask = std::move(Mask);
    FMissingMaskStyle = FMissingMaskWidth = -1;
  } else {
    // Failure drops the previous mask, which belonged to another style or size, and notes what was
    // missing so that UpdateTransitionMask does not try again for each frame.
    FTransitionData.TransitionIndex = -1;
    FTransitionData.TransitionMask.reset();
    FMissingMaskStyle = Style;
    FMissingMaskWidth = MaskWidth;
  }
}
