// What the update check, the news and the add-on templates check share: their requests (GET, a
// read and a connect time-out, answers capped), the decoding of a downloaded picture within limits
// and the opening of a downloaded address, which only ever goes to the browser.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "platform/net/HttpClient.h"

class QBuffer;
class QObject;
class TBitmap32;

// The caps of a downloaded text and of a downloaded picture.
constexpr int64_t NoticeTextMaxBytes = int64_t(64) << 10;
constexpr int64_t NoticePictureMaxBytes = int64_t(4) << 20;
// The largest side of a downloaded picture.
constexpr int32_t NoticePictureMaxSide = 2048;

// The read time-out of every notice request (10 s; tests shorten it).
extern int32_t NoticeReadTimeoutMs;

// The GET of Address with the notices' time-outs and the cap.
THttpRequest NoticeRequest(const QString& Address, int64_t MaxBytes);

// A GET of Address into Stream, on a worker thread (the UI thread never waits on the network): true
// on a 2xx answer within the text cap; on false what Stream holds is not to be used.
bool DownloadToStream(const QString& Address, QBuffer& Stream, const PHttpCancelToken& Cancel = {});

// The same without waiting: OnDone runs on the UI thread with the body (empty on any failure) unless
// Context is gone by then.
void DownloadAsync(const QString& Address, int64_t MaxBytes, QObject* Context,
                   std::function<void(bool Ok, const QByteArray& Body)> OnDone, const PHttpCancelToken& Cancel = {});

// A downloaded picture: PNG or JPEG by its content, both sides 1 .. NoticePictureMaxSide, turned by
// a JPEG's orientation tag. A null image for anything else.
QImage DecodeNoticePicture(const QByteArray& Bytes);
// The same into Bitmap, alpha kept; Bitmap is left as it was (callers test whether it is empty) when
// the bytes are no such picture.
void LoadPictureToBitmap32(TBitmap32& Bitmap, const QByteArray& Bytes);

// True for an absolute http or https address with a host.
bool IsWebAddress(const QString& Address);
// Opens Address in the browser when it is a web address; anything else (a file, another scheme)
// opens nothing. True when it was handed to the desktop.
bool OpenWebAddress(const QString& Address);
// Adds a query text to Address: after "&" when it already has a "?", else after "?"; nothing for an
// empty Query.
QString AppendQuery(const QString& Address, const QString& Query);

// The lines of a UTF-16LE text: SkipMark drops the first two bytes whatever they are (the
// version file), else a byte-order mark is dropped only when present; an odd last byte goes; CR LF,
// a lone CR and a lone LF each end a line, and a break at the end adds no empty line.
QStringList NoticeTextLines(const QByteArray& Bytes, bool SkipFirstTwo);

class QWidget;
// Whether a notice that arrived may show now: the program is not minimised and the active window is
// Owner (the main window) or, when given, Notice (the update window itself). Tests put their own
// answer here; empty gives the real one.
extern std::function<bool(QWidget* Owner, QWidget* Notice)> OnNoticeMomentGood;
bool NoticeMomentGood(QWidget* Owner, QWidget* Notice);

// A tooltip that shows Text literally, whatever markup it holds.
QString PlainToolTip(const QString& Text);
