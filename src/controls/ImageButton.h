// The skinned push button: painted entirely from pictures, with an optional caption, an icon at its
// right edge and a background picture. It shows one of four looks (normal, hover, pressed, disabled)
// from its first picture set, or from its second set while Down is set, so the same control serves
// as a push button and as a toggle or tab button. The button never changes Down itself: a window that
// uses it as a toggle sets Down in its click handler.
//
// The caption is drawn in the widget's font and in its palette's WindowText colour (the application
// style sheet's "color" sets it).
#pragma once

#include <QString>
#include <vector>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/Picture.h"
#include "platform/widgets/Controls.h"

class TImageButton : public TPaintBox {
  Q_OBJECT
public:
  // 32 by 32 pixels.
  explicit TImageButton(QWidget* Parent = nullptr);
  ~TImageButton() override;
  // Every image button that exists now, in the order they were made (a window looks at its own
  // buttons without walking all of its widgets). The user-interface thread's.
  static const std::vector<TImageButton*>& Existing();

  // Horizontal placement of the state picture and of the caption. Plain store.
  TAlignment AlignImages() const { return FAlignImages; }
  void SetAlignImages(TAlignment Value) { FAlignImages = Value; }
  // The caption; it is drawn over several lines when it holds a carriage return.
  const QString& Text() const { return FText; }
  void SetText(const QString& Value);
  int32_t OffsetTextX() const { return FOffsetTextX; }
  void SetOffsetTextX(int32_t Value);
  int32_t OffsetTextY() const { return FOffsetTextY; }
  void SetOffsetTextY(int32_t Value);
  // While the left button is held on the control, caption and icon move one more pixel right and
  // down. Plain store.
  bool OffsetTextWithDown() const { return FOffsetTextWithDown; }
  void SetOffsetTextWithDown(bool Value) { FOffsetTextWithDown = Value; }
  // The icon near the right edge. Its setter only copies the picture: the icon shows at the next
  // repaint.
  TPicture& IconRigth() { return FIconRigth; }
  const TPicture& IconRigth() const { return FIconRigth; }
  void SetIconRigth(const TPicture& Value) { FIconRigth.Assign(Value); }
  int32_t OffsetIconRigthX() const { return FOffsetIconRigthX; }
  void SetOffsetIconRigthX(int32_t Value) { FOffsetIconRigthX = Value; }
  int32_t OffsetIconRigthY() const { return FOffsetIconRigthY; }
  void SetOffsetIconRigthY(int32_t Value) { FOffsetIconRigthY = Value; }
  // The pointer is over the control. Plain store; the pointer's enter and leave set it.
  bool Moving() const { return FMoving; }
  void SetMoving(bool Value) { FMoving = Value; }
  // The latched state: the second picture set.
  bool Down() const { return FDown; }
  void SetDown(bool Value);

  // The picture sets. Each setter copies the picture, marks a picture of positive size transparent
  // and repaints; the references give the owned pictures themselves (changing them repaints nothing).
  TPicture& NormalImage() { return FNormalImage; }
  const TPicture& NormalImage() const { return FNormalImage; }
  void SetNormalImage(const TPicture& Value) { SetPicture(FNormalImage, Value); }
  TPicture& DownImage() { return FDownImage; }
  const TPicture& DownImage() const { return FDownImage; }
  void SetDownImage(const TPicture& Value) { SetPicture(FDownImage, Value); }
  TPicture& MoveImage() { return FMoveImage; }
  const TPicture& MoveImage() const { return FMoveImage; }
  void SetMoveImage(const TPicture& Value) { SetPicture(FMoveImage, Value); }
  TPicture& DisabledImage() { return FDisabledImage; }
  const TPicture& DisabledImage() const { return FDisabledImage; }
  void SetDisabledImage(const TPicture& Value) { SetPicture(FDisabledImage, Value); }
  TPicture& NormalImage2() { return FNormalImage2; }
  const TPicture& NormalImage2() const { return FNormalImage2; }
  void SetNormalImage2(const TPicture& Value) { SetPicture(FNormalImage2, Value); }
  TPicture& DownImage2() { return FDownImage2; }
  const TPicture& DownImage2() const { return FDownImage2; }
  void SetDownImage2(const TPicture& Value) { SetPicture(FDownImage2, Value); }
  TPicture& MoveImage2() { return FMoveImage2; }
  const TPicture& MoveImage2() const { return FMoveImage2; }
  void SetMoveImage2(const TPicture& Value) { SetPicture(FMoveImage2, Value); }
  TPicture& DisabledImage2() { return FDisabledImage2; }
  const TPicture& DisabledImage2() const { return FDisabledImage2; }
  void SetDisabledImage2(const TPicture& Value) { SetPicture(FDisabledImage2, Value); }
  // Drawn first, unscaled, at the top-left corner.
  TPicture& BackgroundImage() { return FBackgroundImage; }
  const TPicture& BackgroundImage() const { return FBackgroundImage; }
  void SetBackgroundImage(const TPicture& Value) { SetPicture(FBackgroundImage, Value); }

  // Added to the places of picture, icon and caption. Plain stores.
  int32_t OffsetImageX() const { return FOffsetImageX; }
  void SetOffsetImageX(int32_t Value) { FOffsetImageX = Value; }
  int32_t OffsetImageY() const { return FOffsetImageY; }
  void SetOffsetImageY(int32_t Value) { FOffsetImageY = Value; }
  // The caption is drawn only when set; a change repaints at once.
  bool ShowText() const { return FShowText; }
  void SetShowText(bool Value);

  // The highlighted look: a hint balloon points at the button. A change repaints.
  bool Highlighted() const { return FHighlighted; }
  void SetHighlighted(bool Value);

  // Paints the button's look (background, state picture, icon and caption) onto another painter,
  // every place shifted by (OffsX, OffsY), the caption in the control's font.
  void Draw(QPainter& Canvas, int32_t OffsX, int32_t OffsY);

protected:
  void Paint(QPainter& Canvas) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void Click() override;
  void MouseEnter() override;
  void MouseLeave() override;

  // The shift of caption and icon by the Down state and the held button.
  int32_t PressShift() const;
  // Draws a caption by the caption rule: placed by AlignImages, the offsets and the press shift,
  // top-aligned in its measured rectangle and clipped to it. Multi-line marks a text holding a
  // carriage return.
  void DrawCaption(QPainter& Canvas, const QString& Text, bool MultiLine, const QFont& Font, const QColor& Color,
                   int32_t OffsetX, int32_t OffsetY, int32_t OffsX, int32_t OffsY);

private:
  void SetPicture(TPicture& Picture, const TPicture& Value);
  bool InsideForPress(TShiftState Shift, int32_t X, int32_t Y) const;
  const TPicture& StatePicture() const;

  bool FHighlighted = false;
  TAlignment FAlignImages = taCenter;
  QString FText;
  bool FIsMultiTextMode = false;
  int32_t FOffsetTextX = 0;
  int32_t FOffsetTextY = 0;
  bool FOffsetTextWithDown = false;
  TPicture FIconRigth;
  int32_t FOffsetIconRigthX = 0;
  int32_t FOffsetIconRigthY = 0;
  bool FMoving = false;
  bool FDowning = false;
  bool FDown = false;
  TPicture FNormalImage;
  TPicture FDownImage;
  TPicture FMoveImage;
  TPicture FDisabledImage;
  TPicture FNormalImage2;
  TPicture FDownImage2;
  TPicture FMoveImage2;
  TPicture FDisabledImage2;
  TPicture FBackgroundImage;
  int32_t FOffsetImageX = 0;
  int32_t FOffsetImageY = 0;
  bool FShowText = true;
};

// The button with a second caption line in a font of its own, drawn also when ShowText is off.
class TImageButtonExt : public TImageButton {
  Q_OBJECT
public:
  explicit TImageButtonExt(QWidget* Parent = nullptr);

  const QString& TextHint() const { return FTextHint; }
  void SetTextHint(const QString& Value);
  int32_t OffsetTextHintX() const { return FOffsetTextHintX; }
  void SetOffsetTextHintX(int32_t Value);
  int32_t OffsetTextHintY() const { return FOffsetTextHintY; }
  void SetOffsetTextHintY(int32_t Value);
  // The font and colour of TextHint; setting it repaints nothing.
  const TFont& FontTextHint() const { return FFontTextHint; }
  void SetFontTextHint(const TFont& Value) { FFontTextHint = Value; }

protected:
  void Paint(QPainter& Canvas) override;

private:
  QString FTextHint;
  bool FIsMultiTextHintMode = false;
  int32_t FOffsetTextHintX = 0;
  int32_t FOffsetTextHintY = 0;
  TFont FFontTextHint;
};
