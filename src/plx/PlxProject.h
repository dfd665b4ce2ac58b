// The on-screen editor of one layer document: a control that owns a TPlxView, gives it its size,
// its background colour and itself as the canvas, passes the mouse to it in buffer pixels, shows the
// cursor the document asks for, and offers the document's view settings and selection to its host.
// The host's mouse events run after the document has handled the event, so the host sees the new
// selection and positions.
#pragma once

#include <QCursor>
#include <QFlags>
#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/base/Types.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/InputTypes.h"
#include "platform/widgets/SpinEdit.h"
#include "plx/PlxView.h"

class QPainter;
class TPlxPage;

enum TPlxProjectViewOption : uint8_t { pvo_WantArrowKeys = 0x01, pvo_AutoFocus = 0x02 };
Q_DECLARE_FLAGS(TPlxProjectViewOptions, TPlxProjectViewOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPlxProjectViewOptions)

class TPlxProjectView : public TGraphicControl, public TPlxViewCanvas {
  Q_OBJECT
public:
  explicit TPlxProjectView(QWidget* Parent = nullptr);
  ~TPlxProjectView() override;

  // The hosted document; lives exactly as long as the control.
  TPlxView* View() const { return mView; }

  // pvo_WantArrowKeys: the arrow keys reach the control's and the host's key handling instead of
  // moving the focus. pvo_AutoFocus: a press takes the focus. Both at first.
  TPlxProjectViewOptions Options() const { return mOptions; }
  void SetOptions(TPlxProjectViewOptions Value) { mOptions = Value; }
  // The background the document is cleared to (system colours resolved); clBtnFace at first.
  TColor Color() const { return mColor; }
  void SetColor(TColor Value);
  // The cursor shown now (the document's answer at the last mouse event).
  TCursor Cursor() const { return mCursor; }
  // A cursor that stands for the document's answers while set (a tool of the window that takes
  // clicks on the picture, such as an eyedropper); a null cursor gives them back.
  void SetToolCursor(const QCursor& Value);
  void ClearToolCursor();
  bool HasToolCursor() const { return mHasToolCursor; }
  // A mouse button went down inside the control and has not come up yet.
  bool MouseIsDown() const { return fmDown; }

  // The document's view settings; writes take effect only when the value differs.
  TPlxViewMode ViewMode() const { return mView->ViewMode(); }
  void SetViewMode(TPlxViewMode Value) { mView->SetViewMode(Value); }
  TFloatPoint ViewShift() const { return mView->ViewShift(); }
  void SetViewShift(const TFloatPoint& Value) { mView->SetViewShift(Value); }
  TFloatPoint ViewScale() const { return mView->ViewScale(); }
  void SetViewScale(const TFloatPoint& Value) { mView->SetViewScale(Value); }

  int32_t GetActivePageCount() const { return mView->GetActivePageCount(); }
  int32_t GetActiveLayerCount() const { return mView->GetActiveLayerCount(); }
  TPlxPage* GetActivePage() const { return mView->GetActivePage(); }
  TPlxLayer* GetActiveLayer() const { return dynamic_cast<TPlxLayer*>(mView->GetActiveLayer()); }

  // The control's cursor set to the document's answer at (X, Y), crDefault where nothing answers.
  void ApplyCursor(int32_t X, int32_t Y);

  TNotifyEvent OnResize;
  // Keys pressed while the control has the focus; setting Key to 0 consumes it.
  TKeyEvent OnKeyDown;

  // A frame handed during the paint event is drawn at once; at any other time the control only
  // asks for a paint, whose paint event runs the document's update again.
  void DrawFrame(const TBitmap32& Frame) override;
  // While a mouse button is held down (a drag), or while frames are deferred, the document renders
  // only in the paint event: the many updates of one drag step (or of one keystroke) make one frame.
  bool DeferFrame() override;
  // Deferred frames nest; the paint event that follows renders the frame owed.
  void BeginDeferFrames() { ++mDeferFrames; }
  void EndDeferFrames() { mDeferFrames = std::max(mDeferFrames - 1, 0); }
  // Frames deferred for the life of the object (no view: nothing deferred).
  class TDeferredFrames {
  public:
    explicit TDeferredFrames(TPlxProjectView* View) : mView(View) {
      if (mView) mView->BeginDeferFrames();
    }
    ~TDeferredFrames() {
      if (mView) mView->EndDeferFrames();
    }
    TDeferredFrames(const TDeferredFrames&) = delete;
    TDeferredFrames& operator=(const TDeferredFrames&) = delete;

  private:
    TPlxProjectView* mView;
  };

protected:
  void Paint(QPainter& Canvas) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  bool event(QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

private:
  // The frame the document owes since a deferred update, rendered now.
  void RenderOwedFrame();

  TPlxView* mView = nullptr;
  bool fmDown = false;
  int32_t mDeferFrames = 0;
  TPlxProjectViewOptions mOptions = TPlxProjectViewOptions(pvo_WantArrowKeys) | pvo_AutoFocus;
  TColor mColor;
  TCursor mCursor = crDefault;
  bool mHasToolCursor = false;
  // The painter of the paint event in progress, nil outside it.
  QPainter* mPainter = nullptr;
};
