// The program's own voice: Russian speech made on this machine by Debian's eSpeak NG library, for
// the text-to-speech tool when no speech server is set. Each of the tool's six voices is a variant
// of the Russian voice (female for voices 0 to 2, male for 3 to 5); the mood changes pitch and its
// range ("good" higher and livelier, "evil" lower and flatter); the speed factor scales the rate of
// 175 words a minute, held to the library's range. Markup and phoneme input are off: the text is
// spoken as it stands, "<speak>" and "[[...]]" included.
//
// The samples (16-bit, mono) are encoded to MP3 by the program's encoder through a wave input.
// A fresh process speaks the same sequence of inputs into the same bytes (the library carries the
// phase of its pitch from one synthesis to the next, so a second synthesis of a text in the same
// process differs slightly). The library keeps global state, so one synthesis runs at a time in the
// process (a lock inside waits for the one before); a stop flag, polled between the library's
// blocks and the encoder's reads, ends a synthesis early (the program's end), which then fails.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <vector>

struct TOfflineVoiceParams {
  QString Text;
  int32_t Voice = 0;    // 0 .. 5; outside, the nearest
  QString Mood;         // "neutral", "good" or "evil"; anything else speaks as "neutral"
  double Speed = 1.0;   // factor of the normal rate
};

// The MP3 the offline voice writes: mono at the library's rate, this bit rate.
inline constexpr int32_t OfflineVoiceBitRate = 64000;

// The library's words a minute for a speed factor: 175 x Speed, rounded, held to 80 .. 450.
int32_t OfflineVoiceRate(double Speed);

// Speaks Params into Samples (16-bit mono) at SampleRate. False with Error when the library or its
// data is missing, the text is blank, or Stop was set meanwhile.
bool OfflineVoiceSamples(const TOfflineVoiceParams& Params, std::vector<int16_t>& Samples, int32_t& SampleRate,
                         QString& Error, const std::atomic<bool>* Stop = nullptr);

// Encodes mono 16-bit Samples at SampleRate into the MP3 file FileName (OfflineVoiceBitRate). The
// file appears only when the encoding ended well; False with Error otherwise (also when Stop was set).
bool EncodeSpeechMp3(const std::vector<int16_t>& Samples, int32_t SampleRate, const QString& FileName, QString& Error,
                     const std::atomic<bool>* Stop = nullptr);

// Both steps: Params spoken into the MP3 file FileName.
bool OfflineVoiceToMp3(const TOfflineVoiceParams& Params, const QString& FileName, QString& Error,
                       const std::atomic<bool>* Stop = nullptr);
