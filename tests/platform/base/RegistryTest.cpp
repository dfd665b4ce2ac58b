/*
 * Checks a registry-style interface whose keys and values are kept in a settings file. The fixture
 * points the static file name at a test file before each test and clears it afterwards, so stored
 * values do not pass from one test to the next. Within a test, OpenKey selects the current key and
 * the readers and writers then act on it. The tests cover creation, defaults, errors, persistence,
 * deletion and the separation of keys; the last one looks at the default file location.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

#include "platform/base/Registry.h"
#include "support/TestSupport.h"

namespace {
// Every test writes a settings file of its own below the test folder.
class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override { TRegistry::SetFileName(MakeTestDir(QStringLiteral("registry")) + QStringLiteral("reg.conf")); }
  // Clearing the name matters beyond this fixture: the RegistryFile test has no SetUp and expects
  // the default path.
  void TearDown() override { TRegistry::SetFileName(QString()); }
};

// The leading backslash makes the path absolute; a name without it is taken relative to the open
// key.
const QString kProgramKey = QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA");
}  // namespace

TEST_F(RegistryTest, OpenKeyCreatesAMissingKeyOnlyWhenAsked) {
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey(kProgramKey + QStringLiteral("\\Settings"), false));
  // The failed open must not have created the key as a side effect.
  EXPECT_FALSE(reg.KeyExists(kProgramKey + QStringLiteral("\\Settings")));
  EXPECT_TRUE(reg.OpenKey(kProgramKey + QStringLiteral("\\Settings"), true));
  // The current path is reported without the leading backslash.
  EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\VLM Software\\TessaroMEDIA\\Settings"));
  reg.CloseKey();
  // Once created it opens without create, also spelled in another case.
  EXPECT_TRUE(reg.OpenKey(QStringLiteral("\\software\\vlm software\\tessaromedia\\SETTINGS"), false));
}

TEST_F(RegistryTest, MissingValuesGiveTheDefaultOrTheRegistryError) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kProgramKey, true));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("Runs2110")));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Runs2110"), 7), 7);
  EXPECT_EQ(reg.ReadBool(QStringLiteral("ShowAddEffectQuery"), true), true);
  EXPECT_EQ(reg.ReadString(QStringLiteral("LastBackupFile")), QString());
  EXPECT_EQ(reg.ReadString(QStringLiteral("LastBackupFile"), QStringLiteral("x")), QStringLiteral("x"));
  EXPECT_DOUBLE_EQ(reg.ReadFloat(QStringLiteral("NewTitlesMaxVer"), 1.0), 1.0);
  // The overload without a default has nothing to fall back on, so a missing value raises.
  EXPECT_THROW(reg.ReadInteger(QStringLiteral("Runs2110")), ERegistryException);
  // A value of the wrong kind behaves as missing for the readers with a default.
  reg.WriteString(QStringLiteral("Runs2110"), QStringLiteral("many"));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Runs2110"), 3), 3);
  // The stored text "many" is no integer, so the strict reader raises just as it does for a
  // missing value.
  EXPECT_THROW(reg.ReadInteger(QStringLiteral("Runs2110")), ERegistryException);
}

TEST_F(RegistryTest, WrittenValuesReadBackThroughANewObjectAndTheFile) {
  {
    // This object is gone before the reading one is created, so the values below cannot come from
    // its own state.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProgramKey, true));
    reg.WriteInteger(QStringLiteral("Runs2110"), -12);
    reg.WriteBool(QStringLiteral("TrackingDisabled"), true);
    reg.WriteString(QStringLiteral("CurrentVersion"), QStringLiteral("21.1 Проект"));
    reg.WriteFloat(QStringLiteral("NewTitlesMaxVer"), 0.1);
    reg.WriteDateTime(QStringLiteral("NewTitlesMaxDate"), 45356.375);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Settings"), true));  // relative to the program key
    reg.WriteString(QStringLiteral("ShowPath"), QStringLiteral("/home/u/Видео/"));
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kProgramKey, false));
  // Value names ignore case: this was written as Runs2110.
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("runs2110")), -12);
  EXPECT_TRUE(reg.ReadBool(QStringLiteral("TrackingDisabled")));
  EXPECT_EQ(reg.ReadString(QStringLiteral("CurrentVersion")), QStringLiteral("21.1 Проект"));
  EXPECT_DOUBLE_EQ(reg.ReadFloat(QStringLiteral("NewTitlesMaxVer")), 0.1);
  EXPECT_DOUBLE_EQ(reg.ReadDateTime(QStringLiteral("NewTitlesMaxDate")), 45356.375);
  EXPECT_TRUE(reg.KeyExists(QStringLiteral("Settings")));
  // Only sub-keys are listed; the values written directly in the program key do not appear.
  EXPECT_EQ(reg.GetKeyNames(), QStringList{QStringLiteral("Settings")});
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Settings"), false));
  EXPECT_EQ(reg.ReadString(QStringLiteral("ShowPath")), QStringLiteral("/home/u/Видео/"));

  // The program's key is the top level of the file, its sub-keys are groups.
  QFile f(TRegistry::FileName());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  // QSettings puts INI values that have no group under [General], so this shows that the program
  // key adds no group of its own.
  EXPECT_TRUE(text.contains(QStringLiteral("[General]"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("[Settings]"))) << text.toStdString();
}

TEST_F(RegistryTest, DeleteValueAndKey) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kProgramKey + QStringLiteral("\\WebCamSettings"), true));
  reg.WriteInteger(QStringLiteral("Device"), 2);
  EXPECT_TRUE(reg.ValueExists(QStringLiteral("DEVICE")));
  EXPECT_TRUE(reg.DeleteValue(QStringLiteral("device")));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("Device")));
  // A second delete finds nothing and reports false instead of raising.
  EXPECT_FALSE(reg.DeleteValue(QStringLiteral("Device")));
  // The value is written again so that the key being deleted is not empty.
  reg.WriteInteger(QStringLiteral("Device"), 2);
  reg.CloseKey();
  EXPECT_TRUE(reg.DeleteKey(kProgramKey + QStringLiteral("\\WebCamSettings")));
  EXPECT_FALSE(reg.KeyExists(kProgramKey + QStringLiteral("\\WebCamSettings")));
  EXPECT_FALSE(reg.OpenKey(kProgramKey + QStringLiteral("\\WebCamSettings"), false));
}

TEST_F(RegistryTest, WritingWithoutAnOpenKeyRaisesAndReadingGivesDefaults) {
  TRegistry reg;
  // Without an open key the two directions differ: a write raises, as its value would be lost,
  // while a read with a default returns that default.
  EXPECT_THROW(reg.WriteInteger(QStringLiteral("X"), 1), ERegistryException);
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("X"), 5), 5);
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("X")));
}

TEST_F(RegistryTest, OtherKeysOfTheUserBranchStayApartFromTheProgramKey) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Other"), true));
  reg.WriteInteger(QStringLiteral("Runs2110"), 1);
  // Both keys are used through one object and one file. The same value name must not show through
  // from the other key, nor may that key be listed as a sub-key here.
  ASSERT_TRUE(reg.OpenKey(kProgramKey, true));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("Runs2110")));
  EXPECT_TRUE(reg.GetKeyNames().isEmpty());
}

TEST(RegistryFile, DefaultsToTheUsersConfigurationFolder) {
  EXPECT_EQ(TRegistry::FileName(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                       QStringLiteral("/VLM Software/TessaroMEDIA.conf"));
  // The configuration folder must lie under the test root, or tests would touch the settings of
  // the user running them.
  EXPECT_TRUE(TRegistry::FileName().startsWith(TestRootDir()));
}
