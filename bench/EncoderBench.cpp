// The encoder against the ffmpeg tool, each encode in a child process pinned to the same two cores
// with the same thread count: wall time, the ratio of the two, and each side's peak resident memory.
//   BM_EncodeFrameInput: generated 1080p30 frames drawn into the frame-input canvas, libx264 medium
//     crf 20 (through a preset file) to MP4; the tool gets the same frames as raw BGRA on its stdin.
//   BM_EncodeTranscode: a generated 20 s 1080p clip through "scale=1280:720,hue=s=0" to libx264.
// TM_BENCH_ENCODE_FRAMES sets the number of generated frames (3600 by default).
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>

#include "BenchMedia.h"
#include "platform/media/FFEncoder.h"
#include "platform/media/FFInputAdapters.h"

namespace {

constexpr int kEncodeWidth = 1920;
constexpr int kEncodeHeight = 1080;

int FrameCount() {
  const char* v = std::getenv("TM_BENCH_ENCODE_FRAMES");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 3600;
}

void PinToTwoCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(0, &set);
  CPU_SET(1, &set);
  sched_setaffinity(0, sizeof set, &set);
}

// The moving textured pattern of frame K.
void DrawPattern(uint32_t* Bits, int K) {
  for (int y = 0; y < kEncodeHeight; ++y) {
    uint32_t* row = Bits + static_cast<size_t>(y) * kEncodeWidth;
    for (int x = 0; x < kEncodeWidth; ++x) {
      const uint32_t u = static_cast<uint32_t>(x + 3 * K), v = static_cast<uint32_t>(y + 2 * K);
      row[x] = 0xFF000000u | (((u ^ v) & 0xFF) << 16) | (((u * 3 + (v >> 2)) & 0xFF) << 8) | ((v * 5 + (u >> 3)) & 0xFF);
    }
  }
}

// A number a child process writes and the parent reads once the child ended: the tool's peak is
// measured in the child that runs it, whose own memory goes with it.
class TSharedNumber {
public:
  TSharedNumber() {
    void* p = mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    FValue = p == MAP_FAILED ? &FFallback : new (p) double(0);
  }
  ~TSharedNumber() {
    if (FValue != &FFallback) munmap(FValue, sizeof(double));
  }
  TSharedNumber(const TSharedNumber&) = delete;
  TSharedNumber& operator=(const TSharedNumber&) = delete;
  double& Value() { return *FValue; }

private:
  double FFallback = 0;
  double* FValue;
};

struct TChildResult {
  double Seconds = 0;
  double PeakMB = 0;
  bool Ok = false;
};

// Runs Body in a pinned child; its wall time and the peak memory of the child and its children.
TChildResult RunChild(const std::function<int()>& Body) {
  std::fflush(nullptr);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    PinToTwoCores();
    _exit(Body());
  }
  TChildResult result;
  int status = 0;
  rusage usage{};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
    result.Seconds = ::Seconds(Clock::now() - start);
    result.PeakMB = std::max(usage.ru_maxrss, 0L) / 1024.0;
    result.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return result;
}

// The tool in a grandchild; its peak memory as wait4 reports it.
int RunTool(const QStringList& Args, const std::function<void(int Fd)>& Feed, double& PeakMB) {
  int fds[2] = {-1, -1};
  if (Feed && pipe(fds) != 0) return 2;
  std::vector<QByteArray> bytes;
  bytes.push_back("ffmpeg");
  for (const QString& a : QStringList{"-nostdin", "-v", "error", "-y"} + Args) bytes.push_back(a.toUtf8());
  if (Feed) {
    // "-nostdin" only stops the tool reading commands; the input "-" is still read.
    bytes.erase(bytes.begin() + 1);
  }
  std::vector<char*> argv;
  for (QByteArray& b : bytes) argv.push_back(b.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (Feed) {
      dup2(fds[0], 0);
      close(fds[0]);
      close(fds[1]);
    }
    execvp("ffmpeg", argv.data());
    _exit(127);
  }
  if (Feed) {
    close(fds[0]);
    Feed(fds[1]);
    close(fds[1]);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return 3;
  PeakMB = usage.ru_maxrss / 1024.0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 4;
}

// Runs one task of our encoder on this thread's process and waits for its end.
int RunOurs(const QString& Input, const QString& InputOptions, const QString& Output, const QString& Options) {
  TFFEncoder encoder;
  encoder.TriggerEventInMainThread = false;
  std::mutex lock;
  std::condition_variable ended;
  bool done = false, finished = false;
  encoder.OnTerminate = [&](TObject*, const TTerminateInfo& Info) {
    if (Info.TaskIndex != -1) return;
    std::lock_guard guard(lock);
    done = true;
    finished = Info.Finished;
    ended.notify_all();
  };
  const int32_t task = encoder.AddTask(Input, InputOptions);
  if (task < 0 || encoder.SetOutput(task, Output, [&] {
                    TOutputOptions out;
                    out.Options = Options;
                    return out;
                  }()) < 0) return 5;
  encoder.Start(1);
  std::unique_lock guard(lock);
  ended.wait(guard, [&] { return done; });
  return finished ? 0 : 6;
}

void Report(benchmark::State& State, const TChildResult& Ours, const TChildResult& Tool, double ToolPeak) {
  State.SetIterationTime(Ours.Seconds);
  State.counters["ours_s"] = Ours.Seconds;
  State.counters["tool_s"] = Tool.Seconds;
  State.counters["ratio"] = Ours.Seconds / std::max(Tool.Seconds, 1e-6);
  State.counters["ours_peak_MB"] = Ours.PeakMB;
  State.counters["tool_peak_MB"] = ToolPeak;
  State.counters["peak_ratio"] = Ours.PeakMB / std::max(ToolPeak, 1e-6);
}

void BM_EncodeFrameInput(benchmark::State& State) {
  const int frames = FrameCount();
  QTemporaryDir dir;
  const QString preset = dir.path() + QStringLiteral("/medium.ffpreset");
  {
    QFile f(preset);
    if (!f.open(QIODevice::WriteOnly)) {
      State.SkipWithError("no preset file");
      return;
    }
    f.write("preset=medium\ncrf=20\n");
  }
  const QString common = QStringLiteral("-c:v libx264 -threads 2 -pix_fmt yuv420p -fpre \"%1\"").arg(preset);
  for (auto _ : State) {
    const TChildResult ours = RunChild([&] {
      TFrameInputAdapter adapter;
      adapter.TriggerEventInMainThread = false;
      adapter.OnReadFrameCanvas = [&](TObject*, TBitmap32& Canvas, TInputFrameInfo& Info) -> int32_t {
        if (Info.FrameNumber >= frames) return FFReadEnd;
        DrawPattern(Canvas.Bits(), Info.FrameNumber);
        return 0;
      };
      return RunOurs(QString::number(adapter.Id()), QStringLiteral("-f frameinput -s 1920x1080 -r 30"),
                     dir.path() + QStringLiteral("/ours.mp4"), common);
    });
    TSharedNumber toolPeak;
    const TChildResult tool = RunChild([&] {
      std::vector<uint32_t> frame(static_cast<size_t>(kEncodeWidth) * kEncodeHeight);
      return RunTool(
          QStringList{"-f", "rawvideo", "-pix_fmt", "bgra", "-s", "1920x1080", "-r", "30", "-i", "-", "-c:v", "libx264",
                      "-threads", "2", "-pix_fmt", "yuv420p", "-preset", "medium", "-crf", "20",
                      dir.path() + QStringLiteral("/tool.mp4")},
          [&](int fd) {
            for (int k = 0; k < frames; ++k) {
              DrawPattern(frame.data(), k);
              const char* p = reinterpret_cast<const char*>(frame.data());
              size_t left = frame.size() * 4;
              while (left > 0) {
                const ssize_t w = write(fd, p, left);
                if (w <= 0) return;
                p += w;
                left -= static_cast<size_t>(w);
              }
            }
          },
          toolPeak.Value());
    });
    // The tool's peak is its own process (the frame generator beside it is not counted).
    if (!ours.Ok || !tool.Ok) {
      State.SkipWithError("an encode failed");
      return;
    }
    Report(State, ours, tool, toolPeak.Value());
  }
}

void BM_EncodeTranscode(benchmark::State& State) {
  const QString clip = MakeBenchFile(
      QStringLiteral("clip20s1080p.mp4"),
      {"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=20", "-c:v", "libx264", "-preset", "ultrafast", "-crf", "18"});
  if (clip.isEmpty()) {
    State.SkipWithError("no clip");
    return;
  }
  QTemporaryDir dir;
  for (auto _ : State) {
    const TChildResult ours = RunChild([&] {
      return RunOurs(clip, QString(), dir.path() + QStringLiteral("/ours.mp4"),
                     QStringLiteral("-vf \"scale=1280:720,hue=s=0\" -c:v libx264 -threads 2"));
    });
    TSharedNumber toolPeak;
    const TChildResult tool = RunChild([&] {
      return RunTool({"-i", clip, "-vf", "scale=1280:720,hue=s=0", "-c:v", "libx264", "-threads", "2",
                      dir.path() + QStringLiteral("/tool.mp4")},
                     nullptr, toolPeak.Value());
    });
    if (!ours.Ok || !tool.Ok) {
      State.SkipWithError("an encode failed");
      return;
    }
    Report(State, ours, tool, toolPeak.Value());
  }
}

}  // namespace

BENCHMARK(BM_EncodeFrameInput)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_EncodeTranscode)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
