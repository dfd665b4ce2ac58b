// The sources after the first are opened and decode only once the encoder has its first frame; a
// stop or a failure before that frame ends the wait and starts nothing.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "RenderTestSupport.h"
#include "engine/render/RenderJob.h"
#include "platform/media/FFOpenAhead.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// A lossless clip of one colour (64 x 48, 25 frames/s) with a tone, 1.2 s long.
QString AheadClip(const QString& Name, const QString& Colour) {
  return MakeMediaFile(Name, {"-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=64x48:r=25:d=1.2").arg(Colour), "-f",
                              "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1.2", "-c:v", "ffv1",
                              "-pix_fmt", "bgr0", "-c:a", "pcm_s16le", "-ac", "2"});
}

// An overlay that draws nothing and holds the composer at the first frame until the test lets it
// go or the job stops; told to, it fails the first frame instead of going on.
class TAheadHold : public IRenderFrameOverlay {
public:
  bool DrawsAt(int64_t Ms) override {
    if (Ms != 0) return false;
    std::unique_lock L(Lock);
    Holding = true;
    // The job's stop is a flag without a signal here: the hold looks at it now and then.
    while (!Released && !(Form && Form->StopConvert)) Changed.wait_for(L, std::chrono::milliseconds(10));
    Holding = false;
    if (Fail) throw std::runtime_error("the first frame cannot be drawn");
    return false;
  }
  bool DrawOverlay(int64_t, TBitmap32&) override { return false; }

  bool IsHolding() {
    std::lock_guard L(Lock);
    return Holding;
  }
  void Release(bool AndFail) {
    std::lock_guard L(Lock);
    Fail = AndFail;
    Released = true;
    Changed.notify_all();
  }

  const TfrmMain* Form = nullptr;

private:
  std::mutex Lock;
  std::condition_variable Changed;
  bool Holding = false, Released = false, Fail = false;
};

int32_t AheadTaskState(TfrmMain& F, size_t I) {
  if (I >= F.VideoList.size() || !F.VideoList[I]) return -1;
  std::lock_guard L(F.VideoList[I]->TaskLock);
  return F.VideoList[I]->TaskState;
}

struct TAheadJob {
  TVideoTestProject T;
  TRecordingRenderDialog D;
  TAheadHold Hold;  // outlives the form, whose composer asks it
  TVideoRenderForm F{&T.P, &T.Host};
  QString Out;

  // Three clips; the job started and held at its first frame.
  ::testing::AssertionResult StartHeld(const QString& Name) {
    for (const char* Colour : {"red", "green", "blue"})
      T.AddClip(AheadClip(QStringLiteral("ahead-%1.mkv").arg(QLatin1String(Colour)), QLatin1String(Colour)));
    F.Dialog = &D;
    Hold.Form = &F;
    F.FrameOverlay = &Hold;
    Out = MakeTestDir(QStringLiteral("ahead-runs")) + Name + QStringLiteral(".mkv");
    const TRenderJobResult R = BuildProjectRenderJob(F, LosslessRenderRequest(Out, QStringLiteral("64x48")));
    if (R.Status != TRenderJobStart::rjsStarted) return ::testing::AssertionFailure() << R.Message.toStdString();
    if (!WaitFor([&] { return Hold.IsHolding(); }, 120))
      return ::testing::AssertionFailure() << "the job never reached its first frame";
    // The preparer stands in its wait for the first frame before the second source: it has opened
    // nothing ahead.
    if (!WaitFor([&] { return F.PreparerWaitsAt() == 1; }, 120))
      return ::testing::AssertionFailure() << "the preparer never waited for the first frame";
    return ::testing::AssertionSuccess();
  }
};

}  // namespace

// Held at the first frame, only the first source is open and decoding; once the frame is out the
// next is opened and starts, and the job gives every frame of the three clips.
TEST(RenderSourcesAhead, TheNextSourceDecodesOnlyOnceTheFirstFrameIsOut) {
  TWatchdog Watchdog(240);
  TAheadJob J;
  ASSERT_TRUE(J.StartHeld(QStringLiteral("order")));
  EXPECT_EQ(AheadTaskState(J.F, 0), 1);
  EXPECT_EQ(J.F.PreparedSources(), 1);
  EXPECT_EQ(AheadTaskState(J.F, 1), 0);
  EXPECT_EQ(J.F.FMainFrames.load(), 0);
  J.Hold.Release(false);
  EXPECT_TRUE(WaitFor([&] { return J.F.PreparedSources() >= 2 && AheadTaskState(J.F, 1) != 0; }, 60));
  ASSERT_TRUE(WaitForRenderEnd(J.F));
  RenderTestProcessEvents();
  ASSERT_EQ(J.F.Verdict(), TRenderVerdict::rvSuccess) << J.F.MSG_Convert_Exception.toStdString();
  EXPECT_EQ(DecodeForward(J.Out).Pictures.size(), 90u);
}

// A stop, or a failure of the first frame, while the preparer waits for that frame: the wait ends
// with the job, nothing more was opened and no file is left.
TEST(RenderSourcesAhead, AStopOrAFailureBeforeTheFirstFrameEndsTheWait) {
  TWatchdog Watchdog(240);
  for (bool Stop : {true, false}) {
    SCOPED_TRACE(Stop ? "stop" : "failure");
    TAheadJob J;
    ASSERT_TRUE(J.StartHeld(Stop ? QStringLiteral("stop") : QStringLiteral("failure")));
    ASSERT_EQ(J.F.PreparedSources(), 1);
    if (Stop)
      J.F.ButtonStopClick();
    else
      J.Hold.Release(true);
    ASSERT_TRUE(WaitForRenderEnd(J.F));
    RenderTestProcessEvents();
    EXPECT_EQ(J.F.PreparedSources(), 1);
    EXPECT_EQ(J.F.Verdict(), Stop ? TRenderVerdict::rvAborted : TRenderVerdict::rvFailed);
    if (!Stop) {
      EXPECT_TRUE(J.F.MSG_Convert_Exception.contains(QStringLiteral("cannot be drawn")))
          << J.F.MSG_Convert_Exception.toStdString();
      EXPECT_EQ(J.F.FMainFrames.load(), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(J.Out));
  }
}

// A transition from the project's very start needs the second source for the first frame: it is
// opened and started for the composer at once, and the job ends with every frame.
TEST(RenderSourcesAhead, ATransitionFromTheStartHasTheNextSourceForTheFirstFrame) {
  TWatchdog Watchdog(240);
  TVideoTestProject T;
  T.AddClip(AheadClip(QStringLiteral("ahead-red.mkv"), QStringLiteral("red")), 1200);
  T.AddClip(AheadClip(QStringLiteral("ahead-green.mkv"), QStringLiteral("green")));
  TRecordingRenderDialog D;
  TVideoRenderForm F(&T.P, &T.Host);
  F.Dialog = &D;
  const QString Out = MakeTestDir(QStringLiteral("ahead-runs")) + QStringLiteral("from-start.mkv");
  const TRenderJobResult R = BuildProjectRenderJob(F, LosslessRenderRequest(Out, QStringLiteral("64x48")));
  ASSERT_EQ(R.Status, TRenderJobStart::rjsStarted) << R.Message.toStdString();
  ASSERT_TRUE(WaitForRenderEnd(F));
  RenderTestProcessEvents();
  ASSERT_EQ(F.Verdict(), TRenderVerdict::rvSuccess) << F.MSG_Convert_Exception.toStdString();
  EXPECT_EQ(DecodeForward(Out).Pictures.size(), size_t(T.P.GetProjectDuration() / 40));
}

// The first clip's file opened ahead (as the export dialog opens it while the user chooses the file)
// is the one the job reads: the job takes it and writes the file it writes without it.
TEST(RenderSourcesAhead, TheFirstFileOpenedAheadIsTakenAndWritesTheSameFile) {
  TWatchdog Watchdog(240);
  // A moving picture far larger than the open reads: most of it is read after the job took the file.
  const QString Red = MakeMediaFile(QStringLiteral("ahead-moving.mkv"),
                                    {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=2", "-c:v", "ffv1", "-pix_fmt", "bgr0"});
  const QString Green = AheadClip(QStringLiteral("ahead-green.mkv"), QStringLiteral("green"));
  std::vector<QImage> Pictures[2];
  for (int Ahead : {0, 1}) {
    SCOPED_TRACE(Ahead);
    TVideoTestProject T;
    T.AddClip(Red, 400);
    T.AddClip(Green);
    TRecordingRenderDialog D;
    TVideoRenderForm F(&T.P, &T.Host);
    F.Dialog = &D;
    const QString Out = MakeTestDir(QStringLiteral("ahead-runs")) + QStringLiteral("opened-ahead-%1.mkv").arg(Ahead);
    if (Ahead) FFOpenAhead(Red);
    const TRenderJobResult R = BuildProjectRenderJob(F, LosslessRenderRequest(Out, QStringLiteral("64x48")));
    ASSERT_EQ(R.Status, TRenderJobStart::rjsStarted) << R.Message.toStdString();
    ASSERT_TRUE(WaitForRenderEnd(F));
    RenderTestProcessEvents();
    ASSERT_EQ(F.Verdict(), TRenderVerdict::rvSuccess) << F.MSG_Convert_Exception.toStdString();
    TFFFormatContextPtr Left;
    EXPECT_FALSE(FFTakeOpenedAhead(Red, Left));
    Pictures[Ahead] = DecodeForward(Out).Pictures;
  }
  ASSERT_FALSE(Pictures[0].empty());
  EXPECT_TRUE(Pictures[0] == Pictures[1]);
}
