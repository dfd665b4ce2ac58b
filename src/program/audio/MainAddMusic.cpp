// Audio files becoming music or voice tracks: the add-media queue's audio records (kinds 5 and 6),
// the files given with a time or a drop place, the music file dialog, the lanes' add commands, and
// the music list of projects from before version 1. Every track is measured by opening its file in
// the window's audio player, and placed by one rule for drops.
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>

#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"
#include "program/window/Main.h"
#include "services/tracking/TrackingSDK.h"
#include "engine/audio/ActionsMusic.h"
#include "engine/audio/BassPlayer.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageScrollBar.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/Format.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

const QString AudioMasks = QStringLiteral(
    "*.AAC;*.AC3;*.APE;*.DTS;*.FLAC;*.M4A;*.MKA;*.MP2;*.MP3;*.MPA;*.MPC;*.OFR;*.OGG;*.RA;*.TTA;*.WAV;*.WMA");

// The start of track I (its silence included) and its end.
int64_t TrackStart(const TTrackList& Lane, int32_t I) {
  int64_t T = 0;
  for (int32_t k = 0; k <= I && k < Lane.Count(); ++k) {
    const TMusicTrack* Track = Lane.GetTrack(k);
    T += Track->SilenceDuration + (k < I ? Track->GetCutDuration() : 0);
  }
  return T;
}
int64_t TrackEnd(const TTrackList& Lane, int32_t I) { return TrackStart(Lane, I) + Lane.GetTrack(I)->GetCutDuration(); }
int64_t LaneEnd(const TTrackList& Lane) { return Lane.Count() > 0 ? TrackEnd(Lane, Lane.Count() - 1) : 0; }

}  // namespace

// A new track's place. Order: an append asked for (Start < 0 with HaveStart); a drop onto a track
// (before or after it, the silences around it kept); a drop beside the tracks (at the time under
// the drop point); no drop: at Start (HaveStart) or, for a shell drag of audio alone, before track
// OnlyAudioIndex; else appended. The index the track went to; DropTrackInfo is reset.
static int32_t PlaceNewTrack(TMainForm& W, TTrackList& Lane, std::unique_ptr<TMusicTrack> Track, bool HaveStart,
                             int64_t Start, int32_t OnlyAudioIndex) {
  TTrackMovingInfo& Drop = DropTrackInfo;
  const int64_t Length = Track->Duration;
  int32_t At = -1;
  auto Insert = [&](int32_t Index) {
    if (Index >= Lane.Count()) {
      At = Lane.AddTrack(std::move(Track), true);
    } else {
      At = Index;
      Lane.InsertTrack(Index, std::move(Track), true);
    }
  };
  if (HaveStart && Start < 0) {
    Track->SilenceDuration = 0;
    Insert(Lane.Count());
  } else if (Drop.Index >= 0) {
    const int32_t i = Drop.Index;
    if (Drop.FromRigth) {
      if (TMusicTrack* Next = Lane.GetTrack(i + 1)) Next->SilenceDuration = std::max<int64_t>(0, Next->SilenceDuration - Length);
      Insert(i + 1);
    } else {
      if (TMusicTrack* On = Lane.GetTrack(i)) {
        Track->SilenceDuration = On->SilenceDuration;
        On->SilenceDuration = 0;
      }
      Insert(i);
    }
    W.FFirstAddFrameIndex = At;
  } else if (Drop.NearIndex >= 0) {
    const int32_t n = Drop.NearIndex;
    TTimeLineBlock* Block = W.TimeLineEx ? W.TimeLineEx->TimeLineBlock.get() : nullptr;
    const int64_t T = Block ? Block->GetTimeFromMousePos(Block->MovingPos.X, Block->MovingPos.Y) : 0;
    const int64_t E = LaneEnd(Lane);
    int32_t j = -1;
    if (Lane.Count() > 0) {
      j = std::max(T > E ? n : n - 1, 0);
      int64_t S = 0;
      if (n == 0)
        j = -1;
      else
        S = j < Lane.Count() ? TrackEnd(Lane, j) : E;
      Track->SilenceDuration = std::max<int64_t>(0, T - S);
      if (TMusicTrack* Next = Lane.GetTrack(j + 1))
        Next->SilenceDuration = std::max<int64_t>(0, Next->SilenceDuration - Track->SilenceDuration - Length);
    }
    if (j + 1 >= Lane.Count()) {
      Track->SilenceDuration = std::max<int64_t>(0, T - E);
      Insert(Lane.Count());
      DropClipIndex = Lane.Count();
      W.FFirstAddFrameIndex = DropClipIndex;
    } else {
      Insert(j + 1);
      W.FFirstAddFrameIndex = j + 1;
    }
  } else if (HaveStart) {
    Track->SilenceDuration = Lane.Count() == 0 ? Start : std::max<int64_t>(0, Start - LaneEnd(Lane));
    Insert(Lane.Count());
  } else if (OnlyAudioIndex >= 0 && OnlyAudioIndex < Lane.Count()) {
    TMusicTrack* On = Lane.GetTrack(OnlyAudioIndex);
    On->SilenceDuration = std::max<int64_t>(0, On->SilenceDuration - Length);
    Insert(OnlyAudioIndex);
  } else {
    Insert(Lane.Count());
  }
  Drop.Index = -1;
  Drop.NearIndex = -1;
  return At;
}

QString TMainForm::FileDialogFilter(const QString& Caption, const QString& Masks) {
  QStringList Patterns;
  for (const QString& M : Masks.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString P = M.trimmed();
    if (P.isEmpty()) continue;
    Patterns << P;
    // The dialog may compare names case by case: the lower-case form is offered too.
    if (P.toLower() != P) Patterns << P.toLower();
  }
  return Caption + QStringLiteral(" (") + Patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

int64_t TMainForm::OpenAudioForTrack(const QString& File, bool NameInMessage) {
  int64_t Length = -1;
  bool Raised = false;
  try {
    if (BassPlayer) {
      BassPlayer->Close();
      BassPlayer->SetFileName(File);
      if (BassPlayer->Open() != 0) Length = BassPlayer->GetLength();
    }
  } catch (const Exception& E) {
    Raised = true;
    if (AppLog) AppLog->LogE(QStringLiteral("OpenAudioForTrack: ") + E.Message());
  }
  // A file without sound in it counts as one that does not open.
  if (Length > 0) return Length;
  if (BassPlayer) BassPlayer->Close();
  if (NameInMessage || Raised)
    ShowMessageBox(Format(TxtMessageFileOpenErrorNamed, {QFileInfo(File).fileName()}), MB_ICONERROR);
  else
    ShowMessageBox(TxtMessageFileOpenError, MB_ICONERROR);
  return -1;
}

// ---- The add-media queue's audio records ----

bool TMainForm::AddQueuedAudio(const TNewFileRec& Rec, bool& Update) {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !TL->TimeLineBlock) return false;
  const int64_t Length = OpenAudioForTrack(Rec.FileName, true);
  if (Length < 0) return false;
  fAddMusicFiles = true;
  TTimeLineBlock& Block = *TL->TimeLineBlock;
  const bool Voice = Rec.Tag == 6 || (Block.LayerRecords && Block.MovingPos.Y >= Block.LayerRecords->Top);
  if (Rec.Tag == 6 && TL->VertScrollBar) TL->VertScrollBar->SetPosition(TL->VertScrollBar->Max());
  TTrackList& Lane = Voice ? TL->LayerRecords() : TL->LayerMusic();
  TMusicTrack* Made = nullptr;
  {
    std::unique_ptr<TMusicTrack> Track = NewLaneTrack(Lane, Rec.FileName, Length);
    Made = Track.get();
    PlaceNewTrack(*this, Lane, std::move(Track), false, 0, IsDragOnlyAudio ? DropClipIndex : -1);
  }
  if (Rec.Tag == 6) {
    // A voice record starts at the playhead and is the one selection.
    const int32_t I = Lane.IndexOf(Made);
    const int64_t Position = ProgressBarPosition();
    if (Lane.Count() == 1)
      Made->SilenceDuration = Position;
    else if (I > 0)
      Made->SilenceDuration = std::max<int64_t>(0, Position - TrackEnd(Lane, I - 1));
    if (Lane.Count() > 1) {
      SetProgressBarPosition(TrackStart(Lane, Lane.Count() - 1));
      TL->SetTimePosition(ProgressBarPosition());
      SetVideoPosition(true, true);
    }
    TL->DeselectAll(-1);
    TL->DeselectLayers(-1);
    Made->SetSelect(true);
    Update = false;
  }
  UpdateVolumeMapMaxDuration();
  if (BassPlayer) BassPlayer->Close();
  return true;
}

// ---- Files at a time or a drop place ----

void TMainForm::AddMusic(const QStringList& Files, const QStringList* Titles, bool IsMusic, int64_t TimeStart) {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL) return;
  TTrackList& Lane = IsMusic ? TL->LayerMusic() : TL->LayerRecords();
  bool Added = false;
  for (int32_t i = 0; i < Files.size(); ++i) {
    const int64_t Length = OpenAudioForTrack(Files[i], true);
    if (Length < 0) continue;
    std::unique_ptr<TMusicTrack> Track = NewLaneTrack(Lane, Files[i], Length);
    if (Titles && i < Titles->size()) Track->Title = Titles->at(i);
    PlaceNewTrack(*this, Lane, std::move(Track), true, TimeStart, -1);
    Added = true;
    UpdateVolumeMapMaxDuration();
    if (BassPlayer) BassPlayer->Close();
  }
  if (Added) {
    TL->Resize();
    if (Editor) Editor->Modified = true;
  }
  TL->setEnabled(true);
}

// ---- The music file dialog ----

void TMainForm::AddMusicFiles(bool IsMusic) {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !HistoryManager) return;
  if (ButtonTransitionPlayDown()) ButtonTransitionPlayClick();
  StopWhatPlays();
  QFileDialog* D = OpenDialogFiles();
  const QString Filter = FileDialogFilter(TxtWizardMusicFiles, AudioMasks);
  D->setFileMode(QFileDialog::ExistingFiles);
  D->setNameFilters({Filter});
  D->selectNameFilter(Filter);
  if (!ProgramOptions.FAudioPath.isEmpty()) D->setDirectory(ProgramOptions.FAudioPath);
  D->selectFile(QString());
  const QStringList Chosen = D->exec() == QDialog::Accepted ? D->selectedFiles() : QStringList();
  if (Chosen.isEmpty()) return;
  TTrackingAPI::SendEvent(QStringLiteral("AddMusic"), QStringLiteral("File"));
  HistoryManager->AddRecord(hssrtOnlyTracks);
  HistoryManager->Lock();
  FOldFrameListCount = TL->FrameList().Count();
  FOldMusicListCount = TL->LayerMusic().Count();
  FOldRecordListCount = TL->LayerRecords().Count();
  if (HistoryManager->ShowHintState() == 1) HistoryManager->SetShowHintState(0);
  TTrackList& Lane = IsMusic ? TL->LayerMusic() : TL->LayerRecords();
  bool Added = false;
  try {
    for (const QString& File : Chosen) {
      const int64_t Length = OpenAudioForTrack(File, true);
      // A file that does not open ends the command; what was added stays.
      if (Length < 0) break;
      AddMediaFile(File);
      ProgramOptions.FAudioPath = QFileInfo(File).absolutePath() + QLatin1Char('/');
      Lane.AddTrack(NewLaneTrack(Lane, File, Length), true);
      Added = true;
      if (Editor) Editor->Modified = true;
      UpdateVolumeMapMaxDuration();
      if (BassPlayer) BassPlayer->Close();
    }
    if (Added) TL->Resize();
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("AddMusicFiles Except: ") + QString::fromUtf8(E.what()));
  }
  TL->setEnabled(true);
  if (TL->FrameList().Count() == FOldFrameListCount && TL->LayerMusic().Count() == FOldMusicListCount &&
      TL->LayerRecords().Count() == FOldRecordListCount)
    HistoryManager->DelLastRecord();
  HistoryManager->Unlock();
  UndoRedoTestEnable();
}

void TMainForm::ItemAddAudioFileClick() {
  if (TimeLineEx && TimeLineEx->FrameList().Count() > 0) AddMusicFiles(false);
}

void TMainForm::ItemAddMusicClick() {
  if (!TimeLineEx || !PopupMenuTimeLineMusic) return;
  QAction* Item = PopupMenuTimeLineMusic->findChild<QAction*>(QStringLiteral("ItemAddMusic"));
  const bool Music = Item && Item->property("Tag").toInt() == 1;
  TimeLineAddTrackClick(TimeLineEx, Music ? &TimeLineEx->LayerMusic() : &TimeLineEx->LayerRecords());
}

void TMainForm::TimeLineAddTrackClick(TObject*, TTrackList* Tracks) {
  if (!TimeLineEx || !Tracks) return;
  // The voice lane's plus opens the media panel's recorder page; without the panel the lanes' own
  // commands run.
  if (FramePanelFilesNew && Tracks == &TimeLineEx->LayerRecords()) {
    if (PanelContainerOptions) PanelContainerOptions->hide();
    TTrackingAPI::SendEvent(QStringLiteral("AddVoice"), QStringLiteral("Timeline"));
    if (FramePanelFilesNew->Page() != TFramePanelFilesNew::pgMicRecord)
      FramePanelFilesNew->FilesMainMenu->setCurrentRow(TFramePanelFilesNew::pgMicRecord);
    FramePanelFilesNew->PanelFilesRefr();
    SetActivePageIndex(0);
    PageControlChange();
  } else if (Tracks == &TimeLineEx->LayerMusic())
    AddMusicFiles(true);
  else if (FActionsMusic)
    FActionsMusic->AddRecordAudio();
  FTimeLineMouseDown = false;
}

// ---- The music list of old projects ----

void TMainForm::MoveMusicToTimeLine() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !Editor || Editor->PrjMajor() >= 1 || !Editor->AudioList) return;
  std::vector<TAudioFile>& Entries = Editor->AudioList->AudioFiles;
  TTrackList& Lane = TL->LayerMusic();
  bool Added = false;
  for (const TAudioFile& Entry : Entries) {
    const int64_t Length = OpenAudioForTrack(Entry.FileName, true);
    // A file that does not open ends the conversion; the list stays as it is.
    if (Length < 0) {
      if (Added) TL->Resize();
      return;
    }
    std::unique_ptr<TMusicTrack> Track = NewLaneTrack(Lane, Entry.FileName, Length);
    // The entry keeps a start and a length (µs) in the file; no length, or none given, means to
    // the file's end, and the cut stays inside the file.
    const int64_t Begin = std::clamp<int64_t>(Entry.TimeStart / 1000, 0, Length);
    const int64_t Span = Entry.TimeLength / 1000;
    Track->CutBegin = Begin;
    Track->CutEnd = Span > 0 ? std::clamp<int64_t>(Begin + Span, Begin, Length) : Length;
    Track->VolumeMapControl->Clear();
    Track->VolumeMapControl->AddDefPoint(Track->CutBegin);
    Track->VolumeMapControl->AddDefPoint(Track->CutEnd);
    Lane.AddTrack(std::move(Track), true);
    Added = true;
    UpdateVolumeMapMaxDuration();
    if (BassPlayer) BassPlayer->Close();
  }
  Entries.clear();
  if (Added) TL->Resize();
}
