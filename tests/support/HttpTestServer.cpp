/*
 * Runs a scripted HTTP or HTTPS server on a thread of its own, and adds helpers for proxy
 * variables, certificates and a refused port. The constructor starts the thread and blocks until
 * the port is known. Each connection then collects bytes until one request is complete, asks the
 * script for a reply, records the request and answers from a timer on the server's thread. The
 * test's thread and the server's thread share the port, script, requests and connection count, and
 * reach them under one mutex after the start. A condition variable announces the port and newly
 * recorded requests.
 */
#include "support/HttpTestServer.h"

#include "support/ChildProcess.h"
#include "platform/base/TsanAnnotations.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {

// The first match in sending order wins when a header is repeated. An absent header and one with
// an empty value both give an empty result, so callers can't tell them apart.
QByteArray TestServerHeaderValue(const QList<QPair<QByteArray, QByteArray>>& Headers, const QByteArray& Name) {
  for (const auto& [n, v] : Headers)
    if (n.compare(Name, Qt::CaseInsensitive) == 0) return v;
  return QByteArray();
}

// The quoted or bare value of a parameter ("name", "filename", "boundary") of a header value.
QByteArray TestServerHeaderParam(const QByteArray& Value, const QByteArray& Param) {
  // Each piece is lowercased only for the comparison, so Param must be given in lower case while
  // the value keeps its case, which a boundary needs. Matching from the start of the piece keeps
  // "name" from finding "filename": in form-data; filename="a.txt"; name="f" the answer for "name"
  // is f.
  for (QByteArray piece : Value.split(';')) {
    piece = piece.trimmed();
    if (!piece.toLower().startsWith(Param + "=")) continue;
    QByteArray v = piece.mid(Param.size() + 1);
    if (v.startsWith('"') && v.endsWith('"') && v.size() >= 2) v = v.mid(1, v.size() - 2);
    return v;
  }
  return QByteArray();
}

// Walks from delimiter to delimiter; at the top of the loop pos stands on the two dashes that
// begin one. Without a boundary the result is empty, and text before the first delimiter is
// skipped.
std::vector<THttpTestPart> TestServerParseMultipart(const QByteArray& ContentType, const QByteArray& Body) {
  std::vector<THttpTestPart> parts;
  const QByteArray boundary = TestServerHeaderParam(ContentType, "boundary");
  if (boundary.isEmpty()) return parts;
  const QByteArray delimiter = "--" + boundary;
  qsizetype pos = Body.indexOf(delimiter);
  while (pos >= 0) {
    pos += delimiter.size();
    // Two dashes right after the delimiter mark the end of the whole body, not another part.
    if (Body.mid(pos, 2) == "--") break;
    pos += 2;  // CR LF
    const qsizetype headEnd = Body.indexOf("\r\n\r\n", pos);
    // The line break before a delimiter belongs to the delimiter, so searching for both together
    // keeps it out of the part's data.
    const qsizetype next = Body.indexOf("\r\n" + delimiter, pos);
    // A part with no blank line or no following delimiter is dropped and parsing ends; the parts
    // already read are kept.
    if (headEnd < 0 || next < 0) break;
    THttpTestPart part;
    for (const QByteArray& line : Body.mid(pos, headEnd - pos).split('\n')) {
      const qsizetype colon = line.indexOf(':');
      if (colon < 0) continue;
      const QByteArray name = line.left(colon).trimmed().toLower();
      const QByteArray value = line.mid(colon + 1).trimmed();
      if (name == "content-disposition") {
        part.Name = TestServerHeaderParam(value, "name");
        part.FileName = TestServerHeaderParam(value, "filename");
      } else if (name == "content-type") {
        part.ContentType = value;
      }
    }
    // The 4 is the blank line's CR LF CR LF. With headEnd at 50 and next at 60 the data starts at
    // 54 and is 6 bytes long.
    part.Data = Body.mid(headEnd + 4, next - headEnd - 4);
    parts.push_back(std::move(part));
    // Steps over the CR LF only, so pos is again on the delimiter as the loop expects.
    pos = next + 2;
  }
  return parts;
}

}  // namespace

QByteArray THttpTestRequest::Header(const QByteArray& Name) const { return TestServerHeaderValue(Headers, Name); }

// The name must match exactly, case included. The pointer leads into Parts, so it is valid only
// while this request lives and its Parts stay unchanged; null means no such part.
const THttpTestPart* THttpTestRequest::Part(const QByteArray& Name) const {
  for (const THttpTestPart& p : Parts)
    if (p.Name == Name) return &p;
  return nullptr;
}

class THttpTestServerThread : public QThread {
public:
  THttpTestServerThread(const QString& CertFile, const QString& KeyFile) : FCertFile(CertFile), FKeyFile(KeyFile) {}
  bool Tls() const { return !FCertFile.isEmpty(); }

  uint16_t Port = 0;
  mutable std::mutex Guard;  // guards the members below and Port's hand-over
  // Signalled both for Ready and for a newly recorded request, so a waiter must check its own
  // condition again on waking.
  mutable std::condition_variable Changed;
  bool Ready = false;
  std::vector<THttpTestRequest> Requests;
  int Connections = 0;
  std::function<THttpTestReply(const THttpTestRequest&)> Reply;

protected:
  // The server is created here rather than in the constructor so that it, its sockets and their
  // timers belong to this thread and are served by its event loop.
  void run() override {
    std::unique_ptr<QTcpServer> server;
    if (FCertFile.isEmpty()) {
      server = std::make_unique<QTcpServer>();
    } else {
      auto ssl = std::make_unique<QSslServer>();
      QSslConfiguration config = QSslConfiguration::defaultConfiguration();
      QFile cert(FCertFile), key(FKeyFile);
      if (cert.open(QIODevice::ReadOnly)) config.setLocalCertificate(QSslCertificate(cert.readAll()));
      // The key is read as an elliptic curve key, the kind MakeTestCertificates produces; a PEM
      // file with an RSA key wouldn't load.
      if (key.open(QIODevice::ReadOnly)) config.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
      config.setPeerVerifyMode(QSslSocket::VerifyNone);
      ssl->setSslConfiguration(config);
      server = std::move(ssl);
    }
    QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, server.get(), [this, s = server.get()]() {
      while (QTcpSocket* socket = s->nextPendingConnection()) Accept(socket);
    });
    // Port 0 lets the system pick a free port, so the number can be read only after this call.
    server->listen(QHostAddress::LocalHost, 0);
    {
      std::lock_guard lock(Guard);
      Port = server->serverPort();
      Ready = true;
    }
    Changed.notify_all();
    exec();
    // Destroyed here, on the thread that owns it, along with the sockets that are still its
    // children.
    server.reset();
    TsanRelease(this);  // handed to the destructor that waits for this thread
  }

private:
  void Accept(QTcpSocket* Socket) {
    {
      std::lock_guard lock(Guard);
      ++Connections;
    }
    // A request may arrive in several pieces, so the buffer and the flag outlive a single
    // readyRead call; the handler's captures keep them alive as long as the connection.
    auto buffer = std::make_shared<QByteArray>();
    auto handled = std::make_shared<bool>(false);
    QObject::connect(Socket, &QTcpSocket::disconnected, Socket, &QObject::deleteLater);
    QObject::connect(Socket, &QTcpSocket::readyRead, Socket, [this, Socket, buffer, handled]() {
      buffer->append(Socket->readAll());
      // One request is served per connection: later bytes are gathered but never parsed.
      if (*handled) return;
      const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
      if (headEnd < 0) return;
      THttpTestRequest request;
      const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
      const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
      request.Method = first.value(0);
      request.Target = first.value(1);
      for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Only the first colon separates, so "Host: localhost:80" keeps "localhost:80" as its
        // value. Lines without a name before the colon are skipped.
        if (colon > 0) request.Headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
      }
      const qsizetype length = request.Header("Content-Length").toLongLong();
      // Waits for the rest of the body. With headEnd at 100 and a length of 10 the buffer must
      // hold 114 bytes. A missing Content-Length counts as 0, so such a request is complete at the
      // blank line.
      if (buffer->size() - headEnd - 4 < length) return;
      request.Body = buffer->mid(headEnd + 4, length);
      const QByteArray type = request.Header("Content-Type");
      if (type.startsWith("multipart/form-data")) request.Parts = TestServerParseMultipart(type, request.Body);
      *handled = true;
      // The script is copied under the lock and run without it: the mutex isn't recursive, so a
      // script calling the server's own methods, such as Requests(), would otherwise deadlock.
      std::function<THttpTestReply(const THttpTestRequest&)> script;
      {
        std::lock_guard lock(Guard);
        script = Reply;
      }
      // Runs before the request is recorded, so a script that looks at Requests() doesn't find the
      // current one there yet.
      const THttpTestReply reply = script ? script(request) : THttpTestReply();
      {
        std::lock_guard lock(Guard);
        Requests.push_back(std::move(request));
      }
      Changed.notify_all();
      // Socket is the timer's context: if the client leaves during the delay and the socket is
      // deleted, the answer is dropped instead of touching a dead object.
      QTimer::singleShot(reply.DelayMs, Socket, [Socket, reply]() { Answer(Socket, reply); });
    });
  }

  static void Answer(QTcpSocket* Socket, const THttpTestReply& Reply) {
    switch (Reply.Action) {
      case THttpTestAction::Never:
        return;
      case THttpTestAction::CloseAtOnce:
        Socket->abort();
        return;
      case THttpTestAction::GarbageThenClose:
        Socket->write("this is no answer at all\r\n\r\n");
        Socket->disconnectFromHost();
        return;
      case THttpTestAction::EndlessBody: {
        Socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\n");
        auto* timer = new QTimer(Socket);
        QObject::connect(timer, &QTimer::timeout, Socket, [Socket]() {
          // Refills only while less than 1 MiB is queued, so a slow reader can't make the server's
          // memory grow without end.
          if (Socket->bytesToWrite() < (1 << 20)) Socket->write(QByteArray(64 * 1024, 'x'));
        });
        timer->start(5);
        return;
      }
      case THttpTestAction::Answer: {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(Reply.Status) + " " + Reply.Reason + "\r\n";
        for (const auto& [n, v] : Reply.Headers) head += n + ": " + v + "\r\n";
        // The whole body's size is announced even when CutAfter shortens it: body "OK" with
        // CutAfter 1 promises 2 bytes and sends "O", which the client sees as a broken transfer.
        head += "Content-Length: " + QByteArray::number(Reply.Body.size()) + "\r\nConnection: close\r\n\r\n";
        if (Reply.CutAfter >= 0) {
          Socket->write(head + Reply.Body.left(Reply.CutAfter));
          Socket->flush();
          Socket->disconnectFromHost();
          return;
        }
        Socket->write(head + Reply.Body);
        Socket->disconnectFromHost();
        return;
      }
      case THttpTestAction::StreamedBody: {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(Reply.Status) + " " + Reply.Reason + "\r\n";
        for (const auto& [n, v] : Reply.Headers) head += n + ": " + v + "\r\n";
        head += "Content-Length: " + QByteArray::number(Reply.StreamLength) + "\r\nConnection: close\r\n\r\n";
        Socket->write(head);
        // Shared because connect() keeps its own copy of refill; the direct first call and the
        // later signal calls must advance the same count.
        auto sent = std::make_shared<int64_t>(0);
        auto refill = [Socket, Reply, sent]() {
          // Tops the queue up in blocks of at most 64 KiB until 256 KiB wait or the body is
          // complete. A StreamLength of 102400 goes out as 65536 and then 36864 bytes.
          while (*sent < Reply.StreamLength && Socket->bytesToWrite() < (256 << 10)) {
            const int64_t n = std::min<int64_t>(64 << 10, Reply.StreamLength - *sent);
            Socket->write(Reply.StreamChunk ? Reply.StreamChunk(*sent, n) : QByteArray(qsizetype(n), 'x'));
            *sent += n;
          }
          if (*sent >= Reply.StreamLength) Socket->disconnectFromHost();  // after what is queued
        };
        QObject::connect(Socket, &QTcpSocket::bytesWritten, Socket, refill);
        refill();
        return;
      }
    }
  }

  QString FCertFile, FKeyFile;
};

THttpTestServer::THttpTestServer(const QString& CertFile, const QString& KeyFile)
    : FThread(std::make_unique<THttpTestServerThread>(CertFile, KeyFile)) {
  FThread->start();
  std::unique_lock lock(FThread->Guard);
  // Returning only after Ready lets callers use Port() and URL() straight away.
  FThread->Changed.wait(lock, [this]() { return FThread->Ready; });
}

THttpTestServer::~THttpTestServer() {
  // The thread must have finished before FThread is destroyed, since destroying a running QThread
  // aborts the program.
  FThread->quit();
  FThread->wait();
  // QThread::wait() can return through Qt's own futex alone: the thread's last writes are ours now.
  TsanAcquire(FThread.get());
}

uint16_t THttpTestServer::Port() const {
  std::lock_guard lock(FThread->Guard);
  return FThread->Port;
}

// Path is given without a leading slash, as one is already in the pattern. It is filled in last,
// so percent escapes in it, such as %20, aren't taken for placeholders.
QString THttpTestServer::URL(const QString& Path, const QString& Host) const {
  std::lock_guard lock(FThread->Guard);
  // The certificate tells https from http.
  return QStringLiteral("%1://%2:%3/%4").arg(FThread->Tls() ? "https" : "http", Host).arg(FThread->Port).arg(Path);
}

// Applies to requests completed from now on; one whose script was already copied is still answered
// by the old script.
void THttpTestServer::SetReply(std::function<THttpTestReply(const THttpTestRequest&)> Reply) {
  std::lock_guard lock(FThread->Guard);
  FThread->Reply = std::move(Reply);
}

void THttpTestServer::SetReply(const THttpTestReply& Reply) {
  SetReply([Reply](const THttpTestRequest&) { return Reply; });
}

std::vector<THttpTestRequest> THttpTestServer::Requests() const {
  std::lock_guard lock(FThread->Guard);
  return FThread->Requests;
}

// Counts accepted connections, including those that never sent a complete request, so it can
// exceed the number of requests.
int THttpTestServer::ConnectionCount() const {
  std::lock_guard lock(FThread->Guard);
  return FThread->Connections;
}

void THttpTestServer::ClearRequests() {
  std::lock_guard lock(FThread->Guard);
  FThread->Requests.clear();
  FThread->Connections = 0;
}

// Counts requests recorded since the last ClearRequests, and returns at once when there are
// already enough.
bool THttpTestServer::WaitForRequests(size_t Count, int TimeoutMs) const {
  std::unique_lock lock(FThread->Guard);
  return FThread->Changed.wait_for(lock, std::chrono::milliseconds(TimeoutMs),
                                   [&]() { return FThread->Requests.size() >= Count; });
}

uint16_t DeadTcpPort() {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  const uint16_t port = server.serverPort();
  server.close();
  return port;
}

namespace {
const char* const TestProxyVariables[] = {"http_proxy", "https_proxy", "all_proxy", "no_proxy",
                                          "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"};
}

TScopedNoProxy::TScopedNoProxy() {
  for (const char* name : TestProxyVariables) {
    // The value is copied before unsetenv, which may invalidate getenv's pointer. A variable set
    // to an empty text is saved too, and comes back as empty rather than unset.
    if (const char* v = std::getenv(name)) FSaved.append(qMakePair(QByteArray(name), QByteArray(v)));
    unsetenv(name);
  }
}

TScopedNoProxy::~TScopedNoProxy() {
  // Clearing first removes variables that were set during the scope but didn't exist before it.
  for (const char* name : TestProxyVariables) unsetenv(name);
  for (const auto& [n, v] : FSaved) setenv(n.constData(), v.constData(), 1);
}

namespace {
bool TestRunOpenssl(const QString& Folder, const QStringList& Args) {
  // Through posix_spawn (RunProgram), in Folder: the shell changes into it and runs the tool with the
  // arguments as they are.
  const TProgramRun run = RunProgram(QStringLiteral("sh"),
                                     QStringList{QStringLiteral("-c"), QStringLiteral("cd \"$0\" && exec openssl \"$@\""),
                                                 Folder} + Args,
                                     true, 60000);
  return run.Started && !run.TimedOut && run.ExitCode == 0;
}
}  // namespace

// Folder must end with a slash, because file names are appended to it directly. The steps run in
// order and stop at the first failure: signing needs the authority's files and the server's
// request.
bool MakeTestCertificates(const QString& Folder, TTestCertificates& Out) {
  // The keys are left without a passphrase, since the server loads them without giving one.
  const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
  QFile ext(Folder + QStringLiteral("ext.cnf"));
  if (!ext.open(QIODevice::WriteOnly)) return false;
  // The server's request carries no alternative name, so the signing step adds it from this file.
  ext.write("subjectAltName=DNS:localhost\n");
  ext.close();
  const bool ok =
      TestRunOpenssl(Folder, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                                 QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Test CA"}) &&
      TestRunOpenssl(Folder, QStringList{QStringLiteral("req")} + ec +
                                 QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost"}) &&
      TestRunOpenssl(Folder, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                              "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf"}) &&
      TestRunOpenssl(Folder, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                                 QStringList{"-keyout", "self.key", "-out", "self.pem", "-days", "2", "-subj",
                                             "/CN=localhost", "-addext", "subjectAltName=DNS:localhost"});
  // The paths are filled in even when a step failed, so only the return value tells whether the
  // files can be used.
  Out.CAFile = Folder + QStringLiteral("ca.pem");
  Out.CertFile = Folder + QStringLiteral("server.pem");
  Out.KeyFile = Folder + QStringLiteral("server.key");
  Out.SelfSignedCertFile = Folder + QStringLiteral("self.pem");
  Out.SelfSignedKeyFile = Folder + QStringLiteral("self.key");
  return ok;
}
