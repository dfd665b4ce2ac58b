#include <gtest/gtest.h>
#include <zlib.h>

#include "foundation/StringCrc32.h"

TEST(StringCrc32, RunsOverUtf16LittleEndianBytes) {
  EXPECT_EQ(StringCrc32(QStringLiteral("abc")), 0xAD957AB0u);
  EXPECT_EQ(StringCrc32(QString()), 0u);
  static_assert(Crc32Table[1] == 0x77073096u);
  // The same as the standard CRC-32 over the text's UTF-16LE bytes, whatever the characters.
  for (const QString& text :
       {QStringLiteral("Apple iPhone 12"), QStringLiteral("Телефон"), QString::fromUtf16(u"emoji \U0001F600 и ё")}) {
    QByteArray bytes;
    for (QChar c : text) {
      bytes.append(static_cast<char>(c.unicode() & 0xFF));
      bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    const uLong expected = crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size()));
    EXPECT_EQ(StringCrc32(text), static_cast<uint32_t>(expected)) << text.toStdString();
  }
}
