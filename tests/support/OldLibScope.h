// The old back-end's binding table for one test: bound or emptied, and restored afterwards.
#pragma once

#include <QString>
#include <algorithm>
#include <iterator>

#include "engine/media/OldBackendBinding.h"

// Binds the linked library for a test and restores the table as it was afterwards.
class TOldLibScope {
public:
  explicit TOldLibScope(bool Bound) {
    std::copy(std::begin(OldMediaProcs), std::end(OldMediaProcs), FSaved);
    if (Bound)
      LoadOldMediaLibrary(QStringLiteral("LibAV/ffmpg.dll"));
    else
      UnloadOldMediaLibrary();
  }
  ~TOldLibScope() { std::copy(std::begin(FSaved), std::end(FSaved), OldMediaProcs); }
  TOldLibScope(const TOldLibScope&) = delete;
  TOldLibScope& operator=(const TOldLibScope&) = delete;

  static void Unbind(const char* Name) { OldMediaProcs[OldMediaProcIndex(Name)] = nullptr; }
  static void Bind(const char* Name, void* Address) { OldMediaProcs[OldMediaProcIndex(Name)] = Address; }

private:
  void* FSaved[OldMediaProcCount] = {};
};
