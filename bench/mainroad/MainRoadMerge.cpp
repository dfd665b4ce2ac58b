// Joins the main road's parts into one report:
//   mainroad_merge <out.md> <out.json> <header text> <part.json | missing:name>...
// A part given as "missing:<name>" (or one whose file cannot be read) gets a line saying so.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cmath>
#include <cstdio>

namespace {

// Turns a JSON value into cell text. A value that is not a number goes out as its string, so an
// absent field gives an empty cell. Fractions lose decimals as they grow: 250.4 gives "250",
// 12.346 gives "12.35", 0.1234 gives "0.123".
QString Number(const QJsonValue& V) {
  if (!V.isDouble()) return V.toString();
  const double D = V.toDouble();
  // Whole values print without decimals; the 1e15 bound keeps the cast inside qint64.
  if (D == std::floor(D) && std::fabs(D) < 1e15) return QString::number(qint64(D));
  const double A = std::fabs(D);
  return QString::number(D, 'f', A >= 100 ? 0 : A >= 1 ? 2 : 3);
}

// A table cell: no bar or line break of its own.
QString Cell(QString Text) {
  Text.replace(QLatin1Char('|'), QStringLiteral("\\|"));
  Text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return Text;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  const QStringList Args = App.arguments();
  // Args[0] is the program itself, so three arguments are enough: with no parts the report holds
  // just the header.
  if (Args.size() < 4) {
    std::fprintf(stderr, "usage: mainroad_merge <out.md> <out.json> <header text> <part.json | missing:name>...\n");
    return 2;
  }
  QJsonArray Sections;
  QString Md;
  QTextStream S(&Md);
  S << "# The main road\n\n" << Args[3] << "\n\n";
  for (qsizetype i = 4; i < Args.size(); ++i) {
    const QString& Part = Args[i];
    if (Part.startsWith(QLatin1String("missing:"))) {
      S << "## " << Part.mid(8) << "\n\nNot built here: skipped.\n\n";
      Sections << QJsonObject{{"section", Part.mid(8)}, {"skipped", QStringLiteral("not built")}};
      continue;
    }
    QFile F(Part);
    QJsonParseError Error{};
    // A file that cannot be opened and one that does not parse both leave a null document, and a
    // top-level array is no object either: one test below catches all three.
    const QJsonDocument Doc = F.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(F.readAll(), &Error) : QJsonDocument();
    if (!Doc.isObject()) {
      S << "## " << QFileInfo(Part).completeBaseName() << "\n\nNo report (" << Part << " missing or unreadable).\n\n";
      Sections << QJsonObject{{"section", QFileInfo(Part).completeBaseName()}, {"skipped", QStringLiteral("no report")}};
      continue;
    }
    const QJsonObject O = Doc.object();
    // The section goes into the JSON report whole, including fields the table has no column for.
    Sections << O;
    S << "## " << O["section"].toString() << "\n\n";
    const QJsonObject Machine = O["machine"].toObject();
    if (!Machine.isEmpty()) {
      S << "Machine:";
      for (auto It = Machine.begin(); It != Machine.end(); ++It)
        S << " " << It.key() << " = " << (It.value().isDouble() ? Number(It.value()) : It.value().toString()) << ";";
      S << "\n\n";
    }
    S << "| Figure | Value | Unit | Reference | Ratio | Target | Met | Note |\n|---|---|---|---|---|---|---|---|\n";
    for (const QJsonValue& V : O["rows"].toArray()) {
      const QJsonObject R = V.toObject();
      // Three states: no "met" field leaves the cell blank, true gives yes, anything else a bold
      // no.
      const QString Met = R.contains("met") ? (R["met"].toBool() ? QStringLiteral("yes") : QStringLiteral("**no**")) : QString();
      S << "| " << Cell(R["figure"].toString()) << " | " << Number(R["value"]) << " | " << Cell(R["unit"].toString()) << " | "
        << Number(R["reference"]) << " | " << Number(R["ratio"]) << " | " << Cell(R["target"].toString()) << " | " << Met
        << " | " << Cell(R["note"].toString()) << " |\n";
    }
    S << "\n";
  }
  // The stream buffers its text, so Md is complete only after this flush.
  S.flush();
  QFile Out(Args[1]), Json(Args[2]);
  // The tests run left to right: the JSON file is not opened until the Markdown has been written,
  // and a failure there leaves the Markdown file behind.
  if (!Out.open(QIODevice::WriteOnly) || Out.write(Md.toUtf8()) < 0 || !Json.open(QIODevice::WriteOnly) ||
      Json.write(QJsonDocument(QJsonObject{{"header", Args[3]}, {"sections", Sections}}).toJson()) < 0) {
    std::fprintf(stderr, "could not write the report\n");
    return 1;
  }
  return 0;
}
