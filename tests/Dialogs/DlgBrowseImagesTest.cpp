// The picture browser on folder fixtures: categories are the set's folders, the caller's picture is
// chosen on opening, a double click or "OK" answers with the picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

#include "Dialogs/DlgBrowseImages/DlgBrowseImages.h"
#include "controls/ImageEnMView.h"
#include "foundation/Consts.h"
#include "support/TestSupport.h"

namespace {

// Builds a small tree of picture sets in a test folder, points the global AppPath at it and checks
// what TFormImageBrowser shows of it. A test sets LoadFromParam, which picks the set, and may set
// SelectImage; FillCatalog then fills the folder names in StaBox, their captions in PuBox and the
// pictures of the current category in TempView. The last test makes no such tree and reads the
// sets under the AppPath already in force.
struct TPictureSets {
  // Initialised before the constructor body replaces AppPath, so it holds the path the destructor
  // has to put back.
  QString Saved = AppPath;
  QString Toning;
  TPictureSets() {
    AppPath = MakeTestDir(QStringLiteral("picture-sets"));
    Toning = AppPath + QStringLiteral("Data/EffTextures/Toning/");
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(qRgb(90, 120, 150));
    // The pictures are identical, only their names differ. Classic gets three so that the middle
    // one, b.png, can be asked for and not be mistaken for the default first picture.
    for (const char* file : {"Classic/a.png", "Classic/b.png", "Classic/c.png", "All/x.png", "All/y.png",
                             "Warm/w.png"}) {
      QDir().mkpath(QFileInfo(Toning + QLatin1String(file)).absolutePath());
      picture.save(Toning + QLatin1String(file));
    }
    // This folder holds a valid picture, so its absence from the list can only come from its
    // two-character name, not from being empty.
    QDir().mkpath(Toning + QStringLiteral("ab"));
    picture.save(Toning + QStringLiteral("ab/z.png"));
    // A stray file beside the categories, a picture that does not decode, links out of the set.
    QFile stray(Toning + QStringLiteral("notes.txt"));
    stray.open(QIODevice::WriteOnly);
    stray.write("x");
    QFile broken(Toning + QStringLiteral("Warm/broken.png"));
    broken.open(QIODevice::WriteOnly);
    broken.write("not a picture");
    const QString outside = MakeTestDir(QStringLiteral("picture-outside"));
    picture.save(outside + QStringLiteral("o.png"));
    // One link stands among the categories and one among the pictures of Warm, so both listings
    // meet a link that leads out of the set.
    QFile::link(outside, Toning + QStringLiteral("Outside"));
    QFile::link(outside + QStringLiteral("o.png"), Toning + QStringLiteral("Warm/o.png"));
    // The set that LoadFromParam 0 opens: one category with one picture, so the answer is known
    // without choosing anything.
    QDir().mkpath(AppPath + QStringLiteral("Data/EffTextures/NewMask/All"));
    picture.save(AppPath + QStringLiteral("Data/EffTextures/NewMask/All/m.png"));
  }
  // Tests declare the fixture before the browser; locals go in reverse order, so the browser is
  // gone before AppPath changes back.
  ~TPictureSets() { AppPath = Saved; }
};

// Keeps the order of the cells, so a comparison with an unsorted list also checks how the browser
// orders its pictures.
QStringList BrowserNames(const TImageEnMView* View) {
  QStringList names;
  for (int32_t i = 0; i < View->ImageCount(); ++i) names << QFileInfo(View->ImageFileName(i)).fileName();
  return names;
}

QStringList BrowserCaptions(const QListWidget* Box) {
  QStringList rows;
  for (int i = 0; i < Box->count(); ++i) rows << Box->item(i)->text();
  return rows;
}

}  // namespace

TEST(DlgBrowseImages, CategoriesAreTheSetsOwnFoldersAndTheCallersPictureIsChosen) {
  TPictureSets sets;
  TFormImageBrowser browser;
  EXPECT_EQ(browser.size(), QSize(665, 433));
  EXPECT_EQ(browser.windowTitle(), QStringLiteral("Каталог изображений"));
  browser.LoadFromParam = 2;
  browser.SelectImage = sets.Toning + QStringLiteral("Classic/b.png");
  browser.FillCatalog();
  // Folders only, none of one or two characters, no link out of the set.
  QStringList folders = browser.StaBox;
  // Only the copy is sorted. StaBox itself must keep its order, because its index is also the row
  // in PuBox.
  folders.sort();
  EXPECT_EQ(folders, QStringList({QStringLiteral("All"), QStringLiteral("Classic"), QStringLiteral("Warm")}));
  // The row is looked up, not written as a number, so the test does not depend on the order in
  // which folders are listed.
  const int32_t classic = static_cast<int32_t>(browser.StaBox.indexOf(QStringLiteral("Classic")));
  EXPECT_EQ(browser.SelectCat, classic);
  EXPECT_EQ(browser.PuBox->currentRow(), classic);
  EXPECT_FALSE(browser.PuBox->isHidden());
  QStringList captions = BrowserCaptions(browser.PuBox);
  captions.sort();
  // Warm has no Russian caption and appears under its folder name; Classic and All are translated.
  EXPECT_EQ(captions, QStringList({QStringLiteral("Warm"), QStringLiteral("Классические"), QStringLiteral("Основные")}));
  EXPECT_EQ(BrowserNames(browser.TempView), QStringList({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")}));
  EXPECT_EQ(browser.SelectedFile(), sets.Toning + QStringLiteral("Classic/b.png"));
  EXPECT_FALSE(browser.TempView->ShowText());

  // Another category: its first picture; the picture that does not decode keeps its cell, the link
  // out of the set does not.
  browser.PuBox->setCurrentRow(static_cast<int>(browser.StaBox.indexOf(QStringLiteral("Warm"))));
  EXPECT_EQ(BrowserNames(browser.TempView), QStringList({QStringLiteral("broken.png"), QStringLiteral("w.png")}));
  // Index 0 is broken.png: a picture that cannot be decoded is still chosen as the first one.
  EXPECT_EQ(browser.TempView->SelectedImage(), 0);
}

TEST(DlgBrowseImages, WithoutAPictureTheFirstCategoryAndPictureAreChosen) {
  TPictureSets sets;
  const struct {
    int32_t Param;
    QString Select;
    bool ListShown;
  } cases[] = {
      {2, QString(), true},
      {2, QStringLiteral("/elsewhere/Nowhere/q.png"), true},
      {0, QString(), false},
  };
  for (const auto& c : cases) {
    TFormImageBrowser browser;
    browser.LoadFromParam = c.Param;
    browser.SelectImage = c.Select;
    browser.FillCatalog();
    EXPECT_EQ(browser.PuBox->currentRow(), 0) << c.Param;
    EXPECT_EQ(browser.SelectCat, 0);
    // The browser is never shown here, so isVisible() would be false for the list in every case;
    // isHidden() tells whether the list itself was hidden.
    EXPECT_EQ(!browser.PuBox->isHidden(), c.ListShown);
    // Stops the test on an empty view, since the name of picture 0 is asked for below.
    ASSERT_GT(browser.TempView->ImageCount(), 0);
    EXPECT_EQ(browser.TempView->SelectedImage(), 0);
    EXPECT_EQ(browser.SelectedFile(), browser.TempView->ImageFileName(0));
  }
  // A missing set: nothing to choose.
  AppPath = MakeTestDir(QStringLiteral("picture-none"));
  // The fixture still holds the path from before the test, so this second change of AppPath is
  // undone as well.
  TFormImageBrowser empty;
  empty.LoadFromParam = 1;
  empty.FillCatalog();
  EXPECT_EQ(empty.PuBox->count(), 0);
  EXPECT_EQ(empty.TempView->ImageCount(), 0);
  EXPECT_TRUE(empty.SelectedFile().isEmpty());
}

TEST(DlgBrowseImages, DoubleClickAndOkAnswerOneCancelTwo) {
  TPictureSets sets;
  for (const char* button : {"dblclick", "BtnOk", "BtnCancel"}) {
    TFormImageBrowser browser;
    browser.LoadFromParam = 0;
    browser.FillCatalog();
    browser.show();
    if (QLatin1String(button) == QLatin1String("dblclick"))
      browser.TempView->OnDblClick(nullptr);
    else
      browser.findChild<QPushButton*>(QLatin1String(button))->click();
    // Cancel answers 2, not Qt's usual QDialog::Rejected, which is 0, so a caller cannot tell a
    // cancel by testing for zero.
    EXPECT_EQ(browser.result(), QLatin1String(button) == QLatin1String("BtnCancel") ? 2 : 1) << button;
    // The picture stays readable after Cancel too; the result alone tells a caller whether to use
    // it.
    EXPECT_EQ(browser.SelectedFile(), AppPath + QStringLiteral("Data/EffTextures/NewMask/All/m.png"));
  }
}

TEST(DlgBrowseImages, ThumbnailBorderSpreadsTheSpareWidth) {
  TPictureSets sets;
  TFormImageBrowser browser;
  browser.LoadFromParam = 2;
  browser.FillCatalog();
  browser.show();
  // The room left for 150-pixel thumbnails once the scroll bar and 4 pixels are taken off. With w
  // = 640 there are 4 columns, and the spare 40 pixels spread over 5 gaps give a border of 8.
  const int32_t w = browser.TempView->width() - browser.style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 4;
  ASSERT_GE(w / 150, 1);
  EXPECT_EQ(browser.TempView->HorizBorder(), (w % 150) / (w / 150 + 1));
  browser.TempView->setFixedWidth(100);
  // Only the child's width was changed, so the form's resize handler is called by hand. No whole
  // thumbnail fits in 100 pixels; the grid must still keep one column, with no border.
  browser.FormResize();
  EXPECT_EQ(browser.TempView->HorizBorder(), 0);
  EXPECT_EQ(browser.TempView->GridWidth(), 1);
}

// On the shipped picture sets: each shows every category folder with all of its pictures, "All" and
// "Classic" under their Russian captions where the set has them.
TEST(DlgBrowseImages, ShippedSetsShowEveryCategoryWithItsPictures) {
  for (int32_t param : {0, 1, 2}) {
    SCOPED_TRACE(param);
    TFormImageBrowser browser;
    browser.LoadFromParam = param;
    browser.FillCatalog();
    const QString set = TFormImageBrowser::PathByParam(param);
    const QStringList folders = QDir(set).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(folders.isEmpty()) << set.toStdString();
    QStringList shown = browser.StaBox;
    shown.sort();
    QStringList want = folders;
    want.sort();
    // Holds only while no shipped folder has a name of one or two characters, since the browser
    // leaves those out.
    EXPECT_EQ(shown, want);
    const QStringList captions = BrowserCaptions(browser.PuBox);
    if (folders.contains(QStringLiteral("All"))) {
      EXPECT_TRUE(captions.contains(QStringLiteral("Основные")));
    }
    if (folders.contains(QStringLiteral("Classic"))) {
      EXPECT_TRUE(captions.contains(QStringLiteral("Классические")));
    }
    for (int row = 0; row < browser.PuBox->count(); ++row) {
      // Row 0 is already current after FillCatalog, so its pictures are the ones loaded there; the
      // later rows load theirs on this change.
      browser.PuBox->setCurrentRow(row);
      const QString folder = set + browser.StaBox[row];
      QStringList files = QDir(folder).entryList(QDir::Files);
      QStringList names = BrowserNames(browser.TempView);
      files.sort();
      names.sort();
      // Every file in the folder counts, so one that the browser does not list fails the test.
      EXPECT_EQ(names, files) << folder.toStdString();
      EXPECT_GE(names.size(), 3) << folder.toStdString();
    }
  }
}
