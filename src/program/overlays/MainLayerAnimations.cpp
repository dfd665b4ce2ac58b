// The entrance and exit animation browsers of the text and picture layer pages: their tabs, their
// pictures (Data/AnimLayer), choosing a kind (one undo step), and the demonstration that plays over
// the kind the pointer rests on.
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "program/window/Main.h"
#include "program/window/MainPageParts.h"
#include "engine/overlay/OverlayDocument.h"
#include "engine/overlay/OverlayEditing.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageEnMView.h"
#include "controls/SkinArt.h"
#include "controls/NumberEdits.h"
#include "platform/raster/GifImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

namespace {

// The size of an animation picture and of its demonstration.
constexpr int32_t PictureWidth = 71, PictureHeight = 59;
// A browser's cell: the selection picture's size.
constexpr int32_t CellWidth = 79, CellHeight = 63;
// The placeholders: 13 for the entrance browsers, 10 for the exit ones.
constexpr int32_t InPlaceholders = 13, OutPlaceholders = 10;
// A picture larger than this is no animation picture: a placeholder stands in.
constexpr int32_t LargestPicture = 512;

// The object name is set here for the panels, rows and columns alike, and the frame belongs to its
// parent under Qt's rules.
QFrame* AnimPanel(QWidget* Parent, const QString& Name) {
  auto* P = new QFrame(Parent);
  P->setObjectName(Name);
  return P;
}

QComboBox* AnimCombo(QWidget* Parent, const QString& Name, std::initializer_list<const char16_t*> Items) {
  auto* B = new QComboBox(Parent);
  B->setObjectName(Name);
  // Entries carry no data of their own and are told apart by position alone, so inserting or
  // reordering texts changes what an index means. Qt makes the first entry current when it is
  // added to an empty box, which is why callers set an index only for another default.
  for (const char16_t* I : Items) B->addItem(QString::fromUtf16(I));
  return B;
}

// A panel of boxes one under the other.
QFrame* AnimColumn(QWidget* Parent, const QString& Name, std::initializer_list<QComboBox*> Boxes) {
  QFrame* Column = AnimPanel(Parent, Name);
  auto* Box = new QVBoxLayout(Column);
  Box->setContentsMargins(0, 0, 0, 0);
  for (QComboBox* B : Boxes) {
    // The boxes were made as children of the tab panel. Under the column they are shown, hidden
    // and deleted together with it.
    B->setParent(Column);
    Box->addWidget(B);
  }
  return Column;
}

// A row of a caption and its control.
QWidget* AnimLabelled(QWidget* Parent, const QString& Name, const QString& Caption, QWidget* Control) {
  QFrame* Row = AnimPanel(Parent, Name);
  auto* Box = new QHBoxLayout(Row);
  Box->setContentsMargins(0, 0, 0, 0);
  auto* L = new QLabel(Caption, Row);
  // A common minimum width lets the controls of different rows start at the same place, as long as
  // no caption is wider.
  L->setMinimumWidth(110);
  Box->addWidget(L);
  Control->setParent(Row);
  Box->addWidget(Control, 1);
  return Row;
}

// A duration in seconds, from 0.1 to 10800 (three hours), in steps of 0.5 with one decimal. Zero
// and negative lengths are kept out by the limits, and the box starts at 1 second.
TsVxDecimalSpinEdit* AnimDuration(QWidget* Parent, const QString& Name) {
  auto* E = new TsVxDecimalSpinEdit(Parent);
  E->setObjectName(Name);
  E->SetMinValue(0.1);
  E->SetMaxValue(10800);
  E->SetIncrement(0.5);
  E->SetDecimalPlaces(1);
  E->SetAddChar(QStringLiteral(" сек."));
  E->SetAllowNegative(false);
  E->SetValue(1);
  return E;
}

// Tag is the browser's number: 0 and 1 for the text page's entrance and exit, 2 and 3 for the
// picture page's. LoadLayerAnimations reads it to choose the folder and the set of placeholders,
// so it must agree with AnimationBrowser.
TImageEnMView* AnimBrowser(QWidget* Parent, const QString& Name, int32_t Tag) {
  auto* B = new TImageEnMView(Parent);
  B->setObjectName(Name);
  B->setProperty("Tag", Tag);
  B->SetShowText(false);
  B->SetThumbWidth(CellWidth);
  B->SetThumbHeight(CellHeight);
  B->SetHorizBorder(2);
  B->SetVertBorder(2);
  B->SetBackground(TMainForm::SkinTColorOf(SkinPanel));
  B->SetThumbnailsBackground(TMainForm::SkinTColorOf(SkinPanel));
  B->SetThumbnailsBorderWidth(0);
  B->SetSelectionWidth(0);
  // Room for two rows of cells with their borders: 2 * (63 + 2) + 6 = 136 pixels.
  B->setMinimumHeight(2 * (CellHeight + 2) + 6);
  // Without tracking, Qt reports moves only while a button is held, and the demonstration has to
  // start on mere hovering.
  B->setMouseTracking(true);
  B->viewport()->setMouseTracking(true);
  return B;
}

// The label lies over a cell, inside the viewport, so it is clipped with the pictures. Its Tag
// holds the item being demonstrated plus one, and 0 means none: item 3 is stored as 4.
QLabel* AnimDemo(TImageEnMView* Browser, const QString& Name) {
  auto* D = new QLabel(Browser->viewport());
  D->setObjectName(Name);
  D->setFixedSize(PictureWidth, PictureHeight);
  D->setEnabled(false);
  // Moves over the label go through to the browser beneath. If the label took them, hovering over
  // the running demonstration would look like leaving the browser.
  D->setAttribute(Qt::WA_TransparentForMouseEvents);
  D->setProperty("Tag", 0);
  D->hide();
  return D;
}

// Placeholder Number of an entrance (In) or exit browser: a framed tile with an arrow into or out of
// a box, and the number.
QImage AnimPlaceholder(bool In, int32_t Number, const QColor& Background) {
  QImage P(PictureWidth, PictureHeight, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so the ground is filled before anything is painted.
  P.fill(Background);
  QPainter G(&P);
  G.setRenderHint(QPainter::Antialiasing);
  G.setPen(QPen(SkinBorder, 1));
  G.setBrush(SkinLightestPanel);
  G.drawRoundedRect(QRectF(3.5, 3.5, PictureWidth - 7, PictureHeight - 7), 5, 5);
  G.setPen(QPen(SkinTextDim, 2));
  G.setBrush(Qt::NoBrush);
  G.drawRect(QRectF(30, 18, 22, 18));
  // The entrance line runs from x 12 to 30, ending at the box's left edge. The exit line starts
  // inside the box at 41 and ends at 60, beyond its right edge at 52.
  const QPointF From = In ? QPointF(12, 27) : QPointF(41, 27), To = In ? QPointF(30, 27) : QPointF(60, 27);
  G.drawLine(From, To);
  const double Dir = In ? -1 : 1;
  G.drawLine(To, To + QPointF(4 * Dir, -4));
  G.drawLine(To, To + QPointF(4 * Dir, 4));
  G.setPen(SkinText);
  QFont F = G.font();
  F.setPixelSize(10);
  G.setFont(F);
  // Numbers are counted from zero and shown from one: placeholder 0 reads "1", and the last
  // entrance one, 12, reads "13".
  G.drawText(QRect(0, 40, PictureWidth, 14), Qt::AlignCenter, QString::number(Number + 1));
  return P;
}

// The picture behind a browser's selected item.
QImage AnimSelectPicture() {
  QImage P(CellWidth, CellHeight, QImage::Format_ARGB32_Premultiplied);
  P.fill(Qt::transparent);
  QPainter G(&P);
  G.setRenderHint(QPainter::Antialiasing);
  G.setPen(QPen(SkinAccent, 2));
  G.setBrush(SkinSelection);
  // The two-pixel pen is centred on the outline, so an inset of one pixel keeps the whole stroke
  // within the picture.
  G.drawRoundedRect(QRectF(1, 1, CellWidth - 2, CellHeight - 2), 6, 6);
  return P;
}

// Passes a widget's leave to Leave.
class TLeaveWatcher : public QObject {
public:
  TLeaveWatcher(QObject* Parent, std::function<void()> Leave) : QObject(Parent), FLeave(std::move(Leave)) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // Calls the function and lets the event go on: the base filter returns false, so the watched
    // widget still handles its own leave.
    if (Event->type() == QEvent::Leave) FLeave();
    return QObject::eventFilter(Watched, Event);
  }

private:
  std::function<void()> FLeave;
};

}  // namespace

// Builds the widgets of one tab and returns pointers to them; it connects nothing. The text and
// picture pages share it, with Prefix making the object names differ. The caller has to store the
// pointers in its members before BindLayerAnimationBrowsers can find the browsers.
TLayerAnimationTab MakeLayerAnimationTab(QWidget* Page, const QString& Prefix, const QFont& Bold) {
  TLayerAnimationTab T;
  auto N = [&](const char* Rest) { return Prefix + QString::fromLatin1(Rest); };
  QFrame* Animation = AnimPanel(Page, QStringLiteral("Panel") + N("Animation"));
  T.Panel = Animation;
  Animation->move(0, 0);
  new TPageRows(Page, {Animation}, {});
  // The prefix also decides the browser numbers: "Text" gives 0 and 1, another prefix 2 and 3.
  const bool Text = Prefix == QLatin1String("Text");
  auto* InCaption = new QLabel(QStringLiteral("Появление"), Animation);
  InCaption->setObjectName(QStringLiteral("Panel") + N("AnimationInCaption"));
  InCaption->setFont(Bold);
  T.In = AnimBrowser(Animation, QStringLiteral("Browser") + N("AnimationIn"), Text ? 0 : 2);
  T.DemoIn = AnimDemo(T.In, QStringLiteral("Gif") + N("DemoIn"));
  T.RunLineHoriz = AnimCombo(Animation, N("RunLineHorizDirection"), {u"Слева направо", u"Справа налево"});
  T.RunLineHoriz->setCurrentIndex(1);
  T.RunLineVert = AnimCombo(Animation, N("RunLineVertDirection"), {u"Сверху вниз", u"Снизу вверх"});
  T.TypeDraw = AnimCombo(Animation, N("TypeDrawDirection"),
                         {u"Слева направо", u"Справа налево", u"Сверху вниз", u"Снизу вверх", u"Из центра"});
  T.StartCorner = AnimCombo(Animation, N("StartCornerDirection"),
                            {u"Сверху слева", u"Снизу слева", u"Сверху справа", u"Снизу справа"});
  // Both speed boxes use this list, so an index means the same for entrance and exit. The named
  // list keeps its array alive until the function returns.
  const std::initializer_list<const char16_t*> Eases{u"Постоянная скорость", u"Плавное движение",  u"Выталкивание",
                                                     u"Отскакивание",        u"Плавное ускорение", u"Плавное замедление",
                                                     u"Плавное ускорение и замедление"};
  T.TypeIn = AnimCombo(Animation, N("TypeInDirection"), Eases);
  // The entrance starts with the last entry, smooth speeding up and slowing down. The exit box
  // below gets no index and so stays at entry 0, constant speed.
  T.TypeIn->setCurrentIndex(6);
  QFrame* RunLine =
      AnimColumn(Animation, QStringLiteral("Panel") + N("RunLineDirection"), {T.RunLineHoriz, T.RunLineVert, T.TypeDraw, T.StartCorner});
  QWidget* InEase = AnimLabelled(Animation, QStringLiteral("Panel") + N("InDirection"), QStringLiteral("Скорость:"), T.TypeIn);
  T.TimeIn = AnimDuration(Animation, QStringLiteral("DecimalSpinEdit") + N("AnimTimeIn"));
  QWidget* TimeIn = AnimLabelled(Animation, QStringLiteral("Panel") + N("AnimationTimeIn"), QStringLiteral("Длительность:"),
                                 T.TimeIn);
  auto* OutCaption = new QLabel(QStringLiteral("Исчезновение"), Animation);
  OutCaption->setObjectName(QStringLiteral("Panel") + N("AnimationOutCaption"));
  OutCaption->setFont(Bold);
  T.Out = AnimBrowser(Animation, QStringLiteral("Browser") + N("AnimationOut"), Text ? 1 : 3);
  T.DemoOut = AnimDemo(T.Out, QStringLiteral("Gif") + N("DemoOut"));
  T.TypeErase = AnimCombo(Animation, N("TypeEraseDirection"),
                          {u"Слева направо", u"Справа налево", u"Сверху вниз", u"Снизу вверх", u"От краев к центру"});
  T.MoveToCorner = AnimCombo(Animation, N("MoveToCornerDirection"),
                             {u"Вверх влево", u"Вниз влево", u"Вверх вправо", u"Вниз вправо"});
  T.TypeOut = AnimCombo(Animation, N("TypeOutDirection"), Eases);
  QFrame* OutDirection = AnimColumn(Animation, QStringLiteral("Panel") + N("OutDirection"), {T.TypeErase, T.MoveToCorner});
  QWidget* OutEase = AnimLabelled(Animation, QStringLiteral("Panel") + N("OutEase"), QStringLiteral("Скорость:"), T.TypeOut);
  T.TimeOut = AnimDuration(Animation, QStringLiteral("DecimalSpinEdit") + N("AnimTimeOut"));
  QWidget* TimeOut = AnimLabelled(Animation, QStringLiteral("Panel") + N("AnimationTimeOut"), QStringLiteral("Длительность:"),
                                  T.TimeOut);
  new TPageRows(Animation, {InCaption, T.In, RunLine, InEase, TimeIn, OutCaption, T.Out, OutDirection, OutEase, TimeOut},
                {});
  return T;
}

// Connects an entrance browser (First) and the exit browser after it, then fills them. They are
// looked up through the form's members, so a browser not yet stored there is skipped without a
// word.
void BindLayerAnimationBrowsers(TMainForm& W, int32_t First) {
  // One selection picture serves the browsers of both pages, so it is painted on the first call
  // only.
  if (W.ImageBrowserAnimSelect.isNull()) W.ImageBrowserAnimSelect = AnimSelectPicture();
  for (int32_t Browser : {First, First + 1}) {
    TImageEnMView* B = W.AnimationBrowser(Browser);
    if (!B) continue;
    B->OnImageSelect = [&W, Browser](TObject*, int32_t) {
      // Selections made by the program, and those raised while the layer's settings are being
      // shown, must not count as a choice by the user; otherwise they would write to the layer and
      // add undo steps.
      if (W.FQuietAnimationSelect || W.FUpdatingLayerComponents) return;
      W.RunHandler([&W, Browser] { W.AnimationBrowserSelect(Browser); });
    };
    B->OnImageDraw = [&W, Browser](TObject*, int32_t Index, int32_t Left, int32_t Top, QPainter& Canvas) {
      W.BrowserAnimationImageDraw(Browser, Index, Left, Top, Canvas);
    };
    B->OnMouseMove = [&W, Browser](TObject*, TShiftState, int32_t X, int32_t Y) {
      W.RunHandler([&W, Browser, X, Y] { W.BrowserAnimationMouseMove(Browser, X, Y); });
    };
    B->OnMouseDown = [&W](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { W.StopAnimationGif(); };
    // The viewport is the widget under the pointer, so the leave is watched there. The watcher is
    // a child of the browser and is deleted with it.
    B->viewport()->installEventFilter(new TLeaveWatcher(B, [&W] { W.BrowserTextAnimationInMouseLeave(); }));
    // An empty folder makes the loader choose one by the browser's Tag. The selection it makes at
    // the end is a quiet one, so the handler set above does not take it for a choice.
    W.LoadLayerAnimations(B, QString(), AnimationBrowserLastItem(Browser));
  }
}

// ---- The text page's tab ----

void TMainForm::CreateTextAnimationTab() {
  // Needs the page and builds the tab only once.
  if (!PanelPageTextAnimation || BrowserTextAnimationIn) return;
  QFont Bold = font();
  Bold.setBold(true);
  const TLayerAnimationTab Tab = MakeLayerAnimationTab(PanelPageTextAnimation, QStringLiteral("Text"), Bold);
  BrowserTextAnimationIn = Tab.In;
  BrowserTextAnimationOut = Tab.Out;
  GifTextDemoIn = Tab.DemoIn;
  GifTextDemoOut = Tab.DemoOut;
  TextRunLineHorizDirection = Tab.RunLineHoriz;
  TextRunLineVertDirection = Tab.RunLineVert;
  TextTypeDrawDirection = Tab.TypeDraw;
  TextStartCornerDirection = Tab.StartCorner;
  TextTypeInDirection = Tab.TypeIn;
  TextTypeEraseDirection = Tab.TypeErase;
  TextMoveToCornerDirection = Tab.MoveToCorner;
  TextTypeOutDirection = Tab.TypeOut;
  DecimalSpinEditTextAnimTimeIn = Tab.TimeIn;
  DecimalSpinEditTextAnimTimeOut = Tab.TimeOut;
  // Connected after MakeLayerAnimationTab has set the default entries, so those defaults raise no
  // handler. TextDirectionBox is asked for fields 0 to 5 and must find the members assigned above.
  for (int32_t Field = 0; Field < 6; ++Field)
    connect(TextDirectionBox(Field), &QComboBox::currentIndexChanged, this,
            [this, Field] { RunHandler([this, Field] { TextDirectionChange(Field); }); });
  connect(TextTypeInDirection, &QComboBox::currentIndexChanged, this,
          [this] { RunHandler([this] { AnimationEaseChange(TextTypeInDirection, true); }); });
  connect(TextTypeOutDirection, &QComboBox::currentIndexChanged, this,
          [this] { RunHandler([this] { AnimationEaseChange(TextTypeOutDirection, false); }); });
  // Entrance and exit boxes share their handlers, and E tells the handler which one was edited.
  for (TsVxDecimalSpinEdit* E : {DecimalSpinEditTextAnimTimeIn, DecimalSpinEditTextAnimTimeOut}) {
    E->OnEnter = [this](TObject*) { DecimalSpinEditTextAnimTimeInEnter(); };
    E->OnChange = [this, E](TObject*) { RunHandler([this, E] { DecimalSpinEditTextAnimTimeInChange(E); }); };
    E->OnUpClick = [this, E](TObject*) { RunHandler([this, E] { DecimalSpinEditTextAnimTimeInUpClick(E); }); };
    E->OnDownClick = [this, E](TObject*) { RunHandler([this, E] { DecimalSpinEditTextAnimTimeInDownClick(E); }); };
    E->OnExit = [this, E](TObject*) { RunHandler([this, E] { DecimalSpinEditTextAnimTimeInExit(E); }); };
    E->OnKeyDown = [this, E](TObject*, int& Key, TShiftState) {
      // Enter applies the typed value at once, without waiting for the box to lose the focus.
      if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == 13)
        RunHandler([this, E] { DecimalSpinEditTextAnimTimeInChange(E); });
    };
  }
  // Comes last because the browsers are found through the members filled above.
  BindLayerAnimationBrowsers(*this, 0);
}

// ---- The lanes' animation items ----

void TMainForm::ItemAnimLayerClick() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !PlxProjectView) return;
  // Lane: the overlay tracks (a text layer opens the text page) or the video-layer tracks.
  auto Open = [&](TlayersList& Lane, int32_t Index, bool VideoLane) {
    // The index may be negative or past the lane's end, for instance when nothing is selected.
    // Track is then null and the active layer alone decides.
    TLayerTrack* Track = Index >= 0 && Index < Lane.Count() ? Lane.GetLayer(Index) : nullptr;
    // With no active layer, the first layer of the selected track is selected, found by the ID its
    // track record holds. An empty track leaves nothing active, and the lambda ends below.
    if (!PlxProjectView->GetActiveLayer() && Track && Track->PlxCount() > 0)
      if (TPlxLayer* First = FindLayerByID(PlxView(), Track->GetPlxRecFromIndex(0)->PlxID)) PlxView()->SelectLayer(First, false);
    // Asked again, because the selection just made may have changed the answer.
    TPlxLayer* Active = PlxProjectView->GetActiveLayer();
    if (!Active) return;
    SpeedButtonOptionsClick();
    // A text layer opens the text page only from the overlay lane. Other layers, and whatever is
    // active for the video lane, go to the picture page, provided its animation button exists.
    if (!VideoLane && dynamic_cast<TPlxLayerText*>(Active)) {
      ImageButtonTextOptionClick(2);
    } else if (ImageButtonClipartAnimation) {
      ImageButtonClipartOptionClick(ImageButtonClipartAnimation);
    }
  };
  // The two tests are independent. If both lanes have a selection, both are handled and the video
  // lane comes second.
  if (TL->IsLayersSelect() > 0) Open(TL->LayerLayers(), TL->LayerIndex(), false);
  if (TL->IsVideoLayersSelect() > 0) Open(TL->LayerVideoLayers(), TL->VideoLayerIndex(), true);
}

// ---- Filling a browser ----

QString TMainForm::LayerAnimationsFolder(int32_t Browser) const {
  // The order of the names is the browser numbering 0 to 3. The result ends in a slash, so callers
  // append a file name directly; a number out of range gives an empty string.
  static const char* const Names[] = {"TextIn", "TextOut", "ClipartIn", "ClipartOut"};
  if (Browser < 0 || Browser > 3) return QString();
  return AppPath + QStringLiteral("Data/AnimLayer/") + QLatin1String(Names[Browser]) + QLatin1Char('/');
}

// This numbering is relied on elsewhere: below 2 means text, an even number means entrance, and
// Browser + 1 is the exit partner of an entrance browser. The result is null while a page has not
// been built.
TImageEnMView* TMainForm::AnimationBrowser(int32_t Browser) const {
  switch (Browser) {
    case 0: return BrowserTextAnimationIn;
    case 1: return BrowserTextAnimationOut;
    case 2: return BrowserClipartAnimationIn;
    case 3: return BrowserClipartAnimationOut;
    default: return nullptr;
  }
}

QLabel* TMainForm::AnimationDemo(int32_t Browser) const {
  switch (Browser) {
    case 0: return GifTextDemoIn;
    case 1: return GifTextDemoOut;
    case 2: return GifClipartDemoIn;
    case 3: return GifClipartDemoOut;
    default: return nullptr;
  }
}

// Fills a browser so that an item's position stands for its animation kind. A missing, oversized
// or unreadable picture therefore still takes its place, shown by a placeholder; skipping it would
// shift the later kinds by one.
void TMainForm::LoadLayerAnimations(TImageEnMView* Browser, QString Folder, int32_t LastIndex) {
  if (!Browser) return;
  if (Folder.isEmpty()) Folder = LayerAnimationsFolder(Browser->property("Tag").toInt());
  if (!Folder.isEmpty() && !Folder.endsWith(QLatin1Char('/'))) Folder += QLatin1Char('/');
  const bool In = Browser->property("Tag").toInt() == 0 || Browser->property("Tag").toInt() == 2;
  const int32_t Placeholders = In ? InPlaceholders : OutPlaceholders;
  const QColor Background(SkinPanel);
  // Painting is held back until the list is complete, so the browser is not redrawn for each
  // picture added.
  Browser->LockPaint();
  Browser->Clear();
  const QStringList Names = QDir(Folder).entryList({QStringLiteral("*.png")}, QDir::Files);
  int32_t Index = 0;
  for (const TAnimationBrowserItem& Item : AnimationBrowserItems(Names, LastIndex)) {
    QImage Picture;
    if (Item.Present) {
      QImageReader Reader(Folder + Item.Name);
      // The reader can report the size without decoding the picture, so an oversized file is
      // turned away before memory is spent on its pixels.
      const QSize Size = Reader.size();
      if (Size.isValid() && Size.width() <= LargestPicture && Size.height() <= LargestPicture) {
        const QImage Png = Reader.read();
        if (!Png.isNull()) {
          // The picture is painted onto the panel colour, so its transparent parts match the
          // browser's ground.
          Picture = QImage(Png.size(), QImage::Format_ARGB32_Premultiplied);
          Picture.fill(Background);
          QPainter G(&Picture);
          G.drawImage(0, 0, Png);
        }
      }
    }
    // Positions past the last placeholder repeat it: entrance item 15 gives min(15, 12) = 12, the
    // tile that reads "13", and exit item 11 gives 9, which reads "10".
    if (Picture.isNull()) Picture = AnimPlaceholder(In, std::min(Index, Placeholders - 1), Background);
    // The file name is stored even if the picture is absent, since PlayAnimationDemo derives the
    // name of the demonstration from it.
    const int32_t At = Browser->AppendImage(Folder + Item.Name);
    Browser->SetImage(At, Picture);
    Browser->SetImageBottomText(At, QFileInfo(Item.Name).completeBaseName());
    ++Index;
  }
  Browser->UnlockPaint();
  SelectAnimationItemQuietly(Browser, 0);
}

// Marks a selection without running the choice handler. An item outside the list, which includes
// item 0 of an empty browser, is ignored.
void TMainForm::SelectAnimationItemQuietly(TImageEnMView* Browser, int32_t Item) {
  if (!Browser || Item < 0 || Item >= Browser->ImageCount()) return;
  // The former value is put back instead of false, so a call made while another one is quiet does
  // not end the outer one's silence, even on an exception.
  const bool Was = FQuietAnimationSelect;
  FQuietAnimationSelect = true;
  try {
    Browser->SetSelectedImage(Item);
  } catch (...) {
    FQuietAnimationSelect = Was;
    throw;
  }
  FQuietAnimationSelect = Was;
}

// ---- Choosing a kind ----

void TMainForm::AnimationBrowserSelect(int32_t Browser) {
  // Takes the browser's selected item as the layer's new kind. It reads the panel's settings,
  // stores the kind as an undo step, clears the exit for run lines, then refreshes the controls
  // and the preview.
  TImageEnMView* B = AnimationBrowser(Browser);
  if (!B) return;
  const bool Text = Browser < 2, In = Browser % 2 == 0;
  TsVxDecimalSpinEdit* Field = Text ? (In ? DecimalSpinEditTextAnimTimeIn : DecimalSpinEditTextAnimTimeOut)
                                    : (In ? DecimalSpinEditClipartAnimTimeIn : DecimalSpinEditClipartAnimTimeOut);
  TsVxDecimalSpinEdit* Other = Text ? (In ? DecimalSpinEditTextAnimTimeOut : DecimalSpinEditTextAnimTimeIn)
                                    : (In ? DecimalSpinEditClipartAnimTimeOut : DecimalSpinEditClipartAnimTimeIn);
  // Read before anything below can change the field, because the enabling near the end needs to
  // know how it was at the start.
  const bool WasDisabled = Field && !Field->isEnabled();
  if (Text)
    SettingsPanelToText(false);
  else
    SettingsPanelToClipart();
  if (Editor) Editor->Modified = true;
  const int32_t Item = B->SelectedImage();
  // A run line has no exit: the exit browser goes back to "none".
  const bool RunLine = In && (Item == 6 || Item == 7 || Item == 12);
  // Selects quietly and then runs this method by hand for the exit browser. The recursion stops
  // there: the exit browser's number is odd, so RunLine is false for it.
  auto ClearExit = [&] {
    SelectAnimationItemQuietly(AnimationBrowser(Browser + 1), 0);
    AnimationBrowserSelect(Browser + 1);
  };
  if (RunLine && !Text) ClearExit();
  TPlxRec* Rec = nullptr;
  // Used for text and picture layers alike. Rec stays null if no record is found, and nothing is
  // stored then.
  ClipartAnimationTrack(&Rec, false);
  // An item past the table (a stray picture) stands for no kind: choosing it stores nothing.
  if (Rec && HistoryManager && Item >= 0 && Item <= AnimationBrowserLastItem(Browser)) {
    // The entrance table depends on the kind of layer, the exit table does not.
    const uint32_t Set = In ? AnimationOfInBrowserItem(Item, Text) : AnimationOfOutBrowserItem(Item);
    TLayerAnimation& Stored = In ? Rec->AnimationIn : Rec->AnimationOut;
    // Choosing the kind already stored adds no undo step and saves no template.
    if (Stored != Set) {
      if (Text) TextPageUsage(B, QStringLiteral("Animation"));
      {
        // The inner braces end the step before SaveTemplate runs, so saving is not part of it.
        // Stored refers to the layer's own record, so the assignment changes the layer directly.
        THistoryStep Step(*this, hssrtOnlyLayers);
        Step.Changed = true;
        Stored = Set;
      }
      SaveTemplate();
    }
  }
  if (RunLine && Text && HistoryManager) {
    // Within the choice's own undo step.
    HistoryManager->Lock();
    try {
      ClearExit();
    } catch (...) {
      HistoryManager->Unlock();
      throw;
    }
    HistoryManager->Unlock();
  }
  UpdateLayerComponents();
  if (Field) {
    // Set after UpdateLayerComponents, so this decision is the last word here. Item 0 is "none"
    // and has no duration to edit.
    Field->setEnabled(B->isEnabled() && Item > 0);
    if (WasDisabled && Field->isEnabled() && Other) DecimalSpinEditClipartAnimTimeInChange(Other);
  }
  // The preview shows the layer with its new movement at the cursor.
  if (TimerPlxUpdateVisibleLayer) {
    // Switching the timer off and on starts its wait afresh, and the remembered time is reset to
    // -1, which is no position on the timeline.
    TimerPlxUpdateVisibleLayer->SetEnabled(false);
    FPlxUpdateVisibleLayerTimeOld = -1;
    TimerPlxUpdateVisibleLayer->SetEnabled(true);
  }
  if (PlxProjectView) PlxProjectView->update();
}

// ---- Drawing ----

void TMainForm::BrowserAnimationImageDraw(int32_t Browser, int32_t Index, int32_t Left, int32_t Top, QPainter& Canvas) {
  // Paints over two cases: the selected cell, and the other cells of a disabled browser. In the
  // remaining cases it leaves the canvas alone.
  TImageEnMView* B = AnimationBrowser(Browser);
  if (!B) return;
  const int32_t W = B->ThumbWidth(), H = B->ThumbHeight();
  const QImage Picture = B->Thumbnail(Index);
  const int32_t w = Picture.width(), h = Picture.height();
  // The demonstration's label follows its cell whenever the cell is drawn, for example after
  // scrolling. A Tag of 0 gives -1 here and matches no item.
  if (QLabel* Demo = AnimationDemo(Browser); Demo && Demo->property("Tag").toInt() - 1 == Index)
    Demo->move(Left + (W - Demo->width()) / 2, Top + (H - Demo->height()) / 2);
  const QColor Background(SkinPanel);
  // For a 71 x 59 picture in a 79 x 63 cell the offsets are (79 - 71) / 2 = 4 and (63 - 59) / 2 =
  // 2.
  const QRect Centred(Left + (W - w) / 2, Top + (H - h) / 2, w, h);
  // Tested before the disabled state, so the selected kind keeps its full strength in a disabled
  // browser. The order of painting is ground, selection frame, picture.
  if (B->SelectedImage() == Index) {
    Canvas.fillRect(QRect(Left, Top, W, H), Background);
    Canvas.drawImage(Left + (W - ImageBrowserAnimSelect.width()) / 2, Top + (H - ImageBrowserAnimSelect.height()) / 2,
                     ImageBrowserAnimSelect);
    if (!Picture.isNull()) Canvas.drawImage(Centred.topLeft(), Picture);
  } else if (!B->isEnabled() && !Picture.isNull()) {
    // A disabled browser's other kinds are faded into the background.
    Canvas.fillRect(Centred, Background);
    // The painter is handed in by the browser, so the opacity is put back; left in place, it would
    // fade what is painted afterwards.
    Canvas.save();
    Canvas.setOpacity(100.0 / 255.0);
    Canvas.drawImage(Centred.topLeft(), Picture);
    Canvas.restore();
  }
}

// ---- The demonstration ----

void TMainForm::BrowserAnimationMouseMove(int32_t Browser, int32_t X, int32_t Y) {
  // Prepares a demonstration and starts the timer's wait; it loads no picture itself. The label's
  // Tag names the item and the timer's Tag names the browser, both plus one so that 0 can mean
  // none.
  TImageEnMView* B = AnimationBrowser(Browser);
  QLabel* Demo = AnimationDemo(Browser);
  if (!B || !Demo || !TimerGifAnim) return;
  const int32_t Item = B->ImageAtPos(X, Y);
  // Covers both empty space and item 0, "none", which has no movement to show.
  if (Item <= 0) {
    StopAnimationGif();
    return;
  }
  // The pointer is still on the same item. Without this return each small move would start the
  // wait again and the demonstration would not begin until the pointer rested.
  if (Demo->property("Tag").toInt() == Item + 1) return;
  // One demonstration at a time: another browser's ends here.
  for (int32_t Each = 0; Each < 4; ++Each)
    if (QLabel* D = AnimationDemo(Each); D && Each != Browser && D->property("Tag").toInt() != 0) StopAnimationGif();
  Demo->hide();
  B->viewport()->update();
  // Has to follow the loop above, because StopAnimationGif clears the Tags of all four labels.
  // Resting on item 3 of browser 2 leaves 4 on the label and 3 on the timer.
  Demo->setProperty("Tag", Item + 1);
  TimerGifAnim->SetEnabled(false);
  TimerGifAnim->Tag = Browser + 1;
  TimerGifAnim->SetEnabled(true);
}

void TMainForm::BrowserTextAnimationInMouseLeave() {
  // Does nothing while the timer's Tag still names a browser.
  if (!TimerGifAnim || TimerGifAnim->Tag != 0) return;
  for (int32_t Each = 0; Each < 4; ++Each) {
    QLabel* D = AnimationDemo(Each);
    if (!D || !D->isVisible()) continue;
    const QPoint At = D->mapFromGlobal(QCursor::pos());
    // A leave with the pointer still within a visible demonstration does not stop it. The edges
    // count as inside.
    if (At.x() >= 0 && At.y() >= 0 && At.x() <= D->width() && At.y() <= D->height()) return;
  }
  StopAnimationGif();
}

// Returns the shared state to rest: timer off, animation stopped and detached, the four labels
// hidden with Tag 0. It may be called when nothing is running.
void TMainForm::StopAnimationGif() {
  try {
    if (TimerGifAnim) {
      TimerGifAnim->SetEnabled(false);
      TimerGifAnim->Tag = 0;
    }
    if (Gif) {
      Gif->SetAnimate(false);
      // Detached before the labels are hidden, so a later frame change cannot reach GifDemoChange.
      Gif->OnChange = nullptr;
    }
    for (int32_t Each = 0; Each < 4; ++Each)
      if (QLabel* D = AnimationDemo(Each)) {
        D->hide();
        D->setProperty("Tag", 0);
      }
  } catch (...) {
    // stopping never fails the caller
  }
}

// Loads and starts the animated picture of one item. Item 0 and negative ones have none, and a
// browser or label not yet built ends the call.
void TMainForm::PlayAnimationDemo(int32_t Browser, int32_t Index) {
  TImageEnMView* B = AnimationBrowser(Browser);
  QLabel* Demo = AnimationDemo(Browser);
  if (Index <= 0 || !B || !Demo) return;
  QString File;
  // The entrance browser of the text page takes the name from its own picture, swapping the four
  // characters ".png" for ".gif".
  if (Browser == 0 && Index < B->ImageCount()) {
    File = B->ImageFileName(Index);
    if (File.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) File = File.left(File.size() - 4) + QStringLiteral(".gif");
  }
  // The other browsers, and a name that leads to no file, fall back on the item's number: item 5
  // of browser 2 is "ClipartIn/5.gif" in the animations folder.
  if (!QFileInfo(File).isFile()) File = LayerAnimationsFolder(Browser) + QString::number(Index) + QStringLiteral(".gif");
  // One animation object serves the four browsers. It is made on first use, and it is stopped and
  // detached before loading so that the former demonstration cannot answer while the new file is
  // read.
  if (!Gif) Gif = std::make_unique<TGIFImage>();
  Gif->SetAnimate(false);
  Gif->OnChange = nullptr;
  // A missing or broken picture ends the demonstration.
  if (!QFileInfo(File).isFile() || !Gif->LoadFromFile(File)) {
    StopAnimationGif();
    return;
  }
  Demo->hide();
  Demo->setProperty("Tag", Index + 1);
  // Centres the label on its cell in the browser's present layout; later moves of the cell are
  // followed in BrowserAnimationImageDraw.
  if (Index < B->ImageCount())
    Demo->move(B->ImageX(Index) + (B->ThumbWidth() - Demo->width()) / 2,
               B->ImageY(Index) + (B->ThumbHeight() - Demo->height()) / 2);
  Gif->OnChange = [this](TGIFImage*) { GifDemoChange(); };
  Demo->show();
  Demo->raise();
  // Called once by hand so that the first frame does not have to wait for a change; the handler
  // and the label are ready by then.
  GifDemoChange();
  Gif->SetLooping(true);
  Gif->SetAnimate(true);
}

// The four entry points differ only in the browser number, which must match AnimationBrowser's
// order.
void TMainForm::PlayTextInAnimationDemo(int32_t Index) { PlayAnimationDemo(0, Index); }
void TMainForm::PlayTextOutAnimationDemo(int32_t Index) { PlayAnimationDemo(1, Index); }
void TMainForm::PlayClipartInAnimationDemo(int32_t Index) { PlayAnimationDemo(2, Index); }
void TMainForm::PlayClipartOutAnimationDemo(int32_t Index) { PlayAnimationDemo(3, Index); }
