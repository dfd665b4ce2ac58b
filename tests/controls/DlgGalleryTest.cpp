/*
 * Runs the gallery dialog against a throwaway program folder filled with small pictures.
 * TGalleryProgramFolder redirects the global AppPath, so it has to exist before the form lists its
 * pictures, and it outlives the form because it is declared first. A showing goes through
 * WithModal: one callable opens the dialog, the other inspects and closes it while it is open. The
 * choice travels both ways in GalleryFile, which preselects an entry before the showing and holds
 * the picked path after it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QtTest/QTest>

#include "controls/ControlTestSupport.h"
#include "controls/DlgGallery.h"
#include "controls/ImageEnMView.h"
#include "foundation/Consts.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"

namespace {

// Points AppPath at a fresh program folder for the lifetime of the object.
class TGalleryProgramFolder {
public:
  // FOld is initialised before the constructor body overwrites AppPath, so the destructor can put
  // the earlier value back for the tests that follow.
  TGalleryProgramFolder() : FOld(AppPath) { AppPath = MakeTestDir(QStringLiteral("gallery")); }
  ~TGalleryProgramFolder() { AppPath = FOld; }
  // Relative is appended to AppPath without a separator, so AppPath has to end with one. The
  // content is PNG whatever the extension says. A failed assertion returns from this method only,
  // not from the calling test.
  void AddPicture(const QString& Relative) {
    ASSERT_TRUE(WriteTestFile(AppPath + Relative, EncodedPicture(SolidImage(8, 8, 0xFF336699), "png")));
  }

private:
  QString FOld;
};

// Collects the names in the browser's own order, so a position in the result is also the image
// index that SelectedImage reports.
QStringList GalleryNames(const TFormGallery& Form) {
  QStringList names;
  for (int i = 0; i < Form.BrowserGallery->ImageCount(); ++i)
    names.append(QFileInfo(Form.BrowserGallery->ImageFileName(i)).fileName());
  return names;
}

}  // namespace

TEST(FormGallery, SortsMasksNaturallyAndPreselectsByFileName) {
  TGalleryProgramFolder folder;
  // Plain character order would give a1, a10, a2; natural order compares the digits as numbers and
  // gives a1, a2, a10.
  for (const char* name : {"a10.png", "a2.png", "a1.png", "notes.txt"})
    folder.AddPicture(QStringLiteral("Resources/Masks/") + QString::fromUtf8(name));
  // Thirty more entries make the list taller than the viewport, so showing the last one, z29,
  // requires scrolling.
  for (int i = 0; i < 30; ++i) folder.AddPicture(QStringLiteral("Resources/Masks/z%1.png").arg(i));
  THostWindow host;
  TFormGallery form(host());
  form.SetMode(gmMasks);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Выбор маски"));
  EXPECT_EQ(form.BrowserGallery->ThumbnailsBorderColor(), form.BrowserGallery->Background());
  EXPECT_EQ(form.BrowserGallery->SoftShadowIntensity(), 0);
  // Neither the folder nor the letter case fits the real file, so only a comparison of bare names
  // that ignores case can find z29.png.
  form.GalleryFile = QStringLiteral("/elsewhere/Z29.PNG");
  const int result = WithModal<TFormGallery, int>([&] { return int(form.ShowModal()); },
                                                  [&](TFormGallery* f) {
                                                    const QStringList names = GalleryNames(*f);
                                                    EXPECT_EQ(names.mid(0, 3), (QStringList{QStringLiteral("a1.png"),
                                                                                            QStringLiteral("a2.png"),
                                                                                            QStringLiteral("a10.png")}));
                                                    const int sel = f->BrowserGallery->SelectedImage();
                                                    // value() yields an empty string for an index of -1,
                                                    // so a missing preselection fails the comparison
                                                    // instead of reading outside the list.
                                                    EXPECT_EQ(names.value(sel), QStringLiteral("z29.png"));
                                                    // Scrolled so that the entry shows.
                                                    EXPECT_GT(f->BrowserGallery->ViewY(), 0);
                                                    // ImageY is compared with viewport coordinates: both
                                                    // the top and the bottom edge of the thumbnail must
                                                    // lie inside the visible height.
                                                    const int y = f->BrowserGallery->ImageY(sel);
                                                    EXPECT_GE(y, 0);
                                                    EXPECT_LE(y + f->BrowserGallery->ThumbHeight(),
                                                              f->BrowserGallery->viewport()->height());
                                                    f->ButtonOK->click();
                                                  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(QFileInfo(form.GalleryFile).fileName(), QStringLiteral("z29.png"));
  // The result is the path of the listed file, so the /elsewhere folder given before the showing
  // is gone.
  EXPECT_TRUE(form.GalleryFile.startsWith(AppPath));

  // Back to textures: the caption returns, the masks' colours stay.
  const TColor border = form.BrowserGallery->ThumbnailsBorderColor();
  form.SetMode(gmTextures);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Выбор изображения"));
  EXPECT_EQ(form.GalleryFolderName, QStringLiteral("Data\\Textures"));
  EXPECT_EQ(form.BrowserGallery->ThumbnailsBorderColor(), border);
}

// Covers the two other ways out of the dialog: OK with nothing selected, which empties
// GalleryFile, and a double click on a thumbnail, which accepts it like OK. SetMode is not called
// here, so the form lists Data/Textures by default.
TEST(FormGallery, OkWithoutSelectionAndDoubleClick) {
  TGalleryProgramFolder folder;
  folder.AddPicture(QStringLiteral("Data/Textures/wood.png"));
  folder.AddPicture(QStringLiteral("Data/Textures/Stone.png"));
  THostWindow host;
  TFormGallery form(host());
  form.GalleryFile = QStringLiteral("missing.png");
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((WithModal<TFormGallery, int>([&] { return int(form.ShowModal()); },
                                          [](TFormGallery* f) {
                                            EXPECT_EQ(GalleryNames(*f), (QStringList{QStringLiteral("Stone.png"),
                                                                                     QStringLiteral("wood.png")}));
                                            // No entry is named missing.png, so nothing is
                                            // selected, not even the first picture.
                                            EXPECT_EQ(f->BrowserGallery->SelectedImage(), -1);
                                            f->ButtonOK->click();
                                          })),
            mrOk);
  EXPECT_EQ(form.GalleryFile, QString());

  // The same form is shown again; the preselection is worked out anew for this showing.
  form.GalleryFile = QStringLiteral("WOOD.png");
  EXPECT_EQ((WithModal<TFormGallery, int>([&] { return int(form.ShowModal()); },
                                          [](TFormGallery* f) {
                                            // Stone.png is 0 and wood.png is 1, so the differently
                                            // cased name selects the second entry.
                                            ASSERT_EQ(f->BrowserGallery->SelectedImage(), 1);
                                            // Ten pixels inside the thumbnail's corner, in
                                            // viewport coordinates, because the click is sent to
                                            // the viewport and not to the browser widget.
                                            const QPoint p(f->BrowserGallery->ImageX(1) + 10,
                                                           f->BrowserGallery->ImageY(1) + 10);
                                            QTest::mouseDClick(f->BrowserGallery->viewport(), Qt::LeftButton,
                                                               Qt::NoModifier, p);
                                          })),
            mrOk);
  EXPECT_EQ(QFileInfo(form.GalleryFile).fileName(), QStringLiteral("wood.png"));
}

// Checks how FitBrowser shares out the width that whole columns leave over. It is called directly
// after each resize, so the checks do not depend on when a resize event arrives.
TEST(FormGallery, FitsItsColumnsAfterAResize) {
  THostWindow host;
  TFormGallery form(host());
  form.show();
  // With the scroll bar's extent taken off, 460 pixels remain: four columns of 100 and a rest of
  // 60. Four columns have five gaps around them, so each border is 60 / 5 = 12.
  form.BrowserGallery->resize(100 * 4 + 60 + form.style()->pixelMetric(QStyle::PM_ScrollBarExtent), 200);
  form.FitBrowser();
  EXPECT_EQ(form.BrowserGallery->HorizBorder(), 60 / 5);
  EXPECT_EQ(form.BrowserGallery->GridWidth(), -1);
  // At 60 pixels not even one column of 100 fits; the border drops to 0 and the grid is set to a
  // single column, instead of the -1 seen above.
  form.BrowserGallery->resize(60, 200);
  form.FitBrowser();
  EXPECT_EQ(form.BrowserGallery->HorizBorder(), 0);
  EXPECT_EQ(form.BrowserGallery->GridWidth(), 1);
}
