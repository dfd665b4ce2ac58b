// The application-wide filter of input events: the keys that act wherever the focus is (Space,
// Delete, Escape, Alt+Enter), the refresh of the menus before a key is matched against their items,
// the click that places newly chosen files on the timeline, and the releases of buttons that a pop-up
// left down. It sees each event once, before the widget it is for.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "Dialogs/DlgCuttingVideo/DlgCuttingVideo.h"
#include "Dialogs/DlgVolumeCuttingVideo/DlgVolumeCuttingVideo.h"
#include "Dialogs/FrameProjectFiles/FrameProjectFiles.h"
#include "Main.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/DragWindow.h"
#include "foundation/Consts.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxProject.h"

bool BrowserDragActive = false;
bool NewFilesPlacing = false;
int32_t NewFilesInsertIndex = -1;

namespace {

bool IsTEdit(const QWidget* W) { return qobject_cast<const QLineEdit*>(W) || qobject_cast<const QAbstractSpinBox*>(W); }
bool IsTMemo(const QWidget* W) { return qobject_cast<const QTextEdit*>(W) || qobject_cast<const QPlainTextEdit*>(W); }

// The main window's focus control: the application's focus widget when it lies in the window.
QWidget* ActiveControl(const QWidget* Window) {
  QWidget* F = QApplication::focusWidget();
  return F && F->window() == Window ? F : nullptr;
}

}  // namespace

bool TMainForm::IsEditMemoOrButton(const QWidget* Widget) {
  return Widget && (IsTEdit(Widget) || IsTMemo(Widget) || qobject_cast<const QAbstractButton*>(Widget));
}

bool TMainForm::ApplicationEventsMessage(QObject* Receiver, QEvent* Event) {
  MessageFilterCropPopup();
  MessageFilterMenuHighlight();
  MessageFilterMenuKeys(Event);
  if (MessageFilterMusicLibraryDrag(Receiver, Event)) return true;
  if (MessageFilterAnimationWheel(Receiver, Event)) return true;
  if (MessageFilterVolumePopups(Receiver, Event)) return true;
  if (MessageFilterPlacing(Receiver, Event)) return true;
  MessageFilterAltEnter(Event);
  if (MessageFilterLeftButton(Receiver, Event)) return true;
  return MessageFilterKeyDown(Receiver, Event);
}

void TMainForm::MessageFilterCropPopup() {
  if (!FPopupMenuCropPopup) return;
  FPopupMenuCropPopup = false;
  if (SpeedButtonToolsCrop) {
    SpeedButtonToolsCrop->SetDown(false);
    SpeedButtonToolsCrop->update();
  }
}

// The menu bar highlights its open menu itself and takes the highlight back when it closes.
void TMainForm::MessageFilterMenuHighlight() {}

void TMainForm::MessageFilterMenuKeys(QEvent* Event) {
  if (Event->type() != QEvent::ShortcutOverride) return;
  const auto* K = static_cast<const QKeyEvent*>(Event);
  const int Key = K->key();
  if (Key == 0 || Key == Qt::Key_unknown || Key == Qt::Key_Control || Key == Qt::Key_Shift || Key == Qt::Key_Alt ||
      Key == Qt::Key_Meta || Key == Qt::Key_AltGr)
    return;
  const Qt::KeyboardModifiers Modifiers =
      K->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
  // With another keyboard layout (a Cyrillic one) the key is a letter of that layout, and the key
  // matching also tries the Latin letter of the same key: every keyed menu refreshes then.
  const bool OtherLayout = (Modifiers & (Qt::ControlModifier | Qt::AltModifier)) && Key > 0x7f && Key < Qt::Key_Escape;
  RefreshMenusForKey(QKeySequence(QKeyCombination(Modifiers, Qt::Key(Key))), OtherLayout);
}

bool TMainForm::MessageFilterPlacing(QObject*, QEvent* Event) {
  if (!NewFilesPlacing || !TimeLineEx) return false;
  auto Inside = [this](QPoint Global) {
    const QPoint P = TimeLineEx->mapFromGlobal(Global);
    return P.y() >= 0 && P.y() <= TimeLineEx->height() && P.x() >= 0 && P.x() <= TimeLineEx->rect().right();
  };
  switch (Event->type()) {
    case QEvent::MouseMove: {
      const QPoint Global = static_cast<QMouseEvent*>(Event)->globalPosition().toPoint();
      if (TimeLineEx->TimeLineBlock->LayerSlides) TimeLineEx->TimeLineBlock->LayerSlides->SetSelected(true);
      if (FormDrag) FormDrag->move(Global);
      const QPoint P = TimeLineEx->mapFromGlobal(Global);
      TimeLineEx->StartMoving(mmFrame, TPoint(P.x(), P.y()));
      setCursor(Inside(Global) ? Qt::ArrowCursor : Qt::ForbiddenCursor);
      return false;
    }
    case QEvent::KeyPress: {
      auto* K = static_cast<QKeyEvent*>(Event);
      const bool CtrlBreak = K->key() == Qt::Key_Pause && (K->modifiers() & Qt::ControlModifier);
      if (K->key() == Qt::Key_Escape || K->key() == Qt::Key_Cancel || CtrlBreak) {
        LeaveNewFilesPlacing();
        NewFilesQueue.clear();
      }
      return false;
    }
    case QEvent::MouseButtonPress: {
      auto* M = static_cast<QMouseEvent*>(Event);
      if (M->button() != Qt::LeftButton) return false;
      LeaveNewFilesPlacing();
      if (Inside(M->globalPosition().toPoint())) {
        if (NewFilesInsertIndex < 0) NewFilesInsertIndex = TimeLineEx->FrameList().Count();
        IsDragPhotosOrVideos = true;
        FFirstAddFrameIndex = NewFilesInsertIndex;
        DropClipIndex = NewFilesInsertIndex;
        ProgramOptions.AddOneFile = NewFilesQueue.size() == 1;
        if (TimerAddNewFiles) TimerAddNewFiles->SetEnabled(true);
      } else {
        NewFilesQueue.clear();
      }
      // The click goes on to its widget.
      return false;
    }
    default:
      return false;
  }
}

void TMainForm::LeaveNewFilesPlacing() {
  NewFilesPlacing = false;
  unsetCursor();
  if (TimeLineEx) {
    TTimeLineBlock& Block = *TimeLineEx->TimeLineBlock;
    const std::initializer_list<TTimeLineLayer*> Lanes{Block.LayerSlides.get(), Block.LayerMusic.get(),
                                                        Block.LayerRecords.get()};
    for (TTimeLineLayer* Lane : Lanes)
      if (Lane) Lane->SetSelected(false);
    NewFilesInsertIndex = TimeLineEx->StopMoving();
    TimeLineEx->setEnabled(true);
    TimeLineEx->update();
  }
  // The picture hangs under the pointer, so the click that ends the placing is often its own event,
  // still being delivered: it goes once that delivery is over.
  if (FormDrag) {
    FormDrag->hide();
    FormDrag->deleteLater();
    FormDrag = nullptr;
  }
}

void TMainForm::MessageFilterAltEnter(QEvent* Event) {
  if (Event->type() != QEvent::KeyPress) return;
  auto* K = static_cast<QKeyEvent*>(Event);
  if ((K->key() == Qt::Key_Return || K->key() == Qt::Key_Enter) && (K->modifiers() & Qt::AltModifier))
    ButtonPlayFullScreenClick();
}

bool TMainForm::MessageFilterLeftButton(QObject* Receiver, QEvent* Event) {
  if (Event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent*>(Event)->button() != Qt::LeftButton)
    return false;
  if (MessageFilterEyedropper(Receiver, Event)) return true;
  if (MessageFilterClipPropertiesEyedropper(Receiver, Event)) return true;
  if (MessageFilterTitleEditorEyedropper(Receiver, Event)) return true;
  return MessageFilterHintWindows(Receiver, Event);
}

bool TMainForm::MessageFilterKeyDown(QObject* Receiver, QEvent* Event) {
  if (Event->type() != QEvent::KeyPress) return false;
  auto* K = static_cast<QKeyEvent*>(Event);
  switch (K->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (K->modifiers() & Qt::AltModifier) return false;
      return MessageFilterCuttingToolEnter(Receiver, Event);
    case Qt::Key_Escape:
      if (FIsFullScreen) {
        // The browser's video preview leaves its own full screen.
        TFrameProjectFiles* Frame = ProjectFilesFrame();
        if (Frame && Frame->FFramePlayerVideo && PanelTitleSlidePreview && PanelTitleSlidePreview->isVisible())
          Frame->ButtonPlayFullScreenTitleClick();
        else
          ButtonPlayFullScreenClick();
      }
      return MessageFilterPanZoomEscape();
    case Qt::Key_Space: {
      if (K->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
      if (!IsEditMemoOrButton(ActiveControl(this)) && MainWindowActive()) {
        // The visible preview plays or pauses; the key goes on.
        if (PanelPlayer && !PanelPlayer->isHidden() && TimeLineEx && TimeLineEx->FrameList().Count() > 0)
          ButtonPlayClick();
        else if (PanelPlayerTransition && !PanelPlayerTransition->isHidden())
          ButtonTransitionPlayClick();
        else if (PanelPlayerSound && !PanelPlayerSound->isHidden()) {
          if (ButtonSoundPlay && ButtonSoundPlay->OnClick) ButtonSoundPlay->OnClick(ButtonSoundPlay);
        } else if (PanelTitleSlidePreview && !PanelTitleSlidePreview->isHidden()) {
          if (TFrameProjectFiles* Frame = ProjectFilesFrame();
              Frame && !Frame->PanelProjectFiles->isHidden() && ActivePageIndex() == 0)
            Frame->ButtonVideoPlayClick();
        }
        return false;
      }
      return MessageFilterCensorshipSpace();
    }
    case Qt::Key_Delete: {
      if (QGuiApplication::mouseButtons() != Qt::NoButton) return false;
      QWidget* Control = ActiveControl(this);
      if (IsTEdit(Control)) return false;
      if (!TimeLineEx) return false;
      TTimeLineEx& TL = *TimeLineEx;
      const bool ClipOrTrack = TL.IsSelect() > 0 || TL.IsTracksSelect() > 0 || TL.IsRecordsSelect() > 0;
      const bool ActiveLayer = PlxProjectView && PlxProjectView->GetActiveLayer();
      if (Receiver != PlxProjectView && !ActiveLayer && !ClipOrTrack) return false;
      if (!MainWindowActive()) return false;
      if (MessageFilterMediaPanelDelete()) return false;
      const bool Selected = TL.IsLayersSelect() > 0 || TL.IsVideoLayersSelect() > 0 || ClipOrTrack;
      if (!Selected || IsTEdit(Control) || IsTMemo(Control)) return false;
      // A lane in the middle of a drag deletes nothing; the key is taken all the same.
      if (TL.TimeLineBlock->MovingMode == mmNone) TimeLineDeleteSelectedObjects();
      return true;
    }
    default:
      return false;
  }
}

// ---- The cutting tool ----

bool TMainForm::MessageFilterVolumePopups(QObject* Receiver, QEvent* Event) {
  if (Event->type() != QEvent::MouseButtonPress) return false;
  auto* M = static_cast<QMouseEvent*>(Event);
  if (M->button() != Qt::LeftButton && M->button() != Qt::RightButton) return false;
  TFormCuttingVideo* Tool = FormCuttingVideo;
  if (!IsVolumeCuttingVideoShown() || !Tool || !Tool->isVisible()) return false;
  auto* W = qobject_cast<QWidget*>(Receiver);
  if (W && W != Tool && IsVolumeCuttingVideoWindow(W)) return false;
  HideVolumeCuttingVideo();
  // The click that hid the pop-up on the mute button does not show it again.
  const QPoint P = Tool->ButtonMute->mapFromGlobal(M->globalPosition().toPoint());
  const bool Handled = P.x() >= 0 && P.y() >= 0 && P.x() <= Tool->ButtonMute->width() && P.y() <= Tool->ButtonMute->height();
  Tool->activateWindow();
  return Handled;
}

bool TMainForm::MessageFilterCuttingToolEnter(QObject*, QEvent*) {
  TFormCuttingVideo* Tool = FormCuttingVideo;
  if (!Tool) return false;
  // Enter commits a typed time as leaving the field would.
  QWidget* Focus = Tool->focusWidget();
  if (Focus == Tool->CutBeginEdit) {
    Tool->CutBeginEditExit();
    return true;
  }
  if (Focus == Tool->CutEndEdit) {
    Tool->CutEndEditExit();
    return true;
  }
  return false;
}
