// The music library's folder (TVlmMusicLibrary): the input holds the track list "Tracks.dat" and the
// genre axis "Genres.dat" as two texts in the form of FuzzedDataProvider::ConsumeRandomLengthString.
// The library reads them, counts its categories, searches them and writes its list back.
#include <fuzzer/FuzzedDataProvider.h>

#include "engine/audio/VlmMusicLibrary.h"
#include "fuzz/FuzzFloors.h"

TM_FUZZ_SERVICES(FuzzProgramServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  FuzzedDataProvider Provider(Data, Size);
  const std::string Tracks = Provider.ConsumeRandomLengthString(1 << 18);
  const std::string Genres = Provider.ConsumeRandomLengthString(1 << 14);
  const QString Folder = In.OutFolder(QStringLiteral("MusicLibrary"));
  In.WriteFile(QStringLiteral("MusicLibrary/Tracks.dat"), QByteArray::fromStdString(Tracks));
  In.WriteFile(QStringLiteral("MusicLibrary/Genres.dat"), QByteArray::fromStdString(Genres));
  TVlmMusicLibrary Library;
  Library.LoadFromFolder(Folder, QStringLiteral("russian"), false);
  Library.CountTracks({&Library.CategoryGenres(), &Library.CategoryMoods()});
  for (int32_t i = 0; i < Library.CategoryGenres().Count() && i < 8; ++i)
    Library.SearchTracks(&Library.CategoryGenres(), Library.CategoryGenres().GetValue(i));
  Library.SearchTracks(QStringLiteral("ро"));
  for (int32_t i = 0; i < Library.Count() && i < 64; ++i) {
    const TLibraryTrack* T = Library.GetTrack(i);
    T->GetHashFileName();
    T->GetTitleStr();
  }
  Library.SaveToFolder(Folder);
  return 0;
}
