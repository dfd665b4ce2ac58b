// The projects the render benchmark runs. One description per project makes its media with the
// ffmpeg tool at bench time, builds our project with the model (and writes our project file with
// the model's own writer), and writes the ffmpeg tool's hand-written graph of the same composition.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TProjectSplicer;

struct TRenderBenchProject {
  QString Name;
  double Seconds = 0;  // the project's length
  int Width = 1280, Height = 720;
  int Rate = 25;                  // frames a second
  int64_t VideoBitrate = 4000000;  // the shipped H.264 preset's rate at this size
  // The project draws photo frames (pan and zoom, blurred bars): our renderer's OpenGL path is used.
  bool UsesOpenGL = false;
  // The media files (empty when the tool failed).
  std::function<QStringList()> Media;
  // Fills P (empty, with its storyboard set) from the media.
  std::function<void(TProjectSplicer& P, const QStringList& Media)> Build;
  // The tool's inputs and graph (everything between "-y" and the output options), mapping "[v]" and
  // "[a]".
  std::function<QStringList(const QStringList& Media)> ToolGraph;
};

// A: cuts; B: stills (photos panned and zoomed, transitions, music); C: effects (correction,
// a moving mosaic, a faster clip).
const std::vector<TRenderBenchProject>& RenderBenchProjects();

// The export benchmark's project: two 8 s 1080p clips with noise and tones, a 4000 x 3000 photo
// panned and zoomed, a title clip (the tool shows its picture over black), 1 s cross-fades, music at
// half volume fading in and out; 16:9.
TRenderBenchProject RenderBenchExportProject();
