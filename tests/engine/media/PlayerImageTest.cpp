#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/PlayerTestSupport.h"
#include "engine/effects/Censorship.h"
#include "engine/effects/ClipCorrection.h"
#include "engine/effects/Effects.h"
#include "engine/effects/EffectsManager.h"
#include "engine/media/ImagePlayerDocument.h"
#include "engine/media/OldBackend.h"
#include "engine/project/SplicerClass.h"
#include "engine/media/PlayerImageTitleSupport.h"
#include "plx/PlxLayerShape.h"

namespace {

// A W × H picture with a gradient, saved as PNG in Dir.
QString PlayerImageTestPicture(const QTemporaryDir& Dir, int W, int H, const char* Name = "p.png") {
  QImage I(W, H, QImage::Format_RGB32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) I.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255));
  const QString Path = Dir.filePath(QString::fromLatin1(Name));
  EXPECT_TRUE(I.save(Path));
  return Path;
}

// A layer document whose picture is one colour per interval of IntervalMs.
class TPlayerImageTestDocument : public TImagePlayerDocument {
public:
  bool LoadTemplate(const QString& Text, const QString&) override { return Text == QStringLiteral("ok"); }
  TFloatPoint FormatSize() const override { return Size; }
  void SetFormatSize(const TFloatPoint& S) override { Size = S; }
  TPoint HostSize() const override { return Host; }
  void SetHostSize(const TPoint& S) override { Host = S; }
  void SetViewScale(const TFloatPoint&) override {}
  int32_t PageCount() const override { return 1; }
  QString UserData() const override { return Animation; }
  void ApplyAnimation(const QString&, int64_t) override {}
  void UpdateLayers(int64_t TimeMs, int64_t& Prev, int64_t& Next, int64_t DurationMs, std::atomic<bool>&) override {
    ++Updates;
    LastDurationMs = DurationMs;
    Prev = TimeMs / IntervalMs * IntervalMs;
    Next = Prev + IntervalMs - 1;
    Colour = 0xFF000000u | uint32_t((Prev / IntervalMs) * 40 & 255);
  }
  void PrintFirstPage(TBitmap32& B) override { B.Clear(Colour); }
  void Paint(TBitmap32& B) override { B.Clear(Colour); }
  int32_t LayerCount() const override { return 0; }
  TFloatPoint LayerLocationSize(int32_t) const override { return TFloatPoint(0, 0); }
  void SetLayerLocationSize(int32_t, const TFloatPoint&) override {}
  bool LayerKeepsProportions(int32_t) const override { return false; }
  bool LayerProp(int32_t) const override { return false; }
  void SetLayerProp(int32_t, bool) override {}
  TFloatPoint Size{640, 360};
  TPoint Host{0, 0};
  QString Animation;
  int64_t IntervalMs = 200;
  std::atomic<int> Updates{0};
  std::atomic<int64_t> LastDurationMs{0};
  uint32_t Colour = 0xFF102030u;
};

// Gives P a new test document at each template load; Latest is the one of the last load.
void PlayerImageTestDocuments(TPlayerImage& P, TPlayerImageTestDocument*& Latest, const QString& Animation) {
  P.SetDocumentFactory([&Latest, Animation] {
    auto D = std::make_unique<TPlayerImageTestDocument>();
    D->Animation = Animation;
    Latest = D.get();
    return std::unique_ptr<TImagePlayerDocument>(std::move(D));
  });
}

// Drives P's clock by hand: each Tick moves the tick counter on by Ms, runs one pass of the clock
// and waits until the frame thread has taken a request it made.
class TPlayerImageHandClock {
public:
  TPlayerImageHandClock(TPlayerImage& P, uint32_t Start) : C(*P.ClockThread()), Now(std::make_shared<uint32_t>(Start)) {
    C.DrivenByHand = true;
    C.TickSource = [N = Now] { return *N; };
  }
  void Tick(uint32_t Ms) {
    *Now += Ms;
    Again = C.Step(*Now, Again);
    EXPECT_TRUE(WaitFor([&] { return !C.Hook()->FHook.load(); }));
  }

private:
  TThreadPlayerImage& C;
  std::shared_ptr<uint32_t> Now;
  bool Again = false;
};

// A pan-and-zoom window that keeps nothing.
class TPlayerImageTestTarget : public TRenderTarget {
public:
  ~TPlayerImageTestTarget() override { DetachReferences(); }
  void ShowFrame(const QImage&, double, TColor) override {}
  QSize TargetSize() const override { return QSize(0, 0); }
  void RequestResize(int32_t W, int32_t H) override { Resized.store(int64_t(W) << 32 | H); }
  std::atomic<int64_t> Resized{0};  // the last size asked for, width in the high half
};

}  // namespace

TEST(PlayerImageOpen, OperationsAndEdges) {
  TWatchdog Dog;
  QTemporaryDir Dir;
  TPlayerImage P;
  int Failed = 0;
  std::vector<TPlayState> States;
  P.SetOnOpenFailed([&](TObject*) { ++Failed; });
  P.SetOnState([&](TObject*, TPlayState S) { States.push_back(S); });
  // A missing file.
  EXPECT_FALSE(P.Open(Dir.filePath("none.png"), nullptr, nullptr, nullptr, true, 0, 0));
  EXPECT_EQ(P.LastErrMsg(), QStringLiteral("Open file error: file not exists"));
  EXPECT_EQ(Failed, 1);
  EXPECT_EQ(P.PlayState(), psStop);
  // A title never touches the disk: black picture of the given size, no pan-and-zoom target.
  TRenderTarget* Fake = reinterpret_cast<TRenderTarget*>(&Dog);
  ASSERT_TRUE(P.Open(Dir.filePath("missing.ACDT"), nullptr, nullptr, Fake, true, 320, 180));
  EXPECT_EQ(P.ScreenHandlePZ(), nullptr);
  QImage F = P.CurrentFrame();
  ASSERT_EQ(F.size(), QSize(320, 180));
  EXPECT_EQ(F.pixel(5, 5), 0xFF000000u);
  EXPECT_EQ(P.Duration(), 10000000);
  // A photo takes its duration from the item; OnFileOpen reports 0.
  TVideoItemPhoto Photo;
  Photo.Duration = 3000;
  int64_t OpenDuration = -1;
  P.SetOnFileOpen([&](TObject*, int64_t D, int32_t, int32_t, int32_t&, int32_t&) { OpenDuration = D; });
  bool AudioCalled = false;
  static_cast<TPlayerCustom&>(P).SetOnAudioHook([&](TObject*, int64_t, uint8_t*, int32_t, int32_t, int32_t) {
    AudioCalled = true;
  });
  ASSERT_TRUE(P.Open(PlayerImageTestPicture(Dir, 64, 48), &Photo, nullptr, nullptr, true, 0, 0));
  EXPECT_EQ(OpenDuration, 0);
  EXPECT_EQ(P.Duration(), 3000000);
  EXPECT_EQ(P.PlayState(), psPause);
  EXPECT_EQ(P.GetVideoHookBitsPixel(), 24);
  EXPECT_EQ(P.GetSyncType(), stExternal);
  // Seeks and steps stay inside the clip.
  struct {
    int64_t To, Expected;
  } Seeks[] = {{-5, 0}, {1500000, 1500000}, {9000000, 3000000}};
  for (auto& S : Seeks) {
    P.Seek(S.To, TSeekFlags(), false);
    EXPECT_EQ(P.CurrentPTS(), S.Expected) << S.To;
  }
  P.SetFrameRate(AVRational{25, 1});
  P.StepToNextFrame();
  EXPECT_EQ(P.CurrentPTS(), 3000000);
  P.Seek(0, TSeekFlags(), false);
  P.StepToPreviousFrame();
  EXPECT_EQ(P.CurrentPTS(), 0);
  P.StepToNextFrame();
  EXPECT_EQ(P.CurrentPTS(), 40000);
  P.SetFrameRate(AVRational{30, 0});
  EXPECT_EQ(P.DurFrame(), 40000.0);
  P.StepToNextFrame();
  EXPECT_EQ(P.CurrentPTS(), 40000);
  P.SetFrameRate(AVRational{30000, 1001});
  EXPECT_NEAR(P.DurFrame(), 33366.6667, 0.001);
  EXPECT_EQ(P.GetFrameDuration(), 33366);
  P.SetAudioVolume(200);
  EXPECT_EQ(P.GetAudioVolume(), 128);
  P.SetAudioVolume(40);
  EXPECT_EQ(P.GetAudioVolume(), 40);
  // CurrentFramePTS clamps and reports only a change.
  int Positions = 0;
  P.SetOnPosition([&](TObject*, int64_t) { ++Positions; });
  int64_t At = 40000;
  P.CurrentFramePTS(At);
  EXPECT_EQ(Positions, 0);
  At = -7;
  P.CurrentFramePTS(At);
  EXPECT_EQ(Positions, 1);
  EXPECT_EQ(P.CurrentPTS(), 0);
  // Stop keeps the threads and leaves the no-position value.
  P.Stop(true);
  EXPECT_EQ(P.CurrentPTS(), INT64_MIN);
  EXPECT_NE(P.ClockThread(), nullptr);
  EXPECT_FALSE(AudioCalled);
}

TEST(PlayerImageFrame, ScalingBlurAndCrop) {
  TWatchdog Dog;
  QTemporaryDir Dir;
  struct {
    int W, H;
    bool Blur;
    TPoint Ratio;
    int FilterHeight;
    QSize Expected;
  } Cases[] = {
      {1000, 500, true, {16, 9}, 500, QSize(1000, 562)},
      {400, 600, true, {16, 9}, 600, QSize(1067, 600)},
      {400, 600, true, {0, 9}, 600, QSize(400, 600)},
      {400, 600, true, {16, 9}, 0, QSize(400, 600)},  // the picture's own height: no canvas
      {400, 200, false, {-1, -1}, 100, QSize(200, 100)},
      {400, 200, false, {-1, -1}, 0, QSize(400, 200)},
  };
  for (auto& C : Cases) {
    TVideoItemPhoto Item;
    Item.BlurInfo.UseBackgroundBlur = C.Blur;
    Item.BlurInfo.OutRatio = C.Ratio;
    Item.PositionInfo.Tp = 1;
    TPlayerImage P;
    P.SetFilterHeight(C.FilterHeight);
    ASSERT_TRUE(P.Open(PlayerImageTestPicture(Dir, C.W, C.H), &Item, nullptr, nullptr, true, 0, 0));
    EXPECT_EQ(P.CurrentFrame().size(), C.Expected) << C.W << "x" << C.H;
    if (C.Blur && C.Ratio.X > 0 && C.W == 1000) {
      // The picture sits 31 lines down on the canvas; black was replaced by strips above it.
      const QImage F = P.CurrentFrame();
      EXPECT_EQ(F.pixel(500, 31 + 10), QImage(PlayerImageTestPicture(Dir, 1000, 500, "q.png")).pixel(500, 10));
    }
  }
  // A crop drawn without its source size takes W × H as that size; the crop decides the scale.
  TVideoItemPhoto Item;
  Item.CropInfo.FApply = true;
  Item.CropInfo.W = 200;
  Item.CropInfo.H = 100;
  TPlayerImage P;
  P.SetFilterHeight(50);
  ASSERT_TRUE(P.Open(PlayerImageTestPicture(Dir, 400, 200), &Item, nullptr, nullptr, true, 0, 0));
  EXPECT_EQ(Item.CropInfo.SrcSize.X, 200);
  EXPECT_EQ(Item.CropInfo.SrcSize.Y, 100);
  // sy = 2, the crop is 200 lines of the picture: 200 × 50 / 200 = 50 lines.
  EXPECT_EQ(P.CurrentFrame().height(), 50);
  // A fixed aspect stretches only the display bitmap.
  TPlayerImage A;
  A.SetAspectRatio(2.0f);
  A.SetFilterHeight(60);
  ASSERT_TRUE(A.Open(PlayerImageTestPicture(Dir, 100, 100), nullptr, nullptr, nullptr, true, 0, 0));
  EXPECT_EQ(A.CurrentFrame().size(), QSize(120, 60));
  // Message 2024 rebuilds the display bitmap straight from the picture; other messages do nothing.
  TPlayerImage R;
  R.SetFilterHeight(50);
  ASSERT_TRUE(R.Open(PlayerImageTestPicture(Dir, 100, 100), nullptr, nullptr, nullptr, true, 0, 0));
  R.BitmapOrig().SetSize(40, 20);
  R.WndProc(2023);
  EXPECT_EQ(R.CurrentFrame().size(), QSize(50, 50));
  R.WndProc(2024);
  EXPECT_EQ(R.CurrentFrame().size(), QSize(100, 50));
}

TEST(PlayerImageFrame, BlurredStripsAreCopiedPlainly) {
  TWatchdog Dog;
  QTemporaryDir Dir;
  // Fully transparent strips: blended they would leave the margins black, copied they show.
  TVideoItemPhoto Item;
  Item.BlurInfo.UseBackgroundBlur = true;
  Item.BlurInfo.OutRatio = TPoint{16, 9};
  Item.BlurInfo.BlurTransparent = 0;
  Item.PositionInfo.Tp = 1;
  TPlayerImage P;
  P.SetFilterHeight(300);
  ASSERT_TRUE(P.Open(PlayerImageTestPicture(Dir, 200, 300), &Item, nullptr, nullptr, true, 0, 0));
  const QImage F = P.CurrentFrame();
  ASSERT_EQ(F.size(), QSize(533, 300));
  for (const QPoint At : {QPoint(20, 150), QPoint(510, 150)}) {
    EXPECT_NE(F.pixel(At) & 0xFFFFFFu, 0u) << At.x();
    EXPECT_EQ(qAlpha(F.pixel(At)), 255);
  }
}

TEST(PlayerImageFrame, CensorshipIsDrawnOverTheColourCorrection) {
  TWatchdog Dog;
  QTemporaryDir Dir;
  TVlmQtEffects E;
  E.GrayscaleMode = true;
  TVideoItemPhoto Item;
  Item.EffectsQtData = E.SaveToString();
  ASSERT_FALSE(Item.EffectsQtData.isEmpty());
  const QString Path = PlayerImageTestPicture(Dir, 100, 100);
  TPlayerImage P;
  ASSERT_TRUE(P.Open(Path, &Item, nullptr, nullptr, true, 0, 0));
  const QImage Corrected = P.CurrentFrame();
  EXPECT_EQ(qRed(Corrected.pixel(70, 30)), qGreen(Corrected.pixel(70, 30)));  // grey
  Item.FCensors = std::make_unique<TCensors>();
  TCensorArea& A = *Item.FCensors->GetCensorArea(Item.FCensors->AddCensorshipAt(0));
  A.SetMode(tcmColor);
  A.Color = 0x0000FF;  // red
  A.GetCensorKeyPoint(0)->Rect = TFloatRect(0.5f, 0.5f, 1.0f, 1.0f);
  ASSERT_TRUE(Item.FCensors->Active());
  P.RefrCurrentFrame();
  const QImage Both = P.CurrentFrame();
  EXPECT_EQ(Both.pixel(10, 10), Corrected.pixel(10, 10));  // outside the area: corrected
  EXPECT_NE(Both.pixel(80, 80), Corrected.pixel(80, 80));  // inside: censored
}

TEST(PlayerImageClock, RequestsPositionsAndEnd) {
  TWatchdog Dog;
  QTemporaryDir Dir;
  TVideoItemPhoto Item;
  Item.Duration = 200;  // 0.2 s
  TPlayerImage P;
  std::vector<int64_t> Positions;
  std::vector<TPlayState> States;
  P.SetOnPosition([&](TObject*, int64_t T) { Positions.push_back(T); });
  P.SetOnState([&](TObject*, TPlayState S) { States.push_back(S); });
  P.SetFrameRate(AVRational{25, 1});
  ASSERT_TRUE(P.Open(PlayerImageTestPicture(Dir, 32, 32), &Item, nullptr, nullptr, true, 0, 0));
  TThreadPlayerImage& C = *P.ClockThread();
  C.DrivenByHand = true;
  uint32_t Tick = 0xFFFFFFF0u;  // the counter wraps during the test
  C.TickSource = [&] { return Tick; };
  P.Resume();
  ASSERT_EQ(P.PlayState(), psResume);
  ASSERT_FALSE(C.Started());
  States.clear();
  auto WaitTaken = [&] { EXPECT_TRUE(WaitFor([&] { return !C.Hook()->FHook.load(); })); };
  std::vector<int64_t> Requests;
  bool Again = false;
  for (int i = 0; i < 20 && P.PlayState() == psResume; ++i) {
    Tick += 12;
    const int64_t Before = C.Hook()->PTSHook.load();
    Again = C.Step(Tick, Again);
    if (C.Hook()->PTSHook.load() != Before) Requests.push_back(C.Hook()->PTSHook.load());
    WaitTaken();
  }
  ASSERT_GE(Requests.size(), 3u);
  EXPECT_EQ(Requests[0], 40000);
  EXPECT_EQ(Requests[1], 80000);
  // Positions: once per new frame, the exact position (12 ms steps), then the end.
  ASSERT_GE(Positions.size(), 4u);
  EXPECT_EQ(Positions[0], 48000);
  EXPECT_EQ(Positions[1], 84000);
  EXPECT_EQ(Positions[2], 120000);
  EXPECT_EQ(Positions.back(), 200000);
  ASSERT_EQ(States.size(), 2u);
  EXPECT_EQ(States[0], psEnd);
  EXPECT_EQ(States[1], psPause);
  EXPECT_TRUE(C.FPause.load());
}

TEST(PlayerImageTitle, TemplateSizeAndAnimation) {
  TWatchdog Dog;
  TPlayerImage P;
  TPlayerImageTestDocument* D = nullptr;
  PlayerImageTestDocuments(P, D, QString());
  ASSERT_TRUE(P.Open(QStringLiteral("t.acdt"), nullptr, nullptr, nullptr, true, 64, 36));
  // A text that does not load: False and a black picture.
  EXPECT_FALSE(P.LoadImageFromTemplate(QStringLiteral("broken"), QString(), TPoint{16, 9}));
  EXPECT_EQ(P.CurrentFrame().pixel(1, 1), 0xFF000000u);
  // FilterHeight 0: the format's own height.
  ASSERT_TRUE(P.LoadImageFromTemplate(QStringLiteral("ok"), QString(), TPoint{16, 9}));
  EXPECT_EQ(P.CurrentFrame().size(), QSize(640, 360));
  EXPECT_EQ(P.CurrentFrame().pixel(1, 1) & 0xFFFFFFu, 0x102030u);
  EXPECT_EQ(D->Host, (TPoint{640, 360}));
  // Animated: layers follow the position only outside their interval.
  PlayerImageTestDocuments(P, D, QStringLiteral("anim"));
  P.SetFilterHeight(180);
  ASSERT_TRUE(P.LoadImageFromTemplate(QStringLiteral("ok"), QString(), TPoint{16, 9}));
  EXPECT_TRUE(P.LayersAnimation());
  EXPECT_EQ(P.CurrentFrame().size(), QSize(320, 180));
  const int U0 = D->Updates.load();
  P.Seek(250000, TSeekFlags(), false);
  EXPECT_EQ(D->Updates.load(), U0 + 1);
  EXPECT_EQ(P.FPlxPrevTime.load(), 200);
  EXPECT_EQ(P.FPlxNextTime.load(), 399);
  EXPECT_EQ(P.CurrentFrame().pixel(1, 1) & 0xFF, 40u);
  // A new height lays the title out again.
  P.SetFilterHeight(90);
  EXPECT_EQ(P.CurrentFrame().size(), QSize(160, 90));
  P.SetFilterHeight(100000);
  EXPECT_EQ(P.FilterHeight(), 2160);
}

TEST(PlayerImageTitle, DurationResetsTheLayerIntervalAndTheClockUpdatesOnlyOutsideIt) {
  TWatchdog Dog;
  TPlayerImage P;
  TPlayerImageTestDocument* D = nullptr;
  PlayerImageTestDocuments(P, D, QStringLiteral("anim"));
  P.SetFrameRate(AVRational{25, 1});
  P.SetFilterHeight(36);
  ASSERT_TRUE(P.Open(QStringLiteral("t.acdt"), nullptr, nullptr, nullptr, true, 64, 36));
  ASSERT_TRUE(P.LoadImageFromTemplate(QStringLiteral("ok"), QString(), TPoint{16, 9}));
  P.Seek(250000, TSeekFlags(), false);
  ASSERT_EQ(P.FPlxPrevTime.load(), 200);
  // A new duration recomputes the layers at once and hands them the new duration.
  const int U0 = D->Updates.load();
  P.SetDuration(4000000);
  EXPECT_EQ(D->Updates.load(), U0 + 1);
  EXPECT_EQ(D->LastDurationMs.load(), 4000);
  EXPECT_EQ(P.FPlxPrevTime.load(), 200);
  EXPECT_EQ(P.FPlxNextTime.load(), 399);
  P.SetDuration(4000000);  // unchanged: nothing
  EXPECT_EQ(D->Updates.load(), U0 + 1);
  // Playing from 0 in 10 ms ticks to 0.6 s: the layers change at 200 and 400 ms, so the clock
  // recomputes them three times (the first tick finds the interval of the seek behind it).
  P.Seek(0, TSeekFlags(), false);
  TPlayerImageHandClock Clock(P, 1000);
  P.Resume();
  const int U1 = D->Updates.load();
  while (P.CurrentPTS() < 600000) Clock.Tick(10);
  EXPECT_EQ(D->Updates.load(), U1 + 3);
  EXPECT_EQ(P.FPlxPrevTime.load(), 600);
  EXPECT_EQ(P.BitmapOrig().Pixel(1, 1) & 0xFF, 120u);
  P.Pause();
}

TEST(PlayerImageTitle, LayerDocumentPlaysItsAnimation) {
  TWatchdog Dog;
  // A 720 × 408 title with one text layer shown from 2 s to 8 s.
  const QString Text = PlayerImageTitleText(
      720, 408, 0, {{TFloatRect(100, 100, 600, 300), QStringLiteral("Hi"), 3}},
      PlayerImageTitleAnimation(10000, {QStringLiteral("<ID>3</ID><CutBegin>2000</CutBegin><CutEnd>8000</CutEnd>")}));
  TPlayerImage P;
  P.SetFilterHeight(204);
  ASSERT_TRUE(P.Open(QStringLiteral("t.acdt"), nullptr, nullptr, nullptr, true, 64, 36));
  ASSERT_TRUE(P.LoadImageFromTemplate(Text, QString(), TPoint{16, 9}));
  EXPECT_TRUE(P.LayersAnimation());
  // The format at the frame ratio and the output height.
  EXPECT_EQ(P.CurrentFrame().size(), QSize(362, 204));  // 362.5 rounds to even
  ASSERT_NE(ImagePlayerDocumentView(P.Document()), nullptr);
  auto Lit = [&] {
    const QImage F = P.CurrentFrame();
    int N = 0;
    for (int y = 0; y < F.height(); ++y)
      for (int x = 0; x < F.width(); ++x) N += (F.pixel(x, y) & 0xFFFFFFu) != 0;
    return N;
  };
  EXPECT_EQ(Lit(), 0);  // at 0 s the layer waits, fully transparent
  P.Seek(5000000, TSeekFlags(), false);
  EXPECT_GT(Lit(), 100);
  EXPECT_LE(P.FPlxPrevTime.load(), 5000);
  EXPECT_GE(P.FPlxNextTime.load(), 5000);
  P.Seek(9000000, TSeekFlags(), false);
  EXPECT_EQ(Lit(), 0);
  // Played by the clock from 1 s in 100 ms ticks: the layer shows from 2 s on.
  P.Seek(1000000, TSeekFlags(), false);
  TPlayerImageHandClock Clock(P, 0);
  P.Resume();
  int LitBefore = -1;
  while (P.CurrentPTS() < 2500000) {
    if (P.CurrentPTS() >= 1700000 && LitBefore < 0) LitBefore = Lit();
    Clock.Tick(100);
  }
  P.Pause();
  EXPECT_EQ(LitBefore, 0);
  EXPECT_GT(Lit(), 100);
  // A text the engine refuses: False, an empty document and a black picture.
  EXPECT_FALSE(P.LoadImageFromTemplate(QStringLiteral("<?xml version=\"1.0\"?><Nope/>"), QString(), TPoint{16, 9}));
  EXPECT_EQ(P.Document()->PageCount(), 0);
  EXPECT_EQ(Lit(), 0);
  EXPECT_FALSE(P.LayersAnimation());
}

TEST(PlayerImageTitle, FormatSizeKeepsImageAndTextProportions) {
  TPlayerImage P;
  std::unique_ptr<TImagePlayerDocument> D = NewImagePlayerPlxDocument();
  TPlxView* V = ImagePlayerDocumentView(D.get());
  V->Empty();
  V->Format()->SetSize(TFloatPoint(400, 200));
  V->ApplyPageSize(TFloatPoint(400, 200));
  auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
  TPlxLayerText* T = TPlxLayerText::Create(Page);
  T->SetLocation(TFloatRect(0, 0, 100, 40));
  TPlxLayerShapeRect* R = TPlxLayerShapeRect::Create(Page);
  R->SetLocation(TFloatRect(0, 0, 100, 40));
  const bool Prop = T->Prop();
  P.PlxViewSetFormatSize(D.get(), TFloatPoint(800, 200));
  EXPECT_EQ(D->FormatSize().X, 800.f);
  const TFloatPoint TS = T->LocationSize();
  EXPECT_NEAR(TS.Y / TS.X, 0.4, 1e-3) << TS.X << " x " << TS.Y;
  EXPECT_EQ(T->Prop(), Prop);
  // Other layers follow the page as it stretches.
  const TFloatPoint RS = R->LocationSize();
  EXPECT_NEAR(RS.X, 200, 1e-3);
  EXPECT_NEAR(RS.Y, 40, 1e-3);
}

TEST(PlayerImageLife, PlaybackWorkerSeeksAndDestruction) {
  TWatchdog Dog;
  QTemporaryDir Dir;
  const QString Path = PlayerImageTestPicture(Dir, 160, 90);
  {
    TPlayerImage Never;  // opened, never resumed
    TVideoItemPhoto Item;
    ASSERT_TRUE(Never.Open(Path, &Item, nullptr, nullptr, true, 0, 0));
  }
  TVideoItemPhoto Item;
  Item.Duration = 60000;
  auto P = std::make_unique<TPlayerImage>();
  P->SetFilterHeight(45);
  std::atomic<int> Frames{0};
  std::atomic<bool> WrongSize{false};
  // Seeks report the position of their moment (the clock runs meanwhile); every frame is 45 lines.
  P->SetOnVideoHook([&](TObject*, QImage& I, int64_t, bool&) {
    if (I.height() != 45) WrongSize = true;
    ++Frames;
  });
  P->SetFrameRate(AVRational{25, 1});
  ASSERT_TRUE(P->Open(Path, &Item, nullptr, nullptr, true, 0, 0));
  P->SetTriggerEventInMainThread(true);
  P->Resume();
  std::thread Worker([&] {
    for (int i = 0; i < 50; ++i) {
      P->Seek(i * 40000, TSeekFlags(), false);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  EXPECT_TRUE(WaitFor([&] { return Frames.load() >= 5; }));
  Worker.join();
  EXPECT_FALSE(WrongSize.load());
  // Stopped with events still queued: they are dropped, then the player goes.
  P->Stop(false);
  const int AtStop = Frames.load();
  QCoreApplication::processEvents();
  EXPECT_EQ(Frames.load(), AtStop);
  P->Resume();  // nothing: no file is open
  P.reset();
  QCoreApplication::processEvents();
}

// Clearing the position handler: no call of the old handler runs once SetOnPosition(nullptr) has
// returned, whether the clock thread calls it directly or a report was posted before the clear.
TEST(PlayerImageEvents, NoPositionCallAfterItsHandlerIsCleared) {
  TWatchdog Dog;
  QTemporaryDir Dir;
  const QString Path = PlayerImageTestPicture(Dir, 32, 32);
  TVideoItemPhoto Item;
  Item.Duration = 600000;
  TPlayerImage P;
  ASSERT_TRUE(P.Open(Path, &Item, nullptr, nullptr, true, 0, 0));
  std::atomic<int> Cleared{0};  // the last round whose handler was cleared
  std::atomic<int> Calls{0};
  std::atomic<bool> Late{false};
  // Each round's handler: a call that starts, or is still running, after its round was cleared is late.
  auto Handler = [&](int Round) {
    return [&, Round](TObject*, int64_t) {
      if (Cleared.load() >= Round) Late = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (Cleared.load() >= Round) Late = true;
      ++Calls;
    };
  };
  // The clock thread calls the handler itself.
  P.SetTriggerEventInMainThread(false);
  P.Resume();
  for (int Round = 1; Round <= 12; ++Round) {
    const int Before = Calls.load();
    P.SetOnPosition(Handler(Round));
    ASSERT_TRUE(WaitFor([&] { return Calls.load() != Before; }));
    P.SetOnPosition(nullptr);
    Cleared = Round;
  }
  // The clock thread calls the handler it has taken one report after another: once it has called a
  // handler set after the last clear, no call of a cleared one can start or run any more.
  {
    const int Before = Calls.load();
    P.SetOnPosition(Handler(13));
    ASSERT_TRUE(WaitFor([&] { return Calls.load() != Before; }));
    P.SetOnPosition(nullptr);
  }
  EXPECT_FALSE(Late.load());
  // Reports posted to the main thread before the clear are dropped with the handler.
  P.Pause();
  P.SetTriggerEventInMainThread(true);
  P.SetOnPosition(Handler(100));
  const int Before = Calls.load();
  std::thread Other([&] {
    int64_t At = 80000;
    P.CurrentFramePTS(At);
  });
  Other.join();
  P.SetOnPosition(nullptr);
  Cleared = 100;
  QCoreApplication::processEvents();
  EXPECT_EQ(Calls.load(), Before);
  EXPECT_FALSE(Late.load());
  // A handler may clear itself from within its own call.
  int Own = 0;
  P.SetOnPosition([&](TObject*, int64_t) {
    ++Own;
    P.SetOnPosition(nullptr);
  });
  int64_t At = 120000;
  P.CurrentFramePTS(At);
  At = 160000;
  P.CurrentFramePTS(At);
  EXPECT_EQ(Own, 1);
}

// The file name and the last error are read on other threads while the player opens, stops and
// answers stream questions: a question about a stream that is not there leaves the name alone.
TEST(PlayerImageEvents, NameAndErrorReadAcrossThreads) {
  TWatchdog Dog;
  QTemporaryDir Dir;
  const QString Path = PlayerImageTestPicture(Dir, 32, 32);
  TVideoItemPhoto Item;
  TPlayerImage P;
  ASSERT_TRUE(P.Open(Path, &Item, nullptr, nullptr, true, 0, 0));
  std::atomic<bool> Done{false};
  std::atomic<bool> Lost{false};
  std::thread Asker([&] {
    while (!Done.load()) {
      if (P.VideoStreamInfo(1).Width != -1) Lost = true;
      (void)P.LastErrMsg();
    }
  });
  for (int i = 0; i < 200; ++i) {
    if (P.GetFileName() != Path || P.VideoStreamInfo(0).Width != 32) Lost = true;
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(P.Open(Dir.filePath(QStringLiteral("missing.png")), &Item, nullptr, nullptr, true, 0, 0));
    EXPECT_EQ(P.LastErrMsg(), QStringLiteral("Open file error: file not exists"));
    EXPECT_TRUE(P.GetFileName().isEmpty());
    ASSERT_TRUE(P.Open(Path, &Item, nullptr, nullptr, true, 0, 0));
    EXPECT_TRUE(P.LastErrMsg().isEmpty());
  }
  Done = true;
  Asker.join();
  EXPECT_FALSE(Lost.load());
  EXPECT_EQ(P.GetFileName(), Path);
}

// The handlers are swapped on a loader's thread (saved, cleared, put back) while the main thread
// sets them anew: each read is a whole handler, and the one set last is the one that answers.
TEST(PlayerImageEvents, HandlersSwappedAcrossThreads) {
  TWatchdog Dog;
  TPlayerImage P;
  std::atomic<int> Answered{0};
  const auto Mine = [&](int Mark) { return [&, Mark](TObject*, TPlayState) { Answered = Mark; }; };
  std::thread Loader([&] {
    for (int i = 0; i < 200; ++i) {
      const TPlayerCustom::TPlayStateEvent State = P.OnState();
      const TPlayerCustom::TFileOpenEvent FileOpen = P.OnFileOpen();
      P.SetOnState(nullptr);
      P.SetOnFileOpen(nullptr);
      P.SetOnState(State);
      P.SetOnFileOpen(FileOpen);
    }
  });
  for (int i = 0; i < 200; ++i) {
    P.SetOnState(Mine(1));
    if (const TPlayerCustom::TPlayStateEvent Now = P.OnState()) Now(&P, psStop);
  }
  Loader.join();
  P.SetOnState(Mine(2));
  const TPlayerCustom::TPlayStateEvent Last = P.OnState();
  ASSERT_TRUE(Last);
  Last(&P, psStop);
  EXPECT_EQ(Answered.load(), 2);
}

class PlayerImagePanZoom : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override { TRenderOpenGL::SetOpenGLForbidden(!GetParam()); }
  void TearDown() override { TRenderOpenGL::SetOpenGLForbidden(false); }
};

TEST_P(PlayerImagePanZoom, FramesOfTheMovingRectangleAtTheTargetSize) {
  TWatchdog Dog;
  QTemporaryDir Dir;
  TVideoItemPhoto Item;
  Item.Duration = 2000;
  Item.PanZoomInfo.Apply = true;
  Item.PanZoomInfo.RectBgn = TFloatRect(0.1f, 0.2f, 0.5f, 0.6f);
  Item.PanZoomInfo.RectEnd = TFloatRect(0.0f, 0.0f, 1.0f, 1.0f);
  {
    TVideoEffectsManager M;
    M.FlipHEffect()->Enabled = true;
    Item.EffectsData = M.SaveToString();
  }
  TPlayerImageTestTarget Target;
  TPlayerImage P;
  P.SetTriggerEventInMainThread(false);
  P.SetFilterHeight(60);
  std::mutex Lock;
  std::vector<QSize> Sizes;
  P.SetOnVideoHook([&](TObject*, QImage& I, int64_t, bool&) {
    std::lock_guard<std::mutex> L(Lock);
    Sizes.push_back(I.size());
  });
  ASSERT_TRUE(P.Open(PlayerImageTestPicture(Dir, 200, 100), &Item, nullptr, &Target, true, 0, 0));
  // The narrower rectangle is RectBgn: 80 × 40 pixels, so 120 × 60 at 60 lines.
  EXPECT_EQ(P.ClockThread()->Hook()->TargetWidth.load(), 120);
  EXPECT_EQ(P.ClockThread()->Hook()->TargetHeight.load(), 60);
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> L(Lock);
    return !Sizes.empty();
  }));
  std::lock_guard<std::mutex> L(Lock);
  EXPECT_EQ(Sizes.front(), QSize(120, 60));
  // At position 0 of a flipped photo the rectangle is RectBgn mirrored.
  const TFloatRect R = P.ClockThread()->Hook()->fCurRectPanZoom;
  EXPECT_NEAR(R.Left, 0.5f, 1e-5);
  EXPECT_NEAR(R.Top, 0.2f, 1e-5);
  EXPECT_NEAR(R.Right, 0.9f, 1e-5);
  EXPECT_NEAR(R.Bottom, 0.6f, 1e-5);
}

TEST_P(PlayerImagePanZoom, ProgressFollowsTheTimeWindowAndTheWindowIsSized) {
  TWatchdog Dog;
  QTemporaryDir Dir;
  const TFloatRect Bgn(0.1f, 0.2f, 0.5f, 0.6f), End(0.0f, 0.0f, 1.0f, 1.0f);
  const TFloatRect Mid(0.05f, 0.1f, 0.75f, 0.8f);
  struct {
    int64_t TimeBgn, Duration, At;
    TFloatRect Expected;
  } Cases[] = {
      {1000, 2000, 0, Bgn},       {1000, 2000, 1000000, Bgn}, {1000, 2000, 2000000, Mid},
      {1000, 2000, 3000000, End}, {1000, 2000, 3500000, End}, {-1, 2000, 2000000, Mid},
      {-1, 2000, 4000000, End},   {1000, 0, 999000, Bgn},     {1000, 0, 1000000, End},
  };
  const QString Path = PlayerImageTestPicture(Dir, 200, 100);
  for (const auto& C : Cases) {
    TVideoItemPhoto Item;
    Item.Duration = 4000;
    Item.PanZoomInfo.Apply = true;
    Item.PanZoomInfo.RectBgn = Bgn;
    Item.PanZoomInfo.RectEnd = End;
    Item.PanZoomInfo.TimeBgn = C.TimeBgn;
    Item.PanZoomInfo.Duration = C.Duration;
    if (C.TimeBgn < 0) Item.Duration = 4000;
    TPlayerImageTestTarget Target;
    TPlayerImage P;
    P.SetTriggerEventInMainThread(false);
    P.SetFilterHeight(60);
    std::mutex Lock;
    std::vector<std::pair<int64_t, TFloatRect>> Drawn;
    P.SetOnVideoHook([&](TObject*, QImage&, int64_t At, bool&) {
      // Runs on the frame thread, right after it drew the rectangle.
      std::lock_guard<std::mutex> L(Lock);
      Drawn.emplace_back(At, P.ClockThread()->Hook()->fCurRectPanZoom);
    });
    ASSERT_TRUE(P.Open(Path, &Item, nullptr, &Target, true, 0, 0));
    P.Seek(C.At, TSeekFlags(), false);
    TFloatRect R;
    ASSERT_TRUE(WaitFor([&] {
      std::lock_guard<std::mutex> L(Lock);
      for (const auto& D : Drawn)
        if (D.first == C.At) {
          R = D.second;
          return true;
        }
      return false;
    }));
    EXPECT_NEAR(R.Left, C.Expected.Left, 1e-5) << C.TimeBgn << " " << C.At;
    EXPECT_NEAR(R.Top, C.Expected.Top, 1e-5) << C.TimeBgn << " " << C.At;
    EXPECT_NEAR(R.Right, C.Expected.Right, 1e-5) << C.TimeBgn << " " << C.At;
    EXPECT_NEAR(R.Bottom, C.Expected.Bottom, 1e-5) << C.TimeBgn << " " << C.At;
  }
  // Without an OnVideoHook handler nothing is drawn, but the window takes the output size, and a
  // new output height resizes it from RectBgn.
  TVideoItemPhoto Item;
  Item.Duration = 2000;
  Item.PanZoomInfo.Apply = true;
  Item.PanZoomInfo.RectBgn = TFloatRect(0.0f, 0.0f, 0.5f, 0.5f);
  Item.PanZoomInfo.RectEnd = End;
  TPlayerImageTestTarget Target;
  TPlayerImage P;
  P.SetFilterHeight(60);
  ASSERT_TRUE(P.Open(Path, &Item, nullptr, &Target, true, 0, 0));
  ASSERT_TRUE(WaitFor([&] { return Target.Resized.load() == (int64_t(120) << 32 | 60); }));
  P.SetFilterHeight(30);
  EXPECT_EQ(P.ClockThread()->Hook()->TargetWidth.load(), 60);
  EXPECT_EQ(P.ClockThread()->Hook()->TargetHeight.load(), 30);
}

INSTANTIATE_TEST_SUITE_P(PlayerImage, PlayerImagePanZoom, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& I) { return I.param ? "OpenGL" : "CPU"; });
