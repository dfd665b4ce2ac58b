// The recent-projects and recent-records lists of the project object: ten names at most, newest
// first, kept in "ListProjects.txt" and "ListRecords.txt" (UTF-16LE with a byte-order mark, lines
// ended by CR LF) and shown as submenus whose items open the listed files.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

class QAction;
class QMenu;

using TRecentItemClick = std::function<void(QAction* Sender)>;

class TRecentFile {
public:
  TRecentFile() = default;
  // Writes the lists (SaveRecentLists).
  ~TRecentFile();
  TRecentFile(const TRecentFile&) = delete;
  TRecentFile& operator=(const TRecentFile&) = delete;

  // Empties both lists and loads each from its file when the file exists; blank lines are dropped.
  void LoadRecentLists();
  // Writes each list whose file name is set and that is not empty, through an atomic save; a
  // failure is logged and leaves the old file.
  void SaveRecentLists();
  // Rebuilds both submenus that have a parent, then calls OnAfterUpdateMenu.
  void UpdateRecentMenus();

  // The submenus the items go into (not owned); without one that list has no items.
  QMenu* MenuItemRecentProjects = nullptr;
  QMenu* MenuItemRecentRecords = nullptr;
  TRecentItemClick MenuItemRecentProjectsClick;
  TRecentItemClick MenuItemRecentRecordsClick;
  std::function<void(TRecentFile* Sender)> OnAfterUpdateMenu;
  QString FileNameProjects;
  QString FileNameRecords;
  QStringList RecentListProjects;
  QStringList RecentListRecords;
  // Held while the recent-projects list changes and while a preview worker reads an entry.
  mutable std::mutex ListLock;
};

// The lines of a list file. A file that begins with the UTF-16LE mark is read as UTF-16LE code units;
// any other through the projects' 8-bit decoder (UTF-8 when valid, else Windows-1251). No other
// encoding is ever guessed. Lines end at LF or CR LF; a line that is blank after trimming, holds
// invalid UTF-16 (a lone surrogate) or a control character is dropped, the others are kept.
QStringList DecodeRecentListFile(const QByteArray& Bytes);
// A list as its file holds it: UTF-16LE with a byte-order mark, each line ended by CR LF. The
// entries the reader would drop are not written, so a file written from any list reads back as
// the list it writes again.
QByteArray EncodeRecentListFile(const QStringList& Lines);
// The caption of the recent project Name among the entries Listed that show beside it: its file name
// without folder and extension, followed by its folder's name in parentheses when another listed
// entry has the same caption (by the whole folder when their folders' names are the same too).
QString RecentProjectCaption(const QString& Name, const QStringList& Listed);
// Puts Name at the top of List: found at p > 0 exchanges p and 0; not found it is appended and
// bubbled up to 0. Then cut to ten entries. Names are compared with letter case (two files here).
void PushRecentName(QStringList& List, const QString& Name);
