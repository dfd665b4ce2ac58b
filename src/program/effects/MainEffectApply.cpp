// Applying a preset of the effects page to a clip or an overlay video: the preset merged into the
// target's chain with the page's category, entry and strength, the target's rotation kept, one undo
// step when the text changed.
#include <QFileInfo>
#include <QListWidget>

#include "program/window/Main.h"
#include "engine/effects/EffectsManager.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageEnMView.h"
#include "controls/PosBar.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"

namespace {

// The target's new effects text: its own text with the preset over it, the page's indexes and
// strength, and the target's rotation; false when the preset cannot be read (nothing changes then).
bool MergePreset(const QString& Stored, const QString& PresetFile, int32_t Category, int32_t Entry, int32_t Strength,
                 int32_t Angle, QString& NewText) {
  TVideoEffectsManager chain;
  // The order matters. The stored text is loaded first and the preset goes over it, then the
  // page's indexes, strength and the target's angle are set last so that they replace whatever the
  // two loads brought in.
  chain.LoadFromString(Stored, true, false);
  // The preset is read into a chain of its own first, so that an unreadable one changes nothing.
  TVideoEffectsManager preset;
  // This chain serves only as a test read and is then dropped. On false NewText is left as the
  // caller passed it, and both callers return before they touch the target.
  if (!ReadEffectPresetFile(preset, PresetFile)) return false;
  chain.LoadPresetFromFile(PresetFile);
  chain.CategoryIndex = Category;
  chain.PresetIndex = Entry;
  chain.SetAlpha(Strength);
  chain.SetAngleRotate(Angle);
  NewText = chain.SaveToString();
  return true;
}

}  // namespace

// Records an applied preset for the page and opens the undo step. The true result means that this
// call locked the history, so the caller must unlock it. When the text is unchanged or the history
// is already locked by someone else, it returns false and the caller must leave the lock alone.
// The project is marked modified in either case.
bool TMainForm::NoteAppliedPreset(const QString& File, int32_t Category, bool Changed, THistorySPRecordType Kind) {
  if (Editor) Editor->Modified = true;
  fEffectFlag = true;
  fCtgEffect = Category;
  const QString key = QFileInfo(File).completeBaseName();
  const QString name = EffectPresetName(key);
  // EffectPresetName giving back the key itself is treated as having no display name, so the
  // stored name is then empty.
  fPresetNameEffect = name == key ? QString() : name;
  if (!Changed || !HistoryManager || HistoryManager->Locked()) return false;
  // The record is added before the lock and before the caller stores the new text, so the target
  // still holds its old effects at this moment.
  HistoryManager->AddRecord(Kind);
  HistoryManager->Lock();
  return true;
}

// Applies the grid entry to a clip. MergePreset builds the new text, NoteAppliedPreset opens the
// undo step, and then the text goes to the clip, the player and the thumbnail queue. Bad indexes
// or an unreadable preset end the call without changing the clip's effects.
void TMainForm::ApplyEffectToSlide(int32_t SlideIndex, int32_t EffectIndex) {
  if (SlideIndex < 0 || ProgramClosing || !TimeLineEx || !BrowserImages || !ManagerEffects) return;
  if (SlideIndex >= TimeLineEx->FrameList().Count() || EffectIndex < 0 || EffectIndex >= BrowserImages->ImageCount())
    return;
  TFrame* frame = TimeLineEx->FrameList().GetFrame(SlideIndex);
  TVideoItem* item = frame ? frame->DataPointer : nullptr;
  if (!item) return;
  BrowserImages->setEnabled(false);
  // The destructor enables the grid again on each way out, including the early return after a
  // failed merge.
  struct TEnable {
    TImageEnMView* B;
    ~TEnable() { B->setEnabled(true); }
  } enable{BrowserImages};
  const QString file = EffectsEntryFile(EffectIndex);
  const int32_t angle = item->GetAngleRotate();
  ManagerEffects->SetAngleRotate(angle);
  const int32_t category = ListBoxPresetCategoryesList ? ListBoxPresetCategoryesList->currentRow() : -1;
  QString text;
  // The strength comes from the position bar with its fraction cut off, so 74.8 is passed as 74.
  // Without a bar it is 100.
  if (!MergePreset(item->EffectsData, file, category, EffectIndex,
                   PosBarPresetVal ? static_cast<int32_t>(PosBarPresetVal->Position()) : 100, angle, text))
    return;
  const bool locked = NoteAppliedPreset(file, category, text != item->EffectsData, thssrtStandard);
  item->EffectsData = text;
  frame->SetEffectIconVisible(true);
  TPlayerContext* slot = FFPlayers ? FFPlayers->MainPlayerContext() : nullptr;
  // The clip is the one in the main player, so its running chain must be replaced too, or the
  // preview would keep the old effects until the clip is loaded again.
  if (slot && slot->IndexVideo() == SlideIndex) {
    ManagerEffects->SetFrameIndex(SlideIndex);
    ManagerEffects->LoadFromString(text, true, false);
    if (TVideoEffectsManager* chain = slot->EffectsManager()) {
      // The chain's own mutex is held during the copy, so code that takes the same lock cannot
      // meet a half-copied chain.
      std::lock_guard<std::recursive_mutex> lock(chain->CS());
      chain->CopyFrom(ManagerEffects.get());
    }
    SaveManagerEffect();
    slot->ResetProcessedFlags();
    FUpdatePosition = true;
  } else if (ManagerEffects->FrameIndex() == SlideIndex) {
    ManagerEffects->LoadFromString(text, true, false);
  }
  if (locked) {
    HistoryManager->Unlock();
    UndoRedoTestEnable();
  }
  ThumbnailQueueAddUnique(SlideIndex, true);
  TimeLineEx->update();
}

// The overlay counterpart of ApplyEffectToSlide. The effects text belongs to the track, while the
// picture and its angle come from the track's first layer. A track without that layer is left
// alone.
void TMainForm::ApplyEffectToLayer(int32_t LayerIndex, int32_t EffectIndex) {
  if (LayerIndex < 0 || ProgramClosing || !TimeLineEx || !TimeLineEx->VideoLayersList || !BrowserImages ||
      !ManagerEffects)
    return;
  if (EffectIndex < 0 || EffectIndex >= BrowserImages->ImageCount()) return;
  auto* track = dynamic_cast<TVideoLayerTrack*>(TimeLineEx->VideoLayersList->GetLayer(LayerIndex));
  TPlxLayer* layer = track ? track->GetPlxLayerFromIndex(0) : nullptr;
  if (!layer) return;
  BrowserImages->setEnabled(false);
  struct TEnable {
    TImageEnMView* B;
    ~TEnable() { B->setEnabled(true); }
  } enable{BrowserImages};
  auto* picture = dynamic_cast<TPlxLayerPicture*>(layer);
  // The rotation is read from the image's MetaAngle, and a layer that is not a picture or has no
  // image counts as 0.
  const int32_t angle = picture && picture->Image() ? picture->Image()->MetaAngle : 0;
  ManagerEffects->SetAngleRotate(angle);
  const QString file = EffectsEntryFile(EffectIndex);
  const int32_t category = ListBoxPresetCategoryesList ? ListBoxPresetCategoryesList->currentRow() : -1;
  QString text;
  if (!MergePreset(track->EffectsData, file, category, EffectIndex,
                   PosBarPresetVal ? static_cast<int32_t>(PosBarPresetVal->Position()) : 100, angle, text))
    return;
  // The old track text is compared before it is overwritten on the next line. With the two swapped
  // the texts would always match and no undo record would be made.
  const bool locked = NoteAppliedPreset(file, category, text != track->EffectsData, hssrtOnlyLayers);
  track->EffectsData = text;
  track->SetEffectIconVisible(true);
  // An overlay has a player context only in some states, so a missing context or chain is skipped
  // and the stored text alone carries the change.
  if (fPlayerVideoLayers)
    if (TVideoLayerContext* ctx = fPlayerVideoLayers->GetContextForLayer(layer); ctx && ctx->EffectsManager()) {
      std::lock_guard<std::recursive_mutex> lock(ctx->EffectsManager()->CS());
      ctx->EffectsManager()->LoadFromString(text, true, false);
    }
  if (locked) {
    HistoryManager->Unlock();
    UndoRedoTestEnable();
  }
  // Only video pictures get their preview redrawn here.
  if (picture && picture->Image() && picture->Image()->IsVideo()) {
    UppadePreviewVideoLayer(layer, track);
    TimeLineEx->update();
    if (fPlayerVideoLayers) fPlayerVideoLayers->UpdatePrewiewCurrentLevels();
  }
}
