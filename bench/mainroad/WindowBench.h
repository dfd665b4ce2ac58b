// What the two window benchmarks (mainroad_preview, mainroad_project) share: a fresh folder of the
// run for every file the program writes, the process pinned to two cores, the main window started
// as the program starts it, a modal file dialog answered as a user answers it, waits on the event
// loop with a watchdog, and the report written as JSON.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <vector>

class QWidget;
class TMainForm;

// Points the user's folders, the temporary folder and the platform (offscreen, surfaceless EGL,
// SDL's dummy sound driver) at a fresh folder of this run, and pins the process, every thread it
// starts after this call included, to the first Cores cores it may use. Call first in main().
// The cores chosen, as "a,b".
QString PrepareWindowBenchProcess(int Cores);
// Removes the folder of the run.
void EndWindowBenchProcess();

// The machine: processor model, cores online, the cores the process runs on, the kernel, Qt, the
// FFmpeg libraries and the ffmpeg tool's version line.
QJsonObject WindowBenchMachine(const QString& Pinned);

// One row of the report. Value and Reference are measured in the same run; Ratio = Value / Reference.
struct TBenchRow {
  QString Figure;
  double Value = 0;
  double Reference = 0;
  QString Target;
  QString Unit;
  QString Note;
};
// Writes {"section", "machine", "rows"} to File and the rows to the standard output. False when the
// file cannot be written.
bool WriteWindowBenchReport(const QString& File, const QString& Section, const QJsonObject& Machine,
                            const std::vector<TBenchRow>& Rows);
// The file after "--json" among the arguments ("" when none).
QString JsonArgument(int argc, char** argv);

// Processes events until Condition holds, sleeping between them as the window's own event loop does
// and looking at Condition at least every millisecond; false after Seconds (a watchdog, not a
// measure).
bool WaitEvents(const std::function<bool()>& Condition, double Seconds);

// Runs Show (which opens the modal file dialog named DialogName and returns once it is closed) while
// a timer waits for that dialog, selects File in it, calls BeforeAccept and accepts it, as a user's
// double click on the file does.
void AnswerFileDialog(const char* DialogName, const QString& File, const std::function<void()>& BeforeAccept,
                      const std::function<void()>& Show);

// A left click (press and release) at the middle of Widget, sent as mouse input.
void ClickWidget(QWidget* Widget);

// Counts the paint events of widgets (and their children at the time of Watch).
class TPaintCounter {
public:
  TPaintCounter();
  ~TPaintCounter();
  void Watch(QWidget* Widget);
  // Paints of Widget (or its children) since it was watched.
  int64_t Paints(QWidget* Widget) const;
  // Called on each paint event of a watched widget (given the widget Watch was given), before the
  // widget draws.
  std::function<void(QWidget*)> OnPaint;

private:
  struct TImpl;
  TImpl* FImpl;
};

// A profiler started around the program with `perf record --control fifo:CTL,ACK -D -1` counts only
// while the program has it on: BenchProfile(true) before a region, BenchProfile(false) after it,
// with TM_PROFILE_CTL and TM_PROFILE_ACK naming the two fifos. Nothing when they are unset.
void BenchProfile(bool On);

// The percentile P (0..1) of Values (0 when empty).
double BenchPercentile(std::vector<double> Values, double P);
// The median of Values (0 when empty).
inline double BenchMedian(const std::vector<double>& Values) { return BenchPercentile(Values, 0.5); }
