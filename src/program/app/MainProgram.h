// The program's start and end: what runs before the main window exists, its creation (retried
// once when it fails), and what runs after the message loop. main() and the tests call them.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QWidget;
class TMainForm;

// This version's start counter after the increment of this start.
extern int32_t RunsToolsCount;

// Starts the services (InitFoundation, when they do not run yet), the tracking client and the
// program fonts, counts the start, creates the main window (a failed creation is destroyed and
// built once more; a second failure shows the error and answers null) and shows it.
TMainForm* ProgramStart();
// The same with the program's arguments (without its own path). A project among them is first
// offered to a running editor of the same user; when that one takes it, no window is made and
// ProgramHandedOver() is True.
TMainForm* ProgramStart(const QStringList& Arguments);
// The same; with StartWindow the window shows the start window when no project is to open (what
// the two above do), without it the editing layout at once (the window tests' and screenshots' way).
TMainForm* ProgramStart(const QStringList& Arguments, bool StartWindow);
bool ProgramHandedOver();
// The start of an editor that shows nothing and asks nothing (the command line's export): the
// services, the fonts and the main window as ProgramStart makes them, but the window stays hidden
// (so its place is not saved over the user's), the start is not counted as the user's and a failed
// creation is printed to the error output. Null when the window cannot be made. ProgramEnd ends it.
TMainForm* ProgramStartUnattended();
// Closes and destroys the main window, stops the tracking client, unloads the fonts and, when
// ProgramStart started them, ends the services. Logs "SplicerNew: end". Safe without a window.
void ProgramEnd();
// Qt's own texts (file dialogs, standard buttons and questions) in the interface's language: the
// toolkit's Russian translation from Folder (by default the system's translations of the toolkit)
// is installed once for the process. False when it cannot be loaded: the toolkit's texts stay as
// they are and a warning is logged. ProgramStart calls it; ProgramEnd takes it out again.
bool LoadToolkitTranslation(const QString& Folder = QString());
void UnloadToolkitTranslation();

// The whole program block: start, message loop, end. The exit status (1 when no window was made).
// While the loop runs, SIGTERM, SIGINT and SIGHUP (a logout, kill, Ctrl+C) are close requests: the
// window writes the autosave copy of a changed project, asks nothing and the program ends with
// status 0; a second such signal while it closes ends the program at once.
int ProgramRun();
int ProgramRun(const QStringList& Arguments);

// The signals above as close requests that call OnClose on the UI thread (their handler only writes
// a byte into a pipe a socket notifier watches); once one has come, the default actions are back.
// False when the pipe cannot be made. Uninstall puts the default actions back and closes the pipe.
bool InstallCloseSignals(std::function<void()> OnClose);
void UninstallCloseSignals();

// Centres a dialog over its reference window (a visible wizard found by object name, else the main
// window) when it is shown; nothing where the platform places windows itself.
void CentreOnShow(QWidget* Dialog);
