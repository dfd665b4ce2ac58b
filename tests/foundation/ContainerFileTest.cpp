/*
 * Writes containers through TProjectFile, compares them byte for byte with ones assembled by hand,
 * and reads valid, cut and contradictory ones back. A container is a run of records, then an XML
 * document stored as a counted UTF-16 string, then eight bytes with the document's position;
 * BeginPos elements in the document point at the records. Writing runs from OpenFile or
 * AttachStream through the Write calls to FlushXML, which adds the document and, for a named file,
 * puts the result in place. Before that call the old file keeps its content, which the tests on
 * abandoned and failed saves depend on. Files read back out go to the folder of TempManager.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <stdexcept>

#include "foundation/ContainerBytes.h"
#include "foundation/ContainerFile.h"
#include "foundation/TempManager.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileNames.h"
#include "platform/base/Folders.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace {
// Each byte depends on its position and the seed, so data from a wrong offset or another block
// shows up. Because 31 is odd, the sequence repeats only after 256 bytes.
QByteArray Pattern(int size, int seed) {
  QByteArray b(size, Qt::Uninitialized);
  for (int i = 0; i < size; ++i) b[i] = static_cast<char>((i * 31 + seed * 7) & 0xFF);
  return b;
}

// The mask drops the file type and keeps the permission bits. A failed stat gives -1, which equals
// no mode.
int ModeOf(const QString& path) {
  struct stat st;
  return stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Every file of a folder, hidden ones included.
QStringList FilesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// A folder of its own below the program folder, removed again at the end.
struct ProgramSubFolder {
  ProgramSubFolder() {
    // The process id and a random number keep test programs that run at the same time out of each
    // other's folder.
    Name = QStringLiteral("tm-test-%1-%2")
               .arg(QCoreApplication::applicationPid())
               .arg(QRandomGenerator::global()->generate());
    Path = GetProgramDir() + Name + QLatin1Char('/');
    QDir().mkpath(Path);
  }
  ~ProgramSubFolder() { QDir(Path).removeRecursively(); }
  QString Name;
  QString Path;
};

// Writes a container with root "R" and the values the callback adds.
template <typename Fn>
void WriteContainer(const QString& name, Fn&& fill) {
  TProjectFile pf;
  pf.SetFileName(name);
  // The arguments are: reading or writing, the number of foreign bytes after the trailer, and
  // whether to close again once the document is read.
  pf.OpenFile(false, 0, false);
  TElementDocXML* root = pf.AddElementXML(QStringLiteral("R"));
  fill(pf, root);
  // Without this call the records would be dropped and no file would appear under the name.
  pf.FlushXML();
}

// A container in memory with root "R", the file F, the stream S and what Extra adds.
QByteArray MemoryContainer(const QString& file, const QByteArray& stream,
                           const std::function<void(TProjectFile&, TElementDocXML*)>& extra = {}) {
  TReadBuffer payload(stream);
  QBuffer out;
  out.open(QIODevice::ReadWrite);
  TProjectFile pf;
  pf.AttachStream(&out, false, 0, false);
  TElementDocXML* root = pf.AddElementXML(QStringLiteral("R"));
  // The file goes in before the stream, so its record starts at 0 and the stream's bytes follow it
  // directly. Callers calculate their offsets from this order.
  pf.WriteFile(root, QStringLiteral("F"), file);
  pf.WriteStream(root, QStringLiteral("S"), &payload);
  if (extra) extra(pf, root);
  pf.FlushXML();
  return out.data();
}

TEST(ProjectFile, EmptyContainerLayout) {
  const QString name = MakeTestDir(QStringLiteral("pf-empty")) + QStringLiteral("e.prj");
  WriteContainer(name, [](TProjectFile&, TElementDocXML*) {});
  // The declaration has 41 characters with its line break and the empty root 7, which makes 48.
  // That gives 4 + 96 + 8 = 108 bytes, and the trailer is 0 because no record precedes the
  // document.
  const QByteArray expected = Int32Bytes(48) + Utf16Bytes(Declaration16() + QStringLiteral("<R></R>")) + Int64Bytes(0);
  ASSERT_EQ(expected.size(), 108);
  EXPECT_EQ(FileBytes(name), expected);
}

TEST(ProjectFile, FileAndStreamRecordLayout) {
  const QString dir = MakeTestDir(QStringLiteral("pf-layout"));
  const QString png = dir + QStringLiteral("a.png");
  const QByteArray pngBytes = Pattern(10, 1);
  ASSERT_TRUE(WriteTestFile(png, pngBytes));
  TReadBuffer stream("xyz");
  auto fill = [&](auto& pf, TElementDocXML* root) {
    pf.WriteFile(root, QStringLiteral("F"), png);
    pf.WriteStream(root, QStringLiteral("S"), &stream);
  };
  // A file record is the name's length, the name without its folder, the size and the content: 4 +
  // 10 + 8 + 10 = 32 bytes.
  const QByteArray record = Int32Bytes(5) + Utf16Bytes(QStringLiteral("a.png")) + Int64Bytes(10) + pngBytes;
  ASSERT_EQ(record.size(), 32);
  // A stream has no header of its own in the records. Its length 3 is the text of S, and BeginPos
  // 32 is where the file record ended.
  const QByteArray expected = ContainerBytes(
      record + "xyz",
      QStringLiteral("<R><F>") + png + QStringLiteral("<BeginPos>0</BeginPos></F><S>3<BeginPos>32</BeginPos></S></R>"));
  // The document follows the 32 bytes of the file record and the 3 of the stream.
  ASSERT_EQ(expected.right(8), Int64Bytes(35));

  WriteContainer(dir + QStringLiteral("one.prj"), fill);
  // The same stream object is written again, so the position the first write left it at must not
  // matter.
  WriteContainer(dir + QStringLiteral("two.prj"), fill);
  EXPECT_EQ(FileBytes(dir + QStringLiteral("one.prj")), expected);
  EXPECT_EQ(FileBytes(dir + QStringLiteral("two.prj")), expected);

  // The same on a caller's stream.
  EXPECT_EQ(MemoryContainer(png, "xyz"), expected);
}

TEST(ProjectFile, EverythingComesBackAfterReopening) {
  const QString dir = MakeTestDir(QStringLiteral("pf-roundtrip"));
  ProgramSubFolder inside;
  const QString insideFile = inside.Path + QStringLiteral("inside.png");
  ASSERT_TRUE(WriteTestFile(insideFile, "inside"));
  const QString outsideFile = dir + QStringLiteral("clip.mp4");
  const QByteArray outsideBytes = Pattern(100000, 2);
  ASSERT_TRUE(WriteTestFile(outsideFile, outsideBytes));
  const QString missingFile = dir + QStringLiteral("gone.wav");
  const QByteArray data = Pattern(5000, 3);
  TReadBuffer dataStream(data);
  // An empty stream is a valid source and has to come back as an element of length 0.
  QBuffer emptyStream;
  emptyStream.open(QIODevice::ReadOnly);

  const QString name = dir + QStringLiteral("project.prj");
  QString written;
  {
    TProjectFile pf;
    pf.SetFileName(name);
    pf.OpenFile(false, 0, false);
    EXPECT_EQ(pf.FileState(), pfsOpen);
    TElementDocXML* root = pf.AddElementXML(QStringLiteral("Project"));
    // The text mixes Cyrillic letters with characters that XML has to escape.
    pf.WriteString(root, QStringLiteral("Name"), QStringLiteral("Её <проект> & co"));
    // The number does not fit in 32 bits, so a narrower type on the way would change it.
    pf.WriteInteger(root, QStringLiteral("Count"), -123456789012LL);
    // 1.75 is exact in binary, which allows the plain comparison after reading.
    pf.WriteDouble(root, QStringLiteral("Ratio"), 1.75);
    pf.WriteBoolean(root, QStringLiteral("Flag"), true);
    pf.WriteDateTime(root, QStringLiteral("Saved"), EncodeDateTime(QDate(2024, 3, 5), QTime(9, 7)));
    TElementDocXML* files = pf.AddElementXML(QStringLiteral("Files"), root);
    pf.WriteFile(files, QStringLiteral("In"), insideFile);
    pf.WriteFile(files, QStringLiteral("Out"), outsideFile);
    pf.WriteFile(files, QStringLiteral("Gone"), missingFile);
    pf.WriteStream(root, QStringLiteral("Data"), &dataStream);
    pf.WriteStream(root, QStringLiteral("Empty"), &emptyStream);
    // Names may repeat. The reader below gets 1 as the first Item and 2 as the last.
    pf.WriteInteger(root, QStringLiteral("Item"), 1);
    pf.WriteInteger(root, QStringLiteral("Item"), 2);
    // The file inside the program folder is stored by its path from there, without a record.
    TElementDocXML* in = pf.GetElementXML(QStringLiteral("In"), files);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->Text(), QStringLiteral("/") + inside.Name + QStringLiteral("/inside.png"));
    // A position of -1 marks a file that is referred to by path only and has no record.
    EXPECT_EQ(pf.ReadInteger(in, QStringLiteral("BeginPos"), 0), -1);
    // The file before it added no bytes, so this record is the first in the container.
    EXPECT_EQ(pf.ReadInteger(pf.GetElementXML(QStringLiteral("Out"), files), QStringLiteral("BeginPos"), -1), 0);
    pf.FlushXML();
    written = pf.SimploXML()->AsString(true);
  }
  // The save leaves no temporary or partial file beside the project.
  EXPECT_EQ(FilesIn(dir), (QStringList{QStringLiteral("clip.mp4"), QStringLiteral("project.prj")}));

  TProjectFile pf;
  pf.SetFileName(name);
  pf.OpenFile(true, 0, false);
  EXPECT_EQ(pf.FileState(), pfsOpen);
  ASSERT_NE(pf.GetRoot(), nullptr);
  EXPECT_EQ(pf.SimploXML()->AsString(true), written);
  TElementDocXML* root = pf.GetRoot();
  // Value reads and ReadFile ignore the case of a name, so "name" finds Name. GetLastElementXML
  // and ReadStream want the exact spelling, as the checks further down show.
  EXPECT_EQ(pf.ReadString(root, QStringLiteral("name"), QString()), QStringLiteral("Её <проект> & co"));
  EXPECT_EQ(pf.ReadInteger(root, QStringLiteral("Count"), 0), -123456789012LL);
  EXPECT_EQ(pf.ReadDouble(root, QStringLiteral("Ratio"), 0), 1.75);
  EXPECT_TRUE(pf.ReadBoolean(root, QStringLiteral("Flag"), false));
  // Only the date is kept: 09:07 was written, and midnight of that day comes back.
  EXPECT_EQ(pf.ReadDateTime(root, QStringLiteral("Saved"), 0), DateToDateTime(QDate(2024, 3, 5)));
  // An empty name does not stand for the element itself, so the default is returned.
  EXPECT_EQ(pf.ReadInteger(pf.GetLastElementXML(QStringLiteral("Item")), QString(), 0), 0);
  EXPECT_EQ(pf.GetLastElementXML(QStringLiteral("Item"))->Text(), QStringLiteral("2"));
  EXPECT_EQ(pf.GetElementXML(QStringLiteral("Item"))->Text(), QStringLiteral("1"));
  EXPECT_EQ(pf.GetLastElementXML(QStringLiteral("item")), nullptr);

  TElementDocXML* files = pf.GetElementXML(QStringLiteral("Files"));
  // This file was stored by its path from the program folder, so the original is returned and
  // nothing is extracted.
  EXPECT_EQ(pf.ReadFile(files, QStringLiteral("IN"), QStringLiteral("d")), insideFile);
  const QString extracted = pf.ReadFile(files, QStringLiteral("Out"), QStringLiteral("d"));
  // A file with a record is written out under the temporary folder with its extension kept, and
  // the manager lists it there.
  EXPECT_TRUE(extracted.startsWith(TempManager->TempPath())) << extracted.toStdString();
  EXPECT_TRUE(extracted.endsWith(QStringLiteral(".mp4")));
  EXPECT_EQ(FileBytes(extracted), outsideBytes);
  EXPECT_TRUE(TempManager->FilesList().contains(extracted));
  // The source did not exist when the project was saved, so its record is empty and only the bare
  // name comes back.
  EXPECT_EQ(pf.ReadFile(files, QStringLiteral("Gone"), QStringLiteral("d")), QStringLiteral("gone.wav"));
  EXPECT_EQ(pf.ReadFile(files, QStringLiteral("Nothing"), QStringLiteral("d")), QStringLiteral("d"));

  QBuffer dst;
  dst.open(QIODevice::ReadWrite);
  EXPECT_EQ(pf.ReadStream(root, QStringLiteral("Data"), &dst), 5000);
  EXPECT_EQ(dst.data(), data);
  EXPECT_EQ(pf.ReadStream(root, QStringLiteral("data"), &dst), 0);  // exact name only
  // Copies land at the destination's position; an empty stream leaves it unchanged.
  QBuffer at;
  at.setData("xyz");
  at.open(QIODevice::ReadWrite);
  at.seek(3);
  // The result is the destination's position after the copy, not the number of bytes copied: 3 + 0
  // here, and 1 + 5000 below.
  EXPECT_EQ(pf.ReadStream(root, QStringLiteral("Empty"), &at), 3);
  EXPECT_EQ(at.data(), QByteArray("xyz"));
  at.seek(1);
  EXPECT_EQ(pf.ReadStream(root, QStringLiteral("Data"), &at), 5001);
  // The copy starts at position 1 and overwrites "yz"; only the "x" before it remains.
  EXPECT_EQ(at.data(), QByteArray("x") + data);
  EXPECT_EQ(pf.ReadStream(root, QStringLiteral("Data"), nullptr), 0);
}

TEST(ProjectFile, MissingSourceFileGivesAnEmptyRecord) {
  const QString missing = MakeTestDir(QStringLiteral("pf-missing")) + QStringLiteral("gone.wav");
  // A missing source is not an error while writing. The record takes 4 + 16 + 8 = 28 bytes, which
  // is where the empty stream then begins.
  const QByteArray record = StringRecord(QStringLiteral("gone.wav")) + Int64Bytes(0);
  EXPECT_EQ(
      MemoryContainer(missing, QByteArray()),
      ContainerBytes(record, QStringLiteral("<R><F>") + missing +
                                 QStringLiteral("<BeginPos>0</BeginPos></F><S>0<BeginPos>28</BeginPos></S></R>")));
}

TEST(ProjectFile, AFileThatEndsEarlyKeepsWhatWasRead) {
  // Kernel setting files report the size of a page but hold a line.
  const QString shortFile = QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled");
  QFile probe(shortFile);
  if (!probe.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no " << shortFile.toStdString();
  const qint64 reported = probe.size();
  const QByteArray content = probe.readAll();
  // The test makes sense only if the reported size is larger than what can be read.
  if (content.isEmpty() || content.size() >= reported) GTEST_SKIP() << "the file reports its true size";
  TReadBuffer out(MemoryContainer(shortFile, "abc"));
  // The size field has to hold the number of bytes really read. With the reported size, a reader
  // would take the stream that follows for part of the file.
  const QByteArray record = StringRecord(QStringLiteral("enabled")) + Int64Bytes(content.size()) + content;
  EXPECT_TRUE(out.data().startsWith(record + "abc"));
  TProjectFile pf;
  pf.AttachStream(&out, true, 0, false);
  EXPECT_EQ(FileBytes(pf.ReadFile(nullptr, QStringLiteral("F"), QString())), content);
  QBuffer dst;
  dst.open(QIODevice::ReadWrite);
  EXPECT_EQ(pf.ReadStream(nullptr, QStringLiteral("S"), &dst), 3);
  EXPECT_EQ(dst.data(), QByteArray("abc"));
}

TEST(ProjectFile, AProjectShortenedWhileOpenReadsShortRecords) {
  // The reader takes the file's size once, when it opens; another program that cuts the file
  // afterwards leaves records that come back short, never bytes from beyond the file's end.
  const QString name = MakeTestDir(QStringLiteral("pf-shortened")) + QStringLiteral("project.prj");
  const QByteArray data = Pattern(5000, 4);
  {
    TReadBuffer stream(data);
    TProjectFile pf;
    pf.SetFileName(name);
    pf.OpenFile(false, 0, false);
    pf.WriteStream(pf.AddElementXML(QStringLiteral("R")), QStringLiteral("Data"), &stream);
    pf.FlushXML();
  }
  TProjectFile pf;
  pf.SetFileName(name);
  pf.OpenFile(true, 0, false);
  ASSERT_NE(pf.GetRoot(), nullptr);
  // 2000 bytes cut through the middle of the 5000-byte record, and 0 leaves nothing of it. The
  // container stays open through both.
  for (const qint64 Size : {qint64(2000), qint64(0)}) {
    SCOPED_TRACE(Size);
    ASSERT_TRUE(QFile::resize(name, Size));
    QBuffer dst;
    dst.open(QIODevice::ReadWrite);
    // An empty result satisfies both checks, since every array starts with the empty one.
    EXPECT_LT(pf.ReadStream(pf.GetRoot(), QStringLiteral("Data"), &dst), data.size());
    EXPECT_TRUE(data.startsWith(dst.data()));
  }
}

TEST(ProjectFile, ProgramRelativeTexts) {
  const QString p = GetProgramDir();
  // Both kinds of slash work, and the first one may be missing. ".." is allowed as long as the
  // resolved path stays below the program folder: "/a/../b.png" does, "/sub/../../x" does not. The
  // folder itself is no file and gives the default as well.
  const std::pair<const char*, QString> cases[] = {
      {"/Data/a.png", p + QStringLiteral("Data/a.png")},
      {"\\Data\\a.png", p + QStringLiteral("Data/a.png")},
      {"Data/a.png", p + QStringLiteral("Data/a.png")},
      {"/a/../b.png", p + QStringLiteral("b.png")},
      {"/../x", QStringLiteral("default")},
      {"\\..\\..\\etc\\passwd", QStringLiteral("default")},
      {"/sub/../../x", QStringLiteral("default")},
      {"/", QStringLiteral("default")},
  };
  QBuffer container;
  container.open(QIODevice::ReadWrite);
  TProjectFile pf;
  pf.AttachStream(&container, false, 0, false);
  TElementDocXML* root = pf.AddElementXML(QStringLiteral("R"));
  for (const auto& [text, expected] : cases) {
    // Clearing the root leaves one F per round, so no earlier one can be found in its place.
    root->Clear();
    TElementDocXML* e = root->AddElement(QStringLiteral("F"));
    e->SetText(QString::fromUtf8(text));
    // The -1 makes ReadFile treat the text as a path and not look for a record.
    e->AddElement(QStringLiteral("BeginPos"))->SetText(QStringLiteral("-1"));
    EXPECT_EQ(pf.ReadFile(root, QStringLiteral("F"), QStringLiteral("default")), expected) << text;
  }
}

TEST(ProjectFile, NonContainersAreRefusedQuietlyByOpenFileAndLoudlyByAttachStream) {
  const QString dir = MakeTestDir(QStringLiteral("pf-text"));
  const QByteArray text = "This is a plain text file, not a container.\nSecond line.\n";
  // Length and trailer are well formed here, but the text they lead to is not the XML declaration.
  const QByteArray wrongHeader = StringRecord(QStringLiteral("hello")) + Int64Bytes(0);
  const QString longText = QStringLiteral("0123456789").repeated(30);
  const QByteArray longHeader = StringRecord(longText) + Int64Bytes(0);
  // The second value is the text the error message quotes: nothing if no header could be read, and
  // at most 100 of the 300 characters of the long one.
  const std::pair<QByteArray, QString> cases[] = {
      {text, QString()},
      {QByteArray(), QString()},
      {QByteArray("abc"), QString()},
      {wrongHeader, QStringLiteral("hello")},
      {longHeader, longText.left(100)},
  };
  int i = 0;
  for (const auto& [bytes, quoted] : cases) {
    const QString name = dir + QString::number(i++) + QStringLiteral(".txt");
    ASSERT_TRUE(WriteTestFile(name, bytes));
    {
      TProjectFile fresh;
      fresh.SetFileName(name);
      EXPECT_NO_THROW(fresh.OpenFile(true, 0, false));
      // OpenFile reports no failure, not even through its state. A missing root is the sign that
      // nothing was read.
      EXPECT_EQ(fresh.FileState(), pfsOpen);
      EXPECT_EQ(fresh.GetRoot(), nullptr);
      EXPECT_EQ(fresh.ReadFile(nullptr, QStringLiteral("F"), QStringLiteral("d")), QStringLiteral("d"));
    }
    {
      // A failed read keeps the tree the container held.
      TProjectFile kept;
      // A tree can be built before any file is opened; the refused read must not discard it.
      kept.AddElementXML(QStringLiteral("Keep"));
      kept.SetFileName(name);
      kept.OpenFile(true, 0, false);
      ASSERT_NE(kept.GetRoot(), nullptr);
      EXPECT_EQ(kept.GetRoot()->Name(), QStringLiteral("Keep"));
    }
    TReadBuffer buffer(bytes);
    TProjectFile pf;
    try {
      pf.AttachStream(&buffer, true, 0, false);
      ADD_FAILURE() << "no error for case " << i;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Invalid file header (") + quoted + QStringLiteral(")"));
    }
    // After the error the container is detached, but the stream belongs to the caller and stays
    // open.
    EXPECT_EQ(pf.FileState(), pfsClosed);
    EXPECT_TRUE(buffer.isOpen());
  }
  // A missing file is quietly refused too.
  TProjectFile pf;
  pf.SetFileName(dir + QStringLiteral("none.prj"));
  pf.OpenFile(true, 0, false);
  EXPECT_EQ(pf.FileState(), pfsOpen);
  EXPECT_EQ(pf.GetRoot(), nullptr);
}

TEST(ProjectFile, ReadModes) {
  const QString dir = MakeTestDir(QStringLiteral("pf-modes"));
  const QString src = dir + QStringLiteral("src.bin");
  ASSERT_TRUE(WriteTestFile(src, "abc"));
  const QString name = dir + QStringLiteral("c.prj");
  WriteContainer(name, [&](TProjectFile& pf, TElementDocXML* root) { pf.WriteFile(root, QStringLiteral("F"), src); });
  const QByteArray bytes = FileBytes(name);

  // AutoClose keeps the tree and releases the file.
  TProjectFile pf;
  pf.SetFileName(name);
  pf.OpenFile(true, 0, true);
  EXPECT_EQ(pf.FileState(), pfsClosed);
  ASSERT_NE(pf.GetRoot(), nullptr);
  // The tree is still in memory, but the records can no longer be reached, so the default is
  // returned.
  EXPECT_EQ(pf.ReadFile(nullptr, QStringLiteral("F"), QStringLiteral("d")), QStringLiteral("d"));

  // The same name keeps an open container open; another one closes it.
  pf.OpenFile(true, 0, false);
  EXPECT_EQ(pf.FileState(), pfsOpen);
  pf.SetFileName(name);
  EXPECT_EQ(pf.FileState(), pfsOpen);
  EXPECT_EQ(FileBytes(pf.ReadFile(nullptr, QStringLiteral("F"), QString())), QByteArray("abc"));
  pf.SetFileName(dir + QStringLiteral("other.prj"));
  EXPECT_EQ(pf.FileState(), pfsClosed);
  EXPECT_EQ(pf.ReadFile(nullptr, QStringLiteral("F"), QStringLiteral("d")), QStringLiteral("d"));

  // Bytes after the trailer are skipped when the reader is told their number.
  const QString tailed = dir + QStringLiteral("tailed.prj");
  ASSERT_TRUE(WriteTestFile(tailed, bytes + "TAIL!"));
  TProjectFile t;
  t.SetFileName(tailed);
  t.OpenFile(true, 0, false);
  // Without being told, the reader takes the last eight bytes, three from the trailer and "TAIL!",
  // for the position and finds no document.
  EXPECT_EQ(t.GetRoot(), nullptr);
  // The number 5 moves only the place where the trailer is looked for. Positions count from the
  // start, so the file record is found as before.
  t.OpenFile(true, 5, false);
  ASSERT_NE(t.GetRoot(), nullptr);
  EXPECT_EQ(FileBytes(t.ReadFile(nullptr, QStringLiteral("F"), QString())), QByteArray("abc"));

  // AttachStream with AutoClose: the tree stays, the stream is the caller's and stays open.
  TReadBuffer buffer(bytes);
  TProjectFile a;
  a.AttachStream(&buffer, true, 0, true);
  EXPECT_EQ(a.FileState(), pfsClosed);
  ASSERT_NE(a.GetRoot(), nullptr);
  EXPECT_TRUE(buffer.isOpen());
  // A stream can be attached again after an automatic close, since neither step closes it.
  a.AttachStream(&buffer, true, 0, false);
  EXPECT_EQ(a.FileState(), pfsOpen);
  a.CloseFile();
  EXPECT_TRUE(buffer.isOpen());
}

TEST(ProjectFile, FlushingTwiceAppendsAndReadersTakeTheLast) {
  const QString dir = MakeTestDir(QStringLiteral("pf-twice"));
  const QString name = dir + QStringLiteral("c.prj");
  TProjectFile pf;
  pf.SetFileName(name);
  pf.OpenFile(false, 0, false);
  pf.AddElementXML(QStringLiteral("First"));
  pf.FlushXML();
  // The first flush already put the file in place.
  TProjectFile reader;
  reader.SetFileName(name);
  // The reader opens the file while the writer still holds its container open between two flushes.
  reader.OpenFile(true, 0, true);
  ASSERT_NE(reader.GetRoot(), nullptr);
  EXPECT_EQ(reader.GetRoot()->Name(), QStringLiteral("First"));
  const qint64 firstSize = QFileInfo(name).size();

  // An element added without a parent becomes the root, so the second document is headed by
  // Second.
  pf.AddElementXML(QStringLiteral("Second"));
  pf.FlushXML();
  pf.CloseFile();
  // The second flush adds another document and trailer behind the first. The older document stays
  // in the file, but the last trailer decides which one is read.
  EXPECT_GT(QFileInfo(name).size(), firstSize);
  reader.OpenFile(true, 0, true);
  EXPECT_EQ(reader.GetRoot()->Name(), QStringLiteral("Second"));
  EXPECT_EQ(FilesIn(dir), QStringList{QStringLiteral("c.prj")});
}

TEST(ProjectFile, StreamOffsetsBeyondFourGigabytesOfInt32) {
  const QString dir = MakeTestDir(QStringLiteral("pf-sparse"));
  const QString src = dir + QStringLiteral("src.dat");
  ASSERT_TRUE(WriteTestFile(src, "0123456789"));
  // 3 GiB is 3221225472, beyond the largest 32-bit signed number 2147483647.
  constexpr int64_t Start = 3LL << 30;
  QFile big(dir + QStringLiteral("big.bin"));
  ASSERT_TRUE(big.open(QIODevice::ReadWrite));
  ASSERT_TRUE(big.resize(Start));  // sparse: no blocks behind the first 3 GiB
  // Writing begins at the stream's current position, while BeginPos counts from its very start.
  ASSERT_TRUE(big.seek(Start));
  TReadBuffer payload("payload");
  {
    TProjectFile pf;
    pf.AttachStream(&big, false, 0, false);
    TElementDocXML* root = pf.AddElementXML(QStringLiteral("R"));
    pf.WriteStream(root, QStringLiteral("S"), &payload);
    pf.WriteFile(root, QStringLiteral("F"), src);
    EXPECT_EQ(pf.GetElementXML(QStringLiteral("S"))->Elements()[0]->Text(), QString::number(Start));
    // The stream's data took 7 bytes, so the file record begins that much later.
    EXPECT_EQ(pf.GetElementXML(QStringLiteral("F"))->Elements()[0]->Text(), QString::number(Start + 7));
    pf.FlushXML();
  }
  big.flush();
  TProjectFile pf;
  // The stream now stands at its end; the reader goes by the trailer and not by the current
  // position.
  pf.AttachStream(&big, true, 0, false);
  ASSERT_NE(pf.GetRoot(), nullptr);
  QBuffer dst;
  dst.open(QIODevice::ReadWrite);
  EXPECT_EQ(pf.ReadStream(nullptr, QStringLiteral("S"), &dst), 7);
  EXPECT_EQ(dst.data(), QByteArray("payload"));
  EXPECT_EQ(FileBytes(pf.ReadFile(nullptr, QStringLiteral("F"), QString())), QByteArray("0123456789"));
  pf.CloseFile();
  big.close();
  big.remove();
}

// ---- Saving never costs the old file ----

QByteArray WriteOldContainer(const QString& name) {
  WriteContainer(name, [](TProjectFile& pf, TElementDocXML* root) {
    pf.WriteString(root, QStringLiteral("Version"), QStringLiteral("old"));
  });
  // Returning the exact bytes lets callers show that the old file is unchanged and not merely
  // present.
  return FileBytes(name);
}

TEST(ProjectFile, AnAbandonedSaveLeavesTheOldFile) {
  const QString dir = MakeTestDir(QStringLiteral("pf-abandon"));
  const QString name = dir + QStringLiteral("p.prj");
  const QByteArray old = WriteOldContainer(name);
  ASSERT_FALSE(old.isEmpty());
  TReadBuffer payload(Pattern(4096, 4));
  // The save is given up in two ways: the writer is destroyed while an exception passes through,
  // or it is closed before the flush.
  for (bool closeExplicitly : {false, true}) {
    try {
      TProjectFile pf;
      pf.SetFileName(name);
      pf.OpenFile(false, 0, false);
      TElementDocXML* root = pf.AddElementXML(QStringLiteral("R"));
      pf.WriteStream(root, QStringLiteral("A"), &payload);
      if (closeExplicitly) {
        // Closing without a flush discards what was written. The calls after it no longer reach
        // the file.
        pf.CloseFile();
      } else {
        throw std::runtime_error("the caller fails between two records");
      }
      pf.WriteStream(root, QStringLiteral("B"), &payload);
      pf.FlushXML();
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(FileBytes(name), old);
    // The unfinished data must not stay behind as a second file either.
    EXPECT_EQ(FilesIn(dir), QStringList{QStringLiteral("p.prj")});
  }
}

TEST(ProjectFile, AFullDiskFailsTheSaveAndLeavesTheOldFile) {
  const QString dir = MakeTestDir(QStringLiteral("pf-full"));
  const QString name = dir + QStringLiteral("p.prj");
  const QByteArray old = WriteOldContainer(name);
  constexpr int PayloadSize = 65536;
  // The disk fills up inside the record, and (second case) only at the document.
  for (rlim_t limit : {rlim_t(1000), rlim_t(PayloadSize + 100)}) {
    const int code = RunWithFileSizeLimit(limit, [&] {
      TReadBuffer payload(Pattern(PayloadSize, 5));
      TProjectFile pf;
      pf.SetFileName(name);
      pf.OpenFile(false, 0, false);
      TElementDocXML* root = pf.AddElementXML(QStringLiteral("R"));
      int wrote = 0;
      try {
        pf.WriteStream(root, QStringLiteral("A"), &payload);
        wrote = 1;
        // These values go into the tree only and make the document large enough to overrun the
        // limit at the flush.
        for (int i = 0; i < 20; ++i) pf.WriteString(root, QStringLiteral("V"), QStringLiteral("value"));
        pf.FlushXML();
      } catch (const EInOutError&) {
        return 10 + wrote;  // the failure was reported
      }
      // This value means that the save went through despite the limit, which matches neither
      // expected code.
      return 1;
    });
    // The code tells where the failure surfaced: 10 in the stream record, 11 after it was
    // complete.
    EXPECT_EQ(code, limit < PayloadSize ? 10 : 11) << limit;
    EXPECT_EQ(FileBytes(name), old) << limit;
    EXPECT_EQ(FilesIn(dir), QStringList{QStringLiteral("p.prj")}) << limit;
  }
}

TEST(ProjectFile, SavingKeepsPermissionsAndNewFilesGetTheUsualOnes) {
  const QString dir = MakeTestDir(QStringLiteral("pf-mode"));
  const QString name = dir + QStringLiteral("p.prj");
  WriteOldContainer(name);
  // 0640 is stricter than the 0644 expected for a new file below, so a save that swapped the file
  // without carrying its mode over would show.
  ASSERT_EQ(chmod(QFile::encodeName(name).constData(), 0640), 0);
  WriteOldContainer(name);
  EXPECT_EQ(ModeOf(name), 0640);

  // The expected mode depends on the umask: 0666 without the bits of 022 is 0644. The mask belongs
  // to the process, so it is put back at once.
  const mode_t saved = umask(022);
  WriteOldContainer(dir + QStringLiteral("new.prj"));
  umask(saved);
  EXPECT_EQ(ModeOf(dir + QStringLiteral("new.prj")), 0644);
}

TEST(ProjectFile, AFileThatCannotBeCreatedRaises) {
  const QString dir = MakeTestDir(QStringLiteral("pf-nocreate"));
  TProjectFile pf;
  pf.SetFileName(dir + QStringLiteral("no/such/folder/p.prj"));
  // Opening for writing does not make missing folders; it raises and leaves the container closed.
  EXPECT_THROW(pf.OpenFile(false, 0, false), EInOutError);
  EXPECT_EQ(pf.FileState(), pfsClosed);
}

TEST(ProjectFile, WritingIntoAReadOnlyStreamRaises) {
  QBuffer readOnly;
  readOnly.open(QIODevice::ReadOnly);
  TReadBuffer payload("abc");
  TProjectFile pf;
  // Attaching does not test whether the stream can be written. The error comes with the first
  // write, and the flush raises it too.
  pf.AttachStream(&readOnly, false, 0, false);
  TElementDocXML* root = pf.AddElementXML(QStringLiteral("R"));
  EXPECT_THROW(pf.WriteStream(root, QStringLiteral("S"), &payload), EInOutError);
  EXPECT_THROW(pf.FlushXML(), EInOutError);
}

// ---- Untrusted containers ----

struct HostileCase {
  const char* Name;
  QByteArray Records;
  QString Body;       // the document below the declaration
  // Null and empty differ here. A null text means that a temporary file is expected, while an
  // empty one is itself the expected result, as for the negative name count.
  QString File;       // ReadFile of "F" with the default "d": exact result, or
  QString FileExt;    //   a temporary file with this extension (File empty) ...
  // A null array leaves the content unchecked.
  QByteArray Bytes;   //   ... and these bytes
  QByteArray Stream;  // ReadStream of "S" into an empty buffer
};

TEST(ProjectFile, HostileValuesStayWithinTheContainer) {
  const QByteArray rec = StringRecord(QStringLiteral("clip.png")) + Int64Bytes(4) + "DATA";  // 32 bytes, the data at 28
  // The arguments are the text and position of F, then the length and position of S. Passing them
  // in one call means that no inserted text is searched for placeholders again.
  auto body = [](const QString& fileText, const QString& filePos, const QString& count, const QString& streamPos) {
    return QStringLiteral("<R><F>%1<BeginPos>%2</BeginPos></F><S>%3<BeginPos>%4</BeginPos></S></R>")
        .arg(fileText, filePos, count, streamPos);
  };
  const QString x = QStringLiteral("x");
  // A position outside the container gives the default. A length that is negative or no number
  // gives no stream bytes, and a negative file size gives the bare name. A length beyond the end
  // still works but yields only what is there. Folder parts of a stored name are dropped, so
  // "a.b/c" is the file "c" and has no extension.
  const HostileCase cases[] = {
      {"valid", rec, body(x, "0", "4", "28"), {}, ".png", "DATA", "DATA"},
      {"positions before the start", rec, body(x, "-5", "4", "-7"), "d", {}, {}, {}},
      {"positions past the end", rec, body(x, "4611686018427387904", "4", "4611686018427387904"), "d", {}, {}, {}},
      {"position just past the end", rec, body(x, "9999", "4", "9999"), "d", {}, {}, {}},
      {"huge stream count", rec, body(x, "0", "99999999999", "28"), {}, ".png", "DATA", {}},
      {"negative stream count", rec, body(x, "0", "-3", "0"), {}, ".png", "DATA", {}},
      {"stream count no number", rec, body(x, "0", "4x", "0"), {}, ".png", "DATA", {}},
      {"negative file size",
       StringRecord(QStringLiteral("clip.png")) + Int64Bytes(-4) + "DATA",
       body(x, "0", "0", "0"),
       "clip.png",
       {},
       {},
       {}},
      {"huge file size",
       StringRecord(QStringLiteral("clip.png")) + Int64Bytes(INT64_MAX) + "DATA",
       body(x, "0", "0", "0"),
       {},
       ".png",
       {},
       {}},
      {"huge name count",
       Int32Bytes(0x7FFFFFFF) + Utf16Bytes(QStringLiteral("ab")),
       body(x, "0", "0", "0"),
       {},
       {},
       {},
       {}},
      {"negative name count", Int32Bytes(-8) + Int64Bytes(0), body(x, "0", "0", "0"), "", {}, {}, {}},
      {"name with folders",
       StringRecord(QStringLiteral("../../evil/x.sh")) + Int64Bytes(2) + "#!",
       body(x, "0", "0", "0"),
       {},
       ".sh",
       "#!",
       {}},
      {"name with backslashes",
       StringRecord(QStringLiteral("..\\evil.png")) + Int64Bytes(0),
       body(x, "0", "0", "0"),
       "evil.png",
       {},
       {},
       {}},
      {"separator after the dot",
       StringRecord(QStringLiteral("a.b/c")) + Int64Bytes(1) + "c",
       body(x, "0", "0", "0"),
       {},
       "",
       "c",
       {}},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TReadBuffer buffer(ContainerBytes(c.Records, c.Body));
    TProjectFile pf;
    pf.AttachStream(&buffer, true, 0, false);
    ASSERT_NE(pf.GetRoot(), nullptr);
    const QString file = pf.ReadFile(nullptr, QStringLiteral("F"), QStringLiteral("d"));
    if (!c.File.isNull()) {
      EXPECT_EQ(file, c.File);
    } else if (QString::fromUtf8(c.Name) == QStringLiteral("huge name count")) {
      // The name runs to the end of the container; no size follows it.
      EXPECT_FALSE(file.contains(QLatin1Char('/')));
    } else {
      EXPECT_TRUE(file.startsWith(TempManager->TempPath())) << file.toStdString();
      // No slash after the temporary path means that the file lies directly in that folder.
      EXPECT_EQ(file.mid(TempManager->TempPath().size()).contains(QLatin1Char('/')), false);
      EXPECT_EQ(ExtractFileExt(file), c.FileExt);
      if (!c.Bytes.isNull()) {
        EXPECT_EQ(FileBytes(file), c.Bytes);
      }
    }
    QBuffer dst;
    dst.open(QIODevice::ReadWrite);
    pf.ReadStream(nullptr, QStringLiteral("S"), &dst);
    if (QString::fromUtf8(c.Name) == QStringLiteral("huge stream count")) {
      // Everything from the position to the end of the container, and not a byte more.
      EXPECT_EQ(dst.size(), buffer.size() - 28);
    } else {
      EXPECT_EQ(dst.data(), c.Stream);
    }
  }
}

// Opens a container both ways and follows every value that points into it.
void ReadEverything(const QByteArray& bytes, const QString& fileName) {
  QBuffer dst;
  dst.open(QIODevice::ReadWrite);
  // The way through a named file is taken only if a name is given. It is expected to refuse bad
  // input without an exception, so nothing is caught here.
  if (!fileName.isEmpty() && WriteTestFile(fileName, bytes)) {
    TProjectFile pf;
    pf.SetFileName(fileName);
    pf.OpenFile(true, 0, false);
    pf.ReadFile(nullptr, QStringLiteral("F"), QStringLiteral("d"));
    pf.ReadStream(nullptr, QStringLiteral("S"), &dst);
  }
  TReadBuffer buffer(bytes);
  TProjectFile pf;
  try {
    pf.AttachStream(&buffer, true, 0, false);
  } catch (const Exception& e) {
    // A refused header is an acceptable end for damaged input. Anything else is passed on and
    // fails the test.
    if (!e.Message().startsWith(QStringLiteral("Invalid file header ("))) throw;
    return;
  }
  pf.ReadFile(nullptr, QStringLiteral("F"), QStringLiteral("d"));
  pf.ReadStream(nullptr, QStringLiteral("S"), &dst);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
int64_t AddressSpaceInUse() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  // The first number in statm is the size of the address space in pages, which the page size turns
  // into bytes.
  return statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}
#endif

TEST(ProjectFile, CutAndCorruptedContainersNeitherCrashNorAllocateBeyondTheirSize) {
  const QString dir = MakeTestDir(QStringLiteral("pf-corrupt"));
  const QString src = dir + QStringLiteral("clip.png");
  ASSERT_TRUE(WriteTestFile(src, Pattern(20, 6)));
  const QByteArray valid = MemoryContainer(src, Pattern(10, 7), [](TProjectFile& pf, TElementDocXML* root) {
    pf.WriteInteger(root, QStringLiteral("N"), 5);
  });
  // The sum follows the file record (name length, name, size, 20 bytes of content) and the
  // stream's 10 bytes, which puts the document at 58.
  const int docStart = 4 + 16 + 8 + 20 + 10;
  ASSERT_EQ(valid.right(8), Int64Bytes(docStart));

  std::vector<QByteArray> inputs;
  // Every possible cut is tried, from nothing at all up to the whole container.
  for (int n = 0; n <= valid.size(); ++n) inputs.push_back(valid.left(n));
  std::vector<int> fields;
  for (int i = 0; i < 4; ++i) fields.push_back(i);                            // name count
  for (int i = 20; i < 28; ++i) fields.push_back(i);                          // file size
  for (int i = docStart; i < docStart + 4; ++i) fields.push_back(i);          // document count
  for (int i = valid.size() - 8; i < valid.size(); ++i) fields.push_back(i);  // trailer
  for (int at : fields) {
    // The numbers are little-endian, so 7F or 80 in a last byte gives a huge or a negative value,
    // while the same change in a lower byte often gives a plausible but wrong one. With 24
    // positions this adds 96 containers.
    for (char value : {'\x00', '\x7F', '\x80', '\xFF'}) {
      QByteArray changed = valid;
      changed[at] = value;
      inputs.push_back(changed);
    }
  }

  auto readAll = [&] {
    int i = 0;
    // Every eighth input also goes through a named file; all of them go through a memory stream.
    for (const QByteArray& input : inputs)
      ReadEverything(input, i++ % 8 == 0 ? dir + QStringLiteral("input.prj") : QString());
    return 0;
  };
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers reserve far more address space than any limit would allow.
  EXPECT_EQ(readAll(), 0);
#else
  // A reader that trusted a count would ask for gigabytes; here it may have 256 MiB more than
  // it already uses, and running out would end the child with an error.
  const int code = RunInChildWithLimit(RLIMIT_AS, static_cast<rlim_t>(AddressSpaceInUse() + (256LL << 20)), readAll);
  // The 0 is what readAll returns after the last input, so it also shows that the child got
  // through all of them.
  EXPECT_EQ(code, 0);
#endif
}
}  // namespace
