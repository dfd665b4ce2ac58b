// The main window of TessaroMEDIA.
#pragma once

#include <QMainWindow>
#include <cstdint>

class TMainForm : public QMainWindow {
  Q_OBJECT
public:
  // Sets the process-wide separators to "." and "," and receives the messages posted to the main
  // window (WM_USER + N).
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // Shows the mouse pointer again after it was hidden: while FMouseCursorState < 0 it takes the
  // display count that ShowCursor(true) returns.
  void ShowMouseCursor();
  // The pointer's display count as last returned by ShowCursor.
  int32_t FMouseCursorState = 0;

protected:
  // Sets ProgramClosing: timers and worker threads stop their work.
  void closeEvent(QCloseEvent* event) override;
};

// The main window while it exists (set by its constructor, cleared by its destructor); null in
// processes without one.
extern TMainForm* MainForm;
