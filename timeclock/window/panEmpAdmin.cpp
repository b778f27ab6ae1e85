#include "timeclock/window/panEmpAdmin.h"

#include "platform/ado/DataControl.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/registry/Registry.h"
#include "platform/trap/AdoFailure.h"
#include "platform/trap/Trap.h"
#include "platform/widgets/ThreeDColors.h"
#include "platform/widgets/Twips.h"
#include "timeclock/window/Looks.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/startup/Program.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kModule = QStringLiteral("frmTimeClock");

// Where the panel's controls begin in the design, below its caption row.
constexpr int kCanvasTop = 450;

// A designed place in twips, at the screen's resolution, the canvas's top taken off.
QRect Twips(int left, int top, int width, int height, int canvasTop = kCanvasTop)
{
    return QRect(widgets::ToPixels(left, nullptr), widgets::ToPixels(top - canvasTop, nullptr),
                 widgets::ToPixels(width, nullptr), widgets::ToPixels(height, nullptr));
}

// A control of an indexed array: its index, caption and designed place.
struct Placed {
    std::size_t index;
    const char* text;
    QRect at;
};

template <typename Control, std::size_t N>
void PlaceAll(std::array<Control*, N>& controls, QWidget* canvas, std::initializer_list<Placed> placed)
{
    for (const Placed& p : placed) {
        controls[p.index] = new Control(QString::fromLatin1(p.text), canvas);
        controls[p.index]->setGeometry(p.at);
    }
}

}

panEmpAdmin::panEmpAdmin(Program& p, QWidget* parent)
    : widgets::Panel3D(QStringLiteral("Emp Admin"), parent)
    , p_(p)
{
    setObjectName(QStringLiteral("panEmpAdmin"));
    setFont(QFont(QStringLiteral("Arial")));
    SetPanelCaptionFont(*this);

    // The controls keep their designed places below the caption row.
    auto* canvas = new QWidget(this);
    canvas->setMinimumSize(Twips(0, kCanvasTop, 2700, 5640 - kCanvasTop).size());
    Body()->addWidget(canvas);
    Body()->addStretch();

    PlaceAll(lblEmpAdmin, canvas, {
        {2, "", Twips(225, 495, 2250, 300)},
        {3, "Vacation Hrs Available", Twips(135, 855, 1905, 225)},
        {4, "Sick Hours Available", Twips(135, 1650, 1740, 225)},
        {5, "Hours per Day", Twips(135, 2460, 1200, 225)},
        {1, "Password", Twips(135, 3285, 870, 225)},
        {9, "Hrs", Twips(2205, 3735, 300, 225)},
    });

    const QRect boxAt[] = {Twips(2085, 795, 585, 330), Twips(2085, 1590, 585, 330), Twips(2085, 2400, 585, 330),
                           Twips(1605, 3675, 540, 330)};
    for (int i = 0; i < 4; ++i) {
        txtEmpAdmin[i] = new QLineEdit(canvas);
        txtEmpAdmin[i]->setObjectName(QStringLiteral("txtEmpAdmin_%1").arg(i));
        txtEmpAdmin[i]->setGeometry(boxAt[i]);
        txtEmpAdmin[i]->installEventFilter(this);
        // Pasted text is held to the characters a key press may bring.
        connect(txtEmpAdmin[i], &QLineEdit::textEdited, this, [box = txtEmpAdmin[i]](const QString& text) {
            const QString held = HeldToEmpAdminBoxChars(text);
            if (held != text)
                box->setText(held);
        });
    }
    txtPassword = new QLineEdit(canvas);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setGeometry(Twips(1320, 3195, 1350, 405));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setMaxLength(EmpPwdMaxLength);

    PlaceAll(cmdEmpAdmin, canvas, {
        {1, "Schedule Vacation Days", Twips(180, 1170, 2355, 360)},
        {2, "Schedule Sick Days", Twips(180, 1965, 2355, 360)},
        {5, "Schedule Holidays", Twips(180, 2775, 2355, 360)},
        {6, "Lunch/Break", Twips(180, 3690, 1380, 300)},
        {3, "Last Year", Twips(180, 4065, 1050, 300)},
        {4, "Next Year", Twips(1440, 4065, 1050, 300)},
    });
    cmdEmpAdmin[0] = AddCloseButton(*this, QStringLiteral("Save Data and Close Admin Panel"));
    for (int i = 0; i < static_cast<int>(cmdEmpAdmin.size()); ++i) {
        cmdEmpAdmin[i]->setObjectName(QStringLiteral("cmdEmpAdmin_%1").arg(i));
        cmdEmpAdmin[i]->setAutoDefault(false);
        connect(cmdEmpAdmin[i], &QPushButton::clicked, this, [this, i] { cmdEmpAdmin_Click(i); });
    }

    CalendarLedgen = new QGroupBox(QStringLiteral("Calendar Legend"), canvas);
    CalendarLedgen->setObjectName(QStringLiteral("CalendarLedgen"));
    CalendarLedgen->setGeometry(Twips(105, 4395, 2490, 870));
    lblEmpAdmin[6] = new QLabel(QStringLiteral("This Employees Vacations"), CalendarLedgen);
    lblEmpAdmin[6]->setGeometry(Twips(30, 270, 2415, 285, 0));
    lblEmpAdmin[8] = new QLabel(QStringLiteral("Other Employees Vacations"), CalendarLedgen);
    lblEmpAdmin[8]->setGeometry(Twips(30, 547, 2415, 285, 0));

    lblEmpsOnVacation = new QLabel(canvas);
    lblEmpsOnVacation->setObjectName(QStringLiteral("lblEmpsOnVacation"));
    lblEmpsOnVacation->setGeometry(Twips(150, 5280, 2400, 315));

    for (int i = 0; i < static_cast<int>(lblEmpAdmin.size()); ++i) {
        QLabel* label = lblEmpAdmin[i];
        if (!label)
            continue;
        label->setObjectName(QStringLiteral("lblEmpAdmin_%1").arg(i));
        // A caption is never cut short where the screen's font is wider than the design's.
        if (i != 2)
            label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    }
    nameDesignWidth_ = lblEmpAdmin[2]->width();
    FitFigureBoxes();
    FitLegend();
}

int LineEditRoom(const QLineEdit& box)
{
    // The room the box gives its text: inside its frame, less the margins the line edit keeps on
    // both sides of the text and the text margins set on it.
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.rect = box.rect();
    option.lineWidth = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box);
    const QRect inside = box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box);
    const QMargins text = box.textMargins();
    return inside.width() - 2 * 2 - text.left() - text.right();
}

void panEmpAdmin::FitFigureBoxes()
{
    // A balance is read at a glance: the box shows the widest figure it may hold whole, never with
    // its first digit scrolled out of sight. The boxes grow to the right, the break box pushing its
    // "Hrs" caption along.
    const auto widen = [](QLineEdit* box, const QString& widest) {
        box->ensurePolished();
        const int need = box->fontMetrics().horizontalAdvance(widest) + 1;
        const int short_ = need - LineEditRoom(*box);
        if (short_ > 0)
            box->resize(box->width() + short_, box->height());
    };
    for (int i : {BoxVacation, BoxSick, BoxHrsPerDay})
        widen(txtEmpAdmin[i], QStringLiteral("-8888.8888"));
    widen(txtEmpAdmin[BoxBreakHrs], QStringLiteral("-88.8888"));
    QLabel* hrs = lblEmpAdmin[9];
    hrs->move(std::max(hrs->x(), txtEmpAdmin[BoxBreakHrs]->geometry().right() + 5), hrs->y());
    QWidget* canvas = txtEmpAdmin[BoxVacation]->parentWidget();
    int right = canvas->minimumWidth();
    for (QWidget* control : {static_cast<QWidget*>(txtEmpAdmin[BoxVacation]), static_cast<QWidget*>(txtEmpAdmin[BoxSick]),
                             static_cast<QWidget*>(txtEmpAdmin[BoxHrsPerDay]), static_cast<QWidget*>(hrs)})
        right = std::max(right, control->geometry().right() + 6);
    canvas->setMinimumWidth(right);
}

void panEmpAdmin::FitNameLabel()
{
    // The name of the employee shown is read whole, however long: the label grows to it, and the
    // pane holding the panel with it.
    QLabel* name = lblEmpAdmin[2];
    name->ensurePolished();
    const int text = name->fontMetrics().horizontalAdvance(name->text()) + 2 * name->margin() + 2 * name->frameWidth() + 4;
    name->resize(std::max(nameDesignWidth_, text), name->height());
    QWidget* canvas = name->parentWidget();
    canvas->setMinimumWidth(std::max(canvas->minimumWidth(), name->geometry().right() + 6));
}

void panEmpAdmin::FitLegend()
{
    // The legend's captions change with the employee and take their colours late, which can change
    // their font: each is measured as it is now, and the box and the panel make room for them.
    int right = CalendarLedgen->width();
    for (QLabel* label : {lblEmpAdmin[6], lblEmpAdmin[8]}) {
        label->ensurePolished();
        const int text = label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin() + 2 * label->frameWidth() + 4;
        label->resize(std::max({label->width(), label->sizeHint().width(), text}), label->height());
        right = std::max(right, label->geometry().right() + 4);
    }
    CalendarLedgen->resize(right, CalendarLedgen->height());
    // The pane holding the panel is never narrower than the legend, so no caption in it is cut.
    QWidget* canvas = CalendarLedgen->parentWidget();
    canvas->setMinimumWidth(std::max(canvas->minimumWidth(), CalendarLedgen->geometry().right() + 6));
}

void panEmpAdmin::PrepareForOpen()
{
    cmdEmpAdmin[3]->hide();
    cmdEmpAdmin[4]->hide();
    for (int i : {1, 2, 5, 6})
        cmdEmpAdmin[i]->setText(RestCaption(i));
    txtEmpAdmin[BoxBreakHrs]->setText(
        registry::GetSetting(Program::Product(), QStringLiteral("frmTimeClock"), QStringLiteral("DfltBrkHrs"), QStringLiteral("1")));
    // Whatever the view showed last time may have changed since: it starts with no employee.
    ShowAddNewRow();
}

void panEmpAdmin::SetLegendColors(const QColor& ownBack, const QColor& ownFore, const QColor& otherBack,
                                  const QColor& otherFore)
{
    for (QLabel* own : {lblEmpAdmin[2], lblEmpAdmin[6]}) {
        widgets::SetBackColor(own, ownBack);
        widgets::SetForeColor(own, ownFore);
    }
    widgets::SetBackColor(lblEmpAdmin[8], otherBack);
    widgets::SetForeColor(lblEmpAdmin[8], otherFore);
    FitLegend();
}

void panEmpAdmin::ShowOwnLegend(const QString& caption, const QColor& back, const QColor& fore)
{
    QLabel* own = lblEmpAdmin[6];
    widgets::SetBackColor(own, back);
    widgets::SetForeColor(own, fore);
    own->setText(caption);
    FitLegend();
}

QString panEmpAdmin::DisplayEmpInfo(const ado::DataControl& table, int row, const QDateTime& now)
{
    trap::Guard guard(kModule, QStringLiteral("DisplayEmpInfo"), {}, trap::OnError::Silent);
    const QVariant first = table.Value(row, QStringLiteral("FirstName"));
    lblEmpAdmin[6]->setText(EmpVacationLegend(first));
    FitLegend();
    ShowName(EmpFullName(first, table.Value(row, QStringLiteral("MI")), table.Value(row, QStringLiteral("LastName"))));
    const QVariant id = table.Value(row, QStringLiteral("EmployeeId"));
    const QString EmployeeId = id.isNull() ? QString() : id.toString();

    ado::Error error;
    if (const auto info = ReadEmpInfo(*p_.VmAdoCn, EmployeeId, &error)) {
        FillBoxes(EmployeeId, {info->Vacation, info->Sick, info->HrsPerDay, info->EmpPwd});
    } else {
        // Boxes still showing someone else must never be stored for this employee.
        FillBoxes(QString(), {});
        if (error.IsSet())
            trap::Report(trap::FailureFrom<ado::Error>::Of(error));
    }
    return EmployedForText(table.Value(row, QStringLiteral("DateHired")), now);
}

void panEmpAdmin::ShowName(const QString& name)
{
    // The label's colours mark the employee shown: with nobody shown there is no bar.
    lblEmpAdmin[2]->setText(name);
    lblEmpAdmin[2]->setVisible(!name.isEmpty());
    FitNameLabel();
}

void panEmpAdmin::ShowAddNewRow()
{
    ShowName(QString());
    FillBoxes(QString(), {});
}

void panEmpAdmin::FillBoxes(const QString& EmployeeId, const EmpAdminBoxes& boxes)
{
    AdminEmployeeId = EmployeeId;
    txtEmpAdmin[BoxVacation]->setText(boxes.Vacation);
    txtEmpAdmin[BoxSick]->setText(boxes.Sick);
    txtEmpAdmin[BoxHrsPerDay]->setText(boxes.HrsPerDay);
    txtPassword->setText(boxes.Password);
    filled_ = Boxes();
    // Without an employee there is nobody to store the boxes for: nothing can be typed into them.
    for (QLineEdit* box : {txtEmpAdmin[BoxVacation], txtEmpAdmin[BoxSick], txtEmpAdmin[BoxHrsPerDay], txtPassword})
        box->setReadOnly(EmployeeId.isEmpty());
    EnableCalendarButtons();
}

void panEmpAdmin::EnableCalendarButtons()
{
    // A calendar books leave for the employee shown, so with nobody shown none opens; one already
    // open can still be closed.
    for (const int i : {1, 2, 5, 6}) {
        if (cmdEmpAdmin[i])
            cmdEmpAdmin[i]->setEnabled(!AdminEmployeeId.isEmpty() || cmdEmpAdmin[i]->text() != RestCaption(i));
    }
}

EmpAdminBoxes panEmpAdmin::Boxes() const
{
    return {txtEmpAdmin[BoxVacation]->text(), txtEmpAdmin[BoxSick]->text(), txtEmpAdmin[BoxHrsPerDay]->text(),
            txtPassword->text()};
}

bool panEmpAdmin::UpdateEmpInfo()
{
    trap::Guard guard(kModule, QStringLiteral("UpdateEmpInfo"));
    const EmpAdminBoxes boxes = Boxes();
    txtPassword->setText(boxes.Password.trimmed());
    const EmpAdminChanges changed = ChangedBoxes(filled_, boxes);
    if (AdminEmployeeId.isEmpty() || !changed.Any())
        return true;
    const EmpAdminCheck check = CheckEmpAdminBoxes(boxes);
    if (!check.Values) {
        dialogs::MsgBox(check.Message, dialogs::Exclamation, EmpAdminRefusedTitle);
        QLineEdit* bad = check.BadBox == BoxPassword ? txtPassword : txtEmpAdmin[check.BadBox];
        bad->setFocus();
        bad->selectAll();
        return false;
    }
    ado::Error error;
    if (!trap::Attempt([&] { return StoreEmpInfo(*p_.VmAdoCn, AdminEmployeeId, *check.Values, &error, changed); },
                       [&] { return error; }))
        return false;
    filled_ = boxes;
    return true;
}

QString panEmpAdmin::RestCaption(int Index)
{
    switch (Index) {
    case 1: return QStringLiteral("Schedule Vacation Days");
    case 2: return QStringLiteral("Dispense Sick Days");
    case 5: return QStringLiteral("Schedule Holidays");
    case 6: return QStringLiteral("Lunch/Break");
    default: return {};
    }
}

void panEmpAdmin::ShowStoredBalance(int box, Currency stored)
{
    if (box != BoxVacation && box != BoxSick)
        return;
    const QString text = BoxText(stored.ToStored());
    txtEmpAdmin[box]->setText(text);
    // The box shows what is stored: the editor's own save has nothing left to write for it.
    (box == BoxVacation ? filled_.Vacation : filled_.Sick) = text;
}

void panEmpAdmin::cmdEmpAdmin_Click(int Index)
{
    QLineEdit* breakHrs = txtEmpAdmin[BoxBreakHrs];
    if (IsBlank(breakHrs->text()))
        breakHrs->setText(QStringLiteral("0"));
    registry::SaveSetting(Program::Product(), QStringLiteral("frmTimeClock"), QStringLiteral("DfltBrkHrs"), breakHrs->text());
    if (ButtonClick)
        ButtonClick(cmdEmpAdmin[Index]);
    if (Index == 0) {
        if (UpdateEmpInfo() && Closed)
            Closed();
    } else if (CalendarButton) {
        CalendarButton(Index);
    }
}

int panEmpAdmin::BoxIndex(QObject* watched) const
{
    for (int i = 0; i < static_cast<int>(txtEmpAdmin.size()); ++i) {
        if (txtEmpAdmin[i] == watched)
            return i;
    }
    return -1;
}

bool panEmpAdmin::eventFilter(QObject* watched, QEvent* event)
{
    const int index = BoxIndex(watched);
    if (index < 0)
        return widgets::Panel3D::eventFilter(watched, event);
    QLineEdit* box = txtEmpAdmin[index];
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        if (typed.isEmpty() || key->modifiers().testFlag(Qt::ControlModifier) || key->key() == Qt::Key_Backspace
            || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            break;
        if (HeldToEmpAdminBoxChars(typed) != typed) {
            dialogs::Beep();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease:
        if (index == BoxHrsPerDay) {
            const QString capped = CapHrsPerDay(box->text());
            if (capped != box->text())
                box->setText(capped);
        }
        break;
    case QEvent::FocusOut:
        if ((index == BoxHrsPerDay || index == BoxBreakHrs) && IsBlank(box->text()))
            box->setText(QStringLiteral("0"));
        break;
    default:
        break;
    }
    return widgets::Panel3D::eventFilter(watched, event);
}
