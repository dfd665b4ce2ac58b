// The recent-projects and recent-records lists, their files and their menus.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QImage>
#include <atomic>
#include <thread>
#include <QFile>
#include <QMenu>

#include "engine/project/ProjectFolders.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassRecent.h"
#include "engine/project/StoryboardModel.h"
#include "platform/raster/Bitmap32.h"
#include "support/TestSupport.h"

namespace {

// From and To are both included and the oldest name comes first, so callers reverse the result to
// compare it with a list that keeps the newest on top. No file is created: the names alone are
// enough for the list.
QStringList RecentTestNames(const QString& Dir, int From, int To) {
  QStringList L;
  for (int i = From; i <= To; ++i) L << Dir + QStringLiteral("p%1.prjnsp").arg(i);
  return L;
}

}  // namespace

TEST(RecentProjects, NewNamesGoOnTopAndTheListKeepsTen) {
  TProjectFolders Folders(QStringLiteral("recent10"));
  TProjectSplicer P;
  // Eleven names go into a list of ten, so p1, the oldest, falls off the end and p11 down to p2
  // remain.
  for (const QString& N : RecentTestNames(Folders.Dir, 1, 11)) P.SetPrjFileName(N);
  QStringList Expected = RecentTestNames(Folders.Dir, 2, 11);
  std::reverse(Expected.begin(), Expected.end());
  EXPECT_EQ(P.RecentFile->RecentListProjects, Expected);
  EXPECT_EQ(P.RecentProjectsCount(), 10);
  // Reopening the entry at position 3 exchanges it with the top one.
  const QStringList Before = P.RecentFile->RecentListProjects;
  // The list reads p11, p10, p9, p8, p7 and so on, so Before[3] is p8. The exchange gives p8, p10,
  // p9, p11, p7.
  P.SetPrjFileName(Before[3]);
  EXPECT_EQ(P.RecentFile->RecentListProjects[0], Before[3]);
  EXPECT_EQ(P.RecentFile->RecentListProjects[3], Before[0]);
  // These two checks tell an exchange from a move to the top: a move would push p10 and p9 down by
  // one place.
  EXPECT_EQ(P.RecentFile->RecentListProjects.mid(1, 2), Before.mid(1, 2));
  EXPECT_EQ(P.RecentFile->RecentListProjects.mid(4), Before.mid(4));
}

TEST(RecentProjects, AutosaveNamesEmptyNamesAndLetterCase) {
  TProjectFolders Folders(QStringLiteral("recentcase"));
  TProjectSplicer P;
  const QString A = Folders.Dir + QStringLiteral("Film.prjnsp");
  P.SetPrjFileName(A);
  // A name with the extension bkpsp, in any letter case, changes neither the current project name
  // nor the list.
  for (const char* Bkp : {"x.bkpsp", "x.BKPSP", "x.BkpSp"}) {
    P.SetPrjFileName(Folders.Dir + QString::fromLatin1(Bkp));
    EXPECT_EQ(P.PrjFileName(), A);
  }
  EXPECT_EQ(P.RecentFile->RecentListProjects, QStringList{A});
  // Unlike an autosave name, an empty name does become the current one, but it adds no entry to
  // the list.
  P.SetPrjFileName(QString());
  EXPECT_TRUE(P.PrjFileName().isEmpty());
  EXPECT_EQ(P.RecentFile->RecentListProjects, QStringList{A});
  // Names that differ only in letter case are two files here.
  const QString B = Folders.Dir + QStringLiteral("film.prjnsp");
  P.SetPrjFileName(B);
  EXPECT_EQ(P.RecentFile->RecentListProjects, (QStringList{B, A}));
}

TEST(RecentProjects, FilesAreUtf16WithMarkAndCrLfAndWrittenOnlyAtTheEndWhenNotEmpty) {
  TProjectFolders Folders(QStringLiteral("recentfile"));
  const QString Lists = Folders.Dir + QStringLiteral("lists/");
  // This content serves twice: it is loaded as a single record below, and its unchanged bytes
  // later prove that an empty list does not overwrite its file.
  ASSERT_TRUE(WriteTestFile(Lists + QStringLiteral("ListRecords.txt"), QByteArray("keep")));
  // A file without a mark: UTF-8, blank lines dropped.
  ASSERT_TRUE(WriteTestFile(Lists + QStringLiteral("ListProjects.txt"),
                            QStringLiteral("/a/Фильм.prjnsp\r\n   \r\n\n/b/c.prjnsp\n").toUtf8()));
  {
    // The lists are written when P is destroyed, so the block has to close before the files are
    // compared.
    TProjectSplicer P;
    // Both lists are read from this folder here, so the two files must exist before the call.
    P.SetProgramTemp(Lists);
    EXPECT_EQ(P.RecentFile->RecentListProjects, (QStringList{QStringLiteral("/a/Фильм.prjnsp"), QStringLiteral("/b/c.prjnsp")}));
    EXPECT_EQ(P.RecentFile->RecentListRecords, QStringList{QStringLiteral("keep")});
    P.RecentFile->RecentListRecords.clear();
    P.SetPrjFileName(QStringLiteral("/d/e.prjnsp"));
    // Nothing is written before the project object goes.
    EXPECT_FALSE(ReadTestFile(Lists + QStringLiteral("ListProjects.txt")).startsWith("\xFF\xFE"));
  }
  // The expected bytes are put together by hand rather than with EncodeRecentListFile, so a
  // mistake in the encoder cannot hide itself. utf16() gives units in the machine's byte order,
  // which matches the mark FF FE on a little-endian machine.
  QByteArray Expected("\xFF\xFE", 2);
  for (const QString& L : {QStringLiteral("/d/e.prjnsp"), QStringLiteral("/a/Фильм.prjnsp"), QStringLiteral("/b/c.prjnsp")}) {
    const QString Line = L + QStringLiteral("\r\n");
    Expected += QByteArray(reinterpret_cast<const char*>(Line.utf16()), Line.size() * 2);
  }
  EXPECT_EQ(ReadTestFile(Lists + QStringLiteral("ListProjects.txt")), Expected);
  // The emptied list left its file alone.
  EXPECT_EQ(ReadTestFile(Lists + QStringLiteral("ListRecords.txt")), QByteArray("keep"));
  // Read back through its mark.
  EXPECT_EQ(DecodeRecentListFile(Expected).size(), 3);
}

TEST(RecentProjects, AFileWithoutMarkThatIsNotUtf8IsReadAsCyrillic) {
  // In UTF-8 the byte D4 must be followed by a byte from 80 to BF. Here E8 follows, so decoding as
  // UTF-8 fails and the five bytes are read as Windows-1251 letters.
  const QByteArray Cp1251("/a/\xD4\xE8\xEB\xFC\xEC.prjnsp\r\n");
  EXPECT_EQ(DecodeRecentListFile(Cp1251), QStringList{QStringLiteral("/a/Фильм.prjnsp")});
}

TEST(RecentProjects, DamagedEntriesAreDroppedAndTheRestKeptThroughEverySave) {
  // Bytes of Lines as UTF-16LE with the mark and CR LF after each line, written as they stand (as
  // earlier versions wrote any list).
  const auto Raw = [](const QStringList& Lines) {
    // The length is given explicitly here and in the rows below, because a QByteArray built from a
    // bare literal ends at its first NUL.
    QByteArray B("\xFF\xFE", 2);
    for (const QString& L : Lines) {
      const QString Line = L + QStringLiteral("\r\n");
      B += QByteArray(reinterpret_cast<const char*>(Line.utf16()), Line.size() * 2);
    }
    return B;
  };
  // The picture character in A is the surrogate pair D83C DFAC. The first two rows use its halves
  // alone, so a valid pair must survive where either half by itself costs the line.
  const QString A = QStringLiteral("/a/Фильм 🎬.prjnsp"), B = QStringLiteral("/b/c.prjnsp");
  // 1 << 20 is 1048576 characters, about 2 MB as UTF-16. The line must come back whole, so the
  // reader may not cut or drop long lines.
  const QString Long = QStringLiteral("/long/") + QString(1 << 20, QLatin1Char('x'));
  const struct {
    const char* Name;
    QByteArray File;
    QStringList Kept;
  } Rows[] = {
      {"lone high surrogate", Raw({A, QStringLiteral("/d/") + QChar(0xD83C) + QStringLiteral("x.prjnsp"), B}), {A, B}},
      {"lone low surrogate", Raw({A, QString(QChar(0xDFAC)) + QStringLiteral("/d.prjnsp"), B}), {A, B}},
      {"NUL first", Raw({QString(QChar(0)) + QStringLiteral("/d.prjnsp"), A, B}), {A, B}},
      {"NUL inside", Raw({A, QStringLiteral("/d") + QChar(0) + QStringLiteral(".prjnsp"), B}), {A, B}},
      {"CR alone", Raw({A, QStringLiteral("/d\r/e.prjnsp"), B}), {A, B}},
      {"LF ends a line", QByteArray("\xFF\xFE/\0a\0\n\0/\0b\0", 12), {QStringLiteral("/a"), QStringLiteral("/b")}},
      {"1 MB line", Raw({A, Long, B}), {A, Long, B}},
      {"unmarked with NUL", QByteArray("/a\r\n/\0d\r\n/b", 11), {QStringLiteral("/a"), QStringLiteral("/b")}},
      {"empty file", QByteArray(), {}},
  };
  // Each row goes through load, save and load again. In the unmarked row the middle line holds a
  // NUL and is dropped, while the last line is kept although no line end follows it.
  for (const auto& R : Rows) {
    const QStringList Loaded = DecodeRecentListFile(R.File);
    EXPECT_EQ(Loaded, R.Kept) << R.Name;
    // A list holding the damaged entries writes only the others.
    EXPECT_EQ(DecodeRecentListFile(EncodeRecentListFile(Loaded)), R.Kept) << R.Name;
    // Saving what was just loaded must be stable: decoding and encoding once more gives the same
    // bytes. An empty list still encodes to the mark.
    const QByteArray Saved = EncodeRecentListFile(Loaded);
    EXPECT_EQ(EncodeRecentListFile(DecodeRecentListFile(Saved)), Saved) << R.Name;
    EXPECT_TRUE(Saved.startsWith("\xFF\xFE")) << R.Name;
  }
  // The writer never writes what the reader drops, whatever the list holds.
  const QStringList Held{QString(QChar(0)) + A, B, QStringLiteral("/e\n/f"), QString(QChar(0xD800))};
  // Only B survives. The entry with a line feed inside would come back as two names, and the other
  // two hold a NUL or half a surrogate pair.
  EXPECT_EQ(EncodeRecentListFile(Held), Raw({B}));
}

TEST(RecentProjects, MenusReuseTheirItemsAndHideTheRest) {
  TProjectFolders Folders(QStringLiteral("recentmenu"));
  const QString Lists = Folders.Dir + QStringLiteral("lists/");
  QMenu Projects, Records;
  TProjectSplicer P;
  QString Clicked;
  int Updates = 0;
  P.MenuItemRecentProjects = &Projects;
  P.MenuItemRecentProjectsClick = [&](QAction* A) { Clicked = A->objectName() + QStringLiteral(":") + A->data().toString(); };
  // The handler is set before SetProgramTemp, so the one update that loading the lists causes is
  // counted.
  P.SetOnAfterUpdateMenu([&](TRecentFile*) { ++Updates; });
  P.SetProgramTemp(Lists);
  EXPECT_EQ(Updates, 1);
  const QString A = Folders.Dir + QStringLiteral("a.prjnsp"), B = Folders.Dir + QStringLiteral("b.prjnsp");
  // Only a is created on disk. That b is missing is what makes GetRecentProject drop it further
  // down.
  ASSERT_TRUE(WriteTestFile(A, "x"));
  P.SetPrjFileName(A);
  P.SetPrjFileName(B);
  P.UpdateRecentRecord(Folders.Dir + QStringLiteral("voice.wav"));
  ASSERT_EQ(Projects.actions().size(), 2);
  EXPECT_EQ(Projects.actions()[0]->objectName(), QStringLiteral("RecentItem0"));
  // The text of an item is the file name without its folder and extension, while its data holds
  // the position in the list.
  EXPECT_EQ(Projects.actions()[0]->text(), QStringLiteral("b"));
  EXPECT_EQ(Projects.actions()[1]->text(), QStringLiteral("a"));
  EXPECT_EQ(Projects.actions()[1]->data().toInt(), 1);
  // The records menu has no parent: no items are built for it.
  EXPECT_TRUE(Records.actions().isEmpty());
  Projects.actions()[1]->trigger();
  EXPECT_EQ(Clicked, QStringLiteral("RecentItem1:1"));
  // b does not exist: asking for it removes it, and its item is hidden, not deleted.
  EXPECT_TRUE(P.GetRecentProject(0).isEmpty());
  EXPECT_EQ(P.RecentFile->RecentListProjects, QStringList{A});
  // After b goes, a moves up to position 0 and takes over the first item. The second item stays in
  // the menu, hidden, so the count is still 2.
  ASSERT_EQ(Projects.actions().size(), 2);
  EXPECT_TRUE(Projects.actions()[0]->isVisible());
  EXPECT_EQ(Projects.actions()[0]->text(), QStringLiteral("a"));
  EXPECT_FALSE(Projects.actions()[1]->isVisible());
  EXPECT_EQ(P.GetRecentProject(0), A);
  EXPECT_TRUE(P.GetRecentProject(5).isEmpty());
  EXPECT_TRUE(P.FoundRecentProjects());
}

TEST(RecentProjects, RecordsMoveToTheTopAndBlankNamesAreIgnored) {
  TProjectSplicer P;
  P.UpdateRecentRecord(QStringLiteral("  "));
  EXPECT_TRUE(P.RecentFile->RecentListRecords.isEmpty());
  // Names 0 to 11 are added and ten are kept, leaving 11 on top and 2 at the end.
  for (int i = 0; i < 12; ++i) P.UpdateRecentRecord(QStringLiteral("/r/%1.wav").arg(i));
  EXPECT_EQ(P.RecentFile->RecentListRecords.size(), 10);
  EXPECT_EQ(P.RecentFile->RecentListRecords.first(), QStringLiteral("/r/11.wav"));
  // 5.wav stands at position 6, after 11, 10, 9, 8, 7 and 6. It changes places with the top entry,
  // so 11.wav lands at position 6; a plain shift would leave 6.wav there.
  P.UpdateRecentRecord(QStringLiteral("/r/5.wav"));
  EXPECT_EQ(P.RecentFile->RecentListRecords.first(), QStringLiteral("/r/5.wav"));
  EXPECT_EQ(P.RecentFile->RecentListRecords[6], QStringLiteral("/r/11.wav"));
}

namespace {

// A project of a title and a photo (a W x H JPEG beside it) saved as Dir + "prev.prjnsp" and put
// on the recent list of Reader.
QString RecentPreviewProject(const QString& Dir, bool WithPhoto, TProjectSplicer& Reader) {
  // P keeps a pointer to Board, so Board is declared first and therefore destroyed after P.
  TStoryboardModel Board;
  TProjectSplicer P;
  P.StoryBoard = &Board;
  // The title is the first clip, so a preview of this project has to pass over it to reach the
  // photo.
  P.AddItem(std::make_unique<TVideoItemTitles>(), false, true, -1, false, nullptr);
  if (WithPhoto) {
    QImage I(200, 100, QImage::Format_RGB32);
    I.fill(qRgb(10, 200, 30));
    EXPECT_TRUE(WriteTestFile(Dir + QStringLiteral("pic.jpg"), EncodedPicture(I, "jpeg")));
    auto V = std::make_unique<TVideoItemPhoto>();
    V->PhotoFile = Dir + QStringLiteral("pic.jpg");
    P.AddItem(std::move(V), false, true, -1, false, nullptr);
  }
  const QString F = Dir + QStringLiteral("prev.prjnsp");
  P.SaveProject(F, true, true);
  // Reader receives only the file name and does not load the project, so the preview must come
  // from the saved file.
  Reader.SetPrjFileName(F);
  return F;
}

}  // namespace

TEST(RecentProjects, APreviewComesFromTheFirstClipThatCanShowOne) {
  TProjectFolders Folders(QStringLiteral("recentpreview"));
  const QString Dir = Folders.Dir + QStringLiteral("prj/");
  TProjectSplicer Reader;
  RecentPreviewProject(Dir, true, Reader);
  std::unique_ptr<TBitmap32> Preview;
  ASSERT_TRUE(Reader.GetPrjPreview(0, 48, Preview));
  ASSERT_TRUE(Preview);
  EXPECT_EQ(Preview->Width(), 48);
  // The photo is 200 x 100, so a width of 48 gives a height of 48 * 100 / 200 = 24.
  EXPECT_EQ(Preview->Height(), 24);
  EXPECT_FALSE(Reader.GetPrjPreview(1, 48, Preview));

  // Moved one level down it is still found; two levels down it is not.
  ASSERT_TRUE(QDir().mkpath(Dir + QStringLiteral("a/b")));
  ASSERT_TRUE(QFile::rename(Dir + QStringLiteral("pic.jpg"), Dir + QStringLiteral("a/pic.jpg")));
  EXPECT_TRUE(Reader.GetPrjPreview(0, 48, Preview));
  ASSERT_TRUE(QFile::rename(Dir + QStringLiteral("a/pic.jpg"), Dir + QStringLiteral("a/b/pic.jpg")));
  EXPECT_FALSE(Reader.GetPrjPreview(0, 48, Preview));

  TProjectFolders Other(QStringLiteral("recenttitles"));
  TProjectSplicer Titles;
  RecentPreviewProject(Other.Dir, false, Titles);
  std::unique_ptr<TBitmap32> None;
  // Titles alone give no preview: the call returns false and the pointer passed in stays null.
  EXPECT_FALSE(Titles.GetPrjPreview(0, 48, None));
  EXPECT_FALSE(None);
}

TEST(RecentProjects, APreviewIsDrawnOnAWorkerWhileTheProjectIsEdited) {
  TProjectFolders Folders(QStringLiteral("recentworker"));
  TStoryboardModel Board;
  TProjectSplicer P;
  P.StoryBoard = &Board;
  RecentPreviewProject(Folders.Dir, true, P);
  int Events = 0;
  P.OnAfterUpdateItem = [&](int32_t, TVideoItem*, TBitmap32*) { ++Events; };
  // The counter is atomic because the worker raises it while the main thread is running its edits.
  std::atomic<int> Drawn{0};
  std::thread Worker([&] {
    for (int i = 0; i < 5; ++i) {
      std::unique_ptr<TBitmap32> Preview;
      if (P.GetPrjPreview(0, 48, Preview)) ++Drawn;
    }
  });
  // Each pass adds a title and deletes clip 0, so the storyboard does not grow. Setting the same
  // project name again keeps it at position 0, the entry the worker asks for.
  for (int i = 0; i < 20; ++i) {
    P.AddItem(std::make_unique<TVideoItemTitles>(), false, true, -1, false, nullptr);
    P.UpdateRecentRecord(Folders.Dir + QStringLiteral("voice%1.wav").arg(i % 3));
    P.SetPrjFileName(Folders.Dir + QStringLiteral("prev.prjnsp"));
    P.Delete(0);
  }
  // The worker uses P and the locals by reference, so it must end before they go and before its
  // count is read. All five previews must succeed despite the edits.
  Worker.join();
  EXPECT_EQ(Drawn.load(), 5);
  EXPECT_EQ(Events, 0);
}
