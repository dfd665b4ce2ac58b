// Which controls of the title editor's pages are enabled, visible or greyed for the editor's
// current state (the active layer, its timing record, the pages' radio buttons and animation
// choices, the clipboard). A pure rule over named controls; the frame applies it by object name.
#pragma once

#include <QString>
#include <cstdint>
#include <map>

#include "engine/overlay/OverlayCanvas.h"

enum TTitleActiveKind : uint8_t { takNone, takText, takPicture, takShape };
// The nine shape kinds of the layer engine.
enum TTitleShapeKind : uint8_t {
  tskArrow, tskRectangle, tskStar, tskCircle, tskSemicircle, tskParallelogram, tskTrapeze, tskRhombus, tskArc
};

struct TTitleEditorControlsIn {
  TTitleActiveKind Active = takNone;
  TTitleShapeKind Shape = tskRectangle;  // when Active is takShape
  bool HasRec = false;                   // the active layer has a timing record
  bool BgSolid = false, BgGradient = false, BgTexture = false, BgPicture = false;
  bool TextSolid = false, TextGradient = false, TextTexture = false;
  bool ShapeSolid = false, ShapeGradient = false, ShapeTexture = false;
  // Item indexes of the entrance and exit combo boxes of the text, picture and shape pages.
  int32_t TextIn = 0, TextOut = 0, ImageIn = 0, ImageOut = 0, ShapeIn = 0, ShapeOut = 0;
  bool TrapezeIsosceles = false;
  bool MemoFocused = false;
  bool ClipboardText = false;    // the clipboard holds a non-empty text
  bool ClipboardLayers = false;  // the clipboard holds layers of the layer engine
};

// The transparency label's font and the bar's colours (grey in either byte order).
inline constexpr uint32_t kTitleAlphaFontActive = 0x212121;
inline constexpr uint32_t kTitleAlphaBarActive = 0xD6D6D6;
inline constexpr uint32_t kTitleAlphaFontIdle = 0x939393;
inline constexpr uint32_t kTitleAlphaBarIdle = 0xE5E5E5;

struct TTitleEditorControlStates {
  std::map<QString, TOverlayControlState> Controls;
  bool CutMode = false;          // the position bar shows its two cut handles
  bool ClearTextPage = false;    // no text layer: the text page shows its defaults
  QString TrapezeSlopeCaption;   // the left slope label's caption
  uint32_t TextAlphaFont = kTitleAlphaFontIdle, TextAlphaBar = kTitleAlphaBarIdle;
  uint32_t ImageAlphaFont = kTitleAlphaFontIdle, ImageAlphaBar = kTitleAlphaBarIdle;
  uint32_t ShapeAlphaFont = kTitleAlphaFontIdle, ShapeAlphaBar = kTitleAlphaBarIdle;
  // The wanted state of one control (an empty state for a name the rule does not set).
  TOverlayControlState State(const QString& Name) const {
    auto It = Controls.find(Name);
    return It == Controls.end() ? TOverlayControlState{} : It->second;
  }
};

TTitleEditorControlStates ComputeTitleEditorControlStates(const TTitleEditorControlsIn& In);

// The stored name of the page prefix of the three layer pages ("Text", "Image", "Shape").
extern const char* const TitleLayerPageNames[3];
