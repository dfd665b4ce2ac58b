/*
 * Turns the lines of the updates text into versions, clickable areas and a campaign mark, and
 * settles which A/B group this installation belongs to. ParseUpdatesText drives the rest: it asks
 * the Group callback, cuts the lines to that group's part and only then reads the buttons and the
 * mark. UpdatesABGroup has the signature of that callback and keeps its answer in the registry, so
 * later calls for the same version agree.
 */
#include "Dialogs/DlgUpdates2/UpdatesText.h"

#include "Dialogs/DlgUpdates/UpdateSchedule.h"
#include "foundation/Consts.h"
#include "platform/base/Clock.h"
#include "platform/base/Conversions.h"
#include "platform/base/Registry.h"

// For "ButtonURL|||(10,20,110,60)|||Tip|||x" the second field becomes "10,20,110,60,", which
// splits into five pieces; the empty last one is dropped and four values remain. Missing fields
// keep their defaults.
TButtonInfo ParseButtonInfo(const QString& Line) {
  TButtonInfo B;
  const QStringList Fields = Line.split(QStringLiteral("|||"));
  if (Fields.size() > 0) B.CmdType = Fields[0];
  if (Fields.size() > 1) {
    QString R = Fields[1];
    const qsizetype Open = R.indexOf(QLatin1Char('('));
    if (Open >= 0) R.remove(Open, 1);
    const qsizetype Close = R.indexOf(QLatin1Char(')'));
    if (Close >= 0) R[Close] = QLatin1Char(',');
    // Each value needs the separator behind it; the piece after the last one is no value.
    QStringList Pieces = R.split(QLatin1Char(','));
    Pieces.removeLast();
    int32_t* Values[] = {&B.Rect.Left, &B.Rect.Top, &B.Rect.Right, &B.Rect.Bottom};
    for (qsizetype i = 0; i < Pieces.size() && i < 4; ++i) {
      int32_t V = 0;
      // A piece that is no number leaves its side at -1, and the following pieces keep their
      // places.
      if (TryStrToInt(Pieces[i].trimmed(), V)) *Values[i] = V;
    }
  }
  if (Fields.size() > 2) B.Hint = Fields[2];
  if (Fields.size() > 3) B.DataStr = Fields[3];
  return B;
}

bool ButtonRectContains(const TRect& Rect, int32_t X, int32_t Y) {
  return X >= Rect.Left && Y >= Rect.Top && X < Rect.Right && Y < Rect.Bottom;
}

int32_t ButtonIndexAt(const TButtonInfoDynArray& Buttons, int32_t X, int32_t Y) {
  // Searched from the end, so where areas overlap the later button line wins.
  for (int32_t i = static_cast<int32_t>(Buttons.size()) - 1; i >= 0; --i)
    if (ButtonRectContains(Buttons[size_t(i)].Rect, X, Y)) return i;
  return -1;
}

QString NoticeValue(const QStringList& Lines, const QString& Name, bool* Found) {
  if (Found) *Found = false;
  for (const QString& L : Lines) {
    const qsizetype Eq = L.indexOf(QLatin1Char('='));
    if (Eq < 0 || L.left(Eq).compare(Name, Qt::CaseInsensitive) != 0) continue;
    if (Found) *Found = true;
    // Only the first "=" separates, so the value may hold more of them; its blanks are kept.
    return L.mid(Eq + 1);
  }
  return QString();
}

namespace {

qsizetype UpdatesMarkerLine(const QStringList& Lines, const QString& Marker) {
  for (qsizetype i = 0; i < Lines.size(); ++i)
    if (Lines[i].compare(Marker, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace

TUpdatesText ParseUpdatesText(QStringList Lines, const std::function<bool(const QString&)>& Group) {
  TUpdatesText T;
  if (Lines.size() < 2) return T;
  T.AppVersion = ProgramVersionNumber();
  T.SiteVersion = ReadVersionNumber(Lines[0], T.AppVersion);
  T.SiteVersionStr = Lines[0];
  const qsizetype Marker = UpdatesMarkerLine(Lines, QStringLiteral("AB-Test"));
  if (Marker >= 0) {
    T.ActiveABTest = Group ? Group(T.SiteVersionStr) : false;
    // Group B's lines follow the marker. With the marker at index 6 this removes 5 lines, 2 to 6,
    // and B's button count moves up to index 2, where it is read below.
    if (T.ActiveABTest && Marker >= 2) Lines.remove(2, Marker - 1);
  }
  if (Lines.size() >= 3) {
    int32_t N = 0;
    if (!TryStrToInt(Lines[2].trimmed(), N)) N = 0;
    // Bounded by the lines present, whatever the count says.
    for (int64_t k = 1; k <= N && 2 + k < Lines.size(); ++k) T.Buttons.push_back(ParseButtonInfo(Lines[2 + k]));
  }
  // Searched after the cut, so group B finds a mark line between the date and the test marker no
  // longer.
  if (UpdatesMarkerLine(Lines, QStringLiteral("AB-UTM")) >= 0)
    T.UTMMarkAB = NoticeValue(Lines, T.ActiveABTest ? QStringLiteral("UTM1-B") : QStringLiteral("UTM1-A"));
  return T;
}

QString UpdatesABValueName(const QString& SiteVersionStr) {
  if (SiteVersionStr.isEmpty() || SiteVersionStr.size() > 16) return QString();
  // isDigit alone also accepts the digits of other scripts, hence the limit to ASCII.
  for (QChar C : SiteVersionStr)
    if (!(C.isDigit() && C.unicode() < 128) && C != QLatin1Char('.')) return QString();
  return QStringLiteral("VlmCheckUpdatesAB-") + SiteVersionStr;
}

bool UpdatesABGroup(const QString& SiteVersionStr) {
  // Drawn before the registry is touched, so there is an answer on every failure path too. Minute
  // 37 gives B, minute 38 gives A.
  const bool Drawn = ClockDateTime().time().minute() % 2 == 1;
  const QString Name = UpdatesABValueName(SiteVersionStr);
  if (Name.isEmpty()) return Drawn;
  try {
    TRegistry Reg;
    if (!OpenProgramRegKey(&Reg)) return Drawn;
    if (Reg.ValueExists(Name)) {
      const bool Stored = Reg.ReadBool(Name, Drawn);
      Reg.CloseKey();
      return Stored;
    }
    Reg.WriteBool(Name, Drawn);
    Reg.CloseKey();
  } catch (...) {
  }
  return Drawn;
}
