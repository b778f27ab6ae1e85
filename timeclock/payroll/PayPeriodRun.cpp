#include "timeclock/payroll/PayPeriodRun.h"

#include "platform/ado/Connection.h"
#include "platform/ado/JetSql.h"
#include "platform/ado/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/format/DateText.h"
#include "platform/process/DiskWrites.h"
#include "platform/trap/Trap.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/clock/Hours.h"
#include "timeclock/clock/HoursSource.h"
#include "timeclock/clock/OvertimeRules.h"
#include "timeclock/payroll/ExportFiles.h"
#include "timeclock/reports/PayPeriodReport.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/reports/ReportPage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <memory>
#include <set>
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

// The export this run's settling finished under the name chosen, if any: the clerk has had no
// chance to import it yet.
std::optional<PendingExport> JustFinished(const QString& chosen, const std::vector<PendingExport>& settled)
{
    const auto id = FileIdOf(chosen);
    if (!id)
        return std::nullopt;
    for (const PendingExport& e : settled) {
        if (e.What == PendingExport::Done::Finished && FileIdOf(e.Path) == id)
            return e;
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

QString PpEndsText(const QDate& lastDay)
{
    return ado::IsoDateTime(DayEnd(lastDay));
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

std::optional<ClosedPeriod> ReadClosedPeriod(ado::Connection& VmAdoCn, const QDate& lastDay)
{
    // Periods closed by this program hold the stored date form, those carried over from older
    // databases the general date text; either names the same period.
    ado::ResultRows rs;
    if (!VmAdoCn.Run(QStringLiteral("Select TrxId, EmployeeId, SessionType, TimeIn, TimeOut, Hours From TimeClock "
                                    "Where PpEnds = ? Or PpEnds = ? Order By TrxId"),
                     {PpEndsText(lastDay), datetext::GeneralDate(DayEnd(lastDay))}, VmAdoCn.CommandTimeout(), &rs))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QVariantList& r : rs.Rows) {
        QStringList cells;
        for (const QVariant& v : r)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        hash.addData(cells.join(QLatin1Char('|')).toUtf8() + '\n');
    }
    return ClosedPeriod{static_cast<int>(rs.Rows.size()), QString::fromLatin1(hash.result().toHex().left(16))};
}

std::optional<PeriodPosting> PostPeriod(ado::Connection& VmAdoCn, const std::vector<ReadSession>& read, const QDate& lastDay,
                                        const std::function<bool(const QString& mark)>& beforeCommit)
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
    if (beforeCommit && posting.Closed > 0) {
        const auto closed = ReadClosedPeriod(VmAdoCn, lastDay);
        if (!closed)
            return std::nullopt;
        if (!beforeCommit(closed->Mark)) {
            if (!trans.Rollback())
                return std::nullopt;
            posting.Closed = 0;
            posting.Refused = true;
            return posting;
        }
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

    // Closing a period the method pays nothing of would close its hours unpaid.
    if (post && !MethodComputesHours(request.OvertimeMethod)) {
        const QString why = MethodComputesNoHoursText(request.OvertimeMethod);
        dialogs::MsgBox(why + QStringLiteral(".\r\n\r\nA Final Report under it would close the period with nothing paid: nothing has "
                                             "been closed and no export file was written."),
                        dialogs::OkOnly | dialogs::Critical, NotClosedTitle);
        return end(PayPeriodEnd::MethodComputesNothing,
                   QStringLiteral("The PayPeriod has not been closed: ") + why.left(1).toLower() + why.mid(1));
    }

    const auto lastDay = PayPeriodEndingDay(request.PpEndingText);
    if (!lastDay)
        return end(PayPeriodEnd::BadDate);
    const QDateTime periodEnd = DayEnd(*lastDay);

    // Settled before the export file is chosen: the clerk hears of a file finished now before
    // choosing a name, and this run never puts its own export over it.
    std::vector<QString> lookedIn{hooks.LastExportFolder};
    for (const QString& folder : PendingExportFolders())
        lookedIn.push_back(folder);
    outcome.PendingExports = SettleAndTellPendingExports(VmAdoCn, QStringList(lookedIn.begin(), lookedIn.end()));

    // A Final Report of a period closed before, with nothing left to close, is found out before
    // anything is printed: its pages would look like the period's pay record and hold nothing.
    if (post) {
        const auto closed = ReadClosedPeriod(VmAdoCn, *lastDay);
        const auto closable = CountClosable(VmAdoCn, periodEnd);
        if (closed && closable && closed->Sessions > 0) {
            if (*closable == 0) {
                const QString day = datetext::ShortDate(*lastDay);
                const bool exporting = request.Export && ExportKindOf(request.ExportTo) != ExportKind::None;
                dialogs::MsgBox(AlreadyClosedText(day, closed->Sessions, exporting), dialogs::OkOnly | dialogs::Information,
                                AlreadyClosedTitle);
                return end(PayPeriodEnd::AlreadyClosed, AlreadyClosedStatus(day, closed->Sessions, exporting));
            }
            outcome.ClosedBefore = closed->Sessions;
        }
    }

    // The switches are taken once: a click in the panel during the run changes nothing of it.
    const ExportKind kind = request.Export ? ExportKindOf(request.ExportTo) : ExportKind::None;
    ExportFile file(hooks.ExportIo);
    if (kind != ExportKind::None) {
        if (kind == ExportKind::Iif)
            dialogs::MsgBox(QuickBooksNoteText(request.OvertimeMethod), dialogs::OkOnly | dialogs::Information, QuickBooksNoteTitle);
        const QString extension = kind == ExportKind::Csv ? QStringLiteral("csv") : QStringLiteral("IIF");
        // The added sessions' lines go beside the earlier export, never over it.
        const QString suggested = outcome.ClosedBefore > 0
            ? QStringLiteral("tlExport-added-%1.%2").arg(lastDay->toString(Qt::ISODate), extension)
            : QStringLiteral("tlExport.") + extension;
        const QString filter = kind == ExportKind::Csv ? QStringLiteral("CSV files (*.csv);;All files (*)")
                                                       : QStringLiteral("IIF files (*.IIF *.iif);;All files (*)");
        QString chosen;
        for (;;) {
            chosen = dialogs::SaveFileName(ExportDialogTitle, suggested, filter, dialogs::ExistingFile::AskToReplace)
                         .value_or(QString())
                         .trimmed();
            if (chosen.isEmpty())
                return end(PayPeriodEnd::ExportCancelled);
            const QString folder = QFileInfo(chosen).absolutePath();
            if (!SameFolderIn(folder, lookedIn)) {
                lookedIn.push_back(folder);
                const auto found = SettleAndTellPendingExports(VmAdoCn, {folder});
                outcome.PendingExports.insert(outcome.PendingExports.end(), found.begin(), found.end());
            }
            const auto finished = JustFinished(chosen, outcome.PendingExports);
            if (!finished)
                break;
            dialogs::MsgBox(QStringLiteral("%1\r\nholds the export of the Pay Period which ended %2, finished just now. Import "
                                           "it before anything replaces it, and choose another name for this export.")
                                .arg(QDir::toNativeSeparators(chosen), datetext::ShortDate(finished->LastDay)),
                            dialogs::OkOnly | dialogs::Exclamation, ExportJustFinishedTitle);
        }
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

    const auto employees = ReadEmployees(VmAdoCn);
    if (!employees)
        return end(PayPeriodEnd::ReadFailed, QStringLiteral("The employees could not be read: ") + VmAdoCn.LastError().Description);
    if (employees->empty()) {
        dialogs::MsgBox(NoEmployeesText, dialogs::OkOnly | dialogs::Critical, NoEmployeesTitle);
        return end(PayPeriodEnd::NoEmployees);
    }

    // A character the code page lacks is written as "?", and the accounting package then finds no
    // such employee: the clerk hears of it before anything is printed or closed.
    if (kind != ExportKind::None) {
        QStringList unwritable;
        for (const Employee& e : *employees) {
            const QString missing = CharactersTheFileCannotHold(kind, e.Fields);
            if (!missing.isEmpty())
                unwritable << (kind == ExportKind::Iif ? e.Fields.QbName : ReportName(e.Fields.LastName, e.Fields.FirstName, e.Fields.MI))
                        + QStringLiteral(": ") + missing;
        }
        if (!unwritable.isEmpty()
            && dialogs::MsgBox(UnwritableNamesText(kind, unwritable), dialogs::YesNo | dialogs::Exclamation | dialogs::DefaultButton2,
                               UnwritableNamesTitle)
                != dialogs::Yes)
            return end(PayPeriodEnd::UnwritableNames, QStringLiteral("Nothing was printed or closed: correct the names the export "
                                                                     "file cannot hold, then print the report again"));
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
                                                          request.OvertimeMethod, hooks.Now, hooks.Yield, NoticeOf(request.OvertimeMethod)});

    const int count = static_cast<int>(employees->size());
    if (hooks.ProgressBegin)
        hooks.ProgressBegin(count);
    const auto progressEnd = [&] { Call(hooks.ProgressEnd); };

    std::vector<ReadSession> read;
    QHash<qint64, QString> names;
    bool printed = report.Begin();
    for (int i = 0; printed && i < count; ++i) {
        const Employee& e = (*employees)[static_cast<std::size_t>(i)];
        EmployeeWork w = Gather(VmAdoCn, e, request, periodEnd, kind, post);
        if (!w.Ok) {
            ++outcome.NotComputed;
            outcome.LeftOut << w.Summary.Name;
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
            if (post) {
                names.insert(e.EmployeeId, w.Summary.Name);
                read.insert(read.end(), std::make_move_iterator(w.Read.begin()), std::make_move_iterator(w.Read.end()));
            }
        }
        if (hooks.ProgressStep)
            hooks.ProgressStep(i + 1);
        Call(hooks.Yield);
    }

    if (!printed || !ctx.EndDoc()) {
        file.Discard();
        progressEnd();
        EndReportAfterFailure(ctx, title);
        return end(PayPeriodEnd::ReportFailed,
                   QStringLiteral("The report stopped before it was finished: ") + report.Error()
                       + (post ? QStringLiteral("; the PayPeriod has not been closed") : QString()));
    }
    const auto exportFailed = [&](const QString& why = QString()) {
        progressEnd();
        dialogs::MsgBox(QStringLiteral("The export file could not be written:\r\n%1\r\n%2")
                            .arg(outcome.ExportFileName, why.isEmpty() ? file.Error() : why),
                        dialogs::OkOnly | dialogs::Critical, ExportFailedTitle);
        file.Discard();
        return end(PayPeriodEnd::ExportFailed, QStringLiteral("The export file could not be written")
                                                   + (post ? QStringLiteral("; the PayPeriod has not been closed") : QString()));
    };
    // The export is whole on the disk before anything closes, so a full disk closes nothing; it
    // takes its name only once the close has committed, so no file of that name ever holds hours
    // that stay open, and one that was there stays as it was when nothing is closed.
    if (kind != ExportKind::None && !file.Sync())
        return exportFailed();
    QString postingError;
    QString recorded;
    // Whatever way this run returns, it has told the clerk where the lines are; only a run that
    // stops on the way leaves its record for the next start to find.
    const std::unique_ptr<QString, std::function<void(QString*)>> forget(&recorded, [](QString* name) {
        if (!name->isEmpty())
            ForgetPendingExport(*name);
    });
    if (post) {
        // The export takes a pending name inside the close's transaction, so a run killed just after
        // the commit leaves the closed hours' lines under a name the next run finds and finishes.
        std::function<bool(const QString&)> pendingName;
        QString unrecorded;
        if (kind != ExportKind::None)
            pendingName = [&](const QString& mark) {
                const QString name = PendingExportName(QFileInfo(outcome.ExportFileName).absoluteFilePath(), *lastDay, mark);
                // Recorded before the close commits, so any start of the clock finds the file
                // wherever it went.
                if (!RememberPendingExport(name)) {
                    unrecorded = QStringLiteral("its place could not be recorded in the settings");
                    return false;
                }
                recorded = name;
                return file.TakePendingName(name);
            };
        const auto posting = PostPeriod(VmAdoCn, read, *lastDay, pendingName);
        if (posting && posting->Refused)
            return exportFailed(unrecorded);
        if (posting) {
            outcome.RowsClosed = posting->Closed;
            outcome.RowsChanged = static_cast<int>(posting->Changed.size());
            for (const ReadSession& s : posting->Changed)
                outcome.ChangedSessions << SessionText(names.value(s.EmployeeId), s);
        } else {
            outcome.PostingFailed = true;
            postingError = VmAdoCn.LastError().Description;
        }
        if (!posting || outcome.RowsChanged > 0) {
            file.Discard();
            progressEnd();
            if (outcome.RowsChanged > 0) {
                dialogs::MsgBox(ChangedSessionsText(outcome.ChangedSessions), dialogs::OkOnly | dialogs::Critical, NotClosedTitle);
                return end(PayPeriodEnd::SessionsChanged, ClosingText(outcome, post, postingError));
            }
            return end(PayPeriodEnd::Finished, ClosingText(outcome, post, postingError));
        }
        if (outcome.RowsClosed == 0) {
            // A run that closes nothing writes no export: it would hold none of the period's hours
            // and could replace the file that holds them.
            file.Discard();
            progressEnd();
            const auto closed = ReadClosedPeriod(VmAdoCn, *lastDay);
            const bool exporting = kind != ExportKind::None;
            if (closed && closed->Sessions > 0) {
                const QString day = datetext::ShortDate(*lastDay);
                dialogs::MsgBox(AlreadyClosedText(day, closed->Sessions, exporting), dialogs::OkOnly | dialogs::Information,
                                AlreadyClosedTitle);
                return end(PayPeriodEnd::AlreadyClosed, AlreadyClosedStatus(day, closed->Sessions, exporting));
            }
            return end(PayPeriodEnd::Finished, ClosingText(outcome, post, postingError)
                                                   + (exporting ? QStringLiteral("; no export file was written") : QString()));
        }
    }
    if (kind != ExportKind::None && !file.PutInPlace()) {
        if (outcome.RowsClosed == 0)
            return exportFailed();
        // The hours are closed: their lines must not be lost with the temporary file.
        progressEnd();
        outcome.KeptExportFile = file.Keep();
        dialogs::MsgBox(QStringLiteral("The PayPeriod has been closed, but its export file could not take the name\r\n%1\r\n(%2).\r\n\r\n"
                                       "Its lines are in\r\n%3\r\nGive that file the name above before importing it.")
                            .arg(outcome.ExportFileName, file.Error(), outcome.KeptExportFile),
                        dialogs::OkOnly | dialogs::Critical, ExportFailedTitle);
        return end(PayPeriodEnd::ExportNotInPlace,
                   ClosingText(outcome, post, postingError)
                       + QStringLiteral("; the export file could not take its name: its lines are in ") + outcome.KeptExportFile);
    }
    if (post && kind != ExportKind::None && outcome.ClosedBefore > 0) {
        progressEnd();
        dialogs::MsgBox(AddedSessionsText(datetext::ShortDate(*lastDay), outcome.ClosedBefore, outcome.RowsClosed,
                                          QDir::toNativeSeparators(outcome.ExportFileName)),
                        dialogs::OkOnly | dialogs::Information, AddedSessionsTitle);
        return end(PayPeriodEnd::Finished, ClosingText(outcome, post, postingError)
                                               + QStringLiteral("; the export holds only the sessions added since the earlier "
                                                                "Final Report: import it beside that one's"));
    }
    progressEnd();
    return end(PayPeriodEnd::Finished, ClosingText(outcome, post, postingError));
}
