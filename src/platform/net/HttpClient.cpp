/*
 * Runs HTTP requests over libcurl, either on the calling thread or on worker threads that post
 * their answers to the UI thread. Both ways lead to HttpRun, which checks the address and walks
 * the redirects itself, with one HttpPerformOnce per hop on a fresh curl handle. During a hop the
 * curl callbacks share one THttpTransfer and stop the transfer through their return values,
 * leaving flags that tell the cause. Workers sit in a list under gHttpWorkersGuard until a later
 * SendAsync reaps them or Finalize cancels and joins them.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <QCoreApplication>
#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <list>
#include <mutex>
#include <thread>

#include "platform/base/MainThread.h"

namespace {

using HttpClock = std::chrono::steady_clock;

// Goes up once per HttpRun whose address passed the check, however many redirects follow. Atomic,
// because several threads may add to it at once.
std::atomic<int64_t> gHttpRequestsStarted{0};
std::atomic<int64_t> gHttpAnswersPosted{0};

// What one transfer's callbacks share.
struct THttpTransfer {
  // Borrowed: HttpPerformOnce creates and frees the handle, HttpWriteBody only asks it for the
  // status and the announced size.
  CURL* Curl = nullptr;
  QByteArray Body;
  int64_t MaxBytes = 0;
  // A download into a device: the device, its cap, what was written and the caller's report.
  QIODevice* Device = nullptr;
  int64_t MaxDeviceBytes = 0;
  int64_t Received = 0;
  const std::function<void(int64_t, int64_t)>* OnProgress = nullptr;
  bool WriteFailed = false;
  QByteArray StatusLine;
  bool TooLarge = false;
  bool ReadTimedOut = false;
  const THttpCancelToken* Cancel = nullptr;
  int32_t ReadTimeoutMs = 0;
  HttpClock::time_point LastActivity;
  // Starting at -1 makes the first progress call count as a change even at 0 bytes, so the idle
  // clock starts afresh there.
  curl_off_t LastDown = -1, LastUp = -1;
};

// Takes one block of the body. A return value other than the block's size makes curl fail the
// transfer, so a refusal returns 0 and is explained by a flag or by the cancel token, which
// HttpPerformOnce reads afterwards.
size_t HttpWriteBody(char* Data, size_t Size, size_t Count, void* User) {
  auto* t = static_cast<THttpTransfer*>(User);
  const size_t n = Size * Count;
  if (t->Device) {
    long status = 0;
    curl_easy_getinfo(t->Curl, CURLINFO_RESPONSE_CODE, &status);
    // Returning n accepts the block without storing it; a smaller value would fail the hop before
    // HttpRun could follow the redirect.
    if (status >= 300 && status < 400) return n;  // a redirect's body is no part of the download
    // Checked before writing, so the device never gets more than the cap from one answer: with a
    // cap of 100 and 90 received, a block of 16 is refused whole and the 90 bytes stay in the
    // device.
    if (t->Received + static_cast<int64_t>(n) > t->MaxDeviceBytes) {
      t->TooLarge = true;
      return 0;
    }
    if (t->Device->write(Data, static_cast<qint64>(n)) != static_cast<qint64>(n)) {
      t->WriteFailed = true;
      return 0;
    }
    t->Received += static_cast<int64_t>(n);
    // Taken after the write, so the time a slow device needs is not counted as silence of the
    // server.
    t->LastActivity = HttpClock::now();
    if (t->OnProgress && *t->OnProgress) {
      curl_off_t announced = -1;
      curl_easy_getinfo(t->Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
      (*t->OnProgress)(t->Received, static_cast<int64_t>(announced));
    }
    if (t->Cancel && t->Cancel->IsCancelled()) return 0;
    return n;
  }
  if (t->Body.size() + static_cast<int64_t>(n) > t->MaxBytes) {
    t->TooLarge = true;
    return 0;  // ends the transfer
  }
  t->Body.append(Data, static_cast<qsizetype>(n));
  t->LastActivity = HttpClock::now();
  return n;
}

// Keeps the last status line: the final answer's once the transfer ends.
size_t HttpHeaderLine(char* Data, size_t Size, size_t Count, void* User) {
  auto* t = static_cast<THttpTransfer*>(User);
  const size_t n = Size * Count;
  const QByteArray line = QByteArray(Data, static_cast<qsizetype>(n)).trimmed();
  if (line.startsWith("HTTP/")) {
    t->StatusLine = line;
    // A status line opens a new answer within the same transfer, so the count restarts and the cap
    // and the progress report apply to that answer alone.
    if (t->Device) t->Received = 0;
  }
  return n;
}

// curl calls this repeatedly during a transfer, even while no data moves, which is how a cancel or
// a silent server gets noticed. A nonzero return aborts the transfer. With ReadTimeoutMs at 10000,
// it aborts once neither byte counter has changed for more than 10 seconds.
int HttpProgress(void* User, curl_off_t, curl_off_t DownNow, curl_off_t, curl_off_t UpNow) {
  auto* t = static_cast<THttpTransfer*>(User);
  if (t->Cancel && t->Cancel->IsCancelled()) return 1;
  const auto now = HttpClock::now();
  if (DownNow != t->LastDown || UpNow != t->LastUp) {
    t->LastDown = DownNow;
    t->LastUp = UpNow;
    t->LastActivity = now;
  }
  if (now - t->LastActivity > std::chrono::milliseconds(t->ReadTimeoutMs)) {
    t->ReadTimedOut = true;
    return 1;
  }
  return 0;
}

bool HttpSchemeAllowed(const QUrl& Url) {
  const QString scheme = Url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// One hop of a request: fills Response and, for a redirect, NextUrl.
void HttpPerformOnce(const THttpRequest& Request, const QByteArray& Method, bool WithBody, const QString& Url,
                     int64_t RemainingMs, const PHttpCancelToken& Cancel, THttpResponse& Response, QString& NextUrl) {
  NextUrl.clear();
  CURL* curl = curl_easy_init();
  if (!curl) {
    Response.Error = QStringLiteral("Не удалось создать HTTP-запрос");
    return;
  }
  THttpTransfer transfer;
  transfer.Curl = curl;
  transfer.MaxBytes = Request.MaxAnswerBytes;
  transfer.Device = Request.BodyDevice;
  transfer.MaxDeviceBytes = Request.MaxBodyDeviceBytes;
  transfer.OnProgress = &Request.OnProgress;
  transfer.Cancel = Cancel.get();
  transfer.ReadTimeoutMs = Request.ReadTimeoutMs;
  // The idle clock needs a real starting point before curl makes its first callback.
  transfer.LastActivity = HttpClock::now();

  const QByteArray url = Url.toUtf8();
  curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // curl must not follow redirects by itself: HttpRun has to check each target's scheme, count the
  // hops and choose the method for the next one.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps curl from using signals for its timeouts, which act on the whole process and do not mix
  // with several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  QByteArray caFile;
  if (!Request.CAFile.isEmpty()) {
    caFile = Request.CAFile.toLocal8Bit();
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
  }
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(Request.ConnectTimeoutMs));
  // Left unset at 0, which stands for no limit; HttpRun has already returned if a set limit is
  // used up.
  if (RemainingMs > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(RemainingMs));
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, HttpHeaderLine);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, HttpWriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, HttpProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  // curl leaves the progress callback off by default; without this line HttpProgress would not
  // run, and neither the read timeout nor a cancel during a silent wait would work.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

  curl_slist* headers = nullptr;
  // curl_slist_append copies the text, so the temporary string may go at once. The list itself is
  // not copied by curl and must live until the transfer has ended.
  for (const auto& [name, value] : Request.Headers)
    headers = curl_slist_append(headers, (name + ": " + value).constData());
  headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip
  curl_mime* mime = nullptr;
  if (WithBody && !Request.Parts.empty()) {
    mime = curl_mime_init(curl);
    for (const THttpPart& p : Request.Parts) {
      curl_mimepart* part = curl_mime_addpart(mime);
      curl_mime_name(part, p.Name.constData());
      // The data is copied with its explicit length, so zero bytes inside a part are sent as they
      // are.
      curl_mime_data(part, p.Data.constData(), static_cast<size_t>(p.Data.size()));
      if (!p.ContentType.isEmpty()) {
        QByteArray type = p.ContentType;
        if (!p.Charset.isEmpty()) type += "; charset=" + p.Charset;
        curl_mime_type(part, type.constData());
      }
      if (!p.FileName.isEmpty()) curl_mime_filename(part, p.FileName.constData());
      if (!p.TransferEncoding.isEmpty()) curl_mime_encoder(part, p.TransferEncoding.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
  } else if (WithBody) {
    // Only for a plain body: for a form curl writes the Content-Type itself, because it must carry
    // the boundary it chose.
    if (!Request.ContentType.isEmpty())
      headers = curl_slist_append(headers, ("Content-Type: " + Request.ContentType).constData());
    // The explicit size lets the body hold zero bytes. curl keeps only the pointer to it, so
    // Request.Body must stay unchanged until curl_easy_perform returns.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Request.Body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, Request.Body.constData());
  }
  // Setting a body already makes curl send POST, so POST needs nothing here. Other methods replace
  // just the verb: a PUT with a body goes out as a POST-style upload named PUT.
  if (Method == "GET" && !WithBody)
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  else if (Method != "POST")
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, Method.constData());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  Response.Status = static_cast<int32_t>(status);
  Response.StatusLine = transfer.StatusLine;
  // Must be read before Body is moved away below. On a failed transfer it still tells how much had
  // arrived, though the partial Body is not handed out.
  Response.BodyBytes = transfer.Device ? transfer.Received : transfer.Body.size();
  if (code == CURLE_OK) {
    Response.Body = std::move(transfer.Body);
    if (status >= 300 && status < 400) {
      char* location = nullptr;
      // The address belongs to the curl handle, so it is copied into NextUrl before the cleanup at
      // the end.
      curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
      if (location) NextUrl = QString::fromUtf8(location);
    }
    if (status >= 200 && status < 300) {
      // A redirect with a target gets neither Ok nor Error here, as HttpRun goes on from it; a 3xx
      // answer without one, such as 304, ends as an error with its code.
      Response.Ok = true;
    } else if (NextUrl.isEmpty()) {
      Response.Error = QStringLiteral("Сервер ответил кодом %1").arg(status);
    }
  } else if (Cancel && Cancel->IsCancelled()) {
    Response.Cancelled = true;
    Response.Error = QStringLiteral("Запрос отменён");
  } else if (transfer.TooLarge) {
    Response.Error = QStringLiteral("Ответ сервера слишком велик");
  } else if (transfer.WriteFailed) {
    Response.Error = QStringLiteral("Не удалось записать полученные данные: %1").arg(transfer.Device->errorString());
  } else if (transfer.ReadTimedOut) {
    Response.Error = QStringLiteral("Сервер не отвечает");
  } else {
    Response.Error = QString::fromUtf8(curl_easy_strerror(code));
  }
  if (mime) curl_mime_free(mime);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
}

// The SendAsync workers, joined at the end.
struct THttpWorker {
  std::thread Thread;
  PHttpCancelToken Cancel;
  // Shared with the worker thread, which sets it as its last step.
  std::shared_ptr<std::atomic<bool>> Done;
};
std::mutex gHttpWorkersGuard;  // guards gHttpWorkers and gHttpClosing
std::list<THttpWorker> gHttpWorkers;
bool gHttpClosing = false;

// The caller must hold gHttpWorkersGuard. Joining a worker whose Done is set waits only for the
// thread to exit, and erasing an entry with an unjoined thread would terminate the program.
void HttpReapWorkersLocked() {
  for (auto it = gHttpWorkers.begin(); it != gHttpWorkers.end();) {
    if (it->Done->load()) {
      it->Thread.join();
      it = gHttpWorkers.erase(it);
    } else {
      ++it;
    }
  }
}

// Follows the redirects until a hop gives no next address. TotalTimeoutMs covers all hops
// together: with 60000 set and 45000 ms spent, the next hop gets 15000. Each hop starts from an
// empty response, so nothing of a redirect answer leaks into the final one.
THttpResponse HttpRun(const THttpRequest& Request, const PHttpCancelToken& Cancel) {
  THttpResponse response;
  QUrl url(Request.URL);
  if (!url.isValid() || !HttpSchemeAllowed(url) || url.host().isEmpty()) {
    response.Error = QStringLiteral("Неверный адрес: %1").arg(Request.URL);
    return response;
  }
  ++gHttpRequestsStarted;
  const auto start = HttpClock::now();
  QByteArray method = Request.Method.toUpper();
  // POST and PUT count as having a body even when it is empty, so that a length of zero is sent.
  bool withBody = !Request.Body.isEmpty() || !Request.Parts.empty() || method == "POST" || method == "PUT";
  QString current = Request.URL;
  for (int hop = 0;; ++hop) {
    // 0: no limit on the whole request.
    const int64_t remaining =
        Request.TotalTimeoutMs <= 0
            ? 0
            : Request.TotalTimeoutMs - std::chrono::duration_cast<std::chrono::milliseconds>(HttpClock::now() - start).count();
    if (Request.TotalTimeoutMs > 0 && remaining <= 0) {
      response = THttpResponse();
      response.Error = QStringLiteral("Время ожидания ответа истекло");
      return response;
    }
    response = THttpResponse();
    QString next;
    HttpPerformOnce(Request, method, withBody, current, remaining, Cancel, response, next);
    if (next.isEmpty()) return response;
    const QUrl from(current);
    const QUrl to = from.resolved(QUrl(next));
    const bool downgrade = from.scheme().toLower() == QLatin1String("https") &&
                           to.scheme().toLower() != QLatin1String("https");
    // hop counts from 0, so five redirects are followed and a sixth, met at hop 5, is refused.
    if (!HttpSchemeAllowed(to) || downgrade || hop >= 5) {
      const int32_t status = response.Status;
      response = THttpResponse();
      response.Status = status;
      response.Error = hop >= 5 ? QStringLiteral("Слишком много перенаправлений")
                                : QStringLiteral("Перенаправление на недопустимый адрес: %1").arg(to.toString());
      return response;
    }
    // These answers ask for the result to be fetched with GET, so the body is dropped; 307 and 308
    // repeat the same method and body.
    if (response.Status == 303 || ((response.Status == 301 || response.Status == 302) && method == "POST")) {
      method = "GET";
      withBody = false;
    }
    current = to.toString(QUrl::FullyEncoded);
  }
}

}  // namespace

THttpResponse THttpClient::Send(const THttpRequest& Request, const PHttpCancelToken& Cancel) {
  // Without an application object there is no interface to freeze, so the call is allowed on any
  // thread then.
  if (QCoreApplication::instance() && IsMainThread()) {
    THttpResponse refused;
    refused.Error = QStringLiteral("Запрос к сети из потока интерфейса не выполняется");
    return refused;
  }
  return HttpRun(Request, Cancel);
}

void THttpClient::SendAsync(const THttpRequest& Request, QObject* Context,
                            std::function<void(const THttpResponse&)> OnDone, const PHttpCancelToken& Cancel) {
  // A worker always has a token, even if the caller gave none, because Finalize needs one to stop
  // it.
  const PHttpCancelToken token = Cancel ? Cancel : std::make_shared<THttpCancelToken>();
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::lock_guard lock(gHttpWorkersGuard);
  HttpReapWorkersLocked();
  // After Finalize has begun the request is dropped and OnDone is not called.
  if (gHttpClosing) return;
  THttpWorker worker;
  worker.Cancel = token;
  worker.Done = done;
  // The liveness of the context is watched from here, on the UI thread that owns it.
  QPointer<QObject> context(Context);
  // A QPointer is null both for no context and for a destroyed one; this flag tells them apart, so
  // a call without a context still gets its answer.
  const bool hasContext = Context != nullptr;
  worker.Thread = std::thread([Request, context, hasContext, OnDone = std::move(OnDone), token, done]() mutable {
    THttpResponse response = HttpRun(Request, token);
    if (OnDone) {
      PostToMainThread([context, hasContext, OnDone = std::move(OnDone), response = std::move(response)]() {
        if (hasContext && !context) return;
        OnDone(response);
      });
      ++gHttpAnswersPosted;
    }
    done->store(true);
  });
  gHttpWorkers.push_back(std::move(worker));
}

int64_t THttpClient::RequestsStarted() { return gHttpRequestsStarted.load(); }
int64_t THttpClient::AnswersPosted() { return gHttpAnswersPosted.load(); }

void THttpClient::Initialize() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  std::lock_guard lock(gHttpWorkersGuard);
  gHttpClosing = false;
}

// Closing is set and the list taken in one locked step, so no worker can be added unseen. All
// tokens are cancelled before the first join, which lets the workers wind down side by side. The
// libcurl cleanup comes last, when none of them can still be using it.
void THttpClient::Finalize() {
  std::list<THttpWorker> workers;
  {
    std::lock_guard lock(gHttpWorkersGuard);
    gHttpClosing = true;
    workers.swap(gHttpWorkers);
  }
  for (THttpWorker& w : workers) w.Cancel->Cancel();
  for (THttpWorker& w : workers) w.Thread.join();
  curl_global_cleanup();
}
