// The timeline control's storyboard settings: the storyboard pictures and the music bar switch, kept
// by the storyboard block and forwarded here.
#include "engine/timeline/StoryBoardBlock.h"
#include "engine/timeline/TimeLineEx.h"

// Generates a getter and a setter for one picture: Name forms the control's method names, Block
// names the getter and, after Set, the setter of the storyboard block. The setter stores the
// picture before Resize, so the layout is worked out with the new one, and repaints last.
#define TM_STORYBOARD_PICTURE(Name, Block)                                                     \
  const TBitmap32& TTimeLineEx::StoryBoard##Name() const { return StoryBoard->Block(); }     \
  void TTimeLineEx::SetStoryBoard##Name(const TBitmap32& Value) {                              \
    StoryBoard->Set##Block(Value);                                                             \
    StoryBoard->Resize();                                                                      \
    InvalidateComponent(true);                                                                 \
  }
TM_STORYBOARD_PICTURES(TM_STORYBOARD_PICTURE)
#undef TM_STORYBOARD_PICTURE

const TBitmap32& TTimeLineEx::StoryBoardHint() const {
  // The getter returns a reference, so an unset hint needs an object that outlives the call; this
  // one empty bitmap serves every such case.
  static const TBitmap32 None;
  return StoryBoard->HintBitmap ? *StoryBoard->HintBitmap : None;
}

void TTimeLineEx::SetStoryBoardHint(const TBitmap32& Value) {
  StoryBoard->SetHintBitmap(Value);
  InvalidateComponent(true);
}

bool TTimeLineEx::MusicBarVisible() const { return StoryBoard->MusicBarVisible(); }

void TTimeLineEx::SetMusicBarVisible(bool Value) {
  StoryBoard->SetMusicBarVisible(Value);
  // The scroll bar is updated after the new visibility is stored and before the repaint is
  // requested.
  UpdateHorizScrollBar();
  InvalidateComponent(false);
}
