#pragma once

#include "platform/dialogs/Dialogs.h"

#include <QPrinter>
#include <QString>

#include <optional>

// The benchmarks' person at the dialogs: every printer dialog is answered with a PDF file, a save
// dialog with the file given (or a cancel), and every box as its close box would answer it.
class PdfAnswers final : public dialogs::Backend {
public:
    explicit PdfAnswers(QString path, QString saveAs = {}) : path_(std::move(path)), saveAs_(std::move(saveAs)) {}
    int MsgBox(const QString&, int style, const QString&) override { return dialogs::CloseAnswer(style); }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> OpenFileName(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> SaveFileName(const QString&, const QString&, const QString&, dialogs::ExistingFile) override
    {
        return saveAs_.isEmpty() ? std::nullopt : std::optional<QString>(saveAs_);
    }
    std::optional<QString> BrowseFolder(const QString&, const QString&) override { return std::nullopt; }
    bool PrinterDialog(QPrinter& printer, const QString&) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path_);
        return true;
    }
    std::optional<QFont> FontDialog(const QString&, const QFont&) override { return std::nullopt; }
    void Beep() override {}
    int Choose(const QString&, const QString&, const QStringList&, int) override { return 1; }
    bool Modal(const QString&, QDialog&) override { return false; }

private:
    QString path_;
    QString saveAs_;
};
