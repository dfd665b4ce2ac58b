// Where a player shows its pictures, in place of the window handle a player draws into.
//
// TRenderTarget is the screen side: ShowFrame may be called from any thread and never blocks on
// the user-interface thread; a resize request is carried out later on the target's own thread.
// A player keeps a TRenderTargetRef, never the bare target: once the target is gone (a widget that
// was closed and freed) the reference drops every frame instead of touching freed memory.
//
// TRenderTargetWidget is the Qt widget that implements it: it keeps the last frame, repaints it
// through a queued call, and letterboxes it in the back colour at the aspect it was sent with.
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/base/Types.h"

struct TRenderTargetLink;

class TRenderTarget {
public:
  TRenderTarget();
  virtual ~TRenderTarget();
  TRenderTarget(const TRenderTarget&) = delete;
  TRenderTarget& operator=(const TRenderTarget&) = delete;

  // Shows Frame (any thread, never blocking). Aspect is the width-to-height ratio to show it at (0
  // = the picture's own); BackColor (0x00BBGGRR) fills what the picture leaves free.
  virtual void ShowFrame(const QImage& Frame, double Aspect, TColor BackColor) = 0;
  // The size of the screen area in pixels (any thread).
  virtual QSize TargetSize() const = 0;
  // Asks for a new size; carried out later on the target's thread (any thread, never blocking).
  virtual void RequestResize(int32_t Width, int32_t Height) = 0;

  std::shared_ptr<TRenderTargetLink> Link() const { return FLink; }

protected:
  // Cuts every reference off this target and waits for a call through one to end. The destructor
  // of every implementation calls it first, before its own members go.
  void DetachReferences();

private:
  std::shared_ptr<TRenderTargetLink> FLink;
};

// A reference to a target that may be freed on another thread: calls reach the target while it
// lives and do nothing (answer an empty size) afterwards. Copyable; an empty reference is no screen.
class TRenderTargetRef {
public:
  TRenderTargetRef() = default;
  explicit TRenderTargetRef(const TRenderTarget* Target);

  bool Empty() const { return !FLink; }
  // False once the target is gone (and for an empty reference).
  bool Alive() const;
  void ShowFrame(const QImage& Frame, double Aspect, TColor BackColor) const;
  QSize TargetSize() const;
  void RequestResize(int32_t Width, int32_t Height) const;

private:
  std::shared_ptr<TRenderTargetLink> FLink;
};

class TRenderTargetWidget : public QWidget, public TRenderTarget {
  Q_OBJECT
public:
  explicit TRenderTargetWidget(QWidget* Parent = nullptr);
  ~TRenderTargetWidget() override;

  void ShowFrame(const QImage& Frame, double Aspect, TColor BackColor) override;
  QSize TargetSize() const override;
  void RequestResize(int32_t Width, int32_t Height) override;

  // The last frame received (null before the first).
  QImage LastFrame() const;
  // Where the last frame is drawn inside the widget: the largest rectangle of its aspect, centred.
  QRect PictureRect() const;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

private:
  static QRect FitRect(const QSize& Area, double Aspect);

  mutable std::mutex FGuard;  // guards FFrame, FAspect and FBackColor
  QImage FFrame;
  double FAspect = 0;
  TColor FBackColor = 0;
  std::atomic<bool> FRepaintQueued{false};
  std::atomic<int32_t> FWidth{0};
  std::atomic<int32_t> FHeight{0};
};
