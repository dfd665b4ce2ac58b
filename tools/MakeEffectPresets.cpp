// Writes the effect preset catalogue the program ships, from the readable table
// tools/effects/Catalogue.json, through the chain's own preset writer:
//   Data/Presets/No_Effects.eff                    the preset of a chain without effects
//   Data/Presets/<category>/<key>.eff              the presets, one folder per category
//   Data/Presets/CtgNames.dat, Names.dat, NamesExt.dat (section "russian"), Favorites.dat,
//   CtgPremiumNames.dat, PremiumNames.dat, NewEffects.dat, NewEffectCtg.dat
//   Data/EffectImageCtg/NN_1.png .. NN_3.png       three 42 x 42 icons per category, the user's last
// Usage: tm_make_presets <table> <program folder>
// The icon folder is written last, so that its last file marks a complete run.
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <cstdio>
#include <stdexcept>

#include "Units/effects/vx_EffectsManager.h"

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

void Make(const QString& TableFile, const QString& Root) {
  QFile t(TableFile);
  if (!t.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + TableFile.toStdString());
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(t.readAll(), &err);
  if (!doc.isObject()) throw std::runtime_error("broken table: " + err.errorString().toStdString());
  const QJsonObject table = doc.object();
  const QString presets = Root + QStringLiteral("/Data/Presets");
  const QString icons = Root + QStringLiteral("/Data/EffectImageCtg");
  QDir(presets).removeRecursively();
  QDir(icons).removeRecursively();
  if (!QDir().mkpath(presets) || !QDir().mkpath(icons)) throw std::runtime_error("cannot create the folders");
  {
    TVideoEffectsManager empty;
    empty.SavePresetToFile(presets + QStringLiteral("/No_Effects.eff"));
  }
  QString ctgNames = QStringLiteral("[russian]\n");
  QString names = QStringLiteral("[russian]\n");
  const QJsonArray categories = table.value(QStringLiteral("categories")).toArray();
  for (const QJsonValue& cv : categories) {
    const QJsonObject c = cv.toObject();
    const QString key = c.value(QStringLiteral("key")).toString();
    ctgNames += key + QLatin1Char('=') + c.value(QStringLiteral("name")).toString() + QLatin1Char('\n');
    if (!QDir().mkpath(presets + QLatin1Char('/') + key)) throw std::runtime_error("cannot create a category");
    for (const QJsonValue& pv : c.value(QStringLiteral("presets")).toArray()) {
      const QJsonObject p = pv.toObject();
      const QString pkey = p.value(QStringLiteral("key")).toString();
      names += pkey + QLatin1Char('=') + p.value(QStringLiteral("name")).toString() + QLatin1Char('\n');
      TVideoEffectsManager chain;
      for (const QJsonValue& ev : p.value(QStringLiteral("effects")).toArray()) {
        const QJsonArray e = ev.toArray();
        const int kind = e.at(0).toInt();
        if (kind < 1 || kind > eftVideoOverlayEffect) throw std::runtime_error("bad kind in " + pkey.toStdString());
        std::unique_ptr<TImageEffect> effect = chain.CreateEffByType(static_cast<TEffTypes>(kind));
        if (!effect) throw std::runtime_error("no effect of kind " + std::to_string(kind));
        effect->Enabled = true;
        if (e.size() > 1) effect->SetMasterAlpha(e.at(1).toInt());
        chain.AddImageEffect(std::move(effect));
      }
      chain.SavePresetToFile(presets + QLatin1Char('/') + key + QLatin1Char('/') + pkey + QStringLiteral(".eff"));
    }
  }
  ctgNames += QStringLiteral("UserEffects=") + table.value(QStringLiteral("userCategoryName")).toString() + QLatin1Char('\n');
  WriteText(presets + QStringLiteral("/CtgNames.dat"), ctgNames);
  WriteText(presets + QStringLiteral("/Names.dat"), names);
  WriteText(presets + QStringLiteral("/NamesExt.dat"), QStringLiteral("[russian]\n"));
  auto lines = [&](const char* Field, const QString& Prefix) {
    QString text;
    for (const QJsonValue& v : table.value(QLatin1String(Field)).toArray()) text += Prefix + v.toString() + QLatin1Char('\n');
    return text;
  };
  QString favourites;
  for (const QJsonValue& v : table.value(QStringLiteral("favorites")).toArray())
    favourites += QLatin1Char('\\') + v.toString().replace(QLatin1Char('/'), QLatin1Char('\\')) + QStringLiteral(".eff\n");
  WriteText(presets + QStringLiteral("/Favorites.dat"), favourites);
  WriteText(presets + QStringLiteral("/CtgPremiumNames.dat"), lines("premiumCategoryNames", QString()));
  WriteText(presets + QStringLiteral("/PremiumNames.dat"), lines("premiumNames", QString()));
  auto section = [&](const char* Field) {
    QString text = QStringLiteral("[21.1]\n");
    int n = 0;
    for (const QJsonValue& v : table.value(QLatin1String(Field)).toArray())
      text += QStringLiteral("Name%1=").arg(++n) + v.toString() + QLatin1Char('\n');
    return text;
  };
  WriteText(presets + QStringLiteral("/NewEffects.dat"), section("newPresets"));
  WriteText(presets + QStringLiteral("/NewEffectCtg.dat"), section("newCategories"));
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
    Make(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tm_make_presets: %s\n", e.what());
    return 1;
  }
  return 0;
}
