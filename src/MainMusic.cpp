// The music and voice lanes of the main window: the lanes' logic with their main envelopes, and the
// lanes' pop-up menu.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

#include "Main.h"
#include "Units/audio/ActionsMusic.h"
#include "Units/timeline/StoryBoardBlock.h"
#include "Units/timeline/TimeLineBlock.h"
#include "Units/timeline/TimeLineBlockTracks.h"
#include "Units/timeline/TimeLineEx.h"
#include "foundation/SimploXML.h"
#include "foundation/vx_ProjectStream.h"

// Gives the window one shared object for the music lanes' logic and a pop-up menu whose state is
// worked out each time it opens. The logic object is made on the first request from the TimeLineEx
// and Editor held at that moment, then kept and owned by the window, so callers must not delete
// it. CreateMusicPopup builds the menu and hands it to the timeline; opening it checks the
// clipboard and the lane clicked, then lets the logic object update the items.
TActionsMusic* TMainForm::ActionsMusic() {
  if (!FActionsMusic) FActionsMusic = std::make_unique<TActionsMusic>(TimeLineEx, Editor);
  return FActionsMusic.get();
}

// Without a timeline nothing happens; the check also keeps this call from creating the logic
// object around a null timeline.
void TMainForm::UpdateVolumeMapMaxDuration() {
  if (TimeLineEx) ActionsMusic()->UpdateVolumeMapMaxDuration();
}

void TMainForm::CreateMusicPopup() {
  PopupMenuTimeLineMusic = new QMenu(this);
  PopupMenuTimeLineMusic->setObjectName(QStringLiteral("PopupMenuTimeLineMusic"));
  // Pairs of object name and caption; an empty caption makes a separator. Two rows share a
  // caption, so only the name tells them apart.
  const std::pair<const char*, const char16_t*> Items[] = {{"ItemMusicCollection", u"Коллекция музыки"},
                                                            {"ItemAddMusic", u"Добавить аудиофайл"},
                                                            {"ItemAddAudioFile", u"Добавить аудиофайл"},
                                                            {"PMItemCutAudio", u"Обрезать"},
                                                            {"ItemDeleteAudio", u"Удалить аудиофайл"},
                                                            {"ItemClearAudio", u"Очистить звуковую дорожку"},
                                                            {"ItemSep1", u""},
                                                            {"ItemAddSoundMarker", u"Добавить точку громкости"},
                                                            {"ItemDelSoundMarker", u"Удалить точку громкости"},
                                                            {"ItemResetSoundMarker", u"Сбросить точки громкости"},
                                                            {"", u""},
                                                            {"ItemCutAudio", u"Вырезать"},
                                                            {"ItemCopyClpbrdAudio", u"Копировать"},
                                                            {"ItemPasteAudio", u"Вставить"},
                                                            {"ItemCopyAudio", u"Дублировать"},
                                                            {"ItemInfoAudioFile", u"Информация о файле"}};
  for (const auto& [Name, Caption] : Items) {
    const bool Separator = !*Caption;
    QAction* A = Separator ? PopupMenuTimeLineMusic->addSeparator() : PopupMenuTimeLineMusic->addAction(QString::fromUtf16(Caption));
    A->setObjectName(QString::fromLatin1(Name));
  }
  // Actions are found by object name: a name changed in the table but not here gives null, and the
  // connect then fails with just a run-time warning.
  auto Item = [this](const char* Name) { return PopupMenuTimeLineMusic->findChild<QAction*>(QString::fromLatin1(Name)); };
  connect(Item("ItemDeleteAudio"), &QAction::triggered, this, [this] { DeleteSelectedTracks(); });
  connect(Item("ItemCutAudio"), &QAction::triggered, this, [this] { RunHandler([this] { MenuItemEditCutClick(nullptr); }); });
  connect(Item("ItemCopyClpbrdAudio"), &QAction::triggered, this,
          [this] { RunHandler([this] { MenuItemEditCopyClpbrdClick(nullptr); }); });
  connect(Item("ItemPasteAudio"), &QAction::triggered, this, [this] { RunHandler([this] { MenuItemEditPasteClick(nullptr); }); });
  connect(Item("ItemCopyAudio"), &QAction::triggered, this, [this] { RunHandler([this] { MenuItemEditDoubleClick(nullptr); }); });
  // aboutToShow comes before the menu is drawn, so the items are already up to date when it
  // appears.
  connect(PopupMenuTimeLineMusic, &QMenu::aboutToShow, this, [this] { PopupMenuTimeLineMusicPopup(); });
  if (TimeLineEx) TimeLineEx->PopupTracksMenu = PopupMenuTimeLineMusic;
}

void TMainForm::PopupMenuTimeLineMusicPopup() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !PopupMenuTimeLineMusic || !TL->TimeLineBlock) return;
  FrameProjectFilesStopVideo();
  // Copied music or voice tracks, read back from the clipboard; anything else is no paste.
  bool CanPaste = false;
  // Reading the clipboard may throw; the exception is caught here, so the menu still opens, with
  // pasting off.
  try {
    const QMimeData* Mime = QApplication::clipboard() ? QApplication::clipboard()->mimeData() : nullptr;
    TProjectStream Stream;
    // The cheap format test comes first, so foreign clipboard data is never parsed. While the
    // start window is visible, pasting stays off whatever was copied.
    if (Mime && Mime->hasFormat(ContainerMimeType) && !StartWindowVisible() && Stream.LoadFromClipboard())
      if (TElementDocXML* Root = Stream.GetRoot()) CanPaste = Root->Name() == QStringLiteral("CutMusic");
  } catch (...) {
    CanPaste = false;
  }
  // Any sender other than the voice lane's LayerRecords counts as music, the storyboard included;
  // the next call's second argument is what tells the storyboard apart.
  const bool ForMusic = TL->SenderMusicMenu != TL->TimeLineBlock->LayerRecords.get();
  ActionsMusic()->UpdatePopupMenu(PopupMenuTimeLineMusic, TL->Mode() == tlmTimeLine && TL->SenderMusicMenu != TL->StoryBoard.get(),
                                  ForMusic, CanPaste);
  FrameAudioRecordStop();
}
