/*
 * Scales or resizes the pictures of an image button or panel in place, through the references its
 * accessors return, and then has the control repainted. The arguments are checked before the first
 * picture is touched, so a refused call leaves the control as it was.
 */
#include "controls/ControlPictures.h"

#include "controls/ImageButton.h"
#include "controls/ImagePanel.h"
#include "foundation/UtilsBitmap.h"

void ScaleImageButton(TImageButton* Button, double Factor, bool FitControl) {
  if (!Button || Factor == 1.0 || !UsableScaleFactor(Factor)) return;
  for (TPicture* picture :
       {&Button->IconRigth(), &Button->NormalImage(), &Button->NormalImage2(), &Button->MoveImage(),
        &Button->MoveImage2(), &Button->DownImage(), &Button->DownImage2(), &Button->DisabledImage(),
        &Button->DisabledImage2()})
    ScalePicture(*picture, Factor);
  if (FitControl) {
    // The pictures are scaled by now, so this size already includes Factor and must not be
    // multiplied again. Without a picture the control's current size is multiplied, so repeated
    // calls add up: 100 at 1.5 twice gives about 225.
    const TPicture& normal = Button->NormalImage();
    if (!normal.Empty()) Button->resize(normal.Width(), normal.Height());
    else Button->resize(ScaledLength(Button->width(), Factor), ScaledLength(Button->height(), Factor));
  }
  Button->update();
}

void ResizeImageButtonPictures(TImageButton* Button, int32_t Width, int32_t Height) {
  if (!Button || Width < 1 || Height < 1) return;
  for (TPicture* picture : {&Button->DownImage(), &Button->NormalImage(), &Button->MoveImage(),
                            &Button->DisabledImage(), &Button->DownImage2(), &Button->NormalImage2(),
                            &Button->MoveImage2(), &Button->DisabledImage2()})
    ResizePicture(*picture, Width, Height);
  Button->update();
}

void ScaleImagePanel(TImagePanel* Panel, double Factor) {
  if (!Panel || Factor == 1.0 || !UsableScaleFactor(Factor)) return;
  for (TPicture* picture : {&Panel->BackgroundL(), &Panel->BackgroundR(), &Panel->BackgroundC()})
    ScalePicture(*picture, Factor);
  Panel->update();
}
