// vx_ProjectStream: a container (the layout of vx_ProjectFile) kept in memory, and its way to and
// from the clipboard. Copies of clips, layers and tracks and whole projects built in memory use it.
//
// Records are appended at the memory stream's position, which the writes advance; FlushXML comes
// after the last record. Texts are stored as given (the document writer escapes them on the way
// to XML text).
//
// On the clipboard the container's bytes, exactly, are the data of the private MIME type
// ContainerMimeType. Any program can put bytes there, so a paste reads them as untrusted input.
#pragma once

#include <QBuffer>
#include <QString>
#include <memory>

#include "Units/foundation/vx_ProjectFile.h"

// The clipboard format of containers.
extern const QString ContainerMimeType;

class TProjectStream : public TContainerValueFamily {
public:
  TProjectStream();
  ~TProjectStream() override;

  // The container bytes.
  QBuffer* Stream() const { return MemStream.get(); }
  // Empties the memory stream; the document stays.
  void Clear();
  // Writes the document's string record at the memory stream's position, then the Int64 offset
  // where it began. Every call appends.
  void FlushXML();

  // Nothing for a file that does not exist; otherwise a value element as TProjectFile writes it.
  void WriteFile(TElementDocXML* ElementDocXML, const QString& TagName, const QString& FileName);
  QString ReadFile(TElementDocXML* ElementDocXML, const QString& TagName, const QString& DefaultValue);
  void WriteStream(TElementDocXML* ElementDocXML, const QString& TagName, QIODevice* Stream);
  int64_t ReadStream(TElementDocXML* ElementDocXML, const QString& TagName, QIODevice* DstStream);

  // Replaces the memory stream with Bytes and reads its container into the document (emptied
  // first); False when Bytes hold no container. Never raises.
  bool LoadFromBytes(const QByteArray& Bytes);

  // Puts all bytes of the memory stream (whatever its position) on the clipboard, replacing its
  // content. Raises Exception when there is no clipboard.
  void CopyToClipboard();
  // When the clipboard holds container data, appends it to the memory stream at its position and
  // moves to the start. Then reads the container of the memory stream into the document, which an
  // invalid container leaves as it was. True when container data was found on the clipboard,
  // whether or not it was valid: callers check the root. Never raises.
  bool LoadFromClipboard();

private:
  std::unique_ptr<QBuffer> MemStream;
};
