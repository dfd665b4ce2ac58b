// The title editor's effects tab: one effect preset over the whole title. The categories with their
// selector, the grid of the chosen category's presets with thumbnails rendered on a worker of the
// frame's own from a still of the title, the strength, and a live preview of the title with the
// effect in place of the canvas while the tab shows.
//
// The title's effect text (FEffectsData) changes only through the tab's own commands: choosing a
// grid item, "Очистить" and the strength; the grid's selection alone never changes it.
#include <QCheckBox>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "engine/effects/EffectsManager.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/SplicerClass.h"
#include "controls/ImageEnMView.h"
#include "controls/SkinArt.h"
#include "foundation/Consts.h"
#include "platform/base/MainThread.h"
#include "plx/PlxProject.h"
#include "plx/PlxUtils.h"
#include "plx/PlxView.h"

namespace {

// The grid's cells: a picture of 120 x 72 and a caption line.
constexpr int32_t kEffectsThumbWidth = 120;
// This is the height of the whole cell, caption included: StartPresetPreviews takes 18 off it,
// which leaves the 72 of picture.
constexpr int32_t kEffectsThumbHeight = 90;
// The still the thumbnails are made from fits into this square.
constexpr int32_t kEffectsStillSide = 160;
constexpr TColor kEffectsGridBackground = 0x261F1B;
constexpr TColor kEffectsCellBackground = 0x362C27;

// Strips the folder and the last suffix, so a picture and the preset beside it share one key:
// "/a/Soft.2.jpg" and "/a/Soft.2.eff" both give "Soft.2".
QString EffectsKeyOf(const QString& File) { return QFileInfo(File).completeBaseName(); }

// The live preview: the frame's preview bitmap drawn over the whole widget.
class TTitleEffectPreviewImage : public QWidget {
public:
  // Picture is borrowed, and the pointer is taken once. The frame has to keep this same bitmap
  // object alive and resize or repaint it in place; replacing the object would leave the widget
  // with a dangling pointer.
  TTitleEffectPreviewImage(QWidget* Parent, TBitmap32* Picture) : QWidget(Parent), FPicture(Picture) {
    // Qt no longer erases the background before a paint, so each path through paintEvent has to
    // cover the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter P(this);
    if (!FPicture || FPicture->Empty()) {
      P.fillRect(rect(), Qt::black);
      return;
    }
    // The picture is stretched to the widget, so after a resize the old picture fills the new area
    // until the timer paints one of the right size.
    P.drawImage(rect(), FPicture->ImageView());
  }

private:
  TBitmap32* FPicture;
};

// Runs Resized after every resize of the object it watches.
class TTitleEffectsResizeWatch : public QObject {
public:
  // The watched object becomes the parent and deletes the watcher with itself, so the creator
  // keeps no pointer. Whatever Resized captures must live at least as long as the watched object.
  TTitleEffectsResizeWatch(QObject* Watched, std::function<void()> Resized)
      : QObject(Watched), FResized(std::move(Resized)) {
    Watched->installEventFilter(this);
  }

protected:
  // The filter runs before the watched object handles the event itself, but a widget's size is
  // already the new one by then. Returning false lets the event go on to the widget; returning
  // true would swallow the resize.
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Resize && FResized) FResized();
    return false;
  }

private:
  std::function<void()> FResized;
};

}  // namespace

// Builds the tab and fills the category list, but loads no presets. That waits until the tab is
// shown, because the thumbnails need a still of the title as it is at that moment.
void TFrameTitleTemplate::CreateEffectsPage() {
  auto* Column = new QVBoxLayout(PageEffects);
  Column->setContentsMargins(8, 8, 8, 8);
  Column->setSpacing(6);
  auto* Selector = new QHBoxLayout;
  Selector->setSpacing(4);
  BtnBackCategory = new QPushButton(QStringLiteral("‹"), PageEffects);
  BtnBackCategory->setObjectName(QStringLiteral("BtnBackCategory"));
  BtnBackCategory->setFixedWidth(28);
  BtnCategoryList = new QPushButton(QStringLiteral("Категория 1"), PageEffects);
  BtnCategoryList->setObjectName(QStringLiteral("BtnCategoryList"));
  BtnNextCategory = new QPushButton(QStringLiteral("›"), PageEffects);
  BtnNextCategory->setObjectName(QStringLiteral("BtnNextCategory"));
  BtnNextCategory->setFixedWidth(28);
  connect(BtnBackCategory, &QPushButton::clicked, this, [this] { BtnBackCategoryClick(); });
  connect(BtnNextCategory, &QPushButton::clicked, this, [this] { BtnNextCategoryClick(); });
  connect(BtnCategoryList, &QPushButton::clicked, this, [this] { BtnCategoryListClick(); });
  Selector->addWidget(BtnBackCategory);
  Selector->addWidget(BtnCategoryList, 1);
  Selector->addWidget(BtnNextCategory);
  Column->addLayout(Selector);
  PopupMenuPresetCategoryes = new QMenu(this);
  PopupMenuPresetCategoryes->setObjectName(QStringLiteral("PopupMenuPresetCategoryes"));
  // The category names in the chain's order; the selector shows the chosen one.
  ListBoxPresetCategoryesList = new QListWidget(PageEffects);
  ListBoxPresetCategoryesList->setObjectName(QStringLiteral("ListBoxPresetCategoryesList"));
  // The hidden list serves as the tab's state: its current row is the chosen category, and the
  // button, the menu and the arrow buttons all go through it.
  ListBoxPresetCategoryesList->hide();

  BrowserEffects = new TImageEnMView(PageEffects);
  BrowserEffects->setObjectName(QStringLiteral("BrowserEffects"));
  BrowserEffects->SetThumbWidth(kEffectsThumbWidth);
  BrowserEffects->SetThumbHeight(kEffectsThumbHeight);
  BrowserEffects->SetHorizBorder(6);
  BrowserEffects->SetVertBorder(6);
  BrowserEffects->SetShowText(true);
  BrowserEffects->SetTextHints(true);
  BrowserEffects->SetSelectionWidth(2);
  BrowserEffects->SetEnableMultiSelect(false);
  BrowserEffects->SetBackground(kEffectsGridBackground);
  BrowserEffects->SetThumbnailsBackground(kEffectsCellBackground);
  BrowserEffects->SetSelectionColor(0xF2A84A);
  BrowserEffects->setMouseTracking(true);
  BrowserEffects->viewport()->setMouseTracking(true);
  BrowserEffects->OnImageSelect = [this](TObject*, int32_t I) { BrowserEffectsImageSelect(I); };
  BrowserEffects->OnMouseMove = [this](TObject*, TShiftState, int32_t X, int32_t Y) { BrowserEffectsMouseMove(X, Y); };
  // Tag 2 means the worker is done with the cell. StartPresetPreviews puts the tags back to 0,
  // which brings the mark back for a new pass.
  BrowserEffects->OnImageDraw2 = [this](TObject*, int32_t I, int32_t, int32_t, const TRect& R, QPainter& P) {
    // The waiting mark of a cell whose thumbnail is not rendered yet.
    if (I < 0 || I >= BrowserEffects->ImageCount() || BrowserEffects->ImageTag(I) == 2) return;
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(255, 255, 255, 150));
    P.drawEllipse(QRect(R.Left + 8, R.Top + 8, 12, 12));
  };
  new TTitleEffectsResizeWatch(BrowserEffects, [this] { SpreadBrowserThumbnails(); });
  Column->addWidget(BrowserEffects, 1);

  auto* Strength = new QHBoxLayout;
  auto* Caption = new QLabel(QStringLiteral("Сила эффекта:"), PageEffects);
  Caption->setObjectName(QStringLiteral("LabelPresetCaption"));
  PosBarPresetVal = new TPosbar(PageEffects);
  PosBarPresetVal->setObjectName(QStringLiteral("PosBarPresetVal"));
  SkinPosbar(PosBarPresetVal);
  PosBarPresetVal->SetMax(100);
  // Set before the handlers are attached, since they use ManagerEffects, which is created further
  // down in this method. The bar's range of 0 to 100 is passed on unchanged as the effect's alpha
  // and shown as a percentage.
  PosBarPresetVal->SetPosition(100);
  PosBarPresetVal->OnChangePosBegin = [this](TObject*, TMovingState, int64_t) { PosBarPresetValChangePosMoving(); };
  PosBarPresetVal->OnChangePosMoving = [this](TObject*, TMovingState, int64_t) { PosBarPresetValChangePosMoving(); };
  PosBarPresetVal->OnChangePosEnd = [this](TObject*, TMovingState, int64_t) { PosBarPresetValChangePosMoving(); };
  LabelPresetVal = new QLabel(QStringLiteral("100%"), PageEffects);
  LabelPresetVal->setObjectName(QStringLiteral("LabelPresetVal"));
  // Room for the widest text is reserved, so the bar beside the label does not change its length
  // as the value goes from 9% to 100%.
  LabelPresetVal->setMinimumWidth(LabelPresetVal->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 4);
  Strength->addWidget(Caption);
  Strength->addWidget(PosBarPresetVal, 1);
  Strength->addWidget(LabelPresetVal);
  Column->addLayout(Strength);
  auto* Buttons = new QHBoxLayout;
  SpeedButtonEffectClear = new QPushButton(QStringLiteral("Очистить"), PageEffects);
  SpeedButtonEffectClear->setObjectName(QStringLiteral("SpeedButtonEffectClear"));
  SpeedButtonEffectClear->setToolTip(QStringLiteral("Сбросить эффект"));
  SpeedButtonEffectClear->setEnabled(false);
  connect(SpeedButtonEffectClear, &QPushButton::clicked, this, [this] { SpeedButtonEffectClearClick(); });
  Buttons->addStretch(1);
  Buttons->addWidget(SpeedButtonEffectClear);
  Column->addLayout(Buttons);

  // The live preview lies over the canvas, in its place, while the tab shows.
  FPaintBitMap = std::make_unique<TBitmap32>();
  ImageEffectPreview = new TTitleEffectPreviewImage(PanelPlxView, FPaintBitMap.get());
  ImageEffectPreview->setObjectName(QStringLiteral("ImageEffectPreview"));
  ImageEffectPreview->hide();
  TimerViewPreviewEffect = new QTimer(this);
  TimerViewPreviewEffect->setInterval(100);
  connect(TimerViewPreviewEffect, &QTimer::timeout, this, [this] { TimerViewPreviewEffectTimer(); });
  connect(PageControlEditor, &QTabWidget::currentChanged, this, [this] { PageControlEditorEffectsChange(); });

  // No row equals -1, so the first LoadEffectCategory cannot take its category for one already
  // loaded.
  FOldLoadIDx = -1;
  ManagerEffects = std::make_unique<TVideoEffectsManager>();
  FNameNoEffects = TVideoEffectsManager::PresetsFolder() + QStringLiteral("/No_Effects.eff");

  // The categories: the list, and one menu item per category.
  ListBoxPresetCategoryesList->clear();
  ManagerEffects->LoadPresetCategoryes();
  PopupMenuPresetCategoryes->clear();
  for (int32_t i = 0; i < ManagerEffects->CategoryesList.size(); ++i) {
    const QString Name = ManagerEffects->CategoryesList[i];
    ListBoxPresetCategoryesList->addItem(Name);
    // The menu shows the display name while the list keeps the raw one. The item's data is the row
    // in the list, which ties the two together, so both must be filled in the same order.
    QAction* A = PopupMenuPresetCategoryes->addAction(EffectNames().CategoryName(Name));
    A->setObjectName(QStringLiteral("NewItem%1").arg(i));
    A->setData(i);
    connect(A, &QAction::triggered, this, [this, A] { PresetCategoryItemClick(A); });
  }
  if (ListBoxPresetCategoryesList->count() > 0) ListBoxPresetCategoryesList->setCurrentRow(0);
  // With no categories the row is -1 and the button's text is left empty.
  const int32_t Row = ListBoxPresetCategoryesList->currentRow();
  BtnCategoryList->setText(Row >= 0 ? EffectNames().CategoryName(ListBoxPresetCategoryesList->item(Row)->text())
                                    : QString());
}

// Needed before the frame goes away: the timer's handler and the worker's callback both use this
// frame. StopPresetPreviews waits for the worker to end, and calling it with no worker does
// nothing.
void TFrameTitleTemplate::FreeEffectsPage() {
  if (TimerViewPreviewEffect) TimerViewPreviewEffect->stop();
  StopPresetPreviews();
}

// Prefers the host's names. Without them the frame loads a set of its own on first use and keeps
// it, hence the const_cast in a const method. The host is asked again on each call, so its names
// take over as soon as it has them.
const TEffectPresetNames& TFrameTitleTemplate::EffectNames() const {
  if (FSplicer && FSplicer->Host())
    if (const TEffectPresetNames* Names = FSplicer->Host()->EffectPresetNames()) return *Names;
  if (!FOwnEffectNames) {
    auto* Self = const_cast<TFrameTitleTemplate*>(this);
    Self->FOwnEffectNames = std::make_unique<TEffectPresetNames>();
    Self->FOwnEffectNames->Reload();
  }
  return *FOwnEffectNames;
}

// The grid's items are picture files; the preset lies beside the picture under the same base name,
// so "/a/Soft.jpg" gives "/a/Soft.eff". An index outside the grid gives an empty string. The file
// itself is not checked here.
QString TFrameTitleTemplate::EffectsItemFile(int32_t Index) const {
  if (!BrowserEffects || Index < 0 || Index >= BrowserEffects->ImageCount()) return QString();
  const QFileInfo F(BrowserEffects->ImageFileName(Index));
  return F.path() + QLatin1Char('/') + F.completeBaseName() + QStringLiteral(".eff");
}

// Shares the width left over by whole columns among the gaps. With 386 usable and cells 120 wide
// there are 3 columns, 26 are left, and each of the 4 gaps gets 26 / 4 = 6. A grid narrower than
// one cell is held to one column without a border, which also avoids an empty division of the
// width.
void TFrameTitleTemplate::SpreadBrowserThumbnails() {
  TImageEnMView* B = BrowserEffects;
  if (!B) return;
  const QScrollBar* Bar = B->verticalScrollBar();
  // The scroll bar counts only while it shows, so the result depends on the grid's content as well
  // as its size.
  const int32_t Usable = B->width() - (B->EnableSoftShadow() ? 4 : 0) - (Bar && Bar->isVisible() ? Bar->width() : 0);
  const int32_t Columns = Usable / B->ThumbWidth();
  if (Columns >= 1) {
    B->SetHorizBorder((Usable % B->ThumbWidth()) / (Columns + 1));
    B->SetGridWidth(-1);
  } else {
    B->SetHorizBorder(0);
    B->SetGridWidth(1);
  }
}

bool TFrameTitleTemplate::EffectsPageShown() const {
  return PageControlEditor && PageEffects && PageControlEditor->currentWidget() == PageEffects;
}

// ---- Entering and leaving the tab ----

void TFrameTitleTemplate::PageControlEditorEffectsChange() {
  // This branch also runs for a switch between two other tabs, so its steps must do no harm when
  // the effects tab was not the one being left.
  if (!EffectsPageShown()) {
    StoreEffectsData();
    if (ImageEffectPreview) ImageEffectPreview->hide();
    ProjectViewMenu->show();
    if (TimerViewPreviewEffect) TimerViewPreviewEffect->stop();
    if (PageControlEditor->currentWidget() == TabSheetShape)
      if (auto* Scroll = findChild<QWidget*>(QStringLiteral("ScrollBoxShape"))) Scroll->setFocus();
    return;
  }
  // ButtonPlayClick toggles playback, so it is called only when something is playing; otherwise it
  // would start it.
  if (Playing()) ButtonPlayClick();
  DeselectLayers();
  if (SpeedButtonEffectsModeTag == 0) {
    // Forces the category to load again even if its row is unchanged, since its thumbnails are to
    // be made from a new still.
    FOldLoadIDx = -1;
    // Lets pending repaints through but holds back clicks and keys, so the user cannot switch tabs
    // or pick a preset halfway through this sequence.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Has to come before ShowEffectsPage: LoadEffectCategory returns at once without a still, and
    // the thumbnail pass copies it.
    MakeVideoPreview();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ShowEffectsPage();
    SpreadBrowserThumbnails();
    // The title's own preset shown as chosen, the no-effect item for a title without effect; a
    // text that names no preset of the grid selects nothing. Reading the text already made it the
    // chain, so nothing is chosen again.
    const int32_t Want = ManagerEffects->PresetIndex >= 0 ? ManagerEffects->PresetIndex + 1
                         : FEffectsData().isEmpty()       ? 0
                                                          : -1;
    // Grid item 0 is the no-effect item, so preset 4 is item 5. That position means something only
    // in the preset's own category; a chain without a category passes the test and is left to the
    // value of Want.
    const bool Same = ManagerEffects->CategoryIndex < 0 ||
                      ManagerEffects->CategoryIndex == ListBoxPresetCategoryesList->currentRow();
    // Silences BrowserEffectsImageSelect while the selection is set, so showing the current preset
    // does not load it again or rewrite the title's text.
    FQuietEffectSelect = true;
    BrowserEffects->SetSelectedImage(Same && Want < BrowserEffects->ImageCount() ? Want : -1);
    FQuietEffectSelect = false;
    // A chain that matches no preset can still hold image effects, and then it can be cleared too.
    SpeedButtonEffectClear->setEnabled(ManagerEffects->PresetIndex >= 0 || ManagerEffects->ImageEffectsCount() > 0);
  }
  UpdateLayerComponents();
  // Makes the direct timer call below paint at once, so the preview already has a current picture
  // when it is shown.
  FUpdatePosition = true;
  PlaceEffectPreview();
  TimerViewPreviewEffectTimer();
  ImageEffectPreview->show();
  ImageEffectPreview->raise();
  // The hidden canvas stays in use: the timer still takes its size and paints its view into the
  // preview bitmap.
  ProjectViewMenu->hide();
  TimerViewPreviewEffect->start();
}

void TFrameTitleTemplate::PlaceEffectPreview() {
  // The geometry can be copied as it is because the canvas is placed in PanelPlxView's
  // coordinates, and the preview is a child of that panel.
  if (ImageEffectPreview) ImageEffectPreview->setGeometry(ProjectViewMenu->geometry());
}

// Carries the title's text into the manager, then from the manager to the controls. The manager
// must be loaded first, because the category row and the strength are read back from it.
void TFrameTitleTemplate::ShowEffectsPage() {
  if (!EffectsPageShown()) return;
  if (FEffectsData().isEmpty())
    ManagerEffects->ClearEffects();
  else
    ManagerEffects->LoadFromString(FEffectsData(), true, false);
  // Loading is not an edit. While the flag is down, StoreEffectsData leaves the title's text
  // exactly as it was.
  FEffectsTouched = false;
  const int32_t C = ManagerEffects->CategoryIndex;
  // A chain without a known category leaves the selector on the row it had.
  if (C >= 0 && C < ListBoxPresetCategoryesList->count()) {
    ListBoxPresetCategoryesList->setCurrentRow(C);
    BtnCategoryList->setText(EffectNames().CategoryName(ListBoxPresetCategoryesList->item(C)->text()));
  }
  LoadEffectCategory();
  if (SpeedButtonEffectsModeTag == 0 && BrowserEffects->isEnabled()) BrowserEffects->setFocus();
  PosBarPresetVal->SetPosition(ManagerEffects->Alpha());
  LabelPresetVal->setText(QStringLiteral("%1%").arg(ManagerEffects->Alpha()));
  LabelPresetVal->repaint();
}

// Writes the manager's chain back to the title when the tab is left or the title is applied, and
// only after a command has changed something. Moving the strength with no effect present raises
// the flag too, but with no preset and no image effects the text stays empty.
void TFrameTitleTemplate::StoreEffectsData() {
  if (!FEffectsTouched || !ManagerEffects) return;
  FEffectsData() = ManagerEffects->PresetIndex >= 0 || ManagerEffects->ImageEffectsCount() > 0
                       ? ManagerEffects->SaveToString()
                       : QString();
}

void TFrameTitleTemplate::MakeVideoPreview() {
  if (!FVideoPreview) FVideoPreview = std::make_unique<TBitmap32>();
  const bool Animated = CheckBoxLayersAnimation->isChecked();
  if (Animated) {
    // setChecked does not emit clicked, so the click handler is called by hand here and again when
    // the box is restored.
    CheckBoxLayersAnimation->setChecked(false);
    CheckBoxLayersAnimationClick();
  }
  try {
    // The title as the canvas shows it, then fitted into the still's square: the canvas's size
    // bounds the work whatever page size the document claims.
    const int32_t W = ProjectViewMenu->width(), H = ProjectViewMenu->height();
    if (W > 0 && H > 0) {
      FVideoPreview->SetSize(W, H);
      ProjectViewMenu->View()->Paint(FVideoPreview.get(), pf_Bitmap);
      PlxResizeBitmap32(FVideoPreview.get(), kEffectsStillSide, kEffectsStillSide, true);
    } else {
      // A canvas without a size gives a plain still in its background colour, 160 x 90, so the
      // thumbnails have a source in this case too.
      FVideoPreview->SetSize(kEffectsStillSide, kEffectsStillSide * 9 / 16);
      FVideoPreview->Clear(Color32(ProjectViewMenu->Color()));
    }
  } catch (...) {
  }
  // Errors while painting are swallowed above, so the user's animation setting comes back even
  // when the still could not be made.
  if (Animated) {
    CheckBoxLayersAnimation->setChecked(true);
    CheckBoxLayersAnimationClick();
  }
}

// ---- Categories ----

void TFrameTitleTemplate::LoadEffectCategory() {
  if (!IsMainThread() || !ListBoxPresetCategoryesList || !FVideoPreview) return;
  const int32_t Row = ListBoxPresetCategoryesList->currentRow();
  if (Row < 0) return;
  try {
    if (Row != FOldLoadIDx) {
      // Noted before the load, so a later call for the same row goes straight to the thumbnail
      // pass. Setting FOldLoadIDx to -1 is how a caller forces a reload.
      FOldLoadIDx = Row;
      FQuietEffectSelect = true;
      // Lowers the quiet flag on every way out of the block, exceptions included. If it stayed up,
      // BrowserEffectsImageSelect would ignore all later choices.
      struct TLoud {
        bool& Flag;
        ~TLoud() { Flag = false; }
      } Loud{FQuietEffectSelect};
      ManagerEffects->LoadPresetImageByIDx(PrewImageList, FVideoPreview.get(), Row, BrowserEffects,
                                           Color32(kEffectsCellBackground), true);
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      // Captions and sorting touch every item; holding the painting back avoids redrawing the grid
      // in between.
      BrowserEffects->LockPaint();
      for (int32_t i = 0; i < BrowserEffects->ImageCount(); ++i)
        BrowserEffects->SetImageBottomText(i, EffectNames().PresetName(EffectsKeyOf(BrowserEffects->ImageFileName(i))));
      // The sort fixes what an index means: later code takes item 0 for no effect and item N + 1
      // for preset N.
      BrowserEffects->Sort([this](int32_t A, int32_t B) { return CompareEffectPresets(A, B); });
      BrowserEffects->UnlockPaint();
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Runs for a row already loaded as well. It has to follow the sort, because PrewImageList is
    // matched to the grid by index.
    StartPresetPreviews();
  } catch (...) {
    // The grid stays as far as it got; the next category change loads again.
  }
}

// Compares by key, not by caption. The first category is flagged to the comparison, and the
// no-effect key is passed along so that this item can be told from the presets.
int32_t TFrameTitleTemplate::CompareEffectPresets(int32_t Index1, int32_t Index2) const {
  return EffectNames().ComparePresets(EffectsKeyOf(BrowserEffects->ImageFileName(Index1)),
                                      EffectsKeyOf(BrowserEffects->ImageFileName(Index2)),
                                      ListBoxPresetCategoryesList->currentRow() == 0, EffectsKeyOf(FNameNoEffects));
}

// Shows a category without giving up the title's effect. RunSelect tells whether an item selected
// here is also applied: the arrow buttons ask for that, the menu does not. An index outside the
// list is ignored.
void TFrameTitleTemplate::ShowEffectCategory(int32_t Index, bool RunSelect) {
  if (Index < 0 || Index >= ListBoxPresetCategoryesList->count()) return;
  ListBoxPresetCategoryesList->setCurrentRow(Index);
  BtnCategoryList->setText(EffectNames().CategoryName(ListBoxPresetCategoryesList->item(Index)->text()));
  LoadEffectCategory();
  const int32_t Count = BrowserEffects->ImageCount();
  auto Quiet = [this](int32_t I) {
    FQuietEffectSelect = true;
    BrowserEffects->SetSelectedImage(I);
    FQuietEffectSelect = false;
  };
  if (Index == ManagerEffects->CategoryIndex) {
    // PresetIndex is -1 for no effect, which gives item 0; preset 4 gives item 5. If that item is
    // already selected, nothing is applied a second time.
    const int32_t Want = ManagerEffects->PresetIndex + 1;
    if (Want >= 0 && Want < Count && BrowserEffects->SelectedImage() != Want) {
      Quiet(Want);
      if (RunSelect) BrowserEffectsImageSelect(Want);
    }
    return;
  }
  // A title with a preset, or with an effect text naming none, shows nothing chosen here, and
  // keeps its effect; one without effect shows the no-effect item chosen.
  const bool None = ManagerEffects->PresetIndex < 0 && FEffectsData().isEmpty();
  Quiet(None ? 0 : -1);
  // For a title without effect this also moves the manager's CategoryIndex to the category now
  // shown.
  if (RunSelect && None) BrowserEffectsImageSelect(0);
}

void TFrameTitleTemplate::BtnBackCategoryClick() {
  const int32_t N = ListBoxPresetCategoryesList->count();
  if (N == 0) return;
  // Wraps around: with 5 categories, row 0 gives -1 and so row 4. A list with nothing selected
  // ends up on the last row too.
  const int32_t I = ListBoxPresetCategoryesList->currentRow() - 1;
  ShowEffectCategory(I < 0 ? N - 1 : I, true);
}

void TFrameTitleTemplate::BtnNextCategoryClick() {
  const int32_t N = ListBoxPresetCategoryesList->count();
  if (N == 0) return;
  // From row 4 of 5 the next is 5, which wraps to 0.
  const int32_t I = ListBoxPresetCategoryesList->currentRow() + 1;
  ShowEffectCategory(I < N ? I : 0, true);
}

void TFrameTitleTemplate::BtnCategoryListClick() {
  if (PopupMenuPresetCategoryes->isEmpty()) return;
  // Every item as wide as the button, the menu at its bottom left.
  PopupMenuPresetCategoryes->setFixedWidth(BtnCategoryList->width());
  PopupMenuPresetCategoryes->popup(BtnCategoryList->mapToGlobal(QPoint(0, BtnCategoryList->height())));
}

void TFrameTitleTemplate::PresetCategoryItemClick(QAction* Sender) {
  if (!Sender) return;
  ShowEffectCategory(Sender->data().toInt(), false);
  if (BrowserEffects->isEnabled()) BrowserEffects->setFocus();
}

// ---- The grid ----

void TFrameTitleTemplate::BrowserEffectsImageSelect(int32_t Index) {
  // The common entry for a user's choice and for direct calls. The quiet flag drops notifications
  // caused by the code's own selections, so anyone who wants the item applied has to call this
  // with the flag down.
  if (FQuietEffectSelect || Index < 0 || Index >= BrowserEffects->ImageCount()) return;
  // No second choice can be clicked while this one loads. The catch below swallows errors, so the
  // method always reaches the line that enables the grid again.
  BrowserEffects->setEnabled(false);
  try {
    const QString File = EffectsItemFile(Index);
    // A plain text comparison: the grid's paths must spell the presets folder the same way as
    // PresetsFolder does, or the no-effect item would be taken for an ordinary preset.
    const bool None = File == FNameNoEffects;
    if (None) {
      ManagerEffects->ClearImageEffects();
      // Remembering the row lets ShowEffectCategory recognise this category as the title's own
      // when the user comes back to it.
      ManagerEffects->CategoryIndex = ListBoxPresetCategoryesList->currentRow();
      ManagerEffects->PresetIndex = -1;
      FEffectsData().clear();
      FEffectsTouched = true;
    } else if (QFileInfo(File).isFile()) {
      // The order matters: the preset is loaded, then gets its place and the strength, and is
      // saved to text last, so the text holds the finished state.
      ManagerEffects->LoadPresetFromFile(File);
      ManagerEffects->CategoryIndex = ListBoxPresetCategoryesList->currentRow();
      ManagerEffects->PresetIndex = Index - 1;
      // The strength on the bar is carried over to the new preset, so trying one preset after
      // another keeps the user's setting.
      ManagerEffects->SetAlpha(static_cast<int32_t>(PosBarPresetVal->Position()));
      FEffectsData() = ManagerEffects->SaveToString();
      FEffectsTouched = true;
    }
    PosBarPresetVal->SetPosition(ManagerEffects->Alpha());
    LabelPresetVal->setText(QStringLiteral("%1%").arg(PosBarPresetVal->Position()));
    LabelPresetVal->repaint();
    SpeedButtonEffectClear->setEnabled(!None);
  } catch (...) {
  }
  FUpdatePosition = true;
  TimerViewPreviewEffect->start();
  BrowserEffects->setEnabled(true);
}

void TFrameTitleTemplate::BrowserEffectsMouseMove(int32_t X, int32_t Y) {
  const int32_t I = BrowserEffects->ImageAtPos(X, Y);
  // The old hint is dropped as soon as the pointer reaches another item or a gap, so it does not
  // linger over the wrong cell.
  if (I != FEffectsHoverIndex) {
    FEffectsHoverIndex = I;
    BrowserEffects->setToolTip(QString());
  }
  if (I < 0) return;
  // In the user's own category the user's names are looked up last.
  const bool Mine = BtnCategoryList->text() == EffectNames().TxtMyEffectsCaption;
  // With cells 120 wide the limit is 117: a name that wide or wider gets a hint, a shorter one
  // clears it.
  const QString Name = EffectNames().PresetName(EffectsKeyOf(BrowserEffects->ImageFileName(I)), Mine);
  // Only a caption cut short gets its whole name as the hint.
  BrowserEffects->setToolTip(
      BrowserEffects->fontMetrics().horizontalAdvance(Name) >= BrowserEffects->ThumbWidth() - 3 ? Name : QString());
}

// Serves all three phases of a drag. The manager changes at once, but the title's text does not:
// the raised flag makes StoreEffectsData write it when the tab is left or the title is applied.
void TFrameTitleTemplate::PosBarPresetValChangePosMoving() {
  const int32_t P = static_cast<int32_t>(PosBarPresetVal->Position());
  LabelPresetVal->setText(QStringLiteral("%1%").arg(P));
  LabelPresetVal->repaint();
  ManagerEffects->SetAlpha(P);
  FEffectsTouched = true;
  FUpdatePosition = true;
  // Starting a running timer begins its interval anew, so a quick drag puts the repaint off until
  // the bar rests for one interval.
  TimerViewPreviewEffect->start();
}

void TFrameTitleTemplate::SpeedButtonEffectClearClick() {
  PosBarPresetVal->SetPosition(100);
  // The no-effect branch of BrowserEffectsImageSelect does not set the strength but shows the
  // manager's, so the manager must be back at 100 before that call.
  ManagerEffects->SetAlpha(100);
  if (BrowserEffects->ImageCount() > 0) {
    // Selected quietly and then applied by a direct call, so the effect is cleared exactly once,
    // even when item 0 was selected already.
    FQuietEffectSelect = true;
    BrowserEffects->SetSelectedImage(0);
    FQuietEffectSelect = false;
    BrowserEffectsImageSelect(0);
  }
  FUpdatePosition = true;
  TimerViewPreviewEffect->start();
}

// ---- Thumbnails ----

void TFrameTitleTemplate::StartPresetPreviews() {
  // The mutex is recursive because StopPresetPreviews, called below, takes it again on the same
  // thread.
  std::lock_guard<std::recursive_mutex> Lock(CS_CurPrewUpdater);
  try {
    // A running worker is kept and just given a new pass; a new one is made when there is none or
    // the last has finished.
    if (!CurPrewUpdater || CurPrewUpdater->Finished()) {
      StopPresetPreviews();
      // The worker hands its pictures to this frame only: its grid, its list, its generation.
      CurPrewUpdater = std::make_unique<TUpdaterCurrPresetPage>(
          this,
          [this](uint64_t G, uint64_t Id, std::shared_ptr<TBitmap32> Picture) { CommitEffectThumbnail(G, Id, Picture); },
          [](uint64_t) {});
    }
    // A new pass over the grid as it is now.
    ++FPresetGeneration;
    std::vector<TPresetPassEntry> Entries;
    Entries.reserve(static_cast<size_t>(BrowserEffects->ImageCount()));
    while (PrewImageList.Count() > BrowserEffects->ImageCount()) PrewImageList.Delete(PrewImageList.Count() - 1);
    while (PrewImageList.Count() < BrowserEffects->ImageCount()) PrewImageList.Add();
    for (int32_t i = 0; i < BrowserEffects->ImageCount(); ++i) {
      BrowserEffects->SetImageTag(i, 0);
      // Entries carry the item's id, not its index, so a picture still finds its cell if the
      // grid's order changes before it arrives.
      Entries.push_back({BrowserEffects->ImageId(i), EffectsItemFile(i)});
    }
    // The worker gets its own copy of the still, so MakeVideoPreview can repaint FVideoPreview on
    // this thread during a pass.
    auto Source = std::make_shared<TBitmap32>();
    if (FVideoPreview) Source->Assign(*FVideoPreview);
    // All sizes and colours are read from the grid here and captured by value, so the function run
    // for each picture does not touch the widget.
    const int32_t TW = BrowserEffects->ThumbWidth() + 1;
    const int32_t TH = BrowserEffects->ThumbHeight() - 18;
    const TColor Back = BrowserEffects->ThumbnailsBackground();
    const TRect Area = BrowserEffects->PictureArea(0, 0);
    const int32_t AW = Area.Width(), AH = Area.Height();
    CurPrewUpdater->NewPass(FPresetGeneration, std::move(Source), std::move(Entries),
                            [TW, TH, Back, AW, AH](TBitmap32& Picture) { FitPresetThumbnail(Picture, TW, TH, Back, AW, AH); });
    BrowserEffects->viewport()->update();
  } catch (...) {
  }
}

void TFrameTitleTemplate::StopPresetPreviews() {
  std::unique_ptr<TUpdaterCurrPresetPage> Worker;
  {
    std::lock_guard<std::recursive_mutex> Lock(CS_CurPrewUpdater);
    // Moving the pointer out under the lock leaves the member empty, so a second call finds no
    // worker and a later StartPresetPreviews makes a new one.
    Worker = std::move(CurPrewUpdater);
  }
  // Joined outside the lock: the worker never waits for this thread.
  try {
    if (Worker) Worker->Stop();
  } catch (...) {
  }
}

void TFrameTitleTemplate::CommitEffectThumbnail(uint64_t Generation, uint64_t ItemId,
                                                const std::shared_ptr<TBitmap32>& Picture) {
  // Drops pictures of an earlier pass: one rendered for pass 7 and delivered after pass 8 began
  // shows an old still. As the method changes widgets, it has to run on the GUI thread.
  if (Generation != FPresetGeneration || !BrowserEffects) return;
  const int32_t Index = BrowserEffects->IndexOfId(ItemId);
  // The item may have left the grid since its picture was ordered.
  if (Index < 0) return;
  try {
    if (Picture && !Picture->Empty()) {
      BrowserEffects->SetImage(Index, *Picture);
      if (Index < PrewImageList.Count()) PrewImageList[Index].Assign(*Picture);
    }
  } catch (...) {
    // The cell keeps its placeholder.
  }
  // Set for an empty or failed picture too: the tag says the cell is no longer waiting, not that
  // it has a thumbnail.
  BrowserEffects->SetImageTag(Index, 2);
  BrowserEffects->viewport()->update();
}

// ---- The live preview ----

void TFrameTitleTemplate::TimerViewPreviewEffectTimer() {
  if (ProgramClosing || !TimerViewPreviewEffect) return;
  if (FClose) {
    TimerViewPreviewEffect->stop();
    return;
  }
  // Playback needs a picture every 20 ms; otherwise a check every 100 ms is enough, and a tick
  // with nothing changed paints nothing.
  TimerViewPreviewEffect->setInterval(Playing() ? 20 : 100);
  // Keeps a tick from starting inside another one's painting, for instance if events are processed
  // on the way; both would write to the same bitmap.
  if (FStartPaint) return;
  FStartPaint = true;
  try {
    // A moved preview position paints once more too.
    if (Playing() || FUpdatePosition || TimerViewPreviewEffectTag > 0 || ProgressBar->Position() != FEffectPaintPosition) {
      // Lowered before painting, so a request made during the paint is kept for the next tick.
      FUpdatePosition = false;
      FEffectPaintPosition = ProgressBar->Position();
      // The bar's position is multiplied by 1000 for the effects' clock: 1500 becomes 1500000, the
      // same factor FormShow uses to seek the player.
      ManagerEffects->SetCurrentPTS(ProgressBar->Position() * 1000);
      ProjectViewMenu->update();
      const int32_t W = ProjectViewMenu->width(), H = ProjectViewMenu->height();
      if (W > 0 && H > 0) {
        FPaintBitMap->SetSize(W, H, false);
        // The title is painted first and the effect then works on that same bitmap, so each paint
        // starts from the plain title and effects do not pile up.
        ProjectViewMenu->View()->Paint(FPaintBitMap.get(), pf_Bitmap);
        ManagerEffects->SetEffectRect(TRect(0, 0, W, H));
        ManagerEffects->OnOutputPaint(*FPaintBitMap, false);
        PlaceEffectPreview();
        ImageEffectPreview->update();
        ++EffectPreviewPaints;
      }
    }
  } catch (...) {
    // The preview keeps its last picture.
  }
  // Reached after an exception too; a flag left up would stop the preview for good.
  FStartPaint = false;
  // Counts ticks that paint regardless of changes: a value of 3 forces the next three.
  if (TimerViewPreviewEffectTag > 0) --TimerViewPreviewEffectTag;
}
