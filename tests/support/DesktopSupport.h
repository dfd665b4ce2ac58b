// Catching what the code under test asks the desktop to open.
#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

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
