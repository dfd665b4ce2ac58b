/*
 * Holds are entries in one static list: construction appends the board, destruction takes one
 * entry off, and Held searches it; a null board is never entered.
 */
#include "engine/project/StoryboardLayoutHold.h"

#include <algorithm>
#include <vector>

namespace {

// The storyboards held, once per living hold.
std::vector<const IStoryboard*>& HeldBoards() {
  static std::vector<const IStoryboard*> Boards;
  return Boards;
}

}  // namespace

TStoryboardLayoutHold::TStoryboardLayoutHold(const IStoryboard* Board) : FBoard(Board) {
  if (FBoard) HeldBoards().push_back(FBoard);
}

TStoryboardLayoutHold::~TStoryboardLayoutHold() {
  if (!FBoard) return;
  std::vector<const IStoryboard*>& Boards = HeldBoards();
  // Just one entry goes, so a board held twice stays held after the inner hold ends.
  // std::next(It).base() is the forward iterator to It's own element.
  if (const auto It = std::find(Boards.rbegin(), Boards.rend(), FBoard); It != Boards.rend())
    Boards.erase(std::next(It).base());
}

bool TStoryboardLayoutHold::Held(const IStoryboard* Board) {
  const std::vector<const IStoryboard*>& Boards = HeldBoards();
  return Board && std::find(Boards.begin(), Boards.end(), Board) != Boards.end();
}
