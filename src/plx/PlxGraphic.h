// The drawable base of the layer engine and the base of its lists of drawables.
//
// A drawable does not know the document it lives in: it asks its surroundings, through eleven
// callbacks, for the print mode, the units, the resolution, the design scale and the viewport, and
// converts between the coordinate systems with them:
//   orig units     the document's own lengths
//   design units   orig units times the design scale (1 while printing)
//   view           the plane of the drawables' geometry
//   screen         view coordinates times the viewport scale plus the viewport shift, per axis
//                  (identity while printing); mouse points arrive in screen coordinates
// A drawable without callbacks works with print mode off, pixels, 96 dpi, design scale 1, shift
// (0, 0) and scale (1, 1). A new drawable takes every callback it has not been given from the
// nearest drawable up its owner chain.
//
// The list paints its items from the first (bottom) to the last (top), keeps the mouse buttons
// held, chooses by hit testing the item under the mouse (Active) and passes mouse events to it.
#pragma once

#include <QFlags>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/base/Types.h"
#include "platform/widgets/InputTypes.h"
#include "plx/PlxFormat.h"
#include "plx/PlxObjectEx.h"

class TBitmap32;
class TPlxGraphic;

enum TPlxPaintFlagItem : uint8_t { pf_Bitmap = 0x01, pf_Corner = 0x02, pf_Print = 0x04 };
Q_DECLARE_FLAGS(TPlxPaintFlag, TPlxPaintFlagItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPlxPaintFlag)

enum TPlxHitTestFlagItem : uint8_t { htf_Bitmap = 0x01, htf_Corner = 0x02 };
Q_DECLARE_FLAGS(TPlxHitTestFlag, TPlxHitTestFlagItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPlxHitTestFlag)

// A set of mouse buttons.
class TPlxMouseButtons {
public:
  bool Contains(TMouseButton Button) const { return (mBits >> Button) & 1u; }
  bool Empty() const { return mBits == 0; }
  void Include(TMouseButton Button) { mBits |= static_cast<uint8_t>(1u << Button); }
  void Exclude(TMouseButton Button) { mBits &= static_cast<uint8_t>(~(1u << Button)); }
  friend bool operator==(const TPlxMouseButtons&, const TPlxMouseButtons&) = default;

private:
  uint8_t mBits = 0;
};

using TPlxSetPrintModeEvent = std::function<void(TPlxGraphic* Sender, bool Mode)>;
using TPlxGetPrintModeEvent = std::function<void(TPlxGraphic* Sender, bool& Mode)>;
using TPlxSetUnitsEvent = std::function<void(TPlxGraphic* Sender, TPlxUnits Units)>;
using TPlxGetUnitsEvent = std::function<void(TPlxGraphic* Sender, TPlxUnits& Units)>;
using TPlxSetDpiEvent = std::function<void(TPlxGraphic* Sender, float Dpi)>;
using TPlxGetDpiEvent = std::function<void(TPlxGraphic* Sender, float& Dpi)>;
using TPlxSetDesignEvent = std::function<void(TPlxGraphic* Sender, float Scale)>;
using TPlxGetDesignEvent = std::function<void(TPlxGraphic* Sender, float& Scale)>;
using TPlxSetViewportEvent =
    std::function<void(TPlxGraphic* Sender, const TFloatPoint& Shift, const TFloatPoint& Scale)>;
using TPlxGetViewportEvent = std::function<void(TPlxGraphic* Sender, TFloatPoint& Shift, TFloatPoint& Scale)>;
using TPlxUpdateArea = std::function<void(TPlxGraphic* Sender, const TFloatRect& Rect)>;

class TPlxGraphic : public TPlxObject6 {
  PLX_OBJECT_CLASS(TPlxGraphic)

public:
  // Free text for the host; stored in documents (attribute "Data") and copied by Assign.
  QString Data;

  TPlxSetPrintModeEvent OnSetPrintMode;
  TPlxGetPrintModeEvent OnGetPrintMode;
  TPlxSetUnitsEvent OnSetUnits;
  TPlxGetUnitsEvent OnGetUnits;
  TPlxSetDpiEvent OnSetDpi;
  TPlxGetDpiEvent OnGetDpi;
  TPlxSetDesignEvent OnSetDesign;
  TPlxGetDesignEvent OnGetDesign;
  TPlxSetViewportEvent OnSetViewport;
  TPlxGetViewportEvent OnGetViewport;
  TPlxUpdateArea OnUpdateArea;

  // False unless OnGetPrintMode answers.
  bool GetPrintMode() const;
  bool PrintMode() const { return GetPrintMode(); }
  void SetPrintMode(bool Value);
  // u_Px unless OnGetUnits answers.
  TPlxUnits GetUnits() const;
  TPlxUnits Units() const { return GetUnits(); }
  void SetUnits(TPlxUnits Value);
  // 96 unless OnGetDpi answers.
  float GetDpi() const;
  float Dpi() const { return GetDpi(); }
  void SetDpi(float Value);
  // 1 in print mode or when OnGetDesign is not set, else its answer.
  void GetDesign(float& Scale) const;
  float GetDesign() const;
  void SetDesign(float Scale);

  // Every coordinate multiplied (OrigToDesign) or divided (DesignToOrig) by the design scale.
  float OrigToDesign(float Value) const;
  TFloatPoint OrigToDesign(const TFloatPoint& Value) const;
  TFloatRect OrigToDesign(const TFloatRect& Value) const;
  float DesignToOrig(float Value) const;
  TFloatPoint DesignToOrig(const TFloatPoint& Value) const;
  TFloatRect DesignToOrig(const TFloatRect& Value) const;

  virtual void SetViewport(const TFloatPoint& Shift, const TFloatPoint& Scale);
  // Shift (0, 0) and scale (1, 1) in print mode or when OnGetViewport is not set, else its answer.
  virtual void GetViewport(TFloatPoint& Shift, TFloatPoint& Scale) const;

  // Screen to view: a single value uses the smaller of the two shifts and the smaller of the two
  // scales, points and rectangles each axis's own.
  float ScreenToView(float Value) const;
  TFloatPoint ScreenToView(const TFloatPoint& Value) const;
  TFloatRect ScreenToView(const TFloatRect& Value) const;
  // View to screen; with Mini points and rectangles use the smaller shift and scale on both axes.
  float ViewToScreen(float Value) const;
  TFloatPoint ViewToScreen(const TFloatPoint& Value, bool Mini) const;
  TFloatRect ViewToScreen(const TFloatRect& Value, bool Mini) const;

  // The cursor over the screen point Point, crNone when the drawable is not hit; the default
  // cursor here.
  virtual TCursor HitTest(const TFloatPoint& Point, TPlxHitTestFlag Flag);
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point);
  virtual void MouseClick(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point);
  virtual void MouseMove(TShiftState Shift, const TFloatPoint& Point);
  virtual void Paint(TBitmap32* Buffer, TPlxPaintFlag Flag);
  // Paints in print mode (switched on for the call and off again afterwards, also on an exception).
  // An empty Buffer is first sized to PrintSize, each side rounded; a size below one pixel leaves
  // it empty and nothing is painted.
  virtual void Print(TBitmap32* Buffer);

  // What the drawables with a placement answer; none here.
  // The size a print into an empty buffer takes.
  virtual bool PrintSize(TFloatPoint& Size) const;
  // The rectangle that the list's hit test compares to prefer the innermost of nested items.
  virtual bool HitRect(TFloatRect& Rect) const;
  // A layer that can show the hover highlight of the list's hit test (one not fully transparent).
  virtual bool IsHoverLayer() const { return false; }
  // Shows the hover highlight when the layer is in no drag mode; clears it when it shows it.
  virtual void SetHoverHighlight() {}
  virtual void ClearHoverHighlight() {}
  // The question the list's relaxed search asks its final candidate: HitTest with htf_Bitmap here.
  virtual TCursor RelaxedHitTest(const TFloatPoint& Point);

  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  // Clears Data and takes the callbacks not set from the nearest drawable up the owner chain.
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
};

class TPlxGraphicList : public TPlxObjectList2 {
  PLX_OBJECT_CLASS(TPlxGraphicList)

public:
  // The item that receives the mouse events; nil when none (or when it has been freed).
  TPlxGraphic* Active() const;
  void SetActive(TPlxGraphic* Value);
  // The buttons held down now (left, right, middle).
  TPlxMouseButtons Buttons() const { return mButtons; }

  // Chooses the item under the screen point Point (see the class comment of the source) and
  // returns its cursor, crNone when nothing is hit. While a button is held, Active and the cursor
  // stay as they are.
  virtual TCursor HitTest(const TFloatPoint& Point);
  // Adds a left, right or middle button to Buttons, then passes the press to Active.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point);
  // Passes the release to Active; every release of a left, right or middle button is a click
  // (MouseClick) and removes the button from Buttons.
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point);
  virtual void MouseClick(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point);
  // Reaches Active only while a button is held.
  virtual void MouseMove(TShiftState Shift, const TFloatPoint& Point);
  // Paints the visible drawables from the first to the last.
  virtual void Paint(TBitmap32* Buffer, TPlxPaintFlag Flag);

protected:
  void Construct() override;

private:
  struct TFound {
    TPlxGraphic* Item = nullptr;
    TCursor Cursor = crNone;
  };
  // The visible drawable at Index, or nil.
  TPlxGraphic* VisibleGraphic(int32_t Index) const;
  TFound Search(const TFloatPoint& Point, TPlxHitTestFlag Flag);
  TFound RelaxedSearch(const TFloatPoint& Point);
  void Highlight(const TFound& Found);
  void ClearHighlight(const TPlxGraphic* Except);
  void Choose(const TFound& Found, const TPlxGraphic* KeepHighlight);

  TPlxGraphic* mActive = nullptr;
  std::weak_ptr<const void> mActiveAlive;
  TPlxMouseButtons mButtons;
  TCursor mCursor = crDefault;
};
