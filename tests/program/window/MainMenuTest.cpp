// The main menu: its content, the enabled states its refreshes give on a timeline in known states,
// Paste against the clipboard, the keys and the help items.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSet>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <map>

#include "program/window/Main.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "program/MainWindowClips.h"
#include "foundation/ContainerStream.h"
#include "foundation/Localization.h"
#include "platform/base/Registry.h"
#include "controls/ImageButton.h"
#include "support/DesktopSupport.h"
#include "support/MainWindowSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"

namespace {

QAction* Item(const TMainForm& F, const char* Name) {
  QAction* a = F.MenuItem(QString::fromLatin1(Name));
  EXPECT_NE(a, nullptr) << Name;
  return a;
}

TEST(MainMenu, BarHoldsTheContentWithNamesTagsChecksAndKeys) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  ASSERT_NE(F.MainMenu, nullptr);
  EXPECT_FALSE(F.MainMenu->isNativeMenuBar());
  EXPECT_EQ(F.MainMenu->parentWidget(), F.PanelMainMenu);
  ASSERT_EQ(F.HorizMenuItems.size(), 7u);
  QStringList titles, hidden;
  for (const auto& item : F.HorizMenuItems) {
    ASSERT_NE(item.PopupMenu, nullptr);
    EXPECT_EQ(item.mLabel, item.PopupMenu->menuAction());
    EXPECT_TRUE(F.MainMenu->actions().contains(item.mLabel));
    (item.mLabel->isVisible() ? titles : hidden) << item.mLabel->text();
  }
  EXPECT_EQ(titles, (QStringList{"Файл", "Правка", "Проект", "Видео", "Инструменты", "Справка"}));
  EXPECT_EQ(hidden, QStringList{"Настройки"});
  EXPECT_EQ(F.MainMenu->font().pointSize(), 10);

  struct TCase {
    const char* Name;
    const char16_t* Caption;
    int32_t Tag;
    bool Checkable, Visible, Enabled;
    const char* Keys;
  };
  const TCase cases[] = {
      {"MI_NewProject", u"Новый проект", 0, false, true, true, "Ctrl+N"},
      {"MenuItemFileOpenProject", u"Открыть проект", 0, false, true, true, "Ctrl+O"},
      {"MenuItemFileSaveProject", u"Сохранить проект", 0, false, true, true, "Ctrl+S"},
      {"MenuItemFileSaveProjectAs", u"Сохранить проект как...", 0, false, true, true, "Ctrl+Shift+S"},
      {"MenuItemFileCreateAvi", u"Сохранить как AVI-видеофайл", 0, false, true, true, ""},
      {"MenuItemFileCreateFormats", u"Сохранить видео в других форматах", 5, false, true, true, ""},
      {"MenuItemRecent9", u"9", 9, false, true, true, ""},
      {"MenuItemUndo", u"Отменить", 0, false, true, false, "Ctrl+Z"},
      {"MenuItemRedo", u"Повторить", 0, false, true, false, "Ctrl+R, Ctrl+Shift+Z"},
      {"MenuItemEditCopyClpbrd", u"Копировать", 0, false, true, true, "Ctrl+C"},
      {"MenuItemEditPaste", u"Вставить", 0, false, true, true, "Ctrl+V"},
      {"MenuItemProjectMusic", u"Музыка проекта", 0, false, false, false, ""},
      {"MenuItemProjectRatio16x9", u"16:9   YouTube", 0, false, true, true, ""},
      {"MenuItemVideoCut", u"Обрезать видео", 0, false, false, false, ""},
      {"MenuItemVideoAddVideoLayer", u"Эффект “Картинка в картинке”", 0, false, true, true, ""},
      {"MenuItemDeinterlacing", u"Убирать полосы при воспроизведении (деинтерлейсинг)", 0, true, true, true, ""},
      {"MenuItemFilePreview", u"Предпросмотр файлов при добавлении в проект", 0, true, false, false, ""},
      {"MI_CaptureWeb", u"Запись видео с веб-камеры", 0, false, true, false, ""},
      {"MI_TextToSpeech", u"Озвучка с помощью нейросети", 0, false, true, true, ""},
      {"MI_Grabix", u"Захват видео с экрана", 0, false, false, false, ""},
      {"MI_German", u"Немецкий", 0, true, true, true, ""},
      {"MenuItemHelpOnline", u"Онлайн учебник", 2, false, true, false, ""},
      {"MenuItemHelpSite", u"Сайт программы", 1, false, true, false, ""},
      {"MenuItemHelpSupport", u"Техническая поддержка", 3, false, true, false, ""},
      {"MI_Odnokl", u"Одноклассники", 0, false, true, false, ""},
  };
  // A hidden item counts as disabled; the items of commands not built yet, and the help pages
  // without a web address, are greyed.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QAction* a = Item(F, c.Name);
    if (!a) continue;
    EXPECT_EQ(a->text(), QString::fromUtf16(c.Caption));
    EXPECT_EQ(a->data().toInt(), c.Tag);
    EXPECT_EQ(a->isCheckable(), c.Checkable);
    EXPECT_EQ(a->isVisible(), c.Visible);
    EXPECT_EQ(a->isEnabled(), c.Enabled);
    QStringList keys;
    for (const QKeySequence& k : a->shortcuts()) keys << k.toString();
    EXPECT_EQ(keys.join(QStringLiteral(", ")), QString::fromLatin1(c.Keys));
  }
  EXPECT_FALSE(Item(F, "MenuItemDeinterlacing")->isChecked());
  // The order of a menu as laid out, separators as "-".
  QStringList project;
  for (QAction* a : F.MenuItem(QStringLiteral("MenuItemProjectRatio"))->menu()->actions())
    project << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
  EXPECT_EQ(project, (QStringList{"MenuItemProjectRatioAuto", "MenuItemProjectRatio16x9", "MenuItemProjectRatio4x3",
                                  "-", "MenuItemProjectRatio1x1", "MenuItemProjectRatio9x16",
                                  "MenuItemProjectRatioXxY"}));
}

// The items exist before the creation steps run: the player set takes the deinterlacing check, and
// the bar is built later from the same items.
TEST(MainMenu, CreationReadsTheDeinterlacingCheckBeforeTheBarIsBuilt) {
  bool barBefore = true, itemFound = false;
  TMainForm::CreateStepProbe = [&](int32_t Step) {
    if (Step != 26 || !MainForm) return;
    barBefore = MainForm->MainMenu != nullptr;
    if (QAction* item = MainForm->MenuItem(QStringLiteral("MenuItemDeinterlacing"))) {
      itemFound = true;
      item->setChecked(true);
    }
  };
  TMainWindowClips W;
  TMainForm::CreateStepProbe = nullptr;
  EXPECT_FALSE(barBefore);
  EXPECT_TRUE(itemFound);
  ASSERT_NE(W.Form->FFPlayers, nullptr);
  EXPECT_TRUE(W.Form->FFPlayers->Deinterlace());
  EXPECT_NE(W.Form->MainMenu, nullptr);
  EXPECT_TRUE(W.Form->MenuItem(QStringLiteral("MenuItemDeinterlacing"))->isChecked());
}

// The refreshes on a timeline in known states: each row lists the items enabled among those checked.
TEST(MainMenu, EnabledStatesFollowTheTimeline) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  const QStringList checked{
      "MenuItemFileCreateAvi",     "MenuItemExportProject",       "MenuItemFileSaveProject",
      "MenuItemEditDouble",        "MenuItemEditCut",             "MenuItemEditCopyClpbrd",
      "MenuItemEditDelete",        "MenuItemEditSelectAll",       "MenuItemEditClear",
      "MenuItemEditDeSelect",      "MenuItemEditMoveBegin",       "MenuItemEditMoveEnd",
      "MenuItemEditRotateLeft",    "MenuItemProjectSelectEffect", "MenuItemProjectAddVideo",
      "MenuItemProjectRatio",      "MenuItemProjectAddVideoLayer", "MenuItemSpeed",
      "MenuItemVolume",            "MenuItemVideoEffect",         "MenuItemVideoAddVideoLayer",
      "MenuItemInfoFile",          "MenuItemCensor"};
  auto enabled = [&] {
    F.MainMenuFileDrawItem();
    F.MainMenuEditDrawItem();
    F.MainMenuProjectDrawItem();
    F.MainMenuVideoDrawItem();
    QStringList on;
    for (const QString& name : checked)
      if (F.MenuItem(name)->isEnabled()) on << name;
    return on;
  };
  const QStringList withClips{"MenuItemFileCreateAvi", "MenuItemExportProject", "MenuItemFileSaveProject",
                              "MenuItemEditSelectAll", "MenuItemEditClear", "MenuItemProjectAddVideo",
                              "MenuItemProjectRatio", "MenuItemProjectAddVideoLayer", "MenuItemVideoAddVideoLayer"};
  const QStringList clipSelected{"MenuItemEditDouble", "MenuItemEditCut", "MenuItemEditCopyClpbrd",
                                 "MenuItemEditDelete", "MenuItemEditDeSelect", "MenuItemProjectSelectEffect",
                                 "MenuItemVideoEffect", "MenuItemInfoFile"};
  auto sorted = [](QStringList L) {
    L.sort();
    return L;
  };

  SCOPED_TRACE("empty");
  EXPECT_EQ(sorted(enabled()),
            sorted({"MenuItemFileSaveProject", "MenuItemProjectAddVideo", "MenuItemProjectRatio"}));

  W.AddClip(tiVideo, 1);
  W.AddClip(tiPhoto);
  W.AddClip(tiTitle);
  W.AddClip(tiVideo, 0);
  W.SelectClip(-1);
  EXPECT_EQ(sorted(enabled()), sorted(withClips)) << "clips, none selected";

  W.SelectClip(0);  // the first clip, a video with sound
  EXPECT_EQ(sorted(enabled()),
            sorted(withClips + clipSelected +
                   QStringList{"MenuItemEditMoveEnd", "MenuItemEditRotateLeft", "MenuItemSpeed", "MenuItemVolume",
                               "MenuItemCensor"}))
      << "first clip";

  W.SelectClip(1);  // a photo in the middle
  EXPECT_EQ(sorted(enabled()),
            sorted(withClips + clipSelected +
                   QStringList{"MenuItemEditMoveBegin", "MenuItemEditMoveEnd", "MenuItemEditRotateLeft",
                               "MenuItemCensor"}))
      << "photo";

  W.SelectClip(2);  // a title: no rotation, censorship or file information
  QStringList title = withClips + clipSelected + QStringList{"MenuItemEditMoveBegin", "MenuItemEditMoveEnd"};
  title.removeAll("MenuItemInfoFile");
  EXPECT_EQ(sorted(enabled()), sorted(title)) << "title";

  W.SelectClip(3);  // the last clip, a video without sound
  EXPECT_EQ(sorted(enabled()),
            sorted(withClips + clipSelected +
                   QStringList{"MenuItemEditMoveBegin", "MenuItemEditRotateLeft", "MenuItemSpeed", "MenuItemCensor"}))
      << "last clip, silent video";

  W.SelectClip(-1);
  W.AddMusic(true);  // only a music track selected
  EXPECT_EQ(sorted(enabled()),
            sorted(withClips + QStringList{"MenuItemEditDouble", "MenuItemEditCut", "MenuItemEditCopyClpbrd",
                                           "MenuItemEditDelete", "MenuItemInfoFile"}))
      << "music track";

  F.sPanelStart->show();  // the start window takes the project commands away
  const QStringList start = enabled();
  for (const char* name : {"MenuItemFileSaveProject", "MenuItemProjectAddVideo", "MenuItemProjectRatio"})
    EXPECT_FALSE(start.contains(QString::fromLatin1(name))) << name;
  F.sPanelStart->hide();
}

// Paste: copied clips are offered, copied layers only with clips to lay them over; bytes that do not
// read back as a container, and no data at all, are not.
TEST(MainMenu, PasteFollowsTheClipboard) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  auto copy = [](const QString& Root) {
    TProjectStream ps;
    ps.AddElementXML(Root);
    ps.FlushXML();
    ps.CopyToClipboard();
  };
  auto paste = [&] {
    F.MainMenuEditDrawItem();
    return F.MenuItem(QStringLiteral("MenuItemEditPaste"))->isEnabled();
  };
  QGuiApplication::clipboard()->clear();
  EXPECT_FALSE(paste());
  copy(QStringLiteral("CutLayer"));
  EXPECT_FALSE(paste());
  copy(QStringLiteral("Clips"));
  EXPECT_TRUE(paste());
  auto* junk = new QMimeData;
  junk->setData(ContainerMimeType, QByteArray("\xff\xff\xff\x7f garbage", 12));
  QGuiApplication::clipboard()->setMimeData(junk);
  EXPECT_FALSE(paste());
  W.AddClip(tiPhoto);
  copy(QStringLiteral("CutLayer"));
  EXPECT_TRUE(paste());
  F.sPanelStart->show();
  EXPECT_FALSE(paste());
  F.sPanelStart->hide();
  QGuiApplication::clipboard()->clear();
}

// A key runs its menu's refresh first and fires only an enabled item; a state left stale by an
// earlier refresh never fires a command.
TEST(MainMenu, KeysFireOnlyEnabledItems) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  F.show();
  F.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
  QAction* selectAll = Item(F, "MenuItemEditSelectAll");
  QAction* undo = Item(F, "MenuItemUndo");
  QSignalSpy selectAllFired(selectAll, &QAction::triggered);
  QSignalSpy undoFired(undo, &QAction::triggered);
  auto press = [&](Qt::Key K, Qt::KeyboardModifiers M = Qt::ControlModifier) {
    QTest::keyClick(&F, K, M);
    QCoreApplication::processEvents();
  };
  press(Qt::Key_A);
  EXPECT_EQ(selectAllFired.count(), 0);
  W.AddClip(tiPhoto);
  press(Qt::Key_A);
  EXPECT_EQ(selectAllFired.count(), 1);
  // Enabled by a refresh, then the clips go: the key refreshes again and does nothing.
  F.MainMenuEditDrawItem();
  ASSERT_TRUE(selectAll->isEnabled());
  W.TimeLine().DelFrame(0);
  press(Qt::Key_A);
  EXPECT_EQ(selectAllFired.count(), 1);
  EXPECT_FALSE(selectAll->isEnabled());
  // Undo and redo follow the history: off until it has a step, off while an edit holds it open
  // or a command has it locked, whatever an earlier refresh left.
  ASSERT_NE(F.HistoryManager, nullptr);
  QAction* redo = Item(F, "MenuItemRedo");
  QSignalSpy redoFired(redo, &QAction::triggered);
  undo->setEnabled(true);
  press(Qt::Key_Z);
  EXPECT_EQ(undoFired.count(), 0);
  EXPECT_FALSE(undo->isEnabled());
  press(Qt::Key_R);
  EXPECT_EQ(redoFired.count(), 0);
  F.HistoryManager->AddRecord(thssrtStandard);
  F.HistoryManager->AddRecord(thssrtStandard);
  F.FEditRunsOpen = 1;
  press(Qt::Key_Z);
  EXPECT_EQ(undoFired.count(), 0);
  F.FEditRunsOpen = 0;
  F.HistoryManager->Lock();
  press(Qt::Key_Z);
  EXPECT_EQ(undoFired.count(), 0);
  F.HistoryManager->Unlock();
  press(Qt::Key_Z);
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(undoFired.count(), 2);
  // The two undone steps are there to redo.
  ASSERT_TRUE(F.HistoryManager->RedoActive());
  press(Qt::Key_R);
  press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(redoFired.count(), 2);
  F.FEditRunsOpen = 2;
  F.MainMenuEditClick(F.MenuItem(QStringLiteral("MainMenuEdit")));
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
  F.FEditRunsOpen = 0;
  // A hidden item fires from no key either.
  EXPECT_FALSE(F.MenuShortcutActivated(Item(F, "MenuItemProjectMusic")));
}

// The help items open the site's pages; without the site's address nothing opens.
TEST(MainMenu, HelpItemsOpenTheSitePages) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  const QString root = MakeTestDir(QStringLiteral("menu-help"));
  const QString savedRegistry = TRegistry::FileName();
  TRegistry::SetFileName(root + QStringLiteral("reg.conf"));
  TUrlCatcher urls({QStringLiteral("https"), QStringLiteral("http")});
  for (const char* name : {"MenuItemHelpSite", "MenuItemHelpOnline", "MenuItemHelpSupport"})
    Item(F, name)->trigger();
  EXPECT_TRUE(urls.Urls.isEmpty());
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\") + HostsGroup, true));
    reg.WriteString(QStringLiteral("Site"), QStringLiteral("https://site.example/"));
    reg.CloseKey();
  }
  // The menu opens: its items follow the address now set.
  if (auto* menu = qobject_cast<QMenu*>(Item(F, "MenuItemHelpSite")->parent())) emit menu->aboutToShow();
  for (const char* name : {"MenuItemHelpSite", "MenuItemHelpOnline", "MenuItemHelpSupport"})
    Item(F, name)->trigger();
  QAction other;
  other.setData(7);
  F.MenuItemHelpClick(&other);
  F.MenuItemHelpClick(nullptr);
  QStringList opened;
  for (const QUrl& u : urls.Urls) opened << u.toString();
  EXPECT_EQ(opened, (QStringList{SiteURL(), TutorialURL(), SupportURL()}));
  EXPECT_TRUE(opened.value(1).endsWith(QStringLiteral("tutorial.php")));
  EXPECT_TRUE(opened.value(2).endsWith(QStringLiteral("support.php")));
  TRegistry::SetFileName(savedRegistry);
}

// The add items: titles open the titles page, footage the files page, each closing the start window.
TEST(MainMenu, AddItemsOpenTheirPages) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  F.sPanelStart->show();
  Item(F, "MenuItemProjectAddTitle")->trigger();
  EXPECT_EQ(F.ActivePageIndex(), 1);
  EXPECT_TRUE(F.sPanelStart->isHidden());
  F.sPanelStart->show();
  Item(F, "MenuItemProjectAddFootage")->trigger();
  EXPECT_EQ(F.ActivePageIndex(), 0);
  EXPECT_TRUE(F.sPanelStart->isHidden());
}

// Every key of the window has one owner: the menu item that shows it (the player's K and L have
// shortcuts of their own). A second object holding the same key makes Qt drop the press.
TEST(MainMenu, EveryKeyOfTheWindowHasOneOwner) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  std::map<QString, QStringList> owners;
  for (const QAction* a : F.findChildren<QAction*>())
    for (const QKeySequence& k : a->shortcuts()) owners[k.toString()] << a->objectName();
  for (const QShortcut* s : F.findChildren<QShortcut*>())
    for (const QKeySequence& k : s->keys()) owners[k.toString()] << s->objectName();
  for (const auto& [key, names] : owners) EXPECT_EQ(names.size(), 1) << key.toStdString() << ": " << names.join(u' ').toStdString();
  const std::pair<const char*, const char*> cases[] = {
      {"Ctrl+N", "MI_NewProject"},        {"Ctrl+O", "MenuItemFileOpenProject"},
      {"Ctrl+S", "MenuItemFileSaveProject"}, {"Ctrl+Shift+S", "MenuItemFileSaveProjectAs"},
      {"Ctrl+Q", "MenuItemFileExit"},     {"Ctrl+Z", "MenuItemUndo"},
      {"Ctrl+R", "MenuItemRedo"},         {"Ctrl+Shift+Z", "MenuItemRedo"},
      {"Ctrl+X", "MenuItemEditCut"},      {"Ctrl+C", "MenuItemEditCopyClpbrd"},
      {"Ctrl+V", "MenuItemEditPaste"},    {"Ctrl+A", "MenuItemEditSelectAll"},
      {"K", "KeyPlayerPause"},            {"L", "KeyPlayerPlay"},
  };
  for (const auto& [key, owner] : cases) EXPECT_EQ(owners[QString::fromLatin1(key)], QStringList{QString::fromLatin1(owner)}) << key;
  // The menu items' keys act in the whole window, wherever its focus is.
  for (const char* name : {"MenuItemUndo", "MenuItemRedo", "MenuItemEditPaste"})
    EXPECT_EQ(Item(F, name)->shortcutContext(), Qt::WindowShortcut) << name;
}

// The messages Qt writes while it lives.
class TQtMessages {
public:
  TQtMessages() { FPrevious = qInstallMessageHandler(&TQtMessages::Handle); }
  ~TQtMessages() { qInstallMessageHandler(FPrevious); }
  TQtMessages(const TQtMessages&) = delete;
  static QStringList& Seen() {
    static QStringList S;
    return S;
  }

private:
  static void Handle(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
    Seen() << Text;
    if (FPrevious) FPrevious(Type, Context, Text);
  }
  static inline QtMessageHandler FPrevious = nullptr;
};

class MainMenuKeys : public TWindowProjectTest {
protected:
  static QString File() {
    static const QString F = GenerateProjectFile(TestRootDir() + QStringLiteral("mainmenukeys/"),
                                                 TProjectShape::ClipsOnly(3), QStringLiteral("keys.prjnsp"));
    return F;
  }
};

// Ctrl+Z undoes a deleted clip with the timeline, the menu bar or the preview's button focused, and
// Ctrl+Shift+Z redoes it; Qt finds no second owner of either key.
TEST_F(MainMenuKeys, UndoAndRedoKeysActWhereverTheFocusIs) {
  OpenProject(File(), 3);
  W->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(W.get()));
  TQtMessages Messages;
  TQtMessages::Seen().clear();
  const std::pair<const char*, QWidget*> cases[] = {
      {"timeline", W->TimeLineEx}, {"menu bar", W->MainMenu}, {"play button", W->ButtonPlay}};
  for (const auto& [name, focus] : cases) {
    SCOPED_TRACE(name);
    ASSERT_NE(focus, nullptr);
    const QStringList before = ProjectModel(*W->Editor);
    SelectOnlyClip(1);
    W->TimeLineDeleteSelectedObjects();
    ASSERT_EQ(W->Editor->Count(), 2);
    const QStringList after = ProjectModel(*W->Editor);
    focus->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == focus; }));
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(SameProject(*W->Editor, before));
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(SameProject(*W->Editor, after));
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(SameProject(*W->Editor, before));
  }
  EXPECT_TRUE(TQtMessages::Seen().filter(QStringLiteral("Ambiguous")).isEmpty()) << TQtMessages::Seen().join(u'\n').toStdString();
}

}  // namespace
