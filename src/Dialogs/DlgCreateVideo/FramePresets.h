// The presets page of the export dialog: the groups of a category (formats, devices, sites) in a list
// on the left, the entries of the shown group as a grid of icons with captions on the right, a search
// field below the grid, and the entry chosen last in each category, kept in the user's preset folder.
//
// List item 0 is always the search results; item i >= 1 is group i - 1 of the category's section
// (the database's GetGroup maps both). The grid shows entry r * 3 + c in cell (c, r); its selection
// only serves as the hover highlight, the chosen entry (LastGroup / LastDevice) is framed apart.
//
// A host shows the page by LoadDataBase (once or each time), FrameOnCreate, SelectCategory and
// SelectLastPresets, and reads back Category, the category's last entry, DatabasePresets and
// LastPreset when the user goes on. User-interface thread only.
#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "platform/base/Object.h"
#include "platform/base/Types.h"
#include "platform/widgets/Grids.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;
class TAppDataManager;
class TDatabasePresets;
class TDevicePresets;
class TVXStringGrid;

class TFramePagePresets : public QFrame, public TObject {
  Q_OBJECT
public:
  explicit TFramePagePresets(QWidget* AOwner = nullptr);
  ~TFramePagePresets() override;
  QString ClassName() const override { return QStringLiteral("TFramePagePresets"); }

  QListWidget* GroupsList = nullptr;
  QTimer* UpdateDevicesTimer = nullptr;
  QWidget* PanelClient = nullptr;
  TVXStringGrid* DevicesList = nullptr;
  QWidget* PanelNoPresets = nullptr;
  QWidget* PanelFind = nullptr;
  QLabel* ImageSearch = nullptr;
  QLineEdit* FindEdit = nullptr;
  QLabel* LabelNoPresets = nullptr;

  std::unique_ptr<TDevicePresets> LastHDPresets;
  QString DatabaseFolder;
  std::unique_ptr<TDatabasePresets> DatabasePresets;
  int32_t Category = -1;
  int32_t SelectGroupIndex = -1;
  QString LastGroup;
  QString LastDevice;
  std::unique_ptr<TDevicePresets> LastFormatPresets;
  std::unique_ptr<TDevicePresets> LastDevicePresets;
  std::unique_ptr<TDevicePresets> LastSitePresets;
  std::unique_ptr<TDevicePresets> LastPreset;
  TNotifyEvent OnDblClickDevice;
  // Called after the user chooses an entry (click or Enter), so the host can enable going on.
  TNotifyEvent OnSelectDevice;

  // The program's "Presets/" beside the program and the user's "Presets/" of the data folder.
  void LoadDataBase(TAppDataManager* AppDataManager);
  void LoadDataBase(const QString& AppName);
  // The same with both folders named (each ends with "/"); the user folder is made when missing.
  void LoadDataBaseFrom(const QString& ProgramFolder, const QString& UserFolder);
  void FrameOnCreate();
  void SelectCategory(int32_t CategoryIndex);
  void SelectLastPresets();
  void SelectGroup(int32_t Index);
  bool SelectDevice(int32_t Index);
  void SetDeviceItemIndex(int32_t X, int32_t Y, bool ChangeTopRow);
  void LoadLastPresets();
  void SaveLastPresets();

  // The category's last entry (0 formats, 1 devices, 2 sites); nullptr for another category.
  TDevicePresets* CategoryLastPresets(int32_t ACategory) const;
  // Whether the shown category has a chosen entry with presets to go on with.
  bool HasChosenEntry() const;

  // Fixed entries of the database (its own objects, nullptr when the database lacks them).
  TDevicePresets* GetAVIPresets();
  TDevicePresets* GetMPeg4Presets();
  TDevicePresets* GetYouTubePresets();
  TDevicePresets* GetVKPresets();
  TDevicePresets* GetOdnoklPresets();
  // A new entry each call (the previous one is freed): two mp4 H.264 presets, 720p and 1080p.
  TDevicePresets* GetHDPresets();

  // Handlers the dialog binds to the grid as well.
  void DevicesListDblClick(TObject* Sender);
  void DevicesListDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State,
                           QPainter& Canvas);

  // The list's extra item height and separator: whether item Index of Count items has one.
  bool GroupsListHasSeparator(int32_t Index, int32_t Count) const;

  void UpdateDevicesTimerTimer(TObject* Sender);
  void FindEditChange();
  void FindEditEnter();
  void FindEditExit();
  void GroupsListMouseMove(int32_t Y);
  void DevicesListMouseMove(int32_t X, int32_t Y);
  void DevicesListMouseUp(int32_t X, int32_t Y);
  void DevicesListKeyDown(int32_t Key);

protected:
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  QString CategoryPrompt(int32_t ACategory) const;
  QString CategorySearchHint(int32_t ACategory) const;
  bool IsPrompt(const QString& Text) const;
  void FillGroupsList();
  void PanelClientResize();
  void FrameResize();
  bool ParentShowing() const;
  TDevicePresets* FixedEntry(int32_t Section, int32_t Group, int32_t Entry) const;
  // The grid scrolls down one row at a time until the cell (ACol, ARow) lies wholly in view; at most
  // one step per row.
  void ScrollCellIntoView(int32_t ACol, int32_t ARow);
};
