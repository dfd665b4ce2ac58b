// The title editor's document rules that need no window: the per-layer timing records of a title
// (kept in each layer's UserData while the title is edited), the reader of the "UserDataLayers"
// document with its fit to the editor's duration (its writer: TitleDocument.h), loading a title from its template string or from
// a template file, and the layer IDs. The editor frame and the title wizards call these; nothing
// here touches a widget.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "engine/project/LibTitleAnimation.h"
#include "engine/titles/TitleDocument.h"

class TPlxLayer;
class TPlxView;

// A title layer's timing record is the layer animation record every player reads.
using TTitleLayerRec = TLayerAnimRec;

// The state of one title being edited: its document, its duration (ms), its effect preset text and
// the last layer ID handed out.
struct TTitleDocument {
  TPlxView* View = nullptr;
  int64_t FDuration = 0;
  QString FEffectsData;
  int64_t fPlxCurrID = -1;

  // Increments fPlxCurrID and returns it.
  int64_t NextLayerID() { return ++fPlxCurrID; }
  // Gives a layer without a record one with the defaults for FDuration (a layer at ID -1 first gets
  // NextLayerID).
  void CreateLayerRec(TPlxLayer* Layer);
  // Refills an existing record with the defaults, keeping its directions and corners.
  void ResetLayerRec(TPlxLayer* Layer);
  // fPlxCurrID := the largest ID of the document; when there is none, every layer still at -1 gets
  // a new one.
  void SettleLayerIDs();
  // Every layer of every page whose ID is -1 gets NextLayerID.
  void AssignMissingLayerIDs();
  // Reads the user-data document into the layers' records, fitted to FDuration. An empty or
  // unreadable text, one without a root or with "LayersCount" below 1 changes nothing.
  void ParseLayersUserData(const QString& UserData);
  // Loads a template string: an empty one gives an empty 720 x 405 page; one that cannot be read
  // leaves the first page without layers. Then the IDs are settled and the user data read.
  bool LoadPlxTemplateFromString(const QString& TemplateValue);
  // Loads a template file unpacked into Folder (ending with "/"): "" on success, else the message
  // in the user's words. TemplateName becomes the file's bare name whatever the outcome. A missing
  // file leaves an empty 720 x 408 page; a file that cannot be unpacked or read leaves the document
  // and the effect text as they were. A duration stored in the template becomes FDuration (through
  // SetDuration when given).
  QString LoadTemplate(const QString& FileName, const QString& Folder, QString& TemplateName,
                       const std::function<void(int64_t)>& SetDuration = {});
  // Frees every record and clears the layers' pointers.
  void FreeLayerRecs();
  // Calls Fn for every layer of every page in page order, bottom layer first.
  void ForEachLayer(const std::function<void(TPlxLayer*)>& Fn) const;
};

// The largest layer ID over all pages; -1 when there is none.
int64_t MaxLayerID(TPlxView* View);
// The first page's lowest visible text layer, or null.
TPlxLayer* FirstVisibleTextLayer(TPlxView* View);
