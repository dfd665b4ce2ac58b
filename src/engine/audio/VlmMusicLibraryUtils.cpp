#include "engine/audio/VlmMusicLibraryUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

#include "engine/audio/BassPlayer.h"
#include "engine/audio/VlmMusicLibrary.h"
#include "foundation/Localization.h"
#include "foundation/Utils.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/MainThread.h"
#include "platform/base/MathUtils.h"

namespace {

const QByteArray TrackSignature("RORARAZIZ");

QByteArray QueryValue(const QString& Value) { return QUrl::toPercentEncoding(Value); }

// The running downloads, for the taken temporary names and the wait at the program's end.
std::mutex gDownloadsGuard;  // guards gDownloads
std::condition_variable gDownloadsIdle;
std::list<TDownloadTrackThread*> gDownloads;

}  // namespace

std::atomic<int32_t> TDownloadTrackThread::ReadTimeoutMs{10000};
std::atomic<int64_t> TDownloadTrackThread::MaxBodyBytes{int64_t(256) << 20};

QString MusicTrackRequestURL(const QString& Key, const TLibraryTrack& Track, bool Playing) {
  const QString Base = MusicLibraryURL();
  if (Base.isEmpty() || Key.isEmpty()) return QString();
  const QByteArray Query = "?key=" + QueryValue(Key) + "&id=" + QueryValue(MusicLibraryAppID) +
                           "&h=" + QueryValue(GetSystemVolumeSerial()) + "&track=" + QueryValue(Track.GetHashFileName()) +
                           "&preview=0&playing=" + (Playing ? "1" : "0");
  return Base + QString::fromLatin1(Query);
}

bool MusicLibraryServiceSet() { return !MusicLibraryURL().isEmpty() && !MusicLibraryKey().isEmpty(); }

TRestoreTrackResult RestoreTrackFileChecked(const QString& Source, const QString& Dest, QString* Error) {
  const auto Fail = [Error](TRestoreTrackResult Result, const QString& Reason) {
    if (Error) *Error = Reason;
    return Result;
  };
  QFile In(Source);
  if (!QFileInfo(Source).isFile() || !QFileInfo(QFileInfo(Dest).absolutePath()).isDir())
    return Fail(TRestoreTrackResult::NoSource, QStringLiteral("нет файла %1 или папки для %2").arg(Source, Dest));
  if (!In.open(QIODevice::ReadOnly))
    return Fail(TRestoreTrackResult::Failed, QStringLiteral("EInOutError: ") + In.errorString());
  if (In.read(TrackSignature.size()) != TrackSignature)
    return Fail(TRestoreTrackResult::NoSignature, QStringLiteral("VLM: 404 Signature"));
  QString Reason;
  if (!WriteTransformedCopy(In, Dest, TFileDurability::Replaced,
                            [](char* Block, int64_t Size, int64_t Position) {
                              auto* B = reinterpret_cast<uint8_t*>(Block);
                              for (int64_t i = 0; i < Size; ++i) B[i] ^= uint8_t((Position + i) & 0xFF);
                            },
                            Reason))
    return Fail(TRestoreTrackResult::Failed, Reason);
  return TRestoreTrackResult::Restored;
}

// ---- TDownloadTrackThread ----

TDownloadTrackThread::TDownloadTrackThread(const QString& AURL, const QString& ATempFile, const QString& AFinalFile,
                                           TDownloadProgressEvent DownloadProgressEvent,
                                           TDownloadFinalEvent DownloadFinalEvent)
    : URL(AURL),
      TempFile(ATempFile),
      FinalFile(AFinalFile),
      FDownloadProgressEvent(std::move(DownloadProgressEvent)),
      FDownloadFinalEvent(std::move(DownloadFinalEvent)) {}

TDownloadTrackThread::~TDownloadTrackThread() = default;

TDownloadTrackThread* TDownloadTrackThread::Create(bool CreateSuspended, const QString& URL, const QString& TempFile,
                                                   const QString& FinalFile,
                                                   TDownloadProgressEvent DownloadProgressEvent,
                                                   TDownloadFinalEvent DownloadFinalEvent) {
  std::shared_ptr<TDownloadTrackThread> T(new TDownloadTrackThread(URL, TempFile, FinalFile,
                                                                   std::move(DownloadProgressEvent),
                                                                   std::move(DownloadFinalEvent)));
  T->FSelf = T;
  {
    std::lock_guard Lock(gDownloadsGuard);
    gDownloads.push_back(T.get());
  }
  if (!CreateSuspended) T->Start();
  return T.get();
}

void TDownloadTrackThread::Start() {
  std::shared_ptr<TDownloadTrackThread> Self = std::move(FSelf);
  if (!Self) return;
  std::thread([Self]() mutable {
    TDownloadTrackThread* T = Self.get();
    T->Execute();
    Self.reset();  // the last posted event may still hold it
    // Told under the lock: once a waiter sees the list without this download, this thread
    // touches nothing of the program's any more (the program may be ending).
    std::lock_guard Lock(gDownloadsGuard);
    gDownloads.remove(T);
    gDownloadsIdle.notify_all();
  }).detach();
}

void TDownloadTrackThread::StopThread() {
  DownloadStop.exchange(1);
  FCancel->Cancel();
}

void TDownloadTrackThread::Terminate() {
  FTerminated.store(true);
  FCancel->Cancel();
}

QStringList TDownloadTrackThread::TempFilesInUse() {
  std::lock_guard Lock(gDownloadsGuard);
  QStringList Names;
  for (const TDownloadTrackThread* T : gDownloads) Names << T->TempFile;
  return Names;
}

int32_t TDownloadTrackThread::RunningCount() {
  std::lock_guard Lock(gDownloadsGuard);
  return int32_t(gDownloads.size());
}

void TDownloadTrackThread::TerminateAllAndWait() {
  std::unique_lock Lock(gDownloadsGuard);
  for (TDownloadTrackThread* T : gDownloads) {
    T->FTerminated.store(true);
    T->FCancel->Cancel();
  }
  // A download created suspended and never started has no worker to wait for.
  gDownloadsIdle.wait(Lock, [] {
    for (const TDownloadTrackThread* T : gDownloads)
      if (!T->FSelf) return false;
    return true;
  });
}

void TDownloadTrackThread::Progress(int64_t Received, int64_t Announced) {
  if (LastMax == 0 && Announced > 0) LastMax = Announced;
  if (LastMax > 0) LastProgress = int32_t(Round(double(Received) / double(LastMax) * 100.0));
  // One event per percentage: the handlers only show it.
  if (!FDownloadProgressEvent || Terminated() || LastProgress == FPostedProgress) return;
  FPostedProgress = LastProgress;
  const int32_t Percent = LastProgress;
  // The worker holds the object while it runs; the posted call holds it too until it has run.
  PostToMainThread([this, Percent, Keep = shared_from_this()]() {
    if (Terminated() || !FDownloadProgressEvent) return;
    bool Stop = false;
    try {
      FDownloadProgressEvent(this, Percent, Stop);
    } catch (...) {
    }
    if (Stop) StopThread();
  });
}

void TDownloadTrackThread::Execute() {
  ResponseCode = 200;
  ResponseText.clear();
  ErrMessage.clear();
  QString StatusText;
  {
    QFile Temp(TempFile);
    if (!Temp.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      ResponseCode = -1;
      ErrMessage = QStringLiteral("EFCreateError: ") + Temp.errorString();
    } else {
      THttpRequest Request;
      Request.URL = URL;
      Request.ReadTimeoutMs = ReadTimeoutMs.load();
      Request.TotalTimeoutMs = 0;
      Request.BodyDevice = &Temp;
      Request.MaxBodyDeviceBytes = MaxBodyBytes.load();
      Request.OnProgress = [this](int64_t Received, int64_t Announced) { Progress(Received, Announced); };
      const THttpResponse Answer = THttpClient::Send(Request, FCancel);
      ResponseCode = Answer.Status > 0 ? Answer.Status : -1;
      StatusText = QString::fromLatin1(Answer.StatusLine);
      const bool Failed = !Answer.Ok && ResponseCode != 403 && ResponseCode != 404;
      if (ResponseCode != 404 && ResponseCode != 403 && ResponseCode != -1 && Temp.size() == 0) {
        ResponseCode = 404;
        StatusText = QStringLiteral("VLM: 404 Stream.Size = 0");
      }
      Temp.close();
      // A cancelled transfer is a stop, reported as such.
      if (Failed && !Answer.Cancelled) ErrMessage = QStringLiteral("EHttpError: ") + Answer.Error;
    }
  }
  if (!Terminated() && ResponseCode != 200) {
    const qsizetype Open = StatusText.indexOf(QStringLiteral(":{"));
    const qsizetype Close = Open >= 0 ? StatusText.indexOf(QLatin1Char('}'), Open + 2) : -1;
    const QString Part = Open >= 0 && Close >= 0 ? StatusText.mid(Open + 2, Close - Open - 2) : QString();
    ResponseText = Part.isEmpty() ? StatusText : Part;
  }
  if (!Terminated() && DownloadStop.load() == 0 && ErrMessage.isEmpty() && ResponseCode == 200 && ResponseText.isEmpty()) {
    QString Reason;
    switch (RestoreTrackFileChecked(TempFile, FinalFile, &Reason)) {
      case TRestoreTrackResult::Restored: break;
      case TRestoreTrackResult::NoSignature:
        // What arrived is no track: the service does not have it.
        ResponseCode = 404;
        ResponseText = Reason;
        break;
      case TRestoreTrackResult::NoSource:
      case TRestoreTrackResult::Failed: ErrMessage = Reason; break;
    }
  }
  QFile::remove(TempFile);
  ErrMessage.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  if (Terminated() || !FDownloadFinalEvent) return;
  PostToMainThread([this, Keep = shared_from_this()]() {
    if (Terminated() || !FDownloadFinalEvent) return;
    try {
      FDownloadFinalEvent(this, DownloadStop.load() == 1);
    } catch (...) {
    }
  });
}

// ---- The user's own tracks ----

void GetTrackInfoFromFile(const QString& FileName, TBassPlayer* Player, int64_t& Duration, QString& Author,
                          QString& Title) {
  Duration = 0;
  Author.clear();
  Title.clear();
  if (Player) {
    try {
      Player->ClearParams();
      Player->SetFileName(FileName);
      if (Player->Open() != 0) Duration = Player->Length();
      Player->Close();
    } catch (...) {
    }
  }
  QString Name = FileNameWithoutExt(FileName);
  Name.replace(QLatin1Char('_'), QLatin1Char(' '));
  qsizetype i = 0;
  while (i < Name.size() - 1 &&
         (Name[i] == QLatin1Char(' ') || (Name[i] >= QLatin1Char('0') && Name[i] <= QLatin1Char('9'))))
    ++i;
  Title = i < Name.size() - 1 ? Name.mid(i) : Name;
  const qsizetype Dash = Title.indexOf(QStringLiteral(" - "));
  if (Dash >= 0) {
    Author = Title.left(Dash);
    Title = Title.mid(Dash + 3);
  }
  if (Title.isEmpty()) Title = Name;
}
