#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/base/RelaxedValue.h"

namespace {
struct TRecord {
  TRelaxedValue<int32_t> Volume{128};
  TRelaxedValue<double> Gain{1.0};
  TRelaxedValue<bool> Mute{false};
};
}  // namespace

TEST(RelaxedValue, ReadsAndWritesLikeThePlainValueAndCopiesKeepTheirOwn) {
  TRecord A;
  EXPECT_EQ(A.Volume, 128);
  EXPECT_EQ(A.Gain, 1.0);
  EXPECT_FALSE(A.Mute);
  A.Volume = 40;
  A.Gain = 2.5;
  A.Mute = !A.Mute;
  TRecord B = A;  // a copy takes the values as they stand
  A.Volume = 7;
  EXPECT_EQ(B.Volume, 40);
  EXPECT_EQ(B.Gain, 2.5);
  EXPECT_TRUE(B.Mute);
  B = A;
  EXPECT_EQ(B.Volume, 7);
  // A conditional with a plain value on the other side reads the stored one.
  for (const TRecord* P : {static_cast<const TRecord*>(nullptr), static_cast<const TRecord*>(&A)})
    EXPECT_EQ(P ? P->Volume : 0, P ? 7 : 0);
}

// A writer and a reader on two threads with no lock: each read sees one of the values written, whole.
TEST(RelaxedValue, AReaderOnAnotherThreadSeesWholeValuesWrittenWithoutALock) {
  TRecord R;
  std::atomic<bool> Done{false};
  std::atomic<bool> Torn{false};
  std::thread Reader([&] {
    while (!Done.load()) {
      const double G = R.Gain;
      const int32_t V = R.Volume;
      if (!(G == 1.0 || G == 3.0) || !(V == 128 || V == 64)) Torn = true;
      (void)static_cast<bool>(R.Mute);
    }
  });
  for (int i = 0; i < 20000; ++i) {
    R.Gain = (i % 2) ? 3.0 : 1.0;
    R.Volume = (i % 2) ? 64 : 128;
    R.Mute = (i % 2) != 0;
  }
  Done = true;
  Reader.join();
  EXPECT_FALSE(Torn);
}
