// The effects page's preset thumbnails, rendered on a worker thread of their own.
//
// The page hands the worker a pass taken on the user-interface thread: a generation number (a new
// category or a new source frame is a new generation), the source frame as a shared read-only
// picture and the entries (the grid item's id and its ".eff" file). The worker keeps each entry's
// state (0 to render, 1 rendering, 2 done), renders every chain with a chain of its own and posts
// each result to the user-interface thread, where the page applies it by item id, only for its
// current generation. The worker never waits for the user-interface thread; Stop cancels and joins
// (it waits at most for the one render under way).
#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/raster/Bitmap32.h"

class QObject;
class TVideoEffectsManager;

// The kind of frame the thumbnails are rendered from.
enum TTypeFramePreview : uint8_t { tfpUnknown, tfpSlide, tfpVideoLayer };

// The frame the thumbnails are wanted for: a clip or overlay-video index (-1 none), its kind, and a
// time carried along.
struct TPreviewEffectsParams {
  int32_t Index = -1;
  TTypeFramePreview TypeFramePreview = tfpUnknown;
  int64_t PTS = -1;
};

// Reads a preset file into Chain as the chain's own reader does, but tells a file it cannot read (not
// a container, cut short, another root, more than MaxPresetEffects effects) by false; the chain is
// then left without image effects.
bool ReadEffectPresetFile(TVideoEffectsManager& Chain, const QString& FileName);
constexpr int32_t MaxPresetEffects = 64;

// A rendered preset picture as its cell on the effects page shows it: fitted and centred on Background
// in a CellWidth x CellHeight cell, the cell then fitted into the grid's picture area of MaxWidth x
// MaxHeight. An empty picture stays empty.
void FitPresetThumbnail(TBitmap32& Picture, int32_t CellWidth, int32_t CellHeight, TColor Background, int32_t MaxWidth,
                        int32_t MaxHeight);

struct TPresetPassEntry {
  uint64_t ItemId = 0;
  QString FileName;
};

class TUpdaterCurrPresetPage {
public:
  // Runs on the user-interface thread for each rendered entry: the pass's generation, the item id
  // and the picture (null when the preset could not be read: the cell keeps its placeholder).
  using TCommit = std::function<void(uint64_t Generation, uint64_t ItemId, std::shared_ptr<TBitmap32> Picture)>;
  // Runs on the user-interface thread once every entry of the generation is done.
  using TPassEnd = std::function<void(uint64_t Generation)>;

  // Context: the window the results are posted to (dropped once it is gone).
  TUpdaterCurrPresetPage(QObject* Context, TCommit Commit, TPassEnd PassEnd);
  // Stop.
  ~TUpdaterCurrPresetPage();
  TUpdaterCurrPresetPage(const TUpdaterCurrPresetPage&) = delete;
  TUpdaterCurrPresetPage& operator=(const TUpdaterCurrPresetPage&) = delete;

  // Runs on the worker for each rendered picture before it is posted: the page fits it into its cell
  // there, so that its own thread only stores it.
  using TFinish = std::function<void(TBitmap32& Picture)>;

  // A new pass; the current one is abandoned (its render under way is thrown away).
  void NewPass(uint64_t Generation, std::shared_ptr<const TBitmap32> Source, std::vector<TPresetPassEntry> Entries,
               TFinish Finish = {});
  // Goes on with the current pass: entries not done (abandoned ones too) are rendered.
  void ResumeExecute();
  void PauseExecute();
  bool ExecutePaused() const;
  // Abandons the current pass; its entries not done wait for the next resume or pass.
  void BreakCurUpdate();
  // Ends the thread and waits for it. Safe to call more than once.
  void Stop();
  bool Finished() const { return FFinished.load(); }
  // The generation of the pass, and its entries' states (for the page and tests).
  uint64_t Generation() const;
  std::vector<int32_t> States() const;

  // What the page knows of the frame the pass is for (user-interface thread only).
  int32_t FIndex = -1;
  TTypeFramePreview fTypeFramePreview = tfpUnknown;
  int64_t FPTS = -1;

  // Test seam: runs on the worker before each entry is rendered, with the entry's index.
  std::function<void(int32_t Entry)> OnBeforeRender;
  // Renders made since creation.
  std::atomic<int32_t> RenderCount{0};

private:
  void Execute();

  QObject* FContext;
  TCommit FCommit;
  TPassEnd FPassEnd;
  mutable std::mutex FMutex;
  std::condition_variable FWake;
  uint64_t FGeneration = 0;
  std::shared_ptr<const TBitmap32> FSource;
  TFinish FFinish;
  std::vector<TPresetPassEntry> FEntries;
  std::vector<int32_t> FStates;
  bool FPause = true;
  bool FExit = false;
  bool FEndPosted = true;
  std::atomic<bool> FFinished{false};
  std::thread FThread;
};
