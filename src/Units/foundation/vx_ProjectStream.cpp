/*
 * Keeps a project as an XML document plus one in-memory buffer, and moves the buffer's bytes to
 * and from the clipboard or a byte array. The file and stream methods hand the buffer and an XML
 * element to the inherited value routines. FlushXML writes the container document into the buffer,
 * while both load methods read it back from there and parse it into XML.
 */
#include "Units/foundation/vx_ProjectStream.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"

const QString ContainerMimeType = QStringLiteral("application/x-tessaromedia-container");

namespace {
QClipboard* Clipboard() {
  // The clipboard needs a QGuiApplication; with a plain core application, or none at all, the cast
  // gives null and so does this function.
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}
}  // namespace

TProjectStream::TProjectStream() : TContainerValueFamily(true), MemStream(std::make_unique<QBuffer>()) {
  MemStream->open(QIODevice::ReadWrite);
}

TProjectStream::~TProjectStream() = default;

// Cuts the buffer to zero length; the XML document is not touched here.
void TProjectStream::Clear() { SetStreamSize(MemStream.get(), 0); }

void TProjectStream::FlushXML() { WriteContainerDocument(MemStream.get()); }

void TProjectStream::WriteFile(TElementDocXML* ElementDocXML, const QString& TagName, const QString& FileName) {
  const QFileInfo info(FileName);
  // An empty name, a missing file or a folder is skipped without an error, and nothing is written
  // for TagName.
  if (FileName.isEmpty() || !info.exists() || info.isDir()) return;
  WriteFileValue(MemStream.get(), ElementDocXML, TagName, FileName);
}

QString TProjectStream::ReadFile(TElementDocXML* ElementDocXML, const QString& TagName, const QString& DefaultValue) {
  return ReadFileValue(MemStream.get(), ElementDocXML, TagName, DefaultValue);
}

void TProjectStream::WriteStream(TElementDocXML* ElementDocXML, const QString& TagName, QIODevice* Stream) {
  WriteStreamValue(MemStream.get(), ElementDocXML, TagName, Stream);
}

int64_t TProjectStream::ReadStream(TElementDocXML* ElementDocXML, const QString& TagName, QIODevice* DstStream) {
  return ReadStreamValue(MemStream.get(), ElementDocXML, TagName, DstStream);
}

void TProjectStream::CopyToClipboard() {
  QClipboard* clipboard = Clipboard();
  if (!clipboard) throw Exception(QStringLiteral("Cannot open clipboard"));
  auto data = std::make_unique<QMimeData>();
  // Takes the buffer as it stands. FlushXML is not called here, so it has to run first for later
  // document changes to be in the copy.
  data->setData(ContainerMimeType, MemStream->data());
  // The clipboard takes ownership of the data object, hence the release.
  clipboard->setMimeData(data.release());
}

bool TProjectStream::LoadFromClipboard() {
  bool result = false;
  try {
    if (QClipboard* clipboard = Clipboard()) {
      const QMimeData* data = clipboard->mimeData();
      if (data && data->hasFormat(ContainerMimeType)) {
        const QByteArray bytes = data->data(ContainerMimeType);
        WriteStreamBuffer(MemStream.get(), bytes.constData(), bytes.size());
        MemStream->seek(0);
        // Set once the bytes are in the buffer, before parsing, so true says that container data
        // was found and not that the document was read.
        result = true;
      }
    }
    QString text;
    if (ReadContainerDocument(MemStream.get(), 0, text)) XML->LoadFromString(text);
  } catch (const std::exception&) {
    // A paste that cannot be read leaves the document as it was.
  }
  return result;
}

bool TProjectStream::LoadFromBytes(const QByteArray& Bytes) {
  try {
    // Cleared before anything is read, so bytes without a container document leave an empty
    // document, not the previous one.
    XML->Clear();
    // The bytes are shared, not copied, until something writes.
    MemStream->close();
    // QBuffer ignores setData while it is open, which is why it is closed before and reopened
    // after.
    MemStream->setData(Bytes);
    MemStream->open(QIODevice::ReadWrite);
    QString text;
    if (!ReadContainerDocument(MemStream.get(), 0, text)) return false;
    XML->LoadFromString(text);
    // Text that parses without giving a root element counts as a failed load.
    return XML->Root() != nullptr;
  } catch (const std::exception&) {
    return false;
  }
}
