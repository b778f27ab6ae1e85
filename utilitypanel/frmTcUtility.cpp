/*
 * Runs the panel: five buttons that start the Time Clock, work on the database or close the
 * window, with a changing tip and a comment line. A click reaches cmdStarter_Click with the
 * button's index. Compacting, backing up and restoring share one pattern: OkTo is asked first, the
 * work goes ahead only if it agrees, and p_.DbLock is released afterwards. Backup and restore get
 * modal windows of their own, while compaction runs from here with the start buttons turned off.
 */
#include "utilitypanel/frmTcUtility.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/trap/Trap.h"
#include "platform/widgets/Hover.h"
#include "platform/widgets/ThreeDColors.h"
#include "platform/widgets/Twips.h"
#include "shared/FileIdentity.h"
#include "shared/ProgramFiles.h"
#include "utilitypanel/DbMaintenance.h"
#include "utilitypanel/PanelPictures.h"
#include "utilitypanel/Tips.h"
#include "utilitypanel/UtilityProgram.h"
#include "utilitypanel/frmBackup.h"
#include "utilitypanel/frmRestore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <cstdlib>
#include <functional>

namespace {

const QString Module = QStringLiteral("frmTcUtility");
const QString CrLf = QStringLiteral("\r\n");
const QColor FaceColour(232, 227, 169);
const QColor NormalText(139, 0, 0);
const QColor HoverText(119, 139, 0);

// Index in the button array for each start key, in the order the keys are compared.
const std::array<std::pair<const char*, int>, 5> StartKeys = {{
    {"Tempolark", 0}, {"CompactDb", 1}, {"Cancel", 2}, {"Backup", 3}, {"Restore", 4}}};

// Gives a label the click signal it lacks, by filtering its events for a release of the left
// button. The control becomes its parent, so the bare new at its uses needs no delete and the
// watcher goes when the control does.
class ClickWatcher : public QObject {
public:
    ClickWatcher(QWidget* control, std::function<void()> onClick) : QObject(control), onClick_(std::move(onClick))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            onClick_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onClick_;
};

// A caption that does not fit beside its button's picture goes on two lines, broken at the blank
// nearest its middle; the words stay the caption's own.
QString FittedCaption(const QPushButton& b, const QString& caption)
{
    // The button's frame and margins, and the gap between picture and text.
    constexpr int Margins = 16;
    const int room = b.width() - b.iconSize().width() - Margins;
    if (b.fontMetrics().horizontalAdvance(caption) <= room)
        return caption;
    // "Compact Time Clock Database" has 27 characters, so the middle is 13; its blanks are at 7,
    // 12 and 18, and 12 is nearest, giving "Compact Time" over "Clock Database". On a tie the
    // earlier blank stays, as only a smaller distance replaces it.
    const qsizetype middle = caption.size() / 2;
    qsizetype best = -1;
    for (qsizetype at = caption.indexOf(QLatin1Char(' ')); at >= 0; at = caption.indexOf(QLatin1Char(' '), at + 1)) {
        if (best < 0 || std::abs(at - middle) < std::abs(best - middle))
            best = at;
    }
    // A single word cannot be broken and is returned whole, even if it is too wide.
    if (best < 0)
        return caption;
    QString twoLines = caption;
    twoLines[best] = QLatin1Char('\n');
    return twoLines;
}

} // namespace

// random_ is seeded from the clock, so the tips do not follow one fixed order at each start.
frmTcUtility::frmTcUtility(UtilityProgram& p, QWidget* parent)
    : QWidget(parent), p_(p), random_(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()))
{
    trap::Guard g(Module, QStringLiteral("Form_Load"), {}, trap::OnError::Silent);
    setWindowTitle(QStringLiteral("Tempolark Utility Panel"));
    setObjectName(QStringLiteral("frmTcUtility"));
    setFixedSize(widgets::ToPixels(9300), widgets::ToPixels(4400));

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(widgets::TwipsRect(135, 120, 5400, 2250));
    image->setPixmap(ProductPicture());
    image->setScaledContents(true);
    image->setAccessibleName(QStringLiteral("Tempolark Utility Panel"));

    const QString tipBack = QStringLiteral("background-color: palette(tool-tip-base); color: palette(tool-tip-text);");
    auto* frmTips = new QGroupBox(QStringLiteral("Did you know that"), this);
    frmTips->setObjectName(QStringLiteral("frmTips"));
    frmTips->setGeometry(widgets::TwipsRect(135, 2340, 5400, 1350));
    QFont tipsFont(QStringLiteral("Comic Sans MS"), -1, QFont::Bold);
    tipsFont.setPointSizeF(9.75);
    frmTips->setFont(tipsFont);
    frmTips->setStyleSheet(tipBack);
    lblTipText_ = new QLabel(frmTips);
    lblTipText_->setObjectName(QStringLiteral("lblTipText"));
    lblTipText_->setGeometry(widgets::TwipsRect(150, 480, 5130, 675));
    lblTipText_->setWordWrap(true);
    lblTipText_->setFont(QFont(QStringLiteral("Comic Sans MS"), 9, QFont::Bold));
    new ClickWatcher(lblTipText_, [this] { lblTipText_Click(); });

    // Each pair is a button's top in twips and its caption, placed by button index. The tops are
    // not in index order: Cancel, index 2, stands at 2310, below Backup, index 3, at 1590.
    const std::array<std::pair<int, const char*>, 5> buttons = {{{150, "Start The Time Clock"},
                                                                 {870, "Compact Time Clock Database"},
                                                                 {2310, "Cancel"},
                                                                 {1590, "Backup Time Clock Database"},
                                                                 {3030, "Restore Time Clock Database"}}};
    for (int i = 0; i < 5; ++i) {
        const QString caption = QString::fromLatin1(buttons[static_cast<size_t>(i)].second);
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("cmdStarter%1").arg(i));
        b->setGeometry(widgets::TwipsRect(5835, buttons[static_cast<size_t>(i)].first, 3255, 660));
        b->setIcon(QIcon(StarterPicture(i)));
        b->setIconSize(QSize(32, 32));
        // FittedCaption measures the button, so its size and icon size must be set before this.
        // The accessible name keeps the caption without the line break.
        b->setText(FittedCaption(*b, caption));
        b->setAccessibleName(caption);
        widgets::SetBackColor(b, FaceColour);
        widgets::SetForeColor(b, NormalText);
        widgets::OnHover(b, [b] { widgets::SetForeColor(b, HoverText); }, [b] { widgets::SetForeColor(b, NormalText); });
        connect(b, &QPushButton::clicked, this, [this, i] { cmdStarter_Click(i); });
        cmdStarter_[static_cast<size_t>(i)] = b;
    }

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(widgets::TwipsRect(165, 3780, 8910, 30));
    lbComment_ = new QLabel(QStringLiteral("Checking for downloaded update ...."), this);
    lbComment_->setObjectName(QStringLiteral("lbComment"));
    lbComment_->setGeometry(widgets::TwipsRect(105, 3825, 9075, 480));
    lbComment_->setWordWrap(true);
    lbComment_->setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));
    lbComment_->setStyleSheet(tipBack);
    new ClickWatcher(lbComment_, [this] { lbComment_Click(); });

    // 201 is outside the range drawn from, so the first draw is accepted whatever it is.
    LastTip_ = 201;
    DoNextTip();
}

// Keys are matched exactly, case included; an unknown key changes nothing and gives no sign of it.
void frmTcUtility::SetStartButton(const QString& btn, bool enabled)
{
    for (const auto& [key, index] : StartKeys) {
        if (btn == QLatin1String(key)) {
            cmdStarter_[static_cast<size_t>(index)]->setEnabled(enabled);
            return;
        }
    }
}

void frmTcUtility::TurnOnStartButtons(const QString& btn)
{
    trap::Guard g(Module, QStringLiteral("TurnOnStartButtons"), {btn}, trap::OnError::Silent);
    SetStartButton(btn, true);
}

void frmTcUtility::TurnOffStartButtons(const QString& btn)
{
    trap::Guard g(Module, QStringLiteral("TurnOffStartButtons"), {btn}, trap::OnError::Silent);
    SetStartButton(btn, false);
}

// Entry 201 starts with the three-digit number of the last tip, and tips are drawn from 202 up to
// it. Text starting with 240 allows 202 to 240; text without a number there gives 0 and leaves the
// shown tip alone.
void frmTcUtility::DoNextTip()
{
    trap::Guard g(Module, QStringLiteral("DoNextTip"));
    const int highest = TipString(201).left(3).toInt();
    // With fewer than two tips no other tip exists to show.
    if (highest < 203)
        return;
    std::uniform_int_distribution<int> pick(202, highest);
    int n;
    // Draws again until the number differs from the tip on show. This ends only because at least
    // two numbers are in range; with 202 alone it would loop for ever once 202 was shown.
    do {
        n = pick(random_);
    } while (n == LastTip_);
    LastTip_ = n;
    lblTipText_->setText(TipString(n));
}

// The comment label is the lowest thing in the window, so the window grows by just what the label
// lacks: 60 pixels needed in a label of 32 adds 28. Neither shrinks back for a shorter text later.
void frmTcUtility::SetComment(const QString& text)
{
    lbComment_->setText(text);
    // A long comment (a folder's path with the support line) takes the lines it needs: its first
    // and last lines would otherwise be cut off.
    const int needed = lbComment_->heightForWidth(lbComment_->width());
    if (needed > lbComment_->height()) {
        setFixedHeight(height() + needed - lbComment_->height());
        lbComment_->resize(lbComment_->width(), needed);
    }
}

QString frmTcUtility::Comment() const
{
    return lbComment_->text();
}

void frmTcUtility::lbComment_Click()
{
    trap::Guard g(Module, QStringLiteral("lbComment_Click"));
    SetComment(QStringLiteral("Database location: ") + p_.DbFilePath);
}

// Index must be 0 to 4: it subscripts the array before the switch, so the default case does not
// catch a wrong one.
void frmTcUtility::cmdStarter_Click(int Index)
{
    trap::Guard g(Module, QStringLiteral("cmdStarter_Click"), {Index}, trap::OnError::Silent);
    widgets::SetForeColor(cmdStarter_[static_cast<size_t>(Index)], NormalText);
    switch (Index) {
    case 0:
        // By its full path in this program's own folder: a program of the same name elsewhere on
        // the search path or in the current folder is never the one started.
        if (p_.StartDetached)
            p_.StartDetached(p_.ThisDir + TimeClockFileName());
        // The panel closes even when StartDetached is empty and nothing was started.
        close();
        break;
    case 1:
        if (OkTo(p_, QStringLiteral("Compacted"))) {
            // CompactDb counts on the lock being held and returns early in two places; releasing
            // it here covers those too, a declined question included.
            CompactDb();
            p_.DbLock.Release();
        }
        break;
    case 2:
        close();
        break;
    case 3:
        ShowModalWindow(QStringLiteral("Backed Up"), true);
        break;
    case 4:
        ShowModalWindow(QStringLiteral("Restored"), false);
        break;
    default:
        break;
    }
}

// Backup and restore differ only in the window they open. A refusal by OkTo leaves before anything
// is touched and without a release; past that point there is no early return, so the release at
// the end is reached.
void frmTcUtility::ShowModalWindow(const QString& operation, bool backup)
{
    if (!OkTo(p_, operation))
        return;
    // Under the lock no compaction is at work: a compacted copy beside the database is a killed one's.
    RemoveCompactionLeftovers(p_.DbFilePath);
    if (backup) {
        // The window lives on the stack of this block, so it is gone before the lock is released.
        frmBackup window(p_, this);
        dialogs::Modal(window.windowTitle(), window);
    } else {
        frmRestore window(p_, this);
        // Without a database path the restore window has already shown its message and must not
        // open; the lock is still released below.
        if (window.Loaded())
            dialogs::Modal(window.windowTitle(), window);
    }
    p_.DbLock.Release();
}

void frmTcUtility::CompactDb()
{
    trap::Guard g(Module, QStringLiteral("CompactDb"), {}, trap::OnError::Silent);
    if (dialogs::MsgBox(QStringLiteral("Compacting the database may take a few minutes.") + CrLf
                            + QStringLiteral("Do you wish to continue?"),
                        dialogs::YesNo, QStringLiteral("Compact the Database?"))
        != dialogs::Yes)
        return;
    // Beside the file itself when the database path is a link: that file is the one compacted.
    const QString oldPath = QFileInfo(FileItself(p_.DbFilePath)).dir().filePath(QStringLiteral("tlDbOld.mdb"));

    // All five buttons go off, Cancel included, so a click handled by processEvents below cannot
    // start a second operation or close the panel.
    for (const auto& [key, index] : StartKeys)
        TurnOffStartButtons(QLatin1String(key));
    SetComment(QStringLiteral("Compressing tl.mdb - Please be patient."));
    // The compaction is called straight from here, so without this the label could stay undrawn
    // until it had ended.
    QCoreApplication::processEvents();
    const CompactResult r = CompactDatabase(p_.DbFilePath, oldPath,
                                            [this] { return LockStillHeld(p_, QStringLiteral("Compacted")); }, p_.Steps);
    for (const auto& [key, index] : StartKeys)
        TurnOnStartButtons(QLatin1String(key));
    SetComment(QStringLiteral("Finished compressing tl.mdb"));

    if (!r.Compacted) {
        QString text = QStringLiteral("Sorry, unable to compact the database ");
        if (!r.Why.isEmpty())
            text += CrLf + CrLf + r.Why;
        dialogs::MsgBox(text, dialogs::Information | dialogs::OkOnly, QStringLiteral("Finished"));
        return;
    }
    // The notice about the lock is added only when p_.LockTakenAgain is set; otherwise the box
    // ends after the sizes.
    dialogs::MsgBox(QStringLiteral("tl.mdb has been compacted ") + CrLf + CrLf + QStringLiteral("Old Size = ")
                        + QString::number(r.OldSize) + QStringLiteral(", New Size = ") + QString::number(r.NewSize)
                        + CrLf + CrLf + (p_.LockTakenAgain ? LockTakenAgainText(p_.DbFilePath) : QString()),
                    dialogs::Information | dialogs::OkOnly, QStringLiteral("Finished"));
}
