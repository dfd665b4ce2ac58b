/*
 * Computes what the overlay canvas and its layer pages show: template text escaping, frame and
 * canvas sizes, a layer's state at a playhead time, control states, drawing order and handle
 * pictures. For playback, one helper turns the clip cut, layer cut and title timing into a span;
 * the entry pass then derives transparency, drawing kind and progress from it and narrows the
 * interval in which nothing changes. That interval and the animated flag are shared by the caller
 * across layers, while the other calculations depend on their arguments alone. The level functions
 * find the layer on the view's first page before moving it.
 */
#include "engine/overlay/OverlayCanvas.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "engine/project/LibTitleAnimation.h"
#include "engine/project/EditorRoutines.h"
#include "foundation/Consts.h"
#include "platform/base/MathUtils.h"
#include "platform/widgets/InputTypes.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

// ---- The layer template inside the project ----

namespace {

// These are the characters that the UTF-8 byte order mark EF BB BF gives when read as
// Windows-1251.
const QChar kOverlayPe(0x043F), kOverlayGuillemet(0x00BB), kOverlayYi(0x0457);

struct TOverlayEscape {
  QString Plain;
  QString Written;
};

// No written form contains the plain character of another entry, so the replacements can run one
// after the other without escaping anything twice.
const TOverlayEscape* OverlayEscapes() {
  static const TOverlayEscape Table[] = {
      {QString(kOverlayPe), QStringLiteral("&") + kOverlayPe + QStringLiteral(";")},
      {QString(kOverlayGuillemet), QStringLiteral("&") + kOverlayGuillemet + QStringLiteral(";")},
      {QString(kOverlayYi), QStringLiteral("&") + kOverlayYi + QStringLiteral(";")},
      {QStringLiteral("<"), QStringLiteral("&#60;")},
      {QStringLiteral(">"), QStringLiteral("&#62;")},
  };
  return Table;
}
constexpr int kOverlayEscapeCount = 5;

}  // namespace

QString EscapeLayersTemplate(QString Text) {
  // A leading U+FEFF becomes three characters first, and the loop below then escapes each of them
  // like any other occurrence in the text.
  if (!Text.isEmpty() && Text.at(0) == QChar(0xFEFF)) {
    Text.remove(0, 1);
    Text.prepend(QString(kOverlayPe) + kOverlayGuillemet + kOverlayYi);
  }
  const TOverlayEscape* E = OverlayEscapes();
  for (int i = 0; i < kOverlayEscapeCount; ++i) Text.replace(E[i].Plain, E[i].Written, Qt::CaseSensitive);
  return Text;
}

// Runs the table backwards. A leading byte order mark comes back as the three characters that
// stood for it, not as U+FEFF.
QString UnescapeLayersTemplate(QString Text) {
  const TOverlayEscape* E = OverlayEscapes();
  for (int i = 0; i < kOverlayEscapeCount; ++i) Text.replace(E[i].Written, E[i].Plain, Qt::CaseSensitive);
  return Text;
}

// ---- Frame sizes and placement ----

TPoint ClipFrameSize(const TClipFrameSizeIn& In) {
  TPoint Size = In.Own;
  // A picture keeps its width and gets its height from the project ratio, or from the video size
  // when no ratio is set. Width 1000 at 16:9 gives 562.5, which nearbyint takes to the even 562 in
  // the default rounding mode.
  if (!In.IsVideo) {
    if (In.Ratio.X > 0 && In.Ratio.Y > 0)
      Size.Y = int32_t(std::nearbyint(double(Size.X) / In.Ratio.X * In.Ratio.Y));
    else if (In.VideoWidth > 0 && In.VideoHeigth > 0)
      Size.Y = int32_t(std::nearbyint(double(Size.X) / In.VideoWidth * In.VideoHeigth));
  } else if (In.Placed) {
    Size = In.PlacedSize;
  }
  // Both kinds pass through the limiter after the size is chosen, so a placed video size is
  // limited too; only pictures are given the 3840 x 2160 bounds.
  if (In.IsVideo)
    LimitFrameSize(Size, false, 0, 0, true);
  else
    LimitFrameSize(Size, true, 3840, 2160, false);
  return Size;
}

// Starts from the full client height and falls back to the client width when the canvas would be
// too wide, then centres the result.
TCanvasPlacement PlaceCanvas(int32_t ClientWidth, int32_t ClientHeight, TPoint Ratio, int32_t VideoWidth,
                             int32_t VideoHeigth) {
  TCanvasPlacement P;
  P.Height = ClientHeight;
  auto Round = [](double V) { return int32_t(std::nearbyint(V)); };
  if (Ratio.X > 0 && Ratio.Y > 0) {
    P.Width = Round(double(P.Height) * Ratio.X / Ratio.Y);
    if (P.Width > ClientWidth) {
      // Integer division cuts the width to a multiple of four, and the height is derived again to
      // hold the ratio. A 1001 x 800 client at 16:9 gives 1000 x 562 with Top 119.
      P.Width = ClientWidth / 4 * 4;
      P.Height = Round(double(P.Width) * Ratio.Y / Ratio.X);
    } else if (P.Width % 4 != 0) {
      // Here the width already fits but loses one to three pixels, so the height must follow: 1422
      // becomes 1420, and at 16:9 the height becomes 799.
      P.Width = P.Width / 4 * 4;
      P.Height = Round(double(P.Width) * Ratio.Y / Ratio.X);
    }
    P.Top = (ClientHeight - P.Height) / 2;
    P.Left = (ClientWidth - P.Width) / 2;
  } else {
    // Without a project ratio the video size decides, or 16:9 when either side is zero. This
    // branch does not cut the width to a multiple of four.
    const TPoint R = VideoWidth != 0 && VideoHeigth != 0 ? TPoint(VideoWidth, VideoHeigth) : TPoint(16, 9);
    P.Width = Round(double(P.Height) * R.X / R.Y);
    P.Left = (ClientWidth - P.Width) / 2;
    if (P.Width > ClientWidth) {
      P.Left = 0;
      P.Width = ClientWidth;
      P.Height = Round(double(P.Width) * R.Y / R.X);
      P.Top = (ClientHeight - P.Height) / 2;
    }
  }
  return P;
}

// ---- One layer at a playhead time ----

namespace {

// Both ends count as inside, so two phases that meet share their boundary time and the order of
// the tests decides between them.
bool OverlayInRange(int64_t A, int64_t T, int64_t B) { return A <= T && T <= B; }

bool OverlayIsRunLineKind(TPlxLayerAnimation K, TLayerAnimationType Family) {
  switch (Family) {
    case atRunLineHoriz: return K == laRunLineLeftToRight || K == laRunLineRightToLeft;
    case atRunLineVert: return K == laRunLineTopToBottom || K == laRunLineBottomToTop;
    default:
      // Every family other than the two above is matched against the four corner kinds.
      return K == laRunLineFromCornerLT || K == laRunLineFromCornerRT || K == laRunLineFromCornerLB ||
             K == laRunLineFromCornerRB;
  }
}

// The span and the animation times after the title timing.
struct TOverlaySpan {
  int64_t Start, End, In, Out;
  bool Visible;
};

// Visibility is settled first, from the cuts alone; the title timing below changes only the start,
// the end and the animation times.
TOverlaySpan OverlayComputeSpan(const TOverlayEntryIn& In) {
  const TPlxRec& R = *In.Rec;
  TOverlaySpan S{In.CutBegin, In.CutEnd, int64_t(int32_t(R.AnimTimeIn)), int64_t(int32_t(R.AnimTimeOut)), false};
  const int64_t t = In.Time;
  // Two zero cuts mean the layer covers the whole clip. Otherwise the end is counted back from the
  // total duration: clip 1000 to 6000, total 5000 and layer cut 500 to 4000 show it from 1500 to
  // 5000.
  if (R.LayerCutBegin == 0 && R.LayerCutEnd == 0)
    S.Visible = OverlayInRange(In.CutBegin, t, In.CutEnd);
  else
    S.Visible = OverlayInRange(In.CutBegin + R.LayerCutBegin, t, In.CutEnd - R.TotalDuration + R.LayerCutEnd);
  // The active layer counts as visible outside its span too, but a lane that is off hides even
  // that one.
  S.Visible = (In.IsActive || S.Visible) && In.LaneOn;
  const int64_t TTD = In.TotalTitleDuration;
  if (TTD > 0) {
    const int64_t Len = In.CutEnd - In.CutBegin;
    const int64_t Lcb = R.LayerCutBegin, Lce = R.LayerCutEnd;
    const bool NoLayerCut = Lcb == 0 && Lce == 0;
    if (TTD <= Len) {
      if (!NoLayerCut) {
        // The clip is at least as long as the title, so the gaps before and after the layer keep
        // their length and its middle stretches. Title 4000 in a clip of 10000 with cut 500 to
        // 3500 gives 500 to 9500 from the clip's start.
        S.Start = In.CutBegin + Lcb;
        S.End = In.CutBegin + Lce + Len - TTD;
      }
    } else {
      // Need sums the parts that should keep their length: the lead before the layer, its two
      // animations and the tail after it. If they fit, only the still part between the animations
      // is shortened.
      const int64_t Need = Lcb + (R.AnimationIn ? int64_t(int32_t(R.AnimTimeIn)) : 0) +
                           (R.AnimationOut ? int64_t(int32_t(R.AnimTimeOut)) : 0) + (TTD - Lce);
      const double Rt = double(Len) / double(TTD);
      if (Need <= Len) {
        S.Start = In.CutBegin + Lcb;
        S.End = In.CutBegin + Len - TTD + Lce;
      } else if (NoLayerCut) {
        // With no layer cut Need contains the whole title duration, which is longer than the clip
        // here, so such a layer arrives at this branch and fills the clip.
        S.Start = In.CutBegin;
        S.End = In.CutBegin + Len;
      } else {
        // When even the fixed parts do not fit, everything shrinks in proportion. Title 10000 in a
        // clip of 2000 turns the cut 500 to 9500 into 100 to 1900.
        S.Start = In.CutBegin + Trunc(double(Lcb) * Rt);
        S.End = In.CutBegin + Trunc(double(Lce) * Rt);
      }
      if (S.In + S.Out > Len) {
        const int64_t Span = Lce - Lcb;
        // The animations shrink by the same factor as the layer's span. A zero span would divide
        // by zero, so the ratio of clip to title stands in for it.
        const double R2 = Span != 0 ? double(S.End - S.Start) / double(Span) : double(In.CutEnd - In.CutBegin) / double(TTD);
        S.In = Trunc(double(int32_t(R.AnimTimeIn)) * R2);
        S.Out = Trunc(double(int32_t(R.AnimTimeOut)) * R2);
      }
    }
  }
  return S;
}

}  // namespace

// Gives the span and visibility alone; the other fields of Out are left as they were.
void OverlayEntrySpan(const TOverlayEntryIn& In, TOverlayEntryOut& Out) {
  const TOverlaySpan S = OverlayComputeSpan(In);
  Out.Start = S.Start;
  Out.End = S.End;
  Out.Visible = S.Visible;
}

// Compares the state wanted at In.Time with the state the layer has now, passed in In. Animated is
// only ever set here, never cleared, and Prev and Next are narrowed from what they hold, so the
// caller must initialise all three before the first layer and pass them on to the next.
void OverlayEntryPass(const TOverlayEntryIn& In, TOverlayEntryOut& Out, bool& Animated, int64_t& Prev,
                      int64_t& Next) {
  const TPlxRec& R = *In.Rec;
  const int64_t t = In.Time;
  TOverlaySpan S = OverlayComputeSpan(In);
  const int64_t start = S.Start, end = S.End;
  int64_t in = S.In, out = S.Out;
  // The animations fitted into the span (only when there are any: a span that ends before it
  // starts would otherwise divide by zero).
  if (in + out > 0 && in + out > end - start) {
    in = Trunc(double(end - start) / double(in + out) * double(in));
    // Taking the remainder makes the two times add up to the span exactly: 3000 and 1000 in a span
    // of 2000 become 1500 and 500. A span that ends before it starts gives no positive time, and
    // the tests for times above zero below then skip the animations.
    out = (end - start) - in;
  }
  // Transparency runs from 0 to 1, where 1 hides the layer; Rest is the value it has between its
  // fades.
  const float Rest = float(R.Transparent);
  const bool Arrival = HasLayerAnimation(R.AnimationIn, atArrival);
  const bool Departure = HasLayerAnimation(R.AnimationOut, atDeparture);
  const bool InFadeIn = Arrival && in > 0 && OverlayInRange(start, t, start + in);
  const bool InFadeOut = Departure && out > 0 && OverlayInRange(end - out, t, end);
  // Transparency.
  double T;
  if (Arrival && in > 0 && t <= start)
    T = 1;
  else if (Departure && out > 0 && t > end)
    T = 1;
  else if (InFadeIn) {
    Animated = true;
    // Falls from 1 at the start to Rest at the end of the fade. With Rest 0.2, a quarter of the
    // way in gives 1 - 0.8 * 0.25 = 0.8.
    T = 1 - (1 - double(Rest)) / double(in) * double(t - start);
  } else if (InFadeOut) {
    Animated = true;
    T = 1 - (1 - double(Rest)) / double(out) * double(end - t);
  } else
    T = Rest;
  // Easing must not make the layer more opaque than it is at rest, hence the lower bound.
  if (InFadeIn || InFadeOut) T = std::max<double>(EaseByChoice(R.TypeAnimationIn, float(T)), Rest);
  // Comes after the fades and the easing so that it overrides them for a hidden layer.
  if (!S.Visible) T = 1;
  float Tf = float(T);

  // Drawing kind and progress.
  TPlxLayerAnimation Kind = In.Kind;
  // Kind and progress start from what the layer has now, so a phase that sets neither leaves them
  // alone.
  float P = In.Progress;
  const auto RunLine = FirstLayerAnimation(R.AnimationIn, lagRunLine);
  const auto Entry = FirstLayerAnimation(R.AnimationIn, lagEntry);
  const auto Exit = FirstLayerAnimation(R.AnimationOut, lagExit);
  // A kind of the table: its drawing kind, laNone for the fades.
  const bool HasEntry = Entry || Arrival;
  const TPlxLayerAnimation EntryKind = Entry ? LayerAnimationKindOf(R, *Entry).value_or(laNone) : laNone;
  const bool HasExit = Exit || Departure;
  const TPlxLayerAnimation ExitKind = Exit ? LayerAnimationKindOf(R, *Exit).value_or(laNone) : laNone;
  // A run line moves during the whole span, so its length replaces the in time: in a span of 1000
  // to 5000, time 2000 gives progress 0.25. Entry and exit progress are not computed for it.
  if (RunLine) {
    in = end - start;
    if (in > 0 && OverlayInRange(start, t, start + in)) {
      if (auto K = LayerAnimationKindOf(R, *RunLine)) Kind = *K;
      Animated = true;
      P = float(double(t - start) / double(in));
    } else if (P != 0) {
      Animated = true;
      P = 0;
    }
  } else {
    if (in > 0 && HasEntry) {
      // The entry kind stays in use after the entry is over, until the exit begins.
      if (t < end - out) Kind = EntryKind;
      if (start <= t && t < end - out) {
        Animated = true;
        P = float(double(std::max<int64_t>(0, t - start)) / double(in));
        // Only the entry itself is eased, and character-by-character typing keeps its linear
        // progress. Past the entry the raw value exceeds 1 and is cut back below.
        if (Kind != laCharByCharIn && t < start + in) {
          P = EaseByChoice(R.TypeAnimationIn, P);
          Tf = std::max(Tf, Rest);
        }
        P = std::min(P, 1.0f);
      } else {
        // Outside that stretch progress is brought to its end value, and Animated is set only if
        // this changes it, so a settled layer does not keep the interval short.
        if (t > start + in && P != 1) {
          Animated = true;
          P = 1;
        }
        if (t < start && P != 0) {
          Animated = true;
          P = 0;
        }
      }
    }
    if (out > 0 && HasExit) {
      if (OverlayInRange(end - out, t, end)) {
        Kind = ExitKind;
        Animated = true;
        // Progress runs from 0 where the exit begins to 1 at the end of the span: with an out time
        // of 1000, 250 before the end gives 0.75 before easing.
        P = EaseByChoice(R.TypeAnimationOut, float(1 - double(end - t) / double(out)));
      }
      if (t > end && P != 1) {
        Animated = true;
        P = 1;
      }
    }
    // A fade works through transparency alone, so it clears the drawing kind chosen above for its
    // stretch.
    if ((Arrival && OverlayInRange(start, t, end - out)) || (Departure && OverlayInRange(end - out, t, end))) Kind = laNone;
  }

  // What the layer gets.
  bool Vis = In.Visible;
  if (In.Visible != S.Visible || Tf != In.Transparent || P != In.Progress) {
    // Visibility is only switched on here. A layer that leaves its span stays visible and is
    // hidden by the transparency of 1 set above.
    if (!Vis && S.Visible) Vis = true;
    if (RunLine && t <= start + in) {
      // Progress belongs to one kind of drawing, so a kind that does not suit the phase restarts
      // it from 0 instead of carrying over another animation's value.
      if (!OverlayIsRunLineKind(Kind, *RunLine)) P = 0;
    } else if (t <= start + in && HasEntry && in > 0) {
      if (Kind != EntryKind) {
        Kind = EntryKind;
        P = 0;
      }
    } else if (t >= end - out && HasExit && out > 0) {
      if (Kind != ExitKind) {
        Kind = ExitKind;
        P = 0;
      }
    }
  } else {
    Tf = In.Transparent;
  }
  Out.Start = start;
  Out.End = end;
  Out.Visible = Vis;
  Out.Transparent = Tf;
  Out.Kind = Kind;
  Out.Progress = P;
  Out.Changed = Kind != In.Kind || Tf != In.Transparent || P != In.Progress || Vis != In.Visible;

  // The interval.
  if ((Animated || t == 0) && In.LaneOn) {
    // During an animation, and at time 0, the state holds for this instant only, so the interval
    // shrinks to one step on each side whatever earlier layers left in it.
    Prev = t - 1;
    Next = t + 1;
    return;
  }
  // The start of the exit is a point of change as well. For a span of 1000 to 5000 with only an
  // exit of 500, time 3000 gives Prev 1000 and Next 4500 when both came in equal to the time,
  // which counts as not yet set.
  const int64_t OutAnim = HasExit ? out : 0;
  if (end < t && (Prev < end || Prev == t))
    Prev = end;
  else if (start < t && (Prev < start || Prev == t))
    Prev = start;
  if (t < start && (start < Next || Next == t))
    Next = start;
  else if (t < end && (end - OutAnim < Next || Next == t))
    Next = end - OutAnim;
  else if (t == end || (S.Visible && end < t))
    Next = t + 1;
}

// ---- The layer pages' controls ----

namespace {

// A value of -1 leaves that property alone, so a later call for the same control can add to an
// earlier one without undoing it.
void OverlaySet(TOverlayControlStates& S, const char* Name, int Enabled, int Visible = -1, int Checked = -1) {
  TOverlayControlState& C = S.Controls[QString::fromLatin1(Name)];
  if (Enabled >= 0) C.Enabled = int8_t(Enabled);
  if (Visible >= 0) C.Visible = int8_t(Visible);
  if (Checked >= 0) C.Checked = int8_t(Checked);
}

bool OverlayOneOf(int32_t V, std::initializer_list<int32_t> L) { return std::find(L.begin(), L.end(), V) != L.end(); }

// The animation controls of one page; Prefix "Text" or "Clipart".
void OverlayAnimationControls(TOverlayControlStates& S, const QString& Prefix, bool InEnabled,
                              const TOverlayControlsIn& In) {
  auto N = [&](const char* Rest) { return (Prefix + QString::fromLatin1(Rest)).toLatin1(); };
  auto Set = [&](const char* Rest, int Enabled, int Visible = -1) {
    const QByteArray Name = N(Rest);
    OverlaySet(S, Name.constData(), Enabled, Visible);
  };
  auto SetNamed = [&](const QString& Name, int Enabled, int Visible = -1) {
    const QByteArray B = Name.toLatin1();
    OverlaySet(S, B.constData(), Enabled, Visible);
  };
  const int32_t i = In.In, o = In.Out;
  SetNamed(QStringLiteral("Browser") + Prefix + QStringLiteral("AnimationIn"), InEnabled);
  SetNamed(QStringLiteral("DecimalSpinEdit") + Prefix + QStringLiteral("AnimTimeIn"), InEnabled && i > 0);
  // Items 6, 7 and 12 run the text as a line and take no exit; every out control below builds on
  // this flag and is disabled with it.
  const bool OutEnabled = InEnabled && !OverlayOneOf(i, {6, 7, 12});
  SetNamed(QStringLiteral("Browser") + Prefix + QStringLiteral("AnimationOut"), OutEnabled);
  SetNamed(QStringLiteral("DecimalSpinEdit") + Prefix + QStringLiteral("AnimTimeOut"), OutEnabled && o > 0);
  // The in-direction boxes follow the in-browser, the out-direction boxes the out-browser; the rules
  // below narrow them.
  bool HorizVisible = false, VertVisible = false;
  if (In.RunLinePanelShown) {
    HorizVisible = i == 6;
    VertVisible = i == 7;
    Set("RunLineHorizDirection", InEnabled && HorizVisible, HorizVisible);
    Set("RunLineVertDirection", InEnabled && VertVisible, VertVisible);
    const bool Draw = OverlayOneOf(i, {9, 10, 11});
    // This box is also visible, though disabled, for items other than 6 and 7 that do not use it,
    // such as item 1.
    Set("TypeDrawDirection", InEnabled && Draw, Draw || (!HorizVisible && !VertVisible));
    const bool Corner = OverlayOneOf(i, {12, 13});
    Set("StartCornerDirection", InEnabled && Corner, Corner);
  } else {
    // With the panel hidden only the enabled states are given, and the visibility of the boxes is
    // left as it is.
    Set("RunLineHorizDirection", InEnabled);
    Set("RunLineVertDirection", InEnabled);
    Set("TypeDrawDirection", InEnabled);
    Set("StartCornerDirection", InEnabled);
  }
  Set("TypeInDirection", InEnabled && OverlayOneOf(i, {1, 2, 3, 4, 5, 8, 9, 10, 11, 13}));
  const bool MoveToCorner = o == 10;
  // The two out-direction boxes take turns: item 10 shows this one, any other item shows the erase
  // box, which is enabled only for items 7 to 9.
  Set("MoveToCornerDirection", OutEnabled && MoveToCorner, MoveToCorner);
  Set("TypeEraseDirection", OutEnabled && OverlayOneOf(o, {7, 8, 9}), !MoveToCorner);
  Set("TypeOutDirection", OutEnabled && o >= 1 && o <= 10);
}

}  // namespace

// For a page that is not shown the result comes back with no controls and Run not set.
TOverlayControlStates ComputeOverlayControlStates(const TOverlayControlsIn& In) {
  TOverlayControlStates S;
  if (!In.PageShown) return S;
  S.Run = true;
  if (In.TextPanelShown) {
    // The text fields follow the text layer, while the animation, delete, copy and alpha controls
    // further down follow the selected track.
    const int E = In.TextLayer ? 1 : 0;
    for (const char* Name :
         {"MemoText", "ComboBoxFonts", "ButtonFontStyle1", "ButtonFontStyle2", "ButtonFontAlign1", "ButtonFontAlign2",
          "ButtonFontAlign3", "RadioButtonTextSolid", "RadioButtonTextGradient", "RadioButtonTextTexture",
          "ShapeTextSolid", "ButtonPipetteTextSolid", "ShapeTextGradient1", "ShapeTextGradient2", "ButtonTextTexture",
          "ComboBoxTextGradientStyle", "CheckBoxTextShadow", "ButtonPipetteTextShadow", "CheckBoxTextConture",
          "ButtonPipetteTextConture", "CheckBoxProp1", "ShapeTextConture", "ShapeTextShadow", "SmoothTextShadow",
          "TransparentTextShadow", "AngleTextShadow", "SizeTextShadow", "ThickTextConture", "LabelTextTransparent"})
      OverlaySet(S, Name, E);
    if (!In.TextLayer) {
      // Without a text layer the check states are cleared too. The -1 arguments keep the enabled
      // states set by the loop above.
      S.ClearTextValues = true;
      for (const char* Name : {"CheckBoxProp1", "CheckBoxTextShadow", "CheckBoxTextConture", "ButtonFontStyle1",
                               "ButtonFontStyle2", "ButtonFontAlign1", "ButtonFontAlign2", "ButtonFontAlign3"})
        OverlaySet(S, Name, -1, -1, 0);
    }
    OverlayAnimationControls(S, QStringLiteral("Text"), In.TrackSelected, In);
    for (const char* Name : {"ButtonDeleteText", "ButtonCopyText", "TrackBarTextAlpha"})
      OverlaySet(S, Name, In.TrackSelected ? 1 : 0);
  } else {
    const int P = In.PictureLayer ? 1 : 0;
    OverlaySet(S, "ButtonDeleteClipart", P);
    OverlaySet(S, "PanelClipartAudio", -1, In.PictureLayer && In.PictureIsVideo ? 1 : 0);
    for (const char* Name : {"TrackBarClipartAlpha", "CheckBoxClipartShadow", "CheckBoxClipartConture",
                             "ButtonPipetteClipartConture", "ShapeClipartConture", "LabelClipartTransparent",
                             "CheckBoxClipartProp", "CheckBoxClipartMask", "ButtonClipartMask", "ButtonCopyClipart"})
      OverlaySet(S, Name, P);
    // A selected complex track enables the animation controls even without a picture layer; the
    // other controls of this page need the layer.
    OverlayAnimationControls(S, QStringLiteral("Clipart"), In.PictureLayer || (In.TrackSelected && In.TrackComplex),
                             In);
  }
  return S;
}

// ---- The drawing order of a canvas's first page ----

int32_t ActiveLayerLevel(TPlxView* View, const TPlxLayer* Active, TPlxPage*& Page) {
  // Page is null when there is no view, no page or a first page of another type. It can also be
  // set while the result is -1, when Active is null or not on that page.
  Page = View && View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
  return Page && Active ? Page->Layers()->IndexOf(Active) : -1;
}

int32_t LayerLevelTarget(TLayerLevelMove Move, int32_t Index, int32_t Count) {
  // Index 0 is the background and Last the foreground. Last is held at 0 for an empty list, so the
  // targets never become negative.
  const int32_t Last = std::max(Count - 1, 0);
  switch (Move) {
    case llmBackground:
      return 0;
    case llmDown:
      return std::max(Index - 1, 0);
    case llmForeground:
      return Last;
    case llmUp:
      return std::min(Index + 1, Last);
  }
  return Index;
}

bool LayerLevelEnabled(TLayerLevelMove Move, int32_t Index, int32_t Count) {
  // An index of -1, as ActiveLayerLevel gives when nothing is found, disables all four moves.
  if (Index < 0 || Index >= Count) return false;
  return Move == llmBackground || Move == llmDown ? Index > 0 : Index < Count - 1;
}

bool MoveLayerLevel(TPlxView* View, TPlxLayer* Active, TLayerLevelMove Move) {
  TPlxPage* Page = nullptr;
  const int32_t Index = ActiveLayerLevel(View, Active, Page);
  // A level of 0 or more also proves that Page is set, which the next line relies on. The result
  // is true even when the layer is already at its target.
  if (Index < 0) return false;
  Page->Layers()->Move(Active, LayerLevelTarget(Move, Index, Page->Layers()->Count()));
  return true;
}

// ---- Handle pictures ----

void SetViewCornerPictures(TPlxView& View, const QString& DataFolder, bool Crop) {
  // The name is appended directly, so DataFolder must end with a separator.
  const auto Exists = [&](const char* Name) { return QFileInfo::exists(DataFolder + QLatin1String(Name)); };
  const auto SetImage = [&](TPlxViewCorner* Corner, const char* Name) {
    if (!Corner) return;
    Corner->SetImageFileName(DataFolder + QLatin1String(Name));
    Corner->Style = vcs_Image;
  };
  if (Exists("marker4.png")) {
    for (const int32_t I : {2, 4, 6, 8}) SetImage(View.GetCorner(I), "marker4.png");
    if (TPlxViewCorner* Middle = View.GetCorner(5)) {
      SetImage(Middle, "marker4.png");
      // SetImage has just switched the style to the picture, so hiding the middle corner must come
      // after it.
      Middle->Style = vcs_None;
    }
  }
  if (Exists("marker2.png")) SetImage(View.GetCorner(10), "marker2.png");
  if (Exists("marker3.png")) {
    for (const int32_t I : {1, 3, 7, 9}) SetImage(View.GetCorner(I), "marker3.png");
    // A crop corner without its picture would not show at all: it keeps its square.
    if (Crop && Exists("marker5.png")) SetImage(View.CornerCrop(), "marker5.png");
  }
  // The cursor of corner 0 is set whether or not any picture file exists.
  if (TPlxViewCorner* Body = View.GetCorner(0)) Body->Cursor = crHandPoint;
}
