/*
 * Pins the wording of the text constants and the way web addresses are built from hosts kept in
 * the registry. The text tests compare constants with literals character by character, so blanks,
 * quotes, backslashes and line breaks count. The address tests point TRegistry at a file of their
 * own, write bases under HostsGroup and read the address functions back. That file name is static
 * state shared by the process, so each address test sets it first and replaces it at the end.
 */
#include <gtest/gtest.h>

#include "foundation/Localization.h"
#include "platform/base/Registry.h"
#include "support/TestSupport.h"

TEST(TextTable, EntriesWithARole) {
  EXPECT_EQ(ProductName, QStringLiteral("Tessaro"));
  EXPECT_EQ(MakerName, QStringLiteral("VLM Software"));
  // The notice is tied to the maker's name and not to a full literal, so its other wording can
  // change without breaking this test.
  EXPECT_TRUE(AboutNotice.contains(MakerName));
  EXPECT_EQ(ProductLatinName, QStringLiteral("TessaroMEDIA"));
  EXPECT_EQ(ProjectVersion, QStringLiteral("21.1"));
  EXPECT_EQ(DisplayVersion, QStringLiteral("21.1"));
  EXPECT_TRUE(ProjectABVersion.isEmpty());
  EXPECT_EQ(DefaultProjectName, QStringLiteral("Новый проект"));
  EXPECT_EQ(ExportFolderName, QStringLiteral("Проект Tessaro"));
  EXPECT_EQ(ProjectsFolderName, QStringLiteral("Проекты Tessaro"));
}

TEST(TextTable, Arrays) {
  // The size is asserted before indexing, since index 12 must exist. Month m of the year stands at
  // m - 1 (January 0, December 11), and the thirteenth entry is an extra choice after the months.
  ASSERT_EQ(TxtMonthNames.size(), 13u);
  EXPECT_EQ(TxtMonthNames[0], QStringLiteral("января"));
  EXPECT_EQ(TxtMonthNames[11], QStringLiteral("декабря"));
  EXPECT_EQ(TxtMonthNames[12], QStringLiteral("конца месяца"));

  // A flat list of pairs: the name at an even index, the text "1" after it. 86 entries make 43
  // modes, so the last name stands at 84.
  ASSERT_EQ(TxtBlendModes.size(), 86u);
  // Steps by pair. Looking for "1" at both places catches a list that has slipped by one entry,
  // which the size alone would not show if the count stayed even.
  for (size_t i = 0; i < TxtBlendModes.size(); i += 2) {
    EXPECT_FALSE(TxtBlendModes[i].isEmpty());
    EXPECT_NE(TxtBlendModes[i], QStringLiteral("1"));
    EXPECT_EQ(TxtBlendModes[i + 1], QStringLiteral("1")) << i;
  }
  EXPECT_EQ(TxtBlendModes[0], QStringLiteral("Обычное"));
  EXPECT_EQ(TxtBlendModes[84], QStringLiteral("Стерео - случайное"));

  ASSERT_EQ(TxtSpeechMoods.size(), 6u);
  // Also pairs, here a Latin key followed by the text for display. The whole array is compared, so
  // a change of order fails as well.
  EXPECT_EQ(TxtSpeechMoods, (std::array<QString, 6>{QStringLiteral("neutral"), QStringLiteral("Нейтральное"),
                                                    QStringLiteral("good"), QStringLiteral("Радостное"),
                                                    QStringLiteral("evil"), QStringLiteral("Грустное")}));
}

TEST(TextTable, TextsStandAsWritten) {
  // Only CR LF is an escape; other backslashes are the text's own.
  EXPECT_EQ(TxtMediaFramesPerSecond, QString::fromUtf16(u"кадров\\сек."));
  // Six letters, one backslash, three letters and a full stop make 11. A doubled backslash would
  // give 12.
  EXPECT_EQ(TxtMediaFramesPerSecond.size(), 11);
  EXPECT_EQ(TxtEffectsTemplateNameForbiddenChars,
            QString::fromUtf16(u"Имя шаблона не должно содержать следующих знаков: \\ / : * ? \" > < |"));
  // One quote among the listed characters shows that no quotes around the text were taken in with
  // it.
  EXPECT_EQ(TxtEffectsTemplateNameForbiddenChars.count(QLatin1Char('"')), 1);
  EXPECT_EQ(TxtToolsCannotLoadPhoto, QString::fromUtf16(u"Не удалось\r\nзагрузить фото"));
  // The text starts with its own line break, so it can be joined to a message before it.
  EXPECT_EQ(TxtToolsContinueQuestion.left(2), QString::fromUtf16(u"\r\n"));
  // Inner quotes of every kind.
  EXPECT_EQ(TxtMessageDvdDiscNotFound, QString::fromUtf16(u"DVD-диск \"%S\" не найден."));
  EXPECT_EQ(TxtConvertChromaResultNext, QString::fromUtf16(u"Если результат вас устраивает, то просто нажмите \"Далее\"."));
  // This hint closes with angle quotes and the next text with curly ones; they are different
  // characters and must not be unified.
  EXPECT_TRUE(TxtToolsPostcardChooseTemplateHint.endsWith(QString::fromUtf16(u"«Далее»")));
  EXPECT_TRUE(TxtToolsFilesAlreadyAdded.endsWith(QString::fromUtf16(u"“Далее”")));
  // Leading, trailing and doubled blanks.
  EXPECT_EQ(TxtWizardClipPrefix, QString::fromUtf16(u"Клип "));
  EXPECT_EQ(TxtWizardMinutes, QString::fromUtf16(u" мин. "));
  EXPECT_EQ(TxtWizardOpenVideoFolder, QString::fromUtf16(u"Открыть  папку  с  видео"));
  EXPECT_EQ(TxtConvertCreateError, QString::fromUtf16(u"Ошибка создания  %S."));
  EXPECT_EQ(TxtToolsMilliseconds, QString::fromUtf16(u" мс"));
  EXPECT_EQ(TxtToolsFilesLoadedPressNext,
            QString::fromUtf16(u"Загружено %s/%s файлов.  Нажмите «Далее» для перехода к следующему шагу."));
  // A text several features show stands once for each of them.
  EXPECT_EQ(TxtTimelineMusicCatalogTitle, TxtTimelineMusicCatalogCaption);
  // Equal texts, yet two objects: the wording of one place can be changed without touching the
  // other.
  EXPECT_NE(&TxtTimelineMusicCatalogTitle, &TxtTimelineMusicCatalogCaption);
  EXPECT_EQ(TxtMessageConversionWillStop, TxtMessageConversionWillStopAfterCreateError);
  EXPECT_EQ(TxtTimelineSearchFoundTracksMany, QString::fromUtf16(u"Поиск: найдено %d треков"));
  EXPECT_EQ(TxtUnitMB, QString::fromUtf16(u"МБ"));
}

TEST(TextTable, AddressesNeedAHost) {
  TRegistry::SetFileName(MakeTestDir(QStringLiteral("hosts")) + QStringLiteral("reg.conf"));
  // With no hosts written, an address must come back empty and not as a bare path such as
  // "support.php".
  for (const QString& address : {SiteURL(), SupportURL(), NewFeaturesPageURL(), FootageFolderURL(),
                                 PostcardTemplatesFolderURL(), NewsDataURL(), ProblemsFormURL(), OKCommunityURL(),
                                 MusicLibraryURL(), MusicLibraryKey()})
    EXPECT_TRUE(address.isEmpty()) << address.toStdString();
  for (const QString& address : VKCommunityURLs()) EXPECT_TRUE(address.isEmpty());
  for (const QString& address : ReviewPageURLs()) EXPECT_TRUE(address.isEmpty());

  {
    // The block ends the writer's life before the address functions read the values back.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\") + HostsGroup, true));
    // The bases differ in form: this one has no slash at its end, the next has one, the third has
    // blanks around it. The results below have exactly one slash between base and path in each
    // case.
    reg.WriteString(QStringLiteral("Site"), QStringLiteral("https://tessaro.example"));
    reg.WriteString(QStringLiteral("FileServer"), QStringLiteral("https://files.example/"));
    reg.WriteString(QStringLiteral("DistributionServer"), QStringLiteral(" https://dist.example/ "));
    reg.WriteString(QStringLiteral("ProblemsForm"), QStringLiteral("https://forms.example/p?id=1"));
    reg.WriteString(QStringLiteral("MusicLibrary"), QStringLiteral("http://music.example/lib"));
    reg.WriteString(QStringLiteral("MusicLibraryKey"), QStringLiteral(" a&b "));
  }
  EXPECT_EQ(SiteURL(), QStringLiteral("https://tessaro.example/"));
  EXPECT_EQ(SupportURL(), QStringLiteral("https://tessaro.example/support.php"));
  EXPECT_EQ(VKCommunityURLs()[0], QStringLiteral("https://tessaro.example/add-vk.php?test=vert"));
  EXPECT_EQ(YouTubeCommunityURLs()[2], QStringLiteral("https://tessaro.example/add-youtube.php?utm_source=socialmenu&"
                                                      "utm_medium=social&utm_campaign=community"));
  EXPECT_EQ(NewTemplatesURL(), QStringLiteral("https://tessaro.example/new-templates.php?utm_source=deridazu&"
                                              "utm_medium=store&utm_campaign=3run"));
  EXPECT_EQ(FootageFolderURL(), QStringLiteral("https://files.example/tsfoot/"));
  EXPECT_EQ(PostcardTemplatesFolderURL(), QStringLiteral("https://dist.example/TSRO/tspostcard/"));
  // The form's address is used whole. A slash added here would become part of the query and turn
  // id=1 into "1/".
  EXPECT_EQ(ProblemsFormURL(), QStringLiteral("https://forms.example/p?id=1"));
  // A base may have a path of its own: "/lib" stays and the page name follows it.
  EXPECT_EQ(MusicLibraryURL(), QStringLiteral("http://music.example/lib/get.php"));
  // The key is trimmed like a host, but its "&" comes back as it is, not percent-encoded.
  EXPECT_EQ(MusicLibraryKey(), QStringLiteral("a&b"));
  EXPECT_TRUE(NewsDataURL().isEmpty());  // its host is still unset
  EXPECT_TRUE(ReviewPageURLs()[0].isEmpty());
  // The file name would otherwise stay in force for tests that run later in the same process.
  TRegistry::SetFileName(QString());
}

TEST(TextTable, HostsThatAreNoWebAddressCountAsNotSet) {
  TRegistry::SetFileName(MakeTestDir(QStringLiteral("hosts-bad")) + QStringLiteral("reg.conf"));
  struct Case {
    QString Base;
    QString Gate;  // "" when the base counts as not set
  };
  // Accepted bases have the scheme http or https and a host; a port and a path are kept. Another
  // scheme, no scheme, a blank or line break inside, or a scheme with nothing after it gives an
  // empty address.
  const Case cases[] = {
      {QStringLiteral("https://t.example"), QStringLiteral("https://t.example/gate.php")},
      {QStringLiteral("http://127.0.0.1:8080/track/"), QStringLiteral("http://127.0.0.1:8080/track/gate.php")},
      {QStringLiteral("ftp://t.example/"), QString()},
      {QStringLiteral("file:///etc/"), QString()},
      {QStringLiteral("t.example"), QString()},
      {QStringLiteral("https://t.example/a b/"), QString()},
      {QStringLiteral("https://t.example/\n"), QStringLiteral("https://t.example/gate.php")},  // trimmed
      {QStringLiteral("https://t.example/\nhttps://x/"), QString()},
      {QStringLiteral("https://"), QString()},
  };
  for (const Case& c : cases) {
    {
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\") + HostsGroup, true));
      // Both values are overwritten in each round, so an accepted base cannot carry over into a
      // refused case.
      reg.WriteString(QStringLiteral("Tracking"), c.Base);
      reg.WriteString(QStringLiteral("Site"), c.Base);
    }
    EXPECT_EQ(TrackingGateURL(), c.Gate) << c.Base.toStdString();
    // The site's base goes through the same check: its address is empty exactly when the gate's
    // is.
    EXPECT_EQ(SupportURL().isEmpty(), c.Gate.isEmpty()) << c.Base.toStdString();
  }
  TRegistry::SetFileName(QString());
}
