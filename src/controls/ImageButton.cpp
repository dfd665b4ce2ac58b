/*
 * Paints a button from pictures and tracks the pointer to choose among them. The mouse handlers
 * keep FDowning and FMoving, StatePicture turns these with FDown and the enabled state into one
 * picture, and Draw lays background, picture, icon and caption over each other in that order.
 * Paint adds the highlight on top, and TImageButtonExt a second caption after that. Both captions
 * go through DrawCaption and so share alignment, image offsets and press shift. Each button is
 * also entered in a program-wide list while it exists.
 */
#include "controls/ImageButton.h"

#include "controls/SkinArt.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/widgets/Graphics.h"

namespace {

int QtAlignment(TAlignment Align) {
  switch (Align) {
    case taLeftJustify: return Qt::AlignLeft;
    case taRightJustify: return Qt::AlignRight;
    default: return Qt::AlignHCenter;
  }
}

// The left edge of something Size wide placed in a control Width wide by the alignment, before
// the offsets.
int32_t AlignedX(TAlignment Align, int32_t Width, int32_t Size) {
  switch (Align) {
    case taLeftJustify: return 0;
    case taRightJustify: return Width - Size;
    default: return (Width - Size) / 2;
  }
}

// Line breaks as the text layout takes them: CR LF and a lone CR become LF.
QString WithLineFeeds(const QString& Text) {
  QString s = Text;
  // The pair must be replaced first; otherwise its CR would become a second LF and each CR LF
  // would give an empty line.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

// Never freed: a button that outlives the program's statics still takes itself off.
std::vector<TImageButton*>& ImageButtonsMade() {
  static auto* Made = new std::vector<TImageButton*>;
  return *Made;
}

}  // namespace

TImageButton::TImageButton(QWidget* Parent) : TPaintBox(Parent) {
  resize(32, 32);
  ImageButtonsMade().push_back(this);
}

// Taken off the list here, so Existing() holds no pointer to a destroyed button.
TImageButton::~TImageButton() { std::erase(ImageButtonsMade(), this); }

const std::vector<TImageButton*>& TImageButton::Existing() { return ImageButtonsMade(); }

void TImageButton::SetText(const QString& Value) {
  if (Value == FText) return;
  FText = Value;
  // Only a carriage return counts; a text with bare line feeds is still treated as one line.
  FIsMultiTextMode = Value.contains(QLatin1Char('\r'));
  update();
}

void TImageButton::SetOffsetTextX(int32_t Value) {
  if (Value == FOffsetTextX) return;
  FOffsetTextX = Value;
  update();
}

void TImageButton::SetOffsetTextY(int32_t Value) {
  if (Value == FOffsetTextY) return;
  FOffsetTextY = Value;
  update();
}

void TImageButton::SetDown(bool Value) {
  if (Value == FDown) return;
  FDown = Value;
  update();
}

void TImageButton::SetShowText(bool Value) {
  if (Value == FShowText) return;
  FShowText = Value;
  // Paints before returning, while the other setters use update() and leave the painting to the
  // event loop.
  repaint();
}

void TImageButton::SetPicture(TPicture& Picture, const TPicture& Value) {
  Picture.Assign(Value);
  // The transparent mark is set after Assign, on the button's own copy, and skipped for a picture
  // without size.
  if (Picture.Width() > 0 && Picture.Height() > 0) Picture.SetTransparent(true);
  update();
}

const TPicture& TImageButton::StatePicture() const {
  const TPicture& disabledImage = FDown ? FDisabledImage2 : FDisabledImage;
  const TPicture& downImage = FDown ? FDownImage2 : FDownImage;
  const TPicture& moveImage = FDown ? FMoveImage2 : FMoveImage;
  const TPicture& normalImage = FDown ? FNormalImage2 : FNormalImage;
  const bool enabled = isEnabled();
  // Only the disabled look falls back to the normal picture when its own is empty; an empty
  // pressed or hover picture is returned as it is. Pressed is tested before hover, since the
  // pointer is usually over a button being pressed.
  if (!enabled && !disabledImage.Empty()) return disabledImage;
  if (enabled && FDowning) return downImage;
  if (enabled && FMoving) return moveImage;
  return normalImage;
}

// Gives 0, 1 or 2: a latched button held down with FOffsetTextWithDown set shifts by 2. The state
// picture does not use this shift.
int32_t TImageButton::PressShift() const { return (FDown ? 1 : 0) + (FOffsetTextWithDown && FDowning ? 1 : 0); }

void TImageButton::DrawCaption(QPainter& Canvas, const QString& Text, bool MultiLine, const QFont& Font,
                               const QColor& Color, int32_t OffsetX, int32_t OffsetY, int32_t OffsX, int32_t OffsY) {
  Canvas.setFont(Font);
  const QFontMetrics metrics = Canvas.fontMetrics();
  const int align = QtAlignment(FAlignImages);
  // Only a text with a carriage return is laid out over several lines; in a one-line rectangle the
  // lines of any other text after its first are clipped away.
  const QString shown = MultiLine ? WithLineFeeds(Text) : Text;
  int32_t w, h;
  if (MultiLine) {
    // The empty rectangle sets no width to fit, so the result is the text's natural block, broken
    // only at its line feeds.
    const QRect block = metrics.boundingRect(QRect(0, 0, 0, 0), align | Qt::AlignTop, shown);
    w = block.width();
    h = block.height();
  } else {
    w = metrics.horizontalAdvance(Text);
    h = metrics.height();
  }
  const int32_t shift = PressShift();
  // A text 40 wide centred in a control of 100 starts at 30; with OffsetX 5 and a shift of 1 it is
  // drawn at 36.
  const int32_t x = AlignedX(FAlignImages, width(), w) + OffsetX + FOffsetImageX + shift + OffsX;
  const int32_t y = (height() - h) / 2 + OffsetY + FOffsetImageY + shift + OffsY;
  Canvas.setPen(Color);
  Canvas.setBrush(Qt::NoBrush);
  Canvas.save();
  // Intersecting keeps a clip the caller has already set, and restore() brings that one back.
  Canvas.setClipRect(QRect(x, y, w, h), Qt::IntersectClip);
  Canvas.drawText(QRect(x, y, w, h), align | Qt::AlignTop, shown);
  Canvas.restore();
}

void TImageButton::Draw(QPainter& Canvas, int32_t OffsX, int32_t OffsY) {
  // The state picture is always placed by the normal picture's size.
  const int32_t x = AlignedX(FAlignImages, width(), FNormalImage.Width()) + FOffsetImageX;
  // Using one size for all looks keeps the picture's corner fixed as the state changes, even if
  // the pictures differ in size.
  const int32_t y = (height() - FNormalImage.Height()) / 2 + FOffsetImageY;
  // The background ignores the image offsets and follows only the caller's shift.
  FBackgroundImage.Draw(Canvas, OffsX, OffsY);
  StatePicture().Draw(Canvas, x + OffsX, y + OffsY);
  if (FIconRigth.Width() > 0) {
    const int32_t shift = PressShift();
    // A 16 wide icon in a control of 100 starts at 84 before the offsets and the press shift.
    FIconRigth.Draw(Canvas, width() + FOffsetIconRigthX + FOffsetImageX - FIconRigth.Width() + shift + OffsX,
                    (height() - FIconRigth.Height()) / 2 + FOffsetIconRigthY + FOffsetImageY + shift + OffsY);
  }
  if (!FText.isEmpty() && FShowText)
    DrawCaption(Canvas, FText, FIsMultiTextMode, font(), palette().color(QPalette::WindowText), FOffsetTextX,
                FOffsetTextY, OffsX, OffsY);
}

void TImageButton::Paint(QPainter& Canvas) {
  TPaintBox::Paint(Canvas);
  Draw(Canvas, 0, 0);
  if (FHighlighted) {
    Canvas.save();
    Canvas.setRenderHint(QPainter::Antialiasing);
    Canvas.setPen(QPen(SkinAccent, 2));
    Canvas.setBrush(QColor(SkinAccent.red(), SkinAccent.green(), SkinAccent.blue(), 48));
    // The pen is 2 wide and centred on the outline, so moving the outline in by 1 keeps all of the
    // line inside the control.
    Canvas.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    Canvas.restore();
  }
}

void TImageButton::SetHighlighted(bool Value) {
  if (FHighlighted == Value) return;
  FHighlighted = Value;
  update();
}

// Goes by the left button being held in Shift, not by the button that caused the event. The edges
// at width() and height() count as inside.
bool TImageButton::InsideForPress(TShiftState Shift, int32_t X, int32_t Y) const {
  return Shift.testFlag(ssLeft) && X >= 0 && X <= width() && Y >= 0 && Y <= height();
}

void TImageButton::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  FDowning = InsideForPress(Shift, X, Y);
  update();
  TPaintBox::MouseDown(Button, Shift, X, Y);
}

void TImageButton::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  // Any held button or modifier: dragging out shows the released look, dragging back the pressed one.
  if ((Shift & ~TShiftState(ssDouble)) != TShiftState()) {
    FDowning = InsideForPress(Shift, X, Y);
    update();
  }
  TPaintBox::MouseMove(Shift, X, Y);
}

void TImageButton::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  FDowning = false;
  update();
  TPaintBox::MouseUp(Button, Shift, X, Y);
}

void TImageButton::Click() {
  // Cleared before the inherited call, so whatever that runs finds the button released.
  FDowning = false;
  TPaintBox::Click();
}

void TImageButton::MouseEnter() {
  TPaintBox::MouseEnter();
  // Set even on a disabled button; StatePicture leaves the hover look out while the control is
  // disabled.
  FMoving = true;
  update();
}

void TImageButton::MouseLeave() {
  TPaintBox::MouseLeave();
  FMoving = false;
  update();
}

TImageButtonExt::TImageButtonExt(QWidget* Parent) : TImageButton(Parent) {}

void TImageButtonExt::SetTextHint(const QString& Value) {
  if (Value == FTextHint) return;
  FTextHint = Value;
  // Worked out once here, by the same carriage return rule as the main caption, and passed to
  // DrawCaption at each paint.
  FIsMultiTextHintMode = Value.contains(QLatin1Char('\r'));
  update();
}

void TImageButtonExt::SetOffsetTextHintX(int32_t Value) {
  if (Value == FOffsetTextHintX) return;
  FOffsetTextHintX = Value;
  update();
}

void TImageButtonExt::SetOffsetTextHintY(int32_t Value) {
  if (Value == FOffsetTextHintY) return;
  FOffsetTextHintY = Value;
  update();
}

void TImageButtonExt::Paint(QPainter& Canvas) {
  // The inherited painting comes first, so the hint lies over the highlight too. It is added in
  // Paint and not in Draw, so a Draw onto another painter does not include it.
  TImageButton::Paint(Canvas);
  if (!FTextHint.isEmpty())
    DrawCaption(Canvas, FTextHint, FIsMultiTextHintMode, FFontTextHint, QColorOf(FFontTextHint.Color()),
                FOffsetTextHintX, FOffsetTextHintY, 0, 0);
}
