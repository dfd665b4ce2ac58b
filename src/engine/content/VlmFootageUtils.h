// Footage downloads: the address a footage file is fetched from, the unpacking of what the footage
// server sends, and the worker that fetches one file.
//
// The server answers with the 4-byte signature "TSRO" followed by the video, whose first
// FootageScrambleLength bytes are combined by exclusive or with the low 8 bits of their position
// (the rest as it is). An answer without the signature is no footage: the download fails with a
// reason and leaves nothing.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/net/HttpClient.h"

// The scrambled length at the start of a footage payload.
constexpr int64_t FootageScrambleLength = 65536;
extern const QByteArray FootageSignature;  // "TSRO"

// Combines Size bytes of a payload that start at payload position Position with the low 8 bits of
// their positions, up to FootageScrambleLength (scrambling and unscrambling alike).
void ScrambleFootageBlock(char* Data, int64_t Size, int64_t Position);

// The address of a footage file (by its file name, percent-encoded) on the footage server; "" when
// no server is set.
QString FootageDownloadURL(const QString& FootageFile);

enum class TUnpackFootageResult { Unpacked, NoSignature, Failed };
// Writes the video unpacked from the received file Source to Dest, in blocks, through a sibling of
// Dest that takes its place only once complete; Error gets the reason of anything but Unpacked.
TUnpackFootageResult UnpackFootageFile(const QString& Source, const QString& Dest, QString* Error = nullptr);

// Fetches one footage file: GET URL into a file of the process's temporary folder, then the video
// unpacked into DstFile; the temporary file is deleted in every case. The transfer runs on a worker
// of its own; the progress (percent) and the end (the error text, "" when all went well, and
// whether it was stopped) are posted to the UI thread. Once terminated it posts nothing more. The
// object lives until its worker is done and its last posted call has run.
class TDownloadTemplateThread : public std::enable_shared_from_this<TDownloadTemplateThread> {
public:
  using TProgressEvent = std::function<void(int32_t Percent)>;
  using TDoneEvent = std::function<void(const QString& Error, bool Stopped)>;

  // The read time-out (10 s) and the cap of a received body (1 GiB); tests lower them.
  static std::atomic<int32_t> ReadTimeoutMs;
  static std::atomic<int64_t> MaxBodyBytes;

  // A new download, started at once.
  static std::shared_ptr<TDownloadTemplateThread> Create(const QString& URL, const QString& DstFile,
                                                         TProgressEvent OnProgress, TDoneEvent OnDone);
  // Ends the transfer: it finishes as stopped, with no error text.
  void Stop();
  // Stops and posts nothing more (the owner is going away).
  void Terminate();
  // How many downloads run; waits for every one (program end, tests).
  static int32_t RunningCount();
  static void TerminateAllAndWait();

  const QString URL;
  const QString DstFile;
  // The temporary file of the transfer.
  const QString TempFile;

  ~TDownloadTemplateThread();

private:
  TDownloadTemplateThread(const QString& URL, const QString& DstFile, const QString& TempFile, TProgressEvent OnProgress,
                          TDoneEvent OnDone);
  void Execute();
  void Progress(int64_t Received, int64_t Announced);

  TProgressEvent FOnProgress;
  TDoneEvent FOnDone;
  std::atomic<bool> FStopped{false};
  std::atomic<bool> FTerminated{false};
  PHttpCancelToken FCancel = std::make_shared<THttpCancelToken>();
  int64_t FLastMax = 0;         // worker only
  int32_t FPostedProgress = -1;  // worker only
};
