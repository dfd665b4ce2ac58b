// The crop frame of a page: a rectangle the user moves and resizes by the same handles as a layer.
// While CropMode is on it is drawn as a dashed outline with handles and everything outside it is
// darkened. The page creates it, keeps it outside its layer list and reports its Location as the
// crop rectangle. It has no content of its own: its buffer, filters and effects only travel with the
// document.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/Types.h"
#include "plx/PlxGraphicEx.h"

class TBitmap32;
class TPlxView;
class TPlxPage;
class TPlxFilterCollection;
class TPlxEffectCollection;

// The crop frame's own drag modes (it is never hover-highlighted).
enum TPlxCropDragMode : uint8_t { cdm_None, cdm_Transform, cdm_MultyTransform, cdm_Polygon };

class TPlxCropLayer : public TPlxGraphic3 {
  PLX_OBJECT_CLASS(TPlxCropLayer)

public:
  TPlxView* View() const { return mView; }
  TPlxPage* Page() const { return mPage; }
  // Stays empty.
  TBitmap32* Buffer() const { return mBuffer.get(); }
  TPlxFilterCollection* Filters() const { return mFilters; }
  TPlxEffectCollection* Effects() const { return mEffects; }

  float Transparent() const { return mTransparent; }
  void SetTransparent(float Value);
  bool HitAlpha() const { return mHitAlpha; }
  void SetHitAlpha(bool Value) { mHitAlpha = Value; }
  int32_t HitAlphaSize() const { return mHitAlphaSize; }
  void SetHitAlphaSize(int32_t Value) { mHitAlphaSize = Value; }
  bool Drag() const { return mDrag; }
  TPlxCropDragMode DragMode() const { return mDragMode; }
  void SetDragMode(TPlxCropDragMode Value) { mDragMode = Value; }
  TFloatPoint DragMouse() const { return mDragMouse; }
  int32_t DragCorner() const { return mDragCorner; }
  TColor32 StrokeColor() const { return mStrokeColor; }
  void SetStrokeColor(TColor32 Value) { mStrokeColor = Value; }
  // The frame is shown and the outside darkened; recorded in the history.
  bool CropMode() const { return mCropMode; }
  void SetCropMode(bool Value);
  // Keep proportions when resizing; not recorded.
  bool Prop() const { return mProp; }
  void SetProp(bool Value);

  virtual void DefaultLocation(float W, float H);

  void SetViewport(const TFloatPoint& Shift, const TFloatPoint& Scale) override;
  void GetViewport(TFloatPoint& Shift, TFloatPoint& Scale) const override;
  TCursor HitTest(const TFloatPoint& Point, TPlxHitTestFlag Flag) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) override;
  void MouseClick(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) override;
  void MouseMove(TShiftState Shift, const TFloatPoint& Point) override;
  // While CropMode is on, whatever the flags: the outside darkened, the dashed outline, the handles.
  void Paint(TBitmap32* Buffer, TPlxPaintFlag Flag) override;

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void Destruct() override;
  void Detach() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  void DoSetVisible(bool Value, bool Old) override;
  virtual void DoSetTransparent(float Value, float Old);
  virtual void DoSetCropMode(bool Value, bool Old);

private:
  TPlxView* mView = nullptr;
  TPlxPage* mPage = nullptr;
  std::unique_ptr<TBitmap32> mBuffer;
  std::unique_ptr<TBitmap32> mTempBuffer;
  float mTransparent = 0;
  TPlxFilterCollection* mFilters = nullptr;
  TPlxEffectCollection* mEffects = nullptr;
  bool mHitAlpha = true;
  int32_t mHitAlphaSize = 5;
  bool mDrag = false;
  TPlxCropDragMode mDragMode = cdm_Transform;
  TFloatPoint mDragMouse{0, 0};
  int32_t mDragCorner = 0;
  TFloatRect mTempPosition{0, 0, 0, 0};
  bool mCropMode = false;
  TColor32 mStrokeColor = 0xFF007F00u;
  TFloatPoint mProps{1, 1};
  bool mProp = false;
  bool mPropSwap = false;
};

// A dashed line from A to B: pieces of length Dash from A, every other one drawn (the first one
// drawn), then a line from the end of the last whole piece to B. Only the pieces that can meet the
// target's clip rectangle are walked; a length or dash that is not finite, or a dash not above 0,
// draws nothing.
void PlxDrawDashedLine(TBitmap32& Target, const TFloatPoint& A, const TFloatPoint& B, double Dash, TColor32 Color);
