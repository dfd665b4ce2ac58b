#pragma once
// The desktop's shared thumbnail cache (the file managers' "thumbnails" folder below the user's
// cache folder), read only: a current cached picture of a file, never anything written there.
#include <QImage>
#include <QString>

// The file's URI as the cache names it: "file://" and the absolute path's UTF-8 bytes, ASCII letters,
// digits and -._~!$&'()*+,=:@/ kept, every other byte as "%XX" (upper-case).
QString DesktopThumbnailUri(const QString& AbsolutePath);
// The cached picture's file name: the URI's MD5 in lower-case hex and ".png".
QString DesktopThumbnailName(const QString& AbsolutePath);
// The cache folder: XDG_CACHE_HOME when it is an absolute path, else ~/.cache; and "/thumbnails".
QString DesktopThumbnailFolder();
// The current cached picture of FileName fitted inside Width x Height, null when none is: the PNG
// must name the file's URI and its modification time in whole seconds. The size folders are tried
// from the smallest that covers the request, then larger, then smaller.
QImage DesktopThumbnail(const QString& FileName, int Width, int Height);
