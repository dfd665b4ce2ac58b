// The pictures page in the real window: the catalogue written at test time into a program folder of
// its own (categories, packs, icons, names, "new" markers and extra lists), the browser's tiles made
// on the loader threads, the "new" badge, and the animated demo over a hovered GIF.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QClipboard>
#include <QTest>
#include <algorithm>
#include <set>

#include "program/window/Main.h"
#include "controls/DragWindow.h"
#include "platform/widgets/ImageWidgets.h"
#include "engine/content/ActionsCheckNew.h"
#include "controls/ImageEnMView.h"
#include "controls/ImageButton.h"
#include "controls/ImageScrollBar.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/DateTimeUtils.h"
#include "platform/base/Folders.h"
#include "platform/base/IniFile.h"
#include "platform/base/Registry.h"
#include "platform/raster/GifImage.h"
#include "platform/widgets/ExtCtrls.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "support/MainWindowSupport.h"
#include "support/ModalSupport.h"
#include "support/PointerSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "program/MainPictureFiles.h"
#include "support/Watchdog.h"

namespace {

void WriteNames(const QString& File, const std::vector<TIniKey>& Keys) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(File).path()));
  WriteIniFile(File, {TIniSection{QStringLiteral("russian"), Keys}});
}

// The content box of a tile: the pixels that differ from the tile's background.
QRect ContentOf(const QImage& Tile, const QColor& Background) {
  const QImage t = Tile.convertToFormat(QImage::Format_ARGB32);
  QRect box;
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x)
      if (t.pixel(x, y) != Background.rgba()) box |= QRect(x, y, 1, 1);
  return box;
}

class MainPictures : public ::testing::Test {
protected:
  void SetUp() override {
    ProgramClosing = false;
    Root = MakeTestDir(QStringLiteral("mainpictures"));
    W = ShownMainWindow();
    SavedAppPath = AppPath;
  }
  void TearDown() override {
    AppPath = SavedAppPath;
    W.reset();
    ProgramClosing = false;
  }
  QString C() const { return Root + QStringLiteral("Data/Pictures/"); }
  // Points the window at the test's program folder and loads its catalogue.
  void Load() {
    AppPath = Root;
    W->LoadPicturesCatalogue();
  }
  void OpenPage() {
    W->SetActivePageIndex(2);
    W->PageControlChange();
    ASSERT_TRUE(W->BrowserPictures->isVisible());
  }
  void Choose(int32_t Row) {
    W->ListCtgPictures->setCurrentRow(Row);
    W->ListCtgPicturesClick();
  }
  QStringList Keys() const {
    QStringList keys;
    for (int i = 0; i < W->ListCtgPictures->count(); ++i) keys << W->PicturesCategoryKey(i);
    return keys;
  }
  QStringList Items() const {
    QStringList items;
    for (int i = 1; i < W->BrowserPictures->ImageCount(); ++i)
      items << W->BrowserPictures->ImageBottomText(i).mid(C().size());
    return items;
  }
  // Waits until the loaders answered for every item of the browser in view.
  void WaitTiles() {
    TImageEnMView& B = *W->BrowserPictures;
    ASSERT_TRUE(WaitFor([&] {
      if (!B.RequestedIds().empty()) return false;
      for (int i = 0; i < B.ImageCount(); ++i)
        if (B.ImageY(i) < B.viewport()->height() && !B.HasThumbnail(i) && !Answered.count(B.ImageId(i))) return false;
      return true;
    }));
  }
  void TrackAnswers() {
    W->BrowserPictures->OnThumbnailReady = [this](TObject*, int32_t I) {
      Answered.insert(W->BrowserPictures->ImageId(I));
    };
  }

  QString Root, SavedAppPath;
  std::unique_ptr<TMainForm> W;
  std::set<uint64_t> Answered;
};

// Categories, packs and icons: the catalogue's keys in order, each pack before the last category in
// listing order, pack folders named as they are listed (upper case included), icons paired by
// position and fitted when larger than 21 pixels, empty names under their key, unsafe keys skipped.
TEST_F(MainPictures, CategoriesPacksAndIcons) {
  TWatchdog Dog;
  WriteNames(C() + QStringLiteral("PicturesCtgNames.dat"),
             {{QStringLiteral("a"), QStringLiteral("Первая")}, {QStringLiteral("b"), QString()},
              {QStringLiteral(".."), QStringLiteral("вверх")}, {QStringLiteral("all"), QStringLiteral("Все")}});
  SavePng(C() + QStringLiteral("01.png"), Filled(10, 10, 0xFFFF0000u));
  SavePng(C() + QStringLiteral("02.png"), Filled(63, 21, 0xFF00FF00u));
  SavePng(C() + QStringLiteral("03.png"), Filled(30, 30, 0xFF0000FFu));
  WriteNames(C() + QStringLiteral("ADDITIONS/Info/PicturesCtgNames.dat"), {{QStringLiteral("ADDITIONS"), QStringLiteral("Дополнения")}});
  SavePng(C() + QStringLiteral("ADDITIONS/Info/p.png"), Filled(12, 12, 0xFFFFFF00u));
  SavePng(C() + QStringLiteral("ADDITIONS/sun.png"), Filled(20, 20, 0xFFFFFF00u));
  WriteNames(C() + QStringLiteral("zeta/Info/PicturesCtgNames.dat"),
             {{QStringLiteral("z2"), QStringLiteral("Зет два")}, {QStringLiteral("z1"), QStringLiteral("Зет один")}});
  Load();
  EXPECT_EQ(Keys(), (QStringList{"a", "b", "ADDITIONS", "z2", "z1", "all"}));
  EXPECT_EQ(W->GetPicturesCategoryName(QStringLiteral("a")), QStringLiteral("Первая"));
  EXPECT_EQ(W->GetPicturesCategoryName(QStringLiteral("b")), QStringLiteral("b"));
  EXPECT_EQ(W->GetPicturesCategoryName(QStringLiteral("ADDITIONS")), QStringLiteral("Дополнения"));
  ASSERT_EQ(W->Bitmap32ListCtgPictures.size(), 4u);
  EXPECT_EQ(W->Bitmap32ListCtgPictures[0].size(), QSize(10, 10));
  EXPECT_EQ(W->Bitmap32ListCtgPictures[1].size(), QSize(21, 7));
  EXPECT_EQ(W->Bitmap32ListCtgPictures[2].size(), QSize(12, 12)) << "the pack's icon before the catalogue's last";
  EXPECT_EQ(W->Bitmap32ListCtgPictures[3].size(), QSize(21, 21));
  // Row 0 shows at start; the pack's own folder fills its category.
  EXPECT_EQ(W->ListCtgPictures->currentRow(), 0);
  Choose(2);
  EXPECT_EQ(Items(), QStringList{"ADDITIONS/sun.png"});
}

// Filling: the add-your-own tile first, then the category's pictures; ".spng" previews stand in for
// their GIFs and are never items; GIFs without frames and files no reader takes stay out; "all" in
// any case lists every folder; the shown category is not filled again.
TEST_F(MainPictures, BrowserFillsCategoriesAndAll) {
  TWatchdog Dog;
  WriteNames(C() + QStringLiteral("PicturesCtgNames.dat"),
             {{QStringLiteral("one"), QStringLiteral("Один")}, {QStringLiteral("two"), QStringLiteral("Два")},
              {QStringLiteral("ALL"), QStringLiteral("Все")}});
  SavePng(C() + QStringLiteral("one/b.png"), Filled(20, 20, 0xFF00FF00u));
  SavePng(C() + QStringLiteral("one/a.png"), Filled(20, 20, 0xFFFF0000u));
  ASSERT_TRUE(WriteTestFile(C() + QStringLiteral("one/c.gif"),
                            EncodedGif(4, 4, {0xFF0000FFu}, {{std::vector<uint8_t>(16, 0), 5, -1, 0}, {std::vector<uint8_t>(16, 0), 5, -1, 0}})));
  SavePng(C() + QStringLiteral("one/c.spng"), Filled(40, 40, 0xFFFFFF00u));
  ASSERT_TRUE(WriteTestFile(C() + QStringLiteral("one/d.gif"), EncodedGif(4, 4, {0xFF0000FFu}, {})));
  ASSERT_TRUE(WriteTestFile(C() + QStringLiteral("one/e.png"), QByteArray("not a picture at all")));
  ASSERT_TRUE(WriteTestFile(C() + QStringLiteral("one/f.txt"), QByteArray("text")));
  SavePng(C() + QStringLiteral("two/z.png"), Filled(20, 20, 0xFF00FF00u));
  Load();
  OpenPage();
  EXPECT_EQ(W->BrowserPictures->ImageBottomText(0), QString());
  EXPECT_EQ(Items(), (QStringList{"one/a.png", "one/b.png", "one/c.gif"}));
  EXPECT_EQ(W->FListCtgPicturesTag, 1);
  // The same category again: no refill.
  SavePng(C() + QStringLiteral("one/aa.png"), Filled(20, 20, 0xFFFF0000u));
  Choose(0);
  EXPECT_EQ(Items().size(), 3);
  Choose(2);
  EXPECT_EQ(Items(), (QStringList{"one/a.png", "one/aa.png", "one/b.png", "one/c.gif", "two/z.png"}));
  EXPECT_EQ(W->FListCtgPicturesTag, 3);
  // The GIF's tile is its preview.
  TrackAnswers();
  WaitTiles();
  const QImage tile = W->BrowserPictures->Thumbnail(4).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(tile.isNull());
  EXPECT_EQ(tile.pixel(40, 40), 0xFFFFFF00u);
}

// Tiles: fitted into 66 x 66 (small pictures enlarged), centred on the 80 x 80 tile; transparent parts
// and a GIF's transparent colour show the tile's background; a file that fails after the fill keeps an
// empty tile and the pictures after it still show.
TEST_F(MainPictures, TilesFitCentreAndSurviveABrokenPicture) {
  TWatchdog Dog;
  const QColor bg = TMainForm::PicturesTileBackground;
  struct TCase {
    QSize Source;
    QRect Content;
  };
  for (const TCase& c : {TCase{{200, 100}, {7, 23, 66, 33}}, TCase{{10, 10}, {7, 7, 66, 66}}, TCase{{100, 200}, {23, 7, 33, 66}}}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.Source.width()).arg(c.Source.height()).toStdString());
    const QString file = Root + QStringLiteral("tile.png");
    SavePng(file, Filled(c.Source.width(), c.Source.height(), 0xFFFF0000u));
    const QImage tile = TMainForm::MakePictureTile(file, bg);
    ASSERT_EQ(tile.size(), QSize(80, 80));
    EXPECT_EQ(ContentOf(tile, bg), c.Content);
  }
  // See-through parts show the background.
  QImage half = Filled(66, 66, 0x00000000u);
  for (int y = 0; y < 33; ++y)
    for (int x = 0; x < 66; ++x) half.setPixel(x, y, 0xFFFF0000u);
  SavePng(Root + QStringLiteral("half.png"), half);
  EXPECT_EQ(ContentOf(TMainForm::MakePictureTile(Root + QStringLiteral("half.png"), bg), bg), QRect(7, 7, 66, 33));
  std::vector<uint8_t> keyed(16, 1);
  for (int i = 8; i < 16; ++i) keyed[static_cast<size_t>(i)] = 0;
  ASSERT_TRUE(WriteTestFile(Root + QStringLiteral("keyed.gif"),
                            EncodedGif(4, 4, {0xFF102030u, 0xFF00FF00u}, {{keyed, 5, 0, 0}})));
  const QImage keyedTile = TMainForm::MakePictureTile(Root + QStringLiteral("keyed.gif"), bg).convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(keyedTile.pixel(40, 15), 0xFF00FF00u);
  EXPECT_EQ(keyedTile.pixel(40, 65), bg.rgba()) << "the transparent colour shows the background";

  // A PNG whose header reads but whose data is cut: listed, its tile empty; the next one shows.
  WriteNames(C() + QStringLiteral("PicturesCtgNames.dat"), {{QStringLiteral("k"), QStringLiteral("К")}});
  SavePng(C() + QStringLiteral("k/1.png"), Filled(30, 30, 0xFFFF0000u));
  QByteArray cut;
  {
    QImage noisy(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) noisy.setPixel(x, y, qRgba(x * 4, y * 4, (x * y) & 255, 255));
    cut = EncodedPicture(noisy, "png");
  }
  ASSERT_TRUE(WriteTestFile(C() + QStringLiteral("k/2.png"), cut.left(cut.size() / 2)));
  SavePng(C() + QStringLiteral("k/3.png"), Filled(30, 30, 0xFF00FF00u));
  Load();
  OpenPage();
  TrackAnswers();
  Choose(0);
  ASSERT_EQ(Items(), (QStringList{"k/1.png", "k/2.png", "k/3.png"}));
  WaitTiles();
  EXPECT_TRUE(W->BrowserPictures->HasThumbnail(1));
  EXPECT_FALSE(W->BrowserPictures->HasThumbnail(2));
  EXPECT_TRUE(W->BrowserPictures->HasThumbnail(3));
  EXPECT_TRUE(W->BrowserPictures->HasThumbnail(0)) << "the add-your-own tile";
}

// "New": the badge on a marked picture only (the marker's "\" matching the path's "/"), the category
// row's marker, and extra lists stamped once, the registry window widened only for a recent list.
TEST_F(MainPictures, NewBadgesAndExtraLists) {
  TWatchdog Dog;
  WriteNames(C() + QStringLiteral("PicturesCtgNames.dat"), {{QStringLiteral("Fun"), QStringLiteral("Весёлые")}});
  SavePng(C() + QStringLiteral("Fun/Old.png"), Filled(20, 20, 0xFF00FF00u));
  SavePng(C() + QStringLiteral("Fun/Fresh.png"), Filled(20, 20, 0xFF00FF00u));
  WriteIniFile(C() + QStringLiteral("NewPictures.dat"),
               {TIniSection{ProjectVersion, {{QStringLiteral("Name1"), QStringLiteral("fun\\fresh.png")}}}});
  WriteIniFile(C() + QStringLiteral("NewPicturesCtg.dat"),
               {TIniSection{ProjectVersion, {{QStringLiteral("Name1"), QStringLiteral("fun")}}}});
  // Extra lists in the user's folder: a recent unstamped one, an old one, a stamped one, a text file.
  const QString extra = GetUserAppDataDir() + QStringLiteral("NewPictures/");
  QDir(extra).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(extra));
  struct TList {
    const char* Name;
    QByteArray Text;
    int Age;
  };
  const TList lists[] = {{"recent.dat", "Name1=fun\\old.png\n", 5}, {"old.ctg", "Name1=other\n", 25},
                         {"stamped.dat", "[21.1]\nName1=fun\\none.png\n", 5}, {"note.txt", "hello", 1}};
  for (const TList& l : lists) {
    const QString file = extra + QString::fromLatin1(l.Name);
    ASSERT_TRUE(WriteTestFile(file, l.Text));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-l.Age), QFileDevice::FileModificationTime));
  }
  // Both marker windows as this version left them three days ago, so that creating the markers
  // renews nothing.
  const TDateTime window = Now() + 3;
  {
    TRegistry reg;
    ASSERT_TRUE(OpenProgramRegKey(&reg));
    for (const char* prefix : {"NewPictures", "NewCtgPictures"}) {
      reg.WriteFloat(QString::fromLatin1(prefix) + QStringLiteral("MaxVer"), VersionStrToFloat(ProjectVersion));
      reg.WriteDateTime(QString::fromLatin1(prefix) + QStringLiteral("MaxDate"), window);
    }
    reg.CloseKey();
  }
  Load();
  EXPECT_TRUE(ReadTestFile(extra + QStringLiteral("recent.dat")).startsWith("[" + ProjectVersion.toUtf8() + "]\nName1"));
  EXPECT_TRUE(ReadTestFile(extra + QStringLiteral("old.ctg")).startsWith("[" + ProjectVersion.toUtf8() + "]\n"));
  EXPECT_EQ(ReadTestFile(extra + QStringLiteral("stamped.dat")), QByteArray("[21.1]\nName1=fun\\none.png\n"));
  EXPECT_EQ(ReadTestFile(extra + QStringLiteral("note.txt")), QByteArray("hello"));
  {
    TRegistry reg;
    ASSERT_TRUE(OpenProgramRegKey(&reg));
    EXPECT_GT(reg.ReadDateTime(QStringLiteral("NewPicturesMaxDate")), Now() + 19) << "the recent list widens the window";
    EXPECT_NEAR(reg.ReadDateTime(QStringLiteral("NewCtgPicturesMaxDate")), window, 1e-6) << "the old list widens nothing";
    reg.CloseKey();
  }
  EXPECT_TRUE(W->ActionsNewPictures->IsNewPicture(QStringLiteral("fun\\old.png")));
  EXPECT_TRUE(W->ActionsNewCtgPictures->IsNewCtg(QStringLiteral("Fun")));
  OpenPage();
  ASSERT_EQ(Items(), (QStringList{"Fun/Fresh.png", "Fun/Old.png"}));
  EXPECT_EQ(TMainForm::PictureNewKey(W->BrowserPictures->ImageBottomText(1)), QStringLiteral("fun\\fresh.png"));
  // The badge draws on the marked items only.
  const auto badged = [&](int32_t Index) {
    QImage canvas(100, 100, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    W->BrowserPicturesImageDraw2(Index, TRect(0, 0, 80, 80), p);
    p.end();
    return canvas.pixel(60, 8) != 0xFF000000u;
  };
  EXPECT_TRUE(badged(1));
  EXPECT_TRUE(badged(2)) << "marked by the extra list";
  SavePng(C() + QStringLiteral("Fun/Plain.png"), Filled(20, 20, 0xFF00FF00u));
  W->FListCtgPicturesTag = 0;
  Choose(0);
  ASSERT_EQ(Items().size(), 3);
  EXPECT_FALSE(badged(3));
  QDir(extra).removeRecursively();
}

// The demo: hovering a GIF arms the start timer, whose run shows the animation over the tile (fitted
// into 78 x 78 inside the tile's frame, its transparent parts showing the tile's background); frames move
// on while it shows and paint nothing while it is hidden; the tile or the wheel stops it.
TEST_F(MainPictures, HoveredGifPlaysOverItsTile) {
  TWatchdog Dog;
  const QColor bg = TMainForm::PicturesTileBackground;
  WriteNames(C() + QStringLiteral("PicturesCtgNames.dat"), {{QStringLiteral("g"), QStringLiteral("Г")}});
  std::vector<uint8_t> first(200 * 100, 1), second(200 * 100, 2);
  for (size_t i = 0; i < first.size() / 2; ++i) first[i] = 0;  // the top half see-through
  ASSERT_TRUE(WriteTestFile(C() + QStringLiteral("g/anim.gif"),
                            EncodedGif(200, 100, {0xFF102030u, 0xFFFF0000u, 0xFF00FF00u}, {{first, 5, 0, 0}, {second, 5, 0, 0}})));
  SavePng(C() + QStringLiteral("g/still.png"), Filled(20, 20, 0xFF00FF00u));
  Load();
  OpenPage();
  ASSERT_EQ(Items(), (QStringList{"g/anim.gif", "g/still.png"}));
  TImageEnMView& B = *W->BrowserPictures;
  QWidget* view = B.viewport();
  const auto hover = [&](int32_t Index) {
    ASSERT_TRUE(MovePointerTo(view, QPoint(B.ImageX(Index) + 40, B.ImageY(Index) + 40)));
    W->BrowserPicturesMouseMove(B.ImageX(Index) + 40, B.ImageY(Index) + 40);
  };
  hover(2);
  EXPECT_FALSE(W->TimerGifClipartAnim->Enabled()) << "a PNG starts no demo";
  hover(1);
  EXPECT_TRUE(W->TimerGifClipartAnim->Enabled());
  EXPECT_EQ(W->TimerGifClipartAnim->Tag, 1);
  EXPECT_EQ(W->GifClipartDemo->property("Tag").toInt(), 1);
  W->TimerGifClipartAnimTimer();
  ASSERT_TRUE(W->GifClipartDemo->isVisible());
  ASSERT_NE(W->GifClipart, nullptr);
  EXPECT_TRUE(W->GifClipart->Animate());
  EXPECT_EQ(W->GifClipartDemo->pos(), QPoint(B.ImageX(1), B.ImageY(1)));
  const auto shown = [&] { return W->GifClipartDemo->pixmap().toImage().convertToFormat(QImage::Format_ARGB32); };
  QImage demo = shown();
  ASSERT_EQ(demo.size(), QSize(80, 80));
  EXPECT_EQ(demo.pixel(0, 0), 0xFF353B47u) << "the frame of a tile";
  EXPECT_EQ(demo.pixel(40, 30), bg.rgba()) << "the transparent half shows the background";
  EXPECT_EQ(demo.pixel(40, 50), 0xFFFF0000u);
  // 78 x 39, centred: rows 20 .. 58.
  EXPECT_EQ(demo.pixel(1, 50), 0xFFFF0000u);
  EXPECT_EQ(demo.pixel(78, 50), 0xFFFF0000u);
  EXPECT_EQ(demo.pixel(40, 58), 0xFFFF0000u);
  EXPECT_EQ(demo.pixel(40, 59), bg.rgba());
  W->GifClipart->Step();
  EXPECT_EQ(shown().pixel(40, 30), 0xFF00FF00u);
  // Hidden: a frame change paints nothing.
  W->GifClipartDemo->hide();
  W->GifClipart->Step();
  EXPECT_EQ(shown().pixel(40, 30), 0xFF00FF00u);
  W->GifClipartDemo->show();
  // Onto the add-your-own tile: stopped.
  hover(0);
  EXPECT_FALSE(W->GifClipartDemo->isVisible());
  EXPECT_EQ(W->GifClipartDemo->property("Tag").toInt(), 0);
  EXPECT_FALSE(W->GifClipart->Animate());
  // Started again, the wheel stops it before the browser scrolls.
  hover(1);
  W->TimerGifClipartAnimTimer();
  ASSERT_TRUE(W->GifClipartDemo->isVisible());
  QWheelEvent wheel(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &wheel);
  EXPECT_FALSE(W->GifClipartDemo->isVisible());
  EXPECT_FALSE(W->TimerGifClipartAnim->Enabled());
}

// The pointer resting on an animated tile: the frames play over it in their own colours, what the
// picture leaves see-through showing the tile's dark background, inside the tile's frame.
TEST_F(MainPictures, RestingOnAnAnimatedTilePlaysItInItsOwnColours) {
  TWatchdog Dog;
  WriteNames(C() + QStringLiteral("PicturesCtgNames.dat"), {{QStringLiteral("g"), QStringLiteral("Г")}});
  std::vector<uint8_t> first(80 * 80, 1), second(80 * 80, 2);
  for (size_t i = 0; i < first.size() / 2; ++i) first[i] = 0;  // the top half see-through
  ASSERT_TRUE(WriteTestFile(C() + QStringLiteral("g/stars.gif"),
                            EncodedGif(80, 80, {0xFF102030u, 0xFFFFD700u, 0xFF2080FFu}, {{first, 5, 0, 0}, {second, 5, 0, 0}})));
  Load();
  OpenPage();
  TImageEnMView& B = *W->BrowserPictures;
  ASSERT_EQ(B.ImageCount(), 2);
  const QPoint Tile(B.ImageX(1) + 40, B.ImageY(1) + 40);
  ASSERT_TRUE(MovePointerTo(B.viewport(), Tile));
  ASSERT_TRUE(WaitFor([&] { return W->GifClipartDemo->isVisible(); }));
  // What the browser shows where the demo lies, as the screen gets it.
  const auto Shown = [&] {
    return B.viewport()->grab(W->GifClipartDemo->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
  };
  const QColor Background = TMainForm::PicturesTileBackground;
  ASSERT_LT(qGray(Background.rgb()), 80) << "the tiles lie on a dark background";
  QImage Demo = Shown();
  ASSERT_EQ(Demo.size(), QSize(80, 80));
  EXPECT_EQ(Demo.pixel(40, 60), 0xFFFFD700u) << "the stars keep their colour";
  EXPECT_EQ(Demo.pixel(40, 20), Background.rgb()) << "the see-through half shows the tile's background";
  EXPECT_EQ(Demo.pixel(0, 0), 0xFF353B47u) << "the frame of a tile, no light box";
  // The next frame comes in its own colour too.
  ASSERT_TRUE(WaitFor([&] { return Shown().pixel(40, 20) == 0xFF2080FFu; }));
  EXPECT_EQ(Shown().pixel(40, 60), 0xFF2080FFu);
}

// The shipped catalogue, as the window loads it at start.
TEST_F(MainPictures, ShippedCatalogueFillsThePage) {
  TWatchdog Dog;
  const QStringList keys = Keys();
  ASSERT_EQ(keys.size(), 7);
  EXPECT_EQ(keys.last(), QStringLiteral("all"));
  EXPECT_EQ(keys[5], QStringLiteral("ADDITIONS"));
  EXPECT_EQ(W->Bitmap32ListCtgPictures.size(), 7u);
  for (const QString& k : keys) EXPECT_NE(W->GetPicturesCategoryName(k), k);
  EXPECT_TRUE(W->ActionsNewCtgPictures->IsNewCtg(QStringLiteral("holidays")));
  OpenPage();
  Choose(6);
  EXPECT_GE(W->BrowserPictures->ImageCount(), 25);
  TrackAnswers();
  WaitTiles();
  for (int i = 0; i < W->BrowserPictures->ImageCount(); ++i) {
    if (W->BrowserPictures->ImageY(i) > W->BrowserPictures->viewport()->height()) break;
    EXPECT_TRUE(W->BrowserPictures->HasThumbnail(i)) << W->BrowserPictures->ImageBottomText(i).toStdString();
  }
}


// Counts the times Widget is shown while it lives.
class TShowsSeen : public QObject {
public:
  explicit TShowsSeen(QWidget* Widget) : FWidget(Widget) { Widget->installEventFilter(this); }
  ~TShowsSeen() override { FWidget->removeEventFilter(this); }
  bool eventFilter(QObject* Object, QEvent* Event) override {
    if (Object == FWidget && Event->type() == QEvent::Show) ++Shown;
    return false;
  }
  int Shown = 0;

private:
  QWidget* FWidget;
};

// A project of four clips and no layers, opened in the window.
QString StickerProject() {
  TProjectShape S = TProjectShape::ClipsOnly(4);
  static const QString File =
      GenerateProjectFile(TestRootDir() + QStringLiteral("mainpictures-project/"), S, QStringLiteral("stickers.prjnsp"));
  return File;
}

struct TSticker {
  QString File;
  int64_t Begin, End;
  bool Sticker, Prop;
  friend bool operator==(const TSticker&, const TSticker&) = default;
};

void PrintTo(const TSticker& T, std::ostream* Os) {
  *Os << QFileInfo(T.File).fileName().toStdString() << " " << T.Begin << ".." << T.End << (T.Sticker ? " sticker" : "")
      << (T.Prop ? " prop" : "");
}

}  // namespace

namespace {

class MainPicturesAdd : public MainPictures {
protected:
  void SetUp() override {
    MainPictures::SetUp();
    WriteNames(C() + QStringLiteral("PicturesCtgNames.dat"), {{QStringLiteral("s"), QStringLiteral("Наклейки")}});
    SavePng(C() + QStringLiteral("s/a.png"), Filled(40, 20, 0xFFFF0000u));
    SavePng(C() + QStringLiteral("s/b.png"), Filled(20, 40, 0xFF00FF00u));
    ASSERT_TRUE(WriteTestFile(C() + QStringLiteral("s/c.gif"),
                              EncodedGif(4, 4, {0xFF0000FFu, 0xFFFF0000u},
                                         {{std::vector<uint8_t>(16, 0), 5, -1, 0}, {std::vector<uint8_t>(16, 1), 5, -1, 0}})));
    const QString File = StickerProject();
    ASSERT_FALSE(File.isEmpty());
    OpenSharedProject(*W, File);
    W->HistoryManager->Clear();
    W->UndoRedoTestEnable();
    Load();
    OpenPage();
    // The open's preview seeks are over: landing later, one would move the cursor set here.
    ASSERT_TRUE(WaitPreviewSettled(*W));
    W->TimeLineEx->SetTimePosition(2000);
  }
  void TearDown() override {
    TMainForm::GifLayersMemoryLimit = 800000000;
    MainPictures::TearDown();
  }
  std::vector<TSticker> Stickers() const {
    std::vector<TSticker> R;
    TlayersList& List = W->TimeLineEx->LayerLayers();
    for (int32_t i = 0; i < List.Count(); ++i) {
      TLayerTrack* T = List.GetLayer(i);
      auto* P = dynamic_cast<TPlxLayerPicture*>(T->GetPlxLayerFromIndex(0));
      if (!P) continue;
      R.push_back({P->Image()->FileName(), T->CutBegin, T->CutEnd, P->Sticker(), P->Prop()});
    }
    return R;
  }
  QPoint Centre(int32_t Index) const {
    return QPoint(W->BrowserPictures->ImageX(Index) + 40, W->BrowserPictures->ImageY(Index) + 40);
  }
  // A user's double click on browser item Index: a click, then the double-click event.
  void DoubleClickTile(int32_t Index) {
    QWidget* view = W->BrowserPictures->viewport();
    ASSERT_TRUE(MovePointerTo(view, Centre(Index)));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, Centre(Index));
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, Centre(Index));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, Centre(Index));
  }
  // The middle of layer L in canvas pixels.
  QPoint OnCanvas(const TPlxLayer* L) const {
    const TFloatRect P = L->Position();
    const TFloatPoint S = W->PlxProjectView->ViewScale(), Sh = W->PlxProjectView->ViewShift();
    return QPoint(int(std::lround((P.Left + P.Right) / 2 * S.X + Sh.X)),
                  int(std::lround((P.Top + P.Bottom) / 2 * S.Y + Sh.Y)));
  }
  void ClickOn(QWidget* Widget, QPoint At, Qt::MouseButton Button = Qt::LeftButton) {
    ASSERT_TRUE(MovePointerTo(Widget, At));
    QTest::mouseClick(Widget, Button, Qt::NoModifier, At);
  }
  // A click on a button, which hears no move of the pointer without a button held: the pointer goes
  // there first, so that the next move starts from it.
  static void ClickButton(QWidget* Button) {
    const QPoint At(Button->width() / 2, Button->height() / 2);
    QTest::mouseMove(Button, At);
    QTest::mouseClick(Button, Qt::LeftButton, Qt::NoModifier, At);
  }
};

// A double click on a picture adds it as a sticker at the cursor for 7 s, freely stretched; Enter adds
// the selected one, an animated one keeping its proportions; each is one undo step, undone and redone
// exactly.
TEST_F(MainPicturesAdd, DoubleClickAndEnterAddStickers) {
  TWatchdog Dog;
  const TSticker A{C() + QStringLiteral("s/a.png"), 2000, 9000, true, false};
  const TSticker Gif{C() + QStringLiteral("s/c.gif"), 2000, 9000, true, true};
  // A user's double click: a click, then the double-click event in place of the second press.
  ASSERT_TRUE(MovePointerTo(W->BrowserPictures->viewport(), Centre(1)));
  QTest::mouseClick(W->BrowserPictures->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(1));
  QTest::mouseDClick(W->BrowserPictures->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(1));
  EXPECT_EQ(Stickers(), std::vector<TSticker>{A});
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_EQ(W->Editor->StickerCurIndex, 1);
  EXPECT_EQ(W->BrowserPictures->SelectedImage(), 1);
  // With no sticker active (a click on an empty spot of the canvas) the next choice adds one more.
  ASSERT_TRUE(MovePointerTo(W->PlxProjectView, QPoint(5, 5)));
  QTest::mouseClick(W->PlxProjectView, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  ASSERT_EQ(W->PlxProjectView->GetActiveLayer(), nullptr);
  W->BrowserPictures->SetSelectedImage(3);
  W->BrowserPictures->setFocus();
  QTest::keyClick(W->BrowserPictures, Qt::Key_Return);
  EXPECT_EQ(Stickers(), (std::vector<TSticker>{A, Gif}));
  EXPECT_EQ(W->HistoryManager->Count(), 2);
  EXPECT_EQ(W->FDragPictureIndex, -1);
  W->HistoryManager->Undo();
  EXPECT_EQ(Stickers(), std::vector<TSticker>{A});
  W->HistoryManager->Undo();
  EXPECT_TRUE(Stickers().empty());
  W->HistoryManager->Redo();
  W->HistoryManager->Redo();
  EXPECT_EQ(Stickers(), (std::vector<TSticker>{A, Gif}));
}

// Choosing another picture while a sticker is active replaces its picture in one undo step; the same
// picture changes nothing.
TEST_F(MainPicturesAdd, ChoosingAnotherPictureReplacesTheActiveSticker) {
  TWatchdog Dog;
  W->BrowserPictures->SetSelectedImage(1);
  W->ButtonAddStickerClick();
  ASSERT_EQ(Stickers().size(), 1u);
  const int before = W->HistoryManager->Count();
  W->BrowserPictures->SetSelectedImage(1);
  W->BrowserStickersClick();
  EXPECT_EQ(W->HistoryManager->Count(), before) << "the same picture";
  W->BrowserPictures->SetSelectedImage(2);
  W->BrowserStickersClick();
  EXPECT_EQ(Stickers()[0].File, C() + QStringLiteral("s/b.png"));
  EXPECT_EQ(W->HistoryManager->Count(), before + 1);
  W->HistoryManager->Undo();
  EXPECT_EQ(Stickers()[0].File, C() + QStringLiteral("s/a.png"));
  W->HistoryManager->Redo();
  EXPECT_EQ(Stickers()[0].File, C() + QStringLiteral("s/b.png"));
}

// Over the animated-picture limit an animated sticker is refused with one message and no step; the
// tile's dialog cancelled changes nothing; a picture that vanished after the fill adds nothing.
TEST_F(MainPicturesAdd, RefusedAndCancelledAddsLeaveNoStep) {
  TWatchdog Dog;
  TMainForm::GifLayersMemoryLimit = -1;
  W->BrowserPictures->SetSelectedImage(3);
  EXPECT_EQ(ModalWindowsDuring([&] { W->BrowserPicturesKeyPress(Qt::Key_Return); }), 1);
  EXPECT_TRUE(Stickers().empty());
  EXPECT_EQ(W->HistoryManager->Count(), 0);
  W->BrowserPictures->SetSelectedImage(0);
  W->FDragPictureIndex = 0;
  WithModal<QFileDialog, int>([&] { W->BrowserPicturesClick(); return 0; }, [](QFileDialog* D) { D->reject(); });
  EXPECT_TRUE(Stickers().empty());
  EXPECT_EQ(W->HistoryManager->Count(), 0);
  ASSERT_TRUE(QFile::remove(C() + QStringLiteral("s/b.png")));
  W->BrowserPictures->SetSelectedImage(2);
  W->ButtonAddStickerClick();
  EXPECT_TRUE(Stickers().empty());
  EXPECT_EQ(W->HistoryManager->Count(), 0);
}


// Drags with real mouse events: 3 pixels start nothing, 4 start a drag; a drop on the canvas puts the
// sticker's corner at the drop point, one on the timeline starts it at the time under the point; each
// is one undo step, undone and redone exactly.
TEST_F(MainPicturesAdd, DragsOntoTheCanvasAndTheTimeline) {
  TWatchdog Dog;
  QWidget* view = W->BrowserPictures->viewport();
  const QPoint from = Centre(1);
  const auto dragTo = [&](const QPoint& Global) {
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    ASSERT_TRUE(MovePointerTo(view, from + QPoint(3, 0)));
    EXPECT_FALSE(W->DragFromBrowser) << "3 pixels are no drag";
    ASSERT_TRUE(MovePointerTo(view, from + QPoint(4, 0)));
    EXPECT_TRUE(W->DragFromBrowser) << "4 pixels are";
    EXPECT_EQ(W->BrowserPicturesTag, 1);
    const QPoint local = view->mapFromGlobal(Global);
    QTest::mouseMove(view, local);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, local);
    EXPECT_FALSE(W->DragFromBrowser);
  };
  // Onto the canvas, a quarter in from its corner.
  QWidget* canvas = W->PlxProjectView;
  const QPoint canvasTarget = canvas->mapToGlobal(QPoint(canvas->width() / 4, canvas->height() / 4));
  dragTo(canvasTarget);
  ASSERT_EQ(Stickers().size(), 1u);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  auto* layer = dynamic_cast<TPlxLayerPicture*>(W->TimeLineEx->LayerLayers().GetLayer(0)->GetPlxLayerFromIndex(0));
  ASSERT_NE(layer, nullptr);
  const QPoint corner = canvas->mapFromGlobal(canvasTarget - QPoint(40, 40));
  const TFloatPoint scale = W->PlxView()->ViewScale();
  EXPECT_NEAR(layer->Position().Left, corner.x() / scale.X, 0.01);
  EXPECT_NEAR(layer->Position().Top, corner.y() / scale.Y, 0.01);
  EXPECT_TRUE(layer->Sticker());
  EXPECT_FALSE(layer->Prop());
  EXPECT_EQ(Stickers()[0].Begin, 2000);
  // Onto the overlay lane: from the time under the drop point less the grab.
  TTimeLineEx& TL = *W->TimeLineEx;
  const TTimeLineLayer& lane = *TL.TimeLineBlock->LayerLayers;
  const QPoint laneTarget = TL.mapToGlobal(QPoint(340, lane.Top + lane.Height() / 2));
  const int64_t t = std::clamp<int64_t>(TL.GetTimeForPosition(300), 0, W->Editor->ProjectDuration());
  dragTo(laneTarget);
  ASSERT_EQ(Stickers().size(), 2u);
  EXPECT_EQ(W->HistoryManager->Count(), 2);
  EXPECT_EQ(Stickers()[1].Begin, t);
  EXPECT_EQ(Stickers()[1].End, std::min(t + 7000, W->Editor->ProjectDuration())) << "7 s, within the project";
  const std::vector<TSticker> both = Stickers();
  W->HistoryManager->Undo();
  EXPECT_EQ(Stickers().size(), 1u);
  W->HistoryManager->Undo();
  EXPECT_TRUE(Stickers().empty());
  W->HistoryManager->Redo();
  W->HistoryManager->Redo();
  EXPECT_EQ(Stickers(), both);

  // Over the animated-picture limit both drops of an animated GIF refuse it with one message each and
  // leave the history as it was.
  TMainForm::GifLayersMemoryLimit = -1;
  const int steps = W->HistoryManager->Count();
  for (const QPoint& target : {canvasTarget, laneTarget}) {
    W->BrowserPictures->SetSelectedImage(3);
    W->FDragPictureIndex = 3;
    int messages = ModalWindowsDuring([&] {
      if (target == canvasTarget)
        W->PicturesCanvasDrop(3, QRect(canvas->mapFromGlobal(target), QSize(80, 80)));
      else
        W->PicturesTimelineDrop(3, TL.mapFromGlobal(target).x());
    });
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(Stickers().size(), 2u);
    EXPECT_EQ(W->HistoryManager->Count(), steps);
  }
}


// A drag from the browser scrolls a timeline scrolled down to its lower lanes back to the overlay
// lanes, so the drop target is in view.
TEST_F(MainPicturesAdd, DragBringsTheOverlayLanesIntoView) {
  TWatchdog Dog;
  TTimeLineEx& TL = *W->TimeLineEx;
  TL.setFixedHeight(170);
  QApplication::processEvents();
  TL.UpdateVertScrollBar();
  TL.VertScrollBar->SetPosition(TL.VertScrollBar->Max());
  TL.VertScrollBarChange(nullptr);
  const TTimeLineLayer& lane = *TL.TimeLineBlock->LayerLayers;
  const TTimeLineLayer& ruler = *TL.TimeLineBlock->LayerTime;
  const int32_t R = ruler.Top + ruler.Height();
  ASSERT_LT(lane.Top + lane.Height(), R + 35) << "the overlay lanes are scrolled out of view";
  QWidget* view = W->BrowserPictures->viewport();
  const QPoint from = Centre(1);
  ASSERT_TRUE(MovePointerTo(view, from));
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
  ASSERT_TRUE(MovePointerTo(view, from + QPoint(4, 0)));
  ASSERT_TRUE(W->DragFromBrowser);
  EXPECT_EQ(TL.VertScrollBar->Position(), 0);
  EXPECT_GE(lane.Top, R);
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, from + QPoint(4, 0));
  EXPECT_FALSE(W->DragFromBrowser);
  EXPECT_TRUE(Stickers().empty()) << "released over the browser: nothing dropped";
}

// The drag window shows the dragged tile; with several tiles chosen it shows the group's picture.
TEST_F(MainPicturesAdd, TheDragWindowShowsTheTileOrTheGroup) {
  TWatchdog Dog;
  QWidget* view = W->BrowserPictures->viewport();
  const auto shown = [&] {
    EXPECT_TRUE(FormDrag);
    return !FormDrag ? QString()
           : FormDrag->Image2->isVisibleTo(FormDrag) && !FormDrag->Image1->isVisibleTo(FormDrag) ? QStringLiteral("group")
           : FormDrag->Image1->isVisibleTo(FormDrag) ? QStringLiteral("tile")
                                                      : QStringLiteral("none");
  };
  ASSERT_TRUE(MovePointerTo(view, Centre(1)));
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, Centre(1));
  ASSERT_TRUE(MovePointerTo(view, Centre(1) + QPoint(6, 0)));
  ASSERT_TRUE(W->DragFromBrowser);
  EXPECT_EQ(shown(), QStringLiteral("tile"));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, Centre(1) + QPoint(6, 0));
  EXPECT_TRUE(Stickers().empty()) << "released over the browser: nothing dropped";

  ASSERT_TRUE(MovePointerTo(view, Centre(2)));
  QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, Centre(2));
  ASSERT_GE(W->BrowserPictures->MultiSelectedImages().size(), 2u);
  const QPoint global = view->mapToGlobal(Centre(2));
  W->BrowserDragWindowShow(W->BrowserPictures, 2, global, QPoint(10, 10));
  EXPECT_EQ(shown(), QStringLiteral("group"));
  W->EffectsDragWindowFree();
}

// The user's own files from the first tile's dialog: pictures become picture layers and videos video
// layers, in one undo step; a portrait photo stored turned (orientation 6) comes in upright once, with
// no angle of its own on top.
TEST_F(MainPicturesAdd, OwnFilesFromTheFirstTile) {
  TWatchdog Dog;
  QImage wide(64, 32, QImage::Format_RGB32);
  wide.fill(Qt::red);
  const QString photo = Root + QStringLiteral("portrait.jpg");
  ASSERT_TRUE(WriteTestFile(photo, JpegWithOrientation(EncodedPicture(wide, "jpeg", 95), 6)));
  const QString plain = Root + QStringLiteral("plain.png");
  SavePng(plain, Filled(30, 20, 0xFF00FF00u));
  W->BrowserPictures->SetSelectedImage(0);
  W->FDragPictureIndex = 0;
  WithModal<QFileDialog, int>([&] { W->BrowserPicturesClick(); return 0; },
                              [&](QFileDialog* D) {
                                EXPECT_TRUE(TypeFileNames(D, {photo, plain}));
                                static_cast<QDialog*>(D)->done(QDialog::Accepted);
                              });
  const std::vector<TSticker> added = Stickers();
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  for (const TSticker& s : added) EXPECT_FALSE(s.Sticker);
  // The dialog may hand the two names over in either order: the photo's layer is looked up by its file.
  TPlxLayerPicture* layer = nullptr;
  for (int32_t i = 0; i < W->TimeLineEx->LayerLayers().Count() && !layer; ++i) {
    auto* l = dynamic_cast<TPlxLayerPicture*>(W->TimeLineEx->LayerLayers().GetLayer(i)->GetPlxLayerFromIndex(0));
    if (l && l->Image() && l->Image()->FileName() == photo) layer = l;
  }
  ASSERT_NE(layer, nullptr) << "the photo became a picture layer";
  EXPECT_EQ(layer->Angle(), 0);
  EXPECT_GT(layer->Position().Height(), layer->Position().Width()) << "upright: taller than wide";
  W->HistoryManager->Undo();
  EXPECT_TRUE(Stickers().empty());
}

// A sticker active on the canvas takes the picture chosen next on the pictures page, the page its
// property page gave way to: a click on another picture, a double click on one, or a picture of the
// user's own from the first tile; each is one undo step, the sticker stays the active layer and no
// layer is added.
TEST_F(MainPicturesAdd, TheActiveStickerTakesThePictureChosenNext) {
  TWatchdog Dog;
  DoubleClickTile(1);
  ASSERT_EQ(Stickers().size(), 1u);
  auto* Sticker = dynamic_cast<TPlxLayerPicture*>(W->PlxProjectView->GetActiveLayer());
  ASSERT_TRUE(Sticker);
  // Picked on the canvas, the sticker's property page takes the browser's place; the page's button
  // brings the browser back with the sticker still active.
  ClickOn(W->PlxProjectView, OnCanvas(Sticker));
  ASSERT_TRUE(W->PanelClipartOptions && W->PanelClipartOptions->isVisible());
  EXPECT_FALSE(W->BrowserPictures->isVisible());
  ClickButton(W->ButtonLayers);
  ASSERT_TRUE(W->BrowserPictures->isVisible());
  ASSERT_TRUE(WaitFor([&] { return W->PanelPicturesMain->geometry() == W->PanelConteiner->rect(); }));
  ASSERT_EQ(W->PlxProjectView->GetActiveLayer(), Sticker);
  W->HistoryManager->Clear();
  W->UndoRedoTestEnable();
  const QString Own = Root + QStringLiteral("own.png");
  SavePng(Own, Filled(16, 16, 0xFFFFFF00u));
  QWidget* view = W->BrowserPictures->viewport();
  struct Row {
    const char* Name;
    std::function<void()> Choose;
    QString Want;
  };
  const Row Rows[] = {
      {"a click on another picture", [&] { ClickOn(view, Centre(2)); }, C() + QStringLiteral("s/b.png")},
      {"a double click on another picture", [&] { DoubleClickTile(3); }, C() + QStringLiteral("s/c.gif")},
      {"the user's own picture",
       [&] {
         ASSERT_TRUE(MovePointerTo(view, Centre(0)));
         WithModal<QFileDialog, int>(
             [&] {
               QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, Centre(0));
               return 0;
             },
             [&](QFileDialog* D) {
               EXPECT_TRUE(TypeFileNames(D, {Own}));
               static_cast<QDialog*>(D)->done(QDialog::Accepted);
             });
       },
       Own},
  };
  QStringList Shown{C() + QStringLiteral("s/a.png")};
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Name);
    const int32_t Steps = W->HistoryManager->Count();
    R.Choose();
    ASSERT_EQ(Stickers().size(), 1u) << "no layer added";
    EXPECT_EQ(Stickers()[0].File, R.Want);
    EXPECT_TRUE(Stickers()[0].Sticker);
    EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);
    EXPECT_FALSE(W->HistoryManager->Locked());
    EXPECT_EQ(W->PlxProjectView->GetActiveLayer(), Sticker);
    Shown << R.Want;
  }
  // Each step gives the picture before it back.
  for (int32_t i = int32_t(Shown.size()) - 2; i >= 0; --i) {
    W->HistoryManager->Undo();
    ASSERT_EQ(Stickers().size(), 1u);
    EXPECT_EQ(Stickers()[0].File, Shown[i]);
  }
}

// A sticker just added by double click is copied from the canvas menu: the menu opened on it again
// offers "Вставить", and a right click on an empty spot opens the menu with the paste, which puts the
// copy's corner at that spot as one undo step.
TEST_F(MainPicturesAdd, TheCanvasMenuCopiesANewStickerAndPastesItAtTheClick) {
  TWatchdog Dog;
  QApplication::clipboard()->clear();
  DoubleClickTile(1);
  ASSERT_EQ(Stickers().size(), 1u);
  TPlxLayer* Sticker = W->PlxProjectView->GetActiveLayer();
  ASSERT_TRUE(Sticker);
  QWidget* Canvas = W->PlxProjectView;
  QMenu* Menu = W->PopupMenuPLX;
  const auto Choose = [&](const char* Name) {
    const QPoint At = Menu->actionGeometry(ToolsItem(Menu, Name)).center();
    ClickOn(Menu, At);
  };
  ClickOn(Canvas, OnCanvas(Sticker), Qt::RightButton);
  ASSERT_TRUE(Menu->isVisible());
  Choose("PopupMenuPLXItemCopyLayer");
  EXPECT_FALSE(Menu->isVisible());
  ASSERT_TRUE(IsLayerInClipboard()) << "the sticker went to the clipboard";
  ClickOn(Canvas, OnCanvas(Sticker), Qt::RightButton);
  ASSERT_TRUE(Menu->isVisible());
  EXPECT_TRUE(ToolsItem(Menu, "PopupMenuPLXItemPasteLayer")->isEnabled());
  QTest::keyClick(Menu, Qt::Key_Escape);
  ASSERT_TRUE(WaitFor([&] { return !Menu->isVisible(); }));
  // An empty spot: a left click there leaves no layer active, a right click opens the menu.
  const QPoint Empty(20, 20);
  ClickOn(Canvas, Empty);
  ASSERT_EQ(W->PlxProjectView->GetActiveLayer(), nullptr);
  ClickOn(Canvas, Empty, Qt::RightButton);
  ASSERT_TRUE(Menu->isVisible());
  EXPECT_TRUE(ToolsItem(Menu, "PopupMenuPLXItemPasteLayer")->isEnabled());
  EXPECT_FALSE(ToolsItem(Menu, "PopupMenuPLXItemCopyLayer")->isEnabled());
  const int32_t Steps = W->HistoryManager->Count();
  Choose("PopupMenuPLXItemPasteLayer");
  ASSERT_EQ(Stickers().size(), 2u);
  EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);
  TPlxLayer* Pasted = W->PlxProjectView->GetActiveLayer();
  ASSERT_TRUE(Pasted);
  EXPECT_NE(Pasted, Sticker);
  const TFloatPoint Sc = W->PlxProjectView->ViewScale(), Sh = W->PlxProjectView->ViewShift();
  EXPECT_NEAR(Pasted->Location().Left, (Empty.x() - Sh.X) / Sc.X, 0.01);
  EXPECT_NEAR(Pasted->Location().Top, (Empty.y() - Sh.Y) / Sc.Y, 0.01);
  W->HistoryManager->Undo();
  EXPECT_EQ(Stickers().size(), 1u);
}

// A sticker's property page closed by its close button, or by the pictures page's own button, gives
// way to the pictures page alone: its browser, no empty frame of the page control above it.
TEST_F(MainPicturesAdd, AClosedPropertyPageLeavesThePicturesPageAlone) {
  TWatchdog Dog;
  DoubleClickTile(1);
  TPlxLayer* Sticker = W->PlxProjectView->GetActiveLayer();
  ASSERT_TRUE(Sticker);
  struct Row {
    const char* Name;
    std::function<void()> Close;
  };
  const Row Rows[] = {
      {"the close button",
       [&] { ClickButton(W->findChild<TImageButton*>(QStringLiteral("ButtonOptionsCloseClipart"))); }},
      {"the page's button", [&] { ClickButton(W->ButtonLayers); }},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Name);
    // A double click on the sticker opens its page in place of the browser.
    const QPoint At = OnCanvas(Sticker);
    ASSERT_TRUE(MovePointerTo(W->PlxProjectView, At));
    QTest::mouseClick(W->PlxProjectView, Qt::LeftButton, Qt::NoModifier, At);
    QTest::mouseDClick(W->PlxProjectView, Qt::LeftButton, Qt::NoModifier, At);
    QTest::mouseRelease(W->PlxProjectView, Qt::LeftButton, Qt::NoModifier, At);
    ASSERT_TRUE(W->PanelClipartOptions->isVisible());
    ASSERT_FALSE(W->BrowserPictures->isVisible());
    TShowsSeen Frames(W->PageControl);
    R.Close();
    EXPECT_FALSE(W->ContainerOptionsVisible());
    EXPECT_TRUE(W->BrowserPictures->isVisible());
    EXPECT_FALSE(W->PageControl->isVisible()) << "no empty frame over the page";
    // The page fills the container once its layout has run.
    ASSERT_TRUE(WaitFor([&] { return W->PanelPicturesMain->geometry() == W->PanelConteiner->rect(); }));
    EXPECT_EQ(Frames.Shown, 0) << "the page control's frame never showed";
  }
}

}  // namespace
