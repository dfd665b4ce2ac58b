// TTextureViewer: a small control that shows a texture picture tiled over its area (or a plain colour
// without one) inside a one-pixel border. Texture names saved by older installations (a drive path, or
// a path climbing with "..") are mapped into the program folder through "Data/SyncTextures.dat": one
// pair a line, the saved name, " == ", the path below the program folder.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/base/Types.h"

class TTextureViewer : public QWidget {
  Q_OBJECT
public:
  explicit TTextureViewer(QWidget* Parent = nullptr);

  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  // The fill without a texture.
  TColor BrushColor() const { return FBrushColor; }
  void SetBrushColor(TColor Value);
  QString TextureName() const { return FTextureName; }
  // The name mapped through the sync table; a changed one loads its picture.
  void SetTextureName(const QString& Value);
  // Kept with the control; the drawing does not use it.
  bool TextureMirrorMode() const { return FTextureMirrorMode; }
  void SetTextureMirrorMode(bool Value) { FTextureMirrorMode = Value; }

  // The loaded texture (null without one): never larger than 5 x the control's size.
  const QImage& Texture() const { return FTexture; }
  // A name as it is shown: mapped when longer than 2 characters and starting with ".." or with ":" as
  // its second character (the first entry equal without regard to case wins), else itself.
  QString ResolveTextureName(const QString& Name) const;
  // The sync table's two halves, read when the control is made.
  const QStringList& SyncNames() const { return SyncTextures1; }
  const QStringList& SyncTargets() const { return SyncTextures2; }

  // Reads a sync table (the program's own file when empty) into the two halves. A right part that is
  // absolute, climbs with "..", or leads out of the program folder through a link is left out; only a
  // regular file is read, and a broken one as far as it goes.
  void LoadSyncTextures(const QString& FileName = QString());

protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

private:
  void LoadTexture();

  TColor FBorderColor = 0x808080;
  TColor FBrushColor = 0xFFFFFF;
  QString FTextureName;
  bool FTextureMirrorMode = false;
  QImage FTexture;
  QStringList SyncTextures1;
  QStringList SyncTextures2;
};
