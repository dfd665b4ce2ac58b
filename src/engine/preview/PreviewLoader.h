// TPreviewLoader: the worker of a preview frame that loads the newest file asked for. It sleeps on a
// condition variable until a request comes, it is stopped or ProgramClosing is set (looked at once a
// second), and runs Serve on its own thread for each new request. A request Serve could not finish
// (it answers false) is served again once a second until another request comes. It never waits for
// the user-interface thread; Serve hands results on by posting.
#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class TPreviewLoader {
public:
  // Serve(Name, Generation): one pass for the request Name (never empty); Generation tells requests
  // apart (every SetLoadFileName makes a new one).
  using TServe = std::function<bool(const QString& Name, uint64_t Generation)>;

  // Starts the thread at once.
  explicit TPreviewLoader(TServe Serve);
  // Stop and Join.
  ~TPreviewLoader();
  TPreviewLoader(const TPreviewLoader&) = delete;
  TPreviewLoader& operator=(const TPreviewLoader&) = delete;

  // A new request (also for the name asked for before); nothing once stopping.
  void SetLoadFileName(const QString& Name);
  QString LoadFileName() const;
  // The generation of the newest request.
  uint64_t Generation() const;
  // Clears the request when it is still the one of Generation; true when it was.
  bool ClearRequest(uint64_t Generation);
  // Asks the thread to end (returns at once); Join waits for it.
  void Stop();
  void Join();
  bool Stopping() const { return FStop; }
  // The passes run so far (calls of Serve).
  int64_t Passes() const { return FPasses; }
  // The thread waits with nothing to serve: no request new to it and no retry due.
  bool Idle() const;

private:
  void Execute();

  TServe FServe;
  mutable std::mutex CS;  // guards FLoadFileName, FGeneration, FServed, FRetry, FWaiting
  std::condition_variable FWake;
  QString FLoadFileName;
  uint64_t FGeneration = 0;
  uint64_t FServed = 0;  // the last generation served (or given up for a newer one)
  bool FRetry = false;   // the request of FServed was not finished: again after a second
  bool FWaiting = false; // the thread waits on FWake
  std::atomic<bool> FStop{false};
  std::atomic<int64_t> FPasses{0};
  std::thread FThread;
};
