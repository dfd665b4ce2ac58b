/*
 * Writes and reads a container: data records one after another, then the XML document that holds
 * their positions, then eight bytes that say where the document starts. Reading runs backwards,
 * from the last eight bytes to the document and from an element's BeginPos to its record.
 * TContainerValueFamily works on a stream handed to it, while TProjectFile provides that stream,
 * from a file of its own or an attached device, and keeps the open state. Records have to be
 * written before FlushXML, because the document carries their positions. Reads and writes move the
 * stream's single position, so calls on one stream must not overlap.
 */
#include "foundation/ContainerFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <limits>

#include "foundation/TempManager.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Conversions.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileNames.h"
#include "platform/base/Folders.h"
#include "platform/base/Streams.h"

namespace {
const QString BeginPosTag = QStringLiteral("BeginPos");
const QString Declaration = QStringLiteral("<?xml");
// The header error quotes at most this many characters of what was read.
constexpr int64_t HeaderQuoteLength = 100;

// A project file opened for reading, whose size is taken once when it opens. The reads of the clips'
// records ask for the size before every record; a file's size is a system call each time. Should
// another program shorten the file meanwhile, a read beyond its new end comes back short, which every
// reader already treats as a broken record.
class TReadOnlyFile : public QFile {
public:
  using QFile::QFile;
  using QFile::open;
  bool open(OpenMode Mode) override {
    const bool Opened = QFile::open(Mode);
    FSize = Opened ? QFile::size() : 0;
    return Opened;
  }
  // While the file is closed FSize may be 0 or left from an earlier opening, so the file itself is
  // asked.
  qint64 size() const override { return isOpen() ? FSize : QFile::size(); }

private:
  qint64 FSize = 0;
};

// Appends up to Count UTF-16LE code units from the stream (fewer when it ends first).
void AppendUtf16Units(QIODevice* stream, int64_t count, QString& text) {
  // Limits the count to what the stream holds before memory is reserved: a broken count of 1000000
  // with 10 bytes left asks for 5 units.
  count = std::min(count, StreamRemaining(stream) / 2);
  if (count <= 0) return;
  const qsizetype start = text.size();
  text.resize(start + static_cast<qsizetype>(count));
  char16_t* units = reinterpret_cast<char16_t*>(text.data()) + start;
  const qint64 got = stream->read(reinterpret_cast<char*>(units), count * 2);
  // A short read can end inside a unit; 7 bytes give 3 units and the odd byte is dropped.
  const qsizetype unitsRead = got > 0 ? static_cast<qsizetype>(got / 2) : 0;
  if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
    for (qsizetype i = 0; i < unitsRead; ++i) units[i] = qFromLittleEndian(units[i]);
  // Cuts off the units that were reserved but not read.
  text.resize(start + unitsRead);
}

// The count of a string record at the stream's position, 0 when it cannot be read or is negative.
int64_t ReadStringCount(QIODevice* stream) {
  int32_t n = 0;
  if (StreamRemaining(stream) < 4 || !ReadStreamInt32(stream, n)) return 0;
  return std::max<int32_t>(n, 0);
}

// The last component of a stored name, whichever separator it uses.
QString BareName(const QString& name) {
  // Without a separator both searches give -1, so the cut starts at 0 and the whole name is kept.
  const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
  return name.mid(cut + 1);
}
}  // namespace

// ---- Record routines ----

void WriteStreamString(QIODevice* Stream, const QString& Text) {
  // The count field is a signed 32-bit number, so a longer text has no valid record.
  if (Text.size() > std::numeric_limits<int32_t>::max()) throw EInOutError(QStringLiteral("Stream write error"));
  // The count is in UTF-16 units, not bytes, and no terminator follows: "ab" takes 4 + 4 bytes.
  WriteStreamInt32(Stream, static_cast<int32_t>(Text.size()));
  if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
    WriteStreamBuffer(Stream, reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
  } else {
    QByteArray bytes(Text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(Text.utf16(), Text.size(), bytes.data());
    WriteStreamBuffer(Stream, bytes.constData(), bytes.size());
  }
}

void ReadStreamString(QIODevice* Stream, QString& Text) {
  Text.clear();
  AppendUtf16Units(Stream, ReadStringCount(Stream), Text);
}

void WriteEmbeddedFile(QIODevice* Stream, const QString& FileName) {
  QFile source(FileName);
  const bool readable = source.open(QIODevice::ReadOnly);
  // A source that cannot be opened still gets a complete record, with its name and size 0, so the
  // records after it stay readable.
  const int64_t size = readable ? source.size() : 0;
  WriteStreamString(Stream, QFileInfo(FileName).fileName());
  // Remembered because the size is written before the copy shows how many bytes really arrive.
  const int64_t sizePos = Stream->pos();
  WriteStreamInt64(Stream, size);
  const int64_t copied = CopyStreamBytes(&source, Stream, size);
  if (copied != size) {
    // The file ended or failed while it was read: the record keeps what was copied.
    const int64_t end = Stream->pos();
    // If 1000 bytes were announced and 600 copied, the size field is rewritten as 600. The second
    // seek returns to the end, so that the next record does not overwrite this one.
    if (!Stream->seek(sizePos)) throw EInOutError(QStringLiteral("Stream write error"));
    WriteStreamInt64(Stream, copied);
    if (!Stream->seek(end)) throw EInOutError(QStringLiteral("Stream write error"));
  }
}

QString ReadEmbeddedFile(QIODevice* Stream) {
  QString name;
  ReadStreamString(Stream, name);
  name = BareName(name);
  int64_t size = 0;
  // With no bytes to extract, the result is the bare stored name and no temporary file is made.
  if (!ReadStreamInt64(Stream, size) || size <= 0) return name;
  // The temporary file takes just the extension from the stored name; the rest of the name has no
  // say in where the data go.
  const QString path = TempManager ? TempManager->AddFile(ExtractFileExt(name)) : QString();
  if (path.isEmpty()) return name;
  QFile target(path);
  if (target.open(QIODevice::WriteOnly)) {
    try {
      CopyStreamBytes(Stream, &target, size);
    } catch (const Exception&) {
      // A full disk leaves the file as far as it got.
    }
  }
  return path;
}

// ---- TContainerValueFamily ----

void TContainerValueFamily::WriteContainerDocument(QIODevice* Stream) const {
  // Taken before the document is written, since it becomes the trailer. A document of 300 units at
  // 5000 fills 4 + 600 bytes, so the trailer lies at 5604 and the container ends at 5612.
  const int64_t start = Stream->pos();
  WriteStreamString(Stream, XML->AsString(true));
  WriteStreamInt64(Stream, start);
}

bool TContainerValueFamily::ReadContainerDocument(QIODevice* Stream, int64_t OffsetFromEnd, QString& Text) {
  Text.clear();
  if (!Stream) return false;
  int64_t start = 0;
  // OffsetFromEnd is the number of bytes that follow the container in the stream; the trailer is
  // the 8 bytes before them.
  if (!SeekStream(Stream, Stream->size() - OffsetFromEnd - 8) || !ReadStreamInt64(Stream, start)) return false;
  if (!SeekStream(Stream, start)) return false;
  const int64_t count = std::min(ReadStringCount(Stream), StreamRemaining(Stream) / 2);
  // The start alone decides whether this is a container, before the rest is read.
  const int64_t head = std::min(count, HeaderQuoteLength);
  AppendUtf16Units(Stream, head, Text);
  // On this failure Text keeps the characters read so far, which AttachStream quotes in its
  // exception.
  if (!Text.startsWith(Declaration)) return false;
  AppendUtf16Units(Stream, count - head, Text);
  return true;
}

void TContainerValueFamily::WriteFileValue(QIODevice* Stream, TElementDocXML* ElementDocXML, const QString& TagName,
                                           const QString& FileName) {
  TElementDocXML* e = AddElementXML(TagName, ElementDocXML);
  const QString programDir = GetProgramDir();
  const QString path = QDir::cleanPath(QFileInfo(FileName).absoluteFilePath());
  // The program folder ends with "/", so a sibling folder whose name merely begins the same way
  // does not match.
  if (!FileName.isEmpty() && path.startsWith(programDir)) {
    // Starting one character early keeps the slash: with "/opt/app/", the file
    // "/opt/app/img/a.png" is stored as "/img/a.png".
    e->SetText(path.mid(programDir.size() - 1));
    // -1 marks a file that is referenced but not embedded; ReadFileValue looks for it in the
    // program folder of the running installation.
    WriteInteger(e, BeginPosTag, -1);
    return;
  }
  e->SetText(FileName);
  // The position has to be noted before the record is written, as writing moves it.
  WriteInteger(e, BeginPosTag, Stream->pos());
  WriteEmbeddedFile(Stream, FileName);
}

QString TContainerValueFamily::ReadFileValue(QIODevice* Stream, TElementDocXML* ElementDocXML, const QString& TagName,
                                             const QString& DefaultValue) const {
  TElementDocXML* e = FindValue(ElementDocXML, TagName);
  if (!e) return DefaultValue;
  const int64_t begin = ReadInteger(e, BeginPosTag, -1);
  // An element without BeginPos also reads as -1 and is therefore taken as a program file.
  if (begin == -1) {
    const QString programDir = GetProgramDir();
    QString relative = e->Text();
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = QDir::cleanPath(programDir + relative);
    // cleanPath has already resolved any ".." parts, so a stored path that leads out of the
    // program folder fails this test and gives the default.
    return path.startsWith(programDir) ? path : DefaultValue;
  }
  if (!SeekStream(Stream, begin)) return DefaultValue;
  return ReadEmbeddedFile(Stream);
}

void TContainerValueFamily::WriteStreamValue(QIODevice* Container, TElementDocXML* ElementDocXML,
                                             const QString& TagName, QIODevice* Source) {
  if (!Container || !Source) return;
  // The source is written from its beginning, wherever its position stood.
  Source->seek(0);
  const int64_t size = Source->size();
  // This record is raw bytes with no name or size in front; its length lives in the element's
  // text, so the element is needed to read it back.
  TElementDocXML* e = AddStreamElement(ElementDocXML, TagName, size, Container->pos());
  if (auto* buffer = qobject_cast<QBuffer*>(Source); buffer && buffer->isReadable()) {
    // A memory source is written straight from its bytes, without a copy through a block.
    WriteStreamBuffer(Container, buffer->data().constData(), size);
    // Leaves the source at its end, as reading it through would.
    buffer->seek(size);
    return;
  }
  const int64_t copied = CopyStreamBytes(Source, Container, size);
  // Corrects the stored length when the source gave fewer bytes, so that a reader does not run
  // into the next record.
  if (copied != size) e->SetText(QString::number(copied));
}

TElementDocXML* TContainerValueFamily::AddStreamElement(TElementDocXML* Parent, const QString& TagName, int64_t Size,
                                                        int64_t BeginPos) {
  TElementDocXML* e = AddElementXML(TagName, Parent);
  e->SetText(QString::number(Size));
  WriteInteger(e, BeginPosTag, BeginPos);
  return e;
}

int64_t TContainerValueFamily::ReadStreamValue(QIODevice* Container, TElementDocXML* ElementDocXML,
                                               const QString& TagName, QIODevice* DstStream) const {
  if (!Container || !DstStream) return 0;
  TElementDocXML* e = GetElementXML(TagName, ElementDocXML);
  if (!e) return 0;
  const int64_t begin = ReadInteger(e, BeginPosTag, -1);
  if (begin == -1) return 0;
  // A text that is no number counts as 0, and nothing is copied.
  const int64_t count = StrToInt64Def(e->Text(), 0);
  if (count > 0 && SeekStream(Container, begin)) CopyStreamBytes(Container, DstStream, count);
  // The size of the whole destination, not the number of bytes copied: data it held before count
  // too.
  return DstStream->size();
}

bool TContainerValueFamily::ReadFileRecordValue(QIODevice* Container, TElementDocXML* ElementDocXML,
                                                const QString& TagName, QString& Text, QString& Name, QByteArray& Bytes,
                                                int64_t MaxBytes) const {
  Text.clear();
  Name.clear();
  Bytes.clear();
  if (!Container) return false;
  TElementDocXML* e = FindValue(ElementDocXML, TagName);
  if (!e) return false;
  const int64_t begin = ReadInteger(e, BeginPosTag, -1);
  if (begin < 0 || !SeekStream(Container, begin)) return false;
  Text = e->Text();
  ReadStreamString(Container, Name);
  Name = BareName(Name);
  int64_t size = 0;
  // Text and Name are already filled at this point, so a false result does not mean that they are
  // empty.
  if (!ReadStreamInt64(Container, size)) return false;
  // Bounded before the array is sized: a record of 5000 bytes with MaxBytes 1000 gives 1000 and
  // still returns true. FileRecordSize tells the stored size. MaxBytes must not be negative,
  // because clamp needs its bounds in order.
  size = std::clamp<int64_t>(size, 0, std::min(MaxBytes, StreamRemaining(Container)));
  Bytes.resize(static_cast<qsizetype>(size));
  const qint64 got = size > 0 ? Container->read(Bytes.data(), size) : 0;
  // A failed read returns -1, which becomes an empty array.
  Bytes.resize(static_cast<qsizetype>(std::max<qint64>(got, 0)));
  return true;
}

// ---- TProjectFile ----

TProjectFile::TProjectFile() : TContainerValueFamily(false) {}

TProjectFile::~TProjectFile() { CloseFile(); }

void TProjectFile::SetFileName(const QString& Value) {
  if (Value == FFileName) return;
  // The open stream belongs to the old name, so it is closed before the name changes. Setting the
  // same name again leaves it open.
  if (FFileState == pfsOpen) CloseFile();
  FFileName = Value;
}

void TProjectFile::OpenFile(bool ReadOnly, int32_t OffsetFromEnd, bool AutoClose) {
  CloseFile();
  if (!ReadOnly) {
    auto file = std::make_unique<TAtomicFile>(FFileName);
    file->Open();
    // Handed to the member only after Open has succeeded; if Open throws, the object stays closed.
    FWriteFile = std::move(file);
    FileStream = FWriteFile->Device();
    FFileState = pfsOpen;
    return;
  }
  // Set before the attempt, so a file that cannot be read leaves the state open but FileStream
  // null. The reading and writing methods therefore test the stream, not the state.
  FFileState = pfsOpen;
  try {
    auto file = std::make_unique<TReadOnlyFile>(FFileName);
    if (!file->open(QIODevice::ReadOnly)) return;
    QString text;
    if (!ReadContainerDocument(file.get(), OffsetFromEnd, text)) return;
    if (AutoClose) {
      // The file stays in the local pointer and closes on leaving the block; the text is already
      // in memory for the XML.
      FFileState = pfsClosed;
    } else {
      FReadFile = std::move(file);
      FileStream = FReadFile.get();
    }
    XML->LoadFromString(text);
  } catch (const std::exception&) {
    // A file that cannot be read is no error here: callers find no root.
  }
}

void TProjectFile::AttachStream(QIODevice* Stream, bool ReadOnly, int32_t OffsetFromEnd, bool AutoClose) {
  CloseFile();
  // The device is borrowed: CloseFile forgets it but does not delete or close it, so it must
  // outlive its use here.
  FileStream = Stream;
  FAttachMode = true;
  FFileState = pfsOpen;
  if (!ReadOnly) return;
  QString text;
  if (!ReadContainerDocument(Stream, OffsetFromEnd, text)) {
    // Lets go of the caller's device before raising, so that no pointer to it remains.
    CloseFile();
    throw Exception(QStringLiteral("Invalid file header (") + text + QLatin1Char(')'));
  }
  if (AutoClose) CloseFile();
  XML->LoadFromString(text);
}

void TProjectFile::FlushXML() {
  if (FFileState != pfsOpen || !FileStream) return;
  // The document goes last, and Commit follows once it is complete. An attached device has no
  // FWriteFile and so nothing to commit.
  WriteContainerDocument(FileStream);
  if (FWriteFile) FWriteFile->Commit();
}

void TProjectFile::CloseFile() {
  // FileStream may point into one of the two files below, so it is cleared before they are
  // destroyed. Commit is not called here; a file being written needs FlushXML first.
  FileStream = nullptr;
  FReadFile.reset();
  FWriteFile.reset();
  FAttachMode = false;
  FFileState = pfsClosed;
}

void TProjectFile::WriteFile(TElementDocXML* ElementDocXML, const QString& TagName, const QString& FileName) {
  if (!FileStream) return;
  // The optional list receives the name before the choice between embedding and referencing, so it
  // also holds files of the program folder.
  if (FWrittenFiles) FWrittenFiles->append(FileName);
  WriteFileValue(FileStream, ElementDocXML, TagName, FileName);
}

QString TProjectFile::ReadFile(TElementDocXML* ElementDocXML, const QString& TagName, const QString& DefaultValue) {
  if (!FileStream) return DefaultValue;
  return ReadFileValue(FileStream, ElementDocXML, TagName, DefaultValue);
}

bool TProjectFile::ReadFileRecord(TElementDocXML* ElementDocXML, const QString& TagName, QString& Text, QString& Name,
                                  QByteArray& Bytes, int64_t MaxBytes) {
  return ReadFileRecordValue(FileStream, ElementDocXML, TagName, Text, Name, Bytes, MaxBytes);
}

int64_t TProjectFile::FileRecordSize(TElementDocXML* ElementDocXML, const QString& TagName) {
  if (!FileStream) return -1;
  TElementDocXML* e = FindValue(ElementDocXML, TagName);
  const int64_t begin = e ? ReadInteger(e, BeginPosTag, -1) : -1;
  // -1 stands for no readable record, while an existing empty one gives 0. The call moves the
  // stream, so a writer must not rely on the position afterwards.
  if (begin < 0 || !SeekStream(FileStream, begin)) return -1;
  QString name;
  ReadStreamString(FileStream, name);
  int64_t size = 0;
  return ReadStreamInt64(FileStream, size) ? std::max<int64_t>(size, 0) : -1;
}

void TProjectFile::WriteFileRecord(TElementDocXML* ElementDocXML, const QString& TagName, const QString& Text,
                                   const QString& Name, const QByteArray& Bytes) {
  if (!FileStream) return;
  TElementDocXML* e = AddElementXML(TagName, ElementDocXML);
  e->SetText(Text);
  WriteInteger(e, BeginPosTag, FileStream->pos());
  // Same layout as WriteEmbeddedFile, so ReadFile and ReadFileRecord can both read it. The size is
  // known beforehand and needs no later correction.
  WriteStreamString(FileStream, Name);
  WriteStreamInt64(FileStream, Bytes.size());
  WriteStreamBuffer(FileStream, Bytes.constData(), Bytes.size());
}

void TProjectFile::WriteStream(TElementDocXML* ElementDocXML, const QString& TagName, QIODevice* Stream) {
  // A null FileStream is caught by the called routine, which then adds no element.
  WriteStreamValue(FileStream, ElementDocXML, TagName, Stream);
}

int64_t TProjectFile::ReadStream(TElementDocXML* ElementDocXML, const QString& TagName, QIODevice* DstStream) {
  return ReadStreamValue(FileStream, ElementDocXML, TagName, DstStream);
}
