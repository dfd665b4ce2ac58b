/*
 * Checks which acceleration flags the hardware probe raises and which makers it reads from a drm
 * folder, without needing a real graphics card. The adapters, the sample file and both trials are
 * handed in through THardwareProbeEnv, and the trials only count their calls and give a set
 * answer. The results land in the shared GPUProbeResults, so the flags are cleared before each
 * probe. The folder test builds a small tree of card entries and reads it back as a list of
 * makers.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "engine/media/HardwareProbe.h"
#include "support/TestSupport.h"

namespace {

void ClearProbe() {
  for (auto& R : GPUProbeResults) R = false;
}

}  // namespace

// A trial runs only for a maker whose adapter was found; its result sets only that maker's flag. No
// sample: no trial and no acceleration.
TEST(HardwareProbe, TrialsFollowTheAdapters) {
  const QString Dir = MakeTestDir(QStringLiteral("probe"));
  const QString Sample = Dir + QStringLiteral("sample.265");
  ASSERT_TRUE(WriteTestFile(Sample, "x"));
  struct TCase {
    const char* Name;
    QStringList Adapters;
    bool Encodes;  // what every trial answers
    bool Decodes;
    // The positions follow GPUProbeResults: working encoding on Intel raises flag 3, working
    // decoding on NVIDIA flag 0, and AMD flag 5.
    std::array<bool, 6> Want;
    // Intel and NVIDIA get two trials each, AMD one. A failed trial does not cancel the other, so
    // Intel still counts 2 when both fail.
    int32_t WantTrials;
  };
  const TCase Cases[] = {
      {"intel with a working qsv", {QStringLiteral("Intel(R) UHD Graphics 620")}, true, false,
       {false, false, false, true, false, false}, 2},
      {"intel, trials fail", {QStringLiteral("Intel")}, false, false, {false, false, false, false, false, false}, 2},
      {"no adapter: no trial", {}, true, true, {false, false, false, false, false, false}, 0},
      {"nvidia decoding", {QStringLiteral("NVIDIA GeForce")}, false, true, {true, false, false, false, false, false}, 2},
      {"amd", {QStringLiteral("AMD Radeon RX")}, true, true, {false, false, false, false, false, true}, 1},
      {"another maker", {QStringLiteral("0x1af4")}, true, true, {false, false, false, false, false, false}, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearProbe();
    int32_t Trials = 0;
    THardwareProbeEnv Env;
    Env.Sample = Sample;
    // The callbacks hold references to C and Trials, so Env must not outlive this pass of the
    // loop.
    Env.Adapters = [&] { return C.Adapters; };
    Env.TrialEncode = [&](const QString& S, const QString& Options) {
      ++Trials;
      EXPECT_EQ(S, Sample);
      EXPECT_TRUE(Options.contains(QStringLiteral("-s 256x144")));
      return C.Encodes;
    };
    Env.TrialDecode = [&](const QString&, const QString&) {
      ++Trials;
      return C.Decodes;
    };
    ProbeHardwareEncoders(Env);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(GPUProbeResults[i], C.Want[i]) << i;
    EXPECT_EQ(Trials, C.WantTrials);
  }
  ClearProbe();
  int32_t Trials = 0;
  THardwareProbeEnv Missing;
  Missing.Sample = Dir + QStringLiteral("gone.265");
  // Two known makers are present and each trial would succeed, so the absent sample alone must
  // keep the count at 0 and the flags down.
  Missing.Adapters = [] { return QStringList{QStringLiteral("NVIDIA"), QStringLiteral("Intel")}; };
  Missing.TrialEncode = [&](const QString&, const QString&) { return ++Trials > 0; };
  Missing.TrialDecode = [&](const QString&, const QString&) { return ++Trials > 0; };
  ProbeHardwareEncoders(Missing);
  EXPECT_EQ(Trials, 0);
  for (int32_t Maker = 0; Maker < 3; ++Maker) EXPECT_FALSE(GPUVendorWorks(Maker));
}

// The adapters' makers from the drm class folder; connector entries and unreadable cards skipped.
TEST(HardwareProbe, AdaptersFromTheDrmFolder) {
  const QString Root = MakeTestDir(QStringLiteral("drm"));
  // Three vendor numbers become maker names; the unknown 0x1af4 is passed on as text, without its
  // line break.
  const std::pair<const char*, const char*> Cards[] = {
      {"card0", "0x8086\n"}, {"card1", "0x10de\n"}, {"card2", "0x1002\n"}, {"card3", "0x1af4\n"}};
  for (const auto& [Card, Vendor] : Cards) {
    QDir().mkpath(Root + QString::fromLatin1(Card) + QStringLiteral("/device"));
    ASSERT_TRUE(WriteTestFile(Root + QString::fromLatin1(Card) + QStringLiteral("/device/vendor"), Vendor));
  }
  // The connector carries the same vendor as card0, so counting it would list Intel twice.
  QDir().mkpath(Root + QStringLiteral("card0-HDMI-A-1/device"));
  WriteTestFile(Root + QStringLiteral("card0-HDMI-A-1/device/vendor"), "0x8086");
  // This card has no vendor file and must add no entry, not even an empty one.
  QDir().mkpath(Root + QStringLiteral("card4"));
  EXPECT_EQ(SystemDisplayAdapters(Root), (QStringList{QStringLiteral("Intel"), QStringLiteral("NVIDIA"),
                                                     QStringLiteral("AMD Radeon"), QStringLiteral("0x1af4")}));
}
