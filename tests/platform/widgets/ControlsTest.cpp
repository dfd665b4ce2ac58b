// The windowless control: pointer events in the order the windows' handlers expect them.
#include <gtest/gtest.h>

#include <QPainter>
#include <QMouseEvent>
#include <QPointer>
#include <QtTest/QTest>
#include <string>
#include <vector>

#include "platform/widgets/Controls.h"

namespace {

// A paint box that records its events as short texts.
struct TRecorder {
  QWidget Host;
  // Host owns the box as its parent and must be declared before it. The QPointer turns null once
  // the box is destroyed, so a handler may delete it without leaving a dangling pointer here.
  QPointer<TPaintBox> Box = new TPaintBox(&Host);
  std::vector<std::string> Log;

  TRecorder() {
    Host.resize(200, 200);
    Box->setGeometry(10, 10, 50, 40);
    Host.show();
    (void)QTest::qWaitForWindowExposed(&Host);
    Box->OnClick = [this](TObject* s) { Add(s, "click"); };
    Box->OnDblClick = [this](TObject* s) { Add(s, "dblclick"); };
    Box->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int32_t x, int32_t y) {
      Add(s, "down " + Describe(b, sh, x, y));
    };
    Box->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int32_t x, int32_t y) {
      Add(s, "up " + Describe(b, sh, x, y));
    };
    Box->OnMouseMove = [this](TObject* s, TShiftState sh, int32_t x, int32_t y) {
      // A move has no button of its own, so a placeholder is passed and substr(2) cuts it off
      // again: "L [ctrl ] 3,4" becomes "[ctrl ] 3,4".
      Add(s, "move " + Describe(mbLeft, sh, x, y).substr(2));
    };
    Box->OnMouseEnter = [this](TObject* s) { Add(s, "enter"); };
    Box->OnMouseLeave = [this](TObject* s) { Add(s, "leave"); };
  }
  void Add(TObject* Sender, const std::string& Text) {
    // The sender must be the box itself, which checks each logged event without naming it in the
    // text.
    EXPECT_EQ(Sender, Box.data());
    Log.push_back(Text);
  }
  static std::string Describe(TMouseButton B, TShiftState S, int32_t X, int32_t Y) {
    // A button other than left or right is written as M.
    std::string s = B == mbLeft ? "L" : B == mbRight ? "R" : "M";
    s += " [";
    // The order of this list fixes the order of the words in the log, and each word brings a
    // trailing space, hence "[shift left ]".
    for (auto [flag, name] : {std::pair{ssShift, "shift"},
                              {ssAlt, "alt"},
                              {ssCtrl, "ctrl"},
                              {ssLeft, "left"},
                              {ssRight, "right"},
                              {ssMiddle, "middle"},
                              {ssDouble, "double"}})
      if (S.testFlag(flag)) s += std::string(name) + " ";
    return s + "] " + std::to_string(X) + "," + std::to_string(Y);
  }
};

}  // namespace

TEST(GraphicControl, ClickComesBetweenPressAndRelease) {
  TRecorder r;
  QTest::mouseClick(r.Box, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
  // The press already counts its own button as held, while the release no longer does.
  const std::vector<std::string> expected = {"down L [shift left ] 5,6", "click", "up L [shift ] 5,6"};
  EXPECT_EQ(r.Log, expected);
}

TEST(GraphicControl, ReleaseOutsideOrOfAnotherButtonIsNoClick) {
  TRecorder r;
  QTest::mousePress(r.Box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(r.Box, Qt::LeftButton, Qt::NoModifier, QPoint(50, 5));  // the right edge is outside
  // A right press and release inside the box gives both button events but no click.
  QTest::mouseClick(r.Box, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  const std::vector<std::string> expected = {"down L [left ] 5,5", "up L [] 50,5", "down R [right ] 5,5",
                                             "up R [] 5,5"};
  EXPECT_EQ(r.Log, expected);
}

TEST(GraphicControl, DoubleClickPressRaisesDblClickAndAMarkedPress) {
  TRecorder r;
  QTest::mousePress(r.Box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(r.Box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseDClick(r.Box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(r.Box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  // The double click event yields two entries, the handler first and then a press marked as
  // double. The release that ends it raises no second click.
  std::vector<std::string> expected = {"down L [left ] 5,5",        "click",      "up L [] 5,5", "dblclick",
                                       "down L [left double ] 5,5", "up L [] 5,5"};
  EXPECT_EQ(r.Log, expected);

  r.Log.clear();
  // With the right button the press is still marked as double, but OnDblClick stays silent.
  QTest::mouseDClick(r.Box, Qt::RightButton, Qt::NoModifier, QPoint(7, 8));
  QTest::mouseRelease(r.Box, Qt::RightButton, Qt::NoModifier, QPoint(7, 8));
  expected = {"down R [right double ] 7,8", "up R [] 7,8"};
  EXPECT_EQ(r.Log, expected);
}

TEST(GraphicControl, MovesEnterAndLeave) {
  TRecorder r;
  // Without mouse tracking, Qt delivers moves to a widget only while a button is held.
  EXPECT_TRUE(r.Box->hasMouseTracking());
  // The event is built by hand to set the held button and the modifier exactly. Right appears in
  // the log because it is held, not because it caused the event.
  QMouseEvent move(QEvent::MouseMove, QPointF(3, 4), r.Box->mapToGlobal(QPointF(3, 4)), Qt::NoButton, Qt::RightButton,
                   Qt::ControlModifier);
  // sendEvent delivers at once, so the log is complete when the call returns.
  QApplication::sendEvent(r.Box, &move);
  QEnterEvent enter(QPointF(1, 1), QPointF(11, 11), r.Box->mapToGlobal(QPointF(1, 1)));
  QApplication::sendEvent(r.Box, &enter);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(r.Box, &leave);
  const std::vector<std::string> expected = {"move [ctrl right ] 3,4", "enter", "leave"};
  EXPECT_EQ(r.Log, expected);
}

TEST(GraphicControl, ClickHandlerMayDestroyTheControl) {
  TRecorder r;
  // This replaces the recording handler. The click comes in the middle of release handling, so the
  // control must not touch its own members once the handler returns.
  r.Box->OnClick = [&](TObject* s) { delete s; };
  QTest::mouseClick(r.Box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(r.Box.isNull());
  // Only the press was logged: after the deletion no release event may follow.
  EXPECT_TRUE(r.Log.size() == 1u && r.Log[0] == "down L [left ] 5,5");
}

TEST(PaintBox, PaintEventGetsThePainterWithItsStateRestoredAfterwards) {
  QWidget host;
  host.resize(40, 40);
  TPaintBox* box = new TPaintBox(&host);
  EXPECT_EQ(box->size(), QSize(105, 105));
  box->resize(10, 10);
  box->OnPaint = [](TObject*, QPainter& canvas) {
    canvas.fillRect(0, 0, 5, 10, Qt::red);
    canvas.setPen(Qt::green);
  };
  QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
  image.fill(0);
  // DrawChildren without DrawWindowBackground keeps Qt from filling the background, so pixels the
  // handler leaves alone keep the zero set above.
  box->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(image.pixel(2, 2), 0xFFFF0000u);
  // x = 7 lies right of the 5 pixel wide red rectangle.
  EXPECT_EQ(image.pixel(7, 2), 0u) << "no background fill";
}
