// The geometry of pages and layers, in three classes stacked on the drawable base:
//   TPlxGraphic1   a location rectangle
//   TPlxGraphic2   a border around it (Position) and a margin inside it (Client)
//   TPlxGraphic3   a rotation angle, the ten reference points of each rectangle (the handles the
//                  editor draws, hit-tests and snaps), corner alignment and bounding boxes
//
// Fields hold stored units (the document's own); every public rectangle, size and point is read and
// written in design units (stored x the design scale, 1 while printing). A rectangle setter converts
// to stored units, clamps (Location to -10000 .. 10000, Border and Margin to 0 .. 10000) and calls
// its hook only when the 16 bytes of the result differ from the field.
#pragma once

#include <array>
#include <cstdint>

#include "platform/base/Types.h"
#include "plx/PlxGraphic.h"

// The ten reference points of a rectangle, in design units: 0 .. 8 the 3 x 3 grid row by row from
// the top-left corner (4 the centre), 9 the rotation handle 35 screen pixels above the middle of the
// top edge.
using TPlxGraphicCorner = std::array<TFloatPoint, 10>;

class TPlxGraphic1 : public TPlxGraphic {
  PLX_OBJECT_CLASS(TPlxGraphic1)

public:
  // (0, 0, 100, 100) at first.
  TFloatRect Location() const;
  void SetLocation(const TFloatRect& Value);
  // Writing a size keeps Left and Top; writing a width keeps Left, a height keeps Top.
  TFloatPoint LocationSize() const;
  void SetLocationSize(const TFloatPoint& Value);
  float LocationWidth() const;
  void SetLocationWidth(float Value);
  float LocationHeight() const;
  void SetLocationHeight(float Value);
  // (width / height, height / width); a part whose divisor is 0 is 1.
  TFloatPoint LocationProp() const;

  // A print into an empty buffer takes LocationSize.
  bool PrintSize(TFloatPoint& Size) const override;

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  // Copies Location from a TPlxGraphic2 or a class below it.
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  // Records "Location" and stores New; the bracket closes with level 0 when the rectangles rounded
  // to whole numbers have the same width and height (a move), else 2.
  virtual void DoSetLocation(const TFloatRect& New, const TFloatRect& Old);
  // Clamps a rectangle in stored units and calls DoSetLocation when it differs from the field.
  void StoreLocation(const TFloatRect& Value);

  TFloatRect mLocation{0, 0, 100, 100};
};

class TPlxGraphic2 : public TPlxGraphic1 {
  PLX_OBJECT_CLASS(TPlxGraphic2)

public:
  // Thicknesses on the four sides, 0 at first; not recorded in the history.
  TFloatRect Border() const;
  void SetBorder(const TFloatRect& Value);
  bool BorderEnable() const { return mBorderEnable; }
  void SetBorderEnable(bool Value);
  TFloatRect Margin() const;
  void SetMargin(const TFloatRect& Value);
  bool MarginEnable() const { return mMarginEnable; }
  void SetMarginEnable(bool Value);

  // Location grown outward by Border (when enabled); writing it sets Location.
  TFloatRect Position() const;
  void SetPosition(const TFloatRect& Value);
  TFloatPoint PositionSize() const;
  void SetPositionSize(const TFloatPoint& Value);
  float PositionWidth() const;
  void SetPositionWidth(float Value);
  float PositionHeight() const;
  void SetPositionHeight(float Value);
  TFloatPoint PositionProp() const;

  // Location shrunk inward by Margin (when enabled); writing it sets Location.
  TFloatRect Client() const;
  void SetClient(const TFloatRect& Value);
  TFloatPoint ClientSize() const;
  void SetClientSize(const TFloatPoint& Value);
  float ClientWidth() const;
  void SetClientWidth(float Value);
  float ClientHeight() const;
  void SetClientHeight(float Value);
  TFloatPoint ClientProp() const;

  // Move the other rectangles, and then the first one itself, by minus the first one's top-left, so
  // that it starts at (0, 0). They use no object state.
  static void LocalPosition(TFloatRect& Position);
  static void LocalPosition(TFloatRect& Position, TFloatRect& Client);
  static void LocalPosition(TFloatRect& Position, TFloatRect& Location, TFloatRect& Client);
  static void LocalLocation(TFloatRect& Location);
  static void LocalLocation(TFloatRect& Location, TFloatRect& Client);

  // A print into an empty buffer takes PositionSize; the list's hit test compares Position.
  bool PrintSize(TFloatPoint& Size) const override;
  bool HitRect(TFloatRect& Rect) const override;

  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  virtual void DoSetBorder(const TFloatRect& New, const TFloatRect& Old);
  virtual void DoSetBorderEnable(bool New, bool Old);
  virtual void DoSetMargin(const TFloatRect& New, const TFloatRect& Old);
  virtual void DoSetMarginEnable(bool New, bool Old);

  TFloatRect mBorder{0, 0, 0, 0};
  bool mBorderEnable = true;
  TFloatRect mMargin{0, 0, 0, 0};
  bool mMarginEnable = true;
};

class TPlxGraphic3 : public TPlxGraphic2 {
  PLX_OBJECT_CLASS(TPlxGraphic3)

public:
  // The point that CornerAlign keeps in place (design units); a plain field.
  TFloatPoint CornerAligned{0, 0};

  // Degrees, 0 <= Angle < 360; positive angles turn counter-clockwise on the screen.
  float Angle() const { return mAngle; }
  virtual void SetAngle(float Value);

  // -1 (none) or the index of the point that the next geometry change keeps where it is.
  int32_t CornerAlign() const { return mCornerAlign; }
  // Stores the index and, unless it is -1, copies that point of CornerPosition into CornerAligned.
  void SetCornerAlign(int32_t Value);

  const TPlxGraphicCorner& CornerLocation() const { return mCornerLocation; }
  const TPlxGraphicCorner& CornerPosition() const { return mCornerPosition; }
  // One point; (0, 0) for an index outside 0 .. 9.
  TFloatPoint GetCornerLocation(int32_t Index) const;
  TFloatPoint GetCornerPosition(int32_t Index) const;
  // The smallest axis-aligned rectangles holding points 0 .. 8 (the handle left out).
  TFloatRect BoundLocation() const;
  TFloatRect BoundPosition() const;

  // Recomputes both corner arrays from Position, Location, Angle and the viewport scale.
  virtual void CalcCorners();
  // CalcCorners; then, while a corner is aligned, moves Location so that the aligned point is back at
  // CornerAligned (CornerAlign held at -1 for that write).
  virtual void UpdateCorners();

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  // Every geometry change refreshes the corners inside a bracket of its own.
  void DoSetLocation(const TFloatRect& New, const TFloatRect& Old) override;
  void DoSetBorder(const TFloatRect& New, const TFloatRect& Old) override;
  void DoSetBorderEnable(bool New, bool Old) override;
  void DoSetMargin(const TFloatRect& New, const TFloatRect& Old) override;
  void DoSetMarginEnable(bool New, bool Old) override;
  // Records "Angle", stores it and refreshes the corners; the bracket closes with level 1.
  virtual void DoSetAngle(float New, float Old);

private:
  float mAngle = 0;
  int32_t mCornerAlign = -1;
  TPlxGraphicCorner mCornerLocation{};
  TPlxGraphicCorner mCornerPosition{};
};
