// The speech client: the voice table's lookups, and synthesis requests against a server the test
// starts on 127.0.0.1 (the request as sent, every way an answer ends) and through the offline voice.
#include <gtest/gtest.h>

#include <QStringList>
#include <thread>

#include "engine/audio/VlmVoiceOnline.h"
#include "foundation/Utils.h"
#include "platform/base/FormatSettings.h"
#include "platform/net/HttpClient.h"
#include "support/HttpTestServer.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace {

QByteArray ToneMp3() {
  const QString File = MakeMediaFile(QStringLiteral("speech-tone.mp3"),
                                     {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      QStringLiteral("sine=frequency=440:duration=0.6"), QStringLiteral("-ac"),
                                      QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                                      QStringLiteral("-b:a"), QStringLiteral("64k")});
  return ReadTestFile(File);
}

// A client filled as the dialog fills it, for the server's address.
void Fill(TVLMVoiceOnline& V, const QString& URL, const QString& Text = QStringLiteral("Привет"), double Speed = 1.0) {
  V.FSynthURL = URL;
  V.FVlmAppId = QStringLiteral("TSRO");
  V.FSynthKey = QStringLiteral(" key-42 ");
  V.FSynthName = QStringLiteral("Диктор новостей");
  V.FSynthMood = QStringLiteral("evil");
  V.FSynthSpeed = Speed;
  V.FSynthText = Text;
}

// StartSynth on a worker, as the dialog runs it (the client never waits on the network on the
// user-interface thread).
bool SynthOnWorker(TVLMVoiceOnline& V) {
  bool Ok = false;
  std::thread Worker([&] { Ok = V.StartSynth(); });
  Worker.join();
  return Ok;
}

}  // namespace

TEST(VlmVoiceOnline, VoiceTableLookups) {
  TVLMVoiceOnline V;
  ASSERT_EQ(V.YaVoices.size(), 6u);
  const struct {
    const char* Name;
    const char* Mood;
    const char* Id;
    const char* Sound;
  } Cases[] = {
      {"Молодая девушка", "good", "alena", "alena-good.mp3"},
      {"Молодая девушка", "", "alena", "alena-neutral.mp3"},
      {"Диктор новостей", "", "jane", "jane - neutral.mp3"},
      {"Диктор новостей", "evil", "jane", "jane - evil.mp3"},
      {"Женский голос", "good", "omazh", ""},
      {"Женский голос", "", "omazh", "omazh.mp3"},
      {"Молодой мужчина", "good", "zahar", "zahar - good.mp3"},
      {"Радиоведущий", "neutral", "filipp", "filipp.mp3"},
      {"Мужской голос", "neutral", "ermil", "ermil - neutral.mp3"},
      {"Мужской голос", "Good", "ermil", ""},     // exact: case counts
      {"мужской голос", "", "", ""},             // exact: case counts
      {"Пожилая женщина", "neutral", "", ""},    // in no row
      {"Пожилой мужчина", "", "", ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(V.GetNameByAppName(QString::fromUtf8(C.Name)), QString::fromUtf8(C.Id));
    EXPECT_EQ(V.GetSoundByNameAndMood(QString::fromUtf8(C.Name), QString::fromUtf8(C.Mood)), QString::fromUtf8(C.Sound));
  }
  // Genders by row, as the dialog's icons take them.
  for (size_t Row = 0; Row < 6; ++Row) EXPECT_EQ(V.YaVoices[Row].Gender, Row < 3 ? "female" : "male") << Row;

  QStringList Names{QStringLiteral("kept")};
  EXPECT_TRUE(V.GetAppNames(&Names));
  EXPECT_EQ(Names, (QStringList{QStringLiteral("kept"), QStringLiteral("Молодая девушка"), QStringLiteral("Диктор новостей"),
                                QStringLiteral("Женский голос"), QStringLiteral("Молодой мужчина"),
                                QStringLiteral("Радиоведущий"), QStringLiteral("Мужской голос")}));
  QStringList Men;
  EXPECT_TRUE(V.GetAppNames(QStringLiteral("male"), &Men));
  EXPECT_EQ(Men.size(), 3);
  EXPECT_FALSE(V.GetAppNames(nullptr));

  QStringList Moods{QStringLiteral("old")};
  EXPECT_TRUE(V.GetMoodByAppNames(QStringLiteral("Диктор новостей"), &Moods));
  EXPECT_EQ(Moods, (QStringList{QStringLiteral("neutral"), QStringLiteral("good"), QStringLiteral("evil")}));
  EXPECT_TRUE(V.GetMoodByAppNames(QStringLiteral("Пожилая женщина"), &Moods));
  EXPECT_TRUE(Moods.isEmpty());
  EXPECT_FALSE(V.GetMoodByAppNames(QStringLiteral("Диктор новостей"), nullptr));
}

// The request as it reaches the server, byte for byte: the path, the nine parts in their order,
// each a plain UTF-8 text part, the multi-line text with its blanks, the speed in the process's
// number format.
TEST(VlmVoiceOnline, RequestIsSentAsTheServiceTakesIt) {
  TScopedNoProxy NoProxy;
  THttpTestServer Server;
  const QByteArray Mp3 = ToneMp3();
  Server.SetReply(THttpTestReply{THttpTestAction::Answer, 200, Mp3, {{"Content-Type", "audio/mpeg"}}});
  const TFormatSettings Saved = FormatSettings();
  const QString Text = QStringLiteral("  Первая строка \r\nвторая  \r\n\r\n");
  const struct {
    QChar Separator;
    double Speed;
    const char* Sent;
  } Cases[] = {{u'.', 1.5, "1.5"}, {u',', 1.5, "1,5"}, {u'.', 1.0, "1"}, {u'.', 2.0, "2"}, {u',', 0.5, "0,5"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Sent);
    TFormatSettings F = Saved;
    F.DecimalSeparator = C.Separator;
    SetFormatSettings(F);
    Server.ClearRequests();
    TVLMVoiceOnline V;
    Fill(V, Server.URL(QStringLiteral("voice_api.php")), Text, C.Speed);
    const bool Ok = SynthOnWorker(V);
    SetFormatSettings(Saved);
    ASSERT_TRUE(Ok);
    EXPECT_EQ(V.FOutStream, Mp3);
    EXPECT_EQ(V.FLastErrorSendCode, 0);
    const auto Requests = Server.Requests();
    ASSERT_EQ(Requests.size(), 1u);
    const THttpTestRequest& R = Requests[0];
    EXPECT_EQ(R.Method, "POST");
    EXPECT_EQ(R.Target, "/voice_api.php");
    const QByteArray Type = R.Header("Content-Type");
    ASSERT_TRUE(Type.startsWith("multipart/form-data; boundary="));
    const QByteArray Boundary = Type.mid(Type.indexOf('=') + 1);
    const QList<QPair<QByteArray, QByteArray>> Fields{
        {"action", "2"},         {"user_hash", GetSystemVolumeSerial().toUtf8()}, {"user_key", " key-42 "},
        {"user_app", "TSRO"},    {"lang", "ru-RU"},                            {"voice", "jane"},
        {"speed", C.Sent},       {"emotion", "evil"},                          {"text", Text.toUtf8()}};
    QByteArray Expected;
    for (const auto& [Name, Value] : Fields)
      Expected += "--" + Boundary + "\r\nContent-Disposition: form-data; name=\"" + Name +
                  "\"\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + Value +
                  "\r\n";
    Expected += "--" + Boundary + "--\r\n";
    EXPECT_EQ(R.Body, Expected);
  }
}

// Every way an answer ends: only a sound counts; an empty 200 fails with no code; HTTP errors,
// dead ports, silence past the read time-out, a cut answer and one past the cap are connection
// errors; a 200 of text is the service's error. A failure keeps nothing.
TEST(VlmVoiceOnline, EveryWayAnAnswerEnds) {
  TScopedNoProxy NoProxy;
  THttpTestServer Server;
  THttpTestReply Sound{THttpTestAction::Answer, 200, ToneMp3(), {}};
  THttpTestReply Empty{THttpTestAction::Answer, 200, "", {}};
  THttpTestReply Error500{THttpTestAction::Answer, 500, "Internal error", {}};
  THttpTestReply Never{THttpTestAction::Never, 200, "", {}};
  THttpTestReply Cut{THttpTestAction::Answer, 200, ToneMp3(), {}};
  Cut.CutAfter = 100;
  THttpTestReply Text{THttpTestAction::Answer, 200, "<html><body>Ошибка: неверный ключ</body></html>",
                      {{"Content-Type", "text/html"}}};
  THttpTestReply TooLarge{THttpTestAction::StreamedBody, 200, "", {}};
  TooLarge.StreamLength = TVLMVoiceOnline::MaxAnswerBytes + 4096;
  TooLarge.StreamChunk = [](int64_t, int64_t Size) { return QByteArray(Size, '\xff'); };
  const struct {
    const char* Name;
    THttpTestReply Reply;
    bool DeadPort;
    bool Ok;
    int32_t Code;
  } Cases[] = {
      {"sound", Sound, false, true, 0},
      {"empty", Empty, false, false, 0},
      {"500", Error500, false, false, TVLMVoiceOnline::ErrorConnection},
      {"dead port", Sound, true, false, TVLMVoiceOnline::ErrorConnection},
      {"never answered", Never, false, false, TVLMVoiceOnline::ErrorConnection},
      {"cut short", Cut, false, false, TVLMVoiceOnline::ErrorConnection},
      {"text", Text, false, false, TVLMVoiceOnline::ErrorService},
      {"past the cap", TooLarge, false, false, TVLMVoiceOnline::ErrorConnection},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Server.SetReply(C.Reply);
    TVLMVoiceOnline V;
    V.FReadTimeoutMs = 500;
    V.FLastErrorSendCode = 77;  // every request starts at 0
    Fill(V, C.DeadPort ? QStringLiteral("http://127.0.0.1:%1/voice_api.php").arg(DeadTcpPort())
                       : Server.URL(QStringLiteral("voice_api.php")));
    EXPECT_EQ(SynthOnWorker(V), C.Ok);
    EXPECT_EQ(V.FLastErrorSendCode, C.Code);
    if (C.Ok)
      EXPECT_EQ(V.FOutStream, C.Reply.Body);
    else
      EXPECT_TRUE(V.FOutStream.isEmpty());
  }
}

TEST(VlmVoiceOnline, UnknownVoiceSendsNothing) {
  TScopedNoProxy NoProxy;
  THttpTestServer Server;
  for (const QString& Name : {QStringLiteral("Пожилая женщина"), QString()}) {
    TVLMVoiceOnline V;
    Fill(V, Server.URL(QStringLiteral("voice_api.php")));
    V.FSynthName = Name;
    const int64_t Before = THttpClient::RequestsStarted();
    EXPECT_FALSE(SynthOnWorker(V));
    EXPECT_EQ(THttpClient::RequestsStarted(), Before);
    EXPECT_EQ(V.FLastErrorSendCode, 0);
  }
  EXPECT_TRUE(Server.Requests().empty());
}

// Without a server the offline voice speaks: an MP3 that opens as sound, and nothing is sent.
TEST(VlmVoiceOnline, WithoutServerTheOfflineVoiceSpeaks) {
  TVLMVoiceOnline V;
  Fill(V, QString());
  const int64_t Before = THttpClient::RequestsStarted();
  ASSERT_TRUE(SynthOnWorker(V));
  EXPECT_EQ(THttpClient::RequestsStarted(), Before);
  EXPECT_TRUE(TVLMVoiceOnline::IsSoundData(V.FOutStream));
  EXPECT_FALSE(TVLMVoiceOnline::IsSoundData("not a sound at all"));
  V.Stop();
  EXPECT_FALSE(SynthOnWorker(V));
  EXPECT_TRUE(V.FOutStream.isEmpty());
}
