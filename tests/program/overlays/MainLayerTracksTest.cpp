// Title templates turned into overlay layers on the real window: templates packed at test time into
// a temporary program folder, chosen in a title browser, their visible texts and pictures gathered
// into one track at the cursor as one undo step; layers joining an existing track.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <cmath>
#include <QFile>
#include <QImage>
#include <memory>
#include <set>
#include <vector>

#include "program/window/Main.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageEnMView.h"
#include "foundation/Consts.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPacked.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/MainWindowSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"

namespace {

struct TTemplateDocFree {
  void operator()(TPlxView* V) const { V->Free(); }
};
using TTemplateDoc = std::unique_ptr<TPlxView, TTemplateDocFree>;

// What one template holds.
struct TTemplateLayer {
  enum { Text, Picture, HiddenText, Shape } Kind = Text;
  QString Value;  // the text, or the picture file
};

// A registered title texts dialog that answers as the test says.
class TAfterTitlesDouble : public TMainForm::IAfterTitlesDialog {
public:
  static inline int32_t Answer = 2;
  static inline QString From, To;
  static inline int32_t Shown = 0;
  bool ReadFromLayersData(const QString& Data, const QString&, bool) override { return Data.contains(From); }
  int32_t Exec() override {
    ++Shown;
    return Answer;
  }
  bool ApplyToLayersData(QString& Data) override {
    Data.replace(From, To);
    return true;
  }
};

class MainLayerTracks : public ::testing::Test {
public:
  void SetUp() override {
    ProgramClosing = false;
    SavedAppPath = AppPath;
    AppPath = MakeTestDir(QStringLiteral("layertracks-program"));
    Templates = AppPath + QStringLiteral("Templates/TITLES/SINGLE/");
    ASSERT_TRUE(QDir().mkpath(Templates));
    Scratch = MakeTestDir(QStringLiteral("layertracks-files"));
    TProjectShape S = TProjectShape::Small();
    S.Clips = 3;
    S.OverlayTracks = 0;
    S.VideoLayerTracks = 0;
    const QString File = GenerateProjectFile(TestRootDir() + QStringLiteral("layertracks/"), S, QStringLiteral("titles.prjnsp"));
    ASSERT_FALSE(File.isEmpty());
    W = ShownMainWindow();
    OpenSharedProject(*W, File);
    W->InitTimesOffset();
    W->HistoryManager->Clear();
    W->UndoRedoTestEnable();
    W->ShowDlgAfterTitles = false;
    Browser = std::make_unique<TImageEnMView>();
    Browser->setProperty("Tag", 0);
    Browser->SetEnableMultiSelect(true);
  }
  void TearDown() override {
    TMainForm::AfterTitlesDialogFactory = nullptr;
    Browser.reset();
    W.reset();
    AppPath = SavedAppPath;
    ProgramClosing = false;
  }

  QString Png(const QString& Name, QColor Colour) const {
    const QString F = Scratch + Name;
    QImage I(40, 30, QImage::Format_RGB32);
    I.fill(Colour);
    EXPECT_TRUE(I.save(F));
    return F;
  }

  // Packs a template named Name into the program's title folder with the program's own writer.
  void Pack(const QString& Name, const std::vector<TTemplateLayer>& Layers, const QString& Description = QString()) {
    TTemplateDoc V(TPlxView::Create(nullptr));
    V->Empty();
    V->Format()->SetSize(TFloatPoint(1280, 720));
    V->ApplyPageSize(TFloatPoint(1280, 720));
    auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
    ASSERT_NE(Page, nullptr);
    float Y = 10;
    for (const TTemplateLayer& L : Layers) {
      TPlxLayer* Made = nullptr;
      if (L.Kind == TTemplateLayer::Picture) {
        auto* P = TPlxLayerPicture::Create(Page);
        P->Image()->SetFileName(L.Value);
        Made = P;
      } else if (L.Kind == TTemplateLayer::Shape) {
        Made = TPlxLayerPolygon::Create(Page);
      } else {
        auto* T = TPlxLayerText::Create(Page);
        T->Text()->SetText(L.Value);
        if (L.Kind == TTemplateLayer::HiddenText) T->SetVisible(false);
        Made = T;
      }
      Made->SetPosition(TFloatRect(10, Y, 300, Y + 60));
      Y += 80;
    }
    V->UserData = Description;
    const QString Work = MakeTestDir(QStringLiteral("layertracks-pack-") + Name);
    TPlxPacked* P = TPlxPacked::Create(nullptr);
    EXPECT_TRUE(V->SaveFile(Work + QStringLiteral("Project.xml"), P, TFileDurability::Replaced));
    EXPECT_TRUE(P->Pack(Templates + Name + QStringLiteral(".acdt")));
    P->Free();
  }

  // Chooses the browser items named so (in this order) and adds them.
  void Add(const QStringList& Names) {
    Browser->Clear();
    for (const QString& N : Names) Browser->SetImageBottomText(Browser->AppendImage(), N);
    Browser->Deselect();
    for (int32_t i = 0; i < Names.size(); ++i) Browser->SelectImage(i, true);
    W->AddLayersTitles(Browser.get());
  }

  TlayersList& Lane() const { return W->TimeLineEx->LayerLayers(); }

  static QString Description(int64_t Total) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<UserDataLayers><LayersCount>0</LayersCount>"
                          "<TotalDuration>%1</TotalDuration></UserDataLayers>")
        .arg(Total);
  }

  static QRgb Centre(const QString& File) {
    const QImage I(File);
    return I.isNull() ? 0 : I.pixel(I.width() / 2, I.height() / 2);
  }

  std::unique_ptr<TMainForm> W;
  std::unique_ptr<TImageEnMView> Browser;
  QString SavedAppPath, Templates, Scratch;
};

}  // namespace

// Two templates chosen together: their visible text and picture layers (not the hidden text, not the
// shape) go into one track at the cursor, the first template's length, the last one's total; one undo
// step with exact undo and redo; the last new layer is the selected one.
TEST_F(MainLayerTracks, TwoTemplatesMakeOneTrack) {
  const QString Red = Png(QStringLiteral("red.png"), Qt::red);
  Pack(QStringLiteral("first"), {{TTemplateLayer::Text, QStringLiteral("Hello\r\nWorld")},
                                 {TTemplateLayer::HiddenText, QStringLiteral("Hidden")},
                                 {TTemplateLayer::Shape, QString()},
                                 {TTemplateLayer::Picture, Red}});
  Pack(QStringLiteral("second"), {{TTemplateLayer::Text, QStringLiteral("Bye")}}, Description(5000));
  W->TimeLineEx->SetTimePosition(2000);
  const QStringList Before = ProjectModel(*W->Editor);

  Add({QStringLiteral("first"), QStringLiteral("second")});
  ASSERT_EQ(Lane().Count(), 1);
  TLayerTrack* T = Lane().GetLayer(0);
  ASSERT_EQ(T->PlxCount(), 3);
  EXPECT_EQ(T->CutBegin, 2000);
  EXPECT_EQ(T->CutEnd, 9000);
  EXPECT_EQ(T->TotalTitleDuration, 5000);
  EXPECT_EQ(T->Title, QStringLiteral("Hello  World \rBye"));
  std::set<int64_t> Ids;
  for (int64_t i = 0; i < T->PlxCount(); ++i) {
    TPlxLayer* L = T->GetPlxLayerFromIndex(i);
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(L->ID(), T->GetPlxIDFromIndex(i));
    Ids.insert(L->ID());
    EXPECT_EQ(T->GetPlxRecFromIndex(i)->AnimTimeIn, 1000);
  }
  EXPECT_EQ(Ids.size(), 3u);
  EXPECT_TRUE(dynamic_cast<TPlxLayerText*>(T->GetPlxLayerFromIndex(0)));
  auto* P = dynamic_cast<TPlxLayerPicture*>(T->GetPlxLayerFromIndex(1));
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(Centre(P->Image()->FileName()), QColor(Qt::red).rgb());
  EXPECT_EQ(W->PlxView()->GetActiveLayer(), T->GetPlxLayerFromIndex(2));
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_FALSE(W->HistoryManager->Locked());

  const QStringList After = ProjectModel(*W->Editor);
  EXPECT_NE(Before, After);
  W->HistoryManager->Undo();
  EXPECT_EQ(Lane().Count(), 0);
  EXPECT_TRUE(SameProject(*W->Editor, Before));
  W->HistoryManager->Redo();
  EXPECT_EQ(Lane().Count(), 1);
  EXPECT_TRUE(SameProject(*W->Editor, After));
}

// Missing names and templates that do not unpack are passed over; when nothing is left, the project
// and the whole history (its redo step too) stay as they were.
TEST_F(MainLayerTracks, MissingAndBrokenTemplatesChangeNothing) {
  QFile Broken(Templates + QStringLiteral("broken.acdt"));
  ASSERT_TRUE(Broken.open(QIODevice::WriteOnly));
  Broken.write(QByteArray(80, 'x'));
  Broken.close();
  Pack(QStringLiteral("onlyshape"), {{TTemplateLayer::Shape, QString()}, {TTemplateLayer::HiddenText, QStringLiteral("x")}});
  Pack(QStringLiteral("good"), {{TTemplateLayer::Text, QStringLiteral("Good")}});

  Add({QStringLiteral("good")});
  ASSERT_EQ(Lane().Count(), 1);
  W->HistoryManager->Undo();
  ASSERT_TRUE(W->HistoryManager->RedoActive());
  const QStringList Before = ProjectModel(*W->Editor);
  const int32_t Count = W->HistoryManager->Count();

  Add({QStringLiteral("missing"), QStringLiteral("broken"), QStringLiteral("onlyshape")});
  Add({});
  EXPECT_EQ(Lane().Count(), 0);
  EXPECT_EQ(W->HistoryManager->Count(), Count);
  EXPECT_TRUE(W->HistoryManager->RedoActive());
  EXPECT_FALSE(W->HistoryManager->Locked());
  EXPECT_TRUE(SameProject(*W->Editor, Before));

  // A broken template beside a good one: the good one is added.
  Add({QStringLiteral("broken"), QStringLiteral("good")});
  ASSERT_EQ(Lane().Count(), 1);
  EXPECT_EQ(Lane().GetLayer(0)->Title, QStringLiteral("Good"));
}

// Two templates whose pictures were packed under the same name: each title keeps its own pixels,
// also after the project was saved and opened again.
TEST_F(MainLayerTracks, TemplatesWithPicturesOfOneNameKeepTheirOwn) {
  const QString Shared = Scratch + QStringLiteral("1.png");
  QFile::remove(Shared);
  Png(QStringLiteral("1.png"), Qt::red);
  Pack(QStringLiteral("reds"), {{TTemplateLayer::Picture, Shared}});
  Png(QStringLiteral("1.png"), Qt::blue);
  Pack(QStringLiteral("blues"), {{TTemplateLayer::Picture, Shared}});
  QFile::remove(Shared);

  Add({QStringLiteral("reds")});
  W->TimeLineEx->SetTimePosition(9000);
  Add({QStringLiteral("blues")});
  ASSERT_EQ(Lane().Count(), 2);
  auto Colours = [&] {
    std::multiset<QRgb> R;
    for (int32_t i = 0; i < Lane().Count(); ++i)
      if (auto* P = dynamic_cast<TPlxLayerPicture*>(Lane().GetLayer(i)->GetPlxLayerFromIndex(0)))
        R.insert(Centre(P->Image()->FileName()));
    return R;
  };
  const std::multiset<QRgb> Want{QColor(Qt::red).rgb(), QColor(Qt::blue).rgb()};
  EXPECT_EQ(Colours(), Want);

  const QString File = TestRootDir() + QStringLiteral("layertracks/samename.prjnsp");
  W->Editor->SaveProject(File, false, false);
  W.reset();
  W = ShownMainWindow();
  OpenSharedProject(*W, File);
  ASSERT_EQ(Lane().Count(), 2);
  EXPECT_EQ(Colours(), Want);
}

// A template's picture is unpacked into this session's temporary folder; a later session has no such
// folder. The project file carries the overlay document with its pictures: after the folder is gone,
// the reopened layer names a picture file that exists and shows the same pixels, in the window and
// in the frame the preview composes.
TEST_F(MainLayerTracks, TemplatePicturesComeBackInALaterSession) {
  const QString Source = Scratch + QStringLiteral("later.png");
  {
    QImage I(48, 32, QImage::Format_ARGB32);
    I.fill(Qt::transparent);
    for (int32_t y = 4; y < 28; ++y)
      for (int32_t x = 0; x < 48; ++x) I.setPixelColor(x, y, QColor(30 + 4 * x, 200 - 5 * y, 90, 255));
    ASSERT_TRUE(I.save(Source));
  }
  Pack(QStringLiteral("later"), {{TTemplateLayer::Picture, Source}, {TTemplateLayer::Text, QStringLiteral("Later")}});
  QFile::remove(Source);
  Add({QStringLiteral("later")});
  ASSERT_EQ(Lane().Count(), 1);
  const auto Picture = [&]() -> TPlxLayerPicture* {
    TLayerTrack* T = Lane().GetLayer(0);
    for (int32_t k = 0; T && k < int32_t(T->FArrPlxData.size()); ++k)
      if (auto* P = dynamic_cast<TPlxLayerPicture*>(T->GetPlxLayerFromIndex(k))) return P;
    return nullptr;
  };
  TPlxLayerPicture* Before = Picture();
  ASSERT_NE(Before, nullptr);
  const QString Unpacked = Before->Image()->FileName();
  ASSERT_TRUE(QFileInfo(Unpacked).isFile());
  const QImage Pixels = QImage(Unpacked).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(Pixels.isNull());
  const int64_t Middle = (Lane().GetLayer(0)->CutBegin + Lane().GetLayer(0)->CutEnd) / 2;
  const auto Frame = [&] {
    W->InitTimesOffset();
    W->SetProgressBarPosition(Middle);
    W->TimeLineEx->SetTimePosition(Middle);
    W->PlxUpdateVisibleLayer(Middle, false);
    TBitmap32 B;
    EXPECT_TRUE(W->CurrentFramePicture(B));
    return B.ToImage().convertToFormat(QImage::Format_RGB32);
  };
  const QImage Shown = Frame();

  const QString File = TestRootDir() + QStringLiteral("layertracks/later.prjnsp");
  W->Editor->SaveProject(File, false, false);
  W.reset();
  ProgramClosing = false;
  // As in a later session: the folder the template was unpacked into is gone.
  QDir(QFileInfo(Unpacked).path()).removeRecursively();
  ASSERT_FALSE(QFileInfo::exists(Unpacked));
  W = ShownMainWindow();
  OpenSharedProject(*W, File);
  ASSERT_EQ(Lane().Count(), 1);
  TPlxLayerPicture* After = Picture();
  ASSERT_NE(After, nullptr);
  const QString Again = After->Image()->FileName();
  EXPECT_TRUE(QFileInfo(Again).isFile()) << Again.toStdString();
  EXPECT_EQ(QImage(Again).convertToFormat(QImage::Format_ARGB32), Pixels);
  const QImage Reopened = Frame();
  ASSERT_EQ(Reopened.size(), Shown.size());
  EXPECT_EQ(Reopened, Shown);
}

// The title texts dialog: confirmed, the changed text is what is added; cancelled, the template as it
// is; with the option off it is not shown.
TEST_F(MainLayerTracks, TitleTextsDialog) {
  Pack(QStringLiteral("words"), {{TTemplateLayer::Text, QStringLiteral("Original")}});
  TMainForm::AfterTitlesDialogFactory = [](TMainForm&) { return std::make_unique<TAfterTitlesDouble>(); };
  TAfterTitlesDouble::From = QStringLiteral("Original");
  TAfterTitlesDouble::To = QStringLiteral("Changed");
  struct Row {
    bool Option;
    int32_t Answer;
    int32_t Shown;
    QString Title;
  };
  for (const Row& R : {Row{true, 1, 1, QStringLiteral("Changed")}, Row{true, 2, 1, QStringLiteral("Original")},
                       Row{false, 1, 0, QStringLiteral("Original")}}) {
    SCOPED_TRACE(R.Title.toStdString() + " " + std::to_string(R.Answer));
    W->ShowDlgAfterTitles = R.Option;
    TAfterTitlesDouble::Answer = R.Answer;
    TAfterTitlesDouble::Shown = 0;
    const int32_t Tracks = Lane().Count();
    W->TimeLineEx->SetTimePosition(Tracks * 8000);
    Add({QStringLiteral("words")});
    ASSERT_EQ(Lane().Count(), Tracks + 1);
    EXPECT_EQ(TAfterTitlesDouble::Shown, R.Shown);
    TLayerTrack* T = nullptr;
    for (int32_t i = 0; i < Lane().Count(); ++i)
      if (Lane().GetLayer(i)->CutBegin == Tracks * 8000) T = Lane().GetLayer(i);
    ASSERT_NE(T, nullptr);
    auto* Text = dynamic_cast<TPlxLayerText*>(T->GetPlxLayerFromIndex(0));
    ASSERT_NE(Text, nullptr);
    EXPECT_EQ(Text->Text()->Text(), R.Title);
    EXPECT_EQ(T->Title, R.Title);
  }
}

// A layer joining a track: an ID of its own from the shared counter, 1000 ms entry and exit, and its
// text as a further line of the title (blank texts add none).
TEST_F(MainLayerTracks, LayersJoiningATrack) {
  auto* Page = dynamic_cast<TPlxPage*>(W->PlxView()->Pages()->Item(0));
  ASSERT_NE(Page, nullptr);
  struct Row {
    QString Title, Text, Want;
  };
  for (const Row& R : {Row{QString(), QStringLiteral("a\r\nb"), QStringLiteral("a  b")},
                       Row{QStringLiteral("x"), QStringLiteral("  \r\n "), QStringLiteral("x")},
                       Row{QStringLiteral("x"), QStringLiteral(" y\n"), QStringLiteral("x \ry")}}) {
    SCOPED_TRACE(R.Want.toStdString());
    auto* First = TPlxLayerPicture::Create(Page);
    TLayerTrack* T = W->AddLayerTrackAtCursor(First, 7000);
    ASSERT_NE(T, nullptr);
    T->Title = R.Title;
    auto* Text = TPlxLayerText::Create(Page);
    Text->Text()->SetText(R.Text);
    W->AddLayerToLayerTrack(Text, T);
    ASSERT_EQ(T->PlxCount(), 2);
    EXPECT_NE(Text->ID(), First->ID());
    EXPECT_EQ(T->GetPlxIDFromIndex(1), Text->ID());
    EXPECT_EQ(T->GetPlxRecFromIndex(1)->AnimTimeIn, 1000);
    EXPECT_EQ(T->GetPlxRecFromIndex(1)->AnimTimeOut, 1000);
    EXPECT_EQ(T->Title, R.Want);
    // The next track's ID is past both.
    auto* Next = TPlxLayerPicture::Create(Page);
    TLayerTrack* N = W->AddLayerTrackAtCursor(Next, 7000);
    ASSERT_NE(N, nullptr);
    EXPECT_GT(N->ID, std::max(First->ID(), Text->ID()));
  }
}

// A template's page has a size of its own (the shipped ones are 1920 x 1080): its layers keep their
// place and share of the overlay page, whatever size that page has.
TEST_F(MainLayerTracks, TemplateLayersKeepTheirPlaceOnTheOverlayPage) {
  Pack(QStringLiteral("placed"), {{TTemplateLayer::Text, QStringLiteral("Place")}});
  W->TimeLineEx->SetTimePosition(1000);
  Add({QStringLiteral("placed")});
  ASSERT_EQ(Lane().Count(), 1);
  TPlxLayer* L = Lane().GetLayer(0)->GetPlxLayerFromIndex(0);
  ASSERT_NE(L, nullptr);
  auto* Page = dynamic_cast<TPlxPage*>(W->PlxView()->Pages()->Item(0));
  ASSERT_NE(Page, nullptr);
  const TFloatRect P = Page->Location(), R = L->Position();
  const double Wp = P.Right - P.Left, Hp = P.Bottom - P.Top;
  ASSERT_NE(std::lround(Wp), 1280) << "the overlay page should differ from the template's";
  // The template's layer covers x 10..300 and y 10..70 of its 1280 x 720 page.
  EXPECT_NEAR((R.Left + R.Right) / 2 / Wp, 155.0 / 1280, 0.01);
  EXPECT_NEAR((R.Top + R.Bottom) / 2 / Hp, 40.0 / 720, 0.01);
  EXPECT_NEAR((R.Right - R.Left) / Wp, 290.0 / 1280, 0.01);
  EXPECT_NEAR((R.Bottom - R.Top) / Hp, 60.0 / 720, 0.01);
}
