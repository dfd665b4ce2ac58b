// The storyboard view of the timeline control: clip tiles in a row with the transitions between
// them and the music bar below. This step paints the view's background and keeps the pictures the
// control forwards to it; the tiles come with their own work.
#pragma once

#include "Units/timeline/TimeLineClasses.h"
#include "platform/raster/Bitmap32.h"

class TTimeLineEx;

// What a press in the storyboard hit.
enum TStoryBoardMouseMode : uint8_t { sbmNone, sbmImage, sbmEffect, sbmHintFrame, sbmMusic, sbmMusicAdd, sbmLayer };

class TStoryBoardBlock : public TCustomBlock {
public:
  // Parent is the timeline control, or null.
  explicit TStoryBoardBlock(TObject* AParent);
  QString ClassName() const override { return QStringLiteral("TStoryBoardBlock"); }

  // Skin pictures set by the host through the control; not owned.
  TBitmap32* Background = nullptr;
  TBitmap32* HintBitmap = nullptr;
  TBitmap32* HintMiniBitmap = nullptr;
  bool MusicBarVisible = true;
  TMovingMode MovingMode = mmNone;
  TPoint MovingPos;
  TStoryBoardMouseMode MouseMode = sbmNone;

  // The background picture tiled over the buffer, or the block's colour without one.
  void Paint(TBitmap32& Buffer) override;
  void Resize() override {}
  // The height of the view: the control's height.
  int32_t GetHeigth() override;
  // The width of the tiles' area: the control's width, 0 without a control.
  int32_t GetWidth() override;
  bool HitTest(int32_t, int32_t) override { return false; }
  void MouseDown(TMouseButton, TShiftState, int32_t, int32_t) override {}
  void MouseMove(TShiftState, int32_t, int32_t) override {}
  void MouseUp(TMouseButton, TShiftState, int32_t, int32_t) override {}
  // The width of one tile, at least 1 (1 until the tiles are laid out).
  int32_t GetFrameWidth() const;
  void SetIsMoving(TMovingMode Mode) { MovingMode = Mode; }
  // The tiles' selection and drop place come with the tiles themselves: until then these select
  // nothing and no drop place is known (-1).
  void SelectFrame(int32_t, bool, bool) {}
  void SelectEffect(int32_t, bool, bool) {}
  void SelectLayer(int32_t) {}
  void SelectVideoLayer(int32_t) {}
  void SelectMusic(int32_t) {}
  int32_t GetMovingFrameIndex() const { return -1; }

private:
  TTimeLineEx* FControl = nullptr;
  TColor32 FBgColor = Color32(238, 238, 238);
};
