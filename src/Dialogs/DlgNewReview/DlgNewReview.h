// The review prompt at closing: once or twice per program version the user is asked how satisfied
// they are; a satisfied user picks a review site (DlgCaseReviewGood), one with problems is sent to
// the feedback form. Its settings values are kept per version key.
#pragma once

#include <QDialog>
#include <QPoint>
#include <functional>
#include <optional>

#include "platform/base/DateTimeUtils.h"

class QLabel;
class QPushButton;

// True once the prompt was shown in this run: the adverts and the add-on templates window stay away.
extern bool ReviewPromptShown;

// The version key: the version without its points, with "0" added when fewer than two characters
// follow the first point ("21.1" and "21.10" both give "2110").
QString ReviewVersionKey(const QString& Version);

// What the decision finds: not due, or due in the first stage (with the remind-later link) or the
// second (without it).
enum class TReviewStage { NotDue, First, Second };
TReviewStage ReviewStageAt(std::optional<TDateTime> FirstDate, bool SecondStage, int32_t RemindCount, TDateTime At);

// Decides at closing, shows the prompt when due and records the answer; true for a positive answer.
// Never due while none of the three review addresses is set. OnShown runs just before the prompt
// shows (the main window holds its start-up notices).
bool ShowReviewPromptIfDue(QWidget* Owner, const std::function<void()>& OnShown = {});

class TFormNewReview : public QDialog {
  Q_OBJECT
public:
  explicit TFormNewReview(QWidget* Owner);

  void ButtonCloseClick();
  void ButtonExcellentClick();
  void ButtonProblemsClick();

  QWidget* PanelBorder = nullptr;
  QWidget* PanelMain = nullptr;
  QLabel* LabelText1 = nullptr;
  QLabel* LabelText2 = nullptr;
  QLabel* LabelText3 = nullptr;
  QPushButton* ButtonProblems = nullptr;
  QPushButton* ButtonExcellent = nullptr;
  QPushButton* ButtonClose = nullptr;
  QLabel* LabelRemindLater = nullptr;
  QLabel* Image = nullptr;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
};

// The frame both review windows share: the grey border round the main panel, the question, the
// program's name in two halves (after NamePrefix), the close button, the remind-later link and the
// picture; the window drags by the panel, the picture and the texts.
struct TReviewFrame {
  QWidget* PanelBorder = nullptr;
  QWidget* PanelMain = nullptr;
  QLabel* LabelText1 = nullptr;
  QLabel* LabelText2 = nullptr;
  QLabel* LabelText3 = nullptr;
  QPushButton* ButtonClose = nullptr;
  QLabel* LabelRemindLater = nullptr;
  QLabel* Image = nullptr;
};
TReviewFrame MakeReviewFrame(QDialog* Form, const QSize& Size, const QString& Question, const QString& NamePrefix,
                             bool BigName, int NameY, int RemindY);

// The review pictures of both windows (a star over a speech bubble), drawn.
QImage ReviewPicture(int32_t Size);
// A label that acts as a link: underlined, hand cursor, its own colour while hovered.
void MakeLinkLabel(QLabel* Label);
