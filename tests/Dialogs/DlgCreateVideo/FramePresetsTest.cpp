/*
 * Runs the presets page over the shipped database and checks how categories, groups, the search
 * and the grid of entries stay in step. Choosing a category fills the list of groups, choosing a
 * group fills the grid, and choosing an entry sets the last device, which is also written to the
 * user folder and found again by a later page. Row 0 of the group list holds the search results,
 * so a group's row is its database index plus one. The tests call the page's methods and handlers
 * directly, and the drawing test paints cells into an image and reads single pixels.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>

#include "Dialogs/DlgCreateVideo/ExportTestSupport.h"
#include "Dialogs/DlgCreateVideo/FramePresets.h"
#include "controls/SkinArt.h"
#include "engine/export/ExportPresets.h"
#include "controls/OwnerDrawGrid.h"
#include "foundation/ContainerFile.h"
#include "foundation/Localization.h"
#include "support/Watchdog.h"

namespace frame_presets_test {

// Preselected is a row of the group list, where row 0 is the search: row 3 of the formats is group
// 2 of the database. Rows counts lines of the grid, not entries.
struct TCategoryRow {
  int32_t Category;
  QString Prompt;
  QString Hint;
  int32_t Preselected;
  QString GroupName;
  int32_t Rows;
};

// The category's prompt, item 0, the preselected group with its rows, and the search group's hint.
TEST(FramePagePresets, EachCategoryOpensOnItsGroup) {
  TShippedPresetsPage s;
  TFramePagePresets& page = s.Page;
  page.resize(700, 450);
  const TCategoryRow rows[] = {
      {0, TxtGeneralEnterFormatName, TxtGeneralSearchFormatHint, 3, QStringLiteral("MP4 и MOV"), 2},
      {1, TxtGeneralEnterPhoneModel, TxtGeneralSearchPhoneHint, 2, QStringLiteral("Планшеты"), 1},
      {2, TxtGeneralEnterSiteName, TxtGeneralSearchSiteHint, 1, QStringLiteral("Видеохостинги"), 1},
  };
  for (const TCategoryRow& r : rows) {
    SCOPED_TRACE(r.Category);
    page.FrameOnCreate();
    page.SelectCategory(r.Category);
    EXPECT_EQ(page.FindEdit->text(), r.Prompt);
    EXPECT_EQ(page.GroupsList->item(0)->text(), TxtWizardSearchResults);
    EXPECT_EQ(page.GroupsList->currentRow(), r.Preselected);
    EXPECT_EQ(page.SelectGroupIndex, r.Preselected);
    EXPECT_EQ(page.GroupsList->item(r.Preselected)->text(), r.GroupName);
    EXPECT_EQ(page.DevicesList->RowCount(), r.Rows);
    EXPECT_FALSE(page.PanelNoPresets->isVisibleTo(&page));
    // Row 0 has no results yet, so the panel with the category's hint takes the place of the grid.
    page.SelectGroup(0);
    EXPECT_TRUE(page.PanelNoPresets->isVisibleTo(&page));
    EXPECT_EQ(page.LabelNoPresets->text(), r.Hint);
  }
}

// The grid has three columns and fills row by row, so an entry's index is row * 3 + column. Four
// entries need two rows, with index 3 at column 0 of the second.
TEST(FramePagePresets, GroupOfFourFillsTwoRowsAndLeavesTheRestEmpty) {
  TShippedPresetsPage s;
  s.Page.SelectCategory(0);
  s.Page.SelectGroup(4);  // "WebM и MKV", four entries
  EXPECT_EQ(s.Page.DevicesList->RowCount(), 2);
  EXPECT_EQ(s.Page.DevicesList->Cells(0, 1), QStringLiteral("MKV HD (HEVC)"));
  EXPECT_TRUE(s.Page.DevicesList->Cells(1, 1).isEmpty());
  EXPECT_TRUE(s.Page.DevicesList->Cells(2, 1).isEmpty());
  // The valid indexes are 0 to 3. Index 4 is the first empty cell and must be refused without
  // being remembered as the last device.
  EXPECT_FALSE(s.Page.SelectDevice(4));
  EXPECT_TRUE(s.Page.LastDevice.isEmpty());
}

TEST(FramePagePresets, SearchTableKeepsBlanksAndIgnoresPrompts) {
  TShippedPresetsPage s;
  TFramePagePresets& page = s.Page;
  page.SelectCategory(0);
  // Changing the text starts the search at once and moves the selection to row 0.
  page.FindEdit->setText(QStringLiteral("mp4"));
  EXPECT_EQ(page.GroupsList->currentRow(), 0);
  EXPECT_EQ(page.SelectGroupIndex, 0);
  QSet<QString> groups;
  // A found entry keeps its own group as Parent although it is listed in the search group; the
  // names collected here rely on that.
  for (int32_t i = 0; i < page.DatabasePresets->GroupForFind->CountDevices(); ++i)
    groups << page.DatabasePresets->GroupForFind->GetDevice(i)->Parent->Name;
  EXPECT_GE(groups.size(), 2) << "the search covers every group of the category";
  const int32_t plain = page.DatabasePresets->GroupForFind->CountDevices();

  // A leading blank is part of the query: "MP4 (H.264)" has no " mp4".
  page.FindEdit->setText(QStringLiteral(" mp4"));
  EXPECT_LT(page.DatabasePresets->GroupForFind->CountDevices(), plain);

  page.FindEdit->setText(QStringLiteral("нет такого"));
  EXPECT_EQ(page.DatabasePresets->GroupForFind->CountDevices(), 0);
  EXPECT_EQ(page.LabelNoPresets->text(), TxtGeneralNotFound);
  EXPECT_TRUE(page.PanelNoPresets->isVisibleTo(&page));

  // A prompt and an emptied field search nothing: the last results stay.
  page.FindEdit->setText(QStringLiteral("webm"));
  const int32_t webm = page.DatabasePresets->GroupForFind->CountDevices();
  EXPECT_GT(webm, 0);
  // This is the prompt of the sites while the formats are open, so the prompts of other categories
  // are ignored too.
  page.FindEdit->setText(TxtGeneralEnterSiteName);
  EXPECT_EQ(page.DatabasePresets->GroupForFind->CountDevices(), webm);
  page.FindEdit->setText(QString());
  EXPECT_EQ(page.DatabasePresets->GroupForFind->CountDevices(), webm);
  page.SelectGroup(0);
  EXPECT_EQ(page.LabelNoPresets->text(), TxtGeneralSearchFormatHint);
}

TEST(FramePagePresets, ChosenEntryIsReselectedAfterTheDialogIsMadeAgain) {
  QTemporaryDir user;
  const QString folder = user.path() + QStringLiteral("/Presets/");
  {
    // The inner scope destroys the first page before the files are read, so the choice must have
    // reached the disk by then.
    TFramePagePresets page;
    page.LoadDataBaseFrom(AppPath + QStringLiteral("Presets/"), folder);
    page.FrameOnCreate();
    page.SelectCategory(1);
    EXPECT_TRUE(page.LastDevice.isEmpty()) << "devices preselect nothing on a first run";
    page.SelectLastPresets();
    EXPECT_EQ(page.GroupsList->currentRow(), 2);
    page.SelectGroup(3);  // "Телевизоры и приставки"
    page.SelectDevice(2);
    EXPECT_EQ(page.LastDevice, QStringLiteral("DVD-плеер"));
    EXPECT_EQ(page.LastPreset->FullName, QStringLiteral("DVD-плеер"));
  }
  TProjectFile last;
  last.SetFileName(folder + QStringLiteral("Last.dat"));
  last.OpenFile(true, 0, true);
  ASSERT_NE(last.GetRoot(), nullptr);
  // The group is stored by its name and not by its row, so the second page has to find the row
  // again.
  EXPECT_EQ(last.ReadString(last.GetRoot(), QStringLiteral("Group"), QString()), QStringLiteral("Телевизоры и приставки"));
  last.CloseFile();
  EXPECT_TRUE(QFileInfo(folder + QStringLiteral("LastPsk/LastDevice.dat")).isFile());

  TFramePagePresets again;
  again.LoadDataBaseFrom(AppPath + QStringLiteral("Presets/"), folder);
  again.FrameOnCreate();
  again.SelectCategory(1);
  again.SelectLastPresets();
  // Row 2 would be the default for devices; row 3 shows that the stored choice wins. The list, the
  // page and the database must all name the same entry.
  EXPECT_EQ(again.GroupsList->currentRow(), 3);
  EXPECT_EQ(again.SelectGroupIndex, 3);
  EXPECT_EQ(again.LastDevice, QStringLiteral("DVD-плеер"));
  EXPECT_EQ(again.LastDevicePresets->FullName, QStringLiteral("DVD-плеер"));
  EXPECT_EQ(again.DatabasePresets->LastDevice->FullName, QStringLiteral("DVD-плеер"));
}

TEST(FramePagePresets, DoubleClickOnAnEmptyCellRaisesNothing) {
  TShippedPresetsPage s;
  TFramePagePresets& page = s.Page;
  page.resize(700, 450);
  page.show();
  page.SelectCategory(0);
  page.SelectLastPresets();
  int32_t raised = 0;
  // Counts the event, so that the empty cell can be told from the filled one.
  page.OnDblClickDevice = [&](TObject*) { ++raised; };
  page.SelectGroup(4);  // four entries: cells (1, 1) and (2, 1) are empty
  const TRect empty = page.DevicesList->CellRect(2, 1);
  const TRect full = page.DevicesList->CellRect(0, 0);
  ASSERT_FALSE(empty.IsEmpty());
  // The handler receives the grid and no cell, so it goes by the pointer's position; the pointer
  // has to be moved before each call.
  QCursor::setPos(page.DevicesList->mapToGlobal(QPoint(empty.Left + 5, empty.Top + 5)));
  page.DevicesListDblClick(page.DevicesList);
  if (QCursor::pos() != page.DevicesList->mapToGlobal(QPoint(empty.Left + 5, empty.Top + 5)))
    GTEST_SKIP() << "the platform does not move the pointer";
  EXPECT_EQ(raised, 0);
  // The filled cell is the counter-check: without it a handler that never raises the event would
  // pass as well.
  QCursor::setPos(page.DevicesList->mapToGlobal(QPoint(full.Left + 5, full.Top + 5)));
  page.DevicesListDblClick(page.DevicesList);
  EXPECT_EQ(raised, 1);
}

TEST(FramePagePresets, FixedEntriesAndTheHDEntry) {
  TShippedPresetsPage s;
  TFramePagePresets& page = s.Page;
  struct Row {
    TDevicePresets* Entry;
    int32_t Section, Group, Index;
  };
  // The addresses are compared, so these methods must hand out the database's own entries and not
  // copies. The numbers are positions in the shipped database and change when it is reordered.
  const Row rows[] = {{page.GetAVIPresets(), 0, 1, 5},
                      {page.GetMPeg4Presets(), 0, 2, 4},
                      {page.GetYouTubePresets(), 2, 0, 0},
                      {page.GetVKPresets(), 2, 2, 0},
                      {page.GetOdnoklPresets(), 2, 3, 0}};
  for (const Row& r : rows) {
    ASSERT_NE(r.Entry, nullptr);
    EXPECT_EQ(r.Entry, page.DatabasePresets->GetSection(r.Section)->GetGroup(r.Group)->GetDevice(r.Index));
  }
  EXPECT_EQ(page.GetVKPresets()->MaxFrameSize(), QStringLiteral("2000x2000"));
  EXPECT_EQ(page.GetOdnoklPresets()->MaxFrameSize(), QStringLiteral("2000x2000"));

  TDevicePresets* hd = page.GetHDPresets();
  ASSERT_EQ(hd->CountPresets(), 2);
  // The HD entry is built by code and has the search group as its parent, unlike the entries
  // above, which sit in their own groups.
  EXPECT_EQ(hd->Parent, page.DatabasePresets->GroupForFind.get());
  struct Preset {
    const char* Size;
    int32_t Bitrate;
    bool Default;
  };
  // The order matters: preset 0 is the 720p default and preset 1 the full HD one. Bit rates are in
  // bit/s.
  const Preset want[] = {{"1280x720", 4000000, true}, {"1920x1080", 8000000, false}};
  for (int32_t i = 0; i < 2; ++i) {
    const TOldOutputOptions& oo = hd->GetPreset(i)->OO;
    EXPECT_EQ(oo.FrameSize, QLatin1String(want[i].Size));
    EXPECT_EQ(oo.VideoBitrate, want[i].Bitrate);
    EXPECT_EQ(hd->GetPreset(i)->Default, want[i].Default);
    EXPECT_EQ(oo.FileExt, QStringLiteral("mp4"));
    EXPECT_EQ(oo.VideoCodec, QStringLiteral("h264"));
    EXPECT_EQ(oo.AudioCodec, QStringLiteral("libfaac"));
    EXPECT_EQ(oo.AudioSampleRate, 48000);
    EXPECT_EQ(oo.AudioBitrate, 256000);
    EXPECT_EQ(oo.AudioChannels, 2);
    EXPECT_EQ(oo.FrameRate, QStringLiteral("30"));
    EXPECT_EQ(oo.FrameAspectRatio, QStringLiteral("16:9"));
    EXPECT_EQ(oo.VideoPreset, QStringLiteral("mobile.ffpreset"));
  }
  // A second call must give an entry too. Nothing reads hd after it, so the test does not ask for
  // the same address.
  EXPECT_NE(page.GetHDPresets(), nullptr);
}

TEST(FramePagePresets, ChosenCellIsFramedAndHoverIsLitInTheDarkLook) {
  TShippedPresetsPage s;
  TFramePagePresets& page = s.Page;
  page.resize(700, 450);
  page.SelectCategory(0);
  page.SelectGroup(1);
  page.SelectDevice(0);
  const TRect cell = page.DevicesList->CellRect(0, 0);
  ASSERT_FALSE(cell.IsEmpty());
  QImage image(800, 800, QImage::Format_RGB32);
  // White makes an unpainted spot show: the lightness check at the end would fail for a plain cell
  // that was never drawn.
  image.fill(Qt::white);
  {
    QPainter canvas(&image);
    // The state is 0 although this is the chosen cell, so the frame must come from the page's own
    // selection. gdSelected, passed for the second cell, stands for the hover.
    page.DevicesListDrawCell(page.DevicesList, 0, 0, cell, 0, canvas);
    page.DevicesListDrawCell(page.DevicesList, 1, 0, page.DevicesList->CellRect(1, 0), gdSelected, canvas);
    page.DevicesListDrawCell(page.DevicesList, 2, 0, page.DevicesList->CellRect(2, 0), 0, canvas);
  }
  // The mask drops the alpha byte, so that just red, green and blue are compared.
  const QRgb accent = SkinAccent.rgb() & 0xFFFFFF;
  EXPECT_EQ(image.pixel(cell.Left + 1, cell.Top + 20) & 0xFFFFFF, accent) << "frame one pixel inside";
  EXPECT_EQ(image.pixel(cell.Left + 20, cell.Top + 1) & 0xFFFFFF, accent);
  // The outermost pixel must not have the accent colour, which together with the two checks above
  // fixes the frame at exactly one pixel inside the cell.
  EXPECT_NE(image.pixel(cell.Left, cell.Top + 20) & 0xFFFFFF, accent);
  EXPECT_EQ(image.pixel(cell.Left + 3, cell.Top + 3) & 0xFFFFFF, SkinSelection.rgb() & 0xFFFFFF);
  const TRect hover = page.DevicesList->CellRect(1, 0);
  EXPECT_EQ(image.pixel(hover.Left + 3, hover.Top) & 0xFFFFFF, SkinHover.rgb() & 0xFFFFFF);
  // A plain cell lies on the page's own dark panel.
  const TRect plain = page.DevicesList->CellRect(2, 0);
  EXPECT_LE(QColor::fromRgb(image.pixel(plain.Left + 3, plain.Top + 3)).lightness(), SkinLightestPanel.lightness());
}

// A grid lower than one row, and a last entry that vanished from its group, end their scrolling.
TEST(FramePagePresets, ScrollingEndsInALowGridAndForAVanishedEntry) {
  // A loop that scrolls until the row is visible would never end in the cases below; the watchdog
  // keeps such a loop from hanging the whole run.
  TWatchdog watchdog(60);
  TShippedPresetsPage s;
  TFramePagePresets& page = s.Page;
  page.resize(700, 450);
  page.SelectCategory(0);
  page.SelectGroup(3);
  page.SelectDevice(4);
  // At 10 pixels no row fits completely, so scrolling cannot wait for a fully visible one.
  page.DevicesList->setFixedHeight(10);
  page.SetDeviceItemIndex(1, 1, true);
  page.SelectLastPresets();
  EXPECT_EQ(page.LastDevice, QStringLiteral("MP4 (стандартный)"));

  // The entry is looked up by its name, so the new name leaves it without a match in its group.
  // The group is still selected and the grid stays at the top.
  page.LastFormatPresets->FullName = QStringLiteral("gone");
  page.SelectLastPresets();
  EXPECT_EQ(page.DevicesList->TopRow(), 0);
  EXPECT_EQ(page.SelectGroupIndex, 3);
}

}  // namespace frame_presets_test
