/*
 * Builds the pay-period panel and keeps its switches in step: the export list shows only while the
 * export box is ticked, and two stored settings carry that choice from one use to the next. The
 * constructor sets every widget at a fixed place but loads no settings and connects none of the
 * buttons, so the panel's owner calls LoadExportSettings and wires cmdRpts. DateCheck tests the
 * ending date before a run, and SetRunning brackets the run.
 */
#include "timeclock/window/RptPanel.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/registry/Registry.h"
#include "timeclock/payroll/ExportFiles.h"
#include "timeclock/payroll/PayPeriodRun.h"
#include "timeclock/startup/Program.h"
#include "timeclock/window/Looks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Both export settings are stored under this name; changing it would leave saved choices unread,
// and the defaults would come back.
const QString Section = QStringLiteral("frmTimeClock");

QFont Arial(double points)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

}

RptPanel::RptPanel(QWidget* parent)
    : widgets::Panel3D(QStringLiteral("Process Pay Period"), parent)
{
    setObjectName(QStringLiteral("RptPanel"));
    SetPanelCaptionFont(*this);
    // Slot 1 has to be filled before the last loop below, which dereferences all three buttons.
    cmdRpts[1] = AddCloseButton(*this, QStringLiteral("Close Pay Period Processing Panel"));

    auto* canvas = new QWidget(this);
    // The children are placed by hand, without a layout, so the canvas has no size hint and needs
    // this minimum to be given room.
    canvas->setMinimumSize(PanelPlace(0, 0, 2535, 4100 - PanelCanvasTop).size());
    Body()->addWidget(canvas);
    Body()->addStretch();

    lblRpts = new QLabel(QStringLiteral("Ending"), canvas);
    lblRpts->setObjectName(QStringLiteral("lblRpts"));
    lblRpts->setFont(Arial(11.25));
    lblRpts->setGeometry(PanelPlace(195, 847, 750, 270));
    // The design width is only a floor: where the font needs more, the label widens so that its
    // text is not cut. The font must be set first, as sizeHint depends on it.
    lblRpts->resize(std::max(lblRpts->width(), lblRpts->sizeHint().width()), lblRpts->height());

    txtPpEnding = new QLineEdit(canvas);
    txtPpEnding->setObjectName(QStringLiteral("txtPpEnding"));
    txtPpEnding->setGeometry(PanelPlace(1065, 817, 1095, 330));

    cbxIncludeDetail = new QCheckBox(QStringLiteral("Include Detail"), canvas);
    cbxIncludeDetail->setObjectName(QStringLiteral("cbxIncludeDetail"));
    cbxIncludeDetail->setFont(Arial(9.75));
    cbxIncludeDetail->setGeometry(PanelPlace(165, 1320, 2025, 345));

    cbxExport = new QCheckBox(QStringLiteral("Export Report To"), canvas);
    cbxExport->setObjectName(QStringLiteral("cbxExport"));
    cbxExport->setFont(Arial(9.75));
    cbxExport->setGeometry(PanelPlace(165, 1755, 2205, 300));
    connect(cbxExport, &QCheckBox::stateChanged, this, [this](int state) { cbxExport_Click(state == Qt::Unchecked ? 0 : 1); });

    cmboExportTo = new QComboBox(canvas);
    cmboExportTo->setObjectName(QStringLiteral("cmboExportTo"));
    cmboExportTo->addItems({CsvExportEntry, IifExportEntry});
    cmboExportTo->setToolTip(QStringLiteral("Export To"));
    cmboExportTo->setGeometry(PanelPlace(165, 2145, 2175, 330));
    // A new box is unticked and sends no stateChanged for that, so the list is hidden by hand to
    // match.
    cmboExportTo->hide();

    const QString captions[] = {QStringLiteral("Print Proof Report"), QString(), QStringLiteral("Print Final Report")};
    const QRect at[] = {PanelPlace(165, 3090, 2175, 345), QRect(), PanelPlace(165, 3690, 2175, 345)};
    for (int i : {0, 2}) {
        cmdRpts[i] = new QPushButton(captions[i], canvas);
        cmdRpts[i]->setFont(Arial(11.25));
        cmdRpts[i]->setGeometry(at[i]);
    }
    for (int i = 0; i < 3; ++i) {
        cmdRpts[i]->setObjectName(QStringLiteral("cmdRpts_%1").arg(i));
        cmdRpts[i]->setAutoDefault(false);
    }
}

void RptPanel::cbxExport_Click(int Value)
{
    cmboExportTo->setVisible(Value != 0);
}

void RptPanel::LoadExportSettings()
{
    const QString product = Program::Product();
    // The list is not editable, so a stored text that matches no entry leaves the current entry
    // selected.
    cmboExportTo->setCurrentText(registry::GetSetting(product, Section, QStringLiteral("ExportTo"), CsvExportEntry));
    // After trimming, anything but "0" counts as ticked: " 0 " clears the box, "1" ticks it, and a
    // missing setting falls back to "0".
    const bool ticked = registry::GetSetting(product, Section, QStringLiteral("Exportcbx"), QStringLiteral("0")).trimmed()
        != QLatin1String("0");
    cbxExport->setChecked(ticked);
    // The list follows the box even when the stored value leaves the tick as it was.
    cbxExport_Click(ticked ? 1 : 0);
}

void RptPanel::SaveExportSettings() const
{
    const QString product = Program::Product();
    registry::SaveSetting(product, Section, QStringLiteral("ExportTo"), cmboExportTo->currentText());
    registry::SaveSetting(product, Section, QStringLiteral("Exportcbx"), cbxExport->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

bool RptPanel::DateCheck() const
{
    // The parsed day is only tested, not kept; a caller that needs the date reads txtPpEnding
    // again.
    if (PayPeriodEndingDay(txtPpEnding->text()))
        return true;
    dialogs::MsgBox(BadDateText, dialogs::OkOnly | dialogs::Critical, BadDateTitle);
    return false;
}

void RptPanel::SetRunning(bool running)
{
    // The close button is held too. Each SetRunning(true) needs a SetRunning(false) on every way
    // out of the run, or all three buttons stay dead.
    for (QPushButton* b : cmdRpts)
        b->setEnabled(!running);
}
