#pragma once
// A file's thumbnail as the desktop shows it: the desktop's cached picture when a current one is
// there, else the picture itself or a video's first frame; fitted inside Width x Height.
#include <QFileIconProvider>
#include <QImage>
#include <QString>

QImage GetShellThumbnail(const QString& FileName, int Width, int Height);

// The file chooser's icons: a file's cached desktop thumbnail where one is current, the usual icon
// otherwise (the chooser never decodes a file to show it).
class TShellThumbnailIcons : public QFileIconProvider {
public:
  QIcon icon(const QFileInfo& Info) const override;
  using QFileIconProvider::icon;
};
