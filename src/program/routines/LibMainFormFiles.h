// The main window's library routines about folders, the program's per-user data, the desktop's
// project file type, dropped files and folder listings.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "foundation/Consts.h"

class QMimeData;
class QWidget;

using TFilesProperty = std::vector<TFileProperty>;

// The user's documents folder with a trailing "/"; "" when the system names none.
QString GetMyDocumentsPath();
// The folder of a shell folder number with a trailing "/": the numbers the layer engine knows
// (documents 5, music 13, videos 14, pictures 39) and the desktop (0, 16); "" for any other number
// or when the system names no such folder. Nothing is created.
QString GetSpecialFolderPath(int32_t CSIDL);
// Creates the per-user folder tree and answers the application-data folder (no trailing
// delimiter) and the program's work folder (with one). The work folder is "Temp", else the first
// of "Temp0" .. "Temp99" that exists as a folder or can be made; when none can, a folder below the
// process's private temporary folder (logged). TempFolderName takes the name chosen.
void InitAppDataPaths(QString& AppDataPath, QString& ProgramTemp);
// A fresh folder for the layer library's templates below the process's private temporary folder,
// added to the layer library's temporary folders; "" when none could be made.
QString CreatePrivateTemplatesFolder();
// Takes Folder (as CreatePrivateTemplatesFolder answered it) out of the layer library's temporary
// folders and deletes it with its contents. Nothing for "".
void RemovePrivateTemplatesFolder(const QString& Folder);

// The desktop entry of the program whose Exec key is Exec as it stands.
QString DesktopEntryWithExec(const QString& Exec);
// The desktop entry of the program for Program (its absolute path): Exec is the quoted path and
// " %f". "" when the path holds a control character.
QString ProjectDesktopEntryText(const QString& Program);
// The MIME package of the project files.
QString ProjectMimePackageText();
// Whether Program is an installed one whose desktop entry and MIME package the desktop already sees:
// it lies in <prefix>/lib/tessaromedia/, and <prefix>/share, one of the system's data folders, holds
// both files (the package's or `cmake --install`'s layout).
bool InstalledWithDesktopFiles(const QString& Program);
// Writes the user's desktop entry and MIME package when their bytes differ from what is there,
// then starts the desktop's cache updaters detached. Nothing when the data folder cannot be written,
// the program path holds a control character or the program is installed with its own desktop files
// (InstalledWithDesktopFiles). Answers the number of files written.
int32_t RegisterProjectFileTypes();
// Test-only: the program path RegisterProjectFileTypes writes (empty: the running program's).
extern QString RegisterProgramPathOverride;

// Puts the program's effect-preset name files ("Data/Presets/": "Names.dat", "CtgNames.dat",
// "NamesExt.dat" when there is one, "Favorites.dat") into the per-user data folder, replacing
// former copies, makes its "UserPresets/" and "VEff/" folders and copies the program's "VEff/"
// tree into the latter, keeping files there. A file that cannot be copied is skipped.
void InstallUserPresetFiles();
// Gives every label and panel below Parent that lies inside a panel with a click handler the
// handler of the nearest such panel (a panel is walked further, as is any other control), so that a
// click anywhere on a card acts as a click on the card.
void PropagatePanelClicks(QWidget* Parent);

// Root + "/VLM Software/TessaroMEDIA/Templates/FOOTAGE/BASE/".
QString GetFootageBasePath(const QString& Root);
// Root + "/VLM Software/TessaroMEDIA/Templates/POSTCARD/STANDART/".
QString GetPostcardTemplatesPath(const QString& Root);
// Copies the program's "Templates/FOOTAGES/" tree below Root's footage folder, keeping files there.
void CopyFootagesToAppData(const QString& Root);
// Copies the program's "VEff/" tree below Root's "VEff/", keeping files there.
void CopyOverlayVideosToAppData(const QString& Root);
// The number of running processes of this user whose program file has this program's file name
// (case ignored), this process included; with ExeName, those of that file name.
int32_t CountRunningInstances(const QString& ExeName = QString());

// Appends to List the dropped local paths that are projects, media files or existing folders, in
// drop order; other addresses are left out.
void GetDropFileNames(const QMimeData* Data, QStringList& List);
// Sorts Files into Projects, Media, Audio and Folders (cleared first); other paths are dropped.
void SplitDroppedFiles(const QStringList& Files, QStringList& Projects, QStringList& Media, QStringList& Audio,
                       QStringList& Folders);
// Appends the file names of Folder whose extension is of Kind, with their properties; answers the
// number of plain files seen.
int32_t GetFolderFiles(const QString& Folder, QStringList& Names, int32_t Kind, TFilesProperty& Props);

// The text a layer stores for its texture file FileName: relative to the program folder when the
// file lies in it (a name that only exists there is taken from there); otherwise the file is
// copied into the per-user "Data/Textures/" under its own name, or, when another file holds that
// name, under the CRC-32 of its bytes (8 upper-case hexadecimal digits) and its extension; a file
// with the same bytes already there is used as it is. The answer is then "Data/Textures/" + that
// name, or FileName itself when the copy failed.
QString StoreTextureFile(const QString& FileName);
// The file a stored texture text names: the text itself when it is an existing absolute path, else
// the program folder's file, else the per-user data folder's; "" when none exists.
QString ResolveTextureFile(const QString& Stored);
