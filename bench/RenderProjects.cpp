#include "RenderProjects.h"

#include "BenchMedia.h"
#include "Units/project/SplicerClass.h"
#include "Units/project/StoryboardModel.h"
#include "Units/timeline/TimeLineClasses.h"

namespace {

constexpr int kRenderBenchCutClips = 12;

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
      Graph << QStringLiteral("[%1:v]trim=0.5:6.5,setpts=PTS-STARTPTS[v%1]").arg(i)
            << QStringLiteral("[%1:a]atrim=0.5:6.5,asetpts=PTS-STARTPTS[a%1]").arg(i);
      Joined += QStringLiteral("[v%1][a%1]").arg(i);
    }
    Graph << Joined + QStringLiteral("concat=n=%1:v=1:a=1[v][a]").arg(kRenderBenchCutClips);
    Args << "-filter_complex" << Graph.join(';') << "-map" << "[v]" << "-map" << "[a]";
    return Args;
  };
  return P;
}

}  // namespace

const std::vector<TRenderBenchProject>& RenderBenchProjects() {
  static const std::vector<TRenderBenchProject> Projects{RenderBenchCuts()};
  return Projects;
}
