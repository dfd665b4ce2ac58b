// The timeline's waveforms while the project is edited: clips and tracks are split, deleted, undone
// and redone in the real window offscreen while the waveform workers' results are still on their way
// (each hand-over held back a little), and every waveform in the end belongs to the item it shows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "program/window/Main.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "platform/media/FFDecoder.h"
#include "support/MainWindowSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// Five video clips over three files with sound, a photo, a title and a slide; music and voice.
TProjectShape WaveformShape() {
  TProjectShape S = TProjectShape::Small();
  S.Clips = 8;
  S.VideoFiles = 3;
  return S;
}

QString WaveformProjectFile() {
  static const QString File = GenerateProjectFile(TestRootDir() + QStringLiteral("timeline-waveforms/"),
                                                  WaveformShape(), QStringLiteral("waveforms.prjnsp"));
  return File;
}

// Hand-overs the workers are about to post.
std::atomic<int32_t> WfHandOvers{0};

// Pumps the event loop until Done answers True; False only when it never does (a guard against a
// hang, not a time).
bool WfPumpUntil(const std::function<bool()>& Done) {
  QElapsedTimer Timer;
  Timer.start();
  while (!Done()) {
    if (Timer.elapsed() > 150000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Whether the waveform's cache covers it or cannot be made (nothing left to extract for it).
template <class T>
bool WfSettled(const T* Item, const QString& File) {
  const TWavePaintData& W = *Item->WavePaintData;
  return File.isEmpty() || W.IsErrorOpen || W.EqualsTrack(Item);
}

class MainTimeLineWaveforms : public ::testing::Test {
protected:
  void SetUp() override {
    ProgramClosing = false;
    const QString File = WaveformProjectFile();
    ASSERT_FALSE(File.isEmpty());
    // Every result is counted and held back a few milliseconds on its way, so that an edit made once
    // it is announced overtakes it.
    WaveHandOverHook = [] {
      ++WfHandOvers;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    W = ShownMainWindow();
    OpenSharedProject(*W, File);
    ASSERT_EQ(W->Editor->Count(), WaveformShape().Clips);
    TL = W->TimeLineEx;
    // No transitions: each clip lies alone on the time line, so a cursor inside it splits it.
    for (int32_t i = 0; i < TL->FrameList().Count(); ++i) {
      TFrame* F = TL->FrameList().GetFrame(i);
      F->DataPointer->Transition.Duration = 0;
      F->SetEffectDuration(0);
    }
    W->InitTimesOffset();
    W->HistoryManager->Clear();
  }
  void TearDown() override {
    W.reset();
    WaveHandOverHook = nullptr;
    ProgramClosing = false;
  }
  void SelectNothing() {
    TL->DeselectAll(-1);
    TL->DeselectTracks();
    TL->DeselectLayers(-1);
    for (int32_t i = 0; i < TL->FrameList().Count(); ++i) TL->FrameList().GetFrame(i)->SetSelect(false);
  }
  void SelectClip(int32_t Index) {
    SelectNothing();
    TL->SelectFrame(Index, false, false);
    for (int32_t i = 0; i < TL->FrameList().Count(); ++i) TL->FrameList().GetFrame(i)->SetSelect(i == Index);
  }
  void SelectTrack(TTrackList& List, int32_t Index) {
    SelectNothing();
    const TNotifyEvent Handler = List.OnSelect;
    List.OnSelect = nullptr;
    List.GetTrack(Index)->SetSelect(true);
    List.SetLastSelectIndex(Index);
    List.OnSelect = Handler;
  }
  void PlaceCursor(int64_t Pos) {
    TL->SetTimePosition(Pos);
    W->SetProgressBarPosition(Pos);
  }
  // The N-th video clip (counted round the clips that are videos).
  int32_t VideoClip(int32_t N) const {
    std::vector<int32_t> Videos;
    for (int32_t i = 0; i < TL->FrameList().Count(); ++i)
      if (TL->FrameList().GetFrame(i)->DataPointer->TypeItem == tiVideo) Videos.push_back(i);
    return Videos.empty() ? -1 : Videos[size_t(N) % Videos.size()];
  }
  // Whether every clip, track and overlay video has the waveform it can have.
  bool AllSettled() const {
    for (int32_t i = 0; i < TL->FrameList().Count(); ++i) {
      const TFrame* F = TL->FrameList().GetFrame(i);
      if (!WfSettled(F, F->WavePaintData->FileName)) return false;
    }
    for (TTrackList* List : {&TL->LayerMusic(), &TL->LayerRecords()})
      for (int32_t i = 0; i < List->Count(); ++i)
        if (!WfSettled(List->GetTrack(i), List->GetTrack(i)->FileName)) return false;
    for (int32_t i = 0; i < TL->LayerVideoLayers().Count(); ++i)
      if (const TVideoLayerTrack* L = TL->LayerVideoLayers().GetVideoLayer(i))
        if (!WfSettled(L, L->WavePaintData->FileName)) return false;
    return true;
  }
  // Lets the window run until a worker is about to hand a result over (held back on its way, it
  // arrives after the next step), or until nothing is left to extract.
  void UntilAResultIsOnItsWay() {
    const int32_t Seen = WfHandOvers.load();
    ASSERT_TRUE(WfPumpUntil([&] { return WfHandOvers.load() != Seen || AllSettled(); }));
  }
  // Runs one edit, which must leave one undo step (the first edit also records where it started).
  void Edit(const char* Name, const std::function<void()>& Run) {
    SCOPED_TRACE(Name);
    UntilAResultIsOnItsWay();
    const int32_t Index = std::max(W->HistoryManager->HistoryIndex(), 0);
    Run();
    ASSERT_EQ(W->HistoryManager->HistoryIndex(), Index + 1);
  }

  std::unique_ptr<TMainForm> W;
  TTimeLineEx* TL = nullptr;
};

}  // namespace

// Split, delete, undo and redo in a loop while results are in flight: no result reaches an item
// that an edit freed or replaced (under the sanitizers a stray one is a use after free), the project
// comes back whole, and at the end each clip's and track's waveform is its own file's.
TEST_F(MainTimeLineWaveforms, EditsWhileResultsAreInFlightLeaveEachItemItsOwnWaveform) {
  TWatchdog Watchdog(600);
  const QStringList Original = ProjectModel(*W->Editor);
  TTrackList& Music = TL->LayerMusic();
  TTrackList& Voice = TL->LayerRecords();
  const std::vector<std::pair<const char*, std::function<void(int32_t)>>> Edits = {
      {"split a video clip",
       [&](int32_t N) {
         const int32_t I = VideoClip(N);
         ASSERT_GE(I, 0);
         const TFrame* F = TL->FrameList().GetFrame(I);
         SelectClip(I);
         PlaceCursor(F->DataPointer->time_offset_us / 1000 + (F->CutRight() - F->CutLeft()) / 2);
         ASSERT_TRUE(W->ButtonDivideTestEnable());
         W->SpeedButtonToolsDivideClick();
       }},
      {"delete a clip",
       [&](int32_t N) {
         SelectClip(N % TL->FrameList().Count());
         W->SpeedButtonToolsDelClick();
       }},
      {"split a music track",
       [&](int32_t N) {
         const int32_t I = N % Music.Count();
         SelectTrack(Music, I);
         const TMusicTrack* T = Music.GetTrack(I);
         PlaceCursor(Music.GetOffsetTimeTrack(I) + (T->CutEnd - T->CutBegin) / 2);
         ASSERT_TRUE(W->ButtonDivideTestEnable());
         W->SpeedButtonToolsDivideClick();
       }},
      {"delete the voice track",
       [&](int32_t) {
         SelectTrack(Voice, 0);
         W->SpeedButtonToolsDelClick();
       }},
  };
  for (int32_t Round = 0; Round < 6; ++Round) {
    SCOPED_TRACE(Round);
    // Two edits, both undone, redone and undone again with the window's commands, each step taken
    // while a result is on its way.
    for (int32_t k = 0; k < 2; ++k) {
      const auto& [Name, Run] = Edits[size_t(Round + k) % Edits.size()];
      Edit(Name, [&, Run = Run] { Run(Round + 3 * k); });
      if (HasFatalFailure()) return;
    }
    for (bool Back : {true, true, false, false, true, true}) {
      UntilAResultIsOnItsWay();
      if (HasFatalFailure()) return;
      if (Back)
        W->SpeedButtonUndoClick();
      else
        W->SpeedButtonRedoClick();
    }
  }
  EXPECT_TRUE(SameProject(*W->Editor, Original));

  // Every clip with sound and every track ends with a covering waveform of its own file.
  ASSERT_TRUE(WfPumpUntil([&] { return AllSettled(); }));
  std::map<QString, TWavePaintData> Expected;  // each file's peaks, extracted here once
  int32_t WithSound = 0;
  for (int32_t i = 0; i < TL->FrameList().Count(); ++i) {
    SCOPED_TRACE(i);
    const TFrame* F = TL->FrameList().GetFrame(i);
    const TWavePaintData& Got = *F->WavePaintData;
    if (F->DataPointer->TypeItem != tiVideo) {
      EXPECT_TRUE(Got.IsEmpty());
      continue;
    }
    const QString File = static_cast<const TVideoItemFile*>(F->DataPointer)->VideoFile;
    ASSERT_EQ(Got.FileName, File);
    ++WithSound;
    if (!Expected.count(File)) {
      TFFDecoder Decoder;
      TWaveExtractRequest Request;
      Request.FileName = File;
      ExtractWaveFile(Decoder, Expected[File], Request, {}, {});
    }
    const TWavePaintData& Want = Expected[File];
    EXPECT_FALSE(Got.IsErrorOpen);
    EXPECT_TRUE(Got.EndTimeIsEndDecode);
    EXPECT_EQ(Got.StartTime, Want.StartTime);
    EXPECT_EQ(Got.EndTime, Want.EndTime);
    EXPECT_EQ(Got.WaveDataPos, Want.WaveDataPos);
    EXPECT_EQ(Got.WaveData, Want.WaveData);
  }
  EXPECT_EQ(WithSound, 5);
  for (TTrackList* List : {&Music, &Voice})
    for (int32_t i = 0; i < List->Count(); ++i) {
      const TMusicTrack* T = List->GetTrack(i);
      EXPECT_EQ(T->WavePaintData->FileName, T->FileName);
      EXPECT_FALSE(T->WavePaintData->IsErrorOpen);
      EXPECT_GT(T->WavePaintData->WaveDataPos, 0);
    }
}
