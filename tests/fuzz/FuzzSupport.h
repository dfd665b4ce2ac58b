// What every fuzz target shares: the process it runs in and the life of one input.
//
// A target is a file Fuzz<Reader>.cpp that defines libFuzzer's two entry points over one reader's
// real entry point:
//   LLVMFuzzerInitialize     FuzzInitialize(<the services of the target's floor>)
//   LLVMFuzzerTestOneInput   TFuzzInput In(Data, Size); then the reader on In's bytes or file
//
// The process: before anything starts, the user's folders (XDG data, configuration, cache and
// runtime folders, TMPDIR, HOME) point into a fresh private folder of this process, Qt runs on the
// offscreen platform, and the network is off: every proxy of the environment points at a closed
// port, and an input after which the HTTP client has started a request stops the run. Qt's and the
// application log's messages are dropped (a fatal one still aborts).
//
// One input: readers that take file names get a fresh file per input (WriteFile), in a folder of its
// own deep below the private folder. When the input ends, the private folder is walked: anything
// made, changed or removed outside the process's temporary folder and the folders the target
// allowed (AllowWrites) is an escape and stops the run, as a symbolic link made anywhere does. Then
// the private folder is put back as it was when the services had started, and the target's floor
// forgets what the input left (the temporary-file registry), so that no input changes the next
// one's result.
//
// Errors: a target catches only the exceptions its reader documents. Anything else (another
// exception, an abort, a sanitizer report, a time-out) ends the run as a finding.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// The services of a target's floor: started once, and reset after every input.
struct TFuzzServices {
  void (*Start)() = nullptr;
  void (*AfterInput)() = nullptr;  // may be null
};

// Prepares the process (folders, environment, QApplication, messages) and starts the services.
// Called once, from LLVMFuzzerInitialize.
void FuzzInitialize(const TFuzzServices& Services);

// A target's LLVMFuzzerInitialize when it needs nothing but its floor's services.
#define TM_FUZZ_SERVICES(Services)                     \
  extern "C" int LLVMFuzzerInitialize(int*, char***) { \
    FuzzInitialize(Services);                          \
    return 0;                                          \
  }

class TBitmap32;
// Frame becomes a W x H picture of varied opaque colours, for readers whose values paint.
void FuzzFillFrame(TBitmap32& Frame, int32_t W, int32_t H);

// The private folder of this process, ending with "/".
QString FuzzRoot();

// Stops the run with a finding: the message on standard error, then abort().
[[noreturn]] void FuzzFail(const char* Format, ...) __attribute__((format(printf, 1, 2)));

#ifdef TM_FUZZ_PLANTED_FAULT
// The self-test of the findings: built into one target only (the planted variant), it reads one byte
// past the copy of an input that begins with the marker, as a reader with an off-by-one would.
inline void FuzzPlantedFault(const uint8_t* Data, size_t Size) {
  static const char Marker[] = "TM-PLANTED-FAULT";
  if (Size < sizeof(Marker) - 1 || std::memcmp(Data, Marker, sizeof(Marker) - 1) != 0) return;
  std::unique_ptr<uint8_t[]> Copy(new uint8_t[Size]);
  std::memcpy(Copy.get(), Data, Size);
  volatile uint8_t Past = Copy[Size];
  (void)Past;
}
#else
inline void FuzzPlantedFault(const uint8_t*, size_t) {}
#endif

// How an input reaches its reader.
enum class TFuzzMode {
  InMemory,  // the reader sees only bytes: the folders are not walked afterwards
  Files      // the reader may read or write files: the folders are walked after the input
};

// One input, from the bytes libFuzzer gives to the end of the checks after the reader ran.
class TFuzzInput {
public:
  TFuzzInput(const uint8_t* Data, size_t Size, TFuzzMode Mode = TFuzzMode::Files)
      : FData(Data), FSize(Size), FMode(Mode) {
    FuzzPlantedFault(Data, Size);
  }
  // The checks and the reset described at the top.
  ~TFuzzInput();
  TFuzzInput(const TFuzzInput&) = delete;
  TFuzzInput& operator=(const TFuzzInput&) = delete;

  const uint8_t* Data() const { return FData; }
  size_t Size() const { return FSize; }
  // The bytes as a file read gives them (a copy, as QFile::readAll would make).
  QByteArray Bytes() const { return QByteArray(reinterpret_cast<const char*>(FData), qsizetype(FSize)); }

  // The input's own folder (made on first use, ending with "/"), deep below the private folder so
  // that a path that climbs out of it still lands where the walk sees it.
  QString Folder();
  // Bytes (the input's own by default) as a new file named Name in the input's folder; its path.
  QString WriteFile(const QString& Name);
  QString WriteFile(const QString& Name, const QByteArray& Bytes);
  // A new empty folder Name in the input's folder where the reader may write (ending with "/").
  QString OutFolder(const QString& Name);
  // Lets the reader make, change and remove files below Folder (a path inside the private folder).
  void AllowWrites(const QString& Folder);

private:
  const uint8_t* FData;
  size_t FSize;
  TFuzzMode FMode;
  QString FFolder;
};
