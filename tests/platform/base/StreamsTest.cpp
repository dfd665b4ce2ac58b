/*
 * Checks the stream helpers on in-memory buffers and one real file: fixed-width integers, bounded
 * seeks, copies, raised write errors and resizing. Reads, seeks and resizes report refusal by
 * returning false, while failed writes throw EInOutError. Each test builds its own streams, so
 * none depends on another's order.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"
#include "support/TestSupport.h"

namespace {
TEST(Streams, IntegersAreLittleEndianAndReadsNeedEveryByte) {
  QBuffer b;
  b.open(QIODevice::ReadWrite);
  WriteStreamInt32(&b, 0x01020304);
  WriteStreamInt64(&b, -2);
  // Two's complement puts -2 as FE followed by seven FF bytes, lowest byte first.
  EXPECT_EQ(b.data(), QByteArray("\x04\x03\x02\x01\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 12));
  b.seek(0);
  int32_t i = 0;
  int64_t l = 0;
  EXPECT_TRUE(ReadStreamInt32(&b, i));
  EXPECT_TRUE(ReadStreamInt64(&b, l));
  EXPECT_EQ(i, 0x01020304);
  EXPECT_EQ(l, -2);
  b.seek(6);
  l = 5;
  EXPECT_FALSE(ReadStreamInt64(&b, l));  // 6 bytes left
  EXPECT_FALSE(ReadStreamInt32(nullptr, i));
}

TEST(Streams, SeekNeverLeavesOrExtendsTheStream) {
  QBuffer b;
  b.open(QIODevice::ReadWrite);
  b.write("12345");
  EXPECT_TRUE(SeekStream(&b, 5));
  EXPECT_TRUE(SeekStream(&b, 2));
  EXPECT_FALSE(SeekStream(&b, 6));
  // The low 32 bits of this offset are zero, so narrowing it to 32 bits would turn it into a valid
  // seek to 0.
  EXPECT_FALSE(SeekStream(&b, int64_t(1) << 60));
  EXPECT_FALSE(SeekStream(&b, -1));
  // The refused seeks leave the position at the last good one, 2, hence 5 - 2 = 3 bytes remaining.
  EXPECT_EQ(b.pos(), 2);
  EXPECT_EQ(b.size(), 5);
  EXPECT_EQ(StreamRemaining(&b), 3);
  EXPECT_EQ(StreamRemaining(nullptr), 0);
}

TEST(Streams, CopyStopsAtTheEndOfTheSource) {
  QByteArray big(3 * 1024 * 1024 + 17, 'x');
  // A period of 251 does not divide power-of-two block sizes, so a repeated or misplaced block
  // would show in the comparison.
  for (int i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
  QBuffer src;
  src.setData(big);
  src.open(QIODevice::ReadOnly);
  QBuffer dst;
  dst.open(QIODevice::ReadWrite);
  EXPECT_EQ(CopyStreamBytes(&src, &dst, 10), 10);
  EXPECT_EQ(CopyStreamBytes(&src, &dst, int64_t(1) << 50), big.size() - 10);
  EXPECT_EQ(dst.data(), big);
  EXPECT_EQ(CopyStreamBytes(&src, &dst, 5), 0);
  EXPECT_EQ(CopyStreamBytes(&src, &dst, -5), 0);
}

TEST(Streams, FailedWritesRaise) {
  QBuffer readOnly;
  readOnly.open(QIODevice::ReadOnly);
  EXPECT_THROW(WriteStreamInt32(&readOnly, 1), EInOutError);
  EXPECT_THROW(WriteStreamBuffer(nullptr, "a", 1), EInOutError);
  // Writing zero bytes succeeds even without a stream.
  EXPECT_NO_THROW(WriteStreamBuffer(nullptr, "", 0));
  QBuffer src;
  src.setData("abc");
  src.open(QIODevice::ReadOnly);
  EXPECT_THROW(CopyStreamBytes(&src, &readOnly, 3), EInOutError);
}

TEST(Streams, SetStreamSizeOfBuffersAndFiles) {
  QBuffer b;
  b.open(QIODevice::ReadWrite);
  b.write("123456");
  EXPECT_TRUE(SetStreamSize(&b, 2));
  EXPECT_EQ(b.data(), QByteArray("12"));
  // The position stood at 6 after the write; shrinking pulls it back to the new end.
  EXPECT_EQ(b.pos(), 2);
  EXPECT_TRUE(SetStreamSize(&b, 4));
  // The explicit length keeps the zero bytes that growth adds; a plain literal would end at the
  // first one.
  EXPECT_EQ(b.data(), QByteArray("12\0\0", 4));
  QFile f(MakeTestDir(QStringLiteral("streams")) + QStringLiteral("f.bin"));
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  f.write("abcdef");
  EXPECT_TRUE(SetStreamSize(&f, 3));
  EXPECT_EQ(f.size(), 3);
  EXPECT_EQ(f.pos(), 3);
  EXPECT_FALSE(SetStreamSize(nullptr, 3));
  EXPECT_FALSE(SetStreamSize(&b, -1));
}
}  // namespace
