// The nine parametric shapes: polygon layers whose outline is built from a few parameters in a box
// of the client's size at every drawing and then fitted onto the client. A relative stroke width is
// a fraction of the shape's smaller client side.
#pragma once

#include <vector>

#include "platform/base/Types.h"
#include "plx/PlxLayer.h"

// Supplies the drawing shared by nine concrete shapes, which differ in the points they return from
// Outline and in the parameters they store. None of the nine overrides DrawBitmap, so a change to
// how an outline is drawn belongs here, and a change to one form belongs in that class's Outline.
// ShapeOutline is the public way to the same virtual call, so the concrete class decides the
// points. The vector comes back by value, so a caller may alter it without touching the layer.
class TPlxLayerShape : public TPlxLayerPolygon {
  PLX_OBJECT_CLASS(TPlxLayerShape)

public:
  // The smaller of the client's width and height.
  float GetClientMinDimention() const;
  // The kind's outline in a box of W x H, as the layer draws it at that size.
  std::vector<TFloatPoint> ShapeOutline(double W, double H) const { return Outline(W, H); }

protected:
  void Construct() override;
  // Empties Polygon, adds the kind's outline and draws it as a polygon layer.
  void DrawBitmap(const TFloatRect& Location, const TFloatRect& Client) override;
  // The kind's outline in a box of W x H (origin at its top-left); none here.
  virtual std::vector<TFloatPoint> Outline(double W, double H) const;
};

// A parameter added to this class also has to be carried by DoAssign, LoadNoteProp, SaveNoteProp
// and DoHistoryAction, or copies, documents and the history lose it.
class TPlxLayerShapeArrow : public TPlxLayerShape {
  PLX_OBJECT_CLASS(TPlxLayerShapeArrow)

public:
  // Returned by value: changing the result leaves the layer alone, and a new size has to go
  // through SetSize.
  TFloatPoint Size() const { return mSize; }
  void SetSize(const TFloatPoint& Value);
  float Slope() const { return mSlope; }
  void SetSlope(float Value);

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  // Reached through TPlxObject::Assign, which runs AfterAssign even when this throws.
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  std::vector<TFloatPoint> Outline(double W, double H) const override;
  // Receives the old value beside the new one, so an override can compare or record both without
  // reading the field.
  virtual void DoSetSize(const TFloatPoint& Value, const TFloatPoint& Old);
  virtual void DoSetSlope(float Value, float Old);

private:
  // These initialisers have run by the time this class's Construct is called, so Construct can
  // read or replace the values.
  TFloatPoint mSize{0.2f, 0.3f};
  float mSlope = 0.05f;
};

class TPlxLayerShapeRect : public TPlxLayerShape {
  PLX_OBJECT_CLASS(TPlxLayerShapeRect)

public:
  bool Rounded() const { return mRounded; }
  void SetRounded(bool Value);
  float Radius() const { return mRadius; }
  void SetRadius(float Value);

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  std::vector<TFloatPoint> Outline(double W, double H) const override;
  virtual void DoSetRounded(bool Value, bool Old);
  virtual void DoSetRadius(float Value, float Old);

private:
  // Stored apart from the radius, so mRadius can keep its value while mRounded is false.
  bool mRounded = true;
  float mRadius = 0.1f;
};

class TPlxLayerShapeStar : public TPlxLayerShape {
  PLX_OBJECT_CLASS(TPlxLayerShapeStar)

public:
  // Stored as read from a document; the outline uses at most 1000 beams.
  int32_t BeamCount() const { return mBeamCount; }
  void SetBeamCount(int32_t Value);
  float BeamSize() const { return mBeamSize; }
  void SetBeamSize(float Value);

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  std::vector<TFloatPoint> Outline(double W, double H) const override;
  virtual void DoSetBeamCount(int32_t Value, int32_t Old);
  virtual void DoSetBeamSize(float Value, float Old);

private:
  // Can exceed what is drawn: with 5000 stored, BeamCount answers 5000 while the outline is made
  // with 1000. Code that needs the number of points has to take it from the outline.
  int32_t mBeamCount = 5;
  float mBeamSize = 0.6f;
};

// Adds no state, so the copying, history and document code of the base classes is enough; only the
// outline differs.
class TPlxLayerShapeCircle : public TPlxLayerShape {
  PLX_OBJECT_CLASS(TPlxLayerShapeCircle)

protected:
  std::vector<TFloatPoint> Outline(double W, double H) const override;
};

class TPlxLayerShapeSemicircle : public TPlxLayerShape {
  PLX_OBJECT_CLASS(TPlxLayerShapeSemicircle)

protected:
  std::vector<TFloatPoint> Outline(double W, double H) const override;
};

class TPlxLayerShapeArc : public TPlxLayerShape {
  PLX_OBJECT_CLASS(TPlxLayerShapeArc)

public:
  float Thickness() const { return mThickness; }
  void SetThickness(float Value);

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  std::vector<TFloatPoint> Outline(double W, double H) const override;
  virtual void DoSetThickness(float Value, float Old);

private:
  float mThickness = 0.1f;
};

class TPlxLayerShapeParallelogram : public TPlxLayerShape {
  PLX_OBJECT_CLASS(TPlxLayerShapeParallelogram)

public:
  float Slope() const { return mSlope; }
  void SetSlope(float Value);

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  std::vector<TFloatPoint> Outline(double W, double H) const override;
  virtual void DoSetSlope(float Value, float Old);

private:
  float mSlope = 0.1f;
};

// Slope is a point here but a single number in the arrow and the parallelogram. The three
// accessors are unrelated and not virtual, so code that handles shapes in general must know the
// concrete class before it reads a slope.
class TPlxLayerShapeTrapeze : public TPlxLayerShape {
  PLX_OBJECT_CLASS(TPlxLayerShapeTrapeze)

public:
  bool Isosceles() const { return mIsosceles; }
  void SetIsosceles(bool Value);
  TFloatPoint Slope() const { return mSlope; }
  void SetSlope(const TFloatPoint& Value);

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  std::vector<TFloatPoint> Outline(double W, double H) const override;
  virtual void DoSetIsosceles(bool Value, bool Old);
  virtual void DoSetSlope(const TFloatPoint& Value, const TFloatPoint& Old);

private:
  // Held separately from mSlope, so the flag and the slope have to be copied and saved as two
  // values.
  bool mIsosceles = true;
  TFloatPoint mSlope{0.1f, 0.1f};
};

class TPlxLayerShapeRhombus : public TPlxLayerShape {
  PLX_OBJECT_CLASS(TPlxLayerShapeRhombus)

protected:
  std::vector<TFloatPoint> Outline(double W, double H) const override;
};

// Called by InitPlxEngine after the class list was emptied, so that a second initialisation does
// not enter the shapes twice.
void RegisterPlxLayerShapeClasses();
