// The speech client of the text-to-speech tool: the table of its six voices, the lookups between a
// voice's display name, its id at the speech service, its moods and its sample files, and one
// synthesis at a time, whose answer (the audio of an MP3 file) it keeps in FOutStream.
//
// With a speech server (FSynthURL, the setting "Speech" of "Hosts" + "voice_api.php") the text is
// posted to it as a multipart form; an answer counts only when the media layer opens it as a sound
// stream. Without one the program's own offline voice speaks it and nothing is sent.
//
// Threads: the owner fills the public fields on the user-interface thread, StartSynth runs on the
// owner's worker, and the owner reads FOutStream and FLastErrorSendCode only after StartSynth
// returned. Stop may be called from any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class THttpCancelToken;

struct TYaVoices {
  QString Gender;  // "female" or "male"
  QString NameYa;  // the voice id at the service
  QString NameApp;  // the display name; the key of every lookup
  QStringList Mood;
  QString Lang;  // "ru-RU"
  QStringList SoundFiles;  // one sample per mood, in the same order
};

class TVLMVoiceOnline {
public:
  // The error codes of FLastErrorSendCode.
  static constexpr int32_t ErrorConnection = 1004;  // no connection, time-out, HTTP error, answer too large
  static constexpr int32_t ErrorService = 1005;     // an answer that is no sound
  static constexpr int64_t MaxAnswerBytes = int64_t(32) << 20;
  static constexpr int32_t ReadTimeoutMs = 60000;

  TVLMVoiceOnline();
  ~TVLMVoiceOnline();
  TVLMVoiceOnline(const TVLMVoiceOnline&) = delete;
  TVLMVoiceOnline& operator=(const TVLMVoiceOnline&) = delete;

  std::vector<TYaVoices> YaVoices;
  QString FSynthKey;  // sent as "user_key", never logged or shown
  QString UserHash;   // sent as "user_hash"
  QByteArray FOutStream;  // the answer of the last synthesis
  int32_t FLastErrorSendCode = 0;
  QString FSynthText;
  double FSynthSpeed = 1.0;
  QString FSynthName;  // NameApp of the chosen voice
  QString FSynthMood;  // mood id
  QString FVlmAppId;   // sent as "user_app"
  // The request's address; empty: the offline voice speaks.
  QString FSynthURL;
  // The read time-out of a request (tests shorten it).
  int32_t FReadTimeoutMs = ReadTimeoutMs;

  // The first row's NameYa whose NameApp equals NameApp exactly; "" when none.
  QString GetNameByAppName(const QString& NameApp) const;
  // The row of NameApp, -1 when none.
  int32_t RowOfAppName(const QString& NameApp) const;
  // The sample of the first row named NameApp: for a non-empty mood the sample at that mood's place
  // ("" when the voice lacks it), for an empty one its first sample; "" without a row.
  QString GetSoundByNameAndMood(const QString& NameApp, const QString& MoodApp) const;
  // Appends the names of every row (of the rows of Gender) in table order; False for a null list.
  bool GetAppNames(QStringList* Data) const;
  bool GetAppNames(const QString& Gender, QStringList* Data) const;
  // Clears Data and fills it with the moods of the first row named NameApp; False for a null list.
  bool GetMoodByAppNames(const QString& NameApp, QStringList* Data) const;

  // One synthesis: True when FOutStream holds the sound. An unknown voice sends nothing.
  bool StartSynth();
  // Ends a running synthesis (the program's end): the request is cancelled, the offline voice stops.
  void Stop();

  // The multipart parts of a request, in the order the service takes them.
  struct TField {
    QByteArray Name;
    QByteArray Value;
  };
  std::vector<TField> RequestFields(const QString& Voice) const;
  // Whether Data opens as a sound stream in the media layer.
  static bool IsSoundData(const QByteArray& Data);

private:
  bool SynthOnline(const QString& Voice);
  bool SynthOffline();
  std::shared_ptr<THttpCancelToken> FCancel;
  std::atomic<bool> FStop{false};
};
