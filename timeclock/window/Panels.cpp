/*
 * Builds the administration panels once, as hidden children of the window. The employee, password,
 * report and year-to-date panels are classes of their own; the overtime panel is put together here
 * from its parts. The window then keeps pointers to the panels' controls in its own members, so
 * its views reach a button or box directly. No click is connected here: code such as
 * ConnectPayPeriod does that through these members, so BuildPanels has to run before it.
 */
#include "timeclock/window/frmTimeClock.h"

#include "platform/widgets/Panel3D.h"
#include "timeclock/window/Looks.h"
#include "timeclock/clock/OvertimeRules.h"
#include "timeclock/window/PwPanel.h"
#include "timeclock/window/RptPanel.h"
#include "timeclock/window/YtdRptPan.h"
#include "timeclock/window/panEmpAdmin.h"

#include <QCheckBox>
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
    // The leading :: names the class. Inside this method the plain name means the window's member
    // of the same name.
    panEmpAdmin = new ::panEmpAdmin(p_, this);
    panEmpAdmin->hide();
    cmdEmpAdmin = panEmpAdmin->cmdEmpAdmin;

    PwPanel = new ::PwPanel(p_, this);
    PwPanel->hide();
    cmdPw = PwPanel->cmdPw;

    auto* ovt = Panel(QStringLiteral("Calculate Overtime"), QStringLiteral("pnlOvtMethod"), this);
    // Index 1 closes and index 0 applies, the same numbering as cmdPw in the password panel.
    cmdOvtMethod[1] = CloseButton(*ovt, QStringLiteral("cmdOvtMethod_1"), QStringLiteral("Close Panel"));
    // The index ties button, caption and object name together. Radio buttons with the same parent
    // exclude one another, so no button group is needed.
    for (int i = 0; i < static_cast<int>(optOvtMethod.size()); ++i) {
        optOvtMethod[i] = new QRadioButton(OvtMethodCaption(i), ovt);
        optOvtMethod[i]->setObjectName(QStringLiteral("optOvtMethod_%1").arg(i));
        ovt->Body()->addWidget(optOvtMethod[i]);
    }
    txtOvtMethod = new QPlainTextEdit(ovt);
    txtOvtMethod->setObjectName(QStringLiteral("txtOvtMethod"));
    txtOvtMethod->setReadOnly(true);
    // The stretch of 1 gives the text box the spare height of the panel.
    ovt->Body()->addWidget(txtOvtMethod, 1);
    cmdOvtMethod[0] = Button(QStringLiteral("Apply"), QStringLiteral("cmdOvtMethod_0"), ovt);
    ovt->Body()->addWidget(cmdOvtMethod[0]);
    pnlOvtMethod = ovt;

    RptPanel = new ::RptPanel(this);
    RptPanel->hide();
    // These are the panel's own widgets under a second name, not copies: a change through either
    // is seen by both.
    cmdRpts = RptPanel->cmdRpts;
    lblRpts = RptPanel->lblRpts;
    txtPpEnding = RptPanel->txtPpEnding;
    cbxIncludeDetail = RptPanel->cbxIncludeDetail;
    cbxExport = RptPanel->cbxExport;
    cmboExportTo = RptPanel->cmboExportTo;

    YtdRptPan = new ::YtdRptPan(p_, this);
    YtdRptPan->hide();
    lblAsOf = YtdRptPan->lblAsOf;
    txtAsOfDate = YtdRptPan->txtAsOfDate;
    cbxDeleteWhenDone = YtdRptPan->cbxDeleteWhenDone;
    cmdYtdRpt = YtdRptPan->cmdYtdRpt;
}
