// The transition lists of the catalogue folder (TTransitionCatalogue): the input holds the three
// files, "TransitionsCtgNames.dat", "TransitionsPresetsCtg.dat" and "SortAllTransitions.dat", as
// three texts in the form of FuzzedDataProvider::ConsumeRandomLengthString. The catalogue reads
// them, fills a browser with each category and resolves every entry it lists.
#include <fuzzer/FuzzedDataProvider.h>

#include "engine/transitions/TransitionCatalogue.h"
#include "controls/ImageEnMView.h"
#include "fuzz/FuzzFloors.h"

TM_FUZZ_SERVICES(FuzzProgramServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  FuzzedDataProvider Provider(Data, Size);
  const std::string Names = Provider.ConsumeRandomLengthString(1 << 16);
  const std::string Lists = Provider.ConsumeRandomLengthString(1 << 16);
  const std::string Sort = Provider.ConsumeRandomLengthString(1 << 16);
  const QString Folder = In.OutFolder(QStringLiteral("Transitions"));
  In.WriteFile(QStringLiteral("Transitions/TransitionsCtgNames.dat"), QByteArray::fromStdString(Names));
  In.WriteFile(QStringLiteral("Transitions/TransitionsPresetsCtg.dat"), QByteArray::fromStdString(Lists));
  In.WriteFile(QStringLiteral("Transitions/SortAllTransitions.dat"), QByteArray::fromStdString(Sort));
  TImageEnMView Browser;
  TTransitionCatalogue Catalogue(Folder, &Browser, nullptr, nullptr);
  Catalogue.ListCtgTransitionsInit();
  Catalogue.LoadTransitions();
  for (int32_t Ctg = 0; Ctg < int32_t(Catalogue.ListBoxTransitionCtg.size()) && Ctg < 4; ++Ctg)
    Catalogue.LoadTransitionsToCtg(Ctg);
  QStringList Entries = Catalogue.TransitionSortLst;
  for (const QStringList& L : Catalogue.TransitionsLst) Entries << L;
  for (const QString& Entry : Entries.mid(0, 256)) {
    QString File, Name;
    int32_t Index = -1;
    if (Catalogue.ResolveEntry(Entry, File, Index, Name)) Catalogue.TestTransitionToCtg(1, Name);
  }
  for (int32_t i = 0; i + 1 < Browser.ImageCount() && i < 32; ++i) Catalogue.BrowserTransitionsCompare(i, i + 1);
  return 0;
}
