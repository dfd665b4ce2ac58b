// The preset editor's parameter pages: one page per effect kind, its controls, the fill from an
// effect and the reading of a new effect from the page.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QToolButton>
#include <cmath>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Dialogs/DlgEditPreset/DlgEditPreset.h"
#include "Dialogs/DlgGIMPLevels/DlgGIMPLevels.h"
#include "engine/effects/EffectsLevelsCurves.h"
#include "engine/effects/EffectsLines.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsShake.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/effects/EffectsVignette.h"
#include "Dialogs/DlgBrowseImages/DlgBrowseImages.h"
#include "engine/effects/EffectsMask.h"
#include "engine/effects/EffectsOverlay.h"
#include "engine/effects/EffectsToning.h"
#include "controls/SkinArt.h"
#include "controls/PosBar.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/widgets/Graphics.h"

namespace {

// K is the file number and starts at 0, while the buttons on the sepia page count from 1, so
// button k stands for SepiaMask(k - 1): button 1 is 0.jpg and button 6 is 5.jpg. The fill and the
// read both apply this shift and must stay in step.
QString SepiaMask(int32_t K) { return AppPath + QStringLiteral("Resources/OldPhoto/%1.jpg").arg(K); }
// Zero-based like SepiaMask: the vignette buttons 1 to 3 stand for files 0 to 2.
QString VignetteMask(int32_t K) { return AppPath + QStringLiteral("Resources/Vignette/%1.jpg").arg(K); }
// Here the file number starts at 1 and equals the button number, so no shift is applied.
QString HLineFile(int32_t K) { return AppPath + QStringLiteral("Data/EffTextures/HLine/Line%1.png").arg(K); }
// Files 1 to 3 belong to rows 0 to 2 of the intensity list, so the read adds 1 to the row.
QString VLineFile(int32_t K) { return AppPath + QStringLiteral("Data/EffTextures/VLine/VLine%1.png").arg(K); }
QString VillusFolder(bool White) {
  // The trailing slash belongs to the value: the read hands this string to the effect as its
  // folder, and the fill looks for the same "Data/EffTextures/Villus/White/" part, slash included,
  // to tell the two kinds apart.
  return AppPath + (White ? QStringLiteral("Data/EffTextures/Villus/White/") : QStringLiteral("Data/EffTextures/Villus/Black/"));
}

bool SamePath(const QString& A, const QString& B) {
  // Both sides are made absolute first, so a relative path matches the full path of the same file.
  // Only the text is compared, without regard to case, and the files need not exist.
  return QFileInfo(A).absoluteFilePath().compare(QFileInfo(B).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

// The grid rows of a page: caption at the left, control at the right.
QGridLayout* PageGrid(QWidget* Page) { return static_cast<QGridLayout*>(Page->layout()); }

// A thumbnail view without captions: each row carries its file's full path.
QListWidget* ThumbnailBrowser(QWidget* Parent, const char* Name, QSize Thumb) {
  // The view is returned empty. The Fill methods add the items and put the full path in
  // Qt::UserRole, which is what the fill and the read of a page work with.
  auto* view = new QListWidget(Parent);
  view->setObjectName(QString::fromLatin1(Name));
  view->setViewMode(QListView::IconMode);
  view->setIconSize(Thumb);
  view->setResizeMode(QListView::Adjust);
  view->setMovement(QListView::Static);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  // Holds because each item's icon comes from Thumbnail, which gives a tile of exactly the Thumb
  // size whatever the shape of the picture.
  view->setUniformItemSizes(true);
  view->setMinimumHeight(Thumb.height() + 24);
  return view;
}

// A thumbnail of a picture file: scaled into Thumb, centred on a dark tile.
QIcon Thumbnail(const QString& File, QSize Thumb) {
  QPixmap tile(Thumb);
  tile.fill(QColor(0x1B, 0x1F, 0x26));
  QImage picture(File);
  // A file that can't be read as a picture leaves the plain dark tile, so its item still has the
  // common size and can be chosen.
  if (!picture.isNull()) {
    const QImage scaled = picture.scaled(Thumb, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter p(&tile);
    // The spare space is split evenly in whole pixels. A 248x110 picture in a 124x110 tile is
    // scaled to 124x55 and drawn at x 0, y (110 - 55) / 2 = 27.
    p.drawImage((Thumb.width() - scaled.width()) / 2, (Thumb.height() - scaled.height()) / 2, scaled);
  }
  return QIcon(tile);
}

TColor TColorOfQ(const QColor& C) {
  // Red goes in the low byte, green in the next and blue in the third, the reverse of the #RRGGBB
  // notation. For example #4AA8F2 becomes 0xF2A84A.
  return static_cast<TColor>(C.red()) | (static_cast<TColor>(C.green()) << 8) | (static_cast<TColor>(C.blue()) << 16);
}

// A colour square: a flat button filled with its colour (kept in the "tcolor" property).
QPushButton* ColorSquare(QWidget* Parent, const char* Name) {
  auto* square = new QPushButton(Parent);
  square->setObjectName(QString::fromLatin1(Name));
  square->setFixedSize(36, 22);
  square->setCursor(Qt::PointingHandCursor);
  return square;
}

void SetSquareColor(QPushButton* Square, TColor Color) {
  // The property is the real store of the colour: SquareColor reads it and the style sheet only
  // paints it. Both must change together, so a square's colour is to be set through this function
  // and not by styling the button.
  Square->setProperty("tcolor", static_cast<qulonglong>(Color));
  Square->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #5A6270; border-radius: 3px; }")
                            .arg(QColorOf(Color).name()));
}

// A square that was never given a colour has no such property, and the conversion then yields 0,
// which is black.
TColor SquareColor(const QPushButton* Square) { return static_cast<TColor>(Square->property("tcolor").toULongLong()); }

// The first checked radio of numbered radio buttons (1-based), 0 for none.
int32_t CheckedRadio(QWidget* Root, const QString& Prefix, int32_t Count) {
  // The search goes through all descendants of Root by exact object name, so the buttons may sit
  // in different row panels. A number without a button is skipped.
  for (int32_t k = 1; k <= Count; ++k)
    if (auto* r = Root->findChild<QRadioButton*>(Prefix + QString::number(k)); r && r->isChecked()) return k;
  return 0;
}

// Shows which picture of a choice is taken: a frame around it.
void FramePicture(QWidget* Picture, bool Selected) {
  if (!Picture) return;
  // Both states have a border of 3 pixels, one of them transparent, so the picture doesn't change
  // size or push its neighbours when the choice moves.
  Picture->setStyleSheet(Selected ? QStringLiteral("QToolButton { border: 3px solid #4AA8F2; border-radius: 3px; }")
                                  : QStringLiteral("QToolButton { border: 3px solid transparent; }"));
}

// Checks radio K of numbered radio buttons and unchecks the others (they may sit in several rows),
// the frame following; nothing for 0.
void CheckRadio(QWidget* Root, const QString& Prefix, int32_t K, int32_t Count) {
  // Callers rely on K being one of 1 to Count: a larger K would uncheck every button and check
  // none.
  if (K <= 0) return;
  for (int32_t k = 1; k <= Count; ++k)
    if (auto* r = Root->findChild<QRadioButton*>(Prefix + QString::number(k))) {
      // Unchecking works because AddPictureRow turns auto-exclusivity off; Qt refuses to uncheck
      // the checked button of an exclusive group. setChecked doesn't emit clicked, so the handlers
      // connected to that signal stay quiet.
      r->setChecked(k == K);
      FramePicture(r->property("picture").value<QWidget*>(), k == K);
    }
}

// Position switches: fill maps 2 to right or bottom, 3 to centre, any other value to left or top;
// the read gives left or top 0, right or bottom 2, otherwise 3.
int32_t PositionRow(int32_t Value) { return Value == 2 ? 1 : Value == 3 ? 2 : 0; }
// The last branch also takes the -1 that CheckedOfThree gives when no switch is checked, so that
// reads as centre. The pair isn't a full inverse: a stored 1 is shown in row 0 and comes back as
// 0.
int32_t PositionValue(int32_t Row) { return Row == 0 ? 0 : Row == 1 ? 2 : 3; }

}  // namespace

// Finds a control by object name over all pages, not just the shown one, so names must be unique
// across pages. The result is null when no control has the name or when it isn't a T. Most callers
// here use it without a check, so renaming a control means changing each place that spells its
// name.
template <class T>
T* TFormEditPreset::Control(const char* Name) const {
  return PageControlEffectsParams->findChild<T*>(QString::fromLatin1(Name));
}

// Makes a page with an empty two-column grid and records its stack index under Kind. The index is
// stored as a number, so pages must not be removed or inserted before others later. eftNone isn't
// recorded: PageIndexOfKind answers 0 for kinds it doesn't know, which works because the page
// without parameters is added first.
QWidget* TFormEditPreset::AddPage(TEffTypes Kind, const char* Name) {
  auto* page = new QWidget;
  page->setObjectName(QString::fromLatin1(Name));
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setHorizontalSpacing(10);
  // The control column takes the spare width, so captions keep to their natural size.
  grid->setColumnStretch(1, 1);
  const int32_t index = PageControlEffectsParams->addWidget(page);
  if (Kind != eftNone) FPageOfKind[Kind] = index;
  return page;
}

// Adds one caption and slider row and wires the slider's begin, move and end events by Reaction.
// The modes differ in when the effect is saved and previewed: through the delayed reaction, at
// once, or after LockFrame has been set on a shown vertical line or video overlay effect. Page
// must have a QGridLayout, since PageGrid casts without checking.
TPosbar* TFormEditPreset::AddSlider(QWidget* Page, const char* Name, const QString& Caption, int32_t Min,
                                    int32_t Max, int32_t Initial, TSliderReaction Reaction) {
  QGridLayout* grid = PageGrid(Page);
  // Taken before the label is added, because adding it raises rowCount and the slider would then
  // land one row lower. A new grid already counts one row, so the first control goes to row 1 and
  // row 0 stays empty.
  const int row = grid->rowCount();
  auto* label = new QLabel(Caption, Page);
  // The label's name is "Label" plus the slider's name. LightEnable greys captions by that name
  // and BuildOverlayPage deletes one by it.
  label->setObjectName(QStringLiteral("Label") + QString::fromLatin1(Name));
  grid->addWidget(label, row, 0);
  auto* bar = new TPosbar(Page);
  bar->setObjectName(QString::fromLatin1(Name));
  bar->SetStyle(pbsGauge);
  bar->SetMin(Min);
  bar->SetMax(Max);
  bar->SetPosition(Initial);
  SkinPosbar(bar);
  bar->setMinimumWidth(160);
  switch (Reaction) {
    case srDrag:
      bar->OnChangePosBegin = [this](TObject*, TMovingState, int64_t) { SliderBegin(); };
      bar->OnChangePosMoving = [this](TObject*, TMovingState, int64_t) { DelayReaction(); };
      bar->OnChangePosEnd = [this](TObject*, TMovingState, int64_t) { SliderEnd(); };
      break;
    case srImmediate:
      // Snapshot comes before the first reaction, which already writes the new value into the
      // chain; Release follows the last one, so the whole drag lies between the two.
      bar->OnChangePosBegin = [this](TObject*, TMovingState, int64_t) {
        Snapshot();
        ImmediateReaction();
      };
      bar->OnChangePosMoving = [this](TObject*, TMovingState, int64_t) { ImmediateReaction(); };
      bar->OnChangePosEnd = [this](TObject*, TMovingState, int64_t) {
        ImmediateReaction();
        Release();
      };
      break;
    case srLinesDelay:
      // The frame lock is renewed on every event of the drag, since LinesDelayReaction sets it
      // each time before starting the delay.
      bar->OnChangePosBegin = [this](TObject*, TMovingState, int64_t) {
        Snapshot();
        LinesDelayReaction();
      };
      bar->OnChangePosMoving = [this](TObject*, TMovingState, int64_t) { LinesDelayReaction(); };
      bar->OnChangePosEnd = [this](TObject*, TMovingState, int64_t) {
        LinesDelayReaction();
        SliderEnd();
      };
      break;
    case srOverlay:
      // Saves and previews on every movement like the immediate mode, but sets the overlay's
      // LockFrame first and ends through SliderEnd.
      bar->OnChangePosBegin = [this](TObject*, TMovingState, int64_t) {
        Snapshot();
        OverlayReaction();
      };
      bar->OnChangePosMoving = [this](TObject*, TMovingState, int64_t) { OverlayReaction(); };
      bar->OnChangePosEnd = [this](TObject*, TMovingState, int64_t) {
        OverlayReaction();
        SliderEnd();
      };
      break;
  }
  grid->addWidget(bar, row, 1);
  return bar;
}

// Adds a captioned list whose choice runs ApplyReaction. The signal used is activated, which Qt
// sends only for a choice made by the user, so setCurrentIndex in the fill doesn't trigger it. A
// caller that needs another reaction removes this connection and makes its own.
QComboBox* TFormEditPreset::AddCombo(QWidget* Page, const char* Name, const QString& Caption, const QStringList& Rows) {
  QGridLayout* grid = PageGrid(Page);
  const int row = grid->rowCount();
  grid->addWidget(new QLabel(Caption, Page), row, 0);
  auto* combo = new QComboBox(Page);
  combo->setObjectName(QString::fromLatin1(Name));
  combo->addItems(Rows);
  // With no Rows this has no effect and the index stays -1, so callers that add their items later
  // set the index again.
  combo->setCurrentIndex(0);
  connect(combo, &QComboBox::activated, this, [this] {
    if (!EditControlParams) ApplyReaction();
  });
  grid->addWidget(combo, row, 1);
  return combo;
}

QCheckBox* TFormEditPreset::AddCheck(QWidget* Page, const char* Name, const QString& Caption) {
  QGridLayout* grid = PageGrid(Page);
  auto* check = new QCheckBox(Caption, Page);
  check->setObjectName(QString::fromLatin1(Name));
  // clicked isn't sent by setChecked, so filling the box from an effect or resetting it doesn't
  // come through here.
  connect(check, &QCheckBox::clicked, this, [this] {
    if (!EditControlParams) ApplyReaction();
  });
  grid->addWidget(check, grid->rowCount(), 0, 1, 2);
  return check;
}

QPushButton* TFormEditPreset::AddReset(QWidget* Page, const char* Name, std::function<void()> Set) {
  QGridLayout* grid = PageGrid(Page);
  auto* button = new QPushButton(QStringLiteral("Сброс"), Page);
  button->setObjectName(QString::fromLatin1(Name));
  // Set only moves the controls; it is kept in the connection and handed to Reset at each click,
  // so one button's action lives as long as the button.
  connect(button, &QPushButton::clicked, this, [this, Set = std::move(Set)] { Reset(Set); });
  grid->addWidget(button, grid->rowCount(), 1, Qt::AlignRight);
  return button;
}

// Pictures of a choice, each with a radio button at its left: picture k (1-based) stands for
// Files[k - 1] and shows that shipped file scaled (its number when the file is missing). Rows gives
// the picture numbers of each row; with several rows each is a panel PanelPrefix + row number.
QWidget* TFormEditPreset::AddPictureRow(QWidget* Page, const char* Prefix, const char* ImagePrefix,
                                        const QStringList& Files, const std::vector<std::vector<int32_t>>& Rows,
                                        const char* PanelPrefix, bool Undoable) {
  QGridLayout* grid = PageGrid(Page);
  auto* choice = new QWidget(Page);
  auto* rowsBox = new QVBoxLayout(choice);
  rowsBox->setContentsMargins(0, 0, 0, 0);
  rowsBox->setSpacing(2);
  const QString prefix = QString::fromLatin1(Prefix);
  // Each number in Rows must lie between 1 and this count, because Files is indexed with k - 1 and
  // CheckRadio goes no further than count.
  const int32_t count = static_cast<int32_t>(Files.size());
  for (size_t r = 0; r < Rows.size(); ++r) {
    auto* panel = new QWidget(choice);
    if (PanelPrefix) panel->setObjectName(QString::fromLatin1(PanelPrefix) + QString::number(r + 1));
    auto* rowBox = new QHBoxLayout(panel);
    rowBox->setContentsMargins(0, 0, 0, 0);
    for (int32_t k : Rows[r]) {
      auto* radio = new QRadioButton(panel);
      radio->setObjectName(prefix + QString::number(k));
      // Qt would group the buttons by parent panel, so two rows could each hold a checked one.
      // With this off, CheckRadio alone keeps a single choice over all the rows.
      radio->setAutoExclusive(false);
      auto* picture = new QToolButton(panel);
      picture->setObjectName(QString::fromLatin1(ImagePrefix) + QString::number(k));
      picture->setAutoRaise(true);
      const QPixmap shipped(Files[k - 1]);
      if (shipped.isNull()) {
        // The fixed 70x48 size keeps a number about as large as the 64x42 picture with its border
        // of 3 pixels on each side.
        picture->setText(QString::number(k));
        picture->setFixedSize(70, 48);
      } else {
        picture->setIcon(QIcon(shipped.scaled(64, 42, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        picture->setIconSize(QSize(64, 42));
      }
      // Ties the button to its picture, so CheckRadio can move the frame without knowing the
      // picture's name.
      radio->setProperty("picture", QVariant::fromValue<QWidget*>(picture));
      FramePicture(picture, false);
      // The radio button and the picture share one action. It captures prefix as a QString copy,
      // so it doesn't depend on the Prefix pointer after this method returns.
      const auto click = [this, prefix, k, count, Undoable] { PictureClick(prefix, k, count, Undoable); };
      connect(radio, &QRadioButton::clicked, this, click);
      connect(picture, &QToolButton::clicked, this, click);
      rowBox->addWidget(radio);
      rowBox->addWidget(picture);
    }
    rowBox->addStretch(1);
    rowsBox->addWidget(panel);
  }
  // The first picture starts as the choice, so a read made before any fill finds a checked button.
  CheckRadio(choice, prefix, 1, count);
  grid->addWidget(choice, grid->rowCount(), 0, 1, 2);
  return choice;
}

// A click on a picture or its radio button: that choice alone is checked (without the buttons'
// reactions), then the chain takes it as one undo step.
void TFormEditPreset::PictureClick(const QString& Prefix, int32_t K, int32_t Count, bool Undoable) {
  if (EditControlParams) return;
  EditControlParams = true;
  // Needed even when the radio button itself was clicked: without auto-exclusivity a click on the
  // checked button unchecks it, and this checks it again.
  CheckRadio(PageControlEffectsParams, Prefix, K, Count);
  EditControlParams = false;
  // Here the choice goes through the same ApplyReaction as lists and check boxes, without a
  // Snapshot and Release of its own.
  if (!Undoable) {
    ApplyReaction();
    return;
  }
  // The order matters: the state is captured before the change, the effect is saved before the
  // preview draws it, and the step is closed last.
  Snapshot();
  SaveCurrentParam(true);
  FHost.HostDoPreview();
  Release();
}

// Builds all pages once, in an order that matters. The page without parameters must come first, so
// it gets index 0. The two browsers are filled only after the pages that create them. The row
// stretches come last, when every page has its final number of rows.
void TFormEditPreset::BuildPages() {
  // Page 0: no parameters.
  QWidget* none = AddPage(eftNone, "PageNoParams");
  PageGrid(none)->addWidget(new QLabel(QStringLiteral("Нет параметров"), none), 0, 0, Qt::AlignCenter);

  QWidget* sepia = AddPage(eftSepiaEffect, "PageEffectSepia");
  // The numbers are laid out by column: the upper row holds pictures 1, 3 and 5 and the lower row
  // 2, 4 and 6, while picture 2 still means the second file.
  AddPictureRow(sepia, "ButtonMask", "ImageMask",
                {SepiaMask(0), SepiaMask(1), SepiaMask(2), SepiaMask(3), SepiaMask(4), SepiaMask(5)}, {{1, 3, 5}, {2, 4, 6}},
                "PanelImageMask", true);

  QWidget* pixel = AddPage(eftPixelizedEffect, "PagePixelized");
  // The read makes the cell size even by rounding odd positions up, so 7 gives 8 and 99 gives 100.
  AddSlider(pixel, "TrackBarPizelizationX", QStringLiteral("Размер ячейки:"), 2, 100, 10);
  AddCheck(pixel, "CheckBoxPizelizationAuto", QStringLiteral("Авто - на основе размера изображения"));

  QWidget* hsl = AddPage(eftHSLCorrectEffect, "PageHSL");
  AddSlider(hsl, "TrackBarHue", QStringLiteral("Цветовой тон:"), -180, 180, 50);
  AddSlider(hsl, "TrackBarLightness", QStringLiteral("Свечение:"), -255, 255, 50);
  AddReset(hsl, "ButtonClearHSL", [this] {
    Control<TPosbar>("TrackBarHue")->SetPosition(0);
    Control<TPosbar>("TrackBarLightness")->SetPosition(0);
  });

  QWidget* vignette = AddPage(eftVignetteEffect, "PageEffectVignette");
  AddPictureRow(vignette, "ButtonVignette", "ImageVignette", {VignetteMask(0), VignetteMask(1), VignetteMask(2)},
                {{1, 2, 3}}, nullptr, false);
  // The slider is hidden but stays in use: the fill stores the effect's scale in it and the read
  // takes the scale from it, so a change of another vignette setting doesn't lose the scale.
  AddSlider(vignette, "TrackBarVignette1", QStringLiteral("Размер:"), 80, 120, 80)->hide();
  // The slider shows transparency while the effect stores opacity, so both ways use 255 minus the
  // value. The initial 55 stands for an opacity of 200.
  AddSlider(vignette, "TrackBarVignette2", QStringLiteral("Прозрачность:"), 0, 255, 55);
  AddCheck(vignette, "CheckBoxVignetteDinScale", QStringLiteral("Динамическое изменение размера"));
  AddSlider(vignette, "TrackBarScaleSmooth", QStringLiteral("Скорость:"), 2, 10, 10);
  AddReset(vignette, "ButtonClearVignette", [this] {
    Control<TPosbar>("TrackBarVignette2")->SetPosition(55);
    Control<TPosbar>("TrackBarVignette1")->SetPosition(80);
    // setChecked doesn't run the box's clicked handler, so the dependent speed slider is disabled
    // by hand below.
    Control<QCheckBox>("CheckBoxVignetteDinScale")->setChecked(false);
    Control<TPosbar>("TrackBarScaleSmooth")->SetPosition(3);
    Control<TPosbar>("TrackBarScaleSmooth")->setEnabled(false);
  });

  QWidget* grain = AddPage(eftPhotoNoise_Effect, "TabSheetPhotoNoise");
  AddCombo(grain, "ComboBoxPhotoNoise", QStringLiteral("Тип зерна:"),
           {QStringLiteral("Грубое зерно"), QStringLiteral("Мелкое зерно")});
  {
    // The value page for the two fast kinds, the texture page for the grain drawn from a texture.
    auto* sub = new QStackedWidget(grain);
    // PhotoNoiseSubPage finds this stack by name and uses index 0 for the value page and 1 for the
    // texture page, so the two must be added in that order.
    sub->setObjectName(QStringLiteral("PageControlPhotoNoise"));
    auto* valuePage = new QWidget;
    valuePage->setObjectName(QStringLiteral("TabSheetPhotoNoiseValue"));
    // AddSlider places its row through PageGrid, so this inner page needs a QGridLayout of its own
    // although it is no page of the main stack.
    auto* valueGrid = new QGridLayout(valuePage);
    valueGrid->setContentsMargins(0, 0, 0, 0);
    valueGrid->setHorizontalSpacing(10);
    valueGrid->setColumnStretch(1, 1);
    AddSlider(valuePage, "TrackBarPhotoNoiseVal", QStringLiteral("Значение:"), 1, 255, 75);
    sub->addWidget(valuePage);
    auto* texturePage = new QWidget;
    texturePage->setObjectName(QStringLiteral("TabSheetPhotoNoiseTexture"));
    auto* textureBox = new QVBoxLayout(texturePage);
    textureBox->setContentsMargins(0, 0, 0, 0);
    ImageEnMViewPhotoNoise = ThumbnailBrowser(texturePage, "ImageEnMViewPhotoNoise", QSize(124, 110));
    textureBox->addWidget(ImageEnMViewPhotoNoise);
    sub->addWidget(texturePage);
    connect(ImageEnMViewPhotoNoise, &QListWidget::currentRowChanged, this, [this](int Row) {
      // currentRowChanged is also sent when code changes the row, unlike clicked or activated, so
      // the flag is what keeps a fill from saving. Row is -1 when the selection is cleared.
      if (EditControlParams || Row < 0) return;
      // The path is kept in a field, because the read takes the texture from there and not from
      // the list's current row.
      FEffImagePhotoNoise = ImageEnMViewPhotoNoise->item(Row)->data(Qt::UserRole).toString();
      SaveCurrentParam(true);
      FHost.HostDoPreview();
    });
    PageGrid(grain)->addWidget(sub, PageGrid(grain)->rowCount(), 0, 1, 2);
  }

  QWidget* bcs = AddPage(eftBCSHEffect, "PageBCS");
  AddSlider(bcs, "TrackBarBrightness", QStringLiteral("Яркость:"), -100, 100, 50);
  AddSlider(bcs, "TrackBarContrast", QStringLiteral("Контраст:"), -100, 100, 50);
  AddSlider(bcs, "TrackBarSaturation", QStringLiteral("Насыщенность:"), -100, 100, 50);
  AddReset(bcs, "ButtonClearBCS", [this] {
    for (const char* name : {"TrackBarBrightness", "TrackBarContrast", "TrackBarSaturation"})
      Control<TPosbar>(name)->SetPosition(0);
  });

  FLevelsPage = AddPage(eftLevelsEffect, "TabSheetFrameLoad");
  // A widget holds one layout at a time, so the grid made by AddPage must go before the box layout
  // can be installed. From here on PageGrid and the Add helpers must not be used on this page.
  delete FLevelsPage->layout();
  auto* levelsBox = new QVBoxLayout(FLevelsPage);
  levelsBox->setContentsMargins(0, 0, 0, 0);

  // The row number is the strength itself: rows 0 to 4 are written to the effect as they are, so
  // the order of these names can't change freely.
  const QStringList strength{QStringLiteral("Отключена"), QStringLiteral("Слабая"), QStringLiteral("Средняя"),
                             QStringLiteral("Сильная"), QStringLiteral("Очень сильная")};
  QWidget* shake = AddPage(eftShakeEffect, "PageShake");
  AddCombo(shake, "ComboBoxShakeHoriz", QStringLiteral("Тряска по горизонтали"), strength);
  AddCombo(shake, "ComboBoxShakeVert", QStringLiteral("Тряска по вертикали"), strength);
  // The slider runs against the stored value: the effect gets Max - position + 1, so the far right
  // 10 is stored as 1 and 0 as 11.
  AddSlider(shake, "TrackBarShakeSpeed", QStringLiteral("Скорость тряски"), 0, 10, 10);

  QWidget* villus = AddPage(eftVillusEffect, "PageVillus");
  AddCombo(villus, "ComboBoxVillusType", QStringLiteral("Тип"), {QStringLiteral("Ворсинки"), QStringLiteral("Царапины")});
  // Stored as 11 - position, so 10 gives 1 and 0 gives 11.
  AddSlider(villus, "TrackBarVillusSpeed", QStringLiteral("Скорость"), 0, 10, 10);

  QWidget* hline = AddPage(eftHorizLineEffect, "PageHorizLine");
  AddPictureRow(hline, "ButtonHorizLine", "ImageHorizLine", {HLineFile(1), HLineFile(2)}, {{1, 2}}, nullptr, true);
  {
    QGridLayout* grid = PageGrid(hline);
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("Количество линий"), hline), row, 0);
    auto* count = new QSpinBox(hline);
    count->setObjectName(QStringLiteral("VxSpinEditHLineCount"));
    // The read clamps the count to the same 1 to 4, so both places must change together.
    count->setRange(1, 4);
    count->setValue(2);
    // setValue sends valueChanged too. Connecting after the initial setValue(2) keeps the building
    // quiet, and the flag does the same for later fills.
    connect(count, &QSpinBox::valueChanged, this, [this] {
      if (!EditControlParams) ApplyReaction();
    });
    grid->addWidget(count, row, 1);
  }
  // Row 0, up, is stored as a negative SpeedShift and row 1, down, as a positive one.
  AddCombo(hline, "ComboBoxHLinesDM", QStringLiteral("Направление движения"),
           {QStringLiteral("Вверх"), QStringLiteral("Вниз")});

  QWidget* vline = AddPage(eftVertLineEffect, "PageVertLine");
  // Rows 0, 1 and 2 mean VLine1, VLine2 and VLine3. AddCombo leaves row 0 selected, so the middle
  // one is chosen afterwards.
  AddCombo(vline, "ComboBoxVFile", QStringLiteral("Интенсивность"),
           {QStringLiteral("Слабая"), QStringLiteral("Средняя"), QStringLiteral("Сильная")})
      ->setCurrentIndex(1);
  AddSlider(vline, "TrackBarVDeltaHeight", QStringLiteral("Вариативность"), 5, 120, 5, srLinesDelay);
  AddSlider(vline, "TrackBarSpeedShift", QStringLiteral("Скорость"), 2, 50, 20, srLinesDelay);

  BuildToningPage();
  BuildMaskPage();
  BuildLightPage();
  BuildOverlayPage();
  // Must follow BuildOverlayPage and the grain page above, since both fills write straight into
  // the views created there.
  FillPhotoNoiseBrowser();
  FillVideoOverlayBrowser();

  // The curves are set in their dialog.
  QWidget* curves = AddPage(eftCurvesEffect, "PageCurves");
  auto* curvesButton = new QPushButton(QStringLiteral("Задать параметры кривых"), curves);
  curvesButton->setObjectName(QStringLiteral("ButtonCurves"));
  connect(curvesButton, &QPushButton::clicked, this, [this] { ButtonCurvesClick(); });
  PageGrid(curves)->addWidget(curvesButton, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  // The controls keep to the top of a page that is higher than they need; the pages of one label
  // and the overlay's browser fill theirs.
  for (int i = 0; i < PageControlEffectsParams->count(); ++i) {
    QWidget* page = PageControlEffectsParams->widget(i);
    auto* grid = qobject_cast<QGridLayout*>(page->layout());
    // The cast gives null for the levels page, which has a box layout by now. The overlay page has
    // already given its stretch to the browser's row.
    if (!grid || page == none || page->objectName() == QLatin1String("PageVideoOverlay")) continue;
    // The stretch goes to the row after the last used one, so the empty row takes the spare height
    // and the controls stay at the top.
    grid->setRowStretch(grid->rowCount(), 1);
  }
  PageControlEffectsParams->setCurrentIndex(0);
}

// Three position switches in a row (left/top, right/bottom, centre), the centre checked.
QWidget* TFormEditPreset::AddPositionSwitches(QWidget* Page, const char* Prefix, bool Hidden) {
  QGridLayout* grid = PageGrid(Page);
  auto* row = new QWidget(Page);
  row->setObjectName(QString::fromLatin1(Prefix));
  auto* box = new QHBoxLayout(row);
  box->setContentsMargins(0, 0, 0, 0);
  // The last letter of Prefix picks the captions: H gives left and right, any other ending gives
  // top and bottom. A new prefix must keep to this rule.
  const bool horizontal = QString::fromLatin1(Prefix).endsWith(QLatin1Char('H'));
  const QStringList captions = horizontal
                                   ? QStringList{QStringLiteral("Слева"), QStringLiteral("Справа"), QStringLiteral("Центр")}
                                   : QStringList{QStringLiteral("Сверху"), QStringLiteral("Снизу"), QStringLiteral("Центр")};
  for (int32_t k = 0; k < 3; ++k) {
    // The three switches share row as their parent, so Qt keeps them exclusive among themselves
    // and apart from the other switches on the page.
    auto* radio = new QRadioButton(captions[k], row);
    radio->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(Prefix)).arg(k));
    radio->setChecked(k == 2);
    connect(radio, &QRadioButton::clicked, this, [this] {
      if (EditControlParams) return;
      FHost.HostDoPreview();
      SaveCurrentParam(true);
    });
    box->addWidget(radio);
  }
  grid->addWidget(row, grid->rowCount(), 0, 1, 2);
  // Hidden switches still take part: the fill sets them and the read takes its values from them,
  // so the effect's placement survives an edit of other controls.
  row->setVisible(!Hidden);
  return row;
}

namespace {

// Counts from 0, unlike CheckedRadio, and gives -1 when no switch is checked, because 0 is a valid
// row here.
int32_t CheckedOfThree(QWidget* Root, const QString& Prefix) {
  for (int32_t k = 0; k < 3; ++k)
    if (auto* r = Root->findChild<QRadioButton*>(Prefix + QString::number(k)); r && r->isChecked()) return k;
  return -1;
}

void CheckOfThree(QWidget* Root, const QString& Prefix, int32_t Row) {
  // Checking one is enough: these switches are auto-exclusive within their row widget, so Qt
  // unchecks the other two.
  if (auto* r = Root->findChild<QRadioButton*>(Prefix + QString::number(Row))) r->setChecked(true);
}

// A fill/fit pair of switches in one row (fill checked).
void AddFillFit(QGridLayout* Grid, QWidget* Page, const char* FillName, const char* FitName, bool Hidden) {
  // The pair gets a parent of its own, so it forms an exclusive group separate from the position
  // switches. The read looks at the fill switch only; fit is simply its opposite.
  auto* row = new QWidget(Page);
  row->setObjectName(QString::fromLatin1(FillName) + QStringLiteral("Row"));
  auto* box = new QHBoxLayout(row);
  box->setContentsMargins(0, 0, 0, 0);
  auto* fill = new QRadioButton(QStringLiteral("Заполнение"), row);
  fill->setObjectName(QString::fromLatin1(FillName));
  auto* fit = new QRadioButton(QStringLiteral("Умещение"), row);
  fit->setObjectName(QString::fromLatin1(FitName));
  fill->setChecked(true);
  box->addWidget(fill);
  box->addWidget(fit);
  Grid->addWidget(row, Grid->rowCount(), 0, 1, 2);
  row->setVisible(!Hidden);
}

}  // namespace

// Each kind of toning gets one row with a switch at the left and its own controls at the right.
// This method also fills MassRenderAct, which the overlay page uses as well, so it must run
// exactly once: a second run would append the same operations again.
void TFormEditPreset::BuildToningPage() {
  QWidget* page = AddPage(eftToningEffect, "TabSheetTonerize");
  QGridLayout* grid = PageGrid(page);
  const QStringList captions{QStringLiteral("Сплошное"), QStringLiteral("Градиентное"), QStringLiteral("Изображение")};
  for (int32_t k = 0; k < 3; ++k) {
    const int row = grid->rowCount();
    auto* radio = new QRadioButton(captions[k], page);
    radio->setObjectName(QStringLiteral("RadioButtonToning%1").arg(k + 1));
    // ToningSwitch and PictureChosen set all three switches explicitly, which needs buttons that
    // can be unchecked from code.
    radio->setAutoExclusive(false);
    radio->setChecked(k == 0);
    connect(radio, &QRadioButton::clicked, this, [this, k] {
      if (!EditControlParams) ToningSwitch(k);
    });
    grid->addWidget(radio, row, 0);
    auto* side = new QWidget(page);
    auto* sideBox = new QHBoxLayout(side);
    sideBox->setContentsMargins(0, 0, 0, 0);
    if (k == 0) {
      QPushButton* solid = ColorSquare(side, "ShapeToning1Color");
      SetSquareColor(solid, 0xFFFFFF);
      sideBox->addWidget(solid);
    } else if (k == 1) {
      QPushButton* a = ColorSquare(side, "ShapeToningGrad1");
      QPushButton* b = ColorSquare(side, "ShapeToningGrad2");
      // These are TColor values with red in the low byte: 0x0000FF is red and 0xFF0000 is blue.
      SetSquareColor(a, 0x0000FF);
      SetSquareColor(b, 0xFF0000);
      sideBox->addWidget(a);
      sideBox->addWidget(b);
      auto* style = new QComboBox(side);
      style->setObjectName(QStringLiteral("ComboBoxToningGradStyle"));
      // The position in this list is data: the effect's gradient type is the row number plus 1, so
      // the horizontal gradient in row 9 is type 10. Inserting or moving a name changes what
      // existing effects show.
      style->addItems({QStringLiteral("Радиальный центральный"), QStringLiteral("Радиальный верхний"),
                       QStringLiteral("Радиальный нижний"), QStringLiteral("Радиальный левый"),
                       QStringLiteral("Радиальный правый"), QStringLiteral("Радиальный угловой 1"),
                       QStringLiteral("Радиальный угловой 2"), QStringLiteral("Радиальный угловой 3"),
                       QStringLiteral("Радиальный угловой 4"), QStringLiteral("Горизонтальный"),
                       QStringLiteral("Вертикальный"), QStringLiteral("Отражённый горизонтальный"),
                       QStringLiteral("Отражённый вертикальный"), QStringLiteral("Диагональный линейный вперёд"),
                       QStringLiteral("Диагональный линейный назад"), QStringLiteral("Диагональный отражённый вперёд"),
                       QStringLiteral("Диагональный отражённый назад"), QStringLiteral("Стрела направо"),
                       QStringLiteral("Стрела налево"), QStringLiteral("Стрела вверх"), QStringLiteral("Стрела вниз"),
                       QStringLiteral("В форме алмаза"), QStringLiteral("В форме бабочки")});
      style->view()->setMinimumWidth(220);
      connect(style, &QComboBox::activated, this, [this] {
        if (!EditControlParams) OverlayReaction();
      });
      sideBox->addWidget(style, 1);
    } else {
      auto* open = new QPushButton(QStringLiteral("Открыть изображение"), side);
      open->setObjectName(QStringLiteral("BtnToningImage"));
      open->setEnabled(TFormImageBrowser::Available());
      connect(open, &QPushButton::clicked, this, [this] { ChoosePicture(2); });
      sideBox->addWidget(open);
    }
    sideBox->addStretch(1);
    grid->addWidget(side, row, 1);
  }
  // Runs after the loop so that all squares exist. The name test leaves out the button that opens
  // a picture, which is also a QPushButton on this page.
  for (QPushButton* square : page->findChildren<QPushButton*>())
    if (square->objectName().startsWith(QLatin1String("Shape")))
      connect(square, &QPushButton::clicked, this, [this, square] { ColorSquareClicked(square); });
  QComboBox* mode = AddCombo(page, "ComboBoxToningMode", QStringLiteral("Режим наложения:"), {});
  // Drops the ApplyReaction connection made by AddCombo. Otherwise one choice would run both
  // reactions.
  disconnect(mode, nullptr, this, nullptr);
  connect(mode, &QComboBox::activated, this, [this] {
    if (!EditControlParams) OverlayReaction();
  });
  // TxtBlendModes is a flat list of pairs, a name followed by a mark, and only names marked "1"
  // are offered. Testing i + 1 keeps an empty list or a lone last name from being read past the
  // end.
  for (size_t i = 0; i + 1 < TxtBlendModes.size(); i += 2)
    if (TxtBlendModes[i + 1] == QLatin1String("1")) {
      mode->addItem(TxtBlendModes[i]);
      // Records which operation each row stands for, the operation being the pair's number. If
      // pairs 0 and 2 are marked and pair 1 isn't, rows 0 and 1 hold the operations 0 and 2.
      MassRenderAct.push_back(static_cast<int32_t>(i / 2));
    }
  mode->setCurrentIndex(0);
}

void TFormEditPreset::BuildMaskPage() {
  QWidget* page = AddPage(eftNewCoolMaskEffect, "PageNewColorMask");
  QGridLayout* grid = PageGrid(page);
  auto* list = new QListWidget(page);
  list->setObjectName(QStringLiteral("ListBoxNewCoolMaskEffect"));
  list->addItems({QStringLiteral("Сложение"), QStringLiteral("Мягкий свет"), QStringLiteral("Осветление")});
  list->setFixedHeight(3 * 22 + 6);
  // itemClicked comes only from the mouse, so setCurrentRow in the fill doesn't save; it also
  // comes again when the current row is clicked.
  connect(list, &QListWidget::itemClicked, this, [this] {
    if (EditControlParams) return;
    SaveCurrentParam(true);
    FHost.HostDoPreview();
  });
  grid->addWidget(list, grid->rowCount(), 0, 1, 2);
  auto* open = new QPushButton(QStringLiteral("Выбрать маску из файла"), page);
  open->setObjectName(QStringLiteral("BtnOpenNewMaskFile"));
  open->setEnabled(TFormImageBrowser::Available());
  connect(open, &QPushButton::clicked, this, [this] { ChoosePicture(0); });
  grid->addWidget(open, grid->rowCount(), 0, 1, 2, Qt::AlignLeft);
  // These switches are created hidden and carry the effect's fill mode and position from the fill
  // to the read.
  AddFillFit(grid, page, "RadioButtonFillImage", "RadioButtonFitImage", true);
  AddPositionSwitches(page, "RadioButtonMaskH", true);
  AddPositionSwitches(page, "RadioButtonMaskV", true);
}

void TFormEditPreset::BuildLightPage() {
  QWidget* page = AddPage(eftNewCoolLightEffect, "TabSheetLightEffects");
  QGridLayout* grid = PageGrid(page);
  auto* group = new QLabel(QStringLiteral("Защита области изображения"), page);
  group->setObjectName(QStringLiteral("LabelSecureImageGroup"));
  grid->addWidget(group, grid->rowCount(), 0, 1, 2);
  // These three sliders save and preview on each movement, while the zoom and saturation sliders
  // below keep the default reaction.
  AddSlider(page, "TrackBarSecureImageNewMaskSize", QStringLiteral("Размер:"), 0, 100, 50, srImmediate);
  AddSlider(page, "TrackBarSecureImageNewMaskX", QStringLiteral("По X:"), 0, 100, 50, srImmediate);
  AddSlider(page, "TrackBarSecureImageNewMaskY", QStringLiteral("По Y:"), 0, 100, 50, srImmediate);
  QCheckBox* secure = AddCheck(page, "CheckBoxrSecureImageNewMask", QStringLiteral("Защитить изображение от изменения"));
  secure->setChecked(true);
  // Takes away the ApplyReaction connection from AddCheck, so that only the handler below answers
  // a click.
  disconnect(secure, nullptr, this, nullptr);
  connect(secure, &QCheckBox::clicked, this, [this] {
    if (EditControlParams) return;
    FHost.HostDoPreview();
    SaveCurrentParam(true);
  });
  auto* open = new QPushButton(QStringLiteral("Выбрать световой эффект"), page);
  open->setObjectName(QStringLiteral("ButtonLightEffOpenImage"));
  open->setEnabled(TFormImageBrowser::Available());
  connect(open, &QPushButton::clicked, this, [this] { ChoosePicture(1); });
  grid->addWidget(open, grid->rowCount(), 0, 1, 2, Qt::AlignLeft);
  AddSlider(page, "TrackBarSunlightMaskZoom", QStringLiteral("Масштаб:"), 100, 170, 100);
  AddSlider(page, "TrackBarMaskSaturation", QStringLiteral("Насыщенность:"), -100, 100, 50);
  auto* flips = new QWidget(page);
  auto* flipsBox = new QHBoxLayout(flips);
  flipsBox->setContentsMargins(0, 0, 0, 0);
  const struct {
    const char* Name;
    const char* Text;
    QString Hint;
  } flipButtons[] = {{"BtnSunlightFlipV", "⇅", QStringLiteral("Отразить по вертикали")},
                     {"BtnSunlightFlipH", "⇆", QStringLiteral("Отразить по горизонтали")}};
  for (const auto& f : flipButtons) {
    auto* b = new QToolButton(flips);
    b->setObjectName(QString::fromLatin1(f.Name));
    b->setText(QString::fromUtf8(f.Text));
    b->setToolTip(f.Hint);
    // The pressed state of the button is the flip flag itself: the fill sets it and the read takes
    // it through isChecked.
    b->setCheckable(true);
    connect(b, &QToolButton::clicked, this, [this] {
      if (EditControlParams) return;
      FHost.HostDoPreview();
      SaveCurrentParam(true);
    });
    flipsBox->addWidget(b);
  }
  flipsBox->addStretch(1);
  grid->addWidget(flips, grid->rowCount(), 0, 1, 2);
  AddFillFit(grid, page, "RadioButtonLightEffFill", "RadioButtonLightEffFit", true);
  AddPositionSwitches(page, "RadioButtonLightH", true);
  AddPositionSwitches(page, "RadioButtonLightV", true);
}

void TFormEditPreset::BuildOverlayPage() {
  QWidget* page = AddPage(eftVideoOverlayEffect, "PageVideoOverlay");
  QGridLayout* grid = PageGrid(page);
  QComboBox* mode = AddCombo(page, "ComboBoxVideoOverlayMode", QStringLiteral("Режим наложения:"), {});
  disconnect(mode, nullptr, this, nullptr);
  connect(mode, &QComboBox::activated, this, [this] {
    if (!EditControlParams) OverlayReaction();
  });
  // The same filter as on the toning page, and it has to stay the same: the rows of this list are
  // translated through MassRenderAct, which is filled there and not here.
  for (size_t i = 0; i + 1 < TxtBlendModes.size(); i += 2)
    if (TxtBlendModes[i + 1] == QLatin1String("1")) mode->addItem(TxtBlendModes[i]);
  mode->setCurrentIndex(0);
  {
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("Скорость"), page), row, 0);
    auto* side = new QWidget(page);
    auto* sideBox = new QHBoxLayout(side);
    sideBox->setContentsMargins(0, 0, 0, 0);
    // The starting text agrees with the slider's initial position below: 75 gives 2 + (75 - 50) /
    // 25 = 3, shown as "3x".
    auto* value = new QLabel(OverlaySpeedText(3), side);
    value->setObjectName(QStringLiteral("LabelSpeedVideoEff"));
    value->setMinimumWidth(48);
    sideBox->addWidget(value);
    grid->addWidget(side, row, 1);
    // AddSlider is used for its wiring, not for its layout: it puts the slider and an empty
    // caption in a new row, from which the slider is then taken out.
    TPosbar* speed = AddSlider(page, "TrackBarSpeedVideoEff", QString(), -75, 75, 75, srOverlay);
    // The slider sits beside its value label.
    grid->removeWidget(speed);
    // The caption's name is the one AddSlider derives, "Label" plus the slider's name. It isn't
    // LabelSpeedVideoEff, which shows the value and must stay.
    delete page->findChild<QLabel*>(QStringLiteral("LabelTrackBarSpeedVideoEff"));
    speed->setParent(side);
    sideBox->addWidget(speed, 1);
  }
  QCheckBox* once = AddCheck(page, "CheckBoxRepeatVideoEffect", QStringLiteral("Однократное применение"));
  disconnect(once, nullptr, this, nullptr);
  connect(once, &QCheckBox::clicked, this, [this] {
    if (!EditControlParams) OverlayReaction();
  });
  BrowserVideoEffects = ThumbnailBrowser(page, "BrowserVideoEffects", QSize(116, 76));
  connect(BrowserVideoEffects, &QListWidget::currentRowChanged, this, [this] {
    if (EditControlParams) return;
    SaveCurrentParam(true);
    FHost.HostDoPreview();
  });
  // A click on the row that is already current doesn't change the row, so the handler above stays
  // silent and this one runs the preview again. Nothing needs saving, as the choice is the same.
  connect(BrowserVideoEffects, &QListWidget::itemClicked, this, [this] {
    if (!EditControlParams) FHost.HostDoPreview();
  });
  grid->addWidget(BrowserVideoEffects, grid->rowCount(), 0, 1, 2);
  // The row just used by the browser gets the spare height, which is why BuildPages leaves this
  // page out of its own stretching.
  grid->setRowStretch(grid->rowCount() - 1, 1);
}

// Lists the grain textures by name and selects the first. The flag is put back to its earlier
// value instead of being cleared, so a call made during a fill doesn't end that fill's protection.
// A missing folder simply gives an empty list.
void TFormEditPreset::FillPhotoNoiseBrowser() {
  const bool was = EditControlParams;
  EditControlParams = true;
  ImageEnMViewPhotoNoise->clear();
  const QDir folder(AppPath + QStringLiteral("Data/EffTextures/PhotoNoise/"));
  for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Name)) {
    auto* item = new QListWidgetItem(Thumbnail(file.absoluteFilePath(), ImageEnMViewPhotoNoise->iconSize()), QString());
    item->setData(Qt::UserRole, file.absoluteFilePath());
    ImageEnMViewPhotoNoise->addItem(item);
  }
  if (ImageEnMViewPhotoNoise->count() > 0) ImageEnMViewPhotoNoise->setCurrentRow(0);
  EditControlParams = was;
}

// Lists the pictures of the user's effect folder. Each picture stands for a clip with the same
// base name, which the read builds from the item's path. No row is selected, and the list stays
// empty when there is no such folder.
void TFormEditPreset::FillVideoOverlayBrowser() {
  const bool was = EditControlParams;
  EditControlParams = true;
  BrowserVideoEffects->clear();
  const QString user = TVideoOverlayEffect::UserVEffFolder();
  if (!user.isEmpty() && QFileInfo(user).isDir()) {
    const QStringList pictures{QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                               QStringLiteral("*.bmp"), QStringLiteral("*.gif")};
    for (const QFileInfo& file : QDir(user).entryInfoList(pictures, QDir::Files, QDir::Name)) {
      auto* item = new QListWidgetItem(Thumbnail(file.absoluteFilePath(), BrowserVideoEffects->iconSize()), QString());
      item->setData(Qt::UserRole, file.absoluteFilePath());
      BrowserVideoEffects->addItem(item);
    }
  }
  EditControlParams = was;
}

// Three straight pieces that meet at 0 and 50: below 0 a step is 0.01, up to 50 it is 0.02 and
// above that 0.04. So -75 gives 0.25, 0 gives 1, 25 gives 1.5, 50 gives 2 and 75 gives 3.
// OverlayPositionOfSpeed is the inverse, so the two must change together.
double TFormEditPreset::OverlaySpeedOfPosition(int32_t P) {
  if (P <= 0) return 1 + P / 100.0;
  if (P <= 50) return 1 + P / 50.0;
  return 2 + (P - 50) / 25.0;
}

int32_t TFormEditPreset::OverlayPositionOfSpeed(double S) {
  // NaN and infinity count as normal speed, position 0. A NaN would otherwise pass through the
  // comparisons and the clamp to the integer conversion.
  if (!std::isfinite(S)) S = 1;
  // The pieces of OverlaySpeedOfPosition turned round: 0.25 gives -75, 1.5 gives 25 and 3 gives
  // 75. A speed between two steps is rounded, so 1.25 gives 12.5, then 12, which reads back as
  // 1.24. The result isn't limited to the slider's range; the clamp only keeps the conversion to
  // int32_t defined.
  double p;
  if (S <= 1)
    p = (S - 1) * 100;
  else if (S <= 2)
    p = (S - 1) * 50;
  else
    p = (S - 2) * 25 + 50;
  // Halves to even, as the default rounding mode does.
  return static_cast<int32_t>(std::clamp(std::nearbyint(p), -1e6, 1e6));
}

QString TFormEditPreset::OverlaySpeedText(double Speed) {
  // QString::number writes a point in every locale, so the test for ".00" holds under any language
  // setting. Only a whole number is shortened: 2 becomes "2x" but 1.5 stays "1.50x".
  QString text = QString::number(Speed, 'f', 2);
  if (text.endsWith(QLatin1String(".00"))) text.chop(3);
  return text + QLatin1Char('x');
}

// ---- Reactions of the pages ----

void TFormEditPreset::ImmediateReaction() {
  // Saved first, so that the preview is asked for with the new values already in the chain.
  SaveCurrentParam(true);
  FHost.HostDoPreview();
}

// Shared by the overlay page and by the lists of the toning page. When a toning effect is shown
// the type test fails, and what remains is the plain save and preview. The test also makes the
// cast valid.
void TFormEditPreset::OverlayReaction() {
  if (TImageEffect* e = ShownEffect(); e && e->EFType() == eftVideoOverlayEffect)
    static_cast<TVideoOverlayEffect*>(e)->LockFrame = true;
  SaveCurrentParam(true);
  FHost.HostDoPreview();
}

// Same pattern for vertical lines: the lock is set on the shown effect first, and saving is left
// to the delayed reaction.
void TFormEditPreset::LinesDelayReaction() {
  if (TImageEffect* e = ShownEffect(); e && e->EFType() == eftVertLineEffect)
    static_cast<TVertLineEffect*>(e)->LockFrame = true;
  DelayReaction();
}

// Index counts from 0 while the button names count from 1. All three are set, including the
// clicked one, because they aren't auto-exclusive and a click on the checked button would have
// unchecked it.
void TFormEditPreset::ToningSwitch(int32_t Index) {
  for (int32_t k = 0; k < 3; ++k)
    if (auto* r = Control<QRadioButton>(QStringLiteral("RadioButtonToning%1").arg(k + 1).toLatin1().constData()))
      r->setChecked(k == Index);
  SaveCurrentParam(true);
  FHost.HostDoPreview();
}

void TFormEditPreset::ColorSquareClicked(QPushButton* Square) {
  if (EditControlParams) return;
  QColorDialog dialog(QColorOf(SquareColor(Square)), this);
  dialog.setObjectName(QStringLiteral("ColorDialog"));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  // Cancelling leaves both the square and the effect as they were.
  if (dialog.exec() != QDialog::Accepted) return;
  // The square must take the colour before the save, since the read gets its colours from the
  // squares.
  SetSquareColor(Square, TColorOfQ(dialog.selectedColor()));
  SaveCurrentParam(true);
  FHost.HostDoPreview();
}

// Greys the controls that only make sense with a light picture. They are found by name and a name
// that isn't found is skipped, so a renamed control would silently drop out. The button that opens
// a picture isn't in the list, as it must stay usable while there is none.
void TFormEditPreset::LightEnable(bool HasImage) {
  QWidget* page = PageControlEffectsParams->widget(PageIndexOfKind(eftNewCoolLightEffect));
  for (const char* name : {"RadioButtonLightEffFill", "RadioButtonLightEffFit", "CheckBoxrSecureImageNewMask",
                           "TrackBarSecureImageNewMaskSize", "TrackBarSecureImageNewMaskX", "TrackBarSecureImageNewMaskY",
                           "TrackBarSunlightMaskZoom", "TrackBarMaskSaturation", "BtnSunlightFlipV", "BtnSunlightFlipH",
                           "LabelSecureImageGroup", "LabelTrackBarSecureImageNewMaskSize", "LabelTrackBarSecureImageNewMaskX",
                           "LabelTrackBarSecureImageNewMaskY", "LabelTrackBarSunlightMaskZoom", "LabelTrackBarMaskSaturation"})
    if (QWidget* w = page->findChild<QWidget*>(QString::fromLatin1(name))) w->setEnabled(HasImage);
  // With the box unchecked the size and position sliders and their captions are grey even when
  // there is a picture. It runs after the general pass because it sets some of the same widgets.
  // The read applies the same rule when the box changes.
  const bool secure = Control<QCheckBox>("CheckBoxrSecureImageNewMask")->isChecked();
  for (const char* name : {"TrackBarSecureImageNewMaskSize", "TrackBarSecureImageNewMaskX", "TrackBarSecureImageNewMaskY",
                           "LabelTrackBarSecureImageNewMaskSize", "LabelTrackBarSecureImageNewMaskX",
                           "LabelTrackBarSecureImageNewMaskY"})
    if (QWidget* w = page->findChild<QWidget*>(QString::fromLatin1(name))) w->setEnabled(secure);
}

void TFormEditPreset::PhotoNoiseSubPage() {
  const int32_t row = Control<QComboBox>("ComboBoxPhotoNoise")->currentIndex();
  // Rows 0 and 1 use the numeric value. Any other index, including the -1 that the fill sets for a
  // grain of another type, brings up the texture browser.
  Control<QStackedWidget>("PageControlPhotoNoise")->setCurrentIndex(row == 0 || row == 1 ? 0 : 1);
}

// ---- The picture choosers ----

void TFormEditPreset::ChoosePicture(int32_t Mode) {
  // Mode is 0 for the mask, 1 for the light effect and anything else for toning; PictureChosen
  // uses the same numbers, with 2 for toning.
  const QString current = Mode == 0 ? FEffImageS : Mode == 1 ? FEffImageLightEff : FEffImageToning;
  TFormImageBrowser browser(this);
  browser.LoadFromParam = Mode;
  browser.SelectImage = current;
  browser.FillCatalog();
  // exec gives 1 for an accepted dialog. An empty selection counts as a cancel, so a picture
  // chosen earlier isn't wiped.
  if (browser.exec() != 1 || browser.SelectedFile().isEmpty()) return;
  PictureChosen(Mode, browser.SelectedFile());
}

// Stores the chosen file in the field of its mode, then saves and previews. The field must be set
// before SaveCurrentParam, because the read takes picture paths from these fields and not from any
// control. A mode other than 0, 1 or 2 does nothing.
void TFormEditPreset::PictureChosen(int32_t Mode, const QString& File) {
  switch (Mode) {
    case 0: {
      Snapshot();
      FEffImageS = File;
      SaveCurrentParam(true);
      FHost.HostDoPreview();
      if (!FEffImageS.isEmpty())
        for (const char* name : {"ListBoxNewCoolMaskEffect", "RadioButtonFillImage", "RadioButtonFitImage"})
          if (QWidget* w = Control<QWidget>(name)) w->setEnabled(true);
      Release();
      break;
    }
    case 1:
      FEffImageLightEff = File;
      SaveCurrentParam(true);
      FHost.HostDoPreview();
      LightEnable(!FEffImageLightEff.isEmpty());
      break;
    case 2:
      FEffImageToning = File;
      // Choosing a picture also switches the toning kind to the image, before the save, so the
      // effect doesn't stay a solid colour or a gradient.
      for (int32_t k = 0; k < 3; ++k)
        Control<QRadioButton>(QStringLiteral("RadioButtonToning%1").arg(k + 1).toLatin1().constData())->setChecked(k == 2);
      SaveCurrentParam(true);
      FHost.HostDoPreview();
      break;
    default:
      break;
  }
}

int32_t TFormEditPreset::PageIndexOfKind(TEffTypes Kind) const {
  const auto it = FPageOfKind.find(Kind);
  // An unknown kind leads to page 0, the one that says there are no parameters.
  return it == FPageOfKind.end() ? 0 : it->second;
}

// Shows an effect's settings on the page of its type and doesn't change the effect; null does
// nothing. EffectParamsFromForm is the counterpart: every conversion here has its inverse there,
// and a new parameter needs a line in both. It doesn't switch pages.
void TFormEditPreset::EffectParamsToForm(const TImageEffect* ImageEff) {
  if (!ImageEff) return;
  // A blend list shows the row of the effect's operation, row 0 when none has it.
  const auto SelectBlendRow = [this](QComboBox* Combo, int32_t Operation) {
    // The position of the operation in MassRenderAct is its row. With operations 0 and 2 in the
    // list, operation 2 is shown in row 1.
    const auto it = std::find(MassRenderAct.begin(), MassRenderAct.end(), Operation);
    Combo->setCurrentIndex(it == MassRenderAct.end() ? 0 : static_cast<int>(it - MassRenderAct.begin()));
  };
  EditControlParams = true;
  // Clears the flag on every way out, so no path can leave the handlers muted. It clears rather
  // than restores, so a caller that had set the flag itself finds it false afterwards.
  struct TEnd {
    bool& Flag;
    ~TEnd() { Flag = false; }
  } end{EditControlParams};
  QWidget* root = PageControlEffectsParams;
  switch (ImageEff->EFType()) {
    case eftCurvesEffect:
      // The curves page has just a button, so the curves are held in this field, from which the
      // read copies them into the new effect.
      CurrentCurves = static_cast<const TCurvesEffect*>(ImageEff)->FCurves;
      break;
    case eftSepiaEffect: {
      const auto* e = static_cast<const TSepiaEffect*>(ImageEff);
      // The buttons count from 1 and the files from 0. When the effect's mask is none of the six,
      // no button is touched and the earlier choice stays on show.
      for (int32_t k = 1; k <= 6; ++k)
        if (SamePath(e->MaskFile(), SepiaMask(k - 1))) CheckRadio(root, QStringLiteral("ButtonMask"), k, 6);
      break;
    }
    case eftPixelizedEffect: {
      const auto* e = static_cast<const TPixelizedEffect*>(ImageEff);
      // One slider serves both sides of the cell, so only the width is shown; the read sets width
      // and height to the same value.
      Control<TPosbar>("TrackBarPizelizationX")->SetPosition(e->PixelW);
      Control<QCheckBox>("CheckBoxPizelizationAuto")->setChecked(e->Auto);
      Control<TPosbar>("TrackBarPizelizationX")->setEnabled(!e->Auto);
      break;
    }
    case eftHSLCorrectEffect: {
      const auto* e = static_cast<const THSLCorrectEffect*>(ImageEff);
      Control<TPosbar>("TrackBarHue")->SetPosition(e->Hue);
      Control<TPosbar>("TrackBarLightness")->SetPosition(e->Lightness);
      break;
    }
    case eftVignetteEffect: {
      const auto* e = static_cast<const TVignetteEffect*>(ImageEff);
      for (int32_t k = 1; k <= 3; ++k)
        if (SamePath(e->MaskFile(), VignetteMask(k - 1))) CheckRadio(root, QStringLiteral("ButtonVignette"), k, 3);
      Control<TPosbar>("TrackBarVignette1")->SetPosition(e->Scale());
      // Opacity turned into transparency: 200 is shown as 55.
      Control<TPosbar>("TrackBarVignette2")->SetPosition(255 - e->Opacity());
      Control<QCheckBox>("CheckBoxVignetteDinScale")->setChecked(e->DinamicScale());
      Control<TPosbar>("TrackBarScaleSmooth")->SetPosition(e->SmoothScale());
      Control<TPosbar>("TrackBarScaleSmooth")->setEnabled(e->DinamicScale());
      break;
    }
    case eftPhotoNoise_Effect: {
      const auto* e = static_cast<const TPhotoNoise_Effect*>(ImageEff);
      // The type number doubles as the row number for the two fast kinds. A type above phnFast2
      // has no row, and the -1 makes PhotoNoiseSubPage show the textures.
      Control<QComboBox>("ComboBoxPhotoNoise")->setCurrentIndex(e->PHNType <= phnFast2 ? e->PHNType : -1);
      Control<TPosbar>("TrackBarPhotoNoiseVal")->SetPosition(e->NoiseVal);
      FEffImagePhotoNoise = e->MaskFile();
      // Cleared first, so a texture that isn't in the folder shows no selection instead of the
      // previous effect's one.
      ImageEnMViewPhotoNoise->setCurrentRow(-1);
      for (int32_t i = 0; i < ImageEnMViewPhotoNoise->count(); ++i)
        if (SamePath(ImageEnMViewPhotoNoise->item(i)->data(Qt::UserRole).toString(), FEffImagePhotoNoise)) {
          ImageEnMViewPhotoNoise->setCurrentRow(i);
          break;
        }
      // After the list above, since it decides by the list's current row.
      PhotoNoiseSubPage();
      break;
    }
    case eftToningEffect: {
      const auto* e = static_cast<const TToningEffect*>(ImageEff);
      // Anything that isn't a gradient or an image is shown as solid.
      const int32_t kind = e->EffType() == tt_gradient ? 1 : e->EffType() == tt_image ? 2 : 0;
      for (int32_t k = 0; k < 3; ++k)
        Control<QRadioButton>(QStringLiteral("RadioButtonToning%1").arg(k + 1).toLatin1().constData())->setChecked(k == kind);
      SetSquareColor(Control<QPushButton>("ShapeToning1Color"), e->ColorSolid());
      SetSquareColor(Control<QPushButton>("ShapeToningGrad1"), e->ColorGR1());
      SetSquareColor(Control<QPushButton>("ShapeToningGrad2"), e->ColorGR2());
      auto* style = Control<QComboBox>("ComboBoxToningGradStyle");
      // Types count from 1 and rows from 0: type 10 is row 9. A type outside the list shows no row
      // instead of a wrong one.
      style->setCurrentIndex(e->GradientType() >= 1 && e->GradientType() <= style->count() ? e->GradientType() - 1 : -1);
      FEffImageToning = e->EffImage();
      SelectBlendRow(Control<QComboBox>("ComboBoxToningMode"), e->RenderOperaton());
      break;
    }
    case eftNewCoolMaskEffect: {
      const auto* e = static_cast<const TNewCoolMaskEffect*>(ImageEff);
      auto* list = Control<QListWidget>("ListBoxNewCoolMaskEffect");
      list->setCurrentRow(e->InsideMaskEffectIndex() >= 0 && e->InsideMaskEffectIndex() < list->count()
                              ? e->InsideMaskEffectIndex()
                              : -1);
      FEffImageS = e->EffImage();
      // Only the fitting switch is checked; its partner in the same row widget is unchecked by Qt.
      Control<QRadioButton>(e->FillImage() ? "RadioButtonFillImage" : "RadioButtonFitImage")->setChecked(true);
      CheckOfThree(root, QStringLiteral("RadioButtonMaskH"), PositionRow(e->FitImageTypeH()));
      CheckOfThree(root, QStringLiteral("RadioButtonMaskV"), PositionRow(e->FitImageTypeV()));
      break;
    }
    case eftNewCoolLightEffect: {
      const auto* e = static_cast<const TNewCoolLightEffect*>(ImageEff);
      FEffImageLightEff = e->EffImage();
      Control<QRadioButton>(e->FillImage() ? "RadioButtonLightEffFill" : "RadioButtonLightEffFit")->setChecked(true);
      CheckOfThree(root, QStringLiteral("RadioButtonLightH"), PositionRow(e->FitImageTypeH()));
      CheckOfThree(root, QStringLiteral("RadioButtonLightV"), PositionRow(e->FitImageTypeV()));
      Control<QCheckBox>("CheckBoxrSecureImageNewMask")->setChecked(e->UseSecure());
      Control<TPosbar>("TrackBarSecureImageNewMaskSize")->SetPosition(e->SecureSize());
      Control<TPosbar>("TrackBarSecureImageNewMaskX")->SetPosition(e->SecureX());
      Control<TPosbar>("TrackBarSecureImageNewMaskY")->SetPosition(e->SecureY());
      Control<TPosbar>("TrackBarSunlightMaskZoom")->SetPosition(e->MaskZoom());
      Control<TPosbar>("TrackBarMaskSaturation")->SetPosition(e->MaskSaturation());
      Control<QToolButton>("BtnSunlightFlipV")->setChecked(e->FlipV());
      Control<QToolButton>("BtnSunlightFlipH")->setChecked(e->FlipH());
      // Last, because LightEnable looks at the protection box set above as well as at the picture
      // path.
      LightEnable(!FEffImageLightEff.isEmpty());
      break;
    }
    case eftVideoOverlayEffect: {
      const auto* e = static_cast<const TVideoOverlayEffect*>(ImageEff);
      SelectBlendRow(Control<QComboBox>("ComboBoxVideoOverlayMode"), e->RenderOperaton());
      // The slider may round the speed while the label below shows the stored value, so a speed of
      // 1.25 puts the slider at 12 and still reads "1.25x".
      Control<TPosbar>("TrackBarSpeedVideoEff")->SetPosition(OverlayPositionOfSpeed(e->Speed()));
      Control<QLabel>("LabelSpeedVideoEff")->setText(OverlaySpeedText(e->Speed()));
      // The box asks for a single pass and the effect stores repetition, so the value is inverted
      // both here and in the read.
      Control<QCheckBox>("CheckBoxRepeatVideoEffect")->setChecked(!e->RepeatEffect);
      // Only base names are compared: a clip rain.tsrclip matches the picture rain.png whatever
      // the folder or case. An effect without a file leaves no row selected.
      const QString name = QFileInfo(e->VideoFile()).completeBaseName();
      BrowserVideoEffects->setCurrentRow(-1);
      if (!name.isEmpty())
        for (int32_t i = 0; i < BrowserVideoEffects->count(); ++i)
          if (QFileInfo(BrowserVideoEffects->item(i)->data(Qt::UserRole).toString())
                  .completeBaseName()
                  .compare(name, Qt::CaseInsensitive) == 0) {
            BrowserVideoEffects->setCurrentRow(i);
            break;
          }
      break;
    }
    case eftBCSHEffect: {
      const auto* e = static_cast<const TBCSHEffect*>(ImageEff);
      Control<TPosbar>("TrackBarBrightness")->SetPosition(e->Values().Brightness);
      Control<TPosbar>("TrackBarContrast")->SetPosition(e->Values().Contrast);
      Control<TPosbar>("TrackBarSaturation")->SetPosition(e->Values().Saturation);
      break;
    }
    case eftLevelsEffect:
      // The levels form may not exist yet; then nothing is shown here, and the read takes the
      // levels from the shown effect instead.
      if (FormLevels) FormLevels->SetLevels(static_cast<const TLevelsEffect*>(ImageEff)->ActiveLevels());
      break;
    case eftShakeEffect: {
      const auto* e = static_cast<const TShakeEffect*>(ImageEff);
      // Limits the value to the five strength rows, so a larger one is shown as the strongest.
      Control<QComboBox>("ComboBoxShakeHoriz")->setCurrentIndex(std::clamp(e->ShakeValX(), 0, 4));
      Control<QComboBox>("ComboBoxShakeVert")->setCurrentIndex(std::clamp(e->ShakeValY(), 0, 4));
      auto* speed = Control<TPosbar>("TrackBarShakeSpeed");
      // The slider is reversed. With Max 10 a stored 1 is shown at 10, a 4 at 7 and an 11 at 0;
      // the read computes Max - position + 1, which undoes it.
      speed->SetPosition(speed->Max() - (e->SpeedShake() - 1));
      break;
    }
    case eftVillusEffect: {
      const auto* e = static_cast<const TVillusEffect*>(ImageEff);
      // Backslashes are turned into slashes first, so a path written in the Windows way is
      // recognised too. Anything without the White folder in it counts as row 0.
      Control<QComboBox>("ComboBoxVillusType")
          ->setCurrentIndex(QString(e->PathFiles()).replace(QLatin1Char('\\'), QLatin1Char('/'))
                                    .contains(QLatin1String("Data/EffTextures/Villus/White/"))
                                ? 1
                                : 0);
      Control<TPosbar>("TrackBarVillusSpeed")->SetPosition(11 - e->SpeedVillus());
      break;
    }
    case eftHorizLineEffect: {
      const auto* e = static_cast<const THorizLineEffect*>(ImageEff);
      for (int32_t k = 1; k <= 2; ++k)
        if (SamePath(e->LineFile(), HLineFile(k))) CheckRadio(root, QStringLiteral("ButtonHorizLine"), k, 2);
      Control<QSpinBox>("VxSpinEditHLineCount")->setValue(e->CountLines());
      // The sign gives the direction, and a shift of 0 is shown as down. The size isn't shown on
      // the page.
      Control<QComboBox>("ComboBoxHLinesDM")->setCurrentIndex(e->SpeedShift < 0 ? 0 : 1);
      break;
    }
    case eftVertLineEffect: {
      const auto* e = static_cast<const TVertLineEffect*>(ImageEff);
      // Row 2 stands for the third file and also for any file that isn't one of the first two.
      const int32_t row = SamePath(e->LineFile(), VLineFile(1)) ? 0 : SamePath(e->LineFile(), VLineFile(2)) ? 1 : 2;
      Control<QComboBox>("ComboBoxVFile")->setCurrentIndex(row);
      Control<TPosbar>("TrackBarVDeltaHeight")->SetPosition(e->DeltaHeight);
      Control<TPosbar>("TrackBarSpeedShift")->SetPosition(e->SpeedShift);
      break;
    }
    default:
      break;
  }
  // The opacity slider belongs to the row selected in the effect list and not to a page, so it
  // moves only when that row holds an effect of the same type as the one being shown. The opacity
  // itself comes from ImageEff.
  const int32_t r = ListBoxApplyedEffects->currentRow();
  if (TVideoEffectsManager* chain = FHost.HostEffects())
    if (const TImageEffect* selected = chain->GetImageEffect(r); selected && selected->EFType() == ImageEff->EFType())
      TrackBarCurrentAlpha->SetPosition(ImageEff->MasterAlpha());
}

// Makes a new effect of Kind from the controls and gives it to the caller, who owns it; the chain
// isn't changed here. Null comes back without a chain, for a Kind outside the range, or when the
// factory makes nothing. Along the way it also updates the page: dependent controls are enabled or
// greyed, the speed label is rewritten and the grain sub-page is switched.
std::unique_ptr<TImageEffect> TFormEditPreset::EffectParamsFromForm(TEffTypes Kind, bool AlphaFromForm) {
  TVideoEffectsManager* chain = FHost.HostEffects();
  if (!chain || Kind < eftGrayScaleEffect || Kind > eftVideoOverlayEffect) return nullptr;
  std::unique_ptr<TImageEffect> made = chain->CreateEffByType(Kind);
  if (!made) return nullptr;
  made->Enabled = true;
  QWidget* root = PageControlEffectsParams;
  const auto pos = [this](const char* Name) { return static_cast<int32_t>(Control<TPosbar>(Name)->Position()); };
  // The kinds whose page carries no value keep the shown effect's settings.
  const TImageEffect* shown = ShownEffect();
  // The inverse of SelectBlendRow in the fill. No selection or a row beyond the list gives
  // operation 0.
  const auto BlendOfRow = [this](QComboBox* Combo) {
    const int32_t row = Combo->currentIndex();
    return row >= 0 && row < static_cast<int32_t>(MassRenderAct.size()) ? MassRenderAct[static_cast<size_t>(row)] : 0;
  };
  switch (Kind) {
    case eftSepiaEffect: {
      auto* e = static_cast<TSepiaEffect*>(made.get());
      // With no button checked the setter isn't called, and the new effect keeps the mask it was
      // created with.
      if (const int32_t k = CheckedRadio(root, QStringLiteral("ButtonMask"), 6)) e->SetMaskFile(SepiaMask(k - 1));
      break;
    }
    case eftPixelizedEffect: {
      auto* e = static_cast<TPixelizedEffect*>(made.get());
      const int32_t p = pos("TrackBarPizelizationX");
      // The cell is square and its size even: position 10 stays 10 and 11 becomes 12.
      e->PixelW = e->PixelH = p % 2 == 0 ? p : p + 1;
      e->Auto = Control<QCheckBox>("CheckBoxPizelizationAuto")->isChecked();
      Control<TPosbar>("TrackBarPizelizationX")->setEnabled(!e->Auto);
      const QSize orig = FHost.HostClipOrigSize();
      if (e->Auto && FHost.HostClipSelected() && orig.width() > 0) {
        // Aims at about 64 cells along the longer side, with whole division: 1920x1080 gives
        // max(30, 16) = 30. The slider moves only while this is below its maximum, so a side of
        // 6400 or more leaves it where it is.
        const int32_t m = std::max(orig.width() / 64, orig.height() / 64);
        if (m < Control<TPosbar>("TrackBarPizelizationX")->Max()) Control<TPosbar>("TrackBarPizelizationX")->SetPosition(m);
      }
      break;
    }
    case eftHSLCorrectEffect: {
      auto* e = static_cast<THSLCorrectEffect*>(made.get());
      e->Hue = pos("TrackBarHue");
      e->Lightness = pos("TrackBarLightness");
      break;
    }
    case eftVignetteEffect: {
      auto* e = static_cast<TVignetteEffect*>(made.get());
      if (const int32_t k = CheckedRadio(root, QStringLiteral("ButtonVignette"), 3)) e->SetMaskFile(VignetteMask(k - 1));
      e->SetScale(pos("TrackBarVignette1"));
      e->SetOpacity(255 - pos("TrackBarVignette2"));
      e->SetDinamicScale(Control<QCheckBox>("CheckBoxVignetteDinScale")->isChecked());
      e->SetSmoothScale(pos("TrackBarScaleSmooth"));
      Control<TPosbar>("TrackBarScaleSmooth")->setEnabled(e->DinamicScale());
      break;
    }
    case eftPhotoNoise_Effect: {
      auto* e = static_cast<TPhotoNoise_Effect*>(made.get());
      const int32_t row = Control<QComboBox>("ComboBoxPhotoNoise")->currentIndex();
      e->PHNType = row == 1 ? phnFast2 : phnFast1;
      e->NoiseVal = pos("TrackBarPhotoNoiseVal");
      // From the field and not from the browser, so a texture that isn't in the list goes on
      // unchanged.
      e->SetMaskFile(FEffImagePhotoNoise);
      PhotoNoiseSubPage();
      break;
    }
    case eftToningEffect: {
      auto* e = static_cast<TToningEffect*>(made.get());
      const auto checked = [this](int32_t K) {
        return Control<QRadioButton>(QStringLiteral("RadioButtonToning%1").arg(K).toLatin1().constData())->isChecked();
      };
      // The image is what remains when neither of the first two switches is checked.
      e->SetEffType(checked(1) ? tt_solid : checked(2) ? tt_gradient : tt_image);
      e->SetColorSolid(SquareColor(Control<QPushButton>("ShapeToning1Color")));
      e->SetColorGR1(SquareColor(Control<QPushButton>("ShapeToningGrad1")));
      e->SetColorGR2(SquareColor(Control<QPushButton>("ShapeToningGrad2")));
      e->SetGradientType(Control<QComboBox>("ComboBoxToningGradStyle")->currentIndex() + 1);
      e->SetEffImage(FEffImageToning);
      e->SetRenderOperaton(BlendOfRow(Control<QComboBox>("ComboBoxToningMode")));
      break;
    }
    case eftNewCoolMaskEffect: {
      auto* e = static_cast<TNewCoolMaskEffect*>(made.get());
      const int32_t row = Control<QListWidget>("ListBoxNewCoolMaskEffect")->currentRow();
      // Without a selected row the new effect keeps its own index, as -1 isn't a valid one.
      if (row >= 0) e->SetInsideMaskEffectIndex(row);
      e->SetEffImage(FEffImageS);
      e->SetFillImage(Control<QRadioButton>("RadioButtonFillImage")->isChecked());
      e->SetFitImageTypeH(PositionValue(CheckedOfThree(root, QStringLiteral("RadioButtonMaskH"))));
      e->SetFitImageTypeV(PositionValue(CheckedOfThree(root, QStringLiteral("RadioButtonMaskV"))));
      break;
    }
    case eftNewCoolLightEffect: {
      auto* e = static_cast<TNewCoolLightEffect*>(made.get());
      e->SetEffImage(FEffImageLightEff);
      e->SetFillImage(Control<QRadioButton>("RadioButtonLightEffFill")->isChecked());
      e->SetFitImageTypeH(PositionValue(CheckedOfThree(root, QStringLiteral("RadioButtonLightH"))));
      e->SetFitImageTypeV(PositionValue(CheckedOfThree(root, QStringLiteral("RadioButtonLightV"))));
      e->SetUseSecure(Control<QCheckBox>("CheckBoxrSecureImageNewMask")->isChecked());
      e->SetSecureSize(pos("TrackBarSecureImageNewMaskSize"));
      e->SetSecureX(pos("TrackBarSecureImageNewMaskX"));
      e->SetSecureY(pos("TrackBarSecureImageNewMaskY"));
      e->SetMaskZoom(pos("TrackBarSunlightMaskZoom"));
      e->SetMaskSaturation(pos("TrackBarMaskSaturation"));
      e->SetFlipV(Control<QToolButton>("BtnSunlightFlipV")->isChecked());
      e->SetFlipH(Control<QToolButton>("BtnSunlightFlipH")->isChecked());
      const bool secure = e->UseSecure();
      for (const char* name : {"TrackBarSecureImageNewMaskSize", "TrackBarSecureImageNewMaskX", "TrackBarSecureImageNewMaskY",
                               "LabelTrackBarSecureImageNewMaskSize", "LabelTrackBarSecureImageNewMaskX",
                               "LabelTrackBarSecureImageNewMaskY"})
        Control<QWidget>(name)->setEnabled(secure);
      break;
    }
    case eftVideoOverlayEffect: {
      auto* e = static_cast<TVideoOverlayEffect*>(made.get());
      e->SetRenderOperaton(BlendOfRow(Control<QComboBox>("ComboBoxVideoOverlayMode")));
      const double speed = OverlaySpeedOfPosition(pos("TrackBarSpeedVideoEff"));
      e->SetSpeed(speed);
      // The label follows the slider because each save of this page passes through here.
      Control<QLabel>("LabelSpeedVideoEff")->setText(OverlaySpeedText(speed));
      e->RepeatEffect = !Control<QCheckBox>("CheckBoxRepeatVideoEffect")->isChecked();
      // The item's path is that of the picture, so the clip's name is built from it: rain.png
      // gives rain.tsrclip in the user's folder. The parts are joined as they are, so the folder
      // must end with a separator. With no row selected the new effect keeps its own file.
      if (QListWidgetItem* item = BrowserVideoEffects->currentItem(); item && BrowserVideoEffects->currentRow() >= 0)
        e->SetVideoFile(TVideoOverlayEffect::UserVEffFolder() +
                        QFileInfo(item->data(Qt::UserRole).toString()).completeBaseName() + QStringLiteral(".tsrclip"));
      break;
    }
    case eftBCSHEffect: {
      auto* e = static_cast<TBCSHEffect*>(made.get());
      e->SetValues({pos("TrackBarBrightness"), pos("TrackBarContrast"), pos("TrackBarSaturation"), 0});
      break;
    }
    case eftLevelsEffect: {
      auto* e = static_cast<TLevelsEffect*>(made.get());
      // The open form is the first source. Without it the levels of the shown effect are carried
      // over, and failing that the new effect keeps its initial ones, so saving doesn't reset
      // levels that no control displays.
      if (FormLevels)
        e->SetActiveLevels(FormLevels->Levels());
      else if (shown && shown->EFType() == eftLevelsEffect)
        e->SetActiveLevels(static_cast<const TLevelsEffect*>(shown)->ActiveLevels());
      break;
    }
    case eftShakeEffect: {
      auto* e = static_cast<TShakeEffect*>(made.get());
      // An empty list index of -1 becomes 0, which is the row for no shaking.
      e->SetShakeValX(std::max(0, Control<QComboBox>("ComboBoxShakeHoriz")->currentIndex()));
      e->SetShakeValY(std::max(0, Control<QComboBox>("ComboBoxShakeVert")->currentIndex()));
      auto* speed = Control<TPosbar>("TrackBarShakeSpeed");
      // The inverse of the fill: position 7 gives 10 - 7 + 1 = 4.
      e->SetSpeedShake(static_cast<int32_t>(speed->Max() - speed->Position() + 1));
      break;
    }
    case eftVillusEffect: {
      auto* e = static_cast<TVillusEffect*>(made.get());
      e->SetPathFiles(VillusFolder(Control<QComboBox>("ComboBoxVillusType")->currentIndex() != 0));
      e->SetSpeedVillus(11 - pos("TrackBarVillusSpeed"));
      break;
    }
    case eftHorizLineEffect: {
      auto* e = static_cast<THorizLineEffect*>(made.get());
      // The first line is set in advance, so the effect has a known file even when neither button
      // is checked.
      e->SetLineFile(HLineFile(1));
      if (const int32_t k = CheckedRadio(root, QStringLiteral("ButtonHorizLine"), 2)) e->SetLineFile(HLineFile(k));
      e->SetCountLines(std::clamp(Control<QSpinBox>("VxSpinEditHLineCount")->value(), 1, 4));
      // The page offers only a direction, so the size comes from the newly created effect and just
      // its sign is set. abs makes the result independent of the sign it starts with: 3 or -3
      // gives -3 for up and 3 for down.
      const int32_t magnitude = std::abs(e->SpeedShift);
      e->SpeedShift = Control<QComboBox>("ComboBoxHLinesDM")->currentIndex() == 1 ? magnitude : -magnitude;
      break;
    }
    case eftVertLineEffect: {
      auto* e = static_cast<TVertLineEffect*>(made.get());
      // Clamping before adding 1 keeps the file number within 1 to 3; no selection gives the first
      // file.
      e->SetLineFile(VLineFile(std::clamp(Control<QComboBox>("ComboBoxVFile")->currentIndex(), 0, 2) + 1));
      e->DeltaHeight = pos("TrackBarVDeltaHeight");
      e->SpeedShift = pos("TrackBarSpeedShift");
      break;
    }
    case eftCurvesEffect: {
      // The shown effect's settings go on with the curves the dialog set.
      if (shown && shown->EFType() == Kind) made->CopyFrom(shown);
      auto* e = static_cast<TCurvesEffect*>(made.get());
      e->SetPreload(true);
      // After CopyFrom, so the curves held in the field win over those of the shown effect.
      e->CopyCurvesFrom(CurrentCurves);
      // Set again so that the result is enabled whatever CopyFrom brought over from the shown
      // effect.
      made->Enabled = true;
      break;
    }
    default:
      break;
  }
  // Without AlphaFromForm the effect keeps the opacity it has by now, and the caller has to set it
  // if another one is wanted.
  if (AlphaFromForm) made->SetMasterAlpha(static_cast<int32_t>(TrackBarCurrentAlpha->Position()));
  return made;
}
