// The title editor's add commands: a text layer, picture layers from chosen files and shape layers
// of nine kinds, each with its defaults, selected and shown on its page.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <stdexcept>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleWidgets.h"
#include "engine/titles/TitleLayerSettings.h"
#include "controls/ImageEnMView.h"
#include "foundation/Utils.h"
#include "foundation/UtilsPicture.h"
#include "foundation/MessageDialog.h"
#include "foundation/DesktopShell.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFill.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxLayerShape.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxStroke.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"

using namespace title_page;

namespace {

// Row order matters. BuildShapeMenu stores the row's index as the action's Tag and
// PMS_AddArrowClick casts that Tag to TTitleShapeKind, so row i has to describe the kind whose
// value is i. The first column is the action's object name, the second its caption, read as UTF-8.
const char* const kShapeItems[9][2] = {
    {"PMS_AddArrow", "Добавить стрелку"},           {"PMS_AddRectangle", "Добавить прямоугольник"},
    {"PMS_AddStar", "Добавить звезду"},             {"PMS_AddCircle", "Добавить круг"},
    {"PMS_AddSemicircle", "Добавить полукруг"},     {"PMS_AddParalelogram", "Добавить параллелограмм"},
    {"PMS_AddTrapeze", "Добавить трапецию"},        {"PMS_AddRombus", "Добавить ромб"},
    {"PMS_AddArc", "Добавить дугу"}};

// The shadow, contour and outline defaults of D on L.
void ApplyNewLayerDefaults(TPlxLayer* L, const TTitleNewLayerDefaults& D) {
  // A layer without the effect is passed over. The size is written only when D asks for it, so
  // otherwise the effect keeps its own; offset and smoothing are written either way.
  if (auto* S = EffectOf<TPlxEffectShadow>(L)) {
    S->SetPersent(true);
    if (D.SetShadowSize) S->SetSize(float(D.ShadowSize));
    S->SetOffset(D.ShadowOffset);
    S->SetSmooth(float(D.ShadowSmooth));
  }
  if (D.SetContour)
    if (auto* C = EffectOf<TPlxEffectConture>(L)) {
      C->SetPersent(true);
      const float W = float(D.ContourSize);
      C->SetSize(TFloatRect(W, W, W, W));
    }
  // Only a polygon layer has an outline and a fill of this sort; text and shape layers both
  // convert to it. With D.StrokeAbsolute off, the stroke's percent flag stays as the layer was
  // created with it.
  if (auto* P = dynamic_cast<TPlxLayerPolygon*>(L); P && D.SetStrokeWidth) {
    if (D.StrokeAbsolute) P->Stroke()->SetPersent(false);
    P->Stroke()->SetWidth(float(D.StrokeWidth));
  }
  if (D.SolidRedFill)
    if (auto* P = dynamic_cast<TPlxLayerPolygon*>(L)) {
      // The mode is set together with the colour, so that the opaque red shows whatever fill the
      // layer was created with.
      P->Fill()->SetMode(fm_Solid);
      P->Fill()->SetSolid(0xFFFF0000);
    }
}

// Gives nullptr for a missing collection, an empty one or a first item that is no TPlxPage, so
// each caller has to test the result: NewTextLayer throws, the picture and shape commands just
// return.
TPlxPage* FirstPage(TPlxView* V) {
  return V->Pages() && V->Pages()->Count() ? dynamic_cast<TPlxPage*>(V->Pages()->Item(0)) : nullptr;
}

// Makes the layer on Page with its class's own settings; location, defaults and selection are the
// caller's work. A value outside the nine kinds gives nullptr, which PMS_AddArrowClick rules out
// beforehand because it uses the result at once.
TPlxLayer* NewShape(TTitleShapeKind K, TPlxPage* Page) {
  switch (K) {
    case tskArrow: return TPlxLayerShapeArrow::Create(Page);
    case tskRectangle: return TPlxLayerShapeRect::Create(Page);
    case tskStar: return TPlxLayerShapeStar::Create(Page);
    case tskCircle: return TPlxLayerShapeCircle::Create(Page);
    case tskSemicircle: return TPlxLayerShapeSemicircle::Create(Page);
    case tskParallelogram: return TPlxLayerShapeParallelogram::Create(Page);
    case tskTrapeze: return TPlxLayerShapeTrapeze::Create(Page);
    case tskRhombus: return TPlxLayerShapeRhombus::Create(Page);
    case tskArc: return TPlxLayerShapeArc::Create(Page);
  }
  return nullptr;
}

// The document's update bracket, closed in every case.
struct TDocBracket {
  TPlxView* V;
  explicit TDocBracket(TPlxView* View) : V(View) { V->BeginUpdate(); }
  ~TDocBracket() { V->EndUpdate(0); }
};

// The outline thickness bar's range and tag on a page (its form's values when the bar is missing).
std::pair<int32_t, int32_t> ThickBar(const QWidget* Root, const char* Name) {
  const QWidget* Bar = Find(Root, Name);
  return {Bar ? BarMax(Bar) : 100, Bar ? PosbarTag(Bar) : 10};
}

}  // namespace

void TFrameTitleTemplate::BuildShapeMenu() {
  // The frame is the menu's parent and deletes it, and the menu in turn owns its actions.
  PopupMenuShape = new QMenu(this);
  PopupMenuShape->setObjectName(QStringLiteral("PopupMenuShape"));
  for (int32_t i = 0; i < 9; ++i) {
    QAction* A = PopupMenuShape->addAction(QString::fromUtf8(kShapeItems[i][1]));
    A->setObjectName(QString::fromLatin1(kShapeItems[i][0]));
    A->setProperty("Tag", i);
    // One handler serves all nine actions. The action passes itself along because the handler
    // reads the shape kind from its sender's Tag.
    connect(A, &QAction::triggered, this, [this, A] { PMS_AddArrowClick(A); });
  }
}

// Adds a caption layer to the first page, not the active one, and leaves it selected. At is the
// wanted top left corner, or null to keep the default place. It throws when there is no page, and
// the document's update bracket is left to the caller, as ButtonAddTextClick does.
TPlxLayer* TFrameTitleTemplate::NewTextLayer(const TFloatPoint* At) {
  TPlxView* V = ProjectViewMenu->View();
  TPlxPage* Page = FirstPage(V);
  if (!Page) throw std::runtime_error("the title has no page");
  auto* T = TPlxLayerText::Create(Page);
  Doc.CreateLayerRec(T);
  const auto [Max, BarTag] = ThickBar(this, "ThickTextConture");
  // The call wants a shape kind even for text, so tskArrow only fills the place. The bar's range
  // and tag come from the text page's own thickness bar.
  const TTitleNewLayerDefaults D = TitleNewLayerDefaults(tnlText, tskArrow, Max, BarTag);
  T->BeginUpdate();
  try {
    T->DefaultLocation(0.3f, 0.3f);
    T->Text()->SetHAlign(tah_Center);
    T->Text()->SetText(QStringLiteral("Текст надписи"));
    // A dropped layer goes to its point once its box has taken the caption (which keeps the centre).
    if (At) {
      const TFloatRect R = T->Location();
      // Only the corner moves, the size stays: a box 200 wide and 40 high dropped at (100, 50)
      // becomes (100, 50, 300, 90).
      T->SetLocation(TFloatRect(At->X, At->Y, At->X + R.Width(), At->Y + R.Height()));
    }
    ApplyNewLayerDefaults(T, D);
    T->SetHitAlpha(D.HitAlpha);
    T->SetProp(D.Prop == 1);
    // The earlier selection is dropped first, so that the new layer doesn't join it.
    V->UnSelectLayer(false);
    V->SelectLayer(T, false);
  } catch (...) {
    // The layer's update has no guard object here, so it is closed by hand on the failing path
    // too; otherwise T would stay inside its BeginUpdate.
    T->EndUpdate(0);
    throw;
  }
  T->EndUpdate(0);
  return T;
}

void TFrameTitleTemplate::ButtonAddTextClick() {
  LockWindowUpdateNested(window());
  bool Released = false;
  // Gives the window lock back once, however often it is called. A failure in NewTextLayer passes
  // through both handlers below and each calls this; without the flag the nested lock would be
  // released twice for one taking.
  auto Release = [&] {
    if (!Released) LockWindowUpdateNested(nullptr);
    Released = true;
  };
  try {
    TPlxView* V = ProjectViewMenu->View();
    try {
      // The bracket sits in the inner block so that the document's update is closed before the
      // canvas release and the style click that follow.
      TDocBracket Bracket(V);
      NewTextLayer(nullptr);
    } catch (...) {
      Release();
      throw;
    }
    // The canvas's release at (0, 0) with Shift, then the project's style as a click on it.
    if (ProjectViewMenu->OnMouseUp) ProjectViewMenu->OnMouseUp(ProjectViewMenu, mbLeft, TShiftState(ssShift), 0, 0);
    if (BrowserTextStyles) {
      const int32_t I = TextStyleCurIndex();
      // An index outside the list becomes -1: with 5 images, 4 is kept while 5 and -1 both give
      // -1. The click below runs in either case.
      BrowserTextStyles->SetSelectedImage(I >= 0 && I < BrowserTextStyles->ImageCount() ? I : -1);
      BrowserTextStylesClick();
    }
    Release();
  } catch (...) {
    // The lock goes before the message, so that the window can paint while the box is open.
    Release();
    MsgBox(QStringLiteral("Не удалось добавить текст."), MB_OK | MB_ICONINFORMATION);
  }
  // Runs after a success and after a reported failure alike.
  TextChange(false);
}

void TFrameTitleTemplate::ItemAddTextClick() { ButtonAddTextClick(); }

void TFrameTitleTemplate::ButtonAddImageClick() {
  QStringList Files;
  ProjectViewMenu->setEnabled(false);
  // The destructor enables the canvas again on each way out: a cancelled dialog, no page, an
  // exception or the normal end.
  struct TEnable {
    QWidget* W;
    ~TEnable() { W->setEnabled(true); }
  } Enable{ProjectViewMenu};
  {
    // The block ends the dialog's life before the pictures are loaded. A cancelled dialog leaves
    // Files empty, which ends the command below.
    QFileDialog Dialog(window(), QString(), QString(), PictureFilter());
    Dialog.setObjectName(QStringLiteral("OpenDialog"));
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setFileMode(QFileDialog::ExistingFiles);
    Dialog.setDefaultSuffix(QStringLiteral("jpg"));
    if (Dialog.exec() == QDialog::Accepted) Files = Dialog.selectedFiles();
  }
  if (Files.isEmpty()) return;
  TPlxView* V = ProjectViewMenu->View();
  // Pictures and shapes go to the active page and fall back to the first, whereas a text layer
  // goes to the first page directly.
  TPlxPage* Page = V->GetActivePage() ? V->GetActivePage() : FirstPage(V);
  if (!Page) return;
  // 100 and 10 are the same values ThickBar gives when its bar is missing; no bar is read for
  // pictures.
  const TTitleNewLayerDefaults D = TitleNewLayerDefaults(tnlPicture, tskArrow, 100, 10);
  TPlxLayerPicture* Last = nullptr;
  QString Failure;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  {
    struct TCursor {
      ~TCursor() { QApplication::restoreOverrideCursor(); }
    } Cursor;
    // One bracket spans all the files, so the document closes its update once, after the last. It
    // is declared after the cursor guard and is therefore closed before the cursor is restored.
    TDocBracket Bracket(V);
    for (const QString& File : Files) {
      // A picture no reader takes adds no empty layer; the ones before it stay.
      TBitmap32 Probe;
      // An empty string means the file could be read. The first failure ends the loop: of a good
      // file, a bad one and another good one, only the first becomes a layer.
      Failure = LoadPictureToBitmap32(&Probe, File, 64, 64);
      if (!Failure.isEmpty()) break;
      auto* P = TPlxLayerPicture::Create(Page);
      P->BeginUpdate();
      try {
        P->DefaultLocation(0.3f, 0.3f);
        P->Image()->SetAutoProp(true);
        P->Image()->SetFileName(File);
        ApplyNewLayerDefaults(P, D);
      } catch (...) {
        P->EndUpdate(0);
        throw;
      }
      P->EndUpdate(0);
      // Set only when the layer is complete, so the selection below falls on the last finished
      // picture, or on none when the first file already failed.
      Last = P;
    }
  }
  if (Last) {
    Last->SetHitAlpha(false);
    V->UnSelectLayer(false);
    V->SelectLayer(Last, false);
    ProjectViewMenu->update();
  }
  // Told last, when the document's bracket is closed and the wait cursor is gone.
  if (!Failure.isEmpty()) MsgBox(Failure, MB_OK | MB_ICONWARNING);
}

void TFrameTitleTemplate::ButtonAddShapeClick() {
  if (!PopupMenuShape || !ButtonAddShape) return;
  // Opens the menu 2 pixels below the button's lower left corner. popup returns at once; the
  // choice arrives later through each action's triggered signal.
  PopupMenuShape->popup(ButtonAddShape->mapToGlobal(QPoint(0, ButtonAddShape->height() + 2)));
}

// Serves all the shape actions, not just the arrow: the sender's Tag picks the kind. The layer is
// made, placed, given its defaults and selected inside one document update, with the canvas
// disabled meanwhile.
void TFrameTitleTemplate::PMS_AddArrowClick(QObject* Sender) {
  auto* Item = qobject_cast<QAction*>(Sender);
  if (!Item) return;
  const int32_t Kind = Tag(Item);
  // Keeps the cast below within the nine kinds; any other value would make NewShape return
  // nullptr.
  if (Kind < 0 || Kind > 8) return;
  const auto K = TTitleShapeKind(Kind);
  TPlxView* V = ProjectViewMenu->View();
  TPlxPage* Page = V->GetActivePage() ? V->GetActivePage() : FirstPage(V);
  if (!Page) return;
  const auto [Max, BarTag] = ThickBar(this, "ThickShapeConture");
  const TTitleNewLayerDefaults D = TitleNewLayerDefaults(tnlShape, K, Max, BarTag);
  ProjectViewMenu->setEnabled(false);
  struct TEnable {
    QWidget* W;
    ~TEnable() { W->setEnabled(true); }
  } Enable{ProjectViewMenu};
  TPlxLayer* L = nullptr;
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TCursor {
      ~TCursor() { QApplication::restoreOverrideCursor(); }
    } Cursor;
    TDocBracket Bracket(V);
    L = NewShape(K, Page);
    L->BeginUpdate();
    try {
      L->DefaultLocation(0.3f, 0.3f);
      // The star takes its own rectangle before the defaults are applied, the circle and
      // semicircle further down after them; each is worked out from the default location set just
      // above.
      if (K == tskStar) L->SetLocation(TitleNewShapeRect(K, L->Location()));
      ApplyNewLayerDefaults(L, D);
      L->SetHitAlpha(false);
      auto* B = dynamic_cast<TPlxLayerBitmap*>(L);
      // The proportion flag is off while a circle or semicircle gets its rectangle and is turned
      // on only afterwards, so the flag is not yet in force when the new sides are set. The other
      // kinds keep it off.
      if (B) B->SetProp(false);
      if (K == tskCircle || K == tskSemicircle) {
        L->SetLocation(TitleNewShapeRect(K, L->Location()));
        if (B) B->SetProp(true);
      }
      V->UnSelectLayer(false);
      V->SelectLayer(L, false);
    } catch (...) {
      // Closes the layer's update before the exception leaves; the guards then close the document,
      // restore the cursor and enable the canvas, in that order.
      L->EndUpdate(0);
      throw;
    }
    L->EndUpdate(0);
  }
  L->SetHitAlpha(false);
  V->SelectLayer(L, false);
  ProjectViewMenu->update();
  if (auto* S = Find(this, "ScrollBoxShape")) S->setFocus();
}
