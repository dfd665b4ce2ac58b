// Fetching a music library track against a server the test starts on 127.0.0.1: the request (every
// value percent-encoded), the restored audio, every way a transfer can end, the temporary file that
// never stays, the audio folder that only ever holds complete files, stops and terminations, and the
// memory a large track costs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <memory>

#include "engine/audio/VlmMusicLibrary.h"
#include "engine/audio/VlmMusicLibraryUtils.h"
#include "foundation/Localization.h"
#include "foundation/Utils.h"
#include "platform/base/MainThread.h"
#include "platform/base/Registry.h"
#include "support/HttpTestServer.h"
#include "support/PeakMemory.h"
#include "support/TestSupport.h"

namespace {

// Runs the track download end to end against a local HTTP server and checks what the final event
// reports and what is left on disk. The fixture writes the server's address and key to a private
// settings file, from which the request URL is built anew for a download. Replies are set on the
// server before the transfer starts; Fetch then waits for the final event and for the worker count
// to reach zero, so the folders are looked at only once they are settled. The static timeout and
// body cap are shared by all downloads, so changes to them must be undone after a test.
const QByteArray Signature("RORARAZIZ");

// What the service sends for Audio: the signature and every byte combined with its position.
QByteArray Coded(const QByteArray& Audio) {
  QByteArray B = Signature;
  // XOR is its own inverse, so the same step codes and restores. The position counts from the
  // first audio byte, not from the start of the body, and wraps after 255: a zero byte at 255 is
  // sent as 0xFF, one at 256 as 0 again.
  for (qsizetype i = 0; i < Audio.size(); ++i) B.append(char(uint8_t(Audio[i]) ^ uint8_t(i & 0xFF)));
  return B;
}

// The service's settings in a settings file of the test's own, the download's folders, and one
// download run to its final event.
class MusicTrackDownload : public ::testing::Test {
protected:
  void SetUp() override {
    // The settings file has to be switched before SetService writes, or the values would land in
    // whatever file was in use before.
    TRegistry::SetFileName(MakeTestDir(QStringLiteral("download-reg")) + QStringLiteral("reg.conf"));
    SetService(Server.URL(), QStringLiteral("secret"));
    MusicLibraryAppID = QStringLiteral("TESSAR");
    Folder = MakeTestDir(QStringLiteral("download"));
    QDir().mkpath(Folder + QStringLiteral("Temp"));
    QDir().mkpath(Folder + QStringLiteral("Audio"));
    // The Cyrillic name is the one on disk; the request carries the hashed name instead, so both
    // forms are exercised by one track.
    Track.FileName = QStringLiteral("Песня.mp3");
    Track.Author = QStringLiteral("Author");
    Track.Title = QStringLiteral("Song");
  }
  void TearDown() override {
    // These two are static and outlive the fixture. Without the reset, the 400 ms and 1 MiB set by
    // the table test would also bind the tests run after it.
    TDownloadTrackThread::ReadTimeoutMs = 10000;
    TDownloadTrackThread::MaxBodyBytes = int64_t(256) << 20;
    TRegistry::SetFileName(QString());
  }
  // Returns void because ASSERT_TRUE needs it. A failed assertion leaves only this helper; the
  // calling test goes on.
  static void SetService(const QString& Base, const QString& Key) {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\") + HostsGroup, true));
    Reg.WriteString(QStringLiteral("MusicLibrary"), Base);
    Reg.WriteString(QStringLiteral("MusicLibraryKey"), Key);
  }
  // The outcome of one download of Track, once its final event has run.
  struct TOutcome {
    bool Finished = false, Stopped = false;
    int32_t Code = 0;
    QString Text, Error;
    std::vector<int32_t> Progress;
  };
  // Builds the URL from the stored settings at the time of the call, so SetService must come
  // first. The download is created with true and begins at Start(); the tests that pass false
  // never call Start().
  TOutcome Fetch(bool Playing = true) {
    TOutcome O;
    const QString URL = MusicTrackRequestURL(MusicLibraryKey(), Track, Playing);
    TDownloadTrackThread* T = TDownloadTrackThread::Create(
        true, URL, Folder + QStringLiteral("Temp/TempDownload.dat"), Folder + QStringLiteral("Audio/") + Track.FileName,
        [&O](TDownloadTrackThread*, int32_t P, bool&) { O.Progress.push_back(P); },
        [&O](TDownloadTrackThread* S, bool IsStopped) {
          // The results are copied out inside the handler, the one place where the thread object
          // is read after Start().
          O.Finished = true;
          O.Stopped = IsStopped;
          O.Code = S->ResponseCode;
          O.Text = S->ResponseText;
          O.Error = S->ErrMessage;
        });
    T->Start();
    EXPECT_TRUE(WaitFor([&] { return O.Finished; }));
    // The final event alone does not show that the worker is gone. Waiting for the count as well
    // keeps it from touching the folders or the static limits while the caller checks or changes
    // them.
    EXPECT_TRUE(WaitFor([] { return TDownloadTrackThread::RunningCount() == 0; }));
    return O;
  }
  // Hidden files are listed too, so a leftover whose name begins with a dot would also fail the
  // check.
  QStringList TempFiles() const { return QDir(Folder + QStringLiteral("Temp")).entryList(QDir::Files | QDir::Hidden); }
  QStringList AudioFiles() const { return QDir(Folder + QStringLiteral("Audio")).entryList(QDir::Files | QDir::Hidden); }
  // The raw request target expected for Fetch() with its default Playing = true and the key
  // "secret"; a test using another key or playing=0 has to spell out its own.
  QByteArray Target() const {
    return "/get.php?key=secret&id=TESSAR&h=" + QUrl::toPercentEncoding(GetSystemVolumeSerial()) + "&track=" +
           Track.GetHashFileName().toUtf8().toPercentEncoding() + "&preview=0&playing=1";
  }

  THttpTestServer Server;
  TScopedNoProxy NoProxy;
  QString Folder;
  TLibraryTrack Track;
};

}  // namespace

TEST_F(MusicTrackDownload, EveryWayATransferEnds) {
  // Coded zeros are the positions themselves: 0 to 255, then 0 to 43. Restoring them to zeros
  // therefore proves the wrap.
  QByteArray Zeros(300, '\0');
  // Text and Error are separate channels: an answer the service gave, even a useless one, is told
  // in Text, while a broken transfer sets Error. A server error sets both.
  struct Case {
    const char* Name;
    THttpTestReply Reply;
    bool DeadPort = false;
    int32_t Code;
    QString Text;       // the detail of an answer that is not 200
    bool Error;         // a failure of the transfer
    QByteArray Audio;   // what Audio/ then holds; none when empty
  };
  THttpTestReply Ok1{THttpTestAction::Answer, 200, Coded("A"), {}, 0};
  THttpTestReply Ok300{THttpTestAction::Answer, 200, Coded(Zeros), {}, 0};
  THttpTestReply NotFound{THttpTestAction::Answer, 404, "", {}, 0};
  THttpTestReply NotFoundDetail{THttpTestAction::Answer, 404, "", {}, 0};
  // Only the part between the braces is expected as the detail; without braces the whole status
  // line is.
  NotFoundDetail.Reason = "Not Found:{no such track} here";
  THttpTestReply Empty{THttpTestAction::Answer, 200, "", {}, 0};
  // The full body is 9 + 5000 = 5009 bytes and the connection ends after 2000. The signature has
  // arrived by then, so only the missing length can give the failure away.
  THttpTestReply Cut{THttpTestAction::Answer, 200, Coded(QByteArray(5000, 'x')), {}, 0};
  Cut.CutAfter = 2000;
  THttpTestReply WrongSignature{THttpTestAction::Answer, 200, "RIFFxxxxAUDIOBYTES", {}, 0};
  THttpTestReply ShortBody{THttpTestAction::Answer, 200, "RORA", {}, 0};
  THttpTestReply Server500{THttpTestAction::Answer, 500, "busy", {}, 0};
  THttpTestReply Never{THttpTestAction::Never, 200, "", {}, 0};
  THttpTestReply Endless{THttpTestAction::EndlessBody, 200, "", {}, 0};
  // Code alone does not tell success: a cut or endless body keeps the 200 of its status line and
  // is known by Error, whereas a complete 200 with an unusable body is turned into 404 without
  // Error.
  const Case Cases[] = {
      {"one byte", Ok1, false, 200, QString(), false, "A"},
      {"300 bytes past the position 255", Ok300, false, 200, QString(), false, Zeros},
      {"404 without detail", NotFound, false, 404, QStringLiteral("HTTP/1.1 404 Test"), false, {}},
      {"404 with detail", NotFoundDetail, false, 404, QStringLiteral("no such track"), false, {}},
      {"an empty 200", Empty, false, 404, QStringLiteral("VLM: 404 Stream.Size = 0"), false, {}},
      {"a wrong signature", WrongSignature, false, 404, QStringLiteral("VLM: 404 Signature"), false, {}},
      {"a body shorter than the signature", ShortBody, false, 404, QStringLiteral("VLM: 404 Signature"), false, {}},
      {"a server error", Server500, false, 500, QStringLiteral("HTTP/1.1 500 Test"), true, {}},
      {"a body cut short", Cut, false, 200, QString(), true, {}},
      {"a server that never answers", Never, false, -1, QString(), true, {}},
      {"an endless body past the cap", Endless, false, 200, QString(), true, {}},
      {"a dead port", Ok1, true, -1, QString(), true, {}},
  };
  TDownloadTrackThread::ReadTimeoutMs = 400;
  // The finite bodies here are at most 5009 bytes, far below 1 MiB, so only the endless one
  // reaches the cap.
  TDownloadTrackThread::MaxBodyBytes = 1 << 20;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Server.ClearRequests();
    Server.SetReply(C.Reply);
    // Written anew for every case, so a case after a dead port would reach the server again.
    SetService(C.DeadPort ? QStringLiteral("http://127.0.0.1:%1/").arg(DeadTcpPort()) : Server.URL(), QStringLiteral("secret"));
    // A file left by the case before would otherwise be taken for this one's result.
    QFile::remove(Folder + QStringLiteral("Audio/") + Track.FileName);
    const TOutcome O = Fetch();
    EXPECT_FALSE(O.Stopped);
    // Whether a status is already known when the read times out is left open, so both codes pass.
    if (C.Code == -1 && C.Reply.Action == THttpTestAction::Never)
      EXPECT_TRUE(O.Code == -1 || O.Code == 200) << O.Code;
    else
      EXPECT_EQ(O.Code, C.Code);
    EXPECT_EQ(O.Text, C.Text);
    EXPECT_EQ(!O.Error.isEmpty(), C.Error) << O.Error.toStdString();
    EXPECT_FALSE(O.Error.contains(QLatin1Char('\n')));
    if (!C.DeadPort) {
      // Exactly one request: a failed transfer is not tried again. With a dead port nothing
      // reaches this server, so there is nothing to count.
      ASSERT_EQ(Server.Requests().size(), 1u);
      EXPECT_EQ(Server.Requests()[0].Target, Target());
    }
    EXPECT_EQ(TempFiles(), QStringList());
    // Empty means that no file may exist, not that an empty file is expected.
    if (C.Audio.isEmpty()) {
      EXPECT_EQ(AudioFiles(), QStringList());
    } else {
      EXPECT_EQ(AudioFiles(), QStringList{Track.FileName});
      EXPECT_EQ(ReadTestFile(Folder + QStringLiteral("Audio/") + Track.FileName), C.Audio);
    }
  }
}

// The 300-byte case byte by byte: position 255 combined with 0xFF, 256 with 0, 257 with 1.
TEST_F(MusicTrackDownload, TheRestoredBytesAtThePositionWrap) {
  const QString Source = Folder + QStringLiteral("Temp/in.dat"), Dest = Folder + QStringLiteral("Audio/out.mp3");
  QByteArray Body = Signature;
  // Every coded byte is the same, so the restored ones show the position alone: 0xA5 at 255, 0x5A
  // at 256, 0x5B at 257.
  for (int i = 0; i < 300; ++i) Body.append(char(0x5A));
  ASSERT_TRUE(WriteTestFile(Source, Body));
  ASSERT_TRUE(RestoreTrackFile(Source, Dest));
  const QByteArray Out = ReadTestFile(Dest);
  ASSERT_EQ(Out.size(), 300);
  EXPECT_EQ(uint8_t(Out[255]), 0x5A ^ 0xFF);
  EXPECT_EQ(uint8_t(Out[256]), 0x5A);
  EXPECT_EQ(uint8_t(Out[257]), 0x5A ^ 0x01);
  // Nothing for a missing source or folder, and nothing written without the signature.
  EXPECT_EQ(RestoreTrackFileChecked(Folder + QStringLiteral("none"), Dest), TRestoreTrackResult::NoSource);
  // A destination that cannot be created gives the same result as a missing source.
  EXPECT_EQ(RestoreTrackFileChecked(Source, Folder + QStringLiteral("none/out.mp3")), TRestoreTrackResult::NoSource);
  // Differs from the signature only in its ninth and last byte, so a comparison of fewer bytes
  // would let it through.
  ASSERT_TRUE(WriteTestFile(Source, "RORARAZIY and more"));
  EXPECT_EQ(RestoreTrackFileChecked(Source, Folder + QStringLiteral("Audio/other.mp3")), TRestoreTrackResult::NoSignature);
  EXPECT_FALSE(QFileInfo::exists(Folder + QStringLiteral("Audio/other.mp3")));
}

// Query values go in percent-encoded, the keys and their order unchanged; with no service address or
// no access value there is no request at all.
TEST_F(MusicTrackDownload, TheRequestEncodesEveryValue) {
  // Left bare, "&" would begin a new parameter and "#" would end the query; the Cyrillic letter
  // becomes its two UTF-8 bytes, %D0%B5.
  SetService(Server.URL(), QStringLiteral("a&b=c d#е"));
  Track.FileName = QStringLiteral("x y.mp3");
  const QString URL = MusicTrackRequestURL(MusicLibraryKey(), Track, false);
  EXPECT_EQ(URL, Server.URL() + QStringLiteral("get.php?key=a%26b%3Dc%20d%23%D0%B5&id=TESSAR&h=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(GetSystemVolumeSerial())) + QStringLiteral("&track=") +
                     Track.GetHashFileName().replace(QLatin1Char(' '), QStringLiteral("%20")) +
                     QStringLiteral("&preview=0&playing=0"));
  Server.SetReply(THttpTestReply{THttpTestAction::Answer, 404, "", {}, 0});
  TOutcome O;
  TDownloadTrackThread::Create(false, URL, Folder + QStringLiteral("Temp/t.dat"), Folder + QStringLiteral("Audio/x.mp3"), {},
                               [&O](TDownloadTrackThread*, bool) { O.Finished = true; });
  ASSERT_TRUE(WaitFor([&] { return O.Finished; }));
  ASSERT_EQ(Server.Requests().size(), 1u);
  // The target as the server received it: the transfer must not encode a second time, which would
  // turn %26 into %2526.
  EXPECT_EQ(Server.Requests()[0].Target, QByteArray("/get.php?key=a%26b%3Dc%20d%23%D0%B5&id=TESSAR&h=") +
                                             QUrl::toPercentEncoding(GetSystemVolumeSerial()) + "&track=" +
                                             QUrl::toPercentEncoding(Track.GetHashFileName()) + "&preview=0&playing=0");
  SetService(QString(), QStringLiteral("secret"));
  EXPECT_TRUE(MusicTrackRequestURL(MusicLibraryKey(), Track, true).isEmpty());
  EXPECT_FALSE(MusicLibraryServiceSet());
  SetService(Server.URL(), QString());
  EXPECT_TRUE(MusicTrackRequestURL(MusicLibraryKey(), Track, true).isEmpty());
  EXPECT_FALSE(MusicLibraryServiceSet());
}

// A stop ends the transfer with a stopped final event; a termination ends it with no event at all,
// also none already queued.
TEST_F(MusicTrackDownload, StopsAndTerminations) {
  Server.SetReply(THttpTestReply{THttpTestAction::Never, 200, "", {}, 0});
  TOutcome Stopped;
  TDownloadTrackThread* T = TDownloadTrackThread::Create(
      false, MusicTrackRequestURL(MusicLibraryKey(), Track, true), Folder + QStringLiteral("Temp/a.dat"),
      Folder + QStringLiteral("Audio/a.mp3"), {}, [&Stopped](TDownloadTrackThread*, bool IsStopped) {
        Stopped.Finished = true;
        Stopped.Stopped = IsStopped;
      });
  // Waiting for the request makes sure that the stop meets a transfer under way and not a worker
  // that has yet to begin.
  ASSERT_TRUE(Server.WaitForRequests(1));
  EXPECT_TRUE(TDownloadTrackThread::TempFilesInUse().contains(Folder + QStringLiteral("Temp/a.dat")));
  T->StopThread();
  ASSERT_TRUE(WaitFor([&] { return Stopped.Finished; }));
  EXPECT_TRUE(Stopped.Stopped);

  Server.ClearRequests();
  Server.SetReply(THttpTestReply{THttpTestAction::Answer, 200, Coded("B"), {}, 0});
  // Progress and final event share one counter, so zero rules out both.
  int Events = 0;
  T = TDownloadTrackThread::Create(false, MusicTrackRequestURL(MusicLibraryKey(), Track, true),
                                   Folder + QStringLiteral("Temp/b.dat"), Folder + QStringLiteral("Audio/b.mp3"),
                                   [&Events](TDownloadTrackThread*, int32_t, bool&) { ++Events; },
                                   [&Events](TDownloadTrackThread*, bool) { ++Events; });
  // The worker may well be done and its events queued: told to terminate, they run no handler.
  ASSERT_TRUE(Server.WaitForRequests(1));
  T->Terminate();
  ASSERT_TRUE(WaitFor([] { return TDownloadTrackThread::RunningCount() == 0; }));
  // Runs what is still queued, so that a late event would be counted before the check and not
  // after it.
  RunPostedCalls();
  EXPECT_EQ(Events, 0);
  EXPECT_EQ(TempFiles(), QStringList());
  EXPECT_FALSE(QFileInfo::exists(Folder + QStringLiteral("Audio/a.mp3")));
}

// A 64 MiB track goes to disk in blocks: the process grows by a few MiB at most.
TEST_F(MusicTrackDownload, ALargeTrackIsStreamedToDisk) {
  constexpr int64_t Size = int64_t(64) << 20;
  THttpTestReply Big;
  Big.Action = THttpTestAction::StreamedBody;
  Big.StreamLength = Signature.size() + Size;
  // Each block is computed from its offset, so the sending side need not hold 64 MiB either, and a
  // block may begin or end inside the signature. The first audio byte is sent as 0 ^ 0x33 and each
  // restored byte is 0x33.
  Big.StreamChunk = [](int64_t Offset, int64_t N) {
    QByteArray B(qsizetype(N), Qt::Uninitialized);
    for (int64_t i = 0; i < N; ++i) {
      const int64_t At = Offset + i;
      B[qsizetype(i)] = At < Signature.size() ? Signature[qsizetype(At)] : char(uint8_t(At - Signature.size()) ^ 0x33);
    }
    return B;
  };
  Server.SetReply(Big);
  TOutcome O;
  const int64_t Growth = PeakMemoryGrowth([&] { O = Fetch(); });
  EXPECT_EQ(O.Code, 200);
  EXPECT_TRUE(O.Error.isEmpty()) << O.Error.toStdString();
  ASSERT_TRUE(O.Progress.size() >= 2);
  EXPECT_EQ(O.Progress.back(), 100);
  const QString Out = Folder + QStringLiteral("Audio/") + Track.FileName;
  EXPECT_EQ(QFileInfo(Out).size(), Size);
  QFile F(Out);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  const QByteArray Head = F.read(4);
  EXPECT_EQ(Head, QByteArray("\x33\x33\x33\x33", 4));
  // A negative growth is not judged. The bound of 8 MiB is an eighth of the track, so holding the
  // body whole in memory would exceed it.
  if (Growth >= 0) {
    EXPECT_LE(Growth, int64_t(8) << 20);
  }
  QFile::remove(Out);
}
