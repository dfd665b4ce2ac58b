// Writes the hardware probe's sample "<folder>/Vlm Software.265": one second of a moving gradient at
// 256x144 and 25 frames a second, raw HEVC, through the program's own encoder.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "program/app/Startup.h"
#include "EncodeFrames.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: tm_make_probe_sample <folder>\n");
    return 2;
  }
  const QString Folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(Folder)) return 1;
  const QString Target = QDir(Folder).filePath(QStringLiteral("Vlm Software.265"));
  InitFoundation();
  int Result = 1;
  {
    TFrameInputAdapter Frames;
    Frames.OnReadFrameCanvas = [](TObject*, TBitmap32& Canvas, TInputFrameInfo& Info) -> int32_t {
      if (Info.FrameNumber >= 25) return FFReadEnd;
      for (int32_t y = 0; y < Canvas.Height(); ++y)
        for (int32_t x = 0; x < Canvas.Width(); ++x) {
          const uint32_t r = uint32_t((x + Info.FrameNumber * 8) & 255), g = uint32_t(y * 255 / 144), b = 128;
          Canvas.SetPixel(x, y, 0xFF000000u | (r << 16) | (g << 8) | b);
        }
      return 0;
    };
    Result = EncodeFrames(Frames,
                          QStringLiteral("-f frameinput -s 256x144 -r 25"), Target,
                          QStringLiteral("-c:v libx265 -pix_fmt yuv420p -f hevc"));
  }
  FinalizeFoundation();
  return Result;
}
