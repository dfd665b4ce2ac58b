// The storyboard thumbnail renderer: its queue, the delivery to the storyboard frames, and pause,
// cancel, move, delete and close while a request renders (each wait under a watchdog).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QObject>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "Units/effects/vx_EffectsManager.h"
#include "Units/project/SP_Classes.h"
#include "Units/project/SplicerClass.h"
#include "Units/project/StoryboardModel.h"
#include "Units/timeline/TimeLineClasses.h"
#include "platform/raster/Bitmap32.h"

namespace {

// Gates the renderer inside a request until the test lets it go.
struct TThumbTestGate {
  std::mutex M;
  std::condition_variable Cv;
  bool Hold = false;
  int32_t Entered = 0;
  int32_t LastIndex = -1;

  void Enter(int32_t Index) {
    std::unique_lock<std::mutex> lock(M);
    ++Entered;
    LastIndex = Index;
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

class SP_ClassesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ApplicationClosing = false;
    ThumbnailQueueClear();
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
  // Runs posted calls until Done holds or the renderer is idle with nothing queued (watchdog).
  template <class F>
  bool PumpUntil(F Done) {
    for (int i = 0; i < 3000; ++i) {
      QCoreApplication::processEvents();
      if (Done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void Start() { StartThumbnailThread(&Project, &Context); }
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
    ASSERT_TRUE(PumpUntil([] { return ThumbnailQueueCount() == 0 && !ThumbnailThreadBusy(); }));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  QTemporaryDir Dir;
  QString Red, Blue;
  QObject Context;
  TStoryboardModel Board;
  TProjectSplicer Project;
  TThumbTestGate Gate;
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

}  // namespace
