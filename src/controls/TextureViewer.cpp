/*
 * Paints a picture tiled over the control, or a flat fill when there is none, with a one-pixel
 * frame on top. The sync table is read when the control is made, before a name can arrive, because
 * SetTextureName maps names through it. Changes of name, fill colour and size all go through
 * LoadTexture, which rebuilds the one cached image from disk; paintEvent reads only that cache and
 * never touches a file.
 */
#include "controls/TextureViewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include "foundation/UtilsPicture.h"
#include "foundation/Consts.h"
#include "foundation/ImageUtils.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/Graphics.h"

namespace {

// The table is small; a larger file is read only this far.
constexpr qint64 kSyncTableLimit = 4 << 20;

QString ProgramFolder() {
  QString folder = AppPath;
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

// A path below the program folder that stays there: relative, no "..", and, where it exists, not led
// out of the folder by a link.
bool StaysInProgramFolder(const QString& Relative) {
  if (Relative.isEmpty() || Relative.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(Relative)) return false;
  // A drive prefix such as "C:" is refused by hand, because QDir takes it for a relative path on
  // systems without drive letters.
  if (Relative.size() > 1 && Relative[1] == QLatin1Char(':')) return false;
  for (const QString& part : Relative.split(QLatin1Char('/')))
    if (part == QLatin1String("..")) return false;
  const QString root = QFileInfo(ProgramFolder()).canonicalFilePath();
  const QFileInfo target(ProgramFolder() + Relative);
  if (!target.exists() || root.isEmpty()) return true;
  const QString real = target.canonicalFilePath();
  // The slash is part of the comparison so that a sibling folder does not match: with root
  // "/opt/app", "/opt/app2/a.bmp" fails and "/opt/app/a.bmp" passes.
  return real == root || real.startsWith(root + QLatin1Char('/'));
}

}  // namespace

TTextureViewer::TTextureViewer(QWidget* Parent) : QWidget(Parent) {
  resize(150, 21);
  LoadSyncTextures();
  LoadTexture();
}

void TTextureViewer::SetBorderColor(TColor Value) {
  if (FBorderColor == Value) return;
  FBorderColor = Value;
  update();
}

void TTextureViewer::SetBrushColor(TColor Value) {
  if (FBrushColor == Value) return;
  FBrushColor = Value;
  LoadTexture();
  update();
}

void TTextureViewer::SetTextureName(const QString& Value) {
  const QString name = ResolveTextureName(Value);
  // Compared after mapping, so a saved name that maps to the current one does not load the picture
  // again.
  if (name == FTextureName) return;
  FTextureName = name;
  LoadTexture();
  update();
}

QString TTextureViewer::ResolveTextureName(const QString& Name) const {
  if (Name.size() <= 2) return Name;
  if (!Name.startsWith(QLatin1String("..")) && Name[1] != QLatin1Char(':')) return Name;
  for (int i = 0; i < SyncTextures1.size(); ++i)
    if (SyncTextures1[i].compare(Name, Qt::CaseInsensitive) == 0) return SyncTextures2[i];
  return Name;
}

void TTextureViewer::LoadSyncTextures(const QString& FileName) {
  SyncTextures1.clear();
  SyncTextures2.clear();
  const QString file = FileName.isEmpty() ? ProgramFolder() + QStringLiteral("Data/SyncTextures.dat") : FileName;
  const QFileInfo info(file);
  if (info.isSymLink() || !info.isFile()) return;
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return;
  const QString text = QString::fromUtf8(in.read(kSyncTableLimit));
  QString appPath = ProgramFolder();
  if (appPath.endsWith(QLatin1Char('/'))) appPath.chop(1);
  static const QString separator = QStringLiteral(" == ");
  for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const qsizetype at = line.indexOf(separator);
    if (at < 0) continue;
    QString saved = line.left(at).toString();
    saved.replace(QStringLiteral("<AppPath>"), appPath);
    QString target = line.mid(at + separator.size()).trimmed().toString();
    target.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!StaysInProgramFolder(target)) continue;
    // Both lists grow together, so one index finds a saved name and its target.
    SyncTextures1 << saved;
    SyncTextures2 << ProgramFolder() + target;
  }
}

void TTextureViewer::LoadTexture() {
  FTexture = QImage();
  if (FTextureName.isEmpty() || !QFileInfo(FTextureName).isFile()) return;
  TBitmap32 picture;
  if (!LoadPictureToBitmap32Ex(&picture, FTextureName, 0, 0, false).isEmpty() || picture.Empty()) return;
  // The limit follows the control's size, which is why resizeEvent loads again: at 150 by 21 a
  // picture beyond 750 by 105 is scaled down. The inner max keeps a control of zero size from
  // giving a limit of 0.
  const int32_t maxW = 5 * std::max(1, width()), maxH = 5 * std::max(1, height());
  if (picture.Width() > maxW || picture.Height() > maxH) ResizeBitmap32Fit(&picture, maxW, maxH, true);
  if (!picture.Empty()) FTexture = picture.ToImage().convertToFormat(QImage::Format_RGB32);
}

void TTextureViewer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!FTexture.isNull()) {
    const int32_t tw = FTexture.width(), th = FTexture.height();
    // The <= adds the partly visible tile at the right and bottom: width 150 with 64-pixel tiles
    // gives 150 / 64 = 2, so columns start at 0, 64 and 128.
    for (int32_t i = 0; i <= width() / tw; ++i)
      for (int32_t j = 0; j <= height() / th; ++j) p.drawImage(i * tw, j * th, FTexture);
  } else {
    p.fillRect(rect(), QColorOf(FBrushColor));
  }
  p.setPen(QColorOf(FBorderColor));
  p.setBrush(Qt::NoBrush);
  p.drawRect(0, 0, width() - 1, height() - 1);
}

void TTextureViewer::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  LoadTexture();
}
