// DVDPlugIn: the DVD library's binding, and the optical drives a DVD title can be read from.
//
// The DVD library is our own reader (platform/media/DVDTitleReader.h), linked into the program:
// LoadDVDPlugIn binds its four entries by name (opening no file) once per process.
//
// Here a drive is a mounted filesystem of an optical disc: type "iso9660" or "udf", or a device
// "/dev/sr" + N. Its name (the drive list's entry) is its mount point with a trailing "/"; its volume
// label is the filesystem's label.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct TDVDTitle;
struct TDVDParam;

// The library's entries, null until LoadDVDPlugIn bound them (tests may replace them to act as a
// library of their own).
struct TDVDPlugInEntries {
  int32_t (*DVDEnumTitle)(const char* Folder) = nullptr;
  int32_t (*DVDGetTitle)(uint32_t Index, TDVDTitle* Title) = nullptr;
  int32_t (*DVDSetParam)(const TDVDParam* Param) = nullptr;
  uint32_t (*DVDGetLibVersion)() = nullptr;
};
extern TDVDPlugInEntries DVDPlugInEntries;

// Binds the library's entries (Folder, where the library would lie, is logged); True once bound. A
// second call after success answers True at once. An entry missing leaves every entry null.
bool LoadDVDPlugIn(const QString& Folder);
// True once the library is bound.
bool DVDPlugInLoaded();
// Forgets the binding (tests).
void UnloadDVDPlugIn();
// The number of titles of the DVD in Folder (0 for a folder without one). Raises Exception "DVD
// plug-in library is not loaded." when DVDEnumTitle is not bound.
int32_t EnumDVDTitles(const QString& Folder);
// Title Index of the folder enumerated last, into Title (zero-filled first); the same Exception
// when DVDGetTitle is not bound.
bool GetDVDTitle(uint32_t Index, TDVDTitle& Title);

struct TOpticalDrive {
  QString Root;   // the mount point, ending with "/"
  QString Label;  // the volume label; empty when it cannot be read
};

// The optical drives of a mount table in the format of /proc/mounts, in table order; the octal
// escapes of the table ("\040" for a blank) are decoded. Labels are left empty.
std::vector<TOpticalDrive> ParseOpticalMounts(const QByteArray& Table);

// The index of the first drive whose trimmed label equals Text exactly (letter case included), or,
// for a drive whose label cannot be read, whose root equals Text; -1 when none.
int32_t FindDVDDriveIn(const std::vector<TOpticalDrive>& Drives, const QString& Text);

// Fills List (when given) with the roots of the optical drives mounted now; their count.
int32_t ListOpticalDrives(QStringList* List);

// Mode 0: fills the drive list with the drives mounted now and answers FindDVDDriveIn of Text.
// Any other mode: 0 when Text is an existing folder, else -1.
int32_t FindDVDDriveIndex(int32_t Mode, const QString& Text);

// The volume label of the optical disc Folder lies on; empty when it lies on none.
QString DVDDiscLabelOf(const QString& Folder);

// The drive list the last mode-0 search filled.
QStringList DVDDriveList();

// A DVD title name ("opendvd:" + folder + "|" + selection) moved onto the drive at Root: a folder
// already below Root stays; otherwise its part from a "VIDEO_TS" component on (letter case aside),
// or nothing when it has none, is put below Root. Names without the prefix come back unchanged.
QString DVDNameOnDrive(const QString& Name, const QString& Root);
