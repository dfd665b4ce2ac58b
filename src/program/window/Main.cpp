// The main window: creation and destruction.
#include "Dialogs/FrameProjectFiles/FrameProjectFiles.h"
#include "Dialogs/FrameAudioRecord/FrameAudioRecord.h"
#include "Main.h"

#include <QTimer>
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>

#include "MainSkin.h"
#include "engine/audio/BassPlayer.h"
#include "engine/content/ActionsCheckNew.h"
#include "platform/raster/GifImage.h"
#include "engine/effects/LevelsSettings.h"
#include "engine/effects/EffectsManager.h"
#include "engine/media/HardwareProbe.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/media/PlayVideoLayersTimeLine.h"
#include "engine/media/InterlaceProbe.h"
#include "engine/preview/Players.h"
#include "engine/audio/ActionsMusic.h"
#include "engine/project/AddMediaPreparer.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "engine/transitions/TransitionCatalogue.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "controls/DragWindow.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "program/routines/LibMainForm.h"
#include "program/routines/LibMainFormFiles.h"
#include "program/routines/LibMainFormWorker.h"
#include "platform/base/FormatSettings.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "engine/overlay/OverlayCanvas.h"
#include "platform/base/Folders.h"
#include "platform/base/MathUtils.h"
#include "platform/base/Messages.h"
#include "platform/base/Registry.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/InputTypes.h"

// Builds the main window in a fixed sequence and takes it down again in an order that respects who
// points to whom. The constructor makes the layout and menus, then FormCreate runs numbered steps
// that create the project, players, catalogues, pages, settings and history, where later steps use
// what earlier ones made. FormDestroy first stops the players and background work, then clears the
// shared raw pointers, and then frees the owners. It runs from the destructor or from a
// constructor that failed, so it has to cope with parts that were never made. The remaining
// methods pass the window's title and lane switches on to the project and the players.
TMainForm* MainForm = nullptr;
// Becomes true partway through FormCreate, at step 43, so the later steps already run with it set.
bool MainWindowCreated = false;
// When set, it is called with each step's number before that step runs.
std::function<void(int32_t)> TMainForm::CreateStepProbe;

// The levels settings shared by the effect pages.
std::unique_ptr<TGimpLevels> GlobalGimpLevels;

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainForm"));
  // The art of the look is read from the program's resources by the window and its dialogs.
  InitProgramResources();
  SetMainWindowReceiver(this);
  // Set before the steps below, so that code they call can already reach the window through the
  // global.
  MainForm = this;
  OnShowMouseCursor = [this] { ShowMouseCursor(); };
  // The wizards first: the menus' availability asks for them as the menus are made.
  RegisterProjectWizards();
  try {
    CreateOverlayCanvas();
    CreateLayout();
    CreateMainMenuContent();
    // The File menu's recent submenu is the one the project fills with its recent files.
    if (QAction* recent = MenuItem(QStringLiteral("MenuItemFileOpenRecentFiles"))) MenuItemRecentProjects = recent->menu();
    CreateProjectCommands();
    CreatePlayerViews();
    CreateRatioMenus();
    BindTimeLineChangeEvents();
    // The clip tools first: the window's creation greys the commands whose tool is missing.
    BindClipTools();
    // Comes after the layout and the player views, because its steps use those widgets without
    // checking them for null.
    FormCreate();
    CreateEditingCommands();
    InstallApplicationEvents();
  } catch (...) {
    // The destructor does not run for an object whose constructor failed: stop what the steps
    // before the failure started, then let the exception reach the start routine.
    RemoveApplicationEvents();
    FormDestroy();
    // Cleared only if it still names this window, so a receiver set by someone else in the
    // meantime is kept.
    if (MainWindowReceiver() == this) SetMainWindowReceiver(nullptr);
    if (MainForm == this) {
      MainForm = nullptr;
      OnShowMouseCursor = nullptr;
    }
    throw;
  }
}

TMainForm::~TMainForm() {
  // The recorder reaches the window's parts until it is gone: it goes first.
  DestroyAudioRecordFrame();
  // The media browser's workers end before the parts they report to.
  DestroyMediaPanel();
  // The template preview's player reports to the still preview's controls: it goes before them.
  DestroyTitleTemplatePlayer();
  CurPrewUpdaterBreak();
  CancelVideoLayerFrames();
  RemoveApplicationEvents();
  // Does nothing if the teardown has already run.
  FormDestroy();
  if (MainWindowReceiver() == this) SetMainWindowReceiver(nullptr);
  if (MainForm == this) {
    MainForm = nullptr;
    OnShowMouseCursor = nullptr;
  }
}

// The timer is a child of the window and goes with it, so the captured pointer does not outlive
// its target. It is set up but not started here.
TTimer* TMainForm::MakeWindowTimer(const char* Name, int32_t Interval, void (TMainForm::*Handler)()) {
  auto* T = new TTimer(this);
  T->setObjectName(QString::fromLatin1(Name));
  T->SetInterval(Interval);
  T->OnTimer = [this, Handler](TObject*) { (this->*Handler)(); };
  return T;
}

void TMainForm::RunCreateStep(int32_t Step, const std::function<void()>& Body) {
  // The probe comes first: if it throws, the step's body does not run and the constructor's
  // cleanup takes over.
  if (CreateStepProbe) CreateStepProbe(Step);
  Body();
}

// The order of the steps matters and the numbers have gaps. A new step belongs after the ones that
// make what it uses, for example after step 19 if it needs Editor.
void TMainForm::FormCreate() {
  AppLog->LogI(QStringLiteral("[FormCreate] Start"));
  // The adapters' hardware codecs, which the settings' encoder choices depend on.
  RunCreateStep(1, [] { ProbeHardwareEncoders(); });
  RunCreateStep(3, [this] {
    fSectionButtonsHeight = static_cast<int32_t>(Round(ScreenScale * 75));
    PanelToolsResize();
  });
  RunCreateStep(6, [this] {
    TimeLineEx->TimeLineBlock->LayerVideoLayers->IconNewVisible =
        VideoLayersNewIconVisible(ProjectVersion, GetRunsToolsCounter(false));
  });
  RunCreateStep(7, [] {
    TRegistry reg;
    if (OpenProgramRegKey(&reg)) {
      reg.WriteString(QStringLiteral("CurrentVersion"), ProjectVersion);
      reg.CloseKey();
    }
  });
  RunCreateStep(8, [this] {
    PreviewCurFrameRec = std::make_unique<TPreviewCurFrameRec>();
    // -1 in both fields stands for no frame, as 0 would be a real index and a real time.
    PreviewCurFrameRec->FIndex = -1;
    PreviewCurFrameRec->FPTS = -1;
  });
  RunCreateStep(9, [] {
    QList<QRect> monitors;
    for (QScreen* screen : QGuiApplication::screens()) monitors << screen->geometry();
    for (const QString& line : MonitorLogLines(monitors)) AppLog->LogI(line);
  });
  RunCreateStep(12, [this] {
    // Stays set until step 56, while the steps in between go on changing the layout.
    FLockResizeTimeLine = true;
    // The layout rules keep the player's least width; the splitter itself may go below it.
    FPanelPlayerMinWidth = PanelPlayer->minimumWidth();
    PanelPlayer->setMinimumWidth(0);
    setWindowIcon(QApplication::windowIcon());
  });
  RunCreateStep(13, [this] {
    FSource32Update = false;
    FUpdatePosition = false;
  });
  RunCreateStep(14, [this] {
    // Must precede step 15, which sizes the bitmaps by it, and step 26, which hands it to the
    // players.
    SetFrameWidth(800);
    SetFrameHeight(450);
  });
  RunCreateStep(15, [this] {
    // The loop goes over the addresses of the four owners, so each assignment fills the member
    // itself. Each bitmap starts as opaque black.
    for (auto* b : {&FSource, &FDestination, &FSource32, &FDestination32}) {
      *b = std::make_unique<TBitmap32>();
      (*b)->SetSize(FrameWidth(), FrameHeight());
      (*b)->Clear(0xFF000000);
    }
    Logger = std::make_unique<TExceptionLog>();
  });
  RunCreateStep(16, [] {
    SetDecimalSeparator(QLatin1Char('.'));
    SetThousandSeparator(QLatin1Char(','));
  });
  RunCreateStep(17, [] { RegisterProjectFileTypes(); });
  RunCreateStep(19, [this] {
    // FEditorOwned owns the project and Editor is the plain pointer the rest of the window uses.
    // Keeping them apart lets FormDestroy clear Editor before the object is freed.
    FEditorOwned = std::make_unique<TProjectSplicer>(this);
    Editor = FEditorOwned.get();
    // The callback holds this window, so FormDestroy detaches it before the project goes.
    Editor->Modified.OnChange = [this](bool Value) { setWindowModified(Value); };
    Editor->StoryBoard = TimeLineEx;
  });
  RunCreateStep(20, [this] { InitAppDataPaths(AppDataPath, ProgramTemp); });
  RunCreateStep(21, [this] {
    TimeLineEx->SetMode(tlmTimeLine);
    // The splitter cannot squeeze the ruler and the clip lane; the other lanes scroll.
    PanelTimeLine->setMinimumHeight(TimeLineViewMinHeight());
    TimeLineEx->SelectedSlidesIsVideo = [this] { return TimeLineSelectedSlidesIsVideo(); };
    ButtonModeTimeLine->SetDown(true);
    BindTimeLinePointerEvents();
  });
  RunCreateStep(23, [this] {
    // The view is optional here: without it the corner pictures are skipped and creation goes on.
    if (PlxProjectView && PlxProjectView->View())
      SetViewCornerPictures(*PlxProjectView->View(), GetProgramDir() + QStringLiteral("Data/"), true);
  });
  RunCreateStep(24, [this] { TemplatesTempFolder = CreatePrivateTemplatesFolder(); });
  RunCreateStep(26, [this] {
    FPlayersOwned = std::make_unique<TPlayers>(PanelPLX, TimeLineEx);
    FFPlayers = FPlayersOwned.get();
    FFPlayers->SetPlxViewColor(0x000000);
    FFPlayers->SetFrameWidth(FrameWidth());
    FFPlayers->SetFrameHeight(FrameHeight());
    // The menu's check state is copied once, so the new players start with what the menu shows.
    if (QAction* item = MenuItem(QStringLiteral("MenuItemDeinterlacing"))) FFPlayers->SetDeinterlace(item->isChecked());
    CreatePreviewLoop();
  });
  RunCreateStep(27, [this] {
    fTimeLineVideoLayers = std::make_unique<TTimeLineVideoLayers>(TimeLineEx);
    // The player keeps a plain pointer to the lane object made just above, which is why
    // FormDestroy frees the player first.
    FPlayerVideoLayersOwned =
        std::make_unique<TPlayerVideoLayers>(PanelPLX, fTimeLineVideoLayers.get(), PlxProjectView);
    fPlayerVideoLayers = FPlayerVideoLayersOwned.get();
    fPlayerVideoLayers->SetCS_UpdateLayer(&CS_UpdateLayer);
    fPlayerVideoLayers->GetMuteCallback = [this] { return GetMuteCallback(); };
  });
  RunCreateStep(28, [this] {
    UpdateStatusBar();
    ButtonPlay->SetDown(false);
    EnablePlayerConrtols(false);
    SetCaption(QString());
  });
  RunCreateStep(29, [this] { TimeLineEx->SetScale(12); });
  RunCreateStep(30, [this] {
    const QString Library = AppPath + QStringLiteral("Bass/bass.dll");
    BassPlayer = std::make_unique<TBassPlayer>();
    BassPlayer->SetBassLibrary(Library);
    BassPlayer->Init(static_cast<uintptr_t>(winId()));
    FActionsMusic = std::make_unique<TActionsMusic>(this, Library);
  });
  // Needs the project from step 19; FormDestroy closes the thread before it frees that project.
  RunCreateStep(31, [this] { StartThumbnailThread(Editor, this); });
  RunCreateStep(33, [this] {
    PageControl->setCurrentIndex(0);
    PanelToolsRefrButtons(0);
  });
  RunCreateStep(35, [this] {
    ActionsNewTransitions = std::make_unique<TActionsNewTransitions>();
    ActionsNewTransitions->LoadNewTransitionsFromFile(AppPath + QStringLiteral("Transitions/NewTransitions.dat"), true);
    ActionsNewCtgTransitions = std::make_unique<TActionsNewCtgTransitions>();
    ActionsNewCtgTransitions->LoadNewCtgTransitionsFromFile(AppPath + QStringLiteral("Transitions/NewTransitionCtg.dat"),
                                                            true);
    // The page comes before the catalogue because the catalogue is given the page's browser to
    // fill. The lists of new items are loaded before both, as the catalogue takes pointers to
    // them.
    CreateTransitionsPage();
    TransitionCatalogue = std::make_unique<TTransitionCatalogue>(AppPath + QStringLiteral("Transitions/"),
                                                                 ImageEnMViewTransitions, ActionsNewTransitions.get(),
                                                                 ActionsNewCtgTransitions.get());
    TransitionCatalogue->ListCtgTransitionsInit();
    if (ListBoxTransitionCtg) {
      // Rows are added in the catalogue's own order. The row number is used directly as the
      // category index when a row is painted or clicked, so sorting or skipping here would open
      // the wrong category.
      for (const QString& Key : TransitionCatalogue->ListBoxTransitionCtg)
        ListBoxTransitionCtg->addItem(TransitionCatalogue->GetTransitionCategoryName(Key));
      ListBoxTransitionCtg->setCurrentRow(TransitionCatalogue->ListBoxTransitionCtgItemIndex);
    }
    PanelCtgTransitionsCalcWidth();
  });
  RunCreateStep(36, [this] {
    FInstallFootages = true;
    InstallUserPresetFiles();
  });
  RunCreateStep(38, [] { LoadFFLibUtils(AppPath + QStringLiteral("FFLibUtils.dll")); });
  RunCreateStep(40, [] {
    // Shared by the whole program, so an object that already exists is kept.
    if (!GlobalGimpLevels) GlobalGimpLevels = std::make_unique<TGimpLevels>();
  });
  RunCreateStep(41, [this] {
    ManagerEffects = std::make_unique<TVideoEffectsManager>();
    CreateEffectsPage();
  });
  RunCreateStep(42, [this] { LoadEffectsCatalogue(); });
  RunCreateStep(43, [] { MainWindowCreated = true; });
  RunCreateStep(44, [this] {
    CreateHorizMenuItems();
    CreatePicturesPage();
    LoadPicturesCatalogue();
    CreateTitlesPage();
    CreateTextPage();
    LoadTitlesCatalogue();
  });
  RunCreateStep(45, [this] {
    TimerEffectPreviewBusy = std::make_unique<TBusyFlag>();
    FVisibleLayerHost = MakeMainVisibleLayerHost(*this);
    PlxUpdateVisibleLayerTherad = std::make_unique<TPlxUpdateVisibleLayerTherad>(*FVisibleLayerHost);
  });
  // Comes after the pages and the players are made, and before step 47, which fills in the paths
  // that are still missing.
  RunCreateStep(46, [this] { LoadSettings(); });
  RunCreateStep(47, [] {
    TProgramOptions& o = ProgramOptions;
    // The video folder is replaced when it is empty or no longer exists. The other three take its
    // value only when they are empty, so it has to be settled first.
    if (o.FVideoPath.isEmpty() || !QDir(o.FVideoPath).exists()) o.FVideoPath = GetSpecialFolderPath(0);
    for (QString* p : {&o.FAudioPath, &o.FSpeechPath, &o.FImagePath})
      if (p->isEmpty()) *p = o.FVideoPath;
  });
  RunCreateStep(48, [this] {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const bool primary = screen == QGuiApplication::primaryScreen();
    // The primary screen gives its area without the taskbar, the others their whole area. With no
    // screen at all, 1920 by 1080 is assumed.
    const QRect area = screen ? (primary ? screen->availableGeometry() : screen->geometry()) : QRect(0, 0, 1920, 1080);
    FitToWorkArea(area.height());
  });
  RunCreateStep(49, [this] { setAcceptDrops(true); });
  RunCreateStep(50, [this] { ReadOneTimePanels(); });
  RunCreateStep(51, [this] {
    HistoryManager = std::make_unique<THistorySPManager>();
    HistoryManager->SetOwnerForm(this);
    HistoryManager->SetSPContainer(Editor);
    // Does background preparation in small slices on the window's own thread. It is made here but
    // not started.
    FHistoryPrepare = new QTimer(this);
    FHistoryPrepare->setInterval(30);
    connect(FHistoryPrepare, &QTimer::timeout, this, [this] {
      // FormDestroy frees the history and clears Editor while this timer still exists, so a late
      // tick has to stop here.
      if (!HistoryManager || !Editor) return FHistoryPrepare->stop();
      // Never inside a command or a load; at most a few milliseconds a slice.
      if (HistoryManager->Locked() || Editor->PrjLoadFlag() || FEditRunsOpen > 0) return;
      // Each tick does one kind of work and returns while some is left, so the clip records are
      // finished before the head and the backup clips are started.
      if (HistoryManager->PrepareClipRecords(6) > 0) return;
      HistoryManager->PrepareHead();
      // Then the autosave copy's clips; a copy waits for the video layers' frames an open still reads,
      // so they come in first.
      if (!VideoLayerFramesPending() && Editor->PrepareBackupClips(6) > 0) return;
      // Reached once a tick finds nothing left to prepare for the clips, the head and the backup;
      // after that the timer rests until it is started again.
      FHistoryPrepare->stop();
    });
  });
  RunCreateStep(52, [this] { CreateMediaPanel(); });
  RunCreateStep(53, [this] {
    TTimeLineBlock& block = *TimeLineEx->TimeLineBlock;
    const std::array<TTimeLineLayer*, 4> lanes{block.LayerLayers.get(), block.LayerVideoLayers.get(),
                                               block.LayerMusic.get(), block.LayerRecords.get()};
    for (TTimeLineLayer* lane : lanes)
      if (lane) lane->SetLink(true);
  });
  RunCreateStep(54, [this] { TransitionCatalogue->LoadTransitions(); });
  RunCreateStep(55, [] {
    // Registered only while it still has the default value, so a second window does not register
    // the shape again.
    if (CustomCursor == crDefault) CustomCursor = RegisterCursorShape(Qt::DragCopyCursor);
  });
  RunCreateStep(56, [this] {
    LoadSkin();
    InstallCommandAvailability();
    // The last change of the look is done, so the timeline may follow resizes from here on.
    FLockResizeTimeLine = false;
  });
  RunCreateStep(57, [this] {
    CreateNotices();
    AppLog->LogI(QStringLiteral("[FormCreate] End"));
  });
}

void TMainForm::FormDestroy() {
  // Makes the teardown a one-time action, whichever path calls it first.
  if (FDestroyed) return;
  FDestroyed = true;
  ProgramClosing = true;
  AddMediaCancel();
  StopVisibleLayerWorker();
  // Everything that plays or works in the background is stopped before the first object is freed,
  // since it reads those objects.
  if (FPlayersOwned) FPlayersOwned->Stop();
  if (FPlayerVideoLayersOwned) FPlayerVideoLayersOwned->PlayersStop(true);
  CloseThumbnailThread();
  if (BassPlayer) BassPlayer->Stop();
  // The lanes' playlists and the device watch go before the players and the project they read.
  FActionsMusic.reset();
  // Nothing of the window reaches the objects freed below any more.
  if (FFPlayers == FPlayersOwned.get()) FFPlayers = nullptr;
  if (fPlayerVideoLayers == FPlayerVideoLayersOwned.get()) fPlayerVideoLayers = nullptr;
  // Code that runs during the rest of the teardown then finds null instead of a freed project.
  if (Editor == FEditorOwned.get()) Editor = nullptr;
  // The history was given the project as its container, so it goes while the project still exists.
  HistoryManager.reset();
  ManagerEffects.reset();
  // The catalogue holds plain pointers to the two lists of new items, so it goes before them.
  TransitionCatalogue.reset();
  ActionsNewCtgTransitions.reset();
  ActionsNewTransitions.reset();
  PreviewCurFrameRec.reset();
  BassPlayer.reset();
  FPlayerVideoLayersOwned.reset();
  fTimeLineVideoLayers.reset();
  FPlayersOwned.reset();
  if (FEditorOwned) {
    // The timeline and the callback are detached first, so that the project's destruction does not
    // reach back into the window.
    FEditorOwned->StoryBoard = nullptr;
    FEditorOwned->Modified.OnChange = nullptr;
  }
  FEditorOwned.reset();
  RemovePrivateTemplatesFolder(TemplatesTempFolder);
  if (TimeLineEx) {
    // The timeline belongs to the window's widgets and outlives this method, so its pointer to the
    // bitmap list is cleared before the list is freed below.
    TimeLineEx->TimeLineBitmaps->Bitmap32List = nullptr;
    TimeLineEx->OnGetTransitionBitmap32 = nullptr;
  }
  TimeLineBitmapList.reset();
  Logger.reset();
}

// Each ShowCursor(true) raises the system's display counter by one and returns it, and the cursor
// shows from 0 up. A state of -2 therefore takes two calls, giving -1 and then 0; a state of 0 or
// more takes none.
void TMainForm::ShowMouseCursor() {
  while (FMouseCursorState < 0) FMouseCursorState = ShowCursor(true);
}

void TMainForm::PlayerVideoLayersSetLevelCount(int32_t Value) {
  if (fPlayerVideoLayers) fPlayerVideoLayers->SetLevelCount(Value);
}

void TMainForm::PlayerVideoLayersDetach() {
  if (fPlayerVideoLayers) fPlayerVideoLayers->DetachLayers();
}

void TMainForm::UpdateVideoLayersLevels() {
  if (fPlayerVideoLayers) fPlayerVideoLayers->ReattachLayers();
}

void TMainForm::SetCaption(const QString& Caption) {
  // The project's name (the untitled project's own one when none is given) with the place of the
  // modified mark; the desktop adds the program's name after it.
  const QString Name = !Caption.isEmpty() ? Caption : Editor ? Editor->Name : QString();
  // Qt replaces "[*]" with the modified mark, or with nothing, according to setWindowModified.
  setWindowTitle(Name + QStringLiteral("[*]"));
  setWindowModified(Editor && Editor->Modified);
}

bool TMainForm::Down(TProjectOnButton Button) {
  // The lanes' on buttons stand for their mute switches.
  if (Button == pobMusicOn && FActionsMusic) return !FActionsMusic->MusicMute();
  // Without the music object, which FormDestroy frees early, the answer falls through to the
  // stored state below.
  if (Button == pobRecordsOn && FActionsMusic) return !FActionsMusic->RecordsMute();
  if (Button == pobLayersOn && ButtonLayersOn) return ButtonLayersOn->Down();
  if (Button == pobVideoLayersOn && ButtonVideoLayersOn) return ButtonVideoLayersOn->Down();
  const size_t i = static_cast<size_t>(Button);
  // A button outside the stored range counts as on.
  return i < FProjectButtonsDown.size() ? FProjectButtonsDown[i] : true;
}

void TMainForm::SetDown(TProjectOnButton Button, bool Value) {
  const size_t i = static_cast<size_t>(Button);
  // Stored even for the lanes whose mute is set below, so Down has a value to give when their own
  // object is missing.
  if (i < FProjectButtonsDown.size()) FProjectButtonsDown[i] = Value;
  // A project's lane switch mutes its lane, so that what it stored is what plays.
  if (Button == pobMusicOn) SetMusicMute(!Value);
  // The switch is the opposite of mute: on (true) sets mute to false, and Down turns it back the
  // same way.
  if (Button == pobRecordsOn) SetRecordsMute(!Value);
  if (Button == pobMusicOn || Button == pobRecordsOn) ButtonsSoundInvalidate();
  if (Button == pobLayersOn) ButtonLayersInvalidate(Value);
  if (Button == pobVideoLayersOn) ButtonVideoLayersInvalidate(Value);
}
