// The main window of TessaroMEDIA.
#pragma once

#include <QMainWindow>

class TMainForm : public QMainWindow {
  Q_OBJECT
public:
  // Sets the process-wide separators to "." and "," and receives the messages posted to the main
  // window (WM_USER + N).
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

protected:
  // Sets ProgramClosing: timers and worker threads stop their work.
  void closeEvent(QCloseEvent* event) override;
};
