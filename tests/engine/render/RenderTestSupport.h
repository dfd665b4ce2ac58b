// The render form's tests: a recording export dialog, a form whose later stages are stand-ins that
// the test fills, and a small real video stage.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <map>
#include <stdexcept>

#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "engine/render/RenderJob.h"
#include "engine/timeline/TimeLineClasses.h"
#include "platform/raster/Bitmap32.h"
#include "support/ProjectHostRecorder.h"
#include "support/TestSupport.h"

// An export dialog that records what the form tells it.
class TRecordingRenderDialog : public IRenderDialog {
public:
  int32_t GaugePrepareFiles() const override { return Prepare; }
  void SetGaugePrepareFiles(int32_t Value) override {
    Prepare = Value;
    PrepareSteps.push_back(Value);
  }
  int32_t GaugeAudio() const override { return Audio; }
  void SetGaugeAudio(int32_t Value) override { Audio = Value; }
  int32_t GaugeVideo() const override { return Video; }
  void SetGaugeVideo(int32_t Value) override { Video = Value; }
  void EndConvert(TfrmMain* Sender) override {
    ++Ends;
    EndVerdict = Sender->Verdict();
  }
  bool HasPreview() const override { return Preview; }
  void SetPreview(const TBitmap32& Frame) override {
    ++PreviewAttempts;
    if (PreviewThrows) throw std::runtime_error("the preview is gone");
    ++Previews;
    LastPreviewWidth = Frame.Width();
    LastPreviewHeight = Frame.Height();
    LastPreviewPixel = Frame.Empty() ? 0 : Frame.Pixel(0, 0);
  }
  void EnableTimerClose() override { ++TimerCloses; }
  int32_t PauseTag() const override { return Pause; }
  void CloseWithoutQuery() override { ++Closes; }

  int32_t Prepare = 0, Audio = 0, Video = 0;
  std::vector<int32_t> PrepareSteps;
  int32_t Ends = 0;
  TRenderVerdict EndVerdict = TRenderVerdict::rvNone;
  bool Preview = true;
  bool PreviewThrows = false;
  int32_t PreviewAttempts = 0, Previews = 0, LastPreviewWidth = 0, LastPreviewHeight = 0;
  uint32_t LastPreviewPixel = 0;
  int32_t TimerCloses = 0, Pause = 0, Closes = 0;
};

// A render form whose stage bodies record their calls and run what the test gives them; the frame
// composer and the wave reader are the test's too.
class TStageRenderForm : public TfrmMain {
public:
  explicit TStageRenderForm(TProjectSplicer* AProject = nullptr, IProjectHost* AHost = nullptr)
      : TfrmMain(AProject, AHost) {
    ShowMessage = [this](const QString& Text, uint32_t Flags) {
      Messages << Text;
      MessageFlags = Flags;
    };
  }
  ~TStageRenderForm() override { Shutdown(); }

  void StartAudioCreateNew() override { Run(QStringLiteral("StartAudioCreateNew")); }
  void StartVideoCreate() override { Run(QStringLiteral("StartVideoCreate")); }
  void StartVideoCreateChromakey() override { Run(QStringLiteral("StartVideoCreateChromakey")); }
  void JoinAudioFile() override { Run(QStringLiteral("JoinAudioFile")); }
  void StartAddPrjAudioCreate() override { Run(QStringLiteral("StartAddPrjAudioCreate")); }
  void StartAudioCreate() override { Run(QStringLiteral("StartAudioCreate")); }
  void StartAudioCreateOriginal() override { Run(QStringLiteral("StartAudioCreateOriginal")); }
  void StartAudioVCCreate() override { Run(QStringLiteral("StartAudioVCCreate")); }
  void StartMainMixAudio() override { Run(QStringLiteral("StartMainMixAudio")); }
  int32_t FIAReadFrameCanvas(TObject*, TBitmap32& Canvas, TInputFrameInfo& Info) override {
    return Compose ? Compose(Canvas, Info) : FFReadEnd;
  }
  int32_t WIAReadWaveData(TObject*, uint8_t* Buffer, TInputWaveInfo& Info) override {
    return Wave ? Wave(Buffer, Info) : FFReadEnd;
  }

  void Run(const QString& Name) {
    Stages << Name;
    auto It = Bodies.find(Name);
    if (It != Bodies.end() && It->second) It->second();
  }

  QStringList Stages;
  std::map<QString, std::function<void()>> Bodies;
  std::function<int32_t(TBitmap32&, TInputFrameInfo&)> Compose;
  std::function<int32_t(uint8_t*, TInputWaveInfo&)> Wave;
  QStringList Messages;
  uint32_t MessageFlags = 0;
};

// A render form that runs every stage for real and keeps the messages it would show.
class TVideoRenderForm : public TfrmMain {
public:
  TVideoRenderForm(TProjectSplicer* P, IProjectHost* H) : TfrmMain(P, H) {
    ShowMessage = [this](const QString& Text, uint32_t) { Messages << Text; };
  }
  ~TVideoRenderForm() override { Shutdown(); }
  QStringList Messages;
};

// The main window's side of a render test: every button down but the overlay videos'.
class TVideoTestHost : public TProjectHostRecorder {
public:
  bool Down(TProjectOnButton B) override { return B == pobVideoLayersOn ? false : true; }
};

// Appends Item to P's storyboard; Transition: the length (ms) of its transition into the next clip.
inline TVideoItem* AddRenderTestItem(TProjectSplicer& P, std::unique_ptr<TVideoItem> Item, int64_t Transition) {
  TVideoItem* Raw = Item.get();
  Raw->Transition.Duration = static_cast<int32_t>(Transition);
  const int32_t Index = P.AddItem(std::move(Item), false, true, -1, false, nullptr);
  EXPECT_GE(Index, 0);
  TFrame* F = P.StoryBoard->FrameList().GetFrame(Index);
  F->SetMinEffectDuration(0);
  F->SetEffectDuration(Transition);
  return Raw;
}

// A project on a headless storyboard.
struct TVideoTestProject {
  TVideoTestProject() : P(&Host) { P.StoryBoard = &Board; }
  TStoryboardModel Board;
  TVideoTestHost Host;
  TProjectSplicer P;

  // Appends Item; Transition: the length (ms) of its transition into the next clip.
  TVideoItem* Add(std::unique_ptr<TVideoItem> Item, int64_t Transition) {
    return AddRenderTestItem(P, std::move(Item), Transition);
  }
  // Appends a clip of File.
  TVideoItemFile* AddClip(const QString& File, int64_t Transition = 0) {
    auto V = std::make_unique<TVideoItemFile>();
    EXPECT_TRUE(V->LoadFromFileVideo(File));
    return static_cast<TVideoItemFile*>(Add(std::move(V), Transition));
  }
};

// Lets posted calls run.
inline void RenderTestProcessEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// A video stage of the test: the form's main encoder takes Frames frames of 320 x 240 at 25 frames/s
// from its frame input (the composer gives Given of them) and writes an MPEG-4 file to EndFileName.
// FinishConvert asks for Frames frames. False with a failure when the task cannot be set.
// EachFrame, when given, sees every frame the composer delivers (on the encoder's worker).
inline ::testing::AssertionResult StartRenderTestVideo(TStageRenderForm& F, int32_t Frames, int32_t Given,
                                                      const QString& AudioFile = QString(),
                                                      std::function<void(TBitmap32&)> EachFrame = {}) {
  F.FFrameWidth = 320;
  F.FFrameHeight = 240;
  F.FFrameDuration = 40;
  F.FinishConvert = int64_t(Frames) * 40000;
  F.Compose = [Given, EachFrame](TBitmap32& Canvas, TInputFrameInfo& Info) -> int32_t {
    if (Info.FrameNumber >= Given) return FFReadEnd;
    Canvas.Clear(0xFF000000u | uint32_t(Info.FrameNumber * 4) << 8);
    if (EachFrame) EachFrame(Canvas);
    return 0;
  };
  const int32_t Task =
      F.FFEncoderMain->AddTask(QString::number(F.FIA->Id()), QStringLiteral("-f frameinput -s 320x240 -r 25"));
  if (Task < 0) return ::testing::AssertionFailure() << F.FFEncoderMain->LastErrMsg().toStdString();
  if (!AudioFile.isEmpty()) {
    if (!F.FFEncoderMain->AddInput(Task, AudioFile))
      return ::testing::AssertionFailure() << F.FFEncoderMain->LastErrMsg().toStdString();
    F.FMainAudioInput = AudioFile;
  }
  TOutputOptions Out;
  Out.Options = AudioFile.isEmpty() ? QStringLiteral("-c:v mpeg4") : QStringLiteral("-c:v mpeg4 -c:a aac");
  if (F.FFEncoderMain->SetOutput(Task, F.EndFileName, Out) < 0)
    return ::testing::AssertionFailure() << F.FFEncoderMain->LastErrMsg().toStdString();
  F.FFEncoderMain->Start(1);
  return ::testing::AssertionSuccess();
}

// A job of the render tests: FFV1 in Matroska with PCM stereo at 48 kHz, Size ("WxH") at 25 frames/s.
inline TRenderJobRequest LosslessRenderRequest(const QString& EndFile, const QString& Size) {
  TRenderJobRequest R;
  InitOldOutputOptions(R.VideoOO);
  R.VideoOO.FrameSize = Size;
  R.VideoOO.VideoCodec = QStringLiteral("ffv1");
  R.VideoOO.FrameRate = QStringLiteral("25");
  R.VideoOO.AudioCodec = QStringLiteral("pcm_s16le");
  R.VideoOO.AudioChannels = 2;
  R.VideoOO.AudioSampleRate = 48000;
  R.VideoOO.FileExt = QStringLiteral("mkv");
  R.EndFileName = EndFile;
  return R;
}

// Waits until the form's job has ended (60 s at most, a guard against a hang). The verdict leaves
// "running" only on this thread, in a call a worker posted here or in an event of the form's own:
// the wait sleeps in the event loop until the next event and looks again after each.
inline bool WaitForRenderEnd(const TfrmMain& F) {
  QDeadlineTimer Guard(60000);
  QTimer Wake;  // wakes the loop when the guard runs out
  Wake.setSingleShot(true);
  Wake.start(60000);
  while (F.Verdict() == TRenderVerdict::rvRunning) {
    if (Guard.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}
