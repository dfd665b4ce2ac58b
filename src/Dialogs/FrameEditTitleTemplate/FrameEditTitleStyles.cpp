// The title editor's text styles: the browser of the shipped styles, a style applied by a click, a
// new styled layer by a double click, a thumbnail dragged onto the canvas (onto a text layer, or onto
// free space for a new one); and the eyedroppers that take a colour from the canvas.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>
#include <QVBoxLayout>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleWidgets.h"
#include "engine/overlay/TextStyles.h"
#include "engine/project/SplicerClass.h"
#include "engine/titles/TitleLayerSettings.h"
#include "controls/ImageEnMView.h"
#include "controls/SkinArt.h"
#include "controls/DragWindow.h"
#include "foundation/Utils.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/Consts.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ImageWidgets.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFill.h"
#include "plx/PlxLayer.h"
#include "plx/PlxLayerShape.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxStroke.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"

using namespace title_page;

namespace {

// The eight eyedroppers in the order their targets are looked for; the text fill is the last.
const char* const kPipettes[8] = {"ButtonPipetteTextShadow",  "ButtonPipetteTextConture", "ButtonPipetteShapeSolid",
                                  "ButtonPipetteShapeShadow", "ButtonPipetteShapeConture", "ButtonPipetteImageSolid",
                                  "ButtonPipetteBgSolid",     "ButtonPipetteTextSolid"};

// Checks a box with its "Tag" 1 during the change, so that its own handler does nothing.
void CheckQuietly(QWidget* Root, const char* Name) {
  // A box that is not found is passed over silently.
  auto* B = Find<QAbstractButton>(Root, Name);
  if (!B) return;
  SetTag(B, 1);
  // Directly connected handlers run inside this call, so the tag may go back to 0 right after it.
  // It ends at 0 whatever it held before.
  B->setChecked(true);
  SetTag(B, 0);
}

}  // namespace

// ---- The project's chosen style ----

int32_t TFrameTitleTemplate::TextStyleCurIndex() const {
  // The project's value wins while there is a splicer; the frame's own field serves only without
  // one. SetTextStyleCurIndex therefore writes both.
  return FSplicer ? FSplicer->TextStyleCurIndex : FTextStyleCurIndex;
}

void TFrameTitleTemplate::SetTextStyleCurIndex(int32_t Index) {
  FTextStyleCurIndex = Index;
  if (FSplicer) FSplicer->TextStyleCurIndex = Index;
}

// ---- The browser ----

void TFrameTitleTemplate::BindTextStyles() {
  // The default folder is used only when none was set before this call.
  if (TextStylesFolder.isEmpty()) TextStylesFolder = AppPath + QStringLiteral("Data/LabelStyles/");
  PageControlText = Find<QStackedWidget>(this, "PageControlText");
  BrowserTextStyles = new TImageEnMView;
  BrowserTextStyles->setObjectName(QStringLiteral("BrowserTextStyles"));
  BrowserTextStyles->SetThumbWidth(109);
  BrowserTextStyles->SetThumbHeight(40);
  BrowserTextStyles->SetHorizBorder(12);
  BrowserTextStyles->SetVertBorder(12);
  BrowserTextStyles->SetThumbnailsBorderWidth(4);
  // The editor's dark skin around the thumbnails; the styles' pictures keep their transparency and
  // sit on the same dark tiles as on the main window's titles page.
  BrowserTextStyles->SetThumbnailsBorderColor(SkinTColor(SkinPanel));
  BrowserTextStyles->SetThumbnailsBackground(SkinTColor(SkinLightestPanel));
  BrowserTextStyles->SetSelectionWidth(3);
  BrowserTextStyles->SetSelectionColor(TColor(0xD6AD33));
  BrowserTextStyles->SetBackground(SkinTColor(SkinPanelDark));
  BrowserTextStyles->SetGridWidth(2);
  BrowserTextStyles->SetShowText(false);
  BrowserTextStyles->SetEnableMultiSelect(false);
  BrowserTextStyles->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  if (PageControlText) {
    // The style sheet's browser takes the place the page laid out for it.
    QWidget* Old = PageControlText->widget(0);
    // The browser goes in at index 0 and pushes the place holder to 1, so the options sub-page is
    // back at index 1 once the place holder is removed. The tags of the two captions rely on these
    // numbers.
    PageControlText->insertWidget(0, BrowserTextStyles);
    if (Old && Old != BrowserTextStyles) {
      PageControlText->removeWidget(Old);
      // Gone at once: the place holder bears the browser's name.
      delete Old;
    }
  }
  BrowserTextStyles->OnMouseDown = [this](TObject*, TMouseButton B, TShiftState S, int32_t X, int32_t Y) {
    BrowserTextStylesMouseDown(B, S, X, Y);
  };
  BrowserTextStyles->OnMouseMove = [this](TObject*, TShiftState S, int32_t X, int32_t Y) {
    BrowserTextStylesMouseMove(S, X, Y);
  };
  // Turns a release into a click. A double click arrives as press, release, double click, release:
  // the first release clicks, OnDblClick sets "NoClick", and the second release reads it, clears
  // it and raises no click. The mark is read before BrowserTextStylesMouseUp runs, and the click
  // comes after it, so that a finished drag can set BrowserTextStylesTag in time to cancel the
  // click.
  BrowserTextStyles->OnMouseUp = [this](TObject*, TMouseButton B, TShiftState S, int32_t X, int32_t Y) {
    const bool Click = B == mbLeft && !BrowserTextStyles->property("NoClick").toBool();
    BrowserTextStyles->setProperty("NoClick", false);
    BrowserTextStylesMouseUp(B, S, X, Y);
    // The browser's click comes after its release, as the platform's control raises it.
    if (Click) BrowserTextStylesClick();
  };
  // Wheel events reach the viewport and not the browser itself, so eventFilter has to watch the
  // viewport.
  BrowserTextStyles->viewport()->installEventFilter(this);
  BrowserTextStyles->OnDblClick = [this](TObject*) {
    BrowserTextStyles->setProperty("NoClick", true);
    BrowserTextStylesDblClick();
  };
  // The two captions act as the sub-pages' tabs.
  if (auto* L = Find<QLabel>(this, "LabelTextStyle")) {
    // The tag is the sub-page's index in PageControlText; LabelTextStyleClick reads it back.
    SetTag(L, 0);
    L->installEventFilter(this);
    L->setCursor(Qt::PointingHandCursor);
  }
  if (auto* L = Find<QLabel>(this, "LabelTextOption")) {
    SetTag(L, 1);
    L->installEventFilter(this);
    L->setCursor(Qt::PointingHandCursor);
  }
  if (PageControlText) {
    // The caption of the sub-page shown reads as the selected tab.
    auto MarkShown = [this](int Current) {
      for (const auto& [Name, Index] : {std::pair{"LabelTextStyle", 0}, std::pair{"LabelTextOption", 1}})
        if (auto* L = Find<QLabel>(this, Name))
          L->setStyleSheet(QStringLiteral("QLabel { padding: 6px 10px 4px 10px; font-weight: bold; color: %1; "
                                          "border-bottom: 2px solid %2; }")
                               .arg((Index == Current ? SkinText : SkinTextDim).name(),
                                    Index == Current ? SkinAccent.name() : QStringLiteral("transparent")));
    };
    connect(PageControlText, &QStackedWidget::currentChanged, this, MarkShown);
    // If page 0 is already current, this emits no currentChanged, hence the direct call of
    // MarkShown after it.
    PageControlText->setCurrentIndex(0);
    MarkShown(0);
  }
  // The list is read from disk again each time the text tab comes to the front, which also drops
  // the selection and the scroll position.
  connect(PageControlEditor, &QTabWidget::currentChanged, this, [this] {
    if (PageControlEditor->currentWidget() == TabSheetText) FillTextStylesBrowser();
  });
  // The text page follows the active layer (a text layer shown, another kind clearing the page).
  TPlxView* V = ProjectViewMenu->View();
  // The order matters: the first call makes the layer's record and turns to its page, and the text
  // panel is filled afterwards. The panel is filled for any active layer, but left alone when
  // there is none.
  V->OnChangeActiveLayer = [this](TPlxView*) {
    ProjectViewMenuChangeActiveLayer();
    if (ActiveLayer()) SettingsTextToPanel();
  };
  FillTextStylesBrowser();
}

// Watches the two captions and the browser's viewport. It only reacts and then hands the event to
// the base class, so the labels and the browser still get their own handling.
bool TFrameTitleTemplate::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::MouseButtonRelease && qobject_cast<QLabel*>(Watched)) LabelTextStyleClick(Watched);
  // A wheel turn over the browser scrolls it (its own handling) and the hover cursor follows.
  if (Event->type() == QEvent::Wheel && BrowserTextStyles && Watched == BrowserTextStyles->viewport()) {
    // The position is copied out now, because the event no longer exists when the timer fires.
    const QPoint At = static_cast<QWheelEvent*>(Event)->position().toPoint();
    // A zero timer fires after the browser has handled the wheel, so the hit test sees the new
    // scroll position. The empty shift state makes the move update the cursor only, and with this
    // frame as context the call is dropped if the frame is destroyed first.
    QTimer::singleShot(0, this, [this, At] {
      if (BrowserTextStyles) BrowserTextStylesMouseMove(TShiftState(), At.x(), At.y());
    });
  }
  return QWidget::eventFilter(Watched, Event);
}

// Rebuilds the list with painting locked, so the half-filled state is not shown. A missing folder
// leaves the browser empty. The stored TextStyleCurIndex is not changed by the deselection here.
void TFrameTitleTemplate::FillTextStylesBrowser() {
  if (!BrowserTextStyles) return;
  BrowserTextStyles->SetShowText(false);
  BrowserTextStyles->LockPaint();
  BrowserTextStyles->Clear();
  if (QFileInfo(TextStylesFolder).isDir()) BrowserTextStyles->FillFromDirectory(TextStylesFolder);
  BrowserTextStyles->Deselect();
  BrowserTextStyles->SetViewY(0);
  BrowserTextStyles->UnlockPaint();
}

// Tag 1 opens the options, any other value the styles. The options page gets the focus on its
// scroll box.
void TFrameTitleTemplate::LabelTextStyleClick(QObject* Sender) {
  if (!qobject_cast<QLabel*>(Sender) || !PageControlText) return;
  PageControlText->setCurrentIndex(Tag(Sender) == 1 ? 1 : 0);
  if (PageControlText->currentIndex() == 0)
    BrowserTextStyles->viewport()->update();
  else if (QWidget* S = Find(this, "ScrollBoxPageText"))
    S->setFocus();
}

// Returns true only when the style was applied. A layer that is not text, an index outside the
// list or a missing style file gives false and changes nothing.
bool TFrameTitleTemplate::ApplyTextStyle(TPlxLayer* Layer, int32_t Index) {
  auto* T = dynamic_cast<TPlxLayerText*>(Layer);
  if (!T || !BrowserTextStyles || Index < 0 || Index >= BrowserTextStyles->ImageCount()) return false;
  // The browser holds thumbnails; the style's own file is derived from the thumbnail's name and
  // may be absent even though the picture is there.
  const QString File = TextStyleFileOf(BrowserTextStyles->ImageFileName(Index));
  if (!QFileInfo(File).isFile()) return false;
  // The layer keeps its own text as it is; only the look changes. The text page shows the active
  // layer: a style dropped on another layer leaves the page, and the layer it shows, alone.
  TTextStyleHost Host;
  Host.Changed = [this, T] {
    if (ActiveLayer() != T) return;
    SettingsTextToPanel();
    TextChange(true);
  };
  ApplyTextStyleFile(*T, File, AppPath, true, Host);
  ProjectViewMenu->update();
  // Reached only after the checks above, so an index that could not be applied is not stored here.
  SetTextStyleCurIndex(Index);
  return true;
}

// Applies the selected style to the active text layer. BrowserTextStylesTag at 1 cancels exactly
// one click: it is reset here and nothing else happens. The drag code uses this to silence the
// click that follows its release.
void TFrameTitleTemplate::BrowserTextStylesClick() {
  if (!BrowserTextStyles) return;
  if (BrowserTextStylesTag == 1) {
    BrowserTextStylesTag = 0;
    return;
  }
  BrowserTextStyles->viewport()->update();
  const int32_t Index = BrowserTextStyles->SelectedImage();
  // The choice is remembered even when no text layer is active to receive it.
  if (Index >= 0) SetTextStyleCurIndex(Index);
  TPlxLayer* A = ActiveLayer();
  if (dynamic_cast<TPlxLayerText*>(A) && Index >= 0 && ApplyTextStyle(A, Index)) SetTextStyleCurIndex(Index);
  BrowserTextStylesTag = 0;
}

// Does nothing while a text layer is active, since the first click of the pair has already styled
// that layer. Otherwise it adds a text layer and styles it through BrowserTextStylesClick.
void TFrameTitleTemplate::BrowserTextStylesDblClick() {
  if (!BrowserTextStyles || dynamic_cast<TPlxLayerText*>(ActiveLayer())) return;
  LockWindowUpdateNested(window());
  try {
    // The index is taken before the layer is added and selected again afterwards, because adding
    // one can bring the text tab forward, and the refill of the browser loses the selection.
    const int32_t Index = BrowserTextStyles->SelectedImage();
    ButtonAddTextClick();
    BrowserTextStyles->SetSelectedImage(Index);
    if (Index >= 0) SetTextStyleCurIndex(Index);
    BrowserTextStylesClick();
  } catch (...) {
    // The window lock has to be released on this path too before the exception goes on.
    LockWindowUpdateNested(nullptr);
    throw;
  }
  LockWindowUpdateNested(nullptr);
}

void TFrameTitleTemplate::BrowserTextStylesMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TImageEnMView* B = BrowserTextStyles;
  // The second press of a double click must not arm another drag.
  if (Shift & ssDouble) return;
  if ((Button == mbLeft || Button == mbRight) && !(Shift & (ssShift | ssCtrl))) {
    DragTextStyleIndex = B->ImageAtPos(X, Y);
    if (DragTextStyleIndex >= 0) {
      // A thumbnail cut off at an edge is scrolled fully into view. With a height of 40, a top of
      // 180 and a view of 200 from 0, the bottom is 220, so the view moves to 20.
      const int32_t Top = B->ImageY(DragTextStyleIndex), Bottom = Top + B->ThumbHeight();
      const int32_t H = B->viewport()->height();
      if (Bottom > B->ViewY() + H)
        B->SetViewY(Bottom - H);
      else if (Top < B->ViewY())
        B->SetViewY(Top);
      B->SetSelectedImage(DragTextStyleIndex);
      // Arms a drag; BrowserTextStylesMouseMove starts it once the pointer has moved far enough. A
      // press on empty space does not arm it.
      FNewPos = true;
      if (Button != mbRight) {
        MouseDx = X - B->ImageX(DragTextStyleIndex);
        // ImageY counts from the top of the whole list and Y from the visible part, so ViewY is
        // added. It is read after the scrolling above and so fits the thumbnail's new place.
        MouseDy = Y + B->ViewY() - B->ImageY(DragTextStyleIndex);
      }
    }
  }
  OldPosition = QPoint(X, Y);
}

// The first part sets only the hover cursor and needs no button; the wheel handling in eventFilter
// calls it for that alone.
void TFrameTitleTemplate::BrowserTextStylesMouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TImageEnMView* B = BrowserTextStyles;
  B->viewport()->setCursor(B->ImageAtPos(X, Y) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (!(Shift & ssLeft)) return;
  const QPoint Global = B->viewport()->mapToGlobal(QPoint(X, Y));
  if (FNewPos && !FDragStart) {
    // A shift of up to 3 pixels on both axes still counts as a click; 4 on either axis starts the
    // drag.
    if (std::abs(X - OldPosition.x()) <= 3 && std::abs(Y - OldPosition.y()) <= 3) return;
    FDragStart = true;
    // Cancels the click that the release of this drag will raise.
    BrowserTextStylesTag = 1;
    FDragIndex = DragTextStyleIndex;
    if (FDragIndex < 0) return;
    // A drag window left over from an earlier drag goes before the new one is made.
    if (FormDrag) delete FormDrag.data();
    FormDrag = new TFormDrag(this);
    FormDrag->resize(B->ThumbWidth(), B->ThumbHeight());
    FormDrag->Image1->Picture().Clear();
    // The cell is in viewport coordinates, hence ViewY is subtracted. The grab takes the thumbnail
    // as it is drawn, background and selection frame included.
    const QRect Cell(B->ImageX(FDragIndex), B->ImageY(FDragIndex) - B->ViewY(), B->ThumbWidth(), B->ThumbHeight());
    FormDrag->Image1->SetPicture(TPicture(B->viewport()->grab(Cell).toImage()));
    FormDrag->Image1->show();
    FormDrag->Image1->Picture().SetTransparent(false);
    FormDrag->Image2->Picture().SetTransparent(false);
    FPosition = QPoint(X - B->ImageX(FDragIndex), Y - B->ImageY(FDragIndex));
    // The vertical offset is MouseDy, which allows for scrolling: with ViewY 100, a press at Y 30
    // on a thumbnail at ImageY 120 gives 10.
    FormDrag->move(Global.x() - FPosition.x(), Global.y() - MouseDy);
    FormDrag->show();
    setFocus();
    return;
  }
  if (FDragStart && FormDrag) {
    FormDrag->move(Global.x() - FPosition.x(), Global.y() - MouseDy);
    B->viewport()->setCursor(Qt::BlankCursor);
  } else if (!FDragStart) {
    FDragStart = false;
  }
}

void TFrameTitleTemplate::BrowserTextStylesMouseUp(TMouseButton, TShiftState, int32_t X, int32_t Y) {
  // The drag flags are cleared on every return below and on an exception, so the next press starts
  // afresh.
  struct TIdle {
    TFrameTitleTemplate* F;
    ~TIdle() {
      F->FNewPos = false;
      F->FDragStart = false;
    }
  } Idle{this};
  if (!FDragStart) return;
  BrowserTextStyles->viewport()->setCursor(Qt::ArrowCursor);
  if (FormDrag) delete FormDrag.data();
  TPlxView* V = ProjectViewMenu->View();
  auto* Page = V->Pages() && V->Pages()->Count() ? dynamic_cast<TPlxPage*>(V->Pages()->Item(0)) : nullptr;
  if (!Page) return;
  // The browser's viewport keeps the mouse during the drag, so the release comes in its
  // coordinates even over the canvas. They go through the screen to reach the canvas.
  const QPoint Client = ProjectViewMenu->mapFromGlobal(BrowserTextStyles->viewport()->mapToGlobal(QPoint(X, Y)));
  const TFloatPoint Scale = V->ViewScale();
  const TFloatPoint P = TitleCanvasToDocument(TFloatPoint(float(Client.x()), float(Client.y())), Scale);
  // Layers are tried from index 0 up, and the first text layer whose rectangle holds the point
  // takes the style, edges included. Where text layers overlap, the lower index wins.
  for (int32_t i = 0; i < Page->Layers()->Count(); ++i) {
    auto* T = dynamic_cast<TPlxLayerText*>(Page->Layers()->Item(i));
    if (!T) continue;
    const TFloatRect R = T->Position();
    if (P.X >= R.Left && P.X <= R.Right && P.Y >= R.Top && P.Y <= R.Bottom) {
      // The style is applied directly to this layer, active or not. BrowserTextStylesTag stays 1,
      // so the click that follows only resets it.
      ApplyTextStyle(T, DragTextStyleIndex);
      return;
    }
  }
  const TFloatRect PL = Page->Location();
  const std::optional<TFloatPoint> Q = TitleStyleDropPoint(TFloatPoint(float(Client.x()), float(Client.y())), Scale,
                                                           TFloatPoint(PL.Left, PL.Top), V->Format()->Size());
  // No drop point means no new layer. With the tag at 0 the click that follows acts as an ordinary
  // one and gives the selected style to the active text layer, if there is one.
  if (!Q) {
    BrowserTextStylesTag = 0;
    return;
  }
  LockWindowUpdateNested(window());
  try {
    {
      // EndUpdate must match this call whether or not NewTextLayer throws.
      V->BeginUpdate();
      try {
        NewTextLayer(&*Q);
      } catch (...) {
        V->EndUpdate(0);
        throw;
      }
      V->EndUpdate(0);
    }
    // At 0 the tag lets the call below style the new layer; it then goes to 1 so that the click
    // raised after this release does not apply the style a second time.
    BrowserTextStylesTag = 0;
    BrowserTextStyles->SetSelectedImage(DragTextStyleIndex);
    BrowserTextStylesClick();
    BrowserTextStylesTag = 1;
  } catch (...) {
    LockWindowUpdateNested(nullptr);
    throw;
  }
  LockWindowUpdateNested(nullptr);
}

// ---- The eyedroppers ----

void TFrameTitleTemplate::BindPipettes() {
  PipetteGroup = new QButtonGroup(this);
  // An exclusive group would not let the last button come up, so the handler below keeps to one
  // button itself.
  PipetteGroup->setExclusive(false);
  for (const char* N : kPipettes)
    if (auto* B = Find<QPushButton>(this, N)) {
      // Without this the buttons would never emit the toggled signal the handler depends on.
      B->setCheckable(true);
      PipetteGroup->addButton(B);
    }
  // One down at a time, and all may be up; the canvas shows the eyedropper's cursor meanwhile.
  connect(PipetteGroup, &QButtonGroup::buttonToggled, this, [this](QAbstractButton* B, bool On) {
    // Releasing the others runs this handler again with On false. PipetteDown still finds B down
    // then, so the tool cursor stays.
    if (On)
      for (QAbstractButton* O : PipetteGroup->buttons())
        if (O != B && O->isChecked()) O->setChecked(false);
    if (PipetteDown())
      ProjectViewMenu->SetToolCursor(PipetteCursor());
    else
      ProjectViewMenu->ClearToolCursor();
  });
}

bool TFrameTitleTemplate::PipetteDown() const {
  for (const char* N : kPipettes)
    if (Down(this, N)) return true;
  return false;
}

// Puts all eyedroppers up and clears the cursor directly, without relying on the group's handler
// for it.
void TFrameTitleTemplate::ReleasePipettes() {
  for (const char* N : kPipettes) SetDown(this, N, false);
  ProjectViewMenu->ClearToolCursor();
}

// Takes the colour under the point and gives it to the target of the pressed eyedropper: its
// swatch, its check box or fill mode, and the active layer where the kind fits. Without a pressed
// eyedropper nothing is coloured.
void TFrameTitleTemplate::PipetteCanvasClick(const QPoint& Point) {
  const char* Target = nullptr;
  for (const char* N : kPipettes)
    if (Down(this, N)) {
      Target = N;
      break;
    }
  // The target has to be found before this, since afterwards no button is down.
  ReleasePipettes();
  if (!Target) return;
  // The colour is read from the canvas as displayed, so it is the blended result and not a layer's
  // own colour. The mask keeps the three colour bytes.
  const TColor C = GetWindowPixel(ProjectViewMenu, Point.x(), Point.y()) & 0xFFFFFF;
  // Wrapped so that the comparisons below go by content; two plain char pointers would be compared
  // by address.
  const QByteArray T(Target);
  TPlxLayer* A = ActiveLayer();
  // A failure while the text is updated must not stop the repaint at the end.
  auto Swallow = [](auto&& F) {
    try {
      F();
    } catch (...) {
    }
  };
  if (T == "ButtonPipetteTextSolid") {
    SetSwatchColor("ShapeTextSolid", C);
    Swallow([&] { TextChange(false); });
  } else if (T == "ButtonPipetteTextShadow") {
    SetSwatchColor("ShapeTextShadow", C);
    // An existing shadow is recoloured at once. Without one, only the swatch and the box are set
    // before TextChange runs.
    if (dynamic_cast<TPlxLayerText*>(A))
      if (auto* S = EffectOf<TPlxEffectShadow>(A)) S->SetColor(Color32(C));
    CheckQuietly(this, "CheckBoxTextShadow");
    Swallow([&] { TextChange(false); });
  } else if (T == "ButtonPipetteTextConture") {
    SetSwatchColor("ShapeTextConture", C);
    if (auto* L = dynamic_cast<TPlxLayerText*>(A)) L->Stroke()->SetSolid(Color32(C));
    CheckQuietly(this, "CheckBoxTextConture");
    Swallow([&] { TextChange(false); });
  } else if (T == "ButtonPipetteShapeSolid") {
    SetSwatchColor("ShapeShapeSolid", C);
    SettingsPanelToShape();
  } else if (T == "ButtonPipetteShapeShadow") {
    SetSwatchColor("ShapeShapeShadow", C);
    if (dynamic_cast<TPlxLayerShape*>(A))
      if (auto* S = EffectOf<TPlxEffectShadow>(A)) S->SetColor(Color32(C));
    CheckQuietly(this, "CheckBoxShapeShadow");
  } else if (T == "ButtonPipetteShapeConture") {
    SetSwatchColor("ShapeShapeConture", C);
    if (auto* L = dynamic_cast<TPlxLayerShape*>(A)) L->Stroke()->SetSolid(Color32(C));
    CheckQuietly(this, "CheckBoxShapeConture");
  } else if (T == "ButtonPipetteImageSolid") {
    // Despite the button's name, the target is the picture's contour: its swatch, its box and its
    // effect.
    SetSwatchColor("ShapeImageConture", C);
    CheckQuietly(this, "CheckBoxImageConture");
    if (dynamic_cast<TPlxLayerPicture*>(A))
      if (auto* E = EffectOf<TPlxEffectConture>(A)) E->SetColor(Color32(C));
  } else if (T == "ButtonPipetteBgSolid") {
    SetSwatchColor("ShapeBgSolid", C);
    if (auto* R = Find<QRadioButton>(this, "ButtonBgSolid")) {
      // Unlike the boxes set by CheckQuietly, this button changes with its tag untouched, so its
      // own handler takes part.
      R->setChecked(true);
      R->setFocus();
    }
    SettingsPanelToBkgnd();
  }
  ProjectViewMenu->update();
}
