// The upload program's hand-off: status texts, the messages of a fake program answering from a
// script, its arguments as given (no shell, no password), and stops that end only its own process.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>
#include <vector>

#include "Dialogs/DlgCreateVideo/DlgCreateVideoUpload.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// An executable shell script in the test's folder.
QString FakeUploader(const QString& Dir, const QString& Name, const QByteArray& Body) {
  const QString Path = Dir + Name;
  QFile F(Path);
  EXPECT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
  F.write("#!/bin/sh\n" + Body);
  F.close();
  F.setPermissions(F.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
  return Path;
}

struct TMessages {
  std::vector<std::pair<int32_t, QString>> List;
  bool Finished = false;
  void Bind(TUploaderProcess& P) {
    P.OnMessage = [this](int32_t Kind, const QString& Text) { List.emplace_back(Kind, Text); };
    P.OnFinished = [this] { Finished = true; };
  }
};

}  // namespace

TEST(UploadHandOff, StatusTextsAreReadByTheFirstMarker) {
  using K = TUploadStatusKind;
  struct TCase {
    const char* Text;
    K Kind;
    int64_t Number;
    const char* Url;
  };
  const TCase Cases[] = {
      {"ErrorToLogin", K::ErrorToLogin, 0, ""},
      {"LoginOk ErrorConnect ErrorToLogin", K::ErrorToLogin, 0, ""},
      {"LoginOk and ErrorConnect", K::LoginOk, 0, ""},
      {"ErrorConnect", K::ErrorConnect, 0, ""},
      {"PostVideoOk: https://example.org/v/1", K::PostVideoOk, 0, "https://example.org/v/1"},
      {"PostVideoOk: PostVideoOk: https://example.org/v/2", K::PostVideoOk, 0, "https://example.org/v/2"},
      {"SivePostVideo: 52428800", K::Size, 52428800, ""},
      {"SivePostVideo:    6000000000", K::Size, 6000000000, ""},
      {"SivePostVideo: lots", K::Size, 100, ""},
      {"Position: 1048576 ", K::Position, 1048576, ""},
      {"Position: soon", K::Position, 0, ""},
      {"Hello", K::None, 0, ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    const TUploadStatus S = ParseUploadStatus(QString::fromUtf8(C.Text));
    EXPECT_EQ(S.Kind, C.Kind);
    EXPECT_EQ(S.Number, C.Number);
    EXPECT_EQ(S.Url, QString::fromUtf8(C.Url));
  }
  EXPECT_TRUE(UploadUrlOpens(QStringLiteral("https://example.org/v/1")));
  EXPECT_TRUE(UploadUrlOpens(QStringLiteral("http://example.org")));
  for (const char* Bad : {"file:///etc/passwd", "javascript:alert(1)", "example.org", "https://", ""})
    EXPECT_FALSE(UploadUrlOpens(QString::fromUtf8(Bad))) << Bad;
}

// A whole upload from the fake: the password only on its input, its arguments exactly as given
// (shell characters stay text), every line one message, a line over 4 KiB dropped.
TEST(UploadHandOff, TheProgramGetsItsArgumentsAsGivenAndThePasswordOnItsInput) {
  TWatchdog Dog(120);
  const QString Dir = MakeTestDir(QStringLiteral("upload-run"));
  const QString Program = FakeUploader(Dir, QStringLiteral("uploader.sh"), R"(read -r PASS
D=$(dirname "$0")
printf '%s\n' "$@" > "$D/args.txt"
printf '%s\n' "$PASS" > "$D/password.txt"
echo "REGISTER 42"
echo "LoginOk"
echo "SivePostVideo: 52428800"
echo "Position: 1048576 "
head -c 5000 /dev/zero | tr '\0' 'x'; echo
echo "Загрузка идёт"
echo "PostVideoOk: https://example.org/v/1"
)");
  const QStringList Arguments = {QStringLiteral("upload"), Dir + QStringLiteral("my video.mp4"),
                                 QStringLiteral("Title; touch \"") + Dir + QStringLiteral("pwned\""),
                                 QStringLiteral("$(touch ") + Dir + QStringLiteral("pwned2)")};
  TUploaderProcess P;
  TMessages M;
  M.Bind(P);
  ASSERT_TRUE(P.Start(Program, Arguments, QStringLiteral("s3cret pass")));
  ASSERT_TRUE(WaitFor([&] { return M.Finished; }, 60));
  const std::vector<std::pair<int32_t, QString>> Want = {
      {UploadMsgRegister, QStringLiteral("42")},
      {UploadMsgStatus, QStringLiteral("LoginOk")},
      {UploadMsgStatus, QStringLiteral("SivePostVideo: 52428800")},
      {UploadMsgStatus, QStringLiteral("Position: 1048576 ")},
      {UploadMsgStatus, QStringLiteral("Загрузка идёт")},
      {UploadMsgStatus, QStringLiteral("PostVideoOk: https://example.org/v/1")}};
  EXPECT_EQ(M.List, Want);
  QFile Args(Dir + QStringLiteral("args.txt"));
  ASSERT_TRUE(Args.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(Args.readAll()), Arguments.join(QLatin1Char('\n')) + QLatin1Char('\n'));
  EXPECT_FALSE(QFileInfo::exists(Dir + QStringLiteral("pwned")));
  EXPECT_FALSE(QFileInfo::exists(Dir + QStringLiteral("pwned2")));
  QFile Password(Dir + QStringLiteral("password.txt"));
  ASSERT_TRUE(Password.open(QIODevice::ReadOnly));
  EXPECT_EQ(Password.readAll(), QByteArray("s3cret pass\n"));
  // A program that is not there does not start.
  TUploaderProcess Missing;
  EXPECT_FALSE(Missing.Start(Dir + QStringLiteral("none.sh"), {}, QString()));
  EXPECT_FALSE(Missing.Start(QString(), {}, QString()));
}

// "Terminate" ends a program that listens; one that does not is ended after its grace; a process
// of the same program that another hand-off started keeps running; a crash is a lost connection.
TEST(UploadHandOff, StopsEndOnlyTheStartedProcessAndACrashIsALostConnection) {
  TWatchdog Dog(120);
  const QString Dir = MakeTestDir(QStringLiteral("upload-stop"));
  const QString Listening = FakeUploader(Dir, QStringLiteral("listening.sh"), R"(read -r PASS
echo "REGISTER 7"
while read -r LINE; do
  if [ "$LINE" = "Terminate" ]; then echo "Bye"; exit 0; fi
done
)");
  const QString Deaf = FakeUploader(Dir, QStringLiteral("deaf.sh"), R"(read -r PASS
echo "REGISTER 8"
while true; do sleep 1; done
)");
  const QString Crashing = FakeUploader(Dir, QStringLiteral("crashing.sh"), R"(read -r PASS
kill -KILL $$
)");
  {
    TUploaderProcess P;
    TMessages M;
    M.Bind(P);
    ASSERT_TRUE(P.Start(Listening, {}, QStringLiteral("x")));
    ASSERT_TRUE(WaitFor([&] { return !M.List.empty(); }, 60));
    P.Terminate();
    ASSERT_TRUE(WaitFor([&] { return M.Finished; }, 60));
    EXPECT_EQ(M.List.back(), std::make_pair(UploadMsgStatus, QStringLiteral("Bye")));
  }
  {
    TUploaderProcess First, Second;
    TMessages M1, M2;
    M1.Bind(First);
    M2.Bind(Second);
    ASSERT_TRUE(First.Start(Deaf, {}, QStringLiteral("x")));
    ASSERT_TRUE(Second.Start(Deaf, {}, QStringLiteral("x")));
    ASSERT_TRUE(WaitFor([&] { return !M1.List.empty() && !M2.List.empty(); }, 60));
    First.Terminate();
    ASSERT_TRUE(WaitFor([&] { return M1.Finished; }, 60));
    EXPECT_FALSE(First.Running());
    EXPECT_TRUE(Second.Running());
    EXPECT_FALSE(M2.Finished);
    // No lost connection is made up for a stop of ours.
    for (const auto& [Kind, Text] : M1.List) EXPECT_NE(Text, QStringLiteral("ErrorConnect"));
    Second.Terminate();
    ASSERT_TRUE(WaitFor([&] { return M2.Finished; }, 60));
  }
  {
    TUploaderProcess P;
    TMessages M;
    M.Bind(P);
    ASSERT_TRUE(P.Start(Crashing, {}, QStringLiteral("x")));
    ASSERT_TRUE(WaitFor([&] { return M.Finished; }, 60));
    ASSERT_FALSE(M.List.empty());
    EXPECT_EQ(M.List.back(), std::make_pair(UploadMsgStatus, QStringLiteral("ErrorConnect")));
  }
}

// The login check ends at the first login answer, at the program's end without one, or at its time
// limit, and never leaves the program running.
TEST(UploadHandOff, TheLoginCheckEndsAtAnAnswerAnEndOrItsTimeLimit) {
  TWatchdog Dog(120);
  const QString Dir = MakeTestDir(QStringLiteral("upload-login"));
  struct TCase {
    const char* Name;
    QByteArray Body;
    int32_t TimeoutMs;
    int32_t Answer;
  };
  const TCase Cases[] = {
      {"ok.sh", "read -r PASS\n[ \"$1\" = me ] && [ \"$PASS\" = pw ] && echo LoginOk\n", 60000, 1},
      {"refused.sh", "read -r PASS\necho Status\necho ErrorToLogin\necho LoginOk\n", 60000, 0},
      {"offline.sh", "read -r PASS\necho ErrorConnect\n", 60000, 2},
      {"quits.sh", "read -r PASS\nexit 0\n", 60000, 2},
      {"silent.sh", "read -r PASS\nwhile read -r LINE; do [ \"$LINE\" = Terminate ] && exit 0; done\n", 300, 2},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString Program = FakeUploader(Dir, QString::fromLatin1(C.Name), C.Body);
    EXPECT_EQ(UploadLoginCheck(Program, QStringLiteral("me"), QStringLiteral("pw"), C.TimeoutMs), C.Answer);
  }
  EXPECT_EQ(UploadLoginCheck(Dir + QStringLiteral("none.sh"), QStringLiteral("me"), QStringLiteral("pw")), 2);
  EXPECT_EQ(UploadArguments(QStringLiteral("me"), QStringLiteral("/v/My film.final.mp4")),
            (QStringList{QStringLiteral("me"), QStringLiteral("My film.final"), QStringLiteral(" "),
                         QStringLiteral("Entertainment"), QStringLiteral("1"), QStringLiteral("/v/My film.final.mp4")}));
}
