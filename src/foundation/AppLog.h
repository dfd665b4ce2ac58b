// AppLog: the process-wide application log. Every module reports progress, warnings and caught
// exceptions through the one instance AppLog; the log formats each line ("I: ", "W: ", "E: ") and
// hands it to its line writer.
//
// The line writer writes no file: it passes the line to the sink, which is empty unless a test
// installs one. The log still prepares its folder (the temporary folder + "VLM Software/
// TessaroMEDIA/") and deletes an old "log.txt" there that is larger than 100000 bytes.
//
// Every thread may log; the line writer's lock serialises the lines.
#pragma once

#include <QString>
#include <functional>
#include <mutex>

#include "platform/base/Exceptions.h"

using TAppLogSink = std::function<void(const QString& Line)>;

class TAppLog {
public:
  // Prepares the folder and writes an empty line and the header
  // "START (Version <ProjectVersion>[<GetFileVersionText>]) <short date> <long time>".
  TAppLog();
  // Writes "FINISH".
  ~TAppLog();
  TAppLog(const TAppLog&) = delete;
  TAppLog& operator=(const TAppLog&) = delete;

  void LogI(const QString& Info);
  void LogW(const QString& Warning);
  void LogE(const QString& Error);
  // "E: " + the exception's class name + " - " + its message.
  void LogE(const Exception& E);

  // The log folder, with a trailing "/".
  const QString& Path() const { return FPath; }

  // Installs the process-wide sink of the line writer (an empty function removes it). The sink is
  // called under the line writer's lock, one line at a time.
  static void SetLineSink(TAppLogSink Sink);

private:
  void WriteLine(const QString& Line);

  QString FPath;
};

// The log of the process; created by InitFoundation (CreateAppLog), freed by FinalizeFoundation.
extern TAppLog* AppLog;

// Creates AppLog unless it exists.
void CreateAppLog();
// Frees AppLog (which writes "FINISH").
void FreeAppLog();

// The program's file version: "21.1.0.<build>", the build number compiled in (0 unless set).
QString GetFileVersionText();
