#pragma once

#include "platform/dialogs/Dialogs.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Answers the program's dialogs from a queue of expected interactions while it lives.
// Each interaction must match the head of the queue by kind and title; anything else fails the
// test with the text that was asked and gets the answer a person closing the box would give.
// Expectations still queued when the script ends fail the test too.
class DialogScript : public dialogs::Backend {
public:
    enum class Kind { MsgBox, Input, OpenFile, SaveFile, Folder, Printer, Font, Beep, Choose, Modal };

    struct Interaction {
        Kind kind;
        QString title;
        QString text;
        int style = 0;
        QStringList buttons;
        // A save-form dialog's choice for a file that is there.
        dialogs::ExistingFile existing = dialogs::ExistingFile::AskToReplace;
    };

    struct Expectation;

    // Further checks on one expected interaction, tested when it happens; also tells what was shown.
    class Expect {
    public:
        explicit Expect(std::shared_ptr<Expectation> e) : e_(std::move(e)) {}
        Expect& TextContains(const QString& part);
        Expect& TextIs(const QString& text);
        Expect& Style(int style);
        // A save-form dialog asks, or does not ask, whether to replace a file that is there.
        Expect& Existing(dialogs::ExistingFile existing);
        bool Happened() const;
        // The text the dialog showed; empty until it happened.
        QString Text() const;

    private:
        std::shared_ptr<Expectation> e_;
    };

    DialogScript();
    ~DialogScript() override;
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    Expect ExpectMsgBox(const QString& title, int answer);
    Expect ExpectInput(const QString& title, std::optional<QString> answer);
    Expect ExpectOpenFile(const QString& title, std::optional<QString> answer);
    Expect ExpectSaveFile(const QString& title, std::optional<QString> answer);
    Expect ExpectFolder(const QString& title, std::optional<QString> answer);
    // A path sends the print job to a PDF file there; nullopt cancels the printer choice.
    Expect ExpectPrinter(const QString& title, std::optional<QString> pdfPath);
    Expect ExpectFont(const QString& title, std::optional<QFont> answer);
    Expect ExpectChoose(const QString& title, int index);
    // `answer` plays the person: fills the dialog's fields and clicks its buttons.
    Expect ExpectModal(const QString& title, std::function<void(QDialog&)> answer);

    const std::vector<Interaction>& Asked() const { return asked_; }
    int Pending() const { return static_cast<int>(queue_.size()); }

    int MsgBox(const QString& text, int style, const QString& title) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    std::optional<QString> OpenFileName(const QString& title, const QString& dir, const QString& filter) override;
    std::optional<QString> SaveFileName(const QString& title, const QString& defaultPath, const QString& filter,
                                        dialogs::ExistingFile existing) override;
    std::optional<QString> BrowseFolder(const QString& title, const QString& startDir) override;
    bool PrinterDialog(QPrinter& printer, const QString& title) override;
    std::optional<QFont> FontDialog(const QString& title, const QFont& initial) override;
    void Beep() override;
    int Choose(const QString& title, const QString& text, const QStringList& buttons, int icon) override;
    bool Modal(const QString& title, QDialog& dlg) override;

private:
    std::shared_ptr<Expectation> Push(Kind kind, const QString& title);
    Expect PushNumber(Kind kind, const QString& title, int answer);
    Expect PushText(Kind kind, const QString& title, std::optional<QString> answer);
    // Records the interaction and takes the matching expectation off the queue; nullptr when it was unexpected.
    std::shared_ptr<Expectation> Take(const Interaction& asked);

    dialogs::Backend* previous_ = nullptr;
    std::deque<std::shared_ptr<Expectation>> queue_;
    std::vector<Interaction> asked_;
};

const char* KindName(DialogScript::Kind kind);
