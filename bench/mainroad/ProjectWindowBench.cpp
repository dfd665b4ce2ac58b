// mainroad_project: the generator's 1,000-clip project (bench/BenchProject.h's shape) in the real
// main window on two cores, each figure against a reference timed in the same run:
//  - File -> Open until the window is interactive (the timeline painted with every clip, the first
//    preview picture painted), against the project model's own load of the same file, and on until
//    every clip's storyboard picture is made, against the open to an interactive window;
//  - the undo button after a one-clip trim until the timeline has repainted, against the model's
//    own undo of the same edit (a history of its own over a model loaded apart);
//  - one right trim of a clip with the mouse (press, a step, release) until the timeline has
//    repainted, at 1,000 clips against the same at 100 clips;
//  - the redo button after that undo, against the undo;
//  - a second open of the same file in the same process, against the first;
//  - the open of 1,000 clips to an interactive window against 0.1 s + the load's reading and
//    parsing of the container, and to complete against the distinct media files' probes (each
//    timed once in the run) shared by the cores used;
//  - the window thread's longest stall from the open command's return until every picture is made,
//    against the same stall of the 100-clip open;
//  - the 1,000 clips' and their overlay videos' waveforms, from the open's start until every one is
//    made, against all of them made again with each item decoded on its own (the load caches off),
//    with the decodes each took, and made again from the results kept;
//  - File -> Open of a 30-clip project until the window is interactive, against its model's load;
// and the phases of the window's load of the 1,000 clips (TProjectLoadTimes) in the open's note.
// Medians of --runs runs (default 3). Writes the rows as JSON with --json <file>. --cores all runs on
// every core the process may use (default: two); --opens-only leaves out the edits, undos and redos;
// --thirty-only times the 30-clip open alone; --trace writes what the window does in each 30-clip
// open, timed, to stderr (its log lines and the paints of the timeline and the preview);
// --edits-only leaves out the timed opens, trims and the model's references (only the commands); --steps
// writes each timed undo and redo with the window thread's processor time spent in it.
#include <QAction>
#include <QDir>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "BenchProject.h"
#include "BenchStallMeter.h"
#include "program/window/Main.h"
#include "program/app/MainProgram.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/ProjectLoadCache.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "WindowBench.h"
#include "foundation/AppLog.h"
#include "controls/ImageButton.h"
#include "controls/ImageScrollBar.h"
#include "controls/NumberEdits.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"

namespace {

// --trace: the window's log lines and the paints of the timeline and the preview during each 30-clip
// open, to stderr, each with its ms from the open's start and its thread.
bool TraceAsked = false, Tracing = false;
// --steps: each timed undo and redo is written with the window thread's processor time in it.
bool StepsAsked = false;

// The calling thread's processor time, ms.
double ThreadCpuMs() {
  timespec T{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
  return T.tv_sec * 1e3 + T.tv_nsec / 1e6;
}
QElapsedTimer TraceClock;
void TraceLine(const QString& Line) {
  if (Tracing)
    std::fprintf(stderr, "%9.2f [%p] %s\n", TraceClock.nsecsElapsed() / 1e6, static_cast<void*>(QThread::currentThread()),
                 qPrintable(Line));
}


// Whether the player view's page holds a picture (a load clears it to 0).
bool PagePictureShown(TMainForm& Main) {
  TPlxView* View = Main.PlxProjectView->View();
  if (!View || View->Pages()->Count() == 0) return false;
  auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0));
  TBitmap32* B = Page ? Page->Bitmap() : nullptr;
  if (!B || B->Width() <= 0 || B->Height() <= 0) return false;
  for (int32_t y = 1; y < 8; ++y)
    for (int32_t x = 1; x < 8; ++x)
      if (B->Pixel(B->Width() * x / 8, B->Height() * y / 8) != 0) return true;
  return false;
}

void SendMouse(QWidget& W, QEvent::Type Type, QPoint P) {
  const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent E(Type, QPointF(P), QPointF(W.mapToGlobal(P)), Qt::LeftButton, Held, Qt::NoModifier);
  QApplication::sendEvent(&W, &E);
}

// The first point of the clip lane over a right trim handle of a clip at or after From; (-1, -1)
// when none is in view.
QPoint TrimHandle(TTimeLineEx& C, int32_t From, int32_t& Clip) {
  const TTimeLineLayerSlides& L = *C.TimeLineBlock->LayerSlides;
  for (int y = L.Top; y < std::min(L.Top + L.Height(), C.height()); ++y)
    for (int x = 92; x < C.width() - 20; ++x) {
      const THitTestInfoSlide H = L.HitTestClient(TPoint(x, y), -1);
      if (H.IsSeparatorRight && H.SlideIndex >= From) {
        Clip = H.SlideIndex;
        return QPoint(x, y);
      }
    }
  return QPoint(-1, -1);
}

struct TRun {
  TMainForm& Main;
  TPaintCounter Paints;
  QElapsedTimer Clock;
  double TimeLinePaintedAt = -1, PicturePaintedAt = -1;
  // The first paint of the timeline since TimeLinePaintedAt was last reset (the latest one can come
  // after the window was long interactive).
  double TimeLineFirstPaintedAt = -1;
  // During an open: the paints that count are those of the opened project (this many clips in).
  int32_t OpenedClips = -1;
  double LastComplete = -1;  // ms from the last open's start until every clip's picture was made
  double LastStart = -1;     // when the last open started, ms on Clock
  int64_t LastStartDecodes = 0;  // the clip and overlay-video waveform decodes before it
  // The window thread's longest stall in the last open from the command's return until complete,
  // ms, and the processor time the thread spent in it.
  double LastStall = -1, LastStallCpu = -1;

  explicit TRun(TMainForm& M) : Main(M) {
    Clock.start();
    Paints.Watch(Main.TimeLineEx);
    Paints.Watch(Main.PlxProjectView);
    Paints.OnPaint = [this](QWidget* W) {
      const double Now = Clock.nsecsElapsed() / 1e6;
      if (OpenedClips >= 0 && Main.Editor->Count() != OpenedClips) return;
      if (W == Main.TimeLineEx) {
        if (TimeLinePaintedAt < 0) TimeLineFirstPaintedAt = Now;
        TimeLinePaintedAt = Now;
      }
      if (W == Main.PlxProjectView && PicturePaintedAt < 0 && PagePictureShown(Main)) PicturePaintedAt = Now;
      if (Tracing)
        TraceLine(QStringLiteral("paint of the %1%2")
                      .arg(W == Main.TimeLineEx ? QStringLiteral("timeline") : QStringLiteral("preview"))
                      .arg(PagePictureShown(Main) ? QStringLiteral(", a picture on the page") : QString()));
    };
  }
  double Now() const { return Clock.nsecsElapsed() / 1e6; }

  // What the last command or open queued for the thumbnail renderer is done and shown, so that it
  // does not run beside the next timed step.
  void Settle() {
    WaitEvents([] { return ThumbnailQueueCount() == 0 && !ThumbnailThreadBusy(); }, 300);
    QElapsedTimer Shown;
    Shown.start();
    WaitEvents([&] { return Shown.elapsed() >= 100; }, 1);
  }

  // File -> Open of File; ms from the dialog's acceptance until the window is interactive, -1 when
  // the window did not get there or did not open every clip.
  double Open(const QString& File, int32_t Clips) {
    Settle();
    // The edits of the run before are dropped, as the answer "No" to the save question drops them,
    // and so is the autosave copy they left (the open would offer it instead of the file).
    Main.Editor->Modified = false;
    QFile::remove(TProjectSplicer::BackupNameFor(File));
    QAction* Action = Main.findChild<QAction*>(QStringLiteral("MenuItemFileOpenProject"));
    if (!Action) return -1;
    double Start = 0;
    const int64_t ReusedBefore = ThumbnailPicturesReused();
    // TM_PROFILE_OPEN set: the profiler counts the 1,000-clip opens until the window is interactive.
    const bool ProfileOpen = Clips == 1000 && getenv("TM_PROFILE_OPEN") != nullptr;
    AnswerFileDialog("OpenPrjDialog", File,
                     [&] {
                       TimeLinePaintedAt = PicturePaintedAt = -1;
                       OpenedClips = Clips;
                       Start = LastStart = Now();
                       LastStartDecodes = WaveDecodes();
                       Tracing = TraceAsked && Clips == 30;
                       TraceClock.start();
                       TraceLine(QStringLiteral("the open starts"));
                       if (ProfileOpen) BenchProfile(true);
                     },
                     [&] { Action->trigger(); });
    // The load ran inside the command, and the end of the command may already paint the loaded
    // project (the load's own progress events paint nothing of it: the timeline is frozen and the
    // preview's page blank until then).
    const double Returned = Now();
    TraceLine(QStringLiteral("the open command returned"));
    // The window thread's stalls from here on: what is left of the open once the command returned.
    TBenchStallMeter Stalls;
    const bool Ok = WaitEvents(
        [&] { return Main.Editor->Count() == Clips && TimeLinePaintedAt >= 0 && PicturePaintedAt >= 0; }, 300);
    TraceLine(QStringLiteral("interactive"));
    if (ProfileOpen) BenchProfile(false);
    Tracing = false;
    OpenedClips = -1;
    if (!Ok) return -1;
    const double TimeLineAt = TimeLineFirstPaintedAt - Start, PictureAt = PicturePaintedAt - Start;
    // Complete: every clip's storyboard picture made and shown.
    WaitEvents([] { return ThumbnailQueueCount() == 0 && !ThumbnailThreadBusy(); }, 300);
    LastComplete = Now() - Start;
    Stalls.Stop();
    LastStall = Stalls.LongestMs();
    LastStallCpu = Stalls.LongestCpuMs();
    std::printf("mainroad_project: open of %d clips: the command returned after %.0f ms, the timeline painted "
                "after %.0f ms, the first picture after %.0f ms, every clip's picture after %.0f ms (%lld of them "
                "pictures made before, by %d renderers); the longest stall after the return %.0f ms (%.0f ms of "
                "processor time)\n",
                Clips, Returned - Start, TimeLineAt, PictureAt, LastComplete,
                static_cast<long long>(ThumbnailPicturesReused() - ReusedBefore),
                ThumbnailThread ? ThumbnailThread->Workers() : 0, LastStall, LastStallCpu);
    std::fflush(stdout);
    return std::max(TimeLineAt, PictureAt);
  }

  // The decodes begun by the clip and overlay-video waveform workers so far.
  int64_t WaveDecodes() const {
    int64_t N = 0;
    for (size_t k = 1; k < Main.TimeLineEx->WaveWorkers.size(); ++k)
      if (const auto* W = dynamic_cast<const TWaveListWorker*>(Main.TimeLineEx->WaveWorkers[k].get())) N += W->Extractions();
    return N;
  }

  // Whether every clip and overlay video with a sound file has its waveform to the end of the file
  // (or is marked failed).
  bool WavesSettled() const {
    const auto Settled = [](const TWavePaintData& W, bool Covers) {
      return W.FileName.isEmpty() || W.IsErrorOpen || (Covers && W.EndTimeIsEndDecode);
    };
    TFrameList& Frames = Main.TimeLineEx->FrameList();
    for (int32_t i = 0; i < Frames.Count(); ++i)
      if (const TFrame* F = Frames.GetFrame(i); !Settled(*F->WavePaintData, F->WavePaintData->EqualsTrack(F))) return false;
    TlayersList& Videos = Main.TimeLineEx->LayerVideoLayers();
    for (int32_t i = 0; i < Videos.Count(); ++i)
      if (const TVideoLayerTrack* V = Videos.GetVideoLayer(i); !Settled(*V->WavePaintData, V->WavePaintData->EqualsTrack(V)))
        return false;
    return true;
  }

  // After the last open: ms from its start until every waveform is made (-1: not within the wait),
  // and the decodes that took.
  double WavesAfterOpen(int64_t& Decodes) {
    const bool Ok = WaitEvents([&] { return WavesSettled(); }, 300);
    Decodes = WaveDecodes() - LastStartDecodes;
    return Ok ? Now() - LastStart : -1;
  }

  // Every clip's and overlay video's waveform dropped, as when edits replace the items, with the
  // results of earlier decodes kept for use (Kept) or not; ms until all are made again and the
  // decodes that took.
  double WavesAgain(bool Kept, int64_t& Decodes) {
    Settle();
    const auto Drop = [](TWavePaintData& W) {
      const QString File = W.FileName;
      W.Clear();
      W.FileName = File;
    };
    SetProjectLoadCachesEnabled(Kept);
    const int64_t Before = WaveDecodes();
    const double Start = Now();
    TFrameList& Frames = Main.TimeLineEx->FrameList();
    for (int32_t i = 0; i < Frames.Count(); ++i) Drop(*Frames.GetFrame(i)->WavePaintData);
    TlayersList& Videos = Main.TimeLineEx->LayerVideoLayers();
    for (int32_t i = 0; i < Videos.Count(); ++i) Drop(*Videos.GetVideoLayer(i)->WavePaintData);
    const bool Ok = WaitEvents([&] { return WavesSettled(); }, 300);
    const double Ms = Now() - Start;
    SetProjectLoadCachesEnabled(true);
    Decodes = WaveDecodes() - Before;
    return Ok ? Ms : -1;
  }

  // The mouse trim of the right edge of the first clip in view from clip 10 on, 6 pixels to the left;
  // ms until the timeline has repainted. Clip is the clip trimmed; -1 when no handle was found.
  double Trim(int32_t& Clip) {
    TTimeLineEx& C = *Main.TimeLineEx;
    C.ScrollToFrame(10);
    C.Resize();
    QCoreApplication::processEvents();
    QPoint From = TrimHandle(C, 10, Clip);
    // The clip lane below the project's many overlay lanes: scrolled into view as a user scrolls.
    if (TImageScrollBar* Bar = C.VertScrollBar; From.x() < 0 && Bar)
      for (int32_t Pos = 0; Pos <= Bar->Max() && From.x() < 0; Pos += std::max(1, C.height() / 4)) {
        Bar->SetPosition(Pos);
        QCoreApplication::processEvents();
        From = TrimHandle(C, 10, Clip);
      }
    if (From.x() < 0) {
      std::fprintf(stderr, "mainroad_project: no trim handle in view\n");
      return -1;
    }
    Settle();
    const double Start = Now();
    SendMouse(C, QEvent::MouseButtonPress, From);
    SendMouse(C, QEvent::MouseMove, From + QPoint(-2, 0));
    SendMouse(C, QEvent::MouseMove, From + QPoint(-6, 0));
    SendMouse(C, QEvent::MouseButtonRelease, From + QPoint(-6, 0));
    TimeLinePaintedAt = -1;
    if (!WaitEvents([&] { return TimeLinePaintedAt >= 0; }, 60)) {
      std::fprintf(stderr, "mainroad_project: the timeline did not repaint after the trim\n");
      return -1;
    }
    return TimeLinePaintedAt - Start;
  }

  // The undo (or redo) button; ms until the timeline has repainted (-1: the button was disabled).
  // Profile: the profiler counts the timed part alone (not the settling before it).
  double UndoButton(bool Redo = false, bool Profile = false) {
    Settle();
    TImageButton* Button = Redo ? Main.SpeedButtonRedo : Main.SpeedButtonUndo;
    if (!Button->isEnabled()) {
      std::fprintf(stderr, "mainroad_project: the %s button is disabled\n", Redo ? "redo" : "undo");
      return -1;
    }
    if (Profile) BenchProfile(true);
    const double Start = Now();
    TimeLinePaintedAt = -1;
    const double Cpu = ThreadCpuMs();
    ClickWidget(Button);
    const double Returned = Now(), ReturnedCpu = ThreadCpuMs();
    const bool Painted = WaitEvents([&] { return TimeLinePaintedAt >= 0; }, 60);
    if (Profile) BenchProfile(false);
    if (StepsAsked && Painted)
      std::fprintf(stderr,
                   "mainroad_project: %s: the click returned after %.1f ms (%.1f ms of the window thread's "
                   "processor time), the timeline painted after %.1f ms (%.1f ms)\n",
                   Redo ? "redo" : "undo", Returned - Start, ReturnedCpu - Cpu, TimeLinePaintedAt - Start,
                   ThreadCpuMs() - Cpu);
    return Painted ? TimeLinePaintedAt - Start : -1;
  }
};

// The one-clip commands whose undo and redo are timed apart, as the window runs them from the
// timeline's events and its buttons.
enum TCommand { cmTrim, cmMove, cmSplit, cmDelete, cmTransition, cmCount };
const char* const CommandNames[cmCount] = {"trim", "move", "split", "delete", "transition change"};

struct TCommandTimes {
  std::vector<double> Record, Undo, Redo;  // ms
};

// Command on the clip at I: the trim of its right edge by 200 ms, its move five places on, its split
// in the middle, its delete, its transition 100 ms shorter (or longer when it has none). Returns
// the ms its edit bracket's record took (the opening event alone; where the record is taken inside
// the command, the history's own time for it). ProfileRecord: the profiler counts that record.
double RunCommand(TMainForm& Main, TCommand Kind, int32_t I, bool ProfileRecord) {
  TTimeLineEx& C = *Main.TimeLineEx;
  TFrameList& Frames = C.FrameList();
  TFrame* F = Frames.GetFrame(I);
  if (!F || !F->DataPointer) return -1;
  QElapsedTimer T;
  double Record = -1;
  switch (Kind) {
    case cmTrim: {
      F->FOldCutLeft = F->CutLeft();
      F->FOldCutRight = F->CutRight();
      if (ProfileRecord) BenchProfile(true);
      T.start();
      C.OnBeginChangeFrame(&C, I);
      Record = T.nsecsElapsed() / 1e6;
      if (ProfileRecord) BenchProfile(false);
      F->SetCutRight(F->CutRight() + (F->CutRight() - F->CutLeft() > 1000 ? -200 : 200));
      C.OnEndChangeFrame(&C, I);
      break;
    }
    case cmMove: {
      const int32_t To = std::min(I + 5, Frames.Count() - 1);
      C.OnStartMoveFrames(&C);
      if (ProfileRecord) BenchProfile(true);
      T.start();
      C.OnBeforeMoveFrames(&C, To);
      Record = T.nsecsElapsed() / 1e6;
      if (ProfileRecord) BenchProfile(false);
      C.DeselectAll(-1);
      C.SelectFrame(I, false, false);
      C.MoveSelection(I, To);
      C.OnMoveFrames(&C, To, true);
      break;
    }
    case cmSplit: {
      C.DeselectAll(-1);
      C.SelectFrame(I, true, true);
      Main.InitTimesOffset();
      const TVideoItem* V = F->DataPointer;
      C.SetTimePosition(V->time_offset_us / 1000 + V->CutDuration() / 2);
      Main.SetProgressBarPosition(C.TimePosition());
      Main.SpeedButtonToolsDivideClick();
      break;
    }
    case cmDelete:
      C.DeselectAll(-1);
      C.SelectFrame(I, true, true);
      Main.TimeLineDeleteSelectedFrames();
      break;
    default:
      C.TimeLineBlock->LayerSlides->EditorIndexSlide = I;
      C.ShowTransitionEditor(I, TRect(100, 100, 160, 120));
      C.Editor->SetValue(F->EffectDuration() > 200 ? F->EffectDuration() - 100 : F->EffectDuration() + 100);
      C.ApplyEditor();
      break;
  }
  // Where the record is taken inside the command: the time the history's record took there.
  if (Record < 0) Record = Main.HistoryManager->LastRecordMs();
  QCoreApplication::processEvents();
  return Record;
}

// Steps rounds of Kind at 1,000 or 100 clips in the open project: the command, its undo and its
// redo through the buttons (each until the timeline has repainted), then an untimed undo so that
// the project keeps its size. Profile: the profiler counts the undos and redos, or with
// TM_PROFILE_RECORD set the records of the trims and the moves instead.
bool TimeCommand(TRun& Run, TCommand Kind, int32_t Steps, bool Profile, TCommandTimes& Out) {
  TMainForm& Main = Run.Main;
  // One round first: the first edit after an open writes what the history does not know yet.
  for (int32_t s = -1; s < Steps; ++s) {
    const int32_t Count = Main.TimeLineEx->FrameList().Count();
    const int32_t I = 10 + (s < 0 ? 0 : (s * 37) % std::max(1, Count - 20));
    Run.Settle();
    const bool Records = getenv("TM_PROFILE_RECORD") != nullptr;
    const double Record = RunCommand(Main, Kind, I, Profile && s >= 0 && Records);
    if (StepsAsked) std::fprintf(stderr, "mainroad_project: record%s: %.1f ms\n", s < 0 ? " (first round)" : "", Record);
    if (!Main.HistoryManager->UndoActive()) {
      std::fprintf(stderr, "mainroad_project: the %s left no undo step\n", CommandNames[Kind]);
      return false;
    }
    const bool Counted = Profile && s >= 0 && !Records;
    const double Undo = Run.UndoButton(false, Counted);
    const double Redo = Undo >= 0 ? Run.UndoButton(true, Counted) : -1;
    if (Undo < 0 || Redo < 0 || Run.UndoButton() < 0) return false;
    // The undo button is also enabled for what came before; the history runs idle between rounds
    // as it does between a user's commands.
    Run.Settle();
    if (s < 0) continue;
    if (Record >= 0) Out.Record.push_back(Record);
    Out.Undo.push_back(Undo);
    Out.Redo.push_back(Redo);
  }
  return true;
}

// The phases of a load, s, as a note.
QString LoadPhases(const TProjectLoadTimes& T) {
  return QStringLiteral("parse %1, clips %2, probes %3, pictures %4, layers and tracks %5, names %6, longest gap %7 (s)")
      .arg(T.Parse, 0, 'f', 3)
      .arg(T.Clips, 0, 'f', 3)
      .arg(T.Probes, 0, 'f', 3)
      .arg(T.Pictures, 0, 'f', 3)
      .arg(T.LayersTracks, 0, 'f', 3)
      .arg(T.Names, 0, 'f', 3)
      .arg(T.LongestEventGap, 0, 'f', 3);
}

// The probes of the distinct media files in Folder (ending with "/"), each timed once without any
// cache: the videos' probe and the pictures' size, ms summed.
double DistinctProbesMs(const QString& Folder) {
  double Sum = 0;
  const QDir D(Folder);
  for (const QString& Name : D.entryList({QStringLiteral("*.mp4")}, QDir::Files)) {
    QElapsedTimer T;
    T.start();
    (void)ProbeProjectVideo(Folder + Name);
    Sum += T.nsecsElapsed() / 1e6;
  }
  for (const QString& Name : D.entryList({QStringLiteral("*.jpg")}, QDir::Files)) {
    TProjectLoadCache Fresh;
    QElapsedTimer T;
    T.start();
    (void)Fresh.PictureSize(Folder + Name);
    Sum += T.nsecsElapsed() / 1e6;
  }
  return Sum;
}

// The model's own load of File, ms.
double ModelLoad(const QString& File, int32_t& Count) {
  TStoryboardModel Board;
  TProjectSplicer L;
  L.StoryBoard = &Board;
  QElapsedTimer T;
  T.start();
  L.LoadProject(File, nullptr);
  const double Ms = T.nsecsElapsed() / 1e6;
  Count = L.Count();
  return Ms;
}

// The model's own undo of a one-clip edit of Clip (its brightness; the edit's own record taken first), ms.
double ModelUndo(const QString& File, int32_t Clip) {
  TStoryboardModel Board;
  TProjectSplicer L;
  L.StoryBoard = &Board;
  L.LoadProject(File, nullptr);
  TModelOnlyHost Host;
  THistorySPManager H;
  H.SetSPContainer(&L);
  H.SetOwnerForm(&Host);
  H.AddRecord(thssrtStandard);
  H.Lock();
  if (TVideoItem* V = L.FrameItem(std::clamp(Clip, 0, L.Count() - 1)))
    V->UpdateVideo.Brightness = (V->UpdateVideo.Brightness + 7) % 100;
  H.Unlock();
  QElapsedTimer T;
  T.start();
  H.Undo();
  return T.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  bool AllCores = false, OpensOnly = false, ThirtyOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (QLatin1String(argv[i]) == QLatin1String("--opens-only")) OpensOnly = true;
    if (QLatin1String(argv[i]) == QLatin1String("--thirty-only")) OpensOnly = ThirtyOnly = true;
    if (QLatin1String(argv[i]) == QLatin1String("--trace")) TraceAsked = true;
    if (QLatin1String(argv[i]) == QLatin1String("--steps")) StepsAsked = true;
    if (i + 1 < argc && QLatin1String(argv[i]) == QLatin1String("--cores"))
      AllCores = QLatin1String(argv[i + 1]) == QLatin1String("all");
  }
  const QString Pinned = PrepareWindowBenchProcess(AllCores ? CPU_SETSIZE : 2);
  const int32_t Cores = std::max<int32_t>(1, int32_t(Pinned.split(QLatin1Char(','), Qt::SkipEmptyParts).size()));
  const QString Json = JsonArgument(argc, argv);
  int Runs = 3, Steps = 20;
  // --commands-only NAME: only the rounds of that command at 1,000 clips (for a profiler); with
  // --commands-at 100, at 100 clips instead.
  QString Only;
  int32_t OnlyAt = 1000;
  for (int i = 1; i + 1 < argc; ++i) {
    if (QLatin1String(argv[i]) == QLatin1String("--commands-at")) OnlyAt = std::atoi(argv[i + 1]) == 100 ? 100 : 1000;
    if (QLatin1String(argv[i]) == QLatin1String("--runs")) Runs = std::max(1, std::atoi(argv[i + 1]));
    if (QLatin1String(argv[i]) == QLatin1String("--steps")) Steps = std::max(1, std::atoi(argv[i + 1]));
    if (QLatin1String(argv[i]) == QLatin1String("--commands-only")) Only = QString::fromLocal8Bit(argv[i + 1]);
  }
  if (!Only.isEmpty()) Runs = 0;
  for (int i = 1; i < argc; ++i)
    if (QLatin1String(argv[i]) == QLatin1String("--edits-only")) Runs = 0;
  int Status = 0;
  {
    QApplication App(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VLM Software"));
    QApplication::setApplicationName(QStringLiteral("TessaroMEDIA"));
    TMainForm* Main = ProgramStart();
    if (TraceAsked) TAppLog::SetLineSink([](const QString& Line) { TraceLine(Line); });
    if (!Main) {
      std::fprintf(stderr, "mainroad_project: the main window was not created\n");
      return 1;
    }
    const QJsonObject Machine = WindowBenchMachine(Pinned);
    TProjectShape Large = TProjectShape::Benchmark();
    TProjectShape Small = Large;
    Small.Clips = 100;
    // A project of the size most users make: 30 clips, a few lanes of music, voice and overlays.
    TProjectShape Thirty{30, 3, 3, 10, 3, 5, 2, 1, 6, 2, 1, 6};
    std::printf("mainroad_project: generating the projects\n");
    std::fflush(stdout);
    const QString LargeFile = GenerateProjectFile(TestRootDir() + QStringLiteral("p1000/"), Large, QStringLiteral("clips1000.prjnsp"));
    const QString SmallFile = GenerateProjectFile(TestRootDir() + QStringLiteral("p100/"), Small, QStringLiteral("clips100.prjnsp"));
    const QString ThirtyFile =
        GenerateProjectFile(TestRootDir() + QStringLiteral("p30/"), Thirty, QStringLiteral("clips30.prjnsp"));
    if (LargeFile.isEmpty() || SmallFile.isEmpty() || ThirtyFile.isEmpty()) {
      std::fprintf(stderr, "mainroad_project: the ffmpeg tool could not make the media\n");
      ProgramEnd();
      return 1;
    }
    Main->TimeLineEx->SetMode(tlmTimeLine);
    TRun Run(*Main);
    std::vector<double> Completes, Opens, Loads, Undos, ModelUndos, Trims100, Trims1000, Redos, SecondOpens;
    std::vector<double> Parses, Probes, Stalls1000, Stalls100, Opens30, Loads30;
    std::vector<double> WavesOpen, WavesOwn, WavesKept;
    int64_t DecodesOpen = 0, DecodesOwn = 0, DecodesKept = 0;
    TProjectLoadTimes WindowTimes, SecondTimes;
    bool Whole = true;
    for (int r = 0; r < Runs && Whole; ++r) {
      std::printf("mainroad_project: run %d of %d\n", r + 1, Runs);
      std::fflush(stdout);
      const double Open30 = Run.Open(ThirtyFile, Thirty.Clips);
      Whole = Open30 >= 0;
      if (!Whole) break;
      Opens30.push_back(Open30);
      int32_t Count30 = 0;
      Loads30.push_back(ModelLoad(ThirtyFile, Count30));
      if (ThirtyOnly) continue;
      Whole = Run.Open(SmallFile, Small.Clips) >= 0;
      if (Whole) Stalls100.push_back(Run.LastStall);
      int32_t Clip = -1;
      const double Small100 = Whole && !OpensOnly ? Run.Trim(Clip) : -1;
      if (Small100 >= 0) Trims100.push_back(Small100);
      Probes.push_back(DistinctProbesMs(TestRootDir() + QStringLiteral("p1000/media/")));
      // The first open composes every picture: none kept from the smaller projects' clips.
      ThumbnailPictureCacheClear();
      const double OpenMs = Whole ? Run.Open(LargeFile, Large.Clips) : -1;
      Whole = OpenMs >= 0;
      if (!Whole) break;
      Opens.push_back(OpenMs);
      Completes.push_back(Run.LastComplete);
      Stalls1000.push_back(Run.LastStall);
      WindowTimes = LastProjectLoadTimes();
      // The clips' waveforms, made behind the open, then made again with and without the results kept.
      if (const double Ms = Run.WavesAfterOpen(DecodesOpen); Ms >= 0) WavesOpen.push_back(Ms);
      if (const double Ms = Run.WavesAgain(true, DecodesKept); Ms >= 0) WavesKept.push_back(Ms);
      if (const double Ms = Run.WavesAgain(false, DecodesOwn); Ms >= 0) WavesOwn.push_back(Ms);
      std::printf("mainroad_project: the clips' waveforms: made %.0f ms after the open's start (%lld decodes); "
                  "made again in %.0f ms from kept results (%lld decodes), in %.0f ms each on its own (%lld decodes)\n",
                  WavesOpen.empty() ? -1.0 : WavesOpen.back(), static_cast<long long>(DecodesOpen),
                  WavesKept.empty() ? -1.0 : WavesKept.back(), static_cast<long long>(DecodesKept),
                  WavesOwn.empty() ? -1.0 : WavesOwn.back(), static_cast<long long>(DecodesOwn));
      std::fflush(stdout);
      Parses.push_back(WindowTimes.Parse * 1000);
      int32_t Count = 0;
      Loads.push_back(ModelLoad(LargeFile, Count));
      Whole = Count == Large.Clips;
      const double Trim1000 = OpensOnly ? -1 : Run.Trim(Clip);
      if (Trim1000 < 0) {
        if (OpensOnly) {
          const double SecondMs = Run.Open(LargeFile, Large.Clips);
          if (SecondMs >= 0) SecondOpens.push_back(SecondMs);
          SecondTimes = LastProjectLoadTimes();
        }
        continue;
      }
      Trims1000.push_back(Trim1000);
      const double UndoMs = Run.UndoButton();
      if (UndoMs >= 0) Undos.push_back(UndoMs);
      const double RedoMs = UndoMs >= 0 ? Run.UndoButton(true) : -1;
      if (RedoMs >= 0) Redos.push_back(RedoMs);
      ModelUndos.push_back(ModelUndo(LargeFile, Clip));
      const double SecondMs = Run.Open(LargeFile, Large.Clips);
      if (SecondMs >= 0) SecondOpens.push_back(SecondMs);
      SecondTimes = LastProjectLoadTimes();
    }
    // Undo and redo of each one-clip command at 1,000 clips against the same at 100 clips.
    TCommandTimes Times1000[cmCount], Times100[cmCount];
    for (int32_t Size : {100, 1000}) {
      if (!Whole || OpensOnly) break;
      const bool Large1000 = Size == 1000;
      if (!Only.isEmpty() && Size != OnlyAt) continue;
      Whole = Run.Open(Large1000 ? LargeFile : SmallFile, Large1000 ? Large.Clips : Small.Clips) >= 0;
      for (int32_t k = 0; k < cmCount && Whole; ++k) {
        if (!Only.isEmpty() && Only != QLatin1String(CommandNames[k])) continue;
        std::printf("mainroad_project: %s at %d clips\n", CommandNames[k], Size);
        std::fflush(stdout);
        Whole = TimeCommand(Run, TCommand(k), Steps, Large1000 || !Only.isEmpty(), (Large1000 ? Times1000 : Times100)[k]);
      }
    }
    if (!Whole) {
      std::fprintf(stderr, "mainroad_project: the window did not open the whole project\n");
      Status = 1;
    }
    const double OpenS = BenchMedian(Opens) / 1000, LoadS = BenchMedian(Loads) / 1000;
    const QString Of = QStringLiteral("median of %1 runs").arg(Opens.size());
    std::vector<TBenchRow> Rows;
    if (Only.isEmpty()) Rows = {
        {QStringLiteral("1,000 clips: open to an interactive window"), OpenS, LoadS, QStringLiteral("<= load + 0.5 s"),
         QStringLiteral("s"),
         QStringLiteral("File -> Open until the timeline and the first preview picture are painted; reference: the model's "
                        "own load of the file; over the load by %1 s; %2")
             .arg(OpenS - LoadS, 0, 'f', 3)
             .arg(Of) +
             QStringLiteral("; the window's load: ") + LoadPhases(WindowTimes)},
        {QStringLiteral("1,000 clips: open to complete"), BenchMedian(Completes) / 1000, OpenS,
         QStringLiteral("<= 1.5 x the probes / cores"), QStringLiteral("s"),
         QStringLiteral("File -> Open until every clip's storyboard picture is made (the thumbnail renderer, one "
                        "thread); reference: the open to an interactive window; %1")
             .arg(Of)},
        {QStringLiteral("1,000 clips: open to an interactive window, against reading the container"), OpenS,
         0.1 + BenchMedian(Parses) / 1000, QStringLiteral("<= 1 x (0.1 s + the container read)"), QStringLiteral("s"),
         QStringLiteral("File -> Open until the timeline and the first preview picture are painted; reference: 0.1 s + "
                        "the window's load reading and parsing the container (%1 s); %2")
             .arg(BenchMedian(Parses) / 1000, 0, 'f', 3)
             .arg(Of)},
        {QStringLiteral("1,000 clips: open to complete, against the probes"), BenchMedian(Completes) / 1000,
         BenchMedian(Probes) / 1000 / Cores, QStringLiteral("<= 1.5 x"), QStringLiteral("s"),
         QStringLiteral("File -> Open until every clip's storyboard picture is made; reference: the distinct media "
                        "files' probes (%1 s, each timed once without a cache) / %2 cores; %3")
             .arg(BenchMedian(Probes) / 1000, 0, 'f', 3)
             .arg(Cores)
             .arg(Of)},
        {QStringLiteral("1,000 clips: every clip's waveform after the open"), BenchMedian(WavesOpen) / 1000,
         BenchMedian(WavesOwn) / 1000, QStringLiteral("<= 1 x"), QStringLiteral("s"),
         QStringLiteral("from the open's start until every clip's and overlay video's waveform is made (%1 decodes); "
                        "reference: every one of them made again, each decoded on its own (%2 decodes); from the "
                        "results kept: %3 s (%4 decodes); %5")
             .arg(DecodesOpen)
             .arg(DecodesOwn)
             .arg(BenchMedian(WavesKept) / 1000, 0, 'f', 3)
             .arg(DecodesKept)
             .arg(Of)},
        {QStringLiteral("1,000 clips: the window's longest stall after the open command"), BenchMedian(Stalls1000),
         BenchMedian(Stalls100), QStringLiteral("<= 50 ms"), QStringLiteral("ms"),
         QStringLiteral("the longest gap between ticks of a 1 ms timer on the window's thread from the open command's "
                        "return until every picture is made; reference: the same for 100 clips; %1")
             .arg(Of)},
        {QStringLiteral("30 clips: open to an interactive window"), BenchMedian(Opens30) / 1000,
         BenchMedian(Loads30) / 1000, QStringLiteral("<= 0.3 s"), QStringLiteral("s"),
         QStringLiteral("File -> Open of a 30-clip project until the timeline and the first preview picture are "
                        "painted; reference: the model's own load of the file; %1")
             .arg(Of)},
        {QStringLiteral("1,000 clips: second open in the same process"), BenchMedian(SecondOpens) / 1000, OpenS,
         QStringLiteral("<= 1.1 x"), QStringLiteral("s"),
         QStringLiteral("the same file opened again after the edits; reference: the first open of this run; the "
                        "second open's load: ") +
             LoadPhases(SecondTimes)},
        {QStringLiteral("1,000 clips: redo through the button"), BenchMedian(Redos), BenchMedian(Undos),
         QStringLiteral("<= 16 ms"), QStringLiteral("ms"),
         QStringLiteral("redo of the undone trim until the timeline has repainted; reference: the undo")},
        {QStringLiteral("1,000 clips: undo through the button"), BenchMedian(Undos), BenchMedian(ModelUndos),
         QStringLiteral("<= 1.2 x"), QStringLiteral("ms"),
         QStringLiteral("undo of a one-clip trim until the timeline has repainted; reference: the model's own undo of "
                        "a one-clip edit; %1")
             .arg(Of)},
        {QStringLiteral("1,000 clips: one trim"), BenchMedian(Trims1000), BenchMedian(Trims100),
         QStringLiteral("<= 1.2 x"), QStringLiteral("ms"),
         QStringLiteral("a mouse trim of a clip's right edge until the timeline has repainted; reference: the same "
                        "at 100 clips; %1")
             .arg(Of)}};
    for (int32_t k = 0; k < cmCount; ++k) {
      const TCommandTimes& L = Times1000[k];
      const TCommandTimes& S = Times100[k];
      if (L.Undo.empty()) continue;
      const QString Name = QLatin1String(CommandNames[k]);
      const QString Of = QStringLiteral("p95 of %1 rounds").arg(L.Undo.size());
      const double Undo = BenchPercentile(L.Undo, 0.95), Redo = BenchPercentile(L.Redo, 0.95);
      Rows.push_back({QStringLiteral("1,000 clips: undo of a %1").arg(Name), Undo, BenchPercentile(S.Undo, 0.95),
                      QStringLiteral("<= 16 ms, <= 1.2 x"), QStringLiteral("ms"),
                      QStringLiteral("the undo button after a one-clip %1 until the timeline has repainted; "
                                     "reference: the same at 100 clips; %2")
                          .arg(Name, Of)});
      Rows.push_back({QStringLiteral("1,000 clips: redo of a %1").arg(Name), Redo, BenchPercentile(S.Redo, 0.95),
                      QStringLiteral("<= 16 ms, <= 1.2 x"), QStringLiteral("ms"),
                      QStringLiteral("the redo button after that undo; reference: the same at 100 clips; %1").arg(Of)});
      if (!L.Record.empty())
        Rows.push_back({QStringLiteral("1,000 clips: the record of a %1").arg(Name), BenchPercentile(L.Record, 0.95),
                        BenchPercentile(S.Record, 0.95), QStringLiteral("<= 5 ms"), QStringLiteral("ms"),
                        QStringLiteral("the event that opens the edit bracket, its record taken (split, delete and "
                                       "transition: the history's own time for the record inside the command); "
                                       "reference: the same at 100 clips; %1")
                            .arg(Of)});
    }
    // Rows that ran nothing (the edits with --opens-only) are left out.
    Rows.erase(std::remove_if(Rows.begin(), Rows.end(), [](const TBenchRow& R) { return R.Value <= 0; }), Rows.end());
    if (!WriteWindowBenchReport(Json, QStringLiteral("1,000 clips"), Machine, Rows)) Status = 1;
    ProgramEnd();
  }
  EndWindowBenchProcess();
  return Status;
}
