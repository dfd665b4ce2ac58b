// The effects page's categories and preset grid: display names, category icons and rows, the grid's
// order, selection, double click and drags onto the timeline and the canvas.
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTextStream>

#include "program/window/Main.h"
#include "controls/CategoryRows.h"
#include "engine/content/ActionsCheckNew.h"
#include "engine/effects/EffectsManager.h"
#include "engine/preview/Players.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageEnMView.h"
#include "controls/PosBar.h"
#include "foundation/NaturalSort.h"
#include "foundation/AppLog.h"
#include "foundation/DesktopShell.h"
#include "platform/base/Folders.h"
#include "platform/base/MainThread.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/ImageWidgets.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Registry.h"
#include "controls/DragWindow.h"
#include "foundation/Consts.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "platform/base/Clock.h"
#include <QDateTime>
#include <QMenu>
#include <QStyle>


// ---- Names, icons, categories ----

void TMainForm::ReloadAssociateNamesList() { EffectNames.Reload(); }

// Rebuilds the icon list in file name order. DrawEffectsCategoryRow finds an icon by its position
// in this list, so adding, removing or renaming a file shifts the icons of the categories after
// it.
void TMainForm::ImageListCtgEffectsLoad() {
  Bitmap32ListCtgEffects.clear();
  const QDir dir(AppPath + QStringLiteral("Data/EffectImageCtg"));
  for (const QString& name : dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
    QImage img;
    // A file that is not a picture, or one too large to be an icon, ends the loading.
    const QString file = dir.filePath(name);
    if (QFileInfo(file).size() > 1024 * 1024 || !img.load(file, "PNG") || img.width() > 4096 || img.height() > 4096)
      break;
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Large icons shrink to fit 21 by 21 with their proportions kept, so 42 by 30 becomes 21 by
    // 15. Smaller ones keep their size.
    if (img.width() > 21 || img.height() > 21) img = img.scaled(21, 21, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Bitmap32ListCtgEffects.push_back(img);
  }
}

// Turns a row number into the name shown to the user. An index outside CategoryesList gives an
// empty string, which lets callers pass row 0 before any category exists.
QString TMainForm::EffectsCategoryName(int32_t Index) const {
  if (!ManagerEffects || Index < 0 || Index >= ManagerEffects->CategoryesList.size()) return QString();
  return EffectNames.CategoryName(ManagerEffects->CategoryesList[Index]);
}

QString TMainForm::EffectPresetName(const QString& Key, bool NamesFirst) const {
  return EffectNames.PresetName(Key, NamesFirst);
}

// Loads everything the page shows. The names come first because the button, the menu and the panel
// width all go through EffectsCategoryName, and both lists of new items must exist before
// ExistsNewExtraEffects adds to them.
void TMainForm::LoadEffectsCatalogue() {
  if (!ManagerEffects) return;
  ReloadAssociateNamesList();
  ImageListCtgEffectsLoad();
  ManagerEffects->LoadPresetCategoryes();
  const QString presets = TVideoEffectsManager::PresetsFolder();
  ActionsNewEffects = std::make_unique<TActionsNewEffects>();
  ActionsNewEffects->LoadNewEffectsFromFile(presets + QStringLiteral("/NewEffects.dat"), true);
  ActionsNewCtgEffects = std::make_unique<TActionsNewCtgEffects>();
  ActionsNewCtgEffects->LoadNewCtgEffectsFromFile(presets + QStringLiteral("/NewEffectCtg.dat"), true);
  if (ListBoxPresetCategoryesList) {
    ListBoxPresetCategoryesList->clear();
    ListBoxPresetCategoryesList->addItems(ManagerEffects->CategoryesList);
    if (ListBoxPresetCategoryesList->count() > 0) ListBoxPresetCategoryesList->setCurrentRow(0);
  }
  if (BtnCategoryList) BtnCategoryList->setText(EffectsCategoryName(0));
  FillEffectsCategoryMenu();
  PanelEffectCtgCalcWidth();
  ExistsNewExtraEffects();
  // No category counts as loaded now, so the next ListBoxPresetCategoryesListClick fills the grid
  // even if it is for the same row as before.
  FOldLoadIDx = -1;
  fEffectFlag = false;
  fCtgEffect = -1;
}

// Draws one row of the category list. Newness is looked up by the raw key from CategoryesList,
// while the text drawn is the display name.
void TMainForm::DrawEffectsCategoryRow(QPainter& P, const QRect& R, int32_t Index, bool Selected, bool Hovered) {
  if (Index < 0 || !ManagerEffects || Index >= ManagerEffects->CategoryesList.size()) return;
  // The icon: 3 * Index.
  const size_t icon = static_cast<size_t>(3 * Index);
  const QString key = ManagerEffects->CategoryesList[Index];
  // Category 2 takes icon 6. When the icon list is shorter than that, a null pointer is passed and
  // the row is drawn without reading past the end.
  DrawCategoryRow(P, R, icon < Bitmap32ListCtgEffects.size() ? &Bitmap32ListCtgEffects[icon] : nullptr,
                  EffectsCategoryName(Index), ActionsNewCtgEffects && ActionsNewCtgEffects->IsNewCtg(key), Selected,
                  Hovered, ListBoxPresetCategoryesList ? ListBoxPresetCategoryesList->font() : QFont());
}

// Forwards to the free function of the same name. The leading :: is needed, since without it the
// call would find this member again and recurse.
void TMainForm::DrawCategoryRow(QPainter& P, const QRect& R, const QImage* Icon, const QString& Name, bool New,
                                bool Selected, bool Hovered, const QFont& Font) {
  ::DrawCategoryRow(P, R, Icon, Name, New, Selected, Hovered, Font);
}

// ---- The grid ----

QString TMainForm::EffectsEntryFile(int32_t Index) const {
  // The grid shows pictures, and the preset lies beside its picture under the same base name:
  // glow.v2.png leads to glow.v2.eff, as only the last extension is replaced. An index outside the
  // grid gives an empty path.
  if (!BrowserImages || Index < 0 || Index >= BrowserImages->ImageCount()) return QString();
  const QFileInfo f(BrowserImages->ImageFileName(Index));
  return f.path() + QLatin1Char('/') + f.completeBaseName() + QStringLiteral(".eff");
}

// Sort order of two grid entries by their preset keys. The last argument is true only while the
// first category is chosen, so that row can be ordered differently from the others.
int32_t TMainForm::BrowserImagesCompare(int32_t I1, int32_t I2) const {
  return EffectNames.ComparePresets(QFileInfo(BrowserImages->ImageFileName(I1)).completeBaseName(),
                                    QFileInfo(BrowserImages->ImageFileName(I2)).completeBaseName(),
                                    ListBoxPresetCategoryesList && ListBoxPresetCategoryesList->currentRow() == 0);
}

// Shows the chosen category in the grid. The presets are read only when the row differs from
// FOldLoadIDx, while the button text and the preview timer are refreshed on each click. It touches
// widgets, so it does nothing off the main thread.
void TMainForm::ListBoxPresetCategoryesListClick() {
  if (!IsMainThread() || !ListBoxPresetCategoryesList || !BrowserImages || !ManagerEffects || !TimeLineEx) return;
  const int32_t ctg = ListBoxPresetCategoryesList->currentRow();
  if (ctg < 0) return;
  if (AppLog) AppLog->LogI(QStringLiteral("ListBoxPresetCategoryesList Start"));
  try {
    if (ctg != FOldLoadIDx) {
      FOldLoadIDx = ctg;
      TBitmap32List placeholders;
      ManagerEffects->LoadPresetImageByIDx(placeholders, nullptr, ctg, BrowserImages, 0x362C27, false);
      BrowserImages->LockPaint();
      // Captions and placeholders are matched to entries by load order, so this loop has to finish
      // before the Sort below moves the entries.
      for (int32_t i = 0; i < BrowserImages->ImageCount(); ++i) {
        const QString key = QFileInfo(BrowserImages->ImageFileName(i)).completeBaseName();
        BrowserImages->SetImageBottomText(i, EffectPresetName(key));
        if (i < placeholders.Count()) BrowserImages->SetImage(i, placeholders[i]);
      }
      BrowserImages->Sort([this](int32_t A, int32_t B) { return BrowserImagesCompare(A, B); });
      BrowserImages->UnlockPaint();
      // A new category is a new generation of thumbnails.
      ++FPresetGeneration;
      PreviewEffectsParams.Index = -1;
      // The information label appears only for the last category in the list, and only while that
      // category holds no presets.
      if (LabelMyEffectInfo)
        LabelMyEffectInfo->setVisible(ctg == ListBoxPresetCategoryesList->count() - 1 && BrowserImages->ImageCount() == 0);
    }
    if (BtnCategoryList) BtnCategoryList->setText(EffectsCategoryName(ctg));
    if (TimerEffectPreviewUpdate) {
      // Switching the timer off and on starts its interval again, so quick steps through several
      // categories lead to one update after the last of them.
      TimerEffectPreviewUpdate->SetEnabled(false);
      TimerEffectPreviewUpdate->SetEnabled(true);
    }
  } catch (const std::exception& e) {
    if (AppLog) AppLog->LogE(QStringLiteral("ListBoxPresetCategoryesList Exception ") + QString::fromUtf8(e.what()));
    return;
  }
  if (AppLog) AppLog->LogI(QStringLiteral("ListBoxPresetCategoryesList End"));
}

// Asks for a preview of the selected preset. The index is not used, because the work is left to
// the timer. FEfectPreview is raised only while the player is not playing.
void TMainForm::BrowserImagesImageSelect(int32_t) {
  if (!(FFPlayers && FFPlayers->Playing())) FEfectPreview = true;
  if (TimerEffectPreview) {
    // Each new selection restarts the wait, so moving quickly over several presets does not start
    // a preview for each one.
    TimerEffectPreview->SetEnabled(false);
    TimerEffectPreview->SetEnabled(true);
  }
}

// Applies the selected preset at once. A selected overlay track has priority over the current
// clip, and with neither of them nothing happens.
void TMainForm::BrowserImagesDblClick() {
  // The first click of the pair has already started the preview timer through
  // BrowserImagesImageSelect, so the pending preview is cancelled here.
  if (TimerEffectPreview) TimerEffectPreview->SetEnabled(false);
  if (!BrowserImages || !ManagerEffects || !TimeLineEx || ProgramClosing) return;
  const bool overlay = TimeLineEx->IsVideoLayersSelect() > 0 && TimeLineEx->VideoLayerIndex() >= 0;
  if (TimeLineEx->FrameIndex() < 0 && !overlay) return;
  const int32_t entry = BrowserImages->SelectedImage();
  if (entry < 0) return;
  BrowserImages->setEnabled(false);
  // The apply methods have a guard of the same kind. This one also covers the time around those
  // calls, and enabling the grid twice does no harm.
  struct TEnable {
    TImageEnMView* B;
    ~TEnable() { B->setEnabled(true); }
  } enable{BrowserImages};
  if (overlay) {
    ApplyEffectToLayer(TimeLineEx->VideoLayerIndex(), entry);
    return;
  }
  ApplyEffectToSlide(TimeLineEx->FrameIndex(), entry);
}

// The check compares the button's caption, not an index, so it is right only as long as each
// category change also updates that caption.
bool TMainForm::EffectsUserCategoryShown() const {
  return BtnCategoryList && BtnCategoryList->text() == EffectNames.TxtMyEffectsCaption;
}

// Starts a possible drag. It stores the press point, whether a drag may begin and where inside the
// tile the mouse holds it. BrowserImagesMouseMove and BrowserImagesMouseUp work from these values.
void TMainForm::BrowserImagesMouseDown(int32_t X, int32_t Y, bool Right, TShiftState Shift) {
  if (!BrowserImages) return;
  FBrowserMouseDown = true;
  const int32_t entry = BrowserImages->ImageAtPos(X, Y);
  // In the user's own category a right click offers the preset's menu and nothing else.
  if (Right && EffectsUserCategoryShown()) {
    if (entry >= 0) {
      BrowserImages->SetSelectedImage(entry);
      if (PopupMenuPresetDesign) PopupMenuPresetDesign->popup(BrowserImages->viewport()->mapToGlobal(QPoint(X, Y)));
    }
    return;
  }
  // The entry under the mouse is selected by now; selected before or not, its preset is previewed.
  if (entry >= 0) BrowserImagesImageSelect(entry);
  FEffectsDownPos = QPoint(X, Y);
  // A press on empty space, or with Shift or Ctrl held, does not arm a drag, which keeps those
  // keys free for selecting several entries.
  FEffectsNewPos = entry >= 0 && !(Shift & (ssShift | ssCtrl));
  // ImageX and ImageY are positions in the scrolled content, while Y belongs to the visible area,
  // so ViewY is added. A press at Y 50 with the view scrolled by 200 on a tile at 230 holds the
  // tile 20 pixels below its top.
  if (FEffectsNewPos) FEffectsGrab = QPoint(X - BrowserImages->ImageX(entry), Y + BrowserImages->ViewY() - BrowserImages->ImageY(entry));
}

// With the button up this only sets the cursor and the tooltip. With the button down it starts the
// drag or carries it on.
void TMainForm::BrowserImagesMouseMove(int32_t X, int32_t Y, bool LeftDown) {
  if (!BrowserImages) return;
  if (!LeftDown) {
    const int32_t entry = BrowserImages->ImageAtPos(X, Y);
    BrowserImages->viewport()->setCursor(entry >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (entry >= 0) {
      const QString name = EffectPresetName(QFileInfo(BrowserImages->ImageFileName(entry)).completeBaseName(),
                                            EffectsUserCategoryShown());
      // The tooltip is set only when the caption does not fit. For a tile 100 pixels wide, a name
      // of 98 pixels or more gets one.
      BrowserImages->setToolTip(BrowserImages->fontMetrics().horizontalAdvance(name) >= BrowserImages->ThumbWidth() - 2
                                    ? name
                                    : QString());
    } else {
      BrowserImages->setToolTip(QString());
    }
    return;
  }
  const QPoint global = BrowserImages->viewport()->mapToGlobal(QPoint(X, Y));
  // A drag starts once the mouse is more than 4 pixels away from where it went down.
  if (FEffectsNewPos && !FEffectsDragging &&
      (std::abs(X - FEffectsDownPos.x()) > 4 || std::abs(Y - FEffectsDownPos.y()) > 4)) {
    FEffectsDragging = true;
    if (TimerEffectPreview) TimerEffectPreview->SetEnabled(false);
    // The entry is taken from the press point, since after more than 4 pixels the mouse may
    // already be over a neighbouring tile.
    const int32_t entry = BrowserImages->ImageAtPos(FEffectsDownPos.x(), FEffectsDownPos.y());
    // An existing selection is kept, because BrowserImagesMouseUp applies the selected entry.
    // Selecting here only makes sure that there is one.
    if (entry >= 0 && BrowserImages->SelectedImage() < 0) BrowserImages->SetSelectedImage(entry);
    if (entry >= 0) EffectsDragLanesHighlight(true);
    EffectsDragWindowShow(entry, global);
    BrowserImages->viewport()->setCursor(Qt::DragCopyCursor);
    return;
  }
  if (FEffectsDragging) {
    // The picture follows the mouse everywhere, but the timeline hears of the move only while the
    // point is inside it, and then in its own coordinates.
    EffectsDragWindowMove(global);
    if (TimeLineEx) {
      const QPoint D = TimeLineEx->mapFromGlobal(global);
      if (TimeLineEx->rect().contains(D)) TimeLineEx->StartMoving(mmFrameWithBorder, TPoint(D.x(), D.y()));
    }
  }
}

// Ends a press. Without a drag it handles the selection anchor. After a drag it applies the
// selected preset to whatever lies under the mouse, the timeline being tried before the canvas.
void TMainForm::BrowserImagesMouseUp(int32_t X, int32_t Y, TShiftState Shift) {
  if (!BrowserImages) return;
  // The flag is copied first because the lines below clear it, and the rest of the method still
  // has to know whether this was a drop.
  const bool dragging = FEffectsDragging;
  FEffectsNewPos = false;
  FEffectsDragging = false;
  FBrowserMouseDown = false;
  BrowserImages->viewport()->setCursor(Qt::ArrowCursor);
  EffectsDragWindowFree();
  if (dragging) EffectsDragLanesHighlight(false);
  if (!dragging) {
    // A plain release makes the entry under the mouse the anchor, and a later Shift release
    // selects from there. A release on empty space stores -1, which BrowserImagesShiftRange treats
    // as no anchor.
    const int32_t under = BrowserImages->ImageAtPos(X, Y);
    if (Shift & ssShift)
      BrowserImagesShiftRange(under);
    else
      FEffectsStartIndex = under;
    return;
  }
  if (!TimeLineEx) return;
  // StopMoving runs on each return below, so a drop that hits nothing also ends the movement begun
  // with StartMoving.
  struct TStop {
    TTimeLineEx* T;
    ~TStop() { T->StopMoving(); }
  } stop{TimeLineEx};
  const int32_t entry = BrowserImages->SelectedImage();
  if (entry < 0) return;
  const QPoint global = BrowserImages->viewport()->mapToGlobal(QPoint(X, Y));
  // On the timeline: an overlay video under the point, else the clip (or the transition's clip)
  // under it, else the selected clip.
  const QPoint D = TimeLineEx->mapFromGlobal(global);
  // A drop inside the timeline is settled here and never reaches the canvas test, even when no
  // clip is found for it.
  if (TimeLineEx->rect().contains(D) && TimeLineEx->TimeLineBlock) {
    if (TimerEffectPreview) TimerEffectPreview->SetEnabled(false);
    TTimeLineBlock& block = *TimeLineEx->TimeLineBlock;
    const TPoint P(D.x(), D.y());
    if (block.LayerVideoLayers) {
      const THitTestInfoLayer hit = block.LayerVideoLayers->HitTestClient(P, -1);
      if (hit.IsLayer && hit.LayerIndex >= 0) {
        ApplyEffectToLayer(hit.LayerIndex, entry);
        return;
      }
    }
    int32_t clip = -1;
    if (block.LayerSlides) {
      const THitTestInfoSlide hit = block.LayerSlides->HitTestClient(P, -1);
      // Slide and transition indexes count only when they are not negative. A hit on a transition
      // thus gives the clip that TransitionSlideIndex names, and -1 passes the choice on to the
      // selected clip.
      clip = hit.IsSlide && hit.SlideIndex >= 0 ? hit.SlideIndex
             : hit.IsTransition && hit.TransitionSlideIndex >= 0 ? hit.TransitionSlideIndex
                                                                 : -1;
    }
    if (clip < 0) clip = TimeLineEx->FrameIndex();
    if (clip >= 0 && clip < TimeLineEx->FrameList().Count()) ApplyEffectToSlide(clip, entry);
    return;
  }
  // On the canvas over the player: the topmost visible overlay video under the point.
  if (PlxProjectView) {
    const QPoint C = PlxProjectView->mapFromGlobal(global);
    if (PlxProjectView->rect().contains(C)) {
      // Only overlay videos accept a drop here. Elsewhere on the canvas the drop changes nothing.
      const int32_t track = CanvasVideoTrackAt(C);
      if (track >= 0) ApplyEffectToLayer(track, entry);
    }
  }
}

// Marks the lanes that can take the dragged preset, or clears the marks after the drop. The
// overlay lane is marked only if it has tracks.
void TMainForm::EffectsDragLanesHighlight(bool On) {
  if (!TimeLineEx || !TimeLineEx->TimeLineBlock) return;
  TTimeLineBlock& block = *TimeLineEx->TimeLineBlock;
  // The option blocks only switching on. Switching off always goes through, so no lane stays
  // marked if the option changes in between.
  if (On && !ProgramOptions.TimelineSelectTrack) return;
  if (block.LayerSlides) block.LayerSlides->SetSelected(On);
  if (block.LayerVideoLayers)
    block.LayerVideoLayers->SetSelected(On && TimeLineEx->VideoLayersList && TimeLineEx->VideoLayersList->Count() > 0);
}

// ---- The category selector ----

void TMainForm::SelectEffectsCategory(int32_t Index) {
  // The one path for choosing a category from code, used by the arrows and the menu. An index
  // outside the list is ignored.
  if (!ListBoxPresetCategoryesList || Index < 0 || Index >= ListBoxPresetCategoryesList->count()) return;
  ListBoxPresetCategoryesList->setCurrentRow(Index);
  if (BtnCategoryList) BtnCategoryList->setText(EffectsCategoryName(Index));
  // This call has to come before the selection below, because PresetIndex is a position in the
  // grid as it stands after loading and sorting.
  ListBoxPresetCategoryesListClick();
  if (!BrowserImages || !ManagerEffects) return;
  // If the effects in ManagerEffects came from this category, their preset is shown as selected.
  // In another category the same number would point to an unrelated preset, so the selection is
  // cleared.
  if (Index == ManagerEffects->CategoryIndex && ManagerEffects->PresetIndex >= 0 &&
      ManagerEffects->PresetIndex < BrowserImages->ImageCount())
    BrowserImages->SetSelectedImage(ManagerEffects->PresetIndex);
  else
    BrowserImages->Deselect();
}

void TMainForm::BtnBackCategoryClick() {
  if (!ListBoxPresetCategoryesList || ListBoxPresetCategoryesList->count() == 0) return;
  const int32_t n = ListBoxPresetCategoryesList->count();
  const int32_t i = ListBoxPresetCategoryesList->currentRow();
  // Steps back and wraps round. With 5 categories, row 3 goes to 2, while row 0 or no row at all
  // goes to 4.
  SelectEffectsCategory(i <= 0 ? n - 1 : i - 1);
}

void TMainForm::BtnNextCategoryClick() {
  if (!ListBoxPresetCategoryesList || ListBoxPresetCategoryesList->count() == 0) return;
  const int32_t n = ListBoxPresetCategoryesList->count();
  const int32_t i = ListBoxPresetCategoryesList->currentRow();
  // Steps forward and wraps round. With 5 categories, row 4 or no row goes to 0.
  SelectEffectsCategory(i < 0 || i >= n - 1 ? 0 : i + 1);
}

// Builds the menu anew, one action for each category in list order. Each action carries its index
// as data, and CategoryPopupClick reads it back, so the menu must be filled again whenever
// CategoryesList changes.
void TMainForm::FillEffectsCategoryMenu() {
  if (!PopupMenuPresetCategoryes || !ManagerEffects) return;
  PopupMenuPresetCategoryes->clear();
  for (int32_t i = 0; i < ManagerEffects->CategoryesList.size(); ++i) {
    QAction* A = PopupMenuPresetCategoryes->addAction(EffectsCategoryName(i));
    A->setObjectName(QStringLiteral("NewItem%1").arg(i));
    A->setData(i);
    // The lambda keeps a plain pointer to the action, which is valid because the connection
    // disappears together with the action that sends the signal.
    connect(A, &QAction::triggered, this, [this, A] { CategoryPopupClick(A); });
  }
}

void TMainForm::CategoryPopupClick(QAction* Sender) {
  if (!Sender) return;
  SelectEffectsCategory(Sender->data().toInt());
  // The keyboard focus moves to the grid only while page 4 is active. A disabled grid is passed
  // over, as it is while a preset is being applied.
  if (ActivePageIndex() == 4 && BrowserImages && BrowserImages->isEnabled()) BrowserImages->setFocus();
}

void TMainForm::BtnCategoryListClick() {
  if (!PopupMenuPresetCategoryes || PopupMenuPresetCategoryes->isEmpty() || !BtnCategoryList) return;
  // Every item as wide as the button.
  PopupMenuPresetCategoryes->setMinimumWidth(BtnCategoryList->width());
  // The menu opens with its top left corner at the button's lower left corner.
  PopupMenuPresetCategoryes->popup(BtnCategoryList->mapToGlobal(QPoint(0, BtnCategoryList->height())));
}

// Fixes the list's width so that the longest category name fits. Names are measured in a font one
// point larger than the list's own, which leaves some room.
void TMainForm::PanelEffectCtgCalcWidth() {
  if (!ListBoxPresetCategoryesList || !ManagerEffects) return;
  QFont font = ListBoxPresetCategoryesList->font();
  font.setPointSizeF(font.pointSizeF() + 1);
  const QFontMetrics fm(font);
  int32_t W = 0;
  for (int32_t i = 0; i < ManagerEffects->CategoryesList.size(); ++i) {
    const QString name = EffectsCategoryName(i);
    if (name.isEmpty()) continue;
    int32_t w = fm.horizontalAdvance(name) + 4;
    // A category marked as new needs 28 more pixels in its row, so a shorter new name can decide
    // the width over a longer old one.
    if (ActionsNewCtgEffects && ActionsNewCtgEffects->IsNewCtg(ManagerEffects->CategoryesList[i])) w += 28;
    W = std::max(W, w);
  }
  const QMargins m = ListBoxPresetCategoryesList->contentsMargins();
  const int32_t scroll = ListBoxPresetCategoryesList->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // At scale 1, a widest row of 152 with a 16 pixel scroll bar and no margins gives 152 + 16 + 40
  // = 208. A widest row of 64 gives 120, so the minimum of 155 is used.
  ListBoxPresetCategoryesList->setFixedWidth(
      std::max(static_cast<int32_t>(std::lround(155 * ScreenScale)), W + scroll + m.left() + m.right() + 40));
}

// ---- Effect packs in "NewEff" ----

void TMainForm::ExistsNewExtraEffects() {
  // Adds the packs found in NewEff to the two lists of new items. A pack without a version line is
  // stamped first, and then each pack is loaded by its extension, ctg for categories and dat for
  // effects. The folder itself must not be a link.
  const QString folder = GetUserAppDataDir() + QStringLiteral("NewEff");
  const QFileInfo info(folder);
  if (!info.isDir() || info.isSymLink()) return;
  const QString version = QStringLiteral("21.1");
  for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
    // Regular files only: a link is never followed.
    if (f.isSymLink() || !f.isFile()) continue;
    const QString ext = f.suffix().toLower();
    if (ext != QLatin1String("ctg") && ext != QLatin1String("dat")) continue;
    // The try block is inside the loop, so one failing pack does not stop those after it.
    try {
      QFile file(f.absoluteFilePath());
      // Files over 4 MiB are passed over before anything is read into memory.
      if (!file.open(QIODevice::ReadOnly) || file.size() > 4 * 1024 * 1024) continue;
      const QByteArray data = file.readAll();
      file.close();
      const QList<QByteArray> lines = data.split('\n');
      // An empty file or one whose first line is blank is neither stamped nor loaded.
      if (data.isEmpty() || lines.first().trimmed().isEmpty()) continue;
      // The opening bracket shows that the pack already has its version line. After the rewrite
      // the file starts with [21.1], so the next start finds the bracket and neither stamps the
      // pack nor writes the registry values again.
      if (!lines.first().startsWith('[')) {
        TAtomicFile out(f.absoluteFilePath());
        out.Open();
        out.Device()->write(QByteArray("[") + version.toUtf8() + QByteArray("]\n") + data);
        out.Commit();
        out.Close();
        // Only a pack less than 19 days old updates the registry. An older one is still stamped
        // and loaded.
        if (f.lastModified().daysTo(ClockDateTime()) < 19) {
          try {
            TRegistry reg;
            if (OpenProgramRegKey(&reg)) {
              // The extension selects the pair of values: a ctg pack writes NewCtgEffectsMaxVer
              // and NewCtgEffectsMaxDate, a dat pack the same two under NewEffects.
              const QString prefix = ext == QLatin1String("ctg") ? QStringLiteral("NewCtgEffects")
                                                                  : QStringLiteral("NewEffects");
              reg.WriteFloat(prefix + QStringLiteral("MaxVer"), VersionStrToFloat(version));
              reg.WriteDateTime(prefix + QStringLiteral("MaxDate"), Now() + 20);
              reg.CloseKey();
            }
          } catch (...) {
            // The window stays as the markers had it.
          }
        }
      }
      // Loading comes after the stamping, so the loader reads the file with its version line. The
      // second argument is false here, unlike in LoadEffectsCatalogue, where the main lists are
      // loaded.
      if (ext == QLatin1String("ctg") && ActionsNewCtgEffects)
        ActionsNewCtgEffects->LoadNewCtgEffectsFromFile(f.absoluteFilePath(), false);
      else if (ext == QLatin1String("dat") && ActionsNewEffects)
        ActionsNewEffects->LoadNewEffectsFromFile(f.absoluteFilePath(), false);
    } catch (...) {
      // An unreadable or unwritable pack is skipped.
    }
  }
}

// ---- The one-time hint ----

void TMainForm::TimerEffectsHintTimer() {
  if (!TimerEffectsHint) return;
  // The timer switches itself off so that it fires once. Tag becomes 1 even if the widgets are
  // missing and no hint can be shown.
  TimerEffectsHint->SetEnabled(false);
  TimerEffectsHint->Tag = 1;
  if (!BrowserImages || !ListBoxPresetCategoryesList) return;
  // The anchor lies one thumbnail height and two vertical borders down: a height of 60 with
  // borders of 5 gives 70. Its size is the thumbnail's plus 4 pixels each way.
  QRect anchor(BrowserImages->HorizBorder() - 1, BrowserImages->ThumbHeight() + 2 * BrowserImages->VertBorder(),
               BrowserImages->ThumbWidth() + 4, BrowserImages->ThumbHeight() + 4);
  ShowEffectsHint(ListBoxPresetCategoryesList, anchor);
}

// ---- The drag picture and the canvas drop ----

void TMainForm::EffectsDragWindowShow(int32_t Entry, const QPoint& Global) {
  BrowserDragWindowShow(BrowserImages, Entry, Global, FEffectsGrab);
}

// Creates the small window that follows the mouse during a drag, for any grid passed in. The
// previous window is freed first, so at most one exists, and a negative entry leaves none.
void TMainForm::BrowserDragWindowShow(TImageEnMView* Browser, int32_t Entry, const QPoint& Global, const QPoint& Grab) {
  EffectsDragWindowFree();
  if (!Browser || Entry < 0) return;
  auto* drag = new TFormDrag(nullptr);
  QImage picture = Browser->Thumbnail(Entry);
  // A tile whose thumbnail is not ready yet is copied from the screen instead. ViewY is subtracted
  // to turn the content position into one inside the viewport.
  if (picture.isNull())
    picture = Browser->viewport()
                  ->grab(QRect(Browser->ImageX(Entry), Browser->ImageY(Entry) - Browser->ViewY(), Browser->ThumbWidth(),
                               Browser->ThumbHeight()))
                  .toImage();
  drag->resize(Browser->ThumbWidth(), Browser->ThumbHeight());
  drag->Image1->SetPicture(TPicture(picture.scaled(drag->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  // Several tiles chosen: the window shows the picture that stands for a group, not one tile.
  const bool Several = Browser->MultiSelectedImages().size() >= 2;
  if (Several) drag->Image2->SetPicture(TPicture(DragSeveralPicture()));
  drag->Image1->setVisible(!Several);
  drag->Image2->setVisible(Several);
  drag->Image1->Picture().SetTransparent(false);
  drag->Image2->Picture().SetTransparent(false);
  // FormDrag has to be set before the move below, which works through it. Moving before show keeps
  // the window from appearing first at some other place.
  FormDrag = drag;
  BrowserDragWindowMove(Global, Grab);
  drag->show();
  // Showing the drag window can take the activation away, so the main window asks for it back.
  activateWindow();
}

void TMainForm::EffectsDragWindowMove(const QPoint& Global) { BrowserDragWindowMove(Global, FEffectsGrab); }

void TMainForm::BrowserDragWindowMove(const QPoint& Global, const QPoint& Grab) {
  // The grab offset keeps the picture under the mouse as it was held: with the mouse at 500 and a
  // grab of 20, the left edge is at 480. Without a window the call does nothing.
  if (FormDrag) FormDrag->move(Global.x() - Grab.x(), Global.y() - Grab.y());
}

void TMainForm::EffectsDragWindowFree() {
  // The null tests here and in BrowserDragWindowMove depend on FormDrag reading as null once the
  // window is deleted.
  if (FormDrag) delete FormDrag.data();
}

// Returns the index of the overlay track whose video lies under a canvas point, or -1.
// BrowserImagesMouseUp passes the result on as the layer index.
int32_t TMainForm::CanvasVideoTrackAt(const QPoint& Canvas) {
  if (!PlxProjectView || !TimeLineEx || !TimeLineEx->VideoLayersList) return -1;
  TPlxView* view = PlxView();
  TPlxPage* page = view && view->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(view->Pages()->Item(0)) : nullptr;
  if (!page) return -1;
  const TFloatPoint P(static_cast<float>(Canvas.x()), static_cast<float>(Canvas.y()));
  // The topmost visible video layer under the point.
  for (int32_t j = page->Layers()->Count() - 1; j >= 0; --j) {
    auto* layer = dynamic_cast<TPlxLayerPicture*>(page->Layers()->Item(j));
    // Layers without a video image are skipped, as are those with a Transparent value of exactly
    // 1, so the point can reach a video beneath them.
    if (!layer || !(layer->Image() && layer->Image()->IsVideo()) || layer->Transparent() == 1.0f) continue;
    const TFloatRect r = layer->Position();
    // The test uses the layer's upright rectangle with its edges included.
    if (P.X < r.Left || P.X > r.Right || P.Y < r.Top || P.Y > r.Bottom) continue;
    TlayersList* tracks = TimeLineEx->VideoLayersList.get();
    // The page's layer order and the track order need not agree, so the track is found by
    // comparing layer pointers.
    for (int32_t t = 0; t < tracks->Count(); ++t)
      if (auto* track = dynamic_cast<TVideoLayerTrack*>(tracks->GetLayer(t));
          track && track->GetPlxLayerFromIndex(0) == layer)
        return t;
    // A topmost video that is the first layer of no track ends the search. A video below it is not
    // taken in its place.
    return -1;
  }
  return -1;
}

// A Shift release selects the run from the anchor to the entry under the mouse.
void TMainForm::BrowserImagesShiftRange(int32_t Entry) {
  if (!BrowserImages || Entry < 0) return;
  // The anchor is only read here, so several Shift releases in a row all start from the same
  // entry.
  int32_t anchor = FEffectsStartIndex;
  // Without an anchor the first of the selected entries stands in for it, and with nothing
  // selected the run is the single entry under the mouse.
  if (anchor < 0) {
    const std::vector<int32_t> sel = BrowserImages->MultiSelectedImages();
    anchor = sel.empty() ? Entry : sel.front();
  }
  // The run may go either way: anchor 7 and entry 3 select 3 to 7. Entries are only added, and
  // those selected outside the run stay so.
  const int32_t a = std::min(anchor, Entry), b = std::max(anchor, Entry);
  for (int32_t i = a; i <= b; ++i) BrowserImages->SelectImage(i, true);
}
