// The titles page's catalogues: the text and title categories with their names and icons, the text
// styles and title templates of each category, the "new" markers, and the category column of the
// page (the text list; the title list stays hidden until the page shows title templates).
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QCoreApplication>
#include <QVBoxLayout>

#include "program/window/Main.h"
#include "program/window/MainPageParts.h"
#include "engine/content/ActionsCheckNew.h"
#include "engine/content/TitleTemplatesPath.h"
#include "engine/overlay/TextStyles.h"
#include "engine/overlay/TitleCatalogue.h"
#include "engine/project/Storyboard.h"
#include "engine/titles/TitleLibraryFolders.h"
#include "controls/FormState.h"
#include "controls/ImageEnMView.h"
#include "foundation/Consts.h"
#include "program/routines/LibMainFormFiles.h"
#include "platform/base/Folders.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/ImageWidgets.h"
#include <QPushButton>

namespace {

// AppPath is joined without a separator and so must end with one. The folder functions here return
// a trailing slash themselves, and callers append names directly.
QString TitlesPacksFolder() { return AppPath + QStringLiteral("Templates/TITLES/ADDITIONS/"); }

QString TitlesStandardFolder() { return AppPath + QStringLiteral("Templates/TITLES/STANDART/"); }

// Scroll bars are off because the column around the lists scrolls. Mouse tracking delivers moves
// without a pressed button, which the hover highlight needs.
QListWidget* CategoryList(QWidget* Parent, const char* Name) {
  auto* list = new QListWidget(Parent);
  list->setObjectName(QString::fromLatin1(Name));
  list->setMouseTracking(true);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return list;
}

// A category list as high as its rows: the column around the two lists scrolls instead.
void FitCategoryListHeight(QListWidget* List) {
  if (!List) return;
  const int rows = List->count();
  // The height of row 0 stands for all rows, so the rows must be equally high: 6 rows of 30 with a
  // frame of 1 give 182. An empty list shrinks to its frame. Call it again whenever rows are
  // added.
  List->setFixedHeight(rows * (rows > 0 ? List->sizeHintForRow(0) : 0) + 2 * List->frameWidth());
}

// The category column as wide as its longest name needs at its lists' font (never below Least), the
// lists' frames and the column's scroll bar included.
void FitTitleCategoryColumn(QWidget* Column, QListWidget* List, const QStringList& Names, int Least) {
  if (!Column || !List) return;
  // A widget gets its style sheet font only when polished; measuring earlier could use the wrong
  // font and cut long names.
  List->ensurePolished();
  int width = CategoryRowWidth(QFontMetrics(List->font()), Names) + 2 * List->frameWidth();
  // Found by the object name given in CreateTitlesPage, so a rename there must be made here too.
  // The scroll bar's width is counted in even while the bar is hidden, which keeps names clear
  // when it appears.
  if (auto* scroll = Column->findChild<QScrollArea*>(QStringLiteral("ScrollBoxTitleCtg"))) {
    scroll->verticalScrollBar()->ensurePolished();
    width += scroll->verticalScrollBar()->sizeHint().width() + 2 * scroll->frameWidth();
  }
  Column->setFixedWidth(std::max(Least, width));
}

// The key of row Row of a category list ("" outside it).
QString RowKey(const QListWidget* List, int32_t Row) {
  // Takes -1, the current row of a list without a choice, as well as rows past the end, so callers
  // need no check of their own.
  if (!List || Row < 0 || Row >= List->count()) return QString();
  return List->item(Row)->data(Qt::UserRole).toString();
}

}  // namespace

// The parent widget owns the browser. The 109 x 40 tiles are half the master list's 218 x 80 in
// each direction, so the previews keep their proportions.
TImageEnMView* NewStyleBrowser(QWidget* Parent, const char* Name) {
  auto* b = new TImageEnMView(Parent);
  b->setObjectName(QString::fromLatin1(Name));
  b->SetThumbWidth(109);
  b->SetThumbHeight(40);
  b->SetHorizBorder(12);
  b->SetVertBorder(12);
  b->SetShowText(false);
  b->SetThumbnailsBorderWidth(4);
  b->SetSelectionWidth(3);
  b->SetEnableSoftShadow(false);
  b->SetBackground(TMainForm::SkinTColorOf(TMainForm::PicturesBackground));
  b->SetThumbnailsBackground(TMainForm::SkinTColorOf(TMainForm::PicturesTileBackground));
  // The tile border has the colour of the tile itself, so the border reads as padding around the
  // preview.
  b->SetThumbnailsBorderColor(TMainForm::SkinTColorOf(TMainForm::PicturesTileBackground));
  b->SetSelectionColor(0xC08000);
  return b;
}

QString TMainForm::TitleCatalogueFolder() { return AppPath + QStringLiteral("Data/TitleImageCtg/"); }

QString TMainForm::TextStylesFolder() { return AppPath + QStringLiteral("Data/LabelStyles/"); }

// ---- The page ----

void TMainForm::CreateTitlesPage() {
  // The page is built once: a second call finds PanelTitlesMain set and returns. Only the widgets
  // are made here; LoadTitlesCatalogue fills them.
  if (PanelTitlesMain || !PanelConteiner) return;
  QVBoxLayout* pageBox = nullptr;
  PanelTitlesMain = ContentPage(PanelConteiner, "PanelTitlesMain", QStringLiteral("Титры"), pageBox);
  QHBoxLayout* row = ContentPageRow(pageBox);

  // The category column: the simple texts, then the full-frame titles (hidden until they come).
  PanelTitleCtg = PagePanel(PanelTitlesMain, "PanelTitleCtg");
  auto* ctgBox = new QVBoxLayout(PanelTitleCtg);
  ctgBox->setContentsMargins(0, 0, 0, 0);
  ctgBox->setSpacing(4);
  // The two lists with their captions scroll as one column when the window is too low for every
  // row; each list is as high as its rows.
  auto* ctgScroll = new QScrollArea(PanelTitleCtg);
  ctgScroll->setObjectName(QStringLiteral("ScrollBoxTitleCtg"));
  // The inner widget follows the width of the scroll area, so the rows use the full column and
  // only vertical scrolling is left.
  ctgScroll->setWidgetResizable(true);
  ctgScroll->setFrameShape(QFrame::NoFrame);
  ctgScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ctgScroll->setStyleSheet(QStringLiteral("QScrollArea#ScrollBoxTitleCtg, #PanelTitleCtgRows { background: transparent; }"));
  ctgScroll->viewport()->setAutoFillBackground(false);
  auto* ctgRows = new QWidget(ctgScroll);
  ctgRows->setObjectName(QStringLiteral("PanelTitleCtgRows"));
  auto* rowsBox = new QVBoxLayout(ctgRows);
  rowsBox->setContentsMargins(0, 0, 0, 0);
  rowsBox->setSpacing(4);
  auto* textCaption = new QLabel(QStringLiteral("ПРОСТО ТЕКСТ"), ctgRows);
  textCaption->setObjectName(QStringLiteral("PanelCaptionText"));
  rowsBox->addWidget(textCaption);
  // The setup shared by both lists: a row delegate that paints through
  // ListBoxSimpleTextCtgDrawItem, and this form as event filter on the viewport for the mouse and
  // on the list for the keys.
  const auto rows = [this](QListWidget* List, int32_t* Hover) {
    List->setItemDelegate(new TCategoryRowDelegate(List, 30, [this, List](QPainter& P, const QRect& R, int32_t Row,
                                                                            bool Selected) {
      ListBoxSimpleTextCtgDrawItem(List, P, R, Row, Selected);
    }));
    List->viewport()->installEventFilter(this);
    // The viewport carries the address of the member that holds its hovered row, and
    // TitlesEventFilter reads it back as an int32_t pointer. That member must outlive the list and
    // keep its type.
    List->viewport()->setProperty("HoverField", QVariant::fromValue(static_cast<void*>(Hover)));
    List->installEventFilter(this);  // the keys that move between the two lists
  };
  ListBoxSimpleTextCtg = CategoryList(ctgRows, "ListBoxSimpleTextCtg");
  // The tags 1 and 2 of the two lists are the same numbers that ButtonsTitleClick takes as its
  // type: 1 for text styles, 2 for title templates.
  ListBoxSimpleTextCtg->setProperty("Tag", 1);
  rows(ListBoxSimpleTextCtg, &FListSimpleTextCtgIndexMouse);
  connect(ListBoxSimpleTextCtg, &QListWidget::itemClicked, this,
          [this] { RunHandler([this] { ListBoxSimpleTextCtgClick(); }); });
  rowsBox->addWidget(ListBoxSimpleTextCtg);
  auto* titleCaption = new QLabel(QStringLiteral("ВО ВЕСЬ КАДР"), ctgRows);
  titleCaption->setObjectName(QStringLiteral("PanelCaptionTitle"));
  titleCaption->hide();
  rowsBox->addWidget(titleCaption);
  ListBoxTitleCtg = CategoryList(ctgRows, "ListBoxTitleCtg");
  ListBoxTitleCtg->setProperty("Tag", 2);
  rows(ListBoxTitleCtg, &FListTitleCtgIndexMouse);
  ListBoxTitleCtg->hide();
  rowsBox->addWidget(ListBoxTitleCtg);
  rowsBox->addStretch(1);
  // The current row, reached by the keys too, is scrolled into sight, with its list's caption
  // when both fit.
  for (const auto& [listOf, captionOf] : {std::pair<QListWidget*, QLabel*>{ListBoxSimpleTextCtg, textCaption},
                                           std::pair<QListWidget*, QLabel*>{ListBoxTitleCtg, titleCaption}}) {
    // Plain copies for the lambda to capture: structured bindings cannot be captured before C++20.
    QListWidget* list = listOf;
    QLabel* caption = captionOf;
    connect(list, &QListWidget::currentRowChanged, ctgScroll, [ctgScroll, list, caption](int Row) {
      // The row is -1 when a list is cleared or the other list takes over the choice; there is
      // nothing to scroll to then.
      if (Row < 0 || !ctgScroll->widget()) return;
      // The caption is scrolled to first and the row second, so in a window too low for both the
      // row wins.
      ctgScroll->ensureVisible(0, caption->y(), 0, 0);
      const QRect r = list->visualItemRect(list->item(Row));
      const QPoint at = list->viewport()->mapTo(ctgScroll->widget(), r.center());
      // The margin is counted from the centre of the row: a row 30 high gives 15 + 4 = 19 pixels,
      // which shows the whole row with 4 to spare.
      ctgScroll->ensureVisible(at.x(), at.y(), 0, r.height() / 2 + 4);
    });
  }
  // The widget is handed over after its layout is set and filled, as QScrollArea requires for the
  // content to show.
  ctgScroll->setWidget(ctgRows);
  ctgBox->addWidget(ctgScroll, 1);
  // A first width, 255 pixels at a scale of 1.5. FitTitleCategoryLists uses the same figure as its
  // minimum once the names are known, so change both together.
  PanelTitleCtg->setFixedWidth(static_cast<int>(std::lround(170 * ScreenScale)));
  row->addWidget(PanelTitleCtg);

  // The browsers: the shown one of the chosen category; the master list of every style, never shown.
  PanelTitlesContainer = PagePanel(PanelTitlesMain, "PanelTitlesContainer");
  auto* containerBox = new QVBoxLayout(PanelTitlesContainer);
  containerBox->setContentsMargins(0, 0, 0, 0);
  PanelTitlesText = PagePanel(PanelTitlesContainer, "PanelTitlesText");
  auto* textBox = new QVBoxLayout(PanelTitlesText);
  textBox->setContentsMargins(0, 0, 0, 0);
  auto* hint = new QLabel(QStringLiteral("Дважды щёлкните стиль или перетащите его на видео или на шкалу времени."),
                          PanelTitlesText);
  hint->setObjectName(QStringLiteral("PageHint"));
  hint->setWordWrap(true);
  textBox->addWidget(hint);
  PanelHintTitlesText = hint;
  BrowserAddText = NewStyleBrowser(PanelTitlesText, "BrowserAddText");
  BrowserAddText->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    BrowserAddTextMouseDown(X, Y, Button, Shift);
  };
  BrowserAddText->OnMouseMove = [this](TObject*, TShiftState Shift, int32_t X, int32_t Y) {
    BrowserAddText->viewport()->setCursor(BrowserAddText->ImageAtPos(X, Y) >= 0 ? Qt::PointingHandCursor
                                                                                : Qt::ArrowCursor);
    // A drag follows the left button only, although a right press also selects the tile under it.
    if (Shift.testFlag(ssLeft)) BrowserAddTextDragMove(X, Y);
  };
  BrowserAddText->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int32_t X, int32_t Y) {
    RunHandler([&] { BrowserAddTextMouseUp(X, Y); });
  };
  BrowserAddText->OnDblClick = [this](TObject*) { RunHandler([this] { BrowserAddTextDblClick(); }); };
  BrowserAddText->setFocusPolicy(Qt::StrongFocus);
  textBox->addWidget(BrowserAddText, 1);
  containerBox->addWidget(PanelTitlesText, 1);
  row->addWidget(PanelTitlesContainer, 1);
  // The templates panel goes into the same box as the text panel. PanelTitlesTypeRefr and
  // ShowTitleTemplates show one and hide the other, so the shown one gets the whole space.
  CreateTitleTemplatesPanel(containerBox);

  // FillTextPresetsBrowser loads the previews into this list, and CopyTexts copies those of the
  // chosen category from it. A change of category therefore does not read the image files again.
  BrowserTextPresets = new TImageEnMView(PanelTitlesMain);
  BrowserTextPresets->setObjectName(QStringLiteral("BrowserTextPresets"));
  // The master list keeps the previews whole.
  BrowserTextPresets->SetThumbWidth(218);
  BrowserTextPresets->SetThumbHeight(80);
  BrowserTextPresets->SetThumbnailsBorderWidth(0);
  BrowserTextPresets->hide();
  PanelTitlesType = PagePanel(PanelTitlesMain, "PanelTitlesType");
  // This hidden panel's Tag holds what the page shows: 1 for text styles, 2 for title templates.
  // ButtonsTitleClick writes it; PanelTitlesTypeRefr and GetTitleTemplateFileName read it.
  PanelTitlesType->setProperty("Tag", 1);
  PanelTitlesType->hide();
}

// Returns true only for the wheel event passed on to the column. The other events are watched and
// still reach their widgets, so the lists keep their normal behaviour.
bool TMainForm::TitlesEventFilter(QObject* Watched, QEvent* Event) {
  if (ComboBoxFonts && ComboBoxFontSize && (Watched == ComboBoxFonts || Watched == ComboBoxFontSize) &&
      (Event->type() == QEvent::FocusIn || Event->type() == QEvent::FocusOut)) {
    TextBoxVisit(Watched, Event->type() == QEvent::FocusIn);
    return false;
  }
  for (QListWidget* list : {ListBoxSimpleTextCtg, ListBoxTitleCtg}) {
    if (!list || Watched != list) continue;
    // An event filter runs before the widget itself, so the row stored here is the one before the
    // key moves it.
    if (Event->type() == QEvent::KeyPress) CategoryListKeyDown(list);
    // The releases sent by auto-repeat are skipped, so a held arrow key refills the browser once,
    // when it is let go, and not for each row passed.
    if (Event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(Event)->isAutoRepeat())
      RunHandler([&] { CategoryListKeyUp(list, static_cast<QKeyEvent*>(Event)->key()); });
    return false;
  }
  for (QListWidget* list : {ListBoxSimpleTextCtg, ListBoxTitleCtg, ListBoxCtgTextStyle}) {
    if (!list || Watched != list->viewport()) continue;
    // The page's lists are as high as their rows: the wheel scrolls the column around them.
    if (Event->type() == QEvent::Wheel && list != ListBoxCtgTextStyle && PanelTitleCtg)
      if (auto* column = PanelTitleCtg->findChild<QScrollArea*>(QStringLiteral("ScrollBoxTitleCtg"))) {
        // The event is delivered straight to the column's scroll bar and then reported as handled,
        // so the list under the mouse does not act on it as well.
        QCoreApplication::sendEvent(column->verticalScrollBar(), Event);
        return true;
      }
    // The property is set for a list when it is built. A viewport without it gives a null pointer,
    // and hover handling is skipped.
    auto* hover = static_cast<int32_t*>(list->viewport()->property("HoverField").value<void*>());
    if (!hover) return false;
    if (Event->type() == QEvent::MouseMove) {
      const QPoint at = static_cast<QMouseEvent*>(Event)->position().toPoint();
      CategoryListMouseMove(list, *hover, at.x(), at.y());
    } else if (Event->type() == QEvent::Leave) {
      CategoryListMouseLeave(list, *hover);
    } else if (Event->type() == QEvent::MouseButtonPress) {
      // A press on one of the two page lists clears the other's choice.
      QListWidget* other = list == ListBoxSimpleTextCtg ? ListBoxTitleCtg
                           : list == ListBoxTitleCtg    ? ListBoxSimpleTextCtg
                                                        : nullptr;
      // For the style panel's own list there is no other list, so a press there leaves the choice
      // on the page as it is.
      if (other) {
        other->setCurrentRow(-1);
        other->viewport()->update();
      }
    }
    return false;
  }
  return false;
}

// ---- Loading ----

void TMainForm::LoadTitlesCatalogue() {
  // The order matters. Both marker lists must exist before the extra ones are read into them, the
  // categories before the presets, which are read by category count, and the presets before the
  // browsers, whose filter looks them up.
  ActionsNewTitles = std::make_unique<TActionsNewTitles>();
  ActionsNewTitles->LoadNewTitlesFromFile(AppPath + QStringLiteral("Templates/NewTitles.dat"), true);
  ActionsNewCtgTitles = std::make_unique<TActionsNewCtgTitles>();
  ActionsNewCtgTitles->LoadNewCtgTitlesFromFile(TitleCatalogueFolder() + QStringLiteral("NewTitleCtg.dat"), true);
  ExistsNewExtraTitles();
  LoadTitlesCategoryIcons();
  LoadTitlesCategories();
  LoadTextPresets();
  LoadTitlePresets();
  InitAddTextBrowser();
  FillTitlesMasterList();
}

void TMainForm::ExistsNewExtraTitles() {
  // The callback runs for each list file found, and its Ctg flag says whether the file marks
  // categories or titles. A marker list that does not exist is passed over.
  ReadExtraNewLists(GetUserAppDataDir() + QStringLiteral("NewTitles/"), QStringLiteral("NewCtgTitles"),
                    QStringLiteral("NewTitles"), [this](const QString& File, bool Ctg) {
                      if (Ctg && ActionsNewCtgTitles)
                        ActionsNewCtgTitles->LoadNewCtgTitlesFromFile(File, false);
                      else if (!Ctg && ActionsNewTitles)
                        ActionsNewTitles->LoadNewTitlesFromFile(File, false);
                    });
}

void TMainForm::LoadTitlesCategoryIcons() {
  Bitmap32ListCtgTitles = PrepareCategoryIcons(TitleCatalogueFolder());
  // A pack's one icon serves all three of its entries.
  for (const QString& pack : TitlePackFolders(TitlesPacksFolder())) {
    const QString icon = MatchPathNoCase(TitlesPacksFolder() + pack + QStringLiteral("/Info/Icon_ctg.png"));
    if (!QFileInfo(icon).isFile()) continue;
    const std::vector<QImage> icons = PrepareCategoryIcons(QFileInfo(icon).path() + QLatin1Char('/'));
    if (icons.empty()) continue;
    // Each category takes three places in the icon list, and the drawing code looks at place 3 *
    // row. One icon is therefore entered three times to keep the categories after it in step.
    for (int k = 0; k < 3; ++k) Bitmap32ListCtgTitles.push_back(icons.front());
  }
}

void TMainForm::LoadTitlesCategories() {
  for (QListWidget* list : {ListBoxSimpleTextCtg, ListBoxCtgTextStyle, ListBoxTitleCtg})
    if (list) list->clear();
  // The names are rebuilt together with the rows; without this a second load would add every name
  // again.
  AssociateTitleCtgNames.clear();
  // Adds a row for each category of the file, with the key both as its text and as its user data.
  // The readable name goes into AssociateTitleCtgNames as "key=name". A category without a name
  // gets no entry and is later shown by its key.
  const auto fill = [this](QListWidget* List, const QString& File) {
    for (const TCatalogueCategory& c : ReadCatalogueNames(File)) {
      if (List) {
        auto* item = new QListWidgetItem(c.Key);
        item->setData(Qt::UserRole, c.Key);
        List->addItem(item);
      }
      if (!c.Name.isEmpty()) AssociateTitleCtgNames << c.Key + QLatin1Char('=') + c.Name;
    }
  };
  fill(ListBoxSimpleTextCtg, TitleCatalogueFolder() + QStringLiteral("TextCtgNames.dat"));
  // A list item can belong to one list only, so the style panel's list gets clones, in the same
  // order as the page's list.
  if (ListBoxCtgTextStyle && ListBoxSimpleTextCtg)
    for (int i = 0; i < ListBoxSimpleTextCtg->count(); ++i)
      ListBoxCtgTextStyle->addItem(ListBoxSimpleTextCtg->item(i)->clone());
  fill(ListBoxTitleCtg, TitleCatalogueFolder() + QStringLiteral("TitleCtgNames.dat"));
  // The number of built-in title categories, taken before the packs add theirs. LoadTitlePresets
  // relies on it: the presets of pack j belong to row FInternalTitleCtg + j.
  FInternalTitleCtg = ListBoxTitleCtg ? ListBoxTitleCtg->count() : 0;
  for (const QString& pack : TitlePackFolders(TitlesPacksFolder()))
    fill(ListBoxTitleCtg, MatchPathNoCase(TitlesPacksFolder() + pack + QStringLiteral("/Info/TitleCtgName.dat")));
  // The lists were just cleared, so the old row number is void. Left in place, it would make
  // AddUserTitleCategory return early, and the user's category would be missing after a reload.
  FUserTitleCtg = -1;
  AddUserTitleCategory();
  FitTitleCategoryLists();
  // The first text category is chosen only when neither list has a current row, so the page starts
  // with one choice and not two.
  if (ListBoxSimpleTextCtg && ListBoxSimpleTextCtg->count() > 0 && ListBoxSimpleTextCtg->currentRow() < 0 &&
      (!ListBoxTitleCtg || ListBoxTitleCtg->currentRow() < 0))
    ListBoxSimpleTextCtg->setCurrentRow(0);
  if (ListBoxCtgTextStyle && ListBoxCtgTextStyle->count() > 0) ListBoxCtgTextStyle->setCurrentRow(0);
}

void TMainForm::FitTitleCategoryLists() {
  FitCategoryListHeight(ListBoxSimpleTextCtg);
  FitCategoryListHeight(ListBoxTitleCtg);
  QStringList names;
  for (QListWidget* list : {ListBoxSimpleTextCtg, ListBoxTitleCtg})
    for (int i = 0; list && i < list->count(); ++i) names << GetTitlesCategoryName(RowKey(list, i));
  // The names of both lists are measured at the text list's font, hidden title list included, so
  // the column does not change its width when the titles appear.
  FitTitleCategoryColumn(PanelTitleCtg, ListBoxSimpleTextCtg, names, static_cast<int>(std::lround(170 * ScreenScale)));
}

bool TMainForm::AddUserTitleCategory() {
  // Returns true only when the row was added by this call. It adds nothing once the row exists,
  // without the title list, or while the user has no templates, so it may be called repeatedly.
  if (FUserTitleCtg >= 0 || !ListBoxTitleCtg || UserTitleTemplates().isEmpty()) return false;
  // The templates the user saved from the title editor, last; the row comes with the first of them.
  FUserTitleCtg = ListBoxTitleCtg->count();
  auto* item = new QListWidgetItem(UserTitleCategoryKey);
  item->setData(Qt::UserRole, UserTitleCategoryKey);
  ListBoxTitleCtg->addItem(item);
  AssociateTitleCtgNames << UserTitleCategoryKey + QStringLiteral("=Мои шаблоны");
  return true;
}

void TMainForm::LoadTextPresets() {
  // The preset lists go by category row, so the category list must be filled before this call.
  TextPresetsLst = ReadPresetLists(TitleCatalogueFolder() + QStringLiteral("TextPresetsCtg.dat"), TextStylesFolder(),
                                   ListBoxSimpleTextCtg ? ListBoxSimpleTextCtg->count() : 0);
}

void TMainForm::LoadTitlePresets() {
  TitlePresetsLst = ReadPresetLists(TitleCatalogueFolder() + QStringLiteral("TitlePresetsCtg.dat"),
                                    TitlesStandardFolder(), ListBoxTitleCtg ? ListBoxTitleCtg->count() : 0);
  const QStringList packs = TitlePackFolders(TitlesPacksFolder());
  for (int j = 0; j < packs.size(); ++j) {
    const size_t index = static_cast<size_t>(FInternalTitleCtg + j);
    // The list grows only when it is too short. With 8 built-in categories the second pack has
    // index 9, so the size becomes at least 10 before the presets are added.
    if (TitlePresetsLst.size() <= index) TitlePresetsLst.resize(index + 1);
    TitlePresetsLst[index] << ReadPackPresets(
        MatchPathNoCase(TitlesPacksFolder() + packs[j] + QStringLiteral("/Info/TitlePresets.dat")));
  }
  // Comes last, as the user's category does in the list, once the built-in and pack presets have
  // their places.
  LoadUserTitlePresets();
}

QString TMainForm::GetTitlesCategoryName(const QString& Key) const {
  for (const QString& line : AssociateTitleCtgNames) {
    // The first equals sign divides key and name, so "a=b=c" gives the name "b=c" for key "a". A
    // line with an empty key is ignored, the first match wins, and an unknown key is returned as
    // its own name.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq > 0 && line.left(eq) == Key) return line.mid(eq + 1);
  }
  return Key;
}

bool TMainForm::IsTextPresetInCategory(int32_t Index, const QString& Name) const {
  return IsPresetInCategory(TextPresetsLst, Index, Name, QStringLiteral(".png"));
}

int32_t TMainForm::GetTitlePresetCategory(const QString& Name) const {
  return PresetCategoryOf(TitlePresetsLst, Name, QStringLiteral(".jpg"));
}

QString TMainForm::GetTitleTemplateFileName(const QString& Name) const {
  // A template comes from one of three folders: that of the shown type, the user's own, or a
  // pack's. The user prefix is tested first, then whether the preset's category lies beyond the
  // built-in ones. Without PanelTitlesType, type 1 is taken.
  const int32_t type = PanelTitlesType ? PanelTitlesType->property("Tag").toInt() : 1;
  QString folder = GetTitleTemplatesPathByType(type);
  QString name = Name;
  const QString user = UserTitleTemplatePrefix();
  if (Name.startsWith(user)) {
    folder = UserTitleTemplatesFolder();
    name = Name.mid(user.size());
  } else if (GetTitlePresetCategory(Name) >= FInternalTitleCtg && FInternalTitleCtg >= 0 && !TitlePresetsLst.empty()) {
    folder = TitlesPacksFolder();
    // A pack preset is named as folder, backslash, title. For "abc\intro" the search goes to the
    // folder "abc" and looks for "intro". A name without a backslash is looked for in the packs
    // folder itself.
    const qsizetype slash = name.indexOf(QLatin1Char('\\'));
    if (slash >= 0) {
      // The catalogue names the pack in lower case; the folder on disk may be in any case.
      const QString pack = MatchPathNoCase(folder + name.left(slash));
      folder = (pack.isEmpty() ? folder + name.left(slash) : pack) + QLatin1Char('/');
      name = name.mid(slash + 1);
    }
  }
  // The name carries no extension, so the folder is listed and the base names are compared. Just
  // the last extension is cut off: "intro.v2.jpg" matches "intro.v2".
  QStringList files;
  TFilesProperty props;
  GetFolderFiles(folder, files, 1, props);
  // An exact match in the whole list goes before one that differs in case, so two files that
  // differ only in case each stay reachable. With no match at all the result is an empty string.
  for (const QString& file : files)
    if (QFileInfo(file).completeBaseName() == name) return folder + file;
  for (const QString& file : files)
    if (QFileInfo(file).completeBaseName().compare(name, Qt::CaseInsensitive) == 0) return folder + file;
  return QString();
}

// ---- Filling the browsers ----

void TMainForm::FillTextPresetsBrowser(TImageEnMView* View) {
  if (!View) return;
  const QString folder = TextStylesFolder();
  const int32_t selected = View->SelectedImage();
  View->LockPaint();
  View->Clear();
  for (const QString& name : ListTextStylePreviews(folder)) {
    QImage png(folder + name);
    // An image that cannot be read still gets a blank 109 x 40 tile, so its style stays in the
    // list. A readable one is painted onto the tile colour, which shows through its transparent
    // parts.
    QImage tile(png.size().isEmpty() ? QSize(109, 40) : png.size(), QImage::Format_ARGB32_Premultiplied);
    tile.fill(PicturesTileBackground);
    if (!png.isNull()) {
      QPainter p(&tile);
      p.drawImage(0, 0, png);
    }
    const int32_t i = View->AppendImage(folder + name);
    View->SetImage(i, tile);
    // The base name is more than a caption: the category filter and RefillTextBrowser both
    // identify a style by this text, even while the browser does not show it.
    View->SetImageBottomText(i, QFileInfo(name).completeBaseName());
  }
  // The selection is kept by position, not by name, and is dropped when the new list is too short
  // for it.
  View->SetSelectedImage(selected >= 0 && selected < View->ImageCount() ? selected : -1);
  View->UnlockPaint();
}

void CopyBrowserItems(TImageEnMView* Source, TImageEnMView* Dest, bool Resize,
                      const std::function<bool(const QString&)>& Keep) {
  if (!Source || !Dest) return;
  const int32_t selected = Dest->SelectedImage();
  Dest->LockPaint();
  // Painting must be unlocked on every way out, since Keep and the image calls may throw; the
  // catch block unlocks and passes the exception on.
  try {
    Dest->Clear();
    for (int32_t i = 0; i < Source->ImageCount(); ++i) {
      const QString name = Source->ImageBottomText(i);
      if (!Keep(name)) continue;
      const int32_t k = Dest->AppendImage(Source->ImageFileName(i));
      // A thumbnail not made yet is made by the shown browser itself.
      if (Source->HasThumbnail(i)) Dest->SetImage(k, Source->Thumbnail(i));
      Dest->SetImageBottomText(k, name);
    }
    // The old position is selected again even if another item stands there now. RefillTextBrowser
    // looks the item up by name afterwards; other callers set the selection they want.
    if (selected >= 0 && selected < Dest->ImageCount()) {
      Dest->SetSelectedImage(selected);
    } else {
      Dest->SetSelectedImage(-1);
      Dest->SetViewY(0);
    }
    if (Resize) AdjustThumbnailSpacing(Dest);
  } catch (...) {
    Dest->UnlockPaint();
    throw;
  }
  Dest->UnlockPaint();
}

void TMainForm::CopyTexts(TImageEnMView* Source, TImageEnMView* Dest, bool Resize) {
  if (!Source || !Dest) return;
  // The target decides which category list applies: the style panel's browser follows the panel's
  // own list, every other target the page's list.
  QListWidget* list = Dest == BrowserTextStyle ? ListBoxCtgTextStyle : ListBoxSimpleTextCtg;
  const int32_t row = list ? list->currentRow() : -1;
  // With no current row, or with the key for all texts in any letter case, every style is shown;
  // otherwise those listed for that row.
  const bool all = row < 0 || RowKey(list, row).toLower() == AllTextCategoryKey;
  CopyBrowserItems(Source, Dest, Resize, [&](const QString& Name) { return all || IsTextPresetInCategory(row, Name); });
}

void TMainForm::InitAddTextBrowser() {
  FillTextPresetsBrowser(BrowserTextPresets);
  if (!BrowserAddText) return;
  BrowserAddText->SetShowText(false);
  // With the selection cleared first, the copy finds nothing to restore and also puts the view
  // back to its top.
  BrowserAddText->SetSelectedImage(-1);
  CopyTexts(BrowserTextPresets, BrowserAddText, true);
}

// ---- The category lists ----

void TMainForm::ListBoxSimpleTextCtgDrawItem(QListWidget* List, QPainter& P, const QRect& R, int32_t Row,
                                            bool Selected) {
  if (!List || Row < 0) return;
  // The icons of both lists lie in one row, three places per category, texts first. With 5 text
  // categories, title row 2 takes place 3 * 2 + 3 * 5 = 21. A place past the end draws the row
  // without an icon.
  size_t icon = 3 * static_cast<size_t>(Row);
  if (List == ListBoxTitleCtg && ListBoxSimpleTextCtg) icon += 3 * static_cast<size_t>(ListBoxSimpleTextCtg->count());
  const QString key = RowKey(List, Row);
  const QString name = GetTitlesCategoryName(key);
  // The marker file may name a category by its readable name or by its key, so both are looked up.
  const bool isNew = ActionsNewCtgTitles && (ActionsNewCtgTitles->IsNewCtg(name) || ActionsNewCtgTitles->IsNewCtg(key));
  const int32_t hover = List == ListBoxSimpleTextCtg ? FListSimpleTextCtgIndexMouse
                        : List == ListBoxTitleCtg    ? FListTitleCtgIndexMouse
                                                     : FListCtgTextStyleIndexMouse;
  DrawCategoryRow(P, R, icon < Bitmap32ListCtgTitles.size() ? &Bitmap32ListCtgTitles[icon] : nullptr, name, isNew,
                  Selected, hover == Row, List->font());
}

void TMainForm::CategoryListMouseMove(QListWidget* List, int32_t& Hover, int32_t X, int32_t Y) {
  QListWidgetItem* item = List->itemAt(X, Y);
  // A name the row cuts is its tool tip (the rows' delegate gives it).
  const int32_t row = item ? List->row(item) : -1;
  // Mouse moves come in large numbers; the list is repainted only when the hovered row changes.
  // Hover is the list's own member, which the drawing code compares with each row.
  if (row == Hover) return;
  Hover = row;
  List->viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  List->viewport()->update();
}

void TMainForm::CategoryListMouseLeave(QListWidget* List, int32_t& Hover) {
  List->viewport()->setCursor(Qt::ArrowCursor);
  // No row has index -1, so the repaint that follows draws none of them as hovered.
  Hover = -1;
  List->viewport()->update();
}

void TMainForm::ListBoxSimpleTextCtgClick() { ButtonsTitleClick(1); }

void TMainForm::PanelTitlesTypeRefr(int32_t SaveSelectedIndex) {
  if (!PanelTitlesType || !BrowserAddText) return;
  if (PanelTitlesType->property("Tag").toInt() == 2) {
    ShowTitleTemplates(SaveSelectedIndex);
    return;
  }
  // Read before CopyTexts refills the browser, which may move or drop the selection.
  const int32_t old = BrowserAddText->SelectedImage();
  if (PanelTitles) PanelTitles->hide();
  PanelTitlesText->show();
  PlayerShow();
  CopyTexts(BrowserTextPresets, BrowserAddText, true);
  // Zero means a fresh start: the first style is chosen and the view goes to its top. Another
  // value keeps the old position, or clears the selection if the new list is too short.
  if (!SaveSelectedIndex) {
    BrowserAddText->SetSelectedImage(BrowserAddText->ImageCount() > 0 ? 0 : -1);
    BrowserAddText->SetViewY(0);
  } else if (old >= 0 && old < BrowserAddText->ImageCount()) {
    BrowserAddText->SetSelectedImage(old);
  } else {
    BrowserAddText->SetSelectedImage(-1);
    BrowserAddText->SetViewY(0);
  }
  // The browser takes the focus only on the visible page and while neither category list has it.
  // Otherwise a user moving through the categories by arrow keys would be thrown out of the list.
  if (ActivePageIndex() == 1 && PanelTitlesMain && PanelTitlesMain->isVisible() &&
      !(ListBoxSimpleTextCtg && ListBoxSimpleTextCtg->hasFocus()) && !(ListBoxTitleCtg && ListBoxTitleCtg->hasFocus()))
    BrowserAddText->setFocus();
  AdjustThumbnailSpacing(BrowserAddText);
}

void TMainForm::ShowTitleTemplates(bool SaveSelectedIndex) {
  if (!ImageEnTitles || !PanelTitles) return;
  const int32_t old = ImageEnTitles->SelectedImage();
  PanelTitlesText->hide();
  PanelTitles->show();
  PanelTitles->update();
  // A template chosen earlier has its preview started before the refill. After the refill it is
  // started again only if the selection was reset to the first template.
  if (ImageEnTitles->SelectedImage() >= 0) PreviewTitleSlideShow();
  if (ButtonPlayFootage) ButtonPlayFootage->hide();
  if (PreviewTitleSlideImage) PreviewTitleSlideImage->update();
  CopyTitles(ImageEnTitlesComplex, ImageEnTitles, true);
  // The same rule as for the text styles: false picks the first template and shows its preview,
  // true keeps the old position if the refilled list still has it.
  if (!SaveSelectedIndex) {
    ImageEnTitles->SetSelectedImage(ImageEnTitles->ImageCount() > 0 ? 0 : -1);
    ImageEnTitles->SetViewY(0);
    ShowTitlePreview(ImageEnTitles, -1);
    if (ImageEnTitles->SelectedImage() >= 0) PreviewTitleSlideShow();
  } else if (old >= 0 && old < ImageEnTitles->ImageCount()) {
    ImageEnTitles->SetSelectedImage(old);
  } else {
    ImageEnTitles->SetSelectedImage(-1);
    ImageEnTitles->SetViewY(0);
  }
  if (PanelTitlesMain && PanelTitlesMain->isVisible() && !(ListBoxSimpleTextCtg && ListBoxSimpleTextCtg->hasFocus()) &&
      !(ListBoxTitleCtg && ListBoxTitleCtg->hasFocus()))
    ImageEnTitles->setFocus();
}

void TMainForm::RefillTextBrowser(TImageEnMView* Browser) {
  const int32_t old = Browser->SelectedImage();
  const QString name = old >= 0 ? Browser->ImageBottomText(old) : QString();
  // Selection, name and scroll position are all read before the refill, because the copy clears
  // the browser.
  const int32_t v = Browser->ViewY();
  // The templates browser refills from its master list, the style browsers from theirs.
  if (Browser == ImageEnTitles)
    CopyTitles(ImageEnTitlesComplex, Browser, true);
  else
    CopyTexts(BrowserTextPresets, Browser, true);
  // The name decides where the selection goes, since the same item may stand elsewhere in the new
  // category. The old index is the fallback when the name is not found.
  int32_t i = old;
  if (!name.isEmpty())
    for (int32_t k = 0; k < Browser->ImageCount(); ++k)
      if (Browser->ImageBottomText(k) == name) {
        i = k;
        break;
      }
  if (i < 0 || i >= Browser->ImageCount()) {
    Browser->SetSelectedImage(-1);
    Browser->SetViewY(0);
  } else if (Browser->ImageBottomText(i) != name) {
    // The old index exists but holds another item, so the chosen one is not in this category; the
    // first item is selected instead.
    Browser->SetSelectedImage(0);
    Browser->SetViewY(0);
  } else {
    Browser->SetSelectedImage(i);
    // As little scrolling as brings the chosen row into view.
    const int32_t columns = std::max(1, Browser->ColumnCount());
    const int32_t pitch = Browser->ThumbHeight() + Browser->VertBorder();
    const int32_t r = i / columns;
    int32_t offset = v;
    // With a pitch of 40 + 12 = 52 and 3 columns, item 10 is in row 3. In a view 150 high an
    // offset of 0 becomes 52 * 4 - 150 = 58, and an offset of 300 becomes 52 * 3 + 12 = 168;
    // anything between stays as it is.
    if (offset < pitch * (r + 1) - Browser->viewport()->height()) offset = pitch * (r + 1) - Browser->viewport()->height();
    if (pitch * r + Browser->VertBorder() < offset) offset = pitch * r + Browser->VertBorder();
    Browser->SetViewY(offset);
  }
}

void TMainForm::ButtonsTitleClick(int32_t Type) {
  if (!PanelTitlesType || !BrowserAddText) return;
  const int32_t old = PanelTitlesType->property("Tag").toInt();
  // Written before the refresh, because PanelTitlesTypeRefr reads the Tag to decide which panel to
  // show.
  PanelTitlesType->setProperty("Tag", Type);
  // A change of type swaps the panels and keeps the selection where possible. The same type again
  // means that another category was chosen, so only the visible browser is refilled.
  if (old != Type) {
    PanelTitlesTypeRefr(1);
  } else if (Type == 1) {
    RefillTextBrowser(BrowserAddText);
    PlayerShow();
  } else if (ImageEnTitles) {
    RefillTextBrowser(ImageEnTitles);
    // With no template left selected there is nothing to preview, so the project player comes
    // back.
    if (ImageEnTitles->SelectedImage() < 0) {
      PlayerShow();
    } else {
      ShowTitlePreview(ImageEnTitles, -1);
      PreviewTitleSlideShow();
    }
  }
  // Each hint timer starts only while its own Tag is 0. The text hint below also needs a project
  // with clips and a timeline whose overlay layer list is still empty.
  if (Type == 2 && TimerTitlesHint && TimerTitlesHint->Tag == 0) TimerTitlesHint->SetEnabled(true);
  if (Type == 1 && TimerTextTitlesHint && TimerTextTitlesHint->Tag == 0 && ClipCount() > 0 && TimeLine &&
      TimeLine->LayerLayers().Count() == 0)
    TimerTextTitlesHint->SetEnabled(true);
}
