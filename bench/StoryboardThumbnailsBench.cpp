// The storyboard thumbnails of the background renderer.
//
// Thumbnails/Video320x240: one renderer makes the thumbnails of 320 x 240 H.264 clips (each with a
// turn, sepia and blur in its chain and a brightness), in thumbnails per second; "ratio" is the time
// against a bare decode of the same frames (open, two frames, a 32-bit copy, close) timed in the same
// run (one decoding thread, as the renderer uses). The renderer should reach at least 50 thumbnails per second.
// Thumbnails/RefillAfterRatioChange: a generated storyboard of 1,000 clips (700 of those videos, 200
// 640 x 480 photos, 50 titles, 50 slides; one in ten with a censorship area), all thumbnails made
// once, then per iteration the project's ratio switches between 4:3 and 16:9, every clip is queued
// again, and the wall time runs until the last picture reached its storyboard frame.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QObject>
#include <QTemporaryDir>
#include <memory>
#include <thread>
#include <vector>

#include "BenchMedia.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "platform/media/FFDecoder.h"
#include "platform/raster/Bitmap32.h"

namespace {

const QString kThumbBenchEffects = QStringLiteral("<Effects><Rotate Enabled=\"-1\"/><Sepia/><Blur/></Effects>");

// A storyboard whose thumbnail size follows the project's video size, as the main window keeps it.
class TThumbBenchBoard : public TStoryboardModel {
public:
  int32_t StoryBoardRatioX() const override { return RatioX; }
  int32_t StoryBoardRatioY() const override { return RatioY; }
  int32_t RatioX = 640, RatioY = 480;
};

struct TThumbBenchData {
  QTemporaryDir Dir{QDir::tempPath() + QStringLiteral("/tessaromedia-bench-thumbs-XXXXXX")};
  QStringList Videos, Photos;
  std::vector<std::unique_ptr<TVideoItemFile>> Probed;
  bool Ok = false;
};

TThumbBenchData& ThumbBenchData() {
  static TThumbBenchData B;
  static bool made = false;
  if (made) return B;
  made = true;
  for (int i = 0; i < 10; ++i) {
    B.Videos << MakeBenchFile(QStringLiteral("thumb%1.mp4").arg(i),
                              {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("testsrc=size=320x240:rate=25:duration=2"), QStringLiteral("-c:v"),
                               QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(qRgb(20 * i, 120, 200));
    B.Photos << B.Dir.path() + QStringLiteral("/photo%1.jpg").arg(i);
    picture.save(B.Photos.last(), "JPEG");
    auto probed = std::make_unique<TVideoItemFile>();
    probed->LoadFromFileVideo(B.Videos.last());
    B.Probed.push_back(std::move(probed));
  }
  B.Ok = !B.Videos.contains(QString());
  return B;
}

TThumbnailClipCopy ThumbBenchVideoCopy(const TVideoItemFile& V) {
  TThumbnailClipCopy c;
  c.Valid = true;
  c.ID = 1;
  c.TypeItem = tiVideo;
  c.VideoFile = V.VideoFile;
  c.VideoSize = V.VideoSize;
  c.CutEnd = V.CutEnd;
  c.EffectsData = kThumbBenchEffects;
  c.UpdateVideo.Brightness = 10;
  c.S = TPoint(320, 240);
  c.R = TPoint(4, 3);
  c.VideoWH = TPoint(320, 240);
  return c;
}

// The bare decode of the frame a thumbnail shows: open, two frames, a 32-bit copy, close.
void ThumbBenchBareDecode(const QString& File) {
  TFFDecoder d;
  d.SetBitmapBitsPixel(32);
  d.SetDecodeThreadCount(1);
  QImage frame;
  if (d.LoadFile(File) && d.Decode(-1) && d.Decode(-1)) d.CopyToBitmap(frame);
  d.CloseFile();
  benchmark::DoNotOptimize(frame.width());
}

void BM_ThumbnailsVideo320x240(benchmark::State& State) {
  TThumbBenchData& B = ThumbBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  std::vector<TThumbnailClipCopy> clips;
  for (const auto& v : B.Probed) clips.push_back(ThumbBenchVideoCopy(*v));
  TThumbnailRenderer renderer;
  TThumbnailIcons icons;
  double rendered = 0, bare = 0;
  for (auto _ : State) {
    auto start = Clock::now();
    for (const TThumbnailClipCopy& c : clips) {
      TBitmap32 paint;
      renderer.Render(c, paint, icons);
      benchmark::DoNotOptimize(paint.Width());
    }
    rendered += Seconds(Clock::now() - start);
    start = Clock::now();
    for (const TThumbnailClipCopy& c : clips) ThumbBenchBareDecode(c.VideoFile);
    bare += Seconds(Clock::now() - start);
  }
  const double count = double(State.iterations()) * double(clips.size());
  State.counters["thumbnails_per_s"] = rendered > 0 ? count / rendered : 0;
  State.counters["ratio"] = bare > 0 ? rendered / bare : 0;
}
BENCHMARK(BM_ThumbnailsVideo320x240)->Unit(benchmark::kMillisecond)->Iterations(10);

// Runs posted calls until the renderer is idle with nothing queued, then once more for the last
// posted pictures.
void ThumbBenchDrain() {
  while (ThumbnailQueueCount() > 0 || ThumbnailThreadBusy()) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  QCoreApplication::processEvents();
}

void BM_ThumbnailsRefillAfterRatioChange(benchmark::State& State) {
  TThumbBenchData& B = ThumbBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  TThumbBenchBoard board;
  board.SetFrameSize(160, 120);
  TProjectSplicer project;
  project.StoryBoard = &board;
  project.NewProject();
  TBitmap32 preview(32, 24);
  for (int i = 0; i < 1000; ++i) {
    std::unique_ptr<TVideoItem> v;
    const int kind = i % 20;
    if (kind < 14) {
      v = TProjectSplicer::DuplicateItem(*B.Probed[size_t(i % 10)]);
    } else if (kind < 18) {
      auto photo = std::make_unique<TVideoItemPhoto>();
      photo->PhotoFile = B.Photos[i % 10];
      photo->PhotoSize = TPoint(640, 480);
      v = std::move(photo);
    } else if (kind == 18) {
      v = std::make_unique<TVideoItemTitles>();
    } else {
      v = std::make_unique<TVideoItemSlide>();
    }
    v->EffectsData = kThumbBenchEffects;
    v->UpdateVideo.Brightness = 10;
    if (i % 10 == 0) v->Censors()->GetCensorArea(v->Censors()->AddCensorship())->AddKeyPoint(500);
    project.AddItem(std::move(v), false, true, -1, true, &preview);
  }
  project.VideoWidth = 640;
  project.VideoHeigth = 480;
  project.SetRatio(4, 3);
  QObject context;
  ApplicationClosing = false;
  StartThumbnailThread(&project, &context);
  const int32_t count = board.FrameList().Count();
  for (int32_t i = 0; i < count; ++i) ThumbnailQueueAddUnique(i);
  ThumbBenchDrain();
  bool wide = false;
  for (auto _ : State) {
    wide = !wide;
    project.VideoWidth = wide ? 854 : 640;
    project.SetRatio(wide ? 16 : 4, wide ? 9 : 3);
    board.RatioX = project.VideoWidth;
    board.RatioY = project.VideoHeigth;
    for (int32_t i = 0; i < count; ++i) ThumbnailQueueAddUnique(i);
    ThumbBenchDrain();
  }
  CloseThumbnailThread();
  ApplicationClosing = false;
  State.counters["clips"] = count;
}
BENCHMARK(BM_ThumbnailsRefillAfterRatioChange)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace
