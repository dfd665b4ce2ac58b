// The transitions page: the category list, the thumbnail browser, putting a transition on clips by
// a drag onto the timeline, by double click on the selected clips, on every clip or at random, the
// tutorial hint and the hint strip.
#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "services/tracking/TrackingSDK.h"
#include "Dialogs/DlgTutorialHint/TutorialHintMembers.h"
#include "program/window/Main.h"
#include "program/window/MainPageParts.h"
#include "program/window/MainSkin.h"
#include "engine/content/ActionsCheckNew.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"
#include "program/transitions/TimelineFrames.h"
#include "engine/transitions/TransitionCatalogue.h"
#include "controls/ImageEnMView.h"
#include "controls/ImageScrollBar.h"
#include "controls/DragWindow.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "program/routines/LibMainFormFrames.h"
#include "platform/base/MathUtils.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/ImageWidgets.h"

namespace {

// Builds the transitions page and turns its mouse, timer and button events into transition changes
// on the timeline's clips. A category click has the catalogue refill the browser, and each
// thumbnail's tag then carries the transition index that is written to a clip. A press, move and
// release in the browser share the drag state (FNewPos, BrowserDragging, FormDrag) and end in
// DropTransition, while double clicks and the preview go through short timers. Clip changes take
// the history record first, then write the index to both the timeline frame and its project item.
// Handlers check their widgets for null because the page is made before the catalogue.
constexpr int32_t TransitionsPageIndex = 3;

// The icon of a category by its key; our own pictures.
QString CategoryArt(const QString& Key) {
  static const std::pair<const char*, const char*> Art[] = {
      {"all", "transitions"}, {"new", "transitionmark"}, {"basic", "film"},      {"wipes", "stretch"},
      {"moves", "arrowright"}, {"shapes", "rotate"},      {"random", "random"}, {"gradients", "gradient"}};
  // Keys match whatever their letter case, so "Wipes" and "wipes" both give "stretch".
  for (const auto& [K, A] : Art)
    if (Key.compare(QLatin1String(K), Qt::CaseInsensitive) == 0) return QString::fromLatin1(A);
  // A key outside the table gets the same picture as "all", so a new category still has an icon.
  return QStringLiteral("transitions");
}

// The limit a neighbour puts on a new transition's length: half of its cut length for a video file,
// else half of its length.
int64_t NeighbourLimit(const TVideoItem& Item) {
  // Both tests must hold: a TVideoItemFile whose TypeItem is not tiVideo is measured by Duration.
  // A video cut from 1000 to 7000 gives (7000 - 1000) / 2 = 3000.
  if (const auto* V = dynamic_cast<const TVideoItemFile*>(&Item); V && Item.TypeItem == tiVideo)
    return (V->CutEnd - V->CutBegin) / 2;
  // An item of 5000 gives 2500, and one with no length yet gives 0, which is why DropTransition
  // fills in a missing length before it asks.
  return Item.Duration / 2;
}

// Unlocks the history (when it was locked) and refreshes the undo buttons on the way out.
struct TTransitionHistory {
  TMainForm* Form;
  bool Locked = false;
  // Must be called before the first change to a clip, because the record is added here. The record
  // goes in before the manager is locked, and a second call does nothing, so one command adds one
  // record however many clips it touches.
  void Lock() {
    if (Locked || !Form->HistoryManager) return;
    Form->HistoryManager->AddRecord(thssrtStandard);
    Form->HistoryManager->Lock();
    Locked = true;
  }
  // Runs on each way out of the command, an exception included, so the manager does not stay
  // locked. When Lock never took effect there is nothing to undo, and the buttons are left as they
  // are.
  ~TTransitionHistory() {
    if (!Locked) return;
    if (Form->HistoryManager) Form->HistoryManager->Unlock();
    Form->UndoRedoTestEnable();
  }
};

}  // namespace

// ---- Building the page ----

void TMainForm::CreateTransitionsPage() {
  // A second call, or one before the container exists, changes nothing, so the widgets and timers
  // are made once.
  if (PanelTransitionMain || !PanelConteiner) return;
  PanelTransitionMain = PagePanel(PanelConteiner, "PanelTransitionMain");
  PanelTransitionMain->hide();
  if (auto* box = qobject_cast<QBoxLayout*>(PanelConteiner->layout())) box->addWidget(PanelTransitionMain, 1);
  auto* pageBox = new QVBoxLayout(PanelTransitionMain);
  pageBox->setContentsMargins(10, 10, 10, 6);
  pageBox->setSpacing(6);
  auto* header = new QLabel(QStringLiteral("Переходы"), PanelTransitionMain);
  header->setObjectName(QStringLiteral("PageHeader"));
  pageBox->addWidget(header);

  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  PanelCtgTransitions = PagePanel(PanelTransitionMain, "PanelCtgTransitions");
  auto* ctgBox = new QVBoxLayout(PanelCtgTransitions);
  ctgBox->setContentsMargins(0, 0, 0, 0);
  ListBoxTransitionCtg = new QListWidget(PanelCtgTransitions);
  ListBoxTransitionCtg->setObjectName(QStringLiteral("ListBoxTransitionCtg"));
  // The delegate paints from the catalogue by row number and reads the hovered row at paint time.
  // A hover change therefore needs just a viewport update, with no change to the items.
  ListBoxTransitionCtg->setItemDelegate(new TCategoryRowDelegate(
      ListBoxTransitionCtg, 30, [this](QPainter& P, const QRect& R, int32_t Row, bool Selected) {
        DrawTransitionCategoryRow(P, R, Row, Selected, FListBoxTransitionCtgIndexMouse == Row);
      }));
  ListBoxTransitionCtg->setMouseTracking(true);
  // The viewport, not the list widget itself, receives the mouse moves and leaves that
  // TransitionsEventFilter looks for.
  ListBoxTransitionCtg->viewport()->installEventFilter(this);
  ListBoxTransitionCtg->setProperty("Tag", -1);
  connect(ListBoxTransitionCtg, &QListWidget::itemClicked, this, [this] { ListBoxTransitionCtgClick(); });
  ctgBox->addWidget(ListBoxTransitionCtg);
  PanelCtgTransitions->setFixedWidth(static_cast<int>(std::lround(155 * ScreenScale)));
  row->addWidget(PanelCtgTransitions);

  PanelTransition = PagePanel(PanelTransitionMain, "PanelTransition");
  auto* rightBox = new QVBoxLayout(PanelTransition);
  rightBox->setContentsMargins(0, 0, 0, 0);
  rightBox->setSpacing(4);
  PanelHintTransition = PagePanel(PanelTransition, "PanelHintTransition");
  auto* hintBox = new QHBoxLayout(PanelHintTransition);
  hintBox->setContentsMargins(6, 4, 6, 4);
  auto* hintImage = new QLabel(PanelHintTransition);
  hintImage->setObjectName(QStringLiteral("ImageHintTransition"));
  hintImage->setPixmap(QPixmap::fromImage(SkinArt(QStringLiteral("info"), 20, 20, QColor(0x4A, 0xA8, 0xF2))));
  hintBox->addWidget(hintImage, 0, Qt::AlignTop);
  LabelHintTransition = new QLabel(QStringLiteral("Настроить плавную смену клипов можно при помощи переходов. Выберите "
                                                  "переход и перетащите его в область между клипами."),
                                   PanelHintTransition);
  LabelHintTransition->setObjectName(QStringLiteral("PageHint"));
  LabelHintTransition->setWordWrap(true);
  hintBox->addWidget(LabelHintTransition, 1);
  rightBox->addWidget(PanelHintTransition);

  ImageEnMViewTransitions = new TImageEnMView(PanelTransition);
  TImageEnMView* B = ImageEnMViewTransitions;
  B->setObjectName(QStringLiteral("ImageEnMViewTransitions"));
  B->SetThumbWidth(88);
  B->SetThumbHeight(68);
  B->SetHorizBorder(2);
  B->SetVertBorder(15);
  B->SetSelectionWidth(3);
  B->SetShowText(false);
  // The names are not drawn: each tile gives its name as its tool tip (the bottom text is the entry's
  // key, "main\12", which the markers and the order look up).
  B->SetTextHints(true);
  // The catalogue is looked up when the hint is asked for: FormCreate makes it after this page,
  // and FormDestroy frees it while the widgets still exist.
  B->OnImageHint = [this](TObject*, int32_t I) {
    return TransitionCatalogue ? TransitionCatalogue->TransitionTitle(ImageEnMViewTransitions->ImageTag(I)) : QString();
  };
  B->SetEnableSoftShadow(false);
  B->SetEnableMultiSelect(false);
  // Selection, scrolling to the pressed tile and dragging are done by the
  // ImageEnMViewTransitionsMouse methods, reached through the callbacks below.
  B->SetMouseInteract(false);
  B->SetBackground(0x261F1B);
  B->SetThumbnailsBackground(0x362C27);
  B->SetSelectionColor(0xF2A84A);
  B->viewport()->setMouseTracking(true);
  B->OnDblClick = [this](TObject*) { ImageEnMViewTransitionsDblClick(); };
  B->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
    if (Button == mbLeft) ImageEnMViewTransitionsMouseDown(X, Y);
  };
  B->OnMouseMove = [this](TObject*, TShiftState Shift, int32_t X, int32_t Y) {
    ImageEnMViewTransitionsMouseMove(X, Y, Shift.testFlag(ssLeft));
  };
  B->OnMouseUp = [this](TObject*, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
    if (Button == mbLeft) ImageEnMViewTransitionsMouseUp(X, Y);
  };
  B->OnImageDraw2 = [this](TObject*, int32_t I, int32_t, int32_t, const TRect& R, QPainter& P) {
    // The "new" marker of a new transition, at the picture's top-right corner.
    try {
      // A tile is marked when either its key or its place in the browser is reported as new. The
      // index is checked first because both lookups read the browser's images. An exception is
      // swallowed here so that it cannot leave the paint event; that tile simply goes without its
      // marker.
      if (ActionsNewTransitions && I >= 0 && I < ImageEnMViewTransitions->ImageCount() &&
          (ActionsNewTransitions->IsNewTransitions(ImageEnMViewTransitions->ImageBottomText(I)) ||
           ActionsNewTransitions->IsNewTransitions(ImageEnMViewTransitions, I)))
        DrawNewMarker(P, QRect(R.Right - 28, R.Top + 2, 28, 13));
    } catch (...) {
    }
  };
  rightBox->addWidget(B, 1);

  auto* bottom = PagePanel(PanelTransition, "PanelTransitionBottom");
  auto* bottomBox = new QHBoxLayout(bottom);
  bottomBox->setContentsMargins(0, 0, 0, 0);
  bottomBox->addStretch(1);
  // Captures the bottom panel and its layout by reference, so the lambda is of use only while this
  // method runs.
  const auto makeButton = [&](const char* Name, const QString& Art, const QString& Hint) {
    auto* b = new QPushButton(bottom);
    b->setObjectName(QString::fromLatin1(Name));
    b->setToolTip(Hint);
    b->setIcon(QIcon(QPixmap::fromImage(SkinArt(Art, 20, 20, QColor(0xE7, 0xF0, 0xF6)))));
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(36, 30);
    b->setCursor(Qt::PointingHandCursor);
    bottomBox->addWidget(b);
    return b;
  };
  BitBtnSelectTransitionAll =
      makeButton("BitBtnSelectTransitionAll", QStringLiteral("check"), QStringLiteral("Установить переход для всех клипов"));
  // Nothing is selected yet; a click on a tile or a change of category sets the state again from
  // the browser's selection.
  BitBtnSelectTransitionAll->setEnabled(false);
  connect(BitBtnSelectTransitionAll, &QPushButton::clicked, this, [this] { BitBtnSelectTransitionAllClick(); });
  BitBtnRandomTransitions =
      makeButton("BitBtnRandomTransitions", QStringLiteral("random"), QStringLiteral("Случайные переходы"));
  connect(BitBtnRandomTransitions, &QPushButton::clicked, this, [this] { BitBtnRandomTransitionsClick(); });
  rightBox->addWidget(bottom);
  row->addWidget(PanelTransition, 1);
  pageBox->addLayout(row, 1);
  // The hint strip's height depends on the panel's width, so the panel's resizes are watched too.
  PanelTransition->installEventFilter(this);

  // Clicks restart the first two timers by switching them off and on, which makes the 50 a short
  // delay counted from the latest click.
  TimerChangeTransition = PageTimer(this, 50, [this] { TimerChangeTransitionTimer(); });
  TimerPicShow = PageTimer(this, 50, [this] { TimerPicShowTimer(); });
  TimerInitPicShowImages = PageTimer(this, 50, [this] { TimerInitPicShowImagesTimer(); });
  if (ButtonTransitions) ButtonTransitions->setToolTip(QStringLiteral("Добавьте нужный переход  между двумя клипами"));
  CreateTransitionPreview();
}

void TMainForm::PanelCtgTransitionsCalcWidth() {
  if (!PanelCtgTransitions || !ListBoxTransitionCtg || !TransitionCatalogue) return;
  QFont f = ListBoxTransitionCtg->font();
  // Measured one point larger than the list's own font, which leaves some slack in the width.
  f.setPointSizeF(f.pointSizeF() + 1);
  const QFontMetrics m(f);
  constexpr int32_t NewMarkWidth = 28;
  int32_t widest = 0;
  for (const QString& key : TransitionCatalogue->ListBoxTransitionCtg) {
    if (key.trimmed().isEmpty()) continue;
    int32_t w = m.horizontalAdvance(key) + 4;
    // A category with a "new" marker needs room for the marker beside its text.
    if (ActionsNewCtgTransitions && ActionsNewCtgTransitions->IsNewCtg(key)) w += NewMarkWidth;
    widest = std::max(widest, w);
  }
  const QMargins margins = ListBoxTransitionCtg->contentsMargins();
  // The 40 is added to the text and margins, and 155 scaled is the floor. At scale 1 with no
  // margins, a widest text of 100 gives 140 and so 155, while 150 gives 190.
  const int32_t width = std::max<int32_t>(widest + margins.left() + margins.right() + 40,
                                          static_cast<int32_t>(Round(155 * ScreenScale)));
  PanelCtgTransitions->setFixedWidth(width);
}

void TMainForm::DrawTransitionCategoryRow(QPainter& P, const QRect& R, int32_t Index, bool Selected, bool Hovered) {
  // The row number comes from the list widget and the key from the catalogue, so a row the
  // catalogue does not have is left unpainted.
  if (Index < 0 || !TransitionCatalogue || Index >= TransitionCatalogue->ListBoxTransitionCtg.size()) return;
  const QString key = TransitionCatalogue->ListBoxTransitionCtg[Index];
  const QImage icon = SkinArt(CategoryArt(key), 18, 18, QColor(0x4A, 0xA8, 0xF2));
  DrawCategoryRow(P, R, &icon, TransitionCatalogue->GetTransitionCategoryName(key),
                  ActionsNewCtgTransitions && ActionsNewCtgTransitions->IsNewCtg(key), Selected, Hovered,
                  ListBoxTransitionCtg ? ListBoxTransitionCtg->font() : QFont());
}

// ---- Opening the page ----

void TMainForm::ButtonTransitionsClick() {
  if (PanelWork) PanelWork->show();
  // Hidden before the page opens, since TransitionsPageEntered leaves the preview alone while this
  // panel is up.
  if (PanelContainerOptions) PanelContainerOptions->hide();
  OpenClipsPage(TransitionsPageIndex);
}

void TMainForm::TransitionsPageEntered() {
  if (!PanelTransitionMain) return;
  // The two sample pictures are loaded on the first entry and again only if one of them is gone or
  // empty.
  if (!FPicShowOrigImg1 || !FPicShowOrigImg2 || FPicShowOrigImg1->Empty() || FPicShowOrigImg2->Empty())
    LoadTransitionPreviewImages();
  // Cheap on a repeated entry: the click handler returns at once when the current category is
  // already loaded.
  ListBoxTransitionCtgClick();
  AdjustTransitionsThumbnailSpacing();
  ArmPageHint(TimerTransitionHint);
  if (PanelContainerOptions && !PanelContainerOptions->isHidden()) return;
  TImageEnMView* B = ImageEnMViewTransitions;
  // With no transition selected there is nothing to preview, so the player is shown instead.
  if (!B || B->SelectedImage() < 0) {
    PlayerShow();
    return;
  }
  // The handler is called directly, so the preview does not wait for the timer's delay on entry.
  TimerPicShowTimer();
  B->setFocus();
  ImageEnMViewTransitionsImageSelect(B->SelectedImage());
}

// ---- Category list ----

void TMainForm::ListBoxTransitionCtgClick() {
  if (!ListBoxTransitionCtg || !TransitionCatalogue) return;
  TTransitionCatalogue& C = *TransitionCatalogue;
  C.ListBoxTransitionCtgItemIndex = ListBoxTransitionCtg->currentRow();
  // The tag holds the loaded row plus one. After row 2 is loaded the tag is 3, so another click on
  // row 2 finds 2 == 3 - 1 and keeps the browser's contents and selection.
  if (C.ListBoxTransitionCtgItemIndex == C.ListBoxTransitionCtgTag - 1) return;
  // A list with no current row gives -1, which must not reach the catalogue as a category index.
  if (C.ListBoxTransitionCtgItemIndex < 0) return;
  C.LoadTransitionsToCtg(C.ListBoxTransitionCtgItemIndex);
  // Set after the load, so a load that throws does not leave the category marked as loaded and the
  // next click tries it again.
  C.ListBoxTransitionCtgTag = C.ListBoxTransitionCtgItemIndex + 1;
  ListBoxTransitionCtg->setProperty("Tag", C.ListBoxTransitionCtgTag);
  // The refill can change the browser's selection, so the button is set from what is selected now.
  if (BitBtnSelectTransitionAll && ImageEnMViewTransitions)
    BitBtnSelectTransitionAll->setEnabled(ImageEnMViewTransitions->SelectedImage() >= 0);
}

void TMainForm::ListBoxTransitionCtgMouseMove(int32_t X, int32_t Y) {
  if (!ListBoxTransitionCtg || !TransitionCatalogue) return;
  QListWidgetItem* item = ListBoxTransitionCtg->itemAt(X, Y);
  // A name the row cuts is its tool tip (the rows' delegate gives it).
  const int32_t index = item ? ListBoxTransitionCtg->row(item) : -1;
  // The list is repainted when the pointer crosses into another row, not on each mouse move within
  // one.
  if (index != FListBoxTransitionCtgIndexMouse) {
    FListBoxTransitionCtgIndexMouse = index;
    ListBoxTransitionCtg->viewport()->setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    ListBoxTransitionCtg->viewport()->update();
  }
}

void TMainForm::ListBoxTransitionCtgMouseLeave() {
  if (!ListBoxTransitionCtg) return;
  ListBoxTransitionCtg->viewport()->setCursor(Qt::ArrowCursor);
  // No row equals -1, so the repaint removes the highlight. Without this the last row would stay
  // lit after the pointer has left.
  if (FListBoxTransitionCtgIndexMouse != -1) {
    FListBoxTransitionCtgIndexMouse = -1;
    ListBoxTransitionCtg->viewport()->update();
  }
}

void TMainForm::AdjustTransitionsThumbnailSpacing() {
  if (ImageEnMViewTransitions) AlignMViewThumbnails(ImageEnMViewTransitions);
}

// ---- Browser ----

QString TMainForm::TransitionEventValue(int32_t Item) const {
  if (!ImageEnMViewTransitions) return QString();
  QString name = ImageEnMViewTransitions->ImageBottomText(Item);
  // A tile without a key is reported by its place in the browser.
  if (name.isEmpty()) return QString::number(Item);
  // The backslash becomes a space: "main\12" is sent as "main 12".
  return name.replace(QLatin1Char('\\'), QLatin1Char(' '));
}

void TMainForm::ImageEnMViewTransitionsClick() {
  if (!ImageEnMViewTransitions) return;
  if (BitBtnSelectTransitionAll) BitBtnSelectTransitionAll->setEnabled(ImageEnMViewTransitions->SelectedImage() >= 0);
  if (TimerPicShow) {
    // Switching off and on starts the delay afresh, so several quick clicks lead to one preview,
    // that of the tile selected last.
    TimerPicShow->SetEnabled(false);
    TimerPicShow->SetEnabled(true);
  }
}

void TMainForm::ImageEnMViewTransitionsDblClick() {
  if (TimerChangeTransition) {
    // The change itself waits for the timer, so the clips are altered after the mouse event has
    // been handled rather than inside it.
    TimerChangeTransition->SetEnabled(false);
    TimerChangeTransition->SetEnabled(true);
  }
  // The first click of the pair has started the preview's delay; it is dropped so that the preview
  // does not start as well.
  if (TimerPicShow) TimerPicShow->SetEnabled(false);
}

void TMainForm::ImageEnMViewTransitionsMouseDown(int32_t X, int32_t Y) {
  TImageEnMView* B = ImageEnMViewTransitions;
  if (!B) return;
  const int32_t index = B->ImageAtPos(X, Y);
  // A press between the tiles leaves FNewPos unset, so neither a drag nor a click can follow from
  // it.
  if (index < 0) return;
  B->SetSelectedImage(index);
  ImageEnMViewTransitionsImageSelect(index);
  // Marks that the press hit a tile. The move handler starts a drag and the release handler counts
  // a click only while this is set.
  FNewPos = true;
  // The whole thumbnail in view.
  const int32_t top = B->ImageY(index) + B->ViewY();
  const int32_t viewHeight = B->viewport()->height();
  // Here top is in the coordinates of the scrolled content. With the view at 100, a height of 300
  // and a 68 high tile at 350, 418 passes 400, so the view moves to 350 + 68 - 300 = 118, just
  // enough to show the tile.
  if (top + B->ThumbHeight() > B->ViewY() + viewHeight)
    B->SetViewY(top + B->ThumbHeight() - viewHeight);
  else if (top < B->ViewY())
    B->SetViewY(top);
  OldPosition = QPoint(X, Y);
  MouseDx = X - B->ImageX(index);
  // Taken after the scroll, so it is the distance from the tile's top where the tile now stands: Y
  // 280 with the view at 118 and top 350 gives 48. The dragged picture's place and the drop test
  // both use it.
  MouseDy = Y + B->ViewY() - top;
}

void TMainForm::ImageEnMViewTransitionsMouseMove(int32_t X, int32_t Y, bool LeftDown) {
  TImageEnMView* B = ImageEnMViewTransitions;
  if (!B) return;
  if (!BrowserDragging) B->viewport()->setCursor(B->ImageAtPos(X, Y) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (!LeftDown) return;
  const QPoint global = B->viewport()->mapToGlobal(QPoint(X, Y));
  if (FNewPos && !BrowserDragging) {
    // A move of up to 4 pixels on both axes is still a click; 5 on either one starts the drag.
    BrowserDragging = std::abs(X - OldPosition.x()) > 4 || std::abs(Y - OldPosition.y()) > 4;
    if (!BrowserDragging) return;
    BrowserDragIndex = B->ImageAtPos(X, Y);
    // The pointer may already be in a gap when the threshold is passed; the pressed tile, which is
    // the selected one, is used then.
    if (BrowserDragIndex < 0) BrowserDragIndex = B->SelectedImage();
    if (BrowserDragIndex >= 0) {
      if (TimeLineEx && TimeLineEx->TimeLineBlock && TimeLineEx->TimeLineBlock->LayerSlides) {
        const TTimeLineLayer& lane = *TimeLineEx->TimeLineBlock->LayerSlides;
        // When the clip lane ends within 12 pixels of the timeline's lower edge, or below it, the
        // timeline scrolls to its end before the drag goes on. With a height of 200, a lane ending
        // at 188 already does this.
        if (lane.Top + lane.Height() >= TimeLineEx->height() - 12) {
          if (TimeLineEx->VertScrollBar) TimeLineEx->VertScrollBar->SetPosition(TimeLineEx->VertScrollBar->Max());
          TimeLineEx->update();
        }
      }
      // A picture left from an earlier drag goes first, so there is never more than one on the
      // screen.
      if (FormDrag) delete FormDrag.data();
      FormDrag = new TFormDrag(this);
      FormDrag->resize(B->ThumbWidth(), B->ThumbHeight());
      FormDrag->Image1->Picture().Clear();
      FormDrag->Image1->SetPicture(TPicture(B->Thumbnail(BrowserDragIndex)));
      FormDrag->Image1->Picture().SetTransparent(false);
      FormDrag->Image2->Picture().SetTransparent(false);
      // Where the pointer sits inside the tile, so that the dragged picture keeps the same spot
      // under the pointer as it moves.
      FPosition = QPoint(X - B->ImageX(BrowserDragIndex), Y - B->ImageY(BrowserDragIndex));
      FormDrag->move(global.x() - FPosition.x(), global.y() - MouseDy);
      FormDrag->show();
      B->viewport()->setCursor(Qt::DragCopyCursor);
    }
    // The move that starts the drag just puts up the picture; the timeline hears of the drag from
    // the next move on.
    return;
  }
  if (BrowserDragging && FormDrag) {
    FormDrag->move(global.x() - FPosition.x(), global.y() - MouseDy);
    if (TimeLineEx) {
      // While the button is held, the browser keeps receiving the mouse events even over the
      // timeline, so the point has to be converted through screen coordinates.
      const QPoint p = TimeLineEx->mapFromGlobal(global);
      TimeLineEx->StartMoving(mmEffect, TPoint(p.x(), p.y()));
    }
    B->viewport()->setCursor(Qt::DragCopyCursor);
    return;
  }
  // Reached with the button down when the press hit no tile, or when the drag has no picture.
  // Clearing the flag lets a press that did hit a tile try the threshold again on its next move.
  BrowserDragging = false;
}

void TMainForm::ImageEnMViewTransitionsMouseUp(int32_t X, int32_t Y) {
  TImageEnMView* B = ImageEnMViewTransitions;
  if (!B) return;
  if (!BrowserDragging) {
    FDropItem = false;
    // A release that ends no drag is a click, provided that the press was on a tile.
    if (FNewPos) ImageEnMViewTransitionsClick();
  } else {
    B->viewport()->setCursor(Qt::ArrowCursor);
    FDropItem = true;
    const int32_t s = B->SelectedImage();
    if (FormDrag) delete FormDrag.data();
    if (TTimeLineEx* TL = TimeLineEx) {
      const QPoint P = TL->mapFromGlobal(B->viewport()->mapToGlobal(QPoint(X, Y)));
      // The pointer may not be above or left of the timeline, while on the far sides the dragged
      // picture's own edge decides. With a height of 200 and MouseDy 30, a pointer at 225 counts
      // (195) and one at 235 does not (205).
      const bool counts = P.y() >= 0 && P.y() - MouseDy <= TL->height() && P.x() >= 0 && P.x() - MouseDx <= TL->rect().right();
      // Called even when the drop does not count, because the move begun by StartMoving has to be
      // ended. It gives the clip's index, or -1 for no target.
      const int32_t k = TL->StopMoving();
      try {
        // Caught below, so that a failed drop still redraws the timeline and resets the drag
        // flags.
        if (k != -1 && counts && s >= 0) DropTransition(k, s);
      } catch (const std::exception& e) {
        if (AppLog) AppLog->LogE(QStringLiteral("Transition drop: ") + QString::fromUtf8(e.what()));
      }
      TL->Resize();
      TL->InvalidateComponent(false);
      if (Editor) Editor->Modified = true;
    }
    if (s >= 0 && s < B->ImageCount()) B->SetSelectedImage(s);
  }
  // Both flags are cleared on each release with a browser present; otherwise the next move could
  // carry on an ended drag.
  FNewPos = false;
  BrowserDragging = false;
  FUpdatePosition = true;
}

void TMainForm::DropTransition(int32_t K, int32_t S) {
  TTimeLineEx* TL = TimeLineEx;
  TFrame* F = FrameAt(TL, K);
  TVideoItem* I = F ? F->DataPointer : nullptr;
  // Without the clip's project item the index could be set on the frame alone, so nothing is
  // changed at all.
  if (!I || !ImageEnMViewTransitions) return;
  // S is just a place in the category shown; the tag is the transition's own index, which the clip
  // stores.
  const int32_t t = ImageEnMViewTransitions->ImageTag(S);
  TTransitionHistory History{this};
  // Dropping the transition a clip already has, with a length already set, changes nothing and so
  // adds no undo record. The test comes before the writes below, as it compares the old values.
  if (F->EffectIndex() != t || F->EffectDuration() == 0) History.Lock();
  F->SetEffectIndex(t);
  I->Transition.Index = t;
  // A length that is already set is kept when the transition is exchanged; one is worked out only
  // for a clip that has none.
  if (F->EffectDuration() == 0) {
    int64_t D = 2000;
    // At most half of the clip's playing time: a cut of 3000 at an effective speed of 1.5 plays
    // for 2000, so the length becomes 1000.
    D = std::min<int64_t>(D, int64_t(std::trunc(double(I->CutDuration()) / EffectiveSpeed(F->Speed()) / 2)));
    if (TFrame* N = FrameAt(TL, K + 1); N && N->DataPointer) {
      TVideoItem& NI = *N->DataPointer;
      // A following item that is not a video and has no length yet is given 4000. Left at 0, its
      // limit would bring the transition down to nothing.
      if (!(dynamic_cast<TVideoItemFile*>(&NI) && NI.TypeItem == tiVideo) && NI.Duration == 0) {
        NI.Duration = 4000;
        N->SetCutLeft(0);
        N->SetCutRight(4000);
        N->SetDuration(4000);
      }
      D = std::min(D, NeighbourLimit(NI));
    }
    // The smallest limit wins. From 2000, a next picture of 5000 allows 2500 and a previous video
    // cut of 3000 allows 1500, so the result is 1500. A missing neighbour sets no limit.
    if (TFrame* Prev = FrameAt(TL, K - 1); Prev && Prev->DataPointer) D = std::min(D, NeighbourLimit(*Prev->DataPointer));
    // Keeps a negative cut length from turning into a negative transition.
    D = std::max<int64_t>(D, 0);
    InitTimesOffset();
    // Must come before the next line, since it is given the old transition length that the
    // assignment overwrites.
    LinkedLanesShift(K, I->Transition.Duration, -D);
    I->Transition.Duration = static_cast<int32_t>(D);
    // The frame and the project item each hold the length, so both are written.
    F->SetEffectDuration(D);
    TL->Resize();
    // The offsets are worked out again because the new length was not yet set at the first call.
    InitTimesOffset();
    UpdateStatusBar();
    UpdateProgressBar();
    if (ImageEnMViewTransitions->ImageCount() > S) ImageEnMViewTransitions->SetSelectedImage(S);
  }
  // Sent for each drop that finds a clip, also when the transition was the same and no undo record
  // was made.
  TTrackingAPI::SendEvent(QStringLiteral("AddTransition"), TransitionEventValue(S));
}

// ---- Double click, all clips, at random ----

void TMainForm::TimerChangeTransitionTimer() {
  TTimer* Timer = TimerChangeTransition;
  // The tag is 1 while a change is being applied, so a tick that arrives in the middle of it is
  // ignored.
  if (!Timer || Timer->Tag == 1) return;
  // Switched off before the work, which makes the timer fire once for each double click.
  Timer->SetEnabled(false);
  TImageEnMView* B = ImageEnMViewTransitions;
  const int32_t s = B ? B->SelectedImage() : -1;
  if (s >= 0 && TimeLineEx) {
    Timer->Tag = 1;
    try {
      TTimeLineEx* TL = TimeLineEx;
      TTransitionHistory History{this};
      if (TL->FrameIndex() != -1) {
        const int32_t t = B->ImageTag(s);
        // This pass only looks. One selected clip with a different transition is enough to need a
        // record, and the record has to be taken before the second pass writes.
        for (int32_t i = 0; i < TL->FrameList().Count(); ++i) {
          TFrame* F = TL->FrameList().GetFrame(i);
          if (F->Select() && F->EffectIndex() != t) {
            History.Lock();
            break;
          }
        }
        for (int32_t i = 0; i < TL->FrameList().Count(); ++i) {
          TFrame* F = TL->FrameList().GetFrame(i);
          if (!F->Select()) continue;
          // The index alone is written here; unlike a drop, this path leaves the transition's
          // length as it is.
          F->SetEffectIndex(t);
          if (F->DataPointer) F->DataPointer->Transition.Index = t;
          TTrackingAPI::SendEvent(QStringLiteral("AddTransition"), TransitionEventValue(s));
        }
      }
      TL->Resize();
      TL->InvalidateComponent(false);
      if (Editor) Editor->Modified = true;
      FUpdatePosition = true;
    } catch (const std::exception& e) {
      if (AppLog) AppLog->LogE(QStringLiteral("TimerChangeTransitionTimer: ") + QString::fromUtf8(e.what()));
    }
    Timer->Tag = 0;
  }
  // A click handled between the double click and this tick starts the preview's delay again, so it
  // is stopped once more.
  if (TimerPicShow) TimerPicShow->SetEnabled(false);
}

void TMainForm::BitBtnSelectTransitionAllClick() {
  TImageEnMView* B = ImageEnMViewTransitions;
  TTimeLineEx* TL = TimeLineEx;
  const int32_t s = B ? B->SelectedImage() : -1;
  if (s >= 0 && TL && TL->FrameList().Count() > 0) {
    TTransitionHistory History{this};
    // Taken without comparing the clips first, so this command adds a record even when they
    // already have this transition. The one record covers the whole loop.
    History.Lock();
    const int32_t t = B->ImageTag(s);
    for (int32_t i = 0; i < TL->FrameList().Count(); ++i) {
      TFrame* F = TL->FrameList().GetFrame(i);
      // Transition lengths are not touched, so a clip with a length of 0 keeps it until a
      // transition is dropped on it.
      F->SetEffectIndex(t);
      if (F->DataPointer) F->DataPointer->Transition.Index = t;
    }
    TL->Resize();
    if (Editor) Editor->Modified = true;
    TL->InvalidateComponent(true);
  }
  FUpdatePosition = true;
}

void TMainForm::BitBtnRandomTransitionsClick() {
  TImageEnMView* B = ImageEnMViewTransitions;
  TTimeLineEx* TL = TimeLineEx;
  // Each clip draws among the transitions the browser shows; an empty browser changes nothing.
  std::vector<int32_t> tags;
  if (B)
    for (int32_t i = 0; i < B->ImageCount(); ++i) tags.push_back(B->ImageTag(i));
  // The test for empty tags also protects the range below, where size() - 1 would wrap round to a
  // huge number.
  if (TL && TL->FrameList().Count() > 0 && !tags.empty()) {
    TTransitionHistory History{this};
    History.Lock();
    // Both ends are included: 12 tags give places 0 to 11.
    std::uniform_int_distribution<size_t> pick(0, tags.size() - 1);
    for (int32_t i = 0; i < TL->FrameList().Count(); ++i) {
      // Each clip draws on its own, so neighbours can get the same transition.
      const int32_t r = tags[pick(TransitionRandom)];
      TFrame* F = TL->FrameList().GetFrame(i);
      F->SetEffectIndex(r);
      if (F->DataPointer) F->DataPointer->Transition.Index = r;
    }
    if (Editor) Editor->Modified = true;
    TL->InvalidateComponent(true);
  }
  FUpdatePosition = true;
}

// ---- Hints ----

void TMainForm::TimerTransitionHintTimer() {
  if (!TimerTransitionHint) return;
  // The hint is shown once for each time the timer is armed.
  TimerTransitionHint->SetEnabled(false);
  TimerTransitionHint->Tag = 1;
  TImageEnMView* B = ImageEnMViewTransitions;
  if (!B) return;
  const int32_t tw = B->ThumbWidth(), th = B->ThumbHeight(), hb = B->HorizBorder(), vb = B->VertBorder();
  const int32_t w = B->viewport()->width();
  // The number of whole columns, guarded against division by zero. With tiles 88 wide, a border of
  // 2 and a view of 400, it is 400 / 90 = 4.
  const int32_t n = tw + hb > 0 ? w / (tw + hb) : 0;
  // One column plus the margin that centres the row: for the same 400, (400 - 4 * 88 - 3 * 2) / 2
  // = 21, so left is 90 + 21 - 1 = 110.
  const int32_t left = tw + hb + static_cast<int32_t>((w - n * tw - (n - 1) * hb) / 2.0) - 1;
  // The border above each row plus one tile: 2 * 15 + 68 = 98 with the page's own sizes.
  const int32_t top = 2 * vb + th;
  // The second cell of the browser's second row, in the window's client coordinates.
  const QRect Cell(B->viewport()->mapTo(this, QPoint(std::max(0, left), std::max(0, top))), QSize(tw + 4, th + 4));
  ShowTransitionHint(*this, Cell);
}

void TMainForm::PanelTransitionResize() {
  if (PanelHintTransition && !PanelHintTransition->isHidden() && LabelHintTransition && PanelTransition) {
    const QMargins m = PanelHintTransition->layout() ? PanelHintTransition->layout()->contentsMargins() : QMargins();
    // The width left for the text once the margins, the 20 wide icon and 6 more are taken off: a
    // panel of 400 with margins of 6 leaves 362. The floor of 40 keeps a very narrow panel from
    // giving a useless or negative width.
    const int32_t width = std::max(40, PanelTransition->width() - m.left() - m.right() - 20 - 6);
    // The label wraps its text, so the height has to follow the width each time the panel changes.
    PanelHintTransition->setFixedHeight(PageHintHeight(LabelHintTransition, width, m, ScreenScale));
  }
  // The tiles are realigned here only while the page's button is down; TransitionsPageEntered does
  // it when the page is opened.
  if (ButtonTransitions && ButtonTransitions->Down()) AdjustTransitionsThumbnailSpacing();
}

void TMainForm::TransitionsEventFilter(QObject* Watched, QEvent* Event) {
  // Events can arrive before the page is made, when none of its widgets exist.
  if (!PanelTransitionMain) return;
  if (Watched == PanelTransition && Event->type() == QEvent::Resize) PanelTransitionResize();
  if (ListBoxTransitionCtg && Watched == ListBoxTransitionCtg->viewport()) {
    if (Event->type() == QEvent::MouseMove) {
      // The position is relative to the viewport, which is what the list's itemAt expects.
      const QPoint p = static_cast<QMouseEvent*>(Event)->position().toPoint();
      ListBoxTransitionCtgMouseMove(p.x(), p.y());
    } else if (Event->type() == QEvent::Leave) {
      ListBoxTransitionCtgMouseLeave();
    }
  }
  if (PanelPreviewTransitions && Watched == PanelPreviewTransitions && Event->type() == QEvent::Resize)
    ArrangeTransitionPreview(false);
}
