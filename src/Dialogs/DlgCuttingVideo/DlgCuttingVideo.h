// The video cutting tool: one source video cut into fragments, each saved as a file of its own,
// without a project. A resizable modal window in three pages: the source (an open dialog or a dropped
// file, shown as one still with its aspect-ratio menu), the fragments (a list of fragments edited
// with two markers on a zoomable time-position bar under an embedded player, two time fields, set
// and one-frame buttons) and the save (the fragments copied in the source's own format, or through
// the export dialog's presets and quality pages in any format it offers).
//
// While the window exists it reports itself through SetCuttingVideoOpen (and, while a save in the
// source format is prepared or runs, SetCuttingSourceFormat), so that the export dialog and the
// render form switch to its mode; it is the export dialog's host (its presets and quality pages) and
// the render form's preview source.
//
// Sources: DlgCuttingVideo.cpp (the window, its pages, opening a source, drag and drop, hint and
// placement), DlgCuttingVideoFragments.cpp (fragments, markers, time fields, rows), ...Player.cpp
// (the player, its seeks and steps, the volume pop-up), ...Save.cpp (the two saves and the export
// pages), ...Preview.cpp (the source's still and its aspect ratio).
//
// Times: fragments, markers and the bar in milliseconds of the source; player positions, seeks and
// the frame duration in microseconds. Everything runs on the user-interface thread; the player's
// events are posted there. No handler lets an exception out: the player is stopped, the pop-up
// hidden and the main window enabled on every way out.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "Dialogs/DlgCreateVideo/ExportHost.h"
#include "engine/render/RenderJob.h"
#include "platform/base/Types.h"
#include "platform/media/FFmpegUtils.h"

class QCommandLinkButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QStackedWidget;
class QWidget;
class IProjectHost;
class TBitmap32List;
class TFFDecoder;
class TFFEncoder;
class TFFPlayer;
class TFormCreateVideo;
class TImageButton;
class TPanel;
class TRegistry;
class TPosbar;
class TRenderTargetWidget;
class TTimePosbar;
class TTimer;
class TVideoItemFile;

// ---- The fragments and their arithmetic ----

// One fragment: begin and end in the source (ms) and the thumbnail of its first frame.
struct TCutRec {
  int64_t CutBegin = 0;
  int64_t CutEnd = 0;
  QImage Bitmap;
};

// The frame grid of a source: fd microseconds a frame (all divisions whole). fdm: whole
// milliseconds of a frame; fdu: rounded up. Snap(t): the start of the frame holding t (ms), in whole
// milliseconds; SnapPlus: Snap, plus fdm when Snap(t) lies fdm or more below t.
struct TCutFrameGrid {
  int64_t fd = 40000;
  int64_t fdm() const { return fd / 1000; }
  int64_t fdu() const { return fd / 1000 + (fd % 1000 > 0 ? 1 : 0); }
  int64_t Snap(int64_t t) const { return t * 1000 / fd * fd / 1000; }
  int64_t SnapPlus(int64_t t) const { return t - Snap(t) >= fdm() ? Snap(t) + fdm() : Snap(t); }
};

// The begin and end markers of the fragment being edited (ms).
struct TCutMarkers {
  int64_t Begin = 0;
  int64_t End = 0;
};

// Which markers a rule moved.
enum : int32_t { cmBegin = 1, cmEnd = 2 };

// The rules by which the markers follow the player, the time fields and the one-frame buttons: every
// time snapped to the frame grid, a marker that would pass the other one pushing it. StartTime and
// EndTime: the bar's range (ms); FileDuration: the source's length (µs). Each rule answers the
// markers it moved (cmBegin | cmEnd).
struct TCutMarkerRules {
  TCutFrameGrid Grid;
  int64_t StartTime = 0;
  int64_t EndTime = 0;
  int64_t FileDuration = 0;

  int32_t SetBeginAtPlayer(TCutMarkers& M, int64_t p) const;
  int32_t SetEndAtPlayer(TCutMarkers& M, int64_t p) const;
  // A typed time a (ms, 0 or more).
  int32_t CommitBegin(TCutMarkers& M, int64_t a) const;
  int32_t CommitEnd(TCutMarkers& M, int64_t a) const;
  int32_t BeginEarlier(TCutMarkers& M) const;
  int32_t BeginLater(TCutMarkers& M) const;
  int32_t EndEarlier(TCutMarkers& M) const;
  int32_t EndLater(TCutMarkers& M) const;
  // The player's target (µs) for a marker dragged to t (ms): the start of its frame, the next frame
  // when t lies at or after that frame's end in whole milliseconds.
  int64_t DragSeekTarget(int64_t t) const;
  // A player position t (µs) on the grid: to the nearest frame, not beyond EndTime.
  int64_t RoundPosition(int64_t t) const;
};

// Where a new fragment goes: its row, its times, and whether it is inserted before the rows after it.
struct TCutAddPlan {
  int32_t Index = 0;
  int64_t Begin = 0;
  int64_t End = 0;
  bool Insert = false;
};
// A new fragment after the selected row (-1 none) of Cuts, on a grid of fd µs, in a source of
// FileDuration µs: the first one covers the source; after the last row (or none) it starts where the
// last one ends; after a row followed by a gap of more than two frames it fills the gap; a begin at
// or past the source's end takes the begin of the fragment before it.
TCutAddPlan PlanAddFragment(const std::vector<TCutRec>& Cuts, int32_t Selected, int64_t fd, int64_t FileDuration);
// Deletes the selected row of Cuts (nothing with no selection or fewer than two rows); answers the
// row to select then, -1 when nothing was deleted.
int32_t DeleteFragmentAt(std::vector<TCutRec>& Cuts, int32_t Selected);

// The second line of a fragment's row: begin and end as hh:mm:ss joined by " - ".
QString CutRowTimesText(int64_t CutBegin, int64_t CutEnd);
// The third line: the length d (ms) in parentheses: below a second "(" + d + " мс)"; below a minute
// "(" + seconds + " сек." + milliseconds + " мс)"; else the spoken duration.
QString CutRowLengthText(int64_t d);
// A time of the fields and labels: hh:mm:ss.mmm.
QString CutTimeText(int64_t Ms);

// The source's frame duration (µs) from the player: trunc(Seconds x 10^6); when that is 0 or the
// file is interlaced, den x 10^6 div num of Rate (40000 when num is 0 or den not positive); a value
// still not positive, or a rate that is no number, gives 40000.
int32_t CutFrameDuration(double Seconds, bool Interlaced, AVRational Rate);

// The drag of files over the window: exactly one name, a media file with a video extension (no
// folder, project or sound), on the source page.
bool CutDragOnlyVideos(const QStringList& Names);
bool CutDragAccepted(int32_t Page, const QStringList& Names);

// The save dialog's proposal for a fragment file of Ext: the source's name without its folder, every
// occurrence of its extension removed, + "-Обрезка #XX" + Ext.
QString CuttingProposedName(const QString& VideoFile, const QString& Ext);

// The output size of the tool for the export pages: the displayed size, its sides exchanged when the
// turn (the clip's plus the file's) is neither 0 nor 180; with Even an odd height raised by one and
// the width following.
TPoint CuttingOutputSize(TPoint VideoSize, int32_t Turn, bool Even);

// ---- The window ----

class TFormCuttingVideo : public QDialog, public IExportHost, public IRenderCuttingPreview {
  Q_OBJECT
public:
  // Host: the main window (the start panel, its open dialog's folder, the deinterlacing switch, the
  // "a video was made" flag, the timeline's scroll pictures); may be null in tests.
  explicit TFormCuttingVideo(QWidget* Owner, IProjectHost* Host);
  ~TFormCuttingVideo() override;

  enum : int32_t { pageSelectVideo = 0, pageCutting = 1, pageCreate = 2 };

  // ---- Controls ----
  TPanel* PanelTop = nullptr;
  QLabel* LabelPage = nullptr;
  QLabel* ImagePage = nullptr;
  TPanel* PanelBottom = nullptr;
  QPushButton* ButtonWatchVideo = nullptr;
  QPushButton* ButtonBack = nullptr;
  QPushButton* ButtonNext = nullptr;
  QPushButton* ButtonSave = nullptr;
  QPushButton* ButtonClose = nullptr;
  QStackedWidget* PageControl = nullptr;
  QWidget* PanelPageSelectVideo = nullptr;
  QWidget* PanelPageCutting = nullptr;
  QWidget* PanelPageCreate = nullptr;
  // The source page.
  TPanel* sPanelVideoMain = nullptr;
  TPanel* sPanelVideo = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Image2 = nullptr;
  QPushButton* sBitBtnAddVideo = nullptr;
  QMenu* PopupMenuVideo = nullptr;
  QMenu* PopupMenuVideoDARItems = nullptr;
  QAction* PopupMenuVideoDARAuto = nullptr;
  QAction* PopupMenuVideoDAR4_3 = nullptr;
  QAction* PopupMenuVideoDAR5_4 = nullptr;
  QAction* PopupMenuVideoDAR16_9 = nullptr;
  // The cutting page: hint, player and bar.
  TPanel* PanelHint = nullptr;
  QLabel* ImageInfo1 = nullptr;
  QLabel* LabelHint = nullptr;
  QPushButton* ButtonCloseHint = nullptr;
  TRenderTargetWidget* Panel1 = nullptr;
  TPanel* PlayerBottomPanel = nullptr;
  QLabel* LabelCurTime = nullptr;
  QLabel* LabelDuration = nullptr;
  TTimePosbar* TimePosbar = nullptr;
  TPosbar* PosbarScale = nullptr;
  TImageButton* ButtonTimePosbarScale1 = nullptr;
  TImageButton* ButtonTimePosbarScale2 = nullptr;
  TImageButton* ButtonMute = nullptr;
  TPanel* PanelPlayerBottomBtns = nullptr;
  TImageButton* ButtonBackStep = nullptr;
  TImageButton* ButtonPlay = nullptr;
  TImageButton* ButtonNextStep = nullptr;
  // The cutting page: the fragment's controls and the list.
  TPanel* sPaneCutBgnEnd = nullptr;
  QPushButton* CutBeginButton = nullptr;
  QPushButton* CutEndButton = nullptr;
  TImageButton* ButtonCutBeginDown = nullptr;
  TImageButton* ButtonCutBeginUp = nullptr;
  TImageButton* ButtonCutEndDown = nullptr;
  TImageButton* ButtonCutEndUp = nullptr;
  QLineEdit* CutBeginEdit = nullptr;
  QLineEdit* CutEndEdit = nullptr;
  int32_t CutBeginEditTag = 0;
  int32_t CutEndEditTag = 0;
  TPanel* sPanelCutList = nullptr;
  QLabel* LabelSavedFragments = nullptr;
  QListWidget* ListBoxCutting = nullptr;
  int32_t ListBoxCuttingTag = 0;
  QPushButton* ButtonAddCutting = nullptr;
  // The save page.
  QWidget* PanelVideoButtons = nullptr;
  QCommandLinkButton* ButtonSourceFormat = nullptr;
  QCommandLinkButton* ButtonOtherFormats = nullptr;
  int32_t ButtonSourceFormatTag = 0;
  // Timers: the delayed seek (200 ms), the first seek (400 ms), one refresh of the time label
  // (200 ms).
  TTimer* SeekTimer_ = nullptr;
  TTimer* TimerSeekPosition = nullptr;
  TTimer* TimerPosition = nullptr;

  // ---- State ----
  IProjectHost* FHost = nullptr;
  int64_t FDuration = 0;
  bool PausePlayer = true;
  std::unique_ptr<TFFDecoder> DecoderNew;
  int64_t FSeekPosition = 0;
  bool fConvSrcFormat = false;
  bool FHourOut = false;
  bool FChangeTimePosition = false;
  int32_t FFrameDuration = 40000;
  bool FPlayerMute = false;
  int32_t FPlayerAudioVolume = 128;
  int64_t FPlayerStopTime = -1;
  int32_t FListBoxCuttingIndexMouse = -1;
  int32_t FAngleRotate = 0;
  int32_t CategorySelect = 0;
  int32_t ModeSelect = 0;
  int32_t OldItemIndex = -2;
  bool isDVD = false;
  bool IsDragOnlyVideos = false;
  QPoint FDragLastPoint;
  bool FDatabaseLoaded = false;
  std::unique_ptr<TVideoItemFile> Video;
  int32_t VideoWidth = 0;
  int32_t VideoHeigth = 0;
  std::vector<TCutRec> CutArray;
  std::unique_ptr<TFFPlayer> FFPlayer;
  int32_t FFPlayerTag = 0;
  int32_t TimePosbarTag = 0;
  int32_t ButtonBackStepTag = 0;
  int32_t ButtonNextStepTag = 0;
  // The encoder of the source-format test.
  std::unique_ptr<TFFEncoder> FFEncoderNew;
  // The export dialog of the save that runs (null between saves).
  QPointer<TFormCreateVideo> ExportDialog;
  // Opens the file dialog of "Выбрать видео для нарезки..." (tests answer it), returning the chosen
  // file or "" when cancelled; the default shows OpenVideoDialog centred over the tool.
  std::function<QString()> AskSourceFile;
  // Shows a message (an information box unless replaced).
  std::function<void(const QString& Text, uint32_t Flags)> ShowMessage;
  // Sends a usage event (the tracking client unless replaced).
  std::function<void(const QString& Event, const QString& Value)> SendUsage;

  // The registry values of the window, in the program's "Settings" key.
  static constexpr const char* HintValue = "FormCuttingVideoHint";
  static bool OpenSettingsKey(TRegistry& Registry);

  // ---- The window, its pages, the source (DlgCuttingVideo.cpp) ----
  int32_t ActivePage() const;
  void SetActivePage(int32_t Page);
  void PageControlChange();
  void ButtonNextClick();
  void ButtonBackClick();
  void ButtonCloseClick();
  void ButtonCloseHintClick();
  void ButtonWatchVideoClick();
  void sBitBtnAddVideoClick();
  void OpenSourceVideo(const QString& FileName);
  // Drag and drop of file names (what the Qt events hand on): the answer of the enter and the move
  // (true: a drop here is welcome), the leave, and the drop at Point (client coordinates).
  bool DragEnter(const QStringList& Names, const QPoint& Point);
  bool DragOver(const QPoint& Point);
  void DragLeave();
  bool Drop(const QStringList& Names);
  // The source page's panel lit for a welcome drag.
  bool DropHighlighted() const { return FDropHighlighted; }
  // The placement values read at creation and written on close in the normal state.
  void ReadPlacement();
  void WritePlacement();
  void FormClose();

  // ---- Fragments (DlgCuttingVideoFragments.cpp) ----
  void ClearFragments();
  void AddFragment();
  void DeleteFragment();
  void SelectFragment();
  void StoreMarkersInFragment(bool RenewThumbnail);
  void UpdateFragmentThumbnail(int32_t Index);
  bool GetVideoBitmap(int64_t Position, QImage& ABitmap, bool Precision);
  TCutMarkerRules MarkerRules() const;
  TCutMarkers Markers() const;
  void SetMarkers(const TCutMarkers& M, int32_t Changed);
  void ButtonAddCuttingClick();
  void ListBoxCuttingClick();
  void ListBoxCuttingMouseMove(const QPoint& Point);
  void ListBoxCuttingMouseLeave();
  void CutBeginButtonClick();
  void CutEndButtonClick();
  void CutBeginEditExit();
  void CutEndEditExit();
  void CutBeginEditChange();
  void CutEndEditChange();
  void SpinBeginBtnDownClick();
  void SpinBeginBtnUpClick();
  void SpinEndBtnDownClick();
  void SpinEndBtnUpClick();
  void TimePosbarSelectMarker();
  void TimePosbarMoveMarker(int32_t MarkerIndex, int64_t NewTime);
  void TimePosbarAfterMoveMarker(int32_t MarkerIndex, int64_t NewTime);
  void TimePosbarMouseUp();
  // The row's box inside the list's item rectangle, and the delete zone of the selected row.
  static QRect CutRowBox(const QRect& Item);
  static QRect CutRowDeleteZone(const QRect& Item);
  // Paints row Index into Rect (the list's owner draw).
  void ListBoxCuttingDrawItem(QPainter& Canvas, int32_t Index, const QRect& Rect, bool Selected);

  // ---- The player (DlgCuttingVideoPlayer.cpp) ----
  void OpenSourceInPlayer();
  void SetPlayerFilters(bool Interlaced);
  void ButtonPlayClick();
  void ButtonBackStepClick();
  void ButtonNextStepClick();
  void StepBackFrame();
  void StepNextFrame();
  void SyncTimePosbar();
  // The position event (t in µs): from the player, or from the tool itself to move the display
  // without playing.
  void FFPlayerPosition(bool FromPlayer, int64_t t);
  void FFPlayerState(int32_t State);
  void TimePosbarBeginChangeTime();
  void TimePosbarMoveChangeTime();
  void TimePosbarEndChangeTime();
  void TimePosbarChangeScale();
  void SeekTimer_Timer();
  void TimerSeekPositionTimer();
  void TimerPositionTimer();
  void ButtonMuteClick();
  void PlayerVolumeChange(bool NewMute, int32_t NewVolume);
  // Pauses what plays: the play button toggled when it is down, else the player paused.
  void PausePlayback();
  // The next-frame button: enabled while the position is before the last frame.
  void RefreshNextFrameButton();
  void Panel1Resize();
  void PlayerBottomPanelResize();

  // ---- Saving (DlgCuttingVideoSave.cpp) ----
  void ButtonSourceFormatClick();
  void ButtonOtherFormatsClick();
  bool CanSaveInSourceFormat();
  void ShowPagePresets(int32_t CategoryIndex, bool OnlyCreate) override;
  void ShowPageQuality(int32_t Mode) override;
  void GetImages() override {}
  QString ProposedFileName(const QString& Ext) const override;
  // Makes the export dialog of a save (the common preparation) and stores it in ExportDialog.
  TFormCreateVideo* PrepareExportDialog();
  void AdaptExportDialogLook(TFormCreateVideo* Dialog);
  // Runs the export dialog modally with the tool hidden, then frees it; its modal result (0 after an
  // exception).
  int32_t RunExportDialog(TFormCreateVideo* Dialog);
  // Frees the export dialog of a save, if one is left, and forgets it.
  void DropExportDialog();
  // The save dialog of a save in the source format: the chosen name, "" when cancelled (tests answer
  // it).
  std::function<QString(const QString& Proposed, const QString& Filter, const QString& Title)> AskSourceFormatFile;

  // ---- IRenderCuttingPreview ----
  bool GetVideoBitmap(int64_t PTS, TBitmap32& Picture) override;
  TFloatPoint DARInfo() override;
  int32_t AngleRotate() override;

  // ---- The source's still (DlgCuttingVideoPreview.cpp) ----
  bool BuildSourcePreview(const QString& FileName);
  void PanelPageSelectVideoResize();
  void PopupMenuVideoPopup();
  void PopupMenuVideoDARAutoClick();
  void SetUserAspect(int32_t A, int32_t B);
  // The caption under the still: Name, shortened to Width pixels of the font as the still shows it.
  static QString ShortenedCaption(const QString& Name, int32_t Width, const QFontMetrics& Metrics);

  bool SourceOpen() const;

  // Every way the window closes (its buttons, Esc, a completed save) ends in FormClose.
  void done(int Result) override;

protected:
  void closeEvent(QCloseEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dragLeaveEvent(QDragLeaveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void BuildSourcePage();
  void BuildCuttingPage();
  void BuildSavePage();
  void BuildBottomBar();
  void MakeTimers();
  void SkinTimePosbar();
  // The buttons of the bottom bar after a page switch.
  void ArrangeButtons();
  void SetPlayControlsEnabled(bool Enabled);
  void ShowEditTimes(int32_t Changed);
  // The markers of the bar as the markers of the fragment (and back).
  void RefreshMarkers();
  // A seek of the player, errors ignored.
  void SeekPlayer(int64_t PTS, bool Wait);
  // The dialog's Next button's shape of the time fields: reads a typed time (blanks as "0"), -1
  // for an empty text.
  static int64_t TypedTime(const QLineEdit* Edit);
  void ResetSourceState();

  bool FDropHighlighted = false;
  bool FClosed = false;
  QString FShownPreviewName;
  QImage FPreviewFrame;
  std::unique_ptr<TBitmap32List> FTimePosbarPictures;
  QString FBeginEditText;  // the begin field's text when it was last shown
};

// The tool while it exists (null otherwise).
extern TFormCuttingVideo* FormCuttingVideo;

// Runs the tool modally over Owner with the main window as Host, and frees it; the modal result.
int32_t ShowCuttingVideo(QWidget* Owner, IProjectHost* Host);
