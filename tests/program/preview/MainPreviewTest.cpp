#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <thread>
#include <vector>

#include "program/window/Main.h"
#include "program/MainOverlaySupport.h"
#include "engine/audio/BassPlayer.h"
#include "engine/preview/Players.h"
#include "engine/transitions/TransitionTables.h"
#include "controls/ImageButton.h"
#include "controls/TimePosbarAccess.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/Consts.h"
#include "program/routines/LibMainFormFrames.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/PlayerTestSupport.h"
#include "platform/base/MainThread.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/PreviewFixtures.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// The preview window with the helpers of these tests.
struct TPreviewTestWindow : TPreviewWindow {
  // Count "gray.mp4" clips joined by 0.5-s transitions; False when the fixture does not probe.
  bool AddGrayClips(int Count) {
    for (int i = 0; i < Count; ++i) {
      TVideoItemFile* V = B.AddVideo(MediaFixture(QStringLiteral("gray.mp4")));
      if (!V) return false;
      V->Transition.Duration = 500;
    }
    return true;
  }
  // Two gray clips with their players, standing at the project's start.
  bool GrayClipsAtStart() {
    if (!AddGrayClips(2)) return false;
    MakePlayers();
    Main.FFPlayersSeek(0, true, true);
    return true;
  }
  void ZeroOffsets() {
    for (int32_t i = 0; i < B.Count(); ++i) {
      B.Item(i)->time_offset_us = -1;
      B.Item(i)->time_offset_abs = -1;
    }
  }
  // Draws the page with Marker, runs one view tick and tells whether it drew a picture.
  bool TickDrew() {
    Page()->Bitmap()->Clear(0xFF123456u);
    TickPreview(Main);
    return Page()->Bitmap()->Pixel(400, 225) != 0xFF123456u;
  }
};


// A 640 x 360 clip of 2 s with sound whose smooth picture (the geq expressions Pattern) changes all
// over from one frame to the next: a wrong frame never passes for the right one.
QString WavesClip(const QString& Name, const QString& Pattern) {
  return MakeMediaFile(Name, {"-f", "lavfi", "-i",
                              QStringLiteral("color=c=black:s=640x360:r=25:d=2,format=yuv420p,geq=") + Pattern, "-f",
                              "lavfi", "-i", "sine=f=440:d=2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "25",
                              "-qp", "0", "-c:a", "aac", "-shortest"});
}

// Picture N of File as the ffmpeg program decodes it, resized to the 800 x 450 preview.
bool DecodedPicture(const QString& File, int N, TBitmap32& Out) {
  const QString Png = MakeMediaFile(QStringLiteral("%1-%2.png").arg(QFileInfo(File).completeBaseName()).arg(N),
                                    {"-i", File, "-vf", QStringLiteral("select=eq(n\\,%1)").arg(N), "-frames:v", "1",
                                     "-update", "1", "-pix_fmt", "rgb24"});
  if (Png.isEmpty()) return false;
  Out.LoadFromFile(Png);
  ResizeBitmap32(&Out, 800, 450, true);
  return Out.Width() == 800 && Out.Height() == 450;
}

// The preview's part of the page bitmap (the page's bitmap may be larger): its top-left 800 x 450.
std::unique_ptr<TBitmap32> PreviewPart(const TBitmap32& Page) {
  auto Part = std::make_unique<TBitmap32>(800, 450);
  for (int32_t y = 0; y < 450 && y < Page.Height(); ++y)
    for (int32_t x = 0; x < 800 && x < Page.Width(); ++x) Part->SetPixel(x, y, Page.Pixel(x, y));
  return Part;
}

// The picture number of a source time stamp of a 25-frames/s clip.
int PictureAt(int64_t PTS) { return int((PTS + 20000) / 40000); }

// Whether Shown looks like Reference: colour channels off by at most 3 on average and by at most 24
// on all but 1 % of the pixels (the decoders' colour conversions differ slightly). On a mismatch
// both pictures are written and their paths given.
::testing::AssertionResult LooksLike(const TBitmap32& Shown, const TBitmap32& Reference, const QString& Name) {
  if (Shown.Width() != Reference.Width() || Shown.Height() != Reference.Height())
    return ::testing::AssertionFailure() << "size " << Shown.Width() << "x" << Shown.Height() << " vs "
                                         << Reference.Width() << "x" << Reference.Height();
  double Sum = 0;
  int64_t Far = 0;
  const int64_t Pixels = int64_t(Shown.Width()) * Shown.Height();
  for (int32_t y = 0; y < Shown.Height(); ++y)
    for (int32_t x = 0; x < Shown.Width(); ++x) {
      const TColor32 A = Shown.Pixel(x, y), B = Reference.Pixel(x, y);
      int Worst = 0;
      for (int Shift : {0, 8, 16}) {
        const int D = std::abs(int((A >> Shift) & 0xFF) - int((B >> Shift) & 0xFF));
        Sum += D;
        Worst = std::max(Worst, D);
      }
      if (Worst > 24) ++Far;
    }
  const double Mean = Sum / (3.0 * double(Pixels));
  if (Mean <= 3.0 && Far * 100 <= Pixels) return ::testing::AssertionSuccess();
  // Beside the run's own folder, which goes when the run ends.
  const QString Dir = QDir::cleanPath(TestRootDir() + QStringLiteral("/..")) + QStringLiteral("/tessaromedia-mismatch-%1/")
                                                                                .arg(QCoreApplication::applicationPid());
  QDir().mkpath(Dir);
  const QString ShownFile = Dir + Name + QStringLiteral("-shown.png");
  const QString ReferenceFile = Dir + Name + QStringLiteral("-reference.png");
  Shown.ToImage().save(ShownFile);
  Reference.ToImage().save(ReferenceFile);
  return ::testing::AssertionFailure() << Name.toStdString() << ": mean difference " << Mean << ", " << Far
                                       << " pixels far off; see " << ShownFile.toStdString() << " and "
                                       << ReferenceFile.toStdString();
}
}  // namespace

// The start offsets of the items: the edge cases of the time axis, with speed 0 read as 1.
TEST(MainPreview, TimeOffsetsFollowLengthsSpeedsAndTransitions) {
  struct TCase {
    const char* Name;
    std::vector<std::function<std::unique_ptr<TVideoItem>()>> Items;
    std::vector<int64_t> Abs, Us;
  };
  const std::vector<TCase> Cases = {
      {"three items with 1-s and 2-s transitions",
       {[] { return PreviewTimedVideo(0, 10000, 1, 1000); }, [] { return PreviewTimedPhoto(5000, 1, 2000); },
        [] { return PreviewTimedPhoto(8000, 1, 0); }},
       {0, 9000000, 12000000},
       {0, 9000000, 12000000}},
      {"a first video at speed 2",
       {[] { return PreviewTimedVideo(2000, 12000, 2, 500); }, [] { return PreviewTimedPhoto(3000, 1, 0); }},
       {0, 9500000},
       {0, 4500000}},
      {"a transition longer than half its item is subtracted in full",
       {[] { return PreviewTimedPhoto(4000, 1, 3000); }, [] { return PreviewTimedPhoto(4000, 1, 0); }},
       {0, 1000000},
       {0, 1000000}},
      {"speed 0 counts as 1",
       {[] { return PreviewTimedVideo(0, 6000, 0, 0); }, [] { return PreviewTimedPhoto(3000, 1, 0); }},
       {0, 6000000},
       {0, 6000000}},
      {"photos are never speed-scaled",
       {[] { return PreviewTimedPhoto(4000, 1, 0); }, [] { return PreviewTimedPhoto(3000, 1, 0); }},
       {0, 4000000},
       {0, 4000000}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPreviewTestWindow W;
    for (const auto& Make : C.Items) W.B.Add(Make());
    W.ZeroOffsets();
    W.Main.InitTimesOffset();
    for (int32_t i = 0; i < W.B.Count(); ++i) {
      EXPECT_EQ(W.B.Item(i)->time_offset_abs, C.Abs[size_t(i)]) << i;
      EXPECT_EQ(W.B.Item(i)->time_offset_us, C.Us[size_t(i)]) << i;
    }
  }
}

// The searches: an exact end gives the next item, beyond the end the bar's search gives the last
// item and the time search the count; a clip at speed 0 counts at its length.
TEST(MainPreview, ItemSearchesAtEndsAndBeyond) {
  TPreviewTestWindow W;
  W.B.Add(PreviewTimedVideo(0, 10000, 0, 1000));
  W.B.Add(PreviewTimedPhoto(5000, 1, 0));
  W.B.Add(PreviewTimedVideo(0, 4000, 2, 0));
  W.Main.InitTimesOffset();  // starts 0, 9 s, 14 s; ends 10, 14, 16 s
  SetTimePosbarMax(W.Main.ProgressBar, 100000);
  struct TCase {
    int64_t Ms;
    int32_t AtPos, AtBar;
  };
  for (const TCase& C : std::vector<TCase>{{0, 0, 0}, {9999, 0, 0}, {10000, 1, 1}, {14000, 2, 2}, {15999, 2, 2},
                                          {16000, 3, 2}, {99000, 3, 2}}) {
    SCOPED_TRACE(C.Ms);
    EXPECT_EQ(W.Main.GetFrameIndexToPos(C.Ms), C.AtPos);
    W.Main.SetProgressBarPosition(C.Ms);
    ASSERT_EQ(W.Main.ProgressBarPosition(), C.Ms);
    EXPECT_EQ(W.Main.GetFrameIndexToCurrentPos(), C.AtBar);
  }
  EXPECT_EQ(W.Main.GetFirstVideoIndex(), 0);
}

// Volumes reach the players clamped to 0..128, inside a transition (a part of the level) and outside.
TEST(MainPreview, VolumesAreClampedForThePlayers) {
  TPreviewTestWindow W;
  struct TCase {
    int32_t Volume;
    double Part;
    int32_t Expected;
  };
  for (const TCase& C : std::vector<TCase>{{150, 1.0, 128}, {300, 1.0, 128}, {-5, 1.0, 0}, {100, 1.0, 100},
                                          {150, 0.5, 75}, {300, 0.5, 128}, {-5, 0.5, 0}}) {
    TVideoItem* Item = W.B.Add(PreviewTimedPhoto(1000, 1, 0));
    Item->Volume = C.Volume;
    EXPECT_EQ(W.Main.PreviewItemVolume(W.B.IndexOf(Item), 0, C.Part), C.Expected) << C.Volume << " x " << C.Part;
  }
  EXPECT_EQ(W.Main.PreviewItemVolume(99, 0, 1.0), 0);
}

// A transition index outside the table (none, or a damaged stored value) draws effect 51 without a
// mask; an index inside draws its own effect.
TEST(MainPreview, TransitionIndexOutsideTheTableDrawsEffect51) {
  EXPECT_EQ(TMainForm::PreviewTransitionEffect(-1), 51);
  EXPECT_EQ(TMainForm::PreviewTransitionEffect(500), 51);
  EXPECT_EQ(TMainForm::PreviewTransitionEffect(0), TransitionStyleOf(0));
  TBitmap32 Src, Reference, Out;
  Src.SetSize(64, 36);
  Src.Clear(0xFF00FF00u);
  for (int32_t Index : {-1, 500}) {
    Reference.SetSize(64, 36);
    Reference.Clear(0xFFFF0000u);
    Out.Assign(Reference);
    DrawTransitionFrame(0.5, Reference, Src, 64, 36, 51, nullptr);
    DrawTransitionFrame(0.5, Out, Src, 64, 36, TMainForm::PreviewTransitionEffect(Index), nullptr);
    EXPECT_TRUE(Out.ToImage() == Reference.ToImage()) << Index;
  }
}

// The frame duration of the steps: a stream without a rate steps by 40 ms, pictures by 20 ms.
TEST(MainPreview, FrameDurationOfTheStepsWithoutARate) {
  auto V = PreviewTimedVideo(0, 1000, 1, 0);
  auto& F = static_cast<TVideoItemFile&>(*V);
  for (double D : {0.0, -3.0, std::nan("")}) {
    F.FFrameDuration = D;
    EXPECT_EQ(TMainForm::PreviewFrameDurationUs(F, true), 40000) << D;
    EXPECT_EQ(TMainForm::PreviewFrameDurationUs(F, false), 40000) << D;
  }
  F.FFrameDuration = 33.366;
  EXPECT_EQ(TMainForm::PreviewFrameDurationUs(F, true), 33000);
  EXPECT_EQ(TMainForm::PreviewFrameDurationUs(F, false), 33366);
  EXPECT_EQ(TMainForm::PreviewFrameDurationUs(*PreviewTimedPhoto(1000, 1, 0), true), 20000);
}

// The marked bars: a 640 x 480 picture in an 800 x 450 preview leaves two 100-pixel side bars,
// framed 3 pixels wide; the picture between them is untouched.
TEST(MainPreview, BlackBarsAreMarkedOnBothSides) {
  TPreviewTestWindow W;
  int32_t bx = -1, by = -1;
  TMainForm::PreviewBlackBars(640, 480, 800, 450, bx, by);
  EXPECT_EQ(bx, 100);
  EXPECT_EQ(by, 0);
  TMainForm::PreviewBlackBars(1920, 800, 800, 450, bx, by);
  EXPECT_EQ(bx, 0);
  EXPECT_EQ(by, 58);  // 800 / 2.4 = 333.3 -> 333; (450 - 333) / 2 = 58.5 -> 58
  TBitmap32 Page;
  Page.SetSize(800, 450);
  Page.Clear(0xFF000000u);
  W.Main.MarkBlackArea(Page, 640, 480);
  for (auto [X, Y] : {std::pair{0, 225}, {99, 225}, {50, 0}, {700, 225}, {799, 449}})
    EXPECT_EQ(Page.Pixel(X, Y), 0xFFFFCD1Au) << X << "," << Y;
  const TColor32 Inside = Page.Pixel(50, 225);
  EXPECT_NE(Inside, 0xFF000000u);
  EXPECT_NE(Inside, 0xFFFFCD1Au);
  EXPECT_EQ(Page.Pixel(750, 225), Inside);
  EXPECT_EQ(Page.Pixel(100, 225), 0xFF000000u);
  EXPECT_EQ(Page.Pixel(699, 225), 0xFF000000u);
}

// Raised on a worker that the user-interface thread joins, the item change and the state handler
// post themselves and return: no hang, each runs once, on the user-interface thread.
TEST(MainPreview, WorkerRaisedHandlersPostAndNeverWait) {
  TPreviewTestWindow W;
  W.B.Add(PreviewTimedPhoto(1000, 1, 0));
  W.B.Add(PreviewTimedPhoto(1000, 1, 0));
  std::vector<std::pair<int32_t, bool>> Changes, States;
  W.Main.OnFilePlayIndexChanged = [&](int32_t I) { Changes.emplace_back(I, IsMainThread()); };
  W.Main.OnPlayerStateHandled = [&](int32_t S) { States.emplace_back(S, IsMainThread()); };
  std::thread Worker([&] {
    W.Main.OnChangeFilePlayIndex(1);
    W.Main.PlayerStateEvent(nullptr, psPause);
  });
  Worker.join();
  EXPECT_TRUE(Changes.empty());
  ASSERT_TRUE(WaitFor([&] { return Changes.size() == 1 && States.size() == 1; }, 60));
  WaitFor([] { return false; }, 0.1);
  ASSERT_EQ(Changes.size(), 1u);
  ASSERT_EQ(States.size(), 1u);
  EXPECT_EQ(Changes[0], std::make_pair(1, true));
  EXPECT_EQ(States[0], std::make_pair(int32_t(psPause), true));
  EXPECT_EQ(W.B.Board.FrameIndex(), 1);
}

// With an empty storyboard a tick only restarts its timer.
TEST(MainPreview, EmptyStoryboardTickOnlyRestarts) {
  TPreviewTestWindow W;
  W.MakePlayers();
  W.Main.FUpdatePosition = true;
  W.Main.TimerView->SetEnabled(false);
  EXPECT_FALSE(W.TickDrew());
  EXPECT_TRUE(W.Main.TimerView->Enabled());
  EXPECT_TRUE(W.Main.FUpdatePosition);
  W.Main.TimerPositionTimer();  // nothing to do, nothing raised
}

// Pictures through the real engine: a waiting seek and a refreshing tick show the decoded frame;
// a frame not decoded yet is never shown; TimerView.Tag 3 gives three more refreshing ticks.
TEST(MainPreview, TickShowsTheSeekedFrameThroughTheEngine) {
  TPreviewTestWindow W;
  ASSERT_TRUE(W.AddGrayClips(2));
  W.MakePlayers();
  ASSERT_NE(W.Page(), nullptr);
  ASSERT_NE(W.Page()->Bitmap(), nullptr);
  for (int64_t At : {480000, 1000000}) {
    SCOPED_TRACE(At);
    W.Main.FFPlayersSeek(At, true, true);
    ASSERT_EQ(W.P->FilePlayIndex(), 0);
    W.Main.FUpdatePosition = true;
    ASSERT_TRUE(W.TickDrew());
    const int64_t PTS = W.P->MainPlayer()->CurrentPTS();
    EXPECT_EQ(GrayFrameNumber(W.Page()->Bitmap()->ToImage()), int((PTS + 20000) / 40000));
    EXPECT_FALSE(W.Main.FUpdatePosition);
  }
  // Not decoded yet: the tick ends, the picture stays, a refresh stays due.
  {
    TPlayerContext* Slot = W.P->MainPlayerContext();
    TFrameRec& F = Slot->Frame(Slot->IdxFramePlay());
    {
      TFrameLock Lock(F, "test");
      F.BmpOrig.SetSize(0, 0);
      F.processed = false;
    }
    W.Main.FUpdatePosition = true;
    EXPECT_FALSE(W.TickDrew());
    EXPECT_TRUE(W.Main.FUpdatePosition);
  }
  W.Main.FFPlayersSeek(400000, true, true);
  W.Main.FUpdatePosition = true;
  W.Main.TimerView->Tag = 3;
  int Drew = 0;
  for (int i = 0; i < 6; ++i) Drew += W.TickDrew() ? 1 : 0;
  EXPECT_EQ(Drew, 4);  // the one asked for and three more
  EXPECT_EQ(W.Main.TimerView->Tag, 0);
}

// Clip, clip and photo with transitions play through: the item change runs for 0, 1 and 2 in order
// and the preview pauses at the end with the last picture kept; the forward and back steps of a clip
// at speed 0 and rate 0 move the picture.
TEST(MainPreview, ProjectPlaysThroughAndPausesAtTheEnd) {
  TPreviewTestWindow W;
  ASSERT_TRUE(W.AddGrayClips(2));
  TVideoItemPhoto* Photo = W.B.AddPhoto(PreviewPicture(QStringLiteral("red.png"), 320, 240, 0xFFFF0000u),
                                        TPoint(320, 240), 1000);
  ASSERT_NE(Photo, nullptr);
  Photo->Transition.Duration = 0;
  W.B.Item(0)->Transition.Index = 59;  // a mask transition into the second clip
  W.AddText(1, QStringLiteral("Титры"));
  W.MakePlayers();
  std::vector<int32_t> Changes;
  W.Main.OnFilePlayIndexChanged = [&](int32_t I) {
    if (Changes.empty() || Changes.back() != I) Changes.push_back(I);
  };
  W.Main.FFPlayersSeek(0, true, true);
  W.Main.ButtonPlayClick(W.Main.ButtonPlay);
  ASSERT_TRUE(WaitFor([&] { return W.P->Playing(); }, 60));
  EXPECT_TRUE(W.Main.ButtonPlay->Down());
  EXPECT_EQ(W.Main.TimerView->Interval(), 20);
  ASSERT_TRUE(WaitFor([&] { return !W.P->Playing(); }, 120));
  WaitFor([] { return false; }, 0.3);
  EXPECT_FALSE(W.Main.ButtonPlay->Down());
  ASSERT_GE(Changes.size(), 2u);
  EXPECT_TRUE(std::is_sorted(Changes.begin(), Changes.end()));
  EXPECT_EQ(Changes.back(), 2);
  EXPECT_NE(std::find(Changes.begin(), Changes.end(), 1), Changes.end());
  EXPECT_EQ(W.P->FilePlayIndex(), 2);
  EXPECT_EQ(W.Main.ProgressBarPosition(), TimePosbarMax(W.Main.ProgressBar));
  // The photo's red stays on screen.
  const TColor32 Shown = W.Page()->Bitmap()->Pixel(400, 225);
  EXPECT_GT(int((Shown >> 16) & 0xFF), 150);
  EXPECT_LT(int((Shown >> 8) & 0xFF), 80);
}

// While the preview plays, a frame the main player shows runs the view tick at once (through the
// timer's handler, as its firing does) and the picture is that frame; a frame of another slot's
// player, or one shown while the preview stands, leaves the tick to its timer.
TEST(MainPreview, AFrameTheMainPlayerShowsWhilePlayingRunsTheViewTick) {
  TPreviewTestWindow W;
  ASSERT_TRUE(W.AddGrayClips(2));
  for (int32_t i = 0; i < 2; ++i) W.B.Item(i)->Transition.Duration = 0;  // plain pictures only
  W.MakePlayers();
  int Ticks = 0;
  const TNotifyEvent Tick = W.Main.TimerView->OnTimer;
  W.Main.TimerView->OnTimer = [&](TObject* Sender) {
    ++Ticks;
    Tick(Sender);
  };
  W.Main.FFPlayersSeek(0, true, true);
  W.Main.ButtonPlayClick(W.Main.ButtonPlay);
  ASSERT_TRUE(WaitFor([&] { return W.P->Playing() && W.P->MainPlayer()->CurrentPTS() >= 200000; }, 60));
  TPlayerCustom* Main = W.P->MainPlayer();
  TPlayerCustom* Other = W.P->GetPlayerContext((W.P->MainPlayerIndex() + 1) % 3)->FPlayer();
  const int64_t PTS = Main->CurrentPTS();
  int Before = Ticks;
  W.Main.PlayerPositionEvent(Main, PTS);
  EXPECT_EQ(Ticks, Before + 1);
  // The tick showed the frame the main player shows (or one it moved on to meanwhile).
  const int Shown = GrayFrameNumber(W.Page()->Bitmap()->ToImage());
  EXPECT_GE(Shown, int((PTS + 20000) / 40000));
  EXPECT_LE(Shown, int((Main->CurrentPTS() + 20000) / 40000));
  if (Other) {
    Before = Ticks;
    W.Main.PlayerPositionEvent(Other, PTS);
    EXPECT_EQ(Ticks, Before);
  }
  W.Main.ButtonPlayClick(W.Main.ButtonPlay);
  ASSERT_TRUE(WaitFor([&] { return !W.P->Playing(); }, 60));
  Before = Ticks;
  W.Main.PlayerPositionEvent(W.P->MainPlayer(), W.P->MainPlayer()->CurrentPTS());
  EXPECT_EQ(Ticks, Before);
}

TEST(MainPreview, StepsOfAClipAtSpeedZeroAndRateZero) {
  TPreviewTestWindow W;
  TVideoItemFile* V = W.B.AddVideo(MediaFixture(QStringLiteral("gray.mp4")));
  ASSERT_NE(V, nullptr);
  V->Transition.Duration = 0;
  V->UpdateVideo.SpeedVideo = 0;
  V->FFrameDuration = 0;
  W.MakePlayers();
  W.Main.SetProgressBarPosition(1000);
  W.Main.FFPlayersSeek(1000000, true, true);
  const int64_t Before = W.P->MainPlayer()->CurrentPTS();
  W.Main.ButtonNextStepClick();
  EXPECT_EQ(W.Main.ButtonNextStep->Tag, 0);
  EXPECT_GT(W.P->MainPlayer()->CurrentPTS(), Before);
  const int64_t Forward = W.P->MainPlayer()->CurrentPTS();
  W.Main.SetProgressBarPosition(Forward / 1000);
  W.Main.ButtonBackStepClick();
  EXPECT_EQ(W.Main.ButtonBackStep->Tag, 0);
  EXPECT_LT(W.P->MainPlayer()->CurrentPTS(), Forward);
  // The position tick maps the time at speed 0 as at speed 1.
  W.Main.ButtonPlay->Tag = 1;
  W.Main.TimerPositionTimer();
  W.Main.ButtonPlay->Tag = 0;
  EXPECT_EQ(W.Main.ProgressBarPosition(), W.P->MainPlayer()->CurrentPTS() / 1000);
}

// The transport's edge cases: play at the project end starts again from 0 once the seek there is
// over; play while a seek waits shows the wait panel and starts after it; stop leaves the main player
// at full volume without a selected clip, and a stored volume above full scale clamped; the end of
// an item that is not the last changes nothing but the play button; closing while playing returns.
TEST(MainPreview, TransportEdgeCases) {
  auto W = std::make_unique<TPreviewTestWindow>();
  ASSERT_TRUE(W->AddGrayClips(2));
  W->MakePlayers();
  TMainForm& M = W->Main;
  TPlayers& P = *W->P;
  const int64_t Duration = W->B.Project.GetProjectDuration();
  ASSERT_GT(Duration, 3000);
  SetTimePosbarMax(M.ProgressBar, 0);
  M.UpdateProgressBar();
  EXPECT_EQ(TimePosbarMax(M.ProgressBar), Duration);
  {
    SCOPED_TRACE("play at the end");
    M.FFPlayersSeek(0, true, true);
    WaitFor([] { return false; }, 0.2);
    M.SetProgressBarPosition(Duration);
    ASSERT_EQ(M.ProgressBarPosition(), Duration);
    M.ButtonPlayClick(M.ButtonPlay);
    EXPECT_EQ(M.ProgressBarPosition(), 0);
    EXPECT_TRUE(M.TimerStartPlay->Enabled());
    ASSERT_TRUE(WaitFor([&] { return P.Playing(); }, 60));
    EXPECT_EQ(P.FilePlayIndex(), 0);
    M.ButtonPlayClick();
    EXPECT_FALSE(P.Playing());
    EXPECT_FALSE(M.ButtonPlay->Down());
    EXPECT_FALSE(M.TimerPosition->Enabled());
    EXPECT_EQ(M.TimerView->Interval(), 100);
  }
  {
    SCOPED_TRACE("play while a seek waits");
    M.SetProgressBarPosition(1000);
    P.Seek(1000000, false);  // pending on the seek timer
    M.ButtonPlayClick(M.ButtonPlay);
    EXPECT_FALSE(P.Playing());
    EXPECT_FALSE(M.PanelWaitPlay->isHidden());
    ASSERT_TRUE(WaitFor([&] { return P.Playing(); }, 60));
    EXPECT_TRUE(M.PanelWaitPlay->isHidden());
    M.PlayersPause();
    M.ButtonPlay->SetDown(false);
  }
  {
    SCOPED_TRACE("the end of an item that is not the last");
    WaitFor([] { return false; }, 0.1);
    M.ButtonPlay->SetDown(true);
    const int64_t Bar = M.ProgressBarPosition();
    M.PlayerStateEvent(P.MainPlayer(), psEnd);
    EXPECT_FALSE(M.ButtonPlay->Down());
    EXPECT_EQ(M.ProgressBarPosition(), Bar);
  }
  {
    SCOPED_TRACE("stop");
    W->B.Item(0)->Volume = 300;
    P.MainPlayer()->SetAudioVolume(50);
    M.StopPlayers();
    EXPECT_EQ(P.FilePlayIndex(), 0);
    EXPECT_EQ(P.MainPlayer()->AudioVolume(), 128);
    EXPECT_EQ(W->B.Board.FrameIndex(), 0);
  }
  {
    SCOPED_TRACE("closing while playing");
    M.ButtonPlayClick(M.ButtonPlay);
    ASSERT_TRUE(WaitFor([&] { return P.Playing() && P.MainPlayer()->CurrentPTS() > 300000; }, 60));
    TWatchdog Closing(120);
    W.reset();
  }
}

// A seek on the seek timer while the project plays (a resize of the player's panel asks for one)
// pauses the players for its steps only: the set plays on after it and the play button stays down.
TEST(MainPreview, ASeekWhilePlayingPlaysOn) {
  TPreviewTestWindow W;
  ASSERT_TRUE(W.GrayClipsAtStart());
  TMainForm& M = W.Main;
  TPlayers& P = *W.P;
  M.ButtonPlayClick(M.ButtonPlay);
  ASSERT_TRUE(WaitFor([&] { return P.Playing() && P.MainPlayer()->CurrentPTS() > 0; }, 60));
  ASSERT_TRUE(M.ButtonPlay->Down());
  int32_t Seeks = 0;
  const TNotifyEvent AfterSeek = P.OnAfterSeek;
  P.OnAfterSeek = [&](TObject* Sender) {
    if (AfterSeek) AfterSeek(Sender);
    ++Seeks;
  };
  M.FFPlayersSeek(P.MainPlayer()->CurrentPTS(), false, false);
  ASSERT_TRUE(P.TimerSeekEnabled());
  ASSERT_TRUE(WaitFor([&] { return Seeks > 0 && P.TimerSeekTag() == 0; }, 60));
  EXPECT_TRUE(P.Playing());
  EXPECT_TRUE(M.ButtonPlay->Down());
  const int64_t After = P.MainPlayer()->CurrentPTS();
  EXPECT_TRUE(WaitFor([&] { return P.MainPlayer()->CurrentPTS() > After; }, 60));
  M.PlayersPause();
}

// The player's keys: L plays while paused and only while the play button could, K pauses while
// playing; a text field with the focus keeps its letters.
TEST(MainPreview, PlayerKeysKAndL) {
  TPreviewTestWindow W;
  ASSERT_TRUE(W.GrayClipsAtStart());
  TMainForm& M = W.Main;
  TPlayers& P = *W.P;
  M.show();
  M.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&M));
  auto Press = [&](Qt::Key K) {
    QTest::keyClick(&M, K);
    QCoreApplication::processEvents();
  };
  Press(Qt::Key_K);  // nothing plays: nothing to pause
  EXPECT_FALSE(P.Playing());
  M.ButtonPlay->setEnabled(false);
  Press(Qt::Key_L);
  EXPECT_FALSE(P.Playing());
  EXPECT_FALSE(M.TimerStartPlay->Enabled());
  M.ButtonPlay->setEnabled(true);
  Press(Qt::Key_L);
  ASSERT_TRUE(WaitFor([&] { return P.Playing(); }, 60))
      << "active " << (QApplication::activeWindow() == &M) << " start timer " << M.TimerStartPlay->Enabled()
      << " seeking " << P.Seeking(true) << " seek tag " << P.TimerSeekTag() << " seek timer " << P.TimerSeekEnabled()
      << " busy " << P.IsBusy() << " main state " << (P.MainPlayer() ? int(P.MainPlayer()->PlayState()) : -1)
      << " button down " << M.ButtonPlay->Down() << " enabled " << M.ButtonPlay->isEnabled() << " file "
      << P.FilePlayIndex() << " main index " << P.MainPlayerIndex() << " main at "
      << (P.MainPlayer() ? P.MainPlayer()->CurrentPTS() : -1) << " position " << P.Position();
  EXPECT_TRUE(M.ButtonPlay->Down());
  Press(Qt::Key_L);  // playing already: goes on
  EXPECT_TRUE(P.Playing());
  Press(Qt::Key_K);
  EXPECT_FALSE(P.Playing());
  EXPECT_FALSE(M.ButtonPlay->Down());
  Press(Qt::Key_K);  // paused already: stays so
  EXPECT_FALSE(P.Playing());
  auto* Field = new QLineEdit(&M);
  Field->show();
  Field->setFocus();
  ASSERT_TRUE(WaitFor([&] { return Field->hasFocus(); }, 10));
  QTest::keyClick(Field, Qt::Key_L);
  QCoreApplication::processEvents();
  EXPECT_EQ(Field->text(), QStringLiteral("l"));
  EXPECT_FALSE(P.Playing());
  EXPECT_FALSE(M.TimerStartPlay->Enabled());
  M.hide();
}

// Pictures through the real engine against references made from the ffmpeg program's decoded
// pictures, the transition library and the layer engine: inside the first clip, in the middle of
// the masked transition into the second, and a photo under a text layer.
TEST(MainPreview, PicturesMatchReferencesFromDecodedFrames) {
  TPreviewTestWindow W;
  const QString ClipA =
      WavesClip(QStringLiteral("waves-a.mp4"),
                QStringLiteral("lum='116+90*sin((X+8*N)/30)':cb='128+60*cos((Y+4*N)/25)':cr='128+60*sin(X/40)'"));
  const QString ClipB =
      WavesClip(QStringLiteral("waves-b.mp4"),
                QStringLiteral("lum='116+90*cos((Y+6*N)/25)':cb='128+60*sin((X+5*N)/35)':cr='128-50*cos(X/50)'"));
  const QString Photo = MakeMediaFile(
      QStringLiteral("waves-photo.jpg"),
      {"-f", "lavfi", "-i", "color=c=black:s=640x360:d=1,format=yuv420p,geq=lum='60+X/4':cb='100+Y/4':cr='200-X/8'",
       "-frames:v", "1", "-update", "1", "-q:v", "2"});
  ASSERT_FALSE(ClipA.isEmpty());
  ASSERT_FALSE(ClipB.isEmpty());
  ASSERT_FALSE(Photo.isEmpty());
  // The mask of the transition: a ramp from black on the left to white on the right, at the
  // preview's size.
  QImage Ramp(800, 450, QImage::Format_Grayscale8);
  for (int y = 0; y < 450; ++y)
    for (int x = 0; x < 800; ++x) Ramp.scanLine(y)[x] = uchar(x * 255 / 799);
  const QString Masks = MakeTestDir(QStringLiteral("preview-masks"));
  ASSERT_TRUE(Ramp.save(Masks + QStringLiteral("0.jpg"), "PNG"));
  TVideoItemFile* First = W.B.AddVideo(ClipA);
  TVideoItemFile* Second = W.B.AddVideo(ClipB);
  TVideoItemPhoto* Picture = W.B.AddPhoto(Photo, TPoint(640, 360), 1000);
  ASSERT_TRUE(First && Second && Picture);
  First->Transition.Duration = 500;
  First->Transition.Index = 59;  // the first masked transition
  Second->Transition.Duration = 0;
  Picture->Transition.Duration = 0;
  TPlxLayerText* Text = W.AddText(1, QStringLiteral("Титры"), TFloatRect(120, 150, 520, 260));
  W.MakePlayers();
  W.P->SetMaskFolder(Masks);
  TPlayers& P = *W.P;
  {
    SCOPED_TRACE("inside the first clip");
    W.Main.FFPlayersSeek(600000, true, true);
    ASSERT_EQ(P.FilePlayIndex(), 0);
    W.Main.FUpdatePosition = true;
    ASSERT_TRUE(W.TickDrew());
    TBitmap32 Reference;
    ASSERT_TRUE(DecodedPicture(ClipA, PictureAt(P.MainPlayer()->CurrentPTS()), Reference));
    EXPECT_TRUE(LooksLike(*PreviewPart(*W.Page()->Bitmap()), Reference, QStringLiteral("clip")));
  }
  {
    SCOPED_TRACE("in the middle of the masked transition");
    W.Main.FFPlayersSeek(1400000, true, true);
    for (int i = 0; i < 10 && P.MainPlayer()->CurrentPTS() < 1550000; ++i) W.Main.ButtonNextStepClick();
    ASSERT_GE(P.MainPlayer()->CurrentPTS(), 1550000);
    ASSERT_EQ(P.FilePlayIndex(), 0);
    TPlayerContext* Next = P.GetNextPlayerContext();
    ASSERT_NE(Next, nullptr);
    ASSERT_TRUE(WaitFor([&] { return Next->isReady(); }, 60));
    P.SetProgressTransition(0.5f);
    W.Main.FUpdatePosition = true;
    ASSERT_TRUE(W.TickDrew());
    ASSERT_TRUE(P.MainPlayerContext()->TransitionMask()) << "the mask was not read";
    TBitmap32 Out, In;
    ASSERT_TRUE(DecodedPicture(ClipA, PictureAt(P.MainPlayer()->CurrentPTS()), Out));
    ASSERT_TRUE(DecodedPicture(ClipB, PictureAt(Next->Frame(Next->IdxFramePlay()).PTS.load()), In));
    DrawTransitionFrame(0.5, Out, In, 800, 450, TransitionStyleOf(59), &Ramp);
    EXPECT_TRUE(LooksLike(*PreviewPart(*W.Page()->Bitmap()), Out, QStringLiteral("transition")));
  }
  {
    SCOPED_TRACE("a photo under a text layer");
    W.Main.FFPlayersSeek(Picture->time_offset_us + 300000, true, true);
    ASSERT_EQ(P.FilePlayIndex(), 2);
    W.Main.FUpdatePosition = true;
    ASSERT_TRUE(W.TickDrew());
    // The canvas at the preview's size, one canvas pixel to one page pixel.
    W.Main.PlxProjectView->setGeometry(0, 0, 800, 450);
    W.Main.FitViewScale();
    TBitmap32 Shown(800, 450);
    W.View()->Paint(&Shown, pf_Bitmap);
    const QString Png = MakeMediaFile(QStringLiteral("waves-photo.png"),
                                      {"-i", Photo, "-frames:v", "1", "-update", "1", "-pix_fmt", "rgb24"});
    ASSERT_FALSE(Png.isEmpty());
    TBitmap32 Reference;
    Reference.LoadFromFile(Png);
    ResizeBitmap32(&Reference, 800, 450, true);
    Text->Paint(&Reference, pf_Bitmap);
    EXPECT_TRUE(LooksLike(Shown, Reference, QStringLiteral("photo-text")));
    // The layer lies over the picture, never in it.
    TBitmap32 Plain;
    Plain.LoadFromFile(Png);
    ResizeBitmap32(&Plain, 800, 450, true);
    EXPECT_TRUE(LooksLike(*PreviewPart(*W.Page()->Bitmap()), Plain, QStringLiteral("photo")));
  }
}

// A picture smaller than the preview is centred on transparent black; of an odd difference the
// extra pixel goes right and down.
TEST(MainPreview, SmallerPictureIsCentredOddPixelRightAndDown) {
  TPreviewTestWindow W;
  ASSERT_TRUE(W.AddGrayClips(1));
  W.P = PreviewPlayers(W.B, 797, 447);
  W.Main.StopVisibleLayerWorker();  // the worker reads the players: it ends before they are swapped
  W.Main.FFPlayers = W.P.get();
  W.Main.ConnectPlayersEvents();
  W.Main.InitTimesOffset();
  W.Main.FFPlayersSeek(400000, true, true);
  W.Main.FUpdatePosition = true;
  ASSERT_TRUE(W.TickDrew());
  const TBitmap32& Page = *W.Page()->Bitmap();
  for (auto [X, Y] : {std::pair{0, 225}, {798, 225}, {799, 225}, {400, 0}, {400, 448}, {400, 449}})
    EXPECT_EQ(Page.Pixel(X, Y), 0u) << X << "," << Y;
  for (auto [X, Y] : {std::pair{1, 225}, {797, 225}, {400, 1}, {400, 447}, {1, 1}, {797, 447}})
    EXPECT_NE(Page.Pixel(X, Y), 0u) << X << "," << Y;
}

// The frame steps at the ends of items and of the project, a drag of the position bar while
// playing, and the audio preview that a start pauses.
TEST(MainPreview, StepsAtTheEndsDragAndAudioPreview) {
  TPreviewTestWindow W;
  ASSERT_TRUE(W.AddGrayClips(2));
  for (int32_t i = 0; i < 2; ++i) W.B.Item(i)->Transition.Duration = 0;  // items at 0 and 2 s
  W.MakePlayers();
  TMainForm& M = W.Main;
  TPlayers& P = *W.P;
  // Seeks to project time Ms, the bar there too.
  auto At = [&](int64_t Ms) {
    M.SetProgressBarPosition(Ms);
    M.FFPlayersSeek(Ms * 1000, true, true);
  };
  auto PTS = [&] { return P.MainPlayer()->CurrentPTS(); };
  struct TCase {
    const char* Name;
    int64_t FromMs;
    bool Forward;
    int32_t Item;         // the item shown after the step
    int64_t MinPTS, MaxPTS;  // where its player stands
  };
  for (const TCase& C : std::vector<TCase>{
           {"forward on the last frame of the last item does nothing", 3960, true, 1, 1960000, 1960000},
           {"forward past the end of an item goes into the next", 1960, true, 1, 0, 40000},
           {"back at time 0 does nothing", 0, false, 0, 0, 0},
           {"back before the first frame of an item lands on the previous one's last", 2000, false, 0, 1920000,
            1960000},
       }) {
    SCOPED_TRACE(C.Name);
    At(C.FromMs);
    if (C.FromMs == 3960) {
      ASSERT_EQ(PTS(), 1960000);
    }
    C.Forward ? M.ButtonNextStepClick() : M.ButtonBackStepClick();
    EXPECT_EQ(M.ButtonNextStep->Tag, 0);
    EXPECT_EQ(M.ButtonBackStep->Tag, 0);
    EXPECT_EQ(P.FilePlayIndex(), C.Item);
    EXPECT_GE(PTS(), C.MinPTS);
    EXPECT_LE(PTS(), C.MaxPTS);
  }
  {
    SCOPED_TRACE("back before the first frame of the first item seeks to 0");
    M.FFPlayersSeek(0, true, true);
    M.SetProgressBarPosition(20);
    M.ButtonBackStepClick();
    EXPECT_EQ(P.FilePlayIndex(), 0);
    EXPECT_EQ(PTS(), 0);
  }
  {
    SCOPED_TRACE("a drag while playing pauses and plays again on release");
    At(200);
    M.ButtonPlayClick(M.ButtonPlay);
    ASSERT_TRUE(WaitFor([&] { return P.Playing(); }, 60));
    M.ProgressBarChangePosBegin(1000);
    EXPECT_FALSE(P.Playing());
    EXPECT_EQ(P.Tag(), 1);
    M.SetProgressBarPosition(1200);
    M.ProgressBarChangePosMoving(1200);
    EXPECT_FALSE(P.Playing());
    M.ProgressBarChangePosEnd(1200);
    ASSERT_TRUE(WaitFor([&] { return P.Playing(); }, 60));
    EXPECT_EQ(P.Tag(), 0);
    EXPECT_GE(P.Position() / 1000, 1200);
    M.ButtonPlayClick();
    ASSERT_FALSE(P.Playing());
  }
  {
    SCOPED_TRACE("a start pauses the audio preview");
    ASSERT_NE(M.BassPlayer, nullptr);
    // The preview holds the one sound device of the dummy driver: the audio preview gets a player
    // on a device of its own that nobody pulls. The lanes' players, which share the default device,
    // are let go first, so that the device is made anew on that sink.
    M.FActionsMusic.reset();
    auto Sink = std::make_shared<TTestSinkState>();
    AudioEngine().SetOutputFactory([Sink](int32_t) { return std::make_unique<TTestSink>(Sink); });
    M.BassPlayer = std::make_unique<TBassPlayer>();
    ASSERT_TRUE(M.BassPlayer->Init(0));
    M.BassPlayer->SetFileName(MediaFixture(QStringLiteral("audio.m4a")));
    ASSERT_NE(M.BassPlayer->Open(), 0u);
    ASSERT_TRUE(M.BassPlayer->Play());
    ASSERT_EQ(M.BassPlayer->Mode(), bsmPlay);
    M.ButtonPlayClick(M.ButtonPlay);
    EXPECT_NE(M.BassPlayer->Mode(), bsmPlay);
    ASSERT_TRUE(WaitFor([&] { return P.Playing(); }, 60));
    M.ButtonPlayClick();
    M.BassPlayer->Stop();
    AudioEngine().SetOutputFactory(nullptr);
  }
}

TEST(MainPreview, StopWithAnEmptyStoryboardGivesFullVolume) {
  TPreviewTestWindow W;
  W.MakePlayers();
  TPlayerCustom* Main = W.P->GetPlayerContext(W.P->MainPlayerIndex())->FPlayer();
  ASSERT_NE(Main, nullptr);
  Main->SetAudioVolume(40);
  W.Main.StopPlayers();
  EXPECT_EQ(Main->AudioVolume(), 128);
}

// Inside the closing transition a tick draws the library's transition of the two slots' composed
// frames at the set's progress; a transition index outside the table (none, or a damaged stored
// value) draws effect 51 there, without a mask.
TEST(MainPreview, TickDrawsTheClosingTransition) {
  TPreviewTestWindow W;
  ASSERT_TRUE(W.AddGrayClips(2));
  W.MakePlayers();
  for (int32_t Index : {0, -1, 500}) {
    SCOPED_TRACE(Index);
    W.B.Item(0)->Transition.Index = Index;
    // Seeks land outside transitions: the frame steps go into it.
    W.Main.FFPlayersSeek(1400000, true, true);
    ASSERT_EQ(W.P->FilePlayIndex(), 0);
    for (int i = 0; i < 10 && W.P->MainPlayer()->CurrentPTS() < 1550000; ++i) W.Main.ButtonNextStepClick();
    ASSERT_GE(W.P->MainPlayer()->CurrentPTS(), 1550000);
    ASSERT_EQ(W.P->FilePlayIndex(), 0);
    TPlayerContext* Next = W.P->GetNextPlayerContext();
    ASSERT_NE(Next, nullptr);
    ASSERT_TRUE(WaitFor([&] { return Next->isReady(); }, 60));
    W.P->SetProgressTransition(0.5f);
    W.Main.FUpdatePosition = true;
    ASSERT_TRUE(W.TickDrew());
    TPlayerContext* Slot = W.P->MainPlayerContext();
    TBitmap32 Out, In;
    Out.Assign(Slot->Frame(Slot->IdxFramePlay()).BmpEff);
    In.Assign(Next->Frame(Next->IdxFramePlay()).BmpEff);
    ASSERT_GT(Out.Width(), 0);
    const int32_t Effect = Index == 0 ? TransitionStyleOf(0) : 51;
    const auto Mask = Index == 0 ? Slot->TransitionMask() : nullptr;
    DrawTransitionFrame(0.5, Out, In, Out.Width(), Out.Height(), Effect, Mask.get());
    Out.ResetAlpha();
    EXPECT_TRUE(W.Page()->Bitmap()->ToImage() == Out.ToImage());
  }
}
