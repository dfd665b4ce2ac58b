// The skinned push button: its looks, the press bounds, clicks, repaints and captions.
#include <gtest/gtest.h>

#include <QPalette>

#include "controls/ControlTestSupport.h"
#include "controls/ImageButton.h"

namespace {

// All colours are opaque and differ from each other, so a pixel names the picture it came from,
// and 0 can only mean that nothing was drawn there.
constexpr QRgb kNormal = 0xFFFF0000, kDown = 0xFF00FF00, kMove = 0xFF0000FF, kDisabled = 0xFF808080;
constexpr QRgb kNormal2 = 0xFFFFFF00, kDown2 = 0xFF00FFFF, kMove2 = 0xFFFF00FF, kDisabled2 = 0xFF404040;

// A 40 x 30 button whose pictures are 20 x 10 solid colours: the picture spans x 10 .. 29, y 10 .. 19.
struct TButtonFixture {
  // Host must stay declared before Button: members are initialised in this order, and Button's
  // initialiser calls Host().
  THostWindow Host;
  TImageButton* Button = new TImageButton(Host());

  // Without AllPictures only the normal pictures are set, which tests the fallback; without
  // SecondSet the pictures for the Down state stay empty.
  explicit TButtonFixture(bool AllPictures = true, bool SecondSet = true) {
    Button->setGeometry(20, 20, 40, 30);
    Button->show();
    Button->SetNormalImage(SolidPicture(20, 10, kNormal));
    if (SecondSet) Button->SetNormalImage2(SolidPicture(20, 10, kNormal2));
    if (AllPictures) {
      Button->SetDownImage(SolidPicture(20, 10, kDown));
      Button->SetMoveImage(SolidPicture(20, 10, kMove));
      Button->SetDisabledImage(SolidPicture(20, 10, kDisabled));
      if (SecondSet) {
        Button->SetDownImage2(SolidPicture(20, 10, kDown2));
        Button->SetMoveImage2(SolidPicture(20, 10, kMove2));
        Button->SetDisabledImage2(SolidPicture(20, 10, kDisabled2));
      }
    }
  }
};

struct TLookCase {
  bool Enabled, Down, Moving, Pressed, AllPictures, SecondSet;
  QRgb Expected;  // at the picture's centre; 0: nothing drawn there
};

}  // namespace

// Down chooses the picture set; within it disabled wins over pressed, and pressed over hovered. A
// missing disabled picture falls back to the normal one of the same set, never to the other set.
TEST(ImageButton, LookFollowsEnabledDownHoverAndPress) {
  const TLookCase cases[] = {
      {true, false, false, false, true, true, kNormal},
      {true, false, true, false, true, true, kMove},
      {true, false, false, true, true, true, kDown},
      {true, false, true, true, true, true, kDown},
      {false, false, false, false, true, true, kDisabled},
      {false, false, true, true, true, true, kDisabled},
      {true, true, false, false, true, true, kNormal2},
      {true, true, true, false, true, true, kMove2},
      {true, true, true, true, true, true, kDown2},
      {false, true, true, true, true, true, kDisabled2},
      // No disabled picture: the normal one, even while hovered and pressed.
      {false, false, true, true, false, true, kNormal},
      {false, true, true, true, false, true, kNormal2},
      // Down with an empty second set draws no state picture.
      {true, true, false, false, true, false, 0},
      {true, true, true, true, true, false, 0},
  };
  for (const TLookCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "enabled " << c.Enabled << " down " << c.Down << " moving " << c.Moving
                                    << " pressed " << c.Pressed << " all " << c.AllPictures << " set2 " << c.SecondSet);
    // A new button for each case, so that no hover, press or latch carries over from the case
    // before.
    TButtonFixture f(c.AllPictures, c.SecondSet);
    f.Button->SetDown(c.Down);
    if (c.Moving) SendEnter(f.Button);
    EXPECT_EQ(f.Button->Moving(), c.Moving);
    // (5, 5) lies on the button but left of and above the picture, so the whole button takes the
    // press and not just its picture.
    if (c.Pressed) QTest::mousePress(f.Button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Disabling has to come after the hover and the press: Qt gives a disabled widget no mouse
    // input, so those states could not be set up any more.
    f.Button->setEnabled(c.Enabled);
    EXPECT_EQ(PixelAt(Grab(f.Button), 20, 15), c.Expected);
    // Enabled again first, or the release would not reach the button and the press would stay
    // open.
    f.Button->setEnabled(true);
    if (c.Pressed) QTest::mouseRelease(f.Button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  }
}

TEST(ImageButton, StatePictureIsPlacedByTheNormalPicturesSize) {
  TButtonFixture f;
  // The normal picture of 20 x 10 starts at ((40 - 20) / 2, (30 - 10) / 2) = (10, 10), and the
  // smaller one starts there too, covering x 10 .. 19 and y 10 .. 15. Centred by its own size it
  // would start at (15, 12).
  f.Button->SetDownImage(SolidPicture(10, 6, kDown));
  QTest::mousePress(f.Button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  // The pressed look exists only until the release, so it is grabbed now and examined later.
  const QImage pressed = Grab(f.Button);
  QTest::mouseRelease(f.Button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(PixelAt(pressed, 10, 10), kDown);  // top-left at the normal picture's place
  EXPECT_EQ(PixelAt(pressed, 19, 15), kDown);
  EXPECT_EQ(PixelAt(pressed, 20, 10), 0u);
  EXPECT_EQ(PixelAt(pressed, 10, 16), 0u);

  // Placement divisions truncate toward zero: (11 - 20) div 2 = -4, so the picture ends at x 15.
  f.Button->resize(11, 30);
  const QImage narrow = Grab(f.Button);
  EXPECT_EQ(PixelAt(narrow, 0, 15), kNormal);
  f.Button->resize(13, 30);  // (13 - 20) div 2 = -3: ends at x 16
  EXPECT_EQ(PixelAt(Grab(f.Button), 12, 15), kNormal);

  f.Button->resize(40, 30);
  f.Button->SetAlignImages(taLeftJustify);
  // The offset counts from the aligned edge: the picture starts at x = 0 + 3, and column 2 stays
  // empty.
  f.Button->SetOffsetImageX(3);
  const QImage left = Grab(f.Button);
  EXPECT_EQ(PixelAt(left, 3, 10), kNormal);
  EXPECT_EQ(PixelAt(left, 2, 10), 0u);
  f.Button->SetAlignImages(taRightJustify);
  // The offset is kept when the alignment changes, so it is cleared to get the plain right edge:
  // 40 - 20 = 20, picture in x 20 .. 39.
  f.Button->SetOffsetImageX(0);
  const QImage right = Grab(f.Button);
  EXPECT_EQ(PixelAt(right, 39, 10), kNormal);
  EXPECT_EQ(PixelAt(right, 19, 10), 0u);
}

TEST(ImageButton, PressBoundsAreInclusiveDuringADrag) {
  TButtonFixture f;
  // The button's pixels end at (39, 29), yet a drag to (40, 30) still counts as inside; 41 across
  // or 31 down is the first point outside.
  const int w = f.Button->width(), h = f.Button->height();
  QTest::mousePress(f.Button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  SendMove(f.Button, QPoint(w, h), Qt::LeftButton);
  EXPECT_EQ(PixelAt(Grab(f.Button), 20, 15), kDown);
  SendMove(f.Button, QPoint(w + 1, h), Qt::LeftButton);
  // Leaving with the button held gives the normal look, and coming back to (0, 0) gives the
  // pressed one again: the press itself is not lost.
  EXPECT_EQ(PixelAt(Grab(f.Button), 20, 15), kNormal);
  SendMove(f.Button, QPoint(w, h + 1), Qt::LeftButton);
  EXPECT_EQ(PixelAt(Grab(f.Button), 20, 15), kNormal);
  SendMove(f.Button, QPoint(0, 0), Qt::LeftButton);
  EXPECT_EQ(PixelAt(Grab(f.Button), 20, 15), kDown);
  // A move with a modifier only recomputes as well: no left button, no pressed look.
  SendMove(f.Button, QPoint(3, 3), Qt::NoButton, Qt::ShiftModifier);
  EXPECT_EQ(PixelAt(Grab(f.Button), 20, 15), kNormal);
  SendMove(f.Button, QPoint(3, 3), Qt::LeftButton);
  EXPECT_EQ(PixelAt(Grab(f.Button), 20, 15), kDown);
  // A plain move (nothing held) leaves the pressed look alone.
  SendMove(f.Button, QPoint(w + 10, 3));
  EXPECT_EQ(PixelAt(Grab(f.Button), 20, 15), kDown);
  QTest::mouseRelease(f.Button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  // Normal and not hovered: these moves do not set the hover state, for which the first test sends
  // an enter event.
  EXPECT_EQ(PixelAt(Grab(f.Button), 20, 15), kNormal);

  // A press exactly on the right and bottom edge counts as inside; the right button never presses.
  QTest::mousePress(f.Button, Qt::LeftButton, Qt::NoModifier, QPoint(w, h));
  EXPECT_EQ(PixelAt(Grab(f.Button), 20, 15), kDown);
  QTest::mouseRelease(f.Button, Qt::LeftButton, Qt::NoModifier, QPoint(w, h));
  QTest::mousePress(f.Button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(PixelAt(Grab(f.Button), 20, 15), kNormal);
  QTest::mouseRelease(f.Button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
}

TEST(ImageButton, OneClickPerClickAndNoneForAReleaseOutside) {
  TButtonFixture f;
  int clicks = 0, downs = 0, ups = 0;
  f.Button->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, f.Button);
    ++clicks;
  };
  f.Button->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ++downs; };
  f.Button->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ++ups; };
  QTest::mouseClick(f.Button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
  QTest::mouseClick(f.Button, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
  EXPECT_EQ(clicks, 2);
  QTest::mousePress(f.Button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  // x = 60 is beyond the width of 40, so the release that follows still reports OnMouseUp but
  // makes no click.
  SendMove(f.Button, QPoint(60, 5), Qt::LeftButton);
  QTest::mouseRelease(f.Button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 5));
  EXPECT_EQ(clicks, 2);
  // Two clicks and the drag: three presses and three releases against two clicks.
  EXPECT_EQ(downs, 3);
  EXPECT_EQ(ups, 3);
  // The button never latches itself.
  EXPECT_FALSE(f.Button->Down());
}

TEST(ImageButton, SettersRepaintAsTheyShould) {
  TButtonFixture f;
  int paints = 0;
  f.Button->OnPaint = [&](TObject*, QPainter&) { ++paints; };
  // Showing the button and setting its pictures leave repaints pending; they are let through
  // before the count starts at zero.
  QCoreApplication::processEvents();
  paints = 0;

  f.Button->SetIconRigth(SolidPicture(6, 6, kMove));
  QCoreApplication::processEvents();
  EXPECT_EQ(paints, 0) << "the icon setter does not repaint";
  // The icon setter leaves the picture opaque, while SetMoveImage below marks its picture as
  // transparent.
  EXPECT_FALSE(f.Button->IconRigth().Transparent());

  f.Button->SetShowText(false);
  EXPECT_EQ(paints, 1) << "ShowText repaints at once";

  // The count stays the same until the event loop runs, so several such changes can end in one
  // paint; SetShowText above paints before it returns.
  f.Button->SetDown(true);
  EXPECT_EQ(paints, 1) << "Down only requests a repaint";
  QCoreApplication::processEvents();
  EXPECT_EQ(paints, 2);
  f.Button->SetDown(true);
  // Offset and hover are only stored: whoever sets them sees the effect at the next repaint,
  // whatever causes it.
  f.Button->SetOffsetImageX(4);
  f.Button->SetMoving(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(paints, 2) << "unchanged values and plain stores do not repaint";

  // The fixture has already set a picture of the same size and colour; setting an equal one still
  // requests a repaint.
  f.Button->SetMoveImage(SolidPicture(20, 10, kMove));
  EXPECT_TRUE(f.Button->MoveImage().Transparent());
  QCoreApplication::processEvents();
  EXPECT_EQ(paints, 3);
}

TEST(ImageButton, IconAtTheRightEdgeShiftedWhenDownAndWhilePressed) {
  TButtonFixture f;
  f.Button->SetIconRigth(SolidPicture(4, 4, kMove));
  // x = 40 - 4 = 36, y = (30 - 4) div 2 = 13.
  QImage img = Grab(f.Button);
  EXPECT_EQ(PixelAt(img, 36, 13), kMove);
  EXPECT_EQ(PixelAt(img, 35, 13), 0u);
  f.Button->SetDown(true);
  // Latched and pressed, the icon moves 2 pixels right and down, from (36, 13) to (38, 15). (37,
  // 14) being empty rules out a shift of one. The state picture ends at x 29 and cannot disturb
  // these checks.
  f.Button->SetOffsetTextWithDown(true);
  QTest::mousePress(f.Button, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  img = Grab(f.Button);
  QTest::mouseRelease(f.Button, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  EXPECT_EQ(PixelAt(img, 38, 15), kMove);
  EXPECT_EQ(PixelAt(img, 37, 14), 0u);
}

namespace {

// The rows that hold drawn pixels.
std::pair<int, int> InkRows(const QImage& Image) {
  // Both stay -1 for an image with nothing drawn, which the callers use as the test for blank.
  int first = -1, last = -1;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x)
      if (qAlpha(Image.pixel(x, y)) != 0) {
        if (first < 0) first = y;
        last = y;
        // One drawn pixel settles the row; the break leaves only the inner loop, so the last row
        // is still found.
        break;
      }
  return {first, last};
}

}  // namespace

TEST(ImageButton, OnlyACarriageReturnMakesAMultiLineCaption) {
  THostWindow host;
  TImageButton* button = new TImageButton(host());
  button->setGeometry(0, 0, 200, 120);
  QPalette palette = button->palette();
  // Pure red lets the colour check below ask for zero green and blue, which also holds for the
  // blended pixels at the edges of the letters.
  palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
  button->setPalette(palette);
  const int lineHeight = QFontMetrics(button->font()).height();

  // "\r\n" and a lone "\r" each break the line once. From the top of the first "W" to the tail of
  // the last "g" is more than two line heights.
  button->SetText(QStringLiteral("Wg\r\nWg\rWg"));
  auto [first, last] = InkRows(Grab(button));
  ASSERT_GE(first, 0);
  EXPECT_GT(last - first, 2 * lineHeight) << "three lines";

  button->SetText(QStringLiteral("Wg\nWg\nWg"));
  const QImage single = Grab(button);
  std::tie(first, last) = InkRows(single);
  ASSERT_GE(first, 0);
  EXPECT_LT(last - first, lineHeight) << "one line's rectangle, the others clipped";
  // Centred vertically as one line.
  EXPECT_GE(first, (120 - lineHeight) / 2);
  // With a line height of 16 the one line has rows 52 .. 67, and nothing may be drawn outside
  // them.
  EXPECT_LT(last, (120 - lineHeight) / 2 + lineHeight);
  // The caption takes the palette's text colour.
  for (int y = 0; y < single.height(); ++y)
    for (int x = 0; x < single.width(); ++x)
      if (qAlpha(single.pixel(x, y)) != 0) {
        ASSERT_EQ(qGreen(single.pixel(x, y)), 0);
        ASSERT_EQ(qBlue(single.pixel(x, y)), 0);
      }

  button->SetShowText(false);
  EXPECT_EQ(InkRows(Grab(button)).first, -1);
}

TEST(ImageButtonExt, TextHintIsDrawnAlsoWithoutTheCaption) {
  THostWindow host;
  TImageButtonExt* button = new TImageButtonExt(host());
  button->setGeometry(0, 0, 120, 60);
  button->SetText(QStringLiteral("Caption"));
  button->SetShowText(false);
  // Blank before the hint is set, so whatever is drawn later can only be the hint.
  EXPECT_EQ(InkRows(Grab(button)).first, -1);
  TFont font;
  // TFont colours hold red in the lowest byte, unlike the QRgb values above, where it is the
  // third.
  font.SetColor(0x0000FF);  // red
  button->SetFontTextHint(font);
  button->SetTextHint(QStringLiteral("Hint"));
  button->SetOffsetTextHintY(20);
  const QImage img = Grab(button);
  const auto [first, last] = InkRows(img);
  ASSERT_GE(first, 0);
  // The ink must lie wholly in the lower half of the 60 rows.
  EXPECT_GE(first, 30) << "moved down by its own offset";
  for (int y = first; y <= last; ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) != 0) {
        // Blended edge pixels may be darker than full red, so only some red is asked for, but no
        // green or blue.
        ASSERT_GT(qRed(img.pixel(x, y)), 0) << "in the hint font's colour";
        ASSERT_EQ(qGreen(img.pixel(x, y)), 0);
        ASSERT_EQ(qBlue(img.pixel(x, y)), 0);
      }
  button->SetTextHint(QString());
  EXPECT_EQ(InkRows(Grab(button)).first, -1);
}

TEST(ImageButton, DrawPaintsTheLookOntoAnotherPainterShifted) {
  TButtonFixture f;
  f.Button->SetBackgroundImage(SolidPicture(4, 4, kDisabled2));
  QImage target(60, 50, QImage::Format_ARGB32);
  // Draw leaves pixels it does not cover alone, so the target needs a known value for the check of
  // the empty pixel.
  target.fill(0);
  {
    // The inner block ends the painter before the pixels of its target are read.
    QPainter painter(&target);
    f.Button->Draw(painter, 5, 7);
  }
  EXPECT_EQ(target.pixel(5, 7), kDisabled2);  // background at the offset
  EXPECT_EQ(target.pixel(15, 17), kNormal);   // picture at (10, 10) + offset
  // One column left of the picture and beyond the background, which covers only x 5 .. 8: a 4 x 4
  // background is neither tiled nor stretched over the button.
  EXPECT_EQ(target.pixel(14, 17), 0u);
}
