// What the media benchmarks share: clips made by the ffmpeg tool once per run, a bare libavcodec
// loop to compare with, and timing helpers.
#pragma once

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QImage>
#include <sched.h>
#include <sys/resource.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "platform/media/FFmpegUtils.h"

using Clock = std::chrono::steady_clock;

// Runs the two timed runs of one iteration, the one that went first last time going second now:
// taking turns evens out what the first run of an iteration pays. AFirst flips.
template <typename A, typename B>
void TakeTurns(bool& AFirst, A&& RunA, B&& RunB) {
  if (AFirst) {
    RunA();
    RunB();
  } else {
    RunB();
    RunA();
  }
  AFirst = !AFirst;
}

// Makes Name with the ffmpeg tool (Args: inputs and output options) in a folder of this run, once.
// Empty when the tool fails. TM_BENCH_MEDIA names a folder that keeps the media for later runs
// instead (a file found there is taken as it is).
inline QString MakeBenchFile(const QString& Name, const QStringList& Args) {
  static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tessaromedia-bench-XXXXXX"));
  static const QString folder = [] {
    const QString Kept = qEnvironmentVariable("TM_BENCH_MEDIA");
    return !Kept.isEmpty() && QDir().mkpath(Kept) ? Kept : dir.path();
  }();
  const QString path = folder + QLatin1Char('/') + Name;
  if (QFile::exists(path)) return path;
  QProcess p;
  p.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + Args + QStringList{path});
  if (!p.waitForFinished(600000) || p.exitCode() != 0) return QString();
  return path;
}

// Name made once: a 2-s H.264 video of Size ("640x360") at 25 frames a second with an AAC tone.
inline QString MakeBenchVideoWithTone(const QString& Name, const QString& Size) {
  return MakeBenchFile(Name, {"-f", "lavfi", "-i", QStringLiteral("testsrc2=s=%1:r=25:d=2").arg(Size), "-f", "lavfi",
                              "-i", "sine=f=440:d=2", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
                              "-c:a", "aac", "-shortest"});
}

// A DVD folder made once (the folder holding VIDEO_TS) with one PAL 16:9 title of Seconds seconds of
// low detail (testsrc2) and an AC-3 tone, authored by the dvdauthor tool; empty when a tool fails.
inline QString MakeBenchDVD(const QString& Name, int Seconds) {
  const QString Stream = MakeBenchFile(Name + QStringLiteral(".mpg"),
                                       {"-f", "lavfi", "-i", QStringLiteral("testsrc2=s=720x576:r=25:d=%1").arg(Seconds),
                                        "-f", "lavfi", "-i", QStringLiteral("sine=f=440:d=%1:sample_rate=48000").arg(Seconds),
                                        "-target", "pal-dvd", "-aspect", "16:9", "-ac", "2", "-c:a", "ac3"});
  if (Stream.isEmpty()) return QString();
  const QString Folder = QFileInfo(Stream).path() + QLatin1Char('/') + Name + QLatin1Char('/');
  if (QFile::exists(Folder + QStringLiteral("VIDEO_TS/VIDEO_TS.IFO"))) return Folder;
  QFile Xml(Folder.chopped(1) + QStringLiteral(".xml"));
  if (!Xml.open(QIODevice::WriteOnly)) return QString();
  Xml.write(QStringLiteral("<dvdauthor><vmgm><menus><video format=\"pal\"/></menus></vmgm><titleset><titles>"
                           "<video format=\"pal\" aspect=\"16:9\"/><pgc><vob file=\"%1\"/></pgc></titles>"
                           "</titleset></dvdauthor>")
                .arg(Stream)
                .toUtf8());
  Xml.close();
  QProcess P;
  P.start(QStringLiteral("dvdauthor"), {QStringLiteral("-o"), Folder, QStringLiteral("-x"), Xml.fileName()});
  if (!P.waitForFinished(600000) || P.exitCode() != 0) return QString();
  return Folder;
}

// A copy of Source beside it under a name of its own ("name-Index.ext"), made once; empty when it
// cannot be made.
inline QString BenchFileCopy(const QString& Source, int Index) {
  const qsizetype Dot = Source.lastIndexOf(QLatin1Char('.'));
  const QString Copy = Source.left(Dot) + QStringLiteral("-%1").arg(Index) + Source.mid(Dot);
  if (!QFile::exists(Copy) && !QFile::copy(Source, Copy)) return QString();
  return Copy;
}

inline double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The CPU time this process has used, seconds.
inline double ProcessCpuSeconds() {
  rusage U{};
  getrusage(RUSAGE_SELF, &U);
  return double(U.ru_utime.tv_sec + U.ru_stime.tv_sec) + double(U.ru_utime.tv_usec + U.ru_stime.tv_usec) / 1e6;
}

// The process's resident high-water mark (VmHWM), bytes.
inline int64_t ProcessPeakResident() {
  QFile F(QStringLiteral("/proc/self/status"));
  if (!F.open(QIODevice::ReadOnly)) return -1;
  const QRegularExpressionMatch M =
      QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+) kB")).match(QString::fromLatin1(F.readAll()));
  return M.hasMatch() ? M.captured(1).toLongLong() * 1024 : -1;
}

// The bare sound loop: demux, decode, convert to interleaved stereo of Format at Rate, nothing else.
// The seconds it took.
inline double BareAudioDecode(const QString& File, AVSampleFormat Format, int Rate) {
  const auto start = Clock::now();
  TFFFormatContextPtr format;
  QString error;
  if (!FFOpenInputFile(File, QString(), format, error)) return 0;
  const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  TFFCodecContextPtr codec;
  if (index < 0 || !FFOpenStreamDecoder(format.get(), index, 1, codec, error)) return 0;
  TFFPacketPtr packet = FFAllocPacket();
  TFFFramePtr frame = FFAllocFrame();
  SwrContext* swr = nullptr;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  std::vector<uint8_t> out;
  const int bytes = av_get_bytes_per_sample(Format) * 2;
  int64_t samples = 0;
  auto drain = [&] {
    while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
      if (!swr) {
        swr_alloc_set_opts2(&swr, &stereo, Format, Rate, &frame->ch_layout, static_cast<AVSampleFormat>(frame->format),
                            frame->sample_rate, 0, nullptr);
        swr_init(swr);
      }
      const int cap = swr_get_out_samples(swr, frame->nb_samples) + 32;
      out.resize(size_t(cap) * size_t(bytes));
      uint8_t* o[1] = {out.data()};
      samples += swr_convert(swr, o, cap, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
      av_frame_unref(frame.get());
    }
  };
  while (av_read_frame(format.get(), packet.get()) >= 0) {
    if (packet->stream_index == index) avcodec_send_packet(codec.get(), packet.get());
    av_packet_unref(packet.get());
    drain();
  }
  avcodec_send_packet(codec.get(), nullptr);
  drain();
  swr_free(&swr);
  benchmark::DoNotOptimize(samples);
  return Seconds(Clock::now() - start);
}

inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
  return v[i];
}

// Median and p95 of seek times in ms, ours against the bare loop's, and their ratios.
inline void ReportSeekTimes(benchmark::State& State, const std::vector<double>& Ours, const std::vector<double>& Bare) {
  State.counters["median_ms"] = Percentile(Ours, 0.5);
  State.counters["p95_ms"] = Percentile(Ours, 0.95);
  State.counters["bare_median_ms"] = Percentile(Bare, 0.5);
  State.counters["bare_p95_ms"] = Percentile(Bare, 0.95);
  State.counters["median_ratio"] = Percentile(Ours, 0.5) / std::max(Percentile(Bare, 0.5), 1e-6);
  State.counters["p95_ratio"] = Percentile(Ours, 0.95) / std::max(Percentile(Bare, 0.95), 1e-6);
}

// The bare loop: demux, decode the video stream and optionally convert to BGRA, nothing else.
class TBareDecoder {
public:
  TBareDecoder(const QString& file, int threads) {
    FFInitialize();
    avformat_open_input(&FFormat, QFile::encodeName(file).constData(), nullptr, nullptr);
    avformat_find_stream_info(FFormat, nullptr);
    FStream = av_find_best_stream(FFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVStream* st = FFormat->streams[FStream];
    FCodec = avcodec_alloc_context3(avcodec_find_decoder(st->codecpar->codec_id));
    avcodec_parameters_to_context(FCodec, st->codecpar);
    FCodec->pkt_timebase = st->time_base;
    FCodec->thread_count = threads;
    avcodec_open2(FCodec, avcodec_find_decoder(st->codecpar->codec_id), nullptr);
    FPacket = av_packet_alloc();
    FFrame = av_frame_alloc();
  }
  ~TBareDecoder() {
    sws_freeContext(FSws);
    av_frame_free(&FFrame);
    av_packet_free(&FPacket);
    avcodec_free_context(&FCodec);
    avformat_close_input(&FFormat);
  }

  // The next frame, or false at the end.
  bool Next() {
    for (;;) {
      const int r = avcodec_receive_frame(FCodec, FFrame);
      if (r == 0) return true;
      if (r != AVERROR(EAGAIN)) return false;
      if (av_read_frame(FFormat, FPacket) < 0) {
        avcodec_send_packet(FCodec, nullptr);
        continue;
      }
      if (FPacket->stream_index == FStream) avcodec_send_packet(FCodec, FPacket);
      av_packet_unref(FPacket);
    }
  }

  void Convert() {
    FSws =
        sws_getCachedContext(FSws, FFrame->width, FFrame->height, static_cast<AVPixelFormat>(FFrame->format),
                             FFrame->width, FFrame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (FImage.width() != FFrame->width || FImage.height() != FFrame->height)
      FImage = QImage(FFrame->width, FFrame->height, QImage::Format_RGB32);
    uint8_t* dst[4] = {FImage.bits(), nullptr, nullptr, nullptr};
    const int stride[4] = {static_cast<int>(FImage.bytesPerLine()), 0, 0, 0};
    sws_scale(FSws, FFrame->data, FFrame->linesize, 0, FFrame->height, dst, stride);
  }

  // Seeks to the key frame before `us` and decodes to the first frame at or after it.
  void SeekTo(int64_t us) {
    const AVStream* st = FFormat->streams[FStream];
    av_seek_frame(FFormat, FStream, av_rescale_q(us, AVRational{1, 1000000}, st->time_base), AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(FCodec);
    while (Next()) {
      if (av_rescale_q(FFrame->best_effort_timestamp, st->time_base, AVRational{1, 1000000}) >= us) break;
    }
    Convert();
  }

private:
  AVFormatContext* FFormat = nullptr;
  AVCodecContext* FCodec = nullptr;
  AVPacket* FPacket = nullptr;
  AVFrame* FFrame = nullptr;
  SwsContext* FSws = nullptr;
  int FStream = -1;
  QImage FImage;
};

// Seek targets in microseconds within a 10 s clip: 50 random ones from the seed, then the last frame
// (25 fps) of every GOP of `GopUs`.
inline std::vector<int64_t> SeekTargets(unsigned Seed, int64_t GopUs) {
  std::vector<int64_t> targets;
  std::mt19937 random(Seed);
  std::uniform_int_distribution<int64_t> pick(0, 9960000);
  for (int i = 0; i < 50; ++i) targets.push_back(pick(random));
  for (int64_t gop = GopUs; gop <= 10000000; gop += GopUs) targets.push_back(gop - 40000);
  return targets;
}

// Times `OurSeek`(target) and the bare loop's seek to each target, appending milliseconds to Ours and
// Bare; answers the seconds our seeks took together.
template <class TOurSeek>
double TimeSeeks(const std::vector<int64_t>& Targets, TOurSeek&& OurSeek, TBareDecoder& Reference,
                 std::vector<double>& Ours, std::vector<double>& Bare) {
  double total = 0;
  for (int64_t t : Targets) {
    const auto t0 = Clock::now();
    OurSeek(t);
    const auto t1 = Clock::now();
    Reference.SeekTo(t);
    const auto t2 = Clock::now();
    Ours.push_back(Seconds(t1 - t0) * 1000);
    Bare.push_back(Seconds(t2 - t1) * 1000);
    total += Seconds(t1 - t0);
  }
  return total;
}

// The media benches' clip: 10 s of 1080p25 H.264 (GOP 25) with AAC sound.
inline QString PlayerClip() {
  return MakeBenchFile(QStringLiteral("player.mp4"),
                       {"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=10", "-f", "lavfi", "-i",
                        "sine=f=440:d=10", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g",
                        "25", "-keyint_min", "25", "-sc_threshold", "0", "-c:a", "aac", "-shortest"});
}

// Two cores (or Count) and no sound card for every thread started while it lives; the benchmarks
// after it get the cores back.
class TTwoCores {
public:
  explicit TTwoCores(int Count = 2) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    FSaved = sched_getaffinity(0, sizeof FOld, &FOld) == 0;
    // The first two of the cores this process may use (taskset -c 4,5 runs it on 4 and 5; one
    // allowed core stays one core).
    cpu_set_t set;
    CPU_ZERO(&set);
    int chosen = 0;
    if (FSaved)
      for (int i = 0; i < CPU_SETSIZE && chosen < Count; ++i)
        if (CPU_ISSET(i, &FOld)) {
          CPU_SET(i, &set);
          ++chosen;
        }
    if (chosen == 0)
      for (int i = 0; i < std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, Count); ++i)
        CPU_SET(i, &set);
    sched_setaffinity(0, sizeof set, &set);
  }
  ~TTwoCores() {
    if (FSaved) sched_setaffinity(0, sizeof FOld, &FOld);
  }

private:
  cpu_set_t FOld;
  bool FSaved = false;
};
