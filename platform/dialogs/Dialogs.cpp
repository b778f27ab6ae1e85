#include "platform/dialogs/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace dialogs {
namespace {

QWidget* Parent()
{
    return QApplication::activeWindow();
}

QString Title(const QString& title)
{
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

// The program's texts break lines with CR LF; a Qt label would show the CR.
QString Shown(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// A window manager cuts a title longer than its window, and a short text makes a narrow box: the
// box is made wide enough for its whole title and the title bar's own buttons beside it.
void MakeRoomForTitle(QMessageBox& box, const QString& title)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const int width = QFontMetrics(QApplication::font()).horizontalAdvance(title) * 5 / 4 + 120;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// The program breaks its longer texts into lines of its own; a box narrower than those lines
// breaks each again, and the text reads ragged. The text is given the width of its longest line,
// as far as the screen has room for it.
void KeepLinesWhole(QMessageBox& box, const QString& shown)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    const QFontMetrics metrics(label->font());
    int longest = 0;
    for (const QString& line : shown.split(QLatin1Char('\n')))
        longest = std::max(longest, metrics.horizontalAdvance(line));
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int wanted = longest + 2 * label->margin() + 4;
    if (!screen) {
        label->setMinimumWidth(wanted);
        return;
    }
    const int screenWidth = screen->availableGeometry().width();
    // Qt's box grows no wider than the whole of a screen up to 1024 wide, else than the screen less
    // 480 and at most 1000, and cuts a label that asks for more; the icon and the margins take
    // their share of that width, and the window's frame of the screen's.
    const int boxLimit = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
    label->setMinimumWidth(wanted);
    box.layout()->invalidate();
    const int beside = std::max(0, box.layout()->minimumSize().width() - wanted);
    label->setMinimumWidth(std::max(0, std::min({wanted, screenWidth - 160, boxLimit - beside})));
}

std::vector<std::pair<QMessageBox::StandardButton, int>> ButtonSet(int style)
{
    using B = QMessageBox;
    switch (ButtonsOf(style)) {
    case OkCancel:
        return {{B::Ok, Ok}, {B::Cancel, Cancel}};
    case AbortRetryIgnore:
        return {{B::Abort, Abort}, {B::Retry, Retry}, {B::Ignore, Ignore}};
    case YesNoCancel:
        return {{B::Yes, Yes}, {B::No, No}, {B::Cancel, Cancel}};
    case YesNo:
        return {{B::Yes, Yes}, {B::No, No}};
    case RetryCancel:
        return {{B::Retry, Retry}, {B::Cancel, Cancel}};
    default:
        return {{B::Ok, Ok}};
    }
}

QMessageBox::Icon QtIcon(int style)
{
    switch (IconOf(style)) {
    case Critical:
        return QMessageBox::Critical;
    case Question:
        return QMessageBox::Question;
    case Exclamation:
        return QMessageBox::Warning;
    case Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

class QtBackend final : public Backend {
public:
    int MsgBox(const QString& text, int style, const QString& title) override
    {
        QMessageBox box(QtIcon(style), Title(title), Shown(text), QMessageBox::NoButton, Parent());
        const auto buttons = ButtonSet(style);
        const int escapeAnswer = CloseAnswer(style);
        const std::size_t defaultIndex = static_cast<std::size_t>(DefaultButtonOf(style) >> 8);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            QPushButton* b = box.addButton(buttons[i].first);
            if (i == defaultIndex)
                box.setDefaultButton(b);
            if (buttons[i].second == escapeAnswer)
                box.setEscapeButton(b);
        }
        MakeRoomForTitle(box, Title(title));
        KeepLinesWhole(box, Shown(text));
        box.exec();
        const auto pressed = box.standardButton(box.clickedButton());
        for (const auto& [button, answer] : buttons) {
            if (button == pressed)
                return answer;
        }
        return escapeAnswer;
    }

    std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText) override
    {
        bool ok = false;
        const QString text = QInputDialog::getText(Parent(), Title(title), Shown(prompt), QLineEdit::Normal, defaultText, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    }

    std::optional<QString> OpenFileName(const QString& title, const QString& dir, const QString& filter) override
    {
        return NonEmpty(QFileDialog::getOpenFileName(Parent(), title, dir, filter));
    }

    std::optional<QString> SaveFileName(const QString& title, const QString& defaultPath, const QString& filter,
                                        ExistingFile existing) override
    {
        const QFileDialog::Options options =
            existing == ExistingFile::Pick ? QFileDialog::DontConfirmOverwrite : QFileDialog::Options();
        return NonEmpty(QFileDialog::getSaveFileName(Parent(), title, defaultPath, filter, nullptr, options));
    }

    std::optional<QString> BrowseFolder(const QString& title, const QString& startDir) override
    {
        return NonEmpty(QFileDialog::getExistingDirectory(Parent(), title, startDir));
    }

    bool PrinterDialog(QPrinter& printer, const QString& title) override
    {
        QPrintDialog dlg(&printer, Parent());
        dlg.setWindowTitle(title);
        return dlg.exec() == QDialog::Accepted;
    }

    std::optional<QFont> FontDialog(const QString& title, const QFont& initial) override
    {
        // The dialog lists installed families only: a face the program names ("Arial") is not
        // among them, and the dialog would open on its own default instead of the font in use.
        // It opens on the family that draws the face; kept as it is, the face keeps its name.
        // It opens on the style that draws the face too: left to itself it looks for a style
        // named "Normal" or "Regular", and a family that has neither ("Book", "Oblique") opens on
        // whichever style it lists first, which OK would then store.
        const QFontInfo drawn(initial);
        QFont shown = initial;
        const QString drawnBy = drawn.family();
        shown.setFamily(drawnBy);
        shown.setStyleName(StyleDrawing(drawnBy, initial, drawn.styleName()));
        bool ok = false;
        QFont font = QFontDialog::getFont(&ok, shown, Parent(), title);
        if (!ok)
            return std::nullopt;
        if (font.family() == drawnBy)
            font.setFamily(initial.family());
        // The program keeps a font by its name, size, bold and italic: the style's name, which
        // belongs to the family listed, is not carried over to the face the program names.
        font.setStyleName(QString());
        return font;
    }

    void Beep() override { QApplication::beep(); }

    int Choose(const QString& title, const QString& text, const QStringList& buttons, int icon) override
    {
        QMessageBox box(QtIcon(icon), Title(title), Shown(text), QMessageBox::NoButton, Parent());
        std::vector<QPushButton*> added;
        for (const QString& caption : buttons)
            added.push_back(box.addButton(caption, QMessageBox::ActionRole));
        KeepLinesWhole(box, Shown(text));
        box.exec();
        for (std::size_t i = 0; i < added.size(); ++i) {
            if (box.clickedButton() == added[i])
                return static_cast<int>(i);
        }
        return -1;
    }

    bool Modal(const QString&, QDialog& dlg) override { return dlg.exec() == QDialog::Accepted; }

private:
    // The style of `family` the dialog lists for the font's weight and slant: the one the font is
    // drawn in where it is the family's own, else the listed style nearest in weight with the same
    // slant.
    static QString StyleDrawing(const QString& family, const QFont& font, const QString& drawnStyle)
    {
        const QStringList styles = QFontDatabase::styles(family);
        const auto slanted = [&](const QString& style) { return QFontDatabase::italic(family, style); };
        if (styles.contains(drawnStyle) && slanted(drawnStyle) == font.italic())
            return drawnStyle;
        QString best;
        int distance = 0;
        for (const QString& style : styles) {
            if (slanted(style) != font.italic())
                continue;
            const int d = std::abs(QFontDatabase::weight(family, style) - font.weight());
            if (best.isEmpty() || d < distance) {
                best = style;
                distance = d;
            }
        }
        return best;
    }

    static std::optional<QString> NonEmpty(const QString& path)
    {
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }
};

QtBackend& Production()
{
    static QtBackend backend;
    return backend;
}

Backend* installed = nullptr;

} // namespace

int CloseAnswer(int style)
{
    switch (ButtonsOf(style)) {
    case OkCancel:
    case YesNoCancel:
    case RetryCancel:
        return Cancel;
    case YesNo:
        return No;
    case AbortRetryIgnore:
        return Abort;
    default:
        return Ok;
    }
}

Backend* SetBackend(Backend* backend)
{
    Backend* previous = installed;
    installed = backend;
    return previous;
}

Backend& CurrentBackend()
{
    return installed ? *installed : Production();
}

int MsgBox(const QString& text, int style, const QString& title)
{
    return CurrentBackend().MsgBox(text, style, title);
}

std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    return CurrentBackend().InputBox(prompt, title, defaultText);
}

std::optional<QString> OpenFileName(const QString& title, const QString& dir, const QString& filter)
{
    return CurrentBackend().OpenFileName(title, dir, filter);
}

std::optional<QString> SaveFileName(const QString& title, const QString& defaultPath, const QString& filter,
                                    ExistingFile existing)
{
    return CurrentBackend().SaveFileName(title, defaultPath, filter, existing);
}

std::optional<QString> BrowseFolder(const QString& title, const QString& startDir)
{
    return CurrentBackend().BrowseFolder(title, startDir);
}

bool PrinterDialog(QPrinter& printer, const QString& title)
{
    return CurrentBackend().PrinterDialog(printer, title);
}

std::optional<QFont> FontDialog(const QString& title, const QFont& initial)
{
    return CurrentBackend().FontDialog(title, initial);
}

void Beep()
{
    CurrentBackend().Beep();
}

int Choose(const QString& title, const QString& text, const QStringList& buttons, int icon)
{
    return CurrentBackend().Choose(title, text, buttons, icon);
}

bool Modal(const QString& title, QDialog& dlg)
{
    return CurrentBackend().Modal(title, dlg);
}

} // namespace dialogs
