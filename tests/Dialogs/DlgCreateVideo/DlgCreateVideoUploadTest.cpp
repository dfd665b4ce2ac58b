// The upload program's hand-off: status texts, the messages of a fake program answering from a
// script, its arguments as given (no shell, no password), and stops that end only its own process;
// then the export dialog's side of publishing with such a program.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <utility>
#include <vector>

#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/DlgCreateVideo/DlgCreateVideoUpload.h"
#include "Dialogs/DlgCreateVideo/ExportTestSupport.h"
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"
#include "Dialogs/DlgCreateVideo/UploadCredentials.h"
#include "engine/project/SplicerClass.h"
#include "foundation/Localization.h"
#include "platform/base/Registry.h"
#include "support/ExportHostRecorder.h"
#include "support/ProjectHostRecorder.h"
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

// ---- The export dialog's side: the login check before the run, the kept login, the upload's
// gauge and end page, an interrupted upload, and the program ended when the dialog closes ----

namespace dlg_create_video_publish_test {

// A secret store in memory; Refuses makes it take nothing, as a desktop without one.
struct TMemoryStore : IUploadSecretStore {
  QString* Kept;
  bool Refuses;
  TMemoryStore(QString* K, bool R) : Kept(K), Refuses(R) {}
  bool Write(const QString& Secret) override {
    if (Refuses) return false;
    *Kept = Secret;
    return true;
  }
  QString Read() override { return Refuses ? QString() : *Kept; }
};

struct TPublishFixture {
  TPublishFixture(const QString& Name, bool StoreRefuses = false) {
    Dir = MakeTestDir(Name);
    SavedRegistry = TRegistry::FileName();
    TRegistry::SetFileName(Dir + QStringLiteral("reg.conf"));
    SetUploadCredentials(std::make_unique<TUploadCredentials>(std::make_unique<TMemoryStore>(&Kept, StoreRefuses)));
    Project.Name = QStringLiteral("Отпуск");
    Dialog = std::make_unique<TFormCreateVideo>(&Opener, &Project);
    Quality = new TFrameQuality(Dialog.get());
    Dialog->SetFrameQuality(Quality);
    Dialog->LoginCheckTimeoutMs = 400;
  }
  ~TPublishFixture() {
    Dialog.reset();
    SetUploadCredentials(nullptr);
    TRegistry::SetFileName(SavedRegistry);
  }
  void UseProgram(const QString& Program) {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\Settings"), true));
    Reg.WriteString(QStringLiteral("UploaderPath"), Program);
    Reg.CloseKey();
  }
  void Login(const QString& L, const QString& P) {
    Quality->EditLoginWeb->setText(L);
    Quality->EditPassWeb->setText(P);
    Quality->CheckBoxPostWeb->setChecked(true);
  }
  QString Dir, SavedRegistry, Kept;
  TProjectHostRecorder Main;
  TProjectSplicer Project{&Main};
  TExportHostRecorder Opener;
  std::unique_ptr<TFormCreateVideo> Dialog;
  TFrameQuality* Quality = nullptr;
};

}  // namespace dlg_create_video_publish_test

using namespace dlg_create_video_publish_test;

// The box stays checked only while the program the settings name exists.
TEST(Publish, TheBoxNeedsTheConfiguredProgram) {
  TPublishFixture T(QStringLiteral("publish-box"));
  const auto Click = [&] {
    T.Quality->CheckBoxPostWeb->setChecked(true);
    T.Quality->CheckBoxPostWebClick();
  };
  EXPECT_EQ(ShownMessage(Click), TxtInfoYouTubeModuleNotFound);
  EXPECT_FALSE(T.Quality->CheckBoxPostWeb->isChecked());
  T.UseProgram(T.Dir + QStringLiteral("nowhere.sh"));
  EXPECT_EQ(ShownMessage(Click), TxtInfoYouTubeModuleNotFound);
  T.UseProgram(FakeUploader(T.Dir, QStringLiteral("here.sh"), "exit 0\n"));
  EXPECT_EQ(ModalWindowsDuring(Click), 0);
  EXPECT_TRUE(T.Quality->CheckBoxPostWeb->isChecked());
}

// The login check's answers: accepted (kept in the secret store, not in the settings, never on the
// program's command line), refused, no answer, silence past the time limit, empty fields.
TEST(Publish, TheLoginCheckKeepsAnAcceptedLoginOutsideTheSettings) {
  TWatchdog Watchdog(300);
  struct TCase {
    const char* Name;
    QByteArray Body;
    const char* Login;
    bool Ok;
    QString Message;
  };
  const TCase Cases[] = {
      {"accepted", "read -r PASS\necho \"$@\" > \"$0.args\"\necho LoginOk\n", "ivan", true, QString()},
      {"refused", "read -r PASS\necho ErrorToLogin\n", "ivan", false, TxtUploadLoginWrong},
      {"offline", "read -r PASS\necho ErrorConnect\n", "ivan", false, TxtUploadNoAnswer},
      {"silent", "read -r PASS\nsleep 30\n", "ivan", false, TxtUploadNoAnswer},
      {"empty", "echo LoginOk\n", "  ", false, TxtUploadLoginEmpty},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPublishFixture T(QStringLiteral("publish-login-%1").arg(QLatin1String(C.Name)));
    const QString Program = FakeUploader(T.Dir, QStringLiteral("up.sh"), C.Body);
    T.UseProgram(Program);
    T.Login(QLatin1String(C.Login), QStringLiteral("s3cret pass"));
    bool Ok = false;
    if (C.Message.isEmpty())
      EXPECT_EQ(ModalWindowsDuring([&] { Ok = T.Dialog->CheckUploadLogin(); }), 0);
    else
      EXPECT_EQ(ShownMessage([&] { Ok = T.Dialog->CheckUploadLogin(); }).simplified(), C.Message.simplified());
    EXPECT_EQ(Ok, C.Ok);
    if (C.Ok) {
      EXPECT_EQ(T.Dialog->LoginChesk, 1);
      EXPECT_EQ(T.Kept, QStringLiteral("ivan;-;s3cret pass"));
      QString L, P;
      EXPECT_TRUE(UploadCredentials().Load(L, P));
      EXPECT_EQ(L, QStringLiteral("ivan"));
      EXPECT_EQ(P, QStringLiteral("s3cret pass"));
      EXPECT_FALSE(ReadTestFile(Program + QStringLiteral(".args")).contains("s3cret"));
    } else {
      EXPECT_TRUE(T.Kept.isEmpty());
    }
    if (std::string(C.Name) == "refused") {
      EXPECT_FALSE(T.Quality->CheckBoxPostWeb->isChecked());
    }
    // Whatever the answer, the settings file holds no password and no scrambled pair.
    const QByteArray Settings = ReadTestFile(T.Dir + QStringLiteral("reg.conf"));
    EXPECT_FALSE(Settings.contains("s3cret"));
    EXPECT_FALSE(Settings.contains("FRest"));
  }
}

// Without a secret store the login is kept only for the session: given back, never written.
TEST(Publish, WithoutASecretStoreTheLoginLastsTheSession) {
  TPublishFixture T(QStringLiteral("publish-session"), true);
  EXPECT_FALSE(UploadCredentials().Save(QStringLiteral("ivan"), QStringLiteral("pw;-;x")));
  EXPECT_TRUE(UploadCredentials().SessionOnly());
  QString L, P;
  ASSERT_TRUE(UploadCredentials().Load(L, P));
  EXPECT_EQ(L, QStringLiteral("ivan"));
  EXPECT_EQ(P, QStringLiteral("pw;-;x"));
  EXPECT_TRUE(T.Kept.isEmpty());
}

// An upload from the end of a run: the size (beyond 32 bits) and the position move the gauge, the
// page address reaches the end page's button, the end message shows once.
TEST(Publish, AnUploadReachesTheEndPage) {
  TWatchdog Watchdog(300);
  TPublishFixture T(QStringLiteral("publish-run"));
  T.UseProgram(FakeUploader(T.Dir, QStringLiteral("up.sh"),
                      "read -r PASS\necho \"$@\" > \"$0.args\"\necho REGISTER 1234-abcd\necho 'SivePostVideo: 6000000000'\n"
                      "echo 'Position: 3000000000 '\nsleep 1\necho 'PostVideoOk: PostVideoOk: https://example.org/v/1'\n"
                      "read -r LINE\n"));
  T.Login(QStringLiteral("ivan"), QStringLiteral("s3cret"));
  T.Dialog->EndFileName = T.Dir + QStringLiteral("Отпуск 1.mp4");
  T.Dialog->SetActivePage(TFormCreateVideo::pageProgress);
  std::vector<int32_t> Seen;
  QObject::connect(T.Dialog->GaugeProgressWeb, &QProgressBar::valueChanged, [&](int V) { Seen.push_back(V); });
  const QString Shown = ShownMessage([&] {
    T.Dialog->StartUpload(false);
    WaitFor([&] { return T.Dialog->ActivePage() == TFormCreateVideo::pageEndConvert; }, 60);
  });
  EXPECT_EQ(Shown, TxtUploadFinished);
  EXPECT_EQ(T.Dialog->ActivePage(), TFormCreateVideo::pageEndConvert);
  EXPECT_EQ(T.Dialog->RAzavOdor_GUID_Str, QStringLiteral("1234-abcd"));
  EXPECT_EQ(T.Dialog->URLVideo, QStringLiteral("https://example.org/v/1"));
  EXPECT_EQ(T.Dialog->ButtonOpenFilePlayer->text(), TxtInfoOpenVideoOnSite);
  EXPECT_FALSE(T.Dialog->FRAzavOdor);
  EXPECT_EQ(Seen, (std::vector<int32_t>{1, 50, 100}));
  const QByteArray Args = ReadTestFile(T.Dir + QStringLiteral("up.sh.args"));
  EXPECT_TRUE(Args.contains("Отпуск 1")) << Args.toStdString();
  EXPECT_FALSE(Args.contains("s3cret"));
}

// A lost connection during the upload asks once whether to upload again: No leaves no program
// running; Yes starts it again titled with the file's name and extension.
TEST(Publish, AnInterruptedUploadAsksOnce) {
  TWatchdog Watchdog(300);
  for (const int32_t Answer : {IDNO, IDYES}) {
    SCOPED_TRACE(Answer);
    TPublishFixture T(QStringLiteral("publish-lost-%1").arg(Answer));
    // The first run loses its connection; a second one waits quietly.
    const QString Program = FakeUploader(T.Dir, QStringLiteral("up.sh"),
                                   "read -r PASS\nif [ -f \"$0.args\" ]; then echo \"$@\" >> \"$0.args\"; read -r LINE; exit 0; fi\n"
                                   "echo \"$@\" >> \"$0.args\"\necho ErrorConnect\nread -r LINE\n");
    T.UseProgram(Program);
    T.Login(QStringLiteral("ivan"), QStringLiteral("s3cret"));
    T.Dialog->EndFileName = T.Dir + QStringLiteral("clip.mp4");
    T.Dialog->SetActivePage(TFormCreateVideo::pageProgress);
    const QString Shown = ShownMessage(
        [&] {
          T.Dialog->StartUpload(false);
          // Answered once the question's box has closed.
          WaitFor([&] { return T.Dialog->LoginChesk == 2 && T.Dialog->ErrorConnectionSend; }, 30);
        },
        Answer);
    EXPECT_EQ(Shown, TxtUploadInterrupted);
    EXPECT_TRUE(T.Dialog->ErrorConnectionSend);
    EXPECT_EQ(T.Dialog->ActivePage(), TFormCreateVideo::pageProgress);
    if (Answer == IDNO) {
      EXPECT_FALSE(T.Dialog->FRAzavOdor);
    } else {
      EXPECT_TRUE(WaitFor([&] { return ReadTestFile(Program + QStringLiteral(".args")).count('\n') >= 2; }, 30));
      const QList<QByteArray> Lines = ReadTestFile(Program + QStringLiteral(".args")).split('\n');
      EXPECT_TRUE(Lines[0].contains(" clip ")) << Lines[0].toStdString();
      EXPECT_TRUE(Lines[1].contains(" clip.mp4 ")) << Lines[1].toStdString();
      EXPECT_TRUE(T.Dialog->FRAzavOdor);
    }
  }
}

// Closing the dialog during an upload sends "Terminate" to the program it started.
TEST(Publish, ClosingTheDialogTerminatesTheUpload) {
  TWatchdog Watchdog(300);
  TPublishFixture T(QStringLiteral("publish-close"));
  const QString Marker = T.Dir + QStringLiteral("terminated");
  T.UseProgram(FakeUploader(T.Dir, QStringLiteral("up.sh"),
                      "read -r PASS\necho 'SivePostVideo: 100'\nwhile read -r LINE; do\n  [ \"$LINE\" = Terminate ] && touch \"" +
                          Marker.toUtf8() + "\" && exit 0\ndone\n"));
  T.Login(QStringLiteral("ivan"), QStringLiteral("s3cret"));
  T.Dialog->EndFileName = T.Dir + QStringLiteral("clip.mp4");
  T.Dialog->SetActivePage(TFormCreateVideo::pageEndConvert);
  T.Dialog->StartUpload(false);
  ASSERT_TRUE(T.Dialog->FRAzavOdor);
  ASSERT_TRUE(WaitFor([&] { return T.Dialog->GaugeProgressWeb->value() == 1; }, 30));
  T.Dialog->close();
  EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(Marker); }, 30));
}
