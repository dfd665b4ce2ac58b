// The shared pictures frame: one frame, made at start-up, that holds the pictures other windows
// copy (the about window takes its 32-bit bitmap from Image32). Its pictures are read from the
// program's "Resources/ImagesRus" folder ("ImageTop.png", the 700 by 108 banner; "ImageRusBox.png",
// the 155 by 223 box picture with alpha; "Image32.png", the about picture); a picture whose file is
// missing or unreadable stays empty.
#pragma once

#include <QWidget>

class TImage;
class TImage32;

class TFrameImageRus : public QWidget {
  Q_OBJECT
public:
  // Stores the screen scale in ScreenScale and loads the pictures, scaled by it when it is not 1.
  explicit TFrameImageRus(QWidget* Parent = nullptr);

  TImage* ImageTop;
  TImage* ImageRusBox;
  TImage32* Image32;
};

// The frame of the process; made by InitImagesRus, freed by FinalizeImagesRus.
extern TFrameImageRus* FrameImageRus;

// Run by main once the process services have started: logs "ImagesRus: initialization bgn", makes
// the frame and logs "ImagesRus: initialization end". Does nothing when the frame exists.
void InitImagesRus();
// Frees the frame; main calls it before the application object ends.
void FinalizeImagesRus();
