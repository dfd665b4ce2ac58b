// The main menu of the main window: a menu bar in the title panel, its content, the refresh of the
// items' enabled states before a menu opens or a key fires, and the help and "add" commands.
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionMenuItem>

#include "Main.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/SimploXML.h"
#include "foundation/AppLog.h"
#include "foundation/ContainerStream.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

namespace {

using TMenuHandler = void (TMainForm::*)(QAction*);

// The values are single bits, so they combine with |: MenuItemFilePreview has mfHidden |
// mfCheckable, which is 3. An item with mfNone starts visible, enabled and not checkable.
enum TMenuFlag : uint8_t { mfNone = 0, mfHidden = 1, mfCheckable = 2, mfDisabled = 4 };

// One item of the menu content; an item without a name is a separator.
struct TMenuEntry {
  // Becomes the object name of the action, and the refresh functions address items by that string.
  // Renaming an entry here without changing the strings there makes the refresh pass it over
  // without an error.
  const char* Name = nullptr;
  const char16_t* Caption = nullptr;
  // Null for submenus, whose action then gets no connection in CreateMainMenuContent.
  TMenuHandler Click = nullptr;
  // Stored as the action's data, so entries that share one handler can be told apart, as
  // MenuItemHelpClick does with 1, 2 and 3.
  int32_t Tag = 0;
  uint8_t Flags = mfNone;
  // More than one key may fire the same item: MenuItemRedo holds both Ctrl+R and Ctrl+Shift+Z.
  QList<QKeySequence> Keys{};
  // A non-empty list turns the entry into a submenu, to any depth, because the fill step calls
  // itself on it.
  std::vector<TMenuEntry> Items{};
};

// One title of the bar with its content. Its position in MenuContent is its identity:
// HorizMenuItems and MenuRefreshes are both built in that order and are paired by index. A null
// Refresh means that the menu has no states to recompute.
struct TTopMenu {
  const char* Name;
  const char16_t* Caption;
  bool Hidden;
  void (TMainForm::*Refresh)();
  std::vector<TMenuEntry> Items;
};

// Has a null Name, which is the mark the fill step tests for.
const TMenuEntry Separator{};

// An item that opens a submenu of Items.
TMenuEntry Submenu(const char* Name, const char16_t* Caption, std::vector<TMenuEntry> Items) {
  // Sets just the first two members; Click stays null, so opening the submenu calls no handler.
  TMenuEntry e{Name, Caption};
  e.Items = std::move(Items);
  return e;
}

// Qt maps Qt::CTRL to the Command key on macOS, so these sequences follow the platform's habit
// there.
QKeySequence Ctrl(Qt::Key K) { return QKeySequence(Qt::CTRL | K); }
QKeySequence CtrlShift(Qt::Key K) { return QKeySequence(Qt::CTRL | Qt::SHIFT | K); }

// Builds the whole table anew on each call. CreateMainMenuContent takes the items from it and
// MenuRefreshes the refresh pointers; both read the same order, so the indexes agree.
std::vector<TTopMenu> MenuContent() {
  using M = TMainForm;
  // Ten fixed slots for recent projects. Their captions are just the digits 0 to 9, and slot i
  // carries i as its tag, so the shared click handler can tell which slot was chosen.
  std::vector<TMenuEntry> recent;
  for (int32_t i = 0; i < 10; ++i) {
    // The entries keep bare pointers to these texts, so the texts must outlive the table; string
    // literals do.
    static const std::array<const char*, 10> names{"MenuItemRecent0", "MenuItemRecent1", "MenuItemRecent2",
                                                   "MenuItemRecent3", "MenuItemRecent4", "MenuItemRecent5",
                                                   "MenuItemRecent6", "MenuItemRecent7", "MenuItemRecent8",
                                                   "MenuItemRecent9"};
    static const std::array<const char16_t*, 10> captions{u"0", u"1", u"2", u"3", u"4",
                                                          u"5", u"6", u"7", u"8", u"9"};
    recent.push_back({names[static_cast<size_t>(i)], captions[static_cast<size_t>(i)], &M::MenuItemFileOpenRecentClick,
                      i});
  }
  // The order here is the order on the screen. The items of MenuItemProjectRatio and MI_Language
  // share a handler and all keep tag 0, so only the sender's name or other properties distinguish
  // them. Undo and redo start disabled and stay so until a refresh finds history to move through.
  return {
      {"MainMenuFile", u"Файл", false, &M::MainMenuFileDrawItem,
       {{"MI_NewProject", u"Новый проект", &M::MI_NewProjectClick, 0, mfNone, {Ctrl(Qt::Key_N)}},
        {"ItemNewWizardProject", u"Быстрое создание видео", &M::ItemNewWizardProjectClick},
        {"ItemNewWizardPostcard", u"Создать видеооткрытку", &M::ItemNewWizardPostcardClick},
        Separator,
        {"MenuItemFileOpenProject", u"Открыть проект", &M::MenuItemFileOpenProjectClick, 0, mfNone,
         {Ctrl(Qt::Key_O)}},
        Submenu("MenuItemFileOpenRecentFiles", u"Недавние проекты", recent),
        Separator,
        {"MenuItemFileSaveProject", u"Сохранить проект", &M::MenuItemFileSaveProjectClick, 0, mfNone,
         {Ctrl(Qt::Key_S)}},
        {"MenuItemFileSaveProjectAs", u"Сохранить проект как...", &M::MenuItemFileSaveProjectAsClick, 0, mfNone,
         {CtrlShift(Qt::Key_S)}},
        Separator,
        {"MenuItemExportProject", u"Экспорт проекта", &M::MenuItemExportProjectClick},
        Separator,
        {"MenuItemFileCreateAvi", u"Сохранить как AVI-видеофайл", &M::MenuItemFileCreateClick, 0},
        {"MenuItemFileCreateDVD", u"Сохранить на DVD диск", &M::MenuItemFileCreateClick, 1},
        {"MenuItemFileCreateHD", u"Сохранить HD-видео", &M::MenuItemFileCreateClick, 2},
        {"MenuItemFileCreateDevice", u"Сохранить видео для устройств", &M::MenuItemFileCreateClick, 3},
        {"MenuItemFileCreateInternet", u"Сохранить видео для публикации в Интернет", &M::MenuItemFileCreateClick, 4},
        {"MenuItemFileCreateFormats", u"Сохранить видео в других форматах", &M::MenuItemFileCreateClick, 5},
        Separator,
        {"MenuItemFileExit", u"Выход", &M::MenuItemFileExitClick, 0, mfNone, {Ctrl(Qt::Key_Q)}}}},
      {"MainMenuEdit", u"Правка", false, &M::MainMenuEditDrawItem,
       {{"MenuItemUndo", u"Отменить", &M::MenuItemUndoClick, 0, mfDisabled, {Ctrl(Qt::Key_Z)}},
        {"MenuItemRedo", u"Повторить", &M::MenuItemRedoClick, 0, mfDisabled, {Ctrl(Qt::Key_R), CtrlShift(Qt::Key_Z)}},
        Separator,
        {"MenuItemEditRotateRight", u"Повернуть на 90 градусов по часовой", &M::MenuItemEditRotateRightClick},
        {"MenuItemEditRotateLeft", u"Повернуть на 90 градусов против часовой", &M::MenuItemEditRotateLeftClick},
        Separator,
        {"MenuItemEditCut", u"Вырезать", &M::MenuItemEditCutClick, 0, mfNone, {Ctrl(Qt::Key_X)}},
        {"MenuItemEditCopyClpbrd", u"Копировать", &M::MenuItemEditCopyClpbrdClick, 0, mfNone, {Ctrl(Qt::Key_C)}},
        {"MenuItemEditPaste", u"Вставить", &M::MenuItemEditPasteClick, 0, mfNone, {Ctrl(Qt::Key_V)}},
        {"MenuItemEditDelete", u"Удалить", &M::MenuItemEditDeleteClick},
        {"MenuItemEditDouble", u"Дублировать", &M::MenuItemEditDoubleClick},
        Separator,
        {"MenuItemEditMoveBegin", u"Переместить в начало", &M::MenuItemEditMoveBeginClick},
        {"MenuItemEditMoveEnd", u"Переместить в конец", &M::MenuItemEditMoveEndClick},
        Separator,
        {"MenuItemEditSelectAll", u"Выделить все фрагменты", &M::MenuItemEditSelectAllClick, 0, mfNone,
         {Ctrl(Qt::Key_A)}},
        {"MenuItemEditDeSelect", u"Снять выделение", &M::MenuItemEditDeSelectClick},
        Separator,
        {"MenuItemEditClear", u"Очистить список видео", &M::MenuItemEditClearClick}}},
      {"MainMenuProject", u"Проект", false, &M::MainMenuProjectDrawItem,
       {{"MenuItemProjectAddVideo", u"Добавить видео и фото", &M::MenuItemProjectAddVideoClick},
        {"MenuItemProjectAddVideoLayer", u"Наложить видео поверх видео", &M::MenuItemProjectAddVideoLayerClick},
        {"MenuItemProjectAddTitle", u"Добавить текст", &M::MenuItemProjectAddTitleClick},
        {"MenuItemProjectAddFootage", u"Добавить видеофон", &M::MenuItemProjectAddFootageClick},
        Separator,
        {"MenuItemProjectSelectEffect", u"Выбрать переходы между видео", &M::MenuItemProjectSelectEffectClick},
        {"MenuItemProjectMusic", u"Музыка проекта", &M::MenuItemProjectMusicClick, 0, mfHidden},
        Separator,
        Submenu("MenuItemProjectRatio", u"Пропорции проекта",
         {{"MenuItemProjectRatioAuto", u"Автоматически", &M::MenuItemProjectRatioClick},
          {"MenuItemProjectRatio16x9", u"16:9   YouTube", &M::MenuItemProjectRatioClick},
          {"MenuItemProjectRatio4x3", u"4:3   Старые ТВ", &M::MenuItemProjectRatioClick},
          Separator,
          {"MenuItemProjectRatio1x1", u"1:1   Квадрат", &M::MenuItemProjectRatioClick},
          {"MenuItemProjectRatio9x16", u"9:16   Мобильные", &M::MenuItemProjectRatioClick},
          {"MenuItemProjectRatioXxY", u"X:Y   Другой", &M::MenuItemProjectRatioClick}})}},
      {"MainMenuVideo", u"Видео", false, &M::MainMenuVideoDrawItem,
       {{"MenuItemVideoCut", u"Обрезать видео", &M::MenuItemVideoCutClick, 0, mfHidden},
        {"MenuItemVideoEffect", u"Наложить эффекты", &M::MenuItemVideoEffectClick},
        {"MenuItemVideoPLX", u"Добавить надпись", &M::MenuItemVideoPLXClick},
        {"MenuItemVideoUpdate", u"Улучшить картинку", &M::MenuItemVideoUpdateClick},
        {"MenuItemVideoAddVideoLayer", u"Эффект “Картинка в картинке”", &M::MenuItemVideoAddVideoLayerClick},
        {"MenuItemCensor", u"Цензура", &M::MenuItemCensorClick},
        {"MI_PanZoomSetup", u"Настроить эффект движения", &M::MI_PanZoomSetupClick},
        Separator,
        {"MenuItemSpeed", u"Изменить скорость видео", &M::MenuItemSpeedClick},
        {"MenuItemVolume", u"Поменять громкость", &M::MenuItemVolumeClick},
        Separator,
        {"MenuItemVideoAudioCollection", u"Добавить музыку из коллекции программы",
         &M::MenuItemVideoAudioCollectionClick},
        Separator,
        {"MenuItemDeinterlacing", u"Убирать полосы при воспроизведении (деинтерлейсинг)",
         &M::MenuItemDeinterlacingClick, 0, mfCheckable},
        {"MenuItemProgramOptions", u"Настройки программы", &M::MenuItemProgramOptionsClick},
        {"MenuItemFilePreview", u"Предпросмотр файлов при добавлении в проект", &M::MenuItemFilePreviewClick, 0,
         mfHidden | mfCheckable},
        Separator,
        {"MenuItemInfoFile", u"Информация о файле", &M::MenuItemInfoFileClick}}},
      {"MainMenuTools", u"Инструменты", false, nullptr,
       {Submenu("MI_VideoCard", u"Создание видеооткрытки",
         {{"MI_VideoCardNew", u"Новые видеооткрытки", &M::MI_VideoCardNewClick},
          {"MI_VideoCardOld", u"Классические открытки", &M::MI_VideoCardOldClick}}),
        {"MI_Cutting", u"Нарезка видео", &M::MI_CuttingClick},
        {"MI_Chromakey", u"Хромакей", &M::MI_ChromakeyClick},
        Separator,
        {"MI_CaptureWeb", u"Запись видео с веб-камеры", &M::MI_CaptureWebClick},
        {"MI_Grabix", u"Захват видео с экрана", &M::MI_GrabixClick, 0, mfHidden},
        {"MI_TextToSpeech", u"Озвучка с помощью нейросети", &M::MI_TextToSpeechClick}}},
      {"MainMenuSettings", u"Настройки", true, nullptr,
       {Submenu("MI_Language", u"Язык",
         {{"MI_English", u"Английский", &M::MI_LanguageClick, 0, mfCheckable},
          {"MI_French", u"Французский", &M::MI_LanguageClick, 0, mfCheckable},
          {"MI_Italian", u"Итальянский", &M::MI_LanguageClick, 0, mfCheckable},
          {"MI_German", u"Немецкий", &M::MI_LanguageClick, 0, mfCheckable}})}},
      {"MainMenuHelp", u"Справка", false, nullptr,
       {{"MenuItemHelpOnline", u"Онлайн учебник", &M::MenuItemHelpClick, 2},
        Separator,
        {"MenuItemHelpSite", u"Сайт программы", &M::MenuItemHelpClick, 1},
        {"MenuItemHelpSupport", u"Техническая поддержка", &M::MenuItemHelpClick, 3},
        {"MenuItemHelpUpdate", u"Проверить обновления", &M::MenuItemHelpUpdateClick},
        Separator,
        {"MI_YouTube", u"Видеоуроки на YouTube", &M::MI_YouTubeClick},
        Submenu("MI_SocialNetwork", u"Мы в социальных сетях",
         {{"MI_VK", u"ВКонтакте", &M::MI_SocialNetworkClick},
          {"MI_Odnokl", u"Одноклассники", &M::MI_SocialNetworkClick}}),
        Separator,
        {"MenuItemHelpAbout", u"О программе...", &M::MenuItemHelpAboutClick}}},
  };
}

// The refresh of each top menu, by index; null for menus without one.
const std::vector<void (TMainForm::*)()>& MenuRefreshes() {
  // Built on the first call and kept. The pointers to member functions are not bound to a form, so
  // one list serves any instance.
  static const std::vector<void (TMainForm::*)()> refreshes = [] {
    std::vector<void (TMainForm::*)()> r;
    for (const TTopMenu& top : MenuContent()) r.push_back(top.Refresh);
    return r;
  }();
  return refreshes;
}

// A name that no menu holds is skipped silently, so callers may list items without checking that
// they exist.
void SetItemEnabled(const TMainForm* Form, const char* Name, bool Value) {
  if (QAction* a = Form->MenuItem(QString::fromLatin1(Name))) a->setEnabled(Value);
}

// The index of the current clip when it is valid, else -1.
int32_t CurrentClipIndexOf(TTimeLineEx* TimeLine) {
  // Callers may pass a null timeline and get the same -1 as for no current clip. The range check
  // covers both ends: with 3 clips, indexes 0 to 2 pass, while -1 and 3 both give -1.
  if (!TimeLine) return -1;
  const int32_t i = TimeLine->FrameIndex();
  return i >= 0 && i < TimeLine->FrameList().Count() ? i : -1;
}

// The index is checked before GetFrame is called, so an empty list or a stale index gives null
// instead of reaching into the list.
TVideoItem* CurrentClipOf(TTimeLineEx* TimeLine) {
  const int32_t i = CurrentClipIndexOf(TimeLine);
  return i < 0 ? nullptr : TimeLine->FrameList().GetFrame(i)->DataPointer;
}

// Mapping null to tiNone lets the refreshes compare types without testing the clip first.
TVideoItemType ClipType(const TVideoItem* Clip) { return Clip ? Clip->TypeItem : tiNone; }

// The bar asks for the width of all its visible titles in one row: the plain bar measures itself
// against its parent's width, which in a row of panels is only as wide as the bar asked for.
class TMainMenuBar : public QMenuBar {
public:
  using QMenuBar::QMenuBar;
  // Adds up the widths of the visible titles and takes the tallest height, then adds the gaps,
  // margins and frame. With titles 50, 60 and 40 wide, spacing 4, horizontal margin 2, frame 1 and
  // no contents margins, the width is 150 + 8 + 6 + 2 = 166.
  QSize minimumSizeHint() const override {
    // The style and font must be applied before they are measured; a bar not yet shown could
    // otherwise report the sizes of its defaults.
    ensurePolished();
    const int spacing = style()->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, this);
    const int hMargin = style()->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, this);
    const int vMargin = style()->pixelMetric(QStyle::PM_MenuBarVMargin, nullptr, this);
    const int frame = style()->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, this);
    int w = 0, h = 0, n = 0;
    for (QAction* a : actions()) {
      // A hidden title, such as MainMenuSettings, adds neither width nor a gap.
      if (!a->isVisible()) continue;
      QStyleOptionMenuItem opt;
      initStyleOption(&opt, a);
      // With this flag an ampersand that marks a mnemonic is not counted as a drawn character.
      const QSize text = fontMetrics().size(Qt::TextShowMnemonic, a->text());
      const QSize item = style()->sizeFromContents(QStyle::CT_MenuBarItem, &opt, text, this);
      w += item.width();
      h = std::max(h, item.height());
      ++n;
    }
    const QMargins m = contentsMargins();
    // With no visible title, n - 1 would be -1 and take a spacing away, so the number of gaps is
    // held at 0 or more.
    return {w + std::max(0, n - 1) * spacing + 2 * (hMargin + frame) + m.left() + m.right() + 2,
            h + 2 * (vMargin + frame) + m.top() + m.bottom()};
  }
  // The larger of the two hints in each direction, so the preferred size never falls below the
  // minimum computed above.
  QSize sizeHint() const override { return minimumSizeHint().expandedTo(QMenuBar::sizeHint()); }
};

}  // namespace

// Creates the menus and their actions without a bar, so items can be found and refreshed by name
// before CreateHorizMenuItems places them. A second call returns at once; without that check each
// title would be added twice.
void TMainForm::CreateMainMenuContent() {
  if (!HorizMenuItems.empty()) return;
  // Held in a std::function because the lambda calls itself for submenus. It captures itself by
  // reference, so it must not be kept beyond this call.
  std::function<void(QMenu*, const std::vector<TMenuEntry>&)> fill = [&](QMenu* Menu,
                                                                          const std::vector<TMenuEntry>& Items) {
    for (const TMenuEntry& e : Items) {
      if (!e.Name) {
        Menu->addSeparator();
        continue;
      }
      const QString caption = QString::fromUtf16(e.Caption);
      QAction* a;
      if (!e.Items.empty()) {
        QMenu* sub = Menu->addMenu(caption);
        // The submenu object gets the suffix "Menu" and leaves the plain name to its action, which
        // is the object that MenuItem looks for.
        sub->setObjectName(QString::fromLatin1(e.Name) + QStringLiteral("Menu"));
        // From here on the submenu's action is treated like an ordinary item, so the name, tag and
        // flags set below apply to it too.
        a = sub->menuAction();
        fill(sub, e.Items);
      } else {
        a = Menu->addAction(caption);
      }
      a->setObjectName(QString::fromLatin1(e.Name));
      a->setData(e.Tag);
      a->setCheckable((e.Flags & mfCheckable) != 0);
      a->setVisible((e.Flags & mfHidden) == 0);
      a->setEnabled((e.Flags & mfDisabled) == 0);
      if (!e.Keys.isEmpty()) {
        // The item owns its keys in the whole window, and no other object of the window holds
        // them. The message filter runs the menu's refresh before a key is matched, so a key
        // fires the item only when the refresh leaves it enabled.
        a->setShortcuts(e.Keys);
        a->setShortcutContext(Qt::WindowShortcut);
      }
      if (e.Click) {
        // The table is destroyed when this function ends, so the handler pointer is copied and
        // captured by value. The action is captured as well and passed as the sender, from which
        // the handler can read the tag.
        const TMenuHandler click = e.Click;
        connect(a, &QAction::triggered, this, [this, a, click] { RunHandler([&] { (this->*click)(a); }); });
      }
    }
  };
  const std::vector<TTopMenu> content = MenuContent();
  for (size_t i = 0; i < content.size(); ++i) {
    const TTopMenu& top = content[i];
    auto* menu = new QMenu(QString::fromUtf16(top.Caption), this);
    menu->setObjectName(QString::fromLatin1(top.Name));
    // MenuItem compares the name of the title's action, not that of the menu, so the action needs
    // the name as well.
    menu->menuAction()->setObjectName(QString::fromLatin1(top.Name));
    menu->menuAction()->setVisible(!top.Hidden);
    menu->menuAction()->setData(static_cast<int32_t>(i));
    fill(menu, top.Items);
    // Nothing may be skipped or reordered here: the refresh functions use the position in
    // HorizMenuItems as the index into MenuRefreshes.
    HorizMenuItems.push_back({menu->menuAction(), menu});
  }
  // Comes after the loop because the language items are created there.
  SetUpLanguageItems();
}

// Makes sure the content exists, then builds the bar once. The two steps have separate guards,
// since the content may already have been created on its own.
void TMainForm::CreateHorizMenuItems() {
  CreateMainMenuContent();
  if (MainMenu) return;
  MainMenu = new TMainMenuBar(PanelMainMenu);
  MainMenu->setObjectName(QStringLiteral("MainMenu"));
  // Keeps the bar inside the title panel on platforms such as macOS, where Qt would otherwise move
  // it to the system's menu bar.
  MainMenu->setNativeMenuBar(false);
  QFont f = MainMenu->font();
  f.setPointSize(10);
  MainMenu->setFont(f);
  if (auto* box = qobject_cast<QBoxLayout*>(PanelMainMenu->layout()))
    box->addWidget(MainMenu, 0, Qt::AlignVCenter);
  else if (QLayout* layout = PanelMainMenu->layout())
    layout->addWidget(MainMenu);
  const auto& refreshes = MenuRefreshes();
  for (size_t i = 0; i < HorizMenuItems.size(); ++i) {
    THorizMenuItem& item = HorizMenuItems[i];
    // addMenu returns the menu's own action, so the label keeps the name, visibility and index set
    // when the content was created.
    item.mLabel = MainMenu->addMenu(item.PopupMenu);
    item.PopupMenu->setFont(f);
    const auto refresh = refreshes[i];
    // aboutToShow is emitted before the menu appears, so the user sees the recomputed states at
    // once.
    if (refresh)
      connect(item.PopupMenu, &QMenu::aboutToShow, this, [this, refresh] { (this->*refresh)(); });
    if (item.mLabel->objectName() == QLatin1String("MainMenuEdit"))
      connect(item.mLabel, &QAction::triggered, this, [this, a = item.mLabel] { MainMenuEditClick(a); });
  }
}

// Looks through the menus in bar order: first the title, then the items under it at any depth,
// then the actions that open submenus. The first match wins, so names must be unique across the
// whole menu; null means no match.
QAction* TMainForm::MenuItem(const QString& Name) const {
  for (const THorizMenuItem& item : HorizMenuItems) {
    if (item.mLabel && item.mLabel->objectName() == Name) return item.mLabel;
    if (auto* a = item.PopupMenu->findChild<QAction*>(Name)) return a;
    for (QMenu* sub : item.PopupMenu->findChildren<QMenu*>())
      if (sub->menuAction()->objectName() == Name) return sub->menuAction();
  }
  return nullptr;
}

// Brings the states of one item up to date by refreshing the whole menu that holds it.
// ApplyCommandAvailability runs after the refresh, so it works on the fresh states and is not
// overwritten by them; it also runs for menus that have no refresh.
void TMainForm::RefreshMenusHolding(QAction* Item) {
  if (!Item) return;
  const auto& refreshes = MenuRefreshes();
  for (size_t i = 0; i < HorizMenuItems.size() && i < refreshes.size(); ++i) {
    QMenu* menu = HorizMenuItems[i].PopupMenu;
    // actions() lists just the menu's direct items; the search through the children adds those
    // inside submenus.
    const bool holds = menu->actions().contains(Item) || menu->findChildren<QAction*>().contains(Item);
    if (holds && refreshes[i]) (this->*refreshes[i])();
    if (holds) ApplyCommandAvailability(menu);
  }
}

// Refreshes the menus where some item has Key and returns whether there was one. AnyKeyed widens
// the refresh to every menu with a shortcut but does not change the result. By the keys in
// MenuContent, Ctrl+Z refreshes just the Edit menu, while AnyKeyed refreshes both File and Edit.
bool TMainForm::RefreshMenusForKey(const QKeySequence& Key, bool AnyKeyed) {
  bool owned = false;
  const auto& refreshes = MenuRefreshes();
  for (size_t i = 0; i < HorizMenuItems.size() && i < refreshes.size(); ++i) {
    QMenu* menu = HorizMenuItems[i].PopupMenu;
    bool holds = false, keyed = false;
    for (const QAction* a : menu->findChildren<QAction*>()) {
      const QList<QKeySequence> keys = a->shortcuts();
      keyed = keyed || !keys.isEmpty();
      holds = holds || keys.contains(Key);
    }
    owned = owned || holds;
    if (!holds && !(AnyKeyed && keyed)) continue;
    if (refreshes[i]) (this->*refreshes[i])();
    ApplyCommandAvailability(menu);
  }
  return owned;
}

// The states may date from the last time the menu was open, so they are recomputed before they are
// tested. False tells the caller that the item was not triggered.
bool TMainForm::MenuShortcutActivated(QAction* Item) {
  if (!Item) return false;
  RefreshMenusHolding(Item);
  if (!Item->isEnabled() || !Item->isVisible()) return false;
  Item->trigger();
  return true;
}

// isHidden() reports the panel's own state, so the start panel counts as visible even while a
// parent of it is not shown.
bool TMainForm::StartWindowVisible() const { return sPanelStart && !sPanelStart->isHidden(); }

// Exporting needs at least one clip, and a missing timeline counts as none. Saving depends on the
// start window alone, so an empty project can be saved.
void TMainForm::MainMenuFileDrawItem() {
  const bool clips = TimeLineEx && TimeLineEx->FrameList().Count() > 0;
  for (const char* name : {"MenuItemFileCreateAvi", "MenuItemFileCreateDVD", "MenuItemFileCreateHD",
                           "MenuItemFileCreateDevice", "MenuItemFileCreateInternet", "MenuItemFileCreateFormats",
                           "MenuItemExportProject"})
    SetItemEnabled(this, name, clips);
  for (const char* name : {"MenuItemFileSaveProject", "MenuItemFileSaveProjectAs"})
    SetItemEnabled(this, name, !StartWindowVisible());
  QAction* recent = MenuItem(QStringLiteral("MenuItemFileOpenRecentFiles"));
  // The submenu opens only when the editor finds recent projects and the submenu has entries.
  if (recent)
    recent->setEnabled(Editor && Editor->FoundRecentProjects() && recent->menu() &&
                       !recent->menu()->actions().isEmpty());
}

// Without a timeline it returns early, and every item of the menu keeps its state, undo and redo
// included.
void TMainForm::MainMenuEditDrawItem() {
  TTimeLineEx* tl = TimeLineEx;
  if (!tl) return;
  const bool clips = tl->FrameList().Count() > 0;
  const bool clipsSelected = tl->IsSelect() > 0;
  // Needs both a current clip and a selection; either can exist without the other.
  const bool selectedClip = tl->FrameIndex() != -1 && clipsSelected;
  const bool otherSelected =
      tl->IsLayersSelect() > 0 || tl->IsVideoLayersSelect() > 0 || tl->IsTracksSelect() > 0 || tl->IsRecordsSelect() > 0;
  const bool something = selectedClip || otherSelected;
  for (const char* name : {"MenuItemEditDouble", "MenuItemEditCut", "MenuItemEditCopyClpbrd"})
    SetItemEnabled(this, name, something);
  // Unlike cut, copy and duplicate, delete does not need a current clip: with clips selected and
  // FrameIndex() at -1 it stays enabled while those three depend on the other lanes.
  SetItemEnabled(this, "MenuItemEditDelete", (clips && clipsSelected) || otherSelected);
  for (const char* name : {"MenuItemEditSelectAll", "MenuItemEditClear"}) SetItemEnabled(this, name, clips);
  SetItemEnabled(this, "MenuItemEditDeSelect", clips && clipsSelected);
  SetItemEnabled(this, "MenuItemEditPaste", PasteEnabled());
  const int32_t index = tl->FrameIndex();
  // With 5 clips, index 0 allows only the move to the end (0 < 4) and index 4 only the move to the
  // beginning. A single clip allows neither.
  SetItemEnabled(this, "MenuItemEditMoveBegin", index >= 1 && clipsSelected);
  SetItemEnabled(this, "MenuItemEditMoveEnd",
                 index >= 0 && index < tl->FrameList().Count() - 1 && clipsSelected);
  const TVideoItemType type = selectedClip ? ClipType(CurrentClipOf(tl)) : tiNone;
  // Rotation applies to a selected video or photo clip, or to a selected video layer with a
  // current index.
  const bool rotate = (selectedClip && (type == tiVideo || type == tiPhoto)) ||
                      (tl->IsVideoLayersSelect() > 0 && tl->VideoLayerIndex() != -1);
  for (const char* name : {"MenuItemEditRotateLeft", "MenuItemEditRotateRight"}) SetItemEnabled(this, name, rotate);
  // Undo and redo follow the history, and stay off while an edit holds it open.
  const THistorySPManager* history = HistoryManager.get();
  // A null manager makes this false, and the && in the two lines below then stops before the
  // pointer is used.
  const bool historyFree = history && !history->Locked() && FEditRunsOpen <= 0;
  SetItemEnabled(this, "MenuItemUndo", historyFree && history->UndoActive());
  SetItemEnabled(this, "MenuItemRedo", historyFree && history->RedoActive());
}

// Runs the same refresh as opening the menu, so the states agree whichever signal arrives.
void TMainForm::MainMenuEditClick(QAction*) { MainMenuEditDrawItem(); }

// Tests the cases in order: nothing can be pasted over the start window, then plain text for the
// focused memo, then project data. The text test comes first because ordinary text need not read
// as project data.
bool TMainForm::PasteEnabled() {
  if (StartWindowVisible()) return false;
  // Text goes into the text page's memo while it has the focus.
  auto* memo = findChild<QWidget*>(QStringLiteral("MemoText"));
  QClipboard* clipboard = QApplication::clipboard();
  if (memo && memo->hasFocus() && clipboard && !clipboard->text().isEmpty()) return true;
  // Any exception while the clipboard is read becomes "nothing to paste" and does not escape into
  // the opening of a menu or the handling of a key.
  try {
    TProjectStream stream;
    if (!stream.LoadFromClipboard()) return false;
    TElementDocXML* root = stream.GetRoot();
    // Copied data that does not read back is not offered.
    if (!root) return false;
    const bool clips = TimeLineEx && TimeLineEx->FrameList().Count() > 0;
    // A copied CutLayer needs at least one clip in the project; data with another root name is
    // accepted on an empty timeline too.
    if (root->Name() == QStringLiteral("CutLayer") && !clips) return false;
    return true;
  } catch (...) {
    return false;
  }
}

// Transitions and music need a valid current clip, but it need not be selected. Adding material
// needs only that the start window is closed, and overlaying a video needs at least one clip.
void TMainForm::MainMenuProjectDrawItem() {
  const bool clips = TimeLineEx && TimeLineEx->FrameList().Count() > 0;
  for (const char* name : {"MenuItemProjectSelectEffect", "MenuItemProjectMusic"})
    SetItemEnabled(this, name, clips && CurrentClipIndexOf(TimeLineEx) != -1);
  for (const char* name : {"MenuItemProjectAddVideo", "MenuItemProjectAddTitle", "MenuItemProjectAddFootage",
                           "MenuItemProjectRatio"})
    SetItemEnabled(this, name, !StartWindowVisible());
  SetItemEnabled(this, "MenuItemProjectAddVideoLayer", clips);
}

void TMainForm::MainMenuVideoDrawItem() {
  try {
    TTimeLineEx* tl = TimeLineEx;
    if (!tl) return;
    const bool clips = tl->FrameList().Count() > 0;
    const bool clipsSelected = tl->IsSelect() > 0;
    const bool selectedClip = tl->FrameIndex() != -1 && clipsSelected;
    const TVideoItem* clip = CurrentClipOf(tl);
    const TVideoItemType type = ClipType(clip);
    // Speed follows the current clip even if it is not selected, whereas volume below also needs a
    // selection and at least one audio stream.
    SetItemEnabled(this, "MenuItemSpeed", type == tiVideo);
    // The cast gives null both for no clip and for a clip that is not a file, so the one test of
    // file covers both.
    const auto* file = dynamic_cast<const TVideoItemFile*>(clip);
    SetItemEnabled(this, "MenuItemVolume", clipsSelected && type == tiVideo && file && file->AudioStreamCount() >= 1);
    for (const char* name : {"MenuItemVideoCut", "MenuItemVideoEffect", "MenuItemVideoPLX", "MenuItemVideoUpdate"})
      SetItemEnabled(this, name, clip != nullptr);
    for (const char* name : {"MenuItemVideoAddVideoLayer", "MenuItemVideoAudioCollection"})
      SetItemEnabled(this, name, clips);
    const bool tracks = tl->IsTracksSelect() > 0 || tl->IsRecordsSelect() > 0;
    // A title clip has no file information to show here, but a selected track or recording enables
    // the item by itself, whatever the current clip is.
    SetItemEnabled(this, "MenuItemInfoFile", (clipsSelected && clip && type != tiTitle) || tracks);
    bool censor = selectedClip && (type == tiVideo || type == tiPhoto);
    // When no suitable clip is selected, the active picture layer decides. A video needs a
    // selected video layer; other pictures need a selected layer and must not be animated. A GIF
    // of 12 frames therefore fails the second test, while a still picture with one frame passes
    // it.
    if (!censor && PlxProjectView) {
      if (auto* picture = dynamic_cast<TPlxLayerPicture*>(PlxProjectView->GetActiveLayer())) {
        const TPlxImage* image = picture->Image();
        const bool video = image && image->IsVideo();
        const bool animated = image && image->GifFrames().size() > 1;
        censor = (video && tl->IsVideoLayersSelect() > 0) || (!animated && tl->IsLayersSelect() > 0);
      }
    }
    SetItemEnabled(this, "MenuItemCensor", censor);
    // ClipToolAvailable is asked only when a clip is selected.
    SetItemEnabled(this, "MI_PanZoomSetup", selectedClip && ClipToolAvailable(QStringLiteral("MI_PanZoomSetup")));
  } catch (...) {
    // A refresh that fails leaves the items as they were.
  }
}

void TMainForm::MenuItemHelpClick(QAction* Sender) {
  if (!Sender) return;
  QString address;
  // The numbers are the tags given in MenuContent, not positions: the first item of the Help menu
  // has tag 2. Data that is not a number reads as 0 and ends in the default branch.
  switch (Sender->data().toInt()) {
    case 1: address = SiteURL(); break;
    case 2: address = TutorialURL(); break;
    case 3: address = SupportURL(); break;
    default: return;
  }
  // Without the site's address there is nothing to open.
  if (!address.isEmpty()) OpenURL(address);
}

// Ignores its argument and looks the action up by name, so the same sender is passed on whoever
// calls this.
void TMainForm::MenuItemProjectAddVideoClick(QAction*) {
  TimeLineDblClickHintFrame(MenuItem(QStringLiteral("MenuItemProjectAddVideo")));
}

void TMainForm::MenuItemProjectAddTitleClick(QAction*) {
  // The menu's refresh disables this item while the start window shows; the check covers calls
  // that arrive without that refresh.
  if (StartWindowVisible()) CloseStartWindow();
  ButtonTitlesClick();
}

void TMainForm::MenuItemProjectAddFootageClick(QAction*) {
  if (StartWindowVisible()) CloseStartWindow();
  // The import page is requested first, and the footage is added to the media panel after that.
  ButtonImportFilesClick();
  MediaPanelAddFootages();
}
