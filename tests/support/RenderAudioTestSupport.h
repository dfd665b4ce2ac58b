// Sound fixtures of the render's audio tests: tone files made at test time, a whole file decoded to
// 16-bit samples, and a Goertzel filter that tells how loud one frequency sounds in a window.
#pragma once

#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/media/FFDecoder.h"
#include "support/MediaFixtures.h"

// A sine of Frequency Hz (amplitude 0.5) for Seconds, at Rate and Channels, in a file named Name
// (its extension picks the container; ".wav" is 16-bit PCM).
inline QString RenderToneFile(const QString& Name, int Frequency, double Seconds, int Rate = 48000, int Channels = 2) {
  const QString Expr = QStringLiteral("0.5*sin(2*PI*%1*t)").arg(Frequency);
  QStringList Exprs;
  for (int c = 0; c < Channels; ++c) Exprs << Expr;
  return MakeMediaFile(Name, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("aevalsrc=%1:s=%2:d=%3").arg(Exprs.join(QLatin1Char('|'))).arg(Rate).arg(Seconds)});
}

// A file holding the constant Value (of full scale) on every channel.
inline QString RenderLevelFile(const QString& Name, double Value, double Seconds, int Rate = 48000, int Channels = 2) {
  QStringList Exprs;
  for (int c = 0; c < Channels; ++c) Exprs << QString::number(Value);
  return MakeMediaFile(Name, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("aevalsrc=%1:s=%2:d=%3").arg(Exprs.join(QLatin1Char('|'))).arg(Rate).arg(Seconds)});
}

// Every sample of the file's first audio stream at Rate and Channels; empty when it cannot be read.
inline std::vector<int16_t> RenderDecodeAll(const QString& File, int Rate = 48000, int Channels = 2) {
  std::vector<int16_t> Out;
  TFFDecoder D;
  D.SetDesireAudioChannels(Channels);
  D.SetDesireAudioSampleRate(Rate);
  D.SetDesireAudioSampleFormat(AV_SAMPLE_FMT_S16);
  if (!D.LoadFile(File)) return Out;
  std::vector<uint8_t> Block(65536);
  for (;;) {
    const int32_t n = D.ReadAudio(Block.data(), static_cast<int32_t>(Block.size()));
    if (n < 1) break;
    const size_t At = Out.size();
    Out.resize(At + size_t(n) / 2);
    std::memcpy(Out.data() + At, Block.data(), size_t(n / 2) * 2);
  }
  return Out;
}

// The amplitude (of full scale) of Frequency in channel Channel of the window [Start, Start + Length)
// seconds; 0 outside the samples.
inline double RenderToneLevel(const std::vector<int16_t>& S, int Channels, int Channel, double Start, double Length,
                              double Frequency, int Rate = 48000) {
  const auto First = static_cast<size_t>(Start * Rate);
  const auto Count = static_cast<size_t>(Length * Rate);
  if ((First + Count) * size_t(Channels) > S.size() || Count == 0) return 0;
  const double w = 2 * M_PI * Frequency / Rate;
  const double k = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < Count; ++i) {
    const double s0 = S[(First + i) * size_t(Channels) + size_t(Channel)] / 32768.0 + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double Power = s1 * s1 + s2 * s2 - k * s1 * s2;
  return 2 * std::sqrt(std::max(0.0, Power)) / double(Count);
}
