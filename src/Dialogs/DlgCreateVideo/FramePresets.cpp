/*
 * Runs the presets page of the export dialog: groups on the left, a three-column grid of entries
 * on the right and a search field below. SelectCategory or FrameOnCreate fills the group list,
 * SelectGroup puts the group's entries into the grid, and SelectDevice records the choice, saves
 * it and tells the host through OnSelectDevice. List row 0 holds the search results, so groups
 * start at row 1. Hovering a group or typing a query ends in SelectGroup too, by way of
 * UpdateDevicesTimerTimer. The remembered entries keep a Parent pointer into the database, so a
 * catalogue must be loaded with LoadDataBaseFrom, which detaches them first.
 */
#include "Dialogs/DlgCreateVideo/FramePresets.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/export/ExportPresets.h"
#include "controls/CanvasDraw.h"
#include "controls/OwnerDrawGrid.h"
#include "foundation/AppLog.h"
#include "foundation/AppDataManager.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/MathUtils.h"
#include "platform/widgets/Graphics.h"
#include "controls/SkinArt.h"

namespace frame_presets_page {

// Entry i sits at column i % 3 and row i / 3: entry 7 is at column 1, row 2. Filling, drawing,
// clicking and keyboard choice must use the same mapping.
constexpr int32_t kColumns = 3;
// The catalogue in the program's look: the lists on the dark panel, the item under the pointer on
// the hover fill, the chosen entry on the selection fill framed in the accent colour.
const QColor& kListColor = SkinPanelDark;

// Draws the list items: separators under the category's dividing items, the hover gradient and the
// group icon before the name.
class TGroupsDelegate : public QStyledItemDelegate {
public:
  explicit TGroupsDelegate(TFramePagePresets* Page) : QStyledItemDelegate(Page), FPage(Page) {}

  // A row with a separator is 29 pixels high instead of 25; paint takes the extra 4 off again, so
  // the two numbers must change together.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& Index) const override {
    const int32_t count = FPage->GroupsList->count();
    return {FPage->GroupsList->width(), 25 + (FPage->GroupsListHasSeparator(Index.row(), count) ? 4 : 0)};
  }

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    try {
      QPainter& canvas = *Painter;
      // QRect::right() is the last pixel inside, while TRect::Right lies one past it: a row 214
      // wide from 0 has right() 213 and Right 214. The same goes for the bottom.
      TRect r(Option.rect.left(), Option.rect.top(), Option.rect.right() + 1, Option.rect.bottom() + 1);
      canvas.fillRect(Option.rect, kListColor);
      QFont font = canvas.font();
      font.setPointSize(9);
      canvas.setFont(font);
      const int32_t row = Index.row();
      if (FPage->GroupsListHasSeparator(row, FPage->GroupsList->count())) {
        // The item keeps its upper 25 pixels. In a row of 29 the line covers pixels 26 and 27,
        // with one blank pixel on either side, and the selection fill below uses the shortened
        // rectangle, so it does not cover the line.
        r.Bottom -= 4;
        canvas.fillRect(QRect(r.Left + 16, r.Bottom + 1, r.Width() - 16, 2), SkinBorder);
      }
      canvas.setPen(SkinText);
      if (Option.state & QStyle::State_Selected) {
        canvas.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), SkinSelection);
        canvas.setPen(SkinIconHover);
      }
      // The row is passed on unchanged because GetGroup counts like the list, with the search
      // results at 0. The database pointer is tested since the delegate is installed before the
      // constructor creates the database.
      const TGroupDevices* group =
          FPage->DatabasePresets ? FPage->DatabasePresets->GetGroup(FPage->Category, row) : nullptr;
      if (group && group->IconImage && group->IconImage->Width() > 0) {
        const int32_t w = group->IconImage->Width();
        DrawBitmap32Aligned(canvas, TRect(r.Left, r.Top, r.Left + w + 4, r.Bottom), group->IconImage.get(), 0, 2);
        r.Left += w + 2;
      }
      // The name starts after the icon, if there is one, because r.Left has been moved by the icon
      // width plus 2. Exceptions end here, as Qt does not support them passing through its event
      // handling.
      DrawTextAligned(canvas, Index.data().toString(), r, 0, 2, false);
    } catch (...) {
    }
  }

private:
  TFramePagePresets* FPage;
};

}  // namespace frame_presets_page

using namespace frame_presets_page;

// Builds the controls first and the database last. The handlers connected here touch members
// created further down, which works because they run on later events and not during construction.
TFramePagePresets::TFramePagePresets(QWidget* AOwner) : QFrame(AOwner) {
  setObjectName(QStringLiteral("FramePagePresets"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  GroupsList = new QListWidget(this);
  GroupsList->setObjectName(QStringLiteral("GroupsList"));
  GroupsList->setFixedWidth(214);
  GroupsList->setContentsMargins(4, 4, 4, 4);
  GroupsList->setFrameShape(QFrame::NoFrame);
  GroupsList->setStyleSheet(QStringLiteral("QListWidget { background: %1; border: none; border-right: 1px solid %2; }")
                                .arg(kListColor.name(), SkinBorder.name()));
  GroupsList->setItemDelegate(new TGroupsDelegate(this));
  // Without tracking, move events would arrive only while a button is held, and choosing a group
  // by hovering would not work. The filter sits on the viewport because that is the widget which
  // receives a list's mouse events.
  GroupsList->setMouseTracking(true);
  GroupsList->viewport()->installEventFilter(this);
  GroupsList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(GroupsList);
  // A click loads the group at once, without waiting for the hover delay.
  connect(GroupsList, &QListWidget::itemClicked, this, [this] { UpdateDevicesTimerTimer(this); });

  UpdateDevicesTimer = new QTimer(this);
  // The timer repeats by nature; it acts as a single shot because UpdateDevicesTimerTimer stops it
  // before anything else.
  UpdateDevicesTimer->setInterval(500);
  connect(UpdateDevicesTimer, &QTimer::timeout, this, [this] { UpdateDevicesTimerTimer(this); });

  PanelClient = new QWidget(this);
  PanelClient->setObjectName(QStringLiteral("PanelClient"));
  PanelClient->installEventFilter(this);
  auto* client = new QVBoxLayout(PanelClient);
  client->setContentsMargins(0, 0, 0, 0);
  client->setSpacing(0);
  layout->addWidget(PanelClient, 1);

  DevicesList = new TVXStringGrid(PanelClient);
  DevicesList->setObjectName(QStringLiteral("DevicesList"));
  DevicesList->SetColCount(kColumns);
  DevicesList->SetRowCount(0);
  DevicesList->SetDefaultColWidth(130);
  DevicesList->SetDefaultRowHeight(124);
  DevicesList->SetGridLineWidth(0);
  DevicesList->SetColor(SkinTColor(SkinPanel));
  DevicesList->setFocusPolicy(Qt::StrongFocus);
  DevicesList->installEventFilter(this);
  client->addWidget(DevicesList, 1);
  DevicesList->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rect, TGridDrawState St,
                                   QPainter& Canvas) { DevicesListDrawCell(S, C, R, Rect, St, Canvas); };
  DevicesList->OnDblClick = [this](TObject* S) { DevicesListDblClick(S); };
  DevicesList->OnMouseMove = [this](TObject*, TShiftState, int32_t X, int32_t Y) { DevicesListMouseMove(X, Y); };
  DevicesList->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int32_t X, int32_t Y) {
    DevicesListMouseUp(X, Y);
  };
  // Hovering gives the grid the keyboard, so Enter picks the cell under the pointer, but it does
  // not take the focus from someone typing a query.
  DevicesList->OnMouseEnter = [this](TObject*) {
    if (!FindEdit->hasFocus()) DevicesList->setFocus();
  };
  // The grid's selection serves as the hover mark, so it is cleared when the pointer leaves. The
  // chosen entry is marked separately, by name, in DevicesListDrawCell.
  DevicesList->OnMouseLeave = [this](TObject*) { SetDeviceItemIndex(-1, -1, true); };

  // The message is a child of the grid and in no layout, so it floats over the cells and
  // PanelClientResize has to centre it.
  PanelNoPresets = new QWidget(DevicesList);
  PanelNoPresets->setObjectName(QStringLiteral("PanelNoPresets"));
  PanelNoPresets->resize(407, 57);
  PanelNoPresets->hide();
  LabelNoPresets = new QLabel(TxtGeneralEmpty, PanelNoPresets);
  LabelNoPresets->setObjectName(QStringLiteral("LabelNoPresets"));
  LabelNoPresets->setAlignment(Qt::AlignCenter);
  LabelNoPresets->setWordWrap(true);
  LabelNoPresets->setStyleSheet(QStringLiteral("color: %1;").arg(SkinTextDim.name()));
  LabelNoPresets->setGeometry(0, 0, 407, 57);

  PanelFind = new QWidget(PanelClient);
  PanelFind->setObjectName(QStringLiteral("PanelFind"));
  PanelFind->setFixedHeight(32);
  auto* find = new QHBoxLayout(PanelFind);
  find->setContentsMargins(4, 2, 4, 2);
  ImageSearch = new QLabel(PanelFind);
  ImageSearch->setFixedSize(28, 28);
  ImageSearch->setPixmap(QPixmap::fromImage(SkinArt(QStringLiteral("search"), 20, 20, SkinIcon)));
  ImageSearch->setAlignment(Qt::AlignCenter);
  find->addWidget(ImageSearch);
  FindEdit = new QLineEdit(PanelFind);
  FindEdit->setObjectName(QStringLiteral("FindEdit"));
  FindEdit->setFrame(false);
  QFont f = FindEdit->font();
  f.setPixelSize(16);
  FindEdit->setFont(f);
  FindEdit->installEventFilter(this);
  find->addWidget(FindEdit, 1);
  client->addWidget(PanelFind);
  // textChanged is also emitted by setText, unlike textEdited, so a query set from code starts a
  // search as well.
  connect(FindEdit, &QLineEdit::textChanged, this, [this] { FindEditChange(); });

  DatabasePresets = std::make_unique<TDatabasePresets>();
  LastFormatPresets = std::make_unique<TDevicePresets>(nullptr);
  LastDevicePresets = std::make_unique<TDevicePresets>(nullptr);
  LastSitePresets = std::make_unique<TDevicePresets>(nullptr);
  LastPreset = std::make_unique<TDevicePresets>(nullptr);
  if (DatabasePresets->LastDevice && DatabasePresets->LastDevice->Parent)
    LastPreset->CopyFrom(DatabasePresets->LastDevice.get());
}

// Saving comes before the entries are freed, and its exceptions are swallowed because one leaving
// a destructor would end the program.
TFramePagePresets::~TFramePagePresets() {
  UpdateDevicesTimer->stop();
  try {
    SaveLastPresets();
  } catch (...) {
  }
  // The entries refer to the database's groups: they go first.
  LastHDPresets.reset();
  LastFormatPresets.reset();
  LastDevicePresets.reset();
  LastSitePresets.reset();
  LastPreset.reset();
  DatabasePresets.reset();
}

QString TFramePagePresets::CategoryPrompt(int32_t ACategory) const {
  switch (ACategory) {
    case 1: return TxtGeneralEnterPhoneModel;
    case 2: return TxtGeneralEnterSiteName;
    default: return TxtGeneralEnterFormatName;
  }
}

QString TFramePagePresets::CategorySearchHint(int32_t ACategory) const {
  switch (ACategory) {
    case 1: return TxtGeneralSearchPhoneHint;
    case 2: return TxtGeneralSearchSiteHint;
    default: return TxtGeneralSearchFormatHint;
  }
}

// All three prompts are compared, whatever the category. A prompt in the field counts as no query,
// and so does typed text that equals one exactly.
bool TFramePagePresets::IsPrompt(const QString& Text) const {
  return Text == TxtGeneralEnterFormatName || Text == TxtGeneralEnterPhoneModel || Text == TxtGeneralEnterSiteName;
}

// Guards the setFocus calls, so filling the page while its parent is hidden does not move the
// focus.
bool TFramePagePresets::ParentShowing() const { return parentWidget() && parentWidget()->isVisible(); }

// Gives the page's own remembered entry for a category, still owned by the page, or nullptr
// outside 0 to 2.
TDevicePresets* TFramePagePresets::CategoryLastPresets(int32_t ACategory) const {
  switch (ACategory) {
    case 0: return LastFormatPresets.get();
    case 1: return LastDevicePresets.get();
    case 2: return LastSitePresets.get();
    default: return nullptr;
  }
}

// The remembered entry object exists even when nothing is chosen; a set Parent is what marks it as
// a choice. An entry without presets does not count either.
bool TFramePagePresets::HasChosenEntry() const {
  const TDevicePresets* last = CategoryLastPresets(Category);
  return last && last->Parent && last->CountPresets() > 0;
}

void TFramePagePresets::LoadDataBase(TAppDataManager* Manager) {
  try {
    if (!Manager) return;
    const QString user = Manager->AddPath(QStringLiteral("Presets/"));
    LoadDataBaseFrom(AppPath + QStringLiteral("Presets/"), user);
  } catch (...) {
  }
}

// The argument is ignored; the folder comes from a manager that lives just for this call.
void TFramePagePresets::LoadDataBase(const QString&) {
  TAppDataManager manager;
  LoadDataBase(&manager);
}

// Replaces the catalogue. The order matters: detach the remembered entries, load the new groups,
// then let LoadLastPresets attach the entries to them. An empty UserFolder turns off reading and
// writing of the last choices.
void TFramePagePresets::LoadDataBaseFrom(const QString& ProgramFolder, const QString& UserFolder) {
  try {
    DatabaseFolder = UserFolder;
    if (!DatabaseFolder.isEmpty()) ForceFolderPath(DatabaseFolder);
    // The last entries refer to groups of the database that is replaced.
    for (TDevicePresets* d : {LastFormatPresets.get(), LastDevicePresets.get(), LastSitePresets.get(),
                              LastPreset.get()})
      d->Parent = nullptr;
    // This one is tested because it exists only after GetHDPresets has been called; the other four
    // are created in the constructor.
    if (LastHDPresets) LastHDPresets->Parent = nullptr;
    DatabasePresets->LoadFromPath(ProgramFolder, UserFolder);
    LoadLastPresets();
  } catch (...) {
  }
}

// Works in two passes: the entries first take the defaults of their sections, then the files saved
// by SaveLastPresets replace them where they exist. Without a user folder the defaults stay.
void TFramePagePresets::LoadLastPresets() {
  try {
    for (int32_t s = 0; s < 3; ++s) {
      TDevicePresets* last = CategoryLastPresets(s);
      const TSectionGroups* section = DatabasePresets->GetSection(s);
      if (TDevicePresets* d = section ? section->GetDefaultDevice() : nullptr)
        last->CopyFrom(d);
      else
        last->Parent = nullptr;
    }
    if (DatabaseFolder.isEmpty()) return;
    const QString folder = DatabaseFolder + QStringLiteral("LastPsk/");
    if (!ForceFolderPath(folder)) return;
    const QString formats = folder + QStringLiteral("LastFormat.dat");
    if (QFileInfo(formats).isFile()) LastFormatPresets->LoadFromFile(formats, DatabasePresets->GetSection(0));
    // Section 1 gives up its default here, so without LastDevice.dat HasChosenEntry is false for
    // it until the user picks an entry.
    LastDevicePresets->Parent = nullptr;
    const QString devices = folder + QStringLiteral("LastDevice.dat");
    if (QFileInfo(devices).isFile()) LastDevicePresets->LoadFromFile(devices, DatabasePresets->GetSection(1));
    const QString sites = folder + QStringLiteral("LastSite.dat");
    if (QFileInfo(sites).isFile()) LastSitePresets->LoadFromFile(sites, DatabasePresets->GetSection(2));
  } catch (...) {
  }
}

// Writes the three files that LoadLastPresets reads; names and folder must match there. Does
// nothing without a user folder or when the folder cannot be made.
void TFramePagePresets::SaveLastPresets() {
  try {
    if (DatabaseFolder.isEmpty()) return;
    const QString folder = DatabaseFolder + QStringLiteral("LastPsk/");
    if (!ForceFolderPath(folder)) return;
    if (LastFormatPresets) LastFormatPresets->SaveToFile(folder + QStringLiteral("LastFormat.dat"));
    if (LastDevicePresets) LastDevicePresets->SaveToFile(folder + QStringLiteral("LastDevice.dat"));
    if (LastSitePresets) LastSitePresets->SaveToFile(folder + QStringLiteral("LastSite.dat"));
  } catch (...) {
  }
}

// Puts the search results in front of the groups, which shifts them by one: the first group is row
// 1. SelectLastPresets makes up for this with its + 1.
void TFramePagePresets::FillGroupsList() {
  QStringList names;
  DatabasePresets->GetGroups(names, Category, false);
  names.insert(0, TxtWizardSearchResults);
  GroupsList->blockSignals(true);
  GroupsList->clear();
  GroupsList->addItems(names);
  GroupsList->blockSignals(false);
}

void TFramePagePresets::FrameOnCreate() {
  FindEdit->blockSignals(true);
  FindEdit->setText(TxtGeneralEnterFormatName);
  FindEdit->blockSignals(false);
  FindEdit->setPlaceholderText(TxtGeneralEnterFormatName);
  SelectGroupIndex = -1;
  FillGroupsList();
  SelectGroup(0);
  // A first estimate that leaves some room beside the three columns: a grid 650 wide gets columns
  // of 200. FrameResize replaces it at the next resize.
  DevicesList->SetDefaultColWidth(static_cast<int32_t>(Round(DevicesList->width() / 3.249)));
  FindEditExit();
}

// Switches the page to another category: prompt, group list and grid. Category must be set first,
// since the calls below read it.
void TFramePagePresets::SelectCategory(int32_t CategoryIndex) {
  Category = CategoryIndex;
  const QString prompt = CategoryPrompt(Category);
  FindEdit->blockSignals(true);
  FindEdit->setText(prompt);
  FindEdit->blockSignals(false);
  FindEdit->setPlaceholderText(prompt);
  SelectGroupIndex = -1;
  FillGroupsList();
  // The preselected row is held to the last one when the list is shorter: with two rows, category
  // 0 selects row 1 instead of 3.
  const int32_t preselected = Category == 0 ? 3 : Category == 1 ? 2 : 1;
  GroupsList->setCurrentRow(preselected < GroupsList->count() ? preselected : GroupsList->count() - 1);
  if (ParentShowing()) GroupsList->setFocus();
  SelectGroup(GroupsList->currentRow());
}

// Shows the entries of a list row. An index outside the list gives an empty grid with the general
// message, and the hover mark is cleared since it belonged to the previous entries.
void TFramePagePresets::SelectGroup(int32_t Index) {
  DevicesList->SetTopRow(0);
  DevicesList->SetLeftCol(0);
  QStringList names;
  if (Index >= 0 && Index < GroupsList->count()) DatabasePresets->GetDevices(names, Category, Index, 0);
  const int32_t n = static_cast<int32_t>(names.size());
  // Rounds up: 7 entries need (7 + 2) / 3 = 3 rows, and the last two cells get empty text, which
  // also wipes what an earlier group left there.
  const int32_t rows = (n + kColumns - 1) / kColumns;
  DevicesList->SetRowCount(rows);
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < kColumns; ++c) {
      const int32_t i = r * kColumns + c;
      DevicesList->SetCells(c, r, i < n ? names[i] : QString());
    }
  SelectGroupIndex = Index;
  SetDeviceItemIndex(-1, -1, true);
  if (SelectGroupIndex >= 0 && SelectGroupIndex < GroupsList->count()) GroupsList->setCurrentRow(SelectGroupIndex);
  if (Index != 0) {
    LabelNoPresets->setText(TxtGeneralEmpty);
  } else {
    // An empty result row can mean two things: a query that found nothing, or no query yet, in
    // which case the category's search hint is shown.
    const QString query = FindEdit->text().trimmed();
    LabelNoPresets->setText(!query.isEmpty() && !IsPrompt(FindEdit->text()) ? TxtGeneralNotFound
                                                                            : CategorySearchHint(Category));
  }
  PanelNoPresets->setVisible(n == 0);
  PanelClientResize();
}

// Makes an entry of the shown group the current choice. An index past the last entry is refused
// here, so callers may pass the index of an empty cell: with 7 entries, cell 8 changes nothing.
bool TFramePagePresets::SelectDevice(int32_t Index) {
  const TGroupDevices* group = DatabasePresets->GetGroup(Category, SelectGroupIndex);
  if (!group || Index < 0 || Index >= group->CountDevices()) return false;
  TDevicePresets* entry = group->GetDevice(Index);
  if (TDevicePresets* last = CategoryLastPresets(Category)) last->CopyFrom(entry);
  if (!DatabaseFolder.isEmpty() && ForceFolderPath(DatabaseFolder)) {
    try {
      // A failed write is logged and the choice goes on; it just will not be found in Last.dat
      // later.
      WriteLastDeviceFile(DatabaseFolder + QStringLiteral("Last.dat"), *entry);
    } catch (...) {
      if (AppLog) AppLog->LogE(QStringLiteral("File writing error (Last.dat)"));
    }
    LastPreset->CopyFrom(entry);
  }
  if (entry->Parent) {
    // The chosen cell is recognised by these two names and not by pointer, so the mark does not
    // depend on where the entry lies in memory.
    LastGroup = entry->Parent->Name;
    LastDevice = entry->FullName;
  }
  DatabasePresets->SetLastDevice(entry);
  DevicesList->update();
  // Called last, so the host finds the remembered entry, the names and the database's last device
  // already updated.
  if (OnSelectDevice) OnSelectDevice(this);
  return false;
}

// Moves the top row down one step at a time until the cell ends inside the grid. With rows of 124
// in a grid 400 high, row 3 ends at 496, then at 372 after one step. It does not scroll up, so
// SelectLastPresets relies on SelectGroup having set the top row to 0.
void TFramePagePresets::ScrollCellIntoView(int32_t ACol, int32_t ARow) {
  // Bounded by the row count: a grid lower than one row, or a cell that is never visible, still ends.
  for (int32_t step = 0; step < DevicesList->RowCount(); ++step) {
    const TRect r = DevicesList->CellRect(ACol, ARow);
    if (r.Bottom != 0 && r.Bottom < DevicesList->height()) break;
    if (DevicesList->TopRow() >= DevicesList->RowCount() - 1) break;
    DevicesList->SetTopRow(DevicesList->TopRow() + 1);
  }
}

// Moves the hover mark; -1, -1 removes it. Mouse moves pass ChangeTopRow as false so that the grid
// does not scroll under the pointer.
void TFramePagePresets::SetDeviceItemIndex(int32_t X, int32_t Y, bool ChangeTopRow) {
  DevicesList->SetSelection(TGridRect{X, Y, X, Y});
  if (ChangeTopRow && X >= 0 && Y >= 0) ScrollCellIntoView(X, Y);
  DevicesList->update();
}

// Brings back the category's remembered choice by looking up its group and entry by name in the
// loaded database. If the entry is no longer found, the group stays shown and nothing is chosen.
void TFramePagePresets::SelectLastPresets() {
  const TDevicePresets* last = CategoryLastPresets(Category);
  if (!last || !last->Parent) return;
  LastGroup = last->Parent->Name;
  LastDevice = last->FullName;
  // A group that is not found, reported as -1, becomes row 0, and the test for groupItem > 0 below
  // then keeps the search results from being searched.
  const int32_t groupItem = DatabasePresets->FindGroup(Category, LastGroup) + 1;
  SelectGroup(groupItem);
  if (groupItem >= 0 && groupItem < GroupsList->count()) GroupsList->setCurrentRow(groupItem);
  const TGroupDevices* group = DatabasePresets->GetGroup(Category, groupItem);
  const int32_t i = group && groupItem > 0 ? group->FindDevice(LastDevice) : -1;
  if (i < 0) return;
  SetDeviceItemIndex(i % kColumns, i / kColumns, true);
  // Goes the same way as a click, so OnSelectDevice is called here too.
  SelectDevice(i);
  ScrollCellIntoView(i % kColumns, i / kColumns);
}

// Loads the group of the current row. A null Sender comes from the search and leaves the focus in
// the field, so the user can go on typing.
void TFramePagePresets::UpdateDevicesTimerTimer(TObject* Sender) {
  UpdateDevicesTimer->stop();
  SelectGroup(GroupsList->currentRow());
  if (Sender && ParentShowing()) GroupsList->setFocus();
}

// Searches on each change of the text and shows row 0 straight away. An empty field or a prompt
// returns early, which leaves the previous results in place.
void TFramePagePresets::FindEditChange() {
  const QString text = FindEdit->text();
  if (text.trimmed().isEmpty() || IsPrompt(text)) return;
  DatabasePresets->FindDevices(text, Category);
  GroupsList->setCurrentRow(0);
  UpdateDevicesTimerTimer(nullptr);
}

// Removes the prompt when the field gets the focus, so typing starts in an empty field; a real
// query is kept. FindEditExit puts the prompt back if nothing was entered.
void TFramePagePresets::FindEditEnter() {
  if (IsPrompt(FindEdit->text())) {
    FindEdit->blockSignals(true);
    FindEdit->clear();
    FindEdit->blockSignals(false);
  }
  FindEdit->setStyleSheet(QStringLiteral("color: %1;").arg(SkinText.name()));
}

void TFramePagePresets::FindEditExit() {
  if (FindEdit->text().trimmed().isEmpty()) {
    const QString prompt = CategoryPrompt(Category);
    FindEdit->blockSignals(true);
    FindEdit->setText(prompt);
    FindEdit->blockSignals(false);
    FindEdit->setPlaceholderText(prompt);
  }
  FindEdit->setStyleSheet(QStringLiteral("color: %1;").arg(SkinTextDim.name()));
}

// Moves the highlight with the pointer and loads the group after it has rested for 500 ms. Moving
// within one row returns early and does not restart the wait.
void TFramePagePresets::GroupsListMouseMove(int32_t Y) {
  if (GroupsList->count() == 0) return;
  // The fixed x of 4 makes just the height count. Below the last item itemAt gives null, and the
  // last row is taken.
  QListWidgetItem* item = GroupsList->itemAt(4, Y);
  const int32_t row = item ? GroupsList->row(item) : GroupsList->count() - 1;
  if (row == GroupsList->currentRow()) return;
  GroupsList->setCurrentRow(row);
  UpdateDevicesTimer->stop();
  UpdateDevicesTimer->start();
}

void TFramePagePresets::DevicesListMouseMove(int32_t X, int32_t Y) {
  // Reaching the grid cancels a pending group change and returns the highlight to the group being
  // shown. The pointer can thus cross other groups on its way without the grid changing.
  UpdateDevicesTimer->stop();
  if (SelectGroupIndex >= 0 && SelectGroupIndex < GroupsList->count()) GroupsList->setCurrentRow(SelectGroupIndex);
  int32_t c = -1, r = -1;
  DevicesList->MouseToCell(X, Y, c, r);
  SetDeviceItemIndex(c, r, false);
}

void TFramePagePresets::DevicesListMouseUp(int32_t X, int32_t Y) {
  if (GroupsList->currentRow() < 0) return;
  int32_t c = -1, r = -1;
  DevicesList->MouseToCell(X, Y, c, r);
  // The cell may be an empty one in the last row; SelectDevice refuses its index.
  if (c >= 0 && r >= 0) SelectDevice(r * kColumns + c);
}

void TFramePagePresets::DevicesListKeyDown(int32_t Key) {
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
    SelectDevice(DevicesList->Row() * kColumns + DevicesList->Col());
}

// Just passes the double click on to the host; the choice itself is made by DevicesListMouseUp.
// Clicks beside the entries are filtered out.
void TFramePagePresets::DevicesListDblClick(TObject*) {
  if (!OnDblClickDevice) return;
  const TDevicePresets* last = CategoryLastPresets(Category);
  if (!last || SelectGroupIndex == -1) return;
  const TGroupDevices* group = DatabasePresets->GetGroup(Category, SelectGroupIndex);
  if (!group) return;
  // The callback brings no coordinates, so the pointer position is read again and converted to the
  // grid's own.
  const QPoint p = DevicesList->mapFromGlobal(QCursor::pos());
  int32_t c = -1, r = -1;
  DevicesList->MouseToCell(p.x(), p.y(), c, r);
  if (c >= 0 && r >= 0 && r * kColumns + c < group->CountDevices()) OnDblClickDevice(this);
}

void TFramePagePresets::DevicesListDrawCell(TObject*, int32_t ACol, int32_t ARow, const TRect& Rect,
                                            TGridDrawState State, QPainter& Canvas) {
  try {
    // CellRect supplies the left and right edges; when it is empty, those of the passed rectangle
    // are used.
    const TRect grid = DevicesList->CellRect(ACol, ARow);
    TRect cell(grid.IsEmpty() ? Rect.Left : grid.Left, Rect.Top, grid.IsEmpty() ? Rect.Right : grid.Right,
               Rect.Bottom);
    QFont font = Canvas.font();
    font.setPixelSize(13);
    Canvas.setFont(font);
    // The first visible cell clears the whole grid, including the space beside and below the
    // cells. It has to be drawn before the others, or it would paint over them.
    if (ACol == 0 && ARow == DevicesList->TopRow())
      Canvas.fillRect(DevicesList->rect(), QColorOf(DevicesList->Color()));
    const QString text = DevicesList->Cells(ACol, ARow);
    const bool hover = (State & gdSelected) && !text.isEmpty();
    const QRect area(cell.Left, cell.Top, cell.Width(), cell.Height());
    Canvas.fillRect(area, hover ? SkinHover : QColorOf(DevicesList->Color()));
    TRect icon = cell;
    // Keeps two and a half lines of the 13-pixel font free under the icon for the name, which may
    // wrap.
    icon.Bottom -= static_cast<int32_t>(Round(2.5 * 13));
    const TGroupDevices* group = DatabasePresets->GetGroup(Category, SelectGroupIndex);
    const int32_t index = ARow * kColumns + ACol;
    const TDevicePresets* entry = group ? group->GetDevice(index) : nullptr;
    if (entry) {
      if (entry->Parent && entry->Parent->Name == LastGroup && entry->FullName == LastDevice) {
        // Under the pointer the chosen entry keeps the hover fill, so the accent frame is what
        // still shows it as chosen.
        if (!hover) Canvas.fillRect(area, SkinSelection);
        Canvas.setPen(SkinAccent);
        Canvas.setBrush(Qt::NoBrush);
        // drawRect covers one pixel more than the given width, hence the 3: in a cell 130 wide the
        // frame runs from pixel 1 to 128, one pixel inside both edges.
        Canvas.drawRect(cell.Left + 1, cell.Top + 1, cell.Width() - 3, cell.Height() - 3);
      }
      if (entry->IconImage) DrawBitmap32Aligned(Canvas, icon, entry->IconImage.get(), 2, 2);
    }
    const TRect textRect(cell.Left, icon.Bottom, cell.Right, icon.Bottom + 32);
    Canvas.setPen(SkinText);
    DrawTextAligned(Canvas, text, textRect, 2, 2, true);
  } catch (...) {
  }
}

// Tells whether a line follows a row; Count must include the search row. In category 0 with 10
// rows the lines follow rows 0, 1 and 6, leaving the last three as a block. Both sizeHint and
// paint ask here, so height and drawing agree.
bool TFramePagePresets::GroupsListHasSeparator(int32_t Index, int32_t Count) const {
  switch (Category) {
    case 0: return Index == 0 || Index == 1 || Index == Count - 4;
    case 1: return Index == 0 || Index == 2 || Index == Count - 2;
    case 2: return Index == 0 || Index == Count - 2;
    default: return false;
  }
}

void TFramePagePresets::PanelClientResize() {
  PanelNoPresets->move((DevicesList->width() - PanelNoPresets->width()) / 2,
                       (DevicesList->height() - PanelNoPresets->height()) / 2);
}

void TFramePagePresets::FrameResize() {
  const int32_t bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Room for the scroll bar is kept even while it is hidden, so the columns do not change width
  // when it appears: (650 - 17 - 16) / 3 = 205 with a bar of 17. The lower bound of 1 covers a
  // grid narrower than that.
  DevicesList->SetDefaultColWidth(std::max(1, (DevicesList->width() - bar - 16) / kColumns));
  PanelClientResize();
}

void TFramePagePresets::resizeEvent(QResizeEvent* Event) {
  QFrame::resizeEvent(Event);
  FrameResize();
}

// Handles the events of the child widgets and then returns the base result, which is false, so the
// widgets still process them as usual.
bool TFramePagePresets::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == GroupsList->viewport() && Event->type() == QEvent::MouseMove) {
    GroupsListMouseMove(static_cast<QMouseEvent*>(Event)->position().toPoint().y());
  } else if (Watched == FindEdit && Event->type() == QEvent::FocusIn) {
    FindEditEnter();
  } else if (Watched == FindEdit && Event->type() == QEvent::FocusOut) {
    FindEditExit();
  } else if (Watched == DevicesList && Event->type() == QEvent::KeyPress) {
    DevicesListKeyDown(static_cast<QKeyEvent*>(Event)->key());
  } else if ((Watched == DevicesList || Watched == PanelClient) && Event->type() == QEvent::Resize) {
    FrameResize();
  }
  return QFrame::eventFilter(Watched, Event);
}

// Reaches an entry by position, so the numbers passed below depend on the order of groups and
// entries in the loaded catalogue. Gives nullptr when a level is missing.
TDevicePresets* TFramePagePresets::FixedEntry(int32_t Section, int32_t Group, int32_t Entry) const {
  const TSectionGroups* s = DatabasePresets->GetSection(Section);
  const TGroupDevices* g = s ? s->GetGroup(Group) : nullptr;
  return g ? g->GetDevice(Entry) : nullptr;
}

TDevicePresets* TFramePagePresets::GetAVIPresets() { return FixedEntry(0, 1, 5); }
TDevicePresets* TFramePagePresets::GetMPeg4Presets() { return FixedEntry(0, 2, 4); }
TDevicePresets* TFramePagePresets::GetYouTubePresets() { return FixedEntry(2, 0, 0); }

TDevicePresets* TFramePagePresets::GetVKPresets() {
  TDevicePresets* d = FixedEntry(2, 2, 0);
  // Changes the catalogue's own entry and not a copy, so the limit also applies when the user
  // later picks it on the page.
  if (d) d->SetMaxFrameSize(QStringLiteral("2000x2000"));
  return d;
}

TDevicePresets* TFramePagePresets::GetOdnoklPresets() {
  TDevicePresets* d = FixedEntry(2, 3, 0);
  if (d) d->SetMaxFrameSize(QStringLiteral("2000x2000"));
  return d;
}

// Builds an entry in code with two MP4 presets: 1280x720 at 4 Mbit/s, the default, and 1920x1080
// at 8 Mbit/s. The page owns the result and frees it on the next call, so a pointer from an
// earlier call must not be kept.
TDevicePresets* TFramePagePresets::GetHDPresets() {
  LastHDPresets.reset();
  auto entry = std::make_unique<TDevicePresets>(DatabasePresets->GroupForFind.get());
  entry->IconFile = AppPath + QStringLiteral("Data/Media/Formats/MP4HD.png");
  try {
    // A missing or unreadable icon must not prevent the export, so the entry goes on without one.
    entry->LoadIcon();
  } catch (...) {
  }
  const char* sizes[] = {"1280x720", "1920x1080"};
  const int32_t rates[] = {4000000, 8000000};
  for (int32_t i = 0; i < 2; ++i) {
    auto p = std::make_unique<TPreset>(entry.get());
    InitOldOutputOptions(p->OO);
    p->OO.FileExt = QStringLiteral("mp4");
    p->OO.AudioCodec = QStringLiteral("libfaac");
    p->OO.AudioChannels = 2;
    p->OO.AudioSampleRate = 48000;
    p->OO.AudioBitrate = 256000;
    p->OO.VideoCodec = QStringLiteral("h264");
    p->OO.VideoPreset = QStringLiteral("mobile.ffpreset");
    p->OO.FrameRate = QStringLiteral("30");
    p->OO.FrameSize = QString::fromLatin1(sizes[i]);
    p->OO.FrameAspectRatio = QStringLiteral("16:9");
    p->OO.VideoBitrate = rates[i];
    p->Default = i == 0;
    // release hands the preset over to the entry; the unique_ptr covers the steps before it,
    // should one of them throw.
    entry->AddPreset(p.release());
  }
  LastHDPresets = std::move(entry);
  return LastHDPresets.get();
}
