// Clips in project containers: every kind through both writers and the three readers, the child
// order, the censorship group, the layer document's text and pack, and crafted elements.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassElements.h"
#include "engine/project/SplicerClassElementsIO.h"
#include "foundation/Utils.h"
#include "foundation/ContainerFile.h"
#include "foundation/ContainerStream.h"
#include "foundation/TempManager.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/BmpStream.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPacked.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"
#include "support/TestSupport.h"
#include "support/TitleFixtures.h"

namespace {

// The two ways a clip is saved here. File goes through SaveToFile into a TProjectFile laid over a
// byte array; Stream goes through SaveToStream into a TProjectStream held in memory. The two don't
// store the same set of elements, so the expected results in the tests depend on this value.
enum class TElemWriter { File, Stream };
// Paths is LoadFromFile with an optional list of folders to search for missing media, Replacement
// is LoadFromFile with one new file name that takes the place of the stored media names, and
// Stream is LoadFromStream. Stream needs a live memory container, so it can't be paired with the
// file writer.
enum class TElemReader { Paths, Replacement, Stream };

const char* ElemWriterName(TElemWriter W) { return W == TElemWriter::File ? "file writer" : "stream writer"; }
const char* ElemReaderName(TElemReader R) {
  return R == TElemReader::Paths ? "path reader" : R == TElemReader::Replacement ? "replacement reader" : "stream reader";
}

// A written clip, ready to be read back by any reader.
struct TElemWritten {
  // ElemWrite fills one of the two members and leaves the other empty. The helpers below test
  // Memory to find out which one they were given.
  QByteArray Bytes;                        // the file container (file writer)
  std::unique_ptr<TProjectStream> Memory;  // the memory container (stream writer)
};

// Saves the clip under a parent element, "Project" or "Cut", and the clip adds its own "Item"
// there. The readers then look "Item" up by name, so the parent's name doesn't matter to them.
TElemWritten ElemWrite(TVideoItem& V, TElemWriter W) {
  TElemWritten Out;
  if (W == TElemWriter::File) {
    // The buffer points into Out.Bytes, so both it and the container are confined to this block:
    // they are gone before Out is returned. The buffer is also declared before the container,
    // which therefore never outlives its device.
    QBuffer B(&Out.Bytes);
    B.open(QIODevice::ReadWrite);
    TProjectFile F;
    F.AttachStream(&B, false, 0, false);
    V.SaveToFile(F.AddElementXML(QStringLiteral("Project")), F);
    F.FlushXML();
    F.CloseFile();
  } else {
    // The container is kept alive as an object and not reduced to bytes, because the stream reader
    // works on its element tree and on the data behind it.
    Out.Memory = std::make_unique<TProjectStream>();
    V.SaveToStream(Out.Memory->AddElementXML(QStringLiteral("Cut")), *Out.Memory);
    // The stream reader could do with the live tree, but the path and replacement readers open
    // this container's bytes, and those hold the XML only once it has been flushed.
    Out.Memory->FlushXML();
  }
  return Out;
}

// Reads the written "Item" into Target. The stream reader needs the memory container; the other
// readers open the container's bytes (a snapshot's bytes for the stream writer) as a file container.
void ElemRead(TElemWritten& In, TVideoItem& Target, TElemReader R, const QStringList* Paths = nullptr,
              const QString& NewFileName = QString()) {
  // This branch hands over the very container that was written, with no parsing in between. The
  // other readers below go through bytes and a second parse.
  if (R == TElemReader::Stream) {
    // A fatal assertion leaves only this helper, not the test that called it. The caller goes on
    // with an unread Target, so its comparisons are likely to fail as well.
    ASSERT_TRUE(In.Memory) << "the stream reader reads memory containers";
    Target.LoadFromStream(In.Memory->GetElementXML(QStringLiteral("Item")), *In.Memory);
    return;
  }
  // Works on a local byte array, whichever writer was used. Bytes, buffer and container are
  // declared in this order because each one refers to the one before it and must be destroyed
  // first.
  QByteArray Bytes = In.Memory ? In.Memory->Stream()->data() : In.Bytes;
  QBuffer B(&Bytes);
  B.open(QIODevice::ReadOnly);
  TProjectFile F;
  F.AttachStream(&B, true, 0, false);
  TElementDocXML* Item = F.GetElementXML(QStringLiteral("Item"));
  ASSERT_NE(Item, nullptr);
  // The type of the third argument picks the overload: a pointer to a folder list, which may be
  // null for no search, or a string with the replacement's name.
  if (R == TElemReader::Paths)
    Target.LoadFromFile(Item, F, Paths);
  else
    Target.LoadFromFile(Item, F, NewFileName);
  F.CloseFile();
}

// The bytes of the container document of a written clip, parsed again.
QStringList ElemChildNames(TElemWritten& In) {
  // Returns the tags of the direct children of "Item" in document order, which is what the order
  // tests compare. For a memory container it parses the flushed bytes, not the live tree. A
  // container without an "Item" gives an empty list, so a comparison fails instead of the test
  // crashing.
  QStringList Names;
  TElementDocXML* Item = nullptr;
  TProjectFile F;
  QByteArray Bytes = In.Memory ? In.Memory->Stream()->data() : In.Bytes;
  QBuffer B(&Bytes);
  B.open(QIODevice::ReadOnly);
  F.AttachStream(&B, true, 0, false);
  Item = F.GetElementXML(QStringLiteral("Item"));
  if (Item)
    for (TElementDocXML* E : Item->Elements()) Names << E->Name();
  F.CloseFile();
  return Names;
}

// Folder and Name are joined as they are, so Folder must end with a separator. A failed write is
// recorded as a test failure, but the path is still returned and the test goes on.
QString ElemFile(const QString& Folder, const QString& Name, const QByteArray& Bytes) {
  const QString Path = Folder + Name;
  EXPECT_TRUE(WriteTestFile(Path, Bytes));
  return Path;
}

// Writes a small picture in one colour. QImage chooses the format from the suffix of Name, so the
// name needs a known one such as ".png". Callers use different colours so that a comparison of
// bytes can tell one picture from another.
QString ElemPicture(const QString& Folder, const QString& Name, QColor Colour) {
  QImage I(8, 6, QImage::Format_ARGB32);
  I.fill(Colour);
  const QString Path = Folder + Name;
  EXPECT_TRUE(I.save(Path));
  return Path;
}

// The fields every kind shares, set away from a new clip's values.
void ElemFillBase(TVideoItem& V, const QString& Audio) {
  // A field that a writer or reader skips comes back with a new clip's value, so each value here
  // has to differ from that one for the loss to show. The values must also stay within the
  // readers' limits: a BlurScale of 1.5 survives, while 2.5 would be read as 1.0.
  V.SetID(42);
  V.Duration = 5400;
  V.Volume = 77;
  V.GainVolume = 2.5;
  V.Mute = true;
  V.SetBackgroundColor(0xFF102030u);
  V.SetUseBackgroundColor(true);
  V.BlurInfo = TBlurInfo{true, 7.25, 1.5, true, 200, TPoint(16, 9)};
  V.OrigSize = TPoint(640, 360);
  V.PositionInfo = TPositionInfo{2, 10, -20, 300, 200};
  V.CropInfo.FApply = true;
  V.CropInfo.AngleRotate = 90;
  // The reader keeps the crop rectangle inside its source, so this one has to fit to come back
  // unchanged: 4 + 100 = 104 is within 640 and 6 + 80 = 86 is within 360.
  V.CropInfo.X = 4;
  V.CropInfo.Y = 6;
  V.CropInfo.W = 100;
  V.CropInfo.H = 80;
  V.CropInfo.ProportionsIndex = 2;
  V.CropInfo.SrcSize = TPoint(640, 360);
  V.PanZoomInfo.Apply = true;
  // The angle brackets and the slash check that a name is escaped on its way through the XML.
  V.PanZoomInfo.PresetName = QStringLiteral("Presets/zoom <in>.pzp");
  V.PanZoomInfo.PresetIndex = 3;
  V.PanZoomInfo.TpMotion = mtBounceOut;
  // Fractions such as 0.1f have no exact binary form, and the model compares them to 17 digits, so
  // the stored text must bring back the very same float, also under a locale with a decimal comma.
  V.PanZoomInfo.RectBgn = TFloatRect(0.1f, 0.2f, 0.9f, 0.8f);
  V.PanZoomInfo.RectEnd = TFloatRect(0.25f, 0.3f, 0.75f, 0.7f);
  V.PanZoomInfo.TimeBgn = 100;
  V.PanZoomInfo.Duration = 2000;
  V.PanZoomInfo.FilterMode = fmBiLine;
  V.Transition = TTransition{5, 1500};
  // The "<" in these two texts is deliberate: a read gives "#" in its place, so this one is
  // expected back as "#Effects a=\"1\"/>". ElemExpectedDifferences makes that change in the
  // expected clip.
  V.EffectsData = QStringLiteral("<Effects a=\"1\"/>");
  V.EffectsQtData = QStringLiteral("<Qt b=\"2\"/>");
  V.UpdateVideo = TUpdateVideo{10, -5, 20, 30, true, true, 2, 1.5f, 5};
  // A kind without censorship returns null here, as a title does, and skips the whole group.
  if (V.Censors()) {
    TCensors& C = *V.Censors();
    C.AngleRotate = 90;
    C.HFlip = true;
    C.SrcSize = TPoint(640, 360);
    // AddCensorship returns the index that GetCensorArea takes. The first area is finished before
    // the second is added, so its pointer isn't used after the list has grown.
    TCensorArea* A = C.GetCensorArea(C.AddCensorship());
    A->SetMode(tcmBlur);
    A->SetShape(tcsEllipse);
    A->Color = 0xFF00FF00u;
    A->Pixelization = 12;
    A->AddKeyPoint(500);
    // The second area covers the opposite case: hidden, and emptied of the key point that a new
    // area starts with. It must come back with no points at all.
    TCensorArea* B = C.GetCensorArea(C.AddCensorship());
    B->Visible = false;
    B->ClearAll();
  }
  V.AudioList->EndFile = QStringLiteral("list-end");
  V.AudioList->AudioFiles.push_back(TAudioFile{Audio, QStringLiteral("e1"), 1000, 2500, QString()});
  // The width of 3 is what later tells a preview that was read from a fresh clip's. With 3 x 2
  // pixels the last one is (2, 1), the pixel the round trip looks at.
  V.PreviewMini().SetSize(3, 2);
  V.PreviewMini().Clear(0xFF804020u);
}

// The model of the base fields, one line each.
QStringList ElemBaseModel(const TVideoItem& V) {
  // Turns the shared fields into lines of "name=value", so that one comparison covers them all and
  // a failure prints the name of the field that differs. OrigSize and the mini preview are left to
  // the round trip itself, since what is expected of them depends on the writer and the reader.
  QStringList M;
  auto Add = [&M](const char* Name, const QString& Value) { M << QLatin1String(Name) + u'=' + Value; };
  // Seventeen significant digits tell any two different doubles apart, so equal text means equal
  // values. Flags, enums and integers pass through double too, which is exact up to 2^53.
  // QString::number ignores the locale, so the model itself doesn't change under a decimal comma.
  auto N = [](double X) { return QString::number(X, 'g', 17); };
  Add("ID", N(V.ID()));
  Add("Duration", N(V.Duration));
  Add("Volume", N(V.Volume));
  Add("GainVolume", N(V.GainVolume));
  Add("Mute", N(V.Mute));
  Add("BackgroundColor", N(V.BackgroundColor()));
  Add("UseBackgroundColor", N(V.UseBackgroundColor()));
  const TBlurInfo& B = V.BlurInfo;
  Add("Blur", QStringList{N(B.UseBackgroundBlur), N(B.BlurRadius), N(B.BlurScale), N(B.BlurFlip), N(B.BlurTransparent),
                          N(B.OutRatio.X), N(B.OutRatio.Y)}.join(u','));
  const TPositionInfo& P = V.PositionInfo;
  Add("PosInfo", QStringList{N(P.Tp), N(P.X), N(P.Y), N(P.Width), N(P.Height)}.join(u','));
  const TCropInfo& C = V.CropInfo;
  Add("Crop", QStringList{N(C.FApply), N(C.X), N(C.Y), N(C.W), N(C.H), N(C.ProportionsIndex), N(C.SrcSize.X),
                          N(C.SrcSize.Y)}.join(u','));
  const TPanZoomInfo& Z = V.PanZoomInfo;
  Add("PanZoom", QStringList{N(Z.Apply), Z.PresetName, N(Z.PresetIndex), N(Z.TpMotion), N(Z.RectBgn.Left),
                             N(Z.RectBgn.Top), N(Z.RectBgn.Right), N(Z.RectBgn.Bottom), N(Z.RectEnd.Left), N(Z.RectEnd.Top),
                             N(Z.RectEnd.Right), N(Z.RectEnd.Bottom), N(Z.TimeBgn), N(Z.Duration), N(Z.FilterMode)}
                     .join(u','));
  Add("Transition", N(V.Transition.Index) + u',' + N(V.Transition.Duration));
  Add("Effects", V.EffectsData);
  Add("EffectsQt", V.EffectsQtData);
  const TUpdateVideo& U = V.UpdateVideo;
  Add("UpdateVideo", QStringList{N(U.Brightness), N(U.Contrast), N(U.Saturation), N(U.Hue), N(U.AutoLevels),
                                 N(U.AutoContrastAndSatur), N(U.VideoStabFilter), N(U.SpeedVideo), N(U.SpeedItemIndex)}
                         .join(u','));
  Add("EndFile", V.AudioList->EndFile);
  for (const TAudioFile& F : V.AudioList->AudioFiles)
    Add("Audio", QStringList{F.FileName, F.EndFile, N(F.TimeStart), N(F.TimeLength)}.join(u','));
  // This line has to stay last: ElemRoundTripTable takes it off with removeLast for a title read
  // by the stream reader. Add new fields above it.
  Add("LayersData", V.LayersData);
  return M;
}

// The kind's own fields; pictures by their bytes, since readers extract them into new files.
QStringList ElemKindModel(const TVideoItem& V) {
  // The values carry no names here, so a mismatch is found by its position in the list. Video and
  // photo files are compared by path because the containers store only their names.
  QStringList M;
  auto N = [](double X) { return QString::number(X, 'g', 17); };
  // Base64 turns a picture's bytes into plain text that can be compared and printed. An empty file
  // name gives an empty string, so a clip without a picture doesn't try to read one.
  auto Bytes = [](const QString& F) { return F.isEmpty() ? QString() : QString::fromLatin1(ReadTestFile(F).toBase64()); };
  if (auto* F = dynamic_cast<const TVideoItemFile*>(&V)) {
    M << F->VideoFile << N(F->CutBegin) << N(F->CutEnd) << N(F->FFileDuration) << N(F->VideoSize.X) << N(F->VideoSize.Y)
      << N(F->DARUserInfo.X) << N(F->DARUserInfo.Y) << N(F->isDVD) << F->DVDFolder << F->DVDDisc
      << N(F->FAudioStreamCount) << N(F->AudioStreamIndex) << N(F->MetaInfo.AngleRotate) << N(F->FrameRate.num)
      << N(F->FrameRate.den) << N(F->FFrameDuration);
  } else if (auto* P = dynamic_cast<const TVideoItemPhoto*>(&V)) {
    M << P->PhotoFile << N(P->PhotoSize.X) << N(P->PhotoSize.Y);
  } else if (auto* S = dynamic_cast<const TVideoItemSlide*>(&V)) {
    M << Bytes(S->SlideFile) << Bytes(S->PathImage) << S->NameImage << N(S->SlideSize.X) << N(S->SlideSize.Y);
  } else if (auto* T = dynamic_cast<const TVideoItemTitles*>(&V)) {
    M << T->NameImage << N(T->TitleSize.X) << N(T->TitleSize.Y);
  }
  return M;
}

// A source clip of Kind with every field set, its media in Folder.
std::unique_ptr<TVideoItem> ElemSource(TVideoItemType Kind, const QString& Folder) {
  // Each call writes the media again under the same names in Folder, so sources made one after
  // another start from the same files. Folder must end with a separator.
  auto V = CreateVideoItem(Kind);
  ElemFillBase(*V, ElemFile(Folder, QStringLiteral("a.mp3"), "audio"));
  if (auto* F = dynamic_cast<TVideoItemFile*>(V.get())) {
    F->VideoFile = ElemFile(Folder, QStringLiteral("v.mp4"), "video");
    F->CutBegin = 300;
    F->CutEnd = 4000;
    // Deliberately not Duration times 1000, which would be 5400000. A reader that worked the file
    // duration out from "Duration" instead of reading "FileDuration" would lose the last 321.
    F->FFileDuration = 5400321;
    F->VideoSize = TFloatPoint(1280, 720);
    F->DARUserInfo = TPoint(16, 9);
    F->isDVD = true;
    F->DVDFolder = QStringLiteral("VIDEO_TS");
    F->DVDDisc = QStringLiteral("DISC");
    F->FAudioStreamCount = 2;
    F->AudioStreamIndex = 1;
    F->MetaInfo.AngleRotate = 180;
    F->FrameRate = AVRational{30000, 1001};
    // No element stores the frame duration; the reader derives it from the frame rate. The model
    // compares all 17 digits, so this has to be computed so that it rounds the same way: a
    // rearranged formula could differ in the last bit.
    F->FFrameDuration = 1000.0 / (30000.0 / 1001.0);
  } else if (auto* P = dynamic_cast<TVideoItemPhoto*>(V.get())) {
    P->PhotoFile = ElemPicture(Folder, QStringLiteral("photo.png"), Qt::red);
    P->PhotoSize = TPoint(800, 600);
  } else if (auto* S = dynamic_cast<TVideoItemSlide*>(V.get())) {
    S->SlideFile = ElemPicture(Folder, QStringLiteral("slide.png"), Qt::green);
    S->PathImage = ElemPicture(Folder, QStringLiteral("fill.png"), Qt::blue);
    // A wrong name on purpose. The stored name is taken from the end of PathImage, so "fill.png"
    // is expected back, and "stale.png" would mean that the field itself had been written.
    S->NameImage = QStringLiteral("stale.png");
    S->SlideSize = TPoint(720, 408);
  } else if (auto* T = dynamic_cast<TVideoItemTitles*>(V.get())) {
    // A title's pictures live in its work folder.
    T->TitleFile = ElemPicture(T->PlxTempDir(), QStringLiteral("title.png"), Qt::yellow);
    T->PathImage = ElemPicture(T->PlxTempDir(), QStringLiteral("tfill.png"), Qt::cyan);
    T->TitleSize = TPoint(1920, 1080);
    T->TitleTemplateFile = T->PlxTempDir() + QStringLiteral("title.acdt");
  }
  return V;
}

// What a read gives where the model differs by design from the source.
void ElemExpectedDifferences(TVideoItem& Expected, const TVideoItem& Fresh, TElemWriter W, TElemReader R,
                             const QString& NewFileName) {
  // The list's own end file is read only from "Item"; the writers put it inside "AudioList".
  Expected.AudioList->EndFile.clear();
  // Effects texts keep the "#" that stands for "<".
  Expected.EffectsData.replace(u'<', u'#');
  Expected.EffectsQtData.replace(u'<', u'#');
  if (W == TElemWriter::Stream) Expected.CropInfo.AngleRotate = Fresh.CropInfo.AngleRotate;
  // The replacement reader gives each audio entry the new file's name as well, while the entry's
  // times and its own end file still come from the container.
  if (R == TElemReader::Replacement)
    for (TAudioFile& F : Expected.AudioList->AudioFiles) F.FileName = NewFileName;
  if (auto* F = dynamic_cast<TVideoItemFile*>(&Expected)) {
    // The file writer stores no "AudioStreamCount", so after a read the count is 0 and not the
    // source's 2.
    if (W == TElemWriter::File) F->FAudioStreamCount = 0;
    if (R == TElemReader::Replacement) F->VideoFile = NewFileName;
  }
  if (auto* P = dynamic_cast<TVideoItemPhoto*>(&Expected))
    if (R == TElemReader::Replacement) P->PhotoFile = NewFileName;
  if (auto* S = dynamic_cast<TVideoItemSlide*>(&Expected)) S->NameImage = QStringLiteral("fill.png");
  if (auto* T = dynamic_cast<TVideoItemTitles*>(&Expected)) T->NameImage = QStringLiteral("tfill.png");
}

// Runs 4 kinds through 5 pairs of writer and reader: 2 x 3, less the file writer with the stream
// reader. That makes 20 round trips. Two tests share it, one of them under another numeric locale.
void ElemRoundTripTable() {
  const QString Folder = MakeTestDir(QStringLiteral("elem-roundtrip"));
  // The replacement has to exist on disk: with a missing one the reader empties the audio list,
  // and the expected entries would not be there.
  const QString Replacement = ElemFile(Folder, QStringLiteral("replacement.mp4"), "new");
  for (TVideoItemType Kind : {tiVideo, tiPhoto, tiSlide, tiTitle})
    for (TElemWriter W : {TElemWriter::File, TElemWriter::Stream})
      for (TElemReader R : {TElemReader::Paths, TElemReader::Replacement, TElemReader::Stream}) {
        if (R == TElemReader::Stream && W == TElemWriter::File) continue;  // memory containers only
        SCOPED_TRACE(testing::Message() << "kind " << Kind << ", " << ElemWriterName(W) << ", " << ElemReaderName(R));
        auto Source = ElemSource(Kind, Folder);
        TElemWritten Written = ElemWrite(*Source, W);
        auto Target = CreateVideoItem(Kind);
        // No folder list is passed, since the source's media still exist at their stored paths.
        // The replacement's name is always passed, but only the replacement reader looks at it.
        ElemRead(Written, *Target, R, nullptr, Replacement);

        // A new clip supplies the expected value wherever a field doesn't travel through the
        // container.
        auto Fresh = CreateVideoItem(Kind);
        // Changes Source in place into what the read should have given. It must come after the
        // write, and Source must not be written again afterwards.
        ElemExpectedDifferences(*Source, *Fresh, W, R, Replacement);
        // The replacement reader doesn't read the own fields of a slide or a title, so those must
        // still equal a new clip's. Their base fields are compared as usual.
        const bool KindIgnored = R == TElemReader::Replacement && (Kind == tiSlide || Kind == tiTitle);
        QStringList Want = ElemBaseModel(*Source), Got = ElemBaseModel(*Target);
        // A pasted title redraws its picture and takes the document's text back from its pack.
        if (Kind == tiTitle && R == TElemReader::Stream) {
          // Takes off LayersData, the last line of the model, on both sides so that the two lists
          // still line up.
          Want.removeLast();
          Got.removeLast();
        }
        EXPECT_EQ(Got, Want);
        EXPECT_EQ(ElemKindModel(*Target), KindIgnored ? ElemKindModel(*Fresh) : ElemKindModel(*Source));
        if (Source->Censors()) {
          EXPECT_TRUE(Target->Censors()->IsEqual(Source->Censors()));
        }
        // The original size and the mini preview travel only in memory containers.
        const bool Memory = W == TElemWriter::Stream;
        // The original size needs both a memory container and the stream reader, so 640 is
        // expected from that pair alone. The mini preview below comes back with any reader as long
        // as the container was written in memory.
        EXPECT_EQ(Target->OrigSize.X, Memory && R == TElemReader::Stream ? 640 : Fresh->OrigSize.X);
        EXPECT_EQ(Target->PreviewMini().Width(), Memory ? 3 : Fresh->PreviewMini().Width());
        if (Memory) {
          EXPECT_EQ(Target->PreviewMini().Pixel(2, 1), 0xFF804020u);
        }
      }
}

}  // namespace

TEST(ClipElements, EveryKindRoundTripsThroughEveryWriterAndReader) { ElemRoundTripTable(); }

// Repeats the whole table while the C library writes decimals with a comma. Numbers such as the
// gain of 2.5 must still be stored and parsed in one fixed form.
TEST(ClipElements, RoundTripsUnderACommaLocale) {
  // The locale is switched for as long as this object lives, so it must stay in scope until the
  // table is done. A machine without the locale skips the test.
  TScopedNumericLocale Locale("ru_RU.UTF-8");
  if (!Locale.Ok()) GTEST_SKIP() << "no ru_RU.UTF-8 locale";
  ElemRoundTripTable();
}

// Pins the order of the tags under "Item" for each kind and writer. The expected lists are built
// from a shared base by removing and inserting tags, so a change to a base field is made in one
// place and reaches every kind.
TEST(ClipElements, ChildOrderOfEachKind) {
  const QString Folder = MakeTestDir(QStringLiteral("elem-order"));
  const QStringList Base{"VideoItem", "VideoItemStream", "ID", "Duration", "Volume", "GainVolume", "Mute",
                         "BackgroundColor", "UseBackgroundColor", "UseBackgroundBlur", "BlurRadius", "BlurScale",
                         "BlurFlip", "BlurTransparent", "BlurRatio_X", "BlurRatio_Y", "PosInfo", "CropInfo", "PanZoom",
                         "TransitionIndex", "TransitionDuration", "Effects", "EffectsQt", "EffectBrightness",
                         "EffectContrast", "EffectSaturation", "EffectHue", "EffectAutoLevels", "EffectAutoContrast",
                         "VideoStabFilter", "SpeedEffect", "CensorsData", "AudioList", "TypeItem"};
  const QStringList Video{"FileName", "CutBegin", "CutEnd", "Duration", "FileDuration", "Width", "Height", "DARUserInfo",
                          "isDVD", "DVDFolder", "DVDDisc", "AudioStreamIndex", "MetaInfo_AngleRotate", "FrameRate"};
  QStringList VideoBase = Base;
  // A video has a single "Duration", and it stands among the kind's own tags after "CutEnd". The
  // base position is therefore taken out, or the tag would be expected twice.
  VideoBase.removeOne(QStringLiteral("Duration"));
  QStringList TitleBase = Base;
  // With the file writer a title's document and its pack come after the base fields, not at the
  // front, and a title has no censorship group.
  TitleBase.removeOne(QStringLiteral("VideoItem"));
  TitleBase.removeOne(QStringLiteral("VideoItemStream"));
  TitleBase.removeOne(QStringLiteral("CensorsData"));
  // The tags are compared letter for letter with what the writers store, so spellings such as
  // "PhotoHeigth" belong to the format and have to stay as they are.
  const std::pair<TVideoItemType, QStringList> Table[] = {
      {tiVideo, VideoBase + Video},
      {tiPhoto, Base + QStringList{"FileName", "PhotoWidth", "PhotoHeigth"}},
      {tiSlide, Base + QStringList{"SlideFile", "PathImage", "NameImage", "SlideWidth", "SlideHeigth"}},
      {tiTitle, TitleBase + QStringList{"VideoItem", "VideoItemStream", "StreamFlag", "TitleFile", "PathImage", "NameImage",
                                        "TitleWidth", "TitleHeigth"}},
  };
  for (const auto& [Kind, Expected] : Table) {
    SCOPED_TRACE(testing::Message() << "kind " << Kind);
    auto V = ElemSource(Kind, Folder);
    TElemWritten File = ElemWrite(*V, TElemWriter::File);
    EXPECT_EQ(ElemChildNames(File), Expected);
    // The stream writer: no crop angle, the original size after the blur ratio, the stream count of a
    // video, the mini preview at the end; a title keeps its document in the base position.
    QStringList Stream = Kind == tiTitle ? Base : Expected;
    // The list starts again from Base and not from TitleBase, because the stream writer puts a
    // title's "VideoItem" and "VideoItemStream" at the front as for the other kinds.
    if (Kind == tiTitle) {
      Stream.removeOne(QStringLiteral("CensorsData"));
      Stream << QStringList{"StreamFlag", "TitleFile", "PathImage", "NameImage", "TitleWidth", "TitleHeigth"};
    }
    // Each insertion finds its place by a neighbouring tag and not by a number, so these steps
    // don't depend on one another and go on working when the base list grows.
    if (Kind == tiVideo) Stream.insert(Stream.indexOf(QStringLiteral("AudioStreamIndex")), QStringLiteral("AudioStreamCount"));
    Stream.insert(Stream.indexOf(QStringLiteral("BlurRatio_Y")) + 1, QStringLiteral("OrigSize"));
    // "TypeItem" closes the base fields, so the preview stands before the kind's own tags. For a
    // photo the sequence runs AudioList, TypeItem, PreviewMini, FileName.
    Stream.insert(Stream.indexOf(QStringLiteral("TypeItem")) + 1, QStringLiteral("PreviewMini"));
    TElemWritten Memory = ElemWrite(*V, TElemWriter::Stream);
    EXPECT_EQ(ElemChildNames(Memory), Stream);
  }
}

// ---- Crafted elements ----

namespace {

// Reads an "Item" that Fill writes into a file container, with the path reader (or the replacement
// reader when NewFileName is given).
template <class TFill>
void ElemReadCrafted(TVideoItem& V, TFill Fill, const QStringList* Paths = nullptr, const QString* NewFileName = nullptr) {
  // Fill receives the open container and its "Item" and can store values that no writer would
  // produce. The finished bytes are then opened as a new container, so the reader sees parsed data
  // and not the elements Fill made.
  QByteArray Bytes;
  {
    // The inner block ends the writing container and its buffer before the same bytes are opened
    // again for reading.
    QBuffer B(&Bytes);
    B.open(QIODevice::ReadWrite);
    TProjectFile F;
    F.AttachStream(&B, false, 0, false);
    Fill(F, F.AddElementXML(QStringLiteral("Item")));
    F.FlushXML();
    F.CloseFile();
  }
  QBuffer B(&Bytes);
  B.open(QIODevice::ReadOnly);
  TProjectFile F;
  F.AttachStream(&B, true, 0, false);
  // "Item" was added without a parent and is therefore the root here, unlike in ElemWrite, where
  // it lies under another element.
  ASSERT_NE(F.GetRoot(), nullptr);
  // A pointer tells "no replacement given" from a replacement whose name is empty.
  if (NewFileName)
    V.LoadFromFile(F.GetRoot(), F, *NewFileName);
  else
    V.LoadFromFile(F.GetRoot(), F, Paths);
  F.CloseFile();
}

// The same through a memory container and the stream reader.
template <class TFill>
void ElemReadCraftedStream(TVideoItem& V, TFill Fill) {
  // Nothing is flushed or parsed again: the reader gets the same live elements that Fill has just
  // added, from the same container.
  TProjectStream S;
  TElementDocXML* Item = S.AddElementXML(QStringLiteral("Item"));
  Fill(S, Item);
  V.LoadFromStream(Item, S);
}

template <class TDoc>
void ElemWriteBytes(TDoc& D, TElementDocXML* E, const QString& Tag, QByteArray Bytes) {
  // Bytes is taken by value because QBuffer needs an array it may change. The buffer starts at
  // position 0, so the whole array is stored under Tag.
  QBuffer B(&Bytes);
  B.open(QIODevice::ReadOnly);
  D.WriteStream(E, Tag, &B);
}

// One stored key point.
QByteArray ElemPointRecord(int64_t Time, uint8_t Visible, float L, float T, float R, float B, int32_t Size = 25) {
  // The record is 8 bytes of time, 1 byte for visible and four floats at offsets 9, 13, 17 and 21,
  // which ends at 25. A larger Size leaves 0x7F in the extra bytes, so a reader that steps by the
  // wrong length picks up values that are plainly wrong. A smaller Size cuts the record off.
  QByteArray Out(Size, '\x7F');
  char Head[25];
  qToLittleEndian<int64_t>(Time, Head);
  Head[8] = char(Visible);
  const float Sides[4] = {L, T, R, B};
  for (int i = 0; i < 4; ++i) qToLittleEndian<float>(Sides[i], Head + 9 + 4 * i);
  std::memcpy(Out.data(), Head, size_t(std::min(Size, 25)));
  return Out;
}

// Large enough that a loop running to this count would never end, and that multiplying it by a
// record size overflows 64 bits. Tests using it pass only if the reader is bounded by the data
// that is there.
constexpr int64_t ElemHuge = int64_t(1) << 62;

}  // namespace

// Checks the stored bytes against ElemPointRecord, which builds them independently of the writer,
// and then the order of the group's tags. Containers already saved depend on this layout.
TEST(ClipElements, CensorshipRecordsAreTwentyFiveLittleEndianBytes) {
  TVideoItemPhoto V;
  TCensorArea* A = V.Censors()->GetCensorArea(V.Censors()->AddCensorship());
  // All eight bytes of this time differ, so a swapped or shifted byte order can't go unnoticed:
  // little endian stores 08 first and 01 last.
  A->GetCensorKeyPoint(0)->Time = 0x0102030405060708;
  A->GetCensorKeyPoint(0)->Rect = TFloatRect(0.25f, 0.5f, 0.75f, 1.0f);
  // Select is set but must not be stored. The record still has 25 bytes and equals one built
  // without it.
  A->GetCensorKeyPoint(0)->Select = true;
  TProjectStream S;
  WriteCensorsGroup(S, S.AddElementXML(QStringLiteral("R")), *V.Censors(), true);
  QByteArray Stored;
  QBuffer B(&Stored);
  B.open(QIODevice::ReadWrite);
  TElementDocXML* Area = S.GetElementXML(QStringLiteral("CensorsAreaData_0"), S.GetElementXML(QStringLiteral("CensorsData")));
  ASSERT_EQ(S.ReadStream(Area, QStringLiteral("StreamPointData"), &B), 25);
  EXPECT_EQ(Stored, ElemPointRecord(0x0102030405060708, 1, 0.25f, 0.5f, 0.75f, 1.0f));
  QStringList Names;
  for (TElementDocXML* E : S.GetElementXML(QStringLiteral("CensorsData"))->Elements()) Names << E->Name();
  EXPECT_EQ(Names, (QStringList{"AngleRotate", "VFlip", "HFlip", "SrcSizeX", "SrcSizeY", "AreaCount", "AreaDataSize",
                                "CensorsAreaData_0"}));
}

// Each case writes a "CensorsData" group by hand, reads it into a photo that already has an area,
// and checks what the list holds afterwards.
TEST(ClipElements, CensorshipGroupEdgeCases) {
  struct TCase {
    const char* What;
    std::function<void(TProjectStream&, TElementDocXML*)> Fill;
    std::function<void(const TCensors&)> Check;
  };
  // Writes one numbered area. AID is 77 each time, so a reader that took it over would show up in
  // the IDs. With empty Bytes the point stream is left out altogether, which isn't the same as
  // storing an empty one.
  auto Area = [](TProjectStream& S, TElementDocXML* G, int N, int64_t Points, const QByteArray& Bytes) {
    TElementDocXML* E = S.AddElementXML(QStringLiteral("CensorsAreaData_") + QString::number(N), G);
    S.WriteInteger(E, QStringLiteral("AID"), 77);
    S.WriteInteger(E, QStringLiteral("PointCount"), Points);
    if (!Bytes.isEmpty()) ElemWriteBytes(S, E, QStringLiteral("StreamPointData"), Bytes);
  };
  // The two points differ in time, visibility and rectangle, so a test can tell which record a
  // value came from.
  const QByteArray P1 = ElemPointRecord(100, 1, 0.1f, 0.2f, 0.3f, 0.4f), P2 = ElemPointRecord(200, 0, 0.5f, 0.5f, 0.6f, 0.7f);
  const TCase Cases[] = {
      {"areas 0 and 2 present, 1 missing: two areas numbered 1 and 2, AID ignored",
       [&](TProjectStream& S, TElementDocXML* G) {
         // The count covers the numbers 0 to 2, and number 1 has no element. The gap is passed
         // over and doesn't end the reading, and the IDs follow the order in which areas are
         // found.
         S.WriteInteger(G, QStringLiteral("AreaCount"), 3);
         Area(S, G, 0, 1, P1);
         Area(S, G, 2, 0, {});
       },
       [](const TCensors& C) {
         ASSERT_EQ(C.Count(), 2);
         EXPECT_EQ(C.GetCensorArea(0)->ID(), 1);
         EXPECT_EQ(C.GetCensorArea(1)->ID(), 2);
         EXPECT_EQ(C.GetCensorArea(0)->Count(), 1);
         EXPECT_EQ(int64_t(C.GetCensorArea(0)->GetCensorKeyPoint(0)->Time), 100);
         // "PointCount" 0: not even the point a new area starts with.
         EXPECT_EQ(C.GetCensorArea(1)->Count(), 0);
       }},
      {"a record size of 30 keeps the records aligned",
       [&](TProjectStream& S, TElementDocXML* G) {
         S.WriteInteger(G, QStringLiteral("AreaCount"), 1);
         S.WriteInteger(G, QStringLiteral("AreaDataSize"), 30);
         // Two records of 30 bytes make 60, and the second starts at byte 30. Steps of 25 would
         // begin it inside the 0x7F filling and give a wrong time.
         Area(S, G, 0, 2, ElemPointRecord(100, 1, 0.1f, 0.2f, 0.3f, 0.4f, 30) + ElemPointRecord(200, 0, 0.5f, 0.5f, 0.6f, 0.7f, 30));
       },
       [](const TCensors& C) {
         ASSERT_EQ(C.Count(), 1);
         const TCensorArea* A = C.GetCensorArea(0);
         ASSERT_EQ(A->Count(), 2);
         EXPECT_EQ(int64_t(A->GetCensorKeyPoint(1)->Time), 200);
         EXPECT_FALSE(A->GetCensorKeyPoint(1)->Visible);
         const TFloatRect R = A->GetCensorKeyPoint(1)->Rect;
         // Bottom is the last of the stored values, so it shows that the record was read right up
         // to its end.
         EXPECT_EQ(R.Bottom, 0.7f);
       }},
      {"a short last record keeps the defaults of an appended point",
       [&](TProjectStream& S, TElementDocXML* G) {
         S.WriteInteger(G, QStringLiteral("AreaCount"), 1);
         // 25 + 4 = 29 bytes are stored while the count says 5. The bytes decide: one whole record
         // and the start of a second, so two points and not five.
         Area(S, G, 0, 5, P1 + P2.left(4));
       },
       [](const TCensors& C) {
         const TCensorArea* A = C.GetCensorArea(0);
         ASSERT_EQ(A->Count(), 2);
         const TFloatRect R = A->GetCensorKeyPoint(1)->Rect;
         EXPECT_EQ(R.Left, 0.1f);  // the previous point's rectangle
         EXPECT_TRUE(A->GetCensorKeyPoint(1)->Visible);
         EXPECT_EQ(int64_t(A->GetCensorKeyPoint(1)->Time), 200);  // the 4 bytes present: 200's low bytes
       }},
      {"a record size below 1 reads no point",
       [&](TProjectStream& S, TElementDocXML* G) {
         S.WriteInteger(G, QStringLiteral("AreaCount"), 1);
         S.WriteInteger(G, QStringLiteral("AreaDataSize"), 0);
         Area(S, G, 0, 1, P1);
       },
       [](const TCensors& C) { EXPECT_EQ(C.GetCensorArea(0)->Count(), 0); }},
      {"counts of 2^62 end at once",
       [&](TProjectStream& S, TElementDocXML* G) {
         S.WriteInteger(G, QStringLiteral("AreaCount"), ElemHuge);
         S.WriteInteger(G, QStringLiteral("AreaDataSize"), ElemHuge);
         // The area claims 2^62 points but holds 50 bytes. At 25 bytes a record that makes two
         // points, and the area after it has no stream and gets none.
         Area(S, G, 0, ElemHuge, P1 + P2);
         Area(S, G, 1, ElemHuge, {});
       },
       [](const TCensors& C) {
         ASSERT_EQ(C.Count(), 2);
         // An unreadable record size reads as 25.
         EXPECT_EQ(C.GetCensorArea(0)->Count(), 2);
         EXPECT_EQ(C.GetCensorArea(1)->Count(), 0);
       }},
      {"values outside their limits read as a new area's",
       [&](TProjectStream& S, TElementDocXML* G) {
         S.WriteInteger(G, QStringLiteral("AreaCount"), 1);
         // Every value below lies outside its range, and each is replaced by what a new area or
         // list holds. The source size goes to -1 and the pixelization of 256 goes to 25, so
         // neither is moved to the nearest limit.
         S.WriteInteger(G, QStringLiteral("SrcSizeX"), 100000);
         TElementDocXML* E = S.AddElementXML(QStringLiteral("CensorsAreaData_0"), G);
         S.WriteInteger(E, QStringLiteral("APixelization"), 256);
         S.WriteInteger(E, QStringLiteral("AMode"), 3);
         S.WriteInteger(E, QStringLiteral("AShape"), -1);
         S.WriteInteger(E, QStringLiteral("AColor"), int64_t(1) << 33);
       },
       [](const TCensors& C) {
         EXPECT_EQ(C.SrcSize.X, -1);
         const TCensorArea* A = C.GetCensorArea(0);
         EXPECT_EQ(A->Pixelization, 25);
         EXPECT_EQ(A->Mode(), tcmMosaic);
         EXPECT_EQ(A->Shape(), tcsRect);
         EXPECT_EQ(A->Color, 0u);
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TVideoItemPhoto V;
    // An area is there before the read. The counts the cases expect don't include it, so they also
    // show that reading replaces the list and doesn't add to it.
    V.Censors()->AddCensorship();
    ElemReadCraftedStream(V, [&](TProjectStream& S, TElementDocXML* Item) {
      C.Fill(S, S.AddElementXML(QStringLiteral("CensorsData"), Item));
    });
    C.Check(*V.Censors());
  }
  // No "CensorsData": the areas go, the orientation stays.
  TVideoItemPhoto V;
  V.Censors()->AngleRotate = 90;
  V.Censors()->AddCensorship();
  ElemReadCraftedStream(V, [](TProjectStream&, TElementDocXML*) {});
  EXPECT_EQ(V.Censors()->Count(), 0);
  EXPECT_EQ(V.Censors()->AngleRotate, 90);
}

// Reads an empty "Item" to pin what each reader does with fields that have no element. Some are
// reset, some keep the clip's value, and the blur radius gets a different default from each
// reader.
TEST(ClipElements, BaseDefaultsThatDifferByReader) {
  TVideoItemPhoto Path, Stream;
  // These are set first so that a reset can be told from a field left alone. After the read the
  // switches are off, yet the crop's X of 5 and the preset index of 4 are still there.
  Path.PositionInfo.Tp = 2;
  Path.CropInfo.FApply = true;
  Path.CropInfo.X = 5;
  Path.PanZoomInfo.Apply = true;
  Path.PanZoomInfo.PresetIndex = 4;
  Path.LayersData = QStringLiteral("old");
  ElemReadCrafted(Path, [](TProjectFile&, TElementDocXML*) {});
  // The path reader falls back to 6 and the stream reader, checked at the end, to 15. Making the
  // two agree would change how containers without this element are read.
  EXPECT_EQ(Path.BlurInfo.BlurRadius, 6.0);
  EXPECT_EQ(Path.PositionInfo.Tp, 0);
  EXPECT_FALSE(Path.CropInfo.FApply);
  EXPECT_EQ(Path.CropInfo.X, 5);
  EXPECT_FALSE(Path.PanZoomInfo.Apply);
  EXPECT_EQ(Path.PanZoomInfo.PresetIndex, 4);
  EXPECT_EQ(Path.LayersData, QString());
  EXPECT_EQ(Path.UpdateVideo.SpeedItemIndex, 3);
  ElemReadCraftedStream(Stream, [](TProjectStream&, TElementDocXML*) {});
  EXPECT_EQ(Stream.BlurInfo.BlurRadius, 15.0);
}

TEST(ClipElements, ValuesOutsideTheirLimitsReadAsDefaults) {
  // One value written as text under one tag. Group is the element around the tag, or null when the
  // tag stands directly under "Item". Field returns a double so that integers, floats and 64-bit
  // times fit the same table.
  struct TCase {
    const char* Group;
    const char* Tag;
    QString Text;
    std::function<double(const TVideoItemFile&)> Field;
    double Expected;
  };
  const QString Huge = QString::number(ElemHuge);
  // Several values lie just past a limit, such as 65536 or 16385. A rejected value gives way to
  // the default and not to the nearest allowed one: a Width of 16385 reads as 0, and a crop W of
  // -2 reads as -1.
  const TCase Cases[] = {
      {nullptr, "Volume", "129", [](const TVideoItemFile& V) { return V.Volume; }, 128},
      {nullptr, "GainVolume", "7", [](const TVideoItemFile& V) { return V.GainVolume; }, 1.0},
      {nullptr, "GainVolume", "nan", [](const TVideoItemFile& V) { return V.GainVolume; }, 1.0},
      {nullptr, "BlurScale", "2.5", [](const TVideoItemFile& V) { return V.BlurInfo.BlurScale; }, 1.0},
      {nullptr, "BlurRadius", "-3", [](const TVideoItemFile& V) { return V.BlurInfo.BlurRadius; }, 6.0},
      {nullptr, "BlurRatio_X", "20000", [](const TVideoItemFile& V) { return V.BlurInfo.OutRatio.Y; }, -1},
      {nullptr, "Duration", Huge, [](const TVideoItemFile& V) { return double(V.Duration); }, 7000},
      {nullptr, "TransitionDuration", "-1", [](const TVideoItemFile& V) { return V.Transition.Duration; }, 2000},
      {nullptr, "ID", "2147483648", [](const TVideoItemFile& V) { return V.ID(); }, -1},
      {nullptr, "NumberToReplace", "65536", [](const TVideoItemFile& V) { return V.NumberToReplace; }, 0},
      {nullptr, "CutEnd", Huge, [](const TVideoItemFile& V) { return double(V.CutEnd); }, 7000},
      {nullptr, "Width", "16385", [](const TVideoItemFile& V) { return V.VideoSize.X; }, 0},
      {nullptr, "FileDuration", "-5", [](const TVideoItemFile& V) { return double(V.FFileDuration); }, -1},
      {"SpeedEffect", "SpeedVideo", "0.2", [](const TVideoItemFile& V) { return V.UpdateVideo.SpeedVideo; }, 1.0},
      {"SpeedEffect", "SpeedItemIndex", "15", [](const TVideoItemFile& V) { return V.UpdateVideo.SpeedItemIndex; }, 3},
      {"PosInfo", "Width", "20000", [](const TVideoItemFile& V) { return V.PositionInfo.Width; }, 0},
      {"CropInfo", "W", "-2", [](const TVideoItemFile& V) { return V.CropInfo.W; }, -1},
      {"CropInfo", "SrcWidth", "99999", [](const TVideoItemFile& V) { return V.CropInfo.SrcSize.X; }, 0},
      {"DARUserInfo", "X", "17", [](const TVideoItemFile& V) { return V.DARUserInfo.X; }, 0},
      {"FrameRate", "Num", "-25", [](const TVideoItemFile& V) { return V.FrameRate.num; }, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Tag << " = " << C.Text.toStdString());
    TVideoItemFile V;
    ElemReadCrafted(V, [&](TProjectFile& F, TElementDocXML* Item) {
      TElementDocXML* Parent = C.Group ? F.AddElementXML(QLatin1String(C.Group), Item) : Item;
      // The ratio is a pair, so a valid Y is written too. The expected 0 is then due to the X of
      // 17 and not to a missing half.
      if (QLatin1String(C.Group ? C.Group : "") == QLatin1String("DARUserInfo")) F.WriteInteger(Parent, QStringLiteral("Y"), 1);
      // Written as a string so that texts such as "nan" or 2^62 reach the reader's own parsing
      // unchanged.
      F.WriteString(Parent, QLatin1String(C.Tag), C.Text);
    });
    EXPECT_EQ(C.Field(V), C.Expected);
  }
  // The crop rectangle stays inside its source.
  TVideoItemFile V;
  // 600 + 100 = 700 would run past the source width of 640. The test pins only that the right edge
  // ends at 640, not whether X or W gives way.
  ElemReadCrafted(V, [](TProjectFile& F, TElementDocXML* Item) {
    TElementDocXML* G = F.AddElementXML(QStringLiteral("CropInfo"), Item);
    F.WriteInteger(G, QStringLiteral("X"), 600);
    F.WriteInteger(G, QStringLiteral("W"), 100);
    F.WriteInteger(G, QStringLiteral("SrcWidth"), 640);
  });
  EXPECT_EQ(V.CropInfo.X + V.CropInfo.W, 640);
}

// Covers what a video derives when elements are missing, and how lost media are searched for. The
// same filled element is read as a video, as a video waiting to be replaced and as a photo.
TEST(ClipElements, VideoAndPhotoKindEdgeCases) {
  const QString Folder = MakeTestDir(QStringLiteral("elem-kind"));
  const QString First = MakeTestDir(QStringLiteral("elem-first")), Second = MakeTestDir(QStringLiteral("elem-second"));
  ElemFile(Second, QStringLiteral("clip.mp4"), "v");
  ElemFile(Second, QStringLiteral("song.mp3"), "a");
  // Only the last folder holds the files. The search must get past an empty entry and a folder
  // without a match before it finds them.
  const QStringList Paths{QString(), First, Second};
  const QString Missing = QStringLiteral("/nowhere/clip.mp4");
  // File duration from "Duration"; frame duration from the frame rate.
  const std::tuple<const char*, int64_t, int64_t> Durations[] = {{"5", 5, 5000}, {nullptr, 0, -1}, {"0", 0, 0}};
  for (const auto& [Text, Unused, Expected] : Durations) {
    TVideoItemFile V;
    // Text is captured by its own initialiser because, before C++20, a lambda can't capture a
    // structured binding directly.
    ElemReadCrafted(V, [&, Text = Text](TProjectFile& F, TElementDocXML* Item) {
      if (Text) F.WriteString(Item, QStringLiteral("Duration"), QLatin1String(Text));
    });
    EXPECT_EQ(V.FFileDuration, Expected) << (Text ? Text : "none");
    (void)Unused;
  }
  TVideoItemFile Rate;
  ElemReadCrafted(Rate, [](TProjectFile& F, TElementDocXML* Item) {
    TElementDocXML* G = F.AddElementXML(QStringLiteral("FrameRate"), Item);
    F.WriteInteger(G, QStringLiteral("Num"), 30000);
    F.WriteInteger(G, QStringLiteral("Den"), 1001);
  });
  // 1000 / (30000 / 1001) is about 33.3667 milliseconds a frame.
  EXPECT_NEAR(Rate.FrameDuration(), 33.3667, 1e-4);
  // A denominator of 0 must not be divided by. The 12 set here shows that the clip then keeps the
  // frame duration it had.
  Rate.FFrameDuration = 12;
  ElemReadCrafted(Rate, [](TProjectFile& F, TElementDocXML* Item) {
    TElementDocXML* G = F.AddElementXML(QStringLiteral("FrameRate"), Item);
    F.WriteInteger(G, QStringLiteral("Num"), 25);
    F.WriteInteger(G, QStringLiteral("Den"), 0);
  });
  EXPECT_EQ(Rate.FrameDuration(), 12);
  // Missing media: looked for in the folders, except a video waiting to be replaced; audio entries
  // found in the second folder take it, those found nowhere are dropped.
  auto Fill = [&](int64_t NumberToReplace) {
    // The returned lambda runs after this call has ended, so it copies what it needs: a reference
    // to NumberToReplace would be dangling by then.
    return [=](TProjectFile& F, TElementDocXML* Item) {
      F.WriteString(Item, QStringLiteral("FileName"), Missing);
      F.WriteInteger(Item, QStringLiteral("NumberToReplace"), NumberToReplace);
      TElementDocXML* Files = F.AddElementXML(QStringLiteral("AudioFiles"), F.AddElementXML(QStringLiteral("AudioList"), Item));
      // The folder in this name doesn't exist. Only the last part, "song.mp3", is looked for in
      // the search folders, and the second entry's "gone.mp3" is in none of them.
      F.WriteString(F.AddElementXML(QStringLiteral("AudioItem"), Files), QStringLiteral("FileName"), QStringLiteral("/x/song.mp3"));
      F.WriteString(F.AddElementXML(QStringLiteral("AudioItem"), Files), QStringLiteral("FileName"), QStringLiteral("/x/gone.mp3"));
    };
  };
  TVideoItemFile Found, Waiting;
  ElemReadCrafted(Found, Fill(0), &Paths);
  EXPECT_EQ(Found.VideoFile, Second + QStringLiteral("clip.mp4"));
  ASSERT_EQ(Found.AudioList->AudioFiles.size(), 1u);
  EXPECT_EQ(Found.AudioList->AudioFiles[0].FileName, Second + QStringLiteral("song.mp3"));
  // The entry has no start time in the container, and a missing one reads as -1.
  EXPECT_EQ(Found.AudioList->AudioFiles[0].TimeStart, -1);
  ElemReadCrafted(Waiting, Fill(1), &Paths);
  EXPECT_EQ(Waiting.VideoFile, Missing);
  TVideoItemPhoto Photo;
  // The same element with the same NumberToReplace of 1, but a photo is searched for all the same:
  // the waiting state counts for videos only.
  ElemReadCrafted(Photo, Fill(1), &Paths);
  EXPECT_EQ(Photo.PhotoFile, Second + QStringLiteral("clip.mp4"));
  // The replacement reader: a replacement that does not exist leaves the audio list empty.
  TVideoItemFile Replaced;
  // This file is never created. The video still takes its name, whereas the audio entries are
  // dropped.
  const QString Gone = Folder + QStringLiteral("gone.mp4");
  ElemReadCrafted(Replaced, Fill(0), nullptr, &Gone);
  EXPECT_EQ(Replaced.VideoFile, Gone);
  EXPECT_TRUE(Replaced.AudioList->AudioFiles.empty());
}

// Stored names are input like any other: a picture may only be extracted under a plain name in the
// clip's own work folder, and a path to some outside file must not draw that file into the clip or
// its next save.
TEST(ClipElements, CraftedNamesWriteNothingOutsideTheWorkFolder) {
  const QString Outside = MakeTestDir(QStringLiteral("elem-outside"));
  // The text is distinctive so that it can be searched for in the bytes of a saved container
  // further down.
  const QString Private = ElemFile(Outside, QStringLiteral("private.txt"), "PRIVATE-BYTES-0123456789");
  const QString Picture = ElemPicture(Outside, QStringLiteral("pic.png"), Qt::red);
  // A slide whose picture name climbs out of the work folder.
  for (const QString& Name : {QStringLiteral("../../elem-outside/evil.png"), QStringLiteral(".."), QStringLiteral("..\\x\\.."),
                              QStringLiteral("")}) {
    SCOPED_TRACE(Name.toStdString());
    TVideoItemSlide S;
    ElemReadCrafted(S, [&](TProjectFile& F, TElementDocXML* Item) {
      // The element does hold real picture bytes, so a file would appear wherever the name led.
      // What decides the outcome is the name alone.
      F.WriteFile(Item, QStringLiteral("PathImage"), Picture);
      F.WriteString(Item, QStringLiteral("NameImage"), Name);
    });
    EXPECT_FALSE(QFileInfo::exists(Outside + QStringLiteral("evil.png")));
    // Only the last part of a path is kept, so the first name becomes "evil.png" and is extracted
    // into the work folder. The other names have no usable last part and end up empty.
    EXPECT_EQ(S.NameImage, Name.startsWith(QLatin1String("../../")) ? QStringLiteral("evil.png") : QString());
    if (!S.NameImage.isEmpty()) {
      EXPECT_TRUE(QFileInfo::exists(S.PlxTempDir() + S.NameImage));
    }
  }
  // A title that claims to come from the stream writer and names outside files by path: they count
  // as missing, nothing lands in the work folder, and the next save embeds nothing of them.
  for (bool Memory : {false, true}) {
    SCOPED_TRACE(Memory ? "stream reader" : "path reader");
    TVideoItemTitles T;
    // A generic lambda, because it has to fill both container types: a TProjectFile for the path
    // reader and a TProjectStream for the stream reader.
    auto Fill = [&](auto& D, TElementDocXML* Item) {
      D.WriteBoolean(Item, QStringLiteral("StreamFlag"), true);
      D.WriteString(Item, QStringLiteral("TitleFile"), Private);
      D.WriteString(Item, QStringLiteral("PathImage"), Private);
      D.WriteString(Item, QStringLiteral("NameImage"), QStringLiteral("private.txt"));
    };
    if (Memory)
      ElemReadCraftedStream(T, Fill);
    else
      ElemReadCrafted(T, Fill);
    EXPECT_NE(T.TitleFile, Private);
    EXPECT_NE(T.PathImage, Private);
    EXPECT_FALSE(QFileInfo::exists(T.PlxTempDir() + QStringLiteral("private.txt")));
    // Saving again is part of the check: if the clip had kept the outside path, the file writer
    // would now embed that file's bytes.
    TElemWritten Saved = ElemWrite(T, TElemWriter::File);
    EXPECT_FALSE(Saved.Bytes.contains("PRIVATE-BYTES")) << "an outside file was embedded";
  }
}

TEST(ClipElements, CraftedPreviewPicturesLeaveThePreviewAsItWas) {
  // Builds the 14 + 40 = 54 header bytes of a BMP file: the start of the pixels at 10, the size of
  // the info header at 14, then width, height, planes and bits. Fields not set stay 0, so the
  // picture claims to be uncompressed.
  auto Header = [](int32_t W, int32_t H, int32_t Bits) {
    QByteArray B(54, '\0');
    B[0] = 'B';
    B[1] = 'M';
    qToLittleEndian<int32_t>(54, B.data() + 10);
    qToLittleEndian<int32_t>(40, B.data() + 14);
    qToLittleEndian<int32_t>(W, B.data() + 18);
    qToLittleEndian<int32_t>(H, B.data() + 22);
    qToLittleEndian<int16_t>(1, B.data() + 26);
    qToLittleEndian<int16_t>(int16_t(Bits), B.data() + 28);
    return B;
  };
  // The first header asks for 40 billion bytes of pixels. The second needs 4 x 4 x 4 = 64 bytes
  // and has 20. The third is complete, but of a depth that isn't taken. The last ends before its
  // header does.
  const std::pair<const char*, QByteArray> Cases[] = {
      {"100000 x 100000", Header(100000, 100000, 32)},
      {"a short stream", Header(4, 4, 32) + QByteArray(20, 'x')},
      {"24 bits", Header(1, 1, 24) + QByteArray(4, 'x')},
      {"a few bytes", QByteArray("BM")},
  };
  for (const auto& [What, Bytes] : Cases) {
    SCOPED_TRACE(What);
    TVideoItemPhoto V;
    // A known preview is put in first, so the checks can show that a refused picture changes
    // neither its size nor its pixels.
    V.PreviewMini().SetSize(2, 2);
    V.PreviewMini().Clear(0xFF112233u);
    ElemReadCrafted(V, [&, Bytes = Bytes](TProjectFile& F, TElementDocXML* Item) {
      ElemWriteBytes(F, F.AddElementXML(QStringLiteral("PreviewMini"), Item), QStringLiteral("Bitmap32"), Bytes);
    });
    EXPECT_EQ(V.PreviewMini().Width(), 2);
    EXPECT_EQ(V.PreviewMini().Pixel(1, 1), 0xFF112233u);
  }
  // A bottom-up picture reads too.
  TBitmap32 Source(2, 2);
  // One red pixel at the top left on black. If the rows were read in the wrong order, it would
  // turn up at (0, 1) instead.
  Source.Clear(0xFF000000u);
  Source.SetPixel(0, 0, 0xFFFF0000u);
  TVideoItemPhoto V;
  ElemReadCraftedStream(V, [&](TProjectStream& S, TElementDocXML* Item) {
    ElemWriteBytes(S, S.AddElementXML(QStringLiteral("PreviewMini"), Item), QStringLiteral("Bitmap32"), EncodeBmp32(Source, false));
  });
  EXPECT_EQ(V.PreviewMini().Pixel(0, 0), 0xFFFF0000u);
}

// Counts and positions in a container are claims, so the readers must stop at what it really
// holds. A reader that trusted these numbers would loop or allocate without end, and the test
// would hang rather than fail.
TEST(ClipElements, HugeCountsAndCraftedStreamsEndAtOnce) {
  TVideoItemPhoto V;
  ElemReadCrafted(V, [](TProjectFile& F, TElementDocXML* Item) {
    TElementDocXML* G = F.AddElementXML(QStringLiteral("CensorsData"), Item);
    F.WriteInteger(G, QStringLiteral("AreaCount"), ElemHuge);
    // The element's number is far from 0 but below the count, so it is a valid area. Finding it
    // means going through the elements present, as counting up to it would not finish.
    TElementDocXML* A = F.AddElementXML(QStringLiteral("CensorsAreaData_123456789012345678"), G);
    F.WriteInteger(A, QStringLiteral("PointCount"), ElemHuge);
    // A stream element whose count and position lie about the container.
    TElementDocXML* S = F.AddElementXML(QStringLiteral("VideoItemStream"), Item);
    S->SetText(QString::number(ElemHuge));
    F.WriteInteger(S, QStringLiteral("BeginPos"), 3);
  });
  ASSERT_EQ(V.Censors()->Count(), 1);
  EXPECT_EQ(V.Censors()->GetCensorArea(0)->Count(), 0);
  // The container is tiny, so whatever the clip takes as its text must be short. The exact content
  // isn't pinned, only that it didn't follow the claimed length.
  EXPECT_LT(V.LayersData.size(), 1000);
}

TEST(ClipElements, LayerTextsKeepEveryCharacter) {
  // Greek, Chinese, an emoji outside the basic plane and Cyrillic together fit no single 8-bit
  // code page, so the text survives only if it is stored in a Unicode encoding.
  const QString Text = QStringLiteral("<?xml version=\"1.0\"?><TPlxView Note=\"Ωμέγα 漢字 😀 Привет\"/>");
  for (TElemWriter W : {TElemWriter::File, TElemWriter::Stream})
    for (TElemReader R : {TElemReader::Paths, TElemReader::Stream}) {
      if (R == TElemReader::Stream && W == TElemWriter::File) continue;
      SCOPED_TRACE(testing::Message() << ElemWriterName(W) << ", " << ElemReaderName(R));
      TVideoItemPhoto Source, Target;
      Source.LayersData = Text;
      TElemWritten Written = ElemWrite(Source, W);
      ElemRead(Written, Target, R);
      EXPECT_EQ(Target.LayersData, Text);
    }
  // An older file's text in Windows-1251.
  TVideoItemPhoto V;
  // These bytes are not valid UTF-8, which is what makes the reader fall back to Windows-1251.
  ElemReadCrafted(V, [](TProjectFile& F, TElementDocXML* Item) {
    ElemWriteBytes(F, Item, QStringLiteral("VideoItemStream"), QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2 <a/>"));
  });
  EXPECT_EQ(V.LayersData, QStringLiteral("Привет <a/>"));
  // The rule in four steps: a byte order mark is dropped, valid UTF-8 is read as such, a sequence
  // cut short such as a lone C3 is read as Windows-1251, and a byte with no character in that code
  // page becomes the replacement character.
  EXPECT_EQ(DecodeEightBitText(QByteArray("\xEF\xBB\xBF\xC3\xA9")), QStringLiteral("é"));
  EXPECT_EQ(DecodeEightBitText(QByteArray("\xC3\xA9")), QStringLiteral("é"));
  EXPECT_EQ(DecodeEightBitText(QByteArray("\xC3")), QStringLiteral("Г"));
  EXPECT_EQ(AnsiCodePageToString(QByteArray("\x98"), 1251), QString(QChar(QChar::ReplacementCharacter)));
}

// Saving a clip packs its layer document into the file ProjectPLX. The steps follow one another on
// one clip: each save starts from the state the one before left, so their order matters.
TEST(ClipElements, ThePackIsKeptWhileTheDocumentIsUnchanged) {
  const QString Folder = MakeTestDir(QStringLiteral("elem-pack"));
  TVideoItemPhoto V;
  ASSERT_FALSE(V.LayersData.isEmpty());
  ElemWrite(V, TElemWriter::File);
  const QByteArray First = ReadTestFile(V.ProjectPLX);
  ASSERT_FALSE(First.isEmpty());
  // A pack that went missing or was spoiled is put back from the kept bytes.
  ASSERT_TRUE(WriteTestFile(V.ProjectPLX, "spoiled"));
  ElemWrite(V, TElemWriter::File);
  EXPECT_EQ(ReadTestFile(V.ProjectPLX), First);
  QFile::remove(V.ProjectPLX);
  TElemWritten Written = ElemWrite(V, TElemWriter::Stream);
  EXPECT_EQ(ReadTestFile(V.ProjectPLX), First);
  EXPECT_TRUE(ElemChildNames(Written).contains(QStringLiteral("VideoItem")));
  // A kept pack equals a fresh one byte for byte.
  V.DropLayerPackCache();
  ElemWrite(V, TElemWriter::File);
  EXPECT_EQ(ReadTestFile(V.ProjectPLX), First);
  // A changed document packs afresh.
  V.LayersData.replace(QStringLiteral("720"), QStringLiteral("640"));
  ElemWrite(V, TElemWriter::File);
  EXPECT_NE(ReadTestFile(V.ProjectPLX), First);
}

// Clips with the same document that names no file share one pack, byte for byte the pack each
// would make; a document naming a file never takes a pack made before that file changed.
TEST(ClipElements, ClipsWithTheSameDocumentShareItsPack) {
  const QString Folder = MakeTestDir(QStringLiteral("elem-sharedpack"));
  TVideoItemPhoto A, B;
  // Gives both clips a text that differs from a new clip's, so the pack they share was not already
  // made for an untouched document.
  A.LayersData.replace(QStringLiteral("720"), QStringLiteral("712"));
  B.LayersData = A.LayersData;
  ElemWrite(A, TElemWriter::File);
  ElemWrite(B, TElemWriter::Stream);
  // Packs B's document on its own into another file, as the reference for the shared pack.
  ASSERT_TRUE(B.SavePlxTemplateToFile(Folder + QStringLiteral("fresh.acdt")));
  EXPECT_EQ(ReadTestFile(B.ProjectPLX), ReadTestFile(Folder + QStringLiteral("fresh.acdt")));
  EXPECT_EQ(ReadTestFile(B.ProjectPLX), ReadTestFile(A.ProjectPLX));

  const QString Picture = ElemPicture(Folder, QStringLiteral("pic.png"), Qt::red);
  // Builds a document with one picture layer that refers to its file by path. The view is released
  // with Free once its text has been taken.
  TPlxView* View = TPlxView::Create(nullptr);
  View->Empty();
  View->Format()->SetSize(TFloatPoint(64, 48));
  View->ApplyPageSize(TFloatPoint(64, 48));
  TPlxLayerPicture* Layer = TPlxLayerPicture::Create(dynamic_cast<TPlxPage*>(View->Pages()->Item(0)));
  Layer->SetPosition(TFloatRect(0, 0, 32, 24));
  Layer->Image()->SetFileName(Picture);
  QString Text;
  ASSERT_TRUE(View->SaveToString(Text));
  View->Free();
  TVideoItemPhoto C, D;
  C.LayersData = D.LayersData = Text;
  ElemWrite(C, TElemWriter::File);
  // Overwrites the picture under the same path after C has been packed. C's and D's texts are
  // still equal, so a pack looked up by text alone would give D the old red picture.
  QImage Blue(20, 10, QImage::Format_ARGB32);
  Blue.fill(Qt::blue);
  ASSERT_TRUE(Blue.save(Picture));
  ElemWrite(D, TElemWriter::File);
  // D's pack carries the picture as it is now.
  TPlxPacked* Pack = TPlxPacked::Create(nullptr);
  ASSERT_TRUE(Pack->UnPack(D.ProjectPLX, Folder + QStringLiteral("d/")));
  Pack->Free();
  const QStringList Pictures = QDir(Folder + QStringLiteral("d/")).entryList({QStringLiteral("*.png")}, QDir::Files);
  // The unpacked folder must hold exactly one picture, and its bytes are compared with the file as
  // it is on disk now.
  ASSERT_EQ(Pictures.size(), 1);
  EXPECT_EQ(ReadTestFile(Folder + QStringLiteral("d/") + Pictures[0]), ReadTestFile(Picture));
}

// Follows one title through copying and pasting, then reads the same container again after the
// source's picture has gone, and last restores a snapshot. Where TitleFile ends up pointing is
// checked each time.
TEST(ClipElements, TitlePicturesAfterPasteAndUndo) {
  // A pasted title takes its picture into its own work folder: the source's picture while it is
  // there, else drawn again from the packed document.
  TVideoItemTitles Source;
  Source.TitleFile = ElemPicture(Source.PlxTempDir(), QStringLiteral("title.png"), Qt::yellow);
  Source.TitleTemplateFile = Source.PlxTempDir() + QStringLiteral("title.acdt");
  TElemWritten Copied = ElemWrite(Source, TElemWriter::Stream);
  TVideoItemTitles Pasted;
  ElemRead(Copied, Pasted, TElemReader::Stream);
  EXPECT_EQ(Pasted.TitleFile, Pasted.PlxTempDir() + QStringLiteral("title.png"));
  EXPECT_EQ(ReadTestFile(Pasted.TitleFile), ReadTestFile(Source.TitleFile));
  EXPECT_FALSE(Pasted.LayersData.isEmpty());
  EXPECT_TRUE(QFileInfo(Pasted.ProjectPLX).isFile());
  // Kept in memory because the file is deleted next. The redrawn picture is compared with it to
  // show that it was really drawn and not copied.
  const QByteArray Yellow = ReadTestFile(Source.TitleFile);
  ASSERT_TRUE(QFile::remove(Source.TitleFile));
  TVideoItemTitles Drawn;
  ElemRead(Copied, Drawn, TElemReader::Stream);
  EXPECT_TRUE(QFileInfo(Drawn.TitleFile).isFile());
  EXPECT_NE(ReadTestFile(Drawn.TitleFile), Yellow);
  // An undo snapshot whose "TitleFile" is empty takes the packed document's file.
  TVideoItemTitles Restored;
  // The pack comes from the pasted clip, so this restore has a document to fall back on although
  // its "TitleFile" is empty.
  ElemReadCrafted(Restored, [&](TProjectFile& F, TElementDocXML* Item) {
    F.WriteFile(Item, QStringLiteral("VideoItem"), Pasted.ProjectPLX);
    F.WriteBoolean(Item, QStringLiteral("StreamFlag"), true);
    F.WriteString(Item, QStringLiteral("TitleFile"), QString());
  });
  EXPECT_EQ(Restored.TitleFile, Restored.ProjectPLX);
  EXPECT_EQ(Restored.TitleTemplateFile, Restored.PlxTempDir() + QStringLiteral("ClearTemplate.acdt"));
  // A file writer's element without "StreamFlag" takes its embedded pictures.
  TVideoItemTitles Saved;
  ElemReadCrafted(Saved, [&](TProjectFile& F, TElementDocXML* Item) {
    F.WriteFile(Item, QStringLiteral("TitleFile"), Source.TitleFile);
  });
  EXPECT_EQ(ReadTestFile(Saved.TitleFile), ReadTestFile(Source.TitleFile));
}

// A title read from a memory container whose picture has to be drawn again keeps the document the
// container holds, to the letter, while the pictures it names are there (an undo or redo); one whose
// pictures are gone (a clip pasted after they went) takes the packed copy's, naming the pictures
// unpacked into its own work folder.
TEST(ClipElements, ARedrawnTitleKeepsItsDocumentWhileItsPicturesAreThere) {
  // Every picture layer's file, in the first page's order.
  const auto Pictures = [](const QString& Text) {
    // A view is released with Free and not with delete, hence the custom deleter, which also
    // covers the return path.
    std::unique_ptr<TPlxView, void (*)(TPlxView*)> View(TPlxView::Create(nullptr), [](TPlxView* V) { V->Free(); });
    QStringList Names;
    TVideoItem::LoadPlxTemplateFromString(View.get(), Text);
    auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0));
    // Without a page the loop doesn't run and the list stays empty, which the test asserts against
    // before it relies on the names.
    for (int32_t i = 0; Page && i < Page->Layers()->Count(); ++i)
      if (auto* L = dynamic_cast<TPlxLayerPicture*>(Page->Layers()->Item(i))) Names << L->Image()->FileName();
    return Names;
  };
  for (const bool Gone : {false, true}) {
    SCOPED_TRACE(Gone ? "pictures gone" : "pictures there");
    const TTitleFixture Fixture = MakeTitleFixture(Gone ? QStringLiteral("elem-gone") : QStringLiteral("elem-there"));
    ASSERT_TRUE(Fixture.Ok);
    TVideoItemTitles Source;
    // The line break at the end is a marker: a document that was loaded and saved again would
    // hardly keep it, so equal text shows that the stored one was taken over.
    Source.LayersData = Fixture.TemplateString + QStringLiteral("\n");
    ASSERT_FALSE(Pictures(Source.LayersData).isEmpty());
    Source.TitleFile = Source.PlxTempDir() + QStringLiteral("title.png");  // not drawn yet
    TElemWritten Copied = ElemWrite(Source, TElemWriter::Stream);
    // The folder goes only after the clip has been written, so the packed copy still carries the
    // pictures while the paths in the text lead nowhere.
    if (Gone) {
      ASSERT_TRUE(QDir(Fixture.Folder).removeRecursively());
    }
    TVideoItemTitles Read;
    ElemRead(Copied, Read, TElemReader::Stream);
    EXPECT_TRUE(QFileInfo(Read.TitleFile).isFile());
    if (!Gone) {
      EXPECT_EQ(Read.LayersData, Source.LayersData);
      continue;
    }
    EXPECT_NE(Read.LayersData, Source.LayersData);
    const QStringList Names = Pictures(Read.LayersData);
    EXPECT_EQ(Names.size(), Pictures(Source.LayersData).size());
    for (const QString& Name : Names) {
      // Each name must lie in the reading clip's own work folder and exist there, so the pasted
      // clip no longer depends on the source's files.
      EXPECT_TRUE(Name.startsWith(Read.PlxTempDir())) << Name.toStdString();
      EXPECT_TRUE(QFileInfo(Name).isFile()) << Name.toStdString();
    }
  }
}

// "VideoItem" holds the pack and "VideoItemStream" the text. With the first alone, the pack is put
// in place and unpacked, but the text isn't recovered from it.
TEST(ClipElements, APackWithoutItsTextLeavesTheDocumentEmpty) {
  TVideoItemPhoto Source;
  const QString Pack = MakeTestDir(QStringLiteral("elem-packonly")) + QStringLiteral("doc.acdt");
  ASSERT_TRUE(Source.SavePlxTemplateToFile(Pack));
  TVideoItemPhoto V;
  ElemReadCrafted(V, [&](TProjectFile& F, TElementDocXML* Item) { F.WriteFile(Item, QStringLiteral("VideoItem"), Pack); });
  EXPECT_TRUE(V.LayersData.isEmpty());
  EXPECT_EQ(ReadTestFile(V.ProjectPLX), ReadTestFile(Pack));
  EXPECT_TRUE(QFileInfo::exists(V.PlxTempDir() + QStringLiteral("Project.xml")));
}

TEST(ClipElements, MissingSlidePicturesByContainer) {
  // The memory container leaves a missing picture's element out, so the reader keeps its value; the
  // container file stores a record without bytes, which names no file once read back.
  TVideoItemSlide Source;
  Source.SlideFile = QStringLiteral("/nowhere/slide.png");
  Source.PathImage = QStringLiteral("/nowhere/fill.png");
  TElemWritten Memory = ElemWrite(Source, TElemWriter::Stream);
  EXPECT_FALSE(ElemChildNames(Memory).contains(QStringLiteral("SlideFile")));
  TVideoItemSlide Pasted;
  Pasted.SlideFile = QStringLiteral("kept.png");
  ElemRead(Memory, Pasted, TElemReader::Stream);
  EXPECT_EQ(Pasted.SlideFile, QStringLiteral("kept.png"));
  // The picture itself is missing, but its name is a separate element and still travels.
  EXPECT_EQ(Pasted.NameImage, QStringLiteral("fill.png"));
  TElemWritten File = ElemWrite(Source, TElemWriter::File);
  TVideoItemSlide Opened;
  ElemRead(File, Opened, TElemReader::Paths);
  EXPECT_EQ(Opened.SlideFile, QString());
  EXPECT_FALSE(QFileInfo::exists(Opened.PlxTempDir() + QStringLiteral("fill.png")));
}

// A clip's packed file put in place, from a file or from the container's bytes: a target that holds
// the very bytes already is left as it is (the same file, its time unchanged); any other target, or
// none, gets the source's bytes.
TEST(SplicerClassElements, APackedFilePutInPlaceLeavesATargetWithTheSameBytes) {
  const QString Dir = MakeTestDir(QStringLiteral("clipreplace"));
  const QString Source = Dir + QStringLiteral("source.bin"), Target = Dir + QStringLiteral("target.bin");
  // With 100004 bytes the file is fairly long, and the changed byte at 70000 lies far from its
  // start. The length is the same in that case, so comparing sizes or just the beginning would
  // wrongly keep the target.
  const QByteArray Bytes = QByteArray(100000, 'a') + QByteArray("tail");
  struct TCase {
    const char* Name;
    std::optional<QByteArray> Before;  // the target's bytes, none for no target
    bool Kept;
  };
  QByteArray OneByteOff = Bytes;
  OneByteOff[70000] = 'b';
  // Both functions must follow the same rule, so each runs through all the cases with the same
  // source bytes.
  const std::pair<const char*, std::function<bool()>> Placers[] = {
      {"from a file", [&] { return ClipReplaceFile(Source, Target); }},
      {"from bytes", [&] { return ClipPlaceBytes(Bytes, Target); }}};
  for (const auto& [How, Place] : Placers)
    for (const TCase& C : {TCase{"same bytes", Bytes, true}, TCase{"one byte differs", OneByteOff, false},
                           TCase{"shorter", Bytes.left(10), false}, TCase{"longer", Bytes + "x", false},
                           TCase{"no target", std::nullopt, false}}) {
      SCOPED_TRACE(std::string(How) + ", " + C.Name);
      // Clears what the previous round left, or the "no target" case would start with a target.
      QFile::remove(Target);
      ASSERT_TRUE(WriteTestFile(Source, Bytes));
      if (C.Before) {
        ASSERT_TRUE(WriteTestFile(Target, *C.Before));
      }
      // The inode changes when another file is put in the target's place, the modification time
      // when it is rewritten, so the pair reveals either. No file gives (0, 0). Both branches must
      // produce the same pair type for the lambda's return type to be deduced.
      const auto Identity = [&] {
        struct stat S{};
        return stat(QFile::encodeName(Target).constData(), &S) == 0
                   ? std::make_pair(S.st_ino, S.st_mtim.tv_nsec + S.st_mtim.tv_sec * 1000000000LL)
                   : std::make_pair(ino_t(0), 0LL);
      };
      // Dated back: a placing that rewrites the target in place dates it anew.
      if (C.Before) {
        QFile Dated(Target);
        ASSERT_TRUE(Dated.open(QIODevice::ReadWrite));
        ASSERT_TRUE(Dated.setFileTime(QDateTime::fromSecsSinceEpoch(981173106),
                                      QFileDevice::FileModificationTime));
      }
      const auto Before = Identity();
      ASSERT_TRUE(Place());
      QFile F(Target);
      ASSERT_TRUE(F.open(QIODevice::ReadOnly));
      EXPECT_EQ(F.readAll(), Bytes);
      // Checks both directions: an equal target must be untouched, and any other must not be,
      // including one that didn't exist before.
      EXPECT_EQ(Identity() == Before, C.Kept);
    }
  // The folder isn't created on the way: a target in a missing one makes the call fail.
  EXPECT_FALSE(ClipPlaceBytes(Bytes, Dir + QStringLiteral("missing/target.bin")));
}

// A file put into a work folder: one the container extracted into the temporary folder is moved
// (gone from there, its bytes in the target), any other file is copied and stays; a source that
// cannot be placed is left where it is.
TEST(SplicerClassElements, AnExtractedFileIsMovedIntoPlaceAndAnyOtherIsCopied) {
  // The temporary folder is what marks a file as extracted, so the test can't go on without its
  // manager.
  ASSERT_NE(TempManager, nullptr);
  const QString Dir = MakeTestDir(QStringLiteral("clipplace"));
  const QString Extracted = TempManager->TempPath() + QStringLiteral("clipplace-extracted.png");
  const QString Own = Dir + QStringLiteral("own.png");
  const QByteArray Bytes("picture bytes");
  struct TCase {
    const char* Name;
    QString Source, Target;
    bool Placed, SourceStays;
  };
  for (const TCase& C : {TCase{"extracted, new target", Extracted, Dir + QStringLiteral("a.png"), true, false},
                         TCase{"extracted, over an older target", Extracted, Dir + QStringLiteral("old.png"), true, false},
                         TCase{"the user's own file", Own, Dir + QStringLiteral("b.png"), true, true},
                         TCase{"extracted, target in a missing folder", Extracted,
                               Dir + QStringLiteral("missing/c.png"), false, true}}) {
    // Written anew in each round, because a successful move has taken the extracted file away. The
    // older target is restored as well, so no case depends on the one before.
    ASSERT_TRUE(WriteTestFile(C.Source, Bytes)) << C.Name;
    ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("old.png"), QByteArray("older"))) << C.Name;
    EXPECT_EQ(ClipPlaceFile(C.Source, C.Target), C.Placed) << C.Name;
    EXPECT_EQ(QFileInfo(C.Source).isFile(), C.SourceStays) << C.Name;
    // When placing fails there is no target to read. That the source is still there has been
    // checked just above.
    if (!C.Placed) continue;
    QFile F(C.Target);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly)) << C.Name;
    EXPECT_EQ(F.readAll(), Bytes) << C.Name;
  }
  // The last case fails on purpose and leaves its source in the shared temporary folder, so it is
  // removed here.
  QFile::remove(Extracted);
}
