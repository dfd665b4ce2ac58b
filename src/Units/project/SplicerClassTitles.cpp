// Title template loading and the clip's layer document: unpacking a template into a folder,
// loading a document from its text, pointing picture layers at their copies, and moving a clip's
// layer document between a document, a text and a packed file.
#include <QFile>
#include <QFileInfo>

#include "Units/foundation/MemoryDataFileClass.h"
#include "Units/foundation/VlmLog.h"
#include "Units/project/SplicerClass.h"
#include "platform/raster/Bitmap32.h"

// ---- Without a document engine yet ----

bool TVideoItem::LoadPlxTemplateFromString(TPlxView*, const QString&) { return false; }
bool TVideoItem::SavePlxTemplateToString(TPlxView*, QString&) { return false; }
void TVideoItem::LoadPlxTemplateFromFile(QString& ErrorKey, const QString& FileName) {
  LayersData.clear();
  ErrorKey = QFileInfo(FileName).isFile() ? QString() : QStringLiteral("MSG_INF_FILE_NOT_FOUND");
}
bool TVideoItem::SavePlxTemplateToFile(const QString&) const { return false; }
bool TVideoItem::PrintLayersOnto(TBitmap32&) const { return true; }
void TVideoItem::PreparePhotoDocument(TPlxView*, const TBitmap32&) {}
bool CopyDocumentBuffer(TPlxView*, TBitmap32&) { return false; }
QString LoadTitleTemplateFile(TPlxView*, const QString&, const QString&) { return QString(); }
void CorrectPlxPathLayers(TPlxView*, const QString&, bool) {}
void CopyPictureLayerFiles(TPlxView*, const QString&) {}
int32_t TProjectSplicer::GetCountTextLayers(int32_t) const { return 0; }

// ---- Texts ----

void ReadTemplateDurationAndEffects(const QString& Description, int64_t& Duration, QString& EffectsData) {
  TDataXML XML;
  XML.SimploXML()->LoadFromString(Description);
  if (!XML.GetRoot()) return;
  Duration = XML.ReadInteger(nullptr, QStringLiteral("TotalDuration"), Duration);
  EffectsData = XML.ReadString(nullptr, QStringLiteral("EffectsData"), QString());
}
bool LoadTemplateFromString(TPlxView*, const QString&, const QString&, const QString&, const QString&) { return false; }
