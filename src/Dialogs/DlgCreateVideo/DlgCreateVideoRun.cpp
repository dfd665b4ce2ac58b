// The export dialog's run: the output file, the options of the job, the start, pause and resume,
// minimising, the elapsed and remaining time and the stage pictures.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <limits>
#include <memory>

#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/DlgCreateVideo/ExportHost.h"
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"
#include "Dialogs/DlgCreateVideo/PictureToVideo.h"
#include "engine/export/ExportPresets.h"
#include "engine/project/Storyboard.h"
#include "engine/project/SplicerClass.h"
#include "engine/render/RenderJob.h"
#include "engine/render/RenderModes.h"
#include "engine/render/AudioConverter.h"
#include "engine/timeline/TimeLineClasses.h"
#include "controls/SkinArt.h"
#include "foundation/Utils.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "platform/media/FFEncoder.h"
#include "engine/media/OldBackendEncoder.h"
#include "platform/widgets/Forms.h"
#include "platform/base/Clock.h"

namespace {

uint32_t TickNow() { return static_cast<uint32_t>(ClockMonotonicMs()); }

// The caption names what the next click will do, not the present state: a paused run shows the
// text for resuming.
void SetPauseLook(QPushButton* B, bool Paused) {
  B->setText(Paused ? QStringLiteral("Возобновить") : QStringLiteral("Приостановить"));
  B->setToolTip(Paused ? QStringLiteral("Возобновить конвертацию") : QStringLiteral("Приостановить конвертацию"));
}

// Every encoder of a job in the order a pause takes them.
template <class F>
void ForEachEncoder(TfrmMain& R, F&& Step) {
  // Encoders exist only for the kind of job that needs them, so each pointer is tested. Step
  // receives different encoder types, which is why callers pass a generic lambda.
  if (R.FAudioConverter) Step(*R.FAudioConverter);
  if (R.FFEncoderMain) Step(*R.FFEncoderMain);
  if (R.FConverter) Step(*R.FConverter);
  if (R.FConverterOld) Step(*R.FConverterOld);
  for (const auto& V : R.VideoList) {
    if (V->EncoderNew) Step(*V->EncoderNew);
    if (V->EncoderOld) Step(*V->EncoderOld);
  }
  for (TFFEncoder* E : {R.FFEncoder.get(), R.FFEncoderCutting.get(), R.FFEncoderChromakey.get(), R.FFEncoderMerge.get()})
    if (E) Step(*E);
}

}  // namespace

// In modes 2, 3 and 7 a preset whose file name is exactly mobile.ffpreset is replaced by the
// default x264 one in the same folder. For presets/mobile.ffpreset the last 15 characters are cut,
// leaving presets/, and the result is presets/libx264-default.ffpreset. A name such as
// mymobile.ffpreset is kept.
QString TFormCreateVideo::RunVideoPreset(int32_t ConvMode, const QString& Preset) {
  const QString Mobile = QStringLiteral("mobile.ffpreset");
  if ((ConvMode != 2 && ConvMode != 3 && ConvMode != 7) || QFileInfo(Preset).fileName() != Mobile) return Preset;
  return Preset.left(Preset.size() - Mobile.size()) + QStringLiteral("libx264-default.ffpreset");
}

// The active codec's extension wins and the preset's is the fallback. Dots are stripped before one
// is put back, so mp4 and .mp4 both give .mp4. An empty result tells QualityPageNext that there is
// nothing to save as.
QString TFormCreateVideo::DefaultExtension() const {
  if (!FrameQuality) return QString();
  QString Ext;
  if (const PCodecInfo Codec = FrameQuality->GetActiveCodec()) Ext = Codec->FileExt;
  if (Ext.isEmpty())
    if (const TPreset* P = FrameQuality->DefaultPreset()) Ext = P->OO.FileExt;
  Ext.remove(QLatin1Char('.'));
  return Ext.isEmpty() ? QString() : QStringLiteral(".") + Ext;
}

// Accepts the extension with or without its dot: .mp4 gives the label MP4 and the pattern *.mp4.
QString TFormCreateVideo::ExtensionFilter(const QString& Ext) {
  const QString Bare = QString(Ext).remove(QLatin1Char('.'));
  return Bare.toUpper() + QStringLiteral(" файлы (*.") + Bare + QStringLiteral(")");
}

QString TFormCreateVideo::AskEndFileName(const QString& Ext, const QString& Proposed) {
  // Freed once the event loop runs again: its folder watcher's thread is joined after the run has
  // started, not between the answer and the first frame.
  auto* Dialog = new QFileDialog(this);
  // The holder's deleter runs on each return below, so a cancelled dialog is hidden and released
  // just like an accepted one.
  const std::unique_ptr<QFileDialog, void (*)(QFileDialog*)> Later(Dialog, [](QFileDialog* D) {
    D->hide();
    D->deleteLater();
  });
  Dialog->setObjectName(QStringLiteral("SaveDialog"));
  CloseCompletionsWithDialog(Dialog);
  Dialog->setOption(QFileDialog::DontUseNativeDialog);
  Dialog->setAcceptMode(QFileDialog::AcceptSave);
  Dialog->setFileMode(QFileDialog::AnyFile);
  Dialog->setNameFilter(ExtensionFilter(Ext));
  if (IsCuttingVideoOpen()) {
    // Each fragment gets a file of its own; the run asks about files that are there.
    Dialog->setWindowTitle(CuttingSaveTitle);
    Dialog->setOption(QFileDialog::DontConfirmOverwrite);
  }
  Dialog->setDefaultSuffix(QString(Ext).remove(QLatin1Char('.')));
  // Beside the project when it has a file, else in the user's videos or home folder.
  const QString Folder =
      SaveDialogFolder(FProject && !FProject->PrjFileName().isEmpty() ? QFileInfo(FProject->PrjFileName()).path() : QString());
  Dialog->setDirectory(Folder);
  Dialog->selectFile(QDir(Folder).filePath(Proposed));
  // An empty name stands for a cancelled dialog; QualityPageNext then stays on the quality page.
  if (Dialog->exec() != QDialog::Accepted || Dialog->selectedFiles().isEmpty()) return QString();
  return Dialog->selectedFiles().first();
}

void TFormCreateVideo::QualityPageNext() {
  LoginChesk = -1;
  if (FrameQuality) {
    // Both buttons are off while the login check and the file dialog run, so a second click cannot
    // start another save. Each way out calls UpdatePageState to set them again.
    SpeedButtonNext->setEnabled(false);
    SpeedButtonBack->setEnabled(false);
  }
  // Publishing asks the upload program whether the login holds before anything is saved.
  if (UploadChecked() && !CheckUploadLogin()) {
    SpeedButtonNext->setEnabled(true);
    SpeedButtonBack->setEnabled(true);
    UpdatePageState();
    return;
  }
  const QString Ext = DefaultExtension();
  if (Ext.isEmpty()) {
    // No codec and no preset with an extension: nothing to save as.
    UpdatePageState();
    return;
  }
  QString Proposed = FHost ? FHost->ProposedFileName(Ext) : QString();
  // The fallback is the project's name plus the extension; with no project it is the bare
  // extension.
  if (Proposed.isEmpty()) Proposed = (FProject ? FProject->Name : QString()) + Ext;
  const QString Name = AskEndFileName(Ext, Proposed);
  if (!Name.isEmpty()) EnterProgressPage(Name);
  // After a cancel this restores the buttons. After EnterProgressPage it finds the progress page
  // active and starts the run, so EndFileName must already be set by then.
  UpdatePageState();
}

const QString TFormCreateVideo::CuttingSaveTitle =
    QStringLiteral("Сохранить как (#XX в имени будет заменено на порядковый номер обрезки)");

// Prepares the page but starts no job; the UpdatePageState call that follows does that. The timer
// starts here, so the elapsed time includes the preparation of slides.
void TFormCreateVideo::EnterProgressPage(const QString& FileName) {
  TimerVideo->start();
  EndFileName = FileName;
  SetActivePage(pageProgress);
  SpeedButtonBack->hide();
  SetPauseLook(SpeedButtonPause, SpeedButtonPauseTag == 1);
  SpeedButtonPause->show();
  SpeedButtonMinimize->show();
}

void TFormCreateVideo::StartRun() {
  InitOldOutputOptions(VideoOO);
  if (FrameQuality) {
    // The preset replaces the whole of VideoOO, so the frame rate picked in the box has to be
    // written after it, and the encoder preset is adjusted last.
    if (const TPreset* P = FrameQuality->DefaultPreset()) VideoOO = P->OO;
    VideoOO.FrameRate = FrameQuality->ComboBoxFPS->currentText();
  }
  VideoOO.VideoPreset = RunVideoPreset(FConvMode, VideoOO.VideoPreset);
  // Missing media: the message, nothing started (a tool's job has no project).
  const TRenderJobResult Refusal = ProjectRenderJobRefusal(ToolMode() ? nullptr : FProject);
  // Here rjsStarted means that nothing stands in the way of the job, not that one is running.
  if (Refusal.Status != TRenderJobStart::rjsStarted) {
    MsgBox(Refusal.Message, MB_ICONINFORMATION, QApplication::applicationName());
    SetActivePage(pageQuality);
    CloseWithoutQuery();
    return;
  }
  StartConvert();
}

void TFormCreateVideo::StartConvert() {
  FRAzavOdor = false;
  // The upload row shows when the run publishes.
  GaugeProgressWeb->setVisible(UploadChecked());
  LabelProgressWeb->setVisible(UploadChecked());
  // Lets the progress page paint before the long preparation, while clicks and keys stay queued so
  // that the user cannot act on a half-started run.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // The layer pages as pictures only for a job that reads them (the tools'); drawing and writing one a
  // clip would hold a long project's first frame back by seconds.
  if (FHost) {
    const TRenderMode Mode = CurrentRenderMode();
    if (Mode == TRenderMode::rmWizard || Mode == TRenderMode::rmChromakey)
      FHost->GetImages();
    else
      FHost->PrepareLayers();
  }
  // A rate shown with a decimal comma, such as 29,97, becomes 29.97. This comes before
  // StartPictureToVideo, which takes the rate for the slide videos.
  VideoOO.FrameRate.replace(QLatin1Char(','), QLatin1Char('.'));
  fFrameSizeResult = VideoOO.FrameSize;
  fVCodec = VideoOO.VideoCodec;
  fACodec = VideoOO.AudioCodec;
  fTimeConvStart = TickNow();
  // A transition the timeline changed is the clip's.
  if (!ToolMode() && FProject && FProject->StoryBoard) {
    // Storyboard frames and clips share one index, so frame i is compared with clip i; a missing
    // partner on either side is skipped.
    TFrameList& Frames = FProject->StoryBoard->FrameList();
    for (int32_t i = 0; i < Frames.Count(); ++i)
      if (TVideoItem* C = FProject->FrameItem(i))
        if (const TFrame* F = Frames.GetFrame(i); F && F->EffectDuration() != C->Transition.Duration)
          C->Transition.Duration = F->EffectDuration();
  }
  // Slides are turned into videos first, and NextStep then follows from the OnDone callback. With
  // no slides it is called at once.
  if (!StartPictureToVideo()) NextStep();
}

// Returns true when a slide conversion has been launched, so the caller must not go on to the job
// itself. False means there is nothing to convert.
bool TFormCreateVideo::StartPictureToVideo() {
  // Drops the result of an earlier run; NextStep would otherwise pass its slide videos on to this
  // job.
  PicToVideo.reset();
  if (ToolMode() || !FProject || !FProject->StoryBoard) return false;
  const TFrameList& Frames = FProject->StoryBoard->FrameList();
  std::vector<int32_t> Slides;
  for (int32_t i = 0; i < Frames.Count(); ++i)
    if (const TVideoItem* C = FProject->FrameItem(i); C && C->TypeItem == tiSlide) Slides.push_back(i);
  if (Slides.empty()) return false;
  // The slides' pages as pictures, one entry a clip.
  const QStringList Pictures = FHost ? FHost->LayerPictures() : QStringList();
  auto P = std::make_unique<TPictureToVideo>();
  P->FrameSize = VideoOO.FrameSize;
  P->FrameRate = VideoOO.FrameRate;
  P->VideoOO = VideoOO;
  // Hardware encoding of the AMD kind is not offered here.
  P->GPU_Nvidia = ProgramOptions.GPU_Nvidia;
  P->GPU_Intel = ProgramOptions.GPU_Intel;
  P->TempFolder = FProject->ProgramTemp();
  // An empty folder is left empty, since adding the slash would turn it into the root folder.
  if (!P->TempFolder.isEmpty() && !P->TempFolder.endsWith(QLatin1Char('/'))) P->TempFolder += QLatin1Char('/');
  P->Ratio = FProject->Ratio();
  for (const int32_t i : Slides) {
    const TVideoItem* C = FProject->FrameItem(i);
    TPictureToVideoSlide S;
    // Pictures are indexed by clip, not by slide: slides at clips 0 and 3 take pictures 0 and 3.
    // If the list is too short the slide gets an empty name.
    S.Picture = i < Pictures.size() ? Pictures[i] : QString();
    S.Pos.TypeItem = C->TypeItem;
    S.Pos.FrameIndex = i;
    S.Pos.PositionInfo = C->PositionInfo;
    S.Pos.CropInfo = C->CropInfo;
    S.Pos.Size = C->Size;
    S.EffectsData = C->EffectsData;
    S.EffectsQtData = C->EffectsQtData;
    S.Update = C->UpdateVideo;
    P->Slides.push_back(S);
    // Both lists get one entry per slide, in the order of Slides, and must stay in step with it. A
    // Duration of 5 is stored as 5000.
    P->PicDurration.push_back(C->Duration * 1000);
    P->Durration.push_back(C->Duration * 1000);
  }
  P->OnGauge = [this](int32_t G) { SetGaugePrepareFiles(G); };
  P->OnDone = [this] { NextStep(); };
  P->OnFailed = [this] { TimerStopConvertExceptionTimer(); };
  // The converter moves into the member before Convert is called, because the callbacks reach it
  // through PicToVideo: NextStep reads its list and the failure handler its encoder.
  PicToVideo = std::move(P);
  PicToVideo->Convert();
  return true;
}

void TFormCreateVideo::TimerStopConvertExceptionTimer() {
  ConvertExceptionFlag = true;
  // The encoder is paused before the message box, which keeps an event loop running while it waits
  // for the user.
  if (PicToVideo && PicToVideo->Encoder() && PicToVideo->Encoder()->Working()) PicToVideo->Encoder()->Pause();
  // One hardware option switched on is enough for the message with the hardware hint.
  const bool Hardware = ProgramOptions.GPU_Nvidia || ProgramOptions.GPU_Amd || ProgramOptions.GPU_Intel;
  MsgBox(Hardware ? TxtToolsVideoSaveErrorHardwareHint : TxtToolsVideoSaveErrorStopped, MB_ICONINFORMATION,
         QApplication::applicationName());
  CloseWithoutQuery();
}

// SpeedButtonPauseTag is 0 while running and 1 while paused. Once frmMain exists the job's
// encoders are addressed; before that only the slide converter can be at work.
void TFormCreateVideo::SpeedButtonPauseClick() {
  if (SpeedButtonPauseTag == 0) {
    SetPauseLook(SpeedButtonPause, true);
    if (frmMain)
      ForEachEncoder(*frmMain, [](auto& E) {
        // Only working encoders are paused and only paused ones resumed, so those that are
        // finished or not yet started are left alone.
        if (E.Working()) E.Pause();
      });
    else if (PicToVideo && PicToVideo->Encoder() && PicToVideo->Encoder()->Working())
      PicToVideo->Encoder()->Pause();
    TimerVideo->stop();
    // The estimate is told of the pause so that idle time is not taken for slow progress; stopping
    // the timer freezes the elapsed time as well.
    Remaining.Pause(RunClockMs());
    SpeedButtonPauseTag = 1;
  } else {
    Remaining.Resume(RunClockMs());
    TimerVideo->start();
    SetPauseLook(SpeedButtonPause, false);
    if (frmMain)
      ForEachEncoder(*frmMain, [](auto& E) {
        if (E.Paused()) E.Resume();
      });
    else if (PicToVideo && PicToVideo->Encoder() && PicToVideo->Encoder()->Paused())
      PicToVideo->Encoder()->Resume();
    SpeedButtonPauseTag = 0;
  }
}

void TFormCreateVideo::SpeedButtonMinimizeClick() {
  SpeedButtonMinimizeTag = 1;
  // The list is rebuilt at each click and holds just the windows that were visible then, the
  // dialog included.
  MinimizedWindows.clear();
  for (QWidget* W : QApplication::topLevelWidgets())
    if (W->isVisible() && W->isWindow()) {
      MinimizedWindows << W;
      W->showMinimized();
    }
}

void TFormCreateVideo::TimerVideoTimer() {
  try {
    // Elapsed time is a count of timer ticks shown as seconds, so the time spent paused, with the
    // timer stopped, is left out.
    ++CountTime;
    LabelTotalTime->setText(QStringLiteral("Время конвертации:") + QStringLiteral(" ") + SecondsToTimeText(CountTime, true));
    const bool Prepare = GaugePrepareFilesBar->isVisible();
    const int32_t P = GaugeVideo() + GaugeAudio() + (Prepare ? GaugePrepareFiles() : 0);
    // Each gauge counts for 100. With the preparation bar visible, 100 prepared, 40 audio and 60
    // video make 200 of 300; with it hidden, the last two make 100 of 200.
    const int32_t Full = Prepare ? 300 : 200;
    Remaining.Sample(RunClockMs(), P, Full);
    const std::optional<int64_t> Left = Remaining.Seconds();
    // Without an estimate the label is emptied. A very long one is capped at the int32_t maximum
    // before the cast, which would otherwise change its value.
    LabelFinishTime->setText(Left ? QStringLiteral("Осталось:") + QStringLiteral(" ") +
                                        SecondsToTimeText(int32_t(std::min<int64_t>(*Left, std::numeric_limits<int32_t>::max())), true)
                                  : QString());
  } catch (...) {
  }
}

// Moves the three stage pictures along from the gauges: 0 is preparation, 1 audio, 2 video. A
// stage enters ssRunning only from ssNone, so repeated calls do not restart it.
void TFormCreateVideo::UpdateProgress() {
  if (!Show) return;
  const auto SetStage = [this](int32_t I, int32_t State) {
    StageStates[size_t(I)] = State;
    if (QLabel* L = StageImages[size_t(I)])
      L->setPixmap(QPixmap::fromImage(State == ssDone ? SkinArt(QStringLiteral("check"), 16, 16, SkinAccent)
                                                      : SkinArt(QStringLiteral("clock"), 16, 16, SkinIcon)));
  };
  // While files are still being prepared the later stages are not looked at.
  if (GaugePrepareFiles() < GaugePrepareFilesBar->maximum()) {
    if (StageStates[0] == ssNone) SetStage(0, ssRunning);
    return;
  }
  if (GaugeAudio() < GaugeAudioBar->maximum() && StageStates[1] == ssNone) {
    SetStage(0, ssDone);
    SetStage(1, ssRunning);
  }
  if (GaugeVideo() >= GaugeVideoBar->maximum()) {
    SetStage(2, ssDone);
  } else {
    // Video progress means the audio stage is over, so an audio bar that stopped short is filled
    // up. With audio at 97 and video at 1, audio jumps to its maximum.
    if (GaugeAudio() < GaugeAudioBar->maximum() && GaugeVideo() > 0) SetGaugeAudio(GaugeAudioBar->maximum());
    if (StageStates[2] == ssNone && GaugeVideo() > 0) {
      SetStage(1, ssDone);
      SetStage(2, ssRunning);
    }
  }
}
