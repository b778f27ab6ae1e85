#include "timeclock/window/frmTimeClock.h"

#include "platform/widgets/Panel3D.h"
#include "timeclock/window/Looks.h"
#include "timeclock/clock/OvertimeRules.h"
#include "timeclock/window/PwPanel.h"
#include "timeclock/window/YtdRptPan.h"
#include "timeclock/window/panEmpAdmin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

// The administration panels as the window holds them: each shows its caption and controls and
// waits, hidden, until its view puts it into pane 0. What the controls do belongs to each view.

namespace {

// The panels' buttons wait for a click: Enter in a box never presses one.
QPushButton* Named(QPushButton* b, const QString& name)
{
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QPushButton* Button(const QString& caption, const QString& name, QWidget* parent)
{
    return Named(new QPushButton(caption, parent), name);
}

QPushButton* CloseButton(widgets::Panel3D& panel, const QString& name, const QString& tip)
{
    return Named(AddCloseButton(panel, tip), name);
}

widgets::Panel3D* Panel(const QString& caption, const QString& name, QWidget* parent)
{
    auto* panel = new widgets::Panel3D(caption, parent);
    panel->setObjectName(name);
    SetPanelCaptionFont(*panel);
    panel->hide();
    return panel;
}

} // namespace

void frmTimeClock::BuildPanels()
{
    panEmpAdmin = new ::panEmpAdmin(p_, this);
    panEmpAdmin->hide();
    cmdEmpAdmin = panEmpAdmin->cmdEmpAdmin;

    PwPanel = new ::PwPanel(p_, this);
    PwPanel->hide();
    cmdPw = PwPanel->cmdPw;

    auto* ovt = Panel(QStringLiteral("Calculate Overtime"), QStringLiteral("pnlOvtMethod"), this);
    cmdOvtMethod[1] = CloseButton(*ovt, QStringLiteral("cmdOvtMethod_1"), QStringLiteral("Close Panel"));
    for (int i = 0; i < static_cast<int>(optOvtMethod.size()); ++i) {
        optOvtMethod[i] = new QRadioButton(OvtMethodCaption(i), ovt);
        optOvtMethod[i]->setObjectName(QStringLiteral("optOvtMethod_%1").arg(i));
        ovt->Body()->addWidget(optOvtMethod[i]);
    }
    txtOvtMethod = new QPlainTextEdit(ovt);
    txtOvtMethod->setObjectName(QStringLiteral("txtOvtMethod"));
    txtOvtMethod->setReadOnly(true);
    ovt->Body()->addWidget(txtOvtMethod, 1);
    cmdOvtMethod[0] = Button(QStringLiteral("Apply"), QStringLiteral("cmdOvtMethod_0"), ovt);
    ovt->Body()->addWidget(cmdOvtMethod[0]);
    pnlOvtMethod = ovt;

    auto* rpt = Panel(QStringLiteral("Process Pay Period"), QStringLiteral("RptPanel"), this);
    cmdRpts[1] = CloseButton(*rpt, QStringLiteral("cmdRpts_1"), QStringLiteral("Close Pay Period Processing Panel"));
    auto* ending = new QFormLayout;
    lblRpts = new QLabel(QStringLiteral("Ending"), rpt);
    txtPpEnding = new QLineEdit(rpt);
    txtPpEnding->setObjectName(QStringLiteral("txtPpEnding"));
    ending->addRow(lblRpts, txtPpEnding);
    rpt->Body()->addLayout(ending);
    cbxIncludeDetail = new QCheckBox(QStringLiteral("Include Detail"), rpt);
    cbxIncludeDetail->setObjectName(QStringLiteral("cbxIncludeDetail"));
    cbxExport = new QCheckBox(QStringLiteral("Export Report To"), rpt);
    cbxExport->setObjectName(QStringLiteral("cbxExport"));
    cmboExportTo = new QComboBox(rpt);
    cmboExportTo->setObjectName(QStringLiteral("cmboExportTo"));
    cmboExportTo->addItems({QStringLiteral("CSV File"), QStringLiteral("QuickBooks")});
    cmboExportTo->hide();
    cmdRpts[0] = Button(QStringLiteral("Print Proof Report"), QStringLiteral("cmdRpts_0"), rpt);
    cmdRpts[2] = Button(QStringLiteral("Print Final Report"), QStringLiteral("cmdRpts_2"), rpt);
    for (QWidget* w : std::initializer_list<QWidget*>{cbxIncludeDetail, cbxExport, cmboExportTo, cmdRpts[0], cmdRpts[2]})
        rpt->Body()->addWidget(w);
    rpt->Body()->addStretch();
    RptPanel = rpt;

    YtdRptPan = new ::YtdRptPan(p_, this);
    YtdRptPan->hide();
    lblAsOf = YtdRptPan->lblAsOf;
    txtAsOfDate = YtdRptPan->txtAsOfDate;
    cbxDeleteWhenDone = YtdRptPan->cbxDeleteWhenDone;
    cmdYtdRpt = YtdRptPan->cmdYtdRpt;
}
