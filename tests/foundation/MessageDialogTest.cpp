// The message box, shown offscreen and driven by a timer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "foundation/MessageDialog.h"
#include "foundation/DesktopShell.h"
#include "support/ModalSupport.h"

namespace {

// show runs a modal box and comes back once that box closes, so act has to finish by closing it
// with a click, a key or close(). The box's answer is then the return value.
int32_t RunBox(const std::function<int32_t()>& show, const std::function<void(TMessageForm*)>& act) {
  return WithModal<TMessageForm, int32_t>(show, act);
}

// findChildren follows the order of the child objects, not their places on screen. Sorting by x
// gives the buttons from left to right, the order the expected lists are written in.
QList<QPushButton*> ButtonsOf(const TMessageForm* form) {
  QList<QPushButton*> buttons = form->findChildren<QPushButton*>();
  std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
  return buttons;
}

// Looks up the object name, not the visible caption, so "Yes" finds the button that reads "Да".
// The result is null when the box has no such button.
QPushButton* ButtonNamed(const TMessageForm* form, const char* name) {
  return form->findChild<QPushButton*>(QString::fromLatin1(name));
}

QString AppTitle() { return QGuiApplication::applicationDisplayName(); }

}  // namespace

// Each row is shown twice: ShowMessageBox ended by Esc after a look at the contents, then MsgBox
// ended by a click. Both take the same flags and caption.
TEST(MessageBox, FlagsGiveIconCaptionButtonsDefaultAndResults) {
  // With an empty application title, the rows that expect it in place of an empty caption would
  // also pass for a box that shows no title.
  ASSERT_FALSE(AppTitle().isEmpty());
  constexpr int NoIcon = -1;
  constexpr int32_t StaysOpen = -1;
  const struct {
    // The low hex digit picks the buttons and the next one the icon: 0x24 is the question icon
    // (0x20) with Yes and No (4), 0x31 the warning icon (0x30) with OK and Cancel (1). The last
    // row's 6 gives a lone OK.
    uint32_t Flags;
    QString Caption;
    int Icon;  // QStyle::StandardPixmap
    // Differs from Caption in two cases: an empty caption, and flags without an icon. The 0x02 row
    // passes "Сбой" and still expects the application title.
    QString ShownCaption;
    QStringList Captions;
    QStringList Names;
    const char* Default;
    // Esc answers Cancel (2) where there is one, No (7) for Yes and No, and OK (1) for a lone OK.
    // Abort, Retry, Ignore has no Esc answer, which StaysOpen marks.
    int32_t EscResult;
    const char* Clicked;
    int32_t ClickResult;
  } cases[] = {
      {0x24, "Вопрос", QStyle::SP_MessageBoxQuestion, "Вопрос", {"Да", "Нет"}, {"Yes", "No"}, "Yes", 7, "Yes", 6},
      {0x31, "", QStyle::SP_MessageBoxWarning, AppTitle(), {"OK", "Отмена"}, {"OK", "Cancel"}, "OK", 2, "OK", 1},
      {0x10, "", QStyle::SP_MessageBoxCritical, AppTitle(), {"OK"}, {"OK"}, "OK", 1, "OK", 1},
      {0x40, "Сведения", QStyle::SP_MessageBoxInformation, "Сведения", {"OK"}, {"OK"}, "OK", 1, "OK", 1},
      {0x23,
       "",
       QStyle::SP_MessageBoxQuestion,
       AppTitle(),
       {"Да", "Нет", "Отмена"},
       {"Yes", "No", "Cancel"},
       "Yes",
       2,
       "No",
       7},
      {0x02,
       "Сбой",
       NoIcon,
       AppTitle(),
       {"Прервать", "Повторить", "Игнорировать"},
       {"Abort", "Retry", "Ignore"},
       "Retry",
       StaysOpen,
       "Ignore",
       5},
      {0x05, "", NoIcon, AppTitle(), {"Отмена", "Повторить"}, {"Cancel", "Retry"}, "Retry", 2, "Retry", 4},  // table
                                                                                                             // order
      {0x06, "Заголовок", NoIcon, AppTitle(), {"OK"}, {"OK"}, "OK", 1, "OK", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.Flags);
    const QString text = QStringLiteral("Текст сообщения");
    // Esc first, with a look at the box.
    const int32_t escaped = RunBox(
        [&] { return ShowMessageBox(text, c.Flags, c.Caption); },
        [&](TMessageForm* form) {
          EXPECT_EQ(form->windowTitle(), c.ShownCaption);
          EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("Message"))->text(), text);
          auto* image = form->findChild<QLabel*>(QStringLiteral("Image"));
          if (c.Icon == NoIcon) {
            EXPECT_EQ(image, nullptr);
          } else {
            ASSERT_NE(image, nullptr);
            // The expected icon is drawn through the form's own style at the same size, so the
            // check holds under any style. Pixmaps are turned into images because those compare
            // pixel by pixel.
            const QImage expected =
                form->style()->standardIcon(QStyle::StandardPixmap(c.Icon), nullptr, form).pixmap(32, 32).toImage();
            EXPECT_EQ(image->pixmap().toImage(), expected);
          }
          const QList<QPushButton*> buttons = ButtonsOf(form);
          QStringList captions, names;
          for (const QPushButton* b : buttons) {
            captions << b->text();
            names << b->objectName();
            // Comparing the flag on each button also catches a second default, not just a missing
            // one.
            EXPECT_EQ(b->isDefault(), b->objectName() == QLatin1String(c.Default));
            EXPECT_EQ(b->y(), buttons.first()->y());
          }
          EXPECT_EQ(captions, c.Captions);
          EXPECT_EQ(names, c.Names);
          // Right-aligned: the same margin right of the buttons as left of the content.
          const QWidget* first = image ? image : form->findChild<QLabel*>(QStringLiteral("Message"));
          // right() is the last pixel inside the button, so 1 is added to reach its outer edge. A
          // button at x 200 and 75 wide has right() 274; in a form 285 wide the margin is 285 -
          // 275 = 10, and the content must start at 10.
          EXPECT_EQ(form->width() - (buttons.last()->geometry().right() + 1), first->x());

          QTest::keyClick(form, Qt::Key_Escape);
          // Where Esc does nothing the box is still open, so a click has to end it. That is why
          // the result checked below is then ClickResult, 5 for Ignore.
          if (c.EscResult == StaysOpen) {
            EXPECT_TRUE(form->isVisible());
            ButtonNamed(form, c.Clicked)->click();
          }
        });
    EXPECT_EQ(escaped, c.EscResult == StaysOpen ? c.ClickResult : c.EscResult);

    const int32_t clicked = RunBox([&] { return MsgBox(text, c.Flags, c.Caption); },
                                   [&](TMessageForm* form) { ButtonNamed(form, c.Clicked)->click(); });
    EXPECT_EQ(clicked, c.ClickResult);
  }
}

// Closing the box by its title bar acts as its Esc button; a box without one does not close.
TEST(MessageBox, ClosingActsAsTheEscButton) {
  const struct {
    uint32_t Flags;
    int32_t Result;
  } cases[] = {{0x23, IDCANCEL}, {0x24, IDNO}, {0x00, IDOK}, {0x05, IDCANCEL}, {0x31, IDCANCEL}};
  for (const auto& c : cases) {
    const int32_t result = RunBox([&] { return ShowMessageBox(QStringLiteral("Сохранить изменения?"), c.Flags); },
                                  [](TMessageForm* form) {
                                    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowCloseButtonHint));
                                    form->close();
                                  });
    // The flags are printed in decimal here, so a failing 0x23 reads as 35.
    EXPECT_EQ(result, c.Result) << "flags " << c.Flags;
  }

  const int32_t result = RunBox([] { return ShowMessageBox(QStringLiteral("Ошибка записи"), 0x02); },
                                [](TMessageForm* form) {
                                  EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowCloseButtonHint));
                                  EXPECT_FALSE(form->close());
                                  // An event starts out accepted, so finding it unaccepted shows
                                  // that the form itself refused it. Sending it directly tests the
                                  // handler apart from the window's close button.
                                  QCloseEvent event;
                                  QApplication::sendEvent(form, &event);
                                  EXPECT_FALSE(event.isAccepted());
                                  EXPECT_TRUE(form->isVisible());
                                  ButtonNamed(form, "Retry")->click();
                                });
  EXPECT_EQ(result, IDRETRY);
}

TEST(MessageBox, CtrlCCopiesTheBoxAsText) {
  // A known text in the clipboard tells a key press that copied nothing from one that copied the
  // box.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  const int32_t result =
      RunBox([] { return ShowMessageBox(QStringLiteral("Сохранить проект?"), 0x24, QStringLiteral("Вопрос")); },
             [](TMessageForm* form) {
               // The keys go to a button and not to the form, so the shortcut has to work while a
               // child widget receives them.
               QPushButton* yes = ButtonNamed(form, "Yes");
               QTest::keyClick(yes, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);  // not Ctrl alone
               EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
               QTest::keyClick(yes, Qt::Key_C, Qt::ControlModifier);
               EXPECT_TRUE(form->isVisible());
               ButtonNamed(form, "No")->click();
             });
  EXPECT_EQ(result, IDNO);
  const QString dashes = QStringLiteral("---------------------------\r\n");
  // The layout is caption, message and button row with dashes around each. Every line ends in CR
  // LF, and each button caption is followed by three blanks, the last one too.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), dashes + QStringLiteral("Вопрос\r\n") + dashes +
                                                      QStringLiteral("Сохранить проект?\r\n") + dashes +
                                                      QStringLiteral("Да   Нет   \r\n") + dashes);
}

TEST(MessageBox, DialogsWithOtherButtonSets) {
  // Help shows nothing and does not close; the Close button answers 8; the default is OK, then Yes.
  const int32_t closed = RunBox(
      [] {
        return ShowMessageDialog(QStringLiteral("Текст"), mtInformation, {mbYes, mbOK, mbHelp, mbClose}, 0, -1, -1,
                                 QString(), QString());
      },
      [](TMessageForm* form) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Информация"));
        // OK takes the default although Yes stands before it in the braces.
        EXPECT_TRUE(ButtonNamed(form, "OK")->isDefault());
        EXPECT_FALSE(ButtonNamed(form, "Yes")->isDefault());
        EXPECT_EQ(ButtonNamed(form, "Help")->text(), QStringLiteral("Справка"));
        ButtonNamed(form, "Help")->click();
        EXPECT_TRUE(form->isVisible());
        ButtonNamed(form, "Close")->click();
      });
  EXPECT_EQ(closed, IDCLOSE);

  // All, NoToAll, YesToAll keep their results; a placed box stands where it was asked to.
  const int32_t all = RunBox(
      [] {
        return ShowMessageDialog(QStringLiteral("Заменить?"), mtConfirmation, {mbYesToAll, mbNoToAll, mbAll}, 0, 20, 30,
                                 QString(), QStringLiteral("Замена"));
      },
      [](TMessageForm* form) {
        EXPECT_EQ(form->pos(), QPoint(20, 30));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Замена"));
        QStringList names;
        for (const QPushButton* b : ButtonsOf(form)) names << b->objectName();
        // The buttons follow the dialog's own order; the call names them the other way round.
        EXPECT_EQ(names, (QStringList{"All", "NoToAll", "YesToAll"}));
        ButtonNamed(form, "NoToAll")->click();
      });
  // 13 is the answer of NoToAll, the button clicked above.
  EXPECT_EQ(all, 13);

  // Without a caption a kind shows its own; the custom kind always shows the application title.
  EXPECT_EQ(BuildMessageForm(QStringLiteral("x"), mtError, {mbOK}, mbOK, QString())->windowTitle(),
            QStringLiteral("Ошибка"));
  EXPECT_EQ(BuildMessageForm(QStringLiteral("x"), mtWarning, {mbOK}, mbOK, QString())->windowTitle(),
            QStringLiteral("Предупреждение"));
  EXPECT_EQ(BuildMessageForm(QStringLiteral("x"), mtConfirmation, {mbOK}, mbOK, QString())->windowTitle(),
            QStringLiteral("Соглашение"));
  EXPECT_EQ(BuildMessageForm(QStringLiteral("x"), mtCustom, {mbOK}, mbOK, QStringLiteral("Мой"))->windowTitle(),
            AppTitle());
}

TEST(MessageBox, LongTextsWrapWithinAQuarterOfTheScreen) {
  const QString text = QString(QStringLiteral("слово ")).repeated(200);
  // The box is built but not shown, so the sizes checked below must already be settled by the
  // build.
  const auto form = BuildMessageForm(text, mtWarning, {mbOK}, mbOK, QString());
  const QLabel* message = form->findChild<QLabel*>(QStringLiteral("Message"));
  // On a screen 800 pixels wide the message may take up to 200.
  EXPECT_LE(message->width(), QGuiApplication::primaryScreen()->geometry().width() / 4);
  // The 1200 characters must break into more than ten lines; a text cut off at the width limit
  // would stay one line high.
  EXPECT_GT(message->height(), 10 * message->fontMetrics().height());
  EXPECT_GE(form->height(), message->y() + message->height());
  EXPECT_TRUE(ButtonNamed(form.get(), "OK")->y() >= message->y() + message->height());
}
