#include "platform/media/FFOpenAhead.h"

#include <QDateTime>
#include <QFileInfo>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The file's size and time of change; false when it is no file.
bool OpenAheadStamp(const QString& FileName, qint64& Size, QDateTime& Changed) {
  const QFileInfo Info(FileName);
  if (!Info.isFile()) return false;
  Size = Info.size();
  Changed = Info.lastModified();
  return true;
}

struct TOpenAheadSlot {
  QString FileName;
  qint64 Size = -1;
  QDateTime Changed;
  TFFFormatContextPtr Format;  // the worker's, until it is joined
  bool Opened = false;
  std::thread Worker;

  // The slot goes with its worker. The open is not interrupted: the file's reader keeps the stop
  // callback it was opened with for as long as the file is read, so none that lives with the slot.
  ~TOpenAheadSlot() {
    if (Worker.joinable()) Worker.join();
  }
};

std::mutex gOpenAheadLock;  // guards gOpenAhead
std::unique_ptr<TOpenAheadSlot> gOpenAhead;

// The slot now held, replaced by Next; the caller lets the old one go outside the lock.
std::unique_ptr<TOpenAheadSlot> OpenAheadSwap(std::unique_ptr<TOpenAheadSlot> Next) {
  std::lock_guard Lock(gOpenAheadLock);
  std::swap(gOpenAhead, Next);
  return Next;
}

}  // namespace

void FFOpenAhead(const QString& FileName) {
  auto Slot = std::make_unique<TOpenAheadSlot>();
  Slot->FileName = FileName;
  if (!OpenAheadStamp(FileName, Slot->Size, Slot->Changed)) {
    OpenAheadSwap(nullptr);
    return;
  }
  TOpenAheadSlot* S = Slot.get();
  S->Worker = std::thread([S] {
    QString Error;
    S->Opened = FFOpenInputFile(S->FileName, QString(), S->Format, Error);
  });
  OpenAheadSwap(std::move(Slot));
}

bool FFTakeOpenedAhead(const QString& FileName, TFFFormatContextPtr& Format) {
  std::unique_ptr<TOpenAheadSlot> Slot;
  {
    std::lock_guard Lock(gOpenAheadLock);
    if (!gOpenAhead || gOpenAhead->FileName != FileName) return false;
    Slot = std::move(gOpenAhead);
  }
  if (Slot->Worker.joinable()) Slot->Worker.join();
  qint64 Size = -1;
  QDateTime Changed;
  if (!Slot->Opened || !Slot->Format || !OpenAheadStamp(FileName, Size, Changed) || Size != Slot->Size ||
      Changed != Slot->Changed)
    return false;
  Format = std::move(Slot->Format);
  return true;
}

void FFDropOpenedAhead() { OpenAheadSwap(nullptr); }
