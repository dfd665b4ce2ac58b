// The program's HTTP client over libcurl: one request per call, no retries, http and https only,
// certificate and host checks always on (TLS 1.2 or newer), proxies from the environment
// (http_proxy, https_proxy, all_proxy, no_proxy), at most 5 redirects and never from https to http.
// A download goes straight into a file (BodyDevice) in blocks, with a size cap of its own and the
// bytes received and announced reported on the thread that runs the request.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QObject;

// One part of a multipart form.
struct THttpPart {
  QByteArray Name;
  QByteArray ContentType;  // "" leaves the part without a type
  QByteArray Charset;      // added to the type as "; charset=..." when not empty
  QByteArray FileName;     // "" sends the part as a plain field
  QByteArray Data;
  QByteArray TransferEncoding;  // "8bit", "binary" ...: the part's Content-Transfer-Encoding; "" none
};

struct THttpRequest {
  QByteArray Method = "GET";
  QString URL;
  QList<QPair<QByteArray, QByteArray>> Headers;
  // A typed body (POST, PUT ...); ignored when Parts is not empty.
  QByteArray ContentType;
  QByteArray Body;
  // A multipart form body (multipart/form-data).
  std::vector<THttpPart> Parts;
  int32_t ConnectTimeoutMs = 10000;
  int32_t ReadTimeoutMs = 10000;  // no byte received or sent for that long ends the request
  int32_t TotalTimeoutMs = 60000;  // 0: no limit on the whole request
  int64_t MaxAnswerBytes = 1 << 20;  // a longer answer fails the request; nothing past it is kept
  QString CAFile;  // a file of trusted certificates in place of the system's (tests)
  // A download into a file: the body of the final answer (whatever its status) is written to this
  // open device block by block instead of Body, up to MaxBodyDeviceBytes (a longer one fails the
  // request). Only with Send, on the thread that owns the device.
  QIODevice* BodyDevice = nullptr;
  int64_t MaxBodyDeviceBytes = int64_t(256) << 20;
  // Called on the thread that runs the request after each block of the body: the bytes received so
  // far and the size the answer announced (-1 when it announced none).
  std::function<void(int64_t Received, int64_t Announced)> OnProgress;
};

struct THttpResponse {
  bool Ok = false;  // completed with a 2xx status
  int32_t Status = 0;
  QByteArray StatusLine;  // the final answer's status line ("HTTP/1.1 404 Not Found"), "" without one
  QByteArray Body;
  int64_t BodyBytes = 0;  // the bytes of the final answer's body received
  QString Error;  // empty when Ok
  bool Cancelled = false;
};

// Ends a request from any thread.
class THttpCancelToken {
public:
  void Cancel() { FCancelled.store(true); }
  bool IsCancelled() const { return FCancelled.load(); }

private:
  std::atomic<bool> FCancelled{false};
};
using PHttpCancelToken = std::shared_ptr<THttpCancelToken>;

class THttpClient {
public:
  // Runs the request on the calling thread and waits for its end. Refused (an error, no request)
  // on the UI thread, which never waits on the network.
  static THttpResponse Send(const THttpRequest& Request, const PHttpCancelToken& Cancel = {});
  // Runs the request on a worker thread and hands the answer to OnDone on the UI thread, unless
  // Context has been destroyed by then.
  static void SendAsync(const THttpRequest& Request, QObject* Context, std::function<void(const THttpResponse&)> OnDone,
                        const PHttpCancelToken& Cancel = {});
  // How many requests were started in this process (for tests).
  static int64_t RequestsStarted();
  // How many SendAsync workers have posted their answer's call to the UI thread (for tests; the
  // call itself may still wait in the queue, and drops the answer when its context is gone).
  static int64_t AnswersPosted();

  // Start and end of the client, run by InitFoundation and FinalizeFoundation: the start sets up
  // libcurl before any thread uses it; the end cancels and joins the SendAsync workers, then
  // cleans up.
  static void Initialize();
  static void Finalize();
};
