/*
 * Describes each export project as three callbacks over one ordered list of media files: Media
 * makes the files, Build lays them out in our project, and ToolGraph returns the ffmpeg arguments
 * for the same composition. The callbacks share no state but that list and the constants here, so
 * the position of a file in the list is a contract between them, with the music last where there
 * is any. Build counts in milliseconds and ToolGraph in seconds, and a change of timing has to be
 * made in both. In the slideshow Build must run before the tool does, because the tool reads title
 * pictures drawn then.
 */
#include "MainRoadProjects.h"

#include <QFileInfo>

#include "BenchMedia.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"

namespace {

// The frame stays 16:9 whatever the clips are: a project left on the automatic ratio is saved
// without one and takes its first picture's shape when opened (a 3000 x 2000 photo gives 3:2).
void MainRoadFixedFrame(TProjectSplicer& Project) {
  Project.SetRatio(16, 9);
  Project.SetAutoRatio(false);
}

// One empty name empties the whole list. The callbacks find files by index, so a list with a gap
// would be of no use to them.
QStringList AllOrNothing(const QStringList& Files) { return Files.contains(QString()) ? QStringList() : Files; }

// The project's name, length (s), frame and rate; OpenGL: it draws photo frames or blurred bars.
void Describe(TRenderBenchProject& P, const char* Name, double Seconds, int Width, int Height, int Rate, bool OpenGL) {
  P.Name = QString::fromLatin1(Name);
  P.Seconds = Seconds;
  P.Width = Width;
  P.Height = Height;
  P.Rate = Rate;
  P.UsesOpenGL = OpenGL;
}

// A stereo sine of Frequency Hz, Seconds long, as WAV.
QString MainRoadMusic(const QString& Name, int Frequency, double Seconds) {
  // The sine source is mono; "-ac 2" makes the stereo.
  return MakeBenchFile(Name, {"-f", "lavfi", "-i", QStringLiteral("sine=f=%1:sample_rate=48000:d=%2").arg(Frequency).arg(Seconds),
                              "-ac", "2", "-c:a", "pcm_s16le"});
}

// A clip of Size at Rate, Seconds long, H.264 (a group of one second) with an AAC tone; Grain adds
// moving noise as a phone's sensor does.
QString MainRoadClip(const QString& Name, const QString& Size, int Rate, double Seconds, int Frequency, int Hue,
                     bool Grain) {
  // The noise filter's "t" flag changes the grain from frame to frame, so the encoder cannot
  // simply repeat it. With Hue 40 and Grain the graph reads [0:v]hue=h=40,noise=alls=12:allf=t[v].
  const QString Picture = QStringLiteral("[0:v]hue=h=%1%2[v]").arg(Hue).arg(Grain ? ",noise=alls=12:allf=t" : "");
  return MakeBenchFile(Name, {"-f", "lavfi", "-i", QStringLiteral("testsrc2=s=%1:r=%2:d=%3").arg(Size).arg(Rate).arg(Seconds),
                              "-f", "lavfi", "-i", QStringLiteral("sine=f=%1:sample_rate=48000:d=%2").arg(Frequency).arg(Seconds),
                              "-filter_complex", Picture, "-map", "[v]", "-map", "1:a", "-ac", "2", "-c:v", "libx264",
                              "-preset", "veryfast", "-g", QString::number(Rate), "-pix_fmt", "yuv420p", "-c:a", "aac",
                              "-shortest"});
}

// ---- A: phone footage ----

constexpr int kPhoneClips = 9;
// Nine clips of 7 s make 63 s. Build below writes this length as 7000 ms by hand, so the two must
// change together.
constexpr double kPhoneSeconds = 7;
// Clips 1, 3, 5 and 7 of 0 to 8.
bool PhoneUpright(int Clip) { return Clip % 2 == 1; }

TMainRoadProject MainRoadPhone() {
  TMainRoadProject M;
  // An upright 1080 x 1920 picture fitted to a height of 1080 is 1080 * 1080 / 1920 = 607.5 wide,
  // rounded up.
  M.SameWidth = 608;
  TRenderBenchProject& P = M.Project;
  Describe(P, "A_phone", kPhoneClips * kPhoneSeconds, 1920, 1080, 25, true);
  // Media: a file per clip, then the music.
  P.Media = [] {
    QStringList Files;
    // Tone and hue step with the clip, so no two files are alike: clip 0 has 300 Hz and hue 0,
    // clip 8 has 780 Hz and hue 320.
    for (int i = 0; i < kPhoneClips; ++i)
      Files << MainRoadClip(QStringLiteral("mr-phone%1.mp4").arg(i), PhoneUpright(i) ? "1080x1920" : "1920x1080", 25,
                            kPhoneSeconds, 300 + 60 * i, 40 * i, true);
    // One second more than the 63 s of pictures, so the music cannot run out before its fade ends.
    Files << MainRoadMusic(QStringLiteral("mr-phone-music.wav"), 220, kPhoneClips * kPhoneSeconds + 1);
    return AllOrNothing(Files);
  };
  P.Build = [](TProjectSplicer& Project, const QStringList& Media) {
    for (int i = 0; i < kPhoneClips; ++i)
      RenderBenchAddFaded(Project, RenderBenchVideo(Media[i], 0, 7000, 7000, PhoneUpright(i)), 0);
    // The music follows the nine clips in the list, hence index kPhoneClips. It plays for 63000 ms
    // at 40 %, with fades of 1000 ms.
    RenderBenchMusicLane(Project, Media[kPhoneClips], 40, int64_t(kPhoneClips * kPhoneSeconds * 1000), 1, 1000, 1000);
    MainRoadFixedFrame(Project);
  };
  P.ToolGraph = [](const QStringList& Media) {
    QStringList Args, Graph;
    // Each clip's cut as ours takes it: its first 7 s of pictures and of sound (the decoded AAC
    // runs on by part of a packet, which would push every later clip back). The frames are set
    // before the bars are drawn: the rate filter after an overlay drops the overlay's last frame.
    const QString Cut = RenderBenchToolTail(25) + QStringLiteral(",trim=duration=%1").arg(kPhoneSeconds);
    // Input i must be clip i, as the graph names its streams [i:v] and [i:a]; each pass therefore
    // adds exactly one input.
    for (int i = 0; i < kPhoneClips; ++i) {
      Args << "-i" << Media[i];
      // The fitted picture gets square pixels before its [v] label, since concat refuses segments
      // whose size or pixel shape differ.
      if (PhoneUpright(i))
        Graph << RenderBenchToolBlurredFit(QStringLiteral("[%1:v]%2,").arg(i).arg(Cut), QStringLiteral("u%1").arg(i), 1920,
                                           1080, 1080, 1920)
              << QStringLiteral("[u%1]setsar=1[v%1]").arg(i);
      else
        Graph << QStringLiteral("[%1:v]%2[v%1]").arg(i).arg(Cut);
      Graph << QStringLiteral("[%1:a]atrim=duration=%2,aresample=48000[a%1]").arg(i).arg(kPhoneSeconds);
    }
    QString Joined;
    // concat wants its inputs segment by segment: [v0][a0][v1][a1] and so on, not all pictures
    // first.
    for (int i = 0; i < kPhoneClips; ++i) Joined += QStringLiteral("[v%1][a%1]").arg(i);
    const double Length = kPhoneClips * kPhoneSeconds;
    // The tenth input, number 9, which the music chain below refers to.
    Args << "-i" << Media[kPhoneClips];
    // The music fades out from 62 s to 63 s. Without normalize=0 amix would lower both sounds;
    // duration=first ends the mix with the clips' sound. The null filter just renames the joined
    // pictures to the label mapped below.
    Graph << Joined + QStringLiteral("concat=n=%1:v=1:a=1[cv][ca]").arg(kPhoneClips)
          << QStringLiteral("[%1:a]atrim=0:%2,afade=t=in:d=1,afade=t=out:st=%3:d=1,volume=0.4[m]")
                 .arg(kPhoneClips)
                 .arg(Length)
                 .arg(Length - 1)
          << QStringLiteral("[ca][m]amix=inputs=2:duration=first:normalize=0[a]") << QStringLiteral("[cv]null[v]");
    Args << "-filter_complex" << Graph.join(';') << "-map" << "[v]" << "-map" << "[a]";
    return Args;
  };
  return M;
}

// ---- B: quick cuts ----

constexpr int kQuickClips = 24, kQuickFiles = 6;
// The fade between clip k and clip k + 1.
double QuickFade(int k) { return k % 3 == 0 ? 0.2 : k % 3 == 1 ? 0.4 : 0.8; }

TMainRoadProject MainRoadQuickCuts() {
  TMainRoadProject M;
  TRenderBenchProject& P = M.Project;
  double Seconds = kQuickClips * 2.0;
  // Each fade overlaps two clips and shortens the whole by its length. The 23 joins are seven full
  // turns of 1.4 s plus 0.2 and 0.4, 10.4 s in all, so 48 s becomes 37.6 s.
  for (int k = 0; k + 1 < kQuickClips; ++k) Seconds -= QuickFade(k);
  Describe(P, "B_quick_cuts", Seconds, 1280, 720, 30, false);
  P.Media = [] {
    QStringList Files;
    for (int i = 0; i < kQuickFiles; ++i)
      Files << MainRoadClip(QStringLiteral("mr-quick%1.mp4").arg(i), QStringLiteral("1280x720"), 30, 5, 350 + 90 * i, 55 * i,
                            false);
    return AllOrNothing(Files);
  };
  P.Build = [](TProjectSplicer& Project, const QStringList& Media) {
    // The six files come round four times, each giving its part from 1.5 to 3.5 s. The last clip
    // has nothing to fade into and gets 0; adding 0.5 rounds the fade to the nearest millisecond.
    for (int i = 0; i < kQuickClips; ++i)
      RenderBenchAddFaded(Project, RenderBenchVideo(Media[i % kQuickFiles], 1500, 3500, 5000, false),
                          i + 1 < kQuickClips ? int64_t(QuickFade(i) * 1000 + 0.5) : 0);
    MainRoadFixedFrame(Project);
  };
  P.ToolGraph = [](const QStringList& Media) {
    QStringList Args, Graph;
    std::vector<double> Lengths, Fades;
    // A file is opened anew for each clip that uses it, giving 24 inputs, so input number and clip
    // number stay equal.
    for (int i = 0; i < kQuickClips; ++i) {
      Args << "-i" << Media[i % kQuickFiles];
      // trim keeps the old timestamps, which would start at 1.5 s; setpts and asetpts bring them
      // back to zero for the joins.
      Graph << QStringLiteral("[%1:v]trim=1.5:3.5,setpts=PTS-STARTPTS,%2[v%1]").arg(i).arg(RenderBenchToolTail(30))
            << QStringLiteral("[%1:a]atrim=1.5:3.5,asetpts=PTS-STARTPTS,aresample=48000[a%1]").arg(i);
      // One length per clip but one fade per join, so Fades ends up one shorter.
      Lengths.push_back(2);
      if (i + 1 < kQuickClips) Fades.push_back(QuickFade(i));
    }
    QString V, A;
    // V and A come back holding the labels of the joined streams, which the next line renames to
    // the mapped [v] and [a].
    RenderBenchToolChain(Graph, Lengths, Fades, V, A);
    Graph << V + QStringLiteral("null[v]") << A + QStringLiteral("anull[a]");
    Args << "-filter_complex" << Graph.join(';') << "-map" << "[v]" << "-map" << "[a]";
    return Args;
  };
  return M;
}

// ---- C: slideshow ----

constexpr int kSlidePhotos = 15;
constexpr double kSlideSeconds = 3, kSlideFade = 0.6, kTitleSeconds = 3;
bool SlideUpright(int Photo) { return Photo % 2 == 1; }
// The direction alternates within each shape, not from photo to photo: the landscape photos 0, 2,
// 4 go in, out, in and the upright 1, 3, 5 go out, in, out.
bool SlideZoomIn(int Photo) { return Photo % 2 == 0 ? (Photo / 2) % 2 == 0 : (Photo / 2) % 2 == 1; }
int SlideItems() { return kSlidePhotos + 2; }
// 45 s of photos and 6 s of titles, less 16 fades of 0.6 s: 41.4 s.
double SlideSeconds() { return kSlidePhotos * kSlideSeconds + 2 * kTitleSeconds - (SlideItems() - 1) * kSlideFade; }

// The title pictures the layer engine draws when our project is built, beside the media.
QString SlideTitlePicture(const QStringList& Media, int Title) {
  // The path depends on Media[0] alone, so Build and ToolGraph arrive at the same file without it
  // being in the list. Media must not be empty.
  return QFileInfo(Media[0]).path() + QStringLiteral("/mr-title%1.png").arg(Title);
}

TMainRoadProject MainRoadSlideshow() {
  TMainRoadProject M;
  // An upright 2000 x 3000 photo fitted to a height of 720 is 480 wide.
  M.SameWidth = 480;
  TRenderBenchProject& P = M.Project;
  Describe(P, "C_slideshow", SlideSeconds(), 1280, 720, 25, true);
  P.Media = [] {
    QStringList Files;
    // Hue steps of 24 degrees spread the 15 photos round the colour circle, the last at 336.
    for (int i = 0; i < kSlidePhotos; ++i)
      // The colours clipped to RGB before the JPEG is written (as RenderBenchPhoto's).
      Files << MakeBenchFile(QStringLiteral("mr-photo-rgb%1.jpg").arg(i),
                             {"-f", "lavfi", "-i",
                              QStringLiteral("testsrc2=s=%1:r=1,hue=h=%2,format=rgb24")
                                  .arg(SlideUpright(i) ? "2000x3000" : "3000x2000")
                                  .arg(i * 24),
                              "-frames:v", "1", "-q:v", "3"});
    Files << MainRoadMusic(QStringLiteral("mr-slide-music.wav"), 262, 60);
    return AllOrNothing(Files);
  };
  P.Build = [](TProjectSplicer& Project, const QStringList& Media) {
    const int64_t Fade = int64_t(kSlideFade * 1000);
    const char* Texts[2] = {"Лето у моря", "Конец"};
    bool Drawn = false;
    RenderBenchAddFaded(Project, RenderBenchTitle(QString::fromUtf8(Texts[0]), 1280, 720, 3000, SlideTitlePicture(Media, 0), Drawn),
                        Fade);
    for (int i = 0; i < kSlidePhotos; ++i) {
      const bool Up = SlideUpright(i);
      RenderBenchAddFaded(Project,
                          RenderBenchPhotoMotion(Media[i], Up ? 2000 : 3000, Up ? 3000 : 2000, 3000, SlideZoomIn(i), Up),
                          Fade);
    }
    RenderBenchAddFaded(Project, RenderBenchTitle(QString::fromUtf8(Texts[1]), 1280, 720, 3000, SlideTitlePicture(Media, 1), Drawn),
                        0);
    const double Length = SlideSeconds();
    // 41400 ms of the 60 s file, at 80 %, with no fade in and 2000 ms of fade out.
    RenderBenchMusicLane(Project, Media[kSlidePhotos], 80, int64_t(Length * 1000 + 0.5), 1, 0, 2000);
    MainRoadFixedFrame(Project);
  };
  P.ToolGraph = [](const QStringList& Media) {
    QStringList Args, Graph;
    std::vector<double> Lengths, Fades;
    const QString Tail = RenderBenchToolTail(25);
    // A still becomes a stream by looping it at 25 frames/s for the title's length, 75 frames.
    // Item is both the input number and the label, so calls must follow the order of the inputs.
    auto Title = [&](int Item, const QString& Png) {
      Args << "-loop" << "1" << "-framerate" << "25" << "-t" << QString::number(kTitleSeconds) << "-i" << Png;
      Graph << QStringLiteral("[%1:v]%2[v%1]").arg(Item).arg(Tail);
    };
    Title(0, SlideTitlePicture(Media, 0));
    // The first title took input 0, so photo i is input i + 1; the closing title is input 16.
    for (int i = 0; i < kSlidePhotos; ++i) {
      const bool Up = SlideUpright(i);
      Args << "-loop" << "1" << "-framerate" << "25" << "-t" << QString::number(kSlideSeconds) << "-i" << Media[i];
      Graph << RenderBenchToolPanZoom(i + 1, QString::number(i + 1), 1280, 720, Up ? 2000 : 3000, Up ? 3000 : 2000,
                                      kSlideSeconds, 25, SlideZoomIn(i), Up);
    }
    Title(kSlidePhotos + 1, SlideTitlePicture(Media, 1));
    // Stills have no sound, but the chain joins sound along with pictures, so every item gets a
    // silent track of its own length.
    for (int i = 0; i < SlideItems(); ++i) {
      const double S = i == 0 || i + 1 == SlideItems() ? kTitleSeconds : kSlideSeconds;
      Graph << QStringLiteral("anullsrc=r=48000:cl=stereo,atrim=0:%1[a%2]").arg(S).arg(i);
      Lengths.push_back(S);
      if (i + 1 < SlideItems()) Fades.push_back(kSlideFade);
    }
    QString V, A;
    RenderBenchToolChain(Graph, Lengths, Fades, V, A);
    const double Length = SlideSeconds();
    // Input 17, after the 17 items, which is why the chain below numbers it SlideItems().
    Args << "-i" << Media[kSlidePhotos];
    // The music fades from 39.4 s to 41.4 s. The joined silence comes first in amix, so it sets
    // the length of the sound.
    Graph << QStringLiteral("[%1:a]atrim=0:%2,afade=t=out:st=%3:d=2,volume=0.8[m]")
                 .arg(SlideItems())
                 .arg(Length)
                 .arg(Length - 2)
          << A + QStringLiteral("[m]amix=inputs=2:duration=first:normalize=0[a]") << V + QStringLiteral("null[v]");
    Args << "-filter_complex" << Graph.join(';') << "-map" << "[v]" << "-map" << "[a]";
    return Args;
  };
  return M;
}

// ---- D: thirty cuts ----

constexpr int kThirtyClips = 30;
constexpr double kThirtySeconds = 4;

TMainRoadProject MainRoadThirtyCuts() {
  TMainRoadProject M;
  TRenderBenchProject& P = M.Project;
  Describe(P, "D_thirty_cuts", kThirtyClips * kThirtySeconds, 1920, 1080, 25, false);
  // A file per clip: the export opens and reads thirty files.
  P.Media = [] {
    QStringList Files;
    for (int i = 0; i < kThirtyClips; ++i)
      Files << MainRoadClip(QStringLiteral("mr-thirty%1.mp4").arg(i), QStringLiteral("1920x1080"), 25, kThirtySeconds,
                            300 + 20 * i, 12 * i, false);
    return AllOrNothing(Files);
  };
  P.Build = [](TProjectSplicer& Project, const QStringList& Media) {
    for (int i = 0; i < kThirtyClips; ++i)
      RenderBenchAddFaded(Project, RenderBenchVideo(Media[i], 0, 4000, 4000, false), 0);
    MainRoadFixedFrame(Project);
  };
  P.ToolGraph = [](const QStringList& Media) {
    QStringList Args, Graph;
    // Pictures and sound are both held to 4 s: concat starts the next segment after the longer of
    // the two, and any excess would add up over thirty clips.
    const QString Cut = RenderBenchToolTail(25) + QStringLiteral(",trim=duration=%1").arg(kThirtySeconds);
    QString Joined;
    for (int i = 0; i < kThirtyClips; ++i) {
      Args << "-i" << Media[i];
      Graph << QStringLiteral("[%1:v]%2[v%1]").arg(i).arg(Cut)
            << QStringLiteral("[%1:a]atrim=duration=%2,aresample=48000[a%1]").arg(i).arg(kThirtySeconds);
      Joined += QStringLiteral("[v%1][a%1]").arg(i);
    }
    // No music or fades follow, so concat names its outputs [v] and [a] directly.
    Graph << Joined + QStringLiteral("concat=n=%1:v=1:a=1[v][a]").arg(kThirtyClips);
    Args << "-filter_complex" << Graph.join(';') << "-map" << "[v]" << "-map" << "[a]";
    return Args;
  };
  return M;
}

// The developers' render projects (A cuts, B stills, C effects) on the main road.
TMainRoadProject MainRoadDevelopers(const TRenderBenchProject& Project) {
  TMainRoadProject M;
  M.Project = Project;
  // The prefix goes on the copy only; the test below still compares the name without it.
  M.Project.Name = QStringLiteral("dev_") + Project.Name;
  // B's upright photos are fitted with bars.
  if (Project.Name == QLatin1String("B_stills")) M.SameWidth = 480;
  return M;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference may be held. The four
// projects above come first, then the developers'; their media callbacks are stored here, not run.
const std::vector<TMainRoadProject>& MainRoadProjects() {
  static const std::vector<TMainRoadProject> Projects = [] {
    std::vector<TMainRoadProject> P{MainRoadPhone(), MainRoadQuickCuts(), MainRoadSlideshow(), MainRoadThirtyCuts()};
    for (const TRenderBenchProject& D : RenderBenchProjects()) P.push_back(MainRoadDevelopers(D));
    return P;
  }();
  return Projects;
}
