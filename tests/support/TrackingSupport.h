// Tests that watch the usage-tracking client send: a gate on a local server, a log folder and
// fixture system files for each test.
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "services/tracking/TrackingSDK.h"
#include "foundation/Localization.h"
#include "platform/base/Registry.h"
#include "support/HttpTestServer.h"
#include "support/TestSupport.h"

// A gate on a local server, a log folder and fixture system files for each test. The local server
// answers at once: the posts' time-outs and FinalSDK's wait only guard against a hang (the wait ends
// as soon as the queue is done), so that every message arrives however busy the machine is.
// Time-outs long enough for a machine whose every core is busy: no post or final wait gives up
// while a test's gate is still answering. The old ones come back at the end.
struct TPatientTrackingTimeouts {
  TTrackingTimeouts Saved = TTrackingAPI::Timeouts;
  TPatientTrackingTimeouts() {
    TTrackingAPI::Timeouts.LogOpenMs = 1000;
    TTrackingAPI::Timeouts.PostMs = 60000;
    TTrackingAPI::Timeouts.FormPostMs = 60000;
    TTrackingAPI::Timeouts.FinalWaitMs = 60000;
  }
  ~TPatientTrackingTimeouts() { TTrackingAPI::Timeouts = Saved; }
  TPatientTrackingTimeouts(const TPatientTrackingTimeouts&) = delete;
  TPatientTrackingTimeouts& operator=(const TPatientTrackingTimeouts&) = delete;
};

class TTrackingGateTest : public ::testing::Test {
protected:
  void SetUp() override {
    FTimeouts.emplace();
    Root = MakeTestDir(QStringLiteral("tracking"));
    LogFolder = Root + QStringLiteral("Logs/TESSAR/");
    const QString sys = Root + QStringLiteral("sys/");
    WriteTestFile(sys + QStringLiteral("proc/sys/kernel/osrelease"), "6.1.0-18-amd64\n");
    WriteTestFile(sys + QStringLiteral("proc/cpuinfo"), "processor\t: 0\nmodel name\t: Intel(R) Core(TM) i5 CPU\n");
    WriteTestFile(sys + QStringLiteral("proc/meminfo"), "MemTotal: 2097152 kB\n");
    WriteTestFile(sys + QStringLiteral("sys/class/net/eth0/address"), "52:54:00:ab:cd:ef\n");
    TTrackingAPI::SystemRoot = sys;
    FSavedRegistry = TRegistry::FileName();
    TRegistry::SetFileName(Root + QStringLiteral("reg.conf"));
  }
  void TearDown() override {
    TTrackingAPI::FinalSDK();
    FTimeouts.reset();
    TTrackingAPI::SystemRoot = QStringLiteral("/");
    TTrackingAPI::BuildAllowsTracking = true;
    TRegistry::SetFileName(FSavedRegistry);
  }
  void SetGate(const QString& Base) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\") + HostsGroup, true));
    reg.WriteString(QStringLiteral("Tracking"), Base);
  }
  bool Start() { return TTrackingAPI::InitSDK(QStringLiteral("TESSAR"), QStringLiteral("21.1"), QString(), LogFolder, QString()); }

  TScopedNoProxy FNoProxy;
  std::optional<TPatientTrackingTimeouts> FTimeouts;
  QString Root, LogFolder, FSavedRegistry;
};

// A gate test whose local server is the tracking host, with the client started.
class TTrackingServerTest : public TTrackingGateTest {
protected:
  void SetUp() override {
    TTrackingGateTest::SetUp();
    SetGate(Server.URL(QStringLiteral("t/")));
    ASSERT_TRUE(Start());
  }
  THttpTestServer Server;
};

// The usage events the gate received whose names are in Names, as "name|value1|...|valueN" with
// Values values, in order. Call it once the sender has finished (TTrackingAPI::FinalSDK).
inline QStringList SentUsageEventsWithValues(const THttpTestServer& Server, const QStringList& Names, int Values) {
  QStringList events;
  for (const auto& r : Server.Requests()) {
    const auto body = nlohmann::json::parse(r.Body.toStdString(), nullptr, false);
    if (body.is_discarded() || !body.contains("Events")) continue;
    const auto& e = body["Events"];
    auto text = [&](const std::string& key) {
      return e.contains(key) ? QString::fromStdString(e[key].get<std::string>()) : QString();
    };
    const QString name = text("EventName");
    if (!Names.contains(name)) continue;
    QStringList fields{name};
    for (int i = 1; i <= Values; ++i) fields << text("Value" + std::to_string(i));
    events << fields.join(QLatin1Char('|'));
  }
  return events;
}

// The same with the first two values, as "name|value1|value2".
inline QStringList SentUsageEvents(const THttpTestServer& Server, const QStringList& Names) {
  return SentUsageEventsWithValues(Server, Names, 2);
}
