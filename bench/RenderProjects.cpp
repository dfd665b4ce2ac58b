/*
 * Describes benchmark projects twice over: once as a project built through the engine's own
 * classes, and once as the ffmpeg arguments meant to give the same film. A description carries a
 * Media step that makes the test files, a Build step that fills a TProjectSplicer, and a ToolGraph
 * step that writes the inputs and the filter graph. Media runs first, because the other two find
 * their files by position in the list it returns; an empty list means a file could not be made.
 * Lengths, offsets and rectangles appear on both sides, so a change to Build needs its counterpart
 * in ToolGraph and in Seconds. The later functions are shared pieces: some make clips, titles and
 * tracks for Build, others return filter text for ToolGraph.
 */
#include "RenderProjects.h"

#include "BenchMedia.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/effects/Censorship.h"
#include "engine/overlay/OverlayCanvas.h"
#include "engine/render/RenderJob.h"
#include "engine/transitions/TransitionTables.h"
#include "plx/PlxFill.h"
#include "plx/PlxImage.h"
#include "plx/PlxFormat.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "foundation/UtilsPicture.h"

#include <QFileInfo>
#include <QImage>

namespace {

// Shared by Seconds, Build and ToolGraph of the cuts project, so that both sides join the same
// number of 6 s pieces: 12 x 6 = 72 s.
constexpr int kRenderBenchCutClips = 12;

// The tool's picture trim of a clip cut from 0.5 s to 6.5 s of a 25-fps file. The cut falls inside a
// frame (0.48 .. 0.52 s); our render, as its preview, starts with the frame on screen at the cut,
// where trim keeps only frames that begin after it: the tool's trim starts with that frame too.
const QString kToolClipTrim = QStringLiteral("trim=0.48:6.48");

// A 7 s 1280 x 720 clip at 25 frames/s (H.264, a group of 50) with an AAC tone of Frequency Hz.
QString RenderBenchClip(int Index, int Frequency) {
  // The file name holds Index but not Frequency, so an index has to go with one frequency wherever
  // it is used. Projects A and B both ask for 300 + 200 * i, that is 300, 500 and 700 Hz. The 7 s
  // length leaves half a second of picture on either side of the 0.5 s to 6.5 s cut.
  return MakeBenchFile(QStringLiteral("rp-clip%1.mp4").arg(Index),
                       {"-f", "lavfi", "-i", QStringLiteral("testsrc2=s=1280x720:r=25:d=7"), "-f", "lavfi", "-i",
                        QStringLiteral("sine=f=%1:sample_rate=48000:d=7").arg(Frequency), "-ac", "2", "-c:v",
                        "libx264", "-preset", "veryfast", "-g", "50", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

// Twelve clips joined by hard cuts. There are no overlaps, so the length is a plain sum, and the
// tool's side can use one concat instead of a chain of cross-fades.
TRenderBenchProject RenderBenchCuts() {
  TRenderBenchProject P;
  P.Name = QStringLiteral("A_cuts");
  P.Seconds = kRenderBenchCutClips * 6.0;
  P.Media = [] {
    QStringList Files;
    // Three files, used in turn.
    for (int i = 0; i < 3; ++i) Files << RenderBenchClip(i, 300 + 200 * i);
    // One file that failed leaves an empty string in the list and voids all of it: Build and
    // ToolGraph pick files by position and do not test them again.
    return Files.contains(QString()) ? QStringList() : Files;
  };
  P.Build = [](TProjectSplicer& Project, const QStringList& Media) {
    // The remainder walks the files in turn, so clips 0, 3, 6 and 9 share file 0. It needs a list
    // that is not empty, since the list's size is the divisor.
    for (int i = 0; i < kRenderBenchCutClips; ++i) {
      auto V = std::make_unique<TVideoItemFile>();
      V->LoadFromFileVideo(Media[i % Media.size()]);
      // The cut is in milliseconds of the source: 6500 - 500 leaves 6000 ms on the timeline.
      // Duration is the length of the whole file, not of the cut.
      V->CutBegin = 500;
      V->CutEnd = 6500;
      V->Duration = 7000;
      // This has to be set before the item is moved into the project, as V is null afterwards. The
      // storyboard frame holds an effect length of its own, which is set to zero below, once
      // AddItem has given the index.
      V->Transition.Duration = 0;
      const int32_t Index = Project.AddItem(std::move(V), false, true, -1, false, nullptr);
      TFrame* F = Project.StoryBoard->FrameList().GetFrame(Index);
      F->SetMinEffectDuration(0);
      F->SetEffectDuration(0);
    }
  };
  P.ToolGraph = [](const QStringList& Media) {
    QStringList Args;
    // The same file is opened again for each clip that uses it, so that input number i is clip i
    // and the graph below can name its inputs by the loop counter.
    for (int i = 0; i < kRenderBenchCutClips; ++i) Args << "-i" << Media[i % Media.size()];
    QStringList Graph;
    QString Joined;
    // Both trims keep the source's timestamps, so setpts and asetpts move them back to zero;
    // concat expects its segments to start there.
    for (int i = 0; i < kRenderBenchCutClips; ++i) {
      Graph << QStringLiteral("[%1:v]%2,setpts=PTS-STARTPTS[v%1]").arg(i).arg(kToolClipTrim)
            << QStringLiteral("[%1:a]atrim=0.5:6.5,asetpts=PTS-STARTPTS[a%1]").arg(i);
      // Concat takes its inputs segment by segment, picture then sound: [v0][a0][v1][a1] and so
      // on. Listing all pictures first would not match v=1:a=1.
      Joined += QStringLiteral("[v%1][a%1]").arg(i);
    }
    Graph << Joined + QStringLiteral("concat=n=%1:v=1:a=1[v][a]").arg(kRenderBenchCutClips);
    Args << "-filter_complex" << Graph.join(';') << "-map" << "[v]" << "-map" << "[a]";
    return Args;
  };
  return P;
}

// ---- B: stills ----

constexpr int kStillItems = 12;  // eight clips and four photos, a photo every third item

// Items 2, 5, 8 and 11 are the photos.
bool StillIsPhoto(int Item) { return Item % 3 == 2; }
// Takes the photo's own number, not the item's: photos 1 and 3, which are items 5 and 11, stand
// upright.
bool StillPortrait(int Photo) { return Photo % 2 == 1; }
// Transition k joins item k and k + 1: "Fade" 0.5 s and "Build up from left" 1.5 s in turn.
int64_t StillTransitionMs(int k) { return k % 2 == 0 ? 500 : 1500; }

// The transition index of an effect number (the table's first such entry).
int32_t TransitionIndexOfStyle(int32_t Style) {
  // Several entries may carry the same effect number, and the lowest index wins. A number that is
  // not in the table gives 0, the index Build also uses for its even transitions.
  for (int32_t i = 0; i < TransitionCount; ++i)
    if (TransitionStyleOf(i) == Style) return i;
  return 0;
}

// A 3000 x 2000 test picture (2000 x 3000 when Portrait) as JPEG.
QString RenderBenchPhoto(int Index, bool Portrait) {
  // Turned in hue, the pattern's colours leave what RGB can hold: they are clipped to RGB before the
  // JPEG is written, as a camera's picture is, so that an editor decoding to RGB and the tool keeping
  // the file's YUV see the same colours.
  return MakeBenchFile(QStringLiteral("rp-photo-rgb%1.jpg").arg(Index),
                       {"-f", "lavfi", "-i",
                        QStringLiteral("testsrc2=s=%1:r=1,hue=h=%2,format=rgb24").arg(Portrait ? "2000x3000" : "3000x2000").arg(Index * 70),
                        "-frames:v", "1", "-q:v", "3"});
}

// A transition overlaps its two items, so its length is taken off the sum once. Eight clips and
// four photos give 48 + 16 = 64 s; the eleven transitions take 6 x 0.5 + 5 x 1.5 = 10.5 s, which
// leaves 53.5 s.
double StillSeconds() {
  double S = 0;
  for (int i = 0; i < kStillItems; ++i) S += StillIsPhoto(i) ? 4.0 : 6.0;
  for (int k = 0; k + 1 < kStillItems; ++k) S -= StillTransitionMs(k) / 1000.0;
  return S;
}

// Sets the storyboard frame of the item at Index to a transition of Ms into the next item.
void RenderBenchTransition(TProjectSplicer& Project, TVideoItem& Item, int32_t Index, int64_t Ms, int32_t TransitionIndex) {
  // The length is stored in two places, on the item and on its storyboard frame, and both are set
  // here to keep them equal. The frame is found by the index AddItem returned, so the item must
  // already be in the project.
  Item.Transition.Duration = int32_t(Ms);
  Item.Transition.Index = TransitionIndex;
  TFrame* F = Project.StoryBoard->FrameList().GetFrame(Index);
  F->SetMinEffectDuration(0);
  F->SetEffectDuration(Ms);
}

// A 4 s photo of Size zoomed linearly from the whole picture to its centre half.
// Copies of File, Ms long each, on the music lane at Volume %, the lane and each track fading in and
// out over 2 s.
void RenderBenchMusic(TProjectSplicer& Project, const QString& File, int32_t Volume, int64_t Ms, int Copies) {
  RenderBenchMusicLane(Project, File, Volume, Ms, Copies, 2000, 2000);
}

// The caller gives the picture's size in pixels; nothing here reads it from the file, so it has to
// match the file. The 4 s length is a default that RenderBenchPhotoMotion overwrites.
std::unique_ptr<TVideoItemPhoto> RenderBenchPanZoomPhoto(const QString& File, TPoint Size) {
  auto F = std::make_unique<TVideoItemPhoto>();
  F->PhotoFile = File;
  F->PhotoSize = Size;
  F->OrigSize = F->PhotoSize;
  F->Size = F->PhotoSize;
  F->Duration = 4000;
  F->PanZoomInfo.Apply = true;
  F->PanZoomInfo.TpMotion = mtLinear;
  // The rectangles are fractions of the picture. The end one runs from 0.25 to 0.75 both ways,
  // half of each side about the centre, which is a twofold zoom.
  F->PanZoomInfo.RectBgn = TFloatRect(0, 0, 1, 1);
  F->PanZoomInfo.RectEnd = TFloatRect(0.25f, 0.25f, 0.75f, 0.75f);
  // Bilinear sampling here goes with flags=bilinear in the tool's scale filters, so that both
  // sides sample the zoomed picture alike.
  F->PanZoomInfo.FilterMode = fmBiLine;
  return F;
}

// Clips and zoomed photos joined by overlapping transitions of two kinds, with music beneath.
// Build and ToolGraph walk the items with the same StillIsPhoto, StillPortrait and
// StillTransitionMs, which keeps their order and lengths in step.
TRenderBenchProject RenderBenchStills() {
  TRenderBenchProject P;
  P.Name = QStringLiteral("B_stills");
  P.Seconds = StillSeconds();
  P.UsesOpenGL = true;
  // Media: three clips, four photos, the music.
  P.Media = [] {
    // The order is fixed, because both sides index into it: 0 to 2 are the clips, 3 to 6 the
    // photos and 7 the music.
    QStringList Files;
    for (int i = 0; i < 3; ++i) Files << RenderBenchClip(i, 300 + 200 * i);
    for (int i = 0; i < 4; ++i) Files << RenderBenchPhoto(i, StillPortrait(i));
    Files << MakeBenchFile(QStringLiteral("rp-music.wav"),
                           {"-f", "lavfi", "-i", "sine=f=220:sample_rate=48000:d=40", "-ac", "2", "-c:a", "pcm_s16le"});
    return Files.contains(QString()) ? QStringList() : Files;
  };
  P.Build = [](TProjectSplicer& Project, const QStringList& Media) {
    // The index is looked up by effect number, so this does not depend on where the entry stands
    // in the table. ToolGraph uses wiperight for the same transitions.
    const int32_t Wipe = TransitionIndexOfStyle(17);
    // Clips and photos are counted apart from the item number. Item 2 is photo 0 (Media[3]), item
    // 3 is clip 2 (Media[2]), and item 4 is clip 3, which wraps round to Media[0].
    int Clip = 0, Photo = 0;
    for (int i = 0; i < kStillItems; ++i) {
      // The last item has nothing to pass into, so its transition has no length.
      const int64_t Ms = i + 1 < kStillItems ? StillTransitionMs(i) : 0;
      const int32_t Kind = i % 2 == 0 ? 0 : Wipe;
      std::unique_ptr<TVideoItem> Item;
      if (StillIsPhoto(i)) {
        const bool Portrait = StillPortrait(Photo);
        auto F = RenderBenchPanZoomPhoto(Media[3 + Photo], Portrait ? TPoint(2000, 3000) : TPoint(3000, 2000));
        // An upright photo leaves wide empty sides in the frame, and these are filled from a
        // blurred copy. The tool's graph makes the same distinction with its gblur branch.
        F->BlurInfo.UseBackgroundBlur = Portrait;
        Item = std::move(F);
        ++Photo;
      } else {
        auto V = std::make_unique<TVideoItemFile>();
        V->LoadFromFileVideo(Media[Clip % 3]);
        V->CutBegin = 500;
        V->CutEnd = 6500;
        V->Duration = 7000;
        Item = std::move(V);
        ++Clip;
      }
      // AddItem takes ownership and leaves Item null, while the transition can be set only after
      // AddItem has returned an index. The plain pointer is kept to reach the item in between.
      TVideoItem* Raw = Item.get();
      const int32_t Index = Project.AddItem(std::move(Item), false, true, -1, false, nullptr);
      RenderBenchTransition(Project, *Raw, Index, Ms, Kind);
    }
    // The music twice on its lane at 60 %, fading in and out over 2 s.
    RenderBenchMusic(Project, Media[7], 60, 40000, 2);
  };
  P.ToolGraph = [](const QStringList& Media) {
    QStringList Args;
    QStringList Graph;
    int Clip = 0, Photo = 0;
    for (int i = 0; i < kStillItems; ++i) {
      if (StillIsPhoto(i)) {
        const bool Portrait = StillPortrait(Photo);
        // These options apply to the input that follows them, so they stand before its -i. They
        // turn one still into 4 s of 25 frames/s, or 100 frames.
        Args << "-loop" << "1" << "-framerate" << "25" << "-t" << "4" << "-i" << Media[3 + Photo];
        // The whole picture fitted into the frame, zoomed linearly to its centre half: scaled up
        // frame by frame (bilinear) and its middle cut out by placing it on a canvas of the fitted
        // size at a moving negative offset (the crop filter keeps the size it was configured with).
        const int W = Portrait ? 480 : 1080;
        // The visible side shrinks linearly from 1 to 1/2 over 4 s, so the picture grows by
        // 1/(1-t/8). For the 1080-wide photo the width is 1080 at 0 s, 1440 at 2 s and 2160 at 4
        // s, with x going 0, -180, -540; the last shows the centre half. Doubling a truncated half
        // keeps the scaled size even.
        const QString Zoom =
            QStringLiteral("color=black:s=%2x720:r=25:d=4[c%3];[%3:v]scale=w='2*trunc(%1/(1-t/8))':"
                           "h='2*trunc(360/(1-t/8))':eval=frame:flags=bilinear[z%3];[c%3][z%3]overlay="
                           "x='%1-trunc(%1/(1-t/8))':y='360-trunc(360/(1-t/8))':eval=frame:shortest=1")
                .arg(W / 2)
                .arg(W)
                .arg(i);
        // The offsets centre the fitted picture in 1280: (1280 - 480) / 2 = 400 for an upright
        // photo, (1280 - 1080) / 2 = 100 for a wide one. Both branches end in the same pixel
        // shape, rate, format and time base, since xfade refuses inputs that differ.
        if (Portrait)
          Graph << QStringLiteral("%2,split[f%1][b%1];[b%1]scale=1280:720,gblur=sigma=12[g%1];"
                                  "[g%1][f%1]overlay=400:0,setsar=1,fps=25,format=yuv420p,settb=AVTB[v%1]")
                       .arg(i)
                       .arg(Zoom);
        else
          Graph << QStringLiteral("%2,pad=1280:720:100:0,setsar=1,fps=25,format=yuv420p,settb=AVTB[v%1]")
                       .arg(i)
                       .arg(Zoom);
        // A photo has no sound, but the chain below cross-fades one sound per item, so 4 s of
        // silence stands in for it.
        Graph << QStringLiteral("anullsrc=r=48000:cl=stereo:d=4[a%1]").arg(i);
        ++Photo;
      } else {
        Args << "-i" << Media[Clip % 3];
        Graph << QStringLiteral("[%1:v]%2,setpts=PTS-STARTPTS,setsar=1,fps=25,format=yuv420p,settb=AVTB[v%1]").arg(i).arg(kToolClipTrim)
              << QStringLiteral("[%1:a]atrim=0.5:6.5,asetpts=PTS-STARTPTS[a%1]").arg(i);
        ++Clip;
      }
    }
    // The items joined through their transitions.
    QString V = QStringLiteral("[v0]"), A = QStringLiteral("[a0]");
    // Length is how long the joined film is so far, and it has to follow the same items and
    // overlaps as StillSeconds.
    double Length = StillIsPhoto(0) ? 4 : 6;
    for (int k = 0; k + 1 < kStillItems; ++k) {
      const double D = StillTransitionMs(k) / 1000.0;
      // Xfade's offset is the moment the overlap starts on the joined film, its length less the
      // transition. With 6 s items at first: offset 6 - 0.5 = 5.5, film 11.5 s; then 11.5 - 1.5 =
      // 10, film 14 s after the 4 s photo; then 13.5.
      Graph << V + QStringLiteral("[v%1]xfade=transition=%2:duration=%3:offset=%4[xv%1]")
                       .arg(k + 1)
                       .arg(k % 2 == 0 ? "fade" : "wiperight")
                       .arg(D)
                       .arg(Length - D)
               << A + QStringLiteral("[a%1]acrossfade=d=%2[xa%1]").arg(k + 1).arg(D);
      // A labelled output can be consumed once, so the next step has to read this step's result
      // and not the earlier label.
      V = QStringLiteral("[xv%1]").arg(k + 1);
      A = QStringLiteral("[xa%1]").arg(k + 1);
      Length += (StillIsPhoto(k + 1) ? 4 : 6) - D;
    }
    // The music twice, faded, at 60 %, added to the clips' sound.
    const int M = kStillItems;
    // Each item above added exactly one input, numbers 0 to 11, so the two copies of the music
    // become inputs 12 and 13, as M and M + 1 expect.
    Args << "-i" << Media[7] << "-i" << Media[7];
    // Each 40 s copy fades by itself, the fade-out starting at 40 - 2 = 38 s, and the two are
    // joined afterwards. The 80 s of music outlasts the film; duration=first ends the mix with the
    // clips' sound. With normalize=0 the mix does not turn its inputs down.
    Graph << QStringLiteral("[%1:a]afade=t=in:d=2,afade=t=out:st=38:d=2[m0]").arg(M)
          << QStringLiteral("[%1:a]afade=t=in:d=2,afade=t=out:st=38:d=2[m1]").arg(M + 1)
          << QStringLiteral("[m0][m1]concat=n=2:v=0:a=1,volume=0.6[m]")
          << A + QStringLiteral("[m]amix=inputs=2:duration=first:normalize=0[a]");
    // The null filter changes nothing; it gives the last picture the label that -map asks for.
    Graph << V + QStringLiteral("null[v]");
    Args << "-filter_complex" << Graph.join(';') << "-map" << "[v]" << "-map" << "[a]";
    return Args;
  };
  return P;
}

// ---- C: effects ----

// A 12 s 1920 x 1080 clip at 24 frames/s (H.264, a group of 48) with an AAC tone.
QString RenderBenchHdClip() {
  return MakeBenchFile(QStringLiteral("rp-hd.mp4"),
                       {"-f", "lavfi", "-i", QStringLiteral("testsrc2=s=1920x1080:r=24:d=12"), "-f", "lavfi", "-i",
                        QStringLiteral("sine=f=500:sample_rate=48000:d=12"), "-ac", "2", "-c:v", "libx264", "-preset",
                        "veryfast", "-g", "48", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

// Used both for the engine's clip settings and for the text EqHueFilterText makes, so the two
// sides get the same correction.
constexpr int32_t kEffectsBrightness = 10, kEffectsContrast = 20, kEffectsSaturation = 30;
// The mosaic area: 0.3 of the frame each way, from (0.1, 0.1) at 0 s to (0.5, 0.5) at 10 s of the source.
constexpr float kMosaicSide = 0.3f, kMosaicFrom = 0.1f, kMosaicTo = 0.5f;

// The same source file three times, with one effect on each: colour correction, a moving mosaic,
// then a faster speed. The clips are joined by two 2 s cross-fades.
TRenderBenchProject RenderBenchEffects() {
  TRenderBenchProject P;
  P.Name = QStringLiteral("C_effects");
  // The 8 is the third clip, 12 s of source played 1.5 times as fast. The two fades take 2 s each,
  // which leaves 24 s.
  P.Seconds = 10 + 10 + 8 - 2 * 2;
  P.Width = 1920;
  P.Height = 1080;
  P.Rate = 24;
  P.VideoBitrate = 8000000;
  P.Media = [] {
    const QString F = RenderBenchHdClip();
    return F.isEmpty() ? QStringList() : QStringList{F};
  };
  P.Build = [](TProjectSplicer& Project, const QStringList& Media) {
    for (int i = 0; i < 3; ++i) {
      auto V = std::make_unique<TVideoItemFile>();
      V->LoadFromFileVideo(Media[0]);
      V->CutBegin = 0;
      // The sped-up clip uses the whole 12 s of the source; the other two stop at 10 s, which is
      // also where the mosaic's last key point lies.
      V->CutEnd = i == 2 ? 12000 : 10000;
      V->Duration = 12000;
      if (i == 0) {
        V->UpdateVideo.Brightness = kEffectsBrightness;
        V->UpdateVideo.Contrast = kEffectsContrast;
        V->UpdateVideo.Saturation = kEffectsSaturation;
      } else if (i == 1) {
        TCensors* C = V->Censors();
        TCensorArea* Area = C->GetCensorArea(C->AddCensorshipAt(0));
        Area->SetMode(tcmMosaic);
        // The new area already has a key point 0, which becomes the start of the path. It is
        // filled in before AddKeyPoint runs, so this pointer need not outlive a change to the list
        // of points.
        PCensorKeyPoint First = Area->GetCensorKeyPoint(0);
        First->Rect = TFloatRect(kMosaicFrom, kMosaicFrom, kMosaicFrom + kMosaicSide, kMosaicFrom + kMosaicSide);
        // AddKeyPoint takes a time in milliseconds and gives an index, not the point itself. The
        // cut begins at 0, so clip time and source time agree for this clip.
        PCensorKeyPoint Last = Area->GetCensorKeyPoint(Area->AddKeyPoint(10000));
        Last->Rect = TFloatRect(kMosaicTo, kMosaicTo, kMosaicTo + kMosaicSide, kMosaicTo + kMosaicSide);
      } else {
        V->UpdateVideo.SpeedVideo = 1.5f;
      }
      TVideoItem* Raw = V.get();
      const int32_t Index = Project.AddItem(std::move(V), false, true, -1, false, nullptr);
      // The first two clips pass into the next over 2 s; the third ends the film and gets none.
      RenderBenchTransition(Project, *Raw, Index, i < 2 ? 2000 : 0, 0);
    }
  };
  P.ToolGraph = [](const QStringList& Media) {
    QStringList Args;
    for (int i = 0; i < 3; ++i) Args << "-i" << Media[0];
    // The fractions become pixels of the 1920 x 1080 frame: the area is 576 x 324 and starts at
    // (192, 108). It moves 768 and 432 pixels in 10 s, so x is 192+76.8*t and y is 108+43.2*t,
    // giving 960 and 540 at the end.
    const int X0 = int(kMosaicFrom * 1920), Y0 = int(kMosaicFrom * 1080);
    const int W = int(kMosaicSide * 1920), H = int(kMosaicSide * 1080);
    const double Dx = (kMosaicTo - kMosaicFrom) * 1920 / 10.0, Dy = (kMosaicTo - kMosaicFrom) * 1080 / 10.0;
    const QString X = QStringLiteral("%1+%2*t").arg(X0).arg(Dx), Y = QStringLiteral("%1+%2*t").arg(Y0).arg(Dy);
    // The mosaic's blocks: 25 pixels, widened while the area's width less one is a multiple of them.
    const int Block = CensorMosaicBlockWidth(W, 25);
    // The ending shared by the three pictures, without which xfade would meet inputs of unlike
    // rate, format or time base.
    const QString Tail = QStringLiteral("setsar=1,fps=24,format=yuv420p,settb=AVTB");
    QStringList Graph;
    // The mosaic is cut out of a second copy, shrunk to one pixel per block, blown up again
    // without smoothing and laid back at the same moving place. Timestamps are set to zero first,
    // as x and y are written in clip time. The fades start at 10 - 2 = 8 s and, on the 18 s film
    // they make, at 18 - 2 = 16 s.
    Graph << QStringLiteral("[0:v]trim=0:10,setpts=PTS-STARTPTS,%1,%2[v0]")
                 .arg(EqHueFilterText(kEffectsBrightness, kEffectsContrast, kEffectsSaturation, 0), Tail)
          << QStringLiteral("[0:a]atrim=0:10,asetpts=PTS-STARTPTS[a0]")
          << QStringLiteral("[1:v]trim=0:10,setpts=PTS-STARTPTS,split[c0][c1];[c1]crop=%1:%2:x='%3':y='%4',"
                            "scale=%5:%6:flags=neighbor,scale=%1:%2:flags=neighbor[m];[c0][m]overlay=x='%3':y='%4',%7[v1]")
                 .arg(W)
                 .arg(H)
                 .arg(X, Y)
                 .arg(std::max(1, W / Block))
                 .arg(std::max(1, H / Block))
                 .arg(Tail)
          << QStringLiteral("[1:a]atrim=0:10,asetpts=PTS-STARTPTS[a1]")
          << QStringLiteral("[2:v]trim=0:12,setpts=(PTS-STARTPTS)/1.5,%1[v2]").arg(Tail)
          << QStringLiteral("[2:a]atrim=0:12,asetpts=PTS-STARTPTS,atempo=1.5[a2]")
          << QStringLiteral("[v0][v1]xfade=transition=fade:duration=2:offset=8[x1]")
          << QStringLiteral("[x1][v2]xfade=transition=fade:duration=2:offset=16[v]")
          << QStringLiteral("[a0][a1]acrossfade=d=2[y1]") << QStringLiteral("[y1][a2]acrossfade=d=2[a]");
    Args << "-filter_complex" << Graph.join(';') << "-map" << "[v]" << "-map" << "[a]";
    return Args;
  };
  return P;
}

}  // namespace

// ---- Pieces for further project descriptions ----

bool RenderBenchDecodeRaw(const QString& File, const QString& Raw) {
  // Writes File's picture as bare yuv420p frames without a header, so the reader must know the
  // frame size: a frame of 1280 x 720 takes 1280 x 720 x 3 / 2 = 1382400 bytes. An existing Raw
  // file is overwritten, and the sound is dropped.
  QProcess P;
  P.start(QStringLiteral("ffmpeg"),
          {"-nostdin", "-v", "error", "-y", "-i", File, "-an", "-f", "rawvideo", "-pix_fmt", "yuv420p", Raw});
  // Waits for up to half an hour. A program that does not start or does not finish in time gives
  // false, as does an exit code other than 0; Raw may then be partly written.
  return P.waitForFinished(1800000) && P.exitCode() == 0;
}

// ---- The export benchmark's project ----

TRenderBenchProject RenderBenchExportProject() {
  // One of each kind of item: clips with noisy picture and sound, a zoomed photo and a title, with
  // music under all of it. It is returned by itself and is not in the list of RenderBenchProjects.
  TRenderBenchProject P;
  P.Name = QStringLiteral("E_export");
  // Two 8 s clips, a 4 s photo and a 3 s title joined by three 1 s cross-fades.
  P.Seconds = 8 + 8 + 4 + 3 - 3;
  P.Width = 1920;
  P.Height = 1080;
  P.Rate = 25;
  P.UsesOpenGL = true;
  P.Media = [] {
    // The positions are 0 and 1 for the clips, 2 the photo, 3 the music and 4 the title's picture.
    // They are not the tool's input numbers, as ToolGraph puts a generated black source in
    // between.
    QStringList Files;
    // The noise is seeded: every run of the benchmark makes the same files, so its sound can be
    // compared from one run to the next.
    for (int i = 0; i < 2; ++i)
      Files << MakeBenchFile(QStringLiteral("ex-clip%1.mp4").arg(i),
                             {"-f", "lavfi", "-i", QStringLiteral("testsrc2=s=1920x1080:r=25:d=8"), "-f", "lavfi", "-i",
                              QStringLiteral("anoisesrc=d=8:c=pink:r=48000:a=0.1:seed=%1").arg(88 + i), "-f", "lavfi", "-i",
                              QStringLiteral("sine=f=%1:sample_rate=48000:d=8").arg(330 + 220 * i), "-filter_complex",
                              "[0:v]noise=alls=20:allf=t[v];[1:a][2:a]amix=inputs=2[a]", "-map", "[v]", "-map", "[a]",
                              "-ac", "2", "-c:v", "libx264", "-preset", "veryfast", "-g", "50", "-pix_fmt", "yuv420p",
                              "-c:a", "aac"});
    Files << MakeBenchFile(QStringLiteral("ex-photo.jpg"), {"-f", "lavfi", "-i", "testsrc2=s=4000x3000:d=1", "-frames:v", "1"});
    Files << MakeBenchFile(QStringLiteral("ex-music.wav"),
                           {"-f", "lavfi", "-i", "sine=f=220:sample_rate=48000:d=30", "-ac", "2", "-c:a", "pcm_s16le"});
    // The title's picture over black, as the tool shows the title clip.
    Files << MakeBenchFile(QStringLiteral("ex-title.png"),
                           {"-f", "lavfi", "-i", "color=c=black@0.0:s=1920x1080,format=rgba", "-frames:v", "1"});
    return Files.contains(QString()) ? QStringList() : Files;
  };
  P.Build = [](TProjectSplicer& Project, const QStringList& Media) {
    // Both clips are used whole, so no cut is set, and both pass into the item after them: the
    // second clip into the photo.
    for (int i = 0; i < 2; ++i) {
      auto V = std::make_unique<TVideoItemFile>();
      V->LoadFromFileVideo(Media[i]);
      TVideoItem* Raw = V.get();
      const int32_t Index = Project.AddItem(std::move(V), false, true, -1, false, nullptr);
      RenderBenchTransition(Project, *Raw, Index, 1000, 0);
    }
    auto F = RenderBenchPanZoomPhoto(Media[2], TPoint(4000, 3000));
    // The pointer is taken in a statement of its own. The call below moves F inside its argument
    // list, where C++ does not fix the order of evaluation, so calling F.get() there could yield
    // null.
    TVideoItem* Photo = F.get();
    RenderBenchTransition(Project, *Photo, Project.AddItem(std::move(F), false, true, -1, false, nullptr), 1000, 0);
    // The title is given a size and a length but no text, which goes with the transparent picture
    // over black on the tool's side.
    auto T = std::make_unique<TVideoItemTitles>();
    T->TitleSize = TPoint(1920, 1080);
    T->OrigSize = T->TitleSize;
    T->Duration = 3000;
    TVideoItem* Title = T.get();
    RenderBenchTransition(Project, *Title, Project.AddItem(std::move(T), false, true, -1, false, nullptr), 0, 0);
    // The music at half volume, fading in and out over 2 s.
    RenderBenchMusic(Project, Media[3], 50, 20000, 1);
    Project.SetRatio(16, 9);
  };
  P.ToolGraph = [](const QStringList& Media) {
    // Inputs in order: 0 and 1 the clips, 2 the photo, 3 the black ground of the title, 4 the
    // title's picture, 5 the music. The labels in the graph below rely on these numbers.
    QStringList Args{"-i", Media[0], "-i", Media[1], "-loop", "1", "-framerate", "25", "-t", "4", "-i", Media[2],
                     "-f", "lavfi", "-i", "color=c=black:s=1920x1080:r=25:d=3", "-loop", "1", "-framerate", "25",
                     "-t", "3", "-i", Media[4], "-i", Media[3]};
    QStringList Graph;
    for (int i = 0; i < 2; ++i)
      Graph << QStringLiteral("[%1:v]setsar=1,fps=25,format=yuv420p,settb=AVTB[v%1]").arg(i)
            << QStringLiteral("[%1:a]aresample=48000[a%1]").arg(i);
    // The 4:3 picture fitted into the frame (1440 x 1080), zoomed linearly to its centre half.
    Graph << QStringLiteral("color=black:s=1440x1080:r=25:d=4[c2];[2:v]scale=w='2*trunc(720/(1-t/8))':"
                            "h='2*trunc(540/(1-t/8))':eval=frame:flags=bilinear[z2];[c2][z2]overlay="
                            "x='720-trunc(720/(1-t/8))':y='540-trunc(540/(1-t/8))':eval=frame:shortest=1,"
                            "pad=1920:1080:240:0,setsar=1,fps=25,format=yuv420p,settb=AVTB[v2]")
          << QStringLiteral("anullsrc=r=48000:cl=stereo:d=4[a2]")
          << QStringLiteral("[3:v][4:v]overlay,setsar=1,fps=25,format=yuv420p,settb=AVTB[v3]")
          << QStringLiteral("anullsrc=r=48000:cl=stereo:d=3[a3]");
    // Seconds of each item in timeline order. The 1 s fades then start at 7, 14 and 17 s, while
    // the joined film grows from 8 to 15, 18 and 20 s, the value of Seconds.
    const double Lengths[] = {8, 8, 4, 3};
    QString V = QStringLiteral("[v0]"), A = QStringLiteral("[a0]");
    double Length = Lengths[0];
    for (int k = 1; k < 4; ++k) {
      Graph << V + QStringLiteral("[v%1]xfade=transition=fade:duration=1:offset=%2[xv%1]").arg(k).arg(Length - 1)
            << A + QStringLiteral("[a%1]acrossfade=d=1[xa%1]").arg(k);
      V = QStringLiteral("[xv%1]").arg(k);
      A = QStringLiteral("[xa%1]").arg(k);
      Length += Lengths[k] - 1;
    }
    // The 30 s of music is cut to the film's 20 s before it fades, so the fade-out from 18 s ends
    // with the picture. Build asks for the same with one copy of 20000 ms.
    Graph << QStringLiteral("[5:a]atrim=0:20,afade=t=in:d=2,afade=t=out:st=18:d=2,volume=0.5[m]")
          << A + QStringLiteral("[m]amix=inputs=2:duration=first:normalize=0[a]") << V + QStringLiteral("null[v]");
    Args << "-filter_complex" << Graph.join(';') << "-map" << "[v]" << "-map" << "[a]";
    return Args;
  };
  return P;
}

// The list is built on the first call and kept until the program ends, so callers may hold the
// reference. Building it makes no files: Media, Build and ToolGraph are stored as functions and
// run when they are called.
const std::vector<TRenderBenchProject>& RenderBenchProjects() {
  static const std::vector<TRenderBenchProject> Projects{RenderBenchCuts(), RenderBenchStills(), RenderBenchEffects()};
  return Projects;
}

// ---- Pieces for further project descriptions ----

void RenderBenchMusicLane(TProjectSplicer& Project, const QString& File, int32_t Volume, int64_t Ms, int Copies,
                          int64_t FadeIn, int64_t FadeOut) {
  // This is the project's own lane, so the changes take effect at once. Volume and lane fades are
  // overwritten, and a second call also changes them for tracks added before. Times are in
  // milliseconds.
  TTrackList& Music = Project.StoryBoard->LayerMusic();
  Music.Volume = Volume;
  Music.FadersStart = int32_t(FadeIn);
  Music.FadersEnd = int32_t(FadeOut);
  for (int i = 0; i < Copies; ++i) {
    // The track is built with a pointer to its lane and then handed over to it. Each copy plays
    // the file from 0 to Ms, so Ms must not exceed the file's length.
    auto T = std::make_unique<TMusicTrack>(&Music);
    T->FileName = File;
    T->Duration = Ms;
    T->CutBegin = 0;
    T->CutEnd = Ms;
    T->FaderIn = int32_t(FadeIn);
    T->FaderOut = int32_t(FadeOut);
    Music.AddTrack(std::move(T), true);
  }
}

// CutBegin and CutEnd are milliseconds of the source, while Duration is the length of the whole
// file. A call with 0, 11000 and 12000 gives the first 11 s of a 12 s clip. The item belongs to
// the caller until it is added to a project.
std::unique_ptr<TVideoItemFile> RenderBenchVideo(const QString& File, int64_t CutBegin, int64_t CutEnd, int64_t Duration,
                                                 bool Blurred) {
  auto V = std::make_unique<TVideoItemFile>();
  V->LoadFromFileVideo(File);
  V->CutBegin = CutBegin;
  V->CutEnd = CutEnd;
  V->Duration = Duration;
  V->BlurInfo.UseBackgroundBlur = Blurred;
  return V;
}

// Takes the pan and zoom of RenderBenchPanZoomPhoto and replaces its 4 s by Ms.
// RenderBenchToolPanZoom is the tool's counterpart and needs the same length, direction and blur.
std::unique_ptr<TVideoItemPhoto> RenderBenchPhotoMotion(const QString& File, int SizeX, int SizeY, int64_t Ms,
                                                        bool ZoomIn, bool Blurred) {
  auto F = RenderBenchPanZoomPhoto(File, TPoint(SizeX, SizeY));
  F->Duration = Ms;
  // The helper zooms in; exchanging the two rectangles plays the same path backwards, from the
  // centre half out to the whole picture.
  if (!ZoomIn) std::swap(F->PanZoomInfo.RectBgn, F->PanZoomInfo.RectEnd);
  F->BlurInfo.UseBackgroundBlur = Blurred;
  return F;
}

// Makes a title item together with its picture. The item is returned even when drawing fails, so
// the caller has to look at Drawn, which is true only if the document was written and both PNG
// files were saved.
std::unique_ptr<TVideoItemTitles> RenderBenchTitle(const QString& Text, int Width, int Height, int64_t Ms,
                                                   const QString& Png, bool& Drawn) {
  auto T = std::make_unique<TVideoItemTitles>();
  T->TitleSize = TPoint(Width, Height);
  T->OrigSize = T->TitleSize;
  T->Duration = Ms;
  // The clip's layer document: a page of the clip's size, the text centred in white on dark blue.
  // The project keeps the document; its picture is what the layer engine prints of the page.
  TPlxView* View = TPlxView::Create(nullptr);
  View->Empty();
  View->Format()->SetUnits(u_Px);
  View->Format()->SetDpi(96);
  View->Format()->SetSize(TFloatPoint(float(Width), float(Height)));
  View->ApplyPageSize(TFloatPoint(float(Width), float(Height)));
  // The cast gives null if the first entry is not a page; Drawn is then false, and the title comes
  // back with its size and length but without document or picture.
  TPlxPage* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0));
  Drawn = Page != nullptr;
  if (Page) {
    Page->SetBorder(TFloatRect(0, 0, 0, 0));
    Page->Fill()->SetMode(fm_Solid);
    Page->Fill()->SetSolid(0xFF1A2A4Au);
    auto* Layer = TPlxLayerText::Create(Page);
    Layer->Text()->SetFont(QStringLiteral("DejaVu Sans"));
    // The sizes follow the frame. At 1920 x 1080 the text is 135 high, in a box from (192, 360) to
    // (1728, 720).
    Layer->Text()->SetHeight(float(Height) / 8);
    Layer->Text()->SetHAlign(tah_Center);
    Layer->Text()->SetVAlign(tav_Center);
    Layer->Text()->SetText(Text);
    Layer->Fill()->SetSolid(0xFFFFFFFFu);
    Layer->SetLocation(TFloatRect(float(Width) / 10, float(Height) / 3, float(Width) * 9 / 10, float(Height) * 2 / 3));
    QString Document;
    Drawn = View->SaveToString(Document);
    T->LayersData = Document;
    TBitmap32 Picture;
    Page->Print(&Picture);
    // The picture is saved twice: Png is the caller's copy, and TitleFile is the one the item
    // refers to, in its own folder. A failure earlier in the chain skips the saves that follow it.
    T->TitleFile = T->PlxTempDir() + QStringLiteral("title.png");
    Drawn = Drawn && SaveBitmap32ToFile(&Picture, Png, -1) && SaveBitmap32ToFile(&Picture, T->TitleFile, -1);
  }
  // The view is released on both paths, with or without a page. Page and Layer are reached through
  // it and are not used after this point.
  View->Free();
  return T;
}

// Adds an item and sets the transition that leads out of it, not the one into it. Ms is 0 for the
// last item or for a hard cut. The plain pointer is taken before the move, which empties Item.
void RenderBenchAddFaded(TProjectSplicer& Project, std::unique_ptr<TVideoItem> Item, int64_t Ms) {
  TVideoItem* Raw = Item.get();
  const int32_t Index = Project.AddItem(std::move(Item), false, true, -1, false, nullptr);
  RenderBenchTransition(Project, *Raw, Index, Ms, 0);
}

// Ends the picture chain of each item, since xfade and concat need their inputs to agree. For 30
// frames/s it gives setsar=1,fps=30,format=yuv420p,settb=AVTB.
QString RenderBenchToolTail(int Rate) { return QStringLiteral("setsar=1,fps=%1,format=yuv420p,settb=AVTB").arg(Rate); }

// Fits a narrow source to the frame's height over a stretched, blurred copy of itself. In is put
// directly before split, so it carries its own brackets or a trailing comma; Out is a bare name
// that also forms the inner labels, so it must be unique in the graph.
QString RenderBenchToolBlurredFit(const QString& In, const QString& Out, int Width, int Height, int SourceW,
                                  int SourceH) {
  // Rounds the fitted width to the nearest even number. A 1080 x 1920 source in a 1280 x 720 frame
  // gives 405, which becomes 2 * int(203) = 406, and the picture then starts at x = (1280 - 406) /
  // 2 = 437.
  const int W = 2 * int(double(SourceW) * Height / SourceH / 2 + 0.5);
  return QStringLiteral("%1split[%2f][%2b];[%2b]scale=%3:%4,gblur=sigma=12[%2g];[%2f]scale=%5:%4[%2s];"
                        "[%2g][%2s]overlay=%6:0[%2]")
      .arg(In, Out)
      .arg(Width)
      .arg(Height)
      .arg(W)
      .arg((Width - W) / 2);
}

// Filter text for a photo that zooms in or out. N is the number of the tool's input; Label goes
// into the names of the pads, and the result comes out as [v + Label], the form
// RenderBenchToolChain reads when Label is the item's number.
QString RenderBenchToolPanZoom(int N, const QString& Label, int Width, int Height, int SourceW, int SourceH,
                               double Seconds, int Rate, bool ZoomIn, bool Blurred) {
  // The picture fitted into the frame (FW x Height), its visible part's side going linearly from 1
  // to 1/2 (in) or back (out): scaled up frame by frame (bilinear) and placed on a canvas of the
  // fitted size at a moving negative offset (the crop filter keeps the size it was configured with).
  const int FW = 2 * int(double(SourceW) * Height / SourceH / 2 + 0.5);
  // The visible part of the side at time t. Over 4 s, zooming in gives 1-t/8, from 1 to 0.5, and
  // zooming out 0.5+t/8, from 0.5 to 1. The picture is divided by this, so it is twice as large
  // where the value is 0.5.
  const QString Side = ZoomIn ? QStringLiteral("(1-t/%1)").arg(2 * Seconds) : QStringLiteral("(0.5+t/%1)").arg(2 * Seconds);
  const QString Zoom = QStringLiteral("color=black:s=%1x%2:r=%3:d=%4[c%5];[%6:v]scale=w='2*trunc(%7/%8)':"
                                      "h='2*trunc(%9/%8)':eval=frame:flags=bilinear[z%5];[c%5][z%5]overlay="
                                      "x='%7-trunc(%7/%8)':y='%9-trunc(%9/%8)':eval=frame:shortest=1")
                           .arg(FW)
                           .arg(Height)
                           .arg(Rate)
                           .arg(Seconds)
                           .arg(Label)
                           .arg(N)
                           .arg(FW / 2)
                           .arg(Side)
                           .arg(Height / 2);
  // With Blurred, the split comes after the zoom, so the background is made from the moving
  // picture and grows or shrinks along with it.
  const QString Tail = RenderBenchToolTail(Rate);
  if (Blurred)
    return QStringLiteral("%1,split[f%2][b%2];[b%2]scale=%3:%4,gblur=sigma=12[g%2];[g%2][f%2]overlay=%5:0,%6[v%2]")
        .arg(Zoom, Label)
        .arg(Width)
        .arg(Height)
        .arg((Width - FW) / 2)
        .arg(Tail);
  // Without a blurred ground the sides stay black. A 4000 x 3000 photo in 1920 x 1080 is fitted to
  // 1440 and starts at x = 240.
  return QStringLiteral("%1,pad=%2:%3:%4:0,%5[v%6]").arg(Zoom).arg(Width).arg(Height).arg((Width - FW) / 2).arg(Tail, Label);
}

// Joins [v0][a0], [v1][a1] and so on, which the caller must already have put in the graph, and
// hands back the labels of the result in V and A. Fades[k - 1] lies between items k - 1 and k, so
// Fades needs at least one entry fewer than Lengths. A single item adds no filter and returns its
// own labels.
void RenderBenchToolChain(QStringList& Graph, const std::vector<double>& Lengths, const std::vector<double>& Fades,
                          QString& V, QString& A) {
  V = QStringLiteral("[v0]");
  A = QStringLiteral("[a0]");
  double Length = Lengths.empty() ? 0 : Lengths[0];
  for (size_t k = 1; k < Lengths.size(); ++k) {
    // For lengths 11, 10, 11 and fades of 1 s, the offsets are 10 and 19, and the film grows to 20
    // and then 30 s. A fade of 0 takes the concat branch, as there is no overlap to blend.
    const double D = Fades[k - 1];
    if (D > 0)
      Graph << V + QStringLiteral("[v%1]xfade=transition=fade:duration=%2:offset=%3[xv%1]").arg(k).arg(D).arg(Length - D)
            << A + QStringLiteral("[a%1]acrossfade=d=%2[xa%1]").arg(k).arg(D);
    else
      Graph << V + A + QStringLiteral("[v%1][a%1]concat=n=2:v=1:a=1[xv%1][xa%1]").arg(k);
    // Both branches write the same output names, so the next round need not know whether this join
    // was a fade or a cut.
    V = QStringLiteral("[xv%1]").arg(k);
    A = QStringLiteral("[xa%1]").arg(k);
    Length += Lengths[k] - D;
  }
}

// ---- Projects with overlay layers ----

namespace {

// The animation fields hold a set with one bit per kind, so the kind is turned into its bit: a
// kind numbered 3 would give 8.
TLayerAnimation RenderBenchAnimation(TLayerAnimationType Kind) { return TLayerAnimation(1) << Kind; }

// The layer document as the project keeps it: written by the layer engine, with its byte-order mark,
// escaped for the project file.
QString RenderBenchLayersData(TPlxView* View) {
  QString Text;
  View->SaveToString(Text);
  // The mark is put in front before escaping, so that it goes through the same conversion as the
  // text.
  return EscapeLayersTemplate(QChar(0xFEFF) + Text);
}

// An empty document of one page of Width x Height pixels.
TPlxView* RenderBenchLayerView(int Width, int Height) {
  // The caller owns the view and has to call Free on it once the document has been saved or
  // printed.
  TPlxView* View = TPlxView::Create(nullptr);
  View->Empty();
  View->Format()->SetUnits(u_Px);
  View->Format()->SetDpi(96);
  View->Format()->SetSize(TFloatPoint(float(Width), float(Height)));
  View->ApplyPageSize(TFloatPoint(float(Width), float(Height)));
  return View;
}

// Gives null if the first entry is not a page. The pointer belongs to the view and goes with it.
TPlxPage* RenderBenchPage(TPlxView* View) { return dynamic_cast<TPlxPage*>(View->Pages()->Item(0)); }

// A track on the overlay lane (or the video-layer lane) from Begin to End (ms) holding the layer ID.
template <class TTrack>
TTrack* RenderBenchLayerTrack(TlayersList& Lane, int64_t ID, int64_t Begin, int64_t End, int32_t Level) {
  // The ID ties the track to the layer of the same ID in the project's document, so both must be
  // given the same number. AddPlxLayer comes before the track is handed over, and callers go on to
  // fill FArrPlxData[0] through the returned pointer, while the lane keeps ownership.
  auto T = std::make_unique<TTrack>(&Lane);
  T->ID = ID;
  T->Level = Level;
  T->CutBegin = Begin;
  T->CutEnd = End;
  T->AddPlxLayer(ID, nullptr);
  TTrack* Raw = T.get();
  Lane.AppendLayer(std::move(T));
  return Raw;
}

// ---- D: pictures in picture ----

constexpr int kPipRate = 30;
const std::vector<double> kPipClipSeconds{11, 10, 11};  // joined by two 1 s fades: 30 s
constexpr double kPipFade = 1;
// In milliseconds, like the layers' begin and end; Build multiplies these by 1000 where the video
// fields count in microseconds.
constexpr int64_t kPipLayerSourceMs = 16000;
// One small video: when it is on the project's timeline, and where it is in the 1280 x 720 frame.
struct TPipLayer {
  int64_t Begin, End;  // ms
  int X, Y;            // the 640 x 360 layer's left top
};
// Both are on screen for 15 s, within their 16 s sources. From 12 to 18 s they show together and
// share the corner from (600, 320) to (680, 400), so the order in which they are drawn matters.
const TPipLayer kPipLayers[2] = {{3000, 18000, 40, 40}, {12000, 27000, 600, 320}};

// Three faded clips with two small videos over them, each with its own sound. The engine gets the
// small videos in two forms, as layers of a document and as tracks on the video-layer lane.
TRenderBenchProject RenderBenchPictureInPicture() {
  TRenderBenchProject P;
  P.Name = QStringLiteral("D_pip");
  P.Seconds = 30;
  P.Rate = kPipRate;
  P.Media = [] {
    // Positions 0 to 2 are the main clips, 3 and 4 the small videos. ToolGraph opens the files in
    // this order, so here the positions are also its input numbers.
    QStringList Files;
    for (int i = 0; i < 3; ++i)
      Files << MakeBenchFile(QStringLiteral("rp-pip-clip%1.mp4").arg(i),
                             {"-f", "lavfi", "-i", QStringLiteral("testsrc2=s=1280x720:r=30:d=12"), "-f", "lavfi", "-i",
                              QStringLiteral("sine=f=%1:sample_rate=48000:d=12").arg(300 + 150 * i), "-ac", "2", "-c:v",
                              "libx264", "-preset", "veryfast", "-g", "60", "-pix_fmt", "yuv420p", "-c:a", "aac",
                              "-shortest"});
    for (int i = 0; i < 2; ++i)
      Files << MakeBenchFile(QStringLiteral("rp-pip-layer%1.mp4").arg(i),
                             {"-f", "lavfi", "-i", QStringLiteral("testsrc=s=640x360:r=30:d=16,hue=h=%1").arg(90 + 120 * i),
                              "-f", "lavfi", "-i", QStringLiteral("sine=f=%1:sample_rate=48000:d=16").arg(880 + 220 * i),
                              "-ac", "2", "-c:v", "libx264", "-preset", "veryfast", "-g", "60", "-pix_fmt", "yuv420p",
                              "-c:a", "aac", "-shortest"});
    return Files.contains(QString()) ? QStringList() : Files;
  };
  P.Build = [](TProjectSplicer& Project, const QStringList& Media) {
    // The 12 s files are cut to 11, 10 and 11 s. The last clip gets no transition, so two fades
    // leave 32 - 2 = 30 s.
    for (size_t i = 0; i < kPipClipSeconds.size(); ++i)
      RenderBenchAddFaded(Project, RenderBenchVideo(Media[int(i)], 0, int64_t(kPipClipSeconds[i] * 1000), 12000, false),
                          i + 1 < kPipClipSeconds.size() ? int64_t(kPipFade * 1000) : 0);
    TPlxView* View = RenderBenchLayerView(1280, 720);
    TlayersList& Lane = Project.StoryBoard->LayerVideoLayers();
    for (int i = 0; i < 2; ++i) {
      const TPipLayer& L = kPipLayers[i];
      const int64_t ID = 300 + i;
      // The time on screen in microseconds: 18000 - 3000 ms becomes 15000000. The layer's picture
      // and the track both take it as the end of their cut, since both cuts begin at 0.
      const int64_t Span = (L.End - L.Begin) * 1000;
      TPlxLayerPicture* Layer = TPlxLayerPicture::Create(RenderBenchPage(View));
      Layer->SetID(ID);
      Layer->Image()->SetIsVideo(true);
      Layer->Image()->SetFileName(Media[3 + i]);
      Layer->Image()->SetVideoDuration(kPipLayerSourceMs * 1000);
      Layer->Image()->SetVideoCutBgn(0);
      Layer->Image()->SetVideoCutEnd(Span);
      Layer->SetLocation(TFloatRect(float(L.X), float(L.Y), float(L.X + 640), float(L.Y + 360)));
      auto* T = RenderBenchLayerTrack<TVideoLayerTrack>(Lane, ID, L.Begin, L.End, i);
      T->VideoFileName = Media[3 + i];
      T->VideoMaxDuration = kPipLayerSourceMs * 1000;
      T->VideoCutBgn = 0;
      T->VideoCutEnd = Span;
      T->AudioStreamCount = 1;
      T->AudioVolume = 64;  // half of 128
      // R refers into the track, which now belongs to the lane, so these settings reach the
      // project directly. The 1 s arrival and departure are the counterparts of the two alpha
      // fades in ToolGraph.
      TPlxRec& R = T->FArrPlxData[0];
      R.AnimationIn = RenderBenchAnimation(atArrival);
      R.AnimTimeIn = int64_t(kPipFade * 1000);
      R.AnimationOut = RenderBenchAnimation(atDeparture);
      R.AnimTimeOut = int64_t(kPipFade * 1000);
    }
    // The document is stored after the loop, when both layers are in it, and before the view is
    // freed.
    Project.SetLayersData(RenderBenchLayersData(View));
    View->Free();
    Project.SetRatio(16, 9);
  };
  P.ToolGraph = [](const QStringList& Media) {
    QStringList Args;
    for (const QString& F : Media) Args << "-i" << F;
    const QString Tail = RenderBenchToolTail(kPipRate);
    QStringList Graph;
    for (size_t i = 0; i < kPipClipSeconds.size(); ++i)
      Graph << QStringLiteral("[%1:v]trim=0:%2,setpts=PTS-STARTPTS,%3[v%1]").arg(i).arg(kPipClipSeconds[i]).arg(Tail)
            << QStringLiteral("[%1:a]atrim=0:%2,asetpts=PTS-STARTPTS[a%1]").arg(i).arg(kPipClipSeconds[i]);
    QString V, A;
    RenderBenchToolChain(Graph, kPipClipSeconds, {kPipFade, kPipFade}, V, A);
    // The clips' sound has to be the first input of the final amix, because duration=first takes
    // the length from it. The layers' sounds are appended behind it.
    QString Sound = A;
    for (int i = 0; i < 2; ++i) {
      const TPipLayer& L = kPipLayers[i];
      // Fades are written in the layer's own time and the shift to its place comes last: the first
      // layer fades out from 15 - 1 = 14 s and is then moved by 3 s. The format with alpha
      // precedes the fades, which act on that plane. The sound is moved by adelay, in
      // milliseconds. With eof_action=pass the film goes on after the layer has ended.
      const double Begin = double(L.Begin) / 1000, Span = double(L.End - L.Begin) / 1000;
      Graph << QStringLiteral("[%1:v]trim=0:%2,setpts=PTS-STARTPTS,scale=640:360,fps=%3,format=yuva420p,"
                              "fade=t=in:st=0:d=%4:alpha=1,fade=t=out:st=%5:d=%4:alpha=1,setpts=PTS+%6/TB[l%7]")
                   .arg(3 + i)
                   .arg(Span)
                   .arg(kPipRate)
                   .arg(kPipFade)
                   .arg(Span - kPipFade)
                   .arg(Begin)
                   .arg(i)
            << V + QStringLiteral("[l%1]overlay=x=%2:y=%3:eof_action=pass:enable='between(t,%4,%5)'[o%1]")
                       .arg(i)
                       .arg(L.X)
                       .arg(L.Y)
                       .arg(Begin)
                       .arg(double(L.End) / 1000)
            << QStringLiteral("[%1:a]atrim=0:%2,asetpts=PTS-STARTPTS,volume=0.5,adelay=%3:all=1[s%4]")
                   .arg(3 + i)
                   .arg(Span)
                   .arg(L.Begin)
                   .arg(i);
      // The second layer is laid over the result of the first, so it comes out on top where the
      // two overlap.
      V = QStringLiteral("[o%1]").arg(i);
      Sound += QStringLiteral("[s%1]").arg(i);
    }
    Graph << V + QStringLiteral("format=yuv420p[v]") << Sound + QStringLiteral("amix=inputs=3:duration=first:normalize=0[a]");
    Args << "-filter_complex" << Graph.join(';') << "-map" << "[v]" << "-map" << "[a]";
    return Args;
  };
  return P;
}

// ---- E: animated titles ----

constexpr int kTitlesLines = 5;
// A line stays for 3 s and the next begins 3.2 s after it, so 0.2 s is empty between them. The
// fifth runs from 12.8 to 15.8 s and is gone before the credits start at 16 s.
constexpr int64_t kTitlesLineMs = 3000, kTitlesLineStep = 3200, kTitlesFadeMs = 500;
constexpr int64_t kTitlesCreditsBegin = 16000, kTitlesEnd = 24000;
const TFloatRect kTitlesLineRect(160, 760, 1760, 900);
const TFloatRect kTitlesCreditsRect(0, 950, 1400, 1040);
const TFloatRect kTitlesGifRect(1560, 40, 1880, 280);       // the GIF's own 320 x 240
const TFloatRect kTitlesPictureRect(80, 80, 560, 350);      // the picture's own 480 x 270
// Media: the clip, the GIF, the picture, then our engine's picture of each layer (the picture, the
// five lines, the credits) for the tool.
enum { tmClip, tmGif, tmPicture, tmPictureLayer, tmFirstLine, tmCredits = tmFirstLine + kTitlesLines, tmCount };

int64_t TitlesLineBegin(int k) { return kTitlesLineStep * k; }

// The titles' document over the media, in drawing order: the picture (half transparent), the GIF,
// the lines, the credits.
TPlxView* RenderBenchTitlesView(const QStringList& Media) {
  // Called from Media, to print the layers for the tool, and from Build, to store them in the
  // project, so both sides start from the same document. The IDs 400, 401, 410 to 414 and 420 are
  // the ones Build gives its tracks. The caller frees the view.
  TPlxView* View = RenderBenchLayerView(1920, 1080);
  TPlxPage* Page = RenderBenchPage(View);
  auto Picture = [&](int64_t ID, const QString& File, const TFloatRect& Where) {
    TPlxLayerPicture* L = TPlxLayerPicture::Create(Page);
    L->SetID(ID);
    L->Image()->SetFileName(File);
    L->SetLocation(Where);
    return L;
  };
  auto Text = [&](int64_t ID, const QString& Words, const TFloatRect& Where) {
    TPlxLayerText* L = TPlxLayerText::Create(Page);
    L->SetID(ID);
    L->Text()->SetFont(QStringLiteral("DejaVu Sans"));
    // The letters take 0.6 of the box's height: 84 for the lines' 140 and 54 for the credits' 90.
    L->Text()->SetHeight(Where.Height() * 0.6f);
    L->Text()->SetHAlign(tah_Center);
    L->Text()->SetVAlign(tav_Center);
    L->Text()->SetText(Words);
    L->Fill()->SetSolid(0xFFFFFFFFu);
    L->SetLocation(Where);
  };
  Picture(400, Media[tmPicture], kTitlesPictureRect);
  Picture(401, Media[tmGif], kTitlesGifRect);
  for (int k = 0; k < kTitlesLines; ++k) Text(410 + k, QStringLiteral("Строка титров %1").arg(k + 1), kTitlesLineRect);
  Text(420, QStringLiteral("Монтаж, звук и титры: TessaroMEDIA"), kTitlesCreditsRect);
  return View;
}

// Our engine's picture of the layer ID alone over a transparent frame (the picture at its resting
// transparency), into Png.
bool RenderBenchLayerPng(TPlxView* View, int64_t ID, float Transparent, const QString& Png) {
  // Leaves the view changed, with a clear page and the other layers hidden. As visibility is set
  // anew for all layers, it can be called for one ID after another, but the view is then no longer
  // fit to be stored as the project's document.
  TPlxPage* Page = RenderBenchPage(View);
  Page->Fill()->SetSolid(0);
  for (int32_t i = 0; i < Page->Layers()->Count(); ++i)
    if (auto* L = dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i))) {
      L->SetVisible(L->ID() == ID);
      L->SetTransparent(L->ID() == ID ? Transparent : 0);
    }
  // The picture has the size of the full frame, so the tool can lay it at 0:0 with the layer
  // already in place. Clearing it first leaves zero alpha wherever the page draws nothing.
  TBitmap32 Frame(1920, 1080);
  Frame.Clear(0);
  Page->Print(&Frame);
  return SaveBitmap32ToFile(&Frame, Png, -1);
}

// One clip under a still picture, a GIF, five fading lines and a running line. The tool does not
// set the text itself: it gets the engine's prints of the layers, so differences in fonts stay out
// of the comparison.
TRenderBenchProject RenderBenchTitles() {
  TRenderBenchProject P;
  P.Name = QStringLiteral("E_titles");
  P.Seconds = double(kTitlesEnd) / 1000;
  P.Width = 1920;
  P.Height = 1080;
  P.Rate = 25;
  P.VideoBitrate = 8000000;
  P.Media = [] {
    // Ten slots, filled by name: the three source files at 0 to 2, then the printed layers at 3 to
    // 9.
    QStringList Files(tmCount);
    Files[tmClip] = MakeBenchFile(QStringLiteral("rp-titles-clip.mp4"),
                                  {"-f", "lavfi", "-i", QStringLiteral("testsrc2=s=1920x1080:r=25:d=25"), "-f", "lavfi",
                                   "-i", QStringLiteral("sine=f=400:sample_rate=48000:d=25"), "-ac", "2", "-c:v", "libx264",
                                   "-preset", "veryfast", "-g", "50", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    Files[tmGif] = MakeBenchFile(QStringLiteral("rp-titles.gif"),
                                 {"-f", "lavfi", "-i", "testsrc=s=320x240:r=10:d=2.4", "-loop", "0"});
    Files[tmPicture] = MakeBenchFile(QStringLiteral("rp-titles-picture.png"),
                                     {"-f", "lavfi", "-i", "testsrc2=s=480x270,format=rgb24", "-frames:v", "1"});
    // The slots of the printed layers are still empty here, so a search for an empty string would
    // always succeed; the three sources are tested by name instead. They must exist before the
    // view refers to them.
    if (Files[tmClip].isEmpty() || Files[tmGif].isEmpty() || Files[tmPicture].isEmpty()) return QStringList();
    const QString Folder = QFileInfo(Files[tmClip]).path() + QLatin1Char('/');
    TPlxView* View = RenderBenchTitlesView(Files);
    bool Drawn = true;
    auto Layer = [&](int Index, int64_t ID, float Transparent, const QString& Name) {
      Files[Index] = Folder + Name;
      // The call stands before Drawn, so the remaining layers are still printed after one has
      // failed, and the failure is kept.
      Drawn = RenderBenchLayerPng(View, ID, Transparent, Files[Index]) && Drawn;
    };
    // The half transparency is printed into this file, so the tool overlays it as it is. Build
    // gives the same 0.5 to the track of layer 400.
    Layer(tmPictureLayer, 400, 0.5f, QStringLiteral("rp-titles-layer-picture.png"));
    for (int k = 0; k < kTitlesLines; ++k) Layer(tmFirstLine + k, 410 + k, 0, QStringLiteral("rp-titles-layer-line%1.png").arg(k));
    Layer(tmCredits, 420, 0, QStringLiteral("rp-titles-layer-credits.png"));
    View->Free();
    return Drawn ? Files : QStringList();
  };
  P.Build = [](TProjectSplicer& Project, const QStringList& Media) {
    auto V = RenderBenchVideo(Media[tmClip], 0, kTitlesEnd, 25000, false);
    V->Transition.Duration = 0;
    RenderBenchAddFaded(Project, std::move(V), 0);
    TlayersList& Lane = Project.StoryBoard->LayerLayers();
    RenderBenchLayerTrack<TLayerTrack>(Lane, 400, 0, kTitlesEnd, 0)->FArrPlxData[0].Transparent = 0.5;
    RenderBenchLayerTrack<TLayerTrack>(Lane, 401, 0, kTitlesEnd, 1);
    for (int k = 0; k < kTitlesLines; ++k) {
      // The lines share one place and one level, as no two of them are on screen at the same time.
      TPlxRec& R = RenderBenchLayerTrack<TLayerTrack>(Lane, 410 + k, TitlesLineBegin(k), TitlesLineBegin(k) + kTitlesLineMs, 2)
                       ->FArrPlxData[0];
      R.AnimationIn = RenderBenchAnimation(atArrival);
      R.AnimTimeIn = kTitlesFadeMs;
      R.AnimationOut = RenderBenchAnimation(atDeparture);
      R.AnimTimeOut = kTitlesFadeMs;
    }
    TPlxRec& Credits = RenderBenchLayerTrack<TLayerTrack>(Lane, 420, kTitlesCreditsBegin, kTitlesEnd, 3)->FArrPlxData[0];
    // The credits get no times for arrival or departure: the run takes up the whole track, from 16
    // to 24 s.
    Credits.AnimationIn = RenderBenchAnimation(atRunLineHoriz);
    Credits.RunLineHorizDirection = hRightToLeft;
    // A fresh view is made here, because the one in Media was altered while its layers were
    // printed one by one.
    TPlxView* View = RenderBenchTitlesView(Media);
    Project.SetLayersData(RenderBenchLayersData(View));
    View->Free();
    Project.SetRatio(16, 9);
  };
  P.ToolGraph = [](const QStringList& Media) {
    const QString Seconds = QString::number(double(kTitlesEnd) / 1000);
    QStringList Args{"-i", Media[tmClip]};
    // Inputs 1 .. 7: the layers' pictures, looped; 8: the GIF, looped as it asks.
    for (int i = tmPictureLayer; i <= tmCredits; ++i) Args << "-loop" << "1" << "-framerate" << "25" << "-t" << Seconds << "-i" << Media[i];
    // With ignore_loop 0 the GIF's own endless loop is followed, so -t is needed to end the input.
    // The 2.4 s GIF plays ten times in 24 s.
    Args << "-ignore_loop" << "0" << "-t" << Seconds << "-i" << Media[tmGif];
    // The seven layer pictures take inputs 1 to 7, which puts the GIF at 9 - 3 + 2 = 8.
    const int Gif = tmCredits - tmPictureLayer + 2;
    // Turns a position in Media into an input number: the first line, at position 4, is input 2.
    // It holds for the printed layers, not for the clip, the GIF or the source picture.
    auto In = [](int Media) { return Media - tmPictureLayer + 1; };
    QStringList Graph;
    Graph << QStringLiteral("[0:v]trim=0:%1,setpts=PTS-STARTPTS,%2[b]").arg(Seconds, RenderBenchToolTail(25))
          << QStringLiteral("[0:a]atrim=0:%1,asetpts=PTS-STARTPTS[a]").arg(Seconds)
          << QStringLiteral("[%1:v]format=yuva420p[p];[b][p]overlay=0:0[o0]").arg(In(tmPictureLayer))
          << QStringLiteral("[%1:v]fps=25,format=yuva420p[g];[o0][g]overlay=x=%2:y=%3[o1]")
                 .arg(Gif)
                 .arg(int(kTitlesGifRect.Left))
                 .arg(int(kTitlesGifRect.Top));
    QString V = QStringLiteral("[o1]");
    for (int k = 0; k < kTitlesLines; ++k) {
      // These inputs run through the whole film from 0, so the fades are given in project time and
      // need no shift. The second line begins at 3.2 s, starts to fade out at 5.7 s and ends at
      // 6.2 s.
      const double Begin = double(TitlesLineBegin(k)) / 1000, End = Begin + double(kTitlesLineMs) / 1000;
      const double Fade = double(kTitlesFadeMs) / 1000;
      Graph << QStringLiteral("[%1:v]format=yuva420p,fade=t=in:st=%2:d=%3:alpha=1,fade=t=out:st=%4:d=%3:alpha=1[t%5];"
                              "%6[t%5]overlay=0:0:enable='between(t,%2,%7)'[l%5]")
                   .arg(In(tmFirstLine + k))
                   .arg(Begin)
                   .arg(Fade)
                   .arg(End - Fade)
                   .arg(k)
                   .arg(V)
                   .arg(End);
      V = QStringLiteral("[l%1]").arg(k);
    }
    // The running line: the layer's own rectangle moving from the right edge out past the left.
    const TFloatRect& C = kTitlesCreditsRect;
    // The rectangle travels the frame's width plus its own, 1920 + 1400 = 3320 pixels, in 8 s. Its
    // left edge is at 1920 at 16 s, at 260 at 20 s and at -1400 at 24 s, just out of sight.
    const double Begin = double(kTitlesCreditsBegin) / 1000, Span = double(kTitlesEnd - kTitlesCreditsBegin) / 1000;
    Graph << QStringLiteral("[%1:v]crop=%2:%3:%4:%5,format=yuva420p[c];%6[c]overlay=x='1920-(1920+%2)*(t-%7)/%8':y=%5:"
                            "eval=frame:enable='gte(t,%7)',format=yuv420p[v]")
                 .arg(In(tmCredits))
                 .arg(int(C.Width()))
                 .arg(int(C.Height()))
                 .arg(int(C.Left))
                 .arg(int(C.Top))
                 .arg(V)
                 .arg(Begin)
                 .arg(Span);
    Args << "-filter_complex" << Graph.join(';') << "-map" << "[v]" << "-map" << "[a]";
    return Args;
  };
  return P;
}

}  // namespace

// Kept apart from RenderBenchProjects, so a caller chooses whether to run the overlay projects.
// The list is likewise built on the first call and stays valid until the program ends.
const std::vector<TRenderBenchProject>& RenderBenchOverlayProjects() {
  static const std::vector<TRenderBenchProject> Projects{RenderBenchPictureInPicture(), RenderBenchTitles()};
  return Projects;
}
