// Clipboard containers through the three pastes of the timeline: clips ("Cut": each "Item" read,
// checked against its media and placed with its envelope), layer tracks ("CutLayer", into a layer
// document with one page) and music tracks ("CutMusic"), on a headless storyboard; what the first
// byte's lowest bits choose besides the root: the cursor of the storyboard.
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassTracks.h"
#include "engine/project/StoryboardModel.h"
#include "foundation/SimploXML.h"
#include "foundation/ContainerStream.h"
#include "fuzz/FuzzFloors.h"
#include "plx/PlxView.h"

TM_FUZZ_SERVICES(FuzzProgramServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  // A pasted clip claims a work folder of its own below the user's data folder.
  In.AllowWrites(FuzzRoot() + QStringLiteral("data/VLM Software/TessaroMEDIA"));
  if (Size < 1) return 0;
  TProjectStream Stream;
  if (!Stream.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(Data) + 1, qsizetype(Size - 1)))) return 0;
  TElementDocXML* Root = Stream.GetRoot();
  if (!Root) return 0;
  TStoryboardModel Board;
  TProjectSplicer Project;
  Project.StoryBoard = &Board;
  Board.SetTimePosition(int64_t(Data[0] & 3) * 1500);
  TPlxView* View = TPlxView::Create(nullptr);
  View->Empty();
  try {
    if (Root->Name() == QStringLiteral("CutLayer")) {
      PasteLayersFromStream(Stream, View, Board);
    } else if (Root->Name() == QStringLiteral("CutMusic")) {
      PasteTracksFromStream(Stream, Board, Board.LayerMusic());
    } else {
      for (TElementDocXML* E : Root->Elements()) {
        if (!E || E->Name() != QStringLiteral("Item")) continue;
        std::unique_ptr<TVideoItem> Clip = ReadClipboardClip(Stream, E);
        if (!Clip) continue;
        const int32_t Index = Project.AddItem(std::move(Clip), false, true, 0, false, nullptr);
        if (TFrame* F = Board.FrameList().GetFrame(Index)) ReadFrameVolumeMap(F, E, Stream);
      }
    }
  } catch (const Exception&) {
    // The documented failures of a paste: what was pasted before stays.
  }
  Board.LayerLayers().Clear();
  Board.LayerVideoLayers().Clear();
  View->Free();
  return 0;
}
