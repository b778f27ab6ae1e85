/*
 * Keeps the PpCloses table beside the PpEnds and Posted columns of TimeClock and answers questions
 * from the two together. Days go into SQL through PpEndsText or PpEndsForms and come back through
 * DayOfPpEnds, so the code between compares plain dates. RecordClose and RecordReopen may run two
 * statements without opening a transaction, so the caller's has to hold them together. Readers
 * give nullopt for a failed read, and those that look for one period give a null QDate when there
 * is none, so a caller has to test for both.
 */
#include "timeclock/payroll/CloseRecord.h"

#include "platform/ado/Connection.h"
#include "platform/ado/JetSql.h"
#include "platform/format/DateText.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/clock/HoursSource.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <iterator>
#include <set>

namespace {

// The time of day is dropped, so both text forms of a period give the same day. Null and text that
// does not parse give nullopt, which callers pass over rather than treat as a failed read.
std::optional<QDate> DayOfPpEnds(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    const auto ends = datetext::Parse(v.toString().trimmed());
    if (!ends)
        return std::nullopt;
    return ends->date();
}

// Every period end the database knows: those of the closed sessions and those of the record.
std::optional<std::set<QDate>> KnownPeriodEnds(ado::Connection& cn)
{
    ado::ResultRows rs;
    // A null Posted makes the comparison null, and Is Not 1 still takes that row as closed; Posted
    // <> 0 would drop it. Union merges only equal texts, so the set below is what joins two forms
    // of one day.
    if (!cn.Run(QStringLiteral("Select Distinct PpEnds From TimeClock Where (Posted = 0) Is Not 1 Union Select PpEnds From PpCloses"),
                {}, cn.CommandTimeout(), &rs))
        return std::nullopt;
    std::set<QDate> ends;
    for (const QVariantList& r : rs.Rows) {
        if (const auto day = DayOfPpEnds(r.value(0)))
            ends.insert(*day);
    }
    return ends;
}

} // namespace

QString PpEndsText(const QDate& lastDay)
{
    return ado::IsoDateTime(DayEnd(lastDay));
}

QVariantList PpEndsForms(const QDate& lastDay)
{
    // Two values for the two placeholders in "PpEnds = ? Or PpEnds = ?"; a query that binds this
    // list needs both.
    return {PpEndsText(lastDay), datetext::GeneralDate(DayEnd(lastDay))};
}

std::optional<ClosedPeriod> ReadClosedPeriod(ado::Connection& VmAdoCn, const QDate& lastDay)
{
    ado::ResultRows rs;
    // The order matters to the mark: the hash runs over the rows as they arrive, so the same rows
    // in another order would give another mark.
    if (!VmAdoCn.Run(QStringLiteral("Select TrxId, EmployeeId, SessionType, TimeIn, TimeOut, Hours From TimeClock "
                                    "Where PpEnds = ? Or PpEnds = ? Order By TrxId"),
                     PpEndsForms(lastDay), VmAdoCn.CommandTimeout(), &rs))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QVariantList& r : rs.Rows) {
        QStringList cells;
        // A null is spelled out so that it hashes differently from an empty text.
        for (const QVariant& v : r)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        hash.addData(cells.join(QLatin1Char('|')).toUtf8() + '\n');
    }
    // The first 16 of the 64 hex digits are kept. A period without rows still gets a mark, that of
    // no data, so only Sessions tells whether it is closed.
    return ClosedPeriod{static_cast<int>(rs.Rows.size()), QString::fromLatin1(hash.result().toHex().left(16))};
}

QString NewCloseMark()
{
    // QString::number drops leading zeros: 0x1f comes out as "1f" and is padded to
    // "000000000000001f".
    return QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, QLatin1Char('0'));
}

// The insert runs only after the delete succeeded. On false the delete may already have been made,
// so the caller must not commit.
bool RecordClose(ado::Connection& VmAdoCn, const QDate& lastDay, const QString& mark, const QString& pendingExport,
                 const ExportPlace& place)
{
    // Without a path all three place columns are stored null, and null equals no device or inode
    // in PeriodWhoseExportIs.
    const bool exported = !place.Path.isEmpty();
    // A reopened close whose export still waits stays until that file is settled: it then finds
    // the period closed otherwise and keeps the file under a name that says so.
    return VmAdoCn.Execute(QStringLiteral("Delete From PpCloses Where PpEnds = ? And Reopened <> 0 And PendingExport Is Null"),
                           {PpEndsText(lastDay)})
        && VmAdoCn.Execute(QStringLiteral("Insert Into PpCloses (PpEnds, CloseMark, PendingExport, Reopened, ExportPath, ExportDevice, "
                                          "ExportInode) Values (?, ?, ?, 0, ?, ?, ?)"),
                           {PpEndsText(lastDay), mark, pendingExport.isEmpty() ? QVariant() : QVariant(pendingExport),
                            exported ? QVariant(place.Path) : QVariant(), exported ? QVariant(place.Device) : QVariant(),
                            exported ? QVariant(place.Inode) : QVariant()});
}

// Goes through the closes recorded for this file from the newest and returns the first whose
// period still holds sessions. A close whose rows are open again is passed over, and an older one
// that names the same file may still answer.
std::optional<QDate> PeriodWhoseExportIs(ado::Connection& VmAdoCn, qint64 device, qint64 inode)
{
    ado::ResultRows rs;
    if (!VmAdoCn.Run(QStringLiteral("Select PpEnds From PpCloses Where ExportDevice = ? And ExportInode = ? And Reopened = 0 "
                                    "Order By CloseId Desc"),
                     {device, inode}, VmAdoCn.CommandTimeout(), &rs))
        return std::nullopt;
    for (const QVariantList& r : rs.Rows) {
        const auto day = DayOfPpEnds(r.value(0));
        if (!day)
            continue;
        // A clock that records nothing may have reopened the period since.
        const auto closed = ReadClosedPeriod(VmAdoCn, *day);
        if (!closed)
            return std::nullopt;
        if (closed->Sessions > 0)
            return *day;
    }
    return QDate();
}

std::optional<std::map<QDate, CloseOrder>> ReadCloseOrder(ado::Connection& VmAdoCn)
{
    ado::ResultRows closed;
    ado::ResultRows recorded;
    if (!VmAdoCn.Run(QStringLiteral("Select Distinct PpEnds From TimeClock Where (Posted = 0) Is Not 1"), {},
                     VmAdoCn.CommandTimeout(), &closed)
        || !VmAdoCn.Run(QStringLiteral("Select PpEnds, Min(CloseId), Max(CloseId) From PpCloses Where Reopened = 0 Group By PpEnds"),
                        {}, VmAdoCn.CommandTimeout(), &recorded))
        return std::nullopt;
    std::map<QDate, CloseOrder> order;
    for (const QVariantList& r : recorded.Rows) {
        if (const auto day = DayOfPpEnds(r.value(0)))
            order[*day] = CloseOrder{r.value(1).toLongLong(), r.value(2).toLongLong()};
    }
    std::set<QDate> unrecorded;
    for (const QVariantList& r : closed.Rows) {
        const auto day = DayOfPpEnds(r.value(0));
        // Only closes not marked reopened are in the order so far. A period whose records are all
        // reopened, but which has closed rows again, therefore counts as unrecorded.
        if (day && !order.count(*day))
            unrecorded.insert(*day);
    }
    // Closed before the record existed: before every recorded close, by their days.
    qint64 number = -static_cast<qint64>(unrecorded.size());
    // The set runs from the oldest day, so three unrecorded periods get -3, -2 and -1 in the order
    // of their days.
    for (const QDate& day : unrecorded) {
        order[day] = CloseOrder{number, number, false};
        ++number;
    }
    return order;
}

bool ClosedAfter(const QDate& otherDay, const CloseOrder& other, const QDate& periodDay, const CloseOrder& period)
{
    // By number an unrecorded close always comes first, so the days decide here: against a
    // recorded period ending 1/15, an unrecorded one ending 1/31 counts as closed after it, and
    // one ending 1/10 does not.
    if (!other.Recorded && period.Recorded)
        return otherDay > periodDay;
    // The last close of one against the first of the other, so a repeated close counts: with other
    // closed as 2 and 7 and period as 5, 7 > 5 holds.
    return other.Last > period.First;
}

bool RecordReopen(ado::Connection& VmAdoCn, const QDate& lastDay)
{
    int marked = 0;
    // Marks every row of the period, not just the newest, because PeriodToPrintFirst takes a
    // period as waiting only when none of its rows has Reopened = 0.
    if (!VmAdoCn.Execute(QStringLiteral("Update PpCloses Set Reopened = -1 Where PpEnds = ?"), {PpEndsText(lastDay)}, &marked))
        return false;
    // A period closed before the record existed waits for its rerun too.
    return marked > 0
        || VmAdoCn.Execute(QStringLiteral("Insert Into PpCloses (PpEnds, CloseMark, PendingExport, Reopened) Values (?, ?, Null, -1)"),
                           {PpEndsText(lastDay), NewCloseMark()});
}

std::optional<QDate> PeriodToPrintFirst(ado::Connection& VmAdoCn, const QDate& lastDay)
{
    ado::ResultRows rs;
    // Reopened = 0 is 1 or 0 for a row, so the sum counts the closes that still stand; 0 means
    // that all of the period's closes were reopened.
    if (!VmAdoCn.Run(QStringLiteral("Select PpEnds From PpCloses Group By PpEnds Having Sum(Reopened = 0) = 0"), {},
                     VmAdoCn.CommandTimeout(), &rs))
        return std::nullopt;
    std::set<QDate> waiting;
    for (const QVariantList& r : rs.Rows) {
        if (const auto day = DayOfPpEnds(r.value(0)))
            waiting.insert(*day);
    }
    // The report for lastDay is that period's own rerun and must not be made to wait for itself.
    waiting.erase(lastDay);
    if (waiting.empty())
        return QDate();
    const auto known = KnownPeriodEnds(VmAdoCn);
    if (!known)
        return std::nullopt;
    for (const QDate& w : waiting) {
        // Its sessions: those after the end of the period before it, to its own end; this report
        // takes those up to its own end.
        const auto before = known->lower_bound(w);
        // The known ends include w itself, so the one before it is the period's lower limit: with
        // ends 1/15 and 1/31 and w = 1/31, TimeIn must be later than 1/15 23:59:59.
        const QString after = before == known->begin() ? QString() : PpEndsText(*std::prev(before));
        // With w = 1/31 and lastDay = 1/15 only sessions up to 1/15 count, since the report leaves
        // later ones open.
        const QString upTo = PpEndsText(std::min(w, lastDay));
        ado::ResultRows found;
        // Is 1 leaves out a null Posted, the exact opposite of Is Not 1 in the other queries, so a
        // row is either open or closed and never both. One row is enough to decide.
        if (!VmAdoCn.Run(QStringLiteral("Select 1 From TimeClock Where (Posted = 0) Is 1 And TimeOut Is Not Null And TimeIn > ? "
                                        "And TimeIn <= ? And EmployeeId In (Select EmployeeId ")
                             + ListedEmployees + QStringLiteral(") Limit 1"),
                         {after, upTo}, VmAdoCn.CommandTimeout(), &found))
            return std::nullopt;
        if (!found.Rows.isEmpty())
            return w;
    }
    return QDate();
}

std::optional<std::vector<RecordedExport>> RecordedPendingExports(ado::Connection& VmAdoCn)
{
    ado::ResultRows rs;
    if (!VmAdoCn.Run(QStringLiteral("Select PpEnds, CloseMark, PendingExport, Reopened From PpCloses Where PendingExport Is Not Null "
                                    "Order By CloseId"),
                     {}, VmAdoCn.CommandTimeout(), &rs))
        return std::nullopt;
    std::vector<RecordedExport> found;
    for (const QVariantList& r : rs.Rows) {
        const auto day = DayOfPpEnds(r.value(0));
        // A row whose PpEnds names no day is left out; it does not fail the whole list.
        if (day)
            found.push_back(RecordedExport{*day, r.value(1).toString(), r.value(2).toString(), r.value(3).toLongLong() != 0});
    }
    return found;
}

bool ForgetPendingExport(ado::Connection& VmAdoCn, const QString& pending)
{
    // Matches by name alone, so every row that holds this pending name is cleared, whichever close
    // it records.
    return VmAdoCn.Execute(QStringLiteral("Update PpCloses Set PendingExport = Null Where PendingExport = ?"), {pending});
}

std::optional<PendingCloseState> CloseOfPendingExport(ado::Connection& VmAdoCn, const QDate& lastDay, const QString& mark)
{
    const auto closed = ReadClosedPeriod(VmAdoCn, lastDay);
    ado::ResultRows rows;
    // The mark is compared in the select list, not in the condition, so that the rows of the
    // period's other closes come back too; the fallback below needs them.
    if (!closed
        || !VmAdoCn.Run(QStringLiteral("Select CloseMark = ?, Reopened From PpCloses Where PpEnds = ?"), {mark, PpEndsText(lastDay)},
                        VmAdoCn.CommandTimeout(), &rows))
        return std::nullopt;
    PendingCloseState state;
    state.Sessions = closed->Sessions;
    // TimeClock decides before the record does: without closed sessions the state stays NotClosed,
    // even if a row of PpCloses still has Reopened = 0.
    if (closed->Sessions == 0)
        return state;
    bool recordedHeld = false;
    for (const QVariantList& r : rows.Rows) {
        const bool itsClose = r.value(0).toLongLong() != 0;
        const bool held = r.value(1).toLongLong() == 0;
        // The period holds sessions at this point, so if its own close was reopened, some other
        // close must hold them now.
        if (itsClose)
            state.State = held ? PendingClose::Held : PendingClose::ClosedOtherwise;
        recordedHeld = recordedHeld || held;
        if (itsClose)
            return state;
    }
    // No recorded close of that mark: an export left by a version before the record, named with the
    // mark of the rows its close held; only a period no recorded close has closed since can be that
    // close.
    state.State = !recordedHeld && closed->Mark == mark ? PendingClose::Held : PendingClose::ClosedOtherwise;
    return state;
}
