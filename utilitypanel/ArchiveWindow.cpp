/*
 * Holds the controls and helpers that the backup and restore dialogs have in common. The
 * constructor makes the path box, status line and bar without positions, and LayOut and AddButton
 * then place everything from twips. The first showing fits the prompt and hands over to
 * Form_Activate. Long work stays on the window's own thread, so it has to call ProcessMessages
 * regularly for a click to be handled and AbortRequested_ to be noticed.
 */
#include "utilitypanel/ArchiveWindow.h"

#include "platform/widgets/Hover.h"
#include "platform/widgets/ThreeDColors.h"
#include "platform/widgets/Twips.h"
#include "shared/modRegistryFunctions.h"
#include "utilitypanel/PanelPictures.h"
#include "utilitypanel/UtilityProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>

namespace {

const QString Unknown = QStringLiteral("UnknownLocation");

} // namespace

ArchiveWindow::ArchiveWindow(UtilityProgram& p, QWidget* parent) : QDialog(parent), p_(p)
{
    txtZipArchive_ = new QLineEdit(this);
    txtZipArchive_->setObjectName(QStringLiteral("txtZipArchive"));
    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    ProgressBar_ = new QProgressBar(this);
    ProgressBar_->setObjectName(QStringLiteral("ProgressBar"));
    EndProgress();
}

void ArchiveWindow::LayOut(const Layout& layout)
{
    const auto place = [](QWidget* w, const QRect& twips) {
        w->setGeometry(widgets::TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    };
    auto* side = new QLabel(this);
    side->setObjectName(QStringLiteral("SidePanel"));
    side->setPixmap(SidePicture(layout.Restore));
    side->setScaledContents(true);
    place(side, layout.SidePanel);
    side_ = side;
    auto* prompt = new QLabel(layout.Prompt, this);
    prompt->setObjectName(QStringLiteral("Prompt"));
    prompt->setWordWrap(true);
    place(prompt, layout.PromptBox);
    prompt_ = prompt;
    place(txtZipArchive_, layout.ArchiveBox);
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    place(separator, layout.Separator);
    place(lblStatus_, layout.Status);
    place(ProgressBar_, layout.Progress);
}

void ArchiveWindow::AddButton(int index, const QString& caption, int left, int top)
{
    // Indexes may come in any order: adding 2 first makes three slots, and 0 and 1 stay null until
    // their buttons are added.
    if (cmdBkUp_.size() <= static_cast<size_t>(index))
        cmdBkUp_.resize(static_cast<size_t>(index) + 1, nullptr);
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QStringLiteral("cmdBkUp%1").arg(index));
    b->setGeometry(widgets::TwipsRect(left, top, 1185, 345));
    // Otherwise Enter in the path box could press one of these buttons.
    b->setAutoDefault(false);
    widgets::OnHover(b, [b] { widgets::SetForeColor(b, QColor(255, 255, 0)); },
                     [b] { widgets::SetForeColor(b, QColor(0, 0, 0)); });
    cmdBkUp_[static_cast<size_t>(index)] = b;
}

QString ArchiveWindow::StoredArchive()
{
    const QString product = QStringLiteral("Tempolark");
    const QString folders = QStringLiteral("Folders");
    const QString name = QStringLiteral("ZipArchive");
    // Unknown is passed as the default to tell a missing setting from a stored one; an empty
    // stored value differs from it and is returned as it is.
    QString found = GetLocalMachineSetting(product, folders, name, Unknown);
    if (found == Unknown)
        found = GetCurrentUserSetting(product, folders, name, Unknown);
    if (found == Unknown)
        found = QDir::home().filePath(QStringLiteral("VizuRozazUd.zip"));
    return found;
}

QString ArchiveWindow::WithZipExtension(const QString& chosen)
{
    QString path = chosen.trimmed();
    // The case counts: "a.ZIP" becomes "a.ZIP.zip", and an empty choice becomes ".zip".
    if (!path.endsWith(QLatin1String(".zip"), Qt::CaseSensitive))
        path += QStringLiteral(".zip");
    return path;
}

QString ArchiveWindow::PlainName(const QString& name)
{
    // Both searches give -1 when there is no separator, so mid(0) keeps the whole name;
    // "a/b\c.mdb" cuts at 3 and gives "c.mdb".
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(cut + 1);
}

bool ArchiveWindow::ProcessMessages()
{
    QCoreApplication::processEvents();
    return AbortRequested_;
}

void ArchiveWindow::Statistics(double totalPercent)
{
    ProgressBar_->setValue(static_cast<int>(std::nearbyint(totalPercent)));
}

void ArchiveWindow::StartStep(const QString& text, bool measured)
{
    lblStatus_->setText(text);
    // A range of 0 to 0 turns the bar into a busy indicator.
    ProgressBar_->setRange(0, measured ? 100 : 0);
    ProgressBar_->setValue(0);
    // Paints the new text before the step occupies the thread.
    QCoreApplication::processEvents();
}

void ArchiveWindow::EndProgress()
{
    // Leaves the 0 to 0 range first, or the busy indicator would go on moving.
    ProgressBar_->setRange(0, 100);
    ProgressBar_->reset();
}

void ArchiveWindow::OutaHere()
{
    // The dialog's result is Rejected however the work went, so it says nothing of success.
    reject();
    hide();
}

void ArchiveWindow::FitPrompt()
{
    if (!prompt_ || promptFitted_)
        return;
    promptFitted_ = true;
    // A prompt 40 high whose text needs 64 gives 24, and everything below moves down by that.
    const int extra = prompt_->heightForWidth(prompt_->width()) - prompt_->height();
    if (extra <= 0)
        return;
    // Taken before the prompt grows, since the old bottom edge decides which controls move.
    const int below = prompt_->y() + prompt_->height();
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child != prompt_ && child->y() >= below)
            child->move(child->x(), child->y() + extra);
    }
    prompt_->resize(prompt_->width(), prompt_->height() + extra);
    if (side_)
        side_->resize(side_->width(), side_->height() + extra);
    setFixedSize(width(), height() + extra);
}

void ArchiveWindow::showEvent(QShowEvent* event)
{
    // Comes before the base class call, so the dialog already has its final height when it is
    // positioned.
    FitPrompt();
    QDialog::showEvent(event);
    if (FirstActivation_)
        Form_Activate();
}
