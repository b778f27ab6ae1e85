#include "timeclock/payroll/PayPeriodRun.h"

#include "platform/ado/Connection.h"
#include "platform/ado/JetSql.h"
#include "platform/ado/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/format/DateText.h"
#include "platform/trap/Trap.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/clock/Hours.h"
#include "timeclock/clock/HoursSource.h"
#include "timeclock/payroll/ExportFiles.h"
#include "timeclock/reports/PayPeriodReport.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/reports/ReportPage.h"

namespace {

const QString kModule = QStringLiteral("frmTimeClock");

QString Text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

struct Employee {
    qint64 EmployeeId = 0;
    ExportEmployee Fields;
};

// Everything one employee contributes, gathered before anything of it is printed, written or
// posted, so an employee whose data could not all be read is left out as a whole.
struct EmployeeWork {
    bool Ok = true;
    bool PassedOver = false; // negative wages: no line at all
    PayPeriodSummary Summary;
    Currency TotalHours;
    std::vector<PayPeriodDetailRow> Detail;
    QString ExportText;
    std::vector<PostableRow> Finished; // the rows the figures counted that posting closes
};

ExportDay DayOf(const QDate& day, const HoursResult& r)
{
    return ExportDay{day, r.Regular, r.Overtime, r.DoubleTime, r.Sick, r.Vacation, r.Holiday, r.TotalWages};
}

// The sessions of the days from firstDay to the end, as the figures read them (DayBoundsOf).
std::optional<std::vector<PayPeriodDetailRow>> ReadDetail(ado::Connection& cn, qint64 EmployeeId, const QDate& firstDay,
                                                          const QDateTime& to)
{
    ado::ResultRows rs;
    if (!cn.Run(QStringLiteral("Select TimeIn, TimeOut, Hours, SessionType, Posted From TimeClock Where EmployeeId = ? "
                               "And TimeIn >= ? And TimeIn <= ? Order By TimeIn, TrxId"),
                {EmployeeId, StoredText(DayBoundsOf(firstDay).Start), ado::IsoDateTime(to)}, cn.CommandTimeout(), &rs))
        return std::nullopt;
    std::vector<PayPeriodDetailRow> rows;
    rows.reserve(static_cast<std::size_t>(rs.Rows.size()));
    for (const QVariantList& r : rs.Rows) {
        PayPeriodDetailRow row;
        const auto timeIn = ClockSecondsFromStored(r.value(0));
        if (!timeIn)
            return std::nullopt;
        row.TimeIn = FromClockSeconds(*timeIn);
        if (const auto timeOut = ClockSecondsFromStored(r.value(1)))
            row.TimeOut = FromClockSeconds(*timeOut);
        if (!r.value(2).isNull()) {
            const auto hours = Currency::FromStored(r.value(2));
            if (!hours)
                return std::nullopt;
            row.Hours = *hours;
        }
        row.SessionType = Text(r.value(3));
        row.Posted = r.value(4).toLongLong() != 0;
        rows.push_back(std::move(row));
    }
    return rows;
}

// The employee's export lines: one computation per day from the day of the earliest open
// session up to the period's last day.
std::optional<QString> ExportDays(DatabaseHoursSource& source, qint64 EmployeeId, const ExportEmployee& fields,
                                  ExportKind kind, const QDateTime& periodEnd, int OvertimeMethod)
{
    source.FinishedOpenRows = nullptr;
    const auto earliest = source.ReadEarliestOpen(EmployeeId, ToClockSeconds(periodEnd));
    if (!earliest)
        return std::nullopt;
    const QDate first = earliest->Found ? DateOf(earliest->TimeIn) : periodEnd.date();
    QString out;
    HoursResult previous;
    for (QDate d = first; d <= periodEnd.date(); d = d.addDays(1)) {
        previous = GetHoursWorked(source, EmployeeId, DayStart(d), true, OvertimeMethod, previous);
        if (!previous.Ok)
            return std::nullopt;
        out += kind == ExportKind::Csv ? CsvLine(fields, DayOf(d, previous)) : IifLines(fields, DayOf(d, previous));
    }
    return out;
}

EmployeeWork Gather(ado::Connection& cn, const Employee& e, const PayPeriodRequest& request, const QDateTime& periodEnd,
                    ExportKind kind)
{
    EmployeeWork w;
    w.Summary.Name = ReportName(e.Fields.LastName, e.Fields.FirstName, e.Fields.MI);
    DatabaseHoursSource source(cn);
    source.FinishedOpenRows = &w.Finished;
    const HoursResult r = GetHoursWorked(source, e.EmployeeId, periodEnd, false, request.OvertimeMethod);
    source.FinishedOpenRows = nullptr;
    if (!r.Ok) {
        w.Ok = false;
        return w;
    }
    if (r.TotalWages < Currency()) {
        w.PassedOver = true;
        return w;
    }
    w.Summary.Regular = r.Regular;
    w.Summary.Overtime = r.Overtime;
    w.Summary.DoubleTime = r.DoubleTime;
    w.Summary.Vacation = r.Vacation;
    w.Summary.Sick = r.Sick;
    w.Summary.Holiday = r.Holiday;
    w.Summary.WagesText = r.TotalWagesText;
    w.TotalHours = r.TotalHours;
    if (request.IncludeDetail && r.TotalHours > Currency()) {
        auto detail = ReadDetail(cn, e.EmployeeId, r.SpanStart.date(), periodEnd);
        if (!detail) {
            w.Ok = false;
            return w;
        }
        w.Detail = std::move(*detail);
    }
    if (kind != ExportKind::None) {
        auto text = ExportDays(source, e.EmployeeId, e.Fields, kind, periodEnd, request.OvertimeMethod);
        if (!text) {
            w.Ok = false;
            return w;
        }
        w.ExportText = std::move(*text);
    }
    return w;
}

std::optional<std::vector<Employee>> ReadEmployees(ado::Connection& cn)
{
    ado::ResultRows rs;
    if (!cn.Run(QStringLiteral("Select EmployeeId, LastName, FirstName, MI, SocSecNum, QbName ") + ListedEmployees + ListOrder,
                {}, cn.CommandTimeout(), &rs))
        return std::nullopt;
    std::vector<Employee> employees;
    employees.reserve(static_cast<std::size_t>(rs.Rows.size()));
    for (const QVariantList& r : rs.Rows) {
        Employee e;
        e.EmployeeId = r.value(0).toLongLong();
        e.Fields = ExportEmployee{Text(r.value(1)), Text(r.value(2)), Text(r.value(3)), Text(r.value(4)), Text(r.value(5))};
        employees.push_back(std::move(e));
    }
    return employees;
}

QString Employees(int n)
{
    return n == 1 ? QStringLiteral("1 employee") : QStringLiteral("%1 employees").arg(n);
}

QString Sessions(int n)
{
    return n == 1 ? QStringLiteral("1 session") : QStringLiteral("%1 sessions").arg(n);
}

QString ClosingText(const PayPeriodOutcome& o, bool post, const QString& postingError)
{
    QString text;
    if (!post)
        text = QStringLiteral("Don't forget to close the PayPeriod (print the Final Report) when done proofing");
    else if (o.PostingFailed)
        text = QStringLiteral("The PayPeriod has not been closed, no session was posted (%1): print the Final Report again")
                   .arg(postingError);
    else if (o.RowsChanged == 0)
        text = QStringLiteral("The PayPeriod has been closed");
    else
        text = QStringLiteral("The PayPeriod has been closed except for %1 changed by another clock after they were counted: "
                              "they stay open for the next Final Report")
                   .arg(Sessions(o.RowsChanged));
    if (o.NotComputed > 0)
        text += QStringLiteral("; the hours of %1 could not be read and were left out (not exported%2)")
                    .arg(Employees(o.NotComputed), post ? QStringLiteral(", not closed") : QString());
    return text;
}

void Call(const std::function<void()>& f)
{
    if (f)
        f();
}

}

std::optional<QDate> PayPeriodEndingDay(const QString& text)
{
    // A time of day would make "the end of that day" a moment past the day itself.
    if (text.contains(QLatin1Char(':')))
        return std::nullopt;
    const auto value = datetext::ParseDated(text.trimmed());
    if (!value || value->time() != QTime(0, 0))
        return std::nullopt;
    return value->date();
}

QString PpEndsText(const QDate& lastDay)
{
    return ado::IsoDateTime(DayEnd(lastDay));
}

std::optional<PeriodPosting> PostPeriod(ado::Connection& VmAdoCn, const std::vector<PostableRow>& rows, const QDate& lastDay)
{
    // One transaction for the whole period: an interrupted close leaves nothing half closed, and
    // a Final Report run again pays everybody as the first one did. Rows are closed by primary
    // key, so even a large period holds punches back only briefly.
    ado::Transaction trans(VmAdoCn, true);
    if (!trans.IsActive())
        return std::nullopt;
    const QString ends = PpEndsText(lastDay);
    PeriodPosting posting;
    for (const PostableRow& row : rows) {
        int closed = 0;
        if (!VmAdoCn.Execute(QStringLiteral("Update TimeClock Set Posted = -1, PpEnds = ? Where TrxId = ? And EmployeeId = ? "
                                            "And Posted = 0 And TimeOut Is Not Null "
                                            "And TimeIn Is ? And TimeOut Is ? And Hours Is ?"),
                             {ends, row.TrxId, row.EmployeeId, row.TimeIn, row.TimeOut, row.Hours}, &closed))
            return std::nullopt;
        posting.Closed += closed;
    }
    if (!trans.Commit())
        return std::nullopt;
    posting.Changed = static_cast<int>(rows.size()) - posting.Closed;
    return posting;
}

PayPeriodOutcome RptProcessTimeCards(PrintContext& ctx, ado::Connection& VmAdoCn, const PayPeriodRequest& request,
                                     const PayPeriodHooks& hooks)
{
    // The run reports its own failures in its outcome; nothing stops it for the error box.
    trap::Guard guard(kModule, QStringLiteral("RptProcessTimeCards"), {request.ProofOrPost}, trap::OnError::Silent);
    PayPeriodOutcome outcome;
    const bool post = request.ProofOrPost == QLatin1String("Post");
    const auto status = [&](const QString& text) {
        if (hooks.Status)
            hooks.Status(text);
    };
    const auto end = [&](PayPeriodEnd how, const QString& text = {}) {
        outcome.End = how;
        if (!text.isEmpty())
            outcome.StatusText = text;
        return outcome;
    };
    status(ProcessingText);
    Call(hooks.Yield);

    // The switches are taken once: a click in the panel during the run changes nothing of it.
    const ExportKind kind = request.Export ? ExportKindOf(request.ExportTo) : ExportKind::None;
    ExportFile file;
    if (kind != ExportKind::None) {
        if (kind == ExportKind::Iif)
            dialogs::MsgBox(QuickBooksNoteText(request.OvertimeMethod), dialogs::OkOnly | dialogs::Information, QuickBooksNoteTitle);
        const QString suggested = kind == ExportKind::Csv ? QStringLiteral("tlExport.csv") : QStringLiteral("tlExport.IIF");
        const QString filter = kind == ExportKind::Csv ? QStringLiteral("CSV files (*.csv);;All files (*)")
                                                       : QStringLiteral("IIF files (*.IIF *.iif);;All files (*)");
        const QString chosen = dialogs::SaveFileName(ExportDialogTitle, suggested, filter, dialogs::ExistingFile::AskToReplace).value_or(QString()).trimmed();
        if (chosen.isEmpty())
            return end(PayPeriodEnd::ExportCancelled);
        // Checked before anything is printed, so a bad place costs no paper.
        if (!file.Open(chosen)) {
            dialogs::MsgBox(QStringLiteral("The export file cannot be created:\r\n%1\r\n%2").arg(chosen, file.Error()),
                            dialogs::OkOnly | dialogs::Critical, ExportFailedTitle);
            return end(PayPeriodEnd::ExportUnavailable, QStringLiteral("Nothing was printed: the export file cannot be created"));
        }
        outcome.ExportFileName = chosen;
        if (kind == ExportKind::Iif)
            file.Write(IifHeading());
    }

    const auto lastDay = PayPeriodEndingDay(request.PpEndingText);
    if (!lastDay)
        return end(PayPeriodEnd::BadDate);
    const QDateTime periodEnd = DayEnd(*lastDay);

    const auto employees = ReadEmployees(VmAdoCn);
    if (!employees)
        return end(PayPeriodEnd::ReadFailed, QStringLiteral("The employees could not be read: ") + VmAdoCn.LastError().Description);
    if (employees->empty()) {
        dialogs::MsgBox(NoEmployeesText, dialogs::OkOnly | dialogs::Critical, NoEmployeesTitle);
        return end(PayPeriodEnd::NoEmployees);
    }

    if (!SelectAPrinter(ctx, false))
        return end(PayPeriodEnd::PrinterCancelled);
    // The run lets window events through; no other report may take the printer meanwhile.
    ReportRunning running(ctx);
    Call(hooks.Yield);
    status(ProcessingText);

    const QString title = (request.ProofOrPost == QLatin1String("Proof") ? QStringLiteral("Proof Report for Pay Period Ending ")
                                                                         : QStringLiteral("Final Report for Pay Period Ending "))
        + request.PpEndingText;
    PayPeriodReport report(ctx, PayPeriodReport::Settings{title, request.IncludeDetail, outcome.ExportFileName,
                                                          request.OvertimeMethod, hooks.Now, hooks.Yield});

    const int count = static_cast<int>(employees->size());
    if (hooks.ProgressBegin)
        hooks.ProgressBegin(count);
    const auto progressEnd = [&] { Call(hooks.ProgressEnd); };

    std::vector<PostableRow> postings;
    bool printed = report.Begin();
    for (int i = 0; printed && i < count; ++i) {
        const Employee& e = (*employees)[static_cast<std::size_t>(i)];
        EmployeeWork w = Gather(VmAdoCn, e, request, periodEnd, kind);
        if (!w.Ok) {
            ++outcome.NotComputed;
            printed = report.NotComputedLine(w.Summary.Name) && report.PpNextLine();
        } else if (!w.PassedOver) {
            ++outcome.Employees;
            printed = report.SummaryLine(w.Summary);
            if (printed && request.IncludeDetail && w.TotalHours > Currency())
                printed = report.Skip(40) && report.PrintEmpDetail(w.Detail);
            else if (printed)
                printed = report.PpNextLine();
            if (kind != ExportKind::None)
                file.Write(w.ExportText);
            if (post)
                postings.insert(postings.end(), w.Finished.begin(), w.Finished.end());
        }
        if (hooks.ProgressStep)
            hooks.ProgressStep(i + 1);
        Call(hooks.Yield);
    }

    if (!printed || !ctx.Printer.EndDoc()) {
        file.Discard();
        progressEnd();
        EndReportAfterFailure(ctx, title);
        return end(PayPeriodEnd::ReportFailed,
                   QStringLiteral("The report stopped before it was finished: ") + report.Error()
                       + (post ? QStringLiteral("; the PayPeriod has not been closed") : QString()));
    }
    // Nothing is closed unless the report and the export file are both whole.
    if (kind != ExportKind::None && !file.Commit()) {
        progressEnd();
        dialogs::MsgBox(QStringLiteral("The export file could not be written:\r\n%1\r\n%2").arg(outcome.ExportFileName, file.Error()),
                        dialogs::OkOnly | dialogs::Critical, ExportFailedTitle);
        file.Discard();
        return end(PayPeriodEnd::ExportFailed, QStringLiteral("The export file could not be written")
                                                   + (post ? QStringLiteral("; the PayPeriod has not been closed") : QString()));
    }
    QString postingError;
    if (post) {
        if (const auto posting = PostPeriod(VmAdoCn, postings, *lastDay)) {
            outcome.RowsClosed = posting->Closed;
            outcome.RowsChanged = posting->Changed;
        } else {
            outcome.PostingFailed = true;
            postingError = VmAdoCn.LastError().Description;
        }
    }
    progressEnd();
    return end(PayPeriodEnd::Finished, ClosingText(outcome, post, postingError));
}
