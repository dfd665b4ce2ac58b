/*
 * Passes cover requests from the drawing code to a worker thread through one list. A draw that
 * misses appends an entry without a picture and wakes the worker, which takes the first such
 * entry, decodes it with the lock released, looks the entry up again by name and stores the
 * result. Names are lower-cased on entry, so spellings that differ in case share one entry.
 */
#include "Dialogs/DlgMusicLibrary/MusicCoverLoader.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <algorithm>

#include "platform/base/MainThread.h"
#include "platform/raster/PictureReader.h"

TThreadLoadCoverTracks::TThreadLoadCoverTracks(const QString& MusicLibraryPath, int32_t BoxSize)
    : FCoverPath(MusicLibraryPath + QStringLiteral("Cover/")), FBoxSize(BoxSize), FContext(std::make_unique<QObject>()) {
  FThread = std::thread([this] { Execute(); });
}

TThreadLoadCoverTracks::~TThreadLoadCoverTracks() {
  {
    // Set under the lock, so the worker cannot test the flag, miss the change and then sleep
    // through the notification.
    std::lock_guard Lock(FLock);
    FTerminated = true;
  }
  FRequested.notify_all();
  FThread.join();
}

bool TThreadLoadCoverTracks::DrawCoverPngImage(const QString& FileName, QPainter& Canvas, int32_t X, int32_t Y) {
  const QString Name = FileName.toLower();
  if (Name.isEmpty()) return false;
  QImage Picture;
  {
    std::lock_guard Lock(FLock);
    auto It = std::find_if(FEntries.begin(), FEntries.end(), [&](const TEntry& E) { return E.Name == Name; });
    if (It == FEntries.end()) {
      // New names go to the back and a hit does not move its entry, so age counts from the
      // request, not the last use: the 51st name pushes out the first.
      FEntries.push_back({Name, std::nullopt});
      while (int32_t(FEntries.size()) > CacheSize) FEntries.erase(FEntries.begin());
      FRequested.notify_all();
      return false;
    }
    if (!It->Picture || It->Picture->width() <= 0) return false;
    Picture = *It->Picture;  // shared, drawn outside the lock
  }
  try {
    Canvas.drawImage(X, Y, Picture);
    return true;
  } catch (...) {
    return false;
  }
}

QStringList TThreadLoadCoverTracks::CachedNames() const {
  std::lock_guard Lock(FLock);
  QStringList Names;
  for (const TEntry& E : FEntries) Names << E.Name;
  return Names;
}

int32_t TThreadLoadCoverTracks::LoadCount(const QString& FileName) const {
  std::lock_guard Lock(FLock);
  for (const auto& [Name, Count] : FLoads)
    if (Name == FileName.toLower()) return Count;
  return 0;
}

QImage TThreadLoadCoverTracks::LoadCover(const QString& Name) const {
  const QString File = FCoverPath + Name;
  const QFileInfo Info(File);
  // Only the folder's own files: a link is not followed.
  if (!Info.isFile() || Info.isSymLink() || Info.size() > MaxCoverBytes) return QImage();
  QImageReader Reader;
  SetUpPictureReader(Reader, File, QByteArray("png"));
  const QSize Full = Reader.size();
  if (!Full.isValid() || int64_t(Full.width()) * Full.height() > MaxCoverPixels) return QImage();
  // The size is fitted before decoding: 600 x 300 becomes 98 x 49 for a box of 98. A 5000 x 10
  // strip would come to 98 x 0, which expandedTo raises to 98 x 1.
  Reader.setScaledSize(Full.scaled(FBoxSize, FBoxSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  const QImage Picture = ReadPicture(Reader);
  return Picture.isNull() ? QImage() : Picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void TThreadLoadCoverTracks::Execute() {
  std::unique_lock Lock(FLock);
  for (;;) {
    const auto Pending = [&] {
      return std::find_if(FEntries.begin(), FEntries.end(), [](const TEntry& E) { return !E.Picture; });
    };
    FRequested.wait(Lock, [&] { return FTerminated || Pending() != FEntries.end(); });
    if (FTerminated) return;
    // A copy, since drawing may add or erase entries while the lock is released for the decode.
    const QString Name = Pending()->Name;
    auto Count = std::find_if(FLoads.begin(), FLoads.end(), [&](const auto& L) { return L.first == Name; });
    if (Count == FLoads.end())
      FLoads.emplace_back(Name, 1);
    else
      ++Count->second;
    Lock.unlock();
    // Decoding without the lock keeps DrawCoverPngImage from waiting on the disk.
    QImage Picture = LoadCover(Name);
    Lock.lock();
    if (FTerminated) return;
    // The entry may have been dropped meanwhile: then the picture goes too.
    auto It = std::find_if(FEntries.begin(), FEntries.end(), [&](const TEntry& E) { return E.Name == Name; });
    if (It == FEntries.end()) continue;
    It->Picture = std::move(Picture);
    PostToMainThread(FContext.get(), [this] {
      if (OnLoadCover) OnLoadCover();
    });
  }
}
