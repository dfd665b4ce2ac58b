// The pictures page: the picture catalogue (category icons, names, packs, "new" markers), the category
// list, the browser with its tiles made on the grid's loader threads, the "new" badges, and the
// animated-GIF demo over the hovered tile.
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "program/window/Main.h"
#include "program/window/MainPageParts.h"
#include "engine/content/ActionsCheckNew.h"
#include "controls/CategoryRows.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/SkinArt.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "program/routines/LibMainFormFiles.h"
#include "platform/base/DateTimeUtils.h"
#include "platform/base/Folders.h"
#include "platform/base/IniFile.h"
#include "platform/base/LogSink.h"
#include "platform/base/MainThread.h"
#include "platform/base/Registry.h"
#include "platform/raster/GifImage.h"
#include "platform/raster/PictureReader.h"

namespace {

// Edge in pixels of the square cell, shared by the browser's thumbnails, the add-your-own tile and
// the label of the GIF demo. They must stay equal, or the demo would no longer cover the tile it
// plays over.
constexpr int32_t TileSize = 80;      // the browser's thumbnail
// 80 - 14 = 66, so a picture that fills its tile keeps a margin of 7 pixels on each side.
constexpr int32_t TileFit = TileSize - 14;
// In bytes, so 1 MiB. ReadExtraNewLists passes over a larger list before opening it, since it
// reads a list whole into memory.
constexpr int64_t ExtraListLimit = 1024 * 1024;
// The thin frame of a tile drawn on its own (the add-your-own tile, the animated demo).
const QColor TileFrameColour(0x35, 0x3B, 0x47);

// The size of a picture of W x H fitted into Max x Max, proportions kept, small pictures enlarged.
QSize FitInto(int32_t W, int32_t H, int32_t MaxW, int32_t MaxH) {
  // A null or broken picture gives an invalid size, which CentredTile takes as "nothing to draw";
  // the test also keeps the divisions below from dividing by zero.
  if (W <= 0 || H <= 0) return QSize();
  // The smaller ratio wins so that both sides fit: 200 x 100 into 66 x 66 gives min(0.33, 0.66) =
  // 0.33, hence 66 x 33.
  const double scale = std::min(double(MaxW) / W, double(MaxH) / H);
  // At least one pixel per side: 1000 x 5 into 66 x 66 scales the height to 0.33, which rounds to
  // 0 and would make the picture vanish.
  return QSize(std::max(1, int(std::lround(W * scale))), std::max(1, int(std::lround(H * scale))));
}

// Picture over an opaque fill of Background.
QImage OverBackground(const QImage& Picture, const QColor& Background) {
  QImage out(Picture.size(), QImage::Format_ARGB32_Premultiplied);
  out.fill(Background);
  QPainter p(&out);
  p.drawImage(0, 0, Picture);
  return out;
}

// Picture fitted into Fit x Fit and centred on a Size x Size tile of Background.
QImage CentredTile(const QImage& Picture, const QColor& Background, int32_t Size, int32_t Fit) {
  // With Size 80 and Fit 66, a 200 x 100 picture becomes 66 x 33 and is drawn at (80 - 66) / 2 = 7
  // from the left and (80 - 33) / 2 = 23 from the top. The original is scaled while it is drawn,
  // so no scaled copy is made in between.
  const QSize fitted = FitInto(Picture.width(), Picture.height(), Fit, Fit);
  QImage tile(Size, Size, QImage::Format_ARGB32_Premultiplied);
  tile.fill(Background);
  if (fitted.isEmpty()) return tile;
  QPainter p(&tile);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRect((Size - fitted.width()) / 2, (Size - fitted.height()) / 2, fitted.width(), fitted.height()), Picture);
  return tile;
}

// The category icons of Folder in listing order: each drawn onto a transparent picture of its size,
// fitted into 21 x 21 when larger. A file that does not read ends the folder's icons.
std::vector<QImage> PrepareIconsOf(const QString& Folder) {
  std::vector<QImage> icons;
  QStringList names;
  TFilesProperty props;
  GetFolderFiles(Folder, names, 3, props);
  for (const QString& name : names) {
    const QString file = Folder + name;
    if (!QFileInfo(file).isFile()) continue;
    QImage icon = PrepareCategoryIcon(file);
    // Icons are matched to category rows by position. Skipping a bad one would move the folder's
    // later icons onto the wrong rows, so the list is cut here instead.
    if (icon.isNull()) break;
    icons.push_back(std::move(icon));
  }
  return icons;
}

// The keys of the "russian" section of a names file, in file order, with their trimmed values.
std::vector<TIniKey> CategoryKeys(const QString& File) {
  TIniSections sections;
  // A missing or unreadable names file gives no keys, and the caller's loop then adds no rows for
  // that folder.
  if (!QFileInfo(File).isFile() || !ReadIniFile(File, sections)) return {};
  const TIniSection* s = FindIniSection(sections, QStringLiteral("russian"));
  return s ? s->Keys : std::vector<TIniKey>();
}

// A category key names a folder of the catalogue: no separator, no "..", nothing absolute.
bool SafeCategoryKey(const QString& Key) {
  // The key is pasted into a path as one folder name, so it must not be able to lead out of the
  // catalogue. A name such as "a..b" passes, because without a separator it is still a single
  // name. Checked when the rows are made and again when a category is opened.
  return !Key.isEmpty() && Key != QLatin1String(".") && Key != QLatin1String("..") && !Key.contains(QLatin1Char('/')) &&
         !Key.contains(QLatin1Char('\\')) && !QDir::isAbsolutePath(Key);
}

// The subfolders of Folder in listing order, links to folders left out.
QStringList SubFolders(const QString& Folder) {
  // Used both to find packs and to collect the folders of the "all" category, so a linked folder
  // contributes neither categories nor pictures there.
  QStringList names;
  for (const QFileInfo& info :
       QDir(Folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
    if (!info.isSymLink()) names << info.fileName();
  return names;
}

}  // namespace

std::vector<QImage> PrepareCategoryIcons(const QString& Folder) { return PrepareIconsOf(Folder); }

QString TMainForm::PicturesCatalogueFolder() { return AppPath + QStringLiteral("Data/Pictures/"); }

// ---- The tile of a picture, made on a loader thread ----

QImage TMainForm::MakePictureTile(const QString& FileName, const QColor& Background) {
  // Works only from its arguments and touches no widget, since it runs outside the main thread.
  // For "cats/tom.gif" the preview looked for is "cats/tom.spng"; only the last extension is
  // replaced, so "a.b.gif" pairs with "a.b.spng".
  const QFileInfo info(FileName);
  const QString preview = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".spng");
  const bool hasPreview = QFileInfo::exists(preview);
  QImage picture;
  QString error;
  // A preview wins over the file itself, even over a GIF, and is read with "png" as the format.
  // Only a GIF without a preview goes to the other branch.
  if (info.suffix().toLower() != QLatin1String("gif") || hasPreview) {
    QImageReader reader;
    SetUpPictureReader(reader, hasPreview ? preview : FileName, QByteArray("png"));
    picture = ReadPicture(reader, &error);
    if (!picture.isNull()) picture = OverBackground(picture, Background);
  } else {
    // The first frame, its transparent colour showing the background.
    QImageReader reader;
    SetUpPictureReader(reader, FileName, QByteArray("gif"));
    picture = ReadPicture(reader, &error);
    if (!picture.isNull()) picture = OverBackground(picture, Background);
  }
  // The null image tells the browser that there is no thumbnail; the log line carries the reader's
  // reason.
  if (picture.isNull()) {
    PlatformLogW(QStringLiteral("Picture tile of \"%1\": %2").arg(FileName, error));
    return QImage();
  }
  return CentredTile(picture, Background, TileSize, TileFit);
}

// ---- The page ----

void TMainForm::CreatePicturesPage() {
  // Does nothing without the container or when the page already exists, so a repeated call builds
  // no second page.
  if (PanelPicturesMain || !PanelConteiner) return;
  QVBoxLayout* pageBox = nullptr;
  PanelPicturesMain = ContentPage(PanelConteiner, "PanelPicturesMain", QStringLiteral("Слои"), pageBox);
  QHBoxLayout* row = ContentPageRow(pageBox);
  auto* ctg = PagePanel(PanelPicturesMain, "PanelCtgPictures");
  auto* ctgBox = new QVBoxLayout(ctg);
  ctgBox->setContentsMargins(0, 0, 0, 0);
  ListCtgPictures = new QListWidget(ctg);
  ListCtgPictures->setObjectName(QStringLiteral("ListCtgPictures"));
  ListCtgPictures->setItemDelegate(new TCategoryRowDelegate(
      ListCtgPictures, 30, [this](QPainter& P, const QRect& R, int32_t Row, bool Selected) {
        ListCtgPicturesDrawItem(P, R, Row, Selected);
      }));
  // Without tracking, move events arrive only while a button is held, and the row under the mouse
  // would not light up.
  ListCtgPictures->setMouseTracking(true);
  ListCtgPictures->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A list gets its mouse events on the viewport, not on the list itself. PicturesEventFilter
  // compares against the viewport for the same reason, and the positions are then already those
  // itemAt expects.
  ListCtgPictures->viewport()->installEventFilter(this);
  // Connected to clicks, not to changes of the current row, so the setCurrentRow in
  // LoadPicturesCategories fills nothing by itself; that method calls ListCtgPicturesClick when
  // its list is complete.
  connect(ListCtgPictures, &QListWidget::itemClicked, this, [this] { ListCtgPicturesClick(); });
  ctgBox->addWidget(ListCtgPictures);
  // Wide enough for a row's icon, name and "new" marker.
  ctg->setFixedWidth(static_cast<int>(std::lround(160 * ScreenScale)));
  row->addWidget(ctg);

  auto* right = PagePanel(PanelPicturesMain, "PanelPictures");
  auto* rightBox = new QVBoxLayout(right);
  rightBox->setContentsMargins(0, 0, 0, 0);
  rightBox->setSpacing(4);
  PanelHintPictures = new QLabel(QStringLiteral("Выберите картинку и перетащите её на шкалу времени.\n"
                                                "«Добавить свой файл» добавит на клип свою картинку."),
                                 right);
  PanelHintPictures->setObjectName(QStringLiteral("PageHint"));
  PanelHintPictures->setWordWrap(true);
  rightBox->addWidget(PanelHintPictures);
  {
    // A hint once closed stays closed.
    PageHintCloseButton(PanelHintPictures, QStringLiteral("ButtonCloseHintPictures"),
                        [this] { RunHandler([this] { ButtonCloseHintPicturesClick(); }); });
    RegPnlHintPictures = PageHintShown(QStringLiteral("PanelHintPictures"), true);
    PanelHintPictures->setVisible(RegPnlHintPictures);
  }

  BrowserPictures = new TImageEnMView(right);
  BrowserPictures->setObjectName(QStringLiteral("BrowserPictures"));
  BrowserPictures->SetThumbWidth(TileSize);
  BrowserPictures->SetThumbHeight(TileSize);
  BrowserPictures->SetHorizBorder(12);
  BrowserPictures->SetVertBorder(12);
  BrowserPictures->SetShowText(false);
  BrowserPictures->SetThumbnailsBorderWidth(0);
  BrowserPictures->SetSelectionWidth(3);
  BrowserPictures->SetEnableSoftShadow(false);
  BrowserPictures->SetEnableMultiSelect(true);
  BrowserPictures->SetBackground(SkinTColorOf(PicturesBackground));
  BrowserPictures->SetThumbnailsBackground(SkinTColorOf(PicturesTileBackground));
  BrowserPictures->SetThumbnailsBorderColor(SkinTColorOf(PicturesBackground));
  // Blue comes first in this number, as in SkinTColorOf: red 0x4A, green 0xA8, blue 0xF2, the same
  // colour as the plus sign in AddOwnPictureTile.
  BrowserPictures->SetSelectionColor(0xF2A84A);
  BrowserPictures->SetLoaderThreads(2);
  // Runs on the loader threads, so it captures nothing of the form. The one thing it shares is the
  // static tile colour, which must not be changed while tiles are being made.
  BrowserPictures->SetMakeThumbnail([](const QString& File, int32_t, int32_t) {
    return MakePictureTile(File, PicturesTileBackground);
  });
  // The hover code comes first: during a drag it stops the GIF demo before the drag itself is
  // handled.
  BrowserPictures->OnMouseMove = [this](TObject*, TShiftState Shift, int32_t X, int32_t Y) {
    BrowserPicturesMouseMove(X, Y);
    if (Shift.testFlag(ssLeft)) BrowserPicturesDragMove(X, Y);
  };
  // Called for each cell as it is drawn. The first call keeps the demo label on its tile, the
  // second paints the "new" marker over the finished picture.
  BrowserPictures->OnImageDraw2 = [this](TObject*, int32_t I, int32_t Left, int32_t Top, const TRect& R, QPainter& P) {
    BrowserPicturesImageDraw(I, Left, Top);
    BrowserPicturesImageDraw2(I, R, P);
  };
  BrowserPictures->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    BrowserPicturesMouseDown(X, Y, Button, Shift);
  };
  BrowserPictures->OnMouseUp = [this](TObject*, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
    // Read before BrowserPicturesMouseUp gets the chance to change the flag. The release that ends
    // a drag must not count as a click as well.
    const bool dragged = DragFromBrowser;
    BrowserPicturesMouseUp(X, Y);
    if (Button == mbLeft && !dragged) BrowserPicturesClick();
  };
  BrowserPictures->OnDblClick = [this](TObject*) { BrowserPicturesDblClick(); };
  BrowserPictures->setFocusPolicy(Qt::StrongFocus);
  // Two filters, because the key presses go to the browser while leave and wheel events go to its
  // viewport.
  BrowserPictures->installEventFilter(this);
  BrowserPictures->viewport()->installEventFilter(this);
  rightBox->addWidget(BrowserPictures, 1);
  row->addWidget(right, 1);

  // A child of the viewport, so the cell positions the browser reports can be used as the label's
  // own position without conversion.
  GifClipartDemo = new QLabel(BrowserPictures->viewport());
  GifClipartDemo->setObjectName(QStringLiteral("GifClipartDemo"));
  GifClipartDemo->setFixedSize(TileSize, TileSize);
  // The browser under it keeps the mouse. It stays enabled: a disabled label draws its picture
  // greyed out.
  GifClipartDemo->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Holds the index of the tile the demo belongs to, 0 for none. Index 0 is the add-your-own tile,
  // which has no demo, so the two meanings do not clash.
  GifClipartDemo->setProperty("Tag", 0);
  GifClipartDemo->hide();
}

QColor TMainForm::PicturesBackground = QColor(0x1B, 0x1E, 0x24);
QColor TMainForm::PicturesTileBackground = QColor(0x2B, 0x30, 0x3A);

// TColor keeps red in the lowest byte, the reverse of the usual RRGGBB notation: QColor(0x1B,
// 0x1E, 0x24) becomes 0x241E1B.
TColor TMainForm::SkinTColorOf(const QColor& C) {
  return static_cast<TColor>(C.red()) | (static_cast<TColor>(C.green()) << 8) | (static_cast<TColor>(C.blue()) << 16);
}

// ---- The catalogue ----

void TMainForm::LoadPicturesCatalogue() {
  FListCtgPicturesIndexMouse = -1;
  AssociatePicturesCtgNames.clear();
  LoadPicturesCategoryIcons();
  LoadPicturesCategories(true);
  const QString c = PicturesCatalogueFolder();
  ActionsNewPictures = std::make_unique<TActionsNewPictures>();
  ActionsNewPictures->LoadNewPicturesFromFile(c + QStringLiteral("NewPictures.dat"), true);
  ActionsNewCtgPictures = std::make_unique<TActionsNewCtgPictures>();
  ActionsNewCtgPictures->LoadNewCtgPicturesFromFile(c + QStringLiteral("NewPicturesCtg.dat"), true);
  ExistsNewExtraPictures();
}

void TMainForm::LoadPicturesCategoryIcons() {
  Bitmap32ListCtgPictures = PrepareCategoryIcons(PicturesCatalogueFolder());
}

void TMainForm::LoadPackCategoryIcons(const QString& Folder) {
  // Before the catalogue's last icon, in the pack's own order.
  for (QImage& icon : PrepareCategoryIcons(Folder)) {
    // Worked out afresh for each icon, since an insert can invalidate iterators and moves the end.
    // Icons P1 and P2 put into [A, B, Last] give [A, B, P1, Last] and then [A, B, P1, P2, Last].
    const auto at = Bitmap32ListCtgPictures.empty() ? Bitmap32ListCtgPictures.end() : Bitmap32ListCtgPictures.end() - 1;
    Bitmap32ListCtgPictures.insert(at, std::move(icon));
  }
}

// LoadPackIcons must be true only right after LoadPicturesCategoryIcons has reset the icon list.
// On a plain reload of the names it has to be false, or the pack icons would be inserted a second
// time.
void TMainForm::LoadPicturesCategories(bool LoadPackIcons) {
  if (!ListCtgPictures) return;
  ListCtgPictures->clear();
  AssociatePicturesCtgNames.clear();
  const QString c = PicturesCatalogueFolder();
  // The catalogue's own names file, then each pack's, the pack's path as it is listed.
  struct TNamesFolder {
    QString Folder;
    bool Pack;
  };
  // The catalogue itself goes first because the packs' rows are placed relative to its last
  // category.
  std::vector<TNamesFolder> folders{{c, false}};
  for (const QString& sub : SubFolders(c)) {
    const QString info = c + sub + QStringLiteral("/Info/");
    // A subfolder counts as a pack only when it has an Info folder; others are ordinary category
    // folders.
    if (!QFileInfo(info).isDir()) continue;
    folders.push_back({info, true});
    if (LoadPackIcons) LoadPackCategoryIcons(info);
  }
  for (const TNamesFolder& f : folders) {
    for (const TIniKey& k : CategoryKeys(f.Folder + QStringLiteral("PicturesCtgNames.dat"))) {
      const QString key = k.Name.trimmed();
      if (key.isEmpty() || !SafeCategoryKey(key)) continue;
      auto* item = new QListWidgetItem(key);
      // The key stays with the item as data. The name shown is looked up at drawing time through
      // GetPicturesCategoryName, so the folder to open does not depend on the translated text.
      item->setData(Qt::UserRole, key);
      if (!f.Pack) {
        ListCtgPictures->addItem(item);
      } else if (ListCtgPictures->count() > 0) {
        // The same place LoadPackCategoryIcons uses, which keeps rows and icons in step when a
        // pack brings one icon per category. Keys X and Y added to [People, All] give [People, X,
        // Y, All].
        ListCtgPictures->insertItem(ListCtgPictures->count() - 1, item);
      } else {
        delete item;  // a pack goes before the catalogue's last category: without one, nowhere
        continue;
      }
      // A key without a name gets no entry and is then shown as it is.
      if (!k.Value.trimmed().isEmpty()) AssociatePicturesCtgNames << k.Name + QLatin1Char('=') + k.Value.trimmed();
    }
  }
  if (ListCtgPictures->count() > 0 && ListCtgPictures->currentRow() < 0) ListCtgPictures->setCurrentRow(0);
  // Forgets which category is loaded. Otherwise ListCtgPicturesClick would take an unchanged row
  // number for the same category and keep the old tiles.
  FListCtgPicturesTag = 0;
  ListCtgPicturesClick();
}

QString TMainForm::GetPicturesCategoryName(const QString& Key) const {
  for (const QString& line : AssociatePicturesCtgNames) {
    // Split at the first "=", so a name may itself contain one. When a key occurs twice the
    // earlier line wins, which puts the catalogue's own name before a pack's.
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq > 0 && line.left(eq) == Key) return line.mid(eq + 1);
  }
  return Key;
}

QString TMainForm::PicturesCategoryKey(int32_t Row) const {
  // A row out of range gives an empty key, which SafeCategoryKey refuses, so callers need no check
  // of their own.
  if (!ListCtgPictures || Row < 0 || Row >= ListCtgPictures->count()) return QString();
  return ListCtgPictures->item(Row)->data(Qt::UserRole).toString();
}

void TMainForm::ExistsNewExtraPictures() {
  // The user's own lists extend those loaded from the catalogue: a "ctg" file marks categories as
  // new, a "dat" file marks pictures. The two names passed are the beginnings of the registry
  // values written when a list is first seen.
  ReadExtraNewLists(GetUserAppDataDir() + QStringLiteral("NewPictures/"), QStringLiteral("NewCtgPictures"),
                    QStringLiteral("NewPictures"), [this](const QString& File, bool Ctg) {
                      if (Ctg && ActionsNewCtgPictures)
                        ActionsNewCtgPictures->LoadNewCtgPicturesFromFile(File, false);
                      else if (!Ctg && ActionsNewPictures)
                        ActionsNewPictures->LoadNewPicturesFromFile(File, false);
                    });
}

void ReadExtraNewLists(const QString& Folder, const QString& CtgPrefix, const QString& NamesPrefix,
                       const std::function<void(const QString& File, bool Ctg)>& Load) {
  if (!QFileInfo(Folder).isDir()) return;
  const QFileInfoList entries =
      QDir(Folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& info : entries) {
    // Each file has its own guard, so one that throws does not keep the remaining lists from
    // loading.
    try {
      const QString ext = info.suffix().toLower();
      if (ext != QLatin1String("ctg") && ext != QLatin1String("dat")) continue;
      // Regular files only, no link followed, nothing large.
      if (info.isSymLink() || !info.isFile() || info.size() > ExtraListLimit) continue;
      const bool ctg = ext == QLatin1String("ctg");
      // Taken before the stamping below, which writes a new file and with it a new modification
      // time.
      const TDateTime written = QDateTimeToDateTime(info.lastModified());
      QFile file(info.filePath());
      if (!file.open(QIODevice::ReadOnly)) continue;
      QByteArray data = file.readAll();
      file.close();
      if (data.isEmpty() || data.startsWith('\n') || data.startsWith('\r')) continue;
      // A leading bracket means the file was stamped on an earlier run. It then goes straight to
      // Load, and the registry dates are not moved again.
      if (!data.startsWith('[')) {
        // Stamped once with the program version, the file replaced whole.
        const QByteArray stamped = "[" + ProjectVersion.toUtf8() + "]\n" + data;
        // The name ends in "tmp", which the extension test above turns away, so a leftover
        // temporary file is not read as a list.
        const QString temp = info.filePath() + QStringLiteral(".tmp");
        QFile out(temp);
        // A short write counts as a failure too: the temporary file is removed, the original stays
        // as it was and can be tried again on the next run.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(stamped) != stamped.size()) {
          out.remove();
          continue;
        }
        out.close();
        if (!QFile::remove(info.filePath()) || !QFile::rename(temp, info.filePath())) {
          QFile::remove(temp);
          continue;
        }
        // TDateTime counts in days. A list written less than 19 days ago sets the end of the
        // marker period to 20 days from now and ties it to the present version; an older one is
        // still loaded but leaves those values alone. A failing registry does not stop the list
        // from loading.
        if (Now() - written < 19) {
          try {
            TRegistry reg;
            if (OpenProgramRegKey(&reg)) {
              const QString prefix = ctg ? CtgPrefix : NamesPrefix;
              reg.WriteFloat(prefix + QStringLiteral("MaxVer"), VersionStrToFloat(ProjectVersion));
              reg.WriteDateTime(prefix + QStringLiteral("MaxDate"), Now() + 20);
              reg.CloseKey();
            }
          } catch (...) {
            // the markers then keep their window
          }
        }
      }
      Load(info.filePath(), ctg);
    } catch (...) {
      // this list is skipped; the next one is read
    }
  }
}

// ---- The category list ----

void TMainForm::ListCtgPicturesClick() {
  if (!ListCtgPictures) return;
  const int32_t index = ListCtgPictures->currentRow();
  // The tag is the loaded row plus one, with 0 for nothing loaded. After row 2 is filled the tag
  // is 3, and a second click on it finds 3 - 1 = 2 and returns, keeping the selection and scroll
  // position. An empty list has row -1, which matches the tag 0 and also returns.
  if (FListCtgPicturesTag - 1 == index) return;
  if (index >= 0) {
    // "all" is a reserved key, compared without regard to case; it stands for the contents of
    // every subfolder, not for a folder of that name.
    if (PicturesCategoryKey(index).toLower() == QLatin1String("all"))
      FillPicturesBrowserAll();
    else
      FillPicturesBrowser(index);
  }
  FListCtgPicturesTag = index + 1;
}

void TMainForm::ListCtgPicturesDrawItem(QPainter& P, const QRect& R, int32_t Row, bool Selected) {
  const QString key = PicturesCategoryKey(Row);
  // A negative row would turn into a huge index here, so Row >= 0 is tested before the index is
  // used. A row beyond the last icon is drawn without one.
  const size_t icon = static_cast<size_t>(Row);
  DrawCategoryRow(P, R, Row >= 0 && icon < Bitmap32ListCtgPictures.size() ? &Bitmap32ListCtgPictures[icon] : nullptr,
                  GetPicturesCategoryName(key), ActionsNewCtgPictures && ActionsNewCtgPictures->IsNewCtg(key), Selected,
                  FListCtgPicturesIndexMouse == Row, ListCtgPictures ? ListCtgPictures->font() : QFont());
}

void TMainForm::ListCtgPicturesMouseMove(int32_t X, int32_t Y) {
  if (!ListCtgPictures) return;
  QListWidgetItem* item = ListCtgPictures->itemAt(X, Y);
  // A name the row cuts is its tool tip (the rows' delegate gives it).
  const int32_t row = item ? ListCtgPictures->row(item) : -1;
  // Repaints only when the mouse enters another row, not on each move within one. Empty space
  // below the rows counts as -1.
  if (row != FListCtgPicturesIndexMouse) {
    FListCtgPicturesIndexMouse = row;
    ListCtgPictures->viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    ListCtgPictures->viewport()->update();
  }
}

void TMainForm::ListCtgPicturesMouseLeave() {
  if (!ListCtgPictures) return;
  ListCtgPictures->viewport()->setCursor(Qt::ArrowCursor);
  if (FListCtgPicturesIndexMouse != -1) {
    FListCtgPicturesIndexMouse = -1;
    ListCtgPictures->viewport()->update();
  }
}

// ---- The browser ----

QImage TMainForm::AddOwnPictureTile() {
  QImage tile(TileSize, TileSize, QImage::Format_ARGB32_Premultiplied);
  tile.fill(PicturesTileBackground);
  QPainter p(&tile);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(TileFrameColour);
  // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size, so 79
  // x 79 outlines exactly the 80 x 80 tile.
  p.drawRect(QRect(0, 0, TileSize - 1, TileSize - 1));
  const QString text = QStringLiteral("Добавить\nсвой файл");
  QFont font = p.font();
  font.setPixelSize(11);
  p.setFont(font);
  const QRect textRect = p.fontMetrics().boundingRect(QRect(0, 0, TileSize, TileSize), Qt::AlignHCenter, text);
  const int32_t icon = 24;
  // Centres plus sign and text as one block. With text 26 pixels high, top is (80 - 24 - 26) / 2 =
  // 15: the sign takes 15 to 39 and the text starts at 39.
  const int32_t top = (TileSize - icon - textRect.height()) / 2;
  // The plus sign in place of the tool bar's icon.
  p.setPen(QPen(QColor(0x4A, 0xA8, 0xF2), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(TileSize / 2.0, top + 4), QPointF(TileSize / 2.0, top + icon - 4));
  p.drawLine(QPointF(TileSize / 2.0 - 8, top + icon / 2.0), QPointF(TileSize / 2.0 + 8, top + icon / 2.0));
  p.setPen(QColor(0xD6, 0xDC, 0xE5));
  p.drawText(QRect((TileSize - textRect.width()) / 2, top + icon, textRect.width(), textRect.height()),
             Qt::AlignCenter, text);
  return tile;
}

void TMainForm::FillPicturesBrowserFolders(const QStringList& Folders) {
  if (!BrowserPictures) return;
  // Must come before the tiles are cleared: the demo remembers its tile by index, and after the
  // refill that index may be another picture.
  StopPictureGifDemo();
  // Paired with UnlockPaint at the end. A return added in between would leave the browser locked.
  BrowserPictures->LockPaint();
  BrowserPictures->Clear();
  const QString c = PicturesCatalogueFolder();
  if (QFileInfo(c).isDir()) {
    // The add-your-own tile is always index 0, and pictures start at 1. The marker and demo code
    // rely on this when they refuse an index below 1. Without a catalogue folder the browser stays
    // empty.
    BrowserPictures->AppendImage();
    BrowserPictures->SetImage(0, AddOwnPictureTile());
    for (const QString& d : Folders) {
      QStringList names;
      TFilesProperty props;
      GetFolderFiles(d, names, 5, props);
      for (const QString& n : names) {
        const QString file = d + n;
        if (!QFileInfo(file).isFile()) continue;
        // Only what a header says can be read: a GIF without frames and files no reader takes stay
        // out; a file that fails later keeps an empty tile.
        const bool gif = QFileInfo(n).suffix().toLower() == QLatin1String("gif");
        if (gif) {
          TGifInfo info;
          if (!ReadGifInfo(file, info) || info.ImageCount == 0) continue;
        } else {
          QImageReader probe;
          SetUpPictureReader(probe, file, QByteArray("png"));
          if (!probe.canRead() || !PictureDecodeFits(probe.size())) {
            PlatformLogW(QStringLiteral("Picture \"%1\" is left out: %2").arg(file, probe.errorString()));
            continue;
          }
        }
        const int32_t index = BrowserPictures->AppendImage(file);
        // The text is not displayed, since SetShowText is off. It carries the full path from which
        // the marker key is built and the GIF demo loads its file.
        BrowserPictures->SetImageBottomText(index, file);
      }
    }
  }
  BrowserPictures->Deselect();
  BrowserPictures->SetViewY(0);
  BrowserPictures->UnlockPaint();
}

void TMainForm::FillPicturesBrowserAll() {
  const QString c = PicturesCatalogueFolder();
  QStringList folders;
  // The closing slash is required, because FillPicturesBrowserFolders joins folder and file name
  // directly.
  for (const QString& sub : SubFolders(c)) folders << c + sub + QLatin1Char('/');
  FillPicturesBrowserFolders(folders);
}

void TMainForm::FillPicturesBrowser(int32_t Index) {
  const QString key = PicturesCategoryKey(Index);
  // A refused or empty key gives no folders, which leaves just the add-your-own tile.
  FillPicturesBrowserFolders(SafeCategoryKey(key) ? QStringList{PicturesCatalogueFolder() + key + QLatin1Char('/')}
                                                  : QStringList());
}

void TMainForm::ButtonCloseHintPicturesClick() {
  RegPnlHintPictures = false;
  if (PanelHintPictures) PanelHintPictures->hide();
  PageHintClosed(QStringLiteral("PanelHintPictures"));
}

namespace {

// Keeps a tip's close button in the tip's top right corner.
class TPageHintCloseKeeper : public QObject {
public:
  // The hint is the parent, so keeper and hint are destroyed together; the button belongs to the
  // hint as well.
  TPageHintCloseKeeper(QLabel* Hint, TImageButton* Button) : QObject(Hint), FButton(Button) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Resize) {
      auto* hint = static_cast<QWidget*>(Watched);
      // A hint 300 wide with a button of 22 puts it at 300 - 22 - 4 = 274, 4 pixels below the top.
      FButton->move(hint->width() - FButton->width() - 4, 4);
    }
    // The event is only watched; the label must still get it to lay out its text.
    return false;
  }

private:
  TImageButton* FButton;
};

}  // namespace

void PageHintCloseButton(QLabel* Hint, const QString& Name, std::function<void()> Close) {
  auto* close = new TImageButton(Hint);
  close->setObjectName(Name);
  close->setToolTip(QStringLiteral("Закрыть подсказку"));
  close->setCursor(Qt::PointingHandCursor);
  SkinIconButton(close, QStringLiteral("close"), 22, 12);
  close->setFixedSize(22, 22);
  close->OnClick = [Close = std::move(Close)](TObject*) { Close(); };
  // Room on the right so the text never runs under the button.
  const QMargins m = Hint->contentsMargins();
  // The button takes 22 + 4 = 26 pixels from the right edge, so 30 leaves a gap of 4. A wider
  // margin already set is kept.
  Hint->setContentsMargins(m.left(), m.top(), std::max(m.right(), 30), m.bottom());
  Hint->installEventFilter(new TPageHintCloseKeeper(Hint, close));
}

bool PageHintShown(const QString& Name, bool Default) {
  TRegistry reg;
  // Opened read-only, so asking creates no key. Without a stored value the caller's default
  // decides, which is how a hint appears the first time.
  if (!reg.OpenKeyReadOnly(TMainForm::PicturesSettingsKey) || !reg.ValueExists(Name)) return Default;
  return reg.ReadBool(Name, Default);
}

void PageHintClosed(const QString& Name) {
  TRegistry reg;
  // Creates the key when it is missing. The stored false is what PageHintShown returns from then
  // on.
  if (reg.OpenKey(TMainForm::PicturesSettingsKey, true)) reg.WriteBool(Name, false);
}

QString TMainForm::PictureNewKey(const QString& BottomText) {
  QString key = BottomText.toLower();
  // The folder is cut off while the path still has forward slashes, as the folder's own text has
  // them; after the replacement below it would not be found. With the catalogue at
  // "C:/App/Data/Pictures/", the file "Cats/Tom.PNG" in it becomes "cats\tom.png".
  key.remove(PicturesCatalogueFolder().toLower());
  key.replace(QLatin1Char('/'), QLatin1Char('\\'));
  return key;
}

void TMainForm::BrowserPicturesImageDraw2(int32_t Index, const TRect& R, QPainter& P) {
  if (!BrowserPictures || Index < 1 || Index >= BrowserPictures->ImageCount() || !ActionsNewPictures) return;
  // The marker sits in the top right corner: in a cell whose right edge is 80 and top is 0 it
  // covers 52 to 80 across and 2 to 15 down.
  if (ActionsNewPictures->IsNewPicture(PictureNewKey(BrowserPictures->ImageBottomText(Index))))
    DrawNewMarker(P, QRect(R.Right - 28, R.Top + 2, 28, 13));
}

void TMainForm::BrowserPicturesImageDraw(int32_t Index, int32_t Left, int32_t Top) {
  if (!GifClipartDemo) return;
  const int32_t tag = GifClipartDemo->property("Tag").toInt();
  // Only the cell that owns the demo moves it, so the label follows its tile when the browser
  // draws it at a new place.
  if (tag <= 0 || tag != Index) return;
  GifClipartDemo->move(Left + (TileSize - GifClipartDemo->width()) / 2, Top + (TileSize - GifClipartDemo->height()) / 2);
}

void TMainForm::BrowserPicturesMouseMove(int32_t X, int32_t Y) {
  if (!BrowserPictures || !GifClipartDemo) return;
  const int32_t tag = GifClipartDemo->property("Tag").toInt();
  if (DragFromBrowser) {
    if (tag > 0) StopPictureGifDemo();
    return;
  }
  const int32_t item = BrowserPictures->ImageAtPos(X, Y);
  BrowserPictures->viewport()->setCursor(item >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (item >= 1 && ListCtgPictures && ListCtgPictures->currentRow() >= 0) {
    // The demo already playing here is not restarted. While it is still waiting to start, the
    // label is hidden and the code goes on, so each move over the tile begins the wait again.
    if (item == tag && GifClipartDemo->isVisible()) return;
    if (QFileInfo(BrowserPictures->ImageBottomText(item)).suffix().toLower() != QLatin1String("gif")) return;
    GifClipartDemo->hide();
    BrowserPictures->viewport()->update();
    // Set before the demo plays, so that leaving the browser or moving off the tiles can also
    // cancel one that is only waiting.
    GifClipartDemo->setProperty("Tag", item);
    TimerGifClipartAnim->SetEnabled(false);
    TimerGifClipartAnim->Tag = 1;
    TimerGifClipartAnim->SetEnabled(true);
  } else if (item < 1 && tag > 0) {
    StopPictureGifDemo();
  }
}

void TMainForm::BrowserPicturesMouseLeave() {
  if (!GifClipartDemo) return;
  if (GifClipartDemo->isVisible()) {
    const QPoint at = GifClipartDemo->mapFromGlobal(QCursor::pos());
    // The viewport can report a leave while the mouse is still over the demo label; stopping then
    // would hide the demo under the pointer.
    if (at.x() >= 0 && at.y() >= 0 && at.x() <= GifClipartDemo->width() && at.y() <= GifClipartDemo->height()) return;
  }
  if (GifClipartDemo->property("Tag").toInt() != 0) StopPictureGifDemo();
}

bool TMainForm::PicturesEventFilter(QObject* Watched, QEvent* Event) {
  if (ListCtgPictures && Watched == ListCtgPictures->viewport()) {
    if (Event->type() == QEvent::MouseMove) {
      const QPoint at = static_cast<QMouseEvent*>(Event)->position().toPoint();
      ListCtgPicturesMouseMove(at.x(), at.y());
    } else if (Event->type() == QEvent::Leave) {
      ListCtgPicturesMouseLeave();
    }
  } else if (BrowserPictures && Watched == BrowserPictures && Event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(Event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      BrowserPicturesKeyPress(key);
      // Only Return and Enter are swallowed. Other events fall through to false and reach the
      // browser and the list as usual.
      return true;
    }
  } else if (BrowserPictures && Watched == BrowserPictures->viewport()) {
    if (Event->type() == QEvent::Leave) BrowserPicturesMouseLeave();
    if (Event->type() == QEvent::Wheel && TimerGifClipartAnim) {
      // The demo ends before the browser scrolls under it.
      TimerGifClipartAnim->SetEnabled(false);
      TimerGifClipartAnim->Tag = 0;
      StopPictureGifDemo();
    }
  }
  return false;
}

// ---- The animated demo ----

void TMainForm::PlayPictureGifDemo(int32_t Index) {
  if (!BrowserPictures || !GifClipartDemo || Index < 1 || Index >= BrowserPictures->ImageCount()) return;
  if (!GifClipart) GifClipart = std::make_unique<TGIFImage>();
  // Detached first, so that changes signalled during loading do not draw into the label before it
  // has been placed.
  GifClipart->OnChange = nullptr;
  if (!GifClipart->LoadFromFile(BrowserPictures->ImageBottomText(Index))) {
    StopPictureGifDemo();
    return;
  }
  GifClipart->OnChange = [this](TGIFImage*) { GifClipartChange(); };
  GifClipartDemo->setProperty("Tag", Index);
  const int32_t x = BrowserPictures->ImageX(Index), y = BrowserPictures->ImageY(Index);
  GifClipartDemo->move(x + (TileSize - GifClipartDemo->width()) / 2, y + (TileSize - GifClipartDemo->height()) / 2);
  // Must precede GifClipartChange, which ignores a hidden label. That call then shows the first
  // frame at once instead of at the animation's next step.
  GifClipartDemo->show();
  GifClipartDemo->raise();
  GifClipartChange();
  GifClipart->SetAnimate(true);
}

// Also called when nothing plays, as at each refill of the browser. Clearing the tag makes
// BrowserPicturesImageDraw leave the label alone.
void TMainForm::StopPictureGifDemo() {
  if (GifClipart) {
    GifClipart->SetAnimate(false);
    GifClipart->OnChange = nullptr;
  }
  if (!GifClipartDemo) return;
  GifClipartDemo->hide();
  GifClipartDemo->setProperty("Tag", 0);
}

void TMainForm::GifClipartChange() {
  // A frame is skipped when the label is hidden or the call comes from another thread, as widgets
  // may be touched on the main thread only.
  if (!GifClipartDemo || !GifClipartDemo->isVisible() || !IsMainThread() || !GifClipart) return;
  try {
    const TBitmap32* frame = GifClipart->Bitmap();
    if (!frame || frame->Width() <= 0 || frame->Height() <= 0) {
      StopPictureGifDemo();
      TimerGifClipartAnim->SetEnabled(true);
      return;
    }
    // The frame carries its transparency: over the tile's background, fitted, inside the tile's frame.
    const QImage over = OverBackground(frame->ToImage(), PicturesTileBackground);
    // Fitted into 80 - 2 = 78, which leaves one pixel on each side for the frame. The demo is thus
    // larger than the still thumbnail with its 66.
    QImage demo = CentredTile(over, PicturesTileBackground, GifClipartDemo->width(), GifClipartDemo->width() - 2);
    {
      // The block ends the painter before the image is turned into a pixmap, so the frame is
      // complete and the image is no longer being painted on.
      QPainter p(&demo);
      p.setPen(TileFrameColour);
      p.drawRect(QRect(0, 0, demo.width() - 1, demo.height() - 1));
    }
    GifClipartDemo->setPixmap(QPixmap::fromImage(demo));
  } catch (...) {
    // the next frame tries again
  }
}
