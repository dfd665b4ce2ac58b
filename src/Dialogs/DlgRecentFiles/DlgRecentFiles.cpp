/*
 * Builds a popup with a fixed set of row buttons and fills as many as the host's recent list has
 * readable projects for. The constructor makes the buttons hidden, then InitButtonsRecentFiles
 * walks the list, records the names and list indexes, sets captions and pictures, and lays out the
 * rows it used. A click works from the recorded name, so it opens what the row shows even if the
 * host's list has changed since. A press outside closes the popup and notes whether it hit the
 * arrow button, and hiding is reported through OnHidden so the owner can undo what it did on
 * opening.
 */
#include "Dialogs/DlgRecentFiles/DlgRecentFiles.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "Dialogs/DlgStart/StartWindowHost.h"
#include "engine/project/SplicerClassRecent.h"
#include "controls/ImageButton.h"
#include "controls/SkinArt.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/Localization.h"

namespace {

constexpr int32_t RowWidth = 299;
constexpr int32_t RowHeight = 45;
constexpr int32_t RowGap = 2;  // the separator between two rows
constexpr int32_t TextX = 60;
constexpr int32_t IconRight = 32;
constexpr int32_t DesignIconSize = 24;

// A regular file the user can read (a folder, a pipe or a device is never listed).
bool ReadableProject(const QString& Name) {
  // Called once while the list is built and again on a click, since the file may go in between.
  const QFileInfo Info(Name);
  return Info.isFile() && Info.isReadable();
}

}  // namespace

// Text exactly Width wide is already cut. With characters 10 wide, "..." 12 wide and Width 50,
// "ABCDEFG" becomes "ABCD...": three characters measure 42, the fourth brings it to 52. The result
// thus reaches Width or passes it slightly, so callers keep some pixels spare.
QString CutTextToWidth(const QString& Text, const QFont& Font, int32_t Width) {
  const QFontMetrics M(Font);
  if (M.horizontalAdvance(Text) < Width) return Text;
  QString Head;
  for (const QChar C : Text) {
    if (M.horizontalAdvance(Head + C + QStringLiteral("...")) >= Width) return Head + C + QStringLiteral("...");
    Head += C;
  }
  // Reached for an empty text when Width is zero or less: the loop has nothing to walk.
  return Text;
}

TFormRecentFiles::TFormRecentFiles(IStartWindowHost* Host, QWidget* Parent, QWidget* ArrowButton)
    : QWidget(Parent, Qt::Popup | Qt::FramelessWindowHint), FHost(Host), FArrow(ArrowButton) {
  setObjectName(QStringLiteral("FormRecentFiles"));
  // A press outside closes the popup and goes no further: a press on the arrow must not reopen it.
  setAttribute(Qt::WA_NoMouseReplay);
  for (int32_t k = 0; k < 3; ++k) {
    auto* B = new TImageButton(this);
    B->setObjectName(QStringLiteral("ImageButton%1").arg(k + 1));
    B->Tag = k;
    B->SetText(QStringLiteral("Проект %1").arg(k + 1));
    B->SetAlignImages(taLeftJustify);
    B->SetOffsetTextX(TextX);
    StartRowLook(B);
    // The row number is captured by value; it indexes RecentFiles at click time.
    B->OnClick = [this, k](TObject*) { RecentFileButtonClick(k); };
    B->hide();
    RecentFilesButtons[size_t(k)] = B;
  }
  InitButtonsRecentFiles();
}

// Also the reset between two fills: it puts back the size, the design icon and the icon offset
// that a preview may have replaced. With the values here the offset is 32 - 299 = -267.
void TFormRecentFiles::StartRowLook(TImageButton* B) {
  B->resize(RowWidth, RowHeight);
  const QImage Normal = SkinTile(RowWidth, RowHeight, Qt::transparent, 6);
  B->SetNormalImage(TPicture(Normal));
  B->SetMoveImage(TPicture(SkinTile(RowWidth, RowHeight, SkinHover, 6)));
  B->SetDownImage(TPicture(SkinTile(RowWidth, RowHeight, SkinSelection, 6)));
  B->SetIconRigth(TPicture(SkinArt(QStringLiteral("projectfile"), DesignIconSize, DesignIconSize, SkinIcon)));
  B->SetOffsetIconRigthX(IconRight - RowWidth);
}

// RecentFiles, IndexRecentFiles and the buttons run in parallel: entry k of each belongs to row k.
// All are cleared first, so calling this again starts from empty rows.
void TFormRecentFiles::InitButtonsRecentFiles() {
  RecentFiles.clear();
  IndexRecentFiles.clear();
  RowHasPreview = {};
  for (TImageButton* B : RecentFilesButtons) {
    StartRowLook(B);
    B->hide();
  }
  int32_t Count = FHost ? FHost->RecentProjectsCount() : 0;
  int32_t i = 0;
  // Here i walks the host's list while the number of recorded names gives the next row. Each pass
  // either shrinks Count or raises i, so the loop ends even if the host fails on every entry.
  while (i < Count && RecentFiles.size() < 3) {
    QString Name;
    try {
      // A throwing host counts as an empty name and goes through the missing-entry branch below.
      Name = FHost->RecentProject(i);
    } catch (...) {
      Name.clear();
    }
    if (Name.isEmpty() || !QFileInfo::exists(Name)) {
      // The entry left the list: the one after it now stands at i.
      if (FHost->RecentProjectsCount() < Count)
        Count = FHost->RecentProjectsCount();
      else
        ++i;
      continue;
    }
    if (!ReadableProject(Name)) {
      ++i;
      continue;
    }
    // Taken before the append, so it is the index the new name is about to get.
    const int32_t k = int32_t(RecentFiles.size());
    IndexRecentFiles.append(i);
    RecentFiles.append(Name);
    TImageButton* B = RecentFilesButtons[size_t(k)];
    // The room for text is 299 - 60 - 10 = 229 pixels. This caption is provisional: the final one
    // needs the complete list of names.
    B->SetText(CutTextToWidth(QFileInfo(Name).completeBaseName(), B->font(), B->width() - B->OffsetTextX() - 10));
    B->setToolTip(Name);
    QImage Preview;
    // A failed preview costs only the picture; the row stays listed with the design icon.
    try {
      Preview = FHost->RecentProjectPreview(i, PreviewWidth);
    } catch (...) {
      Preview = QImage();
    }
    if (!Preview.isNull()) {
      QImage Icon(PreviewWidth, PreviewHeight, QImage::Format_ARGB32_Premultiplied);
      Icon.fill(QColor(0xF9, 0xF9, 0xF9));
      // The preview keeps its proportions and is centred on the light ground: one of 1920x1080
      // becomes 48x27 and starts 8 pixels from the top.
      const QSize Fitted = Preview.size().scaled(Icon.size(), Qt::KeepAspectRatio);
      QPainter P(&Icon);
      P.setRenderHint(QPainter::SmoothPixmapTransform);
      P.drawImage(QRect(QPoint((PreviewWidth - Fitted.width()) / 2, (PreviewHeight - Fitted.height()) / 2), Fitted),
                  Preview);
      P.end();
      B->SetIconRigth(TPicture(Icon));
      // The 48-pixel picture is wider than the design icon, so half its width is added: 32 - 299 +
      // 24 = -243.
      B->SetOffsetIconRigthX(IconRight - B->width() + Icon.width() / 2);
      RowHasPreview[size_t(k)] = true;
    }
    ++i;
  }
  // Projects of the same name are told apart by their folders, once every row is known.
  for (int32_t k = 0; k < int32_t(RecentFiles.size()); ++k) {
    TImageButton* B = RecentFilesButtons[size_t(k)];
    B->SetText(CutTextToWidth(RecentProjectCaption(RecentFiles[k], RecentFiles), B->font(),
                              B->width() - B->OffsetTextX() - 10));
  }
  // The rows one under the other between the top and bottom margins.
  int32_t Y = TopHeight;
  for (int32_t k = 0; k < int32_t(RecentFiles.size()); ++k) {
    if (k > 0) Y += RowGap;
    RecentFilesButtons[size_t(k)]->move((DesignWidth - RowWidth) / 2, Y);
    RecentFilesButtons[size_t(k)]->show();
    Y += RowHeight;
  }
  // Three rows give 7 + 45 + 2 + 45 + 2 + 45 + 11 = 157 pixels of height; with no rows only the
  // margins remain, 18 pixels.
  resize(DesignWidth, Y + BottomHeight);
  update();
}

// Hiding comes first, so OnHidden has run before the host starts opening the project or the
// message box appears.
void TFormRecentFiles::RecentFileButtonClick(int32_t Index) {
  hide();
  try {
    if (Index < 0 || Index >= RecentFiles.size()) return;
    const QString Name = RecentFiles[Index];
    if (ReadableProject(Name)) {
      if (FHost) FHost->OpenRecentProject(Name);
    } else {
      ShowMessageBox(TxtMessageFileNotFoundMaybeDeleted, MB_ICONINFORMATION);
    }
  } catch (...) {
    if (AppLog) AppLog->LogE(QStringLiteral("RecentFileButtonClick Except"));
  }
}

void TFormRecentFiles::paintEvent(QPaintEvent*) {
  QPainter P(this);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(SkinBorder);
  P.setBrush(SkinHeader);
  // The half-pixel inset centres the one-pixel border on whole pixels, which keeps it sharp and
  // inside the widget.
  P.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  // The separators between the rows.
  P.setPen(SkinBorder);
  for (int32_t k = 1; k < int32_t(RecentFiles.size()); ++k) {
    // Row 1 starts at 7 + 45 + 2 = 54, so its line is at 52, the first pixel of the gap under row
    // 0.
    const int32_t Y = RecentFilesButtons[size_t(k)]->y() - RowGap / 2 - 1;
    P.drawLine(24, Y, width() - 23, Y);
  }
}

void TFormRecentFiles::mousePressEvent(QMouseEvent* Event) {
  if (!rect().contains(Event->position().toPoint())) {
    // Outside: the popup closes; a press on the arrow is remembered so that its release does not
    // open the popup again.
    if (FArrow && FArrow->isVisible() &&
        FArrow->rect().contains(FArrow->mapFromGlobal(Event->globalPosition().toPoint())))
      ClosedByArrowPress = true;
    // Closing leads to hideEvent and OnHidden, so the arrow flag has to be set before this call.
    close();
    return;
  }
  QWidget::mousePressEvent(Event);
}

void TFormRecentFiles::hideEvent(QHideEvent* Event) {
  QWidget::hideEvent(Event);
  // Runs however the popup was hidden: by a row click, a press outside or its owner. The owner may
  // clear OnHidden to stop the calls.
  if (OnHidden) OnHidden();
}
