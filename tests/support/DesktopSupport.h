// Catching what the code under test asks the desktop to open.
#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <gtest/gtest.h>

#include "foundation/Localization.h"
#include "platform/base/Registry.h"

// Receives the addresses of the schemes it is installed for, in place of the desktop, while it
// lives.
class TUrlCatcher : public QObject {
  Q_OBJECT

public:
  explicit TUrlCatcher(const QStringList& schemes) : FSchemes(schemes) {
    for (const QString& scheme : FSchemes) QDesktopServices::setUrlHandler(scheme, this, "Open");
  }
  ~TUrlCatcher() override {
    for (const QString& scheme : FSchemes) QDesktopServices::unsetUrlHandler(scheme);
  }
  TUrlCatcher(const TUrlCatcher&) = delete;
  TUrlCatcher& operator=(const TUrlCatcher&) = delete;

  QList<QUrl> Urls;

public slots:
  void Open(const QUrl& url) { Urls << url; }

private:
  QStringList FSchemes;
};

// Sets the web host Name of the settings' "Hosts" group to Base, or removes it for an empty Base.
inline void SetHostSetting(const QString& Name, const QString& Base) {
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\") + HostsGroup, true));
  if (Base.isEmpty())
    Reg.DeleteValue(Name);
  else
    Reg.WriteString(Name, Base);
  Reg.CloseKey();
}
