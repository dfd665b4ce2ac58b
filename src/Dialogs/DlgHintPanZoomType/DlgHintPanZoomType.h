// The tutorial bubbles of the pan-and-zoom editors: the type hint points at the editor's motion
// list ("Выберите тип эффекта"), the region hint (DlgHintPanZoomRegion) at the start view. Each
// shows only while its program flag allows, once per run, and never again once closed while an
// editor was visible (the program's settings remember it).
#pragma once

#include <QString>

#include "controls/HintBubble.h"

// What both bubbles share: the flag that lets them show, the rule that keeps them only while an
// editor is visible, and what closing stores.
class TFormHintPanZoom : public THintBubble {
  Q_OBJECT
public:
  TFormHintPanZoom(int32_t DesignW, int32_t DesignH, const std::vector<QPoint>& Pointer, bool* Flag,
                   const QString& ValueName, double Scale);

  // Whether one of the pan-and-zoom editors exists and is visible.
  static bool EditorVisible();

private:
  bool* FFlag;
  QString FValueName;
};

class TFormHintPanZoomType : public TFormHintPanZoom {
  Q_OBJECT
public:
  explicit TFormHintPanZoomType(double Scale = 1.0);
};

// The type hint with its right edge at X and its top at Y (screen pixels); nothing while its flag
// is off.
void ShowHintPanZoomType(int32_t X, int32_t Y);
void MoveHintPanZoomType(int32_t X, int32_t Y);
bool IsHintPanZoomTypeVisible();
void CloseHintPanZoomType();
// The bubble (null before its first showing); freed with FreeHintPanZoomType.
extern TFormHintPanZoomType* FormHintPanZoomType;
void FreeHintPanZoomType();
