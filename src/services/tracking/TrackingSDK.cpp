/*
 * Reports program events to a web address and keeps a log file of the run beside it. The static
 * calls of TTrackingAPI build key=value texts and put them in the queue of one TTrackingThread,
 * which writes the log and does the posting, so callers do not wait for the network. InitSDK must
 * succeed before queued events are accepted; FinalSDK adds a goodbye, lets the queue drain for a
 * limited time and clears the state. The log doubles as a store: entries whose post failed are
 * marked there, and the thread of a later run sends them before it turns to its own queue.
 */
#include "services/tracking/TrackingSDK.h"

#include "platform/base/TsanAnnotations.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <thread>

#include "controls/FolderList.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Registry.h"
#include "platform/base/Clock.h"

namespace {

const QString TrackingCrLf = QStringLiteral("\r\n");
const QString TrackingDateFormat = QStringLiteral("dd.MM.yyyy H:mm:ss");
const QString TrackingSwitchName = QStringLiteral("TrackingDisabled");
constexpr int TrackingKeptOldLogs = 20;
// 8 << 20 is 8388608 bytes. It is compared with the size on disk, where a UTF-16 unit takes two
// bytes, so it allows about four million characters.
constexpr qint64 TrackingMaxOldLogBytes = 8 << 20;

TTrackingAPI* gTrackingAPI = nullptr;

// Writes the low byte first whatever the machine's own order: the letter A (0x0041) becomes 41 00.
// No byte order mark is added here.
QByteArray TrackingUtf16Bytes(const QString& Text) {
  QByteArray bytes;
  bytes.reserve(Text.size() * 2);
  for (const QChar c : Text) {
    const char16_t u = c.unicode();
    bytes.append(static_cast<char>(u & 0xFF));
    bytes.append(static_cast<char>(u >> 8));
  }
  return bytes;
}

// Accepts text with or without the byte order mark, since a log written by WriteLogLine has none
// and one put back by SendOldLogs starts with it. An odd last byte is dropped: 5 bytes give 2
// characters.
QString TrackingFromUtf16(QByteArray Bytes) {
  if (Bytes.startsWith("\xFF\xFE")) Bytes.remove(0, 2);
  QString text;
  text.reserve(Bytes.size() / 2);
  for (qsizetype i = 0; i + 1 < Bytes.size(); i += 2)
    text.append(QChar(static_cast<char16_t>(static_cast<uint8_t>(Bytes[i]) | (static_cast<uint8_t>(Bytes[i + 1]) << 8))));
  return text;
}

// The lines of a text as a string list reads them: a final line break ends the last line.
QStringList TrackingSplitLines(const QString& Text) {
  QString text = Text;
  // The pair has to go first; replacing the lone carriage return earlier would turn one line break
  // into two and add empty lines.
  text.replace(TrackingCrLf, QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = text.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Ends the last line with a break as well, which TrackingSplitLines takes off again, so a text
// survives the round trip with its line count unchanged.
QString TrackingJoinLines(const QStringList& Lines) {
  QString text;
  for (const QString& l : Lines) text += l + TrackingCrLf;
  return text;
}

// Log12.log matches, while its lock file Log12.log.lock does not, so SendOldLogs does not take
// lock files for logs.
bool TrackingIsLogName(const QString& FileName) {
  static const QRegularExpression pattern(QStringLiteral("^Log\\d+\\.log$"));
  return pattern.match(FileName).hasMatch();
}

bool TrackingOpenSwitchKey(TRegistry& Reg) { return OpenProgramRegKey(&Reg); }

}  // namespace

// ---- Texts ----

QString TrackingLogEntry(TDateTime Time, const QString& Name, TTrackingMessageType Kind, bool LineBreak,
                         const QString& Values, bool Sent) {
  const QString date = DateTimeToQDateTime(Time).toString(TrackingDateFormat);
  // SendOldLogs cuts entries by position, so this layout must not shift: the sent mark fills
  // characters 0 to 2, the kind mark 3 to 5, a blank follows and the date starts at 7.
  const QString head = (Kind == tmtLog ? QStringLiteral("[ ] ") : QStringLiteral("[!] ")) + date + QStringLiteral(" - ") + Name;
  const QString line = (Sent ? QStringLiteral("[+]") : QStringLiteral("[-]")) + head;
  // The long form puts the values on lines of their own and closes with an empty line; the short
  // form keeps them behind a colon and a blank. SendOldLogs tells the two apart by the number of
  // lines.
  if (LineBreak) return line + TrackingCrLf + Values + TrackingCrLf + TrackingCrLf;
  if (!Values.isEmpty()) return line + QStringLiteral(": ") + Values + TrackingCrLf;
  return line + TrackingCrLf;
}

// Turns key=value lines into one object under Name. With Name Events, header A=1 and B=2 and
// values "B=3; C=4", the member Events holds A "1", B "2" and C "4".
QByteArray TrackingJson(const QString& Name, const QString& Values, const QString& Header) {
  // The header goes first because the first occurrence of a key wins below. Both line breaks and
  // "; " separate pairs, so callers may use either.
  QString text = Header + QStringLiteral("; ") + Values;
  text.replace(QStringLiteral("; "), TrackingCrLf);
  text = text.trimmed();
  nlohmann::ordered_json members = nlohmann::ordered_json::object();
  for (const QString& line : TrackingSplitLines(text)) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A line without a key in front of the equals sign is left out. The split is at the first
    // sign, so X=a=b gives the key X and the value a=b.
    if (eq <= 0) continue;
    const std::string key = line.left(eq).toStdString();
    if (members.contains(key)) continue;  // the first occurrence wins: no value overwrites the identity
    members[key] = line.mid(eq + 1).toStdString();
  }
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc[Name.toStdString()] = std::move(members);
  // Compact output on one line. The replace handler substitutes bytes that are not valid UTF-8,
  // where the default handler would throw and lose the whole message.
  const std::string dumped = doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return QByteArray::fromStdString(dumped);
}

QString TrackingCleanValues(const QString& Values) {
  // A word begins at the start, after a blank or line break, after "=" of a key, or after an
  // opening quote or bracket.
  static const QRegularExpression path(QStringLiteral("(?<![^\\s=(\"'«])(?:/|~/|file:)[^\\r\\n]*"));
  // The match runs to the end of the line because paths may contain blanks: in "Message=/home/a
  // b.avi missing" all after the equals sign is replaced. In "and/or" the slash follows a letter,
  // so it stays.
  QString cleaned = Values;
  cleaned.replace(path, QStringLiteral("<path>"));
  return cleaned;
}

// ---- TTrackingThread ----

TTrackingThread::TTrackingThread(const QString& LogPath, int32_t TimeZone, const QString& HeaderStr,
                                 const QString& GateURL)
    : TimeZone(TimeZone), HeaderStr(HeaderStr), GateURL(GateURL), LogPath(LogPath) {}

TTrackingThread::~TTrackingThread() {
  // A QThread must not be destroyed while it runs. A wait of 0 gives the queue no time to drain
  // and goes straight to cancelling, unless the thread has just ended.
  if (isRunning()) Finish(0);
}

// Shifts local time to the zone three hours ahead of UTC, so that entries of different users
// compare. TDateTime counts days, hence the 24: in zone 5, 12:00 becomes 10:00.
TDateTime TTrackingThread::TrackingNow() const { return Now() + (3.0 - TimeZone) / 24.0; }

void TTrackingThread::AddMessage(const QString& Name, TTrackingMessageType Kind, bool LineBreak, const QString& Values,
                                 bool CollectSystemInfo) {
  {
    std::lock_guard lock(CriticalSection);
    // The time is taken when the event is queued, so a message that waits behind a slow post still
    // carries the moment it happened.
    Messages.push_back({TrackingNow(), Name, Kind, LineBreak, Values, CollectSystemInfo});
  }
  FWake.notify_all();
}

bool TTrackingThread::GetNextMessage(TTrackingMessage& Message) {
  std::unique_lock lock(CriticalSection);
  // The condition is tested under the lock, so a message added before the wait begins is not
  // missed and a wake-up without cause goes back to sleep.
  FWake.wait(lock, [this]() { return FTerminate || !Messages.empty(); });
  if (Messages.empty()) return false;  // asked to end, and the queue is worked off
  Message = std::move(Messages.front());
  Messages.pop_front();
  return true;
}

// Ends the thread in two stages: up to WaitMs for the queue to be worked off, then cancelling and
// a wait without limit, because the object may be destroyed once this returns. Messages still
// queued after the cancel are logged as unsent rather than posted.
void TTrackingThread::Finish(int32_t WaitMs) {
  {
    std::lock_guard lock(CriticalSection);
    FTerminate = true;
  }
  FWake.notify_all();
  // Negative values are raised to 0, since a deadline of -1 would mean waiting for ever.
  if (!wait(QDeadlineTimer(std::max(0, WaitMs)))) {
    // Set before the running request is cancelled, so that the thread does not start another post
    // as soon as the cancelled one returns. It also ends the retries in OpenLog.
    FAbandon = true;
    FCancel->Cancel();
    wait();
  }
  // QThread::wait() can return through Qt's own futex alone; what run() wrote is ours from here on.
  TsanAcquire(this);
}

QString TTrackingThread::LogFile() const { return FLogFile; }

void TTrackingThread::run() {
  // This first entry also creates the log. SendOldLogs needs its path, both to find the folder and
  // to leave the run's own log out.
  WriteEvent(QStringLiteral("BEGIN APP"), tmtLog, false, QString(), true);
  // Stores the identity header in the log itself, so that a later run can resend entries under the
  // identity of the run that wrote them.
  WriteEvent(QStringLiteral("UserID"), tmtLog, true, HeaderStr, true);
  const QString status = SendOldLogs();
  WriteEvent(QStringLiteral("Send_Old_Logs"), tmtLog, false, status, true);
  TTrackingMessage m;
  while (GetNextMessage(m)) {
    // Caught per message, so one that fails to be handled does not end the thread and strand the
    // rest of the queue.
    try {
      HandleMessage(m);
    } catch (...) {
    }
  }
  // SendLogFile looks for this entry to tell a run that ended in order from one that broke off.
  WriteEvent(QStringLiteral("END APP"), tmtLog, false, QString(), true);
  // The file is closed before its lock is released; the other way round, another run could take
  // the log for an old one while it is still open.
  LogFileStream.reset();
  FLogLock.reset();
  TsanRelease(this);  // handed to the thread that waits in Finish()
}

void TTrackingThread::HandleMessage(const TTrackingMessage& M) {
  QString values = M.MessageValues;
  if (M.CollectSystemInfo) {
    values = SystemInfoValues();
    if (values.isEmpty()) return;  // incomplete: not sent
  }
  // Messages of this kind stay local. They carry the sent mark because nothing is left to send.
  if (M.MessageType == tmtLog) {
    WriteLogLine(M.DateTime, M.MessageName, M.MessageType, M.MessageLineBreak, values, true);
  } else if (M.MessageName != QLatin1String("Exception_Show")) {
    // Posted before it is logged, since the entry records the outcome: a failure is written as
    // [-][!], the mark SendOldLogs searches for.
    const bool ok = SendToWeb(M.MessageName, values);
    WriteLogLine(M.DateTime, M.MessageName, M.MessageType, M.MessageLineBreak, values, ok);
  } else {
    // Logged first, so that the log sent with it holds the entry.
    WriteLogLine(M.DateTime, M.MessageName, tmtLog, M.MessageLineBreak, values, true);
    // A failed post adds a second entry marked unsent, as the first one was written as a plain log
    // line that a later run would not resend.
    if (!SendToWeb(M.MessageName, values))
      WriteLogLine(M.DateTime, M.MessageName, M.MessageType, M.MessageLineBreak, values, false);
  }
}

QString TTrackingThread::SystemInfoValues() {
  // Works on the member by reference: InitSDK has already put the screen data in, and the
  // collecting call adds to the same record.
  TSystemInformationTracking& s = SystemInformation;
  if (!CollectSystemInformation(s, SystemRoot)) return QString();
  const QStringList lines = {
      QStringLiteral("OSVersion=") + s.OSVersion,
      QStringLiteral("OSBits=") + s.OSBits,
      QStringLiteral("OSLang=") + QString::number(s.OSLangID),
      QStringLiteral("OSZone=") + QString::number(s.OSTimezone),
      QStringLiteral("ScreenSize=") + s.ScreenSize,
      QStringLiteral("ScreenPPI=") + s.ScreenPPI,
      QStringLiteral("ScreenMonitors=") + QString::number(s.ScreenCountMonitors),
      QStringLiteral("CPUVendor=") + s.CPUVendor,
      QStringLiteral("CPUModel=") + s.CPUModel,
      QStringLiteral("CPUCore=") + QString::number(s.CPUCoreCount),
      QStringLiteral("RAM=") + QString::number(s.RAMSize),
      QStringLiteral("GPUVendor=") + s.GPUVendor,
      QStringLiteral("GPUModel=") + s.GPUModel,
      QStringLiteral("GPUDrivers=") + s.GPUFoundDrivers,
      QStringLiteral("GPUOpenGL=") + s.GPUOpenGLVersion,
      QStringLiteral("AntivirusVendor=") + s.AntivirusVendor,
      QStringLiteral("AntivirusVendor2=") + s.AntivirusVendor2,
      QStringLiteral("EnvApps=") + s.EnvironmentApps,
  };
  return lines.join(TrackingCrLf);
}

void TTrackingThread::WriteEvent(const QString& Name, TTrackingMessageType Kind, bool LineBreak, const QString& Values,
                                 bool Sent) {
  WriteLogLine(TrackingNow(), Name, Kind, LineBreak, Values, Sent);
}

// Creates the run's log: the smallest free "Log" + N + ".log", made exclusively and marked live by
// a lock, so that two running programs never share one. Tried for a while once per run; after that
// the run posts without a log.
bool TTrackingThread::OpenLog() {
  if (LogFileStream) return true;
  if (FLogGaveUp) return false;
  // The lines below rely on the closing slash: it is chopped for the folder check and file names
  // are appended straight to it.
  if (!LogPath.endsWith(QLatin1Char('/'))) LogPath += QLatin1Char('/');
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const QFileInfo folder(LogPath.chopped(1));
    if (folder.exists() && !folder.isDir()) break;  // no waiting turns a file into a folder
    if (QDir().mkpath(LogPath)) {
      for (int n = 1; n < 100000; ++n) {
        const QString name = LogPath + QStringLiteral("Log%1.log").arg(n);
        if (QFileInfo::exists(name)) continue;
        auto lock = std::make_unique<QLockFile>(name + QStringLiteral(".lock"));
        // With 0 a lock does not go stale through age, so a program that runs for days keeps its
        // log.
        lock->setStaleLockTime(0);
        // The lock is taken before the file is made, so another run that sees the new file finds
        // it already locked. If the lock is held, the next number is tried.
        if (!lock->tryLock(0)) continue;
        auto file = std::make_unique<QFile>(name);
        if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
          if (QFileInfo::exists(name)) continue;  // taken meanwhile by another run
          break;
        }
        FLogFile = name;
        LogFileStream = std::move(file);
        FLogLock = std::move(lock);
        return true;
      }
    }
    // Bounds the retries for a folder that cannot be made or written yet. FAbandon cuts them short
    // so that Finish does not have to sit out the whole time.
    if (FAbandon || std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(TTrackingAPI::Timeouts.LogOpenMs))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Remembered for the run; otherwise each further log line would wait out the same timeout again.
  FLogGaveUp = true;
  return false;
}

void TTrackingThread::WriteLogLine(TDateTime Time, const QString& Name, TTrackingMessageType Kind, bool LineBreak,
                                   const QString& Values, bool Sent) {
  if (!OpenLog()) return;
  LogFileStream->write(TrackingUtf16Bytes(TrackingLogEntry(Time, Name, Kind, LineBreak, Values, Sent)));
  // SendToWeb reads the log through a second file object, which would miss entries still in this
  // one's buffer.
  LogFileStream->flush();
}

// Posts under the given header, or the run's own when it is empty. The first failure clears
// FoundConnection, and from then on calls return false at once, so an offline run does not wait
// for a timeout per message.
bool TTrackingThread::SendToWeb(const QString& Name, const QString& Values, const QString& Header) {
  if (!FoundConnection || FAbandon) return false;
  QByteArray logData;
  if (LogFileStream && !FLogFile.isEmpty()) {
    QFile read(FLogFile);
    if (read.open(QIODevice::ReadOnly)) logData = read.readAll();
  }
  QString answer;
  FoundConnection = SendMessageToWebEx(GateURL, Name, Values, Header.isEmpty() ? HeaderStr : Header, FLogFile,
                                       logData, answer, FCancel);
  return FoundConnection;
}

// Uses no thread state, so the uninstall notice can call it without a running thread. The log goes
// along as a second form part just for Exception_Show, and only when header, file name and log
// data are all present; otherwise the JSON is the whole body. An exception counts as a failed
// post.
bool TTrackingThread::SendMessageToWebEx(const QString& GateURL, const QString& Name, const QString& Values,
                                         const QString& Header, const QString& LogFileName, const QByteArray& LogData,
                                         QString& AnswerSaver, const PHttpCancelToken& Cancel) {
  try {
    const QByteArray json = TrackingJson(Name, Values, Header);
    const bool attach = Name == QLatin1String("Exception_Show") && !Header.isEmpty() && !LogFileName.isEmpty() &&
                        !LogData.isEmpty();
    THttpRequest request;
    request.Method = "POST";
    if (attach) {
      request.URL = GateURL + QStringLiteral("?form=1");
      request.Parts = {{"json", "application/json", "utf-8", QByteArray(), json, QByteArray()},
                       {"filename", "application/octet-stream", QByteArray(),
                        QFileInfo(LogFileName).fileName().toUtf8(), LogData, QByteArray()}};
      request.ReadTimeoutMs = TTrackingAPI::Timeouts.FormPostMs;
    } else {
      request.URL = GateURL;
      request.ContentType = "application/json";
      request.Body = json;
      request.ReadTimeoutMs = TTrackingAPI::Timeouts.PostMs;
    }
    const THttpResponse response = THttpClient::Send(request, Cancel);
    AnswerSaver = QString::fromUtf8(response.Body);
    return response.Ok;
  } catch (...) {
    return false;
  }
}

bool TTrackingThread::SendLogFile(const QString& Name, const QStringList& Lines, const QString& Header) {
  if (!FoundConnection || FAbandon) return false;
  const QString text = TrackingJoinLines(Lines);
  if (text.trimmed().isEmpty()) return false;
  // The END APP entry is written when the thread finishes in order, so its absence marks a run
  // that broke off.
  const QString values = text.contains(QLatin1String(" - END APP")) ? QStringLiteral("Successful=1")
                                                                     : QStringLiteral("Successful=0");
  THttpRequest request;
  request.Method = "POST";
  request.URL = GateURL + QStringLiteral("?form=1");
  request.Parts = {{"json", "application/json", "utf-8", QByteArray(), TrackingJson(Name, values, Header), QByteArray()},
                   {"log", "application/octet-stream", "utf-8", QByteArray(), text.toUtf8(), QByteArray()}};
  request.ReadTimeoutMs = TTrackingAPI::Timeouts.PostMs;
  return THttpClient::Send(request, FCancel).Ok;
}

// Works off the logs of earlier runs in two passes: the first picks which to keep and deletes the
// surplus, the second resends unsent entries, uploads each log and puts back those that failed.
// The returned text becomes the Send_Old_Logs entry in the current log.
QString TTrackingThread::SendOldLogs() {
  try {
    if (FLogFile.isEmpty()) return QStringLiteral("No error");
    const QString folder = QFileInfo(FLogFile).absolutePath() + QLatin1Char('/');
    QStringList names;
    ScanFolder(folder, nullptr, &names, -1, false, false);
    struct OldLog {
      QString Path;
      QDateTime Modified;
    };
    std::vector<OldLog> logs;
    for (const QString& name : names) {
      const QString path = folder + name;
      if (!TrackingIsLogName(name) || path.compare(FLogFile, Qt::CaseInsensitive) == 0) continue;
      const QFileInfo info(path);
      if (!info.isFile() || info.isSymLink()) continue;
      logs.push_back({path, info.lastModified()});
    }
    // The newest first; those past the kept number are deleted unsent.
    std::stable_sort(logs.begin(), logs.end(), [](const OldLog& a, const OldLog& b) { return a.Modified > b.Modified; });
    int kept = 0;
    std::vector<QString> toSend;
    for (const OldLog& log : logs) {
      QLockFile lock(log.Path + QStringLiteral(".lock"));
      lock.setStaleLockTime(0);  // only a lock of a program that ended is stale
      if (!lock.tryLock(0)) continue;  // the live log of another running program
      // Only kept logs count towards the limit. Of 23 free logs with one oversized among the
      // newest, 20 are kept and 3 deleted.
      if (kept >= TrackingKeptOldLogs || QFileInfo(log.Path).size() > TrackingMaxOldLogBytes) {
        QFile::remove(log.Path);
      } else {
        ++kept;
        toSend.push_back(log.Path);
      }
      lock.unlock();
    }
    // The oldest first, in the order of their names.
    std::sort(toSend.begin(), toSend.end(), [&names, &folder](const QString& a, const QString& b) {
      return names.indexOf(a.mid(folder.size())) < names.indexOf(b.mid(folder.size()));
    });
    for (const QString& path : toSend) {
      // Locked again, as the first pass released its lock and another program may have started on
      // the same log since.
      QLockFile lock(path + QStringLiteral(".lock"));
      lock.setStaleLockTime(0);
      if (!lock.tryLock(0)) continue;
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QByteArray bytes = file.readAll();
      file.close();
      QStringList lines = TrackingSplitLines(TrackingFromUtf16(bytes));
      // Removed before sending and written back below if something failed, so a log that went out
      // completely is not sent twice.
      QFile::remove(path);
      const QString text = lines.join(TrackingCrLf);
      const qsizetype userId = text.indexOf(QLatin1String(" - UserID"));
      if (userId < 0) continue;
      // The marker " - UserID" is 9 characters long. The header follows on the next lines and
      // reaches to the bracket that opens the next entry.
      QString header = text.mid(userId + 9);
      const qsizetype bracket = header.indexOf(QLatin1Char('['));
      if (bracket >= 0) header.truncate(bracket);
      header = header.trimmed();

      bool failed = false;
      for (qsizetype i = 0; i < lines.size() && !failed;) {
        if (!lines[i].startsWith(QLatin1String("[-][!]"))) {
          ++i;
          continue;
        }
        qsizetype end = i + 1;
        // An entry runs until a line with brackets at positions 0 and 2, the shape of a sent mark,
        // so value lines in between belong to it.
        while (end < lines.size() &&
               !(lines[end].size() >= 4 && lines[end][0] == QLatin1Char('[') && lines[end][2] == QLatin1Char(']')))
          ++end;
        const QString first = lines[i];
        QString values;
        if (end - i == 1) {
          // The time in the entry has colons but no blank after them, so the first colon with a
          // blank is the one behind the name. "Close_Window: Window=Main" gives the value
          // Window=Main.
          const qsizetype colon = first.indexOf(QLatin1String(": "));
          if (colon >= 0) values = first.mid(colon + 2).trimmed();
        } else {
          values = lines.mid(i + 1, end - i - 1).join(TrackingCrLf).trimmed();
        }
        const qsizetype dash = first.indexOf(QLatin1String(" - "));
        QString name, date;
        if (dash >= 0) {
          name = first.mid(dash + 3);
          const qsizetype colon = name.indexOf(QLatin1Char(':'));
          if (colon >= 0) name.truncate(colon);
          // Seven characters of marks precede the date, so a dash at 7 or earlier leaves no date
          // and the entry is not resent.
          if (dash > 7) date = first.mid(7, dash - 7);
        }
        if (!name.isEmpty() && !date.isEmpty()) {
          // The post happens in a later run, so the time of the event travels as a value of its
          // own.
          values += QStringLiteral("; UserDate=") + date;
          // A sent entry gets its mark changed in the list, so if the log is put back, that entry
          // is not posted again. The first failure ends the loop.
          if (SendToWeb(name, values, header))
            lines[i] = QStringLiteral("[+]") + first.mid(3);
          else
            failed = true;
        }
        i = end;
      }
      bool keep = failed;
      if (!failed && !TrackingJoinLines(lines).trimmed().isEmpty()) {
        // A log whose upload fails is kept too, so that a later run tries again.
        FoundConnection = SendLogFile(QStringLiteral("Log_User"), lines, header);
        keep = !FoundConnection;
      }
      if (keep) {
        QFile back(path);
        // NewOnly refuses to overwrite a file that has appeared under this name in the meantime.
        if (back.open(QIODevice::WriteOnly | QIODevice::NewOnly))
          back.write(QByteArray("\xFF\xFE", 2) + TrackingUtf16Bytes(TrackingJoinLines(lines)));
      }
      lock.unlock();
      QFile::remove(path + QStringLiteral(".lock"));
    }
    return QStringLiteral("No error");
  } catch (const std::exception& e) {
    return ExceptionClassName(e) + QStringLiteral(": ") + ExceptionMessage(e);
  } catch (...) {
    return QStringLiteral("Exception: unknown");
  }
}

// ---- TTrackingAPI ----

std::atomic<bool> TTrackingAPI::BuildAllowsTracking{true};
TTrackingTimeouts TTrackingAPI::Timeouts;
QString TTrackingAPI::SystemRoot = QStringLiteral("/");

TTrackingAPI::TTrackingAPI() { ResetState(); }

TTrackingAPI::~TTrackingAPI() { StopThread(); }

void TTrackingAPI::CreateInstance() {
  if (!gTrackingAPI) gTrackingAPI = new TTrackingAPI;
}

void TTrackingAPI::FreeInstance() {
  if (!gTrackingAPI) return;
  // Has to come before the delete, since it reaches the instance through gTrackingAPI to send the
  // goodbye and stop the thread.
  FinalSDK();
  delete gTrackingAPI;
  gTrackingAPI = nullptr;
}

void TTrackingAPI::ResetState() {
  FInitComplete = false;
  FProjectID.clear();
  FProjectVersion.clear();
  FProjectABVersion.clear();
  FHardID.clear();
  FMacID.clear();
  FSessionID.clear();
  // A thread still running is ended by its destructor without time to drain, which is why FinalSDK
  // calls StopThread first.
  FTrackingThread.reset();
  FFirstException = true;
  WindowTimesHelper.Clear();
}

void TTrackingAPI::StopThread() {
  if (!FTrackingThread) return;
  FTrackingThread->Finish(Timeouts.FinalWaitMs);
  FTrackingThread.reset();
}

// NewRun false leaves the session identifier alone, as the uninstall notice brings its own. For a
// new run the random number keeps two starts within the same minute apart, where the short time
// format gives equal text.
void TTrackingAPI::MakeIdentifiers(bool NewRun, const QString& UserSuffix) {
  FHardID = GetSystemVolumeSerial() + UserSuffix;
  FMacID = GetMacAddress(SystemRoot) + UserSuffix;
  if (NewRun) {
    const QString now = QLocale().toString(ClockDateTime(), QLocale::ShortFormat);
    FSessionID = MD5HexLower(FHardID + FMacID + now +
                             QString::number(QRandomGenerator::global()->bounded(2147483647)));
  }
}

bool TTrackingAPI::HasProjectIdentity() const { return !FProjectID.isEmpty() && !FProjectVersion.isEmpty(); }

QString TTrackingAPI::BuildHeader() const {
  return QStringList{QStringLiteral("ID-Project=") + FProjectID, QStringLiteral("ID-Version=") + FProjectVersion,
                     QStringLiteral("ID-AB=") + FProjectABVersion, QStringLiteral("HardID=") + FHardID,
                     QStringLiteral("MacID=") + FMacID, QStringLiteral("SessionID=") + FSessionID}
      .join(TrackingCrLf);
}

void TTrackingAPI::Queue(const QString& Name, TTrackingMessageType Kind, bool LineBreak, const QString& Values,
                         bool CollectSystemInfo) {
  // Only the values are cleaned of paths here, not the name; without a thread the message is
  // dropped.
  if (FTrackingThread) FTrackingThread->AddMessage(Name, Kind, LineBreak, TrackingCleanValues(Values), CollectSystemInfo);
}

bool TTrackingAPI::InitSDK(const QString& ProjectID, const QString& ProjectVersion, const QString& ProjectABVersion,
                           const QString& LogPath, const QString& UserSuffix) {
  TTrackingAPI* api = gTrackingAPI;
  if (!api) return false;
  // A repeated call changes nothing: the running session keeps its identifiers and log path, and
  // the new arguments are ignored.
  if (IsInit()) return true;
  // Asked before the build check, so a user who has switched tracking off does not get the message
  // box.
  if (!IsEnabledAPIInRegistry()) return false;
  if (!BuildAllowsTracking) {
    ShowMessageBox(QStringLiteral("Трекинг в сборке для тестирования отключен!"), MB_OK | MB_ICONINFORMATION,
                   QStringLiteral("Модуль трекинга"));
    return false;
  }
  const QString gate = TrackingGateURL();
  if (gate.isEmpty()) {
    if (AppLog) AppLog->LogW(QStringLiteral("TrackingSDK: the tracking gate is not set, nothing is sent"));
    return false;
  }
  api->ResetState();
  api->MakeIdentifiers(true, UserSuffix);
  api->FProjectID = ProjectID;
  api->FProjectVersion = ProjectVersion;
  api->FProjectABVersion = ProjectABVersion;
  // An empty project or version leaves the thread unmade and the result false, so later events are
  // dropped.
  if (api->HasProjectIdentity()) {
    api->FSystemInformation = TSystemInformationTracking();
    CollectScreenInformation(api->FSystemInformation);
    api->FTrackingThread =
        std::make_unique<TTrackingThread>(LogPath, GetTimeZoneHours(), api->BuildHeader(), gate);
    // Handed over before start(), because run() reads these fields without a lock.
    api->FTrackingThread->SystemInformation = api->FSystemInformation;
    api->FTrackingThread->SystemRoot = SystemRoot;
    api->FTrackingThread->start();
    api->FInitComplete = true;
    api->Queue(QStringLiteral("Hello_Tracking"), tmtAll, false, QString());
    // Queued with no values: the flag makes the thread collect them, so the caller does not wait
    // for the hardware queries.
    api->Queue(QStringLiteral("SystemInfo"), tmtAll, true, QString(), true);
  }
  return api->FInitComplete;
}

bool TTrackingAPI::FinalSDK() {
  TTrackingAPI* api = gTrackingAPI;
  if (!api || !IsInit()) return false;
  // Queued before the thread is told to stop. GetNextMessage hands out what is left in the queue
  // first, so the goodbye still gets its turn.
  api->Queue(QStringLiteral("GoodBye_Tracking"), tmtAll, false, QString());
  api->StopThread();
  api->ResetState();
  return true;
}

bool TTrackingAPI::IsInit() { return gTrackingAPI && gTrackingAPI->FInitComplete && gTrackingAPI->FTrackingThread; }

// The presence of the value switches tracking off, whatever number it holds. If the key cannot be
// opened or reading throws, tracking counts as enabled.
bool TTrackingAPI::IsEnabledAPIInRegistry() {
  try {
    TRegistry reg;
    if (!TrackingOpenSwitchKey(reg)) return true;
    return !reg.ValueExists(TrackingSwitchName);
  } catch (...) {
    return true;
  }
}

void TTrackingAPI::EnableAPIInRegistry() {
  try {
    TRegistry reg;
    if (TrackingOpenSwitchKey(reg) && reg.ValueExists(TrackingSwitchName)) reg.DeleteValue(TrackingSwitchName);
  } catch (...) {
  }
}

// Takes effect at the next InitSDK, which reads the switch; a thread already running goes on.
// EnableAPIInRegistry undoes it by deleting the value.
void TTrackingAPI::DisableAPIInRegistry() {
  try {
    TRegistry reg;
    if (TrackingOpenSwitchKey(reg) && !reg.ValueExists(TrackingSwitchName)) reg.WriteInteger(TrackingSwitchName, 1);
  } catch (...) {
  }
}

void TTrackingAPI::SendEvent(const QString& EventName, const QString& Value1, const QString& Value2,
                             const QString& Value3, const QString& Value4, const QString& Value5,
                             const QString& Value6, const QString& Value7, const QString& Value8) {
  if (!IsInit() || EventName.isEmpty()) return;
  QStringList lines{QStringLiteral("EventName=") + EventName};
  const QString* values[] = {&Value1, &Value2, &Value3, &Value4, &Value5, &Value6, &Value7, &Value8};
  // Empty values are skipped but the numbering keeps its places: with the second one empty, the
  // lines are Value1 and Value3.
  for (int i = 0; i < 8; ++i)
    if (!values[i]->isEmpty()) lines << QStringLiteral("Value%1=").arg(i + 1) + *values[i];
  gTrackingAPI->Queue(QStringLiteral("Events"), tmtAll, true, lines.join(TrackingCrLf));
}

void TTrackingAPI::SendOpenWindow(const QString& Window) {
  if (!IsInit()) return;
  gTrackingAPI->WindowTimesHelper.OpenWindow(Window);
  gTrackingAPI->Queue(QStringLiteral("Open_Window"), tmtAll, false, QStringLiteral("Window=") + Window);
}

void TTrackingAPI::SendCloseWindow(const QString& Window) {
  if (!IsInit()) return;
  // Also closes the measurement that SendOpenWindow began, so the two must be given the same
  // window name.
  const int64_t seconds = gTrackingAPI->WindowTimesHelper.CloseWindow(Window);
  gTrackingAPI->Queue(QStringLiteral("Close_Window"), tmtAll, false,
                      QStringLiteral("Window=") + Window + QStringLiteral("; Duration=") + QString::number(seconds));
}

void TTrackingAPI::SendException(const std::exception* E, const QString& FormName, const QString& ControlName) {
  if (!IsInit() || !E) return;
  SendException(ExceptionClassName(*E), ExceptionMessage(*E), FormName, ControlName);
}

void TTrackingAPI::SendException(const QString& ClassName, const QString& Message, const QString& FormName,
                                 const QString& ControlName) {
  if (!IsInit() || ClassName.isEmpty()) return;
  const QString values = QStringList{QStringLiteral("Class=") + ClassName, QStringLiteral("Message=") + Message,
                                     QStringLiteral("Form=") + FormName, QStringLiteral("Control=") + ControlName}
                             .join(TrackingCrLf);
  // The first exception after InitSDK is posted together with the log; later ones are only logged,
  // so a repeating error does not flood the server.
  gTrackingAPI->Queue(QStringLiteral("Exception_Show"), gTrackingAPI->FFirstException ? tmtAll : tmtLog, true, values);
  gTrackingAPI->FFirstException = false;
}

void TTrackingAPI::SendLogMessage(const QString& Text) {
  if (!IsInit()) return;
  // The text travels as the message name, which Queue does not clean, so paths are taken out here.
  gTrackingAPI->Queue(TrackingCleanValues(Text), tmtLog, false, QString());
}

void TTrackingAPI::SendUnistallEvent(const QString& ProjectID, const QString& ProjectVersion,
                                     const QString& ProjectABVersion, const QString& UserSuffix) {
  try {
    TTrackingAPI* api = gTrackingAPI;
    if (!api || !IsEnabledAPIInRegistry() || !BuildAllowsTracking) return;
    const QString gate = TrackingGateURL();
    if (gate.isEmpty()) return;
    // The identity of a running client is left as it is.
    TTrackingAPI notice;
    notice.FProjectID = ProjectID;
    notice.FProjectVersion = ProjectVersion;
    notice.FProjectABVersion = ProjectABVersion;
    // Taken from the running client so that the notice belongs to the same session; it is empty if
    // InitSDK has not run.
    notice.FSessionID = api->FSessionID;
    notice.MakeIdentifiers(false, UserSuffix);
    const QString header = notice.BuildHeader();
    // The network is never awaited on the UI thread itself: the post runs on a thread of its own.
    std::thread post([&]() {
      QString answer;
      TTrackingThread::SendMessageToWebEx(gate, QStringLiteral("Unistall_Event"), QString(), header, QString(),
                                          QByteArray(), answer);
    });
    // The lambda holds references to the local texts, so the thread must end before they go out of
    // scope.
    post.join();
  } catch (...) {
  }
}

bool TTrackingAPI::FirstException() { return !gTrackingAPI || gTrackingAPI->FFirstException; }

QString TTrackingAPI::HeaderStr() { return gTrackingAPI ? gTrackingAPI->BuildHeader() : QString(); }

// The thread stays owned by the instance: the pointer is null before InitSDK and must not be kept
// past FinalSDK.
TTrackingThread* TTrackingAPI::Thread() { return gTrackingAPI ? gTrackingAPI->FTrackingThread.get() : nullptr; }
