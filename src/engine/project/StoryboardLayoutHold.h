// StoryboardLayoutHold: a storyboard's layout left to one pass while many clips are added.
//
// Adding a clip to a project lays its storyboard out again, which costs as much as the clips it
// holds; a restore that makes many clips would lay it out once per clip. While a hold lives for a
// storyboard, an added clip leaves the layout to the holder, which lays the storyboard out once
// when it is done. User-interface thread only; holds nest.
#pragma once

class IStoryboard;

class TStoryboardLayoutHold {
public:
  explicit TStoryboardLayoutHold(const IStoryboard* Board);
  ~TStoryboardLayoutHold();
  TStoryboardLayoutHold(const TStoryboardLayoutHold&) = delete;
  TStoryboardLayoutHold& operator=(const TStoryboardLayoutHold&) = delete;

  // Whether some hold lives for Board.
  static bool Held(const IStoryboard* Board);

private:
  const IStoryboard* FBoard;
};
