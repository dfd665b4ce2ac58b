// Track downloads of the music library: the request a catalogue track is fetched with, the worker
// that fetches one into a temporary file and restores the audio from it, and the small routines of
// the library's dialogs (a file's author, title and length for the user's own collection).
//
// A fetched track is the 9-byte signature "RORARAZIZ" followed by the audio bytes, each combined by
// exclusive or with the low 8 bits of its position. A body without the signature is no track: it
// fails as a file the service does not have, and nothing reaches "Audio/".
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/net/HttpClient.h"

class TBassPlayer;
class TLibraryTrack;
class TDownloadTrackThread;

// Progress is the percentage of the current file (0 to 100); the handler sets Stop to cancel.
using TDownloadProgressEvent = std::function<void(TDownloadTrackThread* Sender, int32_t Progress, bool& Stop)>;
// Raised once when the download has finished; IsStopped when it was cancelled.
using TDownloadFinalEvent = std::function<void(TDownloadTrackThread* Sender, bool IsStopped)>;

// The request of a catalogue track on the music service: the service's address + "?key=" + Key
// (the access value) + "&id=" + the application id + "&h=" + the machine's number + "&track=" + the
// track's hashed name + "&preview=0&playing=" + 1 (to listen) or 0 (to add), every value
// percent-encoded. "" when no service address is set or Key is empty.
QString MusicTrackRequestURL(const QString& Key, const TLibraryTrack& Track, bool Playing);
// Whether both the service address and its access value are set.
bool MusicLibraryServiceSet();

enum class TRestoreTrackResult { Restored, NoSource, NoSignature, Failed };
// Writes the audio restored from the received file Source to Dest, in blocks, through a sibling of
// Dest that takes its place only once complete: nothing when Source is missing, Dest's folder is
// missing or Source does not start with the signature (then the result says so; Error, when given,
// gets the reason of a failure).
TRestoreTrackResult RestoreTrackFileChecked(const QString& Source, const QString& Dest, QString* Error = nullptr);
inline bool RestoreTrackFile(const QString& Source, const QString& Dest) {
  return RestoreTrackFileChecked(Source, Dest) == TRestoreTrackResult::Restored;
}

// Fetches one track: GET URL into TempFile, then the restored audio into FinalFile; the temporary
// file is always deleted. It runs on a worker of its own and posts both events to the UI thread
// (it never waits for it); once told to terminate it posts nothing more, and a posted event that
// has not run yet is dropped. The object lives until its worker is done and its last posted event
// has run; its owner keeps the pointer only to recognise its events.
class TDownloadTrackThread : public std::enable_shared_from_this<TDownloadTrackThread> {
public:
  // The read time-out of every download (10 s) and the cap of a received body (256 MiB); tests
  // lower them.
  static std::atomic<int32_t> ReadTimeoutMs;
  static std::atomic<int64_t> MaxBodyBytes;

  // A new download; started at once unless CreateSuspended (then Start starts it).
  static TDownloadTrackThread* Create(bool CreateSuspended, const QString& URL, const QString& TempFile,
                                      const QString& FinalFile, TDownloadProgressEvent DownloadProgressEvent,
                                      TDownloadFinalEvent DownloadFinalEvent);
  void Start();
  // Cancels: the transfer ends at its next block or progress tick and the final event reports
  // IsStopped.
  void StopThread();
  // Tells the download to end and to raise no further event (the owner is going away).
  void Terminate();
  bool Terminated() const { return FTerminated.load(); }

  // The temporary files of the downloads that are running (GetUniqueFileName's taken names).
  static QStringList TempFilesInUse();
  // How many downloads run; tells every one to terminate and waits for their workers (program end).
  static int32_t RunningCount();
  static void TerminateAllAndWait();

  const QString URL;
  const QString TempFile;
  const QString FinalFile;
  std::atomic<int32_t> DownloadStop{0};
  // Written by the worker before the final event is posted, read by its handler.
  int64_t LastMax = 0;
  int32_t LastProgress = 0;
  int32_t ResponseCode = 0;
  QString ResponseText;
  QString ErrMessage;

  ~TDownloadTrackThread();

private:
  TDownloadTrackThread(const QString& URL, const QString& TempFile, const QString& FinalFile,
                       TDownloadProgressEvent DownloadProgressEvent, TDownloadFinalEvent DownloadFinalEvent);
  void Execute();
  void Progress(int64_t Received, int64_t Announced);

  std::shared_ptr<TDownloadTrackThread> FSelf;  // until Start hands it to the worker
  TDownloadProgressEvent FDownloadProgressEvent;
  TDownloadFinalEvent FDownloadFinalEvent;
  std::atomic<bool> FTerminated{false};
  PHttpCancelToken FCancel = std::make_shared<THttpCancelToken>();
  int32_t FPostedProgress = -1;  // worker only
};

// The length (ms), author and title of a music file for the user's collection: the length from the
// player (0 without one or when it does not open); the name without folder and extension, "_" read
// as blanks and leading digits and blanks skipped (never the last character), split at " - " into
// author and title; the title is that name when nothing else gives one.
void GetTrackInfoFromFile(const QString& FileName, TBassPlayer* Player, int64_t& Duration, QString& Author,
                          QString& Title);
