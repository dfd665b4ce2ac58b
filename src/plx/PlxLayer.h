// The layers of a page. TPlxLayer is the base of every layer kind: it places, rotates, hit-tests
// and drags itself, keeps its rendered image (Buffer) with its filters and effects, its transparency
// and the host's ID, and paints the buffer onto the page with any of the entrance and exit
// animations. TPlxLayerBitmap draws its content into a bitmap of its own size, runs it through the
// filters and effects and maps it, rotated, into Buffer; it also edits one selected layer by its
// handles (move, resize, rotate), snapping to the page's grids.
//
// A layer reaches its page and the document view through two small interfaces, so that it renders
// and paints into a TBitmap32 on any thread with no widget (the preview and the render engine draw
// titles that way).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Types.h"
#include "platform/raster/AffineTransformation.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/Polygon32.h"
#include "platform/widgets/InputTypes.h"
#include "plx/PlxCollection.h"
#include "plx/PlxGraphicEx.h"

class TBitmap32;
class TPlxImage;
class TPlxFillPolygon;
class TPlxStrokePolygon;
class TPlxText;
class TStringList;
class TPlxGridAngle;
class TPlxGridRect;
class TPlxViewCorner;

// How a layer reacts to the mouse: not selected, the only selected one (handles), one of several
// selected ones (the group moves), point editing of vector layers, the hover outline shown.
enum TPlxLayerDragMode : uint8_t { ldm_None, ldm_Transform, ldm_MultyTransform, ldm_Polygon, ldm_HitTest };

// The entrance and exit animations of a layer; hosts store the ordinal.
enum TPlxLayerAnimation : uint8_t {
  laNone,
  laRollInLeft,
  laRollInRight,
  laRollOutLeft,
  laRollOutRight,
  laRollInTop,
  laRollInBottom,
  laRollOutTop,
  laRollOutBottom,
  laRunLineLeftToRight,
  laRunLineRightToLeft,
  laRunLineTopToBottom,
  laRunLineBottomToTop,
  laZoomIn,
  laZoomOut,
  laCharByCharIn,
  laDrawLeftToRight,
  laDrawRightToLeft,
  laDrawTopToBottom,
  laDrawBottomToTop,
  laDrawFromCenter,
  laRollFromLeft,
  laRollFromRight,
  laRollHorizFromCenter,
  laRollFromBottom,
  laRollFromTop,
  laRollVertFromCenter,
  laMoveFromCornerLT,
  laMoveFromCornerRT,
  laMoveFromCornerLB,
  laMoveFromCornerRB,
  laRunLineFromCornerLT,
  laRunLineFromCornerLB,
  laRunLineFromCornerRT,
  laRunLineFromCornerRB,
  laEraseLeftToRight,
  laEraseRightToLeft,
  laEraseTopToBottom,
  laEraseBottomToTop,
  laEraseToCenter,
  laStretchLeftToRight,
  laStretchRightToLeft,
  laStretchTopToBottom,
  laStretchBottomToTop,
  laStretchFromCenter,
  laCompressLeftToRight,
  laCompressRightToLeft,
  laCompressTopToBottom,
  laCompressBottomToTop,
  laCompressToCenter,
  laRollUpFromLeft,
  laRollUpFromRight,
  laRollUpHorizToCenter,
  laRollUpFromTop,
  laRollUpFromBottom,
  laRollUpVertToCenter,
  laMoveToCornerLT,
  laMoveToCornerRT,
  laMoveToCornerLB,
  laMoveToCornerRB,
};
constexpr int32_t kPlxLayerAnimationCount = 60;

// What a layer asks of the document view.
class TPlxLayerViewLink {
public:
  // Corner handle Index (0 the body, 1 .. 9 the 3 x 3 points, 10 rotation, 11 curve points); nil
  // outside 0 .. 11.
  virtual TPlxViewCorner* GetCorner(int32_t Index) const = 0;
  // The first selected layer, nil when none.
  virtual TPlxObject* GetActiveLayer() const = 0;
  // The selected layers, in selection order.
  virtual std::vector<TPlxObject*> ActiveLayers() const = 0;
  // False when the layer was not selected by the call.
  virtual bool SelectLayer(TPlxObject* Layer, bool MultyMode) = 0;
  virtual void DeSelectLayer(TPlxObject* Layer, bool Signal) = 0;
  // When False, layers whose Transparent is 1 are hit only while active.
  virtual bool SelectLayerTranparent() const = 0;
  virtual void SetSelectLayerTranparent(bool Value) = 0;
  // The view's own update bracket.
  virtual void BeginViewUpdate() = 0;
  virtual void EndViewUpdate(int32_t Level) = 0;
  // The view's buffer, whose resampler new layers take; nil when none.
  virtual const TBitmap32* ViewBuffer() const = 0;
  // The document's name=value table that text layers take their text from; nil when none.
  virtual TStringList* Database() const { return nullptr; }

protected:
  virtual ~TPlxLayerViewLink() = default;
};

// What a layer asks of its page. The page itself is a TPlxGraphic2 (its Location, Border and
// BorderEnable).
class TPlxLayerPageLink {
public:
  virtual TPlxLayerCollection* PageLayers() const = 0;
  virtual TPlxGraphic2* PageGraphic() = 0;
  virtual TPlxGridRect* PageGridRect() const = 0;
  virtual TPlxGridAngle* PageGridAngle() const = 0;
  virtual TPlxLayerViewLink* PageView() const = 0;

protected:
  virtual ~TPlxLayerPageLink() = default;
};

// A memory block of the host kept by the layer and freed with it.
struct TPlxLayerUserData {
  void* Data = nullptr;
  std::function<void(void*)> Deleter;
};

class TPlxLayer : public TPlxGraphic3 {
  PLX_OBJECT_CLASS(TPlxLayer)

public:
  // While True, SetTransparent stores the value without history or update (playback).
  bool FastChangeTransparent = false;

  TPlxLayerViewLink* View() const { return mView; }
  TPlxLayerPageLink* Page() const { return mPage; }
  // The rendered image: content with filters and effects, rotated into BoundPosition.
  TBitmap32* Buffer() const { return mBuffer.get(); }
  TPlxFilterCollection* Filters() const { return mFilters; }
  TPlxEffectCollection* Effects() const { return mEffects; }

  // 0 opaque .. 1 invisible.
  float Transparent() const { return mTransparent; }
  void SetTransparent(float Value);
  // The host's identifier, -1 for none.
  int64_t ID() const { return mID; }
  void SetID(int64_t Value) { mID = Value; }
  // Hit test by the buffer's alpha (True) or by the rotated rectangle.
  bool HitAlpha() const { return mHitAlpha; }
  void SetHitAlpha(bool Value) { mHitAlpha = Value; }
  int32_t HitAlphaSize() const { return mHitAlphaSize; }
  void SetHitAlphaSize(int32_t Value) { mHitAlphaSize = Value; }

  bool Drag() const { return mDrag; }
  void SetDrag(bool Value) { mDrag = Value; }
  TPlxLayerDragMode DragMode() const { return mDragMode; }
  void SetDragMode(TPlxLayerDragMode Value) { mDragMode = Value; }
  TFloatPoint DragMouse() const { return mDragMouse; }
  void SetDragMouse(const TFloatPoint& Value) { mDragMouse = Value; }
  int32_t DragCorner() const { return mDragCorner; }
  void SetDragCorner(int32_t Value) { mDragCorner = Value; }
  TFloatRect TempPosition() const { return mTempPosition; }
  void SetTempPosition(const TFloatRect& Value) { mTempPosition = Value; }

  // Set by the host before each repaint; the setter records nothing and opens no update.
  TPlxLayerAnimation LayerAnimation() const { return mLayerAnimation; }
  void SetLayerAnimation(TPlxLayerAnimation Value);
  float ProgressAnimation() const { return mProgressAnimation; }
  void SetProgressAnimation(float Value) { mProgressAnimation = Value; }

  // The host's block, freed (by its deleter) when the layer is destroyed; a previous block is freed
  // when another is set.
  void* UserData() const { return mUserData.Data; }
  void SetUserData(void* Data, std::function<void(void*)> Deleter);

  // Position set to the rectangle centred on the page with W and H as fractions of its size.
  virtual void DefaultLocation(float W, float H);

  // The alpha hit test of a view point: a window of HitAlphaSize around it in Buffer.
  bool BufferHitTest(const TFloatPoint& Point) const;
  bool BufferHitTest(const TFloatRect& Rect) const;

  void SetViewport(const TFloatPoint& Shift, const TFloatPoint& Scale) override;
  void GetViewport(TFloatPoint& Shift, TFloatPoint& Scale) const override;

  TCursor HitTest(const TFloatPoint& Point, TPlxHitTestFlag Flag) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) override;
  void MouseClick(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) override;
  void MouseMove(TShiftState Shift, const TFloatPoint& Point) override;
  // Draws Buffer onto the target with the transparency and the animation (see the source).
  void Paint(TBitmap32* Buffer, TPlxPaintFlag Flag) override;

  bool IsHoverLayer() const override { return mTransparent != 1; }
  void SetHoverHighlight() override;
  void ClearHoverHighlight() override;
  TCursor RelaxedHitTest(const TFloatPoint& Point) override;

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Attach() override;
  void Construct() override;
  void Destruct() override;
  void Detach() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  void DoSetVisible(bool Value, bool Old) override;
  virtual void DoSetTransparent(float Value, float Old);
  virtual void DoSetLayerAnimation(TPlxLayerAnimation Value, TPlxLayerAnimation Old);
  // The character-by-character entrance of a text layer: re-renders Buffer with the part of the text
  // shown at progress P into the target rectangle R (screen units) and answers True; False here, so
  // that the layer is drawn in place.
  virtual bool PaintCharByChar(TBitmap32* Target, const TFloatRect& R, float P);

  // The page's Location (its own units), (0, 0, 0, 0) without a page.
  TFloatRect PageLocation() const;
  // The handle Index of the view, nil without a view.
  TPlxViewCorner* Corner(int32_t Index) const;
  // The corner points 0, 2, 8, 6 in screen units.
  void ScreenQuad(TFloatPoint (&Quad)[4]) const;
  // The outline through the screen quad, each side in the stroke colour of handles 2, 6, 8, 4.
  void PaintOutline(TBitmap32* Target, const TFloatPoint (&Quad)[4]) const;

  std::unique_ptr<TBitmap32> mBuffer;
  // Scratch bitmap: the roll slices.
  std::unique_ptr<TBitmap32> mTempBuffer;
  // The print backup of Buffer, apart from the slices so that a print during a roll restores it.
  std::unique_ptr<TBitmap32> mPrintBuffer;

  // Whether DoUpdate at level 2 writes every pixel of Buffer whatever it held: a print then only
  // moves Buffer's pixels aside (and back) and reuses the last print's, instead of copying them.
  virtual bool UpdateRewritesBuffer() const { return false; }

private:
  void PaintAnimation(TBitmap32* Target, const TFloatRect& R);
  void PaintRoll(TBitmap32* Target, const TFloatRect& R, int32_t Kind, float P);

  TPlxLayerViewLink* mView = nullptr;
  TPlxLayerPageLink* mPage = nullptr;
  float mTransparent = 0;
  int64_t mID = -1;
  TPlxFilterCollection* mFilters = nullptr;
  TPlxEffectCollection* mEffects = nullptr;
  bool mHitAlpha = true;
  int32_t mHitAlphaSize = 5;
  bool mDrag = false;
  TPlxLayerDragMode mDragMode = ldm_None;
  TFloatPoint mDragMouse{0, 0};
  int32_t mDragCorner = 0;
  TFloatRect mTempPosition{0, 0, 0, 0};
  TPlxLayerAnimation mLayerAnimation = laNone;
  float mProgressAnimation = 1.0f;
  TPlxLayerUserData mUserData;
};

class TPlxLayerBitmap : public TPlxLayer {
  PLX_OBJECT_CLASS(TPlxLayerBitmap)

public:
  // The content at the layer's own size, before rotation.
  TBitmap32* Bitmap() const { return mBitmap.get(); }
  // Keep proportions when resizing.
  bool Prop() const { return mProp; }
  void SetProp(bool Value);

  TCursor HitTest(const TFloatPoint& Point, TPlxHitTestFlag Flag) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) override;
  void MouseMove(TShiftState Shift, const TFloatPoint& Point) override;
  void Paint(TBitmap32* Buffer, TPlxPaintFlag Flag) override;

  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void Destruct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  // Renders: content (when it must be redrawn), filters, effects, then the rotated map into Buffer.
  void DoUpdate() override;
  // The map into Buffer sizes and clears it first (and a swap of its pixels defeats the map's cache).
  bool UpdateRewritesBuffer() const override { return mBitmap != nullptr; }
  // Draws the content into Bitmap, already sized to Location and cleared; opaque red here.
  virtual void DrawBitmap(const TFloatRect& Location, const TFloatRect& Client);
  virtual void DoSetProp(bool Value, bool Old);
  // Maps Bitmap onto the corner points 0, 2, 6 of the rotated Position, less Origin, in Target.
  void MapBitmap(TBitmap32& Target, const TFloatPoint& Origin) const;
  // Bitmap sized to Location (emptied when it cannot be) and cleared, unless the kind clears it while
  // drawing (ClearsOwnBitmap); Buffer takes its resampler.
  void SizeBitmap(const TFloatRect& Location);
  // A kind whose every path from SizeBitmap to a drawn Bitmap clears or wholly covers the bitmap
  // itself, so that SizeBitmap need not clear it first.
  virtual bool ClearsOwnBitmap() const { return false; }
  // Pre-filters and effects over Client, post-filters over the local Position.
  void ApplyFiltersAndEffects(const TFloatRect& Client);
  // Buffer sized to BoundPosition and cleared, then Bitmap mapped into it. When neither the pixels
  // of Bitmap and Buffer nor the mapping relative to BoundPosition changed since the last call (a
  // layer only moved), Buffer already holds that picture and is left as it is.
  void MapIntoBuffer(const TFloatRect& BoundPosition);

  std::unique_ptr<TBitmap32> mBitmap;
  // Scratch bitmap: a polygon's stroke.
  std::unique_ptr<TBitmap32> mTempBitmap;
  // Bitmap's pixels while a print draws the layer.
  std::unique_ptr<TBitmap32> mPrintBitmap;

private:
  TCursor RotateCursor(TCursor Cursor) const;

  // What the last MapIntoBuffer mapped: the pixel states of both bitmaps after it, the buffer's
  // size, the mapped corners relative to the buffer's origin and the settings the mapping reads.
  struct TMapped {
    uint64_t Source = 0, Target = 0;
    int32_t Width = -1, Height = -1;
    TFloatPoint Corners[3];
    TResampler Resampler;
    TDrawMode DrawMode = dmOpaque;
    TCombineMode CombineMode = cmBlend;
    uint8_t MasterAlpha = 255;
    friend bool operator==(const TMapped&, const TMapped&) = default;
  };
  TMapped mMapped;

  TFloatPoint mProps{1, 1};
  bool mPropSwap = false;
  bool mProp = false;
  float mTempAngle = 0;
};

// Shading of the roll animations: a triangular profile, darkest (-Amount) at both edges of the
// band, added to red, green and blue (clamped), alpha unchanged. Rows 0 .. Count - 1 over the full
// width; columns First .. First + Count - 1 over the full height.
void AddRampRows(TBitmap32& Bitmap, uint8_t Amount, int32_t Count);
void AddRampColumns(TBitmap32& Bitmap, uint8_t Amount, int32_t First, int32_t Count);

// A picture layer: a still picture, an animated GIF or the frames of a video from its image source,
// stretched over the client rectangle and mirrored by FlipX and FlipY. New GIF or video frames
// redraw it at once (ImageChanged).
class TPlxLayerImage : public TPlxLayerBitmap {
  PLX_OBJECT_CLASS(TPlxLayerImage)

public:
  TPlxImage* Image() const { return mImage; }
  bool FlipX() const { return mFlipX; }
  void SetFlipX(bool Value);
  bool FlipY() const { return mFlipY; }
  void SetFlipY(bool Value);
  bool Sticker() const { return mSticker; }
  void SetSticker(bool Value) { mSticker = Value; }

  // Redraws the layer from the source's current frame unless an update is pending.
  void ImageChanged();
  // A still preview of an animated picture in Bmp: the ".spng" companion of the GIF when there is
  // one, else its first frame; cropped, mirrored, filtered and with the layer's effects. False
  // (Bmp untouched) for a source that is no animated GIF, False with Bmp sized to the layer and
  // cleared when no picture can be had.
  bool GetPreviewGifBitmap(TBitmap32& Bmp);

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void Destruct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  void DoUpdate() override;
  void DrawBitmap(const TFloatRect& Location, const TFloatRect& Client) override;
  void DoSetProp(bool Value, bool Old) override;
  virtual void DoSetFlipX(bool Value, bool Old);
  virtual void DoSetFlipY(bool Value, bool Old);

private:
  // Draws the source's Bitmap mirrored by FlipX and FlipY, stretched into Client rounded, and leaves
  // the source's Bitmap as delivered (a paused video keeps its frame between draws).
  void DrawSourceMirrored(const TFloatRect& Client);

  TPlxImage* mImage = nullptr;
  bool mFlipX = false;
  bool mFlipY = false;
  bool mSticker = false;
};

class TPlxLayerLogo : public TPlxLayerImage {
  PLX_OBJECT_CLASS(TPlxLayerLogo)
};

class TPlxLayerPicture : public TPlxLayerImage {
  PLX_OBJECT_CLASS(TPlxLayerPicture)
};

// A vector layer: an outline filled and stroked into the layer's bitmap. With Adaptive the outline
// is stretched from its own bounding box onto the client rectangle at every drawing. The outline is
// not stored: every kind rebuilds it when it draws.
class TPlxLayerPolygon : public TPlxLayerBitmap {
  PLX_OBJECT_CLASS(TPlxLayerPolygon)

public:
  TPolygon32* Polygon() const { return mPolygon.get(); }
  TPolygon32* AdaptivePolygon() const { return mAdaptivePolygon.get(); }
  TAffineTransformation* AdaptiveTransform() const { return mAdaptiveTransform.get(); }
  bool Adaptive() const { return mAdaptive; }
  void SetAdaptive(bool Value) { mAdaptive = Value; }
  TPlxFillPolygon* Fill() const { return mFill; }
  TPlxStrokePolygon* Stroke() const { return mStroke; }

  void DefaultLocation(float W, float H) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void Destruct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  // Sets the margin from the fill's growth and the stroke's width, then renders.
  void DoUpdate() override;
  void DrawBitmap(const TFloatRect& Location, const TFloatRect& Client) override;
  // The outline DrawBitmap fills and strokes: a copy of AdaptivePolygon.
  virtual void BuildPolygon(TPolygon32& Target, const TFloatRect& Location, const TFloatRect& Client);
  // DrawBitmap's steps for the current Polygon, without a kind rebuilding it first. It starts from a
  // bitmap left uncleared by SizeBitmap: the fill's prepared surface covers all of it, or it is
  // cleared here; every kind's DrawBitmap ends in it.
  void DrawPolygonBitmap(const TFloatRect& Location, const TFloatRect& Client);
  bool ClearsOwnBitmap() const override { return true; }
  // A text layer with an enabled shadow keeps a transparent black ground under its outline.
  virtual bool KeepsBlackGround() const { return false; }

private:
  void UpdateAdaptivePolygon(const TFloatRect& Client);

  std::unique_ptr<TPolygon32> mPolygon;
  std::unique_ptr<TPolygon32> mAdaptivePolygon;
  std::unique_ptr<TAffineTransformation> mAdaptiveTransform;
  bool mAdaptive = true;
  TPlxFillPolygon* mFill = nullptr;
  TPlxStrokePolygon* mStroke = nullptr;
};

// The largest relative blur radius of a text layer's shadow (a fraction of the shorter side): a
// document's larger value is read as this.
constexpr float PlxTextMaxShadowSmooth = 0.1f;

// A text filled and outlined like any outline, rebuilt from its text at every drawing; its text may
// come from the document's name=value table through DatabaseTag.
class TPlxLayerText : public TPlxLayerPolygon {
  PLX_OBJECT_CLASS(TPlxLayerText)

public:
  TPlxText* Text() const { return mText; }
  QString DatabaseTag() const { return mDatabaseTag; }
  void SetDatabaseTag(const QString& Value);
  // The view's table, nil without a view.
  TStringList* Database() const;

  // Draws the current Polygon as it is (the typing entrance fills it with the first characters).
  void DrawCurrentPolygon(const TFloatRect& Location, const TFloatRect& Client);

  void DefaultLocation(float W, float H) override;
  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void Destruct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  void DrawBitmap(const TFloatRect& Location, const TFloatRect& Client) override;
  bool PaintCharByChar(TBitmap32* Target, const TFloatRect& R, float P) override;
  bool KeepsBlackGround() const override;
  virtual void DoSetDatabaseTag(const QString& Value, const QString& Old);

private:
  TPlxText* mText = nullptr;
  QString mDatabaseTag;
};

// How the control points of a curve layer become the curve; stored as 0 .. 4.
enum TPlxLayerCurveMode : uint8_t {
  lcm_Flat,
  lcm_CubicBezier,
  lcm_CubicSpline,
  lcm_QuadraticBezier,
  lcm_QuadraticSpline
};

// A freely drawn line: control points (one contour per cluster, page units in 16.16 fixed point)
// made into a polyline or a Bezier or spline curve and stroked straight into Buffer. In point
// editing (ldm_Polygon) a press on a vertex handle drags that point, elsewhere the whole curve.
class TPlxLayerCurve : public TPlxLayer {
  PLX_OBJECT_CLASS(TPlxLayerCurve)

public:
  TPolygon32* Polygon() const { return mPolygon.get(); }
  TPlxLayerCurveMode Mode() const { return mMode; }
  void SetMode(TPlxLayerCurveMode Value);
  TPlxStrokePolygon* Fill() const { return mFill; }

  // Moves one control point to Point (page units); in cubic Bezier mode an on-curve point takes its
  // two handles along. Nothing for a cluster or vertex outside the contours.
  void MovePoint(int32_t Cluster, int32_t Vertex, const TFloatPoint& Point);
  // Moves every point by +Offset (Cluster -1) or the points of one cluster by -Offset.
  void MovePoints(int32_t Cluster, const TFloatPoint& Offset);

  TCursor HitTest(const TFloatPoint& Point, TPlxHitTestFlag Flag) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) override;
  void MouseMove(TShiftState Shift, const TFloatPoint& Point) override;
  void Paint(TBitmap32* Buffer, TPlxPaintFlag Flag) override;

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void Destruct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  void DoUpdate() override;
  void EndForce() override;
  void DoSetLocation(const TFloatRect& New, const TFloatRect& Old) override;
  virtual void DrawCurve(const TFloatRect& Location, const TFloatRect& Client);
  virtual void BuildCurve(TPolygon32& Polygon, const TFloatRect& Location, const TFloatRect& Client);
  virtual void DoSetMode(TPlxLayerCurveMode Value, TPlxLayerCurveMode Old);

private:
  TFloatRect PointsBound() const;
  // The client rectangle set to the points' bounding box.
  void ClientToPoints();
  // The first vertex whose handle answers at the screen point; false when none.
  bool VertexAt(const TFloatPoint& Screen, int32_t& Cluster, int32_t& Vertex) const;

  std::unique_ptr<TPolygon32> mPolygon;
  TPlxLayerCurveMode mMode = lcm_Flat;
  TPlxStrokePolygon* mFill = nullptr;
  int32_t mDragCluster = -1;
  int32_t mDragVertex = -1;
  TFloatRect mTempBound{0, 0, 0, 0};
  TFloatPoint mTempPoint{0, 0};
};

// The text of a "Cluster" element: x1;y1;x2;y2;... each number followed by ";".
QString PlxCurveClusterText(const TArrayOfFixedPoint& Contour);
// A "Cluster" text read back: pairs of numbers ("." or "," as decimal separator, 0 for a part that
// is no number); an odd count gives an empty contour.
TArrayOfFixedPoint PlxCurveClusterPoints(const QString& Text);

// The filter list (holding a mask) and the effect list (contour, frame, glow, shadow, reflection)
// that a layer and a crop frame start with, owned by Owner; read (emptied first) and written as
// children, each written only when it holds something.
void PlxCreateLayerLists(TPlxObject* Owner, TPlxFilterCollection*& Filters, TPlxEffectCollection*& Effects);
void PlxLoadLayerLists(const TPlxXmlNote& Note, TPlxPacked* Pack, TPlxFilterCollection* Filters,
                       TPlxEffectCollection* Effects);
void PlxSaveLayerLists(TPlxXmlNote& Note, TPlxPacked* Pack, TPlxFilterCollection* Filters,
                       TPlxEffectCollection* Effects);

// The handle drag of a rectangle shared by the bitmap layer and the crop frame: TempPosition dragged
// by handle Corner (1 .. 9, 5 the move) over the mouse step D (previous point minus the new one,
// view units), turned by Angle; with Prop the proportions Props are kept. Resizing handles leave at
// least 10 units plus Margin and Border. Anchor answers the point that stays in place (-1 for none).
TFloatRect PlxDragHandle(const TFloatRect& TempPosition, const TFloatPoint& D, float Angle, const TFloatPoint& Props,
                         bool Prop, int32_t Corner, const TFloatRect& Margin, const TFloatRect& Border, int32_t& Anchor);
// Target's Position set to Rect, snapped to Grid (when given and Target is not turned) and with the
// point Anchor kept where it is.
void PlxPlaceDragged(TPlxGraphic3& Target, const TFloatRect& Rect, int32_t Corner, int32_t Anchor,
                     const TPlxGridRect* Grid, bool Prop);
// A viewport shift moved by Sign times the page's border (when enabled): what is drawn on a page
// starts inside its border.
void PlxPageViewport(const TPlxGraphic2* Page, TFloatPoint& Shift, const TFloatPoint& Scale, float Sign);
// The rectangle centred on the page with W and H as fractions of its size.
TFloatRect PlxPageCentred(const TPlxGraphic2* Page, float W, float H);

void RegisterPlxLayerClasses();
