/*
 * Builds the about dialog's controls in the constructor and fills in its changing texts on each
 * showing. The show event leads to Form_Activate, which selects the first tab, writes the version
 * and paths and, if the database is open, fetches the statistics. These arrive as two parallel
 * strings shown in neighbouring labels, and their rows line up only because both strings receive
 * the same line breaks. The main window passed in supplies program state, colours and sounds; it
 * must outlive the dialog, which keeps a reference to it.
 */
#include "timeclock/window/frmAbout.h"

#include "platform/ado/Recordset.h"
#include "platform/trap/Trap.h"
#include "platform/widgets/Hover.h"
#include "timeclock/window/Bitmaps.h"
#include "timeclock/startup/DbHelpers.h"
#include "timeclock/startup/Deployment.h"
#include "timeclock/window/Looks.h"
#include "timeclock/startup/Program.h"
#include "timeclock/window/frmTimeClock.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A null field reads "Unknown" rather than blank, so its name in the left column still has a
// visible value beside it.
QString NumberOrUnknown(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("Unknown") : value.toString();
}

// Labels break lines at LF; the columns keep CR LF as they are built.
QString ForLabel(const QString& text)
{
    // replace changes the string in place, so it works on a copy and the caller's text keeps its
    // CR LF.
    QString t = text;
    return t.replace(kCrLf, QStringLiteral("\n"));
}

} // namespace

AboutStatistics CollectAboutStatistics(ado::Connection& VmAdoCn)
{
    trap::Guard guard(QStringLiteral("frmAbout"), QStringLiteral("CollectAboutStatistics"), {}, trap::OnError::Silent);
    AboutStatistics stats;
    // Runs one query and adds one line to both columns. Nothing is added until the query has given
    // a row, so a skipped line drops its name and value together and cannot shift later values
    // against their names. The value function is called while the recordset is still open.
    auto line = [&](const QString& sql, const QString& name, auto value, const QString& breaks) {
        ado::Recordset rs;
        if (!rs.Open(sql, VmAdoCn) || IsRsEmpty(rs))
            return;
        stats.Names += name + breaks;
        stats.Values += value(rs) + breaks;
        rs.Close();
    };
    // The doubled break goes into both columns, so the empty line under the version does not upset
    // their alignment.
    line(QStringLiteral("SELECT VersionNmbr FROM DbVersion"), QStringLiteral("DbVersion:"),
         [](ado::Recordset& rs) { return NumberOrUnknown(rs.Field(QStringLiteral("VersionNmbr"))); }, kCrLf + kCrLf);
    // A Count without grouping gives one row even for an empty table, so that case shows 0 instead
    // of losing its line.
    line(QStringLiteral("SELECT Count(EmployeeId)as cnt FROM Employees"), QStringLiteral("Employees:"),
         [](ado::Recordset& rs) { return NumberOrUnknown(rs.Field(QStringLiteral("Cnt"))); }, kCrLf);
    // Here the number of rows is itself the answer: three sessions with two different PpEnds
    // values give 2. With no sessions there is no row, so the line is left out, unlike the counts
    // around it.
    line(QStringLiteral("SELECT distinct(PpEnds) FROM TimeClock"), QStringLiteral("Pay Periods:"),
         [](ado::Recordset& rs) { return QString::number(rs.RecordCount()); }, kCrLf);
    line(QStringLiteral("SELECT Count(TrxId)as cnt FROM TimeClock"), QStringLiteral("Work Sessions:"),
         [](ado::Recordset& rs) { return NumberOrUnknown(rs.Field(QStringLiteral("Cnt"))); }, kCrLf);
    return stats;
}

frmAbout::frmAbout(frmTimeClock& tc, QWidget* parent)
    : QDialog(parent)
    , tc_(tc)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Tempolark"));
    const QFont comic(QStringLiteral("Comic Sans MS"), 10);
    const QFont arial(QStringLiteral("Arial"), 10);

    Image1 = new QLabel(this);
    Image1->setPixmap(PunchPicture());
    lblWarning = new QLabel(QStringLiteral("Please read the License Agreement tab before you use Tempolark."), this);
    lblWarning->setFont(comic);
    lblVersion = new QLabel(this);
    lblVersion->setFont(comic);

    SSIndexTab1 = new QTabWidget(this);
    // Created without a parent; addTab below hands it to the tab widget, which then owns it. The
    // license box goes the same way.
    auto* status = new QWidget;
    lblDbPath = new QLabel(status);
    lblDbPath->setFont(comic);
    lblDbPath->setWordWrap(true);
    lblInstallFolder = new QLabel(status);
    lblInstallFolder->setFont(comic);
    lblInstallFolder->setWordWrap(true);
    // Label 0 takes the names and label 1 the values. Both need the same font, no frame and top
    // alignment, or their lines would stand at different heights.
    for (std::size_t i = 0; i < lblStats.size(); ++i) {
        lblStats[i] = new QLabel(status);
        lblStats[i]->setFont(arial);
        lblStats[i]->setFrameShape(QFrame::NoFrame);
        lblStats[i]->setAlignment((i == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop);
    }
    auto* statusLayout = new QGridLayout(status);
    statusLayout->addWidget(lblDbPath, 0, 0, 1, 3);
    statusLayout->addWidget(lblInstallFolder, 1, 0, 1, 3);
    statusLayout->addWidget(lblStats[0], 2, 0);
    statusLayout->addWidget(lblStats[1], 2, 1);
    // The empty column 2 and row 3 take up the spare room, which keeps names and values close
    // together at the top left.
    statusLayout->setColumnStretch(2, 1);
    statusLayout->setRowStretch(3, 1);
    SSIndexTab1->addTab(status, QStringLiteral("Tempolark Status"));

    txtVmLicense = new QPlainTextEdit(LicenseText());
    txtVmLicense->setReadOnly(true);
    txtVmLicense->setFont(arial);
    txtVmLicense->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SSIndexTab1->addTab(txtVmLicense, QStringLiteral("License Agreement"));

    cmdOk = new QPushButton(QStringLiteral("Finished"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setFont(arial);
    // Push buttons in a dialog are autoDefault unless told otherwise; switching it off keeps Enter
    // in another control from pressing this one.
    cmdOk->setAutoDefault(false);
    SetNormalLook(tc_.Colors, cmdOk);
    widgets::OnHover(cmdOk, [this] { CmdBtnEnter(tc_, cmdOk); }, [this] { CmdBtnExit(tc_, cmdOk); });
    connect(cmdOk, &QPushButton::clicked, this, &frmAbout::cmdOk_Click);

    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    auto* heading = new QVBoxLayout;
    heading->addWidget(lblVersion);
    heading->addWidget(lblWarning);
    top->addLayout(heading, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(SSIndexTab1, 1);
    layout->addLayout(buttons);
    resize(520, 380);
}

// The base class handles the event first; the texts are then refreshed on every showing, not just
// the first.
void frmAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void frmAbout::Form_Activate()
{
    Program& p = tc_.Prog();
    SSIndexTab1->setCurrentIndex(0);
    lblVersion->setText(QStringLiteral("Version ") + ProgramVersionText());
    lblDbPath->setText(QStringLiteral("Database Location: ") + p.DbFilePath);
    lblInstallFolder->setText(QStringLiteral("InstallFolder: ") + p.InstallFolderPath);
    // Cleared before the database is tested, so a showing with the database closed cannot keep
    // figures from an earlier one.
    lblStats[0]->clear();
    lblStats[1]->clear();
    // The pointer is tested before the open state because it is dereferenced for the second test
    // and for the call.
    if (p.VmAdoCn && p.VmAdoCn->IsOpen()) {
        const AboutStatistics stats = CollectAboutStatistics(*p.VmAdoCn);
        lblStats[0]->setText(ForLabel(stats.Names));
        lblStats[1]->setText(ForLabel(stats.Values));
    }
}

void frmAbout::cmdOk_Click()
{
    Program& p = tc_.Prog();
    if (p.ClickSoundOn)
        p.PlaySound(p.ClickSound);
    accept();
}

// The text uses plain LF and so needs no ForLabel. The adjacent literals are joined into one at
// compile time without any break between them: a new paragraph needs its own "\n\n", and a
// continued line its trailing blank.
QString frmAbout::LicenseText()
{
    return QStringLiteral(
        "TEMPOLARK END-USER AGREEMENT\n\n"
        "Please read this agreement before you use Tempolark. By installing or using the program you "
        "accept it.\n\n"
        "1. Use. You may install Tempolark on the computers of one business and let its employees and "
        "administrators use it to record working time, leave and pay periods for that business.\n\n"
        "2. Copies. You may make copies of the program and of its database for backup and for the "
        "computers of your business. Each copy keeps this agreement.\n\n"
        "3. Your data. The times, names and wages kept in the database belong to your business. Keep "
        "regular backups; the Utility Panel makes them.\n\n"
        "4. Pay. Tempolark adds up hours by the overtime rule you choose. You remain responsible for "
        "choosing the rule that applies to your business and for checking every pay period before you "
        "close it.\n\n"
        "5. No warranty. The program is provided as it is, without any warranty that it suits a "
        "particular purpose or is free of faults. Neither the authors nor the distributors are liable "
        "for any loss that comes from its use, including lost pay records or wrongly computed wages.\n\n"
        "6. End. This agreement ends when you stop using the program and remove every copy of it.\n");
}
