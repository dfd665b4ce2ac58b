// The canvas layer menu: the active layer's text page, its place in the drawing order, cut, copy
// and paste through the program's clipboard, delete.
#include <QAction>
#include <QMenu>
#include <algorithm>

#include "program/window/Main.h"
#include "engine/overlay/OverlayCanvas.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "foundation/AppLog.h"
#include "foundation/ContainerStream.h"
#include "foundation/SimploXML.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

// The item names are the link between the entries added here, the handler table and the lookups in
// PopupMenuPLXPopup, so a renamed item has to change in all three.
void TMainForm::CreateCanvasPopup() {
  PopupMenuPLX = new QMenu(this);
  PopupMenuPLX->setObjectName(QStringLiteral("PopupMenuPLX"));
  ToolsAddItems(PopupMenuPLX, {{"PopupMenuPLXLayerEdit", u"Редактировать"},
                               {"PopupMenuPLXSeparator1", u"-"},
                               {"PopupMenuPLXLevelUp", u"Переместить на уровень выше"},
                               {"PopupMenuPLXLevelDown", u"Переместить на уровень ниже"},
                               {"PopupMenuPLXSeparator2", u"-"},
                               {"PopupMenuPLXLevelForeground", u"Переместить слой на передний план"},
                               {"PopupMenuPLXLevelBackground", u"Переместить слой на задний план"},
                               {"PopupMenuPLXSeparator3", u"-"},
                               {"PopupMenuPLXItemCutLayer", u"Вырезать"},
                               {"PopupMenuPLXItemCopyLayer", u"Копировать"},
                               {"PopupMenuPLXItemPasteLayer", u"Вставить"},
                               {"PopupMenuPLXSeparator4", u"-"},
                               {"PopupMenuPLXButtonDelete", u"Удалить элемент"}});
  // Pairs each command with its method; the separators have none. Delete shares
  // ButtonDeleteTextClick with the cut command.
  const std::pair<const char*, void (TMainForm::*)()> Handlers[] = {
      {"PopupMenuPLXLayerEdit", &TMainForm::PopupMenuPLXLayerEditClick},
      {"PopupMenuPLXLevelUp", &TMainForm::PopupMenuPLXLevelUpClick},
      {"PopupMenuPLXLevelDown", &TMainForm::PopupMenuPLXLevelDownClick},
      {"PopupMenuPLXLevelForeground", &TMainForm::PopupMenuPLXLevelForegroundClick},
      {"PopupMenuPLXLevelBackground", &TMainForm::PopupMenuPLXLevelBackgroundClick},
      {"PopupMenuPLXItemCutLayer", &TMainForm::PopupMenuPLXItemCutLayerClick},
      {"PopupMenuPLXItemCopyLayer", &TMainForm::PopupMenuPLXItemCopyLayerClick},
      {"PopupMenuPLXItemPasteLayer", &TMainForm::PopupMenuPLXItemPasteLayerClick},
      {"PopupMenuPLXButtonDelete", &TMainForm::ButtonDeleteTextClick},
  };
  for (const auto& Entry : Handlers) {
    // Copied to a local so that the lambda captures the pointer by value. The Handlers array is
    // gone by the time an action is triggered.
    void (TMainForm::*Handler)() = Entry.second;
    connect(ToolsItem(PopupMenuPLX, Entry.first), &QAction::triggered, this,
            [this, Handler] { RunHandler([this, Handler] { (this->*Handler)(); }); });
  }
  // Item states are worked out at each opening, because the active layer and the clipboard change
  // between openings.
  connect(PopupMenuPLX, &QMenu::aboutToShow, this, [this] { PopupMenuPLXPopup(); });
}

void TMainForm::PopupMenuPLXPopup() {
  TPlxLayer* A = PlxProjectView->GetActiveLayer();
  const bool Text = dynamic_cast<TPlxLayerText*>(A) != nullptr;
  auto Item = [this](const char* Name) { return ToolsItem(PopupMenuPLX, Name); };
  // The edit item and the separator below it are shown or hidden together, so the menu of a
  // picture layer does not begin with a stray line.
  Item("PopupMenuPLXLayerEdit")->setVisible(Text);
  Item("PopupMenuPLXSeparator1")->setVisible(Text);
  Item("PopupMenuPLXItemPasteLayer")->setEnabled(IsLayerInClipboard());
  TPlxPage* Page = nullptr;
  // This call also fills in Page. If it stays null, the layer count below is 0 and Have is false,
  // which disables edit, cut, copy and delete.
  const int32_t i = ActiveLayerLevel(PlxProjectView->View(), A, Page);
  const bool Have = A && Page;
  const int32_t n = Page ? Page->Layers()->Count() : 0;
  // Each direction is judged from the layer's level and the layer count, using the same move
  // values that PopupMenuPLXLevel passes to MoveLayerLevel.
  for (const auto& [Name, Move] : {std::pair{"PopupMenuPLXLevelBackground", llmBackground},
                                   {"PopupMenuPLXLevelDown", llmDown},
                                   {"PopupMenuPLXLevelForeground", llmForeground},
                                   {"PopupMenuPLXLevelUp", llmUp}})
    Item(Name)->setEnabled(LayerLevelEnabled(Move, i, n));
  // Editing a text layer opens the properties panel: offered once that panel is built.
  Item("PopupMenuPLXLayerEdit")->setEnabled(Have && CommandWindowAvailable(QStringLiteral("PopupMenuPLXLayerEdit")));
  for (const char* Name : {"PopupMenuPLXItemCutLayer", "PopupMenuPLXItemCopyLayer", "PopupMenuPLXButtonDelete"})
    Item(Name)->setEnabled(Have);
}

void TMainForm::PopupMenuPLXLayerEditClick() {
  // Tests the type again because the item's visibility reflects only the moment the menu opened.
  if (dynamic_cast<TPlxLayerText*>(PlxProjectView->GetActiveLayer())) SpeedButtonOptionsClick();
}

// PopupMenuPLXLevel casts these numbers straight to TLayerLevelMove, so they must keep matching
// the values of that enum.
void TMainForm::PopupMenuPLXLevelUpClick() { PopupMenuPLXLevel(3); }
void TMainForm::PopupMenuPLXLevelDownClick() { PopupMenuPLXLevel(1); }
void TMainForm::PopupMenuPLXLevelForegroundClick() { PopupMenuPLXLevel(2); }
void TMainForm::PopupMenuPLXLevelBackgroundClick() { PopupMenuPLXLevel(0); }

// Kind: 0 to the back, 1 one level down, 2 to the front, 3 one level up.
void TMainForm::PopupMenuPLXLevel(int32_t Kind) {
  if (!HistoryManager) return;
  // Recorded before the move so that undo has the old order to return to. The history is then
  // locked for the rest of the command, which makes it one undo step.
  HistoryManager->AddRecord(hssrtOnlyLayers);
  HistoryManager->Lock();
  // Releases the history on each way out, including the rethrow below. The undo and redo state is
  // refreshed after the unlock, not before it.
  struct TUnlock {
    TMainForm* F;
    ~TUnlock() {
      F->HistoryManager->Unlock();
      F->UndoRedoTestEnable();
    }
  } Unlock{this};
  TPlxView* View = PlxProjectView->View();
  // The guard above covers only the history, so this flag and the document's update bracket are
  // reset by hand on both the normal and the failing path.
  FDeletingLayer = true;
  View->BeginUpdate();
  try {
    MoveLayerLevel(View, PlxProjectView->GetActiveLayer(), TLayerLevelMove(Kind));
  } catch (...) {
    View->EndUpdate(2);
    FDeletingLayer = false;
    throw;
  }
  View->EndUpdate(2);
  FDeletingLayer = false;
  // Applies the panel before saving, in the same order as TimerPLXUpdateTimer.
  SettingsPanelToText(false);
  SaveTemplate();
  if (Editor) Editor->Modified = true;
  PlxProjectView->update();
}

void TMainForm::PopupMenuPLXItemCopyLayerClick() {
  // Playback is stopped before copying. The play button's handler toggles, so without the Down
  // test an idle player would be started instead.
  if (ButtonTransitionPlayDown()) ButtonTransitionPlayClick();
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
  // The copy works on the timeline's selection, not on the canvas's active layer, so with no
  // selected track in either lane nothing is copied.
  if (!TimeLineEx || (TimeLineEx->IsLayersSelect() == 0 && TimeLineEx->IsVideoLayersSelect() == 0)) return;
  TimeLineCopyClpbrdSelectedLayers(true);
}

void TMainForm::PopupMenuPLXItemCutLayerClick() {
  if (ButtonTransitionPlayDown()) ButtonTransitionPlayClick();
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
  // Leaving here on an empty selection also keeps the delete step from running without a copy.
  if (!TimeLineEx || (TimeLineEx->IsLayersSelect() == 0 && TimeLineEx->IsVideoLayersSelect() == 0)) return;
  // What the clipboard did not take is not deleted.
  if (TimeLineCopyClpbrdSelectedLayers(true)) ButtonDeleteTextClick();
}

void TMainForm::PopupMenuPLXItemPasteLayerClick() {
  TProjectStream S;
  // Clipboard content that cannot be read, or whose root element is not CutLayer, is ignored
  // without a message.
  if (!S.LoadFromClipboard()) return;
  TElementDocXML* Root = S.GetRoot();
  if (!Root || Root->Name() != QStringLiteral("CutLayer")) return;
  // The callback moves what was pasted to the right-click point. It measures from the active
  // layer, so it relies on the pasted layer being active when it runs.
  PasteLayersFromClipboard(S, [this] {
    TPlxLayer* A = PlxProjectView->GetActiveLayer();
    TTimeLineEx* TL = TimeLineEx;
    if (!A || !TL) return;
    // The right-click point in document units.
    const TFloatPoint Sc = PlxProjectView->ViewScale(), Sh = PlxProjectView->ViewShift();
    // Reverses the view's scale and shift: a click at 250 with shift 50 and scale 0.5 gives 400 in
    // the document. A zero scale would divide by zero, so the raw click position is used then.
    const double X = Sc.X != 0 ? (PLXCursorPos.X - Sh.X) / Sc.X : PLXCursorPos.X;
    const double Y = Sc.Y != 0 ? (PLXCursorPos.Y - Sh.Y) / Sc.Y : PLXCursorPos.Y;
    // A selected track in the layer lane comes first, then the first selected video track. If
    // neither is found, only the active layer is moved.
    TLayerTrack* T = TL->IsLayersSelect() > 0 && TL->LayerIndex() >= 0 ? TL->LayerLayers().GetLayer(TL->LayerIndex())
                                                                        : TL->FirstSelectVideoLayer();
    const TFloatRect At = A->Location();
    // Computed once, before anything moves, because the loop below may move the active layer too.
    // With the click at 400 and the active layer's left edge at 120, dx is 280. A companion layer
    // at 150 then lands at 430, still 30 to the right.
    const float dx = float(X - At.Left), dy = float(Y - At.Top);
    // Adds the same offset to opposite edges, so the layer's size does not change.
    auto Shift = [dx, dy](TPlxLayer* L) {
      const TFloatRect R = L->Location();
      L->BeginUpdate();
      L->SetLocation(TFloatRect(R.Left + dx, R.Top + dy, R.Right + dx, R.Bottom + dy));
      L->EndUpdate(0);
    };
    // The layers of a complex track move together to keep their arrangement. Entries without a
    // layer are skipped.
    if (T && T->IsComplex()) {
      for (const TPlxRec& R : T->FArrPlxData)
        if (R.PlxLayer) Shift(R.PlxLayer);
    } else {
      Shift(A);
    }
  });
}
