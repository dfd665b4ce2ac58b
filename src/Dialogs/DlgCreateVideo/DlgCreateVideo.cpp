/*
 * Builds the export dialog's six stacked pages and carries one save from the first shown page to
 * the end page or an early close. The constructor creates the widgets and timers, and FormShow
 * picks the starting page once. The render job then reports through the gauge setters, SetPreview
 * and EndConvert. Closing goes through closeEvent, which may ask about a running job through
 * ConfirmStop, then runs FormClose to stop workers and restore the host's state. The pause,
 * minimise and focus tags are shared by these paths, so the order in which they are set and
 * cleared matters.
 */
#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCommandLinkButton>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "Dialogs/DlgCreateVideo/ExportHost.h"
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"
#include "Dialogs/DlgCreateVideo/FramePresets.h"
#include "Dialogs/DlgCreateVideo/DlgCreateVideoUpload.h"
#include "Dialogs/DlgCreateVideo/PictureToVideo.h"
#include "services/tracking/TrackingSDK.h"
#include "controls/OwnerDrawGrid.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/render/RenderJob.h"
#include "engine/preview/PlayerFrm.h"
#include "engine/render/RenderModes.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "platform/widgets/ImageWidgets.h"
#include "controls/SkinArt.h"

// Set as the last step of the constructor and cleared by the destructor of the same dialog.
TFormCreateVideo* FormCreateVideo = nullptr;
// While this is true, closeEvent lets the progress page close without asking whether to stop the
// run.
bool ConvertExceptionFlag = false;

namespace dlg_create_video {

// The sink is created at the first call and handed out by reference, so SetExportEventSink
// replaces the stored function in place. An empty sink means that events go to the tracking
// service.
TExportEventSink& EventSink() {
  static TExportEventSink sink;
  return sink;
}

// Gauges work in whole percent, 0 to 100. The parent widget owns the returned bar.
QProgressBar* NewGauge(QWidget* Parent) {
  auto* g = new QProgressBar(Parent);
  g->setRange(0, 100);
  g->setValue(0);
  g->setTextVisible(false);
  g->setFixedHeight(14);
  return g;
}

// A button of the output kinds or the sites: its icon from the program's art, all of one size.
QCommandLinkButton* NewKindButton(const QString& Caption, const QString& Description, const char* Art,
                                  QWidget* Parent) {
  constexpr int32_t IconSize = 32;
  auto* b = new QCommandLinkButton(Caption, Description, Parent);
  QIcon icon(QPixmap::fromImage(SkinArt(QString::fromLatin1(Art), IconSize, IconSize, SkinIcon)));
  // The disabled look is drawn as its own picture. Without it Qt would derive a greyed icon from
  // the normal one.
  icon.addPixmap(QPixmap::fromImage(SkinArt(QString::fromLatin1(Art), IconSize, IconSize, SkinDisabled)),
                 QIcon::Disabled);
  b->setIcon(icon);
  b->setIconSize(QSize(IconSize, IconSize));
  b->setMinimumWidth(520);
  return b;
}

}  // namespace dlg_create_video

using namespace dlg_create_video;

// Passing an empty function brings the tracking service back as the destination.
void SetExportEventSink(TExportEventSink Sink) { EventSink() = std::move(Sink); }

namespace dlg_create_video_pages {
// A sink takes the place of the tracking call and gets the whole list. The tracking call takes
// three values; QStringList::value gives an empty string for an index past the end, so a shorter
// list is accepted.
void SendUsageEvent(const QString& Event, const QStringList& Values) {
  if (EventSink()) {
    EventSink()(Event, Values);
    return;
  }
  TTrackingAPI::SendEvent(Event, Values.value(0), Values.value(1), Values.value(2));
}
}  // namespace dlg_create_video_pages

QStringList CreateVideoEventValues(int64_t FinalDurationUs, const QString& ConvBtn, int32_t ClipCount) {
  // The tests run upwards, so each bound is the first count of the next class: 4 clips give the
  // first label, 5 and 10 give "5-10", 11 gives "11-20" and 51 gives the last one.
  const QString clips = ClipCount < 5    ? QStringLiteral("Менее 5")
                        : ClipCount < 11 ? QStringLiteral("5-10")
                        : ClipCount < 21 ? QStringLiteral("11-20")
                        : ClipCount < 51 ? QStringLiteral("21-50")
                                         : QStringLiteral("Более 50");
  // Integer division turns microseconds into whole seconds and drops the rest: 1,999,999 becomes
  // 1.
  return {GetDurationRangeLabel(FinalDurationUs / 1000000), ConvBtn, clips};
}

bool GetAudioReplaceMixing(const TfrmMain* Form) {
  if (AppLog) AppLog->LogI(QStringLiteral("GetAudioReplaceMixing bgn"));
  bool result = false;
  if (Form)
    for (const auto& source : Form->VideoList) {
      // Reset for each source: one audio file with a filled EndFile is enough to count that source
      // as prepared, whatever its other files hold.
      bool found = false;
      for (const TRenderAudioFile& f : source->Audio.AudioFiles)
        if (!f.EndFile.isEmpty()) {
          if (AppLog) AppLog->LogI(QStringLiteral("break, EndFile= ") + f.EndFile);
          found = true;
          break;
        }
      // The first unprepared source in this mode settles the answer, so the remaining sources are
      // not looked at. A source with no audio files at all counts as unprepared.
      if (source->Audio.Mode == TRenderAudioMode::tmReplaceMixing && !found) {
        if (AppLog) AppLog->LogI(QStringLiteral("result = true"));
        result = true;
        break;
      }
    }
  if (AppLog) AppLog->LogI(QStringLiteral("GetAudioReplaceMixing end"));
  return result;
}

void CloseRenderForm() {
  // The render form is a hidden object; closing it is hiding it, which it always is.
}

// QStackedWidget numbers its pages in the order they are added, and the page enum of the class
// relies on that order. A page inserted between the others would shift the later indexes, so the
// enum has to change with it.
TFormCreateVideo::TFormCreateVideo(IExportHost* Host, TProjectSplicer* Project, QWidget* Parent)
    : QDialog(Parent), FHost(Host), FProject(Project) {
  setObjectName(QStringLiteral("FormCreateVideo"));
  setWindowTitle(QStringLiteral("Сохранение видео"));
  resize(780, 560);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  PageControlMain = new QStackedWidget(this);
  root->addWidget(PageControlMain, 1);

  // 0: presets.
  auto* pagePresetsWidget = new QWidget(PageControlMain);
  auto* presetsLayout = new QVBoxLayout(pagePresetsWidget);
  presetsLayout->setContentsMargins(0, 0, 0, 0);
  FramePagePresets = new TFramePagePresets(pagePresetsWidget);
  presetsLayout->addWidget(FramePagePresets);
  PageControlMain->addWidget(pagePresetsWidget);

  // 1: quality.
  auto* pageQualityWidget = new QWidget(PageControlMain);
  auto* qualityLayout = new QVBoxLayout(pageQualityWidget);
  qualityLayout->setContentsMargins(0, 0, 0, 0);
  // Stays an empty holder until SetFrameQuality puts a quality frame into its layout.
  PanelQuality = new QWidget(pageQualityWidget);
  auto* panelQualityLayout = new QVBoxLayout(PanelQuality);
  panelQualityLayout->setContentsMargins(0, 0, 0, 0);
  qualityLayout->addWidget(PanelQuality);
  PageControlMain->addWidget(pageQualityWidget);

  // 2: progress.
  auto* pageProgress = new QWidget(PageControlMain);
  auto* progress = new QVBoxLayout(pageProgress);
  progress->setContentsMargins(60, 16, 60, 16);
  Image32 = new TImage32(pageProgress);
  Image32->setFixedSize(320, 180);
  // Until the first frame arrives the preview is a black picture of its size.
  Image32->Bitmap().SetSize(320, 180);
  Image32->Bitmap().Clear(0xFF000000);
  progress->addWidget(Image32, 0, Qt::AlignHCenter);
  auto* rows = new QGridLayout();
  // These captions and the gauges below are parallel lists: index i gives both the grid row and
  // the pair shown in it.
  const QString rowTexts[] = {QStringLiteral("Прогресс загрузки на сайт"), QStringLiteral("Создание видеодорожки"),
                              QStringLiteral("Создание аудиодорожки"), QStringLiteral("Подготовка файлов")};
  // Holds the addresses of the member pointers, so the loop can store each new bar straight into
  // its member.
  QProgressBar** gauges[] = {&GaugeProgressWeb, &GaugeVideoBar, &GaugeAudioBar, &GaugePrepareFilesBar};
  for (int32_t i = 0; i < 4; ++i) {
    *gauges[i] = NewGauge(pageProgress);
    rows->addWidget(new QLabel(rowTexts[i], pageProgress), i, 0);
    rows->addWidget(*gauges[i], i, 1);
  }
  // The stage pictures beside the video, audio and preparation rows.
  for (int32_t i = 0; i < 3; ++i) {
    StageImages[size_t(i)] = new QLabel(pageProgress);
    StageImages[size_t(i)]->setFixedSize(16, 16);
    // Stages count from the bottom row up: stage 0 (preparation) lands in row 3, stage 1 (audio)
    // in row 2 and stage 2 (video) in row 1. Row 0, the upload, gets no picture.
    rows->addWidget(StageImages[size_t(i)], 3 - i, 2);
  }
  // The upload gauge is left out, so its changes do not reach UpdateProgress through this
  // connection. QProgressBar signals a change of value, so setting the same number again does not
  // call it.
  for (QProgressBar* g : {GaugePrepareFilesBar, GaugeAudioBar, GaugeVideoBar})
    connect(g, &QProgressBar::valueChanged, this, [this] { UpdateProgress(); });
  GaugeProgressWeb->setVisible(false);
  // The loop above kept no pointer to its captions, so the upload caption is fetched back from row
  // 0, column 0 of the grid. It is hidden together with its gauge.
  LabelProgressWeb = qobject_cast<QLabel*>(rows->itemAtPosition(0, 0)->widget());
  LabelProgressWeb->setVisible(false);
  progress->addLayout(rows);
  LabelTotalTime = new QLabel(QStringLiteral("Время конвертации: 00:00:00"), pageProgress);
  // Empty until the run gives a rate.
  LabelFinishTime = new QLabel(pageProgress);
  auto* times = new QHBoxLayout();
  times->addWidget(LabelTotalTime);
  times->addStretch(1);
  times->addWidget(LabelFinishTime);
  progress->addStretch(1);
  progress->addLayout(times);
  PageControlMain->addWidget(pageProgress);

  // 3: end.
  auto* pageEnd = new QWidget(PageControlMain);
  auto* end = new QVBoxLayout(pageEnd);
  end->setContentsMargins(100, 40, 100, 40);
  end->addStretch(1);
  ButtonOpenFile = new QPushButton(QStringLiteral("  Открыть сохраненный видеофайл"), pageEnd);
  ButtonOpenFolderFile = new QPushButton(QStringLiteral("  Открыть папку с видеофайлом"), pageEnd);
  ButtonOpenFilePlayer = new QPushButton(QStringLiteral("  Открыть во встроенном плеере"), pageEnd);
  const std::pair<QPushButton*, const char*> endButtons[] = {
      {ButtonOpenFile, "film"}, {ButtonOpenFolderFile, "folder"}, {ButtonOpenFilePlayer, "play"}};
  for (const auto& [b, art] : endButtons) {
    b->setFixedHeight(50);
    b->setIcon(QIcon(QPixmap::fromImage(SkinArt(QString::fromLatin1(art), 20, 20, SkinIcon))));
    b->setIconSize(QSize(20, 20));
    end->addWidget(b);
  }
  end->addStretch(1);
  PageControlMain->addWidget(pageEnd);
  // Passing the dialog as context ends these connections with it, so the lambdas cannot run on a
  // destroyed dialog.
  connect(ButtonOpenFile, &QPushButton::clicked, this, [this] { ButtonOpenFileClick(); });
  connect(ButtonOpenFolderFile, &QPushButton::clicked, this, [this] { ButtonOpenFolderFileClick(); });
  connect(ButtonOpenFilePlayer, &QPushButton::clicked, this, [this] { ButtonOpenFilePlayerClick(); });

  // 4: sites.
  auto* pageSites = new QWidget(PageControlMain);
  auto* sites = new QVBoxLayout(pageSites);
  sites->addStretch(1);
  PanelSiteYoutube = NewKindButton(QStringLiteral("YouTube"), QStringLiteral("Видео для YouTube"),
                                   "playrect", pageSites);
  PanelSiteVk = NewKindButton(QStringLiteral("ВКонтакте"), QStringLiteral("Видео для ВКонтакте"), "share",
                              pageSites);
  PanelSiteOdnokl = NewKindButton(QStringLiteral("Одноклассники"), QStringLiteral("Видео для Одноклассников"),
                                  "share", pageSites);
  PanelSiteYou = NewKindButton(QStringLiteral("Другие сервисы"), QStringLiteral("Видео для своего сайта"), "globe",
                               pageSites);
  for (QCommandLinkButton* b : {PanelSiteYoutube, PanelSiteVk, PanelSiteOdnokl, PanelSiteYou})
    sites->addWidget(b, 0, Qt::AlignHCenter);
  sites->addStretch(1);
  PageControlMain->addWidget(pageSites);
  connect(PanelSiteYoutube, &QCommandLinkButton::clicked, this, [this] { PanelSiteYoutubeClick(); });
  connect(PanelSiteVk, &QCommandLinkButton::clicked, this, [this] { PanelSiteVkClick(); });
  connect(PanelSiteOdnokl, &QCommandLinkButton::clicked, this, [this] { PanelSiteOdnoklClick(); });
  connect(PanelSiteYou, &QCommandLinkButton::clicked, this, [this] { PanelSiteYouClick(); });

  // 5: output kinds.
  auto* pageKinds = new QWidget(PageControlMain);
  auto* kinds = new QVBoxLayout(pageKinds);
  kinds->addStretch(1);
  ButtonAVIVideo = NewKindButton(QStringLiteral("Сохранить как AVI-видеофайл"), QStringLiteral("Видео для ПК"),
                                 "monitor", pageKinds);
  ButtonHDVideo = NewKindButton(QStringLiteral("Сохранить HD-видео"), QStringLiteral("Видео высокой четкости"), "hd",
                                pageKinds);
  ButtonVideoDevices = NewKindButton(QStringLiteral("Сохранить видео для устройств "),
                                     QStringLiteral("Видео для телефонов и плееров"), "phone", pageKinds);
  ButtonSitesVideo = NewKindButton(QStringLiteral("Сохранить видео для публикации в Интернет"),
                                   QStringLiteral("Видео для YouTube, ВКонтакте, Facebook или для своего сайта"),
                                   "globe", pageKinds);
  ButtonOtherFormats = NewKindButton(QStringLiteral("Сохранить видео в других форматах"),
                                     QStringLiteral("Видео в других популярных форматах MKV, MP4, MOV, MPG и т.д."),
                                     "formats", pageKinds);
  for (QCommandLinkButton* b : {ButtonAVIVideo, ButtonHDVideo, ButtonVideoDevices, ButtonSitesVideo, ButtonOtherFormats})
    kinds->addWidget(b, 0, Qt::AlignHCenter);
  kinds->addStretch(1);
  PageControlMain->addWidget(pageKinds);
  connect(ButtonAVIVideo, &QCommandLinkButton::clicked, this, [this] { ButtonAVIVideoClick(); });
  connect(ButtonHDVideo, &QCommandLinkButton::clicked, this, [this] { ButtonHDVideoClick(); });
  connect(ButtonVideoDevices, &QCommandLinkButton::clicked, this, [this] { ButtonVideoDevicesClick(); });
  connect(ButtonSitesVideo, &QCommandLinkButton::clicked, this, [this] { ButtonSitesVideoClick(); });
  connect(ButtonOtherFormats, &QCommandLinkButton::clicked, this, [this] { ButtonOtherFormatsClick(); });

  // Navigation, from the right: Cancel, Pause, Next, Back, Minimise.
  auto* navigation = new QWidget(this);
  navigation->setObjectName(QStringLiteral("PanelNavigation"));
  auto* nav = new QHBoxLayout(navigation);
  nav->setContentsMargins(10, 8, 10, 8);
  SpeedButtonBack = new QPushButton(QStringLiteral("Назад"), navigation);
  SpeedButtonMinimize = new QPushButton(QStringLiteral("Свернуть"), navigation);
  SpeedButtonNext = new QPushButton(TxtGeneralNext, navigation);
  SpeedButtonPause = new QPushButton(QStringLiteral("Приостановить"), navigation);
  SpeedButtonExit = new QPushButton(TxtGeneralCancel, navigation);
  nav->addWidget(SpeedButtonBack);
  nav->addStretch(1);
  for (QPushButton* b : {SpeedButtonMinimize, SpeedButtonNext, SpeedButtonPause, SpeedButtonExit}) {
    b->setMinimumWidth(110);
    nav->addWidget(b);
  }
  SpeedButtonPause->hide();
  SpeedButtonMinimize->hide();
  root->addWidget(navigation);
  // The action is looked up at each click, so setting or clearing SpeedButtonNextAction changes
  // what Next does without reconnecting the button.
  connect(SpeedButtonNext, &QPushButton::clicked, this, [this] {
    if (SpeedButtonNextAction)
      SpeedButtonNextAction();
    else
      SpeedButtonNextClick();
  });
  connect(SpeedButtonBack, &QPushButton::clicked, this, [this] { SpeedButtonBackClick(); });
  connect(SpeedButtonExit, &QPushButton::clicked, this, [this] { SpeedButtonExitClick(); });

  // The static timer starts at the first call and is shared by later dialogs in the same process.
  // A reading therefore has no meaning by itself; use the difference between two readings.
  RunClockMs = [] {
    static const QElapsedTimer Clock = [] {
      QElapsedTimer T;
      T.start();
      return T;
    }();
    return Clock.elapsed();
  };
  // Created stopped: nothing in the constructor starts the once-a-second tick.
  TimerVideo = new QTimer(this);
  TimerVideo->setInterval(1000);
  connect(TimerVideo, &QTimer::timeout, this, [this] { TimerVideoTimer(); });
  connect(SpeedButtonPause, &QPushButton::clicked, this, [this] { SpeedButtonPauseClick(); });
  connect(SpeedButtonMinimize, &QPushButton::clicked, this, [this] { SpeedButtonMinimizeClick(); });
  TimerFocus = new QTimer(this);
  TimerFocus->setInterval(100);
  // The timer repeats by type but stops itself at its first tick, so each start gives one chance
  // to raise the window. With the tag at 0 the tick does nothing except stop the timer.
  connect(TimerFocus, &QTimer::timeout, this, [this] {
    if (TimerFocusTag == 1) {
      // Raised once after a run that ended while the program was minimised.
      TimerFocusTag = 0;
      raise();
      activateWindow();
    }
    TimerFocus->stop();
  });
  // A short single-shot delay lets the code that asked for the close return first, so the dialog
  // does not close inside a call from the render job.
  TimerClose = new QTimer(this);
  TimerClose->setInterval(100);
  TimerClose->setSingleShot(true);
  connect(TimerClose, &QTimer::timeout, this, [this] { TimerCloseTimer(); });

  // FormCreate.
  FConvMode = -1;
  CreateVideoPreset = CRV_NONE;
  ConvertExceptionFlag = false;
  if (IProjectHost* h = MainHost()) {
    // The current size is kept as the old size, which FormClose writes back when the dialog
    // closes.
    h->SetOldVideoWidth(h->VideoWidth());
    h->SetOldVideoHeigth(h->VideoHeigth());
  }
  FramePagePresets->OnDblClickDevice = [this](TObject*) { SpeedButtonNextClick(); };
  // Selection can change while another page is in front, for example when the list is being
  // filled, so the page state is refreshed for the presets page alone.
  FramePagePresets->OnSelectDevice = [this](TObject*) {
    if (ActivePage() == pagePresets) UpdatePageState();
  };
  FramePagePresets->DevicesList->OnDblClick = [this](TObject*) { FramePagePresetsDevicesListDblClick(); };
  FormCreateVideo = this;
}

TFormCreateVideo::~TFormCreateVideo() {
  // FormDestroy: the render form first, while the dialog it reports to still exists.
  try {
    // Workers are stopped before they are destroyed. The render form's Dialog pointer is cleared
    // before the reset, so its teardown cannot call back into a half-destroyed dialog. The
    // surrounding catch matters because an exception that leaves a destructor ends the program.
    TimerVideo->stop();
    if (PicToVideo) PicToVideo->StopAll();
    PicToVideo.reset();
    if (frmMain) frmMain->Dialog = nullptr;
    frmMain.reset();
  } catch (...) {
  }
  // The global may already point to a newer dialog, which must keep its entry.
  if (FormCreateVideo == this) FormCreateVideo = nullptr;
}

// The project's own host wins over the one given by SetMainHost. The result can be null, so
// callers test it before use.
IProjectHost* TFormCreateVideo::MainHost() const {
  if (FProject && FProject->Host()) return FProject->Host();
  return FMainHost;
}

bool TFormCreateVideo::ToolMode() const { return IsWizardActive() || IsCuttingVideoOpen() || IsChromakeyOpen(); }

void TFormCreateVideo::SetFrameQuality(TFrameQuality* Frame) {
  // Without this return, setting the current frame again would delete it and then use the deleted
  // pointer.
  if (FrameQuality == Frame) return;
  delete FrameQuality;
  FrameQuality = Frame;
  if (Frame) {
    Frame->setParent(PanelQuality);
    PanelQuality->layout()->addWidget(Frame);
    // QWidget::setParent hides the widget, so it has to be shown again.
    Frame->show();
  }
}

int32_t TFormCreateVideo::ActivePage() const { return PageControlMain->currentIndex(); }

void TFormCreateVideo::SetActivePage(int32_t Index) {
  // An index outside 0 to 5 is ignored and the current page stays.
  if (Index >= 0 && Index < pageCount) PageControlMain->setCurrentIndex(Index);
}

void TFormCreateVideo::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Qt sends a show event for every showing of the window. The Show flag, set in FormShow, keeps
  // later ones from resetting the page and the counters.
  if (!Show) FormShow();
}

void TFormCreateVideo::FormShow() {
  IProjectHost* h = MainHost();
  // Autosave stays off while the dialog is open; FormClose turns it on again.
  if (h) h->SetAutosaveEnabled(false);
  if (FrameQuality && h) FrameQuality->CheckBoxDeinterlace->setChecked(h->DeinterlacingChecked());
  if (const QScreen* screen = this->screen())
    if (screen->geometry().height() - 40 < height()) resize(width(), screen->geometry().height() - 40);
  // A save of the cutting tool in the source format goes straight to the progress page.
  const bool SourceFormat = IsCuttingSourceFormat();
  if (!SourceFormat) SetActivePage(ShowPresets ? pagePresets : CategoryIndex);
  if (!SourceFormat && (ShowPresets || SiteSelect) && ActivePage() != pageEndConvert)
    SpeedButtonBack->setVisible(true);
  else
    SpeedButtonBack->setVisible(ToolMode() && ActivePage() < 2);
  if (h) h->SaveTemplate();
  CountTime = ProgressTime = 0;
  Remaining.Reset();
  // The two blocks run in order, so if both flags are set the output-kinds page wins. Next is
  // disabled because a choice on these pages is made by pressing one of their own buttons. In tool
  // mode Back keeps its enabled state.
  if (SiteSelect) {
    SetActivePage(pageSitePresets);
    SpeedButtonNext->setEnabled(false);
    if (!ToolMode()) SpeedButtonBack->setEnabled(false);
  }
  if (ButtonsVideoSelect) {
    SetActivePage(pageVideoButtons);
    SpeedButtonNext->setEnabled(false);
    if (!ToolMode()) SpeedButtonBack->setEnabled(false);
  }
  // Stays true across both page updates, including the one after the switch to the progress page,
  // and is dropped before the preset's button is pressed.
  FInFormShow = true;
  UpdatePageState();
  Show = true;
  if (SourceFormat) {
    SetActivePage(pageProgress);
    UpdatePageState();
  }
  FInFormShow = false;
  // Comes last because the click handler must act on a dialog whose starting page and flags are
  // already settled, as a press by the user would.
  PressPresetButton();
}

// Lets the opener preselect an output kind: the matching handler runs just as if the button had
// been clicked.
void TFormCreateVideo::PressPresetButton() {
  switch (CreateVideoPreset) {
    case CRV_AVI: ButtonAVIVideoClick(); break;
    case CRV_HD: ButtonHDVideoClick(); break;
    case CRV_DEVICES: ButtonVideoDevicesClick(); break;
    case CRV_INTERNET: ButtonSitesVideoClick(); break;
    case CRV_OTHER: ButtonOtherFormatsClick(); break;
    default: break;  // CRV_NONE and CRV_DVD press none
  }
}

void TFormCreateVideo::CenterPanels() {
  // The progress and end pages centre their content through their layouts.
}

void TFormCreateVideo::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  CenterPanels();
}

// QDialog calls this for the Escape key and would hide the window without a close event. Going
// through close() keeps the stop question and the clean-up on that way out too.
void TFormCreateVideo::reject() { close(); }

void TFormCreateVideo::closeEvent(QCloseEvent* Event) {
  // A close that arrives while the clean-up below is running is accepted at once, so FormClose
  // does not run a second time inside itself.
  if (FClosing) {
    Event->accept();
    return;
  }
  // FormCloseQuery: a run on the progress page is stopped only when the user says so.
  if (ActivePage() == pageProgress && !ConvertExceptionFlag && !FNoCloseQuery && !ConfirmStop()) {
    Event->ignore();
    return;
  }
  // Set before FormClose, because stopping a job there can lead back to another close.
  FClosing = true;
  FormClose();
  Event->accept();
  // The result depends on the page in front: Accepted from the end page, Rejected from any other,
  // which is how the caller of exec() learns whether the save got to its end.
  QDialog::done(ActivePage() == pageEndConvert ? QDialog::Accepted : QDialog::Rejected);
  FClosing = false;
}

bool TFormCreateVideo::ConfirmStop() {
  // The message box runs its own event loop, so a second close can arrive while the question is
  // open. It is answered with "do not stop" and no second question appears.
  if (FAskingStop) return false;
  // Held while the user decides: a run that went on could finish and replace the target meanwhile.
  const bool Hold = SpeedButtonPauseTag == 0;
  // SpeedButtonPauseClick toggles the pause. It is pressed only when the run is not already
  // paused, so a pause made by the user is left alone.
  if (Hold) SpeedButtonPauseClick();
  FAskingStop = true;
  const bool Stop = ShowMessageBox(TxtConvertConfirmStopConversion, MB_YESNO | MB_ICONQUESTION) == IDYES;
  FAskingStop = false;
  // On "Yes" the run stays paused and a held end is not delivered; the close that follows stops
  // the job.
  if (Stop) return true;
  // Undoes only the pause made above. The tag is tested again because it may have changed while
  // the question was open.
  if (Hold && SpeedButtonPauseTag == 1) SpeedButtonPauseClick();
  // FAskingStop is already false here, so EndConvert handles the end now instead of holding it
  // again.
  if (FEndHeld) {
    FEndHeld = false;
    EndConvert(FEndHeldSender);
  }
  return false;
}

void TFormCreateVideo::FormClose() {
  if (IProjectHost* h = MainHost()) {
    // Puts back the frame size kept by the constructor.
    h->SetVideoWidth(h->OldVideoWidth());
    h->SetVideoHeigth(h->OldVideoHeigth());
    h->SetAutosaveEnabled(true);
  }
  TimerVideo->stop();
  // "Terminate" to the upload program this dialog started, if it still runs.
  if (Uploader) {
    // The handler is detached before the process is ended, so a late message cannot reach a
    // closing dialog.
    Uploader->OnMessage = nullptr;
    Uploader->Terminate();
  }
  FRAzavOdor = false;
  if (PicToVideo) PicToVideo->StopAll();
  if (frmMain) {
    // The audio converter is stopped whatever page is in front, unlike the encoders below, which
    // are stopped from the progress page.
    if (frmMain->FAudioConverter && frmMain->FAudioConverter->Working()) frmMain->FAudioConverter->Stop();
    // Whatever stage the job is in (between two stages no encoder works), a close on the progress
    // page stops it and removes what it made.
    const bool encoding = (frmMain->FFEncoderMain && frmMain->FFEncoderMain->Working()) ||
                          (frmMain->FFEncoderChromakey && frmMain->FFEncoderChromakey->Working());
    if ((encoding || frmMain->Verdict() == TRenderVerdict::rvRunning) && ActivePage() == pageProgress)
      frmMain->ButtonStopClick();
  }
}

void TFormCreateVideo::CloseWithoutQuery() {
  // Must be set before close(), since closeEvent reads it to decide whether to ask.
  FNoCloseQuery = true;
  close();
}

void TFormCreateVideo::EnableTimerClose() { TimerClose->start(); }

void TFormCreateVideo::TimerCloseTimer() {
  // result() is Rejected from the start and stays so until done() says otherwise, so in practice
  // FNoCloseQuery picks the branch. Both branches close; the second also clears the minimise tag
  // and may bring up the stop question.
  if (result() == QDialog::Rejected && FNoCloseQuery)
    close();
  else
    SpeedButtonExitClick();
}

void TFormCreateVideo::SpeedButtonExitClick() {
  SpeedButtonMinimizeTag = 0;
  close();
}

int32_t TFormCreateVideo::GaugePrepareFiles() const { return GaugePrepareFilesBar->value(); }
// The bar itself stores the progress. A changed value signals UpdateProgress, and QProgressBar
// ignores a value outside 0 to 100, leaving the previous one.
void TFormCreateVideo::SetGaugePrepareFiles(int32_t Value) { GaugePrepareFilesBar->setValue(Value); }
int32_t TFormCreateVideo::GaugeAudio() const { return GaugeAudioBar->value(); }
void TFormCreateVideo::SetGaugeAudio(int32_t Value) { GaugeAudioBar->setValue(Value); }
int32_t TFormCreateVideo::GaugeVideo() const { return GaugeVideoBar->value(); }
void TFormCreateVideo::SetGaugeVideo(int32_t Value) { GaugeVideoBar->setValue(Value); }

void TFormCreateVideo::SetPreview(const TBitmap32& Frame) {
  // The whole frame fitted into the box, bars of black on the sides it does not fill.
  TBitmap32& Box = Image32->Bitmap();
  const QSize Size = Image32->size();
  // Sized again for each frame, so the picture follows the widget's current size. An empty frame
  // leaves the box black.
  Box.SetSize(Size.width(), Size.height());
  Box.Clear(0xFF000000);
  if (!Frame.Empty() && !Box.Empty()) {
    // This QImage borrows the frame's pixels without copying them, so it must not outlive Frame.
    // The stride assumes rows of 4 bytes a pixel that follow one another from row 0.
    const QImage Source(reinterpret_cast<const uchar*>(Frame.ScanLine(0)), Frame.Width(), Frame.Height(),
                        Frame.Width() * 4, QImage::Format_RGB32);
    // A 640x480 frame in the 320x180 box becomes 240x180, with Left 40 and Top 0. A very flat or
    // narrow frame could round to a zero side, so each side is kept at 1 or more.
    const QSize Fit = Source.size().scaled(Size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QImage Scaled = Source.scaled(Fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int32_t Left = (Size.width() - Scaled.width()) / 2, Top = (Size.height() - Scaled.height()) / 2;
    // The extra bounds keep the copy inside the bitmap even if its size differs from the widget's.
    for (int32_t y = 0; y < Scaled.height() && Top + y < Box.Height(); ++y) {
      const QRgb* From = reinterpret_cast<const QRgb*>(Scaled.constScanLine(y));
      TColor32* To = Box.ScanLine(Top + y) + Left;
      // The alpha byte is forced to opaque, because the RGB32 format gives it no meaning.
      for (int32_t x = 0; x < Scaled.width() && Left + x < Box.Width(); ++x) To[x] = From[x] | 0xFF000000u;
    }
  }
  Image32->update();
}

void TFormCreateVideo::EndConvert(TfrmMain* Sender) {
  // The job's end is handled once per dialog; later reports are dropped.
  if (FEndConvertDone) return;
  if (FAskingStop) {
    // Shown, or dropped by a stop, once the user has answered.
    FEndHeld = true;
    FEndHeldSender = Sender;
    return;
  }
  // Set before any of the work below, since the message boxes run event loops in which a second
  // report could arrive.
  FEndConvertDone = true;
  // The windows the run minimised come back whatever its end.
  for (const QPointer<QWidget>& W : MinimizedWindows)
    if (W) W->showNormal();
  MinimizedWindows.clear();
  // The render form's verdict first: a failed job has shown its one message and ends the dialog
  // without the end page, the "video made" flags or the usage event.
  const bool failed = Sender && Sender->Verdict() != TRenderVerdict::rvSuccess;
  if (failed) {
    // The job is over, so closing from the progress page must not ask whether to stop it.
    FNoCloseQuery = true;
    SpeedButtonExitClick();
    return;
  }
  try {
    if (SpeedButtonMinimizeTag == 1) {
      // The window is raised at once below, and the timer tries again about 100 ms later, while
      // the closing message is likely to be open.
      TimerFocusTag = 1;
      TimerFocus->start();
      showNormal();
      raise();
      activateWindow();
      QApplication::beep();
      SpeedButtonMinimizeTag = 0;
    }
    const bool cutting = IsCuttingVideoOpen();
    ButtonOpenFile->setVisible(!cutting);
    ButtonOpenFilePlayer->setVisible(!cutting);
    if (cutting) ButtonOpenFolderFile->setText(QStringLiteral("Открыть  папку  с  видео"));
    SpeedButtonMinimize->hide();
    SpeedButtonMinimizeTag = 0;
    SpeedButtonPause->hide();
    TimerVideo->stop();
    // Sets the bar to full even if the last report stopped short of it.
    GaugeVideoBar->setValue(GaugeVideoBar->maximum());
    // Publishing: the dialog stays on the progress page; the upload program's messages lead on.
    if (UploadChecked()) {
      // Returns before the end page, the host's flags and the usage event, so none of them is set
      // by this method when the file is uploaded.
      StartUpload(false);
      TimerFocusTag = 0;
      return;
    }
    SetActivePage(pageEndConvert);
    if (IProjectHost* h = MainHost()) {
      // The first flag is for saves of the project itself; the wizard and the two tools set just
      // the second one.
      if (!ToolMode()) h->SetTrkVideoCreate(true);
      h->SetConvFlag(true);
    }
    TrackingSendCreateVideo();
    UpdatePageState();
    SpeedButtonBack->hide();
    // Copied before the render form is closed. A job can end with a success verdict and still
    // carry an exception text; then the dialog closes without the "finished" message.
    const QString error = Sender ? Sender->MSG_Convert_Exception : QString();
    CloseRenderForm();
    if (error.isEmpty())
      ShowMessageBox(TxtMessageConversionFinished, MB_ICONINFORMATION, windowTitle());
    else
      SpeedButtonExitClick();
  } catch (...) {
  }
  // If the focus timer has not fired by now, its tick will only stop it.
  TimerFocusTag = 0;
}

void TFormCreateVideo::ButtonOpenFileClick() {
  // isFile() is false for a missing path and for a folder, so both get the "not found" message.
  if (QFileInfo(EndFileName).isFile())
    ShellOpen(EndFileName);
  else
    ShowMessageBox(TxtMessageFileNotFoundMaybeDeleted, MB_ICONINFORMATION);
}

void TFormCreateVideo::ButtonOpenFolderFileClick() {
  if (IsCuttingVideoOpen()) {
    // In the cutting tool each source is a fragment with its own file, so the first fragment's
    // file is selected rather than EndFileName. With no render form or no sources the click does
    // nothing.
    if (frmMain && !frmMain->VideoList.empty()) SelectFileInExplorer(frmMain->VideoList.front()->CutFileName);
    return;
  }
  if (QFileInfo(EndFileName).isFile())
    SelectFileInExplorer(EndFileName);
  else
    ShowMessageBox(TxtMessageFileNotFoundMaybeDeleted, MB_ICONINFORMATION);
}

void TFormCreateVideo::ButtonOpenFilePlayerClick() {
  // After an upload the button opens the video's page on the site.
  if (!URLVideo.isEmpty())
    OpenVideoUrlClick();
  else
    OpenFileInPlayer(EndFileName);
}

void TFormCreateVideo::OpenFileInPlayer(const QString& FileName) {
  if (!QFileInfo(FileName).isFile()) {
    ShowMessageBox(TxtMessageFileNotFoundMaybeDeleted, MB_ICONINFORMATION);
    return;
  }
  auto player = std::make_unique<TPlayerFrm>(this);
  // The global is set for the length of the modal exec() and cleared before the player is
  // destroyed at the end of this method, so it does not keep a dangling pointer after a normal
  // return.
  PlayerFrm = player.get();
  player->BitBtnAddPrj->hide();
  player->NameFile = FileName;
  player->Host = MainHost();
  player->exec();
  PlayerFrm = nullptr;
}
