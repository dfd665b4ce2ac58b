// The layer effects: drawings made over a layer's rendered bitmap around or over its content, kept in
// the layer's effect list (TPlxEffectCollection) and drawn in its order.
//
//   TPlxEffectConture  an opaque band of one colour around the content, its own width on each side
//   TPlxEffectFrame    a frame description (art rectangle, segment width, two masks and a picture);
//                      in segment mode it reserves a border, it draws nothing itself
//   TPlxEffectGlow     a blurred halo of one colour around the content
//   TPlxEffectShadow   a blurred drop shadow behind the content, or a shadow inside its shapes
//   TPlxEffectReflect  a mirrored copy of the content's bottom rows below it, fading out
//   TPlxEffectBleed    fills the bitmap outside the grown rectangle from the rectangle's edge pixels
//
// Lengths are absolute or relative (Persent). Absolute lengths are stored in the document's own
// units and the properties read and write them in design units; relative lengths are fractions of a
// side of the bitmap the effect draws on, and relative effects reserve no margin. Every effect but the
// bleed is created disabled. Stored values are kept as read; the margins and the pixel geometry hold
// each length within +-1e6 first, so crafted documents never overflow a rounding or ask for a huge
// bitmap.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"
#include "plx/PlxGraphic.h"
#include "plx/PlxImage.h"

class TBitmap32;

class TPlxEffect : public TPlxGraphic {
  PLX_OBJECT_CLASS(TPlxEffect)

public:
  // The lengths are fractions of the bitmap's side. Switching converts no stored length and records
  // nothing in the history.
  bool Persent() const { return mPersent; }
  void SetPersent(bool Value);

  // Border grown by the margin this effect draws into; unchanged here.
  virtual TFloatRect CalcBorder(TPlxObject* Target, const TFloatRect& Border);
  // Draws the effect into Buffer around or over Rect and grows Rect by what it drew; here only the
  // growth. Target is the layer that owns the list.
  virtual void Apply(TPlxObject* Target, TBitmap32& Buffer, TFloatRect& Rect);

  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  void AfterUpdate() override;
  virtual void DoSetPersent(bool New, bool Old);

  // A length as set through a property: a fraction within 0..1 (Min..1 for Min -1) when relative,
  // else design units within Min x 10000 .. 10000 converted to stored units.
  float LengthToStore(float Value, float Min = 0) const;
  TFloatPoint LengthToStore(const TFloatPoint& Value, float Min) const;
  TFloatRect LengthToStore(const TFloatRect& Value) const;
  // A stored length as its property reads it.
  float LengthToRead(float Stored) const { return mPersent ? Stored : OrigToDesign(Stored); }
  TFloatPoint LengthToRead(const TFloatPoint& Stored) const { return mPersent ? Stored : OrigToDesign(Stored); }
  TFloatRect LengthToRead(const TFloatRect& Stored) const { return mPersent ? Stored : OrigToDesign(Stored); }

  // The recorded change of one float property (note Name).
  void ChangeFloat(const QString& Name, float& Field, float New, float Old);

private:
  bool mPersent = false;
};

enum TPlxEffectShadowMode : uint8_t { esm_Soft, esm_Inner };

class TPlxEffectShadow : public TPlxEffect {
  PLX_OBJECT_CLASS(TPlxEffectShadow)

public:
  TPlxEffectShadowMode Mode() const { return mMode; }
  void SetMode(TPlxEffectShadowMode Value);
  TColor32 Color() const { return mColor; }
  void SetColor(TColor32 Value);
  // The blur radius.
  float Smooth() const { return LengthToRead(mSmooth); }
  void SetSmooth(float Value);
  // A relative blur radius read from a document brought within 0 .. Max (0 when it is no number),
  // without a history step; a shadow in pixels is left alone.
  void HoldRelativeSmooth(float Max);
  // The displacement of the shadow. Setting it leaves Size and Angle as they are.
  TFloatPoint Offset() const { return LengthToRead(mOffset); }
  void SetOffset(const TFloatPoint& Value);
  float Transparent() const { return mTransparent; }
  void SetTransparent(float Value);
  // The direction of the offset in radians, from the positive Y axis toward the positive X axis;
  // setting it (or Size) makes Offset (Size x sin Angle, Size x cos Angle).
  float Angle() const { return mAngle; }
  void SetAngle(float Value);
  // The length of the offset.
  float Size() const { return LengthToRead(mSize); }
  void SetSize(float Value);

  // As CalcBorder over Border, a relative offset measured on Location.
  virtual TFloatRect CalcShadow(const TFloatRect& Location, const TFloatRect& Border);
  TFloatRect CalcBorder(TPlxObject* Target, const TFloatRect& Border) override;
  void Apply(TPlxObject* Target, TBitmap32& Buffer, TFloatRect& Rect) override;

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  virtual void DoSetMode(TPlxEffectShadowMode New, TPlxEffectShadowMode Old);
  virtual void DoSetColor(TColor32 New, TColor32 Old);
  virtual void DoSetSmooth(float New, float Old);
  virtual void DoSetOffset(const TFloatPoint& New, const TFloatPoint& Old);
  virtual void DoSetAngle(float New, float Old);
  virtual void DoSetSize(float New, float Old);
  virtual void DoSetTransparent(float New, float Old);

private:
  // Records Name and the offset that follows from the new direction in one note, then stores both.
  void ChangeDirection(const QString& Name, float& Field, float New, float Old);
  TFloatRect Grow(const TFloatRect& Border, const TFloatRect* Location) const;

  TPlxEffectShadowMode mMode = esm_Soft;
  TColor32 mColor = 0xFF000000u;
  float mSmooth = 0.5f;
  TFloatPoint mOffset{2, 2};
  float mTransparent = 0;
  float mAngle = 0;
  float mSize = 0;
};

class TPlxEffectGlow : public TPlxEffect {
  PLX_OBJECT_CLASS(TPlxEffectGlow)

public:
  TColor32 Color() const { return mColor; }
  void SetColor(TColor32 Value);
  float Smooth() const { return LengthToRead(mSmooth); }
  void SetSmooth(float Value);
  float Transparent() const { return mTransparent; }
  void SetTransparent(float Value);

  // Grown by the halo's reach whatever Persent.
  TFloatRect CalcBorder(TPlxObject* Target, const TFloatRect& Border) override;
  void Apply(TPlxObject* Target, TBitmap32& Buffer, TFloatRect& Rect) override;

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  virtual void DoSetColor(TColor32 New, TColor32 Old);
  virtual void DoSetSmooth(float New, float Old);
  virtual void DoSetTransparent(float New, float Old);

private:
  TColor32 mColor = 0xFFFFFF00u;
  float mSmooth = 2;
  float mTransparent = 0;
};

class TPlxEffectConture : public TPlxEffect {
  PLX_OBJECT_CLASS(TPlxEffectConture)

public:
  // The band's colour; it is drawn opaque whatever its alpha.
  TColor32 Color() const { return mColor; }
  void SetColor(TColor32 Value);
  // The band's widths: left, top, right, bottom.
  TFloatRect Size() const { return LengthToRead(mSize); }
  void SetSize(const TFloatRect& Value);

  TFloatRect CalcBorder(TPlxObject* Target, const TFloatRect& Border) override;
  void Apply(TPlxObject* Target, TBitmap32& Buffer, TFloatRect& Rect) override;

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  virtual void DoSetColor(TColor32 New, TColor32 Old);
  virtual void DoSetSize(const TFloatRect& New, const TFloatRect& Old);

private:
  TColor32 mColor = 0xFFFFFFFFu;
  TFloatRect mSize{2, 2, 2, 2};
};

enum TPlxEffectFrameMode : uint8_t { efm_Art, efm_Segment };

// The three pictures of a frame; classes of their own so that their elements have their own names.
class TPlxEffectFrameMaskInter : public TPlxImage {
  PLX_OBJECT_CLASS(TPlxEffectFrameMaskInter)
};

class TPlxEffectFrameMaskOuter : public TPlxImage {
  PLX_OBJECT_CLASS(TPlxEffectFrameMaskOuter)
};

class TPlxEffectFrameImage : public TPlxImage {
  PLX_OBJECT_CLASS(TPlxEffectFrameImage)
};

class TPlxEffectFrame : public TPlxEffect {
  PLX_OBJECT_CLASS(TPlxEffectFrame)

public:
  // Written directly, not recorded.
  TPlxEffectFrameMode Mode = efm_Art;

  TFloatRect ArtRect() const { return mArtRect; }
  void SetArtRect(const TFloatRect& Value);
  // The border reserved in segment mode, in stored units; neither saved nor copied.
  float SegmentWidth() const { return mSegmentWidth; }
  void SetSegmentWidth(float Value);
  // Not saved.
  float Transparent() const { return mTransparent; }
  void SetTransparent(float Value);
  TPlxEffectFrameMaskInter* MaskInter() const { return mMaskInter; }
  TPlxEffectFrameMaskOuter* MaskOuter() const { return mMaskOuter; }
  TPlxEffectFrameImage* Image() const { return mImage; }

  TFloatRect CalcBorder(TPlxObject* Target, const TFloatRect& Border) override;
  // Grows Rect; draws nothing.
  void Apply(TPlxObject* Target, TBitmap32& Buffer, TFloatRect& Rect) override;

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void Destruct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  virtual void DoSetArtRect(const TFloatRect& New, const TFloatRect& Old);
  virtual void DoSetSegmentWidth(float New, float Old);
  virtual void DoSetTransparent(float New, float Old);

private:
  TFloatRect mArtRect;
  float mSegmentWidth = 0;
  float mTransparent = 0;
  TPlxEffectFrameMaskInter* mMaskInter = nullptr;
  TPlxEffectFrameMaskOuter* mMaskOuter = nullptr;
  TPlxEffectFrameImage* mImage = nullptr;
};

class TPlxEffectReflect : public TPlxEffect {
  PLX_OBJECT_CLASS(TPlxEffectReflect)

public:
  // The gap between the content's bottom and the reflection.
  float Offset() const { return LengthToRead(mOffset); }
  void SetOffset(float Value);
  // The height of the reflection.
  float Depth() const { return LengthToRead(mDepth); }
  void SetDepth(float Value);
  // Smooth and Transparent are recorded and restored but not drawn, saved or copied: the
  // reflection always fades out over two thirds of its depth from full opacity.
  float Smooth() const { return LengthToRead(mSmooth); }
  void SetSmooth(float Value);
  float Transparent() const { return mTransparent; }
  void SetTransparent(float Value);

  TFloatRect CalcBorder(TPlxObject* Target, const TFloatRect& Border) override;
  void Apply(TPlxObject* Target, TBitmap32& Buffer, TFloatRect& Rect) override;

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  virtual void DoSetOffset(float New, float Old);
  virtual void DoSetDepth(float New, float Old);
  virtual void DoSetSmooth(float New, float Old);
  virtual void DoSetTransparent(float New, float Old);

private:
  float mOffset = 1;
  float mDepth = 2;
  float mSmooth = 0;
  float mTransparent = 0;
};

// Enabled when created.
class TPlxEffectBleed : public TPlxEffect {
  PLX_OBJECT_CLASS(TPlxEffectBleed)

public:
  // Fills Buffer outside Rect (rounded) from Rect's edge pixels; Rect stays.
  void Apply(TPlxObject* Target, TBitmap32& Buffer, TFloatRect& Rect) override;

protected:
  void Construct() override;
};
