// The rules of the texts window offered after a title is added, without the window: how the title's
// texts are read, which field each one gets, how a one-line field's text gets its line breaks back,
// and how a changed text layer is kept inside the first page. All are pure (any thread).
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "platform/base/Types.h"

// The number of texts the window offers; later text layers are read but get no field.
inline constexpr int32_t kTitleTextFields = 8;

// Leading and trailing spaces and control characters (line breaks too) gone.
QString TrimTitleText(const QString& Text);

// A text as its one-line field shows it: every CR LF one blank.
QString TitleTextOnOneLine(const QString& Text);
// A multi-line field's text (lines ended by LF, as the editor keeps them) with CR LF line breaks,
// as the document keeps them; and back.
QString TitleTextFromEditor(const QString& Text);
QString TitleTextToEditor(const QString& Text);

enum class TTitleTextField : uint8_t { None, Edit, Memo };

// Which field shows each of the title's texts (in reading order): one multi-line text alone goes
// into the one big memo (unless TVFlag); with TVFlag every multi-line text gets a memo of its own;
// every other text a one-line field. Field texts are as the fields show them (TitleTextOnOneLine
// or TitleTextToEditor).
struct TTitleTextsPlan {
  bool BigMemo = false;
  QString BigMemoText;
  struct TField {
    TTitleTextField Kind = TTitleTextField::None;
    QString Text;
    // The memo's height in lines (memos only).
    int32_t Lines = 0;
  };
  std::array<TField, kTitleTextFields> Fields{};
};
TTitleTextsPlan PlanTitleTextFields(const QStringList& Texts, bool TVFlag);

// The new text of a layer whose text is Old from what its one-line field holds: a field still
// holding what it was filled with gives Old back as it was; else the blanks from the start become
// line breaks until the text has as many lines as Old had.
QString TitleTextFromOneLine(const QString& Field, const QString& Old);

// A changed layer at R kept inside the first page P: when it sticks out at the left or right it is
// clamped there and its height shrunk to keep its proportions (half from the top, half from the
// bottom); then the same for the top and bottom with its width. A rectangle of no height or no
// width is left as it is.
TFloatRect FitTitleTextIntoPage(TFloatRect R, const TFloatRect& P);
