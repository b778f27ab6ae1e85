/*
 * Checks the dialog functions with and without a person to answer them. While a DialogScript
 * lives, it takes the dialog calls: expectations are set first, matched by title when the call
 * comes, and the call gets the prepared answer. Unexpected dialogs, wrong texts and expectations
 * left over at the end are reported as test failures, which the tests catch with
 * EXPECT_NONFATAL_FAILURE. The later tests use no script, so real windows open; a timer queued
 * beforehand measures and closes them from within the blocking call.
 */
#include "platform/dialogs/Dialogs.h"

#include "support/DialogScript.h"

#include <QApplication>
#include <QDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <climits>
#include <gtest/gtest-spi.h>

using namespace dialogs;

TEST(DialogScriptTest, AnswersTheExpectedMessageBoxAndRecordsIt)
{
    DialogScript script;
    // The returned handle stays tied to this expectation, so after the call it can tell whether
    // the box appeared and with what text. TextContains and Style add checks to the same
    // expectation.
    auto box = script.ExpectMsgBox(QStringLiteral("Caution, you are about to delete"), Yes)
                   .TextContains(QStringLiteral("delete"))
                   .Style(YesNoCancel);

    EXPECT_EQ(MsgBox(QStringLiteral("Really delete this row?"), YesNoCancel, QStringLiteral("Caution, you are about to delete")),
              Yes);

    EXPECT_TRUE(box.Happened());
    EXPECT_EQ(box.Text(), QStringLiteral("Really delete this row?"));
    // The script also keeps a list of what was asked, with the buttons that were passed.
    ASSERT_EQ(script.Asked().size(), 1u);
    EXPECT_EQ(script.Asked()[0].kind, DialogScript::Kind::MsgBox);
    EXPECT_EQ(script.Asked()[0].style, YesNoCancel);
}

TEST(DialogScriptTest, UnexpectedDialogFailsTheTestWithTheTextAsked)
{
    // Declared outside the block so that the answer can still be checked after the script has
    // ended.
    int answer = 0;
    // The macro wants exactly one nonfatal failure containing the given words, so a second
    // complaint from the script would fail this test too.
    EXPECT_NONFATAL_FAILURE(
        {
            DialogScript script;
            answer = MsgBox(QStringLiteral("Nobody expected this"), YesNo | Question, QStringLiteral("Surprise"));
        },
        "Nobody expected this");
    // Even an unexpected dialog returns an answer, the one that closing it would give, so the
    // calling code can carry on.
    EXPECT_EQ(answer, No);
}

TEST(DialogScriptTest, DialogWithAnotherTitleIsUnexpected)
{
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Expected title"), Ok);

    int answer = 0;
    EXPECT_NONFATAL_FAILURE(answer = MsgBox(QStringLiteral("text"), OkCancel, QStringLiteral("Other title")),
                            "Other title");
    EXPECT_EQ(answer, Cancel);

    // The box with the other title did not use up the expectation. This call meets it; without it
    // the script would report it as never shown when it ends.
    EXPECT_EQ(MsgBox(QStringLiteral("text"), OkOnly, QStringLiteral("Expected title")), Ok);
}

TEST(DialogScriptTest, ExpectationNeverShownFailsWhenTheScriptEnds)
{
    // The script has to end inside the macro's statement, because the failure is raised when it is
    // destroyed.
    EXPECT_NONFATAL_FAILURE(
        {
            DialogScript script;
            script.ExpectInput(QStringLiteral("Employee name"), QStringLiteral("Smith"));
        },
        "Employee name");
}

TEST(DialogScriptTest, TextThatDiffersFromTheExpectedFails)
{
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Title"), Ok).TextIs(QStringLiteral("exact words"));
    // The title matches, so the expectation is used up, and only the text is reported. Were it
    // still waiting, the end of the script would add a failure outside the macro.
    EXPECT_NONFATAL_FAILURE(MsgBox(QStringLiteral("other words"), OkOnly, QStringLiteral("Title")), "exact words");
}

TEST(DialogScriptTest, UnexpectedDialogsOfEachKindGetTheClosingAnswer)
{
    DialogScript script;
    QPrinter printer;
    QDialog dlg;
    // Each line checks two things at once. The inner expectation looks at the answer, and since
    // the macro accepts one failure only, a wrong answer would add a second and be noticed.
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(InputBox(QStringLiteral("p"), QStringLiteral("t"))), "input box");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(OpenFileName(QStringLiteral("t"), {}, {})), "open-file");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(SaveFileName(QStringLiteral("t"), {}, {}, ExistingFile::AskToReplace)), "save-file");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(BrowseFolder(QStringLiteral("t"), {})), "folder");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(PrinterDialog(printer, QStringLiteral("t"))), "printer");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(FontDialog(QStringLiteral("t"), QFont())), "font");
    // Choose returns an index, so its closing answer is -1 and not an empty value.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(Choose(QStringLiteral("t"), QStringLiteral("x"), {QStringLiteral("A")}), -1),
                            "choice box");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(Modal(QStringLiteral("t"), dlg)), "modal");
}

TEST(DialogScriptTest, CloseAnswerIsCancelElseNoElseTheOnlyButton)
{
    // Cancel wins where there is one, so YesNoCancel gives Cancel and not No. AbortRetryIgnore has
    // neither Cancel nor No and gives Abort.
    const std::pair<int, int> cases[] = {
        {OkOnly, Ok}, {OkCancel, Cancel}, {AbortRetryIgnore, Abort},
        {YesNoCancel, Cancel}, {YesNo, No}, {RetryCancel, Cancel},
    };
    // The icon and default-button flags are mixed in to show that only the button set decides the
    // answer.
    for (const auto& [buttons, answer] : cases)
        EXPECT_EQ(CloseAnswer(buttons | Critical | DefaultButton2), answer) << "buttons " << buttons;
}

TEST(DialogScriptTest, PrinterAnswerSendsThePrintJobToPdf)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("card.pdf"));
    DialogScript script;
    // Expectations with the same title are used in the order they were added: the first call gets
    // the PDF path, the second gets nullopt, which stands for cancelling.
    script.ExpectPrinter(QStringLiteral("Print"), pdf);
    script.ExpectPrinter(QStringLiteral("Print"), std::nullopt);

    QPrinter printer;
    EXPECT_TRUE(PrinterDialog(printer, QStringLiteral("Print")));
    // The answer works by changing the caller's printer, so whatever is printed with it afterwards
    // goes to the file.
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), pdf);
    EXPECT_FALSE(PrinterDialog(printer, QStringLiteral("Print")));
}

TEST(DialogScriptTest, ModalAnswerPlaysThePersonOnTheDialog)
{
    DialogScript script;
    // The function receives the caller's own dialog and acts on it. Modal's result follows from
    // whether it accepted or rejected.
    script.ExpectModal(QStringLiteral("Login"), [](QDialog& d) { d.accept(); });
    script.ExpectModal(QStringLiteral("Login"), [](QDialog& d) { d.reject(); });

    QDialog dlg;
    dlg.setWindowTitle(QStringLiteral("Administrator login"));
    EXPECT_TRUE(Modal(QStringLiteral("Login"), dlg));
    EXPECT_FALSE(Modal(QStringLiteral("Login"), dlg));
    // Matching uses the name passed to Modal, while the record keeps the dialog's window title.
    // The two may differ, as they do here.
    EXPECT_EQ(script.Asked()[0].text, QStringLiteral("Administrator login"));
}

TEST(DialogScriptTest, AnswersInputFileFolderFontAndChoice)
{
    DialogScript script;
    QFont courier(QStringLiteral("Courier"), 12);
    // An input box can be cancelled, which gives nullopt, or answered with text. Both are queued
    // under one title and come back in that order.
    script.ExpectInput(QStringLiteral("Query"), std::nullopt);
    script.ExpectInput(QStringLiteral("Query"), QStringLiteral("Select 1"));
    script.ExpectOpenFile(QStringLiteral("Import"), QStringLiteral("/tmp/list.iif"));
    // Existing also checks how the caller wants a file that is already there to be treated, which
    // the returned path alone would not show.
    script.ExpectSaveFile(QStringLiteral("Export"), QStringLiteral("/tmp/tlExport.csv")).Existing(ExistingFile::AskToReplace);
    script.ExpectFolder(QStringLiteral("Install folder"), QStringLiteral("/srv/tl"));
    script.ExpectFont(QStringLiteral("Grid font"), courier);
    script.ExpectChoose(QStringLiteral("Error"), 2);

    EXPECT_EQ(InputBox(QStringLiteral("SQL?"), QStringLiteral("Query")), std::nullopt);
    EXPECT_EQ(InputBox(QStringLiteral("SQL?"), QStringLiteral("Query")), QStringLiteral("Select 1"));
    EXPECT_EQ(OpenFileName(QStringLiteral("Import"), {}, {}), QStringLiteral("/tmp/list.iif"));
    EXPECT_EQ(SaveFileName(QStringLiteral("Export"), {}, {}, ExistingFile::AskToReplace), QStringLiteral("/tmp/tlExport.csv"));
    EXPECT_EQ(BrowseFolder(QStringLiteral("Install folder"), {}), QStringLiteral("/srv/tl"));
    EXPECT_EQ(FontDialog(QStringLiteral("Grid font"), QFont()), courier);
    EXPECT_EQ(Choose(QStringLiteral("Error"), QStringLiteral("x"),
                     {QStringLiteral("Retry"), QStringLiteral("Next"), QStringLiteral("Stop")}),
              2);
}

TEST(DialogScriptTest, BeepIsRecordedWithoutBeingExpected)
{
    DialogScript script;
    Beep();
    // A beep needs no answer, so it is only recorded. It raises no failure, either when it happens
    // or when the script ends.
    ASSERT_EQ(script.Asked().size(), 1u);
    EXPECT_EQ(script.Asked()[0].kind, DialogScript::Kind::Beep);
}

TEST(DialogScriptTest, EndingAScriptGivesTheDialogsBackToTheOneBefore)
{
    // The address is kept because it identifies the backend object itself, to be compared once
    // both scripts have ended.
    Backend* const before = &CurrentBackend();
    {
        DialogScript outer;
        outer.ExpectMsgBox(QStringLiteral("Outer"), Retry);
        {
            DialogScript inner;
            inner.ExpectMsgBox(QStringLiteral("Inner"), Ignore);
            // The inner script answers while it lives, though the outer one still has an
            // expectation waiting. That expectation must survive untouched for the call after the
            // inner block.
            EXPECT_EQ(MsgBox(QStringLiteral("x"), AbortRetryIgnore, QStringLiteral("Inner")), Ignore);
        }
        EXPECT_EQ(MsgBox(QStringLiteral("x"), AbortRetryIgnore, QStringLiteral("Outer")), Retry);
    }
    EXPECT_EQ(&CurrentBackend(), before);
}

TEST(MessageBoxTest, BoxIsWideEnoughForItsWholeTitle)
{
    // No script: the box a person would see opens; it is measured and closed from the event loop.
    const QString title = QStringLiteral("Sick & Vacation Leave Status For Your Employees This Year");
    int shownWidth = 0;
    // MsgBox blocks until the box is closed, so the work is queued before the call and runs once
    // the box's own event loop turns. Closing the box there is what lets the test go on.
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            shownWidth = box->width();
            box->close();
        }
    });
    MsgBox(QStringLiteral("Ok"), OkOnly, title);
    // If no box was found the width is still 0, and this check fails.
    EXPECT_GE(shownWidth, QFontMetrics(QApplication::font()).horizontalAdvance(title));
}

namespace {

// One line of text longer than the box may be wide: it goes on over as many lines as it needs
// within the box, on every screen, none cut at the box's edge.
TEST(MessageBoxTest, ALongLineShowsWholeWithinTheBox)
{
    const QString text = QStringLiteral("The TimeOut typed is not a date and time, so the change can not be saved. Correct the "
                                        "TimeOut, or press the ESC key to leave the time card without saving it.");
    // The measurements are copied out while the box is open, because its widgets can't be relied
    // on after MsgBox returns.
    QRect box;
    QRect label;
    QRect screen;
    int needed = 0;
    QTimer::singleShot(0, [&] {
        if (QWidget* shown = QApplication::activeModalWidget()) {
            box = shown->rect();
            screen = shown->screen()->availableGeometry();
            // This is the object name Qt gives to the text label inside a QMessageBox.
            if (auto* l = shown->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                label = l->geometry();
                needed = l->heightForWidth(l->width());
                // Without word wrap the text stays on one line, so it must fit the label's width.
                // If it does not, INT_MAX makes the final height check fail for certain.
                if (!l->wordWrap())
                    needed = l->fontMetrics().horizontalAdvance(text) <= l->contentsRect().width() ? l->height() : INT_MAX;
            }
            shown->close();
        }
    });
    MsgBox(text, Exclamation, QStringLiteral("Time Not Accepted"));
    // An empty rectangle means the label was never measured. The test must stop here, since a
    // needed height of 0 would pass the last check.
    ASSERT_FALSE(label.isEmpty());
    EXPECT_LE(box.width(), screen.width());
    EXPECT_TRUE(box.contains(label)) << "label " << label.x() << "+" << label.width() << " in a box " << box.width() << " wide";
    EXPECT_LE(needed, label.height());
}

// The font dialog a person sees opens on the family that draws the face it is given, in its size
// and style: upright where the face is upright, whatever styles the family lists ("Book" and
// "Oblique" rather than "Regular" and "Italic"). Taken unchanged, the face keeps the program's name
// for it and its bold and italic.
TEST(FontDialogTest, OpensOnTheFamilyThatDrawsTheFaceGiven)
{
    struct Case {
        const char* face;
        double size;
        bool bold;
        bool italic;
    };
    // Sans Serif is a generic name that the system may draw with a family of another name, so
    // these cases separate the name asked for from the family shown. Bold and italic are tried on
    // it one at a time.
    for (const Case& c : {Case{"Arial", 10, false, false}, Case{"Verdana", 16, true, false}, Case{"Sans Serif", 16, false, false},
                          Case{"Sans Serif", 10, false, true}, Case{"Sans Serif", 10, true, false}, Case{"Arial", 16, false, true}}) {
        SCOPED_TRACE(std::string(c.face) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
        QFont given(QString::fromLatin1(c.face));
        given.setPointSizeF(c.size);
        given.setBold(c.bold);
        given.setItalic(c.italic);
        QFont shown;
        QString style;
        QTimer::singleShot(0, [&] {
            // The cast keeps the code from touching a modal window of another kind. The font is
            // read before accept, so it is the one the dialog opened with and not one changed
            // later.
            if (auto* dlg = qobject_cast<QFontDialog*>(QApplication::activeModalWidget())) {
                shown = dlg->currentFont();
                style = QFontInfo(shown).styleName();
                dlg->accept();
            }
        });
        const auto chosen = FontDialog(QStringLiteral("Select Grid Body Font"), given);
        // QFontInfo tells which family really draws the given font, and that is the one the dialog
        // has to show.
        EXPECT_EQ(shown.family().toStdString(), QFontInfo(given).family().toStdString());
        EXPECT_EQ(shown.pointSizeF(), c.size);
        EXPECT_EQ(shown.bold(), c.bold) << style.toStdString();
        EXPECT_EQ(shown.italic(), c.italic) << style.toStdString();
        // A cancelled dialog gives no font, so the test stops here before reading it.
        ASSERT_TRUE(chosen.has_value());
        // The returned font carries the name that was passed in, not the family the system put in
        // its place. Otherwise a generic name would turn into one machine's font after a mere OK.
        EXPECT_EQ(chosen->family().toStdString(), given.family().toStdString());
        EXPECT_EQ(chosen->pointSizeF(), c.size);
        EXPECT_EQ(chosen->bold(), c.bold);
        EXPECT_EQ(chosen->italic(), c.italic);
    }
}

TEST(MessageBoxTest, ALongTextKeepsTheProgramsOwnLineBreaksOnly)
{
    // The lines are of very different lengths and one is empty, so both an extra break in a long
    // line and a lost blank line would change the layout.
    const QStringList lines = {
        QStringLiteral("This will import the employee list from the file created via the 'Export' Option on the "),
        QStringLiteral("QuickBooks File Menu.  To continue click 'Yes' and then navigate to wherever the "),
        QStringLiteral("file was saved."),
        QString(),
        QStringLiteral("This can be done as often as is necessary (for example whenever new employees are"),
    };
    int labelWidth = 0;
    int longest = 0;
    int height = 0;
    int lineHeight = 0;
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                labelWidth = label->contentsRect().width();
                // The widest line is measured in the label's own font, which may differ from the
                // application's.
                for (const QString& line : lines)
                    longest = std::max(longest, label->fontMetrics().horizontalAdvance(line));
                // The height the text needs at the label's present width shows how many lines it
                // takes up, since any further wrapping makes it taller.
                height = label->heightForWidth(label->width());
                lineHeight = label->fontMetrics().lineSpacing();
            }
            box->close();
        }
    });
    MsgBox(lines.join(QStringLiteral("\r\n")), YesNoCancel, QStringLiteral("Do you wish to import Employees from QuickBooks?"));
    // Guards the checks below: had the label not been found, all the figures would be 0 and the
    // width comparison would pass.
    ASSERT_GT(labelWidth, 0);
    EXPECT_GE(labelWidth, longest);
    // As many lines as the text has, none broken again.
    EXPECT_LT(height, (lines.size() + 1) * lineHeight);
}

} // namespace
