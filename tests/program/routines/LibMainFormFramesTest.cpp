#include <gtest/gtest.h>

#include "controls/ImageEnMView.h"
#include "program/routines/LibMainFormFrames.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/ImageTransitions.h"
#include "support/PixelTestSupport.h"

namespace {

// Two pictures of Width x Height: the one that goes (left-right ramp) and the one that comes.
struct TTransitionPair {
  TBitmap32 Old, New;
  TTransitionPair(int32_t Width, int32_t Height) {
    Old.SetSize(Width, Height);
    New.SetSize(Width, Height);
    for (int32_t y = 0; y < Height; ++y)
      for (int32_t x = 0; x < Width; ++x) {
        Old.SetPixel(x, y, 0xFF000000 | static_cast<uint32_t>(x * 5));
        New.SetPixel(x, y, 0xFF000000 | static_cast<uint32_t>((y * 7) << 8));
      }
  }
};

// A moment of a transition draws the effect with the extent of its progress scale: 100, or 200 for
// the dual fades, measured along the longer side; unknown numbers draw effect 51.
TEST(DrawTransitionFrame, DrawsTheEffectWithTheExtentOfItsScale) {
  struct TCase {
    int32_t Effect, W, H;
    double Progress;
    int32_t X, Y, P;
  };
  for (const TCase c : {TCase{5, 40, 30, 0.25, 10, 8, 25}, TCase{5, 30, 40, 0.25, 8, 10, 25},
                        TCase{179, 40, 30, 0.25, 10, 8, 50}, TCase{180, 40, 30, 0.75, 30, 23, 150},
                        TCase{999, 40, 30, 0.5, 20, 15, 50}}) {
    SCOPED_TRACE(c.Effect);
    TTransitionPair drawn(c.W, c.H), expected(c.W, c.H);
    DrawTransitionFrame(c.Progress, drawn.Old, drawn.New, c.W, c.H, c.Effect, nullptr);
    PSEffects[c.Effect].Proc(expected.Old, expected.New, c.W, c.H, c.X, c.Y, c.P, nullptr);
    EXPECT_TRUE(SamePixels(drawn.Old, expected.Old));
    EXPECT_FALSE(SamePixels(drawn.Old, TTransitionPair(c.W, c.H).Old));
  }
}

// The end of a transition copies the coming picture; its start, and sizes outside the pictures,
// leave the picture as it was.
TEST(DrawTransitionFrame, EndsWithTheComingPictureAndGuardsItsSizes) {
  struct TCase {
    int32_t Effect;
    double Progress;
    int32_t W, H;
    bool Copied, Unchanged;
  };
  for (const TCase c : {TCase{5, 1.0, 40, 30, true, false}, TCase{179, 1.0, 40, 30, true, false},
                        TCase{177, 1.0, 40, 30, true, false}, TCase{5, 0.0, 40, 30, false, true},
                        TCase{5, 0.5, 0, 30, false, true}, TCase{5, 0.5, 40, -1, false, true},
                        TCase{5, 0.5, 41, 30, false, true}, TCase{5, 1.0, 40, 31, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.Effect << " at " << c.Progress << " " << c.W << "x" << c.H);
    TTransitionPair t(40, 30);
    DrawTransitionFrame(c.Progress, t.Old, t.New, c.W, c.H, c.Effect, nullptr);
    EXPECT_EQ(SamePixels(t.Old, t.New), c.Copied);
    EXPECT_EQ(SamePixels(t.Old, TTransitionPair(40, 30).Old), c.Unchanged);
  }
}

// The columns spread over the view; a thumbnail wider than the view gives one column without a
// border, and the narrowest thumbnail (a width of 0 is kept as 1) leaves no border to spread.
TEST(AlignMViewThumbnails, SpreadsColumnsAndNeverDividesByZero) {
  struct TCase {
    int32_t ThumbWidth, Grid;
    bool Border;
  };
  for (const TCase c : {TCase{100, -1, true}, TCase{0, -1, false}, TCase{2000, 1, false}}) {
    SCOPED_TRACE(c.ThumbWidth);
    TImageEnMView view;
    view.resize(520, 300);
    view.show();
    view.SetThumbWidth(c.ThumbWidth);
    AlignMViewThumbnails(&view);
    EXPECT_EQ(view.GridWidth(), c.Grid);
    EXPECT_EQ(view.HorizBorder() > 0, c.Border);
  }
  AlignMViewThumbnails(nullptr);
}

}  // namespace
