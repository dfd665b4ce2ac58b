/*
 * Pins the program-wide helpers and values: frame size limits, file type tables, the trail of
 * routine names kept for exceptions, folders, version numbers, the registry key and the
 * floating-point state. Most tests run a table of inputs against exact results. The exception
 * trail, the environment, the registry file and the rounding mode are shared with the rest of the
 * program, so a test that touches one of them clears or resets it at its start or its end. Only
 * the trail is tested from several threads at once.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <cfenv>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/Folders.h"
#include "platform/base/Registry.h"
#include "support/TestSupport.h"

TEST(LimitFrameSize, KeepsFramesBetweenTheLimits) {
  // Without Fit, A and B are unused zeros. By orientation, a portrait frame needs a width of at
  // least 720 and a height of at most 2160: 360 x 640 doubles to 720 x 1280, and 2160 x 3840
  // shrinks to 2160 x 2160 / 3840 = 1215 columns. Without orientation the height has to reach 720,
  // so 360 x 640 becomes 405 x 720. With Fit the side that meets its limit first decides: 1920 x
  // 804 stops at 3840 columns and 1608 lines.
  const struct {
    int W, H;
    bool Fit;
    int A, B;
    bool ByOrientation;
    int ResultW, ResultH;
  } cases[] = {
      // Frames kept between 720 and 2160 lines.
      {1920, 1080, false, 0, 0, true, 1920, 1080},
      {640, 360, false, 0, 0, true, 1280, 720},
      {7680, 4320, false, 0, 0, true, 3840, 2160},
      {360, 640, false, 0, 0, true, 720, 1280},
      {2160, 3840, false, 0, 0, true, 1215, 2160},
      // Frames scaled to 2160 lines and at most 3840 columns.
      {1920, 1080, true, 3840, 2160, true, 3840, 2160},
      {1920, 804, true, 3840, 2160, true, 3840, 1608},
      {1080, 1920, true, 3840, 2160, true, 1215, 2160},
      // Without orientation a portrait frame takes the landscape rule.
      {360, 640, false, 0, 0, false, 405, 720},
      // Halves round to even: 720 x 643 / 480 = 964.5.
      {643, 480, false, 0, 0, true, 964, 720},
      {480, 643, false, 0, 0, true, 720, 964},
      // A side of 0 or less stays as it is.
      {0, 1080, false, 0, 0, true, 0, 1080},
      {1920, -5, true, 3840, 2160, true, 1920, -5},
  };
  for (const auto& c : cases) {
    TPoint size(c.W, c.H);
    // The size is changed in place, so each row starts with a fresh point.
    LimitFrameSize(size, c.Fit, c.A, c.B, c.ByOrientation);
    EXPECT_EQ(size, TPoint(c.ResultW, c.ResultH)) << c.W << "x" << c.H << " fit " << c.Fit;
  }
}

TEST(FileTypes, TestsByExtension) {
  EXPECT_TRUE(IsPictureFile(QStringLiteral("a.JPG")));
  EXPECT_TRUE(IsAudioFile(QStringLiteral("b.Mp3")));
  EXPECT_FALSE(IsPictureFile(QStringLiteral("noext")));
  EXPECT_FALSE(IsAudioFile(QStringLiteral("noext")));
  // Being no picture is the plain opposite of being one, so a name without an extension counts as
  // well.
  EXPECT_TRUE(IsNonPictureFile(QStringLiteral("noext")));
  EXPECT_FALSE(IsNonPictureFile(QStringLiteral("/x/y.TIFF")));
  EXPECT_TRUE(IsNonPictureFile(QStringLiteral("clip.mp4")));
  // Only the text searched for is lower-cased, not the table. An upper-case entry therefore never
  // matches, as the next line shows, whereas FileExtInList below ignores case on both sides.
  EXPECT_TRUE(IsTextInArray(QStringLiteral(".PNG"), std::array{QStringLiteral(".png")}));
  EXPECT_FALSE(IsTextInArray(QStringLiteral(".PNG"), std::array{QStringLiteral(".PNG")}));
  EXPECT_TRUE(FileExtInList(QStringLiteral("a.mp3"), std::array{QStringLiteral(".MP3")}));
  EXPECT_TRUE(FileExtInList(QStringLiteral("A.MKV"), VideoExts));
  // The whole name is "mkv" here; without a dot it has no extension to compare.
  EXPECT_FALSE(FileExtInList(QStringLiteral("mkv"), VideoExts));
}

TEST(FileTypes, TablesAreSeparateAndLowerCase) {
  EXPECT_NE(std::find(VideoExts.begin(), VideoExts.end(), QStringLiteral(".rmvbi")), VideoExts.end());
  EXPECT_NE(std::find(WizardPictureExts.begin(), WizardPictureExts.end(), QStringLiteral(".x3f")),
            WizardPictureExts.end());
  EXPECT_EQ(std::find(PictureExts.begin(), PictureExts.end(), QStringLiteral(".x3f")), PictureExts.end());
  // Spans let arrays of different lengths share one loop.
  for (std::span<const QString> table :
       {std::span<const QString>(PictureExts), std::span<const QString>(WizardPictureExts),
        std::span<const QString>(VideoExts), std::span<const QString>(AudioExts)})
    for (const QString& e : table) {
      EXPECT_TRUE(e.startsWith(QLatin1Char('.'))) << e.toStdString();
      // An entry with a capital letter could never be found by IsTextInArray, which compares
      // against lower-cased text.
      EXPECT_EQ(e, e.toLower());
    }
}

TEST(ErrorTrail, HandlersAppendTheirNamesAndRethrowTheSameException) {
  ClearExceptionPath();
  for (const char* name : {"A", "B"}) {
    try {
      try {
        throw EConvertError(QStringLiteral("bad"));
      } catch (...) {
        // The call adds the name and then throws the current exception again, so the outer catch
        // receives the original type and message.
        HandleRoutineException(QString::fromUtf8(name));
      }
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("bad"));
    }
  }
  // Both rounds feed one trail because nothing clears it in between, and no arrow stands before
  // the first name.
  EXPECT_EQ(ExceptionPath(), QStringLiteral("A->B"));
  ClearExceptionPath();
  EXPECT_EQ(ExceptionPath(), QString());
  // No exception is being handled here, so there is nothing to pass on. The helper throws one of
  // its own, where a bare rethrow would end the program.
  EXPECT_THROW(HandleRoutineException(QStringLiteral("nowhere")), Exception);
}

TEST(ErrorTrail, ThreadsAppendAtOnce) {
  ClearExceptionPath();
  constexpr int kThreads = 8;
  constexpr int kRounds = 50;
  std::atomic<int> caughtOwn{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &caughtOwn] {
      for (int i = 0; i < kRounds; ++i) {
        const QString name = QStringLiteral("T%1.%2").arg(t).arg(i);
        try {
          try {
            // Neighbouring threads throw different types, so an exception handed to the wrong
            // thread would usually land in another catch and not be counted.
            if (t % 3 == 0) throw EConvertError(name);
            if (t % 3 == 1) throw EInOutError(name);
            throw std::runtime_error("std");
          } catch (...) {
            HandleRoutineException(name);
          }
        } catch (const EConvertError&) {
          if (t % 3 == 0) ++caughtOwn;
        } catch (const EInOutError&) {
          if (t % 3 == 1) ++caughtOwn;
        } catch (const std::runtime_error&) {
          if (t % 3 == 2) ++caughtOwn;
        }
      }
    });
  // The counter and the trail are complete only once every thread has ended.
  for (auto& th : threads) th.join();
  EXPECT_EQ(caughtOwn, kThreads * kRounds);
  const QStringList names = ExceptionPath().split(QStringLiteral("->"));
  // 8 threads with 50 rounds give 400 names. An append lost to another thread would leave fewer.
  EXPECT_EQ(names.size(), kThreads * kRounds);
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kRounds; ++i) EXPECT_TRUE(names.contains(QStringLiteral("T%1.%2").arg(t).arg(i)));
  ClearExceptionPath();
}

TEST(ProgramPaths, AreTheProgramAndTheUserDataFolders) {
  EXPECT_EQ(AppPath, GetProgramDir());
  EXPECT_EQ(AppDataPath, GetUserAppDataDir());
  EXPECT_EQ(AppDataPath, TestRootDir() + QStringLiteral("data/VLM Software/TessaroMEDIA/"));
  EXPECT_FALSE(ProgramClosing);
  EXPECT_EQ(ScreenScale, 1.0f);
  EXPECT_EQ(TempFolderName, QStringLiteral("Temp"));
}

TEST(ProgramPaths, ExpandEnvironmentPathKnowsTheWindowsNames) {
  qputenv("TM_TEST_FOLDER", "/srv/media");
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString longTail = QString(300, QLatin1Char('x'));
  // Names of variables match in any case, and both %temp% and %TMP% give the temporary folder. A
  // variable that is not set, a lone percent sign and an empty name between two of them stay in
  // the text as typed.
  const struct {
    QString Text;
    QString Expanded;
  } cases[] = {
      {QStringLiteral("%AppData%/VLM Software"), data + QStringLiteral("/VLM Software")},
      {QStringLiteral("%APPDATA%"), data},
      {QStringLiteral("%temp%/a"), QDir::tempPath() + QStringLiteral("/a")},
      {QStringLiteral("%TMP%"), QDir::tempPath()},
      {QStringLiteral("%UserProfile%/Видео"), QDir::homePath() + QStringLiteral("/Видео")},
      {QStringLiteral("%TM_TEST_FOLDER%/x"), QStringLiteral("/srv/media/x")},
      {QStringLiteral("%TM_NO_SUCH_VARIABLE%/x"), QStringLiteral("%TM_NO_SUCH_VARIABLE%/x")},
      {QStringLiteral("50% of %%"), QStringLiteral("50% of %%")},
      {QStringLiteral("%TM_TEST_FOLDER%/") + longTail, QStringLiteral("/srv/media/") + longTail},  // never cut
      {QString(), QString()},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandEnvironmentPath(c.Text), c.Expanded) << c.Text.toStdString();
  // The variable belongs to the whole process, so it must not outlive the test.
  qunsetenv("TM_TEST_FOLDER");
}

TEST(ProgramVersion, NumbersAndNewFeaturesAddress) {
  // A version without a dot gives 0 and 0, as 2021 shows, but 2020 is a case of its own and gives
  // 8 and 60. Blanks around the numbers are ignored for Major and Minor yet kept in the campaign
  // text. 21.1 and 21.10 share the campaign vers2110 although their minor numbers differ.
  const struct {
    const char* Version;
    int Major, Minor;
    const char* Campaign;
  } cases[] = {
      {"21.1", 21, 1, "vers2110"},        {"21.10", 21, 10, "vers2110"}, {"2020", 8, 60, "vers2020"},
      {" 21 . 2 ", 21, 2, "vers 21  2 "}, {"2021", 0, 0, "vers2021"},
  };
  const QString page = QStringLiteral("https://site.example/new-features.php");
  for (const auto& c : cases) {
    // Starting from -1 shows that 0 was really written for 2021 and not just left over.
    int32_t major = -1, minor = -1;
    GetProjectVersionFrom(QString::fromUtf8(c.Version), major, minor);
    EXPECT_EQ(major, c.Major) << c.Version;
    EXPECT_EQ(minor, c.Minor) << c.Version;
    EXPECT_EQ(GetNewFeaturesURLFrom(QString::fromUtf8(c.Version), page, QStringLiteral("prog"), QStringLiteral("menu")),
              page + QStringLiteral("?utm_source=prog&utm_medium=menu&utm_campaign=") + QString::fromUtf8(c.Campaign))
        << c.Version;
  }
  int32_t major = 0, minor = 0;
  // A part that is no number raises an error and is not taken as 0.
  EXPECT_THROW(GetProjectVersionFrom(QStringLiteral("x.1"), major, minor), EConvertError);
  GetProjectVersion(major, minor);
  EXPECT_EQ(major, 21);
  EXPECT_EQ(minor, 1);
  // Only the first of each placeholder is replaced.
  EXPECT_EQ(GetNewFeaturesURLFrom(QStringLiteral("21.1"), page, QStringLiteral("[PARAM2]"), QStringLiteral("b")),
            page + QStringLiteral("?utm_source=b&utm_medium=[PARAM2]&utm_campaign=vers2110"));
  EXPECT_EQ(GetNewFeaturesURLFrom(QStringLiteral("21.1"), QString(), QStringLiteral("a"), QStringLiteral("b")),
            QString());
}

TEST(ProgramRegistryKey, OpensAndCreatesTheProgramsKey) {
  // The registry is kept in a file, and a new folder for it keeps the test away from the values of
  // other tests.
  TRegistry::SetFileName(MakeTestDir(QStringLiteral("regkey")) + QStringLiteral("reg.conf"));
  EXPECT_FALSE(OpenProgramRegKey(nullptr));
  {
    TRegistry reg;
    // The zero shows that OpenProgramRegKey chooses the root key itself.
    reg.RootKey = 0;
    ASSERT_TRUE(OpenProgramRegKey(&reg));
    EXPECT_EQ(reg.RootKey, HKEY_CURRENT_USER);
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\VLM Software\\TessaroMEDIA"));
    reg.WriteInteger(QStringLiteral("Runs2110"), 3);
  }
  // A second object, opened after the first is gone, shows that the value was stored and not only
  // held in memory.
  TRegistry again;
  ASSERT_TRUE(OpenProgramRegKey(&again));
  EXPECT_EQ(again.ReadInteger(QStringLiteral("Runs2110")), 3);
  TRegistry::SetFileName(QString());
}

TEST(ProgramRegistryKey, NewFeaturesAddressNeedsAHost) {
  TRegistry::SetFileName(MakeTestDir(QStringLiteral("hosts")) + QStringLiteral("reg.conf"));
  // The registry file is new and names no host yet, so there is no address to build.
  EXPECT_EQ(GetNewFeaturesURL(QStringLiteral("a"), QStringLiteral("b")), QString());
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\Hosts"), true));
    reg.WriteString(QStringLiteral("Site"), QStringLiteral("https://tessaro.example"));
  }
  EXPECT_EQ(GetNewFeaturesURL(QStringLiteral("a"), QStringLiteral("b")),
            QStringLiteral("https://tessaro.example/new-features.php?utm_source=a&utm_medium=b&utm_campaign=vers2110"));
  TRegistry::SetFileName(QString());
}

TEST(FloatingPointEnvironment, RestoresTheOneSavedAtStart) {
  // Rounding upward differs from the expected mode, so the check below passes only if the saved
  // state is really put back.
  ASSERT_EQ(fesetround(FE_UPWARD), 0);
  Set8087CW(Saved8087CW);
  EXPECT_EQ(fegetround(), FE_TONEAREST);
  // Every trap stays masked: a division that rounds goes on quietly.
  EXPECT_EQ(fegetexcept(), 0);
}
