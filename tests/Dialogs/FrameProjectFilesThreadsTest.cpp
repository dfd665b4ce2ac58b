// The media browser's decoding routines and its thumbnail worker: the frame taken for a video's
// thumbnail, the display shape and turn, files that cannot be read, and a worker that is stopped or
// whose items change while it decodes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <atomic>
#include <condition_variable>
#include <algorithm>
#include <deque>
#include <mutex>

#include "Dialogs/FrameProjectFiles/FrameProjectFilesThreads.h"
#include "platform/media/FFDecoder.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

QString Garbage(const QString& Name, const QByteArray& Bytes) {
  const QString F = MakeTestDir(QStringLiteral("browser-threads")) + Name;
  QFile Out(F);
  EXPECT_TRUE(Out.open(QIODevice::WriteOnly));
  Out.write(Bytes);
  return F;
}

}  // namespace

TEST(BrowserThumbnails, DisplayAspectFractions) {
  struct TCase {
    int64_t SarNum, SarDen, W, H, Num, Den;
  };
  const TCase Cases[] = {
      {16, 15, 720, 576, 4, 3},    // the PAL frame with its pixel shape
      {1, 1, 1080, 1080, 1, 1},    // square
      {0, 0, 640, 360, 16, 9},     // unstated: 1:1
      {-3, 2, 640, 480, 4, 3},     // a negative ratio counts as 1:1
      {64, 45, 720, 576, 16, 9},
      {2147483647, 1, 16384, 1, 2147483647, 1},  // parts beyond 32 bits are halved down
      {1, 1, 0, 480, 0, 0},
  };
  for (const TCase& C : Cases) {
    const auto [Num, Den] = DisplayAspectFraction(C.SarNum, C.SarDen, C.W, C.H);
    EXPECT_LE(Num, 2147483647);
    EXPECT_LE(Den, 2147483647);
    if (C.Num == 2147483647) {
      EXPECT_GT(Num, 0);
      continue;
    }
    EXPECT_EQ(Num, C.Num) << C.SarNum << ":" << C.SarDen << " " << C.W << "x" << C.H;
    EXPECT_EQ(Den, C.Den) << C.SarNum << ":" << C.SarDen << " " << C.W << "x" << C.H;
  }
}

TEST(BrowserThumbnails, FramesShapesAndTurns) {
  TFFDecoder Decoder, Probe;
  struct TCase {
    QString Fixture;
    int64_t At;  // -1: the middle, as the thumbnail takes it
    int32_t Width, Height;
    int32_t GrayFrame;  // -1: not checked
  };
  const TCase Cases[] = {
      {QStringLiteral("gray.mp4"), -1, 320, 240, 25},      // the middle of 2 s at 25 frames/s
      {QStringLiteral("gray.mp4"), 0, 320, 240, 0},
      // No stream lengths: the file's (1.96 s); the key frame before the middle is frame 0, and at
      // most 21 frames are decoded after it.
      {QStringLiteral("gray.mkv"), -1, 320, 240, 20},
      {QStringLiteral("sar64x45.mp4"), 0, 720, 405, -1},   // 16:9 by its pixel shape
      {QStringLiteral("sar0.mp4"), 0, 320, 240, -1},
      {QStringLiteral("rotated.mp4"), 0, 240, 320, -1},    // turned a quarter
  };
  for (const TCase& C : Cases) {
    const QString File = MediaFixture(C.Fixture);
    const int64_t D = ProbeVideoDuration(Probe, File);
    EXPECT_GT(D, 0) << C.Fixture.toStdString();
    TBitmap32 B;
    int64_t Duration = 0;
    ASSERT_TRUE(DecodeFrameAt(Decoder, File, C.At < 0 ? D / 2 : C.At, B, Duration)) << C.Fixture.toStdString();
    EXPECT_EQ(B.Width(), C.Width) << C.Fixture.toStdString();
    EXPECT_EQ(B.Height(), C.Height) << C.Fixture.toStdString();
    EXPECT_GT(Duration, 0);
    if (C.GrayFrame >= 0) {
      EXPECT_NEAR(GrayFrameNumber(B.ToImage()), C.GrayFrame, 1) << C.Fixture.toStdString();
    }
  }
}

TEST(BrowserThumbnails, JobsOfEveryKindAndUnreadableFiles) {
  TFFDecoder Frames, Probe;
  TBitmap32 Placeholder;
  Placeholder.SetSize(140, 104);
  Placeholder.Clear(0xFF123456);
  const QString Png = MakeTestDir(QStringLiteral("browser-threads")) + QStringLiteral("wide.png");
  QImage Wide(800, 200, QImage::Format_RGB32);
  Wide.fill(Qt::green);
  ASSERT_TRUE(Wide.save(Png));
  QByteArray Truncated;
  {
    QFile In(MediaFixture(QStringLiteral("gray.mp4")));
    ASSERT_TRUE(In.open(QIODevice::ReadOnly));
    Truncated = In.read(In.size() / 5);
  }
  struct TCase {
    QString File;
    int32_t Kind;
    bool Success;
    int32_t Width, Height;  // of the thumbnail; 0 for none, -1 any size within the cell
    bool Duration;
  };
  const TCase Cases[] = {
      {Png, pfkPicture, true, 140, 35, false},
      {Garbage(QStringLiteral("broken.png"), "not a picture"), pfkPicture, true, 140, 104, false},  // the placeholder
      {MediaFixture(QStringLiteral("gray.mp4")), pfkVideo, true, -1, -1, true},
      {MediaFixture(QStringLiteral("audio.m4a")), pfkAudio, true, 0, 0, true},  // no cover: no picture
      {Garbage(QStringLiteral("cut.mp4"), Truncated), pfkVideo, false, 0, 0, false},
      {Garbage(QStringLiteral("noise.mp3"), QByteArray(4000, '\x17')), pfkAudio, false, 0, 0, false},
      {MakeTestDir(QStringLiteral("browser-threads")) + QStringLiteral("vanished.mp4"), pfkVideo, false, 0, 0, false},
      {MakeTestDir(QStringLiteral("browser-threads")), pfkVideo, false, 0, 0, false},  // a folder
  };
  for (const TCase& C : Cases) {
    TPreviewJob Job;
    Job.FileName = C.File;
    Job.Kind = C.Kind;
    const TPreviewResult R = TThreadPreview::Load(Job, Frames, Probe, Placeholder, nullptr);
    EXPECT_EQ(R.Success, C.Success) << C.File.toStdString();
    if (C.Width < 0) {
      EXPECT_TRUE(R.Bitmap->Width() > 0 && R.Bitmap->Width() <= 140) << C.File.toStdString();
      EXPECT_TRUE(R.Bitmap->Height() > 0 && R.Bitmap->Height() <= 104) << C.File.toStdString();
    } else {
      EXPECT_EQ(R.Bitmap->Width(), C.Width) << C.File.toStdString();
      EXPECT_EQ(R.Bitmap->Height(), C.Height) << C.File.toStdString();
    }
    EXPECT_EQ(R.Duration > 0, C.Duration) << C.File.toStdString();
  }
}

// The worker against a list of jobs on this thread, as the browser drives it.
class BrowserThumbnailWorker : public ::testing::Test {
public:
  std::deque<TPreviewJob> Jobs;
  std::vector<uint64_t> Stored;
  QObject Context;
  std::unique_ptr<TThreadPreview> Make() {
    TBitmap32 Placeholder;
    Placeholder.SetSize(4, 4);
    return std::make_unique<TThreadPreview>(
        &Context,
        [this]() -> std::optional<TPreviewJob> {
          if (Jobs.empty()) return std::nullopt;
          TPreviewJob J = Jobs.front();
          Jobs.pop_front();
          return J;
        },
        [this](TPreviewResult& R) { Stored.push_back(R.Job.Id); }, Placeholder);
  }
};

TEST_F(BrowserThumbnailWorker, StopsDuringADecodeAndDropsWhatWasPaused) {
  TWatchdog Dog;
  for (uint64_t i = 1; i <= 3; ++i) {
    TPreviewJob J;
    J.Id = i;
    J.Kind = pfkVideo;
    J.FileName = MediaFixture(QStringLiteral("gray.mp4"));
    Jobs.push_back(J);
  }
  {
    auto Worker = Make();
    std::mutex M;
    std::condition_variable Cv;
    bool Started = false;
    Worker->SetDecodeHook([&](const TPreviewJob&) {
      std::lock_guard<std::mutex> L(M);
      Started = true;
      Cv.notify_all();
    });
    Worker->ResumeLoad();
    {
      std::unique_lock<std::mutex> L(M);
      Cv.wait(L, [&] { return Started; });
    }
    // Destroyed while the first job decodes: the worker ends and nothing more is stored.
  }
  QApplication::processEvents();
  EXPECT_TRUE(Stored.empty());
  EXPECT_EQ(Jobs.size(), 1u);  // the job decoding and the one handed after it
}

TEST_F(BrowserThumbnailWorker, AThousandJobsAllComeBack) {
  TWatchdog Dog;
  const QString Png = MakeTestDir(QStringLiteral("browser-threads")) + QStringLiteral("tiny.png");
  QImage Tiny(8, 8, QImage::Format_RGB32);
  Tiny.fill(Qt::blue);
  ASSERT_TRUE(Tiny.save(Png));
  for (uint64_t i = 1; i <= 1000; ++i) {
    TPreviewJob J;
    J.Id = i;
    J.Kind = pfkPicture;
    J.FileName = Png;
    Jobs.push_back(J);
  }
  auto Worker = Make();
  Worker->ResumeLoad();
  ASSERT_TRUE(WaitFor([&] { return Stored.size() == 1000; }));
  EXPECT_TRUE(Jobs.empty());
  EXPECT_FALSE(Worker->Busy());
  // A pause holds the next job back until the resume.
  TPreviewJob J;
  J.Id = 1001;
  J.FileName = Png;
  Jobs.push_back(J);
  Worker->PauseLoad();
  Worker->ResumeLoad();
  ASSERT_TRUE(WaitFor([&] { return Stored.size() == 1001; }));
}

// A hold (the window saving a video) ends the decode under way without storing it; the resume
// picks that item again, as the browser does with an item whose result never came, and every
// thumbnail comes back made.
TEST_F(BrowserThumbnailWorker, AHoldDropsTheDecodeUnderWayAndTheResumeMakesItAgain) {
  TWatchdog Dog;
  std::vector<TPreviewJob> All;
  for (uint64_t i = 1; i <= 2; ++i) {
    TPreviewJob J;
    J.Id = i;
    J.Kind = pfkVideo;
    J.FileName = MediaFixture(QStringLiteral("gray.mp4"));
    All.push_back(J);
  }
  std::vector<bool> Made(All.size() + 1, false);
  TBitmap32 Placeholder;
  Placeholder.SetSize(4, 4);
  std::unique_ptr<TThreadPreview> Worker;
  Worker = std::make_unique<TThreadPreview>(
      &Context,
      [&]() -> std::optional<TPreviewJob> {
        // The browser's pick: the first item neither stored nor out.
        for (const TPreviewJob& J : All)
          if (std::find(Stored.begin(), Stored.end(), J.Id) == Stored.end() && !Worker->Out(J.Id)) return J;
        return std::nullopt;
      },
      [&](TPreviewResult& R) {
        Stored.push_back(R.Job.Id);
        Made[R.Job.Id] = R.Success && R.Bitmap->Width() > 0;
      },
      Placeholder);
  std::mutex M;
  std::condition_variable Cv;
  bool Started = false, Go = false;
  Worker->SetDecodeHook([&](const TPreviewJob& J) {
    if (J.Id != 1) return;
    std::unique_lock<std::mutex> L(M);
    Started = true;
    Cv.notify_all();
    Cv.wait(L, [&] { return Go; });
  });
  Worker->ResumeLoad();
  {
    std::unique_lock<std::mutex> L(M);
    Cv.wait(L, [&] { return Started; });
  }
  Worker->HoldLoad();
  {
    std::lock_guard<std::mutex> L(M);
    Go = true;
    Cv.notify_all();
  }
  ASSERT_TRUE(WaitFor([&] { return !Worker->Busy(); }));
  EXPECT_TRUE(Stored.empty());
  EXPECT_TRUE(Worker->Paused());
  Worker->SetDecodeHook(nullptr);
  Worker->ResumeLoad();
  ASSERT_TRUE(WaitFor([&] { return Stored.size() == 2; }));
  EXPECT_TRUE(Made[1]);
  EXPECT_TRUE(Made[2]);
}

namespace {

// A grid's tags as the browser keeps them, the worker's results applied at once: an item in Fails
// fails every try (state 0 to 2, 2 to 3, 3 to the final 4), any other succeeds (state 1).
struct TPickList {
  std::vector<int32_t> Tags;
  std::vector<int32_t> Fails;  // kept beside the items, moved with them
  uint64_t Version = 1;
  TPreviewPickCursor Cursor;
  std::vector<int32_t> Picked;  // the items' names (their first tags' order numbers) in pick order
  std::vector<int32_t> Names;
  void Add(int32_t Kind, bool Fail) {
    Names.push_back(int32_t(Tags.size()));
    Tags.push_back(Kind);
    Fails.push_back(Fail);
    ++Version;
  }
  void Reverse() {
    std::reverse(Tags.begin(), Tags.end());
    std::reverse(Fails.begin(), Fails.end());
    std::reverse(Names.begin(), Names.end());
    ++Version;
  }
  // Picks and stores up to Steps items; false when none was due.
  bool Run(int32_t Top, int32_t Steps = 1 << 20) {
    for (int32_t s = 0; s < Steps; ++s) {
      const int32_t i = Cursor.Next(Version, Top, int32_t(Tags.size()), [this](int32_t k) { return Tags[size_t(k)]; });
      if (i < 0) return false;
      Picked.push_back(Names[size_t(i)]);
      int32_t& T = Tags[size_t(i)];
      T = !Fails[size_t(i)] ? T % 10 + 10 : T < 10 ? T + 20 : T + 10;
    }
    return true;
  }
  bool AllFinal() const {
    return std::all_of(Tags.begin(), Tags.end(), [](int32_t T) { return T / 10 == 1 || T / 10 == 4; });
  }
};

}  // namespace

// The worker's order: from the first visible item on, then the rest, failed items tried again only
// once nothing unprocessed is left; a re-sort, new items and a scroll in the middle still bring
// every item to its final state.
TEST(BrowserThumbnailOrder, VisibleFirstRetriesLastAndListChangesMidway) {
  {
    TPickList L;
    for (int32_t i = 0; i < 8; ++i) L.Add(i % 3, i == 1 || i == 5);
    L.Run(3);
    EXPECT_EQ(L.Picked, (std::vector<int32_t>{3, 4, 5, 6, 7, 0, 1, 2, 1, 1, 5, 5}));
    EXPECT_TRUE(L.AllFinal());
    EXPECT_EQ(L.Tags[1], 41);
    EXPECT_EQ(L.Tags[5], 42);
    EXPECT_EQ(L.Tags[0], 10);
  }
  {
    // Re-sorted after five, so the unprocessed items come before where the scans stood.
    TPickList L;
    for (int32_t i = 0; i < 10; ++i) L.Add(2, i == 0);
    L.Run(0, 5);
    L.Reverse();
    L.Run(0, 3);
    EXPECT_EQ(std::vector<int32_t>(L.Picked.end() - 3, L.Picked.end()), (std::vector<int32_t>{9, 8, 7}));
    L.Run(0);
    EXPECT_TRUE(L.AllFinal());
    // New files once all are final, and again after a scroll: each is picked, nothing twice.
    L.Add(0, false);
    L.Run(4);
    L.Add(1, true);
    L.Add(0, false);
    L.Run(11);
    L.Run(0);
    EXPECT_TRUE(L.AllFinal());
    // Each item picked once, a failing one three times (its two further tries).
    for (int32_t Name = 0; Name <= 12; ++Name)
      EXPECT_EQ(std::count(L.Picked.begin(), L.Picked.end(), Name), Name == 0 || Name == 11 ? 3 : 1) << Name;
  }
  {
    // A scroll without a list change: items above the new top still come, after the ones in view.
    TPickList L;
    for (int32_t i = 0; i < 6; ++i) L.Add(0, false);
    L.Run(2, 2);  // 2, 3
    L.Run(4);     // 4, 5, then 0, 1
    EXPECT_EQ(L.Picked, (std::vector<int32_t>{2, 3, 4, 5, 0, 1}));
    EXPECT_TRUE(L.AllFinal());
    EXPECT_FALSE(L.Run(0));
  }
  {
    // Items whose jobs are out are stepped over; a failed item waits while an unprocessed one is out.
    TPickList L;
    for (int32_t i = 0; i < 4; ++i) L.Add(0, false);
    L.Tags[1] = 21;  // failed once
    std::vector<int32_t> Out = {0, 2};
    const auto Pick = [&] {
      return L.Cursor.Next(L.Version, 0, int32_t(L.Tags.size()), [&](int32_t k) { return L.Tags[size_t(k)]; },
                           [&](int32_t k) { return std::count(Out.begin(), Out.end(), k) > 0; });
    };
    EXPECT_EQ(Pick(), 3);
    Out.push_back(3);
    EXPECT_EQ(Pick(), -1);  // 0 and 2 are out unprocessed: no retry of 1 yet
    L.Tags[0] = L.Tags[2] = L.Tags[3] = 10;
    Out.clear();
    EXPECT_EQ(Pick(), 1);
    Out.push_back(1);
    EXPECT_EQ(Pick(), -1);
    L.Tags[1] = 41;
    Out.clear();
    EXPECT_EQ(Pick(), -1);
  }
}
