/*
 * Downloads a footage file on a detached worker thread and unpacks it into its destination. Create
 * registers the download and starts the thread; Execute receives into a temporary file, hands that
 * to UnpackFootageFile, deletes it and posts the outcome to the main thread. Stop and Terminate
 * reach the worker through atomic flags and the cancel token. As detached threads cannot be
 * joined, a mutex-guarded list with a condition variable lets TerminateAllAndWait block until the
 * running downloads are gone.
 */
#include "engine/content/VlmFootageUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

#include "foundation/Localization.h"
#include "foundation/TempManager.h"
#include "foundation/Utils.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/MainThread.h"
#include "platform/base/MathUtils.h"

namespace {

// The running downloads, for the wait at the program's end.
std::mutex FtgDownloadsGuard;  // guards FtgDownloads
// Notified when a download leaves the list; waiters check the list again under the guard.
std::condition_variable FtgDownloadsIdle;
std::list<TDownloadTemplateThread*> FtgDownloads;

QString FtDownloadTempFile(const QString& DstFile) {
  QString Folder = TempManager ? TempManager->TempPath() : QString();
  // QDir::tempPath() has no trailing separator, while the name is appended directly below.
  if (Folder.isEmpty()) Folder = QDir::tempPath() + QLatin1Char('/');
  const QString Ext = QFileInfo(DstFile).suffix();
  // The GUID keeps two downloads of the same file apart; the destination's extension is carried
  // over, "clip.mp4" giving "footage-<GUID>.mp4".
  return Folder + QStringLiteral("footage-") + NewGuidString() + (Ext.isEmpty() ? QString() : QLatin1Char('.') + Ext);
}

}  // namespace

const QByteArray FootageSignature("TSRO");

std::atomic<int32_t> TDownloadTemplateThread::ReadTimeoutMs{10000};
std::atomic<int64_t> TDownloadTemplateThread::MaxBodyBytes{int64_t(1) << 30};

void ScrambleFootageBlock(char* Data, int64_t Size, int64_t Position) {
  auto* B = reinterpret_cast<uint8_t*>(Data);
  // Position counts from the first payload byte, so blocks can be handled one at a time: at
  // position 300 the byte is combined with 44 (300 - 256), and a block starting at 65530 has just
  // its first 6 bytes changed.
  for (int64_t i = 0; i < Size && Position + i < FootageScrambleLength; ++i) B[i] ^= uint8_t((Position + i) & 0xFF);
}

QString FootageDownloadURL(const QString& FootageFile) {
  const QString Base = FootageFolderURL();
  const QString Name = QFileInfo(FootageFile).fileName();
  if (Base.isEmpty() || Name.isEmpty()) return QString();
  // Base is joined without a separator and must bring its own; "clips/My clip.mp4" adds
  // "My%20clip.mp4".
  return Base + QString::fromLatin1(QUrl::toPercentEncoding(Name));
}

TUnpackFootageResult UnpackFootageFile(const QString& Source, const QString& Dest, QString* Error) {
  const auto Fail = [Error](TUnpackFootageResult Result, const QString& Reason) {
    if (Error) *Error = Reason;
    return Result;
  };
  QFile In(Source);
  if (!In.open(QIODevice::ReadOnly)) return Fail(TUnpackFootageResult::Failed, QStringLiteral("EFOpenError: ") + In.errorString());
  // A file shorter than the signature compares unequal and ends here too, before anything is
  // written to Dest. The read also moves In past the signature, to where the payload begins.
  if (In.read(FootageSignature.size()) != FootageSignature)
    return Fail(TUnpackFootageResult::NoSignature, QStringLiteral("EFootageError: ") + TxtFootageNoSignature);
  QString Reason;
  if (!WriteTransformedCopy(In, Dest, TFileDurability::Replaced, ScrambleFootageBlock, Reason))
    return Fail(TUnpackFootageResult::Failed, Reason);
  return TUnpackFootageResult::Unpacked;
}

// ---- TDownloadTemplateThread ----

TDownloadTemplateThread::TDownloadTemplateThread(const QString& AURL, const QString& ADstFile, const QString& ATempFile,
                                                 TProgressEvent OnProgress, TDoneEvent OnDone)
    : URL(AURL), DstFile(ADstFile), TempFile(ATempFile), FOnProgress(std::move(OnProgress)), FOnDone(std::move(OnDone)) {}

TDownloadTemplateThread::~TDownloadTemplateThread() = default;

std::shared_ptr<TDownloadTemplateThread> TDownloadTemplateThread::Create(const QString& URL, const QString& DstFile,
                                                                         TProgressEvent OnProgress, TDoneEvent OnDone) {
  std::shared_ptr<TDownloadTemplateThread> T(
      new TDownloadTemplateThread(URL, DstFile, FtDownloadTempFile(DstFile), std::move(OnProgress), std::move(OnDone)));
  {
    // Registered before the thread starts, so that RunningCount and TerminateAllAndWait already
    // count it and the worker finds its entry to remove.
    std::lock_guard Lock(FtgDownloadsGuard);
    FtgDownloads.push_back(T.get());
  }
  std::thread([Self = T]() mutable {
    TDownloadTemplateThread* P = Self.get();
    P->Execute();
    Self.reset();  // a posted call may still hold it
    // Told under the lock: once a waiter sees the list without this download, this thread touches
    // nothing of the program's any more.
    std::lock_guard Lock(FtgDownloadsGuard);
    FtgDownloads.remove(P);
    FtgDownloadsIdle.notify_all();
  }).detach();
  return T;
}

void TDownloadTemplateThread::Stop() {
  // The flag is set before the cancel, so when the transfer breaks off Execute already sees a stop
  // and does not report an error.
  FStopped.store(true);
  FCancel->Cancel();
}

void TDownloadTemplateThread::Terminate() {
  // Set before Stop, so a worker woken by the cancel finds it and posts no end event.
  FTerminated.store(true);
  Stop();
}

int32_t TDownloadTemplateThread::RunningCount() {
  std::lock_guard Lock(FtgDownloadsGuard);
  return int32_t(FtgDownloads.size());
}

void TDownloadTemplateThread::TerminateAllAndWait() {
  std::unique_lock Lock(FtgDownloadsGuard);
  for (TDownloadTemplateThread* T : FtgDownloads) {
    T->FTerminated.store(true);
    T->FStopped.store(true);
    T->FCancel->Cancel();
  }
  // The wait gives up the lock while it sleeps; the workers need that lock to take themselves off
  // the list.
  FtgDownloadsIdle.wait(Lock, [] { return FtgDownloads.empty(); });
}

void TDownloadTemplateThread::Progress(int64_t Received, int64_t Announced) {
  // The first announced size is kept for the whole transfer, so the percentage has a fixed base.
  if (FLastMax == 0 && Announced > 0) FLastMax = Announced;
  // 512 of 2048 bytes give 25; without an announced size the result stays 0, and more bytes than
  // announced stay at 100.
  const int32_t Percent = FLastMax > 0 ? int32_t(std::min<int64_t>(100, Round(double(Received) / double(FLastMax) * 100.0))) : 0;
  // Repeated percentages are not posted, which spares the main thread a call per received block.
  // FPostedProgress starts at -1, so the first 0 does go out.
  if (!FOnProgress || FTerminated.load() || Percent == FPostedProgress) return;
  FPostedProgress = Percent;
  // Keep holds the object until the call has run. Terminate may come between posting and running,
  // hence the second test inside.
  PostToMainThread([this, Percent, Keep = shared_from_this()]() {
    if (FTerminated.load() || !FOnProgress) return;
    try {
      FOnProgress(Percent);
    } catch (...) {
    }
  });
}

void TDownloadTemplateThread::Execute() {
  QString Error;
  {
    // This block ends the life of Temp before the file is opened again for unpacking and then
    // removed.
    QFile Temp(TempFile);
    if (!Temp.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      Error = QStringLiteral("EFCreateError: ") + Temp.errorString();
    } else {
      THttpRequest Request;
      Request.URL = URL;
      Request.ReadTimeoutMs = ReadTimeoutMs.load();
      Request.TotalTimeoutMs = 0;
      Request.BodyDevice = &Temp;
      Request.MaxBodyDeviceBytes = MaxBodyBytes.load();
      Request.OnProgress = [this](int64_t Received, int64_t Announced) { Progress(Received, Announced); };
      const THttpResponse Answer = THttpClient::Send(Request, FCancel);
      // Closing flushes buffered data, which UnpackFootageFile reads back by file name.
      Temp.close();
      if (!Answer.Ok && !Answer.Cancelled && !FStopped.load())
        Error = QStringLiteral("EHttpError: ") +
                (Answer.Error.isEmpty() ? QString::fromLatin1(Answer.StatusLine) : Answer.Error);
    }
  }
  // Read once, so that the decision to unpack and the reported outcome agree: a Stop that comes
  // during unpacking no longer changes the result.
  const bool Stopped = FStopped.load();
  if (!Stopped && Error.isEmpty()) {
    QString Reason;
    if (UnpackFootageFile(TempFile, DstFile, &Reason) != TUnpackFootageResult::Unpacked) Error = Reason;
  }
  QFile::remove(TempFile);
  // A stop outranks an error that happened before it was noticed.
  if (Stopped) Error.clear();
  if (FTerminated.load() || !FOnDone) return;
  PostToMainThread([this, Error, Stopped, Keep = shared_from_this()]() {
    if (FTerminated.load() || !FOnDone) return;
    try {
      FOnDone(Error, Stopped);
    } catch (...) {
    }
  });
}
