// The recent-projects popup under the start window's open card: up to three of the newest recent
// projects, each with its name and a small preview; a click opens the project in the main window.
// The list is built once, when the popup is made.
#pragma once

#include <QStringList>
#include <QVector>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class IStartWindowHost;
class QFont;
class TImageButton;

// Text cut to fit Width pixels measured with Font: the whole text when it fits; otherwise the first
// characters up to and including the one at which the text so far, that character and "..." reach
// Width, followed by "...".
QString CutTextToWidth(const QString& Text, const QFont& Font, int32_t Width);

class TFormRecentFiles : public QWidget {
  Q_OBJECT
public:
  static constexpr int32_t DesignWidth = 311;
  static constexpr int32_t TopHeight = 7;
  static constexpr int32_t BottomHeight = 11;
  static constexpr int32_t PreviewWidth = 48;
  static constexpr int32_t PreviewHeight = 43;

  // ArrowButton: the start window's arrow, whose press closes the popup without opening it again.
  TFormRecentFiles(IStartWindowHost* Host, QWidget* Parent = nullptr, QWidget* ArrowButton = nullptr);

  // The listed projects' full names, in row order, and each one's index in the recent list.
  QStringList RecentFiles;
  QVector<int32_t> IndexRecentFiles;
  std::array<TImageButton*, 3> RecentFilesButtons{};
  // Whether row k shows a preview of its project (else the design icon).
  std::array<bool, 3> RowHasPreview{};

  // Fills the rows from the recent list: a gone entry is dropped from the list and the entry now at
  // its index read next; folders, pipes and unreadable files are passed over; three at most.
  void InitButtonsRecentFiles();
  // Opens the project row Index shows (the name it shows, not the list's entry at click time).
  void RecentFileButtonClick(int32_t Index);
  // Called when the popup hides itself.
  std::function<void()> OnHidden;
  // The popup was closed by a press on the arrow button (which the popup sees first and does not
  // pass on): the release that follows on the arrow must not open it again. The arrow's release
  // handler and its next own press clear it.
  bool ClosedByArrowPress = false;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;

private:
  // A row's look without a project: a flat row, the design icon at the left.
  static void StartRowLook(TImageButton* B);

  IStartWindowHost* FHost;
  QWidget* FArrow;
};
