// The hand-off of a saved video to the upload program.
#include "Dialogs/DlgCreateVideo/DlgCreateVideoUpload.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"
#include "Dialogs/DlgCreateVideo/UploadCredentials.h"
#include "engine/project/ProjectHost.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"

namespace {

int64_t UploadNumber(const QString& Text, int64_t Default) {
  bool Ok = false;
  const int64_t V = Text.trimmed().toLongLong(&Ok);
  return Ok ? V : Default;
}

}  // namespace

// Markers are searched as case-sensitive parts of the text, so they may stand anywhere in it. A
// line with both "ErrorToLogin" and "LoginOk" counts as a refusal, because the refusal is tested
// first. A text without a marker stays None, which UploadMessage and UploadLoginCheck pass over.
TUploadStatus ParseUploadStatus(const QString& Text) {
  TUploadStatus S;
  if (Text.contains(QLatin1String("ErrorToLogin"))) {
    S.Kind = TUploadStatusKind::ErrorToLogin;
  } else if (Text.contains(QLatin1String("LoginOk"))) {
    S.Kind = TUploadStatusKind::LoginOk;
  } else if (Text.contains(QLatin1String("ErrorConnect"))) {
    S.Kind = TUploadStatusKind::ErrorConnect;
  } else if (Text.contains(QLatin1String("PostVideoOk"))) {
    S.Kind = TUploadStatusKind::PostVideoOk;
    S.Url = QString(Text).remove(QStringLiteral("PostVideoOk: ")).trimmed();
  } else if (Text.contains(QLatin1String("SivePostVideo"))) {
    S.Kind = TUploadStatusKind::Size;
    const QString Marker = QStringLiteral("SivePostVideo: ");
    const qsizetype At = Text.indexOf(Marker);
    // The branch is chosen by the bare word, but the number is read only behind the word with its
    // colon and blank: "SivePostVideo: 2048" gives 2048, "SivePostVideo" alone gives 100. The
    // number later divides the Position values, so with 100 those read as a percentage.
    S.Number = At >= 0 ? UploadNumber(Text.mid(At + Marker.size()), 100) : 100;
  } else if (Text.contains(QLatin1String("Position"))) {
    S.Kind = TUploadStatusKind::Position;
    S.Number = UploadNumber(QString(Text).remove(QStringLiteral("Position: ")), 0);
  }
  return S;
}

bool UploadUrlOpens(const QString& Url) {
  const QUrl U(Url, QUrl::StrictMode);
  const QString Scheme = U.scheme().toLower();
  return U.isValid() && (Scheme == QLatin1String("http") || Scheme == QLatin1String("https")) && !U.host().isEmpty();
}

TUploaderProcess::TUploaderProcess() = default;

TUploaderProcess::~TUploaderProcess() {
  if (FProcess && FProcess->state() != QProcess::NotRunning) {
    // Disconnected first: otherwise kill and waitForFinished below would run the finished handler,
    // and with it OnMessage and OnFinished, on an object that is being destroyed. The kill follows
    // at once, and the wait returns as soon as the process has ended, at most KillAfterMs later.
    FProcess->disconnect();
    FProcess->write("Terminate\n");
    FProcess->closeWriteChannel();
    FProcess->kill();
    FProcess->waitForFinished(KillAfterMs);
  }
}

// Gives each run a new QProcess, so text, flags and connections of an earlier run cannot reach it.
// While a process still runs the call changes nothing and returns false. It blocks the caller
// until the program has started or failed to.
bool TUploaderProcess::Start(const QString& Program, const QStringList& Arguments, const QString& Password) {
  if (Running()) return false;
  if (Program.isEmpty() || !QFileInfo(Program).isFile()) return false;
  FProcess = std::make_unique<QProcess>();
  FKillTimer = std::make_unique<QTimer>();
  FKillTimer->setSingleShot(true);
  FPending.clear();
  FDropping = false;
  FTerminating = false;
  QProcess* P = FProcess.get();
  // Its messages come on standard output; what it writes on its error output is not read.
  P->setProcessChannelMode(QProcess::SeparateChannels);
  P->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(P, &QProcess::readyReadStandardOutput, P, [this] { ReadLines(); });
  QObject::connect(P, &QProcess::finished, P, [this](int, QProcess::ExitStatus Status) {
    ReadLines();
    if (FKillTimer) FKillTimer->stop();
    // A crash (not a kill of ours) is a lost connection.
    if (Status == QProcess::CrashExit && !FTerminating && OnMessage)
      OnMessage(UploadMsgStatus, QStringLiteral("ErrorConnect"));
    if (OnFinished) OnFinished();
  });
  QObject::connect(FKillTimer.get(), &QTimer::timeout, P, [P] {
    if (P->state() != QProcess::NotRunning) P->kill();
  });
  P->start(Program, Arguments, QIODevice::ReadWrite);
  if (!P->waitForStarted()) {
    if (AppLog) AppLog->LogW(QStringLiteral("TUploaderProcess.Start: ") + P->errorString());
    FProcess.reset();
    return false;
  }
  P->write(Password.toUtf8() + '\n');
  return true;
}

bool TUploaderProcess::Running() const { return FProcess && FProcess->state() != QProcess::NotRunning; }

void TUploaderProcess::Terminate() {
  if (!Running()) return;
  // Set before the process can end: a killed process reports CrashExit, and without the flag the
  // finished handler would pass that on as "ErrorConnect". The call returns at once; the kill
  // after KillAfterMs needs a running event loop.
  FTerminating = true;
  FProcess->write("Terminate\n");
  FKillTimer->start(KillAfterMs);
}

// Output arrives in pieces that may cut a line or a UTF-8 character anywhere, so bytes gather in
// FPending and only whole lines are decoded. Each line leaves FPending before OnMessage gets it: a
// message box opened there runs the event loop and may enter this method again, which then goes on
// with the next line.
void TUploaderProcess::ReadLines() {
  if (!FProcess) return;
  FPending += FProcess->readAllStandardOutput();
  for (;;) {
    const qsizetype End = FPending.indexOf('\n');
    if (End < 0) {
      // No line end yet: a line that is already too long is dropped up to its end.
      if (FPending.size() > MaxLineBytes) {
        // Example: 5000 bytes without a line end are cleared and FDropping is set; when
        // "abc\nLoginOk\n" follows, "abc" is skipped as the rest of that line and "LoginOk" is
        // delivered.
        FDropping = true;
        FPending.clear();
      }
      return;
    }
    QByteArray Line = FPending.left(End);
    FPending.remove(0, End + 1);
    if (FDropping || Line.size() > MaxLineBytes) {
      FDropping = false;
      continue;
    }
    if (Line.endsWith('\r')) Line.chop(1);
    const QString Text = QString::fromUtf8(Line);
    if (!OnMessage) continue;
    if (Text.startsWith(QLatin1String("REGISTER ")))
      OnMessage(UploadMsgRegister, Text.mid(9));
    else
      OnMessage(UploadMsgStatus, Text);
  }
}

QStringList UploadArguments(const QString& Login, const QString& OutputFile) {
  return {Login, QFileInfo(OutputFile).completeBaseName(), QStringLiteral(" "), QStringLiteral("Entertainment"),
          QStringLiteral("1"), OutputFile};
}

int32_t UploadLoginCheck(const QString& Program, const QString& Login, const QString& Password, int32_t TimeoutMs) {
  int32_t Answer = -1;
  TUploaderProcess P;
  QEventLoop Loop;
  QTimer Timeout;
  Timeout.setSingleShot(true);
  QObject::connect(&Timeout, &QTimer::timeout, &Loop, &QEventLoop::quit);
  P.OnMessage = [&](int32_t Kind, const QString& Text) {
    // The first login answer stands: an "ErrorConnect" that follows a "LoginOk" does not change
    // it.
    if (Kind != UploadMsgStatus || Answer >= 0) return;
    switch (ParseUploadStatus(Text).Kind) {
      case TUploadStatusKind::ErrorToLogin: Answer = 0; break;
      case TUploadStatusKind::LoginOk: Answer = 1; break;
      case TUploadStatusKind::ErrorConnect: Answer = 2; break;
      default: return;
    }
    Loop.quit();
  };
  P.OnFinished = [&] { Loop.quit(); };
  if (!P.Start(Program, {Login}, Password)) return 2;
  Timeout.start(std::max(0, TimeoutMs));
  // Start waits inside itself, so an answer or the end may already have come; a quit before exec
  // has no effect, and the loop would then last until the timeout.
  if (Answer < 0 && P.Running()) Loop.exec();
  // The callbacks refer to Loop. P is declared before Loop and so destroyed after it, which is why
  // they are cleared before the program is stopped.
  P.OnMessage = nullptr;
  P.OnFinished = nullptr;
  // The check is over: the program goes (the destructor ends what does not listen).
  P.Terminate();
  return Answer >= 0 ? Answer : 2;
}

// ---- The export dialog's side of the upload ----

bool TFormCreateVideo::UploadChecked() const {
  return FrameQuality && FrameQuality->CheckBoxPostWeb && FrameQuality->CheckBoxPostWeb->isChecked();
}

// Needs the quality page to exist. Trimming serves only the test for emptiness; login and password
// go on as typed. An accepted login is saved, a refused one unticks the upload box, and without an
// answer the box keeps its tick.
bool TFormCreateVideo::CheckUploadLogin() {
  const QString Login = FrameQuality->EditLoginWeb->text(), Password = FrameQuality->EditPassWeb->text();
  if (Login.trimmed().isEmpty() || Password.trimmed().isEmpty()) {
    ShowMessageBox(TxtUploadLoginEmpty, MB_ICONERROR);
    LoginChesk = 0;
    return false;
  }
  LoginChesk = UploadLoginCheck(UploaderProgram(), Login, Password, LoginCheckTimeoutMs);
  switch (LoginChesk) {
    case 1:
      UploadCredentials().Save(Login, Password);
      return true;
    case 0: {
      ShowMessageBox(TxtUploadLoginWrong, MB_ICONERROR);
      const bool Old = FrameQuality->CheckBoxPostWeb->blockSignals(true);
      FrameQuality->CheckBoxPostWeb->setChecked(false);
      FrameQuality->CheckBoxPostWeb->blockSignals(Old);
      return false;
    }
    default: ShowMessageBox(TxtUploadNoAnswer, MB_ICONERROR); return false;
  }
}

void TFormCreateVideo::StartUpload(bool Again) {
  if (!FrameQuality) return;
  if (!Uploader) Uploader = std::make_unique<TUploaderProcess>();
  // Only the program of this upload speaks to the dialog.
  Uploader->OnMessage = [this, P = Uploader.get()](int32_t Kind, const QString& Text) {
    // After an interruption the old object lives on in RetiredUploaders with this callback; its
    // address no longer equals Uploader's, so its late lines are dropped.
    if (P == Uploader.get()) UploadMessage(Kind, Text);
  };
  Uploader->OnFinished = nullptr;
  QStringList Arguments = UploadArguments(FrameQuality->EditLoginWeb->text(), EndFileName);
  // After an interruption the title is the file's name with its extension.
  if (Again && Arguments.size() > 1) Arguments[1] = QFileInfo(EndFileName).fileName();
  WebSize = 0;
  GaugeProgressWeb->setRange(0, 100);
  GaugeProgressWeb->setValue(0);
  ErrorConnectionSend = true;
  // On failure the message below is posted, not called: a restart comes from within UploadMessage,
  // and a direct call would open the next question inside the handling of the last one.
  FRAzavOdor = Uploader->Start(UploaderProgram(), Arguments, FrameQuality->EditPassWeb->text());
  // A program that does not start is a lost connection: the same question as an interruption.
  if (!FRAzavOdor) QTimer::singleShot(0, this, [this] { UploadMessage(UploadMsgStatus, QStringLiteral("ErrorConnect")); });
}

void TFormCreateVideo::UploadMessage(int32_t Kind, const QString& Text) {
  if (Kind == UploadMsgRegister) {
    RAzavOdor_GUID_Str = Text;
    return;
  }
  if (Kind != UploadMsgStatus) return;
  const TUploadStatus S = ParseUploadStatus(Text);
  switch (S.Kind) {
    case TUploadStatusKind::ErrorToLogin: LoginChesk = 0; break;
    case TUploadStatusKind::LoginOk: LoginChesk = 1; break;
    case TUploadStatusKind::ErrorConnect:
      LoginChesk = 2;
      // ErrorConnectionSend is false while the question is open, so further "ErrorConnect" texts
      // open no second one.
      if (ActivePage() == pageProgress && ErrorConnectionSend) {
        ErrorConnectionSend = false;
        // Only the program this dialog started is ended; this very message is its, so it is freed
        // with the dialog.
        if (Uploader) {
          Uploader->Terminate();
          RetiredUploaders.push_back(std::move(Uploader));
        }
        FRAzavOdor = false;
        if (ShowMessageBox(TxtUploadInterrupted, MB_YESNO | MB_ICONQUESTION) == IDYES) {
          GaugeProgressWeb->setValue(0);
          StartUpload(true);
        }
        ErrorConnectionSend = true;
      }
      break;
    case TUploadStatusKind::PostVideoOk:
      GaugeProgressWeb->setValue(GaugeProgressWeb->maximum());
      URLVideo = S.Url;
      ButtonOpenFilePlayer->setText(TxtInfoOpenVideoOnSite);
      if (IProjectHost* h = MainHost()) {
        if (!ToolMode()) h->SetTrkVideoCreate(true);
        h->SetConvFlag(true);
      }
      TrackingSendCreateVideo();
      SpeedButtonExit->setText(QStringLiteral("Закрыть"));
      SetActivePage(pageEndConvert);
      UpdatePageState();
      SpeedButtonBack->hide();
      FRAzavOdor = false;
      ShowMessageBox(TxtUploadFinished, MB_ICONINFORMATION);
      break;
    case TUploadStatusKind::Size:
      // Shown as a share: sizes beyond the gauge's range stay exact.
      WebSize = std::max<int64_t>(1, S.Number);
      GaugeProgressWeb->setValue(1);
      break;
    case TUploadStatusKind::Position:
      // WebSize is 0 until a Size message sets it to at least 1, so earlier positions are passed
      // over and the division never meets 0. Example: size 5000000 and position 1250000 give 25.
      if (WebSize > 0)
        GaugeProgressWeb->setValue(int32_t(std::clamp<int64_t>(S.Number * 100 / WebSize, 0, 100)));
      break;
    default: break;
  }
}

void TFormCreateVideo::OpenVideoUrlClick() {
  if (UploadUrlOpens(URLVideo)) ShellOpen(URLVideo);
}
