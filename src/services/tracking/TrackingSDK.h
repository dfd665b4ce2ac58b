// TrackingSDK: the usage-tracking client. TTrackingAPI turns each call into a message (a name and
// lines of the form key "=" value) and hands it to the sender TTrackingThread, which writes every
// message into a log of the run and posts the ones meant for the tracking gate as JSON. The gate's
// address is the setting "Tracking" of "Hosts"; with no address nothing starts and nothing is sent.
// Callers never wait for the network, except FinalSDK for at most a few seconds.
#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include "services/tracking/TrackingUtils.h"
#include "platform/base/DateTimeUtils.h"
#include "platform/net/HttpClient.h"

class QFile;

enum TTrackingMessageType { tmtLog = 0, tmtWeb = 1, tmtAll = 2 };

struct TTrackingMessage {
  TDateTime DateTime = 0;  // queuing time in tracking time
  QString MessageName;
  TTrackingMessageType MessageType = tmtLog;
  bool MessageLineBreak = false;
  QString MessageValues;
  bool CollectSystemInfo = false;  // the sender fills the values of "SystemInfo" when it reaches it
};

// The waits of the sender; tests shorten them.
struct TTrackingTimeouts {
  int32_t LogOpenMs = 5000;    // trying to create the run's log, once per run
  int32_t FinalWaitMs = 3000;  // FinalSDK's wait for the queue, then the rest is only logged
  int32_t PostMs = 10000;      // read time-out of a JSON post and of a "Log_User" upload
  int32_t FormPostMs = 5000;   // read time-out of a post with the run log attached
};

// The text of a log entry: ("[+]" sent, "[-]" not) + ("[ ] " log only, "[!] " for the gate) + the
// time "dd.MM.yyyy H:mm:ss" + " - " + name; with LineBreak the values follow on their own lines and
// an empty line, else ": " + values (when there are any); CR LF ends each line.
QString TrackingLogEntry(TDateTime Time, const QString& Name, TTrackingMessageType Kind, bool LineBreak,
                         const QString& Values, bool Sent);
// The JSON text posted for a message: {Name: {key: value ...}} from Header + "; " + Values, where
// every "; " starts a line and the first occurrence of a key wins.
QByteArray TrackingJson(const QString& Name, const QString& Values, const QString& Header);
// Values as queued: a "/", "~/" or "file:" that begins a word, and the rest of its line, become
// "<path>", so that paths of the user's files stay on the machine.
QString TrackingCleanValues(const QString& Values);

class TTrackingThread : public QThread {
public:
  TTrackingThread(const QString& LogPath, int32_t TimeZone, const QString& HeaderStr, const QString& GateURL);
  ~TTrackingThread() override;

  void AddMessage(const QString& Name, TTrackingMessageType Kind, bool LineBreak, const QString& Values,
                  bool CollectSystemInfo = false);
  // Asks the thread to end once its queue is worked off, waits at most WaitMs for it, then cancels
  // the post in flight, logs the rest unsent and joins the thread.
  void Finish(int32_t WaitMs);
  QString LogFile() const;  // after the thread ended, or for tests

  // Posts one message to GateURL: the JSON alone, or with the log of the run attached (for
  // "Exception_Show" with a header and a non-empty log). True when the gate answered with a 2xx.
  // Runs on any thread but the UI thread.
  static bool SendMessageToWebEx(const QString& GateURL, const QString& Name, const QString& Values,
                                 const QString& Header, const QString& LogFileName, const QByteArray& LogData,
                                 QString& AnswerSaver, const PHttpCancelToken& Cancel = {});

  TSystemInformationTracking SystemInformation;  // the screens filled by the client; the rest here
  QString SystemRoot = QStringLiteral("/");      // where /proc and /sys are read

protected:
  void run() override;

private:
  TDateTime TrackingNow() const;
  bool GetNextMessage(TTrackingMessage& Message);
  void WriteEvent(const QString& Name, TTrackingMessageType Kind, bool LineBreak, const QString& Values, bool Sent);
  void WriteLogLine(TDateTime Time, const QString& Name, TTrackingMessageType Kind, bool LineBreak,
                    const QString& Values, bool Sent);
  bool OpenLog();
  bool SendToWeb(const QString& Name, const QString& Values, const QString& Header = QString());
  bool SendLogFile(const QString& Name, const QStringList& Lines, const QString& Header);
  QString SendOldLogs();
  void HandleMessage(const TTrackingMessage& M);
  QString SystemInfoValues();

  const int32_t TimeZone;
  const QString HeaderStr;
  const QString GateURL;
  std::deque<TTrackingMessage> Messages;
  std::mutex CriticalSection;  // guards Messages and FTerminate
  std::condition_variable FWake;
  bool FTerminate = false;
  std::atomic<bool> FAbandon{false};  // FinalSDK stopped waiting: post nothing more
  PHttpCancelToken FCancel = std::make_shared<THttpCancelToken>();
  // Touched only by the sending thread while it runs.
  QString LogPath;
  QString FLogFile;
  std::unique_ptr<QFile> LogFileStream;
  std::unique_ptr<QLockFile> FLogLock;  // marks the run's log as live for other runs
  bool FLogGaveUp = false;
  bool FoundConnection = true;
};

class TTrackingAPI {
public:
  // The one object, made stopped by InitFoundation and freed by FinalizeFoundation (after FinalSDK
  // when still started).
  static void CreateInstance();
  static void FreeInstance();

  static bool InitSDK(const QString& ProjectID, const QString& ProjectVersion, const QString& ProjectABVersion,
                      const QString& LogPath, const QString& UserSuffix);
  static bool FinalSDK();
  static bool IsInit();
  static bool IsEnabledAPIInRegistry();
  static void EnableAPIInRegistry();
  static void DisableAPIInRegistry();
  static void SendEvent(const QString& EventName, const QString& Value1 = QString(), const QString& Value2 = QString(),
                        const QString& Value3 = QString(), const QString& Value4 = QString(),
                        const QString& Value5 = QString(), const QString& Value6 = QString(),
                        const QString& Value7 = QString(), const QString& Value8 = QString());
  static void SendOpenWindow(const QString& Window);
  static void SendCloseWindow(const QString& Window);
  static void SendException(const std::exception* E, const QString& FormName, const QString& ControlName);
  static void SendException(const QString& ClassName, const QString& Message, const QString& FormName,
                            const QString& ControlName);
  static void SendLogMessage(const QString& Text);
  static void SendUnistallEvent(const QString& ProjectID, const QString& ProjectVersion,
                                const QString& ProjectABVersion, const QString& UserSuffix);
  static bool FirstException();

  // The build switch: on; tests may clear it.
  static std::atomic<bool> BuildAllowsTracking;
  // Waits of the sender (tests shorten them) and where system information is read (fixtures).
  static TTrackingTimeouts Timeouts;
  static QString SystemRoot;
  // For tests: the run's identity header and the sender (null when stopped).
  static QString HeaderStr();
  static TTrackingThread* Thread();

private:
  TTrackingAPI();
  ~TTrackingAPI();
  void ResetState();
  void StopThread();
  void MakeIdentifiers(bool NewRun, const QString& UserSuffix);
  bool HasProjectIdentity() const;
  QString BuildHeader() const;
  void Queue(const QString& Name, TTrackingMessageType Kind, bool LineBreak, const QString& Values,
             bool CollectSystemInfo = false);

  QString FProjectID, FProjectVersion, FProjectABVersion, FHardID, FMacID, FSessionID;
  TSystemInformationTracking FSystemInformation;
  TWindowTimesHelper WindowTimesHelper;
  bool FInitComplete = false;
  std::unique_ptr<TTrackingThread> FTrackingThread;
  bool FFirstException = true;
};
