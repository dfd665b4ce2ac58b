// XML documents and their typed values: a text file read into a document (TSimploXML::LoadFromFile),
// every element's children read back as each kind of value (TDataXML), and the tree written out and
// read again.
#include <QBuffer>
#include <vector>

#include "foundation/MemoryDataFileClass.h"
#include "foundation/SimploXML.h"
#include "fuzz/FuzzFloors.h"
#include "platform/base/DateTimeUtils.h"

TM_FUZZ_SERVICES(FuzzFoundationServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  TDataXML Doc;
  Doc.SimploXML()->LoadFromFile(In.WriteFile(QStringLiteral("doc.xml")));
  // Each element's first children, by name, as every kind of value.
  std::vector<TElementDocXML*> Open{Doc.SimploXML()->Doc()};
  while (!Open.empty()) {
    TElementDocXML* E = Open.back();
    Open.pop_back();
    int32_t Read = 0;
    for (TElementDocXML* C : E->Elements()) {
      Open.push_back(C);
      if (++Read > 64) continue;
      const QString& Tag = C->Name();
      Doc.ReadString(E, Tag, QStringLiteral("&lt;"));
      Doc.ReadInteger(E, Tag, -1);
      Doc.ReadWord(E, Tag, 7);
      Doc.ReadDouble(E, Tag, 0.5);
      Doc.ReadBoolean(E, Tag, true);
      Doc.ReadDateTime(E, Tag, DateToDateTime(QDate(2000, 1, 1)));
      QBuffer Stream;
      Stream.open(QIODevice::ReadWrite);
      try {
        Doc.ReadStream(E, Tag, &Stream);
      } catch (const EConvertError&) {
        // A stream whose digits are not hexadecimal, as documented.
      }
    }
  }
  TSimploXML Again;
  Again.LoadFromString(Doc.SimploXML()->AsString(false));
  Doc.SimploXML()->UTFType = UTF8;
  Again.LoadFromString(Doc.SimploXML()->AsString(true));
  return 0;
}
