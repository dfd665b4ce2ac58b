// The paint of pages and shapes: a solid colour, a gradient, a tiled texture or a picture, with an
// optional back colour and a transparency (TPlxFill), and the fill of a shape's polygon, which may
// first grow every contour into the band a line of a given width covers (TPlxFillPolygon).
//
// A fill renders itself once per cache bracket into Cache, a bitmap of the target's size, and uses it
// as the pattern of the polygons it fills: the pattern's origin is the target's origin, so a gradient
// or a picture runs on continuously across every contour of a shape. Cache is visible only inside a
// bracket: the outermost BeginCache builds it, the matching EndCache takes it away; a change made
// inside an open bracket shows from the next outermost bracket on. A solid or gradient rendering is
// kept after the bracket together with everything it was made from (size, the surface's resampler and
// draw mode, the fill's values, the gradient's colours and settings); the next outermost bracket that
// finds all of them unchanged takes it up again instead of rendering anew, so a shape redrawn at the
// same size does not rebuild its gradient. Texture and picture renderings are freed with the bracket.
//
// With a visible BackColor, Transparent fades the fill toward the back colour instead of making it
// transparent. Every drawing operation drops its exceptions: a fill that cannot draw draws nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxGraphic.h"

class TBitmapPolygonFiller;
class TPolygon32;
class TPlxGradient;
class TPlxTexture;
class TPlxPicture;

enum TPlxFillMode : uint8_t { fm_Solid, fm_Gradient, fm_Texture, fm_Picture };
enum TPlxFillJoinStyle : uint8_t { fjs_Bevelled, fjs_Rounded, fjs_Mitered };
enum TPlxFillEndStyle : uint8_t { fes_Butt, fes_Squared, fes_Rounded, fes_Closed };

class TPlxFill : public TPlxGraphic {
  PLX_OBJECT_CLASS(TPlxFill)

public:
  // Drawn under the gradient, texture or picture when its alpha is not 0, and then the colour that
  // Transparent fades toward. Neither recorded, saved nor copied.
  TColor32 BackColor = 0;

  // fm_Solid at first.
  TPlxFillMode Mode() const { return mMode; }
  void SetMode(TPlxFillMode Value);
  // Opaque white at first; also the ground of the other modes when BackColor is transparent.
  TColor32 Solid() const { return mSolid; }
  void SetSolid(TColor32 Value);
  // The three sources, owned by the fill.
  TPlxGradient* Gradient() const { return mGradient; }
  TPlxTexture* Texture() const { return mTexture; }
  TPlxPicture* Picture() const { return mPicture; }
  // 0 opaque .. 1 invisible; the setter holds it within 0 .. 1. Not copied by Assign.
  float Transparent() const { return mTransparent; }
  void SetTransparent(float Value);
  // The fill rendered at the size of the outermost open cache bracket; nil outside a bracket or when
  // building it failed.
  TBitmap32* Cache() const { return mCache.get(); }

  // Inside an open bracket: Surface cleared, the cache's colours copied onto it with every alpha 0, so
  // that antialiased edges drawn over it take the fill's colour and not black. Rect is not used.
  virtual void PrepareSurface(TBitmap32* Surface, const TRect& Rect);
  // Paints the fill over the whole of Buffer.
  virtual void Draw(TBitmap32* Buffer);
  // Whether Draw(Buffer) leaves every alpha of Buffer at 0: an enabled solid fill without alpha whose
  // back colour, where drawn, does not make the pixels opaque.
  bool LeavesClear() const;
  // Paints the fill, rendered at the size of the whole of Buffer, stretched into Rect (rounded).
  virtual void Draw(TBitmap32* Buffer, const TFloatRect& Rect);
  // Fills Polygon (with its own fill rule and antialiasing) with the fill.
  virtual void DrawPolygon(TBitmap32* Buffer, TPolygon32& Polygon);

  void BeginCache(TBitmap32* Surface, const TRect& Rect) override;
  void EndCache() override;

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  // "Mode", "Solid", the children of the three sources, "Transparent"; read back as stored.
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void Destruct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  void AfterUpdate() override;
  virtual void DoSetMode(TPlxFillMode New, TPlxFillMode Old);
  virtual void DoSetSolid(TColor32 New, TColor32 Old);
  virtual void DoSetTransparent(float New, float Old);

  // The common frame of filling and stroking: nothing when the fill is disabled; otherwise a cache
  // bracket over the bounds of Buffer, a pattern filler on Cache handed to Paint, the bracket closed
  // whatever happens and every exception dropped.
  void PaintWithCache(TBitmap32* Buffer, const std::function<void(const TBitmapPolygonFiller&)>& Paint);

private:
  // Everything a solid or gradient rendering depends on; floats are compared by their bits.
  struct TCacheKey {
    int32_t Width = 0;
    int32_t Height = 0;
    TResampler Resampler;
    TDrawMode DrawMode = dmOpaque;
    TCombineMode CombineMode = cmBlend;
    bool Enable = false;
    TPlxFillMode Mode = fm_Solid;
    TColor32 Solid = 0;
    TColor32 Back = 0;
    uint32_t Transparent = 0;
    std::vector<TColor32> Colors;
    int32_t Style = 0;
    uint32_t Shift = 0;
    uint32_t Angle = 0;
    bool Reverse = false;
    friend bool operator==(const TCacheKey&, const TCacheKey&) = default;
  };
  // The key of a rendering at Rect's size on Surface's settings; false for a mode that is not kept.
  bool MakeCacheKey(const TBitmap32& Surface, const TRect& Rect, TCacheKey& Key) const;

  TPlxFillMode mMode = fm_Solid;
  TColor32 mSolid = 0xFFFFFFFFu;
  TPlxGradient* mGradient = nullptr;
  TPlxTexture* mTexture = nullptr;
  TPlxPicture* mPicture = nullptr;
  float mTransparent = 0;
  std::unique_ptr<TBitmap32> mCache;
  // The rendering kept between brackets, what it was made from, and whether the open bracket's
  // rendering may be kept.
  std::unique_ptr<TBitmap32> mKeptCache;
  TCacheKey mKeptKey;
  bool mCacheKeepable = false;
};

class TPlxFillPolygon : public TPlxFill {
  PLX_OBJECT_CLASS(TPlxFillPolygon)

public:
  // Off at first.
  bool GrowEnable() const { return mGrowEnable; }
  void SetGrowEnable(bool Value);
  // Design units; the setter holds the value within 1 .. 10000 and stores it in stored units. 1 at first.
  float GrowWidth() const;
  void SetGrowWidth(float Value);
  // Joins and ends of the growth line; fjs_Rounded and fes_Closed at first.
  TPlxFillJoinStyle JoinStyle() const { return mJoinStyle; }
  void SetJoinStyle(TPlxFillJoinStyle Value);
  TPlxFillEndStyle EndStyle() const { return mEndStyle; }
  void SetEndStyle(TPlxFillEndStyle Value);

  // With growth on, Polygon's contours are first replaced by the band of a line of GrowWidth (stored
  // units) drawn along each: with fes_Closed the outer and the inner edge of every contour, filled by
  // the even-odd rule; with the other ends the outer edge of every contour taken as an open line. The
  // caller sees the replaced polygon afterwards.
  void DrawPolygon(TBitmap32* Buffer, TPolygon32& Polygon) override;

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  // The four values go through their setters, so they are clamped and recorded.
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  virtual void DoSetGrowEnable(bool New, bool Old);
  virtual void DoSetGrowWidth(float New, float Old);
  virtual void DoSetJoinStyle(TPlxFillJoinStyle New, TPlxFillJoinStyle Old);
  virtual void DoSetEndStyle(TPlxFillEndStyle New, TPlxFillEndStyle Old);

private:
  bool mGrowEnable = false;
  float mGrowWidth = 1;
  TPlxFillJoinStyle mJoinStyle = fjs_Rounded;
  TPlxFillEndStyle mEndStyle = fes_Closed;
};
