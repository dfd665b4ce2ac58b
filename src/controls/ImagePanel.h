// A background strip drawn from three pictures: a left cap, a middle and a right cap. By default the
// caps keep their size and the middle is stretched between them; Stretch stretches all three to the
// control's height; NotStretchCenter (which wins over Stretch) keeps the middle at its size in the
// centre and stretches the caps over the sides.
#pragma once

#include "platform/raster/Picture.h"
#include "platform/widgets/Controls.h"

class TImagePanel : public TPaintBox {
  Q_OBJECT
public:
  explicit TImagePanel(QWidget* Parent = nullptr);

  // Plain stores.
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value) { FStretch = Value; }
  bool NotStretchCenter() const { return FNotStretchCenter; }
  void SetNotStretchCenter(bool Value) { FNotStretchCenter = Value; }
  // The setters copy the picture and repaint nothing; the references give the owned pictures.
  TPicture& BackgroundL() { return FBackgroundL; }
  const TPicture& BackgroundL() const { return FBackgroundL; }
  void SetBackgroundL(const TPicture& Value) { FBackgroundL.Assign(Value); }
  TPicture& BackgroundC() { return FBackgroundC; }
  const TPicture& BackgroundC() const { return FBackgroundC; }
  void SetBackgroundC(const TPicture& Value) { FBackgroundC.Assign(Value); }
  TPicture& BackgroundR() { return FBackgroundR; }
  const TPicture& BackgroundR() const { return FBackgroundR; }
  void SetBackgroundR(const TPicture& Value) { FBackgroundR.Assign(Value); }

protected:
  void Paint(QPainter& Canvas) override;

private:
  bool FStretch = false;
  bool FNotStretchCenter = false;
  TPicture FBackgroundL;
  TPicture FBackgroundC;
  TPicture FBackgroundR;
};
