#include "controls/ImageEnMView.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <string>

#include "controls/ControlTestSupport.h"
#include "platform/widgets/Graphics.h"
#include "support/MediaFixtures.h"
#include "support/PointerSupport.h"
#include "support/TestSupport.h"

namespace {

// Holds every decode of a grid until the test opens it.
class TGate {
public:
  void Wait() {
    std::unique_lock<std::mutex> lock(FLock);
    ++FEntered;
    FWake.notify_all();
    FWake.wait(lock, [this] { return FOpen; });
  }
  void Open() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FOpen = true;
    }
    FWake.notify_all();
  }
  // Waits (at most 60 s, a guard against a hang) until Count decodes have reached the gate.
  bool WaitEntered(int Count) {
    std::unique_lock<std::mutex> lock(FLock);
    return FWake.wait_for(lock, std::chrono::seconds(60), [&] { return FEntered >= Count; });
  }

private:
  std::mutex FLock;
  std::condition_variable FWake;
  bool FOpen = false;
  int FEntered = 0;
};

QString WritePicture(const QString& Folder, const QString& Name, const QImage& Image, const char* Format) {
  const QString path = Folder + Name;
  EXPECT_TRUE(WriteTestFile(path, EncodedPicture(Image, Format, 95)));
  return path;
}

QImage GridSolidImage(int W, int H, QRgb Color) {
  QImage image(W, H, QImage::Format_ARGB32);
  image.fill(Color);
  return image;
}

// A shown grid of 400 x 300 pixels: 100 x 80 cells, borders 10 and 20, no shadow, no texts.
struct TGridFixture {
  THostWindow Host{500, 400};
  TImageEnMView* Grid;
  explicit TGridFixture(int W = 400, int H = 300) {
    Grid = new TImageEnMView(Host());
    Grid->setGeometry(0, 0, W, H);
    Grid->SetThumbWidth(100);
    Grid->SetThumbHeight(80);
    Grid->SetHorizBorder(10);
    Grid->SetVertBorder(20);
    Grid->SetShowText(false);
    Grid->show();
  }
  // Waits until every item has an answer from the loaders (or 20 s passed).
  bool WaitAnswers(int Count, int* Answers) {
    return QTest::qWaitFor([&] { return *Answers >= Count; }, 60000);
  }
  // Waits until the loaders hold no request and applies what they posted: no thumbnail lands after.
  bool WaitLoadersDone() {
    if (!WaitFor([&] { return Grid->RequestedIds().empty(); })) return false;
    QCoreApplication::processEvents();
    return Grid->RequestedIds().empty();
  }
  QImage Render() {
    QImage image(Grid->viewport()->size(), QImage::Format_ARGB32);
    image.fill(0);
    QPainter painter(&image);
    Grid->PaintView(painter, image.rect());
    return image;
  }
};

bool Near(QRgb A, QRgb B, int Tolerance = 40) {
  return std::abs(qRed(A) - qRed(B)) <= Tolerance && std::abs(qGreen(A) - qGreen(B)) <= Tolerance &&
         std::abs(qBlue(A) - qBlue(B)) <= Tolerance;
}

}  // namespace

TEST(ImageEnMView, FitThumbnailSize) {
  EXPECT_EQ(FitThumbnailSize(200, 100, 100, 80), QSize(100, 50));
  EXPECT_EQ(FitThumbnailSize(100, 200, 100, 80), QSize(40, 80));
  EXPECT_EQ(FitThumbnailSize(30, 20, 100, 80), QSize(30, 20));  // never enlarged
  EXPECT_EQ(FitThumbnailSize(10000, 1, 100, 80), QSize(100, 1));
  EXPECT_EQ(FitThumbnailSize(0, 10, 100, 80), QSize(0, 0));
  EXPECT_EQ(FitThumbnailSize(10, 10, 0, 80), QSize(0, 0));
}

TEST(ImageEnMView, LayoutAndImageAtPos) {
  TGridFixture f;
  for (int i = 0; i < 20; ++i) f.Grid->AppendImage();
  const int vw = f.Grid->viewport()->width();
  EXPECT_EQ(f.Grid->ColumnCount(), std::max(1, (vw - 10) / 110));
  f.Grid->SetEnableSoftShadow(true);
  EXPECT_EQ(f.Grid->ColumnCount(), std::max(1, (vw - 4 - 10) / 110));
  f.Grid->SetEnableSoftShadow(false);
  f.Grid->SetGridWidth(2);
  ASSERT_EQ(f.Grid->ColumnCount(), 2);
  EXPECT_EQ(f.Grid->ImageX(3), 120);
  EXPECT_EQ(f.Grid->ImageY(3), 120);
  struct TCase {
    int X, Y, Index;
  };
  const TCase cases[] = {
      {10, 20, 0},   {109, 99, 0}, {9, 30, -1},  {110, 30, -1}, {119, 30, -1}, {120, 30, 1},  {219, 30, 1},
      {230, 30, -1}, {15, 100, -1}, {15, 119, -1}, {15, 120, 2}, {125, 125, 3}, {-5, 30, -1}, {15, -3, -1},
  };
  for (const TCase& c : cases) EXPECT_EQ(f.Grid->ImageAtPos(c.X, c.Y), c.Index) << c.X << "," << c.Y;
  // Past the last item.
  EXPECT_EQ(f.Grid->ImageAtPos(125, 20 + 10 * 100 + 5), -1);
  f.Grid->SetViewY(50);
  EXPECT_EQ(f.Grid->ViewY(), 50);
  EXPECT_EQ(f.Grid->ImageY(0), -30);
  EXPECT_EQ(f.Grid->ImageAtPos(15, 0), 0);
  // Setters clamp.
  f.Grid->SetViewY(-10);
  EXPECT_EQ(f.Grid->ViewY(), 0);
  f.Grid->SetViewY(1 << 30);
  EXPECT_EQ(f.Grid->ViewY(), f.Grid->MaxViewY());
  EXPECT_EQ(f.Grid->MaxViewY(), 20 + 10 * 100 - f.Grid->viewport()->height());
  f.Grid->SetThumbWidth(0);
  f.Grid->SetHorizBorder(-5);
  f.Grid->SetSelectionWidth(-1);
  EXPECT_EQ(f.Grid->ThumbWidth(), 1);
  EXPECT_EQ(f.Grid->HorizBorder(), 0);
  EXPECT_EQ(f.Grid->SelectionWidth(), 0);
  // A wheel notch scrolls one row.
  f.Grid->SetThumbWidth(100);
  f.Grid->SetViewY(0);
  QWheelEvent wheel(QPointF(50, 50), f.Grid->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(f.Grid->viewport(), &wheel);
  EXPECT_EQ(f.Grid->ViewY(), 100);
  // Where the view cannot move that way (its top, its end) the wheel goes on to the window around it.
  struct TWheelsSeen : QObject {
    int Count = 0;
    bool eventFilter(QObject*, QEvent* Event) override {
      Count += Event->type() == QEvent::Wheel ? 1 : 0;
      return false;
    }
  } Around;
  f.Host()->installEventFilter(&Around);
  struct TWheel {
    int32_t From, Delta, To;
    int Passed;
  };
  for (const TWheel w : {TWheel{0, 120, 0, 1}, TWheel{f.Grid->MaxViewY(), -120, f.Grid->MaxViewY(), 1},
                         TWheel{f.Grid->MaxViewY(), 120, f.Grid->MaxViewY() - 100, 0}}) {
    SCOPED_TRACE(w.Delta);
    f.Grid->SetViewY(w.From);
    Around.Count = 0;
    QWheelEvent turn(QPointF(50, 50), f.Grid->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, w.Delta), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&turn);  // as the window system delivers it: it may go on to the parents
    qApp->notify(f.Grid->viewport(), &turn);  // sendEvent would make it synthesized again
    EXPECT_EQ(f.Grid->ViewY(), w.To);
    EXPECT_EQ(Around.Count, w.Passed);
  }
  f.Host()->removeEventFilter(&Around);
}

TEST(ImageEnMView, TenThousandItemsRequestOnlyTheVisiblePageAndOneAhead) {
  TGate gate;  // outlives the grid, whose end joins the decode still leaving the gate
  TGridFixture f;
  f.Grid->SetDecodeHook([&gate](uint64_t) { gate.Wait(); });
  f.Grid->LockPaint();
  for (int i = 0; i < 10000; ++i) f.Grid->AppendImage(QStringLiteral("/nonexistent/%1.jpg").arg(i));
  f.Grid->UnlockPaint();
  QCoreApplication::processEvents();
  ASSERT_TRUE(gate.WaitEntered(1));
  const int cols = f.Grid->ColumnCount();
  const int h = f.Grid->viewport()->height();
  const int visibleRows = h / 100 + 1;
  const int pageRows = (h + 99) / 100;
  const auto indexes = [&] {
    std::set<int> result;
    for (uint64_t id : f.Grid->RequestedIds()) result.insert(f.Grid->IndexOfId(id));
    return result;
  };
  std::set<int> requested = indexes();
  EXPECT_EQ(static_cast<int>(requested.size()), (visibleRows + pageRows) * cols);
  EXPECT_EQ(*requested.begin(), 0);
  EXPECT_LT(*requested.rbegin(), (visibleRows + pageRows) * cols);

  // A scroll drops what has not started: the queue holds the new page (and the one decode held).
  f.Grid->SetViewY(500000);
  QCoreApplication::processEvents();
  requested = indexes();
  const int firstRow = (f.Grid->ViewY() - 20) / 100;
  int outside = 0;
  for (int index : requested)
    if (index < firstRow * cols) ++outside;
  EXPECT_EQ(outside, 1);  // the decode in flight
  EXPECT_LE(static_cast<int>(requested.size()), (visibleRows + pageRows) * cols + 1);
  gate.Open();
}

TEST(ImageEnMView, SelectionByMouseAndEvents) {
  TGridFixture f;
  for (int i = 0; i < 9; ++i) f.Grid->AppendImage();
  f.Grid->SetGridWidth(3);
  std::vector<std::string> log;
  f.Grid->OnImageSelect = [&log](TObject*, int32_t i) { log.push_back("+" + std::to_string(i)); };
  f.Grid->OnImageDeselect = [&log](TObject*, int32_t i) { log.push_back("-" + std::to_string(i)); };
  const auto click = [&](int index, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPoint p = index < 0 ? QPoint(5, 5) : QPoint(f.Grid->ImageX(index) + 5, f.Grid->ImageY(index) + 5);
    QTest::mouseClick(f.Grid->viewport(), Qt::LeftButton, mods, p);
  };
  click(4);
  EXPECT_EQ(f.Grid->SelectedImage(), 4);
  click(4, Qt::ControlModifier);  // without multi-selection Ctrl changes nothing
  EXPECT_EQ(f.Grid->SelectedImage(), 4);
  f.Grid->SetEnableMultiSelect(true);
  click(1, Qt::ControlModifier);
  click(7, Qt::ControlModifier);
  click(4, Qt::ControlModifier);
  EXPECT_EQ(f.Grid->MultiSelectedImages(), (std::vector<int32_t>{1, 7}));
  click(2);
  click(5, Qt::ShiftModifier);
  EXPECT_EQ(f.Grid->MultiSelectedImages(), (std::vector<int32_t>{2, 3, 4, 5}));
  click(-1);
  EXPECT_TRUE(f.Grid->MultiSelectedImages().empty());
  EXPECT_EQ(f.Grid->SelectedImage(), -1);
  const std::vector<std::string> expected = {"+4", "+1", "+7", "-4", "-1", "-7", "+2",
                                             "+3", "+4", "+5", "-2", "-3", "-4", "-5"};
  EXPECT_EQ(log, expected);
  f.Grid->SetMouseInteract(false);
  int downs = 0;
  f.Grid->OnMouseDown = [&downs](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ++downs; };
  click(0);
  EXPECT_EQ(f.Grid->SelectedImage(), -1);
  EXPECT_EQ(downs, 1);
  int doubles = 0;
  f.Grid->OnDblClick = [&doubles](TObject*) { ++doubles; };
  QTest::mouseDClick(f.Grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(15, 25));
  EXPECT_EQ(doubles, 1);
}

TEST(ImageEnMView, ThumbnailsFromPicturesAndVideos) {
  const QString dir = MakeTestDir("grid-loader");
  // 200 x 100, left half red, right half blue, tagged to be turned a quarter clockwise: upright it
  // is 100 x 200 with red on top.
  QImage halves(200, 100, QImage::Format_RGB32);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) halves.setPixel(x, y, x < 100 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
  const QString turned = dir + "turned.jpg";
  ASSERT_TRUE(WriteTestFile(turned, JpegWithOrientation(EncodedPicture(halves, "jpeg", 95), 6)));
  const QString alpha = WritePicture(dir, "alpha.png", GridSolidImage(160, 40, qRgba(0, 255, 0, 100)), "png");
  const QString empty = dir + "empty.jpg";
  ASSERT_TRUE(WriteTestFile(empty, QByteArray()));
  const QString missing = dir + "missing.png";
  const QString clip = MediaFixture("gray.mp4");
  const QString shortClip = MediaFixture("red.mp4");
  ASSERT_FALSE(clip.isEmpty());

  TGridFixture f;
  int answers = 0;
  f.Grid->OnThumbnailReady = [&answers](TObject*, int32_t) { ++answers; };
  for (const QString& file : {turned, alpha, empty, missing, clip, shortClip}) f.Grid->AppendImage(file);
  ASSERT_TRUE(f.WaitAnswers(6, &answers));

  const QImage up = f.Grid->Thumbnail(0);
  ASSERT_FALSE(up.isNull());
  EXPECT_EQ(up.size(), QSize(40, 80));
  EXPECT_TRUE(Near(up.pixel(20, 10), qRgb(255, 0, 0))) << std::hex << up.pixel(20, 10);
  EXPECT_TRUE(Near(up.pixel(20, 70), qRgb(0, 0, 255))) << std::hex << up.pixel(20, 70);
  const QImage green = f.Grid->Thumbnail(1);
  ASSERT_EQ(green.size(), QSize(100, 25));
  EXPECT_NEAR(qAlpha(green.pixel(50, 12)), 100, 2);
  EXPECT_FALSE(f.Grid->HasThumbnail(2));
  EXPECT_FALSE(f.Grid->HasThumbnail(3));
  const QImage frame = f.Grid->Thumbnail(4);
  ASSERT_FALSE(frame.isNull());
  EXPECT_EQ(frame.size(), QSize(100, 75));
  EXPECT_EQ(GrayFrameNumber(frame), 25);  // the frame at 1 s
  const QImage red = f.Grid->Thumbnail(5);
  ASSERT_FALSE(red.isNull());
  EXPECT_TRUE(Near(red.pixel(red.width() / 2, red.height() / 2), qRgb(255, 0, 0), 60));
}

TEST(ImageEnMView, ResultsLandByIdAfterTheListChanged) {
  const QString dir = MakeTestDir("grid-ids");
  const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
  QStringList files;
  for (int i = 0; i < 4; ++i) files << WritePicture(dir, QStringLiteral("c%1.png").arg(i), GridSolidImage(50, 40, colours[i]), "png");

  TGate gate;  // outlives the grid, whose end joins the decode still leaving the gate
  TGridFixture f;
  f.Grid->SetLoaderThreads(2);
  f.Grid->SetDecodeHook([&gate](uint64_t) { gate.Wait(); });
  for (const QString& file : files) f.Grid->AppendImage(file);
  QCoreApplication::processEvents();
  ASSERT_TRUE(gate.WaitEntered(2));
  const uint64_t deleted = f.Grid->ImageId(1);
  f.Grid->SetViewY(10);
  f.Grid->SetSelectedImage(2);
  f.Grid->MoveImage(0, 3);   // c1 c2 c3 c0
  f.Grid->DeleteImage(0);    // c2 c3 c0 (c1 was being decoded)
  gate.Open();
  int answers = 0;
  f.Grid->OnThumbnailReady = [&answers](TObject*, int32_t) { ++answers; };
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return f.Grid->HasThumbnail(0) && f.Grid->HasThumbnail(1) && f.Grid->HasThumbnail(2); }, 60000));
  EXPECT_EQ(f.Grid->IndexOfId(deleted), -1);
  const int order[] = {2, 3, 0};
  for (int i = 0; i < 3; ++i) {
    const QImage t = f.Grid->Thumbnail(i);
    EXPECT_TRUE(Near(t.pixel(t.width() / 2, t.height() / 2), colours[order[i]], 10)) << i;
  }
  EXPECT_EQ(f.Grid->SelectedImage(), 0);  // the selection follows its item

  // Cleared while decodes are held: nothing lands afterwards.
  TGate second;
  f.Grid->SetDecodeHook([&second](uint64_t) { second.Wait(); });
  f.Grid->Clear();
  for (const QString& file : files) f.Grid->AppendImage(file);
  QCoreApplication::processEvents();
  ASSERT_TRUE(second.WaitEntered(1));
  f.Grid->Clear();
  second.Open();
  ASSERT_TRUE(f.WaitLoadersDone());
  EXPECT_EQ(f.Grid->ImageCount(), 0);
  EXPECT_EQ(f.Grid->ThumbnailBytes(), 0);
}

TEST(ImageEnMView, DestroyingWithRequestsPendingReturns) {
  const QString dir = MakeTestDir("grid-destroy");
  const QString file = WritePicture(dir, "big.jpg", GridSolidImage(1200, 900, qRgb(30, 90, 200)), "jpeg");
  THostWindow host;
  auto* grid = new TImageEnMView(host());
  grid->resize(400, 300);
  grid->SetLoaderThreads(3);
  std::atomic<int> started{0};
  grid->SetDecodeHook([&started](uint64_t) { ++started; });
  grid->show();
  for (int i = 0; i < 300; ++i) grid->AppendImage(file);
  QCoreApplication::processEvents();
  ASSERT_TRUE(WaitFor([&] { return started.load() > 0; }));  // the loaders are at work
  delete grid;
  QCoreApplication::processEvents();  // results posted before the end find no grid
  SUCCEED();
}

TEST(ImageEnMView, ByteBudgetDropsTheLeastRecentlyShown) {
  const QString dir = MakeTestDir("grid-budget");
  TGridFixture f;
  f.Grid->SetGridWidth(1);
  int answers = 0;
  f.Grid->OnThumbnailReady = [&answers](TObject*, int32_t) { ++answers; };
  for (int i = 0; i < 40; ++i)
    f.Grid->AppendImage(WritePicture(dir, QStringLiteral("p%1.png").arg(i), GridSolidImage(100, 80, qRgb(i * 6, 0, 0)), "png"));
  const int64_t one = 100 * 80 * 4;
  f.Grid->SetThumbnailBudget(3 * one);
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.Grid->HasThumbnail(0); }, 60000));
  f.Grid->SetViewY(f.Grid->MaxViewY());
  // The three cells shown at the end get theirs, in whatever order the loaders finish.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return f.Grid->HasThumbnail(37) && f.Grid->HasThumbnail(38) && f.Grid->HasThumbnail(39); }, 60000));
  ASSERT_TRUE(f.WaitLoadersDone());
  // Only the three cells shown at the end keep theirs.
  EXPECT_EQ(f.Grid->ThumbnailBytes(), 3 * one);
  for (int i = 0; i < 37; ++i) EXPECT_FALSE(f.Grid->HasThumbnail(i)) << i;
  // Pictures set by the caller stay.
  f.Grid->SetImage(1, GridSolidImage(100, 80, qRgb(1, 2, 3)));
  f.Grid->SetThumbnailBudget(0);
  EXPECT_TRUE(f.Grid->HasThumbnail(1));
}

TEST(ImageEnMView, ContradictorySortStaysInBounds) {
  TGridFixture f;
  for (int i = 0; i < 300; ++i) {
    f.Grid->AppendImage();
    f.Grid->SetImageTag(i, i);
  }
  std::mt19937 random(7);
  for (const TImageEnMViewCompare& compare :
       {TImageEnMViewCompare([](int32_t, int32_t) { return -1; }),
        TImageEnMViewCompare([&random](int32_t, int32_t) { return static_cast<int>(random() % 3) - 1; }),
        TImageEnMViewCompare([&f](int32_t a, int32_t b) { return f.Grid->ImageTag(b) - f.Grid->ImageTag(a); })}) {
    f.Grid->Sort(compare);
    std::set<int32_t> tags;
    for (int i = 0; i < 300; ++i) tags.insert(f.Grid->ImageTag(i));
    EXPECT_EQ(tags.size(), 300u);
  }
  for (int i = 0; i < 300; ++i) EXPECT_EQ(f.Grid->ImageTag(i), 299 - i);  // the last one sorted descending
}

// One placeholder set on many items is fitted once and shared; a picture changed in place, or a
// cell of another size, is fitted anew.
TEST(ImageEnMView, OnePictureOnManyItemsIsSharedAndAChangedOneIsFittedAnew) {
  TGridFixture f;
  for (int i = 0; i < 4; ++i) f.Grid->AppendImage();
  QImage Stub = GridSolidImage(300, 300, qRgb(0, 0, 255));
  for (int i = 0; i < 3; ++i) f.Grid->SetImage(i, Stub);
  EXPECT_EQ(f.Grid->Thumbnail(0).constBits(), f.Grid->Thumbnail(2).constBits());
  EXPECT_EQ(f.Grid->Thumbnail(1).pixel(5, 5), qRgb(0, 0, 255));

  Stub.fill(qRgb(255, 0, 0));
  f.Grid->SetImage(3, Stub);
  EXPECT_EQ(f.Grid->Thumbnail(3).pixel(5, 5), qRgb(255, 0, 0));
  EXPECT_EQ(f.Grid->Thumbnail(0).pixel(5, 5), qRgb(0, 0, 255));

  const QSize Small = f.Grid->Thumbnail(3).size();
  f.Grid->SetThumbWidth(200);
  f.Grid->SetThumbHeight(160);
  f.Grid->SetImage(3, Stub);
  EXPECT_GT(f.Grid->Thumbnail(3).height(), Small.height());
}

TEST(ImageEnMView, RenderedCells) {
  TGridFixture f;
  f.Grid->SetBackground(clWhite);
  f.Grid->SetThumbnailsBackground(0x00EEEEEE);
  f.Grid->SetSelectionColor(clRed);
  f.Grid->SetSelectionWidth(3);
  f.Grid->SetShowText(true);
  f.Grid->SetGridWidth(3);
  for (int i = 0; i < 3; ++i) f.Grid->AppendImage();
  f.Grid->SetImage(0, GridSolidImage(300, 300, qRgb(0, 0, 255)));
  f.Grid->SetImageBottomText(1, QString(200, QLatin1Char('W')));
  f.Grid->SetSelectedImage(0);
  QImage image = f.Render();
  const int x = f.Grid->ImageX(0), y = f.Grid->ImageY(0);
  // The frame covers the cell's edge and reaches 2 pixels into the border, no further.
  EXPECT_EQ(image.pixel(x, y + 40), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(x - 2, y + 40), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(x - 3, y + 40), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(x + 3, y + 40), qRgb(0xEE, 0xEE, 0xEE));
  // The picture is fitted into the area above the caption line, centred.
  const TRect area = f.Grid->PictureArea(x, y);
  EXPECT_EQ(image.pixel(x + 50, area.Top + area.Height() / 2), qRgb(0, 0, 255));
  EXPECT_EQ(f.Grid->Thumbnail(0).size(), QSize(area.Height(), area.Height()));
  // The long caption stays inside its cell.
  const int x1 = f.Grid->ImageX(1), y1 = f.Grid->ImageY(1);
  int inside = 0;
  for (int yy = area.Bottom; yy < y1 + 80; ++yy) {
    for (int xx = x1; xx < x1 + 100; ++xx)
      if (qRed(image.pixel(xx, yy)) < 128) ++inside;
    for (int xx = x1 + 100; xx < x1 + 110; ++xx) EXPECT_EQ(image.pixel(xx, yy), qRgb(255, 255, 255));
  }
  EXPECT_GT(inside, 10);
  // The shadow shows right of and below a cell only when it is on.
  const QPoint beside(f.Grid->ImageX(2) + 101, f.Grid->ImageY(2) + 40);
  EXPECT_EQ(image.pixel(beside), qRgb(255, 255, 255));
  f.Grid->SetEnableSoftShadow(true);
  image = f.Render();
  EXPECT_NE(image.pixel(beside), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(x - 1 - 3, y + 40), qRgb(255, 255, 255));
}

// A batch under LockPaint asks the loaders nothing until the unlock, which lays out and asks once;
// the list version counts changes of order and membership only.
TEST(ImageEnMView, ALockedBatchWaitsForTheUnlockAndTheListVersionCountsOrderChanges) {
  const QString dir = MakeTestDir("grid-locked");
  const QString file = WritePicture(dir, "p.png", GridSolidImage(50, 40, qRgb(0, 128, 0)), "png");
  TGate gate;  // outlives the grid, whose end joins the decode still leaving the gate
  TGridFixture f;
  f.Grid->SetDecodeHook([&gate](uint64_t) { gate.Wait(); });
  f.Grid->LockPaint();
  for (int i = 0; i < 200; ++i) f.Grid->AppendImage(file);
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.Grid->RequestedIds().empty());
  EXPECT_EQ(f.Grid->verticalScrollBar()->maximum(), 0);  // no relayout per item
  f.Grid->UnlockPaint();
  EXPECT_EQ(f.Grid->verticalScrollBar()->maximum(), f.Grid->MaxViewY());
  EXPECT_GT(f.Grid->MaxViewY(), 0);
  EXPECT_FALSE(f.Grid->RequestedIds().empty());
  ASSERT_TRUE(gate.WaitEntered(1));
  gate.Open();

  struct TCase {
    const char* Change;
    std::function<void()> Run;
    bool Counts;
  };
  const TCase cases[] = {
      {"append", [&] { f.Grid->AppendImage(); }, true},
      {"insert", [&] { f.Grid->InsertImage(0); }, true},
      {"move", [&] { f.Grid->MoveImage(0, 5); }, true},
      {"delete", [&] { f.Grid->DeleteImage(3); }, true},
      {"sort", [&] { f.Grid->Sort([](int32_t A, int32_t B) { return B - A; }); }, true},
      {"tag", [&] { f.Grid->SetImageTag(1, 7); }, false},
      {"text", [&] { f.Grid->SetImageTopText(1, QStringLiteral("x")); }, false},
      {"picture", [&] { f.Grid->SetImage(1, GridSolidImage(8, 8, qRgb(1, 2, 3))); }, false},
      {"selection", [&] { f.Grid->SetSelectedImage(2); }, false},
      {"clear", [&] { f.Grid->Clear(); }, true},
  };
  for (const TCase& c : cases) {
    const uint64_t before = f.Grid->ListVersion();
    c.Run();
    EXPECT_EQ(f.Grid->ListVersion() != before, c.Counts) << c.Change;
  }
}

// A picture fitted off the user-interface thread by the grid's own rule is stored as it is: no
// second scaling, not even a copy.
TEST(ImageEnMView, APictureFittedByTheGridsRuleIsStoredUnscaled) {
  TGridFixture f;
  f.Grid->AppendImage();
  const TRect area = f.Grid->PictureArea(0, 0);
  const QImage fitted = TImageEnMView::FitThumbnail(GridSolidImage(640, 360, qRgb(200, 10, 10)), area.Width(), area.Height());
  ASSERT_EQ(fitted.size(), FitThumbnailSize(640, 360, area.Width(), area.Height()));
  EXPECT_EQ(fitted.format(), QImage::Format_ARGB32_Premultiplied);
  f.Grid->SetImage(0, fitted);
  EXPECT_EQ(f.Grid->Thumbnail(0).constBits(), fitted.constBits());
}

// With text hints on, a cell whose bottom text is hidden or cut gives it whole as its tool tip; a
// text shown whole, a border and a grid without hints give none.
TEST(ImageEnMView, ACellThatDoesNotShowItsNameWholeGivesItAsItsToolTip) {
  TGridFixture f;
  const QString Long = QStringLiteral("Овальная виньетка с мягким краем");
  const struct {
    const char* Name;
    bool ShowText, Hints;
    QString Text, Expected;
  } Cases[] = {
      {"hidden", false, true, QStringLiteral("main\\12"), QStringLiteral("main\\12")},
      {"cut", true, true, Long, Long},
      {"whole", true, true, QStringLiteral("Сепия"), QString()},
      {"no text", false, true, QString(), QString()},
      {"no hints", false, false, QStringLiteral("main\\12"), QString()},
  };
  ASSERT_GT(f.Grid->fontMetrics().horizontalAdvance(Long), f.Grid->ThumbWidth());
  ASSERT_LT(f.Grid->fontMetrics().horizontalAdvance(QStringLiteral("Сепия")), f.Grid->ThumbWidth());
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    f.Grid->Clear();
    f.Grid->SetShowText(C.ShowText);
    f.Grid->SetTextHints(C.Hints);
    f.Grid->SetImageBottomText(f.Grid->AppendImage(), C.Text);
    EXPECT_EQ(ToolTipAt(f.Grid->viewport(), QPoint(f.Grid->ImageX(0) + 20, f.Grid->ImageY(0) + 20)), C.Expected);
    EXPECT_EQ(ToolTipAt(f.Grid->viewport(), QPoint(f.Grid->ImageX(0) - 3, f.Grid->ImageY(0) + 20)), QString());
  }
}
