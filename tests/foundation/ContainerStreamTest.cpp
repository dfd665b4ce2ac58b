#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QRandomGenerator>

#include "foundation/ContainerBytes.h"
#include "foundation/ContainerStream.h"
#include "foundation/TempManager.h"
#include "platform/base/Folders.h"
#include "support/TestSupport.h"

namespace {
void PutOnClipboard(const QString& type, const QByteArray& bytes) {
  auto* data = new QMimeData;
  data->setData(type, bytes);
  QGuiApplication::clipboard()->setMimeData(data);
}

TEST(ProjectStream, CopyAndPasteGiveTheSameContainer) {
  const QByteArray streamBytes("\x01\x02\x03\x04\x05", 5);
  {
    TProjectStream ps;
    TElementDocXML* root = ps.AddElementXML(QStringLiteral("Clips"));
    ps.WriteString(root, QStringLiteral("Title"), QStringLiteral("Её <b>"));
    ps.WriteInteger(root, QStringLiteral("Count"), 2);
    TReadBuffer source(streamBytes);
    ps.WriteStream(root, QStringLiteral("Data"), &source);
    ps.FlushXML();
    ps.Stream()->seek(1);  // the whole stream goes, whatever its position
    ps.CopyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(ContainerMimeType), ps.Stream()->data());
  }
  TProjectStream paste;
  ASSERT_TRUE(paste.LoadFromClipboard());
  ASSERT_NE(paste.GetRoot(), nullptr);
  EXPECT_EQ(paste.GetRoot()->Name(), QStringLiteral("Clips"));
  EXPECT_EQ(paste.ReadString(nullptr, QStringLiteral("title"), QString()), QStringLiteral("Её <b>"));
  EXPECT_EQ(paste.ReadInteger(nullptr, QStringLiteral("Count"), 0), 2);
  QBuffer dst;
  dst.open(QIODevice::ReadWrite);
  EXPECT_EQ(paste.ReadStream(nullptr, QStringLiteral("Data"), &dst), 5);
  EXPECT_EQ(dst.data(), streamBytes);
}

TEST(ProjectStream, PasteTellsWhetherContainerDataWasThere) {
  // Nothing of ours on the clipboard.
  PutOnClipboard(QStringLiteral("text/plain"), "hello");
  {
    TProjectStream ps;
    EXPECT_FALSE(ps.LoadFromClipboard());
    EXPECT_EQ(ps.GetRoot(), nullptr);
  }
  // Bytes under our type that are no container: found, but nothing read.
  const QByteArray hostile[] = {
      QByteArray("not a container"),
      QByteArray(),
      Int64Bytes(-1),
      StringRecord(QStringLiteral("hello")) + Int64Bytes(0),
      Int32Bytes(0x7FFFFFFF) + Utf16Bytes(QStringLiteral("<?xm")) + Int64Bytes(0),
  };
  for (const QByteArray& bytes : hostile) {
    PutOnClipboard(ContainerMimeType, bytes);
    TProjectStream ps;
    EXPECT_TRUE(ps.LoadFromClipboard()) << bytes.toHex().toStdString();
    EXPECT_EQ(ps.GetRoot(), nullptr) << bytes.toHex().toStdString();
  }
  // A count beyond the data reads the text up to the end of the data.
  PutOnClipboard(ContainerMimeType,
                 Int32Bytes(0x7FFFFFFF) + Utf16Bytes(Declaration16() + QStringLiteral("<R></R>")) + Int64Bytes(0));
  TProjectStream ps;
  ps.AddElementXML(QStringLiteral("Old"));
  EXPECT_TRUE(ps.LoadFromClipboard());
  ASSERT_NE(ps.GetRoot(), nullptr);
  EXPECT_EQ(ps.GetRoot()->Name(), QStringLiteral("R"));
  // An invalid paste leaves the document as it was.
  PutOnClipboard(ContainerMimeType, "junk");
  TProjectStream kept;
  kept.AddElementXML(QStringLiteral("Old"));
  EXPECT_TRUE(kept.LoadFromClipboard());
  EXPECT_EQ(kept.GetRoot()->Name(), QStringLiteral("Old"));
}

TEST(ProjectStream, FlushOfAnEmptyObjectIsNoValidContainer) {
  TProjectStream ps;
  ps.FlushXML();
  EXPECT_EQ(ps.Stream()->data(), Int32Bytes(0) + Int64Bytes(0));
  ps.CopyToClipboard();
  TProjectStream paste;
  EXPECT_TRUE(paste.LoadFromClipboard());
  EXPECT_EQ(paste.GetRoot(), nullptr);
}

TEST(ProjectStream, FlushAppendsAtThePositionAndClearKeepsTheDocument) {
  TProjectStream ps;
  ps.AddElementXML(QStringLiteral("R"));
  ps.FlushXML();
  const QByteArray once = ps.Stream()->data();
  EXPECT_EQ(once, ContainerBytes(QByteArray(), QStringLiteral("<R></R>")));
  ps.FlushXML();
  EXPECT_EQ(ps.Stream()->data(),
            once + StringRecord(Declaration16() + QStringLiteral("<R></R>")) + Int64Bytes(once.size()));
  ps.Clear();
  EXPECT_EQ(ps.Stream()->size(), 0);
  EXPECT_EQ(ps.Stream()->pos(), 0);
  ASSERT_NE(ps.GetRoot(), nullptr);
  ps.FlushXML();
  EXPECT_EQ(ps.Stream()->data(), once);
}

// A stream value is written whole from its start whatever the source's position, and the same
// bytes whether they come from memory or through the block copy of a file (larger than one block).
TEST(ProjectStream, StreamValuesAreTheSameFromMemoryAndFromAFile) {
  QByteArray payload(5 * (1 << 19) + 7, Qt::Uninitialized);
  for (qsizetype i = 0; i < payload.size(); ++i) payload[i] = char(i * 131 % 251);
  const QString path = MakeTestDir(QStringLiteral("streamvalue")) + QStringLiteral("stream-value.bin");
  ASSERT_TRUE(WriteTestFile(path, payload));
  auto containerOf = [](QIODevice* source) {
    TProjectStream ps;
    TElementDocXML* root = ps.AddElementXML(QStringLiteral("R"));
    ps.WriteInteger(root, QStringLiteral("Before"), 1);
    ps.WriteStream(root, QStringLiteral("Data"), source);
    ps.WriteStream(root, QStringLiteral("Again"), source);
    ps.FlushXML();
    return ps.Stream()->data();
  };
  TReadBuffer memory(payload);
  memory.seek(payload.size() / 2);
  const QByteArray fromMemory = containerOf(&memory);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  file.seek(3);
  EXPECT_EQ(containerOf(&file), fromMemory);

  TProjectStream back;
  ASSERT_TRUE(back.LoadFromBytes(fromMemory));
  for (const char* tag : {"Data", "Again"}) {
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    EXPECT_EQ(back.ReadStream(back.GetRoot(), QString::fromLatin1(tag), &out), payload.size());
    EXPECT_EQ(out.data(), payload);
  }
}

TEST(ProjectStream, StringsAreStoredAsGiven) {
  TProjectStream ps;
  TElementDocXML* root = ps.AddElementXML(QStringLiteral("R"));
  ps.WriteString(root, QStringLiteral("A"), QStringLiteral("a<b"));
  EXPECT_EQ(root->Elements()[0]->Text(), QStringLiteral("a<b"));
  EXPECT_EQ(ps.ReadString(root, QStringLiteral("a"), QString()), QStringLiteral("a<b"));
  root->Elements()[0]->SetText(QStringLiteral("x&lt;y"));
  EXPECT_EQ(ps.ReadString(root, QStringLiteral("A"), QString()), QStringLiteral("x&lt;y"));
  EXPECT_EQ(ps.ReadString(root, QStringLiteral("none"), QStringLiteral("&gt;")), QStringLiteral("&gt;"));
  // The document writer still escapes it.
  root->Elements()[0]->SetText(QStringLiteral("a<b"));
  EXPECT_TRUE(ps.SimploXML()->AsString(true).endsWith(QStringLiteral("<R><A>a&lt;b</A></R>")));
}

TEST(ProjectStream, FilesInsideOutsideAndMissing) {
  const QString dir = MakeTestDir(QStringLiteral("ps-files"));
  const QString outside = dir + QStringLiteral("pic.jpg");
  ASSERT_TRUE(WriteTestFile(outside, "JPEGDATA"));
  const QString insideDir = GetProgramDir() + QStringLiteral("tm-ps-%1-%2/")
                                                  .arg(QCoreApplication::applicationPid())
                                                  .arg(QRandomGenerator::global()->generate());
  const QString inside = insideDir + QStringLiteral("in.png");
  ASSERT_TRUE(WriteTestFile(inside, "in"));

  TProjectStream ps;
  TElementDocXML* root = ps.AddElementXML(QStringLiteral("R"));
  ps.WriteFile(root, QStringLiteral("In"), inside);
  EXPECT_EQ(ps.Stream()->size(), 0);  // no record for a file of the program folder
  ps.WriteFile(root, QStringLiteral("Out"), outside);
  EXPECT_EQ(ps.Stream()->data(), StringRecord(QStringLiteral("pic.jpg")) + Int64Bytes(8) + "JPEGDATA");
  ps.WriteFile(root, QStringLiteral("Gone"), dir + QStringLiteral("gone.jpg"));
  ps.WriteFile(root, QStringLiteral("Folder"), dir);
  EXPECT_EQ(root->Elements().size(), 2u);  // a missing file writes nothing at all
  ps.FlushXML();
  ps.CopyToClipboard();

  TProjectStream paste;
  ASSERT_TRUE(paste.LoadFromClipboard());
  EXPECT_EQ(paste.ReadFile(nullptr, QStringLiteral("in"), QString()), inside);
  const QString extracted = paste.ReadFile(nullptr, QStringLiteral("Out"), QString());
  EXPECT_TRUE(extracted.startsWith(TempManager->TempPath()));
  EXPECT_TRUE(extracted.endsWith(QStringLiteral(".jpg")));
  EXPECT_EQ(FileBytes(extracted), QByteArray("JPEGDATA"));
  EXPECT_EQ(paste.ReadFile(nullptr, QStringLiteral("Gone"), QStringLiteral("d")), QStringLiteral("d"));
  QDir(insideDir).removeRecursively();
}
}  // namespace
