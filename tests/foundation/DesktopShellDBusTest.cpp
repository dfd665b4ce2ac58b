// Showing a file in the file manager, against a private session bus of this test process.
//
// A process keeps its first connection to the session bus, so the bus address is set before the
// first use, and the tests that need a bus and the one that needs none each want a process of their
// own (CTest runs every test case so). In one process they run in the order written.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include "foundation/DesktopShell.h"
#include "support/DesktopSupport.h"
#include "support/TestSupport.h"

namespace {

// The file manager's side of the call.
class TFileManagerStub : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
  QStringList Calls() {
    QMutexLocker lock(&FMutex);
    return FCalls;
  }

public slots:
  void ShowItems(const QStringList& uris, const QString& startupId) {
    QMutexLocker lock(&FMutex);
    FCalls << uris.join(QLatin1Char('|')) + QLatin1Char(' ') + startupId;
  }

private:
  QMutex FMutex;  // guards FCalls: written on the stub's thread, read by the test
  QStringList FCalls;
};

enum class TBusState { Unused, Private, None };
TBusState gBusState = TBusState::Unused;
QProcess* gDaemon = nullptr;
QString gAddress;

// Starts a dbus-daemon of our own that knows no services to start on demand.
bool StartPrivateBus() {
  const QString dir = MakeTestDir(QStringLiteral("bus"));
  const QString config = dir + QStringLiteral("session.conf");
  const QByteArray text =
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
      "<busconfig>\n"
      "  <type>session</type>\n"
      "  <listen>unix:path=" +
      QFile::encodeName(dir) +
      "socket</listen>\n"
      "  <auth>EXTERNAL</auth>\n"
      "  <policy context=\"default\">\n"
      "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
      "    <allow eavesdrop=\"true\"/>\n"
      "    <allow own=\"*\"/>\n"
      "  </policy>\n"
      "</busconfig>\n";
  if (!WriteTestFile(config, text)) return false;
  gDaemon = new QProcess;
  gDaemon->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address=1")});
  if (!gDaemon->waitForStarted(5000)) return false;
  while (!gDaemon->canReadLine())
    if (!gDaemon->waitForReadyRead(5000)) return false;
  gAddress = QString::fromUtf8(gDaemon->readLine()).trimmed();
  qputenv("DBUS_SESSION_BUS_ADDRESS", gAddress.toUtf8());
  return !gAddress.isEmpty();
}

class ShowInFileManager : public ::testing::Test {
protected:
  static void TearDownTestSuite() {
    if (gDaemon) {
      gDaemon->kill();
      gDaemon->waitForFinished(5000);
      delete gDaemon;
      gDaemon = nullptr;
    }
  }
  void SetUp() override {
    FDir = MakeTestDir(QStringLiteral("show"));
    FFile = FDir + QStringLiteral("my clip #1.mp4");
    ASSERT_TRUE(WriteTestFile(FFile, "x"));
  }
  // Makes the bus of this process the wanted one; false when an earlier test of the process made it
  // otherwise.
  static bool UseBus(TBusState wanted) {
    if (gBusState == TBusState::Unused) {
      if (wanted == TBusState::Private) {
        if (!StartPrivateBus()) {
          ADD_FAILURE() << "dbus-daemon did not start";
          return false;
        }
      } else {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tessaromedia-test-bus");
      }
      gBusState = wanted;
    }
    return gBusState == wanted;
  }

  TUrlCatcher FCatcher{{QStringLiteral("file"), QStringLiteral("https")}};
  QString FDir;
  QString FFile;
};

}  // namespace

TEST_F(ShowInFileManager, TheFileManagerGetsTheFileUrl) {
  if (!UseBus(TBusState::Private)) GTEST_SKIP() << "needs a process of its own";
  ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());

  // The file manager answers from a thread of its own, on a connection of its own.
  QThread thread;
  TFileManagerStub stub;
  stub.moveToThread(&thread);
  thread.start();
  QDBusConnection manager = QDBusConnection::connectToBus(gAddress, QStringLiteral("file-manager"));
  ASSERT_TRUE(manager.isConnected());
  ASSERT_TRUE(
      manager.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &stub, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(manager.registerService(QStringLiteral("org.freedesktop.FileManager1")));

  EXPECT_EQ(ShowFileInExplorer(FFile), 33);
  EXPECT_EQ(SelectFileInExplorer(FFile), 33);
  const QString url = QUrl::fromLocalFile(FFile).toString(QUrl::FullyEncoded);
  EXPECT_EQ(stub.Calls(), (QStringList{url + QLatin1Char(' '), url + QLatin1Char(' ')}));
  EXPECT_TRUE(url.contains(QLatin1String("my%20clip%20%231.mp4"))) << url.toStdString();
  EXPECT_TRUE(FCatcher.Urls.isEmpty());

  manager.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
  manager.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
  QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
  thread.quit();
  thread.wait();
}

TEST_F(ShowInFileManager, WithoutAFileManagerTheFolderOpens) {
  if (!UseBus(TBusState::Private)) GTEST_SKIP() << "needs a process of its own";
  ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
  ASSERT_FALSE(
      QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1")));

  EXPECT_EQ(ShowFileInExplorer(FFile), 33);
  ASSERT_EQ(FCatcher.Urls.size(), 1);
  EXPECT_EQ(FCatcher.Urls[0], QUrl::fromLocalFile(FDir.chopped(1)));
}

TEST_F(ShowInFileManager, WithoutABusTheFolderOpens) {
  if (!UseBus(TBusState::None)) GTEST_SKIP() << "needs a process of its own";
  EXPECT_EQ(ShowFileInExplorer(FFile), 33);
  ASSERT_EQ(FCatcher.Urls.size(), 1);
  EXPECT_EQ(FCatcher.Urls[0], QUrl::fromLocalFile(FDir.chopped(1)));

  // A file that is gone: its folder opens; a folder that is gone too: 2.
  FCatcher.Urls.clear();
  EXPECT_EQ(ShowFileInExplorer(FDir + QStringLiteral("gone.mp4")), 33);
  ASSERT_EQ(FCatcher.Urls.size(), 1);
  EXPECT_EQ(FCatcher.Urls[0], QUrl::fromLocalFile(FDir.chopped(1)));
  EXPECT_EQ(ShowFileInExplorer(FDir + QStringLiteral("gone/gone.mp4")), 2);
  EXPECT_EQ(ShowFileInExplorer(QString()), 2);
}

#include "DesktopShellDBusTest.moc"
