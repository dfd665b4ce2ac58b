// The export dialog: the modal window in which the user saves the project as a video. It walks from
// the choice of output kind (AVI, HD, devices, sites, other formats) through the presets and quality
// pages to the progress page and the end page, and drives the render form of a job through its
// IRenderDialog side (gauges, preview, the end of the job).
//
// Pages (indexes of PageControlMain): 0 presets, 1 quality, 2 progress, 3 end, 4 sites, 5 output
// kinds. The opener (IExportHost) fills the presets and quality pages; the main window's fields go
// through the project's IProjectHost. The export mode is asked each time: postcard wizard, cutting
// tool, chroma-key tool, else the project.
//
// A render that fails ends the dialog without the end page: the render form has shown its message,
// and the dialog sets no "video made" flag and sends no usage event. UI thread only.
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Dialogs/DlgCreateVideo/ExportRemainingTime.h"
#include "engine/media/ConversionTypes.h"
#include "engine/render/RenderDialog.h"
#include "foundation/Consts.h"

class QCommandLinkButton;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class IExportHost;
class IProjectHost;
class TFramePagePresets;
class TFrameQuality;
class TImage32;
class TProjectSplicer;
class TfrmMain;
class TPictureToVideo;
class TUploaderProcess;

class TFormCreateVideo;

// The single dialog while it exists.
extern TFormCreateVideo* FormCreateVideo;
// Set by the picture pre-render when one of its encodes fails; cleared when a dialog is made.
extern bool ConvertExceptionFlag;

// Where the dialog's usage events go (the tracking service unless a test replaces it).
using TExportEventSink = std::function<void(const QString& Event, const QStringList& Values)>;
void SetExportEventSink(TExportEventSink Sink);

// The three values of "SaveVideo": duration class of the render's end (microseconds), output kind,
// clip-count class.
QStringList CreateVideoEventValues(int64_t FinalDurationUs, const QString& ConvBtn, int32_t ClipCount);

// True when a source of the render form in tmReplaceMixing mode has no prepared audio entry; logs
// its steps. False without a form or sources.
bool GetAudioReplaceMixing(const TfrmMain* Form);

// Hides the render form of the dialog, when there is one.
void CloseRenderForm();

class TFormCreateVideo : public QDialog, public IRenderDialog {
  Q_OBJECT
public:
  enum : int32_t {
    pagePresets = 0,
    pageQuality = 1,
    pageProgress = 2,
    pageEndConvert = 3,
    pageSitePresets = 4,
    pageVideoButtons = 5,
    pageCount = 6
  };

  TFormCreateVideo(IExportHost* Host, TProjectSplicer* Project, QWidget* Parent = nullptr);
  ~TFormCreateVideo() override;

  // ---- Pages and controls ----
  QStackedWidget* PageControlMain = nullptr;
  TFramePagePresets* FramePagePresets = nullptr;
  QWidget* PanelQuality = nullptr;
  TFrameQuality* FrameQuality = nullptr;
  TImage32* Image32 = nullptr;
  QProgressBar* GaugeProgressWeb = nullptr;
  QLabel* LabelProgressWeb = nullptr;  // the upload row's name, shown with its gauge
  QProgressBar* GaugeVideoBar = nullptr;
  QProgressBar* GaugeAudioBar = nullptr;
  QProgressBar* GaugePrepareFilesBar = nullptr;
  QLabel* LabelTotalTime = nullptr;
  QLabel* LabelFinishTime = nullptr;
  QPushButton* ButtonOpenFile = nullptr;
  QPushButton* ButtonOpenFolderFile = nullptr;
  QPushButton* ButtonOpenFilePlayer = nullptr;
  QCommandLinkButton* PanelSiteYoutube = nullptr;
  QCommandLinkButton* PanelSiteVk = nullptr;
  QCommandLinkButton* PanelSiteOdnokl = nullptr;
  QCommandLinkButton* PanelSiteYou = nullptr;
  QCommandLinkButton* ButtonAVIVideo = nullptr;
  QCommandLinkButton* ButtonHDVideo = nullptr;
  QCommandLinkButton* ButtonVideoDevices = nullptr;
  QCommandLinkButton* ButtonSitesVideo = nullptr;
  QCommandLinkButton* ButtonOtherFormats = nullptr;
  QPushButton* SpeedButtonExit = nullptr;
  QPushButton* SpeedButtonPause = nullptr;
  QPushButton* SpeedButtonNext = nullptr;
  QPushButton* SpeedButtonBack = nullptr;
  QPushButton* SpeedButtonMinimize = nullptr;
  int32_t SpeedButtonPauseTag = 0;
  int32_t SpeedButtonMinimizeTag = 0;
  QTimer* TimerVideo = nullptr;
  QTimer* TimerFocus = nullptr;
  int32_t TimerFocusTag = 0;
  QTimer* TimerClose = nullptr;

  // ---- Fields ----
  bool Show = false;
  int32_t CountTime = 0, ProgressTime = 0;
  int32_t FConvMode = -1;
  // The time left, measured from the gauges on the dialog's own clock (RunClockMs, which tests
  // replace); the label shows it once there is one.
  TRemainingTime Remaining;
  std::function<int64_t()> RunClockMs;
  int32_t CategoryIndex = 0, ModeIndex = 0;
  bool ShowPresets = false;
  bool PresetsSelect = false;
  bool SiteSelect = false;
  bool ButtonsVideoSelect = false;
  TOldOutputOptions VideoOO;
  QString EndFileName;
  int32_t LoginChesk = -1;
  QString URLVideo;
  bool ErrorConnectionSend = false;
  bool FRAzavOdor = false;
  TCreateVideoPreset CreateVideoPreset = CRV_NONE;
  QString fVCodec, fACodec, fFrameSizeResult;
  uint32_t fTimeConvStart = 0;
  // The render form of the job (made by the job builder, freed with the dialog).
  std::unique_ptr<TfrmMain> frmMain;
  // The slides' pre-render of the run, while the project has slides.
  std::unique_ptr<TPictureToVideo> PicToVideo;
  // What the next-step button runs (the presets grid's double click on the way back).
  std::function<void()> SpeedButtonNextAction;

  IExportHost* Host() const { return FHost; }
  TProjectSplicer* Project() const { return FProject; }
  // The main window's side: the project's host, or for a tool without a project the one it gives.
  IProjectHost* MainHost() const;
  void SetMainHost(IProjectHost* Host) { FMainHost = Host; }
  // Puts the quality page the opener made on its page (the dialog owns it from then on).
  void SetFrameQuality(TFrameQuality* Frame);
  int32_t ActivePage() const;
  void SetActivePage(int32_t Index);

  // ---- Output kinds, navigation, sites ----
  void ButtonAVIVideoClick();
  void ButtonHDVideoClick();
  void ButtonVideoDevicesClick();
  void ButtonSitesVideoClick();
  void ButtonOtherFormatsClick();
  void FramePagePresetsDevicesListDblClick();
  void SpeedButtonNextClick();
  void SpeedButtonBackClick();
  void SpeedButtonExitClick();
  void TimerCloseTimer();
  void UpdatePageState();
  void PanelSiteYoutubeClick();
  void PanelSiteVkClick();
  void PanelSiteOdnoklClick();
  void PanelSiteYouClick();
  void TrackingSendCreateVideo();

  // ---- The run ----
  // The quality page's Next: the output file's name, then the progress page (which starts the run).
  void QualityPageNext();
  // The default extension of the quality page: the active codec's, else the entry's default preset's,
  // with one leading "."; empty when neither has one.
  QString DefaultExtension() const;
  // The save dialog's filter of an extension (".mp4": "MP4 файлы (*.mp4)").
  static QString ExtensionFilter(const QString& Ext);
  // Asks for the output file (a save dialog over this one); empty when the user cancels. The cutting
  // tool's fragments are named from it: its title says so and an existing file is asked about by the
  // run, not by the dialog.
  QString AskEndFileName(const QString& Ext, const QString& Proposed);
  // The save dialog of the cutting tool's fragments.
  static const QString CuttingSaveTitle;
  // The run's way to the progress page once the output file is chosen: the elapsed time counted,
  // the pause and minimise buttons shown, Back hidden.
  void EnterProgressPage(const QString& FileName);
  // The preset file a run encodes with: the HD, AVI and other-format kinds (modes 2, 3, 7) take the
  // default x264 preset where the entry names the mobile one.
  static QString RunVideoPreset(int32_t ConvMode, const QString& Preset);
  // Fills VideoOO from the quality page and checks the sources; then StartConvert.
  void StartRun();
  void StartConvert();
  // Hands the job to the render form and starts it; a refused job shows its message and closes.
  void NextStep();
  // The cutting tool's job: one source per fragment of the tool.
  void NextStepCutting();
  // The slides of the project turned into videos first (PicToVideo), then NextStep; False when the
  // project has no slides (nothing started).
  bool StartPictureToVideo();
  // A failed pre-render: the pre-render's encoder paused, the failure's message, the dialog closed.
  void TimerStopConvertExceptionTimer();
  void SpeedButtonPauseClick();
  void SpeedButtonMinimizeClick();
  // Every second of a run: the elapsed time, and the time left ("Осталось") when it is known.
  void TimerVideoTimer();
  void UpdateProgress();
  // The three stages' pictures (prepare, audio, video): 0 none, 1 running, 2 done.
  enum TStageState : int32_t { ssNone, ssRunning, ssDone };
  std::array<int32_t, 3> StageStates{};
  std::array<QLabel*, 3> StageImages{};
  // The windows the minimise button hid, shown again when the run ends.
  QList<QPointer<QWidget>> MinimizedWindows;

  // ---- Upload to a video site ----
  // The login check of the quality page's Next when the upload box is checked: empty fields, a
  // refused login and no answer are said and fail; an accepted login is kept (UploadCredentials).
  bool CheckUploadLogin();
  // The upload program started on the saved file with the quality page's login (the password on its
  // input); Again: after an interruption, titled with the file's name and extension.
  void StartUpload(bool Again);
  // A message of the upload program (kind and text).
  void UploadMessage(int32_t Kind, const QString& Text);
  // Opens URLVideo when it is an http(s) address.
  void OpenVideoUrlClick();
  // Whether the run uploads the saved file (the quality page's box).
  bool UploadChecked() const;
  std::unique_ptr<TUploaderProcess> Uploader;
  std::vector<std::unique_ptr<TUploaderProcess>> RetiredUploaders;  // ended after an interruption
  QString RAzavOdor_GUID_Str;
  int64_t WebSize = 0;  // the bytes the upload program announced; 0 none yet
  // How long the login check waits for an answer.
  int32_t LoginCheckTimeoutMs = 60000;

  // ---- End page ----
  void ButtonOpenFileClick();
  void ButtonOpenFolderFileClick();
  void ButtonOpenFilePlayerClick();
  void OpenFileInPlayer(const QString& FileName);

  // ---- IRenderDialog ----
  int32_t GaugePrepareFiles() const override;
  void SetGaugePrepareFiles(int32_t Value) override;
  int32_t GaugeAudio() const override;
  void SetGaugeAudio(int32_t Value) override;
  int32_t GaugeVideo() const override;
  void SetGaugeVideo(int32_t Value) override;
  void EndConvert(TfrmMain* Sender) override;
  bool HasPreview() const override { return Image32 != nullptr; }
  void SetPreview(const TBitmap32& Frame) override;
  void EnableTimerClose() override;
  int32_t PauseTag() const override { return SpeedButtonPauseTag; }
  void CloseWithoutQuery() override;

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void reject() override;

private:
  void FormShow();
  void FormClose();
  void CenterPanels();
  bool ToolMode() const;
  // Runs the work of an output-kind button between the window-update lock and the page update.
  void OutputKind(int32_t ConvMode, const QString& ConvBtn, bool Presets, bool Sites, int32_t Page,
                  const std::function<void()>& OwnerCalls);
  void SiteButton(int32_t Mode, bool YouTube);
  void ApplyUploadPanelMargins();
  void PressPresetButton();

  IExportHost* FHost;
  TProjectSplicer* FProject;
  IProjectHost* FMainHost = nullptr;
  // FormShow runs: a run the page update would start waits for the dialog's own loop.
  bool FInFormShow = false;
  bool FNoCloseQuery = false;
  bool FEndConvertDone = false;
  bool FClosing = false;
  bool FRunStarted = false;
  // While the stop question is asked the run is held and its end waits for the answer.
  bool FAskingStop = false;
  bool FEndHeld = false;
  TfrmMain* FEndHeldSender = nullptr;
  // The stop question on the progress page: the run paused while it is asked, resumed after "No";
  // an end the run reached meanwhile follows then. True when the user stops the run.
  bool ConfirmStop();
};
