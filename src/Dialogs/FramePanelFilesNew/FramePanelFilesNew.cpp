#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"

#include <QFileInfo>
#include <QVBoxLayout>

#include "Dialogs/FrameProjectFiles/FrameProjectFiles.h"
#include "Units/project/SplicerClass.h"
#include "Units/timeline/TimeLineClasses.h"
#include "Units/timeline/TimeLineEx.h"
#include "controls/ImageEnMView.h"
#include "plx/PlxCollection.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

TFramePanelFilesNew::TFramePanelFilesNew(IProjectFilesHost* Host, QWidget* Parent) : QWidget(Parent), FHost(Host) {
  setObjectName(QStringLiteral("FramePanelFilesNew"));
  auto* Box = new QVBoxLayout(this);
  Box->setContentsMargins(0, 0, 0, 0);
  PanelFiles = new QWidget(this);
  PanelFiles->setObjectName(QStringLiteral("PanelFiles"));
  auto* FilesBox = new QVBoxLayout(PanelFiles);
  FilesBox->setContentsMargins(0, 0, 0, 0);
  FFrameProjectFiles = new TFrameProjectFiles(Host, PanelFiles);
  FilesBox->addWidget(FFrameProjectFiles);
  Box->addWidget(PanelFiles);
}

void TFramePanelFilesNew::AddFile(const QString& FileName) {
  TProjectSplicer* Editor = FHost ? FHost->FilesEditor() : nullptr;
  if (!Editor || !FFrameProjectFiles->TestAddFile(FileName)) return;
  Editor->ProjectFiles().append(FileName);
  Editor->Modified = true;
  FFrameProjectFiles->InitImageEnFiles();
}

void TFramePanelFilesNew::AddFiles(const QStringList& Files, bool ASelection) {
  TProjectSplicer* Editor = FHost ? FHost->FilesEditor() : nullptr;
  if (!Editor) return;
  int32_t Added = 0;
  for (const QString& F : Files) {
    if (QFileInfo(F).suffix().toLower() == QStringLiteral("tsrclip")) continue;
    if (!FFrameProjectFiles->TestAddFile(F)) continue;
    Editor->Modified = true;
    Editor->ProjectFiles().append(F);
    ++Added;
  }
  if (Added == 0) return;
  FFrameProjectFiles->InitImageEnFiles();
  TImageEnMView* Grid = FFrameProjectFiles->ImageEnFiles;
  Grid->Deselect();
  if (ASelection)
    for (const QString& F : Files)
      if (const int32_t i = FFrameProjectFiles->ImageEnFilesFileExists(F); i >= 0) Grid->SelectImage(i, true);
  FFrameProjectFiles->ButtonDeleteUpdate();
}

void TFramePanelFilesNew::UpdateFiles(TPlxView* View, const QString& ProgramFolder, const QString& AppDataFolder) {
  TProjectSplicer* Editor = FHost ? FHost->FilesEditor() : nullptr;
  TTimeLineEx* TL = FHost ? FHost->FilesTimeLine() : nullptr;
  if (!Editor) return;
  QStringList& List = Editor->ProjectFiles();
  auto Add = [&](const QString& F) {
    if (F.isEmpty() || List.contains(F) || !FFrameProjectFiles->TestAddFile(F)) return;
    List.append(F);
  };
  for (const auto& Item : Editor->List) {
    const TVideoItem* V = Item.get();
    if (auto* F = dynamic_cast<const TVideoItemFile*>(V))
      Add(F->VideoFile);
    else if (auto* P = dynamic_cast<const TVideoItemPhoto*>(V))
      Add(P->PhotoFile);
    else if (auto* S = dynamic_cast<const TVideoItemSlide*>(V))
      Add(S->SlideFile);
  }
  const QString BuiltInPictures = ProgramFolder + QStringLiteral("Data/Pictures/");
  if (View && View->Pages())
    for (int32_t p = 0; p < View->Pages()->Count(); ++p) {
      auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p));
      if (!Page || !Page->Layers()) continue;
      for (int32_t l = 0; l < Page->Layers()->Count(); ++l) {
        auto* Picture = dynamic_cast<TPlxLayerPicture*>(Page->Layers()->Item(l));
        if (!Picture || !Picture->Image()) continue;
        const QString F = Picture->Image()->FileName();
        if (QFileInfo(F).suffix().toLower() == QStringLiteral("tsrclip") || F.contains(BuiltInPictures)) continue;
        Add(F);
      }
    }
  if (TL) {
    const QString Sounds = ProgramFolder + QStringLiteral("Data/Sounds/");
    const QString Library = AppDataFolder + QStringLiteral("Audio/MusicLibrary/");
    for (TTrackList* Tracks : {&TL->LayerMusic(), &TL->LayerRecords()})
      for (int32_t i = 0; i < Tracks->Count(); ++i)
        if (const TMusicTrack* T = Tracks->GetTrack(i); T && !T->FileName.contains(Sounds) && !T->FileName.contains(Library))
          Add(T->FileName);
  }
  FFrameProjectFiles->InitImageEnFiles();
  FFrameProjectFiles->ImageEnFiles->Deselect();
  FFrameProjectFiles->ButtonDeleteUpdate();
}
