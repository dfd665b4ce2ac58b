// Parts the tool pages of the main window (effects, transitions) build their widgets from: a named
// panel, a one-shot timer and the category list's row delegate.
#pragma once

#include <QEvent>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QImage>
#include <QMargins>
#include <algorithm>
#include <cmath>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

#include "controls/CategoryRows.h"
#include "platform/widgets/ExtCtrls.h"

// A panel named Name.
inline QFrame* PagePanel(QWidget* Parent, const char* Name) {
  auto* panel = new QFrame(Parent);
  panel->setObjectName(QString::fromLatin1(Name));
  return panel;
}

// A content page named Name at the end of Container, hidden: its header, then what PageBox is given.
inline QFrame* ContentPage(QWidget* Container, const char* Name, const QString& Header, QVBoxLayout*& PageBox) {
  QFrame* page = PagePanel(Container, Name);
  page->hide();
  if (auto* box = qobject_cast<QBoxLayout*>(Container->layout())) box->addWidget(page, 1);
  PageBox = new QVBoxLayout(page);
  PageBox->setContentsMargins(10, 10, 10, 6);
  PageBox->setSpacing(6);
  auto* header = new QLabel(Header, page);
  header->setObjectName(QStringLiteral("PageHeader"));
  PageBox->addWidget(header);
  return page;
}

// The row below a content page's header that fills the page.
inline QHBoxLayout* ContentPageRow(QVBoxLayout* PageBox) {
  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  PageBox->addLayout(row, 1);
  return row;
}

// The height of a page's tip whose text, in Label's font, word-wraps (tabs expanded) into Width:
// the text's height with Margins' top and bottom, never below Round(40 x Scale).
inline int32_t PageHintHeight(const QLabel* Label, int32_t Width, const QMargins& Margins, double Scale) {
  const QRect r = Label->fontMetrics().boundingRect(QRect(0, 0, std::max(Width, 1), 100000),
                                                    Qt::TextWordWrap | Qt::TextExpandTabs, Label->text());
  return std::max<int32_t>(r.height() + Margins.top() + Margins.bottom(),
                           static_cast<int32_t>(std::nearbyint(40 * Scale)));
}

// A close button in the top right corner of a page's tip, kept there as the tip is resized; a click
// runs Close. The button is named Name.
void PageHintCloseButton(QLabel* Hint, const QString& Name, std::function<void()> Close);
// Whether a page's tip named Name shows: the boolean of that name under the window's settings key,
// Default when the key or the value is missing.
bool PageHintShown(const QString& Name, bool Default);
// Remembers that the user closed the page's tip named Name.
void PageHintClosed(const QString& Name);

// A disabled timer of Interval ms owned by Owner that runs Run.
inline TTimer* PageTimer(QObject* Owner, int32_t Interval, std::function<void()> Run) {
  TTimer* t = new TTimer(Owner);
  t->SetEnabled(false);
  t->SetInterval(Interval);
  t->OnTimer = [Run = std::move(Run)](TObject*) { Run(); };
  return t;
}

// The category icons of a catalogue folder, its PNG files in case-insensitive name order: each drawn
// onto a transparent picture of its size, fitted into 21 x 21 when larger. A file that does not read
// ends the folder's icons.
std::vector<QImage> PrepareCategoryIcons(const QString& Folder);

// The "new" lists delivered into Folder after installation: ".ctg" (categories) and ".dat" (items),
// regular files only. An unstamped list gets the program version as its first line; when it is less
// than 19 days old, the registry's <prefix>MaxVer and <prefix>MaxDate open the "new" window again.
// Load then reads each list into its markers.
void ReadExtraNewLists(const QString& Folder, const QString& CtgPrefix, const QString& NamesPrefix,
                       const std::function<void(const QString& File, bool Ctg)>& Load);


class TMainForm;
class TImageButton;
class QScrollArea;
class QVBoxLayout;

// A tab button of a property page: its name, text, hint and tag.
struct TOptionsTab {
  const char* Name;
  QString Text, Hint;
  int32_t Tag;
};

// A property page in the options container: the caption bar with its close button, the tab buttons on
// the left, the scroll box with the tabs' pages beside them. Names follow Prefix ("Panel<Prefix>Options",
// "ScrollBoxPage<Prefix>", "Panel<Prefix>OptionValues" …). The page's layout takes its bottom bar.
struct TOptionsPageFrame {
  QWidget* Page = nullptr;
  QVBoxLayout* PageBox = nullptr;
  std::vector<TImageButton*> Tabs;
  QScrollArea* Scroll = nullptr;
  QWidget* Values = nullptr;
  QVBoxLayout* ValuesBox = nullptr;
};
TOptionsPageFrame MakeOptionsPageFrame(TMainForm& W, const QString& Prefix, const QString& Title,
                                       const std::vector<TOptionsTab>& Tabs,
                                       const std::function<void(TImageButton*)>& TabClick);

// The mouse wheel over a property page: a list, bar or decimal field inside Settings that has the
// focus keeps it (false); otherwise the page moves 10 pixels, down for a step towards the user, when
// Scrolls, and the wheel is taken (true).
bool OptionsPageWheel(QScrollArea* Scroll, const QWidget* Settings, int32_t Delta, bool Scrolls);
// A wheel event over a property page's scroll box given to Wheel (its vertical step); a wheel Wheel
// takes is accepted, so that the scroll box does not scroll as well.
bool OptionsPageWheelEvent(TMainForm& W, QEvent* Event, const std::function<bool(int32_t)>& Wheel);

// Rows of a sub-page stacked from the top in their order, hidden ones left out; the page lays them
// out again whenever it resizes or a row shows or hides, so that the heights the layer controls'
// refresh reads from the rows' bottoms are always current.
class TPageRows : public QObject {
public:
  TPageRows(QWidget* Page, std::vector<QWidget*> Rows, std::vector<QWidget*> Narrow)
      : QObject(Page), FPage(Page), FRows(std::move(Rows)), FNarrow(std::move(Narrow)) {
    Page->installEventFilter(this);
    for (QWidget* R : FRows) R->installEventFilter(this);
    Arrange();
  }
  void Arrange() {
    const int32_t Left = 10, W = FPage->width();
    int32_t Y = 8;
    for (QWidget* R : FRows) {
      if (R->isHidden()) continue;
      int32_t Width = std::max(W - 2 * Left, 10);
      // The opacity and volume rows never grow wider than 600 pixels.
      if (std::find(FNarrow.begin(), FNarrow.end(), R) != FNarrow.end())
        Width = std::max(std::min(Width, 600), 10);
      const int32_t H = std::max(R->minimumHeight(), R->sizeHint().height());
      R->setGeometry(Left, Y, Width, H);
      Y += H + 6;
    }
  }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    const QEvent::Type T = Event->type();
    if ((Watched == FPage && T == QEvent::Resize) ||
        (Watched != FPage && (T == QEvent::ShowToParent || T == QEvent::HideToParent)))
      Arrange();
    return false;
  }

private:
  QWidget* FPage;
  std::vector<QWidget*> FRows;
  std::vector<QWidget*> FNarrow;
};

class TImageEnMView;

// Where a drag from a content browser released at At (the browser's viewport) lands: on the overlay
// canvas (Box its drop box in the canvas's coordinates), on the timeline (TimelineX the drop point
// less the grab, in the timeline's coordinates) or nowhere. The drag window is freed.
enum class TBrowserDrop { None, Canvas, Timeline };
TBrowserDrop BrowserDropTarget(TMainForm& W, TImageEnMView* Browser, const QPoint& At, const QPoint& Grab, QRect& Box,
                               int32_t& TimelineX);

class TPosbarEx;

// A drag of Bar as one undo step: its start takes the snapshot and locks the history when Armed holds,
// every move runs Change, its end runs Change and Finish, unlocks (also when they raise) and Report.
// Locked holds the step open between.
void BindBarDragStep(TMainForm& W, TPosbarEx* Bar, bool& Locked, const std::function<bool()>& Armed,
                     const std::function<void()>& Change, const std::function<void()>& Finish,
                     const std::function<void()>& Report);

// Copies the items of Source whose bottom text Keep admits into Dest, with their thumbnails when
// made; Dest's choice stays when still an item, else none and the view at the top.
void CopyBrowserItems(TImageEnMView* Source, TImageEnMView* Dest, bool Resize,
                      const std::function<bool(const QString&)>& Keep);

// A browser of text styles: 109 x 40 previews with the page's dark look, no captions.
TImageEnMView* NewStyleBrowser(QWidget* Parent, const char* Name);

// The content panel of page Index shows, the others hide; the page control shows when that page has
// no content panel. Index -1 hides them all (a property page covers the pages).
void ShowPageContent(TMainForm& W, int32_t Index);

// A drag from a content browser: its start brings the overlay lanes into view and shows the drag window
// with item Index; every move after it moves the window and shows the drop on the timeline.
void BrowserDragBegin(TMainForm& W, TImageEnMView* Browser, int32_t Index, const QPoint& Global, const QPoint& Grab);
void BrowserDragFollow(TMainForm& W, TImageEnMView* Browser, const QPoint& Global, const QPoint& Grab);
// The release of a drag from a page's browser: the overlay lane is shown unselected at once, and when
// the holder goes (on every path of the release) the marker goes and the drag's flags clear.
struct TBrowserDragRelease {
  explicit TBrowserDragRelease(TMainForm& W);
  ~TBrowserDragRelease();
  TBrowserDragRelease(const TBrowserDragRelease&) = delete;
  TBrowserDragRelease& operator=(const TBrowserDragRelease&) = delete;
  TMainForm& W;
};


// The animation tab of a layer page (Prefix "Text" or "Clipart") built into Page: the entrance
// browser with its direction, ease and duration rows, then the exit browser with its own; each
// browser has its demonstration picture. The names are Prefix's ("BrowserTextAnimationIn", ...).
struct TLayerAnimationTab {
  QFrame* Panel = nullptr;
  TImageEnMView* In = nullptr;
  TImageEnMView* Out = nullptr;
  QLabel* DemoIn = nullptr;
  QLabel* DemoOut = nullptr;
  class QComboBox* RunLineHoriz = nullptr;
  class QComboBox* RunLineVert = nullptr;
  class QComboBox* TypeDraw = nullptr;
  class QComboBox* StartCorner = nullptr;
  class QComboBox* TypeIn = nullptr;
  class QComboBox* TypeErase = nullptr;
  class QComboBox* MoveToCorner = nullptr;
  class QComboBox* TypeOut = nullptr;
  class TsVxDecimalSpinEdit* TimeIn = nullptr;
  class TsVxDecimalSpinEdit* TimeOut = nullptr;
};
TLayerAnimationTab MakeLayerAnimationTab(QWidget* Page, const QString& Prefix, const QFont& Bold);
// Binds browsers First and First + 1 (0 the text page's, 2 the picture page's) to the window's
// selection, drawing, hover and press handlers, and fills them.
void BindLayerAnimationBrowsers(TMainForm& W, int32_t First);
