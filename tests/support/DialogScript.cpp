/*
 * Plays scripted answers to the dialogs a test makes the program open. The Expect... calls append
 * expectations to one queue; each dialog override packs what it was asked into an Interaction and
 * passes it to Take, which checks it against the head of the queue and hands back the expectation
 * holding the answer. An Expect handle shares that expectation with the queue, so its checks must
 * be added before the dialog appears, and its results stay readable after the queue has let go.
 * Beep bypasses the queue and is only recorded.
 */
#include "DialogScript.h"

#include <QDialog>
#include <QPrinter>

#include <gtest/gtest.h>

// One scripted dialog: the answer to give, the checks to make and, later, what was shown. Its kind
// decides which answer field is filled; a check left at nullopt, or an empty textContains, is not
// tested.
struct DialogScript::Expectation {
    Kind kind;
    QString title;
    std::optional<int> intAnswer;
    std::optional<QString> textAnswer;
    std::optional<QFont> fontAnswer;
    std::function<void(QDialog&)> modalAnswer;
    QStringList textContains;
    std::optional<QString> textIs;
    std::optional<int> style;
    std::optional<dialogs::ExistingFile> existing;
    std::optional<Interaction> happened;
};

namespace {

// Builds the wording for failure messages, such as: message box titled "Save" with text "Replace?"
// style 4. The title goes in by the two-argument arg, which substitutes in one pass, so a "%1"
// inside a title stays as it is.
std::string Describe(const DialogScript::Interaction& i)
{
    QString d = QStringLiteral("%1 titled \"%2\"").arg(QString::fromLatin1(KindName(i.kind)), i.title);
    if (!i.text.isEmpty())
        d += QStringLiteral(" with text \"%1\"").arg(i.text);
    // The other kinds pass a fixed style of 0, which would tell the reader nothing.
    if (i.kind == DialogScript::Kind::MsgBox || i.kind == DialogScript::Kind::Choose)
        d += QStringLiteral(" style %1").arg(i.style);
    if (!i.buttons.isEmpty())
        d += QStringLiteral(" buttons [%1]").arg(i.buttons.join(QStringLiteral(", ")));
    return d.toStdString();
}

} // namespace

const char* KindName(DialogScript::Kind kind)
{
    switch (kind) {
    case DialogScript::Kind::MsgBox: return "message box";
    case DialogScript::Kind::Input: return "input box";
    case DialogScript::Kind::OpenFile: return "open-file dialog";
    case DialogScript::Kind::SaveFile: return "save-file dialog";
    case DialogScript::Kind::Folder: return "folder dialog";
    case DialogScript::Kind::Printer: return "printer dialog";
    case DialogScript::Kind::Font: return "font dialog";
    case DialogScript::Kind::Beep: return "beep";
    case DialogScript::Kind::Choose: return "choice box";
    case DialogScript::Kind::Modal: return "modal dialog";
    }
    // Reached only by a value outside the enum.
    return "dialog";
}

DialogScript::Expect& DialogScript::Expect::TextContains(const QString& part)
{
    e_->textContains << part;
    return *this;
}

DialogScript::Expect& DialogScript::Expect::TextIs(const QString& text)
{
    e_->textIs = text;
    return *this;
}

DialogScript::Expect& DialogScript::Expect::Style(int style)
{
    e_->style = style;
    return *this;
}

DialogScript::Expect& DialogScript::Expect::Existing(dialogs::ExistingFile existing)
{
    e_->existing = existing;
    return *this;
}

// True once Take has matched the dialog, even if one of the text, style or file checks then
// failed.
bool DialogScript::Expect::Happened() const
{
    return e_->happened.has_value();
}

QString DialogScript::Expect::Text() const
{
    return e_->happened ? e_->happened->text : QString();
}

// Installs this script as the backend and keeps the one it replaces. Nested scripts must end in
// reverse order, since each puts back the backend it found.
DialogScript::DialogScript() : previous_(dialogs::SetBackend(this)) {}

DialogScript::~DialogScript()
{
    dialogs::SetBackend(previous_);
    // ADD_FAILURE does not stop the test, so every leftover expectation gets its own message.
    for (const auto& e : queue_)
        ADD_FAILURE() << "Expected " << KindName(e->kind) << " titled \"" << e->title.toStdString()
                      << "\" was never shown";
}

// The queue and the caller hold the same object, so the answer and checks filled in after this
// call reach the queued expectation.
std::shared_ptr<DialogScript::Expectation> DialogScript::Push(Kind kind, const QString& title)
{
    auto e = std::make_shared<Expectation>();
    e->kind = kind;
    e->title = title;
    queue_.push_back(e);
    return e;
}

// A nullopt answer is passed on to the program unchanged, the same result an unexpected dialog of
// these kinds gets.
DialogScript::Expect DialogScript::PushText(Kind kind, const QString& title, std::optional<QString> answer)
{
    auto e = Push(kind, title);
    e->textAnswer = std::move(answer);
    return Expect(e);
}

// Both kinds that answer with a number come through here, so MsgBox and Choose can dereference
// intAnswer without testing it.
DialogScript::Expect DialogScript::PushNumber(Kind kind, const QString& title, int answer)
{
    auto e = Push(kind, title);
    e->intAnswer = answer;
    return Expect(e);
}

DialogScript::Expect DialogScript::ExpectMsgBox(const QString& title, int answer)
{
    return PushNumber(Kind::MsgBox, title, answer);
}

DialogScript::Expect DialogScript::ExpectInput(const QString& title, std::optional<QString> answer)
{
    return PushText(Kind::Input, title, std::move(answer));
}

DialogScript::Expect DialogScript::ExpectOpenFile(const QString& title, std::optional<QString> answer)
{
    return PushText(Kind::OpenFile, title, std::move(answer));
}

DialogScript::Expect DialogScript::ExpectSaveFile(const QString& title, std::optional<QString> answer)
{
    return PushText(Kind::SaveFile, title, std::move(answer));
}

DialogScript::Expect DialogScript::ExpectFolder(const QString& title, std::optional<QString> answer)
{
    return PushText(Kind::Folder, title, std::move(answer));
}

DialogScript::Expect DialogScript::ExpectPrinter(const QString& title, std::optional<QString> pdfPath)
{
    return PushText(Kind::Printer, title, std::move(pdfPath));
}

DialogScript::Expect DialogScript::ExpectFont(const QString& title, std::optional<QFont> answer)
{
    auto e = Push(Kind::Font, title);
    e->fontAnswer = std::move(answer);
    return Expect(e);
}

DialogScript::Expect DialogScript::ExpectChoose(const QString& title, int index)
{
    return PushNumber(Kind::Choose, title, index);
}

DialogScript::Expect DialogScript::ExpectModal(const QString& title, std::function<void(QDialog&)> answer)
{
    auto e = Push(Kind::Modal, title);
    e->modalAnswer = std::move(answer);
    return Expect(e);
}

std::shared_ptr<DialogScript::Expectation> DialogScript::Take(const Interaction& asked)
{
    // Recorded before any matching, so Asked() also lists dialogs that nobody expected.
    asked_.push_back(asked);
    if (queue_.empty()) {
        ADD_FAILURE() << "Unexpected " << Describe(asked) << " (no dialog was expected)";
        return nullptr;
    }
    auto e = queue_.front();
    // On a mismatch the head stays queued, so a stray dialog does not use up an expectation. With
    // input box "Name" queued, a message box "Error" fails the test, yet a following input box
    // "Name" still gets its answer.
    if (e->kind != asked.kind || e->title != asked.title) {
        ADD_FAILURE() << "Unexpected " << Describe(asked) << "; expected " << KindName(e->kind) << " titled \""
                      << e->title.toStdString() << "\"";
        return nullptr;
    }
    // Removed before the answer is played, so a dialog opened while a modal answer runs is matched
    // against the next expectation.
    queue_.pop_front();
    e->happened = asked;
    // Failed checks from here on are reported but the expectation is still returned, so the
    // program gets its scripted answer and the test runs on.
    for (const QString& part : e->textContains) {
        if (!asked.text.contains(part))
            ADD_FAILURE() << Describe(asked) << " lacks \"" << part.toStdString() << "\"";
    }
    if (e->textIs && asked.text != *e->textIs)
        ADD_FAILURE() << Describe(asked) << " should have read \"" << e->textIs->toStdString() << "\"";
    if (e->style && asked.style != *e->style)
        ADD_FAILURE() << Describe(asked) << " should have had style " << *e->style;
    if (e->existing && asked.existing != *e->existing)
        ADD_FAILURE() << Describe(asked)
                      << (*e->existing == dialogs::ExistingFile::Pick ? " should take a file that is there without asking"
                                                                      : " should ask before replacing a file that is there");
    return e;
}

int DialogScript::MsgBox(const QString& text, int style, const QString& title)
{
    const auto e = Take({Kind::MsgBox, title, text, style, {}});
    // Without an expectation the answer depends on the style, because the style decides which
    // buttons the box has.
    return e ? *e->intAnswer : dialogs::CloseAnswer(style);
}

std::optional<QString> DialogScript::InputBox(const QString& prompt, const QString& title, const QString&)
{
    // The prompt is what TextContains and TextIs look at; the default text is neither recorded nor
    // checked.
    const auto e = Take({Kind::Input, title, prompt, 0, {}});
    return e ? e->textAnswer : std::nullopt;
}

std::optional<QString> DialogScript::OpenFileName(const QString& title, const QString& dir, const QString&)
{
    // The starting folder serves as the text to check; the filter is ignored.
    const auto e = Take({Kind::OpenFile, title, dir, 0, {}});
    return e ? e->textAnswer : std::nullopt;
}

std::optional<QString> DialogScript::SaveFileName(const QString& title, const QString& defaultPath, const QString&,
                                                  dialogs::ExistingFile existing)
{
    // The only override that passes on the replace choice; the others leave it at AskToReplace.
    const auto e = Take({Kind::SaveFile, title, defaultPath, 0, {}, existing});
    return e ? e->textAnswer : std::nullopt;
}

std::optional<QString> DialogScript::BrowseFolder(const QString& title, const QString& startDir)
{
    const auto e = Take({Kind::Folder, title, startDir, 0, {}});
    return e ? e->textAnswer : std::nullopt;
}

bool DialogScript::PrinterDialog(QPrinter& printer, const QString& title)
{
    const auto e = Take({Kind::Printer, title, {}, 0, {}});
    // An unexpected dialog and a scripted cancel end alike: the printer is left untouched.
    if (!e || !e->textAnswer)
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*e->textAnswer);
    return true;
}

std::optional<QFont> DialogScript::FontDialog(const QString& title, const QFont& initial)
{
    // The initial font is recorded in its toString form, so text checks can test which font the
    // dialog started from.
    const auto e = Take({Kind::Font, title, initial.toString(), 0, {}});
    return e ? e->fontAnswer : std::nullopt;
}

void DialogScript::Beep()
{
    // Needs no expectation and cannot fail the test; look for it in Asked().
    asked_.push_back({Kind::Beep, {}, {}, 0, {}});
}

int DialogScript::Choose(const QString& title, const QString& text, const QStringList& buttons, int icon)
{
    // The icon travels in the style field, so Expect::Style checks it here.
    const auto e = Take({Kind::Choose, title, text, icon, buttons});
    return e ? *e->intAnswer : -1;
}

bool DialogScript::Modal(const QString& title, QDialog& dlg)
{
    // Matching uses the title argument, while the dialog's own window title becomes the text to
    // check.
    const auto e = Take({Kind::Modal, title, dlg.windowTitle(), 0, {}});
    if (!e)
        return false;
    // Clears a result left from an earlier showing. An answer that never accepts the dialog
    // therefore yields false.
    dlg.setResult(QDialog::Rejected);
    // Shown (offscreen) as a person would see it, so the dialog's own activation steps run.
    dlg.show();
    // The dialog may close itself while being shown; the scripted answer is then skipped and the
    // dialog's own result counts.
    if (e->modalAnswer && dlg.isVisible())
        e->modalAnswer(dlg);
    // The answer may have left the dialog open. It belongs to the caller, so it is hidden, not
    // destroyed.
    dlg.hide();
    return dlg.result() == QDialog::Accepted;
}
