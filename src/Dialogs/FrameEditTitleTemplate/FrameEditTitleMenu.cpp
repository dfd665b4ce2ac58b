// The title editor's canvas menu: cut, copy and paste through the layer engine's clipboard, delete,
// the drawing order of the first page (index 0 the bottom) and the snap grid of every page; the
// standard keys of cut, copy, paste and delete within the editor's window.
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
#include <utility>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "engine/overlay/OverlayCanvas.h"
#include "engine/project/LibTitleAnimation.h"
#include "plx/PlxCollection.h"
#include "plx/PlxGrid.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

namespace {

// The menu's items in their order ("-" a separator), with their keys.
struct TMenuCanvasItem {
  const char* Name;
  const char16_t* Caption;
  QKeySequence::StandardKey Key;
};
const TMenuCanvasItem kMenuCanvasItems[] = {
    {"ItemCut", u"Вырезать", QKeySequence::Cut},
    {"ItemCopy", u"Копировать", QKeySequence::Copy},
    {"ItemPaste", u"Вставить", QKeySequence::Paste},
    {"ItemSep3", u"-", QKeySequence::UnknownKey},
    {"ItemDelete", u"Удалить", QKeySequence::Delete},
    {"ItemSep1", u"-", QKeySequence::UnknownKey},
    {"ItemAddText", u"Добавить текст", QKeySequence::UnknownKey},
    {"ItemAddImage", u"Добавить рисунок", QKeySequence::UnknownKey},
    {"ItemSep2", u"-", QKeySequence::UnknownKey},
    {"PopupMenuPLXLevelUp", u"Переместить на уровень выше", QKeySequence::UnknownKey},
    {"PopupMenuPLXLevelDown", u"Переместить на уровень ниже", QKeySequence::UnknownKey},
    {"PopupMenuPLXLevelForeground", u"Переместить слой на передний план", QKeySequence::UnknownKey},
    {"PopupMenuPLXLevelBackground", u"Переместить слой на задний план", QKeySequence::UnknownKey},
    {"N1", u"-", QKeySequence::UnknownKey},
    {"ItemGrid", u"Привязка элементов", QKeySequence::UnknownKey},
};

const std::pair<const char*, TLayerLevelMove> kMenuCanvasLevels[] = {
    {"PopupMenuPLXLevelUp", llmUp},
    {"PopupMenuPLXLevelDown", llmDown},
    {"PopupMenuPLXLevelForeground", llmForeground},
    {"PopupMenuPLXLevelBackground", llmBackground},
};

// A text or number field (or a part of one) has the keyboard focus: its editing keys are its own.
bool MenuCanvasTextFieldFocused() {
  for (QWidget* W = QApplication::focusWidget(); W; W = W->parentWidget()) {
    if (qobject_cast<QLineEdit*>(W) || qobject_cast<QPlainTextEdit*>(W) || qobject_cast<QTextEdit*>(W) ||
        qobject_cast<QAbstractSpinBox*>(W))
      return true;
    if (W->isWindow()) break;
  }
  return false;
}

// An ID that no layer of Doc has yet, from Doc's counter.
int64_t MenuCanvasFreshLayerID(TTitleDocument& Doc) {
  for (;;) {
    const int64_t ID = Doc.NextLayerID();
    bool Used = false;
    Doc.ForEachLayer([&](TPlxLayer* L) { Used = Used || L->ID() == ID; });
    if (!Used) return ID;
  }
}

}  // namespace

void TFrameTitleTemplate::BindCanvasMenu() {
  MenuProjectView = new QMenu(this);
  MenuProjectView->setObjectName(QStringLiteral("MenuProjectView"));
  for (const TMenuCanvasItem& I : kMenuCanvasItems) {
    const QString Caption = QString::fromUtf16(I.Caption);
    QAction* A = Caption == QStringLiteral("-") ? MenuProjectView->addSeparator() : MenuProjectView->addAction(Caption);
    A->setObjectName(QString::fromLatin1(I.Name));
    if (I.Key == QKeySequence::UnknownKey) continue;
    // The key is shown in the menu; the window's shortcut below runs it.
    A->setShortcut(QKeySequence(I.Key));
    A->setShortcutContext(Qt::WidgetShortcut);
    auto* Key = new QShortcut(QKeySequence(I.Key), this);
    Key->setObjectName(QStringLiteral("Shortcut") + QString::fromLatin1(I.Name));
    Key->setContext(Qt::WindowShortcut);
    const char* Name = I.Name;
    connect(Key, &QShortcut::activated, this, [this, Name] { MenuProjectViewShortCut(Name); });
  }
  const std::pair<const char*, void (TFrameTitleTemplate::*)()> Handlers[] = {
      {"ItemCut", &TFrameTitleTemplate::ItemCutClick},
      {"ItemCopy", &TFrameTitleTemplate::ItemCopyClick},
      {"ItemPaste", &TFrameTitleTemplate::ItemPasteClick},
      {"ItemDelete", &TFrameTitleTemplate::ItemDeleteClick},
      {"ItemAddText", &TFrameTitleTemplate::ItemAddTextClick},
      {"ItemAddImage", &TFrameTitleTemplate::ItemAddImageClick},
      {"PopupMenuPLXLevelUp", &TFrameTitleTemplate::PopupMenuPLXLevelUpClick},
      {"PopupMenuPLXLevelDown", &TFrameTitleTemplate::PopupMenuPLXLevelDownClick},
      {"PopupMenuPLXLevelForeground", &TFrameTitleTemplate::PopupMenuPLXLevelForegroundClick},
      {"PopupMenuPLXLevelBackground", &TFrameTitleTemplate::PopupMenuPLXLevelBackgroundClick},
      {"ItemGrid", &TFrameTitleTemplate::ItemGridClick},
  };
  for (const auto& [Name, Handler] : Handlers)
    if (auto* A = MenuProjectView->findChild<QAction*>(QString::fromLatin1(Name)))
      connect(A, &QAction::triggered, this, [this, Handler = Handler] { (this->*Handler)(); });
  if (auto* Grid = MenuProjectView->findChild<QAction*>(QStringLiteral("ItemGrid"))) Grid->setCheckable(true);
  connect(MenuProjectView, &QMenu::aboutToShow, this, [this] { MenuProjectViewPopup(); });
  // A right click on the canvas opens the menu where the button was released, after the canvas's
  // own handling of the release.
  ProjectViewMenu->setContextMenuPolicy(Qt::PreventContextMenu);
  auto Up = std::move(ProjectViewMenu->OnMouseUp);
  ProjectViewMenu->OnMouseUp = [this, Up = std::move(Up)](TObject* Sender, TMouseButton Button, TShiftState Shift,
                                                          int32_t X, int32_t Y) {
    if (Up) Up(Sender, Button, Shift, X, Y);
    if (Button == mbRight && MenuProjectView) MenuProjectView->popup(ProjectViewMenu->mapToGlobal(QPoint(X, Y)));
  };
}

void TFrameTitleTemplate::MenuProjectViewShortCut(const char* Item) {
  // A field whose own handling passed the key on (a read-only one) still keeps it from the layers.
  if (MenuCanvasTextFieldFocused()) return;
  const QString Name = QString::fromLatin1(Item);
  if (Name == QStringLiteral("ItemCut"))
    ItemCutClick();
  else if (Name == QStringLiteral("ItemCopy"))
    ItemCopyClick();
  else if (Name == QStringLiteral("ItemPaste"))
    ItemPasteClick();
  else if (Name == QStringLiteral("ItemDelete"))
    ItemDeleteClick();
}

void TFrameTitleTemplate::MenuProjectViewPopup() {
  TPlxPage* Page = nullptr;
  const int32_t Index = ActiveLayerLevel(ProjectViewMenu->View(), ActiveLayer(), Page);
  const int32_t Count = Page ? Page->Layers()->Count() : 0;
  for (const auto& [Name, Move] : kMenuCanvasLevels)
    if (auto* A = MenuProjectView->findChild<QAction*>(QString::fromLatin1(Name)))
      A->setEnabled(LayerLevelEnabled(Move, Index, Count));
  if (auto* Grid = MenuProjectView->findChild<QAction*>(QStringLiteral("ItemGrid")))
    Grid->setChecked(Page && Page->GridRect() && Page->GridRect()->Enable());
  UpdateLayerComponents();
}

void TFrameTitleTemplate::ItemCopyClick() {
  if (MemoText && MemoText->hasFocus() && MemoText->textCursor().hasSelection()) {
    MemoText->copy();
    return;
  }
  TPlxView* View = ProjectViewMenu->View();
  if (View->GetActiveLayerCount() == 0) return;
  View->Copy(vcm_ActiveLayer);
  UpdateLayerComponents();
}

void TFrameTitleTemplate::ItemCutClick() {
  TPlxView* View = ProjectViewMenu->View();
  if (View->GetActiveLayerCount() == 0) return;
  // The engine's own cut only marks the layers deleted and keeps them in the page for its undo,
  // which the editor does not offer: the layers are copied, then freed by the delete routine, each
  // once. What the clipboard did not take stays where it is.
  WhileDeletingLayer([&] {
    if (View->Copy(vcm_ActiveLayer)) ButtonDeleteTextClick();
  });
}

void TFrameTitleTemplate::WhileDeletingLayer(const std::function<void()>& Body) {
  FDeletingLayer = true;
  struct TRelease {
    TFrameTitleTemplate* F;
    ~TRelease() {
      F->UpdateLayerComponents();
      F->FDeletingLayer = false;
    }
  } Release{this};
  Body();
}

void TFrameTitleTemplate::ItemPasteClick() {
  if (MemoText && MemoText->hasFocus()) {
    MemoText->paste();
    return;
  }
  TPlxView* View = ProjectViewMenu->View();
  if (!View->IsPaste(vcm_ActiveLayer)) return;
  if (View->Paste(10)) {
    // The copies are layers of their own: a new ID each and their own timing record.
    for (TPlxObject* O : View->ActiveLayers())
      if (auto* L = dynamic_cast<TPlxLayer*>(O)) {
        L->SetID(MenuCanvasFreshLayerID(Doc));
        if (TTitleLayerRec* R = LayerAnimRec(L))
          R->ID = L->ID();
        else
          Doc.CreateLayerRec(L);
      }
    ProjectViewMenu->update();
  }
  UpdateLayerComponents();
}

void TFrameTitleTemplate::ItemDeleteClick() {
  ButtonDeleteTextClick();
  TextChange(true);
}

void TFrameTitleTemplate::PopupMenuPLXLevelUpClick() { MenuProjectViewLevel(llmUp); }
void TFrameTitleTemplate::PopupMenuPLXLevelDownClick() { MenuProjectViewLevel(llmDown); }
void TFrameTitleTemplate::PopupMenuPLXLevelForegroundClick() { MenuProjectViewLevel(llmForeground); }
void TFrameTitleTemplate::PopupMenuPLXLevelBackgroundClick() { MenuProjectViewLevel(llmBackground); }

void TFrameTitleTemplate::MenuProjectViewLevel(int32_t Move) {
  TPlxView* View = ProjectViewMenu->View();
  WhileDeletingLayer([&] { InBracket(View, [&] { MoveLayerLevel(View, ActiveLayer(), TLayerLevelMove(Move)); }); });
  ProjectViewMenu->update();
  TextChange(true);
}

void TFrameTitleTemplate::ItemGridClick() {
  if (FUpdatingComponents) return;
  TPlxView* View = ProjectViewMenu->View();
  for (int32_t i = 0; i < View->Pages()->Count(); ++i) {
    auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(i));
    TPlxGridRect* Grid = Page ? Page->GridRect() : nullptr;
    if (!Grid) continue;
    Grid->SetEnable(!Grid->Enable());
    Grid->SetCenter(true);
    Grid->SetSize(TFloatPoint(32, 32));
    Grid->SetMagnet(8);
  }
  UpdateLayerComponents();
}
