#pragma once
// The tutorial hints of the editor: the first clips (trimming), the transitions, the effects and the
// titles pages. Rectangles are in the main window's client coordinates.
#include <QRect>

class IHintHost;
class QListWidget;

// The transitions browser's cell; a press on it gives 1.
int ShowTransitionHint(IHintHost& Host, const QRect& Cell);
bool IsTransitionHintVisible();
// The 67-pixel square on the first clip's edge; FirstKind is the first clip's kind (2 photo, 4 title:
// their own texts). A press on the square gives 1, elsewhere 7.
int ShowCuttingHint(IHintHost& Host, const QRect& Square, int FirstKind);
bool IsCuttingHintVisible();
// The category list's item area and the effects browser's cell.
int ShowEffectsHint(IHintHost& Host, const QListWidget* Categories, const QRect& Cell);
bool IsEffectsHintVisible();
// The title-template cell, a stretch of the clip lane and one of the layer lane.
int ShowTitlesHint(IHintHost& Host, const QRect& Cell, const QRect& ClipLane, const QRect& LayerLane);
bool IsTitlesHintVisible();
// The text-style cell and the layer lane.
int ShowTextTitlesHint(IHintHost& Host, const QRect& Cell, const QRect& LayerLane);
bool IsTextTitlesHintVisible();
