#include "services/tracking/TrackingSDK.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdlib>

#include "foundation/MessageDialog.h"
#include "foundation/Localization.h"
#include "platform/base/Registry.h"
#include "platform/net/HttpClient.h"
#include "support/HttpTestServer.h"
#include "support/ModalSupport.h"
#include "support/ServiceSupport.h"
#include "support/TestSupport.h"
#include "support/TrackingSupport.h"

namespace {

QByteArray TrackingTestUtf16(const QString& Text) {
  QByteArray bytes;
  for (const QChar c : Text) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

QString TrackingTestFromUtf16(const QByteArray& Bytes) {
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(Bytes.constData()), Bytes.size() / 2);
}

QByteArray TrackingTestRead(const QString& FileName) {
  QFile f(FileName);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString MaskDates(QString Text) {
  static const QRegularExpression date(QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4} \\d{1,2}:\\d\\d:\\d\\d"));
  return Text.replace(date, QStringLiteral("D"));
}

QStringList LogNames(const QString& Folder) {
  return QDir(Folder).entryList({QStringLiteral("Log*.log")}, QDir::Files, QDir::Name);
}

// The old log of an earlier run as the sender writes it (UTF-16LE), with the given entries.
QByteArray OldLog(const QString& Header, const QString& Entries) {
  return TrackingTestUtf16(QStringLiteral("[+][ ] 01.02.2026 9:59:58 - BEGIN APP\r\n[+][ ] 01.02.2026 9:59:58 - UserID\r\n") +
                           Header + QStringLiteral("\r\n\r\n") + Entries);
}

const QString OldHeader = QStringLiteral(
    "ID-Project=TESSAR\r\nID-Version=20.9\r\nID-AB=\r\nHardID=111\r\nMacID=222\r\nSessionID=0123456789abcdef0123456789abcdef");

using TrackingRun = TTrackingGateTest;

nlohmann::ordered_json ParsedBody(const QByteArray& Body) {
  return nlohmann::ordered_json::parse(Body.toStdString(), nullptr, false);
}

}  // namespace

TEST(TrackingTexts, LogEntriesJsonAndCleanedValues) {
  const TDateTime t = EncodeDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
  EXPECT_EQ(TrackingLogEntry(t, QStringLiteral("BEGIN APP"), tmtLog, false, QString(), true),
            QStringLiteral("[+][ ] 04.03.2026 5:06:07 - BEGIN APP\r\n"));
  EXPECT_EQ(TrackingLogEntry(t, QStringLiteral("Open_Window"), tmtAll, false, QStringLiteral("Window=F"), false),
            QStringLiteral("[-][!] 04.03.2026 5:06:07 - Open_Window: Window=F\r\n"));
  EXPECT_EQ(TrackingLogEntry(t, QStringLiteral("Events"), tmtWeb, true, QStringLiteral("EventName=A\r\nValue1=b"), true),
            QStringLiteral("[+][!] 04.03.2026 5:06:07 - Events\r\nEventName=A\r\nValue1=b\r\n\r\n"));

  const QString header = QStringLiteral("ID-Project=P\r\nID-Version=1\r\nID-AB=\r\nHardID=h\r\nMacID=m\r\nSessionID=s");
  EXPECT_EQ(TrackingJson(QStringLiteral("Events"), QStringLiteral("EventName=E\r\nValue1=a; SessionID=forged; no key; =x; Value2=с=д"), header),
            QStringLiteral("{\"Events\":{\"ID-Project\":\"P\",\"ID-Version\":\"1\",\"ID-AB\":\"\",\"HardID\":\"h\",\"MacID\":\"m\","
                           "\"SessionID\":\"s\",\"EventName\":\"E\",\"Value1\":\"a\",\"Value2\":\"с=д\"}}")
                .toUtf8());

  struct Case {
    QString In, Out;
  };
  const Case cases[] = {
      {QStringLiteral("Message=Cannot open /home/u/Моё видео.mp4"), QStringLiteral("Message=Cannot open <path>")},
      {QStringLiteral("Message=/tmp/a b\r\nForm=Main"), QStringLiteral("Message=<path>\r\nForm=Main")},
      {QStringLiteral("Value1=~/Видео/x.mp4"), QStringLiteral("Value1=<path>")},
      {QStringLiteral("Value1=file:///home/u/x.mp4"), QStringLiteral("Value1=<path>")},
      {QStringLiteral("Error \"/srv/a\" missing"), QStringLiteral("Error \"<path>")},
      {QStringLiteral("Value1=16/9; Value2=1/2"), QStringLiteral("Value1=16/9; Value2=1/2")},
      {QStringLiteral("Value1=a~/b"), QStringLiteral("Value1=a~/b")},
  };
  for (const Case& c : cases) EXPECT_EQ(TrackingCleanValues(c.In), c.Out) << c.In.toStdString();
}

TEST_F(TrackingRun, AWholeRunArrivesAsJsonAndIsLogged) {
  THttpTestServer server;
  SetGate(server.URL(QStringLiteral("t/")));
  ASSERT_TRUE(Start());
  EXPECT_TRUE(Start());  // a second start changes nothing
  const QString header = TTrackingAPI::HeaderStr();
  TTrackingAPI::SendEvent(QStringLiteral("EdSpeed"), QString(), QStringLiteral("b; SessionID=forged"));
  TTrackingAPI::SendEvent(QString(), QStringLiteral("ignored"));
  TTrackingAPI::SendOpenWindow(QStringLiteral("FormX"));
  TTrackingAPI::SendCloseWindow(QStringLiteral("FormX"));
  TTrackingAPI::SendException(QStringLiteral("EInOutError"), QStringLiteral("Cannot open /home/u/Моё видео.mp4"),
                              QStringLiteral("MainForm"), QStringLiteral("Button1"));
  EXPECT_FALSE(TTrackingAPI::FirstException());
  const EConvertError second(QStringLiteral("bad"));
  TTrackingAPI::SendException(&second, QStringLiteral("MainForm"), QString());
  TTrackingAPI::SendLogMessage(QStringLiteral("note"));
  ASSERT_TRUE(TTrackingAPI::FinalSDK());
  EXPECT_FALSE(TTrackingAPI::IsInit());
  EXPECT_FALSE(TTrackingAPI::FinalSDK());

  const QStringList headerLines = header.split(QStringLiteral("\r\n"));
  ASSERT_EQ(headerLines.size(), 6);
  EXPECT_EQ(headerLines[0], QStringLiteral("ID-Project=TESSAR"));
  EXPECT_EQ(headerLines[4], QStringLiteral("MacID=525400ABCDEF"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^SessionID=[0-9a-f]{32}$")).match(headerLines[5]).hasMatch());
  QString headerJson;
  for (const QString& line : headerLines) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    headerJson += QStringLiteral("\"%1\":\"%2\",").arg(line.left(eq), line.mid(eq + 1));
  }
  auto body = [&](const QString& Name, const QString& Members) {
    QString members = headerJson + Members;
    if (members.endsWith(QLatin1Char(','))) members.chop(1);
    return QStringLiteral("{\"%1\":{%2}}").arg(Name, members).toUtf8();
  };

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 7u);
  for (const auto& r : requests) EXPECT_EQ(r.Method, QByteArray("POST"));
  EXPECT_EQ(requests[0].Target, QByteArray("/t/gate.php"));
  EXPECT_EQ(requests[0].Header("Content-Type"), QByteArray("application/json"));
  EXPECT_EQ(requests[0].Body, body(QStringLiteral("Hello_Tracking"), QString()));

  const auto info = ParsedBody(requests[1].Body);
  ASSERT_TRUE(info.contains("SystemInfo"));
  std::vector<std::string> keys;
  for (const auto& [k, v] : info["SystemInfo"].items()) {
    keys.push_back(k);
    EXPECT_TRUE(v.is_string());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"ID-Project", "ID-Version", "ID-AB", "HardID", "MacID", "SessionID",
                                            "OSVersion", "OSBits", "OSLang", "OSZone", "ScreenSize", "ScreenPPI",
                                            "ScreenMonitors", "CPUVendor", "CPUModel", "CPUCore", "RAM", "GPUVendor",
                                            "GPUModel", "GPUDrivers", "GPUOpenGL", "AntivirusVendor", "AntivirusVendor2",
                                            "EnvApps"}));
  EXPECT_EQ(info["SystemInfo"]["OSVersion"], "6.1.0");
  EXPECT_EQ(info["SystemInfo"]["CPUVendor"], "Intel");
  EXPECT_EQ(info["SystemInfo"]["CPUModel"], "Core i5 ");
  EXPECT_EQ(info["SystemInfo"]["CPUCore"], "1");
  EXPECT_EQ(info["SystemInfo"]["RAM"], "2048");
  EXPECT_EQ(info["SystemInfo"]["GPUDrivers"], "Unkown");

  EXPECT_EQ(requests[2].Body, body(QStringLiteral("Events"), QStringLiteral("\"EventName\":\"EdSpeed\",\"Value2\":\"b\"")));
  EXPECT_EQ(requests[3].Body, body(QStringLiteral("Open_Window"), QStringLiteral("\"Window\":\"FormX\"")));
  EXPECT_EQ(requests[4].Body, body(QStringLiteral("Close_Window"), QStringLiteral("\"Window\":\"FormX\",\"Duration\":\"0\"")));
  // The first exception travels with the run's log, which already holds it.
  EXPECT_EQ(requests[5].Target, QByteArray("/t/gate.php?form=1"));
  const THttpTestPart* json = requests[5].Part("json");
  const THttpTestPart* log = requests[5].Part("filename");
  ASSERT_TRUE(json && log);
  EXPECT_EQ(json->ContentType, QByteArray("application/json; charset=utf-8"));
  EXPECT_EQ(json->Data, body(QStringLiteral("Exception_Show"),
                             QStringLiteral("\"Class\":\"EInOutError\",\"Message\":\"Cannot open <path>\",\"Form\":\"MainForm\","
                                            "\"Control\":\"Button1\"")));
  EXPECT_EQ(log->FileName, QByteArray("Log1.log"));
  EXPECT_EQ(log->ContentType, QByteArray("application/octet-stream"));
  EXPECT_TRUE(TrackingTestFromUtf16(log->Data).contains(QStringLiteral(" - Exception_Show\r\nClass=EInOutError\r\n")));
  EXPECT_EQ(requests[6].Body, body(QStringLiteral("GoodBye_Tracking"), QString()));

  // The run's log, with its dates masked.
  QString infoLines;
  for (const auto& [k, v] : info["SystemInfo"].items())
    if (std::find(keys.begin() + 6, keys.end(), k) != keys.end())
      infoLines += QString::fromStdString(k + "=" + v.get<std::string>()) + QStringLiteral("\r\n");
  const QString expected =
      QStringLiteral("[+][ ] D - BEGIN APP\r\n[+][ ] D - UserID\r\n") + header +
      QStringLiteral("\r\n\r\n[+][ ] D - Send_Old_Logs: No error\r\n[+][!] D - Hello_Tracking\r\n[+][!] D - SystemInfo\r\n") +
      infoLines +
      QStringLiteral("\r\n[+][!] D - Events\r\nEventName=EdSpeed\r\nValue2=b; SessionID=forged\r\n\r\n"
                     "[+][!] D - Open_Window: Window=FormX\r\n[+][!] D - Close_Window: Window=FormX; Duration=0\r\n"
                     "[+][ ] D - Exception_Show\r\nClass=EInOutError\r\nMessage=Cannot open <path>\r\nForm=MainForm\r\n"
                     "Control=Button1\r\n\r\n"
                     "[+][ ] D - Exception_Show\r\nClass=EConvertError\r\nMessage=bad\r\nForm=MainForm\r\nControl=\r\n\r\n"
                     "[+][ ] D - note\r\n[+][!] D - GoodBye_Tracking\r\n[+][ ] D - END APP\r\n");
  const QByteArray bytes = TrackingTestRead(LogFolder + QStringLiteral("Log1.log"));
  EXPECT_FALSE(bytes.startsWith("\xFF\xFE"));
  EXPECT_EQ(MaskDates(TrackingTestFromUtf16(bytes)), expected);
  EXPECT_EQ(LogNames(LogFolder), QStringList{QStringLiteral("Log1.log")});

  // A new run has a new id, a new log and again a first exception.
  server.ClearRequests();
  ASSERT_TRUE(Start());
  EXPECT_NE(TTrackingAPI::HeaderStr(), header);
  EXPECT_TRUE(TTrackingAPI::FirstException());
  TTrackingAPI::SendException(QStringLiteral("E"), QStringLiteral("m"), QString(), QString());
  ASSERT_TRUE(TTrackingAPI::FinalSDK());
  EXPECT_EQ(LogNames(LogFolder), QStringList{QStringLiteral("Log2.log")});  // Log1 was uploaded
  bool uploaded = false, exceptionSent = false;
  for (const auto& r : server.Requests()) {
    if (const THttpTestPart* p = r.Part("json")) {
      uploaded = uploaded || p->Data.startsWith("{\"Log_User\":");
      exceptionSent = exceptionSent || p->Data.startsWith("{\"Exception_Show\":");
    }
  }
  EXPECT_TRUE(uploaded);
  EXPECT_TRUE(exceptionSent);
}

TEST_F(TrackingRun, AnUndeliveredRunIsResentByTheNextOne) {
  THttpTestServer server;
  server.SetReply(THttpTestReply{THttpTestAction::Answer, 500, "down", {}, 0});
  SetGate(server.URL());
  ASSERT_TRUE(Start());
  TTrackingAPI::SendEvent(QStringLiteral("EdVolume"), QStringLiteral("v"));
  ASSERT_TRUE(TTrackingAPI::FinalSDK());
  EXPECT_EQ(server.Requests().size(), 1u);  // the first post failed; the rest only logged
  const QByteArray firstLog = TrackingTestRead(LogFolder + QStringLiteral("Log1.log"));
  const QString firstText = MaskDates(TrackingTestFromUtf16(firstLog));
  EXPECT_TRUE(firstText.contains(QStringLiteral("[-][!] D - Hello_Tracking\r\n")));
  EXPECT_TRUE(firstText.contains(QStringLiteral("[-][!] D - Events\r\nEventName=EdVolume\r\nValue1=v\r\n\r\n")));
  EXPECT_TRUE(firstText.contains(QStringLiteral("[-][!] D - GoodBye_Tracking\r\n")));

  // Still down: one failed re-send, and the old log goes back unchanged but for its byte-order mark.
  server.ClearRequests();
  ASSERT_TRUE(Start());
  ASSERT_TRUE(TTrackingAPI::FinalSDK());
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(TrackingTestRead(LogFolder + QStringLiteral("Log1.log")), QByteArray("\xFF\xFE", 2) + firstLog);
  EXPECT_EQ(LogNames(LogFolder), (QStringList{QStringLiteral("Log1.log"), QStringLiteral("Log2.log")}));

  // Up again: the important entries of both runs come with their dates, then the logs themselves.
  server.ClearRequests();
  server.SetReply(THttpTestReply{});
  ASSERT_TRUE(Start());
  ASSERT_TRUE(TTrackingAPI::FinalSDK());
  EXPECT_EQ(LogNames(LogFolder), QStringList{QStringLiteral("Log3.log")});
  const auto requests = server.Requests();
  std::vector<std::string> names;
  for (const auto& r : requests) {
    const QByteArray json = r.Part("json") ? r.Part("json")->Data : r.Body;
    const auto doc = ParsedBody(json);
    ASSERT_TRUE(doc.is_object() && doc.size() == 1) << json.toStdString();
    names.push_back(doc.begin().key());
    const auto& m = doc.begin().value();
    if (names.size() <= 8) {
      EXPECT_EQ(m["ID-Version"], "21.1");
    }
    if (names.back() == "Events") {
      EXPECT_EQ(m["EventName"], "EdVolume");
      EXPECT_EQ(m["Value1"], "v");
      EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d{1,2}:\\d\\d:\\d\\d$"))
                      .match(QString::fromStdString(m["UserDate"].get<std::string>()))
                      .hasMatch());
    }
    if (names.back() == "Log_User") {
      EXPECT_EQ(m["Successful"], "1");
      const QString text = QString::fromUtf8(r.Part("log")->Data);
      EXPECT_FALSE(text.contains(QStringLiteral("[-][!]")));
      EXPECT_TRUE(text.contains(QStringLiteral("[+][!]")));
    }
  }
  // Log1: Hello, SystemInfo, Events, GoodBye, its upload; Log2: Hello, SystemInfo, GoodBye, its upload;
  // then the new run's own messages.
  EXPECT_EQ(names, (std::vector<std::string>{"Hello_Tracking", "SystemInfo", "Events", "GoodBye_Tracking", "Log_User",
                                             "Hello_Tracking", "SystemInfo", "GoodBye_Tracking", "Log_User",
                                             "Hello_Tracking", "SystemInfo", "GoodBye_Tracking"}));
}

TEST_F(TrackingRun, OldLogsAreCappedAndBadOnesNeverRaise) {
  THttpTestServer server;
  SetGate(server.URL());
  QDir().mkpath(LogFolder);
  // An old log without its end, with an important entry of two value lines.
  WriteTestFile(LogFolder + QStringLiteral("Log5.log"),
                OldLog(OldHeader, QStringLiteral("[+][ ] 01.02.2026 9:59:59 - Send_Old_Logs: No error\r\n"
                                                 "[-][!] 01.02.2026 10:00:00 - Events\r\nEventName=X\r\nValue1=y\r\n\r\n"
                                                 "[-][!] 01.02.2026 10:00:01 - Open_Window: Window=F\r\n")));
  WriteTestFile(LogFolder + QStringLiteral("Log6.log"), QByteArray("\x41\x00\x42", 3));          // odd bytes, no id
  WriteTestFile(LogFolder + QStringLiteral("Log7.log"), QByteArray("plain ascii, no UserID\n"));  // not UTF-16
  WriteTestFile(LogFolder + QStringLiteral("Log8.log"), QByteArray(9 << 20, 'x'));                // too large
  WriteTestFile(LogFolder + QStringLiteral("notes.txt"), "mine");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(TTrackingAPI::FinalSDK());

  EXPECT_EQ(LogNames(LogFolder), QStringList{QStringLiteral("Log1.log")});
  EXPECT_TRUE(QFile::exists(LogFolder + QStringLiteral("notes.txt")));
  const auto requests = server.Requests();
  ASSERT_GE(requests.size(), 3u);
  const QString old = QStringLiteral("\"ID-Project\":\"TESSAR\",\"ID-Version\":\"20.9\",\"ID-AB\":\"\",\"HardID\":\"111\","
                                     "\"MacID\":\"222\",\"SessionID\":\"0123456789abcdef0123456789abcdef\"");
  EXPECT_EQ(requests[0].Body, QStringLiteral("{\"Events\":{%1,\"EventName\":\"X\",\"Value1\":\"y\",\"UserDate\":\"01.02.2026 "
                                             "10:00:00\"}}").arg(old).toUtf8());
  EXPECT_EQ(requests[1].Body, QStringLiteral("{\"Open_Window\":{%1,\"Window\":\"F\",\"UserDate\":\"01.02.2026 10:00:01\"}}")
                                  .arg(old)
                                  .toUtf8());
  ASSERT_TRUE(requests[2].Part("json") && requests[2].Part("log"));
  EXPECT_EQ(requests[2].Part("json")->Data, QStringLiteral("{\"Log_User\":{%1,\"Successful\":\"0\"}}").arg(old).toUtf8());
  EXPECT_EQ(requests[2].Part("log")->ContentType, QByteArray("application/octet-stream; charset=utf-8"));
  const QString uploaded = QString::fromUtf8(requests[2].Part("log")->Data);
  EXPECT_TRUE(uploaded.contains(QStringLiteral("[+][!] 01.02.2026 10:00:00 - Events\r\nEventName=X\r\n")));
  EXPECT_TRUE(uploaded.contains(QStringLiteral("[+][!] 01.02.2026 10:00:01 - Open_Window: Window=F\r\n")));
  EXPECT_TRUE(MaskDates(TrackingTestFromUtf16(TrackingTestRead(LogFolder + QStringLiteral("Log1.log"))))
                  .contains(QStringLiteral("[+][ ] D - Send_Old_Logs: No error\r\n")));
}

TEST_F(TrackingRun, WhileTheGateIsDownOnlyTheNewestOldLogsAreKept) {
  THttpTestServer server;
  server.SetReply(THttpTestReply{THttpTestAction::Answer, 503, "", {}, 0});
  SetGate(server.URL());
  QDir().mkpath(LogFolder);
  const QDateTime base = QDateTime::currentDateTime().addDays(-2);
  for (int i = 1; i <= 25; ++i) {
    const QString name = LogFolder + QStringLiteral("Log%1.log").arg(i);
    const QString entry = i % 2 ? QStringLiteral("[-][!] 01.02.2026 10:00:00 - Hello_Tracking\r\n")
                                : QStringLiteral("[+][ ] 01.02.2026 10:00:00 - END APP\r\n");
    WriteTestFile(name, OldLog(OldHeader, entry));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Names and ages disagree on purpose: the age decides.
    f.setFileTime(base.addSecs(i % 5 == 0 ? -3600 * i : 60 * i), QFileDevice::FileModificationTime);
  }
  WriteTestFile(LogFolder + QStringLiteral("Log_backup.log"), "foreign");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(TTrackingAPI::FinalSDK());

  QStringList expected;
  for (int i = 1; i <= 26; ++i)
    if (i % 5 != 0) expected << QStringLiteral("Log%1.log").arg(i);
  expected << QStringLiteral("Log_backup.log");
  QStringList names = LogNames(LogFolder);
  std::sort(expected.begin(), expected.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected);  // the five oldest went unsent; the run's own log is Log26
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(TrackingRun, AnUnwritableLogFolderDoesNotHoldTheRun) {
  THttpTestServer server;
  SetGate(server.URL());
  LogFolder = Root + QStringLiteral("not-a-folder");
  WriteTestFile(LogFolder, "a file");
  TTrackingAPI::Timeouts.LogOpenMs = 5000;
  ASSERT_TRUE(Start());
  for (int i = 0; i < 20; ++i) TTrackingAPI::SendEvent(QStringLiteral("E%1").arg(i));
  ASSERT_TRUE(TTrackingAPI::FinalSDK());
  // Every message was posted within FinalSDK's bounded wait: none waited for the log.
  EXPECT_EQ(server.Requests().size(), 23u);
  EXPECT_EQ(TrackingTestRead(LogFolder), QByteArray("a file"));
}

TEST_F(TrackingRun, TwoRunningProgramsKeepTheirOwnLogs) {
  THttpTestServer server;
  QDir().mkpath(LogFolder);
  TTrackingThread first(LogFolder, 3, QStringLiteral("SessionID=first"), server.URL());
  first.start();
  first.AddMessage(QStringLiteral("Events"), tmtAll, true, QStringLiteral("EventName=one"));
  ASSERT_TRUE(server.WaitForRequests(1));
  TTrackingThread second(LogFolder, 3, QStringLiteral("SessionID=second"), server.URL());
  second.start();
  second.AddMessage(QStringLiteral("Events"), tmtAll, true, QStringLiteral("EventName=two"));
  ASSERT_TRUE(server.WaitForRequests(2));
  first.Finish(60000);
  second.Finish(60000);
  EXPECT_EQ(first.LogFile(), LogFolder + QStringLiteral("Log1.log"));
  EXPECT_EQ(second.LogFile(), LogFolder + QStringLiteral("Log2.log"));
  const QString one = MaskDates(TrackingTestFromUtf16(TrackingTestRead(first.LogFile())));
  const QString two = MaskDates(TrackingTestFromUtf16(TrackingTestRead(second.LogFile())));
  EXPECT_TRUE(one.startsWith(QStringLiteral("[+][ ] D - BEGIN APP\r\n[+][ ] D - UserID\r\nSessionID=first\r\n")));
  EXPECT_TRUE(one.contains(QStringLiteral("EventName=one")));
  EXPECT_TRUE(one.endsWith(QStringLiteral("[+][ ] D - END APP\r\n")));
  EXPECT_TRUE(two.contains(QStringLiteral("SessionID=second")));
  EXPECT_FALSE(two.contains(QStringLiteral("first")));
  EXPECT_TRUE(two.endsWith(QStringLiteral("[+][ ] D - END APP\r\n")));
  EXPECT_EQ(server.Requests().size(), 2u);  // the live log of the first was not re-sent
}

TEST_F(TrackingRun, WithoutAGateOrWithTrackingSwitchedOffNothingStarts) {
  THttpTestServer proxy;
  for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
    setenv(name, proxy.URL().toUtf8().constData(), 1);
  const int64_t started = THttpClient::RequestsStarted();
  auto expectNothing = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(Start());
    EXPECT_FALSE(TTrackingAPI::IsInit());
    EXPECT_EQ(TTrackingAPI::Thread(), nullptr);
    TTrackingAPI::SendEvent(QStringLiteral("E"));
    TTrackingAPI::SendOpenWindow(QStringLiteral("F"));
    TTrackingAPI::SendException(QStringLiteral("E"), QStringLiteral("m"), QString(), QString());
    TTrackingAPI::SendUnistallEvent(QStringLiteral("TESSAR"), QStringLiteral("21.1"), QString(), QString());
    EXPECT_FALSE(TTrackingAPI::FinalSDK());
    EXPECT_FALSE(QFileInfo::exists(LogFolder));
  };
  {
    TLogCapture log;
    expectNothing("no gate");
    ASSERT_EQ(log.Lines.size(), 1);
    EXPECT_TRUE(log.Lines[0].startsWith(QLatin1String("W: ")));
  }
  SetGate(QStringLiteral("gate.example without scheme"));
  expectNothing("no web address");
  SetGate(QStringLiteral("http://tracking.invalid/"));
  EXPECT_TRUE(TTrackingAPI::IsEnabledAPIInRegistry());
  TTrackingAPI::DisableAPIInRegistry();
  EXPECT_FALSE(TTrackingAPI::IsEnabledAPIInRegistry());
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA")));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("TrackingDisabled")), 1);
  }
  expectNothing("switched off");
  TTrackingAPI::EnableAPIInRegistry();
  EXPECT_TRUE(TTrackingAPI::IsEnabledAPIInRegistry());
  EXPECT_EQ(THttpClient::RequestsStarted(), started);
  EXPECT_EQ(proxy.ConnectionCount(), 0);
  // With the gate and the switch on, the client starts (and reaches the gate through the proxy).
  EXPECT_TRUE(Start());
  ASSERT_TRUE(TTrackingAPI::FinalSDK());
  EXPECT_GT(proxy.ConnectionCount(), 0);
}

TEST_F(TrackingRun, TheUninstallNoticeIsPostedAtOnce) {
  THttpTestServer server;
  SetGate(server.URL());
  TTrackingAPI::SendUnistallEvent(QStringLiteral("TESSAR"), QStringLiteral("21.1"), QStringLiteral("B"), QStringLiteral("-u"));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto doc = ParsedBody(requests[0].Body);
  ASSERT_TRUE(doc.contains("Unistall_Event"));
  const auto& m = doc["Unistall_Event"];
  EXPECT_EQ(m["ID-Project"], "TESSAR");
  EXPECT_EQ(m["ID-AB"], "B");
  EXPECT_EQ(m["MacID"], "525400ABCDEF-u");
  EXPECT_EQ(m.size(), 6u);
}

TEST_F(TrackingRun, ABuildWithoutTrackingSaysSoAndStartsNothing) {
  THttpTestServer server;
  SetGate(server.URL());
  TTrackingAPI::BuildAllowsTracking = false;
  const bool started = WithModal<TMessageForm, bool>([this]() { return Start(); },
                                                     [](TMessageForm* box) {
                                                       EXPECT_EQ(box->windowTitle(), QStringLiteral("Модуль трекинга"));
                                                       box->done(IDOK);
                                                     });
  EXPECT_FALSE(started);
  EXPECT_FALSE(TTrackingAPI::IsInit());
  EXPECT_FALSE(QFileInfo::exists(LogFolder));
  EXPECT_EQ(server.ConnectionCount(), 0);
}
