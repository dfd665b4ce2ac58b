// A small HTTP server for tests: it listens on 127.0.0.1 (a free port) on a thread of its own,
// records every request and answers as the test's script says. With a certificate and key it speaks
// HTTPS. Nothing leaves the machine.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct THttpTestPart {
  QByteArray Name;
  QByteArray FileName;
  QByteArray ContentType;
  QByteArray Data;
};

struct THttpTestRequest {
  QByteArray Method;
  QByteArray Target;  // as sent: a path with its query, or a whole address through a proxy
  QList<QPair<QByteArray, QByteArray>> Headers;
  QByteArray Body;
  std::vector<THttpTestPart> Parts;  // the parts of a multipart/form-data body
  // The first header of that name (any case); "" when missing.
  QByteArray Header(const QByteArray& Name) const;
  const THttpTestPart* Part(const QByteArray& Name) const;
};

enum class THttpTestAction {
  Answer,            // status, headers and body (after the delay)
  GarbageThenClose,  // a line that is no HTTP, then the connection closes
  CloseAtOnce,       // the connection closes without a byte
  Never,             // the request is read and never answered
  EndlessBody,       // a 200 whose body never ends
  StreamedBody,      // status and reason with a body of StreamLength bytes made as the socket drains
};

struct THttpTestReply {
  THttpTestAction Action = THttpTestAction::Answer;
  int Status = 200;
  QByteArray Body = "OK";
  QList<QPair<QByteArray, QByteArray>> Headers;
  int DelayMs = 0;
  QByteArray Reason = "Test";  // the status line's reason phrase
  // Answer: only the first CutAfter bytes of the body are sent (its whole length announced), then
  // the connection closes; -1 sends it all.
  int64_t CutAfter = -1;
  // StreamedBody: the body's length and its bytes from Offset on, asked for in blocks, so that a
  // large body never sits in the server's memory whole.
  int64_t StreamLength = 0;
  std::function<QByteArray(int64_t Offset, int64_t Size)> StreamChunk = nullptr;
};

class THttpTestServerThread;

class THttpTestServer {
public:
  // Plain HTTP; with CertFile and KeyFile (PEM) HTTPS.
  explicit THttpTestServer(const QString& CertFile = QString(), const QString& KeyFile = QString());
  ~THttpTestServer();
  THttpTestServer(const THttpTestServer&) = delete;
  THttpTestServer& operator=(const THttpTestServer&) = delete;

  uint16_t Port() const;
  // "http://127.0.0.1:<port>/" + Path ("https://" with a certificate; Host replaces 127.0.0.1).
  QString URL(const QString& Path = QString(), const QString& Host = QStringLiteral("127.0.0.1")) const;
  // The script: called on the server's thread for every complete request. Default: 200 "OK".
  void SetReply(std::function<THttpTestReply(const THttpTestRequest&)> Reply);
  void SetReply(const THttpTestReply& Reply);
  std::vector<THttpTestRequest> Requests() const;
  int ConnectionCount() const;
  void ClearRequests();
  // Waits until Count requests were recorded; false after TimeoutMs (a guard against a hang).
  bool WaitForRequests(size_t Count, int TimeoutMs = 60000) const;

private:
  std::unique_ptr<THttpTestServerThread> FThread;
};

// A port on 127.0.0.1 that was bound and closed again: connecting to it is refused.
uint16_t DeadTcpPort();

// Clears the proxy variables (http_proxy, https_proxy, all_proxy, no_proxy in both cases) while it
// lives and puts them back afterwards.
class TScopedNoProxy {
public:
  TScopedNoProxy();
  ~TScopedNoProxy();
  TScopedNoProxy(const TScopedNoProxy&) = delete;
  TScopedNoProxy& operator=(const TScopedNoProxy&) = delete;

private:
  QList<QPair<QByteArray, QByteArray>> FSaved;
};

// A certificate authority and a server certificate for "localhost" (not for 127.0.0.1) signed by it,
// and a self-signed certificate for "localhost",
// made by the openssl tool in Folder. False when the tool fails.
struct TTestCertificates {
  QString CAFile, CertFile, KeyFile;  // PEM
  QString SelfSignedCertFile, SelfSignedKeyFile;
};
bool MakeTestCertificates(const QString& Folder, TTestCertificates& Out);
