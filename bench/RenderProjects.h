// The projects the render benchmark runs. One description per project makes its media with the
// ffmpeg tool at bench time, builds our project with the model (and writes our project file with
// the model's own writer), and writes the ffmpeg tool's hand-written graph of the same composition.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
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

// Projects with overlay layers. D, pictures in picture: 30 s at 1280 x 720 and 30 fps of three
// clips joined by 1 s fades, two 640 x 360 videos with tones as quarter-frame video layers on two
// levels (3-18 s and 12-27 s) fading in and out over 1 s, their sound at half volume. E, animated
// titles: one 24 s 1920 x 1080 clip at 25 fps under five text lines in turn fading over 0.5 s, a
// credits line running over the last 8 s, a looping 24-frame GIF and a half-transparent picture
// throughout; the tool overlays our layer engine's picture of each layer.
const std::vector<TRenderBenchProject>& RenderBenchOverlayProjects();

// The export benchmark's project: two 8 s 1080p clips with noise and tones, a 4000 x 3000 photo
// panned and zoomed, a title clip (the tool shows its picture over black), 1 s cross-fades, music at
// half volume fading in and out; 16:9.
TRenderBenchProject RenderBenchExportProject();

// ---- Pieces for further project descriptions ----
// Each builds one kind of clip on our side or writes the tool's graph text for the same picture.

class TVideoItem;
class TVideoItemFile;
class TVideoItemPhoto;
class TVideoItemTitles;

// A clip of File from CutBegin to CutEnd (ms) of its Duration; Blurred: fitted with blurred bars.
std::unique_ptr<TVideoItemFile> RenderBenchVideo(const QString& File, int64_t CutBegin, int64_t CutEnd, int64_t Duration,
                                                 bool Blurred);
// A photo of Size shown for Ms, panned and zoomed linearly from the whole picture to its centre half
// (ZoomIn) or back; Blurred: fitted with blurred bars.
std::unique_ptr<TVideoItemPhoto> RenderBenchPhotoMotion(const QString& File, int SizeX, int SizeY, int64_t Ms,
                                                        bool ZoomIn, bool Blurred);
// A title clip of Ms whose picture (Width x Height, Text in white on a dark page) the layer engine
// draws into Png (for the tool) and into the clip's work folder; False in Drawn when it could not.
std::unique_ptr<TVideoItemTitles> RenderBenchTitle(const QString& Text, int Width, int Height, int64_t Ms,
                                                   const QString& Png, bool& Drawn);
// Adds Item to the storyboard and joins it to the next item by a "Fade" of Ms (0: a hard cut).
void RenderBenchAddFaded(TProjectSplicer& Project, std::unique_ptr<TVideoItem> Item, int64_t Ms);
// Copies of File, Ms long each, on the music lane at Volume %, the lane and each track fading in over
// FadeIn and out over FadeOut ms.
void RenderBenchMusicLane(TProjectSplicer& Project, const QString& File, int32_t Volume, int64_t Ms, int Copies,
                          int64_t FadeIn, int64_t FadeOut);

// Decodes File's picture once into raw yuv420p frames in Raw (the x264 floor's input); false when
// the tool fails.
bool RenderBenchDecodeRaw(const QString& File, const QString& Raw);

// The tool's side. Tail: the filters every item's video ends with at Rate.
QString RenderBenchToolTail(int Rate);
// The picture of In (SourceW x SourceH; a label, or a label and filters ending with a comma) fitted
// into Width x Height with blurred bars, into [Out] (no tail).
QString RenderBenchToolBlurredFit(const QString& In, const QString& Out, int Width, int Height, int SourceW,
                                  int SourceH);
// The photo at input N (SourceW x SourceH), Seconds long at Rate, fitted into Width x Height and
// zoomed linearly in (whole picture to its centre half) or out, with blurred bars or black ones,
// into [v<Label>] with the tail.
QString RenderBenchToolPanZoom(int N, const QString& Label, int Width, int Height, int SourceW, int SourceH,
                               double Seconds, int Rate, bool ZoomIn, bool Blurred);
// Items [v0].. and [a0].. of Lengths (s) joined by fades of Fades[k] (s) between item k and k + 1
// (0: a cut); the chain's video and audio labels are returned in V and A.
void RenderBenchToolChain(QStringList& Graph, const std::vector<double>& Lengths, const std::vector<double>& Fades,
                          QString& V, QString& A);
