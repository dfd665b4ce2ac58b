/*
 * Lays a storyboard's sound out on playlists and drives the playlist mixer over them, into a file
 * or as a stream for the video stage. FillPlayLists comes before StartConvert or StartStream,
 * since both hand the mixer the address of AllPlayLists. Positions are expressed as silence before
 * a track, in milliseconds, counted from the end of the previous track of the same playlist. The
 * finish and failure handlers clear the working state before they pass the event on.
 */
#include "engine/render/AudioConverter.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "engine/media/PlayVideoLayers.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineClasses.h"
#include "platform/base/MathUtils.h"

namespace {

// A zero, negative or non-finite speed counts as 1.0, because the result is used as a divisor of
// clip lengths.
double ConverterSaneSpeed(float Speed) { return std::isfinite(Speed) && Speed > 0 ? Speed : 1.0; }

// A clip's or overlay video's volume on the 0..128 scale in percent.
int32_t ConverterPercentOf128(int32_t Volume) { return static_cast<int32_t>(Round(Volume / 128.0 * 100)); }

// Every piece of a music or voice lane as a track; Fades gives each piece's fades.
void ConverterFillLane(TBassPlaylist& Playlist, const TTrackList& Lane,
                       const std::function<std::pair<int32_t, int32_t>(const TMusicTrack&)>& Fades) {
  for (int32_t i = 0; i < Lane.Count(); ++i) {
    const TMusicTrack* M = Lane.GetTrack(i);
    if (!M) continue;
    auto* T = new TBassTrack();
    T->FileName = M->FileName;
    T->CutBegin = M->CutBegin;
    T->CutEnd = M->CutEnd;
    // The envelope is lent, not copied: the lane's piece has to stay alive until the mixer has
    // built its reader for this playlist, which for a later merge happens after StartConvert has
    // returned.
    T->VolumeMapControlTrack = M->VolumeMapControl.get();
    const auto [In, Out] = Lane.FadersEnabled ? Fades(*M) : std::pair<int32_t, int32_t>{0, 0};
    T->FaderIn = In;
    T->FaderOut = Out;
    T->VolumeTrack = Lane.Volume;
    T->BeforeSilent = M->SilenceDuration;
    Playlist.Add(T);
  }
}

}  // namespace

TAudioConverter::TAudioConverter() : FBassPlaylistsConverter(std::make_unique<TBassPlaylistsConverter>()) {
  for (TBassPlaylist** P : {&PlayerForMusic, &PlayerForRecords, &PlayerForSlides1, &PlayerForSlides2, &PlayerForTransitions}) {
    *P = new TBassPlaylist();
    AllPlayLists.Add(*P);
  }
}

TAudioConverter::~TAudioConverter() {
  // The mixer goes first because it holds a pointer to AllPlayLists and its stages may still be
  // running; the output file is removed last, when no encoder writes it any more.
  FBassPlaylistsConverter.reset();
  AllPlayLists.Clear();
  if (!OutputAudioFile.isEmpty() && QFileInfo::exists(OutputAudioFile)) QFile::remove(OutputAudioFile);
}

void TAudioConverter::FillPlayLists(IStoryboard* Board, IProjectHost* Host) {
  for (TBassPlaylist* P : PlayersForLayers) AllPlayLists.Delete(P);
  PlayersForLayers.clear();
  for (TBassPlaylist* P : AllPlayLists.List) {
    P->Clear();
    P->SetMaxDurationPlayList(0);
  }
  if (!Board) return;

  // Music and voice lanes.
  if (!Host || !Host->MusicMute())
    ConverterFillLane(*PlayerForMusic, Board->LayerMusic(), [](const TMusicTrack& M) {
      return std::pair<int32_t, int32_t>{M.FaderIn, M.FaderOut};
    });
  if (!Host || !Host->RecordsMute()) {
    const TTrackList& Records = Board->LayerRecords();
    ConverterFillLane(*PlayerForRecords, Records, [&Records](const TMusicTrack&) {
      return std::pair<int32_t, int32_t>{Records.FadersStart, Records.FadersEnd};
    });
  }

  // The overlay videos' sound, one playlist per level.
  if (!Host || Host->Down(pobVideoLayersOn)) {
    const std::vector<TLevelLayerTrack> Levels = VideoLayerLevels(&Board->LayerVideoLayers(), [](const TLayerTrack* T) {
      const auto* V = dynamic_cast<const TVideoLayerTrack*>(T);
      return V && !V->Mute;
    });
    for (const TLevelLayerTrack& Level : Levels) {
      auto* P = new TBassPlaylist();
      int64_t t = 0;
      for (const TLayerTrack* L : Level) {
        const auto* V = static_cast<const TVideoLayerTrack*>(L);
        auto* T = new TBassTrack();
        T->FileName = V->VideoFileName;
        T->GainVolume = V->GainVolume;
        T->CutBegin = V->VideoCutBgn / 1000;
        T->CutEnd = V->VideoCutEnd / 1000;
        T->VolumeMapControlTrack = V->VolumeMapControl.get();
        T->VolumeTrack = ConverterPercentOf128(V->AudioVolume);
        // t is where the previous track of this level ends, its delay included. A first video at
        // 0..4000 delayed by 500 leaves t = 4500; a second at 6000 with the same delay gets 1500 +
        // 500 = 2000 of silence and starts at 6500.
        T->BeforeSilent = V->CutBegin - t;
        const int64_t d = V->AudioDelayRelativeToVideo;
        // A negative delay moves the cut instead of the start: with -200 the read begins 200 ms
        // further into the file, so the sound comes earlier against the picture and its length
        // stays the same.
        if (d < 0) {
          T->CutBegin -= d;
          T->CutEnd -= d;
        } else {
          T->BeforeSilent += d;
        }
        t = std::max<int64_t>(0, V->CutEnd) + std::max<int64_t>(0, d);
        P->Add(T);
      }
      PlayersForLayers.push_back(P);
      AllPlayLists.Add(P);
    }
  }

  // The clips' own sound: clips with sound alternate between the two clip playlists; each starts
  // where its clip starts on the storyboard.
  TFrameList& Frames = Board->FrameList();
  // g1 and g2 are the silence each clip playlist still owes before its next track. Clip A of 5000
  // with a 1000 transition goes to the first playlist and leaves g1 = -1000, g2 = 4000; clip B of
  // 4000 without one then starts at 4000 on the second, g1 becomes 3000, and a third clip starts
  // at 5000 + 3000 = 8000.
  int64_t g1 = 0, g2 = 0;
  int32_t k = 0;
  for (int32_t i = 0; i < Frames.Count(); ++i) {
    TFrame* F = Frames.GetFrame(i);
    if (!F) continue;
    TVideoItem* Item = F->DataPointer;
    const int64_t E = std::max(0, F->EffectDuration());
    const TFrame* Prev = i > 0 ? Frames.GetFrame(i - 1) : nullptr;
    const int64_t EPrev = Prev ? std::max(0, Prev->EffectDuration()) : 0;
    auto* V = dynamic_cast<TVideoItemFile*>(Item);
    if (V && V->TypeItem == tiVideo && !V->Mute && V->AudioStreamCount() > 0) {
      auto* T = new TBassTrack();
      T->FileName = V->VideoFile;
      T->GainVolume = V->GainVolume;
      const int64_t d = V->AudioDelayRelativeToVideo();
      T->CutBegin = V->CutBegin;
      T->CutEnd = V->CutEnd;
      if (d < 0) {
        T->CutBegin -= d;
        T->CutEnd -= d;
      } else {
        T->BeforeSilent = d;
      }
      T->Speed = static_cast<float>(ConverterSaneSpeed(V->UpdateVideo.SpeedVideo));
      T->VolumeMapControlTrack = F->VolumeMapControl.get();
      T->VolumeTrack = ConverterPercentOf128(V->Volume);
      T->FaderIn = static_cast<int32_t>(EPrev);
      T->FaderOut = static_cast<int32_t>(E);
      const int64_t D = Round(static_cast<double>(T->CutEnd - T->CutBegin) / T->Speed) - E;
      if (k % 2 == 0) {
        T->BeforeSilent += g1;
        g1 = -E;
        g2 += D;
        PlayerForSlides1->Add(T);
      } else {
        T->BeforeSilent += g2;
        g2 = -E;
        g1 += D;
        PlayerForSlides2->Add(T);
      }
      ++k;
    } else {
      // A clip without sound, or a frame without a clip, still takes its time on the storyboard,
      // so both playlists wait for it. k stays as it is, so the next two clips with sound still
      // land on different playlists and can overlap in a transition.
      const int64_t D =
          (V && V->TypeItem == tiVideo
               ? Round(static_cast<double>(V->CutEnd - V->CutBegin) / ConverterSaneSpeed(V->UpdateVideo.SpeedVideo))
               : (Item ? Item->Duration : 0)) -
          E;
      g1 += D;
      g2 += D;
    }
  }
  // No playlist-level envelope applies in the mix.
  PlayerForMusic->VolumeMapControl()->Clear();
  PlayerForRecords->VolumeMapControl()->Clear();
}

void TAudioConverter::StartConvert(const QString& AudioFileName, const TOldOutputOptions& OO, int64_t TotalDuration,
                                   bool ForcedStart) {
  if (!OutputAudioFile.isEmpty() && QFileInfo::exists(OutputAudioFile)) QFile::remove(OutputAudioFile);
  OutputAudioFile = AudioFileName;
  FBassPlaylistsConverter->OnFinishConverter = [this](TObject* Sender) { ConverterFinished(Sender); };
  FBassPlaylistsConverter->OnFailure = [this](TObject*, const QString& Error) {
    FWorking = false;
    FPaused = false;
    if (OnFailure) OnFailure(this, Error);
  };
  // Set before the mixer is called: with no tracks at all it raises the finish event inside
  // StartConvert, and ConverterFinished has to be the last to write this flag.
  FWorking = true;
  FBassPlaylistsConverter->StartConvert(OutputAudioFile, &AllPlayLists, OO, TotalDuration, ForcedStart);
}

bool TAudioConverter::StartStream(const TOldOutputOptions& OO, int64_t TotalDuration) {
  if (!OutputAudioFile.isEmpty() && QFileInfo::exists(OutputAudioFile)) QFile::remove(OutputAudioFile);
  OutputAudioFile.clear();
  FBassPlaylistsConverter->OnFailure = [this](TObject*, const QString& Error) {
    FWorking = false;
    FPaused = false;
    if (OnFailure) OnFailure(this, Error);
  };
  FBassPlaylistsConverter->OnStreamEnded = [this] {
    if (OnStreamEnded) OnStreamEnded();
  };
  FWorking = FBassPlaylistsConverter->StartStream(&AllPlayLists, OO, TotalDuration);
  FPaused = false;
  return FWorking;
}

QString TAudioConverter::StreamInputName() const {
  const TWaveInputAdapter* Input = FBassPlaylistsConverter->StreamInput();
  return Input ? QString::number(Input->Id()) : QString();
}

void TAudioConverter::ConverterFinished(TObject*) {
  FWorking = false;
  // The final stage picks a free name of its own in the folder, so the name is taken from the
  // mixer and may differ from the one StartConvert was given.
  OutputAudioFile = FBassPlaylistsConverter->OutputFile();
  if (OnFinishConvert) OnFinishConvert(this);
}

void TAudioConverter::Pause() {
  if (!FWorking || FPaused) return;
  FBassPlaylistsConverter->Pause();
  FPaused = true;
}

void TAudioConverter::Resume() {
  FBassPlaylistsConverter->Resume();
  FPaused = false;
}

void TAudioConverter::Stop() {
  FBassPlaylistsConverter->Stop();
  FWorking = false;
  FPaused = false;
}
