// File-type tests by extension, the one-level folder listing with its natural order, sub-folder
// listing, unique folder names and the fonts private to the program.
#pragma once

#include <QString>
#include <QStringList>

// The extension of FileName, lower-cased, is exactly one of the test's list.
bool IsImageFileExt(const QString& FileName);
bool IsVideoFileExt(const QString& FileName);
bool IsAudioFileExt(const QString& FileName);

// Natural order of two names, ascending: -1, 0 or 1 (NaturalCompareText).
int NaturalCompare(const QString& A, const QString& B);

// Lists the names of Folder's entries, one level, in case-insensitive name order of the
// enumeration. False, the lists untouched, when the folder does not exist; otherwise the given
// lists are cleared and filled. With a filter (Pictures, Videos) an entry is taken only when its
// name passes a set filter, folders too; a taken folder goes to Folders when given, otherwise (like
// every other entry) to Files while Files holds fewer than MaxCount names (a negative MaxCount means
// no limit, 0 lists no files). Each list ends sorted in natural order. Unreadable entries are
// skipped.
bool ScanFolder(const QString& Folder, QStringList* Folders, QStringList* Files, int MaxCount, bool Pictures,
                bool Videos);

// The names of Folder's sub-folders, in natural order (empty when the folder is missing). Nothing
// without a list.
void ListSubfolders(const QString& Folder, QStringList* List);

// Base + Name + "/" when no entry of that name exists (file, folder or link), else the first free
// Base + Name + "_" + i + "/" for i = 0, 1, ... The folder is not created.
QString MakeUniqueFolderName(const QString& Base, const QString& Name);

// Adds (or with Unload removes) every ".ttf" and ".otf" file of Folder as a font of this process;
// files that are no font (damaged, or of another kind) are logged and skipped. The font id of each
// file is kept, so a file is added once.
void LoadPrivateFonts(const QString& Folder, bool Unload);
// The families of the fonts LoadPrivateFonts added and still holds, sorted.
QStringList PrivateFontFamilies();
// Removes every font LoadPrivateFonts added and still holds.
void UnloadAllPrivateFonts();
// The folder of the fonts shipped with the program: AppPath + "Resources/Fonts/".
QString PrivateFontsFolder();
