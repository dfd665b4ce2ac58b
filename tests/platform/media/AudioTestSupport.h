// Sound fixtures of the audio tests: a WAV whose frames carry their own index, written by the test.
#pragma once

#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

#include "support/TestSupport.h"

// A 16-bit PCM WAV of Frames frames at Rate: channel 0 holds frame n's index modulo 32768, channel 1
// the index divided by 32768 (further channels repeat channel 0). Written once per process and name.
inline QString IndexWav(const QString& Name, int32_t Rate, int32_t Channels, int64_t Frames) {
  static const QString dir = MakeTestDir(QStringLiteral("indexwav"));
  const QString path = dir + Name;
  if (QFile::exists(path)) return path;
  std::vector<int16_t> samples(size_t(Frames) * size_t(Channels));
  for (int64_t n = 0; n < Frames; ++n)
    for (int32_t c = 0; c < Channels; ++c)
      samples[size_t(n) * size_t(Channels) + size_t(c)] = static_cast<int16_t>(c == 1 ? n / 32768 : n % 32768);
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  QByteArray wav;
  auto u32 = [&](uint32_t v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
  wav.append("RIFF");
  u32(36 + dataBytes);
  wav.append("WAVEfmt ");
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(Channels));
  u32(static_cast<uint32_t>(Rate));
  u32(static_cast<uint32_t>(Rate * Channels * 2));
  u16(static_cast<uint16_t>(Channels * 2));
  u16(16);
  wav.append("data");
  u32(dataBytes);
  wav.append(reinterpret_cast<const char*>(samples.data()), qsizetype(dataBytes));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(wav) != wav.size()) return QString();
  return path;
}

// The index a frame of IndexWav carries.
inline int64_t FrameIndexOf(const int16_t* Frame) { return int64_t(Frame[1]) * 32768 + Frame[0]; }
