/*
 * Runs the yearly summary from a panel: a click leads through the year check to reading, printing
 * and, with the box ticked, a deletion that asks once more first. The same summary object feeds
 * both printing and deletion, which ties the deletion to what was counted. While a report runs,
 * the panel is disabled and a flag turns further clicks away. The window's callbacks may stay
 * unset, but the print context must be set before a report starts, since it is dereferenced
 * directly.
 */
#include "timeclock/window/YtdRptPan.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/trap/Trap.h"
#include "timeclock/startup/Program.h"
#include "timeclock/window/Looks.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kModule = QStringLiteral("frmTimeClock");

// Keeps number and noun in agreement: 1 gives "1 time clock entry", 5 gives "5 time clock
// entries", and 0 also takes the plural.
QString Entries(qint64 n)
{
    return n == 1 ? QStringLiteral("1 time clock entry") : QStringLiteral("%1 time clock entries").arg(n);
}

}

YtdRptPan::YtdRptPan(Program& p, QWidget* parent)
    : widgets::Panel3D(QStringLiteral("Summary Reports"), parent)
    , p_(p)
{
    setObjectName(QStringLiteral("YtdRptPan"));
    SetPanelCaptionFont(*this);
    // The close button takes slot 2 so that the loop below names and connects it along with the
    // two report buttons.
    cmdYtdRpt[2] = AddCloseButton(*this, QStringLiteral("Close Summary Reports Panel"));

    auto* year = new QFormLayout;
    lblAsOf = new QLabel(QStringLiteral("For Year"), this);
    lblAsOf->setObjectName(QStringLiteral("lblAsOf"));
    txtAsOfDate = new QLineEdit(QStringLiteral("xx/xx/xxxx"), this);
    txtAsOfDate->setObjectName(QStringLiteral("txtAsOfDate"));
    year->addRow(lblAsOf, txtAsOfDate);
    Body()->addLayout(year);

    cbxDeleteWhenDone = new QCheckBox(QStringLiteral("Delete this years data "), this);
    cbxDeleteWhenDone->setObjectName(QStringLiteral("cbxDeleteWhenDone"));
    connect(cbxDeleteWhenDone, &QCheckBox::clicked, this, &YtdRptPan::cbxDeleteWhenDone_Click);
    Body()->addWidget(cbxDeleteWhenDone);

    cmdYtdRpt[0] = new QPushButton(QStringLiteral("Month By Month"), this);
    cmdYtdRpt[1] = new QPushButton(QStringLiteral("Qtr By Qtr"), this);
    for (int i = 0; i < 3; ++i) {
        cmdYtdRpt[i]->setObjectName(QStringLiteral("cmdYtdRpt_%1").arg(i));
        cmdYtdRpt[i]->setAutoDefault(false);
        // The index is captured by value, so each button keeps its own number after the loop
        // variable is gone.
        connect(cmdYtdRpt[i], &QPushButton::clicked, this, [this, i] { cmdYtdRpt_Click(i); });
    }
    Body()->addWidget(cmdYtdRpt[0]);
    Body()->addWidget(cmdYtdRpt[1]);
    Body()->addStretch();
}

void YtdRptPan::Open()
{
    trap::Guard guard(kModule, QStringLiteral("YtdRptPan.Open"));
    txtAsOfDate->setText(QString::number(p_.Now().date().year()));
    // setChecked does not emit clicked, so clearing the tick here does not run
    // cbxDeleteWhenDone_Click.
    cbxDeleteWhenDone->setChecked(false);
}

void YtdRptPan::cmdYtdRpt_Click(int Index)
{
    // Window events run while a summary prints; a second click must not start another one.
    if (running_)
        return;
    trap::Guard guard(kModule, QStringLiteral("cmdYtdRpt_Click"), {Index});
    if (ButtonClick && Index >= 0 && Index < static_cast<int>(cmdYtdRpt.size()))
        ButtonClick(cmdYtdRpt[static_cast<std::size_t>(Index)]);
    QString status;
    // Index 2 skips this block and goes straight to Close with an empty status. A bad year returns
    // from inside it, which leaves the panel open so that the year can be corrected.
    if (Index == 0 || Index == 1) {
        const auto year = YtdYear(txtAsOfDate->text());
        if (!year) {
            dialogs::MsgBox(BadYearText, dialogs::Critical | dialogs::OkOnly, BadYearTitle);
            return;
        }
        status = RptYtdSummary(Index == 0 ? YtdReportType::MonthByMonth : YtdReportType::QtrByQtr, *year);
    }
    Close();
    // Sent after Close has run the Closed callback, so this text is the later of the two if that
    // callback also writes a status.
    if (!status.isEmpty() && StatusMsg)
        StatusMsg(status);
}

void YtdRptPan::cbxDeleteWhenDone_Click(bool Value)
{
    trap::Guard guard(kModule, QStringLiteral("cbxDeleteWhenDone_Click"), {Value}, trap::OnError::Silent);
    if (ButtonExit)
        ButtonExit(cbxDeleteWhenDone);
    // clicked carries the new state, so only a click that sets the tick goes on to the warning.
    if (!Value)
        return;
    const QString text = QStringList{QStringLiteral("Leaving this box checked will cause the timeclock data for"),
                                     QStringLiteral("the selected year to be deleted after the report has"),
                                     QStringLiteral("been run."),
                                     QString(),
                                     QStringLiteral("We suggest that you make a backup disk to archive before deleting"),
                                     QStringLiteral("the data."),
                                     QString(),
                                     QStringLiteral("Are you sure you want to delete the data for this year?")}
                             .join(QStringLiteral("\r\n"));
    dialogs::MsgBox(text, dialogs::Information | dialogs::OkOnly, DeleteWarningTitle);
}

QString YtdRptPan::RptYtdSummary(YtdReportType RptType, int year)
{
    trap::Guard guard(kModule, QStringLiteral("RptYtdSummary"), {static_cast<int>(RptType), year});
    running_ = true;
    setEnabled(false);
    // The tick is read once: the title line and the purge go by the same answer.
    const bool purge = cbxDeleteWhenDone->isChecked();
    QString status;
    const auto summary = ReadYtdSummary(*p_.VmAdoCn, year, RptType);
    // Without a summary nothing is printed or deleted, and the returned status stays empty.
    if (summary) {
        const PrintOutcome printed = PrintYtdSummary(*Printing, *summary, RptType, txtAsOfDate->text(), purge, p_.Now(),
                                                     Progress ? Progress() : ReportProgress{});
        // Only a report that has ended whole may be followed by the purge.
        if (purge && (printed == PrintOutcome::Printed || printed == PrintOutcome::Empty))
            status = Purge(year, *summary);
    }
    setEnabled(true);
    running_ = false;
    return status;
}

// Each path returns a text for the status line. The tick is cleared when the year had no rows or
// its rows were deleted; a refusal, changed data or a failure leaves it set.
QString YtdRptPan::Purge(int year, const YtdSummary& summary)
{
    const qint64 rows = summary.Rows;
    if (rows == 0) {
        cbxDeleteWhenDone->setChecked(false);
        return QStringLiteral("There were no time clock entries of %1 to delete.").arg(year);
    }
    // Each arg call fills the lowest marker left, so the order of the calls matters: 12 rows of
    // 2023 read "Delete the 12 time clock entries of 2023 that this summary counted?".
    const QString question = QStringLiteral("Delete the %1 of %2 that this summary counted?\r\n\r\n"
                                            "They cannot be brought back. Punches still open are kept.")
                                 .arg(Entries(rows))
                                 .arg(year);
    // The second button, No, is the default, so a stray Enter deletes nothing. Any answer other
    // than Yes counts as a refusal.
    if (dialogs::MsgBox(question, dialogs::YesNo | dialogs::Question | dialogs::DefaultButton2, PurgeQuestionTitle) != dialogs::Yes)
        return QStringLiteral("Nothing of %1 was deleted.").arg(year);

    ado::Error error;
    // The summary goes along with the year, and the Changed outcome covers entries that differ
    // from what it counted. Changed and Failed show their own message and then share the closing
    // status line, while Deleted returns its own.
    switch (PurgeYtdYear(*p_.VmAdoCn, year, summary, &error)) {
    case YtdPurgeOutcome::Deleted:
        cbxDeleteWhenDone->setChecked(false);
        return QStringLiteral("%1 of %2 deleted.").arg(Entries(rows)).arg(year);
    case YtdPurgeOutcome::Changed:
        dialogs::MsgBox(QStringLiteral("The time clock entries of %1 have changed since the summary counted them.\r\n"
                                       "Nothing was deleted. Print the summary again to delete the year.")
                            .arg(year),
                        dialogs::Exclamation, PurgeQuestionTitle);
        break;
    case YtdPurgeOutcome::Failed:
        dialogs::MsgBox(QStringLiteral("The time clock entries of %1 could not be deleted; nothing was deleted.\r\n%2")
                            .arg(year)
                            .arg(error.Description),
                        dialogs::Critical, PurgeQuestionTitle);
        break;
    }
    return QStringLiteral("Nothing of %1 was deleted.").arg(year);
}

// The panel is hidden before the window is told, so Closed runs with the panel already out of
// sight.
void YtdRptPan::Close()
{
    setVisible(false);
    if (Closed)
        Closed();
}
