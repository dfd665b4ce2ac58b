// HardwareProbe: which hardware video codecs of the graphics adapters this machine may use. The probe
// runs once per run, while the main window is made: it reads the adapters' makers and makes a short
// trial encode and decode of the shipped HEVC sample with each maker's FFmpeg codecs. Its results give
// the options dialog's acceleration boxes and the defaults of the GPU options.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <functional>

// The six results, False until the probe has run.
enum TGPUProbeIndex {
  gpuNvidiaDecode = 0,  // "hevc_cuvid"
  gpuNvidiaEncode = 1,  // "h264_nvenc"
  gpuIntelDecode = 2,   // "hevc_qsv"
  gpuIntelEncode = 3,   // "h264_qsv"
  gpuAmdDecode = 4,     // never set
  gpuAmdEncode = 5      // "h264_amf"
};
extern std::array<std::atomic<bool>, 6> GPUProbeResults;

// Whether a maker's decoding or encoding works (Maker 0 NVIDIA, 1 Intel, 2 AMD).
bool GPUVendorWorks(int32_t Maker);
// Why a maker's acceleration cannot be used, as the last probe found it (not probed yet, no sample to
// try with, no adapter of that maker, or its trials failed); empty when it works.
QString GPUVendorUnavailableReason(int32_t Maker);

// What the probe asks of the machine; each member empty means the machine's own.
struct THardwareProbeEnv {
  // The adapters' descriptions.
  std::function<QStringList()> Adapters;
  // A trial encode of Sample with the output Options: True when it ended without error.
  std::function<bool(const QString& Sample, const QString& Options)> TrialEncode;
  // A trial decode of Sample's video with the decoder named Decoder: True when it gave a picture.
  std::function<bool(const QString& Sample, const QString& Decoder)> TrialDecode;
  // The sample; empty: the program's "Resources/Vlm Software.265".
  QString Sample;
};

// Fills GPUProbeResults. A missing sample leaves every result False; a trial runs only for a maker
// whose adapter was found.
void ProbeHardwareEncoders(const THardwareProbeEnv& Env = {});

// The trial encode's output options of a codec ("h264_qsv" ...): 0.1 s at 256x144, 100 kbit/s,
// 3 frames a second, no sound, yuv420p.
QString HardwareTrialOptions(const QString& Codec);

// The descriptions of the display adapters under Root (a drm class folder: "card0/device/vendor" ...):
// a PCI maker id 0x10de reads "NVIDIA", 0x8086 "Intel", 0x1002 "AMD Radeon"; other makers their id.
// Connector entries ("card0-HDMI-A-1") are skipped.
QStringList SystemDisplayAdapters(const QString& Root = QStringLiteral("/sys/class/drm"));

// The machine's trial encode: the encoder on a worker, its output in the process's private temporary
// folder (removed afterwards), failed when it has not ended after TimeoutMs.
bool HardwareTrialEncode(const QString& Sample, const QString& Options, int32_t TimeoutMs = 10000);
// The machine's trial decode of the first video stream.
bool HardwareTrialDecode(const QString& Sample, const QString& Decoder);
