// ContainerFile: the container file of projects, backups, templates and presets.
//
// A container is a binary file (or a stream) of embedded records followed by an XML document and a
// trailer, all integers little-endian:
//   records    embedded files and raw streams, back to back from offset 0
//   document   a string record: Int32 n (UTF-16 code units), then n code units of UTF-16LE text;
//              the text is AsString(true) of the document (declaration, CR LF, the root)
//   trailer    Int64, the offset of the document's string record
// An embedded file record is a string record with the file's bare name, an Int64 size and the
// bytes; a stream record is the bytes alone. Value elements of the document point at them: an
// element whose text is the file's path (or the stream's byte count) and whose child "BeginPos"
// holds the record's offset. A file inside the program folder is not embedded: its text is the
// path from the program folder's closing "/" on, and "BeginPos" is -1.
//
// Containers are read as untrusted input: offsets and counts are checked against the bytes
// present, copies run in blocks and stop at the end, and nothing larger than the input is
// allocated. A stored name is data: only its last component is ever used.
//
// Saving to a file is atomic: the container is written to a new file beside the target, and the
// first successful FlushXML puts it in the target's place. Until then the old file stays as it
// was; closing before that removes the new file.
#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "foundation/MemoryDataFileClass.h"

class QFile;
class TAtomicFile;

enum TProjectFileState { pfsClosed, pfsOpen };

// Writes a string record at the stream's position. A failed write raises EInOutError.
void WriteStreamString(QIODevice* Stream, const QString& Text);
// Reads a string record at the stream's position: empty when fewer than 4 bytes remain or the
// count is not positive, else up to n code units, ending where the stream ends.
void ReadStreamString(QIODevice* Stream, QString& Text);
// Appends an embedded file record for FileName at the stream's position. A file that is missing
// or cannot be read gives a record of size 0; a file that ends early while it is copied keeps what
// was read (the record's size says so). A failed write into Stream raises EInOutError.
void WriteEmbeddedFile(QIODevice* Stream, const QString& FileName);
// Reads the embedded file record at the stream's position. A size of 0 or less gives the stored
// bare name (its last path component). Otherwise the bytes (as many as the stream still holds)
// go into a new temporary file with the stored name's extension, registered with TempManager,
// whose path is the result; failures to write it leave it as far as it got.
QString ReadEmbeddedFile(QIODevice* Stream);

// The operations that TProjectFile and TProjectStream share: the typed values, the document and
// trailer, and the value elements of embedded files and streams.
class TContainerValueFamily : public TXMLValueFamily {
public:
  using TXMLValueFamily::AddElementXML;
  using TXMLValueFamily::GetElementXML;
  using TXMLValueFamily::GetLastElementXML;
  using TXMLValueFamily::GetRoot;
  using TXMLValueFamily::ReadBoolean;
  using TXMLValueFamily::ReadDateTime;
  using TXMLValueFamily::ReadDouble;
  using TXMLValueFamily::ReadInteger;
  using TXMLValueFamily::ReadString;
  using TXMLValueFamily::TagExists;
  using TXMLValueFamily::WriteBoolean;
  using TXMLValueFamily::WriteDateTime;
  using TXMLValueFamily::WriteDouble;
  using TXMLValueFamily::WriteInteger;
  using TXMLValueFamily::WriteString;

protected:
  explicit TContainerValueFamily(bool RawStrings) : TXMLValueFamily(RawStrings) {}

  // Writes the document's string record at the stream's position, then the Int64 offset where it
  // began. A failed write raises EInOutError.
  void WriteContainerDocument(QIODevice* Stream) const;
  // Reads the trailer at size - OffsetFromEnd - 8 and the document it points at into Text. False
  // when the trailer or the record cannot be read or the text does not begin with "<?xml"; Text
  // then holds at most the first 100 characters read, for the error message.
  static bool ReadContainerDocument(QIODevice* Stream, int64_t OffsetFromEnd, QString& Text);

  // A value element TagName (added with AddElementXML) for FileName: inside the program folder its
  // relative path with "BeginPos" -1, else its path, "BeginPos" = Stream's position and an
  // embedded file record written there.
  void WriteFileValue(QIODevice* Stream, TElementDocXML* ElementDocXML, const QString& TagName,
                      const QString& FileName);
  // The file of the first child named TagName in any case (DefaultValue without one): the
  // program folder + its text for "BeginPos" -1 (DefaultValue when the text leads out of the
  // program folder), else the file extracted from the record at "BeginPos" (DefaultValue when that
  // lies outside the stream).
  QString ReadFileValue(QIODevice* Stream, TElementDocXML* ElementDocXML, const QString& TagName,
                        const QString& DefaultValue) const;
  // A value element TagName whose text is the byte count of Source and whose "BeginPos" is the
  // container's position, and all of Source's bytes (from its start) copied there.
  void WriteStreamValue(QIODevice* Container, TElementDocXML* ElementDocXML, const QString& TagName, QIODevice* Source);
  // The value element of a stream record of Size bytes at BeginPos (the record itself is the
  // caller's to write).
  TElementDocXML* AddStreamElement(TElementDocXML* Parent, const QString& TagName, int64_t Size, int64_t BeginPos);
  // Copies the bytes of the stream element named exactly TagName into DstStream at its position
  // (as many as its text counts, at most those the container holds) and returns DstStream's size.
  // 0 without a destination or container, without the element or with "BeginPos" -1.
  int64_t ReadStreamValue(QIODevice* Container, TElementDocXML* ElementDocXML, const QString& TagName,
                          QIODevice* DstStream) const;
  // The embedded file record of the value TagName in Container as it is stored (see
  // TProjectFile::ReadFileRecord); False without a container or a record inside it.
  bool ReadFileRecordValue(QIODevice* Container, TElementDocXML* ElementDocXML, const QString& TagName, QString& Text,
                           QString& Name, QByteArray& Bytes, int64_t MaxBytes) const;
};

class TProjectFile : public TContainerValueFamily {
public:
  TProjectFile();
  // CloseFile.
  ~TProjectFile() override;

  const QString& FileName() const { return FFileName; }
  // A different name closes an open container first; the same name changes nothing.
  void SetFileName(const QString& Value);
  TProjectFileState FileState() const { return FFileState; }

  // Closes an open container, then opens FileName.
  // Write mode (ReadOnly false): creates the new file beside FileName (FileName itself is only
  // replaced by FlushXML); records and the document are written from offset 0. A file that cannot
  // be created raises EInOutError and leaves the container closed.
  // Read mode: reads the trailer OffsetFromEnd bytes before the end and the document into the
  // tree. Nothing is raised: a missing, unreadable or invalid file leaves the state pfsOpen without
  // a stream and the tree as it was (callers check the root). On success the file stays open for
  // ReadFile and ReadStream, unless AutoClose closes it (pfsClosed, the tree stays).
  void OpenFile(bool ReadOnly, int32_t OffsetFromEnd, bool AutoClose);
  // The same on the caller's stream, which stays the caller's. Write mode writes at the stream's
  // position, with absolute offsets. Read mode raises Exception "Invalid file header (" + the
  // start of the text read + ")" for a stream that holds no container, leaving the container
  // closed; with AutoClose the container is closed again once the document is read.
  void AttachStream(QIODevice* Stream, bool ReadOnly, int32_t OffsetFromEnd, bool AutoClose);
  // Only while open with a stream: writes the document and the trailer at the stream's position.
  // On a file opened for writing it then writes everything to disk and, the first time, replaces
  // FileName (keeping an existing file's permissions); later calls append to it. A failure raises
  // EInOutError and leaves FileName as it was.
  void FlushXML();
  // Releases the stream (closes an own file; a file being written that was never flushed is
  // removed); writes nothing. State pfsClosed.
  void CloseFile();

  // Only while open with a stream (see WriteFileValue). Writing a record that fails raises
  // EInOutError; a missing or unreadable FileName still gives its empty record.
  void WriteFile(TElementDocXML* ElementDocXML, const QString& TagName, const QString& FileName);
  // DefaultValue unless open with a stream (see ReadFileValue).
  QString ReadFile(TElementDocXML* ElementDocXML, const QString& TagName, const QString& DefaultValue);
  // Only while open with a stream (see WriteStreamValue).
  void WriteStream(TElementDocXML* ElementDocXML, const QString& TagName, QIODevice* Stream);
  // See ReadStreamValue.
  int64_t ReadStream(TElementDocXML* ElementDocXML, const QString& TagName, QIODevice* DstStream);
  // The embedded file record of the value TagName (a child named so in any case) as it is stored:
  // the element's text, the record's bare name and its bytes (as many as the container holds, at
  // most MaxBytes), without extracting anything. False unless open with a stream and the value
  // points at a record inside it.
  bool ReadFileRecord(TElementDocXML* ElementDocXML, const QString& TagName, QString& Text, QString& Name,
                      QByteArray& Bytes, int64_t MaxBytes);
  // The size an embedded file record of the value TagName says it holds (-1 without a record in the
  // container: no value, a program-folder file, a position outside the stream).
  int64_t FileRecordSize(TElementDocXML* ElementDocXML, const QString& TagName);
  // Only while open with a stream: a value element TagName with Text and an embedded file record of
  // Name holding Bytes, as WriteFile writes it for a file of those bytes.
  void WriteFileRecord(TElementDocXML* ElementDocXML, const QString& TagName, const QString& Text, const QString& Name,
                       const QByteArray& Bytes);
  // While set (nullptr: never), WriteFile appends the name of every file it is given to Log.
  void LogWrittenFiles(QStringList* Log) { FWrittenFiles = Log; }

private:
  QStringList* FWrittenFiles = nullptr;
  bool FAttachMode = false;
  QString FFileName;
  TProjectFileState FFileState = pfsClosed;
  QIODevice* FileStream = nullptr;
  std::unique_ptr<QFile> FReadFile;         // an own file opened for reading
  std::unique_ptr<TAtomicFile> FWriteFile;  // an own file being saved
};
