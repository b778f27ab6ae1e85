#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QPrinter;

// Every modal interaction of the programs goes through here, so a test can answer it from a script
// instead of a person. The style and result numbers are those the program's boxes were written with.
namespace dialogs {

inline constexpr int OkOnly = 0;
inline constexpr int OkCancel = 1;
inline constexpr int AbortRetryIgnore = 2;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int RetryCancel = 5;

inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;

inline constexpr int DefaultButton1 = 0;
inline constexpr int DefaultButton2 = 256;
inline constexpr int DefaultButton3 = 512;

inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;

inline int ButtonsOf(int style) { return style & 0x0F; }
inline int IconOf(int style) { return style & 0x70; }
inline int DefaultButtonOf(int style) { return style & 0x300; }

// What a press of Escape or the window's close box answers for a button set: the box's Cancel,
// else its No, else its only button.
int CloseAnswer(int style);

// What a save-form dialog does when the person picks a file that is there: ask whether to replace
// it (the file is written anew), or take it as it is (the dialog picks a file to read or to name a
// folder by, and nothing is replaced).
enum class ExistingFile { AskToReplace, Pick };

class Backend {
public:
    virtual ~Backend() = default;
    virtual int MsgBox(const QString& text, int style, const QString& title) = 0;
    virtual std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    virtual std::optional<QString> OpenFileName(const QString& title, const QString& dir, const QString& filter) = 0;
    virtual std::optional<QString> SaveFileName(const QString& title, const QString& defaultPath, const QString& filter,
                                                ExistingFile existing) = 0;
    virtual std::optional<QString> BrowseFolder(const QString& title, const QString& startDir) = 0;
    virtual bool PrinterDialog(QPrinter& printer, const QString& title) = 0;
    virtual std::optional<QFont> FontDialog(const QString& title, const QFont& initial) = 0;
    virtual void Beep() = 0;
    virtual int Choose(const QString& title, const QString& text, const QStringList& buttons, int icon) = 0;
    virtual bool Modal(const QString& title, QDialog& dlg) = 0;
};

// Installs a backend (nullptr: the one that shows Qt dialogs) and returns the one it replaces.
Backend* SetBackend(Backend* backend);
Backend& CurrentBackend();

// A message box; returns one of Ok..No. An empty title shows the application's name.
int MsgBox(const QString& text, int style = OkOnly, const QString& title = {});
// nullopt when the person cancels; the caller decides whether that counts as an empty answer.
std::optional<QString> InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {});
// Filters are Qt's form: "CSV files (*.csv);;All files (*)".
std::optional<QString> OpenFileName(const QString& title, const QString& dir, const QString& filter);
std::optional<QString> SaveFileName(const QString& title, const QString& defaultPath, const QString& filter,
                                    ExistingFile existing);
std::optional<QString> BrowseFolder(const QString& title, const QString& startDir);
// True when the person chose a printer (its settings are in `printer`), false on cancel.
bool PrinterDialog(QPrinter& printer, const QString& title);
std::optional<QFont> FontDialog(const QString& title, const QFont& initial);
void Beep();
// A box with the program's own buttons; returns the index of the button pressed, -1 when the box was closed.
int Choose(const QString& title, const QString& text, const QStringList& buttons, int icon = 0);
// Runs one of the program's own dialogs modally; true when it was accepted.
bool Modal(const QString& title, QDialog& dlg);

} // namespace dialogs
