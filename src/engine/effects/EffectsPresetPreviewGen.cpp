/*
 * Renders preset files into thumbnails on one worker thread and posts the results to the main
 * thread. NewPass puts a generation, source and entries in place under FMutex; Execute takes the
 * first entry in state 0, renders it without holding the lock and posts the picture to FCommit.
 * FStates ties the control calls to the worker: setting an entry back from 1 to 0 voids its render
 * under way. The posts carry copies of the callbacks, not the updater itself.
 */
#include "engine/effects/EffectsPresetPreviewGen.h"

#include <QFileInfo>

#include "engine/effects/EffectsManager.h"
#include "controls/ImageEnMView.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/UtilsGeometry.h"
#include "foundation/SimploXML.h"
#include "foundation/AppLog.h"
#include "foundation/ContainerFile.h"
#include "platform/base/MainThread.h"

// The chain is emptied before the first check and again on a failure once loading has begun, so no
// false return leaves effects of an earlier or half-read preset. 64 effects are accepted, 65
// refused.
bool ReadEffectPresetFile(TVideoEffectsManager& Chain, const QString& FileName) {
  Chain.ClearImageEffects();
  const QFileInfo info(FileName);
  if (!info.isFile()) return false;
  try {
    TProjectFile file;
    file.SetFileName(FileName);
    file.OpenFile(true, 0, true);
    TElementDocXML* root = file.GetRoot();
    if (!root || root->Name() != QLatin1String("Effects")) return false;
    Chain.LoadFromXML(file, root, false, false);
  } catch (...) {
    Chain.ClearImageEffects();
    return false;
  }
  if (Chain.ImageEffectsCount() > MaxPresetEffects) {
    Chain.ClearImageEffects();
    return false;
  }
  return true;
}

// Builds the cell apart from Picture, which is still the source of the scaling, and replaces
// Picture last. A 1920 x 1080 picture in a 160 x 120 cell becomes 160 x 90, drawn 15 rows down; if
// the scaling fails, the cell stays plain Background.
void FitPresetThumbnail(TBitmap32& Picture, int32_t CellWidth, int32_t CellHeight, TColor Background, int32_t MaxWidth,
                        int32_t MaxHeight) {
  if (Picture.Empty() || CellWidth <= 0 || CellHeight <= 0) return;
  TBitmap32 cell;
  cell.SetSize(CellWidth, CellHeight);
  cell.Clear(Color32(Background));
  const TRect fit =
      AspectFitRect(TRect(0, 0, CellWidth, CellHeight), Picture.Width(), Picture.Height(), taCenter, taVerticalCenter);
  TBitmap32 scaled;
  if (fit.Width() > 0 && fit.Height() > 0 && ResizeBitmap32Into(&Picture, &scaled, fit.Width(), fit.Height(), false))
    cell.Draw(fit.Left, fit.Top, scaled);
  if (FitThumbnailSize(CellWidth, CellHeight, MaxWidth, MaxHeight) == QSize(CellWidth, CellHeight))
    Picture.Assign(cell);
  else
    Picture.FromImage(TImageEnMView::FitThumbnail(cell.ToImage(), MaxWidth, MaxHeight));
}

// The thread starts in the body, after the members are built. FPause and FEndPosted begin true, so
// the worker sleeps until the first pass and an early resume posts no pass end.
TUpdaterCurrPresetPage::TUpdaterCurrPresetPage(QObject* Context, TCommit Commit, TPassEnd PassEnd)
    : FContext(Context), FCommit(std::move(Commit)), FPassEnd(std::move(PassEnd)) {
  FThread = std::thread([this] { Execute(); });
}

TUpdaterCurrPresetPage::~TUpdaterCurrPresetPage() { Stop(); }

void TUpdaterCurrPresetPage::NewPass(uint64_t Generation, std::shared_ptr<const TBitmap32> Source,
                                     std::vector<TPresetPassEntry> Entries, TFinish Finish) {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FGeneration = Generation;
    FSource = std::move(Source);
    FFinish = std::move(Finish);
    FEntries = std::move(Entries);
    FStates.assign(FEntries.size(), 0);
    FPause = false;
    FEndPosted = false;
  }
  FWake.notify_all();
}

void TUpdaterCurrPresetPage::ResumeExecute() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FPause = false;
    // An entry abandoned while it was rendered waits to be rendered again.
    for (int32_t& s : FStates)
      if (s == 1) s = 0;
  }
  FWake.notify_all();
}

// Needs no wake-up, as the worker reads FPause when it next picks an entry. A render under way
// still ends and is posted, unless a resume, break or new pass resets its state first.
void TUpdaterCurrPresetPage::PauseExecute() {
  std::lock_guard<std::mutex> lock(FMutex);
  FPause = true;
}

bool TUpdaterCurrPresetPage::ExecutePaused() const {
  std::lock_guard<std::mutex> lock(FMutex);
  return FPause;
}

void TUpdaterCurrPresetPage::BreakCurUpdate() {
  std::lock_guard<std::mutex> lock(FMutex);
  FPause = true;
  for (int32_t& s : FStates)
    if (s == 1) s = 0;
}

// The lock is released before the join, because the worker needs FMutex to see FExit and leave.
// FExit stays set, so no later pass is rendered.
void TUpdaterCurrPresetPage::Stop() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FExit = true;
  }
  FWake.notify_all();
  if (FThread.joinable()) FThread.join();
}

uint64_t TUpdaterCurrPresetPage::Generation() const {
  std::lock_guard<std::mutex> lock(FMutex);
  return FGeneration;
}

std::vector<int32_t> TUpdaterCurrPresetPage::States() const {
  std::lock_guard<std::mutex> lock(FMutex);
  return FStates;
}

void TUpdaterCurrPresetPage::Execute() {
  // The worker's own chain: no overlay-video player of its own.
  TVideoEffectsManager effects;
  effects.VideoOverlayEffectPlayerFlag = false;
  for (;;) {
    uint64_t generation = 0;
    std::shared_ptr<const TBitmap32> source;
    TFinish finish;
    TPresetPassEntry entry;
    int32_t index = -1;
    {
      std::unique_lock<std::mutex> lock(FMutex);
      for (;;) {
        if (FExit) break;
        if (!FPause) {
          for (size_t j = 0; j < FStates.size(); ++j)
            if (FStates[j] == 0) {
              index = static_cast<int32_t>(j);
              break;
            }
          if (index >= 0) break;
          // Every entry done: the pass ends once, and the worker idles.
          FPause = true;
          // The worker posts an entry's commit before it comes back here, so the pass end is
          // posted after the last commit; resuming a finished pass posts no second one.
          if (!FEndPosted) {
            FEndPosted = true;
            const uint64_t g = FGeneration;
            if (FPassEnd) PostToMainThread(FContext, [end = FPassEnd, g] { end(g); });
          }
        }
        FWake.wait(lock);
      }
      if (FExit) break;
      // State 1 and the copies are taken under one lock, so they belong to the same pass; the
      // shared pointer keeps the source alive if NewPass replaces it during the render.
      FStates[static_cast<size_t>(index)] = 1;
      generation = FGeneration;
      source = FSource;
      finish = FFinish;
      entry = FEntries[static_cast<size_t>(index)];
    }
    std::shared_ptr<TBitmap32> picture;
    try {
      if (OnBeforeRender) OnBeforeRender(index);
      if (source && !source->Empty() && ReadEffectPresetFile(effects, entry.FileName)) {
        effects.SetCurrentPTS(0);
        auto img = std::make_shared<TBitmap32>();
        TBitmap32 copy;
        copy.Assign(*source);
        {
          std::lock_guard<std::recursive_mutex> chainLock(effects.CS());
          effects.GetPreview(&copy, img.get(), copy.Width(), copy.Height());
        }
        if (finish && !img->Empty()) finish(*img);
        picture = std::move(img);
      }
      ++RenderCount;
    } catch (const std::exception& e) {
      if (AppLog) AppLog->LogE(QStringLiteral("TUpdaterCurrPresetPage.EffectsGetPreview Exception ") + QString::fromUtf8(e.what()));
      // An exception leaving the thread function would end the program, so a failed render becomes
      // a null picture and the loop goes on.
      picture.reset();
    } catch (...) {
      picture.reset();
    }
    {
      std::lock_guard<std::mutex> lock(FMutex);
      // A pass replaced or broken meanwhile throws the render away.
      if (generation != FGeneration || static_cast<size_t>(index) >= FStates.size() ||
          FStates[static_cast<size_t>(index)] != 1)
        continue;
      FStates[static_cast<size_t>(index)] = 2;
    }
    if (FCommit)
      PostToMainThread(FContext, [commit = FCommit, generation, id = entry.ItemId, picture] {
        commit(generation, id, picture);
      });
  }
  FFinished = true;
}
