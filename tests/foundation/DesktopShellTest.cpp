// Folder tests, opening with the desktop and the folder dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QUrl>

#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "support/DesktopSupport.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"

namespace {

// FCatcher takes the URLs of these three schemes, so a test reads in Urls what the desktop would
// have been asked to open. The fixture is built anew per test, so the list starts without entries
// from an earlier one.
class DesktopOpen : public ::testing::Test {
protected:
  TUrlCatcher FCatcher{{QStringLiteral("file"), QStringLiteral("https"), QStringLiteral("mailto")}};
};

}  // namespace

TEST(FolderTests, EmptinessFilesAndMasks) {
  const QString root = MakeTestDir(QStringLiteral("tests"));
  // The upper-case extension is meant to match "*.mp3" below, so the mask must ignore case. The
  // folder "files" is not made here beforehand, so writing the file has to create it.
  ASSERT_TRUE(WriteTestFile(root + QStringLiteral("files/a.MP3"), "1"));
  // A folder carrying a file's name: it makes its parent non-empty, yet must not count as a file
  // for FolderHasFiles.
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("folders/x.mp3")));
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("empty")));

  EXPECT_FALSE(IsFolderEmpty(root + QStringLiteral("files")));
  EXPECT_FALSE(IsFolderEmpty(root + QStringLiteral("folders")));
  EXPECT_TRUE(IsFolderEmpty(root + QStringLiteral("empty")));
  // A missing folder counts as empty, so a true result does not prove that the folder exists.
  EXPECT_TRUE(IsFolderEmpty(root + QStringLiteral("missing")));

  EXPECT_TRUE(FolderHasFiles(root + QStringLiteral("files"), QStringLiteral("*.mp3")));
  EXPECT_FALSE(FolderHasFiles(root + QStringLiteral("folders"), QStringLiteral("*.mp3")));  // only a folder
  EXPECT_FALSE(FolderHasFiles(root + QStringLiteral("files"), QStringLiteral("*.wav")));
  EXPECT_FALSE(FolderHasFiles(root + QStringLiteral("missing"), QStringLiteral("*.*")));

  EXPECT_FALSE(MaskMatchesAnyFile(QString()));
  EXPECT_TRUE(MaskMatchesAnyFile(root + QStringLiteral("files/*.mp3")));
  // Unlike FolderHasFiles, this one accepts folders: here the folder itself is the match, and in
  // the next line the folder x.mp3 inside it.
  EXPECT_TRUE(MaskMatchesAnyFile(root + QStringLiteral("folders")));
  EXPECT_TRUE(MaskMatchesAnyFile(root + QStringLiteral("folders/*")));
  // The entries "." and ".." must not satisfy "*.*" in an empty folder. A path ending in a slash,
  // as in the next line, has no name part left to match and gives false although the folder holds
  // a.MP3.
  EXPECT_FALSE(MaskMatchesAnyFile(root + QStringLiteral("empty/*.*")));
  EXPECT_FALSE(MaskMatchesAnyFile(root + QStringLiteral("files/")));
}

TEST_F(DesktopOpen, FilesArriveAsFileUrlsUnchanged) {
  const QString dir = MakeTestDir(QStringLiteral("open"));
  EXPECT_EQ(ShellOpenFile(QString()), 0);
  EXPECT_TRUE(FCatcher.Urls.isEmpty());

  // Names that a shell or an option parser would alter: a leading dash, both kinds of quotes, $(),
  // doubled blanks, & and a semicolon. Comparing toLocalFile() with the path shows that nothing
  // was quoted, split or expanded on the way.
  for (const QString& name : {QStringLiteral("clip.mp4"), QStringLiteral("-rf \"quoted\" 'name' $(x).txt"),
                              QStringLiteral("with  blanks & ; semicolons.txt")}) {
    const QString path = dir + name;
    ASSERT_TRUE(WriteTestFile(path, "x"));
    // Cleared in each round, so the size of 3 below counts the three calls for this name alone.
    FCatcher.Urls.clear();
    EXPECT_EQ(ShellOpen(path), 33);
    EXPECT_EQ(ShellOpenFile(path), 33);
    EXPECT_EQ(ShellOpenQuoted(path), 33);
    ASSERT_EQ(FCatcher.Urls.size(), 3) << name.toStdString();
    for (const QUrl& url : FCatcher.Urls) {
      EXPECT_EQ(url.scheme(), QStringLiteral("file"));
      EXPECT_EQ(url.toLocalFile(), path);
    }
  }

  // A relative name starting with "-" is a file of the current folder, not an option.
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir));
  FCatcher.Urls.clear();
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("-help"), "x"));
  EXPECT_EQ(ShellOpen(QStringLiteral("-help")), 33);
  // The current folder belongs to the whole process, so it is put back for the tests that follow.
  QDir::setCurrent(saved);
  ASSERT_EQ(FCatcher.Urls.size(), 1);
  EXPECT_EQ(FCatcher.Urls[0].toLocalFile(), dir + QStringLiteral("-help"));

  FCatcher.Urls.clear();
  EXPECT_EQ(ShellOpen(dir + QStringLiteral("missing.mp4")), 2);
  EXPECT_EQ(ShellOpenFile(QStringLiteral("relative-missing")), 2);
  EXPECT_TRUE(FCatcher.Urls.isEmpty());
}

TEST_F(DesktopOpen, AddressesKeepTheirScheme) {
  const QString address = QStringLiteral("https://example.org/path/page.php?a=1&b=%22x%22#top");
  EXPECT_EQ(OpenURL(address), 33);
  EXPECT_EQ(ShellOpen(QStringLiteral("mailto:someone@example.org")), 33);
  ASSERT_EQ(FCatcher.Urls.size(), 2);
  EXPECT_EQ(FCatcher.Urls[0], QUrl(address));
  EXPECT_EQ(FCatcher.Urls[0].scheme(), QStringLiteral("https"));
  EXPECT_EQ(FCatcher.Urls[1].scheme(), QStringLiteral("mailto"));
  // An address that is no URL opens nothing.
  EXPECT_EQ(OpenURL(QStringLiteral("https://[::1")), 31);
  // Still the two addresses from above: the bracket of the IPv6 host is never closed, so QUrl
  // finds the text invalid and nothing is handed on.
  EXPECT_EQ(FCatcher.Urls.size(), 2);
}

namespace {

class FolderDialogs : public ::testing::Test {
protected:
  void SetUp() override {
    // With native dialogs off, Qt shows its own QFileDialog widget, which the tests can find,
    // inspect and close from code.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    FRoot = MakeTestDir(QStringLiteral("dialog"));
    ASSERT_TRUE(QDir().mkpath(FRoot + QStringLiteral("chosen")));  // empty, and selectable
  }
  // The show callback makes the blocking call and supplies the result; act receives the open
  // dialog and has to accept or reject it, or the call would not return.
  static QString Run(const std::function<QString()>& show, const std::function<void(QFileDialog*)>& act) {
    return WithModal<QFileDialog, QString>(show, act);
  }
  QString FRoot;
};

}  // namespace

TEST_F(FolderDialogs, ChosenFolderComesBackWithASlash) {
  const QString chosen = FRoot + QStringLiteral("chosen");
  const QString result = Run([] { return SelectFolder(QStringLiteral("Папка для экспорта"), true); },
                             [&](QFileDialog* dialog) {
                               EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Папка для экспорта"));
                               EXPECT_TRUE(dialog->isModal());
                               EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
                               EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
                               EXPECT_FALSE(dialog->testOption(QFileDialog::ReadOnly));
                               dialog->setDirectory(chosen);
                               // QFileDialog declares accept() protected, while it is public in
                               // QDialog. The cast makes the call possible, and as accept() is
                               // virtual the file dialog's own version still runs.
                               static_cast<QDialog*>(dialog)->accept();  // as the Choose button does
                             });
  EXPECT_EQ(result, chosen + QLatin1Char('/'));
}

TEST_F(FolderDialogs, TheRootIsASlash) {
  const QString result = Run([] { return SelectFolder(QStringLiteral("Root"), false); },
                             [](QFileDialog* dialog) {
                               EXPECT_TRUE(dialog->testOption(QFileDialog::ReadOnly));  // no new folders
                               dialog->setDirectory(QStringLiteral("/"));
                               static_cast<QDialog*>(dialog)->accept();  // as the Choose button does
                             });
  // The root already ends in a slash, so none is added: "/" and not "//". Code that appends a file
  // name can thus rely on one separator.
  EXPECT_EQ(result, QStringLiteral("/"));
}

TEST_F(FolderDialogs, CancelGivesNothing) {
  // An empty result stands for cancelling. QString compares a null and an empty string as equal,
  // so callers should test isEmpty().
  EXPECT_EQ(Run([] { return SelectFolder(QStringLiteral("Cancel"), true); }, [](QFileDialog* d) { d->reject(); }),
            QString());
  EXPECT_EQ(Run([&] { return BrowseForFolder(sdNewUI, FRoot); }, [](QFileDialog* d) { d->reject(); }), QString());
}

TEST_F(FolderDialogs, BrowseStartsInTheInitialFolder) {
  const QString start = FRoot + QStringLiteral("chosen");
  const QString result = Run([&] { return BrowseForFolder(sdNewUI | sdShowFiles, start); },
                             [&](QFileDialog* dialog) {
                               EXPECT_EQ(dialog->windowTitle(), TxtWizardChooseFolder);
                               // absolutePath() has no slash at the end, which is why start is
                               // compared as it is and FRoot further down needs chopped(1).
                               EXPECT_EQ(dialog->directory().absolutePath(), start);
                               EXPECT_FALSE(dialog->testOption(QFileDialog::ShowDirsOnly));
                               static_cast<QDialog*>(dialog)->accept();  // as the Choose button does
                             });
  EXPECT_EQ(result, start + QLatin1Char('/'));

  // A folder that does not exist is cleared; the dialog starts in the root given.
  QString folder = FRoot + QStringLiteral("missing");
  // SelectDirectoryEx reports the choice as a bool and changes folder through its argument, so the
  // variable must outlive the modal call.
  const bool chosen = WithModal<QFileDialog, bool>(
      [&] { return SelectDirectoryEx(QStringLiteral("Ex"), FRoot, folder, sdNewUI, nullptr); },
      [&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->directory().absolutePath(), FRoot.chopped(1));
        dialog->reject();
      });
  EXPECT_FALSE(chosen);
  EXPECT_TRUE(folder.isEmpty());
}
