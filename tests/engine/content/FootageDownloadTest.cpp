// Fetching a footage file against a server the test starts on 127.0.0.1: the request's path byte for
// byte, the unscrambled video below and above the scrambled length, every way a transfer can end,
// the temporary file that never stays, the footage folder that only ever holds complete files, a
// stop mid-transfer, and the memory a large file costs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <memory>

#include "engine/content/VlmFootageUtils.h"
#include "foundation/Localization.h"
#include "platform/base/MainThread.h"
#include "platform/base/Registry.h"
#include "support/HttpTestServer.h"
#include "support/PeakMemory.h"
#include "support/TestSupport.h"

namespace {

// What the footage server sends for Video: the signature and the video scrambled over its start.
QByteArray Packed(QByteArray Video) {
  // Scrambling works in place on the copy, and the 0 is the position of its first byte within the
  // video. The signature goes in front afterwards, so it stays readable and does not shift the
  // positions.
  ScrambleFootageBlock(Video.data(), Video.size(), 0);
  return FootageSignature + Video;
}

// The bytes run 3, 10, 17 and so on. As 7 is odd, 256 neighbouring bytes take all 256 values
// before the pattern repeats, so a lost or shifted byte shows up in a comparison.
QByteArray Pattern(int64_t Size) {
  QByteArray B(qsizetype(Size), Qt::Uninitialized);
  for (int64_t i = 0; i < Size; ++i) B[qsizetype(i)] = char(uint8_t((i * 7 + 3) & 0xFF));
  return B;
}

// Gives each test its own registry file, server and empty-named folder path, and runs downloads
// through Fetch. The time limit and the body cap are static in the download class, so they outlive
// a test and have to be put back.
class FootageDownload : public ::testing::Test {
protected:
  void SetUp() override {
    // The registry file has to be chosen before SetServer, which writes the server's address into
    // whatever file is current.
    TRegistry::SetFileName(MakeTestDir(QStringLiteral("footage-download-reg")) + QStringLiteral("reg.conf"));
    SetServer(Server.URL());
    Folder = MakeTestDir(QStringLiteral("footage-download"));
  }
  void TearDown() override {
    // Undoes the 400 ms and 1 MiB that EveryWayATransferEnds sets; left in place, they would also
    // govern the tests run after it.
    TDownloadTemplateThread::ReadTimeoutMs = 10000;
    TDownloadTemplateThread::MaxBodyBytes = int64_t(1) << 30;
    TRegistry::SetFileName(QString());
  }
  // A failed assertion in here ends only this helper, not the calling test. An empty Base leaves
  // FootageDownloadURL with no address to build, and it then returns an empty text.
  static void SetServer(const QString& Base) {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\") + HostsGroup, true));
    Reg.WriteString(QStringLiteral("FileServer"), Base);
  }
  // What the callbacks reported, kept after the download is gone. Error is empty after a success
  // and after a stop alike, so Stopped is needed to tell the two apart.
  struct TOutcome {
    bool Finished = false, Stopped = false;
    QString Error, TempFile;
    std::vector<int32_t> Progress;
  };
  // One download of Name into the test's folder, run to its end; OnProgress may stop it.
  TOutcome Fetch(const QString& Name, const std::function<void(TDownloadTemplateThread&, int32_t)>& OnProgress = {}) {
    TOutcome O;
    // Declared ahead of Create because the progress callback reaches the download through it; the
    // callback must not run before the assignment below is done.
    std::shared_ptr<TDownloadTemplateThread> T;
    T = TDownloadTemplateThread::Create(
        FootageDownloadURL(Folder + Name), Folder + Name,
        [&](int32_t P) {
          O.Progress.push_back(P);
          if (OnProgress) OnProgress(*T, P);
        },
        [&O](const QString& Error, bool Stopped) {
          O.Finished = true;
          O.Error = Error;
          O.Stopped = Stopped;
        });
    // The path is noted before the wait, so the tests can look for the file once the download has
    // ended.
    O.TempFile = T->TempFile;
    // The callbacks write into O and use T by reference, so Fetch has to stay here until the end
    // is reported.
    EXPECT_TRUE(WaitFor([&] { return O.Finished; }));
    // The tests look at the disk next and may start another download, so none may still be running
    // when Fetch returns.
    EXPECT_TRUE(WaitFor([] { return TDownloadTemplateThread::RunningCount() == 0; }));
    return O;
  }
  // The download's temporary files left in its folder.
  static QStringList Leftovers(const QString& TempFile) {
    // Matches by prefix, so a leftover under another name than TempFile is found too.
    return QDir(QFileInfo(TempFile).path()).entryList({QStringLiteral("footage-*")}, QDir::Files | QDir::Hidden);
  }
  // Hidden files count as well, so an incomplete file cannot escape the check behind a leading
  // dot.
  QStringList FolderFiles() const { return QDir(Folder).entryList(QDir::Files | QDir::Hidden); }

  // As a member it is built before SetUp runs, so its URL is ready there, and it is destroyed
  // after TearDown.
  THttpTestServer Server;
  TScopedNoProxy NoProxy;
  QString Folder;
};

}  // namespace

TEST_F(FootageDownload, ThePathNamesTheFileAlone) {
  Server.SetReply(THttpTestReply{THttpTestAction::Answer, 200, Packed("V"), {}, 0});
  for (const char* Name : {"sunset.tsrclip", "морской закат.tsrclip"}) {
    SCOPED_TRACE(Name);
    // Without this the second name would find two requests, and the first one's target would be
    // compared.
    Server.ClearRequests();
    const TOutcome O = Fetch(QString::fromUtf8(Name));
    EXPECT_TRUE(O.Error.isEmpty()) << O.Error.toStdString();
    ASSERT_EQ(Server.Requests().size(), 1u);
    EXPECT_EQ(Server.Requests()[0].Target, "/tsfoot/" + QUrl::toPercentEncoding(QString::fromUtf8(Name)));
  }
  // The list still holds the last name's request. The bytes are spelled out here so that the check
  // does not rest on QUrl's own encoding: the space must come as %20, not as a plus.
  EXPECT_EQ(Server.Requests()[0].Target, QByteArray("/tsfoot/%D0%BC%D0%BE%D1%80%D1%81%D0%BA%D0%BE%D0%B9%20%D0%B7%D0%B0%D0%BA%D0%B0%D1%82.tsrclip"));
  SetServer(QString());
  EXPECT_TRUE(FootageDownloadURL(Folder + QStringLiteral("sunset.tsrclip")).isEmpty());
}

TEST_F(FootageDownload, EveryWayATransferEnds) {
  // 300 bytes run past position 256, where the scramble starts again from 0, so the wrap is
  // covered by the short case too.
  const QByteArray Short = Pattern(300);
  const QByteArray Long = Pattern(FootageScrambleLength + 5000);
  struct TCase {
    const char* Name;
    THttpTestReply Reply;
    bool DeadPort = false;
    QByteArray Video;  // what the footage file then holds; an error when empty
  };
  THttpTestReply OkShort{THttpTestAction::Answer, 200, Packed(Short), {}, 0};
  THttpTestReply OkLong{THttpTestAction::Answer, 200, Packed(Long), {}, 0};
  THttpTestReply NotFound{THttpTestAction::Answer, 404, "", {}, 0};
  THttpTestReply Cut{THttpTestAction::Answer, 200, Packed(Pattern(5000)), {}, 0};
  // The cut falls far behind the signature, so the signature check alone cannot catch it; the
  // missing rest of the body has to.
  Cut.CutAfter = 2000;
  // The status is 200, so only the first bytes of the body give the wrong content away.
  THttpTestReply WrongSignature{THttpTestAction::Answer, 200, "<html>moved</html>", {}, 0};
  THttpTestReply Never{THttpTestAction::Never, 200, "", {}, 0};
  THttpTestReply Endless{THttpTestAction::EndlessBody, 200, "", {}, 0};
  const TCase Cases[] = {
      {"below the scrambled length", OkShort, false, Short},
      {"above the scrambled length", OkLong, false, Long},
      {"404", NotFound, false, {}},
      {"a body cut short", Cut, false, {}},
      {"a wrong signature", WrongSignature, false, {}},
      {"a server that never answers", Never, false, {}},
      {"an endless body past the cap", Endless, false, {}},
      {"a dead port", OkShort, true, {}},
  };
  // Keeps the server that never answers from holding the test for the usual ten seconds.
  TDownloadTemplateThread::ReadTimeoutMs = 400;
  // 1 MiB stops the endless body early. It has to stay above the packed Long video, or that good
  // case would be refused as well.
  TDownloadTemplateThread::MaxBodyBytes = 1 << 20;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Server.ClearRequests();
    Server.SetReply(C.Reply);
    // Written anew for each case, so a dead address does not carry over to the next one.
    SetServer(C.DeadPort ? QStringLiteral("http://127.0.0.1:%1/").arg(DeadTcpPort()) : Server.URL());
    // Takes away the file of an earlier good case; otherwise a failing case would find it and the
    // folder would not be empty.
    QFile::remove(Folder + QStringLiteral("sunset.tsrclip"));
    const TOutcome O = Fetch(QStringLiteral("sunset.tsrclip"));
    EXPECT_FALSE(O.Stopped);
    // Both sides are true for a good case and false for a failing one, so a failure without a text
    // is caught as well.
    EXPECT_EQ(O.Error.isEmpty(), !C.Video.isEmpty()) << O.Error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(O.TempFile));
    EXPECT_EQ(Leftovers(O.TempFile), QStringList());
    if (C.Video.isEmpty()) {
      // A failure names its reason and leaves nothing in the footage folder.
      EXPECT_TRUE(O.Error.contains(QStringLiteral(": "))) << O.Error.toStdString();
      EXPECT_EQ(FolderFiles(), QStringList());
    } else {
      EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("sunset.tsrclip")});
      EXPECT_EQ(ReadTestFile(Folder + QStringLiteral("sunset.tsrclip")), C.Video);
    }
  }
}

// Byte 256 of the payload is combined with 0, byte 257 with 1; the bytes past the scrambled length
// pass as they are.
TEST_F(FootageDownload, UnpackingAtThePositionWrapAndPastTheScrambledLength) {
  const QString Source = Folder + QStringLiteral("in.dat"), Dest = Folder + QStringLiteral("out.tsrclip");
  // With every payload byte 0x5A, the unpacked byte at position p below the scrambled length is
  // 0x5A combined with the low byte of p, so each result shows which position was used.
  QByteArray Body = FootageSignature + QByteArray(int(FootageScrambleLength) + 10, char(0x5A));
  ASSERT_TRUE(WriteTestFile(Source, Body));
  ASSERT_EQ(UnpackFootageFile(Source, Dest), TUnpackFootageResult::Unpacked);
  const QByteArray Out = ReadTestFile(Dest);
  ASSERT_EQ(Out.size(), FootageScrambleLength + 10);
  EXPECT_EQ(uint8_t(Out[255]), 0x5A ^ 0xFF);
  EXPECT_EQ(uint8_t(Out[256]), 0x5A);
  EXPECT_EQ(uint8_t(Out[257]), 0x5A ^ 0x01);
  // The last scrambled byte meets 0xFF, which holds because the scrambled length is a multiple of
  // 256.
  EXPECT_EQ(uint8_t(Out[qsizetype(FootageScrambleLength) - 1]), 0x5A ^ 0xFF);
  // The second byte past the length is the telling one: scrambling carried on would give 0x5B
  // here, while the first would meet 0 and look the same either way.
  EXPECT_EQ(uint8_t(Out[qsizetype(FootageScrambleLength) + 1]), 0x5A);
  ASSERT_TRUE(WriteTestFile(Source, "TSRX and more"));
  QString Error;
  // Unpacks to a name not used before, so the file's absence below proves that a refused source
  // creates nothing.
  EXPECT_EQ(UnpackFootageFile(Source, Folder + QStringLiteral("other.tsrclip"), &Error), TUnpackFootageResult::NoSignature);
  EXPECT_FALSE(Error.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(Folder + QStringLiteral("other.tsrclip")));
}

// Stop mid-transfer: no footage file, no temporary file, no error text.
TEST_F(FootageDownload, AStopMidTransferLeavesNothing) {
  THttpTestReply Big;
  Big.Action = THttpTestAction::StreamedBody;
  // 256 MiB is below the 1 GiB cap, so the cap cannot end this transfer, and it is long enough for
  // the stop to arrive midway.
  Big.StreamLength = int64_t(256) << 20;
  Big.StreamChunk = [](int64_t Offset, int64_t N) {
    QByteArray B(qsizetype(N), 'x');
    // A chunk may begin anywhere, so the signature bytes are placed by their offset in the whole
    // body.
    for (int64_t i = 0; i < N && Offset + i < 4; ++i) B[qsizetype(i)] = FootageSignature[qsizetype(Offset + i)];
    return B;
  };
  Server.SetReply(Big);
  // Stop is called from the progress callback itself, at each report that still arrives.
  const TOutcome O = Fetch(QStringLiteral("sunset.tsrclip"), [](TDownloadTemplateThread& T, int32_t) { T.Stop(); });
  EXPECT_TRUE(O.Stopped);
  EXPECT_TRUE(O.Error.isEmpty()) << O.Error.toStdString();
  EXPECT_FALSE(QFileInfo::exists(O.TempFile));
  EXPECT_EQ(Leftovers(O.TempFile), QStringList());
  EXPECT_EQ(FolderFiles(), QStringList());
}

// A 64 MiB footage goes to disk in blocks: the process grows by a few MiB at most.
TEST_F(FootageDownload, ALargeFootageIsStreamedToDisk) {
  constexpr int64_t Size = int64_t(64) << 20;
  THttpTestReply Big;
  Big.Action = THttpTestAction::StreamedBody;
  Big.StreamLength = FootageSignature.size() + Size;
  Big.StreamChunk = [](int64_t Offset, int64_t N) {
    // Chunks are made on demand: the server runs in this process, and a ready 64 MiB body would
    // count towards the measured growth.
    QByteArray B(qsizetype(N), Qt::Uninitialized);
    for (int64_t i = 0; i < N; ++i) {
      const int64_t At = Offset + i;
      const int64_t P = At - FootageSignature.size();
      // The video is 0x33 throughout once unpacked. At P = 1 the byte sent is 0x32, and combining
      // it with 1 again gives 0x33; past the scrambled length 0x33 is sent as it is.
      B[qsizetype(i)] = At < FootageSignature.size() ? FootageSignature[qsizetype(At)]
                                                      : char(0x33 ^ (P < FootageScrambleLength ? uint8_t(P & 0xFF) : 0));
    }
    return B;
  };
  Server.SetReply(Big);
  TOutcome O;
  const int64_t Growth = PeakMemoryGrowth([&] { O = Fetch(QStringLiteral("big.tsrclip")); });
  EXPECT_TRUE(O.Error.isEmpty()) << O.Error.toStdString();
  ASSERT_FALSE(O.Progress.empty());
  EXPECT_EQ(O.Progress.back(), 100);
  const QString Out = Folder + QStringLiteral("big.tsrclip");
  EXPECT_EQ(QFileInfo(Out).size(), Size);
  QFile F(Out);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  EXPECT_EQ(F.read(4), QByteArray("\x33\x33\x33\x33", 4));
  // Scrambling carried on to this position would turn the byte into 0x34.
  ASSERT_TRUE(F.seek(FootageScrambleLength + 7));
  EXPECT_EQ(F.read(1), QByteArray("\x33", 1));
  // A negative growth is no measurement, so the limit is not applied to it.
  if (Growth >= 0) {
    EXPECT_LE(Growth, int64_t(8) << 20);
  }
  F.close();
  QFile::remove(Out);
}
