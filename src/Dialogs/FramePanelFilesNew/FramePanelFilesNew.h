// The add-media panel of the "Файлы" page: a bar of tabs over its pages (the start page with its drop
// area, the project media browser, the sound-effects library and the voice-over recorder), a row of
// action buttons under the start page and the browser, and the project's media list, which it fills
// with the files that arrive through the window's producers (the open dialog, drops, pastes,
// recordings).
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>

#include "Dialogs/FrameProjectFiles/FrameProjectFiles.h"
#include "engine/preview/StillPreviewControls.h"

class QLabel;
class QListWidget;
class QPushButton;
class TFrameAddFootages;
class TFrameAddSounds;
class TFrameAudioRecord;
class QToolButton;
class TPlxView;

// What the panel asks of the window beyond the browser's needs.
class IMediaPanelHost : public IProjectFilesHost {
public:
  // The voice-over recorder, made on first use inside Parent.
  virtual TFrameAudioRecord* MediaRecorder(QWidget* Parent) = 0;
  // The recorder when it was made, else null.
  virtual TFrameAudioRecord* MediaRecorderIfMade() = 0;
  // Stops a recording under way (leaving the recorder's page).
  virtual void MediaStopRecording() = 0;
  // Whether the window has what the command (by its menu name) opens, and runs it.
  virtual bool MediaCommandAvailable(const QString& Name) = 0;
  virtual void MediaRunCommand(const QString& Name) = 0;
  // The shared sound player pauses when it plays.
  virtual void MediaPauseSoundPlayer() = 0;
  // The project preview and the transition preview stop when they play.
  virtual void MediaStopPreviews() = 0;
  // A usage event.
  virtual void MediaSendEvent(const QString& Name, const QString& Value) = 0;
  // The window lays out the page after a switch (the loading boxes centred).
  virtual void MediaPageControlResize() = 0;
  // ---- The sound-effects library ----
  // The shipped sounds' folder and the user's data folder, both ending with "/".
  virtual QString SoundsFolder() = 0;
  virtual QString SoundsUserFolder() = 0;
  // Sounds (files, display names, usage values) join the project under one undo step. Without Drop:
  // voice tracks after the last one. With Drop the drag ends at DragPoint (global: the drag picture's
  // left edge at the pointer's height; Dx, Dy the pointer's offset in its cell): on the timeline,
  // music tracks on the music lane's band, else voice tracks, at the time under the point. False
  // when nothing joined.
  virtual bool SoundsAdd(const QStringList& Files, const QStringList& Names, const QStringList& Usage, bool Drop,
                         const QPoint& DragPoint, int32_t Dx, int32_t Dy) = 0;
  // ---- The stock-footage library ----
  // The program's footage folder ("Templates/FOOTAGES/") and the user's footage folder, both
  // ending with "/".
  virtual QString FootageProgramFolder() = 0;
  virtual QString FootageUserFolder() = 0;
  // The window's still preview, where a footage's picture and video show, and its showing.
  virtual TStillPreviewControls FootageStillControls() = 0;
  virtual void FootageStillShow() = 0;
  // The footage grid's chosen items join as clips (missing files fetched first): with Drop at
  // Index, else after the last clip.
  virtual void FootageAddClips(TImageEnMView* Grid, bool Drop, int32_t Index) = 0;
  // A double click's addition: clips after the last one, the cursor then on the last clip's start.
  virtual void FootageAppendByDoubleClick(TImageEnMView* Grid) = 0;
  // One footage file becomes the last clip.
  virtual void FootageAppendClip(const QString& File) = 0;
  // Footage files become overlay videos at StartMs.
  virtual void FootageAddVideoLayers(const QStringList& Files, int64_t StartMs) = 0;
  // A drag: the drag picture (null for several items) and the timeline's feedback. DragPoint is
  // global: the picture's left edge at the pointer's height; Dy the pointer's height in it.
  virtual void FootageDragStart(const QImage& Picture, const QPoint& DragPoint, int32_t Dy) = 0;
  virtual void FootageDragMove(const QPoint& DragPoint) = 0;
  // The drop's end: 0 outside the timeline, 1 on the overlay-video lane of a timeline with clips
  // (StartMs the time under the point), 2 elsewhere on the timeline (Index where clips land).
  virtual int32_t FootageDragDrop(const QPoint& DragPoint, int32_t Dx, int32_t Dy, int64_t& StartMs, int32_t& Index) = 0;
};

class TFramePanelFilesNew : public QWidget {
  Q_OBJECT
public:
  enum TPage : int32_t { pgAddFiles = 0, pgMyFiles = 1, pgFootages = 2, pgSounds = 3, pgMicRecord = 4 };

  TFramePanelFilesNew(IMediaPanelHost* Host, QWidget* Parent = nullptr);
  ~TFramePanelFilesNew() override;

  // Registers one file: refused ones change nothing; otherwise the list grows, the project is marked
  // modified, the browser rebuilt and the browser's page shown (the recorder's page stays while the
  // recorder adds its own take).
  void AddFile(const QString& FileName);
  // Registers several (stock-footage clips ".tsrclip" and refused files are left out); with
  // ASelection the browser then selects every named file it shows, also ones listed before.
  void AddFiles(const QStringList& Files, bool ASelection);
  // Fills the media list from what the project uses: clips' files, the overlay's picture layers and
  // the sound lanes' files outside the program's own sounds and the music library. The modified flag
  // is left alone.
  void UpdateFiles(TPlxView* View, const QString& ProgramFolder, const QString& AppDataFolder);

  // The current page (the hidden page list's row) and a switch to it.
  int32_t Page() const;
  void SetPage(int32_t Page);
  // Shows the page the page list names.
  void PanelFilesRefr();
  void FilesMainMenuClick();
  // The tabs: "Файлы" opens the browser when the media list has files, else the start page.
  void ButtonFilesClick();
  void ButtonAddFootagesClick();
  void ButtonAddSoundClick();
  void ButtonMicRecordClick();
  // Leaving the footage page: its "FootageWork" usage event, once per visit.
  void FootageReport();
  // The libraries' back button: the start page, the browser or the recorder, whichever showed last.
  void ButtonBackClick();
  // The start page's file dialog (also the drop area's double click).
  void ButtonAddFilesClick();
  void ButtonMusicCollectionClick();
  void ButtonTextToSpeechClick();
  void ButtonWebClick();
  void ButtonAddVideoCardClick();
  // The action buttons whose window is missing are disabled.
  void UpdateActionButtons();

  bool PanelFilesVisible() const;
  // Shown or hidden with the "Файлы" page; hiding it stops a recording.
  void SetPanelFilesVisible(bool Value);

  // Layout: the action row turns compact when the pages have less than 220 pixels; the tabs narrow
  // to their captions' widths and then to icons only.
  void PanelFilesResize();
  void PanelAddFilesTopResize();
  void PanelAddFilesButtonsResize();
  void PanelAddFilesResize();
  bool ActionRowCompact() const { return FCompact; }

  QWidget* PanelFiles = nullptr;
  QWidget* PanelAddFilesTop = nullptr;
  QPushButton* ButtonFiles = nullptr;
  QPushButton* ButtonAddFootages = nullptr;
  QPushButton* ButtonAddSound = nullptr;
  QPushButton* ButtonMicRecord = nullptr;
  QListWidget* FilesMainMenu = nullptr;
  // The start page.
  QWidget* PanelAddFiles = nullptr;
  QWidget* ShapeAddFiles = nullptr;
  QPushButton* ButtonAddFiles = nullptr;
  QLabel* LabelAddFilesHint = nullptr;
  // The action row.
  QWidget* PanelAddFilesButtons = nullptr;
  QToolButton* ButtonMusicCollection = nullptr;
  QToolButton* ButtonTextToSpeech = nullptr;
  QToolButton* ButtonWeb = nullptr;
  QToolButton* ButtonAddVideoCard = nullptr;
  QToolButton* ButtonGrabix = nullptr;
  // The sound library's page and the recorder's.
  QWidget* PanelAddSounds = nullptr;
  QWidget* PanelFrameAudioRecord = nullptr;
  TFrameProjectFiles* FFrameProjectFiles = nullptr;
  TFrameAddSounds* FFrameAddSounds = nullptr;
  QWidget* PanelAddFootages = nullptr;
  TFrameAddFootages* FFrameAddFootages = nullptr;
  // The last of the start page (0), the browser (1) and the recorder (4) that showed.
  int32_t FOldMenuIndex = 0;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void ShowPagePanels(int32_t Page);
  QPushButton* TabOf(int32_t Page) const;
  bool HasFiles() const;
  IMediaPanelHost* FHost = nullptr;
  bool FCompact = false;
  qreal FHintFontSize = 10;
  qreal FActionFontSize = 10;
};
