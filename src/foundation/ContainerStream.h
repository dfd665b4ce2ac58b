// ContainerStream: a container (the layout of ContainerFile) kept in memory, and its way to and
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

#include "foundation/ContainerFile.h"

class TBitmap32;

// The clipboard format of containers.
extern const QString ContainerMimeType;

// A device that takes a container as it is written, with a way to take a picture's record
// without its bytes passing through the writer (the undo history keeps the pictures it has seen
// once). The container's positions are the device's positions.
class TContainerRecordSink : public QIODevice {
public:
  // Appends the record EncodeBmp32 (Bitmap, TopDown) gives at the position; its size in bytes.
  virtual int64_t AppendPicture(const TBitmap32& Bitmap, bool TopDown) = 0;
};

class TProjectStream : public TContainerValueFamily {
public:
  TProjectStream();
  ~TProjectStream() override;

  // The container bytes (the memory stream, whatever WriteTo or LoadFromDevice gave).
  QBuffer* Stream() const { return MemStream.get(); }
  // Records and the document are written to Sink from now on instead of the memory stream.
  void WriteTo(TContainerRecordSink* Sink) { FDevice = Sink; FSink = Sink; }
  // From now on WriteFile, WriteStream and WritePicture add their value elements alone, with no
  // record behind them ("BeginPos" 0): for a document that is only compared, whose records never
  // matter. Writers may then also skip work that only their records need.
  void WriteElementsOnly() { FElementsOnly = true; }
  bool ElementsOnly() const { return FElementsOnly; }
  // Empties the memory stream; the document stays.
  void Clear();
  // Writes the document's string record at the memory stream's position, then the Int64 offset
  // where it began. Every call appends.
  void FlushXML();

  // Nothing for a file that does not exist; otherwise a value element as TProjectFile writes it.
  void WriteFile(TElementDocXML* ElementDocXML, const QString& TagName, const QString& FileName);
  QString ReadFile(TElementDocXML* ElementDocXML, const QString& TagName, const QString& DefaultValue);
  // The embedded file record of the value TagName as TProjectFile::ReadFileRecord gives it.
  bool ReadFileRecord(TElementDocXML* ElementDocXML, const QString& TagName, QString& Text, QString& Name,
                      QByteArray& Bytes, int64_t MaxBytes) {
    return ReadFileRecordValue(Container(), ElementDocXML, TagName, Text, Name, Bytes, MaxBytes);
  }
  void WriteStream(TElementDocXML* ElementDocXML, const QString& TagName, QIODevice* Stream);
  // A stream value element holding the picture as a 32-bit BMP (EncodeBmp32 (Bitmap, TopDown)).
  void WritePicture(TElementDocXML* ElementDocXML, const QString& TagName, const TBitmap32& Bitmap, bool TopDown);
  int64_t ReadStream(TElementDocXML* ElementDocXML, const QString& TagName, QIODevice* DstStream);

  // Replaces the memory stream with Bytes and reads its container into the document (emptied
  // first); False when Bytes hold no container. Never raises.
  bool LoadFromBytes(const QByteArray& Bytes);
  // The same for a container on Device, which stays the caller's and is read by ReadFile and
  // ReadStream from then on (the memory stream is not used). Never raises.
  bool LoadFromDevice(QIODevice* Device);

  // Puts all bytes of the memory stream (whatever its position) on the clipboard, replacing its
  // content. Raises Exception when there is no clipboard.
  void CopyToClipboard();
  // When the clipboard holds container data, appends it to the memory stream at its position and
  // moves to the start. Then reads the container of the memory stream into the document, which an
  // invalid container leaves as it was. True when container data was found on the clipboard,
  // whether or not it was valid: callers check the root. Never raises.
  bool LoadFromClipboard();

private:
  // Where records are written and read: the memory stream unless WriteTo or LoadFromDevice gave
  // another device.
  QIODevice* Container() const { return FDevice ? FDevice : MemStream.get(); }

  std::unique_ptr<QBuffer> MemStream;
  QIODevice* FDevice = nullptr;
  TContainerRecordSink* FSink = nullptr;
  bool FElementsOnly = false;
};
