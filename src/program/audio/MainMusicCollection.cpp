// The music collection: the music library opened from the Files page's action row, the Video menu
// and the music lane's pop-up, and the chosen tracks appended to the music lane.
#include "Dialogs/DlgMusicLibrary/DlgMusicLibrary.h"
#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"
#include "engine/audio/BassPlayer.h"
#include "engine/audio/VlmMusicLibrary.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/AppDataManager.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "foundation/MessageDialog.h"
#include "program/window/Main.h"
#include "services/tracking/TrackingSDK.h"

// A folder set in FMusicLibraryProgramFolder wins over the default below AppPath.
// MusicLibraryUserFolder follows the same rule for the folder passed as DstAppDataPath.
QString TMainForm::MusicLibraryProgramFolder() const {
  return FMusicLibraryProgramFolder.isEmpty() ? AppPath + QStringLiteral("Audio/MusicLibrary/") : FMusicLibraryProgramFolder;
}

QString TMainForm::MusicLibraryUserFolder() const {
  if (!FMusicLibraryUserFolder.isEmpty()) return FMusicLibraryUserFolder;
  // With no AppDataManager the result is the relative path Audio/MusicLibrary/, which is resolved
  // against the working directory.
  return (AppDataManager ? AppDataManager->AppDirectory() : QString()) + QStringLiteral("Audio/MusicLibrary/");
}

void TMainForm::ButtonMusicCollectionClick(QWidget* Owner) {
  // Playback of the transition, the timeline and the project files' video is stopped before the
  // dialog opens, because the dialog is handed the same BassPlayer.
  if (ButtonTransitionPlayDown()) ButtonTransitionPlayClick();
  StopWhatPlays();
  FrameProjectFilesStopVideo();
  TFormMusicLibraryParams Params;
  Params.AppID = QStringLiteral("TESSAR");
  Params.AppTransName = ProductLatinName;
  Params.SrcPath = MusicLibraryProgramFolder();
  Params.DstAppDataPath = MusicLibraryUserFolder();
  Params.Language = QStringLiteral("russian");
  Params.BassPlayer = BassPlayer.get();
  QStringList Files, Titles;
  int32_t Result = 2;
  try {
    Result = ShowFormMusicLibrary(Owner ? Owner : this, Params, Files, Titles);
  } catch (const Exception& E) {
    if (AppLog) AppLog->LogE(E);
    ShowMessageBox(TxtClipMusicLibraryOpenFailed + QStringLiteral("\r\n\r\n") + E.Message(), MB_OK | MB_ICONERROR);
    return;
  }
  // Only result 1 with at least one file goes on, so closing the dialog any other way leaves the
  // project and its history untouched.
  if (Result != 1 || Files.isEmpty() || !TimeLineEx || !HistoryManager) return;
  TTrackingAPI::SendEvent(QStringLiteral("AddMusic"), QStringLiteral("Collection"));
  THistoryStep Step(*this, hssrtOnlyTracks);
  if (HistoryManager->ShowHintState() == 1) HistoryManager->SetShowHintState(0);
  // Success is judged by the music lane's growth, not by the number of files chosen. With 3 tracks
  // before and 3 after, Step.Changed stays false and the project is not marked modified.
  const int32_t Before = TimeLineEx->LayerMusic().Count();
  AddMusic(Files, &Titles, true, -1);
  Step.Changed = TimeLineEx->LayerMusic().Count() > Before;
  if (Step.Changed && Editor) Editor->Modified = true;
}
