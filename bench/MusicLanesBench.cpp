// The music and voice lanes at every play: 500 music and 500 voice tracks over ten generated WAVs.
//
//   BM_MusicLanesPrepare  the lanes' logic rebuilding both playlists from the lanes and positioning
//     them at the middle of the lanes (UpdatePlayers, then PlayWithPrepare (t, True)), against two
//     playlists set up again, filled and sought directly in the same run: processor ms of ours
//     (cpuMs) and the ratio of ours to the direct one (cpuRatio). Targets <= 1.3 and under 20 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <QObject>
#include <memory>

#include "BenchMedia.h"
#include "engine/audio/ActionsMusic.h"
#include "engine/audio/AudioPlaylist.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/TimePosbarAccess.h"

namespace {

// Seconds of processor time of the whole process (the streams' decoders run on threads of their own).
double LanesCpu() {
  timespec T{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
  return double(T.tv_sec) + double(T.tv_nsec) / 1e9;
}

// The main window's part of the lanes: a timeline, a project and a position bar.
class TLanesOwner : public IActionsMusicOwner {
public:
  TLanesOwner() {
    Project.StoryBoard = &TL;
    Bar = CreateTimePosbar(&BarOwner);
  }
  TActionsMusicOwnerKind OwnerKind() override { return amoMainWindow; }
  TTimeLineEx* OwnerTimeLine() override { return &TL; }
  TPlayers* OwnerPlayers() override { return nullptr; }
  TProjectSplicer* OwnerProject() override { return &Project; }
  THistorySPManager* OwnerHistory() override { return nullptr; }
  TTimePosbar* OwnerPositionBar() override { return Bar; }
  TImageButton* OwnerLinkButton(bool) override { return nullptr; }
  void OwnerStopPreviews() override {}
  std::unique_ptr<IVoiceRecordDialog> CreateVoiceRecordDialog() override { return nullptr; }
  QObject* OwnerContext() override { return &Context; }

  TTimeLineEx TL;
  TProjectSplicer Project;
  QWidget BarOwner;
  TTimePosbar* Bar = nullptr;
  QObject Context;
};

void BM_MusicLanesPrepare(benchmark::State& State) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  QStringList Files;
  for (int i = 0; i < 10; ++i)
    Files << MakeBenchFile(QStringLiteral("lane%1.wav").arg(i),
                           {"-f", "lavfi", "-i", QStringLiteral("sine=f=%1:sample_rate=44100:d=4").arg(300 + 40 * i), "-ac",
                            "2", "-c:a", "pcm_s16le"});
  TLanesOwner Owner;
  for (TTrackList* Lane : {&Owner.TL.LayerMusic(), &Owner.TL.LayerRecords()})
    for (int i = 0; i < 500; ++i)
      Lane->AddTrack(NewLaneTrack(*Lane, Files[i % Files.size()], 4000), true);
  const int64_t Length = Owner.TL.LayerMusic().GetAllTimeLength(true);
  SetTimePosbarMax(Owner.Bar, Length);
  const int64_t Middle = Length / 2 + 700;
  TActionsMusic Lanes(&Owner, QString());
  // The direct form: two playlists of the same tracks, set up again, filled and sought.
  TBassPlaylist Music, Voice;
  auto Direct = [&] {
    for (auto [List, Lane] : {std::pair{&Music, &Owner.TL.LayerMusic()}, std::pair{&Voice, &Owner.TL.LayerRecords()}}) {
      List->Close();
      List->ReinitPlayer();
      List->Clear();
      for (int32_t i = 0; i < Lane->Count(); ++i) {
        const TMusicTrack* T = Lane->GetTrack(i);
        auto* B = new TBassTrack();
        B->FileName = T->FileName;
        B->CutBegin = T->CutBegin;
        B->CutEnd = T->CutEnd;
        B->BeforeSilent = T->SilenceDuration;
        B->VolumeMapControlTrack = T->VolumeMapControl.get();
        B->FaderIn = T->FaderIn;
        B->FaderOut = T->FaderOut;
        B->VolumeTrack = Lane->Volume;
        List->Add(B);
      }
      List->SetMaxDurationPlayList(Length);
      List->SeekToTime(Middle);
    }
  };
  double Ours = 0, Theirs = 0;
  for (auto _ : State) {
    double Cpu = LanesCpu();
    Lanes.UpdatePlayers();
    Lanes.PlayWithPrepare(Middle, true);
    Ours += LanesCpu() - Cpu;
    Cpu = LanesCpu();
    Direct();
    Theirs += LanesCpu() - Cpu;
  }
  if (Lanes.PlayerForMusics()->IndexTrack() < 0 || Music.IndexTrack() != Lanes.PlayerForMusics()->IndexTrack())
    State.SkipWithError("the playlists do not stand on the same track");
  State.counters["cpuMs"] = Ours * 1000.0 / double(State.iterations());
  State.counters["cpuRatio"] = Theirs > 0 ? Ours / Theirs : 0;
}
BENCHMARK(BM_MusicLanesPrepare)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
