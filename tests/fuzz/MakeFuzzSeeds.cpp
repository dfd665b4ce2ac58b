// Writes the seeds of the fuzz targets: for each target a few small valid inputs made by the
// program's own writers, so that the fuzzers start from real files; and for each XML-based target a
// dictionary of the element and attribute names those writers used, in the encoding its reader
// reads.
// It also writes what the readers find beside the program (the blank layer document every clip starts
// from), as the build of the program does.
// Usage: tm_make_fuzz_seeds <seed folder> <dictionary folder> <source tree> <program folder>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <memory>

#include "engine/effects/ClipCorrection.h"
#include "engine/effects/Effects.h"
#include "engine/effects/EffectsLevelsCurves.h"
#include "engine/effects/EffectsManager.h"
#include "engine/export/PresetIcons.h"
#include "engine/export/ExportPresets.h"
#include "engine/media/ConversionTypes.h"
#include "engine/effects/Censorship.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassTracks.h"
#include "engine/project/SplicerClassRecent.h"
#include "engine/project/StoryboardModel.h"
#include "foundation/MemoryDataFileClass.h"
#include "foundation/SimploXML.h"
#include "foundation/ContainerFile.h"
#include "foundation/ContainerStream.h"
#include "fuzz/FuzzFloors.h"
#include "platform/base/IniFile.h"
#include "platform/media/FFDecoder.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/BmpStream.h"
#include "platform/raster/ColorCorrection.h"
#include "platform/raster/Polygon32.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFill.h"
#include "plx/PlxGradient.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxLayerShape.h"
#include "plx/PlxPacked.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/MediaFixtures.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"

// Builds small models with the program's own classes, saves them with the program's own writers
// and stores the resulting bytes as seeds. main walks the SeedTargets table from top to bottom;
// each row's function receives a TSeedWriter, which writes every seed at once but gathers
// dictionary words until the function has returned. The functions share gSourceRoot and gMedia,
// which main sets before the walk, and SeedFFOptions reads files that SeedPresets left in gMedia.
// Scratch files, like TestRootDir, lie in the private folder of FuzzRoot, so FuzzInitialize has to
// run before any of them is made.
QString TestRootDir() { return FuzzRoot(); }

namespace {

// How a target's reader sees the XML of its seeds: the dictionary's entries are in that encoding.
enum class TSeedText { None, Utf8, Utf16 };

// Collects the output of one target. main makes a new one for each table row, so words gathered
// for one target never reach another's dictionary.
class TSeedWriter {
public:
  // Folder must end with "/", because Add joins it and the seed's name without a separator. mkpath
  // also makes missing parents and accepts a folder that exists.
  TSeedWriter(const QString& Folder, TSeedText Text) : FFolder(Folder), FText(Text) { QDir().mkpath(Folder); }

  // A seed file of the target.
  void Add(const QString& Name, const QByteArray& Bytes) {
    // Opening for writing truncates, so a second run replaces its seeds, and of two seeds added
    // under one name the later one stays.
    QFile F(FFolder + Name);
    // A short write counts as a failure like a failed open. Both end the whole program with status
    // 1, so a caller of Add never has to check a result.
    if (!F.open(QIODevice::WriteOnly) || F.write(Bytes) != Bytes.size()) {
      std::fprintf(stderr, "tm_make_fuzz_seeds: cannot write %s\n", qPrintable(FFolder + Name));
      std::exit(1);
    }
  }
  // The XML text a writer made for a seed: its names go into the dictionary.
  void Names(const QString& Xml) {
    // The optional slash makes closing tags words of their own: "<Item ID=..." gives "Item" and
    // "</Item>" gives "/Item". The XML declaration is passed over, since "?" cannot begin a name
    // here.
    static const QRegularExpression Element(QStringLiteral("<(/?[A-Za-z_][A-Za-z0-9_.:-]*)"));
    // Needs white space before the name and =" directly after it, so only attributes in double
    // quotes are found. Those of the XML declaration match too.
    static const QRegularExpression Attribute(QStringLiteral("\\s([A-Za-z_][A-Za-z0-9_.:-]*)=\""));
    // An empty FOpen means that the markup is stored plainly. The words are built here with the
    // delimiters valid now, so Escaped has to be called before the first Names.
    const QString Open = FOpen.isEmpty() ? QStringLiteral("<") : FOpen;
    const QString Close = FOpen.isEmpty() ? QStringLiteral(">") : FClose;
    QString Plain = Xml;
    // Puts plain angle brackets back so that the same two expressions serve both forms. With the
    // effects' delimiters "&#60;Item&#62;" becomes "<Item>", is matched as "Item" and goes into
    // the set as "&#60;Item&#62;" again.
    if (!FOpen.isEmpty()) Plain.replace(FOpen, QStringLiteral("<")).replace(FClose, QStringLiteral(">"));
    // Names numbered past 3 (the curves' points) add nothing the first few do not.
    static const QRegularExpression Numbered(QStringLiteral("[0-9]*[4-9][0-9]*$|[0-9]{2,}$"));
    for (auto It = Element.globalMatch(Plain); It.hasNext();) {
      const QString N = It.next().captured(1);
      // Only digits at the end of a name count: "P3" is kept, "P4" falls to the first alternative
      // and "P10" to the second, while "Lut3D" stays because it ends in a letter. The word always
      // closes right after the name, even where the element had attributes.
      if (!Numbered.match(N).hasMatch()) FWords << Open + N + Close;
    }
    // An attribute becomes a word such as " ID=": the leading space parts it from whatever stands
    // before it when the fuzzer inserts it into a tag. Attribute names are not filtered by their
    // numbers.
    for (auto It = Attribute.globalMatch(Plain); It.hasNext();) FWords << u' ' + It.next().captured(1) + u'=';
  }
  // Takes a word as it is, with no delimiters, escaping or number filter, for names that matter
  // outside markup.
  void Word(const QString& W) { FWords << W; }
  // Texts whose markup is stored escaped (the effects texts): Names takes the text as stored, and
  // the dictionary's words are escaped the same way.
  void Escaped(const QString& Open, const QString& Close) {
    // Both texts must be non-empty, since an empty FOpen switches the escaped form off.
    FOpen = Open;
    FClose = Close;
  }

  // The dictionary in libFuzzer's format, one quoted entry a line.
  QByteArray Dictionary() const {
    // The order of a QSet can differ from run to run because its hashing is seeded; sorting makes
    // the same words give the same dictionary bytes.
    QStringList Sorted(FWords.begin(), FWords.end());
    Sorted.sort();
    QByteArray Out;
    for (const QString& W : Sorted) {
      // The UTF-16 form is the string's memory, two bytes a unit in the machine's byte order and
      // without a byte order mark. On a little-endian machine "<a>" becomes 3C 00 61 00 3E 00,
      // which is printed as <\x00a\x00>\x00.
      const QByteArray Bytes = FText == TSeedText::Utf16
                                   ? QByteArray(reinterpret_cast<const char*>(W.utf16()), W.size() * 2)
                                   : W.toUtf8();
      Out += '"';
      for (const char C : Bytes) {
        // char may be signed; without the cast a byte such as 0xD0 would be a negative number and
        // its hexadecimal form wrong.
        const auto U = static_cast<unsigned char>(C);
        // The quote and the backslash are written as \x22 and \x5c, because bare they would end
        // the entry or begin an escape. The padding keeps two digits for small bytes: 0x0A gives
        // \x0a, not \xa.
        if (U >= 0x20 && U < 0x7F && C != '"' && C != '\\') Out += C;
        else Out += QByteArray("\\x") + QByteArray::number(U, 16).rightJustified(2, '0');
      }
      Out += "\"\n";
    }
    return Out;
  }
  TSeedText Text() const { return FText; }

private:
  QString FFolder;
  TSeedText FText;
  // A set, because the seeds of one target repeat most of their names.
  QSet<QString> FWords;
  // Set together by Escaped; both empty for markup stored plainly.
  QString FOpen, FClose;
};

// ---- The seeds of each target ----

QString gSourceRoot;  // the source tree, ending with "/"
// The paths of these files are written into the seeds, so the folder lies beside the seed folders
// and not in the private folder. It also carries the option texts from SeedPresets to
// SeedFFOptions.
QString gMedia;       // the media the seeds refer to, ending with "/"

// Ends the program when the file cannot be opened, so callers use the result unchecked. An empty
// file gives an empty array.
QByteArray SeedRead(const QString& Path) {
  QFile F(Path);
  if (!F.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "tm_make_fuzz_seeds: cannot read %s\n", qPrintable(Path));
    std::exit(1);
  }
  return F.readAll();
}

// A scratch file name below the private folder.
QString SeedScratch(const QString& Name) {
  // Each call makes a new numbered folder, so two calls with "doc.xml" give seed1/doc.xml and
  // seed2/doc.xml and never collide. A caller must therefore keep the path it got; asking again
  // names another place. Callers that need just the folder pass "x" and chop that one letter off,
  // which leaves the path ending with "/".
  static int Counter = 0;
  const QString Dir = FuzzRoot() + QStringLiteral("seed%1/").arg(++Counter);
  QDir().mkpath(Dir);
  return Dir + Name;
}

// One byte to put before a seed whose target takes its first byte as a choice. Only the low eight
// bits of Value are kept.
QByteArray SeedByte(int Value) { return QByteArray(1, char(Value)); }

// The texts, each in the form FuzzedDataProvider::ConsumeRandomLengthString reads: backslashes
// doubled, ended by a backslash and a line end.
QByteArray SeedProviderTexts(const QList<QByteArray>& Texts) {
  QByteArray Out;
  // The doubling comes before the end mark is added, or the mark itself would be doubled and the
  // text would not end. a\b is stored as a\\b followed by a backslash and a line end; undoubled,
  // the reader would stop at the first backslash of an entry such as Main\12.png. T is a copy
  // because replace changes it in place.
  for (QByteArray T : Texts) Out += T.replace("\\", "\\\\") + "\\\n";
  return Out;
}

// Integers as FuzzedDataProvider::ConsumeIntegral and ConsumeIntegralInRange take them from the end
// of the data: each value (already offset from its range's minimum) as its bytes, most significant
// first in the order they are taken.
QByteArray SeedProviderTail(const std::vector<std::pair<uint32_t, int>>& Values) {
  // The byte count of each value must be the number the provider takes for its range, otherwise
  // every later value is read from the wrong place. The value 0x1234 in two bytes is appended as
  // 12 34.
  QByteArray Taken;
  for (const auto& [Value, Bytes] : Values)
    for (int b = Bytes - 1; b >= 0; --b) Taken += char((Value >> (8 * b)) & 0xFF);
  // The provider reads backwards from the last byte, so after the reversal 34 12 it meets 12 first
  // and rebuilds 0x1234. The first value of the list ends up at the very end of the data.
  std::reverse(Taken.begin(), Taken.end());
  return Taken;
}

// A gradient instead of one colour, so that encoders have varied pixels to store. Red and green
// grow with x and y, blue is fixed, and alpha runs from 200 to 255: pixel (0, 0) has 200, and at x
// + y = 56 it starts at 200 again.
QImage SeedImage(int W, int H) {
  QImage I(W, H, QImage::Format_ARGB32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) I.setPixel(x, y, qRgba(x * 255 / W, y * 255 / H, 128, 200 + (x + y) % 56));
  return I;
}

// The caller owns the bitmap. Callers that write *SeedBitmap(...) inside a call's arguments rely
// on the temporary living until that call has returned.
std::unique_ptr<TBitmap32> SeedBitmap(int W, int H) {
  auto B = std::make_unique<TBitmap32>();
  B->FromImage(SeedImage(W, H));
  return B;
}

// Makes the file with the test support's helper and returns the path of a copy in gMedia, which is
// what the seeds refer to. An empty path from the helper ends the program.
QString SeedMediaFile(const QString& Name, const QStringList& Args) {
  const QString Made = MakeMediaFile(Name, Args);
  const QString Own = gMedia + Name;
  // QFile::copy refuses to overwrite, so the existence test comes first and a file already in
  // gMedia is kept as it is. Name must therefore be unique to its arguments: a second call with
  // the same name and other arguments returns the first file.
  if (Made.isEmpty() || !(QFile::exists(Own) || QFile::copy(Made, Own))) {
    std::fprintf(stderr, "tm_make_fuzz_seeds: the ffmpeg tool could not make %s\n", qPrintable(Name));
    std::exit(1);
  }
  return Own;
}

// The arguments for one synthetic ffmpeg input. Lists are joined with +, so two calls in a row
// give a command with two inputs, the first for the picture and the second for the sound.
QStringList SeedLavfi(const QString& Source) { return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), Source}; }

void SeedXml(TSeedWriter& W) {
  TDataXML Doc;
  TElementDocXML* Root = Doc.AddElementXML(QStringLiteral("Project"));
  // Cyrillic letters, angle brackets, an ampersand and quotes in one value make the writer use
  // both its escaping and its non-ASCII encoding.
  Doc.WriteString(Root, QStringLiteral("Name"), QStringLiteral("Проект <1> & \"2\""));
  Doc.WriteInteger(Root, QStringLiteral("Count"), -42);
  Doc.WriteDouble(Root, QStringLiteral("Scale"), 0.125);
  Doc.WriteBoolean(Root, QStringLiteral("Mute"), true);
  Doc.WriteDateTime(Root, QStringLiteral("Date"), DateToDateTime(QDate(2024, 3, 5)));
  QBuffer Bytes;
  // The length is given because the data starts with a zero byte; taken as a C string it would be
  // empty.
  Bytes.setData(QByteArray("\x00\x01\xFE\xFF", 4));
  Bytes.open(QIODevice::ReadOnly);
  Doc.WriteStream(Root, QStringLiteral("Data"), &Bytes);
  TElementDocXML* Child = Doc.AddElementXML(QStringLiteral("Item"), Root);
  Doc.WriteInteger(Child, QStringLiteral("ID"), 7);
  // The same tree is saved twice and only the encoding changes, so the two seeds differ in their
  // bytes but not in their content.
  for (const TUTFType Type : {UTF16, UTF8}) {
    Doc.SimploXML()->UTFType = Type;
    const QString Path = SeedScratch(QStringLiteral("doc.xml"));
    Doc.SimploXML()->SaveAsFile(Path);
    W.Add(Type == UTF8 ? QStringLiteral("utf8.xml") : QStringLiteral("utf16.xml"), SeedRead(Path));
  }
  W.Names(Doc.SimploXML()->AsString(false));
  // Written by hand for shapes the tree above lacks: two children of one name, an empty element,
  // and an escaped character standing between elements. Its names are not added to the dictionary.
  W.Add(QStringLiteral("nested.xml"), QByteArray("<a><b><c>x</c><c/></b>&lt;<d>1</d></a>"));
}

void SeedContainer(TSeedWriter& W) {
  const QString Embedded = SeedScratch(QStringLiteral("notes.txt"));
  QFile E(Embedded);
  E.open(QIODevice::WriteOnly);
  E.write("embedded file\r\n");
  // Closed before the writers below embed the file by its name, so that its buffered bytes are on
  // the disk by then.
  E.close();
  QBuffer Record;
  Record.setData(QByteArray("stream record bytes"));
  Record.open(QIODevice::ReadOnly);
  const QString Path = SeedScratch(QStringLiteral("container.prjnsp"));
  {
    // The block ends PF's life before SeedRead opens the same path below. FlushXML comes after the
    // last write, so that the file holds the complete tree.
    TProjectFile PF;
    PF.SetFileName(Path);
    PF.OpenFile(false, 0, false);
    TElementDocXML* Root = PF.AddElementXML(QStringLiteral("Project"));
    PF.WriteString(Root, QStringLiteral("Title"), QStringLiteral("Фильм"));
    PF.WriteInteger(Root, QStringLiteral("Count"), 3);
    PF.WriteFile(Root, QStringLiteral("Notes"), Embedded);
    PF.WriteStream(Root, QStringLiteral("Data"), &Record);
    PF.FlushXML();
    W.Names(PF.SimploXML()->AsString(true));
  }
  W.Add(QStringLiteral("container.prjnsp"), SeedRead(Path));
  // The same kind of container built in memory: it needs no file name, and its bytes are taken
  // from the stream after FlushXML.
  TProjectStream Memory;
  TElementDocXML* Root = Memory.AddElementXML(QStringLiteral("Clips"));
  Memory.WriteString(Root, QStringLiteral("Name"), QStringLiteral("clip"));
  Memory.WritePicture(Root, QStringLiteral("Preview"), *SeedBitmap(4, 3), false);
  Memory.WriteFile(Root, QStringLiteral("Notes"), Embedded);
  Memory.FlushXML();
  W.Names(Memory.SimploXML()->AsString(true));
  W.Add(QStringLiteral("memory.bin"), Memory.Stream()->data());
  // A bare word, unlike those from Names, so the fuzzer can also place it where no tag stands
  // around it.
  W.Word(QStringLiteral("BeginPos"));
}

// A layer document with every kind of layer, a picture, a text with an effect, shapes and a curve.
TPlxView* SeedDocument() {
  // Saved on the first call and reused by later ones. The initialiser is empty because gMedia is
  // known only once main has run; the path in the document must stay valid for every seed made
  // from it. The caller releases the returned view with Free.
  static QString Picture;
  if (Picture.isEmpty()) {
    Picture = gMedia + QStringLiteral("layer.png");
    SeedImage(16, 12).save(Picture);
  }
  TPlxView* View = TPlxView::Create(nullptr);
  View->Empty();
  TPlxPage* Page = View->GetActivePage();
  auto* Pic = TPlxLayerPicture::Create(Page);
  Pic->SetLocation(TFloatRect(10, 10, 90, 70));
  Pic->Image()->SetFileName(Picture);
  // The text must stay the second layer created, since SeedLayerDoc fetches it as Item(1).
  auto* Text = TPlxLayerText::Create(Page);
  Text->SetLocation(TFloatRect(100, 20, 300, 80));
  Text->Text()->SetText(QStringLiteral("Заголовок"));
  TPlxEffectShadow::Create(Text->Effects());
  TPlxEffectGlow::Create(Text->Effects());
  auto* Polygon = TPlxLayerPolygon::Create(Page);
  Polygon->SetLocation(TFloatRect(20, 100, 120, 200));
  Polygon->Polygon()->Points().push_back(FixedPoints(TArrayOfFloatPoint{{0, 0}, {100, 50}, {0, 100}}));
  auto* Curve = TPlxLayerCurve::Create(Page);
  Curve->SetLocation(TFloatRect(150, 100, 250, 180));
  // These points lie inside the layer's own rectangle on the page (x from 150 to 250, y from 100
  // to 180), whereas the polygon's points above start at 0, 0.
  Curve->Polygon()->Points().push_back(FixedPoints(TArrayOfFloatPoint{{150, 110}, {190, 170}, {230, 120}}));
  TPlxLayerShapeRect::Create(Page)->SetLocation(TFloatRect(260, 100, 320, 160));
  TPlxLayerShapeStar::Create(Page)->SetLocation(TFloatRect(330, 100, 390, 160));
  TPlxLayerShapeArrow::Create(Page)->SetLocation(TFloatRect(20, 210, 80, 250));
  TPlxLayerShapeCircle::Create(Page)->SetLocation(TFloatRect(90, 210, 150, 250));
  TPlxLayerShapeArc::Create(Page)->SetLocation(TFloatRect(160, 210, 220, 250));
  TPlxLayerShapeRhombus::Create(Page)->SetLocation(TFloatRect(230, 210, 290, 250));
  return View;
}

void SeedPacked(TSeedWriter& W) {
  TPlxView* View = SeedDocument();
  const QString Doc = SeedScratch(QStringLiteral("Project.xml"));
  TPlxPacked* Pack = TPlxPacked::Create(nullptr);
  // Saving with a pack lets the document and its container be built together. The picture the
  // document names is added to the pack afterwards, and only then is the container written, so it
  // holds both.
  View->Save(Doc, Pack);
  View->Free();
  W.Names(QString::fromUtf8(SeedRead(Doc)));
  PlxPackFile(Pack, gMedia + QStringLiteral("layer.png"));
  const QString Packed = SeedScratch(QStringLiteral("title.acdt"));
  Pack->Pack(Packed, TFileDurability::Replaced);
  Pack->Free();
  W.Add(QStringLiteral("title.acdt"), SeedRead(Packed));
  const QString Blank = SeedScratch(QStringLiteral("ClearTemplate.acdt"));
  // A failure here only leaves this seed out and the run goes on; main treats a failure of the
  // same writer for the program folder as fatal.
  if (WriteBlankLayerTemplate(Blank)) W.Add(QStringLiteral("blank.acdt"), SeedRead(Blank));
}

void SeedLayerDoc(TSeedWriter& W) {
  TPlxView* View = SeedDocument();
  const QString Doc = SeedScratch(QStringLiteral("Project.xml"));
  View->Save(Doc);
  W.Add(QStringLiteral("document.xml"), SeedRead(Doc));
  W.Names(QString::fromUtf8(SeedRead(Doc)));
  // Item counts from 0, so 1 is the text layer of SeedDocument. If another kind of layer stood
  // there, the cast would give null and the gradient seed would be left out without a message.
  auto* Text = dynamic_cast<TPlxLayerText*>(View->GetActivePage()->Layers()->Item(1));
  if (Text) {
    const QString Gradient = SeedScratch(QStringLiteral("fill.grd"));
    Text->Fill()->Gradient()->Save(Gradient);
    W.Add(QStringLiteral("gradient.xml"), SeedRead(Gradient));
    W.Names(QString::fromUtf8(SeedRead(Gradient)));
  }
  // Text and its gradient belong to the view's page, so the view is freed only after the gradient
  // has been saved.
  View->Free();
  TPlxView* Empty = TPlxView::Create(nullptr);
  Empty->Empty();
  QString Text16;
  // This overload fills a QString; the seed is that text in UTF-8, to match the encoding of the
  // target's dictionary.
  Empty->SaveToString(Text16);
  W.Add(QStringLiteral("empty.xml"), Text16.toUtf8());
  Empty->Free();
}

void SeedClipboard(TSeedWriter& W) {
  TPlxView* View = SeedDocument();
  View->SelectPage(View->GetActivePage(), false);
  const QByteArray Pages = View->CopyData(vcm_ActivePage);
  // The leading byte tells the two kinds of clipboard data apart: 0 stands before pages, 1 before
  // layers.
  W.Add(QStringLiteral("pages"), SeedByte(0) + Pages);
  W.Names(QString::fromUtf8(Pages));
  TPlxPage* Page = View->GetActivePage();
  for (int32_t i = 0; i < Page->Layers()->Count(); ++i) View->SelectLayer(Page->Layers()->Item(i), true);
  const QByteArray Layers = View->CopyData(vcm_ActiveLayer);
  W.Add(QStringLiteral("layers"), SeedByte(1) + Layers);
  W.Names(QString::fromUtf8(Layers));
  View->Free();
}

// The media of the generated projects: tiny, so that a load probes them quickly.
TGeneratedMedia SeedProjectMedia() {
  TGeneratedMedia M;
  // 0.3 seconds at 10 frames a second is three frames of 32 x 24, with a tone beside them;
  // -shortest ends the file with the shorter of the two inputs.
  M.Videos << SeedMediaFile(QStringLiteral("clip.mp4"),
                            SeedLavfi(QStringLiteral("testsrc=size=32x24:rate=10:duration=0.3")) +
                                SeedLavfi(QStringLiteral("sine=f=400:d=0.3")) +
                                QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                                            QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                                            QStringLiteral("-shortest")});
  M.Photos << gMedia + QStringLiteral("photo.jpg");
  SeedImage(32, 24).save(M.Photos[0], "JPEG");
  M.Tone = SeedMediaFile(QStringLiteral("tone.m4a"), SeedLavfi(QStringLiteral("sine=f=500:d=0.3")) +
                                                         QStringList{QStringLiteral("-c:a"), QStringLiteral("aac")});
  // Reached only when both ffmpeg files exist, as SeedMediaFile ends the program otherwise.
  M.Ok = true;
  return M;
}

// Serves both the project and the autosave target: Backup picks the extension and is handed on to
// SaveProject.
void SeedProjectFiles(TSeedWriter& W, bool Backup) {
  // A function's static is set up on the first call, when gMedia is already known, and kept for
  // the second target.
  static const TGeneratedMedia Media = SeedProjectMedia();
  // Declared before P, which keeps a pointer to it: locals are destroyed in reverse order, so the
  // board outlives the splicer.
  TStoryboardModel Board;
  TProjectSplicer P;
  P.StoryBoard = &Board;
  TProjectShape Shape = TProjectShape::Small();
  GenerateProject(P, Media, Shape);
  const QString Ext = Backup ? QStringLiteral(".bkpsp") : QStringLiteral(".prjnsp");
  const QString File = SeedScratch(QStringLiteral("project") + Ext);
  P.SaveProject(File, Backup, true);
  W.Add(QStringLiteral("project") + Ext, SeedRead(File));
  // The names cannot be matched in the raw bytes, because the XML lies inside a container. The
  // saved file is opened again and its tree printed as text.
  TProjectFile PF;
  PF.SetFileName(File);
  PF.OpenFile(true, 0, true);
  W.Names(PF.SimploXML()->AsString(true));
  // The legacy layout is a seed of the project target only; the autosave target gets just the
  // generated file.
  if (!Backup) {
    const QString Legacy = SeedScratch(QStringLiteral("legacy.prjnsp"));
    WriteLegacyProject(Legacy, Media.Photos[0], Media.Videos[0], Media.Tone);
    W.Add(QStringLiteral("legacy.prjnsp"), SeedRead(Legacy));
  }
}

void SeedProject(TSeedWriter& W) { SeedProjectFiles(W, false); }

// The containers the copy commands put on the clipboard: the clips of every kind of a generated
// project with their envelopes, layer tracks of text, picture and video pictures with their layers,
// and the music and voice tracks. The first byte is the fuzzer's choice of the cursor.
void SeedPaste(TSeedWriter& W) {
  static const TGeneratedMedia Media = SeedProjectMedia();
  TStoryboardModel Board;
  TProjectSplicer P;
  P.StoryBoard = &Board;
  GenerateProject(P, Media, TProjectShape::Small());
  // Makes one clipboard container: a root of the given name, whatever Write puts below it, then
  // the flush that has to come before the stream's bytes are taken. Names reads the tree directly,
  // so the leading cursor byte does not disturb it.
  const auto Put = [&](const QString& Name, const QString& RootName,
                       const std::function<void(TProjectStream&, TElementDocXML*)>& Write) {
    TProjectStream S;
    TElementDocXML* Root = S.AddElementXML(RootName);
    Write(S, Root);
    S.FlushXML();
    W.Add(Name, SeedByte(1) + S.Stream()->data());
    W.Names(S.SimploXML()->AsString(true));
  };
  Put(QStringLiteral("clips"), QStringLiteral("Cut"), [&](TProjectStream& S, TElementDocXML* Root) {
    for (int32_t i = 0; i < Board.FrameList().Count(); ++i) {
      TFrame* F = Board.FrameList().GetFrame(i);
      F->DataPointer->SaveToStream(Root, S);
      WriteFrameVolumeMap(F, Root, S);
    }
  });
  Put(QStringLiteral("tracks"), QStringLiteral("CutMusic"), [&](TProjectStream& S, TElementDocXML* Root) {
    for (TTrackList* L : {&Board.LayerMusic(), &Board.LayerRecords()})
      for (int32_t i = 0; i < L->Count(); ++i) WriteTrackItem(*L->GetTrack(i), Root, S);
  });
  TPlxView* View = TPlxView::Create(nullptr);
  View->Empty();
  TPlxPage* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0));
  TlayersList& Overlay = Board.LayerLayers();
  TlayersList& Videos = Board.LayerVideoLayers();
  // Builds a track around layers that already exist and hands it to List. The ID is set before
  // AddPlxLayer, which is given that ID together with the layer.
  const auto Track = [&](TlayersList& List, bool Video, std::initializer_list<TPlxLayer*> Layers) {
    // The first arm is converted by hand to a pointer to the base class, as the two arms of the
    // conditional would otherwise have different types.
    auto T = Video ? std::unique_ptr<TLayerTrack>(std::make_unique<TVideoLayerTrack>(&List)) : std::make_unique<TLayerTrack>(&List);
    T->CutEnd = 2000;
    for (TPlxLayer* L : Layers) {
      L->SetID(List.GetNextID());
      T->AddPlxLayer(L->ID(), L);
    }
    // Taken before the move, which empties T. From then on the list owns the track, and the
    // returned pointer is good only until that list is cleared.
    TLayerTrack* Raw = T.get();
    List.AppendLayer(std::move(T));
    return Raw;
  };
  auto* Text = TPlxLayerText::Create(Page);
  Text->Text()->SetStyle(TFontStyles(fsBold));
  Text->Fill()->Gradient()->SetColors({0xFF000000u, 0xFFFFFFFFu});
  auto* Picture = TPlxLayerPicture::Create(Page);
  Picture->Image()->SetFileName(Media.Photos[0]);
  auto* Video = TPlxLayerPicture::Create(Page);
  // A video on a layer is a picture layer too: the file name is that of a clip, and SetIsVideo
  // marks it as one.
  Video->Image()->SetFileName(Media.Videos[0]);
  Video->Image()->SetIsVideo(true);
  Video->Image()->SetVideoCutEnd(300000);
  // Three kinds of layer in one track, so that a single seed passes through the writing of each.
  TLayerTrack* Both = Track(Overlay, false, {Text, Picture, TPlxLayerShapeRect::Create(Page)});
  Both->Censors = std::make_unique<TCensors>();
  // AddCensorship returns the index that GetCensorArea expects; the key point gives the area
  // something to write beyond its defaults.
  Both->Censors->GetCensorArea(Both->Censors->AddCensorship())->AddKeyPoint(100);
  TLayerTrack* Clip = Track(Videos, true, {Video});
  Clip->BitmapPreview->SetSize(4, 3);
  Put(QStringLiteral("layers"), QStringLiteral("CutLayer"), [&](TProjectStream& S, TElementDocXML* Root) {
    WriteLayerItem(*Both, Root, S, false);
    WriteLayerItem(*Clip, Root, S, false);
  });
  // The tracks were given pointers to layers that belong to View's page, so the lists are emptied
  // while those layers still exist. Both and Clip point to nothing after this.
  Overlay.Clear();
  Videos.Clear();
  View->Free();
}
void SeedAutosave(TSeedWriter& W) { SeedProjectFiles(W, true); }

void SeedRecent(TSeedWriter& W) {
  W.Add(QStringLiteral("lists.txt"), EncodeRecentListFile({QStringLiteral("/home/user/Фильм.prjnsp"),
                                                           QStringLiteral("/media/disk/b.prjnsp"), gMedia + QStringLiteral("tone.m4a")}));
  // Written by hand with what a reader of lines has to cope with: both kinds of line end, an empty
  // line, and spaces before a path.
  W.Add(QStringLiteral("utf8.txt"), QByteArray("/a/one.prjnsp\r\n\r\n  /b/two.prjnsp\n"));
}

// One chain per user effect kind, and one with all of them and a turn.
void SeedEffects(TSeedWriter& W) {
  // Must come before the first Names of this function; the chains' texts store their angle
  // brackets in this form.
  W.Escaped(QStringLiteral("&#60;"), QStringLiteral("&#62;"));
  TVideoEffectsManager All;
  // The turn belongs to the combined chain alone; the chains of one effect carry none.
  All.SetAngleRotate(90);
  for (const TEffectClassInfo& Info : EffectRegistrySnapshot()) {
    if (!Info.UserKind) continue;
    // Two objects of each kind, because AddImageEffect takes ownership: one moves into the chain
    // of its own and the other into the combined chain.
    auto Effect = CreateEffectFromInfo(Info, false);
    auto Again = CreateEffectFromInfo(Info, false);
    // A kind that cannot be created is passed over, and so is its seed, without stopping the
    // others.
    if (!Effect || !Again) continue;
    Effect->Enabled = true;
    Again->Enabled = true;
    TVideoEffectsManager One;
    One.AddImageEffect(std::move(Effect));
    All.AddImageEffect(std::move(Again));
    const QString Text = One.SaveToString();
    // The class name makes each file name unique. The leading byte is 1 for these chains and 0 for
    // the combined one, so the seeds cover both values.
    W.Add(Info.ClassName + QStringLiteral(".txt"), SeedByte(1) + Text.toUtf8());
    W.Names(Text);
  }
  const QString Text = All.SaveToString();
  W.Add(QStringLiteral("all.txt"), SeedByte(0) + Text.toUtf8());
  W.Names(Text);
}

void SeedEffectPreset(TSeedWriter& W) {
  TVideoEffectsManager Chain;
  // The three go into one chain in this order; a name for which no effect is created is left out.
  for (const QString& Name : {QStringLiteral("TToningEffect"), QStringLiteral("TCurvesEffect"), QStringLiteral("TLevelsEffect")})
    if (auto Effect = CreateEffectByClassName(Name, false)) {
      Effect->Enabled = true;
      Chain.AddImageEffect(std::move(Effect));
    }
  const QString File = SeedScratch(QStringLiteral("preset.eff"));
  Chain.SavePresetToFile(File);
  W.Add(QStringLiteral("preset.eff"), SeedRead(File));
  // A preset file is a container as well, so its names come from reopening it, as with the project
  // files.
  TProjectFile PF;
  PF.SetFileName(File);
  PF.OpenFile(true, 0, true);
  W.Names(PF.SimploXML()->AsString(true));
}

void SeedColorCorrection(TSeedWriter& W) {
  // These markers differ from those of the effects texts, so words in that other form would never
  // match here.
  W.Escaped(QStringLiteral("&#EM60;"), QStringLiteral("&#EM62;"));
  TVlmQtEffects C;
  C.AutoEnhancement = true;
  C.Saturation = 20;
  C.Vibrance = -15;
  C.Clarity = 30;
  C.Temperature = -10;
  C.Tint = 5;
  C.Exposition = 12;
  C.Contrast = 15;
  C.GrayscaleMode = true;
  C.Lut3DActive = true;
  C.Lut3DPreset = QStringLiteral("Neutral.cube.bin");
  C.Lut3DOpacity = 40;
  W.Add(QStringLiteral("all.txt"), C.SaveToString().toUtf8());
  W.Names(C.SaveToString());
  // Differs from the defaults in a single value, as a counterpart to the seed above with many
  // values set.
  TVlmQtEffects Few;
  Few.Contrast = -40;
  W.Add(QStringLiteral("contrast.txt"), Few.SaveToString().toUtf8());
}

void SeedCubeLut(TSeedWriter& W) {
  // The smallest usable size and a slightly larger one. N must be at least 2, since the step
  // divides by N - 1. The tables hold N * N * N * 3 values: 24 for N = 2 and 375 for N = 5.
  for (const int32_t N : {2, 5}) {
    ColorCorrection::TLut3D T;
    T.N = N;
    // Fills an identity table with red changing fastest and blue slowest. For N = 5 the index 1
    // gives 65535 * 1 / 4 = 16383 and the index 4 gives 65535, so the ends of the range are met
    // exactly.
    for (int32_t b = 0; b < N; ++b)
      for (int32_t g = 0; g < N; ++g)
        for (int32_t r = 0; r < N; ++r)
          for (const int32_t c : {r, g, b}) T.Triples.push_back(uint16_t(65535 * c / (N - 1)));
    const QString File = SeedScratch(QStringLiteral("t.cube.bin"));
    ColorCorrection::WriteLut3DFile(File, T);
    W.Add(QStringLiteral("n%1.cube.bin").arg(N), SeedRead(File));
  }
}

// Each effect's record as the root of a document.
void SeedLevelsCurves(TSeedWriter& W) {
  TLevelsEffect Levels;
  Levels.Enabled = true;
  TCurvesEffect Curves;
  Curves.Enabled = true;
  for (TImageEffect* E : std::initializer_list<TImageEffect*>{&Levels, &Curves}) {
    // Used only for its tree: it gets no file name, and nothing is saved from it.
    TProjectFile PF;
    TElementDocXML* Root = PF.AddElementXML(QStringLiteral("Effects"));
    E->SaveToXML(PF, Root);
    TSimploXML Record;
    Record.UTFType = UTF8;
    // SaveToXML writes below a parent, so the wrapper is cut out of the text and the rest parsed
    // again; the effect's own element is then the root. The cut matches the literal tags, so the
    // wrapper must be given no attributes.
    Record.LoadFromString(
        PF.SimploXML()->AsString(true).remove(QStringLiteral("<Effects>")).remove(QStringLiteral("</Effects>")));
    const QString Text = Record.AsString(true);
    W.Add(E->ClassName() + QStringLiteral(".xml"), Text.toUtf8());
    W.Names(Text);
  }
}

// A small database: a format group with two entries, a device group, the user's own entries, the
// recent list and the last choice.
void SeedPresets(TSeedWriter& W) {
  TDatabasePresets Db;
  // Comes first, because the groups below are added to sections 0 and 1.
  Db.EnsureSections();
  // Adds a device with two presets to G and returns it; the group keeps it, so the pointer is only
  // borrowed.
  const auto AddEntry = [](TGroupDevices* G, const QString& Name, const QString& Ext, const QString& Video) {
    TDevicePresets* D = G->GetDevice(G->AddDevice(Name));
    // Six characters at most: "MP4 H.264" becomes "MP4 H.", so the short and the full name differ.
    D->ShortName = Name.left(6);
    D->IconImage->Assign(*SeedBitmap(90, 90));
    for (const QString& Size : {QStringLiteral("640x360"), QStringLiteral("1280x720")}) {
      auto P = std::make_unique<TPreset>(D);
      InitOldOutputOptions(P->OO);
      P->OO.FileExt = Ext;
      P->OO.VideoCodec = Video;
      P->OO.FrameSize = Size;
      P->OO.FrameRate = QStringLiteral("25");
      P->OO.VideoBitrate = 2000;
      P->OO.AudioCodec = QStringLiteral("aac");
      P->OO.AudioBitrate = 128;
      P->FirstFrameSize = ParseSizeText(Size);
      // release hands the preset over to the device; until this line the unique_ptr owns it.
      D->AddPreset(P.release());
    }
    // Index 1 is the second preset, 1280x720, so both must have been added by now.
    D->SetDefaultPreset(1);
    D->UpdateMaxFrameSize();
    return D;
  };
  TGroupDevices* Formats = Db.GetGroup(0, Db.AddGroup(0, QStringLiteral("MP4")));
  Formats->IconImage->Assign(*SeedBitmap(16, 16));
  TDevicePresets* Mp4 = AddEntry(Formats, QStringLiteral("MP4 H.264"), QStringLiteral("mp4"), QStringLiteral("libx264"));
  AddEntry(Formats, QStringLiteral("MPEG-4"), QStringLiteral("avi"), QStringLiteral("mpeg4"));
  TGroupDevices* Devices = Db.GetGroup(1, Db.AddGroup(1, QStringLiteral("Телефоны")));
  AddEntry(Devices, QStringLiteral("Phone"), QStringLiteral("mp4"), QStringLiteral("libx264"));
  Db.GetSection(0)->DefaultGroup = QStringLiteral("MP4");
  Db.GetSection(0)->DefaultDevice = QStringLiteral("MP4 H.264");
  Db.SetDefaultSection(0);
  // The user's entry is a copy of Mp4 under its own name, built apart and then given to the group
  // with release. The recent group and the last choice get the very device that Formats holds.
  auto Own = std::make_unique<TDevicePresets>(Db.GroupUser.get());
  Own->CopyFrom(Mp4);
  Own->FullName = QStringLiteral("Моё");
  Db.GroupUser->AddDevice(Own.release());
  Db.GroupRecent->AddDevice(Mp4);
  Db.SetLastDevice(Mp4);
  // Two separate folders, so that the files shipped with the program and those of the user are
  // written and read back apart.
  const QString Program = SeedScratch(QStringLiteral("x")).chopped(1);
  const QString User = SeedScratch(QStringLiteral("x")).chopped(1);
  Db.SaveToPath(Program, User);
  Db.SaveRecentAndUserGroups(User);
  W.Add(QStringLiteral("Presets.dat"), SeedByte(0) + SeedRead(Program + QStringLiteral("Presets.dat")));
  const char* const UserFiles[] = {"User.dat", "Last.dat", "Recent.lst"};
  // The leading byte tells the reader which file follows: 0 for Presets.dat above, then 1 for
  // User.dat, 2 for Last.dat and 3 for Recent.lst. The order of UserFiles sets these numbers.
  for (int i = 0; i < 3; ++i) {
    const QString File = User + QString::fromLatin1(UserFiles[i]);
    // SeedRead would end the program on a missing file, so a file the database did not write is
    // skipped here.
    if (QFile::exists(File)) W.Add(QString::fromLatin1(UserFiles[i]), SeedByte(i + 1) + SeedRead(File));
  }
  TProjectFile PF;
  PF.SetFileName(Program + QStringLiteral("Presets.dat"));
  PF.OpenFile(true, 0, true);
  W.Names(PF.SimploXML()->AsString(true));
  // The option texts the presets give the encoder, for the option target.
  for (int32_t d = 0; d < Formats->CountDevices(); ++d)
    for (int32_t p = 0; p < Formats->GetDevice(d)->CountPresets(); ++p) {
      TOldOutputOptions OO = Formats->GetDevice(d)->GetPreset(p)->OO;
      TOutputOptions Out;
      MakeOutputOptions(OO, Out, 1.0);
      // Device and preset index form the name: two devices with two presets each give
      // options00.txt, options01.txt, options10.txt and options11.txt.
      QFile F(gMedia + QStringLiteral("options%1%2.txt").arg(d).arg(p));
      F.open(QIODevice::WriteOnly);
      F.write(Out.Options.toUtf8());
    }
}

void SeedFFOptions(TSeedWriter& W) {
  // Picks up the files SeedPresets left in gMedia, so the presets row must stand above this one in
  // the table. With none there, only the two seeds below are written.
  for (const QString& File : QDir(gMedia).entryList({QStringLiteral("options*.txt")}, QDir::Files, QDir::Name))
    W.Add(File, SeedRead(gMedia + File));
  // Covers a quoted value containing commas, sizes, ratios and rates with suffixes on one command
  // line.
  W.Add(QStringLiteral("typed.txt"), QByteArray("-f mp4 -c:v libx264 -b:v 2000k -r 25 -s 1280x720 -aspect 16:9 "
                                                "-vf \"scale=1280:720,setsar=1\" -c:a aac -ar 44100 -ac 2 -b:a 128k"));
  W.Add(QStringLiteral("target.txt"), QByteArray("-target dvd -an"));
}

void SeedFilters(TSeedWriter& W) {
  // The leading byte names the kind of chain: 0 for video, 1 for audio.
  W.Add(QStringLiteral("video1"), SeedByte(0) + QByteArray("scale=320:240:flags=bicubic,setsar=1"));
  W.Add(QStringLiteral("video2"), SeedByte(0) + QByteArray("transpose=1,hflip,crop=iw/2:ih/2:0:0"));
  W.Add(QStringLiteral("audio1"), SeedByte(1) + QByteArray("volume=1.5,atempo=1.25"));
  W.Add(QStringLiteral("audio2"), SeedByte(1) + QByteArray("aresample=44100,afade=t=in:d=1"));
}

void SeedMediaTexts(TSeedWriter& W) {
  const QString Rotated = SeedMediaFile(
      QStringLiteral("rotated.mp4"), SeedLavfi(QStringLiteral("testsrc=size=32x24:rate=10:duration=0.2")) +
                                         QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                                     QStringLiteral("-metadata:s:v"), QStringLiteral("rotate=90")});
  TFFDecoder Decoder;
  // If the file cannot be loaded this seed is left out; the fixed text below is written in any
  // case.
  if (Decoder.LoadFile(Rotated)) W.Add(QStringLiteral("info.txt"), Decoder.FileInfoText().toUtf8());
  // The numbers agree with each other: 720 / 576 times 64 / 45 is 16 / 9.
  W.Add(QStringLiteral("dvd.txt"), QByteArray("Video: mpeg2video, yuv420p, 720x576 [PAR 64:45 DAR 16:9], 25 fps"));
}

// The probe's seeds: the first byte is the index of the container in FuzzProbe.cpp's list.
void SeedProbe(TSeedWriter& W) {
  struct TProbeSeed {
    // Written out instead of counted, because the list below has no entry for 12; shifting the
    // others would put a seed under the wrong container.
    int Index;
    const char* Name;
    QStringList Args;
  };
  const QStringList Video = SeedLavfi(QStringLiteral("testsrc=size=32x32:rate=25:duration=0.2"));
  const QStringList Audio = SeedLavfi(QStringLiteral("sine=f=440:d=0.2:sample_rate=22050"));
  // The picture input comes first and the sound second; -shortest ends the file with the shorter
  // one.
  const QStringList Both = Video + Audio + QStringList{QStringLiteral("-shortest")};
  // A null name leaves that stream's option out, for the formats that carry only sound or only
  // pictures.
  const auto Codec = [](const char* V, const char* A) {
    QStringList L;
    if (V) L << QStringLiteral("-c:v") << QString::fromLatin1(V);
    if (A) L << QStringLiteral("-c:a") << QString::fromLatin1(A);
    return L;
  };
  const std::vector<TProbeSeed> Seeds{
      {0, "mov.mp4", Both + Codec("libx264", "aac")},
      {1, "mkv.mkv", Both + Codec("mpeg4", "flac")},
      {2, "avi.avi", Both + Codec("mjpeg", "pcm_s16le")},
      {3, "ts.ts", Both + Codec("mpeg2video", "mp2")},
      {4, "mpeg.mpg", Both + Codec("mpeg1video", "mp2")},
      {5, "flv.flv", Both + Codec("flv", "mp3")},
      {6, "asf.wmv", Both + Codec("wmv2", "wmav2")},
      {7, "mp3.mp3", Audio + Codec(nullptr, "mp3")},
      {8, "wav.wav", Audio + Codec(nullptr, "pcm_s16le")},
      {9, "ogg.ogg", Audio + Codec(nullptr, "flac")},
      {10, "flac.flac", Audio + Codec(nullptr, "flac")},
      {11, "aac.aac", Audio + Codec(nullptr, "aac")},
      {13, "h264.h264", Video + Codec("libx264", nullptr)},
      {14, "mjpeg.mjpeg", Video + Codec("mjpeg", nullptr)},
  };
  for (const TProbeSeed& S : Seeds)
    W.Add(QString::fromLatin1(S.Name), SeedByte(S.Index) + SeedRead(SeedMediaFile(QString::fromLatin1(S.Name), S.Args)));
}

// The DVD folder's seed: a one-title DVD made by the dvdauthor tool, its video file cut to a few
// of its first sectors; the layout is FuzzDVDFolder.cpp's.
void SeedDVDFolder(TSeedWriter& W) {
  const QString Folder = DVDFixture(QStringLiteral("ntsc")) + QStringLiteral("VIDEO_TS/");
  const QByteArray Vmg = SeedRead(Folder + QStringLiteral("VIDEO_TS.IFO"));
  const QByteArray Vts = SeedRead(Folder + QStringLiteral("VTS_01_0.IFO"));
  // 48 sectors of 2048 bytes, 98304 bytes at most; a shorter file is taken whole.
  const QByteArray Vob = SeedRead(Folder + QStringLiteral("VTS_01_1.VOB")).left(48 * 2048);
  // Four bytes, least significant first, whatever the machine's order: 12288 (0x3000) becomes 00
  // 30 00 00.
  auto Length = [](qsizetype N) {
    QByteArray L(4, '\0');
    for (int i = 0; i < 4; ++i) L[i] = char((uint32_t(N) >> (8 * i)) & 0xFF);
    return L;
  };
  // Only the two IFO files need a length; the video takes all that remains.
  W.Add(QStringLiteral("ntsc.dvd"), Length(Vmg.size()) + Length(Vts.size()) + Vmg + Vts + Vob);
}

// The lists the catalogue folder ships with (data/Transitions).
QByteArray SeedShipped(const char* Name) { return SeedRead(gSourceRoot + QStringLiteral("data/Transitions/") + QString::fromLatin1(Name)); }

void SeedTransitions(TSeedWriter& W) {
  // The three texts must stand in the order in which FuzzTransitions.cpp consumes them: category
  // names, preset lists, sort list.
  W.Add(QStringLiteral("shipped"), SeedProviderTexts({SeedShipped("TransitionsCtgNames.dat"),
                                                      SeedShipped("TransitionsPresetsCtg.dat"), SeedShipped("SortAllTransitions.dat")}));
  // The doubled backslashes are C++ spelling; each text holds single ones, which SeedProviderTexts
  // doubles again. The entry Gradient\7 stands without its extension in the lists and with it in
  // the sort file.
  W.Add(QStringLiteral("small"), SeedProviderTexts({"[russian]\nMain=Основные\nGradient=Градиенты\n",
                                                    "[Main]\n1=Main\\12.png\n2=Main\\3.png\n[Gradient]\n1=Gradient\\7\n",
                                                    "Main\\12.png\r\nGradient\\7.png\r\n"}));
}

void SeedNewContent(TSeedWriter& W) {
  W.Add(QStringLiteral("transitions.ini"), SeedShipped("NewTransitions.dat"));
  W.Add(QStringLiteral("categories.ini"), SeedShipped("NewTransitionCtg.dat"));
  // Mixes sections with and without a fraction, numeric values and others, and a section that
  // follows without an empty line.
  W.Add(QStringLiteral("window.ini"), QByteArray("[21.0]\nName1=12\nName2=Main\n\n[21.1]\nName1=7\n[20]\nName1=x\n"));
}

// A track list in UTF-16 with its mark, one in UTF-8, and a genre axis.
void SeedMusicLibrary(TSeedWriter& W) {
  // The second row departs from the first on purpose: empty fields, a letter where the first has
  // 30000, and 1, true and 0 in place of True and False. Its genre begins with the first row's
  // "rock", so a comparison by prefix would confuse the two.
  const QString Lines = QStringLiteral(
      "\"a.mp3\",\"Автор\",\"Первый\",\"30000\",\"утро\",\"genre=rock;mood=calm\",\"a.png\",\"5\",\"True\",\"False\",\"False\"\r\n"
      "\"b.mp3\",\"\",\"Второй\",\"x\",\"\",\"genre=rockabilly;subgenre=pop\",\"\",\"300\",\"1\",\"true\",\"0\"\r\n");
  // The mark is the little-endian one, and the text after it is in the machine's own order, so the
  // two agree on a little-endian machine.
  QByteArray Wide("\xFF\xFE", 2);
  Wide.append(reinterpret_cast<const char*>(Lines.utf16()), Lines.size() * 2);
  const QByteArray Genres = "[russian]\nnone=Без жанра\nrock=Рок & Ролл\nrockabilly=Рокабилли\n";
  W.Add(QStringLiteral("utf16"), SeedProviderTexts({Wide, Genres}));
  // Begins with the UTF-8 mark, and its genre text has an empty section before the one with an
  // entry.
  W.Add(QStringLiteral("utf8"), SeedProviderTexts({"\xEF\xBB\xBF" + Lines.toUtf8(), "[english]\n[russian]\nrock=Рок\n"}));
}

void SeedIni(TSeedWriter& W) {
  for (const char* Name : {"TransitionsCtgNames.dat", "TransitionsPresetsCtg.dat", "NewTransitions.dat"})
    W.Add(QString::fromLatin1(Name), SeedShipped(Name));
  // Values with spaces at both ends and with quotes of their own, where writing and reading back
  // could lose characters.
  TIniSections Sections{{QStringLiteral("russian"), {{QStringLiteral("Name1"), QStringLiteral(" quoted ")}, {QStringLiteral("k"), QStringLiteral("\"v\"")}}}};
  W.Add(QStringLiteral("written.ini"), FormatIniText(Sections));
}

// Cached thumbnails: a plain PNG, and PNGs carrying the cache's address and time entries (the file
// they name is another, so the checks run to their end without a match).
void SeedDesktopThumbnails(TSeedWriter& W) {
  // Texts set on the image are stored as text entries of the PNG, so a thumbnail's tags travel in
  // the picture itself.
  auto Png = [](const QImage& Image) {
    QBuffer Bytes;
    Bytes.open(QIODevice::WriteOnly);
    Image.save(&Bytes, "PNG");
    return Bytes.data();
  };
  QImage Plain = SeedImage(32, 24);
  W.Add(QStringLiteral("plain.png"), Png(Plain));
  QImage Tagged = SeedImage(128, 96);
  // The address is percent-encoded, so a reader has to decode it before it can compare file names.
  Tagged.setText(QStringLiteral("Thumb::URI"), QStringLiteral("file:///home/user/clip%20one.mp4"));
  Tagged.setText(QStringLiteral("Thumb::MTime"), QStringLiteral("1700000000"));
  W.Add(QStringLiteral("tagged.png"), Png(Tagged));
  QImage Large = SeedImage(256, 144);
  // Has the address but no time entry, unlike the tagged one above.
  Large.setText(QStringLiteral("Thumb::URI"), QStringLiteral("file:///tmp/x.jpg"));
  W.Add(QStringLiteral("large.png"), Png(Large));
}

void SeedPicture(TSeedWriter& W) {
  const QImage Image = SeedImage(24, 16);
  // The formats depend on the image plugins installed, so the set of seeds can differ between
  // machines. A format whose writer fails gives no seed.
  for (const QByteArray& Format : QImageWriter::supportedImageFormats()) {
    QBuffer Bytes;
    Bytes.open(QIODevice::WriteOnly);
    QImageWriter Writer(&Bytes, Format);
    // JPEG has no alpha channel, so the picture is converted to an opaque format for it; the other
    // formats get the translucent one.
    if (Writer.write(Format == "jpeg" || Format == "jpg" ? Image.convertToFormat(QImage::Format_RGB32) : Image))
      W.Add(QStringLiteral("picture.") + QString::fromLatin1(Format), Bytes.data());
  }
  QBuffer Jpeg;
  Jpeg.open(QIODevice::WriteOnly);
  Image.convertToFormat(QImage::Format_RGB32).save(&Jpeg, "JPEG");
  // In Exif numbering 6 is a quarter turn, so a reader that honours it gives 16 x 24 for this
  // picture of 24 x 16.
  W.Add(QStringLiteral("turned.jpeg"), JpegWithOrientation(Jpeg.data(), 6));
  W.Add(QStringLiteral("picture.gif"), EncodedGif(4, 3, {qRgb(0, 0, 0), qRgb(255, 0, 0)}, {{{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, 10, -1, 0}}));
  W.Add(QStringLiteral("picture.svg"),
        QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"16\"><rect width=\"12\" height=\"8\" fill=\"#c33\"/></svg>"));
  // An uncompressed 2 x 2 true-colour TGA with alpha (Qt reads TGA but writes none).
  QByteArray Tga(18, '\0');
  // The header's fields: the image type at 2, the low bytes of width and height at 12 and 14, the
  // bits of a pixel at 16, and 8 alpha bits at 17, where the clear origin bits mean that the
  // bottom row comes first.
  Tga[2] = 2;
  Tga[12] = 2;
  Tga[14] = 2;
  Tga[16] = 32;
  Tga[17] = 8;
  // Four pixels of four bytes in the order blue, green, red, alpha. The length is given because
  // the third pixel's alpha is a zero byte, which would end a C string early.
  Tga += QByteArray("\x10\x20\x30\xFF\x40\x50\x60\x80\x70\x80\x90\x00\xA0\xB0\xC0\xFF", 16);
  W.Add(QStringLiteral("picture.tga"), Tga);
}

void SeedBmpStream(TSeedWriter& W) {
  // Odd and unequal sizes in both row orders, and a single pixel as the smallest picture.
  W.Add(QStringLiteral("bottomup.bmp"), EncodeBmp32(*SeedBitmap(5, 3), false));
  W.Add(QStringLiteral("topdown.bmp"), EncodeBmp32(*SeedBitmap(3, 4), true));
  W.Add(QStringLiteral("one.bmp"), EncodeBmp32(*SeedBitmap(1, 1), false));
}

void SeedGif(TSeedWriter& W) {
  const std::vector<QRgb> Palette{qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
  // Each frame lists 3 x 2 = 6 indexes into the four colours of Palette, so an index may not
  // exceed 3. The last number of each frame runs from 0 to 3, so each of these values occurs once.
  W.Add(QStringLiteral("animated.gif"), EncodedGif(3, 2, Palette, {{{0, 1, 2, 3, 0, 1}, 5, -1, 0},
                                                                  {{1, 1, 1, 0, 0, 0}, 7, 0, 1},
                                                                  {{3, 2, 1, 0, 3, 2}, 0, 2, 2},
                                                                  {{2, 2, 2, 2, 2, 2}, 3, -1, 3}}));
  W.Add(QStringLiteral("still.gif"), EncodedGif(2, 2, Palette, {{{0, 1, 2, 3}, 0, -1, 0}}));
}

// Sheet 1 of a set as the database's writer makes it, followed by three icon positions (see
// FuzzPresetIcons.cpp).
void SeedPresetIcons(TSeedWriter& W) {
  const QString Folder = SeedScratch(QStringLiteral("x")).chopped(1);
  std::vector<std::pair<uint32_t, int>> Tail;
  {
    // The block ends the manager's life, after Finish, before the sheet is read from the folder.
    TPreviewIconsManager Icons(16, 128, Folder, QStringLiteral("GroupIcons"));
    Icons.Start(false);
    for (int i = 0; i < 3; ++i) {
      const TPreviewIconPos Pos = Icons.AddImage(SeedBitmap(16, 16).get());
      // The provider adds a range's minimum to what it reads, so -32768 is taken off beforehand:
      // an X of 16 is stored as 32784, in two bytes. The order X, Y, W, H and then the file index
      // must match the order in which the target takes them.
      for (const int32_t V : {Pos.X, Pos.Y, Pos.W, Pos.H}) Tail.push_back({uint32_t(V + 32768), 2});
      // The same with a minimum of -1 in one byte: index 1 is stored as 2.
      Tail.push_back({uint32_t(Pos.IndexFile + 1), 1});
    }
    Icons.Finish();
  }
  // The picture comes first and the numbers last, because integers are taken from the end of the
  // data. Three icons of 9 bytes each make a tail of 27 bytes.
  W.Add(QStringLiteral("sheet.png"), SeedRead(Folder + QStringLiteral("GroupIcons1.png")) + SeedProviderTail(Tail));
}

// Text styles as the shipped ones are written: a solid style with shadow and outline, a gradient
// of three colours with a shadow, a texture below the program's folder with an outline, and one
// with only its main section.
void SeedTextStyle(TSeedWriter& W) {
  auto Key = [](const char* Name, const QString& Value) { return TIniKey{QString::fromLatin1(Name), Value}; };
  // Colours are written as decimal 32-bit numbers: 4278190080 is 0xFF000000.
  const TIniSection Shadow{QStringLiteral("Shadow"),
                           {Key("Color", QStringLiteral("4278190080")), Key("Transparent", QStringLiteral("0.5")),
                            Key("Smooth", QStringLiteral("0.04")), Key("Angle", QStringLiteral("0.785")),
                            Key("Size", QStringLiteral("0.07"))}};
  const TIniSection Stroke{QStringLiteral("Stroke"),
                           {Key("Color", QStringLiteral("4294967295")), Key("Size", QStringLiteral("0.02"))}};
  // Adds the text and its measures, which three of the styles share, after the keys of the style
  // itself. Keys is a copy, so it can be extended.
  auto Main = [&](std::vector<TIniKey> Keys) {
    for (TIniKey K : {Key("Text", QStringLiteral("Текст")), Key("TextHeight", QStringLiteral("40")),
                      Key("LctnWidth", QStringLiteral("180")), Key("LctnHeight", QStringLiteral("60"))})
      Keys.push_back(K);
    return TIniSection{QStringLiteral("Main"), Keys};
  };
  W.Add(QStringLiteral("solid.tdat"),
        FormatIniText({Main({Key("FontName", QStringLiteral("DejaVu Sans")), Key("FillMode", QStringLiteral("0")),
                             Key("Color", QStringLiteral("4294901760")), Key("fsBold", QStringLiteral("1"))}),
                       Shadow, Stroke}));
  // GrdColorCount has to agree with the numbered keys: three colours, GrdColor_0 to GrdColor_2.
  W.Add(QStringLiteral("gradient.tdat"),
        FormatIniText({Main({Key("FontName", QStringLiteral("DejaVu Serif")), Key("FillMode", QStringLiteral("1")),
                             Key("GrdStyle", QStringLiteral("2")), Key("GrdColorCount", QStringLiteral("3")),
                             Key("GrdColor_0", QStringLiteral("4294901760")), Key("GrdColor_1", QStringLiteral("4278255360")),
                             Key("GrdColor_2", QStringLiteral("4278190335")), Key("fsItalic", QStringLiteral("1"))}),
                       Shadow}));
  W.Add(QStringLiteral("texture.tdat"),
        FormatIniText({Main({Key("FillMode", QStringLiteral("2")), Key("TextureFile", QStringLiteral("Data/Textures/Wood.jpg")),
                             Key("TextureScail", QStringLiteral("1.5"))}),
                       Stroke}));
  // Built without the helper, which would add the text and size keys, so a reader has to do
  // without them.
  W.Add(QStringLiteral("main.tdat"),
        FormatIniText({{QStringLiteral("Main"), {Key("FontName", QStringLiteral("DejaVu Sans Mono"))}}}));
}

// One row of the table: main calls Write with a writer made from the other two fields.
struct TSeedTarget {
  // Names both the seed folder and the dictionary, as in xml/ and xml.dict.
  const char* Name;
  // None means that no dictionary is written, so words a function gathered would be dropped.
  TSeedText Text;
  void (*Write)(TSeedWriter& W);
};

// The order matters where one row reads what another left: "presets" must stay above "ffoptions".
// The encoding must be the one in which the target's XML is stored, or the dictionary's words
// would never match its seeds.
const TSeedTarget SeedTargets[] = {
    {"xml", TSeedText::Utf8, SeedXml},
    {"container", TSeedText::Utf16, SeedContainer},
    {"packed", TSeedText::Utf8, SeedPacked},
    {"layerdoc", TSeedText::Utf8, SeedLayerDoc},
    {"clipboard", TSeedText::Utf8, SeedClipboard},
    {"paste", TSeedText::Utf16, SeedPaste},
    {"project", TSeedText::Utf16, SeedProject},
    {"autosave", TSeedText::Utf16, SeedAutosave},
    {"recent", TSeedText::None, SeedRecent},
    {"effects", TSeedText::Utf8, SeedEffects},
    {"effectpreset", TSeedText::Utf16, SeedEffectPreset},
    {"colorcorrection", TSeedText::Utf8, SeedColorCorrection},
    {"cubelut", TSeedText::None, SeedCubeLut},
    {"levelscurves", TSeedText::Utf8, SeedLevelsCurves},
    {"presets", TSeedText::Utf16, SeedPresets},
    {"preseticons", TSeedText::None, SeedPresetIcons},
    {"transitions", TSeedText::None, SeedTransitions},
    {"newcontent", TSeedText::None, SeedNewContent},
    {"ini", TSeedText::None, SeedIni},
    {"picture", TSeedText::None, SeedPicture},
    {"thumbnails", TSeedText::None, SeedDesktopThumbnails},
    {"bmpstream", TSeedText::None, SeedBmpStream},
    {"gif", TSeedText::None, SeedGif},
    {"ffoptions", TSeedText::None, SeedFFOptions},
    {"filters", TSeedText::None, SeedFilters},
    {"mediatexts", TSeedText::None, SeedMediaTexts},
    {"textstyle", TSeedText::None, SeedTextStyle},
    {"probe", TSeedText::None, SeedProbe},
    {"musiclibrary", TSeedText::None, SeedMusicLibrary},
    {"dvdfolder", TSeedText::None, SeedDVDFolder},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: tm_make_fuzz_seeds <seed folder> <dictionary folder> <source tree> <program folder>\n");
    // Status 2 marks a wrong call, 1 a seed, dictionary or document that could not be made.
    return 2;
  }
  // The slash is added here once, as everything below joins folder and name directly.
  const QString SeedRoot = QString::fromLocal8Bit(argv[1]) + u'/';
  const QString DictRoot = QString::fromLocal8Bit(argv[2]) + u'/';
  gSourceRoot = QString::fromLocal8Bit(argv[3]) + u'/';
  // Has to come before the first scratch file, image or media file: it makes the private folder
  // and starts Qt and the services the writers run on.
  FuzzInitialize(FuzzProgramServices());
  // The seeds are written once, in the order below (the probe's and the option texts' after the
  // media and the database that make them).
  gMedia = SeedRoot + QStringLiteral("media/");
  QDir().mkpath(gMedia);
  QDir().mkpath(DictRoot);
  const QString ProgramData = QString::fromLocal8Bit(argv[4]) + QStringLiteral("/Data/");
  if (!QDir().mkpath(ProgramData) || !WriteBlankLayerTemplate(ProgramData + QStringLiteral("ClearTemplate.acdt"))) {
    std::fprintf(stderr, "tm_make_fuzz_seeds: cannot write the blank layer document\n");
    return 1;
  }
  for (const TSeedTarget& T : SeedTargets) {
    TSeedWriter W(SeedRoot + QString::fromLatin1(T.Name) + u'/', T.Text);
    T.Write(W);
    // The writer has already stored its seeds at this point; only the dictionary is skipped.
    if (T.Text == TSeedText::None) continue;
    QFile D(DictRoot + QString::fromLatin1(T.Name) + QStringLiteral(".dict"));
    // Only a negative result is an error: a target with no words gives an empty dictionary and a
    // write of 0 bytes.
    if (!D.open(QIODevice::WriteOnly) || D.write(W.Dictionary()) < 0) {
      std::fprintf(stderr, "tm_make_fuzz_seeds: cannot write the dictionary of %s\n", T.Name);
      return 1;
    }
  }
  return 0;
}
