/*
 * Checks that settings built from a QLocale lose the time zone, and that the shared settings can
 * be replaced whole or one separator at a time. The second test changes state shared by the
 * process, so it saves the settings first and restores them last.
 */
#include <gtest/gtest.h>

#include "platform/base/FormatSettings.h"

TEST(FormatSettings, ComeFromTheLocaleWithoutTheTimeZone) {
  const struct {
    QLocale Locale;
    char16_t Decimal;
  } cases[] = {
      {QLocale(QLocale::Russian, QLocale::Russia), u','},
      {QLocale(QLocale::English, QLocale::UnitedStates), u'.'},
      {QLocale(QLocale::German, QLocale::Germany), u','},
  };
  for (const auto& c : cases) {
    const TFormatSettings s = FormatSettingsFromLocale(c.Locale);
    EXPECT_EQ(s.DecimalSeparator, QChar(c.Decimal)) << c.Locale.name().toStdString();
    EXPECT_FALSE(s.ShortDateFormat.isEmpty());
    // The long time keeps hours, minutes and seconds but never the zone field.
    EXPECT_TRUE(c.Locale.timeFormat(QLocale::LongFormat).contains(QLatin1Char('t')));
    EXPECT_FALSE(s.LongTimeFormat.contains(QLatin1Char('t'))) << s.LongTimeFormat.toStdString();
    EXPECT_TRUE(s.LongTimeFormat.contains(QStringLiteral("ss"))) << s.LongTimeFormat.toStdString();
    // Removing the zone must also remove the space that set it off.
    EXPECT_EQ(s.LongTimeFormat, s.LongTimeFormat.trimmed());
  }
}

TEST(FormatSettings, QuotedTextKeepsItsLettersAndSettersTakeEffect) {
  const TFormatSettings saved = FormatSettings();
  TFormatSettings s;
  // The t inside the quoted 'at' is literal text and survives; the bare t after mm is the zone
  // field and goes, along with the space before it.
  s.LongTimeFormat = QStringLiteral("HH 'at' mm t");
  SetFormatSettings(s);
  EXPECT_EQ(FormatSettings().LongTimeFormat, QStringLiteral("HH 'at' mm"));
  SetDecimalSeparator(QLatin1Char(','));
  SetThousandSeparator(QChar(0x00A0));
  EXPECT_EQ(DecimalSeparator(), QLatin1Char(','));
  EXPECT_EQ(FormatSettings().ThousandSeparator, QChar(0x00A0));
  SetFormatSettings(saved);
  EXPECT_EQ(DecimalSeparator(), saved.DecimalSeparator);
}
