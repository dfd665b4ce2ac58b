// Title templates and the clips' layer documents: templates are packed at test time by the layer
// engine's own container.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxManagerFolder.h"
#include "plx/PlxPacked.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/TestSupport.h"

namespace {

struct TTitlesTestFree {
  void operator()(TPlxObject* O) const { O->Free(); }
};
using TTitlesTestView = std::unique_ptr<TPlxView, TTitlesTestFree>;

TTitlesTestView TitlesTestView() {
  TTitlesTestView V(TPlxView::Create(nullptr));
  V->Empty();
  return V;
}

TPlxPage* TitlesTestPage(TPlxView* V, int32_t Index = 0) { return dynamic_cast<TPlxPage*>(V->Pages()->Item(Index)); }

TPlxLayerPicture* TitlesTestPicture(TPlxPage* Page, const QString& File) {
  TPlxLayerPicture* L = TPlxLayerPicture::Create(Page);
  L->SetPosition(TFloatRect(10, 10, 60, 60));
  L->Image()->SetFileName(File);
  return L;
}

TPlxLayerText* TitlesTestText(TPlxPage* Page, const QString& Text) {
  TPlxLayerText* L = TPlxLayerText::Create(Page);
  L->SetPosition(TFloatRect(0, 0, 100, 40));
  L->Text()->SetText(Text);
  return L;
}

QString TitlesTestPng(const QString& Path) {
  QImage I(8, 8, QImage::Format_ARGB32);
  I.fill(Qt::red);
  EXPECT_TRUE(I.save(Path));
  return Path;
}

// A packed file holding a "Project.xml" with Text.
QString TitlesTestPackText(const QString& Name, const QByteArray& Text) {
  const QString Dir = MakeTestDir(QStringLiteral("pack"));
  EXPECT_TRUE(WriteTestFile(Dir + QStringLiteral("Project.xml"), Text));
  TPlxPacked* Pack = TPlxPacked::Create(nullptr);
  TPlxPackedBlockFile* Block = TPlxPackedBlockFile::Create(Pack);
  Block->BlockType = TPlxPackedBlock::FileBlockType;
  Block->SrcName = Dir + QStringLiteral("Project.xml");
  Block->DstName = QStringLiteral("Project.xml");
  const QString File = Dir + Name;
  EXPECT_TRUE(Pack->Pack(File));
  Pack->Free();
  return File;
}

}  // namespace

TEST(SplicerTitles, TemplateFileErrors) {
  TTitlesTestView V = TitlesTestView();
  V->Format()->SetUnits(u_Mm);
  const QString Folder = MakeTestDir(QStringLiteral("unpack"));
  // Missing: nothing changes, not even the units.
  EXPECT_EQ(LoadTitleTemplateFile(V.get(), QStringLiteral("/nonexistent/t.acdt"), Folder), QString());
  EXPECT_EQ(V->Format()->Units(), u_Mm);
  // A corrupt container: key 2, the format set all the same.
  const QString Corrupt = MakeTestDir(QStringLiteral("corrupt")) + QStringLiteral("c.acdt");
  ASSERT_TRUE(WriteTestFile(Corrupt, QByteArray(64, 'x')));
  EXPECT_EQ(LoadTitleTemplateFile(V.get(), Corrupt, Folder), QStringLiteral("MSG_ERR_FILE_NOT_READ_2"));
  EXPECT_EQ(V->Format()->Units(), u_Px);
  EXPECT_EQ(V->Format()->Dpi(), 96.0f);
  // A container whose document is no layer document: key 1.
  V->Format()->SetUnits(u_Mm);
  EXPECT_EQ(LoadTitleTemplateFile(V.get(), TitlesTestPackText(QStringLiteral("b.acdt"), "<?xml version=\"1.0\"?><Nope/>"), Folder),
            QStringLiteral("MSG_ERR_FILE_NOT_READ_1"));
  EXPECT_EQ(V->Format()->Units(), u_Px);
}

TEST(SplicerTitles, TemplateFileLoadsAndRepointsPictures) {
  // A document whose picture is missing where it was made; its copy lies in the unpack folder.
  TTitlesTestView Source = TitlesTestView();
  TitlesTestText(TitlesTestPage(Source.get()), QStringLiteral("Hello"));
  TitlesTestPicture(TitlesTestPage(Source.get()), QStringLiteral("/nonexistent/where/pic.png"));
  QString Text;
  ASSERT_TRUE(Source->SaveToString(Text));
  const QString File = TitlesTestPackText(QStringLiteral("good.acdt"), Text.toUtf8());
  const QString Folder = MakeTestDir(QStringLiteral("unpackgood"));
  TitlesTestPng(Folder + QStringLiteral("pic.png"));
  TTitlesTestView V = TitlesTestView();
  EXPECT_EQ(LoadTitleTemplateFile(V.get(), File, Folder), QString());
  ASSERT_EQ(V->Pages()->Count(), 1);
  TPlxPage* Page = TitlesTestPage(V.get());
  ASSERT_EQ(Page->Layers()->Count(), 2);
  auto* Picture = dynamic_cast<TPlxLayerPicture*>(Page->Layers()->Item(1));
  ASSERT_NE(Picture, nullptr);
  EXPECT_EQ(Picture->Image()->FileName(), Folder + QStringLiteral("pic.png"));
  EXPECT_TRUE(QFileInfo::exists(Folder + QStringLiteral("Project.xml")));
}

// A project's overlay document travels with the pictures that live in a temporary folder (a later
// session has none of them) and without the others, which stay where they are: unpacked into the
// temporary folder again, the document's pictures are found under the names they had.
TEST(SplicerTitles, TemporaryPicturesFilePacksOnlyTheTemporaryPictures) {
  ASSERT_NE(PlxManager, nullptr);
  const QString Temp = MakeTestDir(QStringLiteral("overlay-temp"));
  const QStringList SavedTemp = PlxManager->FolderTemp;
  PlxManager->FolderTemp.prepend(Temp);
  struct TRestore {
    QStringList Folders;
    ~TRestore() { PlxManager->FolderTemp = Folders; }
  } Restore{SavedTemp};
  ASSERT_TRUE(QDir().mkpath(Temp + QStringLiteral("Titles/7-1")));
  const QString Unpacked = TitlesTestPng(Temp + QStringLiteral("Titles/7-1/band.png"));
  const QString Own = TitlesTestPng(MakeTestDir(QStringLiteral("overlay-user")) + QStringLiteral("photo.png"));
  TTitlesTestView Source = TitlesTestView();
  TitlesTestPicture(TitlesTestPage(Source.get()), Unpacked);
  TitlesTestPicture(TitlesTestPage(Source.get()), Own);
  const QString File = MakeTestDir(QStringLiteral("overlay-packed")) + QStringLiteral("overlay.acdt");
  ASSERT_TRUE(SaveTemporaryPicturesFile(Source.get(), File));
  // The document itself keeps both names.
  auto* First = dynamic_cast<TPlxLayerPicture*>(TitlesTestPage(Source.get())->Layers()->Item(0));
  auto* Second = dynamic_cast<TPlxLayerPicture*>(TitlesTestPage(Source.get())->Layers()->Item(1));
  EXPECT_EQ(First->Image()->FileName(), Unpacked);
  EXPECT_EQ(Second->Image()->FileName(), Own);
  // What the file carries: the document and the temporary picture under its place in the folder.
  const QString Look = MakeTestDir(QStringLiteral("overlay-look"));
  TPlxPacked* Pack = TPlxPacked::Create(nullptr);
  ASSERT_TRUE(Pack->UnPack(File, Look));
  Pack->Free();
  QStringList Files;
  for (QDirIterator It(Look, QDir::Files, QDirIterator::Subdirectories); It.hasNext();)
    Files << QDir(Look).relativeFilePath(It.next());
  Files.sort();
  EXPECT_EQ(Files, QStringList({QStringLiteral("Project.xml"), QStringLiteral("Titles/7-1/band.png")}));
  // A later session: the folder is gone, the file unpacked into the temporary folder brings it back.
  ASSERT_TRUE(QDir(Temp + QStringLiteral("Titles")).removeRecursively());
  TTitlesTestView V = TitlesTestView();
  EXPECT_EQ(LoadTitleTemplateFile(V.get(), File, Temp), QString());
  auto* Back = dynamic_cast<TPlxLayerPicture*>(TitlesTestPage(V.get())->Layers()->Item(0));
  ASSERT_NE(Back, nullptr);
  EXPECT_EQ(Back->Image()->FileName(), Unpacked);
  EXPECT_EQ(QImage(Unpacked).pixelColor(4, 4), QColor(Qt::red));
}

TEST(SplicerTitles, CorrectPathsForceAndFirstPageOnly) {
  const QString Elsewhere = MakeTestDir(QStringLiteral("elsewhere"));
  const QString Folder = MakeTestDir(QStringLiteral("copies"));
  const QString Present = TitlesTestPng(Elsewhere + QStringLiteral("present.png"));
  TitlesTestPng(Folder + QStringLiteral("present.png"));
  TitlesTestPng(Folder + QStringLiteral("gone.png"));
  TTitlesTestView V = TitlesTestView();
  TPlxPage* First = TitlesTestPage(V.get());
  TPlxLayerPicture* Kept = TitlesTestPicture(First, Present);
  TPlxLayerPicture* Moved = TitlesTestPicture(First, QStringLiteral("/nonexistent/gone.png"));
  TPlxLayerPicture* Nowhere = TitlesTestPicture(First, QStringLiteral("/nonexistent/none.png"));
  Nowhere->SetVisible(false);
  First->Fill()->Picture()->SetFileName(QStringLiteral("/nonexistent/gone.png"));
  TPlxPage* Second = TPlxPage::Create(V.get());
  TPlxLayerPicture* Later = TitlesTestPicture(Second, QStringLiteral("/nonexistent/gone.png"));

  CorrectPlxPathLayers(V.get(), Folder, false);
  EXPECT_EQ(Kept->Image()->FileName(), Present);
  EXPECT_EQ(Moved->Image()->FileName(), Folder + QStringLiteral("gone.png"));
  // Re-pointed even though the copy is missing, and made visible.
  EXPECT_EQ(Nowhere->Image()->FileName(), Folder + QStringLiteral("none.png"));
  EXPECT_TRUE(Nowhere->Visible());
  // The background moves only to a file that exists.
  EXPECT_EQ(First->Fill()->Picture()->FileName(), Folder + QStringLiteral("gone.png"));
  EXPECT_EQ(Later->Image()->FileName(), QStringLiteral("/nonexistent/gone.png"));

  CorrectPlxPathLayers(V.get(), Folder, true);
  EXPECT_EQ(Kept->Image()->FileName(), Folder + QStringLiteral("present.png"));
  First->Fill()->Picture()->SetFileName(QStringLiteral("/nonexistent/absent.png"));
  CorrectPlxPathLayers(V.get(), Folder, true);
  EXPECT_EQ(First->Fill()->Picture()->FileName(), QStringLiteral("/nonexistent/absent.png"));
}

TEST(SplicerTitles, TemplateFromStringWithDeclarationCutAndTwoCorrections) {
  TTitlesTestView Source = TitlesTestView();
  TitlesTestPicture(TitlesTestPage(Source.get()), QStringLiteral("/nonexistent/x/none.png"));
  TitlesTestText(TitlesTestPage(Source.get()), QStringLiteral("Hi"));
  QString Text;
  ASSERT_TRUE(Source->SaveToString(Text));
  const QString C1 = MakeTestDir(QStringLiteral("c1")), C2 = MakeTestDir(QStringLiteral("c2"));
  const QString Temp = MakeTestDir(QStringLiteral("tp"));
  TitlesTestPng(Temp + QStringLiteral("none.png"));
  TTitlesTestView V = TitlesTestView();
  // A byte-order mark written as text before the declaration.
  EXPECT_TRUE(LoadTemplateFromString(V.get(), QStringLiteral("\xFEFF") + Text, Temp, C1, C2));
  TPlxPage* Page = TitlesTestPage(V.get());
  ASSERT_EQ(Page->Layers()->Count(), 2);
  // Found in neither: the name of the second pass; the temporary path is not used.
  EXPECT_EQ(dynamic_cast<TPlxLayerPicture*>(Page->Layers()->Item(0))->Image()->FileName(), C2 + QStringLiteral("none.png"));
  // Without CorrectPath the temporary path serves.
  EXPECT_TRUE(LoadTemplateFromString(V.get(), Text, Temp, QString(), QString()));
  EXPECT_EQ(dynamic_cast<TPlxLayerPicture*>(TitlesTestPage(V.get())->Layers()->Item(0))->Image()->FileName(),
            Temp + QStringLiteral("none.png"));
  // An empty text: the layers go, the background stays, and it counts as loaded.
  TitlesTestPage(V.get())->Fill()->SetSolid(0xFF123456u);
  EXPECT_TRUE(LoadTemplateFromString(V.get(), QString(), Temp, QString(), QString()));
  EXPECT_EQ(TitlesTestPage(V.get())->Layers()->Count(), 0);
  EXPECT_EQ(TitlesTestPage(V.get())->Fill()->Solid(), 0xFF123456u);
  // A refused text: backgrounds and layers go, still true.
  TitlesTestText(TitlesTestPage(V.get()), QStringLiteral("x"));
  EXPECT_TRUE(LoadTemplateFromString(V.get(), QStringLiteral("<?xml version=\"1.0\"?><Nope/>"), Temp, QString(), QString()));
  EXPECT_EQ(TitlesTestPage(V.get())->Layers()->Count(), 0);
  EXPECT_EQ(TitlesTestPage(V.get())->Fill()->Solid(), 0u);
  EXPECT_FALSE(LoadTemplateFromString(nullptr, Text, Temp, QString(), QString()));
}

TEST(SplicerTitles, DurationAndEffectsOfADescription) {
  int64_t D = 5;
  QString E = QStringLiteral("old");
  ReadTemplateDurationAndEffects(QStringLiteral("not xml"), D, E);
  EXPECT_EQ(D, 5);
  EXPECT_EQ(E, QStringLiteral("old"));
  ReadTemplateDurationAndEffects(QStringLiteral("<?xml version=\"1.0\"?><Anim><TotalDuration>4200</TotalDuration></Anim>"), D, E);
  EXPECT_EQ(D, 4200);
  EXPECT_EQ(E, QString());
}

TEST(SplicerTitles, NewWorkFolderJoinsTheBaseFolders) {
  const QString F = CreateTemplateWorkFolder();
  ASSERT_FALSE(F.isEmpty());
  EXPECT_TRUE(F.startsWith(TemplateWorkRoot()));
  ASSERT_NE(PlxManager, nullptr);
  EXPECT_TRUE(PlxManager->FolderBase.contains(F));
  EXPECT_NE(CreateTemplateWorkFolder(), F);
}

TEST(SplicerLayers, ClipLayerTexts) {
  TVideoItemPhoto Clip;
  // A new clip carries the blank document: one 720 x 408 page.
  TTitlesTestView V(TPlxView::Create(nullptr));
  ASSERT_TRUE(TVideoItem::LoadPlxTemplateFromString(V.get(), Clip.LayersData));
  EXPECT_EQ(V->Pages()->Count(), 1);
  EXPECT_EQ(V->Format()->Size(), TFloatPoint(720, 408));
  // Empty text: the same blank page.
  TitlesTestText(TitlesTestPage(V.get()), QStringLiteral("x"));
  EXPECT_TRUE(TVideoItem::LoadPlxTemplateFromString(V.get(), QString()));
  EXPECT_EQ(TitlesTestPage(V.get())->Layers()->Count(), 0);
  EXPECT_EQ(V->Format()->Size(), TFloatPoint(720, 408));
  // A bad text clears the first page's layers.
  TitlesTestText(TitlesTestPage(V.get()), QStringLiteral("x"));
  EXPECT_FALSE(TVideoItem::LoadPlxTemplateFromString(V.get(), QStringLiteral("garbage")));
  EXPECT_EQ(TitlesTestPage(V.get())->Layers()->Count(), 0);
  EXPECT_FALSE(TVideoItem::LoadPlxTemplateFromString(nullptr, QString()));
  // Round trip through a text and a packed file.
  TitlesTestText(TitlesTestPage(V.get()), QStringLiteral("Title"));
  ASSERT_TRUE(TVideoItem::SavePlxTemplateToString(V.get(), Clip.LayersData));
  const QString Packed = MakeTestDir(QStringLiteral("roundtrip")) + QStringLiteral("clip.acdt");
  ASSERT_TRUE(Clip.SavePlxTemplateToFile(Packed));
  TVideoItemTitles Other;
  QString Key = QStringLiteral("x");
  Other.LoadPlxTemplateFromFile(Key, Packed);
  EXPECT_EQ(Key, QString());
  TTitlesTestView Back(TPlxView::Create(nullptr));
  ASSERT_TRUE(TVideoItem::LoadPlxTemplateFromString(Back.get(), Other.LayersData));
  ASSERT_EQ(TitlesTestPage(Back.get())->Layers()->Count(), 1);
  EXPECT_EQ(dynamic_cast<TPlxLayerText*>(TitlesTestPage(Back.get())->Layers()->Item(0))->Text()->Text(),
            QStringLiteral("Title"));
  // Missing and broken files: the key, and a usable document.
  Other.LoadPlxTemplateFromFile(Key, QStringLiteral("/nonexistent/none.acdt"));
  EXPECT_EQ(Key, QStringLiteral("MSG_INF_FILE_NOT_FOUND"));
  ASSERT_TRUE(TVideoItem::LoadPlxTemplateFromString(Back.get(), Other.LayersData));
  EXPECT_EQ(Back->Format()->Size(), TFloatPoint(720, 408));
  const QString Corrupt = MakeTestDir(QStringLiteral("corruptclip")) + QStringLiteral("c.acdt");
  ASSERT_TRUE(WriteTestFile(Corrupt, QByteArray(40, 'y')));
  Other.LoadPlxTemplateFromFile(Key, Corrupt);
  EXPECT_EQ(Key, QStringLiteral("MSG_ERR_FILE_NOT_READ_2"));
  Other.LoadPlxTemplateFromFile(Key, TitlesTestPackText(QStringLiteral("bad.acdt"), "<?xml version=\"1.0\"?><Nope/>"));
  EXPECT_EQ(Key, QStringLiteral("MSG_ERR_FILE_NOT_READ_1"));
  EXPECT_FALSE(Other.LayersData.isEmpty());
}
