/*
 * Drives render jobs through their stages and checks how each one ends: its verdict, messages,
 * progress figures and the files left on disk. Most tests use a form that records the stages it
 * enters and can run a test's body in place of a stage; the test then starts real encoders or
 * calls a hand-over handler directly with a made-up termination report. BeginJob comes first,
 * because it sets up the work folder and the state that the later steps use. Worker threads post
 * their ends and previews, so the tests run the event loop before they look at the results.
 * Dialogs, hosts and projects are declared before the form, which holds plain pointers to them.
 */
#include <gtest/gtest.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "engine/render/RenderJob.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "plx/PlxCollection.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"
#include "support/MediaFixtures.h"
#include "support/ProjectHostRecorder.h"
#include "support/TestSupport.h"
#include "platform/base/FormatSettings.h"
#include "support/Watchdog.h"
#include "RenderTestSupport.h"

namespace {

// A registered file of the job's, in its work folder or beside it.
QString StagesTestTempFile(TfrmMain& F, const QString& Path) {
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
  // function returns the path. The file has content so that its later absence proves a deletion.
  EXPECT_TRUE(WriteTestFile(Path, "x"));
  F.AddTempFile(Path);
  return Path;
}

// What every ended job leaves: one end notice at most, no work folder, no registered file.
void ExpectCleanEnd(const TfrmMain& F, const TRecordingRenderDialog& D, const QStringList& Registered, int32_t Ends) {
  // Posted end notices are delivered here first; counting Ends before that could miss a late
  // second notice.
  RenderTestProcessEvents();
  EXPECT_EQ(D.Ends, Ends);
  EXPECT_FALSE(QFileInfo::exists(F.EditPath)) << F.EditPath.toStdString();
  EXPECT_TRUE(F.ArrFiles.isEmpty());
  for (const QString& Name : Registered) EXPECT_FALSE(QFileInfo::exists(Name)) << Name.toStdString();
  EXPECT_FALSE(F.FFEncoderMain->Working());
  EXPECT_FALSE(F.FFEncoder->Working());
  EXPECT_FALSE(F.FConverter->Working());
}

// Restores the program options a test switches.
struct TStagesTestOptions {
  // The whole options record is copied and put back by the destructor, so an ASSERT that leaves
  // the test early still restores the global for the tests that follow.
  TStagesTestOptions() : Saved(ProgramOptions) {}
  ~TStagesTestOptions() { ProgramOptions = Saved; }
  TProgramOptions Saved;
};

// A wave reader of silence that never ends, counting its reads.
std::function<int32_t(uint8_t*, TInputWaveInfo&)> StagesTestSilence(std::atomic<int32_t>& Reads) {
  // The counter is held by reference and raised on the encoder's thread: it has to be atomic and
  // has to outlive every read, so the encoder must be stopped before the counter goes out of
  // scope.
  return [&Reads](uint8_t* Buffer, TInputWaveInfo& Info) {
    ++Reads;
    // The whole block is filled and reported as filled on each call, so the encoder never sees a
    // short read that it could take for the end of the input.
    std::memset(Buffer, 0, size_t(Info.FrameSize));
    return Info.FrameSize;
  };
}

// A small audio file of the test process.
QString StagesTestTone() {
  // 0.4 s at 22050 Hz is 8820 samples: enough for a non-empty output, short enough for the stages
  // that convert it to end quickly.
  return MakeMediaFile(QStringLiteral("stagetone.wav"), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050",
                                                         "-t", "0.4"});
}

}  // namespace

// ---- The verdict ----

TEST(RenderVerdict, OnlyTheNormalPathSucceedsAndEveryFaultEndsTheJobOnce) {
  TWatchdog Watchdog(240);
  TStagesTestOptions Options;
  const QString Dir = MakeTestDir(QStringLiteral("verdict"));
  // The value of the fault also numbers the row's output files, so a file left by one row cannot
  // satisfy or spoil the check of another.
  enum TFault { fNone, fMainException, fMainExceptionGpu, fSourceException, fTooFewFrames, fFailJob, fPreview };
  struct TRow {
    TFault Fault;
    TRenderVerdict Verdict;
    QString Error;  // MSG_Convert_Exception afterwards
  };
  // The two main exceptions differ only in the GPU option and in the message shown. Too few frames
  // is the one fault found by counting: 10 frames are expected and 6 delivered. A preview that
  // throws is no fault of the job, so that row succeeds.
  const TRow Rows[] = {
      {fNone, TRenderVerdict::rvSuccess, QString()},
      {fMainException, TRenderVerdict::rvFailed, QStringLiteral("Invalid floating point operation")},
      {fMainExceptionGpu, TRenderVerdict::rvFailed, QStringLiteral("Invalid floating point operation")},
      {fSourceException, TRenderVerdict::rvFailed, QStringLiteral("the decoder died")},
      {fTooFewFrames, TRenderVerdict::rvFailed, QStringLiteral("Записано кадров: 6 из 10.")},
      {fFailJob, TRenderVerdict::rvFailed, QStringLiteral("a stage failed")},
      {fPreview, TRenderVerdict::rvSuccess, QString()},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(int(Row.Fault));
    // Assigned for each row, not just switched on, so the GPU row does not leak into the rows
    // after it.
    ProgramOptions.GPU_Nvidia = Row.Fault == fMainExceptionGpu;
    // Declared before the form: locals are destroyed in reverse order, so the dialog is still
    // there while the form shuts down.
    TRecordingRenderDialog D;
    D.PreviewThrows = Row.Fault == fPreview;
    TStageRenderForm F;
    F.Dialog = &D;
    ASSERT_TRUE(F.BeginJob());
    ASSERT_TRUE(QFileInfo(F.EditPath).isDir());
    F.EndFileName = Dir + QStringLiteral("out%1.mp4").arg(int(Row.Fault));
    // One file lies in the work folder and one beside it. Removing the folder alone would leave
    // the second, so the check covers the list of registered files as well.
    const QStringList Registered{StagesTestTempFile(F, F.EditPath + QStringLiteral("a.flac")),
                                 StagesTestTempFile(F, Dir + QStringLiteral("Out%1.mp3").arg(int(Row.Fault)))};
    // The body runs inside StartVideoCreate below. A failed ASSERT in it leaves only the lambda,
    // and the test goes on to the wait for the job's end.
    F.Bodies[QStringLiteral("StartVideoCreate")] = [&] {
      ASSERT_TRUE(StartRenderTestVideo(F, 10, Row.Fault == fTooFewFrames ? 6 : 10));
    };
    if (Row.Fault == fPreview) {
      // Replaces the body stored above under the same name. Each of the 10 frames is now also
      // posted as a preview, from the thread that makes the frames.
      F.Bodies[QStringLiteral("StartVideoCreate")] = [&] {
        ASSERT_TRUE(StartRenderTestVideo(F, 10, 10, QString(), [&F](TBitmap32& Canvas) { F.PostPreviewFrame(Canvas); }));
      };
    }
    F.StartVideoCreate();
    // Stands for a run that did not finish and died with an exception; the last field is the text
    // that must reach MSG_Convert_Exception unchanged.
    const TTerminateInfo Died{0, false, true, Row.Error};
    switch (Row.Fault) {
      case fMainException:
      // The handler is called by hand while the run started above may still be writing. The job
      // must stop that run and still give a single end notice.
      case fMainExceptionGpu: F.FFEncoderMainTerminate(F.FFEncoderMain.get(), Died); break;
      case fSourceException: {
        // This source never enters VideoList; its encoder serves only as the sender of the report
        // and is freed on leaving the case, after the handler has returned.
        auto Source = std::make_unique<TVideo>(&F);
        F.EncodersVideoTerminate(Source->EncoderNew.get(), Died);
        break;
      }
      case fFailJob: F.FailJob(Row.Error); break;
      default: break;
    }
    ASSERT_TRUE(WaitForRenderEnd(F));
    EXPECT_EQ(F.Verdict(), Row.Verdict);
    EXPECT_EQ(F.MSG_Convert_Exception, Row.Error);
    ExpectCleanEnd(F, D, Registered, 1);
    EXPECT_EQ(D.EndVerdict, Row.Verdict);
    if (Row.Verdict == TRenderVerdict::rvSuccess) {
      EXPECT_TRUE(F.Messages.isEmpty());
      // The counter is compared with the full 10 frames; the row that delivered 6 has failed and
      // does not come here.
      EXPECT_EQ(F.FMainFrames, 10);
      EXPECT_GT(QFileInfo(F.EndFileName).size(), 0);
      EXPECT_EQ(D.Previews, 0);
      // Ten previews were posted but just one was attempted: the first throw turns the preview off
      // for the rest of the job.
      EXPECT_EQ(D.PreviewAttempts, Row.Fault == fPreview ? 1 : 0);
      continue;
    }
    // A failed job leaves no video behind, and says why in one message.
    EXPECT_FALSE(QFileInfo::exists(F.EndFileName));
    // ASSERT, because Messages[0] is read below and indexing an empty list would bring the whole
    // test run down.
    ASSERT_EQ(F.Messages.size(), 1);
    EXPECT_EQ(F.MessageFlags, MB_ICONERROR);
    // The hardware hint replaces only the text shown to the user; MSG_Convert_Exception still
    // holds the real error, as checked above.
    if (Row.Fault == fMainExceptionGpu)
      EXPECT_EQ(F.Messages[0], TxtToolsVideoSaveErrorHardwareHint);
    else
      EXPECT_EQ(F.Messages[0], QStringLiteral("Ошибка создания  \"out%1.mp4\".\r\nОписание ошибки:\"%2\"")
                                   .arg(int(Row.Fault))
                                   .arg(Row.Error));
  }
}

// Both cases look like a normal end to the encoder. The job has to compare the result with what it
// planned: the audio it prepared, and a file that exists and is not empty.
TEST(RenderVerdict, AMissingAudioInputOrAnEmptyOutputFails) {
  TWatchdog Watchdog(120);
  const QString Dir = MakeTestDir(QStringLiteral("verdictaudio"));
  const QString Tone = StagesTestTone();
  for (bool GiveAudio : {false, true}) {
    SCOPED_TRACE(GiveAudio);
    TRecordingRenderDialog D;
    TStageRenderForm F;
    F.Dialog = &D;
    ASSERT_TRUE(F.BeginJob());
    F.EndFileName = Dir + QStringLiteral("a%1.mp4").arg(GiveAudio);
    // Tells the job that an audio stage produced this file. In the first round the video run is
    // started without it, so the job fails although all 5 of its 5 frames were written.
    F.FAudioStageFile = Tone;
    F.Bodies[QStringLiteral("StartVideoCreate")] = [&] {
      ASSERT_TRUE(StartRenderTestVideo(F, 5, 5, GiveAudio ? Tone : QString()));
    };
    F.StartVideoCreate();
    ASSERT_TRUE(WaitForRenderEnd(F));
    EXPECT_EQ(F.Verdict(), GiveAudio ? TRenderVerdict::rvSuccess : TRenderVerdict::rvFailed);
    EXPECT_EQ(F.MSG_Convert_Exception, GiveAudio ? QString() : TxtConvertAudioNotAdded);
    EXPECT_EQ(D.Ends, 1);
  }
  // A main run that finished without writing the user's file.
  TRecordingRenderDialog D;
  TStageRenderForm F;
  F.Dialog = &D;
  ASSERT_TRUE(F.BeginJob());
  F.EndFileName = Dir + QStringLiteral("never.mp4");
  // No encoder ran here, so there is no never.mp4 on disk. The report says the run finished
  // without an exception, and the job must still fail on the missing output.
  F.FFEncoderMainTerminate(F.FFEncoderMain.get(), TTerminateInfo{-1, true, false, QString()});
  ASSERT_TRUE(WaitForRenderEnd(F));
  EXPECT_EQ(F.MSG_Convert_Exception, TxtConvertOutputEmpty);
}

TEST(RenderVerdict, OutputNamesAreNamesNeverOptions) {
  TWatchdog Watchdog(120);
  const QString Dir = MakeTestDir(QStringLiteral("verdictnames"));
  // The names hold what a command line would treat specially: a leading dash, spaces, quotes and
  // an ampersand. If a name were split or read as an option, the file would be missing or a second
  // one would appear in the folder.
  for (const QString& Name : {QStringLiteral("-y \"Видео\" 1.mp4"), QStringLiteral("-i.mp4"),
                              QStringLiteral("'a' & \"b\".mp4")}) {
    SCOPED_TRACE(Name.toStdString());
    TRecordingRenderDialog D;
    TStageRenderForm F;
    F.Dialog = &D;
    ASSERT_TRUE(F.BeginJob());
    F.EndFileName = Dir + Name;
    F.Bodies[QStringLiteral("StartVideoCreate")] = [&] { ASSERT_TRUE(StartRenderTestVideo(F, 4, 4)); };
    F.StartVideoCreate();
    ASSERT_TRUE(WaitForRenderEnd(F));
    EXPECT_EQ(F.Verdict(), TRenderVerdict::rvSuccess) << F.MSG_Convert_Exception.toStdString();
    EXPECT_GT(QFileInfo(Dir + Name).size(), 0);
    // Nothing else was written beside it.
    EXPECT_EQ(QDir(Dir).entryList(QDir::Files).size(), 1);
    // The folder has to be empty again, or the count of one file would fail for the next name.
    QFile::remove(Dir + Name);
  }
  // The failure message quotes the name as it stands.
  TStageRenderForm F;
  ASSERT_TRUE(F.BeginJob());
  F.EndFileName = Dir + QStringLiteral("-\"Клип\".mp4");
  // No stage is running, and FailJob reports before it returns, so the message can be read without
  // running events.
  F.FailJob(QStringLiteral("disk full"));
  ASSERT_EQ(F.Messages.size(), 1);
  EXPECT_EQ(F.Messages[0], QStringLiteral("Ошибка создания  \"-\"Клип\".mp4\".\r\nОписание ошибки:\"disk full\""));
}

// ---- Stages ----

namespace {

// Conversions of the tone to FLAC in the work folder: Count on the current back-end, CountOld on the
// older one.
void StagesTestPreparation(TfrmMain& F, int32_t Count, int32_t CountOld, QStringList& Outputs) {
  // Being void, this helper may use ASSERT, but a failure leaves only the helper: the caller goes
  // on with the outputs listed so far.
  const QString Tone = StagesTestTone();
  for (int32_t i = 0; i < Count; ++i) {
    const int32_t Task = F.FConverter->AddTask(Tone);
    ASSERT_GE(Task, 0) << F.FConverter->LastErrMsg().toStdString();
    TOutputOptions Out;
    Out.Options = QStringLiteral("-c:a flac");
    // The name is listed before SetOutput, which reads it back from the list. The letters n and o
    // keep the outputs of the two back-ends apart in the one work folder.
    Outputs << F.EditPath + QStringLiteral("n%1.flac").arg(i);
    ASSERT_GE(F.FConverter->SetOutput(Task, Outputs.back(), Out), 0) << F.FConverter->LastErrMsg().toStdString();
    F.AddTempFile(Outputs.back());
  }
  for (int32_t i = 0; i < CountOld; ++i) {
    TOldInputOptions In;
    InitOldInputOptions(In);
    const int32_t Task = F.FConverterOld->AddTask(Tone, &In);
    ASSERT_GE(Task, 0) << F.FConverterOld->LastErrMsg().toStdString();
    TOldOutputOptions Out;
    InitOldOutputOptions(Out);
    Out.FileExt = QStringLiteral(".flac");
    Out.AudioCodec = QStringLiteral("flac");
    Out.DisableVideo = true;
    Outputs << F.EditPath + QStringLiteral("o%1.flac").arg(i);
    // The older back-end reports success as a boolean, the current one as a number that is
    // negative on failure; the two checks are not interchangeable.
    ASSERT_TRUE(F.FConverterOld->SetOutputFile(Task, Outputs.back(), &Out)) << F.FConverterOld->LastErrMsg().toStdString();
    F.AddTempFile(Outputs.back());
  }
}

}  // namespace

TEST(RenderStages, ThePreparationOfEitherBackEndHandsOverOnceWhenBothEnded) {
  TWatchdog Watchdog(240);
  struct TRow {
    int32_t New, Old;
  };
  // The first row has no tasks at all: the preparation must still hand over, since no encoder will
  // ever report an end. The next two leave one back-end idle, and the last lets both end in either
  // order.
  for (const TRow Row : {TRow{0, 0}, TRow{1, 0}, TRow{0, 1}, TRow{2, 2}}) {
    SCOPED_TRACE(testing::Message() << Row.New << " + " << Row.Old);
    TRecordingRenderDialog D;
    TStageRenderForm F;
    F.Dialog = &D;
    ASSERT_TRUE(F.BeginJob());
    QStringList Outputs;
    StagesTestPreparation(F, Row.New, Row.Old, Outputs);
    // Starts true and can only be cleared, so the row without outputs passes. The files are looked
    // at inside the stage, at the moment of the hand-over, because a check made later could miss a
    // hand-over that came too early.
    bool Present = true;
    F.Bodies[QStringLiteral("StartVideoCreate")] = [&] {
      for (const QString& O : Outputs) Present = Present && QFileInfo(O).size() > 0;
    };
    F.StartPreparation();
    ASSERT_TRUE(WaitFor([&] { return !F.Stages.isEmpty(); }, 60));
    // The wait above ends at the first stage. Running the events once more gives a wrong second
    // hand-over the chance to show up in the list.
    RenderTestProcessEvents();
    EXPECT_EQ(F.Stages, QStringList{QStringLiteral("StartVideoCreate")});
    EXPECT_TRUE(Present);
    EXPECT_EQ(F.TaskCountPrepared, Row.New);
    EXPECT_EQ(F.TaskCountPreparedOld, Row.Old);
    // One step per task, then 100; never above it.
    ASSERT_EQ(D.PrepareSteps.size(), size_t(Row.New + Row.Old + 1));
    // For the row of 2 + 2 tasks there are five steps: four while the tasks end, then the closing
    // 100.
    EXPECT_EQ(D.PrepareSteps.back(), 100);
    for (int32_t Step : D.PrepareSteps) EXPECT_LE(Step, 100);
  }
}

TEST(RenderStages, ThePreparationsEndChoosesTheNextStage) {
  TStagesTestOptions Options;
  struct TRow {
    bool AddAudio, MixMusic, CheckBox, Chromakey;
    QString Next;  // "" when the job ends with the preparation
  };
  // The rows follow the order of choice: joining audio wins over mixing project audio, which wins
  // over the video. With no audio work and the check box off, no stage is left and the job ends as
  // a success.
  const TRow Rows[] = {
      {true, true, true, false, QStringLiteral("JoinAudioFile")},
      {false, true, true, false, QStringLiteral("StartAddPrjAudioCreate")},
      {false, false, true, false, QStringLiteral("StartVideoCreate")},
      {false, false, true, true, QStringLiteral("StartVideoCreateChromakey")},
      {false, false, false, false, QString()},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Next.toStdString());
    TStoryboardModel Board;
    TProjectSplicer P;
    P.StoryBoard = &Board;
    P.SetMixMusic(Row.MixMusic);
    // The project has music in each row, so the rows without mixing show that the switch decides
    // and not the presence of files.
    P.AudioList->AudioFiles.push_back(TAudioFile{QStringLiteral("music.mp3"), QString(), 0, 1000, QString()});
    SetChromakeyOpen(Row.Chromakey);
    TRecordingRenderDialog D;
    TStageRenderForm F(&P);
    F.Dialog = &D;
    ASSERT_TRUE(F.BeginJob());
    // The global switch is turned off as soon as BeginJob returns, and the row still expects the
    // chromakey mode: a job keeps the mode it began with and does not look at the switch again. It
    // also leaves the switch off for other tests.
    SetChromakeyOpen(false);
    EXPECT_EQ(F.Mode(), Row.Chromakey ? TRenderMode::rmChromakey : TRenderMode::rmProject);
    EXPECT_EQ(F.Job().MixMusic, Row.MixMusic && !Row.Chromakey);
    F.FAddAudio = Row.AddAudio;
    F.CheckBoxAudio = Row.CheckBox;
    F.StartPreparation();
    RenderTestProcessEvents();
    EXPECT_EQ(F.Stages, Row.Next.isEmpty() ? QStringList() : QStringList{Row.Next});
    // The request to join audio is used up by the choice, so a later hand-over of the same job
    // cannot start the join a second time.
    EXPECT_FALSE(F.FAddAudio);
    if (Row.Next.isEmpty()) {
      EXPECT_EQ(F.Verdict(), TRenderVerdict::rvSuccess);
      EXPECT_EQ(D.Ends, 1);
    }
  }
}

TEST(RenderStages, StagesThatCannotGoOnEndTheJob) {
  // Each hand-over receives a run that did not finish: the job ends at once with its message.
  using THandler = void (TfrmMain::*)(TObject*, const TTerminateInfo&);
  struct TRow {
    THandler Handler;
    TTerminateInfo Info;
  };
  // Rows with a text expect exactly that text. Rows without one carry neither a finish nor an
  // exception, and there the job must supply a message of its own, so that a failure is never
  // silent.
  const TRow Rows[] = {
      {&TfrmMain::FFEncoderTerminate, {0, false, true, QStringLiteral("no flac")}},
      {&TfrmMain::FFEncoderTerminateOld, {1, false, false, QString()}},
      {&TfrmMain::JoinTerminate, {0, false, true, QStringLiteral("no join")}},
      {&TfrmMain::StartAddPrjAudioTerminate, {-1, false, false, QString()}},
      {&TfrmMain::MainMusicStartVideo, {-1, false, false, QString()}},
      {&TfrmMain::FFEncoderMainTerminate, {-1, false, false, QString()}},
      {&TfrmMain::FFEncoderMergeTerminate, {0, false, true, QStringLiteral("no merge")}},
  };
  int32_t i = 0;
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(i++);
    TRecordingRenderDialog D;
    TStageRenderForm F;
    F.Dialog = &D;
    ASSERT_TRUE(F.BeginJob());
    (F.*Row.Handler)(F.FConverter.get(), Row.Info);
    // Nothing is awaited before this check: the handler has to settle the verdict before it
    // returns.
    EXPECT_EQ(F.Verdict(), TRenderVerdict::rvFailed);
    EXPECT_FALSE(F.MSG_Convert_Exception.isEmpty());
    if (!Row.Info.ExceptionMsg.isEmpty()) {
      EXPECT_EQ(F.MSG_Convert_Exception, Row.Info.ExceptionMsg);
    }
    EXPECT_EQ(F.Messages.size(), 1);
    ExpectCleanEnd(F, D, {}, 1);
    EXPECT_TRUE(F.Stages.isEmpty());
  }
  // A stage body that is not built yet fails the job too.
  TRecordingRenderDialog D;
  // The plain form, not the recording one: its own StartVideoCreate runs here, because no test
  // body stands in for it.
  TfrmMain F;
  F.Dialog = &D;
  // The message is swallowed, so the failure opens no window that would wait for a user.
  F.ShowMessage = [](const QString&, uint32_t) {};
  ASSERT_TRUE(F.BeginJob());
  F.StartVideoCreate();
  EXPECT_EQ(F.Verdict(), TRenderVerdict::rvFailed);
  EXPECT_EQ(D.Ends, 1);
}

// The end of the audio sets how long the video must be. FinishConvert is in microseconds and the
// bar in hundredths of a second, hence the factor 10000: 12345 hundredths are 123.45 s, or
// 123450000.
TEST(RenderStages, TheAudioStagesEndStartsTheVideoWithTheRightLength) {
  for (bool Mix : {false, true}) {
    TStoryboardModel Board;
    TProjectSplicer P;
    P.StoryBoard = &Board;
    P.SetMixMusic(Mix);
    P.AudioList->AudioFiles.push_back(TAudioFile{QStringLiteral("music.mp3"), QString(), 0, 1000, QString()});
    TStageRenderForm F(&P);
    ASSERT_TRUE(F.BeginJob());
    F.ProgressBarAudio.Max = 12345;
    // A finished report with 0 in its first field starts nothing; only the one with -1 moves the
    // job on. Starting on both would begin the video twice.
    F.MainMusicStartVideo(F.FFEncoder.get(), TTerminateInfo{0, true, false, QString()});
    EXPECT_TRUE(F.Stages.isEmpty());
    F.MainMusicStartVideo(F.FFEncoder.get(), TTerminateInfo{-1, true, false, QString()});
    EXPECT_EQ(F.Stages, QStringList{QStringLiteral("StartVideoCreate")});
    // Mixing counts three passes on the bar: 4115 = Round(12345 / 3).
    EXPECT_EQ(F.FinishConvert, Mix ? int64_t(4115) * 10000 : int64_t(12345) * 10000);
  }
}

TEST(RenderStages, ProgressCountersAndStatusLine) {
  TStageRenderForm F;
  ASSERT_TRUE(F.BeginJob());
  F.FFadeCount = 1250000;  // 125 hundredths
  struct TRow {
    void (TfrmMain::*Handler)(TObject*, TProgressInfo*);
    int64_t Duration;
    int64_t Audio, Video;
  };
  // Durations come in microseconds and are counted in hundredths, halves going to the even number.
  // The second audio pass adds the fade count once (123 + 125 = 248), the mix adds it twice (123 +
  // 250 = 373), so the counter keeps rising from pass to pass.
  const TRow Rows[] = {
      {&TfrmMain::EncoderAudioJoinProgress, 125000, 12, 0},        // 12.5 to the even 12
      {&TfrmMain::EncoderAudioJoinProgress, 135000, 14, 0},        // 13.5 to the even 14
      {&TfrmMain::EncoderAddPrjAudioJoinProgress, 1234567, 125 + 123, 0},
      {&TfrmMain::EncoderAudioMixProgress, 1234567, 123 + 2 * 125, 0},
      {&TfrmMain::FFEncoderMainProgress, 2345000, 0, 234},         // 234.5 to the even 234
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Duration);
    // Both counters are cleared for each row, so a handler that touches the wrong one is noticed
    // as well.
    F.ProgressAudio = 0;
    F.ProgressVideo = 0;
    TProgressInfo Info;
    Info.CurrentDuration = Row.Duration;
    Info.CurrentSize = 77;
    (F.*Row.Handler)(nullptr, &Info);
    EXPECT_EQ(F.ProgressAudio, Row.Audio);
    EXPECT_EQ(F.ProgressVideo, Row.Video);
  }
  TProgressInfo Info;
  Info.CurrentSize = 10;
  // The value is above 2147483647, so it also shows that the time is not cut to a signed 32-bit
  // number on its way to the text.
  Info.CurrentDuration = 3723004000;  // 1 h 2 min 3.004 s
  F.FFEncoderProgress(nullptr, &Info);
  EXPECT_EQ(F.StatusAudioText, QStringLiteral("Current Audio Size: 10; Time: 01:02:03.004"));
  Info.CurrentDuration = -1;
  F.FFEncoderProgress(nullptr, &Info);
  EXPECT_EQ(F.StatusAudioText, QStringLiteral("Current Audio Size: 10; Time: N/A"));

  // The merge sums what each source reported, each cut to whole hundredths.
  F.VideoList.push_back(std::make_unique<TVideo>(&F));
  // The merge keeps a figure for each source, found by the task index, so the sources must be in
  // the list before progress is reported.
  F.VideoList.push_back(std::make_unique<TVideo>(&F));
  TProgressInfo Merge;
  Merge.TaskIndex = 0;
  // 19999 gives 1 and 30001 gives 3, in sum 4. Rounding would make it 2 + 3 = 5, and adding before
  // cutting would give 50000 / 10000 = 5.
  Merge.CurrentDuration = 19999;
  F.FFEncoderMergeProgress(nullptr, &Merge);
  Merge.TaskIndex = 1;
  Merge.CurrentDuration = 30001;
  F.FFEncoderMergeProgress(nullptr, &Merge);
  EXPECT_EQ(F.ProgressVideo, 1 + 3);
  EXPECT_EQ(F.PreviewPTS, 30001);
  Merge.TaskIndex = 7;  // no such source: only the sum again
  F.FFEncoderMergeProgress(nullptr, &Merge);
  EXPECT_EQ(F.ProgressVideo, 4);
}

// ---- Abort ----

namespace {

// A stage that runs until stopped: the wave input never ends, the frame input never ends, or the
// preparation converts a long tone.
enum TAbortStage { asPreparation, asWaveAudio, asVideo, asConverter };

// A project audio converter whose work runs on a thread of its own until stopped.
class TStagesTestConverter : public IRenderAudioConverter {
public:
  // The thread starts in the constructor's body, when the lock, the condition and the flag it uses
  // have all been built.
  TStagesTestConverter() {
    FThread = std::thread([this] {
      std::unique_lock L(FLock);
      // The wait tests the flag first, so a Stop that comes before the thread gets here is not
      // missed.
      FWake.wait(L, [this] { return FStop.load(); });
    });
  }
  // Destroying a thread that was not joined ends the program, so the destructor stops it even when
  // the job never did.
  ~TStagesTestConverter() override { Stop(); }
  void Pause() override {}
  void Resume() override {}
  void Stop() override {
    {
      // The flag is atomic for Working, but it is still set under the lock: otherwise the change
      // and its signal could fall between the thread's test and its sleep, and the join below
      // would never return.
      std::lock_guard L(FLock);
      FStop = true;
    }
    FWake.notify_all();
    // The joinable test allows repeated calls: the job stops the converter and the destructor
    // stops it again.
    if (FThread.joinable()) FThread.join();
  }
  bool Working() const override { return !FStop; }
  bool Paused() const override { return false; }
  double EncodeProgress() const override { return 50; }
  QString OutputFile() const override { return QString(); }

private:
  std::atomic<bool> FStop{false};
  std::mutex FLock;
  std::condition_variable FWake;
  std::thread FThread;
};

}  // namespace

TEST(RenderAbort, AStopInAnyStageJoinsEveryWorkerAndStartsNothingLater) {
  TWatchdog Watchdog(240);
  const QString Dir = MakeTestDir(QStringLiteral("abort"));
  const QString LongTone = MakeMediaFile(QStringLiteral("longtone.flac"),
                                         {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t", "120"});
  // Each stage runs on its own workers, so each gets a fresh form and a stop that arrives in the
  // middle of real work.
  for (TAbortStage Stage : {asPreparation, asWaveAudio, asVideo, asConverter}) {
    SCOPED_TRACE(int(Stage));
    TRecordingRenderDialog D;
    TStageRenderForm F;
    F.Dialog = &D;
    ASSERT_TRUE(F.BeginJob());
    F.EndFileName = Dir + QStringLiteral("out%1.mp4").arg(int(Stage));
    const QStringList Registered{StagesTestTempFile(F, F.EditPath + QStringLiteral("a.flac")),
                                 StagesTestTempFile(F, Dir + QStringLiteral("Out%1.mp3").arg(int(Stage)))};
    // Counts wave blocks or video frames, depending on the stage. More than two of them prove that
    // the workers are running when the stop comes.
    std::atomic<int32_t> Reads{0};
    switch (Stage) {
      case asPreparation: {
        // The conversion is paced by a wave input that never ends.
        F.Wave = StagesTestSilence(Reads);
        // The wave input is named by its Id instead of a file path, and the waveinput format makes
        // the encoder take its blocks from F.Wave. The reader is therefore set before the task is
        // added.
        const int32_t Task = F.FConverter->AddTask(
            QString::number(F.WIA->Id()), QStringLiteral("-f waveinput -ar 22050 -ac 2 -sample_fmt s16"));
        ASSERT_GE(Task, 0);
        TOutputOptions Out;
        Out.Options = QStringLiteral("-c:a flac");
        ASSERT_GE(F.FConverter->SetOutput(Task, F.EditPath + QStringLiteral("p.flac"), Out), 0);
        TOldInputOptions In;
        InitOldInputOptions(In);
        const int32_t OldTask = F.FConverterOld->AddTask(LongTone, &In);
        TOldOutputOptions OldOut;
        InitOldOutputOptions(OldOut);
        OldOut.FileExt = QStringLiteral(".flac");
        OldOut.AudioCodec = QStringLiteral("flac");
        ASSERT_TRUE(F.FConverterOld->SetOutputFile(OldTask, F.EditPath + QStringLiteral("q.flac"), &OldOut));
        F.StartPreparation();
        break;
      }
      case asWaveAudio: {
        F.Wave = StagesTestSilence(Reads);
        const int32_t Task = F.FFEncoder->AddTask(QString::number(F.WIA->Id()),
                                                  QStringLiteral("-f waveinput -ar 22050 -ac 2 -sample_fmt s16"));
        TOutputOptions Out;
        Out.Options = QStringLiteral("-c:a flac");
        ASSERT_GE(F.FFEncoder->SetOutput(Task, F.EditPath + QStringLiteral("mix.flac"), Out), 0);
        // The handler is connected before Start. It would begin the video if the mix ended
        // normally, which gives the later check for an empty stage list its force.
        F.FFEncoder->OnTerminate = F.TerminateHandler(&TfrmMain::MainMusicStartVideo);
        F.FFEncoder->Start(1);
        break;
      }
      case asVideo:
        // A million frames stand for a video without end: the stop comes after a few of them.
        ASSERT_TRUE(StartRenderTestVideo(F, 1000000, 1000000, QString(), [&Reads](TBitmap32&) { ++Reads; }));
        break;
      case asConverter:
        F.FAudioConverter = std::make_unique<TStagesTestConverter>();
        // The converter reads nothing that could be counted, so the counter is set past the limit
        // of 2 by hand and the wait below passes at once.
        Reads = 3;
        break;
    }
    ASSERT_TRUE(WaitFor([&] { return Reads > 2; }, 60));
    // The stop is synchronous: when it returns, the verdict is set and the workers have ended,
    // which is why the checks below do not wait.
    F.ButtonStopClick();
    EXPECT_EQ(F.Verdict(), TRenderVerdict::rvAborted);
    EXPECT_TRUE(F.StopConvert);
    EXPECT_FALSE(F.FConverterOld->Working());
    if (F.FAudioConverter) {
      EXPECT_FALSE(F.FAudioConverter->Working());
    }
    // Taken right after the stop and compared once the events have run: a single further read
    // would mean that a worker outlived the stop.
    const int32_t ReadsAtStop = Reads;
    // Zero ends: a job the user stopped sends no end notice, unlike one that succeeded or failed.
    ExpectCleanEnd(F, D, Registered, 0);
    EXPECT_EQ(Reads, ReadsAtStop);
    EXPECT_TRUE(F.Stages.isEmpty()) << F.Stages.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(F.Messages.isEmpty());
    // Late hand-overs of the stopped job do nothing.
    F.AudioConverterFinishConvert();
    // The report says the run finished normally, so only the state of the stopped job can hold
    // back the next stage.
    F.FFEncoderTerminate(F.FConverter.get(), TTerminateInfo{-1, true, false, QString()});
    RenderTestProcessEvents();
    EXPECT_TRUE(F.Stages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(F.EndFileName));
  }
}

// Between two stages no encoder is running that the stop could end: the next stage is only a
// posted event. The stop must cancel that event too, or the video would begin after the user had
// stopped the job.
TEST(RenderAbort, AStopBetweenTheAudioAndTheVideoIsNotLost) {
  TWatchdog Watchdog(120);
  struct TRow {
    QString Name;
    std::function<void(TStageRenderForm&)> EndAudio;
  };
  const TRow Rows[] = {
      {QStringLiteral("join"),
       [](TStageRenderForm& F) {
         // No preparation ran in this test, so the older back-end is marked as ended by hand.
         F.FConverterFinishedOld = true;
         F.JoinTerminate(F.FConverter.get(), TTerminateInfo{-1, true, false, QString()});
       }},
      {QStringLiteral("project audio"),
       [](TStageRenderForm& F) {
         F.StartAddPrjAudioTerminate(F.FFEncoder.get(), TTerminateInfo{-1, true, false, QString()});
       }},
      {QStringLiteral("main mix"),
       [](TStageRenderForm& F) {
         // The mix's own end, raised by the encoder: it ended, and is posted, but not yet handled.
         const int32_t Task = F.FFEncoder->AddTask(StagesTestTone());
         TOutputOptions Out;
         Out.Options = QStringLiteral("-c:a flac");
         F.FFEncoder->SetOutput(Task, F.EditPath + QStringLiteral("Out.flac"), Out);
         F.FFEncoder->OnTerminate = F.TerminateHandler(&TfrmMain::MainMusicStartVideo);
         // The plain loop after this only sleeps and runs no events, so the mix's end is still in
         // the queue when the stop comes. A wait that runs events would handle it too soon.
         F.FFEncoder->Start(1);
         while (F.FFEncoder->Working()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
       }},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Name.toStdString());
    TStageRenderForm F;
    ASSERT_TRUE(F.BeginJob());
    Row.EndAudio(F);
    // The order is the point: the hand-over has been raised, then comes the stop, and only then
    // are the events run that would have started the video.
    F.ButtonStopClick();
    RenderTestProcessEvents();
    EXPECT_TRUE(F.Stages.isEmpty()) << F.Stages.join(QLatin1Char(' ')).toStdString();
  }
  // Without the stop the same hand-overs go on.
  for (int32_t k = 0; k < 2; ++k) {
    TStageRenderForm F;
    ASSERT_TRUE(F.BeginJob());
    Rows[k].EndAudio(F);
    RenderTestProcessEvents();
    EXPECT_EQ(F.Stages.size(), 1);
  }
}

// Two jobs follow each other on one form. What the second one clears away when stopped must be its
// own files only, and it must not start with the first one's error, frame count or list of files.
TEST(RenderAbort, ASecondJobsStopLeavesTheFirstJobsVideo) {
  TWatchdog Watchdog(120);
  const QString Dir = MakeTestDir(QStringLiteral("twojobs"));
  TRecordingRenderDialog D;
  TStageRenderForm F;
  F.Dialog = &D;
  ASSERT_TRUE(F.BeginJob());
  F.EndFileName = Dir + QStringLiteral("first.mp4");
  F.Bodies[QStringLiteral("StartVideoCreate")] = [&] { ASSERT_TRUE(StartRenderTestVideo(F, 8, 8)); };
  F.StartVideoCreate();
  ASSERT_TRUE(WaitForRenderEnd(F));
  ASSERT_EQ(F.Verdict(), TRenderVerdict::rvSuccess);
  // The bytes are kept, not just the fact that the file exists, so that truncating or rewriting it
  // would be noticed too.
  const QByteArray First = ReadTestFile(F.EndFileName);
  ASSERT_FALSE(First.isEmpty());
  const uint64_t FirstGeneration = F.Generation();
  // Whatever the first job left registered is not the second job's to delete.
  F.ArrFiles << F.EndFileName;

  ASSERT_TRUE(F.BeginJob());
  EXPECT_GT(F.Generation(), FirstGeneration);
  EXPECT_TRUE(F.ArrFiles.isEmpty());
  EXPECT_TRUE(F.MSG_Convert_Exception.isEmpty());
  EXPECT_EQ(F.FMainFrames, 0);
  F.EndFileName = Dir + QStringLiteral("second.mp4");
  F.Bodies[QStringLiteral("StartVideoCreate")] = [&] { ASSERT_TRUE(StartRenderTestVideo(F, 1000000, 1000000)); };
  F.StartVideoCreate();
  // Waits until the second job has really written frames; stopping it before that would leave no
  // second video to delete.
  ASSERT_TRUE(WaitFor([&] { return F.FMainFrames > 3; }, 60));
  F.ButtonStopClick();
  RenderTestProcessEvents();
  EXPECT_EQ(ReadTestFile(Dir + QStringLiteral("first.mp4")), First);
  EXPECT_FALSE(QFileInfo::exists(Dir + QStringLiteral("second.mp4")));
  // Only the first job sent an end notice; the stopped one adds none.
  EXPECT_EQ(D.Ends, 1);
}

// Here nobody stops the job: the form's destructor alone has to end the video, the wave audio and
// a source's decoder while all three are using it.
TEST(RenderAbort, FreeingTheFormWhileItsWorkersRunIsSafe) {
  TWatchdog Watchdog(240);
  for (int32_t Round = 0; Round < 20; ++Round) {
    SCOPED_TRACE(Round);
    auto F = std::make_unique<TStageRenderForm>();
    ASSERT_TRUE(F->BeginJob());
    // Placed in the work folder, whose path exists only once BeginJob has run.
    F->EndFileName = F->EditPath + QStringLiteral("out.mp4");
    // The workers' callbacks refer to these counters, which are declared after the form and so
    // would be destroyed before it. The reset that closes the round ends the workers while the
    // counters still exist, and must stay there.
    std::atomic<int32_t> Frames{0}, Blocks{0};
    F->Wave = StagesTestSilence(Blocks);
    ASSERT_TRUE(StartRenderTestVideo(*F, 1000000, 1000000, QString(), [&Frames](TBitmap32&) { ++Frames; }));
    const int32_t Task = F->FFEncoder->AddTask(QString::number(F->WIA->Id()),
                                               QStringLiteral("-f waveinput -ar 22050 -ac 2 -sample_fmt s16"));
    TOutputOptions Out;
    Out.Options = QStringLiteral("-c:a flac");
    ASSERT_GE(F->FFEncoder->SetOutput(Task, F->EditPath + QStringLiteral("mix.flac"), Out), 0);
    F->FFEncoder->Start(1);
    // A source's decode task as well.
    F->VideoList.push_back(std::make_unique<TVideo>(F.get()));
    TVideo& S = *F->VideoList.back();
    const int32_t SourceTask = S.EncoderNew->AddTask(MediaFixture(QStringLiteral("gray.mp4")));
    TOutputOptions Raw;
    Raw.Options = QStringLiteral("-f rawrgb");
    // With the hook set and no output name, the decoded pictures go to the callback instead of a
    // file.
    Raw.VideoOutputHook = true;
    std::atomic<int32_t> Hooked{0};
    S.EncoderNew->OnVideoOutputHook = [&Hooked](TObject*, THookInfo*) { ++Hooked; };
    ASSERT_GE(S.EncoderNew->SetOutput(SourceTask, QString(), Raw), 0) << S.EncoderNew->LastErrMsg().toStdString();
    S.EncoderNew->Start(1);
    // The limit runs through 0, 1 and 2, so over the 20 rounds the form is freed after at least
    // one, two or three frames and blocks, that is, at different points of the workers' start.
    ASSERT_TRUE(WaitFor([&] { return Frames > Round % 3 && Blocks > Round % 3; }, 60));
    F.reset();
  }
}

// ---- Timers and the preview ----

TEST(RenderTimers, TheVideoGaugeOnlyRisesAndTheMergeHoldsItAt95) {
  TRecordingRenderDialog D;
  TStageRenderForm F;
  F.Dialog = &D;
  ASSERT_TRUE(F.BeginJob());
  F.ProgressBarVideo.Max = 1000;
  struct TRow {
    int64_t Progress;
    bool Merge, Merging;
    int32_t Gauge;
  };
  // The rows share one form and the gauge keeps its value from row to row, so their order matters.
  // With a merge to follow, the sources fill 95 parts of 100 (990 of 1000 gives 94.05); the merge
  // fills the last 5 (600 of 1000 gives 3, plus 95).
  const TRow Rows[] = {
      {10, false, false, 0},    // Round(1) is not above 1
      {500, false, false, 50},  //
      {400, false, false, 50},  // never lower
      {990, true, false, 94},   // the merge follows: at most 95
      {1000, true, false, 95},  //
      {2000, true, false, 95},  // the bar keeps its maximum
      {10, false, true, 95},    // the merge runs: Round(0.95) is not above 1
      {600, false, true, 98},   // Round(3) + 95
      {1000, false, true, 100},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Progress);
    F.ProgressVideo = Row.Progress;
    F.FMerge = Row.Merge;
    F.FMerging = Row.Merging;
    F.TimerUpdateProgressTimer();
    EXPECT_EQ(D.Video, Row.Gauge);
  }
}

TEST(RenderTimers, TheAudioBarMovesWhileTheVideoHasNotBegun) {
  TRecordingRenderDialog D;
  TStageRenderForm F;
  F.Dialog = &D;
  ASSERT_TRUE(F.BeginJob());
  F.ProgressBarAudio.Max = 60;
  F.ProgressBarVideo.Max = 100;
  struct TRow {
    int64_t Video, Audio;
    int32_t Gauge;
  };
  // The audio gauge follows its counter while the video counter is at most 2: 15 of 60 is 25, 45
  // of 60 is 75. At 3 the video has begun and 60 of 60 no longer shows as 100; the last row shows
  // that a smaller value does not lower the gauge.
  for (const TRow& Row : {TRow{0, 15, 25}, TRow{1, 30, 50}, TRow{2, 45, 75}, TRow{3, 60, 75}, TRow{0, 0, 75}}) {
    SCOPED_TRACE(Row.Video);
    F.ProgressVideo = Row.Video;
    F.ProgressAudio = Row.Audio;
    F.TimerUpdateProgressTimer();
    EXPECT_EQ(D.Audio, Row.Gauge);
  }
  // Once at its maximum the bar stays.
  F.ProgressVideo = 0;
  F.ProgressAudio = 60;
  F.TimerUpdateProgressTimer();
  EXPECT_EQ(D.Audio, 100);
  F.ProgressAudio = 30;
  F.TimerUpdateProgressTimer();
  EXPECT_EQ(D.Audio, 100);
  // The project audio converter's own progress, every 500 ms.
  class TProgressConverter : public IRenderAudioConverter {
  public:
    void Pause() override {}
    void Resume() override {}
    void Stop() override {}
    bool Working() const override { return true; }
    bool Paused() const override { return false; }
    double EncodeProgress() const override { return 42.5; }
    QString OutputFile() const override { return QString(); }
  };
  // The form owns the converter from here on. It reports itself as working at all times, so the
  // timer takes its figure.
  F.FAudioConverter = std::make_unique<TProgressConverter>();
  F.ProgressBarAudio.Max = 100;
  F.TimerAudioProgressTimer();
  // The gauge stood at 100 and drops to 42: unlike the counters above, the converter's percentage
  // is shown as it comes, even if it is lower.
  EXPECT_EQ(D.Audio, 42);  // 42.5 to the even 42
  EXPECT_EQ(F.ProgressBarAudio.Position, 42);
  // Without a dialog nothing is shown and nothing fails.
  F.Dialog = nullptr;
  F.TimerUpdateProgressTimer();
  F.PreviewRefresh(TBitmap32(4, 4));
}

// A decoded frame's preview is shown later, on the user-interface thread: it shows that frame's picture
// even though the decoder took its own frame back at once.
TEST(RenderTimers, ADecodedFramesPreviewShowsItsPictureAfterTheDecoderReusedItsFrame) {
  TRecordingRenderDialog D;
  TStageRenderForm F;
  F.Dialog = &D;
  ASSERT_TRUE(F.BeginJob());
  TFFFramePtr Frame(av_frame_alloc());
  Frame->width = 16;
  Frame->height = 8;
  Frame->format = AV_PIX_FMT_YUV420P;
  // Width, height and format have to be set before this call, since the size of the planes is
  // worked out from them.
  ASSERT_GE(av_frame_get_buffer(Frame.get(), 0), 0);
  // Full-range white in the limited-range code: Y 235, no colour.
  for (int32_t y = 0; y < 8; ++y) {
    // Rows are addressed by linesize, which may be wider than the 16 visible pixels. In 4:2:0 the
    // two colour planes have half the width and height, here 8 x 4, hence the test for the first
    // four rows.
    std::memset(Frame->data[0] + y * Frame->linesize[0], 235, 16);
    if (y < 4) {
      std::memset(Frame->data[1] + y * Frame->linesize[1], 128, 8);
      std::memset(Frame->data[2] + y * Frame->linesize[2], 128, 8);
    }
  }
  std::thread Worker([&] {
    F.PostPreviewFrame(*Frame);
    // The decoder takes its frame back and writes the next picture into it.
    av_frame_unref(Frame.get());
  });
  Worker.join();
  // The worker has ended and nothing has been shown yet: posting only queues the picture, and the
  // wait below runs the events that show it on this thread.
  EXPECT_EQ(D.PreviewAttempts, 0);
  ASSERT_TRUE(WaitFor([&] { return D.Previews == 1; }));
  EXPECT_EQ(D.LastPreviewWidth, 16);
  EXPECT_EQ(D.LastPreviewHeight, 8);
  EXPECT_EQ(D.LastPreviewPixel, 0xFFFFFFFFu);
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// While a job runs, a frame once freed does not make the next frames come from a thread's heap (where
// freed frames stay resident beside live ones): each is mapped on its own, until the last job ended.
TEST(RenderStages, FramesAreMappedOnTheirOwnWhileAnyJobRuns) {
  // Whether a new block of Size is a mapping of its own.
  const auto Mapped = [](size_t Size) {
    // hblks counts the blocks that malloc took as separate mappings. If it rises by one after the
    // allocation, the block lies outside the heap.
    const size_t Before = mallinfo2().hblks;
    void* Next = malloc(Size);
    if (!Next) return false;
    // The volatile write uses the block, so the compiler cannot drop the allocation together with
    // its free.
    static_cast<volatile char*>(Next)[0] = 1;
    const bool Own = mallinfo2().hblks == Before + 1;
    free(Next);
    return Own;
  };
  // A frame larger than all the heap holds free (what earlier tests freed, the heap's top): no free
  // block can take it, so it is mapped exactly when it lies above the threshold.
  const auto Frame = [] { return std::max(size_t(2) << 20, mallinfo2().fordblks + (size_t(1) << 20)); };
  // Below the limit kept between jobs nothing is mapped, whatever the heap holds.
  const size_t Kept = size_t(24) << 20;
  // The setting belongs to the whole process, not to a form, so the running jobs have to share it:
  // it may go back only when the last of them has ended.
  TStageRenderForm A, B;
  ASSERT_TRUE(A.BeginJob());
  ASSERT_TRUE(B.BeginJob());
  EXPECT_TRUE(Mapped(Frame()));
  A.ButtonStopClick();
  A.ButtonStopClick();  // a job gives its share back once
  // B is still running. If A's second stop had given back a share again, the count would have
  // reached zero and this frame would come from the heap.
  EXPECT_TRUE(Mapped(Frame()));
  // Ends the last running job by a failure, so both ways to end, stop and failure, give the share
  // back.
  B.FailJob(QStringLiteral("the disk is full"), QStringLiteral("-"));
  EXPECT_FALSE(Mapped(Kept));
  // The frame size grows with what the heap holds free and can exceed the kept limit. Such a block
  // may well be mapped, so the check is made only below the limit.
  if (const size_t Size = Frame(); Size < Kept) {
    EXPECT_FALSE(Mapped(Size));
  }
  ASSERT_TRUE(A.BeginJob());
  EXPECT_TRUE(Mapped(Frame()));
}
#endif

TEST(RenderTimers, ThePreviewIsRefreshedAtMostOnceASecondAndAlwaysAfterAReset) {
  TRecordingRenderDialog D;
  TStageRenderForm F;
  F.Dialog = &D;
  uint32_t Now = 5000;
  // The form reads its time from this variable, so the test moves the clock without waiting.
  F.TickCount = [&Now] { return Now; };
  ASSERT_TRUE(F.BeginJob());
  const TBitmap32 Picture(8, 6);
  struct TRow {
    uint32_t At;
    bool ResetFirst;
    int32_t Previews;
  };
  // More than 1000 ms must have passed since the last preview: 6000 is exactly 1000 after 5000 and
  // shows nothing, 6001 does. At 6002 only the reset lets the picture through, and 6003 counts
  // from there.
  for (const TRow& Row : {TRow{5000, false, 1}, TRow{5500, false, 1}, TRow{6000, false, 1}, TRow{6001, false, 2},
                          TRow{6002, true, 3}, TRow{6003, false, 3}}) {
    SCOPED_TRACE(Row.At);
    Now = Row.At;
    if (Row.ResetFirst) F.TimePreview = 0;
    F.PreviewRefresh(Picture);
    EXPECT_EQ(D.Previews, Row.Previews);
  }
  EXPECT_EQ(D.LastPreviewWidth, 8);
  // An empty picture or a dialog without a preview shows nothing.
  F.TimePreview = 0;
  // The time was just reset, so it is the empty picture, and not the interval, that keeps the
  // preview from showing.
  F.PreviewRefresh(TBitmap32());
  D.Preview = false;
  F.PreviewRefresh(Picture);
  EXPECT_EQ(D.Previews, 3);
  // A preview that fails is left off for the job, and the job goes on.
  D.Preview = true;
  D.PreviewThrows = true;
  F.PreviewRefresh(Picture);
  D.PreviewThrows = false;
  // Moves the clock well past the interval, so that the earlier failure is the only thing left to
  // hold the preview back.
  Now += 5000;
  F.PreviewRefresh(Picture);
  EXPECT_EQ(D.Previews, 3);
  EXPECT_EQ(F.Verdict(), TRenderVerdict::rvRunning);
  // The next job shows it again.
  ASSERT_TRUE(F.BeginJob());
  F.PreviewRefresh(Picture);
  EXPECT_EQ(D.Previews, 4);
}

namespace {

// Stands in for the cutting tool: it always gives a 160 x 90 picture and notes the time it was
// asked for. AskedAt begins at -1, which no real position uses, so a tool that was never asked is
// told apart from one asked for 0.
class TStagesTestCuttingTool : public IRenderCuttingPreview {
public:
  bool GetVideoBitmap(int64_t PTS, TBitmap32& Picture) override {
    AskedAt = PTS;
    Picture.SetSize(160, 90);
    return true;
  }
  TFloatPoint DARInfo() override { return DAR; }
  int32_t AngleRotate() override { return Angle; }
  TFloatPoint DAR;
  int32_t Angle = 0;
  int64_t AskedAt = -1;
};

}  // namespace

TEST(RenderTimers, TheCuttingToolsPreviewFollowsItsDisplayAspect) {
  struct TRow {
    TFloatPoint DAR;
    int32_t Angle;
    int32_t Height;
  };
  // The width stays 160 and the height follows the display aspect: 160 / x * y, with x and y
  // swapped for a quarter turn either way. The row with 1e30 is turned so that the huge term
  // becomes the factor. Terms that give no usable height leave the 90 as it is.
  const TRow Rows[] = {
      {TFloatPoint(1, 1), 0, 90},         // square pixels: unchanged
      {TFloatPoint(0.5f, 1), 0, 90},      // a term below 1: unchanged
      {TFloatPoint(std::nanf(""), 1), 0, 90},
      {TFloatPoint(1e30f, 1), 90, 90},    // no picture that high
      {TFloatPoint(4, 3), 0, 120},        // 160 / 4 * 3
      {TFloatPoint(4, 3), 180, 120},      //
      {TFloatPoint(4, 3), 90, 213},       // turned: 160 / 3 * 4 = 213.3
      {TFloatPoint(16, 9), -90, 284},     // 160 / 9 * 16 = 284.4
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Angle);
    TRecordingRenderDialog D;
    TStageRenderForm F;
    F.Dialog = &D;
    TStagesTestCuttingTool Tool;
    Tool.DAR = Row.DAR;
    Tool.Angle = Row.Angle;
    F.CuttingPreview = &Tool;
    ASSERT_TRUE(F.BeginJob());
    TProgressInfo Info;
    Info.CurrentDuration = 1500000;
    // Progress only notes the position and starts the timer; the tool is asked for a picture when
    // the timer fires. The timer stops itself then, so each start gives one picture.
    F.FFEncoderCuttingProgress(nullptr, &Info);
    EXPECT_TRUE(F.TimerPreviewUpdate.isActive());
    F.TimerPreviewUpdateTimer();
    EXPECT_FALSE(F.TimerPreviewUpdate.isActive());
    EXPECT_EQ(Tool.AskedAt, 1500000);
    EXPECT_EQ(D.Previews, 1);
    EXPECT_EQ(D.LastPreviewWidth, 160);
    EXPECT_EQ(D.LastPreviewHeight, Row.Height);
  }
}

TEST(RenderTimers, ColourFilterText) {
  struct TRow {
    int32_t B, C, S, H;
    const char* Text;
  };
  // Contrast and saturation are 1 plus a hundredth of the setting (20 gives 1.2, -10 gives 0.9),
  // brightness is a tenth of it (5 gives 0.5), and the hue turns by pi for 100, so 50 gives
  // 1.5707963267949.
  const TRow Rows[] = {
      {0, 0, 0, 0, "eq=1:0:1, hue=b=0:s=1:H=0"},
      {5, 20, -10, 50, "eq=1.2:0:1, hue=b=0.5:s=0.9:H=1.5707963267949"},
      {-100, -100, 100, -100, "eq=0:0:1, hue=b=-10:s=2:H=-3.14159265358979"},
  };
  for (const TRow& Row : Rows) EXPECT_EQ(EqHueFilterText(Row.B, Row.C, Row.S, Row.H), QLatin1String(Row.Text));
  // A decimal comma of the user's settings never reaches the filter.
  const TFormatSettings Saved = FormatSettings();
  TFormatSettings Comma = Saved;
  Comma.DecimalSeparator = QLatin1Char(',');
  // The format settings are global. Only an EXPECT stands between here and the restore, so a
  // mismatch cannot leave the comma set for other tests.
  SetFormatSettings(Comma);
  EXPECT_EQ(EqHueFilterText(5, 20, -10, 50), QStringLiteral("eq=1.2:0:1, hue=b=0.5:s=0.9:H=1.5707963267949"));
  SetFormatSettings(Saved);
}

namespace {

// Counts the reloads the clean-up asks for and insists that none of them is forced.
class TStagesTestHost : public TProjectHostRecorder {
public:
  void LoadTemplate(const QString&, bool Forced) override {
    ++Reloads;
    EXPECT_FALSE(Forced);
  }
  int32_t Reloads = 0;
};

}  // namespace

TEST(RenderTimers, TheCleanUpReloadsTheOverlaysOnlyAfterManyAnimatedPictures) {
  // Two frames, one all red and one all green, because a single frame would not make the picture
  // an animated one.
  std::vector<TTestGifFrame> Frames(2);
  Frames[0].Indexes.assign(8 * 8, 0);
  Frames[0].Delay = 10;
  Frames[1].Indexes.assign(8 * 8, 1);
  Frames[1].Delay = 10;
  const QString Gif = MakeTestDir(QStringLiteral("gifs")) + QStringLiteral("a.gif");
  ASSERT_TRUE(WriteTestFile(Gif, EncodedGif(8, 8, {0xFFFF0000u, 0xFF00FF00u}, Frames)));
  // The two counts stand on either side of the limit: 10 animated pictures cause no reload, 11
  // cause one.
  for (int32_t Count : {10, 11}) {
    SCOPED_TRACE(Count);
    TStagesTestHost Host;
    TRecordingRenderDialog D;
    TStageRenderForm F(nullptr, &Host);
    F.Dialog = &D;
    ASSERT_TRUE(F.BeginJob());
    F.PlxConv->Empty();
    ASSERT_GT(F.PlxConv->Pages()->Count(), 0);
    auto* Page = dynamic_cast<TPlxPage*>(F.PlxConv->Pages()->Item(0));
    ASSERT_NE(Page, nullptr);
    for (int32_t i = 0; i < Count; ++i) {
      // The layer is created on the page and not deleted here; the clean-up below is expected to
      // remove it from there.
      auto* L = TPlxLayerPicture::Create(Page);
      L->SetPosition(TFloatRect(0, 0, 8, 8));
      L->Image()->SetFileName(Gif);
      L->SetFlipX(true);  // an update loads the picture
      L->SetFlipX(false);
      // Makes sure the picture was loaded and recognised as animated; otherwise the count of 11
      // could fail to cause a reload for the wrong reason.
      ASSERT_TRUE(L->Image()->AnimatedGIF());
    }
    // The timer's handler is called directly. It has to count the animated pictures before it
    // empties the pages, since afterwards none are left to count.
    F.TimerFreeTimer();
    EXPECT_EQ(Host.Reloads, Count > 10 ? 1 : 0);
    // The render's overlay document is emptied.
    for (int32_t p = 0; p < F.PlxConv->Pages()->Count(); ++p)
      EXPECT_EQ(dynamic_cast<TPlxPage*>(F.PlxConv->Pages()->Item(p))->Layers()->Count(), 0);
    // The clean-up is also the last step of a job: if nothing has failed or stopped it by then, it
    // ends as a success with one notice.
    EXPECT_EQ(F.Verdict(), TRenderVerdict::rvSuccess);
    EXPECT_EQ(D.Ends, 1);
  }
}
