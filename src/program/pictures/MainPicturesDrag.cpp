// Dragging catalogue pictures from the pictures page onto the overlay canvas (a sticker whose corner
// lies at the drop point) or the timeline (a sticker from the time under the drop point).
#include <QApplication>
#include <QFileInfo>
#include <algorithm>

#include "program/window/Main.h"
#include "program/window/MainPageParts.h"
#include "services/tracking/TrackingSDK.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/ImageScrollBar.h"
#include "controls/DragWindow.h"
#include "foundation/Utils.h"
#include "foundation/DesktopShell.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "foundation/DesktopShell.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxProject.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "platform/raster/GifImage.h"

namespace {

// A press becomes a drag once the pointer has moved more than 3 pixels on either axis, so shorter
// movements remain a plain click.
constexpr int32_t DragThreshold = 3;

// The result is null for a null view, for a view with no pages and for a first item of another
// type, so callers need only one check.
TPlxPage* FirstPage(TPlxView* View) {
  return View && View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
}

}  // namespace

// The press only records what the later handlers read: the picture's index, whether it may be
// dragged, the grab offset and the press position. Nothing is dragged until
// BrowserPicturesDragMove sees enough movement.
void TMainForm::BrowserPicturesMouseDown(int32_t X, int32_t Y, TMouseButton Button, TShiftState Shift) {
  if (!BrowserPictures) return;
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
  if ((Button == mbLeft || Button == mbRight) && !Shift.testFlag(ssShift) && !Shift.testFlag(ssCtrl)) {
    const int32_t item = BrowserPictures->ImageAtPos(X, Y);
    // Empty space is stored as -2, which keeps it apart from the -1 that BrowserPicturesDragMove
    // tests for.
    FDragPictureIndex = item < 0 ? -2 : item;
    if (item >= 0) {
      BrowserPictures->SetSelectedImage(item);
      FPicturesNewPos = item >= 1;  // the add-your-own tile is no picture to drag
      // The offset of the pointer inside the thumbnail: a press at X 130 on a picture whose left
      // edge is at 100 gives 30. The drop code subtracts it again to find the left edge of what is
      // dropped.
      if (Button != mbRight) FPicturesGrab = QPoint(X - BrowserPictures->ImageX(item), Y - BrowserPictures->ImageY(item));
    }
  }
  FPicturesDownPos = QPoint(X, Y);
}

// Runs in two phases. While a press is armed, it waits for the threshold, and the first move
// beyond it opens the drag. Later moves go to BrowserDragFollow, which returns at once when no
// drag is under way.
void TMainForm::BrowserPicturesDragMove(int32_t X, int32_t Y) {
  if (!BrowserPictures) return;
  const QPoint global = BrowserPictures->viewport()->mapToGlobal(QPoint(X, Y));
  if (FPicturesNewPos && !DragFromBrowser) {
    // After a press at (100, 50), a move to (103, 47) is still a click, while (104, 50) starts the
    // drag.
    DragFromBrowser = std::abs(X - FPicturesDownPos.x()) > DragThreshold || std::abs(Y - FPicturesDownPos.y()) > DragThreshold;
    if (!DragFromBrowser) return;
    StopPictureGifDemo();
    // The overlay lanes are highlighted as the target only with this option on. The
    // TBrowserDragRelease constructor takes the highlight off whatever the option says.
    if (ProgramOptions.TimelineSelectTrack && TimeLineEx && TimeLineEx->TimeLineBlock &&
        TimeLineEx->TimeLineBlock->LayerLayers)
      TimeLineEx->TimeLineBlock->LayerLayers->SetSelected(true);
    BrowserPicturesTag = 1;
    DragBrowserIndex = FDragPictureIndex;
    if (FDragPictureIndex == -1) return;
    BrowserDragBegin(*this, BrowserPictures, FDragPictureIndex, global, FPicturesGrab);
    return;
  }
  BrowserDragFollow(*this, BrowserPictures, global, FPicturesGrab);
}

// A guard for the length of the mouse release: the highlight goes at once, while the drag flags
// stay readable until the destructor, after the drop has been handled.
TBrowserDragRelease::TBrowserDragRelease(TMainForm& AW) : W(AW) {
  if (W.TimeLineEx && W.TimeLineEx->TimeLineBlock && W.TimeLineEx->TimeLineBlock->LayerLayers)
    W.TimeLineEx->TimeLineBlock->LayerLayers->SetSelected(false);
}

// Runs on each way out of the release handler, a thrown exception included, so that no later mouse
// move is taken for part of this drag.
TBrowserDragRelease::~TBrowserDragRelease() {
  if (W.TimeLineEx) W.TimeLineEx->StopMoving();
  W.FPicturesNewPos = false;
  W.DragFromBrowser = false;
}

void BrowserDragBegin(TMainForm& W, TImageEnMView* Browser, int32_t Index, const QPoint& Global, const QPoint& Grab) {
  W.PicturesBringLayerLanesIntoView();
  W.BrowserDragWindowShow(Browser, Index, Global, Grab);
  Browser->viewport()->setCursor(Qt::DragCopyCursor);
}

void BrowserDragFollow(TMainForm& W, TImageEnMView* Browser, const QPoint& Global, const QPoint& Grab) {
  if (!W.DragFromBrowser) return;
  // Without a drag window there is nothing to move or drop, and clearing the flag makes the mouse
  // release skip the drop.
  if (!FormDrag) {
    W.DragFromBrowser = false;
    return;
  }
  W.BrowserDragWindowMove(Global, Grab);
  if (W.TimeLineEx) {
    // The horizontal position comes from the drag window's left edge and the height from the
    // pointer, so the sticker's start follows the picture's edge rather than the cursor.
    const QPoint at = W.TimeLineEx->mapFromGlobal(QPoint(FormDrag->x(), Global.y()));
    if (W.TimeLineEx->rect().contains(at)) W.TimeLineEx->StartMoving(mmNewLayer, TPoint(at.x(), at.y()));
  }
  Browser->viewport()->setCursor(Qt::DragCopyCursor);
}

void TMainForm::PicturesBringLayerLanesIntoView() {
  if (!TimeLineEx || !TimeLineEx->TimeLineBlock || !TimeLineEx->VertScrollBar) return;
  TTimeLineBlock& B = *TimeLineEx->TimeLineBlock;
  if (!B.LayerTime || !B.LayerLayers) return;
  // The overlay lanes sit at the top of the scrolled area: hidden above the ruler, or partly so with
  // room below, they come back by scrolling to the top.
  const int32_t R = B.LayerTime->Top + B.LayerTime->Height();
  const int32_t Top = B.LayerLayers->Top, Bottom = Top + B.LayerLayers->Height();
  // With the ruler's bottom at 40 and a timeline 300 high, lanes from -20 to 100 pass the first
  // test (100 is not below 75) but meet the second (-20 < 40 and 100 < 248), so the view scrolls
  // up. Lanes reaching down to 248 or further stay where they were scrolled.
  if (Bottom < R + 35 || (Top < R && Bottom < TimeLineEx->height() - R - 12)) {
    TimeLineEx->VertScrollBar->SetPosition(0);
    TimeLineEx->InvalidateComponent(false);
  }
}

void TMainForm::BrowserPicturesMouseUp(int32_t X, int32_t Y) {
  if (!BrowserPictures) return;
  BrowserPicturesTag = 0;
  // Built before the drag test, so that a plain click also disarms FPicturesNewPos.
  const TBrowserDragRelease release(*this);
  if (!DragFromBrowser) return;
  const int32_t index = FDragPictureIndex;
  QRect box;
  int32_t x = 0;
  const TBrowserDrop drop = BrowserDropTarget(*this, BrowserPictures, QPoint(X, Y), FPicturesGrab, box, x);
  if (drop == TBrowserDrop::Canvas) PicturesCanvasDrop(index, box);
  if (drop == TBrowserDrop::Timeline) PicturesTimelineDrop(index, x);
  BrowserPictures->SetSelectedImage(index);
}

// The canvas is tried before the timeline and is hit by the box's top left corner, not by the
// pointer. Box ends in canvas coordinates only for a Canvas result, otherwise in screen ones, and
// TimelineX is written only for a Timeline result.
TBrowserDrop BrowserDropTarget(TMainForm& W, TImageEnMView* Browser, const QPoint& At, const QPoint& Grab, QRect& Box,
                               int32_t& TimelineX) {
  Browser->viewport()->setCursor(Qt::ArrowCursor);
  const QPoint global = Browser->viewport()->mapToGlobal(At);
  // The drop box: the drag window's, else a thumbnail's size at the pointer.
  Box = QRect(global.x() - Grab.x(), global.y() - 20, 109, 40);
  // The geometry is copied before EffectsDragWindowFree; from there on FormDrag is no longer
  // consulted.
  if (FormDrag) Box = FormDrag->geometry();
  W.EffectsDragWindowFree();
  if (W.PlxProjectView && W.PlxProjectView->isVisible()) {
    const QPoint corner = W.PlxProjectView->mapFromGlobal(Box.topLeft());
    if (W.PlxProjectView->rect().contains(corner)) {
      Box = QRect(corner, Box.size());
      return TBrowserDrop::Canvas;
    }
  }
  if (W.TimeLineEx) {
    const QPoint at = W.TimeLineEx->mapFromGlobal(QPoint(global.x() - Grab.x(), global.y()));
    if (at.x() >= 0 && at.y() >= 0 && at.x() <= W.TimeLineEx->width() && at.y() <= W.TimeLineEx->height()) {
      TimelineX = at.x();
      return TBrowserDrop::Timeline;
    }
  }
  return TBrowserDrop::None;
}

// Gives the path below the catalogue folder, or the bare file name when nothing or an absolute
// path is left. With a folder of /cat/, /cat/animals/fox.png becomes animals/fox.png, while
// /home/me/fox.png becomes fox.png, so a user's own folders are not reported.
QString TMainForm::PictureUsageValue(const QString& File) {
  QString value = File;
  value.remove(PicturesCatalogueFolder());
  value = value.trimmed();
  if (value.isEmpty() || QFileInfo(value).isAbsolute()) value = QFileInfo(File).fileName();
  return value;
}

// True means that the message has already been shown, so callers just stop. The cheap tests come
// first, and the file is read only for a GIF in a project already over the limit.
bool TMainForm::PictureRefusedByGifLimit(const QString& File) {
  if (QFileInfo(File).suffix().toLower() != QLatin1String("gif")) return false;
  // Only the view is measured, not the new file, so the picture that takes the project over the
  // limit is still accepted and the next one is refused.
  if (CalcGifLayersMemory(PlxView()) <= GifLayersMemoryLimit) return false;
  TGifInfo info;
  // An unreadable GIF or one with a single image does not count as animated and passes.
  if (!ReadGifInfo(File, info) || info.ImageCount < 2) return false;
  QString text = TxtToolsCannotAddFileNoResources;
  MsgBox(text.replace(QStringLiteral("%s"), QFileInfo(File).fileName()), MB_ICONINFORMATION);
  return true;
}

void TMainForm::PicturesCanvasDrop(int32_t Index, const QRect& Box) {
  TPlxView* view = PlxView();
  TPlxPage* page = FirstPage(view);
  if (!view || !page || !HistoryManager || !BrowserPictures || Index < 1 || Index >= BrowserPictures->ImageCount())
    return;
  const QString file = BrowserPictures->ImageBottomText(Index);
  if (!QFileInfo(file).isFile()) return;
  const TFloatPoint s = view->ViewScale();
  // Box is in canvas pixels and the layer in page units: at a scale of 0.5, pixel 200 is unit 400.
  // A zero scale leaves the value undivided.
  const float x = s.X != 0 ? float(Box.x()) / s.X : float(Box.x());
  const float w = s.X != 0 ? float(Box.width()) / s.X : float(Box.width());
  const float y = s.Y != 0 ? float(Box.y()) / s.Y : float(Box.y());
  const float h = s.Y != 0 ? float(Box.height()) / s.Y : float(Box.height());
  const TFloatPoint pageSize = view->Format() ? view->Format()->Size() : TFloatPoint(0, 0);
  if (x < -w || y < -h || x > pageSize.X || y > pageSize.Y) return;
  // The animated-picture limit holds for drops too, before any step is taken.
  if (PictureRefusedByGifLimit(file)) return;
  TTrackingAPI::SendEvent(QStringLiteral("AddPicture"), PictureUsageValue(file));
  // The record is taken before the project changes, and the history then stays locked for the
  // whole drop; both the normal and the exception path unlock it.
  HistoryManager->AddRecord(hssrtOnlyLayers);
  HistoryManager->Lock();
  LockWindowUpdateNested(this);
  TPlxLayerPicture* layer = nullptr;
  try {
    PreparePLXUpdate();
    view->BeginUpdate();
    try {
      layer = NewPictureLayer(page, file, false);
      if (layer) {
        layer->SetSticker(true);
        layer->BeginUpdate();
        const TFloatRect at = layer->Position();
        layer->SetPosition(TFloatRect(x, y, x + at.Width(), y + at.Height()));
        layer->Image()->SetAutoProp(true);
        view->SelectLayer(layer, false);
        layer->EndUpdate(0);
        // The size is read again after EndUpdate, as it may differ from the one set above, and the
        // top left corner is put back on the drop point.
        const TFloatRect fitted = layer->Position();
        layer->SetPosition(TFloatRect(x, y, x + fitted.Width(), y + fitted.Height()));
        if (Editor) Editor->Modified = true;
      }
    } catch (...) {
      view->EndUpdate(0);
      throw;
    }
    view->EndUpdate(0);
    PLXUpdated();
    if (layer) {
      BrowserPictures->SetSelectedImage(Index);
      BrowserStickersClick();
      // At least one unit of the layer stays on the page.
      const TFloatRect r = layer->Position();
      if (r.Right < 1 || r.Bottom < 1) {
        view->BeginUpdate();
        layer->BeginUpdate();
        // A layer 100 wide whose right edge is at -5 gets left = 1 - 100 = -99, which puts its
        // right edge at 1.
        const float left = r.Right < 1 ? 1 - r.Width() : r.Left, top = r.Bottom < 1 ? 1 - r.Height() : r.Top;
        layer->SetPosition(TFloatRect(left, top, left + r.Width(), top + r.Height()));
        layer->EndUpdate(0);
        view->EndUpdate(0);
      }
      LockWindowUpdateNested(nullptr);
      AddLayerTrackAtCursor(layer, 7000, true);
      if (!layer->Image()->AnimatedGIF()) layer->SetProp(false);
      SaveTemplate();
      UpdateLayerComponents();
    } else {
      LockWindowUpdateNested(nullptr);
      // No layer was made, so the record added above would be an undo step that changes nothing.
      HistoryManager->DelLastRecord();
    }
  } catch (...) {
    LockWindowUpdateNested(nullptr);
    HistoryManager->Unlock();
    UndoRedoTestEnable();
    throw;
  }
  HistoryManager->Unlock();
  UndoRedoTestEnable();
}

void TMainForm::PicturesTimelineDrop(int32_t Index, int32_t X) {
  if (!TimeLineEx || !BrowserPictures || Index < 1 || Index >= BrowserPictures->ImageCount()) return;
  const QString file = BrowserPictures->ImageBottomText(Index);
  // A refused animated picture leaves no step and no moved cursor.
  if (!QFileInfo(file).isFile() || PictureRefusedByGifLimit(file)) return;
  TTrackingAPI::SendEvent(QStringLiteral("AddPicture"), PictureUsageValue(file));
  // Kept at zero or more because std::clamp needs its lower bound not to exceed the upper one.
  // Without an editor the sticker starts at 0.
  const int64_t duration = Editor ? std::max<int64_t>(0, Editor->ProjectDuration()) : 0;
  const int64_t t = std::clamp<int64_t>(TimeLineEx->GetTimeForPosition(X), 0, duration);
  AddStickerFromBrowser(Index, t);
}
