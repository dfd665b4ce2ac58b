// What the notice tests share: the site's texts as UTF-16LE bytes, pictures made at test time (one
// declaring a size its data does not have), an address catcher for every scheme a downloaded text
// might name, and a site on 127.0.0.1 that serves each path as the test says.
#pragma once

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <mutex>

#include "Dialogs/DlgUpdates2/NoticeDownloads.h"
#include "foundation/Localization.h"
#include "platform/base/Registry.h"
#include "support/DesktopSupport.h"
#include "support/HttpTestServer.h"
#include "support/TestSupport.h"

// Text as UTF-16LE, after a byte-order mark when Mark.
inline QByteArray NoticeUtf16Text(const std::u16string& Text, bool Mark = true) {
  QByteArray B = Mark ? QByteArray("\xFF\xFE", 2) : QByteArray();
  for (char16_t C : Text) {
    B.append(char(C & 0xFF));
    B.append(char(C >> 8));
  }
  return B;
}
inline QByteArray NoticeUtf16Lines(const QStringList& Lines, bool Mark = true) {
  const QString T = Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  return NoticeUtf16Text(std::u16string(reinterpret_cast<const char16_t*>(T.utf16()), size_t(T.size())), Mark);
}

// A picture of Size in Format: four coloured quarters, so that what shows is not one colour.
inline QByteArray PictureBytes(const QSize& Size, const char* Format) {
  QImage Image(Size, QImage::Format_RGB32);
  Image.fill(QColor(0x30, 0x60, 0xc0));
  QPainter P(&Image);
  P.fillRect(QRect(0, 0, Size.width() / 2, Size.height() / 2), QColor(0xe0, 0x40, 0x30));
  P.fillRect(QRect(Size.width() / 2, Size.height() / 2, Size.width(), Size.height()), QColor(0x40, 0xc0, 0x50));
  P.end();
  QByteArray Bytes;
  QBuffer B(&Bytes);
  B.open(QIODevice::WriteOnly);
  QImageWriter W(&B, Format);
  W.write(Image);
  return Bytes;
}

// The PNG with its header declaring Width x Height (its checksum made to match).
inline QByteArray PngDeclaring(QByteArray Png, uint32_t Width, uint32_t Height) {
  const auto Put = [&Png](int At, uint32_t V) {
    for (int i = 0; i < 4; ++i) Png[At + i] = char((V >> (24 - 8 * i)) & 0xFF);
  };
  Put(16, Width);
  Put(20, Height);
  uint32_t Crc = 0xFFFFFFFFu;
  for (int i = 12; i < 29; ++i) {
    Crc ^= uint8_t(Png[i]);
    for (int k = 0; k < 8; ++k) Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
  }
  Put(29, Crc ^ 0xFFFFFFFFu);
  return Png;
}

// Catches whatever the code under test hands the desktop, for every scheme a site could name.
class TNoticeUrlCatcher : public TUrlCatcher {
public:
  TNoticeUrlCatcher()
      : TUrlCatcher({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"), QStringLiteral("ftp"),
                     QStringLiteral("javascript"), QStringLiteral("tessaro-run")}) {}
};

// A site on 127.0.0.1: each path answers as set (404 when unset); the settings in a file of the
// test's own with the site's hosts pointing at it; notices may show at once unless a test says not.
class TNoticeSite {
public:
  explicit TNoticeSite(const QString& Name) {
    TRegistry::SetFileName(MakeTestDir(Name + QStringLiteral("-reg")) + QStringLiteral("reg.conf"));
    Server.SetReply([this](const THttpTestRequest& R) {
      std::lock_guard Lock(FGuard);
      const QByteArray Path = R.Target.left(R.Target.indexOf('?') < 0 ? R.Target.size() : R.Target.indexOf('?'));
      if (FReplies.contains(Path)) return FReplies.value(Path);
      THttpTestReply A;
      A.Status = 404;
      A.Body = "missing";
      return A;
    });
    OnNoticeMomentGood = [this](QWidget*, QWidget*) { return MomentGood; };
    FSavedTimeout = NoticeReadTimeoutMs;
  }
  ~TNoticeSite() {
    OnNoticeMomentGood = nullptr;
    NoticeReadTimeoutMs = FSavedTimeout;
    TRegistry::SetFileName(QString());
  }
  void Serve(const QByteArray& Path, const THttpTestReply& Reply) {
    std::lock_guard Lock(FGuard);
    FReplies[Path] = Reply;
  }
  void Serve(const QByteArray& Path, const QByteArray& Body) {
    THttpTestReply A;
    A.Body = Body;
    Serve(Path, A);
  }
  void SetHosts(const QString& Base) {
    for (const char* Host : {"Site", "MainSite"}) SetHostSetting(QString::fromLatin1(Host), Base);
  }
  QStringList Paths() const {
    QStringList P;
    for (const THttpTestRequest& R : Server.Requests()) P << QString::fromLatin1(R.Target);
    return P;
  }

  THttpTestServer Server;
  TScopedNoProxy NoProxy;
  bool MomentGood = true;

private:
  std::mutex FGuard;  // guards FReplies (the server's thread reads it)
  QMap<QByteArray, THttpTestReply> FReplies;
  int32_t FSavedTimeout = 10000;
};

// A press and release of the left button at Pos of Widget, as a user's click.
inline void ClickAt(QWidget* Widget, const QPoint& Pos) {
  const QPointF Local(Pos), Global(Widget->mapToGlobal(Pos));
  QMouseEvent Press(QEvent::MouseButtonPress, Local, Global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Widget, &Press);
  QMouseEvent Release(QEvent::MouseButtonRelease, Local, Global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Widget, &Release);
}
inline void HoverAt(QWidget* Widget, const QPoint& Pos) {
  QMouseEvent Move(QEvent::MouseMove, QPointF(Pos), QPointF(Widget->mapToGlobal(Pos)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(Widget, &Move);
}
