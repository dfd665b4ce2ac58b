/*
 * Finds out which FFmpeg hardware codecs work on this machine by trying them, and keeps the
 * answers in process-wide atomics. ProbeHardwareEncoders clears the results, notes which makers
 * have an adapter, then runs one trial per codec through HardwareTrialEncode and
 * HardwareTrialDecode or the callbacks given in Env. GPUVendorWorks and GPUVendorUnavailableReason
 * only read what the last probe stored, so until one has run no maker counts as working.
 */
#include "engine/media/HardwareProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "foundation/TempManager.h"
#include "platform/media/FFDecoder.h"
#include "platform/media/FFEncoder.h"

// Two slots per maker, decode at Maker * 2 and encode at Maker * 2 + 1, so Intel (1) has slots 2
// and 3. GPUVendorWorks computes the index this way, so TGPUProbeIndex must keep the order.
std::array<std::atomic<bool>, 6> GPUProbeResults{};

namespace {

// What the last probe could do, and the makers whose adapters it found.
enum TProbeRun : int32_t { prNotRun, prNoSample, prRan };
std::atomic<int32_t> gProbeRun{prNotRun};
std::array<std::atomic<bool>, 3> gAdapterFound{};

}  // namespace

bool GPUVendorWorks(int32_t Maker) {
  if (Maker < 0 || Maker > 2) return false;
  return GPUProbeResults[size_t(Maker * 2)] || GPUProbeResults[size_t(Maker * 2 + 1)];
}

QString GPUVendorUnavailableReason(int32_t Maker) {
  if (GPUVendorWorks(Maker)) return QString();
  if (Maker < 0 || Maker > 2) return QStringLiteral("Аппаратное ускорение недоступно");
  const QString Name = Maker == 0 ? QStringLiteral("NVIDIA") : Maker == 1 ? QStringLiteral("Intel") : QStringLiteral("AMD");
  // The run state is tested before gAdapterFound: until a probe has run the adapter flags are
  // false as well, and the answer would be that the card was not found.
  switch (gProbeRun.load()) {
    case prNotRun:
      return QStringLiteral("Аппаратное ускорение %1 ещё не проверено на этом компьютере").arg(Name);
    case prNoSample:
      return QStringLiteral("Аппаратное ускорение %1 не удалось проверить: нет образца видео для проверки").arg(Name);
    default:
      break;
  }
  if (!gAdapterFound[size_t(Maker)]) return QStringLiteral("Видеокарта %1 на этом компьютере не найдена").arg(Name);
  return QStringLiteral("Видеокарта %1 найдена, но аппаратное кодирование и декодирование видео на ней не работает")
      .arg(Name);
}

QString HardwareTrialOptions(const QString& Codec) {
  return QStringLiteral(" -c:v ") + Codec +
         QStringLiteral(" -t 00:00:00.100 -s 256x144 -b:v 100K -r 3 -an -pix_fmt yuv420p");
}

QStringList SystemDisplayAdapters(const QString& Root) {
  QStringList Result;
  const QDir Dir(Root);
  for (const QString& Card : Dir.entryList({QStringLiteral("card*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    if (Card.contains(QLatin1Char('-'))) continue;
    QFile Vendor(Dir.filePath(Card + QStringLiteral("/device/vendor")));
    if (!Vendor.open(QIODevice::ReadOnly)) continue;
    // The trim drops the line end that follows the id, which would otherwise defeat the
    // comparisons below.
    const QString Id = QString::fromLatin1(Vendor.read(32)).trimmed().toLower();
    if (Id == QLatin1String("0x10de"))
      Result << QStringLiteral("NVIDIA");
    else if (Id == QLatin1String("0x8086"))
      Result << QStringLiteral("Intel");
    else if (Id == QLatin1String("0x1002"))
      Result << QStringLiteral("AMD Radeon");
    else if (!Id.isEmpty())
      Result << Id;
  }
  return Result;
}

bool HardwareTrialEncode(const QString& Sample, const QString& Options, int32_t TimeoutMs) {
  const QString Folder = TempManager ? TempManager->TempPath() : QDir::tempPath() + QLatin1Char('/');
  QString Guid = NewGuidString();
  Guid.remove(QLatin1Char('{')).remove(QLatin1Char('}')).replace(QLatin1Char('-'), QLatin1Char('_'));
  const QString Output = QDir(Folder).filePath(Guid + QStringLiteral(".mp4"));
  bool Ok = false;
  {
    TFFEncoder Encoder;
    // The caller may be the main thread itself, blocked in wait_for below, so the handler must not
    // depend on that thread.
    Encoder.TriggerEventInMainThread = false;
    std::mutex Lock;
    std::condition_variable Wake;
    bool Ended = false, Failed = false;
    // A TaskIndex of 0 or more reports one task, a negative one the whole run. Only the latter
    // sets Ended, and Failed is never reset, so a task's earlier failure still counts when the run
    // ends.
    Encoder.OnTerminate = [&](TObject*, const TTerminateInfo& Info) {
      std::lock_guard<std::mutex> G(Lock);
      if (Info.Exception || (Info.TaskIndex >= 0 && !Info.Finished)) Failed = true;
      if (Info.TaskIndex < 0) {
        if (!Info.Finished) Failed = true;
        Ended = true;
        Wake.notify_all();
      }
    };
    try {
      const int32_t Task = Encoder.AddTask(Sample);
      TOutputOptions Out;
      Out.Options = Options;
      if (Task >= 0 && Encoder.SetOutput(Task, Output, Out) >= 0) {
        Encoder.Start(1);
        std::unique_lock<std::mutex> G(Lock);
        // The predicate also covers a run that ended before the wait began. A timeout leaves
        // InTime false and so counts as a failure.
        const bool InTime = Wake.wait_for(G, std::chrono::milliseconds(TimeoutMs), [&] { return Ended; });
        Ok = InTime && !Failed;
      }
    } catch (...) {
      Ok = false;
    }
    // Reached after a timeout or an exception too. The handler uses Lock, Wake and the flags by
    // reference, and these are destroyed before Encoder because they are declared after it, so the
    // encoder has to be stopped inside this scope.
    try {
      Encoder.Stop(true);
      Encoder.ClearTasks();
    } catch (...) {
      Ok = false;
    }
  }
  // Done after the inner scope, when Encoder is already destroyed, and for failed trials too,
  // which may leave a partial file.
  if (QFileInfo::exists(Output)) QFile::remove(Output);
  return Ok;
}

// An exception from the decoder is not caught here; ProbeHardwareEncoders counts it as a failed
// trial.
bool HardwareTrialDecode(const QString& Sample, const QString& Decoder) {
  TFFDecoder D;
  if (!D.LoadFile(Sample)) return false;
  const bool Ok = D.TestGPUVideoDecoder(-1, Decoder) >= 0;
  D.CloseFile();
  return Ok;
}

void ProbeHardwareEncoders(const THardwareProbeEnv& Env) {
  // Cleared first, so that the early return for a missing sample leaves no results of a previous
  // probe.
  for (auto& R : GPUProbeResults) R = false;
  const QStringList Adapters = Env.Adapters ? Env.Adapters() : SystemDisplayAdapters();
  bool Nvidia = false, Intel = false, Amd = false;
  for (const QString& A : Adapters) {
    const QString L = A.toLower();
    if (L.contains(QLatin1String("nvidia"))) Nvidia = true;
    if (L.contains(QLatin1String("amd radeon"))) Amd = true;
    if (L.contains(QLatin1String("intel"))) Intel = true;
  }
  gAdapterFound[0] = Nvidia;
  gAdapterFound[1] = Intel;
  gAdapterFound[2] = Amd;
  const QString Sample = Env.Sample.isEmpty() ? AppPath + QStringLiteral("Resources/Vlm Software.265") : Env.Sample;
  if (!QFileInfo(Sample).isFile()) {
    gProbeRun = prNoSample;
    return;
  }
  gProbeRun = prRan;
  // The lambda supplies the default TimeoutMs: a std::function of two arguments cannot hold the
  // three-parameter HardwareTrialEncode directly, whereas HardwareTrialDecode below fits as it is.
  const auto Encode = Env.TrialEncode ? Env.TrialEncode
                                      : std::function<bool(const QString&, const QString&)>(
                                            [](const QString& S, const QString& O) { return HardwareTrialEncode(S, O); });
  const auto Decode = Env.TrialDecode ? Env.TrialDecode : std::function<bool(const QString&, const QString&)>(HardwareTrialDecode);
  struct TTrial {
    bool Adapter;
    const char* Codec;
    TGPUProbeIndex Index;
  };
  // A trial for a maker without an adapter would only tell what the libraries were built with.
  for (const TTrial& T : {TTrial{Intel, "h264_qsv", gpuIntelEncode}, TTrial{Nvidia, "h264_nvenc", gpuNvidiaEncode},
                          TTrial{Amd, "h264_amf", gpuAmdEncode}}) {
    if (!T.Adapter) continue;
    bool Ok = false;
    try {
      Ok = Encode(Sample, HardwareTrialOptions(QString::fromLatin1(T.Codec)));
    } catch (...) {
      Ok = false;
    }
    GPUProbeResults[T.Index] = Ok;
    if (AppLog) AppLog->LogI(QStringLiteral("GPU trial %1: %2").arg(QLatin1String(T.Codec)).arg(Ok ? 1 : 0));
  }
  // AMD has no decode trial, so gpuAmdDecode stays false and GPUVendorWorks(2) depends on the
  // h264_amf encode alone.
  for (const TTrial& T : {TTrial{Nvidia, "hevc_cuvid", gpuNvidiaDecode}, TTrial{Intel, "hevc_qsv", gpuIntelDecode}}) {
    if (!T.Adapter) continue;
    bool Ok = false;
    try {
      Ok = Decode(Sample, QString::fromLatin1(T.Codec));
    } catch (...) {
      Ok = false;
    }
    GPUProbeResults[T.Index] = Ok;
  }
}
