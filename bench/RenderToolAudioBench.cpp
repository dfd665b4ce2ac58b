// The sound of the tools' renders against the ffmpeg tool doing the same steps in the same run:
// (a) a postcard of a 60 s clip with two 30 s music pieces, the clip's sound mixed under the music:
// the music cut to FLAC, the pieces joined and padded to MP3 at 320 kbit/s, that mixed with the clip's
// sound at the same weights to MP3; (b) the source-by-source render of 10 clips of 5 s joined by
// transitions of 0.5 s, against one acrossfade chain to MP3. Median of 3 runs after a warm-up, on two
// cores and on all of the process's cores; the longest gap between two of our stages (the set-up of a
// stage, while no encoder runs).
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <memory>

#include "BenchMedia.h"
#include "engine/render/RenderJob.h"
#include "engine/render/RenderModes.h"

namespace {

constexpr int kToolAudioClips = 10;

struct TToolAudioMedia {
  QString Clip60;
  QString Music[2];
  QStringList Clips;
  QString Folder;
  bool Ok = false;
};

const TToolAudioMedia& ToolAudioMedia() {
  static TToolAudioMedia S = [] {
    TToolAudioMedia M;
    M.Clip60 = MakeBenchFile(QStringLiteral("ta-clip60.mp4"),
                             {"-f", "lavfi", "-i", "color=c=black:s=32x24:r=5:d=61", "-f", "lavfi", "-i",
                              "sine=f=500:sample_rate=48000:d=61", "-ac", "2", "-c:v", "libx264", "-preset", "ultrafast",
                              "-c:a", "aac", "-shortest"});
    for (int k = 0; k < 2; ++k)
      M.Music[k] = MakeBenchFile(QStringLiteral("ta-music%1.m4a").arg(k),
                                 {"-f", "lavfi", "-i", QStringLiteral("sine=f=%1:sample_rate=44100:d=40").arg(1000 + 1000 * k),
                                  "-ac", "2", "-c:a", "aac"});
    for (int i = 0; i < kToolAudioClips; ++i)
      M.Clips << MakeBenchFile(QStringLiteral("ta-src%1.mp4").arg(i),
                               {"-f", "lavfi", "-i", "color=c=black:s=32x24:r=5:d=6", "-f", "lavfi", "-i",
                                QStringLiteral("sine=f=%1:sample_rate=48000:d=6").arg(300 + 100 * i), "-ac", "2",
                                "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest"});
    M.Ok = !M.Clip60.isEmpty() && !M.Music[0].isEmpty() && !M.Music[1].isEmpty() && !M.Clips.contains(QString());
    M.Folder = QFileInfo(M.Clip60).path() + QStringLiteral("/ta-out/");
    QDir().mkpath(M.Folder);
    return M;
  }();
  return S;
}

// The render form with its own audio stages; the video stage only notes that the sound is there.
class TToolAudioBenchForm : public TfrmMain {
public:
  TToolAudioBenchForm() {
    ShowMessage = [](const QString&, uint32_t) {};
    SilenceFile = QCoreApplication::applicationDirPath() + QStringLiteral("/Data/Media/Silent.flac");
  }
  ~TToolAudioBenchForm() override { Shutdown(); }
  void StartVideoCreate() override { Given(); }
  void StartVideoCreateChromakey() override { Given(); }
  void StartAudioVCCreate() override { Timed([this] { TfrmMain::StartAudioVCCreate(); }); }
  void JoinAudioFile() override {
    if (JoinAt == Clock::time_point{}) JoinAt = Clock::now();
    Timed([this] { TfrmMain::JoinAudioFile(); });
  }
  void Given() {
    Done = true;
    PostHandOver(&TfrmMain::TimerFreeTimer, false);
  }
  template <class F>
  void Timed(F&& Stage) {
    const Clock::time_point Start = Clock::now();
    Stage();
    LongestGap = std::max(LongestGap, Seconds(Clock::now() - Start));
  }
  bool Done = false;
  double LongestGap = 0;
  Clock::time_point JoinAt{};  // when the first join began
};

struct TToolAudioRun {
  double Seconds = 0;
  double LongestGap = 0;
  double BeforeJoin = 0;  // the time until the join began (the preparation of the pieces)
  QString Error;  // why our run gave no sound
};

void ToolAudioOptions(TfrmMain& F) {
  InitOldOutputOptions(F.ConvertOO);
  F.ConvertOO.AudioChannels = 2;
  F.ConvertOO.AudioSampleRate = 48000;
  F.ConvertOO.AudioCodec = QStringLiteral("libmp3lame");
  F.ConvertOO.AudioBitrate = 192000;
}

TToolAudioRun RunOurs(const TToolAudioMedia& M, bool Postcard) {
  TToolAudioBenchForm F;
  SetWizardActive(Postcard);
  SetWizardMixMusic(Postcard, 64);
  const bool Begun = F.BeginJob();
  SetWizardActive(false);
  SetWizardMixMusic(false, 128);
  TToolAudioRun R;
  if (!Begun) return R;
  ToolAudioOptions(F);
  const auto Add = [&F](const QString& File, int64_t Length) -> TVideo& {
    F.VideoList.push_back(std::make_unique<TVideo>(&F));
    TVideo& V = *F.VideoList.back();
    V.FileName = File;
    V.TimeStart = V.OrigTimeStart = 0;
    V.TimeLength = V.OrigTimeLength = Length;
    V.Transition.Duration = 0;
    V.SetTag(static_cast<int32_t>(F.VideoList.size()) - 1);
    return V;
  };
  const Clock::time_point Start = Clock::now();
  if (Postcard) {
    TVideo& V = Add(M.Clip60, 60000000);
    for (const QString& Music : M.Music) V.Audio.AudioFiles.push_back(TRenderAudioFile{Music, QString(), 0, 30000000});
    F.CreateAudioVC();
  } else {
    for (int i = 0; i < kToolAudioClips; ++i) Add(M.Clips[i], 5000000).Transition.Duration = 500000;
    F.Timed([&F] { F.StartAudioCreate(); });
  }
  while (!F.Done && F.Verdict() == TRenderVerdict::rvRunning)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  R.Seconds = Seconds(Clock::now() - Start);
  R.LongestGap = F.LongestGap;
  if (F.JoinAt != Clock::time_point{}) R.BeforeJoin = Seconds(F.JoinAt - Start);
  if (!F.Done) R.Error = F.MSG_Convert_Exception.isEmpty() ? QStringLiteral("no sound") : F.MSG_Convert_Exception;
  while (F.Verdict() == TRenderVerdict::rvRunning)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  return R;
}

bool RunTool(const QStringList& Args) {
  QProcess Tool;
  Tool.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + Args);
  return Tool.waitForFinished(600000) && Tool.exitCode() == 0;
}

// The same steps by the ffmpeg tool.
double RunToolSteps(const TToolAudioMedia& M, bool Postcard) {
  const QString D = M.Folder;
  const Clock::time_point Start = Clock::now();
  if (Postcard) {
    for (int k = 0; k < 2; ++k)
      RunTool({"-ss", "0", "-t", "30", "-i", M.Music[k], "-vn", "-c:a", "flac", D + QStringLiteral("cut%1.flac").arg(k)});
    RunTool({"-i", D + "cut0.flac", "-i", D + "cut1.flac", "-filter_complex",
             "[0:a][1:a]concat=n=2:v=0:a=1,aresample=48000,apad,atrim=0:62[a]", "-map", "[a]", "-c:a", "libmp3lame",
             "-b:a", "320k", D + "prepared.mp3"});
    RunTool({"-i", D + "prepared.mp3", "-i", M.Clip60, "-filter_complex",
             "[0:a]volume=0.75[m];[1:a]volume=0.5[o];[m][o]amix=inputs=2:normalize=0:duration=first,atrim=0:59.99[a]",
             "-map", "[a]", "-c:a", "libmp3lame", "-b:a", "320k", D + "tool-postcard.mp3"});
  } else {
    QStringList Args;
    for (const QString& Clip : M.Clips) Args << "-i" << Clip;
    QStringList Graph;
    for (int i = 0; i < kToolAudioClips; ++i) Graph << QStringLiteral("[%1:a]atrim=0:5,asetpts=PTS-STARTPTS[c%1]").arg(i);
    QString Last = QStringLiteral("c0");
    for (int i = 1; i < kToolAudioClips; ++i) {
      const QString Out = QStringLiteral("x%1").arg(i);
      Graph << QStringLiteral("[%1][c%2]acrossfade=d=0.5[%3]").arg(Last).arg(i).arg(Out);
      Last = Out;
    }
    Args << "-filter_complex" << Graph.join(';') << "-map" << QStringLiteral("[%1]").arg(Last) << "-c:a" << "libmp3lame"
         << "-b:a" << "320k" << (D + QStringLiteral("tool-sources.mp3"));
    RunTool(Args);
  }
  return Seconds(Clock::now() - Start);
}

void RenderToolAudio(benchmark::State& State) {
  const TToolAudioMedia& M = ToolAudioMedia();
  if (!M.Ok) {
    State.SkipWithError("the ffmpeg tool made no media");
    return;
  }
  const bool Postcard = State.range(1) == 0;
  std::unique_ptr<TTwoCores> Cores;
  if (State.range(0) == 2) Cores = std::make_unique<TTwoCores>();
  for (auto _ : State) {
    RunOurs(M, Postcard);
    RunToolSteps(M, Postcard);
    std::vector<double> Ours, Tool, Gaps, BeforeJoin;
    for (int i = 0; i < 3; ++i) {
      const TToolAudioRun R = RunOurs(M, Postcard);
      if (!R.Error.isEmpty()) {
        State.SkipWithError(qPrintable(R.Error));
        return;
      }
      Ours.push_back(R.Seconds);
      Gaps.push_back(R.LongestGap);
      BeforeJoin.push_back(R.BeforeJoin);
      Tool.push_back(RunToolSteps(M, Postcard));
    }
    const double O = Percentile(Ours, 0.5), T = Percentile(Tool, 0.5);
    State.SetIterationTime(O);
    State.counters["ours_s"] = O;
    State.counters["tool_s"] = T;
    State.counters["ratio"] = T > 0 ? O / T : 0;
    State.counters["goal_ratio"] = 1.0;
    State.counters["before_join_s"] = Percentile(BeforeJoin, 0.5);
    State.counters["longest_gap_ms"] = *std::max_element(Gaps.begin(), Gaps.end()) * 1000;
  }
}

}  // namespace

// Arguments: 2 = two cores, 0 = all of the process's cores; 0 = the postcard, 1 = the sources.
BENCHMARK(RenderToolAudio)
    ->ArgNames({"cores", "sources"})
    ->Args({2, 0})
    ->Args({0, 0})
    ->Args({2, 1})
    ->Args({0, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
