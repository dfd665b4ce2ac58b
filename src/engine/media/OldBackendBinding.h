// The binding of the older media back-end: one function address per export name of its flat
// library, all null until the library is bound. The library is our own flat implementation, linked
// into the program (OldBackendFlat.cpp); LoadOldMediaLibrary fills the table from it by name,
// UnloadOldMediaLibrary empties it. The three general names are not implemented and stay unbound.
//
// Binding happens once during start-up, before other threads use the table; it is not changed
// afterwards until the end (tests may replace single entries to act as a partial library).
#pragma once

#include <QString>
#include <cstdint>

inline constexpr int32_t OldMediaProcCount = 133;

// The export names in binding order: the three general names, then the Decoder (30), Player (70),
// Encoder (25) and frame-output adapter (5) families.
extern const char* const OldMediaProcNames[OldMediaProcCount];
// The table, in the order of the names.
extern void* OldMediaProcs[OldMediaProcCount];

// The index of Name in the table, -1 for a name that is not an export.
int32_t OldMediaProcIndex(const char* Name);
// The bound address of Name as a function of type F, null when unbound or not an export.
template <typename F>
F OldMediaProc(const char* Name) {
  const int32_t index = OldMediaProcIndex(Name);
  return index < 0 ? nullptr : reinterpret_cast<F>(OldMediaProcs[index]);
}

// Binds every export name of the linked library (FileName is logged; no file is opened). The module
// handle: never 0 here.
intptr_t LoadOldMediaLibrary(const QString& FileName);
// Empties the table; True unless that raised.
bool UnloadOldMediaLibrary();

// The module's start and end (a step of InitFoundation), counted: only the first start binds,
// between the log lines "vxFFMpegOld: initialization bgn" and "vxFFMpegOld: initialization end",
// and only the matching last end unbinds.
void InitializeFFMpegOld();
void FinalizeFFMpegOld();
