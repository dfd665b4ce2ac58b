// The storyboard thumbnail renderer: its queue, the delivery to the storyboard frames, and pause,
// cancel, move, delete and close while a request renders (each wait under a watchdog).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QTemporaryDir>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/effects/Censorship.h"
#include "engine/effects/ClipCorrection.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/media/MediaProbe.h"
#include "engine/media/OldBackend.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "engine/timeline/TimeLineClasses.h"
#include "platform/base/FormatSettings.h"
#include "platform/media/FFDecoder.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/MediaFixtures.h"
#include "support/OldLibScope.h"
#include "support/ServiceSupport.h"
#include "support/TestSupport.h"

namespace {

// Gates the renderer inside a request until the test lets it go.
struct TThumbTestGate {
  std::mutex M;
  std::condition_variable Cv;
  bool Hold = false;
  int32_t Entered = 0;
  int32_t LastIndex = -1;
  std::vector<int32_t> Order;  // the indexes in the order they entered

  void Enter(int32_t Index) {
    std::unique_lock<std::mutex> lock(M);
    ++Entered;
    LastIndex = Index;
    Order.push_back(Index);
    Cv.notify_all();
    Cv.wait(lock, [this] { return !Hold; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(M);
    Hold = false;
    Cv.notify_all();
  }
  // Waits (a watchdog, never a timing check) until N requests have entered.
  bool WaitEntered(int32_t N) {
    std::unique_lock<std::mutex> lock(M);
    return Cv.wait_for(lock, std::chrono::seconds(30), [&] { return Entered >= N; });
  }
};

QString ThumbTestPicture(const QTemporaryDir& Dir, const QString& Name, int W, int H, QRgb Colour) {
  QImage img(W, H, QImage::Format_ARGB32);
  img.fill(Colour);
  const QString path = Dir.filePath(Name);
  img.save(path, "PNG");
  return path;
}

// A layer document of one W x H page with a transparent background, with a picture layer of Picture
// over PictureAt when one is given and a text layer over TextAt holding Text when it is not null.
QString ThumbTestLayers(int W, int H, const QString& Picture, const QString& Text = QString(),
                        const TFloatRect& PictureAt = TFloatRect(10, 10, 60, 60),
                        const TFloatRect& TextAt = TFloatRect(200, 150, 300, 200)) {
  TPlxView* v = TPlxView::Create(nullptr);
  v->Empty();
  v->Format()->SetUnits(u_Px);
  v->Format()->SetDpi(96);
  v->Format()->SetSize(TFloatPoint(float(W), float(H)));
  v->ApplyPageSize(TFloatPoint(float(W), float(H)));
  auto* page = dynamic_cast<TPlxPage*>(v->Pages()->Item(0));
  page->Fill()->SetSolid(0);
  if (!Picture.isEmpty()) {
    TPlxLayerPicture* l = TPlxLayerPicture::Create(page);
    l->SetPosition(PictureAt);
    l->Image()->SetFileName(Picture);
  }
  if (!Text.isNull()) {
    TPlxLayerText* l = TPlxLayerText::Create(page);
    l->SetPosition(TextAt);
    l->Text()->SetText(Text);
  }
  QString text;
  EXPECT_TRUE(v->SaveToString(text));
  v->Free();
  return text;
}

// Two pictures of one size compared: the mean difference of the colour channels, and the share of
// pixels where a channel differs by more than 40.
struct TThumbPictureDiff {
  double Mean = 0, Beyond = 0;
};
TThumbPictureDiff ThumbPictureDiff(const TBitmap32& A, const TBitmap32& B) {
  TThumbPictureDiff d;
  const int64_t n = int64_t(A.Width()) * A.Height();
  if (n == 0 || A.Width() != B.Width() || A.Height() != B.Height()) return d;
  int64_t sum = 0, beyond = 0;
  for (int32_t y = 0; y < A.Height(); ++y)
    for (int32_t x = 0; x < A.Width(); ++x) {
      const TColor32 a = A.Pixel(x, y), b = B.Pixel(x, y);
      int worst = 0;
      for (int shift : {0, 8, 16}) {
        const int c = std::abs(int((a >> shift) & 255) - int((b >> shift) & 255));
        sum += c;
        worst = std::max(worst, c);
      }
      if (worst > 40) ++beyond;
    }
  d.Mean = double(sum) / (3.0 * n);
  d.Beyond = double(beyond) / n;
  return d;
}

class SP_ClassesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ApplicationClosing = false;
    ThumbnailQueueClear();
    ThumbnailPictureCacheClear();
    Project.StoryBoard = &Board;
    Project.NewProject();
    Board.SetFrameSize(160, 120);
    Red = ThumbTestPicture(Dir, QStringLiteral("red.png"), 200, 150, qRgb(255, 0, 0));
    Blue = ThumbTestPicture(Dir, QStringLiteral("blue.png"), 200, 150, qRgb(0, 0, 255));
    ThumbnailRenderHook = [this](int32_t I) { Gate.Enter(I); };
  }
  void TearDown() override {
    Gate.Release();
    CloseThumbnailThread();
    ThumbnailRenderHook = nullptr;
    ThumbnailQueueClear();
    ApplicationClosing = false;
  }
  TVideoItemPhoto* AddPhoto(const QString& File) {
    auto p = std::make_unique<TVideoItemPhoto>();
    p->PhotoFile = File;
    p->PhotoSize = TPoint(200, 150);
    TVideoItemPhoto* raw = p.get();
    const int32_t at = Project.AddItem(std::move(p), false, true, -1, false, nullptr);
    // Only the renderer's own tiles count below.
    Frame(at)->Bitmap32.reset();
    return raw;
  }
  TFrame* Frame(int32_t I) { return Board.FrameList().GetFrame(I); }
  bool HasTile(int32_t I) { return Frame(I)->Bitmap32 && !Frame(I)->Bitmap32->Empty(); }
  TColor32 Centre(int32_t I) {
    const TBitmap32& b = *Frame(I)->Bitmap32;
    return b.Pixel(b.Width() / 2, b.Height() / 2);
  }
  // Runs posted calls until Done holds (False after a guard against a hang).
  template <class F>
  bool PumpUntil(F Done) {
    return WaitFor(Done, 30);
  }
  void Start() { StartThumbnailThread(&Project, &Context, Workers); }
  std::vector<int32_t> Entries() {
    std::lock_guard<std::mutex> lock(Gate.M);
    return Gate.Order;
  }
  // A red clip at 0 and a blue one at 1; the renderer is held inside the request for 0.
  bool HoldRedWhileBlueWaits() {
    AddPhoto(Red);
    AddPhoto(Blue);
    Gate.Hold = true;
    Start();
    ThumbnailQueueAddUnique(0);
    return Gate.WaitEntered(1);
  }
  // Waits until everything queued has rendered and its result has run on this thread.
  void Drain() {
    ASSERT_TRUE(PumpUntil([] { return ThumbnailPicturesSettled(); }));
  }

  QTemporaryDir Dir;
  QString Red, Blue;
  QObject Context;
  TStoryboardModel Board;
  TProjectSplicer Project;
  TThumbTestGate Gate;
  int32_t Workers = 1;  // the pool's size
};

TEST_F(SP_ClassesTest, QueueRoutines) {
  ThumbnailQueueAddUnique(3);
  ThumbnailQueueAddUnique(3, true);
  EXPECT_EQ(ThumbnailQueueCount(), 1);
  ThumbnailQueuePush(5);
  ThumbnailQueuePush(5);
  EXPECT_EQ(ThumbnailQueueCount(), 3);
  EXPECT_EQ(ThumbnailQueueIndexOf(5), 1);
  EXPECT_EQ(ThumbnailQueueIndexOf(7), -1);
  ThumbnailQueuePop();
  EXPECT_EQ(ThumbnailQueueIndexOf(3), -1);
  ThumbnailQueueClear();
  EXPECT_EQ(ThumbnailQueueCount(), 0);
  ThumbnailQueuePop();
  EXPECT_EQ(ThumbnailQueueCount(), 0);
  // Without a renderer the control routines do nothing.
  ThumbnailThreadPause();
  ThumbnailThreadCancelCurrent();
  EXPECT_FALSE(ThumbnailThreadBusy());
}

TEST_F(SP_ClassesTest, IndexesWithoutAClipRenderNothing) {
  Start();
  ThumbnailQueueAddUnique(0);  // an empty storyboard
  Drain();
  EXPECT_EQ(Gate.Entered, 0);
  AddPhoto(Red);
  ThumbnailQueueAddUnique(5);  // beyond the storyboard
  ThumbnailQueueAddUnique(0);
  Drain();
  EXPECT_EQ(Gate.Entered, 1);
  EXPECT_EQ(Gate.LastIndex, 0);
  EXPECT_TRUE(HasTile(0));
}

TEST_F(SP_ClassesTest, PhotoReachesItsFrameWithIcons) {
  TVideoItemPhoto* p = AddPhoto(Red);
  p->Mute = true;
  Start();
  ThumbnailQueueAddUnique(0);
  Drain();
  ASSERT_TRUE(HasTile(0));
  EXPECT_EQ(Centre(0) & 0x00FFFFFFu, 0x00FF0000u);
  const TIconsVisible& icons = Frame(0)->IconsVisible;
  EXPECT_TRUE(icons[iiMute]);
  EXPECT_FALSE(icons[iiSound]);
  EXPECT_FALSE(icons[iiCut]);
  EXPECT_FALSE(icons[iiRotate]);
}

TEST_F(SP_ClassesTest, QueuedCopyCarriesTheClipsActiveCensorshipAreas) {
  // A green area over the whole photo, taken with the queued copy.
  TVideoItemPhoto* p = AddPhoto(Red);
  TCensorArea& area = *p->Censors()->GetCensorArea(p->Censors()->AddCensorship());
  area.GetCensorKeyPoint(0)->Rect = TFloatRect(0, 0, 1, 1);
  area.SetMode(tcmColor);
  area.Color = 0x0000FF00;
  Start();
  ThumbnailQueueAddUnique(0);
  Drain();
  ASSERT_TRUE(HasTile(0));
  EXPECT_EQ(Centre(0) & 0x00FFFFFFu, 0x0000FF00u);
}

TEST_F(SP_ClassesTest, UndecodablePhotoGivesBlackTileNotAnotherClipsPicture) {
  AddPhoto(Red);
  AddPhoto(Dir.filePath(QStringLiteral("missing.png")));
  Start();
  ThumbnailQueueAddUnique(0);
  ThumbnailQueueAddUnique(1);
  Drain();
  ASSERT_TRUE(HasTile(1));
  EXPECT_EQ(Centre(1), 0xFF000000u);
}

TEST_F(SP_ClassesTest, CancelWhileRenderingDeliversNothing) {
  ASSERT_TRUE(HoldRedWhileBlueWaits());
  ThumbnailThreadCancelCurrent();
  Gate.Release();
  ThumbnailQueueAddUnique(1);
  Drain();
  EXPECT_FALSE(HasTile(0));
  EXPECT_TRUE(HasTile(1));
}

TEST_F(SP_ClassesTest, IndexQueuedAgainWhileRenderingDeliversTheNewerPicture) {
  TVideoItemPhoto* p = AddPhoto(Red);
  Gate.Hold = true;
  Start();
  ThumbnailQueueAddUnique(0);
  ASSERT_TRUE(Gate.WaitEntered(1));
  // The user-interface thread changes the clip while its old copy renders.
  p->PhotoFile = Blue;
  ThumbnailQueueAddUnique(0);
  Gate.Release();
  Drain();
  EXPECT_EQ(Gate.Entered, 2);
  ASSERT_TRUE(HasTile(0));
  EXPECT_EQ(Centre(0) & 0x00FFFFFFu, 0x000000FFu);
}

TEST_F(SP_ClassesTest, MovedClipGetsItsPictureAtTheNewPlaceAndOldPlaceIsQueued) {
  ASSERT_TRUE(HoldRedWhileBlueWaits());
  ThumbnailThreadPause();
  Board.FrameList().MoveFrame(0, 1);
  ThumbnailThreadResume();
  Gate.Release();
  Drain();
  // The red clip, now second, got red; the blue one moved to the first place was rendered anew.
  EXPECT_EQ(Gate.Entered, 2);
  ASSERT_TRUE(HasTile(0) && HasTile(1));
  EXPECT_EQ(Centre(1) & 0x00FFFFFFu, 0x00FF0000u);
  EXPECT_EQ(Centre(0) & 0x00FFFFFFu, 0x000000FFu);
}

TEST_F(SP_ClassesTest, DeletedClipReceivesNothing) {
  ASSERT_TRUE(HoldRedWhileBlueWaits());
  Board.DelFrameItem(Frame(0));
  Gate.Release();
  Drain();
  EXPECT_EQ(Gate.Entered, 1);
  EXPECT_FALSE(HasTile(0));
}

TEST_F(SP_ClassesTest, PausedRendererTakesNothingUntilResumed) {
  AddPhoto(Red);
  Start();
  ThumbnailThreadPause();
  ThumbnailQueueAddUnique(0);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(ThumbnailThreadBusy());
  EXPECT_EQ(Gate.Entered, 0);
  ThumbnailThreadResume();
  Drain();
  EXPECT_TRUE(HasTile(0));
}

// A pause that comes while a video clip renders ends its decode: nothing is delivered, the request
// waits at the head of the queue, and the clip gets its picture once the pause ends.
TEST_F(SP_ClassesTest, APauseWhileAVideoRendersPutsItBackAndItRendersOnResume) {
  auto v = std::make_unique<TVideoItemFile>();
  ASSERT_TRUE(v->LoadFromFileVideo(MediaFixture(QStringLiteral("red.mp4"))));
  ASSERT_EQ(Project.AddItem(std::move(v), false, true, -1, false, nullptr), 0);
  Frame(0)->Bitmap32.reset();
  Gate.Hold = true;
  Start();
  ThumbnailQueueAddUnique(0);
  ASSERT_TRUE(Gate.WaitEntered(1));
  ThumbnailThreadPause();
  Gate.Release();
  ASSERT_TRUE(PumpUntil([] { return !ThumbnailThreadBusy(); }));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(HasTile(0));
  EXPECT_EQ(ThumbnailQueueIndexOf(0), 0);
  ThumbnailThreadResume();
  Drain();
  EXPECT_EQ(Gate.Entered, 2);
  ASSERT_TRUE(HasTile(0));
  const TColor32 C = Centre(0);
  EXPECT_GT(int((C >> 16) & 255), 200);
  EXPECT_LT(int((C >> 8) & 255), 60);
  EXPECT_LT(int(C & 255), 60);
}

TEST_F(SP_ClassesTest, CloseWhileRenderingEndsWithoutDeadlockAndTakesNoMore) {
  AddPhoto(Red);
  AddPhoto(Blue);
  Gate.Hold = true;
  Start();
  ThumbnailQueueAddUnique(0);
  ThumbnailQueueAddUnique(1);
  ASSERT_TRUE(Gate.WaitEntered(1));
  std::thread closer([] { CloseThumbnailThread(); });
  // The close waits only for the request in hand, never for this thread.
  while (!ApplicationClosing) std::this_thread::yield();
  Gate.Release();
  closer.join();
  EXPECT_EQ(ThumbnailThread, nullptr);
  EXPECT_EQ(Gate.Entered, 1);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(HasTile(0));
}

TEST_F(SP_ClassesTest, CloseWhilePausedReturns) {
  AddPhoto(Red);
  Start();
  ThumbnailThreadPause();
  ThumbnailQueueAddUnique(0);
  CloseThumbnailThread();
  EXPECT_EQ(ThumbnailThread, nullptr);
  EXPECT_EQ(Gate.Entered, 0);
}

TEST_F(SP_ClassesTest, UiRewritesClipTextsWhileRendering) {
  TVideoItemPhoto* p = AddPhoto(Red);
  Start();
  for (int i = 0; i < 200; ++i) {
    p->EffectsData = QStringLiteral("<e>%1</e>").arg(i);
    p->PhotoFile = (i % 2) ? Blue : Red;
    ThumbnailQueueAddUnique(0);
    QCoreApplication::processEvents();
  }
  Drain();
  ASSERT_TRUE(HasTile(0));
  EXPECT_EQ(Centre(0) & 0x00FFFFFFu, 0x000000FFu);
}

// A clip queued again unchanged is answered with the picture made before; a change of its picture
// file or of a file its layer document names makes it anew.
TEST_F(SP_ClassesTest, AClipQueuedAgainUnchangedIsNotRenderedAgainUntilAFileItReadsChanges) {
  const QString file = ThumbTestPicture(Dir, QStringLiteral("same.png"), 200, 150, qRgb(255, 0, 0));
  const QString layer = ThumbTestPicture(Dir, QStringLiteral("layer.png"), 50, 50, qRgb(0, 255, 0));
  TVideoItemPhoto* p = AddPhoto(file);
  p->LayersData = ThumbTestLayers(320, 240, layer);
  Start();
  const auto RenderAgain = [&] {
    Frame(0)->Bitmap32.reset();
    const int64_t before = ThumbnailPicturesReused();
    ThumbnailQueueAddUnique(0);
    Drain();
    EXPECT_TRUE(HasTile(0));
    return ThumbnailPicturesReused() - before;
  };
  EXPECT_EQ(RenderAgain(), 0);
  EXPECT_EQ(RenderAgain(), 1);
  EXPECT_EQ(Centre(0) & 0x00FFFFFFu, 0x00FF0000u);
  // Another picture under the same name (another size, so the change shows within one second).
  ThumbTestPicture(Dir, QStringLiteral("same.png"), 210, 150, qRgb(0, 0, 255));
  EXPECT_EQ(RenderAgain(), 0);
  EXPECT_EQ(Centre(0) & 0x00FFFFFFu, 0x000000FFu);
  EXPECT_EQ(RenderAgain(), 1);
  ThumbTestPicture(Dir, QStringLiteral("layer.png"), 50, 60, qRgb(255, 0, 255));
  EXPECT_EQ(RenderAgain(), 0);
  // An edit of the clip is a new request.
  p->Mute = true;
  EXPECT_EQ(RenderAgain(), 0);
  EXPECT_TRUE(Frame(0)->IconsVisible[iiMute]);
  // Two more clips of one file and the same settings: one picture serves both.
  AddPhoto(file);
  AddPhoto(file);
  ThumbnailQueueAddUnique(1);
  Drain();
  const int64_t before = ThumbnailPicturesReused();
  ThumbnailQueueAddUnique(2);
  Drain();
  EXPECT_EQ(ThumbnailPicturesReused() - before, 1);
  ASSERT_TRUE(HasTile(1) && HasTile(2));
  EXPECT_EQ(Centre(2) & 0x00FFFFFFu, 0x000000FFu);
}

// ---- A pool of several workers ----

TEST_F(SP_ClassesTest, TheDefaultPoolLeavesOneProcessorToTheWindowAndHasAtLeastOneWorker) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
  EXPECT_EQ(ThumbnailWorkerCount(), std::max(1, CPU_COUNT(&saved) - 1));
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int i = 0; i < CPU_SETSIZE; ++i)
    if (CPU_ISSET(i, &saved)) {
      CPU_SET(i, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
  EXPECT_EQ(ThumbnailWorkerCount(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof(saved), &saved), 0);
}

TEST_F(SP_ClassesTest, TwoWorkersNeverRenderOneIndexAtOnceAndItsPicturesArriveInOrder) {
  TVideoItemPhoto* p = AddPhoto(Red);
  AddPhoto(Blue);
  Workers = 3;
  Gate.Hold = true;
  Start();
  ThumbnailQueueAddUnique(0);
  ASSERT_TRUE(Gate.WaitEntered(1));
  // Clip 0 changes and is queued again while its old copy renders: the other workers pass it over
  // and take clip 1.
  p->PhotoFile = Blue;
  ThumbnailQueueAddUnique(0);
  ThumbnailQueueAddUnique(1);
  ASSERT_TRUE(Gate.WaitEntered(2));
  EXPECT_EQ(Entries(), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(ThumbnailQueueIndexOf(0), 0);
  Gate.Release();
  Drain();
  EXPECT_EQ(Entries(), (std::vector<int32_t>{0, 1, 0}));
  ASSERT_TRUE(HasTile(0) && HasTile(1));
  EXPECT_EQ(Centre(0) & 0x00FFFFFFu, 0x000000FFu);
}

TEST_F(SP_ClassesTest, ACancelDropsEveryRequestInHandAndTheNextOnesArrive) {
  AddPhoto(Red);
  AddPhoto(Blue);
  AddPhoto(Red);
  Workers = 3;
  Gate.Hold = true;
  Start();
  ThumbnailQueueAddUnique(0);
  ThumbnailQueueAddUnique(1);
  ASSERT_TRUE(Gate.WaitEntered(2));
  ThumbnailThreadCancelCurrent();
  Gate.Release();
  ThumbnailQueueAddUnique(2);
  Drain();
  EXPECT_FALSE(HasTile(0));
  EXPECT_FALSE(HasTile(1));
  EXPECT_TRUE(HasTile(2));
  ThumbnailQueueAddUnique(0);
  ThumbnailQueueAddUnique(1);
  Drain();
  EXPECT_TRUE(HasTile(0) && HasTile(1));
}

TEST_F(SP_ClassesTest, CloseJoinsEveryWorkerOfThePoolAndNothingArrivesAfterIt) {
  for (int i = 0; i < 4; ++i) AddPhoto(i % 2 ? Blue : Red);
  Workers = 3;
  Gate.Hold = true;
  Start();
  for (int i = 0; i < 4; ++i) ThumbnailQueueAddUnique(i);
  ASSERT_TRUE(Gate.WaitEntered(3));
  std::thread closer([] { CloseThumbnailThread(); });
  while (!ApplicationClosing) std::this_thread::yield();
  Gate.Release();
  closer.join();
  EXPECT_EQ(ThumbnailThread, nullptr);
  EXPECT_EQ(Gate.Entered, 3);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(HasTile(i)) << i;
}

TEST_F(SP_ClassesTest, APoolRendersEveryClipThoughPausedAndResumedOnTheWay) {
  for (int i = 0; i < 12; ++i) AddPhoto(i % 2 ? Blue : Red);
  Workers = 3;
  Start();
  for (int i = 0; i < 12; ++i) {
    ThumbnailQueueAddUnique(i);
    if (i == 5) ThumbnailThreadPause();
  }
  ThumbnailThreadResume();
  Drain();
  // A request in hand when the pause came is rendered again after it.
  std::vector<int32_t> got = Entries();
  std::sort(got.begin(), got.end());
  got.erase(std::unique(got.begin(), got.end()), got.end());
  std::vector<int32_t> want(12);
  for (int i = 0; i < 12; ++i) want[size_t(i)] = i;
  EXPECT_EQ(got, want);
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(HasTile(i)) << i;
    EXPECT_EQ(Centre(i) & 0x00FFFFFFu, i % 2 ? 0x000000FFu : 0x00FF0000u) << i;
  }
}

// ---- The picture of one request ----

class SP_ClassesRenderTest : public ::testing::Test {
protected:
  TThumbnailClipCopy Clip(TVideoItemType Kind, const QString& File) {
    TThumbnailClipCopy c;
    c.Valid = true;
    c.ID = 1;
    c.TypeItem = Kind;
    if (Kind == tiVideo) {
      c.VideoFile = File;
      c.CutEnd = 2000;
    } else {
      c.PictureFile = File;
    }
    return c;
  }
  std::unique_ptr<TBitmap32> Render(const TThumbnailClipCopy& C) {
    auto paint = std::make_unique<TBitmap32>();
    TSynchrPreviewThread::RenderRequest(C, *paint, Icons);
    return paint;
  }
  static QString Effects(int32_t Angle) {
    TVideoEffectsManager m;
    m.SetAngleRotate(Angle);
    return m.SaveToString();
  }
  QTemporaryDir Dir;
  TThumbnailIcons Icons;
};

TEST_F(SP_ClassesRenderTest, FilterTextUsesAPointWhateverTheSeparator) {
  struct Row {
    int32_t B, C, Sa, H;
    const char* Text;
  };
  const Row rows[] = {{10, 20, -30, 50, "eq=1.2:0:1, hue=b=1.00:s=0.70:H=1.57"},
                      {0, 0, 0, 0, "eq=1:0:1, hue=b=0.00:s=1.00:H=0.00"},
                      {-100, -50, 100, -100, "eq=0.5:0:1, hue=b=-10.00:s=2.00:H=-3.14"}};
  const QChar saved = DecimalSeparator();
  for (const QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
    SetDecimalSeparator(sep);
    for (const Row& r : rows) EXPECT_EQ(ThumbnailVideoFilters(r.B, r.C, r.Sa, r.H), QString::fromLatin1(r.Text)) << sep.toLatin1();
  }
  SetDecimalSeparator(saved);
}

TEST_F(SP_ClassesRenderTest, VideoCutAtZeroShowsTheSecondFrame) {
  TThumbnailClipCopy c = Clip(tiVideo, MediaFixture(QStringLiteral("gray.mp4")));
  const auto p = Render(c);
  ASSERT_EQ(p->Width(), 320);
  EXPECT_EQ(GrayFrameNumber(p->ToImage()), 1);
  EXPECT_FALSE(Icons.Cut);
  c.CutBegin = 400;
  Render(c);
  EXPECT_TRUE(Icons.Cut);
}

// One renderer over many clips keeps the frames it decoded, yet each clip gets its own cut point,
// and a file replaced at the same name is decoded afresh.
TEST_F(SP_ClassesRenderTest, ARendererReusesOnlyTheFrameOfTheSameFileAndCut) {
  const QString File = Dir.path() + QStringLiteral("/clip.mp4");
  ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("gray.mp4")), File));
  TThumbnailRenderer Renderer;
  TThumbnailClipCopy c = Clip(tiVideo, File);
  const auto RenderHere = [&](const TThumbnailClipCopy& C) {
    auto paint = std::make_unique<TBitmap32>();
    Renderer.Render(C, *paint, Icons);
    return paint;
  };
  const auto FrameAt = [&](int64_t CutBegin) {
    c.CutBegin = CutBegin;
    const auto p = RenderHere(c);
    EXPECT_EQ(p->Width(), 320);
    return GrayFrameNumber(p->ToImage());
  };
  const int AtStart = FrameAt(0), Later = FrameAt(400);
  EXPECT_EQ(AtStart, 1);
  EXPECT_GT(Later, AtStart);
  EXPECT_EQ(FrameAt(0), AtStart);
  EXPECT_EQ(FrameAt(400), Later);
  // Another video under the same name: its own picture, red.
  ASSERT_TRUE(QFile::remove(File));
  ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("red.mp4")), File));
  c.CutBegin = 0;
  const auto p = RenderHere(c);
  ASSERT_FALSE(p->Empty());
  const QColor Middle = QColor::fromRgba(p->Pixel(p->Width() / 2, p->Height() / 2));
  EXPECT_GT(Middle.red(), 150);
  EXPECT_LT(Middle.green(), 100);
}

TEST_F(SP_ClassesRenderTest, DisplayAspectUserFirstThenTheStreamsAndOneToOneLeavesTheFrame) {
  // A 320 x 240 frame; no thumbnail size, so the picture comes back at the size the aspect gave it.
  struct Row {
    TPoint User, Stream;
    int32_t Height;
  };
  const Row rows[] = {{TPoint(1, 1), TPoint(0, 0), 240},   {TPoint(16, 9), TPoint(2, 1), 180},
                      {TPoint(0, 0), TPoint(2, 1), 160},   {TPoint(1, 1), TPoint(2, 1), 160},
                      {TPoint(0, 5), TPoint(1, 1), 240}};
  for (const Row& r : rows) {
    TThumbnailClipCopy c = Clip(tiVideo, MediaFixture(QStringLiteral("gray.mp4")));
    c.DARUserInfo = r.User;
    c.DARInfo = r.Stream;
    const auto p = Render(c);
    EXPECT_EQ(p->Width(), 320) << r.User.X << ":" << r.User.Y << " " << r.Stream.X << ":" << r.Stream.Y;
    EXPECT_EQ(p->Height(), r.Height) << r.User.X << ":" << r.User.Y << " " << r.Stream.X << ":" << r.Stream.Y;
  }
}

TEST_F(SP_ClassesRenderTest, WideVideoIsReducedTo3840) {
  const QString wide = MakeMediaFile(QStringLiteral("thumb-wide.mkv"),
                                     {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      QStringLiteral("color=c=gray:s=5000x2000:d=0.12:r=25"), QStringLiteral("-c:v"),
                                      QStringLiteral("mpeg4")});
  const auto p = Render(Clip(tiVideo, wide));
  EXPECT_EQ(p->Width(), 3840);
  EXPECT_EQ(p->Height(), 1536);
}

TEST_F(SP_ClassesRenderTest, LeftTurnOfMinus90TurnsLike270) {
  // A blue frame with a red band at its left: a left turn puts the band at the bottom.
  const QString banded = MakeMediaFile(
      QStringLiteral("thumb-band.mkv"),
      {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
       QStringLiteral("color=c=blue:s=320x240:d=0.12:r=25,drawbox=x=0:y=0:w=40:h=240:c=red:t=fill"),
       QStringLiteral("-c:v"), QStringLiteral("ffv1"), QStringLiteral("-pix_fmt"), QStringLiteral("bgr0")});
  for (const int32_t angle : {-90, 270}) {
    TThumbnailClipCopy c = Clip(tiVideo, banded);
    c.EffectsData = Effects(angle);
    const auto p = Render(c);
    ASSERT_EQ(p->Width(), 240) << angle;
    ASSERT_EQ(p->Height(), 320) << angle;
    EXPECT_GT(p->Pixel(120, 315) >> 16 & 0xFF, 200u) << angle;  // red at the bottom
    EXPECT_GT(p->Pixel(120, 5) & 0xFF, 200u) << angle;          // blue at the top
    EXPECT_TRUE(Icons.Rotate) << angle;
  }
}

TEST_F(SP_ClassesRenderTest, UndecodableVideoGivesABlackTile) {
  const QString bad = Dir.filePath(QStringLiteral("bad.mp4"));
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a video at all");
  f.close();
  TThumbnailClipCopy c = Clip(tiVideo, bad);
  c.S = TPoint(64, 48);
  const auto p = Render(c);
  ASSERT_EQ(p->Width(), 64);
  EXPECT_EQ(p->Pixel(32, 24), 0xFF000000u);
}

// A DVD title's tile is its picture at the clip's cut, read through the old back-end (frame N of
// the fixture has luma 16 + 3N).
TEST_F(SP_ClassesRenderTest, ADVDTitlesTileIsItsPictureAtTheCut) {
  TOldLibScope Bound(true);
  const QString Folder = DVDFixture(QStringLiteral("pal"));
  ASSERT_FALSE(Folder.isEmpty());
  TThumbnailClipCopy c = Clip(tiVideo, DVDTitleNameIn(Folder, 1, 1, 3, 0x80));
  c.CutEnd = 3000;
  struct Row {
    int32_t CutBegin;
    int Frame;
  };
  for (const Row r : {Row{0, 0}, Row{2000, 50}}) {
    SCOPED_TRACE(r.CutBegin);
    c.CutBegin = r.CutBegin;
    const auto p = Render(c);
    ASSERT_FALSE(p->Empty());
    const QImage I = p->ToImage();
    EXPECT_NEAR(qGray(I.pixel(I.width() / 2, I.height() / 2)), qRound(3 * r.Frame * 255.0 / 219.0), 10);
  }
}

TEST_F(SP_ClassesRenderTest, PortraitSlideIsCentredOnTransparentDarkGrey) {
  const QString red = ThumbTestPicture(Dir, QStringLiteral("slide.png"), 200, 150, qRgb(255, 0, 0));
  TThumbnailClipCopy c = Clip(tiSlide, red);
  c.S = TPoint(90, 160);
  c.R = TPoint(9, 16);
  const auto p = Render(c);
  ASSERT_EQ(p->Width(), 90);
  ASSERT_EQ(p->Height(), 160);
  EXPECT_EQ(p->Pixel(45, 2), 0x004B4B4Bu);
  EXPECT_EQ(p->Pixel(45, 80) & 0x00FFFFFFu, 0x00FF0000u);
  // A landscape project leaves the slide at its own size.
  c.R = TPoint(16, 9);
  const auto q = Render(c);
  EXPECT_EQ(q->Width(), 200);
  EXPECT_EQ(q->Height(), 150);
}

TEST_F(SP_ClassesRenderTest, PhotoWithoutRatioUsesTheVideoSize) {
  const QString red = ThumbTestPicture(Dir, QStringLiteral("photo.png"), 200, 150, qRgb(255, 0, 0));
  TThumbnailClipCopy c = Clip(tiPhoto, red);
  c.PhotoSize = TPoint(200, 150);
  c.S = TPoint(400, 100);
  c.VideoWH = TPoint(400, 100);
  c.LayersData = ThumbTestLayers(400, 100, QString());
  const auto p = Render(c);
  ASSERT_EQ(p->Width(), 400);
  // The page at the video's size is black beside the fitted photo.
  EXPECT_EQ(p->Pixel(5, 50), 0xFF000000u);
  EXPECT_EQ(p->Pixel(200, 50) & 0x00FFFFFFu, 0x00FF0000u);
  // A photo whose layer document has no page keeps its own size; the delivery fits it.
  c.LayersData.clear();
  const auto own = Render(c);
  EXPECT_EQ(own->Width(), 200);
  EXPECT_EQ(own->Height(), 150);
}

TEST_F(SP_ClassesRenderTest, PhotoPlacementByKind) {
  // A 200 x 100 photo on a 4:3 page (the largest within 3840 x 2160: 2880 x 2160): cover fills it,
  // fit leaves bars, custom puts it at X, Y in page pixels.
  const QString red = ThumbTestPicture(Dir, QStringLiteral("wide.png"), 200, 100, qRgb(255, 0, 0));
  struct Row {
    int32_t Tp;
    TPoint At;
    TColor32 Rgb;
  };
  const Row rows[] = {{0, TPoint(200, 10), 0xFF0000u}, {1, TPoint(200, 10), 0x000000u}, {1, TPoint(200, 150), 0xFF0000u},
                      {2, TPoint(120, 110), 0xFF0000u}, {2, TPoint(200, 150), 0x000000u}};
  for (const Row& r : rows) {
    TThumbnailClipCopy c = Clip(tiPhoto, red);
    c.PhotoSize = TPoint(200, 100);
    c.R = TPoint(4, 3);
    c.S = TPoint(400, 300);
    c.Size = TPoint(400, 300);
    c.PositionInfo.Tp = r.Tp;
    c.PositionInfo.X = c.PositionInfo.Y = 720;
    c.PositionInfo.Width = 400;
    c.PositionInfo.Height = 200;
    c.LayersData = ThumbTestLayers(400, 300, QString());
    const auto p = Render(c);
    ASSERT_EQ(p->Width(), 400) << r.Tp;
    EXPECT_EQ(p->Pixel(r.At.X, r.At.Y) & 0x00FFFFFFu, r.Rgb) << r.Tp << " " << r.At.X << "," << r.At.Y;
  }
}

TEST_F(SP_ClassesRenderTest, ClipLayersArePrintedOverThePictureAndSetTheTextIcon) {
  // A green square layer at (10, 10, 60, 60) of a 320 x 240 page over each kind of clip.
  const QString green = ThumbTestPicture(Dir, QStringLiteral("green.png"), 50, 50, qRgb(0, 255, 0));
  const QString red = ThumbTestPicture(Dir, QStringLiteral("under.png"), 320, 240, qRgb(255, 0, 0));
  struct Row {
    TVideoItemType Kind;
    const char* Text;  // nullptr: no text layer
    bool TextIcon;
  };
  const Row rows[] = {{tiVideo, "Титр", true}, {tiPhoto, "", false}, {tiSlide, nullptr, false}, {tiTitle, "T", true}};
  for (const Row& r : rows) {
    TThumbnailClipCopy c = Clip(r.Kind, r.Kind == tiVideo ? MediaFixture(QStringLiteral("gray.mp4")) : red);
    c.PhotoSize = TPoint(320, 240);
    c.Size = TPoint(320, 240);
    c.R = TPoint(4, 3);
    c.S = TPoint(320, 240);
    c.VideoWH = TPoint(320, 240);
    c.LayersData = ThumbTestLayers(320, 240, green, r.Text ? QString::fromUtf8(r.Text) : QString());
    const auto p = Render(c);
    ASSERT_FALSE(p->Empty()) << r.Kind;
    // Measured relative to the delivered picture, whatever size the kind leaves it at.
    const int32_t w = p->Width(), h = p->Height();
    EXPECT_EQ(p->Pixel(w * 35 / 320, h * 35 / 240) & 0x00FFFFFFu, 0x0000FF00u) << r.Kind;
    EXPECT_NE(p->Pixel(w * 150 / 320, h * 100 / 240) & 0x00FFFFFFu, 0x0000FF00u) << r.Kind;
    EXPECT_EQ(Icons.Text, r.TextIcon) << r.Kind;
  }
}

TEST_F(SP_ClassesRenderTest, ColourCorrectionAppliesAndTheNextClipWithoutItIsNotCorrected) {
  // Negative mode on a red photo and on a blue video: the renderer keeps its correction object,
  // and a clip without correction text clears it.
  const QString red = ThumbTestPicture(Dir, QStringLiteral("neg.png"), 200, 150, qRgb(255, 0, 0));
  const QString blue = MakeMediaFile(QStringLiteral("thumb-blue.mkv"),
                                     {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      QStringLiteral("color=c=blue:s=320x240:d=0.12:r=25"), QStringLiteral("-c:v"),
                                      QStringLiteral("ffv1"), QStringLiteral("-pix_fmt"), QStringLiteral("bgr0")});
  TVlmQtEffects negative;
  negative.NegativeMode = true;
  struct Row {
    TThumbnailClipCopy Clip;
    TColor32 Plain, Corrected;
  };
  const Row rows[] = {{Clip(tiPhoto, red), 0xFF0000u, 0x00FFFFu}, {Clip(tiVideo, blue), 0x0000FFu, 0xFFFF00u}};
  TThumbnailRenderer renderer;
  for (const Row& r : rows) {
    TThumbnailClipCopy c = r.Clip;
    c.EffectsQtData = negative.SaveToString();
    ASSERT_FALSE(c.EffectsQtData.isEmpty());
    TBitmap32 p;
    renderer.Render(c, p, Icons);
    ASSERT_FALSE(p.Empty());
    EXPECT_EQ(p.Pixel(p.Width() / 2, p.Height() / 2) & 0x00FFFFFFu, r.Corrected) << r.Clip.TypeItem;
    EXPECT_TRUE(Icons.Improve);
    c.EffectsQtData.clear();
    renderer.Render(c, p, Icons);
    EXPECT_EQ(p.Pixel(p.Width() / 2, p.Height() / 2) & 0x00FFFFFFu, r.Plain) << r.Clip.TypeItem;
    EXPECT_FALSE(Icons.Improve);
  }
}

TEST_F(SP_ClassesRenderTest, CensorshipAreasAreDrawnOnTheClipsPicture) {
  // A green colour area over the left half, on a photo and on a video frame.
  const QString red = ThumbTestPicture(Dir, QStringLiteral("cens.png"), 200, 150, qRgb(255, 0, 0));
  auto censors = std::make_shared<TCensors>();
  TCensorArea& area = *censors->GetCensorArea(censors->AddCensorship());
  area.GetCensorKeyPoint(0)->Rect = TFloatRect(0, 0, 0.5f, 1);
  area.SetMode(tcmColor);
  area.Color = 0x0000FF00;
  ASSERT_TRUE(censors->Active());
  for (TThumbnailClipCopy c : {Clip(tiPhoto, red), Clip(tiVideo, MediaFixture(QStringLiteral("gray.mp4")))}) {
    c.Censors = censors;
    const auto p = Render(c);
    ASSERT_FALSE(p->Empty()) << c.TypeItem;
    EXPECT_EQ(p->Pixel(p->Width() / 4, p->Height() / 2) & 0x00FFFFFFu, 0x0000FF00u) << c.TypeItem;
    EXPECT_NE(p->Pixel(p->Width() * 3 / 4, p->Height() / 2) & 0x00FFFFFFu, 0x0000FF00u) << c.TypeItem;
  }
}

// An old decoder for the tests: our own decoder reading the file behind the DVD name.
class TThumbTestDvdDecoder : public TDecoderNew {
public:
  TThumbTestDvdDecoder() { FFDecoder()->SetBitmapBitsPixel(32); }
  bool LoadFile(const QString& FileName) override {
    return TDecoderNew::LoadFile(FileName.mid(QStringLiteral("opendvd:").size()));
  }
};

TEST_F(SP_ClassesRenderTest, DvdNamesNeedTheOldDecoder) {
  TThumbnailClipCopy c = Clip(tiVideo, QStringLiteral("opendvd:") + MediaFixture(QStringLiteral("gray.mp4")));
  ASSERT_TRUE(IsDVDFileName(c.VideoFile));
  c.S = TPoint(64, 48);
  // Without an old back-end: a black tile.
  RegisterOldDecoderFactory(nullptr);
  const auto none = Render(c);
  ASSERT_EQ(none->Width(), 64);
  EXPECT_EQ(none->Pixel(32, 24), 0xFF000000u);
  // With one: the frame, through the old decoder's steps.
  RegisterOldDecoderFactory([] { return std::make_unique<TThumbTestDvdDecoder>(); });
  c.S = TPoint(320, 240);
  c.CutBegin = 400;
  const auto frame = Render(c);
  RegisterOldDecoderFactory(nullptr);
  ASSERT_EQ(frame->Width(), 320);
  EXPECT_GE(GrayFrameNumber(frame->ToImage()), 8);
  EXPECT_TRUE(Icons.Cut);
}

TEST(SP_ClassesProbe, RotationFromTheDecodersInformation) {
  struct Row {
    const char* Text;
    int32_t Want;
  };
  const Row rows[] = {{"rotate          : 90\r\nStream #0", 90},
                      {"  rotate: 270 degrees", 270},
                      {"rotate          : x\r\n", -1},
                      {"Stream #0:0 Video: h264", -1}};
  for (const Row& r : rows) EXPECT_EQ(ThumbnailRotationFromInfo(QString::fromLatin1(r.Text), -1), r.Want) << r.Text;
  // A real file: the turn its display matrix states (clockwise, so the "rotate=90" tag reads 270), and
  // a file without a turn states 0.
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("rotated.mp4"))));
  EXPECT_EQ(ThumbnailRotationFromInfo(d.FileInfoText(), -1), 270);
  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("gray.mp4"))));
  EXPECT_EQ(ThumbnailRotationFromInfo(d.FileInfoText(), -1), 0);
}

// A picture composed at the size it is shown is the picture composed whole and then scaled down as
// the delivery does, within a small tolerance per pixel; a wrong frame, crop or turn, a missing pan and
// zoom, effect, colour correction or layer document is well beyond it.
TEST_F(SP_ClassesRenderTest, APictureComposedAtItsShownSizeIsTheWholePictureScaledDown) {
  // A dark frame brightening by 8 a frame, a red band down its left side.
  const QString video = MakeMediaFile(
      QStringLiteral("thumb-shown.mkv"),
      {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
       QStringLiteral("color=c=black:s=640x360:r=25:d=1,format=yuv420p,geq=lum='16+8*N':cb=128:cr=128,"
                      "drawbox=x=0:y=0:w=100:h=360:c=red:t=fill"),
       QStringLiteral("-c:v"), QStringLiteral("ffv1")});
  ASSERT_FALSE(video.isEmpty());
  // Four quarters: red, green / blue, white.
  QImage quarters(2400, 1800, QImage::Format_ARGB32);
  quarters.fill(qRgb(255, 255, 255));
  for (int y = 0; y < 1800; ++y)
    for (int x = 0; x < 2400; ++x)
      if (x < 1200 || y < 900) quarters.setPixel(x, y, y < 900 ? (x < 1200 ? qRgb(255, 0, 0) : qRgb(0, 255, 0)) : qRgb(0, 0, 255));
  const QString photo = Dir.filePath(QStringLiteral("quarters.png"));
  ASSERT_TRUE(quarters.save(photo, "PNG"));
  const QString green = ThumbTestPicture(Dir, QStringLiteral("layer.png"), 300, 200, qRgb(0, 255, 0));
  const QString halves = ThumbTestPicture(Dir, QStringLiteral("halves.png"), 1600, 1200, qRgb(200, 40, 40));

  // The project's frame and the tile at 1920 x 1080, the box the storyboard shows it in 160 x 120.
  const auto Project = [&](TThumbnailClipCopy C) {
    C.S = TPoint(1920, 1080);
    C.R = TPoint(16, 9);
    C.VideoWH = TPoint(1920, 1080);
    C.Size = TPoint(1920, 1080);
    return C;
  };
  TThumbnailClipCopy cutTurned = Project(Clip(tiVideo, video));
  cutTurned.VideoSize = TFloatPoint(640, 360);
  cutTurned.CutBegin = 400;
  cutTurned.CropInfo.FApply = true;
  cutTurned.CropInfo.SrcSize = TPoint(640, 360);
  cutTurned.CropInfo.W = 400;
  cutTurned.CropInfo.H = 360;
  cutTurned.EffectsData = Effects(90);
  cutTurned.LayersData = ThumbTestLayers(1920, 1080, green, QString(), TFloatRect(1200, 100, 1800, 500));
  TThumbnailClipCopy panZoom = Project(Clip(tiPhoto, photo));
  panZoom.PhotoSize = TPoint(2400, 1800);
  panZoom.PanZoomInfo.Apply = true;
  panZoom.PanZoomInfo.RectBgn = TFloatRect(0.1f, 0.1f, 0.6f, 0.6f);
  panZoom.LayersData = ThumbTestLayers(1920, 1080, QString());
  TThumbnailClipCopy title = Project(Clip(tiTitle, QString()));
  title.LayersData = ThumbTestLayers(1920, 1080, green, QStringLiteral("TITLE"), TFloatRect(100, 100, 900, 600),
                                      TFloatRect(192, 648, 1728, 972));
  TThumbnailClipCopy corrected = Project(Clip(tiPhoto, halves));
  corrected.PhotoSize = TPoint(1600, 1200);
  corrected.LayersData = ThumbTestLayers(1920, 1080, green, QString(), TFloatRect(100, 100, 500, 400));
  {
    TVideoEffectsManager m;
    auto gray = std::make_unique<TGrayScaleEffect>();
    gray->Enabled = true;
    m.AddImageEffect(std::move(gray));
    corrected.EffectsData = m.SaveToString();
    TVlmQtEffects negative;
    negative.NegativeMode = true;
    corrected.EffectsQtData = negative.SaveToString();
  }
  struct Row {
    const char* Name;
    TThumbnailClipCopy Clip;
    std::function<void(TThumbnailClipCopy&)> Wrong;
  };
  const std::vector<Row> rows = {
      {"video: another frame", cutTurned, [](TThumbnailClipCopy& C) { C.CutBegin = 0; }},
      {"video: no crop", cutTurned, [](TThumbnailClipCopy& C) { C.CropInfo.FApply = false; }},
      {"video: no turn", cutTurned, [](TThumbnailClipCopy& C) { C.EffectsData.clear(); }},
      {"photo: no pan and zoom", panZoom, [](TThumbnailClipCopy& C) { C.PanZoomInfo.Apply = false; }},
      {"title: no layers", title, [](TThumbnailClipCopy& C) { C.LayersData.clear(); }},
      {"photo: no effect", corrected, [](TThumbnailClipCopy& C) { C.EffectsData.clear(); }},
      {"photo: no colour correction", corrected, [](TThumbnailClipCopy& C) { C.EffectsQtData.clear(); }},
  };
  const TPoint box(160, 120);
  // The picture as the storyboard keeps it.
  const auto Delivered = [&](const TThumbnailClipCopy& C) {
    auto p = Render(C);
    FitPictureInto(*p, box.X, box.Y);
    return p;
  };
  // A tile larger than the box, and one smaller (the box's picture then is the tile enlarged).
  for (const TPoint tile : {TPoint(1920, 1080), TPoint(128, 72)})
    for (const Row& r : rows) {
      TThumbnailClipCopy clip = r.Clip;
      clip.S = tile;
      const auto whole = Delivered(clip);
      TThumbnailClipCopy shown = clip;
      shown.Shown = box;
      const auto small = Delivered(shown);
      ASSERT_FALSE(whole->Empty()) << r.Name << " " << tile.X;
      ASSERT_EQ(small->Width(), whole->Width()) << r.Name << " " << tile.X;
      ASSERT_EQ(small->Height(), whole->Height()) << r.Name << " " << tile.X;
      const TThumbPictureDiff same = ThumbPictureDiff(*small, *whole);
      EXPECT_LE(same.Mean, 6.0) << r.Name << " " << tile.X;
      // Edges may land a pixel apart.
      EXPECT_LE(same.Beyond, 0.05) << r.Name << " " << tile.X;
      TThumbnailClipCopy wrong = clip;
      r.Wrong(wrong);
      const auto other = Delivered(wrong);
      const TThumbPictureDiff differs = ThumbPictureDiff(*small, *other);
      EXPECT_TRUE(small->Width() != other->Width() || small->Height() != other->Height() || differs.Mean > 12.0 ||
                  differs.Beyond > 0.1)
          << r.Name << " " << tile.X << " " << differs.Mean << " " << differs.Beyond;
    }
}

TEST_F(SP_ClassesRenderTest, LogLinesOfARequestByKind) {
  const QString red = ThumbTestPicture(Dir, QStringLiteral("log.png"), 200, 150, qRgb(255, 0, 0));
  const QString load = QStringLiteral("TSynchrPreviewThread.LoadTemplateFromString <LoadImageFromTemplate> ");
  const QString step = QStringLiteral("TSynchrPreviewThread.Execute ");
  TThumbnailClipCopy slide = Clip(tiSlide, red);
  slide.R = TPoint(16, 9);
  slide.LayersData = ThumbTestLayers(320, 180, QString());
  TLogCapture log;
  Render(slide);
  QStringList got;
  for (const QString& line : log.Lines)
    if (line.contains(QLatin1String("TSynchrPreviewThread"))) got << line.mid(line.indexOf(QLatin1String("TSynchrPreviewThread")));
  EXPECT_EQ(got, (QStringList{load + "bgn", load + "end", step + "[1]", step + "[2]", step + "[2-1]", step + "[2-2]",
                              step + "[3]", step + "[4]", step + "[5]", step + "[6]", step + "[7]", step + "[7]"}));
}

}  // namespace
