// TFFEncoder: encoder tasks. A task reads one or more inputs (media files, a frame-input or a
// wave-input adapter), runs their pictures and sound through the output's "-vf"/"-af" chains and
// the stages the output needs (size, rate, formats), and encodes them into one output file, or hands
// the frames to the output hook ("-f rawrgb"), or hands the packets to a frame-output adapter
// named by its id. Tasks run on worker threads, up to a given number at
// once, in index order.
//
// Each stream kind of the output comes from the inputs that carry it, joined in input order. The
// output is written to a hidden temporary file beside the target, which replaces the target only
// when the task ends without error or stop; else the temporary file goes. Nothing of the target's
// name exists before the file is complete.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Object.h"
#include "platform/media/FFOutputOptions.h"
#include "platform/media/FFmpegUtils.h"
#include "platform/raster/Bitmap32.h"

struct TInputOptions {
  QString FileName;
  QString Options;  // FFmpeg input options
  QString Presets;
};

struct TTerminateInfo {
  int32_t TaskIndex = -1;  // -1: the whole run ended
  // A task: it ended without error and without Stop. The run: every task did.
  bool Finished = false;
  bool Exception = false;
  QString ExceptionMsg;
};

struct THookInfo {
  int32_t TaskIndex = 0;
  // The frame (alpha 255; in an input hook a frame of an RGB format keeps its fourth byte there),
  // reused for every frame of the task. In an input hook, and in an output hook with VideoOutputFrame,
  // null until ConvertBitmap or ConvertArea made it.
  TBitmap32* Bitmap = nullptr;
  // The decoded frame (input hook) or, with VideoOutputFrame, the filtered one (output hook), valid
  // during the call; an output hook may keep a reference of its own (av_frame_ref).
  const AVFrame* Frame = nullptr;
  // Converts Frame into Bitmap and answers it; throws when the picture cannot be converted (the task
  // then ends with that error). Only the first conversion of a call converts.
  std::function<TBitmap32*()> ConvertBitmap;
  // Input hook: converts only the part of Frame around Area, answering Bitmap whose pixels elsewhere
  // are undefined; an Update then takes back only that part, and the rest of the frame goes on as
  // decoded. Frames of a format without parts (RGB ones) convert whole.
  std::function<TBitmap32*(const TRect& Area)> ConvertArea;
  int32_t FrameNumber = 0;
  int64_t PTS = 0;      // microseconds: source time (input hook) or output time (output hook)
  bool Update = false;  // input hook: the handler changed Bitmap, which goes on instead
  bool StopHook = false;  // no more calls of this hook for the task
};

struct TProgressInfo {
  int32_t TaskIndex = 0;
  int32_t FileIndex = 0;
  int32_t FrameNumber = 0;
  int32_t FPS = 0;
  float Quality = 0;
  float BitRate = 0;  // kbit/s
  int64_t CurrentSize = 0;
  int64_t CurrentDuration = 0;  // microseconds
  int64_t TotalDuration = 0;
};

struct TOutputFrameInfo {
  AVFormatContext* FormatContext = nullptr;
  int32_t PixelFormat = AV_PIX_FMT_NONE;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t FrameNumber = 0;
  AVPacket* Packet = nullptr;
};

using TTerminateEvent = std::function<void(TObject* Sender, const TTerminateInfo& Info)>;
using TEncVideoHookEvent = std::function<void(TObject* Sender, THookInfo* Info)>;
using TEncProgressEvent = std::function<void(TObject* Sender, TProgressInfo* Info)>;

class TFFEncoder : public TObject {
public:
  TFFEncoder();
  // Stops and waits for the workers.
  ~TFFEncoder() override;
  QString ClassName() const override { return QStringLiteral("TFFEncoder"); }

  // A task reading FileName; the input is opened and checked at once. The new index, or -1 with
  // LastErrMsg.
  int32_t AddTask(const QString& FileName, const TInputOptions& Options);
  int32_t AddTask(const QString& FileName, const QString& Options = QString());
  // A further input of the task, joined after the others.
  bool AddInput(int32_t TaskIndex, const QString& FileName, const TInputOptions& Options);
  bool AddInput(int32_t TaskIndex, const QString& FileName, const QString& Options = QString());
  // The task's output: codec, muxer, options and folder are checked at once and a missing file is
  // created. >= 0, or -1 with LastErrMsg.
  int32_t SetOutput(int32_t TaskIndex, const QString& FileName, const TOutputOptions& Options);
  void RemoveTask(int32_t TaskIndex);
  void ClearTasks();
  int32_t TasksCount() const;

  // Runs the tasks, up to ThreadCount at once (at least one), each on its own worker.
  void Start(int32_t ThreadCount);
  // Ends the run; with Wait, returns once every worker ended, and posted events not yet run are
  // dropped. A task stopped while it encoded hands on no further packet (a flush of delayed frames
  // ends too); its encoder is closed apart, so the stop does not wait for frames its encoder's
  // threads had begun.
  void Stop(bool Wait);
  // A pause holds the workers at their next frame, and a task that has finished keeps its file
  // apart until Resume: the target is replaced only by a run that goes on.
  void Pause();
  void Resume();
  bool Paused() const { return FPaused; }
  // The workers the pause holds now (for tests that check that a pause holds the work).
  int32_t HeldByPause() const;
  bool Working() const { return FWorking; }
  QString LastErrMsg() const;

  std::atomic<int32_t> Tag{0};
  // Task state is freed when the task ends (indexes stay).
  std::atomic<bool> AutoReleaseTask{false};
  // Events are posted to the main thread in order, never waited for; else raised on the worker.
  std::atomic<bool> TriggerEventInMainThread{true};

  // The libraries are linked in.
  static bool LoadAVLib(const QString& Path);
  static bool AVLibLoaded() { return true; }
  static void DisableFPUExceptions() {}

  // Set before Start.
  TTerminateEvent OnTerminate;
  TEncProgressEvent OnProgress;
  TEncVideoHookEvent OnVideoInputHook;
  TEncVideoHookEvent OnVideoOutputHook;

  struct TTask;
  struct TShared;

private:
  void SetError(const QString& Text);
  void RunWorkers(int32_t ThreadCount);

  std::shared_ptr<TShared> FShared;
  mutable std::mutex FLock;  // guards FTasks, FLastErrMsg
  std::vector<std::shared_ptr<TTask>> FTasks;
  QString FLastErrMsg;
  std::thread FController;
  std::atomic<bool> FWorking{false};
  std::atomic<bool> FPaused{false};
};

// Runs the encoder's tasks one at a time and waits on this thread until the run ended: True when
// every task finished; Message gets the last task error. The events are raised on the workers (the
// calling thread is not the one they would wait for), and OnTerminate is the run's own meanwhile.
bool RunEncoderToEnd(TFFEncoder& Encoder, QString& Message);
