// What the start window, its new-project chooser and its recent-projects popup ask of the main
// window: the commands behind the cards, whether each has its window, and the recent projects.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>

class QWidget;

class IStartWindowHost {
public:
  virtual ~IStartWindowHost() = default;

  // Whether the main window still shows the start panel; a command that opened or made a project
  // has hidden it, and the start window then closes.
  virtual bool StartPanelShown() const = 0;
  // Gives the editing layout back; the start window is deleted later, never inside its handler.
  virtual void CloseStartWindow() = 0;

  // The cards' commands. A command whose window is missing (StartCommandAvailable False) is never
  // called: its card is drawn disabled.
  virtual void StartNewProject() = 0;
  // The slideshow wizard; True when it was accepted and its project built.
  virtual bool StartProjectWizard() = 0;
  virtual void StartOpenProject() = 0;
  virtual void StartCutting() = 0;
  virtual void StartChromakey() = 0;
  virtual void StartWebCam() = 0;
  virtual void StartPostcard() = 0;
  // Card is the object name of a card ("ButtonCutting", "ButtonChromakey", "ButtonWebCam",
  // "ButtonCard", "ButtonWizardProject").
  virtual bool StartCommandAvailable(const QString& Card) const = 0;
  // The screen-recording program's page; empty hides its card.
  virtual QString ScreenRecorderPage() const = 0;
  virtual void OpenPage(const QString& Address) = 0;

  // The recent projects, newest first. RecentProject drops an entry whose file is gone from the list
  // and answers "" for it.
  virtual int32_t RecentProjectsCount() const = 0;
  virtual QString RecentProject(int32_t Index) = 0;
  // The project's preview picture Width wide; null when it cannot be made.
  virtual QImage RecentProjectPreview(int32_t Index, int32_t Width) = 0;
  // Opens FileName once the popup's click has returned (the main window's message 1035).
  virtual void OpenRecentProject(const QString& FileName) = 0;
};
