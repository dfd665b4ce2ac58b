// DesktopShell: folder tests and folder dialogs, opening files and addresses with the desktop, showing
// a file in the file manager, the short form of the message box and the file-size text.
//
// The open routines keep the Windows shell's numbers: above 32 is success (33), 2 a local file
// that does not exist, 31 nothing to open it with. A path or address reaches the desktop as one
// URL, never through a shell command line.
#pragma once

#include <QString>
#include <cstdint>

#include "foundation/MessageDialog.h"

class QWidget;

// ---- Folder dialogs ----

// Options of the folder dialogs (bits).
enum TSelectDirExtOpt : uint32_t {
  sdNewFolder = 1,    // folders can be made in the dialog
  sdShowEdit = 2,     // an edit box for the path (the dialog always has one)
  sdShowShares = 4,   // network shares (no counterpart)
  sdNewUI = 8,        // the resizable dialog (always)
  sdShowFiles = 16,   // files are listed too
  sdValidateDir = 32  // a typed path must name a folder (the dialog always checks)
};
using TSelectDirExtOpts = uint32_t;

// The modal folder dialog with the caption, starting in Directory (cleared first when it names no
// folder), else in Root. True when a folder was chosen; it is then in Directory. The owner is
// Parent's window, else the active window.
bool SelectDirectoryEx(const QString& Caption, const QString& Root, QString& Directory, TSelectDirExtOpts Options,
                       QWidget* Parent);
// The chosen folder with a trailing "/", or "" when cancelled.
QString SelectFolder(const QString& Caption, bool NewFolderButton);
// The same with the caption "Выберите папку...", starting in InitialFolder.
QString BrowseForFolder(TSelectDirExtOpts Options, const QString& InitialFolder);

// ---- Folder tests ----

// True when the folder holds no entry (files and folders count); a folder that does not exist or
// cannot be read counts as empty.
bool IsFolderEmpty(const QString& Folder);
// True when the folder exists and holds a file (not a folder) that matches Mask ("*.mp3").
bool FolderHasFiles(const QString& Folder, const QString& Mask);
// True when a search for the path or mask finds anything; false for "".
bool MaskMatchesAnyFile(const QString& PathOrMask);

// ---- Opening with the desktop ----

// A text with a scheme ("https://...", "mailto:...") opens as an address, anything else as a
// local file (2 when it does not exist). 33 when something opened it, else 31.
int32_t ShellOpen(const QString& PathOrAddress);
inline int32_t OpenURL(const QString& Address) { return ShellOpen(Address); }
inline int32_t ShellOpenQuoted(const QString& Path) { return ShellOpen(Path); }
// 0, and nothing opened, for "".
inline int32_t ShellOpenFile(const QString& Path) { return Path.isEmpty() ? 0 : ShellOpen(Path); }

// Asks the file manager (org.freedesktop.FileManager1 on the session bus) to show the file
// selected: 33. When the file does not exist or no file manager answers, the file's folder opens
// with ShellOpen.
int32_t ShowFileInExplorer(const QString& FileName);
inline int32_t SelectFileInExplorer(const QString& FileName) { return ShowFileInExplorer(FileName); }

// ---- Message box and texts ----

// ShowMessageBox with the same arguments (an empty caption shows the application title).
inline int32_t MsgBox(const QString& Text, uint32_t Flags, const QString& Caption = QString()) {
  return ShowMessageBox(Text, Flags, Caption);
}

// Bytes / 1024 in "КБ"; above 950 divided again in "МБ", and once more in "ГБ": two decimals with
// the process decimal separator, a blank and the unit ("1.13 КБ" for 1152, "0.95 МБ" for 973 КБ).
QString FormatFileSize(int64_t Bytes);
