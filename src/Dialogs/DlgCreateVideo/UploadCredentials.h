// Where the upload login and password are kept between exports: the desktop's secret store when one
// answers, else only in this process's memory (the user types them again next time). They never go
// into a settings file, a log or a command line.
#pragma once

#include <QString>
#include <memory>

// One place for the login and its password.
class IUploadSecretStore {
public:
  virtual ~IUploadSecretStore() = default;
  // True when the store took them.
  virtual bool Write(const QString& Secret) = 0;
  // The stored text, or empty when there is none or the store does not answer.
  virtual QString Read() = 0;
};

// The desktop's secret store (Secret Service or KWallet through QtKeychain), waited for at most
// TimeoutMs; never the plain-file fallback.
std::unique_ptr<IUploadSecretStore> NewDesktopSecretStore(int32_t TimeoutMs = 5000);

// The credentials as the upload uses them: kept by Store (the secret store when it takes them, else
// for the session), given back by Load.
class TUploadCredentials {
public:
  explicit TUploadCredentials(std::unique_ptr<IUploadSecretStore> Store);
  // Keeps Login and Password; False when they are kept only for this session.
  bool Save(const QString& Login, const QString& Password);
  // The kept login and password; False when there are none.
  bool Load(QString& Login, QString& Password);
  bool SessionOnly() const { return FSessionOnly; }

private:
  std::unique_ptr<IUploadSecretStore> FStore;
  QString FSession;  // the pair when no store took it
  bool FSessionOnly = false;
};

// The program's credentials (made at first use with the desktop's store); tests put their own.
TUploadCredentials& UploadCredentials();
void SetUploadCredentials(std::unique_ptr<TUploadCredentials> Credentials);

// The upload program the setting "UploaderPath" (under "Settings") names; empty when none is set.
QString UploaderProgram();
