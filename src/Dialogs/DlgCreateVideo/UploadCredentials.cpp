// The upload credentials: the desktop's secret store through QtKeychain, else the session's memory.
#include "Dialogs/DlgCreateVideo/UploadCredentials.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"

namespace {

// Keeps one login and password pair for uploads, in the desktop's secret store when it accepts the
// pair and otherwise in memory until the program ends. Save and Load of TUploadCredentials work
// through an IUploadSecretStore, whose desktop version turns the keychain's asynchronous jobs into
// waiting calls with a time limit. One shared instance is made at first use and can be replaced.
const QString kService = QStringLiteral("TessaroMEDIA");
const QString kKey = QStringLiteral("VideoSiteUpload");
// Login and password are kept as one text, split at the first separator.
const QString kSeparator = QStringLiteral(";-;");

// Runs Job until it finishes or TimeoutMs passed; True when it finished without error.
bool RunKeychainJob(QKeychain::Job* Job, int32_t TimeoutMs) {
  QEventLoop Loop;
  bool Done = false;
  QObject::connect(Job, &QKeychain::Job::finished, &Loop, [&] {
    Done = true;
    Loop.quit();
  });
  QTimer::singleShot(TimeoutMs, &Loop, &QEventLoop::quit);
  Job->start();
  // A job that finished within start() has already called quit(), which a loop not yet running
  // would lose, so the loop is entered only when still needed. User input is held back while
  // waiting. After a timeout the connection dies with Loop, so a late answer does not touch Done.
  if (!Done) Loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (!Done) return false;
  if (Job->error() != QKeychain::NoError) {
    // The reason only: never the secret.
    if (AppLog) AppLog->LogW(QStringLiteral("UploadCredentials: the secret store answered: ") + Job->errorString());
    return false;
  }
  return true;
}

class TDesktopSecretStore : public IUploadSecretStore {
public:
  explicit TDesktopSecretStore(int32_t TimeoutMs) : FTimeoutMs(TimeoutMs) {}
  bool Write(const QString& Secret) override {
    auto* Job = new QKeychain::WritePasswordJob(kService);
    // The job is still asked for its error or text after it finished, so it must not delete
    // itself; deleteLater() frees it afterwards.
    Job->setAutoDelete(false);
    // Without a secret store the write fails instead of falling back to plain storage, and Save
    // keeps the pair in memory.
    Job->setInsecureFallback(false);
    Job->setKey(kKey);
    Job->setTextData(Secret);
    const bool Ok = RunKeychainJob(Job, FTimeoutMs);
    Job->deleteLater();
    return Ok;
  }
  QString Read() override {
    auto* Job = new QKeychain::ReadPasswordJob(kService);
    Job->setAutoDelete(false);
    Job->setInsecureFallback(false);
    Job->setKey(kKey);
    const QString Text = RunKeychainJob(Job, FTimeoutMs) ? Job->textData() : QString();
    Job->deleteLater();
    return Text;
  }

private:
  int32_t FTimeoutMs;
};

std::unique_ptr<TUploadCredentials>& Instance() {
  static std::unique_ptr<TUploadCredentials> C;
  return C;
}

}  // namespace

std::unique_ptr<IUploadSecretStore> NewDesktopSecretStore(int32_t TimeoutMs) {
  return std::make_unique<TDesktopSecretStore>(TimeoutMs);
}

TUploadCredentials::TUploadCredentials(std::unique_ptr<IUploadSecretStore> Store) : FStore(std::move(Store)) {}

// True means the store has the pair; false means it is held for this session only, and Load still
// finds it.
bool TUploadCredentials::Save(const QString& Login, const QString& Password) {
  const QString Pair = Login + kSeparator + Password;
  if (FStore && FStore->Write(Pair)) {
    FSession.clear();
    FSessionOnly = false;
    return true;
  }
  if (AppLog) AppLog->LogI(QStringLiteral("UploadCredentials: no secret store took the login; kept for this session only"));
  FSession = Pair;
  FSessionOnly = true;
  return false;
}

bool TUploadCredentials::Load(QString& Login, QString& Password) {
  // The session's pair comes first, since after a failed write the store may still hold an older
  // one.
  QString Pair = FSession;
  if (Pair.isEmpty() && FStore) Pair = FStore->Read();
  // "ann;-;x;-;y" gives the login "ann" and the password "x;-;y". Text without a separator, empty
  // text included, returns false and leaves both arguments untouched.
  const qsizetype At = Pair.indexOf(kSeparator);
  if (At < 0) return false;
  Login = Pair.left(At);
  Password = Pair.mid(At + kSeparator.size());
  return true;
}

TUploadCredentials& UploadCredentials() {
  if (!Instance()) Instance() = std::make_unique<TUploadCredentials>(NewDesktopSecretStore());
  return *Instance();
}

// Frees the previous instance, so references to it become invalid; after a null the next
// UploadCredentials() makes the desktop one again.
void SetUploadCredentials(std::unique_ptr<TUploadCredentials> Credentials) { Instance() = std::move(Credentials); }

// A missing key, a missing value and an exception all give an empty string.
QString UploaderProgram() {
  try {
    TRegistry Reg;
    if (!OpenProgramRegKey(&Reg) || !Reg.OpenKey(QStringLiteral("Settings"), false)) return QString();
    return Reg.ReadString(QStringLiteral("UploaderPath"), QString()).trimmed();
  } catch (...) {
    return QString();
  }
}
