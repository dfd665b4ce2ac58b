// The optical drives a DVD title is read from, and moving a title's name onto another drive.
#include <gtest/gtest.h>

#include <QDir>
#include <QUuid>

#include "engine/media/DVDPlugIn.h"
#include "support/TestSupport.h"

TEST(DVDPlugIn, OpticalDrivesAreTheMountedDiscFilesystems) {
  // Each row tests one rule. The doubled backslash puts the mount table's own \040 escape into the
  // text, which has to come back as a space. /dev/loop3 counts because of its udf type, while
  // /dev/sr1 counts although its type is only auto. /mnt/image/ already ends in a slash and must
  // not get a second one. The row with too few fields is passed over.
  const QByteArray Table =
      "sysfs /sys sysfs rw,nosuid 0 0\n"
      "/dev/sda1 / ext4 rw,relatime 0 0\n"
      "/dev/sr0 /media/user/MY\\040DISC iso9660 ro,nosuid 0 0\n"
      "/dev/sdb1 /mnt/usb vfat rw 0 0\n"
      "/dev/loop3 /mnt/image/ udf ro 0 0\n"
      "/dev/sr1 /media/cd1 auto ro 0 0\n"
      "broken line\n";
  const std::vector<TOpticalDrive> Drives = ParseOpticalMounts(Table);
  QStringList Roots;
  for (const TOpticalDrive& D : Drives) Roots << D.Root;
  EXPECT_EQ(Roots, (QStringList{QStringLiteral("/media/user/MY DISC/"), QStringLiteral("/mnt/image/"),
                                QStringLiteral("/media/cd1/")}));
}

TEST(DVDPlugIn, ADriveIsFoundByItsTrimmedLabelOrWithoutOneByItsRoot) {
  const std::vector<TOpticalDrive> Drives = {{QStringLiteral("/media/a/"), QStringLiteral(" FILM ")},
                                             {QStringLiteral("/media/b/"), QString()},
                                             {QStringLiteral("/media/c/"), QStringLiteral("Film")}};
  struct Row {
    const char* Text;
    int32_t Index;
  };
  // The label " FILM " matches once trimmed, and case matters: "Film" gives 2 and "film" gives -1.
  // A root finds only a drive without a label, so /media/b/ gives 1 but /media/a/ gives -1. Empty
  // text must not match the empty label at index 1.
  const Row Rows[] = {{"FILM", 0}, {"Film", 2}, {"film", -1}, {"/media/b/", 1}, {"/media/a/", -1}, {"", -1}};
  for (const Row& R : Rows) EXPECT_EQ(FindDVDDriveIn(Drives, QString::fromUtf8(R.Text)), R.Index) << R.Text;
}

TEST(DVDPlugIn, AFolderSearchAnswersWhetherTheFolderExists) {
  const QString Dir = MakeTestDir(QStringLiteral("dvdfolder"));
  ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("file"), "x"));
  // With 1 as first argument the text is a folder path, and the answer is 0 or -1, not a position
  // in a drive list. A plain file counts as missing.
  EXPECT_EQ(FindDVDDriveIndex(1, Dir), 0);
  EXPECT_EQ(FindDVDDriveIndex(1, Dir + QStringLiteral("file")), -1);
  EXPECT_EQ(FindDVDDriveIndex(1, Dir + QStringLiteral("missing")), -1);
  // No disc carries a label nobody has given.
  EXPECT_EQ(FindDVDDriveIndex(0, QUuid::createUuid().toString()), -1);
  // The number of drives depends on the machine, so the two ways of counting are compared with
  // each other.
  EXPECT_EQ(DVDDriveList().size(), ListOpticalDrives(nullptr));
}

TEST(DVDPlugIn, ATitleNameMovesOntoItsDrive) {
  struct Row {
    const char* Name;
    const char* Root;
    const char* Moved;
  };
  // The drive letter or the old root gives way to the new root, and the selection after the bar is
  // kept. A root without a final slash gets one, and a backslash after the letter becomes a slash.
  // Names already on the drive, with or without the final slash, and names that are no DVD title
  // come back unchanged.
  const Row Rows[] = {
      {"opendvd:D:/VIDEO_TS|Title=1,AudioID=128", "/media/u/DISC/", "opendvd:/media/u/DISC/VIDEO_TS|Title=1,AudioID=128"},
      {"opendvd:D:\\video_ts|Title=2", "/media/u/DISC", "opendvd:/media/u/DISC/video_ts|Title=2"},
      {"opendvd:/media/u/OLD/|Title=1", "/media/u/DISC/", "opendvd:/media/u/DISC/|Title=1"},
      {"opendvd:/media/u/DISC/VIDEO_TS|Title=1", "/media/u/DISC/", "opendvd:/media/u/DISC/VIDEO_TS|Title=1"},
      {"opendvd:/media/u/DISC|Title=1", "/media/u/DISC/", "opendvd:/media/u/DISC|Title=1"},
      {"/home/a.mp4", "/media/u/DISC/", "/home/a.mp4"},
  };
  for (const Row& R : Rows)
    EXPECT_EQ(DVDNameOnDrive(QString::fromUtf8(R.Name), QString::fromUtf8(R.Root)), QString::fromUtf8(R.Moved)) << R.Name;
}
