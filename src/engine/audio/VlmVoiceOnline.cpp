/*
 * Turns text into MP3 bytes through a speech server or, when no server address is set, through the
 * offline voice. The constructor fills the voice table; StartSynth looks the chosen display name
 * up in it, picks the path and leaves the sound in FOutStream. Both paths use temporary files: a
 * server answer is written to one to test that it decodes, and the offline voice speaks into one
 * that is read back. Stop raises a flag and cancels a token that nothing here resets, so an object
 * once stopped sends no further request.
 */
#include "engine/audio/VlmVoiceOnline.h"

#include <QDir>
#include <QFile>

#include "foundation/TempManager.h"
#include "foundation/Utils.h"
#include "platform/base/Conversions.h"
#include "platform/media/FFDecoder.h"
#include "platform/media/OfflineVoice.h"
#include "platform/net/HttpClient.h"

namespace {

// A file for one answer or one offline synthesis in the program's temporary folder, named apart on
// the worker that asks (the temporary-file registry is the user-interface thread's).
QString WorkFile() {
  const QString Folder = TempManager && !TempManager->TempPath().isEmpty() ? TempManager->TempPath() : QDir::tempPath();
  QString Guid = NewGuidString();
  Guid.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
  return QDir(Folder).filePath(QStringLiteral("speech-") + Guid + QStringLiteral(".mp3"));
}

}  // namespace

// The order of the rows matters: SynthOffline passes a row's number as the offline voice, so a
// moved or inserted row changes which voice is asked for. Within a row, moods and samples pair up
// by position.
TVLMVoiceOnline::TVLMVoiceOnline() : FCancel(std::make_shared<THttpCancelToken>()) {
  FLastErrorSendCode = 0;
  UserHash = GetSystemVolumeSerial();
  YaVoices.clear();
  auto Add = [this](const char* NameApp, const char* NameYa, const char* Gender, QStringList Moods, QStringList Sounds) {
    TYaVoices V;
    V.Gender = QLatin1String(Gender);
    V.NameYa = QLatin1String(NameYa);
    V.NameApp = QString::fromUtf8(NameApp);
    V.Mood = std::move(Moods);
    V.Lang = QStringLiteral("ru-RU");
    V.SoundFiles = std::move(Sounds);
    YaVoices.push_back(std::move(V));
  };
  Add("Молодая девушка", "alena", "female", {QStringLiteral("neutral"), QStringLiteral("good")},
      {QStringLiteral("alena-neutral.mp3"), QStringLiteral("alena-good.mp3")});
  Add("Диктор новостей", "jane", "female", {QStringLiteral("neutral"), QStringLiteral("good"), QStringLiteral("evil")},
      {QStringLiteral("jane - neutral.mp3"), QStringLiteral("jane - good.mp3"), QStringLiteral("jane - evil.mp3")});
  Add("Женский голос", "omazh", "female", {QStringLiteral("neutral")}, {QStringLiteral("omazh.mp3")});
  Add("Молодой мужчина", "zahar", "male", {QStringLiteral("neutral"), QStringLiteral("good")},
      {QStringLiteral("zahar - neutral.mp3"), QStringLiteral("zahar - good.mp3")});
  Add("Радиоведущий", "filipp", "male", {QStringLiteral("neutral")}, {QStringLiteral("filipp.mp3")});
  Add("Мужской голос", "ermil", "male", {QStringLiteral("neutral"), QStringLiteral("good")},
      {QStringLiteral("ermil - neutral.mp3"), QStringLiteral("ermil - good.mp3")});
}

TVLMVoiceOnline::~TVLMVoiceOnline() = default;

int32_t TVLMVoiceOnline::RowOfAppName(const QString& NameApp) const {
  for (size_t i = 0; i < YaVoices.size(); ++i)
    if (YaVoices[i].NameApp == NameApp) return int32_t(i);
  return -1;
}

QString TVLMVoiceOnline::GetNameByAppName(const QString& NameApp) const {
  const int32_t Row = RowOfAppName(NameApp);
  return Row < 0 ? QString() : YaVoices[size_t(Row)].NameYa;
}

QString TVLMVoiceOnline::GetSoundByNameAndMood(const QString& NameApp, const QString& MoodApp) const {
  const int32_t Row = RowOfAppName(NameApp);
  if (Row < 0) return QString();
  const TYaVoices& V = YaVoices[size_t(Row)];
  if (MoodApp.isEmpty()) return V.SoundFiles.isEmpty() ? QString() : V.SoundFiles.first();
  // The mood's place picks the sample: "evil" is at 2 for jane and gives "jane - evil.mp3", while
  // omazh has no "good", so indexOf gives -1 and the result is empty. The size test covers a row
  // with fewer samples than moods.
  const qsizetype i = V.Mood.indexOf(MoodApp);
  return i >= 0 && i < V.SoundFiles.size() ? V.SoundFiles[i] : QString();
}

bool TVLMVoiceOnline::GetAppNames(QStringList* Data) const {
  if (!Data) return false;
  for (const TYaVoices& V : YaVoices) Data->append(V.NameApp);
  return true;
}

// Adds to what Data already holds, unlike GetMoodByAppNames, so a caller reusing a list must clear
// it first.
bool TVLMVoiceOnline::GetAppNames(const QString& Gender, QStringList* Data) const {
  if (!Data) return false;
  for (const TYaVoices& V : YaVoices)
    if (V.Gender == Gender) Data->append(V.NameApp);
  return true;
}

bool TVLMVoiceOnline::GetMoodByAppNames(const QString& NameApp, QStringList* Data) const {
  if (!Data) return false;
  Data->clear();
  const int32_t Row = RowOfAppName(NameApp);
  if (Row >= 0) *Data = YaVoices[size_t(Row)].Mood;
  return true;
}

std::vector<TVLMVoiceOnline::TField> TVLMVoiceOnline::RequestFields(const QString& Voice) const {
  return {{"action", "2"},
          {"user_hash", UserHash.toUtf8()},
          {"user_key", FSynthKey.toUtf8()},
          {"user_app", FVlmAppId.toUtf8()},
          {"lang", "ru-RU"},
          {"voice", Voice.toUtf8()},
          {"speed", FloatToStr(FSynthSpeed).toUtf8()},
          {"emotion", FSynthMood.toUtf8()},
          {"text", FSynthText.toUtf8()}};
}

// The decoder opens a file by name, so the bytes go to disk first and the file is closed before it
// is loaded. A short write counts as no sound.
bool TVLMVoiceOnline::IsSoundData(const QByteArray& Data) {
  if (Data.isEmpty()) return false;
  const QString File = WorkFile();
  bool Sound = false;
  QFile Out(File);
  if (Out.open(QIODevice::WriteOnly) && Out.write(Data) == Data.size() && Out.flush()) {
    Out.close();
    TFFDecoder Decoder;
    Sound = Decoder.LoadFile(File) && Decoder.AudioStreamCount() > 0;
    Decoder.CloseFile();
  }
  QFile::remove(File);
  return Sound;
}

// False with FLastErrorSendCode still 0 covers an unknown voice, a stop before sending, an empty
// answer and an offline voice that reports failure, so the return value, not the code, tells
// success.
bool TVLMVoiceOnline::StartSynth() {
  FLastErrorSendCode = 0;
  const QString Voice = GetNameByAppName(FSynthName);
  if (Voice.isEmpty()) return false;
  FOutStream.clear();
  try {
    return FSynthURL.isEmpty() ? SynthOffline() : SynthOnline(Voice);
  } catch (...) {
    FOutStream.clear();
    FLastErrorSendCode = ErrorConnection;
    return false;
  }
}

bool TVLMVoiceOnline::SynthOnline(const QString& Voice) {
  THttpRequest Request;
  Request.Method = "POST";
  Request.URL = FSynthURL;
  Request.ReadTimeoutMs = FReadTimeoutMs;
  Request.TotalTimeoutMs = 0;  // a long text takes long; the read time-out still ends a dead one
  Request.MaxAnswerBytes = MaxAnswerBytes;
  for (TField& F : RequestFields(Voice)) {
    THttpPart Part;
    Part.Name = F.Name;
    Part.ContentType = "text/plain";
    Part.Charset = "utf-8";
    Part.TransferEncoding = "8bit";
    Part.Data = std::move(F.Value);
    Request.Parts.push_back(std::move(Part));
  }
  // Catches a stop made before the request is sent; a later one reaches the transfer through
  // FCancel.
  if (FStop.load()) return false;
  const THttpResponse Answer = THttpClient::Send(Request, FCancel);
  if (!Answer.Ok) {
    FLastErrorSendCode = ErrorConnection;
    return false;
  }
  if (Answer.Body.isEmpty()) return false;
  if (!IsSoundData(Answer.Body)) {
    FLastErrorSendCode = ErrorService;
    return false;
  }
  FOutStream = Answer.Body;
  return true;
}

bool TVLMVoiceOnline::SynthOffline() {
  TOfflineVoiceParams Params;
  Params.Text = FSynthText;
  // StartSynth has already found this name in the table, so the row is not -1 here.
  Params.Voice = RowOfAppName(FSynthName);
  Params.Mood = FSynthMood;
  Params.Speed = FSynthSpeed;
  const QString File = WorkFile();
  QString Error;
  const bool Ok = OfflineVoiceToMp3(Params, File, Error, &FStop);
  if (Ok) {
    QFile In(File);
    if (In.open(QIODevice::ReadOnly)) FOutStream = In.readAll();
  }
  QFile::remove(File);
  // StartSynth emptied FOutStream beforehand, so a file that cannot be read leaves it empty and
  // the synthesis counts as failed.
  return Ok && !FOutStream.isEmpty();
}

// Two signals are needed because the paths listen to different ones: OfflineVoiceToMp3 is given
// FStop, a running request FCancel.
void TVLMVoiceOnline::Stop() {
  FStop.store(true);
  FCancel->Cancel();
}
