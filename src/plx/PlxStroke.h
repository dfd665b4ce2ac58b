// The outline of a polygon: every contour stroked as a thick line, solid or dashed, and painted with
// everything a fill can paint. The width is absolute (stored units) or, with Persent, a fraction of a
// reference length: the height of the text the outline belongs to (SetTextHeightPointer) or the
// smaller side of a shape's client rectangle (ClientMinDimention). An outline is created disabled.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/base/Types.h"
#include "platform/raster/Polygon32.h"
#include "plx/PlxFill.h"

enum TPlxStrokeStyle : uint8_t { ss_Solid, ss_Dash };
// The shape of the dash ends and, for both styles, of the joins.
enum TPlxStrokeDashStyle : uint8_t { sds_Butt, sds_Squared, sds_Rounded };

using TClientMinDimentionFunc = std::function<float()>;

class TPlxStrokePolygon : public TPlxFill {
  PLX_OBJECT_CLASS(TPlxStrokePolygon)

public:
  // The reference length of a shape's relative width; neither saved nor copied.
  TClientMinDimentionFunc ClientMinDimention;

  // With Persent a fraction held within 0 .. 1, else design units held within 1 .. 10000 and stored
  // in stored units. 0.1 at first.
  float Width() const;
  void SetWidth(float Value);
  TPlxStrokeStyle Style() const { return mStyle; }
  void SetStyle(TPlxStrokeStyle Value);
  TPlxStrokeDashStyle DashStyle() const { return mDashStyle; }
  void SetDashStyle(TPlxStrokeDashStyle Value);
  // Dash (X) and gap (Y) lengths in pen widths, each held within 0.1 .. 5; (4, 1.5) at first.
  TFloatPoint DashLength() const { return mDashLength; }
  void SetDashLength(const TFloatPoint& Value);
  // The width is relative; on at first. Changing it converts nothing and is not recorded.
  bool Persent() const { return mPersent; }
  void SetPersent(bool Value);
  // The text height a relative width follows (a text layer passes its text's HeightPointer); neither
  // saved nor copied, and setting it sends no update.
  void SetTextHeightPointer(const float* Value) { mTextHeight = Value; }

  // The pen width and the dash and gap lengths the next stroke uses. Relative to the reference length
  // R when Persent is on and a reference is set (a pen below 1 is raised to 1 unless the width is 0),
  // else the stored width with R = 1.
  void GetPen(double& Pen, double& Dash, double& Gap) const;
  // Strokes every contour of Polygon onto Buffer; Polygon is not changed.
  void DrawPolygon(TBitmap32* Buffer, TPolygon32& Polygon) override;

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  // "Persent", "Width", "Style", "DashStyle", "DashLength", read back as stored.
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  virtual void DoSetWidth(float New, float Old);
  virtual void DoSetStyle(TPlxStrokeStyle New, TPlxStrokeStyle Old);
  virtual void DoSetDashStyle(TPlxStrokeDashStyle New, TPlxStrokeDashStyle Old);
  virtual void DoSetDashLength(const TFloatPoint& New, const TFloatPoint& Old);
  virtual void DoSetPersent(bool New, bool Old);

private:
  float mWidth = 0.1f;
  TPlxStrokeStyle mStyle = ss_Solid;
  TPlxStrokeDashStyle mDashStyle = sds_Rounded;
  TFloatPoint mDashLength{4, 1.5f};
  bool mPersent = true;
  const float* mTextHeight = nullptr;
};

// Cuts a contour (16.16 fixed points) into dashes of length Dash separated by gaps of length Gap,
// starting with a dash at the first point and running on across the vertices; with Closed the segment
// from the last point back to the first is walked too. Every dash is a list of fixed points; the last
// may hold a single point or none. The result is empty for a contour without points, for lengths that
// are not finite numbers above 0, when the contour would make more than a million dashes, and when
// anything fails.
TArrayOfArrayOfFixedPoint PlxSplitDashes(const TArrayOfFixedPoint& Points, double Dash, double Gap, bool Closed);
