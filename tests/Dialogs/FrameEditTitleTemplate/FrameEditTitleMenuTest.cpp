// The title editor's canvas menu on the fixture title (layers 1 .. 5, bottom first): the drawing
// order and its offered commands, cut, copy, paste and delete through the layer clipboard, the snap
// grid, the right click, and the standard keys, which a focused text field keeps for itself.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <functional>
#include <set>
#include <vector>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "Dialogs/FrameEditTitleTemplate/TitleEditorFrame.h"
#include "engine/project/LibTitleAnimation.h"
#include "plx/PlxGrid.h"
#include "plx/PlxText.h"
#include "support/PointerSupport.h"
#include "support/Watchdog.h"

namespace {

struct TMenuFrame : TTitleEditorFrame {
  using TTitleEditorFrame::TTitleEditorFrame;
  QAction* Item(const char* Name) const {
    auto* A = F->MenuProjectView->findChild<QAction*>(QString::fromLatin1(Name));
    EXPECT_TRUE(A) << Name;
    return A;
  }
  void Select(std::initializer_list<int64_t> IDs) const {
    View()->UnSelectLayer(false);
    for (int64_t ID : IDs) View()->SelectLayer(ByID(ID), true);
  }
  TPlxLayer* ByID(int64_t ID) const {
    for (int i = 0; i < Count(); ++i)
      if (Layer(i)->ID() == ID) return Layer(i);
    return nullptr;
  }
  std::vector<int64_t> Order() const {
    std::vector<int64_t> IDs;
    for (int i = 0; i < Count(); ++i) IDs.push_back(Layer(i)->ID());
    return IDs;
  }
  // The window active, for its keys.
  void Activate() const {
    F->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(F.get()));
  }
};

bool ClipboardHoldsLayers(TPlxView* V) { return V->IsPaste(vcm_ActiveLayer); }

}  // namespace

// Each level command from the layer's place, one after another (index 0 the bottom), with what the
// menu offers before it; without an active layer nothing is offered and nothing moves.
TEST(FrameEditTitleMenu, DrawingOrderByTheTable) {
  TWatchdog Dog(120);
  TMenuFrame P(QStringLiteral("menu-levels"));
  ASSERT_EQ(P.Order(), (std::vector<int64_t>{1, 2, 3, 4, 5}));
  const char* Levels[] = {"PopupMenuPLXLevelUp", "PopupMenuPLXLevelDown", "PopupMenuPLXLevelForeground",
                          "PopupMenuPLXLevelBackground"};
  struct Row {
    const char* Item;
    bool Offered;
    std::vector<int64_t> After;
  };
  const Row Rows[] = {
      {"PopupMenuPLXLevelUp", true, {1, 2, 4, 3, 5}},
      {"PopupMenuPLXLevelUp", true, {1, 2, 4, 5, 3}},
      {"PopupMenuPLXLevelUp", false, {1, 2, 4, 5, 3}},          // already on top
      {"PopupMenuPLXLevelForeground", false, {1, 2, 4, 5, 3}},
      {"PopupMenuPLXLevelDown", true, {1, 2, 4, 3, 5}},
      {"PopupMenuPLXLevelBackground", true, {3, 1, 2, 4, 5}},
      {"PopupMenuPLXLevelDown", false, {3, 1, 2, 4, 5}},        // already at the bottom
      {"PopupMenuPLXLevelBackground", false, {3, 1, 2, 4, 5}},
      {"PopupMenuPLXLevelForeground", true, {1, 2, 4, 5, 3}},
  };
  P.Select({3});
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Item);
    P.F->MenuProjectViewPopup();
    EXPECT_EQ(P.Item(R.Item)->isEnabled(), R.Offered);
    P.Item(R.Item)->trigger();
    EXPECT_EQ(P.Order(), R.After);
    EXPECT_EQ(P.F->ActiveLayer(), P.ByID(3));
    EXPECT_FALSE(P.F->FDeletingLayer);
  }
  P.View()->UnSelectLayer(true);
  P.F->MenuProjectViewPopup();
  for (const char* Name : Levels) {
    EXPECT_FALSE(P.Item(Name)->isEnabled()) << Name;
    P.Item(Name)->trigger();
  }
  EXPECT_EQ(P.Order(), (std::vector<int64_t>{1, 2, 4, 5, 3}));
  for (const char* Name : {"ItemCut", "ItemCopy", "ItemDelete"}) EXPECT_FALSE(P.Item(Name)->isEnabled()) << Name;
}

// Cut takes exactly the selected layers (each once) to the clipboard; paste brings copies 10 units
// further with IDs and timing of their own; copy leaves the document as it is; delete removes the
// selection only.
TEST(FrameEditTitleMenu, CutCopyPasteAndDelete) {
  TWatchdog Dog(120);
  TMenuFrame P(QStringLiteral("menu-clipboard"));
  QApplication::clipboard()->clear();
  const TFloatRect Pic = P.ByID(3)->Location(), Shape = P.ByID(4)->Location();
  P.Select({3, 4});
  P.F->MenuProjectViewPopup();
  EXPECT_TRUE(P.Item("ItemCut")->isEnabled());
  P.Item("ItemCut")->trigger();
  EXPECT_EQ(P.Order(), (std::vector<int64_t>{1, 2, 5}));
  for (int i = 0; i < P.Count(); ++i) EXPECT_FALSE(P.Layer(i)->Delete()) << i;
  EXPECT_EQ(P.View()->GetActiveLayerCount(), 0);
  EXPECT_TRUE(ClipboardHoldsLayers(P.View()));
  EXPECT_FALSE(P.F->FDeletingLayer);

  P.F->MenuProjectViewPopup();
  ASSERT_TRUE(P.Item("ItemPaste")->isEnabled());
  P.Item("ItemPaste")->trigger();
  ASSERT_EQ(P.Count(), 5);
  std::set<int64_t> IDs;
  for (int i = 0; i < P.Count(); ++i) IDs.insert(P.Layer(i)->ID());
  EXPECT_EQ(IDs.size(), 5u);
  for (int i = 3; i < 5; ++i) {
    const TTitleLayerRec* R = LayerAnimRec(P.Layer(i));
    ASSERT_TRUE(R) << i;
    EXPECT_EQ(R->ID, P.Layer(i)->ID());
  }
  const TFloatRect A = P.Layer(3)->Location(), B = P.Layer(4)->Location();
  const TFloatRect& PicAt = dynamic_cast<TPlxLayerPicture*>(P.Layer(3)) ? A : B;
  const TFloatRect& ShapeAt = dynamic_cast<TPlxLayerPicture*>(P.Layer(3)) ? B : A;
  EXPECT_NEAR(PicAt.Left, Pic.Left + 10, 0.01);
  EXPECT_NEAR(PicAt.Top, Pic.Top + 10, 0.01);
  EXPECT_NEAR(ShapeAt.Left, Shape.Left + 10, 0.01);
  EXPECT_NEAR(ShapeAt.Top, Shape.Top + 10, 0.01);

  // Copy: nothing changes; the copy is pasted beside the original.
  P.Select({1});
  const TFloatRect First = P.ByID(1)->Location();
  P.Item("ItemCopy")->trigger();
  EXPECT_EQ(P.Count(), 5);
  P.Item("ItemPaste")->trigger();
  ASSERT_EQ(P.Count(), 6);
  EXPECT_NE(P.Last()->ID(), 1);
  EXPECT_EQ(dynamic_cast<TPlxLayerText*>(P.Last())->Text()->Text(), QStringLiteral("Первая строка"));
  EXPECT_NEAR(P.Last()->Location().Left, First.Left + 10, 0.01);

  // Delete: the selection goes, the rest stays.
  P.Select({2});
  P.Item("ItemDelete")->trigger();
  EXPECT_EQ(P.Count(), 5);
  EXPECT_EQ(P.ByID(2), nullptr);
  EXPECT_TRUE(P.ByID(1));
  EXPECT_FALSE(P.F->FDeletingLayer);
  // Nothing selected: cut and delete remove nothing.
  P.View()->UnSelectLayer(true);
  P.Item("ItemCut")->trigger();
  P.Item("ItemDelete")->trigger();
  EXPECT_EQ(P.Count(), 5);
}

// With the memo focused, copy takes the memo's selection, not the layer; with nothing selected in
// it, copy takes the active layer.
TEST(FrameEditTitleMenu, CopyWithTheMemoFocused) {
  TWatchdog Dog(120);
  TMenuFrame P(QStringLiteral("menu-memo-copy"));
  P.Activate();
  P.Select({1});
  QPlainTextEdit* Memo = P.F->MemoText;
  ASSERT_TRUE(Memo->isEnabled());
  Memo->setFocus();
  ASSERT_TRUE(Memo->hasFocus());
  QApplication::clipboard()->clear();
  Memo->selectAll();
  P.Item("ItemCopy")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), Memo->toPlainText());
  EXPECT_FALSE(ClipboardHoldsLayers(P.View()));
  Memo->moveCursor(QTextCursor::End);
  P.Item("ItemCopy")->trigger();
  EXPECT_TRUE(ClipboardHoldsLayers(P.View()));
  EXPECT_EQ(P.Count(), 5);
}

// The snap grid: every page's grid switched, 32 x 32 cells, a snap distance of 8, centred, each
// time; twice gives the state back; ignored while the controls are being filled.
TEST(FrameEditTitleMenu, SnapGridToggles) {
  TWatchdog Dog(120);
  TMenuFrame P(QStringLiteral("menu-grid"));
  TPlxGridRect* G = P.Page()->GridRect();
  ASSERT_TRUE(G);
  const bool Was = G->Enable();
  G->SetSize(TFloatPoint(50, 50));
  G->SetMagnet(3);
  G->SetCenter(false);
  P.Item("ItemGrid")->trigger();
  EXPECT_EQ(G->Enable(), !Was);
  EXPECT_EQ(G->Size(), TFloatPoint(32, 32));
  EXPECT_FLOAT_EQ(G->Magnet(), 8);
  EXPECT_TRUE(G->Center());
  P.F->MenuProjectViewPopup();
  EXPECT_EQ(P.Item("ItemGrid")->isChecked(), !Was);
  G->SetSize(TFloatPoint(50, 50));
  P.Item("ItemGrid")->trigger();
  EXPECT_EQ(G->Enable(), Was);
  EXPECT_EQ(G->Size(), TFloatPoint(32, 32));
  P.F->FUpdatingComponents = true;
  P.F->ItemGridClick();
  P.F->FUpdatingComponents = false;
  EXPECT_EQ(G->Enable(), Was);
}

// A click on a layer, then a right click on it: the menu opens there, with its commands offered.
TEST(FrameEditTitleMenu, RightClickOpensTheMenu) {
  TWatchdog Dog(120);
  TMenuFrame P(QStringLiteral("menu-right-click"));
  P.View()->UnSelectLayer(true);
  const TFloatPoint S = P.View()->ViewScale(), Sh = P.View()->ViewShift();
  const TFloatRect R = P.ByID(4)->Location();
  const QPoint At(int((R.Left + R.Right) / 2 * S.X + Sh.X), int((R.Top + R.Bottom) / 2 * S.Y + Sh.Y));
  ASSERT_TRUE(MovePointerTo(P.F->ProjectViewMenu, At));
  QTest::mouseClick(P.F->ProjectViewMenu, Qt::LeftButton, Qt::NoModifier, At);
  EXPECT_FALSE(P.F->MenuProjectView->isVisible());
  ASSERT_EQ(P.F->ActiveLayer(), P.ByID(4));
  QTest::mousePress(P.F->ProjectViewMenu, Qt::RightButton, Qt::NoModifier, At);
  QTest::mouseRelease(P.F->ProjectViewMenu, Qt::RightButton, Qt::NoModifier, At);
  EXPECT_TRUE(P.F->MenuProjectView->isVisible());
  EXPECT_EQ(P.F->ActiveLayer(), P.ByID(4));
  EXPECT_TRUE(P.Item("ItemCut")->isEnabled());
  EXPECT_TRUE(P.Item("PopupMenuPLXLevelUp")->isEnabled());
  EXPECT_TRUE(P.Item("PopupMenuPLXLevelDown")->isEnabled());
  P.F->MenuProjectView->hide();
}

// The standard keys within the editor: a focused text field keeps them (its text changes, the
// layers stay, a paste lands once); with the canvas focused they run the layer commands.
TEST(FrameEditTitleMenu, KeysGoToTheFocusedTextField) {
  TWatchdog Dog(120);
  TMenuFrame P(QStringLiteral("menu-keys"));
  P.Activate();
  QPlainTextEdit* Memo = P.F->MemoText;
  auto* Spin = P.F->findChild<QAbstractSpinBox*>(QStringLiteral("DecimalSpinEditTextAnimTimeIn"));
  enum TFocus { fMemo, fCanvas, fCutEdit, fSpin };
  struct Row {
    const char* What;
    TFocus Focus;
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    bool TextOnClipboard;          // plain text put on the clipboard first
    std::function<void()> Before;  // with the focus set
    int LayerDelta;
    std::function<bool(const QString& Old, const QString& New)> Memo;  // the memo's text
    bool LayersAfter;              // the clipboard holds layers afterwards
  };
  auto Unchanged = [](const QString& Old, const QString& New) { return Old == New; };
  const Row Rows[] = {
      {"memo Ctrl+X", fMemo, Qt::Key_X, Qt::ControlModifier, true, [&] { Memo->selectAll(); }, 0,
       [](const QString& Old, const QString& New) { return !Old.isEmpty() && New.isEmpty(); }, false},
      {"memo Ctrl+C", fMemo, Qt::Key_C, Qt::ControlModifier, true, [&] { Memo->selectAll(); }, 0, Unchanged, false},
      {"memo Ctrl+V", fMemo, Qt::Key_V, Qt::ControlModifier, true,
       [&] {
         QApplication::clipboard()->setText(QStringLiteral("abc"));
         Memo->moveCursor(QTextCursor::End);
       },
       0, [](const QString& Old, const QString& New) { return New == Old + QStringLiteral("abc"); }, false},
      {"memo Delete", fMemo, Qt::Key_Delete, Qt::NoModifier, true, [&] { Memo->moveCursor(QTextCursor::Start); }, 0,
       [](const QString& Old, const QString& New) { return !Old.isEmpty() && New == Old.mid(1); }, false},
      {"time field Delete", fCutEdit, Qt::Key_Delete, Qt::NoModifier, true,
       [&] { P.F->CutEdit->setCursorPosition(0); }, 0, Unchanged, false},
      {"number field Delete", fSpin, Qt::Key_Delete, Qt::NoModifier, true, nullptr, 0, Unchanged, false},
      {"number field Ctrl+X", fSpin, Qt::Key_X, Qt::ControlModifier, true, nullptr, 0, Unchanged, false},
      // A read-only field passes its cut on: still no layer goes.
      {"read-only field Ctrl+X", fCutEdit, Qt::Key_X, Qt::ControlModifier, true,
       [&] {
         P.F->CutEdit->setReadOnly(true);
         P.F->CutEdit->selectAll();
       },
       0, Unchanged, false},
      {"canvas Ctrl+C", fCanvas, Qt::Key_C, Qt::ControlModifier, true, nullptr, 0, Unchanged, true},
      {"canvas Ctrl+V", fCanvas, Qt::Key_V, Qt::ControlModifier, false, nullptr, 1, Unchanged, true},
      {"canvas Ctrl+X", fCanvas, Qt::Key_X, Qt::ControlModifier, false, nullptr, -1, Unchanged, true},
      {"canvas Delete", fCanvas, Qt::Key_Delete, Qt::NoModifier, true, nullptr, -1, Unchanged, false},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.What);
    if (R.TextOnClipboard) QApplication::clipboard()->setText(QStringLiteral("clip"));
    // The memo rows work on the first text, the canvas's copy on the picture, its cut and delete on
    // the topmost layer (the pasted copy, then the picture).
    if (R.Focus != fCanvas)
      P.Select({1});
    else if (R.LayerDelta < 0)
      P.Select({P.Last()->ID()});
    else
      P.Select({3});
    QWidget* Target = R.Focus == fMemo      ? static_cast<QWidget*>(Memo)
                      : R.Focus == fCutEdit ? static_cast<QWidget*>(P.F->CutEdit)
                      : R.Focus == fSpin    ? static_cast<QWidget*>(Spin)
                                            : static_cast<QWidget*>(P.F->ProjectViewMenu);
    ASSERT_TRUE(Target);
    Target->setFocus();
    ASSERT_TRUE(Target->hasFocus());
    if (R.Before) R.Before();
    const QString Old = Memo->toPlainText();
    const int Layers = P.Count();
    QTest::keyClick(Target, R.Key, R.Mods);
    EXPECT_EQ(P.Count(), Layers + R.LayerDelta);
    EXPECT_TRUE(R.Memo(Old, Memo->toPlainText())) << Old.toStdString() << " -> " << Memo->toPlainText().toStdString();
    EXPECT_EQ(ClipboardHoldsLayers(P.View()), R.LayersAfter);
    P.F->CutEdit->setReadOnly(false);
    if (R.Focus == fMemo) {
      auto* T = dynamic_cast<TPlxLayerText*>(P.ByID(1));
      ASSERT_TRUE(T);
      EXPECT_EQ(T->Text()->Text(), Memo->toPlainText());
    }
  }
}
