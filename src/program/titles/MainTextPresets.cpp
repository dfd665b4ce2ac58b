// The text styles of the titles page: a style applied to a text layer, and new styled text layers
// added by a double click (centred, at the timeline cursor) or by dragging a style onto the overlay
// canvas (at the drop box) or onto the timeline (from the time under the drop point). Each addition
// is one undo step: the layer with its 7000 ms overlay track.
#include <QApplication>
#include <QFileInfo>
#include <QListWidget>
#include <algorithm>
#include <cmath>

#include "program/window/Main.h"
#include "program/window/MainPageParts.h"
#include "engine/overlay/TextStyles.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "services/tracking/TrackingSDK.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/PosBar.h"
#include "controls/DragWindow.h"
#include "foundation/Utils.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFormat.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxStroke.h"
#include "plx/PlxView.h"

namespace {

// A press must move more than 3 pixels on one axis before it counts as a drag: 3 pixels is still a
// click, 4 starts the drag.
constexpr int32_t TextDragThreshold = 3;
constexpr int64_t TextLayerLength = 7000;

const QString TextNeedsClipsMessage =
    QStringLiteral("Пожалуйста, добавьте слайды, видео или фотографии в проект.\n   ");

// Null for a null view, a view with no pages, or a first page of another type, so callers need to
// test only the returned page.
TPlxPage* FirstTextPage(TPlxView* View) {
  return View && View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
}

// Frees a layer that was made but never got its track.
void DropUntrackedLayer(TPlxView* View, TPlxLayer* Layer, std::recursive_mutex& Lock) {
  if (!View || !Layer) return;
  // The lock is held from the deselection to the Free, so code that takes the same mutex never
  // meets a half-removed layer.
  std::lock_guard<std::recursive_mutex> Guard(Lock);
  // The deselection comes before the Free, while the pointer is still valid, so the view's
  // selection does not keep a freed layer.
  View->DeSelectLayer(Layer, false);
  Layer->SetDelete(true);
  Layer->Free();
}

}  // namespace

// ---- Styles ----

QString TMainForm::TextStyleFileOfItem(TImageEnMView* Browser, int32_t Index) const {
  // An index of -1, as when nothing is selected, or one past the end gives an empty file name
  // instead of reaching into the browser.
  if (!Browser || Index < 0 || Index >= Browser->ImageCount()) return QString();
  return TextStyleFileOf(Browser->ImageFileName(Index));
}

// The event is sent and the sender recorded before the null test, so both happen even without a
// layer. The result tells TextCanvasDrop whether its undo step changed anything.
bool TMainForm::ApplyTextStyle(TPlxLayerText* Layer, const QString& FileName) {
  TTrackingAPI::SendEvent(QStringLiteral("EdText"), QStringLiteral("Style"));
  fOldEdTextSender = BrowserTextStyle;
  if (!Layer) return false;
  // The three callbacks open the update bracket, close it, and refresh the panel. In the refresh
  // the panel is filled from the layer's settings first and only then applied to the layer; the
  // other way round, old panel values would overwrite the style.
  return ApplyTextStyleFile(*Layer, FileName, AppPath, false,
                     {[this] { PreparePLXUpdate(); }, [this] { PLXUpdated(); },
                      [this] {
                        SettingsTextToPanel();
                        ApplyTextPanelToLayer(true, false);
                      }});
}

// Works on the active layer and does nothing when that is not a text layer. Unlike ApplyTextStyle
// it sends no event, leaves the recorded sender alone and returns no result.
void TMainForm::ApplyTextStyleToActiveLayer(const QString& FileName) {
  auto* layer = PlxProjectView ? dynamic_cast<TPlxLayerText*>(PlxProjectView->GetActiveLayer()) : nullptr;
  if (!layer) return;
  ApplyTextStyleFile(*layer, FileName, AppPath, true,
                     {[this] { PreparePLXUpdate(); }, [this] { PLXUpdated(); },
                      [this] {
                        SettingsTextToPanel();
                        ApplyTextPanelToLayer(true, false);
                      }});
}

void TMainForm::BrowserAddTextClick() {
  if (!BrowserAddText) return;
  // A tag of 1, set when a drag starts, makes this call clear the tag and do nothing else. Code
  // that wants the style applied must therefore set the tag to 0 before calling.
  if (BrowserAddTextTag == 1) {
    BrowserAddTextTag = 0;
    return;
  }
  BrowserAddText->viewport()->update();
  const int32_t selected = BrowserAddText->SelectedImage();
  if (selected >= 0 && Editor) Editor->TextStyleCurIndex = selected;
  if (PlxProjectView && dynamic_cast<TPlxLayerText*>(PlxProjectView->GetActiveLayer())) {
    try {
      ApplyTextStyleToActiveLayer(TextStyleFileOfItem(BrowserAddText, selected));
    } catch (...) {
      // The index is set again on the failing path as well as after a success, so
      // TextStyleCurIndex ends at the clicked style whatever the style code did to it.
      if (Editor) Editor->TextStyleCurIndex = selected;
      BrowserAddTextTag = 0;
      throw;
    }
    if (Editor) Editor->TextStyleCurIndex = selected;
  }
  BrowserAddTextTag = 0;
}

// ---- New text layers ----

TPlxLayerText* TMainForm::NewTextLayer(TPlxPage* Page) {
  // An optional hook, run before anything is created: an exception from it leaves no layer behind
  // to clean up.
  if (TextLayerCreateProbe) TextLayerCreateProbe();
  TPlxLayerText* layer = TPlxLayerText::Create(Page);
  layer->BeginUpdate();
  try {
    // The caption first, so that the default box takes its proportions.
    layer->Text()->SetHAlign(tah_Center);
    layer->Text()->SetText(TxtMediaCaptionText);
    // Prop stays off while the default box, shadow and stroke are set, and goes back on as the
    // last step before EndUpdate.
    layer->SetProp(false);
    layer->DefaultLocation(0.24f, 0.24f);
    if (TPlxEffectShadow* shadow = TextLayerShadow(*layer)) {
      shadow->SetPersent(true);
      // The size is the length of the diagonal offset set on the next line: sqrt(0.05² + 0.05²) is
      // about 0.0707. Changing the offset means changing this as well.
      shadow->SetSize(static_cast<float>(std::sqrt(2 * 0.05 * 0.05)));
      shadow->SetOffset(TFloatPoint(0.05f, 0.05f));
      shadow->SetSmooth(0.04f);
    }
    // Both divisors are held at 1 or more, so a slider with a zero maximum or no Tag cannot cause
    // a division by zero. Without the slider, 100 and 10 give a width of 2 / 100 / 10 = 0.002.
    const int64_t thickMax = ThickTextConture ? std::max<int64_t>(ThickTextConture->Max(), 1) : 100;
    const int32_t thickTag = ThickTextConture ? std::max(ThickTextConture->property("Tag").toInt(), 1) : 10;
    layer->Stroke()->SetPersent(true);
    layer->Stroke()->SetWidth(static_cast<float>(2.0 / double(thickMax) / thickTag));
    layer->SetHitAlpha(false);
    layer->SetProp(true);
  } catch (...) {
    layer->EndUpdate(0);
    throw;
  }
  layer->EndUpdate(0);
  return layer;
}

bool TMainForm::TextLayerNeedsClips() {
  // True means that the user has already been told and the caller must stop; the callers return at
  // once on it.
  if (ClipCount() > 0) return false;
  MsgBox(TextNeedsClipsMessage, MB_ICONINFORMATION);
  return true;
}

void TMainForm::ButtonAddTextClick() {
  TPlxView* view = PlxView();
  TPlxPage* page = FirstTextPage(view);
  if (!view || !page) return;
  TPlxLayerText* layer = nullptr;
  // The variable bracket is true while PreparePLXUpdate still waits for its PLXUpdated; the code
  // after the try block closes it only in that case.
  bool tracked = false, failed = false, bracket = true;
  PreparePLXUpdate();
  LockWindowUpdateNested(this);
  try {
    view->BeginUpdate();
    try {
      layer = NewTextLayer(page);
      view->SelectLayer(layer, false);
    } catch (...) {
      view->EndUpdate(0);
      throw;
    }
    view->EndUpdate(0);
    SettingsTextToPanel();
    if (Editor) Editor->Modified = true;
    // Cleared before the call, so an exception inside PLXUpdated does not lead to a second call
    // below.
    bracket = false;
    PLXUpdated();
    if (PlxProjectView->GetActiveLayer()) {
      if (HistoryManager) HistoryManager->Lock();
      PlxProjectViewMouseUp(nullptr, mbLeft, TShiftState(ssShift), 0, 0);
    }
    // BrowserAddTextClick takes its style from the browser's selection, so the current style index
    // is selected first. The new layer is already the active one and receives that style.
    if (BrowserAddText && Editor) BrowserAddText->SetSelectedImage(Editor->TextStyleCurIndex);
    BrowserAddTextClick();
    tracked = AddLayerTrackAtCursor(layer, TextLayerLength, true) != nullptr;
  } catch (...) {
    failed = true;
  }
  // Every bracket closes on every way out; a layer left without its track goes again.
  if (bracket) PLXUpdated();
  if (failed && layer && !tracked) {
    DropUntrackedLayer(view, layer, CS_UpdateLayer);
    SaveTemplate();
  }
  // The window paints again before the message box opens over it.
  LockWindowUpdateNested(nullptr);
  if (failed) MsgBox(QStringLiteral("Не удалось добавить текст."), MB_ICONINFORMATION);
  ApplyTextPanelToLayer(false, false);
}

void TMainForm::BrowserAddTextDblClick() {
  if (!BrowserAddText || !HistoryManager || !TimeLineEx) return;
  if (TextLayerNeedsClips()) return;
  AddTextLayerStep([this] {
    // The selection is read before the addition and put back after it, because ButtonAddTextClick
    // and the code it calls work on the same selection.
    const int32_t selected = BrowserAddText->SelectedImage();
    if (Editor) Editor->TextStyleCurIndex = selected;
    BrowserAddTextTag = 0;
    ButtonAddTextClick();
    BrowserAddText->SetSelectedImage(selected);
  });
}

void TMainForm::AddTextLayerStep(const std::function<void()>& Body) {
  // The caller must have checked TimeLineEx. The layer count before and after Body decides whether
  // an undo step is kept, so Body needs no return value.
  const int32_t before = TimeLineEx->LayerLayers().Count();
  THistoryStep step(*this, hssrtOnlyLayers);
  LockWindowUpdateNested(this);
  // The handler is detached during the addition, so selection changes made on the way do not run
  // TimeLineUnSelectLayer.
  TimeLineEx->SetOnUnSelectLayer(nullptr);
  // Puts the handler back and releases the window on normal exit and on an exception alike. Its
  // scope closes before the count is compared, so the dialog below opens with the window painting
  // and the handler attached.
  struct TFinally {
    TMainForm* W;
    ~TFinally() {
      W->TimeLineEx->SetOnUnSelectLayer([W = W](TObject* Sender) { W->TimeLineUnSelectLayer(Sender); });
      LockWindowUpdateNested(nullptr);
    }
  };
  {
    TFinally finally{this};
    Body();
  }
  // An addition that added nothing leaves no undo step.
  step.Changed = TimeLineEx->LayerLayers().Count() != before;
  if (step.Changed) ShowAfterAddTextLayerDialog();
}

// ---- Dragging a style ----

void TMainForm::BrowserAddTextMouseDown(int32_t X, int32_t Y, TMouseButton Button, TShiftState Shift) {
  if (!BrowserAddText) return;
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
  // Presses with Shift or Ctrl and the second press of a double click do not arm a drag; a double
  // click has its own handler.
  if ((Button == mbLeft || Button == mbRight) && !Shift.testFlag(ssShift) && !Shift.testFlag(ssCtrl) &&
      !Shift.testFlag(ssDouble)) {
    FDragTextStyleIndex = BrowserAddText->ImageAtPos(X, Y);
    if (FDragTextStyleIndex >= 0) {
      BrowserAddText->SetSelectedImage(FDragTextStyleIndex);
      FPicturesNewPos = true;
      // The grab point is the press relative to the tile's corner: a press at (130, 20) on a tile
      // at (121, 12) gives (9, 8). The drag start, the moves and the drop target all use it.
      if (Button != mbRight)
        FPicturesGrab = QPoint(X - BrowserAddText->ImageX(FDragTextStyleIndex), Y - BrowserAddText->ImageY(FDragTextStyleIndex));
    }
  }
  // Stored for every press, armed or not; the drag threshold is measured from here.
  FPicturesDownPos = QPoint(X, Y);
}

void TMainForm::BrowserAddTextDragMove(int32_t X, int32_t Y) {
  if (!BrowserAddText) return;
  const QPoint global = BrowserAddText->viewport()->mapToGlobal(QPoint(X, Y));
  if (FPicturesNewPos && !DragFromBrowser) {
    if (std::abs(X - FPicturesDownPos.x()) <= TextDragThreshold && std::abs(Y - FPicturesDownPos.y()) <= TextDragThreshold)
      return;
    if (FDragTextStyleIndex < 0) return;
    DragFromBrowser = true;
    if (ProgramOptions.TimelineSelectTrack && TimeLineEx && TimeLineEx->TimeLineBlock &&
        TimeLineEx->TimeLineBlock->LayerLayers)
      TimeLineEx->TimeLineBlock->LayerLayers->SetSelected(true);
    // While the tag is 1, a BrowserAddTextClick caused by the drag applies no style. The drop code
    // sets it back to 0 before it applies the dropped style.
    BrowserAddTextTag = 1;
    DragBrowserIndex = FDragTextStyleIndex;
    BrowserDragBegin(*this, BrowserAddText, FDragTextStyleIndex, global, FPicturesGrab);
    return;
  }
  BrowserDragFollow(*this, BrowserAddText, global, FPicturesGrab);
}

void TMainForm::BrowserAddTextMouseUp(int32_t X, int32_t Y) {
  if (!BrowserAddText) return;
  // Every release ends the drag, whatever happens to the drop.
  const TBrowserDragRelease release(*this);
  if (!DragFromBrowser) return;
  QRect box;
  int32_t x = 0;
  // The call fills box and x along with the kind of target: a canvas drop uses the box, a timeline
  // drop the x position. With another result the release just ends the drag.
  const TBrowserDrop drop = BrowserDropTarget(*this, BrowserAddText, QPoint(X, Y), FPicturesGrab, box, x);
  if (drop == TBrowserDrop::Canvas) TextCanvasDrop(box);
  if (drop == TBrowserDrop::Timeline) TextTimelineDrop(x);
}

bool TMainForm::CanvasDropBox(const QRect& Box, TFloatRect& Result) const {
  TPlxView* view = PlxProjectView ? PlxProjectView->View() : nullptr;
  if (!view || !FirstTextPage(view)) return false;
  // Dividing by the view scale turns canvas pixels into page units: at scale 0.5 a box at x = 100,
  // 50 wide, becomes x = 200, 100 wide. A zero scale leaves the numbers as they are.
  const TFloatPoint s = view->ViewScale();
  const float x = s.X != 0 ? float(Box.x()) / s.X : float(Box.x());
  const float w = s.X != 0 ? float(Box.width()) / s.X : float(Box.width());
  const float y = s.Y != 0 ? float(Box.y()) / s.Y : float(Box.y());
  const float h = s.Y != 0 ? float(Box.height()) / s.Y : float(Box.height());
  const TFloatPoint page = view->Format() ? view->Format()->Size() : TFloatPoint(0, 0);
  // Only a box wholly off the page is refused. With w = 100, x = -100 still passes and x = -150
  // does not, so a layer may hang over the edge.
  if (x < -w || y < -h || x > page.X || y > page.Y) return false;
  Result = TFloatRect(x, y, x + w, y + h);
  return true;
}

TPlxLayerText* TMainForm::TextLayerAtDrop(const TFloatRect& Box) const {
  TPlxView* view = PlxProjectView ? PlxProjectView->View() : nullptr;
  TPlxPage* page = FirstTextPage(view);
  if (!page) return nullptr;
  // The centre of the drop box decides the hit, so a box that merely overlaps a text layer does
  // not restyle it.
  const float x = (Box.Left + Box.Right) / 2, y = (Box.Top + Box.Bottom) / 2;
  TPlxLayerCollection* layers = page->Layers();
  // Walked from the last layer to the first: where text layers overlap, the later one in the
  // collection is taken. Hidden layers and other layer types are passed over.
  for (int32_t i = layers->Count() - 1; i >= 0; --i) {
    auto* text = dynamic_cast<TPlxLayerText*>(layers->Item(i));
    if (!text || !text->Visible()) continue;
    // The min and max keep the test right for a rectangle whose sides are swapped. Left and top
    // edges belong to the layer, right and bottom edges do not.
    const TFloatRect r = text->Location();
    if (x >= std::min(r.Left, r.Right) && x < std::max(r.Left, r.Right) && y >= std::min(r.Top, r.Bottom) &&
        y < std::max(r.Top, r.Bottom))
      return text;
  }
  return nullptr;
}

// ---- The two category lists' keys ----

void TMainForm::CategoryListKeyDown(QListWidget* List) {
  // Stores the row as it was before the list handles the key. CategoryListKeyUp compares against
  // it to tell a key that moved the row from one pressed at the list's end.
  if (List == ListBoxSimpleTextCtg) FListSimpleTextCtgKeyIndex = List->currentRow();
  if (List == ListBoxTitleCtg) FListTitleCtgKeyIndex = List->currentRow();
}

bool TMainForm::CategoryListKeyUp(QListWidget* List, int32_t Key) {
  if (!List || !ListBoxSimpleTextCtg || !ListBoxTitleCtg) return false;
  const bool fromText = List == ListBoxSimpleTextCtg;
  QListWidget* other = fromText ? ListBoxTitleCtg : ListBoxSimpleTextCtg;
  const int32_t stored = fromText ? FListSimpleTextCtgKeyIndex : FListTitleCtgKeyIndex;
  // Crossing needs the row to have been at the edge before the key went down. A Down that only
  // just reaches the last text row stays in the text list; the next Down crosses over.
  const bool onward = fromText && (Key == Qt::Key_Down || Key == Qt::Key_End) && stored == List->count() - 1;
  const bool back = !fromText && (Key == Qt::Key_Up || Key == Qt::Key_Home) && stored == 0;
  if ((onward || back) && other->isVisible() && other->count() > 0) {
    other->setFocus();
    // The list being left loses its current row, so the two lists never show a choice each after a
    // crossing.
    List->setCurrentRow(-1);
    List->viewport()->update();
    // Down and Up enter the other list at its near end, End and Home at its far end.
    const bool nearEnd = Key == Qt::Key_Down || Key == Qt::Key_Up;
    // Down gives row 0 of the titles and End their last row; Up gives the last row of the texts
    // and Home their row 0.
    const int32_t row = onward == nearEnd ? 0 : other->count() - 1;
    other->setCurrentRow(row);
    ButtonsTitleClick(onward ? 2 : 1);
    return true;
  }
  // A key that moved the choice inside the list chooses as a click does.
  if (List->currentRow() >= 0 && List->currentRow() != stored) ButtonsTitleClick(fromText ? 1 : 2);
  return false;
}

void TMainForm::TextCanvasDrop(const QRect& Box) {
  if (TextLayerNeedsClips()) return;
  TPlxView* view = PlxView();
  TPlxPage* page = FirstTextPage(view);
  TFloatRect box;
  if (!view || !page || !HistoryManager || !BrowserAddText || !CanvasDropBox(Box, box)) {
    BrowserAddTextTag = 0;
    return;
  }
  const int32_t index = FDragTextStyleIndex;
  if (TPlxLayerText* target = TextLayerAtDrop(box)) {
    // A style dropped on a text layer restyles it, one undo step; no layer is added.
    THistoryStep step(*this, hssrtOnlyLayers);
    BrowserAddTextTag = 0;
    if (Editor) Editor->TextStyleCurIndex = index;
    // A style that could not be applied leaves Changed false, so no undo step is kept for the
    // drop.
    step.Changed = ApplyTextStyle(target, TextStyleFileOfItem(BrowserAddText, index));
    if (step.Changed && Editor) Editor->Modified = true;
    return;
  }
  THistoryStep step(*this, hssrtOnlyLayers);
  LockWindowUpdateNested(this);
  TPlxLayerText* layer = nullptr;
  bool tracked = false;
  try {
    PreparePLXUpdate();
    try {
      view->BeginUpdate();
      try {
        layer = NewTextLayer(page);
        layer->BeginUpdate();
        const TFloatRect p = layer->Position();
        // The layer first gets the box's width and a height in its own proportions: a 300 x 60
        // layer in a box 200 wide becomes 40 high. A layer without width takes the box's height.
        const float h = p.Width() > 0 ? box.Width() * p.Height() / p.Width() : box.Height();
        layer->SetPosition(TFloatRect(box.Left, box.Top, box.Left + box.Width(), box.Top + h));
        view->SelectLayer(layer, false);
        layer->EndUpdate(0);
        if (Editor) Editor->Modified = true;
      } catch (...) {
        view->EndUpdate(0);
        throw;
      }
      view->EndUpdate(0);
    } catch (...) {
      PLXUpdated();
      throw;
    }
    PLXUpdated();
    // Cleared so that the BrowserAddTextClick below applies the dropped style to the new, selected
    // layer instead of skipping it.
    BrowserAddTextTag = 0;
    BrowserAddText->SetSelectedImage(index);
    BrowserAddTextClick();
    // The drop box's height, the styled layer's proportions.
    view->BeginUpdate();
    layer->BeginUpdate();
    const TFloatRect p = layer->Position();
    // The position is read again because the style may have changed the proportions. This time the
    // height is fixed: a 400 x 50 layer in a box 80 high becomes 640 wide.
    const float w = p.Height() > 0 ? box.Height() * p.Width() / p.Height() : box.Width();
    layer->SetPosition(TFloatRect(box.Left, box.Top, box.Left + w, box.Top + box.Height()));
    layer->EndUpdate(0);
    view->EndUpdate(0);
    ApplyTextPanelToLayer(true, false);
    BrowserAddTextTag = 1;
    TimeLineEx->SetOnUnSelectLayer(nullptr);
    // Attaches the handler again when the try block is left. On an exception this happens before
    // the catch body runs, so the handler is back when the layer is dropped.
    struct TReattach {
      TMainForm* W;
      ~TReattach() { W->TimeLineEx->SetOnUnSelectLayer([W = W](TObject* Sender) { W->TimeLineUnSelectLayer(Sender); }); }
    } reattach{this};
    tracked = AddLayerTrackAtCursor(layer, TextLayerLength, true) != nullptr;
  } catch (...) {
    // A layer left without its track goes again; the step is dropped with it.
    if (layer && !tracked) {
      DropUntrackedLayer(view, layer, CS_UpdateLayer);
      SaveTemplate();
    }
    BrowserAddTextTag = 0;
    LockWindowUpdateNested(nullptr);
    throw;
  }
  LockWindowUpdateNested(nullptr);
  // Without a track the step counts as unchanged and the dialog does not open.
  step.Changed = tracked;
  if (tracked) ShowAfterAddTextLayerDialog();
}

void TMainForm::TextTimelineDrop(int32_t X) {
  if (!TimeLineEx || !HistoryManager || !BrowserAddText) return;
  if (TextLayerNeedsClips()) return;
  AddTextLayerStep([&] {
    // The duration is never below zero, because std::clamp needs its upper bound to be no less
    // than the lower one. A drop past the end of the project lands on its end.
    const int64_t duration = Editor ? std::max<int64_t>(0, Editor->ProjectDuration()) : 0;
    const int64_t t = std::clamp<int64_t>(TimeLineEx->GetTimeForPosition(X), 0, duration);
    // The track is added at the timeline cursor, so the cursor is moved to the drop time first.
    TimeLineEx->SetTimePosition(t);
    BrowserAddTextTag = 0;
    const int32_t selected = BrowserAddText->SelectedImage();
    if (Editor) Editor->TextStyleCurIndex = selected;
    ButtonAddTextClick();
    // The cursor is set to the drop time once more, in case the addition moved it.
    TimeLineEx->SetTimePosition(t);
    BrowserAddText->SetSelectedImage(selected);
  });
}
