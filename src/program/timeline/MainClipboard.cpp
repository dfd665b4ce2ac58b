// The clipboard commands of the timeline: copy, cut and paste of clips, of overlay and video-layer
// tracks and of music and voice tracks, each kind under its own root of one container; the text box
// that has the focus keeps its own text clipboard; and clearing the clip list.
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <vector>

#include "program/window/Main.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassTracks.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/SimploXML.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/ContainerStream.h"
#include "foundation/Localization.h"
#include "program/routines/LibMainForm.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxProject.h"

namespace {

// The line edit a widget edits its text in: itself, a spin box's or an editable combo box's.
QLineEdit* ClipboardLineEdit(QWidget* W) {
  if (auto* L = qobject_cast<QLineEdit*>(W)) return L;
  // A combo box that is not editable gives null, so the caller's walk goes on to its parents.
  if (auto* C = qobject_cast<QComboBox*>(W)) return C->isEditable() ? C->lineEdit() : nullptr;
  // QAbstractSpinBox keeps its lineEdit() accessor protected, so the edit is looked up as a child
  // widget.
  if (qobject_cast<QAbstractSpinBox*>(W)) return W->findChild<QLineEdit*>();
  return nullptr;
}

// The text box that has the focus: a line edit (also inside a spin box or an editable combo box), a
// text edit or a plain text edit; null when none.
QWidget* ClipboardFocusedTextBox() {
  QWidget* W = QApplication::focusWidget();
  if (!W) return nullptr;
  // The two text edits count only when they hold the focus themselves; the parents are searched
  // for line edits alone.
  if (qobject_cast<QTextEdit*>(W) || qobject_cast<QPlainTextEdit*>(W)) return W;
  for (QWidget* P = W; P; P = P->parentWidget())
    if (QLineEdit* L = ClipboardLineEdit(P)) return L;
  return nullptr;
}

// A null Box gives false, because qobject_cast passes null through.
bool ClipboardTextSelected(QWidget* Box) {
  if (auto* L = qobject_cast<QLineEdit*>(Box)) return L->hasSelectedText();
  if (auto* T = qobject_cast<QTextEdit*>(Box)) return T->textCursor().hasSelection();
  if (auto* P = qobject_cast<QPlainTextEdit*>(Box)) return P->textCursor().hasSelection();
  return false;
}

// The three classes are unrelated, so at most one cast succeeds and the tests need no else.
void ClipboardTextCopy(QWidget* Box) {
  if (auto* L = qobject_cast<QLineEdit*>(Box)) L->copy();
  if (auto* T = qobject_cast<QTextEdit*>(Box)) T->copy();
  if (auto* P = qobject_cast<QPlainTextEdit*>(Box)) P->copy();
}

void ClipboardTextPaste(QWidget* Box) {
  if (auto* L = qobject_cast<QLineEdit*>(Box)) L->paste();
  if (auto* T = qobject_cast<QTextEdit*>(Box)) T->paste();
  if (auto* P = qobject_cast<QPlainTextEdit*>(Box)) P->paste();
}

// Closes the overlay update on every way out.
struct TClipboardPlxBracket {
  // Not owned; the form must outlive the bracket.
  TMainForm* Form;
  explicit TClipboardPlxBracket(TMainForm* F) : Form(F) { Form->PreparePLXUpdate(); }
  ~TClipboardPlxBracket() { Form->PLXUpdated(); }
};

// Puts a container with the root RootName, its items written by Write, on the clipboard inside the
// overlay update; whether the clipboard took it (an error leaves the clipboard as it was).
bool ClipboardPut(TMainForm* Form, const QString& RootName, const std::function<void(TProjectStream&, TElementDocXML*)>& Write) {
  // The clipboard is written last, after all the items and the flush, so an error thrown by Write
  // ends in false before the clipboard is touched. Bracket is declared after S and therefore
  // closes first, while the stream still exists.
  try {
    TProjectStream S;
    S.Clear();
    TClipboardPlxBracket Bracket(Form);
    TElementDocXML* Root = S.AddElementXML(RootName);
    Write(S, Root);
    S.FlushXML();
    S.CopyToClipboard();
    return true;
  } catch (...) {
    return false;
  }
}

// The indices come back in ascending order, so clips are written in timeline order whatever order
// they were selected in.
std::vector<int32_t> ClipboardSelectedFrames(TTimeLineEx* TL) {
  std::vector<int32_t> Selected;
  for (int32_t i = 0; i < TL->FrameList().Count(); ++i)
    if (TL->FrameList().GetFrame(i)->Select()) Selected.push_back(i);
  return Selected;
}

}  // namespace

// Opens an undo record and holds the history locked for the life of the object. The record has to
// be added before the lock, since the destructor removes the last record when nothing changed.
TMainForm::THistoryStep::THistoryStep(TMainForm& Form, THistorySPRecordType Kind) : FForm(Form) {
  FForm.HistoryManager->AddRecord(Kind);
  FForm.HistoryManager->Lock();
}

TMainForm::THistoryStep::~THistoryStep() {
  // A step whose owner never set Changed, through an early return or an exception, takes its
  // record back. This happens before the unlock, and the undo and redo state is refreshed last so
  // that it sees the final list.
  if (!Changed && FForm.HistoryManager->Locked()) FForm.HistoryManager->DelLastRecord();
  FForm.HistoryManager->Unlock();
  FForm.UndoRedoTestEnable();
}

// Runs a command so that no exception from Body travels on into Qt's event loop; one that is not a
// std::exception is reported with a general text.
void TMainForm::RunHandler(const std::function<void()>& Body) {
  try {
    Body();
  } catch (const std::exception& E) {
    ApplicationEventsException(E);
  } catch (...) {
    ApplicationEventsException(Exception(QStringLiteral("Unknown error")));
  }
}

// ---- Copy and cut ----

void TMainForm::MenuItemEditCopyClpbrdClick(QAction*) {
  StopWhatPlays();
  TTimeLineEx* TL = TimeLineEx;
  // A focused text box wins only while it has selected text; with just a cursor in it, the command
  // goes on to the timeline.
  if (QWidget* Box = ClipboardFocusedTextBox(); Box && ClipboardTextSelected(Box)) {
    ClipboardTextCopy(Box);
    return;
  }
  if (!TL) return;
  // Only one kind is copied, in the order layers, tracks, clips. With one overlay and three clips
  // selected, only the overlay reaches the clipboard.
  if (TL->IsLayersSelect() > 0 || TL->IsVideoLayersSelect() > 0)
    TimeLineCopyClpbrdSelectedLayers();
  else if (TL->IsTracksSelect() > 0 || TL->IsRecordsSelect() > 0)
    TimeLineCopyClpbrdSelectedTracks();
  else if (TL->FrameIndex() != -1 && TL->IsSelect() > 0)
    PopupMenuTimeLineCopyClpbrdClick();
}

void TMainForm::MenuItemEditCutClick(QAction*) {
  StopWhatPlays();
  TTimeLineEx* TL = TimeLineEx;
  if (!TL) return;
  // What the clipboard did not take is not deleted.
  if (TL->IsLayersSelect() > 0 || TL->IsVideoLayersSelect() > 0) {
    if (TimeLineCopyClpbrdSelectedLayers()) ButtonDeleteTextClick();
  } else if (TL->IsTracksSelect() > 0 || TL->IsRecordsSelect() > 0) {
    if (TimeLineCopyClpbrdSelectedTracks()) DeleteSelectedTracks();
  } else if (TL->FrameIndex() != -1 && TL->IsSelect() > 0) {
    // The clip branch needs no test here, as the called method copies first and deletes only when
    // that succeeded.
    PopupMenuTimeLineCutClick();
  }
}

// The result tells the cut command whether it may delete: false when no clip is current or
// selected, or when the container could not be put on the clipboard.
bool TMainForm::PopupMenuTimeLineCopyClpbrdClick() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || TL->FrameIndex() < 0) return false;
  const std::vector<int32_t> Selected = ClipboardSelectedFrames(TL);
  if (Selected.empty()) return false;
  return ClipboardPut(this, QStringLiteral("Cut"), [&](TProjectStream& S, TElementDocXML* Root) {
    for (int32_t i : Selected) {
      TFrame* F = TL->FrameList().GetFrame(i);
      // A clip without data is skipped together with its volume map.
      if (!F->DataPointer) continue;
      F->DataPointer->SaveToStream(Root, S);
      WriteFrameVolumeMap(F, Root, S);
    }
  });
}

void TMainForm::PopupMenuTimeLineCutClick() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !Editor || TL->FrameIndex() < 0) return;
  // Stays set through the copy, the deletion and the refresh, and is reset at the end.
  StoryboardBatchEdit = true;
  {
    // ClipboardPut opens a bracket of its own inside this one, so the overlay update calls nest
    // here.
    TClipboardPlxBracket Bracket(this);
    bool Refresh = false;
    try {
      if (PopupMenuTimeLineCopyClpbrdClick()) {
        // Set before the deletion, so that one that throws halfway still gets the refresh. A copy
        // that returns false leaves it unset, and the project is then not marked as modified.
        Refresh = true;
        TimeLineDeleteSelectedFrames();
      }
    } catch (...) {
      Refresh = true;
    }
    // The project follows the timeline also when the copy or the deletion failed.
    if (Refresh) {
      try {
        Editor->MoveItem();
        Editor->Modified = true;
        UpdateStatusBar();
        const int32_t Count = TL->FrameList().Count();
        if (Count > 0) {
          // The inner catch swallows errors so that the unlock below is always reached once the
          // window is locked.
          LockWindowUpdateNested(this);
          try {
            TimeLineClick(TL);
            // The current index may lie past the end after the deletion. With ten clips cut down
            // to seven, an index of 8 is above 6, so clip 6 is selected.
            if (TL->FrameIndex() > Count - 1) TL->SelectFrame(Count - 1, false, true);
            InitTimesOffset();
            TL->Resize();
            LoadVideo();
          } catch (...) {
          }
          LockWindowUpdateNested(nullptr);
        }
      } catch (...) {
      }
    }
    // Reached also after a failed copy, deletion or refresh, because the handlers above let
    // nothing through. The bracket is still open, so the flag and both times are reset before
    // PLXUpdated runs.
    StoryboardBatchEdit = false;
    FPlxPrevTime = -1;
    FPlxNextTime = -1;
  }
}

bool TMainForm::TimeLineCopyClpbrdSelectedLayers(bool ActiveOnly) {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || (TL->IsLayersSelect() == 0 && TL->IsVideoLayersSelect() == 0)) return false;
  return ClipboardPut(this, QStringLiteral("CutLayer"), [&](TProjectStream& S, TElementDocXML* Root) {
    // Overlay tracks come first, then video layers, both under the one root; ActiveOnly is handed
    // on to each item.
    for (TlayersList* List : {&TL->LayerLayers(), &TL->LayerVideoLayers()})
      for (int32_t i = 0; i < List->Count(); ++i)
        if (TLayerTrack* T = List->GetLayer(i); T && T->Select()) WriteLayerItem(*T, Root, S, ActiveOnly);
  });
}

bool TMainForm::TimeLineCopyClpbrdSelectedTracks() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || (TL->IsTracksSelect() == 0 && TL->IsRecordsSelect() == 0)) return false;
  return ClipboardPut(this, QStringLiteral("CutMusic"), [&](TProjectStream& S, TElementDocXML* Root) {
    for (TTrackList* List : {&TL->LayerMusic(), &TL->LayerRecords()})
      for (int32_t i = 0; i < List->Count(); ++i)
        if (TMusicTrack* T = List->GetTrack(i); T && T->Select()) WriteTrackItem(*T, Root, S);
  });
}

// ---- Paste ----

int32_t TMainForm::PasteLayersFromClipboard(TProjectStream& S, const std::function<void()>& Place) {
  // Returns the number of layers pasted, and 0 without touching the history when the timeline has
  // no clips.
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !Editor || !HistoryManager || TL->FrameList().Count() == 0) return 0;
  THistoryStep Step(*this, hssrtOnlyLayers);
  int32_t Pasted = 0;
  {
    TClipboardPlxBracket Bracket(this);
    Pasted = PasteLayersFromStream(S, PlxView(), *TL);
    // Place lets a caller position the new layers inside the same overlay update; it may be empty
    // and is not called when nothing was pasted.
    if (Pasted > 0 && Place) Place();
  }
  if (Pasted > 0) {
    {
      // The paste has closed its own update by now; the settings and the template are saved in a
      // second one.
      TClipboardPlxBracket Bracket(this);
      SettingsPanelToText(false);
      SaveTemplate();
    }
    // A selected overlay track takes precedence over a selected video layer; T is null when
    // neither has a valid index.
    TLayerTrack* T = TL->IsLayersSelect() >= 1 && TL->LayerIndex() >= 0 ? TL->LayerLayers().GetLayer(TL->LayerIndex())
                     : TL->IsVideoLayersSelect() > 0 && TL->VideoLayerIndex() >= 0
                         ? TL->LayerVideoLayers().GetLayer(TL->VideoLayerIndex())
                         : nullptr;
    if (T && T->IsComplex()) UpdateLayerComponents();
    if (T && T->Censors && T->Censors->Count() > 0 && !dynamic_cast<TVideoLayerTrack*>(T))
      if (auto* Picture = dynamic_cast<TPlxLayerPicture*>(T->GetPlxLayerFromIndex(0))) {
        // An overlay picture with censor areas has its image reloaded before the preview layer is
        // updated from it; video layers are excluded by the cast above.
        Picture->BeginUpdate();
        Picture->Image()->ReloadImageEn(true);
        Picture->EndUpdate(2);
        UppadePreviewLayer(Picture, T);
        if (PlxProjectView) PlxProjectView->update();
      }
    Editor->Modified = true;
    Step.Changed = true;
    TL->InvalidateComponent(false);
  }
  return Pasted;
}

void TMainForm::MenuItemEditPasteClick(QAction*) {
  TTimeLineEx* TL = TimeLineEx;
  TProjectStream S;
  // The container is tried before the text box, the reverse of the copy command, so a focused box
  // receives text only when no container could be loaded.
  if (!S.LoadFromClipboard()) {
    if (QWidget* Box = ClipboardFocusedTextBox()) ClipboardTextPaste(Box);
    return;
  }
  TElementDocXML* Root = S.GetRoot();
  if (!Root || !TL || !Editor || !HistoryManager) return;
  if (Root->Name() == QStringLiteral("CutLayer")) {
    PasteLayersFromClipboard(S, nullptr);
  } else if (Root->Name() == QStringLiteral("CutMusic")) {
    THistoryStep Step(*this, hssrtOnlyTracks);
    // Tracks of either lane land in the music lane.
    const int32_t Pasted = PasteTracksFromStream(S, *TL, TL->LayerMusic());
    if (Pasted > 0) {
      TL->Resize();
      UpdateVolumeMapMaxDuration();
      // Qt sends a resize event only when the size really changes, so the width grows by one
      // pixel, for example from 1200 to 1201.
      TL->resize(TL->width() + 1, TL->height());
      Editor->Modified = true;
      TL->InvalidateComponent(false);
      Step.Changed = true;
    }
  } else {
    // Any other root goes to the clip paste, which is not given the stream loaded here.
    PopupMenuTimeLinePasteClick(nullptr);
  }
}

// ---- Clear ----

void TMainForm::MenuItemEditClearClick(QAction*) {
  StopWhatPlays();
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !Editor || !HistoryManager) return;
  if (ShowMessageBox(TxtClipConfirmDeleteAllClips, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // Created after the confirmation, so a refusal leaves no undo record.
  THistoryStep Step(*this, thssrtStandard);
  // Set at once, unlike in the paste commands, so the record is kept even if a later step throws.
  Step.Changed = true;
  if (PlxProjectView) PlxProjectView->hide();
  if (ImageLogo) ImageLogo->show();
  // The timer, the players and the thumbnail thread are halted before the clips they may be using
  // are removed.
  if (TimerView) TimerView->SetEnabled(false);
  PlayersStop();
  if (fPlayerVideoLayers) fPlayerVideoLayers->PlayersStop(true);
  ThumbnailThreadPause();
  // Resumes the thumbnails on every way out. Declared after Step, it is destroyed first, so they
  // resume before the history is unlocked.
  struct TResume {
    ~TResume() { ThumbnailThreadResume(); }
  } Resume;
  TL->Clear();
  TL->Resize();
  TL->Repaint();
  // Clearing the clip list leaves the project its name and its attached sound.
  const QString Name = Editor->Name;
  // A copy rather than a reference, because the list must survive Editor->Clear().
  const std::vector<TAudioFile> Audio = Editor->AudioList->AudioFiles;
  Editor->Clear();
  Editor->Name = Name;
  Editor->AudioList->AudioFiles = Audio;
  InitTimesOffset();
  UpdateStatusBar();
  UpdateProgressBar();
  TL->SetTimePosition(0);
  OutVideoPosition(0);
  SpeedButtonsToolsTestEnable();
  ButtonImportFilesClick();
  Editor->SetLayersData(QString());
  {
    // The lock covers only the removal of the view's layers and is released before the template is
    // loaded.
    std::lock_guard<std::recursive_mutex> Lock(CS_UpdateLayer);
    ClearViewLayers(PlxView());
  }
  LoadPlxTemplateFromString(false, QString());
  TL->Resize();
  SaveTemplate();
  // Set last, after the clearing and reloading above.
  Editor->Modified = true;
}
