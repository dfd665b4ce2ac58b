// The add-media panel of the "Файлы" page: it hosts the project media browser and registers the
// files that arrive through the window's producers (the open dialog, drops, pastes, recordings) in the
// project's media list.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class IProjectFilesHost;
class TFrameProjectFiles;
class TPlxView;

class TFramePanelFilesNew : public QWidget {
  Q_OBJECT
public:
  TFramePanelFilesNew(IProjectFilesHost* Host, QWidget* Parent = nullptr);

  // Registers one file: refused ones change nothing; otherwise the list grows, the project is marked
  // modified and the browser rebuilt.
  void AddFile(const QString& FileName);
  // Registers several (stock-footage clips ".tsrclip" and refused files are left out); with
  // ASelection the browser then selects every named file it shows.
  void AddFiles(const QStringList& Files, bool ASelection);
  // Fills the media list from what the project uses: clips' files, the overlay's picture layers and
  // the sound lanes' files outside the program's own sounds and the music library. The modified flag
  // is left alone.
  void UpdateFiles(TPlxView* View, const QString& ProgramFolder, const QString& AppDataFolder);

  // The browser's panel, moved into the page by the window.
  QWidget* PanelFiles = nullptr;
  TFrameProjectFiles* FFrameProjectFiles = nullptr;

private:
  IProjectFilesHost* FHost = nullptr;
};
