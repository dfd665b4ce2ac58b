// The container file of projects, backups, templates and presets (TProjectFile): a file opened for
// reading, every embedded file extracted into the temporary folder and every stream record read; the
// same bytes attached as a stream, and taken as the memory container that clipboard data and undo
// snapshots are read into (TProjectStream).
#include <QBuffer>
#include <vector>

#include "foundation/ContainerFile.h"
#include "foundation/ContainerStream.h"
#include "fuzz/FuzzFloors.h"

namespace {

// Every value element of the document that points at a record: extracted, or read into memory.
template <class TContainer>
void FuzzReadRecords(TContainer& PF) {
  std::vector<TElementDocXML*> Open{PF.GetRoot()};
  int32_t Records = 0;
  while (!Open.empty()) {
    TElementDocXML* E = Open.back();
    Open.pop_back();
    if (!E) continue;
    for (TElementDocXML* C : E->Elements()) {
      Open.push_back(C);
      if (C->ElementsByName(QStringLiteral("BeginPos")).empty() || ++Records > 32) continue;
      PF.ReadFile(E, C->Name(), QString());
      QBuffer Stream;
      Stream.open(QIODevice::ReadWrite);
      PF.ReadStream(E, C->Name(), &Stream);
    }
  }
}

}  // namespace

TM_FUZZ_SERVICES(FuzzFoundationServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  {
    TProjectFile PF;
    PF.SetFileName(In.WriteFile(QStringLiteral("input.prjnsp")));
    PF.OpenFile(true, 0, false);
    FuzzReadRecords(PF);
    PF.CloseFile();
  }
  QBuffer Bytes;
  Bytes.setData(In.Bytes());
  Bytes.open(QIODevice::ReadOnly);
  TProjectFile PF;
  try {
    PF.AttachStream(&Bytes, true, 0, false);
    FuzzReadRecords(PF);
  } catch (const Exception&) {
    // "Invalid file header": the stream holds no container, as documented.
  }
  PF.CloseFile();
  TProjectStream Memory;
  if (Memory.LoadFromBytes(In.Bytes())) FuzzReadRecords(Memory);
  return 0;
}
