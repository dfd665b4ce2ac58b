// The layer document (TPlxView) and its corner handles.
//
// A TPlxView owns the pages, the undo history, the print format, the name=value table that feeds
// tagged text layers, the selection of pages and layers, the viewport that fits the active pages
// into its buffer, and the buffer itself. It is no widget: a document loads, fits (Resize), renders
// (Paint into any TBitmap32) and saves on whatever thread holds it. A host that shows it on screen
// gives it a Canvas, which receives each finished frame with the handles drawn over it.
//
// The corner handles: the squares or pictures drawn on a selected layer's corner
// points and hit-tested under the mouse, each with the cursor it shows. Handle 0 is a layer's body,
// 1 .. 9 the 3 x 3 grid of the layer's corner points row by row, 10 the rotation handle and 11 the
// points of curve layers.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/StringList.h"
#include "platform/base/Types.h"
#include "platform/widgets/InputTypes.h"
#include "plx/PlxCollection.h"
#include "plx/PlxFormat.h"
#include "plx/PlxGraphic.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxObject.h"

class TBitmap32;
class TPlxImage;
class TPlxPage;
class QMimeData;

enum TPlxViewCornerStyle : uint8_t { vcs_Rect, vcs_Image, vcs_None };

class TPlxViewCorner : public TPlxObject {
  PLX_OBJECT_CLASS(TPlxViewCorner)

public:
  TPlxViewCornerStyle Style = vcs_Rect;
  // Half the side of a square handle, in screen pixels.
  float RectSize = 5.0f;
  TColor32 FillColor = 0xFFFF0000u;
  TColor32 StrokeColor = 0xFF7F7F7Fu;
  TCursor Cursor = crDrag;

  // The picture of an image handle; writing the name loads the file (cropped).
  QString ImageFileName() const;
  void SetImageFileName(const QString& Value);
  TPlxImage* Image() const { return mImage; }

  // The rectangle the handle covers around Point (screen pixels, right and bottom exclusive); empty
  // for vcs_None and for an image handle without a picture.
  TRect HandleRect(const TFloatPoint& Point) const;
  // Draws the handle at Point, an image handle turned by Angle degrees about its middle.
  void Paint(TBitmap32* Buffer, const TFloatPoint& Point, float Angle);
  // Cursor when Mouse lies within the handle's reach of Point, else crNone. An image handle reaches
  // its full width and height (twice the half drawn around the point).
  TCursor HitTest(const TFloatPoint& Mouse, const TFloatPoint& Point) const;

protected:
  void Construct() override;
  void Destruct() override;

private:
  TPlxImage* mImage = nullptr;
};

enum TPlxViewMode : uint8_t { vm_Custom, vm_Stretch, vm_Fit };
enum TPlxViewClipboardMode : uint8_t { vcm_ActivePage = 0x01, vcm_ActiveLayer = 0x02 };
Q_DECLARE_FLAGS(TPlxViewClipboardModes, TPlxViewClipboardMode)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPlxViewClipboardModes)
enum TPlxViewLayerCenter : uint8_t { vlc_Vertical, vlc_Horizontal, vlc_Absolute };
enum TPlxViewLayerAlign : uint8_t {
  vla_Left,
  vla_Right,
  vla_Top,
  vla_Bottom,
  vla_MinWidth,
  vla_MaxWidth,
  vla_MinHeight,
  vla_MaxHeight
};

// The two clipboard formats: the XML text of a list of pages or of layers.
extern const QString kPlxClipboardPages;
extern const QString kPlxClipboardLayers;

// Where a document shows its finished frames. Frame is the buffer with the handles drawn over it;
// it is only valid during the call.
class TPlxViewCanvas {
public:
  virtual void DrawFrame(const TBitmap32& Frame) = 0;
  // True when the canvas repaints on its own schedule just now and renders the document then: the
  // document leaves its buffer as it is, asks the canvas for a paint (the canvas does that here) and
  // remembers that a frame is owed (TPlxView::FramePending).
  virtual bool DeferFrame() { return false; }

protected:
  virtual ~TPlxViewCanvas() = default;
};

class TPlxView;
using TPlxViewNotifyEvent = std::function<void(TPlxView* Sender)>;
using TPlxHistoryActionEvent = std::function<void(TPlxView* Sender, TPlxHistoryAction Action)>;
// Lets the host draw over the finished frame; a handler may replace the bitmap, and the one the
// handle holds afterwards is shown and freed.
using TPaint32Event = std::function<void(std::unique_ptr<TBitmap32>& Bitmap)>;

class TPlxView : public TPlxGraphic,
                 public TPlxLayerViewLink,
                 public TPlxFormatSizeListener,
                 public TPlxImageViewEvents {
  PLX_OBJECT_CLASS(TPlxView)

public:
  // The target of Flush; nil means no flush (the buffer keeps the content). Not owned.
  TPlxViewCanvas* Canvas = nullptr;
  TPaint32Event OnPaint32;
  TPlxViewNotifyEvent OnChangeActivePage;
  TPlxViewNotifyEvent OnChangeActiveLayer;
  TPlxHistoryActionEvent OnHistoryAction;

  // The content of the last update run: page backgrounds and layers, in screen pixels.
  TBitmap32* Buffer() const { return mBuffer.get(); }
  float DesignScale() const { return mDesignScale; }
  void SetDesignScale(float Value);
  TColor32 Color() const { return mColor; }
  void SetColor(TColor32 Value);
  TPlxViewMode ViewMode() const { return mViewMode; }
  void SetViewMode(TPlxViewMode Value);
  TFloatPoint ViewShift() const { return mViewShift; }
  void SetViewShift(const TFloatPoint& Value);
  TFloatPoint ViewScale() const { return mViewScale; }
  void SetViewScale(const TFloatPoint& Value);
  TPlxViewCorner* CornerCrop() const { return mCornerCrop; }

  TPlxPageCollection* Pages() const { return mPages; }
  TPlxObjectList2* ActivePages() const { return mActivePages; }
  TPlxObjectList2* ActiveLayerList() const { return mActiveLayers; }
  TPlxFormatPrint* Format() const { return mFormat; }
  TStringList* Database() const override { return mDatabase.get(); }
  QString UserData;

  // Selection.
  bool SelectPage(TPlxObject* Page, bool MultyMode);
  void DeSelectPage(TPlxObject* Page, bool Signal);
  void UnSelectPage(bool Signal);
  bool SelectLayer(TPlxObject* Layer, bool MultyMode) override;
  void DeSelectLayer(TPlxObject* Layer, bool Signal) override;
  void UnSelectLayer(bool Signal);
  int32_t GetActivePageCount() const;
  int32_t GetActiveLayerCount() const;
  // The topmost selected page or layer, nil when none.
  TPlxPage* GetActivePage() const;
  TPlxObject* GetActiveLayer() const override;
  std::vector<TPlxObject*> ActiveLayers() const override;

  // The document: one visible, active page and an empty history.
  void Empty();
  using TPlxGraphic::Load;
  // The history is cleared and nothing of the load is recorded; no page is active afterwards.
  bool Load(const QString& FileName, TPlxPacked* Pack) override;
  // The buffer sized Width x Height (what a control's size is to a widget host).
  virtual void Resize(int32_t Width, int32_t Height);
  // Sets every page to Size (stored units), one history step.
  virtual void ApplyPageSize(const TFloatPoint& Size);
  // A copy of the buffer with the handles over it, shown on the canvas; nothing without a canvas.
  void Flush();
  // An update ran while the canvas deferred its frame and no frame was rendered since.
  bool FramePending() const { return mFramePending; }
  // The frame owed, rendered into the buffer now (nothing when none is owed).
  void RenderPendingFrame();
  // With pf_Bitmap: Buffer cleared to Color, the pages, then Flush. With pf_Corner: the handles.
  void Paint(TBitmap32* Buffer, TPlxPaintFlag Flag) override;
  TPlxViewCorner* GetCorner(int32_t Index) const override;

  // Clipboard; main thread only (elsewhere each answers false and changes nothing).
  bool Copy(TPlxViewClipboardMode Mode);
  bool Cut(TPlxViewClipboardMode Mode);
  bool Paste(float Offset);
  bool IsPaste(TPlxViewClipboardModes Modes) const;
  // The clipboard's steps on given data, for any thread.
  QByteArray CopyData(TPlxViewClipboardMode Mode);
  bool PasteData(const QMimeData& Data, float Offset);

  // Group geometry of the selected layers.
  void LayerCenter(const TFloatRect& Rect, TPlxViewLayerCenter Mode);
  void LayerAlign(const TFloatRect& Rect, TPlxViewLayerAlign Mode);

  // The pages' hit test and mouse events; Point in buffer pixels.
  TCursor HitTest(const TFloatPoint& Point, TPlxHitTestFlag Flag) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, const TFloatPoint& Point) override;
  void MouseMove(TShiftState Shift, const TFloatPoint& Point) override;

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

  // What the layers ask of the document.
  bool SelectLayerTranparent() const override { return mSelectLayerTranparent; }
  void SetSelectLayerTranparent(bool Value) override { mSelectLayerTranparent = Value; }
  void BeginViewUpdate() override { BeginUpdate(); }
  void EndViewUpdate(int32_t Level) override { EndUpdate(Level); }
  const TBitmap32* ViewBuffer() const override { return mBuffer.get(); }
  void FormatSizeChanged(TPlxFormatPage* Format) override;

protected:
  void Attach() override;
  void Construct() override;
  void Destruct() override;
  void DoUpdate() override;
  void AfterUpdate() override;
  virtual void DoSetDesignScale(float Value, float Old);
  virtual void DoSetColor(TColor32 Value, TColor32 Old);
  virtual void DoSetViewMode(TPlxViewMode Value, TPlxViewMode Old);
  virtual void DoSetViewShift(const TFloatPoint& Value, const TFloatPoint& Old);
  virtual void DoSetViewScale(const TFloatPoint& Value, const TFloatPoint& Old);

private:
  void DatabaseChanging();
  void DatabaseChanged();
  void SingleDragMode(TPlxObject* Layer);
  bool PastePages(const QByteArray& Xml);
  bool PasteLayers(const QByteArray& Xml, float Offset);
  std::vector<TPlxLayer*> ActiveLayerItems() const;

  std::unique_ptr<TPlxHistory> mHistory;
  std::unique_ptr<TBitmap32> mBuffer;
  // The frame of the last Flush: the buffer with the handles over it.
  std::unique_ptr<TBitmap32> mFlushFrame;
  float mDesignScale = 1;
  TColor32 mColor = 0xFF000000u;
  std::array<TPlxViewCorner*, 12> mCorner{};
  TPlxViewCorner* mCornerCrop = nullptr;
  TPlxViewMode mViewMode = vm_Fit;
  TFloatPoint mViewShift{0, 0};
  TFloatPoint mViewScale{1, 1};
  TPlxPageCollection* mPages = nullptr;
  TPlxObjectList2* mActivePages = nullptr;
  TPlxObjectList2* mActiveLayers = nullptr;
  TPlxFormatPrint* mFormat = nullptr;
  std::unique_ptr<TStringList> mDatabase;
  bool mSelectLayerTranparent = true;
  bool mDatabaseChange = false;
  bool mFramePending = false;
};

void RegisterPlxViewClasses();
