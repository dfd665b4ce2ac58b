// Writes the effect preset catalogue the program ships, from the readable table
// tools/effects/Catalogue.json, through the chain's own preset writer:
//   Data/Presets/No_Effects.eff                    the preset of a chain without effects
//   Data/Presets/<category>/<key>.eff              the presets, one folder per category
//   Data/Presets/CtgNames.dat, Names.dat, NamesExt.dat (section "russian"), Favorites.dat,
//   CtgPremiumNames.dat, PremiumNames.dat, NewEffects.dat, NewEffectCtg.dat
//   Data/EffectImageCtg/NN_1.png .. NN_3.png       three 42 x 42 icons per category, the user's last
// Usage: tm_make_presets <table> <program folder>
// A preset lists its effects as [kind, strength, {field: value}]; the fields are those of the effect's
// stored form. Pictures and clips are named as the readers re-root them: textures below the program
// folder ("Data/EffTextures/..."), old-photo and vignette masks and overlay videos by their bare file
// name; each must exist in the program folder (the texture and overlay writers run first), and no
// stored text names the folder the writer ran in. A broken table names its entry and fails the run.
// The icon folder is written last, so that its last file marks a complete run.
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <cstdio>
#include <stdexcept>

#include "engine/effects/EffectsLevelsCurves.h"
#include "engine/effects/EffectsManager.h"
#include "foundation/SimploXML.h"
#include "foundation/ContainerFile.h"
#include "platform/base/Folders.h"
#include "platform/raster/GimpTools.h"

namespace {

void WriteText(const QString& FileName, const QString& Text) {
  QFile f(FileName);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write " + FileName.toStdString());
  f.write(Text.toUtf8());
}

// Three icons per category: a rounded tile in the category's colour with a mark of its own; the
// second and third of a triple are the hover and pressed forms.
void DrawIcons(const QString& Folder, int Index, int Count) {
  const QColor base = QColor::fromHsv((Index * 360 / std::max(1, Count) + 200) % 360, 150, 225);
  for (int k = 1; k <= 3; ++k) {
    QImage img(42, 42, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(k == 1 ? base : k == 2 ? base.lighter(120) : base.darker(120));
    p.drawRoundedRect(QRectF(3, 3, 36, 36), 8, 8);
    p.setBrush(QColor(255, 255, 255, 230));
    // A mark per category: a growing number of bars.
    const int bars = Index % 4 + 1;
    for (int b = 0; b < bars; ++b) p.drawRect(QRectF(10 + b * 6, 12 + b * 3, 4, 18 - b * 3));
    p.end();
    const QString name = QStringLiteral("%1/%2_%3.png").arg(Folder).arg(Index, 2, 10, QLatin1Char('0')).arg(k);
    if (!img.save(name, "PNG")) throw std::runtime_error("cannot write " + name.toStdString());
  }
}

[[noreturn]] void Fail(const QString& Text) { throw std::runtime_error(Text.toStdString()); }

// A key or category from the table: a plain name (letters, digits, "_", "-", ".", no "..").
void CheckPlainName(const QString& What, const QString& Name) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+$"));
  if (!plain.match(Name).hasMatch() || Name.contains(QStringLiteral("..")))
    Fail(QStringLiteral("%1 \"%2\" is not a plain name").arg(What, Name));
}

// A display name: one line.
void CheckDisplayName(const QString& What, const QString& Name) {
  if (Name.trimmed().isEmpty() || Name.contains(QLatin1Char('\n')) || Name.contains(QLatin1Char('\r')) || Name.contains(QLatin1Char('#')))
    Fail(QStringLiteral("the name of %1 is empty, holds a line break or a \"#\"").arg(What));
}

// Only these fields of an object are known.
void CheckFields(const QString& What, const QJsonObject& Object, const QStringList& Known) {
  for (const QString& k : Object.keys())
    if (!Known.contains(k)) Fail(QStringLiteral("%1 has an unknown field \"%2\"").arg(What, k));
}

// The stored fields that name a file, and how their readers take the name: either a path below the
// program folder inside the reader's folder (Under), or a bare file name the reader looks for in its
// own folder (BareFolder, below the program folder).
struct TPathField {
  const char* Class;
  const char* Field;
  const char* BareFolder;  // non-null: only the file name is stored, the file lies in this folder
  const char* Under;       // otherwise: the stored path starts with this
};
constexpr TPathField kPathFields[] = {
    {"TNewCoolMaskEffect", "EffImage", nullptr, "Data/EffTextures/NewMask/"},
    {"TNewCoolLightEffect", "EffImage", nullptr, "Data/EffTextures/Sunlight/"},
    {"TToningEffect", "EffImage", nullptr, "Data/EffTextures/"},
    {"TPhotoNoise_Effect", "MaskImage", nullptr, "Data/EffTextures/PhotoNoise/"},
    {"TVillusEffect", "PathFiles", nullptr, "Data/EffTextures/Villus/"},
    {"THorizLineEffect", "LineFile", nullptr, "Data/EffTextures/HLine/"},
    {"TVertLineEffect", "LineFile", nullptr, "Data/EffTextures/VLine/"},
    {"TSepiaEffect", "F", "Resources/OldPhoto/", ""},
    {"TVignetteEffect", "F", "Resources/Vignette/", ""},
    {"TVideoOverlayEffect", "VideoFile", "VEff/", ""},
};

const TPathField* FindPathField(const QString& Class, const QString& Field) {
  for (const TPathField& f : kPathFields)
    if (Class == QLatin1String(f.Class) && Field == QLatin1String(f.Field)) return &f;
  return nullptr;
}

// The stored form of a file name: the table's value as it stands, or the effect's default with the
// writer's own folder taken off. The file must exist in the program folder being written.
QString StoredPath(const TPathField& F, const QString& Value, bool FromTable, const QString& Root, const QString& What) {
  QString v = Value;
  v.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!FromTable) {
    const QString own = GetProgramDir();
    if (v.startsWith(own)) v = v.mid(own.size());
    if (F.BareFolder) v = v.mid(v.lastIndexOf(QLatin1Char('/')) + 1);
    // A mask kept by its number alone ("0") is the picture of that number.
    if (F.BareFolder && !v.isEmpty() && !v.contains(QLatin1Char('.'))) v += QStringLiteral(".jpg");
  }
  if (v.isEmpty()) return v;
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_. ()/-]+$"));
  if (!plain.match(v).hasMatch() || v.contains(QStringLiteral("..")) || v.startsWith(QLatin1Char('/')))
    Fail(QStringLiteral("%1: \"%2\" is not a plain name below the program folder").arg(What, v));
  if (F.BareFolder && v.contains(QLatin1Char('/'))) Fail(QStringLiteral("%1: \"%2\" must be a bare file name").arg(What, v));
  if (!F.BareFolder && !v.startsWith(QLatin1String(F.Under)))
    Fail(QStringLiteral("%1: \"%2\" does not lie in %3").arg(What, v, QLatin1String(F.Under)));
  const QString file = Root + QLatin1Char('/') + (F.BareFolder ? QLatin1String(F.BareFolder) + v : v);
  if (!QFileInfo::exists(file)) Fail(QStringLiteral("%1 names \"%2\", which no writer made").arg(What, v));
  return v;
}

QString JsonText(const QJsonValue& V, const QString& What) {
  if (V.isBool()) return V.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
  if (V.isDouble()) return QString::number(V.toDouble(), 'g', 15);
  if (V.isString()) {
    const QString s = V.toString();
    if (s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'))) Fail(What + QStringLiteral(" holds a line break"));
    return s;
  }
  Fail(What + QStringLiteral(" is neither a number, a truth value nor a text"));
}

// One preset: its chain built from the table's effects, written as a preset file whose file names
// are stored in the re-rooted forms.
void WritePreset(const QJsonArray& Effects, const QString& What, const QString& Root, const QString& FileName) {
  TVideoEffectsManager chain;
  std::vector<QHash<QString, QString>> paths;  // per effect: the table's file names
  for (qsizetype i = 0; i < Effects.size(); ++i) {
    const QString what = QStringLiteral("%1, effect %2").arg(What).arg(i + 1);
    const QJsonArray e = Effects.at(i).toArray();
    if (e.isEmpty() || !e.at(0).isDouble() || e.size() > 3) Fail(what + QStringLiteral(" is not [kind, strength, {fields}]"));
    const int kind = e.at(0).toInt();
    if (kind < 1 || kind > eftVideoOverlayEffect) Fail(QStringLiteral("%1 has the unknown kind %2").arg(what).arg(kind));
    std::unique_ptr<TImageEffect> effect = chain.CreateEffByType(static_cast<TEffTypes>(kind));
    if (!effect) Fail(QStringLiteral("%1: no effect of kind %2").arg(what).arg(kind));
    effect->Enabled = true;
    QJsonObject fields;
    for (qsizetype k = 1; k < e.size(); ++k) {
      if (e.at(k).isDouble()) effect->SetMasterAlpha(e.at(k).toInt());
      else if (e.at(k).isObject()) fields = e.at(k).toObject();
      else Fail(what + QStringLiteral(" is not [kind, strength, {fields}]"));
    }
    QHash<QString, QString> own;
    if (!fields.isEmpty()) {
      // The fields go through the effect's own reader, as a stored chain's would.
      TProjectFile scratch;
      TElementDocXML* holder = scratch.AddElementXML(QStringLiteral("Holder"));
      effect->SaveToXML(scratch, holder);
      TElementDocXML* element = holder->Elements().front();
      bool curvePoints = false;
      for (auto it = fields.begin(); it != fields.end(); ++it) {
        // A field inside a group of the stored form is named by its path ("Points/Points_0_4_1").
        TElementDocXML* field = element;
        for (const QString& part : it.key().split(QLatin1Char('/'))) {
          const TBlockDocXML found = field->ElementsByName(part);
          field = found.empty() ? nullptr : found.front();
          if (!field) break;
        }
        if (!field || it.key() == QLatin1String("E") || !field->Elements().empty())
          Fail(QStringLiteral("%1 has an unknown field \"%2\"").arg(what, it.key()));
        const QString text = JsonText(it.value(), what + QStringLiteral(" field ") + it.key());
        if (FindPathField(effect->ClassName(), it.key())) own.insert(it.key(), text);
        else field->SetText(text);
        curvePoints |= it.key().startsWith(QLatin1String("Points/Points_"));
      }
      effect->LoadFromXMLElement(scratch, element);
      effect->Enabled = true;
      // Curves given by their points: each smooth curve follows its points, as the curves dialog draws it.
      if (auto* curves = dynamic_cast<TCurvesEffect*>(effect.get()); curves && curvePoints)
        for (int32_t c = 0; c < 5; ++c)
          if (curves->FCurves.curve_type[c] == 0) CurvesCalculateCurve(curves->FCurves, c);
    }
    paths.push_back(own);
    chain.AddImageEffect(std::move(effect));
  }
  TProjectFile file;
  file.SetFileName(FileName);
  file.OpenFile(false, 0, false);
  chain.SaveToXML(file, nullptr);
  TElementDocXML* root = file.GetRoot();
  constexpr size_t kFirstEffect = 3;  // after CategoryIndex, PresetIndex and Alpha
  for (size_t i = 0; i < paths.size(); ++i) {
    TElementDocXML* element = root->Elements().at(kFirstEffect + i);
    for (TElementDocXML* child : element->Elements()) {
      const TPathField* f = FindPathField(element->Name(), child->Name());
      if (!f) continue;
      const auto given = paths[i].constFind(child->Name());
      const bool fromTable = given != paths[i].cend();
      child->SetText(StoredPath(*f, fromTable ? *given : child->Text(), fromTable, Root,
                                QStringLiteral("%1, effect %2").arg(What).arg(i + 1)));
    }
  }
  const QString text = file.SimploXML()->AsString(true);
  if (text.contains(GetProgramDir()) || text.contains(Root)) Fail(What + QStringLiteral(" names a build folder"));
  file.FlushXML();
  file.CloseFile();
}

void Make(const QString& TableFile, const QString& Root) {
  QFile t(TableFile);
  if (!t.open(QIODevice::ReadOnly)) Fail(QStringLiteral("cannot read ") + TableFile);
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(t.readAll(), &err);
  if (!doc.isObject()) Fail(QStringLiteral("broken table: ") + err.errorString());
  const QJsonObject table = doc.object();
  CheckFields(QStringLiteral("the table"), table,
              {QStringLiteral("comment"), QStringLiteral("userCategoryName"), QStringLiteral("categories"), QStringLiteral("favorites"),
               QStringLiteral("premiumCategoryNames"), QStringLiteral("premiumNames"), QStringLiteral("newPresets"),
               QStringLiteral("newCategories")});
  const QString presets = Root + QStringLiteral("/Data/Presets");
  const QString icons = Root + QStringLiteral("/Data/EffectImageCtg");
  QDir(presets).removeRecursively();
  QDir(icons).removeRecursively();
  if (!QDir().mkpath(presets) || !QDir().mkpath(icons)) Fail(QStringLiteral("cannot create the folders"));
  WritePreset(QJsonArray(), QStringLiteral("No_Effects"), Root, presets + QStringLiteral("/No_Effects.eff"));
  QString ctgNames = QStringLiteral("[russian]\n");
  // The no-effect preset heads the title editor's grid under its own name.
  QString names = QStringLiteral("[russian]\nNo_Effects=Без эффекта\n");
  QSet<QString> categoryKeys, presetKeys, presetFiles;
  const QJsonArray categories = table.value(QStringLiteral("categories")).toArray();
  for (const QJsonValue& cv : categories) {
    const QJsonObject c = cv.toObject();
    const QString key = c.value(QStringLiteral("key")).toString();
    const QString what = QStringLiteral("category \"%1\"").arg(key);
    CheckFields(what, c, {QStringLiteral("key"), QStringLiteral("name"), QStringLiteral("presets")});
    CheckPlainName(QStringLiteral("the category"), key);
    if (categoryKeys.contains(key.toLower())) Fail(what + QStringLiteral(" is listed twice"));
    categoryKeys.insert(key.toLower());
    CheckDisplayName(what, c.value(QStringLiteral("name")).toString());
    ctgNames += key + QLatin1Char('=') + c.value(QStringLiteral("name")).toString() + QLatin1Char('\n');
    if (!QDir().mkpath(presets + QLatin1Char('/') + key)) Fail(QStringLiteral("cannot create ") + what);
    for (const QJsonValue& pv : c.value(QStringLiteral("presets")).toArray()) {
      const QJsonObject p = pv.toObject();
      const QString pkey = p.value(QStringLiteral("key")).toString();
      const QString pwhat = QStringLiteral("preset \"%1\"").arg(pkey);
      CheckFields(pwhat, p, {QStringLiteral("key"), QStringLiteral("name"), QStringLiteral("effects")});
      CheckPlainName(QStringLiteral("the preset"), pkey);
      if (presetKeys.contains(pkey.toLower())) Fail(pwhat + QStringLiteral(" is listed twice"));
      presetKeys.insert(pkey.toLower());
      presetFiles.insert(key + QLatin1Char('/') + pkey);
      CheckDisplayName(pwhat, p.value(QStringLiteral("name")).toString());
      names += pkey + QLatin1Char('=') + p.value(QStringLiteral("name")).toString() + QLatin1Char('\n');
      WritePreset(p.value(QStringLiteral("effects")).toArray(), pwhat, Root,
                  presets + QLatin1Char('/') + key + QLatin1Char('/') + pkey + QStringLiteral(".eff"));
    }
  }
  const QString userName = table.value(QStringLiteral("userCategoryName")).toString();
  CheckDisplayName(QStringLiteral("the user's category"), userName);
  ctgNames += QStringLiteral("UserEffects=") + userName + QLatin1Char('\n');
  WriteText(presets + QStringLiteral("/CtgNames.dat"), ctgNames);
  WriteText(presets + QStringLiteral("/Names.dat"), names);
  WriteText(presets + QStringLiteral("/NamesExt.dat"), QStringLiteral("[russian]\n"));
  auto lines = [&](const char* Field) {
    QString text;
    for (const QJsonValue& v : table.value(QLatin1String(Field)).toArray()) {
      if (v.toString().contains(QLatin1Char('\n'))) Fail(QLatin1String(Field) + QStringLiteral(" holds a line break"));
      text += v.toString() + QLatin1Char('\n');
    }
    return text;
  };
  QString favourites;
  for (const QJsonValue& v : table.value(QStringLiteral("favorites")).toArray()) {
    if (!presetFiles.contains(v.toString())) Fail(QStringLiteral("the favourite \"%1\" is no preset of the table").arg(v.toString()));
    favourites += QLatin1Char('\\') + v.toString().replace(QLatin1Char('/'), QLatin1Char('\\')) + QStringLiteral(".eff\n");
  }
  WriteText(presets + QStringLiteral("/Favorites.dat"), favourites);
  WriteText(presets + QStringLiteral("/CtgPremiumNames.dat"), lines("premiumCategoryNames"));
  WriteText(presets + QStringLiteral("/PremiumNames.dat"), lines("premiumNames"));
  auto section = [&](const char* Field, const QSet<QString>& Known) {
    QString text = QStringLiteral("[21.1]\n");
    int n = 0;
    for (const QJsonValue& v : table.value(QLatin1String(Field)).toArray()) {
      if (!Known.contains(v.toString().toLower()))
        Fail(QStringLiteral("%1 names \"%2\", which the table does not hold").arg(QLatin1String(Field), v.toString()));
      text += QStringLiteral("Name%1=").arg(++n) + v.toString() + QLatin1Char('\n');
    }
    return text;
  };
  WriteText(presets + QStringLiteral("/NewEffects.dat"), section("newPresets", presetKeys));
  WriteText(presets + QStringLiteral("/NewEffectCtg.dat"), section("newCategories", categoryKeys));
  const int count = static_cast<int>(categories.size()) + 1;
  for (int i = 0; i < count; ++i) DrawIcons(icons, i, count);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: tm_make_presets <table> <program folder>\n");
    return 2;
  }
  try {
    InitEffects();
    Make(QString::fromLocal8Bit(argv[1]), QDir(QString::fromLocal8Bit(argv[2])).absolutePath());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tm_make_presets: %s\n", e.what());
    return 1;
  }
  return 0;
}
