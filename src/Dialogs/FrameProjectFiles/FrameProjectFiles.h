// The project media browser of the "Файлы" page: every media file registered in the project, as a
// thumbnail with its length and a check mark when the project uses it. The user sorts, selects and
// removes files, shows one in its folder or in the player, registers more through the open dialog and
// queues files for the timeline by menu, double click or Enter. Thumbnails and durations come from
// the thumbnail thread, the still of the selected file from the file-preview thread.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Dialogs/FrameProjectFiles/FrameProjectFilesThreads.h"
#include "engine/audio/SoundPreview.h"
#include "engine/preview/FrameFootagePlayer.h"
#include "engine/preview/StillPreviewControls.h"
#include "foundation/NaturalSort.h"
#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/InputTypes.h"

class QAction;
class QLabel;
class QMenu;
class QPainter;
class QProgressBar;
class QPushButton;
class QToolButton;
class TBassPlayer;
class TImageButton;
class TImageEnMView;
class TLabel;
class TPosbar;
class TObject;
class TProjectSplicer;
class TTimeLineEx;
class TTimer;

// The window's preview controls that the browser drives while its page is shown: the still picture
// with its title transport bar, and the sound strip (the shared sound preview's controls) played by
// the window's audio player.
struct TProjectFilesPreviewControls : TSoundPreviewControls {
  TStillPreviewControls Still;
  QWidget* PanelPlayerTitleBottom = nullptr;
  TLabel* LabelTitleTime = nullptr;
  TImageButton* ButtonPlayFullScreenTitle = nullptr;
  QWidget* PanelPlayerSound = nullptr;
};

// What the browser asks of the main window.
class IProjectFilesHost {
public:
  virtual ~IProjectFilesHost() = default;
  virtual TProjectSplicer* FilesEditor() = 0;
  virtual TTimeLineEx* FilesTimeLine() = 0;
  // The project player comes back in the preview area (its realign timer off).
  virtual void FilesPlayerShow() = 0;
  // The shared open dialog, set up for media files; empty when cancelled.
  virtual QStringList FilesOpenDialog() = 0;
  // The add-media queue: stop its timer and clear the music mode; one record; start the timer again.
  virtual void FilesQueueBegin() = 0;
  virtual void FilesEnqueue(int32_t Tag, int32_t Number, const QString& FileName) = 0;
  virtual void FilesQueueEnd() = 0;
  // Where queued clips go: set before a queueing.
  virtual void FilesSetPhotosOrVideos(bool Value) = 0;
  // The window's add of one file (queued as a clip or track by its kind).
  virtual void FilesAddFile(const QString& FileName) = 0;
  // The index of a picture layer of the overlay document showing FileName, -1 when none.
  virtual int32_t FilesFindPictureLayer(const QString& FileName) = 0;
  virtual void FilesAlignThumbnails(TImageEnMView* View) = 0;
  // The information balloon with its lower right corner at Global.
  virtual void FilesShowHintInfo(const QPoint& Global) = 0;
  // The add-media panel goes back to its files page (after the last file left the list).
  virtual void FilesShowFilesPage() = 0;
  virtual void FilesOpenPlayer(const QString& FileName) = 0;
  virtual void FilesFileInfo(const QString& FileName, int32_t Kind) = 0;
  // The still of the selected file in the preview area; an empty bitmap shows the project player.
  virtual void FilesShowStill(const TBitmap32& Bitmap, bool Video) = 0;
  virtual int32_t FilesStillHeight() = 0;
  // A drag of Files onto the timeline. DragPoint is the drag picture's left edge at the pointer's
  // height, in global coordinates; the picture hangs PictureDy above it. A null Picture stands for
  // several files. The drop ends the drag wherever it lands.
  virtual void FilesDragStart(const QStringList& Files, const QImage& Picture, const QPoint& DragPoint,
                              int32_t PictureDy) = 0;
  virtual void FilesDragMove(const QPoint& DragPoint) = 0;
  virtual void FilesDragDrop(const QPoint& DragPoint) = 0;
  // ---- The preview ----
  // The still preview comes in the player's place (its transport bar hidden); nothing when it shows.
  virtual void FilesStillShow() = 0;
  // The sound preview comes in the player's place, its controls refreshed and its timer on.
  virtual void FilesPlayerSoundShow() = 0;
  // The window's Files page is the active one.
  virtual bool FilesPageActive() = 0;
  // Full screen on or off, the still preview kept; only the switch (no pause, no resume).
  virtual void FilesSetFullScreen(bool Full) = 0;
  virtual bool FilesFullScreen() = 0;
  // The window's frame-save dialog with Proposed as the name; empty when cancelled.
  virtual QString FilesSaveFrameDialog(const QString& Proposed) = 0;
  // Writes Picture: ".bmp" in any case by our bitmap writer, else by the extension's format.
  virtual bool FilesSaveFramePicture(const TBitmap32& Picture, const QString& FileName, QString& Error) = 0;
  // The saved-file window (open the file or its folder).
  virtual void FilesFrameSaved(const QString& FileName) = 0;
};

enum TTypeSortFiles : int32_t { tsfNoSort, tsfName, tsfType, tsfTime, tsfDuration };

class TFrameProjectFiles : public QWidget {
  Q_OBJECT
public:
  TFrameProjectFiles(IProjectFilesHost* Host, QWidget* Parent = nullptr);
  ~TFrameProjectFiles() override;

  // ---- Operations of the panel and the window ----
  void InitImageEnFiles();
  void ClearImageEnFiles();
  void ButtonDeleteUpdate();
  // The index of the item whose path is exactly FileName, -1 when none.
  int32_t ImageEnFilesFileExists(const QString& FileName) const;
  bool TestAddFile(const QString& FileName) const;
  void MI_DeleteClick();
  // While the window saves a video the thumbnails wait (a decode under way ends at once and is made
  // again later): true when this call stopped them, and only then does ReleaseThumbnails take them up
  // again.
  bool HoldThumbnails();
  void ReleaseThumbnails();

  // ---- Preview of the selected file (FrameProjectFilesPreview.cpp) ----
  // The controls the preview drives; set once, when the window binds them.
  void BindPreviewControls(const TProjectFilesPreviewControls& Controls);
  // Stops the video preview; every other playback in the program starts with it.
  void StopVideo();
  // The big play button: the current item's file as video.
  void PlayVideo();
  void StartPlayVideoFile(const QString& FileName);
  void ButtonVideoPlayClick();
  void ButtonBackVideoStepClick();
  void ButtonNextVideoStepClick();
  void ProgressBarVideoChangePosBegin();
  void ProgressBarVideoChangePosMoving();
  void ProgressBarVideoChangePosEnd();
  void ButtonMuteTitleClick();
  void UpdateMuteTitleButton();
  void ButtonTitleFrameSaveClick();
  void ButtonPlayFullScreenTitleClick();
  void SetTitleFullScreen(bool Full);
  void ButtonSoundPlayClick();
  void ButtonBackSoundStepClick();
  void ButtonNextSoundStepClick();
  void ProgressBarSoundChangePosBegin();
  void ProgressBarSoundChangePosMoving();
  void ProgressBarSoundChangePosEnd();
  void TimerVideoProgressTimer();
  void TimerSoundProgressTimer();
  void SeekTimerTimer();
  // The preview player's position (microseconds) and state.
  void PlayerPositionEvent(int64_t Position);
  void PlayerStateEvent(int32_t State);
  // "Кадр <name> (hh-mm-ss.mmm)" for the preview player's file at the bar's position.
  QString FrameSaveName() const;

  // ---- Handlers ----
  void ImageEnFilesClick();
  void ImageEnFilesDblClick();
  void ImageEnFilesKeyPress(int32_t Key);
  void ImageEnFilesMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void ImageEnFilesMouseMove(TShiftState Shift, int32_t X, int32_t Y);
  void ImageEnFilesMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void ImageEnFilesMouseLeave();
  // The left button held: a drag starts beyond 4 pixels from the press on an item, then follows.
  void ImageEnFilesDragMove(int32_t X, int32_t Y);
  // The release of a drag.
  void ImageEnFilesDragDrop(int32_t X, int32_t Y);
  void ImageEnFilesImageDraw2(int32_t Index, int32_t Left, int32_t Top, QPainter& Canvas);
  void ImageEnFilesImageSelect(int32_t Index);
  void ImageEnFilesImageDeselect(int32_t Index);
  void SpeedButtonAddFileClick(QObject* Sender);
  // The file dialog: the chosen files that may join are listed and selected. False when nothing
  // was chosen.
  bool ButtonAddFilesClick();
  void ButtonDeleteClick();
  void ButtonInfoClick();
  void SpeedButtonSortClick();
  void PopupMenuSortFilesPopup();
  void PopupMenuActionFilesPopup();
  void MI_SortNameClick();
  void MI_AddBgnClick();
  void MI_AddEndClick();
  void MI_InsertClick();
  void MI_ShowDirectoryClick();
  void MI_OpenPlayerClick();
  void MI_FileInfoClick();
  void TimerFilesNotExistsTimer();

  // ---- Internal, open to the tests ----
  void QueueSelectedFiles();
  // -1 when the item at Index1 goes first, 1 when it goes after, 0 when equal.
  int CompareProjectFiles(int32_t Index1, int32_t Index2) const;
  void SortFiles();
  int32_t FindFileInProject(const QString& FileName, int32_t Tag) const;
  // The kind of a file by its extension (0 picture, 1 audio, 2 video).
  static int32_t KindOfFile(const QString& FileName);
  // The rank of a kind in the type sort: video 1, picture 2, audio 3.
  static int32_t KindRank(int32_t Kind);
  // The last-write time of the file as a packed DOS date-time, -1 when it cannot be read.
  static int64_t FileDosDateTime(const QString& FileName);
  // The selected items, else the current one alone; in selection order.
  std::vector<int32_t> DraggedOrSelected() const;
  // The current item (-1 for none).
  int32_t CurrentItem() const;

  TImageEnMView* ImageEnFiles = nullptr;
  QWidget* PanelProjectFiles = nullptr;
  QWidget* PanelBrowserFiles = nullptr;
  QWidget* PanelHintFiles = nullptr;
  QPushButton* ButtonAddFiles = nullptr;
  QLabel* LabelHintFiles = nullptr;
  QPushButton* ButtonDelete = nullptr;
  QToolButton* ButtonInfo = nullptr;
  QToolButton* SpeedButtonSort = nullptr;
  QWidget* PanelLoadFiles = nullptr;
  QProgressBar* ProgressBarLoadItems = nullptr;
  QMenu* PopupMenuSortFiles = nullptr;
  QAction* MI_SortAddTime = nullptr;
  QAction* MI_SortName = nullptr;
  QAction* MI_SortType = nullptr;
  QAction* MI_SortTime = nullptr;
  QAction* MI_SortAsc = nullptr;
  QAction* MI_SortDesc = nullptr;
  QMenu* PopupMenuActionFiles = nullptr;
  QAction* MI_AddBgn = nullptr;
  QAction* MI_AddEnd = nullptr;
  QAction* MI_AddPrj = nullptr;
  QAction* MI_Insert = nullptr;
  QAction* MI_ShowDirectory = nullptr;
  QAction* MI_OpenPlayer = nullptr;
  QAction* MI_FileInfo = nullptr;
  QAction* MI_Delete = nullptr;
  TTimer* TimerFilesNotExists = nullptr;
  TTimer* TimerVideoProgress = nullptr;
  TTimer* SeekTimer = nullptr;
  TTimer* TimerSoundProgress = nullptr;
  // The video preview player: made on first need, stopped and hidden between selections.
  QPointer<TFramePlayerFootage> FFramePlayerVideo;
  TProjectFilesPreviewControls FPreview;
  TSoundPreview FSoundPreview;
  // Where the deferred seek of the bar goes, in microseconds.
  int64_t FSeekTime = 0;

  TTypeSortFiles fTypeSortFiles = tsfName;
  TSortingDirection fSortingDirection = sdAscending;
  TBitmap32 NoLoadImgPhoto;
  TBitmap32 NoLoadImgVideo;
  std::unique_ptr<TThreadPreview> ThreadPreview;
  std::unique_ptr<TThreadFilePreview> ThreadFilePreview;

  // Press state of the mouse handlers.
  TPoint OldPosition;
  TPoint FDownMousePos;
  TPoint FPosition;
  bool FNewPos = false;
  int32_t MouseDx = 0;
  int32_t MouseDy = 0;
  int32_t ImageEnFilesStartIndex = -1;
  int32_t FImageEnFilesMouseIndex = -1;
  // The grid's Tag: a double click on empty space ran the add command.
  int32_t ImageEnFilesTag = 0;

  // Test seam: raises inside QueueSelectedFiles' appends when set.
  std::function<void()> OnQueueAppend;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void BuildControls();
  void BuildPlaceholders();
  void ReadSortSettings();
  void WriteSortSettings();
  void RunQueue(int32_t InsertIndex);
  void ShowFileMissing();
  std::optional<TPreviewJob> PickNextPreview();
  void StorePreview(TPreviewResult& Result);
  TPreviewPickCursor FPickCursor;
  void ShowFilePreview(TFilePreviewResult& Result);
  void CreatePreviewPlayer();
  bool PreviewPlaying() const;
  // Pauses a playing preview player: the round play button back, the play button released.
  void PausePreview();
  void ShowTitleTime();
  // Waits, pumping events without user input, while the player still seeks; at most a second.
  void WaitSeekEnd();
  // The sound preview's opening of the current item; false after the error box.
  bool OpenSoundItem(bool Report);
  bool FileOf(int32_t Index, QString& FileName) const;

  IProjectFilesHost* FHost = nullptr;
  TBitmap32 fBmpDraw;
  QImage FStubs[3];
  // The selection bracket of a re-sort: names (bottom texts) to select again.
  QStringList FSortNames;
};
