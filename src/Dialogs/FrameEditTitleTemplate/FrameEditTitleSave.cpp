// The title editor: saving the title as a user template under a name the user gives.
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "Dialogs/EditDlg/EditDlg.h"
#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "services/tracking/TrackingSDK.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/SplicerClass.h"
#include "engine/titles/TitleDocument.h"
#include "foundation/MessageDialog.h"
#include "foundation/DesktopShell.h"
#include "plx/PlxCollection.h"
#include "plx/PlxFill.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxManagerFolder.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxText.h"
#include "plx/PlxUtils.h"
#include "plx/PlxView.h"

namespace {

// The characters a template name may not hold, in the order the warning lists them.
const QString kForbidden = QStringLiteral("\\/:*?\"><|");

QString ForbiddenWarning() {
  QString S = QStringLiteral("Имя шаблона не должно содержать следующих знаков:");
  for (QChar C : kForbidden) S += QLatin1Char(' ') + C;
  return S;
}

// Every text layer whose text is blank, from the top of each page down.
void DeleteEmptyTextLayers(TPlxView* View) {
  View->BeginUpdate();
  for (int32_t p = 0; p < View->Pages()->Count(); ++p) {
    auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p));
    if (!Page || !Page->Layers()) continue;
    for (int32_t l = Page->Layers()->Count() - 1; l >= 0; --l) {
      auto* T = dynamic_cast<TPlxLayerText*>(Page->Layers()->Item(l));
      if (T && T->Text() && T->Text()->Text().trimmed().isEmpty()) {
        View->DeSelectLayer(T, false);
        T->SetDelete(true);
        T->Free();
      }
    }
  }
  View->EndUpdate(1);
}

// The name the prompt offers first: a template of the user's own folder keeps its name; any other
// title (a shipped template's file name is no name for a user to read) offers its first text, the
// first line without the characters a name may not hold, and a title without text "Мой шаблон".
QString DefaultTemplateName(TPlxView* View, const QString& TemplateName, const QString& UserFolder) {
  const QFileInfo File(TemplateName);
  if (!UserFolder.isEmpty() && !TemplateName.isEmpty() &&
      QDir::cleanPath(File.absolutePath()) == QDir::cleanPath(UserFolder))
    return PlxFileNameWithoutExt(TemplateName);
  auto* Page = View && View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
  for (int32_t l = 0; Page && Page->Layers() && l < Page->Layers()->Count(); ++l) {
    auto* T = dynamic_cast<TPlxLayerText*>(Page->Layers()->Item(l));
    if (!T || !T->Text()) continue;
    QString Line = T->Text()->Text().trimmed().section(QRegularExpression(QStringLiteral("[\\r\\n]")), 0, 0);
    for (QChar C : kForbidden) Line.remove(C);
    Line = Line.simplified().left(64).trimmed();
    if (!Line.isEmpty()) return Line;
  }
  return QStringLiteral("Мой шаблон");
}

}  // namespace

void TFrameTitleTemplate::TitleSaveTemplate() {
  const QString Folder = PlxManager && !PlxManager->FolderAdvance.isEmpty()
                             ? PlxDiskFolder(PlxManager->FolderAdvance.constFirst())
                             : QString();
  const QString Default = DefaultTemplateName(ProjectViewMenu->View(), TemplateName, Folder);
  QString Name;
  for (;;) {
    {
      // A prompt of its own for every round, freed when the round ends.
      TEditForm Dlg(this);
      if (Dlg.ShowModalEx(QStringLiteral("Сохранение шаблона"), QStringLiteral("Введите имя шаблона:"), Default) != 1)
        return;
      Name = Dlg.TextEdit->text();
    }
    {
      const QString Typed = Name;
      Name.clear();
      bool Bad = false;
      for (QChar C : Typed)
        if (kForbidden.contains(C)) Bad = true;
      if (Bad) {
        MsgBox(ForbiddenWarning(), MB_ICONWARNING);
        continue;
      }
      if (Typed.isEmpty()) continue;
      if (!Folder.isEmpty() && QFileInfo::exists(Folder + Typed + QStringLiteral(".acdt")) &&
          MsgBox(QStringLiteral("Шаблон с таким именем уже существует, хотите его заменить?"),
                 MB_ICONQUESTION | MB_YESNO) != IDYES)
        continue;
      Name = Typed;
      break;
    }
  }
  StoreEffectsData();
  TPlxView* View = ProjectViewMenu->View();
  DeleteEmptyTextLayers(View);
  ApplyLayerRecTransparency(View);
  View->UserData = BuildLayersUserData(View, Doc.FDuration, Doc.FEffectsData, true);
  QString Text;
  if (View->SaveToString(Text)) {
    if (auto* Page = View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr) {
      TPlxFill* Fill = Page->Fill();
      if (Fill && Fill->Mode() != fm_Picture && Fill->Picture() && !Fill->Picture()->FileName().isEmpty())
        Fill->Picture()->SetFileName(QString());
      if (Fill && Fill->Mode() != fm_Texture && Fill->Texture() && !Fill->Texture()->FileName().isEmpty())
        Fill->Texture()->SetFileName(QString());
    }
    TemplateData = Text;
    ModalResult = 6;
    if (FSplicer && FSplicer->Host() && !FSplicer->Host()->TitleChangeEndFlag()) {
      TTrackingAPI::SendEvent(QStringLiteral("EdTitle"));
      FSplicer->Host()->SetTitleChangeEndFlag(true);
    }
  }
  // The template set goes to the user's template folder; a failure is told and changes nothing
  // else.
  const QString Message =
      Folder.isEmpty() ? QStringLiteral("Ошибка упаковки файла")
                       : SaveTitleTemplateSet(View, Folder, Name, Doc.FDuration, Doc.FEffectsData,
                                              !Doc.FEffectsData.isEmpty());
  if (!Message.isEmpty()) {
    MsgBox(Message, MB_ICONWARNING);
    return;
  }
  TemplateName = Name;
  if (FSplicer && FSplicer->Host()) FSplicer->Host()->TitleTemplateSaved(Folder + Name + QStringLiteral(".acdt"));
  SelectFileInExplorer(Folder + Name + QStringLiteral(".acdt"));
}
