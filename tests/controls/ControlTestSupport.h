// Helpers of the control tests: a shown parent window for the control under test, solid pictures
// and the pixels of a painted control.
#pragma once

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <QtTest/QTest>
#include <algorithm>

#include "platform/raster/Picture.h"
#include "support/TestSupport.h"

// A shown top-level window of the given size; controls are made as its children.
class THostWindow {
public:
  explicit THostWindow(int Width = 400, int Height = 300) {
    FWindow.resize(Width, Height);
    FWindow.show();
    (void)QTest::qWaitForWindowExposed(&FWindow);
  }
  QWidget* operator()() { return &FWindow; }

private:
  QWidget FWindow;
};

// A picture of one colour with an alpha channel (so marking it transparent keys nothing out).
inline QImage SolidImage(int Width, int Height, QRgb Color) {
  QImage image(Width, Height, QImage::Format_ARGB32);
  image.fill(Color);
  return image;
}

inline TPicture SolidPicture(int Width, int Height, QRgb Color) { return TPicture(SolidImage(Width, Height, Color)); }

// The control as it paints itself now, without a background: pixels it leaves alone are
// transparent (0).
inline QImage Grab(QWidget* Widget) {
  if (Widget->width() <= 0 || Widget->height() <= 0) return QImage();
  QImage image(Widget->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(0);
  Widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image.convertToFormat(QImage::Format_ARGB32);
}

// The red channel of a 32-bit pixel.
inline int32_t Red(TColor32 C) { return int32_t((C >> 16) & 0xFF); }

inline QRgb PixelAt(const QImage& Image, int X, int Y) {
  if (X < 0 || Y < 0 || X >= Image.width() || Y >= Image.height()) return 0;
  return Image.pixel(X, Y);
}

// A control whose painting tests call directly, also at sizes that Qt never paints.
template <class TControl>
struct TExposed : TControl {
  using TControl::Paint;
  using TControl::TControl;
  // Paints onto a scratch image of at least 1 x 1 pixels.
  void PaintDirectly() {
    QImage image(std::max(this->width(), 1), std::max(this->height(), 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    Paint(painter);
  }
};

// Counts the paint events a widget receives.
class TPaintCounter : public QObject {
public:
  explicit TPaintCounter(QWidget* Widget) { Widget->installEventFilter(this); }
  int Count = 0;

protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) ++Count;
    return false;
  }
};

// Returns once the window holding Widget has painted what was pending: a pixel of the window beside
// Widget is marked for repainting and its paint waited for, and the window paints all its widgets
// marked meanwhile in that same pass. False when the paint never came.
inline bool WaitPendingPaints(QWidget* Widget) {
  QWidget* Window = Widget->window();
  const QRect Inside(Widget->mapTo(Window, QPoint(0, 0)), Widget->size());
  QPoint Beside(-1, -1);
  for (const QPoint P : {QPoint(Window->width() - 1, Window->height() - 1), QPoint(0, Window->height() - 1),
                         QPoint(Window->width() - 1, 0), QPoint(0, 0)})
    if (!Inside.contains(P)) {
      Beside = P;
      break;
    }
  if (Beside.x() < 0) return false;
  class TPaintSeen : public QObject {
  public:
    bool Seen = false;

  protected:
    bool eventFilter(QObject*, QEvent* Event) override {
      if (Event->type() == QEvent::Paint) Seen = true;
      return false;
    }
  } Paint;
  Window->installEventFilter(&Paint);
  Window->update(QRect(Beside, QSize(1, 1)));
  const bool Painted = WaitFor([&] { return Paint.Seen; });
  Window->removeEventFilter(&Paint);
  return Painted;
}

// The pointer entering and leaving a control, as the window system reports it.
inline void SendEnter(QWidget* Widget, QPoint Pos = QPoint(1, 1)) {
  QEnterEvent event(Pos, Widget->mapTo(Widget->window(), Pos), Widget->mapToGlobal(Pos));
  QApplication::sendEvent(Widget, &event);
}

inline void SendLeave(QWidget* Widget) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(Widget, &event);
}

// A move with the given buttons held, sent to the control (QTest's own move moves the cursor instead
// when no button is held).
inline void SendMove(QWidget* Widget, QPoint Pos, Qt::MouseButtons Buttons = Qt::NoButton,
                     Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  QMouseEvent event(QEvent::MouseMove, Pos, Widget->mapToGlobal(Pos), Qt::NoButton, Buttons, Modifiers);
  QApplication::sendEvent(Widget, &event);
}
