// The window's side of the voice-over recorder: the recorder made on first use in the add-media
// panel's page, and what the recorder reaches of the window.
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Dialogs/FrameAudioRecord/FrameAudioRecord.h"
#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"
#include "program/window/Main.h"
#include "engine/audio/BassPlayer.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/media/ConversionTypes.h"
#include "foundation/Consts.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Label.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

namespace {

// Stands between the recorder and the main window. Each call reads the window's member at that
// moment, so the recorder gets the current object, or null while the window has none. The records
// folder is the exception: it is kept in ProgramOptions. The adapter owns nothing, and W is a
// plain reference, so the window has to outlive it.
class TMainAudioRecordHost : public IAudioRecordHost {
public:
  explicit TMainAudioRecordHost(TMainForm& Window) : W(Window) {}
  TTimeLineEx* RecordTimeLine() override { return W.TimeLineEx; }
  TProjectSplicer* RecordProject() override { return W.Editor; }
  THistorySPManager* RecordHistory() override { return W.HistoryManager.get(); }
  TPlayers* RecordPlayers() override { return W.FFPlayers; }
  TActionsMusic* RecordMusicLogic() override { return W.FActionsMusic.get(); }
  TBassPlayer* RecordAudioPlayer() override { return W.BassPlayer.get(); }
  TPlxView* RecordOverlayView() override { return W.PlxProjectView ? W.PlxProjectView->View() : nullptr; }
  void RecordOverlayRepaint() override {
    if (!W.PlxProjectView) return;
    // update() only queues a repaint, so the flush is over by the time the widget paints.
    if (TPlxView* View = W.PlxProjectView->View()) View->Flush();
    W.PlxProjectView->update();
  }
  void RecordButtonPlayClick(QObject* Sender) override { W.ButtonPlayClick(Sender); }
  void RecordSetPosition(int64_t Ms) override { W.SetProgressBarPosition(Ms); }
  void RecordShowTime(int64_t Ms) override {
    // The formatter is handed the milliseconds times 1000: a position of 1500 goes in as 1500000.
    if (W.LabelTime) W.LabelTime->SetCaption(FormatMediaTime(Ms * 1000, true, true));
  }
  void RecordAddMediaFile(const QString& File) override { W.AddMediaFile(File); }
  void RecordUndoRedoTestEnable() override { W.UndoRedoTestEnable(); }
  void RecordEnablePlayButton() override {
    if (W.ButtonPlay && !W.ButtonPlay->isEnabled()) W.ButtonPlay->setEnabled(true);
  }
  QString RecordsFolder() override { return ProgramOptions.FAudioRecordsPath; }
  void SetRecordsFolder(const QString& Folder) override { ProgramOptions.FAudioRecordsPath = Folder; }

private:
  TMainForm& W;
};

}  // namespace

void TMainForm::CreateFilesPageTabs(QWidget* Page) {
  // Until the add-media panel is made, the page's own content (the drop zone) is what it shows; the
  // panel brings the tabs and the recorder's page.
  PanelFilesContent = Page ? Page->findChild<QWidget*>(QStringLiteral("PageDropZone")) : nullptr;
}

TFrameAudioRecord* TMainForm::AudioRecordFrame() {
  if (!FFrameAudioRecord) {
    // The host comes first because the frame takes its raw pointer. It is kept when the frame is
    // destroyed, so a later frame gets the same host.
    if (!FAudioRecordHost) FAudioRecordHost = std::make_unique<TMainAudioRecordHost>(*this);
    FFrameAudioRecord = new TFrameAudioRecord(FAudioRecordHost.get(), PanelAudioRecordHost);
    if (PanelAudioRecordHost) PanelAudioRecordHost->layout()->addWidget(FFrameAudioRecord);
  }
  return FFrameAudioRecord;
}

void TMainForm::DestroyAudioRecordFrame() {
  delete FFrameAudioRecord;
  // Clearing the pointer lets the next AudioRecordFrame() build a new frame instead of returning
  // the deleted one.
  FFrameAudioRecord = nullptr;
}

void TMainForm::ButtonFilesClick() {
  if (FramePanelFilesNew) FramePanelFilesNew->ButtonFilesClick();
}

void TMainForm::ButtonMicRecordClick() {
  if (FramePanelFilesNew) FramePanelFilesNew->ButtonMicRecordClick();
}

void TMainForm::FrameAudioRecordStop() {
  TFrameAudioRecord* Frame = GetAudioRecordFrame();
  if (!Frame) return;
  // A running recording is stopped and the break timer armed with Tag 1; one that is still
  // starting gets the stop click alone. In any other state nothing is done.
  if (Frame->Working()) {
    Frame->ButtonStopRecordClick(this);
    Frame->TimerBreakRecord->Tag = 1;
    Frame->TimerBreakRecord->SetEnabled(true);
  } else if (Frame->Starting()) {
    Frame->ButtonStopRecordClick(this);
  }
}
