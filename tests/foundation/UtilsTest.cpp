// File, folder, process and machine routines.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QWidget>
#include <cstdlib>

#include "foundation/Utils.h"
#include "support/TestSupport.h"

namespace {

// The target comes first and need not exist; PathForms makes a dangling link this way.
bool MakeLink(const QString& target, const QString& link) { return QFile::link(target, link); }

// Lists a tree as "name" and "folder/" lines (links as "name@"), sorted, for comparisons.
QStringList TreeOf(const QString& root) {
  QStringList lines;
  const QFileInfoList entries =
      QDir(root).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& e : entries) {
    // Asked before isDir, which looks through links: a link to a parent folder would otherwise be
    // entered again and again.
    if (e.isSymLink()) {
      lines << e.fileName() + QLatin1Char('@');
    } else if (e.isDir()) {
      lines << e.fileName() + QLatin1Char('/');
      // Names are given relative to root, so trees in different places compare equal. A folder sub
      // with b.jpg gives "sub/" and "sub/b.jpg".
      for (const QString& sub : TreeOf(e.filePath())) lines << e.fileName() + QLatin1Char('/') + sub;
    } else {
      lines << e.fileName();
    }
  }
  return lines;
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  // The marker keeps a file that cannot be opened apart from an empty one, so a comparison shows
  // which of the two happened.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Takes away the powers that let root ignore file permissions, so that a run as root meets the
// permissions a user meets. Nothing to take for other users.
void DropFilePermissionOverrides() {
  // This version of the call passes 64 capability bits as two 32-bit words, hence the array of
  // two. Process id 0 means the caller.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return;
  for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
    // Word and bit of the capability: CAP_FOWNER is 3, so word 0 and mask 8.
    data[cap / 32].effective &= ~(1u << (cap % 32));
    // Cleared in the permitted set as well, so the process cannot raise them again. That is why
    // this is called in a child process and not in the test program itself.
    data[cap / 32].permitted &= ~(1u << (cap % 32));
  }
  syscall(SYS_capset, &header, data);
}

}  // namespace

TEST(FileNames, NameWithoutExtensionAndExtensionLists) {
  // Only the last dot counts, so "clip.final" keeps its own.
  EXPECT_EQ(FileNameWithoutExt(QStringLiteral("/Video/clip.final.mp4")), QStringLiteral("clip.final"));
  EXPECT_EQ(FileNameWithoutExt(QStringLiteral("/Video/readme")), QStringLiteral("readme"));
  // A dot in a folder name is not taken for the start of an extension.
  EXPECT_EQ(FileNameWithoutExt(QStringLiteral("/dir.old/name")), QStringLiteral("name"));
  EXPECT_EQ(FileNameNoExt(QStringLiteral("a.b")), QStringLiteral("a"));
  // The leading dot counts as the start of the extension, which leaves no name at all.
  EXPECT_EQ(ExtractFileNameWithoutExt(QStringLiteral("/x/.hidden")), QString());

  const std::array exts{QStringLiteral(".jpg"), QStringLiteral(".png")};
  EXPECT_TRUE(HasExtensionInList(QStringLiteral("/a/B.JPG"), exts));
  // The whole extension must be equal; ".jpeg" is not covered by ".jpg".
  EXPECT_FALSE(HasExtensionInList(QStringLiteral("/a/b.jpeg"), exts));
  EXPECT_FALSE(HasExtensionInList(QStringLiteral("/a.jpg/b"), exts));
}

TEST(FileMasks, MatchWithoutRegardToCaseAndStarDotStarMatchesAll) {
  EXPECT_TRUE(MatchesFileMask(QStringLiteral("a.mp3"), QStringLiteral("*.MP3")));
  // "*.*" matches a name without any dot, though read literally it would ask for one.
  EXPECT_TRUE(MatchesFileMask(QStringLiteral("README"), QStringLiteral("*.*")));
  EXPECT_TRUE(MatchesFileMask(QStringLiteral("README"), QStringLiteral("*")));
  EXPECT_TRUE(MatchesFileMask(QStringLiteral("clip01.avi"), QStringLiteral("clip??.*")));
  // Brackets stand for themselves. Read as a character set, [1] would match "a1.mp3" and not this
  // name.
  EXPECT_TRUE(MatchesFileMask(QStringLiteral("a[1].mp3"), QStringLiteral("a[1]*")));
  // The mask must cover the name to its end.
  EXPECT_FALSE(MatchesFileMask(QStringLiteral("a.mp3x"), QStringLiteral("*.mp3")));
  EXPECT_FALSE(MatchesFileMask(QStringLiteral("README"), QStringLiteral("*.txt")));
  // Each "?" takes exactly one character: the first takes "1", the second takes the dot, and then
  // ".*" finds no dot in front of "avi".
  EXPECT_FALSE(MatchesFileMask(QStringLiteral("clip1.avi"), QStringLiteral("clip??.*")));
}

TEST(FolderListings, ListFilesByMask) {
  const QString dir = MakeTestDir(QStringLiteral("list"));
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("a.mp3"), "1"));
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("README"), "1"));
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("B.Mp3"), "1"));
  // A folder whose name fits the masks, to show that folders are neither listed nor counted.
  ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("sub.mp3")));

  // The entry already there must survive: results are appended, and the returned number counts the
  // additions, not the length of the list.
  QStringList list{QStringLiteral("kept")};
  EXPECT_EQ(ListFilesByMask(dir, list, QStringLiteral("*.wav")), 0);
  EXPECT_EQ(list, QStringList{QStringLiteral("kept")});
  // Matches two files, so the list grows to three. The order ignores case: a.mp3 comes before
  // B.Mp3.
  EXPECT_EQ(ListFilesByMask(dir, list, QStringLiteral("*.MP3")), 2);
  EXPECT_EQ(list, (QStringList{QStringLiteral("kept"), QStringLiteral("a.mp3"), QStringLiteral("B.Mp3")}));
  list.clear();
  // Three files; sub.mp3 would have made it four.
  EXPECT_EQ(ListFilesByMask(dir, list, QStringLiteral("*.*")), 3);
  EXPECT_EQ(list, (QStringList{QStringLiteral("a.mp3"), QStringLiteral("B.Mp3"), QStringLiteral("README")}));
  list.clear();
  EXPECT_EQ(ListFilesByMask(dir + QStringLiteral("missing/"), list, QStringLiteral("*.*")), 0);
}

TEST(FolderListings, FindFilesByExtGoesDepthFirstInNameOrder) {
  const QString dir = MakeTestDir(QStringLiteral("find"));
  // Upper and lower case are mixed to tell the two sort orders apart: by character code, "B" would
  // come before "a".
  for (const char* name : {"a.JPG", "a.jpeg", "m/c.jpg", "m/n/d.jpg", "B/b.jpg", "z.jpg", "z.png"})
    ASSERT_TRUE(WriteTestFile(dir + QString::fromUtf8(name), "1"));
  const std::array jpg{QStringLiteral(".jpg")};

  QStringList found;
  // Files and folders share one order, and a folder is entered where its own name falls, so all of
  // m comes before z.jpg. a.jpeg and z.png have other extensions.
  FindFilesByExt(dir, found, jpg, true);
  EXPECT_EQ(found, (QStringList{dir + QStringLiteral("a.JPG"), dir + QStringLiteral("B/b.jpg"),
                                dir + QStringLiteral("m/c.jpg"), dir + QStringLiteral("m/n/d.jpg"),
                                dir + QStringLiteral("z.jpg")}));
  found.clear();
  FindFilesByExt(dir.chopped(1), found, jpg, false);  // the "/" is added
  EXPECT_EQ(found, (QStringList{dir + QStringLiteral("a.JPG"), dir + QStringLiteral("z.jpg")}));
  found.clear();
  // A missing folder adds nothing and raises nothing.
  FindFilesByExt(dir + QStringLiteral("missing"), found, jpg, true);
  EXPECT_TRUE(found.isEmpty());
}

TEST(FolderCopies, OverwriteAppliesToTheFirstLevelOnly) {
  const QString root = MakeTestDir(QStringLiteral("copy"));
  const QString src = root + QStringLiteral("src/");
  ASSERT_TRUE(WriteTestFile(src + QStringLiteral("top.txt"), "new top"));
  ASSERT_TRUE(WriteTestFile(src + QStringLiteral("sub/inner.txt"), "new inner"));
  ASSERT_TRUE(WriteTestFile(src + QStringLiteral("sub/deep/deeper.txt"), "new deeper"));

  // Off: nothing existing is replaced.
  const QString keep = root + QStringLiteral("keep/");
  ASSERT_TRUE(WriteTestFile(keep + QStringLiteral("top.txt"), "old top"));
  ASSERT_TRUE(WriteTestFile(keep + QStringLiteral("sub/inner.txt"), "old inner"));
  // Skipped files are no failure, so the result is still 0, and deeper.txt is added because
  // nothing stood in its place.
  EXPECT_EQ(CopyFolder(src, keep, false), 0);
  EXPECT_EQ(ReadAll(keep + QStringLiteral("top.txt")), "old top");
  EXPECT_EQ(ReadAll(keep + QStringLiteral("sub/inner.txt")), "old inner");
  EXPECT_EQ(ReadAll(keep + QStringLiteral("sub/deep/deeper.txt")), "new deeper");

  // On: the first level is replaced, the file one level down is kept.
  const QString over = root + QStringLiteral("over");
  // Here the destination is written without a closing slash, and below the source too, so both
  // forms of a path are covered.
  ASSERT_TRUE(WriteTestFile(over + QStringLiteral("/top.txt"), "old top"));
  ASSERT_TRUE(WriteTestFile(over + QStringLiteral("/sub/inner.txt"), "old inner"));
  EXPECT_EQ(CopyFolder(src.chopped(1), over, true), 0);
  EXPECT_EQ(ReadAll(over + QStringLiteral("/top.txt")), "new top");
  // The overwrite flag stops at the top level: top.txt is new, but inside sub an existing file
  // wins even though overwriting is on.
  EXPECT_EQ(ReadAll(over + QStringLiteral("/sub/inner.txt")), "old inner");
  EXPECT_EQ(ReadAll(over + QStringLiteral("/sub/deep/deeper.txt")), "new deeper");

  // A new destination is made with all its levels.
  EXPECT_EQ(CopyFolder(src, root + QStringLiteral("a/b/c"), false), 0);
  // Three missing levels, a, b and c, are made on the way; the listings are relative, so the copy
  // must equal the source entry by entry.
  EXPECT_EQ(TreeOf(root + QStringLiteral("a/b/c")), TreeOf(src));

  // A missing source makes nothing.
  EXPECT_EQ(CopyFolder(root + QStringLiteral("missing"), root + QStringLiteral("never"), true), -1);
  // The source has to be checked before the destination is created, or an empty folder would be
  // left behind.
  EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("never")));
}

TEST(FolderCopies, ACopyIntoItsOwnSubfolderEnds) {
  const QString root = MakeTestDir(QStringLiteral("copyinto"));
  const QString src = root + QStringLiteral("src/");
  ASSERT_TRUE(WriteTestFile(src + QStringLiteral("top.txt"), "top"));
  // Folder a is copied and also contains the destination. A walk that took in the new backup
  // folder would copy it into backup/a/backup, then that one again, with no end.
  ASSERT_TRUE(WriteTestFile(src + QStringLiteral("a/inner.txt"), "inner"));
  // Two levels down, so that the copy meets its own destination inside a folder it is copying.
  EXPECT_EQ(CopyFolder(src, src + QStringLiteral("a/backup"), false), 0);
  // Inside the copy, a holds just inner.txt: the destination itself was left out.
  EXPECT_EQ(TreeOf(src + QStringLiteral("a/backup")),
            (QStringList{QStringLiteral("a/"), QStringLiteral("a/inner.txt"), QStringLiteral("top.txt")}));
}

TEST(FolderCopies, NothingIsWrittenThroughALinkInTheDestination) {
  const QString root = MakeTestDir(QStringLiteral("copylink"));
  const QString outside = root + QStringLiteral("outside/");
  ASSERT_TRUE(WriteTestFile(outside + QStringLiteral("victim.txt"), "victim"));
  ASSERT_TRUE(WriteTestFile(root + QStringLiteral("src/a.txt"), "a"));
  ASSERT_TRUE(WriteTestFile(root + QStringLiteral("src/sub/b.txt"), "b"));
  const QString dst = root + QStringLiteral("dst/");
  ASSERT_TRUE(QDir().mkpath(dst));
  // One link stands where a file is to be written and one where a folder is to be filled; with
  // overwriting on, both would lead writes to outside.
  ASSERT_TRUE(MakeLink(outside + QStringLiteral("victim.txt"), dst + QStringLiteral("a.txt")));
  ASSERT_TRUE(MakeLink(outside, dst + QStringLiteral("sub")));

  EXPECT_EQ(CopyFolder(root + QStringLiteral("src"), dst, true), 0);
  EXPECT_EQ(ReadAll(outside + QStringLiteral("victim.txt")), "victim");
  // b.txt must not have arrived through the linked sub folder.
  EXPECT_EQ(TreeOf(outside), QStringList{QStringLiteral("victim.txt")});
  // The link itself was replaced by a real file. Opening it for writing would have changed
  // victim.txt instead.
  EXPECT_FALSE(QFileInfo(dst + QStringLiteral("a.txt")).isSymLink());
  EXPECT_EQ(ReadAll(dst + QStringLiteral("a.txt")), "a");
}

TEST(FolderDeletion, PathForms) {
  const QString root = MakeTestDir(QStringLiteral("delete"));
  // Empty, blank and root paths are refused, so a path that was never filled in deletes nothing.
  EXPECT_FALSE(DeleteFolderTree(QString()));
  EXPECT_FALSE(DeleteFolderTree(QStringLiteral("   ")));
  EXPECT_FALSE(DeleteFolderTree(QStringLiteral("/")));

  ASSERT_TRUE(WriteTestFile(root + QStringLiteral("file.txt"), "x"));
  // A plain file is not a folder tree: it is refused and stays.
  EXPECT_FALSE(DeleteFolderTree(root + QStringLiteral("file.txt")));
  EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("file.txt")));

  ASSERT_TRUE(WriteTestFile(root + QStringLiteral("t1/a/b.txt"), "x"));
  // exists() is false for a link without a target. A deletion that relied on it would pass the
  // link over, and the folder would then not be empty enough to remove.
  ASSERT_TRUE(MakeLink(root + QStringLiteral("nowhere"), root + QStringLiteral("t1/a/dangling")));
  EXPECT_TRUE(DeleteFolderTree(root + QStringLiteral("t1/")));
  EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("t1")));

  ASSERT_TRUE(WriteTestFile(root + QStringLiteral("t2/a/.hidden"), "x"));
  // Doubled slashes in front and behind must lead to the same folder, and the hidden file must not
  // be missed.
  EXPECT_TRUE(DeleteFolderTree(root.chopped(1) + QStringLiteral("//t2//")));
  EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("t2")));

  // A folder that is not there counts as deleted, since the wanted state already holds.
  EXPECT_TRUE(DeleteFolderTree(root + QStringLiteral("never-was")));
  EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("file.txt")));
}

// The deletion runs in a child that meets file permissions as a user does (also when the tests
// run as root).
TEST(FolderDeletion, ReadOnlyFilesAndFoldersGo) {
  const QString root = MakeTestDir(QStringLiteral("readonly"));
  const QString tree = root + QStringLiteral("tree/");
  ASSERT_TRUE(WriteTestFile(tree + QStringLiteral("ro.txt"), "x"));
  ASSERT_TRUE(WriteTestFile(tree + QStringLiteral("locked/inner.txt"), "x"));
  ASSERT_TRUE(WriteTestFile(tree + QStringLiteral("locked/deeper/more.txt"), "x"));
  ASSERT_TRUE(WriteTestFile(tree + QStringLiteral("closed/secret.txt"), "x"));
  // The files come before their folders: once closed has mode 0, an ordinary user can no longer
  // reach secret.txt to change it.
  for (const char* file : {"ro.txt", "locked/inner.txt", "locked/deeper/more.txt", "closed/secret.txt"})
    ASSERT_EQ(chmod(QFile::encodeName(tree + QString::fromUtf8(file)).constData(), 0444), 0);
  // On Linux, removing an entry needs write permission on the folder that holds it, not on the
  // file. So the folders at 0555 are the real obstacle, and the one at 0 cannot even be listed;
  // the deletion has to open them up first.
  ASSERT_EQ(chmod(QFile::encodeName(tree + QStringLiteral("locked/deeper")).constData(), 0555), 0);
  ASSERT_EQ(chmod(QFile::encodeName(tree + QStringLiteral("locked")).constData(), 0555), 0);
  ASSERT_EQ(chmod(QFile::encodeName(tree + QStringLiteral("closed")).constData(), 0), 0);

  // Runs the block in a process of its own, so the dropped powers end with it. _Exit carries the
  // result back as an exit code and skips the cleanup that belongs to the parent.
  EXPECT_EXIT(
      {
        DropFilePermissionOverrides();
        std::_Exit(DeleteFolderTree(tree) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // The file system is shared with the child, so its work can be checked from here.
  EXPECT_FALSE(QFileInfo::exists(tree));
}

// A linked folder inside the tree: to an outside folder and to the tree's own parent. Finding and
// copying skip it and end; deleting removes the links and leaves the outside files alone.
TEST(FolderLinks, AreNeverFollowed) {
  const QString root = MakeTestDir(QStringLiteral("links"));
  const QString outside = root + QStringLiteral("outside/");
  ASSERT_TRUE(WriteTestFile(outside + QStringLiteral("precious.jpg"), "precious"));
  ASSERT_TRUE(WriteTestFile(outside + QStringLiteral("more/deep.jpg"), "deep"));
  const QString tree = root + QStringLiteral("tree/");
  ASSERT_TRUE(WriteTestFile(tree + QStringLiteral("a.jpg"), "a"));
  ASSERT_TRUE(WriteTestFile(tree + QStringLiteral("sub/b.jpg"), "b"));
  ASSERT_TRUE(MakeLink(outside, tree + QStringLiteral("sub/to-outside")));
  // Followed, this link would lead round in a circle: tree/sub/to-parent/tree/sub and so on.
  ASSERT_TRUE(MakeLink(root, tree + QStringLiteral("sub/to-parent")));
  // A link to a file is another case than a link to a folder: it is found, and it is copied by its
  // contents.
  ASSERT_TRUE(MakeLink(outside + QStringLiteral("precious.jpg"), tree + QStringLiteral("file-link.jpg")));

  QStringList found;
  // precious.jpg and deep.jpg are absent from the result although to-outside leads to both.
  FindFilesByExt(tree, found, std::array{QStringLiteral(".jpg")}, true);
  EXPECT_EQ(found, (QStringList{tree + QStringLiteral("a.jpg"), tree + QStringLiteral("file-link.jpg"),
                                tree + QStringLiteral("sub/b.jpg")}));

  const QString copy = root + QStringLiteral("copy/");
  EXPECT_EQ(CopyFolder(tree, copy, true), 0);
  // file-link.jpg carries no "@", so the copy is a real file, and neither linked folder appears in
  // sub.
  EXPECT_EQ(TreeOf(copy), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("file-link.jpg"), QStringLiteral("sub/"),
                                       QStringLiteral("sub/b.jpg")}));
  EXPECT_EQ(ReadAll(copy + QStringLiteral("file-link.jpg")), "precious");

  EXPECT_TRUE(DeleteFolderTree(tree));
  EXPECT_FALSE(QFileInfo::exists(tree));
  // Deletion must remove a link itself without looking at what lies behind it.
  EXPECT_EQ(ReadAll(outside + QStringLiteral("precious.jpg")), "precious");
  EXPECT_EQ(ReadAll(outside + QStringLiteral("more/deep.jpg")), "deep");
  EXPECT_TRUE(QFileInfo(copy + QStringLiteral("a.jpg")).isFile());

  // A linked folder given itself: the link goes, its target stays.
  ASSERT_TRUE(MakeLink(outside, root + QStringLiteral("alias")));
  // With a closing slash the system resolves the link to its target folder, so the slash has to be
  // taken off before asking whether this is a link.
  EXPECT_TRUE(DeleteFolderTree(root + QStringLiteral("alias/")));
  EXPECT_FALSE(QFileInfo(root + QStringLiteral("alias")).isSymLink());
  EXPECT_EQ(ReadAll(outside + QStringLiteral("precious.jpg")), "precious");
}

TEST(FileSizes, SizesTimesAndFreeSpace) {
  const QString dir = MakeTestDir(QStringLiteral("sizes"));
  {
    QFile sparse(dir + QStringLiteral("big.bin"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    // Sets the length without writing data. 5 << 30 is 5368709120, above the 4294967296 values
    // that 32 bits can hold, so a size cut to 32 bits would be noticed. The scope closes the file
    // before it is measured.
    ASSERT_TRUE(sparse.resize(int64_t(5) << 30));
  }
  EXPECT_EQ(FileSizeOf(dir + QStringLiteral("big.bin")), 5368709120);
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("a.txt"), "12345"));
  // The name may be a mask and ignores case: it finds a.txt with its 5 bytes.
  EXPECT_EQ(GetFileSizeByName(dir + QStringLiteral("*.TXT")), 5);
  // -1 marks no match, which keeps it apart from an empty file of size 0.
  EXPECT_EQ(GetFileSizeByName(dir + QStringLiteral("missing")), -1);
  EXPECT_EQ(GetFileSizeByName(dir + QStringLiteral("*.none")), -1);

  // Neither the file nor its folders exist, so the answer has to come from a folder further up
  // that does.
  EXPECT_GT(GetDiskFreeBytes(dir + QStringLiteral("not/made/yet.bin")), 0);
  // Just the sign is compared, because other programs may change the free space between the two
  // calls.
  EXPECT_EQ(GetDiskFreeBytes(dir) > 0, QStorageInfo(dir).bytesAvailable() > 0);

  // Zero stays zero and is not taken for the start of the count in 1601.
  EXPECT_EQ(FileTimeToDateTime(0), 0);
  // 2000-01-01 00:00 UTC.
  const QDateTime utc(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
  // File times count steps of 100 nanoseconds from 1601 in UTC: 125911584000000000 of them are
  // 12591158400 seconds, or 145731 days, up to 2000. The result is in local time, hence
  // toLocalTime on the other side.
  EXPECT_DOUBLE_EQ(FileTimeToDateTime(125911584000000000ULL), QDateTimeToDateTime(utc.toLocalTime()));
  // Beyond the calendar: now.
  const TDateTime before = Now();
  // The largest value lies some 58000 years after 1601. The fallback is read from the clock during
  // the call, so it is checked against a time before and a time after.
  const TDateTime far = FileTimeToDateTime(std::numeric_limits<uint64_t>::max());
  EXPECT_GE(far, before);
  EXPECT_LE(far, Now());
}

TEST(EightBitTexts, PathsAndCodePages) {
  const QString dir = MakeTestDir(QStringLiteral("ansi"));
  const QString file = dir + QStringLiteral("Клип 1.mp4");
  ASSERT_TRUE(WriteTestFile(file, "x"));
  // Despite the name, the whole path comes back as UTF-8, Cyrillic letters included.
  EXPECT_EQ(GetShortAnsiPath(file), file.toUtf8());
  EXPECT_TRUE(GetShortAnsiPath(dir + QStringLiteral("missing")).isEmpty());

  // The euro sign has a place of its own in 1251, the last byte here, so it is kept.
  EXPECT_EQ(StringToAnsiCodePage(QStringLiteral("Привет €"), 1251), QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2 \x88"));
  EXPECT_EQ(StringToAnsiCodePage(QStringLiteral("Привет"), 866), QByteArray("\x8F\xE0\xA8\xA2\xA5\xE2"));
  EXPECT_EQ(StringToAnsiCodePage(QStringLiteral("a日本b"), 1251), QByteArray("a??b"));
  // Composed first; a mark the page cannot hold goes.
  EXPECT_EQ(StringToAnsiCodePage(QStringLiteral("e\u0301"), 1252), QByteArray("\xE9"));
  // This letter has no composed form with the accent, so the accent is dropped and no "?" takes
  // its place; the "e" above does have one and becomes the single byte E9.
  EXPECT_EQ(StringToAnsiCodePage(QStringLiteral("\u0436\u0301"), 1251), QByteArray("\xE6"));
  // 65001 is the number of UTF-8, so nothing is lost.
  EXPECT_EQ(StringToAnsiCodePage(QStringLiteral("Привет"), 65001), QStringLiteral("Привет").toUtf8());
  // An unknown page gives an empty result and does not fall back to another one.
  EXPECT_TRUE(StringToAnsiCodePage(QStringLiteral("abc"), 12345).isEmpty());
  EXPECT_TRUE(StringToAnsiCodePage(QString(), 1251).isEmpty());
}

TEST(EnvironmentTexts, ExpandEnvVars) {
  EXPECT_EQ(ExpandEnvVars(QStringLiteral("%TEMP%/x")), QDir::tempPath() + QStringLiteral("/x"));
  // An unknown variable stays in the text with its percent signs.
  EXPECT_EQ(ExpandEnvVars(QStringLiteral("%NO_SUCH_VARIABLE_TM%/x")), QStringLiteral("%NO_SUCH_VARIABLE_TM%/x"));
}

TEST(Processes, TerminateByNameInAnyCaseAndByPath) {
  const QString dir = MakeTestDir(QStringLiteral("proc"));
  // Mixed case in the name and extension, so that none of the names tried below is spelled the
  // same way.
  const QString program = dir + QStringLiteral("SlEePeR.ExE");
  // A copy under its own name, so that ending processes by name does not hit another sleep on the
  // machine.
  ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), program));
  ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));

  // Three forms reach the process: file name, full path and name without extension. Lowering the
  // path changes its folders as well, so the whole path must be compared without regard to case.
  for (const QString& name : {QStringLiteral("sleeper.exe"), program.toLower(), QStringLiteral("SLEEPER")}) {
    QProcess process;
    // Sleeps 60 seconds, longer than the 10 allowed below, so finishing in time means it was ended
    // from outside.
    process.start(program, {QStringLiteral("60")});
    ASSERT_TRUE(process.waitForStarted(5000));
    EXPECT_TRUE(TerminateProcessByName(name)) << name.toStdString();
    EXPECT_TRUE(process.waitForFinished(10000)) << name.toStdString();
    // QProcess reports an end by signal as CrashExit; a program that simply ran out would give
    // NormalExit.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
  }
  // The fresh identifier makes it practically certain that no process has this name.
  EXPECT_FALSE(
      TerminateProcessByName(QStringLiteral("no-process-has-this-name-") + NewGuidString() + QStringLiteral(".exe")));
  // An empty name must match no process, not every one.
  EXPECT_FALSE(TerminateProcessByName(QString()));
}

TEST(Machine, ProcessorsGuidsDigestsAndScrambling) {
  EXPECT_GE(GetProcessorCount(), 1);

  const QString guid = NewGuidString();
  // Upper case and without braces: groups of 8, 4, 4, 4 and 12 digits.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                  .match(guid)
                  .hasMatch())
      << guid.toStdString();
  EXPECT_NE(NewGuidString(), guid);

  EXPECT_EQ(MD5HexLower(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
  EXPECT_EQ(MD5HexLower(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
  // The digest is taken after each letter the 8-bit form cannot hold has become "?". Six Cyrillic
  // letters therefore give the digest of six question marks, whichever letters they are, as the
  // next line shows too. Existing digests depend on this.
  EXPECT_EQ(MD5HexLower(QStringLiteral("Привет")), MD5HexLower(QStringLiteral("??????")));
  EXPECT_EQ(MD5HexLower(QStringLiteral("Привет")), MD5HexLower(QStringLiteral("Кошкин")));

  // The third text has a zero character inside, so the length has to come from the string and not
  // from a terminator.
  for (const QString& text : {QString(), QStringLiteral("login"), QStringLiteral("пароль €\u0000x")}) {
    const QString scrambled = ScrambleText(text);
    EXPECT_EQ(scrambled.size(), text.size());
    // An empty text has nothing to change, so it is left out of the comparison.
    if (!text.isEmpty()) {
      EXPECT_NE(scrambled, text);
    }
    // Applying it twice gives the text back, so one function serves both ways: each character is
    // combined with ScrambleMask by exclusive or.
    EXPECT_EQ(ScrambleText(scrambled), text);
  }
  EXPECT_EQ(ScrambleText(QStringLiteral("A")), QString(QChar(char16_t(u'A' ^ ScrambleMask))));

  const QString dir = MakeTestDir(QStringLiteral("machine"));
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("id1"), "0123456789abcdef0123456789abcdef\n"));
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("id2"), "fedcba9876543210fedcba9876543210\n"));
  const QString serial = GetSystemVolumeSerialFrom(dir + QStringLiteral("id1"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{1,10}$")).match(serial).hasMatch()) << serial.toStdString();
  // Ten digits could go up to 9999999999, so this check adds the real limit of 32 bits,
  // 4294967295.
  EXPECT_LE(serial.toULongLong(), 0xFFFFFFFFull);
  // The same file must give the same serial on each call, and the other id a different one.
  EXPECT_EQ(GetSystemVolumeSerialFrom(dir + QStringLiteral("id1")), serial);
  EXPECT_NE(GetSystemVolumeSerialFrom(dir + QStringLiteral("id2")), serial);
  EXPECT_TRUE(GetSystemVolumeSerialFrom(dir + QStringLiteral("missing")).isEmpty());
  const QString system = GetSystemVolumeSerial();
  // Empty is accepted, as a machine may offer nothing to derive the serial from.
  EXPECT_TRUE(system.isEmpty() || QRegularExpression(QStringLiteral("^[0-9]+$")).match(system).hasMatch());
  EXPECT_TRUE(GetWindowsFolder().isEmpty());
}

// The lock count and the remembered window live on between calls and between tests, so each test
// has to end with every lock released.
TEST(WindowLocks, NestedBracketsLockTheFirstWindowOnce) {
  QWidget a, b;
  // A release before any lock changes nothing.
  LockWindowUpdateNested(nullptr);
  EXPECT_TRUE(a.updatesEnabled());

  LockWindowUpdateNested(&a);
  EXPECT_FALSE(a.updatesEnabled());
  LockWindowUpdateNested(&a);
  // The count is now 3 with a remembered as the locked window; b is not disabled and so must not
  // be touched by the releases either.
  LockWindowUpdateNested(&b);  // only counted
  EXPECT_TRUE(b.updatesEnabled());
  LockWindowUpdateNested(nullptr);
  LockWindowUpdateNested(nullptr);
  // Two of three releases are done, the count is 1, and a stays locked.
  EXPECT_FALSE(a.updatesEnabled());
  LockWindowUpdateNested(nullptr);
  EXPECT_TRUE(a.updatesEnabled());
  EXPECT_TRUE(b.updatesEnabled());

  // Extra releases do not count below zero: the next bracket locks and releases normally.
  LockWindowUpdateNested(nullptr);
  LockWindowUpdateNested(nullptr);
  // Had the two extra releases taken the count to -2, this call would bring it to -1 and not be
  // seen as the first lock.
  LockWindowUpdateNested(&b);
  EXPECT_FALSE(b.updatesEnabled());
  LockWindowUpdateNested(nullptr);
  EXPECT_TRUE(b.updatesEnabled());
}

TEST(WindowLocks, AWindowDeletedWhileLockedIsForgotten) {
  auto* doomed = new QWidget;
  LockWindowUpdateNested(doomed);
  // Deleted with the count at 1. The remembered pointer has to be cleared by then, or the release
  // below would call into freed memory.
  delete doomed;
  LockWindowUpdateNested(nullptr);

  QWidget next;
  // The release above must still have brought the count back to 0 although its window was gone;
  // otherwise this lock would be taken for a nested one and have no effect.
  LockWindowUpdateNested(&next);
  EXPECT_FALSE(next.updatesEnabled());
  LockWindowUpdateNested(nullptr);
  EXPECT_TRUE(next.updatesEnabled());
}
