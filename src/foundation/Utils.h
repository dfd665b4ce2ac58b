// Utils: the program's class-less routines for file names, folder listings, copying and deleting
// folder trees, file sizes and times, 8-bit texts, processes and the machine, and the exact texts
// of times, durations, sizes and numbers (with the parsers that read typed values back).
//
// Paths use "/". Listings come sorted by name without regard to letter case; a file mask matches
// without regard to letter case, and "*" and "*.*" match every entry, with or without a dot.
// Recursive folder routines never descend into a linked folder.
//
// Integer division and remainder truncate toward zero, Round rounds halves to even.
// The rectangle geometry, bitmap scaling and picture loading routines of the same module live in
// UtilsGeometry.h, UtilsBitmap.h and UtilsPicture.h, included here.
#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>

#include "foundation/UtilsBitmap.h"
#include "foundation/UtilsGeometry.h"
#include "foundation/UtilsPicture.h"
#include "foundation/AppDataManager.h"
#include "foundation/Consts.h"
#include "platform/base/DateTimeUtils.h"
#include "platform/base/Types.h"

class QWidget;

// ---- File names ----

// The file name without folder and without its extension (the text from the last "." of the name;
// a "." in a folder name does not count): "/v/clip.final.mp4" -> "clip.final", "/d.old/name" -> "name".
QString FileNameWithoutExt(const QString& FileName);
inline QString FileNameNoExt(const QString& FileName) { return FileNameWithoutExt(FileName); }
inline QString ExtractFileNameWithoutExt(const QString& FileName) { return FileNameWithoutExt(FileName); }

// The lower-cased extension of FileName (with its ".") equals one of Exts, which are lower case.
bool HasExtensionInList(const QString& FileName, std::span<const QString> Exts);

// The name of a file that does not exist yet: Folder + Name + Ext, else Folder + Name + Separator + N
// + Ext for the first free N from 0. A folder without a closing "/" gets one; an empty folder stays.
// Taken: names that count as used although no file has them yet (outputs still being written, which
// appear only once complete).
QString GetUniqueFileName(const QString& Folder, const QString& Name, const QString& Ext, const QString& Separator,
                          const QStringList& Taken = {});

// ---- Folder listings ----

// Whether the mask (a name with "*" and "?") matches Name, without regard to letter case.
bool MatchesFileMask(const QString& Name, const QString& Mask);

// What a search for Pattern finds: a folder ("" for the current one) followed by a name or a mask.
// A mask gives the matching entries of the folder (hidden ones and links too, never "." and ".."),
// sorted; a plain name gives that entry when it exists (a dangling link too).
QFileInfoList FindEntries(const QString& Pattern);

// Adds the name (without folder) of every entry of Folder that matches Mask and is no folder, in
// listing order; returns how many were added (0 and List unchanged when nothing matches). Folder
// ends with "/".
int32_t ListFilesByMask(const QString& Folder, QStringList& List, const QString& Mask);

// Adds the full path of every file of Folder whose extension is one of Exts (see
// HasExtensionInList); with Recurse the files of each sub-folder come at its place in the listing.
// Linked folders are skipped. Nothing happens when Folder does not exist.
void FindFilesByExt(const QString& Folder, QStringList& List, std::span<const QString> Exts, bool Recurse);

// ---- Creating, copying, deleting ----

// Makes every missing level of the path; false for an empty or relative path or when a level
// cannot be made.
inline bool CreateFolderPath(const QString& Path) { return ForceFolderPath(Path); }
inline bool MakeFolderPath(const QString& Path) { return ForceFolderPath(Path); }

// Copies the tree Source into Destination, which is made with all its levels (tried twice). Files
// of the first level are replaced when Overwrite is set; below it existing files are always kept.
// Linked folders are skipped and nothing is written through a link in the destination.
// 0 done, -1 when Source is no folder (nothing is made), -1000 when an Exception occurred.
int32_t CopyFolder(const QString& Source, const QString& Destination, bool Overwrite);

// Deletes the folder with everything in it; true when the path is gone afterwards. A blank path or
// the path of a file gives false; trailing and doubled "/" are allowed. A linked folder inside the
// tree is removed as a link (what it points at stays); a folder without write permission is made
// writable before its entries go.
bool DeleteFolderTree(const QString& Folder);
// The folder a save dialog opens at: Last when it names an existing folder, else the user's videos
// folder when there is one, else the home folder.
QString SaveDialogFolder(const QString& Last);

// ---- Sizes, times and 8-bit texts ----

// The size of the first entry a search for the path (which may hold a mask) finds; -1 when
// nothing matches. A folder counts 0 bytes.
int64_t GetFileSizeByName(const QString& FileName);
inline int64_t FileSizeOf(const QString& FileName) { return GetFileSizeByName(FileName); }

// Bytes available to the user on the volume of the path (of its nearest existing folder).
int64_t GetDiskFreeBytes(const QString& Path);

// A file time (100-ns ticks since 1601-01-01 UTC) as a local TDateTime; 0 for 0; the current time
// for a file time outside the calendar.
TDateTime FileTimeToDateTime(uint64_t FileTime);

// The path as the 8-bit text that opens it (its UTF-8 bytes); empty when the file does not exist.
QByteArray GetShortAnsiPath(const QString& FileName);

// Text encoded in the Windows code page of that number (1251, 866, 65001 ...): composed
// characters are joined first, a non-spacing mark the page cannot hold is dropped and any other
// character it cannot hold becomes "?". Empty for an empty text and for an unknown code page.
QByteArray StringToAnsiCodePage(const QString& Text, uint32_t CodePage);
// The reverse: Bytes decoded from that code page (a byte the page does not define becomes U+FFFD).
// Empty for empty bytes and for an unknown code page.
QString AnsiCodePageToString(const QByteArray& Bytes, uint32_t CodePage);
// The 8-bit texts of projects: a UTF-8 byte-order mark or valid UTF-8 reads as UTF-8 (the mark
// dropped), anything else as Windows-1251.
QString DecodeEightBitText(const QByteArray& Bytes);

// Replaces each "%NAME%" by its value (see ExpandEnvironmentPath).
inline QString ExpandEnvVars(const QString& Text) { return ExpandEnvironmentPath(Text); }

// ---- Processes and the machine ----

// The number of processors; never below 1.
int32_t GetProcessorCount();

// Sends SIGTERM to every process of the current user whose executable's name or full path, in
// upper case and also without a trailing ".EXE", equals Name in upper case (also without ".EXE").
// The result of the last attempt; false when no process matched or Name is empty.
bool TerminateProcessByName(const QString& Name);

inline bool IsVistaOrLater() { return true; }
inline bool IsWindowsVistaOrLater() { return true; }
// Whether a Shift key is down now.
bool IsShiftDown();

// Nested update locks of a window: a widget locks it (updates off) when nothing is locked and only
// counts otherwise; nullptr counts down and, at 0, turns the locked widget's updates back on (when
// it still exists). nullptr with nothing locked does nothing. UI thread only.
void LockWindowUpdateNested(QWidget* Window);

// There is no Windows folder here: "".
inline QString GetWindowsFolder() { return QString(); }
// The machine's number in place of a volume serial: the unsigned decimal of the first 32 bits of
// this program's own hash of the machine id (/etc/machine-id); "" when it cannot be read.
QString GetSystemVolumeSerial();
QString GetSystemVolumeSerialFrom(const QString& MachineIdFile);

// The MD5 digest as 32 lower-case hex digits of the text's 7-bit bytes; every UTF-16 unit above
// U+007F counts as "?", so texts that differ only there give the same digest.
QString MD5HexLower(const QString& Text);

// A new GUID in upper-case hex without braces (36 characters).
QString NewGuidString();

// The 16-bit mask of ScrambleText.
constexpr char16_t ScrambleMask = 0x5A3C;
// Every UTF-16 unit combined with ScrambleMask by exclusive or: applied twice it gives the text
// back. It only hides a text from a glance; it protects nothing.
QString ScrambleText(const QString& Text);

// ---- Padding ----

// The number's text with a "0" put in front when that text is exactly one character long
// (7 -> "07"; -5 and 123 stay).
QString PadTwoDigits(int64_t Value);
// The number's text with "0"s put in front until it is at least Width long (a "-" counts).
QString PadIntToWidth(int64_t Value, int32_t Width);
inline QString IntToStrZeroPad(int64_t Value, int32_t Width) { return PadIntToWidth(Value, Width); }
inline QString PadIntWithZeros(int64_t Value, int32_t Width) { return PadIntToWidth(Value, Width); }

// ---- Time and duration texts ----

// "s.c", "m:ss.c" or "h:mm:ss.c": c is the hundredths, one digit when it ends in 0 ("1.0",
// "59.99"); the seconds are padded from one minute on, the minutes from one hour on.
QString FormatMilliseconds(int64_t Milliseconds);
// "mm:ss" below one hour, else "hh:mm:ss" (SecondsToTimeText without AlwaysHours).
QString FormatSeconds(int32_t Seconds);
// "mm:ss", or "hh:mm:ss" from one hour on or with AlwaysHours ("100:00:00" for 360000).
QString SecondsToTimeText(int64_t Seconds, bool AlwaysHours);
// From one hour on, or with AlwaysHours, "hh:mm:ss" (no milliseconds); otherwise "mm:ss" (or "ss"
// below a minute without AlwaysMinutes) and, with WithMilliseconds, "." and three digits.
QString MillisecondsToTimeText(int64_t Milliseconds, bool AlwaysHours, bool AlwaysMinutes, bool WithMilliseconds);
// "mm:ss" or "hh:mm:ss" (from one hour on or with AlwaysHours), with WithMilliseconds followed by
// "." and the rounded milliseconds in three digits (not carried into the seconds).
QString MicrosecondsToTimeText(int64_t Microseconds, bool AlwaysHours, bool WithMilliseconds);
// "mm мин. ss сек." or "hh ч. mm мин. ss сек.".
QString MicrosecondsToDurationText(int64_t Microseconds);
// "hh:mm:ss" (8 characters once blanks became "0"): minutes and seconds above 59 count 59, a field
// that is no number 0. Other texts give 0.
int32_t TimeTextToSeconds(const QString& Text);
// "[[h:]m:]s[.ms]": blanks count as "0", the digits after "." are whole milliseconds, a field that
// is no number counts 0 and fields before the hours count nothing. -1 for an empty text.
int64_t TimeTextToMilliseconds(const QString& Text);

// ---- Sizes and numbers ----

// Trunc(Value), the separator and Digits fraction digits (from the single-precision fraction);
// the fraction is left out when it reads exactly "00".
QString FormatFloatFraction(float Value, int32_t Digits, QChar Separator);
// The same for the value rounded to Digits decimals first.
QString FormatFloatRounded(float Value, int32_t Digits, QChar Separator);
// Every "." and "," read as the decimal separator; 0 or Default when the text does not convert.
double StrToFloatAnySep(const QString& Text);
double StrToFloatDefAnySep(const QString& Text, double Default);
// The first "," read as "."; true when the whole text converts (Value 0 otherwise).
bool TryParseFloat(const QString& Text, double& Value);
// "1280x720", "1280X720", "16:9", "4*3", "720х576" (Cyrillic х or Х) as (width, height); a part that
// is no number counts 0; without a separator (width, 0).
TPoint ParseSizeText(const QString& Text);
// "1920x1080".
QString SizeToText(const TPoint& Size);
// The number of non-overlapping occurrences of Sub in Text; 0 for an empty Sub.
int32_t CountSubstring(const QString& Sub, const QString& Text);

// Start of the module, run by InitFoundation: logs "Utils: initialization bgn" and "... end" and
// forgets any locked window.
void InitializeUtils();
