/*
 * Points the layer engine's base and advance lists at template folders while a title window is
 * open, then puts them back. Set saves the old lists and raises FSet; Restore, also run by the
 * destructor, writes them back and lowers it. The working folder in FWork has its own lifetime: it
 * survives Restore and goes with RemoveWorkFolder.
 */
#include "engine/titles/TitleLibraryFolders.h"

#include <QCoreApplication>
#include <QDir>

#include "plx/PlxManagerFolder.h"
#include "plx/PlxUtils.h"

namespace {

const QString kProduct = QStringLiteral("VLM Software/TessaroMEDIA/");

QString TemplatesSub(TTitleLibraryFolders::TKind Kind) {
  return Kind == TTitleLibraryFolders::tkSlide ? QStringLiteral("Templates/SLIDE/") : QStringLiteral("Templates/TITLE/");
}

// The user's own templates of Kind, below the application-data folder.
QString UserTemplatesFolder(TTitleLibraryFolders::TKind Kind) {
  return PlxDiskFolder(PlxGetSpecialFolder(26)) + kProduct + TemplatesSub(Kind);
}

}  // namespace

QString UserTitleTemplatesFolder() { return UserTemplatesFolder(TTitleLibraryFolders::tkTitle); }

TTitleLibraryFolders::~TTitleLibraryFolders() { Restore(); }

QString TTitleLibraryFolders::Set(TKind Kind) {
  if (!PlxManager) return FWork;
  const QString Sub = TemplatesSub(Kind);
  // A second Set before Restore must not save again, or the template folders would become the
  // lists to restore.
  if (!FSet) {
    FBase = PlxManager->BaseFolders();
    FAdvance = PlxManager->AdvanceFolders();
    FSet = true;
  }
  // Under the lists' lock: documents are searched for on other threads meanwhile.
  PlxManager->SetLibraryFolders(QStringList{PlxDiskFolder(QCoreApplication::applicationDirPath()) + Sub},
                                QStringList{UserTemplatesFolder(Kind),
                                            PlxDiskFolder(PlxGetSpecialFolder(5)) + kProduct + Sub});
  // Made once and reused, even for another Kind; after a failed mkpath FWork stays empty and the
  // next Set tries again.
  if (FWork.isEmpty()) {
    const QString Name = Kind == tkSlide ? QStringLiteral("SLIDETemplates") : QStringLiteral("TITLETemplates");
    const QString Unique = PlxMakeUniqueFolderName(PlxDiskFolder(PlxGetTempFolder()) + kProduct, Name);
    if (QDir().mkpath(Unique)) {
      FWork = PlxDiskFolder(Unique);
      PlxManager->AddTempFolder(FWork);
    }
  }
  return FWork;
}

void TTitleLibraryFolders::Restore() {
  if (!FSet) return;
  // Lowered first, so the destructor cannot write the old lists a second time.
  FSet = false;
  if (!PlxManager) return;
  PlxManager->SetLibraryFolders(FBase, FAdvance);
}

void TTitleLibraryFolders::RemoveWorkFolder() {
  if (FWork.isEmpty()) return;
  if (PlxManager) PlxManager->RemoveTempFolder(FWork);
  QDir(FWork).removeRecursively();
  FWork.clear();
}
