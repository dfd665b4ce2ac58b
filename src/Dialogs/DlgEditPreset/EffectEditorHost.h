// IEffectEditorHost: what the effect preset editor, the effect list and the save-preset window need of
// the main window. The main window implements it; tests give the editor a recording double.
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>

class TVideoEffectsManager;
class TVideoItem;
class THistorySPManager;

class IEffectEditorHost {
public:
  virtual ~IEffectEditorHost() = default;
  // The chain the editor works on (the effects page's), and the project's undo history.
  virtual TVideoEffectsManager* HostEffects() = 0;
  virtual THistorySPManager* HostHistory() = 0;
  // The chain written back into its clip or overlay video (an undo step when its text changed).
  virtual void HostSaveManagerEffect() = 0;
  // The write-back under a locked history and a fresh frame in the player.
  virtual void HostDoPreview() = 0;
  // The project marked modified and the selected clip's storyboard picture queued again.
  virtual void HostMarkChanged() = 0;
  virtual void HostUndoRedoTestEnable() = 0;
  virtual int32_t HostClipCount() = 0;
  virtual bool HostClipSelected() = 0;
  virtual bool HostOverlayVideoSelected() = 0;
  // Overlay videos exist in the project (the overlay effect is offered then).
  virtual bool HostOverlayVideosPresent() = 0;
  // The selected clip's source size, (0, 0) without one.
  virtual QSize HostClipOrigSize() = 0;
  // The page's strength bar and its label show Alpha.
  virtual void HostShowStrength(int32_t Alpha) = 0;
  // The frame the player shows now, unprocessed; a null picture without one.
  virtual QImage HostCurrentFrame() = 0;
  // The project's modified flag, read and put back (the curves dialog's "Отмена" restores it).
  virtual bool HostModified() { return false; }
  virtual void HostSetModified(bool) {}
  // The players' output windows made again (the preview had no frame to give).
  virtual void HostRecreateScreen() {}
  // The project's frame proportions, (0, 0) while not set.
  virtual QSize HostProjectRatio() { return QSize(); }
  // The window's chain loaded from Item's effects text and bound to Item's storyboard place (so that
  // its write-back reaches that clip whatever the window selected meanwhile); False when Item is not
  // on the storyboard.
  virtual bool HostLoadClipEffects(TVideoItem*) { return false; }
  // The page-format width of the overlay canvas, 0 without one.
  virtual float HostPageFormatWidth() { return 0; }
};
