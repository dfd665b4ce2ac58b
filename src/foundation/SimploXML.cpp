#include "foundation/SimploXML.h"

#include <QStringDecoder>
#include <QStringView>
#include <cstring>
#include <exception>
#include <unordered_map>

#include "foundation/SimploXMLUtils.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Streams.h"

namespace {
const QString Utf16Declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n");
const QString Utf8Declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");

// The text with every line break (CR LF, CR or LF) written as CR LF and, unless it is empty, a
// CR LF after its last line.
QString WithCrLfLines(const QString& text) {
  QString out;
  out.reserve(text.size() + text.size() / 32 + 2);
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    out.append(QStringView(text).mid(start, i - start));
    out.append(QLatin1String("\r\n"));
    if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  if (start < n) {
    out.append(QStringView(text).mid(start));
    out.append(QLatin1String("\r\n"));
  }
  return out;
}

}  // namespace

// ---- TElementDocXML ----

TElementDocXML::~TElementDocXML() { Clear(); }

TElementDocXML* TElementDocXML::AddElement(const QString& ElementName) {
  auto child = std::make_unique<TElementDocXML>(ElementName);
  FElements.push_back(child.get());
  return child.release();
}

TElementDocXML* TElementDocXML::AddCopy(const TElementDocXML& Source) {
  TElementDocXML* copy = AddElement(Source.Name());
  copy->SetText(Source.Text());
  for (const TElementDocXML* child : Source.Elements())
    if (child) copy->AddCopy(*child);
  return copy;
}

TElementDocXML* TElementDocXML::InsertElement(int32_t Index, const QString& ElementName) {
  const auto count = static_cast<int64_t>(FElements.size());
  const int64_t at = std::clamp<int64_t>(Index, 0, count);
  auto child = std::make_unique<TElementDocXML>(ElementName);
  FElements.insert(FElements.begin() + at, child.get());
  return child.release();
}

bool TElementDocXML::Delete(int32_t Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= FElements.size()) return false;
  TElementDocXML* child = FElements[static_cast<size_t>(Index)];
  FElements.erase(FElements.begin() + Index);
  delete child;  // its destructor frees the subtree without recursion
  return true;
}

TBlockDocXML TElementDocXML::ElementsByName(const QString& ElementName) const {
  TBlockDocXML result;
  for (TElementDocXML* e : FElements)
    if (e->FName == ElementName) result.push_back(e);
  return result;
}

void TElementDocXML::Clear() {
  // Descendants are moved onto one work list before their parent is freed, so a parent is only
  // ever freed childless and freeing never recurses, however deep the tree.
  TBlockDocXML pending;
  pending.swap(FElements);
  while (!pending.empty()) {
    TElementDocXML* e = pending.back();
    pending.pop_back();
    for (TElementDocXML* child : e->FElements) {
      if (child->FElements.empty())
        delete child;
      else
        pending.push_back(child);
    }
    e->FElements.clear();
    delete e;
  }
}

// ---- TSimploXML ----

TSimploXML::TSimploXML() : FDoc(std::make_unique<TElementDocXML>()) {}

TSimploXML::~TSimploXML() { Clear(); }

TElementDocXML* TSimploXML::Root() const {
  const TBlockDocXML& top = FDoc->Elements();
  return top.empty() ? nullptr : top.front();
}

void TSimploXML::Clear() { FDoc->Clear(); }

void TSimploXML::CreateRoot(const QString& RootName) {
  Clear();
  FDoc->AddElement(RootName);
}

namespace {
// Writes a document's elements as text in two passes over one walk: the first (Out nullptr) only
// counts the characters, the second copies them into a text of exactly that size.
class TXMLTextWriter {
public:
  TXMLTextWriter(char16_t* Out, bool Utf8Texts) : FOut(Out), FUtf8Texts(Utf8Texts) {}
  qsizetype Length() const { return FLength; }

  void Put(QStringView s) {
    if (FOut && !s.isEmpty()) std::memcpy(FOut + FLength, s.utf16(), static_cast<size_t>(s.size()) * sizeof(char16_t));
    FLength += s.size();
  }
  void Put(char16_t c) {
    if (FOut) FOut[FLength] = c;
    ++FLength;
  }
  void PutEscaped(QStringView s) {
    ForEachEscapedPiece(s, [this](QStringView piece) { Put(piece); });
  }
  void PutText(const QString& text) {
    if (!FUtf8Texts) return PutEscaped(text);
    // Each UTF-8 byte of the escaped text becomes one character.
    const QByteArray bytes = EscapeXMLText(text).toUtf8();
    if (FOut)
      for (qsizetype i = 0; i < bytes.size(); ++i) FOut[FLength + i] = static_cast<unsigned char>(bytes[i]);
    FLength += bytes.size();
  }

  void PutElement(const TElementDocXML* top) {
    struct Frame {
      const TElementDocXML* Element;
      size_t NextChild;
    };
    std::vector<Frame> stack;
    auto open = [&](const TElementDocXML* e) {
      Put(u'<');
      PutEscaped(e->Name());
      Put(u'>');
      PutText(e->Text());
      stack.push_back(Frame{e, 0});
    };
    open(top);
    while (!stack.empty()) {
      const TElementDocXML* e = stack.back().Element;
      const size_t next = stack.back().NextChild;
      if (next < e->Elements().size()) {
        stack.back().NextChild = next + 1;
        open(e->Elements()[next]);
      } else {
        Put(u"</");
        PutEscaped(e->Name());
        Put(u'>');
        stack.pop_back();
      }
    }
  }

private:
  char16_t* FOut;
  bool FUtf8Texts;
  qsizetype FLength = 0;
};
}  // namespace

QString TSimploXML::AsString(bool OnlyRoot) const {
  const TBlockDocXML& top = FDoc->Elements();
  if (top.empty()) return QString();
  const size_t topCount = OnlyRoot ? 1 : top.size();
  const QString& declaration = UTFType == UTF8 ? Utf8Declaration : Utf16Declaration;
  auto write = [&](char16_t* out) {
    TXMLTextWriter writer(out, UTFType == UTF8);
    writer.Put(declaration);
    for (size_t t = 0; t < topCount; ++t) writer.PutElement(top[t]);
    return writer.Length();
  };
  QString text(write(nullptr), Qt::Uninitialized);
  write(reinterpret_cast<char16_t*>(text.data()));
  return text;
}

namespace {

struct TNameHash {
  size_t operator()(QStringView Name) const noexcept { return qHash(Name); }
};

// Builds a tree from the scanner's items as they come (see TSimploXML::LoadFromString). Element
// names repeat throughout a document: each distinct name is made once and shared by its elements.
class TTreeBuilder {
public:
  explicit TTreeBuilder(TElementDocXML* Holder) : FOpen{Holder} {}

  void Item(bool IsTag, QStringView Raw) {
    // Text before the first tag is skipped.
    if (!FStarted && !IsTag) return;
    FStarted = true;
    // An item read at a top boundary is undone by Finish when it proves to be the last one.
    const bool Top = FAtTopBoundary;
    FAtTopBoundary = false;
    FTopDid = tdNone;
    TElementDocXML* current = FOpen.back();
    if (!IsTag) {
      if (Top) {
        FTopDid = tdText;
        FTextBefore = current->Text();
      }
      current->SetText(DecodeElementText(UnescapeXMLText(Raw.toString())));
      return;
    }
    QString unescaped;
    QStringView tag = Raw;
    if (Raw.contains(QLatin1Char('&'))) {
      unescaped = UnescapeXMLText(Raw.toString());
      tag = unescaped;
    }
    const QString& name = current->Name();
    if (tag.size() == name.size() + 1 && tag[0] == QLatin1Char('/') && tag.mid(1) == name) {
      if (FOpen.size() > 1) FOpen.pop_back();
      FAtTopBoundary = FOpen.size() == 1;
      return;
    }
    if (Top) FTopDid = tdChild;
    const qsizetype slash = tag.indexOf(QLatin1Char('/'));
    if (slash >= 0 && slash == tag.size() - 1)
      current->AddElement(Name(tag.left(slash)));
    else
      FOpen.push_back(current->AddElement(Name(tag)));
  }

  // The end of the items: the last one read at a top boundary is taken back.
  void Finish() {
    TElementDocXML* holder = FOpen.front();
    if (FTopDid == tdChild)
      holder->Delete(static_cast<int32_t>(holder->Elements().size()) - 1);
    else if (FTopDid == tdText)
      holder->SetText(FTextBefore);
  }

private:
  const QString& Name(QStringView Text) {
    auto it = FNames.find(Text);
    if (it == FNames.end()) {
      QString made = Text.toString();
      // The key views the name's own characters, which the stored copy shares.
      it = FNames.emplace(QStringView(made), made).first;
    }
    return it->second;
  }

  enum TTopDid { tdNone, tdChild, tdText };
  std::vector<TElementDocXML*> FOpen;
  bool FStarted = false;
  bool FAtTopBoundary = true;
  TTopDid FTopDid = tdNone;
  QString FTextBefore;
  std::unordered_map<QStringView, QString, TNameHash> FNames;
};

}  // namespace

bool TSimploXML::LoadFromString(const QString& XMLText) {
  try {
    Clear();
    if (XMLText.isEmpty()) throw std::runtime_error("empty XML text");
    TTreeBuilder builder(FDoc.get());
    ForEachXMLItem(XMLText, [&](bool IsTag, QStringView Text) { builder.Item(IsTag, Text); });
    builder.Finish();
    return true;
  } catch (const std::exception&) {
    Clear();
    if (OnXMLError) OnXMLError(this);
    return false;
  }
}

bool TSimploXML::SaveAsFile(const QString& FileName) const {
  try {
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + WithCrLfLines(AsString(false)).toUtf8();
    TAtomicFile file(FileName);
    file.Open();
    WriteStreamBuffer(file.Device(), bytes.constData(), bytes.size());
    file.Commit();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TSimploXML::LoadFromFile(const QString& FileName) {
  QString text;
  try {
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
      Clear();
      return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
      Clear();
      return false;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
      text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
      QStringDecoder decoder(QStringConverter::Utf16);  // takes the byte order from the mark
      text = decoder(bytes);
    } else if (IsValidUtf8(bytes.constData(), bytes.size())) {
      text = QString::fromUtf8(bytes);
    } else {
      text = QString::fromLatin1(bytes);
    }
    text = WithCrLfLines(text);
  } catch (const std::exception&) {
    Clear();
    return false;
  }
  return LoadFromString(text);
}
