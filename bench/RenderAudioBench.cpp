// The project audio render against the ffmpeg tool's own audio graph of the same mix: 10 clips of 5 s
// (AAC tones, 48 kHz stereo) joined by transitions of 0.5 s and 2 s in turn, one clip at speed 1.5 and
// one at 0.75, a 30 s music track placed three times with 3 s fades at lane volume 60 %, a voice track
// with a five-point envelope. Both write WAV. Median of 3 runs after a warm-up, on two cores and on all
// of the process's cores; the longest gap between two stages of ours.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <memory>

#include "BenchMedia.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "engine/render/AudioConverter.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/VolumeEnvelope.h"

namespace {

// Fixes the ffmpeg input numbers as well: clips are inputs 0 to 9, so the music is input 10 and
// the voice input 11.
constexpr int kRenderAudioClips = 10;

// Length in ms of the join between clip i and clip i + 1. Both mixes read it from here, so a
// change alters them alike: 500, 2000, 500 and so on.
int64_t RenderAudioTransition(int i) { return i % 2 == 0 ? 500 : 2000; }
double RenderAudioSpeed(int i) { return i == 2 ? 1.5 : (i == 5 ? 0.75 : 1.0); }

// The generated input files and the output folder, shared by both mixes.
struct TRenderAudioSetup {
  QStringList Clips;
  QString Music;
  QString Voice;
  QString Folder;
  bool Ok = false;
};

// Makes the media on the first call and hands out the same set afterwards, so the benchmark's
// second argument encodes nothing again. The clips carry tones of 300 to 1200 Hz, apart from the
// music's 2500 Hz and the voice's 3300 Hz.
const TRenderAudioSetup& RenderAudioMedia() {
  static TRenderAudioSetup S = [] {
    TRenderAudioSetup R;
    for (int i = 0; i < kRenderAudioClips; ++i)
      R.Clips << MakeBenchFile(QStringLiteral("ra-clip%1.mp4").arg(i),
                               {"-f", "lavfi", "-i", "color=c=black:s=32x24:r=5:d=5", "-f", "lavfi", "-i",
                                QStringLiteral("sine=f=%1:sample_rate=48000:d=5").arg(300 + 100 * i), "-ac", "2",
                                "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest"});
    R.Music = MakeBenchFile(QStringLiteral("ra-music.m4a"),
                            {"-f", "lavfi", "-i", "sine=f=2500:sample_rate=48000:d=30", "-ac", "2", "-c:a", "aac"});
    R.Voice = MakeBenchFile(QStringLiteral("ra-voice.m4a"),
                            {"-f", "lavfi", "-i", "sine=f=3300:sample_rate=48000:d=20", "-ac", "2", "-c:a", "aac"});
    // An empty path counts as a file that could not be made; one is enough to skip the benchmark.
    R.Ok = !R.Music.isEmpty() && !R.Voice.isEmpty() && !R.Clips.contains(QString());
    R.Folder = QFileInfo(R.Music).path() + QStringLiteral("/ra-out/");
    QDir().mkpath(R.Folder);
    return R;
  }();
  return S;
}

// The project's length in ms: the clips' played lengths less the transitions between them.
int64_t RenderAudioProjectLength() {
  // Eight clips give 40,000 ms, the one at 1.5 about 3,333 and the one at 0.75 about 6,667,
  // together 50,000. The nine joins take off 5 x 500 + 4 x 2000 = 10,500, which leaves about
  // 39,500 ms.
  double Sum = 0;
  for (int i = 0; i < kRenderAudioClips; ++i) {
    Sum += 5000 / RenderAudioSpeed(i);
    if (i + 1 < kRenderAudioClips) Sum -= RenderAudioTransition(i);
  }
  return static_cast<int64_t>(Sum);
}

struct TRenderAudioRun {
  double Seconds = 0;
  double LongestGap = 0;
};

// Builds the project in memory, then times only the conversion from StartConvert to the callback
// that ends it. The values here must stay in step with the filter graph in RunToolMix, or the
// ratio compares two different mixes.
TRenderAudioRun RunOurMix(const TRenderAudioSetup& M) {
  TStoryboardModel Board;
  TProjectSplicer P;
  P.StoryBoard = &Board;
  for (int i = 0; i < kRenderAudioClips; ++i) {
    auto V = std::make_unique<TVideoItemFile>();
    V->LoadFromFileVideo(M.Clips[i]);
    V->UpdateVideo.SpeedVideo = static_cast<float>(RenderAudioSpeed(i));
    V->Transition.Duration = static_cast<int32_t>(RenderAudioTransition(i));
    const int32_t Index = P.AddItem(std::move(V), false, true, -1, false, nullptr);
    TFrame* F = Board.FrameList().GetFrame(Index);
    F->SetMinEffectDuration(0);
    // The last clip has no follower, so its frame gets no transition, matching the length
    // calculation.
    F->SetEffectDuration(i + 1 < kRenderAudioClips ? RenderAudioTransition(i) : 0);
  }
  TTrackList& Music = Board.LayerMusic();
  Music.Volume = 60;
  for (int k = 0; k < 3; ++k) {
    auto T = std::make_unique<TMusicTrack>(&Music);
    T->FileName = M.Music;
    T->CutEnd = 30000;
    T->FaderIn = T->FaderOut = 3000;
    Music.AddTrack(std::move(T), false);
  }
  TTrackList& Voice = Board.LayerRecords();
  Voice.FadersEnabled = false;
  auto T = std::make_unique<TMusicTrack>(&Voice);
  T->FileName = M.Voice;
  T->CutEnd = 20000;
  T->SilenceDuration = 5000;
  // Points are time in ms and volume in percent. The tool's volume expression spells out the same
  // straight lines: halfway to the second point, at 2 s, both give 75 %.
  for (const TVolumePoint& Point : {TVolumePoint{0, 100}, {4000, 50}, {8000, 120}, {12000, 80}, {20000, 100}})
    T->VolumeMapControl->AddPoint(Point, true);
  Voice.AddTrack(std::move(T), false);

  TAudioConverter C;
  C.FillPlayLists(&Board, nullptr);
  TOldOutputOptions OO;
  InitOldOutputOptions(OO);
  OO.AudioChannels = 2;
  OO.AudioSampleRate = 48000;
  // Either callback ends the wait loop below. They capture locals by reference, so the function
  // must not return before one has come.
  bool Done = false;
  C.OnFinishConvert = [&](TObject*) { Done = true; };
  C.OnFailure = [&](TObject*, const QString&) { Done = true; };
  TRenderAudioRun R;
  Clock::time_point LastEnd{};
  int Running = 0;
  C.BassPlaylistsConverter()->OnStage = [&](int32_t, bool Started) {
    const Clock::time_point Now = Clock::now();
    // A gap counts only when no stage is running and one has already ended, so overlapping stages
    // and the wait before the first stage add nothing. A stage ending at 10 ms and the next
    // starting at 14 ms give a gap of 4 ms.
    if (Started && Running == 0 && LastEnd != Clock::time_point{}) R.LongestGap = std::max(R.LongestGap, Seconds(Now - LastEnd));
    Running += Started ? 1 : -1;
    if (!Started) LastEnd = Now;
  };
  const Clock::time_point Start = Clock::now();
  C.StartConvert(M.Folder + QStringLiteral("Clip.wav"), OO, RenderAudioProjectLength(), true);
  while (!Done) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  R.Seconds = Seconds(Clock::now() - Start);
  return R;
}

// The same mix as one ffmpeg graph.
double RunToolMix(const TRenderAudioSetup& M) {
  QStringList Args = {"-nostdin", "-v", "error", "-y"};
  for (const QString& Clip : M.Clips) Args << "-i" << Clip;
  Args << "-i" << M.Music << "-i" << M.Voice;
  QStringList Graph;
  for (int i = 0; i < kRenderAudioClips; ++i) {
    QString Chain = QStringLiteral("[%1:a]atrim=0:5,asetpts=PTS-STARTPTS").arg(i);
    if (RenderAudioSpeed(i) != 1.0) Chain += QStringLiteral(",atempo=%1").arg(RenderAudioSpeed(i));
    Graph << Chain + QStringLiteral("[c%1]").arg(i);
  }
  QString Last = QStringLiteral("c0");
  // Folds the clips from left to right: c0 and c1 make x1, x1 and c2 make x2, up to x9. Join i
  // lies after clip i, hence the i - 1.
  for (int i = 1; i < kRenderAudioClips; ++i) {
    const QString Out = QStringLiteral("x%1").arg(i);
    Graph << QStringLiteral("[%1][c%2]acrossfade=d=%3[%4]").arg(Last).arg(i).arg(RenderAudioTransition(i - 1) / 1000.0).arg(Out);
    Last = Out;
  }
  const int MusicIn = kRenderAudioClips, VoiceIn = kRenderAudioClips + 1;
  // A filter output can feed only one input, so the music is split before its three placements,
  // delayed by 0, 30 and 60 s.
  Graph << QStringLiteral("[%1:a]asplit=3[m0][m1][m2]").arg(MusicIn);
  for (int k = 0; k < 3; ++k)
    Graph << QStringLiteral("[m%1]afade=t=in:d=3,afade=t=out:st=27:d=3,volume=0.6,adelay=%2:all=1[n%1]").arg(k).arg(30000 * k);
  Graph << QStringLiteral("[%1:a]volume='if(lt(t,4),1-0.5*t/4,if(lt(t,8),0.5+0.7*(t-4)/4,if(lt(t,12),1.2-0.4*(t-8)/4,"
                          "0.8+0.2*(t-12)/8)))':eval=frame,adelay=5000:all=1[v]")
               .arg(VoiceIn);
  // normalize=0 sums the inputs at their own levels. duration=first ends the mix with the joined
  // clips, although the music placements reach 90 s.
  Graph << QStringLiteral("[%1][n0][n1][n2][v]amix=inputs=5:normalize=0:duration=first[out]").arg(Last);
  Args << "-filter_complex" << Graph.join(';') << "-map" << "[out]" << "-c:a" << "pcm_s16le"
       << (M.Folder + QStringLiteral("tool.wav"));
  // The measured time includes starting the process and decoding the inputs.
  const Clock::time_point Start = Clock::now();
  QProcess Tool;
  Tool.start(QStringLiteral("ffmpeg"), Args);
  Tool.waitForFinished(600000);
  return Seconds(Clock::now() - Start);
}

void RenderAudioStage(benchmark::State& State) {
  const TRenderAudioSetup& M = RenderAudioMedia();
  if (!M.Ok) {
    State.SkipWithError("the ffmpeg tool made no media");
    return;
  }
  std::unique_ptr<TTwoCores> Cores;
  // Held until the function returns, so it spans the warm-up and both mixes.
  if (State.range(0) == 2) Cores = std::make_unique<TTwoCores>();
  for (auto _ : State) {
    // Warm-up of each mix; its results are dropped.
    RunOurMix(M);
    RunToolMix(M);
    std::vector<double> Ours, Tool, Gaps;
    // The two mixes alternate, so a slow spell of the machine is likelier to touch both.
    for (int i = 0; i < 3; ++i) {
      const TRenderAudioRun R = RunOurMix(M);
      Ours.push_back(R.Seconds);
      Gaps.push_back(R.LongestGap);
      Tool.push_back(RunToolMix(M));
    }
    const double O = Percentile(Ours, 0.5), T = Percentile(Tool, 0.5);
    // Only our median becomes the benchmark's time; the tool's shows up in the counters alone.
    State.SetIterationTime(O);
    State.counters["ours_s"] = O;
    State.counters["tool_s"] = T;
    State.counters["ratio"] = T > 0 ? O / T : 0;
    // Seconds of sound rendered per second: 39.5 s of project in 0.5 s gives 79.
    State.counters["sound_s_per_s"] = O > 0 ? RenderAudioProjectLength() / 1000.0 / O : 0;
    // The worst gap of the three runs, not the median, so a single stall stays visible.
    State.counters["longest_gap_ms"] = *std::max_element(Gaps.begin(), Gaps.end()) * 1000;
  }
}

}  // namespace

// Argument: 2 = two cores, 0 = all of the process's cores.
BENCHMARK(RenderAudioStage)->Arg(2)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
