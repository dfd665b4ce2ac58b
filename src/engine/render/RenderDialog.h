// What the render form asks of the export dialog that drives it. The dialog implements it and hands
// itself to the form (TfrmMain::Dialog) before a job starts; without a dialog the form skips these
// calls. Every call comes on the user-interface thread.
#pragma once

#include <cstdint>

class TBitmap32;
class TfrmMain;

class IRenderDialog {
public:
  virtual ~IRenderDialog() = default;

  // The three gauges of the progress page, 0 .. 100.
  virtual int32_t GaugePrepareFiles() const = 0;
  virtual void SetGaugePrepareFiles(int32_t Value) = 0;
  virtual int32_t GaugeAudio() const = 0;
  virtual void SetGaugeAudio(int32_t Value) = 0;
  virtual int32_t GaugeVideo() const = 0;
  virtual void SetGaugeVideo(int32_t Value) = 0;

  // The job has ended: called once per job, after its success or its failure (Sender->Verdict() and
  // Sender->MSG_Convert_Exception tell which), never after the dialog's own stop
  // (TfrmMain::ButtonStopClick). It is the form's last act in that call; the dialog may free the form
  // only later (deleteLater), not inside the call.
  virtual void EndConvert(TfrmMain* Sender) = 0;

  // Whether the dialog shows a preview picture.
  virtual bool HasPreview() const = 0;
  // The preview becomes a copy of Frame, drawn opaque.
  virtual void SetPreview(const TBitmap32& Frame) = 0;

  // Arms the dialog's own close timer (after a start that could not begin).
  virtual void EnableTimerClose() = 0;
  // The tag of the dialog's pause button: 1 while the user has paused the run.
  virtual int32_t PauseTag() const = 0;
  // Clears the dialog's close query and closes it.
  virtual void CloseWithoutQuery() = 0;
};
