// The title wizard as the slideshow wizard's titles page opens it, owned by the real window: page one
// offers the window's title catalogue, "Далее" opens the chosen template in the editor on page two,
// "Готово" hands back the document, the page's picture and the background; a missing choice stays
// on page one; closing it leaves the project's library folders and working files as they were.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QAction>

#include "Dialogs/DlgTemplateWizard/DlgTemplateWizard.h"
#include "Dialogs/DlgTitleWizard/DlgTitleWizard.h"
#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "program/window/Main.h"
#include "program/titles/MainTitleWizard.h"
#include "engine/content/ActionsCheckNew.h"
#include "engine/overlay/TitleCatalogue.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/titles/TitleDocument.h"
#include "controls/ImageEnMView.h"
#include "foundation/MessageDialog.h"
#include "platform/base/Folders.h"
#include "platform/base/Registry.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxCollection.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxLayerShape.h"
#include "plx/PlxManagerFolder.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "support/MainWindowSupport.h"
#include "support/ModalSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/TitleEditorSupport.h"
#include "support/TitleFixtures.h"
#include "support/Watchdog.h"

namespace {

struct TFreeTitleWizardView {
  void operator()(TPlxView* V) const { V->Free(); }
};
using TTitleWizardView = std::unique_ptr<TPlxView, TFreeTitleWizardView>;

QStringList FilesIn(const QString& Folder) { return QDir(Folder).entryList(QDir::Files | QDir::NoDotAndDotDot); }

class MainTitleWizard : public ::testing::Test {
protected:
  void SetUp() override {
    ProgramClosing = false;
    Root = MakeTestDir(QStringLiteral("title-wizard"));
    TRegistry::SetFileName(Root + QStringLiteral("reg.conf"));
    W = ShownMainWindow();
    TempPath = Root + QStringLiteral("caller/");
    QDir().mkpath(TempPath);
  }
  void TearDown() override {
    W.reset();
    TRegistry::SetFileName(QString());
    ProgramClosing = false;
  }
  // The wizard as its caller makes it.
  std::unique_ptr<TFormTitleWizard> Make(bool WithTempPath) {
    auto Wiz = NewTitleWizard(*W);
    Wiz->setWindowTitle(QStringLiteral("Редактирование титров"));
    Wiz->LabelTab1->setText(QStringLiteral("Выберите шаблон титров"));
    Wiz->Duration = 7000;
    if (WithTempPath) Wiz->TempPath = TempPath;
    return Wiz;
  }
  std::unique_ptr<TMainForm> W;
  QString Root, TempPath;
};

}  // namespace

TEST_F(MainTitleWizard, RunsBothPagesAndHandsBackTheTitle) {
  TWatchdog Dog(300);
  auto Wiz = Make(true);
  EXPECT_EQ(Wiz->parentWidget(), W.get());
  EXPECT_TRUE(Wiz->TempPath == TempPath);
  // Page one: the catalogue less categories 4 and 5, the first template chosen.
  TImageEnMView* Complex = W->ImageEnTitlesComplex;
  int32_t Offered = 0;
  for (int32_t i = 0; i < Complex->ImageCount(); ++i)
    if (!IsPresetInCategories(W->TitlePresetsLst, {4, 5}, Complex->ImageBottomText(i), QStringLiteral(".jpg")))
      ++Offered;
  ASSERT_GT(Offered, 0);
  EXPECT_EQ(Wiz->ViewerMenu->ImageCount(), Offered);
  EXPECT_EQ(Wiz->ViewerMenu->SelectedImage(), 0);
  const QString Chosen = QFileInfo(Wiz->ViewerMenu->ImageFileName(0)).completeBaseName();

  // A background picture of the caller's elsewhere, set on page two.
  const QString BgFolder = MakeTestDir(QStringLiteral("title-wizard-bg"));
  QImage Bg(64, 36, QImage::Format_RGB32);
  Bg.fill(QColor(20, 160, 90));
  ASSERT_TRUE(Bg.save(BgFolder + QStringLiteral("wizard-bg.png")));

  const int32_t Result = WithModal<TFormTitleWizard, int>([&] { return Wiz->exec(); }, [&](TFormTitleWizard* D) {
    EXPECT_EQ(D->PageIndex(), 0);
    EXPECT_EQ(D->ButtonNext->text(), QStringLiteral("Далее"));
    EXPECT_FALSE(D->ButtonBack->isVisible());
    // The thumbnails spread over the shown browser's width.
    EXPECT_GT(D->ViewerMenu->ColumnCount(), 1);
    D->ButtonNext->click();
    TFrameTitleTemplate* F = D->FrameTitleTemplate;
    EXPECT_EQ(D->PageIndex(), 1);
    EXPECT_EQ(D->PageControl->currentWidget(), D->TabSheetEditor);
    EXPECT_EQ(D->ButtonNext->text(), QStringLiteral("Готово"));
    EXPECT_TRUE(D->ButtonBack->isVisible() && D->ButtonBack->isEnabled());
    // The caller's duration, the edit mode, the copy in the caller's folder.
    EXPECT_EQ(F->Duration(), 7000);
    EXPECT_EQ(F->TypeItem, 2);
    EXPECT_FALSE(F->CheckBoxLayersAnimation->isChecked());
    for (const char* Panel : {"PanelCut1", "PanelCut2", "PanelCut3"})
      EXPECT_FALSE(F->findChild<QWidget*>(QString::fromLatin1(Panel))->isVisible()) << Panel;
    EXPECT_EQ(D->TemplateFileName, TempPath + Chosen + QStringLiteral(".acdt"));
    EXPECT_TRUE(QFileInfo(D->TemplateFileName).isFile());
    // Back: page one with the list filled again; a double click opens the template like "Далее".
    D->ButtonBack->click();
    EXPECT_EQ(D->PageIndex(), 0);
    EXPECT_EQ(D->ViewerMenu->ImageCount(), Offered);
    D->ViewerMenu->OnDblClick(D->ViewerMenu);
    EXPECT_EQ(D->PageIndex(), 1);
    // The window's eyedropper reaches the wizard's editor: a star coloured from the canvas's corner.
    F->PageControlEditor->setCurrentWidget(F->TabSheetShape);
    QAction* Star = F->PopupMenuShape->findChild<QAction*>(QStringLiteral("PMS_AddStar"));
    ASSERT_TRUE(Star);
    Star->trigger();
    TPlxLayer* Shape = F->ActiveLayer();
    ASSERT_TRUE(Shape);
    ASSERT_TRUE(PressShapeEyedropper(F));
    ASSERT_TRUE(F->PipetteDown());
    const uint32_t Unpicked = dynamic_cast<TPlxLayerPolygon*>(Shape)->Fill()->Solid();
    QTest::mouseClick(F->ProjectViewMenu, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_FALSE(F->PipetteDown());
    EXPECT_NE(dynamic_cast<TPlxLayerPolygon*>(Shape)->Fill()->Solid(), Unpicked);
    F->BgPictureLoad(BgFolder + QStringLiteral("wizard-bg.png"));
    // The title's effects stay out of the document; the caller reads them from the frame.
    F->FEffectsData() = QStringLiteral("WizardEffectsMarker");
    D->ButtonNext->click();
  });
  EXPECT_EQ(Result, 99);
  EXPECT_FALSE(Wiz->TemplateData.contains(QStringLiteral("WizardEffectsMarker")));
  EXPECT_EQ(Wiz->FrameTitleTemplate->FEffectsData(), QStringLiteral("WizardEffectsMarker"));
  // The page as a picture file: a thumbnail's longer side 320, else stretched to 720 x 576.
  TPlxProjectView* View = Wiz->FrameTitleTemplate->ProjectViewMenu;
  auto* Page = dynamic_cast<TPlxPage*>(View->View()->Pages()->Item(0));
  for (const auto& [Thumbnail, Size] : {std::pair{true, QSize(320, 180)}, std::pair{false, QSize(720, 576)}}) {
    const QString File = Root + QStringLiteral("page-%1.png").arg(int(Thumbnail));
    ASSERT_TRUE(Wiz->SavePageAsImage(View, Page, File, Thumbnail));
    EXPECT_EQ(QImage(File).size(), Size) << Thumbnail;
  }
  EXPECT_FALSE(Wiz->SavePageAsImage(View, nullptr, Root + QStringLiteral("none.png"), true));
  ASSERT_TRUE(Wiz->ResultBMP);
  EXPECT_GT(Wiz->ResultBMP->Width(), 0);
  EXPECT_GT(Wiz->ResultBMP->Height(), 0);
  EXPECT_FALSE(Wiz->TemplateData.isEmpty());
  EXPECT_TRUE(QFileInfo(TempPath + QStringLiteral("wizard-bg.png")).isFile());
  // The document reads back with its layers.
  TFrameTitleTemplate Reader(nullptr);
  EXPECT_TRUE(Reader.Doc.LoadPlxTemplateFromString(Wiz->TemplateData));
  EXPECT_GT(Reader.ProjectViewMenu->View()->Pages()->Count(), 0);
  // The window's size is kept for the next run.
  TRegistry Registry;
  ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\Settings"), false));
  EXPECT_EQ(Registry.ReadInteger(QStringLiteral("SlideEditWidth"), 0), Wiz->frameGeometry().width());
  EXPECT_EQ(Registry.ReadInteger(QStringLiteral("SlideEditHeight"), 0), Wiz->frameGeometry().height());
}

TEST_F(MainTitleWizard, WithoutAUsableChoiceStaysOnPageOne) {
  TWatchdog Dog(300);
  const QString Gone = MakeTestDir(QStringLiteral("title-wizard-gone"));
  QImage Preview(36, 24, QImage::Format_RGB32);
  Preview.fill(Qt::gray);
  ASSERT_TRUE(Preview.save(Gone + QStringLiteral("gone.jpg")));  // its template is not there
  struct Row {
    const char* Case;
    std::function<void(TFormTitleWizard*)> Prepare;
    bool Message;
  };
  const std::vector<Row> Rows{
      {"no selection", [](TFormTitleWizard* D) { D->ViewerMenu->Deselect(); }, false},
      {"no preview picture",
       [&](TFormTitleWizard* D) { D->ViewerMenu->SetImageFileName(0, Gone + QStringLiteral("missing.jpg")); }, false},
      {"template gone", [&](TFormTitleWizard* D) { D->ViewerMenu->SetImageFileName(0, Gone + QStringLiteral("gone.jpg")); },
       true},
  };
  for (const Row& r : Rows) {
    auto Wiz = Make(true);
    Wiz->show();
    r.Prepare(Wiz.get());
    QString Shown;
    QTimer Finder;
    Finder.setInterval(5);
    QObject::connect(&Finder, &QTimer::timeout, [&] {
      if (auto* Box = qobject_cast<TMessageForm*>(QApplication::activeModalWidget())) {
        for (QLabel* L : Box->findChildren<QLabel*>()) Shown += L->text();
        Box->done(1);
      }
    });
    Finder.start();
    Wiz->ButtonNext->click();
    Finder.stop();
    EXPECT_EQ(Wiz->PageIndex(), 0) << r.Case;
    // Without a load error the editor is still put in its edit mode.
    EXPECT_EQ(Wiz->FrameTitleTemplate->TypeItem, r.Message ? -1 : 2) << r.Case;
    EXPECT_TRUE(Wiz->ButtonNext->isEnabled()) << r.Case;
    EXPECT_EQ(!Shown.isEmpty(), r.Message) << r.Case;
    if (r.Message) {
      EXPECT_TRUE(Shown.contains(QStringLiteral("Не удалось загрузить выбранный шаблон."))) << r.Case;
    }
    EXPECT_TRUE(FilesIn(TempPath).isEmpty()) << r.Case;
    EXPECT_EQ(FilesIn(Gone), QStringList{QStringLiteral("gone.jpg")}) << r.Case;
    Wiz->ButtonCancel->click();
    EXPECT_EQ(Wiz->result(), 2) << r.Case;
  }
}

// A project's textured and picture layers find their files through the library folders: after the
// title editor and the wizard have been open and closed, the same document draws the same frame, and
// the window's working files are still there.
TEST_F(MainTitleWizard, ClosedTitleWindowsLeaveTheProjectsFoldersAndFiles) {
  TWatchdog Dog(300);
  ASSERT_NE(PlxManager, nullptr);
  TProjectShape Shape = TProjectShape::Small();
  Shape.Clips = 4;
  const QString Project = GenerateProjectFile(Root + QStringLiteral("project/"), Shape, QStringLiteral("folders.prjnsp"));
  ASSERT_FALSE(Project.isEmpty());
  OpenSharedProject(*W, Project);
  // A clip's folder among the base folders, with a picture in it; a texture of the program's "Data/".
  const QString Clips = Root + QStringLiteral("clips/");
  QDir().mkpath(Clips);
  QImage Pic(40, 30, QImage::Format_RGB32);
  Pic.fill(QColor(200, 40, 40));
  ASSERT_TRUE(Pic.save(Clips + QStringLiteral("layer-pic.png")));
  PlxManager->AddBaseFolder(Clips);
  const QString Texture = GetProgramDir() + QStringLiteral("Data/Textures/Marble.jpg");
  ASSERT_TRUE(QFileInfo(Texture).isFile());
  ASSERT_FALSE(PlxManager->FolderTemp.isEmpty());
  const QString WindowTemp = PlxManager->FolderTemp.first();
  WriteTestFile(WindowTemp + QStringLiteral("window-work.bin"), QByteArray("kept"));
  const QStringList Base = PlxManager->FolderBase, Advance = PlxManager->FolderAdvance, Temp = PlxManager->FolderTemp;

  QString Doc;
  {
    TTitleWizardView V(TPlxView::Create(nullptr));
    V->Empty();
    V->Format()->SetSize(TFloatPoint(160, 90));
    V->ApplyPageSize(TFloatPoint(160, 90));
    auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
    auto* S = TPlxLayerShapeRect::Create(Page);
    S->SetLocation(TFloatRect(0, 0, 80, 90));
    S->Fill()->SetMode(fm_Texture);
    S->Fill()->Texture()->SetFileName(Texture);
    auto* P = TPlxLayerPicture::Create(Page);
    P->Image()->SetFileName(Clips + QStringLiteral("layer-pic.png"));
    P->SetLocation(TFloatRect(90, 10, 150, 80));
    ASSERT_TRUE(V->SaveToString(Doc));
  }
  ASSERT_FALSE(Doc.contains(Clips)) << "the picture is stored by its library name";
  const auto Frame = [&] {
    TTitleWizardView V(TPlxView::Create(nullptr));
    EXPECT_TRUE(V->LoadFromString(Doc));
    TBitmap32 B;
    EXPECT_TRUE(PrintTitlePage(V.get(), dynamic_cast<TPlxPage*>(V->Pages()->Item(0)), B));
    return B.ToImage();
  };
  const QImage Before = Frame();

  // The title editor on a title clip, closed; then the wizard, run and cancelled without a folder.
  TTimeLineEx& TL = *W->TimeLineEx;
  int32_t TitleIndex = -1;
  for (int32_t i = 0; i < TL.FrameList().Count(); ++i)
    if (TL.FrameList().GetFrame(i)->DataPointer->TypeItem == tiTitle) TitleIndex = i;
  ASSERT_GE(TitleIndex, 0);
  TMainForm::TitleEditorFactory = nullptr;
  WithModal<TFormTEMPLATEWizard, int>(
      [&] {
        W->EditTitleClip(TitleIndex);
        return 0;
      },
      [](TFormTEMPLATEWizard* D) { D->ButtonCancel->click(); });
  QString WizardFolder;
  {
    auto Wiz = Make(false);
    WizardFolder = Wiz->WorkFolder();
    EXPECT_TRUE(QFileInfo(WizardFolder).isDir());
    const int32_t Cancelled = WithModal<TFormTitleWizard, int>([&] { return Wiz->exec(); }, [](TFormTitleWizard* D) {
      D->ButtonNext->click();
      QTest::keyClick(D, Qt::Key_Escape);
    });
    EXPECT_EQ(Cancelled, 2);
    EXPECT_FALSE(Wiz->ResultBMP);
  }
  EXPECT_EQ(PlxManager->FolderBase, Base);
  EXPECT_EQ(PlxManager->FolderAdvance, Advance);
  EXPECT_FALSE(QFileInfo::exists(WizardFolder));
  EXPECT_TRUE(QFileInfo(WindowTemp + QStringLiteral("window-work.bin")).isFile());
  for (const QString& T : Temp) EXPECT_TRUE(QFileInfo(T).isDir()) << T.toStdString();
  EXPECT_TRUE(QFileInfo(Clips + QStringLiteral("layer-pic.png")).isFile());
  EXPECT_TRUE(Frame() == Before);
}

TEST_F(MainTitleWizard, TakesTheStoredSizeOnlyAsAWholePairWithinTheScreen) {
  const QSize Screen = QGuiApplication::primaryScreen()->size();
  const QSize Design(1084, 670);
  struct Row {
    const char *Width, *Height;
    QSize Size;
  };
  const std::vector<Row> Rows{{"700", "500", QSize(700, 500)},
                              {"30000", "20000", Screen},
                              {"700", nullptr, Design},
                              {"0", "500", Design},
                              {"wide", "500", Design}};
  for (const Row& r : Rows) {
    {
      TRegistry Registry;
      ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\Settings"), true));
      Registry.DeleteValue(QStringLiteral("SlideEditWidth"));
      Registry.DeleteValue(QStringLiteral("SlideEditHeight"));
      Registry.WriteString(QStringLiteral("SlideEditWidth"), QString::fromLatin1(r.Width));
      if (r.Height) Registry.WriteString(QStringLiteral("SlideEditHeight"), QString::fromLatin1(r.Height));
      Registry.CloseKey();
    }
    auto Wiz = Make(true);
    EXPECT_EQ(Wiz->size(), r.Size.expandedTo(Wiz->minimumSize())) << r.Width;
    EXPECT_FALSE(Wiz->UpdatingComponents);
  }
}

TEST_F(MainTitleWizard, MarksTheNewTemplatesOnly) {
  auto Wiz = Make(true);
  ASSERT_TRUE(Wiz->ActionsNewTitles);
  int32_t Marked = 0;
  for (int32_t i = 0; i < Wiz->ViewerMenu->ImageCount(); ++i) {
    QImage Cell(Wiz->ViewerMenu->ThumbWidth(), Wiz->ViewerMenu->ThumbHeight(), QImage::Format_RGB32);
    Cell.fill(Qt::black);
    {
      QPainter P(&Cell);
      Wiz->ViewerMenuImageDraw2(i, 0, 0, P);
    }
    // The marker sits at the cell's top right, 2 pixels down.
    const bool Drawn = Cell.pixel(Cell.width() - 16, 8) != qRgb(0, 0, 0);
    // A pack's template shows as "<pack>\<name>"; the list names it bare.
    const QString Name = QFileInfo(Wiz->ViewerMenu->ImageBottomText(i)).completeBaseName().section(QLatin1Char('\\'), -1);
    EXPECT_EQ(Drawn, Wiz->ActionsNewTitles->IsNewTitle(Name)) << Name.toStdString();
    Marked += Drawn;
  }
  EXPECT_GT(Marked, 0) << "the shipped list marks a template new";
}
