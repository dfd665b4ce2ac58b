/*
 * Builds capped GET requests, fetches their answers either blocking or through a callback, and
 * turns the received bytes into text lines or a bounded picture. Both download routes build their
 * request in NoticeRequest, so they share its time-outs and differ in how the result comes back.
 * The text and picture decoders work on plain bytes and need no network. The remaining helpers
 * test and open web addresses, extend a query, escape tooltips and decide whether a notice may
 * appear now.
 */
#include "Dialogs/DlgUpdates2/NoticeDownloads.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QWidget>
#include <QImageReader>
#include <QUrl>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/PictureReader.h"

int32_t NoticeReadTimeoutMs = 10000;

THttpRequest NoticeRequest(const QString& Address, int64_t MaxBytes) {
  THttpRequest R;
  R.Method = "GET";
  R.URL = Address;
  R.ConnectTimeoutMs = 10000;
  // Read at each call, so a changed value affects later requests and not one already built.
  R.ReadTimeoutMs = NoticeReadTimeoutMs;
  R.TotalTimeoutMs = 60000;
  R.MaxAnswerBytes = MaxBytes;
  return R;
}

bool DownloadToStream(const QString& Address, QBuffer& Stream, const PHttpCancelToken& Cancel) {
  if (Address.isEmpty()) return false;
  const THttpResponse A = THttpClient::Send(NoticeRequest(Address, NoticeTextMaxBytes), Cancel);
  if (!A.Ok) return false;
  if (!Stream.isOpen() && !Stream.open(QIODevice::ReadWrite)) return false;
  Stream.seek(0);
  // A short write counts as failure, or part of a body would pass for the whole.
  return Stream.write(A.Body) == A.Body.size();
}

void DownloadAsync(const QString& Address, int64_t MaxBytes, QObject* Context,
                   std::function<void(bool Ok, const QByteArray& Body)> OnDone, const PHttpCancelToken& Cancel) {
  THttpClient::SendAsync(
      NoticeRequest(Address, MaxBytes), Context,
      [OnDone = std::move(OnDone)](const THttpResponse& A) {
        if (OnDone) OnDone(A.Ok, A.Ok ? A.Body : QByteArray());
      },
      Cancel);
}

QImage DecodeNoticePicture(const QByteArray& Bytes) {
  if (Bytes.isEmpty()) return QImage();
  QByteArray Copy = Bytes;
  QBuffer Buffer(&Copy);
  if (!Buffer.open(QIODevice::ReadOnly)) return QImage();
  QImageReader Reader(&Buffer);
  Reader.setDecideFormatFromContent(true);
  // The orientation is applied once, by hand below; with the reader's own transform on, a tagged
  // JPEG could be turned twice.
  Reader.setAutoTransform(false);
  const QByteArray Format = Reader.format().toLower();
  if (Format != "png" && Format != "jpeg" && Format != "jpg") return QImage();
  // The size the header declares, before any pixel memory is taken.
  const QSize Declared = Reader.size();
  if (!Declared.isValid() || Declared.width() < 1 || Declared.height() < 1 || Declared.width() > NoticePictureMaxSide ||
      Declared.height() > NoticePictureMaxSide)
    return QImage();
  const QImageIOHandler::Transformations Turn = JpegPictureTransformation(Reader);
  QImage Image = ReadPicture(Reader);
  if (Image.isNull() || Image.width() < 1 || Image.height() < 1) return QImage();
  if (Turn != QImageIOHandler::TransformationNone) {
    TBitmap32 B;
    B.FromImage(Image);
    ApplyPictureTransformation(B, Turn);
    Image = B.ToImage();
  }
  return Image.convertToFormat(QImage::Format_ARGB32);
}

void LoadPictureToBitmap32(TBitmap32& Bitmap, const QByteArray& Bytes) {
  const QImage Image = DecodeNoticePicture(Bytes);
  if (!Image.isNull()) Bitmap.FromImage(Image);
}

bool IsWebAddress(const QString& Address) {
  const QUrl Url(Address.trimmed(), QUrl::StrictMode);
  if (!Url.isValid() || Url.isRelative() || Url.host().isEmpty()) return false;
  const QString Scheme = Url.scheme().toLower();
  return Scheme == QLatin1String("http") || Scheme == QLatin1String("https");
}

bool OpenWebAddress(const QString& Address) {
  if (!IsWebAddress(Address)) return false;
  return QDesktopServices::openUrl(QUrl(Address.trimmed(), QUrl::StrictMode));
}

QString AppendQuery(const QString& Address, const QString& Query) {
  if (Query.isEmpty()) return Address;
  return Address + (Address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + Query;
}

QStringList NoticeTextLines(const QByteArray& Bytes, bool SkipFirstTwo) {
  qsizetype Start = 0;
  // Start may lie beyond a very short input; the size test below then leaves Text empty.
  if (SkipFirstTwo)
    Start = 2;
  else if (Bytes.size() >= 2 && uint8_t(Bytes[0]) == 0xFF && uint8_t(Bytes[1]) == 0xFE)
    Start = 2;
  QString Text;
  if (Bytes.size() > Start) {
    // Whole units only: 7 bytes with Start at 2 leave 5, which make 2 units.
    const qsizetype Units = (Bytes.size() - Start) / 2;
    Text.resize(Units);
    for (qsizetype i = 0; i < Units; ++i) {
      const uint8_t Lo = uint8_t(Bytes[Start + 2 * i]), Hi = uint8_t(Bytes[Start + 2 * i + 1]);
      // Joined low byte first by hand, so the host's byte order does not matter: 0x41, 0x00 gives
      // "A".
      Text[i] = QChar(char16_t(Lo | (Hi << 8)));
    }
  }
  QStringList Lines;
  qsizetype From = 0;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const QChar C = Text[i];
    if (C != QLatin1Char('\r') && C != QLatin1Char('\n')) continue;
    Lines << Text.mid(From, i - From);
    // Steps over the LF of a CR LF, which would otherwise add an empty line. In "a", CR, LF, "b"
    // the break is found at 1, i moves to 2 and From becomes 3.
    if (C == QLatin1Char('\r') && i + 1 < Text.size() && Text[i + 1] == QLatin1Char('\n')) ++i;
    From = i + 1;
  }
  if (From < Text.size()) Lines << Text.mid(From);
  return Lines;
}

std::function<bool(QWidget*, QWidget*)> OnNoticeMomentGood;

bool NoticeMomentGood(QWidget* Owner, QWidget* Notice) {
  if (OnNoticeMomentGood) return OnNoticeMomentGood(Owner, Notice);
  QWidget* Main = Owner ? Owner->window() : nullptr;
  if (Main && Main->isMinimized()) return false;
  QWidget* Active = QApplication::activeWindow();
  // Active is null while another program has the focus. Testing it first also keeps a null Main
  // from matching a null Active.
  return Active && (Active == Main || (Notice && Active == Notice));
}

QString PlainToolTip(const QString& Text) {
  if (Text.isEmpty()) return QString();
  // The tag makes Qt treat the tip as rich text in every case, so the escapes are turned back into
  // the characters of Text.
  return QStringLiteral("<qt>") + Text.toHtmlEscaped() + QStringLiteral("</qt>");
}
