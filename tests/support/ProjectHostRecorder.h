// A project host that records every call the project makes, for the project model's tests.
#pragma once

#include <QString>
#include <QStringList>

#include "engine/project/ProjectHost.h"
#include "platform/base/Exceptions.h"

// Stands in for the host behind IProjectHost, so that a test can drive project code with no window
// or player and then check what it asked for. Commands append a line of text to Calls in the order
// they arrive, while most queries leave no line and answer from public fields that the test sets
// beforehand. Some setters write the field their query reads, so the code under test reads back
// its own change. Lines reach Calls either directly or through Rec, which RecordHistoryCalls can
// switch off. No command simulates its effect on unrelated fields: a seek, for example, leaves the
// timeline position as it was.
class TProjectHostRecorder : public IProjectHost {
public:
  // A query that does leave a line, and does so even while RecordHistoryCalls is false, so
  // expected lists must count each read of the aspect.
  double GetAspect() override {
    Calls << QStringLiteral("GetAspect");
    return Aspect;
  }
  // Appended directly, so RecordHistoryCalls does not silence it.
  void PlayerVideoLayersSetLevelCount(int32_t Value) override {
    Calls << QStringLiteral("PlayerVideoLayersSetLevelCount %1").arg(Value);
  }
  void SetCaption(const QString& Caption) override { Calls << QStringLiteral("SetCaption ") + Caption; }

  // ---- The undo history's members: recorded, answering the fields below ----
  void PlayersDisableSeekTimer() override { Rec(QStringLiteral("PlayersDisableSeekTimer")); }
  void PlayersAbortSeek() override { Rec(QStringLiteral("PlayersAbortSeek")); }
  // The flags are written as 1 or 0: a seek to 2000000 with Wait true and PrepareNext false gives
  // "PlayersSeek 2000000 1 0".
  void PlayersSeek(int64_t PositionUs, bool Wait, bool PrepareNext) override {
    Rec(QStringLiteral("PlayersSeek %1 %2 %3").arg(PositionUs).arg(Wait).arg(PrepareNext));
  }
  // Leaves Playing alone, so PlayersPlaying goes on answering true after a stop until the test
  // changes the field.
  void PlayersStop() override { Rec(QStringLiteral("PlayersStop")); }
  bool PlayersPlaying() override { return Playing; }
  int32_t FilePlayIndex() override { return FilePlay; }
  // Keeps the value whether or not the call is recorded, so FilePlayIndex answers it from then on.
  void SetFilePlayIndex(int32_t Value) override {
    FilePlay = Value;
    Rec(QStringLiteral("SetFilePlayIndex %1").arg(Value));
  }
  TPlayerSlotSource MainSlotSource() override { return MainSlot; }
  // Clips are matched by address, not by content: an equal copy of SlotClip gets pssNone. With
  // both pointers null they match, and the answer is SlotSource.
  TPlayerSlotSource ClipSlotSource(const TVideoItem* Clip) override { return Clip == SlotClip ? SlotSource : pssNone; }
  void MainSlotInvalidate() override { Rec(QStringLiteral("MainSlotInvalidate")); }
  // The clip is left out of the line, here and in the other ClipSlot commands, so Calls cannot
  // tell which clip was meant. The text is appended rather than passed through arg(), which keeps
  // any percent sign in it as it is.
  void ClipSlotLoadEffects(const TVideoItem*, const QString& Effects) override {
    Rec(QStringLiteral("ClipSlotLoadEffects ") + Effects);
  }
  // Only the ratio reaches the line; the two strings are dropped, so a test cannot check them
  // through Calls.
  void ClipSlotLoadTitlePicture(const TVideoItem*, const QString&, const QString&, TPoint Ratio) override {
    Rec(QStringLiteral("ClipSlotLoadTitlePicture %1 %2").arg(Ratio.X).arg(Ratio.Y));
  }
  void ClipSlotSetColours(const TVideoItem*, int32_t B, int32_t C, int32_t S, int32_t H) override {
    Rec(QStringLiteral("ClipSlotSetColours %1 %2 %3 %4").arg(B).arg(C).arg(S).arg(H));
  }
  void ClipSlotSetAutoLevels(const TVideoItem*, bool Value) override { Rec(QStringLiteral("ClipSlotSetAutoLevels %1").arg(Value)); }
  // The three texts are joined by single spaces, so an empty Arg still leaves a space at the end
  // of the line, which an exact comparison must include.
  void ClipSlotFilterCommand(const TVideoItem*, const QString& Target, const QString& Command, const QString& Arg) override {
    Rec(QStringLiteral("ClipSlotFilterCommand ") + Target + QLatin1Char(' ') + Command + QLatin1Char(' ') + Arg);
  }
  void ClipSlotSetImageDuration(const TVideoItem*, int64_t Us) override {
    Rec(QStringLiteral("ClipSlotSetImageDuration %1").arg(Us));
  }
  void ClipSlotResetProcessedFrames(const TVideoItem*) override { Rec(QStringLiteral("ClipSlotResetProcessedFrames")); }
  void ClipSlotClearFrames(const TVideoItem*) override { Rec(QStringLiteral("ClipSlotClearFrames")); }
  void ClipSlotRefrCurrentFrame(const TVideoItem*) override { Rec(QStringLiteral("ClipSlotRefrCurrentFrame")); }
  void SetTimerViewEnabled(bool Value) override { Rec(QStringLiteral("SetTimerViewEnabled %1").arg(Value)); }
  void AddCurSynchrToArray(bool Forced) override { Rec(QStringLiteral("AddCurSynchrToArray %1").arg(Forced)); }
  int64_t TimeLinePosition() override { return TimeLineMs; }
  void CopyTimeLineScrollPictures(TImageScrollBar&) override { Rec(QStringLiteral("CopyTimeLineScrollPictures")); }
  void UpdateVideoLayersLevels() override { Rec(QStringLiteral("UpdateVideoLayersLevels")); }
  void SetUpdatePosition() override { Rec(QStringLiteral("SetUpdatePosition")); }
  void TimerViewTimer() override { Rec(QStringLiteral("TimerViewTimer")); }
  void CurPrewUpdaterBreak() override { Rec(QStringLiteral("CurPrewUpdaterBreak")); }
  void DisableEffectPreviewTimer() override { Rec(QStringLiteral("DisableEffectPreviewTimer")); }
  void ResetEfectPreview() override { Rec(QStringLiteral("ResetEfectPreview")); }
  void InvalidateEffectPreviewCache() override { Rec(QStringLiteral("InvalidateEffectPreviewCache")); }
  void PlxUpdateVisibleLayer(int64_t Time, bool UpdateLevels) override {
    Rec(QStringLiteral("PlxUpdateVisibleLayer %1 %2").arg(Time).arg(UpdateLevels));
  }
  void PrjRatioInvalidate() override { Rec(QStringLiteral("PrjRatioInvalidate")); }
  void InvalidateRatio() override { Rec(QStringLiteral("InvalidateRatio")); }
  // The item is written as its enum number, so reordering TRatioMenuItem changes the expected
  // lines.
  void CheckRatioMenuItem(TRatioMenuItem Item) override { Rec(QStringLiteral("CheckRatioMenuItem %1").arg(int(Item))); }
  void ShowLayerEditor(bool Value) override { Rec(QStringLiteral("ShowLayerEditor %1").arg(Value)); }
  void ShowLogo(bool Value) override { Rec(QStringLiteral("ShowLogo %1").arg(Value)); }
  // The document loaded is what the overlay view writes back.
  void LoadPlxParamsLayersFromString(const QString& Text) override {
    // Stored before the possible throw, so GetPLXParamsLayers answers the new text even when the
    // load fails.
    PlxParams = Text;
    // The text itself is not in the line; compare PlxParams to check what was loaded.
    Rec(QStringLiteral("LoadPlxParamsLayersFromString"));
    // As the window's overlay view raises when a lane entry names a layer the document lacks.
    if (RaiseOnLayersLoad) throw Exception(QStringLiteral("Layer not found"));
  }
  QString GetPLXParamsLayers() override { return PlxParams; }
  int32_t PlxActiveLayerID() override { return PlxActiveID; }
  // Succeeds for any ID and does not move PlxActiveID; a test that needs the selection to show in
  // PlxActiveLayerID sets that field itself.
  bool SelectPlxLayerByID(int32_t ID) override {
    Rec(QStringLiteral("SelectPlxLayerByID %1").arg(ID));
    return true;
  }
  void PlxUnselectActiveLayers() override { Rec(QStringLiteral("PlxUnselectActiveLayers")); }
  void InitTimesOffset() override { Rec(QStringLiteral("InitTimesOffset")); }
  void UpdateStatusBar() override { Rec(QStringLiteral("UpdateStatusBar")); }
  void UpdateProgressBar() override { Rec(QStringLiteral("UpdateProgressBar")); }
  int64_t ProgressBarPosition() override { return ProgressBar; }
  // Leaves no line, so a test checks the final ProgressBar value and cannot see how often or when
  // it was set.
  void SetProgressBarPosition(int64_t Value) override { ProgressBar = Value; }
  int32_t ActivePageIndex() override { return Page; }
  // Changes the page silently and does not call PageControlChange; a line for that appears only
  // when the code under test calls it.
  void SetActivePageIndex(int32_t Value) override { Page = Value; }
  void PageControlChange() override { Rec(QStringLiteral("PageControlChange")); }
  bool ContainerOptionsVisible() override { return OptionsVisible; }
  // Sets the state instead of toggling it: two clicks in a row leave the options visible and add
  // two lines.
  void SpeedButtonOptionsClick() override {
    OptionsVisible = true;
    Rec(QStringLiteral("SpeedButtonOptionsClick"));
  }
  void ButtonOptionsCloseClick() override {
    OptionsVisible = false;
    Rec(QStringLiteral("ButtonOptionsCloseClick"));
  }
  bool MusicMute() override { return MusicMuted; }
  bool RecordsMute() override { return RecordsMuted; }
  // Mute changes are kept without a line; only the fields show them.
  void SetMusicMute(bool Value) override { MusicMuted = Value; }
  void SetRecordsMute(bool Value) override { RecordsMuted = Value; }
  void ButtonsSoundInvalidate() override { Rec(QStringLiteral("ButtonsSoundInvalidate")); }
  void VolumeMapControlsInvalidate() override { Rec(QStringLiteral("VolumeMapControlsInvalidate")); }
  void ManagerEffectsInvalidate() override { Rec(QStringLiteral("ManagerEffectsInvalidate")); }
  bool PresetEditorVisible() override { return PresetVisible; }
  int32_t PresetEditorEffectIndex() override { return PresetRow; }
  void SetPresetEditorEffectIndex(int32_t Value) override {
    PresetRow = Value;
    Rec(QStringLiteral("SetPresetEditorEffectIndex %1").arg(Value));
  }
  void SpeedButtonsToolsTestEnable() override { Rec(QStringLiteral("SpeedButtonsToolsTestEnable")); }
  // A fixed shift with a different amount per axis, so swapped coordinates show: client (5, 7)
  // becomes (105, 207).
  TPoint UndoButtonToScreen(TPoint Client) override { return TPoint(Client.X + 100, Client.Y + 200); }
  void ShowHintHistory(int32_t X, int32_t Y) override { Rec(QStringLiteral("ShowHintHistory %1 %2").arg(X).arg(Y)); }

  // ---- The export dialog's members: values kept, setters recorded ----
  int32_t VideoWidth() override { return Width; }
  int32_t VideoHeigth() override { return Height; }
  // The size setters leave no line and do not touch the old size, which changes only through its
  // own setters or the test.
  void SetVideoWidth(int32_t Value) override { Width = Value; }
  void SetVideoHeigth(int32_t Value) override { Height = Value; }
  int32_t OldVideoWidth() override { return OldWidth; }
  int32_t OldVideoHeigth() override { return OldHeight; }
  void SetOldVideoWidth(int32_t Value) override { OldWidth = Value; }
  void SetOldVideoHeigth(int32_t Value) override { OldHeight = Value; }
  void SetFinalDuration(int64_t Value) override { FinalUs = Value; }
  int64_t FinalDuration() override { return FinalUs; }
  // Counted instead of recorded, so SaveTemplateCount tells how often it ran even with
  // RecordHistoryCalls false.
  QString SaveTemplate() override {
    ++SaveTemplateCount;
    return QString();
  }
  void SetAutosaveEnabled(bool Value) override { Rec(QStringLiteral("SetAutosaveEnabled %1").arg(Value)); }
  bool DeinterlacingChecked() override { return Deinterlacing; }
  // Appended directly, unlike the neighbouring setters that go through Rec, so added files stay
  // visible in Calls during long walks.
  void AddFileToProject(const QString& FileName) override { Calls << QStringLiteral("AddFileToProject ") + FileName; }
  QString ConvBtn() override { return ConvButton; }
  void SetConvBtn(const QString& Value) override { ConvButton = Value; }
  // No field keeps this flag, so its line is the only trace, and it is lost while
  // RecordHistoryCalls is false.
  void SetConvFlag(bool Value) override { Rec(QStringLiteral("SetConvFlag %1").arg(Value)); }
  void SetTrkVideoCreate(bool Value) override { Rec(QStringLiteral("SetTrkVideoCreate %1").arg(Value)); }
  QString SaveYouTubeParamTracker() override { return YouTubeTracker; }
  void SetSaveYouTubeParamTracker(const QString& Value) override { YouTubeTracker = Value; }

  int32_t Width = 0, Height = 0, OldWidth = 0, OldHeight = 0;
  int64_t FinalUs = 0;
  int32_t SaveTemplateCount = 0;
  bool Deinterlacing = false;
  QString ConvButton;
  QString YouTubeTracker;
  bool Playing = false;
  int32_t FilePlay = -1;
  TPlayerSlotSource MainSlot = pssNone;
  // Only compared, never dereferenced or deleted; the test keeps ownership of the clip.
  const TVideoItem* SlotClip = nullptr;  // the clip a slot holds, played as SlotSource
  TPlayerSlotSource SlotSource = pssNone;
  QString PlxParams;
  int32_t PlxActiveID = -1;
  int64_t ProgressBar = 0;
  int64_t TimeLineMs = 0;  // what TimeLinePosition answers
  int32_t Page = 0;
  bool OptionsVisible = false;
  bool MusicMuted = false, RecordsMuted = false;
  bool PresetVisible = false;
  int32_t PresetRow = -1;
  // True: LoadPlxParamsLayersFromString raises after taking the document.
  bool RaiseOnLayersLoad = false;
  // False: the members above are not recorded (long walks).
  bool RecordHistoryCalls = true;

  // What GetAspect answers.
  double Aspect = 16.0 / 9.0;
  // One line per call, in order: the member's name and its arguments.
  QStringList Calls;

private:
  // Gates only the text line. Callers update their fields outside it, so switching recording off
  // changes no answer the project gets.
  void Rec(const QString& Line) {
    if (RecordHistoryCalls) Calls << Line;
  }
};
