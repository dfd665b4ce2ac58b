// What the clip-properties panel needs of the main window. The window implements it; the panel keeps
// no other way to it.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/base/Types.h"

class IProjectHost;
class TTimeLineEx;
class TProjectSplicer;
class THistorySPManager;
class TPlayers;
class TVideoEffectsManager;
class TVideoItem;

// The usage events the panel sends once per run; the window keeps a flag for each.
enum TOptionsUsage : uint8_t { ouImage, ouBlur, ouEnhance, ouSpeed, ouVolume };

class IOptionsHost {
public:
  virtual ~IOptionsHost() = default;
  // The window as the project sees it: preview slots, seeks, the thumbnail queue, the time offsets.
  virtual IProjectHost* OptionsProjectHost() = 0;
  virtual TTimeLineEx* OptionsTimeLine() = 0;
  virtual TProjectSplicer* OptionsProject() = 0;
  virtual THistorySPManager* OptionsHistory() = 0;
  virtual TPlayers* OptionsPlayers() = 0;
  // The window's effects manager of the selected clip.
  virtual TVideoEffectsManager* OptionsManagerEffects() = 0;
  // The output frame size.
  virtual TPoint OptionsFrameSize() = 0;
  // The tool button that takes the bars away can act.
  virtual bool OptionsStretchInFrameEnabled() = 0;
  // The flag of a usage event sent once per run.
  virtual bool& OptionsUsageFlag(TOptionsUsage Which) = 0;
  // The undo and redo buttons follow the history.
  virtual void OptionsUndoRedoTestEnable() = 0;
  // The preview is painted again on the next Ticks ticks of its timer.
  virtual void OptionsRedrawPreview(int32_t Ticks) = 0;
  // The window's effects manager is written into its clip when it differs.
  virtual void OptionsSaveManagerEffect() = 0;
  // The colour-curves dialog on the selected clip.
  virtual void OptionsClipCurves() = 0;
  // The trim tool on the selected clip.
  virtual void OptionsTrimClip() = 0;
  // The title editor on the selected title clip; its "Применить" is one undo step.
  virtual void OptionsEditTitle() = 0;
  // A still clip at Index gets DurationMs, its linked lanes following from its start as the clips
  // before it now stand (Other: one of several clips changed together, whose cut-off tails take their
  // layers with them); False when nothing changed.
  virtual bool OptionsSetStillLength(int32_t Index, int64_t DurationMs, bool Other) = 0;
  // After a clip's length changed: the timeline, time offsets, status and progress bars and the
  // preview position follow, with the cursor kept before ClipEndMs.
  virtual void OptionsFinishLengthChange(int64_t ClipEndMs) = 0;
  // The pan-and-zoom editor of Clip's kind (the window's clip tools) over the preset folder
  // PathPresets; 1 when the user accepted and the motion is in Clip.
  virtual int32_t OptionsPanZoomEditor(TVideoItem& Clip, const QString& PathPresets, int32_t Orient) = 0;
  // After clips changed their speed: the time display and the cursor follow the new lengths.
  virtual void OptionsTimerPosition() = 0;
  // The "new" badge beside the blurred background shows: the user had not chosen it before this run.
  virtual bool OptionsBlurBadgeShown() = 0;
  // The user chose the blurred background: the badge stays for this run and is gone from the next
  // start (a settings write that fails is logged; the choice applies all the same).
  virtual void OptionsBlurBadgeSeen() = 0;
  // The panel was closed: the work area comes back.
  virtual void OptionsClosed() = 0;
};
