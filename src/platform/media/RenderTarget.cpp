/*
 * Lets code on other threads hand pictures to a widget that may be destroyed at any moment.
 * References share a small link with their target and call through it under its lock, while the
 * target's destructor clears the link under the same lock. The widget stores only the latest
 * frame, queues a repaint on the main thread and draws the frame centred with its aspect kept.
 */
#include "platform/media/RenderTarget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

#include "platform/base/MainThread.h"

#include "platform/widgets/Graphics.h"

// The link between references and their target: Target is cleared (under Lock) when the target
// goes, and every call through a reference runs under Lock.
struct TRenderTargetLink {
  std::mutex Lock;
  TRenderTarget* Target = nullptr;  // guarded by Lock
};

TRenderTarget::TRenderTarget() : FLink(std::make_shared<TRenderTargetLink>()) { FLink->Target = this; }

TRenderTarget::~TRenderTarget() { DetachReferences(); }

// Waits for a call in progress through a reference, then turns later ones into no-ops. Calling it
// twice is harmless.
void TRenderTarget::DetachReferences() {
  std::lock_guard lock(FLink->Lock);
  FLink->Target = nullptr;
}

TRenderTargetRef::TRenderTargetRef(const TRenderTarget* Target) : FLink(Target ? Target->Link() : nullptr) {}

// The answer can be out of date once the lock is released; the other methods make their own check.
bool TRenderTargetRef::Alive() const {
  if (!FLink) return false;
  std::lock_guard lock(FLink->Lock);
  return FLink->Target != nullptr;
}

void TRenderTargetRef::ShowFrame(const QImage& Frame, double Aspect, TColor BackColor) const {
  if (!FLink) return;
  std::lock_guard lock(FLink->Lock);
  // The lock is held through the whole call, so the target can't finish its destruction meanwhile.
  // The mutex isn't recursive: the target must not use a reference to itself from inside.
  if (FLink->Target) FLink->Target->ShowFrame(Frame, Aspect, BackColor);
}

QSize TRenderTargetRef::TargetSize() const {
  if (!FLink) return QSize();
  std::lock_guard lock(FLink->Lock);
  return FLink->Target ? FLink->Target->TargetSize() : QSize();
}

void TRenderTargetRef::RequestResize(int32_t Width, int32_t Height) const {
  if (!FLink) return;
  std::lock_guard lock(FLink->Lock);
  if (FLink->Target) FLink->Target->RequestResize(Width, Height);
}

TRenderTargetWidget::TRenderTargetWidget(QWidget* Parent) : QWidget(Parent) {
  // Qt then skips clearing the background, so paintEvent has to cover the whole widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  FWidth = width();
  FHeight = height();
}

// Detached here because the base destructor runs after the widget's own members, such as the frame
// and its lock, are gone.
TRenderTargetWidget::~TRenderTargetWidget() { DetachReferences(); }

void TRenderTargetWidget::ShowFrame(const QImage& Frame, double Aspect, TColor BackColor) {
  {
    std::lock_guard lock(FGuard);
    FFrame = Frame;
    FAspect = Aspect;
    FBackColor = BackColor;
  }
  // One repaint in the queue at a time; it paints whatever frame is the last by then.
  if (!FRepaintQueued.exchange(true))
    PostToMainThread([Target = QPointer<TRenderTargetWidget>(this)] {
      if (!Target) return;
      // Cleared before the update, so a frame stored later queues a new repaint. Three frames
      // arriving before this runs cost one repaint and show the third.
      Target->FRepaintQueued = false;
      Target->update();
    });
}

// Reads atomic copies kept by resizeEvent, so other threads needn't touch the widget's geometry.
QSize TRenderTargetWidget::TargetSize() const { return QSize(FWidth.load(), FHeight.load()); }

void TRenderTargetWidget::RequestResize(int32_t Width, int32_t Height) {
  if (Width <= 0 || Height <= 0) return;
  PostToMainThread([Target = QPointer<TRenderTargetWidget>(this), Width, Height] {
    if (Target) Target->resize(Width, Height);
  });
}

QImage TRenderTargetWidget::LastFrame() const {
  std::lock_guard lock(FGuard);
  return FFrame;
}

// Tries the full width first, then the full height if that is too tall. For an aspect of 16:9,
// 800x600 gives 800x450 at (0, 75), and 800x400 gives 711x400 at (44, 0).
QRect TRenderTargetWidget::FitRect(const QSize& Area, double Aspect) {
  // Written as a negation so that a NaN aspect is caught too, along with zero and negatives.
  if (Area.isEmpty() || !(Aspect > 0)) return QRect(QPoint(0, 0), Area);
  int w = Area.width();
  int h = static_cast<int>(std::lround(w / Aspect));
  if (h > Area.height()) {
    h = Area.height();
    w = static_cast<int>(std::lround(h * Aspect));
  }
  // Extreme aspects can round a side to 0: 100x50 at aspect 1000 gives height 0, raised to 1.
  w = std::max(w, 1);
  h = std::max(h, 1);
  return QRect((Area.width() - w) / 2, (Area.height() - h) / 2, w, h);
}

QRect TRenderTargetWidget::PictureRect() const {
  std::lock_guard lock(FGuard);
  if (FFrame.isNull()) return QRect();
  // Without a given aspect the frame's own proportions count, by the same rule as in paintEvent,
  // so the two agree.
  const double aspect = FAspect > 0 ? FAspect : double(FFrame.width()) / std::max(FFrame.height(), 1);
  return FitRect(size(), aspect);
}

void TRenderTargetWidget::paintEvent(QPaintEvent* Event) {
  Q_UNUSED(Event);
  QImage frame;
  TColor back;
  double aspect;
  {
    // Copies under the lock and paints outside it, so ShowFrame never waits for the drawing.
    std::lock_guard lock(FGuard);
    frame = FFrame;
    back = FBackColor;
    aspect = FAspect;
  }
  QPainter p(this);
  p.fillRect(rect(), QColorOf(back));
  if (frame.isNull()) return;
  if (!(aspect > 0)) aspect = double(frame.width()) / std::max(frame.height(), 1);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(FitRect(size(), aspect), frame);
}

void TRenderTargetWidget::resizeEvent(QResizeEvent* Event) {
  FWidth = Event->size().width();
  FHeight = Event->size().height();
  QWidget::resizeEvent(Event);
}
