#include "RenderProjects.h"

#include "BenchMedia.h"
#include "Units/project/SplicerClass.h"
#include "Units/project/StoryboardModel.h"
#include "Units/timeline/TimeLineClasses.h"
#include "Units/effects/Censorship.h"
#include "Units/render/MainUnit.h"
#include "Units/transitions/TransitionTables.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "foundation/UtilsPicture.h"

#include <QImage>

namespace {

constexpr int kRenderBenchCutClips = 12;

// The tool's picture trim of a clip cut from 0.5 s to 6.5 s of a 25-fps file. The cut falls inside a
// frame (0.48 .. 0.52 s); our render, as its preview, starts with the frame on screen at the cut,
// where trim keeps only frames that begin after it: the tool's trim starts with that frame too.
const QString kToolClipTrim = QStringLiteral("trim=0.48:6.48");

// A 7 s 1280 x 720 clip at 25 frames/s (H.264, a group of 50) with an AAC tone of Frequency Hz.
QString RenderBenchClip(int Index, int Frequency) {
  return MakeBenchFile(QStringLiteral("rp-clip%1.mp4").arg(Index),
                       {"-f", "lavfi", "-i", QStringLiteral("testsrc2=s=1280x720:r=25:d=7"), "-f", "lavfi", "-i",
                        QStringLiteral("sine=f=%1:sample_rate=48000:d=7").arg(Frequency), "-ac", "2", "-c:v",
                        "libx264", "-preset", "veryfast", "-g", "50", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

TRenderBenchProject RenderBenchCuts() {
  TRenderBenchProject P;
  P.Name = QStringLiteral("A_cuts");
  P.Seconds = kRenderBenchCutClips * 6.0;
  P.Media = [] {
    QStringList Files;
    // Three files, used in turn.
    for (int i = 0; i < 3; ++i) Files << RenderBenchClip(i, 300 + 200 * i);
    return Files.contains(QString()) ? QStringList() : Files;
  };
  P.Build = [](TProjectSplicer& Project, const QStringList& Media) {
    for (int i = 0; i < kRenderBenchCutClips; ++i) {
      auto V = std::make_unique<TVideoItemFile>();
      V->LoadFromFileVideo(Media[i % Media.size()]);
      V->CutBegin = 500;
      V->CutEnd = 6500;
      V->Duration = 7000;
      V->Transition.Duration = 0;
      const int32_t Index = Project.AddItem(std::move(V), false, true, -1, false, nullptr);
      TFrame* F = Project.StoryBoard->FrameList().GetFrame(Index);
      F->SetMinEffectDuration(0);
      F->SetEffectDuration(0);
    }
  };
  P.ToolGraph = [](const QStringList& Media) {
    QStringList Args;
    for (int i = 0; i < kRenderBenchCutClips; ++i) Args << "-i" << Media[i % Media.size()];
    QStringList Graph;
    QString Joined;
    for (int i = 0; i < kRenderBenchCutClips; ++i) {
      Graph << QStringLiteral("[%1:v]%2,setpts=PTS-STARTPTS[v%1]").arg(i).arg(kToolClipTrim)
            << QStringLiteral("[%1:a]atrim=0.5:6.5,asetpts=PTS-STARTPTS[a%1]").arg(i);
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

bool StillIsPhoto(int Item) { return Item % 3 == 2; }
bool StillPortrait(int Photo) { return Photo % 2 == 1; }
// Transition k joins item k and k + 1: "Fade" 0.5 s and "Build up from left" 1.5 s in turn.
int64_t StillTransitionMs(int k) { return k % 2 == 0 ? 500 : 1500; }

// The transition index of an effect number (the table's first such entry).
int32_t TransitionIndexOfStyle(int32_t Style) {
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

double StillSeconds() {
  double S = 0;
  for (int i = 0; i < kStillItems; ++i) S += StillIsPhoto(i) ? 4.0 : 6.0;
  for (int k = 0; k + 1 < kStillItems; ++k) S -= StillTransitionMs(k) / 1000.0;
  return S;
}

// Sets the storyboard frame of the item at Index to a transition of Ms into the next item.
void RenderBenchTransition(TProjectSplicer& Project, TVideoItem& Item, int32_t Index, int64_t Ms, int32_t TransitionIndex) {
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

std::unique_ptr<TVideoItemPhoto> RenderBenchPanZoomPhoto(const QString& File, TPoint Size) {
  auto F = std::make_unique<TVideoItemPhoto>();
  F->PhotoFile = File;
  F->PhotoSize = Size;
  F->OrigSize = F->PhotoSize;
  F->Size = F->PhotoSize;
  F->Duration = 4000;
  F->PanZoomInfo.Apply = true;
  F->PanZoomInfo.TpMotion = mtLinear;
  F->PanZoomInfo.RectBgn = TFloatRect(0, 0, 1, 1);
  F->PanZoomInfo.RectEnd = TFloatRect(0.25f, 0.25f, 0.75f, 0.75f);
  F->PanZoomInfo.FilterMode = fmBiLine;
  return F;
}

TRenderBenchProject RenderBenchStills() {
  TRenderBenchProject P;
  P.Name = QStringLiteral("B_stills");
  P.Seconds = StillSeconds();
  P.UsesOpenGL = true;
  // Media: three clips, four photos, the music.
  P.Media = [] {
    QStringList Files;
    for (int i = 0; i < 3; ++i) Files << RenderBenchClip(i, 300 + 200 * i);
    for (int i = 0; i < 4; ++i) Files << RenderBenchPhoto(i, StillPortrait(i));
    Files << MakeBenchFile(QStringLiteral("rp-music.wav"),
                           {"-f", "lavfi", "-i", "sine=f=220:sample_rate=48000:d=40", "-ac", "2", "-c:a", "pcm_s16le"});
    return Files.contains(QString()) ? QStringList() : Files;
  };
  P.Build = [](TProjectSplicer& Project, const QStringList& Media) {
    const int32_t Wipe = TransitionIndexOfStyle(17);
    int Clip = 0, Photo = 0;
    for (int i = 0; i < kStillItems; ++i) {
      const int64_t Ms = i + 1 < kStillItems ? StillTransitionMs(i) : 0;
      const int32_t Kind = i % 2 == 0 ? 0 : Wipe;
      std::unique_ptr<TVideoItem> Item;
      if (StillIsPhoto(i)) {
        const bool Portrait = StillPortrait(Photo);
        auto F = RenderBenchPanZoomPhoto(Media[3 + Photo], Portrait ? TPoint(2000, 3000) : TPoint(3000, 2000));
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
        Args << "-loop" << "1" << "-framerate" << "25" << "-t" << "4" << "-i" << Media[3 + Photo];
        // The whole picture fitted into the frame, zoomed linearly to its centre half: scaled up
        // frame by frame (bilinear) and its middle cut out by placing it on a canvas of the fitted
        // size at a moving negative offset (the crop filter keeps the size it was configured with).
        const int W = Portrait ? 480 : 1080;
        const QString Zoom =
            QStringLiteral("color=black:s=%2x720:r=25:d=4[c%3];[%3:v]scale=w='2*trunc(%1/(1-t/8))':"
                           "h='2*trunc(360/(1-t/8))':eval=frame:flags=bilinear[z%3];[c%3][z%3]overlay="
                           "x='%1-trunc(%1/(1-t/8))':y='360-trunc(360/(1-t/8))':eval=frame:shortest=1")
                .arg(W / 2)
                .arg(W)
                .arg(i);
        if (Portrait)
          Graph << QStringLiteral("%2,split[f%1][b%1];[b%1]scale=1280:720,gblur=sigma=12[g%1];"
                                  "[g%1][f%1]overlay=400:0,setsar=1,fps=25,format=yuv420p,settb=AVTB[v%1]")
                       .arg(i)
                       .arg(Zoom);
        else
          Graph << QStringLiteral("%2,pad=1280:720:100:0,setsar=1,fps=25,format=yuv420p,settb=AVTB[v%1]")
                       .arg(i)
                       .arg(Zoom);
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
    double Length = StillIsPhoto(0) ? 4 : 6;
    for (int k = 0; k + 1 < kStillItems; ++k) {
      const double D = StillTransitionMs(k) / 1000.0;
      Graph << V + QStringLiteral("[v%1]xfade=transition=%2:duration=%3:offset=%4[xv%1]")
                       .arg(k + 1)
                       .arg(k % 2 == 0 ? "fade" : "wiperight")
                       .arg(D)
                       .arg(Length - D)
               << A + QStringLiteral("[a%1]acrossfade=d=%2[xa%1]").arg(k + 1).arg(D);
      V = QStringLiteral("[xv%1]").arg(k + 1);
      A = QStringLiteral("[xa%1]").arg(k + 1);
      Length += (StillIsPhoto(k + 1) ? 4 : 6) - D;
    }
    // The music twice, faded, at 60 %, added to the clips' sound.
    const int M = kStillItems;
    Args << "-i" << Media[7] << "-i" << Media[7];
    Graph << QStringLiteral("[%1:a]afade=t=in:d=2,afade=t=out:st=38:d=2[m0]").arg(M)
          << QStringLiteral("[%1:a]afade=t=in:d=2,afade=t=out:st=38:d=2[m1]").arg(M + 1)
          << QStringLiteral("[m0][m1]concat=n=2:v=0:a=1,volume=0.6[m]")
          << A + QStringLiteral("[m]amix=inputs=2:duration=first:normalize=0[a]");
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

constexpr int32_t kEffectsBrightness = 10, kEffectsContrast = 20, kEffectsSaturation = 30;
// The mosaic area: 0.3 of the frame each way, from (0.1, 0.1) at 0 s to (0.5, 0.5) at 10 s of the source.
constexpr float kMosaicSide = 0.3f, kMosaicFrom = 0.1f, kMosaicTo = 0.5f;

TRenderBenchProject RenderBenchEffects() {
  TRenderBenchProject P;
  P.Name = QStringLiteral("C_effects");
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
        PCensorKeyPoint First = Area->GetCensorKeyPoint(0);
        First->Rect = TFloatRect(kMosaicFrom, kMosaicFrom, kMosaicFrom + kMosaicSide, kMosaicFrom + kMosaicSide);
        PCensorKeyPoint Last = Area->GetCensorKeyPoint(Area->AddKeyPoint(10000));
        Last->Rect = TFloatRect(kMosaicTo, kMosaicTo, kMosaicTo + kMosaicSide, kMosaicTo + kMosaicSide);
      } else {
        V->UpdateVideo.SpeedVideo = 1.5f;
      }
      TVideoItem* Raw = V.get();
      const int32_t Index = Project.AddItem(std::move(V), false, true, -1, false, nullptr);
      RenderBenchTransition(Project, *Raw, Index, i < 2 ? 2000 : 0, 0);
    }
  };
  P.ToolGraph = [](const QStringList& Media) {
    QStringList Args;
    for (int i = 0; i < 3; ++i) Args << "-i" << Media[0];
    const int X0 = int(kMosaicFrom * 1920), Y0 = int(kMosaicFrom * 1080);
    const int W = int(kMosaicSide * 1920), H = int(kMosaicSide * 1080);
    const double Dx = (kMosaicTo - kMosaicFrom) * 1920 / 10.0, Dy = (kMosaicTo - kMosaicFrom) * 1080 / 10.0;
    const QString X = QStringLiteral("%1+%2*t").arg(X0).arg(Dx), Y = QStringLiteral("%1+%2*t").arg(Y0).arg(Dy);
    // The mosaic's blocks: 25 pixels, widened while the area's width less one is a multiple of them.
    const int Block = CensorMosaicBlockWidth(W, 25);
    const QString Tail = QStringLiteral("setsar=1,fps=24,format=yuv420p,settb=AVTB");
    QStringList Graph;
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

// ---- The export benchmark's project ----

TRenderBenchProject RenderBenchExportProject() {
  TRenderBenchProject P;
  P.Name = QStringLiteral("E_export");
  // Two 8 s clips, a 4 s photo and a 3 s title joined by three 1 s cross-fades.
  P.Seconds = 8 + 8 + 4 + 3 - 3;
  P.Width = 1920;
  P.Height = 1080;
  P.Rate = 25;
  P.UsesOpenGL = true;
  P.Media = [] {
    QStringList Files;
    for (int i = 0; i < 2; ++i)
      Files << MakeBenchFile(QStringLiteral("ex-clip%1.mp4").arg(i),
                             {"-f", "lavfi", "-i", QStringLiteral("testsrc2=s=1920x1080:r=25:d=8"), "-f", "lavfi", "-i",
                              QStringLiteral("anoisesrc=d=8:c=pink:r=48000:a=0.1"), "-f", "lavfi", "-i",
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
    for (int i = 0; i < 2; ++i) {
      auto V = std::make_unique<TVideoItemFile>();
      V->LoadFromFileVideo(Media[i]);
      TVideoItem* Raw = V.get();
      const int32_t Index = Project.AddItem(std::move(V), false, true, -1, false, nullptr);
      RenderBenchTransition(Project, *Raw, Index, 1000, 0);
    }
    auto F = RenderBenchPanZoomPhoto(Media[2], TPoint(4000, 3000));
    TVideoItem* Photo = F.get();
    RenderBenchTransition(Project, *Photo, Project.AddItem(std::move(F), false, true, -1, false, nullptr), 1000, 0);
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
    Graph << QStringLiteral("[5:a]atrim=0:20,afade=t=in:d=2,afade=t=out:st=18:d=2,volume=0.5[m]")
          << A + QStringLiteral("[m]amix=inputs=2:duration=first:normalize=0[a]") << V + QStringLiteral("null[v]");
    Args << "-filter_complex" << Graph.join(';') << "-map" << "[v]" << "-map" << "[a]";
    return Args;
  };
  return P;
}

const std::vector<TRenderBenchProject>& RenderBenchProjects() {
  static const std::vector<TRenderBenchProject> Projects{RenderBenchCuts(), RenderBenchStills(), RenderBenchEffects()};
  return Projects;
}

// ---- Pieces for further project descriptions ----

void RenderBenchMusicLane(TProjectSplicer& Project, const QString& File, int32_t Volume, int64_t Ms, int Copies,
                          int64_t FadeIn, int64_t FadeOut) {
  TTrackList& Music = Project.StoryBoard->LayerMusic();
  Music.Volume = Volume;
  Music.FadersStart = int32_t(FadeIn);
  Music.FadersEnd = int32_t(FadeOut);
  for (int i = 0; i < Copies; ++i) {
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

std::unique_ptr<TVideoItemPhoto> RenderBenchPhotoMotion(const QString& File, int SizeX, int SizeY, int64_t Ms,
                                                        bool ZoomIn, bool Blurred) {
  auto F = RenderBenchPanZoomPhoto(File, TPoint(SizeX, SizeY));
  F->Duration = Ms;
  if (!ZoomIn) std::swap(F->PanZoomInfo.RectBgn, F->PanZoomInfo.RectEnd);
  F->BlurInfo.UseBackgroundBlur = Blurred;
  return F;
}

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
  TPlxPage* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0));
  Drawn = Page != nullptr;
  if (Page) {
    Page->SetBorder(TFloatRect(0, 0, 0, 0));
    Page->Fill()->SetMode(fm_Solid);
    Page->Fill()->SetSolid(0xFF1A2A4Au);
    auto* Layer = TPlxLayerText::Create(Page);
    Layer->Text()->SetFont(QStringLiteral("DejaVu Sans"));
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
    T->TitleFile = T->PlxTempDir() + QStringLiteral("title.png");
    Drawn = Drawn && SaveBitmap32ToFile(&Picture, Png, -1) && SaveBitmap32ToFile(&Picture, T->TitleFile, -1);
  }
  View->Free();
  return T;
}

void RenderBenchAddFaded(TProjectSplicer& Project, std::unique_ptr<TVideoItem> Item, int64_t Ms) {
  TVideoItem* Raw = Item.get();
  const int32_t Index = Project.AddItem(std::move(Item), false, true, -1, false, nullptr);
  RenderBenchTransition(Project, *Raw, Index, Ms, 0);
}

QString RenderBenchToolTail(int Rate) { return QStringLiteral("setsar=1,fps=%1,format=yuv420p,settb=AVTB").arg(Rate); }

QString RenderBenchToolBlurredFit(const QString& In, const QString& Out, int Width, int Height, int SourceW,
                                  int SourceH) {
  const int W = 2 * int(double(SourceW) * Height / SourceH / 2 + 0.5);
  return QStringLiteral("%1split[%2f][%2b];[%2b]scale=%3:%4,gblur=sigma=12[%2g];[%2f]scale=%5:%4[%2s];"
                        "[%2g][%2s]overlay=%6:0[%2]")
      .arg(In, Out)
      .arg(Width)
      .arg(Height)
      .arg(W)
      .arg((Width - W) / 2);
}

QString RenderBenchToolPanZoom(int N, const QString& Label, int Width, int Height, int SourceW, int SourceH,
                               double Seconds, int Rate, bool ZoomIn, bool Blurred) {
  // The picture fitted into the frame (FW x Height), its visible part's side going linearly from 1
  // to 1/2 (in) or back (out): scaled up frame by frame (bilinear) and placed on a canvas of the
  // fitted size at a moving negative offset (the crop filter keeps the size it was configured with).
  const int FW = 2 * int(double(SourceW) * Height / SourceH / 2 + 0.5);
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
  const QString Tail = RenderBenchToolTail(Rate);
  if (Blurred)
    return QStringLiteral("%1,split[f%2][b%2];[b%2]scale=%3:%4,gblur=sigma=12[g%2];[g%2][f%2]overlay=%5:0,%6[v%2]")
        .arg(Zoom, Label)
        .arg(Width)
        .arg(Height)
        .arg((Width - FW) / 2)
        .arg(Tail);
  return QStringLiteral("%1,pad=%2:%3:%4:0,%5[v%6]").arg(Zoom).arg(Width).arg(Height).arg((Width - FW) / 2).arg(Tail, Label);
}

void RenderBenchToolChain(QStringList& Graph, const std::vector<double>& Lengths, const std::vector<double>& Fades,
                          QString& V, QString& A) {
  V = QStringLiteral("[v0]");
  A = QStringLiteral("[a0]");
  double Length = Lengths.empty() ? 0 : Lengths[0];
  for (size_t k = 1; k < Lengths.size(); ++k) {
    const double D = Fades[k - 1];
    if (D > 0)
      Graph << V + QStringLiteral("[v%1]xfade=transition=fade:duration=%2:offset=%3[xv%1]").arg(k).arg(D).arg(Length - D)
            << A + QStringLiteral("[a%1]acrossfade=d=%2[xa%1]").arg(k).arg(D);
    else
      Graph << V + A + QStringLiteral("[v%1][a%1]concat=n=2:v=1:a=1[xv%1][xa%1]").arg(k);
    V = QStringLiteral("[xv%1]").arg(k);
    A = QStringLiteral("[xa%1]").arg(k);
    Length += Lengths[k] - D;
  }
}
