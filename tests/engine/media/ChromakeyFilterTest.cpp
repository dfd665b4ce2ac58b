// The export keys a frame as the preview does: the filter text the export writes, run through
// libavfilter, against the preview's mask on the same 4:4:4 frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/media/ConversionTypes.h"
#include "foundation/ImageUtils.h"
#include "platform/media/FFFilterChain.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

constexpr int32_t kW = 48, kH = 48;

// U and V ramps round the key's: every pair of offsets up to +-70 in steps of 3.
uint8_t Ramp(uint8_t Key, int32_t I) { return uint8_t(std::clamp(int32_t(Key) + (I - kW / 2) * 3, 0, 255)); }

}  // namespace

TEST(ChromakeyFilter, ExportAndPreviewKeyAlike) {
  const TColor Green = 0x00FF00;
  const uint8_t KeyU = ColorToU(Green), KeyV = ColorToV(Green);
  struct TRow {
    double Similarity;
    float Blend;
    QString Numbers;  // what the text carries after the colour
  };
  for (const TRow& r : {TRow{0.1, 0.1f, ""}, TRow{0.2, 0.05f, ""}, TRow{0.05, 0.5f, ""}, TRow{0.15, 3.0f, ""},
                        TRow{0.0105, 0.1f, ":0.010000000:0.070710680"}}) {
    SCOPED_TRACE(r.Similarity * 1000 + r.Blend);
    const QString Text = ChromakeyFilterText(Green, r.Similarity, r.Blend);
    EXPECT_TRUE(Text.startsWith(QStringLiteral(" chromakey=0x00FF00:"))) << Text.toStdString();
    if (!r.Numbers.isEmpty()) {
      EXPECT_TRUE(Text.endsWith(r.Numbers)) << Text.toStdString();
    }

    // The preview's mask.
    TChromakeyPlanes Planes;
    std::vector<uint8_t> Y(kW * kH, 128), U(kW * kH), V(kW * kH), A(kW * kH, 0);
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        U[y * kW + x] = Ramp(KeyU, x);
        V[y * kW + x] = Ramp(KeyV, y);
      }
    uint8_t* Data[4] = {Y.data(), U.data(), V.data(), A.data()};
    for (int i = 0; i < 4; ++i) {
      Planes.data[i] = Data[i];
      Planes.linesize[i] = kW;
      Planes.bufsize[i] = kW * kH;
    }
    TChromakeyContext C;
    C.chromakey_rgba = Green;
    C.chromakey_yuv[0] = ColorToY(Green);
    C.chromakey_yuv[1] = KeyU;
    C.chromakey_yuv[2] = KeyV;
    C.similarity = r.Similarity;
    C.blend = std::min(r.Blend, 1.0f);
    C.min_lum = 0;
    C.max_lum = 255;
    ChromakeyMaskRows(Planes, kW, kH, C, 0, 0);

    // The export's filter on the same frame.
    TFFFilterChain Chain;
    Chain.SetThreadCount(1);
    TFFVideoFilterInput In;
    In.Width = kW;
    In.Height = kH;
    In.PixFmt = AV_PIX_FMT_YUVA444P;
    QString Error;
    ASSERT_TRUE(Chain.ConfigureVideo(Text, In, Error)) << Error.toStdString();
    // The floor row: the filter takes the text (it keys less than the preview there).
    if (r.Similarity / std::sqrt(2.0) < 0.01) continue;
    AVFrame* F = av_frame_alloc();
    F->format = AV_PIX_FMT_YUVA444P;
    F->width = kW;
    F->height = kH;
    F->pts = 0;
    ASSERT_EQ(av_frame_get_buffer(F, 0), 0);
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        F->data[0][y * F->linesize[0] + x] = 128;
        F->data[1][y * F->linesize[1] + x] = U[y * kW + x];
        F->data[2][y * F->linesize[2] + x] = V[y * kW + x];
        F->data[3][y * F->linesize[3] + x] = 255;
      }
    ASSERT_TRUE(Chain.Push(F));
    ASSERT_TRUE(Chain.Push(nullptr));
    AVFrame* Out = av_frame_alloc();
    ASSERT_EQ(Chain.Pull(Out), 0);
    ASSERT_EQ(Out->format, AV_PIX_FMT_YUVA444P);
    int32_t Worst = 0;
    std::set<int32_t> Levels;
    // Inner pixels: the border reads neighbours each side handles in its own way.
    for (int32_t y = 1; y + 1 < kH; ++y)
      for (int32_t x = 1; x + 1 < kW; ++x) {
        const int32_t Ours = A[y * kW + x], Theirs = Out->data[3][y * Out->linesize[3] + x];
        Worst = std::max(Worst, std::abs(Ours - Theirs));
        Levels.insert(Ours);
      }
    EXPECT_LE(Worst, 1);
    // The ramp spans the key's edge: many levels of alpha.
    EXPECT_GT(Levels.size(), 20u);
    av_frame_free(&F);
    av_frame_free(&Out);
  }
}
