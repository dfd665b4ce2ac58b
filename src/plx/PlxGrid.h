// The snap grids of a page: a rectangular grid drawn as stippled lines over the page's client area,
// to whose lines dragged points and rectangles snap within a magnet distance, and an angle grid that
// snaps rotation angles to multiples of a step within a tolerance.
//
// Size, Offset and Magnet are kept in stored (orig) units; the Size and Magnet properties read and
// write design units. The setters record no history (Visible and Enable do, through their bases).
#pragma once

#include <cstdint>

#include "platform/base/Types.h"
#include "plx/PlxGraphic.h"

class TPlxGridRect : public TPlxGraphic {
  PLX_OBJECT_CLASS(TPlxGridRect)

public:
  // Centre the whole cells in the owner's client area.
  bool Center() const { return mCenter; }
  void SetCenter(bool Value);
  // Cell size; each part clamped to 1 .. 10000 design units.
  TFloatPoint Size() const;
  void SetSize(const TFloatPoint& Value);
  // The grid origin, stored units (computed when Center, Size, Visible or Enable change).
  TFloatPoint Offset() const { return mOffset; }
  // Snapping distance; clamped to 1 .. 10000 design units.
  float Magnet() const;
  void SetMagnet(float Value);
  // Transparency of the drawn lines; clamped to 0.2 .. 0.8.
  float Transparent() const { return mTransparent; }
  void SetTransparent(float Value);

  // Recomputes Offset from the owner's client area.
  void CalcOffset();
  // The point snapped to the nearest grid lines within Magnet; unchanged while the grid is disabled.
  TFloatPoint Align(const TFloatPoint& Point) const;
  // The rectangle dragged by handle Corner (1 .. 9, 5 the move) snapped to the grid; with Prop the
  // proportions are kept. Unchanged while the grid is disabled.
  TFloatRect Align(const TFloatRect& Rect, int32_t Corner, bool Prop) const;

  // Draws the lines over the owner's client area (with pf_Corner, while visible).
  void Paint(TBitmap32* Buffer, TPlxPaintFlag Flag) override;

  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  void DoSetVisible(bool Value, bool Old) override;
  void DoSetEnable(bool Value, bool Old) override;
  virtual void DoSetCenter(bool Value, bool Old);
  virtual void DoSetSize(const TFloatPoint& Value, const TFloatPoint& Old);
  virtual void DoSetMagnet(float Value, float Old);
  virtual void DoSetTransparent(float Value, float Old);

private:
  // Size as the snaps and the offset use it: a stored part below 1 (or not a number) counts as 1.
  TFloatPoint CellSize() const;

  bool mCenter = true;
  TFloatPoint mSize{100, 100};
  TFloatPoint mOffset{0, 0};
  float mMagnet = 10;
  float mTransparent = 0.6f;
};

class TPlxGridAngle : public TPlxGraphic {
  PLX_OBJECT_CLASS(TPlxGridAngle)

public:
  // Degrees; no clamp.
  float Step() const { return mStep; }
  void SetStep(float Value);
  float Noise() const { return mNoise; }
  void SetNoise(float Value);

  // The first multiple a = i x Step (i = 0 .. Floor(360 / Step)) with a - Noise < Value < a + Noise,
  // else Value; Value when Step is 0.
  float Align(float Value) const;

  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  virtual void DoSetStep(float Value, float Old);
  virtual void DoSetNoise(float Value, float Old);

private:
  float mStep = 90;
  float mNoise = 5;
};

void RegisterPlxGridClasses();
