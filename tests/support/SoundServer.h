// A private sound server for a test: a pulseaudio daemon (no autospawn, nothing of the user's) with
// its socket in a folder of the test, a null output and a sine source as the default input.
// PULSE_SERVER points at it while the object lives. Available() is false where pulseaudio is not
// installed (scripts/setup installs it).
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include "support/TestSupport.h"

class TSoundServer {
public:
  TSoundServer() {
    const QString Daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (Daemon.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()) return;
    FDir = MakeTestDir(QStringLiteral("sound-server"));
    FSocket = FDir + QStringLiteral("native");
    QFile Script(FDir + QStringLiteral("default.pa"));
    if (!Script.open(QIODevice::WriteOnly)) return;
    Script.write(QStringLiteral("load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n"
                                "load-module module-null-sink sink_name=null\n"
                                "load-module module-sine-source source_name=sine rate=44100\n"
                                "set-default-source sine\n")
                     .arg(FSocket)
                     .toUtf8());
    Script.close();
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("HOME"), FDir);
    Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FDir);
    Env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), FDir);
    FDaemon.setProcessEnvironment(Env);
    FDaemon.setProcessChannelMode(QProcess::MergedChannels);
    FDaemon.setStandardOutputFile(FDir + QStringLiteral("log"));
    FDaemon.start(Daemon, {QStringLiteral("-n"), QStringLiteral("-F"), Script.fileName(), QStringLiteral("--daemonize=no"),
                           QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no")});
    if (!FDaemon.waitForStarted()) return;
    FOld = qgetenv("PULSE_SERVER");
    FHadOld = qEnvironmentVariableIsSet("PULSE_SERVER");
    qputenv("PULSE_SERVER", (QStringLiteral("unix:") + FSocket).toUtf8());
    // Ready once it answers (the test's watchdog ends a server that never does).
    while (FDaemon.state() == QProcess::Running && !Pactl({QStringLiteral("info")}, nullptr)) QThread::msleep(50);
    FRunning = FDaemon.state() == QProcess::Running;
  }
  ~TSoundServer() {
    Stop();
    if (FDir.isEmpty()) return;
    if (FHadOld)
      qputenv("PULSE_SERVER", FOld);
    else
      qunsetenv("PULSE_SERVER");
  }
  TSoundServer(const TSoundServer&) = delete;

  bool Available() const { return FRunning; }
  // Ends the server (a crash, as far as its clients know).
  void Stop() {
    if (FDaemon.state() == QProcess::NotRunning) return;
    FDaemon.kill();
    FDaemon.waitForFinished();
    FRunning = false;
  }
  // Runs pactl against the server; its output in Out.
  bool Pactl(const QStringList& Args, QString* Out) {
    QProcess P;
    P.start(QStringLiteral("pactl"), Args);
    if (!P.waitForFinished(30000) || P.exitCode() != 0) return false;
    if (Out) *Out = QString::fromUtf8(P.readAllStandardOutput());
    return true;
  }
  QString SourceVolume() {
    QString Out;
    Pactl({QStringLiteral("get-source-volume"), QStringLiteral("sine")}, &Out);
    return Out;
  }
  QString SourceMute() {
    QString Out;
    Pactl({QStringLiteral("get-source-mute"), QStringLiteral("sine")}, &Out);
    return Out.trimmed();
  }

private:
  QProcess FDaemon;
  QString FDir, FSocket;
  QByteArray FOld;
  bool FHadOld = false;
  bool FRunning = false;
};
