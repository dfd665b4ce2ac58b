// The main window's members that later areas of the window build out; here each does the least its
// callers need.
#include <QAction>
#include <QMenu>
#include <QWidget>
#include <array>

#include "Main.h"
#include "engine/media/ConversionTypes.h"
#include "engine/preview/Players.h"
#include "engine/project/StoryboardThumbnails.h"
#include "controls/ImageButton.h"
#include "foundation/AppLog.h"
#include "foundation/Localization.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Label.h"

// ---- Previews, panels and windows the pages and the menu reach; nothing yet ----
void TMainForm::PageHintTimer(TTimer* Timer) {
  if (Timer && Timer == TimerTransitionHint) return TimerTransitionHintTimer();
  if (Timer && Timer == TimerEffectsHint) {
    TimerEffectsHintTimer();
    return;
  }
  if (Timer && Timer == TimerTitlesHint) return TimerTitlesHintTimer();
  if (Timer && Timer == TimerTextTitlesHint) return TimerTextTitlesHintTimer();
  if (Timer) Timer->SetEnabled(false);
}

// ---- Menu commands; nothing yet ----
void TMainForm::MI_NewProjectClick(QAction*) { MI_NewProjectClick(false); }
void TMainForm::ItemNewWizardProjectClick(QAction*) { NewWizardProject(); }
void TMainForm::ItemNewWizardPostcardClick(QAction* Sender) {
  NewWizardPostcard(Sender && Sender->objectName() == QLatin1String("MI_VideoCardNew") ? QStringLiteral("MenuTools")
                                                                                      : QStringLiteral("Menu"));
}
void TMainForm::MenuItemFileOpenProjectClick(QAction*) { MenuItemFileOpenProjectClick(); }
void TMainForm::MenuItemFileOpenRecentClick(QAction* Sender) { MenuItemFileOpenRecentFilesLoadClick(Sender); }
void TMainForm::MenuItemFileSaveProjectClick(QAction*) { MenuItemFileSaveProjectClick(true); }
void TMainForm::MenuItemFileSaveProjectAsClick(QAction*) { MenuItemFileSaveProjectAsClick(true); }
void TMainForm::MenuItemProjectSelectEffectClick(QAction*) { ButtonTransitionsClick(); }
void TMainForm::MenuItemProjectMusicClick(QAction*) {}
void TMainForm::MenuItemVideoCutClick(QAction*) {}
void TMainForm::MenuItemFilePreviewClick(QAction*) {}
void TMainForm::MI_VideoCardNewClick(QAction*) { NewWizardPostcard(QStringLiteral("MenuTools")); }
void TMainForm::MI_VideoCardOldClick(QAction*) {}
void TMainForm::MI_CaptureWebClick(QAction*) {}
void TMainForm::MI_YouTubeClick(QAction*) { MI_YouTubeClick(); }
void TMainForm::MI_SocialNetworkClick(QAction* Sender) {
  if (Sender && Sender->objectName() == QLatin1String("MI_VK"))
    MI_VKClick();
  else if (Sender && Sender->objectName() == QLatin1String("MI_Odnokl"))
    MI_OdnoklClick();
}

// ---- Commands not built yet ----
// The menu items, tool buttons and pop-up items whose handler is one of the stand-ins above (or
// that have no handler yet), by object name, with the stand-in each would run: CommandWindowAvailable
// answers False for them, so they stay greyed and never ask a question on the way to nothing. The
// change that builds a command removes its name here; a command whose window is still missing keeps
// it.
namespace {

const char* const CommandsNotBuilt[] = {
    // File menu
    "MenuItemFileCreateDVD",  // MenuItemFileCreateClick: no disc writer
    // Tools menu
    "MI_VideoCardOld", "MI_CaptureWeb",
    // Hidden for good: the layout hides these items and they carry no action. They stay greyed as
    // well, so that none could ever be a click that does nothing.
    "MenuItemProjectMusic", "MenuItemVideoCut", "MenuItemFilePreview", "MI_Grabix", "PopupMenuTimeLineLanguage",
    "PopupMenuTimeLineSetGroupToReplace", "PopupMenuTimeLineSetAutoCrop", "ItemLayerSetGroupToReplace",
    "ItemLayerSetAutoCrop", "ItemVideoLayerSetGroupToReplace", "ItemVideoLayerSetAutoCrop",
};

// A latch marks what the availability greyed, so that it comes back once the command is there.
const char* const NotBuiltLatch = "CommandNotAvailable";

}  // namespace

bool TMainForm::CommandWindowAvailable(const QString& Name) const {
  if (EveryCommandBuilt) return true;
  for (const char* N : CommandsNotBuilt)
    if (Name == QLatin1String(N)) return false;
  // The clip tools: while a tool's window is missing its commands have nothing to show.
  if (!ClipToolAvailable(Name)) return false;
  // The wizards: each kind's commands only while a wizard of that kind is registered (the start
  // window's and the media panel's postcard buttons ask by "ItemNewWizardPostcard").
  if (Name == QLatin1String("ItemNewWizardProject")) return WizardFactory.Has(wkSlideshow);
  if (Name == QLatin1String("ItemNewWizardPostcard") || Name == QLatin1String("MI_VideoCardNew"))
    return WizardFactory.Has(wkPostcard);
  // Help pages: only with the site's address.
  if (Name == QLatin1String("MenuItemHelpOnline")) return !TutorialURL().isEmpty();
  if (Name == QLatin1String("MenuItemHelpSite")) return !SiteURL().isEmpty();
  if (Name == QLatin1String("MenuItemHelpSupport")) return !SupportURL().isEmpty();
  if (Name == QLatin1String("MI_YouTube")) return !YouTubeCommunityURLs()[2].isEmpty();
  if (Name == QLatin1String("MI_VK")) return !VKCommunityURLs()[2].isEmpty();
  if (Name == QLatin1String("MI_Odnokl")) return !OKCommunityURL().isEmpty();
  return true;
}

void TMainForm::ApplyCommandAvailability(QMenu* Menu) {
  if (!Menu) return;
  for (QAction* A : Menu->actions()) {
    if (A->isSeparator()) continue;
    bool Available = true;
    if (QMenu* Sub = A->menu()) {
      // A submenu whose items are all greyed is greyed itself.
      ApplyCommandAvailability(Sub);
      bool Any = false;
      for (QAction* C : Sub->actions()) Any = Any || (!C->isSeparator() && C->isVisible() && C->isEnabled());
      Available = Any && CommandWindowAvailable(A->objectName());
      if (!Available && A->isEnabled()) {
        A->setEnabled(false);
        A->setProperty(NotBuiltLatch, true);
      } else if (Available && A->property(NotBuiltLatch).toBool()) {
        A->setEnabled(true);
        A->setProperty(NotBuiltLatch, false);
      }
      continue;
    }
    Available = CommandWindowAvailable(A->objectName());
    if (!Available) {
      A->setEnabled(false);
      A->setProperty(NotBuiltLatch, true);
    } else if (A->property(NotBuiltLatch).toBool()) {
      A->setEnabled(true);
      A->setProperty(NotBuiltLatch, false);
    }
  }
}

void TMainForm::ApplyCommandAvailability() {
  // The window's own buttons, at any depth (as findChildren finds them), from the buttons that exist.
  const auto Own = [this](const QObject* B) {
    for (const QObject* O = B->parent(); O; O = O->parent())
      if (O == this) return true;
    return false;
  };
  // Read where it stands: a button that a disabled one's code frees is never met afterwards.
  const std::vector<TImageButton*>& Buttons = TImageButton::Existing();
  for (size_t i = 0; i < Buttons.size(); ++i)
    if (TImageButton* B = Buttons[i]; !CommandWindowAvailable(B->objectName()) && Own(B)) B->setEnabled(false);
}

void TMainForm::InstallCommandAvailability() {
  // The menus: greyed now and after each refresh of their states (connected last, so it runs after
  // the refresh connected when the menu was made). The buttons: now, and after each refresh of the
  // tool bar and the player row.
  for (QMenu* Menu : findChildren<QMenu*>()) {
    ApplyCommandAvailability(Menu);
    connect(Menu, &QMenu::aboutToShow, this, [this, Menu] { ApplyCommandAvailability(Menu); });
  }
  ApplyCommandAvailability();
}

// ---- The message filter's steps that act on windows of later areas; nothing yet ----
bool TMainForm::MessageFilterMusicLibraryDrag(QObject*, QEvent*) { return false; }
bool TMainForm::MessageFilterAnimationWheel(QObject*, QEvent*) { return false; }
bool TMainForm::MessageFilterEyedropper(QObject*, QEvent*) { return false; }

