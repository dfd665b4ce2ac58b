#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <map>

#include "engine/overlay/OverlayCanvas.h"
#include "engine/project/LibTitleAnimation.h"
#include "platform/widgets/InputTypes.h"
#include "plx/PlxView.h"
#include "support/TestSupport.h"

namespace {

const QString kPe(QChar(0x043F)), kGu(QChar(0x00BB)), kYi(QChar(0x0457));

TEST(OverlayTemplateEscaping, WritesAndReadsEveryStepInOrder) {
  struct Row {
    QString Plain, Written, ReadBack;
  };
  const QString Bom = kPe + kGu + kYi;
  const Row Rows[] = {
      {QStringLiteral("<a>b</a>"), QStringLiteral("&#60;a&#62;b&#60;/a&#62;"), QStringLiteral("<a>b</a>")},
      // A leading byte-order mark becomes three characters that are escaped like any others and stay
      // in front after reading (the loader skips them).
      {QChar(0xFEFF) + QStringLiteral("<x/>"), QStringLiteral("&") + kPe + ";&" + kGu + ";&" + kYi + ";&#60;x/&#62;",
       Bom + QStringLiteral("<x/>")},
      {QStringLiteral("Привет ") + kPe + kGu + kYi + QStringLiteral(" & done"),
       QStringLiteral("Привет &") + kPe + ";&" + kGu + ";&" + kYi + QStringLiteral("; & done"),
       QStringLiteral("Привет ") + kPe + kGu + kYi + QStringLiteral(" & done")},
      // A byte-order mark that is not the first character is left alone.
      {QStringLiteral("a") + QChar(0xFEFF), QStringLiteral("a") + QChar(0xFEFF), QStringLiteral("a") + QChar(0xFEFF)},
  };
  for (const Row& R : Rows) {
    const QString Written = EscapeLayersTemplate(R.Plain);
    EXPECT_EQ(Written, R.Written) << R.Plain.toStdString();
    EXPECT_EQ(UnescapeLayersTemplate(Written), R.ReadBack) << R.Plain.toStdString();
  }
  // The replacements are case-sensitive and replace every occurrence.
  EXPECT_EQ(UnescapeLayersTemplate(QStringLiteral("&#60;&#60;&#6;")), QStringLiteral("<<&#6;"));
}

TEST(OverlayPlacement, CanvasRectangleForRatioAndPanel) {
  struct Row {
    int32_t W, H;
    TPoint Ratio;
    int32_t VW, VH;
    TCanvasPlacement Want;
  };
  const Row Rows[] = {
      // Ratio: width rounded down to a multiple of 4, centred.
      {1000, 500, {16, 9}, 0, 0, {56, 0, 888, 500}},
      {600, 500, {16, 9}, 0, 0, {0, 81, 600, 338}},
      {802, 500, {16, 9}, 0, 0, {1, 25, 800, 450}},
      // No ratio and no video size: 16:9, width not rounded to a multiple of 4.
      {1000, 500, {0, 0}, 0, 0, {55, 0, 889, 500}},
      {600, 500, {0, 0}, 0, 0, {0, 81, 600, 338}},
      // No ratio: the fallback video size.
      {1000, 500, {0, 0}, 640, 480, {166, 0, 667, 500}},
  };
  for (const Row& R : Rows) {
    const TCanvasPlacement P = PlaceCanvas(R.W, R.H, R.Ratio, R.VW, R.VH);
    EXPECT_EQ(P.Left, R.Want.Left) << R.W << "x" << R.H;
    EXPECT_EQ(P.Top, R.Want.Top) << R.W << "x" << R.H;
    EXPECT_EQ(P.Width, R.Want.Width) << R.W << "x" << R.H;
    EXPECT_EQ(P.Height, R.Want.Height) << R.W << "x" << R.H;
  }
}

TEST(OverlayPlacement, ClipFrameSizes) {
  struct Row {
    TClipFrameSizeIn In;
    TPoint Want;
  };
  auto Make = [](TPoint Own, bool Video, bool Placed, TPoint PlacedSize, TPoint Ratio, int32_t VW, int32_t VH) {
    TClipFrameSizeIn In;
    In.Own = Own;
    In.IsVideo = Video;
    In.Placed = Placed;
    In.PlacedSize = PlacedSize;
    In.Ratio = Ratio;
    In.VideoWidth = VW;
    In.VideoHeigth = VH;
    return In;
  };
  const Row Rows[] = {
      // A picture takes the project's ratio and is fitted into 3840 x 2160.
      {Make({1920, 1000}, false, false, {}, {16, 9}, 0, 0), {3840, 2160}},
      // Without a ratio, the fallback video size's.
      {Make({800, 100}, false, false, {}, {0, 0}, 640, 480), {2880, 2160}},
      // A placed video takes its placement's size; a video's shorter side is brought to 720 .. 2160.
      {Make({640, 360}, true, true, {1280, 720}, {16, 9}, 0, 0), {1280, 720}},
      {Make({640, 360}, true, false, {1280, 720}, {16, 9}, 0, 0), {1280, 720}},
  };
  for (const Row& R : Rows) {
    const TPoint P = ClipFrameSize(R.In);
    EXPECT_EQ(P.X, R.Want.X);
    EXPECT_EQ(P.Y, R.Want.Y);
  }
}

// ---- One layer at a time ----

struct PassCase {
  TPlxRec Rec;
  TOverlayEntryIn In;
  TOverlayEntryOut Out;
  bool Animated = false;
  int64_t Prev = 0, Next = 0;

  PassCase(int64_t Begin, int64_t End) {
    In.CutBegin = Begin;
    In.CutEnd = End;
    In.Rec = &Rec;
  }
  PassCase(const PassCase&) = delete;
  void Run(int64_t t) {
    In.Time = t;
    Prev = Next = t;
    Animated = false;
    OverlayEntryPass(In, Out, Animated, Prev, Next);
  }
  // The layer takes what the pass gave it.
  void Apply() {
    In.Visible = Out.Visible;
    In.Transparent = Out.Transparent;
    In.Kind = Out.Kind;
    In.Progress = Out.Progress;
  }
};

TEST(OverlayEntryPass, VisibilityFadesAndLanes) {
  {
    PassCase C(1000, 2000);
    C.Rec.Transparent = 0.25;
    C.Run(1500);
    EXPECT_TRUE(C.Out.Visible);
    EXPECT_FLOAT_EQ(C.Out.Transparent, 0.25f);
    EXPECT_EQ(C.Out.Kind, laNone);
    // Outside its span the layer stays visible, fully transparent.
    C.Apply();
    C.Run(2500);
    EXPECT_TRUE(C.Out.Visible);
    EXPECT_FLOAT_EQ(C.Out.Transparent, 1.0f);
    // A second pass at the same time changes nothing.
    C.Apply();
    C.Run(2500);
    EXPECT_FALSE(C.Out.Changed);
  }
  {
    // A fade-in of 1000 ms at resting transparency 0: 1 at the start, 0.5 halfway (linear easing).
    PassCase C(1000, 5000);
    C.Rec.AnimationIn = LayerAnimationBit(atArrival);
    C.Rec.AnimTimeIn = 1000;
    C.Run(1000);
    EXPECT_FLOAT_EQ(C.Out.Transparent, 1.0f);
    C.Run(1500);
    EXPECT_FLOAT_EQ(C.Out.Transparent, 0.5f);
    EXPECT_TRUE(C.Animated);
    EXPECT_EQ(C.Prev, 1499);
    EXPECT_EQ(C.Next, 1501);
    // With the lane switched off: fully transparent, and the animation does not narrow the interval.
    C.In.LaneOn = false;
    C.Run(1500);
    EXPECT_FLOAT_EQ(C.Out.Transparent, 1.0f);
    EXPECT_NE(C.Next, 1501);
  }
  {
    // In and out exceeding the span are shrunk in proportion to fill it exactly: 500 each.
    PassCase C(0, 1000);
    C.Rec.AnimationIn = LayerAnimationBit(atArrival);
    C.Rec.AnimationOut = LayerAnimationBit(atDeparture);
    C.Rec.AnimTimeIn = 800;
    C.Rec.AnimTimeOut = 800;
    C.Run(250);
    EXPECT_FLOAT_EQ(C.Out.Transparent, 0.5f);
    C.Run(750);
    EXPECT_FLOAT_EQ(C.Out.Transparent, 0.5f);
  }
}

TEST(OverlayEntryPass, TitleTiming) {
  struct Row {
    const char* Name;
    int64_t Len, TTD, Lcb, Lce, In, Out;
    int64_t WantStart, WantEnd;
  };
  const Row Rows[] = {
      // A track as long as the title: the layer keeps its place.
      {"long", 3000, 2000, 200, 1800, 100, 100, 200, 2800},
      // Shortened, with room for the layer's needs.
      {"room", 1800, 2000, 200, 1800, 100, 100, 200, 1600},
      // Shortened to half with no room: span and times scaled by one half.
      {"compressed", 1000, 2000, 200, 1800, 600, 600, 100, 900},
  };
  for (const Row& R : Rows) {
    PassCase C(0, R.Len);
    C.In.TotalTitleDuration = R.TTD;
    C.Rec.LayerCutBegin = R.Lcb;
    C.Rec.LayerCutEnd = R.Lce;
    C.Rec.TotalDuration = R.TTD;
    C.Rec.AnimationIn = LayerAnimationBit(atArrival);
    C.Rec.AnimationOut = LayerAnimationBit(atDeparture);
    C.Rec.AnimTimeIn = R.In;
    C.Rec.AnimTimeOut = R.Out;
    C.Run(R.WantStart + 1);
    EXPECT_EQ(C.Out.Start, R.WantStart) << R.Name;
    EXPECT_EQ(C.Out.End, R.WantEnd) << R.Name;
  }
  // The compressed row's fade-in lasts 300 ms: halfway at 150.
  PassCase C(0, 1000);
  C.In.TotalTitleDuration = 2000;
  C.Rec.LayerCutBegin = 200;
  C.Rec.LayerCutEnd = 1800;
  C.Rec.TotalDuration = 2000;
  C.Rec.AnimationIn = LayerAnimationBit(atArrival);
  C.Rec.AnimationOut = LayerAnimationBit(atDeparture);
  C.Rec.AnimTimeIn = 600;
  C.Rec.AnimTimeOut = 600;
  C.Run(250);
  EXPECT_FLOAT_EQ(C.Out.Transparent, 0.5f);
}

TEST(OverlayEntryPass, StoredTimesThatEndBeforeTheyStartDivideNothing) {
  // A layer cut whose end lies below its start, without animation times: the span ends before it
  // starts and nothing may be divided by in + out = 0.
  PassCase C(0, 1000);
  C.In.TotalTitleDuration = 1000;
  C.Rec.LayerCutBegin = 500;
  C.Rec.LayerCutEnd = 100;
  C.Rec.TotalDuration = 1000;
  for (int64_t t : {0, 50, 300, 700, 1000}) {
    EXPECT_NO_THROW(C.Run(t)) << t;
    EXPECT_TRUE(std::isfinite(C.Out.Transparent)) << t;
    EXPECT_TRUE(std::isfinite(C.Out.Progress)) << t;
  }
}

TEST(OverlayEntryPass, DrawingKindsOfInOutAndRunningLines) {
  struct Row {
    const char* Name;
    TLayerAnimation In, Out;
    TRunLineHorizDirection Horiz;
    TRunLineVertDirection Vert;
    TTypeDirection TypeIn, TypeOut;
    TCornerDirection CornerIn, CornerOut;
    int64_t Time;
    TPlxLayerAnimation Kind;
    float Progress;
  };
  // Span 0 .. 10000, in and out 1000 ms each; linear easing.
  const Row Rows[] = {
      {"roll in left", LayerAnimationBit(atRollInLeft), 0, hRightToLeft, vBottomToTop, tdLeftToRight, tdLeftToRight,
       scdLeftTop, scdLeftTop, 500, laRollInLeft, 0.5f},
      {"draw top to bottom", LayerAnimationBit(atDrawByDirection), 0, hRightToLeft, vBottomToTop, tdTopToBottom,
       tdLeftToRight, scdLeftTop, scdLeftTop, 250, laDrawTopToBottom, 0.25f},
      {"unwrap from centre", LayerAnimationBit(atUnwrappingRoll), 0, hRightToLeft, vBottomToTop, tdFromCenter,
       tdLeftToRight, scdLeftTop, scdLeftTop, 500, laRollHorizFromCenter, 0.5f},
      {"from corner RB", LayerAnimationBit(atMoveFromCorner), 0, hRightToLeft, vBottomToTop, tdLeftToRight,
       tdLeftToRight, scdRightBottom, scdLeftTop, 500, laMoveFromCornerRB, 0.5f},
      // The first kind in table order decides.
      {"two kinds", LayerAnimationBit(atZoomIn) | LayerAnimationBit(atRollInRight), 0, hRightToLeft, vBottomToTop,
       tdLeftToRight, tdLeftToRight, scdLeftTop, scdLeftTop, 500, laRollInRight, 0.5f},
      {"erase to centre", 0, LayerAnimationBit(atEraseByDirection), hRightToLeft, vBottomToTop, tdLeftToRight,
       tdFromCenter, scdLeftTop, scdLeftTop, 9500, laEraseToCenter, 0.5f},
      {"to corner LB", 0, LayerAnimationBit(atMoveToCorner), hRightToLeft, vBottomToTop, tdLeftToRight, tdLeftToRight,
       scdLeftTop, scdLeftBottom, 9750, laMoveToCornerLB, 0.75f},
      {"fold from top", 0, LayerAnimationBit(atFoldingRoll), hRightToLeft, vBottomToTop, tdLeftToRight, tdTopToBottom,
       scdLeftTop, scdLeftTop, 9500, laRollUpFromTop, 0.5f},
      // Running lines last the whole span.
      {"run right to left", LayerAnimationBit(atRunLineHoriz), 0, hRightToLeft, vBottomToTop, tdLeftToRight,
       tdLeftToRight, scdLeftTop, scdLeftTop, 5000, laRunLineRightToLeft, 0.5f},
      {"run left to right", LayerAnimationBit(atRunLineHoriz), 0, hLeftToRight, vBottomToTop, tdLeftToRight,
       tdLeftToRight, scdLeftTop, scdLeftTop, 2500, laRunLineLeftToRight, 0.25f},
      {"run top to bottom", LayerAnimationBit(atRunLineVert), 0, hRightToLeft, vTopToBottom, tdLeftToRight,
       tdLeftToRight, scdLeftTop, scdLeftTop, 5000, laRunLineTopToBottom, 0.5f},
      {"run diagonal RT", LayerAnimationBit(atRunLineDiag), 0, hRightToLeft, vBottomToTop, tdLeftToRight,
       tdLeftToRight, scdRightTop, scdLeftTop, 5000, laRunLineFromCornerRT, 0.5f},
      // The fades set no drawing kind.
      {"arrival", LayerAnimationBit(atArrival), 0, hRightToLeft, vBottomToTop, tdLeftToRight, tdLeftToRight,
       scdLeftTop, scdLeftTop, 500, laNone, 0.5f},
  };
  for (const Row& R : Rows) {
    PassCase C(0, 10000);
    C.Rec.AnimationIn = R.In;
    C.Rec.AnimationOut = R.Out;
    C.Rec.AnimTimeIn = 1000;
    C.Rec.AnimTimeOut = 1000;
    C.Rec.RunLineHorizDirection = R.Horiz;
    C.Rec.RunLineVertDirection = R.Vert;
    C.Rec.TypeDirectionIn = R.TypeIn;
    C.Rec.TypeDirectionOut = R.TypeOut;
    C.Rec.CornerDirectionIn = R.CornerIn;
    C.Rec.CornerDirectionOut = R.CornerOut;
    C.In.Progress = 1;
    C.Run(R.Time);
    EXPECT_EQ(C.Out.Kind, R.Kind) << R.Name;
    EXPECT_FLOAT_EQ(C.Out.Progress, R.Progress) << R.Name;
    EXPECT_TRUE(C.Animated) << R.Name;
  }
}

TEST(OverlayEntryPass, IntervalFollowsTheNextChange) {
  // Before the span: until its start; inside it: until the out-animation starts; after it: from
  // its end.
  PassCase C(1000, 5000);
  C.Rec.AnimationOut = LayerAnimationBit(atRollOutLeft);
  C.Rec.AnimTimeOut = 500;
  C.Run(200);
  EXPECT_EQ(C.Next, 1000);
  C.Apply();
  C.Run(2000);
  EXPECT_EQ(C.Prev, 1000);
  EXPECT_EQ(C.Next, 4500);
  // Past the end the out-animation is brought to its end state (its kind, then its progress, each a
  // step that asks for the next pass) ...
  int Steps = 0;
  for (; Steps < 5; ++Steps) {
    C.Apply();
    C.Run(7000);
    if (!C.Animated) break;
    EXPECT_EQ(C.Prev, 6999);
  }
  EXPECT_EQ(Steps, 2);
  EXPECT_EQ(C.Out.Kind, laRollOutLeft);
  EXPECT_FLOAT_EQ(C.Out.Progress, 1);
  // ... then nothing changes until the playhead comes back.
  EXPECT_EQ(C.Prev, 5000);
}

// ---- The layer pages' controls ----

TEST(OverlayControls, StatesForSelectionAndBrowsers) {
  auto Enabled = [](const TOverlayControlStates& S, const char* Name) {
    auto It = S.Controls.find(QString::fromLatin1(Name));
    return It == S.Controls.end() ? -1 : int(It->second.Enabled);
  };
  auto Visible = [](const TOverlayControlStates& S, const char* Name) {
    auto It = S.Controls.find(QString::fromLatin1(Name));
    return It == S.Controls.end() ? -1 : int(It->second.Visible);
  };
  TOverlayControlsIn In;
  // Neither the layers page nor the options container: nothing runs.
  EXPECT_FALSE(ComputeOverlayControlStates(In).Run);

  // A picture layer selected while the text page shows: every text control off, the memo emptied.
  In.PageShown = true;
  In.TextPanelShown = true;
  In.PictureLayer = true;
  In.TrackSelected = true;
  TOverlayControlStates S = ComputeOverlayControlStates(In);
  EXPECT_TRUE(S.Run);
  EXPECT_TRUE(S.ClearTextValues);
  for (const char* Name : {"MemoText", "ComboBoxFonts", "ButtonFontAlign3", "ThickTextConture", "LabelTextTransparent"})
    EXPECT_EQ(Enabled(S, Name), 0) << Name;

  // The horizontal running line in the text in-browser: no out-animation, only its direction box.
  In.TextLayer = true;
  In.PictureLayer = false;
  In.In = 6;
  In.RunLinePanelShown = true;
  S = ComputeOverlayControlStates(In);
  EXPECT_FALSE(S.ClearTextValues);
  EXPECT_EQ(Enabled(S, "MemoText"), 1);
  EXPECT_EQ(Enabled(S, "BrowserTextAnimationOut"), 0);
  EXPECT_EQ(Enabled(S, "DecimalSpinEditTextAnimTimeOut"), 0);
  EXPECT_EQ(Visible(S, "TextRunLineHorizDirection"), 1);
  EXPECT_EQ(Enabled(S, "TextRunLineHorizDirection"), 1);
  EXPECT_EQ(Visible(S, "TextRunLineVertDirection"), 0);
  EXPECT_EQ(Visible(S, "TextStartCornerDirection"), 0);
  EXPECT_EQ(Visible(S, "TextTypeDrawDirection"), 0);

  // Entry by entry: which boxes take part.
  struct Row {
    int32_t In, Out;
    int TypeIn, Draw, Corner, MoveToCorner, Erase, TypeOut;
  };
  const Row Rows[] = {
      {1, 0, 1, 0, 0, 0, 0, 0}, {7, 0, 0, 0, 0, 0, 0, 0}, {9, 7, 1, 1, 0, 0, 1, 1},
      {12, 0, 0, 0, 1, 0, 0, 0}, {13, 10, 1, 0, 1, 1, 0, 1}, {0, 11, 0, 0, 0, 0, 0, 0},
  };
  for (const Row& R : Rows) {
    In.In = R.In;
    In.Out = R.Out;
    S = ComputeOverlayControlStates(In);
    EXPECT_EQ(Enabled(S, "TextTypeInDirection"), R.TypeIn) << R.In;
    EXPECT_EQ(Enabled(S, "TextTypeDrawDirection"), R.Draw) << R.In;
    EXPECT_EQ(Enabled(S, "TextStartCornerDirection"), R.Corner) << R.In;
    EXPECT_EQ(Enabled(S, "TextMoveToCornerDirection"), R.MoveToCorner) << R.Out;
    EXPECT_EQ(Visible(S, "TextTypeEraseDirection"), R.Out == 10 ? 0 : 1) << R.Out;
    EXPECT_EQ(Enabled(S, "TextTypeEraseDirection"), R.Erase) << R.Out;
    EXPECT_EQ(Enabled(S, "TextTypeOutDirection"), R.In == 7 || R.In == 12 ? 0 : R.TypeOut) << R.Out;
  }

  // No track selected: the browsers, delete, copy and alpha of the text page are off.
  In.TrackSelected = false;
  In.In = 1;
  S = ComputeOverlayControlStates(In);
  for (const char* Name : {"BrowserTextAnimationIn", "BrowserTextAnimationOut", "ButtonDeleteText", "ButtonCopyText",
                           "TrackBarTextAlpha"})
    EXPECT_EQ(Enabled(S, Name), 0) << Name;

  // The picture page: a track of several layers enables the in-browser without a picture layer.
  In.TextPanelShown = false;
  In.TextLayer = false;
  In.TrackSelected = true;
  In.TrackComplex = true;
  S = ComputeOverlayControlStates(In);
  EXPECT_EQ(Enabled(S, "BrowserClipartAnimationIn"), 1);
  EXPECT_EQ(Enabled(S, "ButtonDeleteClipart"), 0);
  EXPECT_EQ(Visible(S, "PanelClipartAudio"), 0);
  In.PictureLayer = true;
  In.PictureIsVideo = true;
  S = ComputeOverlayControlStates(In);
  EXPECT_EQ(Enabled(S, "CheckBoxClipartMask"), 1);
  EXPECT_EQ(Visible(S, "PanelClipartAudio"), 1);
}

}  // namespace

// The canvas handles take the program's pictures where they are in the data folder, each group on
// its own; a missing group keeps the drawn squares, and the crop corners never lose theirs to a
// missing picture.
TEST(OverlayHandles, PicturesFromTheDataFolderWhereTheyAre) {
  // Each picture of its own size, so that a handle shows which one it took.
  const std::map<QString, int> Sizes = {{QStringLiteral("marker2.png"), 16},
                                        {QStringLiteral("marker3.png"), 10},
                                        {QStringLiteral("marker4.png"), 8},
                                        {QStringLiteral("marker5.png"), 12}};
  struct TCase {
    const char* Name;
    QStringList Files;
    bool Crop;
  };
  const TCase Cases[] = {
      {"all, with the crop frame", {"marker2.png", "marker3.png", "marker4.png", "marker5.png"}, true},
      {"all, no crop frame", {"marker2.png", "marker3.png", "marker4.png", "marker5.png"}, false},
      {"corners without the crop picture", {"marker3.png"}, true},
      {"sides and turning only", {"marker2.png", "marker4.png"}, true},
      {"none", {}, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString Dir = MakeTestDir(QStringLiteral("handles-%1").arg(&C - Cases)) + QLatin1Char('/');
    for (const QString& F : C.Files) {
      QImage I(Sizes.at(F), Sizes.at(F), QImage::Format_ARGB32);
      I.fill(Qt::white);
      ASSERT_TRUE(I.save(Dir + F));
    }
    TPlxView* View = TPlxView::Create(nullptr);
    SetViewCornerPictures(*View, Dir, C.Crop);
    // The handle's width: the picture's, -1 for the drawn square, 0 for none.
    const auto Width = [&](TPlxViewCorner* K) {
      if (K->Style == vcs_Rect) return -1;
      const TRect R = K->HandleRect(TFloatPoint(50, 50));
      return R.Width() == 0 ? 0 : R.Width() - 1;
    };
    const auto Want = [&](const char* File) {
      return C.Files.contains(QLatin1String(File)) ? Sizes.at(QLatin1String(File)) : -1;
    };
    for (int32_t I : {1, 3, 7, 9}) EXPECT_EQ(Width(View->GetCorner(I)), Want("marker3.png")) << I;
    for (int32_t I : {2, 4, 6, 8}) EXPECT_EQ(Width(View->GetCorner(I)), Want("marker4.png")) << I;
    EXPECT_EQ(Width(View->GetCorner(5)), C.Files.contains(QStringLiteral("marker4.png")) ? 0 : -1);
    EXPECT_EQ(Width(View->GetCorner(10)), Want("marker2.png"));
    const bool CropPicture = C.Crop && C.Files.contains(QStringLiteral("marker3.png")) &&
                             C.Files.contains(QStringLiteral("marker5.png"));
    EXPECT_EQ(View->CornerCrop()->Style, CropPicture ? vcs_Image : vcs_Rect);
    if (CropPicture) {
      EXPECT_EQ(Width(View->CornerCrop()), 12);
    }
    EXPECT_EQ(View->GetCorner(0)->Cursor, crHandPoint);
    View->Free();
  }
}

// The drawing-order commands on a page of four layers (index 0 the bottom): where each goes and
// when it is offered; a single layer and no active layer offer none.
TEST(OverlayLayerLevel, TargetsAndOfferedMoves) {
  struct Row {
    TLayerLevelMove Move;
    int32_t Index, Count, Target;
    bool Offered;
  };
  const Row Rows[] = {
      {llmBackground, 2, 4, 0, true},  {llmBackground, 0, 4, 0, false},
      {llmDown, 2, 4, 1, true},        {llmDown, 0, 4, 0, false},
      {llmForeground, 1, 4, 3, true},  {llmForeground, 3, 4, 3, false},
      {llmUp, 1, 4, 2, true},          {llmUp, 3, 4, 3, false},
      {llmUp, 0, 1, 0, false},         {llmDown, 0, 1, 0, false},
      {llmForeground, -1, 4, 3, false}, {llmBackground, -1, 4, 0, false},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(testing::Message() << int(R.Move) << " at " << R.Index << " of " << R.Count);
    if (R.Index >= 0) {
      EXPECT_EQ(LayerLevelTarget(R.Move, R.Index, R.Count), R.Target);
    }
    EXPECT_EQ(LayerLevelEnabled(R.Move, R.Index, R.Count), R.Offered);
  }
}
