#include "plx/PlxProject.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QThread>
#include <exception>

#include "foundation/AppLog.h"
#include "platform/base/Exceptions.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/SystemColors.h"
#include "plx/PlxPage.h"

namespace {

// The cursors of the twelve handles: the body, the 3 x 3 grid, the rotation handle, curve points.
constexpr TCursor kProjectViewCursors[12] = {crCross,    crSizeNWSE, crSizeNS,   crSizeNESW, crSizeWE,    crSizeAll,
                                             crSizeWE,   crSizeNESW, crSizeNS,   crSizeNWSE, crHandPoint, crHandPoint};

// No exception leaves a Qt event handler: what the document or a host handler raised is logged.
void ProjectViewLog(const QString& Where) {
  QString text;
  try {
    throw;
  } catch (const Exception& E) {
    text = E.ClassName() + QStringLiteral(": ") + E.Message();
  } catch (const std::exception& E) {
    text = QString::fromLocal8Bit(E.what());
  } catch (...) {
    text = QStringLiteral("unknown exception");
  }
  if (AppLog) AppLog->LogE(QStringLiteral("TPlxProjectView.%1: %2").arg(Where, text));
}

bool ProjectViewIsArrow(int Key) {
  return Key == Qt::Key_Left || Key == Qt::Key_Right || Key == Qt::Key_Up || Key == Qt::Key_Down;
}

}  // namespace

TPlxProjectView::TPlxProjectView(QWidget* Parent) : TGraphicControl(Parent), mColor(clBtnFace) {
  // The whole control is painted on every paint event: nothing erases it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::TabFocus);
  fmDown = false;
  mView = TPlxView::Create(nullptr);
  mOptions = TPlxProjectViewOptions(pvo_WantArrowKeys) | pvo_AutoFocus;
  for (int32_t i = 0; i < 12; ++i) mView->GetCorner(i)->Cursor = kProjectViewCursors[i];
}

TPlxProjectView::~TPlxProjectView() {
  mView->Canvas = nullptr;
  mView->Free();
  mView = nullptr;
}

void TPlxProjectView::SetColor(TColor Value) {
  if (Value == mColor) return;
  mColor = Value;
  update();
}

void TPlxProjectView::DrawFrame(const TBitmap32& Frame) {
  if (mPainter)
    Frame.DrawTo(*mPainter, 0, 0);
  else
    update();
}

bool TPlxProjectView::DeferFrame() {
  // Updates from other threads (players) and those of the paint itself render at once.
  if (mPainter || (!fmDown && mDeferFrames == 0) || QThread::currentThread() != thread()) return false;
  update();
  return true;
}

void TPlxProjectView::RenderOwedFrame() {
  if (!mView->FramePending()) return;
  try {
    mView->BeginUpdate();
    mView->EndUpdate(0);
  } catch (...) {
    ProjectViewLog(QStringLiteral("RenderOwedFrame"));
  }
}

void TPlxProjectView::Paint(QPainter& Canvas) {
  mPainter = &Canvas;
  try {
    mView->BeginUpdate();
    mView->Canvas = this;
    mView->SetColor(Color32(mColor));
    mView->EndUpdate(0);
  } catch (...) {
    ProjectViewLog(QStringLiteral("Paint"));
  }
  mPainter = nullptr;
}

void TPlxProjectView::ApplyCursor(int32_t X, int32_t Y) {
  TCursor cursor = mView->HitTest(TFloatPoint(static_cast<float>(X), static_cast<float>(Y)), TPlxHitTestFlag());
  if (cursor == crNone) cursor = crDefault;
  mCursor = cursor;
  if (!mHasToolCursor) setCursor(QCursor(CursorShapeOf(cursor)));
}

void TPlxProjectView::SetToolCursor(const QCursor& Value) {
  mHasToolCursor = true;
  setCursor(Value);
}

void TPlxProjectView::ClearToolCursor() {
  if (!mHasToolCursor) return;
  mHasToolCursor = false;
  setCursor(QCursor(CursorShapeOf(mCursor)));
}

void TPlxProjectView::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  fmDown = true;
  if (mOptions.testFlag(pvo_AutoFocus)) setFocus(Qt::MouseFocusReason);
  try {
    mView->MouseDown(Button, Shift, TFloatPoint(static_cast<float>(X), static_cast<float>(Y)));
    ApplyCursor(X, Y);
    TGraphicControl::MouseDown(Button, Shift, X, Y);
  } catch (...) {
    ProjectViewLog(QStringLiteral("MouseDown"));
  }
}

void TPlxProjectView::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  try {
    ApplyCursor(X, Y);
    mView->MouseMove(Shift, TFloatPoint(static_cast<float>(X), static_cast<float>(Y)));
    TGraphicControl::MouseMove(Shift, X, Y);
  } catch (...) {
    // A move is repeated a moment later: a failing one is dropped.
  }
}

void TPlxProjectView::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // A release whose press happened elsewhere is not this control's.
  if (!fmDown) return;
  try {
    ApplyCursor(X, Y);
    mView->MouseUp(Button, Shift, TFloatPoint(static_cast<float>(X), static_cast<float>(Y)));
    TGraphicControl::MouseUp(Button, Shift, X, Y);
  } catch (...) {
    ProjectViewLog(QStringLiteral("MouseUp"));
  }
  fmDown = false;
  // Once the button is up the document's buffer is current again for whoever reads it.
  RenderOwedFrame();
}

bool TPlxProjectView::event(QEvent* Event) {
  try {
    return TGraphicControl::event(Event);
  } catch (...) {
    // The host's click and key handlers run inside the event too.
    ProjectViewLog(QStringLiteral("event"));
    if (Event->type() == QEvent::MouseButtonRelease) {
      fmDown = false;
      RenderOwedFrame();
    }
    return true;
  }
}

void TPlxProjectView::resizeEvent(QResizeEvent* Event) {
  TGraphicControl::resizeEvent(Event);
  try {
    if (OnResize) OnResize(this);
    mView->Resize(width(), height());
  } catch (...) {
    ProjectViewLog(QStringLiteral("Resize"));
  }
}

void TPlxProjectView::keyPressEvent(QKeyEvent* Event) {
  int key = Event->key();
  const bool arrow = ProjectViewIsArrow(key);
  if (arrow && !mOptions.testFlag(pvo_WantArrowKeys)) {
    // Without the arrow keys they move the focus as Tab and Shift+Tab do.
    focusNextPrevChild(key == Qt::Key_Right || key == Qt::Key_Down);
    Event->accept();
    return;
  }
  if (OnKeyDown) {
    OnKeyDown(this, key, ShiftStateOf(Event->modifiers(), Qt::NoButton));
    if (key == 0) {
      Event->accept();
      return;
    }
  }
  // What keys do is the host's business: the event goes on to the parent.
  TGraphicControl::keyPressEvent(Event);
}
