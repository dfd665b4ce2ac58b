// The music library's cover loader: a cache of at most 50 covers (oldest first) that the cards ask
// when they are drawn, and a worker that decodes the requested ones at the cover box's size.
//
// Drawing asks the cache only: a name it does not hold becomes a request (the oldest entries go
// beyond 50), and the card shows its note picture until the worker has decoded the cover and
// OnLoadCover (posted to the UI thread) has asked for a repaint. A cover that is missing, unreadable
// or larger than the picture cap stays in the cache as an empty picture, so it is tried once.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QPainter;

class TThreadLoadCoverTracks {
public:
  static constexpr int32_t CacheSize = 50;
  // A cover file larger than this, or declaring more pixels than MaxCoverPixels, is not decoded.
  static constexpr int64_t MaxCoverBytes = int64_t(16) << 20;
  static constexpr int64_t MaxCoverPixels = int64_t(4096) * 4096;

  // Covers of MusicLibraryPath + "Cover/", decoded to fit BoxSize x BoxSize; the worker starts at
  // once.
  explicit TThreadLoadCoverTracks(const QString& MusicLibraryPath, int32_t BoxSize = 98);
  // Tells the worker to end and waits for it (at most one decode); no OnLoadCover follows.
  ~TThreadLoadCoverTracks();
  TThreadLoadCoverTracks(const TThreadLoadCoverTracks&) = delete;
  TThreadLoadCoverTracks& operator=(const TThreadLoadCoverTracks&) = delete;

  // UI thread: draws the cached cover of FileName at (X, Y); False when it is not (yet) there.
  bool DrawCoverPngImage(const QString& FileName, QPainter& Canvas, int32_t X, int32_t Y);
  // Raised on the UI thread after a cover was decoded.
  std::function<void()> OnLoadCover;

  // The cached names, oldest first, and how often the worker has read a cover (tests).
  QStringList CachedNames() const;
  int32_t LoadCount(const QString& FileName) const;

private:
  void Execute();
  // The cover decoded at the box's size; null when missing, unreadable or too large.
  QImage LoadCover(const QString& Name) const;

  struct TEntry {
    QString Name;                  // lower-cased
    std::optional<QImage> Picture;  // none: requested, not decoded yet
  };
  const QString FCoverPath;
  const int32_t FBoxSize;
  mutable std::recursive_mutex FLock;  // guards FEntries, FLoads and FTerminated
  std::condition_variable_any FRequested;
  std::vector<TEntry> FEntries;
  std::vector<std::pair<QString, int32_t>> FLoads;
  bool FTerminated = false;
  std::unique_ptr<QObject> FContext;  // the UI thread's receiver of the posted OnLoadCover
  std::thread FThread;
};
