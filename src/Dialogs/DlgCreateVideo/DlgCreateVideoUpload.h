// The hand-off of a saved video to the configured upload program, and what its messages mean.
//
// The program runs as a child process with its arguments passed as a list (never through a shell,
// so no text of the user or of a project can change what runs). The password is the first line on
// its standard input, never an argument. Each line it writes (UTF-8, at most 4 KiB; longer ones are
// dropped) is one message: "REGISTER " + id is kind 1, any other line a status text (kind 6).
// Stopping writes "Terminate" on its input and ends that one process after 2 s; a process of the
// same name that this object did not start is never touched. A program that crashes is a lost
// connection: its end is reported as the status text "ErrorConnect".
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QProcess;
class QTimer;

// Kinds of the program's messages.
inline constexpr int32_t UploadMsgRegister = 1;
inline constexpr int32_t UploadMsgStatus = 6;
inline constexpr int32_t UploadMsgTerminate = 256;

// What a status text says: the first of the markers it holds, in this order, decides.
enum class TUploadStatusKind : uint8_t { None, ErrorToLogin, LoginOk, ErrorConnect, PostVideoOk, Size, Position };
struct TUploadStatus {
  TUploadStatusKind Kind = TUploadStatusKind::None;
  QString Url;         // PostVideoOk: the page address (every "PostVideoOk: " removed)
  int64_t Number = 0;  // Size: the byte count (100 when no number); Position: the bytes sent (0 when none)
};
TUploadStatus ParseUploadStatus(const QString& Text);
// Whether an address may be opened from "Открыть видео на сайте": http or https with a host.
bool UploadUrlOpens(const QString& Url);

class TUploaderProcess {
public:
  TUploaderProcess();
  // Ends the process as Terminate does, without waiting for it.
  ~TUploaderProcess();
  TUploaderProcess(const TUploaderProcess&) = delete;
  TUploaderProcess& operator=(const TUploaderProcess&) = delete;

  // Each message of the program (on the user-interface thread): kind and text.
  std::function<void(int32_t Kind, const QString& Text)> OnMessage;
  // The program ended (after its last message).
  std::function<void()> OnFinished;

  // Starts Program with Arguments and hands it Password on its first input line. False when the
  // program is not set, missing or does not start.
  bool Start(const QString& Program, const QStringList& Arguments, const QString& Password);
  bool Running() const;
  // "Terminate" on the program's input; the process is killed when it still runs 2 s later.
  void Terminate();

  // The longest line kept, in bytes.
  static constexpr int32_t MaxLineBytes = 4096;
  static constexpr int32_t KillAfterMs = 2000;

private:
  void ReadLines();

  std::unique_ptr<QProcess> FProcess;
  std::unique_ptr<QTimer> FKillTimer;
  QByteArray FPending;
  bool FDropping = false;  // the rest of an over-long line is skipped
  bool FTerminating = false;
};

// The arguments of an upload: the login, the title (the output file's name without folder and
// extension), a blank, the category "Entertainment", 1 and the output file's full path.
QStringList UploadArguments(const QString& Login, const QString& OutputFile);
// The login check: the program started with the login alone (the password on its input) until its
// first login answer: 0 refused, 1 accepted, 2 no connection (also when it ends without an answer,
// does not start, or gives none within TimeoutMs). The program is then stopped; the wait lets the
// window's events run.
int32_t UploadLoginCheck(const QString& Program, const QString& Login, const QString& Password,
                         int32_t TimeoutMs = 60000);
