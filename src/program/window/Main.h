// The main window of TessaroMEDIA.
//
// One class declared here, its code split into one source file per area (Main*.cpp). The members
// are grouped in blocks, one per area, each with a comment naming it; a new area adds a block of its
// own.
#pragma once

#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QColor>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QRect>
#include <atomic>
#include <cstdint>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include "Dialogs/DlgCreateVideo/ExportHost.h"
#include "Dialogs/DlgEditPreset/EffectEditorHost.h"
#include "Dialogs/DlgOptions/OptionsHost.h"
#include "Dialogs/DlgStart/StartWindowHost.h"
#include "Dialogs/DlgTutorialHint/HintHost.h"
#include "engine/audio/ActionsMusic.h"
#include "engine/effects/EffectPresetNames.h"
#include "engine/effects/EffectsPresetPreviewGen.h"
#include "engine/project/ProjectHost.h"
#include "foundation/Consts.h"
#include "foundation/EventWaitThread.h"
#include "program/timeline/ClipTools.h"
#include "foundation/Consts.h"
#include "platform/base/Event.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Object.h"
#include "platform/base/Types.h"
#include "platform/widgets/InputTypes.h"

// Hook, when set, is called on the reading thread after each read of a video layer's frame behind an
// open, before its result is handed on, with the reads' cancel flag (tests hold a read here). A call
// under way keeps the hook it began with; nullptr removes it.
void SetVideoLayerFrameReadHook(std::function<void(const std::atomic<bool>& Cancelled)> Hook);

class QAction;
class QKeySequence;
class QDialog;
class QIODevice;
class QLabel;
class QMenu;
class QMenuBar;
class QMimeData;
class QPushButton;
class QStackedWidget;
class QWidget;
class IStoryboard;
class QSplitter;
class TBassPlayer;
class TBitmap32;
class TBitmap32List;
class THistorySPManager;
class TLabel;
class TPosbar;
class TTimeLineEx;
class TTimeLineVideoLayers;
class TTransitionCatalogue;
class TActionsNewTransitions;
class TActionsNewCtgTransitions;
struct TPreviewCurFrameRec;
class TVideoEffectsManager;
class TImageButton;
class TFormStart;
class TVideoLayerTrack;
class TLayerTrack;
class TPanel;
class TPlayerVideoLayers;
class TPlayers;
class TPlxLayer;
class TPlxLayerPicture;
class TObject;
class TPlxPage;
class TPlxProjectView;
class TProjectStream;
class TPlxView;
class TImageEnMView;
class TProjectSplicer;
class TTimePosbar;
class TTimer;
class QTimer;
class TTrackList;
class TVideoItem;
class TlayersList;
struct TOverlayControlStates;
struct TPlxRec;

// Raised by the overlay template's readers ("Layers load error", "Layer not found").
TM_DECLARE_EXCEPTION(EAssertionFailed, Exception)

class TMusicTrack;
class TFrameAudioRecord;
class IAudioRecordHost;
class TVolumeMapControl;
class TTrackList;
enum THistorySPRecordType : uint8_t;

class TMainForm : public QMainWindow,
                  public IProjectHost,
                  public IExportHost,
                  public IActionsMusicOwner,
                  public IEffectEditorHost,
                  public IStartWindowHost,
                  public IHintHost,
                  public IOptionsHost {
  Q_OBJECT
public:
  // ==== Window basics ====
  // Sets the process-wide separators to "." and "," and receives the messages posted to the main
  // window (WM_USER + N). Creates the overlay canvas and its timers.
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // Shows the mouse pointer again after it was hidden: while FMouseCursorState < 0 it takes the
  // display count that ShowCursor(true) returns.
  void ShowMouseCursor();
  // The pointer's display count as last returned by ShowCursor.
  int32_t FMouseCursorState = 0;

  // Edits that hold the history open: an add-media run or a timeline gesture between its opening and
  // closing events. While it is above zero, undo and redo do nothing and show disabled.
  int32_t FEditRunsOpen = 0;

  // ==== Parts of the window made by its other areas ====
  // Not owned here and null until the area that makes them sets them (tests set them too). The
  // overlay code reads a null one as absent: no project, no clip, not playing, position 0, lanes on,
  // page not shown.
  TProjectSplicer* Editor = nullptr;
  IStoryboard* TimeLine = nullptr;
  TPlayers* FFPlayers = nullptr;
  TPlayerVideoLayers* fPlayerVideoLayers = nullptr;
  TTimePosbar* ProgressBar = nullptr;
  TImageButton* ButtonPlay = nullptr;
  TImageButton* ButtonLayersOn = nullptr;
  TImageButton* ButtonVideoLayersOn = nullptr;
  TTimer* TimerView = nullptr;
  TTimer* TimerLoadVideo = nullptr;
  TTimer* TimerResize = nullptr;
  // The side page control, its layers page and the clip-options container; the property pages'
  // controls are found below SidePanel by object name.
  QStackedWidget* PageControl = nullptr;
  QWidget* PageLayers = nullptr;
  QWidget* PanelContainerOptions = nullptr;
  QWidget* SidePanel = nullptr;
  // The player panel the canvas panel lies in.
  QWidget* PanelPlayer = nullptr;
  // The splitter's place beside the work area, in which the project player and the previews that
  // stand in for it (a transition, a sound, a still picture) take turns: showing one and hiding the
  // others never moves the splitter, so the work area keeps its width.
  QWidget* PanelPlayerViews = nullptr;

  // ==== Stand-ins of later areas (program/window/MainStubs.cpp): the least their callers need ====
  // ==== The voice-over recorder of the Files page (program/audio/MainAudioRecord.cpp) ====
  // The recorder when it was made, else null.
  TFrameAudioRecord* GetAudioRecordFrame() { return FFrameAudioRecord; }
  // The recorder, made on first use.
  TFrameAudioRecord* AudioRecordFrame();
  // The Files page's two tabs: "Файлы" (the page's own content) and "Звукозапись" (the recorder).
  void CreateFilesPageTabs(QWidget* Page);
  void ButtonFilesClick();
  void ButtonMicRecordClick();
  QWidget* PanelAddFilesTop = nullptr;
  QPushButton* ButtonFiles = nullptr;
  QPushButton* ButtonMicRecord = nullptr;
  QWidget* PanelFilesContent = nullptr;
  QWidget* PanelAudioRecordHost = nullptr;
  TFrameAudioRecord* FFrameAudioRecord = nullptr;
  std::unique_ptr<IAudioRecordHost> FAudioRecordHost;
  void DestroyAudioRecordFrame();
  // Applies the text page to the active text layer; nothing yet.
  void SettingsPanelToText(bool Save);
  // The animation demonstrations of the layer pages; nothing yet.
  void PlayTextInAnimationDemo(int32_t Index);
  void PlayTextOutAnimationDemo(int32_t Index);
  void PlayClipartInAnimationDemo(int32_t Index);
  void PlayClipartOutAnimationDemo(int32_t Index);
  void PlayPictureGifDemo(int32_t Index);
  // Refreshes the pages that follow the selected clip; nothing yet.
  void SelectTimeLineFrame();
  // Asks for videos and adds them as video layers at the cursor; nothing yet.
  // Adds the videos chosen in the open dialog as video layers at the cursor; Sender names the place
  // asked from (the tool button, either menu item, the timeline).
  void SpeedButtonAddVideoLayerClick(QObject* Sender = nullptr);
  // A click on the timeline's items: the player shown and the tool buttons refreshed.
  void TimeLineClick(TObject* Sender);

  // ==== Stand-ins of later areas that the pages and the menu call (program/window/MainStubs.cpp) ====
  // Page buttons other than the layers one: open their page.
  void ButtonImportFilesClick();
  void ButtonTitlesClick();
  void ButtonTransitionsClick();
  void ButtonEffectsClick();
  // Previews and recordings that a page change stops; nothing yet.
  void FrameProjectFilesStopVideo();
  // The transition preview's play button; nothing plays yet.
  bool ButtonTransitionPlayDown() const;
  void ButtonTransitionPlayClick();
  void PlayerShow();
  // Lays the player's place out at once for the view just shown there, so that what follows (the
  // canvas's realign) measures the view at its size.
  void ArrangePlayerViews();
  void StopPlayTytle();
  void PanelTitlesTypeRefr(int32_t Kind);
  void LoadManagerEffect();
  void TimeLineDblClickHintFrame(QObject* Sender);
  // fAddFileMode for the sender of the add-files command.
  QString AddFileModeOf(const QObject* Sender) const;
  // The chosen files hang at the pointer until a click on the clip lane places them.
  void StartPlacingChosenFiles();
  // Project -> "Добавить видеофон": the footage page of the media panel.
  void MediaPanelAddFootages();
  // ---- The start window (program/window/MainStart.cpp) ----
  // Shows the start window in the start panel instead of the editing area: a step of the program's
  // start without a project to open (ProgramStart), never of creating or showing the window.
  void ShowStartWindow();
  // Gives the editing layout back; the start window is deleted later. Safe without one.
  void CloseStartWindow() override;
  bool StartPanelShown() const override;
  void StartNewProject() override;
  bool StartProjectWizard() override;
  void StartOpenProject() override;
  void StartCutting() override;
  void StartChromakey() override;
  void StartWebCam() override;
  void StartPostcard() override;
  bool StartCommandAvailable(const QString& Card) const override;
  QString ScreenRecorderPage() const override;
  void OpenPage(const QString& Address) override;
  int32_t RecentProjectsCount() const override;
  QString RecentProject(int32_t Index) override;
  QImage RecentProjectPreview(int32_t Index, int32_t Width) override;
  void OpenRecentProject(const QString& FileName) override;
  QPointer<TFormStart> FormStart;
  // 1 while the open command hid the start panel for its dialog (shown again when it is cancelled).
  int32_t FStartPanelTag = 0;
  // The timeline splitter's sizes when the start window took the window's place.
  QList<int> FStartSplitterSizes;
  // The transitions page's sample pictures, category list and browser; nothing yet.
  void LoadTransitionPreviewImages();
  void ListBoxTransitionCtgClick();
  void AdjustTransitionsThumbnailSpacing();
  // A tutorial hint whose timer ran out; its window comes with the hints, until then the timer only
  // stops.
  void PageHintTimer(TTimer* Timer);
  // Menu commands (those of the project commands forward to them).
  void MI_NewProjectClick(QAction* Sender);
  void ItemNewWizardProjectClick(QAction* Sender);
  void ItemNewWizardPostcardClick(QAction* Sender);
  void MenuItemFileOpenProjectClick(QAction* Sender);
  void MenuItemFileOpenRecentClick(QAction* Sender);
  void MenuItemFileSaveProjectClick(QAction* Sender);
  void MenuItemFileSaveProjectAsClick(QAction* Sender);
  void MenuItemExportProjectClick(QAction* Sender);
  void MenuItemFileCreateClick(QAction* Sender);
  void MenuItemFileExitClick(QAction* Sender);
  void MenuItemUndoClick(QAction* Sender);
  void MenuItemRedoClick(QAction* Sender);
  void MenuItemEditRotateRightClick(QAction* Sender);
  void MenuItemEditRotateLeftClick(QAction* Sender);
  void MenuItemEditCutClick(QAction* Sender);
  void MenuItemEditCopyClpbrdClick(QAction* Sender);
  void MenuItemEditPasteClick(QAction* Sender);
  void MenuItemEditDeleteClick(QAction* Sender);
  void MenuItemEditDoubleClick(QAction* Sender);
  void MenuItemEditMoveBeginClick(QAction* Sender);
  void MenuItemEditMoveEndClick(QAction* Sender);
  void MenuItemEditSelectAllClick(QAction* Sender);
  void MenuItemEditDeSelectClick(QAction* Sender);
  void MenuItemEditClearClick(QAction* Sender);
  void MenuItemProjectAddVideoLayerClick(QAction* Sender);
  void MenuItemProjectSelectEffectClick(QAction* Sender);
  void MenuItemProjectMusicClick(QAction* Sender);
  void MenuItemProjectRatioClick(QAction* Sender);
  void MenuItemVideoCutClick(QAction* Sender);
  void MenuItemVideoEffectClick(QAction* Sender);
  void MenuItemVideoPLXClick(QAction* Sender);
  void MenuItemVideoUpdateClick(QAction* Sender);
  void MenuItemVideoAddVideoLayerClick(QAction* Sender);
  void MenuItemCensorClick(QAction* Sender);
  void MenuItemSpeedClick(QAction* Sender);
  void MenuItemVolumeClick(QAction* Sender);
  void MenuItemVideoAudioCollectionClick(QAction* Sender);
  void MenuItemDeinterlacingClick(QAction* Sender);
  void MenuItemProgramOptionsClick(QAction* Sender);
  void MenuItemFilePreviewClick(QAction* Sender);
  void MenuItemInfoFileClick(QAction* Sender);
  void MI_VideoCardNewClick(QAction* Sender);
  void MI_VideoCardOldClick(QAction* Sender);
  void MI_CuttingClick(QAction* Sender);
  void MI_ChromakeyClick(QAction* Sender);
  void MI_PanZoomSetupClick(QAction* Sender);
  void MI_PanZoomOffClick(QAction* Sender);
  void MI_CaptureWebClick(QAction* Sender);
  void MI_GrabixClick(QAction* Sender);
  void MI_TextToSpeechClick(QAction* Sender);
  void MI_LanguageClick(QAction* Sender);
  // The four language items as one radio group, "Английский" checked; the editor's texts are Russian
  // whatever is chosen, so a choice only moves the check.
  void SetUpLanguageItems();
  // "Узнать больше" of the light-effects notice: the effects-pack page (nothing without the site's
  // address).
  void ButtonVideoEffectsStimClick();
  // The timeline's question: at least one clip selected and every selected clip a video file.
  bool TimeLineSelectedSlidesIsVideo();
  // The effects page's tip keeps its text whole at any width of the page (never below 40 pixels).
  void PanelPresetEffectsResize();
  // The text and picture property controls refreshed.
  void PageControlLayersChange();
  void MI_YouTubeClick(QAction* Sender);
  void MI_SocialNetworkClick(QAction* Sender);
  void MenuItemHelpAboutClick(QAction* Sender);

  // ==== Editing commands and tool state (MainLoadVideo/MainEdit/MainTools/MainItemUpdate.cpp) ====
  // Makes the editing timers, the tool buttons and the clip pop-up, and binds the history's and the
  // timeline's events to the commands below (run by the constructor once the history exists).
  void CreateEditingCommands();
  // Binds the clip tools whose windows are built (program/timeline/MainClipTools.cpp).
  void BindClipTools();

  // Clip loading into the preview. The clip an add-media run asks to show (-1: none); while set, a
  // load runs even for the clip the preview holds.
  int32_t FFirstAddFrameIndex = -1;
  // Puts the preview on the selected clip: at once (LoadVideo) or as the 100 ms timer's seek.
  void LoadVideo();
  // LoadVideo with the players opening the clip away from this thread, which keeps answering its
  // events meanwhile (the open still ends before the call returns): what a run that built many
  // clips ends with.
  void LoadVideoAway();
  void TimerLoadVideoTimer();
  // The offset (µs) inside clip Index that the preview seeks to: the start of its own transition
  // when Transition, else the first frame after the incoming transition.
  int64_t LoadVideoOffset(int32_t Index, bool Transition);
  // The media files dialog (non-native, centred when shown), made on first use.
  class QFileDialog* OpenDialogFiles();
  // The preset file dialog ("Preset file|*.eff"), centred over the window when shown; made on first use.
  class QFileDialog* OpenDialogPresets();
  class QFileDialog* FOpenDialogFiles = nullptr;
  class QFileDialog* FOpenDialogPresets = nullptr;

  // The commands' stopping step: the transition preview, the main preview, the media panel's video
  // and a voice recording.
  void StopWhatPlays();
  // Deletes what is selected: transitions alone, else clips, tracks and layers.
  void TimeLineDeleteSelectedObjects();
  void SpeedButtonToolsDelClick();
  // The Delete key and the delete items (Sender: the item or button that asked).
  void TimeLineDeleteDown(QObject* Sender = nullptr);
  void PopupMenuTimeLineDeleteClick(QObject* Sender = nullptr);
  // Deletes the selected clips with what their spans hold on the linked lanes.
  void TimeLineDeleteSelectedFrames();
  // Deletes the selected music tracks, else the selected voice tracks.
  void DeleteSelectedTracks();
  // Deletes the selected overlay and video-layer tracks.
  void ButtonDeleteTextClick();
  // Removes the selected transitions, the linked lanes following.
  void TimeLineDeleteSelectedTransitions();
  // Moves what lies after the transition of clip Index (Old ms long) by TimeMove on every linked lane.
  void LinkedLanesShift(int32_t Index, int32_t Old, int64_t TimeMove);
  // Keeps the transition of clip FIndex within half of its neighbours (no snapshot, no repaint).
  void CorrectEffectDuration(int32_t FIndex);
  // Moves the selected clips to the start or the end of the storyboard, in their order.
  void PopupMenuTimeLineMoveBeginClick();
  void PopupMenuTimeLineMoveEndClick();
  void MoveSelectedClips(bool ToStart);
  // Places a copy after every selected clip.
  void PopupMenuTimeLineDoubleClick();
  void PopupMenuTimeLineEditClick();
  // The star button of a clip: the options panel opens 200 ms later.
  void TimeLineStarClick(TObject* Sender, int32_t FrameIndex);
  TTimer* TimerShowOptions = nullptr;
  // Undo and redo; nothing while one runs or an edit holds the history open (FEditRunsOpen).
  void SpeedButtonUndoClick();
  void SpeedButtonRedoClick();
  // Undo (Back) or redo, with the button's re-entry guard.
  void HistoryStep(bool Back);
  void UndoRedoTestEnable();
  // Runs Body with the history locked, so that what it changes takes no undo step of its own; the
  // lock goes and the undo buttons are brought up to date on every path, a throw included.
  void RunWithHistoryLocked(const std::function<void()>& Body);
  void HistoryAfterAddRecord();
  // The video layers cut by the removed interval [TimeStart, TimeEnd) (ms) end their video earlier;
  // those starting inside it have their player stopped.
  void TrimVideoLayersAtInterval(int32_t TimeStart, int32_t TimeEnd);

  // Tool buttons and the clip pop-up.
  TImageButton* SpeedButtonToolsCut = nullptr;
  TImageButton* SpeedButtonToolsDel = nullptr;
  TImageButton* SpeedButtonToolsDivide = nullptr;
  TImageButton* SpeedButtonToolsRotate = nullptr;
  TImageButton* SpeedButtonToolsPanZoom = nullptr;
  TImageButton* SpeedButtonToolsCrop = nullptr;
  TImageButton* SpeedButtonSpeed = nullptr;
  TImageButton* SpeedButtonQuality = nullptr;
  TImageButton* SpeedButtonAddVideoLayer = nullptr;
  TImageButton* SpeedButtonCensorship = nullptr;
  TImageButton* SpeedButtonToolsStretchInFrame = nullptr;
  TImageButton* SpeedButtonOptions = nullptr;
  TTimer* TimerSpeedButtonsToolsTest = nullptr;
  void SpeedButtonsToolsTestEnable() override;
  void TimerSpeedButtonsToolsTestTimer();
  // The clip and transition pop-up: the transition items first (positions 0 to 6), then the clip's.
  QMenu* PopupMenuTimeLine() override;
  void PopupMenuTimeLinePopup();
  // The item of the clip pop-up named Name (its object name), null when none.
  QAction* PopupMenuTimeLineItem(const QString& Name);
  QMenu* FPopupMenuTimeLine = nullptr;
  // The overlay-layer pop-up (both layer lanes) and the clip-sound and video-layer-sound pop-up.
  QMenu* PopupMenuTimeLineLayer = nullptr;
  QMenu* PopupMenuTimeLineSlideTrack = nullptr;
  void PopupMenuTimeLineLayerPopup();
  void PopupMenuTimeLineSlideTrackPopup();
  void CreateLanePopups();
  // The storyboard and timeline mode buttons.
  void ButtonModeStoryboardClick(TImageButton* Sender);
  void UpdateModeButtons();
  // The least height of the timeline panel in the timeline view: the ruler and the clip lane whole
  // with the rows around them; the lanes beyond scroll.
  int32_t TimeLineViewMinHeight() const;
  void ScrollToSelection();

  // Clip icons and thumbnail after the project brought clip Index up to date.
  void AfterUpdateItem(int32_t Index, TVideoItem* Video, TBitmap32* Preview);


  // ==== Clipboard, duplicate and the timeline's editing events (program/timeline/MainClipboard.cpp,
  //      program/timeline/MainPasteClips.cpp, program/timeline/MainDuplicate.cpp, program/timeline/MainTimeLineEvents.cpp) ====
  // The clip pop-up's copy and cut of the selected clips (no stopping step); the copy answers
  // whether the clipboard took the container. The cut deletes only what the clipboard took.
  bool PopupMenuTimeLineCopyClpbrdClick();
  void PopupMenuTimeLineCutClick();
  // Pastes the clipboard's clips in front of the current clip (appended without one), each checked
  // against its media, as one undo step, with a progress window whose cancel keeps what is placed;
  // a layer container goes to the Edit paste. Catches every error.
  void PopupMenuTimeLinePasteClick(QObject* Sender = nullptr);
  // The selected overlay and video-layer tracks (music and voice tracks) on the clipboard; whether
  // the clipboard took them.
  // ActiveOnly: of a multi-layer track only the layer active on the canvas.
  bool TimeLineCopyClpbrdSelectedLayers(bool ActiveOnly = false);
  // Pastes a "CutLayer" container as one overlay undo step (none when nothing was pasted);
  // Place runs on the pasted layers before the template is saved. The number of tracks pasted.
  int32_t PasteLayersFromClipboard(TProjectStream& S, const std::function<void()>& Place);
  bool TimeLineCopyClpbrdSelectedTracks();
  // Renders the first page of the layer document LayersData (its files in TempDir) into Bitmap at
  // the project's ratio; ImageName receives the file of the page's fill picture.
  void GetSlideOrTitle(TBitmap32* Bitmap, const QString& LayersData, const QString& TempDir, QString& ImageName);
  // Duplicates the selected layer tracks (the first selected of each lane) and the selected music or
  // voice track, each kind one undo step; nothing duplicated leaves the history as it was.
  void TimeLineCopySelectedLayer();
  // EnvelopeWithoutSound: the volume points go with the copy even while the track has no sound
  // read (the lanes' own duplicate item); else only those of a track with sound.
  void TimeLineCopySelectedTrack(bool EnvelopeWithoutSound = false);
  void ItemCopyLayerClick();
  void ItemCopyTrackClick();
  // Puts the handlers below on the timeline control's events (run at creation).
  void BindTimeLineEditEvents();
  void TimeLineDblClickFrame(TObject* Sender, int32_t FrameIndex);
  void TimeLineDblClickLayer(TObject* Sender, int32_t LayerIndex);
  // Sender: the music or voice lane. A first envelope point under the pointer (control pixels).
  void TimeLineDblClickTrack(TObject* Sender, int32_t TrackIndex);
  // Frees the layer objects of a track the control is about to delete.
  void TimeLineBeforeDelLayer(TObject* Sender, TLayerTrack* Layer);
  void TimeLineAddLayerClick(TObject* Sender, TlayersList* Layers);
  void TimeLineAddVideoLayerClick(TObject* Sender, TlayersList* Layers);
  void TimeLineAddVolumePoint(TTrackList* TrackList, int32_t IndexTrack, int32_t IndexPoint, int64_t Time);
  void TimeLineLayerAddVolumePoint(TlayersList* LayerList, int32_t IndexLayer, int32_t IndexPoint, int64_t Time);
  void TimeLineSlideAddVolumePoint(int32_t IndexSlide, int32_t IndexPoint, int64_t Time);
  // Group 1: the transition icon at Index; anything else (or an index outside) null.
  TBitmap32* TimeLineGetTransitionBitmap32(TObject* Sender, int32_t Group, int32_t Index);
  // Deletes the selected overlay and video-layer tracks with their layers (no undo snapshot: its
  // callers take it); whether one was deleted.
  bool TimeLineDeleteSelectedLayers();
  // T leaves Lane with its layer objects (a video layer's player stopped first) and, when it became
  // empty, its row.
  void RemoveLayerTrack(class TTimeLineLayerLayers& Lane, TLayerTrack* T);
  // A new project's lane buttons: every lane shown, the layer lanes linked, the music lane not; the
  // voice lane's link stays.
  void ResetTimeLineButtons();
  // True while the layer objects of a deleted track are freed.
  bool FDeletingLayer = false;
  // The title editor of a title clip (the title templates area); a factory that answers none until
  // it exists, so that a title's double-click edits nothing.
  class ITitleEditor {
  public:
    virtual ~ITitleEditor() = default;
    // Shows the editor modally; mrYes (6) applies.
    virtual int32_t Exec() = 0;
    virtual void SetDuration(int64_t Milliseconds) = 0;
    QString TemplateName, TemplateData, FEffectsData;
    int32_t TypeItem = 0;
  };
  static std::function<std::unique_ptr<ITitleEditor>(TMainForm&)> TitleEditorFactory;
  // The factory's editor, else the title editor's window.
  std::unique_ptr<ITitleEditor> MakeTitleEditor();
  // Opens the title clip at storyboard Index in the title editor; "Применить" hands the title back
  // as one undo step. Anything but a title clip is left alone.
  void EditTitleClip(int32_t Index);
  // The title editor's usage event goes once per run of the program.
  bool TitleChangeEndFlag() override;
  void SetTitleChangeEndFlag(bool Value) override;
  // A template the title editor saved: the titles page's "Мои шаблоны" lists it at once.
  void TitleTemplateSaved(const QString& File) override;
  bool fTitleChangeEndFlag = false;
  // Watches the rate of unhandled exceptions (made after the work bitmaps, freed at the end).
  std::unique_ptr<class TExceptionLog> Logger;
  // Runs a Qt handler's body: an exception that leaves it goes to the application's handler.
  void RunHandler(const std::function<void()>& Body);
  // One undo step of a command: made, it takes the snapshot of Kind and locks the history; on every
  // way out it drops the snapshot when nothing Changed, unlocks the history and refreshes the undo
  // buttons.
  class THistoryStep {
  public:
    THistoryStep(TMainForm& Form, THistorySPRecordType Kind);
    ~THistoryStep();
    THistoryStep(const THistoryStep&) = delete;
    THistoryStep& operator=(const THistoryStep&) = delete;
    bool Changed = false;

  private:
    TMainForm& FForm;
  };

  // ==== Export commands (program/export/MainExport.cpp) ====
  // The save-video button: the "AddEffect" event, a backup, the transition fit, then the dialog.
  // The tools panel's "СОХРАНИТЬ ВИДЕО" button.
  TImageButton* ButtonConvert = nullptr;
  void ButtonConvertClick();
  // The File menu's save items: a backup and the dialog with the output kind preselected.
  void CreateVideo(TCreateVideoPreset CreateVideoPreset);
  void MenuItemFileCreateAviClick();
  void MenuItemFileCreateHDClick();
  void MenuItemFileCreateDeviceClick();
  void MenuItemFileCreateInternetClick();
  void MenuItemFileCreateFormatsClick();
  void SpeedButtonQualityClick();
  // The export dialog's opener.
  void ShowPagePresets(int32_t CategoryIndex, bool OnlyCreate) override;
  void ShowPageQuality(int32_t Mode) override;
  void GetImages() override;
  void PrepareLayers() override;
  QStringList LayerPictures() const override { return ImagePLX; }
  // GetImages and PrepareLayers: the project's layers saved, the titles' animation flags set from
  // their documents and, with Pictures, every clip's first layer page drawn to a picture.
  void LayerPages(bool Pictures);
  // The overlay-video players' mute query: mute unless the video-layer lane is on and the sound is.
  // Asked on the players' threads too: those read the answer the window thread last worked out
  // (RefreshVideoLayersSound, run where the lane switch or the mute button changes and before the
  // layers' players are opened), never the buttons themselves.
  bool GetMuteCallback();
  void RefreshVideoLayersSound();
  std::atomic<bool> FVideoLayersSoundOff{true};
  // Lowers every transition to half of its own clip and half of the next (a video counts its cut);
  // True when one changed. The cursor stays inside the project.
  bool FitTransitions();
  // The quality set-up's arithmetic (the sizes: ExportPages.h). The exported length (ms) of timeline clips given as (duration, transition): each transition
  // counts half, held to half of the clips around it; never below 0.
  static int64_t ExportDuration(const std::vector<std::pair<int32_t, int32_t>>& Frames);
  // The source size: the first video (turned), else the first clip's own size.
  TPoint ExportSourceSize() const;
  TPoint ExportFirstClipSize(TPoint Current) const;
  int32_t OldVideoWidth() override { return FOldVideoWidth; }
  int32_t OldVideoHeigth() override { return FOldVideoHeigth; }
  void SetOldVideoWidth(int32_t Value) override { FOldVideoWidth = Value; }
  void SetOldVideoHeigth(int32_t Value) override { FOldVideoHeigth = Value; }
  void SetFinalDuration(int64_t Microseconds) override { fFinalDuratiion = Microseconds; }
  int64_t FinalDuration() override { return fFinalDuratiion; }
  QString ConvBtn() override { return fConvBtn; }
  void SetConvBtn(const QString& Value) override { fConvBtn = Value; }
  QString SaveYouTubeParamTracker() override { return FSaveYouTubeParamTracker; }
  void SetSaveYouTubeParamTracker(const QString& Value) override { FSaveYouTubeParamTracker = Value; }
  int32_t FOldVideoWidth = 0, FOldVideoHeigth = 0;
  int32_t CategorySelect = 0, ModeSelect = -1;
  bool FLoadDataBase = false;
  QStringList ImagePLX;
  int64_t fFinalDuratiion = 0;
  QString fConvBtn;
  QString FSaveYouTubeParamTracker;

private:
  void StopAllPlayback();
  void RunExportDialog(TCreateVideoPreset Preset);
  bool ExportStoryboardEmpty();
  // While the export dialog is open the preview stands still, leaving decoders and cores to the
  // export: its running seek is ended and a seek asked for meanwhile waits for the dialog's close.
  void HoldPreviewForExport();
  void ReleasePreviewAfterExport();
  struct TExportPreviewHold {
    bool Held = false;
    bool SeekPending = false;
    int64_t SeekPTS = 0;
    bool PrepareNextPlayer = true;
  } FExportPreviewHold;

public:
  bool PreviewHeldForExport() const { return FExportPreviewHold.Held; }

public:
  // Brings the overlay videos' cuts back inside their videos; nothing yet.
  void CorrectVideoLayersCutting();
  // ---- Video layers (program/overlays/MainVideoLayers.cpp) ----
  // A picture layer on Page with a new layer's look: centred at 0.3 x 0.3 of the page, its picture's
  // proportions, the default shadow and frame; Video marks the picture as a video before its file.
  static TPlxLayerPicture* NewPictureLayer(TPlxPage* Page, const QString& FileName, bool Video);
  // ---- Pictures and videos as layers (program/overlays/MainAddLayers.cpp) ----
  // Each video of FileNames (pictures, files without a picture and files that do not open skipped)
  // as a layer on a track of its own from StartTime: one overlay undo step, the last layer selected.
  void AddFilesToVideoLayers(const QStringList& FileNames, int64_t StartTime);
  // Each picture of FileNames (unreadable ones skipped; animated GIFs beyond the memory limit skipped
  // with a message) as a layer on a 7 s track of its own from StartTime: one overlay undo step.
  void AddFilesToLayers(const QStringList& FileNames, int64_t StartTime);
  // The bytes of animated-picture frames the overlay may hold before another animated GIF is refused.
  static int64_t GifLayersMemoryLimit;
  // A new video layer's frame at Time (microseconds of its file; unless the preview plays), its sound
  // streams and rotation tag. True when the frame was decoded into the layer.
  bool LoadNewVideoLayerFrame(TPlxLayerPicture* L, const struct TCropInfo& Crop, const QString& EffectsData,
                              int64_t Time = 0);
  // The same with the frame and the file's facts read already (ReadVideoLayerFrame): the layer takes
  // them, Frame's pixels moving into it (Frame is left empty); an empty Frame leaves its picture as it
  // was.
  bool SetNewVideoLayerFrame(TPlxLayerPicture* L, int64_t Time, TBitmap32& Frame,
                             const struct TVideoLayerFrameRead& Read);
  // The spans of the clips Clips (storyboard indices) leave every linked lane, last to first, later
  // items moving left; after the video-layer lane every video layer's picture takes its track's cut
  // end, kept inside its video (a shortened track shows, saves and undoes its shorter cut).
  void ClearLinkedSpans(const std::vector<int32_t>& Clips);
  // The span on the time line that a clip's removal clears from the linked lanes, ms; false for no clip.
  bool LinkedSpanOf(int32_t Clip, int64_t& Start, int64_t& End) const;
  // Whether clearing the spans of Clips would take or shorten something on a linked lane.
  bool LinkedSpansHoldItems(const std::vector<int32_t>& Clips) const;
  // The selected video clips dropped on the video-layer lane at TimeUp become video layers; a video
  // layer dropped on the clip lane becomes a clip. Each one step of the whole project.
  void TimeLineMoveSlideToVideoLayers(TObject* Sender, int64_t TimeUp);
  void TimeLineMoveLayerToLayerSlides(TObject* Sender, int64_t TimeUp);
  // The video-layer lane's menu (the timeline's PopupVideoLayersMenu) and its commands.
  QMenu* PopupMenuTimeLineVideoLayer = nullptr;
  void CreateVideoLayerPopup();
  void PopupMenuTimeLineVideoLayerPopup();
  // The Tag of the lanes' paste item from the clipboard: 0 for copied video-layer tracks, 1 for
  // overlay tracks (the first such element decides); -1 when nothing there pastes.
  int32_t LayerPasteTag();
  // Deletes the selected overlay and video-layer tracks with their layers: one overlay undo step.
  void ItemDeleteLayerClick();
  // The active layer turned by 90 degrees, left or right: one overlay undo step.
  void ItemVideoLayerRotateLeftClick();
  void ItemVideoLayerRotateRightClick();
  // The picture page's settings tab for the active video layer ("Редактировать"); the volume item
  // unmutes a muted track first.
  void ItemVideoLayerEditClick();
  void ItemVideoLayerChangeVolumeClick();
  // The active video layer's file information; a missing file is said so.
  void ItemVideoLayerInfoClick();

  // ==== The add-media panel and its media browser (program/media/MainMediaPanel.cpp) ====
  // Creation step 52: the panel, with its browser moved into the "Файлы" page.
  void CreateMediaPanel();
  // The browser after a project was opened: emptied, then rebuilt from the stored media list, or
  // the list made from what the project uses when it stored none.
  void MediaPanelProjectLoaded();
  // A new project empties the browser.
  void MediaPanelNewProject();
  void DestroyMediaPanel();
  // A drag from the media browser: the same feedback and drop as files dragged from the file
  // manager, with the drag picture following the pointer. Points are global: the picture's left
  // edge at the pointer's height.
  void MediaDragStart(const QStringList& Files, const QImage& Picture, const QPoint& DragPoint, int32_t PictureDy);
  // The drag window under the pointer: Picture (null: the several-files picture), its left edge at
  // DragPoint's x, PictureDy above the pointer.
  void ShowMediaDragWindow(const QImage& Picture, const QPoint& DragPoint, int32_t PictureDy);
  void MediaDragMove(const QPoint& DragPoint);
  void MediaDragDrop(const QPoint& DragPoint);
  int32_t FMediaDragDy = 0;
  QStringList FMediaDragFiles;
  // Sounds of the sound-effects library join the project under one undo step, each sending
  // "AddSound" with its usage value. Without Drop: voice tracks after the last one. With Drop the
  // drag ends at DragPoint (global: the drag picture's left edge at the pointer's height; Dx, Dy the
  // pointer's offset in its cell): inside the timeline, music tracks when the point lies on the
  // music lane's band, else voice tracks, at the time under the point. False when nothing joined.
  bool MediaSoundsAdd(const QStringList& Files, const QStringList& Names, const QStringList& Usage, bool Drop,
                      const QPoint& DragPoint, int32_t Dx, int32_t Dy);
  // The sound-effects library, null until the panel exists.
  class TFrameAddSounds* SoundsFrame() const;
  // The stock-footage library, null until the panel exists.
  class TFrameAddFootages* FootageFrame() const;
  // ---- The stock-footage library's additions (program/media/MainFootage.cpp) ----
  // The footage grid's chosen items as clips, each footage file fetched first when missing; a file
  // still missing ends the run. Without Drop after the last clip, else from Index on.
  void AddFootageClips(class TImageEnMView* Grid, bool Drop, int32_t Index);
  // A double click: clips after the last one, the cursor then at the last clip's content start.
  void FootageAppendByDoubleClick(class TImageEnMView* Grid);
  // One footage file as the last clip (the question after a download).
  void FootageAppendClip(const QString& File);
  // Footage files as overlay videos at StartMs, the cursor and the preview going there.
  void FootageAddVideoLayers(const QStringList& Files, int64_t StartMs);
  void FootageDragStart(const QImage& Picture, const QPoint& DragPoint, int32_t Dy);
  void FootageDragMove(const QPoint& DragPoint);
  int32_t FootageDragDrop(const QPoint& DragPoint, int32_t Dx, int32_t Dy, int64_t& StartMs, int32_t& Index);
  // The footage of the first activation: the shipped footage and overlay videos copied to the
  // user's folders, keeping what is there.
  bool FInstallFootages = false;
  class TTimer* TimerInstallFootages = nullptr;
  void TimerInstallFootagesTimer();
  // The Files page's loading boxes stay centred in their grids.
  void PageControlResize();
  // The browser, null until the panel exists.
  class TFrameProjectFiles* ProjectFilesFrame() const;
  // The information balloon of the Files page: its pointer's corner (lower right) at the screen point.
  void ShowHintInfo(const QPoint& Global);
  class TFramePanelFilesNew* FramePanelFilesNew = nullptr;
  std::unique_ptr<class IProjectFilesHost> FMediaPanelHost;

  // ==== Add-media queue (program/media/MainAddMedia.cpp) ====
  // Producers: register the file(s) in the media panel and queue them by kind (an audio extension
  // gives 5, or 6 with IsAudioRecord; a picture extension 1; anything else 0). AddFiles also keeps
  // the list in LastAddedFiles.
  void AddFile(const QString& FileName, bool IsAudioRecord = false);
  void AddFiles(const QStringList& FileNames, bool IsAudioRecord = false);
  // Queues one existing file as a video whatever its extension; a missing one changes nothing.
  void AddFileToProject(const QString& FileName) override;
  // Only registers the file in the media panel.
  void AddMediaFile(const QString& FileName);
  // The one routine every producer appends through: the record gets its serial, a video or picture
  // goes to the preparer, and AddOneFile tells whether the queue holds this record alone. The
  // producer enables TimerAddNewFiles after its last append.
  void EnqueueNewFile(int32_t Tag, int32_t Number, const QString& FileName);
  // One tick of the queue: works off the head record.
  void TimerAddNewFilesTimer();
  // Turns the head record into a clip (or track) and removes it. Drop: insert at Index instead of
  // appending; Update: refresh the views and load the preview at the end. A direct caller with a
  // record not prepared yet has it prepared in place.
  void AddNewFiles(bool Drop, int32_t Index, bool Update);
  // Close, new and open: pending preparations are dropped and the workers joined, the queue emptied
  // and an open run closed.
  void AddMediaCancel();
  // The project's sizes a record is prepared at: compose size, clip frame size, storyboard ratio.
  void AddMediaJobSizes(struct TAddMediaJob& Job) const;
  // A prepared record was posted; the waiting queue goes on when it is the head.
  void AddMediaPrepared(uint64_t Serial);
  // The ratio class ("16:9" ... "Другие") and the length class of a video's usage event: its frame
  // size, display aspect and turn; its length in ms.
  static QString AddMediaRatioClass(int32_t Width, int32_t Height, TPoint DAR, int32_t Angle);
  static QString AddMediaLengthClass(int64_t DurationMs);
  // 100 ms; Tag 1 while a run holds its undo step open.
  TTimer* TimerAddNewFiles = nullptr;
  QString fAddFileMode;
  bool fAddMusicFiles = false;
  bool fAddTitle = false;
  bool IsDragPhotosOrVideos = false;
  bool IsDragOnlyAudio = false;
  // What a drag from the file manager holds: only videos, only pictures (set on its entry).
  bool IsDragOnlyVideos = false;
  bool IsDragOnlyPhotos = false;
  // The screen point of the last drop from the file manager.
  QPoint LastDropCursorPos;
  int32_t FOldFrameListCount = 0;
  int32_t FOldMusicListCount = 0;
  int32_t FOldRecordListCount = 0;
  // The starts of this program version (the one-time hints read it).
  int32_t RunsCountThisVersion = 0;
  // Whether the last queued video clip asked for the video-layer hint.
  bool FHintVideoLayersAsked = false;
  // How often a run ended by loading the selected clip into the preview (tests read it).
  int32_t FAddRunPreviewLoads = 0;
  // The longest step since the window was made, in nanoseconds (written to the log with each step).
  int64_t FAddStepLongestNs = 0;
  // The preparer of queued videos and pictures (made on first use).
  std::unique_ptr<class TAddMediaPreparer> FAddMediaPreparer;
  // Test seam: runs inside each step before its record is handled (Handled false) and after it
  // (Handled true); may throw.
  std::function<void(const TNewFileRec&, bool Handled)> OnAddMediaStep;

  // ==== Tool hints of the editing buttons (program/timeline/MainHints.cpp) ====
  // The cutting hint (1000 ms; Tag 1 tried, 2 shown) and the hints of the pan-and-zoom, stretch and
  // video-layer buttons (100, 2000 and 5000 ms); all off until armed. Made with the editing commands.
  void CreateToolHintTimers();
  TTimer* TimerCuttingHint = nullptr;
  TTimer* TimerHintPanZoom = nullptr;
  TTimer* TimerHintVideoLayers = nullptr;
  void TimerCuttingHintTimer();
  void TimerHintPanZoomTimer();
  void TimerHintStretchInFrameTimer();
  void TimerHintVideoLayersTimer();
  // A hint timer's tick: False while Button cannot act, the window is not active or another hint than
  // Name shows; else the timer stops and True.
  bool ToolHintTick(TTimer* Timer, const QWidget* Button, const QString& Name);
  // The screen point of client point (X, Y) of Button.
  TPoint ToolHintPoint(QWidget* Button, int32_t X, int32_t Y) const;
  // Whether the main window is the application's active window (tests may say so).
  bool MainWindowActive() const;
  std::function<bool()> OnMainWindowActive;
  // The hint balloons ("History", "StretchInFrame", "PanZoom", "VideoLayers", "Info"): a show records
  // its name in LastToolHint and shows the balloon when it is still due; a close by name aborts it.
  // The painted cutting hint returns its result (2: not shown or closed by a key).
  bool ToolHintVisible(const QString& Name) const;
  void ShowToolHint(const QString& Name, TPoint At);
  void CloseToolHint(const QString& Name);
  int32_t ShowCuttingHint(const TRect& Square);
  QString LastToolHint;
  // The balloons by name, each made by its first showing; a close records it as seen unless aborted.
  QHash<QString, class THintBalloon*> ToolHints;
  void ToolHintClosed(const QString& Name, bool Aborted);
  // Places every visible balloon at its button again (the window was resized).
  void MoveToolHints();
  // The undo history's balloon after the first edit (X, Y: the screen point beside the undo button).
  void ShowHintHistory(int32_t X, int32_t Y) override;
  void StoryboardPicturesDelivered() override { HistoryPrepareLater(); }
  TPoint UndoButtonToScreen(TPoint Client) override;
  // What the tutorial hints ask of the window: itself and the notices' timer.
  QWidget* HintWindow() override { return this; }
  TTimer* HintNewsTimer() override { return TimerStartNews; }
  // The start-up notices (5000 ms, off until the notices arm it; Tag 1 while a tutorial hint is open).
  TTimer* TimerStartNews = nullptr;
  void TimerStartNewsTimer();
  // The start-up notices: new add-on templates and the news; true when one of them shows something.
  bool StartNewTemplatesCheck();
  bool StartNewsCheck();
  // ---- The notices (program/window/MainNotices.cpp) ----
  // The update check, once per start 5 s after the window was made (on from creation).
  TTimer* TimerUpdateProgram = nullptr;
  void TimerUpdateProgramTimer();
  // Counts this start of the program's version and arms the update check; a step of creation.
  void CreateNotices();
  // At closing, once closing is allowed: the review prompt when it is due.
  void ShowClosingReviewPrompt();
  // At closing, after the settings are saved: at most one advert, never in a run with the review
  // prompt nor in a close the system asked for.
  void ShowClosingAdvert();
  // The clip-properties panel re-reads its controls from the selected clip while it is shown.
  void FormOptionsRefrOptions();
  // ---- The clip-properties panel (program/effects/MainOptionsHost.cpp) ----
  // Shows the panel over the work area on the selected clip at Category (-1: the one chosen last),
  // with Source as the usage events' source word; with no clip selected the container hides again.
  void ShowFormOptions(int32_t Category, const QString& Source);
  void PopupMenuTimeBrightnessClick();
  void PopupMenuTimeImprovementClick();
  // The deferred way in: waits while a call or a video load runs.
  void TimerShowOptionsTimer();
  // The once-per-run usage flags of the panel's events.
  bool fImageChangeEndFlag = false;
  bool fBlurChangeEndFlag = false;
  bool fQualityChangeEndFlag = false;
  bool fSpeedChangeEndFlag = false;
  bool fVolumeChangeEndFlag = false;
  IProjectHost* OptionsProjectHost() override { return this; }
  TTimeLineEx* OptionsTimeLine() override { return TimeLineEx; }
  TProjectSplicer* OptionsProject() override { return Editor; }
  THistorySPManager* OptionsHistory() override { return HistoryManager.get(); }
  TPlayers* OptionsPlayers() override { return FFPlayers; }
  TVideoEffectsManager* OptionsManagerEffects() override { return ManagerEffects.get(); }
  TPoint OptionsFrameSize() override;
  bool OptionsStretchInFrameEnabled() override;
  bool& OptionsUsageFlag(TOptionsUsage Which) override;
  void OptionsUndoRedoTestEnable() override { UndoRedoTestEnable(); }
  void OptionsRedrawPreview(int32_t Ticks) override;
  void OptionsSaveManagerEffect() override { SaveManagerEffect(); }
  void OptionsClipCurves() override { ClipCurvesClick(); }
  void OptionsTrimClip() override { SpeedButtonToolsCutClick(); }
  void OptionsEditTitle() override;
  bool OptionsSetStillLength(int32_t Index, int64_t DurationMs, bool Other) override;
  void OptionsFinishLengthChange(int64_t ClipEndMs) override { FinishStillLengthChange(ClipEndMs); }
  void OptionsClosed() override { ButtonOptionsCloseClick(); }
  void OptionsTimerPosition() override;
  int32_t OptionsPanZoomEditor(TVideoItem& Clip, const QString& PathPresets, int32_t Orient) override;
  bool OptionsBlurBadgeShown() override;
  void OptionsBlurBadgeSeen() override;
  // The picture layers' mute button; the media information dialog of File (a picture or a video or
  // audio file); the speech dialog (its result, 1 for a file added). None of them exists yet.
  void SpeedButtonClipartMuteClick();
  // ---- The sound of a video layer (program/overlays/MainLaneSwitches.cpp) ----
  // The picture page's sound group under the options container: the mute button (image 63 with
  // sound, 64 muted, in its "ImageIndex"), the volume bar (0 .. 1000, 500 = 100 %) and the percentage
  // box (at most 600 %).
  void CreateClipartAudioPanel();
  QWidget* PanelClipartAudio = nullptr;
  class TPosbar* PosBarClipartAudioVolume = nullptr;
  class TsVxDecimalSpinEdit* EditClipartAudioVolumePrc = nullptr;
  TImageButton* SpeedButtonClipartMute = nullptr;
  // The bar position when an edit began; the box's state (0 idle, 1 written by the program, 2 just
  // entered); whether an edit holds its undo step open.
  int32_t fPosBarAudioVolumeOldPosition = 500;
  int32_t FClipartVolumeBoxTag = 0;
  bool FClipartVolumeLocked = false;
  // The track of the active canvas layer when it is a video layer and a video-layer track is
  // selected; Layer gets the layer. Null otherwise.
  TVideoLayerTrack* SelectedVideoLayerWithSound(TPlxLayerPicture** Layer) const;
  // The bar's position as the selected video layer's level (track, box and player).
  void ApplyVideoLayerAudioVolume();
  void EditClipartAudioVolumePrcChange();
  // The group filled from the selected video layer's track.
  void SettingsClipartAudioToPanel();
  // The group filled from a video layer's track.
  void ClipartAudioTrackToPanel(TVideoLayerTrack* T);
  void ShowClipartMute(bool Muted);
  void ShowMediaInformation(const QString& File, bool Picture);
  int32_t ShowFormTextToSpeech();

  // ==== Music and voice lanes (program/audio/MainMusic.cpp) ====
  // The lanes' logic (made at creation) and their main envelopes' length after an edit.
  std::unique_ptr<TActionsMusic> FActionsMusic;
  void UpdateVolumeMapMaxDuration() override;
  // The music and voice lane pop-up: its items follow the lane it opened over.
  QMenu* PopupMenuTimeLineMusic = nullptr;
  void CreateMusicPopup();
  void PopupMenuTimeLineMusicPopup();
  // The lanes' header buttons and the transport's mute button with their handlers (made with the
  // editing commands).
  void CreateMusicControls();
  // What the lanes' logic reads of the window.
  TActionsMusicOwnerKind OwnerKind() override { return amoMainWindow; }
  TTimeLineEx* OwnerTimeLine() override { return TimeLineEx; }
  TPlayers* OwnerPlayers() override { return FFPlayers; }
  TProjectSplicer* OwnerProject() override { return Editor; }
  THistorySPManager* OwnerHistory() override { return HistoryManager.get(); }
  TTimePosbar* OwnerPositionBar() override { return ProgressBar; }
  TImageButton* OwnerLinkButton(bool Music) override { return Music ? ButtonMusicLink : ButtonRecordsLink; }
  void OwnerStopPreviews() override;
  std::unique_ptr<IVoiceRecordDialog> CreateVoiceRecordDialog() override;
  QObject* OwnerContext() override { return this; }
  TBassPlayer* OwnerBassPlayer() override { return BassPlayer.get(); }
  void OwnerAddMediaFile(const QString& FileName) override { AddMediaFile(FileName); }
  void OwnerUndoRedoTestEnable() override { UndoRedoTestEnable(); }
  QWidget* OwnerDialogOwner() override { return this; }
  // The voice recorder the program opens; none yet (tests put theirs).
  std::function<std::unique_ptr<IVoiceRecordDialog>()> VoiceRecordDialogFactory;
  // The project host's mute switches: the lanes' logic keeps them.
  bool MusicMute() override;
  bool RecordsMute() override;
  void SetMusicMute(bool Value) override;
  void SetRecordsMute(bool Value) override;
  // The lanes' on buttons from the mute switches.
  void ButtonsSoundInvalidate() override;
  void VolumeMapControlsInvalidate() override;

  // The preview's mute button (Tag 1 muted) and the lanes' switches; each switch is one undo step.
  void ButtonMuteClick();
  void ButtonMuteRefresh();
  void ButtonMusicOnClick();
  void ButtonMusicLinkClick();
  void ButtonRecordsOnClick();
  void ButtonRecordsLinkClick();
  // Volume points of the track under the lane menu, and of the clip or video layer under the clip
  // menus; each sends "EdWave" once a run and is one undo step, none when it changes nothing.
  void ItemAddSoundMarkerClick();
  void ItemDelSoundMarkerClick();
  void ItemResetSoundMarkerClick();
  void MI_AddSoundMarkerClick();
  void ItemSlideTrackDelSoundMarkerClick();
  void ItemSlideTrackResetSoundMarkerClick();
  // The current clip's sound on or off; its volume in the clip-properties panel; the clip-sound
  // pop-up's forms of both (the selected video layer's when no clip is selected).
  void PopupMenuTimeLineSoundClick();
  void PopupMenuTimeLineVolumeClick();
  void ItemSlideTrackSoundClick();
  void ItemSlideTrackVolumeClick();
  // The lane pop-up's commands; the lane is the music lane when the item's Tag is 1.
  void ItemDeleteAudioClick();
  void ItemClearAudioClick();
  void ItemCopyAudioClick();
  void ItemCopyClpbrdAudioClick();
  void ItemCutAudioClick();
  void ItemPasteAudioClick();
  // The lane pop-up's "Коллекция музыки": the music library of the Files page's panel.
  void ItemMusicCollectionClick();
  void ItemInfoAudioFileClick();
  // Paste of the layer pop-ups at the pop-up's place.
  void ItemPasteLayerClick();
  // The time under the point where the lane menu was asked for (the lane header counts as its edge).
  int64_t PopupMenuTime() const;
  // The lanes' volume and fade dialog (the lane menu's "Громкость и эффекты", the Video menu's
  // volume item).
  void MI_TimeLineMusicFadersClick();
  // A sound preview reached its end (raised on the sound engine's thread, run on the main thread).
  void BassPlayerEndPlaying();
  // A double click on the sound preview's play button leaves the sound paused.
  void ButtonSoundPlayDblClick();
  // The lanes' header buttons beside their lanes, shown in the timeline view only.
  void PlaceLaneSoundButtons();
  // How often the sound output was set up again after a device change (tests read it).
  int32_t FAudioReinitCount = 0;
  // Test seam: runs before the lanes are prepared again after a device change; may throw.
  std::function<void()> OnAudioReinitPrepare;

  // ==== Adding music and voice tracks (program/audio/MainAddMusic.cpp) ====
  // Music (IsMusic) or voice tracks of Files at TimeStart (ms; < 0 appends) or where they were
  // dropped (DropTrackInfo); Titles may be null. The caller takes the undo step.
  void AddMusic(const QStringList& Files, const QStringList* Titles, bool IsMusic, int64_t TimeStart);
  // The file dialog's audio files appended to the lane: one undo step, none when nothing was added.
  void AddMusicFiles(bool IsMusic);
  // The music collection of the add-media panels (program/audio/MainMusicCollection.cpp): the previews
  // stop, the music library opens over Owner, and the chosen tracks are appended to the music lane
  // with their titles as one undo step ("AddMusic" "Collection"). A library that cannot be opened is
  // reported and adds nothing.
  void ButtonMusicCollectionClick(QWidget* Owner);
  // The music library's folders, ending with "/": the program's (empty: "Audio/MusicLibrary/" beside
  // the program) and the user's copy (empty: "Audio/MusicLibrary/" in the user's data folder).
  QString MusicLibraryProgramFolder() const;
  QString MusicLibraryUserFolder() const;
  QString FMusicLibraryProgramFolder, FMusicLibraryUserFolder;
  // The music list of a project from before version 1 turned into music tracks.
  void MoveMusicToTimeLine();
  // The lane pop-up's add items and the lanes' add command.
  void ItemAddAudioFileClick();
  void ItemAddMusicClick();
  void TimeLineAddTrackClick(TObject* Sender, TTrackList* Tracks);
  // One queued audio record (kinds 5 and 6): a track placed where it was dropped or appended; a
  // voice record also goes to the playhead, is selected and clears Update. False when the file
  // does not open (its message shown).
  bool AddQueuedAudio(const TNewFileRec& Rec, bool& Update);
  // Opens File in the audio player; its length (ms), or -1 after the message naming the file.
  int64_t OpenAudioForTrack(const QString& File, bool NameInMessage);
  // The filter entry of a file dialog: Caption and its masks in upper and lower case.
  static QString FileDialogFilter(const QString& Caption, const QString& Masks);
  // The masks the open dialogs offer for videos and pictures, as the program has always offered them.
  static QString VideoFileMasks();
  static QString PictureFileMasks();

  // ==== Tool pages, status bar and player controls (program/window/MainPages.cpp) ====
  // What the effects page records of the last effect applied; sent once as "AddEffect" when the
  // page is left.
  bool fEffectFlag = false;
  int32_t fCtgEffect = -1;
  QString fPresetNameEffect;
  // The ratio buttons of the other preview players; null until their panels exist.
  QPushButton* ButtonPrjRatioTransition = nullptr;
  QPushButton* ButtonPrjRatioSound = nullptr;
  QPushButton* ButtonPrjRatioTitle = nullptr;
  // Shows the page button of ActiveButtonIndex as active (0 .. 4; other indexes change nothing)
  // and sends the effect usage record when the effects page is not the one shown.
  void PanelToolsRefrButtons(int32_t ActiveButtonIndex);
  // Enables the player controls when Value is set and the project has clips.
  void EnablePlayerConrtols(bool Value);
  // Hides the speed and dynamic-effect hints on the files and titles pages.
  void HintPanelsUpdate();
  // The layers page; on a project without clips a notice, and the page shown stays.
  void ButtonLayersClick();
  // The caption of the ratio buttons: "Авто", one of the seven known ratios, else "X:Y".
  static QString RatioCaption(bool AutoRatio, TPoint Ratio);
  // The status bar's duration text for a project of DurationMs milliseconds.
  static QString ProjectDurationText(int64_t DurationMs);
  // Moves the notch beside page button Index.
  void MoveNotch(int32_t Index);
  // A page button's click (the buttons' order is the pages').
  void PageButtonClick(int32_t Index);
  // The one-time tutorial hints the pages arm, 100 ms each and off until armed (made with the first
  // page change); a hint is armed only while its timer's Tag is 0.
  TTimer* TimerTransitionHint = nullptr;
  TTimer* TimerEffectsHint = nullptr;
  TTimer* TimerTitlesHint = nullptr;
  TTimer* TimerTextTitlesHint = nullptr;
  void CreatePageHintTimers();
  static void ArmPageHint(TTimer* Hint);

  // ==== Horizontal main menu (program/window/MainMenu.cpp) ====
  // One top-level menu of the bar: its title action on the bar and its popup.
  struct THorizMenuItem {
    QAction* mLabel = nullptr;
    QMenu* PopupMenu = nullptr;
  };
  std::vector<THorizMenuItem> HorizMenuItems;
  // The bar inside PanelMainMenu (never the platform's native menu bar).
  QMenuBar* MainMenu = nullptr;
  // Makes the menu content once: one popup per top menu, items with their object names,
  // captions, tags (QAction::data), checks, hidden flags and keys (made with the window, before
  // the creation steps read the items).
  void CreateMainMenuContent();
  // Puts the content's popups on the bar (made once); each popup refreshes its items when it opens.
  void CreateHorizMenuItems();
  // Whether the start window is shown; whether Paste is offered now (reads the clipboard).
  bool StartWindowVisible() const;
  bool PasteEnabled();
  // The menu item with the given object name; null when there is none (or the bar is not built).
  QAction* MenuItem(const QString& Name) const;
  // The enabled-state refreshes of the top menus, run before a popup shows or a key fires.
  void MainMenuFileDrawItem();
  void MainMenuEditDrawItem();
  void MainMenuProjectDrawItem();
  void MainMenuVideoDrawItem();
  // The Edit title's own click: its items' states are refreshed (the menu opens by itself).
  void MainMenuEditClick(QAction* Sender);
  // Runs the refresh of the top menu that holds Item, then fires Item when it is enabled and
  // visible; whether it fired.
  bool MenuShortcutActivated(QAction* Item);
  // Runs the refresh of each top menu that holds Item (the refresh a key runs before it fires).
  void RefreshMenusHolding(QAction* Item);
  // Runs the refreshes of the top menus whose items own Key; with AnyKeyed, of every top menu
  // whose items own a key. Whether an item owns Key.
  bool RefreshMenusForKey(const QKeySequence& Key, bool AnyKeyed);
  // Help items by Tag: 1 the site, 2 the tutorial, 3 support; nothing without a site address.
  void MenuItemHelpClick(QAction* Sender);
  void MenuItemHelpUpdateClick(QAction* Sender);
  void MenuItemProjectAddVideoClick(QAction* Sender);
  void MenuItemProjectAddTitleClick(QAction* Sender);
  void MenuItemProjectAddFootageClick(QAction* Sender);

  // ==== Preview loop, time offsets and preview commands (program/preview/MainPreview.cpp, program/preview/MainTransport.cpp) ====
  // Makes the preview timers (view 100 ms, position 20 ms, play 50 ms, start-play 50 ms; all off)
  // where they are missing, and puts the window's handlers on the player set's events.
  void CreatePreviewLoop();
  void ConnectPlayersEvents();
  TTimer* TimerPosition = nullptr;
  TTimer* TimerPlay = nullptr;
  TTimer* TimerStartPlay = nullptr;
  // Set while the user trims a clip edge in the timeline view: no transition picture meanwhile.
  bool FBgnChangeFrame = false;
  bool FTimeLineMouseDown = false;
  // The window itself moves the position bar (its change handlers then do nothing).
  bool FTrackChanging = false;
  bool FEfectPreview = false;
  uint32_t FPlayTime = 0;
  uint32_t FStartPlayTime = 0;
  float FPlayFPS = 0;
  int32_t FStartPlayFrameIndex = -1;
  // Milliseconds of one monotonic clock (the tick counts of the preview).
  static uint32_t PreviewTickCount();

  // The view tick: shows the frame due from the main slot (blended with the next slot's inside the
  // closing transition) as the background of the canvas's first page.
  void TimerViewTimer() override;
  // The still composer has made the standing frame the view asked for: the view ticks again.
  void StillComposed();
  void TimerViewEnabled();
  // While playing, the main player has just shown a new frame: the view tick runs now instead of at
  // its timer's next firing, so the picture follows the player's clock frame by frame.
  void ViewTickOnShownFrame();
  // Set while a view tick runs: a tick asked for meanwhile (from events handled inside it) is left
  // to the outer one.
  bool FInViewTick = false;
  // Set while a view tick must compose the standing frame itself instead of handing it to the slot's
  // still composer: a chain lent to the slot for that one tick (the live preview of a preset) is
  // given back when the tick returns, before the composer would have read it.
  bool FViewComposesHere = false;
  // Moves the time label, the position bar and the timeline cursor with the playing position.
  void TimerPositionTimer();
  void TimerPlayTimer();
  void TimerStartPlayTimer();
  void OnBeforePlay();
  // The playing item changed; from another thread the call is posted to the user-interface thread.
  void OnChangeFilePlayIndex(int32_t AFilePlayIndex);
  // Test seam: called with each item index the change handler runs for on the user-interface thread.
  std::function<void(int32_t)> OnFilePlayIndexChanged;

  // Recomputes both start offsets of every storyboard item.
  void InitTimesOffset() override;
  int32_t GetFrameIndexToCurrentPos();
  int32_t GetFrameIndexToPos(int64_t Time);
  // A refusal of the add command naming the file it refused: Message, then the file's name.
  static QString RefusedFileText(const QString& Message, const QString& FileName);
  // The main player's time on the time label, the position bar (when nothing else moves it, or
  // after a Stepped frame) and the timeline's cursor.
  void ShowPreviewPosition(bool Stepped);
  // Clip Index plays at Time (ms of the project), its transitions' overlaps included.
  bool ClipCoversPos(int32_t Index, int64_t Time);
  int32_t GetFirstVideoIndex();
  void AddItemSynchrToArray(int32_t Index);
  // The volume an item's player gets (0..128): the item's volume, its clip envelope at PTS (source
  // microseconds) when the gain is at most 1, times Part.
  int32_t PreviewItemVolume(int32_t ItemIndex, int64_t PTS, double Part);
  // The number of the picture transition an item's transition index draws (51 outside the table).
  static int32_t PreviewTransitionEffect(int32_t TransitionIndex);
  // The frame duration of an item for the steps, microseconds (40 000 when it has none).
  static int64_t PreviewFrameDurationUs(const TVideoItem& Item, bool RoundToMs);
  // The black bars of a W x H picture in the preview frame: side bars bx wide or top and bottom bars
  // by high (the other 0).
  static void PreviewBlackBars(double W, double H, int32_t FrameW, int32_t FrameH, int32_t& bx, int32_t& by);

  // Transport (program/preview/MainTransport.cpp).
  // The player's keys on the window: K pauses while playing, L plays while paused (a text field with
  // the focus keeps its letters).
  void CreatePlayerKeys();
  void PlayerKeyPause();
  void PlayerKeyPlay();
  void ButtonPlayClick(QObject* Sender = nullptr);
  void ButtonStopClick();
  void StopPlayers();
  void PlayersPause();
  void ButtonNextStepClick(QObject* Sender = nullptr);
  void ButtonBackStepClick(QObject* Sender = nullptr);
  void SetVideoPosition(bool AWait, bool APrepareNextPlayer);
  void SetVideoPositionThread(bool AWait, bool APrepareNextPlayer);
  void FFPlayersSeek(int64_t APTS, bool AWaitForSeekEnd, bool APrepareNextPlayer);
  void FFPlayersSeekThread(int64_t APTS, bool AWaitForSeekEnd, bool APrepareNextPlayer);
  void OutVideoPosition(int64_t Position);
  void ProgressBarChangePosBegin(int64_t NewPosition);
  void ProgressBarChangePosMoving(int64_t NewPosition);
  void ProgressBarChangePosEnd(int64_t NewPosition);
  void OnAfterSeek();
  void PlayerPositionEvent(TObject* Sender, int64_t APTS);
  // From another thread the call is posted to the user-interface thread.
  void PlayerStateEvent(TObject* Sender, int32_t AState);
  void PlayerFileOpenEvent(TObject* Sender);
  // Runs on a player thread: reads only the set that raised it (which outlives its own hook) and
  // sets the atomic refresh request.
  void PlayerVideoHookEvent(const TPlayers& Raiser);
  void ReloadMainPlayer();
  bool GetPlayingCallback();
  // Test seam: called with each state the state handler runs for on the user-interface thread.
  std::function<void(int32_t)> OnPlayerStateHandled;
  // How long the forward step waits for its player's pause, ms.
  int32_t NextStepWaitMs = 2000;

  // The project host's preview members.
  void PlayersDisableSeekTimer() override;
  void PlayersAbortSeek() override;
  void PlayersSeek(int64_t PositionUs, bool WaitForSeekEnd, bool PrepareNextPlayer) override;
  void PlayersStop() override;
  bool PlayersPlaying() override;
  int32_t FilePlayIndex() override;
  void SetFilePlayIndex(int32_t Value) override;
  TPlayerSlotSource MainSlotSource() override;
  TPlayerSlotSource ClipSlotSource(const TVideoItem* Clip) override;
  void MainSlotInvalidate() override;
  void ClipSlotLoadEffects(const TVideoItem* Clip, const QString& EffectsData) override;
  void ClipSlotLoadTitlePicture(const TVideoItem* Clip, const QString& LayersData, const QString& Folder,
                                TPoint Ratio) override;
  void ClipSlotSetColours(const TVideoItem* Clip, int32_t B, int32_t C, int32_t S, int32_t H) override;
  void ClipSlotSetAutoLevels(const TVideoItem* Clip, bool Value) override;
  void ClipSlotFilterCommand(const TVideoItem* Clip, const QString& Target, const QString& Command,
                             const QString& Argument) override;
  void ClipSlotSetImageDuration(const TVideoItem* Clip, int64_t DurationUs) override;
  void ClipSlotResetProcessedFrames(const TVideoItem* Clip) override;
  void ClipSlotClearFrames(const TVideoItem* Clip) override;
  void ClipSlotRefrCurrentFrame(const TVideoItem* Clip) override;
  void ClipSlotRelease(const TVideoItem* Clip) override;
  void SetTimerViewEnabled(bool Value) override;
  int64_t TimeLinePosition() override;
  void CopyTimeLineScrollPictures(TImageScrollBar& Target) override;
  void SetUpdatePosition() override;
  void SetProgressBarPosition(int64_t Value) override;
  // The work of a view tick inside the view lock (steps after the skip tests). Aside: set when it
  // handed the standing frame to the still composer.
  void ViewTickWork(TPlxPage& Page, bool& Aside);
  // Marks the bars a W x H picture leaves in the preview frame on Dst.
  void MarkBlackArea(TBitmap32& Dst, double W, double H);

  // ==== Overlay canvas: the canvas, the layer template and its locks (program/overlays/MainOverlay.cpp) ====
  // The canvas panel over the player, the canvas (stretch, black) and the logo shown instead of
  // the canvas while the project has no clips; owned by the window.
  TPanel* PanelPLX = nullptr;
  TPlxProjectView* PlxProjectView = nullptr;
  QLabel* ImageLogo = nullptr;
  // Serialises the template's savers and loaders and the parameters reader.
  std::recursive_mutex LockTemplate;
  // Guards the layers' pictures and the canvas painting (taken after LockTemplate).
  std::recursive_mutex CS_UpdateLayer;
  // One-shot: applies the text page and saves the template (400 ms).
  TTimer* TimerPLXUpdate = nullptr;

  // Saves the canvas document and the layer parameters into the project; "" or
  // "MSG_ERR_TEMPLATE_WRITE_3" (never raises).
  QString SaveTemplate() override;
  void SaveTemplateToString();
  void LoadTemplate(const QString& CorrectPath, bool Forced) override;
  // The canvas document packed with the pictures that live in the layer engine's temporary
  // folders (a later session has none of them); False when it has no layer or fails.
  bool SaveOverlayDocument(const QString& FileName) override;
  // A packed canvas document unpacked into Folder and loaded into the canvas; the lanes' entries
  // are bound again by ID (nil for a layer it lacks).
  bool LoadOverlayDocument(const QString& FileName, const QString& Folder) override;
  // Rebuilds the canvas from the project's template and binds the lanes' entries by ID. Raises
  // "Layers load error" or "Layer not found"; every entry of both lanes is bound (nil when its
  // layer is missing) on every way out.
  // KeepDocument: the view holds the template's document already (only its fit to the current clip
  // and the layers at the cursor are made again).
  void LoadPlxTemplateFromString(bool Forced, const QString& CorrectPath, bool KeepDocument = false);
  // The template text the view's document was last saved to ("" when none, and from the start of an
  // open): while the project still holds that text, the end of the open keeps the view's document.
  QString FOverlayTextOfOpen;
  // Replaces the canvas document by a packed template file; a message key or "".
  QString LoadTemplateFromFile(const QString& FileName);
  // The same for a document the caller owns, without the lock.
  QString PlxLoadTemplateFromFile(TPlxView* PLX, const QString& FileName);
  // The same, the template unpacked into Folder (ending with "/").
  QString PlxLoadTemplateFromFile(TPlxView* PLX, const QString& FileName, const QString& Folder);
  // A new folder of its own for one title template's files, below the layer engine's temporary
  // folder; kept for the run (the pictures of the layers made from it live there).
  static QString NewTitleUnpackFolder();
  // Draws the current clip's own layer document into Bitmap.
  void GetPLXImage(TBitmap32* Bitmap);
  void TimerPLXUpdateTimer();
  // Binds every entry of both lanes to the canvas layer with its ID (nil when none); the first
  // missing ID, -1 when every entry found its layer.
  int64_t RebindLayerEntries();

  // ==== Layer-parameters document (program/overlays/MainOverlayParams.cpp) ====
  QString GetPLXParamsLayers() override;
  // The same document written whole, as one tree, without the layers' kept texts (the reference
  // GetPLXParamsLayers is held to).
  QString WritePLXParamsLayersWhole();
  void LoadPlxParamsLayersFromString(const QString& PLXParamsLayers) override;

  // ==== Layer visibility at play time (program/overlays/MainOverlayVisibility.cpp) ====
  std::atomic<int64_t> FPlxUpdateVisibleLayerTime{0};
  std::atomic<int64_t> FPlxUpdateVisibleLayerTimeOld{-1};
  std::atomic<int64_t> FPlxPrevTime{-1};
  std::atomic<int64_t> FPlxNextTime{-1};
  std::atomic<bool> FPlxUpdateVisibleLayerLock{false};
  bool fPlxUpdating = false;
  bool FTmrPLXUpdate = false;
  bool FTmrLoadVideo = false;
  bool FTmrResize = false;
  // 10 ms one-shot pass after an animation time was edited.
  TTimer* TimerPlxUpdateVisibleLayer = nullptr;

  // Brings every canvas layer to ACurrentTime (ms) and narrows the interval in which nothing
  // changes. From another thread it posts itself to the user-interface thread (the latest time
  // wins) and leaves the interval as it was.
  void PlxUpdateVisibleLayer(int64_t ACurrentTime, int64_t& APlxPrevTime, int64_t& APlxNextTime,
                             bool AUpdateCurrentLevels);
  // The interval reset to (-1, -1), then the pass for Time into FPlxPrevTime and FPlxNextTime.
  void PlxUpdateVisibleLayer(int64_t Time, bool UpdateLevels) override;
  void PreparePLXUpdate();
  void PLXUpdated();
  void TimersDisabled();
  void TimersEnabled();
  void TimerPlxUpdateVisibleLayerTimer();
  // The position of the position bar (ms); 0 without one.
  int64_t ProgressBarPosition() override;

  // ==== Canvas placement over the player (program/overlays/MainOverlayPlacement.cpp) ====
  TTimer* TimerPlxProjectViewRealign = nullptr;
  TTimer* TimerFormEditPresetResize = nullptr;
  int32_t FrameWidth() const { return _FFrameWidth; }
  int32_t FrameHeight() const { return _FFrameHeight; }
  // Store the preview frame size; a change goes on to the player set.
  void SetFrameWidth(int32_t Value);
  void SetFrameHeight(int32_t Value);
  TPoint GetEditorRatio();
  double GetAspect() override;
  int32_t VideoWidth() override { return FVideoWidth; }
  int32_t VideoHeigth() override { return FVideoHeigth; }
  void SetVideoWidth(int32_t Value) override { FVideoWidth = Value; }
  void SetVideoHeigth(int32_t Value) override { FVideoHeigth = Value; }
  // Computes and stores the frame size of Clip.
  void CalcClipFrameSize(TVideoItem* Clip);
  // The canvas view scale fitted to its page.
  void FitViewScale();
  void CalcPLXViewScale();
  void PlxProjectViewRealign();
  void TimerPlxProjectViewRealignTimer();
  void TimerFormEditPresetResizeTimer();
  void PanelPLXResize() override;

  // ==== Layer property controls refresh (program/overlays/MainLayerControls.cpp) ====
  bool FUpdatingLayerComponents = false;
  TTimer* TimerGifAnim = nullptr;
  TTimer* TimerGifClipartAnim = nullptr;
  void UpdateLayerComponents();
  void UpdateProgressBar() override;
  void TimerGifAnimTimer();
  void TimerGifClipartAnimTimer();

  // ==== Layer track previews and video-layer frames (program/overlays/MainLayerPreviews.cpp) ====
  void UpdateVideoLayers(TlayersList& LayerLayers, int64_t ACurrentTime, bool AUpdareMimiPreview);
  // Both lanes at time 0 without previews.
  void UpdateVideoLayers() override;
  void UppadePreviewLayer(TPlxLayerPicture* PlxLayer, TLayerTrack* LayerTrack);
  // The video-layer track's small preview from the frame at the layer's cut begin, decoded anew unless
  // FrameAtCutBegin says the layer holds that frame already (with the track's crop and effects).
  void UppadePreviewVideoLayer(TPlxLayer* PlxLayer, TLayerTrack* LayerTrack, bool FrameAtCutBegin = false);
  // An open's video-layer frames, read on workers behind it: each applied on this thread as it
  // arrives, as UpdateVideoLayers applies it, with the track's preview made from it; a result whose
  // layer is gone or was edited meanwhile is dropped. False: the open reads them before it returns.
  bool VideoLayerFramesLater = true;
  void UpdateVideoLayersLater() override;
  // Waits for every frame still being read and applies it (the layers' pictures, sound and facts
  // are then as a synchronous read leaves them).
  void WaitVideoLayerFrames() override;
  // The same for the reads of the layer LayerID only (a layer page, a layer command: nothing else waits).
  void WaitVideoLayerFrame(int64_t LayerID);
  void WaitVideoLayerFramesOf(int64_t LayerID);  // -1: every layer
  // Reads still owed (applied or not); with a LayerID, that layer's read not applied yet.
  bool VideoLayerFramesPending(int64_t LayerID = -1) const;
  // No video layer of the lanes holds a picture.
  bool VideoLayerPicturesEmpty();
  // The reads stopped and their workers joined; what they still deliver is dropped.
  void CancelVideoLayerFrames();
  std::shared_ptr<struct TLayerFrameReads> FLayerFrameReads;
  // A picture track's preview from its first layer, as InitTimeLineLayersPreview makes it.
  void InitLayerTrackPreview(TLayerTrack* Track, bool VideoLayerUpdate);
  // The reads that arrived, applied on this thread a batch at a time (a posted call from the workers).
  void ApplyArrivedLayerFrames(const std::weak_ptr<TLayerFrameReads>& Weak);
  // Applies read Index when it is in and not applied yet; Owners, when given, holds the pages' updates.
  void ApplyLayerFrameRead(TLayerFrameReads& Reads, size_t Index, struct TLayerOwnersHeld* Owners = nullptr);
  // Reads the frames of Layers (a lane's video layers, in its order) on a pool with this thread as
  // one worker, and applies each to its layer (with the track's preview when AUpdareMimiPreview).
  void ReadLayerFramesNow(std::vector<std::unique_ptr<struct TLayerFrame>>& Layers, bool AUpdareMimiPreview);

  // ==== Layer editing on the canvas (program/overlays/MainOverlayEdit.cpp) ====
  // The canvas's events bound to the handlers below (once, when the canvas is made).
  void BindOverlayCanvasEvents();
  void PlxProjectViewChangeActiveLayer(TObject* Sender);
  // Layer's track alone selected on the timeline (no clip, no other track, no music), the lanes'
  // selection events held back: the canvas keeps the layer it has. A pick on the canvas calls it,
  // and so do the pictures page's additions, which leave their last layer active.
  void SelectTrackOfLayer(TPlxLayer* Layer);
  void PlxProjectViewClick(TObject* Sender);
  void PlxProjectViewDblClick(TObject* Sender);
  // Runs after the press reached the document. Starts a drag of the active layer; the first move
  // takes one overlay undo step and holds the history until the release.
  void PlxProjectViewMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  // The other layers of a multi-layer title drawn above the dragged one follow it.
  void PlxProjectViewMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
  // Keeps the dropped layer within reach, ends the drag's step, resumes a play the press paused.
  void PlxProjectViewMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void PlxProjectViewMouseEnter(TObject* Sender);
  void PlxProjectViewMouseLeave(TObject* Sender);
  // The clip-properties panel's eyedropper is down: the preview takes colours.
  bool ClipPropertiesPipetteDown() const;
  // The text page's font-size box shown for the active text layer's size (with the text page).
  void UpdateTextSizeBox();
  // A left press on a layer happened and no undo step has been taken for it yet.
  bool PlxLayerStartMove = false;
  TPoint PlxProjectViewDownPos;
  bool fPlxProjectViewMouseDown = false;
  // The active layer's position and angle at the press, or after the last group step.
  TFloatRect fSelPlxLayerOldPosition;
  float fSelPlxLayerOldAngle = 0;
  // The active layer's location size at the press.
  TFloatPoint FActiveLayerSize;
  // The layers of a multi-layer title carried along by the drag in progress: they map the picture
  // they have while it lasts and draw themselves anew once, at the release.
  std::vector<TPlxLayer*> FDragFollowers;
  void EndDragFollowers();
  // The layer whose property page a click or double click opened last.
  TPlxLayer* FOldActiveLayer = nullptr;
  TPlxLayer* FOldPlxLayerText = nullptr;
  // The canvas point of the right click that opened the canvas menu.
  TPoint PLXCursorPos;

  // ==== The layer lanes' switches (program/overlays/MainLaneSwitches.cpp) ====
  // Made once in the lanes' header beside the timeline, down (shown, linked).
  void CreateLaneSwitches();
  // A small switch of the lanes' header on the timeline (placed by TimeLineVertScrollBarOnChange).
  TImageButton* MakeLaneHeaderButton(const char* Name, const QString& Icon, const QString& DownIcon);
  // The play switches set to Value with their hints (undo, project opening).
  void ButtonLayersInvalidate(bool Value);
  void ButtonVideoLayersInvalidate(bool Value);
  // The four link switches from the timeline's link flags, then both play switches' hints.
  void ButtonsLinkInvalidate() override;
  // Every picture track's small preview from its first layer (the video-layer lane's too when
  // VideoLayerUpdate), after a load or an undo rebuilt the lanes.
  void InitTimeLineLayersPreview(bool VideoLayerUpdate) override;
  void ButtonLayersOnClick();
  void ButtonVideoLayersOnClick();
  void ButtonLayersLinkClick();
  void ButtonVideoLayersLinkClick();
  // One overlay undo step around Apply, given the switch's new state.
  void LayerSwitchClick(TImageButton* Button, const std::function<void(bool)>& Apply);
  // "OptDisable" was sent this run.
  bool fOptDisableEndFlag = false;

  // ==== The canvas layer menu (program/overlays/MainOverlayMenu.cpp) ====
  QMenu* PopupMenuPLX = nullptr;
  void CreateCanvasPopup();
  // Items shown and enabled for the active layer, its place in the drawing order and the clipboard.
  void PopupMenuPLXPopup();
  void PopupMenuPLXLayerEditClick();
  // The active layer moved in the drawing order only (the tracks stay): one overlay undo step.
  void PopupMenuPLXLevelUpClick();
  void PopupMenuPLXLevelDownClick();
  void PopupMenuPLXLevelForegroundClick();
  void PopupMenuPLXLevelBackgroundClick();
  void PopupMenuPLXLevel(int32_t Kind);
  void PopupMenuPLXItemCutLayerClick();
  void PopupMenuPLXItemCopyLayerClick();
  // The copied layers at the timeline cursor, placed at the right-click point.
  void PopupMenuPLXItemPasteLayerClick();

  // ==== The project host's overlay members (program/overlays/MainOverlay.cpp) ====
  int32_t PlxActiveLayerID() override;
  bool SelectPlxLayerByID(int32_t ID) override;

  // ==== Creation and destruction (program/window/Main.cpp) ====
  // A timer of the window (off, Interval ms) whose ticks run Handler.
  TTimer* MakeWindowTimer(const char* Name, int32_t Interval, void (TMainForm::*Handler)());
  // Test-only: called with the number of each creation step before it runs; a probe that throws
  // makes that step fail.
  static std::function<void(int32_t Step)> CreateStepProbe;
  // The creation steps, in order (run by the constructor after the window tree is built). An
  // exception of a step leaves the constructor: the start routine destroys the half-built window
  // and builds a fresh one once.
  void FormCreate();
  // Stops the players, the thumbnail renderer and every thread of the window, then frees the owned
  // objects in reverse order of creation. Safe to call twice.
  void FormDestroy();
  // The objects the window owns; Editor, TimeLine, FFPlayers and fPlayerVideoLayers above point at
  // them.
  std::unique_ptr<TProjectSplicer> FEditorOwned;
  std::unique_ptr<TPlayers> FPlayersOwned;
  std::unique_ptr<TTimeLineVideoLayers> fTimeLineVideoLayers;
  std::unique_ptr<TPlayerVideoLayers> FPlayerVideoLayersOwned;
  std::unique_ptr<TBassPlayer> BassPlayer;
  std::unique_ptr<TActionsNewTransitions> ActionsNewTransitions;
  std::unique_ptr<TActionsNewCtgTransitions> ActionsNewCtgTransitions;
  std::unique_ptr<TTransitionCatalogue> TransitionCatalogue;
  // The one-entry cache of the clip and video-layer previews.
  std::unique_ptr<TPreviewCurFrameRec> PreviewCurFrameRec;
  std::unique_ptr<TVideoEffectsManager> ManagerEffects;
  std::unique_ptr<THistorySPManager> HistoryManager;
  // Writes the undo records of the clips the history does not know yet, a slice at a time while the
  // window is idle (HistoryPrepareLater starts it).
  QTimer* FHistoryPrepare = nullptr;
  void HistoryPrepareLater();
  // The preview work bitmaps, 800 x 450.
  std::unique_ptr<TBitmap32> FSource, FDestination, FSource32, FDestination32;
  // Guards the effect-preset thumbnail updater.
  std::recursive_mutex CS_CurPrewUpdater;
  // Guards the layer-visibility worker's data.
  std::recursive_mutex PLXUpdateCS_;
  // The per-user data folder (no trailing delimiter) and the program's work folder (with one).
  QString AppDataPath, ProgramTemp;
  // The private template folder of this window (below the process's temporary folder).
  QString TemplatesTempFolder;
  std::atomic<bool> FUpdatePosition{false};
  std::atomic<bool> FSource32Update{false};
  // The composed frame the still preview last drew into the page, and the page's picture it left:
  // a tick that finds both unchanged has nothing to draw (the view tick's own).
  struct TPageShown {
    uint64_t Frame = 0, Page = 0;
  } FPageShown;
  // The main slot's composed frame the page's picture was last blended from in a transition, and the
  // picture it left: while both still hold, the page shows that frame's transition (the frame
  // snapshot takes it).
  TPageShown FPageBlended;
  bool FStart = true;
  bool FLockResizeTimeLine = true;
  bool FLoadItem = false;
  bool Opens = false;
  int32_t FConstraintsMinWidth = 900;
  int32_t FConstraintsMinHeight = 740;
  int32_t fSectionButtonsHeight = 75;
  int32_t FPanelPlayerMinWidth = 300;
  TPoint FLeftTopOld;
  int32_t FOldFormWidth = 0, FOldFormHeight = 0;
  // The timeline skin: the pictures the lanes draw, owned by the window.
  std::unique_ptr<TBitmap32List> TimeLineBitmapList;

  // ==== The project host's window members (program/window/Main.cpp) ====
  void PlayerVideoLayersSetLevelCount(int32_t Value) override;
  void PlayerVideoLayersDetach() override;
  void UpdateVideoLayersLevels() override;
  // The window title: the product name, with " - " and Caption when Caption is not empty.
  void SetCaption(const QString& Caption) override;
  QWidget* DialogOwner() override { return this; }
  QString TitleText() override { return QStringLiteral("Tessaro"); }
  bool Down(TProjectOnButton Button) override;
  void SetDown(TProjectOnButton Button, bool Value) override;
  void UpdateStatusBar() override;
  // The effects page's index among the main pages.
  static constexpr int32_t EffectsPageIndex = 4;
  int32_t ActivePageIndex() override;
  void SetActivePageIndex(int32_t Value) override;
  void PageControlChange() override;

  // ==== Timeline selection, pointer and split (program/timeline/MainTimeLinePointer.cpp, program/timeline/MainSplit.cpp) ====
  // Puts the selection, pointer and scroll handlers on the timeline control's events (run at
  // creation).
  void BindTimeLinePointerEvents();
  // The control's selection events.
  void TimeLineSelectFrame(TObject* Sender);
  void TimeLineUnSelectFrame(TObject* Sender);
  void TimeLineSelectLayer(TObject* Sender);
  void TimeLineUnSelectLayer(TObject* Sender);
  void TimeLineSelectTrack(TObject* Sender);
  void TimeLineUnSelectTrack(TObject* Sender);
  // The pointer over the control (X, Y in control pixels).
  void TimeLineMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void TimeLineMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
  void TimeLineMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void TimeLineMouseEnter(TObject* Sender);
  void TimeLineMouseLeave(TObject* Sender);
  void TimeLineEnter(TObject* Sender);
  // The overlay canvas's document; null without the canvas.
  TPlxView* PlxView() const;
  // The end of a press on the lanes, also when no release comes (grab lost, focus lost): the press
  // flag cleared and the layer-visibility pass resumed when the press paused it.
  void TimeLineEndPress();
  // Item hints: the clip, music or voice track under the pointer.
  void TimeLineSlideMouseEnter(TObject* Sender, int32_t FrameIndex);
  void TimeLineSlideMouseLeave(TObject* Sender, int32_t FrameIndex);
  void TimeLineTrackMouseEnter(TObject* Sender, class TTimeLineLayerTracks* LayerTracks, int32_t TrackIndex);
  void TimeLineTrackMouseLeave(TObject* Sender, class TTimeLineLayerTracks* LayerTracks, int32_t TrackIndex);
  void TimeLineVertScrollBarOnChange(TObject* Sender);
  void TimerTimelineShowHintTimer();
  void TimerTimelineHideHintTimer();
  void TimerTimeLineInvalidateTimer();
  void TimeLineInvalidate();
  // The balloon's text: an empty one hides it, any other shows it 100 ms after the last change.
  void TimeLineHintShow(const QString& Text);
  // The lane whose header icon lies under (X, Y), as its hint text; empty for none.
  QString TimeLineLaneIconHint(int32_t X, int32_t Y) const;
  // The two-line hint of an item: its name and its length (microseconds).
  static QString TimeLineItemHint(const QString& Name, int64_t DurationUs);
  // The delete button's hint for the current selection.
  QString TimeLineDeleteHint() const;
  // Layer-visibility pass paused by presses on the lanes (each pause is paired with one resume).
  int32_t LayerVisibilityPauses() const { return FLayerVisibilityPauses; }
  bool FSelectLayerFlag = false;
  // The delete button's hint text (the button itself comes with the tool buttons).
  QString SpeedButtonToolsDelHint;
  TTimer* TimerTimelineShowHint = nullptr;
  TTimer* TimerTimelineHideHint = nullptr;
  TTimer* TimerTimeLineInvalidate = nullptr;
  // Lane header buttons beside the lanes (null until the lanes' header is built).
  TImageButton* ButtonLayersLink = nullptr;
  TImageButton* ButtonVideoLayersLink = nullptr;
  TImageButton* ButtonMusicOn = nullptr;
  TImageButton* ButtonMusicLink = nullptr;
  TImageButton* ButtonRecordsOn = nullptr;
  TImageButton* ButtonRecordsLink = nullptr;
  // Whether a press paused the layer-visibility pass.
  bool FPressPausedVisibility = false;
  int32_t FLayerVisibilityPauses = 0;

  // Split at the cursor: whether the split command would split something now (refreshes the undo
  // and redo buttons first), and the command.
  bool ButtonDivideTestEnable();
  void SpeedButtonToolsDivideClick(QObject* Sender = nullptr);
  // The checks the test and the command share, each for a position in ms: the clip under Pos and
  // the position inside it (T); a music or voice track; a video-layer track.
  bool SplitClipAllowed(int64_t Pos, int32_t& Index, int64_t& T) const;
  bool SplitTrackAllowed(TTrackList& List, int32_t Index, int64_t Pos) const;
  bool SplitVideoLayerAllowed(int32_t Index, int64_t Pos) const;
  void SplitTrack(TTrackList& List, int32_t Index);
  void SplitClip(int32_t Index, int64_t Pos);
  void SplitVideoLayer(int32_t Index, int64_t Pos);
  // The usage events of the splits, each sent once per run.
  bool fSplitVideoEndFlag = false;
  bool fSplitAudioEndFlag = false;
  void SendSplitUsage(bool Audio);
  // A new track for Layer at the timeline cursor (a video-layer track for a picture showing a
  // video, an overlay track otherwise), Duration ms long (a video: its cut), selected; null for a
  // null layer. A further layer appended to Track. A new layer the user adds (EndWithProject) ends
  // no later than the project, a video's cut shortened to match.
  TLayerTrack* AddLayerTrackAtCursor(TPlxLayer* Layer, int64_t Duration, bool EndWithProject = false);
  // The end of a new layer's track from Begin, Length ms long, kept inside the project; a video
  // layer's cut end follows a shortened track.
  int64_t NewLayerEnd(TPlxLayer* Layer, int64_t Begin, int64_t Length);
  // A new track for Layer over CutBegin .. CutEnd (ms) with the first record's animations; null for
  // a null layer or when the lane refuses it.
  TLayerTrack* AddLayerTrackToInterval(TPlxLayer* Layer, int64_t CutBegin, int64_t CutEnd, uint32_t AnimationIn,
                                       uint32_t AnimationOut, int64_t AnimTimeIn, int64_t AnimTimeOut);
  // Projects of the older format kept their layers inside the clips: every text and picture layer of
  // every clip but titles goes onto the overlay lane over its clip's span. Whether a layer moved.
  bool MoveVideoItemLayersToLayersData();
  // Layer joins Track with an ID of its own (the lanes' shared counter), entry and exit times of
  // 1000 ms; a text layer's text, on one line, becomes a further line of the track's title.
  void AddLayerToLayerTrack(TPlxLayer* Layer, TLayerTrack* Track);
  // The text or picture page's animation controls shown for Track's first record: the time boxes
  // in seconds, the browsers at the items of its sets (a set without an item leaves a browser).
  void ShowLayerTrackAnimation(TPlxLayer* Layer, TLayerTrack* Track);

  // ==== Title templates as overlay layers (program/overlays/MainLayerTracks.cpp) ====
  // The visible text and picture layers of every template Browser's selected items name (bottom
  // text; the browser's "Tag" property chooses the template folder) are copied onto the canvas and
  // gathered into one track at the cursor, as long as the last template's description says (7000 ms
  // without one); one undo step, none when no template gave a layer.
  void AddLayersTitles(TImageEnMView* Browser);
  // The title texts dialog shown before a template's layers are added: filled from the document,
  // shown modally (1 is OK), then writes the changed texts back. The titles page's dialog registers
  // its factory; none until then.
  class IAfterTitlesDialog {
  public:
    virtual ~IAfterTitlesDialog() = default;
    virtual bool ReadFromLayersData(const QString& LayersData, const QString& MediaFolder, bool TVFlag) = 0;
    virtual int32_t Exec() = 0;
    virtual bool ApplyToLayersData(QString& LayersData) = 0;
  };
  static std::function<std::unique_ptr<IAfterTitlesDialog>(TMainForm&)> AfterTitlesDialogFactory;
  struct TTitleDocumentFree {
    void operator()(TPlxView* View) const;
  };
  using TTitleDocument = std::unique_ptr<TPlxView, TTitleDocumentFree>;
  // The number of built-in title categories; pack categories come after them, and after those the
  // user's own templates ("Мои шаблоны", row FUserTitleCtg; -1 while the user has none).
  int32_t FInternalTitleCtg = 0;
  int32_t FUserTitleCtg = -1;
  // The category of a title template by its browser name; -1 until the titles page knows them.
  int32_t GetTitlePresetCategory(const QString& Name) const;
  // A pack template's file by its browser name; "" until the titles page knows the packs.
  QString GetTitleTemplateFileName(const QString& Name) const;
  // The template file a title browser's item names (Kind: the browser's folder), "" for none.
  QString TitleTemplateFileOf(const QString& Name, int32_t Kind) const;
  // Shows the title texts dialog for Doc (its media in MediaFolder); Doc is replaced by the edited
  // document when the dialog was confirmed and the edit read back; whether it was.
  bool EditTitleTexts(TTitleDocument& Doc, const QString& MediaFolder, bool TVFlag);

  // ==== Program settings and options (program/window/MainSettings.cpp) ====
  // Reads the "Settings" key once while the window is made (after the hardware probe): the window's
  // place, the folders, the options, the panel sizes and the hardware-encoder choices. Each value is
  // read on its own: one that cannot be read keeps its default (logged) and the others still load.
  void LoadSettings();
  // Writes them back at close; in full screen the place before it, maximised.
  void SaveSettings();
  // Writes them at once, while the program runs (an applied option, a new window state), so that a
  // killed or crashed editor keeps them; a window never shown writes nothing, a failure is logged.
  void SaveSettingsNow();
  // The window state LoadSettings found (0 normal, 1 minimised, 2 maximised), applied when shown.
  // The first start's place and panel sizes come with the program's showing, so that a window made
  // by a test keeps its laid-out size.
  void ApplySettingsWindowState();
  void ApplySettingsPanelSizes();
  int32_t FSettingsWindowState = 2;
  int32_t FSettingsWorkWidth = 0, FSettingsTimeLineHeight = 0;
  bool FSettingsPanelsStored = false;
  // The notice strip's one-line height and whether it may show ("VideoEffectsStim").
  void ReadOneTimePanels();
  struct TWindowPlacement {
    QRect Rect;
    int32_t State = 2;
    bool Stored = false;  // the stored place was used
  };
  // The window's place from the stored values (Stored: all five exist and read): sizes held to the
  // screen, left kept when > 0 and the window fits, else 0 for a left below 1, else the screen width
  // less the width (the same for the top); an unusable place (no size, a state outside 0..2) or none
  // gives the minimum size centred in the work area by integer halves, maximised.
  TWindowPlacement FSettingsPlacement;
  static TWindowPlacement SettingsPlacement(bool Stored, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                                            int32_t State, QSize Screen, QRect WorkArea, QSize Minimum);
  bool FWelcome = false;
  bool ShowDlgAfterTitles = true;
  bool ShowDlgAfterAddTextLayer = true;
  bool RegPnlVideoEffectsStim = true;
  int32_t PanelVideoEffectsStimHeight = 0;
  // The usage event of a changed preview quality went out in this run.
  bool fPlayerOptionsChangeEndFlag = false;

  // ==== Player panel views and full screen (program/preview/MainPlayerViews.cpp) ====
  // Lays the still preview (picture, round play button, title transport bar) and the notice strip.
  void CreatePlayerViews();
  void PreviewTitleSlideShow();
  void PreviewTitleSlideImageResize();
  void ButtonPlayFullScreenClick();
  // The full-screen buttons' hint: what a click does now.
  QString FullScreenHint() const;
  // Pauses a playing preview, switches, resumes it; with the value it has, only the pause and resume.
  void SetFullScreen(bool AFullScreen);
  // The switch itself, without pause or resume: the panels round the player, the window's state and
  // the full-screen hints; FocusOnLeave takes the focus when full screen ends.
  void SwitchFullScreen(bool AFullScreen, QWidget* FocusOnLeave);
  void ButtonPlayFootageClick();
  void PreviewTitleSlideImageClick();
  // A button of a preview's transport row in the look, Icon latched to DownIcon when given.
  static TImageButton* TransportButton(QWidget* Row, const char* Name, const QString& Hint, const QString& Icon,
                                       const QString& DownIcon = QString());
  // ==== The sound preview (program/media/MainSoundPreview.cpp) ====
  void CreateSoundPreview();
  // The still and sound previews' controls handed to the media browser, their events bound to it.
  void BindMediaPanelPreview();
  // The sound preview in the player's place; the visible media page's progress refreshed and its
  // timer on.
  void PlayerSoundShow();
  QWidget* ImagePreviewSound = nullptr;
  TLabel* LabelSoundName = nullptr;
  QWidget* PanelPlayerSoundBottom = nullptr;
  TImageButton* ButtonBackSoundStep = nullptr;
  TImageButton* ButtonSoundPlay = nullptr;
  TImageButton* ButtonNextSoundStep = nullptr;
  TPosbar* ProgressBarSound = nullptr;
  TLabel* LabelSoundTime = nullptr;
  // The notice strip and the canvas panel for the player's width.
  void PanelPlayerResize();
  // How many of the player panels (main, transition, sound, still) are visible; a panel not made yet
  // counts as hidden.
  int32_t VisiblePlayerPanels() const;
  // The title-template preview stopped, its last picture in Picture; False when none played (the
  // title preview comes with its frame: until then none plays).
  bool StopTitleTemplatePreview(TBitmap32& Picture);
  // The still picture at 1080 lines from Picture (its proportions kept), shown.
  void ShowStillFromTitlePicture(const TBitmap32& Picture);
  bool FIsFullScreen = false;
  bool FFullScreenWorking = false;
  Qt::WindowStates OldWindowState;
  QRect FFullScreenOldGeometry;
  // The transition and sound previews are their pages' own; null until those exist.
  QWidget* PanelPlayerTransition = nullptr;
  QWidget* PanelPlayerSound = nullptr;
  QWidget* PanelTitleSlidePreview = nullptr;
  class TImage32* PreviewTitleSlideImage = nullptr;
  QPushButton* ButtonPlayFootage = nullptr;
  QWidget* PanelPlayerTitleBottom = nullptr;
  TPosbar* ProgressBarTitle = nullptr;
  TImageButton* ButtonTitlePlay = nullptr;
  TImageButton* ButtonBackTitleStep = nullptr;
  TImageButton* ButtonNextTitleStep = nullptr;
  TImageButton* ButtonMuteTitle = nullptr;
  TImageButton* ButtonFrameSaveTitle = nullptr;
  TImageButton* ButtonPlayFullScreenTitle = nullptr;
  TLabel* LabelTitleTime = nullptr;
  QWidget* PanelVideoEffectsStim = nullptr;
  QLabel* ImageVideoEffectsStim = nullptr;
  QLabel* LabelVideoEffectsStim = nullptr;
  QPushButton* ButtonVideoEffectsStim = nullptr;
  QPushButton* ButtonCloseVideoEffectsStim = nullptr;

  // ==== Saving the current frame (program/preview/MainFrameSave.cpp) ====
  void ButtonFrameSaveClick();
  // The picture the preview shows at the position: the view's picture of the main slot's composed
  // frame (at the clip's display shape, in the transition it stands in) with the canvas's first page
  // printed on it (a title's page blended over a copy), at the project's frame size. False while the
  // position's frame holds no decoded picture.
  bool CurrentFramePicture(TBitmap32& Picture);
  // "Кадр <file> (hh-mm-ss.zzz)" for the main player's file at the position bar.
  QString FrameSaveProposedName();
  // Writes Picture to FileName: ".bmp" (any case) as a Windows bitmap, else by the extension's
  // format; Error gets the reason of a failure.
  static bool SaveFramePicture(const TBitmap32& Picture, const QString& FileName, QString& Error);
  // The save dialog (made on first use): JPEG and BMP, "jpg" when no extension is typed.
  class QFileDialog* SaveFrameDialog();
  class QFileDialog* FSaveFrameDialog = nullptr;

  // ==== Ratio menus and the ratio button (program/project/MainRatioMenus.cpp) ====
  // Captions, drawing and timers of the ratio pop-up, the main menu's ratio submenu and the button.
  void CreateRatioMenus();
  // Unchecks every pop-up item and measures its first column.
  void PopupMenuRatioPopup();
  // Prepares the submenu: its first column measured, the item of the project's ratio checked.
  void MenuItemProjectRatioPrepare();
  // The widest caption part before the first blank of Menu's items.
  static int32_t RatioFirstColumnWidth(const QMenu* Menu, const QFont& Font);
  // The item drawn bold for a ratio: 0 automatic, 1, 2, 4, 5 the presets, 6 any other.
  static int32_t RatioBoldIndex(bool AutoRatio, TPoint Ratio);
  // Draws one ratio item into Rect: the background ($F8D394 when selected, else white) right of the
  // 33-pixel image column, the caption in two columns (the second at Tag + three blanks + 5).
  static void DrawRatioMenuItem(class QPainter& Painter, const QRect& Rect, const QString& Caption, int32_t Tag,
                                bool Selected, bool Bold, const QFont& Font);
  // Gives a ratio button of a player row its arrow, hint, pointer tracking and click.
  void SetUpRatioButton(QPushButton* B);
  // Sender: the ratio button clicked (null: the one last used, at first the project player's).
  void ButtonPrjRatioClick(QPushButton* Sender = nullptr);
  // The ratio button the pop-up belongs to: the one last entered or clicked.
  QPushButton* RatioButton() const;
  QPointer<QWidget> RatioButtonActive;
  // Where the pop-up opens: its right edge at the button's, 2 pixels below it (global).
  QPoint PopupMenuRatioPlace() const;
  void ButtonPrjRatioMouseEnter(QPushButton* Sender = nullptr);
  void ButtonPrjRatioMouseLeave();
  void ButtonPrjRatioMouseMove(int32_t X);
  void TimerPopupMenuRatioPopupTimer();
  void TimerPopupMenuRatioClosedTimer();
  // The tracking of the open pop-up (a test may answer it): returns once it closed.
  std::function<void(QMenu* Menu, QPoint At)> PopupMenuRatioExec;
  TTimer* TimerPopupMenuRatioPopup = nullptr;
  TTimer* TimerPopupMenuRatioClosed = nullptr;
  int32_t PopupMenuRatioTag = 0;
  int32_t MenuItemProjectRatioTag = 0;
  // The submenu item of the project's kind when the submenu last opened (0 .. 5).
  int32_t MenuItemProjectRatioChecked = 1;
  int32_t ButtonPrjRatioTag = 0;
  bool ButtonPrjRatioDown = false;
  QWidget* ButtonPrjRatioArrow = nullptr;

  // ==== Keys and the application message filter (program/window/MainMessageFilter.cpp) ====
  // Sees every input event of the process on its delivery to the widget it is for (the focus widget
  // for keys, the widget under the pointer), before it; True consumes it. One step a member, in order.
  bool ApplicationEventsMessage(QObject* Receiver, QEvent* Event);
  void MessageFilterCropPopup();
  void MessageFilterMenuHighlight();
  // A key about to be matched against the shortcuts (ShortcutOverride): the menus whose items own
  // it refresh their states first, so the item that owns the key fires only when it is enabled now.
  void MessageFilterMenuKeys(QEvent* Event);
  bool MessageFilterMusicLibraryDrag(QObject* Receiver, QEvent* Event);
  bool MessageFilterAnimationWheel(QObject* Receiver, QEvent* Event);
  bool MessageFilterVolumePopups(QObject* Receiver, QEvent* Event);
  bool MessageFilterPlacing(QObject* Receiver, QEvent* Event);
  void MessageFilterAltEnter(QEvent* Event);
  bool MessageFilterLeftButton(QObject* Receiver, QEvent* Event);
  bool MessageFilterKeyDown(QObject* Receiver, QEvent* Event);
  // The placing mode's end: the lanes deselected, the drop index taken, the drag picture freed.
  void LeaveNewFilesPlacing();
  // Whether Widget is an edit, a memo or a button (Space and Delete leave it its keys).
  static bool IsEditMemoOrButton(const QWidget* Widget);
  // The steps that need windows of later areas; nothing yet (program/window/MainStubs.cpp).
  bool MessageFilterEyedropper(QObject* Receiver, QEvent* Event);
  bool MessageFilterClipPropertiesEyedropper(QObject* Receiver, QEvent* Event);
  bool MessageFilterTitleEditorEyedropper(QObject* Receiver, QEvent* Event);
  bool MessageFilterHintWindows(QObject* Receiver, QEvent* Event);
  bool MessageFilterCuttingToolEnter(QObject* Receiver, QEvent* Event);
  // Escape over an open pan-and-zoom editor with an enlarged view: the view shrinks back and the key
  // is consumed (so it does not also close the editor).
  bool MessageFilterPanZoomEscape();
  bool MessageFilterCensorshipSpace();
  bool MessageFilterMediaPanelDelete();
  // Set by the crop tool's drop-down menu when it opens; the first input after it releases the button.
  bool FPopupMenuCropPopup = false;

  // ==== Application events and the error report (program/app/MainAppEvents.cpp) ====
  // The handler of an exception a dispatch let out (UI thread): logged, its names taken, then one
  // report posted after the dispatch (none while one is pending or shown).
  void ApplicationEventsException(const std::exception& E);
  // Puts the filter and the exception handler on the application object (a TApplication) and takes
  // them off again.
  void InstallApplicationEvents();
  void RemoveApplicationEvents();
  // What the report needs of the exception, taken when it was caught.
  struct TExceptionReport {
    QString ClassName, Message, UnitName, FormName, ControlName;
  };
  void ShowExceptionReport(const TExceptionReport& Report);
  // The report's project and export lines.
  QStringList ExceptionReportLines();
  // "FrameIndex = n; " ... each part only for an index >= 0, no separator after the last.
  static QString ReportSelectionText(int32_t Frame, int32_t Layer, int32_t VideoLayer, int32_t Track, int32_t Record);
  // The exception log's say: True when the exception goes on to its report, False while the
  // program is being ended by a storm of them.
  bool LoggerNewException(const std::exception& E);
  void ApplicationEventsActivate();
  void ApplicationEventsDeactivate();
  void ApplicationEventsMinimize();
  void ApplicationEventsRestore();
  // The report dialog while one is shown, and whether one is pending.
  QPointer<QDialog> FExceptionReportDialog;
  bool FExceptionReportPending = false;
  // Test seam: the report's modal run (default: exec()).
  std::function<void(QDialog*)> ExceptionReportExec;

  // ==== The layer-visibility worker (program/routines/LibMainFormWorker.cpp) ====
  std::unique_ptr<class TPlxUpdateVisibleLayerTherad> PlxUpdateVisibleLayerTherad;
  std::unique_ptr<class IPlxVisibleLayerHost> FVisibleLayerHost;
  // The busy flag of the selected video layer's refresh, shared with the effects page's preview.
  std::unique_ptr<class TBusyFlag> TimerEffectPreviewBusy;
  // The preview position (ms) as the position event last saw it; the worker reads it.
  std::atomic<int64_t> FPreviewPositionMs{0};
  // Stops and joins the worker (close and destruction).
  void StopVisibleLayerWorker();

  // ==== Showing and closing, project commands, window messages and the project's ratio
  //      (program/window/MainShowClose.cpp, program/project/MainProject.cpp, program/window/MainMessages.cpp, program/project/MainRatio.cpp) ====
  // The program's arguments without its own path (the start routine sets them, tests their own).
  QStringList StartArguments;
  // One-shot start (200 ms, 100 with arguments; Tag 2: open the command-line project), the restore
  // question (100 ms), the autosave tick (20 s) and the audio device re-initialisation (40 ms).
  TTimer* TimerStart = nullptr;
  TTimer* TimerLoadBkp = nullptr;
  TTimer* TimerPrjBakup = nullptr;
  TTimer* TimerBassPlayerReinit = nullptr;
  // The autosave copy found at the first showing.
  QString FBkpFile;
  // How the current project came to be (1 new, 2 opened, 3 made by a wizard, else none) and what
  // became of it: saved as a project, saved as a video.
  int32_t fTrkTpPrj = 0;
  bool fTrkPrjSave = false;
  bool fTrkVideoCreate = false;
  // Set while a project is opened, made, saved or its ratio changed: a second such command, a
  // request, a drop or a close waits (or is refused) until the first has finished.
  bool FProjectBusy = false;
  // The ratio menu: six checkable items in one exclusive group (auto, 16:9, 4:3, 1:1, 9:16, custom).
  QMenu* PopupMenuRatio = nullptr;
  std::array<QAction*, 6> RatioMenuItems{};
  // The custom ratio the custom item stands for.
  TPoint CustomRatio{800, 640};
  // The recent-projects submenu given to the project at the first showing (made when the main menu
  // has none).
  QMenu* MenuItemRecentProjects = nullptr;
  // The name the recent-projects popup chose, read by message 1035.
  QString RecentProjectFileName;

  // A close the system asked for (SIGTERM, SIGINT, SIGHUP): the autosave copy of a changed project
  // is written and kept for the next start, open questions are dismissed and nothing is asked (no
  // review prompt, no advert). True when it closed the window, and the program's run then ends its
  // message loop with status 0; false when the window was closed already.
  bool CloseRequestedBySystem();

  // ---- Missing media (program/project/MainRelink.cpp) ----
  // Asks for a file in place of the missing Missing and relinks it, with every other missing file
  // found in the chosen file's folder, as one undo step; a file that does not suit is refused with
  // a message naming it. True when anything was relinked.
  bool FindMissingFile(const QString& Missing);
  // The same with the file chosen.
  bool RelinkMissingFile(const QString& Missing, const QString& Chosen);
  // Before an export: True when no media of the project is missing; otherwise one message names the
  // missing files, and its "Найти файл" looks for the first of them (True when none is missing
  // afterwards).
  bool ExportMediaPresent();
  // The clip pop-up's "Найти файл…": the selected clip's missing file.
  void PopupMenuTimeLineFindFileClick();
  // The file the selected clip misses ("" when it misses none).
  QString SelectedClipMissingFile() const;
  // Answers the file dialog of FindMissingFile in its place when set (tests): the chosen file, ""
  // for a cancelled search.
  static std::function<QString(const QString& Missing)> FindMissingFileHook;

  // ---- Commands not built yet ----
  // Whether the command Name (the object name of a menu item, tool button or pop-up item) has what it
  // runs: False for the commands listed as not built yet beside their stand-ins (program/window/MainStubs.cpp),
  // for the wizards while none is registered, and for the help pages without a web address.
  bool CommandWindowAvailable(const QString& Name) const;
  // Set by the tests of the states the refreshes give by their own rules: every command counts as
  // built then.
  static inline bool EveryCommandBuilt = false;
  // Greys every item of Menu (and of its submenus) and every tool button of the window whose
  // command is not available; run after each refresh of their enabled states.
  void ApplyCommandAvailability(QMenu* Menu);
  void ApplyCommandAvailability();
  // Applies it to every menu and button of the window and keeps the menus' applied (run by the
  // constructor).
  void InstallCommandAvailability();

  // Makes the timers and the ratio menu (run by the constructor).
  void CreateProjectCommands();
  void CreateRatioMenu();
  // The window's events.
  void FormShow();
  void FormActivate();
  void FormCloseQuery(bool& CanClose);
  // The project's part of the question: a running command holds the close, a changed project asks.
  void FormCloseQueryProject(bool& CanClose);
  void FormClose();
  void TimerStartTimer();
  // Ends a running voice recording before a command acts (no recorder yet: nothing).
  void FrameAudioRecordStop();

  // Opens a project file, or a project held in memory, rebuilding every view.
  void ProjectOpen(const QString& FileName);
  void ProjectOpenFromStream(QIODevice* AStream);
  // Offers to save the changed project, then opens FileName.
  void OpenProjectFile(const QString& FileName);
  void MenuItemFileOpenProjectClick();
  // Opens the recent project at Sender's index (its data).
  void MenuItemFileOpenRecentFilesLoadClick(QAction* Sender);
  // Starts an empty 16:9 project; FromSlideshowWizard keeps the project's origin as the wizard set it.
  void MI_NewProjectClick(bool FromSlideshowWizard = false);
  // Save (first note only when FromMenu) and save as; True when the project was written.
  bool MenuItemFileSaveProjectClick(bool FromMenu = false);
  bool MenuItemFileSaveProjectAsClick(bool FromMenu = false);
  void TimerPrjBakupTimer();
  void TimerLoadBkpTimer();
  // The steps both opens share: before the load, once the project is loaded, and on every way out.
  void PrepareProjectLoad();
  void AfterProjectLoaded();
  void FinishProjectLoad();
  void ShowOpenedProject();
  // The usage event of the project being left.
  void SendProjectUsageEvent();
  // The wizards that make a project: the window asks WizardFactory for one of a kind; none (the
  // default until a wizard exists) ends the command after its save question.
  enum TWizardKind { wkPostcard, wkSlideshow };
  class IProjectWizard {
  public:
    virtual ~IProjectWizard() = default;
    // The wizard's window, shown modally; its result is QDialog::Accepted for OK.
    virtual QDialog* Window() = 0;
    // Builds the wizard's project into the main window (after OK).
    virtual void GenerateProject(TMainForm& Main) = 0;
    // Whether the user asked to save the video at once; the page shown (0 first).
    virtual bool SaveAtOnce() const { return false; }
    virtual int32_t PageIndex() const { return 0; }
  };
  // One maker per kind of wizard; a kind without one has its commands greyed.
  class TWizardFactory {
  public:
    using TMake = std::function<std::unique_ptr<IProjectWizard>()>;
    // Make serves Kind from now on (an empty one takes the kind out).
    void Register(TWizardKind Kind, TMake Make) { FMakers[size_t(Kind)] = std::move(Make); }
    // Every kind out.
    void Clear() {
      for (TMake& M : FMakers) M = nullptr;
    }
    bool Has(TWizardKind Kind) const { return bool(FMakers[size_t(Kind)]); }
    // A new wizard of Kind; null while none is registered.
    std::unique_ptr<IProjectWizard> Make(TWizardKind Kind) const {
      return Has(Kind) ? FMakers[size_t(Kind)]() : nullptr;
    }

  private:
    std::array<TMake, 2> FMakers;
  };
  static TWizardFactory WizardFactory;
  // Registers the wizards the program has (the slideshow wizard) for each kind not registered yet;
  // the window's creation runs it (program/project/MainWizardProject.cpp).
  static void RegisterProjectWizards();
  // The save-video command a postcard wizard's "save at once" runs (the export's, once it exists).
  std::function<void()> SaveVideoCommand;
  // Source: "ButtonStart", "Button", "Menu" or "MenuTools" for the usage event; empty sends none.
  void NewWizardPostcard(const QString& Source);
  // True when the wizard was accepted and its project built.
  bool NewWizardProject();
  // Runs Wizard modally, the window disabled and the application's title the wizard's meanwhile.
  int RunProjectWizard(IProjectWizard& Wizard);
  // The community pages of the help menu (nothing opens without a host).
  void MI_VKClick();
  void MI_OdnoklClick();
  void MI_YouTubeClick();
  // The save dialog's and the open dialog's answers; an empty name when cancelled.
  QString AskSaveProjectName();
  QString AskOpenProjectName();
  void SetAutosaveEnabled(bool Value) override;
  void SetTrkVideoCreate(bool Value) override { fTrkVideoCreate = Value; }
  // The last save of a tool or the project made a video (the cutting tool's usage event reads it).
  void SetConvFlag(bool Value) override { fConvFlag = Value; }
  bool ConvFlag() override { return fConvFlag; }
  bool fConvFlag = false;
  // The folder the add command's file dialog opens in.
  QString OpenDialogFolder() override;

  // The project's aspect ratio.
  // The storyboard's source size for the deciding clip and fallback of one routine.
  enum TRatioRoutine { rrSetAuto, rrRatioClick, rrInvalidate, rrPrjInvalidate };
  void DecideRatioClip(TRatioRoutine Routine);
  void SetAutoRatio() override;
  // KeepCurrentTiles: a tile that shows its picture at the sizes the ratio leaves, of a clip whose
  // blurred background stays, is not composed again.
  void SetAutoRatio(bool KeepCurrentTiles);
  void SetAutoPrjRatio();
  void MI_RatioClick();
  void PrjRatioInvalidate() override;
  void InvalidateRatio() override;
  void CheckRatioMenuItem(TRatioMenuItem Item) override;
  void FitPlxViewToPanel() override;
  int32_t GetCountMediaItems();
  // The view's rectangle for the shape A:B in a panel of Cw x Ch: the panel's height, centred; full
  // width and centred vertically when that is too wide. Empty when a term is not above 0.
  static QRect FitViewRect(int32_t Cw, int32_t Ch, int32_t A, int32_t B);
  // The source size of a clip as stored (a video's displayed size, a picture's own size).
  static TPoint ClipOwnSize(const TVideoItem* Clip);
  // The view fitted by A:B, the frame size taken from it, the players and the page following.
  void ApplyViewShape(int32_t A, int32_t B);
  // The storyboard tiles given the source size when it changed.
  void UpdateStoryboardTiles();
  void RatioSourceSizeAndFit(TRatioRoutine Routine);
  void RatioRefresh();
  // The clips' 160-pixel previews after a ratio change: rebuilt one clip at a time between events
  // (found by clip id), the storyboard thumbnails coming from the thumbnail renderer meanwhile.
  // Flushed before a save, so that the file holds the previews of the ratio it has; dropped when
  // another project is opened or started.
  // Gives the storyboard tiles the source size when it changed, every clip queued for a thumbnail.
  void SetStoryBoardXY();
  // The clips' pan and zoom refitted to the frame size: every clip's blurred background made for the
  // frame; custom rectangles (with Refit) keep their anchored edge and take the frame's shape, a
  // preset is read again for the clip's turned shape.
  void UpdateAllPanZoomForRatio(bool Refit);
  void UpdateItemPanZoomForRatio(int32_t Index, bool Refit);
  // Rectangle R (fractions of a W x H picture) given the shape of a FW x FH frame; Start chooses the
  // start rectangle's rule of which side is kept.
  static void RefitPanZoomRect(TFloatRect& R, bool Start, double W, double H, double FW, double FH);
  // The custom item: the custom-ratio dialog (its start values the project's own ratio unless that is
  // a preset one); OK checks the item and runs the ratio command with the dialog's values.
  void MI_RatioXxYClick();
  // "Отменить поворот": the selected clip's turn taken back (ResetItemRotation).
  void MI_RotateResetClick();
  // Takes clip Index's turn back to none, with an undo snapshot; a clip without a turn is left
  // alone. Its thumbnail, the automatic ratio and its pan and zoom follow.
  void ResetItemRotation(int32_t Index);
  // ---- Turning, mirroring and placing the selected clips; a video file's display aspect ----
  // Turns every selected clip by Step (90 right, -90 left) as one undo step; a current video layer
  // turns alone, without a step here.
  void RotateSelectedClips(int32_t Step);
  void SpeedButtonToolsRotateClick();
  // The turn pop-up: its entries enabled for a current, selected video or photo.
  QMenu* PopupMenuFrameRotate = nullptr;
  void PopupMenuFrameRotatePopup();
  // The crop tool button's drop-down (its context menu): crop, remove black bars, fit in the frame.
  QMenu* PopupMenuCrop = nullptr;
  void PopupMenuCropPopup();
  // Mirrors the current video or photo when Checked differs from its chain's flip.
  void MirrorCurrentClip(bool Horizontal, bool Checked);
  void PopupMenuHFlipClick();
  void PopupMenuVFlipClick();
  // Tp 1 fits every selected video or photo in the frame, Tp 0 fills the frame; one undo step
  // when a clip changes, none otherwise.
  void PlaceSelectedClips(int32_t Tp);
  void ItemFitInFrameClick();
  void ItemStretchInFrameClick();
  void SpeedButtonToolsStretchInFrameClick();
  // The current video file shown at W:H (0:0: as the file states it); no undo step.
  void SetCurrentClipDisplayAspect(int32_t W, int32_t H);
  void PopupMenuTimeLineDAR16_9Click();
  void PopupMenuTimeLineDAR4_3Click();
  void PopupMenuTimeLineDAR5_4Click();
  void PopupMenuTimeLineDARAutoClick();
  void CreateRotateCommands();
  // Steps the clip tools share: the preview slot showing clip Index (-1 none); that slot's chain
  // loaded again from the clip and its frames composed again (False without one); the preview asked
  // for a new frame; the properties panel refreshed when shown; the effects page's source frame
  // taken again for clip Index; the fill hint for clip Index at Angle; the main slot reloaded (with
  // the censor refresh); the current clip's pan and zoom refitted after a turn.
  int32_t SlotIndexOfClip(int32_t Index) const;
  bool ReloadClipSlot(int32_t Index);
  void KickPreview();
  void RefreshPropertiesPanel();
  void RefreshEffectsSourceFrame(int32_t Index);
  void CheckStretchHintForClip(int32_t Index, int32_t Angle);
  void ReloadMainSlotAfterTurn(bool CensorRefresh);
  void RefitCurrentPanZoomAfterTurn(int32_t Index);
  bool fEdRotateEndFlag = false, fCropFitEndFlag = false, fCropStretchEndFlag = false;
  // ---- The modal clip tools (program/timeline/MainClipTools.cpp) ----
  // The tools' windows; an empty entry keeps its commands disabled.
  TClipTools ClipTools;
  bool ClipToolAvailable(const QString& Name) const;
  // Crop of the current video or photo: its record brought inside its picture before and after the
  // tool, the views following an accepted crop.
  void SpeedButtonToolsCropClick();
  // The motion tool of the current video or photo (program/timeline/MainClipTools.cpp): without a motion the
  // editor at once (MI_PanZoomSetupClick: one whole-project undo step when accepted, nothing when
  // cancelled); with one, PopupMenuPanZoom ("Настроить эффект движения", "Отключить эффект
  // движения") under the tool button, or at the pointer when the clip's own button was clicked.
  void SpeedButtonToolsPanZoomClick();
  void PanZoomToolClick(bool FromTimeline);
  QMenu* PopupMenuPanZoom();
  QMenu* FPopupMenuPanZoom = nullptr;
  // After a clip's motion changed: its preview slot, the storyboard, the panel and the preview.
  void AfterPanZoomChange(int32_t Index);
  void ItemCropClick();
  void ClampClipCrop(TVideoItem& Clip);
  // Where a clip's crop is previewed: the timeline cursor's place in its source (µs), 0 for a photo.
  int64_t ClipCropPreviewPosition(const TVideoItem& Clip);
  // Crop of the current clip, of the active overlay video and of the active picture layer; an
  // accepted change of a layer's record is one overlay undo step, the layer's place on the canvas,
  // its picture and its lane thumbnail following.
  void CropCurrentClip();
  void CropActiveLayer(bool Video);
  // A layer's record brought inside its SrcSize before the window opens.
  static void ClampLayerCrop(struct TCropInfo& Crop);
  // The layer's place after its crop changed from Old to New (S the picture's size).
  static TFloatRect LayerLocationAfterCrop(TFloatRect Location, const struct TCropInfo& Old,
                                           const struct TCropInfo& New);
  bool FCropFlag = false;
  bool fCropDlgEndFlag = false;
  // ---- The clip's colour curves (program/timeline/MainClipCurves.cpp) ----
  // The curves dialog on the clip held by Item, its own player starting at Position (µs into a
  // video's source; 0 none); on acceptance the curves are stored in the window's chain and the clip
  // as one undo step. The dialog's answer (0 for no clip).
  int32_t ShowFormCurvesEx(TVideoItem*& Item, int64_t Position);
  // What the clip-properties panel's curves button runs: the selected clip's chain loaded, the
  // dialog at the preview's place in the clip, and after an accepted change the preview slot's chain
  // and frames made again.
  void ClipCurvesClick();
  // Censorship of the current video or photo; Sender names the usage event's source.
  void SpeedButtonCensorshipClick(QObject* Sender);
  // The censorship window on the clip at Index, and on the active overlay video or picture layer
  // (false when no layer can take it); both fill the usage event's values.
  void CensorClip(int32_t Index, QString& Kind, QString& Action, int32_t& Areas, int32_t& KeyPoints, bool& NoChange,
                  bool& Ran);
  bool CensorActiveLayer(QString& Kind, QString& Action, int32_t& Areas, int32_t& KeyPoints, bool& NoChange);
  // ---- The trim command (program/timeline/MainTrim.cpp) ----
  // The trim of the selected music or voice track, video clip or photo in its window; an accepted
  // change is one undo step, and the linked lanes, the preview and the storyboard follow.
  void CreateTrimCommands();
  void SpeedButtonToolsCutClick();
  void TrimTrack();
  void TrimClipVideo(int32_t Index);
  // The display time of a photo or a title in its window (with "apply to all": every clip of its kind).
  void TrimClipPhoto(int32_t Index);
  // The active overlay video's cut in its source: one overlay step, its track's length following
  // and a track it now overlaps on its level moved one level up.
  void TrimVideoLayer();
  // The trim window's turn for an overlay video of canvas angle Angle (degrees, anticlockwise).
  static int32_t VideoLayerTrimAngle(double Angle);
  // The linked lanes moved by By from From, or cut from T1 to T2 (FlagMove closes the gap).
  void TrimMoveLinked(int64_t From, int64_t By);
  void TrimCutLinked(int64_t T1, int64_t T2, bool FlagMove, int64_t Transition);
  // The still clip at Index given Duration ms with its linked lanes; Other: a clip changed by
  // "apply to all" (its layer lanes cut with the gap closed). False when nothing changed.
  bool TrimPhotoLength(int32_t Index, int64_t Duration, bool Other);
  // After a still clip's length changed: the timeline laid out again, the times, the status and the
  // bars, the cursor kept inside the project, the preview repositioned; ClipEnd the clip's new end (ms).
  void FinishStillLengthChange(int64_t ClipEnd);
  void SetStillClipDuration(TVideoItem* Clip, int64_t DurationMs) override;
  bool fCutDlgEndFlag = false, fCutAudioDlgEndFlag = false;
  bool FTrimRunning = false;
  // The stand-alone tools: the window (and the start panel, moved away when MovePanel) disabled
  // while Tool runs, given back with the audio player on every way out.
  void RunStandAloneTool(const std::function<int32_t(QWidget*)>& Tool, bool MovePanel);
  // Arms the stretch-in-frame hint when the first clip a preview slot holds has another shape.
  void TestHintStretchInFrame();
  TTimer* TimerHintStretchInFrame = nullptr;
  void ScheduleMiniPreviews();
  void MiniPreviewsStep();
  void FlushMiniPreviews();
  void DropMiniPreviews();
  int32_t MiniPreviewsPending() const { return int32_t(FMiniPreviewIds.size()); }
  std::vector<int32_t> FMiniPreviewIds;
  size_t FMiniPreviewNext = 0;
  TTimer* TimerMiniPreviews = nullptr;
  // Marks a project command in progress for its scope (restores the previous mark).
  class TProjectBusy {
  public:
    explicit TProjectBusy(bool& Flag) : FFlag(Flag), FWas(Flag) { FFlag = true; }
    ~TProjectBusy() { FFlag = FWas; }
    TProjectBusy(const TProjectBusy&) = delete;
    TProjectBusy& operator=(const TProjectBusy&) = delete;

  private:
    bool& FFlag;
    bool FWas;
  };

  // Window messages and the request channel from other instances.
  void BringApplicationToFront();
  // The next request text, empty when none waits.
  QString ReadMailslotMessage();
  // The path of the per-user request socket.
  static QString RequestSocketName();
  // Offers "e" + the absolute path of FileName to a running editor of this user; True when taken.
  static bool OfferProjectToRunningInstance(const QString& FileName, int TimeoutMs = 2000);
  // The dropped names: a project opens (and empties the list), media are added, folders give their
  // videos then pictures.
  void DropFiles(const QStringList& Names);
  // The name of the last dropped file of no known kind.
  QString LastRejectedDropName;
  // The files the last drop handed on for adding.
  QStringList LastAddedFiles;
  void WMRequests();
  void WMRecentProject();
  // Message 1026: opens the menu of horizontal main-menu entry Index (posted: it runs from the event
  // loop); an index outside the entries does nothing.
  void PostHorizMenuEntry(int32_t Index);
  void WMHorizMenuEntry(int32_t Index);
  void WMAudioDeviceChanged();
  void TimerBassPlayerReinitTimer();
  bool TimeLineAbilityDragDropToTrackVideoLayers();

  // ==== The window tree (program/window/MainLayout.cpp) ====
  QWidget* PanelMainTop = nullptr;
  QWidget* PanelMainMenu = nullptr;
  QLabel* ImageProgramName = nullptr;
  QWidget* PanelForm = nullptr;
  QSplitter* SplitterTimeLine = nullptr;
  QWidget* PanelMain = nullptr;
  QSplitter* SplitterPlayer = nullptr;
  QWidget* PanelWork = nullptr;
  QWidget* PanelTools4216 = nullptr;
  QWidget* PanelToolsButton = nullptr;
  QWidget* PanelTools = nullptr;
  QWidget* PanelTools_ = nullptr;
  QWidget* PanelNotch = nullptr;
  TImageButton* ButtonImportFiles = nullptr;
  TImageButton* ButtonTitles = nullptr;
  TImageButton* ButtonLayers = nullptr;
  TImageButton* ButtonTransitions = nullptr;
  TImageButton* ButtonEffects = nullptr;
  QLabel* ImageViewImportFiles = nullptr;
  QLabel* ImageViewTitles = nullptr;
  QLabel* ImageViewLayers = nullptr;
  QLabel* ImageViewTransitions = nullptr;
  QLabel* ImageViewEffects = nullptr;
  QWidget* PanelConteiner = nullptr;
  std::array<QWidget*, 7> Pages{};
  QWidget* PanelWaitPlay = nullptr;
  QWidget* sPanelStart = nullptr;
  QWidget* PanelPlayerControls = nullptr;
  TImageButton* ButtonBackStep = nullptr;
  TImageButton* ButtonNextStep = nullptr;
  TLabel* LabelTime = nullptr;
  TImageButton* ButtonMute = nullptr;
  TImageButton* ButtonFrameSave = nullptr;
  TImageButton* ButtonPlayFullScreen = nullptr;
  QWidget* ButtonPrjRatio = nullptr;
  QWidget* PanelTimeLine = nullptr;
  QWidget* PanelTimeLineTools = nullptr;
  TImageButton* ButtonModeStoryBoard = nullptr;
  TImageButton* ButtonModeTimeLine = nullptr;
  TImageButton* SpeedButtonUndo = nullptr;
  TImageButton* SpeedButtonRedo = nullptr;
  TImageButton* ButtonZoomOut = nullptr;
  TImageButton* ButtonZoomIn = nullptr;
  TPosbar* PosbarZoom = nullptr;
  // The timeline control (TimeLine above is the same object as the project sees it).
  TTimeLineEx* TimeLineEx = nullptr;
  QWidget* PanelStatusBar = nullptr;
  TLabel* LabelPrjDuration = nullptr;
  TLabel* LabelPrjClipCount = nullptr;
  TLabel* LabelFPS = nullptr;
  QWidget* ImageShapeStatusBar1 = nullptr;
  QWidget* ImageShapeStatusBar2 = nullptr;

  // ==== Layout rules (program/window/MainLayout.cpp) ====
  // The window's resize rules (also run when it is maximised or restored).
  void FormResize();
  // Whether PanelWork may take the width NewSize / PanelTimeLine the height NewSize.
  void SplitterPlayerCanResize(int32_t& NewSize, bool& Accept);
  void SplitterTimeLineCanResize(int32_t& NewSize, bool& Accept);
  // Shares the tools panel between the visible page buttons and places their icons.
  void PanelToolsResize();
  // The minimum size and the shrinking of the tool buttons on a work area of height H lower than
  // 740 pixels, from the sizes as laid out.
  void FitToWorkArea(int32_t H);
  // The texts written to the log for the given monitor rectangles.
  static QStringList MonitorLogLines(const QList<QRect>& Monitors);
  // Whether the "new" icon of the overlay-video lane shows for this version and start count.
  static bool VideoLayersNewIconVisible(const QString& Version, int32_t RunsCount);

  // ==== Look (program/window/MainSkin.cpp) ====
  // Gives every picture-drawn control of the window its pictures, drawn from the program's art.
  void LoadSkin();
  // The storyboard's pictures for the timeline control's height (its frames stretch over the tiles'
  // height): made by LoadSkin and again whenever that height changes.
  void LoadStoryboardSkin();
  int32_t FStoryboardSkinHeight = -1;
  // The picture the timeline's transition tiles and boxes show for every kind of transition.
  std::unique_ptr<TBitmap32> TransitionPicture;

  // ==== Timeline change events, trims and moves (program/timeline/MainTimeLineChange.cpp) ====
  // The undo bracket of one timeline gesture: made by the opening event with the snapshot kind of
  // its lane, it takes the snapshot (and locks the history unless it is a clip move) and counts in
  // FEditRunsOpen; it is closed exactly once, by its closing event (the snapshot dropped when
  // nothing changed) or, when that never comes, by the release of the mouse or the end of the
  // gesture (the snapshot kept).
  class TEditBracket {
  public:
    TEditBracket(TMainForm& Form, THistorySPRecordType Kind, bool LockHistory);
    // A bracket still open is closed keeping its snapshot.
    ~TEditBracket();
    TEditBracket(const TEditBracket&) = delete;
    TEditBracket& operator=(const TEditBracket&) = delete;
    // Drops the snapshot when nothing Changed, unlocks the history and refreshes the undo buttons;
    // a second call does nothing.
    void Close(bool Changed);
    THistorySPRecordType Kind() const { return FKind; }
    bool Open() const { return FOpen; }

  private:
    TMainForm& FForm;
    THistorySPRecordType FKind;
    bool FLocked;
    bool FOpen = true;
  };
  std::unique_ptr<TEditBracket> FEditBracket;
  // Opens a bracket of Kind (one still open is closed first, keeping its snapshot).
  void OpenEditBracket(THistorySPRecordType Kind, bool LockHistory = true);
  // The snapshot close of the open bracket; with none open the history is left alone.
  void CloseEditBracket(bool Changed);
  // Closes a bracket the gesture left open, keeping its snapshot (mouse release, gesture ended).
  void CloseOpenEditBracket();
  bool EditBracketOpen() const { return FEditBracket && FEditBracket->Open(); }

  // The steps the editing handlers share: the cursor to Time (position bar, preview and overlay
  // following), and the effects page's preview forgotten when it is shown and idle.
  void TimeLineCursorRefresh(int64_t Time);
  void ResetEfectPreview() override;

  // What a gesture keeps between its opening and closing events.
  int32_t FOldSlideIndex = -2;
  int32_t FOldTrackIndex = -2;
  std::unique_ptr<TMusicTrack> FChangeableTrack;
  std::unique_ptr<TVolumeMapControl> FChangeableVolumeMapControl;
  int32_t fLayerLevelOld = -1;
  int64_t fLayerCutBeginOld = -1, fLayerCutEndOld = -1;
  bool FMoveTimeLineElements = false;
  int64_t FTimePositionLayerOld = 0;
  bool fTimeLineChangeLayersFlag = false;
  // A clip of the current drag changed its place.
  bool FMoveFramesChanged = false;
  // Usage events sent once per run.
  bool fWaveChangeEndFlag = false, fCutTmlEndFlag = false, fCutAudioTmlEndFlag = false, fOptScaleEndFlag = false;

  // Test seam: called first in the steps of every closing handler; a probe that throws makes them fail.
  std::function<void()> OnTimeLineChangeStep;
  // Puts the handlers below on the timeline control's events.
  void BindTimeLineChangeEvents();
  void TimeLineBeforeChangeFrameTrack(TObject* Sender);
  void TimeLineChangeSlideTrack(TObject* Sender);
  void TimeLineBeforeChangeTracks(TObject* Sender);
  void TimeLineChangeTracks(TObject* Sender);
  void TimeLineBeforeChangeLayers(TObject* Sender);
  // Sender: the lane that changed.
  void TimeLineChangeLayers(TObject* Sender);
  void TimeLineChangeScale(TObject* Sender);
  void TimeLineBeginChangeFrame(TObject* Sender, int32_t FrameIndex);
  void TimeLineChangeFrame(TObject* Sender, int32_t FrameIndex);
  void TimeLineEndChangeFrame(TObject* Sender, int32_t FrameIndex);
  void TimeLineStartMoveFrames(TObject* Sender);
  void TimeLineBeforeMoveFrames(TObject* Sender, int32_t FrameIndex);
  void TimeLineBeforeMoveFrame(TObject* Sender, int32_t OldIndex, int32_t NewIndex);
  void TimeLineMoveFrames(TObject* Sender, int32_t FrameIndex, bool MovingComplete);
  void TimeLineMoveChangeTime(TObject* Sender);
  // The control ended a gesture without its release (a failed handler, the focus lost while the
  // button was down): the open bracket is closed.
  void TimeLineGestureBroken(TObject* Sender);

protected:
  // The close question, then the ordered shut-down (or the close refused).
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // ==== Files dragged from the file manager (program/media/MainDrop.cpp) ====
  // The drag's entry, moves over the window (Point in window coordinates) and leave; the drop's work,
  // run after the event with the point in the timeline's coordinates and the marker's clip index.
  void ShellDragEnter(const QMimeData* Data);
  void ShellDragOver(const QPoint& Point);
  void ShellDragLeave();
  void ShellDrop(const QStringList& Names, const QPoint& P, int32_t MovingResult);
  // The drop of Names at WindowPoint: the marker's place is taken, the timeline's drag ended, and the
  // names are worked off by ShellDrop once the event is over.
  void ShellDropAt(const QStringList& Names, const QPoint& WindowPoint);
  // Where a drop at P (timeline coordinates) lands: 3 video-layer lane, 4 overlay lane, 5 music or
  // voice lane, 6 the add-media queue.
  int32_t ShellDropZone(const QPoint& P) const;

  // ==== Files as overlay layers (program/overlays/MainAddLayers.cpp) ====
  // The one frame of every add: pictures in the overlay lane, videos in the video-layer lane, the
  // user's own files each by its kind, or one catalogue picture as a sticker. Answers the layers made.
  enum TAddLayersKind { alkPictures, alkVideos, alkUserFiles, alkSticker };
  std::vector<TPlxLayerPicture*> AddFilesAsLayers(const QStringList& FileNames, int64_t StartTime, TAddLayersKind Kind);

  // ==== Overlay state (MainOverlay*.cpp) ====
  // The run of the pass posted from another thread: the latest time asked for, and whether a call
  // is queued.
  std::atomic<int64_t> FPlxPostedTime{0};
  std::atomic<bool> FPlxPassPosted{false};
  int32_t _FFrameWidth = 0;
  int32_t _FFrameHeight = 0;
  int32_t FVideoWidth = 0;
  int32_t FVideoHeigth = 0;
  // Makes the canvas, its panel, the logo and the overlay timers.
  void CreateOverlayCanvas();
  // The page format of the canvas set to the frame size, every layer rescaled.
  void SetCanvasFormatToFrame(bool RescaleLayers);
  // The state of the pass's inputs that live in other areas.
  bool OverlayPlaying() const;
  int32_t OverlayPauseCounter() const;
  int32_t CurrentClipIndex() const;
  int32_t ClipCount() const;

  // ==== Window tree and creation (program/window/MainLayout.cpp, program/window/Main.cpp) ====
  void CreateLayout();
  QWidget* CreatePage(int32_t Index);
  void OnSplitterPlayerMoved();
  void OnSplitterTimeLineMoved();
  void RunCreateStep(int32_t Step, const std::function<void()>& Body);
  std::array<bool, 4> FProjectButtonsDown{true, true, true, true};
  bool FDestroyed = false;
  int32_t FPanelWorkWidth = 0;
  int32_t FPanelTimeLineHeight = 0;

  // ==== Add-media queue (program/media/MainAddMedia.cpp) ====
  void EnsureAddMediaQueue();
  // Whether the head record can be handled now (prepared, or handled without preparation).
  bool AddMediaHeadReady() const;
  // The next step, once the head is ready (0 ms) or when its result arrives.
  void AddMediaScheduleStep();
  void AddMediaOpenRun();
  void AddMediaCloseRun();
  void AddMediaEndRun(bool Update);
  // The kinds of record; a video answers the index of the clip it added, -1 when none.
  int32_t AddQueuedVideo(const TNewFileRec& Rec, struct TAddMediaPrepared* Prepared, bool Drop, int32_t Index);
  // Names as the user chose or dropped them, a DVD (a "VIDEO_TS.IFO", a VIDEO_TS folder or a folder
  // holding one) replaced by its clips' title names; a DVD that gives none shows why in a message.
  QStringList ExpandDVDChoices(const QStringList& Names);
  void AddQueuedPicture(const TNewFileRec& Rec, struct TAddMediaPrepared* Prepared, bool Drop, int32_t Index);
  // A queued title (kind 2, program/titles/MainAddTitle.cpp): the template beside the record's name (name +
  // ".acdt"), else the one the titles page finds by the name; the clip goes in at Index. False when
  // no template file was found (nothing is added).
  bool AddQueuedTitle(const TNewFileRec& Rec, bool Drop, int32_t Index);
  QString QueuedTitleTemplateFile(const QString& FileName) const;
  TNotifyEvent FSavedOnSelectFrame, FSavedOnUnSelectFrame;
  bool FSelectEventsDetached = false;
  // The timeline's clip select and unselect handlers taken off while clips go in one after another
  // (a media run, a project load), and given back; each does nothing when already done.
  void DetachFrameSelectEvents();
  void AttachFrameSelectEvents();
  bool FAddMediaInStep = false;
  bool FAddMediaWaiting = false;
  bool FAddMediaStepPosted = false;

public:
  // ==== The effects page (program/effects/MainEffects.cpp, program/effects/MainEffectBrowser.cpp, program/effects/MainEffectPreview.cpp,
  // program/effects/MainEffectApply.cpp) ====
  // The page's panel beside the page control, its category list, preset grid and strength bar.
  QWidget* PanelEffects = nullptr;
  class QListWidget* ListBoxPresetCategoryesList = nullptr;
  class TImageEnMView* BrowserImages = nullptr;
  TPosbar* PosBarPresetVal = nullptr;
  QLabel* LabelPresetVal = nullptr;
  QLabel* LabelMyEffectInfo = nullptr;
  QLabel* PanelHintEffetcs = nullptr;
  QPushButton* BtnCategoryList = nullptr;
  // The display names of categories and presets, read by the title editor too.
  TEffectPresetNames EffectNames;
  const TEffectPresetNames* EffectPresetNames() override { return &EffectNames; }
  // The category icons, at most 21 x 21; category i uses 3 * i.
  std::vector<QImage> Bitmap32ListCtgEffects;
  std::unique_ptr<class TActionsNewEffects> ActionsNewEffects;
  std::unique_ptr<class TActionsNewCtgEffects> ActionsNewCtgEffects;
  int32_t FOldLoadIDx = -1;
  int32_t FListCtgEffectsIndexMouse = -1;
  // The frame the thumbnails are wanted for, and the worker that renders them.
  TPreviewEffectsParams PreviewEffectsParams;
  std::unique_ptr<TUpdaterCurrPresetPage> CurPrewUpdater;
  // The generation of the grid's entries: a refill or a new source frame starts a new one.
  uint64_t FPresetGeneration = 0;
  TTimer* TimerEffectPreview = nullptr;
  TTimer* TimerEffectPreviewUpdate = nullptr;
  TTimer* TimerCallEffects = nullptr;
  // The strength drag paused the main slot's effects thread (resumed on every way out).
  bool FStrengthPausedSlot = false;
  bool FStrengthDrag = false;
  bool FStrengthLocked = false;
  // The mouse on the grid: a drag may start, where it went down, the drag running.
  bool FEffectsNewPos = false;
  bool FBrowserMouseDown = false;
  bool FEffectsDragging = false;
  QPoint FEffectsDownPos;
  // The grab point within the dragged cell, and the anchor of a Shift range.
  QPoint FEffectsGrab;
  int32_t FEffectsStartIndex = -1;
  // The category selector's buttons and menu, the preset menu of the user's category.
  QPushButton* BtnBackCategory = nullptr;
  QPushButton* BtnNextCategory = nullptr;
  QMenu* PopupMenuPresetCategoryes = nullptr;
  QMenu* PopupMenuPresetDesign = nullptr;

  // Builds the page's widgets (creation) and loads names, icons, categories and markers.
  void CreateEffectsPage();
  void LoadEffectsCatalogue();
  // The chain bound to the selection, and its write-back with one undo step when the text changed.
  void ManagerEffectsInvalidate() override;
  void UpdateEffPage();
  void SaveManagerEffect();
  void UpdateTransparentEffectsInVideoLayer();
  void PageControlEffectUseChange();
  void TimerCallEffectsTimer();
  // Queues the selected clip for a new storyboard thumbnail.
  void AddCurSynchrToArray(bool Forced) override;
  // Stores the main preview slot's live chain into the selected clip (no undo step).
  void SaveCurPlayerEffects();
  // Marks (or clears) the lanes a preset dragged from the page can land on, when the program
  // option asks for it: the clip lane, and the overlay-video lane when there are overlay videos.
  void EffectsDragLanesHighlight(bool On);
  // The strength bar's drag.
  void PosBarPresetValChangePosBegin(int64_t NewPosition);
  void PosBarPresetValChangePosMoving(int64_t NewPosition);
  void PosBarPresetValChangePosEnd(int64_t NewPosition);
  void StrengthOnOverlay(int32_t P, bool Active);
  void StrengthOnSlot(class TPlayerContext& Slot, int32_t P);
  // Resumes what a strength drag paused (also when no release comes).
  void EndStrengthDrag();
  // The category list's hover row and the strength bar's lost focus.
  void EffectsEventFilter(QObject* Watched, QEvent* Event);
  void ShowEffectsStrength();
  // The "new" marker of a category row or a preset cell.
  static void DrawNewMarker(class QPainter& P, const QRect& Mark);
  // Browser and categories.
  void ReloadAssociateNamesList();
  void ImageListCtgEffectsLoad();
  QString EffectsCategoryName(int32_t Index) const;
  QString EffectPresetName(const QString& Key, bool NamesFirst = false) const;
  int32_t BrowserImagesCompare(int32_t I1, int32_t I2) const;
  void ListBoxPresetCategoryesListClick();
  void DrawEffectsCategoryRow(class QPainter& Painter, const QRect& Rect, int32_t Index, bool Selected, bool Hovered);
  void BrowserImagesImageSelect(int32_t Index);
  void BrowserImagesDblClick();
  // Shift: the modifiers the press itself carried (a Shift or Ctrl press selects, it drags nothing).
  void BrowserImagesMouseDown(int32_t X, int32_t Y, bool Right = false, TShiftState Shift = TShiftState());
  void BrowserImagesMouseMove(int32_t X, int32_t Y, bool LeftDown);
  void BrowserImagesMouseUp(int32_t X, int32_t Y, TShiftState Shift = TShiftState());
  bool EffectsUserCategoryShown() const;
  void BrowserImagesShiftRange(int32_t Entry);
  // The category selector: step, wrap and pick.
  void SelectEffectsCategory(int32_t Index);
  void BtnBackCategoryClick();
  void BtnNextCategoryClick();
  void BtnCategoryListClick();
  void CategoryPopupClick(QAction* Sender);
  void FillEffectsCategoryMenu();
  void PanelEffectCtgCalcWidth();
  // Effect packs the user dropped into "NewEff": their "new" markers.
  void ExistsNewExtraEffects();
  void TimerEffectsHintTimer();
  // The one-time hint pointing at the category list and a cell (Anchor: the browser viewport's).
  void ShowEffectsHint(QWidget* List, const QRect& Anchor);
  // The drag picture following the mouse.
  void EffectsDragWindowShow(int32_t Entry, const QPoint& Global);
  void EffectsDragWindowMove(const QPoint& Global);
  // The drag window of a content browser: Entry's thumbnail, Grab inside it under the mouse.
  void BrowserDragWindowShow(class TImageEnMView* Browser, int32_t Entry, const QPoint& Global, const QPoint& Grab);
  void BrowserDragWindowMove(const QPoint& Global, const QPoint& Grab);
  void EffectsDragWindowFree();
  // The overlay-video track whose visible layer lies topmost under a canvas point, -1 for none.
  int32_t CanvasVideoTrackAt(const QPoint& Canvas);
  // The ".eff" file of grid entry Index ("" outside the grid).
  QString EffectsEntryFile(int32_t Index) const;
  // Thumbnails and the live preview.
  void UpdateAllPreviewEffects();
  void CurPrewUpdaterBreak() override;
  void DisableEffectPreviewTimer() override;
  void InvalidateEffectPreviewCache() override;
  void TimerEffectPreviewUpdateTimer();
  void TimerEffectPreviewTimer();
  // The thumbnail worker's results: a cell's picture, the end of a pass.
  void CommitPresetPicture(uint64_t Generation, uint64_t ItemId, const std::shared_ptr<TBitmap32>& Picture);
  void PresetPassEnded(uint64_t Generation);
  // The reset of the thumbnails an edit of the selected clip asks for, while the effects page shows
  // and nothing plays: the wanted frame and the worker's frame forgotten, then the thumbnails asked
  // for again (erStartTimer) or the worker's pass broken (erBreak).
  enum TEffectsResetFollow : uint8_t { erNone, erStartTimer, erBreak };
  void EffectsPreviewReset(TEffectsResetFollow Follow);
  // Applying a preset of grid entry EffectIndex to a clip or an overlay video: one undo step when the
  // text changed.
  void ApplyEffectToSlide(int32_t SlideIndex, int32_t EffectIndex);
  void ApplyEffectToLayer(int32_t LayerIndex, int32_t EffectIndex);
  // What applying a preset records: the project modified, the usage fields; a snapshot of Kind with
  // the history locked when the text Changed (true: the caller unlocks).
  bool NoteAppliedPreset(const QString& File, int32_t Category, bool Changed, THistorySPRecordType Kind);

public:
  // ==== The transitions page (program/transitions/MainTransitions.cpp) and its preview (program/transitions/MainTransitionPreview.cpp) ====
  // The page's panel beside the page control: the category list, the thumbnail browser (its items'
  // tags are transition indexes, their bottom texts the names), the hint strip and the two buttons.
  QWidget* PanelTransitionMain = nullptr;
  QWidget* PanelCtgTransitions = nullptr;
  QWidget* PanelTransition = nullptr;
  class QListWidget* ListBoxTransitionCtg = nullptr;
  class TImageEnMView* ImageEnMViewTransitions = nullptr;
  QPushButton* BitBtnSelectTransitionAll = nullptr;
  QPushButton* BitBtnRandomTransitions = nullptr;
  QWidget* PanelHintTransition = nullptr;
  QLabel* LabelHintTransition = nullptr;
  TTimer* TimerChangeTransition = nullptr;
  TTimer* TimerPicShow = nullptr;
  TTimer* TimerInitPicShowImages = nullptr;
  // The mouse on the browser: pressed on a thumbnail, where, the grab offsets; the next selection
  // comes from a drop; the category row under the mouse.
  bool FNewPos = false;
  QPoint OldPosition;
  int32_t MouseDx = 0, MouseDy = 0;
  QPoint FPosition;
  bool FDropItem = false;
  int32_t FListBoxTransitionCtgIndexMouse = -1;
  // A thumbnail drag toward the timeline and the dragged thumbnail's browser position.
  bool BrowserDragging = false;
  int32_t BrowserDragIndex = -1;
  // Draws the random transitions; tests seed it.
  std::mt19937 TransitionRandom{std::random_device{}()};
  // The preview: the sample pictures as loaded and as fitted to the player, the direction (set:
  // from the second picture to the first), the player and its controls.
  QWidget* PanelPreviewTransitions = nullptr;
  class TImageTransitionPlayer* PicShowPreview = nullptr;
  TPosbar* ProgressBarTransition = nullptr;
  QLabel* LabelTransitionTime = nullptr;
  TImageButton* ButtonTransitionPlay = nullptr;
  TImageButton* ButtonBackTransitionStep = nullptr;
  TImageButton* ButtonNextTransitionStep = nullptr;
  TImageButton* ButtonFrameSaveTransition = nullptr;
  // The row's mute and full-screen buttons act as the project player's.
  TImageButton* ButtonMuteTransition = nullptr;
  TImageButton* ButtonPlayFullScreenTransition = nullptr;
  std::unique_ptr<TBitmap32> FPicShowOrigImg1, FPicShowOrigImg2, FPicShowImg1, FPicShowImg2;
  bool ImageIndexTransition = false;

  void CreateTransitionsPage();
  // A category row of the effects and transitions pages: the row's fill (selected, under the mouse
  // or plain), the icon, the "new" marker and the elided name.
  static void DrawCategoryRow(class QPainter& P, const QRect& R, const QImage* Icon, const QString& Name, bool New,
                              bool Selected, bool Hovered, const QFont& Font);
  // ---- The pictures page (program/pictures/MainPictures.cpp) ----
  void CreatePicturesPage();
  // The catalogue's icons, categories with their packs and "new" markers, loaded at start.
  void LoadPicturesCatalogue();
  void LoadPicturesCategoryIcons();
  void LoadPackCategoryIcons(const QString& Folder);
  void LoadPicturesCategories(bool LoadPackIcons);
  void ExistsNewExtraPictures();
  QString GetPicturesCategoryName(const QString& Key) const;
  // The key of category row Row ("" outside the list).
  QString PicturesCategoryKey(int32_t Row) const;
  static QString PicturesCatalogueFolder();
  void ListCtgPicturesClick();
  void FillPicturesBrowserAll();
  void FillPicturesBrowser(int32_t Index);
  void FillPicturesBrowserFolders(const QStringList& Folders);
  void ListCtgPicturesDrawItem(class QPainter& P, const QRect& R, int32_t Row, bool Selected);
  void ListCtgPicturesMouseMove(int32_t X, int32_t Y);
  void ListCtgPicturesMouseLeave();
  void BrowserPicturesMouseMove(int32_t X, int32_t Y);
  void BrowserPicturesMouseLeave();
  void BrowserPicturesImageDraw(int32_t Index, int32_t Left, int32_t Top);
  void BrowserPicturesImageDraw2(int32_t Index, const TRect& R, class QPainter& P);
  bool PicturesEventFilter(QObject* Watched, QEvent* Event);
  void StopPictureGifDemo();
  void GifClipartChange();
  // The 80 x 80 tile of a catalogue picture over Background (its ".spng" preview in a GIF's place);
  // null, and a log line, when it does not read. Runs on the browser's loader threads.
  static QImage MakePictureTile(const QString& FileName, const QColor& Background);
  static QImage AddOwnPictureTile();
  // The "new" marker key of a browser item: its path below the catalogue, "\" between folder and name,
  // in lower case.
  static QString PictureNewKey(const QString& BottomText);
  static TColor SkinTColorOf(const QColor& C);
  static QColor PicturesBackground;
  static QColor PicturesTileBackground;
  QWidget* PanelPicturesMain = nullptr;
  class QListWidget* ListCtgPictures = nullptr;
  QLabel* PanelHintPictures = nullptr;
  // The hint above the browser may show (the "PanelHintPictures" setting; missing means shown); its
  // close button clears it for good.
  bool RegPnlHintPictures = true;
  void ButtonCloseHintPicturesClick();
  void ButtonCloseHintEffetcsClick();
  static inline const QString PicturesSettingsKey = QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\Settings");
  class TImageEnMView* BrowserPictures = nullptr;
  QLabel* GifClipartDemo = nullptr;
  std::unique_ptr<class TGIFImage> GifClipart;
  // key=name lines of the categories with a display name.
  QStringList AssociatePicturesCtgNames;
  std::vector<QImage> Bitmap32ListCtgPictures;
  std::unique_ptr<class TActionsNewPictures> ActionsNewPictures;
  std::unique_ptr<class TActionsNewCtgPictures> ActionsNewCtgPictures;
  int32_t FListCtgPicturesIndexMouse = -1;
  // The row + 1 of the category the browser shows.
  int32_t FListCtgPicturesTag = 0;
  // A drag from a content browser is under way.
  bool DragFromBrowser = false;
  // ---- The picture layer's property page (program/pictures/MainClipartPage.cpp) ----
  // The page in the options container: caption bar, the settings and animation tabs in a scroll box,
  // the bottom bar with apply, copy and delete. The sound group moves into the settings tab.
  void CreateClipartPage();
  // The options container: the edit button's picture branch (the other pages come with their own
  // work) and its close.
  bool ContainerOptionsVisible() override;
  void SpeedButtonOptionsClick() override;
  void ButtonOptionsCloseClick() override;
  void SettingsClipartToPanel();
  void SettingsPanelToClipart();
  void UpdateClipartAlphaLabel();
  // The page's common write-back: the page into the layer, its opacity into the track's record, the
  // track's thumbnail and the template.
  void TrackBarClipartAlphaChange();
  void CheckBoxClipartContureClick();
  void CheckBoxClipartShadowClick();
  void CheckBoxClipartMaskClick(bool FromBox);
  void ButtonClipartMaskClick();
  void ShapeClipartContureMouseDown();
  // The six direction boxes: Box's item index into the record field Field.
  // Field: 0 run-line horizontal, 1 run-line vertical, 2 draw, 3 erase, 4 start corner, 5 move to corner.
  void ClipartDirectionChange(int32_t Field);
  class QComboBox* ClipartDirectionBox(int32_t Field) const;
  void DecimalSpinEditClipartAnimTimeInChange(class TsVxDecimalSpinEdit* Sender);
  void DecimalSpinEditClipartAnimTimeInDownClick(class TsVxDecimalSpinEdit* Sender);
  void DecimalSpinEditClipartAnimTimeInUpClick(class TsVxDecimalSpinEdit* Sender);
  void DecimalSpinEditClipartAnimTimeInExit(class TsVxDecimalSpinEdit* Sender);
  void DecimalSpinEditTextAnimTimeInEnter() { FHisState = 1; }
  void ClipartVisitSnapshot();
  void ImageButtonClipartOptionClick(TImageButton* Sender);
  void ButtonDeleteClipartClick();
  bool ScrollBoxPageClipartMouseWheel(int32_t Delta);
  void PanelBottomClipartPropDblClick();
  void PanelClipartOptionValuesClick();
  void PanelPageClipartAnimationClick() { PanelClipartOptionValuesClick(); }
  void PanelPageClipartOptionResize();
  // The mask's and background's results on the timeline: the video layer's frame or the picture
  // track's thumbnail.
  void ClipartPreviewRefresh(TPlxLayerPicture* Layer, TLayerTrack* Track);
  // The track and record the animation controls edit: the first selected track, else the track of
  // the active layer; Rec only when that track holds the active layer (a picture one with Picture).
  TLayerTrack* ClipartAnimationTrack(TPlxRec** Rec, bool Picture);
  // The animation demonstrations' change handler: the current frame of Gif into each visible demo.
  void GifDemoChange();
  std::unique_ptr<class TGIFImage> Gif;
  // The page's mouse: the wheel over the scroll box, clicks on the empty page, the bottom bar's
  // double click.
  bool ClipartPageEventFilter(QObject* Watched, QEvent* Event);
  QWidget* PanelClipartOptions = nullptr;
  class QScrollArea* ScrollBoxPageClipart = nullptr;
  QWidget* PanelClipartOptionValues = nullptr;
  QWidget* PanelPageClipartOption = nullptr;
  QWidget* PanelPageClipartAnimation = nullptr;
  QWidget* PanelClipartAlpha = nullptr;
  QWidget* PanelBottomClipartProp = nullptr;
  TImageButton* ImageButtonClipartOption = nullptr;
  TImageButton* ImageButtonClipartAnimation = nullptr;
  class TPosbarEx* TrackBarClipartAlpha = nullptr;
  QLabel* LabelClipartAlpha = nullptr;
  class QCheckBox* CheckBoxClipartShadow = nullptr;
  class QCheckBox* CheckBoxClipartProp = nullptr;
  class QCheckBox* CheckBoxClipartConture = nullptr;
  class QCheckBox* CheckBoxClipartMask = nullptr;
  class TShape* ShapeClipartConture = nullptr;
  class QPushButton* ButtonPipetteClipartConture = nullptr;
  class QPushButton* ButtonClipartMask = nullptr;
  class QLineEdit* EditClipartMask = nullptr;
  class QPushButton* ButtonApplyClipart = nullptr;
  class QPushButton* ButtonCopyClipart = nullptr;
  class QPushButton* ButtonDeleteClipart = nullptr;
  class TImageEnMView* BrowserClipartAnimationIn = nullptr;
  class TImageEnMView* BrowserClipartAnimationOut = nullptr;
  class QComboBox* ClipartTypeInDirection = nullptr;
  class QComboBox* ClipartTypeOutDirection = nullptr;
  class QComboBox* ClipartRunLineHorizDirection = nullptr;
  class QComboBox* ClipartRunLineVertDirection = nullptr;
  class QComboBox* ClipartTypeDrawDirection = nullptr;
  class QComboBox* ClipartTypeEraseDirection = nullptr;
  class QComboBox* ClipartStartCornerDirection = nullptr;
  class QComboBox* ClipartMoveToCornerDirection = nullptr;
  class TsVxDecimalSpinEdit* DecimalSpinEditClipartAnimTimeIn = nullptr;
  class TsVxDecimalSpinEdit* DecimalSpinEditClipartAnimTimeOut = nullptr;
  QLabel* GifClipartDemoIn = nullptr;
  QLabel* GifClipartDemoOut = nullptr;
  // Undo state of a visit to a duration field: 0 idle, 1 entered, 2 its snapshot taken.
  int32_t FHisState = 0;
  // 1 while the program writes the field (its change handler then does nothing).
  int32_t FClipartAnimTimeInTag = 0;
  int32_t FClipartAnimTimeOutTag = 0;
  // 1 while the program checks or unchecks a box of the page.
  int32_t FClipartMaskTag = 0;
  int32_t FClipartContureTag = 0;
  // The transparency bar's drag holds its undo step open.
  bool FClipartAlphaLocked = false;
  // ---- Adding from the pictures page (program/pictures/MainPicturesAdd.cpp) ----
  void ButtonAddClipartClick();
  void ButtonAddStickerClick();
  void BrowserPicturesClick();
  void BrowserPicturesDblClick();
  void BrowserPicturesKeyPress(int Key);
  void BrowserStickersClick();
  // The canvas's active layer when it is a sticker, else null.
  TPlxLayerPicture* ActiveSticker() const;
  // Sticker L shows File in place of its picture: one overlay undo step, nothing when it shows File.
  void ReplaceStickerPicture(TPlxLayerPicture* L, const QString& File);
  // Adds browser item Index as a sticker (at Time when not negative) with the window's redrawing held,
  // keeps it chosen and lets it replace the active sticker's picture.
  void AddStickerFromBrowser(int32_t Index, int64_t Time);
  // The user's choice of files for new layers through the open dialog (Filters, the first chosen;
  // Folder remembered); the overlay update bracket stays open when files were chosen.
  QStringList ChooseLayerFiles(const QStringList& Filters, QString& Folder);
  // The browser item under the last press: -2 empty space, -1 the Enter key, else its index.
  int32_t FDragPictureIndex = -2;
  // 1 while a drag from the browser has started.
  int32_t BrowserPicturesTag = 0;
  // ---- Dragging pictures (program/pictures/MainPicturesDrag.cpp) ----
  void BrowserPicturesMouseDown(int32_t X, int32_t Y, TMouseButton Button, TShiftState Shift);
  // The drag part of the browser's mouse move, with the left button held.
  void BrowserPicturesDragMove(int32_t X, int32_t Y);
  void BrowserPicturesMouseUp(int32_t X, int32_t Y);
  // A drag from the browser scrolls the timeline back to its overlay lanes when they are out of view.
  void PicturesBringLayerLanesIntoView();
  // Box: the drop box in the canvas's client coordinates.
  void PicturesCanvasDrop(int32_t Index, const QRect& Box);
  // X: the drop point in the timeline's client coordinates.
  void PicturesTimelineDrop(int32_t Index, int32_t X);
  // Over the animated-picture limit an animated GIF is refused, with the message; true then.
  bool PictureRefusedByGifLimit(const QString& File);
  static QString PictureUsageValue(const QString& File);
  bool FPicturesNewPos = false;
  QPoint FPicturesDownPos;
  QPoint FPicturesGrab;
  int32_t DragBrowserIndex = -1;
  void CreateTransitionPreview();
  // The rest of entering the page, after the page change (samples, category, spacing, hint, player).
  void TransitionsPageEntered();
  // Opens tool page Index when the project has clips; else tells the user to add some first.
  void OpenClipsPage(int32_t Index);
  // Puts the selected thumbnail S's transition on clip K, as a drop does (one undo step).
  void DropTransition(int32_t K, int32_t S);
  // The category list's hover and the hint strip's and the preview's resizes.
  void TransitionsEventFilter(QObject* Watched, QEvent* Event);
  void PanelCtgTransitionsCalcWidth();
  void DrawTransitionCategoryRow(class QPainter& Painter, const QRect& Rect, int32_t Index, bool Selected,
                                 bool Hovered);
  void ListBoxTransitionCtgMouseMove(int32_t X, int32_t Y);
  void ListBoxTransitionCtgMouseLeave();
  void ImageEnMViewTransitionsClick();
  void ImageEnMViewTransitionsDblClick();
  void ImageEnMViewTransitionsMouseDown(int32_t X, int32_t Y);
  void ImageEnMViewTransitionsMouseMove(int32_t X, int32_t Y, bool LeftDown);
  void ImageEnMViewTransitionsMouseUp(int32_t X, int32_t Y);
  void BitBtnSelectTransitionAllClick();
  void BitBtnRandomTransitionsClick();
  void TimerChangeTransitionTimer();
  void TimerTransitionHintTimer();
  void PanelTransitionResize();
  // The value of the usage event of thumbnail Item: its name with "\" as " ", else its position.
  QString TransitionEventValue(int32_t Item) const;
  // Preview.
  void FitTransitionPreviewImages();
  void ArrangeTransitionPreview(bool Force);
  void PlayerTransitionShow();
  void ImageEnMViewTransitionsImageSelect(int32_t Index);
  void ButtonTransitionPlayDblClick();
  void ButtonNextTransitionStepClick();
  void ButtonBackTransitionStepClick();
  void ProgressBarTransitionChangePosBegin(int64_t Position);
  void ProgressBarTransitionChangePos(int64_t Position);
  void PicShowPreviewStart(TBitmap32& Picture, TBitmap32& Screen);
  void PicShowPreviewProgress();
  void PicShowPreviewStop();
  void TimerPicShowTimer();
  void TimerInitPicShowImagesTimer();
  void ButtonFrameSaveTransitionClick();
  void UpdateTransitionStepButtons(int64_t Position);
  // The preview's effect: a mask effect (181..241) wants the page's mask.
  static bool TransitionPreviewMaskEffect(int32_t Style) { return Style >= 181 && Style <= 241; }
  // Builds the page's mask for the fitted first picture; a missing mask picture keeps the old one.
  void BuildPageTransitionMask();
  // ---- Settings mode, the page's buttons and the effect commands (program/transitions/MainEffectCommands.cpp) ----
  // The settings panel and the editor inside it (made on the first switch to settings mode).
  QWidget* PanelEffectSetting = nullptr;
  QWidget* PanelContainerFrame = nullptr;
  QWidget* PanelEffectBottom = nullptr;
  QWidget* PanelEffectPreview = nullptr;
  QWidget* PanelPresetEffects = nullptr;
  class TFormEditPreset* FormEditPreset = nullptr;
  // The page's mode ("Tag": 0 the gallery, 1 the settings), reset and save-preset buttons.
  QPushButton* SpeedButtonEffectsMode = nullptr;
  QPushButton* SpeedButtonEffectClear = nullptr;
  QPushButton* SpeedButtonSavePreset = nullptr;
  // ---- The effect preview clip (program/effects/MainEffectPreviewClip.cpp) ----
  // "Посмотреть эффект": made hidden; its click encodes the preview clip and plays it.
  QPushButton* SpeedButtonEffectPreview = nullptr;
  void SpeedButtonEffectPreviewClick();
  // The finished file's name, or "" when nothing was made (no clip, a DVD title, a refused task, a
  // cancel or an error; an error's message was shown).
  QString CreatePreviewVideo();
  bool FConvPreviewVideoException = false;
  QString FConvPreviewVideoError;
  // The run while it encodes, the player while it plays (not owned).
  class TEffectPreviewClipRun* FEffectPreviewRun = nullptr;
  class TPlayerFrm* FEffectPreviewPlayer = nullptr;
  // Set while the page fills the editor (a change then writes nothing back).
  bool ChangeEffectParams = false;
  int32_t EffectsMode() const;
  // The transition a timeline menu entry acts on: the clip under the last hit transition, else the
  // selected transition's clip; -1 for none.
  int32_t TransitionTarget() const;
  // After a transition length changed: offsets, status, position bar, cursor, envelopes, repaint.
  void TransitionsRefresh();
  void MI_EffectsDur1Click(QAction* Sender);
  void MI_EffectsCopyClick();
  void MI_EffectsLengthCopyClick();
  void MI_EffectsDeleteClick();
  void MI_DeleteAllEffectsClick();
  void SpeedButtonEffectClearClick();
  void DoPreview();
  void SpeedButtonEffectsModeClick();
  void SpeedButtonSavePresetClick();
  void PI_DELETE_PRESETClick();
  // Key=name lines written in UTF-8 through an atomic save; false (the old file kept) on failure.
  static bool SaveNameLines(const QString& File, const QStringList& Lines);
  // The editor's host.
  TVideoEffectsManager* HostEffects() override { return ManagerEffects.get(); }
  THistorySPManager* HostHistory() override { return HistoryManager.get(); }
  void HostSaveManagerEffect() override { SaveManagerEffect(); }
  void HostDoPreview() override { DoPreview(); }
  void HostMarkChanged() override;
  void HostUndoRedoTestEnable() override { UndoRedoTestEnable(); }
  int32_t HostClipCount() override;
  bool HostClipSelected() override;
  bool HostOverlayVideoSelected() override;
  bool HostOverlayVideosPresent() override;
  QSize HostClipOrigSize() override;
  void HostShowStrength(int32_t Alpha) override;
  QImage HostCurrentFrame() override;
  bool HostModified() override;
  void HostSetModified(bool Value) override;
  void HostRecreateScreen() override;
  QSize HostProjectRatio() override;
  float HostPageFormatWidth() override;
  bool HostLoadClipEffects(TVideoItem* Item) override;
  // The undo history's view of the editor.
  bool PresetEditorVisible() override;
  int32_t PresetEditorEffectIndex() override;
  void SetPresetEditorEffectIndex(int32_t Index) override;

  // ---- The titles page: text categories and styles (program/titles/MainTitleCatalogue.cpp, program/titles/MainTextPresets.cpp) ----
  void CreateTitlesPage();
  // The loaders in their order: the "new" markers and extra lists, the category icons, the text and
  // title categories, the text and title presets; then the browsers.
  void LoadTitlesCatalogue();
  void LoadTitlesCategoryIcons();
  void LoadTitlesCategories();
  void LoadTextPresets();
  void LoadTitlePresets();
  // The base names of the templates in the user's folder, in listing order.
  QStringList UserTitleTemplates() const;
  // The row "Мои шаблоны" after the packs' once the user's folder holds a template; whether it was
  // added now.
  bool AddUserTitleCategory();
  // The category lists as high as their rows, the column as wide as their names.
  void FitTitleCategoryLists();
  // The user's category's list of templates, read from their folder.
  void LoadUserTitlePresets();
  // Fills and sorts the never-shown master list of every full-frame template.
  void FillTitlesMasterList();
  void ExistsNewExtraTitles();
  static QString TitleCatalogueFolder();
  static QString TextStylesFolder();
  QString GetTitlesCategoryName(const QString& Key) const;
  bool IsTextPresetInCategory(int32_t Index, const QString& Name) const;
  // Copies the items of Source into Dest, filtered by the category chosen for Dest.
  void CopyTexts(class TImageEnMView* Source, class TImageEnMView* Dest, bool Resize);
  void FillTextPresetsBrowser(class TImageEnMView* View);
  void InitAddTextBrowser();
  // The rows of the three category lists; Hover the list's row under the mouse.
  void ListBoxSimpleTextCtgDrawItem(class QListWidget* List, class QPainter& P, const QRect& R, int32_t Row,
                                    bool Selected);
  void CategoryListMouseMove(class QListWidget* List, int32_t& Hover, int32_t X, int32_t Y);
  void CategoryListMouseLeave(class QListWidget* List, int32_t& Hover);
  bool TitlesEventFilter(QObject* Watched, QEvent* Event);
  void ListBoxSimpleTextCtgClick();
  // Type 1 the text styles, 2 the title templates.
  void ButtonsTitleClick(int32_t Type);
  // Refills a style browser for its category; the chosen style stays chosen by name and in view.
  void RefillTextBrowser(class TImageEnMView* Browser);
  QString TextStyleFileOfItem(class TImageEnMView* Browser, int32_t Index) const;
  // False when the style changed nothing.
  bool ApplyTextStyle(class TPlxLayerText* Layer, const QString& FileName);
  void ApplyTextStyleToActiveLayer(const QString& FileName);
  void BrowserAddTextClick();
  void ButtonAddTextClick();
  void BrowserAddTextDblClick();
  void BrowserAddTextMouseDown(int32_t X, int32_t Y, TMouseButton Button, TShiftState Shift);
  void BrowserAddTextDragMove(int32_t X, int32_t Y);
  void BrowserAddTextMouseUp(int32_t X, int32_t Y);
  // Box: the drop box in the canvas's client coordinates; X: the drop point in the timeline's.
  void TextCanvasDrop(const QRect& Box);
  void TextTimelineDrop(int32_t X);
  // One undo step around an addition of a text layer: the window's drawing and the timeline's
  // deselect event held; no step stays when nothing was added.
  void AddTextLayerStep(const std::function<void()>& Body);
  // With no clip on the storyboard: the message, and true.
  bool TextLayerNeedsClips();
  // A new text layer in the look every new text layer gets, on Page at its default box.
  class TPlxLayerText* NewTextLayer(TPlxPage* Page);
  // The box a canvas drop gives in page units; false when it lies off the page.
  bool CanvasDropBox(const QRect& Box, TFloatRect& Result) const;
  // After a text layer was added from the text styles: the text and animation window (while
  // ShowDlgAfterAddTextLayer is set; its box may clear it), then the usage event "NewAddText".
  void ShowAfterAddTextLayerDialog();
  bool IsAfterAddTextLayerDialogVisible() const;
  // ---- The title templates browser and the adding of titles (program/titles/MainTitles.cpp, program/titles/MainAddNewFile.cpp) ----
  void CreateTitleTemplatesPanel(class QVBoxLayout* Container);
  // The title templates shown in the page's place of the styles (the type 2 of the page).
  void ShowTitleTemplates(bool SaveSelectedIndex);
  // ---- The titles page's tutorial hints and small handlers (program/titles/MainTitlesPage.cpp) ----
  void TimerTitlesHintTimer();
  void TimerTextTitlesHintTimer();
  // Fills View with the templates of title folder Kind (and, for kind 1, of every pack); nothing
  // when it already holds Kind's items.
  void FillTitlesBrowser(class TImageEnMView* View, int32_t Kind);
  // The master list's order of two browser names: by category, then the "new" list, then naturally.
  int32_t CompareComplexTitles(const QString& A, const QString& B) const;
  // Copies the templates of the chosen title category from Source into Dest; with ExceptCtg, every
  // template outside those categories instead.
  void CopyTitles(class TImageEnMView* Source, class TImageEnMView* Dest, bool Resize,
                  const std::vector<int32_t>& ExceptCtg = {});
  // The chosen title category's row, -1 when none.
  int32_t SelectedTitleCategory() const;
  void ListBoxTitleCtgClick();
  void ImageEnTitlesMouseDown(int32_t X, int32_t Y, TMouseButton Button, TShiftState Shift);
  void ImageEnTitlesMouseMove(int32_t X, int32_t Y, TShiftState Shift);
  void ImageEnTitlesMouseUp(int32_t X, int32_t Y, TShiftState Shift);
  void ImageEnTitlesDblClick();
  void ImageEnTitlesImageSelect();
  // The queue name of item Index of Browser: its template's path without the extension.
  QString TitleQueueName(class TImageEnMView* Browser, int32_t Index) const;
  // Queues a template file (without its extension) as a title clip.
  void AddTitleToProject(const QString& FileName);
  // Adds the chosen templates of Browser as title clips, inserted from Index on when Drop is set; one
  // undo step; from three templates on with the progress window, whose Stop ends the loop.
  void AddNewFile(bool Drop, int32_t Index, class TImageEnMView* Browser);
  // ---- The title template preview over the player (program/titles/MainTitlePreview.cpp) ----
  void ShowTitlePreview(class TImageEnMView* View, int32_t Index);
  void ShowTitlePreviewPicture(int32_t Index);
  void PlayTitleTemplatePreview(const QString& FileName);
  // The preview picture File into the still preview at 1080 lines; false (and the message) when it
  // does not read.
  bool LoadTitlePreviewPicture(const QString& File);
  class TFrameTitleTemplatePlayer* FrameTitleTemplatePlayer = nullptr;
  void DestroyTitleTemplatePlayer();
  // Runs inside the adding of a dropped template when set (tests make it raise).
  static inline std::function<void()> AddTitleDropProbe;
  QWidget* PanelTitles = nullptr;
  QLabel* PanelHintTitlesTitle = nullptr;
  // ---- The titles page's strips, its how-to link and the new-effects banner (program/titles/MainTitlesPage.cpp) ----
  // The text styles' strip; both strips close for good with their buttons.
  void ButtonCloseHintTitlesTitleClick();
  void ButtonCloseHintTitlesTextClick();
  // A strip as high as its wrapped text (at least 40 pixels at scale 1) for its panel's width.
  void PanelTitlesResize();
  void PanelTitlesTextResize();
  // The strips' close buttons, their settings and the panels' resizes.
  void SetUpTitleStrips();
  // Under the title categories: the link to the how-to video, shown while its address is set.
  QWidget* PanelTitleWathVideo = nullptr;
  void CreateTitleWathVideo(class QVBoxLayout* Column);
  void PanelTitleWathVideoResize();
  void ImageButtonWathVideoClick();
  void UpdateTitleWathVideo();
  // The new-effects banner over the player shows while it was never closed and the site is set.
  void UpdateVideoEffectsStim();
  void ButtonCloseVideoEffectsStimClick();
  QLabel* PanelHintTitlesText = nullptr;
  QLabel* PanelCaptionTitle = nullptr;
  class TImageEnMView* ImageEnTitles = nullptr;
  class TImageEnMView* ImageEnTitlesComplex = nullptr;
  int32_t FDefTitlesTypeTag = 0;
  QPoint FDownMousePos;
  int32_t ImageEnTitlesStartIndex = -1;
  bool FAddingTitle = false;
  // Runs inside the creation of every new text layer when set (tests make it raise).
  static inline std::function<void()> TextLayerCreateProbe;
  QWidget* PanelTitlesMain = nullptr;
  QWidget* PanelTitleCtg = nullptr;
  QWidget* PanelTitlesContainer = nullptr;
  QWidget* PanelTitlesText = nullptr;
  QWidget* PanelTitlesType = nullptr;
  class QListWidget* ListBoxSimpleTextCtg = nullptr;
  class QListWidget* ListBoxTitleCtg = nullptr;
  class QListWidget* ListBoxCtgTextStyle = nullptr;
  class TImageEnMView* BrowserAddText = nullptr;
  class TImageEnMView* BrowserTextPresets = nullptr;
  class TImageEnMView* BrowserTextStyle = nullptr;
  QStringList AssociateTitleCtgNames;
  std::vector<QImage> Bitmap32ListCtgTitles;
  std::vector<QStringList> TitlePresetsLst, TextPresetsLst;
  std::unique_ptr<class TActionsNewTitles> ActionsNewTitles;
  std::unique_ptr<class TActionsNewCtgTitles> ActionsNewCtgTitles;
  int32_t FListSimpleTextCtgIndexMouse = -1;
  int32_t FListTitleCtgIndexMouse = -1;
  int32_t FListCtgTextStyleIndexMouse = -1;
  // The two category lists of the titles page act as one for the keyboard: each remembers its row
  // when a key goes down; the release of Down or End on the text list's last row moves on to the title
  // list, Up or Home on the title list's first row back. True when the key moved between the lists.
  void CategoryListKeyDown(class QListWidget* List);
  bool CategoryListKeyUp(class QListWidget* List, int32_t Key);
  int32_t FListSimpleTextCtgKeyIndex = -1;
  int32_t FListTitleCtgKeyIndex = -1;
  // The topmost shown text layer of the first page whose box holds the centre of Box (page units);
  // null for none.
  class TPlxLayerText* TextLayerAtDrop(const TFloatRect& Box) const;
  // 1 from a drag's start (or a canvas drop) until a style is next applied: that application is skipped.
  int32_t BrowserAddTextTag = 0;
  int32_t FDragTextStyleIndex = -1;
  // ---- The text layer's property page (program/titles/MainTextPage.cpp, program/titles/MainTextPageHandlers.cpp) ----
  void CreateTextPage();
  void SettingsTextToPanel();
  void ApplyTextPanelToLayer(bool Force, bool SizeLimit);
  void UpdateTextAlphaLabel();
  void UpdateLayerTrackTitle(TLayerTrack* Track);
  void ImageButtonTextOptionClick(int32_t Tab);
  void ListBoxCtgTextStyleClick();
  void BrowserTextStyleClick();
  // One undo step around Body on the active text layer (none when there is none): snapshot, lock,
  // Body, unlock and refresh, also when Body raises. Usage: the "EdText" value, sent by the rule of the
  // page (empty: none).
  void TextPageStep(QObject* Sender, const QString& Usage, const std::function<void()>& Body);
  void TextPageUsage(QObject* Sender, const QString& Value);
  void MemoTextChange(QObject* Sender);
  void ComboBoxFontsChange();
  void TextBoxVisit(QObject* Box, bool Entered);
  void ComboBoxFontSizeChange();
  void RadioButtonTextSolidClick(QObject* Sender);
  void ComboBoxTextGradientStyleChange();
  void ShapeTextSolidMouseDown(class TShape* Sender);
  void ShapeTextShadowMouseDown();
  void ShapeTextContureMouseDown();
  void CheckBoxTextShadowClick();
  void CheckBoxTextContureClick();
  void TrackBarTextAlphaChange();
  void AngleTextShadowChange();
  void ThickTextContureChange();
  // The page's own events (its scroll box's wheel, a press on its background); true when taken.
  bool TextPageEventFilter(QObject* Watched, QEvent* Event);
  // The wheel over the text page; true when the page took it.
  bool ScrollBoxPageTextMouseWheel(int32_t Delta);
  // A press on the page's background gives the scroll box the focus, so that the wheel scrolls it.
  void PanelPageTextOptionClick();
  // The colour dialog over the window; false when cancelled.
  bool ChooseTextColor(TColor& Color);
  class TPlxLayerText* ActiveTextLayer() const;
  QWidget* PanelTextOptions = nullptr;
  class QScrollArea* ScrollBoxPageText = nullptr;
  QWidget* PanelPageTextOption = nullptr;
  QWidget* PanelPageTextStyle = nullptr;
  QWidget* PanelPageTextAnimation = nullptr;
  TImageButton* ImageButtonTextOption = nullptr;
  TImageButton* ImageButtonTextStyle = nullptr;
  TImageButton* ImageButtonTextAnimation = nullptr;
  class QPlainTextEdit* MemoText = nullptr;
  class QFontComboBox* ComboBoxFonts = nullptr;
  class QComboBox* ComboBoxFontSize = nullptr;
  QPushButton* ButtonFontStyle1 = nullptr;
  QPushButton* ButtonFontStyle2 = nullptr;
  QPushButton* ButtonFontAlign1 = nullptr;
  QPushButton* ButtonFontAlign2 = nullptr;
  QPushButton* ButtonFontAlign3 = nullptr;
  class QCheckBox* CheckBoxProp1 = nullptr;
  class QRadioButton* RadioButtonTextSolid = nullptr;
  class QRadioButton* RadioButtonTextGradient = nullptr;
  class QRadioButton* RadioButtonTextTexture = nullptr;
  class TShape* ShapeTextSolid = nullptr;
  class QComboBox* ComboBoxTextGradientStyle = nullptr;
  class TShape* ShapeTextGradient1 = nullptr;
  class TShape* ShapeTextGradient2 = nullptr;
  class QLineEdit* EditTextTexture = nullptr;
  QPushButton* ButtonTextTexture = nullptr;
  class QCheckBox* CheckBoxTextShadow = nullptr;
  class TShape* ShapeTextShadow = nullptr;
  class TPosbarEx* AngleTextShadow = nullptr;
  class TPosbarEx* SizeTextShadow = nullptr;
  class TPosbarEx* TransparentTextShadow = nullptr;
  class TPosbarEx* SmoothTextShadow = nullptr;
  class QCheckBox* CheckBoxTextConture = nullptr;
  class TShape* ShapeTextConture = nullptr;
  class TPosbarEx* ThickTextConture = nullptr;
  class TPosbarEx* TrackBarTextAlpha = nullptr;
  QLabel* LabelTextAlpha = nullptr;
  // The size box's visit: 0 outside it, 1 entered, 2 after its first change (the snapshot taken).
  int32_t FFontSizeTag = 0;
  int32_t FFontsTag = 0;
  // 1 while the program ticks a check box of the page.
  int32_t FTextShadowTag = 0;
  int32_t FTextContureTag = 0;
  // A bar's drag holds its undo step open.
  bool FTextBarLocked = false;
  bool fTextChangeEndFlag = false;
  QObject* fOldEdTextSender = nullptr;
  // ---- The layer animation browsers of the text and picture pages (program/overlays/MainLayerAnimations.cpp) ----
  // Browsers are numbered 0 text in, 1 text out, 2 picture in, 3 picture out (their Tag).
  // The text page's animation tab, built into PanelPageTextAnimation.
  void CreateTextAnimationTab();
  // Fills a browser from Folder (empty: its own folder below Data/AnimLayer) with at least
  // LastIndex + 1 items, a placeholder for each missing picture; item 0 selected.
  void LoadLayerAnimations(class TImageEnMView* Browser, QString Folder, int32_t LastIndex);
  QString LayerAnimationsFolder(int32_t Browser) const;
  class TImageEnMView* AnimationBrowser(int32_t Browser) const;
  QLabel* AnimationDemo(int32_t Browser) const;
  // The user chose a kind in a browser: the page applied to the layer, the record's set written as
  // one undo step.
  void BrowserTextAnimationInImageSelect() { AnimationBrowserSelect(0); }
  void BrowserTextAnimationOutImageSelect() { AnimationBrowserSelect(1); }
  void BrowserClipartAnimationInImageSelect() { AnimationBrowserSelect(2); }
  void BrowserClipartAnimationOutImageSelect() { AnimationBrowserSelect(3); }
  void AnimationBrowserSelect(int32_t Browser);
  // The lanes' "Анимация титров" and "Анимация видео": the selected track's first layer made the
  // active one when none is, and its page opened on its animation tab.
  void ItemAnimLayerClick();
  // Selects Item of Browser without running its select handler (the program's own writes).
  void SelectAnimationItemQuietly(class TImageEnMView* Browser, int32_t Item);
  void BrowserAnimationImageDraw(int32_t Browser, int32_t Index, int32_t Left, int32_t Top, class QPainter& Canvas);
  // The pointer over a browser: the demonstration of the kind under it is armed on TimerGifAnim.
  void BrowserAnimationMouseMove(int32_t Browser, int32_t X, int32_t Y);
  void BrowserTextAnimationInMouseLeave();
  void StopAnimationGif();
  void PlayAnimationDemo(int32_t Browser, int32_t Index);
  // The text page's animation controls from the selected track's record.
  void TextAnimationToPanel();
  void DecimalSpinEditTextAnimTimeInChange(class TsVxDecimalSpinEdit* Sender);
  void DecimalSpinEditTextAnimTimeInUpClick(class TsVxDecimalSpinEdit* Sender);
  void DecimalSpinEditTextAnimTimeInDownClick(class TsVxDecimalSpinEdit* Sender);
  void DecimalSpinEditTextAnimTimeInExit(class TsVxDecimalSpinEdit* Sender);
  // The six direction boxes of the text page (fields as ClipartDirectionChange's) and its two ease
  // boxes.
  void TextDirectionChange(int32_t Field);
  class QComboBox* TextDirectionBox(int32_t Field) const;
  // The two pages' direction and ease boxes: Box's item into the record (a text page box also sends
  // its usage event).
  void AnimationDirectionChange(class QComboBox* Box, int32_t Field);
  void AnimationEaseChange(class QComboBox* Box, bool In);
  // The "program writes it" flag of a duration field of either page.
  int32_t* AnimTimeTag(class TsVxDecimalSpinEdit* Sender);
  class TImageEnMView* BrowserTextAnimationIn = nullptr;
  class TImageEnMView* BrowserTextAnimationOut = nullptr;
  class QComboBox* TextTypeInDirection = nullptr;
  class QComboBox* TextTypeOutDirection = nullptr;
  class QComboBox* TextRunLineHorizDirection = nullptr;
  class QComboBox* TextRunLineVertDirection = nullptr;
  class QComboBox* TextTypeDrawDirection = nullptr;
  class QComboBox* TextTypeEraseDirection = nullptr;
  class QComboBox* TextStartCornerDirection = nullptr;
  class QComboBox* TextMoveToCornerDirection = nullptr;
  class TsVxDecimalSpinEdit* DecimalSpinEditTextAnimTimeIn = nullptr;
  class TsVxDecimalSpinEdit* DecimalSpinEditTextAnimTimeOut = nullptr;
  QLabel* GifTextDemoIn = nullptr;
  QLabel* GifTextDemoOut = nullptr;
  // The picture behind the selected item of the four browsers.
  QImage ImageBrowserAnimSelect;
  int32_t FTextAnimTimeInTag = 0;
  int32_t FTextAnimTimeOutTag = 0;
  bool FQuietAnimationSelect = false;

private:
  // ==== Showing, closing and requests (program/window/MainShowClose.cpp, program/window/MainMessages.cpp) ====
  bool FClosed = false;
  // Set by a close the system asked for: the autosave copy stays for the next start.
  bool FKeepAutosave = false;
  bool FShownOnce = false;
  class QLocalServer* FRequestServer = nullptr;
  QStringList FRequests;
  std::unique_ptr<TEvent> FRequestEvent;
  std::unique_ptr<TEventWaitThread> EventWaitThread;
  void StartRequestListener();
  void StopRequestListener();
  // Stops the listener before the members above go (the wait thread must not outlive its event).
  struct TListenerStop {
    TMainForm* Form;
    ~TListenerStop() { Form->StopRequestListener(); }
  } FListenerStop{this};
};

// The main window while it exists (set by its constructor, cleared by its destructor); null in
// processes without one.
extern TMainForm* MainForm;
// Whether the main window's creation reached its checkpoint.
extern bool MainWindowCreated;
// A thumbnail or a library track is being dragged toward the timeline.
extern bool BrowserDragActive;
// The window waits for the click on the timeline that places the media just chosen; the clip index
// they go to (-1: after the last clip).
extern bool NewFilesPlacing;
// Adds the items Names (object name, caption) to Menu; an empty name or the caption "-" adds a
// separator. The item of Menu named Name, null when none.
void ToolsAddItems(QMenu* Menu, std::initializer_list<std::pair<const char*, const char16_t*>> Names);
QAction* ToolsItem(QMenu* Menu, const char* Name);
// The page buttons' look on a W x H button: dark fills, the latched one in the accent colour.
void SkinPageButton(TImageButton* Button, int32_t W, int32_t H);
extern int32_t NewFilesInsertIndex;
