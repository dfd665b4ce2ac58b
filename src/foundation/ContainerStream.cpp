/*
 * Builds a container in memory, or on a device given by the caller, and reads one back from bytes,
 * a device or the clipboard. Container() chooses the target of record reads and writes: FDevice
 * when set, else the memory stream. Writers append a record and add a value element holding its
 * position, and FlushXML then appends the document and trailer, so it has to follow the last
 * record. The loaders first redirect Container() to their source, then parse the document, after
 * which ReadFile and ReadStream fetch records by position.
 */
#include "foundation/ContainerStream.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/BmpStream.h"

const QString ContainerMimeType = QStringLiteral("application/x-tessaromedia-container");

namespace {
QClipboard* Clipboard() {
  // A clipboard needs a QGuiApplication; under a plain QCoreApplication, or with no application
  // object, the result is null and callers must test for it.
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}
}  // namespace

TProjectStream::TProjectStream() : TContainerValueFamily(true), MemStream(std::make_unique<QBuffer>()) {
  MemStream->open(QIODevice::ReadWrite);
}

TProjectStream::~TProjectStream() = default;

void TProjectStream::Clear() { SetStreamSize(MemStream.get(), 0); }

void TProjectStream::FlushXML() { WriteContainerDocument(Container()); }

void TProjectStream::WriteFile(TElementDocXML* ElementDocXML, const QString& TagName, const QString& FileName) {
  const QFileInfo info(FileName);
  if (FileName.isEmpty() || !info.exists() || info.isDir()) return;
  if (FElementsOnly) {
    // The element is created with a byte count of 0 as its text, which the path then replaces, so
    // two compared documents differ when their paths differ.
    AddStreamElement(ElementDocXML, TagName, 0, 0)->SetText(FileName);
    return;
  }
  WriteFileValue(Container(), ElementDocXML, TagName, FileName);
}

QString TProjectStream::ReadFile(TElementDocXML* ElementDocXML, const QString& TagName, const QString& DefaultValue) {
  return ReadFileValue(Container(), ElementDocXML, TagName, DefaultValue);
}

void TProjectStream::WriteStream(TElementDocXML* ElementDocXML, const QString& TagName, QIODevice* Stream) {
  if (FElementsOnly) {
    if (Stream) AddStreamElement(ElementDocXML, TagName, Stream->size(), 0);
    return;
  }
  WriteStreamValue(Container(), ElementDocXML, TagName, Stream);
}

void TProjectStream::WritePicture(TElementDocXML* ElementDocXML, const QString& TagName, const TBitmap32& Bitmap,
                                  bool TopDown) {
  if (FElementsOnly) {
    // Widening before the multiplication keeps large pictures from overflowing: 50000 x 50000 is
    // 2.5 billion pixels, beyond 32 bits. The size is computed without encoding anything.
    const int64_t Pixels = Bitmap.Empty() ? 0 : int64_t(Bitmap.Width()) * Bitmap.Height();
    AddStreamElement(ElementDocXML, TagName, kBmpStreamHeaderSize + Pixels * 4, 0);
    return;
  }
  if (!FSink) {
    QByteArray Bytes = EncodeBmp32(Bitmap, TopDown);
    QBuffer B(&Bytes);
    B.open(QIODevice::ReadOnly);
    WriteStream(ElementDocXML, TagName, &B);
    return;
  }
  // The position has to be taken before AppendPicture advances it, since it becomes the element's
  // "BeginPos".
  const int64_t At = FSink->pos();
  const int64_t Size = FSink->AppendPicture(Bitmap, TopDown);
  AddStreamElement(ElementDocXML, TagName, Size, At);
}

int64_t TProjectStream::ReadStream(TElementDocXML* ElementDocXML, const QString& TagName, QIODevice* DstStream) {
  return ReadStreamValue(Container(), ElementDocXML, TagName, DstStream);
}

void TProjectStream::CopyToClipboard() {
  QClipboard* clipboard = Clipboard();
  if (!clipboard) throw Exception(QStringLiteral("Cannot open clipboard"));
  auto data = std::make_unique<QMimeData>();
  data->setData(ContainerMimeType, MemStream->data());
  // The clipboard takes ownership of the data object, hence the release.
  clipboard->setMimeData(data.release());
}

bool TProjectStream::LoadFromClipboard() {
  bool result = false;
  // From here on Container() means the memory stream, where the pasted bytes go.
  FDevice = nullptr;
  FSink = nullptr;
  try {
    if (QClipboard* clipboard = Clipboard()) {
      const QMimeData* data = clipboard->mimeData();
      if (data && data->hasFormat(ContainerMimeType)) {
        const QByteArray bytes = data->data(ContainerMimeType);
        WriteStreamBuffer(MemStream.get(), bytes.constData(), bytes.size());
        MemStream->seek(0);
        result = true;
      }
    }
    QString text;
    // This also runs when nothing was pasted, on whatever the memory stream already holds.
    if (ReadContainerDocument(MemStream.get(), 0, text)) XML->LoadFromString(text);
  } catch (const std::exception&) {
    // A paste that cannot be read leaves the document as it was.
  }
  return result;
}

bool TProjectStream::LoadFromDevice(QIODevice* Device) {
  try {
    XML->Clear();
    // The device is kept for later record reads, so it must outlive them; null makes Container()
    // fall back to the memory stream.
    FDevice = Device;
    FSink = nullptr;
    QString text;
    if (!Device || !ReadContainerDocument(Device, 0, text)) return false;
    XML->LoadFromString(text);
    return XML->Root() != nullptr;
  } catch (const std::exception&) {
    return false;
  }
}

bool TProjectStream::LoadFromBytes(const QByteArray& Bytes) {
  try {
    XML->Clear();
    FDevice = nullptr;
    FSink = nullptr;
    // The bytes are shared, not copied, until something writes.
    MemStream->close();
    // QBuffer refuses setData while open, so it is closed before and reopened after.
    MemStream->setData(Bytes);
    MemStream->open(QIODevice::ReadWrite);
    QString text;
    if (!ReadContainerDocument(MemStream.get(), 0, text)) return false;
    XML->LoadFromString(text);
    return XML->Root() != nullptr;
  } catch (const std::exception&) {
    return false;
  }
}
