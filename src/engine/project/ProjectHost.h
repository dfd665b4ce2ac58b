// What the project asks of the main window. The main window implements it; working projects and
// tests run without one (the project then skips the calls, and GetAspect answers 16:9).
#pragma once

#include <QString>
#include <cstdint>

#include "platform/base/Types.h"

class QMenu;
class QWidget;
class TEffectPresetNames;
class TImageScrollBar;
class TVideoItem;

// What a preview slot plays: a decoding player (video files), the image player (photos, slides,
// titles), or nothing.
enum TPlayerSlotSource : uint8_t { pssNone, pssVideo, pssImage };
// The ratio menu items.
enum TRatioMenuItem : uint8_t { rmiAuto, rmi16x9, rmi4x3, rmi1x1, rmi9x16, rmiXxY };
// The ratio menu item a project's ratio stands for.
inline TRatioMenuItem RatioMenuItemOf(const TPoint& R, bool Auto) {
  if (Auto || (R.X == 0 && R.Y == 0)) return rmiAuto;
  if (R.X == 16 && R.Y == 9) return rmi16x9;
  if (R.X == 4 && R.Y == 3) return rmi4x3;
  if (R.X == 1 && R.Y == 1) return rmi1x1;
  if (R.X == 9 && R.Y == 16) return rmi9x16;
  return rmiXxY;
}

// The main window's four lane buttons whose pressed state a project stores.
enum TProjectOnButton : uint8_t { pobLayersOn, pobVideoLayersOn, pobMusicOn, pobRecordsOn };

class IProjectHost {
public:
  virtual ~IProjectHost() = default;
  // The project's aspect ratio X / Y; 16:9 when a term of the ratio is 0.
  virtual double GetAspect() = 0;
  // Grows or shrinks the overlay-video players' levels (0 frees them all).
  virtual void PlayerVideoLayersSetLevelCount(int32_t Value) = 0;
  // Before a restore rebuilds the layer document and its lanes: the overlay-video players let go of
  // their layers and tracks. A host whose players can take unchanged tracks back afterwards
  // (UpdateVideoLayersLevels) keeps them open; by default they are freed.
  virtual void PlayerVideoLayersDetach() { PlayerVideoLayersSetLevelCount(0); }
  // The window caption and the application title.
  virtual void SetCaption(const QString& Caption) = 0;

  // ---- What saving and loading a project use (a host without windows keeps the defaults) ----
  // The owner of the progress and missing-file windows; none: a load shows no progress and counts a
  // missing file as ignored.
  virtual QWidget* DialogOwner() { return nullptr; }
  // The program's title text after a project's name in the caption.
  virtual QString TitleText() { return QStringLiteral("Tessaro"); }
  // The pressed state of a lane button.
  virtual bool Down(TProjectOnButton) { return true; }
  virtual void SetDown(TProjectOnButton, bool) {}
  // The project follows its clips' ratio.
  virtual void SetAutoRatio() {}
  // The output frame size.
  virtual int32_t VideoWidth() { return 0; }
  virtual int32_t VideoHeigth() { return 0; }
  virtual void SetVideoWidth(int32_t) {}
  virtual void SetVideoHeigth(int32_t) {}
  // The length of the video an export renders, in microseconds (the render's end).
  virtual void SetFinalDuration(int64_t /*Microseconds*/) {}
  virtual int64_t FinalDuration() { return 0; }
  // ---- What the export dialog reads and writes of the main window ----
  // The frame size before the dialog opened, restored when it closes.
  virtual int32_t OldVideoWidth() { return 0; }
  virtual int32_t OldVideoHeigth() { return 0; }
  virtual void SetOldVideoWidth(int32_t) {}
  virtual void SetOldVideoHeigth(int32_t) {}
  // The project's autosave timer: off while the dialog is open.
  virtual void SetAutosaveEnabled(bool) {}
  // The check of the deinterlacing menu item.
  virtual bool DeinterlacingChecked() { return false; }
  // Queues a media file for adding to the project (the player window's "Добавить в проект").
  virtual void AddFileToProject(const QString& /*FileName*/) {}
  // The usage label of the chosen output kind ("AVI", "HD", "Device", "Internet", "Other").
  virtual QString ConvBtn() { return QString(); }
  virtual void SetConvBtn(const QString&) {}
  // A video was made (any mode) and a project video was made.
  virtual void SetConvFlag(bool) {}
  virtual bool ConvFlag() { return false; }
  // ---- What the stand-alone tools read of the main window ----
  // The start panel shows (no project is being edited).
  virtual bool StartPanelShown() const { return false; }
  // The folder the main window's open dialog starts in.
  virtual QString OpenDialogFolder() { return QString(); }
  virtual void SetTrkVideoCreate(bool) {}
  // Where the site export was started, sent once with "SaveYouTube".
  virtual QString SaveYouTubeParamTracker() { return QString(); }
  virtual void SetSaveYouTubeParamTracker(const QString&) {}
  // Layout of the player and overlay panels after a ratio change.
  virtual void PanelPlayerResize() {}
  virtual void PanelPLXResize() {}
  // Fits the overlay view into its panel at the frame size and realigns it.
  virtual void FitPlxViewToPanel() {}
  // Saves the overlay document packed into FileName; False when it has nothing or fails.
  virtual bool SaveOverlayDocument(const QString&) { return false; }
  // Loads the packed overlay document FileName into the overlay view, its pictures unpacked into
  // Folder (ending with "/"); False when it does not load.
  virtual bool LoadOverlayDocument(const QString& /*FileName*/, const QString& /*Folder*/) { return false; }
  // Rebuilds the overlay view from the project's layer template (CorrectPath relocates pictures).
  virtual void LoadTemplate(const QString& /*CorrectPath*/, bool /*Forced*/) {}
  virtual void UpdateVideoLayers() {}
  // The same for a load whose window is interactive before the frames are in: the host may read
  // them behind the load and apply each as it arrives.
  virtual void UpdateVideoLayersLater() { UpdateVideoLayers(); }
  // What a read behind the load still owes the project, applied now: called before the project is
  // recorded for the history, saved or exported (a no-op off the window's thread).
  virtual void WaitVideoLayerFrames() {}
  // The layer tracks' previews made again from their layers; the video tracks' too with true (a
  // load), while false (an undo or redo) leaves them as the lanes were read back.
  virtual void InitTimeLineLayersPreview(bool) {}
  // Saves the overlay document and its layer parameters into the project; the error key ("" or
  // "MSG_ERR_TEMPLATE_WRITE_3").
  virtual QString SaveTemplate() { return QString(); }
  virtual void ButtonsLinkInvalidate() {}
  // The layer-parameters document of the overlay view.
  virtual QString GetPLXParamsLayers() { return QString(); }

  // ---- What the undo history and its restores use (a host without windows keeps the defaults) ----
  // Preview players.
  virtual void PlayersDisableSeekTimer() {}
  virtual void PlayersAbortSeek() {}
  // The asynchronous seek of the preview players to PositionUs (microseconds).
  virtual void PlayersSeek(int64_t /*PositionUs*/, bool /*WaitForSeekEnd*/, bool /*PrepareNextPlayer*/) {}
  virtual void PlayersStop() {}
  virtual bool PlayersPlaying() { return false; }
  virtual int32_t FilePlayIndex() { return -1; }
  virtual void SetFilePlayIndex(int32_t) {}
  // What the main slot, or the slot holding Clip, plays.
  virtual TPlayerSlotSource MainSlotSource() { return pssNone; }
  virtual TPlayerSlotSource ClipSlotSource(const TVideoItem* /*Clip*/) { return pssNone; }
  // The main slot reloads its colour correction and re-processes its frames.
  virtual void MainSlotInvalidate() {}
  // The slot holding Clip: its effects text, a title's picture from its layer document, brightness,
  // contrast, saturation and hue, automatic levels, a live filter command of its decoding player,
  // the image player's duration, and its processed frames made again.
  virtual void ClipSlotLoadEffects(const TVideoItem*, const QString& /*EffectsData*/) {}
  virtual void ClipSlotLoadTitlePicture(const TVideoItem*, const QString& /*LayersData*/, const QString& /*Folder*/,
                                        TPoint /*Ratio*/) {}
  virtual void ClipSlotSetColours(const TVideoItem*, int32_t /*B*/, int32_t /*C*/, int32_t /*S*/, int32_t /*H*/) {}
  virtual void ClipSlotSetAutoLevels(const TVideoItem*, bool) {}
  virtual void ClipSlotFilterCommand(const TVideoItem*, const QString& /*Target*/, const QString& /*Command*/,
                                     const QString& /*Argument*/) {}
  virtual void ClipSlotSetImageDuration(const TVideoItem*, int64_t /*DurationUs*/) {}
  // Gives a still clip of the project (a photo) DurationMs of display time, its linked lanes
  // following, as the trim of a photo does; nothing for a clip the project does not hold.
  virtual void SetStillClipDuration(TVideoItem* /*Clip*/, int64_t /*DurationMs*/) {}
  virtual void ClipSlotResetProcessedFrames(const TVideoItem*) {}
  // The slot holding Clip: its frames cleared to the preview's background colour; its player (the
  // decoding one or the image player) hands its current picture on again, through the clip's
  // censorship areas as they are now.
  virtual void ClipSlotClearFrames(const TVideoItem*) {}
  virtual void ClipSlotRefrCurrentFrame(const TVideoItem*) {}
  // A restore is about to read Clip again or delete it: the slots holding it stop and let it go.
  virtual void ClipSlotRelease(const TVideoItem*) {}
  // After a restore: the overlay-video players take back the tracks that came back unchanged.
  virtual void UpdateVideoLayersLevels() {}
  // The main window's preview state.
  virtual void SetUpdatePosition() {}
  virtual void TimerViewTimer() {}
  virtual void SetTimerViewEnabled(bool) {}
  virtual void CurPrewUpdaterBreak() {}
  virtual void DisableEffectPreviewTimer() {}
  // ---- What the title editor uses ----
  // The display names of the effect categories and presets (null: the editor reads its own).
  virtual const TEffectPresetNames* EffectPresetNames() { return nullptr; }
  // The title editor saved the user template File ("Сохранить как шаблон").
  virtual void TitleTemplateSaved(const QString& /*File*/) {}
  // Set once the title editor sent its usage event in this run of the program.
  virtual bool TitleChangeEndFlag() { return true; }
  virtual void SetTitleChangeEndFlag(bool) {}
  virtual void ResetEfectPreview() {}
  // Forgets the cached effect-preview frame (its index and time, the last loaded index, the
  // effect-preview parameters' index).
  virtual void InvalidateEffectPreviewCache() {}
  // Resets the cached layer-change times to -1 and shows the overlay layers for Time.
  virtual void PlxUpdateVisibleLayer(int64_t /*Time*/, bool /*UpdateLevels*/) {}
  // The ratio applied to views, players and thumbnails; the ratio controls and menu items.
  virtual void PrjRatioInvalidate() {}
  virtual void InvalidateRatio() {}
  virtual void CheckRatioMenuItem(TRatioMenuItem) {}
  // The layer editor, the logo picture and the layer-parameters document.
  virtual void ShowLayerEditor(bool) {}
  virtual void ShowLogo(bool) {}
  virtual void LoadPlxParamsLayersFromString(const QString&) {}
  // The layer editor's active layer ID (-1 none); selecting a layer by ID alone (False when no page
  // holds it); unselecting the active layers without the editor's event.
  virtual int32_t PlxActiveLayerID() { return -1; }
  virtual bool SelectPlxLayerByID(int32_t) { return false; }
  virtual void PlxUnselectActiveLayers() {}
  // Status bar, progress bar, time offsets.
  virtual void InitTimesOffset() {}
  virtual void UpdateStatusBar() {}
  virtual void UpdateProgressBar() {}
  virtual int64_t ProgressBarPosition() { return 0; }
  // The timeline's time position (ms).
  virtual int64_t TimeLinePosition() { return 0; }
  // Gives Target the pictures of the timeline's horizontal scroll bar.
  virtual void CopyTimeLineScrollPictures(TImageScrollBar& /*Target*/) {}
  virtual void SetProgressBarPosition(int64_t) {}
  // The tool page control.
  virtual int32_t ActivePageIndex() { return 0; }
  virtual void SetActivePageIndex(int32_t) {}
  virtual void PageControlChange() {}
  // The clip-properties panel.
  virtual bool ContainerOptionsVisible() { return false; }
  virtual void SpeedButtonOptionsClick() {}
  virtual void ButtonOptionsCloseClick() {}
  // The music and voice mute switches.
  virtual bool MusicMute() { return false; }
  // Brings the music and voice lanes' envelope lengths up to date with the project.
  virtual void UpdateVolumeMapMaxDuration() {}
  virtual bool RecordsMute() { return false; }
  virtual void SetMusicMute(bool) {}
  virtual void SetRecordsMute(bool) {}
  virtual void ButtonsSoundInvalidate() {}
  virtual void VolumeMapControlsInvalidate() {}
  // Effects: the main effects manager and the effect preset editor's list of applied effects
  // (its row, -1 when the editor is not shown; selecting a row runs the list's click handler).
  virtual void ManagerEffectsInvalidate() {}
  // Queues the selected clip for a new storyboard thumbnail (Forced: even when one is cached).
  virtual void AddCurSynchrToArray(bool /*Forced*/) {}
  virtual bool PresetEditorVisible() { return false; }
  virtual int32_t PresetEditorEffectIndex() { return -1; }
  virtual void SetPresetEditorEffectIndex(int32_t) {}
  virtual void SpeedButtonsToolsTestEnable() {}
  virtual QMenu* PopupMenuTimeLine() { return nullptr; }
  // The screen point of Client (client coordinates of the undo button); the one-time history hint
  // with its bottom-left corner there.
  virtual TPoint UndoButtonToScreen(TPoint Client) { return Client; }
  virtual void ShowHintHistory(int32_t /*X*/, int32_t /*Y*/) {}
  // Storyboard pictures came in from the thumbnail renderer, unseen by the history: the clips'
  // records it keeps for them are to be written again while the window is idle.
  virtual void StoryboardPicturesDelivered() {}
};

// The aspect a project without a host uses.
inline constexpr double DefaultProjectAspect = 16.0 / 9.0;
inline double HostAspect(IProjectHost* Host) { return Host ? Host->GetAspect() : DefaultProjectAspect; }
