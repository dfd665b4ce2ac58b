// The title editor's preview pass: every layer of the title brought to one time of the preview
// (shown or fully transparent, faded in or out, its entrance or exit movement at the right
// progress), and the interval around that time in which nothing changes. One pure step per layer
// works on the layer's drawn state, so the rules can be checked without a document; the pass over
// a document reads each layer's state, runs the step and writes back what differs.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/project/LibTitleAnimation.h"

class TPlxLayer;
class TPlxView;
enum TPlxLayerAnimation : uint8_t;

// What the pass reads and writes of one layer.
struct TTitleLayerState {
  bool Visible = true;
  float Transparent = 0;
  TPlxLayerAnimation Kind{};
  float Progress = 0;
  bool AnimatedGif = false;  // a picture layer whose image is an animated GIF
};

// The pass's running values: the interval being narrowed and the two flags that, once set, stay
// set for the rest of the pass.
struct TTitlePassContext {
  int64_t Time = 0;
  int64_t Prev = 0;
  int64_t Next = 0;
  bool Changing = false;
  bool Animating = false;
};

// The step for one layer with record R at Ctx.Time. IsActive: the layer the user selected, which
// gets only its GIF step. GifTime receives the GIF's time (ms from the layer's start) when the GIF
// is to be stepped, else -1. A fade or movement of length 0 is done at once: the resting
// transparency and the full progress from the start.
void TitlePreviewLayerStep(const TLayerAnimRec& R, bool IsActive, TTitleLayerState& L, TTitlePassContext& Ctx,
                           int64_t& GifTime);

// The pass over View's document at Time for a title of Duration ms: Prev and Next receive the
// interval in which nothing changes ((0, Duration) after the last change). Nothing when Lock is
// already held (taken with one atomic exchange, released at the end) or Enabled is false. Returns
// whether it ran.
bool TitlePreviewPass(TPlxView* View, int64_t Time, int64_t& Prev, int64_t& Next, int64_t Duration,
                      std::atomic<bool>& Lock, bool Enabled = true);
