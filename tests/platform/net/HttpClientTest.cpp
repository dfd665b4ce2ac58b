/*
 * Drives THttpClient against a local THttpTestServer and checks both ends: the response handed to
 * the caller and the requests the server recorded. Blocking sends go through SendOffUiThread,
 * since Send refuses the UI thread the tests run on, and PostTo builds the small JSON POST that
 * most cases start from. A server keeps its recorded requests for the whole test, so counts and
 * indexes depend on the order of the sends above them. A reply set with SetReply serves the sends
 * after it, so it is set before the request it is meant for.
 */
#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "platform/base/MainThread.h"
#include "support/HttpTestServer.h"
#include "support/TestSupport.h"

namespace {

// Send runs off the UI thread; a watchdog fails the test instead of hanging it.
THttpResponse SendOffUiThread(const THttpRequest& Request, const PHttpCancelToken& Cancel = {}) {
  // std::launch::async forces a real thread; a deferred call would never report ready and would
  // run inside get() on this thread. The lambda holds references to the arguments, which stay
  // valid because get() below waits for the worker before this function returns.
  auto future = std::async(std::launch::async, [&]() { return THttpClient::Send(Request, Cancel); });
  if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    // ADD_FAILURE records the failure and carries on, so the token is still cancelled and get()
    // can collect the ended request.
    ADD_FAILURE() << "the request did not end";
    if (Cancel) Cancel->Cancel();
  }
  return future.get();
}

// Timeouts and caps keep the defaults of THttpRequest; a test changes them on the returned copy.
THttpRequest PostTo(const QString& Url, const QByteArray& Body = "{}") {
  THttpRequest r;
  r.Method = "POST";
  r.URL = Url;
  r.ContentType = "application/json";
  r.Body = Body;
  return r;
}

}  // namespace

TEST(HttpClient, JsonAndMultipartBodiesArriveByteExact) {
  TScopedNoProxy noProxy;
  THttpTestServer server;
  // The four Cyrillic letters take eight bytes in UTF-8, so a length counted in characters or a
  // second encoding would show in the byte comparison.
  const QByteArray json = QStringLiteral("{\"Events\":{\"EventName\":\"Пуск\"}}").toUtf8();
  THttpRequest plain = PostTo(server.URL(QStringLiteral("gate.php")), json);
  plain.Headers.push_back({"X-Test", "1"});
  const THttpResponse a = SendOffUiThread(plain);
  EXPECT_TRUE(a.Ok) << a.Error.toStdString();
  EXPECT_EQ(a.Status, 200);
  EXPECT_EQ(a.Body, QByteArray("OK"));

  THttpRequest form;
  form.Method = "POST";
  form.URL = server.URL(QStringLiteral("gate.php?form=1"));
  QByteArray binary;
  // 3000 bytes run through 0..255 eleven times and then 0..183. They hold NUL, CR, LF and bytes
  // above 127, and the very first is NUL, so treating the part as a C string would lose all of it.
  for (int i = 0; i < 3000; ++i) binary.append(static_cast<char>(i % 256));
  // The first part has a charset and no file name, the second the reverse. The server must see the
  // charset joined to the first content type and the second type left bare.
  form.Parts = {{"json", "application/json", "utf-8", "", json, ""},
                {"filename", "application/octet-stream", "", "Log1.log", binary, ""}};
  const THttpResponse b = SendOffUiThread(form);
  EXPECT_TRUE(b.Ok) << b.Error.toStdString();

  const auto requests = server.Requests();
  // ASSERT, because the indexes below would read past the end if a request were absent.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Method, QByteArray("POST"));
  EXPECT_EQ(requests[0].Target, QByteArray("/gate.php"));
  EXPECT_EQ(requests[0].Header("Content-Type"), QByteArray("application/json"));
  EXPECT_EQ(requests[0].Header("X-Test"), QByteArray("1"));
  EXPECT_EQ(requests[0].Body, json);
  EXPECT_EQ(requests[1].Target, QByteArray("/gate.php?form=1"));
  ASSERT_EQ(requests[1].Parts.size(), 2u);
  EXPECT_EQ(requests[1].Parts[0].Name, QByteArray("json"));
  EXPECT_EQ(requests[1].Parts[0].ContentType, QByteArray("application/json; charset=utf-8"));
  EXPECT_EQ(requests[1].Parts[0].Data, json);
  EXPECT_EQ(requests[1].Parts[1].Name, QByteArray("filename"));
  EXPECT_EQ(requests[1].Parts[1].FileName, QByteArray("Log1.log"));
  EXPECT_EQ(requests[1].Parts[1].ContentType, QByteArray("application/octet-stream"));
  EXPECT_EQ(requests[1].Parts[1].Data, binary);
}

// Failure comes back in the response: Ok is false, Error has a text, and Status shows how far the
// exchange got.
TEST(HttpClient, FailedAnswersEndTheRequestWithoutRaising) {
  TScopedNoProxy noProxy;
  THttpTestServer server;
  struct Case {
    const char* Name;
    THttpTestReply Reply;
    int32_t Status;
  };
  // Status keeps what the server sent (500, or 200 before the endless body) and is 0 when no
  // usable status line came. The slow reply's 5000 outlasts the 500 ms read timeout set in the
  // loop, so its 200 is never seen.
  const Case cases[] = {
      {"server error", {THttpTestAction::Answer, 500, "fail", {}, 0}, 500},
      {"slow reply", {THttpTestAction::Answer, 200, "late", {}, 5000}, 0},
      {"garbage", {THttpTestAction::GarbageThenClose, 200, "", {}, 0}, 0},
      {"closed at once", {THttpTestAction::CloseAtOnce, 200, "", {}, 0}, 0},
      {"never answered", {THttpTestAction::Never, 200, "", {}, 0}, 0},
      {"endless body", {THttpTestAction::EndlessBody, 200, "", {}, 0}, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    server.SetReply(c.Reply);
    THttpRequest r = PostTo(server.URL(QStringLiteral("gate.php")));
    r.ReadTimeoutMs = 500;
    const THttpResponse answer = SendOffUiThread(r);
    EXPECT_FALSE(answer.Ok);
    EXPECT_FALSE(answer.Error.isEmpty());
    EXPECT_EQ(answer.Status, c.Status);
    // The endless body never goes silent, so this bounds what may pile up in memory before the
    // request ends.
    EXPECT_LE(answer.Body.size(), r.MaxAnswerBytes);
  }

  // A refused connection fails at once.
  const THttpResponse refused =
      SendOffUiThread(PostTo(QStringLiteral("http://127.0.0.1:%1/gate.php").arg(DeadTcpPort())));
  EXPECT_FALSE(refused.Ok);
  EXPECT_EQ(refused.Status, 0);
  EXPECT_FALSE(refused.Error.isEmpty());
}

// Five redirects are followed, a sixth is not, and a redirect that leaves http and https ends the
// request as a failure.
TEST(HttpClient, FollowsRedirectsWithinHttpAndHttpsOnly) {
  TScopedNoProxy noProxy;
  THttpTestServer server;
  server.SetReply([](const THttpTestRequest& r) {
    THttpTestReply reply;
    const QByteArray t = r.Target;
    if (t.startsWith("/hop")) {
      // "/hop" is four characters, so "/hop5" gives 5 and points to /hop4; "/hop1" points to
      // /final. Starting at hopN therefore takes N redirects.
      const int n = t.mid(4).toInt();
      reply.Status = 302;
      reply.Headers.push_back({"Location", n > 1 ? "/hop" + QByteArray::number(n - 1) : QByteArray("/final")});
    } else if (t == "/to-file") {
      reply.Status = 302;
      // A file that is readable on a usual Unix system: if the client followed the redirect, the
      // request could succeed and the Ok check would catch it.
      reply.Headers.push_back({"Location", "file:///etc/passwd"});
    } else if (t == "/to-ftp") {
      reply.Status = 301;
      reply.Headers.push_back({"Location", "ftp://127.0.0.1/x"});
    } else if (t == "/final") {
      reply.Body = "arrived";
    }
    return reply;
  });
  THttpRequest get;
  // Method is left unset, so this also relies on GET being the default; the last loop checks it
  // for each hop.
  get.URL = server.URL(QStringLiteral("hop5"));
  THttpResponse fiveHops = SendOffUiThread(get);
  EXPECT_TRUE(fiveHops.Ok) << fiveHops.Error.toStdString();
  EXPECT_EQ(fiveHops.Body, QByteArray("arrived"));

  for (const char* path : {"hop6", "to-file", "to-ftp"}) {
    SCOPED_TRACE(path);
    get.URL = server.URL(QString::fromLatin1(path));
    const THttpResponse answer = SendOffUiThread(get);
    EXPECT_FALSE(answer.Ok);
    EXPECT_FALSE(answer.Error.isEmpty());
  }
  for (const auto& r : server.Requests()) EXPECT_EQ(r.Method, QByteArray("GET")) << r.Target.toStdString();
}

TEST(HttpClient, TakesTheProxyFromTheEnvironment) {
  TScopedNoProxy noProxy;
  THttpTestServer proxy;
  // Set after TScopedNoProxy and before the worker thread starts. The environment belongs to the
  // whole process, so it is unset right after the send, or later requests would go to a server
  // that no longer exists.
  setenv("http_proxy", proxy.URL().toUtf8().constData(), 1);
  const THttpResponse answer = SendOffUiThread(PostTo(QStringLiteral("http://tracking.invalid/gate.php")));
  unsetenv("http_proxy");
  EXPECT_TRUE(answer.Ok) << answer.Error.toStdString();
  const auto requests = proxy.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // A proxy is sent the whole URL as the target, where a direct request would carry only
  // /gate.php. Names under .invalid never resolve, so the answer can have come only through the
  // proxy.
  EXPECT_EQ(requests[0].Target, QByteArray("http://tracking.invalid/gate.php"));
}

TEST(HttpClient, VerifiesCertificatesAndHostNames) {
  TScopedNoProxy noProxy;
  const QString folder = MakeTestDir(QStringLiteral("certs"));
  TTestCertificates certs;
  ASSERT_TRUE(MakeTestCertificates(folder, certs));

  {
    THttpTestServer selfSigned(certs.SelfSignedCertFile, certs.SelfSignedKeyFile);
    const THttpResponse answer = SendOffUiThread(PostTo(selfSigned.URL(QStringLiteral("gate.php"), QStringLiteral("localhost"))));
    EXPECT_FALSE(answer.Ok);
    // Nothing recorded means the client gave up in the handshake, before the POST was sent.
    EXPECT_TRUE(selfSigned.Requests().empty());
  }
  THttpTestServer server(certs.CertFile, certs.KeyFile);
  THttpRequest trusted = PostTo(server.URL(QStringLiteral("gate.php"), QStringLiteral("localhost")));
  trusted.CAFile = certs.CAFile;
  const THttpResponse ok = SendOffUiThread(trusted);
  EXPECT_TRUE(ok.Ok) << ok.Error.toStdString();

  // Same server and same CA as the request that passed; only the host differs, so a failure here
  // comes from the name check.
  THttpRequest wrongHost = PostTo(server.URL(QStringLiteral("gate.php"), QStringLiteral("127.0.0.1")));
  wrongHost.CAFile = certs.CAFile;
  EXPECT_FALSE(SendOffUiThread(wrongHost).Ok);
  EXPECT_EQ(server.Requests().size(), 1u);

  // From https never down to http.
  THttpTestServer plain;
  server.SetReply(THttpTestReply{THttpTestAction::Answer, 302, "", {{"Location", plain.URL(QStringLiteral("x")).toUtf8()}}, 0});
  THttpRequest get;
  get.URL = server.URL(QStringLiteral("down"), QStringLiteral("localhost"));
  get.CAFile = certs.CAFile;
  const THttpResponse down = SendOffUiThread(get);
  EXPECT_FALSE(down.Ok);
  // The redirect itself is the last answer received, so its status stays, while the plain server
  // must see no request.
  EXPECT_EQ(down.Status, 302);
  EXPECT_TRUE(plain.Requests().empty());
}

TEST(HttpClient, SendIsRefusedOnTheUiThreadAndSendAsyncAnswersThere) {
  TScopedNoProxy noProxy;
  THttpTestServer server;
  // The counter covers the whole process, so the checks compare with this starting value and not
  // with zero.
  const int64_t started = THttpClient::RequestsStarted();
  const THttpResponse refused = THttpClient::Send(PostTo(server.URL(QStringLiteral("gate.php"))));
  EXPECT_FALSE(refused.Ok);
  EXPECT_FALSE(refused.Error.isEmpty());
  EXPECT_EQ(THttpClient::RequestsStarted(), started);

  QObject context;
  QEventLoop loop;
  bool answered = false;
  bool onUiThread = false;
  THttpClient::SendAsync(PostTo(server.URL(QStringLiteral("gate.php"))), &context, [&](const THttpResponse& r) {
    answered = r.Ok;
    onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    loop.quit();
  });
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);  // watchdog
  // The answer is delivered through this thread's event loop, so it has to run. If the timer ends
  // it first, answered is still false and the test fails instead of hanging.
  loop.exec();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(onUiThread);
  EXPECT_EQ(THttpClient::RequestsStarted(), started + 1);

  // An answer for a context that is gone is dropped.
  server.SetReply(THttpTestReply{THttpTestAction::Answer, 200, "OK", {}, 300});
  bool called = false;
  const int64_t posted = THttpClient::AnswersPosted();
  {
    QObject gone;
    // The context dies at the end of this block while the server still holds back its reply, so
    // the answer finds no receiver.
    THttpClient::SendAsync(PostTo(server.URL(QStringLiteral("gate.php"))), &gone, [&](const THttpResponse&) { called = true; });
  }
  // The refused Send never reached the server and the first SendAsync was request one, so the
  // second request is this one.
  ASSERT_TRUE(server.WaitForRequests(2));
  // The worker has posted the answer's call; a call posted after it runs after it.
  ASSERT_TRUE(WaitFor([&] { return THttpClient::AnswersPosted() > posted; }));
  bool after = false;
  // Once this marker has run, the earlier posted answer has had its turn, so called being false is
  // final and not merely early.
  PostToMainThread([&] { after = true; });
  ASSERT_TRUE(WaitFor([&] { return after; }));
  EXPECT_FALSE(called);
}

TEST(HttpClient, ACancelFromAnotherThreadEndsAHungRequest) {
  TScopedNoProxy noProxy;
  THttpTestServer server;
  server.SetReply(THttpTestReply{THttpTestAction::Never, 200, "", {}, 0});
  auto cancel = std::make_shared<THttpCancelToken>();
  std::thread canceller([&]() {
    // Waiting until the server has the request makes the cancel hit one in flight, not one that
    // has yet to start.
    server.WaitForRequests(1);
    cancel->Cancel();
  });
  const THttpResponse answer = SendOffUiThread(PostTo(server.URL(QStringLiteral("gate.php"))), cancel);
  canceller.join();
  EXPECT_FALSE(answer.Ok);
  EXPECT_TRUE(answer.Cancelled);
}

// A download into a device: the final answer's body block by block into the file (not a redirect's),
// its own cap, the bytes received and announced reported on the requesting thread, the status line.
TEST(HttpClient, ADownloadGoesIntoADeviceWithItsOwnCap) {
  TScopedNoProxy noProxy;
  THttpTestServer server;
  const QByteArray body(300000, 'z');
  server.SetReply([&](const THttpTestRequest& r) {
    THttpTestReply reply;
    // The redirect has a body of its own, which must not end up in the file ahead of the real one.
    if (r.Target == "/old") {
      reply.Status = 302;
      reply.Body = "moved body";
      reply.Headers = {{"Location", "/file"}};
      return reply;
    }
    reply.Body = body;
    reply.Reason = "Fine:{all}";
    return reply;
  });
  const QString folder = MakeTestDir(QStringLiteral("http-device"));
  QFile file(folder + QStringLiteral("body.dat"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  THttpRequest request;
  request.URL = server.URL(QStringLiteral("old"));
  request.BodyDevice = &file;
  request.MaxAnswerBytes = 10;  // the answer cap is not the device's
  request.TotalTimeoutMs = 0;
  std::vector<std::pair<int64_t, int64_t>> reports;
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id reportedOn;
  // Runs on the thread that called Send, so the list needs no lock; this thread reads it only
  // after join().
  request.OnProgress = [&](int64_t received, int64_t announced) {
    reports.emplace_back(received, announced);
    reportedOn = std::this_thread::get_id();
  };
  THttpResponse answer;
  // A plain thread instead of SendOffUiThread, so that the worker can compare its own id with the
  // one the reports came on.
  std::thread worker([&] {
    answer = THttpClient::Send(request);
    EXPECT_EQ(reportedOn, std::this_thread::get_id());
  });
  worker.join();
  EXPECT_NE(reportedOn, caller);
  EXPECT_TRUE(answer.Ok) << answer.Error.toStdString();
  EXPECT_EQ(answer.StatusLine, QByteArray("HTTP/1.1 200 Fine:{all}"));
  EXPECT_TRUE(answer.Body.isEmpty());
  EXPECT_EQ(answer.BodyBytes, body.size());
  // Closing flushes QFile's buffer; before that the file on disk could be short.
  file.close();
  EXPECT_EQ(ReadTestFile(file.fileName()), body);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), std::make_pair(int64_t(body.size()), int64_t(body.size())));
  // Strictly growing: no report repeats a count or starts again from zero after the redirect.
  for (size_t i = 1; i < reports.size(); ++i) EXPECT_GT(reports[i].first, reports[i - 1].first);

  // Past the device's cap the request fails and nothing past it is written.
  QFile capped(folder + QStringLiteral("capped.dat"));
  ASSERT_TRUE(capped.open(QIODevice::WriteOnly));
  // The request object is reused, so fields not set again here, such as the answer cap of 10,
  // still apply.
  request.URL = server.URL(QStringLiteral("file"));
  request.BodyDevice = &capped;
  request.MaxBodyDeviceBytes = 1000;
  request.OnProgress = nullptr;
  const THttpResponse over = SendOffUiThread(request);
  EXPECT_FALSE(over.Ok);
  EXPECT_FALSE(over.Error.isEmpty());
  capped.close();
  // At most, not exactly: a block that would cross the cap may be dropped whole.
  EXPECT_LE(QFileInfo(capped.fileName()).size(), 1000);
}
