#include "services/tracking/TrackingUtils.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include "foundation/Utils.h"
#include "support/TestSupport.h"

TEST(TrackingUtils, CleansProcessorAndGraphicsNames) {
  struct Case {
    QString Name, Vendor, Model;
  };
  const Case cases[] = {
      {QStringLiteral("Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"), QStringLiteral("Intel"),
       QStringLiteral("Core i7-8700 @ 3.20GHz")},
      {QStringLiteral("AMD Ryzen 7 5800X 8-Core Processor"), QStringLiteral("AMD"), QStringLiteral("Ryzen 7 5800X 8-Core ")},
      {QStringLiteral("Cortex-A72"), QStringLiteral("Cortex-A72"), QStringLiteral("Cortex-A72")},
      // Case-sensitive removal; one pass of double blanks.
      {QStringLiteral("Maker(r) X(Tm)   Y"), QStringLiteral("Maker"), QStringLiteral("X(Tm)  Y")},
  };
  for (const Case& c : cases) {
    QString vendor, model;
    SplitCpuName(c.Name, vendor, model);
    EXPECT_EQ(vendor, c.Vendor) << c.Name.toStdString();
    EXPECT_EQ(model, c.Model) << c.Name.toStdString();
  }
  EXPECT_EQ(CutOpenGLVersion(QStringLiteral("4.5 (Compatibility Profile) Mesa 22.3.6")), QStringLiteral("4.5"));
  EXPECT_EQ(CutOpenGLVersion(QStringLiteral("3.3")), QStringLiteral("3.3"));
  EXPECT_EQ(CleanGPUModel(QStringLiteral("Intel(R) HD Graphics(TM) 620")), QStringLiteral("Intel HD Graphics 620"));
}

TEST(TrackingUtils, ZoneLanguageAndKernelNumbers) {
  EXPECT_EQ(GetTimeZoneHours(QTimeZone(5 * 3600 + 1800)), 5);
  EXPECT_EQ(GetTimeZoneHours(QTimeZone(-(3 * 3600 + 1800))), -3);
  EXPECT_EQ(GetTimeZoneHours(QTimeZone(3 * 3600)), 3);
  EXPECT_EQ(GetTimeZoneHours(QTimeZone(0)), 0);
  const std::pair<const char*, int32_t> languages[] = {{"ru", 1049}, {"ru-RU", 1049}, {"en-US", 1033}, {"uk", 1058},
                                                        {"be", 1059}, {"kk", 1087},   {"de", 0},        {"", 0}};
  for (const auto& [name, id] : languages) EXPECT_EQ(WindowsLanguageId(QString::fromLatin1(name)), id) << name;
  EXPECT_EQ(KernelVersionNumbers(QStringLiteral("6.1.0-18-amd64\n")), QStringLiteral("6.1.0"));
  EXPECT_EQ(KernelVersionNumbers(QStringLiteral("5.15")), QStringLiteral("5.15"));
  EXPECT_EQ(KernelVersionNumbers(QStringLiteral("rolling")), QString());
}

TEST(TrackingUtils, CollectsFromTheSystemFilesOrKeepsTheDefaults) {
  const QString root = MakeTestDir(QStringLiteral("sysroot"));
  ASSERT_TRUE(WriteTestFile(root + QStringLiteral("proc/sys/kernel/osrelease"), "6.1.0-18-amd64\n"));
  ASSERT_TRUE(WriteTestFile(root + QStringLiteral("proc/cpuinfo"),
                            "processor\t: 0\nmodel name\t: Intel(R) Core(TM) i5-7200U CPU @ 2.50GHz\n\n"
                            "processor\t: 1\nmodel name\t: Intel(R) Core(TM) i5-7200U CPU @ 2.50GHz\n"));
  ASSERT_TRUE(WriteTestFile(root + QStringLiteral("proc/meminfo"), "MemTotal:       16323484 kB\nMemFree: 1 kB\n"));
  TSystemInformationTracking info;
  EXPECT_TRUE(CollectSystemInformation(info, root));
  EXPECT_TRUE(info.FoundInformation);
  EXPECT_EQ(info.OSVersion, QStringLiteral("6.1.0"));
  EXPECT_EQ(info.OSBits, sizeof(void*) == 8 ? QStringLiteral("x64") : QStringLiteral("x32"));
  EXPECT_EQ(info.CPUVendor, QStringLiteral("Intel"));
  EXPECT_EQ(info.CPUModel, QStringLiteral("Core i5-7200U @ 2.50GHz"));
  EXPECT_EQ(info.CPUCoreCount, 2);
  EXPECT_EQ(info.RAMSize, 15940);
  EXPECT_FALSE(info.ScreenSize.isEmpty());  // the offscreen screen
  EXPECT_TRUE(info.ScreenPPI.endsWith(QLatin1String("ppi")));
  EXPECT_GE(info.ScreenCountMonitors, 1);
  EXPECT_FALSE(info.GPUOpenGLVersion.contains(QLatin1Char(' ')));
  EXPECT_EQ(info.GPUFoundDrivers, QStringLiteral("Unkown"));
  EXPECT_EQ(info.AntivirusVendor, QStringLiteral("Unkown"));
  EXPECT_EQ(info.AntivirusVendor2, QStringLiteral("Unkown"));
  EXPECT_EQ(info.EnvironmentApps, QString());

  TSystemInformationTracking none;
  none.OSLangID = 7;
  EXPECT_TRUE(CollectSystemInformation(none, MakeTestDir(QStringLiteral("emptyroot"))));
  EXPECT_EQ(none.OSVersion, QStringLiteral("Unkown"));
  EXPECT_EQ(none.OSBits, QStringLiteral("Unkown"));
  EXPECT_EQ(none.OSLangID, 0);
  EXPECT_EQ(none.OSTimezone, 0);
  EXPECT_EQ(none.CPUVendor, QStringLiteral("Unkown"));
  EXPECT_EQ(none.CPUModel, QStringLiteral("Unkown"));
  EXPECT_EQ(none.CPUCoreCount, 0);
  EXPECT_EQ(none.RAMSize, 0);
}

TEST(TrackingUtils, MacAddressOfTheFirstInterfaceThatIsNoLoopback) {
  const QString root = MakeTestDir(QStringLiteral("netroot"));
  const QString net = root + QStringLiteral("sys/class/net/");
  ASSERT_TRUE(WriteTestFile(net + QStringLiteral("lo/address"), "00:00:00:00:00:00\n"));
  ASSERT_TRUE(WriteTestFile(net + QStringLiteral("lo/flags"), "0x9\n"));
  ASSERT_TRUE(WriteTestFile(net + QStringLiteral("a-loop/address"), "02:00:00:00:00:01\n"));
  ASSERT_TRUE(WriteTestFile(net + QStringLiteral("a-loop/flags"), "0x9\n"));
  ASSERT_TRUE(WriteTestFile(net + QStringLiteral("wlan0/address"), "aa:bb:cc:dd:ee:ff\n"));
  ASSERT_TRUE(WriteTestFile(net + QStringLiteral("eth1/address"), "52:54:00:ab:cd:ef\n"));
  ASSERT_TRUE(WriteTestFile(net + QStringLiteral("eth1/flags"), "0x1003\n"));
  ASSERT_TRUE(WriteTestFile(net + QStringLiteral("dummy/address"), "not an address\n"));
  EXPECT_EQ(GetMacAddress(root), QStringLiteral("525400ABCDEF"));

  // No interface: the machine's number.
  const QString bare = MakeTestDir(QStringLiteral("bareroot"));
  ASSERT_TRUE(WriteTestFile(bare + QStringLiteral("etc/machine-id"), "0123456789abcdef0123456789abcdef\n"));
  const QString serial = GetSystemVolumeSerialFrom(bare + QStringLiteral("etc/machine-id"));
  EXPECT_FALSE(serial.isEmpty());
  EXPECT_EQ(GetMacAddress(bare), serial);
}

TEST(TrackingUtils, WindowTimesTakeTheLastOpeningOfExactlyThatName) {
  TWindowTimesHelper times;
  const TDateTime t0 = 45000.5;
  const TDateTime second = 1.0 / 86400.0;
  times.OpenWindow(QStringLiteral("FormA"), t0);
  times.OpenWindow(QStringLiteral("FormA"), t0 + 10 * second);
  times.OpenWindow(QStringLiteral("forma"), t0 + 20 * second);
  EXPECT_EQ(times.CloseWindow(QStringLiteral("FormA"), t0 + 25 * second), 15);
  EXPECT_EQ(times.CloseWindow(QStringLiteral("FormA"), t0 + 25 * second), 25);
  EXPECT_EQ(times.CloseWindow(QStringLiteral("FormA"), t0 + 25 * second), 0);  // none left
  EXPECT_EQ(times.CloseWindow(QStringLiteral("forma"), t0 + 5 * second), 15);  // absolute
  EXPECT_TRUE(times.Windows.empty());
}
