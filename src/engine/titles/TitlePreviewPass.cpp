// The title preview pass.
#include "engine/titles/TitlePreviewPass.h"

#include <algorithm>
#include <optional>

#include "engine/project/EditorRoutines.h"
#include "foundation/AppLog.h"
#include "plx/PlxCollection.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

namespace {

using TKind = std::optional<TPlxLayerAnimation>;

// An empty K leaves the layer's kind as it is.
void SetKind(TTitleLayerState& L, TKind K) {
  if (K && L.Kind != *K) L.Kind = *K;
}

// Whether Kind belongs to the direction family of the running line Line.
bool RunLineFamily(TLayerAnimationType Line, TPlxLayerAnimation Kind) {
  switch (Line) {
    case atRunLineHoriz: return Kind == laRunLineLeftToRight || Kind == laRunLineRightToLeft;
    case atRunLineVert: return Kind == laRunLineTopToBottom || Kind == laRunLineBottomToTop;
    default:
      return Kind == laRunLineFromCornerLT || Kind == laRunLineFromCornerLB || Kind == laRunLineFromCornerRT ||
             Kind == laRunLineFromCornerRB;
  }
}

}  // namespace

// Works out one layer's state at Ctx.Time in L and leaves writing it to the layer to the caller.
// Ctx is shared by the layers of a pass and collects the interval around Time; GifTime stays -1
// unless an animated GIF needs a frame.
void TitlePreviewLayerStep(const TLayerAnimRec& R, bool IsActive, TTitleLayerState& L, TTitlePassContext& Ctx,
                           int64_t& GifTime) {
  const int64_t t = Ctx.Time;
  const int64_t start = R.CutBegin;
  // A record whose end lies before its begin counts as a span of zero length at CutBegin.
  const int64_t end = std::max(R.CutEnd, R.CutBegin);
  int64_t in = int32_t(R.TimeIn);
  int64_t out = int32_t(R.TimeOut);
  in = std::max<int64_t>(in, 0);
  out = std::max<int64_t>(out, 0);
  const float Rest = R.Transparent;
  GifTime = -1;

  const bool Visible = IsActive || (start <= t && t <= end);
  if (L.AnimatedGif && Visible) {
    Ctx.Changing = true;
    // Set here as well as at the end, because the active layer returns before the interval part.
    Ctx.Prev = t - 1;
    Ctx.Next = t + 1;
    GifTime = t - start;
  }
  // The active layer keeps its transparency, kind and progress whatever the time.
  if (IsActive) return;

  // Fit: entrance and exit shrink in proportion to fill a shorter span.
  if (in + out > end - start) {
    in = int64_t(double(end - start) / double(in + out) * double(in));
    // The remainder, so that both parts fill the span exactly: in 1500 and out 500 in a span of
    // 1000 become 750 and 250.
    out = (end - start) - in;
  }

  // Transparency.
  double T = Rest;
  bool InFade = false;
  if (HasLayerAnimation(R.AnimationIn, atArrival) && start <= t && t <= start + in) {
    Ctx.Changing = true;
    if (in > 0) {
      // Falls from 1 at the start to Rest: with Rest 0.2 and in 1000, T is 0.6 after 500.
      T = std::max<double>(Rest, 1 - (1 - Rest) / double(in) * double(t - start));
      InFade = true;
    }
  } else if (HasLayerAnimation(R.AnimationOut, atDeparture) && end - out <= t && t <= end) {
    Ctx.Changing = true;
    if (out > 0) {
      T = std::max<double>(Rest, 1 - (1 - Rest) / double(out) * double(end - t));
      InFade = true;
    }
  } else if (Visible && L.Transparent != Rest) {
    // A layer outside its span is judged by its fully transparent state below.
    Ctx.Changing = true;
  }
  if (InFade) T = std::max<double>(Rest, EaseByChoice(R.TypeAnimationIn, float(T)));
  if (!Visible) {
    // Outside its span a layer is hidden by full transparency; Visible is only ever switched on
    // here, never off.
    T = 1;
    if (L.Transparent != 1.0f) Ctx.Changing = true;
  }
  const float NewT = float(T);

  // Kind and progress.
  float P = L.Progress;
  const auto RunLine = FirstLayerAnimation(R.AnimationIn, lagRunLine);
  const auto Entry = FirstLayerAnimation(R.AnimationIn, lagEntry);
  const auto Exit = FirstLayerAnimation(R.AnimationOut, lagExit);
  if (R.AnimationIn == 0 && t < end - out) {
    SetKind(L, laNone);
    P = 0;
  } else {
    // A running line takes the whole span, without easing, and leaves entry and exit kinds aside:
    // 1000 into a span of 4000 gives 0.25.
    if (RunLine) {
      in = end - start;
      if (start <= t && t <= start + in) {
        SetKind(L, LayerAnimationKindOf(R, *RunLine));
        Ctx.Animating = true;
        P = in > 0 ? float(double(t - start) / double(in)) : 1.0f;
      } else if (P != 0) {
        Ctx.Animating = true;
        P = 0;
      }
    } else {
      if (Entry) {
        if (start <= t && t <= start + in) {
          const TKind K = LayerAnimationKindOf(R, *Entry);
          SetKind(L, K);
          Ctx.Animating = true;
          P = in > 0 ? float(double(t - start) / double(in)) : 1.0f;
          // Character by character entry stays linear, and at the last instant P is left at
          // exactly 1 rather than eased.
          if (!(L.Kind == laCharByCharIn) && t < start + in) P = EaseByChoice(R.TypeAnimationIn, P);
          P = std::min(P, 1.0f);
        } else if (t > start + in && P != 1) {
          Ctx.Animating = true;
          P = 1;
        } else if (t < start && P != 0) {
          Ctx.Animating = true;
          P = 0;
        }
      }
      // Runs after the entry part, so the exit wins at the instant where the two meet.
      if (Exit) {
        if (end - out <= t && t <= end) {
          SetKind(L, LayerAnimationKindOf(R, *Exit));
          Ctx.Animating = true;
          P = out > 0 ? EaseByChoice(R.TypeAnimationOut, float(1 - double(end - t) / double(out))) : 1.0f;
        } else if (t > end && P != 1) {
          Ctx.Animating = true;
          P = 1;
        }
      } else if (end < t && P != 1) {
        Ctx.Animating = true;
        P = 1;
      }
      // A fade plays through transparency alone, so a kind set by another phase is cleared while
      // it runs.
      if (((HasLayerAnimation(R.AnimationIn, atArrival) && start <= t && t <= end - out) ||
           (HasLayerAnimation(R.AnimationOut, atDeparture) && end - out <= t && t <= end)) &&
          L.Kind != laNone)
        L.Kind = laNone;
    }
  }

  // Apply.
  if (Visible != L.Visible || NewT != L.Transparent || P != L.Progress) {
    L.Transparent = NewT;
    if (Visible && !L.Visible) L.Visible = true;
    if (RunLine) {
      // Either direction of the line's own family is accepted; only a foreign kind is replaced,
      // and the line then starts from 0.
      if (t <= end && !RunLineFamily(*RunLine, L.Kind)) {
        SetKind(L, LayerAnimationKindOf(R, *RunLine));
        P = 0;
      }
    } else if (Entry && t <= start + in) {
      const TKind K = LayerAnimationKindOf(R, *Entry);
      // A kind that still differs here starts from 0, so progress reached under another kind does
      // not show as a jump.
      if (K && L.Kind != *K) {
        L.Kind = *K;
        P = 0;
      }
    } else if (Exit && t >= end - out) {
      const TKind K = LayerAnimationKindOf(R, *Exit);
      if (K && L.Kind != *K) {
        L.Kind = *K;
        P = 0;
      }
    }
    L.Progress = P;
  }

  // Interval.
  if (Ctx.Changing || Ctx.Animating || t == 0) {
    // The flags stay up for the rest of the pass, so one moving layer holds the interval at one
    // unit either side of t, whatever later still layers would ask for.
    Ctx.Prev = t - 1;
    Ctx.Next = t + 1;
    return;
  }
  const bool HasExit = HasLayerAnimation(R.AnimationOut, atDeparture) || Exit.has_value();
  // Without an exit animation TimeOut is ignored, and the next change is the end of the span
  // itself.
  const int64_t outAnim = HasExit ? out : 0;
  // Prev equal to t means no boundary found yet; otherwise the nearest one wins. With nothing
  // changing at t = 5000, spans ending at 3000 and 4000 move Prev to 3000, then to 4000. Next is
  // narrowed the same way from above.
  if (end < t && (Ctx.Prev < end || Ctx.Prev == t))
    Ctx.Prev = end;
  else if (start < t && (Ctx.Prev < start || Ctx.Prev == t))
    Ctx.Prev = start;
  if (t < start && (start < Ctx.Next || Ctx.Next == t))
    Ctx.Next = start;
  else if (t < end && (end - outAnim < Ctx.Next || Ctx.Next == t))
    Ctx.Next = end - outAnim;
  else if (t == end || (Visible && end < t))
    Ctx.Next = t + 1;
}

bool TitlePreviewPass(TPlxView* View, int64_t Time, int64_t& Prev, int64_t& Next, int64_t Duration,
                      std::atomic<bool>& Lock, bool Enabled) {
  // The exchange tests and takes the lock in one step. A call that finds it taken returns at once
  // with Prev and Next untouched, and a disabled pass does not take it at all.
  if (!Enabled || Lock.exchange(true)) return false;
  TTitlePassContext Ctx;
  Ctx.Time = Time;
  Ctx.Prev = Time;
  Ctx.Next = Time;
  try {
    const TPlxObject* Active = View ? View->GetActiveLayer() : nullptr;
    ForEachDocumentLayer(View, [&](TPlxLayer* Layer) {
      const TLayerAnimRec* R = LayerAnimRec(Layer);
      if (!R) return;
      auto* Picture = dynamic_cast<TPlxLayerPicture*>(Layer);
      TPlxImage* Image = Picture ? Picture->Image() : nullptr;
      TTitleLayerState S;
      S.Visible = Layer->Visible();
      S.Transparent = Layer->Transparent();
      S.Kind = Layer->LayerAnimation();
      S.Progress = Layer->ProgressAnimation();
      S.AnimatedGif = Image && Image->AnimatedGIF();
      int64_t GifTime = -1;
      TitlePreviewLayerStep(*R, Layer == Active, S, Ctx, GifTime);
      // A negative time, as for an active layer before its start, sets no frame.
      if (GifTime >= 0 && Image) Image->SetGifFrameTime(int32_t(std::min<int64_t>(GifTime, INT32_MAX)));
      try {
        if (S.Transparent != Layer->Transparent()) {
          // The flag is up only around this one setter. The catch below lowers it again if the
          // setter throws, and the remaining layers are still handled.
          Layer->FastChangeTransparent = true;
          Layer->SetTransparent(S.Transparent);
          Layer->FastChangeTransparent = false;
        }
        if (S.Visible && !Layer->Visible()) Layer->SetVisible(true);
        if (S.Kind != Layer->LayerAnimation()) Layer->SetLayerAnimation(S.Kind);
        if (S.Progress != Layer->ProgressAnimation()) Layer->SetProgressAnimation(S.Progress);
      } catch (...) {
        Layer->FastChangeTransparent = false;
      }
    });
  } catch (...) {
    if (AppLog) AppLog->LogI(QStringLiteral("PlxUpdateVisibleLayer exception"));
  }
  // No boundary was found ahead, as in a document without timing records, so the result holds for
  // 0 .. Duration.
  if (Time >= Ctx.Next) {
    Ctx.Prev = 0;
    Ctx.Next = Duration;
  }
  Prev = Ctx.Prev;
  Next = Ctx.Next;
  // Also reached after a caught exception; were the lock kept, every later pass would return
  // false.
  Lock.store(false);
  return true;
}
