// The layers over a picture control: the mapping between picture and control pixels, the band's
// painting, which part of the band a point takes, and drags of every handle through real pointer
// events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "platform/widgets/ImageLayers.h"
#include "platform/widgets/ImageWidgets.h"

namespace {

// A 100 x 80 control showing a white 50 x 40 picture at scale 2 from its top-left corner, with a
// band over picture pixels (10, 10) .. (30, 20), that is control pixels (20, 20) .. (60, 40).
struct TBandScene {
  // The control is declared before the band pointer because the constructor builds the band on the
  // control's layer list.
  TImage32 Image;
  TRubberbandLayer* Band;
  TBandScene() {
    Image.resize(100, 80);
    // The zero colour of the control differs from the opaque white of the picture, so a pixel the
    // picture fails to cover cannot pass for white. At scale 2 the picture fills the control
    // exactly: 50 x 2 = 100 and 40 x 2 = 80.
    Image.SetColor(0x00000000);
    Image.Bitmap().SetSize(50, 40);
    Image.Bitmap().Clear(0xFFFFFFFF);
    Image.SetScaleMode(smScale);
    Image.SetScale(2.0f);
    Band = new TRubberbandLayer(&Image.Layers());
    // A scaled layer keeps its location in picture pixels, which is why the drags below, given in
    // control pixels, arrive halved in Location().
    Band->SetScaled(true);
    Band->SetLocation(TFloatRect(10, 10, 30, 20));
  }
};

// Button is the one that changed with this event and Buttons the set held down after it: a press
// passes left and left, a move none and left, a release left and none. sendEvent delivers at once,
// so the handlers have run when this returns and the event can live on the stack.
void SendMouse(QWidget& W, QEvent::Type Type, QPoint P, Qt::MouseButton Button, Qt::MouseButtons Buttons,
               Qt::KeyboardModifiers Mods = Qt::NoModifier) {
  QMouseEvent E(Type, QPointF(P), W.mapToGlobal(QPointF(P)), Button, Buttons, Mods);
  QApplication::sendEvent(&W, &E);
}

// Plays a whole left-button drag with two moves, one to the middle and one to the end, so a
// handler called per move runs twice. From (40, 30) to (50, 36) the first move goes to (45, 33).
void Drag(QWidget& W, QPoint From, QPoint To, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
  SendMouse(W, QEvent::MouseButtonPress, From, Qt::LeftButton, Qt::LeftButton, Mods);
  SendMouse(W, QEvent::MouseMove, (From + To) / 2, Qt::NoButton, Qt::LeftButton, Mods);
  SendMouse(W, QEvent::MouseMove, To, Qt::NoButton, Qt::LeftButton, Mods);
  SendMouse(W, QEvent::MouseButtonRelease, To, Qt::LeftButton, Qt::NoButton, Mods);
}

}  // namespace

TEST(ImageLayers, MappingFollowsThePicturesPlaceAndScale) {
  TImage32 Image;
  Image.resize(200, 100);
  Image.Bitmap().SetSize(40, 20);
  Image.SetScaleMode(smScale);
  Image.SetScale(2.5f);
  Image.SetBitmapAlign(baCenter);  // 100 x 50 in the middle: at (50, 25)
  // The picture's place plus the scaled point: 50 + 4 x 2.5 = 60 across and 25 + 2 x 2.5 = 30
  // down.
  const TFloatPoint C = Image.BitmapToControl(TFloatPoint(4, 2));
  EXPECT_FLOAT_EQ(C.X, 60.0f);
  EXPECT_FLOAT_EQ(C.Y, 30.0f);
  // The way back undoes both steps: (60 - 50) / 2.5 = 4 and (30 - 25) / 2.5 = 2.
  const TFloatPoint B = Image.ControlToBitmap(C);
  EXPECT_FLOAT_EQ(B.X, 4.0f);
  EXPECT_FLOAT_EQ(B.Y, 2.0f);
  // An empty picture maps nothing.
  Image.Bitmap().SetSize(0, 0);
  EXPECT_EQ(Image.BitmapToControl(TFloatPoint(7, 9)), TFloatPoint(7, 9));
}

TEST(ImageLayers, BandPaintsItsStippledFrameAndHandlesOverThePicture) {
  TBandScene S;
  // Four equal colours make the stipple solid, so the checks of frame pixels do not depend on
  // where the pattern starts.
  S.Band->SetFrameStipple({0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000});
  // Size 3 reaches three pixels to either side of the handle's point. Around the corner at 20 that
  // is 17 to 22, with the black ring on 17 and the white fill within; below the bottom edge at 40
  // the ring's last row is 42.
  S.Band->SetHandleSize(3);
  TBitmap32 Buffer;
  S.Image.PaintToBuffer(Buffer);
  ASSERT_EQ(Buffer.Width(), 100);
  struct TRow {
    const char* Name;
    int32_t X, Y;
    TColor32 Expected;
  } Rows[] = {
      {"picture outside the band", 5, 5, 0xFFFFFFFF},
      {"picture inside the band", 40, 30, 0xFFFFFFFF},
      {"frame, top edge", 30, 20, 0xFFFF0000},
      {"frame, left edge", 20, 26, 0xFFFF0000},
      {"handle ring, top-left corner", 17, 17, 0xFF000000},
      {"handle fill, top-left corner", 19, 19, 0xFFFFFFFF},
      {"handle ring, bottom side's middle", 37, 42, 0xFF000000},
      {"handle ring, right side's middle", 62, 30, 0xFF000000},
      {"control beside the picture", 99, 79, 0xFFFFFFFF},
  };
  for (const TRow& R : Rows) EXPECT_EQ(Buffer.Pixel(R.X, R.Y), R.Expected) << R.Name;

  // Without the frame and the handles nothing is drawn over the picture.
  S.Band->SetHandles(rhCenter);
  // The same buffer is painted again, so the red left at (30, 20) by the first painting must be
  // covered by the picture for the next checks to hold.
  S.Image.PaintToBuffer(Buffer);
  EXPECT_EQ(Buffer.Pixel(30, 20), 0xFFFFFFFFu);
  EXPECT_EQ(Buffer.Pixel(17, 17), 0xFFFFFFFFu);
  // An invisible band draws nothing either.
  S.Band->SetHandles(rhCenter | rhFrame | rhCorners);
  S.Band->SetVisible(false);
  S.Image.PaintToBuffer(Buffer);
  EXPECT_EQ(Buffer.Pixel(30, 20), 0xFFFFFFFFu);
}

TEST(ImageLayers, APointTakesTheHandleTheFrameOrTheInside) {
  TBandScene S;
  struct TRow {
    const char* Name;
    TRBHandles Handles;
    int32_t X, Y;
    TRBDragState Expected;
  };
  // The four flags together offer every handle; the rows drop some of them or add an exclusion to
  // show what takes the point instead.
  const TRBHandles All = rhCenter | rhSides | rhCorners | rhFrame;
  // Points are in control pixels. A handle wins over the frame and the frame over the inside: (20,
  // 20) is the top-left corner with all handles but the left edge once that corner is left out,
  // and (30, 21) sizes the top with a frame but moves the band when only the inside is active.
  const TRow Rows[] = {
      {"top-left", All, 20, 20, dsSizeTL},       {"top-right", All, 61, 19, dsSizeTR},
      {"bottom-left", All, 18, 42, dsSizeBL},    {"bottom-right", All, 60, 40, dsSizeBR},
      {"top side", All, 40, 20, dsSizeT},        {"left side", All, 20, 30, dsSizeL},
      {"right side", All, 62, 30, dsSizeR},      {"bottom side", All, 40, 41, dsSizeB},
      {"frame, top", All, 30, 21, dsSizeT},      {"inside", All, 40, 30, dsMove},
      {"outside", All, 5, 5, dsNone},            {"beyond the handle", All, 20, 14, dsNone},
      {"no corners: the frame", rhCenter | rhFrame, 20, 30, dsSizeL},
      {"no centre: inside is nothing", rhFrame | rhCorners, 40, 30, dsNone},
      {"corner left out: the frame", All | rhNotTLCorner, 20, 20, dsSizeL},
      {"only the inside", rhCenter, 30, 21, dsMove},
  };
  for (const TRow& R : Rows) {
    S.Band->SetHandles(R.Handles);
    EXPECT_EQ(S.Band->GetDragState(R.X, R.Y), R.Expected) << R.Name;
    // The hit test has to agree with the drag state: a point that starts no drag must not count as
    // a hit, or the band would take presses it does nothing with.
    EXPECT_EQ(S.Band->HitTest(R.X, R.Y), R.Expected != dsNone) << R.Name;
  }
  S.Band->SetHandles(All);
  S.Band->SetVisible(false);
  // The point lies inside the band and would start a move if the band were visible; as it is the
  // only layer, the search then finds none.
  EXPECT_FALSE(S.Band->HitTest(40, 30));
  EXPECT_EQ(S.Image.Layers().FindLayerAtPos(40, 30), nullptr);
}

TEST(ImageLayers, DraggingEachHandleReachesTheResizingEventWithItsState) {
  // The pointer moves (+10, +6) control pixels: (+5, +3) picture pixels at scale 2.
  struct TRow {
    const char* Name;
    QPoint From;
    TRBDragState State;
    TFloatRect Expected;
  };
  // Only the edges named by the state move. The top-left handle adds 5 to the left and 3 to the
  // top edge and leaves right and bottom alone, while a move shifts all four.
  const TRow Rows[] = {
      {"move", {40, 30}, dsMove, {15, 13, 35, 23}},
      {"left", {20, 30}, dsSizeL, {15, 10, 30, 20}},
      {"top", {40, 20}, dsSizeT, {10, 13, 30, 20}},
      {"right", {60, 30}, dsSizeR, {10, 10, 35, 20}},
      {"bottom", {40, 40}, dsSizeB, {10, 10, 30, 23}},
      {"top-left", {20, 20}, dsSizeTL, {15, 13, 30, 20}},
      {"top-right", {60, 20}, dsSizeTR, {10, 13, 35, 20}},
      {"bottom-left", {20, 40}, dsSizeBL, {15, 10, 30, 23}},
      {"bottom-right", {60, 40}, dsSizeBR, {10, 10, 35, 23}},
  };
  for (const TRow& R : Rows) {
    // A new scene for each row, since a drag leaves the band changed and the expected rectangles
    // start from (10, 10, 30, 20).
    TBandScene S;
    std::vector<TRBDragState> States;
    TFloatRect Old, Last;
    // The new location comes by reference so that a handler can change it; this one only records
    // what it is given.
    S.Band->OnResizing = [&](TCustomLayer* Sender, const TFloatRect& O, TFloatRect& N, TRBDragState D, TShiftState) {
      EXPECT_EQ(Sender, S.Band);
      States.push_back(D);
      Old = O;
      Last = N;
    };
    TCustomLayer* Pressed = nullptr;
    S.Image.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int32_t, int32_t, TCustomLayer* L) { Pressed = L; };
    Drag(S.Image, R.From, R.From + QPoint(10, 6));
    EXPECT_EQ(Pressed, S.Band) << R.Name;
    // The press and the release raise no resizing event, the two moves raise one each.
    ASSERT_EQ(States.size(), 2u) << R.Name;
    EXPECT_EQ(States[1], R.State) << R.Name;
    // Even at the second move the old location is the one from the press, not the one the first
    // move produced. The drag is measured from its start, so the steps in between do not add up.
    EXPECT_EQ(Old, TFloatRect(10, 10, 30, 20)) << R.Name;
    EXPECT_EQ(Last, R.Expected) << R.Name;
    EXPECT_EQ(S.Band->Location(), R.Expected) << R.Name;
    EXPECT_FALSE(S.Band->Dragging()) << R.Name;
  }
}

TEST(ImageLayers, TheResizingHandlerCorrectsTheNewLocation) {
  TBandScene S;
  S.Band->OnResizing = [](TCustomLayer*, const TFloatRect&, TFloatRect& N, TRBDragState, TShiftState) {
    if (N.Left < 0) {
      // The right edge must be corrected before the left one is set to 0, because the correction
      // uses the left edge. From (-10, 10, 10, 20) the right edge becomes 10 + 10 = 20, which
      // keeps the width of 20.
      N.Right -= N.Left;
      N.Left = 0;
    }
  };
  Drag(S.Image, {40, 30}, {0, 30});  // 20 picture pixels to the left: 10 too far
  EXPECT_EQ(S.Band->Location(), TFloatRect(0, 10, 20, 20));
}

TEST(ImageLayers, ProportionalDragsKeepTheBandsShape) {
  TBandScene S;
  S.Band->SetProportional(true);  // 20 x 10
  // The larger change decides: the width grows from 20 to 30, and the height follows to 15
  // although the pointer moved down by only 1.
  Drag(S.Image, {60, 40}, {80, 42});  // bottom-right by (+10, +1) picture pixels
  const TFloatRect L = S.Band->Location();
  EXPECT_FLOAT_EQ(L.Width() / L.Height(), 2.0f);
  EXPECT_FLOAT_EQ(L.Left, 10.0f);
  EXPECT_FLOAT_EQ(L.Top, 10.0f);
  EXPECT_FLOAT_EQ(L.Right, 40.0f);
  // Shift makes any drag proportional.
  TBandScene T;
  // Dragging a side keeps the top-left corner too: 30 wide needs 15 high, so the bottom edge goes
  // from 20 to 25.
  Drag(T.Image, {60, 30}, {80, 30}, Qt::ShiftModifier);  // right side by +10
  EXPECT_EQ(T.Band->Location(), TFloatRect(10, 10, 40, 25));
}

TEST(ImageLayers, APressGoesToTheTopmostLayerHitWhichKeepsThePointer) {
  TImage32 Image;
  Image.resize(100, 100);
  auto* Lower = new TPositionedLayer(&Image.Layers());
  Lower->SetLocation(TFloatRect(0, 0, 50, 50));
  Lower->SetMouseEvents(true);
  // Created later, this layer lies above the first one; they overlap from 25 to 50 in both
  // directions, which is where (30, 30) falls.
  auto* Upper = new TPositionedLayer(&Image.Layers());
  Upper->SetLocation(TFloatRect(25, 25, 75, 75));
  Upper->SetMouseEvents(true);
  std::vector<std::pair<TCustomLayer*, int32_t>> Moves;
  Image.OnMouseMove = [&](TObject*, TShiftState, int32_t X, int32_t, TCustomLayer* L) { Moves.emplace_back(L, X); };
  EXPECT_EQ(Image.Layers().FindLayerAtPos(30, 30), Upper);
  EXPECT_EQ(Image.Layers().FindLayerAtPos(10, 10), Lower);
  EXPECT_EQ(Image.Layers().FindLayerAtPos(90, 90), nullptr);
  // Pressed on the lower layer, the pointer stays with it over the upper one until released.
  SendMouse(Image, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
  // (60, 60) is outside the lower layer and inside the upper one, so only the hold taken by the
  // press can send this move to the lower layer.
  SendMouse(Image, QEvent::MouseMove, {60, 60}, Qt::NoButton, Qt::LeftButton);
  SendMouse(Image, QEvent::MouseButtonRelease, {60, 60}, Qt::LeftButton, Qt::NoButton);
  SendMouse(Image, QEvent::MouseMove, {61, 61}, Qt::NoButton, Qt::NoButton);
  ASSERT_EQ(Moves.size(), 2u);
  EXPECT_EQ(Moves[0].first, Lower);
  EXPECT_EQ(Moves[1].first, Upper);
  // A layer without mouse events is passed over; bringing one to the front changes the order.
  Upper->SetMouseEvents(false);
  EXPECT_EQ(Image.Layers().FindLayerAtPos(30, 30), Lower);
  Upper->SetMouseEvents(true);
  Lower->BringToFront();
  // The topmost layer has the highest index, which is 1 with two layers.
  EXPECT_EQ(Lower->Index(), 1);
  EXPECT_EQ(Image.Layers().FindLayerAtPos(30, 30), Lower);
  // A freed layer leaves its collection.
  delete Lower;
  // Deleting the layer takes it out of the list by itself, and the overlap goes back to the layer
  // left there.
  EXPECT_EQ(Image.Layers().Count(), 1);
  EXPECT_EQ(Image.Layers().FindLayerAtPos(30, 30), Upper);
}
