// Scaling of the pictures that the image controls show in their states.
#pragma once

#include <cstdint>

class TImageButton;
class TImagePanel;

// Scales the button's nine pictures (both sets and IconRigth; not BackgroundImage) by Factor. With
// FitControl the button then takes the size of NormalImage, or its own size x Factor when that
// picture is empty. A factor of exactly 1, of 0 or less, or not finite changes nothing.
void ScaleImageButton(TImageButton* Button, double Factor, bool FitControl);
// Resizes each non-empty picture of both sets to exactly Width x Height; IconRigth, BackgroundImage
// and the control stay as they are. A width or height below 1 changes nothing.
void ResizeImageButtonPictures(TImageButton* Button, int32_t Width, int32_t Height);
// Scales the panel's three pictures by Factor, as ScaleImageButton does; the control keeps its size.
void ScaleImagePanel(TImagePanel* Panel, double Factor);
