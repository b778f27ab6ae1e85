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
#include "timeclock/clock/OvertimeRules.h"
#include "timeclock/payroll/ExportFiles.h"
#include "timeclock/reports/PayPeriodReport.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/reports/ReportPage.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <iterator>
#include <utility>

#include <sys/stat.h>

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
    // Every session the figures, the detail and the export were made from, as read: what the
    // close finds unchanged before it closes the open finished ones.
    std::vector<ReadSession> Read;
};

ExportDay DayOf(const QDate& day, const HoursResult& r)
{
    return ExportDay{day, r.Regular, r.Overtime, r.DoubleTime, r.Sick, r.Vacation, r.Holiday, r.TotalWages};
}

// The detail shows the period's sessions; the posted ones later in its last week are read only
// because they count toward that week's overtime.
std::optional<std::vector<PayPeriodDetailRow>> DetailOf(const std::vector<ReadSession>& sessions, const QDateTime& periodEnd)
{
    std::vector<PayPeriodDetailRow> rows;
    rows.reserve(sessions.size());
    for (const ReadSession& s : sessions) {
        PayPeriodDetailRow row;
        const auto timeIn = ClockSecondsFromStored(s.TimeIn);
        if (!timeIn)
            return std::nullopt;
        if (*timeIn > ToClockSeconds(periodEnd))
            continue;
        row.TimeIn = FromClockSeconds(*timeIn);
        if (const auto timeOut = ClockSecondsFromStored(s.TimeOut))
            row.TimeOut = FromClockSeconds(*timeOut);
        if (!s.Hours.isNull()) {
            const auto hours = Currency::FromStored(s.Hours);
            if (!hours)
                return std::nullopt;
            row.Hours = *hours;
        }
        row.SessionType = Text(s.SessionType);
        row.Posted = s.Posted.toLongLong() != 0;
        rows.push_back(std::move(row));
    }
    return rows;
}

// The close may take only what the figures paid: the open finished sessions the whole-period
// computation counted are exactly those of the sessions read beside it.
bool SameFinishedRows(std::vector<PostableRow> counted, const std::vector<ReadSession>& read)
{
    std::vector<qint64> paid;
    paid.reserve(counted.size());
    for (const PostableRow& row : counted)
        paid.push_back(row.TrxId);
    std::vector<qint64> closable;
    for (const ReadSession& s : read) {
        if (s.Open && !s.TimeOut.isNull())
            closable.push_back(s.TrxId);
    }
    std::sort(paid.begin(), paid.end());
    std::sort(closable.begin(), closable.end());
    return paid == closable;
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
                    ExportKind kind, bool post)
{
    EmployeeWork w;
    w.Summary.Name = ReportName(e.Fields.LastName, e.Fields.FirstName, e.Fields.MI);
    const auto failed = [&w] {
        w.Ok = false;
        return std::move(w);
    };
    // One read transaction for the employee: the figures, the detail, the export and the sessions
    // the close checks all come from one state of the database, whatever another clock commits
    // meanwhile, and other clocks wait no longer than one employee's reads.
    ado::Transaction reads(cn);
    if (!reads.IsActive())
        return failed();
    DatabaseHoursSource source(cn);
    std::vector<PostableRow> counted;
    source.FinishedOpenRows = &counted;
    const HoursResult r = GetHoursWorked(source, e.EmployeeId, periodEnd, false, request.OvertimeMethod);
    source.FinishedOpenRows = nullptr;
    if (!r.Ok)
        return failed();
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
    const bool detail = request.IncludeDetail && r.TotalHours > Currency();
    if (detail || post) {
        auto sessions = ReadSessions(cn, e.EmployeeId, r.SpanStart.date(), periodEnd);
        if (!sessions)
            return failed();
        if (detail) {
            auto rows = DetailOf(*sessions, periodEnd);
            if (!rows)
                return failed();
            w.Detail = std::move(*rows);
        }
        if (post) {
            if (!SameFinishedRows(std::move(counted), *sessions))
                return failed();
            w.Read = std::move(*sessions);
        }
    }
    if (kind != ExportKind::None) {
        auto text = ExportDays(source, e.EmployeeId, e.Fields, kind, periodEnd, request.OvertimeMethod);
        if (!text)
            return failed();
        w.ExportText = std::move(*text);
    }
    reads.Commit();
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

QString Sessions(int n)
{
    return n == 1 ? QStringLiteral("1 session") : QStringLiteral("%1 sessions").arg(n);
}

// A long list is cut after a few names: the report and the box name them all.
QString NameList(const QStringList& names)
{
    constexpr int shown = 5;
    if (names.size() <= shown)
        return names.join(QStringLiteral("; "));
    return names.mid(0, shown).join(QStringLiteral("; ")) + QStringLiteral(" and %1 more").arg(names.size() - shown);
}

QString ClosingText(const PayPeriodOutcome& o, bool post, const QString& postingError)
{
    QString text;
    if (!post) {
        text = QStringLiteral("Don't forget to close the PayPeriod (print the Final Report) when done proofing");
    } else if (o.PostingFailed) {
        text = QStringLiteral("The PayPeriod has not been closed, no session was posted (%1): print the Final Report again")
                   .arg(postingError);
    } else if (o.RowsChanged > 0) {
        QStringList employees;
        for (const QString& line : o.ChangedSessions) {
            const QString name = line.section(QStringLiteral(": "), 0, 0);
            if (!employees.contains(name))
                employees << name;
        }
        text = QStringLiteral("The PayPeriod has not been closed and no export file was written: %1 of %2 changed elsewhere "
                              "after this Final Report read them; print the Final Report again")
                   .arg(Sessions(o.RowsChanged), NameList(employees));
    } else if (o.RowsClosed > 0) {
        text = QStringLiteral("The PayPeriod has been closed");
    } else {
        text = QStringLiteral("No session has been closed: the PayPeriod holds no finished session to close");
    }
    if (!o.LeftOut.isEmpty())
        text += QStringLiteral("; left out, their hours could not be read (not exported%1): %2")
                    .arg(post ? QStringLiteral(", not closed") : QString(), NameList(o.LeftOut));
    return text;
}

// "Archer, Ann: 1/9/2024 8:00:00 AM": the session by its start as it was read.
QString SessionText(const QString& name, const ReadSession& s)
{
    const auto timeIn = ClockSecondsFromStored(s.TimeIn);
    return name + QStringLiteral(": ") + (timeIn ? datetext::GeneralDate(FromClockSeconds(*timeIn)) : Text(s.TimeIn));
}

QString ChangedSessionsText(const QStringList& sessions)
{
    constexpr int shown = 20;
    QString text = QStringLiteral("Another clock changed, deleted or closed these sessions after this Final Report read them:\r\n\r\n");
    for (int i = 0; i < sessions.size() && i < shown; ++i)
        text += sessions[i] + QStringLiteral("\r\n");
    if (sessions.size() > shown)
        text += QStringLiteral("and %1 more\r\n").arg(sessions.size() - shown);
    return text + QStringLiteral("\r\nNothing has been closed and no export file was written. Print the Final Report again: "
                                 "this report is not the period's Final Report.");
}

QString AlreadyClosedText(const QString& day, int sessions, bool exporting)
{
    return QStringLiteral("The Pay Period which ended %1 was closed by an earlier Final Report (%2 closed with it), and it "
                          "holds no other finished session to close.%3\r\n\r\nTo export it again, reopen it (\"Re-Open a "
                          "previously closed pay period\" in the Administration menu) and print its Final Report again with the "
                          "export ticked.")
        .arg(day, Sessions(sessions),
             exporting ? QStringLiteral(" No export file was written: it would hold none of the period's hours and replace "
                                        "the file that holds them.")
                       : QString());
}

QString AlreadyClosedStatus(const QString& day, int sessions, bool exporting)
{
    return QStringLiteral("The PayPeriod which ended %1 was already closed (%2); nothing more was closed%3")
        .arg(day, Sessions(sessions), exporting ? QStringLiteral(" and no export file was written") : QString());
}

QString AddedSessionsText(const QString& day, int closedBefore, int added, const QString& file)
{
    return QStringLiteral("The Pay Period which ended %1 had been closed by an earlier Final Report (%2 closed with it). This "
                          "Final Report closed only the %3 added since, and its export file\r\n%4\r\nholds only their lines.\r\n\r\n"
                          "Import it beside the export of the earlier Final Report: it does not replace that file, and that "
                          "file must not be replaced by it.")
        .arg(day, Sessions(closedBefore), Sessions(added), file);
}

// The finished sessions a Final Report ending at periodEnd would find open: those of the listed
// employees, to the period's end.
std::optional<int> CountClosable(ado::Connection& cn, const QDateTime& periodEnd)
{
    ado::ResultRows rs;
    if (!cn.Run(QStringLiteral("Select count(*) From TimeClock Where (Posted = 0) Is 1 And TimeOut Is Not Null And TimeIn <= ? "
                               "And EmployeeId In (Select EmployeeId ")
                    + ListedEmployees + QStringLiteral(")"),
                {ado::IsoDateTime(periodEnd)}, cn.CommandTimeout(), &rs)
        || rs.Rows.isEmpty())
        return std::nullopt;
    return rs.Rows.first().value(0).toInt();
}

std::optional<std::pair<dev_t, ino_t>> FileIdOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

bool SameFolderIn(const QString& folder, const std::vector<QString>& folders)
{
    const auto id = FileIdOf(folder);
    return id && std::any_of(folders.begin(), folders.end(), [&](const QString& f) { return !f.isEmpty() && FileIdOf(f) == id; });
}

// Whether two names name one entry of one folder, however the folder's path is spelled; the entry
// itself may not be there yet.
bool SameFolderEntry(const QString& a, const QString& b)
{
    const QFileInfo x(a);
    const QFileInfo y(b);
    const auto folder = FileIdOf(x.absolutePath());
    return folder && x.fileName() == y.fileName() && FileIdOf(y.absolutePath()) == folder;
}

// A close's export whose name the one chosen is, and whose clerk has not imported it yet: the one
// this run's settling has just finished, or one the close record holds as waiting to be finished
// there. Replacing it would lose that close's lines.
struct HeldExport {
    QDate LastDay;
    bool FinishedNow = false;
};
std::optional<HeldExport> ExportHeldAt(ado::Connection& cn, const QString& chosen, const std::vector<PendingExport>& settled)
{
    for (const PendingExport& e : settled) {
        if (e.What == PendingExport::Done::Finished && SameFolderEntry(e.Path, chosen))
            return HeldExport{e.LastDay, true};
    }
    for (const RecordedExport& r : RecordedPendingExports(cn).value_or(std::vector<RecordedExport>{})) {
        const auto parts = ParsePendingExportName(r.Pending);
        if (!r.Reopened && parts && SameFolderEntry(parts->Path, chosen))
            return HeldExport{r.LastDay, false};
    }
    return std::nullopt;
}

// The first page of a report whose method computes nothing says why its figures are all 0.
QStringList NoticeOf(int OvertimeMethod)
{
    if (MethodComputesHours(OvertimeMethod))
        return {};
    const QString why = MethodComputesNoHoursText(OvertimeMethod);
    const int cut = why.indexOf(QStringLiteral(": "));
    return {why.left(cut + 1), why.mid(cut + 2)};
}

void Call(const std::function<void()>& f)
{
    if (f)
        f();
}

}

std::optional<QDate> PayPeriodEndingDay(const QString& text)
{
    // Any time of day, midnight too, would be dropped unseen for "the end of that day".
    return datetext::ParseDay(text);
}

std::optional<std::vector<ReadSession>> ReadSessions(ado::Connection& VmAdoCn, qint64 EmployeeId, const QDate& firstDay,
                                                     const QDateTime& to)
{
    ado::ResultRows rs;
    // Open as the hours computation reads it: by the database's own comparison with 0. The posted
    // rows later in the week count toward its 40 hours, so they are read as far as the figures
    // read them, and a reopen or a change of one of them is found by the close too.
    if (!VmAdoCn.Run(QStringLiteral("Select TrxId, SessionType, TimeIn, TimeOut, Hours, Posted, Posted = 0 From TimeClock "
                                    "Where EmployeeId = ? And TimeIn >= ? And TimeIn <= ? "
                                    "And ((Posted = 0) Is Not 1 Or TimeIn <= ?) Order By TimeIn, TrxId"),
                     {EmployeeId, StoredText(DayBoundsOf(firstDay).Start), StoredText(PostedCountedUntil(to.date())),
                      ado::IsoDateTime(to)},
                     VmAdoCn.CommandTimeout(), &rs))
        return std::nullopt;
    std::vector<ReadSession> sessions;
    sessions.reserve(static_cast<std::size_t>(rs.Rows.size()));
    for (const QVariantList& r : rs.Rows)
        sessions.push_back(ReadSession{r.value(0).toLongLong(), EmployeeId, r.value(1), r.value(2), r.value(3), r.value(4), r.value(5),
                                       r.value(6).toLongLong() != 0});
    return sessions;
}

std::optional<PeriodPosting> PostPeriod(ado::Connection& VmAdoCn, const std::vector<ReadSession>& read, const QDate& lastDay,
                                        const QString& mark, const QString& pendingExport, const std::function<bool()>& beforeCommit,
                                        const ExportPlace& place)
{
    // One transaction for the whole period: an interrupted close leaves nothing half closed, and
    // a Final Report run again pays everybody as the first one did. Each session is found by its
    // primary key together with every value the run read, so a session another clock changed,
    // deleted, closed or reopened is found out, posted ones too: their hours were counted toward
    // overtime.
    ado::Transaction trans(VmAdoCn, true);
    if (!trans.IsActive())
        return std::nullopt;
    const QString ends = PpEndsText(lastDay);
    PeriodPosting posting;
    // Looked at again under the write lock, before anything is closed: another clock may have
    // reopened a period since the run's own look.
    const auto first = PeriodToPrintFirst(VmAdoCn, lastDay);
    if (!first)
        return std::nullopt;
    if (first->isValid()) {
        posting.PrintFirst = *first;
        return trans.Rollback() ? std::optional(posting) : std::nullopt;
    }
    for (const ReadSession& s : read) {
        if (s.PunchedIn())
            continue;
        int found = 0;
        if (s.Open) {
            if (!VmAdoCn.Execute(QStringLiteral("Update TimeClock Set Posted = -1, PpEnds = ? Where TrxId = ? And EmployeeId = ? "
                                                "And Posted = 0 And TimeOut Is Not Null And SessionType Is ? "
                                                "And TimeIn Is ? And TimeOut Is ? And Hours Is ?"),
                                 {ends, s.TrxId, s.EmployeeId, s.SessionType, s.TimeIn, s.TimeOut, s.Hours}, &found))
                return std::nullopt;
            posting.Closed += found;
        } else {
            ado::ResultRows rs;
            if (!VmAdoCn.Run(QStringLiteral("Select 1 From TimeClock Where TrxId = ? And EmployeeId = ? And Posted Is ? "
                                            "And SessionType Is ? And TimeIn Is ? And TimeOut Is ? And Hours Is ?"),
                             {s.TrxId, s.EmployeeId, s.Posted, s.SessionType, s.TimeIn, s.TimeOut, s.Hours},
                             VmAdoCn.CommandTimeout(), &rs))
                return std::nullopt;
            found = static_cast<int>(rs.Rows.size());
        }
        if (found == 0)
            posting.Changed.push_back(s);
    }
    if (!posting.Changed.empty()) {
        if (!trans.Rollback())
            return std::nullopt;
        posting.Closed = 0;
        return posting;
    }
    if (posting.Closed == 0)
        return trans.Commit() ? std::optional(posting) : std::nullopt;
    if (!RecordClose(VmAdoCn, lastDay, mark, pendingExport, place))
        return std::nullopt;
    if (beforeCommit && !beforeCommit()) {
        if (!trans.Rollback())
            return std::nullopt;
        posting.Closed = 0;
        posting.Refused = true;
        return posting;
    }
    if (!trans.Commit())
        return std::nullopt;
    return posting;
}

bool MethodComputesHours(int OvertimeMethod)
{
    return OvertimeMethod == OvertimeWeekly || OvertimeMethod == OvertimeDaily || OvertimeMethod == OvertimeNone;
}

QString MethodComputesNoHoursText(int OvertimeMethod)
{
    const QString caption = OvtMethodCaption(OvertimeMethod);
    return (caption.isEmpty() ? QStringLiteral("The overtime method in force")
                              : QStringLiteral("The overtime method \"%1\"").arg(caption))
        + QStringLiteral(" computes no hours: choose another in \"Change how overtime is calculated\"");
}


namespace {

QString PrintFirstText(const QDate& first, const QString& thisEnd)
{
    return QStringLiteral("The Pay Period which ended %1 was reopened and waits for its own Final Report. This Final Report would "
                          "close sessions of that period under the end %2, and pay them in another period's export.\r\n\r\nPrint "
                          "the Final Report of the Pay Period ending %1 first. Nothing has been printed or closed.")
        .arg(datetext::ShortDate(first), thisEnd);
}

QString PrintFirstStatus(const QDate& first)
{
    return QStringLiteral("The PayPeriod has not been closed: print the Final Report of the Pay Period ending %1 first")
        .arg(datetext::ShortDate(first));
}

// One pay-period run, step by step: the checks made before anything is printed, the export file
// chosen, the report, the close, the export put in place, and the clerk told. Each step returns
// false when the run ends there; the outcome then says how.
class PayPeriodRunSteps {
public:
    PayPeriodRunSteps(PrintContext& ctx, ado::Connection& cn, const PayPeriodRequest& request, const PayPeriodHooks& hooks)
        : ctx_(ctx)
        , cn_(cn)
        , request_(request)
        , hooks_(hooks)
        , post_(request.ProofOrPost == QLatin1String("Post"))
        , file_(hooks.ExportIo)
    {
    }

    PayPeriodOutcome Run()
    {
        Status(ProcessingText);
        Call(hooks_.Yield);
        if (CheckThePeriod() && ChooseTheFile() && CheckTheEmployees() && PrintTheReport() && CloseThePeriod() && PutTheExportInPlace())
            TellTheClerk();
        return outcome_;
    }

private:
    void Status(const QString& text) const
    {
        if (hooks_.Status)
            hooks_.Status(text);
    }

    // Every road out of the run ends here: the clerk reads how it ended, and only then does the close
    // record let go of the export it holds as waiting, so a run stopped before it told the clerk
    // leaves the export for the next start to name.
    bool End(PayPeriodEnd how, const QString& text = {})
    {
        outcome_.End = how;
        if (!text.isEmpty()) {
            outcome_.StatusText = text;
            Status(text);
        }
        if (!recorded_.isEmpty())
            ForgetPendingExport(cn_, recorded_);
        recorded_.clear();
        return false;
    }

    void ProgressEnd() const { Call(hooks_.ProgressEnd); }

    // The method, the date, the exports earlier runs left pending, and what the period holds: all
    // before anything is asked or printed.
    bool CheckThePeriod()
    {
        // Closing a period the method pays nothing of would close its hours unpaid.
        if (post_ && !MethodComputesHours(request_.OvertimeMethod)) {
            const QString why = MethodComputesNoHoursText(request_.OvertimeMethod);
            dialogs::MsgBox(why + QStringLiteral(".\r\n\r\nA Final Report under it would close the period with nothing paid: nothing "
                                                 "has been closed and no export file was written."),
                            dialogs::OkOnly | dialogs::Critical, NotClosedTitle);
            return End(PayPeriodEnd::MethodComputesNothing,
                       QStringLiteral("The PayPeriod has not been closed: ") + why.left(1).toLower() + why.mid(1));
        }
        const auto lastDay = PayPeriodEndingDay(request_.PpEndingText);
        if (!lastDay)
            return End(PayPeriodEnd::BadDate);
        lastDay_ = *lastDay;
        periodEnd_ = DayEnd(lastDay_);
        kind_ = request_.Export ? ExportKindOf(request_.ExportTo) : ExportKind::None;

        // Settled before the export file is chosen: the clerk hears of a file finished now before
        // choosing a name, and this run never puts its own export over it.
        lookedIn_.push_back(hooks_.LastExportFolder);
        outcome_.PendingExports = SettleAndTellPendingExports(cn_, {hooks_.LastExportFolder}, hooks_.Settling);
        if (!post_)
            return true;

        if (const auto first = PeriodToPrintFirst(cn_, lastDay_); first && first->isValid()) {
            dialogs::MsgBox(PrintFirstText(*first, request_.PpEndingText), dialogs::OkOnly | dialogs::Exclamation, PrintFirstTitle);
            outcome_.PrintFirst = *first;
            return End(PayPeriodEnd::PrintFirst, PrintFirstStatus(*first));
        }
        // A Final Report of a period closed before, with nothing left to close, is found out before
        // anything is printed: its pages would look like the period's pay record and hold nothing.
        const auto closed = ReadClosedPeriod(cn_, lastDay_);
        const auto closable = CountClosable(cn_, periodEnd_);
        if (closed && closable && closed->Sessions > 0) {
            if (*closable == 0)
                return AlreadyClosed(closed->Sessions);
            outcome_.ClosedBefore = closed->Sessions;
        }
        return true;
    }

    bool AlreadyClosed(int sessions)
    {
        const QString day = datetext::ShortDate(lastDay_);
        const bool exporting = kind_ != ExportKind::None;
        dialogs::MsgBox(AlreadyClosedText(day, sessions, exporting), dialogs::OkOnly | dialogs::Information, AlreadyClosedTitle);
        return End(PayPeriodEnd::AlreadyClosed, AlreadyClosedStatus(day, sessions, exporting));
    }

    bool ChooseTheFile()
    {
        if (kind_ == ExportKind::None)
            return true;
        if (kind_ == ExportKind::Iif)
            dialogs::MsgBox(QuickBooksNoteText(request_.OvertimeMethod), dialogs::OkOnly | dialogs::Information, QuickBooksNoteTitle);
        const QString extension = kind_ == ExportKind::Csv ? QStringLiteral("csv") : QStringLiteral("IIF");
        // The added sessions' lines go beside the earlier export, never over it.
        const QString suggested = outcome_.ClosedBefore > 0
            ? QStringLiteral("tlExport-added-%1.%2").arg(lastDay_.toString(Qt::ISODate), extension)
            : QStringLiteral("tlExport.") + extension;
        const QString filter = kind_ == ExportKind::Csv ? QStringLiteral("CSV files (*.csv);;All files (*)")
                                                        : QStringLiteral("IIF files (*.IIF *.iif);;All files (*)");
        QString chosen;
        for (;;) {
            // The dialog asks nothing of a file that is there: whether it may be replaced at all is
            // known only here.
            chosen = dialogs::SaveFileName(ExportDialogTitle, suggested, filter, dialogs::ExistingFile::Pick)
                         .value_or(QString())
                         .trimmed();
            if (chosen.isEmpty())
                return End(PayPeriodEnd::ExportCancelled);
            const QString folder = QFileInfo(chosen).absolutePath();
            if (!SameFolderIn(folder, lookedIn_)) {
                lookedIn_.push_back(folder);
                const auto found = SettleAndTellPendingExports(cn_, {folder}, hooks_.Settling, outcome_.PendingExports);
                outcome_.PendingExports.insert(outcome_.PendingExports.end(), found.begin(), found.end());
            }
            const auto held = ExportHeldAt(cn_, chosen, outcome_.PendingExports);
            if (!held) {
                if (MayReplace(chosen))
                    break;
                continue;
            }
            dialogs::MsgBox(QStringLiteral("%1\r\n%2 the export of the Pay Period which ended %3, %4. Import it before anything "
                                           "replaces it, and choose another name for this export.")
                                .arg(QDir::toNativeSeparators(chosen), held->FinishedNow ? QStringLiteral("holds") : QStringLiteral("is to hold"),
                                     datetext::ShortDate(held->LastDay),
                                     held->FinishedNow ? QStringLiteral("finished just now")
                                                       : QStringLiteral("which waits under its pending name to be finished there")),
                            dialogs::OkOnly | dialogs::Exclamation, ExportJustFinishedTitle);
        }
        // Checked before anything is printed, so a bad place costs no paper.
        if (!file_.Open(chosen)) {
            dialogs::MsgBox(QStringLiteral("The export file cannot be created:\r\n%1\r\n%2").arg(chosen, file_.Error()),
                            dialogs::OkOnly | dialogs::Critical, ExportFailedTitle);
            return End(PayPeriodEnd::ExportUnavailable, QStringLiteral("Nothing was printed: the export file cannot be created"));
        }
        outcome_.ExportFileName = chosen;
        // Noted before anything is closed: a run stopped on the way leaves its file where the next
        // start looks.
        if (hooks_.SaveExportFolder)
            hooks_.SaveExportFolder(QFileInfo(chosen).absolutePath());
        if (kind_ == ExportKind::Iif)
            file_.Write(IifHeading());
        return true;
    }

    // Whether the export may take the chosen name: nothing stands there, or the clerk agrees to
    // replace what does, unless it is the export of a close that still stands. That file holds the
    // closed period's lines, and a rerun of another period, or a proof, would take them from the
    // files the clerk keeps; a reopened period's rerun may replace its own earlier file. The file is
    // known by its device and inode, so another file put under that name since does not count.
    bool MayReplace(const QString& chosen)
    {
        const auto standing = FileIdOf(chosen);
        if (!standing)
            return true;
        const auto period = PeriodWhoseExportIs(cn_, static_cast<qint64>(standing->first), static_cast<qint64>(standing->second));
        if (!period || period->isValid()) {
            const QString why = period ? QStringLiteral("holds the export of the Pay Period which ended %1, which is closed. Replacing "
                                                        "it would lose that period's hours from the files you keep.")
                                             .arg(datetext::ShortDate(*period))
                                       : QStringLiteral("may hold the export of a closed Pay Period: the close record could not be "
                                                        "read (%1).")
                                             .arg(cn_.LastError().Description);
            dialogs::MsgBox(QStringLiteral("%1\r\n%2\r\n\r\nChoose another name for this export.").arg(QDir::toNativeSeparators(chosen), why),
                            dialogs::OkOnly | dialogs::Exclamation, ClosedExportTitle);
            return false;
        }
        return dialogs::MsgBox(QStringLiteral("%1 already exists.\r\nDo you want to replace it?").arg(QDir::toNativeSeparators(chosen)),
                               dialogs::YesNo | dialogs::Exclamation | dialogs::DefaultButton2, ConfirmReplaceTitle)
            == dialogs::Yes;
    }

    bool CheckTheEmployees()
    {
        auto employees = ReadEmployees(cn_);
        if (!employees)
            return End(PayPeriodEnd::ReadFailed, QStringLiteral("The employees could not be read: ") + cn_.LastError().Description);
        if (employees->empty()) {
            dialogs::MsgBox(NoEmployeesText, dialogs::OkOnly | dialogs::Critical, NoEmployeesTitle);
            return End(PayPeriodEnd::NoEmployees);
        }
        employees_ = std::move(*employees);
        if (kind_ == ExportKind::None)
            return true;
        // A character the code page lacks is written as "?", and the accounting package then finds no
        // such employee: the clerk hears of it before anything is printed or closed.
        QStringList unwritable;
        for (const Employee& e : employees_) {
            const QString missing = CharactersTheFileCannotHold(kind_, e.Fields);
            if (!missing.isEmpty())
                unwritable << (kind_ == ExportKind::Iif ? e.Fields.QbName : ReportName(e.Fields.LastName, e.Fields.FirstName, e.Fields.MI))
                        + QStringLiteral(": ") + missing;
        }
        if (!unwritable.isEmpty()
            && dialogs::MsgBox(UnwritableNamesText(kind_, unwritable), dialogs::YesNo | dialogs::Exclamation | dialogs::DefaultButton2,
                               UnwritableNamesTitle)
                != dialogs::Yes)
            return End(PayPeriodEnd::UnwritableNames, QStringLiteral("Nothing was printed or closed: correct the names the export "
                                                                     "file cannot hold, then print the report again"));
        return true;
    }

    bool PrintTheReport()
    {
        if (!SelectAPrinter(ctx_, false))
            return End(PayPeriodEnd::PrinterCancelled);
        // The run lets window events through; no other report may take the printer meanwhile.
        ReportRunning running(ctx_);
        Call(hooks_.Yield);
        Status(ProcessingText);

        title_ = (request_.ProofOrPost == QLatin1String("Proof") ? QStringLiteral("Proof Report for Pay Period Ending ")
                                                                 : QStringLiteral("Final Report for Pay Period Ending "))
            + request_.PpEndingText;
        PayPeriodReport report(ctx_, PayPeriodReport::Settings{title_, request_.IncludeDetail, outcome_.ExportFileName,
                                                               request_.OvertimeMethod, hooks_.Now, hooks_.Yield,
                                                               NoticeOf(request_.OvertimeMethod)});
        const int count = static_cast<int>(employees_.size());
        if (hooks_.ProgressBegin)
            hooks_.ProgressBegin(count);
        bool printed = report.Begin();
        for (int i = 0; printed && i < count; ++i) {
            const Employee& e = employees_[static_cast<std::size_t>(i)];
            EmployeeWork w = Gather(cn_, e, request_, periodEnd_, kind_, post_);
            if (!w.Ok) {
                ++outcome_.NotComputed;
                outcome_.LeftOut << w.Summary.Name;
                printed = report.NotComputedLine(w.Summary.Name) && report.PpNextLine();
            } else if (!w.PassedOver) {
                ++outcome_.Employees;
                printed = report.SummaryLine(w.Summary);
                if (printed && request_.IncludeDetail && w.TotalHours > Currency())
                    printed = report.Skip(40) && report.PrintEmpDetail(w.Detail);
                else if (printed)
                    printed = report.PpNextLine();
                if (kind_ != ExportKind::None)
                    file_.Write(w.ExportText);
                if (post_) {
                    names_.insert(e.EmployeeId, w.Summary.Name);
                    read_.insert(read_.end(), std::make_move_iterator(w.Read.begin()), std::make_move_iterator(w.Read.end()));
                }
            }
            if (hooks_.ProgressStep)
                hooks_.ProgressStep(i + 1);
            Call(hooks_.Yield);
        }
        if (printed && ctx_.EndDoc())
            return true;
        file_.Discard();
        ProgressEnd();
        EndReportAfterFailure(ctx_, title_);
        return End(PayPeriodEnd::ReportFailed, QStringLiteral("The report stopped before it was finished: ") + report.Error()
                                                   + (post_ ? QStringLiteral("; the PayPeriod has not been closed") : QString()));
    }

    bool ExportFailed(const QString& why = QString())
    {
        ProgressEnd();
        dialogs::MsgBox(QStringLiteral("The export file could not be written:\r\n%1\r\n%2")
                            .arg(outcome_.ExportFileName, why.isEmpty() ? file_.Error() : why),
                        dialogs::OkOnly | dialogs::Critical, ExportFailedTitle);
        file_.Discard();
        return End(PayPeriodEnd::ExportFailed, QStringLiteral("The export file could not be written")
                                                   + (post_ ? QStringLiteral("; the PayPeriod has not been closed") : QString()));
    }

    // The export is whole on the disk before anything closes, so a full disk closes nothing; it
    // takes its pending name inside the close's transaction, recorded with the close, so a run killed
    // just after the commit leaves the closed hours' lines where every user's next start finds them.
    // It takes its chosen name only once the close has committed, so no file of that name ever holds
    // hours that stay open, and one that was there stays as it was when nothing is closed.
    bool CloseThePeriod()
    {
        if (kind_ != ExportKind::None && !file_.Sync())
            return ExportFailed();
        if (!post_)
            return true;
        const QString mark = NewCloseMark();
        const QString pending = kind_ == ExportKind::None
            ? QString()
            : PendingExportName(QFileInfo(outcome_.ExportFileName).absoluteFilePath(), lastDay_, mark);
        std::function<bool()> takePendingName;
        ExportPlace place;
        if (!pending.isEmpty()) {
            takePendingName = [&] { return file_.TakePendingName(pending); };
            const auto identity = file_.Identity();
            if (!identity)
                return ExportFailed();
            place = ExportPlace{QFileInfo(outcome_.ExportFileName).absoluteFilePath(), static_cast<qint64>(identity->first),
                                static_cast<qint64>(identity->second)};
        }
        const auto posting = PostPeriod(cn_, read_, lastDay_, mark, pending, takePendingName, place);
        if (posting && posting->Refused)
            return ExportFailed();
        QString postingError;
        if (posting) {
            outcome_.RowsClosed = posting->Closed;
            outcome_.RowsChanged = static_cast<int>(posting->Changed.size());
            for (const ReadSession& s : posting->Changed)
                outcome_.ChangedSessions << SessionText(names_.value(s.EmployeeId), s);
        } else {
            outcome_.PostingFailed = true;
            postingError = cn_.LastError().Description;
        }
        if (posting && posting->PrintFirst.isValid()) {
            file_.Discard();
            ProgressEnd();
            outcome_.PrintFirst = posting->PrintFirst;
            dialogs::MsgBox(PrintFirstText(posting->PrintFirst, request_.PpEndingText), dialogs::OkOnly | dialogs::Exclamation,
                            PrintFirstTitle);
            return End(PayPeriodEnd::PrintFirst, PrintFirstStatus(posting->PrintFirst));
        }
        if (!posting || outcome_.RowsChanged > 0) {
            file_.Discard();
            ProgressEnd();
            if (outcome_.RowsChanged > 0) {
                dialogs::MsgBox(ChangedSessionsText(outcome_.ChangedSessions), dialogs::OkOnly | dialogs::Critical, NotClosedTitle);
                return End(PayPeriodEnd::SessionsChanged, ClosingText(outcome_, post_, postingError));
            }
            return End(PayPeriodEnd::Finished, ClosingText(outcome_, post_, postingError));
        }
        if (outcome_.RowsClosed == 0) {
            // A run that closes nothing writes no export: it would hold none of the period's hours
            // and could replace the file that holds them.
            file_.Discard();
            ProgressEnd();
            const auto closed = ReadClosedPeriod(cn_, lastDay_);
            if (closed && closed->Sessions > 0)
                return AlreadyClosed(closed->Sessions);
            return End(PayPeriodEnd::Finished, ClosingText(outcome_, post_, postingError)
                                                   + (kind_ != ExportKind::None ? QStringLiteral("; no export file was written") : QString()));
        }
        recorded_ = pending;
        return true;
    }

    bool PutTheExportInPlace()
    {
        if (kind_ == ExportKind::None || file_.PutInPlace())
            return true;
        if (outcome_.RowsClosed == 0)
            return ExportFailed();
        // The hours are closed: their lines must not be lost with the temporary file.
        ProgressEnd();
        outcome_.KeptExportFile = file_.Keep();
        dialogs::MsgBox(QStringLiteral("The PayPeriod has been closed, but its export file could not take the name\r\n%1\r\n(%2).\r\n\r\n"
                                       "Its lines are in\r\n%3\r\nGive that file the name above before importing it.")
                            .arg(outcome_.ExportFileName, file_.Error(), outcome_.KeptExportFile),
                        dialogs::OkOnly | dialogs::Critical, ExportFailedTitle);
        return End(PayPeriodEnd::ExportNotInPlace,
                   ClosingText(outcome_, post_, QString())
                       + QStringLiteral("; the export file could not take its name: its lines are in ") + outcome_.KeptExportFile);
    }

    void TellTheClerk()
    {
        ProgressEnd();
        if (post_ && kind_ != ExportKind::None && outcome_.ClosedBefore > 0) {
            dialogs::MsgBox(AddedSessionsText(datetext::ShortDate(lastDay_), outcome_.ClosedBefore, outcome_.RowsClosed,
                                              QDir::toNativeSeparators(outcome_.ExportFileName)),
                            dialogs::OkOnly | dialogs::Information, AddedSessionsTitle);
            End(PayPeriodEnd::Finished, ClosingText(outcome_, post_, QString())
                                            + QStringLiteral("; the export holds only the sessions added since the earlier "
                                                             "Final Report: import it beside that one's"));
            return;
        }
        End(PayPeriodEnd::Finished, ClosingText(outcome_, post_, QString()));
    }

    PrintContext& ctx_;
    ado::Connection& cn_;
    const PayPeriodRequest& request_;
    const PayPeriodHooks& hooks_;
    const bool post_;
    PayPeriodOutcome outcome_;
    QDate lastDay_;
    QDateTime periodEnd_;
    ExportKind kind_ = ExportKind::None;
    ExportFile file_;
    std::vector<QString> lookedIn_;
    std::vector<Employee> employees_;
    QString title_;
    std::vector<ReadSession> read_;
    QHash<qint64, QString> names_;
    // The pending name the close recorded, until the clerk is told where the lines are.
    QString recorded_;
};

} // namespace

PayPeriodOutcome RptProcessTimeCards(PrintContext& ctx, ado::Connection& VmAdoCn, const PayPeriodRequest& request,
                                     const PayPeriodHooks& hooks)
{
    // The run reports its own failures in its outcome; nothing stops it for the error box.
    trap::Guard guard(kModule, QStringLiteral("RptProcessTimeCards"), {request.ProofOrPost}, trap::OnError::Silent);
    return PayPeriodRunSteps(ctx, VmAdoCn, request, hooks).Run();
}
